#include "sim/timer/timer.h"

#include <array>
#include <mutex>

#include "platform/hw/hw.h"
#include "platform/sys/sys.h"

namespace sim {

namespace {

// The counter is derived from the platform's monotonic clock, so it follows virtual time.
class TimerPage : public hw::RegisterModel {
public:
    void reset() {
        std::lock_guard<sys::Mutex> guard(mutex_);
        words_.fill(0);
        words_[kTimerControl / 4] = kTimerControlRun;
        base_count_ = 0;
        base_ns_ = sys::monotonic_ns();
    }

    uint32_t read32(uint32_t offset) override {
        std::lock_guard<sys::Mutex> guard(mutex_);
        if (offset == kTimerCh3Counter) return count_locked();
        return offset / 4 < words_.size() ? words_[offset / 4] : 0;
    }

    void write32(uint32_t offset, uint32_t value) override {
        std::lock_guard<sys::Mutex> guard(mutex_);
        if (offset / 4 >= words_.size()) return;
        if (offset == kTimerCh3Counter) {  // loads the count
            base_count_ = value;
            base_ns_ = sys::monotonic_ns();
            return;
        }
        if (offset == kTimerControl) {
            // Freeze or resume the count at the moment the run bit changes.
            base_count_ = count_locked();
            base_ns_ = sys::monotonic_ns();
        }
        words_[offset / 4] = value;
    }

private:
    bool running_locked() const { return (words_[kTimerControl / 4] & kTimerControlRun) != 0; }

    uint32_t count_locked() const {
        if (!running_locked()) return base_count_;
        int64_t elapsed = sys::monotonic_ns() - base_ns_;
        if (elapsed < 0) elapsed = 0;
        return base_count_ + static_cast<uint32_t>(static_cast<uint64_t>(elapsed / kTimerNsPerCount));
    }

    sys::Mutex mutex_;
    std::array<uint32_t, kTimerPageSize / 4> words_{};
    uint32_t base_count_ = 0;  // count at base_ns_
    int64_t base_ns_ = 0;      // monotonic ns of the last start, load or freeze
};

TimerPage& page() {
    static auto* p = new TimerPage();  // outlives every thread that reads it
    return *p;
}

// Read-only; derived from the monotonic clock, so it follows virtual time.
class FieldCounterPage : public hw::RegisterModel {
public:
    uint32_t read32(uint32_t offset) override {
        int64_t ticks = sys::monotonic_ns() / (sys::kNsPerSec / kFieldTicksPerSecond);
        if (offset == kFieldTicks) return static_cast<uint32_t>(ticks % kTicksPerField);
        if (offset == kFieldCount) return static_cast<uint32_t>(ticks / kTicksPerField) & 0xFFFFFF;
        return 0;
    }
    void write32(uint32_t, uint32_t) override {}
};

}  // namespace

void timer_install() {
    page().reset();
    hw::map_registers(kTimerPagePhys, kTimerPageSize, &page());
    static auto* fields = new FieldCounterPage();  // outlives every reader
    hw::map_registers(kFieldCounterPhys, kTimerPageSize, fields);
}

void timer_set_running(bool running) {
    uint32_t control = page().read32(kTimerControl);
    control = running ? (control | kTimerControlRun) : (control & ~kTimerControlRun);
    page().write32(kTimerControl, control);
}

}  // namespace sim
