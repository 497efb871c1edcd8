// The power-management state (suspend to RAM through "/dev/pmd" and "/sys/power/state")
// and the thermal control block.
#include <fcntl.h>
#include <poll.h>

#include <cstring>

#include "app/core/cmn.h"
#include "app/mode/mode_local.h"
#include "app/stg/stg.h"
#include "app/sys/sys_rl.h"
#include "platform/posix/posix.h"

namespace {

constexpr const char* kPmdPath = "/dev/pmd";
constexpr const char* kPowerStatePath = "/sys/power/state";
constexpr unsigned long kPmdAnnounce = 1;
constexpr unsigned long kPmdStart = 2;
constexpr unsigned long kPmdStatus = 3;
constexpr uint32_t kStatusReady = 3;
constexpr uint32_t kStatusResumed = 4;

// The record of the driver's status request: {state, request value}. The driver copies both
// words: a one-word buffer would be overrun.
struct PmdStatus {
    uint32_t state;
    uint32_t request;
};

struct PmdRecord {
    uint32_t state;
    uint32_t second;
    uint32_t third;
    int32_t fd;
    ModeCtrlWakeCallback callback;
};
PmdRecord s_pmd;

// Polls the descriptor and reads the status until it is `wanted`; false when the driver
// fails (the descriptor cannot be polled or read).
bool wait_status(int fd, uint32_t wanted) {
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (posix::poll(&p, 1, -1) < 0) return false;
        PmdStatus status{};
        if (posix::ioctl(fd, kPmdStatus, &status) != 0) return false;
        if (status.state == wanted) return true;
    }
}

int32_t state_change(uint32_t state) {
    CMN_SchedClockMark("PMD ST CHG Req.");
    s_pmd.state = state;
    s_pmd.fd = posix::open(kPmdPath, O_RDWR);
    bool driver_ok = s_pmd.fd >= 0 && posix::ioctl(s_pmd.fd, kPmdAnnounce, &state) == 0 &&
                     posix::ioctl(s_pmd.fd, kPmdStart, &state) == 0;
    if (driver_ok) wait_status(s_pmd.fd, kStatusReady);
    CMN_SchedClockMark("PMD ST CHG Comp.");
    SYS_RL_ClearAll();
    // The kernel suspends inside this write and returns after the resume.
    int32_t result = 1;
    int fd = posix::open(kPowerStatePath, O_WRONLY);
    if (fd >= 0) {
        posix::write(fd, "mem", 3);
        posix::close(fd);
        result = 0;
    }
    if (s_pmd.fd >= 0) {
        wait_status(s_pmd.fd, kStatusResumed);
        posix::close(s_pmd.fd);
        s_pmd.fd = -1;
    }
    CMN_SchedClockMark("App Start.");
    return result;
}

// ---- thermal ----------------------------------------------------------------------------------------

constexpr uint8_t kDialBulb = 54;
constexpr uint8_t kDialUnread = 64;
constexpr uint8_t kShutterUnread = 112;
// The threshold names no backup item of its own here; 255 keeps every ISO below it.
constexpr uint8_t kIsoHoldDefault = 255;

ThermalInfo s_thermal;

// The mode goes to the thermal hook, which does nothing in this system.
void thermal_hook(uint8_t) {}

void thermal_evaluate() {
    const ThermalInfo& t = s_thermal;
    uint8_t mode;
    if (t.iso < t.iso_hold) mode = t.bulb == 1 ? 2 : t.lv < 2 ? 0 : t.aging == 1 ? 6 : 4;
    else mode = t.bulb == 1 ? 3 : t.lv < 2 ? 1 : t.aging == 1 ? 6 : 5;
    s_thermal.mode = mode;
    thermal_hook(mode);
}

}  // namespace

void pmd_ctrl_Reset() { s_pmd = PmdRecord{0, 3, 0, -1, nullptr}; }

int32_t pmd_ctrl_Suspend(uint32_t state, ModeCtrlWakeCallback callback) {
    if (callback != nullptr) s_pmd.callback = callback;
    if (state != 1 && state != 3) return 1;
    int32_t result = state_change(state);
    if (result == 0 && s_pmd.callback != nullptr) s_pmd.callback(0);
    return result;
}

void thermal_ctrl_Init() {
    s_thermal = ThermalInfo{};
    s_thermal.aging = CMN_BkupRead(MODE_ITEM_AGING) > 0 ? 1 : 0;
    uint8_t v = 0;
    s_thermal.dial = (STG_GetValue(0, STG_PARAM_ID_MODE_DIAL, &v) == 0 ? v : kDialUnread) == kDialBulb ? 1 : 0;
    s_thermal.iso = STG_GetValue(0, STG_PARAM_ID_USER_ISO_NUMBER, &v) == 0 ? v : 0;
    s_thermal.bulb = (STG_GetValue(0, STG_PARAM_ID_USER_SHUTTER_SPEED, &v) == 0 ? v : kShutterUnread) == 0 ? 1 : 0;
    s_thermal.iso_hold = kIsoHoldDefault;
    thermal_evaluate();
}

int32_t thermal_ctrl_Dispatch(const ModeMsg* m) {
    if (m == nullptr) return 1;
    uint8_t value = m->payload[0];
    switch (m->operation) {
        case 0:
            if (value >= 2) return 1;
            s_thermal.bulb = value;
            break;
        case 1: {
            bool crossed = (s_thermal.iso < s_thermal.iso_hold) != (value < s_thermal.iso_hold);
            s_thermal.iso = value;
            if (!crossed) return 0;
            break;
        }
        case 2:
            if (value >= 2) return 1;
            s_thermal.dial = value;
            break;
        default: return 1;
    }
    thermal_evaluate();
    return 0;
}

int32_t thermal_ctrl_SetLv(uint8_t kind) {
    if (kind > 2) return 1;
    s_thermal.lv = kind;
    thermal_evaluate();
    return 0;
}

ThermalInfo thermal_ctrl_GetInfo() { return s_thermal; }
