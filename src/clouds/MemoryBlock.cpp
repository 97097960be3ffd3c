#include "clouds/MemoryBlock.h"

#include <new>

namespace velk::clouds {

void MemoryBlock::Allocate(std::size_t bytes, graph::meta::MemoryInterface* memory) {
    Free();
    if (bytes == 0)
        return;
    // The service's interface counts in unsigned; a block it cannot express goes to the heap.
    if (memory && bytes <= ~0u) {
        if (void* data = memory->Allocate(static_cast<unsigned>(bytes))) {
            m_Data = data;
            m_Bytes = bytes;
            m_Source = memory;
            return;
        }
    }
    m_Data = ::operator new(bytes);
    m_Bytes = bytes;
    m_Source = nullptr;
}

void MemoryBlock::Free() {
    if (!m_Data)
        return;
    if (m_Source)
        m_Source->DeAllocate(m_Data);
    else
        ::operator delete(m_Data);
    m_Data = nullptr;
    m_Bytes = 0;
    m_Source = nullptr;
}

} // namespace velk::clouds
