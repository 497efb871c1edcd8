// The reader side's code conversion.
#include <gtest/gtest.h>

#include <vector>

#include "mpr/filter/read/mp4/mp4_reader_mcmd.h"
#include "mpr/filter/read/mp4/mp4_video_track_for_reader.h"

namespace mp4_reader_units_test {

// Checks three rules of the reader with tables of cases: the translation of error codes, the
// acceptance of edit lists and the choice of a picture rate. The functions are called directly on
// numbers, so no movie is written and no reader object is built. One loop runs a whole table, and
// the case's name or input is printed with a mismatch.
struct CnvCase {
    UInt32 code;
    UInt32 defaultCode;
    UInt32 expected;
};

// The default comes back for a code without a translation: 0xB0007001 gives 0x54003004, whereas
// 0xC1000205 gives 0x54005003 under either default.
TEST(Mp4RdErrCnv, EachFamilyMeetsItsReaderCode) {
    const CnvCase cases[] = {
        {0, 0x54003004, 0},                    // success stays success
        {0xB0008002, 0x54003004, 0x54004004},  // library file-system family
        {0xB0007001, 0x54003004, 0x54003004},  // not translated: the default
        {0xC1000205, 0x54003004, 0x54005003},  // stream cache, whatever the default
        {0xC1000205, 0x54001021, 0x54005003},
        {0x0EF00011, 0x54003004, 0x54005003},  // the DFS code of the same condition
        {0x0E200001, 0x54003004, 0x54001022},
        {0xC1000104, 0x54003004, 0x54001025},
        {0xB0000001, 0x54003004, 0x54001021},  // library out of memory
        {0xB0002003, 0x54003004, 0x54003002},  // no movie header: not playable
        {0xB0000008, 0x54001022, 0x54003002},
        {0x0E900002, 0x54003007, 0x54003007},  // neighbour of a listed code
    };
    for (const CnvCase& c : cases) {
        EXPECT_EQ(Mp4RdErrCnv(c.code, c.defaultCode), c.expected) << std::hex << c.code;
    }
}


struct EditCase {
    const char* name;
    std::vector<Mp4EditEntry> entries;
    UInt32 result;
    UInt32 initialEmpty;
    UInt32 editMediaTime;
};

TEST(Mp4VideoTrackRules, EditListsOfTheCameraAndOthers) {
    constexpr UInt32 T = 300300;  // movie time scale
    constexpr Int32 kEmpty = -1;
    constexpr UInt32 R = Mp4VideoTrackForReader::kUnitRate;
    constexpr UInt32 kNo = Mp4VideoTrackForReader::kNotSupported;
    // An empty edit of 1001 and a second one of T - 1001 fill the track's 300300 ticks exactly; a
    // second one of T makes 301301 and is refused. Behind that empty edit media time 1001 passes
    // and 500 does not, while a single edit may start at 1000.
    const EditCase cases[] = {
        {"none", {}, 0, 0, 0},
        {"one frame of 1001 late", {{1001, kEmpty, R}, {T - 1001, 1001, R}}, 0, 1001, 1001},
        {"media time 500", {{1001, kEmpty, R}, {T - 1001, 500, R}}, kNo, 0, 0},
        {"second edit too long", {{1001, kEmpty, R}, {T, 1001, R}}, kNo, 0, 0},
        {"empty longer than the track", {{T + 1, kEmpty, R}, {0, 0, R}}, kNo, 0, 0},
        {"whole track at 1000", {{T, 1000, R}}, 0, 0, 1000},
        {"whole track at half rate", {{T, 0, R / 2}}, kNo, 0, 0},
        {"only empty", {{2002, kEmpty, R}}, 0, 2002, 0},
        {"first not empty", {{1001, 0, R}, {T - 1001, 0, R}}, kNo, 0, 0},
        {"three", {{1001, kEmpty, R}, {1001, 0, R}, {T - 2002, 0, R}}, kNo, 0, 0},
    };
    for (const EditCase& c : cases) {
        // No case expects 77, so an output that a successful call leaves unwritten is noticed.
        UInt32 empty = 77, media = 77;
        const UInt32 rc = Mp4VideoTrackForReader::CheckEditList(c.entries.data(), static_cast<UInt32>(c.entries.size()),
                                                                T, &empty, &media);
        EXPECT_EQ(rc, c.result) << c.name;
        if (rc == 0) {
            EXPECT_EQ(empty, c.initialEmpty) << c.name;
            EXPECT_EQ(media, c.editMediaTime) << c.name;
        }
    }
}

TEST(Mp4VideoTrackRules, PictureRatesAndAFirstSampleOfNoDuration) {
    struct RateCase {
        UInt32 scale, first, fieldType;
        Int32 rate;
    };
    // Rates come out as whole numbers: 30000 / 1001 = 29.97 gives 30. The same 60000 / 1001 is 60
    // with field type 1 and refused with type 0. A scale or duration of 0 is refused.
    const RateCase cases[] = {
        {30000, 1001, 0, 30}, {90000, 3600, 0, 25},  {15000, 1001, 0, 15}, {60000, 1001, 1, 60},
        {60000, 1001, 0, -1}, {50, 1, 0, -1},        {50, 1, 1, 50},       {24000, 1001, 0, -1},
        {24, 1, 1, -1},       {30000, 0, 0, -1},     {0, 1001, 0, -1},
    };
    for (const RateCase& c : cases) {
        Int32 rate = 0;
        const UInt32 rc = Mp4VideoTrackForReader::ResolveFrameRate(c.scale, c.first, c.fieldType, &rate);
        // Compared on refusal too: the rate must then have been set to -1, not left at 0.
        EXPECT_EQ(rate, c.rate) << c.scale << "/" << c.first << " type " << c.fieldType;
        EXPECT_EQ(rc, c.rate < 0 ? Mp4VideoTrackForReader::kNotSupported : 0u) << c.scale << "/" << c.first;
    }
}

}  // namespace mp4_reader_units_test
