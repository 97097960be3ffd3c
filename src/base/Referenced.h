#pragma once

#include <memory>
#include <set>

namespace velk::base {

class Referenced;

// Something that wants to hear that a counted object is being destroyed.
class Observer {
public:
    virtual ~Observer() = default;
    virtual void objectDeleted(Referenced*) {}
};

// Base of every counted object: an intrusive reference count (plain int, single-threaded graph)
// and a lazily created set of destruction observers.
class Referenced {
public:
    Referenced() = default;
    // A copy is a new object: it starts unowned and unobserved.
    Referenced(const Referenced&) {}
    Referenced& operator=(const Referenced&) { return *this; }
    virtual ~Referenced();

    void intrusive_ptr_add_ref() const { ++m_ReferenceCount; }
    // Drops one reference; when fewer than one remain the object prepares itself and is deleted.
    void intrusive_ptr_release();
    int referenceCount() const { return m_ReferenceCount; }

    void AddObserver(Observer* observer);
    void RemoveObserver(Observer* observer);

protected:
    virtual void PrepareToDestroy() {}

private:
    mutable int m_ReferenceCount = 0;
    std::unique_ptr<std::set<Observer*>> m_Observers;
};

inline void intrusive_ptr_add_ref(const Referenced* object) { object->intrusive_ptr_add_ref(); }
inline void intrusive_ptr_release(const Referenced* object) {
    const_cast<Referenced*>(object)->intrusive_ptr_release();
}

} // namespace velk::base
