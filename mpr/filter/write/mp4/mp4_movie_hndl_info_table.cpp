/*
 * Records sit in a fixed array scanned from the front; a zero handle marks a free slot, and the
 * objects records point to are never deleted here.
 */
#include "mpr/filter/write/mp4/mp4_movie_hndl_info_table.h"

#include "mpr/filter/write/mp4/mp4_writer_mcmd.h"

// Capacity 0 still allocates one slot, but m_capacity stays 0, so Add returns ER_FULL. The
// trailing () zeroes the slots, which makes them free.
Mp4MovieHndlInfoTable::Mp4MovieHndlInfoTable(UInt32 capacity)
    : mp_records(new MovieHndlInfo[capacity == 0 ? 1 : capacity]()), m_capacity(capacity), m_count(0) {}

Mp4MovieHndlInfoTable::~Mp4MovieHndlInfoTable() { delete[] mp_records; }

UInt32 Mp4MovieHndlInfoTable::Add(const MovieHndlInfo* record) {
    if (m_count >= m_capacity) return ER_FULL;
    for (UInt32 i = 0; i < m_capacity; ++i) {
        // The lowest free slot is taken and duplicates are not looked for; Find and Remove act on
        // the first match.
        if (mp_records[i].fileHndl == 0) {
            mp_records[i] = *record;
            ++m_count;
            return 0;
        }
    }
    return ER_FULL;
}

UInt32 Mp4MovieHndlInfoTable::Find(UInt32 fileHndl, MovieHndlInfo* record) const {
    for (UInt32 i = 0; i < m_capacity; ++i) {
        // Handle 0 must not match, or a free slot would pass for a record.
        if (mp_records[i].fileHndl == fileHndl && fileHndl != 0) {
            *record = mp_records[i];
            return 0;
        }
    }
    return ER_NOT_FOUND;
}

UInt32 Mp4MovieHndlInfoTable::Remove(UInt32 fileHndl) {
    for (UInt32 i = 0; i < m_capacity; ++i) {
        if (mp_records[i].fileHndl == fileHndl && fileHndl != 0) {
            // Other records stay put: removing slot 1 of 0-2 leaves a hole the next Add fills.
            mp_records[i] = MovieHndlInfo{};
            --m_count;
            return 0;
        }
    }
    return ER_NOT_FOUND;
}

void Mp4MovieHndlInfoTable::Clear() {
    for (UInt32 i = 0; i < m_capacity; ++i) mp_records[i] = MovieHndlInfo{};
    m_count = 0;
}

void Mp4MovieHndlInfoTable::Dump() const {
    const MonCtrl& m = Mp4WriterMcmd::m_dbgMCtrl;
    if (!m.GetEnable()) return;
    for (UInt32 i = 0; i < m_capacity; ++i) {
        m.PutStr(" fileHndl[");
        m.PutDec(i);
        m.PutStr("] = ");
        m.PutHexLn(8, mp_records[i].fileHndl);
        m.PutStr(" movieHndl[");
        m.PutDec(i);
        m.PutStr("] = ");
        // Only the pointer's low 32 bits are printed.
        m.PutHexLn(8, static_cast<UInt32>(reinterpret_cast<uintptr_t>(mp_records[i].movieHndl)));
    }
}
