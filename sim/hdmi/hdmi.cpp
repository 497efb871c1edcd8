#include "sim/hdmi/hdmi.h"

namespace sim::hdmi {

namespace {

constexpr uint8_t kPages[] = {0x70, 0x72, 0x78, 0x7C, 0x7E};

// Power-on values of the main registers and deinterlacer control (others read 0).
constexpr struct {
    uint16_t address;
    uint8_t value;
} kDefaults[] = {
    {0x720A, 0x41}, {0x720B, 0x0E}, {0x720C, 0xBC}, {0x720D, 0x18}, {0x7218, 0x46}, {0x7219, 0x62},
    {0x721A, 0x04}, {0x721B, 0xA8}, {0x721E, 0x1C}, {0x721F, 0x84}, {0x7220, 0x1C}, {0x7221, 0xBF},
    {0x7222, 0x04}, {0x7223, 0xA8}, {0x7224, 0x1E}, {0x7225, 0x70}, {0x7226, 0x02}, {0x7227, 0x1E},
    {0x722A, 0x04}, {0x722B, 0xA8}, {0x722C, 0x08}, {0x722D, 0x12}, {0x722E, 0x1B}, {0x722F, 0xAC},
    {0x723B, 0x80}, {0x7241, 0x50}, {0x7242, 0x80}, {0x7244, 0x79}, {0x724A, 0x80}, {0x7294, 0xC0},
    {0x7298, 0x0B}, {0x729C, 0x5A}, {0x729D, 0x60}, {0x72A2, 0x80}, {0x72A3, 0x80}, {0x72A4, 0x08},
    {0x72AF, 0x04}, {0x72C9, 0x03}, {0x72DE, 0x10}, {0x72E4, 0x28}, {0x72E6, 0xFF}, {0x72EB, 0x46},
    {0x72FA, 0x3D}, {0x7C1E, 0x40},
};

class Page : public i2c::RegisterTarget {
public:
    void clear() {
        for (int i = 0; i < 256; ++i) set(uint8_t(i), 0);
    }
};

Page g_pages[sizeof kPages];

Page* page(uint16_t address) {
    for (size_t i = 0; i < sizeof kPages; ++i)
        if (kPages[i] == (address >> 8)) return &g_pages[i];
    return nullptr;
}

}  // namespace

void install(uint8_t generation) {
    for (size_t i = 0; i < sizeof kPages; ++i) {
        g_pages[i].clear();
        i2c::attach(uint8_t(kPages[i] >> 1), &g_pages[i]);
    }
    for (const auto& d : kDefaults) set_reg(d.address, d.value);
    set_reg(0x7200, generation);
}

uint8_t reg(uint16_t address) {
    Page* p = page(address);
    return p != nullptr ? p->get(uint8_t(address)) : 0;
}

void set_reg(uint16_t address, uint8_t value) {
    if (Page* p = page(address)) p->set(uint8_t(address), value);
}

}  // namespace sim::hdmi
