// The additional recording information's "ARI_DATA" pack (built from a table entry or from
// the conversion inputs, its extended camera record rewritten, parsed back into records and
// entries) and the table's smaller operations: the latest entry's readers, index steps, the
// stop mark, the conversion inputs and the process-wide recording time.
#include <cstring>

#include "mpr/recorder/ari.h"
#include "mpr/recorder/ari_trace.h"
#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_upcalls.h"
#include "platform/bytes/byte_order.h"

namespace {

namespace art = ari_table;

// Pack offsets.
constexpr UInt32 kVersion = 8, kVendor = 12, kProduct = 17, kApplication = 29, kMnfi = 30;
// The extended record spans bytes 199 to 250, 52 bytes in all, and the GPS block starts right
// behind it at 251. kExtEnd and kGps must stay equal if the layout moves.
constexpr UInt32 kTimeZone = 160, kDateTime = 162, kCamera = 168, kExt = 199, kExtEnd = 251;
constexpr UInt32 kGps = 251, kDebug = 544;
// The manufacturer field holds an 8-byte identifier and then 120 bytes of items, so kItemArea is
// kMnfiBytes less 8. FindMnfiUsrData relies on that for its bounds.
constexpr UInt32 kMnfiBytes = 128, kItemArea = 120;

// One slot of the manufacturer field: a two-character id, a big-endian 16-bit length and then
// `length` data bytes, so a slot takes 4 + length bytes.
struct Item {
    const char* id;
    UInt32 offset;  // of the item's id in the pack
    UInt16 length;
};
// The slots are laid end to end from byte 38, which is kMnfi + 8: the first takes 4 + 16 bytes, so
// the next starts at 58. The last one ends at byte 130, and the fill behind it reads as the end of
// the list. Positions in this array matter too, as PutHeader addresses the first and last slot by
// index.
const Item kItems[7] = {{ari::MNFI_USR_DATA_ID_HI, 38, 16}, {ari::MNFI_USR_DATA_ID_CA, 58, 8},
                        {ari::MNFI_USR_DATA_ID_OA, 70, 28}, {ari::MNFI_USR_DATA_ID_PA, 102, 4},
                        {ari::MNFI_USR_DATA_ID_OT, 110, 4}, {ari::MNFI_USR_DATA_ID_PT, 118, 4},
                        {ari::MNFI_USR_DATA_ID_ST, 126, 1}};

// The casts keep the comparison right where char is signed, since a pack byte of 0x80 or more
// would otherwise never match.
bool SameId(const UInt8* at, const char id[2]) { return at[0] == static_cast<UInt8>(id[0]) && at[1] == static_cast<UInt8>(id[1]); }

// Gate for the pack readers: the identifier must match, the first version byte must be 1 and the
// second must have a clear upper nibble. A null pack is refused here, so callers need no null test
// of their own before it.
bool Accepted(const UInt8* pack) {
    return pack != nullptr && std::memcmp(pack, ari::ARI_DAT_ID, 8) == 0 && pack[kVersion] == 1 &&
           pack[kVersion + 1] < 16;
}
// How much of the pack may be read: a non-zero level gives the GOP attribute, 2 or more the
// extended camera record, 3 or more the GPS block. The mask matters for ReadGopAttribute, which
// doesn't check the pack itself.
UInt32 ContentLevel(const UInt8* pack) { return pack[kVersion + 1] & 0x0F; }

void Hex2(UInt32 v) {
    MonLib::PutHex(2, v);
}
// The label is expected to open the bracket that is closed here. With `on` false nothing is
// printed, so callers can test the trace switch once and pass it along.
void HexBytes(bool on, const char* label, const void* bytes, UInt32 n) {
    if (!on) return;
    MonLib::PutStr(label);
    const UInt8* b = static_cast<const UInt8*>(bytes);
    for (UInt32 i = 0; i < n; ++i) Hex2(b[i]);
    MonLib::PutStr("]\r\n");
}

// Bytes 10 and 11 lie between the version and the vendor name and are not kept in the header, so a
// pack rebuilt from it has the fill there.
void GetHeader(const UInt8* p, AriPackHeader* h) {
    std::memcpy(h->packId, p, 8);
    std::memcpy(h->version, p + kVersion, 2);
    std::memcpy(h->vendorName, p + kVendor, 5);
    std::memcpy(h->productName, p + kProduct, 12);
    h->applicationId = p[kApplication];
    std::memcpy(h->mnfiInfo, p + kMnfi, kMnfiBytes);
}
// Inverse of GetHeader, with the same offsets and sizes; change both together. The bytes it skips
// must already hold the fill.
void PutHeaderCopy(const AriPackHeader& h, UInt8* p) {
    std::memcpy(p, h.packId, 8);
    std::memcpy(p + kVersion, h.version, 2);
    std::memcpy(p + kVendor, h.vendorName, 5);
    std::memcpy(p + kProduct, h.productName, 12);
    p[kApplication] = h.applicationId;
    std::memcpy(p + kMnfi, h.mnfiInfo, kMnfiBytes);
}

// ---- Recording time ----------------------------------------------------------------------

void PutRecTime(const AriRecTime& t, UInt8* p) {
    // The zone is stored as 12-bit two's complement behind a marker nibble of 1. For -300 the low
    // 12 bits are 0xED4, which gives the bytes 0x1E 0xD4.
    const UInt32 zone = static_cast<UInt32>(static_cast<Int32>(t.timeZone)) & 0xFFF;
    p[kTimeZone] = static_cast<UInt8>(0x10 | zone >> 8);
    p[kTimeZone + 1] = static_cast<UInt8>(zone);
    // Date and time share 40 bits: year 14, month 4, day 5, hour 5, minute 6, second 6, from the
    // top down. Each value is masked so that an oversized one can't spill into its neighbour.
    const UInt64 bits = static_cast<UInt64>(t.year & 0x3FFF) << 26 | static_cast<UInt64>(t.month & 0xF) << 22 |
                        static_cast<UInt64>(t.day & 0x1F) << 17 | static_cast<UInt64>(t.hour & 0x1F) << 12 |
                        static_cast<UInt64>(t.minute & 0x3F) << 6 | (t.second & 0x3F);
    // Highest byte first. 2008-05-09 10:25:50 becomes 1F 61 52 A6 72.
    for (UInt32 i = 0; i < 5; ++i) p[kDateTime + i] = static_cast<UInt8>(bits >> (8 * (4 - i)));
}

// The fields are given in any case; the answer says whether they make a sound time.
UInt8 GetRecTime(const UInt8* p, AriRecTime* t) {
    // A zero marker nibble means that no zone was stored, which counts as zone 0. Untouched 0xFF
    // bytes do not take this path: they decode to -1.
    if ((p[kTimeZone] & 0xF0) == 0) {
        t->timeZone = 0;
    } else {
        Int32 zone = (p[kTimeZone] & 0x0F) << 8 | p[kTimeZone + 1];
        // Extends the sign of the 12-bit value: 0xED4 is 3796, and 3796 - 4096 gives -300 again.
        if (zone >= 0x800) zone -= 0x1000;
        t->timeZone = static_cast<Int16>(zone);
    }
    UInt64 bits = 0;
    for (UInt32 i = 0; i < 5; ++i) bits = bits << 8 | p[kDateTime + i];
    t->year = static_cast<UInt16>(bits >> 26 & 0x3FFF);
    t->month = static_cast<UInt8>(bits >> 22 & 0xF);
    t->day = static_cast<UInt8>(bits >> 17 & 0x1F);
    t->hour = static_cast<UInt8>(bits >> 12 & 0x1F);
    t->minute = static_cast<UInt8>(bits >> 6 & 0x3F);
    t->second = static_cast<UInt8>(bits & 0x3F);
    // The day has no upper test because five bits can't exceed 31, and it is not compared with the
    // length of the month. A date area of zeros fails on the month, and one still filled with 0xFF
    // fails on the year, 16383.
    const bool sound = t->year <= 9999 && t->month >= 1 && t->month <= 12 && t->day >= 1 && t->hour <= 23 &&
                       t->minute <= 59 && t->second <= 59 && t->timeZone >= -720 && t->timeZone <= 720;
    return sound ? 1 : 0;
}

// The initialiser is positional, so it depends on the field order of AriRecTime: zone first, then
// year down to second.
AriRecTime EntryTime(const ari::Entry& e) { return AriRecTime{e.timeZone, e.year, e.month, e.day, e.hour, e.minute, e.second}; }
// Copies the values alone; whether they are sound is kept separately in recTimeValid, which the
// caller sets.
void SetEntryTime(const AriRecTime& t, ari::Entry* e) {
    e->timeZone = t.timeZone;
    e->year = t.year;
    e->month = t.month;
    e->day = t.day;
    e->hour = t.hour;
    e->minute = t.minute;
    e->second = t.second;
}

// ---- Camera values -----------------------------------------------------------------------

void PutCamera(const AriCamValues& c, UInt8* p) {
    // The record takes 31 bytes, 168 to 198, and ends just before the extended record. The values
    // are written as they come; it is GetCamera that filters them on the way back.
    UInt8* q = p + kCamera;
    ByteOrder_WriteBE16(q + 0, c.fNumber);
    ByteOrder_WriteBE16(q + 2, c.exposureTimeNum);
    ByteOrder_WriteBE16(q + 4, c.exposureTimeDen);
    q[6] = c.exposureProgram;
    q[7] = c.gain;
    // The signed bias goes out as its 16-bit two's complement pattern, for instance 0xD8F1 for
    // -9999, and GetCamera casts it back.
    ByteOrder_WriteBE16(q + 8, static_cast<UInt16>(c.exposureBias));
    ByteOrder_WriteBE16(q + 10, c.maxAperture);
    ByteOrder_WriteBE16(q + 12, c.focalLength);
    q[14] = c.flash;
    q[15] = c.customRendered;
    q[16] = c.whiteBalance;
    q[17] = c.sceneCapture;
    q[18] = c.focusMode;
    q[19] = c.imageStabilizer;
    ByteOrder_WriteBE32(q + 20, c.subjectDistanceNum);
    ByteOrder_WriteBE32(q + 24, c.subjectDistanceDen);
    ByteOrder_WriteBE16(q + 28, c.digitalZoomRatio);
    q[30] = c.gopAttribute;
}

// Shared by the pack reader and the conversion. The parameter is wider than a byte so that a
// 16-bit conversion code such as 256 is refused instead of being cut to 0 and accepted.
bool IsFlash(UInt32 v) {
    static const UInt8 kCodes[22] = {0, 1, 5, 7, 9, 13, 15, 16, 24, 25, 29, 31, 32, 65, 69, 71, 73, 77, 79, 89, 93, 95};
    for (UInt8 c : kCodes)
        if (c == v) return true;
    return false;
}
// Accepts 0 to 2, 4 and 16 to 22. Codes that ConvWhiteBalance produces, other than 255, have to
// stay inside this set or they would be lost when the pack is read back.
bool IsWhiteBalance(UInt32 v) { return v <= 2 || v == 4 || (v >= 16 && v <= 22); }
// Two-state values use 255 for "not known", which is also what a byte left at the fill gives.
UInt8 ZeroOne(UInt8 v) { return v <= 1 ? v : 255; }

// Every camera value but the GOP attribute, by the readers' acceptance.
void GetCamera(const UInt8* p, AriCamValues* c) {
    const UInt8* q = p + kCamera;
    c->fNumber = ByteOrder_ReadBE16(q);
    c->exposureTimeNum = ByteOrder_ReadBE16(q + 2);
    c->exposureTimeDen = ByteOrder_ReadBE16(q + 4);
    // Either sign of an absent ratio, a numerator of 0xFFFF or a zero denominator, is turned into
    // the one pair 0xFFFF/0, so users of the values have a single form to test.
    if (c->exposureTimeNum == 0xFFFF || c->exposureTimeDen == 0) {
        c->exposureTimeNum = 0xFFFF;
        c->exposureTimeDen = 0;
    }
    // The fallback is 0 here, not 255 as for the other coded bytes, so a byte left at the fill
    // reads as 0.
    c->exposureProgram = q[6] >= 1 && q[6] <= 5 ? q[6] : 0;
    c->gain = q[7];
    const Int16 bias = static_cast<Int16>(ByteOrder_ReadBE16(q + 8));
    // The range test is done on the signed value. Fill bytes would read as -1 and pass it, so an
    // absent bias has to be written explicitly, as ConvAriData does with kNoBias.
    c->exposureBias = bias >= -9999 && bias <= 9999 ? bias : ari::kNoBias;
    const UInt16 aperture = ByteOrder_ReadBE16(q + 10);
    c->maxAperture = aperture <= 9999 ? aperture : ari::kNone16;
    c->focalLength = ByteOrder_ReadBE16(q + 12);
    c->flash = IsFlash(q[14]) ? q[14] : 255;
    c->customRendered = ZeroOne(q[15]);
    c->whiteBalance = IsWhiteBalance(q[16]) ? q[16] : 255;
    c->sceneCapture = q[17] <= 3 ? q[17] : 255;
    c->focusMode = ZeroOne(q[18]);
    c->imageStabilizer = ZeroOne(q[19]);
    c->subjectDistanceNum = ByteOrder_ReadBE32(q + 20);
    c->subjectDistanceDen = ByteOrder_ReadBE32(q + 24);
    // Same rule as for the exposure time, in 32 bits. The 0/0 that ConvAriData writes for a
    // distance it can't give therefore reads back as 0xFFFFFFFF/0.
    if (c->subjectDistanceNum == 0xFFFFFFFF || c->subjectDistanceDen == 0) {
        c->subjectDistanceNum = 0xFFFFFFFF;
        c->subjectDistanceDen = 0;
    }
    // gopAttribute is left as it was, because its validity depends on the content level; callers
    // set it from ReadGopAttribute afterwards.
    c->digitalZoomRatio = ByteOrder_ReadBE16(q + 28);
}

// ---- Extended camera record --------------------------------------------------------------

// A field of `bits` bits at `shift`: the value when accepted, else all ones.
UInt8 Bits(bool accepted, UInt32 value, UInt32 bits, UInt32 shift) {
    // All ones in a field means "no value". With 2 bits at shift 6, an accepted 1 gives 0x40 and a
    // refused value gives 0xC0. The accepted value is masked as well, so it can't reach the
    // neighbouring fields.
    const UInt32 mask = (1u << bits) - 1;
    return static_cast<UInt8>((accepted ? value & mask : mask) << shift);
}
// Reads back what Bits placed, without judging it; the all-ones pattern of a wider field is turned
// into 255 by the caller's range test.
UInt8 Field(UInt8 byte, UInt32 bits, UInt32 shift) { return static_cast<UInt8>(byte >> shift & ((1u << bits) - 1)); }

// The "nothing known" record: each field has all its bits set, whatever its width. It also stands
// in for the extended record when a pack's content level is below 2.
AriExtCamData AllOnes() {
    AriExtCamData x;
    std::memset(&x, 0xFF, sizeof x);
    return x;
}

AriExtCamData GetExt(const UInt8* p) {
    AriExtCamData x = AllOnes();
    const UInt8* q = p + kExt;  // q[n] is byte 199 + n
    // Folds anything above the last accepted code into 255. A two-bit field holding 3 thus becomes
    // 255, which PutExtCamData writes as 3 again, so an absent value survives a round trip.
    auto upTo = [](UInt8 v, UInt8 last) { return v <= last ? v : static_cast<UInt8>(255); };
    x.item1 = upTo(Field(q[0], 2, 6), 1);
    x.item2 = upTo(Field(q[0], 2, 4), 1);
    x.item3 = upTo(Field(q[1], 2, 6), 1);
    x.item4 = upTo(Field(q[1], 3, 3), 3);
    x.item5 = upTo(Field(q[1], 2, 1), 1);
    x.item6 = upTo(Field(q[2], 3, 5), 3);
    // A single bit has no spare pattern for "absent", so items 7 and 8 come out as plain 0 or 1.
    x.item7 = Field(q[2], 1, 4);
    x.item8 = Field(q[2], 1, 3);
    // These five bytes follow one another at q[3] to q[7] and share one rule, so a table of
    // pointers in pack order lets a loop fill them.
    UInt8* bytes9to13[5] = {&x.item9, &x.item10, &x.item11, &x.item12, &x.item13};
    for (UInt32 i = 0; i < 5; ++i) *bytes9to13[i] = upTo(q[3 + i], 1);
    x.item14 = ByteOrder_ReadBE16(q + 8);
    x.item15 = upTo(q[10], 1);
    x.item16 = ByteOrder_ReadBE32(q + 12);
    x.item17 = ByteOrder_ReadBE32(q + 16);
    x.item18 = ByteOrder_ReadBE16(q + 20);
    x.item19 = ByteOrder_ReadBE16(q + 22);
    x.item20 = ByteOrder_ReadBE16(q + 24);
    x.item21 = ByteOrder_ReadBE16(q + 26);
    x.item22 = q[32];
    // Items 23 and 24 each have one accepted code, 128 and 0; other bytes, the fill included,
    // become 255.
    x.item23 = q[33] == 128 ? 128 : 255;
    x.item24 = q[34] == 0 ? 0 : 255;
    x.item25 = 255;  // never accepted
    // Byte 35 holds item 26 in bits 4 and 5 and item 27 in the low nibble. Its two top bits are
    // ignored here and written as ones.
    x.item26 = Field(q[35], 2, 4) == 0 ? 0 : 255;
    const UInt8 item27 = Field(q[35], 4, 0);
    x.item27 = item27 == 1 || item27 == 5 ? item27 : 255;
    x.item28 = ByteOrder_ReadBE16(q + 36);
    // Items 29 and 30 share 16 bits, one flag bit above a 15-bit value. All ones must be tested
    // before the split, as it would otherwise come out as 1 and 0x7FFF instead of "absent". The
    // bytes 0x81 0x2C give 1 and 300.
    if (q[38] == 0xFF && q[39] == 0xFF) {
        x.item29 = 255;
        x.item30 = 0xFFFF;
    } else {
        x.item29 = q[38] >> 7;
        x.item30 = static_cast<UInt16>((q[38] & 0x7F) << 8 | q[39]);
    }
    x.item31 = q[42];
    x.item32 = q[43] == 32 ? 32 : 255;
    x.item33 = ByteOrder_ReadBE16(q + 44);
    // The same packing over 32 bits: the top bit is item 34 and the lower 31 bits are item 35,
    // with all ones again standing for both being absent.
    if (q[46] == 0xFF && q[47] == 0xFF && q[48] == 0xFF && q[49] == 0xFF) {
        x.item34 = 255;
        x.item35 = 0xFFFFFFFF;
    } else {
        x.item34 = q[46] >> 7;
        x.item35 = ByteOrder_ReadBE32(q + 46) & 0x7FFFFFFF;
    }
    x.item36 = upTo(q[50], 1);
    return x;
}

// ---- GPS block ---------------------------------------------------------------------------

void PutRational(const PubGps::Rational& r, UInt8* p) {
    ByteOrder_WriteBE16(p, r.numerator);
    ByteOrder_WriteBE16(p + 2, r.denominator);
}
// A reference value is an index into `letters`, stored as that letter and a zero byte: 1 with "EW"
// gives 'W', 0. The order of the letters must therefore follow the numeric order of the
// reference's values.
void PutRef(UInt32 value, const char* letters, UInt32 count, UInt8* p) {
    if (value >= count) return;  // both bytes keep the fill
    p[0] = static_cast<UInt8>(letters[value]);
    p[1] = 0;
}
// On failure the ratio is still written, as 0xFFFF/0, so the output never keeps an older value.
// Four fill bytes fail on the numerator.
bool GetRational(const UInt8* p, PubGps::Rational* r) {
    r->numerator = ByteOrder_ReadBE16(p);
    r->denominator = ByteOrder_ReadBE16(p + 2);
    if (r->numerator != 0xFFFF && r->denominator != 0) return true;
    r->numerator = 0xFFFF;
    r->denominator = 0;
    return false;
}
bool GetRationals(const UInt8* p, PubGps::Rational* r, UInt32 n) {
    bool all = true;
    // GetRational stands on the left of && so that it runs for each element. With the operands
    // swapped, the first unsound ratio would leave the remaining ones unread.
    for (UInt32 i = 0; i < n; ++i) all = GetRational(p + 4 * i, &r[i]) && all;
    return all;
}
// The reference's value for its letter; a letter not in the list leaves the field alone.
bool GetRef(UInt8 letter, const char* letters, UInt32 count, UInt32* value) {
    // Only the letter is compared; the zero byte PutRef puts behind it is not checked. A byte left
    // at the fill matches none of the lists used here.
    for (UInt32 i = 0; i < count; ++i) {
        if (letter == static_cast<UInt8>(letters[i])) {
            *value = i;
            return true;
        }
    }
    return false;
}

// A group of a reference and its rationals: both are read, the group counts when both are sound.
bool GetGroup(UInt8 letter, const char* letters, UInt32 count, UInt32* ref, const UInt8* p, PubGps::Rational* r,
              UInt32 n) {
    // The two results are taken before they are combined, since a short-circuited && would skip
    // the rationals whenever the letter is unknown.
    const bool matched = GetRef(letter, letters, count, ref);
    const bool sound = GetRationals(p, r, n);
    return matched && sound;
}

// ---- Conversion rules --------------------------------------------------------------------

bool RatioValid(const ari::ConvRatio& r) { return r.valid == 1 && r.denominator != 0; }
// A ratio in whole hundredths, rounded down: 28/10 gives 280 and 2/3 gives 66. The product is
// formed in 64 bits because a 32-bit numerator times 100 can overflow. `limit` must fit in 16
// bits, as the result is cut to that width after the test.
UInt16 Hundredths(const ari::ConvRatio& r, UInt64 limit) {
    if (!RatioValid(r)) return ari::kNone16;
    const UInt64 v = static_cast<UInt64>(r.numerator) * 100 / r.denominator;
    return v <= limit ? static_cast<UInt16>(v) : ari::kNone16;
}
UInt8 ConvProgram(const ari::ConvCode& c) {
    // Codes 1, 2 and 4 keep their value, 3 becomes 5, and the rest become 0, the value GetCamera
    // also uses for an unknown programme. The length test must match the table's size.
    static const UInt8 kMap[9] = {0, 1, 2, 5, 4, 0, 0, 0, 0};
    return c.valid == 1 && c.code < 9 ? kMap[c.code] : 0;
}
// Groups light source codes into camera white balance codes 17 to 22, so 9 gives 20 and 4 gives
// 22. A code without a mapping, such as 0, gives 255.
UInt8 ConvLightSource(UInt16 code) {
    switch (code) {
    case 1: case 9: return 20;
    case 2: case 14: case 15: return 18;
    case 3: return 17;
    case 4: case 11: case 255: return 22;
    case 10: return 21;
    case 12: case 13: return 19;
    default: return code >= 17 && code <= 24 ? 22 : 255;
    }
}
UInt8 ConvWhiteBalance(const ari::ConvCode& wb, const ari::ConvCode& light) {
    // The white balance input has priority: when it is valid, the light source is not consulted,
    // even if the code is unknown. Code 2 with a valid light source still gives 255.
    if (wb.valid == 1) return wb.code == 0 ? 0 : wb.code == 1 ? 4 : 255;
    if (light.valid == 1) return ConvLightSource(light.code);
    return 255;
}

}  // namespace

// ---- Pack building -----------------------------------------------------------------------

void ari::PutHeader(UInt8 applicationId, UInt8 st, const char productName[12], const UInt8 lk[16], UInt8* p) const {
    std::memcpy(p, ARI_DAT_ID, 8);
    p[kVersion] = 1;
    // Content level 3, which lets the readers look at the extended camera record and the GPS
    // block.
    p[kVersion + 1] = 3;
    std::memcpy(p + kVendor, VND_NAME, 5);
    std::memcpy(p + kProduct, productName, 12);
    p[kApplication] = applicationId;
    std::memcpy(p + kMnfi, MNFI_USR_ID, 8);
    // Each slot is written with its id and full length even when there is no data for it. A search
    // can then walk from slot to slot, and PutOverride can later fill one in place.
    for (const Item& item : kItems) {
        UInt8* at = p + item.offset;
        at[0] = static_cast<UInt8>(item.id[0]);
        at[1] = static_cast<UInt8>(item.id[1]);
        ByteOrder_WriteBE16(at + 2, item.length);
        std::memset(at + 4, 0, item.length);
    }
    // The first slot takes the 16 manufacturer bytes and the last one the single `st` byte, so
    // both indices are tied to the order of kItems.
    std::memcpy(p + kItems[0].offset + 4, lk, 16);
    p[kItems[6].offset + 4] = st;
}

// Must run after the header is in place, since it replaces slot data that the header has just
// written. An id that is not in kItems changes nothing. Exactly the slot's length is copied, up to
// 28 bytes, so the override data has to be at least that long.
void ari::PutOverride(UInt8* p) const {
    if (!m_override.active) return;
    for (const Item& item : kItems) {
        if (m_override.id[0] == item.id[0] && m_override.id[1] == item.id[1]) {
            std::memcpy(p + item.offset + 4, m_override.data, item.length);
            return;
        }
    }
}

void ari::MakeAriData(UInt8 applicationId, UInt8 st, AriExtCamData ext, UInt8* p) {
    art::Value(Trace(), "[ARI]Make AriData TblNo = [", m_readIndex, "]\r\n");
    // Fields not written below stay at 0xFF, which the readers take as absent. On the early
    // returns the whole pack is left like this, and Accepted refuses it because its version byte
    // is not 1.
    std::memset(p, 0xFF, kPackBytes);
    if (m_table.empty()) return;
    const Entry& e = m_table[m_readIndex];
    if (m_owner == 1) {
        // An entry without a usable pack gives no output but is still stepped over, otherwise the
        // next call would meet it again. The debug index does not move in this case.
        if (e.playValid != 1) {
            AdvanceReadIndex();
            return;
        }
        // With m_owner 1 the pack keeps the header that was read into the entry; applicationId, st
        // and the product name are used in the other branch.
        PutHeaderCopy(e.header, p);
        const bool on = SubTrace(4);
        HexBytes(on, " p_ariData->ariId.ari_dat_id = [", p, 8);
        HexBytes(on, " p_ariData->ariId.ari_dat_ver = [", p + kVersion, 2);
        HexBytes(on, " p_ariData->ariApl.vnd_name = [", p + kVendor, 5);
        HexBytes(on, " p_ariData->ariApl.prd_name = [", p + kProduct, 12);
        HexBytes(on, " p_ariData->ariApl.apl_id = [", p + kApplication, 1);
        HexBytes(on, " p_ariData->ariApl.mnfi_data = [", p + kItems[0].offset + 4, 16);
    } else {
        PutHeader(applicationId, st, m_productName, e.mnfiData, p);
    }
    // Comes after both kinds of header, so an active override also replaces data in a header
    // copied from the entry.
    PutOverride(p);
    PutRecTime(EntryTime(e), p);
    PutCamera(e, p);
    PutExtCamData(ext, p);
    PutGpsData(e.gpsRecorded, e.gpsPeriodic, e.gps, p);
    art::Value(Trace(), "[ARI]Make AriCamDebData START_TblNo = [", m_debugReadIndex, "]\r\n");
    if (!m_debugTable.empty()) {
        // The debug table has its own read index, which wraps at the end: with three entries it
        // runs 0, 1, 2, 0. If the table is empty, the debug area keeps the fill.
        std::memcpy(p + kDebug, m_debugTable[m_debugReadIndex].data, kDebugBytes);
        m_debugReadIndex = static_cast<UInt16>(m_debugReadIndex + 1u >= m_debugTable.size() ? 0 : m_debugReadIndex + 1);
    }
    art::Value(Trace(), "[ARI]Make AriCamDebData END_TblNo = [", m_debugReadIndex, "]\r\n");
    // Done last, because `e` and the trace above refer to the entry at the old index.
    AdvanceReadIndex();
}

void ari::ConvAriData(UInt8 applicationId, UInt8 st, AriExtCamData ext, UInt8* p) {
    art::Line(Trace(), "[ARI]Conv AriData\r\n");
    // GPS and debug data are not written on this path. The GPS block's first byte stays 0xFF, and
    // GetGpsData reads that as "not recorded".
    std::memset(p, 0xFF, kPackBytes);
    // The media core's product name; LK carries the object's manufacturer data, CM zeros.
    char product[12] = {};
    const char* name = MprUtil_ProductName();
    // At most 12 characters are copied. A shorter name is padded with zeros, and one of 12 or more
    // has no terminator, as the pack field has a fixed length.
    for (UInt32 i = 0; i < sizeof product && name[i] != 0; ++i) product[i] = name[i];
    PutHeader(applicationId, st, product, m_mnfiData, p);
    PutOverride(p);
    // Without a valid time the date bytes are zeroed while the zone keeps the fill. Month 0 then
    // makes GetRecTime report the time as unsound.
    if (m_conv.recTimeValid == 1) PutRecTime(m_conv.recTime, p);
    else std::memset(p + kDateTime, 0, 5);

    AriCamValues c{};
    c.fNumber = Hundredths(m_conv.fNumber, 0xFFFE);
    const ConvRatio& t = m_conv.exposureTime;
    // The exposure time is kept as a ratio and not scaled, so both parts must fit in 16 bits.
    // 1/125 is stored unchanged, while 1/70000 is recorded as absent.
    if (RatioValid(t) && t.numerator <= 0xFFFE && t.denominator <= 0xFFFF) {
        c.exposureTimeNum = static_cast<UInt16>(t.numerator);
        c.exposureTimeDen = static_cast<UInt16>(t.denominator);
    } else {
        c.exposureTimeNum = kNone16;
        c.exposureTimeDen = 0;
    }
    c.exposureProgram = ConvProgram(m_conv.exposureProgram);
    c.gain = kNoGain;
    c.exposureBias = kNoBias;
    const ConvSignedRatio& b = m_conv.exposureBias;
    if (b.valid == 1 && b.denominator != 0) {
        // Computed in 64 bits to avoid overflow, and truncated toward zero: -1/3 gives -33. A
        // result outside ±9999 leaves kNoBias in place, matching the range GetCamera accepts.
        const Int64 v = static_cast<Int64>(b.numerator) * 100 / b.denominator;
        if (v >= -9999 && v <= 9999) c.exposureBias = static_cast<Int16>(v);
    }
    // The limit of 9999 is the one GetCamera applies to the aperture. The other ratios may go up
    // to 0xFFFE.
    c.maxAperture = Hundredths(m_conv.maxAperture, 9999);
    c.focalLength = Hundredths(m_conv.focalLength, 0xFFFE);
    const ConvCode& flash = m_conv.flash;
    c.flash = flash.valid == 1 && IsFlash(flash.code) ? static_cast<UInt8>(flash.code) : kNone8;
    const ConvCode& custom = m_conv.customRendered;
    c.customRendered = custom.valid == 1 && custom.code <= 1 ? static_cast<UInt8>(custom.code) : kNone8;
    c.whiteBalance = ConvWhiteBalance(m_conv.whiteBalance, m_conv.lightSource);
    const ConvCode& scene = m_conv.sceneCaptureType;
    c.sceneCapture = scene.valid == 1 && scene.code <= 3 ? static_cast<UInt8>(scene.code) : kNone8;
    c.focusMode = kNone8;
    c.imageStabilizer = kNone8;
    const ConvRatio& d = m_conv.subjectDistance;
    // Starts as 0/0, which remains for a missing, unusable or zero distance.
    c.subjectDistanceNum = 0;
    c.subjectDistanceDen = 0;
    if (RatioValid(d) && d.numerator != 0) {
        // This numerator is the "absent" mark in the pack, so it is stored with denominator 0 and
        // not scaled.
        if (d.numerator == 0xFFFFFFFF) {
            c.subjectDistanceNum = 0xFFFFFFFF;
        } else if (d.denominator <= 1000000) {
            // The distance is stored divided by 1000, here through the denominator, which keeps
            // full precision: 5/2 becomes 5/2000. With at most 1000000 the product is at most
            // 1000000000 and fits in 32 bits.
            c.subjectDistanceNum = d.numerator;
            c.subjectDistanceDen = d.denominator * 1000;
        } else {
            // For a larger denominator the numerator is divided instead: 5000000/2000000 becomes
            // 5000/2000000. A numerator below 1000 would drop to 0, so it is raised to 1 to keep
            // the distance non-zero.
            c.subjectDistanceNum = d.numerator / 1000 != 0 ? d.numerator / 1000 : 1;
            c.subjectDistanceDen = d.denominator;
        }
    }
    c.digitalZoomRatio = Hundredths(m_conv.digitalZoomRatio, 0xFFFE);
    c.gopAttribute = 0;
    PutCamera(c, p);
    PutExtCamData(ext, p);
}

void ari::PutExtCamData(const AriExtCamData& x, UInt8* p) {
    // Counterpart of GetExt: q[n] is byte 199 + n in both, and a value refused here is stored as
    // all ones so that it reads back as absent. The two must be changed together.
    UInt8* q = p + kExt;
    auto zeroOne = [](UInt32 v) { return v <= 1; };
    // The low four bits carry no item and are kept at one; the 0x01, 0x07 and 0xC0 in the bytes
    // below do the same.
    q[0] = static_cast<UInt8>(Bits(zeroOne(x.item1), x.item1, 2, 6) | Bits(zeroOne(x.item2), x.item2, 2, 4) | 0x0F);
    q[1] = static_cast<UInt8>(Bits(zeroOne(x.item3), x.item3, 2, 6) | Bits(x.item4 <= 3, x.item4, 3, 3) |
                              Bits(zeroOne(x.item5), x.item5, 2, 1) | 0x01);
    q[2] = static_cast<UInt8>(Bits(x.item6 <= 3, x.item6, 3, 5) | Bits(zeroOne(x.item7), x.item7, 1, 4) |
                              Bits(zeroOne(x.item8), x.item8, 1, 3) | 0x07);
    const UInt8 bytes9to13[5] = {x.item9, x.item10, x.item11, x.item12, x.item13};
    for (UInt32 i = 0; i < 5; ++i) q[3 + i] = zeroOne(bytes9to13[i]) ? bytes9to13[i] : 0xFF;
    ByteOrder_WriteBE16(q + 8, x.item14);
    q[10] = zeroOne(x.item15) ? x.item15 : 0xFF;
    q[11] = 0xFF;
    ByteOrder_WriteBE32(q + 12, x.item16);
    ByteOrder_WriteBE32(q + 16, x.item17);
    ByteOrder_WriteBE16(q + 20, x.item18);
    ByteOrder_WriteBE16(q + 22, x.item19);
    ByteOrder_WriteBE16(q + 24, x.item20);
    ByteOrder_WriteBE16(q + 26, x.item21);
    std::memset(q + 28, 0xFF, 4);
    q[32] = x.item22;
    q[33] = x.item23 == 128 ? 128 : 0xFF;
    q[34] = x.item24 == 0 ? 0 : 0xFF;
    q[35] = static_cast<UInt8>(0xC0 | Bits(x.item26 == 0, x.item26, 2, 4) |
                               Bits(x.item27 == 1 || x.item27 == 5, x.item27, 4, 0));
    ByteOrder_WriteBE16(q + 36, x.item28);
    // An absent pair needs no special case: 255 gives flag 1 and 0xFFFF gives 0x7FFF, which
    // together make the 0xFFFF that GetExt tests for. Items 34 and 35 work the same way in 32
    // bits.
    ByteOrder_WriteBE16(q + 38, static_cast<UInt32>(x.item29 & 1) << 15 | (x.item30 & 0x7FFF));
    q[40] = q[41] = 0xFF;
    q[42] = x.item31;
    q[43] = x.item32 == 32 ? 32 : 0xFF;
    ByteOrder_WriteBE16(q + 44, x.item33);
    ByteOrder_WriteBE32(q + 46, static_cast<UInt32>(x.item34 & 1) << 31 | (x.item35 & 0x7FFFFFFF));
    q[50] = zeroOne(x.item36) ? x.item36 : 0xFF;
}

void ari::PutGpsData(UInt8 recorded, UInt8 periodic, const PubGps::GpsInfo& g, UInt8* p) {
    // Without a recording or a valid status the whole block keeps the fill, so its first byte
    // stays 0xFF.
    if (recorded == 0 || !g.bStatusValid) return;
    // Clears bit 0, the one GetGpsData tests to see whether there is a GPS block.
    p[kGps] = 0;
    const UInt8 version[4] = {2, 2, 0, 0};
    std::memcpy(p + 252, version, 4);
    // Each group is written under its own validity flag. A skipped group keeps its 0xFF bytes, and
    // the reader then reports it as invalid.
    if (g.bLatitudeValid) {
        PutRef(g.latitudeRef, "NS", 2, p + 256);
        for (UInt32 i = 0; i < 3; ++i) PutRational(g.latitude[i], p + 258 + 4 * i);
    }
    if (g.bLongitudeValid) {
        PutRef(g.longitudeRef, "EW", 2, p + 270);
        for (UInt32 i = 0; i < 3; ++i) PutRational(g.longitude[i], p + 272 + 4 * i);
    }
    if (g.bAltitudeValid) {
        // The altitude reference is stored as a number, not as a letter, so it takes a single byte
        // and the ratio follows at once.
        if (g.altitudeRef <= 1) p[284] = static_cast<UInt8>(g.altitudeRef);
        PutRational(g.altitude, p + 285);
    }
    if (g.bTimeStampValid)
        for (UInt32 i = 0; i < 3; ++i) PutRational(g.timeStamp[i], p + 289 + 4 * i);
    // Needs no test of its own, since the function has already returned if the status is not
    // valid.
    PutRef(g.status, "AV", 2, p + 301);
    if (g.bMeasureModeValid) PutRef(g.measureMode, "23", 2, p + 303);
    if (g.bDopValid) PutRational(g.dop, p + 305);
    if (g.bSpeedValid) {
        PutRef(g.speed_ref, "KMN", 3, p + 309);
        PutRational(g.speed, p + 311);
    }
    if (g.bTrackValid) {
        PutRef(g.track_ref, "TM", 2, p + 315);
        PutRational(g.track, p + 317);
    }
    if (g.bImgDirectionValid) {
        PutRef(g.imgDirectionRef, "TM", 2, p + 321);
        PutRational(g.imgDirection, p + 323);
    }
    if (g.bMapDatumValid) {
        // The eight bytes are cleared first and at most seven characters copied, so there is
        // always a zero to end the text. "WGS-84" leaves two zeros.
        std::memset(p + 327, 0, 8);
        for (UInt32 i = 0; i < 7 && g.mapDatum[i] != 0; ++i) p[327 + i] = static_cast<UInt8>(g.mapDatum[i]);
    }
    p[335] = periodic != 0 ? 1 : 0;
}

void ari::GetGpsData(const UInt8* p, UInt8* recorded, PubGps::GpsInfo* g) {
    // `g` is not touched when nothing was recorded; callers have to look at `recorded` before
    // using it.
    if ((p[kGps] & 1) != 0) {
        *recorded = 0;
        return;
    }
    *recorded = 1;
    // A single 0xFF among the four bytes makes the version invalid, though the bytes are copied in
    // either case.
    g->bVersionIdValid = p[252] != 0xFF && p[253] != 0xFF && p[254] != 0xFF && p[255] != 0xFF;
    std::memcpy(g->bVersionId, p + 252, 4);
    g->bLatitudeValid = GetGroup(p[256], "NS", 2, &g->latitudeRef, p + 258, g->latitude, 3);
    g->bLongitudeValid = GetGroup(p[270], "EW", 2, &g->longitudeRef, p + 272, g->longitude, 3);
    const bool altitudeRef = p[284] <= 1;
    // A reference above 1 leaves the field with its previous value, in line with GetRef; the group
    // is then marked invalid below.
    if (altitudeRef) g->altitudeRef = p[284];
    const bool altitude = GetRational(p + 285, &g->altitude);
    g->bAltitudeValid = altitudeRef && altitude;
    g->bTimeStampValid = GetRationals(p + 289, g->timeStamp, 3);
    g->bStatusValid = GetRef(p[301], "AV", 2, &g->status);
    g->bMeasureModeValid = GetRef(p[303], "23", 2, &g->measureMode);
    g->bDopValid = GetRational(p + 305, &g->dop);
    g->bSpeedValid = GetGroup(p[309], "KMN", 3, &g->speed_ref, p + 311, &g->speed, 1);
    g->bTrackValid = GetGroup(p[315], "TM", 2, &g->track_ref, p + 317, &g->track, 1);
    g->bImgDirectionValid = GetGroup(p[321], "TM", 2, &g->imgDirectionRef, p + 323, &g->imgDirection, 1);
    std::memset(g->mapDatum, 0, sizeof g->mapDatum);
    // Taken as valid until a 0xFF turns up before the terminating zero. Characters read up to that
    // point stay in mapDatum, so the flag has to be checked first.
    g->bMapDatumValid = true;
    for (UInt32 i = 0; i < 8; ++i) {
        const UInt8 c = p[327 + i];
        if (c == 0xFF) {
            g->bMapDatumValid = false;
            break;
        }
        g->mapDatum[i] = static_cast<char>(c);
        if (c == 0) break;
    }
    // The block has no place for a date stamp, so it is reported as invalid.
    g->bDateStampValid = false;
}

UInt32 ari::ChangeStreamData(const AriExtCamData* ext, UInt8* p) {
    art::Line(Trace(), "[ARI]ChangeStreamData Start\r\n");
    // Accepted must come before ContentLevel, because it is the test that catches a null pack. A
    // refused pack is left unchanged.
    if (ext == nullptr || !Accepted(p) || ContentLevel(p) < 2) return ER_ILLEGAL_PACK;
    // Clears all 52 bytes first, as PutExtCamData does not write the last one, byte 250.
    std::memset(p + kExt, 0xFF, kExtEnd - kExt);
    PutExtCamData(*ext, p);
    return 0;
}

// ---- Pack reading ------------------------------------------------------------------------

UInt8 ari::ReadGopAttribute(const UInt8* p) const {
    const bool on = SubTrace(3);
    if (on) {
        MonLib::PutStr(" p_ariData->ariId.ari_dat_ver[1] = [");
        Hex2(p[kVersion + 1]);
        MonLib::PutStr("]\r\n p_ariData->ariId.ari_dat_ver[1] & 0x0F = [");
        Hex2(ContentLevel(p));
        MonLib::PutStr("]\r\n");
    }
    // Level 0 packs and values above 2 give kNone8. The pack is not checked here, so callers must
    // have had it accepted before.
    const UInt8 gop = ContentLevel(p) != 0 && p[kCamera + 30] <= 2 ? p[kCamera + 30] : kNone8;
    art::Value(on, " gop_atr = [", gop, "]\r\n");
    return gop;
}

void ari::GetAriDataInfo(const UInt8* p, UInt8* ok, AriDataInfo* info, AriExtCamData* ext) {
    art::Line(Trace(), "[ARI]GetAriDataInfo Start\r\n");
    *ok = 0;
    // After a refusal `info` and `ext` are left as they were; `ok` is the one output that can be
    // relied on.
    if (!Accepted(p)) return;
    *ok = 1;
    info->valid = 1;
    GetHeader(p, &info->header);
    info->recTimeValid = GetRecTime(p, &info->recTime);
    GetCamera(p, &info->camera);
    // Has to follow GetCamera, which does not fill this field.
    info->camera.gopAttribute = ReadGopAttribute(p);
    *ext = ContentLevel(p) >= 2 ? GetExt(p) : AllOnes();
}

void ari::SetCamData(const UInt8* p) {
    art::Value(Trace(), "[ARI]CamData Set TblNo = [", m_writeIndex, "]\r\n");
    if (m_table.empty()) return;
    Entry& e = m_table[m_writeIndex];
    // A refused or null pack still uses up an entry: it is marked as not playable and the write
    // index moves on, so one call always stands for one entry.
    if (!Accepted(p)) {
        e.playValid = 0;
    } else {
        e.playValid = 1;
        GetHeader(p, &e.header);
        // Data and flag come in pairs: if the item is missing or has another length, the flag is 0
        // and the entry's old data stays behind it.
        ChkAriMnfiUsrData(e.header.mnfiInfo, MNFI_USR_DATA_ID_HI, 16, &e.mnfiValid, e.mnfiData);
        ChkAriMnfiUsrData(e.header.mnfiInfo, MNFI_USR_DATA_ID_ST, 1, &e.stValid, &e.stValue);
        AriRecTime t{};
        e.recTimeValid = GetRecTime(p, &t);
        SetEntryTime(t, &e);
        GetCamera(p, &e);
        e.gopAttribute = ReadGopAttribute(p);
        e.ext = ContentLevel(p) >= 2 ? GetExt(p) : AllOnes();
        // Entries are reused when the index wraps, so the flag is reset before the level test;
        // otherwise a pack below level 3 would seem to carry the previous pack's GPS data.
        e.gpsRecorded = 0;
        if (ContentLevel(p) >= 3) {
            GetGpsData(p, &e.gpsRecorded, &e.gps);
            e.gpsPeriodic = e.gpsRecorded != 0 && p[335] == 1 ? 1 : 0;
        }
        // The item picked for display is copied now, with its id, so the entry keeps what was
        // selected when the pack arrived even if m_display changes later.
        if (m_display.on) {
            e.displayId[0] = m_display.id[0];
            e.displayId[1] = m_display.id[1];
            e.displayId[2] = 0;
            CopyMnfiUsrData(e.header.mnfiInfo, m_display.id, &e.displayFound, e.displayData);
        } else {
            e.displayFound = 0;
        }
    }
    // Steps to the next entry and returns to the first after the last, so the oldest data is
    // overwritten once the table is full.
    m_writeIndex = m_writeIndex + 1 >= m_table.size() ? 0 : m_writeIndex + 1;
}

// Walks the item area, `q` being the byte after the 8-byte identifier. The answer is 0 if the id
// is found and -1 if not. `data` then points into the pack itself, so it is good only as long as
// the pack is; on -1 neither output is set.
Int32 ari::FindMnfiUsrData(const UInt8* q, const char id[2], const UInt8** data, UInt16* length) {
    UInt32 t = 0;
    for (;;) {
        // Two fill bytes where an id should be mark the end of the list.
        if (q[t] == 0xFF && q[t + 1] == 0xFF) return -1;
        const UInt32 l = ByteOrder_ReadBE16(q + t + 2);
        // The same as t + 4 + l > 120: an item whose data would run past the area ends the search
        // before it can be matched.
        if (t + 2 + l > kItemArea - 2) return -1;
        if (SameId(q + t, id)) {
            *data = q + t + 4;
            *length = static_cast<UInt16>(l);
            return 0;
        }
        // Steps over the id, the length and the data: from t = 0 with length 16 to t = 20. Even an
        // empty item moves on by 4, so the loop ends.
        t += 4 + l;
        // The next id and length need four bytes, so they must start at 116 or earlier. This test
        // protects the reads at the top of the loop.
        if (t > kItemArea - 4) return -1;
    }
}

void ari::ChkAriMnfiUsrData(const UInt8* m, const char id[2], UInt16 length, UInt8* found, UInt8* data) {
    *found = 0;
    if (std::memcmp(m, MNFI_USR_ID, 8) != 0) return;
    const UInt8* at = nullptr;
    UInt16 l = 0;
    // The length has to match exactly, since the caller's buffer is sized for it. On a mismatch
    // `data` stays untouched and `found` stays 0.
    if (FindMnfiUsrData(m + 8, id, &at, &l) != 0 || l != length) return;
    *found = 1;
    std::memcpy(data, at, l);
    if (SubTrace(1)) {
        MonLib::PutStr("[ARI]ChkAriMnfiUsrData usr_data_id = [");
        const char text[3] = {id[0], id[1], 0};
        MonLib::PutStr(text);
        MonLib::PutStr("]\r\n[ARI]ChkAriMnfiUsrData usrdat      = [");
        for (UInt16 i = 0; i < l; ++i) {
            Hex2(at[i]);
            MonLib::PutStr(" ");
        }
        MonLib::PutStr("]\r\n");
    }
}

void ari::CopyMnfiUsrData(const UInt8* m, const char id[2], UInt8* found, UInt8 data[33]) {
    *found = 0;
    if (std::memcmp(m, MNFI_USR_ID, 8) != 0) return;
    const UInt8* at = nullptr;
    UInt16 l = 0;
    // Unlike ChkAriMnfiUsrData this takes any length up to 32; with the closing zero that fills
    // the 33-byte buffer.
    if (FindMnfiUsrData(m + 8, id, &at, &l) != 0 || l > 32) return;
    *found = 1;
    std::memcpy(data, at, l);
    data[l] = 0;
}

// ---- Conversion inputs -------------------------------------------------------------------

void ari::SetConvRecTime(Int16 timeZone, UInt16 year, UInt8 month, UInt8 day, UInt8 hour, UInt8 minute, UInt8 second,
                         UInt8 valid) {
    // Stored unchecked, like the other conversion inputs. A value counts only if its valid flag is
    // exactly 1, which is tested when it is used.
    m_conv.recTime = AriRecTime{timeZone, year, month, day, hour, minute, second};
    m_conv.recTimeValid = valid;
}

void ari::GetConvRecTime(AriRecTime* out) {
    art::Line(Trace(), "[ARI]GetConvRecTime\r\n");
    if (m_conv.recTimeValid == 1) {
        *out = m_conv.recTime;
        return;
    }
    // Printed without asking Trace(), so a missing time shows up on the monitor in any case. The
    // caller gets an all-zero time.
    MonLib::PutStr("*******************************************\r\n");
    MonLib::PutStr("[ARI]GetConvRecTime recTimeValid IS false!!\r\n");
    MonLib::PutStr("*******************************************\r\n");
    *out = AriRecTime{};
}

// This and the following setters just keep the raw numbers with their flag. Zero denominators,
// ranges and unknown codes are dealt with in ConvAriData, so inputs may be set in any order before
// it.
void ari::SetConvExposureTime(UInt32 n, UInt32 d, UInt8 v) { m_conv.exposureTime = {n, d, v}; }
void ari::SetConvExposureBias(Int32 n, Int32 d, UInt8 v) { m_conv.exposureBias = {n, d, v}; }
void ari::SetConvMaxAperture(UInt32 n, UInt32 d, UInt8 v) { m_conv.maxAperture = {n, d, v}; }
void ari::SetConvSubjectDistance(UInt32 n, UInt32 d, UInt8 v) { m_conv.subjectDistance = {n, d, v}; }
void ari::SetConvLightSource(UInt16 c, UInt8 v) { m_conv.lightSource = {c, v}; }
void ari::SetConvFlash(UInt16 c, UInt8 v) { m_conv.flash = {c, v}; }
void ari::SetConvFocalLength(UInt32 n, UInt32 d, UInt8 v) { m_conv.focalLength = {n, d, v}; }
void ari::SetConvFNumber(UInt32 n, UInt32 d, UInt8 v) { m_conv.fNumber = {n, d, v}; }
void ari::SetConvExposureProgram(UInt16 c, UInt8 v) { m_conv.exposureProgram = {c, v}; }
void ari::SetConvCustomRendered(UInt16 c, UInt8 v) { m_conv.customRendered = {c, v}; }
void ari::SetConvWhiteBalance(UInt16 c, UInt8 v) { m_conv.whiteBalance = {c, v}; }
void ari::SetConvDigitalZoomRatio(UInt32 n, UInt32 d, UInt8 v) { m_conv.digitalZoomRatio = {n, d, v}; }
void ari::SetConvSceneCaptureType(UInt16 c, UInt8 v) { m_conv.sceneCaptureType = {c, v}; }

// ---- The latest entry --------------------------------------------------------------------

ari::Entry* ari::Latest() {
    // m_writeIndex names the next entry to fill, so the latest is the one before it; at index 0
    // that is the last entry of the table. Before anything is stored this still returns an entry,
    // which is why the readers below test playValid too.
    if (m_table.empty()) return nullptr;
    return &m_table[m_writeIndex == 0 ? m_table.size() - 1 : m_writeIndex - 1];
}

void ari::GetAnaStData(UInt8* found, UInt8* st) {
    art::Line(Trace(), "[ARI]GetAnaStData\r\n");
    const Entry* e = Latest();
    *found = e != nullptr && e->stValid == 1 && e->playValid == 1 ? 1 : 0;
    // `st` is written only when found, so the caller's value survives otherwise.
    if (*found == 1) *st = e->stValue;
    if (SubTrace(1)) {
        art::Value(true, "[ARI]GetAnaStData ext_flg   = [", *found, "]\r\n");
        if (*found == 1) {
            MonLib::PutStr("[ARI]GetAnaStData usrdat_st = [");
            Hex2(*st);
            MonLib::PutStr("]\r\n");
        }
    }
}

UInt8 ari::GetGopAttribute() {
    art::Line(Trace(), "[ARI]GetGopAttribute\r\n");
    const Entry* e = Latest();
    // An empty table and an entry from a refused pack give the same answer, kNone8.
    return e != nullptr && e->playValid == 1 ? e->gopAttribute : kNone8;
}

void ari::GetAnaStream(UInt8* found, AriExtCamData* ext) {
    art::Line(Trace(), "[ARI]GetAnaStream\r\n");
    const Entry* e = Latest();
    *found = e != nullptr && e->playValid == 1 ? 1 : 0;
    if (*found == 1) *ext = e->ext;
}

void ari::GetAnaVendor(UInt8* found, UInt8 name[17]) {
    art::Line(Trace(), "[ARI]GetAnaVendor\r\n");
    const Entry* e = Latest();
    *found = e != nullptr && e->playValid == 1 ? 1 : 0;
    if (*found == 0) return;
    // Vendor and product name are joined to exactly 17 bytes without a terminating zero; the
    // caller must not treat the result as a C string.
    std::memcpy(name, e->header.vendorName, 5);
    std::memcpy(name + 5, e->header.productName, 12);
}

void ari::GetAnaRecTime(UInt8* valid, AriRecTime* time) {
    art::Line(Trace(), "[ARI]GetAnaRecTime\r\n");
    const Entry* e = Latest();
    if (e == nullptr || e->playValid != 1) {
        *valid = 0;
        return;
    }
    *valid = e->recTimeValid;
    *time = EntryTime(*e);
}

// ---- Index steps and the stop mark -------------------------------------------------------

void ari::IndexClear() {
    art::Line(Trace(), "|-------------------|\r\n[ARI]IndexClear!\r\n|-------------------|\r\n");
    // Removes the stop marks and returns all four indices to the start. The entries' contents,
    // playValid included, are not erased.
    for (Entry& e : m_table) e.status = 0;
    for (DebugEntry& d : m_debugTable) d.flag = 0;
    m_writeIndex = m_readIndex = 0;
    m_debugIndex = m_debugReadIndex = 0;
}

void ari::GetCamDataStop() {
    // The mark goes on the entry at the write index, one past the latest stored one, and
    // SkipToStopMark later looks for it. The debug table is marked at its own index.
    if (!m_table.empty()) m_table[m_writeIndex].status = 1;
    if (!m_debugTable.empty()) m_debugTable[m_debugIndex].flag = 1;
    if (!Trace()) return;
    MonLib::PutStr("|------------------------------------------|\r\n");
    art::Value(true, "[ARI]GetCamDataStop    camInf.setIdx = [", m_writeIndex, "]\r\n");
    art::Value(true, "                    camDebInf.setIdx = [", m_debugIndex, "]\r\n");
    MonLib::PutStr("|------------------------------------------|\r\n");
}

void ari::SkipToStopMark() {
    const UInt32 n = static_cast<UInt32>(m_table.size());
    // Leaves the read index on the first marked entry and clears the mark, so it is used once. The
    // step limit ends the search when there is no mark; the index has then gone once round and is
    // back where it began.
    for (UInt32 step = 0; step < n; ++step) {
        Entry& e = m_table[m_readIndex];
        if (e.status != 0) {
            e.status = 0;
            return;
        }
        m_readIndex = m_readIndex + 1 >= n ? 0 : m_readIndex + 1;
    }
}

void ari::DudorazerVobuDestruction() {
    art::Line(Trace(), "[ARI]DudorazerVobuDestruction\r\n");
    art::Value(Trace(), "     Now Set TblNo = [", m_writeIndex, "]\r\n");
    const UInt32 n = static_cast<UInt32>(m_table.size());
    if (n == 0) return;
    // With five entries and write index 3, latest is 2 and before is 1: entry 2 is copied over
    // entry 1 and the write index becomes 2. The next pack then overwrites entry 2, and until then
    // Latest() returns the copy. With a single entry both indices are 0 and the copy changes
    // nothing.
    const UInt32 latest = m_writeIndex == 0 ? n - 1 : m_writeIndex - 1;
    const UInt32 before = latest == 0 ? n - 1 : latest - 1;
    m_table[before] = m_table[latest];
    m_writeIndex = latest;
}

void ari::VobuDestruction() {
    art::Line(Trace(), "[ARI]VobuDestruction\r\n");
    art::Value(Trace(), "     Now Set TblNo = [", m_writeIndex, "]\r\n");
    const UInt32 n = static_cast<UInt32>(m_table.size());
    // Drops the latest entry by stepping the write index back, from 0 to the last entry. Its data
    // stays until the next pack overwrites it, and Latest() now returns the one before.
    if (n != 0) m_writeIndex = m_writeIndex == 0 ? n - 1 : m_writeIndex - 1;
}

void ari::GetDefaultGpsInfo(PubGps::GpsInfo* g) {
    *g = PubGps::GpsInfo{};
    // Everything is marked valid, the date stamp included, though PutGpsData has no field for that
    // one.
    g->bVersionIdValid = g->bLatitudeValid = g->bLongitudeValid = g->bAltitudeValid = g->bDateStampValid =
        g->bTimeStampValid = g->bStatusValid = g->bMeasureModeValid = g->bDopValid = g->bSpeedValid =
            g->bTrackValid = g->bImgDirectionValid = g->bMapDatumValid = true;
    const UInt8 version[4] = {2, 2, 0, 0};
    std::memcpy(g->bVersionId, version, 4);
    // A sample position: 35 degrees 39' 29.17" N, 139 degrees 44' 44.11" E.
    g->latitudeRef = PubGps::LATITUDE_REF_N;
    g->latitude[0] = {35, 1};
    g->latitude[1] = {39, 1};
    g->latitude[2] = {2917, 100};
    g->longitudeRef = PubGps::LONGITUDE_REF_E;
    g->longitude[0] = {139, 1};
    g->longitude[1] = {44, 1};
    g->longitude[2] = {4411, 100};
    g->altitudeRef = PubGps::ALTITUDE_REF_ABOVE_SEA_LEVEL;
    g->altitude = {20, 1};
    g->dateStamp = {2008, 5, 9};
    g->timeStamp[0] = {10, 1};
    g->timeStamp[1] = {25, 1};
    g->timeStamp[2] = {50, 1};
    g->status = PubGps::GPS_STATUS_A;
    g->measureMode = PubGps::GPS_MEASURE_MODE_3;
    g->dop = {100, 100};
    g->speed_ref = PubGps::SPEED_REF_K;
    g->speed = {777, 10};
    g->track_ref = PubGps::TRACK_REF_T;
    g->track = {180, 360};
    g->imgDirectionRef = PubGps::IMG_DIRECTION_REF_T;
    g->imgDirection = {270, 360};
    // Seven bytes, so the terminating zero is copied with the six characters.
    std::memcpy(g->mapDatum, "WGS-84", 7);
}

// ---- The process-wide recording time -----------------------------------------------------

AriRecTime Ari_time::rec_time = {};

// Resets the date and the zone along with the time. The return value is always 0.
UInt32 Ari_time::Clear() {
    rec_time = AriRecTime{};
    return 0;
}

UInt32 Ari_time::SetTime(UInt8 hour, UInt8 minute, UInt8 second) {
    // Tested before anything is stored, so a refused time returns 1 and leaves the previous one
    // whole.
    if (minute > 59 || hour > 23 || second > 59) return 1;
    rec_time.hour = hour;
    rec_time.minute = minute;
    rec_time.second = second;
    return 0;
}

void Ari_time::GetTime(UInt8* hour, UInt8* minute, UInt8* second) {
    *hour = rec_time.hour;
    *minute = rec_time.minute;
    *second = rec_time.second;
}

// Takes the date without a range check and always returns 0, in contrast to SetTime.
UInt32 Ari_time::SetDate(UInt16 year, UInt8 month, UInt8 day) {
    rec_time.year = year;
    rec_time.month = month;
    rec_time.day = day;
    return 0;
}

void Ari_time::GetDate(UInt16* year, UInt8* month, UInt8* day) {
    *year = rec_time.year;
    *month = rec_time.month;
    *day = rec_time.day;
}

// The offset is stored unchecked as well. GetRecTime accepts -720 to 720, so a zone outside that
// range would make a pack's time read as unsound.
UInt32 Ari_time::SetTimeZone(Int16 offset) {
    rec_time.timeZone = offset;
    return 0;
}

void Ari_time::GetTimeZone(Int16* offset) { *offset = rec_time.timeZone; }
