/*
 * Holds one intrusive reference to a Referenced object through the free intrusive_ptr_add_ref and
 * intrusive_ptr_release functions, and the object deletes itself when its count drops below one.
 * Every assignment builds a temporary and swaps with it, so the new reference is taken before the
 * old one is dropped.
 */
#pragma once

#include "base/Referenced.h"

#include <utility>

namespace velk::base {

// The owning pointer for Referenced objects: one counted reference while non-null.
template <class T> class SmartPtr {
public:
    SmartPtr() = default;
    // Implicit on purpose: a raw pointer, such as a newly made object with count 0, becomes owned
    // here and its count goes to 1.
    SmartPtr(T* object) : m_Object(object) { Acquire(); }
    SmartPtr(const SmartPtr& other) : m_Object(other.m_Object) { Acquire(); }
    template <class U> SmartPtr(const SmartPtr<U>& other) : m_Object(other.get()) { Acquire(); }
    // Takes over the other's reference without touching the count; the other is left null.
    SmartPtr(SmartPtr&& other) noexcept : m_Object(std::exchange(other.m_Object, nullptr)) {}
    ~SmartPtr() { Release(); }

    SmartPtr& operator=(T* object) {
        // Self-assignment stays harmless: the temporary holds a second reference while the old one
        // is released.
        SmartPtr(object).swap(*this);
        return *this;
    }
    SmartPtr& operator=(const SmartPtr& other) {
        SmartPtr(other).swap(*this);
        return *this;
    }
    SmartPtr& operator=(SmartPtr&& other) noexcept {
        SmartPtr(std::move(other)).swap(*this);
        return *this;
    }

    void swap(SmartPtr& other) noexcept { std::swap(m_Object, other.m_Object); }
    T* get() const { return m_Object; }
    T* operator->() const { return m_Object; }
    T& operator*() const { return *m_Object; }
    explicit operator bool() const { return m_Object != nullptr; }
    bool operator==(const SmartPtr& other) const { return m_Object == other.m_Object; }
    bool operator==(const T* other) const { return m_Object == other; }

private:
    void Acquire() {
        if (m_Object)
            intrusive_ptr_add_ref(m_Object);
    }
    void Release() {
        if (m_Object)
            intrusive_ptr_release(std::exchange(m_Object, nullptr));
    }

    T* m_Object = nullptr;
};

} // namespace velk::base
