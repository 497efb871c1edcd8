// The display control block's output states: DEV (panel, viewfinder and HDMI by request),
// FORCED_OUT (an output the service host forces) and DRAW_COL_BAR (the colour-bar test
// picture); the HDMI and audio-output functions other modules call.
#include <atomic>
#include <cstring>

#include "app/core/cmn.h"
#include "app/extif/extif_ops.h"
#include "app/mode/mode_disp_local.h"
#include "app/stg/stg.h"
#include "connect/hdmibrg/hdmi_brg.h"

namespace {

constexpr uint32_t kBlogHdmiCapability = 0x86000011;
constexpr uint32_t kBlog3dMode = 0x86000012;

enum : uint16_t {
    kDevEnt = 0,
    kHistStart = 1,
    kHistStop = 2,
    kLcdOn = 3,
    kLcdOff = 4,
    kHdmiMuteOn = 5,
    kHdmiClk = 6,
    kHdmiVideoOn = 7,
    kHdmiSignalSet = 8,
    kHdmiMuteOff = 9,
    kHdmiVideoOff = 10,
    kHdmiAudioOn = 11,
    kHdmiAudioOff = 12,
    kEvfOn = 13,
    kEvfOff = 14,
    kDevQueCheck = 15,
};

enum : uint16_t {
    kForcedEnt = 0,
    kDeviceOff = 1,
    kClkCtrl = 2,
    kAvSetDev = 3,
    kHdmiSetDev = 4,
    kForcedComp = 5,
    kMuteOff = 6,
};

constexpr uint8_t kPanelOff = 0;
constexpr uint8_t kPanelLcd = 1;
constexpr uint8_t kPanelEvf = 2;
constexpr uint8_t kForcedPanel = 3;

void dev_host_ram(uint32_t offset, uint8_t value) {
    if (pRam_VarselAddr_L_0 != nullptr) pRam_VarselAddr_L_0[offset] = value;
}

// ---- completions (other threads) -------------------------------------------------------------------------

int32_t cb_panel_1(void* d, uint32_t, ExtifCmdDesc*) { return disp_PostStatus16(d, DISP_EV_PANEL_OUT_SET_COMP, 1); }
int32_t cb_video_1(void* d, uint32_t, ExtifCmdDesc*) { return disp_PostStatus16(d, DISP_EV_VIDEO_OUT_SET_COMP, 2); }
int32_t cb_idck_1(void* d, uint32_t, ExtifCmdDesc*) { return disp_PostStatus16(d, DISP_EV_HDMI_IDCK_COMP, 2); }
int32_t cb_out_set_2(void* d, uint32_t, ExtifCmdDesc*) { return disp_PostStatus16(d, DISP_EV_OUT_SET_COMP, 0); }

int32_t cb_disp_yuv(void* d, uint32_t, ExtifCmdDesc*) {
    if (d == nullptr) return 1;
    uint8_t status = *static_cast<const uint8_t*>(d);
    if (status > 1) return 1;
    return disp_Post(DISP_EV_DISP_YUV_COMP, status, 0);
}

// The completion a request to the HDMI bridge still owes (DISP_EV_NONE: none): set as the
// request goes, taken by its completion on the bridge's thread. A bridge stopped before it
// answered (the shut-off stops it, and its start forgets what it held) never will.
std::atomic<uint16_t> s_bridge_due{DISP_EV_NONE};

int32_t cb_hdmi_mute(const uint8_t* status) {
    s_bridge_due = DISP_EV_NONE;
    return disp_Post(DISP_EV_HDMI_MUTE_COMP, status != nullptr && *status != 0, 2);
}
int32_t cb_hdmi_signal(const uint8_t* status) {
    s_bridge_due = DISP_EV_NONE;
    return disp_Post(DISP_EV_HDMI_SIGNAL_SET_COMP, status != nullptr && *status != 0, 2);
}

// Sends a bridge request of the device steps: its completion is owed until it comes, and not
// owed when the bridge did not take the request (the step then fails at once).
template <class Send>
int32_t bridge_request(uint16_t completion, Send send) {
    s_bridge_due = completion;
    int32_t rc = send();
    if (rc != 0) s_bridge_due = DISP_EV_NONE;
    return rc;
}

// ---- commands with a completion kind -----------------------------------------------------------------------

ExtifCallback completion(uint8_t kind, ExtifCallback first) { return kind == 1 ? first : kind == 2 ? cb_out_set_2 : nullptr; }

int32_t send_panel(uint8_t output, uint8_t kind) {
    ExtifCallback cb = completion(kind, cb_panel_1);
    if (cb == nullptr) return 1;
    ExtifBodyReq r{};
    r.head.callback = cb;
    r.body[0] = output;
    r.body[4] = g_disp.lcd_reverse == 1 ? 3 : g_disp.lcd_reverse == 2 ? 1 : 0;
    r.body[5] = g_disp.lcd_reverse == 2 ? 1 : 0;
    return EXTIF_MODE_PanelOutSet(&r);
}

struct VideoParams {
    uint8_t format, flag, flag2;
};

// By video kind. Kinds 3, 6 and 10 have no parameters of their own: 3 takes the off row,
// 6 and 10 the full-size rows of 7 and 11.
VideoParams video_params(uint8_t kind) {
    switch (kind) {
        case 1: case 2: return {1, 1, 0};
        case 4: return {4, 0, 1};
        case 5: return {5, 0, 1};
        case 6: case 7: return {6, 0, 1};
        case 8: return {4, 1, 1};
        case 9: return {5, 1, 1};
        case 10: case 11: return {6, 1, 1};
        default: return {0, 0, 1};
    }
}

int32_t send_video(uint8_t video_kind, uint8_t kind) {
    ExtifCallback cb = completion(kind, cb_video_1);
    if (cb == nullptr) return 1;
    VideoParams p = video_params(video_kind);
    ExtifBodyReq r{};
    r.head.callback = cb;
    r.body[0] = p.format;
    r.body[4] = p.flag;
    r.body[8] = p.flag2;
    return EXTIF_MODE_VideoOutSet(&r);
}

int32_t send_idck(uint8_t kind) {
    ExtifCallback cb = completion(kind, cb_idck_1);
    if (cb == nullptr) return 1;
    ExtifBodyReq r{};
    r.head.callback = cb;
    r.body[0] = 1;
    return EXTIF_MODE_SetHdmiIdck(&r);
}

int32_t hdmi_mute(uint32_t value) {
    HdmiBrgMuteReq r{value, cb_hdmi_mute};
    return bridge_request(DISP_EV_HDMI_MUTE_COMP, [&r] { return HDMI_BRG_ReqMute(&r); });
}

// ---- DEV -------------------------------------------------------------------------------------------------------

void dev_go(uint16_t sub) { display_ctrl_SetState(DISP_MAIN_DEV, sub); }

void failed() {
    g_disp.dev_result = DISP_RESULT_FAILED;
    dev_go(kDevQueCheck);
}

void send_or_fail(int32_t rc) {
    if (rc != 0) failed();
}

uint8_t dev_kind_of_request(uint8_t request) {
    static constexpr uint8_t kKinds[6] = {15, 0, 1, 2, 4, 8};
    return request < 6 ? kKinds[request] : 0;
}

void next_device_step() {
    DispDevKind& d = g_disp.dev;
    DispLvKind& lv = g_disp.lv;
    if (lv.now_lv_kind == 1 && lv.histo_ctrl_enable == 0 && d.now_dev_kind != 0) {
        lv.histo_addr_enable = 1;
        lv.histo_ctrl_enable = 1;
        dev_go(kHistStop);
        return;
    }
    if ((d.now_dev_kind & DISP_DEV_LCD) != 0) {
        dev_go(kLcdOff);
        return;
    }
    if ((d.now_dev_kind & DISP_DEV_VIDEO) == 0 && (d.now_dev_kind & DISP_DEV_HDMI) != 0) {
        dev_go(kHdmiVideoOff);
        return;
    }
    if ((d.now_dev_kind & DISP_DEV_EVF) != 0) {
        dev_go(kEvfOff);
        return;
    }
    if (d.now_dev_kind != 0) return;
    uint8_t wanted = static_cast<uint8_t>(d.new_dev_kind & ~g_disp.handled);
    if ((wanted & DISP_DEV_LCD) != 0) dev_go(kLcdOn);
    else if ((wanted & DISP_DEV_VIDEO) != 0) return;
    else if ((wanted & DISP_DEV_HDMI) != 0) dev_go(kHdmiMuteOn);
    else if ((wanted & DISP_DEV_EVF) != 0) dev_go(kEvfOn);
    else if (lv.now_lv_kind == 1 && lv.histo_ctrl_enable == 1) {
        lv.histo_ctrl_enable = 0;
        dev_go(kHistStart);
    } else {
        g_disp.dev_result = DISP_RESULT_OK;
        dev_go(kDevQueCheck);
    }
}

void dev_ent_entry() {
    disp_Clear(&g_disp.park_dev);
    uint8_t before = g_disp.dev.now_dev_kind;
    disp_StoreDevNow(static_cast<uint8_t>(before & ~DISP_DEV_VIDEO));
    uint8_t request = disp_byte(g_disp.cur_dev, 0);
    g_disp.dev.new_dev_kind = dev_kind_of_request(request);
    g_disp.lcd_reverse = disp_byte(g_disp.cur_dev, 1);
    g_disp.handled = request == 0 || request == 3 ? DISP_DEV_VIDEO : 0;
    if (before == DISP_DEV_HDMI && g_disp.dev.new_dev_kind != DISP_DEV_HDMI) {
        HdmiBrg3dReq off{0};
        HDMI_BRG_Set3dMode(&off);
    }
    g_disp.dev_result = DISP_RESULT_OK;
    next_device_step();
}

// Every waiting step of DEV: the busy table, then its own completion.
int32_t wait_for(const DispEvent* e, uint16_t expected) {
    if (disp_BusyRequest(e) == 0) return 0;
    return e->number == expected ? -1 : 1;
}

void dev_hist_start_entry() { send_or_fail(disp_SendHistogramStart()); }
int32_t dev_hist_start_handler(const DispEvent* e) {
    int32_t w = wait_for(e, DISP_EV_RT_HIST_START_COMP);
    if (w >= 0) return w;
    next_device_step();
    return 0;
}

void dev_hist_stop_entry() { send_or_fail(disp_SendHistogramStop()); }
int32_t dev_hist_stop_handler(const DispEvent* e) {
    int32_t w = wait_for(e, DISP_EV_RT_HIST_STOP_COMP);
    if (w >= 0) return w;
    next_device_step();
    return 0;
}

// A panel output (the LCD or the viewfinder) is on: signal type 3, no aspect.
int32_t panel_on_handler(const DispEvent* e, uint8_t device) {
    int32_t w = wait_for(e, DISP_EV_PANEL_OUT_SET_COMP);
    if (w >= 0) return w;
    g_disp.handled |= device;
    g_disp.dev.signal_type = 3;
    g_disp.dev.signal_aspect = 0;
    next_device_step();
    return 0;
}

void lcd_on_entry() { send_or_fail(send_panel(kPanelLcd, 1)); }
int32_t lcd_on_handler(const DispEvent* e) { return panel_on_handler(e, DISP_DEV_LCD); }

void panel_off_entry() { send_or_fail(send_panel(kPanelOff, 1)); }
int32_t lcd_off_handler(const DispEvent* e) {
    int32_t w = wait_for(e, DISP_EV_PANEL_OUT_SET_COMP);
    if (w >= 0) return w;
    disp_StoreDevNow(static_cast<uint8_t>(g_disp.dev.now_dev_kind & ~DISP_DEV_LCD));
    next_device_step();
    return 0;
}

void hdmi_mute_on_entry() { send_or_fail(hdmi_mute(1)); }
int32_t hdmi_mute_on_handler(const DispEvent* e) {
    int32_t w = wait_for(e, DISP_EV_HDMI_MUTE_COMP);
    if (w >= 0) return w;
    HdmiBrgVideoFormat f{};
    if (HDMI_BRG_GetVideoFormat(&f) != 0) {
        failed();
        return 0;
    }
    switch (f.format) {
        case 10: g_disp.dev.signal_type = 6; break;
        case 12: g_disp.dev.signal_type = 7; break;
        case 14: g_disp.dev.signal_type = 4; break;
        case 16: g_disp.dev.signal_type = 5; break;
        default: g_disp.dev.signal_type = 0; break;
    }
    g_disp.dev.signal_aspect = f.aspect == 2 ? 1 : 0;
    dev_go(kHdmiClk);
    return 0;
}

void hdmi_clk_entry() { send_or_fail(send_idck(1)); }
int32_t hdmi_clk_handler(const DispEvent* e) {
    int32_t w = wait_for(e, DISP_EV_HDMI_IDCK_COMP);
    if (w >= 0) return w;
    dev_go(kHdmiVideoOn);
    return 0;
}

uint8_t video_kind_of_signal(uint8_t signal_type) {
    switch (signal_type) {
        case 1: return 1;
        case 2: return 2;
        case 4: return 9;
        case 5: return 11;
        case 6: return 5;
        case 7: return 7;
        default: return 0;
    }
}

void hdmi_video_on_entry() { send_or_fail(send_video(video_kind_of_signal(g_disp.dev.signal_type), 1)); }
int32_t hdmi_video_on_handler(const DispEvent* e) {
    int32_t w = wait_for(e, DISP_EV_VIDEO_OUT_SET_COMP);
    if (w >= 0) return w;
    dev_go(kHdmiAudioOn);
    return 0;
}

void hdmi_signal_entry() {
    static HdmiBrgVideoFormat signal;
    switch (g_disp.dev.signal_type) {
        case 4: signal.format = 14; break;
        case 5: signal.format = 16; break;
        case 6: signal.format = 10; break;
        default: signal.format = 12; break;
    }
    signal.aspect = g_disp.dev.signal_aspect == 1 ? 2 : 1;
    HdmiBrgSignalReq r{&signal, cb_hdmi_signal};
    send_or_fail(bridge_request(DISP_EV_HDMI_SIGNAL_SET_COMP, [&r] { return HDMI_BRG_SetSignal(&r); }));
}
int32_t hdmi_signal_handler(const DispEvent* e) {
    int32_t w = wait_for(e, DISP_EV_HDMI_SIGNAL_SET_COMP);
    if (w >= 0) return w;
    dev_go(kHdmiMuteOff);
    return 0;
}

void hdmi_mute_off_entry() { send_or_fail(hdmi_mute(2)); }
int32_t hdmi_mute_off_handler(const DispEvent* e) {
    int32_t w = wait_for(e, DISP_EV_HDMI_MUTE_COMP);
    if (w >= 0) return w;
    g_disp.handled |= DISP_DEV_HDMI;
    next_device_step();
    return 0;
}

void hdmi_video_off_entry() { send_or_fail(send_video(0, 1)); }
int32_t hdmi_video_off_handler(const DispEvent* e) {
    int32_t w = wait_for(e, DISP_EV_VIDEO_OUT_SET_COMP);
    if (w >= 0) return w;
    dev_go(kHdmiAudioOff);
    return 0;
}

// The audio output for the device bit: true when a change request went out.
bool audio_change(uint8_t device_bit) {
    uint8_t setting = 0;
    if (!display_ctrl_AudioLookup(mode_ctrl_GetLastModeSwKind(), device_bit, &setting)) return false;
    if (display_ctrl_SendAudioOut(setting, display_ctrl_CbNotifyAudioOutSetComp) != 0) return false;
    display_ctrl_SetNewAudio(setting);
    return true;
}

void hdmi_audio_on_entry() {
    if (!audio_change(DISP_DEV_HDMI)) dev_go(kHdmiSignalSet);
}
int32_t hdmi_audio_on_handler(const DispEvent* e) {
    int32_t w = wait_for(e, DISP_EV_AUDIO_OUT_SET_COMP);
    if (w >= 0) return w;
    if (e->value == 0) display_ctrl_CommitAudio();
    dev_go(kHdmiSignalSet);
    return 0;
}

void hdmi_gone() {
    disp_StoreDevNow(static_cast<uint8_t>(g_disp.dev.now_dev_kind & ~DISP_DEV_HDMI));
    next_device_step();
}

void hdmi_audio_off_entry() {
    if (!audio_change(DISP_DEV_LCD)) hdmi_gone();
}
int32_t hdmi_audio_off_handler(const DispEvent* e) {
    int32_t w = wait_for(e, DISP_EV_AUDIO_OUT_SET_COMP);
    if (w >= 0) return w;
    if (e->value == 0) display_ctrl_CommitAudio();
    hdmi_gone();
    return 0;
}

void evf_on_entry() { send_or_fail(send_panel(kPanelEvf, 1)); }
int32_t evf_on_handler(const DispEvent* e) { return panel_on_handler(e, DISP_DEV_EVF); }

int32_t evf_off_handler(const DispEvent* e) {
    int32_t w = wait_for(e, DISP_EV_PANEL_OUT_SET_COMP);
    if (w >= 0) return w;
    disp_StoreDevNow(static_cast<uint8_t>(g_disp.dev.now_dev_kind & ~DISP_DEV_EVF));
    next_device_step();
    return 0;
}

void dev_que_check_entry() {
    disp_Clear(&g_disp.cur_dev);
    if (g_disp.dev_result == DISP_RESULT_OK) disp_StoreDevNow(g_disp.dev.new_dev_kind);
    g_disp.handled = 0;
    if (!disp_Empty(g_disp.park_dev)) {
        if (dev_kind_of_request(disp_byte(g_disp.park_dev, 0)) == g_disp.dev.now_dev_kind) {
            disp_Clear(&g_disp.park_dev);
            disp_AnswerDevice(DISP_RESULT_OK);
            display_ctrl_SetState(DISP_MAIN_NORMAL, 0);
            return;
        }
        g_disp.cur_dev = g_disp.park_dev;
        disp_Clear(&g_disp.park_dev);
        dev_go(kDevEnt);
        return;
    }
    disp_AnswerDevice(g_disp.dev_result);
    display_ctrl_SetState(DISP_MAIN_NORMAL, 0);
}

// ---- FORCED_OUT ----------------------------------------------------------------------------------------------

void forced_go(uint16_t sub) { display_ctrl_SetState(DISP_MAIN_FORCED_OUT, sub); }

bool video_or_hdmi(uint8_t kind) { return kind == 1 || kind == 2 || (kind >= 4 && kind <= 11); }

void forced_ent_entry() {
    g_disp.forced_requested = disp_byte(g_disp.cur_forced, 0);
    forced_go(kMuteOff);
}

void forced_mute_entry() {
    uint8_t k = g_disp.forced_requested;
    uint8_t device = k == kForcedPanel ? 0 : (k == 5 || k == 7 || k == 9 || k == 11) ? 1 : 2;
    uint8_t bits = device == 2 ? 1 : 0;
    disp_SendMute(device, bits, bits);
    if (k == kForcedPanel) {
        uint8_t v = 0;
        uint8_t automatic = STG_GetValue(0, STG_PARAM_ID_LCD_BRIGHTNESS, &v) != 0 || v == 1 ? 1 : 0;
        disp_SendBacklight(1, 11, automatic, 1);
    }
}

// Steps 1 to 4: an event carrying 1 (a failed completion) ends the forced output.
bool forced_abort(const DispEvent* e) {
    if (e->value != 1) return false;
    dev_host_ram(MODE_HOST_FORCED_REQUEST, 0);
    dev_host_ram(MODE_HOST_FORCED_BUSY, 0);
    display_ctrl_SetState(DISP_MAIN_NORMAL, 0);
    return true;
}

int32_t forced_wait(const DispEvent* e, uint16_t expected, uint16_t next, bool abortable) {
    if (abortable && forced_abort(e)) return 0;
    if (disp_BusyRequest(e) == 0) return 0;
    if (e->number != expected) return 1;
    forced_go(next);
    return 0;
}

int32_t forced_mute_handler(const DispEvent* e) { return forced_wait(e, DISP_EV_MUTE_COMP, kDeviceOff, false); }

void device_off_entry() {
    uint8_t k = g_disp.forced_current;
    if (video_or_hdmi(k)) send_video(0, 2);
    else if (k > 11) forced_go(kClkCtrl);
    else send_panel(kPanelOff, 2);
}
int32_t device_off_handler(const DispEvent* e) { return forced_wait(e, DISP_EV_OUT_SET_COMP, kClkCtrl, true); }

void clk_ctrl_entry() {
    g_disp.forced_current = g_disp.forced_requested;
    uint8_t k = g_disp.forced_current;
    if (k >= 4 && k <= 11) send_idck(2);
    else if (k >= 1 && k <= 3) forced_go(kAvSetDev);
    else forced_go(kForcedComp);
}
int32_t clk_ctrl_handler(const DispEvent* e) { return forced_wait(e, DISP_EV_OUT_SET_COMP, kAvSetDev, true); }

void av_setdev_entry() {
    uint8_t k = g_disp.forced_current;
    if (video_or_hdmi(k)) send_video(k, 2);
    else send_panel(kPanelLcd, 2);
}
int32_t av_setdev_handler(const DispEvent* e) { return forced_wait(e, DISP_EV_OUT_SET_COMP, kHdmiSetDev, true); }

// The service host reports the HDMI device set through MODE_CTRL_HostHdmiIdckComp.
void hdmi_setdev_entry() {
    uint8_t k = g_disp.forced_current;
    if (k >= 4 && k <= 11) HDMI_BRG_SetDevice();
    else forced_go(kForcedComp);
}
int32_t hdmi_setdev_handler(const DispEvent* e) { return forced_wait(e, DISP_EV_OUT_SET_COMP, kForcedComp, true); }

void forced_comp_entry() {
    dev_host_ram(MODE_HOST_FORCED_BUSY, 0);
    disp_Clear(&g_disp.cur_forced);
    display_ctrl_SetState(DISP_MAIN_NORMAL, 0);
}

// ---- DRAW_COL_BAR ------------------------------------------------------------------------------------------------

// The picture-buffer pool: descriptors {physical address, two bytes}; registration writes,
// taking reads, both stopping at the last entry.
constexpr uint32_t kPoolSize = 1024;
struct PictureBuffer {
    uint32_t address;
    uint8_t bytes[2];
};
PictureBuffer s_pool[kPoolSize];
uint32_t s_pool_write = 0;
uint32_t s_pool_read = 0;

const PictureBuffer* take_buffer() {
    if (s_pool_read >= s_pool_write) return nullptr;
    const PictureBuffer* b = &s_pool[s_pool_read];
    if (s_pool_read < kPoolSize - 1) ++s_pool_read;
    return b;
}

void frame_size(uint8_t kind, uint32_t* width, uint32_t* height) {
    switch (kind) {
        case 1: case 2: case 3: case 4: case 7: case 8: *width = 640; *height = 480; return;
        case 5: case 9: *width = 1280; *height = 720; return;
        case 6: case 10: *width = 1920; *height = 1080; return;
        default: *width = 0; *height = 0; return;
    }
}

constexpr uint32_t kBars[8] = {0xFFFF8080, 0xE2E20195, 0xB3B3AB01, 0x96962C15,
                               0x6969D4EB, 0x4C4C55FF, 0x1D1DFF6B, 0x00008080};

void draw_color_bar(uint8_t kind) {
    uint32_t width = 0, height = 0;
    frame_size(kind, &width, &height);
    const PictureBuffer* b = take_buffer();
    if (b == nullptr || width == 0) return;  // no buffer: nothing is drawn
    uint32_t words = width / 2;
    uint32_t bytes = words * 4 * height;
    int32_t area = CMN_GetConfIdByPhysical(b->address);
    if (area < 0) return;
    uintptr_t logical = CMN_GetLogicalAddr(area, b->address, "draw_color_bar");
    if (logical == 0 || !CMN_ConfRangeValid(area, logical, bytes)) return;
    auto* out = reinterpret_cast<uint8_t*>(logical);
    for (uint32_t row = 0; row < height; ++row) {
        for (uint32_t w = 0; w < words; ++w) {
            uint32_t word;
            if (row < height / 2) {
                word = kBars[(w / (width / 16)) & 7];
            } else if (w == 0) {
                word = 0x00008080;
            } else {
                uint32_t y = ((w - 1) * 255) / words + 1;
                word = y << 24 | y << 16 | 0x8080;
            }
            std::memcpy(out + (uint64_t{row} * words + w) * 4, &word, sizeof word);
        }
    }
}

void colbar_go(uint16_t sub) { display_ctrl_SetState(DISP_MAIN_DRAW_COL_BAR, sub); }

void colbar_ent_entry() {
    uint8_t zeros[8] = {};
    EXTIF_MODE_PanelOsdOutSet(zeros);
    EXTIF_MODE_VideoOsdOutSet(zeros);
    colbar_go(1);
}

void colbar_wait_entry() {
    if (disp_byte(g_disp.cur_colbar, 0) == 5) draw_color_bar(g_disp.forced_current);
    s_pool_read = 0;
    ExtifDispYuvReq r{};
    r.param[0] = 1;
    r.callback = cb_disp_yuv;
    EXTIF_DRAW_DispYuv(&r);
}

int32_t colbar_wait_handler(const DispEvent* e) {
    if (disp_BusyRequest(e) == 0) return 0;
    if (e->number != DISP_EV_DISP_YUV_COMP) return 1;
    colbar_go(2);
    return 0;
}

void colbar_comp_entry() {
    dev_host_ram(MODE_HOST_FORCED_BUSY, 0);
    disp_Clear(&g_disp.cur_colbar);
    display_ctrl_SetState(DISP_MAIN_NORMAL, 0);
}

// ---- audio output -----------------------------------------------------------------------------------------------

struct AudioRow {
    uint8_t switched_kind;
    uint8_t device_bit;
    uint8_t setting;
};
constexpr AudioRow kAudioTable[18] = {
    {6, 0x01, 0},  {6, 0x04, 0},  {6, 0x08, 0},  {10, 0x01, 0}, {10, 0x04, 0}, {10, 0x08, 0},
    {2, 0x01, 2},  {2, 0x04, 3},  {2, 0x08, 2},  {9, 0x01, 2},  {9, 0x04, 3},  {9, 0x08, 2},
    {19, 0x01, 2}, {19, 0x04, 3}, {19, 0x08, 2}, {18, 0x01, 2}, {18, 0x04, 3}, {18, 0x08, 2},
};

}  // namespace

const DispStepRow disp_DevRows[16] = {
    {dev_ent_entry, nullptr, nullptr},                          // 0 ENT
    {dev_hist_start_entry, dev_hist_start_handler, nullptr},    // 1 RT_HIST_START_COMP_WAIT
    {dev_hist_stop_entry, dev_hist_stop_handler, nullptr},      // 2 RT_HIST_STOP_COMP_WAIT
    {lcd_on_entry, lcd_on_handler, nullptr},                    // 3 LCD_ON_COMP_WAIT
    {panel_off_entry, lcd_off_handler, nullptr},                // 4 LCD_OFF_COMP_WAIT
    {hdmi_mute_on_entry, hdmi_mute_on_handler, nullptr},        // 5 HDMI_MUTE_ON_COMP_WAIT
    {hdmi_clk_entry, hdmi_clk_handler, nullptr},                // 6 HDMI_CLK_COMP_WAIT
    {hdmi_video_on_entry, hdmi_video_on_handler, nullptr},      // 7 HDMI_VIDEO_OUT_ON_COMP_WAIT
    {hdmi_signal_entry, hdmi_signal_handler, nullptr},          // 8 HDMI_SIGNAL_SET_COMP_WAIT
    {hdmi_mute_off_entry, hdmi_mute_off_handler, nullptr},      // 9 HDMI_MUTE_OFF_COMP_WAIT
    {hdmi_video_off_entry, hdmi_video_off_handler, nullptr},    // 10 HDMI_VIDEO_OUT_OFF_COMP_WAIT
    {hdmi_audio_on_entry, hdmi_audio_on_handler, nullptr},      // 11 HDMI_AUDIO_OUT_ON_COMP_WAIT
    {hdmi_audio_off_entry, hdmi_audio_off_handler, nullptr},    // 12 HDMI_AUDIO_OUT_OFF_COMP_WAIT
    {evf_on_entry, evf_on_handler, nullptr},                    // 13 EVF_ON_COMP_WAIT
    {panel_off_entry, evf_off_handler, nullptr},                // 14 EVF_OFF_COMP_WAIT
    {dev_que_check_entry, nullptr, nullptr},                    // 15 QUE_CHECK
};

const DispStepRow disp_ForcedOutRows[7] = {
    {forced_ent_entry, nullptr, nullptr},                 // 0 ENT
    {device_off_entry, device_off_handler, nullptr},      // 1 DEVICEOFF_COMP_WAIT
    {clk_ctrl_entry, clk_ctrl_handler, nullptr},          // 2 CLKCTRL_COMP_WAIT
    {av_setdev_entry, av_setdev_handler, nullptr},        // 3 AV_SETDEV_COMP_WAIT
    {hdmi_setdev_entry, hdmi_setdev_handler, nullptr},    // 4 HDMI_SETDEV_COMP_WAIT
    {forced_comp_entry, nullptr, nullptr},                // 5 COMP
    {forced_mute_entry, forced_mute_handler, nullptr},    // 6 MUTE_OFF_COMP_WAIT
};

const DispStepRow disp_ColorBarRows[3] = {
    {colbar_ent_entry, nullptr, nullptr},
    {colbar_wait_entry, colbar_wait_handler, nullptr},
    {colbar_comp_entry, nullptr, nullptr},
};

void display_ctrl_HdmiBridgeStopped() {
    const uint16_t due = s_bridge_due.exchange(DISP_EV_NONE);
    if (due != DISP_EV_NONE) disp_Post(due, 1, 2);
}

bool display_ctrl_AudioLookup(uint8_t switched_kind, uint8_t device_bits, uint8_t* setting) {
    for (const AudioRow& row : kAudioTable) {
        if (row.switched_kind != switched_kind || (row.device_bit & device_bits) == 0) continue;
        if (row.setting == g_disp.audio.now_audio_set) return false;
        if (setting != nullptr) *setting = row.setting;
        return true;
    }
    return false;
}

int32_t display_ctrl_SendAudioOut(uint8_t setting, ExtifModeCallback callback) {
    ExtifModeReq r{};
    r.callback = callback;
    r.body[0] = setting <= 2 ? setting : 3;
    r.body[1] = 2;
    return EXTIF_MODE_AudioOutSel(&r);
}

void display_ctrl_SetNewAudio(uint8_t setting) { g_disp.audio.new_audio_set = setting; }

void display_ctrl_CommitAudio() {
    g_disp.audio.now_audio_set = g_disp.audio.new_audio_set;
    g_disp.audio.new_audio_set = 4;
}

int32_t display_ctrl_CbNotifyAudioOutSetComp(void* status, uint8_t*, uint32_t) {
    if (status == nullptr) return 1;
    uint16_t failure = *static_cast<const uint8_t*>(status) != 0 ? 1 : 0;
    return mode_ctrl_Post(MODE_MSG_CLASS_DISPLAY, DISP_EV_AUDIO_OUT_SET_COMP, &failure, sizeof failure);
}

int32_t MODE_CTRL_HostHdmiIdckComp(uint32_t result) {
    ModeMsg m{};
    m.msg_class = MODE_MSG_CLASS_DISPLAY;
    m.operation = DISP_EV_OUT_SET_COMP;
    uint32_t failure = result != 0 ? 1 : 0;
    std::memcpy(m.payload, &failure, sizeof failure);
    return MODE_CTRL_SendMsg(&m, 0);
}

int32_t MODE_CTRL_GetHdmiCapability(uint8_t* out) {
    const DispDevKind d = g_disp.dev;
    uint8_t value = 0;
    int32_t rc = 2;
    if (out != nullptr && d.now_dev_kind == DISP_DEV_HDMI) {
        rc = 0;
        if (d.signal_type == 5 || d.signal_type == 7) {
            uint8_t capability = 0;
            if (HDMI_BRG_GetCapability(&capability) != 0) rc = 2;
            value = capability == 1 ? 1 : 0;
        }
        *out = value;
    }
    if (rc != 0) mode_ctrl_BlogWord(kBlogHdmiCapability, value);
    return rc;
}

int32_t MODE_CTRL_SetHdmi3dMode(uint8_t mode) {
    mode_ctrl_BlogWord(kBlog3dMode, mode);
    const DispDevKind d = g_disp.dev;
    if (d.now_dev_kind != DISP_DEV_HDMI) return 2;
    if (mode == 1 && d.signal_type != 5 && d.signal_type != 7) return 2;
    HdmiBrg3dReq r{mode == 1 ? 1u : 0u};
    HDMI_BRG_Set3dMode(&r);
    return 0;
}

void display_ctrl_RegisterPictureBuffer(uint32_t physical) {
    if (s_pool_write >= kPoolSize) return;
    s_pool[s_pool_write] = PictureBuffer{physical, {0, 0}};
    if (s_pool_write < kPoolSize) ++s_pool_write;
}
