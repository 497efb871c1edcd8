#include "app/capture/rec_ctrl.h"

#include <array>
#include <atomic>
#include <cstring>
#include <iterator>
#include <utility>

#include "app/capture/rec_shoot.h"
#include "app/core/cmn.h"
#include "app/evnt/evnt_mgr.h"
#include "app/extif/extif.h"
#include "app/extif/extif_conv.h"
#include "app/extif/extif_ops.h"
#include "app/capture/rec_af.h"
#include "app/capture/rec_cam_dbg.h"
#include "app/capture/rec_expo.h"
#include "app/capture/rec_cam_shared.h"
#include "app/stg/stg.h"
#include "app/sys/sys_info.h"
#include "app/sys/sys_rl.h"
#include "fs/file_ctrl/file_ctrl.h"
#include "platform/bytes/byte_order.h"
#include "recsrv/src/recstrg/rec_strg.h"

namespace {

constexpr uint32_t kBlogDispatch = 0x88000001;
constexpr uint32_t kBlogEvent = 0x88000002;
constexpr uint32_t kCtrlStatusCapturing = 1;
constexpr uint32_t kCtrlStatusProcessing = 16;

// ---- capture-control data (tsk_rec_cam, semaphore 19) --------------------------------------

struct CaptureData {
    uint32_t state;
    uint32_t phase;
    uint8_t capture_running;
    uint8_t not_cancelled;
    uint8_t host_ack_pending;
    uint8_t early_start;
    uint8_t auto_hdr;
    uint8_t hand_held_night;
    uint8_t panorama;
    uint8_t in_movie;
    // A cancel that came while the S2 permission had started the capture early: sent when
    // the start of the capture has been answered.
    uint8_t cancel_pending;
    uint8_t cancel_reason;
    RecCamProgress progress_main;
    RecCamProgress progress_sub;
};
CaptureData s_cap{};
// A sweep that ended well and whose stitch no screen has asked for yet: set before the sweep's
// end goes to the application, cleared by the stitch's request. Only the sweep's own screen
// asks, so an end that reaches another screen (the finder switching as the shutter fires, a
// question over the movie screen) would leave the capture waiting for a stitch for good, and
// the power-off with it; the application asks for it once the end has found no taker
// (REC_CAM_AskOwedStitch).
std::atomic<uint8_t> s_stitch_owed{0};
// The kind of the capture last started was a sweep (read by the application at its 0x8000).
std::atomic<uint8_t> s_sweep_started{0};

// The capture-settings block: byte i is the value of the setting of row i; byte 53 is
// computed (rec_cam_MakeCaptSettings).
constexpr int32_t kCaptSettingIds[] = {
    STG_PARAM_ID_USER_SHUTTER_SPEED, STG_PARAM_ID_USER_APERTURE, STG_PARAM_ID_USER_ISO_NUMBER,
    STG_PARAM_ID_EXPOSURE_COMP, STG_PARAM_ID_DRIVE_MODE_DETAIL, STG_PARAM_ID_MODE_DIAL, STG_PARAM_ID_AF_MF_STATUS,
    STG_PARAM_ID_METERING_MODE, STG_PARAM_ID_LV_ZOOM, STG_PARAM_ID_IMAGE_SIZE, STG_PARAM_ID_ASPECT_RATIO,
    STG_PARAM_ID_IMAGE_QUALITY, STG_PARAM_ID_TLR, STG_PARAM_ID_TLR_LEVEL, STG_PARAM_ID_COLOR_SPACE,
    STG_PARAM_ID_HUEFORM, STG_PARAM_ID_HUEFORM_CONTRAST, STG_PARAM_ID_HUEFORM_SATURATION,
    STG_PARAM_ID_HUEFORM_SHARPNESS, STG_PARAM_ID_HUEFORM_BRIGHTNESS, STG_PARAM_ID_HUEFORM_ZONE,
    STG_PARAM_ID_BLACKWHITE_COLOR_FILTER, STG_PARAM_ID_WB_VALUE, STG_PARAM_ID_WB_CURR_TEMP, STG_PARAM_ID_WB_CURR_FILTER,
    STG_PARAM_ID_WB_CUSTOM_1_R_GAIN_H, STG_PARAM_ID_WB_CUSTOM_1_R_GAIN_L, STG_PARAM_ID_WB_CUSTOM_1_G_GAIN_H,
    STG_PARAM_ID_WB_CUSTOM_1_G_GAIN_L, STG_PARAM_ID_WB_CUSTOM_1_B_GAIN_H, STG_PARAM_ID_WB_CUSTOM_1_B_GAIN_L,
    STG_PARAM_ID_EXPOSUER_STEP, STG_PARAM_ID_FLASH_MODE, STG_PARAM_ID_FLASH_CONTROL, STG_PARAM_ID_FLASH_POWER_RATIO,
    STG_PARAM_ID_FLASH_COMPENS, STG_PARAM_ID_AF_AREA, STG_PARAM_ID_LONG_EXP_NR, STG_PARAM_ID_HIGH_ISO_NR,
    STG_PARAM_ID_GRIN_DETECT, STG_PARAM_ID_RED_EYE_REDUCE, STG_PARAM_ID_EXP_COMP_SET, STG_PARAM_ID_BRACKET_ORDER,
    STG_PARAM_ID_FOCUSING_SCREEN, STG_PARAM_ID_APS_C_SIZE_CAPT, STG_PARAM_ID_AUTO_HDR, STG_PARAM_ID_AUTO_HDR_LEVEL,
    STG_PARAM_ID_LV_OVF_STATUS, STG_PARAM_ID_FACE_MODE, STG_PARAM_ID_GRIN_TRIGGER, STG_PARAM_ID_PANORAMA_SIZE,
    STG_PARAM_ID_PANORAMA_DIRECTION, STG_PARAM_ID_DRIVE_MODE_CA, -1, STG_PARAM_ID_S3_SIZE, STG_PARAM_ID_S3_DIRECTION,
};
constexpr uint32_t kCaptSettingsComputed = 53;
static_assert(sizeof kCaptSettingIds / sizeof kCaptSettingIds[0] == 56, "the block's first 56 bytes");

void ctrl_blog(uint32_t code, uint32_t a, uint32_t b) {
    uint8_t data[7] = {};
    std::memcpy(data, &a, 3);
    std::memcpy(data + 3, &b, 4);
    CMN_BlogEventDataArgs(REC_CTRL_BLOG_ID, code, data);
}

// ---- conversions --------------------------------------------------------------------------

using EventConv = int32_t (*)(const uint8_t* d, RecCamCmd* r);

struct EventRow {
    uint16_t event;
    uint32_t command;  // written before the converter; RECCAM_CMD_NONE_ID: the converter decides
    EventConv conv;
};

int32_t ev_plain(const uint8_t*, RecCamCmd*) { return 0; }
int32_t ev_copy16(const uint8_t* d, RecCamCmd* r) {
    std::memcpy(r->param, d, 16);
    return 0;
}
int32_t ev_mounted(const uint8_t* d, RecCamCmd* r) {
    r->param[0] = d[0];
    std::memcpy(r->param + 2, d + 2, 2);
    return 0;
}
int32_t ev_byte0(const uint8_t* d, RecCamCmd* r) {
    r->param[0] = d[0];
    return 0;
}
int32_t ev_power_a(const uint8_t* d, RecCamCmd* r) {
    if (d[0] == 0) return 0;
    r->id = RECCAM_CMD_POWER_DOWN_A;
    r->param[0] = d[0];
    return 0;
}
int32_t ev_power_d(const uint8_t* d, RecCamCmd* r) {
    if (d[0] < 4) r->id = RECCAM_CMD_POWER_DOWN_D;
    return 0;
}
int32_t ev_ctrl_change(const uint8_t* d, RecCamCmd* r) {
    if (d[2] != 1) return 0;
    r->id = RECCAM_CMD_CTRL_CHANGE;
    if (d[0] != 1 && d[0] != 2) return 3;
    r->param[0] = static_cast<uint8_t>(d[0] - 1);
    if (d[1] < 1 || d[1] > 15) return 3;
    r->param[1] = d[1];
    return 0;
}
int32_t ev_key_a(const uint8_t* d, RecCamCmd* r) {
    switch (d[0]) {
        case 4: r->id = RECCAM_CMD_KEY_DIAL_MOD_1; break;
        case 9: r->id = RECCAM_CMD_KEY_DIAL_MOD_2; break;
        case 7: r->id = RECCAM_CMD_NONE; break;
        default: return 0;
    }
    return rec_shoot_PressRule(d, r);
}
int32_t ev_dial(const uint8_t* d, RecCamCmd* r) {
    if (d[0] > 1 || d[1] == 0) return 0;
    r->id = d[0] == 0 ? RECCAM_CMD_DIAL_0 : RECCAM_CMD_DIAL_1;
    uint32_t steps = d[1];
    std::memcpy(r->param + 4, &steps, sizeof steps);
    return 0;
}
int32_t ev_lens_ext(const uint8_t* d, RecCamCmd* r) {
    if (d[0] > 1 || d[1] > 1) return 3;
    r->param[8] = d[0] == 1 ? 1 : 0;
    r->param[9] = d[1];
    return 0;
}
// The companion's exposure reports as the event manager routes them here (0x800C: the shutter
// speed's and aperture's raw values, then its flag word, bit 0 and bit 8 the two control
// flags; 0x800B: the setting pair): into the companion record's order, then converted as the
// record itself would be. The event carries no exposure-step flag: it reads 0.
int32_t ev_avtv_control(const uint8_t* d, RecCamCmd* r) {
    const uint8_t record[5] = {static_cast<uint8_t>(d[2] & 1), static_cast<uint8_t>(d[3] & 1), d[0], d[1], 0};
    std::memcpy(r->param, record, sizeof record);
    return rec_expo_ConvExtif(r);
}
int32_t ev_avtv_setting(const uint8_t* d, RecCamCmd* r) {
    std::memcpy(r->param, d, 2);
    return rec_expo_ConvExtif(r);
}
// The normal and flash indicator bytes (0x8010, 0x8011) and the stabiliser's warning and
// indicator (0x7013, 0x7014) as the event manager routes them: the companion's record itself.
int32_t ev_copy8(const uint8_t* d, RecCamCmd* r) {
    std::memcpy(r->param, d, 8);
    return 0;
}
int32_t ev_stabiliser(const uint8_t* d, RecCamCmd* r) {
    r->param[0] = d[0];
    return rec_expo_ConvExtif(r);
}
int32_t ev_cancel_control(const uint8_t* d, RecCamCmd* r) {
    r->param[0] = d[0];
    r->param[1] = d[1];
    return 0;
}

// The events capture control turns into commands. Keys, dials and switches drive the
// shooting states, which take their rows with them.
const EventRow kEventRows[] = {
    {0x702B, 54, ev_plain},
    {0x6000, RECCAM_CMD_NONE_ID, ev_key_a},
    {0x9000, RECCAM_CMD_NONE_ID, rec_shoot_ConvCursor},
    {0x2000, RECCAM_CMD_NONE_ID, rec_shoot_ConvSwitch},
    {0x4000, RECCAM_CMD_NONE_ID, rec_shoot_ConvCaptureKey},
    {0x5000, RECCAM_CMD_NONE_ID, ev_dial},
    {0x3000, RECCAM_CMD_NONE_ID, rec_shoot_ConvEyeStartA},
    {0x8002, RECCAM_CMD_WRITE_CAPT_FILE, ev_copy16},
    {0x7004, RECCAM_CMD_MEDIA_MOUNTED, ev_mounted},
    {0x7005, RECCAM_CMD_MEDIA_UNMOUNTED, ev_byte0},
    {0x8003, 23, rec_shoot_ConvEyeSensor},
    {0x7012, 29, rec_shoot_ConvZeroOne},
    {0x800E, 28, rec_shoot_ConvExtFlash},
    {0x8017, 31, rec_shoot_ConvZeroOne},
    {0x8018, 32, rec_shoot_ConvZeroOne},
    {0x8019, 33, rec_shoot_ConvZeroOne},
    {0x8004, RECCAM_CMD_NONE_ID, rec_shoot_ConvRemote},
    {0x801E, 34, rec_shoot_ConvZeroOne},
    {0x801F, 35, rec_shoot_ConvZeroOne},
    {0x0002, RECCAM_CMD_NONE_ID, ev_power_a},
    {0x801A, RECCAM_CMD_LENS_INFO_EXT, ev_lens_ext},
    {0x703A, RECCAM_CMD_NONE_ID, ev_ctrl_change},
    {0x7046, RECCAM_CMD_AF_LAMP_RESTART, ev_plain},
    {0x7020, 89, rec_shoot_ConvZeroOne},
    {0x703D, 90, rec_shoot_ConvZeroOne},
    {0x7049, RECCAM_CMD_CHECK_CAPACITY, ev_plain},
    {0x0000, RECCAM_CMD_NONE_ID, ev_power_d},
    {0x0003, RECCAM_CMD_POWER_DOWN_B, ev_plain},
    {0x0004, RECCAM_CMD_POWER_DOWN_C, ev_plain},
    {0x7024, 95, rec_shoot_ConvZeroOne},
    {0x704B, 96, rec_shoot_ConvWordE},
    {0x7025, 97, rec_shoot_ConvZeroOne},
    {0x1000, 113, ev_plain},
    {0x704E, 114, rec_shoot_ConvLink},
    {0x802A, 115, ev_cancel_control},
    {0x7055, 116, rec_shoot_ConvLensError},
    {0x802B, 117, rec_shoot_ConvFlagReset},
    {0x8007, RECCAM_CMD_NONE_ID, ev_plain},
    {0x705D, 120, ev_plain},
    {0x7033, RECCAM_CMD_NONE, ev_plain},
    {0x7034, RECCAM_CMD_NONE, ev_plain},
    {0x7037, RECCAM_CMD_NONE, ev_plain},
    {0x705F, 129, ev_plain},
    {0x800C, RECCAM_CMD_AVTV_CONTROL_INFO, ev_avtv_control},
    {0x800B, RECCAM_CMD_AVTV_SETTING_INFO, ev_avtv_setting},
    {0x8010, RECCAM_CMD_NORMAL_INDICATOR_INFO, ev_copy8},
    {0x8011, RECCAM_CMD_FL_INDICATOR_INFO, ev_copy8},
    {0x7013, RECCAM_CMD_AS_WARNING_INFO, ev_stabiliser},
    {0x7014, RECCAM_CMD_AS_INDICATOR_INFO, ev_stabiliser},
};

struct ExtifRow {
    uint32_t index;    // host-command index (notification kind)
    uint32_t command;
    uint32_t copy;     // bytes of the companion's record copied to the area
};

// The companion commands and the command each becomes. The capture request is copied with
// its host-wide header address (ExtifStartCaptReq); the rest keep their record layouts.
constexpr ExtifRow kExtifRows[] = {
    {0, RECCAM_CMD_START_CAPT, sizeof(ExtifStartCaptReq)},
    {1, RECCAM_CMD_END_CAPT, 4},
    {29, 84, 1},   {6, RECCAM_CMD_FPNR_END, 0}, {59, RECCAM_CMD_AUTO_HDR_INFO, 2}, {25, 66, 1},
    {26, 67, 1},   {27, 68, 16},  {21, 64, 10},  {30, 60, 5},  {31, 59, 2},  {33, 65, 1},  {34, 61, 8},
    {35, 62, 8},   {36, 76, 1},   {37, 77, 1},   {41, 69, REC_AF_FACE_RECORD_SIZE}, {52, 79, 1},  {53, 78, 4},  {57, 82, 6},
    {58, 83, 0},   {62, RECCAM_CMD_END_CAPT_HOST_COMM, 4},      {75, 99, 1},  {77, RECCAM_CMD_PROGRESS_NOTIFY, sizeof(ExtifProgressNotify)},
    {76, RECCAM_CMD_S2_PERMISSION, 9}, {80, RECCAM_CMD_ARC_STITCH, 1}, {79, RECCAM_CMD_STITCH_DONE, 4}, {81, 104, REC_AF_CONTRAST_SIZE}, {82, 105, REC_AF_PHASE_SIZE},
    {83, 106, 1},  {84, 107, 1},  {87, 108, 1},  {86, 109, 1},  {89, 111, 1},
    {90, RECCAM_CMD_CAM_SET_PARAM_COMP, 1},     {24, 121, 1},  {98, 122, 4},  {99, 119, 2},
    {43, 124, 4},  {44, 125, 4},  {102, 127, 6}, {103, 128, 6}, {104, 131, 1}, {105, 132, 1},
    {106, 133, 1},
};

// The lens record {c0..c9} into the order the lens handler reads: p0 MF lens (c1), p1 spot
// AF (c2), p2 switch priority (c4), p4 lens kind 1 or 2 (c6), p5 stabiliser (c7), p6 AF-C
// (c8, inverted), p7 AF/MF switch (c9); a byte other than 0 or 1 refuses the record.
int32_t conv_lens_info(uint8_t* p) {
    uint8_t c[10];
    std::memcpy(c, p, sizeof c);
    std::memset(p, 0, sizeof c);
    if (c[9] > 1) return 3;
    p[7] = c[9];
    p[1] = c[2];
    p[0] = c[1];
    p[2] = c[4];
    p[5] = c[7];
    p[4] = c[6] == 0 ? 1 : 2;
    p[6] = c[8] == 0 ? 1 : 0;
    return c[1] > 1 || c[2] > 1 || c[4] > 1 || c[6] > 1 || c[7] > 1 || c[8] > 1 ? 3 : 0;
}

// The external flash type: the companion's byte holds six flags, one byte each for the handler.
void conv_ext_fl_type(uint8_t* p) {
    uint8_t bits = p[0];
    for (int i = 0; i < 6; ++i) p[i] = (bits >> i) & 1;
}

// Values the handlers rely on, checked once here.
int32_t check_extif(RecCamCmd* r) {
    switch (r->id) {
        case RECCAM_CMD_LENS_INFO: return conv_lens_info(r->param);
        // The charge reports: the handlers keep 1 for charged, 0 for not yet.
        case RECCAM_CMD_EXT_FL_CHARGE_INFO:
            if (r->param[0] > 2) return 3;
            r->param[0] = r->param[0] == 2 ? 1 : 0;
            return 0;
        case RECCAM_CMD_FL_CHARGE_INFO:
            if (r->param[0] > 2) return 3;
            r->param[0] = r->param[0] != 0 ? 1 : 0;
            return 0;
        case RECCAM_CMD_EXT_FL_TYPE_INFO: conv_ext_fl_type(r->param); return 0;
        case RECCAM_CMD_AF_INFO: return ByteOrder_ReadLE16(r->param) != 0 || ByteOrder_ReadLE16(r->param + 2) != 0 ? 0 : 3;
        case RECCAM_CMD_AVTV_SETTING_INFO:
        case RECCAM_CMD_AVTV_CONTROL_INFO:
        case RECCAM_CMD_AS_WARNING_INFO:
        case RECCAM_CMD_AS_INDICATOR_INFO:
        case RECCAM_CMD_AVTV_MINMAX_INFO: return rec_expo_ConvExtif(r);
        case 84: return r->param[0] <= 1 ? 0 : 3;
        case RECCAM_CMD_AUTO_HDR_INFO: return ByteOrder_ReadLE16(r->param) <= 2 ? 0 : 3;
        default: return 0;
    }
}

// ---- events out ---------------------------------------------------------------------------

void send_event_bytes(uint16_t id, std::initializer_list<uint8_t> bytes) {
    uint8_t data[24] = {};
    uint32_t n = 0;
    for (uint8_t b : bytes) data[n++] = b;
    rec_ctrl_SendEvent(id, n != 0 ? data : nullptr, n);
}

// ---- the capture sequence -----------------------------------------------------------------

uint32_t classify(uint8_t auto_hdr, uint8_t mode_dial, uint8_t iso, uint8_t drive_detail, uint8_t step) {
    s_cap.auto_hdr = s_cap.hand_held_night = s_cap.panorama = 0;
    s_sweep_started = 0;
    if (s_cap.state == 12 || s_cap.in_movie) {
        s_cap.in_movie = 0;
        return REC_STRG_CAPT_IN_MOVIE;
    }
    if (auto_hdr == 16 || auto_hdr == 17) {
        s_cap.auto_hdr = 1;
        return REC_STRG_CAPT_AUTO_HDR;
    }
    // A still taken while a movie is shot keeps the movie's mode: a dial turned during the
    // recording has written the still mode the movie leaves for, whose hand-held night or
    // sweep the companion does not shoot in a movie, and whose end would never come.
    const bool dial_kinds = rec_cam_MovieShooting() == 0;
    // A sweep or a hand-held night shot starts with its image step; a start without a step is
    // the single image the companion shot. The two meet when the mode dial turns at the
    // instant of the full press: the companion chose its kind by the mode it knew, MODE_DIAL
    // already holds the new one, and a sweep's end or a night shot's frames would never come.
    const bool frames = step != 0;
    if (frames && ((dial_kinds && (mode_dial == 56 || mode_dial == 96)) || iso == 254)) {
        s_cap.hand_held_night = 1;
        return REC_STRG_CAPT_HANDHELD_NIGHT;
    }
    if (frames && dial_kinds && (mode_dial == 80 || mode_dial == 57)) {
        s_cap.panorama = 1;
        s_sweep_started = 1;
        return REC_STRG_CAPT_PANORAMA;
    }
    return (drive_detail & 0xF0) == 0x90 ? REC_STRG_CAPT_WB_BRACKET : REC_STRG_CAPT_NORMAL;
}

// Camera-parameter record 44 tells the companion whether the auto-HDR processing runs.
void auto_hdr_record(bool running) {
    const uint8_t data[4] = {static_cast<uint8_t>(running ? 0x20 : 0), 0, 0, 0};
    REC_CAM_SendParamRaw(44, data);
}

void send_capture_cancel(uint8_t reason) {
    s_cap.not_cancelled = 0;
    ExtifReqHead cancel{reason, rec_ctrl_rcvCaptureCansel};
    EXTIF_REC_CaptureCancel(&cancel);
}

int32_t start_capt(const RecCamCmd* record) {
    ExtifStartCaptReq request{};
    std::memcpy(&request, record->param, sizeof request);
    uint8_t auto_hdr = rec_cam_GetSetting(STG_PARAM_ID_AUTO_HDR);
    uint8_t mode_dial = rec_cam_GetSetting(STG_PARAM_ID_MODE_DIAL);
    uint8_t iso = rec_cam_GetSetting(STG_PARAM_ID_USER_ISO_NUMBER);
    uint8_t drive_detail = rec_cam_GetSetting(STG_PARAM_ID_DRIVE_MODE_DETAIL);

    uint8_t settings[REC_CAM_CAPT_SETTINGS_SIZE] = {};
    rec_cam_MakeCaptSettings(settings, sizeof settings);
    std::memset(&s_cap.progress_main, 0, sizeof s_cap.progress_main);
    std::memset(&s_cap.progress_sub, 0xFF, sizeof s_cap.progress_sub);

    RecStrgStartCapt start{};
    start.header = request.spoolAddr;
    start.word1 = request.smallMemoryBlockSize;
    start.settings = settings;
    start.capture_type = classify(auto_hdr, mode_dial, iso, drive_detail, request.option);
    start.auto_hdr = s_cap.auto_hdr ? (request.autoHdr2ndRelease != 0 ? 2 : 1) : 0;
    start.read_data = request.postDevelopment == 1 ? 1 : 0;
    start.step = request.option;
    // A manual-focus-check release hides the card and lens factors from the companion until
    // its shot is under way: the last image of the capture lifts that mask.
    if (rec_cam_GetModeWords().mfc != 0 &&
        ((s_cap.auto_hdr && request.option == 3) || (!s_cap.auto_hdr && !s_cap.hand_held_night) ||
         (s_cap.hand_held_night && request.option == 6))) {
        rec_cam_SetRlReason(11, 0);
    }

    uint8_t failed = REC_STRG_StartCapture(&start) != 0 ? 1 : 0;
    if (failed == 0) EVNT_STAT_SetAppStatus(kCtrlStatusCapturing | kCtrlStatusProcessing, 1, "rec_cam_capt_StartCapt", __LINE__);

    ExtifStartCaptCmp answer{reinterpret_cast<void*>(request.spoolAddr), request.smallMemoryBlockSize, failed};
    int32_t sent = extif_rec_SetHostDbgData(&answer);
    if (s_cap.early_start) {
        s_cap.early_start = 0;
    } else if (failed == 0) {
        rec_cam_SetCapturePhase(2);
        rec_ctrl_SendEvent(0x8000, nullptr, 0);
    }
    rec_shoot_CaptureStarted();
    if (s_cap.cancel_pending) {
        s_cap.cancel_pending = 0;
        send_capture_cancel(s_cap.cancel_reason);
    }
    // Self-timer continuous drive on a full card: the frames after this one have no room.
    if (MediaFullFlag != 0 && rec_cam_GetSetting(STG_PARAM_ID_DRIVE_MODE) == 96) rec_cam_CancelRunningCapture();
    return sent == EXTIF_OK ? 0 : 1;
}

int32_t end_capt(const RecCamCmd* record) {
    uint32_t noise_reduction = 0;
    std::memcpy(&noise_reduction, record->param, sizeof noise_reduction);
    // An auto-HDR sequence that never reached its end step (refused or cancelled on the way)
    // must not keep the full card from locking the shutter.
    rec_strg_AutoHDR_ReleaseLock = 0;
    // An end with no capture running (the debug menu's "recend", a repeated end) gets its
    // answer and nothing else: no capture follows whose acknowledgement would lift the
    // end-of-capture lock, so setting it would refuse every later shot.
    if (!s_cap.capture_running) return EXTIF_REC_EndCaptCmp() == EXTIF_OK ? 0 : 1;
    rec_shoot_CaptureEnding();
    s_cap.capture_running = 0;
    uint8_t result[3] = {0, 0, 0};
    if (!s_cap.panorama) {
        // Cleared again at the companion's acknowledgement (command 87), so that the next
        // shot is not refused.
        SYS_RL_Set(SYS_RLH_END_CAPT, SYS_RL_MODE_SET);
        s_cap.host_ack_pending = 1;
        if (noise_reduction == 1) {
            rec_cam_SetCapturePhase(3);
            result[0] = 1;
            result[1] = s_cap.auto_hdr;
        } else if (s_cap.auto_hdr) {
            auto_hdr_record(true);
            rec_cam_SetCapturePhase(4);
            result[1] = 1;
        } else if (s_cap.hand_held_night) {
            rec_cam_SetCapturePhase(4);
            result[2] = 1;
        } else {
            rec_cam_SetCapturePhase(0);
            EVNT_STAT_SetAppStatus(kCtrlStatusProcessing, 0, "rec_cam_capt_EndCapt", __LINE__);
        }
    }
    // The first image of a hand-held night or panorama capture may have taken the last
    // room: the shutter stays locked once the sequence is over.
    FileCtrlDriveInfo drive{};
    if ((s_cap.hand_held_night || s_cap.panorama) && FILE_CTRL_GetDriveInfo(0, &drive) == 0 && drive.mount == 1 &&
        REC_STRG_GetRemainDisp() == 0) {
        SYS_RL_Set(SYS_RLH_MEDIA_FULL, SYS_RL_MODE_SET);
    }
    int32_t sent = EXTIF_REC_EndCaptCmp();
    if (!s_cap.panorama) {
        send_event_bytes(0x8001, {result[0], result[1], result[2], s_cap.not_cancelled});
        EVNT_STAT_SetAppStatus(kCtrlStatusCapturing, 0, "rec_cam_capt_EndCapt", __LINE__);
        s_cap.not_cancelled = 1;
    }
    rec_shoot_CaptureEnded();
    return sent == EXTIF_OK ? 0 : 1;
}

int32_t end_capt_host_comm(const RecCamCmd*) {
    if (s_cap.host_ack_pending) {
        s_cap.host_ack_pending = 0;
        SYS_RL_Set(SYS_RLH_END_CAPT | SYS_RLH_PANORAMA_CAPT, SYS_RL_MODE_CLEAR);
    }
    return 0;
}

int32_t write_capt_file(const RecCamCmd* record) {
    return REC_STRG_WriteCaptureFile(record->param, sizeof(ExtifWriteCaptFileReq)) == 0 ? 0 : 1;
}

int32_t fpnr_end(const RecCamCmd*) {
    if (s_cap.phase == 3) {
        if (s_cap.auto_hdr) {
            auto_hdr_record(true);
            rec_cam_SetCapturePhase(4);
        } else {
            rec_cam_SetCapturePhase(0);
            EVNT_STAT_SetAppStatus(kCtrlStatusProcessing, 0, "rec_cam_capt_NotifyFpnrComp", __LINE__);
        }
        rec_ctrl_SendEvent(0x7017, nullptr, 0);
    }
    return EXTIF_REC_FpnrEndCmp() == EXTIF_OK ? 0 : 1;
}

int32_t auto_hdr_info(const RecCamCmd* record) {
    uint16_t value = ByteOrder_ReadLE16(record->param);
    if (value > 2) return 3;
    auto_hdr_record(false);
    if (s_cap.phase == 4) {
        rec_cam_SetCapturePhase(0);
        EVNT_STAT_SetAppStatus(kCtrlStatusProcessing, 0, "rec_cam_capt_NotifyAutoHdrComp", __LINE__);
        send_event_bytes(0x8026, {static_cast<uint8_t>(value), 0});
    }
    return EXTIF_REC_AutoHdrInfoCmp() == EXTIF_OK ? 0 : 1;
}

void processing_done(const char* name, int line) {
    rec_cam_SetCapturePhase(0);
    EVNT_STAT_SetAppStatus(kCtrlStatusProcessing, 0, name, line);
}

// Command 101: the companion's count of the frames of a multi-shot capture.
int32_t progress_notify(const RecCamCmd* record) {
    ExtifProgressNotify n{};
    std::memcpy(&n, record->param, sizeof n);
    RecCamProgress& pair = n.byte8 == 0 ? s_cap.progress_main : s_cap.progress_sub;
    pair = RecCamProgress{n.word0, n.word1};
    if (s_cap.hand_held_night && n.word0 == n.word1) {
        processing_done("rec_cam_capt_NotifyProgress", __LINE__);
        send_event_bytes(0x8026, {0, 0});
    }
    return 0;
}

// Command 102: the sweep of an Arc Stitch panorama is over; the stitching follows.
int32_t arc_stitch(const RecCamCmd* record) {
    uint32_t result = record->param[0];
    s_cap.capture_running = 0;
    SYS_RL_Set(SYS_RLH_PANORAMA_CAPT, SYS_RL_MODE_SET);
    s_cap.host_ack_pending = 1;
    if (result == 0 && s_cap.panorama) s_stitch_owed = 1;
    rec_ctrl_SendEvent(0x8028, &result, sizeof result);
    EVNT_STAT_SetAppStatus(kCtrlStatusCapturing, 0, "rec_cam_capt_ArcStitchComp", __LINE__);
    s_cap.not_cancelled = 1;
    if (result != 0) {
        // The capture failed: what its start promised is given back.
        REC_STRG_ReleasePanoramaObjectNo();
        rec_cam_SetCapturePhase(0);
        REC_STRG_LedCountDec();
        rec_strg_setRsrvCountDec();
        rec_strg_setCaptCountDec();
        rec_strg_setCaptBusy(0);
        REC_STRG_CheckCardCapacity();
        EVNT_STAT_SetAppStatus(kCtrlStatusProcessing, 0, "rec_ctrl_HandleEventInfoArcStitchComp", __LINE__);
    }
    REC_STRG_ClearPanoramaInfo();
    return 0;
}

// Command 103: the panorama is stitched.
int32_t stitch_done(const RecCamCmd* record) {
    uint32_t result = 0;
    std::memcpy(&result, record->param, sizeof result);
    if (s_cap.panorama) {
        processing_done("rec_cam_capt_NotifyPanoramaStitchComp", __LINE__);
        rec_ctrl_SendEvent(0x8029, &result, sizeof result);
    }
    return 0;
}

// Command 49: the noise reduction after a long exposure is cancelled.
int32_t abort_fpnr(const RecCamCmd* record) {
    RecCamCallback done = nullptr;
    std::memcpy(&done, record->param + REC_CAM_DONE_AT, sizeof done);
    if (s_cap.phase == 3 && !s_cap.auto_hdr) EXTIF_REC_FpnrCancel();
    if (done != nullptr) done(nullptr);
    return 0;
}

// Command 115: d0 0 cancels a running capture, any other value drops a deferred cancel.
int32_t cancel_control(const RecCamCmd* record) {
    if (record->param[0] == 0) rec_cam_CancelRunningCapture();
    else rec_cam_CancelDeferred();
    return 0;
}

}  // namespace

void rec_cam_CancelRunningCapture() {
    if (s_cap.state == 3) rec_cam_CaptureCancel(1);
}

// The companion is asked to stop the capture it runs; a capture the S2 permission started
// early has not been answered yet, so its cancel waits for the start to be answered.
void rec_cam_CaptureCancel(uint8_t reason) {
    if (!s_cap.capture_running) return;
    if (s_cap.early_start) {
        s_cap.cancel_pending = 1;
        s_cap.cancel_reason = reason;
        return;
    }
    if (rec_cam_GetSetting(STG_PARAM_ID_DRIVE_MODE) == 96) {
        rec_cam_ReleaseIndicators();
        rec_cam_SetRlReason(14, 0);
    }
    send_capture_cancel(reason);
}

void rec_cam_CancelDeferred() {
    if (s_cap.early_start) s_cap.cancel_pending = 0;
}

// The early start of a capture the S2 permission announces (the companion captures at once).
void rec_cam_SetEarlyStart(uint8_t value) { s_cap.early_start = value != 0 ? 1 : 0; }

void rec_cam_EarlyStart() {
    rec_cam_SetEarlyStart(1);
    if (s_cap.state == 12) s_cap.in_movie = 1;
    EVNT_STAT_SetAppStatus(kCtrlStatusCapturing | kCtrlStatusProcessing, 1, "rec_ctrl_HandleEventInfoS2", __LINE__);
    rec_cam_SetCapturePhase(2);
    rec_ctrl_SendEvent(0x8000, nullptr, 0);
    rec_cam_RlMaskB(1);
}

namespace {

int32_t media_mounted(const RecCamCmd* record) {
    rec_cam_CancelRunningCapture();
    REC_STRG_SetDrive(record->param[0], ByteOrder_ReadLE16(record->param + 2));
    REC_STRG_CheckCardCapacity();
    return 0;
}

int32_t media_unmounted(const RecCamCmd*) {
    rec_cam_CancelRunningCapture();
    REC_STRG_UnmountNotify();
    return 0;
}

int32_t check_capacity(const RecCamCmd*) {
    REC_STRG_CheckCardCapacity();
    return 0;
}

int32_t power_down(const RecCamCmd* record) {
    if (record->id != RECCAM_CMD_POWER_DOWN_C) rec_cam_CancelRunningCapture();
    rec_ctrl_SetState(18);
    return 0;
}

// The camera-mode change of a controller change, then its answer 0x703B {0, camera mode, 0,
// 1}, which the event manager routes to the mode task.
int32_t ctrl_change(const RecCamCmd* record) {
    rec_shoot_CameraMode(record);
    EvntMsg answer{};
    answer.code = EVNT_CODE_CTRL_ANSWER;
    answer.param[1] = record->param[1];
    answer.param[3] = 1;
    EVNT_MGR_SendMsg(&answer);
    return 0;
}

int32_t no_op(const RecCamCmd*) { return 0; }

// Commands 113, 120 and 129: the main switch and the two status reports end a running capture.
int32_t cancel_running(const RecCamCmd*) {
    rec_cam_CancelRunningCapture();
    return 0;
}

// Command 51: the drive reset the application asks for (a bracket starts again from its first
// frame), then its completion.
int32_t reset_bracket(const RecCamCmd* record) {
    rec_cam_BracketResetRequest();
    rec_cam_UpdateCamParam();
    RecCamCallback done = nullptr;
    std::memcpy(&done, record->param + REC_CAM_DONE_AT, sizeof done);
    if (done != nullptr) done(nullptr);
    return 0;
}

// Command 131: the companion asks for the best-shot continuous capture (1) or not (0).
int32_t request_bestshot(const RecCamCmd* record) {
    if (record->param[0] > 1) return 3;
    STG_SetValue(STG_MODE_EFFECTIVE, STG_PARAM_ID_REQUEST_CONT, record->param[0] == 1 ? 16 : 1);
    return 0;
}

// Command 132: the companion's detection state 0..3.
int32_t ma_detect(const RecCamCmd* record) {
    static constexpr uint8_t kValue[4] = {1, 16, 17, 18};
    if (record->param[0] > 3) return 3;
    STG_SetValue(STG_MODE_EFFECTIVE, STG_PARAM_ID_MA_DETECT, kValue[record->param[0]]);
    return 0;
}

using Handler = int32_t (*)(const RecCamCmd* record);

// Commands 39..136 act alike in every state; 0..38 belong to the shooting states.
Handler common_handler(uint32_t id) {
    switch (id) {
        case RECCAM_CMD_START_CAPT: return start_capt;
        case RECCAM_CMD_END_CAPT: return end_capt;
        case RECCAM_CMD_WRITE_CAPT_FILE: return write_capt_file;
        case RECCAM_CMD_CTRL_CHANGE: return ctrl_change;
        case RECCAM_CMD_SET_EXPOSURE: return rec_expo_HandleSetExposure;
        case RECCAM_CMD_MEDIA_MOUNTED: return media_mounted;
        case RECCAM_CMD_MEDIA_UNMOUNTED: return media_unmounted;
        case RECCAM_CMD_POWER_DOWN_A: return power_down;
        case RECCAM_CMD_AVTV_SETTING_INFO:
        case RECCAM_CMD_AVTV_CONTROL_INFO:
        case RECCAM_CMD_NORMAL_INDICATOR_INFO:
        case RECCAM_CMD_FL_INDICATOR_INFO: return rec_expo_HandleReport;
        case RECCAM_CMD_AF_INFO: return rec_af_HandleAfInfo;
        case RECCAM_CMD_FC_INFO: return rec_af_HandleFaces;
        case RECCAM_CMD_AF_LAMP_TIMEOUT: return rec_af_HandleLampTimeout;
        case RECCAM_CMD_AS_WARNING_INFO:
        case RECCAM_CMD_AS_INDICATOR_INFO: return rec_expo_HandleStabiliser;
        case RECCAM_CMD_AF_FINE_ADJ: return rec_af_HandleLensCode;
        case RECCAM_CMD_AVTV_MINMAX_INFO: return rec_expo_HandleReport;
        case RECCAM_CMD_POWER_DOWN_B:
        case RECCAM_CMD_POWER_DOWN_C:
        case RECCAM_CMD_POWER_DOWN_D: return power_down;
        case RECCAM_CMD_FPNR_END: return fpnr_end;
        case RECCAM_CMD_AUTO_HDR_INFO: return auto_hdr_info;
        case RECCAM_CMD_END_CAPT_HOST_COMM: return end_capt_host_comm;
        case RECCAM_CMD_PROGRESS_NOTIFY: return progress_notify;
        case RECCAM_CMD_ARC_STITCH: return arc_stitch;
        case RECCAM_CMD_STITCH_DONE: return stitch_done;
        case RECCAM_CMD_ABORT_FPNR: return abort_fpnr;
        case RECCAM_CMD_CANCEL_CONTROL: return cancel_control;
        case RECCAM_CMD_AF_LAMP_RESTART: return rec_af_HandleLampRestart;
        case RECCAM_CMD_CHECK_CAPACITY: return check_capacity;
        case RECCAM_CMD_SCENE_JUDGE: return rec_expo_HandleSceneJudge;
        case RECCAM_CMD_CONTRAST_AF: return rec_af_HandleContrastAf;
        case RECCAM_CMD_PHASE_AF: return rec_af_HandlePhaseAf;
        case RECCAM_CMD_AF_ILLUMI:
        case RECCAM_CMD_MFRING_INFO: return rec_expo_HandleByteStore;
        case RECCAM_CMD_INFO_158: return rec_expo_HandleInfo158;
        case RECCAM_CMD_PHASE_AF_SENSOR: return rec_af_HandlePhaseAfSensor;
        case RECCAM_CMD_AF_ADJ_RESET: return rec_af_HandleAdjustReset;
        case RECCAM_CMD_PIXEL_MAPPING: return rec_map_Start;
        case RECCAM_CMD_PIXEL_MAPPING_DONE: return rec_map_Done;
        case RECCAM_CMD_AF_ADJ_SET_CHANGED: return rec_af_HandleAdjustSet;
        case RECCAM_CMD_AF_ADJ_NUM_CHANGED: return rec_af_HandleAdjustNum;
        case RECCAM_CMD_RESET_BRACKET: return reset_bracket;
        case RECCAM_CMD_CANCEL_ON_1000:
        case RECCAM_CMD_CANCEL_ON_705D:
        case RECCAM_CMD_CANCEL_ON_705F: return cancel_running;
        case RECCAM_CMD_REQUEST_BESTSHOT: return request_bestshot;
        case RECCAM_CMD_MA_DETECT: return ma_detect;
        default: {
            Handler shooting = rec_shoot_CommonHandler(id);
            return shooting != nullptr ? shooting : no_op;
        }
    }
}

// Commands 0..38 by state: ignored in states 10 and 18 (the dials act only in 0, 1 and 9,
// which their handler tests).
Handler state_handler(uint32_t state, uint32_t id) {
    if (state == 10 || state == 18) return no_op;
    switch (id) {
        case RECCAM_CMD_KEY_DIAL_MOD_1:
        case RECCAM_CMD_KEY_DIAL_MOD_2: return rec_expo_HandleDialModifier;
        case RECCAM_CMD_DIAL_0:
        case RECCAM_CMD_DIAL_1: return rec_expo_HandleDial;
        case RECCAM_CMD_LENS_INFO_EXT: return rec_expo_HandleLensInfoExt;
        default: return rec_shoot_StateHandler(state, id);
    }
}

// ---- EXTIF callbacks ----------------------------------------------------------------------

}  // namespace

int32_t rec_ctrl_RcvExtif(uint32_t index, const void* data) {
    if (data == nullptr) return 10;
    uint8_t payload[REC_CAM_CMD_SIZE] = {};
    // The EXTIF layer's converted record is EXTIF_RECV_RECORD_SIZE bytes.
    static_assert(EXTIF_RECV_RECORD_SIZE >= RECCAM_PARAM_SIZE, "companion record covers the copy");
    std::memcpy(payload, data, RECCAM_PARAM_SIZE);
    std::memcpy(payload + RECCAM_PARAM_SIZE, &index, sizeof index);
    return REC_CAM_SendMsg(RECCAM_MSG_EXTIF, payload, sizeof payload) == 0 ? 0 : 10;
}

namespace {

template <uint32_t Index>
int32_t rcv(void* data, uint32_t, ExtifCmdDesc*) {
    return rec_ctrl_RcvExtif(Index, data);
}

int32_t rcv_ignored(void*, uint32_t, ExtifCmdDesc*) { return 0; }

template <size_t... I>
constexpr std::array<ExtifCallback, sizeof...(I)> make_callbacks(std::index_sequence<I...>) {
    return {{&rcv<kExtifRows[I].index>...}};
}

}  // namespace

int32_t REC_CAM_PostCmd(const RecCamCmd* record) {
    if (record == nullptr) return 1;
    return REC_CAM_SendMsg(RECCAM_MSG_CMD, record, REC_CAM_CMD_SIZE) == 0 ? 0 : 1;
}

void rec_ctrl_ClearCmd(RecCamCmd* record) {
    record->id = RECCAM_CMD_NONE_ID;
    std::memset(record->param, 0, sizeof record->param);
}

int32_t rec_ctrl_ConvEvent(const uint8_t* event, RecCamCmd* record) {
    uint16_t code = ByteOrder_ReadLE16(event + 2);
    uint32_t row = 0;
    for (const EventRow& r : kEventRows) {
        if (r.event == code) {
            if (code != 0x702B) ctrl_blog(kBlogEvent, row, 0);
            record->id = r.command;
            return r.conv(event + 4, record);
        }
        ++row;
    }
    return 2;
}

int32_t rec_ctrl_ConvExtif(const uint8_t* payload, RecCamCmd* record) {
    uint32_t index = 0;
    std::memcpy(&index, payload + RECCAM_PARAM_SIZE, sizeof index);
    for (const ExtifRow& r : kExtifRows) {
        if (r.index != index) continue;
        record->id = r.command;
        std::memcpy(record->param, payload, r.copy);
        return check_extif(record);
    }
    return 0;
}

int32_t rec_ctrl_Dispatch(const RecCamCmd* record) {
    if (record == nullptr || record->id >= RECCAM_CMD_NUM) return 1;
    uint32_t state = s_cap.state;
    if (state >= RECCAM_STATE_NUM) return 1;
    CMN_WaiSem(REC_CTRL_SEM);
    uint32_t id = record->id;
    if (id != 54 && id != 60 && id != 61 && id != 77) ctrl_blog(kBlogDispatch, state, id);
    Handler handler = id >= RECCAM_CMD_START_CAPT ? common_handler(id) : state_handler(state, id);
    handler(record);
    CMN_SigSem(REC_CTRL_SEM);
    return 0;
}

uint32_t rec_ctrl_GetState() { return s_cap.state; }

int32_t rec_ctrl_SetState(uint32_t state) {
    if (state == 18) rec_cam_BracketResetRequest();
    if (state >= RECCAM_STATE_NUM) return 3;
    uint32_t old = s_cap.state;
    // A power-down is left only by camera mode 6, so that key traffic cannot undo it.
    if (state == old || (old == 18 && state != 10)) return 0;
    s_cap.state = state;
    rec_shoot_StateEntry(old, state);
    return 0;
}

int32_t rec_ctrl_SendEvent(uint16_t id, const void* data, uint32_t length) {
    if ((data == nullptr) != (length == 0) || length > EVNT_MGR_PARAM_SIZE) return 3;
    EvntMsg message{};
    message.source = REC_CTRL_EVENT_ROUTE;
    message.code = id;
    if (data != nullptr) std::memcpy(message.param, data, length);
    return EVNT_MGR_SendMsg(&message) == 0 ? 0 : 1;
}

int32_t rec_ctrl_RemoteKeyReport(uint32_t group, uint32_t device, uint32_t key, uint32_t, uint32_t state) {
    // A wired remote's release keys (device 18 of group 0): the half press, the full press and
    // the third key come back to capture control as its commands 31, 32 and 33.
    constexpr uint32_t kRemoteGroup = 0, kRemoteDevice = 18, kFirstKey = 32, kLastKey = 34;
    if (group != kRemoteGroup || device != kRemoteDevice || key < kFirstKey || key > kLastKey || state > 1) return 0;
    const uint8_t pressed = static_cast<uint8_t>(state);
    return rec_ctrl_SendEvent(static_cast<uint16_t>(0x8017 + (key - kFirstKey)), &pressed, 1);
}

void rec_ctrl_RegisterExtifCallbacks() {
    static const auto kCallbacks = make_callbacks(std::make_index_sequence<std::size(kExtifRows)>());
    for (size_t i = 0; i < std::size(kExtifRows); ++i) {
        uint32_t index = kExtifRows[i].index;
        // A slot holds one callback. START_CAPT and END_CAPT are capture control's whatever
        // registered before; the other kinds stay with a subscriber that already has them.
        bool owned = index == 0 || index == 1;
        if (!owned && extif_GetCallback(extif_eventKindTable[index]) != nullptr) continue;
        ExtifEventReg reg{REC_CTRL_EVENT_ROUTE, index, kCallbacks[i]};
        EXTIF_SetEventCallback(&reg);
    }
    ExtifEventReg af_disable{REC_CTRL_EVENT_ROUTE, 28, rcv_ignored};
    EXTIF_SetEventCallback(&af_disable);
}

uint32_t rec_cam_GetCapturePhase() { return s_cap.phase; }

int32_t rec_cam_SetCapturePhase(uint32_t phase) {
    if (phase > 4) return 3;
    if (phase != s_cap.phase) {
        s_cap.phase = phase;
        uint32_t st = s_cap.state;
        switch (phase) {
            case 0: if (st >= 2 && st <= 5) rec_ctrl_SetState(1); break;
            case 1: if (st == 1 || st == 12) rec_ctrl_SetState(2); break;
            case 2:
                if (st == 1 || st == 2 || st == 12) rec_ctrl_SetState(3);
                s_cap.capture_running = 1;
                break;
            case 3: if (st == 3) rec_ctrl_SetState(4); break;
            case 4: if (st == 3 || st == 4) rec_ctrl_SetState(5); break;
        }
        rec_cam_UpdateCamParam();
    }
    return 0;
}

uint8_t rec_cam_HostAckPending() { return s_cap.host_ack_pending; }
uint8_t rec_cam_EarlyStartPending() { return s_cap.early_start; }

void rec_cam_Init() {
    uint32_t state = s_cap.state;
    s_cap = CaptureData{};
    s_stitch_owed = 0;
    s_sweep_started = 0;
    s_cap.state = state;
    s_cap.not_cancelled = 1;
    rec_shoot_Init();
    rec_af_Init();
    rec_expo_Init();
}

// ---- direct requests ----------------------------------------------------------------------

void rec_cam_MakeCaptSettings(uint8_t* block, uint32_t size) {
    if (block == nullptr || size < REC_CAM_CAPT_SETTINGS_SIZE) return;
    std::memset(block, 0, REC_CAM_CAPT_SETTINGS_SIZE);
    for (uint32_t i = 0; i < std::size(kCaptSettingIds); ++i) {
        if (i != kCaptSettingsComputed) block[i] = rec_cam_GetSetting(kCaptSettingIds[i]);
    }
    uint8_t code = SYS_GetSysCode();
    block[kCaptSettingsComputed] = code >= 5 && code <= 7 ? 255 : block[2] == 254 ? 16 : 1;
}

int32_t REC_CAM_GetProgressMain(RecCamProgress* out) {
    if (out == nullptr) return 3;
    *out = s_cap.progress_main;
    return 0;
}

int32_t REC_CAM_GetProgressSub(RecCamProgress* out) {
    if (out == nullptr) return 3;
    *out = s_cap.progress_sub;
    return 0;
}

int32_t REC_CAM_ReqStartStitch() {
    s_stitch_owed = 0;
    ExtifCbReq request{rec_ctrl_rcvPanoramaStitchCb};
    EXTIF_REC_StartStitch(&request);
    return 0;
}

uint8_t REC_CAM_SweepStarted() { return s_sweep_started; }

int32_t REC_CAM_AskOwedStitch() {
    if (s_stitch_owed.exchange(0) == 0) return 0;
    REC_CAM_ReqStartStitch();
    return 1;
}

int32_t REC_CAM_CancelIfCapturing() {
    rec_cam_CancelRunningCapture();
    return 0;
}

int32_t REC_CAM_ReqAbortFpnr(RecCamCallback done) {
    RecCamCmd record;
    rec_ctrl_ClearCmd(&record);
    record.id = RECCAM_CMD_ABORT_FPNR;
    std::memcpy(record.param + REC_CAM_DONE_AT, &done, sizeof done);
    return REC_CAM_PostCmd(&record);
}

// Capture control's state and data as at its start, the self-timer's and capture storage's
// too; the caller hears 10 (capture control) when it is done.
int32_t REC_CAM_Reset(RecCamDoneCallback done) {
    CMN_WaiSem(REC_CTRL_SEM);
    // As at the task's start: state 0 entered from 10, which a power-down also gives way to.
    s_cap.state = 10;
    rec_ctrl_SetState(0);
    rec_cam_Init();
    rec_cam_SelfTimerReset();
    REC_STRG_Init();
    REC_STRG_ClearPanoramaInfo();
    CMN_SigSem(REC_CTRL_SEM);
    if (done != nullptr) done(10);
    return 0;
}

// The wake-up has dropped every timer: the self-timer countdown, the AF lamp and the flash
// forget theirs.
void REC_CAM_TimersDropped() {
    rec_cam_SelfTimerDropped();
    rec_af_LampTimerDropped();
    rec_flash_TimersDropped();
}

int32_t REC_CAM_PrepareA(RecCamDoneCallback done) { return done != nullptr ? done(10) : 0; }
int32_t REC_CAM_PrepareB(RecCamDoneCallback done) { return done != nullptr ? done(10) : 0; }
int32_t REC_CAM_PrepareC(RecCamDoneCallback done) { return done != nullptr ? done(10) : 0; }

void REC_CAM_RegisterExtif() { rec_ctrl_RegisterExtifCallbacks(); }

int32_t rec_ctrl_rcvPanoramaStitchCb(void* data, uint32_t, ExtifCmdDesc*) { return rec_ctrl_RcvExtif(79, data); }
int32_t rec_ctrl_rcvCaptureCansel(void* data, uint32_t, ExtifCmdDesc*) { return rec_ctrl_RcvExtif(89, data); }

namespace {

uint8_t multi_frame_capture() { return s_cap.hand_held_night || s_cap.panorama ? 1 : 0; }
int32_t cleaning_for_menu() { return REC_CAM_ReqCleaning([](uint8_t*) { return 0; }); }

}  // namespace

// ---- the task -----------------------------------------------------------------------------

void tsk_rec_cam() {
    CMN_SchedClockMark("tsk_rec_cam");
    // The entry actions of state 0 run with 10 as the state before; camera mode 1 of the
    // mode controller then enters the idle state 1 of shooting.
    s_cap.state = 10;
    // A task started again (a machine started anew in the same program) finds no finder or
    // manual-focus check mode, records' permission or countdown of the one before.
    rec_shoot_PowerOn();
    rec_ctrl_SetState(0);
    rec_cam_Init();
    RecStrgCamHooks hooks{rec_ctrl_GetState, multi_frame_capture, REC_CAM_CancelIfCapturing,
                          cleaning_for_menu,  REC_CAM_HostCommReady, REC_CAM_GetFlashChargeStatus};
    REC_STRG_SetCamHooks(&hooks);
    REC_STRG_Init();
    REC_STRG_ClearPanoramaInfo();
    rec_af_RegisterSettingCallbacks();
    rec_cam_DbgInit();
    for (;;) {
        uint8_t buffer[256] = {};
        int32_t length = CMN_RcvMbf(REC_CAM_MBF, buffer);
        if (length != REC_CAM_MSG_SIZE) continue;
        uint16_t kind = ByteOrder_ReadLE16(buffer);
        const uint8_t* payload = buffer + 4;
        RecCamCmd record;
        rec_ctrl_ClearCmd(&record);
        int32_t converted = 3;
        if (kind == RECCAM_MSG_EVENT) {
            converted = rec_ctrl_ConvEvent(payload, &record);
        } else if (kind == RECCAM_MSG_EXTIF) {
            converted = rec_ctrl_ConvExtif(payload, &record);
        } else if (kind == RECCAM_MSG_CMD) {
            std::memcpy(&record, payload, REC_CAM_CMD_SIZE);
            converted = 0;
        }
        if (converted == 0) rec_ctrl_Dispatch(&record);
        if (kind == RECCAM_MSG_EVENT && rec_ctrl_JudgeAppForward(payload) == 1) rec_ctrl_ForwardToApp(payload);
    }
}
