// The dubbing tables: fixed-size entries carved from one work area that the caller
// supplies. DubBitmap marks free slots, DubTable holds the slots, BaseDubInfoList keeps an
// order of entries as an array of slot addresses (entries never move inside the table).
// The AVCHD database's chapter and file lists of a dubbing derive from BaseDubInfoList.
#pragma once

#include "mpr/utils/mpr_types.h"

// The debug lines of the dumps below on the monitor console: a text line, a text with a
// value in 8 hexadecimal digits, and an area's address and bytes, 16 a line.
void dub_DebugPutLine(const char* text);
void dub_DebugPutValueLine(const char* text, UInt32 value);
void dub_DebugDumpArea(const char* title, const void* address, UInt32 length);

// The next free byte of a work area and the bytes left; every constructor below takes its
// pieces from the front and moves the area past them. Bytes taken by a constructor that
// then fails stay taken.
struct DubWorkArea {
    UInt8* address;
    UInt32 size;
};

// One bit per slot, set while the slot is free, least significant bit first.
class DubBitmap {
public:
    DubBitmap(DubWorkArea* area, UInt32 bitCount);
    virtual ~DubBitmap() = default;
    DubBitmap(const DubBitmap&) = delete;
    DubBitmap& operator=(const DubBitmap&) = delete;

    void SetAll();
    // The lowest free bit, now taken; -1 when none is free.
    Int32 GetFreeBit();
    void ReleaseBit(UInt32 bit);
    UInt32 GetMaxBitCount() const { return m_maxBitCount; }
    const UInt8* GetBits() const { return mp_bits; }
    // The fields and the bits on the monitor console.
    void Dump() const;

private:
    UInt32 m_maxBitCount;
    UInt8* mp_bits;
};

class DubTable {
public:
    DubTable(DubWorkArea* area, UInt32 entrySize, UInt32 entryCount);
    virtual ~DubTable();
    DubTable(const DubTable&) = delete;
    DubTable& operator=(const DubTable&) = delete;

    void* GetEntry(UInt32 slot) const;
    Int32 GetIndex(const void* address) const;
    void* Alloc();
    void Free(const void* address);
    void Reset();
    UInt32 GetMaxEntryCount() const { return m_maxEntryCount; }
    UInt32 GetBytesPerEntry() const { return m_bytesPerEntry; }
    void Dump() const;

private:
    UInt32 m_maxEntryCount;
    UInt32 m_bytesPerEntry;
    UInt8* mp_table;
    DubBitmap* mp_bitmap;
};

// Every operation answers 1 when done and 0 when refused (a bad index, a full list, or a
// list whose work area could not hold it).
class BaseDubInfoList {
public:
    BaseDubInfoList(DubWorkArea* area, UInt32 entrySize, UInt32 entryCount);
    virtual ~BaseDubInfoList();
    BaseDubInfoList(const BaseDubInfoList&) = delete;
    BaseDubInfoList& operator=(const BaseDubInfoList&) = delete;

    UInt32 GetEntryCount() const { return m_entryCount; }
    UInt32 GetMaxEntryCount() const { return m_maxEntryCount; }
    UInt32 GetEntrySize() const;
    void* GetItem(UInt32 index) const;
    int Add(const void* entry);
    int Insert(UInt32 index, const void* entry);
    int Get(UInt32 index, void* out) const;
    int Set(UInt32 index, const void* entry);
    int Delete(UInt32 index);
    int Clear();
    void Dump() const;

private:
    bool Usable() const { return mp_table != nullptr && mp_order != nullptr; }

    UInt32 m_maxEntryCount;
    UInt32 m_entryCount;
    UInt32* mp_order;  // slot numbers in list order, 4 bytes each
    DubTable* mp_table;
};

// One content of a dubbing, as the chapter list of the AVCHD database keeps it (48 bytes).
struct AvchdDubChapterEntry {
    UInt32 category;
    UInt32 groupId;
    UInt32 contentId;
    UInt16 chapterNo;
    UInt16 skipCount;
    UInt32 srcPlayList;
    UInt32 srcMark;
    UInt32 dstPlayList;
    UInt32 dstMark;
    UInt64 dstDuration;      // 90 kHz
    UInt64 dstMplsDuration;  // 90 kHz
};
static_assert(sizeof(AvchdDubChapterEntry) == 48, "a chapter-list slot is 48 bytes");

// One stream file of a dubbing (20 bytes).
struct AvchdDubFileEntry {
    UInt32 startSpn;
    UInt32 copyCount;
    UInt16 orgFileNo;
    UInt16 dstFileNo;
    UInt16 topPaddingCount;
    UInt16 lastPaddingCount;
    UInt32 mplsFileName;
};
static_assert(sizeof(AvchdDubFileEntry) == 20, "a file-list slot is 20 bytes");

class AvchdDubChapterList : public BaseDubInfoList {
public:
    AvchdDubChapterList(DubWorkArea* area, UInt32 entryCount)
        : BaseDubInfoList(area, sizeof(AvchdDubChapterEntry), entryCount) {}
};

class AvchdDubFileList : public BaseDubInfoList {
public:
    AvchdDubFileList(DubWorkArea* area, UInt32 entryCount)
        : BaseDubInfoList(area, sizeof(AvchdDubFileEntry), entryCount) {}
};
