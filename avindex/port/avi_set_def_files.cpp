// The media's set definitions (the content categories each manages and its owner ids with
// their AV index file ids) and the marker files of a medium.
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "avindex/port/avi_port_services.h"
#include "avindex/port/avi_dsc_mon.h"

namespace {

// Every owner id's AV index file id; an owner id has the same one in every table.
constexpr CS_AviSetRow kAviSetRows[] = {
    {0x0608, {0x93, 0x37, 0x08, 0x7A, 0x48, 0x5B, 0x4D, 0x69, 0xAD, 0x56, 0x5C, 0xBD}},
    {0x0609, {0x81, 0x62, 0x73, 0x33, 0xF6, 0x9F, 0x4E, 0xC6, 0xBE, 0xDA, 0x3F, 0x49}},
    {0x060D, {0x5C, 0x82, 0xC4, 0xD9, 0x08, 0x27, 0x48, 0x6E, 0xA1, 0xF7, 0x30, 0x0A}},
    {0x060E, {0x8A, 0xE0, 0x9B, 0x82, 0x53, 0x20, 0x45, 0x5B, 0x95, 0x3E, 0x9F, 0x2B}},
    {0x060F, {0x2C, 0xAD, 0x74, 0xC9, 0xF9, 0x19, 0x43, 0x72, 0x97, 0x7A, 0x08, 0x64}},
    {0x0610, {0xFD, 0x20, 0xE5, 0x66, 0x93, 0x90, 0x4F, 0x88, 0x84, 0x59, 0xCF, 0x63}},
    {0x0611, {0x79, 0x78, 0xAB, 0xB4, 0x34, 0xA7, 0x4D, 0x1F, 0xB1, 0xFC, 0x26, 0x8C}},
    {0x0613, {0x0B, 0x3B, 0xB6, 0x2F, 0x2B, 0xA8, 0x43, 0x00, 0x86, 0x81, 0x12, 0x9F}},
    {0x0615, {0x13, 0x30, 0xBF, 0xD2, 0xD2, 0x3E, 0x41, 0xD7, 0x8F, 0x9D, 0x72, 0x18}},
    {0x0618, {0x43, 0x00, 0x2D, 0x59, 0xBB, 0x0E, 0x49, 0x86, 0xB4, 0x7E, 0xDC, 0x01}},
    {0x0619, {0x11, 0x48, 0xC2, 0x6B, 0xC2, 0x33, 0x43, 0x91, 0x82, 0x39, 0x9D, 0x22}},
    {0x061A, {0xF6, 0x2C, 0x61, 0xCA, 0x32, 0x7E, 0x4B, 0xEA, 0x9B, 0xD0, 0xBF, 0x55}},
    {0x061B, {0x28, 0xDF, 0x4F, 0xA6, 0xE1, 0x8A, 0x42, 0x82, 0x98, 0xAA, 0x37, 0x2E}},
    {0x061C, {0xAF, 0x31, 0x22, 0x6E, 0xEA, 0x08, 0x4E, 0x95, 0x83, 0x99, 0x93, 0x07}},
    {0x061F, {0x5E, 0x47, 0xD3, 0x8F, 0x31, 0x8C, 0x46, 0x22, 0x85, 0x70, 0x8F, 0xDE}},
    {0x0620, {0x99, 0x7B, 0x66, 0x29, 0xE7, 0x2E, 0x42, 0x48, 0xB9, 0x02, 0x78, 0xDE}},
    {0x0621, {0x4A, 0x0A, 0x08, 0xA4, 0x75, 0xBB, 0x46, 0x67, 0xB1, 0xAE, 0x52, 0x00}},
    {0x0623, {0xD4, 0xAC, 0x78, 0x1E, 0x58, 0x3C, 0x41, 0x10, 0xB4, 0xA7, 0x30, 0xCA}},
    {0x0624, {0xB9, 0xF3, 0x4E, 0x6C, 0x1A, 0xAF, 0x4E, 0x6E, 0x95, 0x4F, 0xD7, 0xD2}},
    {0x0625, {0x1C, 0xB0, 0x51, 0xBD, 0x15, 0x01, 0x42, 0x2A, 0xBB, 0x85, 0x32, 0xC9}},
    {0x0626, {0x8A, 0x88, 0x0B, 0x2E, 0x43, 0xFD, 0x44, 0xF2, 0x9D, 0xF6, 0xC3, 0x5F}},
    {0x0627, {0x74, 0x64, 0x8C, 0x8A, 0xA5, 0x3B, 0x45, 0x5A, 0xB5, 0xC1, 0xC0, 0x6F}},
    {0x0628, {0xC1, 0xD7, 0x69, 0x43, 0x38, 0x66, 0x41, 0x95, 0xBD, 0x5F, 0x02, 0x68}},
};

// Looks an owner id up while compiling. An id that is in no row of kAviSetRows still compiles and
// yields a row with owner id 0xFFFF and a file id of zeros, so add the row there before naming its
// id in a table.
constexpr CS_AviSetRow avi_row(uint16_t ownerId) {
    for (const CS_AviSetRow& row : kAviSetRows) {
        if (row.ownerId == ownerId) return row;
    }
    return CS_AviSetRow{0xFFFF, {}};
}

// Builds a medium's table from a list of owner ids, so the file ids stay written in one place. The
// rows keep the order of the arguments, and that order is what GetSet(index) exposes:
// FlashDscTable has 0x0613 at index 0 and 0x061F at index 1.
template <uint16_t... Ids>
struct AviSetTable {
    static constexpr CS_AviSetRow rows[sizeof...(Ids)] = {avi_row(Ids)...};
};

using FlashDscTable = AviSetTable<0x0613, 0x061F>;
using VxDscTable = AviSetTable<0x0613, 0x061F, 0x0623, 0x0624>;
using FlashSetTable = AviSetTable<0x0608, 0x060D, 0x060E, 0x0618, 0x061B, 0x061C, 0x0620, 0x0627, 0x0628>;
using VxSetTable = AviSetTable<0x0609, 0x060D, 0x060E, 0x060F, 0x0610, 0x0611, 0x0615, 0x0618, 0x0619, 0x061A, 0x061B,
                               0x061C, 0x0620, 0x0621, 0x0625, 0x0626, 0x0627, 0x0628>;
using HddSetTable = AviSetTable<0x0608, 0x060F, 0x0610, 0x0619, 0x061A, 0x0625, 0x0626>;
using SsdSetTable = AviSetTable<0x0608, 0x060F, 0x0610, 0x0619, 0x061A, 0x0621, 0x0625, 0x0626>;

// Returns the flags unchanged; the trace is a side effect that needs bit 0x10 of the monitor
// level. The format must take two strings and an unsigned long, in that order.
uint32_t avi_managed(const char* format, uint32_t flags) {
    if ((AviDscMon::GetMonLevel() & 0x10) != 0) {
        AviDscMon::Print(1, 0, format, "GetManagedContCateFlags", "s_managedContCateFlags", static_cast<unsigned long>(flags));
    }
    return flags;
}

}  // namespace

// Each expansion defines the flags and three accessors for one class. The count comes from the
// array itself, so it follows the id list without further edits. GetSet does not check its index:
// callers must stay below GetSetCount. The row pointers refer to static tables and are never
// freed.
#define CS_AVI_SET_DEF(name, table, flags)                                                                    \
    const uint32_t name::s_managedContCateFlags = flags;                                                     \
    uint32_t name::GetManagedContCateFlags() { return avi_managed("[" #name "][%s]:%s = 0x%lX\n", flags); } \
    uint32_t name::GetSetCount() { return sizeof table::rows / sizeof table::rows[0]; }                     \
    const CS_AviSetRow* name::GetSet(uint32_t index) { return &table::rows[index]; }
// The two definitions that name VxSetTable hand out the same rows, so a change to that list
// reaches both CS_VxAviSetDef and CS_UsbStorageAviSetDef.
CS_AVI_SET_DEF(CS_FlashAviDscDef, FlashDscTable, 0xC0000000u)
CS_AVI_SET_DEF(CS_VxAviDscDef, VxDscTable, 0xC0000000u)
CS_AVI_SET_DEF(CS_FlashAviSetDef, FlashSetTable, 0xE0000000u)
CS_AVI_SET_DEF(CS_VxAviSetDef, VxSetTable, 0xC0000000u)
CS_AVI_SET_DEF(CS_HddAviSetDef, HddSetTable, 0xE0000000u)
CS_AVI_SET_DEF(CS_SsdAviSetDef, SsdSetTable, 0xE0000000u)
CS_AVI_SET_DEF(CS_UsbStorageAviSetDef, VxSetTable, 0xC0000000u)
#undef CS_AVI_SET_DEF

namespace {

void avi_setdef_value(const char* name, unsigned long value) {
    if ((AviDscMon::GetMonLevel() & 0x10) != 0)
        AviDscMon::Print(1, 0, "[CS_AviSetDef][%s]:%s = 0x%lX\n", "Init", name, value);
}

}  // namespace

// Selects the 12-byte file id that MakeAvIndexFileId later copies, by searching the rows from
// GetSetCount and GetSet for the owner id. An owner id in no row leaves m_avIndexFileId12B as it
// was, and no error is returned.
void CS_AviSetDef::Init(uint32_t ownerId) {
    avi_setdef_value("ownerId", ownerId);
    // This must equal the number of rows avi_profiles builds, since GetProfDef checks an index
    // against both.
    m_aviProfDefCount = 45;
    // Only the low 16 bits take part in the search: 0x00010608 is kept as 0x0608 and matches that
    // row. The trace above shows the value before the cut.
    m_ownerId = ownerId & 0xFFFF;
    const uint32_t count = GetSetCount() & 0xFFFF;
    avi_setdef_value("setCount", count);
    for (uint32_t i = 0; i < count; ++i) {
        const CS_AviSetRow* row = GetSet(i);
        // The first matching row wins and ends the loop.
        if (row->ownerId != m_ownerId) continue;
        if ((AviDscMon::GetMonLevel() & 0x10) != 0)
            AviDscMon::Print(1, 0, "[CS_AviSetDef][%s]:%s\n", "Init", "set AV Index File ID.");
        std::memcpy(m_avIndexFileId12B, row->avIndexFileId, sizeof m_avIndexFileId12B);
        break;
    }
    avi_setdef_value("m_ownerId              ", m_ownerId);
    avi_setdef_value("m_aviProfDefCount      ", m_aviProfDefCount);
    for (int i = 0; i < 12; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "m_avIndexFileId12B[%2d]", i);
        avi_setdef_value(name, m_avIndexFileId12B[i]);
    }
}

uint32_t CS_AviSetDef::GetOwnerId() { return m_ownerId; }
uint32_t CS_AviSetDef::GetProfDefCount() { return m_aviProfDefCount; }

// ---- the constants of the file set ---------------------------------------------------------

namespace {

// Packs four characters with the first in the highest byte, so "avc1" becomes 0x61766331. The
// uint8_t casts keep a character above 0x7F from spreading its sign over the other bytes. The
// array size of 5 lets only four-character literals compile.
constexpr uint32_t avi_fourcc(const char (&c)[5]) {
    return uint32_t(uint8_t(c[0])) << 24 | uint32_t(uint8_t(c[1])) << 16 | uint32_t(uint8_t(c[2])) << 8 | uint8_t(c[3]);
}
// Width in the high half, height in the low half: 1440 x 1080 gives 0x05A00438. The height must
// stay below 65536 or it would run into the width. Aspect ratios use the same packing, so 4:3 is
// 0x00040003.
constexpr uint32_t avi_size(uint32_t w, uint32_t h) { return w << 16 | h; }
constexpr uint32_t kAspect11 = avi_size(1, 1), kAspect43 = avi_size(4, 3);

// The rows below fill this by position, so the field order must not change alone. avi_row places
// the fields in words 15 to 23, with attribute stored twice, in words 20 and 21.
struct AviVideo {
    uint32_t codec, profile, subProfile, rate1, rate2, attribute, frame, aspect;
};
// Filled by position as well. The fields land in words 28 to 34, with a fixed zero in word 30
// between profile and rate1.
struct AviAudio {
    uint32_t codec, profile, rate1, rate2, sampling, channels;
};

// Lays a row out as 35 words: the header in 0 to 10, the video part in 11 to 23 and the audio part
// in 24 to 34. The loop bounds and the offsets 11 and 24 depend on each other, so lengthening one
// part moves everything after it.
CS_AviProfDef avi_row(std::array<uint32_t, 11> header, const AviVideo& v, const AviAudio& a) {
    CS_AviProfDef row{};
    for (int i = 0; i < 11; ++i) row.words[i] = header[i];
    // 52 is 13 words of 4 bytes, and the 44 that opens the audio part is 11 words of 4 bytes. Both
    // must change with their arrays.
    const uint32_t video[13] = {52, avi_fourcc("VPRF"), 0, 0, v.codec, v.profile, v.subProfile, v.rate1, v.rate2,
                                v.attribute, v.attribute, v.frame, v.aspect};
    const uint32_t audio[11] = {44, avi_fourcc("APRF"), 0, 0, a.codec, a.profile, 0, a.rate1, a.rate2, a.sampling,
                                a.channels};
    for (int i = 0; i < 13; ++i) row.words[11 + i] = video[i];
    for (int i = 0; i < 11; ++i) row.words[24 + i] = audio[i];
    return row;
}

// Builds the rows in the order that GetProfDef indexes, so a row inserted in the middle renumbers
// all that follow. The groups are 15 JPEG rows, 8 AVC with AAC, 6 MPEG-4 visual and 16 AVC with
// AC-3, together 45. That sum must match the array size, because n is not checked.
std::array<CS_AviProfDef, 45> avi_profiles() {
    std::array<CS_AviProfDef, 45> rows{};
    const AviAudio none{};
    size_t n = 0;
    const uint32_t jpeg = avi_fourcc("JPEG");
    // Rows 0 to 5. The empty audio description still produces an audio part with its length and
    // APRF tag; only the remaining words are zero.
    for (uint32_t frame : {avi_size(4320, 3240), avi_size(4000, 3000), avi_size(3648, 2736), avi_size(3456, 2592),
                           avi_size(2592, 1944), avi_size(640, 480)})
        rows[n++] = avi_row({0, 2, 2, 3, 2, 0, 0, 0, 2, 6, 0}, {jpeg, 0, 0, 0, 0, 0, frame, kAspect11}, none);
    // Rows 6 to 10 differ from the group before in header word 7, which is 1 here, and in their
    // frame sizes.
    for (uint32_t frame : {avi_size(4000, 2250), avi_size(3456, 1944), avi_size(1920, 1080), avi_size(4320, 2432),
                           avi_size(3648, 2056)})
        rows[n++] = avi_row({0, 2, 2, 3, 2, 0, 0, 1, 2, 6, 0}, {jpeg, 0, 0, 0, 0, 0, frame, kAspect11}, none);
    // Rows 11 to 14 go back to 0 in header word 7.
    for (uint32_t frame : {avi_size(4912, 1920), avi_size(7152, 1080), avi_size(3424, 1920), avi_size(4912, 1080)})
        rows[n++] = avi_row({0, 2, 2, 3, 2, 0, 0, 0, 2, 6, 0}, {jpeg, 0, 0, 0, 0, 0, frame, kAspect11}, none);
    // Movies in AVC with AAC: rows 15-18, then the same with other header words and attributes.
    const uint32_t avc = avi_fourcc("avc1"), mp4v = avi_fourcc("mp4v"), mp4a = avi_fourcc("mp4a"), ac3 = avi_fourcc("DAC3");
    // w3, w4 and w7 are named after the header words they fill; the other header words are set by
    // the loops.
    struct Mp4 {
        uint32_t w3, w4, w7, profile, rate1, rate2, frame, aspect;
    };
    const Mp4 avcRows[] = {{6, 1, 1, 0x014D0028, 12000, 16000, avi_size(1440, 1080), kAspect43},
                           {6, 0, 1, 0x014D0028, 9000, 16000, avi_size(1440, 1080), kAspect43},
                           {4, 0, 1, 0x014D0028, 6000, 16000, avi_size(1280, 720), kAspect11},
                           {3, 0, 0, 0x014D401E, 3000, 10000, avi_size(640, 480), kAspect11}};
    // The pass number goes into header word 1, while word 9 drops from 3 to 2 and the attribute
    // changes. Row 20, for instance, is pass 1 with the second entry of avcRows: 15 + 4 + 1, with
    // a rate1 of 9000.
    for (int pass = 0; pass < 2; ++pass)
        for (const Mp4& r : avcRows)
            rows[n++] = avi_row({1, uint32_t(pass), 1, r.w3, r.w4, 2, 2, r.w7, 2, pass == 0 ? 3u : 2u, 0},
                                {avc, r.profile, 0x001A0002, r.rate1, r.rate2, pass == 0 ? 0x001DF853u : 0x00190000u,
                                 r.frame, r.aspect},
                                {mp4a, 0x229, 128, 128, 48000, 2});
    // Movies in MPEG-4 visual with AAC: rows 23-25 in stereo, 26-28 in mono.
    const Mp4 mp4Rows[] = {{4, 1, 1, 0x1B4, 9000, 14000, avi_size(1280, 720), kAspect11},
                           {4, 0, 1, 0x1B4, 6000, 14000, avi_size(1280, 720), kAspect11},
                           {3, 0, 0, 0x1F5, 3000, 3000, avi_size(640, 480), kAspect11}};
    // The mono pass changes header word 6 from 2 to 1 and halves both audio rates to 64; the video
    // part is the same in both passes.
    for (int mono = 0; mono < 2; ++mono)
        for (const Mp4& r : mp4Rows)
            rows[n++] = avi_row({1, 0, 0, r.w3, r.w4, 2, mono ? 1u : 2u, r.w7, 2, 3, 0},
                                {mp4v, r.profile, 0x2, r.rate1, r.rate2, 0x001DF853, r.frame, r.aspect},
                                mono ? AviAudio{mp4a, 0x20F, 64, 64, 24000, 1} : AviAudio{mp4a, 0x20F, 128, 128, 24000, 2});
    // Movies in AVC with AC-3: rows 29-36, then 37-44 the same with other header words and
    // attributes.
    const AviAudio dac3{ac3, 0, 256, 256, 48000, 2};
    // Each pass adds eight rows: three for w10 = 0, three for w10 = 1, then one 1920 x 1080 row
    // for either value of w10.
    for (int pass = 0; pass < 2; ++pass) {
        const uint32_t w1 = pass == 0 ? 0 : 1, w9 = pass == 0 ? 3 : 2, attr = pass == 0 ? 0x001DF853u : 0x00190000u;
        // w10 fills header word 10 and also selects the sub-profile, so the two always agree.
        // Within the inner loop header word 4 falls with the rate: i = 0, 1, 2 gives 2, 1, 0 and
        // 9000, 7000, 5000. Row 42 is pass 1, w10 = 1, i = 2, hence a rate of 5000.
        for (uint32_t w10 : {0u, 1u})
            for (uint32_t i = 0; i < 3; ++i)
                rows[n++] = avi_row({1, w1, 1, 5, 2 - i, 0, 2, 1, 2, w9, w10},
                                    {avc, 0x01640028, w10 == 0 ? 0x0007000Au : 0x0007001Au, 9000 - 2000 * i, 16000, attr,
                                     avi_size(1440, 1080), kAspect43},
                                    dac3);
        for (uint32_t w10 : {0u, 1u})
            rows[n++] = avi_row({1, w1, 1, 7, 6, 0, 2, 1, 2, w9, w10},
                                {avc, 0x01640028, w10 == 0 ? 0x0007000Au : 0x0007001Au, 16000, 16000, attr,
                                 avi_size(1920, 1080), kAspect11},
                                dac3);
    }
    return rows;
}

// The table is built on the first call and lives until the program ends, so pointers from
// GetProfDef stay valid. The language guarantees that this initialisation runs once even when
// threads race for it.
const std::array<CS_AviProfDef, 45>& avi_profile_table() {
    static const std::array<CS_AviProfDef, 45> rows = avi_profiles();
    return rows;
}

// Values are assigned by position and must follow the member order of CS_AviSetSpec.
// GetCategoryParam depends on the eight category pairs: the pair for code 1 has to remain first.
constexpr CS_AviSetSpec kAviSetSpec = {
    2048, 2, 266, {0x00, 0x00, 0x80, 0xFF}, 0x40000000, {0x01, 0x00, 0x00, 0x00}, 0xFFFFFFFF, 1000, {},
    0x06FF, {0x75, 0x81, 0xFA, 0x7B, 0xE2, 0x90, 0x45, 0x27, 0x84, 0xB0, 0x5E, 0x61, 0x10, 0xAD, 0x46, 0x60},
    2, 0, 8, {{0x01, 1}, {0x02, 3}, {0x11, 2}, {0x04, 3}, {0x21, 1}, {0x24, 1}, {0x12, 1}, {0x32, 1}},
    2, {{1, 8, "MP_ROOT"}, {2, 5, "DCIM"}}, "PLAYLIST", 1, 128, 1, 1, "AVIN0001.INP", "AVIN0001.BNP", 0,
    {{1, 1}, 160, 120, {0, 2}, 640, 480, 12288, 1}, "AVIN0001.INT", 1, 1,
    {4000, 10000, 40000, 40000, 40000, 40000}, {1000, 100},
};

// Differs from kAviSizeSpecEdit only in entries 1, 2, 6, 12, 13, 15 and 16, counted from 0. In
// both tables entry 12 is entry 7 times entry 13, here 16384 x 6 = 98304, so those should be
// changed together.
constexpr CS_AviSizeSpec kAviSizeSpecCheck = {{
    2097152, 1024, 1000, 6, 6, 0, 0x00020AA1, 16384, 4080, 0, 2048, 16, 98304, 6, 4096, 12288, 1, 48, 1, 1, 1,
    4, 256, 512, 512, 4, 4, 4, 64, 4, 64, 4, 4, 704, 704, 1, 1200, 27, 256, 4, 8, 4, 180, 4, 37, 37, 3600, 1,
}};
// Here the product in entry 12 is 16384 x 28 = 458752.
constexpr CS_AviSizeSpec kAviSizeSpecEdit = {{
    2097152, 2048, 4000, 6, 6, 0, 0x00180AA1, 16384, 4080, 0, 2048, 16, 458752, 28, 4096, 0, 8, 48, 1, 1, 1,
    4, 256, 512, 512, 4, 4, 4, 64, 4, 64, 4, 4, 704, 704, 1, 1200, 27, 256, 4, 8, 4, 180, 4, 37, 37, 3600, 1,
}};

constexpr uint8_t kAviRejectedNames[3][16] = {
    {0xF1, 0x99, 0x03, 0x0E, 0xD1, 0xB3, 0x4B, 0x69, 0x86, 0xA9, 0x66, 0x58, 0xBF, 0xEA, 0x64, 0xC1},
    {0x25, 0x09, 0xD4, 0xC8, 0xA3, 0x5A, 0x4B, 0xF5, 0xB7, 0x71, 0x46, 0xCD, 0xD1, 0xC6, 0x86, 0x6B},
    {0xEC, 0x83, 0x9D, 0xB1, 0x06, 0x07, 0x47, 0x38, 0xB5, 0xB5, 0x18, 0x34, 0x3F, 0xD9, 0x9D, 0x33},
};

}  // namespace

// The first column ascends and ends with the largest 32-bit value, so a scan for the first row not
// below a given number finds one for every number; 600 would stop at the row of 2048. Keep the
// order when adding rows.
const CS_AviFileInitSize kCsAviFileInitSizeTable[6] = {
    {128, 1572864, 589824},    {512, 2621440, 589824},    {2048, 6815744, 2457600},
    {8192, 20971520, 2457600}, {32768, 20971520, 2457600}, {0xFFFFFFFF, 20971520, 2457600},
};

// Never returns null: an index out of range prints a message and gets row 0, which a caller cannot
// tell from a request for row 0. With the count at 45, index 44 is the last one accepted.
const CS_AviProfDef* CS_AviSetDef::GetProfDef(uint32_t rowIndex) {
    if (rowIndex >= m_aviProfDefCount || rowIndex >= avi_profile_table().size()) {
        CS_AviMon::PrintMsg("Param is over m_aviProfDefCount", rowIndex, 0);
        return &avi_profile_table()[0];
    }
    return &avi_profile_table()[rowIndex];
}

// Gives 0 for the JPEG rows 0 to 14 and 1 for the movie rows 15 to 44. An index out of range also
// gives 0, because it falls back to row 0.
uint32_t CS_AviSetDef::GetProfDefKind(uint32_t rowIndex) { return GetProfDef(rowIndex)->words[0] & 0xFF; }
// Init does not touch the two file sizes; they hold what the setters below last stored.
uint32_t CS_AviSetDef::GetPropFileSize() { return m_propFileSize; }
uint32_t CS_AviSetDef::GetThumbPictFileSize() { return m_thumbPictFileSize; }
void CS_AviSetDef::SetPropFileSize(uint32_t size) { m_propFileSize = size; }
void CS_AviSetDef::SetThumbPictFileSize(uint32_t size) { m_thumbPictFileSize = size; }
// The three spec getters return pointers to constants shared by all objects, so callers neither
// free nor modify them.
const CS_AviSetSpec* CS_AviSetDef::GetSetSpec() { return &kAviSetSpec; }
const CS_AviSizeSpec* CS_AviSetDef::GetSizeSpec() { return &kAviSizeSpecEdit; }
const CS_AviSizeSpec* CS_AviSetDef::GetSizeSpecForCheck() { return &kAviSizeSpecCheck; }

// Code 1 is answered from pair 0 without comparing that pair's own code; the other seven are
// searched. Code 0x11 gives 2. No pair holds the value 0, so a result of 0 means the code is
// unknown.
uint32_t CS_AviSetDef::GetCategoryParam(uint32_t categoryCode) {
    const CS_AviSetSpec& spec = kAviSetSpec;
    if (categoryCode == 1) return spec.categoryPairs[0][1];
    for (int i = 1; i < 8; ++i)
        if (spec.categoryPairs[i][0] == categoryCode) return spec.categoryPairs[i][1];
    return 0;
}

// A null pointer counts as not rejected. Otherwise 16 bytes must be readable: the comparison
// covers raw bytes and does not stop at a zero.
uint32_t CS_AviSetDef::IsRejectedIndexName(const uint8_t* v16ByteValue) {
    if (v16ByteValue == nullptr) return 0;
    for (const auto& name : kAviRejectedNames)
        if (std::memcmp(name, v16ByteValue, 16) == 0) return 1;
    return 0;
}

// Writes 16 bytes: the 12 that Init selected, then the caller's 4, or zeros when none are given.
// For owner id 0x0608 the result starts with 93 37 08 7A. Init must have found its row first, as
// nothing here checks that.
void CS_AviSetDef::MakeAvIndexFileId(const void* v4Bytes, void* v16Bytes) {
    if (v16Bytes == nullptr) return;
    uint8_t* out = static_cast<uint8_t*>(v16Bytes);
    std::memcpy(out, m_avIndexFileId12B, 12);
    if (v4Bytes != nullptr) std::memcpy(out + 12, v4Bytes, 4);
    else std::memset(out + 12, 0, 4);
}

namespace {

// Counted without the terminating zero, so every buffer passed to the path functions needs 100
// bytes.
constexpr size_t kAviPathMax = 99;

// root, then each part behind a separator; refused when root + reserve passes 99.
uint32_t avi_build_path(const char* root, char separator, char* buffer, size_t reserve,
                        std::initializer_list<const char*> parts) {
    if (root == nullptr || buffer == nullptr) return INT_ERCD_INTERNAL;
    // The reserve is the longest tail a caller may append, and the check runs before anything is
    // written. For 22 it is a separator, 8 characters, a separator and 12 characters, so a root of
    // 77 passes and one of 78 is refused. New parts must fit the reserve given.
    if (std::strlen(root) + reserve > kAviPathMax) return INT_ERCD_INTERNAL;
    std::string path(root);
    for (const char* part : parts) {
        path += separator;
        path += part;
    }
    // The path is assembled apart and copied at the end, terminator included, so root may point
    // into buffer.
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return 0;
}

// Must be applied once to a raw result. A second pass can change the code: 0x2007 becomes 0x2003,
// and 0x2003 would then become INT_ERCD_CANCELED.
uint32_t avi_converted(uint32_t code) { return CS_AviToIntErrCd(code); }

}  // namespace

// Reserves 22 although this path adds only 9 characters. A root accepted here therefore also fits
// the file paths, and the folder is not created for a file whose path would be refused afterwards.
uint32_t CS_AviMakeAvfInfoDirPath(const char* root, char separator, char* buffer) {
    return avi_build_path(root, separator, buffer, 22, {"AVF_INFO"});
}
uint32_t CS_AviMakeAvfModelCfgPath(const char* root, char separator, char* buffer) {
    return avi_build_path(root, separator, buffer, 22, {"AVF_INFO", "MODELCFG.IND"});
}
uint32_t CS_AviMakeAvfDiscBurnPath(const char* root, char separator, char* buffer) {
    return avi_build_path(root, separator, buffer, 22, {"AVF_INFO", "OTDISCBN.IND"});
}
// The reserve of 13 is one separator and the 12 characters of the name, so root may have up to 86
// characters.
uint32_t CS_AviMakeRootModelCfgPath(const char* root, char separator, char* buffer) {
    return avi_build_path(root, separator, buffer, 13, {"MODELCFG.IND"});
}
uint32_t CS_AviMakeRootDiscBurnPath(const char* root, char separator, char* buffer) {
    return avi_build_path(root, separator, buffer, 13, {"OTDISCBN.IND"});
}

// Having nothing to remove counts as success, which lets callers run it without looking first.
uint32_t CS_AviRemoveFileIfExist(const char* path) {
    CS_AviFindInfo info;
    std::memset(&info, 0, sizeof info);
    uint32_t r = CS_AviFileIf::FindFirst(path, &info);
    // Compared before conversion, because the raw result is what carries this code.
    if (r == INT_ERCD_NO_MORE_FILES) return 0;
    if (r != 0) return avi_converted(r);
    // CS_AviWriteWholeFile leaves its files with mode 6; the mode goes back to 0 before the
    // removal, which is skipped when that fails.
    r = CS_AviFileIf::Chmod(path, 0);
    if (r == 0) r = CS_AviFileIf::Remove(path);
    return avi_converted(r);
}

// This and the three functions after it use buffer as working space and leave the built path in
// it. A path error is returned before any file is touched.
uint32_t CS_AviRemoveAvfModelCfgFile(char* buffer, const char* root, char separator) {
    uint32_t r = CS_AviMakeAvfModelCfgPath(root, separator, buffer);
    return r != 0 ? r : CS_AviRemoveFileIfExist(buffer);
}
uint32_t CS_AviRemoveAvfDiscBurnFile(char* buffer, const char* root, char separator) {
    uint32_t r = CS_AviMakeAvfDiscBurnPath(root, separator, buffer);
    return r != 0 ? r : CS_AviRemoveFileIfExist(buffer);
}
uint32_t CS_AviRemoveRootModelCfgFile(char* buffer, const char* root, char separator) {
    uint32_t r = CS_AviMakeRootModelCfgPath(root, separator, buffer);
    return r != 0 ? r : CS_AviRemoveFileIfExist(buffer);
}
uint32_t CS_AviRemoveRootDiscBurnFile(char* buffer, const char* root, char separator) {
    uint32_t r = CS_AviMakeRootDiscBurnPath(root, separator, buffer);
    return r != 0 ? r : CS_AviRemoveFileIfExist(buffer);
}

// Ensures that a folder exists at the path. An existing folder is kept with its contents, while an
// entry of another kind under that name is removed to make room.
uint32_t CS_AviMakeAvfInfoDir(const char* buffer) {
    CS_AviFindInfo info;
    std::memset(&info, 0, sizeof info);
    uint32_t r = CS_AviFileIf::FindFirst(buffer, &info);
    if (r == 0 && info.kind == CS_AVI_ENTRY_FOLDER) return 0;
    if (r == 0) {
        r = CS_AviRemoveFileIfExist(buffer);
        // Returned as it is, since CS_AviRemoveFileIfExist has already converted it.
        if (r != 0) return r;
    } else if (r != INT_ERCD_NO_MORE_FILES) {
        return avi_converted(r);
    }
    return avi_converted(CS_AviFileIf::Mkdir(buffer));
}

// Creates a file from at most 255 bytes, the limit of the size type. Null data or a size of 0
// skips the write and leaves a marker without content.
uint32_t CS_AviWriteWholeFile(const char* path, const void* data, uint8_t size) {
    void* handle = nullptr;
    uint32_t r = CS_AviFileIf::Open(path, 3, &handle);
    if (r == 0 && data != nullptr && size != 0) {
        uint32_t written = 0;
        r = CS_AviFileIf::Write(handle, data, size, &written);
    }
    if (r == 0) {
        // A failed close is tried again with 1 as the second argument, but the caller gets the
        // code of the first attempt and the mode stays unset.
        uint32_t c = CS_AviFileIf::Close(handle, 0);
        if (c != 0) {
            CS_AviFileIf::Close(handle, 1);
            return avi_converted(c);
        }
        // The mode is set only once the file has been written and closed without error.
        return avi_converted(CS_AviFileIf::Chmod(path, 6));
    }
    // Reached when opening or writing failed. The handle starts as null, so it is closed only if
    // Open supplied one, and the earlier error is reported whatever the close returns.
    if (handle != nullptr && CS_AviFileIf::Close(handle, 0) != 0) CS_AviFileIf::Close(handle, 1);
    return avi_converted(r);
}

// The buffer serves twice: first for the folder path, which must be consumed by
// CS_AviMakeAvfInfoDir, then for the file path that overwrites it. Each step runs only if the one
// before succeeded, and on failure buffer may still hold the folder path.
uint32_t CS_AviWriteAvfModelCfgFile(char* buffer, const char* root, char separator, const void* data, uint8_t size) {
    uint32_t r = CS_AviMakeAvfInfoDirPath(root, separator, buffer);
    if (r == 0) r = CS_AviMakeAvfInfoDir(buffer);
    if (r == 0) r = CS_AviMakeAvfModelCfgPath(root, separator, buffer);
    return r != 0 ? r : CS_AviWriteWholeFile(buffer, data, size);
}
uint32_t CS_AviWriteAvfDiscBurnFile(char* buffer, const char* root, char separator) {
    uint32_t r = CS_AviMakeAvfInfoDirPath(root, separator, buffer);
    if (r == 0) r = CS_AviMakeAvfInfoDir(buffer);
    if (r == 0) r = CS_AviMakeAvfDiscBurnPath(root, separator, buffer);
    return r != 0 ? r : CS_AviWriteWholeFile(buffer, nullptr, 0);
}
// Unlike the AVF_INFO variants this creates no folder, so root itself has to exist.
uint32_t CS_AviWriteRootModelCfgFile(char* buffer, const char* root, char separator, const void* data, uint8_t size) {
    uint32_t r = CS_AviMakeRootModelCfgPath(root, separator, buffer);
    return r != 0 ? r : CS_AviWriteWholeFile(buffer, data, size);
}
uint32_t CS_AviWriteRootDiscBurnFile(char* buffer, const char* root, char separator) {
    uint32_t r = CS_AviMakeRootDiscBurnPath(root, separator, buffer);
    return r != 0 ? r : CS_AviWriteWholeFile(buffer, nullptr, 0);
}
