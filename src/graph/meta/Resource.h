#pragma once

#include "graph/meta/Group.h"

#include <map>

// Resources: a group that offers a service (progress display, memory) hands it to every node below
// it that asks for that service and takes it back when the node leaves.
namespace velk::graph::meta {

// A node that accepts a service of interface T.
template <class T> class ResourceUser {
public:
    virtual ~ResourceUser() = default;
    virtual void SetResourceInterface(T* resource) { m_Resource = resource; }
    T* GetResourceInterface() { return m_Resource; }
    const T* GetResourceInterface() const { return m_Resource; }

private:
    T* m_Resource = nullptr;
};

// The nodes that currently hold the service, each with the number of routes by which it is
// below the group: the service is taken back only when the last route goes.
template <class T> class Resource {
protected:
    std::map<Node*, unsigned> m_Users;
};

// A group whose most-derived class implements T serves T to the ResourceUser<T> nodes below it.
template <class T> class ResourceGroup : public Group, public Resource<T> {
public:
    void ChildAdded(Node* node, std::vector<Node*>& path) override {
        T* service = dynamic_cast<T*>(this);
        auto* user = dynamic_cast<ResourceUser<T>*>(node);
        if (service && user && ++this->m_Users[node] == 1)
            user->SetResourceInterface(service);
        Group::ChildAdded(node, path);
    }

    void ChildRemoved(Node* node) override {
        // Looked up by address first: a node being destroyed no longer casts to its interfaces.
        auto found = this->m_Users.find(node);
        if (found != this->m_Users.end() && --found->second == 0) {
            this->m_Users.erase(found);
            if (auto* user = dynamic_cast<ResourceUser<T>*>(node))
                user->SetResourceInterface(nullptr);
        }
        Group::ChildRemoved(node);
    }

    bool IsServing(const Node* node) const { return this->m_Users.count(const_cast<Node*>(node)) != 0; }
};

} // namespace velk::graph::meta
