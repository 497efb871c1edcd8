// The USB sequence (main state USB) and the firmware update over USB: the command channel
// to the updater library, the lens version, the guard results and the switch into the
// updater's mode; also the start-up check of the installed firmware version.
#include <cstring>

#include "app/core/cmn.h"
#include "app/evnt/evnt_mgr.h"
#include "app/mode/mode_local.h"
#include "app/mode/mode_req.h"
#include "app/mode/mode_seq.h"
#include "app/stg/stg.h"
#include "app/sys/sys_info.h"
#include "fs/file_ctrl/file_ctrl.h"
#include "libs/fwrenew/fwrenew.h"
#include "platform/bytes/byte_order.h"
#include "platform/usbcmd/usbcmd.h"
#include "recsrv/src/recstrg/rec_strg.h"

namespace {

enum : uint16_t {
    kUsbseqIn = 0,
    kWaitMediaStart = 1,
    kUsbseqWaitMediaStop = 2,
    kWaitUsbStart = 3,
    kUsbseqWaitUsbStop = 4,
    kUsb = 5,
    kUsbseqWaitCaptEnd = 6,
    kUsbseqWaitEvntCtrlStart = 7,
    kUsbseqWaitEvntCtrlEnd = 8,
    kUsbseqWaitMuteCtrl = 9,
    kUud = 10,
    kWaitUsbExtCancel = 11,
    kWaitUsbRestart = 12,
    kUsbseqWaitGetLensVersion = 13,
};

constexpr int32_t kChannelNumber = 122;
constexpr uint32_t kSendBufferSize = 2048;
constexpr uint32_t kAnswerSent = 512;
constexpr uint32_t kPacketMin = 32;
constexpr uint16_t kCmdQueryVersion = 0x0020;
constexpr uint16_t kStatusOk = 1;
constexpr uint32_t kLensModelBits = 0x00FF0000;
constexpr uint32_t kLensModel = 0x00A00000;
constexpr uint32_t kItemChecksWaived = 0x120200;
constexpr int32_t kChecksWaived = 136;
constexpr uint16_t kEvntUpdaterStarted = 0x7053;
constexpr uint16_t kEvntSwitchToUpdater = 0x7054;

constexpr uint32_t kGuardPass = 1;
constexpr uint32_t kGuardBattery = 256;
constexpr uint32_t kGuardModel = 320;
constexpr uint32_t kGuardRegion = 321;
constexpr uint32_t kGuardVersion = 322;
constexpr uint32_t kGuardMax = 10;

// Owned by the mode task.
uint8_t s_usb_result = 0;
uint8_t s_lens_awaited = 0;
uint8_t s_state1_pending = 0;
uint32_t s_usbseq_capt_end_id = 0;
ModeLensVersion s_lens{};

// The channel: the handle and the updater's buffers are set by the mode task while no
// transfer is posted, and used by the channel's completions (the USB command module's
// thread) between a post and its completion.
UsbcmdChannel* s_channel = nullptr;
UsbcmdDataParam* s_param = nullptr;
uint8_t* s_receive_buffer = nullptr;
uint32_t s_buffer_size = 0;
uint8_t s_send_buffer[kSendBufferSize];

void usbseq_go(uint16_t sub) { mode_ctrl_SetState(MODE_MAIN_USB, sub); }


// ---- the command channel (the USB command module's thread) ------------------------------------------

void on_receive(UsbcmdChannel* channel, void* data, uint32_t length, int32_t status);
void on_send(UsbcmdChannel* channel, int32_t status);

int32_t post_receive() {
    UsbcmdDataParam param{s_receive_buffer, s_buffer_size, {0, 0, 0}};
    return usbcmd_receive(s_channel, &param, on_receive);
}

// The answer of the updater into the send buffer; false when it does not fit the buffer
// (then the cleared buffer goes out, as for a refused packet).
bool take_answer(const uint8_t* packet, const uint8_t* answer, uint32_t answer_length) {
    if (answer == nullptr || answer_length > kSendBufferSize) return false;
    std::memcpy(s_send_buffer, answer, answer_length);
    if (ByteOrder_ReadLE16(packet + 6) == kCmdQueryVersion && answer_length >= 36 && ByteOrder_ReadLE16(s_send_buffer + 8) == kStatusOk) {
        UpdaterAPI::firmware_information_t info;
        ModeLensVersion lens = s_lens;
        // For a lens's firmware the lens's own version goes into the reply's current minor
        // and major (bytes 32 and 34).
        if (GetFirmwareInformation(&info) == 0 && (info.update.model & kLensModelBits) == kLensModel &&
            lens.kind == 0) {
            ByteOrder_WriteLE16(s_send_buffer + 32, lens.minor);
            ByteOrder_WriteLE16(s_send_buffer + 34, lens.major);
        }
    }
    return true;
}

void on_receive(UsbcmdChannel*, void* data, uint32_t length, int32_t status) {
    std::memset(s_send_buffer, 0, sizeof s_send_buffer);
    if (status == USBCMD_CANCELLED) {
        mode_ctrl_Post(MODE_MSG_CLASS_MODE, MODE_OP_USBCMD_CANCELLED);
        return;
    }
    if (status != 0) {
        mode_ctrl_Post(MODE_MSG_CLASS_MODE, MODE_OP_USBCMD_FAILED);
        return;
    }
    // A packet too short to hold a command head is dropped; the channel listens on.
    if (data == nullptr || length < kPacketMin) {
        if (post_receive() != 0) mode_ctrl_Post(MODE_MSG_CLASS_MODE, MODE_OP_USBCMD_FAILED);
        return;
    }
    const auto* packet = static_cast<const uint8_t*>(data);
    const uint8_t* answer = nullptr;
    uint32_t answer_length = 0;
    if (SetData(packet, length, &answer, &answer_length) == 0 && take_answer(packet, answer, answer_length)) {
        GetCommandBuffer(&s_receive_buffer, &s_buffer_size);
    }
    UsbcmdDataParam param{s_send_buffer, kAnswerSent, {0, 0, 0}};
    if (usbcmd_send(s_channel, &param, on_send) != 0) mode_ctrl_Post(MODE_MSG_CLASS_MODE, MODE_OP_USBCMD_FAILED);
}

void on_send(UsbcmdChannel*, int32_t status) {
    if (status != 0 || post_receive() != 0) mode_ctrl_Post(MODE_MSG_CLASS_MODE, MODE_OP_USBCMD_FAILED);
}

// The updater's callback, on its module thread or inside SetData with its lock held: the id
// goes to the mode task (1 guard check, 2 switch request, 3 exchange started).
void updater_state(UpdaterAPI::CALLBACK_ID id, void*) {
    auto value = static_cast<uint32_t>(id);
    mode_ctrl_Post(MODE_MSG_CLASS_MODE, MODE_OP_UPDATER_STATE, &value, sizeof value);
}

void reopen() {
    mode_ctrl_FwUsbClose();
    mode_ctrl_FwUsbOpen();
}

// ---- steps ------------------------------------------------------------------------------------------------

void usbseq_in_entry() {
    mode_ctrl_FwUsbOpen();
    mode_ctrl_ClearUsbRestartSlot();
    s_usb_result = 0;
    uint8_t connection = 1;
    if (STG_GetValue(0, STG_PARAM_ID_USB_CONNECTION, &connection) != 0) connection = 1;
    if (connection >= 1 && connection <= 3) mode_ctrl_ConnState = connection;
    usbseq_go(kUsbseqWaitCaptEnd);
}

void usbseq_capt_end_entry() {
    s_usbseq_capt_end_id = mode_ctrl_NewRequestId();
    mode_ctrl_ReqCaptEnd(s_usbseq_capt_end_id);
}

int32_t usbseq_capt_end_handler(const ModeSeqEvent* e) {
    if (mode_ctrl_Park(e) == 0) return 0;
    if (e->code != MODE_EVT_CAPT_END) return 1;
    if (e->val1 != s_usbseq_capt_end_id) return 0;  // reported, the step keeps waiting
    if (mode_ctrl_ConnState == 1) {
        usbseq_go(kWaitMediaStart);
    } else if (mode_ctrl_ConnState == 2 || mode_ctrl_ConnState == 3) {
        FILE_CTRL_PrepareUsb();
        usbseq_go(kWaitUsbStart);
    }
    return 0;
}

void media_start_entry() { mode_ctrl_ReqMprStartStop(0); }

int32_t media_start_handler(const ModeSeqEvent* e) {
    if (mode_ctrl_Park(e) == 0) return 0;
    if (e->code == MODE_EVT_MPR_START_COMP) {
        mode_ctrl_ReqMediaStartStop(0);
        return 0;
    }
    if (e->code != MODE_EVT_MEDIA_START_COMP || e->val1 != mode_ctrl_GetMediaRequestId()) return 1;
    usbseq_go(kWaitUsbStart);
    return 0;
}

void usb_start_entry() { mode_ctrl_ReqUsbStart(); }

int32_t usb_start_handler(const ModeSeqEvent* e) {
    if (mode_ctrl_Park(e) == 0) return 0;
    if (e->code == MODE_EVT_EVNT_7004) {
        mode_ctrl_StoreUsbRestartSlot(e);
        return 0;
    }
    if (e->code != MODE_EVT_USB_START_COMP) return 1;
    if (e->val1 == 0) {
        usbseq_go(kUsbseqWaitMuteCtrl);
        return 0;
    }
    s_usb_result = 2;
    if (mode_ctrl_ConnState == 1) usbseq_go(kUsbseqWaitMediaStop);
    else if (mode_ctrl_ConnState == 2 || mode_ctrl_ConnState == 3) usbseq_go(kUsbseqWaitMuteCtrl);
    return 0;
}

void usbseq_mute_entry() { mode_ctrl_ReqMuteCtrl(); }

int32_t usbseq_mute_handler(const ModeSeqEvent* e) {
    if (mode_ctrl_Park(e) == 0) return 0;
    if (e->code == MODE_EVT_EVNT_7004) {
        mode_ctrl_StoreUsbRestartSlot(e);
        return 0;
    }
    if (e->code != MODE_EVT_MUTE_CTRL_COMP) return 1;
    usbseq_go(kUsbseqWaitEvntCtrlEnd);
    return 0;
}

void usbseq_evnt_ctrl_end_entry() { mode_ctrl_ReqEvntCtrl(MODE_APP_USB, 1); }

int32_t usbseq_evnt_ctrl_end_handler(const ModeSeqEvent* e) {
    if (mode_ctrl_Park(e) == 0) return 0;
    if (e->code == MODE_EVT_EVNT_7004) {
        mode_ctrl_StoreUsbRestartSlot(e);
        return 0;
    }
    if (e->code != MODE_EVT_EVNT_CTRL_END_COMP) return 1;
    usbseq_go(kUsb);
    return 0;
}

void usb_entry() {
    if (mode_ctrl_ReleaseParked(MODE_APP_USB, s_usb_result) == 0 && mode_ctrl_TakeUsbRestartSlot()) {
        usbseq_go(kWaitUsbRestart);
    }
}

int32_t usb_handler(const ModeSeqEvent* e) {
    switch (e->code) {
        case MODE_EVT_APP_CHANGE_REQ: {
            uint32_t target = e->val1;
            if (target == 0 || target == MODE_APP_SHUTOFF || target >= 17) return 1;
            if (target == MODE_APP_USB) {
                if (mode_ctrl_ConnState != MODE_CONN_NONE) {
                    mode_ctrl_NotifyAppChanged(MODE_APP_USB, s_usb_result);
                } else {
                    mode_ctrl_ReqTarget = MODE_APP_USB;
                    usbseq_go(kWaitUsbExtCancel);
                }
            } else if (mode_ctrl_ConnState == 1 || mode_ctrl_ConnState == 7) {
                mode_ctrl_Park(e);
                usbseq_go(kUsbseqWaitUsbStop);
            } else {
                mode_ctrl_ReqTarget = static_cast<uint8_t>(target);
                usbseq_go(kWaitUsbExtCancel);
            }
            return 0;
        }
        case MODE_EVT_USB_STOP_REQ: usbseq_go(kUsbseqWaitUsbStop); return 0;
        case MODE_EVT_UPDATER_STATE:
            if (e->val1 == 1) {
                s_lens_awaited = 1;
                s_state1_pending = 1;
                mode_ctrl_SendEvnt(kEvntUpdaterStarted);
                mode_ctrl_ClearLensVersion();
                usbseq_go(kUsbseqWaitGetLensVersion);
            } else if (e->val1 == 2) {
                s_state1_pending = 0;
            }
            return 0;
        case MODE_EVT_EVNT_7004: usbseq_go(kWaitUsbRestart); return 0;
        case MODE_EVT_USBCMD_FAILED: reopen(); return 0;
        default: return 1;
    }
}

void usbseq_usb_stop_entry() { mode_ctrl_ReqUsbStop(); }

int32_t usbseq_usb_stop_handler(const ModeSeqEvent* e) {
    if (e->code == MODE_EVT_APP_CHANGE_REQ) return mode_ctrl_Park(e);
    if (e->code != MODE_EVT_USB_STOP_COMP) return 1;
    if (mode_ctrl_ConnState == MODE_CONN_STOP_NEEDED) mode_ctrl_UsbServiceStop();
    uint8_t c = mode_ctrl_ConnState;
    if (c == 1 || c == 7) {
        usbseq_go(kUsbseqWaitMediaStop);
    } else if (c == 2 || c == 3 || (c >= 8 && c <= 11)) {
        mode_ctrl_ConnState = MODE_CONN_NONE;
        mode_ctrl_NotifyUsbStop(MODE_APP_USB, 0);
        usbseq_go(kUsb);
    }
    return 0;
}

void usbseq_media_stop_entry() { mode_ctrl_ReqMediaStartStop(1); }

int32_t usbseq_media_stop_handler(const ModeSeqEvent* e) {
    if (e->code == MODE_EVT_APP_CHANGE_REQ) return mode_ctrl_Park(e);
    if (e->code == MODE_EVT_MEDIA_STOP_COMP) {
        if (e->val1 != mode_ctrl_GetMediaRequestId()) return 1;
        mode_ctrl_ReqMprStartStop(1);
        return 0;
    }
    if (e->code != MODE_EVT_MPR_STOP_COMP) return 1;
    mode_ctrl_ConnState = MODE_CONN_NONE;
    mode_ctrl_NotifyUsbStop(MODE_APP_USB, 0);
    usbseq_go(kUsbseqWaitMuteCtrl);
    return 0;
}

void usbseq_evnt_ctrl_start_entry() { mode_ctrl_ReqEvntCtrl(mode_ctrl_ReqTarget, 0); }

int32_t usbseq_evnt_ctrl_start_handler(const ModeSeqEvent* e) {
    if (mode_ctrl_Park(e) == 0) return 0;
    if (e->code != MODE_EVT_EVNT_CTRL_START_COMP) return 1;
    uint8_t target = mode_ctrl_ReqTarget;
    if (e->val4 == 1) {
        // Target 3 re-enters USB at its IN step.
        if (target >= 1 && target <= 16 && target != MODE_APP_SHUTOFF) mode_ctrl_SetState(static_cast<uint16_t>(target + 1), 0);
        return 0;
    }
    mode_ctrl_ReqTarget = 0;
    mode_ctrl_NotifyAppChanged(target, 2);
    usbseq_go(kUsb);
    return 0;
}

void usbext_cancel_entry() { usbcmd_cancel(s_channel); }

int32_t usbext_cancel_handler(const ModeSeqEvent* e) {
    if (mode_ctrl_Park(e) == 0) return 0;
    if (e->code != MODE_EVT_USBCMD_CANCELLED && e->code != MODE_EVT_USBCMD_FAILED) return 1;
    mode_ctrl_FwUsbClose();
    usbseq_go(kUsbseqWaitEvntCtrlStart);
    return 0;
}

void usb_restart_entry() {
    if (mode_ctrl_GetLastConnectionSubKind() == 10) mode_ctrl_ReqUsbStop();
    else usbseq_go(kUsb);
}

int32_t usb_restart_handler(const ModeSeqEvent* e) {
    if (mode_ctrl_Park(e) == 0) return 0;
    switch (e->code) {
        case MODE_EVT_USB_STOP_COMP: mode_ctrl_ReqUsbStart(); return 0;
        case MODE_EVT_USB_START_COMP: usbseq_go(kUsb); return 0;
        case MODE_EVT_EVNT_7004: mode_ctrl_StoreUsbRestartSlot(e); return 0;
        default: return 1;
    }
}

void usbseq_lens_version_entry() {
    if (mode_ctrl_ReqLensVersion() != 0) usbseq_go(kUud);
}

int32_t usbseq_lens_version_handler(const ModeSeqEvent* e) {
    switch (e->code) {
        case MODE_EVT_LENS_VERSION:
            mode_ctrl_StoreLensVersion(e);
            mode_ctrl_FwSetGuardResult();
            s_lens_awaited = 0;
            if (s_state1_pending == 0) usbseq_go(kUud);
            return 0;
        case MODE_EVT_UPDATER_STATE:
            if (e->val1 == 1) {
                if (s_lens_awaited == 0) mode_ctrl_FwSetGuardResult();
            } else if (e->val1 == 2) {
                s_state1_pending = 0;
                if (s_lens_awaited == 0) usbseq_go(kUud);
            }
            return 0;
        case MODE_EVT_USB_STOP_REQ: usbseq_go(kUsbseqWaitUsbStop); return 0;
        case MODE_EVT_EVNT_7004: usbseq_go(kWaitUsbRestart); return 0;
        case MODE_EVT_USBCMD_FAILED:
            reopen();
            usbseq_go(kUsb);
            return 0;
        case MODE_EVT_APP_CHANGE_REQ: return mode_ctrl_Park(e);
        default: return 1;
    }
}

void uud_entry() {
    mode_ctrl_FwSwitchToUpdater();
    mode_ctrl_SendEvnt(kEvntSwitchToUpdater);
}

int32_t uud_handler(const ModeSeqEvent* e) {
    if (e->code == MODE_EVT_USBCMD_FAILED) {
        reopen();
        usbseq_go(kUsb);
        return 0;
    }
    if (e->code != MODE_EVT_APP_CHANGE_REQ) return 1;
    if (e->val1 == MODE_APP_PREOFF) {
        mode_ctrl_Park(e);
        usbseq_go(kUsbseqWaitUsbStop);
    } else {
        mode_ctrl_NotifyAppChanged(static_cast<uint8_t>(e->val1), 2);
    }
    return 0;
}

constexpr ModeStepRow kUsbseqRows[] = {
    {usbseq_in_entry, nullptr, nullptr},                                      // 0 IN
    {media_start_entry, media_start_handler, nullptr},                        // 1 WAIT_MEDIA_START
    {usbseq_media_stop_entry, usbseq_media_stop_handler, nullptr},            // 2 WAIT_MEDIA_STOP
    {usb_start_entry, usb_start_handler, nullptr},                            // 3 WAIT_USB_START
    {usbseq_usb_stop_entry, usbseq_usb_stop_handler, nullptr},                // 4 WAIT_USB_STOP
    {usb_entry, usb_handler, nullptr},                                        // 5 USB
    {usbseq_capt_end_entry, usbseq_capt_end_handler, nullptr},                // 6 WAIT_CAPT_END
    {usbseq_evnt_ctrl_start_entry, usbseq_evnt_ctrl_start_handler, nullptr},  // 7 WAIT_EVNT_CTRL_START_COMP
    {usbseq_evnt_ctrl_end_entry, usbseq_evnt_ctrl_end_handler, nullptr},      // 8 WAIT_EVNT_CTRL_END_COMP
    {usbseq_mute_entry, usbseq_mute_handler, nullptr},                        // 9 WAIT_MUTE_CTRL_COMP
    {uud_entry, uud_handler, nullptr},                                        // 10 UUD
    {usbext_cancel_entry, usbext_cancel_handler, nullptr},                    // 11 WAIT_USBEXT_CANCEL_COMP
    {usb_restart_entry, usb_restart_handler, nullptr},                        // 12 WAIT_USB_RESTART
    {usbseq_lens_version_entry, usbseq_lens_version_handler, nullptr},        // 13 WAIT_GET_LENS_VERSION
};

bool lens_model(uint32_t model) { return (model & kLensModelBits) == kLensModel; }

bool battery_sufficient() {
    if (mode_ctrl_PowerSource == 1) return true;
    const uint8_t* b = mode_ctrl_BattStatus;
    return b[0] == 3 || b[2] > 50 || b[4] > 50;
}

}  // namespace

const ModeStepTable mode_ctrl_UsbSteps = {kUsbseqRows, 14};

void mode_ctrl_ClearLensVersion() { s_lens = ModeLensVersion{}; }

void mode_ctrl_StoreLensVersion(const ModeSeqEvent* e) {
    s_lens.kind = static_cast<uint8_t>(e->val1);
    s_lens.major = static_cast<uint8_t>(e->val2);
    s_lens.minor = static_cast<uint8_t>(e->val3);
    s_lens.model = e->val4;
    s_lens.region = e->val5;
}

ModeLensVersion mode_ctrl_GetLensVersion() { return s_lens; }

int32_t mode_ctrl_FwCheckVersion(uint32_t model, uint32_t region, uint8_t major, uint8_t minor) {
    if (!lens_model(model)) return 2;
    if (s_lens.kind == 1 || model != s_lens.model) return 2;
    if (s_lens.kind == 2) return 0;
    if (region != s_lens.region) return 3;
    if (CMN_BkupRead(kItemChecksWaived) == kChecksWaived) return 0;
    if (major < s_lens.major || (major == s_lens.major && s_lens.minor >= minor)) return 4;
    return 0;
}

int32_t mode_ctrl_FwUsbOpen() {
    int32_t result = 0;
    s_channel = usbcmd_create(kChannelNumber, 0, 0, 0, &result);
    if (s_channel == nullptr || result != 0) return 1;
    s_param = usbcmd_allocDataParam(s_channel, 0);
    if (s_param == nullptr) return 1;
    if (OpenUpdater(nullptr) != 0) return 1;
    if (Initialize(updater_state, nullptr) != 0) return 1;
    if (GetCommandBuffer(&s_receive_buffer, &s_buffer_size) != 0) return 1;
    *s_param = UsbcmdDataParam{s_receive_buffer, s_buffer_size, {0, 0, 0}};
    return post_receive() != 0 ? 1 : 0;
}

int32_t mode_ctrl_FwUsbClose() {
    Finalize();
    CloseUpdater();
    int32_t rc = usbcmd_destroy(s_channel);
    s_channel = nullptr;
    s_param = nullptr;
    return rc != 0 ? 1 : 0;
}

int32_t mode_ctrl_FwSwitchToUpdater() {
    int32_t rc = ReadyToSwitchMode();
    if (rc != 0) return rc;
    return SwitchMode(CMN_BkupRead(kItemChecksWaived) == kChecksWaived ? UpdaterAPI::MODE_OPTION_VERSION_SKIP
                                                                      : UpdaterAPI::MODE_OPTION_UPDATER);
}

int32_t mode_ctrl_FwSetGuardResult() {
    uint32_t list[kGuardMax] = {kGuardPass};
    uint32_t count = 1;
    UpdaterAPI::firmware_information_t info;
    if (GetFirmwareInformation(&info) != 0) return 1;
    auto add = [&](uint32_t code) {
        if (count < kGuardMax) list[count++] = code;
    };
    if (!battery_sufficient()) add(kGuardBattery);
    if (CMN_BkupRead(MODE_ITEM_VERSION_CHECKS) == 1) {
        const UpdaterAPI::firmware_information_t::information& cur = info.current;
        const UpdaterAPI::firmware_information_t::information& next = info.update;
        if (lens_model(next.model)) {
            switch (mode_ctrl_FwCheckVersion(next.model, next.region, static_cast<uint8_t>(next.major),
                                             static_cast<uint8_t>(next.minor))) {
                case 2: add(kGuardModel); break;
                case 3: add(kGuardRegion); break;
                case 4: add(kGuardVersion); break;
                default: break;
            }
        } else {
            bool both_valid = cur.valid != 0 && next.valid != 0;
            if (both_valid && cur.model == next.model) {
                if (cur.region != next.region) add(kGuardRegion);
            } else {
                add(kGuardModel);
                if (!(both_valid && cur.region == next.region)) add(kGuardRegion);
            }
            if (CMN_BkupRead(kItemChecksWaived) != kChecksWaived) {
                if (!both_valid || next.major < cur.major || (next.major == cur.major && next.minor <= cur.minor)) {
                    add(kGuardVersion);
                }
            }
        }
    }
    return SetChkGuardResult(list, count);
}

void mode_ctrl_FwCheckAtBoot() {
    if (OpenUpdater(nullptr) != 0) return;
    if (Initialize(updater_state, nullptr) == 0) {
        UpdaterAPI::firmware_information_t info;
        if (GetFirmwareInformation(&info) == 0 && info.current.valid) {
            SYS_SetFirmVersion(static_cast<uint8_t>(info.current.major), static_cast<uint8_t>(info.current.minor));
            REC_STRG_UpdateFirmVer();
        }
    }
    Finalize();
    CloseUpdater();
}
