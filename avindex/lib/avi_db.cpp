// The database core of one AV index, first share: the record section, its fixed records
// and their fields, index strings and code pairs, and the entry area's block file.
#include <cstring>

#include "avindex/lib/avi_db_internal.h"

namespace {

// Ids of the records in the section. Code here finds a record by its id and then addresses fields
// by byte offset in its payload, so a changed id or offset no longer matches indexes already
// written.
constexpr uint16_t kRecHeader = 1, kRecUniqueId = 2, kRecOptions = 3, kRecStrings = 4, kRecRegistry = 5,
                   kRecEntryArea = 6, kRecIndexCode = 17, kRecOwnerRegistry = 18, kRecCollections = 19,
                   kRecThumbTable = 33, kRecExtArea = 34;
// One listed file takes 16 bytes: the file id, then its block count as a 32-bit value at offset
// 12.
constexpr uint32_t kFileEntrySize = 16;
constexpr uint32_t kEntryTransfer = 128;

void avi_file_entry(uint8_t* entry, const uint8_t* fileId, uint32_t blockCount);

// Looks the record up by id on each call, so callers never hold a record index between calls.
uint32_t avi_get32(qmf_AviDb* db, uint16_t id, uint32_t offset, uint32_t* out) {
    if (out == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t index = 0, r = avi_db_find_record(db, id, &index);
    return r != 0 ? r : avi_db_fixed(qmf_AviRecordFile_ReadU32(db->records, index, offset, out));
}
// The record must exist already. Setting a field never creates one, and a failed lookup is
// returned without writing.
uint32_t avi_set32(qmf_AviDb* db, uint16_t id, uint32_t offset, uint32_t value) {
    uint32_t index = 0, r = avi_db_find_record(db, id, &index);
    return r != 0 ? r : avi_db_fixed(qmf_AviRecordFile_WriteU32(db->records, index, offset, value));
}
uint32_t avi_set16(qmf_AviDb* db, uint16_t id, uint32_t offset, uint16_t value) {
    uint32_t index = 0, r = avi_db_find_record(db, id, &index);
    return r != 0 ? r : avi_db_fixed(qmf_AviRecordFile_WriteU16(db->records, index, offset, value));
}

// Common path for the fixed records. It refuses a second record with the same id, makes room in
// the section, adds the record empty and then inserts its payload. room is larger than the
// payload, for example 42 for the 36 bytes of the header.
uint32_t avi_create_record(qmf_AviDb* db, uint16_t id, uint32_t room, const uint8_t* payload, uint32_t length) {
    if (db == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (db->records == nullptr) return QMF_AVI_ERR_STATE;
    int32_t existing = -1;
    // The result is judged by the index alone: it starts at -1, and a value of 0 or more means the
    // id is taken.
    qmf_AviRecordFile_FindRecord(db->records, id, &existing);
    if (existing >= 0) return QMF_AVI_ERR_EXISTS;
    // This may enlarge the section and move the entry area, so it has to be done before the record
    // is added.
    uint32_t r = qmf_AviDb_EnsureRecordRoom(db, room);
    uint32_t index = 0;
    if (r == 0) r = qmf_AviRecordFile_AddRecord(db->records, id, &index);
    if (r == 0) r = qmf_AviRecordFile_InsertBytes(db->records, index, 0, length, payload);
    return r;
}

uint32_t avi_set_flag_bit(qmf_AviDb* db, uint32_t bit, uint32_t value) {
    // value is shifted straight into place, so anything above 1 would spill into neighbouring
    // flags.
    if (value > 1) return QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t flags = 0, r = avi_get32(db, kRecHeader, 12, &flags);
    if (r != 0) return r;
    // Clears the bit and puts in the new value, leaving the other 31 flags as read.
    return avi_set32(db, kRecHeader, 12, (flags & ~(1u << bit)) | (value << bit));
}
uint32_t avi_get_flag_bit(qmf_AviDb* db, uint32_t bit, uint32_t* out) {
    if (out == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t flags = 0, r = avi_get32(db, kRecHeader, 12, &flags);
    if (r == 0) *out = (flags >> bit) & 1u;
    return r;
}

// The sum of the block counts of count file entries from payload offset first on; above
// the area capacity is damage.
uint32_t avi_sum_files(qmf_AviDb* db, uint32_t index, uint32_t countOffset, uint32_t first, uint32_t* sum) {
    uint16_t files = 0;
    uint32_t r = qmf_AviRecordFile_ReadU16(db->records, index, countOffset, &files);
    if (r != 0) return QMF_AVI_ERR_MISSING;
    // The limit is tested after each file, so the total stays small enough for the cast at the
    // end. *sum is written only when every entry could be read.
    uint64_t total = 0;
    for (uint32_t f = 0; f < files; ++f) {
        uint32_t blocks = 0;
        if (qmf_AviRecordFile_ReadU32(db->records, index, first + f * kFileEntrySize + 12, &blocks) != 0)
            return QMF_AVI_ERR_MISSING;
        total += blocks;
        if (total > db->areaCapacity) return QMF_AVI_ERR_MISSING;
    }
    *sum = static_cast<uint32_t>(total);
    return 0;
}

// Fills the block counts and the thumbnail area count from the records, before any area file is
// attached. When an area is opened later, its count restarts with the first file and grows with
// each further one.
uint32_t avi_open_areas(qmf_AviDb* db) {
    uint32_t index = 0, blockSize = 0;
    if (avi_db_find_record(db, kRecEntryArea, &index) != 0 ||
        qmf_AviRecordFile_ReadU32(db->records, index, 0, &blockSize) != 0)
        return QMF_AVI_ERR_MISSING;
    uint32_t thumbs = 0;
    uint16_t t = 0;
    // The thumbnail table is optional and its absence means zero areas. A count above the maximum
    // must be refused, because it would index past the fixed arrays in db.
    if (avi_db_find_record(db, kRecThumbTable, &thumbs) == 0) {
        if (qmf_AviRecordFile_ReadU16(db->records, thumbs, 0, &t) != 0 || t > kQmfAviMaxThumbnailAreas)
            return QMF_AVI_ERR_MISSING;
    }
    db->thumbCount = t;
    // The area capacity has to be loaded before the first sum, since every sum is checked against
    // it.
    uint32_t header = 0;
    if (avi_db_find_record(db, kRecHeader, &header) != 0 ||
        qmf_AviRecordFile_ReadU32(db->records, header, 16, &db->areaCapacity) != 0)
        return QMF_AVI_ERR_MISSING;
    // In this record the file count lies at offset 12 and the file entries start at 14.
    uint32_t r = avi_sum_files(db, index, 12, 14, &db->entryBlockCount);
    if (r != 0) return r;
    uint32_t at = 2;  // the first thumbnail area descriptor
    for (uint32_t a = 0; a < t; ++a) {
        uint16_t files = 0;
        if (qmf_AviRecordFile_ReadU16(db->records, thumbs, at + 18, &files) != 0) return QMF_AVI_ERR_MISSING;
        r = avi_sum_files(db, thumbs, at + 18, at + 20, &db->thumbBlockCounts[a]);
        if (r != 0) return r;
        // Descriptors have no fixed length: 20 bytes plus 16 for each file. With two files in area
        // 1, area 2 starts at 2 + 52 = 54.
        at += 20 + files * kFileEntrySize;
    }
    db->extBlockCount = 0;
    uint32_t ext = 0;
    if (avi_db_find_record(db, kRecExtArea, &ext) == 0) {
        r = avi_sum_files(db, ext, 12, 14, &db->extBlockCount);
        if (r != 0) return r;
    }
    db->sectionGrowth = blockSize;  // the caller's multiplier applied by OpenSection
    return 0;
}

// Sets up the block file, link cache and work buffer for both a new and an opened entry area. What
// was made before a failure stays in db and is released with it.
uint32_t avi_new_entry_blocks(qmf_AviDb* db, uint32_t blockSize, const qmf_AviAreaConfig* config) {
    if (blockSize <= kQmfAviBlockHeaderSize) return QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t lines = config->cacheLineCount;
    // Spreads the memory budget over the cache lines: 65536 bytes with blocks of 1024 and 4 lines
    // gives 16 blocks per line. Zero lines is tested first to avoid the division.
    uint32_t perLine = lines == 0 ? 0 : config->memoryBudget / blockSize / lines;
    db->entryGrowth = config->growthUnit;
    // Each block begins with a header, so only the rest carries data. The work buffer has exactly
    // this size, enough for one block's data part.
    db->blockDataSize = blockSize - kQmfAviBlockHeaderSize;
    db->attrBuffer = static_cast<uint8_t*>(qmf_avi_Calloc(db->blockDataSize));
    if (db->attrBuffer == nullptr) return QMF_AVI_ERR_NO_MEMORY;
    uint32_t r = qmf_AviBlockFile_New(blockSize, 1, perLine, lines, kEntryTransfer, &db->entryBlocks);
    // The link cache is built on the block file, so it can only be made after it and has to be
    // deleted before it.
    if (r == 0) r = qmf_AviLinkCacheSet_New(db->entryBlocks, kAviDbChainTableBytes, kAviDbChainTableCount, &db->chains);
    return r;
}

}  // namespace

uint32_t qmf_AviDb_New(qmf_AviDb** out) {
    if (out == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    *out = static_cast<qmf_AviDb*>(qmf_avi_Calloc(sizeof(qmf_AviDb)));
    if (*out == nullptr) return QMF_AVI_ERR_NO_MEMORY;
    (*out)->thumbAccess = 1;
    return 0;
}

// Works on a db in any stage of setup, since fields not yet filled are null from the zeroed
// allocation. The link cache and the maps go before the block file of the entry area, which they
// work on.
uint32_t qmf_AviDb_Delete(qmf_AviDb* db) {
    if (db == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (db->records != nullptr) qmf_AviRecordFile_Delete(db->records);
    qmf_AviLinkCacheSet_Delete(db->chains);
    qmf_AviBitmap_Delete(db->entryMap);
    if (db->entryBlocks != nullptr) qmf_AviBlockFile_Delete(db->entryBlocks);
    qmf_avi_Free(db->attrBuffer);
    for (qmf_AviBitmap* m : db->thumbMaps) qmf_AviBitmap_Delete(m);
    qmf_AviBitmap_Delete(db->extMap);
    // The extra last round handles the extension area, which has the same record type as a
    // thumbnail area but its own field.
    for (uint32_t a = 0; a <= kQmfAviMaxThumbnailAreas; ++a) {
        AviThumbArea* t = a < kQmfAviMaxThumbnailAreas ? db->thumbAreas[a] : db->extArea;
        if (t == nullptr) continue;
        if (t->blocks != nullptr) qmf_AviBlockFile_Delete(t->blocks);
        qmf_avi_Free(t->buffer);
        qmf_avi_Free(t);
    }
    qmf_avi_Free(db);
    return 0;
}

uint32_t qmf_AviDb_CreateSection(qmf_AviDb* db, qmf_AviFile* file, uint32_t sectionSize, uint16_t formatVersion,
                                 uint16_t minorVersion, uint32_t entryBlockSize, const qmf_AviSectionConfig* config) {
    if (db == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (file == nullptr || config == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    if (db->records != nullptr) return QMF_AVI_ERR_STATE;
    // Growth step of the section in bytes: blocks of 1024 with multiplier 4 give 4096. Zero is
    // refused because making room divides by it.
    uint64_t growth = uint64_t(entryBlockSize) * config->growthMultiplier;
    if (growth == 0 || growth > 0xFFFFFFFFu) return QMF_AVI_ERR_BAD_ARGUMENT;
    db->sectionGrowth = static_cast<uint32_t>(growth);
    uint32_t r = qmf_AviRecordFile_New(config->bufferCapacity, &db->records);
    if (r == 0) r = qmf_AviRecordFile_Create(db->records, sectionSize, formatVersion, minorVersion, file);
    // Setting records back to null matters, as a non-null pointer counts as an open section and
    // would make a second attempt fail with a state error.
    if (r != 0 && db->records != nullptr) {
        qmf_AviRecordFile_Delete(db->records);
        db->records = nullptr;
    }
    return r;
}

uint32_t qmf_AviDb_OpenSection(qmf_AviDb* db, qmf_AviFile* file, const qmf_AviSectionConfig* config) {
    if (db == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (file == nullptr || config == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    if (db->records != nullptr) return QMF_AVI_ERR_STATE;
    uint32_t r = qmf_AviRecordFile_New(config->bufferCapacity, &db->records);
    if (r == 0) r = qmf_AviRecordFile_Open(db->records, file);
    if (r == 0) r = avi_open_areas(db);
    if (r == 0) {
        // Until here sectionGrowth holds the bare entry block size read from the records. The
        // block size comes from the index, so a useless product is reported as damage and not as a
        // bad argument.
        uint64_t growth = uint64_t(db->sectionGrowth) * config->growthMultiplier;
        if (growth == 0 || growth > 0xFFFFFFFFu) r = QMF_AVI_ERR_MISSING;
        db->sectionGrowth = static_cast<uint32_t>(growth);
    }
    if (r != 0 && db->records != nullptr) {
        qmf_AviRecordFile_Delete(db->records);
        db->records = nullptr;
    }
    return r;
}

// Goes from the records to the maps to the block files and stops at the first error. The maps are
// stored as entries of the entry area, so flushing them has to come before flushing the entry
// blocks.
uint32_t qmf_AviDb_Flush(qmf_AviDb* db) {
    if (db == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    uint32_t r = db->records == nullptr ? 0 : qmf_AviRecordFile_Flush(db->records);
    if (r == 0 && db->entryMap != nullptr) r = qmf_AviBitmap_Flush(db->entryMap);
    for (uint32_t a = 0; r == 0 && a < kQmfAviMaxThumbnailAreas; ++a)
        if (db->thumbMaps[a] != nullptr) r = qmf_AviBitmap_Flush(db->thumbMaps[a]);
    if (r == 0 && db->extMap != nullptr) r = qmf_AviBitmap_Flush(db->extMap);
    if (r == 0 && db->entryBlocks != nullptr) r = qmf_AviBlockFile_Flush(db->entryBlocks);
    // Thumbnail block files are flushed only while access is on; without it the areas are only
    // mapped.
    for (uint32_t a = 0; r == 0 && a < db->thumbCount; ++a)
        if (db->thumbAreas[a] != nullptr && db->thumbAreas[a]->blocks != nullptr && db->thumbAccess)
            r = qmf_AviBlockFile_Flush(db->thumbAreas[a]->blocks);
    if (r == 0 && db->extArea != nullptr && db->extArea->blocks != nullptr) r = qmf_AviBlockFile_Flush(db->extArea->blocks);
    return r;
}

uint32_t qmf_AviDb_EnsureRecordRoom(qmf_AviDb* db, uint32_t n) {
    if (db == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (db->records == nullptr) return QMF_AVI_ERR_STATE;
    uint32_t allocated = 0, used = 0;
    qmf_AviRecordFile_GetHeader(db->records, &allocated, &used, nullptr, nullptr);
    // Nothing to do when n more bytes fit behind the used part. The sum is taken in 64 bits so
    // that it can't wrap.
    if (n == 0 || uint64_t(allocated) >= uint64_t(used) + n) return 0;
    uint64_t u = db->sectionGrowth;
    // Grows by whole steps, counted from n and not from the shortfall. With 4096 allocated, 4090
    // used, a step of 4096 and n = 16, the section becomes 8192.
    uint64_t size = allocated + u * ((n + u - 1) / u);
    if (size > 0xFFFFFFFFu) return QMF_AVI_ERR_NO_ROOM;
    // The first region of the entry area starts right behind the section in the same file. It must
    // move to the new end before the section takes over those bytes.
    if (db->entryBlocks != nullptr) {
        uint32_t r = qmf_AviBlockFile_MoveExtent(db->entryBlocks, 0, static_cast<uint32_t>(size));
        if (r != 0) return r;
    }
    return qmf_AviRecordFile_SetAllocatedSize(db->records, static_cast<uint32_t>(size));
}

uint32_t qmf_AviDb_GetSectionCapacity(const qmf_AviDb* db, uint32_t* out) {
    if (db == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (db->records == nullptr) return QMF_AVI_ERR_STATE;
    return qmf_AviRecordFile_GetAllocatedSize(db->records, out);
}

uint32_t qmf_AviDb_GetSectionUsedLength(const qmf_AviDb* db, uint32_t* out) {
    if (db == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (db->records == nullptr) return QMF_AVI_ERR_STATE;
    return qmf_AviRecordFile_GetUsedSize(db->records, out);
}

uint32_t qmf_AviDb_GetHeaderWords(const qmf_AviDb* db, uint32_t* capacity, uint32_t* used, uint16_t* version,
                                  uint16_t* minor) {
    if (db == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (db->records == nullptr) return QMF_AVI_ERR_STATE;
    // All four outputs are required here, although the record file is also called with null for
    // the two versions when room is made.
    if (capacity == nullptr || used == nullptr || version == nullptr || minor == nullptr)
        return QMF_AVI_ERR_BAD_ARGUMENT;
    return qmf_AviRecordFile_GetHeader(db->records, capacity, used, version, minor);
}

// The format version is word A of the record file and the minor version word B; they are kept
// there and not in the index header record.
uint32_t qmf_AviDb_GetFormatVersion(const qmf_AviDb* db, uint16_t* out) {
    if (db == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (db->records == nullptr) return QMF_AVI_ERR_STATE;
    return qmf_AviRecordFile_GetWordA(db->records, out);
}
uint32_t qmf_AviDb_SetFormatVersion(qmf_AviDb* db, uint16_t value) {
    if (db == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (db->records == nullptr) return QMF_AVI_ERR_STATE;
    return qmf_AviRecordFile_SetWordA(db->records, value);
}
uint32_t qmf_AviDb_GetMinorVersion(const qmf_AviDb* db, uint16_t* out) {
    if (db == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (db->records == nullptr) return QMF_AVI_ERR_STATE;
    return qmf_AviRecordFile_GetWordB(db->records, out);
}
uint32_t qmf_AviDb_SetMinorVersion(qmf_AviDb* db, uint16_t value) {
    if (db == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (db->records == nullptr) return QMF_AVI_ERR_STATE;
    return qmf_AviRecordFile_SetWordB(db->records, value);
}

// The db keeps ownership. The result is null with a return of 0 while no section is open, so the
// pointer needs its own test.
uint32_t qmf_AviDb_GetRecordFile(const qmf_AviDb* db, qmf_AviRecordFile** out) {
    if (db == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (out == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    *out = db->records;
    return 0;
}

// ---- fixed records ----------------------------------------------------------------------

uint32_t qmf_AviDb_CreateIndexHeader(qmf_AviDb* db, uint16_t creatorOwner, uint16_t modifierOwner,
                                     uint32_t creationTime, uint32_t modificationTime, uint32_t flags,
                                     uint32_t areaCapacity, uint32_t word20) {
    // Header layout, big-endian: owner ids at 0 and 2, times at 4 and 8, flags at 12, area
    // capacity at 16, a word at 20, root entry at 24 and the next content serial at 28 and 32. The
    // field functions use the same offsets. The root entry starts as 0.
    uint8_t p[36] = {};
    auto put32 = [&](uint32_t at, uint32_t v) {
        p[at] = uint8_t(v >> 24), p[at + 1] = uint8_t(v >> 16), p[at + 2] = uint8_t(v >> 8), p[at + 3] = uint8_t(v);
    };
    p[0] = uint8_t(creatorOwner >> 8), p[1] = uint8_t(creatorOwner);
    p[2] = uint8_t(modifierOwner >> 8), p[3] = uint8_t(modifierOwner);
    put32(4, creationTime);
    put32(8, modificationTime);
    put32(12, flags);
    put32(16, areaCapacity);
    put32(20, word20);
    put32(32, 1);  // next content serial 0:1
    uint32_t r = avi_create_record(db, kRecHeader, 42, p, sizeof p);
    // The capacity is cached only once the record exists; each later check of an area's size uses
    // this copy.
    if (r == 0) db->areaCapacity = areaCapacity;
    return r;
}

uint32_t qmf_AviDb_CreateIndexUniqueId(qmf_AviDb* db) {
    const uint8_t p[16] = {};
    return avi_create_record(db, kRecUniqueId, 22, p, sizeof p);
}
// Layout of the options: a code at 0, the 16-byte label at 2, a word at 18 and the pair count at
// 22. Code pairs follow from 24, so they have to stay the last thing in the payload.
uint32_t qmf_AviDb_CreateIndexOptions(qmf_AviDb* db) {
    const uint8_t p[24] = {};
    return avi_create_record(db, kRecOptions, 30, p, sizeof p);
}
// The payload starts with a 16-bit item count of zero; string items are added behind it.
uint32_t qmf_AviDb_CreateIndexStrings(qmf_AviDb* db) {
    const uint8_t p[2] = {};
    return avi_create_record(db, kRecStrings, 8, p, sizeof p);
}

namespace {
// Builds a record whose whole payload is one big-endian entry id; the three registry references
// share this form.
uint32_t avi_create_ref(qmf_AviDb* db, uint16_t id, qmf_AviEntryId entry) {
    const uint8_t p[4] = {uint8_t(entry >> 24), uint8_t(entry >> 16), uint8_t(entry >> 8), uint8_t(entry)};
    return avi_create_record(db, id, 10, p, sizeof p);
}
}  // namespace

uint32_t qmf_AviDb_CreateRecordRegistryRef(qmf_AviDb* db, qmf_AviEntryId entry) {
    return avi_create_ref(db, kRecRegistry, entry);
}
// All fields start at zero. The block size at 0 and the file count at 12 are filled in when the
// area is created, and file entries then go in from 14.
uint32_t qmf_AviDb_CreateEntryAreaDescriptor(qmf_AviDb* db) {
    const uint8_t p[14] = {};
    return avi_create_record(db, kRecEntryArea, 20, p, sizeof p);
}
uint32_t qmf_AviDb_CreateIndexCode(qmf_AviDb* db, uint16_t code) {
    const uint8_t p[2] = {uint8_t(code >> 8), uint8_t(code)};
    return avi_create_record(db, kRecIndexCode, 10, p, sizeof p);
}
uint32_t qmf_AviDb_CreateExtensionOwnerRegistryRef(qmf_AviDb* db, qmf_AviEntryId entry) {
    return avi_create_ref(db, kRecOwnerRegistry, entry);
}
uint32_t qmf_AviDb_CreateCollectionRegistryRef(qmf_AviDb* db, qmf_AviEntryId entry) {
    return avi_create_ref(db, kRecCollections, entry);
}
uint32_t qmf_AviDb_CreateThumbnailAreaTable(qmf_AviDb* db) {
    const uint8_t p[2] = {};
    uint32_t r = avi_create_record(db, kRecThumbTable, 8, p, sizeof p);
    // The cached count has to follow the new table, because it decides which area numbers are
    // accepted.
    if (r == 0) db->thumbCount = 0;
    return r;
}
// Uses the same offsets for block size, file count and file entries as the entry area, with the
// high-water block at 4 and the map entry at 8.
uint32_t qmf_AviDb_CreateExtensionAreaDescriptor(qmf_AviDb* db) {
    const uint8_t p[14] = {};
    return avi_create_record(db, kRecExtArea, 20, p, sizeof p);
}

// ---- fields -----------------------------------------------------------------------------

uint32_t qmf_AviDb_SetCreatorOwnerId(qmf_AviDb* db, uint16_t v) { return avi_set16(db, kRecHeader, 0, v); }
uint32_t qmf_AviDb_SetModifierOwnerId(qmf_AviDb* db, uint16_t v) { return avi_set16(db, kRecHeader, 2, v); }
uint32_t qmf_AviDb_GetCreationTime(qmf_AviDb* db, uint32_t* out) { return avi_get32(db, kRecHeader, 4, out); }
uint32_t qmf_AviDb_GetModificationTime(qmf_AviDb* db, uint32_t* out) { return avi_get32(db, kRecHeader, 8, out); }
uint32_t qmf_AviDb_GetIndexFlags(qmf_AviDb* db, uint32_t* out) { return avi_get32(db, kRecHeader, 12, out); }

uint32_t qmf_AviDb_GetIndexFlagValue(qmf_AviDb* db, uint16_t* out) {
    if (out == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t flags = 0, r = avi_get32(db, kRecHeader, 12, &flags);
    // Only the low 16 bits of the flag word are the flag value; the single flags 16, 17, 30 and 31
    // lie in the upper half.
    if (r == 0) *out = static_cast<uint16_t>(flags);
    return r;
}
uint32_t qmf_AviDb_SetIndexFlagValue(qmf_AviDb* db, uint16_t value) {
    uint32_t flags = 0, r = avi_get32(db, kRecHeader, 12, &flags);
    // Keeps the upper half as read, so setting the value can't change the single flags.
    return r != 0 ? r : avi_set32(db, kRecHeader, 12, (flags & 0xFFFF0000u) | value);
}
// The single flags all live in the header's word at offset 12. Setters accept 0 or 1 and rewrite
// the whole word from a fresh read.
uint32_t qmf_AviDb_GetIndexFlag16(qmf_AviDb* db, uint32_t* out) { return avi_get_flag_bit(db, 16, out); }
uint32_t qmf_AviDb_SetIndexFlag16(qmf_AviDb* db, uint32_t v) { return avi_set_flag_bit(db, 16, v); }
uint32_t qmf_AviDb_GetIndexFlag17(qmf_AviDb* db, uint32_t* out) { return avi_get_flag_bit(db, 17, out); }
uint32_t qmf_AviDb_SetIndexFlag17(qmf_AviDb* db, uint32_t v) { return avi_set_flag_bit(db, 17, v); }
uint32_t qmf_AviDb_GetThumbnailAreaFlag(qmf_AviDb* db, uint32_t* out) { return avi_get_flag_bit(db, 30, out); }
uint32_t qmf_AviDb_SetThumbnailAreaFlag(qmf_AviDb* db, uint32_t v) { return avi_set_flag_bit(db, 30, v); }
uint32_t qmf_AviDb_GetExtensionAreaFlag(qmf_AviDb* db, uint32_t* out) { return avi_get_flag_bit(db, 31, out); }
uint32_t qmf_AviDb_SetExtensionAreaFlag(qmf_AviDb* db, uint32_t v) { return avi_set_flag_bit(db, 31, v); }
uint32_t qmf_AviDb_GetAreaCapacity(qmf_AviDb* db, uint32_t* out) { return avi_get32(db, kRecHeader, 16, out); }
uint32_t qmf_AviDb_GetIndexWord20(qmf_AviDb* db, uint32_t* out) { return avi_get32(db, kRecHeader, 20, out); }
uint32_t qmf_AviDb_GetRootEntry(qmf_AviDb* db, qmf_AviEntryId* out) { return avi_get32(db, kRecHeader, 24, out); }
uint32_t qmf_AviDb_GetNextContentSerial(qmf_AviDb* db, uint32_t* high, uint32_t* low) {
    // The serial is read as two words, high first. A failure on the low word returns after *high
    // has been written, so use the pair only when the result is 0.
    uint32_t r = avi_get32(db, kRecHeader, 28, high);
    return r != 0 ? r : avi_get32(db, kRecHeader, 32, low);
}
uint32_t qmf_AviDb_GetRecordRegistryRef(qmf_AviDb* db, qmf_AviEntryId* out) {
    return avi_get32(db, kRecRegistry, 0, out);
}
uint32_t qmf_AviDb_GetEntryBlockSize(qmf_AviDb* db, uint32_t* out) { return avi_get32(db, kRecEntryArea, 0, out); }
uint32_t qmf_AviDb_SetIndexCode(qmf_AviDb* db, uint16_t code) { return avi_set16(db, kRecIndexCode, 0, code); }

uint32_t qmf_AviDb_SetLabel(qmf_AviDb* db, uint16_t code, const uint8_t* label16) {
    if (label16 == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t index = 0, r = avi_db_find_record(db, kRecOptions, &index);
    if (r == 0) r = avi_db_fixed(qmf_AviRecordFile_WriteU16(db->records, index, 0, code));
    // Exactly 16 bytes are copied, with no terminator looked for or added, so a shorter label must
    // be padded by the caller.
    if (r == 0) r = avi_db_fixed(qmf_AviRecordFile_WriteBytes(db->records, index, 2, 16, label16));
    return r;
}

uint32_t qmf_AviDb_AddCodePair(qmf_AviDb* db, const uint8_t* pair) {
    if (pair == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t index = 0, r = avi_db_find_record(db, kRecOptions, &index);
    uint16_t count = 0;
    uint32_t length = 0;
    // Room comes first, so a full section fails before the count is changed.
    if (r == 0) r = qmf_AviDb_EnsureRecordRoom(db, 2);
    if (r == 0) r = avi_db_fixed(qmf_AviRecordFile_ReadU16(db->records, index, 22, &count));
    if (r == 0) r = avi_db_fixed(qmf_AviRecordFile_WriteU16(db->records, index, 22, static_cast<uint16_t>(count + 1)));
    // Pairs are appended at the end of the payload, which works because nothing follows them in
    // this record.
    if (r == 0) r = qmf_AviRecordFile_GetPayloadLength(db->records, index, &length);
    if (r == 0) r = avi_db_fixed(qmf_AviRecordFile_InsertBytes(db->records, index, length, 2, pair));
    return r;
}

uint32_t qmf_AviDb_DeleteCodePair(qmf_AviDb* db, uint32_t pairIndex) {
    uint32_t index = 0, r = avi_db_find_record(db, kRecOptions, &index);
    uint16_t count = 0;
    if (r == 0) r = avi_db_fixed(qmf_AviRecordFile_ReadU16(db->records, index, 22, &count));
    if (r != 0) return r;
    if (uint64_t(pairIndex) >= count) return QMF_AVI_ERR_RANGE;
    // Pair 3 lies at 24 + 2 * 3 = 30. The pairs behind it close up, so their indexes drop by one.
    r = qmf_AviRecordFile_DeleteBytes(db->records, index, 24 + 2 * pairIndex, 2);
    if (r == 0) r = avi_db_fixed(qmf_AviRecordFile_WriteU16(db->records, index, 22, static_cast<uint16_t>(count - 1)));
    return r;
}

namespace {

// The payload position of the string item with the id, or 0 when there is none.
uint32_t avi_find_string(qmf_AviDb* db, uint32_t index, uint8_t id, uint32_t* at, uint8_t* itemLength,
                         uint16_t* count) {
    uint32_t length = 0;
    uint32_t r = qmf_AviRecordFile_GetPayloadLength(db->records, index, &length);
    if (r == 0) r = avi_db_fixed(qmf_AviRecordFile_ReadU16(db->records, index, 0, count));
    if (r != 0) return r;
    *at = 0;
    // Items follow the two-byte count, each made of length, id, text and a NUL, with the length
    // covering the whole item. No item can start at offset 0, which is why 0 can mean that none
    // was found.
    uint32_t p = 2;
    for (uint16_t i = 0; i < *count; ++i) {
        uint8_t h[2];
        // A length below 2 can't even cover the item's own two leading bytes, and zero would keep
        // the walk on the same spot, so it counts as damage.
        if (qmf_AviRecordFile_ReadBytes(db->records, index, p, 2, h) != 0 || h[0] < 2) return QMF_AVI_ERR_MISSING;
        if (h[1] == id) {
            *at = p;
            *itemLength = h[0];
            return 0;
        }
        p += h[0];
        // Ending exactly at the payload's end is normal after the last item; going past it means a
        // wrong length.
        if (p > length) return QMF_AVI_ERR_MISSING;
    }
    return 0;
}

}  // namespace

// Adds the string or replaces the one with the same id. Text longer than the maximum is cut
// without an error.
uint32_t qmf_AviDb_SetIndexString(qmf_AviDb* db, uint8_t id, const char* text) {
    if (text == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t index = 0, r = avi_db_find_record(db, kRecStrings, &index);
    if (r != 0) return r;
    uint32_t chars = 0;
    while (chars < kQmfAviMaxIndexStringChars && text[chars] != '\0') ++chars;
    uint8_t item[2 + kQmfAviMaxIndexStringChars + 1] = {};
    // Two leading bytes and the closing NUL come on top of the text, so "abc" has length 6.
    item[0] = static_cast<uint8_t>(chars + 3);
    item[1] = id;
    std::memcpy(item + 2, text, chars);  // the NUL follows from the zeroed item
    uint32_t at = 0;
    uint8_t oldLength = 0;
    uint16_t count = 0;
    r = avi_find_string(db, index, id, &at, &oldLength, &count);
    if (r != 0) return r;
    if (at == 0) {
        uint32_t length = 0;
        r = qmf_AviDb_EnsureRecordRoom(db, item[0]);
        if (r == 0) r = qmf_AviRecordFile_GetPayloadLength(db->records, index, &length);
        if (r == 0) r = avi_db_fixed(qmf_AviRecordFile_InsertBytes(db->records, index, length, item[0], item));
        if (r == 0) r = avi_db_fixed(qmf_AviRecordFile_WriteU16(db->records, index, 0, static_cast<uint16_t>(count + 1)));
        return r;
    }
    // Replacing resizes the item in place and later items shift with it. From "abc" to "hello" the
    // length goes from 6 to 8: two bytes are inserted at at + 6, then all 8 are written. In the
    // other direction two bytes are removed there.
    if (item[0] < oldLength) {
        r = avi_db_fixed(qmf_AviRecordFile_DeleteBytes(db->records, index, at + item[0], oldLength - item[0]));
    } else if (item[0] > oldLength) {
        r = qmf_AviDb_EnsureRecordRoom(db, item[0] - oldLength);
        if (r == 0)
            r = avi_db_fixed(qmf_AviRecordFile_InsertBytes(db->records, index, at + oldLength, item[0] - oldLength,
                                                        item + oldLength));
    }
    if (r == 0) r = avi_db_fixed(qmf_AviRecordFile_WriteBytes(db->records, index, at, item[0], item));
    return r;
}

uint32_t qmf_AviDb_DeleteIndexString(qmf_AviDb* db, uint8_t id) {
    uint32_t index = 0, r = avi_db_find_record(db, kRecStrings, &index);
    if (r != 0) return r;
    uint32_t at = 0;
    uint8_t length = 0;
    uint16_t count = 0;
    r = avi_find_string(db, index, id, &at, &length, &count);
    // Deleting a string that isn't there is a success, whereas reading one gives an absent error.
    if (r != 0 || at == 0) return r;
    r = avi_db_fixed(qmf_AviRecordFile_DeleteBytes(db->records, index, at, length));
    if (r == 0) r = avi_db_fixed(qmf_AviRecordFile_WriteU16(db->records, index, 0, static_cast<uint16_t>(count - 1)));
    return r;
}

uint32_t qmf_AviDb_GetIndexString(qmf_AviDb* db, uint8_t id, char* text253) {
    if (text253 == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t index = 0, r = avi_db_find_record(db, kRecStrings, &index);
    if (r != 0) return r;
    uint32_t at = 0;
    uint8_t length = 0;
    uint16_t count = 0;
    r = avi_find_string(db, index, id, &at, &length, &count);
    if (r != 0) return r;
    if (at == 0) return QMF_AVI_ERR_ABSENT;
    // The text with its NUL is the item length less 2, which the search guarantees is not
    // negative. The cap holds the copy to the longest string plus its NUL, and text253 must have
    // that much room.
    uint32_t n = length - 2u > kQmfAviMaxIndexStringChars + 1 ? kQmfAviMaxIndexStringChars + 1 : length - 2u;
    r = qmf_AviRecordFile_ReadBytes(db->records, index, at + 2, n, text253);
    if (r != 0) return QMF_AVI_ERR_MISSING;
    text253[n == 0 ? 0 : n - 1] = '\0';  // a stored text always ends here
    return 0;
}

// ---- entry area -------------------------------------------------------------------------

uint32_t qmf_AviDb_CreateEntryArea(qmf_AviDb* db, qmf_AviFile* propFile, const uint8_t* fileId, uint32_t blockSize,
                                   uint32_t blockCount, const qmf_AviAreaConfig* config) {
    if (db == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    // A growth unit of zero is refused here, since growing the area later divides by it.
    if (propFile == nullptr || fileId == nullptr || config == nullptr || config->growthUnit == 0)
        return QMF_AVI_ERR_BAD_ARGUMENT;
    if (db->entryBlocks != nullptr) return QMF_AVI_ERR_STATE;
    uint32_t index = 0, r = avi_db_find_record(db, kRecEntryArea, &index);
    if (r != 0) return r;
    // This limit is checked before the records are touched. The capacity comes from the index
    // header, so the header has to exist first.
    if (blockCount > db->areaCapacity) return QMF_AVI_ERR_AREA_FULL;
    if (blockSize <= kQmfAviBlockHeaderSize) return QMF_AVI_ERR_BAD_ARGUMENT;
    r = avi_db_fixed(qmf_AviRecordFile_WriteU32(db->records, index, 0, blockSize));
    // The file entry goes in before the block file exists: room made for it may grow the
    // section, and the area's first file then starts behind the grown section.
    if (r == 0) r = qmf_AviDb_AppendEntryAreaFileEntry(db, fileId, blockCount);
    if (r == 0) r = avi_new_entry_blocks(db, blockSize, config);
    uint32_t capacity = 0;
    if (r == 0) r = qmf_AviRecordFile_GetAllocatedSize(db->records, &capacity);
    // The first region begins at the section's allocated size, in the same file. Later files of
    // the area start at offset 0.
    if (r == 0) r = qmf_AviBlockFile_AddZeroRegion(db->entryBlocks, propFile, capacity, blockCount);
    if (r == 0) db->entryBlockCount = blockCount;
    return r;
}

uint32_t qmf_AviDb_OpenEntryArea(qmf_AviDb* db, qmf_AviFile* propFile, const qmf_AviAreaConfig* config) {
    if (db == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (propFile == nullptr || config == nullptr || config->growthUnit == 0) return QMF_AVI_ERR_BAD_ARGUMENT;
    if (db->entryBlocks != nullptr) return QMF_AVI_ERR_STATE;
    uint32_t index = 0, r = avi_db_find_record(db, kRecEntryArea, &index);
    // A newly built index may lack the descriptor, but an index being opened must have it, so
    // absence is turned into damage.
    if (r != 0) return r == QMF_AVI_ERR_ABSENT ? QMF_AVI_ERR_MISSING : r;
    uint32_t blockSize = 0, blocks = 0, capacity = 0;
    uint16_t files = 0;
    // The first file's block count lies at 14 + 12 = 26. A descriptor that lists no file can't
    // belong to an area that was created, so it counts as damage.
    if (qmf_AviRecordFile_ReadU32(db->records, index, 0, &blockSize) != 0 ||
        qmf_AviRecordFile_ReadU16(db->records, index, 12, &files) != 0 || files == 0 ||
        qmf_AviRecordFile_ReadU32(db->records, index, 14 + 12, &blocks) != 0)
        return QMF_AVI_ERR_MISSING;
    if (blockSize <= kQmfAviBlockHeaderSize) return QMF_AVI_ERR_MISSING;
    r = avi_new_entry_blocks(db, blockSize, config);
    if (r == 0) r = qmf_AviRecordFile_GetAllocatedSize(db->records, &capacity);
    if (r == 0) {
        r = qmf_AviBlockFile_AttachRegion(db->entryBlocks, propFile, capacity, blocks);
        if (r == QMF_AVI_ERR_BAD_ARGUMENT) r = QMF_AVI_ERR_MISSING;  // the file is too short for its blocks
    }
    // Replaces the sum over all files taken when the section was opened. Each further file adds
    // its share when it is attached.
    if (r == 0) db->entryBlockCount = blocks;
    return r;
}

uint32_t qmf_AviDb_AddEntryAreaFile(qmf_AviDb* db, qmf_AviFile* file, const uint8_t* fileId, uint32_t blockCount) {
    if (db == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (file == nullptr || fileId == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    if (db->entryBlocks == nullptr) return QMF_AVI_ERR_STATE;
    if (uint64_t(db->entryBlockCount) + blockCount > db->areaCapacity) return QMF_AVI_ERR_AREA_FULL;
    // The listing goes in first, as it can fail for lack of room; in that case no region has been
    // added.
    uint32_t r = qmf_AviDb_AppendEntryAreaFileEntry(db, fileId, blockCount);
    if (r != 0) return r;
    if (blockCount != 0) ++db->entryAddedFiles;
    r = qmf_AviBlockFile_AddZeroRegion(db->entryBlocks, file, 0, blockCount);
    // The map's limit has to grow with the area, so that the new blocks can be handed out.
    if (r == 0 && db->entryMap != nullptr) r = qmf_AviBitmap_AddLimit(db->entryMap, blockCount);
    if (r == 0) db->entryBlockCount += blockCount;
    return r;
}

uint32_t qmf_AviDb_AttachNextEntryAreaFile(qmf_AviDb* db, qmf_AviFile* file) {
    if (db == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (file == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    if (db->entryBlocks == nullptr) return QMF_AVI_ERR_STATE;
    uint32_t index = 0, attached = 0, blocks = 0, r = avi_db_find_record(db, kRecEntryArea, &index);
    uint16_t files = 0;
    if (r == 0) r = avi_db_fixed(qmf_AviRecordFile_ReadU16(db->records, index, 12, &files));
    if (r == 0) r = qmf_AviBlockFile_GetExtentCount(db->entryBlocks, &attached);
    if (r != 0) return r;
    // The number of attached extents doubles as the index of the next file entry, so files have to
    // be attached in the order in which they are listed. With one attached, the next count is read
    // at 14 + 16 + 12 = 42.
    if (attached >= files) return QMF_AVI_ERR_RANGE;
    if (qmf_AviRecordFile_ReadU32(db->records, index, 14 + attached * kFileEntrySize + 12, &blocks) != 0)
        return QMF_AVI_ERR_MISSING;
    if (uint64_t(db->entryBlockCount) + blocks > db->areaCapacity) return QMF_AVI_ERR_MISSING;
    r = qmf_AviBlockFile_AttachRegion(db->entryBlocks, file, 0, blocks);
    if (r == QMF_AVI_ERR_BAD_ARGUMENT) return QMF_AVI_ERR_MISSING;  // shorter than its blocks
    if (r != 0) return r;
    if (blocks != 0) ++db->entryAddedFiles;
    db->entryBlockCount += blocks;
    return 0;
}

uint32_t qmf_AviDb_IsEntryAreaComplete(qmf_AviDb* db, uint32_t* complete) {
    if (db == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (complete == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    if (db->entryBlocks == nullptr) return QMF_AVI_ERR_STATE;
    uint32_t index = 0, attached = 0, r = avi_db_find_record(db, kRecEntryArea, &index);
    uint16_t files = 0;
    if (r == 0) r = avi_db_fixed(qmf_AviRecordFile_ReadU16(db->records, index, 12, &files));
    if (r == 0) r = qmf_AviBlockFile_GetExtentCount(db->entryBlocks, &attached);
    // Complete means that as many extents are attached as the descriptor lists files; file ids are
    // not compared.
    if (r == 0) *complete = attached >= files;
    return r;
}

uint32_t qmf_AviDb_SetRootEntry(qmf_AviDb* db, qmf_AviEntryId entry) { return avi_set32(db, kRecHeader, 24, entry); }

uint32_t qmf_AviDb_GetListOrderMode(qmf_AviDb* db, uint8_t* mode) {
    if (mode == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t word = 0, r = avi_get32(db, kRecOptions, 18, &word);
    // The mode is three bits wide, bits 1 to 3 of the word: 0x0A gives 5.
    if (r == 0) *mode = static_cast<uint8_t>((word >> 1) & 7u);
    return r;
}

uint32_t qmf_AviDb_HasRecord(qmf_AviDb* db, uint16_t id, uint32_t* present) {
    if (present == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t index = 0, r = avi_db_find_record(db, id, &index);
    *present = r == 0;
    // An absent record is an answer, not an error. Other failures are returned as they are, with
    // *present at 0.
    return r == QMF_AVI_ERR_ABSENT ? 0 : r;
}

// Files listed by an area's descriptor: record 6 (entry area), 33 (all thumbnail areas
// together) or 34 (extension area); 0 when the record is absent.
uint32_t qmf_AviDb_GetListedFileCount(qmf_AviDb* db, uint16_t id, uint32_t* files) {
    if (files == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    *files = 0;
    uint32_t index = 0, r = avi_db_find_record(db, id, &index);
    if (r == QMF_AVI_ERR_ABSENT) return 0;
    if (r != 0) return r;
    uint16_t n = 0;
    // The entry and extension areas keep one file count at offset 12. The thumbnail table holds a
    // descriptor for each area, and those counts have to be added up.
    if (id != kRecThumbTable) {
        r = qmf_AviRecordFile_ReadU16(db->records, index, 12, &n);
        *files = n;
        return r == 0 ? 0 : QMF_AVI_ERR_MISSING;
    }
    uint16_t areas = 0;
    if (qmf_AviRecordFile_ReadU16(db->records, index, 0, &areas) != 0) return QMF_AVI_ERR_MISSING;
    uint32_t at = 2;
    for (uint32_t a = 0; a < areas; ++a) {
        if (qmf_AviRecordFile_ReadU16(db->records, index, at + 18, &n) != 0) return QMF_AVI_ERR_MISSING;
        *files += n;
        at += 20 + n * kFileEntrySize;
    }
    return 0;
}

uint32_t qmf_AviDb_GetEntryBlockFile(const qmf_AviDb* db, qmf_AviBlockFile** out) {
    if (db == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (out == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    *out = db->entryBlocks;
    return 0;
}

// ---- thumbnail areas --------------------------------------------------------------------

namespace {

// The payload offset of area n's descriptor (n from 1; n = count + 1 gives the end).
uint32_t avi_thumb_descriptor(qmf_AviDb* db, uint32_t index, uint32_t n, uint32_t* at) {
    // Earlier descriptors have to be walked because their length depends on their file count. With
    // one file in area 1, area 2 starts at 2 + 20 + 16 = 38.
    uint32_t p = 2;
    for (uint32_t a = 1; a < n; ++a) {
        uint16_t files = 0;
        uint32_t r = avi_db_fixed(qmf_AviRecordFile_ReadU16(db->records, index, p + 18, &files));
        if (r != 0) return r;
        p += 20 + files * kFileEntrySize;
    }
    *at = p;
    return 0;
}

void avi_file_entry(uint8_t* entry, const uint8_t* fileId, uint32_t blockCount) {
    std::memcpy(entry, fileId, kQmfAviFileIdLength);
    entry[12] = uint8_t(blockCount >> 24), entry[13] = uint8_t(blockCount >> 16);
    entry[14] = uint8_t(blockCount >> 8), entry[15] = uint8_t(blockCount);
}

// Appends the file entry {file id, block count} to an area's descriptor: record 6 or 34
// (at the payload's end), or thumbnail area n's descriptor in record 33 (behind its last
// file entry); the file count before it in *before.
uint32_t avi_append_file_entry(qmf_AviDb* db, uint16_t record, uint32_t area, const uint8_t* fileId,
                               uint32_t blockCount, uint16_t* before) {
    // The order of the two checks matters to callers: a null db is reported as such even when the
    // file id is null too.
    if (fileId == nullptr) return db == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t index = 0, r = avi_db_find_record(db, record, &index);
    if (r == 0) r = qmf_AviDb_EnsureRecordRoom(db, kFileEntrySize);
    // filesAt is the offset of the file count: 12 for the areas with a record of their own, and 18
    // into the descriptor for a thumbnail area.
    uint32_t filesAt = 12, at = 0;
    if (r == 0 && record == kRecThumbTable) {
        r = avi_thumb_descriptor(db, index, area, &filesAt);
        filesAt += 18;
    }
    uint16_t files = 0;
    if (r == 0) r = avi_db_fixed(qmf_AviRecordFile_ReadU16(db->records, index, filesAt, &files));
    // A thumbnail file entry goes in behind the last one of its own area, and so in the middle of
    // the record. Descriptors of later areas move up by 16 bytes, and offsets found for them
    // before this call no longer fit.
    if (r == 0 && record == kRecThumbTable) at = filesAt + 2 + files * kFileEntrySize;
    if (r == 0 && record != kRecThumbTable) r = qmf_AviRecordFile_GetPayloadLength(db->records, index, &at);
    uint8_t entry[kFileEntrySize];
    avi_file_entry(entry, fileId, blockCount);
    if (r == 0) r = avi_db_fixed(qmf_AviRecordFile_InsertBytes(db->records, index, at, kFileEntrySize, entry));
    // The count follows the insertion, so a failed insertion leaves it matching the entries
    // present.
    if (r == 0)
        r = avi_db_fixed(qmf_AviRecordFile_WriteU16(db->records, index, filesAt, static_cast<uint16_t>(files + 1)));
    if (r == 0 && before != nullptr) *before = files;
    return r;
}

}  // namespace

uint32_t qmf_AviDb_SetThumbnailAccessFlag(qmf_AviDb* db, uint32_t flag) {
    if (db == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    // Changes nothing in areas already set up, whose buffer and block file mode were chosen at
    // that time. Flushing does look at the current value.
    db->thumbAccess = flag != 0;
    return 0;
}

uint32_t qmf_AviDb_AddThumbnailArea(qmf_AviDb* db, qmf_AviFile* file, const uint8_t* fileId,
                                    const qmf_AviPictureFormat* format, uint32_t blockSize, uint32_t blockCount,
                                    const qmf_AviAreaConfig* config, uint32_t* areaNumber) {
    if (db == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (file == nullptr || fileId == nullptr || format == nullptr || config == nullptr || blockSize == 0)
        return QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t index = 0, r = avi_db_find_record(db, kRecThumbTable, &index);
    if (r != 0) return r;
    uint32_t t = db->thumbCount;
    // t counts from 0 and the new area's number is t + 1, so t must still be a valid slot of the
    // fixed arrays.
    if (t >= kQmfAviMaxThumbnailAreas) return QMF_AVI_ERR_NOT_USABLE;
    if (blockCount > db->areaCapacity) return QMF_AVI_ERR_AREA_FULL;
    uint32_t at = 0;
    // Asking for the descriptor one past the last gives the end of the table, where the new one
    // goes.
    r = avi_thumb_descriptor(db, index, t + 1, &at);
    if (r == 0) r = qmf_AviDb_EnsureRecordRoom(db, 26);
    if (r != 0) return r;
    // The first six bytes hold the picture format and the next four the block size. Bytes 10 to 19
    // stay zero: no high-water block, no map entry and no files yet.
    uint8_t d[20] = {};
    d[0] = format->a, d[1] = format->b;
    d[2] = uint8_t(format->c >> 8), d[3] = uint8_t(format->c);
    d[4] = uint8_t(format->d >> 8), d[5] = uint8_t(format->d);
    d[6] = uint8_t(blockSize >> 24), d[7] = uint8_t(blockSize >> 16), d[8] = uint8_t(blockSize >> 8);
    d[9] = uint8_t(blockSize);
    r = avi_db_fixed(qmf_AviRecordFile_InsertBytes(db->records, index, at, sizeof d, d));
    if (r == 0) r = avi_db_fixed(qmf_AviRecordFile_WriteU16(db->records, index, 0, static_cast<uint16_t>(t + 1)));
    if (r != 0) return r;
    db->thumbCount = static_cast<uint16_t>(t + 1);
    AviThumbArea* area = static_cast<AviThumbArea*>(qmf_avi_Calloc(sizeof(AviThumbArea)));
    if (area == nullptr) return QMF_AVI_ERR_NO_MEMORY;
    // The record is hung into db before its parts are made, so deleting the db also releases an
    // area whose setup stopped halfway.
    db->thumbAreas[t] = area;
    area->growth = config->growthUnit;
    area->blockSize = blockSize;
    // The block buffer is needed only when picture data may be read or written.
    if (db->thumbAccess) {
        area->buffer = static_cast<uint8_t*>(qmf_avi_Malloc(blockSize));
        if (area->buffer == nullptr) return QMF_AVI_ERR_NO_MEMORY;
    }
    uint32_t lines = config->cacheLineCount;
    uint32_t perLine = lines == 0 ? 0 : config->memoryBudget / blockSize / lines;
    // Without access the area is only mapped; its data calls give 13.
    r = qmf_AviBlockFile_New(blockSize, db->thumbAccess, perLine, lines, kQmfAviThumbnailTransfer, &area->blocks);
    if (r != 0) return r;
    // The first file goes through the same path as later ones, which lists it and adds its region.
    // It needs the slot and the block file set up above.
    r = qmf_AviDb_AddThumbnailFile(db, t + 1, file, fileId, blockCount);
    if (r == 0 && areaNumber != nullptr) *areaNumber = t + 1;
    return r;
}

uint32_t qmf_AviDb_AddThumbnailFile(qmf_AviDb* db, uint32_t area, qmf_AviFile* file, const uint8_t* fileId,
                                    uint32_t blockCount) {
    if (db == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (file == nullptr || fileId == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    // Area numbers start at 1. An area that is listed but not opened has no slot and gives the
    // same range error as a number that doesn't exist.
    if (area == 0 || area > db->thumbCount || db->thumbAreas[area - 1] == nullptr) return QMF_AVI_ERR_RANGE;
    AviThumbArea* t = db->thumbAreas[area - 1];
    if (uint64_t(db->thumbBlockCounts[area - 1]) + blockCount > db->areaCapacity) return QMF_AVI_ERR_AREA_FULL;
    uint16_t files = 0;
    uint32_t r = avi_append_file_entry(db, kRecThumbTable, area, fileId, blockCount, &files);
    if (r != 0) return r;
    // files is the count before this one, so the first file is never counted as added, and neither
    // is a file without blocks.
    if (files > 0 && blockCount != 0) ++t->addedFiles;
    r = qmf_AviBlockFile_AddZeroRegion(t->blocks, file, 0, blockCount);
    if (r == 0 && db->thumbMaps[area - 1] != nullptr) r = qmf_AviBitmap_AddLimit(db->thumbMaps[area - 1], blockCount);
    if (r == 0) db->thumbBlockCounts[area - 1] += blockCount;
    return r;
}

uint32_t qmf_AviDb_GetThumbnailAreaCount(const qmf_AviDb* db, uint32_t* out) {
    if (db == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (out == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    *out = db->thumbCount;
    return 0;
}

uint32_t qmf_AviDb_GetThumbnailBlockFile(const qmf_AviDb* db, uint32_t area, qmf_AviBlockFile** out) {
    if (db == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (out == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    // Checks the slot as well as the number, since a listed area has no block file to hand out
    // until it is opened or created.
    if (area == 0 || area > db->thumbCount || db->thumbAreas[area - 1] == nullptr) return QMF_AVI_ERR_RANGE;
    *out = db->thumbAreas[area - 1]->blocks;
    return 0;
}

// Changes the record only. Attaching the file's blocks and raising the block count are left to the
// caller, as the entry area's creation shows.
uint32_t qmf_AviDb_AppendEntryAreaFileEntry(qmf_AviDb* db, const uint8_t* fileId, uint32_t blockCount) {
    return avi_append_file_entry(db, kRecEntryArea, 0, fileId, blockCount, nullptr);
}
uint32_t qmf_AviDb_AppendThumbnailFileEntry(qmf_AviDb* db, uint32_t area, const uint8_t* fileId,
                                            uint32_t blockCount) {
    if (db == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (area == 0 || area > db->thumbCount) return QMF_AVI_ERR_RANGE;
    return avi_append_file_entry(db, kRecThumbTable, area, fileId, blockCount, nullptr);
}
uint32_t qmf_AviDb_AppendExtensionFileEntry(qmf_AviDb* db, const uint8_t* fileId, uint32_t blockCount) {
    return avi_append_file_entry(db, kRecExtArea, 0, fileId, blockCount, nullptr);
}

// ---- entry-area blocks and new entries --------------------------------------------------

namespace {

// Blocks exist only once the entry area is created or opened; a section alone is not enough.
uint32_t avi_block_ready(const qmf_AviDb* db) {
    if (db == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    return db->entryBlocks == nullptr ? QMF_AVI_ERR_STATE : 0;
}

// Used for accesses at offsets fixed by the format, where a range error can't come from the
// caller. Other codes pass unchanged, so a wrong block number can still be recognised.
uint32_t avi_fixed_block(uint32_t r) { return r == QMF_AVI_ERR_RANGE ? QMF_AVI_ERR_INTERNAL : r; }


}  // namespace

uint32_t qmf_AviDb_GetBlockState(qmf_AviDb* db, uint32_t block, uint32_t* state) {
    uint32_t r = avi_block_ready(db);
    if (r != 0) return r;
    if (state == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    uint8_t b = 0;
    r = avi_fixed_block(qmf_AviBlockFile_Read(db->entryBlocks, block, 0, 1, &b));
    // The state is the low two bits of the first byte of the block's header.
    if (r == 0) *state = b & 3u;
    return r;
}

uint32_t qmf_AviDb_SetBlockState(qmf_AviDb* db, uint32_t block, uint32_t state) {
    uint32_t r = avi_block_ready(db);
    if (r != 0) return r;
    if (state > 3) return QMF_AVI_ERR_BAD_ARGUMENT;
    uint8_t b = 0;
    r = qmf_AviBlockFile_Read(db->entryBlocks, block, 0, 1, &b);
    if (r == 0) {
        // Keeps the other six bits of the byte: 0xF5 with state 2 becomes 0xF6.
        b = static_cast<uint8_t>((b & 0xFCu) | state);
        r = qmf_AviBlockFile_Write(db->entryBlocks, block, 0, 1, &b);
    }
    // Unlike reading the state, setting it also turns an unknown block number into an internal
    // error.
    return r == QMF_AVI_ERR_RANGE || r == QMF_AVI_ERR_RECORD_NUMBER ? QMF_AVI_ERR_INTERNAL : r;
}

// Adds at least k blocks or none. Too little room below the capacity is a success with *added at
// 0, so callers have to compare *added with k.
uint32_t qmf_AviDb_GrowEntryArea(qmf_AviDb* db, uint32_t k, uint32_t* added) {
    uint32_t r = avi_block_ready(db);
    if (r != 0) return r;
    if (added == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    *added = 0;
    if (k == 0) return 0;
    if (db->entryGrowth == 0) return QMF_AVI_ERR_INTERNAL;
    uint32_t room = db->areaCapacity > db->entryBlockCount ? db->areaCapacity - db->entryBlockCount : 0;
    if (room < k) return 0;
    uint64_t u = db->entryGrowth;
    // Rounds up to whole growth units: k = 5 with a unit of 8 gives 8. If only 6 blocks of room
    // are left, the next line lowers it to 6, which still covers k.
    uint64_t n = (k + u - 1) / u * u;
    if (n > room) n = room;
    uint32_t index = 0;
    r = avi_db_find_record(db, kRecEntryArea, &index);
    uint16_t files = 0;
    if (r == 0) r = avi_db_fixed(qmf_AviRecordFile_ReadU16(db->records, index, 12, &files));
    if (r != 0) return r;
    // The block file extends its last file, so the last file entry takes the blocks (also
    // when that file was added without blocks).
    if (files == 0) return QMF_AVI_ERR_MISSING;
    const uint32_t file = files - 1u;
    uint32_t old = 0;
    r = avi_db_fixed(qmf_AviRecordFile_ReadU32(db->records, index, 14 + file * kFileEntrySize + 12, &old));
    // The stored count is a 32-bit field; a sum beyond it can only come from a damaged entry.
    if (r == 0 && uint64_t(old) + n > 0xFFFFFFFFu) r = QMF_AVI_ERR_MISSING;
    if (r == 0)
        r = avi_db_fixed(qmf_AviRecordFile_WriteU32(db->records, index, 14 + file * kFileEntrySize + 12,
                                                 static_cast<uint32_t>(old + n)));
    if (r == 0) r = qmf_AviBlockFile_AppendZeroRecords(db->entryBlocks, static_cast<uint32_t>(n));
    // Listing, block file, map limit and cached count must all grow by the same n, or blocks would
    // be handed out that don't exist, or never be used.
    if (r == 0 && db->entryMap != nullptr) r = qmf_AviBitmap_AddLimit(db->entryMap, static_cast<uint32_t>(n));
    if (r != 0) return r;
    db->entryBlockCount += static_cast<uint32_t>(n);
    *added = static_cast<uint32_t>(n);
    return 0;
}

// An entry is named by the number of its first block. This takes and links the blocks, then writes
// a zeroed attribute record with the few fields known at this point.
uint32_t qmf_AviDb_CreateEntry(qmf_AviDb* db, qmf_AviEntryId parent, uint32_t kind, uint32_t blocks,
                               qmf_AviEntryId* out) {
    uint32_t r = avi_block_ready(db);
    if (r != 0) return r;
    if (out == nullptr || blocks == 0 || kind >= 64) return QMF_AVI_ERR_BAD_ARGUMENT;
    if (parent != 0) {
        uint32_t state = 0;
        r = qmf_AviDb_GetBlockState(db, parent, &state);
        // A parent must be a block in state 1. A number outside the area and a block in another
        // state give the same error; parent 0 means there is none and skips the test.
        if (r == QMF_AVI_ERR_RECORD_NUMBER || (r == 0 && state != 1)) return QMF_AVI_ERR_PARENT_KIND;
        if (r != 0) return r;
    }
    // The stored length counts data bytes only, so block headers are left out: 3 blocks with 1000
    // data bytes each give 3000.
    uint64_t allocated = uint64_t(blocks) * db->blockDataSize;
    if (allocated > 0xFFFFFFFFu) return QMF_AVI_ERR_AREA_FULL;
    // The attribute record is built in one block: its data part must hold the fixed part
    // (an opened area's block size comes from the file), checked before blocks are taken.
    if (db->blockDataSize < avi_db_fixed_part(kind)) return QMF_AVI_ERR_INTERNAL;
    uint32_t first = 0;
    r = qmf_AviDb_AllocateEntryBlocks(db, blocks, &first);
    if (r == 0) r = qmf_AviDb_LinkBlockRun(db, first, 0, first, blocks);
    if (r != 0) return r;
    uint8_t* a = db->attrBuffer;
    // The buffer is shared by all entries and may still hold an earlier one. The full data part is
    // written below, so leftovers would end up in the new entry.
    std::memset(a, 0, db->blockDataSize);
    auto put32 = [&](uint32_t at, uint32_t v) {
        a[at] = uint8_t(v >> 24), a[at + 1] = uint8_t(v >> 16), a[at + 2] = uint8_t(v >> 8), a[at + 3] = uint8_t(v);
    };
    put32(0, static_cast<uint32_t>(allocated));
    put32(4, avi_db_fixed_part(kind));
    a[9] = static_cast<uint8_t>(kind);  // the type word's low byte; area number 0
    put32(10, parent);
    r = avi_fixed_block(qmf_AviBlockFile_Write(db->entryBlocks, first, kQmfAviBlockHeaderSize, db->blockDataSize, a));
    if (r == 0) *out = first;
    return r;
}

// ---- thumbnail and extension areas: opening, further files, maps -------------------------

namespace {

constexpr uint32_t kAviExtTransfer = 256;
constexpr uint32_t kAviThumbMapWindow = 3328;
constexpr uint32_t kAviExtMapWindow = 4096;
constexpr uint32_t kAviExtension = 0;  // the area number that names the extension area

// Where an area's fields lie: thumbnail area n (1-15) in its descriptor of record 33, the
// extension area (n = 0) in record 34.
struct AviAreaPlace {
    // index names the record and the rest are byte offsets in its payload. Offsets of a thumbnail
    // area hold only until a file is added to an earlier area, so each operation works them out
    // again.
    uint32_t index;
    uint32_t blockSizeAt, highAt, mapAt, filesAt;
};

uint32_t avi_area_place(qmf_AviDb* db, uint32_t n, AviAreaPlace* p) {
    // Area 0 passes here and means the extension area, so public thumbnail calls must turn 0 away
    // themselves.
    if (n > db->thumbCount) return QMF_AVI_ERR_RANGE;
    uint32_t r = avi_db_find_record(db, n == kAviExtension ? kRecExtArea : kRecThumbTable, &p->index);
    if (r != 0) return r;
    uint32_t base = 0;
    if (n == kAviExtension) {
        *p = AviAreaPlace{p->index, 0, 4, 8, 12};
        return 0;
    }
    // Inside a descriptor the block size is at 6, the high-water block at 10, the map entry at 14
    // and the file count at 18.
    r = avi_thumb_descriptor(db, p->index, n, &base);
    if (r == 0) *p = AviAreaPlace{p->index, base + 6, base + 10, base + 14, base + 18};
    return r;
}

// These helpers return references, so callers can read and replace the field in db. They check
// nothing: n must be 0 or a number already tested against thumbCount, as n - 1 indexes the array.
AviThumbArea*& avi_area_slot(qmf_AviDb* db, uint32_t n) {
    return n == kAviExtension ? db->extArea : db->thumbAreas[n - 1];
}
qmf_AviBitmap*& avi_area_map(qmf_AviDb* db, uint32_t n) {
    return n == kAviExtension ? db->extMap : db->thumbMaps[n - 1];
}
uint32_t& avi_area_count(qmf_AviDb* db, uint32_t n) {
    return n == kAviExtension ? db->extBlockCount : db->thumbBlockCounts[n - 1];
}

// The area's record, buffer and block file. Thumbnail areas without access are mapped only.
uint32_t avi_area_new(qmf_AviDb* db, uint32_t n, uint32_t blockSize, const qmf_AviAreaConfig* config) {
    if (blockSize == 0) return QMF_AVI_ERR_MISSING;
    AviThumbArea*& slot = avi_area_slot(db, n);
    // A filled slot means the area was opened or created before; replacing it would lose its
    // buffer and block file.
    if (slot != nullptr) return QMF_AVI_ERR_STATE;
    // The slot belongs to db from here on, and a failure further down leaves the partly built area
    // for the db's deletion.
    slot = static_cast<AviThumbArea*>(qmf_avi_Calloc(sizeof(AviThumbArea)));
    if (slot == nullptr) return QMF_AVI_ERR_NO_MEMORY;
    // The access switch concerns thumbnails only; the extension area is always readable and
    // writable.
    const uint32_t active = n == kAviExtension ? 1 : db->thumbAccess;
    slot->growth = config->growthUnit;
    slot->blockSize = blockSize;
    if (active) {
        slot->buffer = static_cast<uint8_t*>(qmf_avi_Malloc(blockSize));
        if (slot->buffer == nullptr) return QMF_AVI_ERR_NO_MEMORY;
    }
    uint32_t lines = config->cacheLineCount;
    uint32_t perLine = lines == 0 ? 0 : config->memoryBudget / blockSize / lines;
    return qmf_AviBlockFile_New(blockSize, active, perLine, lines,
                                n == kAviExtension ? kAviExtTransfer : kQmfAviThumbnailTransfer, &slot->blocks);
}

// Attaches the existing file of the area's next file entry.
uint32_t avi_area_attach_next(qmf_AviDb* db, uint32_t n, qmf_AviFile* file) {
    AviAreaPlace p{};
    uint32_t r = avi_area_place(db, n, &p);
    AviThumbArea* area = r == 0 ? avi_area_slot(db, n) : nullptr;
    if (r == 0 && area == nullptr) r = QMF_AVI_ERR_STATE;
    uint16_t files = 0;
    uint32_t attached = 0, blocks = 0;
    if (r == 0) r = avi_db_fixed(qmf_AviRecordFile_ReadU16(db->records, p.index, p.filesAt, &files));
    // As in the entry area, the extents already attached tell which listed file is next.
    if (r == 0) r = qmf_AviBlockFile_GetExtentCount(area->blocks, &attached);
    if (r != 0) return r;
    if (attached >= files) return QMF_AVI_ERR_RANGE;
    if (qmf_AviRecordFile_ReadU32(db->records, p.index, p.filesAt + 2 + attached * kFileEntrySize + 12, &blocks) != 0)
        return QMF_AVI_ERR_MISSING;
    // The first file restarts the count, which until then holds the sum taken when the section was
    // opened. With files of 60 and 40 blocks it goes from 100 to 60 and back to 100 with the
    // second.
    uint64_t total = attached == 0 ? blocks : uint64_t(avi_area_count(db, n)) + blocks;
    if (total > db->areaCapacity) return QMF_AVI_ERR_MISSING;
    r = qmf_AviBlockFile_AttachRegion(area->blocks, file, 0, blocks);
    if (r == QMF_AVI_ERR_BAD_ARGUMENT) return QMF_AVI_ERR_MISSING;  // shorter than its blocks
    if (r != 0) return r;
    // The first file isn't counted as added, matching what happens when a file is newly created.
    if (attached > 0 && blocks != 0) ++area->addedFiles;
    avi_area_count(db, n) = static_cast<uint32_t>(total);
    return 0;
}

uint32_t avi_area_open(qmf_AviDb* db, uint32_t n, qmf_AviFile* file, const qmf_AviAreaConfig* config) {
    if (file == nullptr || config == nullptr || config->growthUnit == 0) return QMF_AVI_ERR_BAD_ARGUMENT;
    AviAreaPlace p{};
    uint32_t blockSize = 0, r = avi_area_place(db, n, &p);
    // Opening expects the record to be there, so its absence means a damaged index.
    if (r == QMF_AVI_ERR_ABSENT) return QMF_AVI_ERR_MISSING;
    if (r == 0 && qmf_AviRecordFile_ReadU32(db->records, p.index, p.blockSizeAt, &blockSize) != 0)
        r = QMF_AVI_ERR_MISSING;
    // The area has to be built before its first file is attached, since the extents belong to its
    // block file.
    if (r == 0) r = avi_area_new(db, n, blockSize, config);
    return r != 0 ? r : avi_area_attach_next(db, n, file);
}

uint32_t avi_area_complete(qmf_AviDb* db, uint32_t n, uint32_t* complete) {
    AviAreaPlace p{};
    uint16_t files = 0;
    uint32_t attached = 0, r = avi_area_place(db, n, &p);
    if (r == 0) r = avi_db_fixed(qmf_AviRecordFile_ReadU16(db->records, p.index, p.filesAt, &files));
    AviThumbArea* area = r == 0 ? avi_area_slot(db, n) : nullptr;
    // An area that was never opened has no extents, so it is complete only when its record lists
    // no files.
    if (area != nullptr) r = qmf_AviBlockFile_GetExtentCount(area->blocks, &attached);
    if (r == 0) *complete = attached >= files;
    return r;
}

// A map entry of kind 36 in the entry area whose byte array covers what its blocks hold.
uint32_t avi_area_create_map(qmf_AviDb* db, uint32_t n, uint32_t blocks) {
    if (blocks == 0) return QMF_AVI_ERR_BAD_ARGUMENT;
    AviAreaPlace p{};
    uint32_t r = avi_area_place(db, n, &p), existing = 0;
    if (r == 0 && avi_area_slot(db, n) == nullptr) r = QMF_AVI_ERR_STATE;
    if (r == 0) r = avi_db_fixed(qmf_AviRecordFile_ReadU32(db->records, p.index, p.mapAt, &existing));
    if (r != 0) return r;
    // Each area has at most one map. A map named in the record blocks a new one even when it
    // hasn't been loaded.
    if (existing != 0 || avi_area_map(db, n) != nullptr) return QMF_AVI_ERR_STATE;
    qmf_AviEntryId entry = 0;
    qmf_AviBitmap* map = nullptr;
    uint32_t allocated = 0, used = 0;
    // The map is an ordinary entry in the entry area with no parent, and its id is what the area's
    // record will point to.
    r = qmf_AviDb_CreateEntry(db, 0, kAviDbMapEntryKind, blocks, &entry);
    if (r == 0) r = qmf_AviBitmap_New(db, n == kAviExtension ? kAviExtMapWindow : kAviThumbMapWindow, &map);
    // The new map gets the area's present block count as its limit; later growth raises it by the
    // blocks added.
    if (r == 0) r = qmf_AviBitmap_AddLimit(map, avi_area_count(db, n));
    if (r == 0) r = qmf_AviBitmap_Create(map, entry);
    if (r == 0) r = qmf_AviEa_GetAllocatedLength(db, entry, &allocated);
    if (r == 0) r = qmf_AviEa_GetUsedLength(db, entry, &used);
    // Stretches the map over the rest of its entry: with 4064 bytes allocated and 50 used, it
    // grows by 4014.
    if (r == 0) r = qmf_AviBitmap_Extend(map, allocated - used);
    if (r != 0) {
        qmf_AviBitmap_Delete(map);
        return r;
    }
    // db takes the map over only after every step has worked; before that a failure deletes it
    // here.
    avi_area_map(db, n) = map;
    return avi_db_fixed(qmf_AviRecordFile_WriteU32(db->records, p.index, p.mapAt, entry));
}

uint32_t avi_area_open_map(qmf_AviDb* db, uint32_t n) {
    AviAreaPlace p{};
    uint32_t r = avi_area_place(db, n, &p), entry = 0, h = 0;
    // No record or no map entry leaves nothing to load and is a success. Without a map the area
    // simply hands out blocks in rising order.
    if (r == QMF_AVI_ERR_ABSENT) return 0;
    if (r == 0) r = avi_db_fixed(qmf_AviRecordFile_ReadU32(db->records, p.index, p.mapAt, &entry));
    if (r == 0) r = avi_db_fixed(qmf_AviRecordFile_ReadU32(db->records, p.index, p.highAt, &h));
    if (r != 0 || entry == 0 || avi_area_map(db, n) != nullptr) return r;
    qmf_AviBitmap* map = nullptr;
    r = qmf_AviBitmap_New(db, n == kAviExtension ? kAviExtMapWindow : kAviThumbMapWindow, &map);
    if (r == 0) r = qmf_AviBitmap_AddLimit(map, avi_area_count(db, n));
    // The stored high-water block is passed along so that the loaded map and the record start from
    // the same value.
    if (r == 0) r = qmf_AviBitmap_Attach(map, entry, h);
    // The entry id came from the index itself, so an entry that is missing or of the wrong kind is
    // damage.
    if (r == QMF_AVI_ERR_ABSENT || r == QMF_AVI_ERR_PARENT_KIND) r = QMF_AVI_ERR_MISSING;
    if (r != 0) {
        qmf_AviBitmap_Delete(map);
        return r;
    }
    avi_area_map(db, n) = map;
    return 0;
}

// Area calls need the section only; calls that create a map also need the entry area, where the
// map is stored.
uint32_t avi_area_ready(const qmf_AviDb* db) {
    if (db == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    return db->records == nullptr ? QMF_AVI_ERR_STATE : 0;
}

}  // namespace

uint32_t qmf_AviDb_OpenThumbnailArea(qmf_AviDb* db, uint32_t area, qmf_AviFile* file, const qmf_AviAreaConfig* config) {
    uint32_t r = avi_area_ready(db);
    if (r != 0) return r;
    // Area 0 is refused because the shared helpers would take it for the extension area. The other
    // thumbnail calls do the same.
    return area == 0 ? QMF_AVI_ERR_RANGE : avi_area_open(db, area, file, config);
}

uint32_t qmf_AviDb_AttachNextThumbnailFile(qmf_AviDb* db, uint32_t area, qmf_AviFile* file) {
    uint32_t r = avi_area_ready(db);
    if (r != 0) return r;
    if (file == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    return area == 0 ? QMF_AVI_ERR_RANGE : avi_area_attach_next(db, area, file);
}

uint32_t qmf_AviDb_AreThumbnailAreasComplete(qmf_AviDb* db, uint32_t* complete) {
    uint32_t r = avi_area_ready(db);
    if (r != 0) return r;
    if (complete == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    *complete = 1;
    // Stops at the first incomplete area, and an index without thumbnail areas counts as complete.
    for (uint32_t a = 1; r == 0 && *complete && a <= db->thumbCount; ++a) r = avi_area_complete(db, a, complete);
    return r;
}

uint32_t qmf_AviDb_CreateThumbnailAreaMap(qmf_AviDb* db, uint32_t area, uint32_t blocks) {
    uint32_t r = avi_block_ready(db);
    if (r != 0) return r;
    return area == 0 ? QMF_AVI_ERR_RANGE : avi_area_create_map(db, area, blocks);
}

uint32_t qmf_AviDb_CreateExtensionArea(qmf_AviDb* db, qmf_AviFile* file, const uint8_t* fileId, uint32_t blockSize,
                                       uint32_t blockCount, const qmf_AviAreaConfig* config) {
    uint32_t r = avi_area_ready(db);
    if (r != 0) return r;
    if (file == nullptr || fileId == nullptr || config == nullptr || config->growthUnit == 0 || blockSize == 0)
        return QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t index = 0;
    // The descriptor record has to exist already. It is not created here, and its absence is
    // returned as the lookup reports it.
    r = avi_db_find_record(db, kRecExtArea, &index);
    if (r != 0) return r;
    if (blockCount > db->areaCapacity) return QMF_AVI_ERR_AREA_FULL;
    r = avi_db_fixed(qmf_AviRecordFile_WriteU32(db->records, index, 0, blockSize));
    if (r == 0) r = avi_area_new(db, kAviExtension, blockSize, config);
    if (r == 0) r = qmf_AviDb_AddExtensionFile(db, file, fileId, blockCount);
    return r;
}

uint32_t qmf_AviDb_OpenExtensionArea(qmf_AviDb* db, qmf_AviFile* file, const qmf_AviAreaConfig* config) {
    uint32_t r = avi_area_ready(db);
    return r != 0 ? r : avi_area_open(db, kAviExtension, file, config);
}

uint32_t qmf_AviDb_AddExtensionFile(qmf_AviDb* db, qmf_AviFile* file, const uint8_t* fileId, uint32_t blockCount) {
    uint32_t r = avi_area_ready(db);
    if (r != 0) return r;
    if (file == nullptr || fileId == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    AviThumbArea* area = db->extArea;
    if (area == nullptr) return QMF_AVI_ERR_STATE;
    // extBlockCount includes every file attached so far, so the limit holds for the area as a
    // whole and not for each file.
    if (uint64_t(db->extBlockCount) + blockCount > db->areaCapacity) return QMF_AVI_ERR_AREA_FULL;
    uint16_t files = 0;
    r = avi_append_file_entry(db, kRecExtArea, 0, fileId, blockCount, &files);
    if (r != 0) return r;
    if (files > 0 && blockCount != 0) ++area->addedFiles;
    r = qmf_AviBlockFile_AddZeroRegion(area->blocks, file, 0, blockCount);
    if (r == 0 && db->extMap != nullptr) r = qmf_AviBitmap_AddLimit(db->extMap, blockCount);
    if (r == 0) db->extBlockCount += blockCount;
    return r;
}

uint32_t qmf_AviDb_AttachNextExtensionFile(qmf_AviDb* db, qmf_AviFile* file) {
    uint32_t r = avi_area_ready(db);
    if (r != 0) return r;
    return file == nullptr ? QMF_AVI_ERR_BAD_ARGUMENT : avi_area_attach_next(db, kAviExtension, file);
}

uint32_t qmf_AviDb_IsExtensionAreaComplete(qmf_AviDb* db, uint32_t* complete) {
    uint32_t r = avi_area_ready(db);
    if (r != 0) return r;
    return complete == nullptr ? QMF_AVI_ERR_BAD_ARGUMENT : avi_area_complete(db, kAviExtension, complete);
}

uint32_t qmf_AviDb_CreateExtensionAreaMap(qmf_AviDb* db, uint32_t blocks) {
    uint32_t r = avi_block_ready(db);
    return r != 0 ? r : avi_area_create_map(db, kAviExtension, blocks);
}

uint32_t qmf_AviDb_OpenAllMaps(qmf_AviDb* db) {
    // Maps already loaded stay: the areas are opened one after the other.
    uint32_t r = db->entryMap == nullptr ? qmf_AviDb_OpenEntryAreaMap(db) : 0;
    // Areas that were not opened are skipped, so their block files are never needed here.
    for (uint32_t a = 1; r == 0 && a <= db->thumbCount; ++a)
        if (db->thumbAreas[a - 1] != nullptr) r = avi_area_open_map(db, a);
    if (r == 0 && db->extArea != nullptr) r = avi_area_open_map(db, kAviExtension);
    return r;
}

uint32_t avi_db_free_area_block(qmf_AviDb* db, uint32_t area, uint32_t block) {
    if (area > db->thumbCount) return 0;  // an entry naming no area has nothing there
    qmf_AviBitmap* map = avi_area_map(db, area);
    if (map == nullptr) return 0;  // without a map the area's blocks are handed out by bump
    AviAreaPlace p{};
    uint32_t changed = 0, high = 0, r = avi_area_place(db, area, &p);
    // The range is inclusive at both ends, so naming the block twice frees just that one.
    if (r == 0) r = qmf_AviBitmap_ClearRange(map, block, block, &changed, &high);
    if (r == QMF_AVI_ERR_RANGE) return QMF_AVI_ERR_MISSING;  // a link past the area's map
    // A block that was free already changes nothing, and the stored high-water block then needs no
    // rewrite.
    if (r == 0 && changed) r = avi_db_fixed(qmf_AviRecordFile_WriteU32(db->records, p.index, p.highAt, high));
    return r;
}

// ---- thumbnail and extension area blocks: allocation and growth -----------------------------

namespace {

// The area's record and state, for area n (0 the extension area, 1.. a thumbnail area).
uint32_t avi_area_usable(qmf_AviDb* db, uint32_t n, AviAreaPlace* p, AviThumbArea** area) {
    // The checks run from general to particular: section, area number, record, then the opened
    // area. *p is filled even when the area turns out not to be open.
    uint32_t r = avi_area_ready(db);
    if (r != 0) return r;
    if (n != kAviExtension && (n == 0 || n > db->thumbCount)) return QMF_AVI_ERR_RANGE;
    r = avi_area_place(db, n, p);
    if (r != 0) return r;
    *area = avi_area_slot(db, n);
    return *area == nullptr ? QMF_AVI_ERR_STATE : 0;
}

// Same rules as growing the entry area, for thumbnail and extension areas: at least k blocks or
// none, with *added at 0 and a success when the capacity doesn't allow k.
uint32_t avi_area_grow(qmf_AviDb* db, uint32_t n, uint32_t k, uint32_t* added) {
    AviAreaPlace p{};
    AviThumbArea* area = nullptr;
    uint32_t r = avi_area_usable(db, n, &p, &area);
    if (r != 0) return r;
    if (added == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    *added = 0;
    if (k == 0) return 0;
    // A reference into db, so the addition at the end updates the area's count itself.
    uint32_t& count = avi_area_count(db, n);
    uint32_t room = db->areaCapacity > count ? db->areaCapacity - count : 0;
    if (room < k) return 0;
    if (area->growth == 0) return QMF_AVI_ERR_INTERNAL;
    uint64_t u = area->growth;
    // Rounds up to whole growth units and then cuts to the room left, which is never below k at
    // this point.
    uint64_t grow = (k + u - 1) / u * u;
    if (grow > room) grow = room;
    uint16_t files = 0;
    r = avi_db_fixed(qmf_AviRecordFile_ReadU16(db->records, p.index, p.filesAt, &files));
    if (r != 0) return r;
    if (files == 0) return QMF_AVI_ERR_MISSING;
    // The block file extends its last file, so the last file entry takes the blocks (also
    // when that file was added without blocks).
    const uint32_t file = files - 1u;
    // Offset of the last file's block count. For the extension area with two files it is 12 + 2 +
    // 16 + 12 = 42.
    const uint32_t at = p.filesAt + 2 + file * kFileEntrySize + 12;
    uint32_t old = 0;
    r = avi_db_fixed(qmf_AviRecordFile_ReadU32(db->records, p.index, at, &old));
    if (r == 0 && uint64_t(old) + grow > 0xFFFFFFFFu) r = QMF_AVI_ERR_MISSING;
    if (r == 0) r = avi_db_fixed(qmf_AviRecordFile_WriteU32(db->records, p.index, at, static_cast<uint32_t>(old + grow)));
    if (r == 0) r = qmf_AviBlockFile_AppendZeroRecords(area->blocks, static_cast<uint32_t>(grow));
    // A loaded map must learn of the new blocks, or its searches would still stop at the old
    // limit.
    if (r == 0 && avi_area_map(db, n) != nullptr)
        r = qmf_AviBitmap_AddLimit(avi_area_map(db, n), static_cast<uint32_t>(grow));
    if (r != 0) return r;
    count += static_cast<uint32_t>(grow);
    *added = static_cast<uint32_t>(grow);
    return 0;
}

// Grows the area so that a run of n fits above the high-water block h.
uint32_t avi_area_grow_for(qmf_AviDb* db, uint32_t a, uint32_t n, uint32_t h) {
    const uint64_t need = uint64_t(h) + n, have = avi_area_count(db, a);
    // Blocks needed above the high-water mark must exceed those present. When they don't, growing
    // can't help, and the error also keeps the allocation loop from repeating without progress.
    if (need <= have || need - have > 0xFFFFFFFFu) return QMF_AVI_ERR_AREA_FULL;
    // With high-water block 90, a run of 20 and 100 blocks present, 10 are missing. Growing may
    // add more than that, but fewer means the area is full.
    uint32_t k = static_cast<uint32_t>(need - have), added = 0;
    uint32_t r = avi_area_grow(db, a, k, &added);
    return r != 0 ? r : added < k ? QMF_AVI_ERR_AREA_FULL : 0;
}

uint32_t avi_area_allocate(qmf_AviDb* db, uint32_t a, uint32_t n, uint32_t* first) {
    AviAreaPlace p{};
    AviThumbArea* area = nullptr;
    uint32_t r = avi_area_usable(db, a, &p, &area);
    if (r != 0) return r;
    if (first == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    // Asking for no blocks is a success that leaves *first unwritten.
    if (n == 0) return 0;
    uint32_t h = 0, mapEntry = 0;
    r = avi_db_fixed(qmf_AviRecordFile_ReadU32(db->records, p.index, p.highAt, &h));
    if (r == 0) r = avi_db_fixed(qmf_AviRecordFile_ReadU32(db->records, p.index, p.mapAt, &mapEntry));
    if (r != 0) return r;
    qmf_AviBitmap* map = avi_area_map(db, a);
    if (map == nullptr) {
        // A map named in the record but not loaded: bump allocation would hand out used blocks.
        if (mapEntry != 0) return QMF_AVI_ERR_INTERNAL;
        // Without a map, blocks are handed out in rising order and numbered from 1. With h = 90
        // and n = 20 the run is 91 to 110, and 110 becomes the new high-water block.
        if (uint64_t(h) + n > avi_area_count(db, a)) r = avi_area_grow_for(db, a, n, h);
        if (r == 0) r = avi_db_fixed(qmf_AviRecordFile_WriteU32(db->records, p.index, p.highAt, h + n));
        if (r == 0) *first = h + 1;
        return r;
    }
    // Each round either ends the call or has enlarged the area, so the search is repeated only
    // after new blocks have been added.
    for (;;) {
        uint32_t f = 0, beyond = 0;
        r = qmf_AviBitmap_FindRun(map, 1, n, &f, &beyond);
        if (r != 0) return r;
        // Block numbers start at 1, so 0 can stand for no run found. The area is then grown and
        // searched again.
        if (f == 0) {
            r = avi_db_fixed(qmf_AviRecordFile_ReadU32(db->records, p.index, p.highAt, &h));
            if (r == 0) r = avi_area_grow_for(db, a, n, h);
            if (r != 0) return r;
            continue;
        }
        // The run found reaches beyond what the map holds so far, so the map is extended by its
        // entry's allocated length before the bits are set.
        if (beyond) {
            qmf_AviEntryId entry = 0;
            uint32_t allocated = 0;
            r = qmf_AviBitmap_GetEntry(map, &entry);
            if (r == 0) r = qmf_AviEa_GetAllocatedLength(db, entry, &allocated);
            // Extending by zero would leave the map too short for the range set below, so an entry
            // without length is treated as damage.
            if (r == 0 && allocated == 0) r = QMF_AVI_ERR_MISSING;
            if (r == 0) r = qmf_AviBitmap_Extend(map, allocated);
            if (r != 0) return r;
        }
        uint32_t changed = 0, high = 0;
        // The last block is inclusive, hence f + n - 1. Only after the bits are set does the
        // record take the new high-water block and the caller get the run.
        r = qmf_AviBitmap_SetRange(map, f, f + n - 1, &changed, &high);
        if (r == 0 && changed) r = avi_db_fixed(qmf_AviRecordFile_WriteU32(db->records, p.index, p.highAt, high));
        if (r == 0) *first = f;
        return r;
    }
}

}  // namespace

uint32_t qmf_AviDb_AllocateExtensionBlocks(qmf_AviDb* db, uint32_t n, uint32_t* first) {
    return avi_area_allocate(db, kAviExtension, n, first);
}

uint32_t qmf_AviDb_AllocateThumbnailBlocks(qmf_AviDb* db, uint32_t area, uint32_t n, uint32_t* first) {
    // The area test has to be here, because 0 would reach the shared code as the extension area
    // and take blocks from it.
    return area == 0 ? QMF_AVI_ERR_RANGE : avi_area_allocate(db, area, n, first);
}

uint32_t qmf_AviDb_GrowExtensionArea(qmf_AviDb* db, uint32_t k, uint32_t* added) {
    return avi_area_grow(db, kAviExtension, k, added);
}

uint32_t qmf_AviDb_GrowThumbnailArea(qmf_AviDb* db, uint32_t area, uint32_t k, uint32_t* added) {
    return area == 0 ? QMF_AVI_ERR_RANGE : avi_area_grow(db, area, k, added);
}

uint32_t qmf_AviDb_OpenExtensionAreaMap(qmf_AviDb* db) {
    uint32_t r = avi_area_ready(db);
    // An area that isn't open is an error here, whereas loading all maps just passes over it.
    return r != 0 ? r : db->extArea == nullptr ? QMF_AVI_ERR_STATE : avi_area_open_map(db, kAviExtension);
}

uint32_t qmf_AviDb_OpenThumbnailAreaMap(qmf_AviDb* db, uint32_t area) {
    uint32_t r = avi_area_ready(db);
    if (r != 0) return r;
    if (area == 0 || area > db->thumbCount) return QMF_AVI_ERR_RANGE;
    return db->thumbAreas[area - 1] == nullptr ? QMF_AVI_ERR_STATE : avi_area_open_map(db, area);
}

// Works out how far the area would have to grow for a list of requests, without changing the map
// or the area. A result of 0 means that no growth is asked for.
uint32_t qmf_AviDb_GetThumbnailAreaShortage(qmf_AviDb* db, uint32_t area, uint32_t requestCount,
                                            const qmf_AviBlockGroup* requests, uint32_t* blocks) {
    AviAreaPlace p{};
    AviThumbArea* slot = nullptr;
    uint32_t r = area == 0 ? QMF_AVI_ERR_RANGE : avi_area_usable(db, area, &p, &slot);
    if (r != 0) return r;
    if (blocks == nullptr || (requests == nullptr && requestCount != 0)) return QMF_AVI_ERR_BAD_ARGUMENT;
    *blocks = 0;
    // The answer comes from searching the map, so an area without a loaded one can't be asked.
    qmf_AviBitmap* map = db->thumbMaps[area - 1];
    if (map == nullptr) return QMF_AVI_ERR_STATE;
    // s is where the next search starts. Found runs are not marked in the map, so each search has
    // to begin behind the run before it: a run of 4 at block 10 moves s to 14.
    uint32_t s = 1;
    for (uint32_t q = 0; q < requestCount; ++q) {
        const uint32_t b = requests[q].blocksPerEntry;
        for (uint32_t c = 0; c < requests[q].entryCount; ++c) {
            uint32_t f = 0, beyond = 0;
            r = b == 0 ? 0 : qmf_AviBitmap_FindRun(map, s, b, &f, &beyond);
            if (r != 0) return r;
            // Requests for entries without blocks take no space and are passed over.
            if (b == 0) continue;
            if (f != 0) {
                s = f + b;
                continue;
            }
            // At the first run that doesn't fit, everything still open is added up: with 3 entries
            // of 4 blocks and one placed, that is 8, plus all later groups. Later runs are no
            // longer searched for singly.
            uint64_t m = uint64_t(b) * (requests[q].entryCount - c);
            for (uint32_t later = q + 1; later < requestCount; ++later)
                m += uint64_t(requests[later].blocksPerEntry) * requests[later].entryCount;
            uint16_t files = 0;
            uint32_t h = 0, current = 0;
            r = avi_db_fixed(qmf_AviRecordFile_ReadU16(db->records, p.index, p.filesAt, &files));
            if (r == 0) r = avi_db_fixed(qmf_AviRecordFile_ReadU32(db->records, p.index, p.highAt, &h));
            if (r != 0) return r;
            if (files == 0) return QMF_AVI_ERR_MISSING;
            const uint32_t file = slot->addedFiles < files ? slot->addedFiles : files - 1u;
            r = avi_db_fixed(
                qmf_AviRecordFile_ReadU32(db->records, p.index, p.filesAt + 2 + file * kFileEntrySize + 12, &current));
            if (r != 0) return r;
            // Takes the higher of two marks: the end of the last run placed in this call and the
            // stored high-water block.
            const uint32_t used = (s - 1 > h ? s - 1 : h);
            // Signed, because used can be larger than current; a negative rest counts as zero
            // further down.
            const int64_t rest = int64_t(current) - used;
            if (rest >= 0 && uint64_t(rest) >= m) return 0;
            const uint64_t u = slot->growth;
            if (u == 0) return QMF_AVI_ERR_INTERNAL;
            const uint64_t need = m - uint64_t(rest < 0 ? 0 : rest);
            // Rounds the missing blocks up to whole growth units. In an area of one file with 100
            // blocks, used 93 and 12 wanted, rest is 7 and need is 5, so a unit of 8 gives 8.
            const uint64_t shortage = u * ((need - 1) / u + 1);
            *blocks = shortage > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(shortage);
            return 0;
        }
    }
    // Reached when every requested run was found, with *blocks still 0.
    return 0;
}
