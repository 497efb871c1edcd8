// The start-up and resume sequence: NONE and OFF. It opens the links to the companion
// processor, waits for the awaited services to report their start (or resume), starts the
// key-input link, the backup store, the service link and the host registrations, and waits
// in OFF for the first application change, which it forwards to the event manager.
#include <fcntl.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstring>

#include "app/capture/rec_cam.h"
#include "app/core/cmn.h"
#include "app/evnt/evnt_mgr.h"
#include "app/evnt/measure/measure.h"
#include "app/mode/mode_local.h"
#include "app/mode/mode_req.h"
#include "app/mode/mode_seq.h"
#include "app/stg/stg.h"
#include "app/sys/sys_gps.h"
#include "app/sys/sys_info.h"
#include "app/sys/sys_rl.h"
#include "app/sys/sys_sound.h"
#include "fs/file_ctrl/file_ctrl.h"
#include "platform/cmm/cmm.h"
#include "platform/posix/posix.h"

uint32_t mode_ctrl_StartTask = 0;
uint32_t mode_ctrl_ChkTask = MODE_CHK_TASK_POWER_ON;

namespace {

// "Boot Comp State" and the value at which WAIT_BOOT_COMP is left.
uint32_t s_boot_comp_state = 0;
uint32_t s_boot_comp_target = MODE_BOOT_COMP_TARGET_POWER_ON;
uint8_t s_authenticated = 0;  // set once per power-on (the start-up clears it)
uint8_t s_lumo_registered = 0;
uint8_t s_ulog_registered = 0;

constexpr uint32_t kUsageStart = 256;
constexpr uint32_t kRlFactorAccyUpdate = 0x2000000;
constexpr uint32_t kItemAccyPending = 0x1130600;
constexpr uint16_t kEvntAccyPending = 0x7059;
constexpr const char* kDeviceInfoPath = "/usr/bin/app/deviceInfo.xml";

// The services whose start sets a bit of mode_ctrl_StartTask, with their marks.
struct ModeTaskStartRow {
    uint32_t module_id;
    uint32_t bit;
    const char* mark;
};
constexpr ModeTaskStartRow kTaskStartTable[] = {
    {26, 0x001, "App STRT Comp."},   {24, 0x002, "recS STRT Comp."}, {25, 0x004, "play STRT Comp."},
    {9, 0x008, "evnt STRT Comp."},   {39, 0x010, "mpr STRT Comp."},  {10, 0x040, "recC STRT Comp."},
    {8, 0x080, "stg STRT Comp."},    {43, 0x100, "level STRT Comp."}, {42, 0x200, "gps STRT Comp."},
};

bool resuming() { return mode_ctrl_ChkTask == MODE_CHK_TASK_RESUME; }

// A target the OFF and application-change steps can enter: 1..5 and 7..17.
bool enterable(uint32_t target) { return target >= 1 && target <= 17 && target != MODE_APP_SHUTOFF; }

// ---- host registrations ----------------------------------------------------------------------------

constexpr uint8_t kMediaNone = 255;
constexpr uint8_t kMediaFat = 1;
constexpr uint8_t kMediaExfat = 7;

// The set-information record: {name length, model name (12 bytes), entry count, the media
// entry, two zero words}. Stays in the command module's hands only for the call.
struct SetInfoMedia {
    uint8_t code;
    uint8_t zero;
    uint16_t one;
};
struct SetInfoRecord {
    uint8_t name_length;
    char name[12];
    uint8_t entries;
    const SetInfoMedia* media;
    uint32_t zero[2];
};

uint8_t media_code() {
    FileCtrlDriveInfo info{};
    if (FILE_CTRL_GetDriveInfoForResume(0, &info) != 0) return kMediaNone;
    if (info.mount == 0 && info.status == 1) return kMediaNone;
    uint16_t fs = static_cast<uint16_t>(info.type);
    if ((fs >= 0x8000 && fs <= 0x8005) || fs == 0x80FF) return kMediaFat;
    if (fs == 0x8400 || fs == 0x8401 || fs == 0x8402 || fs == 0x84FF) return kMediaExfat;
    return kMediaNone;
}

int32_t setinfo_callback(int32_t request) {
    if (request != 1) return 1;
    static SetInfoMedia media;
    media = SetInfoMedia{media_code(), 0, 1};
    char model[16] = {};
    SYS_GetModelName(model);
    SetInfoRecord record{};
    size_t length = strnlen(model, sizeof record.name);
    record.name_length = static_cast<uint8_t>(length);
    std::memcpy(record.name, model, length);
    record.entries = 1;
    record.media = &media;
    return setinfo_cmm_set_dynamic_info(1, &record);
}

uint8_t s_ulog_buffer[256];

int32_t user_operation_callback(int32_t request) {
    if (request == 1) return 0;
    if (request != 2) return 1;
    for (int32_t id = 0; id < 64; ++id) {
        auto v = static_cast<uint32_t>(MEASURE_GetUsage(id));
        for (int i = 0; i < 4; ++i) s_ulog_buffer[4 * id + i] = static_cast<uint8_t>(v >> (8 * i));
    }
    return user_operation_cmm_set_user_operation(s_ulog_buffer, sizeof s_ulog_buffer, 0);
}

void setinfo_unregistered(int32_t result) {
    if (result == 0) s_lumo_registered = 0;
    mode_ctrl_Post(MODE_MSG_CLASS_MODE, MODE_OP_SETINFO_UNREGIST);
}

void ulog_unregistered(int32_t result) {
    if (result == 0) s_ulog_registered = 0;
}

bool setinfo_skipped() {
    uint8_t code = SYS_GetSysCode();
    return code == 1 || code == 5 || code == 8;
}

// ---- NONE ----------------------------------------------------------------------------------------

int32_t start_none_handler(const ModeSeqEvent* event) {
    if (event->code != MODE_EVT_START) return 1;
    mode_ctrl_BkupInit();
    mode_ctrl_HandOverConfig();
    mode_ctrl_FwCheckAtBoot();
    mode_ctrl_ResetModeVariables();
    mode_ctrl_SetState(MODE_MAIN_OFF, MODE_SUB_OFF_WAIT_TASK_START);
    return 0;
}

// ---- OFF -----------------------------------------------------------------------------------------

void wait_task_start_entry() {
    MEASURE_CountUpUsage(kUsageStart);
    mode_ctrl_SetState(MODE_MAIN_OFF, MODE_SUB_OFF_WAIT_BOOT_COMP);
}

void wait_boot_comp_entry() {
    mode_ctrl_ReqIpcmOpen();
    if (resuming()) mode_ctrl_ReqResume();
    mode_ctrl_HdmiStart();
}

void on_service_started(uint32_t module_id) {
    if (module_id == MODE_MODULE_FILE) {
        CMN_SchedClockMark("file STRT Comp.");
        s_boot_comp_state |= MODE_BOOT_COMP_FILE;
        mode_ctrl_ReqMediaCheckStart(MODE_MEDIA_CHECK_START_UP);
        return;
    }
    for (const ModeTaskStartRow& row : kTaskStartTable) {
        if (row.module_id != module_id) continue;
        mode_ctrl_StartTask |= row.bit;
        CMN_SchedClockMark(row.mark);
        // All awaited services have reported. A report of a service that is not awaited (the
        // event manager at power-on, say) must not hold the start for ever: its bit is kept
        // but not compared.
        if ((mode_ctrl_StartTask & mode_ctrl_ChkTask) == mode_ctrl_ChkTask) s_boot_comp_state |= MODE_BOOT_COMP_TASKS;
        if (resuming() && module_id == MODE_MODULE_MPR) mode_ctrl_ReqFileResume();
        return;
    }
}

int32_t wait_boot_comp_handler(const ModeSeqEvent* event) {
    switch (event->code) {
        case MODE_EVT_IPCM_OPEN_COMP:
            s_boot_comp_state |= MODE_BOOT_COMP_IPCM;
            if (event->val1 == 1) {
                mode_ctrl_ReqBootKey();
                STG_StartAvSyncReq();
                GPS_StartStep(REC_CAM_ReqCmd118());
            }
            break;
        case MODE_EVT_TASK_START: on_service_started(event->val1); break;
        case MODE_EVT_MEDIA_CHECK_START_COMP: s_boot_comp_state |= MODE_BOOT_COMP_MEDIA_CHECK; break;
        case MODE_EVT_BOOT_KEY_COMP:
            s_boot_comp_state |= MODE_BOOT_COMP_BOOT_KEY;
            if (!resuming()) mode_ctrl_ReqMediaCheckStart(MODE_MEDIA_CHECK_START_UP);
            break;
        default: return 1;
    }
    // Likewise a file server report at power-on adds bit 8 beyond the target of 23.
    if ((s_boot_comp_state & s_boot_comp_target) == s_boot_comp_target) {
        mode_ctrl_SetState(MODE_MAIN_OFF, MODE_SUB_OFF_OFF);
    }
    return 0;
}

// The drive report to the power part: 0 for a mounted medium, 1 for any other state.
void report_drive() {
    FileCtrlDriveInfo info{};
    if (FILE_CTRL_GetDriveInfoForResume(0, &info) != 0) return;
    const uint8_t type = info.mount == 0 && info.status == 1 ? 0 : 1;
    mode_ctrl_Post(MODE_MSG_CLASS_POWER, MODE_POWER_OP_MEDIA, &type, 1);
}

// The start actions, in order.
void off_entry() {
    if (mode_ctrl_ChkTask == MODE_CHK_TASK_POWER_ON) SOUND_CTRL_Init();
    else SOUND_CTRL_Restart();
    if (mode_ctrl_AccyFileExists() != 0 || CMN_BkupRead(kItemAccyPending) != 1) {
        SYS_RL_Set(kRlFactorAccyUpdate, SYS_RL_MODE_CLEAR);
    } else {
        mode_ctrl_SendEvnt(kEvntAccyPending);
        mode_ctrl_ReportAccyPending();
    }
    EVNT_MGR_ReqStartEventNotify();
    mode_ctrl_ReqHaifOpen();
    mode_ctrl_BkupStart();
    CMN_SchedClockMark("Backup Started.");
    if (mode_ctrl_IsVarselReadyReq() == 0) {
        mode_ctrl_RegistVarselStatus();
        mode_ctrl_SetVarselReadyReq(1);
    }
    if (mode_ctrl_VarselGetSMode() != 0) {
        mode_ctrl_VarselOn();
        mode_ctrl_ConnState = MODE_CONN_VARSEL;
    } else if (resuming()) {
        mode_ctrl_UsbServiceStart();
    }
    CMN_SchedClockMark("USB Initialized.");
    mode_ctrl_HostRegist();
    CMN_SchedClockMark("Lumo Registered.");
    report_drive();
}

void off_exit() {
    if (s_authenticated != 0 || mode_ctrl_ReqTarget == MODE_APP_PREOFF) return;
    mode_ctrl_AllowAuthentication(1);
    s_authenticated = 1;
}

int32_t off_handler(const ModeSeqEvent* event) {
    if (event->code != MODE_EVT_APP_CHANGE_REQ) return 1;
    uint32_t target = event->val1;
    if (target == MODE_APP_REC || target == MODE_APP_PREOFF) {
        mode_ctrl_ReqTarget = static_cast<uint8_t>(target);
        mode_ctrl_SetState(MODE_MAIN_OFF, MODE_SUB_OFF_WAIT_EVNT_CTRL_START_COMP);
        return 0;
    }
    mode_ctrl_ReqCmd53();
    if (enterable(target)) {
        mode_ctrl_ReqTarget = static_cast<uint8_t>(target);
        mode_ctrl_SetState(MODE_MAIN_OFF, MODE_SUB_OFF_WAIT_EVNT_CTRL_START_COMP);
    }
    return 0;  // targets 0, 6 and 18 or more stay unanswered
}

void wait_evnt_ctrl_start_entry() { mode_ctrl_ReqEvntCtrl(mode_ctrl_ReqTarget, 0); }

int32_t wait_evnt_ctrl_start_handler(const ModeSeqEvent* event) {
    if (mode_ctrl_Park(event) == 0) return 0;
    if (event->code != MODE_EVT_EVNT_CTRL_START_COMP) return 1;
    uint8_t target = mode_ctrl_ReqTarget;
    if (event->val4 != 1) {
        mode_ctrl_ReqTarget = 0;
        mode_ctrl_NotifyAppChanged(target, 2);
        mode_ctrl_SetState(MODE_MAIN_OFF, MODE_SUB_OFF_OFF);
        return 0;
    }
    if (!enterable(target)) return 0;
    if (target == MODE_APP_REC) mode_ctrl_ReqCmd53();
    mode_ctrl_SetState(static_cast<uint16_t>(target + 1), 0);
    return 0;
}

constexpr ModeStepRow kStartOffRows[] = {
    {wait_task_start_entry, nullptr, nullptr},                                  // WAIT_TASK_START
    {off_entry, off_handler, off_exit},                                         // OFF
    {wait_evnt_ctrl_start_entry, wait_evnt_ctrl_start_handler, nullptr},        // WAIT_EVNT_CTRL_START_COMP
    {wait_boot_comp_entry, wait_boot_comp_handler, nullptr},                    // WAIT_BOOT_COMP
};
constexpr ModeStepRow kStartNoneRows[] = {
    {nullptr, start_none_handler, nullptr},  // NONE
};

}  // namespace

const ModeStepTable mode_ctrl_NoneSteps = {kStartNoneRows, 1};
const ModeStepTable mode_ctrl_OffSteps = {kStartOffRows, 4};

void mode_ctrl_InitStartUp() {
    mode_ctrl_StartTask = 0;
    mode_ctrl_ChkTask = MODE_CHK_TASK_POWER_ON;
    s_boot_comp_state = 0;
    s_boot_comp_target = MODE_BOOT_COMP_TARGET_POWER_ON;
    s_authenticated = 0;  // a power-on's first application allows it again
    // A power-on finds no registration with the host's command modules: the start's host
    // registrations make them again.
    s_lumo_registered = 0;
    s_ulog_registered = 0;
}

void mode_ctrl_InitResume() {
    mode_ctrl_StartTask = 0;
    mode_ctrl_ChkTask = MODE_CHK_TASK_RESUME;
    mode_ctrl_ResetModeVariables();
    s_boot_comp_state = 0;
    s_boot_comp_target = MODE_BOOT_COMP_TARGET_RESUME;
}

uint32_t mode_ctrl_GetBootCompState() { return s_boot_comp_state; }
uint32_t mode_ctrl_GetBootCompTarget() { return s_boot_comp_target; }

void mode_ctrl_ResetModeVariables() {
    mode_ctrl_ResetFactors();
    static constexpr uint8_t kBattery[5] = {3, 0, 0, 0, 0};
    std::memcpy(mode_ctrl_BattStatus, kBattery, sizeof kBattery);
    mode_ctrl_PowerSource = 0;
    mode_ctrl_SetVarselReadyReq(0);
    mode_ctrl_ClearLensVersion();
}

uint8_t mode_ctrl_GetLumoRegistered() { return s_lumo_registered; }
uint8_t mode_ctrl_GetUlogRegistered() { return s_ulog_registered; }

int32_t mode_ctrl_RegistSetInfo() {
    if (setinfo_skipped()) return 1;
    if (s_lumo_registered != 0) return 0;  // registered once: no second mapping
    int fd = posix::open(kDeviceInfoPath, O_RDONLY);
    if (fd < 0) return 1;
    off_t size = posix::lseek(fd, 0, SEEK_END);
    if (size <= 0) {
        posix::close(fd);
        return 1;
    }
    // The mapping stays for the command module; the file is closed.
    void* map = posix::mmap(nullptr, static_cast<size_t>(size), PROT_READ, MAP_SHARED, fd, 0);
    posix::close(fd);
    if (map == MAP_FAILED) return 1;
    if (setinfo_cmm_regist(map, static_cast<uint32_t>(size), setinfo_callback) != 0) return 1;
    s_lumo_registered = 1;
    return 0;
}

int32_t mode_ctrl_RegistUserOperation() {
    if (s_ulog_registered != 0) return 0;
    if (user_operation_cmm_regist(user_operation_callback) != 0) return 1;
    s_ulog_registered = 1;
    return 0;
}

void mode_ctrl_HostRegist() {
    mode_ctrl_RegistSetInfo();
    mode_ctrl_RegistUserOperation();
}

int32_t mode_ctrl_UnregistSetInfo() {
    if (setinfo_skipped() || s_lumo_registered == 0) return 1;
    return setinfo_cmm_unregist(setinfo_unregistered) == 0 ? 0 : 1;
}

int32_t mode_ctrl_UnregistUserOperation() {
    if (s_ulog_registered == 0) return 1;
    return user_operation_cmm_unregist(ulog_unregistered) == 0 ? 0 : 1;
}
