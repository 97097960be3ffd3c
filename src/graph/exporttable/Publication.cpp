/*
 * Holds the registries the publication blocks fill before main: the ordered list of published
 * symbols and the type descriptors keyed by type. Each registry lives in a function-local static,
 * so it exists before the first static initializer uses it. It also supplies the argument-count
 * check used by generated invokers and the argument-list text of signatures.
 */
#include "graph/exporttable/Publication.h"

#include <map>
#include <stdexcept>

namespace velk::graph::exporttable {

std::vector<PublishedSymbol>& PublishedSymbols() {
    static std::vector<PublishedSymbol> symbols;
    return symbols;
}

static std::map<std::type_index, TypeDescriptor>& Descriptors() {
    static std::map<std::type_index, TypeDescriptor> descriptors;
    return descriptors;
}

// operator[] creates an empty descriptor on first mention, so a base may be named before its own
// class publishes.
TypeDescriptor& DescriptorOf(std::type_index type) { return Descriptors()[type]; }

// Unlike DescriptorOf, lookup never creates an entry.
const TypeDescriptor* FindDescriptor(std::type_index type) {
    const auto it = Descriptors().find(type);
    return it == Descriptors().end() ? nullptr : &it->second;
}

namespace detail {

void CheckArgumentCount(std::size_t given, std::size_t expected) {
    if (given != expected)
        throw std::invalid_argument("published function called with " + std::to_string(given) + " arguments, expects " +
                                    std::to_string(expected));
}

std::string ArgumentList(const std::vector<std::string>& types) {
    if (types.empty())
        return "(void)";
    std::string list = "(";
    for (std::size_t i = 0; i < types.size(); ++i)
        list += (i ? "," : "") + types[i];
    return list + ")";
}

} // namespace detail
} // namespace velk::graph::exporttable
