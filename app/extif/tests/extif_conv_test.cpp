// The address conversions of the shared headers and the payload converters.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/core/cmn.h"
#include "app/extif/extif_conv.h"
#include "sim/testkit/testkit.h"

namespace {

// Runs the converters directly, with no message traffic, on headers built by hand in the data-flow
// area, and checks single words or payload bytes before and after. SetUp gives each test a fresh
// machine. The helpers at(), phys() and logical32() turn one byte offset into the three forms a
// test needs: a pointer to write through, the flagged physical address a message carries, and the
// 32-bit twin a converter should store.
class ExtifConv : public ::testing::Test {
protected:
    // The order matters: the configuration is set before EXTIF_Init, and the area is looked up
    // after both. The last check has to stop the test, because at() and logical32() add offsets to
    // this pointer.
    void SetUp() override {
        testkit::fresh_machine("extif-conv");
        CMN_Setconf_Param();
        EXTIF_Init();
        CMN_GetConfData(CNF_AV_DATAFLOW, &area_);
        ASSERT_NE(area_.logical, nullptr);
    }
    // A word-aligned place in the data-flow area: its logical pointer and physical address.
    uint32_t* at(uint32_t offset) { return reinterpret_cast<uint32_t*>(area_.logical + offset); }
    // The flag is added because exchanged physical addresses carry bit 31. The offset is not
    // checked, so tests can also form addresses past the area's end.
    uint32_t phys(uint32_t offset) const { return (area_.physical + offset) | CMN_PHYS_FLAG; }
    // Twin words are 32 bits wide, so the pointer is cut to its low 32 bits and comparisons see
    // only those.
    uint32_t logical32(uint32_t offset) const {
        return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(area_.logical + offset));
    }
    // Starts zeroed, so a lookup that filled in nothing would fail the null check in SetUp.
    CmnCnfData area_{};
};

// Each tested pair is an address word followed by its twin: 676/677 (rawSecond), 662/663
// (rawArea[0]), 913/914 and 916/917 (mpoArea). On receipt the physical word decides the twin; on
// the way back the logical word decides the physical one, except for the pair at 913.
TEST_F(ExtifConv, SpoolHeaderTwinsAreFilledInPlaceAndRefilledOnTheWayBack) {
    // A byte offset. The header's 921 words take 3684 bytes and end at 0x1e64, clear of the data
    // addresses from 0x8000 up.
    constexpr uint32_t kHeader = 0x1000;
    uint32_t* h = at(kHeader);
    h[676] = phys(0x8000);
    h[662] = 0;
    h[663] = 0xdeadbeef;  // stale twin of an empty address
    h[913] = phys(0x9000);
    h[916] = phys(area_.size + 16);  // outside the area: no wild twin
    uintptr_t logical = extif_sys_ipcm_convSpoolHeaderPhysicalToLogicalTemp(phys(kHeader));
    EXPECT_EQ(logical, reinterpret_cast<uintptr_t>(h));
    EXPECT_EQ(h[677], logical32(0x8000));
    EXPECT_EQ(h[663], 0u);
    EXPECT_EQ(h[914], logical32(0x9000));
    EXPECT_EQ(h[917], 0u);
    // A copy of the whole converted header, so the repeat call is compared word by word and not
    // only at the four twins.
    std::vector<uint32_t> once(h, h + EXTIF_SPOOL_HEADER_WORDS);
    extif_sys_ipcm_convSpoolHeaderPhysicalToLogicalTemp(phys(kHeader));
    EXPECT_EQ(std::vector<uint32_t>(h, h + EXTIF_SPOOL_HEADER_WORDS), once) << "a second conversion changes nothing";

    // Three edits for the send direction: a cleared twin must clear word 676, a new twin must fill
    // the empty word 662, and a changed twin must leave word 913 at phys(0x9000).
    h[677] = 0;
    h[663] = logical32(0x8800);
    h[914] = logical32(0xa000);  // only the companion writes word 913
    EXPECT_EQ(extif_sys_ipcm_convSpoolHeaderLogicalToPhysicalTemp(h), phys(kHeader));
    EXPECT_EQ(h[676], 0u);
    EXPECT_EQ(h[662], phys(0x8800));
    EXPECT_EQ(h[913], phys(0x9000));
}

// A converter must test the whole length of a header against its own area before it touches a
// word. Refusal shows as a return value of 0 with both areas unchanged.
TEST_F(ExtifConv, HeadersNotWhollyInsideTheirAreaAreLeftUntouched) {
    CmnCnfData cache{};
    CMN_GetConfData(CNF_HOST_CACHE_HEADER, &cache);
    // The pattern covers the 256 bytes where the overrunning headers start, and the whole cache
    // area. Both are compared again after each refused call.
    std::memset(area_.logical + area_.size - 256, 0x5a, 256);
    std::memset(cache.logical, 0x5a, cache.size);
    // Each row pairs a converter with one address it must refuse. A start inside the area is not
    // enough: 256 bytes remain there, but a spool header needs 3684. The third row is a real
    // address in the cache area, which the spool converter must still reject.
    struct Case {
        const char* what;
        uintptr_t (*convert)(uint32_t);
        uint32_t physical;
    } cases[] = {
        {"spool header running past the area's end", extif_sys_ipcm_convSpoolHeaderPhysicalToLogicalTemp,
         (area_.physical + area_.size - 256) | CMN_PHYS_FLAG},
        {"spool header below the area", extif_sys_ipcm_convSpoolHeaderPhysicalToLogicalTemp,
         (area_.physical - 4) | CMN_PHYS_FLAG},
        {"spool header in another area", extif_sys_ipcm_convSpoolHeaderPhysicalToLogicalTemp,
         cache.physical | CMN_PHYS_FLAG},
        {"cache header running past its area's end", extif_sys_ipcm_convCacheHeaderPhysicalToLogicalTemp,
         (cache.physical + 1024) | CMN_PHYS_FLAG},
        {"cache header in no area", extif_sys_ipcm_convCacheHeaderPhysicalToLogicalTemp, 0x8fff0000},
        {"memory block running past the area's end", extif_sys_ipcm_convMemoryInfoPhysicalToLogical,
         (area_.physical + area_.size - 256) | CMN_PHYS_FLAG},
    };
    // The pattern is checked inside the loop, so a stray write is reported under the row that
    // caused it.
    for (const Case& c : cases) {
        EXPECT_EQ(c.convert(c.physical), 0u) << c.what;
        // ASSERT stops at the first changed byte instead of printing up to 256 failures.
        for (uint32_t i = 0; i < 256; ++i) ASSERT_EQ(area_.logical[area_.size - 256 + i], 0x5a) << c.what;
        for (uint32_t i = 0; i < cache.size; ++i) ASSERT_EQ(cache.logical[i], 0x5a) << c.what;
    }
    // The send direction applies the same length rule to pointers, and a null header also gives 0.
    EXPECT_EQ(extif_sys_ipcm_convSpoolHeaderLogicalToPhysicalTemp(area_.logical + area_.size - 256), 0u);
    EXPECT_EQ(extif_sys_ipcm_convCacheHeaderLogicalToPhysicalTemp(cache.logical + 1024), 0u);
    EXPECT_EQ(extif_sys_ipcm_convCacheHeaderLogicalToPhysicalTemp(nullptr), 0u);
}

// Most pairs tested here follow their source even when it is zero, but the pair 462/463 is kept: a
// zero source leaves the target as it was, in both directions.
TEST_F(ExtifConv, CacheHeaderKeptPairsKeepTheirTargetWhenTheSourceIsZero) {
    uint32_t* h = at(0x2000);
    h[5] = phys(0x3000);
    // In this run the twin is not the next word. Word 24 + i pairs with word 57 + i, so the last
    // one, word 52, has its twin in word 85.
    h[24 + 28] = phys(0x3100);  // last of the long run
    h[462] = 0;
    h[463] = 0x1234;  // kept: stays on receive
    h[464] = phys(0x3200);
    EXPECT_EQ(extif_sys_ipcm_convCacheHeaderPhysicalToLogicalTemp(phys(0x2000)), reinterpret_cast<uintptr_t>(h));
    EXPECT_EQ(h[6], logical32(0x3000));
    EXPECT_EQ(h[57 + 28], logical32(0x3100));
    EXPECT_EQ(h[463], 0x1234u);
    EXPECT_EQ(h[465], logical32(0x3200));

    // 0x777 lacks bit 31, so no conversion could have produced it; finding it afterwards proves
    // that the word was left alone.
    h[462] = 0x777;
    h[463] = 0;  // kept: the physical word stays on send
    h[6] = 0;    // not kept: the physical word is cleared
    EXPECT_EQ(extif_sys_ipcm_convCacheHeaderLogicalToPhysicalTemp(h), phys(0x2000));
    EXPECT_EQ(h[462], 0x777u);
    EXPECT_EQ(h[5], 0u);
    // Word 85 still holds the twin from the receive step, so the round trip gives back the same
    // physical address.
    EXPECT_EQ(h[24 + 28], phys(0x3100));
}

// The block holds three groups of addresses, starting at words 1, 257 and 513, each with its twin
// 128 words further on: 1 to 129, 257 to 385, 640 to 768. A header named in the first group is
// converted as well.
TEST_F(ExtifConv, MemoryInformationConvertsOnlyTheHeadersItNames) {
    uint32_t* block = at(0x10000);
    EXPECT_EQ(extif_sys_ipcm_convMemoryInfoPhysicalToLogical(phys(0x10000)), reinterpret_cast<uintptr_t>(block));
    // No header has been named yet, so the twins of words 1 to 128 must all be 0.
    for (uint32_t i = 129; i <= 256; ++i) EXPECT_EQ(block[i], 0u) << i;

    uint32_t* header = at(0x20000);
    header[5] = phys(0x30000);
    block[1] = phys(0x20000);
    // The address itself lies inside the area, but only 100 bytes remain, too few for a header
    // whose pairs reach word 465. Its twin must be 0.
    block[2] = phys(area_.size - 100);  // a header that would run past the area
    block[257] = phys(0x40000);
    block[513 + 127] = phys(0x50000);
    // One refused entry does not fail the block: the call still returns its address and converts
    // the other entries.
    EXPECT_NE(extif_sys_ipcm_convMemoryInfoPhysicalToLogical(phys(0x10000)), 0u);
    EXPECT_EQ(block[129], logical32(0x20000));
    EXPECT_EQ(header[6], logical32(0x30000));
    EXPECT_EQ(block[130], 0u);
    EXPECT_EQ(block[385], logical32(0x40000));
    EXPECT_EQ(block[641 + 127], logical32(0x50000));
}

// Runs the command's application-side converter on a record; the 16 payload bytes.
std::vector<uint8_t> slave_payload(uint32_t cmd_id, const void* record) {
    // Zeroed first, so a byte the converter does not write reads as 0 in the expected payloads.
    uint8_t payload[IPCM_PAYLOAD_SIZE] = {};
    ExtifCmdDesc desc{cmd_id, EXTIF_KIND_REQ, const_cast<void*>(record)};
    extif_sys_ipcm_ConvSlave(&desc, payload);
    return std::vector<uint8_t>(payload, payload + IPCM_PAYLOAD_SIZE);
}

// Levels 4 to 9 become codes 1 to 6, levels 0 and 12 become 0, and the rest fall back to 3. The
// level counts only when byte 12 of the record is set.
TEST_F(ExtifConv, BacklightLevelsMapToTheCompanionsCodes) {
    const uint8_t expected[13] = {0, 3, 3, 3, 1, 2, 3, 4, 5, 6, 3, 3, 0};
    for (uint32_t level = 0; level < 13; ++level) {
        uint8_t record[20] = {};
        // Copied as bytes because the record is a plain byte array with no alignment promised for
        // a 32-bit store.
        std::memcpy(record + 8, &level, 4);
        record[12] = 1;  // level valid
        record[16] = 1;
        record[17] = 0;
        std::vector<uint8_t> p = slave_payload(EXTIF_CMD_ID_BACKLIGHT_SET, record);
        EXPECT_EQ(p[0], 2) << level;
        EXPECT_EQ(p[1], expected[level]) << level;
        EXPECT_EQ(p[2], 1) << level;
    }
    // Level 4 would give code 1, but byte 12 is 0, so the code stays 0. Setting byte 17 instead of
    // byte 16 also changes the first payload byte from 2 to 1.
    uint8_t without_level[20] = {};
    without_level[8] = 4;
    without_level[17] = 1;
    std::vector<uint8_t> p = slave_payload(EXTIF_CMD_ID_BACKLIGHT_SET, without_level);
    EXPECT_EQ(p[0], 1);
    EXPECT_EQ(p[1], 0);
}

// The source bytes differ from each other, so a field taken from the wrong place shows up. Mode
// bytes 2 and 3 land at payload 7 and 8, the mute fields are gathered from every fourth byte, and
// the first two version bytes change places.
TEST_F(ExtifConv, RequestPayloadsTakeTheirFieldsFromTheRecord) {
    ExtifBodyReq mode{};
    std::memcpy(mode.body, "\x05\x06\x07\x08", 4);
    ExtifBodyReq mute{};
    mute.body[0] = 1;
    mute.body[4] = 2;
    mute.body[8] = 3;
    ExtifSoundPlayReq sound{};
    // Bytes 11 and 15 go out with bit 7 added, 0x0b as 0x8b and 0x0f as 0x8f; the others are
    // copied unchanged.
    for (uint8_t i = 0; i < 16; ++i) sound.data[i] = i;
    const uint8_t version[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    struct Case {
        uint32_t cmd_id;
        const void* record;
        std::vector<uint8_t> payload;
    } cases[] = {
        {EXTIF_CMD_ID_SWITCH_MODE, &mode, {5, 6, 0, 0, 0, 0, 0, 7, 8, 0, 0, 0, 0, 0, 0, 0}},
        {EXTIF_CMD_ID_DISP_MUTE_SET, &mute, {1, 2, 3, 0, 128, 128, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {EXTIF_CMD_ID_SOUND_PLAY, &sound, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0x8b, 12, 13, 14, 0x8f}},
        {EXTIF_CMD_ID_LENS_UPDATE_VERSION, version, {2, 1, 3, 4, 5, 6, 7, 8, 9, 10, 0, 0, 0, 0, 0, 0}},
        {EXTIF_CMD_ID_DISP_YUV_CANCEL, nullptr, {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    // All 16 bytes are compared, so a write outside the listed fields fails too.
    for (const Case& c : cases) EXPECT_EQ(slave_payload(c.cmd_id, c.record), c.payload) << c.cmd_id;
}

TEST_F(ExtifConv, CompanionPayloadsBecomeClientRecords) {
    // Takes the payload by value and pads it with zeros to full size, so a case lists only its
    // leading bytes.
    auto convert = [](uint32_t cmd_id, uint32_t kind, std::vector<uint8_t> payload, void* record) {
        payload.resize(IPCM_PAYLOAD_SIZE);
        ExtifCmdDesc desc{cmd_id, kind, record};
        return extif_sys_ipcm_ConvMaster(&desc, payload.data());
    };
    // Starts at 9, a value neither state uses, so the 0 must have been written by the converter.
    uint8_t traffic = 9;
    convert(EXTIF_CMD_ID_CHECK_IPCM_TRAFFIC, EXTIF_KIND_CMP, {2}, &traffic);
    EXPECT_EQ(traffic, 0) << "error 2: closed";

    // 77 serves as a marker: code 5 must leave it in place, while code 3 must replace it with 1.
    uint16_t judgement = 77;
    convert(EXTIF_CMD_ID_AUTO_HDR_INFO, EXTIF_KIND_INF, {5}, &judgement);
    EXPECT_EQ(judgement, 77) << "an unknown judgement leaves the record";
    convert(EXTIF_CMD_ID_AUTO_HDR_INFO, EXTIF_KIND_INF, {3}, &judgement);
    EXPECT_EQ(judgement, 1);

    ExtifAfIslandShift shift{};
    // The first byte is signed, so 0xfe is -2. The third is not: read as a signed byte, 200 would
    // become -56.
    convert(EXTIF_CMD_ID_AF_ISLAND_SHIFT_INFO, EXTIF_KIND_INF, {0xfe, 3, 200, 9}, &shift);
    EXPECT_EQ(shift.adj_shift_x, -2);
    EXPECT_EQ(shift.max_shift_x, 200);

    // The same swap of the first two bytes as on sending, which undoes itself; an eleventh byte
    // follows in this direction.
    uint8_t version[11] = {};
    convert(EXTIF_CMD_ID_LENS_CURRENT_VERSION, EXTIF_KIND_REQ, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, version);
    const uint8_t expected[11] = {2, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    EXPECT_EQ(std::memcmp(version, expected, 11), 0);

    // The movie thumbnail: {result, address with its flag cleared, bytes}.
    uint32_t thumbnail[3] = {9, 9, 9};
    // Bytes 4 to 7 are little-endian 0x94080000, and clearing bit 31 leaves 0x14080000. Bytes 8 to
    // 11 give the size 0x1234.
    convert(EXTIF_CMD_ID_MAKE_MP4_THUMBNAIL, EXTIF_KIND_CMP,
            {0, 0, 0, 0, 0x00, 0x00, 0x08, 0x94, 0x34, 0x12, 0, 0}, thumbnail);
    EXPECT_EQ(thumbnail[0], 0u);
    EXPECT_EQ(thumbnail[1], 0x14080000u);
    EXPECT_EQ(thumbnail[2], 0x1234u);

    ExtifAfInfoReq af{};
    // The payload holds 0x70000000. Here the converter's own result is checked as well as the
    // record, since the refusal must reach the caller.
    EXPECT_EQ(convert(EXTIF_CMD_ID_AF_INFO, EXTIF_KIND_REQ, {0, 0, 0, 0x70}, &af), EXTIF_ERR_NOT_SUPPORTED);
    EXPECT_EQ(af.pVoid, 0u) << "an address outside the area is not handed on";
}

// Index 60 / 4 is word 15. Converting the request stamps the start there; converting the
// completion stamps the end in word 16 and stores the difference in word 17.
TEST_F(ExtifConv, CompletionsStampTheTimeOfTheirExchange) {
    uint8_t payload[IPCM_PAYLOAD_SIZE] = {};
    ExtifBodyReq request{};
    ExtifCmdDesc sent{EXTIF_CMD_ID_SWITCH_MODE, EXTIF_KIND_REQ, &request};
    extif_sys_ipcm_ConvSlave(&sent, payload);
    uint32_t start = extif_time_datas[60 / 4];
    // Sleeps 5 ms, which is 5000 microseconds, the lower bound checked at the end.
    sys::sleep_ns(5 * 1000000);
    ExtifSwitchModeCmp answer{};
    ExtifCmdDesc completed{EXTIF_CMD_ID_SWITCH_MODE, EXTIF_KIND_CMP, &answer};
    extif_sys_ipcm_ConvMaster(&completed, payload);
    EXPECT_EQ(extif_time_datas[60 / 4 + 2], extif_time_datas[60 / 4 + 1] - start);
    EXPECT_GE(extif_time_datas[60 / 4 + 2], 5000u) << "the counter counts microseconds";
}

}  // namespace
