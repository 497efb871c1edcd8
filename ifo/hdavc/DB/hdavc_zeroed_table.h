// A table of plain records laid out once at its full capacity, every record zero: its block
// comes zeroed from the counted heap (onew::NewZeroed), so the pages of records that are not
// used yet are never touched (a playlist's stream table holds 9,000 records, of which a
// recording uses a few). Only the zero-byte state of a record is its empty value here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>

#include "mpr/utils/onew.h"

template <class T>
class hdAvcIfo_ZeroedTable {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_default_constructible_v<T>,
                  "a zeroed table holds plain records");

public:
    // `n` zero records in place of what the table held; false (the table empty) when the heap
    // is exhausted.
    bool Allocate(size_t n) {
        m_records.reset();
        m_size = 0;
        if (n == 0) return true;
        if (n > SIZE_MAX / sizeof(T)) return false;
        m_records.reset(static_cast<T*>(onew::NewZeroed(n * sizeof(T))));
        if (!m_records) return false;
        m_size = n;
        return true;
    }
    size_t size() const { return m_size; }
    T& operator[](size_t i) { return m_records.get()[i]; }
    const T& operator[](size_t i) const { return m_records.get()[i]; }

private:
    struct Free {
        void operator()(T* p) const { ::operator delete(p); }
    };
    std::unique_ptr<T, Free> m_records;
    size_t m_size = 0;
};
