// The key-scan map the companion writes: where each key, dial and switch sits per body
// variant, read back the way the camera's decoders read the map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/capture/rec_expo.h"
#include "app/extif/extif_haif.h"
#include "sim/companion/keyscan.h"

namespace {

using sim::keyscan::keyscan_apply_dial_record;
using sim::keyscan::keyscan_init;
using sim::keyscan::keyscan_set_dial;
using sim::keyscan::keyscan_set_key;

struct KeyCase {
    const char* key;
    int variant;
    int byte;
    int bit;
    bool active_low;
};

// Bits as the camera's key decoders read them ("!b.n" active low, "b.n" active high).
const KeyCase kKeyCases[] = {
    {"play", 0, 31, 1, true},      {"play", 2, 28, 1, true},      {"menu", 2, 29, 4, true},
    {"del", 0, 30, 0, true},       {"del", 1, 28, 0, true},       {"evf", 1, 31, 3, true},
    {"vg_exp_bias", 2, 35, 6, true}, {"up", 0, 29, 0, true},      {"left", 1, 28, 5, true},
    {"right", 2, 28, 6, true},     {"S2", 0, 33, 7, true},        {"S1", 2, 33, 6, true},
    {"FH", 1, 120, 6, false},      {"FLASH_DOWN", 2, 33, 1, false}, {"AF(ENTER)", 0, 29, 4, true},
    {"enter", 1, 28, 7, true},     {"af", 2, 28, 7, true},        {"MOVIE", 2, 29, 6, true},
    {"LENS_PORT", 0, 121, 4, false}, {"LV_OVF_Change", 2, 33, 5, false}, {"Media_Change", 2, 34, 3, false},
    {"GPS", 1, 32, 7, true},       {"Lens_AF_MF_CHANGE", 0, 120, 2, true},
};

class Keys : public ::testing::TestWithParam<KeyCase> {};
// Named "<key>_variant<n>", with the characters a test name cannot hold dropped.
std::string key_case_name(const ::testing::TestParamInfo<KeyCase>& info) {
    std::string name;
    for (const char* c = info.param.key; *c != '\0'; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c)) || *c == '_') name += *c;
    }
    return name + "_variant" + std::to_string(info.param.variant);
}
INSTANTIATE_TEST_SUITE_P(ByVariant, Keys, ::testing::ValuesIn(kKeyCases), key_case_name);

TEST_P(Keys, PressAndReleaseMoveOnlyTheKeysBit) {
    const KeyCase& c = GetParam();
    uint8_t map[372];
    keyscan_init(map);
    uint8_t released[372];
    std::memcpy(released, map, sizeof map);
    auto bit = [&](const uint8_t* m) { return (m[c.byte] >> c.bit) & 1; };
    EXPECT_EQ(bit(map), c.active_low ? 1 : 0) << "released at power-on";
    std::string error;
    ASSERT_TRUE(keyscan_set_key(map, c.variant, c.key, "on", &error)) << error;
    EXPECT_EQ(bit(map), c.active_low ? 0 : 1);
    map[c.byte] ^= static_cast<uint8_t>(1u << c.bit);
    // The half press's AF result (bytes 114-119) is the next test's.
    if (std::string(c.key) == "S1") std::memcpy(map + 114, released + 114, 6);
    EXPECT_EQ(std::memcmp(map, released, sizeof map), 0) << "another byte changed";
    ASSERT_TRUE(keyscan_set_key(map, c.variant, c.key, "on", &error));
    ASSERT_TRUE(keyscan_set_key(map, c.variant, c.key, "off", &error));
    EXPECT_EQ(std::memcmp(map, released, sizeof map), 0);
}

// The keys the map shows held are the keys pressed, by their names (the second spelling
// where a key has one), switch keys on among them; released, they are gone.
TEST(KeyScan, PressedKeysAreReadBackFromTheMap) {
    uint8_t map[372];
    keyscan_init(map);
    const std::vector<std::string> at_power_on = sim::keyscan::keyscan_pressed_keys(map, 1);
    std::string error;
    for (const char* key : {"menu", "AF(ENTER)", "S1", "GPS"}) ASSERT_TRUE(keyscan_set_key(map, 1, key, "on", &error)) << error;
    std::vector<std::string> held = sim::keyscan::keyscan_pressed_keys(map, 1);
    for (const char* key : {"menu", "ENTER", "S1", "GPS"})
        EXPECT_EQ(std::count(held.begin(), held.end(), key), 1) << key;
    EXPECT_EQ(held.size(), at_power_on.size() + 4);
    for (const char* key : {"menu", "ENTER", "S1", "GPS"}) ASSERT_TRUE(keyscan_set_key(map, 1, key, "off", &error)) << error;
    EXPECT_EQ(sim::keyscan::keyscan_pressed_keys(map, 1), at_power_on);
    EXPECT_TRUE(sim::keyscan::keyscan_pressed_keys(map, 7).empty()) << "no such body";
}

// A half press reports the centre in focus in both AF layouts: type 1 and state 1 in byte 117,
// the contrast layout's 13th point (bit 12 of bytes 114-116), the phase layout's first (bit 0
// of bytes 118-119); the release clears the result.
TEST(KeyScan, AHalfPressReportsTheCentreInFocus) {
    for (int variant = 0; variant < 3; ++variant) {
        uint8_t map[372];
        keyscan_init(map);
        std::string error;
        ASSERT_TRUE(keyscan_set_key(map, variant, "S1", "on", &error)) << error;
        const std::vector<uint8_t> focused = {0x00, 0x10, 0x00, 0x05, 0x01, 0x00};
        EXPECT_EQ(std::vector<uint8_t>(map + 114, map + 120), focused) << variant;
        ASSERT_TRUE(keyscan_set_key(map, variant, "S1", "off", &error)) << error;
        EXPECT_EQ(std::vector<uint8_t>(map + 114, map + 120), std::vector<uint8_t>(6, 0)) << variant;
    }
}

struct RefusedCase {
    const char* name;
    int variant;
    const char* reason;
};

TEST(KeyScan, KeysTheBodyDoesNotHaveAreRefused) {
    const RefusedCase cases[] = {
        {"disp", 0, "not on body variant 0"},  {"evf", 2, "not on body variant 2"},
        {"PRESET", 1, "not on body variant 1"}, {"shutter", 1, "unknown key shutter"},
        {"play", 3, "no key layout for body variant 3"},
    };
    for (const RefusedCase& c : cases) {
        uint8_t map[372];
        keyscan_init(map);
        std::string error;
        EXPECT_FALSE(keyscan_set_key(map, c.variant, c.name, "on", &error)) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

struct DialCase {
    int variant;
    const char* name;
    const char* position;
    int byte;
    uint8_t mask;
    uint8_t value;  // of the masked bits afterwards; 0xFF: refused
};

TEST(KeyScan, DialsAndSwitchesAsTheCameraReadsThem) {
    const DialCase cases[] = {
        {1, "mode", "5", 32, 0x0F, 3},        {2, "mode", "5", 32, 0x0F, 8},
        {2, "mode", "0", 32, 0x0F, 13},       {1, "mode", "6", 32, 0x0F, 0xFF},
        {0, "mode", "0", 32, 0x0F, 0xFF},     {1, "command", "+3", 39, 0xFF, 3},
        {0, "command", "+3", 39, 0xFF, 253},  {1, "command", "-2", 39, 0xFF, 254},
        {1, "main", "off", 33, 0x01, 1},      {1, "main", "on", 33, 0x01, 0},
        {1, "dc", "on", 34, 0x20, 0},         {1, "eye", "on", 38, 0x01, 1},
        {2, "eye", "on", 38, 0x01, 0xFF},     {1, "direction", "2", 41, 0x03, 2},
        {1, "direction", "4", 41, 0x03, 0xFF}, {2, "LV_OVF_Change", "on", 33, 0x20, 0x20},
        {1, "LV_OVF_Change", "on", 33, 0x20, 0},  {1, "LV_OVF_Change", "off", 33, 0x20, 0x20},
        {1, "zoom", "1", 0, 0, 0xFF},         {1, "main", "sideways", 33, 0x01, 0xFF},
    };
    for (const DialCase& c : cases) {
        uint8_t map[372];
        keyscan_init(map);
        std::string error;
        bool ok = keyscan_set_dial(map, c.variant, c.name, c.position, &error);
        std::string what = std::string(c.name) + " " + c.position + " on variant " + std::to_string(c.variant);
        if (c.value == 0xFF) {
            EXPECT_FALSE(ok) << what;
            EXPECT_FALSE(error.empty()) << what;
        } else {
            ASSERT_TRUE(ok) << what << ": " << error;
            EXPECT_EQ(map[c.byte] & c.mask, c.value) << what;
        }
    }
}

TEST(KeyScan, TheClockIsStampedAsYearWithin2000) {
    uint8_t map[372];
    keyscan_init(map);
    map[22] = 1;
    // 2026-12-15 04:41:48 UTC
    sim::keyscan::keyscan_stamp_clock(map, int64_t{1797309708} * 1000000000);
    const uint8_t expected[] = {26, 12, 15, 4, 41, 48, 0};
    EXPECT_EQ(std::memcmp(map + 16, expected, sizeof expected), 0);
}

// Capture control's dial record moves the metered exposure a third of a stop a step (the
// raw bytes count twelfths), within the lens's and the shutter's ends; the shift moves both.
TEST(KeyScan, TheDialRecordMovesTheMeteredExposure) {
    constexpr int kShutter0 = REC_EXPO_RAW_BASE + 12 * REC_EXPO_RAW_PER_STOP;  // 1/125 s
    constexpr int kAperture0 = REC_EXPO_RAW_BASE + 5 * REC_EXPO_RAW_PER_STOP;  // F5.6
    const struct {
        uint8_t byte5;
        int shutter, aperture;
        bool changed;
    } kCases[] = {
        {0x22, kShutter0 + 8, kAperture0, true},          // two steps faster
        {0x1A, kShutter0 - 4, kAperture0, true},          // one step slower
        {0x31, kShutter0, kAperture0 + 12, true},         // three steps smaller
        {0x13, kShutter0 + 4, kAperture0 - 4, true},      // shifted: faster and wider
        {0xF9, kShutter0, REC_EXPO_RAW_BASE, true},       // fifteen steps wider: F1.0 at most
        {0x20, kShutter0, kAperture0, false},             // no code
        {0x00 | 2, kShutter0, kAperture0, false},         // no step
    };
    for (const auto& c : kCases) {
        uint8_t map[EXTIF_HAIF_MAP_SIZE] = {};
        keyscan_init(map);
        EXPECT_EQ(keyscan_apply_dial_record(map, c.byte5), c.changed) << int(c.byte5);
        EXPECT_EQ(map[EXTIF_HAIF_AVTV_SHUTTER_BYTE], c.shutter) << int(c.byte5);
        EXPECT_EQ(map[EXTIF_HAIF_AVTV_APERTURE_BYTE], c.aperture) << int(c.byte5);
    }
    uint8_t map[EXTIF_HAIF_MAP_SIZE] = {};
    keyscan_init(map);
    for (int i = 0; i < 5; ++i) keyscan_apply_dial_record(map, 0xF2);
    EXPECT_EQ(map[EXTIF_HAIF_AVTV_SHUTTER_BYTE], REC_EXPO_RAW_BASE + 18 * REC_EXPO_RAW_PER_STOP) << "1/8000 s at most";
    EXPECT_FALSE(keyscan_apply_dial_record(map, 0x12));
}

}  // namespace
