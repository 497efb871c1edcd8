#include "sim/hdmi/hdmi.h"

#include "drivers/avlink/hdmi_power_on.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <deque>
#include <mutex>

#include "platform/sys/sys.h"

namespace sim::hdmi {

namespace {

constexpr uint8_t kPages[] = {0x70, 0x72, 0x78, 0x7C, 0x7E};

constexpr uint8_t kLevels = 0x42;      // 7242
constexpr uint8_t kStatus = 0x96;      // 7296
constexpr uint8_t kSegment = 0xC4;     // 72C4
constexpr uint8_t kHotPlugLevel = 0x40;
constexpr uint8_t kRsenLevel = 0x20;
constexpr uint8_t kHotPlugChange = 0x80;
constexpr uint8_t kRsenChange = 0x40;
constexpr uint8_t kDdcDone = 0x04;
constexpr uint8_t kCecStatus = 0x97;   // 7297
constexpr uint8_t kCecReceived = 0x04;
constexpr uint8_t kCecNack = 0x08;
constexpr uint8_t kCecError = 0x10;
constexpr uint8_t kCecAck = 0x20;
constexpr int64_t kTvAnswerNs = 30000000;  // the TV answers 30 ms after a request ends
// A frame on the wire: the 4.5 ms start bit, then ten bits of 2.4 ms a byte (eight data
// bits, end of message, acknowledge).
constexpr int64_t kBitNs = 2400000;
constexpr int64_t kStartBitNs = 4500000;
int64_t frame_ns(size_t bytes) { return kStartBitNs + int64_t(bytes) * 10 * kBitNs; }
// The TV waits the signal free time before it starts: 7 bit periods after a frame of its
// own, 5 after another initiator's. The camera's controller starts when it is told to,
// once the line is idle: its driver keeps the free time.
constexpr int64_t kTvFreeAfterOwnNs = 7 * kBitNs;
constexpr int64_t kTvFreeAfterOtherNs = 5 * kBitNs;

// The CEC line: the TV at logical address 0, other devices holding addresses, the frames
// seen and their times for the pin trace. Guarded by its own lock (taken inside the CEC
// page's lock, never the other way round).
struct Line {
    sys::Mutex mutex;
    std::atomic<uint8_t> status{0};
    std::vector<uint8_t> holders;  // logical addresses other devices hold
    int tv_power = 0;              // 0 on, 1 standby, 2 standby to on
    int64_t tv_on_at = 0;          // when "standby to on" ends
    int64_t tv_wake_ns = 3000000000LL;
    bool tv_answers = true;
    bool tv_present = true;        // off: nothing at logical address 0
    bool hold = false;             // the controller never ends a send
    int send_errors = 0;           // sends still to end with the error bit
    // Frames for the camera's receive buffer, each not before its time (ns).
    std::deque<std::pair<int64_t, std::vector<uint8_t>>> pending;
    bool buffer_full = false;
    std::vector<LineFrame> frames;
    int64_t end_at = 0;            // the end of the last frame on the wire (ns)
    bool last_from_tv = false;     // who sent it
    // A frame of the TV's on the wire: it reaches the receive buffer when it has ended.
    bool incoming = false;
    int64_t incoming_end = 0;
    std::vector<uint8_t> incoming_frame;
    // The camera's frame on the wire: its status bits show once it has ended.
    bool sending = false;
    int64_t send_end = 0;
    uint8_t send_bits = 0;
};
// The model's state is never destroyed: the I2C bus thread and the drivers' tasks reach the
// pages until the process is gone, also while a program ends with exit() and its statics
// are destroyed.
Line& g_line = *new Line;

class Page : public i2c::RegisterTarget {
public:
    void clear() {
        for (int i = 0; i < 256; ++i) set(uint8_t(i), 0);
    }
};

// The sink and what the transmitter sees of it; guarded by its own lock (taken inside a
// page's lock, never the other way round).
struct Cable {
    sys::Mutex mutex;
    bool plugged = false;
    bool rsen = false;
    std::vector<uint8_t> edid;
    std::atomic<uint8_t> status{0};
    int fetches = 0;
    bool ddc_answers = true;
};
Cable& g_cable = *new Cable;

Page& g_ddc = *new Page;

void cec_due();

class MainPage : public Page {
protected:
    uint8_t value_read(uint8_t offset) override {
        if (offset == kStatus) return g_cable.status.load();
        if (offset == kCecStatus) {
            cec_due();
            return g_line.status.load();
        }
        if (offset == kLevels) {
            std::lock_guard<sys::Mutex> guard(g_cable.mutex);
            return uint8_t((regs_[offset] & ~(kHotPlugLevel | kRsenLevel)) | (g_cable.plugged ? kHotPlugLevel : 0) |
                           (g_cable.rsen ? kRsenLevel : 0));
        }
        return regs_[offset];
    }
    void written(uint8_t offset, uint8_t value) override {
        if (offset == kStatus) g_cable.status.fetch_and(uint8_t(~value));
        if (offset == kCecStatus) g_line.status.fetch_and(uint8_t(~value));
        if (offset == kSegment) fetch(value);
    }

private:
    static void fetch(uint8_t segment) {
        std::vector<uint8_t> bytes;
        {
            std::lock_guard<sys::Mutex> guard(g_cable.mutex);
            if (!g_cable.plugged || !g_cable.ddc_answers) return;
            ++g_cable.fetches;
            bytes.assign(256, 0xFF);  // past the sink's blocks the bus reads high
            for (size_t i = 0; i < 256; ++i) {
                size_t at = size_t(segment) * 256 + i;
                if (at < g_cable.edid.size()) bytes[i] = g_cable.edid[at];
            }
        }
        for (size_t i = 0; i < 256; ++i) g_ddc.set(uint8_t(i), bytes[i]);
        g_cable.status.fetch_or(kDdcDone);
    }
};


bool line_acks(uint8_t destination) {
    if (destination == 0x0F || (destination == 0 && g_line.tv_present)) return true;
    for (uint8_t h : g_line.holders)
        if (h == destination) return true;
    return false;
}


// The TV's answers to what the camera sends it, the frame ending at `end`.
void tv_hears(const std::vector<uint8_t>& frame, int64_t end) {
    if (frame.size() < 2 || (frame[0] & 0x0F) != 0) return;
    uint8_t to = uint8_t(frame[0] >> 4);
    uint8_t opcode = frame[1];
    if (opcode == 0x44 && frame.size() >= 3 && frame[2] == 0x40 && g_line.tv_power == 1) {
        g_line.tv_power = 2;  // the power key wakes it, which takes three seconds
        g_line.tv_on_at = sys::monotonic_ns() + g_line.tv_wake_ns;
    }
    if ((opcode == 0x04 || opcode == 0x0D) && g_line.tv_power == 2 && sys::monotonic_ns() >= g_line.tv_on_at) g_line.tv_power = 0;
    if (g_line.tv_power == 2 && sys::monotonic_ns() >= g_line.tv_on_at) g_line.tv_power = 0;
    int64_t due = end + kTvAnswerNs;
    if (opcode == 0x8F && g_line.tv_answers)
        g_line.pending.push_back({due, {uint8_t(0x00 | to), 0x90, uint8_t(g_line.tv_power)}});
    if (opcode == 0x83 && g_line.tv_answers) g_line.pending.push_back({due, {0x0F, 0x84, 0x00, 0x00, 0x00}});
}

class CecPage : public Page {
public:
    void receive(const std::vector<uint8_t>& frame) {
        std::lock_guard<sys::Mutex> page_guard(target_mutex());
        std::lock_guard<sys::Mutex> guard(g_line.mutex);
        g_line.pending.push_back({sys::monotonic_ns(), frame});
        deliver();
    }
    // A reading of the interrupt status: what has become due arrives first.
    void due() {
        std::lock_guard<sys::Mutex> page_guard(target_mutex());
        std::lock_guard<sys::Mutex> guard(g_line.mutex);
        deliver();
    }
    // What has become due on the line (lock held): the camera's send ends with its status
    // bits; a TV frame that has ended reaches the receive buffer; the next pending frame
    // goes onto the wire once the buffer is free and the line has been free for the TV's
    // signal free time. A frame may have started before this look (the status is read in
    // ticks): nothing else can have used the line since, or its end would be later.
    void deliver() {
        const int64_t now = sys::monotonic_ns();
        if (g_line.sending && now >= g_line.send_end) {
            g_line.sending = false;
            g_line.status.fetch_or(g_line.send_bits);
        }
        if (g_line.incoming && now >= g_line.incoming_end) {
            const std::vector<uint8_t>& frame = g_line.incoming_frame;
            for (size_t i = 0; i < frame.size() && i < 16; ++i) regs_[0x15 + i] = frame[i];
            regs_[0x25] = uint8_t(frame.size());
            g_line.incoming = false;
            g_line.buffer_full = true;
            g_line.status.fetch_or(kCecReceived);
        }
        if (g_line.incoming || g_line.buffer_full || g_line.pending.empty()) return;
        const int64_t free_ns = g_line.last_from_tv ? kTvFreeAfterOwnNs : kTvFreeAfterOtherNs;
        const int64_t start = std::max(g_line.pending.front().first, g_line.end_at + free_ns);
        if (start > now) return;
        std::vector<uint8_t> frame = std::move(g_line.pending.front().second);
        g_line.pending.pop_front();
        g_line.end_at = start + frame_ns(frame.size());
        g_line.last_from_tv = true;
        g_line.frames.push_back({start, frame, true, camera_acks(frame[0] & 0x0F)});
        g_line.incoming = true;
        g_line.incoming_end = g_line.end_at;
        g_line.incoming_frame = std::move(frame);
        deliver();  // it may have ended already
    }

protected:
    void written(uint8_t offset, uint8_t value) override {
        std::lock_guard<sys::Mutex> guard(g_line.mutex);
        if (offset == 0x11 && (value & 1)) send();
        if (offset == 0x26 && (value & 1)) {
            g_line.buffer_full = false;
            deliver();
        }
    }

private:
    // The controller acknowledges a direct frame to the logical address it was given
    // (7827[6:4] on, 7828[3:0] the address).
    bool camera_acks(uint8_t destination) const {
        return destination != 0x0F && ((regs_[0x27] >> 4) & 7) != 0 && destination == (regs_[0x28] & 0x0F);
    }
    // The frame starts once the line is idle, and its status shows when it has ended.
    void send() {
        regs_[0x11] &= uint8_t(~1);
        if (g_line.hold) return;
        int length = regs_[0x10] & 0x1F;
        if (length < 1 || length > 16) return;
        deliver();  // a frame of the TV's that was due is on the wire first
        std::vector<uint8_t> frame(regs_, regs_ + length);
        uint8_t destination = frame[0] & 0x0F;
        const int64_t start = std::max(sys::monotonic_ns(), g_line.end_at);
        g_line.end_at = start + frame_ns(frame.size());
        g_line.last_from_tv = false;
        g_line.sending = true;
        g_line.send_end = g_line.end_at;
        if (g_line.send_errors > 0) {  // the frame broke off: nobody took it
            g_line.send_errors--;
            g_line.frames.push_back({start, frame, false, false});
            g_line.send_bits = kCecError;
            return;
        }
        bool acked = line_acks(destination);
        g_line.frames.push_back({start, frame, false, destination == 0x0F ? false : acked});
        g_line.send_bits = acked ? kCecAck : kCecNack;
        if (acked) tv_hears(frame, g_line.end_at);
        deliver();
    }
};

Page& g_packet = *new Page;
Page& g_deint = *new Page;
CecPage& g_cec = *new CecPage;
MainPage& g_main = *new MainPage;

void cec_due() { g_cec.due(); }
Page* const g_pages[sizeof kPages] = {&g_packet, &g_main, &g_cec, &g_deint, &g_ddc};

Page* page(uint16_t address) {
    for (size_t i = 0; i < sizeof kPages; ++i)
        if (kPages[i] == (address >> 8)) return g_pages[i];
    return nullptr;
}

}  // namespace

void install(uint8_t generation) {
    for (size_t i = 0; i < sizeof kPages; ++i) {
        g_pages[i]->clear();
        i2c::attach(uint8_t(kPages[i] >> 1), g_pages[i]);
    }
    {
        std::lock_guard<sys::Mutex> guard(g_cable.mutex);
        g_cable.plugged = g_cable.rsen = false;
        g_cable.edid.clear();
        g_cable.fetches = 0;
        g_cable.ddc_answers = true;
        g_cable.status = 0;
    }
    {
        std::lock_guard<sys::Mutex> guard(g_line.mutex);
        g_line.status = 0;
        g_line.holders.clear();
        g_line.tv_power = 0;
        g_line.tv_wake_ns = 3000000000LL;
        g_line.tv_answers = true;
        g_line.tv_present = true;
        g_line.hold = false;
        g_line.send_errors = 0;
        g_line.pending.clear();
        g_line.buffer_full = false;
        g_line.frames.clear();
        g_line.end_at = 0;
        g_line.last_from_tv = false;
        g_line.incoming = false;
        g_line.incoming_frame.clear();
        g_line.sending = false;
        g_line.send_bits = 0;
    }
    for (const auto& d : hdmi_power_on_values) set_reg(d.address, d.value);
    set_reg(0x7200, generation);
}

void sink_plug(const std::vector<uint8_t>& edid) {
    std::lock_guard<sys::Mutex> guard(g_cable.mutex);
    g_cable.edid = edid;
    if (!g_cable.plugged) g_cable.status.fetch_or(kHotPlugChange);
    g_cable.plugged = true;
}

void sink_unplug() {
    std::lock_guard<sys::Mutex> guard(g_cable.mutex);
    if (g_cable.plugged) g_cable.status.fetch_or(kHotPlugChange);
    if (g_cable.rsen) g_cable.status.fetch_or(kRsenChange);
    g_cable.plugged = g_cable.rsen = false;
}

void sink_rsen(bool on) {
    std::lock_guard<sys::Mutex> guard(g_cable.mutex);
    on = on && g_cable.plugged;  // no receiver to sense without a sink
    if (on != g_cable.rsen) g_cable.status.fetch_or(kRsenChange);
    g_cable.rsen = on;
}

bool sink_plugged() {
    std::lock_guard<sys::Mutex> guard(g_cable.mutex);
    return g_cable.plugged;
}

void sink_ddc_answers(bool on) {
    std::lock_guard<sys::Mutex> guard(g_cable.mutex);
    g_cable.ddc_answers = on;
}

int ddc_fetches() {
    std::lock_guard<sys::Mutex> guard(g_cable.mutex);
    return g_cable.fetches;
}

uint8_t reg(uint16_t address) {
    if (address == 0x7200 + kStatus) return g_cable.status.load();
    if (address == 0x7200 + kLevels) {
        std::lock_guard<sys::Mutex> guard(g_cable.mutex);
        return uint8_t((g_main.get(kLevels) & ~(kHotPlugLevel | kRsenLevel)) | (g_cable.plugged ? kHotPlugLevel : 0) |
                       (g_cable.rsen ? kRsenLevel : 0));
    }
    Page* p = page(address);
    return p != nullptr ? p->get(uint8_t(address)) : 0;
}

void set_reg(uint16_t address, uint8_t value) {
    if (Page* p = page(address)) p->set(uint8_t(address), value);
}

}  // namespace sim::hdmi

namespace sim::hdmi {

void cec_holders(const std::vector<uint8_t>& logical) {
    std::lock_guard<sys::Mutex> guard(g_line.mutex);
    g_line.holders = logical;
}

void tv_power(int status) {
    std::lock_guard<sys::Mutex> guard(g_line.mutex);
    g_line.tv_power = status;
}

void tv_wake_time(int64_t ms) {
    std::lock_guard<sys::Mutex> guard(g_line.mutex);
    g_line.tv_wake_ns = ms * 1000000;
}

void tv_answers(bool on) {
    std::lock_guard<sys::Mutex> guard(g_line.mutex);
    g_line.tv_answers = on;
}

void tv_present(bool on) {
    std::lock_guard<sys::Mutex> guard(g_line.mutex);
    g_line.tv_present = on;
}

void cec_send_errors(int count) {
    std::lock_guard<sys::Mutex> guard(g_line.mutex);
    g_line.send_errors = count;
}

void cec_hold(bool on) {
    std::lock_guard<sys::Mutex> guard(g_line.mutex);
    g_line.hold = on;
}

void tv_send(const std::vector<uint8_t>& frame) {
    if (frame.empty() || frame.size() > 16) return;
    g_cec.receive(frame);
}

std::vector<LineFrame> cec_frames() {
    std::lock_guard<sys::Mutex> guard(g_line.mutex);
    return g_line.frames;
}

void cec_clear_frames() {
    std::lock_guard<sys::Mutex> guard(g_line.mutex);
    g_line.frames.clear();
}

// The store format of the pin analyser: six comment lines, then one "seconds.nanoseconds
// level" line per edge, and the line's level once more at the end of each frame's last
// bit period, where the analyser starts counting the signal free time.
bool cec_trace(const std::string& path) {
    std::vector<LineFrame> frames = cec_frames();
    std::sort(frames.begin(), frames.end(), [](const LineFrame& a, const LineFrame& b) { return a.start < b.start; });
    FILE* f = sys::create_file(path);
    if (!f) return false;
    int64_t origin = frames.empty() ? 0 : frames.front().start - 10000000;
    if (origin < 0) origin = 0;
    auto edge = [&](int64_t t, int level) {
        std::fprintf(f, "%lld.%09lld %d\n", (long long)(t / 1000000000), (long long)(t % 1000000000), level);
    };
    std::fprintf(f, "# cec-ctl --store-pin\n# version 1\n");
    std::fprintf(f, "# start_monotonic %lld.%09lld\n", (long long)(origin / 1000000000), (long long)(origin % 1000000000));
    std::fprintf(f, "# start_timeofday 0.000000\n# log_addr_mask 0x0000\n# phys_addr f.f.f.f\n");
    edge(origin, 1);
    for (const LineFrame& fr : frames) {
        int64_t t = fr.start;
        edge(t, 0);
        edge(t + 3700000, 1);
        t += 4500000;
        for (size_t i = 0; i < fr.bytes.size(); ++i) {
            bool eom = i + 1 == fr.bytes.size();
            bool direct = (fr.bytes[0] & 0x0F) != 0x0F;
            // A direct frame's follower pulls the ack bit low; a broadcast's stays high.
            bool ack_low = direct && fr.acked;
            for (int bit = 0; bit < 10; ++bit) {
                bool one = bit < 8 ? ((fr.bytes[i] >> (7 - bit)) & 1) : bit == 8 ? eom : !ack_low;
                edge(t, 0);
                edge(t + (one ? 600000 : 1500000), 1);
                t += 2400000;
            }
        }
        // The end of the last bit period: from here the line is free.
        edge(t, 1);
    }
    std::fclose(f);
    return true;
}

}  // namespace sim::hdmi
