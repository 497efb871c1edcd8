#include "sim/i2c/i2c.h"

#include <atomic>
#include <cstring>
#include <deque>
#include <map>

#include "platform/hw/hw.h"
#include "platform/klib/host.h"
#include "platform/sys/sys.h"

namespace sim::i2c {

Target::~Target() = default;

// ---- register target ----------------------------------------------------------------------------

bool RegisterTarget::start(bool read) {
    std::lock_guard<sys::Mutex> guard(mutex_);
    if (!read) pointer_set_ = false;
    return true;
}

bool RegisterTarget::write(uint8_t byte) {
    std::lock_guard<sys::Mutex> guard(mutex_);
    if (!pointer_set_) {
        pointer_ = byte;
        pointer_set_ = true;
        return true;
    }
    uint8_t offset = pointer_++;
    regs_[offset] = byte;
    written(offset, byte);
    return true;
}

uint8_t RegisterTarget::read() {
    std::lock_guard<sys::Mutex> guard(mutex_);
    return value_read(pointer_++);
}

void RegisterTarget::stop() {
    std::lock_guard<sys::Mutex> guard(mutex_);
    pointer_set_ = false;
}

uint8_t RegisterTarget::get(uint8_t offset) {
    std::lock_guard<sys::Mutex> guard(mutex_);
    return regs_[offset];
}

void RegisterTarget::set(uint8_t offset, uint8_t value) {
    std::lock_guard<sys::Mutex> guard(mutex_);
    regs_[offset] = value;
}

// ---- the controller -----------------------------------------------------------------------------

namespace {

constexpr uint32_t kEnablePage = 0x7A058000;

// Plain byte storage for the platform's enable page, where no other model placed one.
class EnablePage : public hw::RegisterModel {
public:
    uint32_t read32(uint32_t offset) override {
        std::lock_guard<sys::Mutex> guard(mutex_);
        uint32_t v;
        std::memcpy(&v, bytes_ + (offset & 0xFFC), 4);
        return v;
    }
    void write32(uint32_t offset, uint32_t value) override {
        std::lock_guard<sys::Mutex> guard(mutex_);
        std::memcpy(bytes_ + (offset & 0xFFC), &value, 4);
    }
    uint8_t read8(uint32_t offset) override {
        std::lock_guard<sys::Mutex> guard(mutex_);
        return bytes_[offset & 0xFFF];
    }
    void write8(uint32_t offset, uint8_t value) override {
        std::lock_guard<sys::Mutex> guard(mutex_);
        bytes_[offset & 0xFFF] = value;
    }

private:
    sys::Mutex mutex_;
    uint8_t bytes_[4096] = {};
};

class Controller : public hw::RegisterModel, public sys::DeviceAction {
public:
    uint32_t read32(uint32_t offset) override { return read16(offset); }
    void write32(uint32_t offset, uint32_t value) override { write16(offset, uint16_t(value)); }
    uint8_t read8(uint32_t offset) override { return uint8_t(read16(offset)); }
    void write8(uint32_t offset, uint8_t value) override { write16(offset, value); }

    uint16_t read16(uint32_t offset) override {
        std::lock_guard<sys::Mutex> guard(mutex_);
        uint16_t v = peek_locked(offset);
        if (offset == kFifo) {
            if (!rx_.empty()) rx_.pop_front();
        }
        return v;
    }

    uint16_t peek_locked(uint32_t offset) {
        uint16_t pending = stuck_.count(offset) != 0 ? kWritePending : 0;
        switch (offset) {
            case kFifo: return uint16_t(pending | (rx_.empty() ? 0 : rx_.front()));
            case kEnable: return uint16_t(pending | (refuse_enable_ ? 0 : (regs_[offset] & 1)));
            case kBusState: return uint16_t(pending | bus_state_);
            default: return uint16_t(pending | (offset < sizeof regs_ / 2 ? regs_[offset] & 0x7FFF : 0));
        }
    }

    void write16(uint32_t offset, uint16_t value) override {
        bool wake = false;
        {
            std::lock_guard<sys::Mutex> guard(mutex_);
            if (stuck_.count(offset) != 0 || offset >= kWindow + 4) return;
            switch (offset) {
                case kStatus: regs_[kStatus] &= uint16_t(~value); break;
                case kIrqFlag: regs_[kIrqFlag] &= uint16_t(~value); break;
                case kFifo:
                    if (tx_.size() < 16) tx_.push_back(uint8_t(value));
                    break;
                case kFrameStart:
                    regs_[offset] = value;
                    tx_.clear();
                    rx_.clear();
                    break;
                case kReset:
                    if (value & 1) abort_locked();
                    break;
                case kControl:
                    regs_[offset] = value;
                    wake = start_locked(value);
                    break;
                default: regs_[offset] = value; break;
            }
        }
        if (wake) {
            // The bus's thread sleeps through the frame's bus time in its wait and wakes at
            // the frame's end, instead of waking now only to sleep again; on virtual time the
            // thread that then waits for the frame (the driver's) ends it itself at that
            // instant, and the bus's thread does not wake at all (run below).
            sys::KernelLock lock = sys::kernel_lock();
            work_.wake_one_at(lock, due_, this);
        }
    }

    // The frame's end where the clock reaches it, on the thread whose wait moved the clock
    // there: the bytes move and the interrupt is taken on that thread, as the bus's thread
    // would. A frame the bus's thread took already, or a reset dropped, is left alone.
    bool may_run_here() override { return klib::takes_interrupts_at_once(); }
    void run() override {
        bool irq = false;
        int64_t later = -1;
        {
            std::lock_guard<sys::Mutex> guard(mutex_);
            if (!pending_) return;
            if (due_ > sys::monotonic_ns()) {
                later = due_;  // a frame started again since, which ends later
            } else {
                pending_ = false;
                irq = run_locked();
            }
        }
        if (later >= 0) {
            sys::KernelLock lock = sys::kernel_lock();
            work_.wake_one_at(lock, later, this);
            return;
        }
        if (irq) klib::raise_irq_and_take(kIrq);
    }

    void reset() {
        std::lock_guard<sys::Mutex> guard(mutex_);
        std::memset(regs_, 0, sizeof regs_);
        tx_.clear();
        rx_.clear();
        targets_.clear();
        frames_.clear();
        stuck_.clear();
        fail_acks_ = wrong_count_ = hang_ = 0;
        bus_state_ = kBusIdle;
        refuse_enable_ = false;
        current_ = nullptr;
        ++generation_;
        pending_ = false;
    }

    void start_thread() {
        if (thread_ != nullptr) return;
        sys::ThreadAttr attr;
        attr.name = "sim-i2c";
        attr.role = sys::ThreadRole::Device;
        attr.outlives_machine = true;  // the bus is made once a process and serves every machine
        sys::thread_create(&thread_, attr, bus_main, this);
    }

    sys::Mutex mutex_;
    uint16_t regs_[kWindow + 4] = {};  // by byte offset, for simplicity
    std::deque<uint8_t> tx_, rx_;
    std::map<uint8_t, Target*> targets_;
    std::deque<FrameRecord> frames_;  // at most kFramesKept
    std::map<uint32_t, bool> stuck_;
    int fail_acks_ = 0, wrong_count_ = 0, hang_ = 0;
    uint16_t bus_state_ = kBusIdle;
    bool refuse_enable_ = false;

private:
    // A frame starts on a control word while the controller is enabled; false when none does.
    bool start_locked(uint16_t control) {
        if ((regs_[kEnable] & 1) == 0 || refuse_enable_) return false;
        if (hang_ > 0) {
            --hang_;
            return false;
        }
        control_ = control;
        pending_ = true;
        ++generation_;
        due_ = sys::monotonic_ns() + frame_ns_locked(size_t(regs_[kCount] & 0xF) + 1);
        return true;
    }

    void abort_locked() {
        tx_.clear();
        rx_.clear();
        if (current_ != nullptr) current_->stop();
        current_ = nullptr;
        pending_ = false;
        ++generation_;
    }

    // The bus time of a frame: nine clocks a byte, 100 kHz in speed mode 0 (timing 53),
    // 400 kHz in speed mode 1.
    int64_t frame_ns_locked(size_t bytes) const {
        int64_t bit_ns = regs_[kTimingA] == 12 ? 2500 : 10000;
        return int64_t(bytes + 1) * 9 * bit_ns;
    }

    // Moves the frame on the bus; returns whether the interrupt goes up.
    bool run_locked() {
        FrameRecord record;
        record.control = control_;
        size_t count = size_t(regs_[kCount] & 0xF) + 1;
        size_t moved = 0;
        bool failed = false;
        if (fail_acks_ > 0) {
            --fail_acks_;
            failed = true;
        } else {
            size_t i = 0;
            if (control_ & kCtlAddress) {
                uint8_t address = tx_.empty() ? 0 : tx_[0];
                record.written.push_back(address);
                auto it = targets_.find(uint8_t(address >> 1));
                current_ = it == targets_.end() ? nullptr : it->second;
                if (current_ == nullptr || !current_->start(address & 1)) {
                    current_ = nullptr;
                    failed = true;
                } else {
                    moved = 1;
                    i = 1;
                }
            }
            if (!failed && (control_ & kCtlWrite)) {
                for (; i < count && i < tx_.size(); ++i) {
                    record.written.push_back(tx_[i]);
                    if (current_ == nullptr || !current_->write(tx_[i])) {
                        failed = true;
                        break;
                    }
                    ++moved;
                }
            }
            if (!failed && (control_ & kCtlRead)) {
                rx_.clear();
                for (size_t k = 0; k < count; ++k) {
                    uint8_t b = current_ != nullptr ? current_->read() : 0xFF;
                    rx_.push_back(b);
                    record.received.push_back(b);
                }
                moved = count;
            }
            if (!failed && (control_ & kCtlStop)) {
                if (current_ != nullptr) current_->stop();
                current_ = nullptr;
            }
        }
        record.failed = failed;
        if (failed) {
            regs_[kStatus] |= kStatusNoAck;
        } else {
            tx_.clear();  // a failed frame keeps its bytes for the re-issue
        }
        if (wrong_count_ > 0 && !failed) {
            --wrong_count_;
            ++moved;
        }
        size_t reported = moved == 0 ? 0 : moved - 1;
        regs_[kCount] = uint16_t((regs_[kCount] & 0xF) | ((reported & 0xF) << 4));
        regs_[kIrqFlag] |= 1;
        if (frames_.size() == kFramesKept) frames_.pop_front();
        frames_.push_back(std::move(record));
        return true;
    }

    static void* bus_main(void* self) {
        auto* c = static_cast<Controller*>(self);
        for (;;) {
            {
                sys::KernelLock lock = sys::kernel_lock();
                // The flag only, not the controller's lock: no Mutex is waited for under the
                // kernel lock (its holder may be a thread that needs the kernel lock next).
                while (!c->pending_.load(std::memory_order_acquire)) c->work_.wait(lock);
            }
            uint64_t generation;
            int64_t due;
            {
                std::lock_guard<sys::Mutex> guard(c->mutex_);
                c->pending_ = false;
                generation = c->generation_;
                due = c->due_;
            }
            // The frame's end, as its start set it (passed already when the thread slept
            // through the bus time in its wait).
            sys::sleep_until_ns(due);
            bool irq = false;
            {
                std::lock_guard<sys::Mutex> guard(c->mutex_);
                if (generation == c->generation_) irq = c->run_locked();
            }
            // The driver's handler and tasklet run here and issue the next frame of the
            // transfer, so a transfer of several frames stays on this thread.
            if (irq) klib::raise_irq_and_take(kIrq);
        }
        return nullptr;
    }

    uint16_t control_ = 0;
    // Set and cleared under mutex_; the bus's thread looks at it under the kernel lock alone
    // (a frame's start sets it before it takes the kernel lock to wake that thread).
    std::atomic<bool> pending_{false};
    int64_t due_ = 0;  // the monotonic time the pending frame ends (its start plus its bus time)
    uint64_t generation_ = 0;  // a reset or a new frame makes a frame in flight stale
    Target* current_ = nullptr;
    sys::WaitQueue work_;
    sys::ThreadHandle thread_ = nullptr;
};

Controller* g_controller;
EnablePage* g_enables;

Controller& controller() {
    if (g_controller == nullptr) install();
    return *g_controller;
}

}  // namespace

void install() {
    if (g_controller == nullptr) g_controller = new Controller();
    if (!hw::is_register(kPhys)) hw::map_registers(kPhys, 0x1000, g_controller);
    if (!hw::is_register(kEnablePage)) {
        if (g_enables == nullptr) g_enables = new EnablePage();
        hw::map_registers(kEnablePage, 0x1000, g_enables);
    }
    g_controller->reset();
    for (uint32_t phys : kEnablePhys) hw::phys_wr8(phys, 0);
    g_controller->start_thread();
}

void attach(uint8_t address7, Target* target) {
    Controller& c = controller();
    std::lock_guard<sys::Mutex> guard(c.mutex_);
    c.targets_[address7 & 0x7F] = target;
}

void detach(uint8_t address7) {
    Controller& c = controller();
    std::lock_guard<sys::Mutex> guard(c.mutex_);
    c.targets_.erase(address7 & 0x7F);
}

std::vector<FrameRecord> frames() {
    Controller& c = controller();
    std::lock_guard<sys::Mutex> guard(c.mutex_);
    return std::vector<FrameRecord>(c.frames_.begin(), c.frames_.end());
}

void clear_frames() {
    Controller& c = controller();
    std::lock_guard<sys::Mutex> guard(c.mutex_);
    c.frames_.clear();
}

uint8_t enable_byte(int which) { return which >= 0 && which < 3 ? hw::phys_rd8(kEnablePhys[which]) : 0; }

uint16_t register_value(uint32_t offset) {
    Controller& c = controller();
    std::lock_guard<sys::Mutex> guard(c.mutex_);
    return c.peek_locked(offset);
}

void fail_acks(int count) {
    Controller& c = controller();
    std::lock_guard<sys::Mutex> guard(c.mutex_);
    c.fail_acks_ = count;
}

void stick_pending(uint32_t offset, bool on) {
    Controller& c = controller();
    std::lock_guard<sys::Mutex> guard(c.mutex_);
    if (on) {
        c.stuck_[offset] = true;
    } else {
        c.stuck_.erase(offset);
    }
}

void wrong_count(int count) {
    Controller& c = controller();
    std::lock_guard<sys::Mutex> guard(c.mutex_);
    c.wrong_count_ = count;
}

void hang_frames(int count) {
    Controller& c = controller();
    std::lock_guard<sys::Mutex> guard(c.mutex_);
    c.hang_ = count;
}

void set_bus_state(uint16_t value) {
    Controller& c = controller();
    std::lock_guard<sys::Mutex> guard(c.mutex_);
    c.bus_state_ = value;
}

void refuse_enable(bool on) {
    Controller& c = controller();
    std::lock_guard<sys::Mutex> guard(c.mutex_);
    c.refuse_enable_ = on;
}

}  // namespace sim::i2c
