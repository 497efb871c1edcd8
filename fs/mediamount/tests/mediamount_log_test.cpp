// The media-mount log areas: layout, markers, fixed and ring records, the mirror device.
#include <gtest/gtest.h>

#include <cstring>

#include "fs/mediamount/mediamount.h"
#include "sim/testkit/testkit.h"

namespace {

// Log fields are stored high byte first whatever the host's order: bytes 0x80, 0x02 read as
// 0x8002.
uint16_t be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

// An area's header is the 16 bytes just before its data, so it is reached by stepping back from
// the data pointer. Gives nullptr when the area lookup fails.
const uint8_t* header(int32_t id) {
    uint8_t* data = nullptr;
    if (MediaMountLog_GetAreaInfo(id, nullptr, &data, nullptr) != 0) return nullptr;
    return data - 16;
}

// Each case lays the areas out on a machine of its own: the log is given back with it.
class MediaMountLog : public ::testing::Test {
protected:
    void SetUp() override { testkit::at_machine_end(MediaMountLog_Term); }
    // Runs even when a failed ASSERT leaves the case early, so the areas do not stay laid out for
    // the next case.
    void TearDown() override { testkit::end_machine(); }
};

TEST_F(MediaMountLog, AreasFitTheRegionWithTheDeviceErrorLog) {
    testkit::fresh_machine("mml-layout");
    ASSERT_EQ(MediaMountLog_Init(), 0);
    uint32_t phys = 0, size = 0;
    uint8_t* data = nullptr;
    ASSERT_EQ(MediaMountLog_GetAreaInfo(MML_AREA_DEVERRLOG, &phys, &data, &size), 0);
    EXPECT_EQ(size, 256u);
    EXPECT_GE(phys, MML_BLOCK_PHYS);
    // The area may end exactly at the region's end but not a byte beyond it.
    EXPECT_LE(phys + size, MML_BLOCK_PHYS + MML_REGION_SIZE);
    const uint8_t* h = header(MML_AREA_FSYSCALLLOG);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(std::memcmp(h, "FLOG", 4), 0);
    EXPECT_EQ(be16(h + 4), 2);
    // 0x8002 has bit 0x4000 clear; the marker case below takes that bit as the sign of a ring, so
    // this area holds fixed records.
    EXPECT_EQ(be16(h + 8), 0x8002);
    int32_t mapped = 0;
    uint8_t* free_base = nullptr;
    uint32_t free_size = 0;
    MediaMountLog_GetFreeRegion(&mapped, &free_base, &free_size);
    EXPECT_EQ(mapped, 1);
    EXPECT_EQ(free_size % 4096, 0u);
    EXPECT_EQ(MediaMountLog_Dump(26), -1);
    EXPECT_EQ(MediaMountLog_Put(30, "x", 1), -1);
    // Having a named id is not enough for Put: this area refuses appended records just as the
    // number 30 does.
    EXPECT_EQ(MediaMountLog_Put(MML_AREA_VXDRVLOG, "x", 1), -1);
}

TEST_F(MediaMountLog, FirstAppendMarksEveryRecordAreaThenTakesSequenceOne) {
    testkit::fresh_machine("mml-markers");
    ASSERT_EQ(MediaMountLog_Init(), 0);
    const uint8_t rec[5] = {1, 2, 3, 4, 5};
    // This single append to one area is what puts the marker in all seven areas checked below.
    ASSERT_EQ(MediaMountLog_Put(MML_AREA_VXMOUNT, rec, 5), 0);
    for (int32_t id : {MML_AREA_FSYSLOG, MML_AREA_FSYSCALLLOG, MML_AREA_FMGR, MML_AREA_FMGRERR, MML_AREA_VXMOUNT,
                       MML_AREA_MMCMOUNT, MML_AREA_DETECT}) {
        uint8_t* data = nullptr;
        ASSERT_EQ(MediaMountLog_GetAreaInfo(id, nullptr, &data, nullptr), 0);
        const uint8_t* h = data - 16;
        bool ring = be16(h + 8) & 0x4000;
        // A marker: sequence 0 and the byte 0x80.
        if (ring) {
            // A ring record starts with a length byte that does not count itself: 3 covers the two
            // sequence bytes and the 0x80. A fixed record has no length byte, so its sequence is
            // at offset 0 and its payload at 2.
            EXPECT_EQ(data[0], 3) << id;
            EXPECT_EQ(be16(data + 1), 0) << id;
            EXPECT_EQ(data[3], 0x80) << id;
        } else {
            EXPECT_EQ(be16(data), 0) << id;
            EXPECT_EQ(data[2], 0x80) << id;
        }
    }
    uint8_t* vx = nullptr;
    MediaMountLog_GetAreaInfo(MML_AREA_VXMOUNT, nullptr, &vx, nullptr);
    // Slots here are 8 bytes: the marker fills bytes 0 to 7, then the record has its sequence at 8
    // and 9 and its five payload bytes at 10 to 14. That leaves byte 15 unused.
    EXPECT_EQ(be16(vx + 8), 1) << "the record after the marker has sequence 1";
    EXPECT_EQ(std::memcmp(vx + 10, rec, 5), 0);
    EXPECT_EQ(vx[15], 0) << "a short record leaves the slot's last byte";
}

TEST_F(MediaMountLog, RingsDropWholeOldRecordsAndMirrorsCarryNineteenBytes) {
    testkit::fresh_machine("mml-ring");
    ASSERT_EQ(MediaMountLog_Init(), 0);
    uint8_t rec[22];
    // The bytes run from 1 to 22, all different, so a shifted or wrongly cut copy would not
    // compare equal.
    for (int i = 0; i < 22; ++i) rec[i] = uint8_t(i + 1);
    for (int i = 0; i < 200; ++i) ASSERT_EQ(MediaMountLog_Put(MML_AREA_FSYSLOG, rec, 22), 0);
    const uint8_t* h = header(MML_AREA_FSYSLOG);
    // The header's count goes on past dropped records: 200 appends and one marker give 201.
    EXPECT_EQ(be16(h + 14), 201) << "records written, the marker included";
    std::vector<posix::BlogRecord> mirrored = testkit::blog("/dev/blog_fs");
    ASSERT_FALSE(mirrored.empty());
    const std::vector<uint8_t>& m = mirrored.back().bytes;
    ASSERT_EQ(m.size(), 24u);
    EXPECT_EQ(be16(m.data()), MML_AREA_FSYSLOG);
    EXPECT_EQ(m[2], 24);
    // A mirrored record is 24 bytes, the number byte 2 also carries: 5 bytes of prefix, then the
    // first 19 of the payload. The last three bytes of this 22-byte record, 20 to 22, do not reach
    // the mirror.
    EXPECT_EQ(std::memcmp(m.data() + 5, rec, 19), 0);
}

// A second machine in the process: the areas given back with the first are laid out again in
// the second's memory, each with its marker, and the sequence starts again.
TEST_F(MediaMountLog, TheAreasGivenBackAreLaidOutAgainOnTheNextMachine) {
    const uint8_t rec[3] = {7, 8, 9};
    for (const char* name : {"mml-first", "mml-second"}) {
        testkit::fresh_machine(name);
        ASSERT_EQ(MediaMountLog_Init(), 0);
        ASSERT_EQ(MediaMountLog_Put(MML_AREA_VXMOUNT, rec, 3), 0);
        // The pointer is fetched anew in each round, because the areas of the first machine are
        // gone once it ends.
        uint8_t* vx = nullptr;
        ASSERT_EQ(MediaMountLog_GetAreaInfo(MML_AREA_VXMOUNT, nullptr, &vx, nullptr), 0);
        EXPECT_EQ(vx[2], 0x80) << name << ": the marker";
        // A sequence carried over from the first machine would show a higher number here in the
        // second round.
        EXPECT_EQ(be16(vx + 8), 1) << name << ": the record after the marker";
        // Ending the machine inside the loop gives the areas back before the next Init; TearDown's
        // own call then comes after a machine already ended.
        testkit::end_machine();
    }
}

}  // namespace
