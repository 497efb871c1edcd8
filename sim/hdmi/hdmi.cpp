#include "sim/hdmi/hdmi.h"

#include "drivers/avlink/hdmi_power_on.h"

#include <atomic>
#include <mutex>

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

class Page : public i2c::RegisterTarget {
public:
    void clear() {
        for (int i = 0; i < 256; ++i) set(uint8_t(i), 0);
    }
};

// The sink and what the transmitter sees of it; guarded by its own lock (taken inside a
// page's lock, never the other way round).
struct Cable {
    std::mutex mutex;
    bool plugged = false;
    bool rsen = false;
    std::vector<uint8_t> edid;
    std::atomic<uint8_t> status{0};
    int fetches = 0;
    bool ddc_answers = true;
};
Cable g_cable;

Page g_ddc;

class MainPage : public Page {
protected:
    uint8_t value_read(uint8_t offset) override {
        if (offset == kStatus) return g_cable.status.load();
        if (offset == kLevels) {
            std::lock_guard<std::mutex> guard(g_cable.mutex);
            return uint8_t((regs_[offset] & ~(kHotPlugLevel | kRsenLevel)) | (g_cable.plugged ? kHotPlugLevel : 0) |
                           (g_cable.rsen ? kRsenLevel : 0));
        }
        return regs_[offset];
    }
    void written(uint8_t offset, uint8_t value) override {
        if (offset == kStatus) g_cable.status.fetch_and(uint8_t(~value));
        if (offset == kSegment) fetch(value);
    }

private:
    static void fetch(uint8_t segment) {
        std::vector<uint8_t> bytes;
        {
            std::lock_guard<std::mutex> guard(g_cable.mutex);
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

Page g_packet, g_cec, g_deint;
MainPage g_main;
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
        std::lock_guard<std::mutex> guard(g_cable.mutex);
        g_cable.plugged = g_cable.rsen = false;
        g_cable.edid.clear();
        g_cable.fetches = 0;
        g_cable.ddc_answers = true;
        g_cable.status = 0;
    }
    for (const auto& d : hdmi_power_on_values) set_reg(d.address, d.value);
    set_reg(0x7200, generation);
}

void sink_plug(const std::vector<uint8_t>& edid) {
    std::lock_guard<std::mutex> guard(g_cable.mutex);
    g_cable.edid = edid;
    if (!g_cable.plugged) g_cable.status.fetch_or(kHotPlugChange);
    g_cable.plugged = true;
}

void sink_unplug() {
    std::lock_guard<std::mutex> guard(g_cable.mutex);
    if (g_cable.plugged) g_cable.status.fetch_or(kHotPlugChange);
    if (g_cable.rsen) g_cable.status.fetch_or(kRsenChange);
    g_cable.plugged = g_cable.rsen = false;
}

void sink_rsen(bool on) {
    std::lock_guard<std::mutex> guard(g_cable.mutex);
    on = on && g_cable.plugged;  // no receiver to sense without a sink
    if (on != g_cable.rsen) g_cable.status.fetch_or(kRsenChange);
    g_cable.rsen = on;
}

bool sink_plugged() {
    std::lock_guard<std::mutex> guard(g_cable.mutex);
    return g_cable.plugged;
}

void sink_ddc_answers(bool on) {
    std::lock_guard<std::mutex> guard(g_cable.mutex);
    g_cable.ddc_answers = on;
}

int ddc_fetches() {
    std::lock_guard<std::mutex> guard(g_cable.mutex);
    return g_cable.fetches;
}

uint8_t reg(uint16_t address) {
    if (address == 0x7200 + kStatus) return g_cable.status.load();
    if (address == 0x7200 + kLevels) {
        std::lock_guard<std::mutex> guard(g_cable.mutex);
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
