/*
 * Builds the program's catalogue of published classes and free functions by parsing the signature
 * texts that publication blocks register before main. Initialize feeds each published symbol to
 * AddDefinition. A dispatch-table entry creates a class and records its bases with offsets; any
 * other signature is split into convention, access, return type, qualified name and argument
 * types, then filed under its class or as a free function. MatchVirtualFunctions then copies
 * unoverridden base virtuals into creatable classes, with the object address adjusted by the base
 * offset. MakeProperties pairs Get/Set members into properties, collects DoAction actions and
 * category ranges, and orders them by ordinal; it needs the inherited flags already set.
 */
#include "graph/exporttable/ExportTable.h"

#include "base/TextFunctions.h"
#include "base/TypeNames.h"
#include "graph/exporttable/Publication.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <unistd.h>

namespace velk::graph::exporttable {

namespace {

// AddDefinition splits a signature at whichever of these occurs earliest in the text.
const char* const kConventions[] = {"__thiscall", "__stdcall", "__cdecl"};

// Only spaces and tabs are stripped; a text made of nothing else gives an empty string.
std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// rfind starting at position 0 can only match at the very start, so this never scans the rest of
// the text.
bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so a replacement that contains `from` is not
    // replaced again and the loop ends.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Splits at any white space, so empty words never appear.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// Joins with single spaces; used with Words, it collapses runs of white space, e.g. "unsigned
// int" becomes "unsigned int".
std::string JoinWords(const std::vector<std::string>& words) {
    std::string text;
    for (const auto& word : words)
        text += (text.empty() ? "" : " ") + word;
    return text;
}

// A property's type: the getter's return type without "class", "struct", "const" and "&".
std::string PropertyTypeText(const std::string& returnType) {
    // Example: "class velk::math::Vector3 const &" keeps only "velk::math::Vector3".
    std::vector<std::string> kept;
    for (const auto& word : Words(returnType))
        if (word != "class" && word != "struct" && word != "const" && word != "&")
            kept.push_back(word);
    return JoinWords(kept);
}

// Splits an argument list at the commas that are not inside template brackets.
std::vector<std::string> SplitArguments(const std::string& list) {
    std::vector<std::string> arguments;
    std::string current;
    // Depth counts open template brackets, so "std::map<int,float>" stays one argument.
    int depth = 0;
    for (char c : list) {
        if (c == '<')
            ++depth;
        else if (c == '>')
            --depth;
        if (c == ',' && depth == 0) {
            arguments.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    // The last piece, or the whole list when there is no top-level comma, is only pushed after the
    // loop.
    arguments.push_back(current);
    std::vector<std::string> cleaned;
    for (const auto& argument : arguments) {
        std::string type = StripClassAndStruct(argument);
        // Pieces are untrimmed until StripClassAndStruct collapses their white space. The "void"
        // of "(void)" and the empty piece of "()" are dropped, so a function without arguments
        // gets an empty list.
        if (!type.empty() && type != "void")
            cleaned.push_back(type);
    }
    return cleaned;
}

std::string ProgramName() {
    char path[4096];
    // readlink does not append a terminator, so the returned length alone bounds the text; on
    // failure a fixed name is used.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return "nephora";
    const std::string full(path, static_cast<std::size_t>(length));
    // With no '/' in the path, find_last_of gives npos and npos + 1 wraps to 0, so the whole path
    // is kept.
    return full.substr(full.find_last_of('/') + 1);
}

} // namespace

// The keywords go wherever they begin a word, template arguments included: undecorated texts spell
// "std::map<int,float,struct std::less<int> >", the published ones "std::map<int,float,std::less<int> >".
std::string StripClassAndStruct(const std::string& typeText) {
    std::string text = typeText;
    // Each keyword carries its trailing space, so "class" only matches where a type name follows
    // it.
    for (const std::string keyword : {"class ", "struct "}) {
        for (std::size_t at = text.find(keyword); at != std::string::npos; at = text.find(keyword, at)) {
            // A match counts only at a word start; after a letter, digit or underscore (as in
            // "myclass ") it is stepped over. After an erase, `at` stays put, so the next search
            // starts where the removed text was.
            const unsigned char before = at == 0 ? ' ' : static_cast<unsigned char>(text[at - 1]);
            if (std::isalnum(before) || before == '_')
                at += keyword.size();
            else
                text.erase(at, keyword.size());
        }
    }
    // This second pass drops a bare "class" or "struct" that had no following space and collapses
    // white space. Example: "class std::less<int> const" becomes "std::less<int> const".
    std::vector<std::string> kept;
    for (const auto& word : Words(text))
        if (word != "class" && word != "struct")
            kept.push_back(word);
    return JoinWords(kept);
}

// ---------------------------------------------------------------------------------------------
// Calls

std::any ExportTable::ExportFunction::Invoke(void* object, std::span<const std::any> arguments) const {
    // An Invoker can throw: a wrong argument count raises std::invalid_argument and a mismatched
    // argument raises std::bad_any_cast.
    return address ? address(object, arguments) : std::any{};
}

std::any ExportTable::ExportFunction::Execute() const {
    // A member function needs an object, so Execute gives an empty result for it; ExecuteThisCall
    // refuses every other convention the same way.
    if (convention == "__thiscall")
        return {};
    return Invoke(nullptr);
}

std::any ExportTable::ExportFunction::Execute(const std::any& argument) const {
    if (convention == "__thiscall")
        return {};
    return Invoke(nullptr, std::span<const std::any>(&argument, 1));
}

std::any ExportTable::ExportFunction::ExecuteThisCall(void* object) const {
    if (convention != "__thiscall")
        return {};
    return Invoke(object);
}

// The value of an ordinal function; 0 when it gives none (no address), as Execute() would.
static unsigned OrdinalFrom(const ExportTable::ExportFunction& function) {
    const std::any value = function.Execute();
    // The result must hold exactly unsigned; an int or any other type yields 0, as does an empty
    // result.
    const unsigned* result = std::any_cast<unsigned>(&value);
    return result ? *result : 0;
}

unsigned ExportTable::Property::Ordinal() const { return ordinal ? OrdinalFrom(*ordinal) : 0; }

const ExportTable::ExportFunction* ExportTable::ExportClass::GetFunction(const std::string& key) const {
    const auto it = functions.find(key);
    return it == functions.end() ? nullptr : it->second.get();
}

// ---------------------------------------------------------------------------------------------
// The table

ExportTable& ExportTable::GetSingletonInstance() {
    // The table is constructed once; the flag makes only the first call fill it from the published
    // symbols.
    static ExportTable table;
    if (!table.m_Initialized)
        table.Initialize();
    return table;
}

void ExportTable::Initialize() {
    // The flag is set before filling, so a call back into GetSingletonInstance during filling
    // returns the partial table instead of starting over.
    m_Initialized = true;
    m_ModuleName = ProgramName();
    // The publication blocks fill this list before main, so first use must come after static
    // initialization to see them all.
    for (const PublishedSymbol& symbol : PublishedSymbols())
        AddDefinition(symbol.signature, symbol.address);
    // Matching needs every class and its base list filed first, and MakeProperties relies on the
    // isInherited flags matching sets.
    MatchVirtualFunctions();
    MakeProperties();
}

const ExportTable::ExportClass* ExportTable::GetClass(const std::string& name) const {
    const auto it = m_Classes.find(name);
    return it == m_Classes.end() ? nullptr : &it->second;
}

const ExportTable::ExportFunction* ExportTable::GetFunction(const std::string& signature) const {
    // Free functions are keyed by their full signature, after the long std::string spelling has
    // been replaced by "std::string".
    const auto it = m_FreeFunctions.find(signature);
    return it == m_FreeFunctions.end() ? nullptr : it->second.get();
}

void ExportTable::Diagnose(const std::string& message) const {
    if (m_Diagnostics)
        std::cerr << message << '\n';
}

ExportTable::ExportClass& ExportTable::FindOrAddClass(const std::string& name) {
    // operator[] default-inserts, so an empty name marks a fresh entry; name and module are set
    // only then.
    ExportClass& entry = m_Classes[name];
    if (entry.name.empty()) {
        entry.name = name;
        entry.module = m_ModuleName;
    }
    return entry;
}

// Direct bases first, with their offsets; then the indirect ones not yet present.
void ExportTable::FillInBaseClasses(ExportClass& entry, const TypeDescriptor& type) {
    struct Pending {
        // The base part's descriptor and its offset measured from the derived object, not from its
        // own child.
        const TypeDescriptor* type;
        std::ptrdiff_t offset;
    };
    std::vector<Pending> indirect;
    for (const auto& base : type.bases) {
        const TypeDescriptor* descriptor = FindDescriptor(*base.type);
        // A base without descriptor is named from its type_info and is not walked further.
        const std::string name = descriptor ? descriptor->name : base::GetQualifiedTypeName(*base.type);
        // Direct bases always overwrite an earlier entry; indirect ones below use try_emplace and
        // never replace an existing entry.
        entry.baseClasses[name] = BaseClass{base.offset, true};
        if (descriptor)
            indirect.push_back({descriptor, base.offset});
    }
    // Example: C has B at offset 8, and B has A at offset 4. A is then filed as indirect with
    // offset 12. A base reached along two paths keeps the offset of the first path popped.
    while (!indirect.empty()) {
        const Pending pending = indirect.back();
        indirect.pop_back();
        for (const auto& base : pending.type->bases) {
            const TypeDescriptor* descriptor = FindDescriptor(*base.type);
            const std::string name = descriptor ? descriptor->name : base::GetQualifiedTypeName(*base.type);
            entry.baseClasses.try_emplace(name, BaseClass{pending.offset + base.offset, false});
            if (descriptor)
                indirect.push_back({descriptor, pending.offset + base.offset});
        }
    }
    // Every base named here gets a class entry of its own (m_Classes is a map: entry stays valid).
    for (const auto& [name, base] : entry.baseClasses)
        FindOrAddClass(name);
}

void ExportTable::AddClassFromTypeInfo(const std::type_info& type) {
    const std::string name = base::GetQualifiedTypeName(type);
    FindOrAddClass(name);
    // Only classes that published a descriptor get a type and a base list; others stay name-only.
    if (const TypeDescriptor* descriptor = FindDescriptor(type)) {
        m_Classes[name].type = descriptor;
        FillInBaseClasses(m_Classes[name], *descriptor);
    }
}

void ExportTable::AddDefinition(std::string signature, const SymbolAddress& address) {
    // After this replacement, return types, argument types and free-function keys all spell
    // "std::string".
    ReplaceAll(signature, kStdStringText, "std::string");

    // A dispatch table: "const velk::graph::meta::Group::`vftable'".
    if (const auto table = signature.find("::`vftable'"); table != std::string::npos) {
        const auto start = signature.find("const ");
        // "const " must appear before the "::`vftable'" suffix, or the symbol is ignored.
        if (start == std::string::npos || start + 6 > table)
            return;
        // The class name is the text between "const " and "::`vftable'".
        const std::string className = signature.substr(start + 6, table - start - 6);
        FindOrAddClass(className);
        if (address.type) {
            m_Classes[className].type = address.type;
            FillInBaseClasses(m_Classes[className], *address.type);
        }
        return;
    }

    std::size_t split = std::string::npos;
    std::string convention;
    // The earliest occurrence wins, so a convention word inside an argument type cannot be picked
    // over the real one.
    for (const char* candidate : kConventions) {
        const auto at = signature.find(candidate);
        if (at != std::string::npos && at < split) {
            split = at;
            convention = candidate;
        }
    }
    if (split == std::string::npos) {
        Diagnose("ExportTable: no calling convention in " + signature);
        return;
    }
    // `head` keeps access, storage and return type; `tail` keeps the qualified name, the argument
    // list and any trailing qualifier such as "const".
    std::string head = signature.substr(0, split);
    const std::string tail = Trim(signature.substr(split + convention.size()));

    std::string access;
    for (const char* word : {"public:", "protected:", "private:"}) {
        if (StartsWith(head, word)) {
            // The access word is stored without its colon.
            access = std::string(word, std::strlen(word) - 1);
            head = head.substr(std::strlen(word));
        }
    }
    const auto open = tail.find('(');
    // rfind takes the last ')', so parentheses inside argument types stay in the list.
    const auto close = tail.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return;
    const std::string qualifiedName = Trim(tail.substr(0, open));
    // Unlabelled (free), public and protected-destructor signatures are filed; every other one is
    // dropped silently.
    if (!(access.empty() || access == "public" ||
          (access == "protected" && qualifiedName.find('~') != std::string::npos)))
        return;

    FunctionPtr function(new ExportFunction);
    head = Trim(head);
    // A destructor's head after its access word is just "virtual"; the min keeps substr in range
    // and leaves an empty return type.
    if (StartsWith(head, "virtual ") || head == "virtual") {
        function->isVirtual = true;
        head = head.substr(std::min<std::size_t>(head.size(), 8));
    } else if (StartsWith(head, "static ")) {
        function->isStatic = true;
        head = head.substr(7);
    }
    function->returnType = StripClassAndStruct(Trim(head));
    function->argumentTypes = SplitArguments(tail.substr(open + 1, close - open - 1));
    function->convention = convention;
    function->address = address.call;

    // Example: "velk::clouds::CellularCloudGrid::GetOrdinalOfHumidity" files
    // "GetOrdinalOfHumidity" under class "velk::clouds::CellularCloudGrid".
    if (convention == "__thiscall" || function->isStatic) {
        const auto scope = qualifiedName.rfind("::");
        if (scope == std::string::npos) {
            Diagnose("ExportTable: member without class in " + signature);
            return;
        }
        function->name = qualifiedName.substr(scope + 2);
        AddFunction(FindOrAddClass(qualifiedName.substr(0, scope)), function);
        return;
    }

    // A free function, filed under its whole signature; the two converters also join their class.
    function->name = qualifiedName;
    m_FreeFunctions[signature] = function;
    const auto scope = qualifiedName.rfind("::");
    const std::string name = scope == std::string::npos ? qualifiedName : qualifiedName.substr(scope + 2);
    const auto& arguments = function->argumentTypes;
    // Example: "char const * ConvertToString(velk::math::Vector3 const *)" attaches to class
    // "velk::math::Vector3", whose entry is created if needed.
    if (name == "ConvertToString" && function->returnType == "char const *" && arguments.size() == 1 &&
        arguments[0].find(" const *") != std::string::npos) {
        std::string type = arguments[0];
        ReplaceAll(type, " const *", "");
        FindOrAddClass(type).convertToString = function;
    } else if (name == "ConvertFromString" && function->returnType == "void" && arguments.size() == 2 &&
               base::EndsWith(arguments[0], " *") && arguments[1] == "char const *") {
        // The trailing " *" is cut from the first argument to get the class name.
        FindOrAddClass(arguments[0].substr(0, arguments[0].size() - 2)).convertFromString = function;
    }
}

// Overloads: the plain name becomes a "multiple" placeholder and every overload is filed under its
// return type text, "-" and its name.
void ExportTable::AddFunction(ExportClass& entry, const FunctionPtr& function) {
    auto& functions = entry.functions;
    // Example: a first GetValue is filed under "GetValue". A second overload moves the first to
    // "float-GetValue", puts the "multiple" placeholder under "GetValue" and files itself as
    // "int-GetValue". Two overloads with the same return type share one key, and the later
    // replaces the earlier.
    const auto existing = functions.find(function->name);
    if (existing == functions.end()) {
        functions[function->name] = function;
        return;
    }
    if (existing->second->name != "multiple") {
        const FunctionPtr previous = existing->second;
        functions[previous->returnType + "-" + previous->name] = previous;
        FunctionPtr placeholder(new ExportFunction);
        placeholder->name = "multiple";
        existing->second = placeholder;
    }
    functions[function->returnType + "-" + function->name] = function;
}

// Each creatable class (a static Creator and a destructor) lists the virtual functions it inherits
// without overriding, flagged inherited; calling one adjusts the object address to the base part,
// and the call itself dispatches to the live object's override.
void ExportTable::MatchVirtualFunctions() {
    for (auto& [className, entry] : m_Classes) {
        // Only a class with a static Creator and a key containing '~' counts as creatable.
        const ExportFunction* creator = entry.GetFunction("Creator");
        const bool hasDestructor = std::any_of(entry.functions.begin(), entry.functions.end(), [](const auto& item) {
            return item.first.find('~') != std::string::npos;
        });
        if (!creator || !creator->isStatic || !hasDestructor)
            continue;
        for (const auto& [baseName, base] : entry.baseClasses) {
            const auto baseEntry = m_Classes.find(baseName);
            // A base name equal to the class itself, or one without entry, is skipped.
            if (baseEntry == m_Classes.end() || baseEntry->first == className)
                continue;
            for (const auto& [key, function] : baseEntry->second.functions) {
                // Placeholders, destructors and keys the class already holds are skipped; since
                // bases are visited in name order, a key offered by two bases comes from the one
                // first by name.
                if (!function->isVirtual || function->name == "multiple" || key.find('~') != std::string::npos ||
                    entry.functions.count(key))
                    continue;
                // A copy, so the base class's own entry keeps its unadjusted address.
                FunctionPtr inherited(new ExportFunction(*function));
                inherited->isInherited = true;
                if (inherited->address) {
                    // Example: with the base part at offset 16, the copied call receives object +
                    // 16.
                    inherited->address = [call = function->address,
                                          offset = base.offset](void* object, std::span<const std::any> arguments) {
                        return call(static_cast<char*>(object) + offset, arguments);
                    };
                }
                entry.functions[key] = inherited;
            }
        }
    }
}

void ExportTable::MakeProperties() {
    for (auto& [className, entry] : m_Classes) {
        // Only functions the class files itself qualify, so inherited copies never become
        // properties or actions here.
        std::vector<FunctionPtr> own;
        for (const auto& [key, function] : entry.functions)
            if (!function->isInherited)
                own.push_back(function);
        for (const auto& function : own) {
            CheckForPropertyFunction(entry, function);
            CheckForActionFunction(entry, function);
        }

        // Getter-only values without ordinal stand first, in name order.
        entry.orderedProperties.clear();
        for (const auto& [name, property] : entry.properties)
            entry.orderedProperties.push_back(&property);
        // stable_sort keeps name order among equal ordinals; properties without ordinal give 0 and
        // so come first.
        std::stable_sort(entry.orderedProperties.begin(), entry.orderedProperties.end(),
                         [](const Property* a, const Property* b) { return a->Ordinal() < b->Ordinal(); });

        entry.orderedCategories.clear();
        for (auto& [name, category] : entry.categories) {
            // A category lacking its begin or end function is reported and left out of
            // orderedCategories.
            if (!category.begin) {
                Diagnose("ERROR: Category " + name + " of class " + className + " has no start.");
                continue;
            }
            if (!category.end) {
                Diagnose("ERROR: Category " + name + " of class " + className + " has no end.");
                continue;
            }
            const unsigned begin = OrdinalFrom(*category.begin);
            const unsigned end = OrdinalFrom(*category.end);
            category.properties.clear();
            for (const Property* property : entry.orderedProperties) {
                const unsigned ordinal = property->Ordinal();
                // Example: with begin 10 and end 20, ordinals 11 to 19 join; 10 and 20 do not.
                if (ordinal > begin && ordinal < end)
                    category.properties.push_back(property);
            }
            // Pointers into the std::map stay valid because map nodes never move on later
            // insertions.
            entry.orderedCategories.push_back(&category);
        }
        std::stable_sort(
            entry.orderedCategories.begin(), entry.orderedCategories.end(),
            [](const Category* a, const Category* b) { return OrdinalFrom(*a->begin) < OrdinalFrom(*b->begin); });
    }
}

void ExportTable::CheckForPropertyFunction(ExportClass& entry, const FunctionPtr& function) {
    const std::string& name = function->name;
    if (StartsWith(name, "BeginOrdinalOfCategory")) {
        // The category name is what follows the prefix: "BeginOrdinalOfCategoryLighting" gives
        // "Lighting".
        auto& category = entry.categories[name.substr(22)];
        category.name = name.substr(22);
        category.begin = function;
        return;
    }
    if (StartsWith(name, "EndOrdinalOfCategory")) {
        auto& category = entry.categories[name.substr(20)];
        category.name = name.substr(20);
        category.end = function;
        return;
    }
    const bool isGet = StartsWith(name, "Get");
    if (!(isGet || StartsWith(name, "Set")))
        return;
    // The range, info and ordinal accessors belong to a property but are not properties
    // themselves; the match is anywhere in the name.
    for (const char* reserved : {"GetMaximumOf", "GetMinimumOf", "GetInfoFor", "GetOrdinalOf"})
        if (name.find(reserved) != std::string::npos)
            return;
    // Example: "SetHumidity" names property "Humidity" and looks up both "GetHumidity" and
    // "SetHumidity".
    const std::string propertyName = name.substr(3);
    const std::string getterName = "Get" + propertyName;
    const std::string setterName = "Set" + propertyName;

    auto findFunction = [&entry](const std::string& key) -> FunctionPtr {
        const auto it = entry.functions.find(key);
        return it == entry.functions.end() ? FunctionPtr() : it->second;
    };
    auto setAccessors = [&entry, &propertyName](const FunctionPtr& getter) -> Property& {
        Property& property = entry.properties[propertyName];
        property.name = propertyName;
        property.type = PropertyTypeText(getter->returnType);
        property.getter = getter;
        property.byReference = getter->returnType.find('&') != std::string::npos;
        return property;
    };

    // Any argument-free getter becomes a property, even without setter, and is then shown
    // read-only.
    if (isGet && function->argumentTypes.empty())
        setAccessors(function);

    // Pairing only starts when the counterpart is filed under its plain name, possibly as a
    // "multiple" placeholder.
    if (entry.functions.count(isGet ? setterName : getterName)) {
        FunctionPtr setter = findFunction(setterName);
        // For an overloaded setter, the one returning void is used.
        if (setter && setter->name == "multiple")
            setter = findFunction("void-" + setterName);
        FunctionPtr getter = findFunction(getterName);
        // For an overloaded getter, the one whose return type text equals the setter's argument is
        // chosen. Otherwise "const " is removed first: "velk::math::Vector3 const &" then looks
        // for "velk::math::Vector3 &-GetX".
        if (getter && getter->name == "multiple" && setter && setter->argumentTypes.size() == 1) {
            std::string argument = setter->argumentTypes[0];
            FunctionPtr overload = findFunction(argument + "-" + getterName);
            if (!overload) {
                ReplaceAll(argument, "const ", "");
                overload = findFunction(argument + "-" + getterName);
            }
            getter = overload;
        }
        // A virtual function without address still counts, since a matched override may supply the
        // call.
        const auto callable = [](const FunctionPtr& f) { return f && (f->HasAddress() || f->isVirtual); };
        if (callable(getter) && callable(setter) && setter->argumentTypes.size() == 1) {
            const std::string& argument = setter->argumentTypes[0];
            const std::string& result = getter->returnType;
            const bool sameType = StripClassAndStruct(argument) == result;
            // Example: getter "velk::math::Vector3 &" with setter "velk::math::Vector3 const &" is
            // edited in place.
            const bool memberClass =
                base::EndsWith(result, " &") && argument == result.substr(0, result.size() - 2) + " const &";
            if (sameType || memberClass) {
                Property& property = setAccessors(getter);
                property.setter = setter;
                property.memberClass = memberClass;
            }
        }
    }

    // Range, info and ordinal attach only to a property that exists by now; a later Get or Set
    // call can still attach them.
    const auto property = entry.properties.find(propertyName);
    if (property == entry.properties.end())
        return;
    FunctionPtr minimum = findFunction("GetMinimumOf" + propertyName);
    FunctionPtr maximum = findFunction("GetMaximumOf" + propertyName);
    // A range needs both bounds; one alone is ignored.
    if (minimum && maximum) {
        property->second.minimum = minimum;
        property->second.maximum = maximum;
        property->second.ranged = true;
    }
    if (FunctionPtr info = findFunction("GetInfoFor" + propertyName))
        property->second.info = info;
    if (FunctionPtr ordinal = findFunction("GetOrdinalOf" + propertyName))
        property->second.ordinal = ordinal;
}

void ExportTable::CheckForActionFunction(ExportClass& entry, const FunctionPtr& function) {
    if (!StartsWith(function->name, "DoAction"))
        return;
    // The action name follows the "DoAction" prefix: "DoActionReset" gives "Reset".
    Action& action = entry.actions[function->name.substr(8)];
    action.name = function->name.substr(8);
    action.function = function;
}

} // namespace velk::graph::exporttable
