// Mode family: the mode control's requests to the companion processor, with the one-shot
// responders of switch mode, histogram start, audio output select and lens update.
#include <atomic>
#include <cstring>

#include "app/extif/extif_family.h"
#include "app/extif/extif_haif.h"
#include "app/extif/extif_ops.h"

namespace {

constexpr uint8_t kModeCancel = 17;  // the switch-mode kind that cancels a pending switch

// One-shot requesters. Set by the requesting thread, taken by the responder on the receive
// task; each is one word.
std::atomic<ExtifModeCallback> s_switch;
std::atomic<ExtifModeCallback> s_cancel;
// The audio output select's requesters, in the order of their requests: the companion answers
// its requests in order, and the display control (an HDMI output's change) and the mode
// control (an application change) may each have one outstanding. One slot kept only the last:
// the first answer went to the second requester and the second answer to nobody, and the
// display control waited for good in its HDMI change, holding the cable behind it.
constexpr uint32_t kAudioOutRequesters = 4;
std::atomic<ExtifModeCallback> s_audio_out[kAudioOutRequesters];
std::atomic<uint32_t> s_audio_out_asked{0};     // requests made (the requesters' side)
std::atomic<uint32_t> s_audio_out_answered{0};  // answers taken (the receive task's side)
std::atomic<ExtifCallback> s_lens_update;
std::atomic<ExtifCallback> s_histogram;
std::atomic<uintptr_t> s_histogram_addr;

// Scratch records handed to the one-shot callbacks: the 32-byte one to the switch and its
// cancel, the 16-byte one to the audio output select. Cleared at start; what a callback
// leaves in them is the next callback's to read (only the receive task touches them).
uint8_t s_scratch32[EXTIF_MODE_SCRATCH32_SIZE];
uint8_t s_scratch16[EXTIF_MODE_SCRATCH16_SIZE];

template <typename Record>
int32_t send(uint32_t cmd_id, Record* record) {
    return extif_family_Request(EXTIF_LAYER_MODE, cmd_id, record);
}
int32_t send_plain(uint32_t cmd_id, void* record) {
    return extif_family_RequestPlain(EXTIF_LAYER_MODE, cmd_id, record);
}

// A one-shot request keeps its callback here, outside the callback table: the layer's
// and the IPCM check (results ignored), then the IPCM dispatch.
int32_t send_one_shot(uint32_t cmd_id, void* data) {
    ExtifCmdDesc desc{cmd_id, EXTIF_KIND_REQ, data};
    extif_LayerCheck(EXTIF_LAYER_MODE, &desc);
    extif_sys_ipcm_Check(&desc);
    int32_t result = extif_sys_ipcm_Dispatch(&desc);
    if (result != EXTIF_OK) extif_family_Report(result, __LINE__);
    return result;
}

// The answer to a panel output set made for a display event: 0 stays 0, 1 becomes 10,
// anything else (or no answer) 1.
int32_t panel_out_event_done(void* data, uint32_t, ExtifCmdDesc*) {
    if (data == nullptr) return 1;
    uint16_t code;
    std::memcpy(&code, data, sizeof code);
    return code == 0 ? 0 : code == 1 ? EXTIF_ERR_NOT_SUPPORTED : 1;
}

}  // namespace

void extif_mode_Init() {
    s_switch = nullptr;
    s_cancel = nullptr;
    for (std::atomic<ExtifModeCallback>& slot : s_audio_out) slot = nullptr;
    s_audio_out_asked = 0;
    s_audio_out_answered = 0;
    s_lens_update = nullptr;
    s_histogram = nullptr;
    s_histogram_addr = 0;
    std::memset(s_scratch32, 0, sizeof s_scratch32);
    std::memset(s_scratch16, 0, sizeof s_scratch16);
    extif_SetCallback(EXTIF_CMD_ID_SWITCH_MODE, extif_mode_respSwitchAvMode);
    extif_SetCallback(EXTIF_CMD_ID_HISTOGRAM_START, extif_mode_respHistogramStart);
    extif_SetCallback(EXTIF_CMD_ID_AUDIO_OUTSEL, extif_mode_respAudioOutSel);
    extif_SetCallback(EXTIF_CMD_ID_LENS_UPDATE, extif_mode_respLensUpdate);
}

// ---- requests ---------------------------------------------------------------------------------

int32_t EXTIF_MODE_CheckIpcmTraffic(ExtifReqHead* record) { return send(EXTIF_CMD_ID_CHECK_IPCM_TRAFFIC, record); }

int32_t EXTIF_MODE_NotifyIpcmTraffic(uint8_t open) {
    return EXTIF_SendInf(EXTIF_LAYER_MODE, EXTIF_CMD_ID_NOTIFY_IPCM_TRAFFIC, &open);
}

int32_t EXTIF_MODE_SwitchAvMode(ExtifModeReq* record) {
    if (record == nullptr) return EXTIF_ERR_NOT_SUPPORTED;
    if (record->body[0] == kModeCancel) {
        ExtifModeCallback idle = nullptr;
        if (!s_cancel.compare_exchange_strong(idle, record->callback)) return EXTIF_ERR_BUSY;
    } else {
        s_switch = record->callback;  // a newer switch replaces the older requester
    }
    return send_one_shot(EXTIF_CMD_ID_SWITCH_MODE, record);
}

int32_t EXTIF_MODE_SetLiveviewMode(ExtifBodyReq* record) { return send(EXTIF_CMD_ID_SET_LIVEVIEW_MODE, record); }
int32_t EXTIF_MODE_PanelOutSet(ExtifBodyReq* record) { return send(EXTIF_CMD_ID_PANEL_OUT_SET, record); }
int32_t EXTIF_MODE_PanelOsdOutSet(uint8_t* record) { return send_plain(EXTIF_CMD_ID_PANEL_OSD_OUT_SET, record); }
int32_t EXTIF_MODE_VideoOutSet(ExtifBodyReq* record) { return send(EXTIF_CMD_ID_VIDEO_OUT_SET, record); }
int32_t EXTIF_MODE_VideoOsdOutSet(uint8_t* record) { return send_plain(EXTIF_CMD_ID_VIDEO_OSD_OUT_SET, record); }

int32_t EXTIF_MODE_HistogramStart(ExtifReqHead* record) {
    if (record == nullptr) return EXTIF_ERR_NOT_SUPPORTED;
    s_histogram = record->callback;
    return send_one_shot(EXTIF_CMD_ID_HISTOGRAM_START, record);
}

int32_t EXTIF_MODE_HistogramStop(ExtifReqHead* record) { return send(EXTIF_CMD_ID_HISTOGRAM_STOP, record); }
int32_t EXTIF_MODE_SetHdmiIdck(ExtifBodyReq* record) { return send(EXTIF_CMD_ID_SET_HDMI_IDCK, record); }
int32_t EXTIF_MODE_BacklightSet(uint8_t* record) { return send_plain(EXTIF_CMD_ID_BACKLIGHT_SET, record); }
int32_t EXTIF_MODE_DispMuteSet(ExtifBodyReq* record) { return send(EXTIF_CMD_ID_DISP_MUTE_SET, record); }
int32_t EXTIF_MODE_HaifStart(uint32_t* record) { return send_plain(EXTIF_CMD_ID_HAIF_START, record); }

int32_t EXTIF_MODE_AudioOutSel(ExtifModeReq* record) {
    if (record == nullptr) return EXTIF_ERR_NOT_SUPPORTED;
    const uint32_t asked = s_audio_out_asked.load();
    if (asked - s_audio_out_answered.load() >= kAudioOutRequesters) return EXTIF_ERR_NOT_SUPPORTED;
    s_audio_out[asked % kAudioOutRequesters] = record->callback;
    s_audio_out_asked = asked + 1;
    int32_t result = send_one_shot(EXTIF_CMD_ID_AUDIO_OUTSEL, record);
    // Not sent: no answer comes for it, and the requester is taken back.
    if (result != EXTIF_OK) s_audio_out_asked = asked;
    return result;
}

int32_t EXTIF_MODE_MediaCheckStart(ExtifCb8Req* record) { return send(EXTIF_CMD_ID_MEDIA_CHECK_START, record); }

int32_t EXTIF_MODE_LensUpdate(ExtifLensUpdateReq* record) {
    if (record == nullptr) return EXTIF_ERR_NOT_SUPPORTED;
    if (record->callback != nullptr) s_lens_update = record->callback;
    if (record->progress != nullptr) extif_SetCallback(EXTIF_CMD_ID_LENS_UPDATE_PROGRESS, record->progress);
    return send_one_shot(EXTIF_CMD_ID_LENS_UPDATE, record);
}

int32_t EXTIF_MODE_BootKeyStatus(ExtifReqHead* record) {
    if (record == nullptr) return EXTIF_ERR_NOT_SUPPORTED;
    extif_haif_ClearInit();  // the map after the boot-key handshake is a first map again
    return send(EXTIF_CMD_ID_BOOT_KEY_STATUS, record);
}

int32_t EXTIF_MODE_LensUpdateVersion(uint8_t* record) { return send_plain(EXTIF_CMD_ID_LENS_UPDATE_VERSION, record); }

int32_t EXTIF_MODE_AllowAuthentication(uint32_t* value) {
    if (value == nullptr) return EXTIF_ERR_NOT_SUPPORTED;
    return EXTIF_SendInf(EXTIF_LAYER_MODE, EXTIF_CMD_ID_ALLOW_AUTHENTICATION, value);
}

int32_t EXTIF_MODE_LensCurrentVersion(ExtifReqHead* record) { return send(EXTIF_CMD_ID_LENS_CURRENT_VERSION, record); }

int32_t EXTIF_MODE_PanelOutEvent(void* context, uint32_t group, uint32_t code, uint32_t, uint32_t type) {
    if (context != nullptr || group != 38 || code != 0x80B0 || (type != 1 && type != 2)) return EXTIF_OK;
    ExtifBodyReq record{};
    record.head.callback = panel_out_event_done;
    record.body[0] = static_cast<uint8_t>(type);
    return EXTIF_SendCommand(EXTIF_LAYER_MODE, EXTIF_CMD_ID_PANEL_OUT_SET, &record, record.head.callback);
}

int32_t EXTIF_MODE_GetHistogramAddr(uintptr_t* out) {
    if (out == nullptr) return 1;
    *out = s_histogram_addr;
    return 0;
}

int32_t EXTIF_MODE_Port1(uint32_t value, uint32_t latch) { return extif_PortWrite(1, value, latch); }
int32_t EXTIF_MODE_Port2(uint32_t value, uint32_t latch) { return extif_PortWrite(2, value, latch); }
int32_t EXTIF_MODE_Port3(uint32_t value, uint32_t latch) { return extif_PortWrite(3, value, latch); }
int32_t EXTIF_MODE_Port4(uint32_t value, uint32_t latch) { return extif_PortWrite(4, value, latch); }
int32_t EXTIF_MODE_Port59(uint32_t value) { return value <= 1 ? extif_PortWrite(59, value, 1) : 0; }
int32_t EXTIF_MODE_Port125(uint32_t value) { return extif_PortWrite(125, value, 1); }

// ---- responders (receive task) --------------------------------------------------------------------

int32_t extif_mode_respSwitchAvMode(void* data, uint32_t, ExtifCmdDesc*) {
    if (data == nullptr) return EXTIF_ERR_NOT_SUPPORTED;
    uint8_t mode = static_cast<const ExtifSwitchModeCmp*>(data)->mode;
    if (mode == kModeCancel) {
        ExtifModeCallback callback = s_cancel.exchange(nullptr);
        extif_DbgPrint(9, "extif_mode_respSwitchAvMode(cancel):%s", callback != nullptr ? "ok" : "ng");
        extif_DbgPrint(9, "\tcb:%p\n", reinterpret_cast<void*>(callback));
        if (callback == nullptr) return EXTIF_ERR_NOT_SUPPORTED;
        return callback(data, s_scratch32, 0);
    }
    // The switch requester stays: every switch completion reaches it.
    ExtifModeCallback callback = s_switch.load();
    extif_DbgPrint(9, "extif_mode_respSwitchAvMode:%s", callback != nullptr ? "ok" : "ng");
    extif_DbgPrint(9, "\tcb:%p\n", reinterpret_cast<void*>(callback));
    if (callback == nullptr) return EXTIF_ERR_NOT_SUPPORTED;
    return callback(data, s_scratch32, mode);
}

int32_t extif_mode_respHistogramStart(void* data, uint32_t, ExtifCmdDesc* desc) {
    ExtifCallback callback = s_histogram.exchange(nullptr);
    if (callback == nullptr || data == nullptr) return EXTIF_ERR_NOT_SUPPORTED;
    int32_t result = callback(data, 0, desc);
    s_histogram_addr = static_cast<const ExtifHistogramStartCmp*>(data)->address;
    return result;
}

int32_t extif_mode_respAudioOutSel(void* data, uint32_t, ExtifCmdDesc*) {
    const uint32_t answered = s_audio_out_answered.load();
    if (answered == s_audio_out_asked.load()) return EXTIF_ERR_NOT_SUPPORTED;  // nobody asked
    ExtifModeCallback callback = s_audio_out[answered % kAudioOutRequesters].exchange(nullptr);
    s_audio_out_answered = answered + 1;
    if (callback == nullptr) return EXTIF_ERR_NOT_SUPPORTED;
    return callback(data, s_scratch16, 0);
}

int32_t extif_mode_respLensUpdate(void* data, uint32_t, ExtifCmdDesc* desc) {
    ExtifCallback callback = s_lens_update.exchange(nullptr);
    extif_DbgPrint(9, "extif_mode_respLensUpdate:%s", callback != nullptr ? "OK" : "NG");
    if (callback == nullptr) return EXTIF_ERR_NOT_SUPPORTED;
    extif_SetCallback(EXTIF_CMD_ID_LENS_UPDATE_PROGRESS, nullptr);
    return callback(data, 0, desc);
}
