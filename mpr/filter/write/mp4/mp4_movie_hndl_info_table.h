// Mp4MovieHndlInfoTable: the MP4 writer's table of the files it has open for recording,
// one record per file keyed by its file handle.
#pragma once

#include "mpr/utils/mpr_types.h"

class Mp4LocalCache;
class qmf_Handle;

struct MovieHndlInfo {
    UInt32 fileHndl;  // the key; 0 in a free slot
    qmf_Handle* movieHndl;
    Mp4LocalCache* fileDesHndl;
    UInt32 streamSize;
    UInt32 dirEntryId;
    UInt32 fileEntryId;
    UInt32 words[2];
};

class Mp4MovieHndlInfoTable {
public:
    static constexpr UInt32 ER_NOT_FOUND = 0x59001001;
    static constexpr UInt32 ER_FULL = 0x59009001;

    explicit Mp4MovieHndlInfoTable(UInt32 capacity);
    ~Mp4MovieHndlInfoTable();
    Mp4MovieHndlInfoTable(const Mp4MovieHndlInfoTable&) = delete;
    Mp4MovieHndlInfoTable& operator=(const Mp4MovieHndlInfoTable&) = delete;

    // Into a free slot (file handle 0); ER_FULL when count = capacity.
    UInt32 Add(const MovieHndlInfo* record);
    UInt32 Find(UInt32 fileHndl, MovieHndlInfo* record) const;
    UInt32 Remove(UInt32 fileHndl);
    void Clear();
    void Dump() const;
    UInt32 GetCount() const { return m_count; }

private:
    MovieHndlInfo* mp_records;
    UInt32 m_capacity;
    UInt32 m_count;
};
