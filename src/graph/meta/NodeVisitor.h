#pragma once

#include "graph/meta/Node.h"

#include <set>

namespace velk::graph::meta {

// Base of all graph walks. A visitor walks either down through children (the default) or up
// through parents. Walks keep no record of visited nodes: a node is met once per route.
class NodeVisitor {
public:
    explicit NodeVisitor(bool traverseParents = false) : m_TraverseParents(traverseParents) {}
    virtual ~NodeVisitor() = default;

    // True: go on past this node.
    virtual bool Apply(Node* node) = 0;
    // Called after the node and whatever was walked from it.
    virtual void PostTraversal(Node*) {}

    bool ShouldTraverseParents() const { return m_TraverseParents; }
    bool ShouldTraverseChildren() const { return !m_TraverseParents; }

private:
    bool m_TraverseParents;
};

// Advances time: each node's TimeStep runs before its children's.
class TimeStepVisitor : public NodeVisitor {
public:
    TimeStepVisitor() : NodeVisitor(false) {}
    void SetTimeStep(float seconds) { m_TimeStep = seconds; }
    float GetTimeStep() const { return m_TimeStep; }
    bool Apply(Node* node) override { return node->TimeStep(m_TimeStep); }

private:
    float m_TimeStep = 0.0f; // seconds
};

// Collects every node of class T below (and including) a start node; by default it does not
// look inside a node it found.
template <class T> class NodeFinderVisitor : public NodeVisitor {
public:
    explicit NodeFinderVisitor(Node* root, bool searchBelowFound = false)
        : NodeVisitor(false), m_SearchBelowFound(searchBelowFound) {
        if (root)
            root->Accept(*this);
    }

    bool Apply(Node* node) override {
        T* found = dynamic_cast<T*>(node);
        if (!found)
            return true;
        m_Found.insert(found);
        return m_SearchBelowFound;
    }

    const std::set<T*>& GetFound() const { return m_Found; }
    // "The" node of the class: the first found, or null.
    T* GetFirst() const { return m_Found.empty() ? nullptr : *m_Found.begin(); }

private:
    std::set<T*> m_Found;
    bool m_SearchBelowFound;
};

} // namespace velk::graph::meta
