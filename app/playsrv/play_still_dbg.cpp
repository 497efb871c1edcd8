// The still-play server's serial debug menu, "Player Menu Table" (top-level command
// "playsrv"): the pre-off requests, the panorama's header data and test draws. Its banner
// and the pre-off texts go through the debug print hook, which prints nothing in this
// build; the test commands print to the standard output.
#include <cstdio>
#include <cstring>

#include "app/extif/extif.h"
#include "app/extif/extif_conv.h"
#include "app/extif/extif_ops.h"
#include "app/playsrv/play_still.h"
#include "app/sys/sys_dbg.h"
#include "fs/file_ctrl/file_ctrl.h"
#include "platform/bytes/byte_order.h"

namespace {

const char* event_name(uint32_t event) {
    switch (event) {
    case PLAY_EVENT_COMP: return "PLAY_EVENT_COMP";
    case PLAY_EVENT_CANCEL_END: return "PLAY_EVENT_CANCEL_END";
    case PLAY_EVENT_GET_CACHE: return "PLAY_EVENT_GET_CACHE";
    case PLAY_EVENT_COMP_DRAW: return "PLAY_EVENT_COMP_DRAW";
    default: return "default(FATAL ERROR !!)";
    }
}

// The test draws' client: each event with its slot's result and own-camera flag, and the
// zoom result with the final event of a zoom draw.
void test_DrawReqCB(const PlayClientEvent* e) {
    if (e->slot != nullptr) {
        std::printf("[TESTCMD] %s object=0x%08x result=%d own=%u\n", event_name(e->event), e->slot->object,
                    e->slot->result, e->slot->own_camera);
    } else {
        std::printf("[TESTCMD] %s\n", event_name(e->event));
    }
    if (e->data != nullptr) {
        const auto* z = static_cast<const PlayZoomResult*>(e->data);
        std::printf("[TESTCMD] zoom step=%u shown=%d edges=%u centre=%u,%u box=%u,%u,%u,%u\n", z->step, z->shown,
                    z->edges, z->x, z->y, z->box[0], z->box[1], z->box[2], z->box[3]);
    }
    std::fflush(stdout);
}

// The test draws show one image over the whole panel; the list must outlive the request.
PlayImageRect s_test_images[2];
PlayZoomPos s_test_pos;

// The object named by argument `i`, else (or for 0) the file server's current object.
uint32_t object_arg(int32_t argc, const char* const* argv, int32_t i) {
    uint32_t object = argc > i ? sys_dbg_ParseNumber(argv[i]) : 0;
    if (object == 0 && FILE_CTRL_GetCurrentObjectID(1, &object) != 0) object = 0;
    return object;
}

// decode[,OBJECT[,KIND]]: the object (the current one without) over the whole 640 x 480
// panel, upright (draw kind 2 starts from the primary, 0 from the thumbnail).
int32_t test_decode(int32_t argc, const char* const* argv) {
    uint32_t object = object_arg(argc, argv, 1);
    uint32_t kind = argc >= 3 ? sys_dbg_ParseNumber(argv[2]) : PLAY_DRAW_PRIMARY_FIRST;
    s_test_images[0] = PlayImageRect{{0, 0, 640, 480}, {0, 0, 640, 480}, object};
    PlayDrawImagesReq req{APP_VIEW, kind, 0, 0, 1, test_DrawReqCB, 0, 640, 480, 1920, 1080, s_test_images, 1};
    int32_t r = PLAY_STILL_ReqDecode(&req);
    std::printf("[TESTCMD] PLAY_STILL_ReqDecode(0x%08x) = %d\n", object, r);
    std::fflush(stdout);
    return r;
}

// zoom[,OBJECT[,X,Y,STEP]]: the magnified view of the object (0 or none: the current one)
// over the whole panel; X, Y and STEP as the client gives them (no X: a new view).
int32_t test_zoom(int32_t argc, const char* const* argv) {
    uint32_t object = object_arg(argc, argv, 1);
    s_test_images[0] = PlayImageRect{{0, 0, 640, 480}, {0, 0, 640, 480}, object};
    s_test_pos = PlayZoomPos{argc >= 3 ? sys_dbg_ParseNumber(argv[2]) : 0, argc >= 4 ? sys_dbg_ParseNumber(argv[3]) : 0,
                             argc >= 5 ? sys_dbg_ParseNumber(argv[4]) : 0};
    uint32_t mode = argc >= 3 ? PLAY_ZOOM_POS_CLIENT : PLAY_ZOOM_POS_NEW;
    PlayZoomReq req{APP_VIEW, 2, 0, mode, 0, 1, test_DrawReqCB, 0, 640, 480, 1920, 1080, s_test_images, &s_test_pos, 1};
    int32_t r = PLAY_STILL_ReqZoomDecode(&req);
    std::printf("[TESTCMD] PLAY_STILL_ReqZoomDecode(0x%08x) = %d\n", object, r);
    std::fflush(stdout);
    return r;
}

void test_MagCacheCB(CacheHeader* block) {
    std::printf("[TESTCMD] cacheAddr == 0x%08x\n", file_img_HostWord(block));
    std::fflush(stdout);
}

int32_t scroll_stop(int32_t, const char* const*) {
    std::printf("[PLAY] scroll_stop()\n");
    uint32_t object = 0;
    if (FILE_CTRL_GetCurrentObjectID(1, &object) != 0) {
        std::printf("[TESTCMD] FILE_CTRL_GetCurrentObjectID() Error!! @ scroll_stop\n");
    } else if (PLAY_PANORAMA_GetMagCache(object, test_MagCacheCB) != 0) {
        std::printf("[TESTCMD] PLAY_PANORAMA_GetMagCache() ErrorReturn!! @ scroll_stop\n");
    }
    std::fflush(stdout);
    return 0;
}

// ---- the panorama scroll with fixed test values -----------------------------------------------


// The request the scrolls open on: the draw running, or (once it has ended and its list is
// gone) the current object.
const PlayDrawImagesReq* scroll_request(const char* caller) {
    const PlayDrawImagesReq* running = play_still_get_ReqDrawImagesInfo();
    if (running->images != nullptr && running->count != 0) return running;
    static PlayImageRect image;
    static PlayDrawImagesReq current;
    uint32_t object = 0;
    if (FILE_CTRL_GetCurrentObjectID(1, &object) != 0) {
        std::printf("[TESTCMD] FILE_CTRL_GetCurrentObjectID() Error!! @ %s\n", caller);
    }
    image = PlayImageRect{{0, 0, 640, 480}, {0, 0, 1920, 1080}, object};
    current = PlayDrawImagesReq{};
    current.images = &image;
    current.count = 1;
    return &current;
}

// A display start of `length` over 1920 x 1080 areas.
void scroll_display_start(uint16_t length) {
    static uint8_t record[PLAY_SCROLL_DISPLAY_BYTES];
    std::memset(record, 0, sizeof record);
    ByteOrder_WriteLE16(record + 0, length);
    ByteOrder_WriteLE16(record + 2, 1);
    for (uint32_t at : {24u, 36u}) {
        ByteOrder_WriteLE16(record + at, 1920);
        ByteOrder_WriteLE16(record + at + 2, 1080);
    }
    PlayScrollDisplayReq req{record, 0};
    PLAY_STILL_ReqScrollDisplay(&req);
}

const char* panorama_name(uint16_t event) {
    switch (event) {
        case PLAY_PANORAMA_OPEN_FINISH: return "EVTH_PLAY_PANORAMA_OPEN_FINISH";
        case PLAY_PANORAMA_DEC_FINISH: return "EVTH_PLAY_PANORAMA_DEC_FINISH";
        case PLAY_PANORAMA_PLAY_FINISH: return "EVTH_PLAY_PANORAMA_PLAY_FINISH";
        case PLAY_PANORAMA_PLAY_END: return "EVTH_PLAY_PANORAMA_PLAY_END";
        case PLAY_PANORAMA_STOP_FINISH: return "EVTH_PLAY_PANORAMA_STOP_FINISH";
        case PLAY_PANORAMA_CLOSE_FINISH: return "EVTH_PLAY_PANORAMA_CLOSE_FINISH";
        case PLAY_PANORAMA_DISP_NOTIFY: return "EVTH_PLAY_PANORAMA_DISP_NOTIFY";
        case PLAY_PANORAMA_STOP_NOTIFY: return "EVTH_PLAY_PANORAMA_STOP_NOTIFY";
        default: return nullptr;
    }
}

void test_ScrollReqCB(const PlayPanoramaNotice* notice) {
    std::printf("[TEMP] test_ScrollReqCB\n");
    const char* name = notice != nullptr ? panorama_name(notice->event) : nullptr;
    if (name == nullptr) {
        std::printf("[TEMP] Unknown event_id @ test_ScrollReqCB\n");
        std::fflush(stdout);
        return;
    }
    std::printf("[TEMP] %s\n", name);
    uint8_t result = notice->data[0];
    switch (notice->event) {
        case PLAY_PANORAMA_OPEN_FINISH:
            if (result == 0) {
                std::printf("[TEMP] ScrollOpen success\n");
                static uint8_t record[PLAY_SCROLL_DECODE_BYTES];
                std::memset(record, 0, sizeof record);
                ByteOrder_WriteLE16(record + 12, 3872);
                ByteOrder_WriteLE16(record + 14, 2160);
                for (uint32_t at : {24u, 32u}) {
                    ByteOrder_WriteLE16(record + at + 4, 3872);
                    ByteOrder_WriteLE16(record + at + 6, 2160);
                }
                record[40] = 7;
                record[41] = 8;
                record[48] = 3;
                ByteOrder_WriteLE16(record + 88, 3440);
                ByteOrder_WriteLE16(record + 90, 1920);
                record[108] = 1;
                record[110] = 127;
                record[111] = 127;
                ByteOrder_WriteLE16(record + 128, 640);
                ByteOrder_WriteLE16(record + 130, 480);
                std::printf("[TEMP] Dec paramAddr = 0x%08x @ test_ScrollReqCB\n",
                            static_cast<unsigned>(reinterpret_cast<uintptr_t>(record) & 0xFFFFFFFFu));
                PlayScrollDecodeReq req{record, 2};
                PLAY_STILL_ReqScrollDecode(&req);
            } else if (result == 1) {
                std::printf("[TEMP] ScrollOpen failed\n");
            } else {
                std::printf("[TEMP] ScrollOpen fatal error !! error_code_0 = %d\n", result);
            }
            break;
        case PLAY_PANORAMA_DEC_FINISH:
            if (result == 0) {
                std::printf("[TEMP] ScrollDec success\n");
                scroll_display_start(2360);
            } else if (result == 1) {
                std::printf("[TEMP] ScrollDec failed\n");
            } else {
                std::printf("[TEMP] DecResize fatal error !! errCode = %d\n", result);
                scroll_display_start(2360);
            }
            break;
        case PLAY_PANORAMA_PLAY_FINISH:
            std::printf(result == 0 ? "[TEMP] ScrollStart success\n" : "[TEMP] ScrollStart failed\n");
            break;
        case PLAY_PANORAMA_PLAY_END: {
            static uint8_t record[PLAY_SCROLL_DISPLAY_BYTES];
            PlayScrollDisplayReq req{record, 1};
            PLAY_STILL_ReqScrollDisplay(&req);
            break;
        }
        case PLAY_PANORAMA_STOP_NOTIFY: PLAY_STILL_ReqScrollClose(); break;
        default: break;
    }
    std::fflush(stdout);
}

int32_t scroll_start(int32_t, const char* const*) {
    std::printf("[TEMP] scroll test ver00.06\n");
    std::printf("[TESTCMD] scroll_start()\n");
    PLAY_STILL_SetScrollCallback(test_ScrollReqCB);
    static uint8_t open[PLAY_SCROLL_OPEN_BYTES];
    std::memset(open, 0, sizeof open);
    const uint16_t head[6] = {1, 8, 0, 1, 1, 1920};
    const uint32_t tail[5] = {3440, 1920, 1080, 1920, 1080};
    std::memcpy(open, head, sizeof head);
    std::memcpy(open + sizeof head, tail, sizeof tail);
    std::printf("[TESTCMD] vertical scroll\n");
    std::fflush(stdout);
    const void* record = open;
    const PlayDrawImagesReq* running = scroll_request("scroll_start");
    std::fflush(stdout);
    PLAY_STILL_ReqScrollOpen(&record, running);
    return 0;
}

// The 3D panorama scroll with its fixed test values: a 4912 x 1080 panorama decoded side by
// side onto the external output, a run of 2992.
void s3d_display(uint32_t mode) {
    static uint8_t record[PLAY_SCROLL_DISPLAY_BYTES];
    std::memset(record, 0, sizeof record);
    ByteOrder_WriteLE16(record + 0, 2992);
    ByteOrder_WriteLE16(record + 2, 1);
    for (uint32_t at : {24u, 36u}) {
        ByteOrder_WriteLE16(record + at, 1920);
        ByteOrder_WriteLE16(record + at + 2, 1080);
    }
    PlayScrollDisplayReq req{record, mode};
    PLAY_STILL_ReqS3DScrollDisplay(&req);
}

void test_S3DScrollReqCB(const PlayPanoramaNotice* notice) {
    std::printf("[TESTCMD] test_S3DScrollReqCB IN\n");
    if (notice == nullptr || panorama_name(notice->event) == nullptr) {
        std::printf("[TESTCMD] test_S3DScrollReqCB ERROR OUT\n");
        std::fflush(stdout);
        return;
    }
    std::printf("[TEMP] %s\n", panorama_name(notice->event));
    uint8_t result = notice->data[0];
    switch (notice->event) {
        case PLAY_PANORAMA_OPEN_FINISH:
            if (result == 0) {
                std::printf("[TEMP] S3DOpen success\n");
                static uint8_t record[PLAY_SCROLL_DECODE_BYTES];
                std::memset(record, 0, sizeof record);
                ByteOrder_WriteLE16(record + 12, 4912);
                ByteOrder_WriteLE16(record + 14, 1080);
                for (uint32_t at : {24u, 32u}) {
                    ByteOrder_WriteLE16(record + at + 4, 4912);
                    ByteOrder_WriteLE16(record + at + 6, 1080);
                }
                record[41] = 9;
                ByteOrder_WriteLE16(record + 88, 4912);
                ByteOrder_WriteLE16(record + 90, 1080);
                record[108] = 1;
                record[110] = 127;
                record[111] = 127;
                ByteOrder_WriteLE16(record + 128, 640);
                ByteOrder_WriteLE16(record + 130, 480);
                PlayScrollDecodeReq req{record, 2};
                PLAY_STILL_ReqS3DScrollDecode(&req);
            } else if (result == 1) {
                std::printf("[TEMP] S3DOpen failed\n");
            } else {
                std::printf("[TEMP] S3DOpen fatal error !! error_code_0 = %d\n", result);
            }
            break;
        case PLAY_PANORAMA_DEC_FINISH:
            if (result == 0) {
                std::printf("[TESTCMD] S3D R Image Dec success\n");
                s3d_display(0);
            } else if (result == 1) {
                std::printf("[TEMP] S3D Dec failed !!\n");
            } else {
                std::printf("[TESTCMD] S3D DecResize fatal error !! errCode = %d\n", result);
            }
            break;
        case PLAY_PANORAMA_PLAY_FINISH:
            std::printf(result == 0 ? "[TESTCMD] S3DStart success\n" : "[TESTCMD] S3DStart failed\n");
            break;
        case PLAY_PANORAMA_PLAY_END:
            std::printf("Clip END\n");
            s3d_display(1);
            break;
        case PLAY_PANORAMA_STOP_FINISH: std::printf("Stop ACK\n"); break;
        case PLAY_PANORAMA_STOP_NOTIFY:
            std::printf("Stop Notify\n");
            PLAY_STILL_ReqS3DScrollClose();
            break;
        case PLAY_PANORAMA_CLOSE_FINISH: std::printf("Close Finish\n"); break;
        default: break;
    }
    std::printf("[TESTCMD] test_S3DScrollReqCB OUT\n");
    std::fflush(stdout);
}

int32_t s3d_scroll(int32_t, const char* const*) {
    std::printf("[TEMP] s3d test ver00.01\n");
    std::printf("[TESTCMD] s3d_scroll IN\n");
    const PlayDrawImagesReq* running = scroll_request("s3d_scroll");
    PLAY_STILL_SetS3DScrollCallback(test_S3DScrollReqCB);
    static uint8_t open[PLAY_SCROLL_OPEN_BYTES];
    std::memset(open, 0, sizeof open);
    const uint16_t head[6] = {1, 8, 0, 1, 1, 4912};
    const uint32_t tail[5] = {1080, 1920, 1080, 1920, 1080};
    std::memcpy(open, head, sizeof head);
    std::memcpy(open + sizeof head, tail, sizeof tail);
    std::fflush(stdout);
    const void* record = open;
    PLAY_STILL_ReqS3DScrollOpen(&record, running);
    std::printf("[TESTCMD] s3d_scroll OUT\n");
    std::fflush(stdout);
    return 0;
}

// ---- the 3D still on the external output -------------------------------------------------------

// The YUV plane shown after the draw.
int32_t s3d_yuv_DispYuv_cb(void* data, uint32_t, ExtifCmdDesc*) {
    std::printf("[TESTCMD] s3d_yuv_DispYuv_cb IN\n");
    uint8_t result = 1;
    if (data != nullptr) std::memcpy(&result, data, 1);
    if (result == 0) std::printf("[TESTCMD] YUV SWAP SUCCESS !! @ s3d_yuv_DispYuv_cb\n");
    std::fflush(stdout);
    return 0;
}

void test_S3DSingleReqCB(const PlayClientEvent* e) {
    std::printf("[TESTCMD] test_S3DSingleReqCB IN\n");
    const uint32_t event = e != nullptr ? e->event : 0xFFFFFFFFu;
    switch (event) {
        case PLAY_EVENT_COMP: std::printf("[TESTCMD] case PLAY_EVENT_COMP @ test_S3DSingleReqCB\n"); break;
        case PLAY_EVENT_CANCEL_END: std::printf("[TESTCMD] case PLAY_EVENT_CANCEL_END @ test_S3DSingleReqCB\n"); break;
        case PLAY_EVENT_GET_CACHE: std::printf("[TESTCMD] case PLAY_EVENT_GET_CACHE @ test_S3DSingleReqCB\n"); break;
        case PLAY_EVENT_COMP_DRAW: {
            std::printf("[TESTCMD] case PLAY_EVENT_COMP_DRAW @ test_S3DSingleReqCB\n");
            if (e->slot == nullptr || e->slot->result != 0) std::printf("[TESTCMD] APP_DbgLog_Err @ test_S3DSingleReqCB\n");
            std::printf("[TESTCMD] disp swap @ test_S3DSingleReqCB\n");
            ExtifDispYuvReq show{};
            show.param[0] = 1;
            show.param[3] = 1;
            show.callback = s3d_yuv_DispYuv_cb;
            if (EXTIF_DRAW_DispYuv(&show) != 0) std::printf("[TESTCMD] EXTIF_DRAW_DispYuv() ERROR !! @ test_S3DSingleReqCB\n");
            break;
        }
        default: std::printf("[TESTCMD] case default(FATAL ERROR !!) @ test_S3DSingleReqCB\n"); break;
    }
    std::printf("[TESTCMD] test_S3DSingleReqCB OUT\n");
    std::fflush(stdout);
}

// The current play object on the whole external plane, turned by its orientation.
PlayImageRect s_s3d_image[1];

int32_t draw_yuv_FillRect_cb(void* data, uint32_t, ExtifCmdDesc*) {
    std::printf("[TESTCMD] draw_yuv_FillRect_cb IN\n");
    uint8_t result = 1;
    if (data != nullptr) std::memcpy(&result, data, 1);
    if (result != 0) {
        std::printf("YUV Fill Rect FAILED !! errCode = 0x%x\n", result);
    } else {
        std::printf("YUV Fill Rect SUCCESS !!\n");
        uint32_t object = 0;
        if (FILE_CTRL_GetCurrentObjectID(1, &object) != 0) object = 0;
        s_s3d_image[0] = PlayImageRect{{0, 0, 640, 480}, {0, 0, 1920, 1080}, object};
        PlayDrawImagesReq req{APP_VIEW, PLAY_DRAW_THUMB_FIRST, 0, 0, 1, test_S3DSingleReqCB, PLAY_OUTPUT_EXTERNAL,
                              640, 480, 1920, 1080, s_s3d_image, 1};
        int32_t r = PLAY_STILL_DrawS3DImage(&req);
        if (r == 0) std::printf("[TESTCMD] PLAY_STILL_DrawS3DImage OK @ s3d_single\n");
        else std::printf("[TESTCMD] PLAY_STILL_DrawS3DImage ERROR !! pret = 0x%x@ s3d_single\n", static_cast<unsigned>(r));
    }
    std::printf("[TESTCMD] draw_yuv_FillRect_cb OUT\n");
    std::fflush(stdout);
    return 0;
}

// s3d: the external plane painted black (Y 0, Cb and Cr 128), then the current play object's
// two pictures side by side over it.
int32_t s3d_single(int32_t, const char* const*) {
    std::printf("[TEMP] s3d test ver00.03\n");
    std::printf("[TESTCMD] s3d_single IN\n");
    uint8_t fill[29] = {};
    fill[0] = 1;
    fill[1] = 9;  // the external output's plane
    const uint16_t rect[6] = {1920, 1080, 0, 0, 1920, 1080};
    std::memcpy(fill + 2, rect, sizeof rect);
    std::memcpy(fill + 14, rect, sizeof rect);
    fill[26] = 0;
    fill[27] = 128;
    fill[28] = 128;
    void* header = EXTIF_DRAW_InitCacheHeader(EXTIF_DRAW_GetCacheHeader(), fill);
    ExtifPaintYuvReq paint{header, {4096, 0}, draw_yuv_FillRect_cb};
    int32_t r = header != nullptr ? EXTIF_DRAW_PaintYuv(&paint) : 1;
    if (r != 0) std::printf("EXTIF_DRAW_PaintYuvDataSetParam() ERROR !! ret = 0x%x\n", static_cast<unsigned>(r));
    std::printf("[TESTCMD] s3d_single OUT\n");
    std::fflush(stdout);
    return r;
}

int32_t scroll_restart(int32_t, const char* const*) {
    std::printf("[PLAY] scroll_restart()\n");
    std::fflush(stdout);
    scroll_display_start(2848);
    return 0;
}

int32_t ver(int32_t, const char* const*) {
    SYS_DbgPrint("==============================================================\n");
    SYS_DbgPrint(": RS-232C Serial Debug Monitor Ver ");
    SYS_DbgPrint("0.02");
    SYS_DbgPrint(": Current Command Table = Player Menu Table ");
    SYS_DbgPrint("==============================================================\n");
    return 0;
}
int32_t help(int32_t, const char* const*) { return 0; }

int32_t reqoff_cb(int32_t) {
    SYS_DbgPrint("[PLAY]reqoffCB()\n");
    return 0;
}

int32_t reqpreoff(int32_t, const char* const*) {
    SYS_DbgPrint("[PLAY]reqpreoff()\n");
    SYS_DbgPrint("[PLAY]call PLAY_STILL_ReqPreoff()\n");
    return PLAY_STILL_ReqPreoff(reqoff_cb);
}
int32_t reqpreoffcancel(int32_t, const char* const*) {
    SYS_DbgPrint("[PLAY]reqpreoffcancel()\n");
    SYS_DbgPrint("[PLAY]call PLAY_STILL_ReqPreoffCancel()\n");
    return PLAY_STILL_ReqPreoffCancel(reqoff_cb);
}
int32_t reqoff(int32_t, const char* const*) {
    SYS_DbgPrint("[PLAY]reqoff()\n");
    SYS_DbgPrint("[PLAY]call PLAY_STILL_ReqOff()\n");
    return PLAY_STILL_ReqOff(reqoff_cb);
}
int32_t exit_menu(int32_t, const char* const*) {
    SYS_DbgExit();
    return 0;
}

// decode and zoom drive the draws from the test FIFO.
const SysDbgMenuRow kPlayerMenu[] = {
    {"ver", ver, "Display current version.\t\t"},
    {"help", help, "Show this help.\t\t\t"},
    {"reqpreoff", reqpreoff, "Req Pre Off.\t\t\t"},
    {"reqpreoffcancel", reqpreoffcancel, "Req Pre Off Cancel.\t\t"},
    {"reqoff", reqoff, "Req Off.\t\t\t"},
    {"scroll", scroll_start, "Panorama Scroll Play.\t\t"},
    {"scrollstop", scroll_stop, "Panorama Scroll Play Stop.\t"},
    {"scrollstart", scroll_restart, "Panorama Scroll Play Restart.\t"},
    {"s3scroll", s3d_scroll, "ArcStitch 3D Scroll.\t\t"},
    {"s3d", s3d_single, "ArcStitch 3D Play.\t\t"},
    {"decode", test_decode, "Still Decode Play.\t\t"},
    {"zoom", test_zoom, "Still Zoom Play.\t\t"},
    {"exit", exit_menu, "Go to Top Menu.\t\t\t"},
};

}  // namespace

int32_t PLAY_DbgMenu(int32_t argc, const char* const* argv) {
    if (argc >= 1 && argv != nullptr && argv[0] != nullptr) {
        for (const SysDbgMenuRow& row : kPlayerMenu) {
            if (std::strncmp(row.name, argv[0], sizeof row.name) == 0) return row.handler(argc, argv);
        }
    }
    return help(argc, argv);
}
