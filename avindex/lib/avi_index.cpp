// The index object: the handle of one AV index, its state bytes, and the creating,
// reading and flushing of its files. Its API functions check the object and its state
// first (4, 17) and hand the work to the database core.
#include <cstring>

#include "avindex/lib/avi_index_internal.h"

namespace {

constexpr uint16_t kAviFormatVersion = 2;
// The highest minor version that can be written: creating with a higher one is refused, and a file
// read with a higher one opens without write permission.
constexpr uint16_t kAviHighestMinor = 266;
constexpr uint16_t kAviRootKind = 1;
constexpr uint16_t kAviLinkList = 257;
constexpr uint8_t kAviFolderList = 2;
constexpr uint16_t kAviThumbTable = 33, kAviExtArea = 34;

// Reaching state 18: the maps are loaded and the two sub-states follow from the records.
uint32_t avi_index_usable(qmf_AviIndex* index) {
    // The state is set last, so a failure here leaves the index in the state it came from, created
    // or incomplete.
    uint32_t r = qmf_AviDb_OpenAllMaps(index->db);
    uint32_t thumbFiles = 0, extFiles = 0;
    if (r == 0) r = qmf_AviDb_GetListedFileCount(index->db, kAviThumbTable, &thumbFiles);
    if (r == 0) r = qmf_AviDb_GetListedFileCount(index->db, kAviExtArea, &extFiles);
    if (r != 0) return r;
    // Files listed in the records but not yet opened give the recorded sub-state, which the read
    // functions need. No files give the none sub-state, which the create functions need.
    index->thumbState = thumbFiles != 0 ? kAviThumbRecorded : kAviThumbNone;
    index->extState = extFiles != 0 ? kAviExtRecorded : kAviExtNone;
    index->state = kAviStateUsable;
    return 0;
}

// Builds the first entry of a new index: both folder times set to the creation time, and a link
// list sub-record with a 2-byte payload. It is made the root last, once its contents are in place.
uint32_t avi_index_root(qmf_AviIndex* index, uint32_t blocks, uint32_t time) {
    qmf_AviDb* db = index->db;
    qmf_AviEntryId root = 0;
    uint32_t list = 0;
    const uint8_t payload[2] = {kAviFolderList, 0};
    uint32_t r = qmf_AviDb_CreateEntry(db, 0, kAviRootKind, blocks, &root);
    if (r == 0) r = qmf_AviEa_SetFolderCreationTime(db, root, time);
    if (r == 0) r = qmf_AviEa_SetFolderModificationTime(db, root, time);
    if (r == 0) r = qmf_AviEa_AppendSubRecord(db, root, kAviLinkList, &list);
    if (r == 0) r = qmf_AviEa_InsertSubRecordBytes(db, root, list, 0, sizeof payload, payload);
    if (r == 0) r = qmf_AviDb_SetRootEntry(db, root);
    return r;
}

}  // namespace

// The index starts in the created state, the only one that CreatePropFile and ReadPropFile accept.
// On failure out is left unwritten.
uint32_t qmf_AviApi_NewAVIndex(qmf_AviIndex** out) {
    if (out == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    qmf_AviIndex* index = static_cast<qmf_AviIndex*>(qmf_avi_Calloc(sizeof(qmf_AviIndex)));
    if (index == nullptr) return QMF_AVI_ERR_NO_MEMORY;
    index->state = kAviStateCreated;
    index->thumbAccess = 1;
    uint32_t r = qmf_AviDb_New(&index->db);
    if (r == 0) r = qmf_AviPeda_NewAccessor(index->db, &index->accessor);
    if (r != 0) {
        // The same function takes down complete and half-built objects, so db or accessor may
        // still be null in it.
        qmf_AviApi_DeleteAVIndex(index);
        return r;
    }
    *out = index;
    return 0;
}

// Ends the database core as well, so a pointer from GetDatabaseCore must not be used afterwards.
uint32_t qmf_AviApi_DeleteAVIndex(qmf_AviIndex* index) {
    if (index == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (index->db != nullptr) qmf_AviDb_Delete(index->db);
    qmf_AviPeda_DeleteAccessor(index->accessor);
    qmf_avi_Free(index);
    return 0;
}

// Accepted only before the property file is created or read. The flag is kept in the index and
// passed on to the database core.
uint32_t qmf_AviApi_SetThumbPictFileAccessFlag(qmf_AviIndex* index, uint32_t flag) {
    uint32_t r = avi_index_state(index, kAviStateCreated);
    if (r != 0) return r;
    index->thumbAccess = flag;
    return qmf_AviDb_SetThumbnailAccessFlag(index->db, flag);
}

// Refused in the created state, where no file has decided the permissions yet. The other-version
// state is accepted, so a caller can learn there that both are 0.
uint32_t qmf_AviApi_GetAccessPermission(qmf_AviIndex* index, uint32_t* readPermitted, uint32_t* writePermitted) {
    uint32_t r = avi_index_state(index, kAviStateOtherVersion, kAviStateIncomplete, kAviStateUsable);
    if (r != 0) return r;
    if (readPermitted == nullptr || writePermitted == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    *readPermitted = index->readPermitted;
    *writePermitted = index->writePermitted;
    return 0;
}

// Builds a new index in one file: the record section and its records first, then the entry area,
// the root entry in it and, if wanted, the map. Each step runs only if the ones before it
// succeeded. On failure the state stays created, and nothing already built is undone here.
uint32_t qmf_AviApi_CreatePropFile(qmf_AviIndex* index, qmf_AviFile* propFile, const uint8_t* fileId,
                                   const qmf_AviCreateParams* params, uint32_t indexCode, uint32_t blockSize,
                                   uint32_t firstFileBlocks, const qmf_AviSectionConfig* section,
                                   const qmf_AviAreaConfig* area, uint32_t rootBlocks, uint32_t mapBlocks) {
    uint32_t r = avi_index_state(index, kAviStateCreated);
    if (r != 0) return r;
    if (propFile == nullptr || fileId == nullptr || params == nullptr || section == nullptr || area == nullptr)
        return QMF_AVI_ERR_BAD_ARGUMENT;
    // The versions are checked before the section is created, so a refused request has not touched
    // the file. The major version must be exactly 2; a minor version of 266 still passes and 267
    // does not.
    if (params->formatVersion != kAviFormatVersion) return QMF_AVI_ERR_VERSION_MAJOR;
    if (params->minorVersion > kAviHighestMinor) return QMF_AVI_ERR_VERSION_MINOR;
    if (section->growthMultiplier == 0 || area->growthUnit == 0) return QMF_AVI_ERR_BAD_ARGUMENT;
    index->formatVersion = params->formatVersion;
    index->minorVersion = params->minorVersion;
    index->listOrderMode = 0;
    index->readPermitted = index->writePermitted = 1;
    qmf_AviDb* db = index->db;
    r = qmf_AviDb_CreateSection(db, propFile, params->sectionCapacity, params->formatVersion, params->minorVersion,
                                blockSize, section);
    if (r == 0)
        r = qmf_AviDb_CreateIndexHeader(db, params->ownerId, params->ownerId, params->time, params->time, 0,
                                        params->areaCapacity, params->word20);
    if (r == 0) r = qmf_AviDb_CreateIndexUniqueId(db);
    if (r == 0) r = qmf_AviDb_CreateIndexOptions(db);
    if (r == 0) r = qmf_AviDb_CreateIndexStrings(db);
    if (r == 0) r = qmf_AviDb_CreateRecordRegistryRef(db, 0);
    if (r == 0) r = qmf_AviDb_CreateEntryAreaDescriptor(db);
    // The index code is optional: kQmfAviNoIndexCode leaves its record out. Any other value is
    // stored as 16 bits.
    if (r == 0 && indexCode != kQmfAviNoIndexCode) r = qmf_AviDb_CreateIndexCode(db, static_cast<uint16_t>(indexCode));
    if (r == 0) r = qmf_AviDb_CreateEntryArea(db, propFile, fileId, blockSize, firstFileBlocks, area);
    // The root is an entry like others and takes its blocks from the entry area, so the area has
    // to exist first.
    if (r == 0) r = avi_index_root(index, rootBlocks, params->time);
    if (r == 0 && mapBlocks != 0) r = qmf_AviDb_CreateEntryAreaMap(db, mapBlocks);
    if (r != 0) return r;
    // Set only after every step succeeded. A new index has neither thumbnail nor extension files,
    // so both can be created next.
    index->state = kAviStateUsable;
    index->thumbState = kAviThumbNone;
    index->extState = kAviExtNone;
    return 0;
}

// Reads an existing index with three good outcomes, all with result 0: other version, incomplete
// (more property files are to follow) or usable. The caller has to ask for the state to tell them
// apart.
uint32_t qmf_AviApi_ReadPropFile(qmf_AviIndex* index, qmf_AviFile* propFile, const qmf_AviSectionConfig* section,
                                 const qmf_AviAreaConfig* area) {
    uint32_t r = avi_index_state(index, kAviStateCreated);
    if (r != 0) return r;
    if (propFile == nullptr || section == nullptr || area == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    qmf_AviDb* db = index->db;
    r = qmf_AviDb_OpenSection(db, propFile, section);
    uint16_t major = 0, minor = 0;
    if (r == 0) r = qmf_AviDb_GetFormatVersion(db, &major);
    if (r == 0) r = qmf_AviDb_GetMinorVersion(db, &minor);
    if (r != 0) return r;
    index->formatVersion = major;
    index->minorVersion = minor;
    // Another major version is not an error. Reading stops before the records and the entry area
    // are touched, since their layout is known only for version 2; the functions that need a
    // usable index then refuse this one.
    if (major != kAviFormatVersion) {
        index->readPermitted = index->writePermitted = 0;
        index->state = kAviStateOtherVersion;
        index->thumbState = kAviThumbRecorded;
        index->extState = kAviExtRecorded;
        return 0;
    }
    index->readPermitted = 1;
    // A higher minor version can still be read: 266 gives write permission 1, 267 gives 0.
    index->writePermitted = minor <= kAviHighestMinor;
    // Every record from id 1 up to the entry area's must be present. This is checked before the
    // area is opened from them.
    for (uint16_t id = 1; id <= kAviDbRecordEntryArea; ++id) {
        uint32_t present = 0;
        r = qmf_AviDb_HasRecord(db, id, &present);
        if (r != 0) return r;
        if (!present) return QMF_AVI_ERR_MISSING;
    }
    uint8_t mode = 0;
    r = qmf_AviDb_GetListOrderMode(db, &mode);
    if (r == 0) r = qmf_AviDb_OpenEntryArea(db, propFile, area);
    uint32_t complete = 0;
    if (r == 0) r = qmf_AviDb_IsEntryAreaComplete(db, &complete);
    if (r != 0) return r;
    index->listOrderMode = mode;
    // The entry area is spread over further files. ReadNextPropFile takes them one at a time, and
    // the maps are loaded only when the last one is there.
    if (!complete) {
        index->state = kAviStateIncomplete;
        return 0;
    }
    return avi_index_usable(index);
}

// Call it once for each further file, for as long as the state stays incomplete. The call that
// completes the area also makes the index usable.
uint32_t qmf_AviApi_ReadNextPropFile(qmf_AviIndex* index, qmf_AviFile* file) {
    uint32_t r = avi_index_state(index, kAviStateIncomplete);
    if (r != 0) return r;
    if (file == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t complete = 0;
    r = qmf_AviDb_AttachNextEntryAreaFile(index->db, file);
    if (r == 0) r = qmf_AviDb_IsEntryAreaComplete(index->db, &complete);
    // A file attached while others are still to come ends here with 0 and the state unchanged.
    if (r != 0 || !complete) return r;
    return avi_index_usable(index);
}

uint32_t qmf_AviApi_AddPropFile(qmf_AviIndex* index, qmf_AviFile* file, const uint8_t* fileId, uint32_t blockCount) {
    uint32_t r = avi_index_state(index, kAviStateUsable);
    return r != 0 ? r : qmf_AviDb_AddEntryAreaFile(index->db, file, fileId, blockCount);
}

// Also accepted while property files are still to be attached, unlike the functions that add
// files.
uint32_t qmf_AviApi_Flush(qmf_AviIndex* index) {
    uint32_t r = avi_index_state(index, kAviStateIncomplete, kAviStateUsable);
    return r != 0 ? r : qmf_AviDb_Flush(index->db);
}

// The core stays the index's own; the caller borrows it and must not delete it.
uint32_t qmf_AviApi_GetDatabaseCore(qmf_AviIndex* index, qmf_AviDb** out) {
    uint32_t r = avi_index_state(index, kAviStateIncomplete, kAviStateUsable);
    if (r != 0) return r;
    if (out == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    *out = index->db;
    return 0;
}

// ---- thumbnail and extension files ------------------------------------------------------

namespace {

// Some: files are attached but not yet all of them; all: every one is. Reading goes from recorded
// through some to all, or straight to all when one file suffices. Creating goes from none to all.
constexpr uint8_t kAviThumbSome = 0x23, kAviThumbAll = 0x24;
constexpr uint8_t kAviExtSome = 0x33, kAviExtAll = 0x34;

// The index state is checked first and its error wins. In a usable index a sub-state other than
// the wanted one gives QMF_AVI_ERR_STATE.
uint32_t avi_index_thumb(const qmf_AviIndex* index, uint8_t thumbState) {
    uint32_t r = avi_index_state(index, kAviStateUsable);
    return r != 0 || index->thumbState == thumbState ? r : QMF_AVI_ERR_STATE;
}
uint32_t avi_index_ext(const qmf_AviIndex* index, uint8_t extState) {
    uint32_t r = avi_index_state(index, kAviStateUsable);
    return r != 0 || index->extState == extState ? r : QMF_AVI_ERR_STATE;
}

// Run after each file attached. Once all areas are complete, the maps are opened again before the
// sub-state moves to all; if that fails, the sub-state stays as it was.
uint32_t avi_index_thumb_progress(qmf_AviIndex* index) {
    uint32_t complete = 0, r = qmf_AviDb_AreThumbnailAreasComplete(index->db, &complete);
    if (r == 0 && complete) r = qmf_AviDb_OpenAllMaps(index->db);
    if (r == 0) index->thumbState = complete ? kAviThumbAll : kAviThumbSome;
    return r;
}
// The same step for the extension area, with its own sub-state.
uint32_t avi_index_ext_progress(qmf_AviIndex* index) {
    uint32_t complete = 0, r = qmf_AviDb_IsExtensionAreaComplete(index->db, &complete);
    if (r == 0 && complete) r = qmf_AviDb_OpenAllMaps(index->db);
    if (r == 0) index->extState = complete ? kAviExtAll : kAviExtSome;
    return r;
}

}  // namespace

// Creates the first thumbnail area with its file. Success sets the sub-state to all, so a second
// call is refused; further files go through AddThumbPictFile.
uint32_t qmf_AviApi_CreateThumbPictFile(qmf_AviIndex* index, qmf_AviFile* file, const uint8_t* fileId,
                                        const qmf_AviPictureFormat* format, uint32_t blockSize, uint32_t blockCount,
                                        const qmf_AviAreaConfig* area, uint32_t mapBlocks, uint32_t* areaNumber) {
    uint32_t r = avi_index_thumb(index, kAviThumbNone);
    if (r != 0) return r;
    if (area == nullptr || area->growthUnit == 0) return QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t present = 0, number = 0;
    // The none sub-state comes from the count of listed files, so an area table without files may
    // already be there. It is then used as it is.
    r = qmf_AviDb_HasRecord(index->db, kAviThumbTable, &present);
    if (r == 0 && !present) r = qmf_AviDb_CreateThumbnailAreaTable(index->db);
    if (r == 0) r = qmf_AviDb_SetThumbnailAreaFlag(index->db, 1);
    if (r == 0) r = qmf_AviDb_AddThumbnailArea(index->db, file, fileId, format, blockSize, blockCount, area, &number);
    // The map is created for the number that AddThumbnailArea has just given; mapBlocks 0 means no
    // map.
    if (r == 0 && mapBlocks != 0) r = qmf_AviDb_CreateThumbnailAreaMap(index->db, number, mapBlocks);
    if (r != 0) return r;
    if (areaNumber != nullptr) *areaNumber = number;
    index->thumbState = kAviThumbAll;
    return 0;
}

// Opens the first thumbnail file of a recorded index. It is accepted once: afterwards the
// sub-state is some or all, and further files go through ReadNextThumbPictFile.
uint32_t qmf_AviApi_ReadThumbPictFile(qmf_AviIndex* index, uint32_t area, qmf_AviFile* file,
                                      const qmf_AviAreaConfig* config) {
    uint32_t r = avi_index_thumb(index, kAviThumbRecorded);
    if (r == 0) r = qmf_AviDb_OpenThumbnailArea(index->db, area, file, config);
    // Kept because ReadNextThumbPictFile takes no configuration, yet may have to open another
    // area.
    if (r == 0) index->thumbConfig = *config;
    return r != 0 ? r : avi_index_thumb_progress(index);
}

uint32_t qmf_AviApi_ReadNextThumbPictFile(qmf_AviIndex* index, uint32_t area, qmf_AviFile* file) {
    uint32_t r = avi_index_thumb(index, kAviThumbSome);
    if (r == 0) {
        // An area already open takes its next file; another one starts with its first.
        qmf_AviBlockFile* blocks = nullptr;
        uint32_t areas = 0;
        qmf_AviDb_GetThumbnailAreaCount(index->db, &areas);
        // A block file that can be fetched shows that the area is open. Area numbers run from 1:
        // with two areas and only area 1 open, a file for area 2 opens it, while areas 0 and 3
        // give QMF_AVI_ERR_RANGE.
        if (qmf_AviDb_GetThumbnailBlockFile(index->db, area, &blocks) == 0)
            r = qmf_AviDb_AttachNextThumbnailFile(index->db, area, file);
        else if (area != 0 && area <= areas)
            r = qmf_AviDb_OpenThumbnailArea(index->db, area, file, &index->thumbConfig);
        else
            r = QMF_AVI_ERR_RANGE;
    }
    return r != 0 ? r : avi_index_thumb_progress(index);
}

// New files are added only when all recorded ones are attached.
uint32_t qmf_AviApi_AddThumbPictFile(qmf_AviIndex* index, uint32_t area, qmf_AviFile* file, const uint8_t* fileId,
                                     uint32_t blockCount) {
    uint32_t r = avi_index_thumb(index, kAviThumbAll);
    return r != 0 ? r : qmf_AviDb_AddThumbnailFile(index->db, area, file, fileId, blockCount);
}

// There is one extension area, so unlike the thumbnail function it hands back no area number. The
// sub-state changes only when every step, the optional map included, has succeeded.
uint32_t qmf_AviApi_CreateExtensionFile(qmf_AviIndex* index, qmf_AviFile* file, const uint8_t* fileId,
                                        uint32_t blockSize, uint32_t blockCount, const qmf_AviAreaConfig* area,
                                        uint32_t mapBlocks) {
    uint32_t r = avi_index_ext(index, kAviExtNone);
    if (r != 0) return r;
    if (area == nullptr || area->growthUnit == 0) return QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t present = 0, files = 0;
    r = qmf_AviDb_HasRecord(index->db, kAviExtArea, &present);
    if (r == 0 && present) r = qmf_AviDb_GetListedFileCount(index->db, kAviExtArea, &files);
    // A descriptor that already lists files belongs to an existing area, which must not be created
    // over. One without files is reused.
    if (r == 0 && files != 0) r = QMF_AVI_ERR_NOT_USABLE;
    if (r == 0 && !present) r = qmf_AviDb_CreateExtensionAreaDescriptor(index->db);
    if (r == 0) r = qmf_AviDb_SetExtensionAreaFlag(index->db, 1);
    if (r == 0) r = qmf_AviDb_CreateExtensionArea(index->db, file, fileId, blockSize, blockCount, area);
    if (r == 0 && mapBlocks != 0) r = qmf_AviDb_CreateExtensionAreaMap(index->db, mapBlocks);
    if (r == 0) index->extState = kAviExtAll;
    return r;
}

// The configuration is not kept as it is for thumbnails: later files join this same area, and no
// other one has to be opened.
uint32_t qmf_AviApi_ReadExtensionFile(qmf_AviIndex* index, qmf_AviFile* file, const qmf_AviAreaConfig* config) {
    uint32_t r = avi_index_ext(index, kAviExtRecorded);
    if (r == 0) r = qmf_AviDb_OpenExtensionArea(index->db, file, config);
    return r != 0 ? r : avi_index_ext_progress(index);
}

uint32_t qmf_AviApi_ReadNextExtensionFile(qmf_AviIndex* index, qmf_AviFile* file) {
    uint32_t r = avi_index_ext(index, kAviExtSome);
    if (r == 0) r = qmf_AviDb_AttachNextExtensionFile(index->db, file);
    return r != 0 ? r : avi_index_ext_progress(index);
}

uint32_t qmf_AviApi_AddExtensionFile(qmf_AviIndex* index, qmf_AviFile* file, const uint8_t* fileId,
                                     uint32_t blockCount) {
    uint32_t r = avi_index_ext(index, kAviExtAll);
    return r != 0 ? r : qmf_AviDb_AddExtensionFile(index->db, file, fileId, blockCount);
}

// Checks no state, so it answers in all of them, right after creation too. The three values tell a
// caller which create, read or add functions are accepted next.
uint32_t qmf_AviApi_GetFileStates(qmf_AviIndex* index, uint8_t* state, uint8_t* thumbState, uint8_t* extState) {
    if (index == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (state == nullptr || thumbState == nullptr || extState == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    *state = index->state;
    *thumbState = index->thumbState;
    *extState = index->extState;
    return 0;
}

// A common check for functions that work on one kind of entry. A state or lookup error is passed
// on unchanged; an entry that was found but is of another kind gives QMF_AVI_ERR_ENTRY_TYPE.
uint32_t avi_index_entry_of_kind(qmf_AviIndex* index, qmf_AviEntryId entry, uint8_t kind) {
    uint32_t r = avi_index_state(index, kAviStateUsable);
    uint8_t k = 0;
    if (r == 0) r = qmf_AviEa_GetEntryKind(index->db, entry, &k);
    return r != 0 ? r : k == kind ? 0 : QMF_AVI_ERR_ENTRY_TYPE;
}
