// The start-up sequence: NONE and OFF. It opens the links to the companion processor,
// waits for the awaited services to report their start, then starts the key-input link
// and the backup store and waits in OFF/OFF.
#include <cstdint>

#include "app/core/cmn.h"
#include "app/evnt/evnt_mgr.h"
#include "app/mode/mode_req.h"
#include "app/mode/mode_seq.h"
#include "app/stg/stg.h"
#include "app/sys/sys_sound.h"

uint32_t mode_ctrl_StartTask = 0;
uint32_t mode_ctrl_ChkTask = MODE_CHK_TASK_POWER_ON;

namespace {

// "Boot Comp State" and the value at which WAIT_BOOT_COMP is left.
uint32_t s_boot_comp_state = 0;
uint32_t s_boot_comp_target = MODE_BOOT_COMP_TARGET_POWER_ON;

constexpr uint32_t kFileServerModule = 11;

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

// ---- NONE ----------------------------------------------------------------------------------------

int32_t none_handler(const ModeSeqEvent* event) {
    if (event->code != MODE_EVT_START) return 1;
    mode_ctrl_BkupInit();
    // The hand-over of configuration area 3 to the file system layer and the firmware check
    // come with those services; the mode variables reset here (off and error factors,
    // battery status, power source, service-ready flag, lens version) with their blocks.
    mode_ctrl_SetState(MODE_MAIN_OFF, MODE_SUB_OFF_WAIT_TASK_START);
    return 0;
}

// ---- OFF -----------------------------------------------------------------------------------------

void wait_task_start_entry() {
    // The measure task's usage count of the start comes with the measure task.
    mode_ctrl_SetState(MODE_MAIN_OFF, MODE_SUB_OFF_WAIT_BOOT_COMP);
}

void wait_boot_comp_entry() {
    mode_ctrl_ReqIpcmOpen();
    // The resume requests and the HDMI bridge start with its extended-gamut request come with
    // the services they address.
}

void on_service_started(uint32_t module_id) {
    if (module_id == kFileServerModule) {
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
        // When resuming, the report of the media play/record server releases the file
        // server's resume, which comes with the file server.
        return;
    }
}

int32_t wait_boot_comp_handler(const ModeSeqEvent* event) {
    switch (event->code) {
        case MODE_EVT_IPCM_OPEN_COMP:
            s_boot_comp_state |= MODE_BOOT_COMP_IPCM;
            // Capture control's request 118 follows the AV sync once capture control is built.
            if (event->val1 == 1) {
                mode_ctrl_ReqBootKey();
                STG_StartAvSyncReq();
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

// The start actions, in order. Of them the sound start, the event notification start, the
// key-input link and the backup start have their services yet; the release-lock or
// accessory-update report, the Varsel status registration and service mode ("USB
// Initialized."), the host registrations ("Lumo Registered.") and the drive report come with
// theirs.
void off_entry() {
    if (mode_ctrl_ChkTask == MODE_CHK_TASK_POWER_ON) SOUND_CTRL_Init();
    else SOUND_CTRL_Restart();
    EVNT_MGR_ReqStartEventNotify();
    mode_ctrl_ReqHaifOpen();
    mode_ctrl_BkupStart();
    CMN_SchedClockMark("Backup Started.");
}

// OFF/OFF waits for the first application-change request and WAIT_EVNT_CTRL_START_COMP for
// the event manager's answer; both steps act once an application can ask for a change.
constexpr ModeStepRow kOffRows[] = {
    {wait_task_start_entry, nullptr, nullptr},   // WAIT_TASK_START
    {off_entry, nullptr, nullptr},               // OFF
    {nullptr, nullptr, nullptr},                 // WAIT_EVNT_CTRL_START_COMP
    {wait_boot_comp_entry, wait_boot_comp_handler, nullptr},  // WAIT_BOOT_COMP
};
constexpr ModeStepRow kNoneRows[] = {
    {nullptr, none_handler, nullptr},  // NONE
};

}  // namespace

const ModeStepTable mode_ctrl_NoneSteps = {kNoneRows, 1};
const ModeStepTable mode_ctrl_OffSteps = {kOffRows, 4};

void mode_ctrl_InitStartUp() {
    mode_ctrl_StartTask = 0;
    mode_ctrl_ChkTask = MODE_CHK_TASK_POWER_ON;
    s_boot_comp_state = 0;
    s_boot_comp_target = MODE_BOOT_COMP_TARGET_POWER_ON;
}

uint32_t mode_ctrl_GetBootCompState() { return s_boot_comp_state; }
uint32_t mode_ctrl_GetBootCompTarget() { return s_boot_comp_target; }
