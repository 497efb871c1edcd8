// The companion's key-scan map: its power-on content and the keys, dials and switches a
// scenario changes in it, by body variant. Private to the companion.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sim::keyscan {

constexpr int kVariants = 3;

// Where a key sits in the map for one variant; byte < 0: the body has no such key.
struct KeyBit {
    int16_t byte;
    uint8_t bit;
    bool active_low;  // the bit reads 0 while the key is pressed
};

// The power-on map: every key released, the main switch on, the mode dial at the first
// position, one battery full, sensors at room temperature. Clock bytes are left to
// keyscan_stamp_clock.
void keyscan_init(uint8_t* map);
// Bytes 16-22 from the machine's wall clock (UTC).
void keyscan_stamp_clock(uint8_t* map, int64_t realtime_ns);
// The clock of the map as not set (its backup ran out): the camera starts from its stored
// base date and asks for the date at its first start.
void keyscan_mark_clock_unset(uint8_t* map);

// The key's bit for the variant; false with a reason for an unknown name or a key the
// variant does not have.
bool keyscan_find_key(const std::string& name, int variant, KeyBit* out, std::string* error);
// The key names of a variant, blank-separated in table order ("AF(ENTER)" also answers
// to "ENTER" and "AF"), for an error text.
std::string keyscan_key_names(int variant);
// The keys of the variant the map shows pressed (switch keys: on), in table order, a key
// with a second spelling by that spelling ("ENTER").
std::vector<std::string> keyscan_pressed_keys(const uint8_t* map, int variant);
bool keyscan_set_key(uint8_t* map, int variant, const std::string& name, const std::string& state,
                     std::string* error);
// Capture control's dial record (camera-parameter record 50, its byte 5: the step count in
// the high nibble, bit 3 the negative direction, code 1 the aperture, 2 the shutter speed,
// 3 both shifted the opposite ways): the metered exposure bytes of the map move by a third
// of a stop a step, within F1.0-F32 and 30 s-1/8000 s. Whether a byte changed.
bool keyscan_apply_dial_record(uint8_t* map, uint8_t byte5);
bool keyscan_set_dial(uint8_t* map, int variant, const std::string& name, const std::string& position,
                      std::string* error);

}  // namespace sim::keyscan
