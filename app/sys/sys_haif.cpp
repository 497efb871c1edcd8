#include "app/sys/sys_haif.h"

#include <fcntl.h>
#include <poll.h>

#include <atomic>
#include <cstdio>
#include <ctime>

#include "app/core/cmn.h"
#include "app/sys/sys_upcalls.h"
#include "app/sys/sys_hwdefs.h"
#include "app/sys/sys_io.h"
#include "app/sys/sys_rl.h"
#include "app/sys/sys_tasks.h"
#include "platform/posix/posix.h"

namespace {

constexpr uint16_t kHaifBlogId = 150;
constexpr uint32_t kBlogUnbalancedRelease = 0x94000003;
constexpr long kReopenNs = 1000000000L;  // a missing device is tried again once a second

// Device state; changed under SYS_HAIF_SEM.
uint8_t s_open;
int s_fd = -1;  // -1 until open, so a failed open never polls another descriptor
int32_t s_hold_count;

std::atomic_ref<uint8_t> new_data_flag(uint8_t* area) { return std::atomic_ref<uint8_t>(area[SYS_SIC_NEW_DATA]); }

// One wake-up: hand over the block when one waits, mark it taken, acknowledge.
void take_block() {
    CmnCnfData area{};
    CMN_GetConfData(CNF_SIC, &area);
    auto address = reinterpret_cast<uintptr_t>(area.logical);
    if (area.logical != nullptr && CMN_ConfRangeValid(CNF_SIC, address, 1)) {
        if (new_data_flag(area.logical).load(std::memory_order_acquire) == 1) {
            // The handler reads the whole map: the area must hold it.
            if (CMN_ConfRangeValid(CNF_SIC, address, SYS_SIC_MAP_SIZE)) {
                if (auto scan = SYS_CompanionOps().haif_scan) scan(area.logical);
            } else {
                std::printf("tsk_sys_haif: CNF_SIC too small for the key-scan map (%u bytes)\n", area.size);
            }
        }
        new_data_flag(area.logical).store(0, std::memory_order_release);
    } else {
        std::printf("tsk_sys_haif: CNF_SIC not mapped\n");
    }
    SYS_Int_Set(SYS_SOFTINT_SIC_TAKEN);
}

void release_factor() { SYS_RL_Set(SYS_RL_FACTOR_EVENT_HOLD, SYS_RL_MODE_CLEAR); }

}  // namespace

int32_t sys_haif_Open() {
    CMN_WaiSem(SYS_HAIF_SEM);
    if (s_open == 0) {
        int fd = posix::open("/dev/input/event0", O_RDONLY);
        if (fd >= 0) {
            s_fd = fd;
            s_open = 1;
        }
    }
    int32_t rc = s_open == 1 ? 0 : -1;
    CMN_SigSem(SYS_HAIF_SEM);
    return rc;
}

void sys_haif_Loop() {
    int fd = s_fd;
    if (fd < 0) return;
    for (;;) {
        pollfd wait{fd, POLLIN, 0};
        int ready = posix::poll(&wait, 1, -1);
        if (ready <= 0 || (wait.revents & POLLIN) == 0) continue;
        uint8_t buffer[SYS_HAIF_READ_SIZE];
        if (posix::read(fd, buffer, sizeof buffer) < 0) continue;
        take_block();
    }
}

void tsk_sys_haif() {
    CMN_SchedClockMark("tsk_sys_haif");
    CMN_WaiSem(SYS_HAIF_SEM);
    s_hold_count = 0;
    // Each start (a power-on) opens the device afresh: a descriptor from before names no
    // device of this start.
    s_open = 0;
    s_fd = -1;
    CMN_SigSem(SYS_HAIF_SEM);
    if (sys_haif_Open() != 0) {
        // Said once; the task keeps trying rather than sitting on a descriptor that can
        // never wake it.
        std::printf("/dev/input/event0 open failed\n");
        while (sys_haif_Open() != 0) {
            timespec step{0, kReopenNs - 1};
            posix::nanosleep(&step, nullptr);
        }
    }
    sys_haif_Loop();
}

void SYS_HAIF_Hold(int32_t take) {
    CMN_WaiSem(SYS_HAIF_SEM);
    if (take == 1) {
        s_hold_count++;
        SYS_RL_Set(SYS_RL_FACTOR_EVENT_HOLD, SYS_RL_MODE_SET);
    } else {
        s_hold_count--;
        if (s_hold_count == 0) {
            release_factor();
        } else if (s_hold_count < 0) {
            uint8_t data[7] = {};
            CMN_BlogEventDataArgs(kHaifBlogId, kBlogUnbalancedRelease, data);
            s_hold_count = 0;
            release_factor();
        }
    }
    CMN_SigSem(SYS_HAIF_SEM);
}

int32_t SYS_Resume() {
    CMN_WaiSem(SYS_HAIF_SEM);
    s_hold_count = 0;
    CMN_SigSem(SYS_HAIF_SEM);
    return 0;
}

int32_t SYS_HAIF_GetHoldCount() {
    CMN_WaiSem(SYS_HAIF_SEM);
    int32_t count = s_hold_count;
    CMN_SigSem(SYS_HAIF_SEM);
    return count;
}
