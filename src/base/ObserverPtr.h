/*
 * Keeps a non-owning pointer that registers itself as an observer of its target. When the target
 * is destroyed, objectDeleted clears the pointer. Assign is the single place that moves the
 * registration from an old target to a new one. This keeps each ObserverPtr registered with at
 * most its current target.
 */
#pragma once

#include "base/Referenced.h"

namespace velk::base {

// A non-owning pointer that clears itself when its target is destroyed.
template <class T> class ObserverPtr : public Observer {
public:
    ObserverPtr() = default;
    ObserverPtr(T* target) { Assign(target); }
    // Initialises the Observer base afresh, so the copy registers on its own with the same target.
    ObserverPtr(const ObserverPtr& other) : Observer() { Assign(other.m_Target); }
    // Unregisters before going, so the target never notifies a destroyed observer.
    ~ObserverPtr() override { Assign(nullptr); }

    ObserverPtr& operator=(T* target) {
        Assign(target);
        return *this;
    }
    ObserverPtr& operator=(const ObserverPtr& other) {
        Assign(other.m_Target);
        return *this;
    }

    void objectDeleted(Referenced* object) override {
        // Compares as Referenced*, so T must derive from Referenced. Notices about other objects
        // are ignored.
        if (m_Target && static_cast<Referenced*>(m_Target) == object)
            m_Target = nullptr;
    }

    T* get() const { return m_Target; }
    // Null once the target is gone; check get() before dereferencing.
    T* operator->() const { return m_Target; }
    T& operator*() const { return *m_Target; }
    operator T*() const { return m_Target; }

private:
    void Assign(T* target) {
        // Reassigning the same target returns early, so it is never registered twice.
        if (target == m_Target)
            return;
        if (m_Target)
            m_Target->RemoveObserver(this);
        m_Target = target;
        if (m_Target)
            m_Target->AddObserver(this);
    }

    T* m_Target = nullptr;
};

} // namespace velk::base
