#include "app/sys/sys_rl.h"

#include <fcntl.h>
#include <sys/mman.h>

#include <atomic>
#include <cstdio>
#include <ctime>

#include "app/core/cmn.h"
#include "app/sys/sys_hwdefs.h"
#include "app/sys/sys_rtc.h"
#include "app/sys/sys_tasks.h"
#include "platform/hw/hw.h"
#include "platform/posix/posix.h"

namespace {

constexpr uint16_t kRlBlogId = 143;
constexpr uint32_t kBlogCode = 0x8D000001;
constexpr int32_t kBootMarkRlClear = 12;
// The companion processor gets this long (hardware timer counts, microseconds) to take
// the previous change before the next signal goes out anyway.
constexpr uint32_t kPendingWaitCounts = 100000;
// The wait polls in steps of this many nanoseconds; a busy loop would starve the
// companion's side of the machine on the host.
constexpr int64_t kPendingPollNs = 100000;
constexpr int32_t kPendingPollsMax = int32_t(kPendingWaitCounts * 1000 / kPendingPollNs);

constexpr uint32_t kClearAllList[] = {0x10,     0x40,     0x80,      0x200,     0x400,     0x2000,
                                      0x8000,   0x10000,  0x40000,   0x100000,  0x200000,  0x400000,
                                      0x800000, 0x1000000, 0x2000000, 0x4000000, 0x10000000, 0x20000000};

// Changed only by the task; the atomics are read by the queries of other tasks.
uint32_t new_rl_status = SYS_RL_INITIAL_MASK;
std::atomic<uint32_t> shared_rl_status{0};
std::atomic<uint32_t> s_slots[SYS_RL_MASK_SLOTS];
uint32_t last_rl_result;  // 1 while the companion holds "locked" (published or signalled)

volatile uint8_t* pRlIntLogicalAddr;  // interrupt-controller window, null when unmapped
uint8_t* pRlBaseLogicalAddr;          // the shared area, null when unusable

// Words of the shared area; the companion processor reads them and clears the flag.
std::atomic_ref<uint32_t> area_word(uint32_t offset) {
    return std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(pRlBaseLogicalAddr + offset));
}

uint32_t slot_bits() {
    uint32_t bits = 0;
    for (const auto& slot : s_slots) bits |= slot.load();
    return bits;
}

void wait_companion_taken() {
    uint32_t start = 0;
    bool counting = sys_tc_get(&start) == 0;
    for (int32_t polls = 0; polls < kPendingPollsMax && area_word(SYS_RL_AREA_PENDING).load() == 1; ++polls) {
        if (counting && sys_tc_elapsed(start) >= kPendingWaitCounts) break;
        timespec step{0, static_cast<long>(kPendingPollNs)};
        posix::nanosleep(&step, nullptr);
    }
}

void blog_change(uint32_t effective, bool signalled, int32_t result) {
    uint8_t data[7] = {static_cast<uint8_t>(effective >> 24), static_cast<uint8_t>(effective >> 16),
                       static_cast<uint8_t>(effective >> 8),  static_cast<uint8_t>(effective),
                       static_cast<uint8_t>(signalled ? 1 : 0), static_cast<uint8_t>(result), 0};
    CMN_BlogEventDataArgs(kRlBlogId, kBlogCode, data);
}

void sys_rl_Init() {
    int fd = posix::open("/dev/mem", O_RDWR | O_SYNC);
    if (fd >= 0) {
        void* mapped = posix::mmap(nullptr, SYS_RL_INTC_SIZE, PROT_READ | PROT_WRITE, MAP_SHARED, fd, SYS_RL_INTC_PHYS);
        if (mapped != MAP_FAILED && mapped != nullptr) pRlIntLogicalAddr = static_cast<volatile uint8_t*>(mapped);
        posix::close(fd);
    }
    // Without the window the mask is still kept and published, so that senders never wait
    // on a task that is gone; the companion processor is not interrupted.
    if (pRlIntLogicalAddr == nullptr) std::printf("mmap failed @ sys_rl_Init\n");

    CmnCnfData area{};
    CMN_GetConfData(CNF_CMN_SYS_RL, &area);
    auto address = reinterpret_cast<uintptr_t>(area.logical);
    if (area.logical != nullptr && address % alignof(uint32_t) == 0 &&
        CMN_ConfRangeValid(CNF_CMN_SYS_RL, address, SYS_RL_AREA_SIZE)) {
        pRlBaseLogicalAddr = area.logical;
    } else {
        std::printf("sys_rl_Init: CNF_CMN_SYS_RL unusable (size %u)\n", area.size);
    }

    new_rl_status = SYS_RL_INITIAL_MASK;
    if (pRlBaseLogicalAddr != nullptr) area_word(SYS_RL_AREA_EFFECTIVE).store(new_rl_status);
    shared_rl_status.store(new_rl_status);
    for (auto& slot : s_slots) slot.store(0);
    // Starts at 1 for a non-zero start mask, not at 0: the published start mask is already
    // the companion's state, so "locked" is not signalled again at the first change that
    // leaves it locked, and clearing the start factors one by one signals once, when the
    // last one goes. Starting at 0 would signal "locked" at the first change instead.
    last_rl_result = new_rl_status != 0 ? 1 : 0;
    if (pRlBaseLogicalAddr != nullptr) area_word(SYS_RL_AREA_PENDING).store(0);
}

int32_t send(uint8_t command, uint8_t argument, uint32_t value) {
    SysRlMsg msg{command, argument, value};
    return CMN_SndMbf(SYS_RL_MBF, &msg, sizeof msg);
}

}  // namespace

int32_t sys_rl_Apply(uint32_t bits, uint8_t mode) {
    uint32_t masked = slot_bits();
    int32_t result = 0;
    if (mode == SYS_RL_MODE_SET) new_rl_status |= bits;
    else if (mode == SYS_RL_MODE_CLEAR) new_rl_status &= ~bits;
    else result = 1;
    uint32_t mask = new_rl_status;
    uint32_t effective = mask & ~masked;
    bool signal = (effective != 0 && last_rl_result == 0) || (effective == 0 && last_rl_result == 1);
    if (mask == 0) CMN_SchedClockMark("App RL CLR.");

    bool shared = pRlBaseLogicalAddr != nullptr;
    if (signal && shared) {
        wait_companion_taken();
        area_word(SYS_RL_AREA_PENDING).store(1);
    }
    if (shared) area_word(SYS_RL_AREA_EFFECTIVE).store(effective);
    if (signal) {
        if (pRlIntLogicalAddr != nullptr) hw::wr32(pRlIntLogicalAddr + SYS_RL_INTC_SOFTINT, SYS_SOFTINT_RL_CHANGE);
        last_rl_result = effective != 0 ? 1 : 0;
    }
    shared_rl_status.store(mask);

    if (bits != SYS_RL_FACTOR_EVENT_HOLD) {
        if (mask == 0) sys_tc_boottime_mark(kBootMarkRlClear);
        blog_change(effective, signal, result);
    }
    return result;
}

void sys_rl_End() {
    new_rl_status = SYS_RL_INITIAL_MASK;
    shared_rl_status.store(0);
    for (auto& slot : s_slots) slot.store(0);
    last_rl_result = 0;
}

void tsk_sys_rl() {
    CMN_SchedClockMark("tsk_sys_rl");
    sys_rl_Init();
    for (;;) {
        SysRlMsg msg{};
        int32_t length = CMN_RcvMbf(SYS_RL_MBF, &msg);
        if (length < 0) return;
        // A message of another length or command is dropped: ending the task here would
        // leave every later sender waiting for a slot for ever.
        if (length != int32_t(sizeof msg)) continue;
        switch (msg.command) {
        case SYS_RL_CMD_SET:
            sys_rl_Apply(msg.value, msg.argument);
            break;
        case SYS_RL_CMD_SET_MASK:
            if (msg.argument < SYS_RL_MASK_SLOTS) {
                s_slots[msg.argument].store(msg.value);
                sys_rl_Apply(0, SYS_RL_MODE_CLEAR);
            }
            break;
        case SYS_RL_CMD_CLEAR_MASK:
            if (msg.argument < SYS_RL_MASK_SLOTS) {
                s_slots[msg.argument].store(0);
                sys_rl_Apply(0, SYS_RL_MODE_SET);
            }
            break;
        case SYS_RL_CMD_CLEAR_ALL:
            for (uint32_t bit : kClearAllList) sys_rl_Apply(bit, SYS_RL_MODE_CLEAR);
            break;
        default:
            break;
        }
    }
}

int32_t SYS_RL_Set(uint32_t factors, uint8_t mode) { return send(SYS_RL_CMD_SET, mode, factors); }
int32_t SYS_RL_SetMask(uint8_t slot, uint32_t mask) { return send(SYS_RL_CMD_SET_MASK, slot, mask); }
int32_t SYS_RL_ClearMask(uint8_t slot) { return send(SYS_RL_CMD_CLEAR_MASK, slot, 0); }
int32_t SYS_RL_ClearAll() { return send(SYS_RL_CMD_CLEAR_ALL, 0, 0); }

uint32_t SYS_RL_GetSharedStatus() { return shared_rl_status.load(); }
uint32_t SYS_RL_GetStatus() { return shared_rl_status.load() & ~slot_bits(); }

int32_t SYS_RL_GetFreeMaskSlot(uint8_t* slot) {
    if (slot == nullptr) return 1;
    for (int32_t i = 0; i < SYS_RL_MASK_SLOTS; ++i) {
        if (s_slots[i].load() == 0) {
            *slot = static_cast<uint8_t>(i);
            return 0;
        }
    }
    return 2;
}

uint32_t SYS_RL_GetMask(int32_t slot) { return slot >= 0 && slot < SYS_RL_MASK_SLOTS ? s_slots[slot].load() : 0; }
