#include "main/start/task_table.h"

#include <atomic>
#include <cstring>

#include "app/capture/rec_cam.h"
#include "app/capture/rec_shoot.h"
#include "app/core/app/app.h"
#include "app/core/cmn.h"
#include "app/core/drawsrv/drawsrv.h"
#include "app/core/drawsrv/drawsrv_menus.h"
#include "app/core/drawsrv/varsel_cmd.h"
#include "app/evnt/evnt_mgr.h"
#include "app/evnt/measure/measure.h"
#include "app/extif/extif.h"
#include "app/mode/mode_ctrl.h"
#include "app/playsrv/play_still.h"
#include "app/stg/stg.h"
#include "app/sys/sys_rtc.h"
#include "app/sys/sys_dbg.h"
#include "app/sys/sys_send.h"
#include "app/sys/sys_sound.h"
#include "app/sys/sys_tasks.h"
#include "app/sys/sys_timer.h"
#include "connect/prtctrl/prt_ctrl.h"
#include "connect/usbctrl/usb_ctrl.h"
#include "connect/usbctrl/usb_ctrl_sic.h"
#include "fs/dfm/dfm.h"
#include "fs/file_ctrl/file_ctrl.h"
#include "fs/fmgr/fmgr.h"
#include "fs/fsys/fsys.h"
#include "mprsrv/src/cmn/mprsrv.h"
#include "mprsrv/src/cmn/mprsrv_api.h"
#include "mprsrv/src/rec/mprsrv_rec.h"
#include "recsrv/src/recstrg/rec_strg.h"

namespace {

// The media server formats the current medium with its format steps: the file server's
// format (mount type 2 is the SD/MMC drive (1), any other the Vexa Card drive (0)), then the
// media core's, which writes the medium's new AV index files, the media core mounted and
// loaded again and the file server's free space counted afresh, so the shots left after the
// format are those of the card with its index files. The steps' end hands over the record
// {0, result word}: the file server's result in its low byte, the media core's above it.
std::atomic<MprsrvFormatDone> s_format_done{nullptr};
void format_answered(const void* record) {
    uint32_t words[2] = {0, 1};
    if (record != nullptr) std::memcpy(words, record, sizeof words);
    MprsrvFormatDone answer = s_format_done.exchange(nullptr);
    if (answer != nullptr) answer(static_cast<int32_t>(words[1]));
}
int32_t format_medium(uint8_t mount_type, MprsrvFormatDone done) {
    s_format_done.store(done);
    const MprsrvOtherFormatReq request{mount_type == 2 ? 1u : 0u, format_answered};
    if (MPRSRV_OTHER_Format(&request) == 0) return 0;
    s_format_done.store(nullptr);
    return 1;
}

const CmnTaskRow s_task_table[CMN_TASK_NUM] = {
    {tsk_sys_initial, 99, 0},
    {tsk_sys_rl, 98, 13},
    {tsk_sys_error, 97, 0},
    {tsk_sys_varsel, 96, 0},
    {tsk_sys_timer_mgr, 94, 0},
    {tsk_sys_haif, 60, 0},
    {tsk_sys_ipcm, 58, 0},
    {tsk_sys_rtc, 47, 17},
    {tsk_stg, 56, 10},
    {tsk_sys_send, 55, 18},
    {tsk_evnt_mgr, 54, 5},
    {tsk_rec_cam, 52, 7},
    {tsk_mprsrv, 50, 14},
    {tsk_file, 48, 2},
    {tsk_usb_ctrl, 46, 15},
    {tsk_prt_ctrl, 44, 16},
    {tsk_measure, 37, 12},
    {tsk_mode, 36, 6},
    {tsk_rec_strg, 34, 8},
    {tsk_play, 32, 9},
    {tsk_app, 30, 4},
    {tsk_file_dfm, 28, 1},
    {tsk_file_mgr, 26, 3},
    {tsk_level, 31, 20},
    {tsk_gps, 24, 19},
    {drawsrv, 1, 0},
};

// Thread names for the host's tools (ps, gdb); the product names tasks by index.
const char* const s_thread_names[CMN_TASK_NUM] = {
    "tsk_sys_initial", "tsk_sys_rl", "tsk_sys_error", "tsk_sys_varsel", "tsk_sys_timer",
    "tsk_sys_haif", "tsk_sys_ipcm", "tsk_sys_rtc", "tsk_stg", "tsk_sys_send", "tsk_evnt_mgr",
    "tsk_rec_cam", "tsk_mprsrv", "tsk_file", "tsk_usb_ctrl", "tsk_prt_ctrl", "tsk_measure",
    "tsk_mode", "tsk_rec_strg", "tsk_play", "tsk_app", "tsk_file_dfm", "tsk_file_mgr",
    "tsk_level", "tsk_gps", "drawsrv",
};

// Sound control reads the beep files of the card through the file system API.
int32_t sound_card_open(const char* path, int32_t* handle, int32_t mode) {
    FsysFileHandle h = 0;
    int32_t r = Fsys_Open(path, &h, static_cast<uint32_t>(mode));
    if (r == FSYS_OK) *handle = static_cast<int32_t>(h);
    return r;
}
int32_t sound_card_read(int32_t handle, void* buffer, uint32_t length) {
    return Fsys_Read(static_cast<FsysFileHandle>(handle), buffer, static_cast<int32_t>(length));
}
int32_t sound_card_close(int32_t handle) { return Fsys_Close(static_cast<FsysFileHandle>(handle)); }

void* task_trampoline(void* arg) {
    auto entry = reinterpret_cast<CmnTaskEntry>(arg);
    entry();
    return nullptr;
}

}  // namespace

const CmnTaskRow* CMN_TaskTable() { return s_task_table; }

void CMN_InstallUpcalls() {
    CmnUpcalls upcalls{};
    upcalls.task_table = s_task_table;
    upcalls.relay = sys_send_Relay;
    upcalls.err_report = SYS_ErrReport;
    upcalls.varsel_command = CMN_VarselCommand;
    CMN_SetUpcalls(upcalls);
    // The modules the test FIFO's task runs the records of, the media server's menu with them.
    DRAWSRV_SetMprsrvMenu(MPRSRV_DbgMenu);
    DRAWSRV_InstallCameraTestCommands();

    // The event manager's notification slots: the receivers of its routing (slots 0, 8 and 9
    // have none).
    EvntMgrReceivers receivers{};
    receivers.slots[EVNT_SLOT_REC] = REC_CTRL_SendEventNotifyCb;
    receivers.slots[EVNT_SLOT_FILE] = FILE_CTRL_SendEventNotifyCb;
    receivers.slots[EVNT_SLOT_USB] = USB_CTRL_SendEventNotifyCb;
    receivers.slots[EVNT_SLOT_PRT] = PRT_CTRL_SendEventNotifyCb;
    receivers.slots[EVNT_SLOT_MEASURE] = MEASURE_SendEventNotifyCb;
    receivers.slots[EVNT_SLOT_MODE] = MODE_CTRL_SendEventNotifyCb;
    receivers.slots[EVNT_SLOT_APP] = APP_SendEventNotifyCb;
    receivers.slots[EVNT_SLOT_MPR] = MPRSRV_SendEventNotifyCb;
    receivers.slots[EVNT_SLOT_SOUND] = SOUND_CTRL_SendEventNotifyCb;
    receivers.main_sw_state = MODE_CTRL_SetMainSwState;
    EVNT_MGR_SetReceivers(receivers);
    // The media server hands the file server the card events that come while the medium is
    // the USB host's (its mount charts call the file server themselves).
    MPRSRV_SetFileNotifyEntry(FILE_CTRL_SendEventNotifyCb);
    MPRSRV_SetFormatEntry(format_medium);
    // Capture control passes on to the application what the application also needs.
    REC_CTRL_SetAppEntry(APP_SendEventNotifyCb);
    // Capture control sends no status records while the media server holds the half press.
    REC_CAM_SetStillInhibitSource(MPRSRV_GetCamParamInhibit);
    SOUND_CTRL_SetFileOps(SoundFileOps{sound_card_open, sound_card_read, sound_card_close});
    // The lower layers' calls up: the file system's date is the camera's clock, the sound
    // control tells the media server of the audio input, and the file server's events go to
    // the media server's relay.
    Fsys_SetDateSource(SYS_RTC_GetFsysDate);
    SOUND_CTRL_SetAudioInOps(SoundAudioInOps{MPRSRV_SetAudioInReady, MPRSRV_NotifyAudioInReady});
    FILE_CTRL_SetEventRelay(MPRSRV_RequestSendEvent);
    // Capture storage tells the mode controller that its task runs.
    REC_STRG_SetTaskStartNotice(MODE_CTRL_NotifyTaskStart);
    // USB connection control's still-image class, with its print function.
    usb_sic_Register();
}

int32_t CMN_ClampPriority(int32_t priority) {
    if (priority > 99) return 99;
    if (priority < 1) return 1;
    return priority;
}

int32_t CMN_CreateTask(sys::ThreadHandle* out, sys::ThreadAttr* attr, int32_t index) {
    const CmnTaskRow* row = CMN_TaskRow(index);
    if (row == nullptr || out == nullptr || attr == nullptr) return 22;  // EINVAL
    *attr = sys::ThreadAttr{};
    attr->policy = sys::Policy::Fifo;
    attr->priority = CMN_ClampPriority(row->priority);
    attr->explicit_sched = true;
    attr->name = s_thread_names[index];
    return sys::thread_create(out, *attr, task_trampoline, reinterpret_cast<void*>(row->entry));
}

int32_t CMN_Main() {
    auto* handles = new (std::nothrow) sys::ThreadHandle[CMN_TASK_NUM];
    if (handles == nullptr) return 0;

    CMN_InstallUpcalls();
    CMN_SchedClockOpen();
    CMN_SchedClockMark("-> App Start.");

    sys::ThreadAttr attr;
    int32_t rc = CMN_CreateTask(&handles[0], &attr, 0);
    if (rc != 0) return rc;
    CMN_SetTid(handles[0], 0);
    rc = sys::thread_join(handles[0]);
    if (rc != 0) return rc;

    while (CMN_BkupRead(CMN_BKUP_READY_ITEM) != 0) CMN_DlyTsk(1000);

    for (int32_t i = 1; i < CMN_TASK_NUM; ++i) {
        rc = CMN_CreateTask(&handles[i], &attr, i);
        if (rc != 0) return rc;
        CMN_SetTid(handles[i], i);
    }
    for (int32_t i = 1; i < CMN_TASK_NUM; ++i) {
        rc = sys::thread_join(handles[i]);
        if (rc != 0) return rc;
    }
    return 0;
}
