// The playback information cache (the medium, the folder, the objects on screen and the
// playback information record), the output size, the YUV plane requests and the ways other
// tasks' answers come back to the playback screens.
#include <atomic>
#include <cstddef>
#include <cstring>

#include "app/core/app/app.h"
#include "app/core/cmn.h"
#include "app/core/app/app_status.h"
#include "app/core/app/app_view.h"
#include "app/ui/draw_osd.h"
#include "app/ui/play/play.h"
#include "app/ui/play/play_local.h"

// The build stops if a change to PlayMediaInfo moves mount away from byte 6 or status away from
// byte 8.
static_assert(offsetof(PlayMediaInfo, mount) == 6 && offsetof(PlayMediaInfo, status) == 8,
              "the medium record's fields sit where the drive state has them");

namespace {

// A slot whose object is 0 counts as free, so 0 cannot serve as the number of a cached object. The
// drive record and the media record come from two separate reads in play_LoadCurrentImageInfo.
struct InfoCache {
    FileCtrlDriveInfo drive;
    PlayMediaInfo media;  // the drive state's two values
    FileCtrlFolderInfo folder;
    PlayObjectSlot slots[PLAY_SLOTS];
};
InfoCache s_playInfoCache;
PlayInfo s_playInfo;
// Kept outside the two records, so play_ClearInfoCache leaves it as it was.
uint32_t s_dlgOpenKey = 0;

// ---- answers of other tasks --------------------------------------------------------------------

constexpr uint16_t kFileEventDone = 1;  // the file server's event 1: QVT_FILESRV_COMP

// The view request's running record: the first call of an executor gets it as its data.
uint8_t s_view_first[VIEW_RESPONSE_SIZE];

// A failed view is logged but still posts QVT_DRAW_FINISH, so whoever waits for the end of drawing
// gets it in both cases.
int32_t view_done(int32_t result) {
    if (result != 0) play_log_err(5, static_cast<uint32_t>(result));
    return evth_PostQvtEvent(APP_GetCurrentContext(), QVT_DRAW_FINISH);
}

// The YUV requests' completions (the companion's answers): the next private event of the
// running view request.
int32_t fill_black_done(uint32_t*, uint32_t, uint32_t, uint32_t) { play_ViewResponse(3); return 0; }
// Paint types 2 and 3 end with event 5 instead of 3, so play_ViewPlaneStep does not go on to show
// the plane after them.
int32_t fill_black2_done(uint32_t*, uint32_t, uint32_t, uint32_t) { play_ViewResponse(5); return 0; }
int32_t show_done(uint32_t*, uint32_t, uint32_t, uint32_t) { play_ViewResponse(8); return 0; }
int32_t hide_done(uint32_t*, uint32_t, uint32_t, uint32_t) { play_ViewResponse(6); return 0; }

}  // namespace

// The payload layout is a contract with the two readers below: word 0 is the object, word 1 is
// zero, word 2 is the result. If the post fails, the log carries the file result and the caller is
// told nothing.
void play_PostFileAnswer(uint32_t object, uint32_t result) {
    const uint32_t payload[3] = {object, 0, result};
    if (APP_PostEvent(APP_SRC_FILE, kFileEventDone, payload, sizeof payload) != 0) play_log_err(1, result);
}
uint32_t play_AnswerObject(const EvthContext* ctx) { return play_EventWord(ctx, 0); }
uint32_t play_AnswerResult(const EvthContext* ctx) { return play_EventWord(ctx, 2); }

// Starts with event 0, on which play_ViewPlaneStep paints the plane.
int32_t play_ViewRequest(uint32_t kind, uint8_t flag) { return play_ViewRequestAt(kind, 0, flag); }
// The record is filled before the request goes out because the executor's first call may already
// read its event from byte 0 and its flag from byte 16. Returns 0 when the request was taken and 1
// when it was not.
int32_t play_ViewRequestAt(uint32_t kind, uint8_t event, uint8_t flag) {
    // The running request's responses read their drawing flag here: a request refused while
    // it runs (a cursor's redraw asked during a page's thumbnails) leaves it as it was, or the
    // page's remaining responses would be taken for the cursor's and the page never end.
    uint8_t running[VIEW_RESPONSE_SIZE];
    std::memcpy(running, s_view_first, sizeof running);
    std::memset(s_view_first, 0, sizeof s_view_first);
    s_view_first[0] = event;
    s_view_first[16] = flag;
    ViewRequest request{0, kind, view_done, s_view_first};
    int32_t r = view_SendRequest(&request);
    // Only a refusal (1) while another view executes puts the old record back. In the other cases
    // the new record stays, since play_ViewFlag must answer for the new request.
    if (r == 1 && view_IsExecuting()) std::memcpy(s_view_first, running, sizeof running);
    // An executor that ends at once (a cursor's redraw) has no response to end it: its end
    // is posted here, as the responses' end would be.
    if (r == 0) view_done(0);
    // Results 0 and 2 both count as taken. For 2 nothing was posted above, because the end comes
    // later through view_done.
    return r == 0 || r == 2 ? 0 : 1;
}
int32_t play_ViewCancelRequest(uint32_t kind) {
    // The running request's executor takes the cancel as its private event 1; the drawing flag
    // stays that of a whole page.
    std::memset(s_view_first, 0, sizeof s_view_first);
    s_view_first[0] = 1;
    s_view_first[16] = 3;
    // The leading 2 marks a cancel, where play_ViewRequestAt sends 0. The kind is passed on
    // unchanged.
    ViewRequest request{2, kind, view_done, s_view_first};
    int32_t r = view_SendRequest(&request);
    if (r == 0) view_done(0);
    return r == 0 || r == 2 ? 0 : 1;
}
// Only the event byte is filled. The drawing flag is not carried in a response, which is why
// play_ViewFlag looks in s_view_first instead.
void play_ViewResponse(uint8_t event) {
    uint8_t response[VIEW_RESPONSE_SIZE] = {};
    response[0] = event;
    view_SendResponse(response);
}
// Null gives 0xFF, which stays distinct from event 0; play_ViewPlaneStep answers it with -1 and
// does nothing.
uint8_t play_ViewEvent(const void* data) { return data == nullptr ? 0xFF : static_cast<const uint8_t*>(data)[0]; }
// The data pointer is only tested for null. The value comes from the running request's record, so
// it stays the same through all the responses of one request.
uint8_t play_ViewFlag(const void* data) { return data == nullptr ? 0 : s_view_first[16]; }

// ---- the cache -----------------------------------------------------------------------------------

void play_ClearInfoCache() {
    s_playInfoCache = InfoCache{};
    s_playInfo = PlayInfo{};
}
// Returns the first match, so a search for 0 yields the first free slot; play_AllocSlot relies on
// this.
int32_t play_FindSlot(uint32_t object) {
    for (uint32_t i = 0; i < PLAY_SLOTS; ++i) {
        if (s_playInfoCache.slots[i].object == object) return static_cast<int32_t>(i);
    }
    return -1;
}
// An object that already has a slot keeps it, with its information and draw code. With slots
// holding 5, 0, 0, asking for 5 returns 0 and asking for 9 fills and returns 1. When no slot is
// free the answer is -1; no older object is pushed out.
int32_t play_AllocSlot(uint32_t object) {
    int32_t found = play_FindSlot(object);
    if (found >= 0 && object != 0) return found;
    int32_t slot = play_FindSlot(0);
    if (slot < 0) return -1;
    // Reset before the number is written, so the new object does not inherit information or a draw
    // code.
    s_playInfoCache.slots[slot] = PlayObjectSlot{};
    s_playInfoCache.slots[slot].object = object;
    return slot;
}
PlayObjectSlot* play_GetSlot(uint32_t object) {
    // Object 0 is turned away before the search, which would otherwise hand out a free slot as if
    // it belonged to an object.
    int32_t slot = object == 0 ? -1 : play_FindSlot(object);
    return slot < 0 ? nullptr : &s_playInfoCache.slots[slot];
}
// Does nothing unless the object already has a slot, so play_AllocSlot has to come first.
void play_SetObjectInfo(const FileCtrlObjectInfo* info, uint32_t object) {
    PlayObjectSlot* slot = play_GetSlot(object);
    if (slot == nullptr || info == nullptr) return;
    slot->info = *info;
    slot->info_valid = 1;
}
// Null means either no slot or a slot whose information has not been set yet. The pointer leads
// into the cache itself, so its contents change with the next set or clear.
const FileCtrlObjectInfo* play_GetObjectInfo(uint32_t object) {
    PlayObjectSlot* slot = play_GetSlot(object);
    return slot != nullptr && slot->info_valid ? &slot->info : nullptr;
}
void play_SetSlotDrawCode(uint32_t object, uint16_t code) {
    PlayObjectSlot* slot = play_GetSlot(object);
    if (slot == nullptr) {
        play_log_err(19, object);
        return;
    }
    slot->draw_code = code;
}
// A missing slot also answers 0, the same as a slot whose code is 0; only the log tells them
// apart.
uint16_t play_GetSlotDrawCode(uint32_t object) {
    PlayObjectSlot* slot = play_GetSlot(object);
    if (slot == nullptr) {
        play_log_err(19, object);
        return 0;
    }
    return slot->draw_code;
}
void play_SetDriveInfo(const FileCtrlDriveInfo* info) {
    if (info != nullptr) s_playInfoCache.drive = *info;
}
const FileCtrlDriveInfo* play_GetDriveInfo() { return &s_playInfoCache.drive; }
// Takes just the two fields and leaves the drive record alone, so play_GetDriveInfo and
// play_GetMediaInfo can report different mount values.
void play_SetDriveState(const FileCtrlDriveInfo* state) {
    if (state == nullptr) return;
    s_playInfoCache.media.mount = state->mount;
    s_playInfoCache.media.status = state->status;
}
const PlayMediaInfo* play_GetMediaInfo() { return &s_playInfoCache.media; }
void play_SetFolderInfo(const FileCtrlFolderInfo* info) {
    if (info != nullptr) s_playInfoCache.folder = *info;
}
const FileCtrlFolderInfo* play_GetFolderInfo() { return &s_playInfoCache.folder; }
// Hands out the record itself for writing, so callers can change it without going through the
// setters here.
PlayInfo* play_GetInfo() { return &s_playInfo; }
void play_SetInfoKind(uint32_t kind) { s_playInfo.kind = kind; }
// Previous moves on even when the same object is set again: after 5 then 7 it is 5, and after
// another 7 it is 7.
void play_SetCurObject(uint32_t object) {
    s_playInfo.previous = s_playInfo.current;
    s_playInfo.current = object;
}
uint32_t play_GetCurObject() { return s_playInfo.current; }
void play_SetDlgOpenKey(uint32_t key) { s_dlgOpenKey = key; }
uint32_t play_GetDlgOpenKey() { return s_dlgOpenKey; }

// Rebuilds the cache from the file control. Returns 0 on success and 2 after choosing a dialog
// kind. The clear comes first, so a failure leaves only what was stored before it and nothing of
// the former medium.
int32_t play_LoadCurrentImageInfo() {
    play_ClearInfoCache();
    uint8_t drive = APP_IsMountType2() ? 1 : 0;
    FileCtrlDriveInfo info{};
    FileCtrlDriveInfo state{};
    if (FILE_CTRL_GetDriveInfo(drive, &info) != 0 || FILE_CTRL_GetDriveInfoForResume(drive, &state) != 0) {
        play_SetDlgKind(7);
        return 2;
    }
    play_SetDriveInfo(&info);
    play_SetDriveState(&state);
    // Presence is judged by the first record's mount value, not by the one read for resume.
    bool absent = APP_GetMountType() == 0 || info.mount != 1;
    uint8_t kind = 1;
    if (absent) {
        uint32_t mcr = app_PlayMng_GetMcrState();
        // Without a medium, playback goes on only if such content exists and the screen was
        // entered in one of these three ways; otherwise dialog 1 is chosen.
        if (FILE_CTRL_IsExistContentForNoMedia() == 0 ||
            !(app_PlayMng_GetArevEntry() == 1 || mcr == PLAY_MCR_ONE || mcr == PLAY_MCR_ZOOM)) {
            play_SetDlgKind(1);
            return 2;
        }
        // The current object is then asked for with kind 8 instead of 1.
        kind = 8;
    } else {
        // Tests bit 7 alone, so 0x80 and 0x81 both lead to dialog 4. It comes before the file
        // count, so an empty medium with this bit set still gets the dialog.
        if ((state.status & 0x80) != 0) {
            play_SetDlgKind(4);
            return 2;
        }
        // An empty medium is a success without a current object: no slot is taken and the playback
        // record stays as the clear left it.
        if (info.totalFileNum == 0) return 0;
        // For this entry the folder is not read, so play_GetFolderInfo gives the cleared record.
        if (app_PlayMng_GetArevEntry() != 1) {
            FileCtrlFolderInfo folder{};
            if (FILE_CTRL_GetImageFolderInfo(1, 0, &folder) != 0) {
                play_SetDlgKind(7);
                return 2;
            }
            play_SetFolderInfo(&folder);
        }
    }
    uint32_t object = 0;
    if (FILE_CTRL_GetCurrentObjectID(kind, &object) != 0) {
        play_SetDlgKind(7);
        return 2;
    }
    // Must come before play_SetObjectInfo below, which drops the information when the object has
    // no slot.
    play_AllocSlot(object);
    play_SetCurObject(object);
    s_playInfo.ids[0] = object;
    s_playInfo.count = 1;
    // Without a medium the slot stays without information, and play_GetObjectInfo returns null for
    // the current object.
    if (!absent) {
        FileCtrlObjectInfo object_info{};
        if (FILE_CTRL_GetImageObjectInfo(object, &object_info) != 0) {
            play_SetDlgKind(7);
            return 2;
        }
        play_SetObjectInfo(&object_info, object);
    }
    return 0;
}

// ---- the still sizes this body records ------------------------------------------------------------

namespace {

struct SizePair {
    uint32_t width, height;
};
// L, M, S of 3:2, then of 16:9; the four panorama sizes; the three 3D sizes.
SizePair s_playSizeTbl[PLAY_SIZE_PAIRS];
// Each row holds the width item and the height item of the same row in s_playSizeTbl. The numbers
// are not ascending because the 3:2 and 16:9 items alternate; sorting the rows would mix the two
// groups that size_class searches by position.
constexpr uint32_t kSizeItems[PLAY_SIZE_PAIRS][2] = {
    {0x110d000, 0x110d200}, {0x110d800, 0x110da00}, {0x110e000, 0x110e200}, {0x110d400, 0x110d600},
    {0x110dc00, 0x110de00}, {0x110e400, 0x110e600}, {0x110e800, 0x110ea00}, {0x110ec00, 0x110ee00},
    {0x110f000, 0x110f200}, {0x110f400, 0x110f600}, {0x110f800, 0x110fa00}, {0x110fc00, 0x110fe00},
    {0x110cc00, 0x110ce00},
};
constexpr SizePair kFixedStillSizes[6] = {{4272, 2848}, {3104, 2072}, {2128, 1416},
                                          {4272, 2400}, {3104, 1744}, {2128, 1192}};

// A negative read becomes 0, and size_class refuses zero sizes, so an unreadable item matches no
// image.
uint32_t size_item(uint32_t item) {
    int32_t value = CMN_BkupRead(item);
    return value < 0 ? 0u : static_cast<uint32_t>(value);
}

// 16, 17, 18 for the pairs first .. first + 2 (0); else `none` (1).
int32_t size_class(uint32_t width, uint32_t height, uint32_t first, uint32_t none, uint32_t* out) {
    for (uint32_t i = 0; i < 3; ++i) {
        // With the fixed sizes loaded, 3104 x 1744 searched from row 3 matches at i = 1 and gives
        // 17.
        const SizePair& pair = s_playSizeTbl[first + i];
        if (pair.width == width && pair.height == height && width != 0 && height != 0) {
            if (out != nullptr) *out = 16 + i;
            return 0;
        }
    }
    if (out != nullptr) *out = none;
    return 1;
}

}  // namespace

// The fixed sizes cover only the first six rows; the panorama and 3D rows are read from the backup
// in either case. Until this has run the table is zero and no size is recognised.
void play_LoadSizeTbl(uint32_t fixed) {
    for (uint32_t i = 0; i < PLAY_SIZE_PAIRS; ++i) {
        if (fixed != 0 && i < 6) {
            s_playSizeTbl[i] = kFixedStillSizes[i];
        } else {
            s_playSizeTbl[i] = SizePair{size_item(kSizeItems[i][0]), size_item(kSizeItems[i][1])};
        }
    }
}

// A return of 0 means only that the arguments were good; the pair may still be 0 x 0 if its items
// could not be read.
int32_t play_GetSizePair(uint32_t pair, uint32_t* width, uint32_t* height) {
    if (pair >= PLAY_SIZE_PAIRS || width == nullptr || height == nullptr) return 1;
    *width = s_playSizeTbl[pair].width;
    *height = s_playSizeTbl[pair].height;
    return 0;
}

// The value for no match is 0 here but 1 in the 16:9 version, so test the return value when both
// feed the same code.
int32_t play_GetSize32Kind(uint32_t width, uint32_t height, uint32_t* out) { return size_class(width, height, 0, 0, out); }
int32_t play_GetSize169Kind(uint32_t width, uint32_t height, uint32_t* out) { return size_class(width, height, 3, 1, out); }

// Types 0, 1 and 3 give 640 x 480. A type above 4 leaves both outputs untouched, so callers set
// defaults first, as play_PaintYuv does.
uint32_t play_GetOutputSize(uint16_t* width, uint16_t* height) {
    uint32_t kind = APP_GetOutputSignalType();
    if (kind == 2 || kind == 4) {
        *width = 1920;
        *height = 1080;
    } else if (kind <= 3) {
        *width = 640;
        *height = 480;
    }
    return kind;
}

uint32_t play_GetOutputSizeFull(uint16_t* width, uint16_t* height) {
    struct Size {
        uint16_t width, height;
    };
    // Indexed by the signal type. It differs from play_GetOutputSize for 1 (720 x 576) and 3 (720
    // x 480).
    static constexpr Size kSizes[] = {{640, 480}, {720, 576}, {1920, 1080}, {720, 480}, {1920, 1080}};
    uint32_t kind = APP_GetOutputSignalType();
    if (kind < sizeof kSizes / sizeof kSizes[0]) {
        *width = kSizes[kind].width;
        *height = kSizes[kind].height;
    }
    return kind;
}

// ---- the layouts' rectangles ---------------------------------------------------------------------

namespace {

// In storage order, one block per getter (68 rectangles, 544 bytes).
struct OsdRects {
    PlayOsdRect shutter[2];  // mode 2, mode 1
    PlayOsdRect hist[PLAY_OSD_HIST_RECTS];
    PlayOsdRect index4[PLAY_OSD_INDEX4_RECTS];
    PlayOsdRect index9[PLAY_OSD_INDEX9_RECTS];
    PlayOsdRect jump[PLAY_OSD_JUMP_RECTS];
    PlayOsdRect index6[PLAY_OSD_INDEX6_RECTS];
    PlayOsdRect index12[PLAY_OSD_INDEX12_RECTS];
    PlayOsdRect magni[2][PLAY_OSD_MAGNI_RECTS];  // mode 2, mode 1
    PlayOsdRect rotate;
};
static_assert(sizeof(OsdRects) == 544, "68 rectangles of four 16-bit values");
OsdRects s_playOsdRects;

constexpr uint32_t kShutterObject = 6673;
// The order is part of the result: rectangle i of play_GetOsdHistRects belongs to entry i here, so
// 762 comes first and the rest run downwards.
constexpr uint32_t kHistObjects[PLAY_OSD_HIST_RECTS] = {762, 771, 770, 769, 768};
constexpr uint32_t kMagniObjects[PLAY_OSD_MAGNI_RECTS] = {8035, 8038};
constexpr uint32_t kRotateObject = 9552;
constexpr uint32_t kIndex4First = 3932, kIndex9First = 6224, kIndex6First = 4830, kIndex12First = 2137;

// Our scenes hold one placement per object for both display modes: the mode's rectangle is the
// object's own.
void read_rect(QvEngineObject* root, uint32_t object, PlayOsdRect* out) {
    int16_t r[4] = {0, 0, 0, 0};
    DrawOsdRectReq request{root, object, r};
    if (DRAW_OSD_GetRect(&request) != 0) return;  // the layouts lack it: left zero
    *out = PlayOsdRect{r[0], r[1], r[2], r[3]};
}

// Relies on consecutive object numbers: out[i] belongs to first + i, so index4[2] is object 3934.
void read_run(QvEngineObject* root, uint32_t first, PlayOsdRect* out, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) read_rect(root, first + i, &out[i]);
}

// Every mode other than 2 uses the second slot.
uint32_t mode_slot(uint32_t mode) { return mode == 2 ? 0 : 1; }

}  // namespace

void play_InitOsdGeometry(QvEngineObject* root) {
    // Cleared first because read_rect leaves its target alone on failure. A rectangle missing from
    // the layouts is then zero, which play_OsdRectOr replaces with its fallback.
    s_playOsdRects = OsdRects{};
    read_rect(root, kShutterObject, &s_playOsdRects.shutter[0]);
    read_rect(root, kShutterObject, &s_playOsdRects.shutter[1]);
    for (uint32_t i = 0; i < PLAY_OSD_HIST_RECTS; ++i) read_rect(root, kHistObjects[i], &s_playOsdRects.hist[i]);
    for (auto& mode : s_playOsdRects.magni) {
        for (uint32_t i = 0; i < PLAY_OSD_MAGNI_RECTS; ++i) read_rect(root, kMagniObjects[i], &mode[i]);
    }
    if (root != nullptr) read_rect(root, kRotateObject, &s_playOsdRects.rotate);
    read_run(root, kIndex4First, s_playOsdRects.index4, PLAY_OSD_INDEX4_RECTS);
    read_run(root, kIndex9First, s_playOsdRects.index9, PLAY_OSD_INDEX9_RECTS);
    read_run(root, kIndex6First, s_playOsdRects.index6, PLAY_OSD_INDEX6_RECTS);
    read_run(root, kIndex12First, s_playOsdRects.index12, PLAY_OSD_INDEX12_RECTS);
}

const PlayOsdRect* play_GetOsdShutterRect(uint32_t mode) { return &s_playOsdRects.shutter[mode_slot(mode)]; }
const PlayOsdRect* play_GetOsdHistRects() { return s_playOsdRects.hist; }
const PlayOsdRect* play_GetOsdIndex4Rects() { return s_playOsdRects.index4; }
const PlayOsdRect* play_GetOsdIndex9Rects() { return s_playOsdRects.index9; }
const PlayOsdRect* play_GetOsdJumpRects() { return s_playOsdRects.jump; }
const PlayOsdRect* play_GetOsdIndex6Rects() { return s_playOsdRects.index6; }
const PlayOsdRect* play_GetOsdIndex12Rects() { return s_playOsdRects.index12; }
const PlayOsdRect* play_GetOsdMagniRects(uint32_t mode) { return s_playOsdRects.magni[mode_slot(mode)]; }
const PlayOsdRect* play_GetOsdRotateRect() { return &s_playOsdRects.rotate; }

// The signs are checked before the casts, since an x of -1 would turn into 65535. A zero rectangle
// yields the fallback, while {0, 20, 160, 120} is copied: a position of 0 is valid, a size of 0 is
// not.
void play_OsdRectOr(const PlayOsdRect& rect, const uint16_t fallback[4], uint16_t out[4]) {
    if (rect.w <= 0 || rect.h <= 0 || rect.x < 0 || rect.y < 0) {
        std::memcpy(out, fallback, 4 * sizeof(uint16_t));
        return;
    }
    out[0] = static_cast<uint16_t>(rect.x);
    out[1] = static_cast<uint16_t>(rect.y);
    out[2] = static_cast<uint16_t>(rect.w);
    out[3] = static_cast<uint16_t>(rect.h);
}

// ---- the YUV plane ---------------------------------------------------------------------------------

int32_t play_PaintYuv(uint32_t type) {
    if (type > 3) return 1;
    // A view that clears the plane takes the single image's information away with it.
    if (type <= 1) view_HideOSD_OneFrame();
    // These stand when the signal type is above 4, as both size getters then write nothing.
    uint16_t width = 640, height = 480;
    // Types 1 and 3 take the full output size, so on signal type 1 they paint 720 x 576 where
    // types 0 and 2 paint 640 x 480.
    uint32_t kind = type == 1 || type == 3 ? play_GetOutputSizeFull(&width, &height) : play_GetOutputSize(&width, &height);
    const DrawOsdYuvRect rect{0, 0, width, height, width, height};
    uint32_t colour = type == 0 || type == 2 ? 0x808000 : 0x808003;
    // Types 0 and 1 complete with event 3, which makes play_ViewPlaneStep show the plane; types 2
    // and 3 complete with event 5.
    DrawOsdPaintReq req{1, 0, kind != 0 ? 2u : 1u, &rect, &rect, colour, type <= 1 ? fill_black_done : fill_black2_done};
    return DRAW_OSD_PaintYuv(&req) == 0 ? 0 : 1;
}

// Kind 0 shows the plane and answers with event 8, kind 1 hides it and answers with event 6. A
// larger kind is logged and goes out as a hide without a completion, so no event follows it.
int32_t play_DispYuv(uint32_t kind) {
    if (kind > 1) play_log_err(19, kind);
    DrawOsdDispYuvReq req{0, kind == 0 ? show_done : kind == 1 ? hide_done : nullptr, kind == 0 ? 1u : 0u};
    return DRAW_OSD_DispYuv(&req, kind == 0 ? 1 : 0) == 0 ? 0 : 1;
}

// Shared opening of a view: event 0 paints, the paint's completion brings event 3, and that shows
// the plane. Returns 2 for an event it handled and -1 for one the caller must handle itself, such
// as the 8 that follows the show.
int32_t play_ViewPlaneStep(uint8_t event) {
    if (event == 0) {
        if (play_PaintYuv(0) != 0) play_log_err(5, 0);
        return 2;
    }
    if (event == 3) {
        if (play_DispYuv(0) != 0) play_log_err(5, 3);
        return 2;
    }
    return -1;
}

// ---- moving the current object ---------------------------------------------------------------------

// The file server's completion of the move (its task): only posts.
void evth_AssignPlayObject_cb(const void* completion) {
    const auto* done = static_cast<const FileCtrlObjectDone*>(completion);
    if (done == nullptr) return;
    if (done->result != 0) play_log_err(15, done->result);
    // Failures are posted too, so the screen that asked learns the result from play_AnswerResult.
    play_PostFileAnswer(done->object, done->result);
}

// A return of 0 means only that the request was accepted; the new object and the result arrive
// later through the callback. The offset is cut to 16 bits, so it must lie within -32768 to 32767.
int32_t evth_AssignPlayObject(int32_t offset) {
    FileCtrlStepReq req{static_cast<int16_t>(offset), evth_AssignPlayObject_cb};
    uint32_t id = 0;
    int32_t r = FILE_CTRL_AssignPlayObject(&req, &id);
    if (r != 0) {
        play_log_err(11, static_cast<uint32_t>(r));
        return 1;
    }
    return 0;
}

int32_t evth_AssignPlayFolder(int32_t offset) {
    // Uses the same callback as the object move, so both answers arrive as the same event with the
    // same payload layout, and the receiver has to know which move it asked for.
    FileCtrlStepReq req{static_cast<int16_t>(offset), evth_AssignPlayObject_cb};
    uint32_t id = 0;
    int32_t r = FILE_CTRL_AssignPlayFolder(&req, &id);
    if (r != 0) {
        play_log_err(11, static_cast<uint32_t>(r));
        return 1;
    }
    return 0;
}
