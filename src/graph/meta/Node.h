#pragma once

#include "base/Referenced.h"

#include <iosfwd>
#include <vector>

namespace velk::graph::meta {

class Group;
class NodeVisitor;

// Every piece of working data is a node. A node is created unowned (count 0) and knows the groups
// that hold it; it may have several parents (the graph is acyclic, not a tree).
class Node : public base::Referenced {
public:
    Node() = default;
    Node(const Node& other) : Referenced(other) {}
    ~Node() override;

    virtual Node* Clone() const { return nullptr; }
    virtual void Clear() {}
    virtual void Accept(NodeVisitor& visitor);
    virtual void TraverseParents(NodeVisitor& visitor);
    // Advances the node's own state; false keeps a time-step walk from going below this node.
    virtual bool TimeStep(float /*seconds*/) { return true; }
    // Copies the property values of another node of the same class; nothing when the class differs.
    virtual Node& operator=(const Node&) { return *this; }
    virtual std::ostream& RecursiveStreamOut(std::ostream& stream, bool recursive) const;
    virtual std::istream& RecursiveStreamIn(std::istream& stream, bool recursive);
    virtual std::ostream& RecursiveStateStreamOut(std::ostream& stream, bool /*recursive*/) const { return stream; }
    virtual std::istream& RecursiveStateStreamIn(std::istream& stream, bool /*recursive*/) { return stream; }

    const std::vector<Group*>& GetParents() const { return m_Parents; }
    Group* GetParent(unsigned index) const { return m_Parents[index]; }
    unsigned GetNumParents() const { return static_cast<unsigned>(m_Parents.size()); }
    bool HasAncestor(const Node* node) const;
    bool ReParent(Group* group);
    void RemoveFromAllParents();

protected:
    friend class Group;
    void AddParent(Group* group);
    void RemoveParent(Group* group);

    // The node header: marker 0, name length, qualified class name, end marker 1.
    std::ostream& StreamOut(std::ostream& stream) const;
    std::istream& StreamIn(std::istream& stream);
    std::ostream& StateStreamOut(std::ostream& stream) const { return stream; }
    std::istream& StateStreamIn(std::istream& stream) { return stream; }

private:
    std::vector<Group*> m_Parents;
};

std::ostream& operator<<(std::ostream& stream, const Node& node);
std::istream& operator>>(std::istream& stream, Node& node);

} // namespace velk::graph::meta
