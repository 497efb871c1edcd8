// The scans that read the card: the start's still and movie parts, the lazy scan of one
// folder with the merge of the reservations kept aside, the movie folder scans, and the
// requests' pre-step.
#include <cstdio>
#include <cstring>

#include "fs/dfm/dfm_card.h"
#include "fs/dfm/dfm_dpof.h"
#include "fs/dfm/dfm_table.h"
#include "fs/dfm/dfm_task.h"

namespace {

// Still files of a folder left empty: the write of a still creates its file, writes the
// data and gives the entry its size at the close, so a power cut or a pulled card in between
// leaves the name with nothing in it. No still the camera finished is empty (each is padded
// to 32 KiB), and an empty one shows nothing: it is no object, and the scan removes it.
constexpr uint8_t kEmptyStillsRemoved = 8;   // in one scan; more wait for the next one

struct ScanContext {
    uint8_t drive;
    uint16_t folder;
    uint8_t kind;
    uint32_t operationId;  // 0: not cancellable
    char empty[kEmptyStillsRemoved][DFM_ENTRY_NAME_LEN + 1];
    uint8_t emptyCount;
    bool startScan;   // the movie folder's scan of the start (MovieLeftovers)
};

bool empty_still(const DfmDirEntry* e) {
    uint16_t number = 0;
    if (e->size != 0 || !dfm_IsDcfFileEntry(e, &number)) return false;
    const uint16_t type = dfm_GetFileType(e->name);
    return type == DFM_FILE_TYPE_JPG || type == DFM_FILE_TYPE_QRW || type == DFM_FILE_TYPE_MPO;
}

// A movie a cut left with nothing: an MP4 recording creates its file and its recovery record
// (".TMP", and ".TM2" the slot its records take in turn) at its start and gives the file its first write unit seconds later, so a power
// cut or a pulled card before that leaves an empty file, beside no record, an empty one, or
// one whose samples the file does not hold (the repair would make nothing of it either).
// The start's scan of the movie folder (no recording runs then) removes the empty file with
// its record, and an empty record; a record beside media is the repair's.
struct MovieLeftovers {
    struct File {
        char name[DFM_ENTRY_NAME_LEN + 1];
        uint32_t size;
    };
    File files[kEmptyStillsRemoved];
    uint8_t count;
};
MovieLeftovers s_movieLeftovers;   // the DCF task's, during one start scan

uint32_t scan_movie_folder(uint8_t drive, uint16_t folder, uint8_t kind, bool at_start);

bool has_extension(const char* name, const char* ext) {
    const char* dot = std::strchr(name, '.');
    return dot != nullptr && std::strcmp(dot + 1, ext) == 0;
}

uint32_t cancel_check(void* context) {
    auto* c = static_cast<ScanContext*>(context);
    return c->operationId != 0 && dfm_TakeCancel(c->operationId) ? DFM_ERR_CANCELED : DFM_ERR_OK;
}

void dcim_entry(void* context, const DfmDirEntry* e) {
    dfm_ScanDcimEntry(static_cast<ScanContext*>(context)->drive, e);
}

void folder_entry(void* context, const DfmDirEntry* e) {
    auto* c = static_cast<ScanContext*>(context);
    if (empty_still(e)) {
        if (c->emptyCount < kEmptyStillsRemoved) std::memcpy(c->empty[c->emptyCount++], e->name, sizeof c->empty[0]);
        return;
    }
    // A full pool leaves the object out of the list; the scan goes on.
    dfm_FolderScanEntry(c->drive, c->folder, e);
}

void mp_root_entry(void* context, const DfmDirEntry* e) {
    dfm_MovScanRootEntry(static_cast<ScanContext*>(context)->drive, e);
}

void movie_entry(void* context, const DfmDirEntry* e) {
    auto* c = static_cast<ScanContext*>(context);
    MovieLeftovers* left = c->startScan ? &s_movieLeftovers : nullptr;
    uint16_t number = 0;
    if (left != nullptr && left->count < kEmptyStillsRemoved && dfm_IsDcfFileEntry(e, &number) &&
        ((has_extension(e->name, "MP4") && e->size == 0) || has_extension(e->name, "TMP") ||
         has_extension(e->name, "TM2"))) {
        std::memcpy(left->files[left->count].name, e->name, sizeof left->files[0].name);
        left->files[left->count++].size = e->size;
    }
    dfm_MovFolderScanEntry(c->drive, c->folder, c->kind, e);
}

// Removes the empty movies of the start's scan with their records, and empty records;
// answers whether anything went.
bool remove_movie_leftovers(const char* folder_path) {
    const MovieLeftovers& left = s_movieLeftovers;
    bool removed = false;
    auto remove = [&](const char* name) {
        char file[64];
        std::snprintf(file, sizeof file, "%s/%s", folder_path, name);
        removed = dfm_CardRemove(file) == DFM_ERR_OK || removed;
    };
    for (uint8_t i = 0; i < left.count; ++i) {
        const MovieLeftovers::File& f = left.files[i];
        if (has_extension(f.name, "MP4")) {
            remove(f.name);
            for (uint8_t k = 0; k < left.count; ++k)
                if (k != i && std::strncmp(left.files[k].name, f.name, 8) == 0) remove(left.files[k].name);
        } else if (f.size == 0) {
            remove(f.name);
        }
    }
    return removed;
}

bool is_dir(const DfmStat& st) { return st.exists && (st.attr & DFM_ENTRY_ATTR_DIR) != 0; }

// Builds one folder's list from the card. A read error gives the list back with the
// counts as they were; the folder keeps bit 4 and is scanned again when next used.
uint32_t scan_folder(uint8_t drive, uint16_t folder) {
    DfmDirInfo* d = dfm_DirEntry(drive, folder);
    if (d == nullptr) return DFM_ERR_ARGUMENT;
    uint16_t objects = d->totalObjCnt, files = d->extotalObjCnt, highest = d->exObjNo;
    uint32_t r = dfm_FolderScanBegin(drive, folder);
    if (r != DFM_ERR_OK) return r;
    char path[32];
    dfm_MakeFolderPath(drive, folder, d->suffix, 0, path);
    ScanContext c{drive, folder, 0, 0, {}, 0, false};
    r = dfm_CardReadDir(path, DFM_READDIR_FILES, nullptr, folder_entry, &c);
    if (r != DFM_ERR_OK) {
        dfm_FolderScanAbort(drive, folder, objects, files, highest);
        return r;
    }
    // Once the folder is read: a card that refuses the removal keeps the file, still no
    // object.
    for (uint8_t i = 0; i < c.emptyCount; ++i) {
        char file[64];
        std::snprintf(file, sizeof file, "%s/%s", path, c.empty[i]);
        dfm_CardRemove(file);
    }
    return dfm_FolderScanEnd(drive, folder);
}

// Whether a folder's own list holds a key. Walked, not searched: the search's cache may
// hold the node of the same key in the reservations kept aside.
bool list_holds(const DfmDirInfo* d, uint32_t key) {
    const DfmListNode* nodes = dfm_ObjNodes();
    uint16_t n = d->objListHead;
    for (uint16_t i = 0; i < d->totalObjCnt && n != DFM_LIST_INITDATA; ++i, n = nodes[n].next) {
        if (nodes[n].key == key) return true;
    }
    return false;
}

// The reservations made in the saved recording folder before its list existed join it.
void merge_reserved(uint8_t drive, uint16_t folder) {
    DfmDirInfo& rec = dfm_recDirInfo;
    DfmDirInfo* d = dfm_DirEntry(drive, folder);
    const DfmListNode* nodes = dfm_ObjNodes();
    uint16_t n = rec.objListHead;
    for (uint16_t i = 0; i < rec.totalObjCnt && n != DFM_LIST_INITDATA; ++i, n = nodes[n].next) {
        uint32_t key = nodes[n].key;
        if (list_holds(d, key)) continue;
        DfmObjInfo info = *static_cast<const DfmObjInfo*>(nodes[n].data);
        uint16_t node = 0;
        if (dfm_KeyListAdd(&dfm_objHeader, key, &info, d->totalObjCnt, &d->objListHead, &d->objListTail, 0, &node) ==
            DFM_ERR_OK) {
            ++d->totalObjCnt;
            ++d->extotalObjCnt;
            // The scan knew only the card's numbers: a reservation's must not be handed
            // out again.
            if (dfm_GetObjNo(key) > d->exObjNo) d->exObjNo = dfm_GetObjNo(key);
        }
    }
    dfm_KeyListSort(dfm_objHeader.pool, d->totalObjCnt, &d->objListHead, &d->objListTail);
    if (rec.objListHead != DFM_LIST_INITDATA) {
        dfm_KeyListReleaseChain(&dfm_objHeader, rec.objListHead, rec.objListTail);
        dfm_objHeader.used = static_cast<uint16_t>(dfm_objHeader.used - rec.totalObjCnt);
    }
    rec = DfmDirInfo{};
    rec.objListHead = rec.objListTail = DFM_LIST_INITDATA;
    dfm_currentEntryInfo = 1;
}

uint32_t stat_dir(const char* path, uint8_t* status, DfmStat* st) {
    uint32_t r = dfm_CardStat(path, st);
    if (r == DFM_ERR_OK && status != nullptr) *status = is_dir(*st) ? 2 : 0;
    return r;
}

// The print-order state of the card: the file's existence, size and protection.
uint32_t stat_card(uint8_t drive) {
    DfmMediaInfo& mi = dfm_mediaInfo[drive];
    char path[32];
    DfmStat st{};
    dfm_MakeDcimPath(drive, path);
    uint32_t r = stat_dir(path, &mi.dcimStatus, &st);
    if (r != DFM_ERR_OK) return r;
    dfm_MakeMiscPath(drive, path);
    r = stat_dir(path, &mi.miscStatus, &st);
    if (r != DFM_ERR_OK) return r;
    uint32_t size = 0;
    mi.dpofStatus = 0;
    if (mi.miscStatus == 2) {
        dfm_MakeMrkPath(drive, path);
        r = dfm_CardStat(path, &st);
        if (r != DFM_ERR_OK) return r;
        if (st.exists && (st.attr & DFM_ENTRY_ATTR_DIR) == 0) {
            size = st.size;
            mi.dpofStatus = DFM_DPOF_EXIST;
            if (size > DFM_WORK_BUF_SIZE) mi.dpofStatus |= DFM_DPOF_TOO_LARGE;
            if ((st.attr & DFM_ENTRY_ATTR_READONLY) != 0) mi.dpofStatus |= DFM_DPOF_READONLY;
        }
    }
    dfm_CardSetDriveInfo(drive, 0x07, mi.dcimStatus, mi.miscStatus, size);
    return DFM_ERR_OK;
}

bool fits_now(uint8_t drive, uint16_t folder) {
    const DfmDirInfo* d = dfm_DirEntry(drive, folder);
    DfmDate today = dfm_Today();
    return d != nullptr && dfm_SuffixFitsToday(d, &today);
}

}  // namespace

uint32_t dfm_StartStill(uint8_t drive, uint16_t preferred, uint32_t operation_id, DfmStartResult* result,
                        uint32_t* dpof_error) {
    DfmMediaInfo& mi = dfm_mediaInfo[drive];
    uint32_t r = stat_card(drive);
    if (r != DFM_ERR_OK) return r;
    if (mi.dcimStatus == 2) {
        char path[16];
        dfm_MakeDcimPath(drive, path);
        ScanContext c{drive, 0, 0, operation_id, {}, 0, false};
        r = dfm_CardReadDir(path, DFM_READDIR_FOLDERS, cancel_check, dcim_entry, &c);
        if (r != DFM_ERR_OK) return r;
    }
    dfm_ScanDcimEnd(drive);
    if (mi.totalDirNum == 0) {
        mi.minFolderNo = mi.maxFolderNo = 0;
        dfm_lockFolderNo[DFM_LOCK_PLAY] = dfm_lockFolderNo[DFM_LOCK_REC] = 0;
        return DFM_ERR_OK;
    }
    uint16_t parsed = 0;
    if (mi.miscStatus == 2 && (mi.dpofStatus & DFM_DPOF_EXIST) != 0 && (mi.dpofStatus & DFM_DPOF_TOO_LARGE) == 0) {
        uint32_t e = dfm_DpofReadFile(drive, &parsed);
        if (e != DFM_ERR_OK) {
            // The folder scans are skipped; the request ends with the error after the movie part.
            dfm_lockFolderNo[DFM_LOCK_PLAY] = dfm_lockFolderNo[DFM_LOCK_REC] = 0;
            *dpof_error = e;
            return DFM_ERR_OK;
        }
    }
    // A preferred folder must be a regular one: an irregular folder is never scanned, and
    // recording into it would number over the files it holds.
    const DfmDirInfo* want = dfm_DirEntry(drive, preferred);
    if (want == nullptr || want->status == DFM_DIRSTATE_NONE || (want->status & DFM_DIRSTATE_IRREGULAR) != 0) {
        preferred = mi.maxFolderNo;
    }
    DfmObjectId play{0, 0, drive};
    for (uint16_t f = mi.minFolderNo; f != 0 && f <= mi.maxFolderNo; ++f) {
        DfmDirInfo* d = dfm_DirEntry(drive, f);
        if (d->status == DFM_DIRSTATE_NONE || (d->status & DFM_DIRSTATE_IRREGULAR) != 0) continue;
        if (f == preferred) dfm_lockFolderNo[DFM_LOCK_REC] = f;
        d->status |= DFM_DIRSTATE_NO_INIT;
        r = scan_folder(drive, f);
        if (r != DFM_ERR_OK) return r;
        dfm_DpofAttachFolder(drive, f, dfm_DpofParsedJobs(), parsed);
        mi.totalObjNum += d->totalObjCnt;
        mi.exTotalObjNum += d->extotalObjCnt;
        if (d->objListTail != DFM_LIST_INITDATA) {
            play = {f, dfm_GetObjNo(dfm_ObjNodes()[d->objListTail].key), drive};
        }
    }
    const DfmDirInfo* pref = dfm_DirEntry(drive, preferred);
    if (fits_now(drive, preferred)) {
        dfm_lockFolderNo[DFM_LOCK_PLAY] = dfm_lockFolderNo[DFM_LOCK_REC] = preferred;
        result->rec = {preferred, drive};
        if (pref->objListTail != DFM_LIST_INITDATA) {
            play = {preferred, dfm_GetObjNo(dfm_ObjNodes()[pref->objListTail].key), drive};
        }
    } else {
        dfm_lockFolderNo[DFM_LOCK_PLAY] = dfm_lockFolderNo[DFM_LOCK_REC] = 0;
        result->rec = {0, drive};
    }
    result->play = play;
    return DFM_ERR_OK;
}

uint32_t dfm_StartMovie(uint8_t drive, uint16_t requested, uint32_t operation_id) {
    DfmMovCurrentInfo& m = *dfm_MovCurrentInfo[drive];
    char path[16];
    dfm_MakeMovieRootPath(drive, path);
    DfmStat st{};
    uint32_t r = dfm_CardStat(path, &st);
    if (r != DFM_ERR_OK) return r;
    m.mpRootStatus = is_dir(st) ? DFM_DIRSTATE_MEDIA : DFM_DIRSTATE_NONE;
    std::memset(dfm_movDirMemFlagTbl, 0, sizeof(dfm_movDirMemFlagTbl));
    if (m.mpRootStatus == DFM_DIRSTATE_MEDIA) {
        ScanContext c{drive, 0, 0, operation_id, {}, 0, false};
        r = dfm_CardReadDir(path, DFM_READDIR_FOLDERS, cancel_check, mp_root_entry, &c);
        if (r != DFM_ERR_OK) return r;
    }
    uint16_t folder = dfm_MovSelectFolder(drive, requested);
    if (folder > 99) {
        r = scan_movie_folder(drive, folder, DFM_MOV_KIND_BOTH, true);
        // The highest folder may hold no movie folder of either type (only one with a
        // foreign suffix): a foreign name never stops the start, and that folder is not
        // made current.
        if (r == DFM_ERR_NOT_DIR) folder = 0;
        else if (r != DFM_ERR_OK) return r;
    }
    dfm_MovStartFinish(drive, folder);
    return DFM_ERR_OK;
}

uint32_t dfm_MovScanFolder(uint8_t drive, uint16_t folder, uint8_t kind) { return scan_movie_folder(drive, folder, kind, false); }

namespace {

uint32_t scan_movie_folder(uint8_t drive, uint16_t folder, uint8_t kind, bool at_start) {
    uint32_t r = dfm_MovFolderScanBegin(drive, folder, kind);
    if (r != DFM_ERR_OK) return r;
    const DfmMovCurrentInfo& m = *dfm_MovCurrentInfo[drive];
    // The folder's own suffix: the current type's when it has one, else the other's.
    bool current = dfm_TestBit(m.movDirInfo.movRecDirNoTbl, folder - DFM_FOLDER_MIN);
    uint8_t type = current ? m.movRecType : uint8_t(m.movRecType == DFM_MP4_FORMAT_TYPE_AVC ? 0 : 1);
    char suffix[DFM_SUFFIX_LEN];
    dfm_MakeMovieSuffix(type, suffix);
    char path[40];
    dfm_MakeMovieFolderPath(drive, folder, suffix, 0, path);
    ScanContext c{drive, folder, kind, 0, {}, 0, at_start};
    s_movieLeftovers.count = 0;
    r = dfm_CardReadDir(path, DFM_READDIR_FILES, nullptr, movie_entry, &c);
    if (r != DFM_ERR_OK) return r;
    // What went is not counted: the folder is read again.
    if (at_start && remove_movie_leftovers(path)) return scan_movie_folder(drive, folder, kind, false);
    return dfm_MovFolderScanEnd(drive, folder, kind);
}

}  // namespace

uint32_t dfm_MakeDirList(uint8_t drive, uint16_t folder) {
    DfmDirInfo* d = dfm_DirEntry(drive, folder);
    if (d == nullptr) return DFM_ERR_ARGUMENT;
    if (d->status == DFM_DIRSTATE_NONE) return DFM_ERR_NOT_DIR;
    if ((d->status & DFM_DIRSTATE_IRREGULAR) != 0) return DFM_ERR_REGULAR;
    if ((d->status & DFM_DIRSTATE_NO_INIT) == 0) return DFM_ERR_OK;
    uint16_t objects = d->totalObjCnt, files = d->extotalObjCnt;
    uint32_t r = scan_folder(drive, folder);
    if (r != DFM_ERR_OK) return r;
    if (dfm_currentEntryInfo == 0 && folder == dfm_CurrentInfo[drive].recFolder) merge_reserved(drive, folder);
    DfmMediaInfo& mi = dfm_mediaInfo[drive];
    mi.totalObjNum = mi.totalObjNum + d->totalObjCnt - objects;
    mi.exTotalObjNum = mi.exTotalObjNum + d->extotalObjCnt - files;
    return DFM_ERR_OK;
}

void dfm_MakeCurrentEntry(uint8_t drive, uint32_t) {
    if (dfm_currentEntryInfo != 0 || !dfm_CheckDrive(drive)) return;
    const DfmCurrentEntry& cur = dfm_CurrentInfo[drive];
    if (dfm_CheckFolderNo(cur.playFolder, 0) && dfm_MakeDirList(drive, cur.playFolder) == DFM_ERR_OK) {
        dfm_lockFolderNo[DFM_LOCK_PLAY] = cur.playFolder;
    }
    if (dfm_CheckFolderNo(cur.recFolder, 0) && dfm_MakeDirList(drive, cur.recFolder) == DFM_ERR_OK) {
        dfm_lockFolderNo[DFM_LOCK_REC] = cur.recFolder;
    }
}
