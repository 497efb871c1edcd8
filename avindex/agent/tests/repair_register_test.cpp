// The repairer's profile data of a registered file, built from the caller's profile
// information over the base record of its type: the AVC profile choice, the video flags
// all known or unknown, the rates of the movie types only, the pixel aspect ratio by
// visual size and display aspect, LPCM audio, the audio flags and words; a registration
// out of its place refused.
#include "avindex/agent/tests/avi_repair_open_case.h"

namespace sdk_repair_register_test {

using namespace sdk_repair_case;

class AviRepairRegister : public AviRepairOpenCase {
protected:
    avi_ProfileRecord build(uint32_t type, const avi_RepairProfileInfo& info) {
        avi_ProfileRecord p{};
        EXPECT_EQ(avi_repair_BuildProfileData(repairer_, type, &info, &p), 0u);
        return p;
    }
    static avi_RepairProfileInfo movie(uint32_t width, uint32_t height, uint32_t aspect) {
        avi_RepairProfileInfo info{};
        for (avi_RepairByteFlag& f : info.videoFlags) f = {1, 0};
        info.visualSize = {1, width << 16 | height};
        info.aspectValid = 1;
        info.aspect = aspect;
        info.audioFlags[0] = {1, 1};
        info.audioFlags[1] = {1, 0};
        return info;
    }
};

TEST_F(AviRepairRegister, TheBaseRecordOfEachTypeAndWhatTheInformationSets) {
    const avi_RepairProfileInfo none{};
    const avi_ProfileRecord dcf = build(0, none), m2ps = build(1, none), avchd = build(2, none);
    EXPECT_EQ(dcf.words[4], 0x4A504547u) << "JPEG";
    EXPECT_EQ(dcf.words[12], 0x00010001u);
    EXPECT_EQ(m2ps.words[4], 0x4D503256u) << "MP2V";
    EXPECT_EQ(m2ps.words[5], 0x48u);
    EXPECT_EQ(m2ps.words[17], 0x44414333u) << "DAC3";
    EXPECT_EQ(avchd.words[5], 0x01640028u);
    for (const avi_ProfileRecord* p : {&dcf, &m2ps, &avchd}) {
        EXPECT_EQ(p->words[0], 52u);
        EXPECT_EQ(p->words[1], 0x56505246u) << "VPRF";
        EXPECT_EQ(p->words[13], 44u);
        EXPECT_EQ(p->words[14], 0x41505246u) << "APRF";
    }
    EXPECT_EQ(m2ps.words[6], 0x1000u) << "video flags not known";
    EXPECT_EQ(m2ps.words[19], 0x1000u) << "audio flags not known";
    EXPECT_EQ(dcf.words[6], 0u) << "a still has no video flags";

    // The pixel aspect ratios by visual size and display aspect.
    const struct {
        uint32_t width, height, aspect, ratio;
    } ratios[] = {
        {720, 480, 1, 0x00280021}, {720, 480, 0, 0x000A000B}, {720, 576, 1, 0x0010000B}, {352, 480, 0, 0x0014000B},
        {640, 480, 1, 0x00040003}, {1440, 1080, 1, 0x00040003}, {1920, 1080, 1, 0x00010001},
        {1920, 1080, 0, 0},  // unchanged: the base ratio of an MPEG-2 movie is none
        {800, 600, 1, 0},
    };
    for (const auto& c : ratios)
        EXPECT_EQ(build(1, movie(c.width, c.height, c.aspect)).words[12], c.ratio) << c.width << "x" << c.height;

    // Flags, rates and audio of a movie.
    avi_RepairProfileInfo info = movie(1920, 1080, 1);
    info.videoFlags[0].value = 1;
    info.videoFlags[4].value = 1;
    info.averageBitRate = {1, 9000};
    info.maximumFrameRate = {1, 5};
    info.averageFrameRate = {1, 9};  // not in the table: left 0
    info.audioCodec = {1, 1};
    info.audioWords[1] = {1, 48000};
    info.channels = {1, 2};
    info.avcSelection[0] = 1;
    info.avcSelection[1] = 1;
    info.avcSelection[2] = 1;
    info.avcChoice = 1;
    const avi_ProfileRecord hd = build(2, info);
    EXPECT_EQ(hd.words[5], 0x014D0028u) << "main profile";
    EXPECT_EQ(hd.words[6], 0x2u | 0x100000u);
    EXPECT_EQ(hd.words[7], 9000u);
    EXPECT_EQ(hd.words[10], 0x003BF0A6u);
    EXPECT_EQ(hd.words[9], 0u);
    EXPECT_EQ(hd.words[17], 0x4C50434Du) << "LPCM";
    EXPECT_EQ(hd.words[19], 0x2u);
    EXPECT_EQ(hd.words[21], 48000u);
    EXPECT_EQ(hd.words[23], 2u);
    // An MPEG-2 movie takes the first four flags only; AVCHD needs all six known.
    EXPECT_EQ(build(1, info).words[6], 0x2u);
    info.videoFlags[5].valid = 0;
    EXPECT_EQ(build(2, info).words[6], 0x1000u);
    EXPECT_EQ(build(1, info).words[6], 0x2u);
    // A still takes its visual size and LPCM, never the rates or the audio words.
    const avi_ProfileRecord still = build(0, info);
    EXPECT_EQ(still.words[11], 1920u << 16 | 1080u);
    EXPECT_EQ(still.words[7] + still.words[10] + still.words[21] + still.words[23], 0u);
    EXPECT_EQ(still.words[12], 0x00010001u);
    avi_ProfileRecord p{};
    EXPECT_EQ(avi_repair_BuildProfileData(repairer_, 3, &info, &p), AVI_ERR_INTERNAL);
    EXPECT_EQ(avi_repair_BuildProfileData(repairer_, 1, nullptr, &p), AVI_ERR_INTERNAL);
}

TEST_F(AviRepairRegister, ARegistrationOutOfItsPlaceIsRefusedAndLeavesTheState) {
    const avi_DateTime when{540, 2024, 3, 1, 9, 0, 0};
    const avi_RepairProfileInfo info{};
    avi_repair_SetState(repairer_, 29);
    EXPECT_EQ(avi_repair_RegisterM2ps(repairer_, "x", &when, &when, 0, &info, 0, 0, nullptr, 0, nullptr, nullptr, 0,
                                      nullptr, 0, nullptr),
              AVI_LIB_ERR_STATE);
    EXPECT_EQ(avi_repair_RegisterDcf(repairer_, "x", &when, &when, &info, 0, 0, nullptr, 0, nullptr), AVI_LIB_ERR_STATE);
    EXPECT_EQ(avi_repair_RegisterAvcHd(repairer_, "x", &when, &when, 0, &info, 0, 0, nullptr, 0, nullptr, nullptr, 0,
                                       nullptr, 0, nullptr),
              AVI_LIB_ERR_STATE);
    EXPECT_EQ(avi_repair_GetStateValue(repairer_), 29u);
    EXPECT_EQ(avi_repair_RegisterDcf(nullptr, "x", &when, &when, &info, 0, 0, nullptr, 0, nullptr), AVI_ERR_NULL_HANDLE);
}

// The position part of a receiver's fix: status "A", latitude "N" and longitude "E" with
// their six words, measure mode "3".
avi_GpsInfo gps_position() {
    avi_GpsInfo p{};
    p.stamp = 0x0A0B0C0D0Eull;
    p.status = 0;
    p.latitudePresent = 1;
    p.latitudeRef = 0;
    const uint16_t latitude[6] = {35, 1, 39, 1, 3100, 100};
    std::memcpy(p.latitude, latitude, sizeof latitude);
    p.longitudePresent = 1;
    p.longitudeRef = 0;
    const uint16_t longitude[6] = {139, 1, 44, 1, 4300, 100};
    std::memcpy(p.longitude, longitude, sizeof longitude);
    p.measurePresent = 1;
    p.measureMode = 1;
    return p;
}

// A GPS record with the track and direction references "M" and speed unit 2 ("N").
avi_RepairGpsInfo gps_record() {
    avi_RepairGpsInfo gps{};
    gps.identifier = 0x01020304;
    gps.value = 0xAB'1122334455ull;  // only the low 40 bits are kept
    for (uint8_t i = 0; i < 16; ++i) gps.text[i] = uint8_t('a' + i);
    gps.speedUnit = 2;
    gps.trackRef = 1;
    gps.directionRef = 1;
    gps.value16 = 0xBEEF;
    gps.position = gps_position();
    return gps;
}

uint16_t lib16(const avi_LibGpsRecord& b, size_t at) {
    uint16_t v = 0;
    std::memcpy(&v, b.bytes + at, sizeof v);
    return v;
}

// The block with guard bytes behind it: nothing is written past its 132 bytes.
struct GuardedBlock {
    avi_LibGpsRecord block;
    uint8_t guard[32];
    GuardedBlock() { std::memset(this, 0x5A, sizeof *this); }
    bool guard_intact() const {
        for (uint8_t b : guard)
            if (b != 0x5A) return false;
        return true;
    }
};

TEST_F(AviRepairRegister, TheGpsRecordInTheReconstructorsFormCarriesTheEncodersPositionRecord) {
    GuardedBlock g;
    avi_LibGpsRecord& out = g.block;
    const avi_RepairGpsInfo gps = gps_record();
    ASSERT_EQ(avi_repair_ToLibGpsRecord(repairer_, &gps, &out), 0u);
    uint32_t identifier = 0;
    std::memcpy(&identifier, out.bytes, sizeof identifier);
    EXPECT_EQ(identifier, 0x01020304u);
    const uint8_t value[5] = {0x11, 0x22, 0x33, 0x44, 0x55};
    EXPECT_EQ(std::memcmp(out.bytes + 4, value, 5), 0) << "most significant byte first";
    for (size_t at : {9, 10, 11, 12, 13, 14, 33, 42, 43}) EXPECT_EQ(out.bytes[at], 0x5A) << "byte " << at;
    EXPECT_EQ(out.bytes[15], 3u);
    EXPECT_EQ(out.bytes[16], 0xFFu);
    EXPECT_EQ(std::memcmp(out.bytes + 17, gps.text, 16), 0);
    EXPECT_EQ(lib16(out, 34), 0x4E00u) << "N";
    EXPECT_EQ(lib16(out, 36), 0x4D00u) << "M";
    EXPECT_EQ(lib16(out, 38), 0x4D00u) << "M";
    EXPECT_EQ(lib16(out, 40), 0xBEEFu);
    // From byte 44 the record the common routines' encoder writes for the same position.
    avi_GpsRecord encoded{};
    ASSERT_EQ(avi_common_EncodeGpsInfo(nullptr, &gps.position, &encoded), 0u);
    EXPECT_EQ(std::memcmp(out.bytes + 44, encoded.bytes, sizeof encoded.bytes), 0);
    EXPECT_EQ(out.bytes[44 + 7], 'A');
    EXPECT_EQ(out.bytes[44 + 9], 'N');
    EXPECT_EQ(out.bytes[44 + 23], 'E');
    EXPECT_EQ(out.bytes[44 + 61], '3');
    EXPECT_TRUE(g.guard_intact()) << "the block is 132 bytes";

    // The references by their values; one out of its letters stops there.
    struct {
        uint32_t speed, track, direction, result;
        uint16_t codes[3];  // 0x5A5A: not written
    } cases[] = {
        {0, 0, 0, 0, {0x4B00, 0x5400, 0x5400}},
        {1, 1, 0, 0, {0x4D00, 0x4D00, 0x5400}},
        {2, 0, 1, 0, {0x4E00, 0x5400, 0x4D00}},
        {3, 0, 0, AVI_ERR_RANGE, {0x5A5A, 0x5A5A, 0x5A5A}},
        {2, 2, 0, AVI_ERR_RANGE, {0x4E00, 0x5A5A, 0x5A5A}},
        {0, 1, 7, AVI_ERR_RANGE, {0x4B00, 0x4D00, 0x5A5A}},
    };
    for (const auto& c : cases) {
        avi_RepairGpsInfo r = gps;
        r.speedUnit = c.speed;
        r.trackRef = c.track;
        r.directionRef = c.direction;
        GuardedBlock h;
        EXPECT_EQ(avi_repair_ToLibGpsRecord(repairer_, &r, &h.block), c.result) << c.speed << c.track << c.direction;
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(lib16(h.block, 34 + 2 * i), c.codes[i])
                << c.speed << c.track << c.direction << " reference " << i;
        EXPECT_EQ(lib16(h.block, 40), c.result == AVI_ERR_RANGE ? 0x5A5Au : 0xBEEFu);
        EXPECT_EQ(h.block.bytes[44 + 7], c.result == AVI_ERR_RANGE ? 0x5A : 'A') << "the position part";
    }
    EXPECT_EQ(avi_repair_ToLibGpsRecord(repairer_, nullptr, &out), AVI_ERR_RANGE);
    EXPECT_EQ(avi_repair_ToLibGpsRecord(repairer_, &gps, nullptr), AVI_ERR_RANGE);
    EXPECT_EQ(avi_repair_ToLibGpsRecord(nullptr, &gps, &out), AVI_LIB_ERR_NO_OBJECT);
}

// Every flag of the position part is 0 or 1: one of any other value is refused with the
// position record unwritten, the fields before it written.
TEST_F(AviRepairRegister, APositionFlagOutOfItsTwoValuesIsRefusedBeforeThePositionIsWritten) {
    const struct {
        const char* what;
        void (*spoil)(avi_GpsInfo&);
    } flags[] = {
        {"status", [](avi_GpsInfo& p) { p.status = 2; }},
        {"latitude reference", [](avi_GpsInfo& p) { p.latitudeRef = 'S'; }},
        {"longitude reference", [](avi_GpsInfo& p) { p.longitudeRef = 2; }},
        {"longitude reference of an absent longitude", [](avi_GpsInfo& p) { p.longitudePresent = 0, p.longitudeRef = 9; }},
        {"measure mode", [](avi_GpsInfo& p) { p.measureMode = 3; }},
        {"latitude presence", [](avi_GpsInfo& p) { p.latitudePresent = 2; }},
        {"date presence", [](avi_GpsInfo& p) { p.datePresent = 0xFF; }},
        {"measure presence", [](avi_GpsInfo& p) { p.measurePresent = 7; }},
        {"pair presence", [](avi_GpsInfo& p) { p.pairPresent[4] = 2; }},
        {"the byte with the pair at 72", [](avi_GpsInfo& p) { p.flag68 = 2; }},
    };
    for (const auto& f : flags) {
        avi_RepairGpsInfo gps = gps_record();
        f.spoil(gps.position);
        GuardedBlock g;
        EXPECT_EQ(avi_repair_ToLibGpsRecord(repairer_, &gps, &g.block), AVI_ERR_RANGE) << f.what;
        EXPECT_EQ(lib16(g.block, 40), 0xBEEFu) << f.what;
        for (size_t at = 44; at < 132; ++at) ASSERT_EQ(g.block.bytes[at], 0x5A) << f.what << ", byte " << at;
        avi_GpsRecord direct;
        std::memset(direct.bytes, 0x5A, sizeof direct.bytes);
        EXPECT_EQ(avi_lib_ToLibGpsPosition(nullptr, &gps.position, &direct), AVI_ERR_RANGE) << f.what;
        EXPECT_EQ(direct.bytes[7], 0x5A) << f.what;
    }
    // The position conversion's own callers get 0x1012 for a missing argument.
    const avi_GpsInfo p = gps_position();
    avi_GpsRecord record{};
    EXPECT_EQ(avi_lib_ToLibGpsPosition(nullptr, nullptr, &record), AVI_ERR_INTERNAL);
    EXPECT_EQ(avi_lib_ToLibGpsPosition(nullptr, &p, nullptr), AVI_ERR_INTERNAL);
    ASSERT_EQ(avi_lib_ToLibGpsPosition(nullptr, &p, &record), 0u);
    EXPECT_EQ(record.bytes[7], 'A');
}

// A record the conversions refuse, or a flag other than 0 and 1, is the caller's fault: the
// registration is refused before the reconstructor is asked, with the engine status and the
// repairer's state as they were, so that the repair goes on with the next file.
TEST_F(AviRepairRegister, ARefusedGpsOrAdditionalRecordLeavesTheRepairAsItWas) {
    index_files();
    const avi_DateTime when{540, 2024, 3, 1, 9, 0, 0};
    const avi_RepairProfileInfo info{};
    const std::pair<uint32_t, uint32_t> before = status();
    avi_RepairGpsInfo gps = gps_record();
    gps.trackRef = 2;
    avi_repair_SetState(repairer_, 43);
    EXPECT_EQ(avi_repair_RegisterDcf(repairer_, "DCIM/100MSDCF/DSC00001.JPG", &when, &when, &info, 0, 0, nullptr, 1,
                                     &gps),
              AVI_ERR_RANGE);
    EXPECT_EQ(status(), before);
    EXPECT_EQ(avi_repair_GetStateValue(repairer_), 43u);
    const avi_RepairGpsInfo sound = gps_record();
    EXPECT_EQ(avi_repair_RegisterDcf(repairer_, "DCIM/100MSDCF/DSC00001.JPG", &when, &when, &info, 0, 0, nullptr, 2,
                                     &sound),
              AVI_ERR_RANGE)
        << "a GPS flag of 2";
    EXPECT_EQ(avi_repair_RegisterDcf(repairer_, "DCIM/100MSDCF/DSC00001.JPG", &when, &when, &info, 0, 0, nullptr, 1,
                                     nullptr),
              AVI_ERR_RANGE)
        << "no GPS record";
    EXPECT_EQ(avi_repair_GetStateValue(repairer_), 43u);

    avi_repair_SetState(repairer_, 30);
    avi_AttrExchange additional{};
    additional.a = {1, 0x80000000};
    additional.d = {2, 7};  // a presence byte out of its two values
    EXPECT_EQ(avi_repair_RegisterM2ps(repairer_, "MP_ROOT/100PNV01/M2U00001.MPG", &when, &when, 0, &info, 0, 0,
                                      nullptr, 0, nullptr, nullptr, 0, nullptr, 1, &additional),
              AVI_ERR_RANGE);
    EXPECT_EQ(avi_repair_RegisterM2ps(repairer_, "MP_ROOT/100PNV01/M2U00001.MPG", &when, &when, 0, &info, 0, 0,
                                      nullptr, 0, nullptr, nullptr, 0, nullptr, 1, nullptr),
              AVI_ERR_INTERNAL)
        << "no additional record";
    EXPECT_EQ(avi_repair_RegisterM2ps(repairer_, "MP_ROOT/100PNV01/M2U00001.MPG", &when, &when, 0, &info, 0, 0,
                                      nullptr, 0, nullptr, nullptr, 0, nullptr, 3, &additional),
              AVI_ERR_RANGE)
        << "an additional flag of 3";
    EXPECT_EQ(status(), before);
    EXPECT_EQ(avi_repair_GetStateValue(repairer_), 30u);
}

}  // namespace sdk_repair_register_test
