/*
 * Models the register pages and device nodes of the simulated machine. A register write reaches a
 * page model, which updates its state under a lock and, for the software-interrupt and reset
 * registers, runs callbacks in the writing thread. Files opened on a node forward their calls to
 * one shared device object, and the devices that queue records tell their open files after a
 * change so that their readiness is asked again. The models sit in a single Devices object, which
 * the free functions at the end reach through devices(). devices_install connects them to the
 * platform, and calling it again resets the same objects.
 */
#include "sim/devices/devices.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "platform/hw/hw.h"
#include "platform/posix/posix.h"
#include "platform/sys/process_end.h"
#include "platform/sys/sys.h"

namespace sim {

namespace {

// ---- register pages ---------------------------------------------------------------------------

// A page whose words hold what is written, with one register that does something else.
class PlainPage : public hw::RegisterModel {
public:
    // Offsets are exact map keys, neither rounded nor range-checked. A word that was never written
    // reads 0 and is not added to the map.
    uint32_t read32(uint32_t offset) override {
        std::lock_guard<sys::Mutex> guard(mutex_);
        auto it = words_.find(offset);
        return it != words_.end() ? it->second : 0;
    }
    // Stores first, then calls written() with the lock released, so a handler can read the word
    // back or write another one without waiting on a lock its own thread holds. The handler runs
    // even when the value is unchanged.
    void write32(uint32_t offset, uint32_t value) override {
        {
            std::lock_guard<sys::Mutex> guard(mutex_);
            words_[offset] = value;
        }
        written(offset, value);
    }
    void reset() {
        std::lock_guard<sys::Mutex> guard(mutex_);
        words_.clear();
    }

protected:
    // Runs in the writing thread once the value is stored. Writes to plain words arrive here too,
    // so a subclass has to pick out its own register by offset.
    virtual void written(uint32_t offset, uint32_t value) = 0;

private:
    // Guards words_ only. The subclasses here have another mutex_ of their own for listeners or
    // hook, and the two are not held at the same time.
    sys::Mutex mutex_;
    std::map<uint32_t, uint32_t> words_;
};

class InterruptController : public PlainPage {
public:
    int32_t listen(SoftIntListener listener) {
        std::lock_guard<sys::Mutex> guard(mutex_);
        int32_t id = next_id_++;
        // Shared ownership lets written() keep a listener alive through a delivery even if
        // unlisten erases it meanwhile. Such a listener still gets the value being delivered.
        listeners_[id] = std::make_shared<SoftIntListener>(std::move(listener));
        return id;
    }
    void unlisten(int32_t id) {
        std::lock_guard<sys::Mutex> guard(mutex_);
        listeners_.erase(id);
    }
    std::vector<uint32_t> history() {
        std::lock_guard<sys::Mutex> guard(mutex_);
        return history_;
    }
    // The base's words and this class's lists are cleared under two locks taken one after the
    // other. next_id_ keeps running, so an id handed out before the reset does not name a listener
    // registered after it.
    void start_afresh() {
        reset();
        std::lock_guard<sys::Mutex> guard(mutex_);
        listeners_.clear();
        history_.clear();
    }

protected:
    void written(uint32_t offset, uint32_t value) override {
        if (offset != SYS_INTC_SOFTINT) return;
        std::vector<std::shared_ptr<SoftIntListener>> targets;
        {
            std::lock_guard<sys::Mutex> guard(mutex_);
            // Recorded before delivery, so a listener that asks for the history already finds the
            // value it was called with. Listeners then run in id order, which is the order they
            // registered in.
            history_.push_back(value);
            for (auto& entry : listeners_) targets.push_back(entry.second);
        }
        // Outside the lock: a listener may write the register again or unlisten.
        for (auto& target : targets) (*target)(value);
    }

private:
    sys::Mutex mutex_;
    std::map<int32_t, std::shared_ptr<SoftIntListener>> listeners_;
    std::vector<uint32_t> history_;
    int32_t next_id_ = 1;
};

void default_reset(uint32_t value) {
    // Brings buffered output out ahead of the message, so it does not depend on how end_process
    // ends the process.
    std::fflush(stdout);
    std::fprintf(stderr, "sim: the camera reset itself (reset register written with 0x%X); the machine stops\n",
                 value);
    sys::end_process(kResetExitStatus);
}

class ResetBlock : public PlainPage {
public:
    // The hook handed back can be default_reset itself, so passing it in again later restores
    // exactly what was there before.
    ResetHook set_hook(ResetHook hook) {
        std::lock_guard<sys::Mutex> guard(mutex_);
        ResetHook previous = hook_;
        hook_ = hook ? std::move(hook) : ResetHook(default_reset);
        return previous;
    }

protected:
    void written(uint32_t offset, uint32_t value) override {
        if (offset != SYS_RESET_REG) return;
        // Copied under the lock and called after its release, so a hook may install another one,
        // and the running copy stays intact while hook_ is replaced.
        ResetHook hook;
        {
            std::lock_guard<sys::Mutex> guard(mutex_);
            hook = hook_;
        }
        hook(value);
    }

private:
    sys::Mutex mutex_;
    // Never empty: it starts as the default and set_hook swaps an empty function for the default,
    // which is why written() calls it unchecked.
    ResetHook hook_ = default_reset;
};

// A page of fixed size whose words do not simply hold what is written: the set and clear registers
// change the output latch, and writes to other offsets are dropped. Input words change only
// through set_inputs, set_word and reset.
class GpioBlock : public hw::RegisterModel {
public:
    uint32_t read32(uint32_t offset) override {
        std::lock_guard<sys::Mutex> guard(mutex_);
        if (offset == SYS_GPIO_IN) return inputs_;
        // The division drops the low two bits, so 0x302 reads the word at 0x300. Beyond the page
        // the result is 0.
        return offset < SYS_GPIO_SIZE ? words_[offset / 4] : 0;
    }
    void write32(uint32_t offset, uint32_t value) override {
        std::lock_guard<sys::Mutex> guard(mutex_);
        // Bits that are 0 in the value keep their level, so two writers that drive different pins
        // need no read-modify-write of their own.
        if (offset == SYS_GPIO_SET) outputs_ |= value;
        else if (offset == SYS_GPIO_CLEAR) outputs_ &= ~value;
    }
    void reset() {
        std::lock_guard<sys::Mutex> guard(mutex_);
        outputs_ = 0;
        inputs_ = 0;
        for (uint32_t& w : words_) w = 0;
    }
    uint32_t outputs() {
        std::lock_guard<sys::Mutex> guard(mutex_);
        return outputs_;
    }
    void set_inputs(uint32_t levels) {
        std::lock_guard<sys::Mutex> guard(mutex_);
        inputs_ = levels;
    }
    // Replaces only the bits under the mask: a stored 0xF0 with mask 0x3C and levels 0x0C becomes
    // 0xC0 | 0x0C = 0xCC. Offsets outside the page or not a multiple of 4 are ignored, and so is
    // the input register, whose value lives in inputs_.
    void set_word(uint32_t offset, uint32_t mask, uint32_t levels) {
        if (offset >= SYS_GPIO_SIZE || offset == SYS_GPIO_IN || offset % 4 != 0) return;
        std::lock_guard<sys::Mutex> guard(mutex_);
        words_[offset / 4] = (words_[offset / 4] & ~mask) | (levels & mask);
    }
    uint32_t word(uint32_t offset) {
        if (offset >= SYS_GPIO_SIZE || offset % 4 != 0) return 0;
        std::lock_guard<sys::Mutex> guard(mutex_);
        return offset == SYS_GPIO_IN ? inputs_ : words_[offset / 4];
    }

private:
    sys::Mutex mutex_;
    uint32_t outputs_ = 0;
    uint32_t inputs_ = 0;
    uint32_t words_[SYS_GPIO_SIZE / 4] = {};
};

// ---- device nodes -------------------------------------------------------------------------------

// A node whose open files must hear when its readiness changes.
class ReadinessDevice : public posix::Device {
public:
    void attach(posix::File* file) {
        std::lock_guard<sys::Mutex> guard(files_mutex_);
        files_.insert(file);
    }
    void detach(posix::File* file) {
        std::lock_guard<sys::Mutex> guard(files_mutex_);
        files_.erase(file);
    }
    // Called without the device's state lock held: changed() asks the file's readiness.
    void notify() {
        // Held for the whole loop, so no file can be detached while its pointer is in use. The
        // order is files_mutex_ first, then the device's state lock inside the readiness query;
        // taking them the other way round could deadlock.
        std::lock_guard<sys::Mutex> guard(files_mutex_);
        for (posix::File* file : files_) file->changed();
    }

private:
    sys::Mutex files_mutex_;
    // Not owned: AttachedFile enters itself here and takes itself out again.
    std::set<posix::File*> files_;
};

// Ties a file's lifetime to its device's notification list. The device must outlive the file,
// since the destructor calls detach through the plain pointer.
template <typename DeviceT>
class AttachedFile : public posix::File {
public:
    explicit AttachedFile(DeviceT* device) : device_(device) { device_->attach(this); }
    ~AttachedFile() override { device_->detach(this); }

protected:
    DeviceT* device_;
};

// "/dev/serr": a queue of error records.
class SerrDevice : public ReadinessDevice {
public:
    class FileImpl : public AttachedFile<SerrDevice> {
    public:
        using AttachedFile::AttachedFile;
        int ioctl(unsigned long request, void* argument) override { return device_->ioctl(request, argument); }
        short poll_events() override { return device_->pending() > 0 ? POLLIN : 0; }
    };

    int open(int, std::unique_ptr<posix::File>* out) override {
        *out = std::make_unique<FileImpl>(this);
        return 0;
    }

    // Looking and removing are separate requests. GET copies the oldest record and leaves it
    // queued, so repeating it gives the same record until ACK drops it. ACK ignores its argument
    // and succeeds on an empty queue, where GET gives -EAGAIN.
    int ioctl(unsigned long request, void* argument) {
        // Carries the outcome past the end of the lock's scope, so notify runs unlocked and is
        // skipped when an ACK found nothing to remove.
        bool taken = false;
        {
            std::lock_guard<sys::Mutex> guard(mutex_);
            if (request == SYS_SERR_IOC_ARM) {
                if (argument == nullptr) return -EFAULT;
                SysSerrRecord record;
                std::memcpy(&record, argument, sizeof record);
                // Of the caller's record only the value is kept; its code is not looked at.
                armed_value_ = record.value;
                arm_count_++;
                return 0;
            }
            if (request == SYS_SERR_IOC_GET) {
                if (argument == nullptr) return -EFAULT;
                if (queue_.empty()) return -EAGAIN;
                std::memcpy(argument, &queue_.front(), sizeof(SysSerrRecord));
                return 0;
            }
            if (request != SYS_SERR_IOC_ACK) return -ENOTTY;
            if (!queue_.empty()) {
                queue_.pop_front();
                taken = true;
            }
        }
        if (taken) notify();
        return 0;
    }

    void raise(uint32_t code, uint32_t value) {
        {
            std::lock_guard<sys::Mutex> guard(mutex_);
            // Unlike event0's queue this one has no limit, so a record stays until it is
            // acknowledged or the device is reset.
            queue_.push_back(SysSerrRecord{code, value});
        }
        notify();
    }
    size_t pending() {
        std::lock_guard<sys::Mutex> guard(mutex_);
        return queue_.size();
    }
    uint32_t arm_count() {
        std::lock_guard<sys::Mutex> guard(mutex_);
        return arm_count_;
    }
    uint32_t armed_value() {
        std::lock_guard<sys::Mutex> guard(mutex_);
        return armed_value_;
    }
    void reset() {
        {
            std::lock_guard<sys::Mutex> guard(mutex_);
            queue_.clear();
            arm_count_ = 0;
            armed_value_ = 0;
        }
        // Files stay attached across a reset, so those still open must hear that nothing is
        // waiting any more.
        notify();
    }

private:
    sys::Mutex mutex_;
    std::deque<SysSerrRecord> queue_;
    uint32_t arm_count_ = 0;
    uint32_t armed_value_ = 0;
};

// "/dev/input/event0": the companion's wake-ups of the notification task.
class Event0Device : public ReadinessDevice {
public:
    class FileImpl : public AttachedFile<Event0Device> {
    public:
        using AttachedFile::AttachedFile;
        ssize_t read(void* buffer, size_t length) override { return device_->read(buffer, length); }
        short poll_events() override { return device_->pending() > 0 ? POLLIN : 0; }
    };

    int open(int, std::unique_ptr<posix::File>* out) override {
        *out = std::make_unique<FileImpl>(this);
        return 0;
    }

    // Whole records only, as an event device gives them.
    ssize_t read(void* buffer, size_t length) {
        if (buffer == nullptr) return -EFAULT;
        // Checked before the queue, so a buffer too short for one record gives -EINVAL even when
        // no record is waiting.
        if (length < sizeof(InputEventRecord)) return -EINVAL;
        size_t copied = 0;
        {
            std::lock_guard<sys::Mutex> guard(mutex_);
            if (queue_.empty()) return -EAGAIN;
            auto* out = static_cast<uint8_t*>(buffer);
            // The subtraction cannot wrap, since copied grows only when another whole record fits.
            // With a length of 44 the room goes 44, 28, 12, and the loop stops after two records
            // with 32 copied; the rest stay queued.
            while (!queue_.empty() && length - copied >= sizeof(InputEventRecord)) {
                std::memcpy(out + copied, &queue_.front(), sizeof(InputEventRecord));
                queue_.pop_front();
                copied += sizeof(InputEventRecord);
            }
        }
        // Taking the last record ends readiness, so files are told after a read as well as after a
        // raise.
        notify();
        return static_cast<ssize_t>(copied);
    }

    void raise(uint16_t type, uint16_t code, int32_t value) {
        int64_t now_us = sys::monotonic_ns() / 1000;
        // Splits the time into whole seconds and the remainder: 3250000 microseconds become 3 and
        // 250000.
        InputEventRecord record{static_cast<uint32_t>(now_us / 1000000), static_cast<uint32_t>(now_us % 1000000), type,
                                code, value};
        {
            std::lock_guard<sys::Mutex> guard(mutex_);
            // Makes room before adding, so the queue never grows past the limit and a slow reader
            // loses the oldest records, not the newest.
            if (queue_.size() >= kEvent0QueueRecords) queue_.pop_front();
            queue_.push_back(record);
        }
        notify();
    }
    size_t pending() {
        std::lock_guard<sys::Mutex> guard(mutex_);
        return queue_.size();
    }
    void reset() {
        {
            std::lock_guard<sys::Mutex> guard(mutex_);
            queue_.clear();
        }
        notify();
    }

private:
    sys::Mutex mutex_;
    std::deque<InputEventRecord> queue_;
};

// "/dev/gpio": pins by port and number.
class GpioDevice : public posix::Device {
public:
    class FileImpl : public posix::File {
    public:
        explicit FileImpl(GpioDevice* device) : device_(device) {}
        int ioctl(unsigned long request, void* argument) override { return device_->ioctl(request, argument); }

    private:
        GpioDevice* device_;
    };

    int open(int, std::unique_ptr<posix::File>* out) override {
        *out = std::make_unique<FileImpl>(this);
        return 0;
    }

    // The argument starts with a pin record in every request, and that is checked before the
    // request number. Read and set-mode then copy the same memory as the longer value record, so
    // their callers must pass one. A refused request leaves the pins as they were, because the
    // checks come before the first change.
    int ioctl(unsigned long request, void* argument) {
        if (argument == nullptr) return -EFAULT;
        GpioPinRecord pin;
        std::memcpy(&pin, argument, sizeof pin);
        if (pin.port < 0 || pin.port >= kGpioPorts || pin.selector > 1) return -EINVAL;
        // Both ways of naming pins become one mask: selector 0 with pin 22 gives 0x400000,
        // selector 1 uses the mask as given. Pin 32 gives 0 instead of a shift past the word's
        // width. Refusing 0 below means at least one pin is named from there on.
        uint32_t mask = pin.selector == 1 ? pin.mask : (pin.pin < kGpioPinsPerPort ? 1u << pin.pin : 0u);
        if (mask == 0) return -EINVAL;
        std::lock_guard<sys::Mutex> guard(mutex_);
        GpioPinState* port = pins_[pin.port];
        auto each = [&](auto fn) {
            for (int32_t n = 0; n < kGpioPinsPerPort; ++n)
                if (mask & (1u << n)) fn(port[n]);
        };
        // Open fails if even one named pin is taken; the other requests need all of them open. The
        // flags belong to the device and not to a file, so a pin opened through one file can be
        // used or closed through another.
        bool all_open = true, any_open = false;
        each([&](GpioPinState& s) {
            all_open = all_open && s.open;
            any_open = any_open || s.open;
        });
        switch (request) {
        case kGpioReqOpen:
            if (any_open) return -EBUSY;
            each([](GpioPinState& s) { s.open = true; });
            return 0;
        case kGpioReqClose:
            if (!all_open) return -EINVAL;
            each([](GpioPinState& s) { s.open = false; });
            return 0;
        case kGpioReqRead: {
            if (!all_open) return -EINVAL;
            GpioPinValueRecord record;
            std::memcpy(&record, argument, sizeof record);
            // A mask still reads a single level, that of its lowest pin: 0x4F80 reads pin 7.
            // Counting trailing zeros is defined here because the mask is not 0.
            record.value = port[__builtin_ctz(mask)].level;
            std::memcpy(argument, &record, sizeof record);
            return 0;
        }
        case kGpioReqSetMode: {
            if (!all_open) return -EINVAL;
            GpioPinValueRecord record;
            std::memcpy(&record, argument, sizeof record);
            each([&](GpioPinState& s) {
                s.mode = record.value;
                // High wins if both bits are set. With neither, the pin is not driven and keeps
                // its present level until set_input changes it.
                if ((record.value & kGpioModeHigh) != 0) s.level = 1;
                else if ((record.value & kGpioModeLow) != 0) s.level = 0;
            });
            // One entry for the request, however many pins it names, with the field that the
            // selector did not use set to 0.
            history_.push_back({pin.port, pin.selector == 0 ? pin.pin : uint8_t(0), pin.selector == 1 ? pin.mask : 0u,
                                record.value, sys::monotonic_ns()});
            return 0;
        }
        default:
            return -ENOTTY;
        }
    }

    GpioPinState pin(int32_t port, int32_t pin) {
        if (port < 0 || port >= kGpioPorts || pin < 0 || pin >= kGpioPinsPerPort) return GpioPinState{};
        std::lock_guard<sys::Mutex> guard(mutex_);
        return pins_[port][pin];
    }
    void set_input(int32_t port, int32_t pin, int32_t level) {
        if (port < 0 || port >= kGpioPorts || pin < 0 || pin >= kGpioPinsPerPort) return;
        std::lock_guard<sys::Mutex> guard(mutex_);
        GpioPinState& state = pins_[port][pin];
        // A driven pin ignores levels from outside. Close leaves the mode alone, so this also
        // holds for a closed pin whose last mode drove it.
        if ((state.mode & (kGpioModeHigh | kGpioModeLow)) == 0) state.level = level;
    }
    void reset() {
        std::lock_guard<sys::Mutex> guard(mutex_);
        for (auto& port : pins_) {
            for (auto& state : port) state = GpioPinState{};
        }
        history_.clear();
    }
    std::vector<GpioModeWrite> history() {
        std::lock_guard<sys::Mutex> guard(mutex_);
        return history_;
    }

private:
    sys::Mutex mutex_;
    GpioPinState pins_[kGpioPorts][kGpioPinsPerPort]{};
    std::vector<GpioModeWrite> history_;
};

// The models live for the whole process: device threads may still touch them at exit.
struct Devices {
    InterruptController intc;
    ResetBlock reset;
    GpioBlock gpio_page;
    SerrDevice serr;
    Event0Device event0;
    GpioDevice gpio;
};

// Built by the first caller; the language makes concurrent first calls wait for that one
// construction. The addresses given to the platform therefore stay the same from one install to
// the next.
Devices& devices() {
    static auto* d = new Devices();
    return *d;
}

}  // namespace

void devices_install() {
    Devices& d = devices();
    // The models are reset before they are mapped and registered, so the first access through a
    // new mapping finds power-on state.
    d.intc.start_afresh();
    d.reset.reset();
    // The page's reset() clears only its stored words, so the default hook has to be put back
    // separately.
    d.reset.set_hook(nullptr);
    d.gpio_page.reset();
    d.serr.reset();
    d.event0.reset();
    d.gpio.reset();
    hw::map_registers(SYS_INTC_PHYS, SYS_INTC_SIZE, &d.intc);
    hw::map_registers(SYS_RESET_PHYS, SYS_RESET_SIZE, &d.reset);
    hw::map_registers(SYS_GPIO_PHYS, SYS_GPIO_SIZE, &d.gpio_page);
    posix::register_node("/dev/serr", &d.serr);
    posix::register_node("/dev/input/event0", &d.event0);
    posix::register_node("/dev/gpio", &d.gpio);
}

int32_t soft_int_listen(SoftIntListener listener) { return devices().intc.listen(std::move(listener)); }
void soft_int_unlisten(int32_t id) { devices().intc.unlisten(id); }
std::vector<uint32_t> soft_int_history() { return devices().intc.history(); }

ResetHook set_reset_hook(ResetHook hook) { return devices().reset.set_hook(std::move(hook)); }

uint32_t gpio_outputs() { return devices().gpio_page.outputs(); }
void gpio_set_inputs(uint32_t levels) { devices().gpio_page.set_inputs(levels); }
void gpio_set_input_word(uint32_t offset, uint32_t mask, uint32_t levels) {
    devices().gpio_page.set_word(offset, mask, levels);
}
uint32_t gpio_input_word(uint32_t offset) { return devices().gpio_page.word(offset); }

GpioPinState gpio_pin(int32_t port, int32_t pin) { return devices().gpio.pin(port, pin); }
void gpio_pin_set_input(int32_t port, int32_t pin, int32_t level) { devices().gpio.set_input(port, pin, level); }
std::vector<GpioModeWrite> gpio_mode_history() { return devices().gpio.history(); }

void serr_raise(uint32_t code, uint32_t value) { devices().serr.raise(code, value); }
size_t serr_pending() { return devices().serr.pending(); }
uint32_t serr_arm_count() { return devices().serr.arm_count(); }
uint32_t serr_armed_value() { return devices().serr.armed_value(); }

void event0_raise(uint16_t type, uint16_t code, int32_t value) { devices().event0.raise(type, code, value); }
size_t event0_pending() { return devices().event0.pending(); }

}  // namespace sim
