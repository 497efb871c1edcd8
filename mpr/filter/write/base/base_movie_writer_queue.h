// The fixed-capacity ring queue of the movie-writer family. Elements are copied in and out
// by value; one slot always stays free. Not thread-safe: each queue is used by one thread.
#pragma once

#include "mpr/utils/mpr_types.h"

template <typename T>
class BaseMovieWriterQueue {
public:
    static constexpr UInt32 E_FULL = 0x56002001;
    static constexpr UInt32 E_EMPTY = 0x56002002;
    static constexpr UInt32 E_INDEX = 0x56002003;

    explicit BaseMovieWriterQueue(unsigned long capacity)
        : m_readIndex(0), m_writeIndex(0), m_slotCount(static_cast<UInt32>(capacity) + 1),
          mp_elements(new T[capacity + 1]()) {}
    virtual ~BaseMovieWriterQueue() { delete[] mp_elements; }
    BaseMovieWriterQueue(const BaseMovieWriterQueue&) = delete;
    BaseMovieWriterQueue& operator=(const BaseMovieWriterQueue&) = delete;

    void Init() { m_readIndex = m_writeIndex = 0; }
    bool IsEmpty() const { return m_readIndex == m_writeIndex; }
    bool IsFull() const { return (m_writeIndex + 1) % m_slotCount == m_readIndex; }
    UInt32 GetSize() const {
        return m_writeIndex >= m_readIndex ? m_writeIndex - m_readIndex : m_writeIndex + m_slotCount - m_readIndex;
    }
    UInt32 Enqueue(const T* element) {
        if (IsFull()) return E_FULL;
        mp_elements[m_writeIndex] = *element;
        m_writeIndex = (m_writeIndex + 1) % m_slotCount;
        return 0;
    }
    UInt32 Dequeue(T* element) {
        if (IsEmpty()) return E_EMPTY;
        if (element != nullptr) *element = mp_elements[m_readIndex];
        m_readIndex = (m_readIndex + 1) % m_slotCount;
        return 0;
    }
    UInt32 GetData(T* element) const {
        if (IsEmpty()) return E_EMPTY;
        *element = mp_elements[m_readIndex];
        return 0;
    }
    UInt32 GetDataByIndex(UInt32 index, T* element) const {
        if (index >= GetSize()) return E_INDEX;
        *element = mp_elements[(m_readIndex + index) % m_slotCount];
        return 0;
    }

private:
    UInt32 m_readIndex;
    UInt32 m_writeIndex;
    UInt32 m_slotCount;
    T* mp_elements;
};
