// Drawing and still-play families: OSD, YUV and cache-header commands, the DDS state with
// its data callbacks, the cached AF island shift and the display-device settings.
#include <atomic>
#include <cstring>

#include "app/core/cmn.h"
#include "app/extif/extif_family.h"
#include "app/extif/extif_ops.h"

namespace {

// Slot 0 belongs to type 1 and slot 1 to type 2. EXTIF_DRAW_DdsSetCallback fills them, and
// on_dds_data picks one by the count of the record and the current s_dds_state, so the state
// decides which client hears a data record.
std::atomic<ExtifDdsCallback> s_dds_callback[2];  // types 1 and 2
// Low byte of the state last taken by EXTIF_DRAW_DdsSetState, or 0 after a state outside its known
// groups.
std::atomic<uint8_t> s_dds_state;

// AF island shift of the last notification; max_shift_y 0xffff until the first.
ExtifAfIslandShift s_af_shift;
// Raised after the first record has been copied. EXTIF_DRAW_GetAfIslandShift goes by this flag and
// not by the 0xffff marker, so a caller asking too early gets a zeroed record and
// EXTIF_ERR_NO_VALUE.
std::atomic<bool> s_af_shift_valid;
constexpr uint16_t kAfShiftNone = 0xffff;

constexpr uint32_t kPortDds = 117;

int32_t on_dds_data(void* data, uint32_t, ExtifCmdDesc*) {
    if (data == nullptr) return EXTIF_ERR_NOT_SUPPORTED;
    const auto* info = static_cast<const ExtifDdsDataInfo*>(data);
    // One load serves both tests below, so a state change in between cannot make them disagree.
    uint8_t state = s_dds_state;
    ExtifDdsCallback callback = nullptr;
    // A one-word record matches the whole 0x2x group, while a two-word record needs exactly 0x10.
    // In state 0x11 neither test holds, the data is dropped and the result is still 0.
    if (info->count == 1 && (state & 0xf0) == 0x20) callback = s_dds_callback[0];
    if (info->count == 2 && state == 0x10) callback = s_dds_callback[1];
    // The pointer was loaded into a local, so a slot cleared after the test cannot turn this into
    // a call through null.
    if (callback != nullptr) callback(info->word0, info->word1);
    return 0;
}

int32_t on_af_island_shift(void* data, uint32_t, ExtifCmdDesc*) {
    if (data == nullptr) return EXTIF_ERR_NOT_SUPPORTED;
    // The size argument is not looked at: the sender must supply at least sizeof s_af_shift bytes.
    std::memcpy(&s_af_shift, data, sizeof s_af_shift);
    s_af_shift_valid = true;
    return 0;
}

// Display-device item code: the setting's number in the top byte, then type, kind, value.
uint32_t disp_item(uint32_t ctrl, uint32_t type, uint32_t kind = 0, uint32_t value = 0) {
    // For example, setting 2 with type 25 gives 0x02190000, and setting 4 with type 2, kind 3,
    // value 5 gives 0x04020305. The masks keep a wide argument from spilling into its neighbour's
    // byte.
    return ctrl << 24 | (type & 0xff) << 16 | (kind & 0xff) << 8 | (value & 0xff);
}
// The bound is exclusive: EXTIF_DRAW_DispCtrl2 passes 26 and so accepts types 0 to 25.
int32_t disp_ctrl(uint32_t ctrl, uint32_t type, uint32_t types) {
    if (type >= types) return EXTIF_ERR_NOT_SUPPORTED;
    return extif_DispDevWrite(disp_item(ctrl, type));
}

void* cache_header() {
    // Zeroed first, so an entry that the lookup leaves unfilled reads as absent and yields null.
    CmnCnfData area{};
    CMN_GetConfData(CNF_HOST_CACHE_HEADER, &area);
    if (area.logical == nullptr) return nullptr;
    // The logical address of the entry serves just as a presence test; the pointer handed out is
    // mapped from the physical one.
    return reinterpret_cast<void*>(CMN_GetLogicalAddr(CNF_HOST_CACHE_HEADER, area.physical, "extif"));
}

}  // namespace

void extif_draw_Init() {
    s_dds_callback[0] = nullptr;
    s_dds_callback[1] = nullptr;
    s_dds_state = 0;
    s_af_shift = ExtifAfIslandShift{};
    s_af_shift.max_shift_y = kAfShiftNone;
    s_af_shift_valid = false;
    // The responders are registered last, so a notification that arrives at once meets state that
    // is already reset.
    extif_SetCallback(EXTIF_CMD_ID_DDS_DATA_INFO, on_dds_data);
    extif_SetCallback(EXTIF_CMD_ID_AF_ISLAND_SHIFT_INFO, on_af_island_shift);
}

// ---- drawing --------------------------------------------------------------------------------------

int32_t EXTIF_DRAW_DispOsd(ExtifDispOsdReq* record) {
    return extif_family_Request(EXTIF_LAYER_DRAW, EXTIF_CMD_ID_DISP_OSD, record);
}
int32_t EXTIF_DRAW_DispYuv(ExtifDispYuvReq* record) {
    return extif_family_Request(EXTIF_LAYER_DRAW, EXTIF_CMD_ID_DISP_YUV, record);
}
int32_t EXTIF_DRAW_DispYuvCancel() { return EXTIF_SendInf(EXTIF_LAYER_DRAW, EXTIF_CMD_ID_DISP_YUV_CANCEL, nullptr); }
int32_t EXTIF_DRAW_PaintYuv(ExtifPaintYuvReq* record) {
    return extif_family_Request(EXTIF_LAYER_DRAW, EXTIF_CMD_ID_PAINT_YUV, record);
}
int32_t EXTIF_DRAW_SetBwCaution(ExtifBodyReq* record) {
    return extif_family_Request(EXTIF_LAYER_DRAW, EXTIF_CMD_ID_SET_BW_CAUTION, record);
}
int32_t EXTIF_DRAW_MfcZoomRateChange(ExtifBodyReq* record) {
    return extif_family_Request(EXTIF_LAYER_DRAW, EXTIF_CMD_ID_MFC_ZOOM_RATE_CHANGE, record);
}
int32_t EXTIF_DRAW_MfcZoomWindowMove(ExtifBodyReq* record) {
    return extif_family_Request(EXTIF_LAYER_DRAW, EXTIF_CMD_ID_MFC_ZOOM_WINDOW_MOVE, record);
}
int32_t EXTIF_DRAW_MfcGetImageSize(uint16_t out[2]) {
    // This call bypasses extif_family_Request, so the null check made there has to be repeated
    // here.
    if (out == nullptr) return EXTIF_ERR_NOT_SUPPORTED;
    return EXTIF_SendInf(EXTIF_LAYER_DRAW, EXTIF_CMD_ID_MFC_GET_IMAGE_SIZE, out);
}
int32_t EXTIF_DRAW_YuvLayoutSet(uint8_t* flag) {
    if (flag == nullptr) return EXTIF_ERR_NOT_SUPPORTED;
    return EXTIF_SendInf(EXTIF_LAYER_DRAW, EXTIF_CMD_ID_YUV_LAYOUT_SET, flag);
}
int32_t EXTIF_DRAW_SetPeaking(ExtifCb8Req* record) {
    return extif_family_Request(EXTIF_LAYER_DRAW, EXTIF_CMD_ID_SET_PEAKING, record);
}
int32_t extif_draw_DdsControl(uint32_t on, uint32_t state) {
    ExtifDdsControlReq record{on, state};
    return extif_family_RequestPlain(EXTIF_LAYER_DRAW, EXTIF_CMD_ID_AV_DDS_CONTROL, &record);
}

void* EXTIF_DRAW_GetCacheHeader() { return cache_header(); }

void* EXTIF_DRAW_InitCacheHeader(void* header, const uint8_t* source) {
    // The header is returned on refusal too, so the return value does not tell whether it was
    // written.
    if (header == nullptr || source == nullptr) return header;
    auto* h = static_cast<uint8_t*>(header);
    // Clearing must come first: the copies below fill just a few islands, and the bytes between
    // them have to read 0.
    std::memset(h, 0, EXTIF_CACHE_HEADER_SIZE);
    const uint32_t version = 512;
    std::memcpy(h, &version, sizeof version);
    h[736] = source[0];
    h[737] = source[1];
    // The source must hold 29 bytes. Bytes 0 and 1 go to 736 and 737, 2 to 13 go to 746 to 757, 14
    // to 25 go to 776 to 787, and 26 to 28 go to 805 to 807.
    std::memcpy(h + 746, source + 2, 12);
    std::memcpy(h + 776, source + 14, 12);
    h[805] = source[26];
    h[806] = source[27];
    h[807] = source[28];
    return header;
}

int32_t EXTIF_DRAW_GetAfIslandShift(ExtifAfIslandShift* out) {
    if (out == nullptr) return EXTIF_ERR_NOT_SUPPORTED;
    if (!s_af_shift_valid) {
        *out = ExtifAfIslandShift{};
        return EXTIF_ERR_NO_VALUE;
    }
    *out = s_af_shift;
    return 0;
}

int32_t EXTIF_DRAW_DdsSetCallback(uint32_t type, ExtifDdsCallback callback) {
    if (type != 1 && type != 2) return EXTIF_ERR_NOT_SUPPORTED;
    // A null callback empties the slot. The type check above also keeps type 0 from indexing
    // before the array.
    s_dds_callback[type - 1] = callback;
    return 0;
}

int32_t EXTIF_DRAW_DdsData(uint32_t word0, uint32_t word1) {
    // The count the companion would send in the current DDS state: 1 while it shows a
    // state of the 0x2x group, 2 in state 0x10.
    uint8_t state = s_dds_state;
    ExtifDdsDataInfo info{word0, word1, state == 0x10 ? 2u : 1u};
    // Takes the same path as a received notification, so the words reach a callback just when the
    // state has a matching one.
    return on_dds_data(&info, sizeof info, nullptr);
}

int32_t EXTIF_DRAW_DdsSetState(uint32_t state) {
    // The state being left matters: it decides whether the control command or the port has to be
    // switched off before the new group starts.
    uint8_t stored = s_dds_state;
    int32_t result;
    if (state >= 0x20 && state <= 0x23) {
        // Coming from 0x1x, the control is switched off before the port takes the new state. From
        // 0x10 to 0x21, the control gets (0, 0x21), the port gets 0x21, and one-word records then
        // go to slot 0.
        result = (stored & 0xf0) == 0x10 ? extif_draw_DdsControl(0, state) : 0;
        extif_PortWrite(kPortDds, state, 1);
        s_dds_state = static_cast<uint8_t>(state);
    } else if (state == 0 || state == 0x30) {
        extif_PortWrite(kPortDds, 0, 1);
        result = extif_draw_DdsControl(0, state);
        s_dds_state = static_cast<uint8_t>(state);
    } else if ((state & 0xf0) == 0x10 && state <= 0x1f) {
        // The reverse move clears the port before the control is switched on.
        if ((stored & 0xf0) == 0x20) extif_PortWrite(kPortDds, 0, 1);
        result = extif_draw_DdsControl(1, state);
        s_dds_state = static_cast<uint8_t>(state);
    } else {
        extif_PortWrite(kPortDds, 0, 1);
        result = extif_draw_DdsControl(0, state);
        // An unknown state switches both outputs off and is stored as 0, so no data callback
        // matches afterwards. The control command still carries the state the caller gave.
        s_dds_state = 0;
    }
    return result;
}

uint8_t extif_draw_GetDdsState() { return s_dds_state; }

int32_t EXTIF_DRAW_DispCtrl1() { return extif_DispDevWrite(disp_item(1, 0)); }
int32_t EXTIF_DRAW_DispCtrl2(uint32_t type) { return disp_ctrl(2, type, 26); }
int32_t EXTIF_DRAW_DispCtrl3(uint32_t type) { return disp_ctrl(3, type, 39); }
int32_t EXTIF_DRAW_DispCtrl4(uint32_t type, uint32_t kind, uint32_t value) {
    // Unlike the other settings this one needs a non-zero kind, and its type range 0 to 12
    // includes the upper end.
    if (type > 12 || kind == 0) return EXTIF_ERR_NOT_SUPPORTED;
    return extif_DispDevWrite(disp_item(4, type, kind, value));
}
int32_t EXTIF_DRAW_DispCtrl5(uint32_t type) { return disp_ctrl(5, type, 12); }
int32_t EXTIF_DRAW_DispCtrl6(uint32_t type) { return disp_ctrl(6, type, 27); }
int32_t EXTIF_DRAW_DispCtrl7() { return extif_DispDevWrite(disp_item(7, 0)); }
int32_t EXTIF_DRAW_DispCtrl8() { return extif_DispDevWrite(disp_item(8, 0)); }
int32_t EXTIF_DRAW_Port4(uint32_t value, uint32_t latch) { return extif_PortWrite(4, value, latch); }

int32_t EXTIF_FILE_CacheObjectFlush() {
    return EXTIF_SendInf(EXTIF_LAYER_FILE, EXTIF_CMD_ID_CACHE_OBJECT_FLUSH, nullptr);
}

// ---- still play -----------------------------------------------------------------------------------

int32_t EXTIF_PLAY_DecDrawYuv(ExtifCacheReq* record) {
    return extif_family_Request(EXTIF_LAYER_PLAY, EXTIF_CMD_ID_DECDRAW_YUV, record);
}
int32_t EXTIF_PLAY_GetHistogramData(ExtifCacheReq* record) {
    return extif_family_Request(EXTIF_LAYER_PLAY, EXTIF_CMD_ID_GET_HISTOGRAM_DATA, record);
}
int32_t EXTIF_PLAY_GetPicture(ExtifCacheReq* record) {
    return extif_family_Request(EXTIF_LAYER_PLAY, EXTIF_CMD_ID_GET_PICTURE, record);
}
int32_t EXTIF_PLAY_ScrollOpen(ExtifCacheReq* record) {
    return extif_family_Request(EXTIF_LAYER_PLAY, EXTIF_CMD_ID_SCROLL_OPEN, record);
}
int32_t EXTIF_PLAY_ScrollClose(ExtifReqHead* record) {
    return extif_family_Request(EXTIF_LAYER_PLAY, EXTIF_CMD_ID_SCROLL_CLOSE, record);
}
int32_t EXTIF_PLAY_ScrollDisplay(ExtifCacheReq* record) {
    return extif_family_Request(EXTIF_LAYER_PLAY, EXTIF_CMD_ID_SCROLL_DISPLAY, record);
}
void* EXTIF_PLAY_GetCacheHeader() { return cache_header(); }
