// nephora-cli reflect [CLASS] [--json]: what the export table knows about the program's classes.

#include "Commands.h"

#include "graph/exporttable/ExportTable.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <iomanip>
#include <iostream>
#include <memory>

namespace nephora::cli {

using velk::graph::exporttable::ExportTable;

namespace {

// Turns a std::any into JSON only for unsigned, int, float, double and bool, each matched by exact
// type. Anything else, an empty value included, becomes null, which the text form prints as "-".
nlohmann::json ValueOf(const std::any& value) {
    if (auto* v = std::any_cast<unsigned>(&value))
        return *v;
    if (auto* v = std::any_cast<int>(&value))
        return *v;
    if (auto* v = std::any_cast<float>(&value))
        return *v;
    if (auto* v = std::any_cast<double>(&value))
        return *v;
    if (auto* v = std::any_cast<bool>(&value))
        return *v;
    return nullptr;
}

// Floats go through %g, so a float 0.1 widened to double prints as 0.1 instead of the long digits
// dump would give. Integers, booleans and strings use dump, so strings keep their quotes.
std::string Text(const nlohmann::json& value) {
    if (value.is_null())
        return "-";
    if (value.is_number_float()) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", value.get<double>());
        return text;
    }
    return value.dump();
}

// Returns the property's info text. It is empty when there is no info accessor, when the accessor
// yields something other than a const char*, or when that pointer is null.
std::string InfoOf(const ExportTable::Property& property) {
    if (!property.info)
        return {};
    const std::any text = property.info->Execute();
    const char* const* info = std::any_cast<const char*>(&text);
    return info && *info ? *info : "";
}

// Builds the one description both outputs use: --json prints it and PrintText reads it back by
// these keys, so renaming a key here means renaming it there too.
nlohmann::json Describe(const ExportTable::ExportClass& entry) {
    nlohmann::json result;
    result["class"] = entry.name;

    // Each base is listed with its offset and whether it is a direct base.
    auto& bases = result["bases"] = nlohmann::json::array();
    for (const auto& [name, base] : entry.baseClasses)
        bases.push_back({{"name", name}, {"offset", base.offset}, {"direct", base.direct}});

    auto& functions = result["functions"] = nlohmann::json::array();
    // Functions appear under the table's key, with their signature and flags.
    for (const auto& [key, function] : entry.functions)
        functions.push_back({{"key", key},
                             {"name", function->name},
                             {"return", function->returnType},
                             {"arguments", function->argumentTypes},
                             {"convention", function->convention},
                             {"static", function->isStatic},
                             {"virtual", function->isVirtual},
                             {"inherited", function->isInherited}});

    auto& properties = result["properties"] = nlohmann::json::array();
    for (const ExportTable::Property* property : entry.orderedProperties) {
        // The range accessors run only for ranged properties, and others get null for both bounds.
        // A property without a setter is reported as read-only.
        properties.push_back({{"name", property->name},
                              {"type", property->type},
                              {"min", property->ranged ? ValueOf(property->minimum->Execute()) : nullptr},
                              {"max", property->ranged ? ValueOf(property->maximum->Execute()) : nullptr},
                              {"info", InfoOf(*property)},
                              {"ordinal", property->Ordinal()},
                              {"readonly", !property->setter}});
    }

    auto& categories = result["categories"] = nlohmann::json::array();
    for (const ExportTable::Category* category : entry.orderedCategories) {
        nlohmann::json members = nlohmann::json::array();
        for (const ExportTable::Property* property : category->properties)
            members.push_back(property->name);
        // Category bounds are whatever the begin and end accessors return, reduced to JSON by
        // ValueOf.
        categories.push_back({{"name", category->name},
                              {"begin", ValueOf(category->begin->Execute())},
                              {"end", ValueOf(category->end->Execute())},
                              {"members", members}});
    }

    auto& actions = result["actions"] = nlohmann::json::array();
    for (const auto& [name, action] : entry.actions)
        actions.push_back(name);
    return result;
}

void PrintText(const nlohmann::json& d) {
    std::cout << "class " << d["class"].get<std::string>() << "\n\nbase classes:\n";
    for (const auto& base : d["bases"])
        std::cout << "  " << base["name"].get<std::string>() << "  offset " << base["offset"] << "  "
                  << (base["direct"].get<bool>() ? "direct" : "indirect") << '\n';
    std::cout << "\nproperties (ordinal order):\n";
    for (const auto& p : d["properties"]) {
        // Name and type are padded, left-aligned, to 24 and 22 columns.
        std::cout << "  " << std::left << std::setw(24) << p["name"].get<std::string>() << ' ' << std::setw(22)
                  << p["type"].get<std::string>() << " min " << Text(p["min"]) << "  max " << Text(p["max"])
                  << "  ordinal " << p["ordinal"] << (p["readonly"].get<bool>() ? "  read-only" : "") << '\n';
        if (!p["info"].get<std::string>().empty())
            std::cout << "      \"" << p["info"].get<std::string>() << "\"\n";
    }
    std::cout << "\ncategories:\n";
    for (const auto& c : d["categories"]) {
        // Bounds are streamed as JSON, so a null bound shows as null here rather than "-" as in
        // the property list.
        std::cout << "  " << c["name"].get<std::string>() << " (" << c["begin"] << " .. " << c["end"] << "):";
        for (const auto& member : c["members"])
            std::cout << ' ' << member.get<std::string>();
        std::cout << '\n';
    }
    std::cout << "\nactions:\n";
    for (const auto& a : d["actions"])
        std::cout << "  " << a.get<std::string>() << '\n';
}

} // namespace

void AddReflectCommand(CLI::App& app) {
    auto* command = app.add_subcommand("reflect", "List the classes of the reflection table, or describe one");
    struct Options {
        std::string className;
        bool json = false;
    };
    auto options = std::make_shared<Options>();
    command->add_option("CLASS", options->className, "Qualified class name, e.g. velk::graph::meta::Group");
    command->add_flag("--json", options->json, "Print one JSON object");
    command->callback([options] {
        // These point into the shared options and are read only when the callback runs, after
        // parsing.
        const std::string* className = &options->className;
        const bool* json = &options->json;
        const ExportTable& table = ExportTable::GetSingletonInstance();
        // Without a class name, every class in the table is listed by name, in the order
        // GetClasses yields them.
        if (className->empty()) {
            nlohmann::json names = nlohmann::json::array();
            for (const auto& [name, entry] : table.GetClasses())
                names.push_back(name);
            if (*json)
                std::cout << nlohmann::json{{"classes", names}}.dump(2) << '\n';
            else
                for (const auto& name : names)
                    std::cout << name.get<std::string>() << '\n';
            return;
        }
        const ExportTable::ExportClass* entry = table.GetClass(*className);
        // An unknown name is a usage error rather than an empty description.
        if (!entry)
            throw UsageError("unknown class: " + *className);
        const nlohmann::json description = Describe(*entry);
        if (*json)
            std::cout << description.dump(2) << '\n';
        else
            PrintText(description);
    });
}

} // namespace nephora::cli
