#pragma once

#include "base/SmartPtr.h"
#include "graph/meta/Node.h"

#include <vector>

namespace velk::graph::meta {

// A node with an ordered list of owned children. Structural changes below a group travel up to
// every ancestor along every route (ChildAdded carries the path of groups it passed).
class Group : public Node {
public:
    Group() = default;
    Group(const Group& other);
    // A group destroyed explicitly (on the stack, or deleted while still counted) lets go of its
    // children first: otherwise a dying child would look for itself in a half-destroyed child list
    // and a surviving one would keep this group among its parents.
    ~Group() override { ClearChildren(); }

    static Node* Creator();

    Node* Clone() const override;
    void Accept(NodeVisitor& visitor) override;
    Node& operator=(const Node& other) override;
    Group& operator=(const Group& other) {
        operator=(static_cast<const Node&>(other));
        return *this;
    }
    std::ostream& RecursiveStreamOut(std::ostream& stream, bool recursive) const override;
    std::istream& RecursiveStreamIn(std::istream& stream, bool recursive) override;

    // path lists the groups between the node and this receiver: the node's own parent first.
    virtual void ChildAdded(Node* node, std::vector<Node*>& path);
    virtual void ChildRemoved(Node* node);
    virtual void RecurseChildRemoved(Node* node);
    virtual void ChildModified(Node* node);
    virtual void Traverse(NodeVisitor& visitor);
    virtual bool RemoveChild(unsigned first, unsigned count);
    virtual bool RemoveChild(base::SmartPtr<Node>& node);
    virtual bool RemoveChild(Node* node);

    unsigned GetNumChildren() const { return static_cast<unsigned>(m_Children.size()); }
    Node* GetChild(unsigned index) { return index < m_Children.size() ? m_Children[index].get() : nullptr; }
    const Node* GetChild(unsigned index) const { return index < m_Children.size() ? m_Children[index].get() : nullptr; }
    base::SmartPtr<Node>& GetChildPtr(unsigned index) { return m_Children[index]; }
    unsigned GetChildIndex(const Node* node) const;
    bool InsertChild(unsigned index, Node* node);
    bool InsertChild(unsigned index, base::SmartPtr<Node>& node);
    bool AddChild(Node* node) { return InsertChild(GetNumChildren(), node); }
    bool AddChild(base::SmartPtr<Node>& node) { return InsertChild(GetNumChildren(), node); }
    bool ClearChildren() { return RemoveChild(0, GetNumChildren()); }
    unsigned CountInstancesOfDescendant(const Node* node) const;
    void RecurseChildAdded(Node* node);
    void RecurseChildAdded(Node* node, std::vector<Node*>& path);

protected:
    void PrepareToDestroy() override { ClearChildren(); }
    virtual std::ostream& StreamOut(std::ostream& stream) const { return stream; }
    virtual std::istream& StreamIn(std::istream& stream) { return stream; }

private:
    std::vector<base::SmartPtr<Node>> m_Children;
};

} // namespace velk::graph::meta
