// The custom white-balance screen (application type 5): the user shoots a white subject, the
// still-play server has the companion decode the shot, and the measurement the companion
// leaves in the image data block becomes the custom white balance. The module switches the
// viewfinder as the shot needs, waits for the capture, has the picture drawn and measured,
// shows the result and leaves by its exit code. Handlers run in tsk_app; the decode's client
// function runs in tsk_play and only copies the measurement and posts a view response.
#include <atomic>
#include <cstdio>
#include <cstring>

#include "app/core/app/app.h"
#include "app/core/app/app_status.h"
#include "app/core/app/app_view.h"
#include "app/evnt/evnt_mgr.h"
#include "app/playsrv/play_still.h"
#include "app/stg/stg.h"
#include "app/sys/sys_rl.h"
#include "app/ui/draw_osd.h"
#include "app/ui/menu/menu_common.h"
#include "app/ui/rec/rec.h"
#include "app/ui/stg/stg_cmn.h"
#include "app/ui/stg/stg_cwb.h"
#include "app/ui/stg/stg_local.h"
#include "fs/file_ctrl/file_ctrl.h"

namespace {

// Scene events the custom white-balance scenario answers with the state of the same name.
constexpr uint32_t QVT_CWB_TO_REC_IDLE = 14000, QVT_CWB_TO_CAPTURE = 14001, QVT_CWB_TO_CHG_OVF = 14002,
                   QVT_CWB_TO_CHG_MODE = 14003, QVT_CWB_TO_DRAW = 14004, QVT_CWB_TO_IDLE = 14005,
                   QVT_CWB_TO_WAIT_FINISH = 14006, QVT_CWB_TO_CHG_OVF_FINISH = 14007, QVT_CWB_TO_END = 14008,
                   QVT_CWB_TO_CHG_STATE = 14009, QVT_CWB_TO_START = 14010;

// Scene events the states take.
constexpr uint32_t kKeyS1 = 3051, kKeyMenu = 3101, kKeyPlay = 3104, kKeySet = 3133, kKeyFunc = 3116,
                   kKeyIso = 3065, kKeyDrive = 3064, kKeyToneLift = 3066, kKeyAel = 3061, kKeyEv = 3111,
                   kKeyTelecon = 3067, kSwAf = 3201, kSwMf = 3202, kSwLv = 3251, kSwOvf = 3252,
                   kSwPowerOff = 3302, kSwFlashDownOn = 3351, kSwFlashDownOff = 3352, kSwLvOn = 3361,
                   kKeyModeMedia = 3392, kKeyRemoteRelease = 3701, kKeyRemote2s = 3702, kKeyRemotePlay = 3707,
                   kKeyRemoteSlideshow = 3708, kKeyCecRoot = 3761, kKeyCecSetup = 3762, kUsbIn = 3801,
                   kUsbOut = 3802, kRecKeyOn = 3901, kMovieKey = 3903, kAppChgFin = 4011, kLvOvfChgFin = 4016,
                   kMountDone = 4021, kUnmountDone = 4022, kTick = 4042, kCaptStart = 4051, kCaptEnd = 4052,
                   kDispOffFin = 4176, kDispOnFin = 4177, kHdmiPlay = 4181, kHdmiRedraw = 4182,
                   kDrawFinish = 4601, kRepair = 4310;
// The rows of CWB_MODE_KEYS spell these codes out one by one, so a change to the bounds needs the
// same change in that list.
constexpr uint32_t kModeKeyFirst = 3451, kModeKeyLast = 3462;

// start_entry sets the first for the finder status and the second for both the direct and the live
// status.
constexpr uint32_t kContextFinder = 0x8000003A, kContextLive = 0x80000038;
// Release-lock factors this screen takes off: capture end and the busy counter's.
constexpr uint32_t kRlEndCapture = 0x100000, kRlBusy = 0x200000;
[[maybe_unused]] constexpr uint32_t kRlKeepFactor = 0x10;
// The low twenty bits without bit 0x10: 0xFFFFF less 0x10 is 0xFFFEF. The two factors above sit at
// bits 20 and 21, outside this mask, so they are dropped one at a time through APP_SetRlFactor.
constexpr uint32_t kRlMask = 0xFFFEF;
// Marks that no release mask is held, so chg_state_entry has nothing to clear.
constexpr uint8_t kNoSlot = 255;
constexpr int32_t kAppReview = 10;
constexpr uint16_t kAppMsgCapture = 0x8016;
// What store_and_draw writes to STG_PARAM_ID_WB_CUSTOM_1: 16 for measurement status 0, 17 for
// status 1.
constexpr uint8_t kCustomMeasured = 16, kCustomOutOfRange = 17;
// Black as the YUV paint packs a colour: Y in the low byte, then Cb and Cr (0 would be
// Y 0 with both colour differences at their minimum: green).
constexpr uint32_t kYuvBlack = 0x808000;

// Exit codes: where the module goes.
constexpr int32_t kExitRec = 1, kExitRecMode = 2, kExitRecLive = 3, kExitRecTelecon = 4, kExitMovie = 5,
                  kExitPlay = 6, kExitSlideshow = 7, kExitWb = 8, kExitMenu = 9, kExitIso = 10, kExitDrive = 11,
                  kExitToneLift = 12, kExitExpComp = 13, kExitRecFn = 14, kExitUsb = 15, kExitPowerOff = 17,
                  kExitRepair = 21;

// After-switch codes: what follows the display's switch-on.
constexpr int32_t kAfterMode = 18, kAfterFinish = 19, kAfterEnd = 20;

// What the handlers hand on from state to state. start_entry resets the two codes and picks the
// view value, the leaving handlers write the exit code, and chg_state_entry reads it at the very
// end.
struct CwbData {
    // Stays 0 until a handler chooses a way out. 0 is no valid exit, so appStg_CwbChangeByExitCode
    // answers it with 1.
    int32_t exit_code;
    // Set by switch_finished once the switch has succeeded, and used up by display_on. 0 means
    // that a display-on event has nothing to continue.
    int32_t after_switch;
    uint8_t rl_slot;
    // Kept so that send_switch can issue the same switch after the display has gone off, and again
    // when the answer says busy.
    uint8_t switch_request, switch_option;
    uint8_t view_value;  // 1 finder, 2 live view
};
// The slot has to start as kNoSlot, because 0 would read as a held slot in chg_state_entry.
CwbData s_cwb{0, 0, kNoSlot, 0, 0, 0};


uint8_t lv_status() { return stg_setting(STG_PARAM_ID_LV_OVF_STATUS, STG_LV_OVF_FINDER); }
// Exactly 0 and 0x8000 count as not mounted; any other value does, so 0x8001 passes.
bool medium_mounted() {
    uint16_t state = APP_GetMountState();
    return state != 0 && state != 0x8000;
}

// ---- the view (module 22) ------------------------------------------------------------------------

// A request of the module's view, or a response that came back to it; the executor tells them
// apart by the record: requests are the module's own, responses the view layer's copies.
struct CwbViewRequest {
    uint32_t kind;   // 0 a draw with its value, 3 the measurement, 4 the repaint
    uint32_t value;  // kind 0: 1 finder, 2 live view
};
// view_Cwb recognises a request by this very address, so requests must be sent with this object
// and not with a copy. A new request overwrites the one before.
CwbViewRequest s_request{0, 0};

// The codes chain the steps of view_Cwb. A measurement goes painted, measured, hidden; a repaint
// goes repainted, shown. The error code may come in between and does not end the chain.
constexpr uint8_t kRespError = 2, kRespPainted = 3, kRespRepainted = 5, kRespShown = 6, kRespHidden = 8,
                  kRespMeasured = 10;

// The measurement of the last decode; written in tsk_play before the response that reads it.
CwbMeasurement s_measure{};
// Cleared by request_decode before the decode is asked for and set after the copy in
// decode_client, so a reader that sees 1 also sees the finished s_measure.
std::atomic<uint8_t> s_measured{0};

// The request points at the image array, so both live in one object with the same lifetime.
struct CwbDecode {
    PlayDrawImagesReq request;
    PlayImageRect images[PLAY_STILL_SLOTS];
};
// Static because the decode goes on in tsk_play after request_decode has returned.
CwbDecode s_decode{};
CwbResultView s_result{};

constexpr uint16_t kStrCwbTitle = 1897, kStrCwbError = 999, kStrCwbGuide1 = 1898, kStrCwbGuide2 = 1899,
                   kStrCwbWaitKeys = 1900, kStrCwbDoneKeys = 1901,
                   kStrCwbMeasured = 2263;

// Packs the code into byte 0 and the value into bytes 4 to 7. view_Cwb decides by byte 0 alone.
void respond(uint8_t code, int32_t value = 0) {
    uint8_t response[VIEW_RESPONSE_SIZE] = {};
    response[0] = code;
    std::memcpy(response + 4, &value, sizeof value);
    view_SendResponse(response);
}

// This callback and the three below only post a response, so the step that follows runs in
// view_Cwb and not inside the drawing's completion.
int32_t painted(uint32_t*, uint32_t, uint32_t, uint32_t) {
    respond(kRespPainted);
    return 0;
}
int32_t repainted(uint32_t*, uint32_t, uint32_t, uint32_t) {
    respond(kRespRepainted);
    return 0;
}
int32_t shown(uint32_t*, uint32_t, uint32_t, uint32_t) {
    respond(kRespShown);
    return 0;
}
int32_t hidden(uint32_t*, uint32_t, uint32_t, uint32_t) {
    respond(kRespHidden);
    return 0;
}

// The still-play server's client events (tsk_play).
void decode_client(const PlayClientEvent* event) {
    if (event == nullptr) return;
    switch (event->event) {
        case PLAY_EVENT_GET_CACHE:
        // Both events carry a slot whose block may hold the measurement. If both come, the later
        // copy replaces the earlier.
        case PLAY_EVENT_COMP_DRAW: {
            const PlayImageSlot* slot = event->slot;
            // Without a slot or a block the flag stays 0, and store_and_draw then falls back on
            // the previous values.
            if (slot != nullptr && slot->block != nullptr) {
                std::memcpy(&s_measure, reinterpret_cast<const uint8_t*>(slot->block) + CACHE_CWB_MEASURE_OFFSET,
                            sizeof s_measure);
                // Must follow the copy: set earlier, the flag could let the view read a
                // half-written measurement.
                s_measured.store(1);
            }
            // A decode error is reported but does not finish the request; the completion event
            // still drives the result screen.
            if (event->event == PLAY_EVENT_COMP_DRAW && slot != nullptr && slot->result != 0) {
                appstg_TraceInfo("cwb decode error", static_cast<uint32_t>(slot->result));
                respond(kRespError, slot->result);
            }
            break;
        }
        // Posted whether or not a measurement was copied; s_measured tells the two cases apart.
        case PLAY_EVENT_COMP: respond(kRespMeasured); break;
        default: break;  // PLAY_EVENT_CANCEL_END
    }
}

// The output word: 0 and 3 640 x 480, 1 640 x 640, 2 and 4 1920 x 1080 (above 4: none).
bool plane_of(uint32_t format, uint16_t* width, uint16_t* height) {
    // For an unknown format the two outputs are left untouched, so callers must check the result
    // before using them.
    switch (format) {
        case 0: case 3: *width = 640; *height = 480; return true;
        case 1: *width = 640; *height = 640; return true;
        case 2: case 4: *width = 1920; *height = 1080; return true;
        default: return false;
    }
}

// Builds a request for one picture, the current object, placed at the top left of the output
// plane. Returns 0 when the server takes it and 1 otherwise; the outcome comes later through
// decode_client.
int32_t request_decode() {
    // Starts from zeros so that no rectangle or object of the previous shot is left, in particular
    // in the fields of the output that is not used this time.
    s_decode = CwbDecode{};
    PlayDrawImagesReq& r = s_decode.request;
    uint32_t format = APP_GetOutputSignalType();
    uint16_t plane_w = 0, plane_h = 0;
    if (!plane_of(format, &plane_w, &plane_h)) {
        appstg_TraceInfo("cwb output format", format);
        return 1;
    }
    // Format 0 is the camera's own panel; every other accepted format fills the ext fields.
    bool external = format != 0;
    r.requester = APP_VIEW;
    r.draw_kind = PLAY_DRAW_THUMB_FIRST;
    r.rotate = 1;
    // Rotation stays on only if APP_IsNoMediaInfo holds and the playback display setting is not 2
    // on the panel. With that setting at 2, format 0 always gives 0, while format 3 keeps 1 as
    // long as APP_IsNoMediaInfo holds.
    if ((stg_setting(STG_PARAM_ID_PLAYBACK_DISPLAY) == 2 && !external) || !APP_IsNoMediaInfo()) r.rotate = 0;
    r.client = decode_client;
    r.output = external ? PLAY_OUTPUT_EXTERNAL : 1;
    if (external) {
        r.ext_plane_width = plane_w;
        r.ext_plane_height = plane_h;
    } else {
        r.panel_plane_width = plane_w;
        r.panel_plane_height = plane_h;
    }
    // The picture can be smaller than its plane: format 1 has a 640 x 640 plane but a 640 x 480
    // picture, so the rows below it keep the black that paint laid down.
    uint16_t width = format == 2 || format == 4 ? 1920 : 640;
    uint16_t height = format == 2 || format == 4 ? 1080 : 480;
    // Narrows the picture to 27/32 of its width, 640 to 540 or 1920 to 1620. The height and the
    // left edge stay, so the black strip is on the right.
    if (stg_setting(STG_PARAM_ID_ASPECT_RATIO) == 4 || stg_setting(STG_PARAM_ID_WIDEIMAGE) == 1)
        width = width == 640 ? 540 : 1620;
    PlayImageRect& image = s_decode.images[0];
    uint16_t* rect = external ? image.ext : image.panel;
    rect[0] = 0;
    rect[1] = 0;
    rect[2] = width;
    rect[3] = height;
    // A failure here is traced and the request still goes out.
    if (FILE_CTRL_GetCurrentObjectID(2, &image.object) != 0) appstg_TraceInfo("cwb current object");
    r.images = s_decode.images;
    r.count = 1;
    // Cleared before the request is sent: the client runs in another task and may set the flag at
    // once, and clearing it afterwards would lose that measurement.
    s_measured.store(0);
    return PLAY_STILL_ReqDecode(&r) == 0 ? 0 : 1;
}

// Fills the whole plane of the current output with black and has the given callback report the
// end. Returns nonzero on an unknown format or a refused request, and view_Cwb turns that into a
// failure.
int32_t paint(DrawOsdYuvCallback done) {
    uint32_t format = APP_GetOutputSignalType();
    uint16_t w = 0, h = 0;
    if (!plane_of(format, &w, &h)) return 1;
    DrawOsdYuvRect rect{0, 0, w, h, w, h};
    // The third field picks the output, 1 for the panel and 2 for an external one, by the same
    // test on the format as in request_decode.
    DrawOsdPaintReq request{1, 0, format != 0 ? 2u : 1u, &rect, &rect, kYuvBlack, done};
    return DRAW_OSD_PaintYuv(&request);
}

// The live view's information under the guide: the shots that fit on the card, the flash mode
// and the metering mode (a value without a name leaves its row empty).
struct NamedValue {
    uint8_t value;
    uint16_t string;
};
constexpr NamedValue kFlashNames[] = {{1, 960}, {16, 961}, {17, 962}, {18, 963}, {19, 964}};
constexpr NamedValue kMeteringNames[] = {{1, 965}, {2, 966}, {3, 967}};
// Looks the setting's value up in a table and writes its string. The buffer is emptied first, so a
// value not in the table gives an empty row; the size must be at least 1.
void named_row(char* out, size_t size, uint32_t setting, const NamedValue* names, size_t count) {
    uint8_t value = stg_setting(setting);
    out[0] = 0;
    // The loop runs on after a match, which does no harm while the values in a table are unique.
    for (size_t i = 0; i < count; ++i)
        if (names[i].value == value) view_stg_StringAscii(names[i].string, out, size);
}

// The screen on the settings panel: the title, two rows of text (in the live view the shooting
// information under them), the value line and the keys.
int32_t draw_panel(uint16_t row1, uint16_t row2, uint16_t keys, bool live = false) {
    QvEngineObject* root = view_stg_PushPanel();
    // Stands as the result when the panel cannot be pushed. Otherwise the title's result replaces
    // it and the later ones are or-ed in, so one failure does not stop the remaining rows.
    int32_t rc = 1;
    if (root != nullptr) {
        rc = view_stg_PanelTitle(kStrCwbTitle);
        rc |= view_stg_PanelRow(0, row1, false, false);
        rc |= view_stg_PanelRow(1, row2, false, false);
        if (live) {
            char line[48];
            // With 123 shots left the row reads [123].
            std::snprintf(line, sizeof line, "[%u]", static_cast<unsigned>(APP_GetCaptRemain()));
            rc |= view_stg_PanelRowText(2, line, false);
            named_row(line, sizeof line, STG_PARAM_ID_FLASH_SETTING, kFlashNames, sizeof kFlashNames / sizeof kFlashNames[0]);
            rc |= view_stg_PanelRowText(3, line, false);
            named_row(line, sizeof line, STG_PARAM_ID_METERING_MODE, kMeteringNames,
                      sizeof kMeteringNames / sizeof kMeteringNames[0]);
            rc |= view_stg_PanelRowText(4, line, false);
        } else {
            // Both branches set slots 2 to 4, so neither view leaves the other's rows standing.
            for (int32_t slot = 2; slot < 5; ++slot) rc |= view_stg_PanelRow(slot, 0, false, false);
        }
        rc |= view_stg_PanelValue(0, nullptr, nullptr, false);
        rc |= view_stg_PanelKeys(keys);
    }
    // Runs even when the push gave no root, so that push and pop stay paired.
    view_stg_PopPanel();
    return rc != 0 ? 1 : 0;
}

// Draws the figure for the finder (value 1) or the live view (any other value), then the guide on
// the settings panel. The panel is drawn even when the scenario gave no root, and the result is
// the panel's alone.
int32_t draw_waiting(uint32_t value) {
    QvEngineObject* root = view_PushScenario(static_cast<int32_t>(STG_VIEW_KIND));
    if (root != nullptr) {
        if (value == 1) DRAW_OSD_CwbStart(root);
        else DRAW_OSD_CwbDrawLive(root, nullptr, nullptr, nullptr, nullptr);
    }
    view_PopScenario();
    return draw_panel(kStrCwbGuide1, kStrCwbGuide2, kStrCwbWaitKeys, value == 2);
}

// The measurement into the custom white balance (slot 1) and its result on the screen.
int32_t store_and_draw() {
    // Works on a copy, since the fallback below puts the stored temperature and filter in place of
    // the measured ones.
    CwbMeasurement m = s_measure;
    bool have = s_measured.load() != 0;
    int32_t rc = 0;
    // Status 0 is a good measurement and 1 one out of range; both are stored. A higher status, or
    // no measurement at all, leaves the custom values as they were.
    if (have && m.status <= 1) {
        // The order must match the bytes of m.gain: red, green, blue, each high byte first.
        const uint32_t gains[6] = {STG_PARAM_ID_WB_CUSTOM_1_R_GAIN_H, STG_PARAM_ID_WB_CUSTOM_1_R_GAIN_L,
                                   STG_PARAM_ID_WB_CUSTOM_1_G_GAIN_H, STG_PARAM_ID_WB_CUSTOM_1_G_GAIN_L,
                                   STG_PARAM_ID_WB_CUSTOM_1_B_GAIN_H, STG_PARAM_ID_WB_CUSTOM_1_B_GAIN_L};
        rc |= stg_write(STG_PARAM_ID_WB_CUSTOM_1_TEMP, m.temperature);
        // The filter is signed but stored as a byte: -3 is written as 253 and comes back as -3
        // through the cast in the other branch.
        rc |= stg_write(STG_PARAM_ID_WB_CUSTOM_1_FILTER, static_cast<uint8_t>(m.filter));
        for (int i = 0; i < 6; ++i) rc |= stg_write(gains[i], m.gain[i]);
        rc |= stg_write(STG_PARAM_ID_WB_CUSTOM_1, m.status == 0 ? kCustomMeasured : kCustomOutOfRange);
    } else {
        // Nothing measured: the previous custom values stay, and the screen shows them.
        appstg_TraceInfo("cwb no measurement", m.status);
        m.temperature = stg_setting(STG_PARAM_ID_WB_CUSTOM_1_TEMP);
        m.filter = static_cast<int8_t>(stg_setting(STG_PARAM_ID_WB_CUSTOM_1_FILTER));
    }
    // Outside the branch on purpose of both cases: the mode becomes custom even when the earlier
    // values are kept.
    rc |= stg_write(STG_PARAM_ID_WB_MODE, STG_WB_MODE_CUSTOM);
    // Without a measurement the status is 2, because m.status may still belong to an earlier shot.
    // Any nonzero status selects the error display below.
    uint8_t status = have ? m.status : 2;
    CwbResultView result = appStg_CwbResultOf(m.temperature, m.filter, status);
    s_result = result;
    QvEngineObject* root = view_PushScenario(static_cast<int32_t>(STG_VIEW_KIND));
    if (root != nullptr) {
        DrawOsdCwbResult drawn{0, status != 0 ? 1u : 0u, root};
        DRAW_OSD_CwbDrawResult(&drawn);
    }
    view_PopScenario();
    char temp[16] = "", filter[16] = "";
    appStg_CwbValueTexts(result, temp, sizeof temp, filter, sizeof filter);
    if (view_stg_PushPanel() != nullptr) {
        rc |= view_stg_PanelTitle(kStrCwbTitle);
        // The error (when the measurement is out of range) on the first row, the measured
        // temperature and filter in the value strip.
        int32_t slot = 0;
        // The error takes slot 0 and moves the loop's start to 1; without it the loop empties all
        // five slots. Either way no guide text of the waiting screen is left.
        if (status != 0) rc |= view_stg_PanelRow(slot++, kStrCwbError, false, false);
        for (; slot < 5; ++slot) rc |= view_stg_PanelRow(slot, 0, false, false);
        rc |= view_stg_PanelValue(kStrCwbMeasured, temp, filter, false);
        rc |= view_stg_PanelKeys(kStrCwbDoneKeys);
    }
    view_stg_PopPanel();
    if (status != 0) APP_SetDlgKeyMask(6, 27);
    return rc != 0 ? 1 : 0;
}

}  // namespace

// Turns the signed filter into an index from 0 to 18 with 9 as neutral: -3 gives 6 and +9 gives
// 18. A filter outside -9 to 9 gives 9, so the index stays within its range.
CwbResultView appStg_CwbResultOf(uint8_t temperature, int8_t filter, uint8_t status) {
    CwbResultView v{};
    v.temperature = temperature;
    v.filter_index = filter >= -9 && filter <= 9 ? static_cast<uint8_t>(filter + 9) : 9;
    v.status = status;
    return v;
}

// The temperature counts in hundreds of kelvin, so 52 gives 5200K. The filter index goes back to
// its sign: 12 gives +3 and 6 gives -3.
void appStg_CwbValueTexts(const CwbResultView& v, char* temp, size_t temp_size, char* filter, size_t filter_size) {
    std::snprintf(temp, temp_size, "%uK", static_cast<unsigned>(v.temperature) * 100u);
    int value = static_cast<int>(v.filter_index) - 9;
    std::snprintf(filter, filter_size, "%+d", value);
    // The signed format would print the neutral value as +0, so it is written again without a
    // sign.
    if (value == 0) std::snprintf(filter, filter_size, "0");
}

// Points at the one static result, which the next measurement overwrites. Until the first one it
// is all zeros.
const CwbResultView* appStg_CwbLastResult() { return &s_result; }

// Runs one step for each call. It returns 2 when a response is still to come, 0 when the drawing
// is finished and 1 on failure. A measurement runs paint, decode, store, hide; a repaint runs
// paint, show.
int32_t view_Cwb(void* data) {
    if (data == &s_request) {
        switch (s_request.kind) {
            case 0: {
                int32_t rc = draw_waiting(s_request.value);
                // The waiting screen has no asynchronous step, so drawing resumes here and the
                // request ends with the result of the draw.
                view_ResumeDraw(false);
                return rc;
            }
            // The decode waits for the painted response, so the black fill is in place before the
            // picture is drawn over it.
            case 3: return paint(painted) == 0 ? 2 : 1;
            case 4: return paint(repainted) == 0 ? 2 : 1;
            default: return 1;
        }
    }
    const auto* response = static_cast<const uint8_t*>(data);
    if (response == nullptr) return 1;
    switch (response[0]) {
        case kRespPainted: return request_decode() == 0 ? 2 : 1;
        case kRespError: return 2;  // the completion follows
        case kRespMeasured: {
            // Its result is not passed on: even when a setting or a row fails, the plane must
            // still be hidden and drawing resumed.
            store_and_draw();
            DrawOsdDispYuvReq hide{0, hidden, 0};
            // If the hide is refused, no hidden response will come, so drawing is resumed at once
            // and the request ends as finished.
            return DRAW_OSD_DispYuv(&hide, 0) == 0 ? 2 : (view_ResumeDraw(false), 0);
        }
        case kRespHidden: view_ResumeDraw(false); return 0;
        case kRespRepainted: {
            DrawOsdDispYuvReq show{0, shown, 1};
            return DRAW_OSD_DispYuv(&show, 1) == 0 ? 2 : 1;
        }
        case kRespShown: return 0;
        // An unknown code is traced and the request stays open for the response it is waiting for.
        default: appstg_TraceInfo("view_Cwb: response", response[0]); return 2;
    }
}

namespace {

// The view's completion: the drawing's end reaches the screen as QVT_DRAW_FINISH.
int32_t view_done(int32_t) { return APP_PostEvent(APP_SRC_APP, APP_EVT_DRAW_UPDATE_FIN, nullptr, 0) == 0 ? 0 : 1; }

// Fills the shared record and sends it to view_Cwb. A return of 0 means that the request was sent,
// not that it was drawn; the end of the drawing comes through view_done.
int32_t view_request(uint32_t kind, uint32_t value) {
    view_SetExecutor(CWB_VIEW_KIND, view_Cwb);
    s_request = CwbViewRequest{kind, value};
    ViewRequest request{0, CWB_VIEW_KIND, view_done, &s_request};
    if (view_SendRequest(&request) == 1) {
        appstg_TraceInfo("view_Cwb request error", kind);
        return 1;
    }
    return 0;
}

// ---- the states -----------------------------------------------------------------------------------

int32_t colour_entry(const EvthContext* ctx) {
    appstg_TraceIn("evth_cwb_ColorSetEntry");
    // The settings scene's colours serve this screen too, whatever the UI colour setting.
    appstg_Post(ctx, QVT_CWB_TO_START);
    return 0;
}

// Prepares the screen: picks the view from the finder status, resets the codes, draws the guide,
// frees the shutter and moves on to the waiting state. An unknown status returns 1 before any
// event is posted.
int32_t start_entry(const EvthContext* ctx) {
    appstg_TraceIn("evth_cwb_StartEntry");
    // Stays set for the whole stay on the screen; chg_state_entry takes it back.
    APP_SetCwbFlag(1);
    uint8_t status = lv_status();
    uint32_t context = 0;
    if (status == STG_LV_OVF_FINDER) {
        context = kContextFinder;
        s_cwb.view_value = 1;
    } else if (status == STG_LV_OVF_DIRECT || status == STG_LV_OVF_LIVE) {
        context = kContextLive;
        s_cwb.view_value = 2;
    } else {
        appstg_TraceInfo("evth_cwb_StartEntry: status", status);
        return 1;
    }
    // Reset before the waiting state can take a key, so that no code of an earlier visit decides
    // where this one goes.
    s_cwb.exit_code = 0;
    s_cwb.after_switch = 0;
    APP_SetScreenCode(context);
    uint8_t capture = 2;
    APP_SendMsgToApp(kAppMsgCapture, &capture, 1);
    view_request(0, s_cwb.view_value);
    // The keys that opened the screen left the busy counter up, and its release-lock factor
    // would hold the shutter for ever: the screen is ready to shoot, as the recording screen
    // is at its start.
    while (APP_GetBusyCount() != 0) APP_ReleaseBusy();
    // Has to come after the loop above, which would release this count again.
    if (status == STG_LV_OVF_LIVE) APP_SetBusyOn();
    appstg_Post(ctx, QVT_CWB_TO_REC_IDLE);
    uint8_t slot = kNoSlot;
    // The mask is set only if a free slot was found, and the slot is remembered only if both calls
    // succeed. Otherwise rl_slot stays as it was, and the screen goes on without the mask.
    if (SYS_RL_GetFreeMaskSlot(&slot) == 0 && SYS_RL_SetMask(slot, kRlMask) == 0) {
        s_cwb.rl_slot = slot;
    } else {
        appstg_TraceInfo("evth_cwb_StartEntry: no release mask slot");
    }
    return 0;
}

// Leaves the waiting and idle states: the exit code, then the viewfinder's way back.
template <int32_t Code>
int32_t leave(const EvthContext* ctx) {
    // Written before the event, because the states on the way out only carry the code along to
    // chg_state_entry.
    s_cwb.exit_code = Code;
    appstg_Post(ctx, QVT_CWB_TO_CHG_OVF_FINISH);
    return 0;
}
// For keys that also have to be named to the dialog key mask: Kind goes there as the second
// argument, before the normal way out.
template <int32_t Code, uint32_t Kind>
int32_t leave_key(const EvthContext* ctx) {
    APP_SetDlgKeyMask(6, Kind);
    return leave<Code>(ctx);
}
// Leaves a capture-side state: what runs is let finish first.
template <int32_t Code>
int32_t leave_waiting(const EvthContext* ctx) {
    // Goes through CWB_STATE_WAIT_FINISH, which moves on when the running capture, switch, mode
    // change or drawing reports its end. Going straight to the finder's switch would overlap with
    // that work.
    s_cwb.exit_code = Code;
    appstg_Post(ctx, QVT_CWB_TO_WAIT_FINISH);
    return 0;
}
// A repair request does not replace a power-off.
int32_t repair_unless_off(const EvthContext*) {
    if (s_cwb.exit_code != kExitPowerOff) s_cwb.exit_code = kExitRepair;
    return 0;
}
// The wait starts even when a power-off keeps its code, since the event is posted either way.
int32_t repair_waiting(const EvthContext* ctx) {
    repair_unless_off(ctx);
    appstg_Post(ctx, QVT_CWB_TO_WAIT_FINISH);
    return 0;
}
// Only changes the destination, for a state that is already on its way out. A later event replaces
// the code of an earlier one, except that repair does not replace a power-off.
template <int32_t Code>
int32_t set_exit(const EvthContext*) {
    s_cwb.exit_code = Code;
    return 0;
}
// Without a mounted medium the event is dropped and the state stays.
template <int32_t Code>
int32_t leave_if_mounted(const EvthContext* ctx) {
    return medium_mounted() ? leave<Code>(ctx) : 0;
}
template <int32_t Code>
int32_t leave_waiting_if_mounted(const EvthContext* ctx) {
    return medium_mounted() ? leave_waiting<Code>(ctx) : 0;
}

// Posts no state event, so the screen stays where it is after the cable is pulled.
int32_t usb_out(const EvthContext*) {
    APP_RequestUsbOutMode();
    APP_ReleaseBusy();
    EVNT_MGR_SetAppChangeStatus(2, 0);
    APP_SetJackFlag(0);
    return 0;
}

int32_t to_capture(const EvthContext* ctx) {
    appstg_Post(ctx, QVT_CWB_TO_CAPTURE);
    return 0;
}
// Reads the status afresh instead of using view_value. Direct and live both draw the live view, as
// in start_entry.
int32_t redraw_wait(const EvthContext*) {
    uint8_t status = lv_status();
    if (status != STG_LV_OVF_FINDER && status != STG_LV_OVF_DIRECT && status != STG_LV_OVF_LIVE) return 1;
    return view_request(0, status == STG_LV_OVF_FINDER ? 1 : 2);
}
// Draws the waiting screen again and raises the busy count; release_busy, on kSwLvOn, takes one
// count off.
int32_t tick_wait(const EvthContext*) {
    view_request(0, s_cwb.view_value);
    APP_SetBusyOn();
    return 0;
}
int32_t release_busy(const EvthContext*) {
    APP_ReleaseBusy();
    return 0;
}

// Takes the capture's release-lock factor off and marks the screen as in transition before the
// next state starts. The two wrappers below differ only in where they go: on to the measurement,
// or out when the user is already leaving.
int32_t capture_end(const EvthContext* ctx, uint32_t next) {
    APP_SetRlFactor(kRlEndCapture, 0);
    APP_SetScreenCode(APP_SCREEN_CODE_TRANS);
    appstg_Post(ctx, next);
    return 0;
}
int32_t capture_end_chg_ovf(const EvthContext* ctx) { return capture_end(ctx, QVT_CWB_TO_CHG_OVF); }
int32_t capture_end_finish(const EvthContext* ctx) { return capture_end(ctx, QVT_CWB_TO_CHG_OVF_FINISH); }

// The live-view / finder switch: the display goes off first, its completion sends the switch.
void cwb_start_switch(uint8_t request, uint8_t option) {
    s_cwb.switch_request = request;
    s_cwb.switch_option = option;
    APP_SetRlFactor(STG_RL_LV_CHANGE, 1);
    APP_SetDisplayBit(2, 1);
}

// Goes straight to the mode change when no switch is needed: the finder with the finder mode, or
// the direct status. The finder with the live mode, and the live status with either mode, go
// through the display-off switch first and come back by display_on.
int32_t chg_ovf_entry(const EvthContext* ctx) {
    uint8_t status = lv_status();
    uint8_t mode = stg_setting(STG_PARAM_ID_LV_OVF_MODE, STG_LV_MODE_FINDER);
    if ((status == STG_LV_OVF_FINDER && mode == STG_LV_MODE_FINDER) || status == STG_LV_OVF_DIRECT) {
        appstg_Post(ctx, QVT_CWB_TO_CHG_MODE);
    } else if ((status == STG_LV_OVF_FINDER && mode == STG_LV_MODE_LIVE) ||
               (status == STG_LV_OVF_LIVE && (mode == STG_LV_MODE_FINDER || mode == STG_LV_MODE_LIVE))) {
        cwb_start_switch(0, 0);
    }
    return 0;
}

// Sends the stored switch; besides following the display-off it is the retry of switch_finished.
int32_t send_switch(const EvthContext*) {
    return APP_ReqLiveViewChange(s_cwb.switch_request, s_cwb.switch_option) != 0 ? 1 : 0;
}

// Takes the answer to a switch: byte 2 of the event is nonzero while busy, byte 0 is the result to
// store. A busy answer sends the switch again, except in the waiting-to-finish state.
int32_t switch_finished(const EvthContext* ctx, int32_t after) {
    uint8_t busy = ctx->event_data[2];
    if (busy != 0) return after == kAfterFinish ? 0 : send_switch(ctx);
    if (appstg_StoreLvOvfResult(ctx->event_data[0]) != 0) return 1;
    // Set only after the result is stored, so display_on moves on only after a successful switch.
    s_cwb.after_switch = after;
    return 0;
}
template <int32_t After>
int32_t switched(const EvthContext* ctx) {
    return switch_finished(ctx, After);
}

// Continues after the display is back. The code picks the next state and is then cleared, so a
// second display-on event does nothing.
int32_t display_on(const EvthContext* ctx) {
    switch (s_cwb.after_switch) {
        case kAfterMode: appstg_Post(ctx, QVT_CWB_TO_CHG_MODE); break;
        case kAfterFinish: appstg_Post(ctx, QVT_CWB_TO_CHG_OVF_FINISH); break;
        case kAfterEnd: appstg_Post(ctx, QVT_CWB_TO_END); break;
        default: break;
    }
    s_cwb.after_switch = 0;
    return 0;
}

// Asks for application type 10; the state waits for kAppChgFin, and only then may the shot be
// drawn and measured.
int32_t chg_mode_entry(const EvthContext*) { return evth_Mode_ReqChangeApp(kAppReview, 0); }
int32_t app_changed(const EvthContext* ctx) {
    // Closes the application change before the next state begins; wait_app_changed does the same
    // on the way out.
    EVNT_MGR_SetAppChangeStatus(1, 0);
    appstg_Post(ctx, QVT_CWB_TO_DRAW);
    return 0;
}
// Starts the measuring chain in view_Cwb. The handler returns at once, and the state is left on
// kDrawFinish.
int32_t draw_entry(const EvthContext*) { return view_request(3, 0); }
int32_t draw_finished(const EvthContext* ctx) {
    appstg_Post(ctx, QVT_CWB_TO_IDLE);
    return 0;
}
// Kind 4 paints and shows the plane without a new decode, so the stored white balance is not
// touched.
int32_t redraw_idle(const EvthContext*) { return view_request(4, 0); }

int32_t wait_to_finish(const EvthContext* ctx) {
    appstg_Post(ctx, QVT_CWB_TO_CHG_OVF_FINISH);
    return 0;
}
int32_t wait_app_changed(const EvthContext* ctx) {
    EVNT_MGR_SetAppChangeStatus(1, 0);
    return wait_to_finish(ctx);
}

// Brings the viewfinder back before leaving. Finder and direct need no switch and go on at once.
// Live sends a switch first and reaches the end state through kLvOvfChgFin and display_on with
// kAfterEnd.
int32_t chg_ovf_finish_entry(const EvthContext* ctx) {
    uint8_t status = lv_status();
    if (status == STG_LV_OVF_FINDER || status == STG_LV_OVF_DIRECT) {
        appstg_Post(ctx, QVT_CWB_TO_END);
        return 0;
    }
    if (status == STG_LV_OVF_LIVE) {
        // Zeros are stored as well as sent, so that a retry from send_switch repeats this switch
        // and not the one from before the measurement.
        s_cwb.switch_request = 0;
        s_cwb.switch_option = 0;
        APP_SetRlFactor(STG_RL_LV_CHANGE, 1);
        return APP_ReqLiveViewChange(0, 0) != 0 ? 1 : 0;
    }
    return 0;
}

int32_t end_entry(const EvthContext* ctx) {
    appstg_Post(ctx, QVT_CWB_TO_CHG_STATE);
    return 0;
}

}  // namespace

// Starts the transition that belongs to the exit code and returns 0, or traces an unknown code and
// returns 1 without a transition.
int32_t appStg_CwbChangeByExitCode(int32_t code) {
    // Only the menu and the settings screens come back into the menu after a hand-over.
    if (code != kExitWb && code != kExitMenu && code != kExitIso && code != kExitDrive && code != kExitToneLift &&
        code != kExitExpComp && code != kExitRecFn) {
        menu_EndHandOver();
    }
    switch (code) {
        case kExitRec: APP_TransToRec(0); return 0;
        case kExitRecMode: APP_TransToRec(3); return 0;
        case kExitRecLive: APP_TransToRec(1); return 0;
        case kExitRecTelecon: APP_TransToRec(2); return 0;
        case kExitMovie: APP_TransToRec(7); return 0;
        case kExitPlay: APP_TransToPlay(0); return 0;
        case kExitSlideshow:
            // Drawing is suspended and the screen bit set before the slideshow's transition
            // begins.
            view_SuspendDraw();
            APP_SetScreenStateBit(STG_SCREEN_BIT_HDMI, 1);
            APP_TransToPlay(27);
            return 0;
        case kExitWb: APP_TransToStgMenu(STG_KIND_FROM_CWB); return 0;
        case kExitMenu: APP_TransToMenu(3); return 0;
        case kExitIso: APP_TransToStgMenu(8); return 0;
        case kExitDrive: APP_TransToStgMenu(7); return 0;
        case kExitToneLift: APP_TransToStgMenu(6); return 0;
        case kExitExpComp: APP_TransToStgMenu(9); return 0;
        case kExitRecFn: APP_TransToStgMenu(0); return 0;
        case kExitUsb: APP_TransToUsb(); return 0;
        case kExitPowerOff:
            // The next application type is cleared first, ahead of the power-off transition.
            APP_SetTopNextAppType(0);
            APP_TransToPowerOff();
            return 0;
        case kExitRepair: APP_TransToRepair(APP_GetTransInfoRepair()); return 0;
        default: appstg_TraceInfo("evth_cwb_ChgStateEntry: exit code", static_cast<uint32_t>(code)); return 1;
    }
}

int32_t appStg_CwbExitCode() { return s_cwb.exit_code; }

namespace {

// The last state: undoes what start_entry set up, then hands over by the exit code. The clean-up
// comes first so that the next screen does not start with this one's mask, busy count or drawing.
int32_t chg_state_entry(const EvthContext*) {
    appstg_TraceIn("evth_cwb_ChgStateEntry");
    APP_SetCwbFlag(0);
    if (s_cwb.rl_slot != kNoSlot) {
        SYS_RL_ClearMask(s_cwb.rl_slot);
        // Forgetting the slot keeps a later pass from clearing a mask that no longer belongs to
        // this screen.
        s_cwb.rl_slot = kNoSlot;
    }
    APP_SetRlFactor(kRlBusy, 0);
    while (APP_GetBusyCount() != 0) APP_ReleaseBusy();
    APP_ClearBusyFlag();
    if (view_stg_OsdClear() != 0) appstg_TraceInfo("evth_cwb_ChgStateEntry: osd clear");
    return appStg_CwbChangeByExitCode(s_cwb.exit_code);
}

// The mode keys of the dial: each leaves for recording in the new mode.
#define CWB_MODE_KEYS(handler)                                                                                   \
    {3451, handler}, {3452, handler}, {3453, handler}, {3454, handler}, {3455, handler}, {3456, handler},        \
        {3457, handler}, {3458, handler}, {3459, handler}, {3460, handler}, {3461, handler}, {3462, handler}
// Both ends count: 3462 - 3451 is 11, which makes twelve codes.
static_assert(kModeKeyLast - kModeKeyFirst == 11, "twelve mode keys");

// The events every capture-side state (capture, viewfinder judgement, mode change, drawing)
// takes alike.
constexpr EvthHandlerRow kCaptureSide[] = {
    {kUsbIn, leave_waiting<kExitUsb>},           {kUsbOut, usb_out},
    {kSwPowerOff, leave_waiting<kExitPowerOff>}, {kKeyModeMedia, leave_waiting<kExitRec>},
    {kSwLv, leave_waiting<kExitRec>},            {kSwOvf, leave_waiting<kExitRec>},
    {kMountDone, leave_waiting_if_mounted<kExitRec>}, {kRepair, repair_waiting},
};
// Shared by the states from capture to drawing as their second table. Apart from pulling the USB
// cable, its rows set an exit code and go through the waiting-to-finish state.
const EvthHandlerTable kCaptureSideTable = evth_Table(kCaptureSide);

constexpr EvthHandlerRow k6013[] = {{EVTH_EVENT_STATE_ENTRY, colour_entry}};
constexpr EvthHandlerRow k6002[] = {{EVTH_EVENT_STATE_ENTRY, start_entry}};
// Waiting for the shot. The entry does nothing because start_entry has already asked for the guide
// to be drawn.
constexpr EvthHandlerRow k6003[] = {
    {EVTH_EVENT_STATE_ENTRY, evth_Nothing},
    {kCaptStart, to_capture},
    {kKeyRemoteRelease, to_capture},
    {kKeyRemote2s, to_capture},
    {kKeyFunc, leave<kExitRec>},
    {kSwLv, leave<kExitRec>},
    {kSwOvf, leave<kExitRec>},
    {kUsbIn, leave<kExitUsb>},
    {kUsbOut, usb_out},
    {kHdmiPlay, leave<kExitPlay>},
    {kHdmiRedraw, redraw_wait},
    CWB_MODE_KEYS(leave<kExitRecMode>),
    {kSwPowerOff, leave<kExitPowerOff>},
    {kTick, tick_wait},
    {kSwLvOn, release_busy},
    {kKeyModeMedia, leave<kExitRec>},
    {kMountDone, leave_if_mounted<kExitRec>},
    {kKeyMenu, leave_key<kExitWb, 1>},
    {kMovieKey, leave<kExitMovie>},
    {kRepair, leave<kExitRepair>},
};
constexpr EvthHandlerRow k6004[] = {
    {EVTH_EVENT_STATE_ENTRY, evth_Nothing},
    {kCaptEnd, capture_end_chg_ovf},
};
// The rows follow the switch in order: display off sends it, its answer is stored, display on
// moves to the mode change.
constexpr EvthHandlerRow k6005[] = {
    {EVTH_EVENT_STATE_ENTRY, chg_ovf_entry},
    {kDispOffFin, send_switch},
    {kDispOnFin, display_on},
    {kLvOvfChgFin, switched<kAfterMode>},
};
constexpr EvthHandlerRow k6006[] = {
    {EVTH_EVENT_STATE_ENTRY, chg_mode_entry},
    {kAppChgFin, app_changed},
};
constexpr EvthHandlerRow k6007[] = {
    {EVTH_EVENT_STATE_ENTRY, draw_entry},
    {kDrawFinish, draw_finished},
};
// The result is on the screen and nothing is running, so its exits use leave and not
// leave_waiting. A redraw request repaints without leaving.
constexpr EvthHandlerRow k6008[] = {
    {EVTH_EVENT_STATE_ENTRY, evth_Nothing},
    {kKeyS1, leave<kExitRec>},
    {kRecKeyOn, leave<kExitRec>},
    {kKeyRemoteRelease, leave<kExitRec>},
    {kKeyRemote2s, leave<kExitRec>},
    {kKeySet, leave_key<kExitRec, 3>},
    {kKeyPlay, leave_key<kExitPlay, 0>},
    {kKeyRemotePlay, leave_key<kExitPlay, 0>},
    {kKeyFunc, leave<kExitRecFn>},
    {kKeyDrive, leave<kExitDrive>},
    {kKeyIso, leave<kExitIso>},
    {kKeyToneLift, leave<kExitToneLift>},
    {kKeyAel, leave<kExitRec>},
    {kKeyEv, leave<kExitExpComp>},
    {kKeyTelecon, leave<kExitRecTelecon>},
    {kKeyRemoteSlideshow, leave<kExitSlideshow>},
    {kSwAf, leave<kExitRec>},
    {kSwMf, leave<kExitRec>},
    {kSwFlashDownOn, leave<kExitRec>},
    {kSwFlashDownOff, leave<kExitRec>},
    {kSwLvOn, leave<kExitRecLive>},
    {kMountDone, leave<kExitRec>},
    {kUnmountDone, leave<kExitRec>},
    {kKeyModeMedia, leave<kExitRec>},
    {kUsbIn, leave<kExitUsb>},
    {kUsbOut, usb_out},
    {kHdmiPlay, leave<kExitPlay>},
    {kHdmiRedraw, redraw_idle},
    {kSwLv, leave<kExitRec>},
    {kSwOvf, leave<kExitRec>},
    CWB_MODE_KEYS(leave<kExitRecMode>),
    {kSwPowerOff, leave<kExitPowerOff>},
    {kMovieKey, leave<kExitMovie>},
    {kKeyCecRoot, leave_key<kExitMenu, 18>},
    {kKeyCecSetup, leave_key<kExitMenu, 18>},
    {kRepair, leave<kExitRepair>},
};
#undef CWB_MODE_KEYS
// Each completion that may still be due has a row here. USB and power-off have none, so the exit
// code chosen earlier holds, unless a repair request replaces it.
constexpr EvthHandlerRow k6009[] = {
    {EVTH_EVENT_STATE_ENTRY, evth_Nothing},
    {kCaptEnd, capture_end_finish},
    {kDispOffFin, send_switch},
    {kDispOnFin, display_on},
    {kLvOvfChgFin, switched<kAfterFinish>},
    {kAppChgFin, wait_app_changed},
    {kDrawFinish, wait_to_finish},
    {kRepair, repair_unless_off},
};
// Already on the way out: USB, power-off and the media key change the exit code and post nothing,
// so the running switch is not disturbed.
constexpr EvthHandlerRow k6010[] = {
    {EVTH_EVENT_STATE_ENTRY, chg_ovf_finish_entry},
    {kDispOffFin, send_switch},
    {kDispOnFin, display_on},
    {kLvOvfChgFin, switched<kAfterEnd>},
    {kUsbIn, set_exit<kExitUsb>},
    {kUsbOut, usb_out},
    {kSwPowerOff, set_exit<kExitPowerOff>},
    {kKeyModeMedia, set_exit<kExitRec>},
    {kRepair, repair_unless_off},
};
constexpr EvthHandlerRow k6011[] = {{EVTH_EVENT_STATE_ENTRY, end_entry}};
constexpr EvthHandlerRow k6012[] = {{EVTH_EVENT_STATE_ENTRY, chg_state_entry}};

// Capture, viewfinder judgement, mode change and drawing are built with the capture-side table
// behind their own rows; the others have their own rows only.
const EvthHandlerTable kT6013 = evth_Table(k6013), kT6002 = evth_Table(k6002), kT6003 = evth_Table(k6003),
                       kT6004 = evth_Table(k6004, &kCaptureSideTable), kT6005 = evth_Table(k6005, &kCaptureSideTable),
                       kT6006 = evth_Table(k6006, &kCaptureSideTable), kT6007 = evth_Table(k6007, &kCaptureSideTable),
                       kT6008 = evth_Table(k6008), kT6009 = evth_Table(k6009), kT6010 = evth_Table(k6010),
                       kT6011 = evth_Table(k6011), kT6012 = evth_Table(k6012);

// Ties each state number to its handlers. A shot normally passes from the start through waiting,
// capture, viewfinder, mode change and drawing to idle; every exit then runs through the finder's
// way back, the end and the hand-over.
const EvthStateRow kCwbStateTable[] = {
    {CWB_STATE_COLOUR, &kT6013},      {CWB_STATE_START, &kT6002},   {CWB_STATE_REC_IDLE, &kT6003},
    {CWB_STATE_CAPTURE, &kT6004},     {CWB_STATE_CHG_OVF, &kT6005}, {CWB_STATE_CHG_MODE, &kT6006},
    {CWB_STATE_DRAW, &kT6007},        {CWB_STATE_IDLE, &kT6008},    {CWB_STATE_WAIT_FINISH, &kT6009},
    {CWB_STATE_CHG_OVF_FINISH, &kT6010}, {CWB_STATE_END, &kT6011},  {CWB_STATE_CHG, &kT6012},
    {0, nullptr},
};
static_assert(sizeof kCwbStateTable / sizeof kCwbStateTable[0] == 13, "twelve states and the end row");

}  // namespace

// Registers view_Cwb before each dispatch, so the executor is in place before a handler sends a
// view request, then lets the state table choose the handler and returns its result.
int32_t evth_CwbListener(void* user, QvEngineContext* engine, int32_t count, const QvEvent* event, void* user2) {
    view_SetExecutor(CWB_VIEW_KIND, view_Cwb);
    return evth_StateDispatch(user, engine, count, event, user2, kCwbStateTable, APP_TYPE_STG_SUB, 1);
}
