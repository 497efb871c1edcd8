// The key-scan handler, its decoders, the key history, the brightness classes and the
// thermal classification.
#include "app/extif/extif_haif.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "app/core/cmn.h"
#include "app/extif/extif.h"
#include "app/stg/stg.h"
#include "app/sys/sys_haif.h"
#include "app/sys/sys_rtc.h"
#include "app/sys/sys_timer.h"
#include "platform/bytes/byte_order.h"
#include "platform/posix/posix.h"

namespace {

constexpr uint32_t kMapSize = EXTIF_HAIF_MAP_SIZE;
constexpr uint32_t kBits = EXTIF_HAIF_BIT_NUM;
// Decoders write into a buffer of this size without being told its length, so a new decoder has to
// fit. The contrast AF record, for instance, takes 4 + 36 = 40 bytes.
constexpr uint32_t kRecordSize = 256;
constexpr uint32_t kHistory = 10;
constexpr uint32_t kNormalNum = 11;
constexpr uint32_t kCursorNum = 4;
constexpr uint32_t kSwNum = 6;
constexpr uint32_t kCaptNum = 18;
constexpr uint32_t kVariants = 3;
// Lies outside the classes 0 to 3, so the first classification differs from it and is reported as
// a change.
constexpr uint8_t kClassNone = 127;
constexpr uint8_t kThermalNormal = 6;
constexpr uint8_t kThermalWarning = 4;
constexpr uint32_t kVarselCaptureByte = 176;  // 1: key changes are not looked at
constexpr uint32_t kVarselInitByte = 177;
constexpr uint8_t kVarselInitValue = 23;
constexpr uint32_t kSettingAfMode = 245;
constexpr uint32_t kSettingImagerLimit = 24;
constexpr uint32_t kSettingLimitSet = 0;
constexpr uint32_t kSettingThermalMode = 201;  // 3: no estimate while recording

// Byte b of a map; the index is checked against the map size.
uint8_t at(const uint8_t* map, uint32_t b) { return b < kMapSize ? map[b] : 0; }
uint8_t bit(const uint8_t* map, uint32_t b, uint32_t n) { return (at(map, b) >> n) & 1u; }
// Flips an active-low line, so that a pressed key, which reads 0, comes out as 1. A byte beyond
// the map reads 0 and would therefore come out as 1 here.
uint8_t low(const uint8_t* map, uint32_t b, uint32_t n) { return bit(map, b, n) ^ 1u; }
// Compares count bytes from first on, looking just at the bits in mask. With mask 0x18, a change
// from 0x08 to 0x09 does not count, while one from 0x08 to 0x10 does.
bool differs(const uint8_t* a, const uint8_t* b, uint32_t first, uint32_t count, uint8_t mask = 0xFF) {
    for (uint32_t i = first; i < first + count; ++i) {
        if (((at(a, i) ^ at(b, i)) & mask) != 0) return true;
    }
    return false;
}

// ---- key decoders -------------------------------------------------------------------------------

// One key entry: array index, byte, bit, 1 when pressed reads 0.
struct KeyBit {
    // Position in the decoder's output array; the name tables of the key dump use the same
    // numbering.
    uint8_t index;
    uint8_t byte;
    uint8_t bit;
    uint8_t low;
};
// A view of one of the constant tables below. It owns nothing, so the table has to outlive it.
struct KeyLayout {
    const KeyBit* bits;
    uint32_t count;
};
template <size_t N>
constexpr KeyLayout layout(const KeyBit (&bits)[N]) { return {bits, N}; }

// The entry {0, 31, 1, 1} reads bit 1 of byte 31, inverted: byte 31 = 0x00 gives out[0] = 1 and
// 0x02 gives 0. An index without an entry, such as 2 here, keeps the 0 of the cleared record.
constexpr KeyBit kNormal0[] = {{0, 31, 1, 1}, {1, 31, 0, 1}, {3, 30, 0, 1}};
constexpr KeyBit kNormal1[] = {{0, 31, 1, 1}, {1, 31, 0, 1}, {3, 28, 0, 1}, {4, 28, 2, 1}, {5, 31, 6, 1}, {10, 31, 3, 1}};
constexpr KeyBit kNormal2[] = {{0, 28, 1, 1}, {1, 29, 4, 1}, {2, 29, 3, 1}, {3, 28, 0, 1}, {4, 29, 5, 1},
                               {5, 28, 2, 1}, {7, 31, 7, 1}, {8, 31, 6, 1}, {9, 35, 6, 1}};
constexpr KeyBit kCursor0[] = {{0, 29, 0, 1}, {1, 29, 2, 1}, {2, 29, 3, 1}, {3, 29, 1, 1}};
constexpr KeyBit kCursor12[] = {{0, 28, 3, 1}, {1, 28, 4, 1}, {2, 28, 6, 1}, {3, 28, 5, 1}};
// Index 2 is missing from the three switch tables because dec_sw fills it from the mode dial.
constexpr KeyBit kSw0[] = {{4, 120, 2, 1}};
// The LV/OVF switch of the second body reads 0 at the finder (its bit is active low).
constexpr KeyBit kSw1[] = {{4, 120, 2, 1}, {0, 33, 5, 1}, {1, 31, 2, 1}, {5, 32, 7, 1}};
constexpr KeyBit kSw2[] = {{4, 120, 2, 1}, {0, 33, 5, 0}, {1, 33, 4, 1}, {3, 34, 3, 0}};
// Index 12 is missing from the three capture tables because dec_capt computes it. Index 7 is
// missing from this one alone and gets a fixed value there.
constexpr KeyBit kCapt0[] = {{0, 33, 7, 1}, {1, 33, 6, 1}, {4, 120, 6, 0}, {11, 33, 2, 1}, {17, 121, 4, 0},
                             {14, 29, 4, 1}, {15, 31, 7, 1}};
constexpr KeyBit kCapt1[] = {{0, 33, 7, 1}, {1, 33, 6, 1},  {4, 120, 6, 0}, {11, 33, 2, 1}, {17, 121, 4, 0},
                             {2, 28, 1, 1}, {5, 31, 5, 1},  {7, 33, 1, 0},  {8, 33, 4, 1},  {14, 28, 7, 1},
                             {15, 31, 7, 1}, {16, 31, 4, 1}};
constexpr KeyBit kCapt2[] = {{0, 33, 7, 1},  {1, 33, 6, 1},  {4, 120, 6, 0}, {11, 33, 2, 1}, {17, 121, 4, 0},
                             {2, 29, 7, 1},  {3, 35, 7, 1},  {5, 34, 4, 1},  {7, 33, 1, 0},  {8, 34, 7, 1},
                             {9, 34, 6, 1},  {13, 35, 5, 1}, {14, 28, 7, 1}, {15, 29, 6, 1}, {16, 31, 4, 1}};

constexpr KeyLayout kNormalLayout[kVariants] = {layout(kNormal0), layout(kNormal1), layout(kNormal2)};
// Variants 1 and 2 read their cursor keys from the same bits.
constexpr KeyLayout kCursorLayout[kVariants] = {layout(kCursor0), layout(kCursor12), layout(kCursor12)};
constexpr KeyLayout kSwLayout[kVariants] = {layout(kSw0), layout(kSw1), layout(kSw2)};
constexpr KeyLayout kCaptLayout[kVariants] = {layout(kCapt0), layout(kCapt1), layout(kCapt2)};

// The row is the variant and the column the low four bits of byte 32; 255 marks a position without
// a mode. A reading of 12 gives 1 on variant 1 and 4 on variant 2, while variant 0 gives 255 for
// any reading.
constexpr uint8_t kModeDial[kVariants][16] = {
    {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255},
    {255, 15, 255, 5, 255, 12, 255, 14, 255, 13, 255, 4, 1, 0, 2, 3},
    {255, 255, 255, 255, 255, 255, 255, 255, 5, 1, 15, 2, 4, 0, 12, 3},
};
constexpr uint32_t kModeDialByte = 32;
constexpr uint8_t kModeDialMask = 0x0F;
constexpr uint32_t kSwModeDial = 2;
constexpr uint32_t kCaptLensDet = 12;
constexpr uint32_t kCaptFlashDown = 7;

// Writes just the indexes the layout lists, so the caller has to pass a cleared array for the
// others to read 0.
void fill(uint8_t* out, const KeyLayout& keys, const uint8_t* map) {
    for (uint32_t i = 0; i < keys.count; ++i) {
        const KeyBit& k = keys.bits[i];
        out[k.index] = k.low != 0 ? low(map, k.byte, k.bit) : bit(map, k.byte, k.bit);
    }
}
// Compares the raw bits. Polarity can be ignored, because inverting both sides would not change
// whether they differ.
bool keys_differ(const KeyLayout& keys, const uint8_t* a, const uint8_t* b) {
    for (uint32_t i = 0; i < keys.count; ++i) {
        if (bit(a, keys.bits[i].byte, keys.bits[i].bit) != bit(b, keys.bits[i].byte, keys.bits[i].bit)) return true;
    }
    return false;
}

// ---- state ----------------------------------------------------------------------------------------

struct KeyHistory {
    // Each kind of key has its own ring of ten decoded records. An entry is added when the decoder
    // runs for a notification, not for each scanned map.
    uint8_t normal[kHistory][kNormalNum];
    uint8_t cursor[kHistory][kCursorNum];
    uint8_t sw[kHistory][kSwNum];
    uint8_t capt[kHistory][kCaptNum];
    uint8_t remote[kHistory];
    // The slot the next record goes to, which once the ring is full is also the oldest entry.
    uint32_t index[5];  // normal, cursor, switch, capture, remote control
};

// State of the thermal classification. thermal_classify runs both from the map scan and from the
// poll timer, and both hold EXTIF_HAIF_SEM around it.
struct Thermal {
    // The level last decided, in the numbering that extif_haif_PrintThermalData lists. It is the
    // value dec_thermal sends.
    uint8_t type;
    // One latch for each warning source: 0 imager, 1 bit 4 of byte 23, 2 bits 5 and 6 of byte 23,
    // 3 motor, 4 the heating estimate. A latch limits its warning to one report until the
    // condition has gone.
    uint8_t flags[5];
    uint8_t running;  // a poll has run since the start request
    uint8_t stopped;  // no start request, or stopped again
    double start;     // imager temperature at the start request
    double minimum;   // running minimum of the estimated base temperature
    uint8_t timer;    // the poll's timer number, 0 none
};
// Higher than a real estimate, so the first std::min replaces it. The thermal dump shows it as 0.
constexpr double kNoMinimum = 1e9;

struct State {
    // The previous map. It is replaced after delivery, because dec_main_sw and dec_cmd_dial
    // compare the new map with it while a batch goes out.
    uint8_t snapshot[kMapSize];
    // 0 waits for the first map, 1 for the second, and from 2 on a map is compared with the
    // snapshot for sensor changes.
    uint32_t scan_state;
    // Row of the key layouts. A failed first read leaves a huge value here, which variant_ok
    // refuses.
    uint32_t variant;
    bool variant_read;  // the model's layout was read once: a later failed read keeps it
    // Set when a batch end is decoded. The key lock has no effect before that.
    uint8_t comm_ended;
    // The values last logged, which let log_keys write a key just when it moves.
    uint8_t last_normal[kNormalNum];
    uint8_t last_cursor[kCursorNum];
    uint8_t last_sw[kSwNum];
    uint8_t last_capt[kCaptNum];
    KeyHistory history;
    Thermal thermal;
    // The class that the next map is judged from; the _new fields hold the result for the
    // decoders.
    uint8_t illum_class;
    uint8_t ccavebv_class;
    uint8_t illum_new;
    uint8_t ccavebv_new;
};
State s;

// Returns the slot to write and moves the index on: at 9 it returns 9 and leaves 0 for the next
// call.
uint32_t advance(uint32_t part) {
    uint32_t i = s.history.index[part] % kHistory;
    s.history.index[part] = (i + 1) % kHistory;
    return i;
}

void log_keys(const uint8_t* now, uint8_t* last, uint32_t count, uint16_t base) {
    for (uint32_t i = 0; i < count; ++i) {
        // During the first batch scan_state is still 0, so each key is logged once whether it
        // moved or not. That gives the log a starting value.
        if (now[i] != last[i] || s.scan_state == 0) CMN_BlogKey(static_cast<uint16_t>(base + i), now[i]);
        last[i] = now[i];
    }
}

bool variant_ok() { return s.variant < kVariants; }

// The order is fixed for this family of decoders: fill the record, store it in the ring, then log
// against the last values. An unsupported variant returns before the ring or the log is touched.
int32_t dec_normal(uint8_t* out, const uint8_t* map) {
    if (!variant_ok()) return EXTIF_ERR_VARIANT;
    fill(out, kNormalLayout[s.variant], map);
    std::memcpy(s.history.normal[advance(0)], out, kNormalNum);
    log_keys(out, s.last_normal, kNormalNum, EXTIF_HAIF_KEY_NORMAL);
    return EXTIF_OK;
}
int32_t dec_cursor(uint8_t* out, const uint8_t* map) {
    if (!variant_ok()) return EXTIF_ERR_VARIANT;
    fill(out, kCursorLayout[s.variant], map);
    std::memcpy(s.history.cursor[advance(1)], out, kCursorNum);
    log_keys(out, s.last_cursor, kCursorNum, EXTIF_HAIF_KEY_CURSOR);
    return EXTIF_OK;
}
int32_t dec_sw(uint8_t* out, const uint8_t* map) {
    if (!variant_ok()) return EXTIF_ERR_VARIANT;
    fill(out, kSwLayout[s.variant], map);
    // Both tables are indexed by the variant, so the check above has to come first; the mask keeps
    // the column within the 16 entries.
    out[kSwModeDial] = kModeDial[s.variant][at(map, kModeDialByte) & kModeDialMask];
    std::memcpy(s.history.sw[advance(2)], out, kSwNum);
    log_keys(out, s.last_sw, kSwNum, EXTIF_HAIF_KEY_SW);
    return EXTIF_OK;
}
int32_t dec_capt(uint8_t* out, const uint8_t* map) {
    if (!variant_ok()) return EXTIF_ERR_VARIANT;
    fill(out, kCaptLayout[s.variant], map);
    // A non-zero gExtifHaifLensOn replaces the reading of the two low bits of byte 121.
    out[kCaptLensDet] = gExtifHaifLensOn != 0 ? static_cast<uint8_t>(gExtifHaifLensOn) : (at(map, 121) & 0x03);
    // Variant 0 has no bit for this entry, so it is reported as 1.
    if (s.variant == 0) out[kCaptFlashDown] = 1;
    std::memcpy(s.history.capt[advance(3)], out, kCaptNum);
    log_keys(out, s.last_capt, kCaptNum, EXTIF_HAIF_KEY_CAPT);
    return EXTIF_OK;
}
int32_t dec_main_sw(uint8_t* out, const uint8_t* map) {
    out[0] = low(map, 33, 0);
    // Logs a change against the snapshot, so it depends on the snapshot still being the previous
    // map.
    if (bit(map, 33, 0) != bit(s.snapshot, 33, 0)) CMN_BlogKey(0, out[0]);
    return EXTIF_OK;
}
int32_t dec_cmd_dial(uint8_t* out, const uint8_t* map) {
    if (!variant_ok()) return EXTIF_ERR_VARIANT;
    // The dial byte is a counter that wraps, and the signed 8-bit difference gives the turn across
    // the wrap: from 250 to 3 is +9, and from 3 to 250 is -9.
    int8_t diff = static_cast<int8_t>(static_cast<uint8_t>(at(map, 39) - at(s.snapshot, 39)));
    // Variant 0 counts the other way round.
    if (s.variant == 0) diff = static_cast<int8_t>(-diff);
    out[0] = 0;
    out[1] = static_cast<uint8_t>(diff);
    return EXTIF_OK;
}
int32_t dec_eye(uint8_t* out, const uint8_t* map) {
    // On the other variants the record stays zeroed, and the notification is still sent.
    if (s.variant != 1) return EXTIF_ERR_VARIANT;
    out[0] = bit(map, 38, 0);
    return EXTIF_OK;
}
int32_t dec_remocon(uint8_t* out, const uint8_t* map) {
    out[0] = at(map, 42);
    s.history.remote[advance(4)] = out[0];
    return EXTIF_OK;
}
int32_t dec_nothing(uint8_t*, const uint8_t*) { return EXTIF_OK; }
int32_t dec_comm_end(uint8_t*, const uint8_t*) {
    // deliver_one runs the decoder before the delivery, so this is set even when the end
    // notification itself cannot be delivered.
    s.comm_ended = 1;
    return EXTIF_OK;
}
int32_t put_word(uint8_t* out, uint32_t value) {
    ByteOrder_WriteLE32(out, value);
    return EXTIF_OK;
}
int32_t dec_zero_word(uint8_t* out, const uint8_t*) { return put_word(out, 0); }
int32_t dec_ng_word(uint8_t* out, const uint8_t*) { return put_word(out, 10); }
// Source bytes past the end of the map arrive as 0; the room in out is the caller's matter.
int32_t copy_bytes(uint8_t* out, const uint8_t* map, uint32_t first, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) out[i] = at(map, first + i);
    return EXTIF_OK;
}
int32_t dec_dc_jack(uint8_t* out, const uint8_t* map) {
    out[0] = 1;
    out[1] = low(map, 34, 5);
    return EXTIF_OK;
}
int32_t dec_vh_dir(uint8_t* out, const uint8_t* map) {
    out[0] = at(map, 41) & 0x03;
    return EXTIF_OK;
}
int32_t dec_lens(uint8_t* out, const uint8_t* map) {
    // The globals gExtifMFLens and gExtifSingleLens, when 1, force their entry to 1 over the map
    // bit. Entries 3 and 5 are constant 0 and hold the places of the record.
    const uint8_t v[10] = {bit(map, 46, 6), gExtifMFLens == 1 ? uint8_t{1} : bit(map, 104, 2),
                           gExtifSingleLens == 1 ? uint8_t{1} : bit(map, 104, 1), 0, bit(map, 120, 1), 0,
                           bit(map, 121, 2), bit(map, 121, 3), bit(map, 104, 5), bit(map, 120, 0)};
    std::memcpy(out, v, sizeof v);
    return EXTIF_OK;
}
int32_t dec_one_bit(uint8_t* out, const uint8_t* map, uint32_t b, uint32_t n) {
    out[0] = bit(map, b, n);
    return EXTIF_OK;
}
int32_t dec_tripod(uint8_t* out, const uint8_t* map) { return dec_one_bit(out, map, 44, 7); }
int32_t dec_ca_error(uint8_t* out, const uint8_t* map) { return copy_bytes(out, map, 45, 1); }
int32_t dec_fl_popup(uint8_t* out, const uint8_t* map) { return dec_one_bit(out, map, 46, 5); }
int32_t dec_ext_fl_charge(uint8_t* out, const uint8_t* map) {
    // Bit 4 wins over bit 3, so the result stays within 0 to 2: 0x08 gives 1, while 0x10 and 0x18
    // both give 2.
    out[0] = bit(map, 46, 4) != 0 ? 2 : static_cast<uint8_t>((at(map, 46) >> 3) & 0x03);
    return EXTIF_OK;
}
int32_t dec_fl_charge(uint8_t* out, const uint8_t* map) {
    // Serves change bits 10 and 49, which watch different parts of the byte. With 0x05 the charge
    // field is 2 and the flag in out[1] is 1.
    out[0] = (at(map, 46) >> 1) & 0x03;
    out[1] = bit(map, 46, 0);
    return EXTIF_OK;
}
int32_t dec_af_disable(uint8_t* out, const uint8_t* map) { return dec_one_bit(out, map, 104, 0); }
int32_t dec_selftimer(uint8_t* out, const uint8_t* map) { return dec_one_bit(out, map, 47, 1); }
int32_t dec_avtv_control(uint8_t* out, const uint8_t* map) {
    const uint8_t v[5] = {bit(map, 72, 1), bit(map, 72, 2), at(map, EXTIF_HAIF_AVTV_SHUTTER_BYTE),
                          at(map, EXTIF_HAIF_AVTV_APERTURE_BYTE), bit(map, 46, 6)};
    std::memcpy(out, v, sizeof v);
    return EXTIF_OK;
}
int32_t dec_avtv_setting(uint8_t* out, const uint8_t* map) { return copy_bytes(out, map, 73, 2); }
int32_t dec_ext_fl_detect(uint8_t* out, const uint8_t* map) {
    // The upper half of byte 77 is accepted up to 3: 0x32 gives 3, and 0x40 is refused with the
    // record left at 0. The lower half belongs to dec_fl_flash.
    if (at(map, 77) >= 64) return EXTIF_ERR_NOT_SUPPORTED;
    out[0] = at(map, 77) >> 4;
    return EXTIF_OK;
}
int32_t dec_fl_flash(uint8_t* out, const uint8_t* map) {
    uint8_t state = at(map, 77) & 0x0F;
    if (state > 2) return EXTIF_ERR_NOT_SUPPORTED;
    out[0] = state;
    return EXTIF_OK;
}
int32_t dec_normal_indicator(uint8_t* out, const uint8_t* map) { return copy_bytes(out, map, 78, 8); }
int32_t dec_fl_indicator(uint8_t* out, const uint8_t* map) { return copy_bytes(out, map, 86, 8); }
int32_t dec_as_warning(uint8_t* out, const uint8_t* map) {
    // Bit 7 takes precedence, so 0xC0 gives 2 and 0x40 gives 1.
    out[0] = bit(map, 48, 7) != 0 ? 2 : bit(map, 48, 6);
    return EXTIF_OK;
}
int32_t dec_as_indicator(uint8_t* out, const uint8_t* map) {
    out[0] = (at(map, 48) >> 3) & 0x07;
    return EXTIF_OK;
}
int32_t dec_3rd_gen_lens(uint8_t* out, const uint8_t* map) {
    out[0] = bit(map, 120, 4);
    out[1] = bit(map, 120, 3);
    return EXTIF_OK;
}
// 255 has to be tested before the clamp, which would otherwise turn it into a full 100. A reading
// of 120 gives 100.
uint8_t battery_level(uint8_t level) { return level == 255 ? 0 : std::min<uint8_t>(level, 100); }
int32_t dec_battery(uint8_t* out, const uint8_t* map) {
    // Two bytes from byte 57 come first, then six for each battery: entries 2 to 7 from bytes 58
    // and 59, and entries 8 to 13 from bytes 60 and 61.
    const uint8_t v[14] = {bit(map, 57, 6),  static_cast<uint8_t>(at(map, 57) & 0x03),
                           bit(map, 58, 7),  bit(map, 58, 6), bit(map, 58, 5), bit(map, 58, 4), bit(map, 58, 3),
                           battery_level(at(map, 59)),
                           bit(map, 60, 7),  bit(map, 60, 6), bit(map, 60, 5), bit(map, 60, 4), bit(map, 60, 3),
                           battery_level(at(map, 61))};
    std::memcpy(out, v, sizeof v);
    return EXTIF_OK;
}
int32_t dec_illuminance(uint8_t* out, const uint8_t* map) {
    // Sends the classes 0 to 3 as 6 to 9. It relies on brightness_changes having set illum_new for
    // this map before the batch is delivered.
    out[0] = static_cast<uint8_t>(6 + s.illum_new);
    out[1] = at(map, 62);
    return EXTIF_OK;
}
int32_t dec_ext_fl_type(uint8_t* out, const uint8_t* map) { return copy_bytes(out, map, 94, 1); }
int32_t dec_af_fine_adj(uint8_t* out, const uint8_t* map) { return copy_bytes(out, map, 105, 4); }
int32_t dec_avtv_minmax(uint8_t* out, const uint8_t* map) { return copy_bytes(out, map, 95, 6); }
int32_t dec_mic(uint8_t* out, const uint8_t* map) {
    const uint8_t v[4] = {bit(map, 356, 3), bit(map, 356, 4), at(map, 357), at(map, 358)};
    std::memcpy(out, v, sizeof v);
    return EXTIF_OK;
}
int32_t dec_contrast_af(uint8_t* out, const uint8_t* map) {
    copy_bytes(out, map, 114, 4);
    // The 36 bytes from 144 on are shared with the phase AF record, where they start at offset 3
    // instead of 4.
    return copy_bytes(out + 4, map, 144, 36);
}
int32_t dec_phase_af(uint8_t* out, const uint8_t* map) {
    // Byte 117 is placed after 118 and 119, so this record is not a straight copy of the map.
    out[0] = at(map, 118);
    out[1] = at(map, 119);
    out[2] = at(map, 117);
    return copy_bytes(out + 3, map, 144, 36);
}
int32_t dec_af_illumi(uint8_t* out, const uint8_t* map) { return dec_one_bit(out, map, 104, 6); }
int32_t dec_face(uint8_t* out, const uint8_t* map) {
    return copy_bytes(out, map, EXTIF_HAIF_FACE_AT, EXTIF_HAIF_FACE_SIZE);
}
int32_t dec_mfring_available(uint8_t* out, const uint8_t* map) { return dec_one_bit(out, map, 104, 3); }
int32_t dec_mfring_rot(uint8_t* out, const uint8_t* map) { return dec_one_bit(out, map, 104, 4); }
int32_t dec_thermal(uint8_t* out, const uint8_t*) {
    // With this item at 1 the subscribers are told the normal type, whatever the classification
    // holds. s.thermal.type itself stays unchanged.
    uint32_t type = CMN_BkupRead(0x111ba00) == 1 ? kThermalNormal : s.thermal.type;
    return put_word(out, type);
}
int32_t dec_smile(uint8_t* out, const uint8_t* map) {
    out[0] = at(map, 348) & 0x03;
    return EXTIF_OK;
}
int32_t dec_movie_still(uint8_t* out, const uint8_t* map) { return dec_one_bit(out, map, 63, 7); }
int32_t dec_mf_assist(uint8_t* out, const uint8_t* map) {
    return copy_bytes(out, map, EXTIF_HAIF_AF_POSITION_BYTE, EXTIF_HAIF_AF_POSITION_SIZE);
}
int32_t dec_ccavebv(uint8_t* out, const uint8_t* map) {
    // Sent as the bare class 0 to 3, without the offset that the illuminance record adds.
    out[0] = s.ccavebv_new;
    out[1] = at(map, 368);
    return EXTIF_OK;
}
int32_t dec_bestshot(uint8_t* out, const uint8_t* map) { return dec_one_bit(out, map, 104, 7); }
int32_t dec_gpma(uint8_t* out, const uint8_t* map) {
    out[0] = (at(map, 127) >> 1) & 0x03;
    return EXTIF_OK;
}
int32_t dec_phase_sensor(uint8_t* out, const uint8_t* map) { return dec_one_bit(out, map, 127, 0); }

using Decoder = int32_t (*)(uint8_t* out, const uint8_t* map);
// Ties a change bit to the decoder that builds the record and to the command and layer it is
// delivered under.
struct Row {
    uint8_t change_bit;
    Decoder decoder;
    uint32_t cmd_id;
    uint32_t layer;
};
constexpr uint32_t kL1 = EXTIF_LAYER_SYSTEM;
constexpr uint32_t kL4 = EXTIF_LAYER_REC;
constexpr uint32_t kMfAssistId = 158;
constexpr uint32_t kGpmaId = 165;
constexpr uint32_t kPhaseSensorId = 166;

// Bits 11, 20, 28 and 30 have no row, and deliver skips a bit without one. The row order does not
// affect the delivery, but extif_haif_GetNotifyIds lists the ids in it.
const Row kRows[] = {
    {1, dec_nothing, EXTIF_CMD_ID_HOST_COMM_START, kL1},
    {2, dec_nothing, EXTIF_CMD_ID_CA_RELEASE_LOCK_INFO, kL4},
    {3, dec_nothing, EXTIF_CMD_ID_DETECT_HDMI_JACK, kL1},
    {4, dec_dc_jack, EXTIF_CMD_ID_DETECT_DC_JACK, kL1},
    {5, dec_vh_dir, EXTIF_CMD_ID_VH_DIR_INFO, kL1},
    {6, dec_lens, EXTIF_CMD_ID_LENS_INFO, kL4},
    {7, dec_tripod, EXTIF_CMD_ID_TRIPOD_INFO, kL1},
    {8, dec_fl_popup, EXTIF_CMD_ID_FL_POPUP_INFO, kL4},
    {9, dec_ext_fl_charge, EXTIF_CMD_ID_EXT_FL_CHARGE_INFO, kL1},
    {10, dec_fl_charge, EXTIF_CMD_ID_FL_CHARGE_INFO, kL1},
    {12, dec_af_disable, EXTIF_CMD_ID_AF_DISABLE_INFO, kL1},
    {13, dec_selftimer, EXTIF_CMD_ID_SELFTIMER_10S_INFO, kL4},
    {14, dec_ext_fl_detect, EXTIF_CMD_ID_EXT_FL_DETECT_INFO, kL1},
    {15, dec_fl_flash, EXTIF_CMD_ID_FL_FLASH_INFO, kL1},
    {16, dec_normal_indicator, EXTIF_CMD_ID_NORMAL_INDICATOR_INFO, kL1},
    {17, dec_fl_indicator, EXTIF_CMD_ID_FL_INDICATOR_INFO, kL1},
    {18, dec_as_warning, EXTIF_CMD_ID_AS_WARNING_INFO, kL1},
    {19, dec_as_indicator, EXTIF_CMD_ID_AS_INDICATOR_INFO, kL1},
    {21, dec_3rd_gen_lens, EXTIF_CMD_ID_3RD_GEN_LENS_INFO, kL1},
    {22, dec_battery, EXTIF_CMD_ID_BATT_GRIP_INFO, kL1},
    {23, dec_ng_word, EXTIF_CMD_ID_MIRROR_UP_NG, kL4},
    {24, dec_ng_word, EXTIF_CMD_ID_MIRROR_DOWN_NG, kL4},
    {25, dec_zero_word, EXTIF_CMD_ID_MIRROR_UP_COMP, kL4},
    {26, dec_zero_word, EXTIF_CMD_ID_MIRROR_DOWN_COMP, kL4},
    {27, dec_illuminance, EXTIF_CMD_ID_ILLUMINANCE_INFO, kL1},
    {29, dec_nothing, EXTIF_CMD_ID_MFC_READY, kL1},
    {31, dec_ext_fl_type, EXTIF_CMD_ID_EXT_FL_TYPE_INFO, kL1},
    {32, dec_gpma, kGpmaId, kL1},
    {33, dec_phase_sensor, kPhaseSensorId, kL1},
    {34, dec_af_fine_adj, EXTIF_CMD_ID_AF_FINE_ADJ, kL1},
    {35, dec_main_sw, EXTIF_CMD_ID_DETECT_MAIN_SW, kL1},
    {36, dec_sw, EXTIF_CMD_ID_DETECT_SW_KEY, kL1},
    {37, dec_remocon, EXTIF_CMD_ID_REMOCON_INFO, kL1},
    {38, dec_eye, EXTIF_CMD_ID_EYE_VARSEL_INFO, kL1},
    {39, dec_normal, EXTIF_CMD_ID_DETECT_NEW_NORMAL_SW, kL1},
    {40, dec_cursor, EXTIF_CMD_ID_DETECT_CURSOR_KEY, kL1},
    {41, dec_capt, EXTIF_CMD_ID_DETECT_CAPT_KEY, kL1},
    {42, dec_cmd_dial, EXTIF_CMD_ID_DETECT_CMD_DIAL, kL1},
    {43, dec_nothing, EXTIF_CMD_ID_DETECT_VG_FRONT_DIAL, kL1},
    {44, dec_avtv_control, EXTIF_CMD_ID_AVTV_CONTROL_INFO, kL1},
    {45, dec_avtv_setting, EXTIF_CMD_ID_AVTV_SETTING_INFO, kL1},
    {46, dec_avtv_minmax, EXTIF_CMD_ID_AVTV_MINMAX_INFO, kL4},
    {47, dec_nothing, EXTIF_CMD_ID_DDS_DATA_INFO, EXTIF_LAYER_DRAW},
    {48, dec_ca_error, EXTIF_CMD_ID_CA_ERROR_INFO, kL1},
    {49, dec_fl_charge, EXTIF_CMD_ID_FL_CHARGE_COMP, kL4},
    {50, dec_zero_word, EXTIF_CMD_ID_END_CAPT_HOST_COMM, kL4},
    {51, dec_mic, EXTIF_CMD_ID_MIC_INFO, kL1},
    {52, dec_contrast_af, EXTIF_CMD_ID_CONTRAST_AF, kL4},
    {53, dec_phase_af, EXTIF_CMD_ID_PHASE_AF, kL4},
    {54, dec_af_illumi, EXTIF_CMD_ID_AF_ILLUMI, kL4},
    {55, dec_face, EXTIF_CMD_ID_FC_INFO, kL4},
    {56, dec_mfring_available, EXTIF_CMD_ID_MFRING_INFO_AVAILABLE, kL4},
    {57, dec_mfring_rot, EXTIF_CMD_ID_MFRING_ROTINFO, kL1},
    {58, dec_thermal, EXTIF_CMD_ID_RECV_THERMAL_DATA, kL1},
    {59, dec_smile, EXTIF_CMD_ID_SMILE_LOCK, kL4},
    {60, dec_movie_still, EXTIF_CMD_ID_MOVIE_STILL_TRANS, EXTIF_LAYER_MOVIE},
    {61, dec_zero_word, EXTIF_CMD_ID_PANEL_SEN, kL1},
    {62, dec_zero_word, EXTIF_CMD_ID_CS_ERR_CODE, kL1},
    {63, dec_mf_assist, kMfAssistId, kL4},
    {64, dec_ccavebv, EXTIF_CMD_ID_CCAVEBV_INFO, kL1},
    {65, dec_bestshot, EXTIF_CMD_ID_REQUEST_BESTSHOT, kL4},
    {66, dec_comm_end, EXTIF_CMD_ID_HOST_COMM_END, kL1},
};
static_assert(sizeof kRows / sizeof kRows[0] == 62, "one row per notified change bit");

const Row* row_of(uint32_t change_bit) {
    for (const Row& r : kRows) {
        if (r.change_bit == change_bit) return &r;
    }
    return nullptr;
}

// ---- brightness classes -----------------------------------------------------------------------

struct ClassItems {
    // Backup item ids, not values: classify reads them anew on each call, so a changed item takes
    // effect with the next map.
    uint32_t divisor, multiplier, offset;
    // up[i] is the threshold for going from class i to i + 1, and down[i] the one for coming back
    // from i + 1 to i.
    uint32_t up[3];
    uint32_t down[3];
};
constexpr ClassItems kIllumItems = {0x112000, 0x1118b00, 0x112100, {0x1118200, 0x1118300, 0x1118400},
                                    {0x1118f00, 0x1119000, 0x1119100}};
constexpr ClassItems kCcAveBvItems = {0x112200, 0x111db00, 0x112300, {0x111d200, 0x111d300, 0x111d400},
                                      {0x111df00, 0x111e000, 0x111e100}};

// A failed read is negative and counts as 0 here, so the arithmetic on items can rely on values
// that are not negative.
int32_t item(uint32_t id) { return std::max<int32_t>(CMN_BkupRead(id), 0); }

uint8_t classify(const ClassItems& items, uint8_t raw, uint8_t current) {
    int32_t divisor = item(items.divisor);
    int32_t multiplier = item(items.multiplier);
    if (divisor == 0) divisor = multiplier;  // the multiplier item stands in for a divisor of 0
    // Scales the raw reading and caps it at 255: raw 100 with multiplier 128 and divisor 64 gives
    // 200. With both items at 0 the result is 0 and nothing is divided.
    int32_t v = divisor == 0 ? 0 : std::min<int32_t>(raw * multiplier / divisor, 255);
    // The offset item is centred on 128: 200 with offset 138 gives 210, and offset 128 leaves the
    // value as it is.
    int32_t shifted = std::clamp(v + item(items.offset) - 128, 0, 255);
    int32_t up[3] = {item(items.up[0]), item(items.up[1]), item(items.up[2])};
    int32_t down[3] = {item(items.down[0]), item(items.down[1]), item(items.down[2])};
    // Without a previous class the value is placed directly, by the rising thresholds. With up =
    // {50, 100, 150}, a value of 100 gives class 2, because reaching a threshold is enough here.
    if (current == kClassNone || current > 3) {
        uint8_t c = 0;
        while (c < 3 && shifted >= up[c]) ++c;
        return c;
    }
    // From a known class the value has to pass the threshold, and it moves one class per map. With
    // up[1] = 120 and down[0] = 80, class 1 holds from 80 to 120, goes to 2 at 121 and to 0 at 79.
    // The gap keeps a value near a threshold from flickering between classes.
    if (current < 3 && shifted > up[current]) return static_cast<uint8_t>(current + 1);
    if (current > 0 && shifted < down[current - 1]) return static_cast<uint8_t>(current - 1);
    return current;
}

// ---- thermal ---------------------------------------------------------------------------------------

uint16_t haif_word(const uint8_t* map, uint32_t low_byte) {
    // Low byte first: 0x34 at low_byte and 0x12 after it give 0x1234.
    return static_cast<uint16_t>(at(map, low_byte) | (at(map, low_byte + 1) << 8));
}
uint16_t item_word(uint32_t low_item, uint32_t high_item) {
    // The items hold one byte each. The mask keeps a larger item value from disturbing the other
    // half.
    return static_cast<uint16_t>((item(low_item) & 0xFF) | ((item(high_item) & 0xFF) << 8));
}
void thermal_record(uint32_t code, uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
    // The log call takes seven bytes, so the three unused ones are sent as 0.
    const uint8_t data[7] = {b0, b1, b2, b3, 0, 0, 0};
    CMN_BlogEventDataArgs(EXTIF_HAIF_BLOG_ID, code, data);
}

// The estimate of the imager's own heating while the poll runs: the rise over the start
// temperature, scaled, gives an estimated base temperature whose running minimum is held;
// once that minimum is low enough, the imager temperature above it is compared with two
// limits. True when the type is to be reported.
bool estimate_step(uint16_t imager) {
    Thermal& t = s.thermal;
    // Preset, so that a read that stores nothing counts as mode 0.
    uint8_t mode = 0;
    STG_GetValue(0, kSettingThermalMode, &mode);
    // running is 0 until the first poll after a start request, so a map scanned before that leaves
    // the estimate alone.
    if (item(0x111ba00) == 2 || t.stopped != 0 || mode == 3 || t.running == 0) return false;
    double current = extif_haif_Thermistor(imager);
    // A reading that has no temperature would spoil the running minimum, so the step ends before
    // touching it.
    if (current == EXTIF_HAIF_TEMP_NONE || t.start == EXTIF_HAIF_TEMP_NONE) return false;
    // Both items are in hundredths. With a start of 30, a current 40 and items of 50 and 100, the
    // rise is 10 * 0.5 + 1 = 6 and the estimated base 34.
    double rise = (current - t.start) * (item(0x111b600) / 100.0) + item(0x111b800) / 100.0;
    t.minimum = std::min(t.minimum, current - rise);
    if (t.minimum > item(0x111c000) / 100) return false;
    double above = current - t.minimum;
    uint16_t raw_limit = item_word(0x111b300, 0x111b200);
    uint16_t raw_warn = item_word(0x111be00, 0x111bd00);
    if (above >= extif_haif_Thermistor(raw_limit)) {
        thermal_record(0x83100005, static_cast<uint8_t>(raw_limit >> 8), static_cast<uint8_t>(raw_limit), 0, 0);
        t.type = 8;
        return true;
    }
    if (above >= extif_haif_Thermistor(raw_warn)) {
        // The type is set and reported just on entering the warning range. Later steps within it
        // return false until the value has dropped out and cleared the latch.
        if (t.flags[4] != 0) return false;
        t.flags[4] = 1;
        t.type = kThermalWarning;
        return true;
    }
    t.flags[4] = 0;
    return false;
}

// 1 when the thermal type is to be reported.
int32_t thermal_classify(const uint8_t* map) {
    // The checks run in a fixed order and share t.type, so the last one that matches decides what
    // is sent. With the motor below its limit and bit 1 of byte 23 set, type 2 is replaced by 1.
    // Moving a check can change the reported type.
    Thermal& t = s.thermal;
    int32_t report = 0;
    uint16_t motor = haif_word(map, 361);
    uint16_t limit_a = item_word(0x111b500, 0x111b400);
    uint16_t warn_b = item_word(0x111bc00, 0x111bb00);
    // Raw readings fall as the temperature rises, as the formula in extif_haif_Thermistor shows,
    // so below the limit means too hot. The imager comparison further down works the same way.
    if (motor < limit_a) {
        thermal_record(0x83100003, at(map, 362), at(map, 361), static_cast<uint8_t>(limit_a >> 8),
                       static_cast<uint8_t>(limit_a));
        t.type = 2;
        report = 1;
    } else if (motor < warn_b) {
        // The warning is reported when the range is entered and not again while the reading stays
        // there. A reading at or above warn_b clears the latch.
        if (t.flags[3] == 0) {
            t.flags[3] = 1;
            t.type = kThermalWarning;
            report = 1;
        }
    } else {
        t.flags[3] = 0;
    }
    uint16_t imager = haif_word(map, 359);
    // Both settings are preset to 0, which selects the first threshold group and its limit_set ==
    // 0 limit if nothing is read.
    uint8_t level = 0;
    uint8_t limit_set = 0;
    STG_GetValue(0, kSettingImagerLimit, &level);
    STG_GetValue(0, kSettingLimitSet, &limit_set);
    uint16_t warn_w, limit_l;
    // The level setting picks the group of thresholds, up to 88 or above, and limit_set picks one
    // of the two limits within it. The warning threshold does not depend on limit_set.
    if (level <= 88) {
        warn_w = item_word(0x111a100, 0x111a000);
        limit_l = limit_set == 0 ? item_word(0x111a500, 0x111a400) : item_word(0x111a300, 0x111a200);
    } else {
        warn_w = item_word(0x111a700, 0x111a600);
        limit_l = limit_set == 0 ? item_word(0x111ab00, 0x111aa00) : item_word(0x111a900, 0x111a800);
    }
    if (imager < limit_l) {
        thermal_record(0x83100004, at(map, 360), at(map, 359), static_cast<uint8_t>(limit_l >> 8),
                       static_cast<uint8_t>(limit_l));
        t.type = 3;
        report = 1;
    } else if (imager < warn_w) {
        if (t.flags[0] == 0) {
            t.flags[0] = 1;
            t.type = kThermalWarning;
            report = 1;
        }
    } else {
        t.flags[0] = 0;
    }
    if (estimate_step(imager)) report = 1;
    // Byte 23 carries four conditions: bit 0 gives type 0 and bits 1 and 2 give type 1, while bit
    // 4 and bits 5 and 6 give latched warnings.
    uint8_t b23 = at(map, 23);
    if ((b23 & 0x01) != 0) {
        t.type = 0;
        report = 1;
    }
    if ((b23 & 0x10) != 0) {
        if (t.flags[1] == 0) {
            t.flags[1] = 1;
            t.type = kThermalWarning;
            report = 1;
        }
    } else {
        t.flags[1] = 0;
    }
    if ((b23 & 0x06) != 0) {
        t.type = 1;
        report = 1;
    }
    if ((b23 & 0x60) != 0) {
        if (t.flags[2] == 0) {
            t.flags[2] = 1;
            t.type = kThermalWarning;
            report = 1;
        }
    } else {
        t.flags[2] = 0;
    }
    bool any = false;
    for (uint8_t f : t.flags) any = any || f != 0;
    // When the last latch has cleared, a standing warning goes back to normal, and that is
    // reported too, so that subscribers learn of its end. The other types are not taken back here.
    if (t.type == kThermalWarning && !any) {
        t.type = kThermalNormal;
        report = 1;
    }
    return report;
}

// ---- change bits and delivery ----------------------------------------------------------------------

struct Bits {
    // Needs the zero initialisation of Bits bits{}, otherwise stray bits would be delivered.
    bool set[kBits];
    uint32_t count;
    // Ignores a bit that is out of range or already set, so count stays the number of distinct
    // bits. deliver depends on that to recognise a batch with nothing but its bracket, and
    // extif_haif_Scan adds bits 1 and 66 again after second_map has.
    void add(uint32_t b) {
        if (b < kBits && !set[b]) {
            set[b] = true;
            ++count;
        }
    }
    void add_if(uint32_t b, bool changed) {
        if (changed) add(b);
    }
};

// The backup item is not read before the first batch end, so the lock cannot hold back the initial
// key states.
bool keys_locked() { return s.comm_ended != 0 && CMN_BkupRead(EXTIF_HAIF_KEYLOCK_ITEM) > 0; }

// A missing shared area counts as no capture.
bool capture_active() { return pRam_VarselAddr_L_1 != nullptr && pRam_VarselAddr_L_1[kVarselCaptureByte] == 1; }

void key_changes(const uint8_t* map, const uint8_t* old, Bits& bits) {
    // Skips the main switch, direction and dial as well as the keys. The snapshot is still
    // replaced after the scan, so a change made in this time is not reported later.
    if (capture_active()) return;
    bool locked = keys_locked();
    if (variant_ok()) {
        uint32_t v = s.variant;
        // The lock holds back the normal, cursor and switch keys and, further down, the eye
        // sensor. Capture keys, main switch, direction and dial still come through.
        if (!locked) {
            bits.add_if(39, keys_differ(kNormalLayout[v], map, old));
            bits.add_if(40, keys_differ(kCursorLayout[v], map, old));
            bits.add_if(36, keys_differ(kSwLayout[v], map, old) ||
                                differs(map, old, kModeDialByte, 1, kModeDialMask));
        }
        // The two low bits of byte 121 are compared as well, because dec_capt reads its lens entry
        // from them and no layout lists them.
        bits.add_if(41, keys_differ(kCaptLayout[v], map, old) || differs(map, old, 121, 1, 0x03) ||
                            differs(map, old, 120, 1, 0x80));
    }
    bits.add_if(35, differs(map, old, 33, 1, 0x01));
    bits.add_if(5, differs(map, old, 41, 1, 0x03));
    bits.add_if(42, differs(map, old, 39, 1));
    if (!locked && (s.variant == 1 || s.variant == 2)) bits.add_if(38, differs(map, old, 38, 1, 0x01));
}

// Change bits 27 and 64: the illuminance and the cc_ave_bv class moved.
void brightness_changes(const uint8_t* map, Bits& bits) {
    // The class is updated here, before the batch goes out, which is why the decoders use the _new
    // value. This runs for each map from the second on, since the class depends on the one before.
    s.illum_new = classify(kIllumItems, at(map, 62), s.illum_class);
    bits.add_if(27, s.illum_new != s.illum_class);
    s.illum_class = s.illum_new;
    s.ccavebv_new = classify(kCcAveBvItems, at(map, 368), s.ccavebv_class);
    bits.add_if(64, s.ccavebv_new != s.ccavebv_class);
    s.ccavebv_class = s.ccavebv_new;
}

// Most bits compare the map with the previous one under the mask of what their decoder uses. Some
// go by the level instead and repeat with each map while the bit is set, such as 8, 25, 26, 2 and
// 50. When adding a bit, choose deliberately between the two.
void sensor_changes(const uint8_t* map, const uint8_t* old, Bits& bits) {
    bits.add_if(4, differs(map, old, 34, 1, 0x20));
    bits.add_if(37, differs(map, old, 42, 1));
    // With gExtifLensInfo at 1 the lens record goes out with each map, changed or not. The masks
    // cover the bits dec_lens reads from bytes 104, 120 and 121.
    bits.add_if(6, gExtifLensInfo == 1 || differs(map, old, 104, 1, 0x26) || differs(map, old, 120, 1, 0x03) ||
                       differs(map, old, 121, 1, 0x0C));
    bits.add_if(7, differs(map, old, 44, 1, 0x80));
    // A change back to 0 is not reported: from 0 to 5 raises the bit, from 5 to 0 does not.
    bits.add_if(48, at(map, 45) != 0 && differs(map, old, 45, 1));
    bits.add_if(8, bit(map, 46, 5) != 0);
    bits.add_if(9, differs(map, old, 46, 1, 0x18));
    bits.add_if(10, differs(map, old, 46, 1, 0x06));
    bits.add_if(12, differs(map, old, 104, 1, 0x01));
    bits.add_if(13, differs(map, old, 47, 1, 0x02));
    // The first term is a comparison, the other two are levels: while bit 6 of byte 46 or either
    // of the two bits in byte 72 is set, the record is sent with each map.
    bits.add_if(44, differs(map, old, EXTIF_HAIF_AVTV_SHUTTER_BYTE, 2) || bit(map, 46, 6) != 0 || (at(map, 72) & 0x06) != 0);
    bits.add_if(45, differs(map, old, 73, 2));
    bits.add_if(14, differs(map, old, 77, 1, 0xF0));
    bits.add_if(15, differs(map, old, 77, 1, 0x0F));
    bits.add_if(16, differs(map, old, 78, 8));
    bits.add_if(17, differs(map, old, 86, 8));
    bits.add_if(18, differs(map, old, 48, 1, 0xC0));
    bits.add_if(19, differs(map, old, 48, 1, 0x38));
    bits.add_if(22, differs(map, old, 57, 1, 0x43) || differs(map, old, 58, 1, 0xFB) || differs(map, old, 59, 1) ||
                        differs(map, old, 60, 1, 0xFB) || differs(map, old, 61, 1));
    bits.add_if(25, bit(map, EXTIF_HAIF_MFC_BYTE, EXTIF_HAIF_MIRROR_UP_BIT) != 0);
    bits.add_if(26, bit(map, EXTIF_HAIF_MFC_BYTE, EXTIF_HAIF_MIRROR_DOWN_BIT) != 0);
    bits.add_if(49, differs(map, old, 46, 1, 0x01));
    bits.add_if(31, differs(map, old, 94, 1, 0x3F));
    // Raised on the rising edge alone, so a ready bit that stays set is notified once.
    bits.add_if(29, bit(map, EXTIF_HAIF_MFC_BYTE, EXTIF_HAIF_MFC_READY_BIT) != 0 &&
                        bit(old, EXTIF_HAIF_MFC_BYTE, EXTIF_HAIF_MFC_READY_BIT) == 0);
    // The companion's end-of-capture acknowledgement, raised for one map after each
    // END_CAPT: it lifts the host-side end-of-capture lock for the next release.
    bits.add_if(50, bit(map, EXTIF_HAIF_END_CAPT_BYTE, EXTIF_HAIF_END_CAPT_BIT) != 0);
    bits.add_if(34, differs(map, old, 105, 4));
    bits.add_if(46, differs(map, old, 95, 6));
    bits.add_if(2, bit(map, 47, 0) != 0);
    bits.add_if(51, differs(map, old, 356, 1, 0x18) || differs(map, old, 357, 2));
    // One of the two AF records is used at a time. Both watch the 36 bytes from 144 on, so raising
    // both would send the same change twice.
    if (!extif_haif_PhaseAfReports()) {
        bits.add_if(52, differs(map, old, 114, 4) || differs(map, old, 144, 36));
    } else {
        bits.add_if(53, differs(map, old, 118, 2) || differs(map, old, 117, 1, 0x3F) || differs(map, old, 144, 36));
    }
    bits.add_if(54, differs(map, old, 104, 1, 0x40));
    bits.add_if(55, differs(map, old, 180, 168));
    bits.add_if(56, differs(map, old, 104, 1, 0x08));
    bits.add_if(57, differs(map, old, 104, 1, 0x10));
    uint8_t type = s.thermal.type;
    // 0x77 joins the masks 0x01, 0x06, 0x10 and 0x60 that thermal_classify tests in byte 23, and
    // the four bytes from 359 on are its imager and motor readings. A new condition there has to
    // be added here too.
    bool thermal_changed = differs(map, old, 23, 1, 0x77) || differs(map, old, 359, 4);
    // Types 0, 1, 2, 3 and 8 end the classification on this path; it goes on for the normal and
    // the warning type.
    if (thermal_changed && type != 0 && type != 1 && type != 2 && type != 3 && type != 8) {
        bits.add_if(58, thermal_classify(map) == 1);
    }
    bits.add_if(59, differs(map, old, 348, 1, 0x03));
    bits.add_if(60, differs(map, old, 63, 1, 0x80));
    bits.add_if(62, differs(map, old, 138, 4));
    bits.add_if(61, differs(map, old, 356, 1, 0x07));
    bits.add_if(63, differs(map, old, EXTIF_HAIF_AF_POSITION_BYTE, EXTIF_HAIF_AF_POSITION_SIZE));
    bits.add_if(65, differs(map, old, 104, 1, 0x80));
    bits.add_if(32, differs(map, old, 127, 1, 0x06));
    bits.add_if(33, differs(map, old, 127, 1, 0x01));
    brightness_changes(map, bits);
}

// Sent with the second map without a comparison, so subscribers get a starting value for these
// states. Later maps report just what moved.
constexpr uint32_t kSecondMapBits[] = {1, 4, 6, 16, 18, 22, 31, 32, 33, 34, 38, 41, 44, 45, 46, 51, 56, 61, 66};

void second_map(const uint8_t* map, Bits& bits) {
    for (uint32_t b : kSecondMapBits) bits.add(b);
    // A zero error byte is no error, so it is left out of the starting batch as well.
    bits.add_if(48, at(map, 45) != 0);
    thermal_record(0x83100002, at(map, 360), at(map, 359), at(map, 362), at(map, 361));
    // A start request to extif_thermal_Control replaces this start temperature with the reading of
    // that moment.
    s.thermal.start = extif_haif_Thermistor(haif_word(map, 359));
    // The brightness classes are first classified here, and the change from "not
    // classified" is reported with this batch; a later map equal to this one then
    // reports no class change.
    brightness_changes(map, bits);
    // From the next map on, extif_haif_Scan takes the sensor_changes path.
    s.scan_state = 2;
}

// A decoder that fails (9 unsupported variant, 10 value out of range) leaves what it has
// written in the zeroed record, and the notification still goes out: its subscribers
// learn that the state changed even when the value cannot be given.
int32_t deliver_one(const Row& row, const uint8_t* map) {
    // Cleared for each notification, which the key decoders rely on. It lives on this stack frame,
    // so a subscriber that needs the data after the delivery has to copy it.
    uint8_t record[kRecordSize] = {};
    row.decoder(record, map);
    ExtifCmdDesc desc{row.cmd_id, EXTIF_KIND_INF, record};
    int32_t result = extif_LayerCheck(row.layer, &desc);
    // The layer's check comes first, and its refusal is returned as the result without a delivery.
    if (result == EXTIF_OK) result = extif_LayerDeliver(row.layer, &desc);
    return result;
}

// The bits in the order given; nothing when only the two bracketing bits are set. The visit
// stops at the first failing delivery, but the batch still ends: its HOST_COMM_END goes out
// (the event manager releases the batch's hold and its bracket when it routes it), and when
// that end could not be delivered the hold the batch took is released here. Otherwise one
// failed delivery would keep the release lock set and the next batch waiting for ever.
int32_t deliver(const uint32_t* order, uint32_t count, const uint8_t* map, uint32_t set_count) {
    // Bits 1 and 66 are in each batch, so a count of 2 means that nothing changed. Returning here
    // also avoids taking the hold for an empty batch.
    if (set_count <= 2) return EXTIF_OK;
    SYS_HAIF_Hold(1);
    int32_t first_failure = EXTIF_OK;
    bool ended = false;
    for (uint32_t i = 0; i < count; ++i) {
        const Row* row = row_of(order[i]);
        if (row == nullptr) continue;
        bool end = row->cmd_id == EXTIF_CMD_ID_HOST_COMM_END;
        // After a failure just the end bit still goes out. With the order 1, 36, 66 and a failure
        // at 36, bit 66 is sent and the error of 36 is returned.
        if (first_failure != EXTIF_OK && !end) continue;
        int32_t result = deliver_one(*row, map);
        if (end) ended = result == EXTIF_OK;
        // The first error is kept, so a failing end does not hide what went wrong before it.
        if (result != EXTIF_OK && first_failure == EXTIF_OK) first_failure = result;
    }
    if (!ended) SYS_HAIF_Hold(0);
    return first_failure;
}

int32_t deliver_bits(const Bits& bits, const uint8_t* map) {
    uint32_t order[kBits];
    uint32_t count = 0;
    // Ascending order is what puts the start, bit 1, at the front and the end, bit 66, at the
    // back. A new bit has to be numbered between the two.
    for (uint32_t b = 0; b < kBits; ++b) {
        if (bits.set[b]) order[count++] = b;
    }
    return deliver(order, count, map, bits.count);
}

// Delivered in this order, not sorted: the start, the switches and keys, bits 32 and 33, then the
// end.
constexpr uint32_t kFirstMapBits[] = {1, 35, 36, 39, 40, 41, 32, 33, 66};

int32_t first_map(const uint8_t* map) {
    SysRtcDateTime clock{at(map, 16), at(map, 17), at(map, 18), at(map, 19), at(map, 20), at(map, 21),
                         bit(map, 22, 0)};
    // Fields out of range are not handed on as a date: the clock then counts as not set
    // and starts from the stored base date.
    bool valid = clock.year <= 99 && clock.month >= 1 && clock.month <= 12 && clock.day >= 1 && clock.day <= 31 &&
                 clock.hour <= 23 && clock.minute <= 59 && clock.second <= 59;
    if (!valid) clock.set_state = SYS_RTC_MODE_UNSET;
    // The clock is set before the first batch, so that subscribers woken by it already find the
    // time in place.
    SYS_RTC_SetSysTime(&clock, clock.set_state);
    const uint8_t data[7] = {};
    CMN_BlogEventParamArgs(EXTIF_HAIF_BLOG_ID, 0x83100001, 0, data);
    CMN_WaiSem(EXTIF_HAIF_SEM);
    // The number of entries also serves as the count of set bits. At 9 it is above 2, so this
    // batch is sent whatever the map holds.
    int32_t result = deliver(kFirstMapBits, sizeof kFirstMapBits / sizeof kFirstMapBits[0], map,
                             sizeof kFirstMapBits / sizeof kFirstMapBits[0]);
    // Has to follow the delivery: log_keys logs all keys of the first batch because the state is
    // still 0. The snapshot follows for a like reason, since decoders compare with the old one.
    s.scan_state = 1;
    std::memcpy(s.snapshot, map, kMapSize);
    CMN_SigSem(EXTIF_HAIF_SEM);
    return result;
}

void reset_thermal() {
    // The timer number is kept in the struct about to be cleared. Without the stop, the poll would
    // run on with nobody able to end it.
    if (s.thermal.timer != 0) SYS_TIMER_Stop(s.thermal.timer);
    s.thermal = Thermal{};
    s.thermal.type = kThermalNormal;
    // Polling state starts as stopped, so the estimate stays off until a start request.
    s.thermal.stopped = 1;
    s.thermal.minimum = kNoMinimum;
}

// Each expiry of the poll classifies the snapshot's temperatures; a report delivers the
// thermal state as a batch of its own.
int32_t thermal_poll(uint8_t) {
    CMN_WaiSem(EXTIF_HAIF_SEM);
    // Has to be set before the classification, since estimate_step returns at once while running
    // is 0.
    s.thermal.running = 1;
    // A poll that was waiting for the semaphore while a stop request came through still classifies
    // but sends nothing.
    if (thermal_classify(s.snapshot) == 1 && s.thermal.stopped == 0) {
        Bits bits{};
        bits.add(1);
        // With the start and end this makes three bits, enough for deliver to send the batch.
        bits.add(58);
        bits.add(66);
        deliver_bits(bits, s.snapshot);
    }
    CMN_SigSem(EXTIF_HAIF_SEM);
    return 0;
}

}  // namespace

double extif_haif_Thermistor(uint16_t raw) {
    constexpr double kPole = 3174.4 / 3.1;  // 1024: the divisor of the formula is 0 there
    // At 0 the logarithm has no finite value, and from the pole on the divisor is 0 or negative.
    // Callers have to test for EXTIF_HAIF_TEMP_NONE before calculating with the result.
    if (raw == 0 || raw >= kPole) return EXTIF_HAIF_TEMP_NONE;
    double r = raw;
    // The beta equation of an NTC thermistor, with 298 K as reference, converted to degrees
    // Celsius. The result falls as raw rises: 300 gives about 75 degrees and 697 just under 25.
    return 1.0 / (std::log(r * 14.57 / (3174.4 - 3.1 * r) / 10.0) / 3380.0 + 1.0 / 298.0) - 273.0;
}

int32_t extif_haif_Scan(uint8_t* map) {
    if (map == nullptr) return EXTIF_ERR_NOT_SUPPORTED;
    // In mode 2 the map is dropped without touching the snapshot, so on leaving the mode the next
    // map is compared with the one from before it.
    if (gExtifHaifMode == 2) return EXTIF_OK;
    if (gExtifHaifMode == 1) {
        timespec slow{2, 0};
        // Mode 1 delays the handling of each map by two seconds, and does so before the semaphore
        // is taken.
        posix::nanosleep(&slow, nullptr);
    }
    // first_map takes the semaphore itself, so it has to be called before the wait below.
    if (s.scan_state == 0) return first_map(map);
    CMN_WaiSem(EXTIF_HAIF_SEM);
    Bits bits{};
    // Runs for the second map too: key changes since the first map are reported together with the
    // fixed list.
    key_changes(map, s.snapshot, bits);
    if (s.scan_state == 1) second_map(map, bits);
    else sensor_changes(map, s.snapshot, bits);
    // Added unconditionally; deliver drops the batch if these two are its whole content.
    bits.add(1);
    bits.add(66);
    int32_t result = deliver_bits(bits, map);
    // Replaced after the delivery, for the decoders that need the old map, and also when the
    // delivery failed. A failed change is therefore not sent again with the next map.
    std::memcpy(s.snapshot, map, kMapSize);
    CMN_SigSem(EXTIF_HAIF_SEM);
    return result;
}

void extif_haif_Init() {
    s.scan_state = 0;
    std::memset(s.snapshot, 0, sizeof s.snapshot);
    s.history = KeyHistory{};
    std::memset(s.last_normal, 0, sizeof s.last_normal);
    std::memset(s.last_cursor, 0, sizeof s.last_cursor);
    std::memset(s.last_sw, 0, sizeof s.last_sw);
    std::memset(s.last_capt, 0, sizeof s.last_capt);
    s.comm_ended = 0;
    // The shut-off re-initialises the scan after the backup store has stopped, when the item
    // cannot be read: the layout is the model's, so the one read before stays (lost, no key
    // would be decoded after the wake-up).
    int32_t variant = CMN_BkupRead(EXTIF_HAIF_VARIANT_ITEM);
    // A first read that fails with -1 is stored as 0xFFFFFFFF, and the key decoders then answer
    // EXTIF_ERR_VARIANT. After one good read, a later -1 leaves the known variant in place.
    if (variant >= 0 || !s.variant_read) s.variant = static_cast<uint32_t>(variant);
    s.variant_read = s.variant_read || variant >= 0;
    reset_thermal();
    // Back to unclassified, so the second map after this reports both classes again.
    s.illum_class = s.illum_new = kClassNone;
    s.ccavebv_class = s.ccavebv_new = kClassNone;
    if (pRam_VarselAddr_L_1 != nullptr) pRam_VarselAddr_L_1[kVarselInitByte] = kVarselInitValue;
}

// Request 0 starts or restarts the heating measurement, 1 stops it, and other values are refused.
// The classification by limits in thermal_classify goes on either way.
int32_t extif_thermal_Control(uint32_t request) {
    Thermal& t = s.thermal;
    if (request == 0) {
        CMN_WaiSem(EXTIF_HAIF_SEM);
        t.stopped = 0;
        t.running = 0;
        // Taken from the last map handled, so a restart measures the rise from the present
        // temperature.
        t.start = extif_haif_Thermistor(haif_word(s.snapshot, 359));
        // The old minimum belongs to the previous measurement and would hold the estimated base
        // too low.
        t.minimum = kNoMinimum;
        CMN_SigSem(EXTIF_HAIF_SEM);
        if (t.timer != 0) return EXTIF_OK;  // already polling: the measurement restarts
        // The poll repeats until the stop request; the stop gives the timer back, so
        // start and stop can alternate without using up the timers.
        SysTimerSetting setting{SYS_TIMER_MODE_PERIODIC, static_cast<uint32_t>(item(0x111bf00)) * 1000};
        uint8_t number = 0;
        // On failure the timer number stays 0, so the next start request tries again.
        if (SYS_TIMER_Start(&setting, thermal_poll, &number) != SYS_TIMER_OK) return EXTIF_ERR_NOT_SUPPORTED;
        t.timer = number;
        return EXTIF_OK;
    }
    if (request == 1) {
        CMN_WaiSem(EXTIF_HAIF_SEM);
        t.stopped = 1;
        t.running = 0;
        t.start = 0;
        t.minimum = kNoMinimum;
        // Once stopped, estimate_step returns before it could clear this latch, and the warning
        // would stand for ever. Cleared here, the next classification can go back to normal.
        t.flags[4] = 0;
        CMN_SigSem(EXTIF_HAIF_SEM);
        // Done after the semaphore is released, which thermal_poll takes as well. An expiry that
        // slips in between finds stopped set and delivers nothing.
        if (t.timer != 0) SYS_TIMER_Stop(t.timer);
        t.timer = 0;
        return EXTIF_OK;
    }
    return EXTIF_ERR_NOT_SUPPORTED;
}

// Makes the next map count as a first one, with clock setting and the fixed batches, while
// variant, history and thermal state are kept.
void extif_haif_ClearInit() { s.scan_state = 0; }
bool extif_haif_PhaseAfReports() {
    // The first body reports its contrast AF unless the phase-detection method is chosen.
    uint8_t af_mode = 0;
    STG_GetValue(0, kSettingAfMode, &af_mode);
    // Variants other than 0 report phase AF whatever the setting says. sensor_changes uses this to
    // choose between bits 52 and 53.
    return s.variant != 0 || af_mode == 1;
}

uint32_t extif_haif_GetScanState() { return s.scan_state; }
// The classified type itself, without the override to normal that dec_thermal applies.
uint8_t extif_haif_GetThermalType() { return s.thermal.type; }

uint32_t extif_haif_GetNotifyIds(uint32_t* ids, uint32_t max) {
    uint32_t count = 0;
    for (const Row& row : kRows) {
        // Stops quietly when the array is full, so a result equal to max may mean that ids were
        // left out. A null array gives 0.
        if (ids == nullptr || count >= max) break;
        ids[count++] = row.cmd_id;
    }
    return count;
}

int32_t extif_haif_GetTemps(uint16_t out[2]) {
    if (out == nullptr) return EXTIF_ERR_NOT_SUPPORTED;
    // Raw sensor words of the last map handled, imager first and motor second; both are 0 after
    // initialisation until a map has come. extif_haif_Thermistor converts the first to degrees.
    out[0] = haif_word(s.snapshot, 359);
    out[1] = haif_word(s.snapshot, 361);
    return EXTIF_OK;
}

// ---- diagnostic dumps ----------------------------------------------------------------------------

namespace {
// The order has to match the output indexes of the key tables, since print_keys pairs name and
// value by position. The same holds for the three name tables below.
constexpr const char* kNormalNames[kNormalNum] = {"play", "menu", "disp", "del", "exp_bias", "func",
                                                   "reserved", "drive", "iso", "vg_exp_bias", "evf"};
constexpr const char* kCursorNames[kCursorNum] = {"up", "down", "right", "left"};
constexpr const char* kSwNames[kSwNum] = {"LV_OVF_Change", "AF_MF_Change", "Mode_Dial",
                                          "Media_Change", "Lens_AF_MF_CHANGE", "GPS"};
constexpr const char* kCaptNames[kCaptNum] = {"S2", "S1", "AEL", "VG_AEL", "FH", "T_LIFT",
                                              "DIGITAL_TELECON", "FLASH_DOWN", "FLASH_POPUP", "LV_CHANGE",
                                              "PRESET", "LENS_LOCK", "LENS_OUT", "VG_S1", "AF(ENTER)",
                                              "MOVIE", "PV", "LENS_PORT"};

void print_keys(const uint8_t* v, const char* const* names, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) std::printf("  %-16s= %d\n", names[i], v[i]);
}
}  // namespace

void extif_haif_PrintKeyLog(int32_t kind) {
    static constexpr const char* kHeadings[5] = {"=NewNormalSw=", "=CursorKey=", "=SwKey=", "=CaptKey=", "=Remocon="};
    // The kinds 0 to 4 are also the positions in KeyHistory::index, which the check keeps in
    // range.
    if (kind < 0 || kind > 4) {
        std::printf("type Err\n");
        return;
    }
    const KeyHistory& h = s.history;
    std::printf("%s\n", kHeadings[kind]);
    // The newest entry first: the one before the write index, then back through the ring.
    uint32_t next = h.index[kind] % kHistory;
    for (uint32_t n = 1; n <= kHistory; ++n) {
        // Adding kHistory keeps the unsigned subtraction from going below 0. With the write index
        // at 3 the walk visits 2, 1, 0, 9 and so on, and ends at 3, the oldest. Slots not yet
        // written print as zeros.
        uint32_t i = (next + kHistory - n) % kHistory;
        switch (kind) {
            case 0:
                std::printf("NormalSw[%u]\n", i);
                print_keys(h.normal[i], kNormalNames, kNormalNum);
                break;
            case 1:
                std::printf("CursorKey[%u]\n", i);
                print_keys(h.cursor[i], kCursorNames, kCursorNum);
                break;
            case 2:
                std::printf("SwKey[%u]\n", i);
                print_keys(h.sw[i], kSwNames, kSwNum);
                break;
            case 3:
                std::printf("CaptKey[%u]\n", i);
                print_keys(h.capt[i], kCaptNames, kCaptNum);
                // Entries 5 and 12 are printed a second time, under other names than in the list
                // above.
                std::printf("  %-16s= %d\n", "FACE_DETECT", h.capt[i][5]);
                std::printf("  %-16s= %d\n", "LENS_DETACH", h.capt[i][12]);
                break;
            default: std::printf("Remocon code[%u]\n  %-16s= %d\n", i, "code", h.remote[i]); break;
        }
    }
}

namespace {
// One field of the key-scan map dump: a flag (width 1, printed ON/OFF), a bit field, or
// `count` whole bytes from `byte` on.
struct MapField {
    const char* name;
    uint16_t byte;
    // Lowest bit of the field, counted from 0; it has no effect for whole bytes.
    uint8_t bit;
    uint8_t width;  // 0: whole bytes
    // Used just when width is 0; flags and bit fields leave it at 0.
    uint8_t count;
};
// Describes the dump alone. The decoders and the change bits have their own positions, so moving a
// field in the map means changing them as well as this table.
constexpr MapField kMapFields[] = {
    {"new_data", 0, 0, 0, 1},
    {"batad_ng", 23, 0, 1, 0}, {"hoppy1_ng", 23, 1, 1, 0}, {"hoppy2_ng", 23, 2, 1, 0},
    {"batad_alarm", 23, 4, 1, 0}, {"hoppy1_alarm", 23, 5, 1, 0}, {"hoppy2_alarm", 23, 6, 1, 0},
    {"batad_u", 24, 0, 0, 1}, {"batad_l", 25, 0, 0, 1}, {"hoppy1", 26, 0, 0, 1}, {"hoppy2", 27, 0, 0, 1},
    {"key_info", 28, 0, 0, 14},
    {"mode_dial", 32, 0, 4, 0}, {"gps_sw", 32, 7, 1, 0}, {"main_sw", 33, 0, 1, 0}, {"dc_jack", 34, 5, 1, 0},
    {"eye_sensor", 38, 0, 1, 0}, {"cmd_dial", 39, 0, 0, 1}, {"vh_dir", 41, 0, 2, 0},
    {"key_code", 42, 0, 7, 0}, {"key_hold", 42, 7, 1, 0},
    {"as_running", 44, 0, 1, 0}, {"as_error", 44, 1, 3, 0}, {"tripod_det", 44, 7, 1, 0},
    {"ca_error", 45, 0, 0, 1},
    {"fl_charge_comp", 46, 0, 1, 0}, {"fl_charge", 46, 1, 2, 0}, {"ext_fl_charge", 46, 3, 2, 0},
    {"fl_popup", 46, 5, 1, 0}, {"f1_8_sp_disp", 46, 6, 1, 0}, {"cs_running", 46, 7, 1, 0},
    {"release_lock", 47, 0, 1, 0}, {"count_down_10s", 47, 1, 1, 0},
    {"as_indicator", 48, 3, 3, 0}, {"as_warning", 48, 6, 2, 0},
    {"bc_result", 57, 0, 2, 0}, {"vg_det", 57, 6, 1, 0},
    {"batt1_level", 58, 0, 2, 0}, {"batt1_level_chk_comp", 58, 3, 1, 0}, {"batt1_fake", 58, 4, 1, 0},
    {"batt1_nonusable", 58, 5, 1, 0}, {"batt1_use", 58, 6, 1, 0}, {"batt1_attach", 58, 7, 1, 0},
    {"batt1_percent", 59, 0, 0, 1},
    {"batt2_level", 60, 0, 2, 0}, {"batt2_level_chk_comp", 60, 3, 1, 0}, {"batt2_fake", 60, 4, 1, 0},
    {"batt2_nonusable", 60, 5, 1, 0}, {"batt2_use", 60, 6, 1, 0}, {"batt2_attach", 60, 7, 1, 0},
    {"batt2_percent", 61, 0, 0, 1},
    {"illuminance", 62, 0, 0, 1}, {"movie_still_trans", 63, 7, 1, 0},
    {"tv_out_of_coupling", 72, 1, 1, 0}, {"av_out_of_coupling", 72, 2, 1, 0}, {"mirror_up_start", 72, 4, 1, 0},
    {"mirror_up", 72, 5, 1, 0}, {"mirror_down", 72, 6, 1, 0}, {"release_ready", 72, 7, 1, 0},
    {"tv_set", 73, 0, 0, 1}, {"av_set", 74, 0, 0, 1}, {"tv_ctrl", 75, 0, 0, 1}, {"av_ctrl", 76, 0, 0, 1},
    {"fl_state", 77, 0, 4, 0}, {"ex_fl_equip", 77, 4, 4, 0},
    {"normal_indicator", 78, 0, 0, 8}, {"flash_indicator", 86, 0, 0, 8},
    {"bounce", 94, 0, 1, 0}, {"off_camera", 94, 1, 1, 0}, {"reen", 94, 2, 1, 0}, {"flon", 94, 3, 1, 0},
    {"sixth_flash", 94, 4, 1, 0}, {"seventy_flash", 94, 5, 1, 0},
    {"av_max", 95, 0, 0, 1}, {"av_min", 96, 0, 0, 1}, {"tv_max", 97, 0, 0, 1}, {"tv_min", 98, 0, 0, 1},
    {"lens_av_max", 99, 0, 0, 1}, {"lens_av_min", 100, 0, 0, 1},
    {"af_req_prohibit", 104, 0, 1, 0}, {"af_center_only", 104, 1, 1, 0}, {"af_set_prohibit", 104, 2, 1, 0},
    {"mf_ring_info_available", 104, 3, 1, 0}, {"mf_ring_rot_info", 104, 4, 1, 0},
    {"afc_noncompliant", 104, 5, 1, 0}, {"af_illumi_icon_display", 104, 6, 1, 0},
    {"request_bestshot", 104, 7, 1, 0},
    {"af_fine_adj", 105, 0, 0, 4}, {"af_area", 109, 0, 0, 1},
    {"af_island_shift_adj_x", 110, 0, 0, 1}, {"af_island_shift_adj_y", 111, 0, 0, 1},
    {"af_island_shift_sokkan_x", 112, 0, 0, 1}, {"af_island_shift_sokkan_y", 113, 0, 0, 1},
    {"area_in_focus", 114, 0, 0, 3}, {"area_in_focus_25", 117, 7, 1, 0}, {"af_area_disp_req", 117, 0, 2, 0},
    {"af_lock_info_disp", 117, 2, 3, 0}, {"af_in_continuous", 117, 5, 1, 0},
    {"af_focused_sound_on", 117, 6, 1, 0}, {"phase_af_area", 118, 0, 0, 2},
    {"af_mf_sw_support", 120, 0, 1, 0}, {"af_mf_sw_prior", 120, 1, 1, 0}, {"af_mf_sw", 120, 2, 1, 0},
    {"nl_ctrl", 120, 3, 1, 0}, {"nl_jump", 120, 4, 1, 0}, {"lens_det", 120, 5, 1, 0}, {"fh_key", 120, 6, 1, 0},
    {"preset_key", 120, 7, 1, 0},
    {"lens_det_kind", 121, 0, 2, 0}, {"fixed_focal_length", 121, 2, 1, 0}, {"as_type", 121, 3, 1, 0},
    {"lens_port", 121, 4, 1, 0},
    {"mf_assist_area", 122, 0, 0, 4},
    {"phase_diff_sensor", 127, 0, 1, 0}, {"gpma_det", 127, 1, 2, 0},
    {"cs_lens_ver", 128, 0, 0, 10}, {"cs_err_code", 138, 0, 0, 4},
    {"smile_lock", 348, 0, 2, 0},
    {"panel_sens_close0", 356, 0, 1, 0}, {"panel_sens_close1", 356, 1, 1, 0}, {"panel_sens_reverse", 356, 2, 1, 0},
    {"mic_jack_in", 356, 3, 1, 0}, {"mic_mono", 356, 4, 1, 0},
    {"ihs_id1", 357, 0, 0, 1}, {"ihs_id2", 358, 0, 0, 1},
    {"img_tmp", 359, 0, 0, 2}, {"chg_mtr_tmp", 361, 0, 0, 2}, {"cc_ave_bv", 368, 0, 0, 1},
};
}  // namespace

void extif_haif_PrintScanMap() {
    // Prints the last map handled, which is all zeros before the first one.
    const uint8_t* m = s.snapshot;
    std::printf("EXTIF_SCANMAP_HAIF_SIZE = %ld\n", 3L);
    std::printf("EXTIF_SCANMAP_HAIF_END = %ld\n", 66L);
    std::printf("Print HAIF Data\n");
    std::printf("20%02d:%d:%d  %d:%d:%d \n", m[16], m[17], m[18], m[19], m[20], m[21]);
    // A set bit means that the clock was not set, the opposite of what a flag's ON suggests.
    std::printf("%s\n", bit(m, 22, 0) != 0 ? "RTC is not set" : "RTC was set");
    for (const MapField& f : kMapFields) {
        std::printf("  %-25s= ", f.name);
        if (f.width == 1) {
            std::printf("%s\n", bit(m, f.byte, f.bit) != 0 ? "ON[1]" : "OFF[0]");
        } else if (f.width != 0) {
            // Shifts the field down and masks it to its width: as_indicator has bit 3 and width 3,
            // so 0x28 prints as 5.
            std::printf("%d\n", (at(m, f.byte) >> f.bit) & ((1u << f.width) - 1));
        } else {
            for (uint32_t i = 0; i < f.count; ++i) std::printf("%s0x%02X", i == 0 ? "" : " ", at(m, f.byte + i));
            std::printf("\n");
        }
    }
}

namespace {
// In the order of the 16-bit words of a face entry; the loop below finds a word by the position of
// its name.
constexpr const char* kFaceFields[EXTIF_HAIF_FACE_FIELDS] = {"id",    "x",           "y",
                                                              "width", "height",      "score",
                                                              "smile_score", "frame_width", "frame_height"};
}  // namespace

void extif_haif_PrintFaceData() {
    // The offsets used below count from the start of the face block, not from the start of the
    // map.
    const uint8_t* face = s.snapshot + EXTIF_HAIF_FACE_AT;
    std::printf("FOCUSED_FACE_ID\n");
    std::printf("  %-16s= %u\n", "num", ByteOrder_ReadLE32(face + EXTIF_HAIF_FACE_FOCUSED_NUM));
    // Goes through the full number of slots whatever num says, so unused entries are printed too.
    for (uint32_t i = 0; i < EXTIF_HAIF_FACES; ++i) {
        std::printf("  id[%u]           = %u\n", i, ByteOrder_ReadLE16(face + EXTIF_HAIF_FACE_FOCUSED_IDS + 2 * i));
    }
    std::printf("FACE_DATA\n");
    std::printf("  %-16s= %u\n", "num", ByteOrder_ReadLE32(face + EXTIF_HAIF_FACE_NUM));
    for (uint32_t i = 0; i < EXTIF_HAIF_FACES; ++i) {
        std::printf("  face[%u]\n", i);
        uint32_t entry = EXTIF_HAIF_FACE_ENTRIES + i * EXTIF_HAIF_FACE_ENTRY_SIZE;
        for (uint32_t f = 0; f < EXTIF_HAIF_FACE_FIELDS; ++f) {
            // Word f lies 2 * f bytes into the entry, low byte first: field 3, the width, starts
            // at byte 6.
            std::printf("    %-14s= %u\n", kFaceFields[f], ByteOrder_ReadLE16(face + entry + 2 * f));
        }
    }
}

void extif_haif_PrintThermalData() {
    const Thermal& t = s.thermal;
    std::printf("Thermal Data\n");
    std::printf("  chg_mtr_tmp             = %u\n", haif_word(s.snapshot, 361));
    std::printf("  img_tmp                 = %u\n", haif_word(s.snapshot, 359));
    // Prints 1 when the measurement is stopped and 0 while it is on.
    std::printf("  recFlag                 = %u\n", t.stopped != 0 ? 1u : 0u);
    // The placeholder for "no estimate yet" is shown as 0 instead of its huge value.
    std::printf("  wakeUpImgTemp           = %f\n", t.minimum == kNoMinimum ? 0.0 : t.minimum);
    std::printf("  recStartTemp            = %f\n", t.start);
    std::printf("  thermalWarnigFlag       = %u %u %u %u %u\n", t.flags[0], t.flags[1], t.flags[2], t.flags[3],
                t.flags[4]);
    std::printf("  tempValueX              = %d\n", item(0x111b600));
    std::printf("  tempValueY              = %d\n", item(0x111b800));
    std::printf("  tempValueA              = %u\n", item_word(0x111b300, 0x111b200));
    std::printf("  tempValueB              = %u\n", item_word(0x111be00, 0x111bd00));
    std::printf("  tempWakeupTempthreshold = %d\n", item(0x111c000));
    std::printf("  thermal_level           = %u\n", t.type);
    std::printf("    0 : BATAD_SHUTDOWN\n    1 : HOPPY_SHUTDOWN\n    2 : MOTOR_SHUTDOWN\n    3 : IMAGER_SHUTDOWN\n"
                "    4 : WARNING\n    6 : NORMAL\n    8 : ESTIMATE_SHUTDOWN\n");
}

void extif_haif_PrintCcAveBv() {
    std::printf("CcAveBvInfo Data\n");
    // Shows 127 until the second map has been classified.
    std::printf("  ccAveBvClass           = %u\n", s.ccavebv_class);
    std::printf("  ccAveBvValue           = %u\n", s.snapshot[368]);
    std::printf("  DataGain               = %d\n", item(0x112000));
    std::printf("  DataOffset             = %d\n", item(0x112100));
    static constexpr const char* kNames[6] = {"Evf_IllumiThresh2", "Evf_IllumiThresh3", "Evf_IllumiThresh4",
                                              "Evf_IllumiThresh2_Down", "Evf_IllumiThresh3_Down",
                                              "Evf_IllumiThresh4_Down"};
    // Paired with kNames by position: three thresholds for rising, then three for falling, the
    // same items that kCcAveBvItems lists.
    static constexpr uint32_t kItems[6] = {0x111d200, 0x111d300, 0x111d400, 0x111df00, 0x111e000, 0x111e100};
    for (int i = 0; i < 6; ++i) std::printf("  %-23s= %d\n", kNames[i], item(kItems[i]));
}
