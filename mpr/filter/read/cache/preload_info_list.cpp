/*
 * Keeps a bounded, ordered list of still files, filled at a write index and consumed at a read
 * index during one preload session. Start allocates the array, and the allocated array is itself
 * the sign that a session runs; Clear and End free it and reset both indices. Taken entries stay
 * in place, so the indices double as 1-based priorities: the third item added has write priority
 * 3, and read priority 3 once it is taken. There is no lock here, so callers must serialise the
 * calls.
 */
#include "mpr/filter/read/cache/preload_info_list.h"

#include <cstdint>

#include "mpr/filter/read/cache/stream_cache_mon.h"

PreloadInfoList::PreloadInfoList(UInt32 capacity)
    : m_capacity(capacity), mp_items(nullptr), m_count(0), m_readIndex(0) {}

PreloadInfoList::~PreloadInfoList() { delete[] mp_items; }

UInt32 PreloadInfoList::Start() {
    if (mp_items != nullptr) return E_SEQUENCE;
    // A capacity of 0 still allocates one element, so the session counts as started while Add
    // answers E_FULL.
    mp_items = new Item[m_capacity != 0 ? m_capacity : 1]();
    m_count = m_readIndex = 0;
    return 0;
}

UInt32 PreloadInfoList::Add(const Item* item) {
    if (mp_items == nullptr || item == nullptr) return E_SEQUENCE;
    if (m_count >= m_capacity) return E_FULL;
    mp_items[m_count] = *item;
    // The last byte of both names is forced to zero, so Print and other readers find an end even
    // if the caller filled the fields completely.
    mp_items[m_count].dirName[8] = '\0';
    mp_items[m_count].fileName[16] = '\0';
    ++m_count;
    return 0;
}

UInt32 PreloadInfoList::GetNext(Item* item) {
    if (mp_items == nullptr || m_readIndex >= m_count || item == nullptr) return E_SEQUENCE;
    *item = mp_items[m_readIndex++];
    return 0;
}

// Describes the item handed out last, so it fails until GetNext has succeeded once.
UInt32 PreloadInfoList::GetReadPriority(UInt32* priority) const {
    if (m_readIndex == 0 || m_readIndex > m_count) return E_NO_PRIORITY;
    *priority = m_readIndex;
    return 0;
}

UInt32 PreloadInfoList::GetWritePriority(UInt32* priority) const {
    if (m_count == 0) return E_NO_PRIORITY;
    *priority = m_count;
    return 0;
}

UInt32 PreloadInfoList::Clear() {
    delete[] mp_items;
    mp_items = nullptr;
    m_count = m_readIndex = 0;
    return 0;
}

UInt32 PreloadInfoList::End() { return Clear(); }

// "PreloadInfoTable", a header and one line per index up to the capacity: "W" at the next
// write position, "R " at the next read position, the index, and the entry below the count.
void PreloadInfoList::Print() const {
    constexpr UInt32 E = StreamCacheMon::CH_ERR;
    StreamCacheMon::StrLn(E, "PreloadInfoTable");
    StreamCacheMon::StrLn(E, "Pt Idx DFS      DIR_NAME FILE_NAME        TYPE");
    StreamCacheMon::StrLn(E, "----------------------------------------------");
    // Runs one past the last entry so that the W mark still shows when the list is full.
    for (UInt32 i = 0; i <= m_capacity; ++i) {
        StreamCacheMon::Str(E, i == m_count ? "W" : "_");
        StreamCacheMon::Str(E, i == m_readIndex ? "R " : "_ ");
        char index[5] = {' ', ' ', ' ', ' ', '\0'};
        UInt32 v = i;
        // Digits fill from the right and stop when nothing is left: 42 gives blank, 4, 2, blank.
        for (int k = 2; k >= 0; --k) {
            index[k] = static_cast<char>('0' + v % 10);
            v /= 10;
            if (v == 0) break;
        }
        StreamCacheMon::Str(E, index);
        if (mp_items != nullptr && i < m_count) {
            const Item& it = mp_items[i];
            StreamCacheMon::Hex(E, 8, static_cast<UInt32>(reinterpret_cast<uintptr_t>(it.dfs)));
            StreamCacheMon::Str(E, " ");
            char dir[10] = "         ";
            char file[18] = "                 ";
            for (int k = 0; k < 8 && it.dirName[k] != '\0'; ++k) dir[k] = it.dirName[k];
            for (int k = 0; k < 16 && it.fileName[k] != '\0'; ++k) file[k] = it.fileName[k];
            StreamCacheMon::Str(E, dir);
            StreamCacheMon::Str(E, file);
            if (it.type == TYPE_MAIN) {
                StreamCacheMon::Str(E, "MAIN");
            } else if (it.type == TYPE_THUMBNAIL) {
                StreamCacheMon::Str(E, "THUM");
            } else {
                // The escapes keep the question marks and the bracket from being read as a
                // trigraph.
                StreamCacheMon::Str(E, "\?\?\?\?(");
                StreamCacheMon::Hex(E, 8, it.type);
                StreamCacheMon::Str(E, ")");
            }
        }
        StreamCacheMon::CrLf(E);
    }
}
