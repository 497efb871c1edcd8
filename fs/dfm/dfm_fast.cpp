// The fast-start snapshot: the drive's tables written to the backup-information file at
// power-off and read back at the next power-on instead of scanning the card.
//
// Snapshot block (66,912 bytes, little-endian):
//   0       current-entry records, drive A then B (12 bytes each)
//   24      media information of A and B (48 bytes each; the folder-table pointer 0)
//   120     folder tables of A and B (900 entries of 20 bytes)
//   36120   saved play object records of A and B, then their print-order records (12 each)
//   36168   drive-valid flags, one byte a drive
//   36170   movie current info of A and B (15,370 bytes each)
//   66910   16-bit sum of the bytes before it
// Beside it a second region holds the card's mark: the free space and a digest of the
// folders the numbering rests on, as they were when the block was written.
#include <cstring>

#include "flashbackup/store/flash_lib.h"
#include "fs/backupinfo/backupinfo.h"
#include "fs/dfm/dfm_card.h"
#include "fs/dfm/dfm_dpof.h"
#include "fs/dfm/dfm_table.h"
#include "fs/fmgr/fmgr.h"
#include "platform/bytes/byte_order.h"

uint32_t dfm_hFlashif;

namespace {

constexpr uint32_t kBlockSize = 66912;
constexpr uint32_t kCurrentAt = 0;
constexpr uint32_t kMediaAt = 24;
constexpr uint32_t kMediaSize = 48;
constexpr uint32_t kFoldersAt = 120;
constexpr uint32_t kFolderTableSize = DFM_FOLDER_COUNT * 20;
constexpr uint32_t kSavedPlayAt = 36120;
constexpr uint32_t kSavedPrintAt = 36144;
constexpr uint32_t kValidAt = 36168;
constexpr uint32_t kMovieAt = 36170;
constexpr uint32_t kChecksumAt = 66910;
static_assert(kFoldersAt + 2 * kFolderTableSize == kSavedPlayAt, "snapshot block layout");
static_assert(kMovieAt + 2 * sizeof(DfmMovCurrentInfo) == kChecksumAt, "snapshot block layout");

constexpr uint32_t kMarkMagic = 0x4B4D4644;  // "DFMK"
struct CardMark {
    uint32_t magic;
    uint32_t totalClusters;
    uint32_t freeClusters;
    uint16_t bytesPerSector;
    uint16_t sectorsPerCluster;
    uint64_t digest;
    uint8_t drive;
    uint8_t spare[7];
};
static_assert(sizeof(CardMark) == 32, "card mark layout");

uint8_t s_block[kBlockSize];
uint32_t s_hMark;
CardMark s_restoredMark;  // the mark of the snapshot the last fast start restored

uint16_t block_sum() {
    uint32_t sum = 0;
    for (uint32_t i = 0; i < kChecksumAt; ++i) sum += s_block[i];
    return uint16_t(sum);
}

void put_current(uint8_t drive, const DfmCurrentEntry& c) {
    uint8_t* p = s_block + kCurrentAt + drive * 12u;
    p[0] = c.drive;
    p[1] = c.recAuto;
    ByteOrder_WriteLE16(p + 2, c.recFolder);
    ByteOrder_WriteLE16(p + 4, c.recBase);
    ByteOrder_WriteLE16(p + 6, c.playFolder);
    ByteOrder_WriteLE16(p + 8, c.playObject);
    ByteOrder_WriteLE16(p + 10, c.playIndex);
}
DfmCurrentEntry get_current(uint8_t drive) {
    const uint8_t* p = s_block + kCurrentAt + drive * 12u;
    auto field = [p](int at) { return static_cast<uint16_t>(ByteOrder_ReadLE16(p + at)); };
    return DfmCurrentEntry{p[0], p[1], field(2), field(4), field(6), field(8), field(10)};
}

void put_media(uint8_t drive, const DfmMediaInfo& m) {
    uint8_t* p = s_block + kMediaAt + drive * kMediaSize;
    std::memset(p, 0, kMediaSize);
    ByteOrder_WriteLE16(p + 0, m.totalDirNum);
    ByteOrder_WriteLE16(p + 2, m.exMaxFolderNo);
    ByteOrder_WriteLE16(p + 4, m.minFolderNo);
    ByteOrder_WriteLE16(p + 6, m.maxFolderNo);
    ByteOrder_WriteLE32(p + 8, m.totalObjNum);
    ByteOrder_WriteLE32(p + 12, m.exTotalObjNum);
    ByteOrder_WriteLE16(p + 16, m.dpoftotalNum);
    p[18] = m.dcimStatus;
    p[19] = m.miscStatus;
    p[20] = m.dpofStatus;
    std::memcpy(p + 28, &m.lastObjData, sizeof m.lastObjData);
}
void get_media(uint8_t drive, DfmMediaInfo& m) {
    const uint8_t* p = s_block + kMediaAt + drive * kMediaSize;
    m.totalDirNum = ByteOrder_ReadLE16(p + 0);
    m.exMaxFolderNo = ByteOrder_ReadLE16(p + 2);
    m.minFolderNo = ByteOrder_ReadLE16(p + 4);
    m.maxFolderNo = ByteOrder_ReadLE16(p + 6);
    m.totalObjNum = ByteOrder_ReadLE32(p + 8);
    m.exTotalObjNum = ByteOrder_ReadLE32(p + 12);
    m.dpoftotalNum = ByteOrder_ReadLE16(p + 16);
    m.dcimStatus = p[18];
    m.miscStatus = p[19];
    m.dpofStatus = p[20];
    std::memcpy(&m.lastObjData, p + 28, sizeof m.lastObjData);
}

DfmDirInfo* folder_slot(uint8_t drive, uint16_t index) {
    return reinterpret_cast<DfmDirInfo*>(s_block + kFoldersAt + drive * kFolderTableSize + index * 20u);
}

// ---- the card's mark --------------------------------------------------------------------------

struct Digest {
    uint64_t h = 0xcbf29ce484222325ull;
    void add(const void* data, size_t n) {
        const auto* p = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
    }
};

void digest_entry(void* context, const DfmDirEntry* e) {
    auto* d = static_cast<Digest*>(context);
    d->add(&e->size, sizeof e->size);
    d->add(&e->year, sizeof e->year);
    d->add(&e->month, 1);
    d->add(&e->day, 1);
    d->add(e->name, sizeof e->name);
    d->add(&e->attr, 1);
}

uint32_t no_check(void*) { return DFM_ERR_OK; }

// Every entry of one folder; a folder that is not there adds its name alone.
uint32_t digest_folder(Digest& d, const char* path, uint8_t selector) {
    d.add(path, std::strlen(path) + 1);
    return dfm_CardReadDir(path, selector, no_check, digest_entry, &d);
}

// The card as the tables of `drive` rest on it: its free space and the entries of
// "/DCIM", "/MISC", "/MP_ROOT", the recording and play folders and the movie recording
// folder. A picture or folder made, removed or renamed on a computer changes it.
uint32_t make_mark(uint8_t drive, const DfmCurrentEntry& cur, CardMark* out) {
    *out = CardMark{};
    out->magic = kMarkMagic;
    out->drive = drive;
    FmgrFreeSpace free{};
    uint8_t fmgr_drive = dfm_ToFmgrDrive(drive);
    // Counted afresh on both sides: a count a mount took from stored information could
    // differ from the one of the power-off.
    int32_t f = Fmgr_GetFreeInfoUpdated(fmgr_drive, &free);
    if (f != FMGR_OK) return DFM_ERR_MEDIA;
    out->totalClusters = free.total_clusters;
    out->freeClusters = free.free_clusters;
    out->bytesPerSector = free.bytes_per_sector;
    out->sectorsPerCluster = free.sectors_per_cluster;
    Digest d;
    char path[40];
    dfm_MakeDcimPath(drive, path);
    uint32_t r = digest_folder(d, path, DFM_READDIR_FOLDERS);
    dfm_MakeMiscPath(drive, path);
    if (r == DFM_ERR_OK) r = digest_folder(d, path, DFM_READDIR_FILES);
    dfm_MakeMovieRootPath(drive, path);
    if (r == DFM_ERR_OK) r = digest_folder(d, path, DFM_READDIR_FOLDERS);
    for (uint16_t folder : {cur.recFolder, cur.playFolder}) {
        const DfmDirInfo* e = dfm_DirEntry(drive, folder);
        if (r != DFM_ERR_OK || e == nullptr || e->status == DFM_DIRSTATE_NONE) continue;
        dfm_MakeFolderPath(drive, folder, e->suffix, 0, path);
        r = digest_folder(d, path, DFM_READDIR_FILES);
    }
    const DfmMovCurrentInfo& m = *dfm_MovCurrentInfo[drive];
    if (r == DFM_ERR_OK && dfm_CheckFolderNo(m.movRecCurrentDirNo, 0)) {
        char suffix[8] = {};
        dfm_MakeMovieSuffix(m.movRecType, suffix);
        dfm_MakeMovieFolderPath(drive, m.movRecCurrentDirNo, suffix, 0, path);
        r = digest_folder(d, path, DFM_READDIR_FILES);
    }
    out->digest = d.h;
    return r;
}

// ---- checks of a restored block ---------------------------------------------------------------

bool folder_or_zero(uint16_t n) { return n == 0 || dfm_CheckFolderNo(n, 0); }

// The block's part of `drive` can be taken: the checksum, the current entry, the
// drive-valid flag, and tables that stay inside their ranges (a record of another
// layout can pass a 16-bit sum).
bool block_usable(uint8_t drive) {
    if (ByteOrder_ReadLE16(s_block + kChecksumAt) != block_sum()) return false;
    DfmCurrentEntry c = get_current(drive);
    if (c.drive != drive || !folder_or_zero(c.recFolder) || !folder_or_zero(c.playFolder) ||
        !(c.playObject == 0 || dfm_CheckObjNo(c.playObject, 0)) || s_block[kValidAt + drive] != 1) {
        return false;
    }
    DfmMediaInfo m{};
    get_media(drive, m);
    if (!folder_or_zero(m.minFolderNo) || !folder_or_zero(m.maxFolderNo) || !folder_or_zero(m.exMaxFolderNo) ||
        m.minFolderNo > m.maxFolderNo || m.totalDirNum > DFM_FOLDER_COUNT) {
        return false;
    }
    for (uint16_t i = 0; i < DFM_FOLDER_COUNT; ++i) {
        const DfmDirInfo* e = folder_slot(drive, i);
        if ((e->status & ~0x3F) != 0 || e->exObjNo > DFM_OBJECT_MAX || e->totalObjCnt > DFM_OBJECT_MAX) return false;
        if (e->status != DFM_DIRSTATE_NONE && (e->status & DFM_DIRSTATE_IRREGULAR) == 0 &&
            (e->status & DFM_DIRSTATE_NO_INIT) == 0) {
            return false;  // every listed folder is read again when first used
        }
    }
    return true;
}

void erase_stored() {
    BackupInfo_GetItem(dfm_hFlashif);
    BackupInfo_Erase();
}

}  // namespace

void dfm_RegisterSnapshot() {
    // Once a run: the layout of the record is the regions' sizes.
    if (BackupInfo_UsedSize() != 0) return;
    // The block's size does not fit the 16 bits of a registration (66,912 registers as
    // 1,376), so a region registered after it would lie inside it: the mark comes first.
    s_hMark = BackupInfo_Register(sizeof(CardMark));
    dfm_hFlashif = BackupInfo_Register(uint16_t(kBlockSize & 0xFFFF));
}

void dfm_ForgetSnapshot() {
    s_block[kValidAt] = s_block[kValidAt + 1] = 0;
    // A flash store not started holds nothing this start could retire; its first use
    // waits for it (a use now would leave writing off for the run).
    if (FlashLib::m_enableFlag == 0) return;
    BackupInfo_Lock();
    const auto* region = static_cast<const uint8_t*>(BackupInfo_GetItem(dfm_hFlashif));
    if (region != nullptr && (region[kValidAt] == 1 || region[kValidAt + 1] == 1)) {
        BackupInfo_Erase();
        std::memset(BackupInfo_GetItem(dfm_hFlashif), 0xFF, kBlockSize);
    }
    BackupInfo_Unlock();
}

uint32_t DFM_SetBackUpData(const DfmBackUpParam* param) {
    if (param == nullptr || !dfm_CheckDrive(param->drive)) return DFM_ERR_ARGUMENT;
    uint8_t drive = param->drive;
    if (param->mode == 1 || param->mode == 3) {
        BackupInfo_Lock();
        erase_stored();
        BackupInfo_Unlock();
        DFM_ClearEntryList(drive);
        s_block[kValidAt + drive] = 0;
        DfmMovCurrentInfo& m = *dfm_MovCurrentInfo[drive];
        m.status = DFM_MOV_INFO_STATE_NG;
        m.mpRootStatus = DFM_DIRSTATE_NONE;
        m.movRecCurrentDirNo = m.movPlayCurrentDirNo = 0;
        return DFM_ERR_OK;
    }
    if (param->mode != 2) return DFM_ERR_ARGUMENT;
    s_block[kValidAt + drive] = 0;
    uint16_t play_folder = param->play.folder, play_object = param->play.object, rec_folder = param->recFolder;
    if (!dfm_CheckFolderNo(play_folder, 1) || !dfm_CheckObjNo(play_object, 1) || !dfm_CheckFolderNo(rec_folder, 1)) {
        return DFM_ERR_ARGUMENT;
    }
    const DfmMediaInfo& mi = dfm_mediaInfo[drive];
    DfmCurrentEntry cur = dfm_CurrentInfo[drive];
    DfmObjInfo saved_play{};
    cur.drive = drive;
    cur.recAuto = 0;
    if (play_folder != 0 && play_object != 0) {
        bool aside = false;
        const DfmObjInfo* info = dfm_FindObjectInfo(drive, play_folder, play_object, &aside);
        cur.playIndex = 0;
        if (info != nullptr) {
            saved_play = *info;
            if (aside) {
                cur.playIndex = dfm_DirEntry(drive, play_folder)->totalObjCnt;
            } else {
                DfmObjectId id{play_folder, play_object, drive};
                DFM_ObjGetObjectIndex(&id, &cur.playIndex);
            }
        }
        cur.playFolder = play_folder;
        cur.playObject = play_object;
        cur.recFolder = rec_folder;
        if (rec_folder == 0) {
            cur.recAuto = 1;
            cur.recFolder = mi.maxFolderNo;
        }
        const DfmDirInfo* r = dfm_DirEntry(drive, cur.recFolder);
        cur.recBase = r != nullptr ? r->totalObjCnt : 0;
    } else {
        cur.playFolder = play_folder;
        cur.playObject = play_object;
        cur.recFolder = rec_folder;
        cur.playIndex = cur.recBase = 0;
    }
    // The mark is taken of the card as the tables describe it now.
    CardMark mark{};
    if (make_mark(drive, cur, &mark) != DFM_ERR_OK) {
        // A card that cannot be read now gives no snapshot: the next start scans.
        BackupInfo_Lock();
        erase_stored();
        BackupInfo_Unlock();
        return DFM_ERR_OK;
    }
    put_current(drive, cur);
    DfmMediaInfo saved_media = mi;
    if (saved_media.miscStatus == 2 && saved_media.dpofStatus != 0 &&
        (saved_media.dpofStatus & (DFM_DPOF_NO_JOB | DFM_DPOF_TOO_LARGE | DFM_DPOF_FOREIGN)) == 0) {
        saved_media.dpofStatus |= DFM_DPOF_LAZY;
    }
    put_media(drive, saved_media);
    for (uint16_t i = 0; i < DFM_FOLDER_COUNT; ++i) {
        DfmDirInfo e = *dfm_DirEntry(drive, uint16_t(DFM_FOLDER_MIN + i));
        e.objListHead = e.objListTail = DFM_LIST_INITDATA;
        if (e.status != DFM_DIRSTATE_NONE && (e.status & DFM_DIRSTATE_IRREGULAR) == 0) e.status |= DFM_DIRSTATE_NO_INIT;
        std::memcpy(folder_slot(drive, i), &e, sizeof e);
    }
    std::memcpy(s_block + kSavedPlayAt + drive * 12u, &saved_play, sizeof saved_play);
    // The play object's print order is read again with the print-order file.
    std::memset(s_block + kSavedPrintAt + drive * 12u, 0, 12);
    std::memcpy(s_block + kMovieAt + drive * sizeof(DfmMovCurrentInfo), dfm_MovCurrentInfo[drive],
                sizeof(DfmMovCurrentInfo));
    s_block[kValidAt + drive] = 1;
    s_block[kValidAt + 1 - drive] = 0;  // the other drive's part is not of this moment
    ByteOrder_WriteLE16(s_block + kChecksumAt, block_sum());
    BackupInfo_Lock();
    erase_stored();
    auto* region = static_cast<uint8_t*>(BackupInfo_GetItem(dfm_hFlashif));
    auto* mark_region = static_cast<uint8_t*>(BackupInfo_GetItem(s_hMark));
    if (region != nullptr && mark_region != nullptr) {
        std::memcpy(region, s_block, kBlockSize);
        std::memcpy(mark_region, &mark, sizeof mark);
        BackupInfo_Save();
    }
    BackupInfo_Unlock();
    return DFM_ERR_OK;
}

uint32_t DFM_FastStart(uint8_t drive, DfmObjectId* play, DfmFolderId* rec, uint8_t* restored) {
    if (!dfm_CheckDrive(drive) || play == nullptr || rec == nullptr || restored == nullptr) return DFM_ERR_ARGUMENT;
    std::memset(s_block, 0xFF, sizeof s_block);
    s_restoredMark = CardMark{};
    BackupInfo_Lock();
    const auto* region = static_cast<const uint8_t*>(BackupInfo_GetItem(dfm_hFlashif));
    const auto* mark_region = static_cast<const uint8_t*>(BackupInfo_GetItem(s_hMark));
    if (region != nullptr && mark_region != nullptr) {
        std::memcpy(s_block, region, kBlockSize);
        std::memcpy(&s_restoredMark, mark_region, sizeof s_restoredMark);
    }
    // A snapshot serves one start, taken or not.
    BackupInfo_Erase();
    BackupInfo_Unlock();
    bool usable = block_usable(drive) && s_restoredMark.magic == kMarkMagic && s_restoredMark.drive == drive;
    if (!usable) {
        *play = {0, 0, drive};
        *rec = {0, drive};
        *restored = 0;
        dfm_currentEntryInfo = 1;
        dfm_CurrentInfo[drive].recAuto = 0;
        s_restoredMark = CardMark{};
        return DFM_ERR_OK;
    }
    // The pool and the print-order list start empty; the other drive's lists go with the
    // pool and are read again when next used.
    DFM_ClearEntryList(drive);
    uint8_t other = uint8_t(1 - drive);
    for (uint16_t f = DFM_FOLDER_MIN; f <= DFM_FOLDER_MAX; ++f) {
        DfmDirInfo& e = *dfm_DirEntry(other, f);
        if (e.objListHead != DFM_LIST_INITDATA) {
            e.objListHead = e.objListTail = DFM_LIST_INITDATA;
            e.status |= DFM_DIRSTATE_NO_INIT;
        }
    }
    dfm_currentEntryInfo = 0;
    dfm_recDirInfo = DfmDirInfo{};
    dfm_recDirInfo.objListHead = dfm_recDirInfo.objListTail = DFM_LIST_INITDATA;
    for (uint16_t i = 0; i < DFM_FOLDER_COUNT; ++i) {
        std::memcpy(dfm_DirEntry(drive, uint16_t(DFM_FOLDER_MIN + i)), folder_slot(drive, i), sizeof(DfmDirInfo));
    }
    get_media(drive, dfm_mediaInfo[drive]);
    DfmCurrentEntry& cur = dfm_CurrentInfo[drive];
    cur = get_current(drive);
    std::memcpy(&dfm_savedPlayInfo[drive], s_block + kSavedPlayAt + drive * 12u, sizeof(DfmObjInfo));
    std::memcpy(dfm_MovCurrentInfo[drive], s_block + kMovieAt + drive * sizeof(DfmMovCurrentInfo),
                sizeof(DfmMovCurrentInfo));
    *play = {cur.playFolder, cur.playObject, drive};
    *rec = {cur.recAuto == 1 ? uint16_t(0) : cur.recFolder, drive};
    cur.recAuto = 0;
    std::memset(dfm_movDirMemFlagTbl, 0, sizeof dfm_movDirMemFlagTbl);
    const DfmMediaInfo& a = dfm_mediaInfo[0];
    for (uint16_t f = a.minFolderNo; f != 0 && f <= a.maxFolderNo; ++f) {
        if (dfm_DirEntry(0, f)->status == DFM_DIRSTATE_MEM) dfm_SetBit(dfm_movDirMemFlagTbl, f - DFM_FOLDER_MIN);
    }
    *restored = 1;
    return DFM_ERR_OK;
}

uint32_t DFM_FastStartCheckMedia(uint8_t drive, uint8_t* same) {
    if (!dfm_CheckDrive(drive) || same == nullptr) return DFM_ERR_ARGUMENT;
    *same = 0;
    CardMark now{};
    if (s_restoredMark.magic == kMarkMagic && s_restoredMark.drive == drive &&
        make_mark(drive, dfm_CurrentInfo[drive], &now) == DFM_ERR_OK &&
        std::memcmp(&now, &s_restoredMark, sizeof now) == 0) {
        *same = 1;
        return DFM_ERR_OK;
    }
    // Another card, or this one changed while the camera was off: nothing restored holds.
    DFM_ClearEntryList(drive);
    dfm_currentEntryInfo = 1;
    std::memset(&dfm_CurrentInfo[drive], 0, sizeof dfm_CurrentInfo[drive]);
    std::memset(&dfm_savedPlayInfo[drive], 0, sizeof dfm_savedPlayInfo[drive]);
    std::memset(dfm_MovCurrentInfo[drive], 0, sizeof(DfmMovCurrentInfo));
    s_restoredMark = CardMark{};
    return DFM_ERR_OK;
}
