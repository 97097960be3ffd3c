#pragma once

#include <functional>
#include <iosfwd>
#include <map>
#include <string>

namespace velk::graph::meta {
class Node;
}

namespace velk::reflection {

// Turns a class name back into a new node. Filled once, on first use, from the export table:
// every class that publishes a static Creator() without arguments returning
// "velk::graph::meta::Node *" can be created by its qualified name.
class NodeFactory {
public:
    using Creator = std::function<graph::meta::Node*()>;

    static NodeFactory& GetInstance();
    // Where AddCreator and RemoveCreator report their names: standard output unless set; null
    // reports nothing (for a program whose standard output is its result).
    static void SetReportStream(std::ostream* stream);

    void AddCreator(const std::string& name, Creator creator);
    void RemoveCreator(const std::string& name);
    // A new node (count 0, no parents), or null when no creator is registered under the name.
    graph::meta::Node* Create(const std::string& name) const;
    const std::map<std::string, Creator>& GetCreatorMap() const { return m_Creators; }

    // Reads a node header (marker, class name), creates the node and lets it read the rest of its
    // stream. Null when the class has no creator (the stream then stands after the name) or when
    // reading fails.
    graph::meta::Node* CreateFromStream(std::istream& stream, bool recursive) const;

private:
    void FindCreators();

    std::map<std::string, Creator> m_Creators;
    bool m_Filled = false;
};

} // namespace velk::reflection
