// The shut-off sequence (main state SHUTOFF): it releases a USB or service connection,
// starts the companion processor's media check, turns every service off, then the file
// server, flushes the backup store (the host's items, then the camera's), switches the
// companion processor to its off mode, unregisters the host application, ends the event
// control and asks the power part to suspend. The wake-up callback restarts the start-up
// sequence in its resume form.
#include <cstring>

#include "app/capture/rec_ctrl.h"
#include "app/core/cmn.h"
#include "app/evnt/measure/measure.h"
#include "app/extif/extif_ops.h"
#include "app/mode/mode_local.h"
#include "app/mode/mode_req.h"
#include "app/mode/mode_seq.h"
#include "app/sys/sys_led.h"
#include "app/sys/sys_timer.h"
#include "fs/fmgr/fmgr.h"

namespace {

enum : uint16_t {
    kShutoffIn = 0,
    kShutoffWaitUsbStop = 2,
    kWaitOffComp = 3,
    kWaitBackupComp = 4,
    kShutOff = 5,
    kShutoffWaitEvntCtrlEnd = 6,
    kWaitMediaCheckStart = 7,
    kWaitFileOffComp = 8,
    kWaitUnregistLumo = 9,
    kShutoffWaitAvconMode = 10,
    kWaitHostBackupComp = 11,
};

constexpr uint32_t kServicesOff = 8030;  // every bit of the table but 0x0020 and 0x0080
constexpr int32_t kGroupHost = 2;
constexpr int32_t kGroupCamera = 7;
constexpr uint8_t kModeSwOff = 1;
constexpr uint32_t kBlogWakeUp = 0x8600000F;

uint32_t s_shutoff_response = 0;
uint8_t s_mpr_off_flag = 0;

struct OffRow {
    uint32_t module;
    uint32_t bit;
    const char* mark;
};
constexpr OffRow kOffTable[] = {
    {9, 0x0002, "evnt OFF Comp."},  {10, 0x0004, "recC OFF Comp."}, {25, 0x0008, "play OFF Comp."},
    {8, 0x0010, "stg OFF Comp."},   {13, 0x0020, nullptr},          {14, 0x0040, "prt OFF Comp."},
    {11, 0x0080, "file OFF Comp."}, {24, 0x0100, "recS OFF Comp."}, {21, 0x0200, "HDMI OFF Comp."},
    {39, 0x0400, "mpr OFF Comp."},  {43, 0x0800, "level OFF Comp."}, {42, 0x1000, "gps OFF Comp."},
    {26, 0x0000, "App OFF Comp."},
};

void shutoff_go(uint16_t sub) { mode_ctrl_SetState(MODE_MAIN_SHUTOFF, sub); }

// Bytes 65 and 66 of the first service RAM window: the service host's link is busy.
bool host_link_busy() {
    return pRam_VarselAddr_L_0 != nullptr && (pRam_VarselAddr_L_0[65] != 0 || pRam_VarselAddr_L_0[66] != 0);
}

void shutoff_in_entry() {
    if (mode_ctrl_VarselGetStatus() == 1) {
        mode_ctrl_VarselOff();
        mode_ctrl_ConnState = MODE_CONN_NONE;
    }
    if (mode_ctrl_ConnState != MODE_CONN_NONE) {
        shutoff_go(kShutoffWaitUsbStop);
        return;
    }
    if (mode_ctrl_UsbServiceFlag != 0) mode_ctrl_UsbServiceStop();
    shutoff_go(kWaitMediaCheckStart);
}

void shutoff_usb_stop_entry() { mode_ctrl_ReqUsbStop(); }

int32_t shutoff_usb_stop_handler(const ModeSeqEvent* e) {
    if (e->code != MODE_EVT_USB_STOP_COMP) return 1;
    mode_ctrl_UsbServiceStop();
    mode_ctrl_ConnState = MODE_CONN_NONE;
    mode_ctrl_NotifyUsbStop(MODE_APP_SHUTOFF, 0);
    shutoff_go(kShutoffIn);
    return 0;
}

void media_check_entry() { mode_ctrl_ReqMediaCheckStart(MODE_MEDIA_CHECK_SHUT_OFF); }

int32_t media_check_handler(const ModeSeqEvent* e) {
    if (e->code != MODE_EVT_MEDIA_CHECK_START_COMP) return 1;
    shutoff_go(kWaitOffComp);
    return 0;
}

void off_comp_entry() {
    // The file manager only stops watching the slots here. Its full initialisation
    // (Fmgr_Init, the start-up entry) would forget the mounted drives and their open
    // handles, run the start-up detection again (dropping each present card's file-system
    // backup) and announce the slots to the file server, which would start its media
    // sequence while it is being turned off; WAIT_FILE_OFF_COMP still needs the mounted
    // drives, since the file server's off saves each one's DCF state.
    Fmgr_StopDetect();
    s_shutoff_response = 0;
    s_mpr_off_flag = 0;
    mode_ctrl_ReqShutOff();
}

int32_t off_comp_handler(const ModeSeqEvent* e) {
    if (e->code != MODE_EVT_OFF_COMP) return 1;
    for (const OffRow& row : kOffTable) {
        if (row.module != e->val1) continue;
        s_shutoff_response |= row.bit;
        if (row.mark != nullptr) CMN_SchedClockMark(row.mark);
    }
    if (e->val1 == MODE_MODULE_HDMI) mode_ctrl_HdmiStop();
    if (e->val1 == MODE_MODULE_MPR && e->val2 == 1) s_mpr_off_flag = 1;
    if (s_shutoff_response == kServicesOff) shutoff_go(kWaitFileOffComp);
    return 0;
}

void file_off_entry() { mode_ctrl_ReqFileOff(); }

int32_t file_off_handler(const ModeSeqEvent* e) {
    if (e->code != MODE_EVT_OFF_COMP) return 1;
    if (e->val1 == MODE_MODULE_FILE) {
        CMN_SchedClockMark("file OFF Comp.");
        shutoff_go(kWaitHostBackupComp);
    }
    return 0;
}

// The service host's own items are not flushed while it is busy on its link: it is still
// writing them.
void host_backup_entry() {
    if (!host_link_busy()) {
        CMN_SchedClockMark("HOST BackUp Req.");
        if (mode_ctrl_ReqBackupFlush(kGroupHost) == 0) return;
    }
    shutoff_go(kShutoffWaitAvconMode);
}

int32_t host_backup_handler(const ModeSeqEvent* e) {
    if (e->code != MODE_EVT_BACKUP_COMP) return 1;
    CMN_SchedClockMark("HOST BackUp Comp.");
    shutoff_go(kShutoffWaitAvconMode);
    return 0;
}

void shutoff_avcon_entry() { mode_ctrl_ReqModeSw(kModeSwOff, 0); }

int32_t shutoff_avcon_handler(const ModeSeqEvent* e) {
    if (mode_ctrl_Park(e) == 0) return 0;
    if (e->code != MODE_EVT_MODE_SW_COMP) return 1;
    if (e->val1 != kModeSwOff) {
        mode_ctrl_ReqModeSw(kModeSwOff, 0);
        return 0;
    }
    mode_ctrl_LeaveCrit(MODE_SECT_APP_CHANGE);
    shutoff_go(kWaitUnregistLumo);
    return 0;
}

void unregist_entry() {
    if (mode_ctrl_UnregistSetInfo() != 0) shutoff_go(kWaitBackupComp);
}

int32_t unregist_handler(const ModeSeqEvent* e) {
    if (e->code != MODE_EVT_SETINFO_UNREGIST) return 1;
    shutoff_go(kWaitBackupComp);
    return 0;
}

// The camera's own settings are flushed whatever the service host's link does: skipping
// them would lose the user's changes with the power.
void backup_entry() {
    CMN_SchedClockMark("BackUp Req.");
    if (mode_ctrl_ReqBackupFlush(kGroupCamera) != 0) shutoff_go(kShutoffWaitEvntCtrlEnd);
}

int32_t backup_handler(const ModeSeqEvent* e) {
    if (e->code != MODE_EVT_BACKUP_COMP) return 1;
    CMN_SchedClockMark("BackUp Comp.");
    mode_ctrl_BkupStop();
    shutoff_go(kShutoffWaitEvntCtrlEnd);
    return 0;
}

void backup_exit() { SYS_LED_AccessSet(MODE_LED_FACTOR_MODE, 0); }

void shutoff_evnt_ctrl_end_entry() {
    mode_ctrl_ReqEvntCtrl(MODE_APP_SHUTOFF, 1);
    shutoff_go(kShutOff);
}

void shutoff_entry() {
    EXTIF_SYS_Reset();
    mode_ctrl_ReqPowerOff();
}

int32_t shutoff_handler(const ModeSeqEvent* e) {
    if (e->code != MODE_EVT_START) return 1;
    mode_ctrl_InitResume();
    mode_ctrl_SetState(MODE_MAIN_OFF, MODE_SUB_OFF_WAIT_TASK_START);
    return 0;
}

constexpr ModeStepRow kShutoffRows[] = {
    {shutoff_in_entry, nullptr, nullptr},                         // 0 IN
    {nullptr, nullptr, nullptr},                                  // 1 WAIT_MEDIA_STOP
    {shutoff_usb_stop_entry, shutoff_usb_stop_handler, nullptr},  // 2 WAIT_USB_STOP
    {off_comp_entry, off_comp_handler, nullptr},                  // 3 WAIT_OFF_COMP
    {backup_entry, backup_handler, backup_exit},                  // 4 WAIT_BACKUP_COMP
    {shutoff_entry, shutoff_handler, nullptr},                    // 5 SHUTOFF
    {shutoff_evnt_ctrl_end_entry, nullptr, nullptr},              // 6 WAIT_EVNT_CTRL_END_COMP
    {media_check_entry, media_check_handler, nullptr},            // 7 WAIT_MEDIA_CHECK_START_COMP
    {file_off_entry, file_off_handler, nullptr},                  // 8 WAIT_FILE_OFF_COMP
    {unregist_entry, unregist_handler, nullptr},                  // 9 WAIT_UNREGIST_LUMOCB_COMP
    {shutoff_avcon_entry, shutoff_avcon_handler, nullptr},        // 10 WAIT_AVCON_MODE
    {host_backup_entry, host_backup_handler, nullptr},            // 11 WAIT_HOST_BACKUP_COMP
};

}  // namespace

const ModeStepTable mode_ctrl_ShutOffSteps = {kShutoffRows, 12};

uint32_t mode_ctrl_GetShutOffResponse() { return s_shutoff_response; }

uint8_t mode_ctrl_GetShutOffParam() {
    if (s_mpr_off_flag == 1) return 2;
    uint8_t code = mode_ctrl_GetOffFactorCA();
    if (code == 7) return 2;
    if (code == 6) return pRam_VarselAddr_L_0 != nullptr && pRam_VarselAddr_L_0[65] != 0 ? 2 : 0;
    return 0;
}

int32_t mode_ctrl_WakeUp(int32_t result) {
    if (result != 0) {
        const uint8_t data[7] = {static_cast<uint8_t>(result), 255, 255, 255, 255, 255, 255};
        CMN_BlogEventDataArgs(MODE_CTRL_BLOG_ID, kBlogWakeUp, data);
        return 0;
    }
    const uint8_t zeros[7] = {};
    CMN_BlogEventDataArgs(MODE_CTRL_BLOG_ID, kBlogWakeUp, zeros);
    SYS_TIMER_Init();
    display_ctrl_TimersDropped();
    MEASURE_ForgetTimer();
    REC_CAM_TimersDropped();
    power_ctrl_ResumeHook();
    display_ctrl_PartialReset();
    mode_ctrl_RunStartSteps();
    return 0;
}
