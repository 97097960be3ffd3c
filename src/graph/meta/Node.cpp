#include "graph/meta/Node.h"

#include "base/SmartPtr.h"
#include "base/TypeNames.h"
#include "graph/meta/Group.h"
#include "graph/meta/NodeVisitor.h"
#include "graph/meta/RawStream.h"

#include <cstdint>
#include <istream>
#include <ostream>
#include <typeinfo>

namespace velk::graph::meta {

Node::~Node() {
    // A node destroyed explicitly must not leave stale entries in its parents. Each removal drops
    // the parent's reference, so take one first: the object is already being destroyed.
    while (!m_Parents.empty()) {
        intrusive_ptr_add_ref();
        m_Parents.front()->RemoveChild(this);
    }
}

void Node::Accept(NodeVisitor& visitor) {
    if (visitor.Apply(this) && visitor.ShouldTraverseParents())
        TraverseParents(visitor);
    visitor.PostTraversal(this);
}

void Node::TraverseParents(NodeVisitor& visitor) {
    // The parent list is re-read on every turn: the walk may change it.
    for (std::size_t i = 0; i < m_Parents.size(); ++i) {
        base::SmartPtr<Node> parent(m_Parents[i]);
        parent->Accept(visitor);
    }
}

bool Node::HasAncestor(const Node* node) const {
    for (const Group* parent : m_Parents)
        if (parent == node || parent->HasAncestor(node))
            return true;
    return false;
}

bool Node::ReParent(Group* group) {
    if (m_Parents.size() != 1 || !group)
        return false;
    Group* oldParent = m_Parents.front();
    if (oldParent == group)
        return true;
    base::SmartPtr<Node> keepAlive(this);
    oldParent->RemoveChild(this);
    group->AddChild(this);
    return true;
}

void Node::RemoveFromAllParents() {
    const std::vector<Group*> parents = m_Parents;
    for (Group* parent : parents)
        parent->RemoveChild(this);
}

void Node::AddParent(Group* group) {
    m_Parents.push_back(group);
    group->RecurseChildAdded(this);
}

void Node::RemoveParent(Group* group) {
    group->RecurseChildRemoved(this);
    for (auto it = m_Parents.begin(); it != m_Parents.end(); ++it) {
        if (*it == group) {
            m_Parents.erase(it);
            break;
        }
    }
}

std::ostream& Node::RecursiveStreamOut(std::ostream& stream, bool) const {
    if (!stream.eof())
        StreamOut(stream);
    return stream;
}

std::istream& Node::RecursiveStreamIn(std::istream& stream, bool) {
    if (!stream.eof())
        StreamIn(stream);
    return stream;
}

std::ostream& Node::StreamOut(std::ostream& stream) const {
    WriteRaw(stream, std::uint32_t{0});
    WriteRaw(stream, base::GetQualifiedTypeName(typeid(*this)));
    WriteRaw(stream, std::uint32_t{1});
    return stream;
}

std::istream& Node::StreamIn(std::istream& stream) {
    // A non-zero first word is the end marker: the node factory has already read marker and name.
    std::uint32_t marker = 0;
    if (!ReadRaw(stream, marker) || marker != 0)
        return stream;
    std::string className; // the caller chose the class already; the name is only skipped
    ReadRaw(stream, className);
    std::uint32_t endMarker = 0;
    ReadRaw(stream, endMarker);
    return stream;
}

std::ostream& operator<<(std::ostream& stream, const Node& node) { return node.RecursiveStreamOut(stream, false); }

std::istream& operator>>(std::istream& stream, Node& node) { return node.RecursiveStreamIn(stream, false); }

} // namespace velk::graph::meta

#include "graph/exporttable/Publication.h"

VELK_PUBLISH_CLASS(velk::graph::meta::Node) {
    using velk::graph::meta::Node;
    publish.Base<velk::base::Referenced>();
    publish.Destructor();
    publish.Function("Clone", &Node::Clone);
    publish.Function("Clear", &Node::Clear);
    publish.Function("TimeStep", &Node::TimeStep);
}
