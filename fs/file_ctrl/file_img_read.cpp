// The image read requests of the playback side. The image file engine's reads (requests 8
// and 9 in the file server's task) are not served yet: a get-image request is refused at
// its entry, so that the still-play server fails the image and goes on with the next one.
#include "fs/file_ctrl/file_img.h"

int32_t FILE_CTRL_GetImage(const FileCtrlGetImageReq* req, uint32_t* id) {
    if (req == nullptr || id == nullptr || (req->parts & FILE_IMG_ALL) == 0) return FILE_CTRL_ERR_PARAM;
    return FILE_CTRL_ERR_NG;
}

int32_t FILE_CTRL_FreeImageMemory(const FileCtrlFreeImageReq* req, uint32_t* id) {
    if (req == nullptr || id == nullptr) return FILE_CTRL_ERR_PARAM;
    return FILE_CTRL_ERR_NG;
}
