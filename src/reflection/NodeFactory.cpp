/*
 * Keeps a map from class names to functions that build new nodes, filled on the first GetInstance
 * from the export table's static Creator functions. Create looks a name up and calls its function.
 * CreateFromStream reads a marker and a class name, creates that node and lets it read its own
 * fields, deleting it if anything throws. Adding and removing creators is reported to one stream
 * shared by every instance, standard output until changed.
 */
#include "reflection/NodeFactory.h"

#include "base/ExceptionReason.h"

#include "graph/exporttable/ExportTable.h"
#include "graph/meta/Node.h"
#include "graph/meta/RawStream.h"

#include <cstdint>
#include <iostream>

namespace velk::reflection {

using graph::exporttable::ExportTable;

namespace {

// A function-local static, so the pointer is initialised on first use, whatever the order of
// static initialisation.
std::ostream*& ReportStream() {
    static std::ostream* stream = &std::cout;
    return stream;
}

} // namespace

void NodeFactory::SetReportStream(std::ostream* stream) { ReportStream() = stream; }

NodeFactory& NodeFactory::GetInstance() {
    static NodeFactory factory;
    if (!factory.m_Filled)
        factory.FindCreators();
    return factory;
}

void NodeFactory::FindCreators() {
    m_Filled = true;
    for (const auto& [name, entry] : ExportTable::GetSingletonInstance().GetClasses()) {
        for (const auto& [key, function] : entry.functions) {
            // Only a static function named Creator, with an address, no arguments and exactly this
            // return type string, qualifies; every other function of the class is skipped.
            if (function->name != "Creator" || !function->HasAddress() || !function->isStatic ||
                !function->argumentTypes.empty() || function->returnType != "velk::graph::meta::Node *")
                continue;
            AddCreator(name, [creator = function]() { return std::any_cast<graph::meta::Node*>(creator->Execute()); });
        }
    }
}

void NodeFactory::AddCreator(const std::string& name, Creator creator) {
    if (std::ostream* report = ReportStream())
        *report << "NodeFactory::AddCreator(" << name << ")\n";
    // A second creator under the same name replaces the first.
    m_Creators[name] = std::move(creator);
}

void NodeFactory::RemoveCreator(const std::string& name) {
    if (std::ostream* report = ReportStream())
        *report << "NodeFactory::RemoveCreator(" << name << ")\n";
    m_Creators.erase(name);
}

graph::meta::Node* NodeFactory::Create(const std::string& name) const {
    const auto it = m_Creators.find(name);
    return it == m_Creators.end() ? nullptr : it->second();
}

graph::meta::Node* NodeFactory::CreateFromStream(std::istream& stream, bool recursive) const {
    // A stream with exceptions enabled may throw in the header as well as in the fields.
    graph::meta::Node* node = nullptr;
    try {
        std::uint32_t marker = 0;
        std::string name;
        if (!graph::meta::ReadRaw(stream, marker) || !graph::meta::ReadRaw(stream, name))
            return nullptr;
        node = Create(name);
        if (!node)
            return nullptr;
        // The node's own header reader now meets the end marker 1 and stops; its fields follow.
        node->RecursiveStreamIn(stream, recursive);
        return node;
    } catch (...) {
        if (std::ostream* report = ReportStream())
            *report << "NodeFactory::CreateFromStream: " << base::CurrentExceptionReason() << '\n';
        delete node; // still unowned: count 0
        return nullptr;
    }
}

} // namespace velk::reflection
