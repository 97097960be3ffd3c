#pragma once

#include <map>

namespace velk::graph::meta {

// A node that tells a counted set of clients about its own changes. A client added along two
// routes is counted twice and stays until it has been removed twice.
template <class C> class ClientUser {
public:
    virtual ~ClientUser() = default;

    virtual void AddClient(C* client) { ++m_Clients[client]; }
    virtual void RemoveClient(C* client) {
        auto found = m_Clients.find(client);
        if (found != m_Clients.end() && --found->second == 0)
            m_Clients.erase(found);
    }

    const std::map<C*, unsigned>& GetClients() const { return m_Clients; }

private:
    std::map<C*, unsigned> m_Clients;
};

} // namespace velk::graph::meta
