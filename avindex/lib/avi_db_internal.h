// The database core's object, shared by the files that make up the core (sections and
// fixed records, entry chains and attribute streams, sub-records). Not for users of the
// library: they hold a qmf_AviDb through avi_lib.h only.
#pragma once

#include "avindex/lib/avi_lib.h"

// A thumbnail or the extension area: its block file, the files added after the first that
// hold blocks, its growth unit, block size and block buffer.
struct AviThumbArea {
    qmf_AviBlockFile* blocks;
    uint16_t addedFiles;
    uint32_t growth;
    uint32_t blockSize;
    uint8_t* buffer;
};

struct qmf_AviDb {
    qmf_AviRecordFile* records;
    uint32_t sectionGrowth;
    qmf_AviLinkCacheSet* chains;  // the entry area's chain table
    uint32_t thumbAccess;
    uint16_t thumbCount;
    uint32_t areaCapacity;
    uint32_t entryBlockCount;
    uint32_t thumbBlockCounts[kQmfAviMaxThumbnailAreas];
    uint32_t extBlockCount;
    qmf_AviBitmap* entryMap;  // null while the entry area has no allocation map
    qmf_AviBlockFile* entryBlocks;
    uint16_t entryAddedFiles;
    uint32_t entryGrowth;
    uint32_t blockDataSize;
    uint8_t* attrBuffer;  // one block data size: new attribute records and stream moves
    AviThumbArea* thumbAreas[kQmfAviMaxThumbnailAreas];
    qmf_AviBitmap* thumbMaps[kQmfAviMaxThumbnailAreas];
    AviThumbArea* extArea;  // the extension area: a record like a thumbnail area's
    qmf_AviBitmap* extMap;
};

constexpr uint16_t kAviDbRecordEntryArea = 6;
// Record 6: block size at 0, high-water block at 4, allocation map entry at 8.
constexpr uint32_t kAviDbHighWaterOffset = 4;
constexpr uint32_t kAviDbMapEntryOffset = 8;
// The chain table: 8 block-chain caches sharing 12800 bytes.
constexpr uint32_t kAviDbChainTableBytes = 12800;
constexpr uint32_t kAviDbChainTableCount = 8;
constexpr uint32_t kAviDbEntryMapWindow = 0xA100;
constexpr uint32_t kAviDbMapEntryKind = 36;
constexpr uint16_t kAviDbByteArrayTag = 308;

// A container refusal at a position the format fixes is an internal failure.
inline uint32_t avi_db_fixed(uint32_t r) {
    return r == QMF_AVI_ERR_RANGE || r == QMF_AVI_ERR_NO_ROOM ? QMF_AVI_ERR_INTERNAL : r;
}

// The directory index of the record with the id; 9 when there is none.
inline uint32_t avi_db_find_record(const qmf_AviDb* db, uint16_t id, uint32_t* index) {
    if (db == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (db->records == nullptr) return QMF_AVI_ERR_STATE;
    int32_t i = -1;
    uint32_t r = qmf_AviRecordFile_FindRecord(db->records, id, &i);
    if (r != 0) return r;
    if (i < 0) return QMF_AVI_ERR_ABSENT;
    *index = static_cast<uint32_t>(i);
    return 0;
}

// The fixed part of an entry's attribute record by the kind's class (bits 4-7): where
// its sub-records begin.
inline uint32_t avi_db_fixed_part(uint32_t kind) {
    switch ((kind >> 4) & 0xFu) {
        case 1: return 76;
        case 2: return 16;
        default: return 24;
    }
}

// Gives a block of thumbnail area n (1-15), or of the extension area (n = 0), back to the
// area's allocation map, keeping the area's high-water block; nothing without a map.
uint32_t avi_db_free_area_block(qmf_AviDb* db, uint32_t area, uint32_t block);

// Makes the old bytes at payload [at, at + old) of sub-record `index` exactly the n new
// bytes: overwrites what both have, then deletes the excess or inserts the rest.
uint32_t avi_peda_replace(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t index, uint32_t at, uint32_t old, uint32_t n,
                          const uint8_t* bytes);
