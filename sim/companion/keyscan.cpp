#include "sim/companion/keyscan.h"

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "app/capture/rec_cam_shared.h"
#include "app/extif/extif_haif.h"

namespace sim::keyscan {

namespace {

constexpr KeyBit kNone = {-1, 0, false};
constexpr KeyBit low(int byte, int bit) { return {static_cast<int16_t>(byte), static_cast<uint8_t>(bit), true}; }
constexpr KeyBit high(int byte, int bit) { return {static_cast<int16_t>(byte), static_cast<uint8_t>(bit), false}; }

struct KeyRow {
    const char* name;
    const char* alias;  // a second spelling, or null
    KeyBit by_variant[kVariants];
};

// The keys of the four key arrays the camera decodes from the map, with their bits per
// body variant. Switch keys are "pressed" when on.
const KeyRow kKeys[] = {
    // normal keys
    {"play", nullptr, {low(31, 1), low(31, 1), low(28, 1)}},
    {"menu", nullptr, {low(31, 0), low(31, 0), low(29, 4)}},
    {"disp", nullptr, {kNone, kNone, low(29, 3)}},
    {"del", nullptr, {low(30, 0), low(28, 0), low(28, 0)}},
    {"exp_bias", nullptr, {kNone, low(28, 2), low(29, 5)}},
    {"func", nullptr, {kNone, low(31, 6), low(28, 2)}},
    {"drive", nullptr, {kNone, kNone, low(31, 7)}},
    {"iso", nullptr, {kNone, kNone, low(31, 6)}},
    {"vg_exp_bias", nullptr, {kNone, kNone, low(35, 6)}},
    {"evf", nullptr, {kNone, low(31, 3), kNone}},
    // cursor keys
    {"up", nullptr, {low(29, 0), low(28, 3), low(28, 3)}},
    {"down", nullptr, {low(29, 2), low(28, 4), low(28, 4)}},
    {"right", nullptr, {low(29, 3), low(28, 6), low(28, 6)}},
    {"left", nullptr, {low(29, 1), low(28, 5), low(28, 5)}},
    // switch keys
    // "on" is the finder position on both bodies that have the switch.
    {"LV_OVF_Change", nullptr, {kNone, low(33, 5), high(33, 5)}},
    {"AF_MF_Change", nullptr, {kNone, low(31, 2), low(33, 4)}},
    {"Media_Change", nullptr, {kNone, kNone, high(34, 3)}},
    {"Lens_AF_MF_CHANGE", nullptr, {low(120, 2), low(120, 2), low(120, 2)}},
    {"GPS", nullptr, {kNone, low(32, 7), kNone}},
    // capture keys
    {"S2", nullptr, {low(33, 7), low(33, 7), low(33, 7)}},
    {"S1", nullptr, {low(33, 6), low(33, 6), low(33, 6)}},
    {"AEL", nullptr, {kNone, low(28, 1), low(29, 7)}},
    {"VG_AEL", nullptr, {kNone, kNone, low(35, 7)}},
    {"FH", nullptr, {high(120, 6), high(120, 6), high(120, 6)}},
    {"T_LIFT", nullptr, {kNone, low(31, 5), low(34, 4)}},
    {"DIGITAL_TELECON", nullptr, {kNone, kNone, kNone}},
    {"FLASH_DOWN", nullptr, {kNone, high(33, 1), high(33, 1)}},
    {"FLASH_POPUP", nullptr, {kNone, low(33, 4), low(34, 7)}},
    {"LV_CHANGE", nullptr, {kNone, kNone, low(34, 6)}},
    {"PRESET", nullptr, {kNone, kNone, kNone}},
    {"LENS_LOCK", nullptr, {low(33, 2), low(33, 2), low(33, 2)}},
    {"VG_S1", nullptr, {kNone, kNone, low(35, 5)}},
    {"AF(ENTER)", "ENTER", {low(29, 4), low(28, 7), low(28, 7)}},
    {"MOVIE", nullptr, {low(31, 7), low(31, 7), low(29, 6)}},
    {"PV", nullptr, {kNone, low(31, 4), low(31, 4)}},
    {"LENS_PORT", nullptr, {high(121, 4), high(121, 4), high(121, 4)}},
};

// Raw mode-dial positions (byte 32 bits 0-3) to the position the camera reads; 255: none.
const uint8_t kModeDial[kVariants][16] = {
    {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255},
    {255, 15, 255, 5, 255, 12, 255, 14, 255, 13, 255, 4, 1, 0, 2, 3},
    {255, 255, 255, 255, 255, 255, 255, 255, 5, 1, 15, 2, 4, 0, 12, 3},
};
constexpr uint8_t kModeDialPowerOn = 13;  // position 0 on variants 1 and 2

// Single-bit switches that are not keys of the arrays: {name, byte, bit, bit value when on}.
struct SwitchRow {
    const char* name;
    int16_t byte;
    uint8_t bit;
    uint8_t on_value;
    int only_variant;  // -1: every variant
};
const SwitchRow kSwitches[] = {
    {"main", 33, 0, 0, -1},  // the main switch reads 0 when on
    {"dc", 34, 5, 0, -1},    // DC jack: 0 while connected
    {"eye", 38, 0, 1, 1},    // eye sensor
};

constexpr uint16_t kAfCentre = 639;  // the AF position's sensor coordinates run 0..1279 on both axes

// Byte offsets of the map.
constexpr int kClock = 16;          // year within 2000, month, day, hour, minute, second
constexpr int kClockNotSet = 22;    // bit 0
constexpr int kModeDialByte = 32;
constexpr int kCommandDial = 39;
constexpr int kDirection = 41;
constexpr int kStabiliser = 48;          // shake warning bit 7, scale bits 3-5
constexpr int kAfIlluminatorByte = 104, kAfIlluminatorBit = 6;  // the AF illuminator lit
constexpr int kMeteredDifference = 78;   // the first normal indicator byte
constexpr int kMeteredCentre = 128;
constexpr int kBatteryStatus = 57;
constexpr int kBattery1Info = 58;
constexpr int kBattery1Level = 59;
constexpr int kBattery2Info = 60;
constexpr int kBattery2Level = 61;
// The AF result of a half press: the contrast layout's point word (bytes 114-116, and bit 7
// of byte 117 for its 25th point), the type and state (byte 117 bits 2-4 and 0-1, shared by
// both layouts) and the phase layout's point word (bytes 118-119) of its 15 points.
constexpr int kContrastPoints = 114;
constexpr int kAfTypeState = 117;
constexpr int kPhasePoints = 118;
constexpr uint8_t kAfInFocus = 1 << 2 | 1;  // type 1 (in focus), state 1
constexpr int kImagerTemp = 359;    // low, high
constexpr int kMotorTemp = 361;
// The thermistor's raw value at about 25 degrees Celsius.
constexpr uint16_t kRoomTemperatureRaw = 697;

bool same_name(const char* a, const std::string& b) { return a != nullptr && strcasecmp(a, b.c_str()) == 0; }

void set_bit(uint8_t* map, int byte, int bit, bool one) {
    if (one) {
        map[byte] = static_cast<uint8_t>(map[byte] | (1u << bit));
    } else {
        map[byte] = static_cast<uint8_t>(map[byte] & ~(1u << bit));
    }
}

bool parse_long(const std::string& text, long* out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text.c_str(), &end, 0);
    if (errno != 0 || end == nullptr || *end != '\0') return false;
    *out = v;
    return true;
}

// "on"/"1"/"pressed" and "off"/"0"/"released".
bool parse_state(const std::string& text, bool* on) {
    for (const char* t : {"on", "1", "pressed", "press", "down"}) {
        if (same_name(t, text)) return *on = true, true;
    }
    for (const char* t : {"off", "0", "released", "release", "up"}) {
        if (same_name(t, text)) return *on = false, true;
    }
    return false;
}

bool valid_variant(int variant, std::string* error) {
    if (variant >= 0 && variant < kVariants) return true;
    *error = "no key layout for body variant " + std::to_string(variant);
    return false;
}

}  // namespace

void keyscan_init(uint8_t* map) {
    std::memset(map, 0, 372);
    // Key bytes: the active-low bits read 1 while released; the active-high ones and the
    // main switch (on) read 0.
    std::memset(map + 28, 0xFF, 8);
    set_bit(map, 33, 0, false);
    set_bit(map, 33, 1, false);
    set_bit(map, 33, 5, false);
    set_bit(map, 34, 3, false);
    map[kModeDialByte] = static_cast<uint8_t>(0xF0 | kModeDialPowerOn);
    map[120] = 0x04;  // lens AF/MF switch released, FH off
    map[121] = 0x01;  // a lens of the first kind attached
    // The scene metered at power-on: 1/125 s (12 stops above 30 s) at F5.6 (5 stops above F1.0),
    // focused at the centre of the sensor (AF position, command 158; coordinates 0..1279).
    map[EXTIF_HAIF_AVTV_SHUTTER_BYTE] = REC_EXPO_RAW_BASE + 12 * REC_EXPO_RAW_PER_STOP;
    map[EXTIF_HAIF_AVTV_APERTURE_BYTE] = REC_EXPO_RAW_BASE + 5 * REC_EXPO_RAW_PER_STOP;
    map[kMeteredDifference] = kMeteredCentre;  // the exposure set is the one metered
    for (uint32_t axis = 0; axis < 2; ++axis) {
        map[EXTIF_HAIF_AF_POSITION_BYTE + 2 * axis] = static_cast<uint8_t>(kAfCentre & 0xFF);
        map[EXTIF_HAIF_AF_POSITION_BYTE + 2 * axis + 1] = static_cast<uint8_t>(kAfCentre >> 8);
    }
    map[kBatteryStatus] = 0;                  // charge full, no grip
    map[kBattery1Info] = 0x80 | 0x40 | 0x08 | 3;  // attached, in use, level checked, level 3
    map[kBattery1Level] = 100;
    map[kBattery2Info] = 0;
    map[kBattery2Level] = 255;                // none
    for (int at : {kImagerTemp, kMotorTemp}) {
        map[at] = static_cast<uint8_t>(kRoomTemperatureRaw & 0xFF);
        map[at + 1] = static_cast<uint8_t>(kRoomTemperatureRaw >> 8);
    }
}

void keyscan_stamp_clock(uint8_t* map, int64_t realtime_ns) {
    time_t seconds = static_cast<time_t>(realtime_ns / 1000000000);
    tm t{};
    gmtime_r(&seconds, &t);
    int year = t.tm_year + 1900 - 2000;
    map[kClock] = static_cast<uint8_t>(year < 0 ? 0 : year % 100);
    map[kClock + 1] = static_cast<uint8_t>(t.tm_mon + 1);
    map[kClock + 2] = static_cast<uint8_t>(t.tm_mday);
    map[kClock + 3] = static_cast<uint8_t>(t.tm_hour);
    map[kClock + 4] = static_cast<uint8_t>(t.tm_min);
    map[kClock + 5] = static_cast<uint8_t>(t.tm_sec);
    map[kClockNotSet] = 0;
}

void keyscan_mark_clock_unset(uint8_t* map) { map[kClockNotSet] |= 1; }

bool keyscan_find_key(const std::string& name, int variant, KeyBit* out, std::string* error) {
    if (!valid_variant(variant, error)) return false;
    for (const KeyRow& row : kKeys) {
        if (!same_name(row.name, name) && !same_name(row.alias, name) &&
            !(same_name("AF(ENTER)", row.name) && same_name("AF", name))) {
            continue;
        }
        if (row.by_variant[variant].byte < 0) {
            *error = "key " + name + " is not on body variant " + std::to_string(variant) + " (its keys: " +
                     keyscan_key_names(variant) + ")";
            return false;
        }
        *out = row.by_variant[variant];
        return true;
    }
    *error = "unknown key " + name + " (the keys of body variant " + std::to_string(variant) + ": " +
             keyscan_key_names(variant) + ")";
    return false;
}

std::string keyscan_key_names(int variant) {
    std::string names;
    if (variant < 0 || variant >= kVariants) return names;
    for (const KeyRow& row : kKeys) {
        if (row.by_variant[variant].byte < 0) continue;
        if (!names.empty()) names += ' ';
        names += row.name;
    }
    return names;
}

std::vector<std::string> keyscan_pressed_keys(const uint8_t* map, int variant) {
    std::vector<std::string> pressed;
    if (variant < 0 || variant >= kVariants) return pressed;
    for (const KeyRow& row : kKeys) {
        const KeyBit& key = row.by_variant[variant];
        if (key.byte < 0) continue;
        const bool one = (map[key.byte] >> key.bit & 1) != 0;
        if (one != key.active_low) pressed.push_back(row.alias != nullptr ? row.alias : row.name);
    }
    return pressed;
}

bool keyscan_set_key(uint8_t* map, int variant, const std::string& name, const std::string& state,
                     std::string* error) {
    bool down = false;
    if (!parse_state(state, &down)) {
        *error = "key state " + state + " is neither on nor off";
        return false;
    }
    KeyBit key{};
    if (!keyscan_find_key(name, variant, &key, error)) return false;
    set_bit(map, key.byte, key.bit, key.active_low ? !down : down);
    // A half press focuses on the subject at the centre: the middle point of either layout
    // (the contrast layout's 13th of 25, the phase layout's first of 15) in focus; the
    // release clears the result.
    if (same_name("S1", name)) {
        map[kAfTypeState] = static_cast<uint8_t>((map[kAfTypeState] & 0x40) | (down ? kAfInFocus : 0));
        map[kContrastPoints] = 0;
        map[kContrastPoints + 1] = down ? 0x10 : 0;
        map[kContrastPoints + 2] = 0;
        map[kPhasePoints] = down ? 0x01 : 0;
        map[kPhasePoints + 1] = 0;
    }
    return true;
}

bool keyscan_apply_dial_record(uint8_t* map, uint8_t byte5) {
    constexpr int kThird = REC_EXPO_RAW_PER_STOP / 3;
    constexpr int kApertureTop = REC_EXPO_RAW_BASE + 10 * REC_EXPO_RAW_PER_STOP;  // F32
    constexpr int kShutterTop = REC_EXPO_RAW_BASE + 18 * REC_EXPO_RAW_PER_STOP;   // 1/8000 s
    int steps = byte5 >> 4;
    if ((byte5 & 0x08) != 0) steps = -steps;
    auto move = [&](uint32_t at, int by, int top) {
        int value = std::clamp(map[at] + by * kThird, static_cast<int>(REC_EXPO_RAW_BASE), top);
        bool changed = value != map[at];
        map[at] = static_cast<uint8_t>(value);
        return changed;
    };
    bool changed = false;
    switch (byte5 & 0x07) {
        case 1: changed = move(EXTIF_HAIF_AVTV_APERTURE_BYTE, steps, kApertureTop); break;
        case 2: changed = move(EXTIF_HAIF_AVTV_SHUTTER_BYTE, steps, kShutterTop); break;
        case 3: {
            // The shift keeps the exposure: a faster shutter with a wider aperture.
            bool shutter = move(EXTIF_HAIF_AVTV_SHUTTER_BYTE, steps, kShutterTop);
            bool aperture = move(EXTIF_HAIF_AVTV_APERTURE_BYTE, -steps, kApertureTop);
            changed = shutter || aperture;
            break;
        }
        default: return false;
    }
    // The scene stays as metered at power-on: the first normal indicator byte tells how far the
    // exposure now set lies from it, 8 a third of a stop (a faster shutter or a smaller aperture
    // gives less light), 128 none.
    const int thirds = -((map[EXTIF_HAIF_AVTV_SHUTTER_BYTE] - (REC_EXPO_RAW_BASE + 12 * REC_EXPO_RAW_PER_STOP)) +
                         (map[EXTIF_HAIF_AVTV_APERTURE_BYTE] - (REC_EXPO_RAW_BASE + 5 * REC_EXPO_RAW_PER_STOP))) /
                       kThird;
    map[kMeteredDifference] = static_cast<uint8_t>(std::clamp(kMeteredCentre + 8 * thirds, 1, 255));
    return changed;
}

bool keyscan_set_dial(uint8_t* map, int variant, const std::string& name, const std::string& position,
                      std::string* error) {
    if (!valid_variant(variant, error)) return false;
    if (same_name("mode", name)) {
        long wanted = 0;
        if (!parse_long(position, &wanted)) {
            *error = "mode dial position " + position + " is not a number";
            return false;
        }
        for (int raw = 0; raw < 16; ++raw) {
            if (kModeDial[variant][raw] != 255 && kModeDial[variant][raw] == wanted) {
                map[kModeDialByte] = static_cast<uint8_t>((map[kModeDialByte] & 0xF0) | raw);
                return true;
            }
        }
        *error = "the mode dial of body variant " + std::to_string(variant) + " has no position " + position;
        return false;
    }
    if (same_name("command", name)) {
        long step = 0;
        if (!parse_long(position, &step) || step < -127 || step > 127) {
            *error = "command dial step " + position + " is not a number from -127 to 127";
            return false;
        }
        // The camera reads the counter's difference, negated on variant 0.
        long counter = map[kCommandDial] + (variant == 0 ? -step : step);
        map[kCommandDial] = static_cast<uint8_t>(counter & 0xFF);
        return true;
    }
    // The lens's stabiliser: its shake scale (0-5, 7 at its limit) and the shake warning.
    if (same_name("stabiliser", name)) {
        long value = 0;
        if (!parse_long(position, &value) || value < 0 || value > 7 || value == 6) {
            *error = "stabiliser " + position + " is not 0 to 5 or 7";
            return false;
        }
        map[kStabiliser] = static_cast<uint8_t>((map[kStabiliser] & ~0x38u) | static_cast<unsigned>(value) << 3);
        return true;
    }
    if (same_name("shake", name)) {
        bool on = false;
        if (!parse_state(position, &on)) {
            *error = "shake " + position + " is neither on nor off";
            return false;
        }
        set_bit(map, kStabiliser, 7, on);
        return true;
    }
    // The AF illuminator lit (the lamp byte's bit the AF illuminator report decodes).
    if (same_name("illuminator", name)) {
        bool on = false;
        if (!parse_state(position, &on)) {
            *error = "illuminator " + position + " is neither on nor off";
            return false;
        }
        set_bit(map, kAfIlluminatorByte, kAfIlluminatorBit, on);
        return true;
    }
    if (same_name("direction", name)) {
        long value = 0;
        if (!parse_long(position, &value) || value < 0 || value > 3) {
            *error = "direction " + position + " is not 0 to 3";
            return false;
        }
        map[kDirection] = static_cast<uint8_t>((map[kDirection] & ~3u) | static_cast<unsigned>(value));
        return true;
    }
    for (const SwitchRow& row : kSwitches) {
        if (!same_name(row.name, name)) continue;
        if (row.only_variant >= 0 && row.only_variant != variant) {
            *error = "switch " + name + " is not on body variant " + std::to_string(variant);
            return false;
        }
        bool on = false;
        if (!parse_state(position, &on)) {
            *error = "switch position " + position + " is neither on nor off";
            return false;
        }
        set_bit(map, row.byte, row.bit, on ? row.on_value != 0 : row.on_value == 0);
        return true;
    }
    // The switch keys of the key arrays.
    KeyBit key{};
    std::string key_error;
    if (keyscan_find_key(name, variant, &key, &key_error)) return keyscan_set_key(map, variant, name, position, error);
    *error = key_error.rfind("unknown", 0) == 0
                 ? "unknown dial or switch " + name + " (dials: mode command direction stabiliser shake; switches: main dc" +
                       (variant == 1 ? " eye" : "") + ", or a key: " + keyscan_key_names(variant) + ")"
                 : key_error;
    return false;
}

}  // namespace sim::keyscan
