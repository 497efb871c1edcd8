// The 3D still draw: each image of the request is a file with a left and a right picture;
// the left picture is decoded into the left half of the image's rectangle on the external
// plane and the right one into the right half. Each image is read (left, then right; a
// thumbnail or preview first, the primary when that cannot serve) and drawn half by half
// before the next is read. Completions run in the file server's and the IPCM threads and
// only post.
#include <cstring>

#include "app/core/cmn.h"
#include "app/extif/extif_conv.h"
#include "app/extif/extif_ops.h"
#include "app/playsrv/play_still_local.h"
#include "fs/file_ctrl/file_ctrl.h"
#include "fs/file_ctrl/file_img.h"

namespace s3d_draw {

// Sources of the two halves: left 1 thumbnail, 2 primary; right 5 preview, 6 primary.
constexpr uint8_t kLeftThumb = 1, kLeftPrimary = 2, kRightPreview = 5, kRightPrimary = 6;
constexpr uint32_t kMinWidth = 16, kMaxWidth = 7152, kMinHeight = 8, kMaxHeight = 3056;
constexpr uint32_t kRetriesMax = 40;  // busy answers of one read before the image fails

struct State {
    PlayDrawImagesReq req;
    uint32_t index;       // the image read and drawn
    uint8_t left_source, right_source;
    bool right;           // the right picture is being read or drawn
    CacheHeader* block;   // the image's block once read
    uint32_t reads;       // reads into the block
    uint32_t busy;        // busy answers of the read running
    bool running;
};
State S;

const uint8_t* bytes(const CacheHeader* block) { return reinterpret_cast<const uint8_t*>(block); }

// The picture a source names in the block.
STL_ImgInfo picture_of(const CacheHeader* block, uint8_t source) {
    switch (source) {
        case kLeftThumb: return block->parse_data.thm_img;
        case kLeftPrimary: return block->parse_data.pri_img;
        case kRightPreview: return play_still_RightPreview(block);
        case kRightPrimary: return play_still_RightPrimary(block);
        default: return STL_ImgInfo{};
    }
}


bool in_3d_limits(const STL_ImgInfo& p) {
    return p.width >= kMinWidth && p.width <= kMaxWidth && p.height >= kMinHeight && p.height <= kMaxHeight;
}

uint8_t read_flags(uint8_t source) {
    switch (source) {
        case kLeftThumb: return FILE_IMG_THM;
        case kLeftPrimary: return FILE_IMG_PRI;
        case kRightPreview: return FILE_IMG_SCN_R;
        default: return FILE_IMG_PRI_R;
    }
}

void release() {
    if (S.block != nullptr && S.reads != 0) {
        uint32_t object = S.req.images[S.index].object;
        for (uint32_t i = 0; i < S.reads; ++i) {
            FileCtrlFreeImageReq req{object, nullptr};
            uint32_t id = 0;
            FILE_CTRL_FreeImageMemory(&req, &id);
        }
    }
    S.block = nullptr;
    S.reads = 0;
}

int32_t decode_cb(void* data, uint32_t, ExtifCmdDesc*) {
    uint8_t result = data != nullptr ? *static_cast<const uint8_t*>(data) : uint8_t{1};
    return play_still_Post(PLAY_CMD_S3D_DRAW_DECODE_DONE, &result, sizeof result) == 0 ? 0 : 10;
}

void client(uint32_t event, PlayImageSlot* slot) {
    PlayClientEvent e{event, slot, nullptr};
    if (S.req.client != nullptr) S.req.client(&e);
}

void next_image();

// The image ends: its result to the client, its block back, the next image.
void finish(int32_t result) {
    uint32_t object = S.req.images[S.index].object;
    PlayImageSlot slot{result, result == 0 ? S.block : nullptr, object, result == 0 ? play_still_OwnCamera(S.block) : 0};
    client(PLAY_EVENT_COMP_DRAW, &slot);
    release();
    ++S.index;
    next_image();
}

void read_step() {
    uint32_t object = S.req.images[S.index].object;
    uint8_t status = 0;
    if (FILE_CTRL_GetObjectStatus(object, &status) != 0 || (status != 1 && status != 2)) {
        finish(PLAY_ERR_NG);
        return;
    }
    if (status == 1) {
        auto* header = static_cast<CacheHeader*>(EXTIF_PLAY_GetCacheHeader());
        if (header == nullptr) {
            finish(PLAY_ERR_NG);
            return;
        }
        header->dcf_obj_no = object;
        ExtifCacheReq send{header, play_still_BlockPictureCb<PLAY_CMD_S3D_DRAW_PICTURE_DONE>};
        if (EXTIF_PLAY_GetPicture(&send) != 0) finish(PLAY_ERR_NG);
        return;
    }
    FileCtrlGetImageReq read{object, read_flags(S.right ? S.right_source : S.left_source),
                             play_still_BlockFileCb<PLAY_CMD_S3D_DRAW_FILE_DONE>};
    uint32_t id = 0;
    if (FILE_CTRL_GetImage(&read, &id) != 0) finish(PLAY_ERR_FILE_BUSY);
}

void draw_half();

// A read that came back: the file must hold two pictures, and the picture must serve; a
// thumbnail or preview of 640 x 480 (or outside the limits) is read again as the primary.
void read_done(CacheHeader* block) {
    S.block = block;
    ++S.reads;
    S.busy = 0;
    if (play_still_PictureCount(block) != 2) {
        finish(PLAY_ERR_NG);
        return;
    }
    uint8_t& source = S.right ? S.right_source : S.left_source;
    STL_ImgInfo p = picture_of(block, source);
    if (source == kLeftThumb || source == kRightPreview) {
        if ((p.width == 640 && p.height == 480) || !in_3d_limits(p)) {
            if (!in_3d_limits(picture_of(block, S.right ? kRightPrimary : kLeftPrimary))) {
                finish(PLAY_ERR_NG);
                return;
            }
            source = source == kLeftThumb ? kLeftPrimary : kRightPrimary;
            read_step();
            return;
        }
    } else if (!in_3d_limits(p)) {
        finish(PLAY_ERR_NG);
        return;
    }
    if (!S.right) {
        S.right = true;  // the right picture of the same image
        read_step();
        return;
    }
    S.right = false;
    draw_half();
}

void next_image() {
    if (S.index >= S.req.count) {
        S.running = false;
        client(PLAY_EVENT_COMP, nullptr);
        return;
    }
    S.left_source = kLeftThumb;
    S.right_source = kRightPreview;
    S.right = false;
    S.busy = 0;
    read_step();
}

int32_t build_param(const PlayDrawImagesReq* req, uint32_t index, uint8_t source, bool right, CacheHeader* block);

void draw_half() {
    uint8_t source = S.right ? S.right_source : S.left_source;
    if (build_param(&S.req, S.index, source, S.right, S.block) != 0) {
        finish(PLAY_ERR_NG);
        return;
    }
    ExtifCacheReq send{S.block, decode_cb};
    if (EXTIF_PLAY_DecDrawYuv(&send) != 0) finish(PLAY_ERR_NG);
}


int32_t build_param(const PlayDrawImagesReq* req, uint32_t index, uint8_t source, bool right, CacheHeader* block) {
    if (req == nullptr || block == nullptr || req->images == nullptr || index >= req->count) return 1;
    if (req->output != PLAY_OUTPUT_EXTERNAL) return 1;  // side by side exists only outside
    STL_ImgInfo picture = picture_of(block, source);
    uint8_t select = source == kLeftThumb ? 2 : source == kLeftPrimary ? 0 : source == kRightPreview ? 4 : 3;
    uint32_t width = picture.width, height = picture.height;
    if (!play_still_InLimits(width, height)) return 1;
    DecParamArea& p = block->dec_param;
    std::memset(p.work, 0, sizeof p.work);
    uint8_t rotation = play_still_Rotation(req->rotate, block->parse_data.pri_img.orien);
    play_still_SetSource(&p, rotation, select, width, height);
    play_still_PutRect(p.ext_crop, 0, 0, width, height);
    play_still_PlaneSize(req->ext_plane_width, req->ext_plane_height, rotation, &p.ext_plane_width, &p.ext_plane_height);
    bool quarter = rotation == DEC_ROT_90 || rotation == DEC_ROT_270;
    uint32_t shown_w = quarter ? height : width, shown_h = quarter ? width : height;
    const uint16_t* rect = req->images[index].ext;
    PlayFit f = play_still_Fit(rect, rect[2], 1.0f, shown_w, shown_h);
    // Never enlarged: a picture smaller than the rectangle stays one to one.
    uint32_t w = f.w, h = f.h;
    if (f.w >= shown_w && f.h >= shown_h) {
        w = shown_w;
        h = shown_h;
    }
    uint32_t x = rect[0] + (rect[2] > w ? (rect[2] - w) / 2 : 0);
    uint32_t y = rect[1] + (rect[3] > h ? (rect[3] - h) / 2 : 0);
    // Side by side: half the width, the right half behind the plane's middle.
    w = play_still_DownEven(w / 2);
    x = play_still_DownEven(right ? x / 2 + req->ext_plane_width / 2u : x / 2);
    play_still_ScaleBelowFullHd(req->ext_plane_width, req->ext_plane_height, &x, &y, &w, &h);
    play_still_PutRect(p.ext_dst, x, y, w, h);
    p.dest = DEC_DEST_EXTERNAL;
    p.flag40 = req->word12 == 1 ? 1 : 0;
    p.byte108 = 0;
    p.byte109 = 0;
    play_still_Tone(&p);  // bytes 112 and 116 are 0 in it
    return 0;
}

int32_t draw_image(const PlayDrawImagesReq* req) {
    if (S.running) return PLAY_ERR_BUSY;
    if (req == nullptr || req->client == nullptr || req->images == nullptr || req->count == 0 ||
        req->count > PLAY_STILL_SLOTS) {
        return PLAY_ERR_PARAM;
    }
    S = State{};
    S.req = *req;
    S.running = true;
    if (play_still_Post(PLAY_CMD_S3D_DRAW, nullptr, 0) != 0) {
        S.running = false;
        return PLAY_ERR_NG;
    }
    return PLAY_OK;
}

void command(uint32_t cmd, const uint8_t* payload) {
    if (!S.running) return;
    switch (cmd) {
        case PLAY_CMD_S3D_DRAW: next_image(); return;
        case PLAY_CMD_S3D_DRAW_READ: read_step(); return;
        case PLAY_CMD_S3D_DRAW_FILE_DONE:
        case PLAY_CMD_S3D_DRAW_PICTURE_DONE: {
            PlayFileReadMsg msg{};
            std::memcpy(&msg, payload, sizeof msg);
            if (msg.result == 0 && msg.block != nullptr) {
                if (cmd == PLAY_CMD_S3D_DRAW_PICTURE_DONE) {
                    // The companion hands over both pictures at once.
                    S.block = msg.block;
                    S.right = false;
                    draw_half();
                    return;
                }
                read_done(msg.block);
                return;
            }
            // Busy: once more a little later; a picture that cannot be read falls back to the
            // primary, a primary that cannot be read fails the image.
            if (msg.result == FILE_CTRL_ERR_STATE && ++S.busy < kRetriesMax) {
                CMN_DlyTsk(PLAY_BUSY_RETRY_MS);
                play_still_Post(PLAY_CMD_S3D_DRAW_READ, nullptr, 0);
                return;
            }
            uint8_t& source = S.right ? S.right_source : S.left_source;
            if (source == kLeftThumb || source == kRightPreview) {
                source = source == kLeftThumb ? kLeftPrimary : kRightPrimary;
                read_step();
                return;
            }
            finish(PLAY_ERR_NG);
            return;
        }
        case PLAY_CMD_S3D_DRAW_DECODE_DONE: {
            uint8_t result = payload[0];
            if (result != 0) {
                // The thumbnail or preview did not decode: the primary of that half instead.
                uint8_t& source = S.right ? S.right_source : S.left_source;
                if (source == kLeftThumb || source == kRightPreview) {
                    source = source == kLeftThumb ? kLeftPrimary : kRightPrimary;
                    draw_half();
                    return;
                }
                finish(PLAY_ERR_NG);
                return;
            }
            if (!S.right) {
                S.right = true;
                draw_half();
                return;
            }
            finish(PLAY_OK);
            return;
        }
        default: return;
    }
}

}  // namespace s3d_draw

int32_t play_still_BuildS3DParam(const PlayDrawImagesReq* req, uint32_t index, uint8_t source, bool right,
                                 CacheHeader* block) {
    return s3d_draw::build_param(req, index, source, right, block);
}
int32_t PLAY_STILL_DrawS3DImage(const PlayDrawImagesReq* req) { return s3d_draw::draw_image(req); }
void play_still_S3DDrawCommand(uint32_t command, const uint8_t* payload) { s3d_draw::command(command, payload); }
