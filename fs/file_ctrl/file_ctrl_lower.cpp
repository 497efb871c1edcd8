// The glue of the file server's handlers to the file manager and the DCF file manager: the
// drive conversions, the step traces, and the results mapped with a site number each. An
// asynchronous glue keeps the lower handle in the node of the request it runs for, so its
// response finds the node.
#include <cstring>

#include "app/sys/sys_rtc.h"
#include "fs/file_ctrl/file_ctrl_local.h"

namespace {

void keep_handle(uint32_t id, uint32_t handle) {
    if (id != 1) file_ctrl_SetReqHandle(FILE_KEY_ID, id, handle);
}

// The timing print wants the unused descriptors' sizes 0, so that their sum is the transfer.
FmgrFileReq prepared(const FmgrFileReq* req) {
    FmgrFileReq out = *req;
    for (uint32_t i = req->block_count; i < FMGR_MAX_BLOCKS && req->blocks != nullptr; ++i) req->blocks[i].size = 0;
    return out;
}

}  // namespace

uint8_t file_ctrl_ToFmgrDrive(uint8_t drive) { return drive == 0 ? FMGR_DRIVE_VX : drive == 1 ? FMGR_DRIVE_SD : 0; }

uint8_t file_ctrl_ToDfmDrive(uint8_t drive) { return drive <= 1 ? drive : 2; }

uint8_t file_ctrl_ToDpofDateForm(uint8_t type) {
    switch (type) {
    case 0: return DFM_DPOF_DATE_NONE;
    case 2: return DFM_DPOF_DATE_MONTH_NAME;
    case 4: return DFM_DPOF_DATE_DAY_FIRST;
    case 8: return DFM_DPOF_DATE_YEAR_FIRST;
    default: return 3;  // no form: the jobs go without their dates
    }
}

uint32_t file_ctrl_DrivePrefix(uint8_t drive, char* out) {
    if (out == nullptr) return FILE_CTRL_ERR_PARAM;
    out[0] = drive == 1 ? 'B' : 'A';
    out[1] = ':';
    out[2] = '/';
    out[3] = '\0';
    return FILE_CTRL_OK;
}

void file_ctrl_DateNow(FmgrDateTime* out) {
    *out = FmgrDateTime{};
    SysRtcDateTime now{};
    if (SYS_RTC_GetDateTime(&now) != 0) return;
    *out = FmgrDateTime{now.year, now.month, now.day, now.hour, now.minute, now.second};
}

// ---- the file manager ------------------------------------------------------------------------------

uint32_t file_ctrl_SendReadReq(const FmgrFileReq* req, uint32_t id) {
    if (req == nullptr) return FILE_CTRL_ERR_PARAM;
    file_log_TraceFmgrStep(0x8F000011, id);
    FmgrFileReq r = prepared(req);
    uint32_t handle = 0;
    int32_t lower = Fmgr_ReadFileReq(&r, &handle);
    if (lower == FMGR_OK) keep_handle(id, handle);
    return file_ctrl_ConvResult(uint32_t(lower), 61);
}

uint32_t file_ctrl_SendWriteReq(const FmgrFileReq* req, uint32_t id) {
    if (req == nullptr) return FILE_CTRL_ERR_PARAM;
    file_log_TraceFmgrStep(0x8F000012, id);
    FmgrFileReq r = prepared(req);
    uint32_t handle = 0;
    int32_t lower = Fmgr_WriteFileReq(&r, &handle);
    if (lower == FMGR_OK) keep_handle(id, handle);
    return file_ctrl_ConvResult(uint32_t(lower), 62);
}

uint32_t file_ctrl_SendRemoveOneReq(const char* path, FmgrCallback callback, uint32_t id) {
    file_log_TraceFmgrStep(0x8F000014, id);
    FmgrPathParam p{path, callback};
    uint32_t handle = 0;
    int32_t lower = Fmgr_Remove(&p, &handle);
    if (lower == FMGR_OK) keep_handle(id, handle);
    return file_ctrl_ConvResult(uint32_t(lower), 64);
}

uint32_t file_ctrl_SendMkForlderReq(const char* path, const FmgrDateTime* date, FmgrCallback callback, uint32_t id) {
    file_log_TraceFmgrStep(0x8F000015, id);
    FmgrMkdirParam p{path, date, callback};
    uint32_t handle = 0;
    int32_t lower = Fmgr_Mkdir(&p, &handle);
    if (lower == FMGR_OK) keep_handle(id, handle);
    return file_ctrl_ConvResult(uint32_t(lower), 65);
}

uint32_t file_ctrl_SendFormatReq(uint8_t drive, uint8_t mode, FmgrCallback callback, uint32_t id) {
    file_log_TraceFmgrStep(0x8F000019, id);
    // The file manager's mode: 0 quick, 1 full.
    FmgrFormatParam p{file_ctrl_ToFmgrDrive(drive), uint8_t(mode == 1 ? 0 : 1), callback};
    uint32_t handle = 0;
    int32_t lower = Fmgr_Format(&p, &handle);
    if (lower == FMGR_OK) keep_handle(id, handle);
    return file_ctrl_ConvResult(uint32_t(lower), 69);
}

uint32_t file_ctrl_SendMountReq(uint8_t drive, uint8_t type, FmgrCallback callback, uint32_t* handle) {
    file_log_TraceFmgrStep(0x8F00001A, drive);
    uint32_t fmgr_type = type == 1 ? 1 : type == 3 ? 2 : 0;
    if (fmgr_type == 0) return FILE_CTRL_ERR_PARAM;
    FmgrMountParam p{fmgr_type, file_ctrl_ToFmgrDrive(drive), callback};
    return file_ctrl_ConvResult(uint32_t(Fmgr_Mount(&p, handle)), 70);
}

uint32_t file_ctrl_SendUnmountReq(uint8_t drive, uint8_t type, FmgrCallback callback, uint32_t* handle) {
    file_log_TraceFmgrStep(0x8F00001B, drive);
    uint32_t fmgr_type = type == 1 ? 4 : type == 2 ? 2 : 1;
    FmgrUnmountParam p{fmgr_type, file_ctrl_ToFmgrDrive(drive), callback};
    return file_ctrl_ConvResult(uint32_t(Fmgr_Unmount(&p, handle)), 71);
}

uint32_t file_ctrl_SendForceUnmountReq(uint8_t drive, FmgrCallback callback, uint32_t* handle) {
    file_log_TraceFmgrStep(0x8F00001C, drive);
    FmgrEjectParam p{file_ctrl_ToFmgrDrive(drive), callback};
    return file_ctrl_ConvResult(uint32_t(Fmgr_Eject(&p, handle)), 77);
}

uint32_t file_ctrl_GetFreeInfo(FmgrFreeSpace* out) {
    return file_ctrl_ConvResult(uint32_t(Fmgr_GetFreeInfo(0, out)), 72);
}

uint32_t file_ctrl_GetDriveFree(uint8_t drive, FmgrFreeSpace* out) {
    return file_ctrl_ConvResult(uint32_t(Fmgr_GetDriveInfo(file_ctrl_ToFmgrDrive(drive), out)), 216);
}

uint32_t file_ctrl_GetFreeInfoUpdated(uint8_t drive, FmgrFreeSpace* out) {
    return file_ctrl_ConvResult(uint32_t(Fmgr_GetFreeInfoUpdated(file_ctrl_ToFmgrDrive(drive), out)), 241);
}

uint32_t file_ctrl_SyncDrives() { return file_ctrl_ConvResult(uint32_t(Fmgr_SyncDrives()), 91); }

uint32_t file_ctrl_GetMediaInfo(uint8_t drive, uint32_t* state, uint32_t* type, uint32_t* rate, uint8_t* extra) {
    FmgrMediaInfo info{};
    int32_t lower = Fmgr_GetMediaInfo(file_ctrl_ToFmgrDrive(drive), &info);
    if (lower != FMGR_OK) info = FmgrMediaInfo{};
    if (state != nullptr) file_ctrl_ConvMediaState(info.flags, state);
    if (type != nullptr) *type = info.type;
    if (rate != nullptr) *rate = info.rate;
    if (extra != nullptr) *extra = uint8_t(info.extra);
    return lower == FMGR_OK ? FILE_CTRL_OK : FILE_CTRL_ERR_NG;
}

bool file_ctrl_MountedDriveIsSd() {
    int32_t drive = 0;
    return Fmgr_GetMountedDrive(&drive) == FMGR_OK && drive == FMGR_DRIVE_SD;
}

// ---- the DCF file manager ------------------------------------------------------------------------

uint32_t file_ctrl_DFMStart(uint8_t drive, uint16_t folder, DfmCallback callback, uint32_t* handle) {
    file_log_TraceDfmStep(0x8F000003, uint32_t(drive) << 16 | folder);
    DfmStartParam p{folder, file_ctrl_ToDfmDrive(drive), 0, callback};
    uint32_t dummy = 0;
    return file_ctrl_ConvResult(DFM_Start(&p, handle != nullptr ? handle : &dummy), 32);
}

uint32_t file_ctrl_SendForlderInitReq(uint8_t drive, uint16_t folder, uint8_t lock_kind, DfmCallback callback,
                                      uint32_t id) {
    file_log_TraceDfmStep(0x8F000001, uint32_t(drive) << 16 | folder);
    DfmDirAtParam p{folder, file_ctrl_ToDfmDrive(drive), callback, lock_kind};
    uint32_t handle = 0;
    uint32_t lower = DFM_DirGetDirAt(&p, &handle);
    if (lower == DFM_ERR_OK) keep_handle(id, handle);
    return file_ctrl_ConvResult(lower, 17);
}

uint32_t file_ctrl_SetFolderType(uint8_t drive, uint32_t form, DfmCallback callback, uint32_t id) {
    file_log_TraceDfmStep(0x8F000002, uint32_t(drive) << 16 | form);
    DfmFolderFormParam p{file_ctrl_ToDfmDrive(drive), form, callback};
    uint32_t handle = 0;
    uint32_t lower = DFM_SetFolderForm(&p, &handle);
    if (lower == DFM_ERR_OK) keep_handle(id, handle);
    return file_ctrl_ConvResult(lower, 28);
}

uint32_t file_ctrl_GetObjectList(uint32_t start, int16_t offset, uint16_t count, DfmObjectEntry* out,
                                 DfmCallback callback, uint32_t id) {
    DfmObjectId o = file_img_DfmObject(start);
    DfmObjInfoParam p{o.folder, o.object, o.drive, out, offset, count, callback, DFM_LOCK_KIND_PLAY};
    uint32_t handle = 0;
    uint32_t lower = DFM_ObjGetObjectInfo(&p, &handle);
    if (lower == DFM_ERR_OK) keep_handle(id, handle);
    return file_ctrl_ConvResult(lower, 19);
}
