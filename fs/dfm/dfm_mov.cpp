#include <cstdio>
#include <cstring>

#include "app/stg/stg.h"
#include "fs/dfm/dfm_table.h"
#include "fs/file_ctrl/file_backup.h"

namespace {

// The type of the movie folder being scanned (its files' prefixes are that type's).
uint8_t s_scanType;

DfmMovCurrentInfo& current_mov(uint8_t drive) { return *dfm_MovCurrentInfo[drive]; }

// Tables cleared, with the bits beyond folder 999 and file 9,999 set (never counted).
void clear_dir_table(uint8_t* table) {
    std::memset(table, 0, DFM_MOV_DIR_TBL_SIZE);
    table[DFM_MOV_DIR_TBL_SIZE - 1] = 0xf0;
}
void clear_file_table(uint8_t* table) {
    std::memset(table, 0, DFM_MOV_FILE_TBL_SIZE);
    table[DFM_MOV_FILE_TBL_SIZE - 1] = 0x80;
}

void clear_rec_tables(DfmMovFileInfo& f) {
    clear_file_table(f.movRecFielNoTbl);
    f.movRecFielNo = 0;
}

void clear_play_tables(DfmMovFileInfo& f) {
    std::memset(f.movPlayFileNoTbl, 0, sizeof(f.movPlayFileNoTbl));
    clear_file_table(f.movProtectPlayFileNoTbl);
    clear_file_table(f.movReptPlayFileNoTbl);
    clear_file_table(f.movReptPlayFileNoInfoTbl);
    f.movPlayFielNo = 0;
}

bool still_side_ready(uint8_t drive) {
    const DfmMediaInfo& mi = dfm_mediaInfo[drive];
    return current_mov(drive).status == DFM_MOV_INFO_STATE_OK && mi.dcimStatus != 0 && mi.totalDirNum > 0;
}

bool in_table(const uint8_t* table, uint16_t folder) {
    return dfm_CheckFolderNo(folder, 0) && dfm_TestBit(table, folder - DFM_FOLDER_MIN);
}

// The numbers of a movie recording in progress, by drive (folder 0: none).
DfmObjectId s_taken[2];

}  // namespace

uint32_t DFM_SetMovRecType(uint8_t type) {
    dfm_movRecType = type;
    return DFM_ERR_OK;
}

uint32_t DFM_SetMovRecFormat(uint8_t format) {
    dfm_movRecFormat = format;
    return DFM_ERR_OK;
}

void dfm_MovStartReset(uint8_t drive) {
    if (!dfm_CheckDrive(drive)) return;
    DfmMovCurrentInfo& m = current_mov(drive);
    std::memset(&m, 0, sizeof(m));
    s_taken[drive] = DfmObjectId{};
    m.drive = drive;
    m.movRecType = dfm_movRecType;
    clear_dir_table(m.movDirInfo.movRecDirNoTbl);
    clear_dir_table(m.movDirInfo.movRecBackDirNoTbl);
    clear_dir_table(m.movDirInfo.movReptDirNoTbl);
    clear_rec_tables(m.movFileInfo);
    clear_play_tables(m.movFileInfo);
    std::memset(dfm_movDirMemFlagTbl, 0, sizeof(dfm_movDirMemFlagTbl));
}

void dfm_MovScanRootEntry(uint8_t drive, const DfmDirEntry* entry) {
    if (!dfm_CheckDrive(drive) || entry == nullptr) return;
    DfmMovCurrentInfo& m = current_mov(drive);
    uint16_t folder = 0;
    uint8_t cls = dfm_ParseMovieFolder(m.movRecType, entry, &folder);
    if (cls == DFM_MOV_CLASS_NONE || folder == 0) return;
    uint8_t* table = cls == 0 ? m.movDirInfo.movRecDirNoTbl
                   : cls == 1 ? m.movDirInfo.movRecBackDirNoTbl
                              : m.movDirInfo.movReptDirNoTbl;
    dfm_SetBit(table, folder - DFM_FOLDER_MIN);
    ++m.movDirInfo.totalDirNum;
}

uint16_t dfm_MovSelectFolder(uint8_t drive, uint16_t requested) {
    if (!dfm_CheckDrive(drive)) return 0;
    const DfmMovDirInfo& d = current_mov(drive).movDirInfo;
    if (in_table(d.movRecDirNoTbl, requested) || in_table(d.movRecBackDirNoTbl, requested)) return requested;
    return dfm_GetMaxMovieFolderNo(&d);
}

uint32_t dfm_MovFolderScanBegin(uint8_t drive, uint16_t folder, uint8_t kind) {
    if (!dfm_CheckDrive(drive) || folder < DFM_FOLDER_MIN || folder > DFM_FOLDER_MAX) return DFM_ERR_ARGUMENT;
    DfmMovCurrentInfo& m = current_mov(drive);
    if (in_table(m.movDirInfo.movRecDirNoTbl, folder)) {
        s_scanType = m.movRecType;
    } else if (in_table(m.movDirInfo.movRecBackDirNoTbl, folder)) {
        s_scanType = m.movRecType == DFM_MP4_FORMAT_TYPE_AVC ? DFM_MP4_FORMAT_TYPE_MPEG4 : DFM_MP4_FORMAT_TYPE_AVC;
    } else {
        return DFM_ERR_NOT_DIR;
    }
    if (kind == 0 || kind == 2) clear_rec_tables(m.movFileInfo);
    if (kind == 1 || kind == 2) clear_play_tables(m.movFileInfo);
    return DFM_ERR_OK;
}

void dfm_MovFolderScanEntry(uint8_t drive, uint16_t, uint8_t kind, const DfmDirEntry* entry) {
    if (!dfm_CheckDrive(drive) || entry == nullptr || !dfm_IsFileEntry(entry)) return;
    DfmMovCurrentInfo& m = current_mov(drive);
    DfmMovFileInfo& f = m.movFileInfo;
    uint8_t size_code = 0;
    uint16_t number = 0;
    uint8_t cls = dfm_ParseMp4File(s_scanType, entry, &size_code, &number);
    if (cls == DFM_MOV_CLASS_NONE) return;
    uint32_t bit = number - 1u;
    if ((kind == 0 || kind == 2) && s_scanType == m.movRecType) {
        if (cls == 0) ++f.movRecFielNo;
        dfm_SetBit(f.movRecFielNoTbl, bit);
    }
    if (kind == 1 || kind == 2) {
        if (cls == 0) {
            uint8_t& byte = f.movPlayFileNoTbl[bit];
            if ((byte & 1) == 0) ++f.movPlayFielNo;
            byte = static_cast<uint8_t>(byte | 1 | 1 << size_code);
        }
        if (cls <= 2 && dfm_IsReadOnlyEntry(entry)) dfm_SetBit(f.movProtectPlayFileNoTbl, bit);
        if (cls <= 1) {
            if (dfm_TestBit(f.movReptPlayFileNoTbl, bit)) dfm_SetBit(f.movReptPlayFileNoInfoTbl, bit);
            dfm_SetBit(f.movReptPlayFileNoTbl, bit);
        }
    }
}

uint32_t dfm_MovFolderScanEnd(uint8_t drive, uint16_t folder, uint8_t kind) {
    if (!dfm_CheckDrive(drive)) return DFM_ERR_ARGUMENT;
    DfmMovCurrentInfo& m = current_mov(drive);
    if (kind == 1 || kind == 2) m.movPlayCurrentDirNo = folder;
    if (kind == 0 || kind == 2) m.movRecCurrentDirNo = folder;
    return DFM_ERR_OK;
}

void dfm_MovStartFinish(uint8_t drive, uint16_t folder) {
    if (!dfm_CheckDrive(drive)) return;
    if (folder > 99) {
        current_mov(drive).movRecCurrentDirNo = folder;
        current_mov(drive).movPlayCurrentDirNo = folder;
    }
    current_mov(drive).status = DFM_MOV_INFO_STATE_OK;
}

uint32_t DFM_MovAddDir(uint8_t drive, uint16_t folder) {
    if (!dfm_CheckDrive(drive) || !dfm_CheckFolderNo(folder, 0)) return DFM_ERR_ARGUMENT;
    if (!still_side_ready(drive)) return DFM_ERR_OK;
    DfmMovCurrentInfo& m = current_mov(drive);
    m.mpRootStatus = DFM_DIRSTATE_MEDIA;
    uint32_t bit = folder - DFM_FOLDER_MIN;
    if (!dfm_TestBit(m.movDirInfo.movRecDirNoTbl, bit)) {
        ++m.movDirInfo.totalDirNum;
        clear_rec_tables(m.movFileInfo);
    }
    dfm_SetBit(m.movDirInfo.movRecDirNoTbl, bit);
    m.movRecCurrentDirNo = folder;
    dfm_ClearBit(dfm_movDirMemFlagTbl, bit);
    dfm_MovPrintInfo(drive, false);
    return DFM_ERR_OK;
}

uint32_t DFM_MovAddObject(uint8_t drive, uint16_t folder, uint16_t number) {
    if (!dfm_CheckDrive(drive) || !dfm_CheckObjNo(number, 0)) return DFM_ERR_ARGUMENT;
    DfmMovCurrentInfo& m = current_mov(drive);
    if (!still_side_ready(drive) || folder != m.movRecCurrentDirNo) return DFM_ERR_OK;
    DfmMovFileInfo& f = m.movFileInfo;
    dfm_SetBit(f.movRecFielNoTbl, number - 1u);
    ++f.movRecFielNo;
    if (folder == m.movPlayCurrentDirNo) {
        ++f.movPlayFielNo;
        uint8_t kind = dfm_movRecFormat == DFM_MOV_MP4_FORMAT_SD ? 2 : 1;
        f.movPlayFileNoTbl[number - 1] = static_cast<uint8_t>(f.movPlayFileNoTbl[number - 1] | 1 | 1 << kind);
    }
    dfm_MovPrintInfo(drive, false);
    return DFM_ERR_OK;
}

uint32_t DFM_MovGetRecFileNo(uint8_t drive, uint16_t* count) {
    if (!dfm_CheckDrive(drive) || count == nullptr) return DFM_ERR_ARGUMENT;
    *count = current_mov(drive).status == DFM_MOV_INFO_STATE_OK ? current_mov(drive).movFileInfo.movRecFielNo : 0;
    return DFM_ERR_OK;
}

uint32_t DFM_MovGetNextObject(const DfmFolderId* folder, const DfmDate* date, DfmObjectId* out) {
    if (folder == nullptr || out == nullptr || !dfm_CheckDrive(folder->drive)) return DFM_ERR_ARGUMENT;
    uint32_t r = DFM_ObjPeekObjectNext(folder, date, out);
    uint8_t tz = 0;
    STG_GetValue(0, STG_PARAM_ID_TIMEZONE, &tz);
    dfm_timeZone = tz;
    if (r != DFM_ERR_OK) return r;
    if (out->folder != current_mov(folder->drive).movRecCurrentDirNo) {
        uint16_t made = 0;
        char path[32];
        r = DFM_DirGetDirNext(folder->drive, date, &made, path);
        if (r != DFM_ERR_OK) return r;
    }
    file_backup_SetSerialNo(out->object);
    return DFM_ERR_OK;
}

uint32_t dfm_GetFolderNoInfo(const DfmFolderId* folder, const DfmDate* date, DfmObjectId* out) {
    if (out != nullptr) *out = DfmObjectId{};
    if (folder == nullptr || date == nullptr || out == nullptr || !dfm_CheckDrive(folder->drive)) {
        return DFM_ERR_ARGUMENT;
    }
    return DFM_ObjPeekObjectNext(folder, date, out);
}

uint32_t dfm_SetRecNumbers(uint8_t drive, uint16_t folder, uint16_t file) {
    if (!dfm_CheckDrive(drive) || !dfm_CheckFolderNo(folder, 0) || !dfm_CheckObjNo(file, 0)) return DFM_ERR_ARGUMENT;
    s_taken[drive] = DfmObjectId{};
    uint32_t r = DFM_MovAddObject(drive, folder, file);
    if (r != DFM_ERR_OK) return r;
    file_backup_SetSerialNo(file);
    return DFM_ERR_OK;
}

uint32_t dfm_TakeRecNumbers(uint8_t drive, uint16_t folder, uint16_t file) {
    if (!dfm_CheckDrive(drive) || !dfm_CheckFolderNo(folder, 0) || !dfm_CheckObjNo(file, 0)) return DFM_ERR_ARGUMENT;
    s_taken[drive] = DfmObjectId{folder, file, drive};
    return DFM_ERR_OK;
}

uint16_t dfm_TakenRecNumber(uint8_t drive, uint16_t folder) {
    if (!dfm_CheckDrive(drive) || folder == 0 || s_taken[drive].folder != folder) return 0;
    return s_taken[drive].object;
}

uint32_t DFM_MovGetRecordableCount(uint8_t drive, const DfmDate* date, uint32_t* count) {
    if (!dfm_CheckDrive(drive) || count == nullptr) return DFM_ERR_ARGUMENT;
    *count = 0;
    uint16_t lock = dfm_lockFolderNo[DFM_LOCK_REC];
    const DfmDirInfo* d = dfm_DirEntry(drive, lock);
    DfmFolderId which{d != nullptr && d->status != 0 ? lock : uint16_t(0), drive};
    DfmObjectId next{};
    uint32_t r = DFM_ObjPeekObjectNext(&which, date, &next);
    if (r != DFM_ERR_OK) return r;
    const DfmMovCurrentInfo& m = current_mov(drive);
    int32_t n = DFM_FOLDER_OBJ_MAX;
    if (next.folder == m.movRecCurrentDirNo) {
        const DfmDirInfo* f = dfm_DirEntry(drive, next.folder);
        int32_t by_number = 10000 - next.object;
        int32_t by_room = DFM_FOLDER_OBJ_MAX - (f != nullptr ? f->totalObjCnt : 0) - m.movFileInfo.movRecFielNo;
        n = by_number < by_room ? by_number : by_room;
        if (n < 0) n = 0;
    }
    *count = uint32_t(n) + (DFM_FOLDER_MAX - next.folder) * uint32_t(DFM_FOLDER_OBJ_MAX);
    return DFM_ERR_OK;
}

uint32_t DFM_DirGetMovieDirPath(const DfmFolderId* folder, char* path) {
    if (folder == nullptr || path == nullptr || !dfm_CheckDrive(folder->drive) ||
        !dfm_CheckFolderNo(folder->folder, 0)) {
        return DFM_ERR_ARGUMENT;
    }
    char suffix[DFM_SUFFIX_LEN];
    dfm_MakeMovieSuffix(current_mov(folder->drive).movRecType == DFM_MP4_FORMAT_TYPE_AVC ? DFM_MP4_FORMAT_TYPE_AVC
                                                                                 : DFM_MP4_FORMAT_TYPE_MPEG4,
                        suffix);
    dfm_MakeMovieFolderPath(folder->drive, folder->folder, suffix, 0, path);
    return DFM_ERR_OK;
}

// ---- current folders and their files ------------------------------------------------------------

namespace {

// The lowest kind (1..4) marked in a play-file byte; 0 when none.
uint8_t file_kind(uint8_t byte) {
    for (uint8_t k = 1; k <= 4; ++k) {
        if ((byte & (1u << k)) != 0) return k;
    }
    return 0;
}

uint8_t other_type(uint8_t type) {
    return type == DFM_MP4_FORMAT_TYPE_AVC ? DFM_MP4_FORMAT_TYPE_MPEG4 : DFM_MP4_FORMAT_TYPE_AVC;
}

// The movie type of a folder's existing movie folder: the current type first.
bool folder_type(const DfmMovCurrentInfo& m, uint16_t folder, uint8_t* type) {
    if (in_table(m.movDirInfo.movRecDirNoTbl, folder)) {
        *type = m.movRecType;
        return true;
    }
    if (in_table(m.movDirInfo.movRecBackDirNoTbl, folder)) {
        *type = other_type(m.movRecType);
        return true;
    }
    return false;
}

void print_folder_table(uint8_t drive, const char* name, const uint8_t* table) {
    std::printf("------- dfm_MovCurrentInfo[%d]->movDirInfo.%s = [", drive, name);
    for (uint16_t f = DFM_FOLDER_MIN; f <= DFM_FOLDER_MAX; ++f) {
        if (dfm_TestBit(table, f - DFM_FOLDER_MIN)) std::printf("%03u, ", f);
    }
    std::printf("]\n");
}

void print_file_table(uint8_t drive, const char* name, const uint8_t* table) {
    std::printf("------- dfm_MovCurrentInfo[%d]->movFileInfo.%s = [", drive, name);
    for (uint32_t n = 1; n <= DFM_OBJECT_MAX; ++n) {
        if (dfm_TestBit(table, n - 1)) std::printf("%04u, ", n);
    }
    std::printf("]\n");
}

void print_rule() {
    for (int i = 0; i < 87; ++i) std::putchar('~');
    std::putchar('\n');
}

}  // namespace

void dfm_MovPrintInfo(uint8_t drive, bool always) {
    if (!dfm_CheckDrive(drive) || (!always && gb_DfmDbgDetailFlag != 1)) return;
    const DfmMovCurrentInfo& m = current_mov(drive);
    int d = drive;
    std::putchar('\n');
    print_rule();
    std::printf("======= DFM_Start DFM MOV INFO\n");
    std::printf("------- dfm_MovCurrentInfo[%d]->status = %d\n", d, m.status);
    std::printf("        [%d] = DFM_MOV_INFO_STATE_NG [%d] = DFM_MOV_INFO_STATE_OK\n", 0, 1);
    std::printf("------- dfm_MovCurrentInfo[%d]->drive = %d\n", d, m.drive);
    std::printf("------- dfm_MovCurrentInfo[%d]->mpRootStatus = %d\n", d, m.mpRootStatus);
    std::printf("        [%d] = DFM_DIRSTATE_NONE [%d] = DFM_DIRSTATE_MEDIA\n", 0, 2);
    std::printf("------- dfm_MovCurrentInfo[%d]->movRecType = %d\n", d, m.movRecType);
    std::printf("        [%d] = DFM_MP4_FORMAT_TYPE_MPEG4 [%d] = DFM_MP4_FORMAT_TYPE_AVC\n", 0, 1);
    std::printf("------- dfm_movRecFormat = %d\n", dfm_movRecFormat);
    std::printf("        [%d] = DFM_MOV_MP4_FORMAT_HD [%d] = DFM_MOV_MP4_FORMAT_SD\n", 0, 1);
    std::printf("------- dfm_MovCurrentInfo[%d]->movRecCurrentDirNo = %d\n", d, m.movRecCurrentDirNo);
    std::printf("------- dfm_MovCurrentInfo[%d]->movPlayCurrentDirNo = %d\n", d, m.movPlayCurrentDirNo);
    std::printf("------- dfm_MovCurrentInfo[%d]->movDirInfo.totalDirNum = %d\n", d, m.movDirInfo.totalDirNum);
    print_folder_table(drive, "movRecDirNoTbl", m.movDirInfo.movRecDirNoTbl);
    print_folder_table(drive, "movRecBackDirNoTbl", m.movDirInfo.movRecBackDirNoTbl);
    print_folder_table(drive, "movReptDirNoTbl", m.movDirInfo.movReptDirNoTbl);
    const DfmMovFileInfo& f = m.movFileInfo;
    print_file_table(drive, "movRecFielNoTbl", f.movRecFielNoTbl);
    std::printf("------- dfm_MovCurrentInfo[%d]->movFileInfo.movRecFielNo = [%d]\n", d, f.movRecFielNo);
    std::printf("------- dfm_MovCurrentInfo[%d]->movFileInfo.movPlayFileNoTbl = [", d);
    for (uint32_t n = 1; n <= DFM_OBJECT_MAX; ++n) {
        uint8_t byte = f.movPlayFileNoTbl[n - 1];
        if ((byte & 1) != 0) std::printf("%04u:%d, ", n, file_kind(byte));
    }
    std::printf("]\n");
    print_file_table(drive, "movProtectPlayFileNoTbl", f.movProtectPlayFileNoTbl);
    print_file_table(drive, "movReptPlayFileNoTbl", f.movReptPlayFileNoTbl);
    print_file_table(drive, "movReptPlayFileNoInfoTbl", f.movReptPlayFileNoInfoTbl);
    std::printf("------- dfm_MovCurrentInfo[%d]->movFileInfo.movPlayFielNo = [%d]\n", d, f.movPlayFielNo);
    print_rule();
    std::fflush(stdout);
}

uint32_t DFM_MovSetCurrentDir(uint8_t drive, uint8_t kind, uint16_t folder) {
    if (!dfm_CheckDrive(drive) || kind > DFM_MOV_KIND_BOTH) return DFM_ERR_ARGUMENT;
    DfmMovCurrentInfo& m = current_mov(drive);
    if (m.mpRootStatus != DFM_DIRSTATE_MEDIA) return DFM_ERR_NOT_DIR;
    bool is_rec = m.movRecCurrentDirNo == folder, is_play = m.movPlayCurrentDirNo == folder;
    bool already = kind == DFM_MOV_KIND_REC ? is_rec : kind == DFM_MOV_KIND_PLAY ? is_play : is_rec && is_play;
    if (!already) {
        uint8_t scan = kind;
        if (kind == DFM_MOV_KIND_BOTH) scan = is_play ? DFM_MOV_KIND_REC : is_rec ? DFM_MOV_KIND_PLAY : DFM_MOV_KIND_BOTH;
        uint32_t r = dfm_MovScanFolder(drive, folder, scan);
        if (r != DFM_ERR_OK) return r;
        if (kind != DFM_MOV_KIND_REC) m.movPlayCurrentDirNo = folder;
        if (kind != DFM_MOV_KIND_PLAY) m.movRecCurrentDirNo = folder;
    }
    dfm_MovPrintInfo(drive, false);
    return DFM_ERR_OK;
}

uint32_t DFM_MovRefreshDir(const void* record, uint8_t drive) {
    if (record == nullptr || !dfm_CheckDrive(drive)) return DFM_ERR_ARGUMENT;
    const DfmMovCurrentInfo& m = current_mov(drive);
    uint16_t rec = m.movRecCurrentDirNo, play = m.movPlayCurrentDirNo;
    if (m.mpRootStatus != DFM_DIRSTATE_MEDIA || rec == 0 || play == 0) return DFM_ERR_ARGUMENT;
    uint32_t r;
    if (rec == play) {
        r = dfm_MovScanFolder(drive, rec, DFM_MOV_KIND_BOTH);
    } else {
        r = dfm_MovScanFolder(drive, rec, DFM_MOV_KIND_REC);
        if (r == DFM_ERR_OK) r = dfm_MovScanFolder(drive, play, DFM_MOV_KIND_PLAY);
    }
    dfm_MovPrintInfo(drive, false);
    return r;
}

uint32_t DFM_MovGetObjectPath(const DfmObjectId* object, uint16_t kind, uint8_t type, char* path) {
    if (object == nullptr || path == nullptr || !dfm_CheckDrive(object->drive) ||
        !dfm_CheckFolderNo(object->folder, 0) || object->object > DFM_OBJECT_MAX) {
        return DFM_ERR_ARGUMENT;
    }
    char suffix[DFM_SUFFIX_LEN];
    dfm_MakeMovieSuffix(type == DFM_MP4_FORMAT_TYPE_AVC ? DFM_MP4_FORMAT_TYPE_AVC : DFM_MP4_FORMAT_TYPE_MPEG4, suffix);
    dfm_MakeMovieFolderPath(object->drive, object->folder, suffix, 1, path);
    char name[16];
    dfm_MakeObjName(object->object, 0, kind, nullptr, name);
    std::strcat(path, name);
    return DFM_ERR_OK;
}

uint32_t DFM_MovGetPlayObjectPath(uint8_t drive, uint8_t name_kind, uint16_t folder, uint16_t number, char* path) {
    if (!dfm_CheckDrive(drive) || path == nullptr || !dfm_CheckObjNo(number, 0)) return DFM_ERR_ARGUMENT;
    const DfmMovCurrentInfo& m = current_mov(drive);
    if (folder == 0 || folder != m.movPlayCurrentDirNo) return DFM_ERR_ARGUMENT;
    uint8_t type = 0;
    if (!folder_type(m, folder, &type)) return DFM_ERR_NOT_DIR;
    uint8_t byte = m.movFileInfo.movPlayFileNoTbl[number - 1];
    if ((byte & 1) == 0) return DFM_ERR_NOT_OBJNO;
    char suffix[DFM_SUFFIX_LEN];
    dfm_MakeMovieSuffix(type, suffix);
    dfm_MakeMovieFolderPath(drive, folder, suffix, 1, path);
    char name[16] = {};
    dfm_MakeMp4FileName(number, file_kind(byte), name_kind, type, name);
    std::strcat(path, name);
    return DFM_ERR_OK;
}

uint32_t DFM_MovIsObjectExist(uint8_t drive, uint16_t folder, uint16_t number) {
    if (!dfm_CheckDrive(drive) || !dfm_CheckObjNo(number, 0)) return 0;
    const DfmMovCurrentInfo& m = current_mov(drive);
    if (folder == 0 || folder != m.movPlayCurrentDirNo) return 0;
    return (m.movFileInfo.movPlayFileNoTbl[number - 1] & 1) != 0 ? 1 : 0;
}

uint32_t DFM_MovGetObjectProtect(uint8_t drive, uint16_t folder, uint16_t number, uint32_t* protect) {
    if (!dfm_CheckDrive(drive) || protect == nullptr || !dfm_CheckObjNo(number, 0)) return DFM_ERR_ARGUMENT;
    const DfmMovCurrentInfo& m = current_mov(drive);
    // The protect table holds the play folder's files only.
    if (folder == 0 || folder != m.movPlayCurrentDirNo) return DFM_ERR_ARGUMENT;
    *protect = dfm_TestBit(m.movFileInfo.movProtectPlayFileNoTbl, number - 1u) ? 1 : 0;
    return DFM_ERR_OK;
}
