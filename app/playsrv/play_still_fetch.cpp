// The single fetch: one object's preview data from the file (or the companion's picture
// cache) handed to the client, which must take what it needs during the call; a block from
// the file goes back right after.
#include <cstring>

#include "app/core/cmn.h"
#include "app/extif/extif_conv.h"
#include "app/extif/extif_ops.h"
#include "app/playsrv/play_still_local.h"
#include "fs/file_ctrl/file_img.h"

// Both reads here choose their route by the object's status: 1 asks the companion, 2 asks the file
// server for the FILE_IMG_SCN picture. For the single fetch, a request is copied into the shared
// state and a command posted; the start step issues the read, the completion posts {block,
// result}, and the done step reports to the client and clears the state. The state word guards
// this path: a request needs 0, and a completion is dropped unless it is 2. The panorama read
// bypasses that state and keeps just its client, who frees the block by a separate call.
PlayFetch play_still_fetch;

namespace {

PlayFetch& F = play_still_fetch;
// The client of the panorama's header data; the block stays its own until it is freed.
PlayMagCacheFn s_mag_client = nullptr;

using FetchMsg = PlayFileReadMsg;

void file_cb(const void* completion) {
    if (completion == nullptr || F.state != 2) return;
    const auto* done = static_cast<const FileCtrlImageDone*>(completion);
    FetchMsg msg{done->header, done->result};
    play_still_Post(PLAY_CMD_FETCH_FILE_DONE, &msg, sizeof msg);
}

// Answers 0 once the result is posted, and 10 when there is no data, no fetch is reading or the
// post fails.
int32_t fetch_picture_cb(void* data, uint32_t, ExtifCmdDesc*) {
    if (data == nullptr || F.state != 2) return 10;
    const auto* done = static_cast<const ExtifPictureCmp*>(data);
    FetchMsg msg{reinterpret_cast<CacheHeader*>(done->cacheAddr), done->errCode};
    return play_still_Post(PLAY_CMD_FETCH_PICTURE_DONE, &msg, sizeof msg) == 0 ? 0 : 10;
}

// Ends the fetch on each path. The state stays non-zero during the client's call, so a new request
// made from inside it gets PLAY_ERR_BUSY. The event points into F.result, which the clear at the
// end wipes.
void report_fetch(int32_t code, CacheHeader* block, bool from_file) {
    F.state = code == 0 ? 3 : code == PLAY_ERR_CANCEL ? 7 : 4;
    F.result = PlayGetImageResult{code, code == 0 ? block : nullptr, F.req.object,
                                  code == 0 ? play_still_OwnCamera(block) : 0};
    PlayGetImageEvent event{code == PLAY_ERR_CANCEL ? 1u : 0u, &F.result};
    if (F.req.client != nullptr) F.req.client(&event);
    // Freed after the client's call, which may still read the block. A companion block did not
    // come from the file server's image memory and is not given back.
    if (code == 0 && from_file && block != nullptr) {
        FileCtrlFreeImageReq req{F.req.object, nullptr};
        uint32_t id = 0;
        FILE_CTRL_FreeImageMemory(&req, &id);
    }
    play_still_ClearFetch();
}

}  // namespace

int32_t PLAY_STILL_ReqGetImage(const PlayGetImageReq* req) {
    if (F.state != 0) return PLAY_ERR_BUSY;
    if (req == nullptr || req->client == nullptr) return PLAY_ERR_PARAM;
    F.req = *req;
    // Set before the post: written afterwards, it could overwrite the 2 of a start step that had
    // already run, and the completion would be dropped.
    F.state = 1;
    if (play_still_Post(PLAY_CMD_FETCH, nullptr, 0) != 0) {
        F.state = 0;
        return PLAY_ERR_NG;
    }
    return PLAY_OK;
}

void play_still_ClearFetch() {
    F.req = PlayGetImageReq{SRV_PLAY_STILL, nullptr, 0};
    F.cancel = 0;
    F.pending_id = 0;
    F.result = PlayGetImageResult{};
    // Last, because a request is accepted as soon as this reads 0 and later clearing would wipe
    // its copy.
    F.state = 0;
}

void play_still_FetchStart() {
    if (F.cancel != 0) {
        report_fetch(PLAY_ERR_CANCEL, nullptr, false);
        return;
    }
    uint8_t status = 0;
    if (FILE_CTRL_GetObjectStatus(F.req.object, &status) != 0) status = 0;
    int32_t code = PLAY_ERR_NG;
    // Set before either read is issued, since both completions ignore a result in any other state.
    F.state = 2;
    if (status == 1) {
        auto* header = static_cast<CacheHeader*>(EXTIF_PLAY_GetCacheHeader());
        // Id 0 marks a companion read, which FetchCancel tests for.
        F.pending_id = 0;
        if (header != nullptr) {
            header->dcf_obj_no = F.req.object;
            ExtifCacheReq send{header, fetch_picture_cb};
            if (EXTIF_PLAY_GetPicture(&send) == 0) return;
        }
    } else if (status == 2) {
        FileCtrlGetImageReq req{F.req.object, FILE_IMG_SCN, file_cb};
        uint32_t id = 0;
        int32_t result = FILE_CTRL_GetImage(&req, &id);
        if (result == 0) {
            F.pending_id = id;
            return;
        }
        code = play_still_MapFileResult(static_cast<uint32_t>(result));
    }
    report_fetch(code == PLAY_OK ? PLAY_ERR_NG : code, nullptr, false);
}

void play_still_FetchFileDone(const uint8_t* payload) {
    FetchMsg msg{};
    std::memcpy(&msg, payload, sizeof msg);
    int32_t code = play_still_MapFileResult(msg.result);
    // Result 16, for example, maps to busy: the task waits 50 ms and posts the fetch again. State
    // 1 lets a cancel be noted meanwhile, and FetchStart then reports it instead of reading.
    if (code == PLAY_ERR_FILE_BUSY) {
        CMN_DlyTsk(PLAY_BUSY_RETRY_MS);
        F.state = 1;
        play_still_Post(PLAY_CMD_FETCH, nullptr, 0);
        return;
    }
    if (code == 0 && msg.block == nullptr) code = PLAY_ERR_NG;
    report_fetch(code, msg.block, true);
}

void play_still_FetchPictureDone(const uint8_t* payload) {
    FetchMsg msg{};
    std::memcpy(&msg, payload, sizeof msg);
    bool failed = msg.result != 0 || msg.block == nullptr;
    report_fetch(failed ? PLAY_ERR_NG : PLAY_OK, msg.block, false);
}

// In state 1 the flag is enough, as FetchStart checks it. In state 2 the read's own completion
// still has to end the fetch.
void play_still_FetchCancel() {
    if (F.cancel != 0) return;
    if (F.state == 1) {
        F.cancel = 1;
    } else if (F.state == 2) {
        F.cancel = 1;
        if (F.pending_id == 0) FILE_CTRL_CancelOperate(0);
    }
}

namespace {

void mag_file_cb(const void* completion) {
    if (completion == nullptr) return;
    const auto* done = static_cast<const FileCtrlImageDone*>(completion);
    // The block is nulled on failure because MagCacheDone hands on the block alone, so null is how
    // the client learns of it.
    FetchMsg msg{done->result == FILE_CTRL_OK ? done->header : nullptr, done->result};
    play_still_Post(PLAY_CMD_MAG_FILE_DONE, &msg, sizeof msg);
}

int32_t mag_picture_cb(void* data, uint32_t, ExtifCmdDesc*) {
    if (data == nullptr) return 10;
    const auto* done = static_cast<const ExtifPictureCmp*>(data);
    FetchMsg msg{done->errCode == 0 ? reinterpret_cast<CacheHeader*>(done->cacheAddr) : nullptr, done->errCode};
    return play_still_Post(PLAY_CMD_MAG_PICTURE_DONE, &msg, sizeof msg) == 0 ? 0 : 10;
}

void noop_cb(const void*) {}

}  // namespace

int32_t PLAY_PANORAMA_GetMagCache(uint32_t object, PlayMagCacheFn client) {
    // One client is held at a time: a later call replaces it, and a completion goes to whichever
    // is stored then.
    s_mag_client = client;
    uint8_t status = 0;
    if (FILE_CTRL_GetObjectStatus(object, &status) != 0) {
        if (client != nullptr) client(nullptr);
        return PLAY_ERR_FILE_BUSY;
    }
    if (status == 1) {
        auto* header = static_cast<CacheHeader*>(EXTIF_PLAY_GetCacheHeader());
        if (header == nullptr) return PLAY_OK;
        header->dcf_obj_no = object;
        ExtifCacheReq send{header, mag_picture_cb};
        EXTIF_PLAY_GetPicture(&send);  // a picture command that cannot be sent is not reported
        return PLAY_OK;
    }
    if (status != 2) return PLAY_ERR_NG;
    FileCtrlGetImageReq req{object, FILE_IMG_SCN, mag_file_cb};
    uint32_t id = 0;
    if (FILE_CTRL_GetImage(&req, &id) != 0) {
        if (client != nullptr) client(nullptr);
        return PLAY_ERR_FILE_BUSY;
    }
    return PLAY_OK;
}

// Object 0 counts as nothing to free. Otherwise the file server's own result is returned,
// unmapped.
int32_t PLAY_PANORAMA_FreeMagCache(uint32_t object) {
    if (object == 0) return PLAY_OK;
    FileCtrlFreeImageReq req{object, noop_cb};
    uint32_t id = 0;
    return FILE_CTRL_FreeImageMemory(&req, &id);
}

void play_still_MagCacheDone(uint32_t, const uint8_t* payload) {
    FetchMsg msg{};
    std::memcpy(&msg, payload, sizeof msg);
    if (s_mag_client != nullptr) s_mag_client(msg.block);
}
