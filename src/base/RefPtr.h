#pragma once

#include <atomic>
#include <thread>
#include <utility>

namespace velk::base {

// Shared ownership of records that are not Referenced (reflection records, panel rows): the
// object plus a separately allocated count. The count is guarded by a spin lock so that records
// may be copied from any thread.
template <class T> class RefPtr {
public:
    RefPtr() = default;
    explicit RefPtr(T* object) : m_Object(object), m_Count(object ? new Count : nullptr) {}
    RefPtr(const RefPtr& other) : m_Object(other.m_Object), m_Count(other.m_Count) { Acquire(); }
    RefPtr(RefPtr&& other) noexcept
        : m_Object(std::exchange(other.m_Object, nullptr)), m_Count(std::exchange(other.m_Count, nullptr)) {}
    ~RefPtr() { Release(); }

    RefPtr& operator=(RefPtr other) noexcept {
        std::swap(m_Object, other.m_Object);
        std::swap(m_Count, other.m_Count);
        return *this;
    }

    T* get() const { return m_Object; }
    T* operator->() const { return m_Object; }
    T& operator*() const { return *m_Object; }
    explicit operator bool() const { return m_Object != nullptr; }
    int UseCount() const { return m_Count ? m_Count->uses : 0; }

private:
    struct Count {
        int uses = 1;
        std::atomic_flag lock;
        void Lock() {
            while (lock.test_and_set(std::memory_order_acquire))
                std::this_thread::yield();
        }
        void Unlock() { lock.clear(std::memory_order_release); }
    };

    void Acquire() {
        if (!m_Count)
            return;
        m_Count->Lock();
        ++m_Count->uses;
        m_Count->Unlock();
    }
    void Release() {
        if (!m_Count)
            return;
        m_Count->Lock();
        const bool last = --m_Count->uses == 0;
        m_Count->Unlock();
        if (last) {
            delete m_Object;
            delete m_Count;
        }
        m_Object = nullptr;
        m_Count = nullptr;
    }

    T* m_Object = nullptr;
    Count* m_Count = nullptr;
};

} // namespace velk::base
