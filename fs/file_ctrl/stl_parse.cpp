/*
 * Reads camera image headers, JPEG marker segments with their embedded TIFF/Exif directories or a
 * bare TIFF raw file, into one flat STL_ParseData record. The header parsers build a Ctx over the
 * caller's bytes, then the marker walk hands APP1 and APP2 to the TIFF code, whose directory walk
 * sends each entry to the handler for its directory and profile. Marker counters are kept per
 * thread and outlive a call, so each entry point that parses clears them first. STL_MPidxIFDParser
 * leaves a magic value in ok_flg that makes a following STL_IFDParser add to the record instead of
 * resetting it.
 */
#include "fs/file_ctrl/stl_parse.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "app/sys/sys_rtc.h"
#include "platform/bytes/byte_order.h"

// Both copies below move sizeof(pointer) bytes to or from words, so this bound is what keeps them
// inside the array.
static_assert(sizeof(const uint8_t*) <= sizeof(STL_DataRef::words), "a host pointer fits two words");

// The pointer is rebuilt byte by byte, so words needs neither pointer type nor pointer alignment.
// A reference that has been filled with 0xff bytes comes back as an all-ones pointer, not as null.
const uint8_t* STL_DataRef::get() const {
    const uint8_t* pointer = nullptr;
    std::memcpy(&pointer, words, sizeof pointer);
    return pointer;
}

// Writes sizeof(pointer) bytes; where a pointer is smaller than words, the remaining bytes keep
// their old content.
void STL_DataRef::set(const uint8_t* pointer) { std::memcpy(words, &pointer, sizeof pointer); }

namespace {

// ---- marker order ---------------------------------------------------------------------------

enum MarkerKind : int {
    // These values serve as indexes into kOrder and s_marker_count and as bit positions in the
    // rule masks, so renumbering one means moving its row in kOrder too. Nothing maps to 1 and 4,
    // but their rows have to exist to keep the later rows in place.
    kSoi = 0,
    kApp1 = 2,
    kApp2 = 3,
    kDqt = 5,
    kDri = 6,
    kDht = 7,
    kSof0 = 8,
    kSos = 9,
    kEoi = 10,
    kKindCount = 11,
    // Not a valid index: callers test for it before touching kOrder or s_marker_count.
    kUntracked = -1,
};

// The masks are 16 bits wide, so a kind must stay below 16; the highest in use is 10.
constexpr uint16_t bit(int kind) { return static_cast<uint16_t>(1u << kind); }

// What must hold when a marker arrives. For example, SOS has SOI, DQT, DHT and SOF0 in must, so a
// scan that starts before its quantization tables is refused, while DQT has SOS in must_not and
// repeats set, so several tables may come as long as the scan has not begun.
struct OrderRule {
    // When false, the two masks are not consulted and only the strict mode limits the marker to
    // one occurrence.
    bool checked;
    uint16_t must_not;  // kinds that must not have been seen yet
    uint16_t must;      // kinds that must have been seen
    // Whether a second marker of this kind is accepted outside strict mode.
    bool repeats;
    // The bit set in ok_flg once the segment has been handled, and cleared again if its handler
    // fails.
    uint32_t ok_bit;
};

// Indexed by marker kind.
constexpr OrderRule kOrder[kKindCount] = {
    /* SOI  */ {true, bit(kApp1) | bit(kApp2) | bit(kDqt) | bit(kDri) | bit(kDht) | bit(kSof0) | bit(kSos) | bit(1), 0,
                false, STL_OK_SOI},
    /* 1    */ {true, 0, 0, false, 0},
    /* APP1 */ {true, bit(kApp2) | bit(kDqt) | bit(kDri) | bit(kDht) | bit(kSof0) | bit(kSos), bit(kSoi), false,
                STL_OK_APP1},
    /* APP2 */ {false, 0, 0, true, STL_OK_APP2},
    /* 4    */ {true, 0, 0, false, 0},
    /* DQT  */ {true, bit(kSos), bit(kSoi), true, STL_OK_DQT},
    /* DRI  */ {true, bit(kSos), bit(kSoi), false, STL_OK_DRI},
    /* DHT  */ {true, bit(kSos), bit(kSoi), true, STL_OK_DHT},
    /* SOF0 */ {true, bit(kSos), bit(kSoi), false, STL_OK_SOF0},
    /* SOS  */ {true, 0, bit(kSoi) | bit(kDqt) | bit(kDht) | bit(kSof0), false, STL_OK_SOS},
    /* EOI  */ {true, 0, 0, false, 0},
};

// A parse's marker counters and gather area belong to the thread that parses: the file
// server's task and the PTP responder's worker parse at the same time.
thread_local uint32_t s_marker_count[kKindCount];
// Holds a probe window that straddles two blocks. The next gather on the same thread overwrites
// it, so a pointer into it must not be kept across calls.
thread_local uint8_t s_scratch[STL_PROBE_WINDOW];

// The counters survive from one call to the next on a thread. Without this reset, the SOI of a
// second file would be refused as a repeat of the first file's.
void clear_markers() { std::memset(s_marker_count, 0, sizeof(s_marker_count)); }

// The bare 0x00d8 also maps to SOI here, but the walks decide for themselves whether a marker may
// start with a byte other than 0xff.
int marker_kind(uint16_t marker) {
    switch (marker) {
    case 0xffd8:
    case 0x00d8: return kSoi;
    case 0xffe1: return kApp1;
    case 0xffe2: return kApp2;
    case 0xffdb: return kDqt;
    case 0xffdd: return kDri;
    case 0xffc4: return kDht;
    case 0xffc0: return kSof0;
    case 0xffda: return kSos;
    case 0xffd9: return kEoi;
    default: return kUntracked;
    }
}

// `strict`: every tracked marker at most once (the size probes).
bool order_allows(int kind, bool strict) {
    // kind must be a tracked kind, since it indexes the table directly.
    const OrderRule& rule = kOrder[kind];
    if (!rule.checked) return !strict || s_marker_count[kind] == 0;
    for (int k = 0; k < kKindCount; ++k) {
        // Example: an APP1 that arrives after a DQT finds the DQT bit in its must_not mask with a
        // nonzero count, and is refused.
        if ((rule.must_not & bit(k)) != 0 && s_marker_count[k] != 0) return false;
        if ((rule.must & bit(k)) != 0 && s_marker_count[k] == 0) return false;
    }
    // The counter is raised by the caller after this check, so a nonzero count here means an
    // earlier marker of the same kind.
    if ((!rule.repeats || strict) && s_marker_count[kind] != 0) return false;
    return true;
}

// ---- parse context ----------------------------------------------------------------------------

enum Profile { kProfileNormal = 0, kProfileRaw = 1, kProfileSecond = 2, kProfileMpIndex = 3, kProfileAfterMp = 4 };
// Which handler each marker gets.
enum MarkerTable { kTableNormal, kTableSecond, kTableMpIndex, kTableScreen };
// Selects both the handler for the entries and the ok_flg bit of a directory; the GPS, private,
// sub and MP directories have no bit.
enum IfdKind { kIfd0, kIfd1, kIfdExif, kIfdInterop, kIfdGps, kIfdMakerNote, kIfdPrivate, kIfdSub, kIfdMp };
// Slots for directories found while walking another one. Handlers fill them, and the structure
// code follows them afterwards in a fixed order, so the order of tags in the file does not change
// the order of the walks.
enum Link { kLinkNext, kLinkExif, kLinkGps, kLinkMakerNote, kLinkInterop, kLinkPrivate, kLinkSub, kLinkCount };

// State of one parse, passed by reference through the handlers. The bytes belong to the caller and
// are not copied, and every position is counted from data, while offsets found inside a TIFF
// structure are counted from tiff.
struct Ctx {
    STL_ParseData* pd;
    const uint8_t* data;
    // Bound for the checks made by in_data. It is the length of the whole buffer, not of the
    // current segment, so a directory may refer to bytes beyond its own APP1.
    uint32_t len;
    uint8_t order;    // 0 big-endian ("MM"), 1 little-endian ("II")
    uint32_t tiff;    // position of the current TIFF header
    // Start of the PrintIM block; offsets inside that block count from here and not from the TIFF
    // header.
    uint32_t printim;
    int profile;
    MarkerTable table;
    // Zero means that no such directory was found.
    uint32_t links[kLinkCount];  // relative to the TIFF header
    // Kept apart from links because the MP index directories chain among themselves.
    uint32_t mp_next;
    // Tag handlers return nothing, so a bad MP entry list is reported through this flag and read
    // once the directories are walked.
    bool mp_failed;
};

// Written as a subtraction after the first comparison, so that no sum can wrap. With len 100, pos
// 96 and n 4 pass, and pos 97 and n 4 fail because only 3 bytes remain.
bool in_data(const Ctx& c, uint64_t pos, uint64_t n) { return pos <= c.len && n <= c.len - pos; }

// A field in the TIFF structure's byte order.
uint16_t rd16(const Ctx& c, uint64_t pos) {
    // There is no bounds check here: callers prove the range with in_data first, or rely on the
    // check made for the whole directory.
    const uint8_t* p = c.data + pos;
    return static_cast<uint16_t>(c.order != 0 ? ByteOrder_ReadLE16(p) : ByteOrder_ReadBE16(p));
}

uint32_t rd32(const Ctx& c, uint64_t pos) {
    const uint8_t* p = c.data + pos;
    return c.order != 0 ? ByteOrder_ReadLE32(p) : ByteOrder_ReadBE32(p);
}

// One IFD entry as read.
struct Entry {
    // Also serves to report where a value lies, for fields that record the position of their tag.
    uint32_t pos;  // of the entry; its value field is at pos + 8
    uint16_t tag;
    uint16_t type;
    uint32_t count;
    uint32_t value;  // the value field as a 32-bit value in the file's order
    // A 16-bit value sits in the first two bytes of the field in either byte order. In a
    // big-endian file the bytes 00 06 00 00 give v16 = 6, while value would be 0x00060000.
    uint16_t v16;    // its first two bytes as a 16-bit value
};

// A result of 0 means refused, and value_at turns that into a failure.
uint32_t type_size(uint16_t type) {
    switch (type) {
    case 1:
    case 2:
    case 7: return 1;
    case 3:
    case 8: return 2;
    case 4:
    case 9: return 4;
    case 5:
    case 10: return 8;
    default: return 0;  // 6, 11, 12 and unknown types are refused
    }
}

// Where the entry's value lies: inline when it fits four bytes, else at TIFF + offset,
// wholly inside the data. Its length in bytes in *total.
bool value_at(const Ctx& c, const Entry& e, uint64_t* at, uint64_t* total) {
    uint32_t size = type_size(e.type);
    if (size == 0) return false;
    // The product is taken in 64 bits: a count of 0xffffffff with 8-byte elements would wrap in 32
    // bits and pass as a small value.
    uint64_t bytes = uint64_t(e.count) * size;
    // Two SHORTs take 4 bytes and are read from the entry itself; three RATIONALs take 24 bytes,
    // so the field holds an offset. A count of 0 lands here too and succeeds with a total of 0.
    if (bytes <= 4) {
        *at = e.pos + 8u;
    } else {
        // Offset 0 would point back at the TIFF header itself, so it counts as absent.
        if (e.value == 0) return false;
        uint64_t start = uint64_t(c.tiff) + e.value;
        if (!in_data(c, start, bytes)) return false;
        *at = start;
    }
    *total = bytes;
    return true;
}

// A link or data offset relative to the TIFF header that points inside the data.
bool offset_inside(const Ctx& c, uint32_t value) { return value != 0 && uint64_t(c.tiff) + value < c.len; }

// A value longer than the field is dropped as a whole, not cut. A shorter one leaves the rest of
// the field as it was, and no terminator is added, so text relies on the zeros written by
// STL_ResetParseData.
bool copy_bytes(const Ctx& c, const Entry& e, uint8_t* field, size_t field_size) {
    uint64_t at = 0, total = 0;
    if (!value_at(c, e, &at, &total) || total > field_size) return false;
    std::memcpy(field, c.data + at, static_cast<size_t>(total));
    return true;
}

// n consecutive rationals; all stored, or none when any denominator is 0.
template <typename R>
bool rationals(const Ctx& c, const Entry& e, R* out, int n) {
    uint64_t at = 0, total = 0;
    // A rational takes 8 bytes and is read here from out-of-line data. Two of them need 16 bytes,
    // so a white point entry with a single rational is refused.
    if (!value_at(c, e, &at, &total) || total <= 4 || total < uint64_t(8) * n) return false;
    // Collecting here first is what makes the store all or nothing; n must not exceed 9.
    R tmp[9];
    for (int i = 0; i < n; ++i) {
        tmp[i].num = static_cast<decltype(tmp[i].num)>(rd32(c, at + 8u * i));
        tmp[i].den = static_cast<decltype(tmp[i].den)>(rd32(c, at + 8u * i + 4));
        if (tmp[i].den == 0) return false;
    }
    for (int i = 0; i < n; ++i) out[i] = tmp[i];
    return true;
}

// A value outside the inclusive range leaves the field alone, so it keeps its reset value or an
// earlier accepted one. The 32-bit helpers below work the same way.
void set_u16_in(uint16_t* field, uint16_t v, uint32_t lo, uint32_t hi) {
    if (v >= lo && v <= hi) *field = v;
}
void set_u32_in(uint32_t* field, uint32_t v, uint32_t lo, uint32_t hi) {
    if (v >= lo && v <= hi) *field = v;
}
void set_s32_in(int32_t* field, uint32_t raw, int32_t lo, int32_t hi) {
    // The raw bits are reinterpreted as signed: 0xfffffffd becomes -3 and passes a range of -3 to
    // 3.
    auto v = static_cast<int32_t>(raw);
    if (v >= lo && v <= hi) *field = v;
}
// Both ends of a range are included, and the ranges may come in any order.
bool in_ranges(uint32_t v, std::initializer_list<std::pair<uint32_t, uint32_t>> ranges) {
    for (const auto& r : ranges) {
        if (v >= r.first && v <= r.second) return true;
    }
    return false;
}

// A date text with the position of its value; the position is kept even when the text is
// refused.
void date_text(const Ctx& c, const Entry& e, uint8_t* field, uint32_t* offset_field) {
    *offset_field = static_cast<uint32_t>(uint64_t(c.tiff) + e.value);
    // 20 bytes is the Exif form "YYYY:MM:DD HH:MM:SS" with its terminating zero.
    copy_bytes(c, e, field, 20);
}

// A pointer into the caller's buffer at TIFF + value, when that lies inside the data.
void data_pointer(const Ctx& c, const Entry& e, STL_DataRef* field) {
    // Only the start is checked and no length is stored. The reference points into the parsed
    // buffer, so it is good only as long as that buffer is.
    if (offset_inside(c, e.value)) field->set(c.data + c.tiff + e.value);
}

// ---- PrintIM --------------------------------------------------------------------------------

void printim_block(Ctx& c, const Entry& e) {
    // The block starts with an 8-byte identifier including its zero, then a 4-byte version at 8,
    // the item count at 14 and 6-byte items from 16 on. Items are a 16-bit tag followed by 4 bytes
    // of value.
    uint64_t at = 0, total = 0;
    if (!offset_inside(c, e.value) || !value_at(c, e, &at, &total)) return;
    uint64_t pos = uint64_t(c.tiff) + e.value;
    if (!in_data(c, pos, 16) || std::memcmp(c.data + pos, "PrintIM", 8) != 0) return;
    STL_ParseData* pd = c.pd;
    std::memcpy(pd->printim_version, c.data + pos + 8, 4);
    uint16_t items = rd16(c, pos + 14);
    // The whole item table is checked at once, so the reads in the loop need no check of their
    // own. Fifty items take 300 bytes.
    if (items > 50 || !in_data(c, pos + 16, uint64_t(6) * items)) return;
    c.printim = static_cast<uint32_t>(pos);
    for (uint16_t i = 0; i < items; ++i) {
        uint64_t item = pos + 16 + 6u * i;
        uint16_t tag = rd16(c, item);
        // Small items are taken from the first value byte, whatever the byte order of the file.
        uint8_t first = c.data[item + 2];
        switch (tag) {
        case 0x0001: {
            uint16_t h1 = rd16(c, item + 2), h2 = rd16(c, item + 4);
            // Both halves must lie in 6 to 42 before they are packed: 22 and 33 give 22 * 65536 +
            // 33 = 1441825.
            if (h1 >= 6 && h1 <= 42 && h2 >= 6 && h2 <= 42) pd->printim_item_0001 = uint32_t(h1) * 65536u + h2;
            break;
        }
        case 0x0002: set_u32_in(&pd->printim_item_0002, first, 0, 1); break;
        case 0x0003: {
            uint64_t pairs = uint64_t(c.printim) + rd32(c, item + 2);
            // Nine pairs of 8 bytes each.
            if (!in_data(c, pairs, 72)) break;
            for (int k = 0; k < 9; ++k) {
                auto num = static_cast<int32_t>(rd32(c, pairs + 8u * k));
                auto den = static_cast<int32_t>(rd32(c, pairs + 8u * k + 4));
                // Besides zero, this rules out INT_MIN / -1, whose quotient does not fit an
                // int32_t. The break leaves the loop over the pairs, so the pairs already stored
                // stay and the later ones keep their old content.
                if (den == 0 || (den == -1 && num == INT_MIN)) break;
                int32_t q = num / den;
                // The division truncates toward zero, so the test admits ratios strictly between
                // -3 and 3: 29/10 gives 2 and is kept, 30/10 gives 3 and ends the loop.
                if (q < -2 || q > 2) break;
                pd->printim_item_0003[k] = {num, den};
            }
            break;
        }
        case 0x0100: set_u32_in(&pd->printim_item_0100, first, 1, 10); break;
        case 0x0101:
            if (first <= 12 || first == 255) pd->printim_item_0101 = first;
            break;
        case 0x0110: set_u32_in(&pd->printim_item_0110, first, 0x80, 0x85); break;
        default: break;
        }
    }
}

// ---- tag handlers per IFD ------------------------------------------------------------------------

void orientation(const Entry& e, STL_ImgInfo* img) {
    uint16_t v = e.v16;
    if (v >= 1 && v <= 8) {
        img->orien = v;
        // The position of the value within the parsed data goes with the value, and the two are
        // set together or not at all.
        img->orien_offset = e.pos + 8;
    }
}

// An offset of 0 or one outside the data leaves the slot as it was, so the directory is then
// skipped instead of failing the parse.
void link(Ctx& c, const Entry& e, Link which) {
    if (offset_inside(c, e.value)) c.links[which] = e.value;
}

// What is stored depends on the profile. The second view takes nothing but its orientation from
// here, and the MP index pass takes nothing, so neither follows links to further directories.
void ifd0_tag(Ctx& c, const Entry& e) {
    STL_ParseData* pd = c.pd;
    if (c.profile == kProfileSecond) {
        if (e.tag == 0x0112) orientation(e, &pd->pri_img_mp[0]);
        return;
    }
    if (c.profile == kProfileMpIndex) return;
    switch (e.tag) {
    case 0x010e: copy_bytes(c, e, pd->image_description, sizeof(pd->image_description)); return;
    case 0x010f: copy_bytes(c, e, pd->make, sizeof(pd->make)); return;
    case 0x0110: copy_bytes(c, e, pd->model, sizeof(pd->model)); return;
    case 0x0112: orientation(e, &pd->pri_img); return;
    case 0x011a: rationals(c, e, &pd->x_resolution, 1); return;
    case 0x011b: rationals(c, e, &pd->y_resolution, 1); return;
    case 0x0128: set_u16_in(&pd->resolution_unit, e.v16, 2, 3); return;
    case 0x0131: copy_bytes(c, e, pd->software, sizeof(pd->software)); return;
    case 0x0132: date_text(c, e, pd->date_time, &pd->date_time_offset); return;
    case 0x013e: rationals(c, e, pd->white_point, 2); return;
    case 0x0211: rationals(c, e, pd->ycbcr_coefficients, 3); return;
    case 0x0213: set_u16_in(&pd->ycbcr_positioning, e.v16, 1, 2); return;
    case 0x8769: link(c, e, kLinkExif); return;
    case 0x8825: link(c, e, kLinkGps); return;
    case 0xc4a5: printim_block(c, e); return;
    default: break;
    }
    // The tags below count only in a raw file, where IFD0 also describes the screennail and leads
    // to the private and sub directories.
    if (c.profile != kProfileRaw) return;
    switch (e.tag) {
    case 0x0201:
        // Image offsets in the record count from the start of the data, so the TIFF position is
        // added.
        if (offset_inside(c, e.value)) pd->scn_img.offset = c.tiff + e.value;
        return;
    case 0x0202: pd->scn_img.size = e.value; return;
    case 0xc634: link(c, e, kLinkPrivate); return;
    case 0x014a: link(c, e, kLinkSub); return;
    default: return;
    }
}

void ifd1_tag(const Ctx& c, const Entry& e) {
    // The second view and the MP index pass leave the thumbnail information untouched.
    if (c.profile != kProfileNormal && c.profile != kProfileRaw && c.profile != kProfileAfterMp) return;
    STL_ParseData* pd = c.pd;
    switch (e.tag) {
    case 0x0103:
        if (e.v16 == 1 || e.v16 == 6) pd->compression = e.v16;
        return;
    case 0x0112: orientation(e, &pd->thm_img); return;
    case 0x0201:
        if (offset_inside(c, e.value)) {
            // The size is a fixed 160 by 120 once an offset is accepted; it is not read from the
            // thumbnail.
            pd->thm_img.offset = c.tiff + e.value;
            pd->thm_img.width = 160;
            pd->thm_img.height = 120;
        }
        return;
    case 0x0202: pd->thm_img.size = e.value; return;
    default: return;
    }
}

// PixelXDimension / PixelYDimension: SHORT or LONG; another type clears the image size.
void pixel_dimension(const Ctx&, const Entry& e, uint32_t* dimension, uint16_t* size) {
    if (e.type == 3) {
        *dimension = e.v16;
        *size = e.v16;
    } else if (e.type == 4) {
        *dimension = e.value;
        *size = static_cast<uint16_t>(e.value);
    } else {
        *size = 0;
    }
}

void exif_tag(Ctx& c, const Entry& e) {
    STL_ParseData* pd = c.pd;
    uint16_t v = e.v16;
    switch (e.tag) {
    case 0x829a: rationals(c, e, &pd->exposure_time, 1); return;
    case 0x829d: rationals(c, e, &pd->f_number, 1); return;
    case 0x9000: copy_bytes(c, e, pd->exif_version, sizeof(pd->exif_version)); return;
    case 0x9003: date_text(c, e, pd->date_time_original, &pd->date_time_original_offset); return;
    case 0x9004: date_text(c, e, pd->date_time_digitized, &pd->date_time_digitized_offset); return;
    case 0x9101: copy_bytes(c, e, pd->components_configuration, sizeof(pd->components_configuration)); return;
    case 0x9102: rationals(c, e, &pd->compressed_bits_per_pixel, 1); return;
    case 0x9203: rationals(c, e, &pd->brightness_value, 1); return;
    case 0x9204: rationals(c, e, &pd->exposure_bias_value, 1); return;
    case 0x9205: rationals(c, e, &pd->max_aperture_value, 1); return;
    case 0x920a: rationals(c, e, &pd->focal_length, 1); return;
    case 0xa404: rationals(c, e, &pd->digital_zoom_ratio, 1); return;
    case 0xa500: rationals(c, e, &pd->gamma, 1); return;
    case 0x9286: copy_bytes(c, e, pd->user_comment, sizeof(pd->user_comment)); return;
    case 0xa000: copy_bytes(c, e, pd->flashpix_version, sizeof(pd->flashpix_version)); return;
    case 0x8822: set_u16_in(&pd->exposure_program, v, 0, 8); return;
    case 0x8827: {
        // Up to two SHORTs fit in the entry itself, so v already holds the first. From three on
        // the field is an offset, and the first value has to be fetched from there.
        if (e.count > 2) {
            uint64_t at = 0, total = 0;
            if (value_at(c, e, &at, &total) && total >= 2) pd->iso_speed = rd16(c, at);
        } else {
            pd->iso_speed = v;
        }
        return;
    }
    case 0x9207: set_u16_in(&pd->metering_mode, v, 0, 6); return;
    case 0x9208:
        // The gaps, 5 to 8 and 16, leave the field unchanged.
        if (in_ranges(v, {{0, 4}, {9, 15}, {17, 24}})) pd->light_source = v;
        return;
    case 0x9209: pd->flash = v; return;
    case 0xa300: set_u16_in(&pd->file_source, v, 3, 3); return;
    case 0xa001:
        if (v == 1 || v == 0xffff) pd->color_space = v;
        return;
    // These also set the size of the primary image. A later SOF0 in the same JPEG, or the maker
    // note of a raw file, overwrites it.
    case 0xa002: pixel_dimension(c, e, &pd->pixel_x_dimension, &pd->pri_img.width); return;
    case 0xa003: pixel_dimension(c, e, &pd->pixel_y_dimension, &pd->pri_img.height); return;
    case 0xa301: set_u16_in(&pd->scene_type, v, 1, 1); return;
    case 0xa401: set_u16_in(&pd->custom_rendered, v, 0, 1); return;
    case 0xa402: set_u16_in(&pd->exposure_mode, v, 0, 2); return;
    case 0xa403: set_u16_in(&pd->white_balance, v, 0, 1); return;
    case 0xa405: pd->focal_length_35mm = v; return;
    case 0xa406: set_u16_in(&pd->scene_capture_type, v, 0, 3); return;
    case 0xa408: set_u16_in(&pd->contrast, v, 0, 2); return;
    case 0xa409: set_u16_in(&pd->saturation, v, 0, 2); return;
    case 0xa40a: set_u16_in(&pd->sharpness, v, 0, 2); return;
    // The maker note is only noted here and walked once the Exif directory is done.
    case 0x927c: link(c, e, kLinkMakerNote); return;
    case 0xa005: link(c, e, kLinkInterop); return;
    default: return;
    }
}

void interop_tag(const Ctx& c, const Entry& e) {
    if (e.tag == 0x0001) copy_bytes(c, e, c.pd->interop_index, sizeof(c.pd->interop_index));
    else if (e.tag == 0x0002) copy_bytes(c, e, c.pd->interop_version, sizeof(c.pd->interop_version));
}

// Degrees, minutes, seconds; `deg_max` 89 for latitude, 179 for longitude. The exact
// value deg_max + 1, 0, 0 passes too.
void gps_coordinate(const Ctx& c, const Entry& e, STL_GpsCoord* out, uint32_t deg_max, uint8_t first_bit) {
    uint64_t at = 0, total = 0;
    // Three rationals, 24 bytes, are needed; with fewer, neither the coordinate nor its valid bits
    // change.
    if (!value_at(c, e, &at, &total) || total < 24 || total <= 4) return;
    uint32_t n[3], d[3];
    for (int i = 0; i < 3; ++i) {
        n[i] = rd32(c, at + 8u * i);
        d[i] = rd32(c, at + 8u * i + 4);
    }
    const uint32_t limits[3] = {deg_max, 59, 59999};
    uint8_t bits = 0;
    for (int i = 0; i < 3; ++i) {
        // Each part has its own bit, starting at first_bit: latitude uses 0x02, 0x04 and 0x08,
        // longitude 0x20, 0x40 and 0x80. The zero test comes first to keep the division defined.
        if (d[i] != 0 && n[i] / d[i] <= limits[i]) bits = static_cast<uint8_t>(bits | first_bit << i);
    }
    // 90, 0, 0 for latitude: the degrees fail the limit of 89 above, but the exact pole is a valid
    // position, so this sets all three bits.
    if (d[0] != 0 && d[1] != 0 && d[2] != 0 && n[0] / d[0] == deg_max + 1 && n[1] / d[1] == 0 && n[2] / d[2] == 0) {
        bits = static_cast<uint8_t>(bits | first_bit | first_bit << 1 | first_bit << 2);
    }
    // The coordinate is stored even if a part failed its check; the bits are what tells whether it
    // may be used.
    c.pd->gps_info.gps_valid = static_cast<uint8_t>(c.pd->gps_info.gps_valid | bits);
    *out = {static_cast<uint8_t>(n[0]), static_cast<uint8_t>(d[0]), static_cast<uint8_t>(n[1]),
            static_cast<uint8_t>(d[1]), static_cast<uint16_t>(n[2]), static_cast<uint16_t>(d[2])};
}

// The two references add 0x01 and 0x10 to the bits of the coordinates, so a complete position
// makes exactly 0xff, which tiff_structure tests for.
void gps_tag(const Ctx& c, const Entry& e) {
    STL_GpsInfo& gps = c.pd->gps_info;
    // A reference is a short text held in the entry, so its first letter is read straight from the
    // value field, without regard to byte order.
    auto ref = static_cast<char>(c.data[e.pos + 8]);
    switch (e.tag) {
    case 0x0001:
        gps.lat_ref = ref;
        if (ref == 'N' || ref == 'S') gps.gps_valid |= 0x01;
        return;
    case 0x0002: gps_coordinate(c, e, &gps.lat, 89, 0x02); return;
    case 0x0003:
        gps.lon_ref = ref;
        if (ref == 'W' || ref == 'E') gps.gps_valid |= 0x10;
        return;
    case 0x0004: gps_coordinate(c, e, &gps.lon, 179, 0x20); return;
    default: return;
    }
}

// The tags in the first switch are taken in every profile. The second and third switches are
// exclusive: one for JPEG sources, one for raw files.
void maker_note_tag(const Ctx& c, const Entry& e) {
    STL_ParseData* pd = c.pd;
    bool raw = c.profile == kProfileRaw;
    uint32_t v = e.value;
    switch (e.tag) {
    case 0x0010: data_pointer(c, e, &pd->mn_0010_data); return;
    case 0x0018: data_pointer(c, e, &pd->mn_0018_data); return;
    case 0x0020: data_pointer(c, e, &pd->mn_0020_data); return;
    case 0x0114: data_pointer(c, e, &pd->mn_0114_data); return;
    case 0x0102: set_u32_in(&pd->mn_0102, v, 0, 8); return;
    case 0x0104: rationals(c, e, &pd->mn_0104, 1); return;
    case 0x0105:
        if (v == 0 || v == 4 || v == 5) pd->mn_0105 = v;
        return;
    case 0x0112: set_s32_in(&pd->mn_0112, v, -4, 4); return;
    case 0x0115:
        // Accepts 0, 1 and the multiples of 16 up to 112: 48 is stored, 50 is dropped.
        if (v == 0 || v == 1 || (v % 16 == 0 && v <= 112)) pd->mn_0115 = v;
        return;
    case 0x2000: set_u32_in(&pd->mn_2000, v, 0, 0); return;
    case 0x2002: set_u32_in(&pd->mn_2002, v, 0, 0); return;
    case 0x2003: copy_bytes(c, e, pd->mn_2003, sizeof(pd->mn_2003)); return;
    case 0x2004: set_s32_in(&pd->mn_2004, v, -3, 3); return;
    case 0x2005: set_s32_in(&pd->mn_2005, v, -3, 3); return;
    case 0x2006: set_s32_in(&pd->mn_2006, v, -3, 3); return;
    case 0x2007: set_s32_in(&pd->mn_2007, v, -3, 3); return;
    case 0x200b: set_u32_in(&pd->mn_200b, v, 0, 255); return;
    case 0x200e: pd->mn_200e = e.v16; return;
    case 0xb021: pd->mn_b021 = v; return;
    case 0xb022: set_s32_in(&pd->mn_b022, v, -9, 9); return;
    case 0xb023: set_u32_in(&pd->mn_b023, v, 0, 23); return;
    case 0xb024: set_u32_in(&pd->mn_b024, v, 0, 2); return;
    case 0xb025:
        if (in_ranges(v, {{0, 3}, {8, 12}, {16, 20}})) pd->mn_b025 = v;
        return;
    case 0xb026: set_u32_in(&pd->mn_b026, v, 0, 1); return;
    case 0xb027: pd->mn_b027 = v; return;
    case 0xb029:
        if (in_ranges(v, {{0, 7}, {12, 18}})) pd->mn_b029 = v;
        return;
    case 0xb02a: copy_bytes(c, e, pd->mn_b02a, sizeof(pd->mn_b02a)); return;
    default: break;
    }
    if (!raw) {
        switch (e.tag) {
        case 0x1003: {
            uint64_t at = uint64_t(c.tiff) + v;
            if (v < 1 || !in_data(c, at, 48)) return;
            uint32_t words[12];
            for (int i = 0; i < 12; ++i) words[i] = rd32(c, at + 4u * i);
            // The twelve words are kept only as a set, and only if the first and fourth look as
            // expected; otherwise the field keeps its reset content.
            if (words[0] == 257 && words[3] <= 1) std::memcpy(pd->mn_1003, words, sizeof(words));
            return;
        }
        case 0x2001: {
            uint64_t start = uint64_t(c.tiff) + v;
            // At least the 32 bytes skipped below must be present, which also keeps the
            // subtraction from wrapping.
            if (e.count < 32 || !in_data(c, start, e.count)) return;
            // The image starts 32 bytes into the value: with a count of 1032 the screennail is
            // 1000 bytes long.
            pd->scn_img.offset = static_cast<uint32_t>(start + 32);
            pd->scn_img.size = e.count - 32;
            return;
        }
        case 0x200a: pd->mn_200a = v; return;
        default: return;
        }
    }
    switch (e.tag) {
    // Stored byte-swapped; tiff_structure swaps it back before comparing, so both places must
    // change together.
    case 0xb000: pd->mn_b000 = __builtin_bswap32(v); return;
    case 0xb02b: {
        uint64_t at = uint64_t(c.tiff) + v;
        if (!in_data(c, at, 8)) return;
        // Height comes first, then width. The maker note is walked after the Exif directory, so
        // these values replace the image size that Exif gave.
        auto height = static_cast<uint16_t>(rd32(c, at));
        auto width = static_cast<uint16_t>(rd32(c, at + 4));
        pd->raw_data.pixelHeight = height;
        pd->pri_img.height = height;
        pd->raw_data.pixelWidth = width;
        pd->pri_img.width = width;
        return;
    }
    default: return;
    }
}

// Upper bound for the end of the raw image, offset plus size, counted from the start of the file.
constexpr uint32_t kRawImageLimit = 0x1c00000;

void sub_ifd_tag(const Ctx& c, const Entry& e) {
    STL_ParseData* pd = c.pd;
    switch (e.tag) {
    case 0x0100: pd->raw_data.totalWidth = static_cast<uint16_t>(e.value); return;
    case 0x0101: pd->raw_data.totalHeight = static_cast<uint16_t>(e.value); return;
    case 0x0111: pd->pri_img.offset = static_cast<uint32_t>(uint64_t(e.value) + c.tiff); return;
    case 0x0117: {
        uint32_t offset = pd->pri_img.offset;
        // The room depends on the offset from tag 0x0111, so that entry has to come first, as it
        // does in a directory sorted by tag. With an offset of 0x100000 the size is capped at
        // 0x1b00000; an offset at or past the limit gives 0.
        uint32_t room = offset >= kRawImageLimit ? 0 : kRawImageLimit - offset;
        pd->pri_img.size = e.value < room ? e.value : room;
        return;
    }
    case 0x828e: {
        uint64_t at = 0, total = 0;
        if (!value_at(c, e, &at, &total) || total < 4) return;
        // The four bytes are compared as one number in the file's byte order: in an "II" file the
        // bytes 00 01 01 02 read as 0x02010100 and give type 1. Other patterns give 0.
        switch (rd32(c, at)) {
        case 0x02010100: pd->raw_data.compressType = 1; break;
        case 0x02010001: pd->raw_data.compressType = 2; break;
        case 0x00010102: pd->raw_data.compressType = 3; break;
        case 0x01000201: pd->raw_data.compressType = 4; break;
        default: pd->raw_data.compressType = 0; break;
        }
        return;
    }
    default: return;
    }
}

void private_tag(const Ctx& c, const Entry& e) {
    if (e.tag == 0x7250) {
        uint64_t at = 0, total = 0;
        (void)value_at(c, e, &at, &total);  // checked, nothing kept
    }
}

// ---- MP index -----------------------------------------------------------------------------------

constexpr uint32_t kMpDependentParent = 0x80000000;
constexpr uint32_t kMpDependentChild = 0x40000000;
constexpr uint32_t kMpRepresentative = 0x20000000;
// The low 24 bits of an entry's attribute are its image type, compared against these codes, while
// the three flags above occupy the top bits.
constexpr uint32_t kMpLargeThumb1 = 0x010001;
constexpr uint32_t kMpLargeThumb2 = 0x010002;
constexpr uint32_t kMpDisparity = 0x020002;
// Size of the local array in the MP index pass; a longer list is cut to this length.
constexpr int kMpIndexEntries = 10;

// One 16-byte record of the list, decoded. dep holds 1-based numbers of other entries, with 0 for
// none.
struct MpEntry {
    uint32_t attr;
    uint32_t size;
    uint32_t position;  // in the file
    bool position_ok;
    uint16_t dep[2];
};

void set_image(STL_ImgInfo* img, const MpEntry& m) {
    img->size = m.size;
    img->offset = m.position;
}

// The MP entry list of tag 0xB002. Returns false when the list ends with failure.
bool mp_entries(Ctx& c, const Entry& e) {
    uint64_t at = 0, total = 0;
    if (!value_at(c, e, &at, &total)) return false;
    // Any remainder under 16 bytes is ignored.
    uint32_t count = static_cast<uint32_t>(total / 16);
    // Without this cap, the copy into the fixed array below would run past its end.
    if (c.profile == kProfileMpIndex && count > kMpIndexEntries) count = kMpIndexEntries;
    STL_ParseData* pd = c.pd;
    auto read = [&](uint32_t i) {
        uint64_t p = at + 16u * i;
        MpEntry m{};
        m.attr = rd32(c, p);
        m.size = rd32(c, p + 4);
        uint32_t offset = rd32(c, p + 8);
        // Offset 0 stands for the first image, at the start of the file, so the TIFF position must
        // not be added to it.
        uint64_t position = offset == 0 ? 0 : uint64_t(c.tiff) + offset;
        // The sum can exceed 32 bits; such an entry keeps this false and its truncated position is
        // not used.
        m.position_ok = position <= UINT32_MAX;
        m.position = static_cast<uint32_t>(position);
        m.dep[0] = rd16(c, p + 12);
        m.dep[1] = rd16(c, p + 14);
        return m;
    };
    if (c.profile == kProfileNormal) {
        for (uint32_t i = 0; i < count; ++i) {
            MpEntry m = read(i);
            // Example: 0x20030000 has the representative flag and sets the primary image, while
            // 0x40010002 is a dependent child with code 0x010002, sets the screennail and ends the
            // list.
            uint32_t t = m.attr & 0xe0000000;
            uint32_t code = m.attr & 0xffffff;
            if (t == kMpRepresentative || t == kMpDependentParent || t == (kMpRepresentative | kMpDependentParent)) {
                pd->pri_img.size = m.size;
                // The primary image begins at the start of the file, so the offset is set to 0
                // whatever the entry says.
                pd->pri_img.offset = 0;
            } else if (t == kMpDependentChild && (code == kMpLargeThumb1 || code == kMpLargeThumb2) &&
                       m.position_ok) {
                set_image(&pd->scn_img, m);
                if (code == kMpLargeThumb2) return true;
            } else {
                // An entry of any other sort fails the list, and with it the APP2 segment and the
                // parse.
                return false;
            }
        }
        return true;
    }
    // MP-index profile.
    MpEntry entries[kMpIndexEntries];
    for (uint32_t i = 0; i < count; ++i) entries[i] = read(i);
    uint32_t views = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const MpEntry& m = entries[i];
        if ((m.attr & 0xffffff) != kMpDisparity) continue;
        ++views;
        // Further views are counted but not stored, as the record has room for two.
        if (views > 2 || !m.position_ok) continue;
        STL_ImgInfo* image = views == 1 ? &pd->pri_img : &pd->pri_img_mp[0];
        STL_ImgInfo* screennail = views == 1 ? &pd->scn_img : &pd->scn_img_mp[0];
        set_image(image, m);
        // The second dependent entry first, so that the first wins.
        for (int d = 1; d >= 0; --d) {
            uint16_t number = m.dep[d];
            // Numbers are 1-based, so 3 means entries[2]. Zero or a number past the list is no
            // reference.
            if (number < 1 || number > count) continue;
            const MpEntry& ref = entries[number - 1];
            uint32_t code = ref.attr & 0xffffff;
            if ((code == kMpLargeThumb1 || code == kMpLargeThumb2) && ref.position_ok) set_image(screennail, ref);
        }
    }
    // Set to 0 when the list holds no view, which differs from the all-ones value left when no
    // list was read; STL_MPidxIFDParser refuses both.
    pd->mp_view_count = views;
    return true;
}

void mp_tag(Ctx& c, const Entry& e) {
    if (e.tag != 0xb002) return;  // the other MP tags are accepted and ignored
    // After an MP index pass the image positions are already in the record, so the list is not
    // read again and cannot replace them.
    if (c.profile != kProfileNormal && c.profile != kProfileMpIndex) return;
    if (!mp_entries(c, e)) c.mp_failed = true;
}

// ---- IFD walk -----------------------------------------------------------------------------------

constexpr uint16_t kIfdMaxEntries = 50;
constexpr uint8_t kMakerNoteHeader[12] = {'Q', 'I', 'R', 'U', ' ', 'D', 'S', 'C', ' ', 0, 0, 0};

uint32_t ifd_ok_bit(IfdKind kind) {
    switch (kind) {
    case kIfd0: return STL_OK_IFD0;
    case kIfd1: return STL_OK_IFD1;
    case kIfdExif: return STL_OK_EXIF;
    case kIfdInterop: return STL_OK_INTEROP;
    case kIfdMakerNote: return STL_OK_MAKERNOTE;
    default: return 0;
    }
}

// Walks one directory at an offset from the TIFF header. The whole table is bounds-checked before
// the first entry is read, and a false return leaves the ok bit of this directory clear, though
// fields stored by earlier entries remain.
bool walk_ifd(Ctx& c, IfdKind kind, uint32_t offset) {
    uint32_t ok_bit = ifd_ok_bit(kind);
    // Cleared first, so that each early return leaves the directory marked as not read.
    c.pd->ok_flg &= ~ok_bit;
    uint64_t pos = uint64_t(c.tiff) + offset;
    if (kind == kIfdMakerNote) {
        if (in_data(c, pos, sizeof(kMakerNoteHeader)) &&
            std::memcmp(c.data + pos, kMakerNoteHeader, sizeof(kMakerNoteHeader)) == 0) {
            // Only the table start moves past the header; offsets inside the maker note still
            // count from the TIFF header.
            pos += sizeof(kMakerNoteHeader);
        } else if (c.profile == kProfileNormal || c.profile == kProfileAfterMp) {
            return false;
        }
    }
    if (!in_data(c, pos, 2)) return false;
    uint16_t count = rd16(c, pos);
    // Entry count, entries of 12 bytes each and the 4-byte link to the next directory. Three
    // entries need 2 + 36 + 4 = 42 bytes.
    if (count > kIfdMaxEntries || !in_data(c, pos, 2 + 12u * count + 4)) return false;
    for (uint16_t i = 0; i < count; ++i) {
        Entry e{};
        e.pos = static_cast<uint32_t>(pos + 2 + 12u * i);
        e.tag = rd16(c, e.pos);
        e.type = rd16(c, e.pos + 2);
        e.count = rd32(c, e.pos + 4);
        e.value = rd32(c, e.pos + 8);
        e.v16 = rd16(c, e.pos + 8);
        switch (kind) {
        case kIfd0: ifd0_tag(c, e); break;
        case kIfd1: ifd1_tag(c, e); break;
        case kIfdExif: exif_tag(c, e); break;
        case kIfdInterop: interop_tag(c, e); break;
        case kIfdGps: gps_tag(c, e); break;
        case kIfdMakerNote: maker_note_tag(c, e); break;
        case kIfdPrivate: private_tag(c, e); break;
        case kIfdSub: sub_ifd_tag(c, e); break;
        case kIfdMp: mp_tag(c, e); break;
        }
    }
    // The link follows the last entry, at pos + 38 for three entries.
    uint32_t next = rd32(c, pos + 2 + 12u * count);
    if (kind == kIfd0) c.links[kLinkNext] = next;
    if (kind == kIfdMp) c.mp_next = next;
    // The next link was copied unchecked, and this is where it is tested. Unused slots are 0 and
    // pass, since a parse does not start with empty data.
    for (uint32_t l : c.links) {
        if (l >= c.len) return false;
    }
    c.pd->ok_flg |= ok_bit;
    return true;
}

// A TIFF structure at `tiff`: the header, then the IFDs in their order. `record_order`
// stores the byte order in the record (Exif and RAW, not the MP header).
bool tiff_header(Ctx& c, uint32_t tiff, bool record_order, uint32_t* ifd0) {
    if (!in_data(c, tiff, 8)) return false;
    // The mark reads the same in both byte orders, two equal letters, so it can be read before the
    // order is known.
    uint16_t mark = ByteOrder_ReadBE16(c.data + tiff);
    if (mark == 0x4d4d) c.order = 0;
    else if (mark == 0x4949) c.order = 1;
    else return false;
    // Read in the order just chosen, so a mark that does not match the rest of the header is
    // caught here.
    if (rd16(c, tiff + 2) != 42) {
        c.order = 0;
        return false;
    }
    if (record_order) c.pd->byte_order = mark == 0x4d4d ? 'M' : 'I';
    c.tiff = tiff;
    *ifd0 = rd32(c, tiff + 4);
    // Links from an earlier structure are relative to another header and would lead to the wrong
    // place.
    std::memset(c.links, 0, sizeof(c.links));
    return true;
}

// Follows the directories in a fixed order: IFD0, Exif with its interoperability and maker note
// directories, GPS, IFD1, then the raw ones. A failure in IFD0, Exif or interoperability skips
// what comes after. Each directory is walked at most once, so links that point back cannot make a
// loop.
bool tiff_structure(Ctx& c, uint32_t tiff) {
    uint32_t ifd0 = 0;
    if (!tiff_header(c, tiff, c.profile != kProfileSecond, &ifd0)) return false;
    bool result = walk_ifd(c, kIfd0, ifd0);
    if (result && c.links[kLinkExif] != 0) {
        result = walk_ifd(c, kIfdExif, c.links[kLinkExif]);
        if (result && c.links[kLinkInterop] != 0) result = walk_ifd(c, kIfdInterop, c.links[kLinkInterop]);
        // A maker note that cannot be read does not fail the structure; its ok bit just stays
        // clear.
        if (result && c.links[kLinkMakerNote] != 0) (void)walk_ifd(c, kIfdMakerNote, c.links[kLinkMakerNote]);
    }
    if (result) {
        // The second view's structure has no GPS table: the first view's position stays.
        if (c.profile != kProfileSecond) {
            // The reset fill would leave every valid bit set, so the position must be zeroed
            // before the GPS tags add theirs.
            std::memset(&c.pd->gps_info, 0, sizeof(c.pd->gps_info));
            if (c.links[kLinkGps] != 0) result = walk_ifd(c, kIfdGps, c.links[kLinkGps]);
            // Collapses the collected bits to a flag: 1 only if both references and all six
            // coordinate parts were accepted.
            c.pd->gps_info.gps_valid = c.pd->gps_info.gps_valid == 0xff ? 1 : 0;
        }
        if (c.links[kLinkNext] != 0) result = walk_ifd(c, kIfd1, c.links[kLinkNext]);
        // Undoes the swap made when tag 0xb000 was stored, which requires the maker note to be
        // walked earlier. If the tag did not occur the field is still all ones, which is above 2,
        // so the directories are walked then too.
        if (c.profile == kProfileRaw && __builtin_bswap32(c.pd->mn_b000) > 2) {
            if (c.links[kLinkPrivate] != 0) result = walk_ifd(c, kIfdPrivate, c.links[kLinkPrivate]);
            if (c.links[kLinkSub] != 0) result = walk_ifd(c, kIfdSub, c.links[kLinkSub]);
        }
    }
    // The marker code expects the big-endian default between structures.
    c.order = 0;
    return result;
}

// ---- segments -------------------------------------------------------------------------------------

bool exif_app1(Ctx& c, uint32_t pos) {
    if (!in_data(c, pos + 4, 6)) return false;
    // The seventh byte stays 0 and ends the string. The comparison stops at the zero after "Exif",
    // so the sixth byte of the identifier is not examined.
    char id[7] = {};
    std::memcpy(id, c.data + pos + 4, 6);
    // An APP1 with another identifier fails the parse, unlike an APP2, which is passed over.
    if (std::strcmp(id, "Exif") != 0) return false;
    // Marker 2, length 2 and identifier 6 bytes: the TIFF header begins 10 bytes after the marker.
    return tiff_structure(c, pos + 10);
}

bool mpf_app2(Ctx& c, uint32_t pos) {
    if (!in_data(c, pos + 4, 4) || std::memcmp(c.data + pos + 4, "MPF", 4) != 0) return true;  // another APP2
    // The MP header is a TIFF structure of its own with its own base, so the Exif base and links
    // are put aside and restored on every path below.
    uint32_t saved_tiff = c.tiff;
    uint32_t saved_links[kLinkCount];
    std::memcpy(saved_links, c.links, sizeof(saved_links));
    uint32_t ifd = 0;
    bool result = tiff_header(c, pos + 8, false, &ifd);
    if (result) {
        c.mp_failed = false;
        c.mp_next = 0;
        result = walk_ifd(c, kIfdMp, ifd);
        // One further directory is followed and no more, so a chain that points back to itself
        // ends here.
        if (result && c.mp_next != 0) result = walk_ifd(c, kIfdMp, c.mp_next);
        result = result && !c.mp_failed;
    }
    c.order = 0;
    c.tiff = saved_tiff;
    std::memcpy(c.links, saved_links, sizeof(saved_links));
    return result;
}

// The SOF0 dimensions go to the image being walked. In the MP index pass there is no target: the
// segment is checked but its size is not stored.
STL_ImgInfo* sof0_target(const Ctx& c) {
    switch (c.table) {
    case kTableNormal: return &c.pd->pri_img;
    case kTableSecond: return &c.pd->pri_img_mp[0];
    case kTableScreen: return &c.pd->scn_img;
    case kTableMpIndex: return nullptr;
    }
    return nullptr;
}

// kStepEnd means the data ran out in the middle of a marker, which ends the walk as a success,
// since callers may hand in just the front part of a file.
enum Step { kStepFail, kStepNext, kStepEnd };

// One marker at `pos`: its segment length (without the marker) in *length.
Step marker_step(Ctx& c, uint32_t pos, int kind, uint32_t* length) {
    STL_ParseData* pd = c.pd;
    // An end of image before the scan has started means that there is no picture to describe.
    if (kind == kEoi) return kStepFail;
    if (kind == kSoi) {
        if (!order_allows(kind, false)) return kStepFail;
        ++s_marker_count[kind];
        pd->ok_flg |= STL_OK_SOI;
        *length = 0;
        return kStepNext;
    }
    if (!in_data(c, pos + 2, 2)) return kStepEnd;  // the data ends inside the marker
    uint16_t seg = ByteOrder_ReadBE16(c.data + pos + 2);
    // Segments of no interest are stepped over with no check of order or repetition.
    if (kind == kUntracked) {
        *length = seg;
        return kStepNext;
    }
    if (!order_allows(kind, false)) return kStepFail;
    const uint32_t ok_bit = kOrder[kind].ok_bit;
    ++s_marker_count[kind];
    if (kind != kApp2) pd->ok_flg |= ok_bit;
    // The length field counts itself, so 0 cannot be right for a tracked segment.
    bool ok = seg != 0;
    if (ok && kind == kApp1) ok = exif_app1(c, pos);
    if (ok && kind == kApp2 && c.table != kTableSecond) ok = mpf_app2(c, pos);
    if (ok && kind == kSof0) {
        // Height lies 5 and width 7 bytes after the marker, behind the length and the sample
        // precision.
        ok = in_data(c, pos + 5, 4);
        STL_ImgInfo* img = sof0_target(c);
        if (ok && img != nullptr) {
            img->height = ByteOrder_ReadBE16(c.data + pos + 5);
            img->width = ByteOrder_ReadBE16(c.data + pos + 7);
        }
    }
    if (!ok) {
        // Clears the bit even when an earlier segment of the same kind had set it.
        pd->ok_flg &= ~ok_bit;
        return kStepFail;
    }
    pd->ok_flg |= ok_bit;
    *length = seg;
    return kStepNext;
}

// The marker walk over [0, c.len). `window`: stop once the position passes it (0: none).
// `after_app1` runs after an Exif APP1.
bool walk_markers(Ctx& c, uint32_t window, bool accept_bare_soi, void (*after_app1)(Ctx&)) {
    uint64_t pos = 0;
    while (pos < c.len) {
        if (pos + 1 >= c.len) {
            // A single last byte is accepted if it could be the first half of a marker.
            if (c.data[pos] != 0xff) return false;
            break;
        }
        uint16_t marker = ByteOrder_ReadBE16(c.data + pos);
        bool bare_soi = accept_bare_soi && marker == 0x00d8;
        // Each segment must end exactly where the next marker begins; anything else there means
        // the lengths are wrong.
        if (c.data[pos] != 0xff && !bare_soi) return false;
        int kind = bare_soi || marker == 0xffd8 ? kSoi : marker_kind(marker);
        uint32_t length = 0;
        Step step = marker_step(c, static_cast<uint32_t>(pos), kind, &length);
        if (step == kStepFail) return false;
        if (step == kStepEnd) break;
        // Reached only if the APP1 was accepted, so the callback sees a completely read Exif
        // structure.
        if (kind == kApp1 && after_app1 != nullptr) after_app1(c);
        // Compressed data follows the scan header and has no segment structure, so the walk stops.
        // Running out of data before a scan also counts as success.
        if (s_marker_count[kSos] != 0) break;
        // The length excludes the marker: an APP1 at 2 with length 256 puts the next marker at
        // 260.
        pos += uint64_t(length) + 2;
        if (window != 0 && pos > window) break;
    }
    return true;
}

// Value initialization gives big-endian order, no links and no MP failure, the state that the walk
// starts from.
Ctx make_ctx(STL_ParseData* pd, const uint8_t* data, uint32_t len, int profile, MarkerTable table) {
    Ctx c{};
    c.pd = pd;
    c.data = data;
    c.len = len;
    c.profile = profile;
    c.table = table;
    return c;
}

// The sum is taken in 64 bits so that a large offset cannot wrap below the limit.
bool header_ok(const STL_HeaderBlock* header, const STL_ParseData* pd) {
    return header != nullptr && pd != nullptr && header->size != 0 && header->addr_host != nullptr &&
           uint64_t(header->offset) + header->size <= STL_HEADER_LIMIT;
}

int32_t result(bool ok) { return ok ? STL_PARSE_OK : STL_PARSE_NG; }

}  // namespace

// The 0xff fill marks fields as not present, for those where 0 is a real value. The fields zeroed
// afterwards read as empty text, no image or 0 when their tag is missing. A new field is therefore
// all ones until it gets its own line here.
void STL_ResetParseData(STL_ParseData* pd) {
    std::memset(pd, 0xff, sizeof(*pd));
    pd->ok_flg = 0;
    pd->pri_img = {};
    pd->thm_img = {};
    pd->scn_img = {};
    std::memset(pd->image_description, 0, sizeof(pd->image_description));
    std::memset(pd->make, 0, sizeof(pd->make));
    std::memset(pd->model, 0, sizeof(pd->model));
    std::memset(pd->software, 0, sizeof(pd->software));
    std::memset(pd->date_time, 0, sizeof(pd->date_time));
    pd->date_time_offset = 0;
    std::memset(pd->printim_version, 0, sizeof(pd->printim_version));
    std::memset(pd->exif_version, 0, sizeof(pd->exif_version));
    std::memset(pd->date_time_original, 0, sizeof(pd->date_time_original));
    pd->date_time_original_offset = 0;
    std::memset(pd->date_time_digitized, 0, sizeof(pd->date_time_digitized));
    pd->date_time_digitized_offset = 0;
    std::memset(pd->components_configuration, 0, sizeof(pd->components_configuration));
    std::memset(pd->user_comment, 0, sizeof(pd->user_comment));
    std::memset(pd->flashpix_version, 0, sizeof(pd->flashpix_version));
    pd->pixel_x_dimension = 0;
    pd->pixel_y_dimension = 0;
    pd->iso_speed = 0;
    pd->color_space = 0;
    pd->focal_length_35mm = 0;
    std::memset(pd->interop_index, 0, sizeof(pd->interop_index));
    std::memset(pd->interop_version, 0, sizeof(pd->interop_version));
    pd->mn_0112 = 0;
    pd->mn_2000 = 0;
    pd->mn_2002 = 0;
    std::memset(pd->mn_2003, 0, sizeof(pd->mn_2003));
    pd->mn_2004 = pd->mn_2005 = pd->mn_2006 = pd->mn_2007 = 0;
    pd->mn_b021 = 0;
    pd->mn_b022 = 0;
    std::memset(pd->mn_b02a, 0, sizeof(pd->mn_b02a));
    pd->raw_data = {};
    pd->reserved2 = 0;
    pd->reserved3 = 0;
    pd->pri_img_mp[0] = {};
    pd->thm_img_mp[0] = {};
    pd->scn_img_mp[0] = {};
}

int32_t STL_IFDParser(const STL_HeaderBlock* header, STL_ParseData* pd, uint32_t) {
    clear_markers();
    if (!header_ok(header, pd)) return STL_PARSE_NG;
    int profile = kProfileNormal;
    // STL_MPidxIFDParser left this value: the record already holds the MP positions, so a reset
    // would lose them. The flags are cleared, because the magic is no set of ok bits.
    if (pd->ok_flg == STL_PARSE_KEEP_MAGIC) {
        pd->ok_flg = 0;
        profile = kProfileAfterMp;
    } else {
        STL_ResetParseData(pd);
    }
    Ctx c = make_ctx(pd, header->addr_host + header->offset, header->size, profile, kTableNormal);
    return result(walk_markers(c, 0, false, nullptr));
}

// Adds the second view to a record that another parse has already filled, so nothing is reset
// here.
int32_t STL_IFDParserSub(const STL_HeaderBlock* header, STL_ParseData* pd, uint32_t) {
    clear_markers();
    if (!header_ok(header, pd)) return STL_PARSE_NG;
    Ctx c = make_ctx(pd, header->addr_host + header->offset, header->size, kProfileSecond, kTableSecond);
    return result(walk_markers(c, 0, false, nullptr));
}

int32_t STL_IFDParserRaw(const STL_HeaderBlock* header, STL_ParseData* pd, uint32_t) {
    clear_markers();
    if (!header_ok(header, pd)) return STL_PARSE_NG;
    STL_ResetParseData(pd);
    // Defaults for the raw description; the compression type is replaced if the sub directory
    // carries tag 0x828e.
    pd->raw_data.packType = 'L';
    pd->raw_data.compressType = 2;
    pd->raw_data.bytePerPixel = 12;
    pd->raw_data.unnamed = 12;
    Ctx c = make_ctx(pd, header->addr_host + header->offset, header->size, kProfileRaw, kTableNormal);
    // A raw file is itself a TIFF structure, so there is no marker walk and the header lies at the
    // first byte.
    return result(tiff_structure(c, 0));
}

int32_t STL_MPidxIFDParser(const STL_HeaderBlock* header, STL_ParseData* pd, uint32_t) {
    clear_markers();
    if (!header_ok(header, pd)) return STL_PARSE_NG;
    STL_ResetParseData(pd);
    Ctx c = make_ctx(pd, header->addr_host + header->offset, header->size, kProfileMpIndex, kTableMpIndex);
    bool ok = walk_markers(c, 0, false, nullptr);
    // No MP index at all leaves the count unset: that is no MPO either.
    bool views = pd->mp_view_count != 0 && pd->mp_view_count != 0xffffffff;
    // Replaces the flags collected by this pass, whatever the outcome, and tells the next
    // STL_IFDParser on this record to keep its contents.
    pd->ok_flg = STL_PARSE_KEEP_MAGIC;
    return result(ok && views);
}

namespace {
// Gathers the window from the rest of the first block and the start of the next.
const uint8_t* gather(const uint8_t* first, uint32_t offset, const uint8_t* next) {
    // Callers come here only if fewer than STL_PROBE_WINDOW bytes remain in the block and the
    // offset lies inside it. With 100 bytes left, 100 come from the first block and the rest from
    // the next, which keeps both copies within the scratch area.
    uint32_t head = STL_BLOCK_SIZE - offset;
    std::memcpy(s_scratch, first + offset, head);
    std::memcpy(s_scratch + head, next, STL_PROBE_WINDOW - head);
    return s_scratch;
}

// The primary image's information while a screennail is walked.
thread_local STL_ImgInfo s_saved_primary;
// The Exif handlers write to pri_img, so after the screennail's APP1 that field describes the
// screennail. This moves it to scn_img and puts the real primary back. The SOF0 comes later and
// then writes its size to scn_img directly.
void screennail_after_app1(Ctx& c) {
    c.pd->scn_img = c.pd->pri_img;
    c.pd->pri_img = s_saved_primary;
}
}  // namespace

// Finds the image size within a fixed window, without a record or a Ctx. Success is also returned
// if the window ends before a SOF0, and img is then untouched, so a caller that needs to know
// should preset it.
int32_t STL_GetImgSize(uint16_t mem_type, const void* blocks, uint32_t offset, STL_ImgInfo* img) {
    clear_markers();
    if (blocks == nullptr || img == nullptr) return STL_PARSE_NG;
    const uint8_t* w = nullptr;
    if (mem_type == MEM_TYPE_BLOCK) {
        const auto* list = static_cast<const uint8_t* const*>(blocks);
        // The offset is checked before the sum in the next test, and the second block is required
        // only when the window reaches into it.
        if (list[0] == nullptr || offset >= STL_BLOCK_SIZE) return STL_PARSE_NG;
        if (offset + STL_PROBE_WINDOW > STL_BLOCK_SIZE) {
            if (list[1] == nullptr) return STL_PARSE_NG;
            w = gather(list[0], offset, list[1]);
        } else {
            w = list[0] + offset;
        }
    } else if (mem_type == MEM_TYPE_FLAT) {
        // No length is passed for flat memory: the caller must provide STL_PROBE_WINDOW readable
        // bytes from the offset on.
        w = static_cast<const uint8_t*>(blocks) + offset;
    } else {
        return STL_PARSE_NG;
    }
    uint32_t pos = 0;
    while (pos + 1 < STL_PROBE_WINDOW) {
        // The probe accepts 00 d8 as a start of image wherever a marker may stand.
        bool bare_soi = w[pos] == 0x00 && w[pos + 1] == 0xd8;
        if (w[pos] != 0xff && !bare_soi) return STL_PARSE_NG;
        uint16_t marker = ByteOrder_ReadBE16(w + pos);
        int kind = bare_soi ? kSoi : marker_kind(marker);
        if (kind == kEoi) return STL_PARSE_NG;
        if (kind != kUntracked) {
            if (!order_allows(kind, true)) return STL_PARSE_NG;
            ++s_marker_count[kind];
        }
        if (kind == kSoi) {
            pos += 2;
            continue;
        }
        if (pos + 4 > STL_PROBE_WINDOW) break;
        uint32_t length = ByteOrder_ReadBE16(w + pos + 2);
        if (kind == kSof0) {
            // The fields read below end 9 bytes after the marker.
            if (length < 9) return STL_PARSE_NG;
            if (pos + 9 > STL_PROBE_WINDOW) break;
            img->width = ByteOrder_ReadBE16(w + pos + 7);
            img->height = ByteOrder_ReadBE16(w + pos + 5);
        }
        // The order rules let an SOS through only after a SOF0, so the size has been written on
        // this path.
        if (kind == kSos) return STL_PARSE_OK;
        // Such a segment cannot fit the window; a length equal to the window still passes and
        // simply ends the loop.
        if (length >= STL_PROBE_WINDOW + 1) return STL_PARSE_NG;
        pos += 2 + length;
    }
    return STL_PARSE_OK;
}

int32_t STL_GetScnSize(const STL_ScreenBlock* screen, STL_ParseData* pd) {
    clear_markers();
    if (screen == nullptr || pd == nullptr || screen->blk_list_host[0] == nullptr || screen->size == 0 ||
        screen->offset >= STL_BLOCK_SIZE) {
        return STL_PARSE_NG;
    }
    const uint8_t* start;
    uint32_t len;
    // A window that crosses the block end is always gathered in full; otherwise the walk gets the
    // given size, cut at the end of the block.
    if (screen->offset + STL_PROBE_WINDOW > STL_BLOCK_SIZE) {
        if (screen->blk_list_host[1] == nullptr) return STL_PARSE_NG;
        start = gather(screen->blk_list_host[0], screen->offset, screen->blk_list_host[1]);
        len = STL_PROBE_WINDOW;
    } else {
        start = screen->blk_list_host[0] + screen->offset;
        uint32_t room = STL_BLOCK_SIZE - screen->offset;
        len = screen->size < room ? screen->size : room;
    }
    // Has to happen before the walk, because the Exif entries overwrite pri_img and the callback
    // restores it from here.
    s_saved_primary = pd->pri_img;
    Ctx c = make_ctx(pd, start, len, kProfileNormal, kTableScreen);
    return result(walk_markers(c, STL_PROBE_WINDOW, true, screennail_after_app1));
}

// Writes "YYYY:MM:DD HH:MM:SS" by hand: 14 digits, 5 separators and the terminator, so out needs
// 20 bytes.
int32_t STL_MakeDateTimeStr(const SysRtcDateTime* dt, char* out) {
    const unsigned parts[7] = {dt->year / 100u, dt->year % 100u, dt->month, dt->day, dt->hour, dt->minute, dt->second};
    // The separator that follows each part; 0 writes none, which joins century and year and ends
    // the text after the seconds.
    const char after[7] = {0, ':', ':', ' ', ':', ':', 0};
    char* p = out;
    for (int i = 0; i < 7; ++i) {
        if (parts[i] > 99) {
            *p++ = '?';
            *p++ = '?';
        } else {
            *p++ = static_cast<char>('0' + parts[i] / 10);
            *p++ = static_cast<char>('0' + parts[i] % 10);
        }
        if (after[i] != 0) *p++ = after[i];
    }
    *p = '\0';
    return 0;
}

void STL_FormatExifDate(uint32_t year, uint32_t month, uint32_t day, uint32_t hour, uint32_t minute, uint32_t second,
                        char* out) {
    // The remainders hold each number to its column width, so the text stays 19 characters long.
    // Here the year 12024 comes out as 2024, with no mark that it was out of range.
    std::snprintf(out, STL_EXIF_DATE_SIZE, "%04u:%02u:%02u %02u:%02u:%02u", unsigned(year % 10000), unsigned(month % 100),
                  unsigned(day % 100), unsigned(hour % 100), unsigned(minute % 100), unsigned(second % 100));
}
