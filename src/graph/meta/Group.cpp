#include "graph/meta/Group.h"

#include "graph/meta/NodeVisitor.h"
#include "graph/meta/RawStream.h"

#include <algorithm>
#include <cstdint>

namespace velk::graph::meta {

// Copies share the children (new references, no copies) and do not enter the children's parent
// lists: a clone is a view of the same nodes, not a second owner in the graph's structure.
Group::Group(const Group& other) : Node(other), m_Children(other.m_Children) {}

Node* Group::Creator() { return new Group; }

Node* Group::Clone() const { return new Group(*this); }

Node& Group::operator=(const Node& other) {
    if (const Group* group = dynamic_cast<const Group*>(&other); group && group != this) {
        // The old children leave the ordinary way, so none keeps this group among its parents; the
        // other's list is copied first because clearing may destroy the other group itself.
        std::vector<base::SmartPtr<Node>> children = group->m_Children;
        ClearChildren();
        m_Children = std::move(children);
    }
    return *this;
}

void Group::Accept(NodeVisitor& visitor) {
    if (visitor.Apply(this) && !visitor.ShouldTraverseParents())
        Traverse(visitor);
    visitor.PostTraversal(this);
}

void Group::Traverse(NodeVisitor& visitor) {
    // The count is re-read on every turn: children added during the walk are visited.
    for (std::size_t i = 0; i < m_Children.size(); ++i) {
        base::SmartPtr<Node> child(m_Children[i]);
        child->Accept(visitor);
    }
}

std::ostream& Group::RecursiveStreamOut(std::ostream& stream, bool recursive) const {
    StreamOut(stream);
    if (recursive) {
        WriteRaw(stream, static_cast<std::uint32_t>(m_Children.size()));
        for (const auto& child : m_Children)
            child->RecursiveStreamOut(stream, false);
    }
    return stream;
}

std::istream& Group::RecursiveStreamIn(std::istream& stream, bool) { return StreamIn(stream); }

void Group::ChildAdded(Node* node, std::vector<Node*>& path) {
    path.push_back(this);
    // Parents may change while the message travels; iterate over a copy.
    const std::vector<Group*> parents = GetParents();
    for (Group* parent : parents)
        parent->ChildAdded(node, path);
    path.pop_back();
}

void Group::ChildRemoved(Node* node) {
    const std::vector<Group*> parents = GetParents();
    for (Group* parent : parents)
        parent->ChildRemoved(node);
}

void Group::ChildModified(Node* node) {
    const std::vector<Group*> parents = GetParents();
    for (Group* parent : parents)
        parent->ChildModified(node);
}

void Group::RecurseChildAdded(Node* node) {
    std::vector<Node*> path;
    RecurseChildAdded(node, path);
}

// Announces the node and, depth first, every node of its subtree; each descendant's path starts
// with its own parent.
void Group::RecurseChildAdded(Node* node, std::vector<Node*>& path) {
    ChildAdded(node, path);
    if (Group* group = dynamic_cast<Group*>(node)) {
        path.insert(path.begin(), group);
        for (std::size_t i = 0; i < group->m_Children.size(); ++i)
            RecurseChildAdded(group->m_Children[i].get(), path);
        path.erase(path.begin());
    }
}

void Group::RecurseChildRemoved(Node* node) {
    ChildRemoved(node);
    if (Group* group = dynamic_cast<Group*>(node))
        for (std::size_t i = 0; i < group->m_Children.size(); ++i)
            RecurseChildRemoved(group->m_Children[i].get());
}

unsigned Group::GetChildIndex(const Node* node) const {
    const auto it = std::find_if(m_Children.begin(), m_Children.end(),
                                 [node](const base::SmartPtr<Node>& child) { return child.get() == node; });
    return static_cast<unsigned>(it - m_Children.begin());
}

bool Group::InsertChild(unsigned index, Node* node) {
    base::SmartPtr<Node> owned(node);
    return InsertChild(index, owned);
}

bool Group::InsertChild(unsigned index, base::SmartPtr<Node>& node) {
    if (!node)
        return false;
    if (index < m_Children.size())
        m_Children.insert(m_Children.begin() + index, node);
    else
        m_Children.push_back(node);
    node->AddParent(this);
    return true;
}

bool Group::RemoveChild(unsigned first, unsigned count) {
    if (m_Children.empty() || first >= m_Children.size() || count == 0)
        return false;
    const std::size_t end = std::min<std::size_t>(std::size_t{first} + count, m_Children.size());
    // The children are told while they are still in place; the references go afterwards, together.
    for (std::size_t i = first; i < end; ++i)
        m_Children[i]->RemoveParent(this);
    m_Children.erase(m_Children.begin() + first, m_Children.begin() + static_cast<std::ptrdiff_t>(end));
    return true;
}

bool Group::RemoveChild(base::SmartPtr<Node>& node) { return RemoveChild(GetChildIndex(node.get()), 1); }

bool Group::RemoveChild(Node* node) { return RemoveChild(GetChildIndex(node), 1); }

unsigned Group::CountInstancesOfDescendant(const Node* node) const {
    unsigned count = 0;
    for (const auto& child : m_Children) {
        if (const Group* group = dynamic_cast<const Group*>(child.get()))
            count += group->CountInstancesOfDescendant(node);
        if (child.get() == node)
            ++count;
    }
    return count;
}

} // namespace velk::graph::meta

#include "graph/exporttable/Publication.h"

VELK_PUBLISH_CLASS(velk::graph::meta::Group) {
    using velk::base::SmartPtr;
    using velk::graph::meta::Group;
    using velk::graph::meta::Node;
    publish.Base<Node>();
    publish.Destructor();
    publish.Function("Creator", &Group::Creator);
    publish.Function("Clone", &Group::Clone);
    publish.Function("AddChild", static_cast<bool (Group::*)(Node*)>(&Group::AddChild));
    publish.Function("AddChild", static_cast<bool (Group::*)(SmartPtr<Node>&)>(&Group::AddChild));
    publish.Function("RemoveChild", static_cast<bool (Group::*)(unsigned, unsigned)>(&Group::RemoveChild));
    publish.Function("RemoveChild", static_cast<bool (Group::*)(Node*)>(&Group::RemoveChild));
    publish.Function("ClearChildren", &Group::ClearChildren);
}
