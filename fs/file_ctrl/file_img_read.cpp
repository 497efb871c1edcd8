// The image cache's start, end and memory (requests 14, 15 and 16), and the object
// positions the eviction measures distances with.
#include <cstring>

#include "app/core/cmn.h"
#include "app/extif/extif_defs.h"
#include "fs/file_ctrl/file_ctrl_local.h"
#include "fs/file_ctrl/file_img.h"
#include "fs/file_ctrl/file_img_engine.h"

uint32_t file_img_ObjectPosition(uint32_t object, uint32_t* position, uint32_t* total) {
    if (position == nullptr || total == nullptr) return FILE_CTRL_ERR_PARAM;
    uint8_t drive = (object & FILE_CTRL_OBJ_DRIVE1) != 0 ? 1 : 0;
    if ((object & FILE_CTRL_OBJ_MEDIUM_MASK) != FILE_CTRL_OBJ_DRIVE0 && (object & FILE_CTRL_OBJ_MEDIUM_MASK) != FILE_CTRL_OBJ_DRIVE1)
        return FILE_CTRL_ERR_PARAM;
    FileCtrlObjectInfo info{};
    FileCtrlDriveInfo drive_info{};
    if (FILE_CTRL_GetImageObjectInfo(object, &info) != 0 || FILE_CTRL_GetDriveInfo(drive, &drive_info) != 0)
        return FILE_CTRL_ERR_NG;
    *position = info.position;
    *total = drive_info.totalFileNum;
    return FILE_CTRL_OK;
}

// ---- the cache requests (14, 15, 16), in the file server's task ---------------------------------

namespace {

constexpr uint32_t kMaxAddresses = 255;

// An address the client lends must lie wholly in one shared area: a memory block its
// 1 MiB, a header block (and any header handed over) the draw-cache header's size.
bool lent_memory_ok(uint32_t address, uint8_t kind) {
    if (address == 0) return false;
    uintptr_t logical = address;
    uint32_t length = kind == 0 ? FILE_IMG_BLOCK_SIZE : EXTIF_CACHE_HEADER_SIZE;
    int32_t area = CMN_GetConfIdByLogical(logical);
    return area >= 0 && CMN_ConfRangeValid(area, logical, length);
}

}  // namespace

void file_img_StartCacheReq(const FileCtrlMsg* msg) {
    auto r = file_ctrl_RecordOf<FileCtrlCallbackReq>(msg);
    file_ctrl_AnswerDone(r.callback, msg->id, file_img_StartEngine());
}

void file_img_EndCacheReq(const FileCtrlMsg* msg) {
    auto r = file_ctrl_RecordOf<FileCtrlCallbackReq>(msg);
    file_ctrl_AnswerDone(r.callback, msg->id, file_img_EndEngine());
}

void file_img_AddCacheMemoryReq(const FileCtrlMsg* msg) {
    auto r = file_ctrl_RecordOf<FileCtrlCacheMemoryReq>(msg);
    uint32_t result = file_img_IsActive() ? FILE_CTRL_OK : FILE_CTRL_ERR_NG;
    if (result == FILE_CTRL_OK && (r.list == nullptr || r.count == 0)) result = FILE_CTRL_ERR_NG;
    if (result == FILE_CTRL_OK) {
        uint32_t good[kMaxAddresses];
        uint32_t n = 0;
        for (uint32_t i = 0; i < r.count && i < kMaxAddresses; ++i) {
            uint32_t address = 0;
            std::memcpy(&address, static_cast<const uint8_t*>(r.list) + 4 * i, sizeof address);
            if (lent_memory_ok(address, r.kind)) good[n++] = address;
            else result = FILE_CTRL_ERR_NG;
        }
        if (n != 0 && file_img_AddMemory(good, static_cast<uint8_t>(n), r.kind) != FILE_IMG_RES_OK) {
            result = FILE_CTRL_ERR_NG;
        }
    }
    file_ctrl_AnswerDone(r.callback, msg->id, result);
}
