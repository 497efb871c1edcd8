// Packed fields of the extension blocks: presence bitmaps to offset tables, the fourteen-
// field flag word, the digit word, and the stored images of segment entry headers and
// block-202h records.
#include <cstring>

#include "avindex/lib/avi_lib.h"

// Turns presence bitmaps into field offsets, packs and splits 32-bit words, and converts records
// to and from big-endian stored bytes. Both size tables feed one offset builder. Its offsets,
// together with a field-size table, drive the writer and the reader of the ten-field record, whose
// switches must stay mirror images of each other. The flag and digit pairs undo each other for
// values within their field widths. Nothing here keeps state, and output sizes are not passed in,
// so the caller provides buffers that hold the whole result.
const uint8_t kQmfAviTableMapSizes[kQmfAviMapFields] = {5, 8, 2, 4, 4, 1, 8, 8, 3, 1};
const uint8_t kQmfAviRecordMapSizes[kQmfAviMapFields] = {14, 14, 12, 11, 2, 4, 5, 4, 4, 4};

namespace {

// n is the index of the last field wanted, not a count, and offsets above n are not written. Field
// i is bit i % 8 of the byte i / 8 from the end, so fields 0 to 7 sit in the last byte. With the
// record sizes, a last byte of 0x05, the rest zero and n = 9, offsets[0] is 0, offsets[2] is 14,
// the others are absent and the total is 26.
uint32_t avi_map_offsets(const uint8_t* bitmap, uint32_t length, const uint8_t* sizes, uint32_t n, uint32_t* done,
                         uint16_t* total, uint16_t* offsets) {
    // An index past the tables still returns 0; done = 0 is what tells the caller that total and
    // offsets were not filled.
    if (n >= kQmfAviMapFields) {
        if (done != nullptr) *done = 0;
        return 0;
    }
    uint16_t t = 0;
    for (uint32_t i = 0; i <= n; ++i) {
        bool present = (bitmap[length - 1 - i / 8] >> (i % 8)) & 1u;
        offsets[i] = present ? t : kQmfAviAbsentField;
        if (present) t = static_cast<uint16_t>(t + sizes[i]);
    }
    *done = 1;
    *total = t;
    return 0;
}

struct AviFlagPlace {
    uint32_t shift, width;
};
// From the top bit down; the widths add up to 32 without gaps or overlap. qmf_AviPackFlagFields
// repeats these shifts and widths as literals, so a change here has to be made there too.
constexpr AviFlagPlace kAviFlagPlaces[14] = {{31, 1}, {30, 1}, {28, 2}, {24, 4}, {23, 1}, {20, 3}, {16, 4},
                                             {15, 1}, {12, 3}, {8, 4},  {7, 1},  {6, 1},  {4, 2},  {0, 4}};

// Written byte by byte, most significant first, so b needs no alignment; bits of value above width
// bytes are dropped.
void avi_packed_be(uint8_t* b, uint32_t value, uint32_t width) {
    for (uint32_t i = 0; i < width; ++i) b[i] = static_cast<uint8_t>(value >> (8 * (width - 1 - i)));
}
uint32_t avi_packed_get(const uint8_t* b, uint32_t width) {
    uint32_t v = 0;
    for (uint32_t i = 0; i < width; ++i) v = v << 8 | b[i];
    return v;
}

// Bytes of a field copied as they are: the size given less what comes before them, never
// more than the API record holds.
uint32_t avi_packed_run(uint8_t size, uint32_t before, uint32_t room) {
    // The comparison keeps the unsigned difference from wrapping: size 14 after a 2-byte value
    // gives 12, size 1 gives 0.
    uint32_t n = size > before ? size - before : 0;
    return n < room ? n : room;
}

}  // namespace

uint32_t qmf_AviTableMapToOffsets(const uint8_t* bitmap16, uint32_t n, uint32_t* done, uint16_t* total,
                                  uint16_t* offsets) {
    return avi_map_offsets(bitmap16, 16, kQmfAviTableMapSizes, n, done, total, offsets);
}

uint32_t qmf_AviRecordMapToOffsets(const uint8_t* bitmap8, uint32_t n, uint32_t* done, uint16_t* total,
                                   uint16_t* offsets) {
    return avi_map_offsets(bitmap8, 8, kQmfAviRecordMapSizes, n, done, total, offsets);
}

// For 0x12345678 the fields come out as 0, 0, 1, 2, 0, 3, 4, 0, 5, 6, 0, 1, 3, 8.
uint32_t qmf_AviUnpackFlagFields(uint32_t word, qmf_AviFlagFields* out) {
    uint32_t v[14];
    for (uint32_t i = 0; i < 14; ++i)
        v[i] = (word >> kAviFlagPlaces[i].shift) & ((1u << kAviFlagPlaces[i].width) - 1);
    // Brace initialization refuses narrowing, so the 8-bit members need this explicit cast.
    auto b = [](uint32_t x) { return static_cast<uint8_t>(x); };
    *out = qmf_AviFlagFields{v[0], v[1], b(v[2]), b(v[3]), v[4], b(v[5]), b(v[6]), v[7], b(v[8]), b(v[9]),
                             v[10], v[11], b(v[12]), b(v[13])};
    return 0;
}

uint32_t qmf_AviPackFlagFields(const qmf_AviFlagFields* f, uint32_t* word) {
    // A one-bit field is set by the value 1 alone; 2 or 0xFF packs as 0. The wider fields instead
    // keep their low bits.
    auto bit = [](uint32_t v, uint32_t shift) { return (v == 1 ? 1u : 0u) << shift; };
    auto bits = [](uint32_t v, uint32_t width, uint32_t shift) { return (v & ((1u << width) - 1)) << shift; };
    *word = bit(f->f0, 31) | bit(f->f1, 30) | bits(f->f2, 2, 28) | bits(f->f3, 4, 24) | bit(f->f4, 23) |
            bits(f->f5, 3, 20) | bits(f->f6, 4, 16) | bit(f->f7, 15) | bits(f->f8, 3, 12) | bits(f->f9, 4, 8) |
            bit(f->f10, 7) | bit(f->f11, 6) | bits(f->f12, 2, 4) | bits(f->f13, 4, 0);
    return 0;
}

// Digits are the values 0 to 15, highest first: 0x1234ABCD gives 1, 2, 3, 4, 10, 11, 12, 13.
uint32_t qmf_AviSplitDigits(uint32_t value, uint8_t* digits8) {
    for (uint32_t k = 0; k < 8; ++k) digits8[k] = static_cast<uint8_t>((value >> (28 - 4 * k)) & 0xF);
    return 0;
}

void qmf_AviJoinDigits(const uint8_t* digits8, uint32_t* value) {
    uint32_t v = 0;
    for (uint32_t k = 0; k < 8; ++k) v |= uint32_t(digits8[k] & 0xF) << (28 - 4 * k);
    *value = v;
}

// Fills bytes 4 to 58; the first four bytes of out are not written here. The single byte at 34
// puts what follows at odd offsets, which the bytewise writer allows.
uint32_t qmf_AviFormatSegmentEntryHeader(const qmf_AviSegmentEntry* e, uint8_t* out) {
    avi_packed_be(out + 4, e->id, 4);
    // The stored bits are the inverse of the members: bit 0 means not enabled, and an entry with
    // both members nonzero stores 0.
    uint32_t flags = (e->enabled == 0 ? 1u : 0u) | (e->secondFlag == 0 ? 2u : 0u);
    avi_packed_be(out + 8, flags, 2);
    avi_packed_be(out + 10, kQmfAviSegmentEntryHeaderSize, 4);
    avi_packed_be(out + 14, e->recordCount, 4);
    avi_packed_be(out + 18, e->p[0], 4);
    avi_packed_be(out + 22, e->p[1], 4);
    avi_packed_be(out + 26, e->q[0], 4);
    avi_packed_be(out + 30, e->q[1], 4);
    out[34] = e->r;
    avi_packed_be(out + 35, e->s, 4);
    avi_packed_be(out + 39, e->t[0], 4);
    avi_packed_be(out + 43, e->t[1], 4);
    avi_packed_be(out + 47, e->u, 4);
    avi_packed_be(out + 51, e->v[0], 4);
    avi_packed_be(out + 55, e->v[1], 4);
    return 0;
}

// offsets must be filled for all ten fields, as qmf_AviRecordMapToOffsets does with n = 9, because
// each entry is tested. sizes affects fields 0 to 3 alone; the others have fixed widths, so
// offsets built from different sizes would make fields overlap.
uint32_t qmf_AviFormatRecord202(const uint16_t* offsets, const uint8_t* sizes, const qmf_AviExt202Record* rec,
                                uint8_t* out) {
    std::memcpy(out, rec->s0, 5);
    avi_packed_be(out + 5, rec->s1, 2);
    for (uint32_t i = 0; i < kQmfAviMapFields; ++i) {
        if (offsets[i] == kQmfAviAbsentField) continue;
        uint8_t* at = out + kQmfAviExt202FixedSize + offsets[i];
        switch (i) {
            case 0:
                avi_packed_be(at, rec->k0Value, 2);
                std::memcpy(at + 2, rec->k0Bytes, avi_packed_run(sizes[0], 2, 12));
                break;
            case 1:
                avi_packed_be(at, rec->k1Value, 2);
                std::memcpy(at + 2, rec->k1Bytes, avi_packed_run(sizes[1], 2, 12));
                break;
            case 2: std::memcpy(at, rec->k2, avi_packed_run(sizes[2], 0, 12)); break;
            case 3: std::memcpy(at, rec->k3, avi_packed_run(sizes[3], 0, 11)); break;
            case 4: avi_packed_be(at, rec->k4, 2); break;
            case 5: avi_packed_be(at, rec->k5, 4); break;
            case 6:
                at[0] = rec->k6Byte;
                avi_packed_be(at + 1, rec->k6Value, 4);
                break;
            case 7: avi_packed_be(at, rec->k7, 4); break;
            case 8: avi_packed_be(at, rec->k8, 4); break;
            default: avi_packed_be(at, rec->k9, 4); break;
        }
    }
    return 0;
}

// The record is cleared first, so absent fields, and the tails of byte fields stored shorter than
// their room, read as zero.
uint32_t qmf_AviParseRecord202(const uint16_t* offsets, const uint8_t* sizes, const uint8_t* image,
                               qmf_AviExt202Record* rec) {
    *rec = qmf_AviExt202Record{};
    std::memcpy(rec->s0, image, 5);
    rec->s1 = static_cast<uint16_t>(avi_packed_get(image + 5, 2));
    for (uint32_t i = 0; i < kQmfAviMapFields; ++i) {
        if (offsets[i] == kQmfAviAbsentField) continue;
        const uint8_t* at = image + kQmfAviExt202FixedSize + offsets[i];
        switch (i) {
            case 0:
                rec->k0Value = static_cast<uint16_t>(avi_packed_get(at, 2));
                std::memcpy(rec->k0Bytes, at + 2, avi_packed_run(sizes[0], 2, 12));
                break;
            case 1:
                rec->k1Value = static_cast<uint16_t>(avi_packed_get(at, 2));
                std::memcpy(rec->k1Bytes, at + 2, avi_packed_run(sizes[1], 2, 12));
                break;
            case 2: std::memcpy(rec->k2, at, avi_packed_run(sizes[2], 0, 12)); break;
            case 3: std::memcpy(rec->k3, at, avi_packed_run(sizes[3], 0, 11)); break;
            case 4: rec->k4 = static_cast<uint16_t>(avi_packed_get(at, 2)); break;
            case 5: rec->k5 = avi_packed_get(at, 4); break;
            case 6:
                rec->k6Byte = at[0];
                rec->k6Value = avi_packed_get(at + 1, 4);
                break;
            case 7: rec->k7 = avi_packed_get(at, 4); break;
            case 8: rec->k8 = avi_packed_get(at, 4); break;
            default: rec->k9 = avi_packed_get(at, 4); break;
        }
    }
    return 0;
}
