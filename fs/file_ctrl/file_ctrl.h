// File server: its task.
#pragma once

#include <cstdint>

void tsk_file();

// The file server's debug menu on the test FIFO: (argument count, arguments).
int32_t FILE_CTRL_DbgMenu(int32_t argc, const char* const* argv);

// The wireless-card server's debug menu on the test FIFO: (argument count, arguments).
int32_t EFSrv_DbgMenu(int32_t argc, const char* const* argv);

// ---- what the mode task asks of it -------------------------------------------------------------
// Until the server is built its requests answer at once, in the caller's thread, with a new
// request id (file_ctrl_standin.cpp); the card found in the Vexa Card slot at the task's
// start is mounted through the file manager.

// What a request's completion gets: its request id and result (0 ok).
struct FileCtrlResult {
    uint32_t request_id;
    uint32_t result;
};
using FileCtrlCompletion = int32_t (*)(const FileCtrlResult* result);
using FileCtrlModuleCallback = int32_t (*)(int32_t module);  // module 11

int32_t FILE_CTRL_ReqPreOff(FileCtrlModuleCallback completion);
int32_t FILE_CTRL_ReqPreOffCancel(FileCtrlModuleCallback completion);
int32_t FILE_CTRL_ReqOff(FileCtrlModuleCallback completion);
int32_t FILE_CTRL_ReqResume(FileCtrlModuleCallback completion);
// Requests 14 and 15; 3 for a null argument, else the posting result.
int32_t FILE_CTRL_ReqCacheStart(FileCtrlCompletion completion, uint32_t* out_id);
int32_t FILE_CTRL_ReqCacheStop(FileCtrlCompletion completion, uint32_t* out_id);

struct FileCtrlListReq {
    void* list;
    uint8_t count;
    uint8_t kind;
    FileCtrlCompletion completion;
};
int32_t FILE_CTRL_ReqList(const FileCtrlListReq* record, uint32_t* out_id);

struct FileCtrlMediaReq {
    uint32_t mode;  // 1 media start, 0 media stop
    FileCtrlCompletion completion;
};
int32_t FILE_CTRL_ReqMedia(const FileCtrlMediaReq* record, uint32_t* out_id);

struct FileCtrlSlotReq {
    uint8_t slot;  // 0 card slot A, 1 card slot B
    FileCtrlCompletion completion;
};
// 3 for a null record, else the posting result; the id is written when out_id is given.
int32_t FILE_CTRL_ReqChangeSlot(const FileCtrlSlotReq* record, uint32_t* out_id);

void FILE_CTRL_PrepareUsb();

// The drive-information record (fields the mode task reads: the media byte at byte 6, the
// media word at byte 8, the file-system code at byte 12).
struct FileCtrlDriveInfo {
    uint8_t present;
    uint8_t status;
    uint8_t reserved[4];
    uint8_t media;
    uint8_t reserved2;
    uint32_t media_word;
    uint16_t fs_code;
    uint8_t reserved3[2];
};
static_assert(sizeof(FileCtrlDriveInfo) == 16, "the drive-information record is 16 bytes");
// 0 on success, 3 for bad arguments, another code when the drive has no information.
int32_t FILE_CTRL_GetDriveInfoForResume(int32_t drive, FileCtrlDriveInfo* out);
