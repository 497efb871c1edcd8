// The application's entry points for other tasks: the notification entry with its
// conversion of every notification code, the servers' callbacks, the direct-print state
// message, capture control's key judge, the Varsel callbacks, and the boot queueing that
// turns what arrives during boot into boot factors.
#include <atomic>
#include <cstring>

#include "app/core/app/app.h"
#include "app/core/app/app_evth.h"
#include "app/core/app/app_status.h"
#include "app/core/app/app_view.h"
#include "app/core/app_log.h"
#include "app/core/cmn.h"
#include "app/evnt/evnt_mgr.h"
#include "app/evnt/measure/measure.h"
#include "app/mode/mode_ctrl.h"
#include "app/sys/sys_rl.h"
#include "app/sys/sys_rtc.h"
#include "app/ui/dlg.h"
#include "app/ui/draw_osd.h"
#include "app/ui/rec/rec.h"
#include "mprsrv/src/cmn/mprsrv.h"
#include "platform/bytes/byte_order.h"

namespace {

constexpr uint16_t kNotifyLog = APP_LOG_MODULE_OTHE;
constexpr uint16_t kLocNotify = 300;
constexpr uint32_t kDdsItem = 0x2130000;
constexpr uint32_t kDdsItem2 = 0x2130100;
constexpr uint32_t kUserUpdateItem = 0x110c000;

// The media server's notices 0x8011-0x8015 become scene events 16580-16584.
constexpr uint16_t kMediaNoticeFirst = 0x8011;
constexpr uint32_t kMediaNoticeScene = 16580;

// The two boot events. Set by tsk_app, read by the notification entry in other tasks.
std::atomic<uint8_t> s_boot_start{0};
std::atomic<uint8_t> s_boot_host_update{0};
// Key-dial and key-cursor notifications posted and not yet dispatched.
std::atomic<uint8_t> s_pending_dial_cursor{0};

// The conversion of one notification: the payload, and whether it is dropped.
struct Conversion {
    uint8_t payload[APP_PAYLOAD_SIZE];
    bool drop;
};

void trace(const char* name) { APP_LogIn(kNotifyLog, kLocNotify, 0, nullptr, name); }

// In transit: the event comes straight from the event manager while it also reaches the
// application through capture control; dropped, and the change it starts is marked.
void in_transit(Conversion* c, uint16_t bit) {
    c->drop = true;
    if (evth_IsBootComplete()) EVNT_MGR_SetAppChangeStatus(bit, 1);
}

void copy(Conversion* c, const uint8_t* data, uint32_t count) { std::memcpy(c->payload, data, count); }

void convert_key(Conversion* c, uint16_t code, const uint8_t* data) {
    trace("APP_SetNotifyEvent_Key");
    uint8_t key = data[0];
    uint8_t state = data[1];
    if (code == EVNT_CODE_CAPT_KEY && key == 32) APP_SetSwitchState(APP_SW_KEY32, state);
    switch (key) {
        case 33: case 39: case 41: case 43: case 44: case 49: case 240:
            copy(c, data, 2);
            if (key == 41 && state == 1) APP_AddBusy();
            return;
        default: break;
    }
    if (state == 0) {
        c->drop = true;
        return;
    }
    if (state != 1) return;
    c->payload[0] = key;
    c->payload[1] = 1;
    c->payload[2] = data[2];
    bool busy_key = key <= 1 || (key >= 4 && key <= 9) || key == 37;
    if (busy_key && data[2] != 1) APP_AddBusy();
}

void convert_key_sw(Conversion* c, uint16_t code, const uint8_t* data) {
    trace("APP_SetNotifyEvent_KeySw");
    copy(c, data, 2);
    uint8_t key = data[0];
    uint8_t state = data[1];
    if (code == EVNT_CODE_MAIN_SW && key == 48) {
        if (data[3] == 1) in_transit(c, state == 0 ? 1 : 32);
        else if (state == 0) APP_AddBusy();
    } else if (code == EVNT_CODE_SW_KEY && key == 19) {
        if (evth_IsBootComplete()) {
            // The event manager reports the media switch again after every wake (its key
            // state starts afresh): a report of the position already in force changes no
            // card drive, and no screen would end the change the mark stands for (the
            // recording screens end it at a drive change's end alone), so every later main
            // switch would wait in the latch and the power-off never come. Only a move is
            // marked; the copy through capture control still comes as before.
            const uint8_t in_force = APP_GetSwitchState(APP_SW_MEDIA);
            const bool moves = in_force != (state == 1 ? 1 : 2);
            if (data[3] == 1) {
                if (moves) in_transit(c, 8);
                else c->drop = true;
            } else {
                APP_AddBusy();
            }
        }
    } else if (code == EVNT_CODE_SW_KEY && key == 16 && evth_IsBootComplete()) {
        APP_AddBusy();
    }
}

// Usage counts of a mount: the medium's flag byte and its file-system code.
void count_mount_usage(const uint8_t* data) {
    uint16_t media_code = ByteOrder_ReadLE16(data + 2);
    if ((data[1] & 0x04) != 0) MEASURE_CountUpUsage(290);
    else if ((media_code >= 0x8000 && media_code <= 0x8005) || media_code == 0x80FF) MEASURE_CountUpUsage(288);
    else if ((media_code >= 0x8400 && media_code <= 0x8402) || media_code == 0x84FF) MEASURE_CountUpUsage(289);
}

void convert(Conversion* c, uint16_t code, const uint8_t* data) {
    switch (code) {
        case 0x0000:
            trace("APP_SetNotifyEvent_ThermalInfo");
            copy(c, data, 4);
            if (data[4] == 1) {
                c->drop = true;
                if (evth_IsBootComplete() && ByteOrder_ReadLE32(data) < 4) EVNT_MGR_SetAppChangeStatus(32, 1);
            }
            return;
        case 0x0002:
            trace("APP_SetNotifyEvent_CAError");
            copy(c, data, 1);
            if (data[1] == 1) in_transit(c, 32);
            return;
        case 0x0003:
        case 0x7034:
        case 0x7028:
            if (data[0] == 1) in_transit(c, 32);
            return;
        case 0x0004:
            trace("APP_SetNotifyEvent_FakeBattery");
            copy(c, data, 2);
            if (data[2] == 1) in_transit(c, 32);
            return;
        case 0x1000:
        case 0x2000: convert_key_sw(c, code, data); return;
        case 0x3000:
            trace("APP_SetNotifyEvent_JackDetect");
            copy(c, data, 2);
            APP_LogInf(kNotifyLog, kLocNotify, 0, data[0], "Jack Type");
            APP_LogInf(kNotifyLog, kLocNotify, 0, data[1], "Jack State");
            if (data[0] == 0 && evth_IsBootComplete()) {
                if (data[2] == 1) in_transit(c, 2);
                else APP_AddBusy();
            }
            return;
        case 0x4000:
        case 0x6000:
        case 0x6001: convert_key(c, code, data); return;
        case 0x5000:
            trace("APP_SetNotifyEvent_KeyDial");
            copy(c, data, 2);
            if (s_pending_dial_cursor.load() != 0) c->drop = true;
            return;
        case 0x7000:
        case 0x702C:
            if (evth_IsBooting()) EVNT_MGR_SetAppChangeStatus(0x4000, 1);
            return;
        case 0x7004:
            trace("APP_SetNotifyEvent_CompleteMount");
            c->payload[0] = data[0];
            c->payload[2] = data[2];
            c->payload[3] = data[3];
            count_mount_usage(data);
            return;
        case 0x7005:
            trace("APP_SetNotifyEvent_CompleteUnMount");
            APP_SetMp4RepairDeclined(false);  // the next medium, or this one changed, is asked again
            copy(c, data, 1);
            return;
        case 0x7009: case 0x700C: case 0x700F: case 0x7010: case 0x7011: case 0x7012: case 0x7039:
        case 0x7040: case 0x7042: case 0x7044: case 0x8003: case 0x800D: case 0x800E: case 0x8023:
        case 0x7037: case 0x705B: copy(c, data, 1); return;
        case 0x700D: trace("APP_SetNotifyEvent_PrintProgress"); copy(c, data, 4); return;
        case 0x702D: trace("APP_SetNotifyEvent_FaceFrameInfo"); copy(c, data, 9); return;
        case 0x702E:
        case 0x801D: copy(c, data, 4); return;
        case 0x7031: trace("APP_SetNotifyEvent_BatteryInfo"); copy(c, data, 5); return;
        case 0x7033:
            trace("APP_SetNotifyEvent_HdmiDetect");
            copy(c, data, 1);
            if (data[1] == 1) {
                c->drop = true;
                if (evth_IsBootComplete()) EVNT_MGR_SetAppChangeStatus(4, 1);
            } else if (data[0] == 1) {
                APP_AddBusy();
            }
            return;
        case 0x7035:
        case 0x8004:
        case 0x9000:
            if (data[1] == 0) {
                c->drop = true;
                return;
            }
            if (data[1] == 1) copy(c, data, 3);
            if (code == 0x8004 && (data[0] == 7 || data[0] == 8 || data[0] == 17)) APP_AddBusy();
            if (code == 0x9000 && s_pending_dial_cursor.load() != 0) c->drop = true;
            return;
        case 0x703C: trace("APP_SetNotifyEvent_MountStart"); return;
        case 0x704F: trace("APP_SetNotifyEvent_ReleaseLockInfo"); copy(c, data, 3); return;
        case 0x7055: case 0x705A: case 0x8028: case 0x8029: copy(c, data, 4); return;
        // The file server's information value of the medium comes with the file server.
        case 0x705E: trace("APP_SetNotifyEvent_CompleteMountOnResume"); return;
        case 0x8000:
            if (APP_GetCwbFlag() != 0 && (SYS_RL_GetStatus() & 1u) != 0) APP_ReleaseWbRlMask();
            return;
        case 0x8001: trace("APP_SetNotifyEvent_Capt_End"); copy(c, data, 4); return;
        case 0x801A: case 0x8025: case 0x8026: copy(c, data, 2); return;
        default: return;
    }
}

// ---- boot queueing -----------------------------------------------------------------------------

void boot_bits(uint16_t bits, uint8_t on) { APP_SetBootFlags(bits, on); }

void judge_start(const char* line) {
    if (evth_IsBootComplete()) {
        APP_LogInf(kNotifyLog, kLocNotify, 0, 0, line);
        evth_PostQvtEvent(APP_GetCurrentContext(), 4501);
    } else {
        EVNT_MGR_SetAppChangeStatus(0x4000, 0);
    }
}

void boot_key(uint16_t code, const uint8_t* payload) {
    uint8_t key = payload[0];
    uint8_t state = payload[1];
    uint8_t t = APP_GetBootTrigger();
    if (code == EVNT_CODE_MAIN_SW && key == 48) {
        if (state == 1) {
            boot_bits(0x01, 0);
            APP_SetStopCause(0);
        } else if (t <= 2) {
            boot_bits(0x01, 1);
            APP_SetStopCause(15);
        }
    } else if (state == 1) {
        // Held keys choose the first screen of a start of factor 2 only. Fn's 0x2000 is its
        // menu there; below 2 the same bit is the HDMI cable's, and a Fn key held at a wake
        // would start playback on a TV that is not there.
        if (t == 2) {
            static const uint16_t kKeys[][2] = {{0, 0x800}, {1, 0x1000}, {32, 0x40}, {33, 0x80}, {47, 0x100}, {5, 0x2000}};
            for (const auto& row : kKeys) {
                if (row[0] == key) boot_bits(row[1], 1);
            }
        }
    }
    dlg_BootKeyMemory(key);
}

void boot_switch(const uint8_t* payload) {
    static const int32_t kKinds[][2] = {{16, APP_SW_LV_OVF}, {17, APP_SW_AF_MF}, {18, APP_SW_MODE_DIAL},
                                        {19, APP_SW_MEDIA},  {39, APP_SW_KEY39}, {41, APP_SW_KEY41},
                                        {43, APP_SW_KEY43},  {44, APP_SW_KEY44}, {49, APP_SW_KEY49}};
    bool found = false;
    for (const auto& row : kKinds) {
        if (row[0] == payload[0]) {
            APP_SetSwitchState(row[1], payload[1]);
            found = true;
        }
    }
    if (!found) APP_LogInf(kNotifyLog, kLocNotify, 0, payload[0], "evth_BootEventQueueing_Key unexpected switch root");
    dlg_BootKeyMemory(payload[0]);
}

void boot_hdmi(uint8_t state, uint16_t unchanged_bit) {
    uint8_t t = APP_GetBootTrigger();
    bool recorded = (APP_GetJackState() & APP_JACK_HDMI) != 0;
    if ((state != 0) == recorded) {
        EVNT_MGR_SetAppChangeStatus(unchanged_bit, 0);
        return;
    }
    APP_SetJackState(APP_JACK_HDMI, state != 0 ? 1 : 0);
    if (state != 0) {
        if (t < 2) boot_bits(0x2000, 1);
        else if (t == 2) boot_bits(0x200, 1);
    } else if (t < 2) {
        boot_bits(0x2000, 0);
    } else if (t == 2) {
        boot_bits(0x200, 0);
        boot_bits(0x400, 1);
    }
}

// The boot factors of the jacks recorded as in. The recorded jacks start empty at each
// power-off (the boot reset), so what they hold was reported since; the start of the boot
// (event 0x7051) clears the factors, and a cable put in before it (at the instant of a wake)
// would otherwise be forgotten: its jack stays recorded, and no later report repeats a level
// that has not changed.
void boot_recorded_jacks() {
    uint8_t t = APP_GetBootTrigger();
    uint8_t jacks = APP_GetJackState();
    if ((jacks & APP_JACK_USB) != 0) {
        uint16_t bits = t < 2 ? 0x800 : t == 2 ? 0x10 : 0;
        if (bits != 0) boot_bits(bits, 1);
    }
    if ((jacks & APP_JACK_HDMI) != 0) {
        if (t < 2) boot_bits(0x2000, 1);
        else if (t == 2) boot_bits(0x200, 1);
    }
}

void boot_jack(const uint8_t* payload) {
    uint8_t type = payload[0];
    uint8_t state = payload[1];
    uint8_t t = APP_GetBootTrigger();
    if (type == 2) {
        boot_hdmi(state, 2);
        return;
    }
    uint8_t bit = type == 0 ? APP_JACK_USB : APP_JACK_THIRD;
    bool recorded = (APP_GetJackState() & bit) != 0;
    if ((state != 0) == recorded) {
        EVNT_MGR_SetAppChangeStatus(2, 0);
        return;
    }
    APP_SetJackState(bit, state != 0 ? 1 : 0);
    if (type != 0) return;
    uint16_t bits = t < 2 ? 0x800 : t == 2 ? 0x10 : 0;
    if (bits != 0) boot_bits(bits, state != 0 ? 1 : 0);
}

void boot_from_event_server(uint16_t event_id, const uint8_t* payload) {
    uint8_t t = APP_GetBootTrigger();
    app_PendingDialCursorReset();
    switch (event_id) {
        case 0x7000:
            CMN_SchedClockMark("->  START_EVNT.");
            APP_LogInf(kNotifyLog, kLocNotify, 0, 0, "evth_BootEventQueueing EVNT_MGR_EVNT_START_EVNT");
            s_boot_start.store(1);
            if (view_OSD_Disp_Req() != 0) {
                APP_LogInf(kNotifyLog, kLocNotify, 0, 0, "evth_BootEventQueueing view_OSD_Disp_Req err");
            }
            judge_start("AppJudgeStart EVNT_MGR_EVNT_START_EVNT");
            return;
        case 0x702C: {
            CMN_SchedClockMark("->  HOST_UPDATE_FIRST.");
            APP_LogInf(kNotifyLog, kLocNotify, 0, 0, "evth_BootEventQueueing EVNT_MGR_EVNT_HOST_UPDATE_FIRST");
            s_boot_host_update.store(1);
            SysRtcDateTime now{};
            if (SYS_RTC_GetDateTime(&now) != 0) {
                APP_LogErr(kNotifyLog, kLocNotify, 7, 0);
            } else if (SYS_RTC_GetMode() == 1 && t < 2 && CMN_BkupRead(kUserUpdateItem) == 0) {
                boot_bits(0x4000, 1);
            }
            judge_start("AppJudgeStart EVNT_MGR_EVNT_HOST_UPDATE_FIRST");
            DRAW_OSD_SetDdsCallback(APP_DdsStateCallback);
            APP_sendMsgDDS();
            return;
        }
        case 0x0000: {
            uint32_t level = ByteOrder_ReadLE32(payload);
            if (level >= 1 && level <= 4 && t <= 2) boot_bits(0x02, 1);
            return;
        }
        case 0x0002:
            if (t <= 1) {
                APP_SetCaErrorByte(payload[0]);
                boot_bits(0x10, 1);
            }
            return;
        case 0x0003:
            if (t <= 2) boot_bits(0x08, 1);
            return;
        case 0x0004:
            evth_SetFakeBatteryStatus(payload);
            if (t <= 2) boot_bits(0x04, 1);
            return;
        case 0x1000:
        case 0x4000:
        case 0x6000: boot_key(event_id, payload); return;
        case 0x2000: boot_switch(payload); return;
        case 0x3000: boot_jack(payload); return;
        case 0x7033: boot_hdmi(payload[0], 4); return;
        case 0x7004:
        case 0x705E: {
            uint8_t type = payload[0] == 1 ? 2 : 1;
            uint16_t state = ByteOrder_ReadLE16(payload + 2);
            APP_SetMountType(type);
            APP_SetMountState(state);
            // The mode task's media control block stands at the slot of the mounted medium.
            MODE_CTRL_NoteMediaSlot(type == 2 ? 1 : 0);
            if (state != 0) {
                if (t <= 1) boot_bits(0x1000, 1);
                else if (t == 2) boot_bits(0x4000, 1);
            }
            return;
        }
        case 0x7005:
            APP_SetMountType(0);
            APP_SetMountState(0);
            if (t <= 1) boot_bits(0x1000, 0);
            else if (t == 2) boot_bits(0x4000, 0);
            return;
        case 0x7011:
            if (payload[0] <= 3) APP_SetVhState(payload[0]);
            return;
        case 0x7031: APP_SetBatteryInfo(payload); return;
        case 0x703C:
            APP_SetMountState(3);
            evth_PostQvtEvent(APP_GetCurrentContext(), 4023);
            return;
        case 0x7051:
            app_ForgetTimer();
            s_boot_start.store(0);
            s_boot_host_update.store(0);
            APP_ReadStartFactor();
            boot_recorded_jacks();
            if (MODE_CTRL_NotifyTaskStart(MODE_TASK_START_APP) != 0) APP_LogErr(kNotifyLog, kLocNotify, 10, 26);
            return;
        case 0x7059: boot_bits(0x400, 1); return;
        case 0x8003: APP_SetEyeState(payload[0]); return;
        default: APP_LogInf(kNotifyLog, kLocNotify, 0, event_id, "evth_BootEventQueueing unexpected switch root"); return;
    }
}

// ---- the Varsel tests ------------------------------------------------------------------------------

void dialog_test() {
    if (pRam_VarselAddr_L_2 == nullptr) return;
    uint16_t id = static_cast<uint16_t>(pRam_VarselAddr_L_2[3] << 8 | pRam_VarselAddr_L_2[4]);
    SysRtcDateTime now{};
    SYS_RTC_GetDateTime(&now);
    if (id >= 3328 && id <= 3354 && id != 3341) {
        dlg_DrawReq_InvGuide(id);
    } else if (id >= 1536 && id <= 1544) {
        dlg_DrawReq_ProgBar(id, 50);
    } else if (id == 1793) {
        dlg_DrawReq_Time(&now);
    } else if (id == 1804 || id == 2560) {
        DlgVersion version{{11, 22, 33, 44}};
        dlg_DrawReq_Version(id, &version);
    } else if (id == 282) {
        const uint16_t counts[2] = {123, 456};
        dlg_DrawReq_MediaRemain(id, counts);
    } else if (id == 1028 || id == 1281 || id == 1297 || id == 1299 || id == 1302 || id == 1304) {
        DlgFolder folder{100, 1, "100VXDCF"};
        dlg_DrawReq_Folder(id, &folder);
    } else if (id == 1280) {
        dlg_DrawReq_OneDell(2);
    } else if (id == 1282 || id == 1288) {
        dlg_DrawReq_SelectVal(id, 10);
    } else if (id == 1298 || id == 1300 || id == 1303 || id == 1305) {
        DlgDate date{static_cast<uint16_t>(2000 + now.year), now.month, now.day};
        dlg_DrawReq_specifiedDate(id, &date);
    } else {
        dlg_DrawRequest(id, 2725);
    }
}

}  // namespace

// ---- boot state ---------------------------------------------------------------------------------------

bool evth_IsBootComplete() { return s_boot_start.load() != 0 && s_boot_host_update.load() != 0; }
bool evth_IsBooting() { return (s_boot_start.load() != 0) != (s_boot_host_update.load() != 0); }

void evth_BootEventQueueing(uint16_t source, uint16_t event_id, const uint8_t* payload) {
    if (source == APP_SRC_MPR) {
        if (event_id < 0x8012 || event_id > 0x8015) return;
        // The usable medium's notice starts the repair screen only for a repair the running
        // screens would ask too (an AV index that needs only its own repair keeps the movie key's
        // dialogs): the screen would put the MP4 movies' repair question to a medium with none
        // changed, and the recording application's start would wait for its answer.
        if (event_id == 0x8015 && !APP_MediaNoticeAsksRepair()) return;
        // As the running screens take the notice: a restore or salvage offered while no
        // medium's information is known concerns a card pulled from the camera (its
        // recording's recovery found it gone, and its next mount asks again), and the repair
        // screen that becomes the first screen starts with the notice's own repair, never with
        // the one a screen before the power-off left behind.
        const uint32_t scene = kMediaNoticeScene + (event_id - kMediaNoticeFirst);
        if ((event_id == 0x8013 || event_id == 0x8014) && !APP_IsMediumInfoKnown()) return;
        if (event_id == 0x8013 && APP_IsRestoreAnotherCards()) return;
        APP_SetTransInfoRepair(APP_RepairTransitionOf(scene));
        boot_bits(APP_GetBootTrigger() == 2 ? 0x20 : 0x8000, 1);
        return;
    }
    if (source == APP_SRC_EVNT) boot_from_event_server(event_id, payload);
}

void evth_BootReset() {
    APP_MuteReset();
    s_boot_start.store(0);
    s_boot_host_update.store(0);
    app_ResetView();
    APP_StatusReset();
    app_PendingDialCursorReset();
    app_Rec_ResetDispDefaults();
    evth_HdmiReset();
    dlg_ResetPending();
    evth_ResetDeferred();
}

void app_PendingDialCursorDown() {
    uint8_t count = s_pending_dial_cursor.load();
    while (count > 0 && !s_pending_dial_cursor.compare_exchange_weak(count, static_cast<uint8_t>(count - 1))) {
    }
}
void app_PendingDialCursorReset() { s_pending_dial_cursor.store(0); }
uint8_t app_PendingDialCursor() { return s_pending_dial_cursor.load(); }

// ---- entries -------------------------------------------------------------------------------------------

int32_t APP_SendEventNotifyCb(const uint8_t* event) {
    trace("APP_SendEventNotifyCb");
    if (event == nullptr) return 2;
    uint16_t code = ByteOrder_ReadLE16(event + 2);
    Conversion c{};
    convert(&c, code, event + 4);
    if (c.drop) return 0;
    if (code == EVNT_CODE_DIAL || code == EVNT_CODE_CURSOR_KEY) s_pending_dial_cursor.fetch_add(1);
    if (app_PostEventNoWait(APP_SRC_EVNT, code, c.payload, APP_PAYLOAD_SIZE) != 0) {
        app_PendingDialCursorReset();
        return 2;
    }
    return 0;
}

int32_t APP_SendMsgMprSrv(const MprsrvAppMsg* record) {
    if (record == nullptr) return 1;
    return APP_PostEvent(APP_SRC_MPR, record->event_id, record->payload, record->length) == 0 ? 0 : 1;
}

int32_t APP_SendMsgPlaySrv(const uint8_t* record) {
    if (record == nullptr) return 1;
    uint8_t length = record[2];
    return APP_PostEvent(APP_SRC_PLAY, record[0], record + 4, length) == 0 ? 0 : 1;
}

int32_t APP_sendMsgDDS() {
    int32_t printing = CMN_BkupRead(kDdsItem);
    int32_t second = CMN_BkupRead(kDdsItem2);
    uint8_t payload[2] = {static_cast<uint8_t>(printing), static_cast<uint8_t>(second)};
    return APP_PostEvent(APP_SRC_DDS, printing != 0 ? APP_EVT_DDS_START : APP_EVT_DDS_FINISH, payload, 2);
}

int32_t APP_DdsStateCallback(uint32_t, uint32_t, uint32_t) { return APP_sendMsgDDS(); }

int32_t APP_JudgeRecKeySend(const uint8_t* event) {
    if (event == nullptr) return 0;
    uint16_t code = ByteOrder_ReadLE16(event + 2);
    uint8_t key = event[4];
    auto row = [](int32_t r) { return app_Rec_JudgeKeyRow(r) == 1 ? 1 : 0; };
    switch (code) {
        case EVNT_CODE_CAPT_KEY: return key == 46 ? row(2) : 1;
        case EVNT_CODE_NORMAL_KEY: return key == 1 ? row(0) : key == 3 ? row(1) : 0;
        case EVNT_CODE_CURSOR_KEY:
            switch (key) {
                case 1: return row(3);
                case 2: return row(6);
                case 4: return row(4);
                case 8: return row(5);
                default: return 1;
            }
        default: return 0;
    }
}

int32_t APP_VarselWriteFlashCB(uint8_t sect, uint8_t page, uint16_t addr, uint32_t, uint8_t, uint8_t*) {
    trace("APP_VarselWriteFlashCB");
    if (sect == 0 && page == 34 && (addr == 0x8300 || addr == 0x8301)) APP_sendMsgDDS();
    return 0;
}

int32_t APP_VarselCommandCB(uint8_t sect, uint8_t page, uint16_t addr, uint32_t, uint8_t data, uint8_t*) {
    trace("APP_VarselCommandCB");
    if (sect != 0 || page != 38) return 0;
    if (addr == 0x8002) {
        EvntMsg msg{};
        msg.source = APP_SRC_APP;
        msg.code = EVNT_CODE_CAPT_INFO;
        EVNT_MGR_SendMsg(&msg);
    } else if (addr == 0x8003 || addr == 0x8004) {
        if (data == 0) dlg_EraseGuide();
        else if (addr == 0x8003) dialog_test();
        // The guide test draws only the dialog layer's guide ids, which come with its scenes.
    }
    return 0;
}

int32_t APP_VarselWriteRamCB(uint8_t, uint8_t, uint16_t, uint32_t, uint8_t, uint8_t*) {
    trace("APP_VarselWriteRamCB");
    return 0;
}
