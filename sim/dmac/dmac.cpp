/*
 * Models a DMA controller whose channels move linked items between RAM, memory lent by device
 * models, registers and a data window served by a PortEngine. Writing a channel's configuration
 * with the enable bit set, or calling pump(), enters run_all(), which steps the channels until
 * none can move. A channel on the window stalls when the engine has no data or no room, and goes
 * on at a later run_all(). Interrupt lines gather in a set and are raised after the loop. The
 * recursive bus_mutex guards this state and lets code called from the loop come back in on the
 * same thread.
 */
#include "sim/dmac/dmac.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "platform/hw/hw.h"
#include "platform/klib/host.h"
#include "platform/sys/sys.h"

namespace sim::dmac {

namespace {

// Register offsets.
constexpr uint32_t kIntStat = 0x000, kIntTcStat = 0x004, kIntTcClear = 0x008, kIntErrStat = 0x00C,
                   kIntErrClr = 0x010, kRawIntTc = 0x014, kRawIntErr = 0x018, kEnabled = 0x01C,
                   kConfig = 0x030;
// Channel 2's configuration, for example, is at 0x100 + 2 x 0x20 + 0x10 = 0x150.
constexpr uint32_t kChannelBase = 0x100, kChannelStride = 0x20;
constexpr uint32_t kCfgEnable = 1u << 0, kCfgIe = 1u << 14, kCfgItc = 1u << 15, kCfgHalt = 1u << 18;
constexpr uint32_t kCtlInterrupt = 1u << 31, kCtlDstInc = 1u << 27, kCtlSrcInc = 1u << 26;
constexpr uint32_t kRunItemLimit = 30000;

// The first five fields are the live registers: src, dst and the count in control advance as data
// moves, so reading them back shows what is left. `stuck` holds the enable bit set against writes,
// errors and the chain's end.
struct Channel {
    uint32_t src = 0, dst = 0, lli = 0, control = 0, config = 0;
    bool stuck = false;
    bool fail = false;  // the next item ends in a bus error
    uint64_t bytes = 0;
    uint64_t items = 0;      // items finished since install
    uint32_t run_items = 0;  // items finished since the channel was enabled
};

// Memory lent by a device model, keyed by its physical start in `memories`. It is not owned here,
// so `base` has to stay valid until detach_memory().
struct Memory {
    uint32_t size;
    uint8_t* base;
};

class DataPort;

class Controller : public hw::RegisterModel {
public:
    // Attached memories are kept; only registers and channel state start afresh.
    void reset() {
        std::lock_guard<sys::RecursiveMutex> guard(bus_mutex());
        for (Channel& c : channels_) c = Channel{};
        raw_tc_ = raw_err_ = config_ = 0;
        other_.clear();
    }

    uint32_t read32(uint32_t offset) override {
        std::lock_guard<sys::RecursiveMutex> guard(bus_mutex());
        switch (offset) {
        case kIntStat: return (tc_status() | err_status()) & 0xFF;
        case kIntTcStat: return tc_status();
        case kIntErrStat: return err_status();
        case kRawIntTc: return raw_tc_;
        case kRawIntErr: return raw_err_;
        case kEnabled: {
            uint32_t v = 0;
            // Enable is bit 0 of the configuration, so shifting it by i puts it at the channel's
            // own bit.
            for (unsigned i = 0; i < kChannels; ++i) v |= (channels_[i].config & kCfgEnable) << i;
            return v;
        }
        case kConfig: return config_;
        default: break;
        }
        if (offset >= kChannelBase && offset < kChannelBase + kChannels * kChannelStride) {
            const Channel& c = channels_[(offset - kChannelBase) / kChannelStride];
            switch ((offset - kChannelBase) % kChannelStride) {
            case 0x00: return c.src;
            case 0x04: return c.dst;
            case 0x08: return c.lli;
            case 0x0C: return c.control;
            case 0x10: return c.config;
            default: return 0;
            }
        }
        // Offsets without behaviour read back what was last written, or 0.
        auto it = other_.find(offset);
        return it != other_.end() ? it->second : 0;
    }

    void write32(uint32_t offset, uint32_t value) override {
        std::lock_guard<sys::RecursiveMutex> guard(bus_mutex());
        if (offset == kIntTcClear || offset == kIntErrClr) {
            // Writing a 1 clears that bit: status 0b101 with 0b001 written leaves 0b100.
            if (offset == kIntTcClear) raw_tc_ &= ~value;
            else raw_err_ &= ~value;
            // The lines are level-triggered: one whose channel still has status set stays up.
            for (unsigned i = 0; i < kChannels; ++i) {
                // This looks at every channel, not just those cleared: with 0 and 3 pending,
                // clearing 0 raises 3's line again.
                if (((tc_status() | err_status()) & (1u << i)) != 0) to_raise_.insert(kIrqBase + i);
            }
            // Inside run_all() the lines wait for its end, which raises them.
            if (!running_) raise_pending();
            return;
        }
        if (offset == kConfig) {
            config_ = value;
            return;
        }
        if (offset >= kChannelBase && offset < kChannelBase + kChannels * kChannelStride) {
            Channel& c = channels_[(offset - kChannelBase) / kChannelStride];
            switch ((offset - kChannelBase) % kChannelStride) {
            case 0x00: c.src = value; break;
            case 0x04: c.dst = value; break;
            case 0x08: c.lli = value; break;
            case 0x0C: c.control = value; break;
            case 0x10: {
                bool was_running = (c.config & kCfgEnable) != 0;
                c.config = c.stuck ? (value | kCfgEnable) : value;
                if ((c.config & kCfgEnable) != 0) {
                    // Only a change from disabled to enabled starts the item limit afresh;
                    // rewriting a running channel's configuration does not.
                    if (!was_running) c.run_items = 0;
                    // The transfer runs in the writer's thread, so it may be complete before this
                    // register write returns.
                    run_all();
                }
                break;
            }
            default: break;
            }
            return;
        }
        other_[offset] = value;
    }

    // The caller holds bus_mutex. A call made from within the loop, such as by an engine during
    // dma_read(), only asks for another pass, so that no step starts while another is halfway
    // through its item.
    void run_all() {
        if (running_) {
            again_ = true;
            return;
        }
        running_ = true;
        do {
            again_ = false;
            // Each channel runs until it stalls or stops. Any progress calls for another pass,
            // since a later channel may have given an earlier one the data or room it waits for.
            for (unsigned i = 0; i < kChannels; ++i) {
                while (step(i)) again_ = true;
            }
        } while (again_);
        // Cleared before the lines are raised, so that a handler enabling a channel starts a new
        // run; otherwise it would only set again_ with no loop left to see it.
        running_ = false;
        raise_pending();
    }

    void raise_pending() {
        std::set<unsigned> lines;
        // Emptied before raising, so lines added meanwhile go into a fresh set and do not disturb
        // the iteration. As a set, it raises a channel's line once however many items finished in
        // the run.
        lines.swap(to_raise_);
        for (unsigned line : lines) klib::raise_irq(line);
    }

    // The mark stays until the channel is next stepped while enabled and not halted, then is used
    // up.
    void fail(unsigned ch) {
        std::lock_guard<sys::RecursiveMutex> guard(bus_mutex());
        if (ch < kChannels) channels_[ch].fail = true;
    }

    void stick(unsigned ch, bool stuck) {
        std::lock_guard<sys::RecursiveMutex> guard(bus_mutex());
        if (ch >= kChannels) return;
        // Nothing is moved here, and releasing the channel leaves its enable bit as it is: a later
        // write, an error or the chain's end clears it.
        channels_[ch].stuck = stuck;
        if (stuck) channels_[ch].config |= kCfgEnable;
    }
    uint64_t bytes(unsigned ch) {
        std::lock_guard<sys::RecursiveMutex> guard(bus_mutex());
        return ch < kChannels ? channels_[ch].bytes : 0;
    }
    uint64_t items(unsigned ch) {
        std::lock_guard<sys::RecursiveMutex> guard(bus_mutex());
        return ch < kChannels ? channels_[ch].items : 0;
    }

    std::map<uint32_t, Memory> memories;
    DataPort* port = nullptr;

private:
    // The raw bits are kept whatever the mask says, so setting kCfgIe later makes an earlier error
    // visible.
    uint32_t err_status() const {
        uint32_t v = 0;
        for (unsigned i = 0; i < kChannels; ++i) {
            if ((raw_err_ & (1u << i)) != 0 && (channels_[i].config & kCfgIe) != 0) v |= 1u << i;
        }
        return v;
    }

    uint32_t tc_status() const {
        uint32_t v = 0;
        for (unsigned i = 0; i < kChannels; ++i) {
            if ((raw_tc_ & (1u << i)) != 0 && (channels_[i].config & kCfgItc) != 0) v |= 1u << i;
        }
        return v;
    }

    // Direct memory for [phys, phys + n), or null.
    uint8_t* direct(uint32_t phys, size_t n) {
        if (void* p = hw::ram_ptr(phys, n)) return static_cast<uint8_t*>(p);
        // upper_bound finds the first memory starting above phys; the one before it is the only
        // candidate. Attached ranges must therefore not overlap.
        auto it = memories.upper_bound(phys);
        if (it == memories.begin()) return nullptr;
        --it;
        // Subtracting instead of adding keeps the check from wrapping. In a memory of 0x100 bytes
        // at offset 0xF0, 0x10 bytes fit and 0x11 do not.
        if (phys - it->first >= it->second.size || n > it->second.size - (phys - it->first)) return nullptr;
        return it->second.base + (phys - it->first);
    }

    // Defined below, where DataPort is complete. Null means that the address is not in the data
    // window.
    PortEngine* port_at(uint32_t phys);

    // A bus error: the channel stops with its error status set.
    void bus_error(unsigned i) {
        Channel& c = channels_[i];
        // The raw status is set in any case; the line is raised only if the channel lets errors
        // interrupt.
        raw_err_ |= 1u << i;
        if (!c.stuck) c.config &= ~kCfgEnable;
        if ((c.config & kCfgIe) != 0) to_raise_.insert(kIrqBase + i);
    }

    // A memory side the bus reaches: RAM, a device model's memory or its registers.
    bool reachable(uint32_t phys, size_t n) {
        return direct(phys, n) != nullptr || hw::register_window(phys, n) != nullptr;
    }

    // Moves what it can of channel i's current item; true when it made progress.
    bool step(unsigned i) {
        Channel& c = channels_[i];
        // A halted channel stays enabled and resumes with the configuration write that clears the
        // halt bit.
        if ((c.config & kCfgEnable) == 0 || (c.config & kCfgHalt) != 0) return false;
        if (c.fail) {
            c.fail = false;
            bus_error(i);
            return false;
        }
        uint32_t count = c.control & 0xFFF;
        // An item of no units moves nothing, but still counts, may interrupt and leads on to the
        // next.
        if (count == 0) return finish_item(i);
        // Width codes above 2 are taken as words.
        unsigned width = 1u << std::min<unsigned>((c.control >> 18) & 7, 2);
        unsigned dst_width = 1u << std::min<unsigned>((c.control >> 21) & 7, 2);
        PortEngine* from = port_at(c.src);
        PortEngine* to = port_at(c.dst);
        bool src_inc = (c.control & kCtlSrcInc) != 0;
        bool dst_inc = (c.control & kCtlDstInc) != 0;
        // An address where nothing answers ends the transfer on the bus.
        uint64_t total = uint64_t(count) * width;
        // Checked before asking the engine, so a bad address fails at once even if the other side
        // would have to wait.
        if ((from == nullptr && !reachable(c.src, src_inc ? total : width)) ||
            (to == nullptr && !reachable(c.dst, dst_inc ? total : dst_width))) {
            bus_error(i);
            return false;
        }
        size_t units = count;
        // Engines count in bytes, and only whole units are taken: 7 bytes available at width 4
        // give one unit, and 3 bytes stay in the engine.
        if (from != nullptr) units = std::min<size_t>(units, from->available() / width);
        if (to != nullptr) units = std::min<size_t>(units, to->room() / width);
        // Not an error: the channel stays enabled and waits for the next run.
        if (units == 0) return false;
        size_t n = units * width;
        uint8_t* direct_src = from == nullptr ? direct(c.src, src_inc ? n : width) : nullptr;
        uint8_t* direct_dst = to == nullptr ? direct(c.dst, dst_inc ? n : width) : nullptr;
        // memcpy must not be given overlapping ranges; those go through the buffer below, which
        // takes in the whole source before anything is written.
        if (direct_src != nullptr && direct_dst != nullptr && src_inc && dst_inc &&
            (direct_dst + n <= direct_src || direct_src + n <= direct_dst)) {
            // Memory to memory, both sides stepping and apart: one copy (a movie's playback
            // moves every byte through here).
            std::memcpy(direct_dst, direct_src, n);
            hw::ram_written(c.dst, n);
        } else {
            // The bytes of the beat, in the controller's own buffer (zeroed as a new one
            // would be): a buffer made for each step came from fresh memory each time under
            // the sanitizers, which keep freed blocks away from the next allocations.
            std::vector<uint8_t>& data = beat_;
            data.assign(n, 0);
            if (from != nullptr) {
                from->dma_read(data.data(), n);
            } else if (direct_src != nullptr && src_inc) {
                std::memcpy(data.data(), direct_src, n);
            } else if (direct_src != nullptr) {
                // A fixed source (a fill pattern): the same unit each beat.
                for (size_t u = 0; u < units; ++u) std::memcpy(&data[u * width], direct_src, width);
            } else {
                // No direct memory, so registers: one access of the item's width per unit, at the
                // same address each time if the source is fixed.
                for (size_t u = 0; u < units; ++u) read_unit(c.src + (src_inc ? uint32_t(u * width) : 0), width, &data[u * width]);
            }
            if (to != nullptr) {
                to->dma_write(data.data(), n);
            } else if (direct_dst != nullptr && dst_inc) {
                std::memcpy(direct_dst, data.data(), n);
                hw::ram_written(c.dst, n);
            } else {
                // Also taken for a fixed address in RAM, where the units overwrite each other and
                // the last one stays.
                for (size_t u = 0; u < units; ++u) write_unit(c.dst + (dst_inc ? uint32_t(u * width) : 0), width, &data[u * width]);
            }
        }
        // The registers now describe the rest, from which the next step resumes: 10 of 16 words
        // moved from 0x1000 leave src 0x1028 and a count of 6.
        if (src_inc) c.src += static_cast<uint32_t>(n);
        if (dst_inc) c.dst += static_cast<uint32_t>(n);
        c.control = (c.control & ~0xFFFu) | (count - static_cast<uint32_t>(units));
        c.bytes += n;
        // The result is not needed: bytes moved, so this was progress, and if the channel has
        // ended the next step sees its enable bit clear.
        if ((c.control & 0xFFF) == 0) finish_item(i);
        return true;
    }

    // The current item is done: its interrupt, then the next item or the channel's end.
    bool finish_item(unsigned i) {
        // Returns true once a next item is loaded, and false when the channel has no more to do.
        Channel& c = channels_[i];
        c.items++;
        // The limit applies only if another item follows, so a chain whose 30000th item is its
        // last still ends normally.
        if (++c.run_items >= kRunItemLimit && (c.lli & ~3u) != 0) {
            // A chain that does not end (an item names one before it): the model gives up
            // with a bus error rather than run for ever.
            bus_error(i);
            return false;
        }
        // This has to come before the next item is loaded, which overwrites control.
        if ((c.control & kCtlInterrupt) != 0) {
            raw_tc_ |= 1u << i;
            if ((c.config & kCfgItc) != 0) to_raise_.insert(kIrqBase + i);
        }
        // The two low bits of the link are not part of the address.
        uint32_t next = c.lli & ~3u;
        if (next == 0) {
            if (!c.stuck) c.config &= ~kCfgEnable;
            c.control &= ~0xFFFu;
            return false;
        }
        // An item in memory is source, destination, link and control. The configuration is not
        // among them, so enable, halt and the interrupt masks hold for the whole chain.
        uint32_t words[4];
        for (int w = 0; w < 4; ++w) words[w] = hw::phys_rd32(next + 4 * w);
        c.src = words[0];
        c.dst = words[1];
        c.lli = words[2];
        c.control = words[3];
        return true;
    }

    static void read_unit(uint32_t phys, unsigned width, uint8_t* out) {
        if (width == 4) {
            uint32_t v = hw::phys_rd32(phys);
            std::memcpy(out, &v, 4);
        } else if (width == 2) {
            uint16_t v = hw::phys_rd16(phys);
            std::memcpy(out, &v, 2);
        } else {
            *out = hw::phys_rd8(phys);
        }
    }
    static void write_unit(uint32_t phys, unsigned width, const uint8_t* in) {
        if (width == 4) {
            uint32_t v;
            std::memcpy(&v, in, 4);
            hw::phys_wr32(phys, v);
        } else if (width == 2) {
            uint16_t v;
            std::memcpy(&v, in, 2);
            hw::phys_wr16(phys, v);
        } else {
            hw::phys_wr8(phys, *in);
        }
    }

    Channel channels_[kChannels];
    std::vector<uint8_t> beat_;  // a step's bytes between its two sides (under the bus lock)
    uint32_t raw_tc_ = 0, raw_err_ = 0, config_ = 0;
    std::map<uint32_t, uint32_t> other_;
    // Set while run_all() loops; again_ then asks it for one more pass.
    bool running_ = false;
    bool again_ = false;
    std::set<unsigned> to_raise_;
};

// The processor's view of the data window: reads go to the engine, or give 0 without one, and
// writes are dropped.
class DataPort : public hw::RegisterModel {
public:
    uint32_t read32(uint32_t offset) override {
        uint32_t v = 0;
        // Lowest address first: bytes 0x11, 0x22, 0x33, 0x44 read as 0x44332211.
        for (unsigned b = 0; b < 4; ++b) v |= uint32_t(read8(offset + b)) << (8 * b);
        return v;
    }
    void write32(uint32_t, uint32_t) override {}
    uint8_t read8(uint32_t offset) override {
        std::lock_guard<sys::RecursiveMutex> guard(bus_mutex());
        return engine != nullptr ? engine->cpu_read8(offset) : 0;
    }
    void write8(uint32_t, uint8_t) override {}
    PortEngine* engine = nullptr;
};

Controller& controller() {
    static auto* c = new Controller();  // outlives every thread that touches it
    return *c;
}

DataPort& data_port() {
    static auto* p = new DataPort();
    return *p;
}

// The data window without an engine: nothing to read, no room to write, so a channel on
// it waits for the engine that starts next.
class IdlePort : public PortEngine {
public:
    size_t available() override { return 0; }
    size_t room() override { return 0; }
    void dma_read(uint8_t*, size_t) override {}
    void dma_write(const uint8_t*, size_t) override {}
    uint8_t cpu_read8(uint32_t) override { return 0; }
};

PortEngine* Controller::port_at(uint32_t phys) {
    static IdlePort idle;
    // The idle engine offers no bytes, so step() waits; a null here would make it treat the window
    // as an ordinary address.
    if (phys >= kDataPortPhys && phys - kDataPortPhys < kDataPortSize) {
        return data_port().engine != nullptr ? data_port().engine : &idle;
    }
    return nullptr;
}

}  // namespace

PortEngine::~PortEngine() = default;

// Never destroyed, so threads still running at exit can lock it.
sys::RecursiveMutex& bus_mutex() {
    static auto* m = new sys::RecursiveMutex();
    return *m;
}

// Can be called again for a fresh start: the same controller and port are mapped, with no engine
// on the window.
void install() {
    controller().reset();
    {
        std::lock_guard<sys::RecursiveMutex> guard(bus_mutex());
        data_port().engine = nullptr;
    }
    hw::map_registers(kPhys, kSize, &controller());
    hw::map_registers(kDataPortPhys, kDataPortSize, &data_port());
}

// Replaces whichever engine was there, without taking ownership. Waiting channels do not move
// until pump() or an enabling write.
void data_port_use(PortEngine* engine) {
    std::lock_guard<sys::RecursiveMutex> guard(bus_mutex());
    data_port().engine = engine;
}

// Does nothing if another engine has taken the window since, so a late release cannot remove its
// successor.
void data_port_release(PortEngine* engine) {
    std::lock_guard<sys::RecursiveMutex> guard(bus_mutex());
    if (data_port().engine == engine) data_port().engine = nullptr;
}

// Attaching at the same start replaces the earlier entry.
void attach_memory(uint32_t phys, uint32_t size, uint8_t* base) {
    std::lock_guard<sys::RecursiveMutex> guard(bus_mutex());
    controller().memories[phys] = Memory{size, base};
}

void detach_memory(uint32_t phys) {
    std::lock_guard<sys::RecursiveMutex> guard(bus_mutex());
    controller().memories.erase(phys);
}

// For an engine whose data or room has changed: lets the stalled channels go on, in the caller's
// thread.
void pump() {
    std::lock_guard<sys::RecursiveMutex> guard(bus_mutex());
    controller().run_all();
}

void stick_channel(unsigned channel, bool stuck) { controller().stick(channel, stuck); }
void fail_channel(unsigned channel) { controller().fail(channel); }

void copy_engine_done() { klib::raise_irq(kCopyIrq); }

void shift_engine_done(uint32_t status) {
    // The status is written before the interrupt is raised, so that a handler finds it in place.
    hw::phys_wr32(kShiftStatusPhys, status);
    klib::raise_irq(kShiftIrq);
}
// Counted since install() over all runs; a channel number out of range gives 0.
uint64_t channel_bytes(unsigned channel) { return controller().bytes(channel); }
uint64_t channel_items(unsigned channel) { return controller().items(channel); }

}  // namespace sim::dmac
