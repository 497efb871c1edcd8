// Capture storage's start of a capture: the size selection of the current settings and the
// limits it promises, the object numbers of each capture kind and their slots, the record
// mode's object kind.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/stg/stg.h"
#include "recsrv/src/recstrg/tests/rec_strg_rig.h"

using namespace strgtest;

namespace {

constexpr uint32_t kConstant = 12;  // margin 12/10, as the rig seeds it
constexpr uint32_t kBase = 10;
constexpr uint32_t kFixedPart = 65626;

uint32_t with_margin(uint32_t size) { return size < kFixedPart ? 0 : kFixedPart + (size - kFixedPart) * kConstant / kBase; }

// Every size item of the backup store with a value of its own, so that a limit names the
// entry it came from.
struct SizeItem {
    uint32_t item;
    uint32_t bytes;
};
constexpr SizeItem kItems[] = {
    {0x1104000, 3000000}, {0x1104400, 2000000}, {0x1104800, 1000000},  // fine 3:2 L, M, S
    {0x1104c00, 2900000}, {0x1105000, 1900000}, {0x1105400, 900000},   // fine 16:9
    {0x1105800, 1500000}, {0x1105c00, 1100000}, {0x1106000, 500000},   // standard 3:2
    {0x1106400, 1400000}, {0x1106800, 1050000}, {0x1106c00, 450000},   // standard 16:9
    {0x1107000, 900000}, {0x1107400, 850000},                          // RAW 3:2, 16:9
    {0x1109000, 4100000}, {0x1109400, 4200000}, {0x1109c00, 4300000}, {0x1109800, 4400000},  // panorama fine
    {0x110a400, 2100000}, {0x110a000, 2200000}, {0x110ac00, 2300000}, {0x110a800, 2400000},  // panorama std
    {0x1120c00, 3100000}, {0x1120800, 3200000}, {0x1121000, 3300000},  // S3 fine: normal, wide, 16:9
    {0x1121800, 1600000}, {0x1121400, 1700000}, {0x1121c00, 1800000},  // S3 standard
    {0x1107800, 200000},                                               // screennail 3:2
    {0x110b000, 300000},                                               // panorama and S3 screennail
};
uint32_t bytes_of(uint32_t item) {
    for (const SizeItem& s : kItems) {
        if (s.item == item) return s.bytes;
    }
    return 0;
}
const uint32_t kScn = 200000 * kConstant / kBase;
const uint32_t kScn169 = uint32_t(uint64_t{200000} * 119 * kConstant / 100 / kBase);
const uint32_t kScnPanorama = 300000 * kConstant / kBase;

class CaptureStart : public CaptureStorage {
protected:
    void boot_sized(const std::string& name) {
        boot_storage(name);
        if (HasFatalFailure()) return;
        for (const SizeItem& s : kItems) Bkup_write(s.item, s.bytes);
        REC_STRG_Init();
    }
    // A setting as the settings store keeps it: its items of both slots in the backup store
    // (this rig runs no settings service).
    static void set(int32_t id, uint8_t value) {
        struct Item {
            int32_t id;
            uint32_t item;
        };
        static constexpr Item kSettingItems[] = {
            {STG_PARAM_ID_IMAGE_SIZE, 0x02103300},      {STG_PARAM_ID_ASPECT_RATIO, 0x02103400},
            {STG_PARAM_ID_IMAGE_QUALITY, 0x02103500},   {STG_PARAM_ID_MODE_DIAL, 0x02102800},
            {STG_PARAM_ID_PANORAMA_SIZE, 0x0210AA00},   {STG_PARAM_ID_PANORAMA_DIRECTION, 0x0210AB00},
            {STG_PARAM_ID_S3_SIZE, 0x0210AC00},         {STG_PARAM_ID_S3_DIRECTION, 0x0210AD00},
        };
        for (const Item& i : kSettingItems) {
            if (i.id != id) continue;
            ASSERT_GE(Bkup_write(i.item, value), 0);
            ASSERT_GE(Bkup_write(i.item + 0x10000, value), 0);
            uint8_t read = 0;
            ASSERT_EQ(STG_GetValue(0, id, &read), STG_OK);
            ASSERT_EQ(read, value) << id;
            return;
        }
        FAIL() << "no item for setting " << id;
    }
    static uint32_t file_no(uint32_t object) { return object & 0x3FFF; }
};

// The size selection, one row a setting combination: the primary limit is the selected
// JPEG with its margin, the screennail limit that of the picture's screennail.
TEST_F(CaptureStart, TheLimitsFollowTheSizeSelectionOfEveryQualityPictureAndPanorama) {
    FILE_REQUIRE_MTOOLS();
    boot_sized("strg-select");
    if (HasFatalFailure()) return;
    struct Row {
        uint8_t quality, dial, image_size, aspect, size, direction;
        uint32_t jpeg_item;  // 0: no JPEG
        uint32_t screen_limit;
    };
    const Row kRows[] = {
        {6, 1, 21, 4, 0, 0, 0x1104000, kScn},          // fine L 3:2
        {6, 1, 22, 4, 0, 0, 0x1104400, kScn},          // fine M 3:2
        {6, 1, 23, 4, 0, 0, 0x1104800, kScn},          // fine S 3:2
        {6, 1, 25, 4, 0, 0, 0x1104c00, kScn169},       // fine L 16:9
        {6, 1, 26, 4, 0, 0, 0x1105000, kScn169},       // fine M 16:9
        {6, 1, 27, 4, 0, 0, 0x1105400, kScn169},       // fine S 16:9
        {7, 1, 21, 4, 0, 0, 0x1105800, kScn},          // standard L 3:2
        {7, 1, 22, 4, 0, 0, 0x1105c00, kScn},          // standard M 3:2
        {7, 1, 26, 4, 0, 0, 0x1106800, kScn169},       // standard M 16:9
        {7, 1, 27, 4, 0, 0, 0x1106c00, kScn169},       // standard S 16:9
        {6, 80, 21, 4, 1, 1, 0x1109000, kScnPanorama}, // panorama normal, horizontal
        {6, 80, 21, 4, 2, 2, 0x1109400, kScnPanorama}, // panorama wide, horizontal
        {6, 80, 21, 4, 1, 3, 0x1109c00, kScnPanorama}, // panorama normal, vertical
        {6, 80, 21, 4, 2, 4, 0x1109800, kScnPanorama}, // panorama wide, vertical
        {7, 80, 21, 4, 1, 4, 0x110ac00, kScnPanorama}, // standard panorama normal, vertical
        {7, 80, 21, 4, 2, 1, 0x110a000, kScnPanorama}, // standard panorama wide, horizontal
        {6, 57, 21, 4, 1, 1, 0x1120c00, kScnPanorama}, // S3 normal
        {6, 57, 21, 4, 3, 2, 0x1121000, kScnPanorama}, // S3 16:9
        {7, 57, 21, 4, 2, 1, 0x1121400, kScnPanorama}, // standard S3 wide
        {2, 1, 21, 4, 0, 0, 0, kScn},                  // RAW 3:2: no JPEG
        {4, 1, 21, 5, 0, 0, 0x1104c00, kScn169},       // RAW and fine L JPEG, 16:9
    };
    for (const Row& r : kRows) {
        SCOPED_TRACE(testing::Message() << "quality " << int(r.quality) << " dial " << int(r.dial) << " size "
                                        << int(r.image_size) << " panorama " << int(r.size) << "/" << int(r.direction));
        set(STG_PARAM_ID_IMAGE_QUALITY, r.quality);
        set(STG_PARAM_ID_MODE_DIAL, r.dial);
        set(STG_PARAM_ID_IMAGE_SIZE, r.image_size);
        set(STG_PARAM_ID_ASPECT_RATIO, r.aspect);
        if (r.dial == 80) {
            set(STG_PARAM_ID_PANORAMA_SIZE, r.size);
            set(STG_PARAM_ID_PANORAMA_DIRECTION, r.direction);
        } else if (r.dial == 57) {
            set(STG_PARAM_ID_S3_SIZE, r.size);
            set(STG_PARAM_ID_S3_DIRECTION, r.direction);
        }
        if (HasFatalFailure()) return;
        SpoolHeader* h = fresh_header();
        ASSERT_EQ(start(h, REC_STRG_CAPT_NORMAL), 0);
        EXPECT_EQ(h->primaryLimit[0], with_margin(bytes_of(r.jpeg_item)));
        EXPECT_EQ(h->screenLimit[0], r.screen_limit);
        EXPECT_EQ(h->thumbSize[0], 10831u);
    }
}

// A white-balance bracket takes three numbers at one start, in slots 1..3, each promised its
// room; an auto HDR sequence one number per image step and none at its end.
TEST_F(CaptureStart, ABracketNumbersItsImagesTogetherAndAutoHdrStepByStep) {
    FILE_REQUIRE_MTOOLS();
    boot_sized("strg-bracket");
    if (HasFatalFailure()) return;
    set(STG_PARAM_ID_IMAGE_QUALITY, 6);
    set(STG_PARAM_ID_MODE_DIAL, 1);
    set(STG_PARAM_ID_IMAGE_SIZE, 21);
    SpoolHeader* h = fresh_header();
    ASSERT_EQ(start(h, REC_STRG_CAPT_WB_BRACKET), 0);
    EXPECT_EQ(h->object, 0u) << "slot 0 is not the bracket's";
    EXPECT_EQ(file_no(h->slotObject[0]), 1u);
    EXPECT_EQ(file_no(h->slotObject[1]), 2u);
    EXPECT_EQ(file_no(h->slotObject[2]), 3u);
    for (int slot = 1; slot <= 3; ++slot) {
        EXPECT_EQ(h->primaryLimit[slot], with_margin(3000000)) << slot;
        EXPECT_EQ(h->screenLimit[slot], kScn) << slot;
    }
    EXPECT_NE(h->date.year, 0u) << "the first image's time stamp";
    EXPECT_EQ(std::string(h->maker), "Qiru");

    h = fresh_header();
    ASSERT_EQ(start(h, REC_STRG_CAPT_AUTO_HDR, 1), 0);
    EXPECT_EQ(file_no(h->slotObject[0]), 4u);
    ASSERT_EQ(start(h, REC_STRG_CAPT_AUTO_HDR, 2), 0);
    EXPECT_EQ(file_no(h->slotObject[1]), 5u);
    ASSERT_EQ(start(h, REC_STRG_CAPT_AUTO_HDR, 3), 0);
    EXPECT_EQ(h->slotObject[2], 0u) << "the end takes no number";
    EXPECT_EQ(h->object, 0u);

    h = fresh_header();
    ASSERT_EQ(start(h, REC_STRG_CAPT_NORMAL), 0);
    EXPECT_EQ(file_no(h->object), 6u) << "the next single shot follows them";
}

// A panorama's first step takes the number and the stitched picture's fixed limits; its end
// gives the same number and time stamp again without taking another.
TEST_F(CaptureStart, APanoramaEndReusesTheNumberAndStampOfItsFirstStep) {
    FILE_REQUIRE_MTOOLS();
    boot_sized("strg-panorama");
    if (HasFatalFailure()) return;
    set(STG_PARAM_ID_IMAGE_QUALITY, 6);
    set(STG_PARAM_ID_MODE_DIAL, 80);
    set(STG_PARAM_ID_PANORAMA_SIZE, 1);
    set(STG_PARAM_ID_PANORAMA_DIRECTION, 1);
    SpoolHeader* h = fresh_header();
    ASSERT_EQ(start(h, REC_STRG_CAPT_PANORAMA, 1), 0);
    uint32_t object = h->object;
    SpoolDateTime stamp = h->date;
    EXPECT_EQ(file_no(object), 1u);
    EXPECT_EQ(h->primaryLimit[0], 0x1B00000u);
    EXPECT_EQ(h->screenLimit[0], 0x1E43B8u);
    h = fresh_header();
    ASSERT_EQ(start(h, REC_STRG_CAPT_PANORAMA, 2), 0);
    EXPECT_EQ(h->object, object);
    EXPECT_EQ(h->date.second, stamp.second);
    EXPECT_EQ(h->date.minute, stamp.minute);
    EXPECT_EQ(h->primaryLimit[0], 0x1B00000u);
    EXPECT_EQ(h->thumbSize[0], 10831u);
    set(STG_PARAM_ID_MODE_DIAL, 1);
    h = fresh_header();
    ASSERT_EQ(start(h, REC_STRG_CAPT_NORMAL), 0);
    EXPECT_EQ(file_no(h->object), 2u);
}

// The record mode's object kind: 1 with a medium, 2 for a still during a movie, a mode
// outside 1..8 refused.
TEST_F(CaptureStart, TheRecordModeGivesTheObjectKindOfTheNextNumber) {
    FILE_REQUIRE_MTOOLS();
    boot_sized("strg-recmode");
    if (HasFatalFailure()) return;
    uint8_t kind = 0;
    EXPECT_EQ(REC_STRG_GetRecMode(&kind), 0);
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(REC_STRG_GetRecMode(nullptr), 2);
    EXPECT_EQ(REC_STRG_SetRecMode(9), 2);
    EXPECT_EQ(REC_STRG_SetRecMode(0), 2);
    EXPECT_EQ(REC_STRG_SetRecMode(2), 0);
    EXPECT_EQ(REC_STRG_GetRecMode(&kind), 0);
    EXPECT_EQ(kind, 2);
    SpoolHeader* h = fresh_header();
    ASSERT_EQ(start(h, REC_STRG_CAPT_IN_MOVIE), 0);
    EXPECT_EQ(h->object & ~0x3FFFu, 0xC000u) << "the fixed object of a still during a movie";
    EXPECT_EQ(REC_STRG_GetRecMode(&kind), 0);
    EXPECT_EQ(kind, 2);
    h = fresh_header();
    ASSERT_EQ(start(h, REC_STRG_CAPT_NORMAL), 0);
    EXPECT_EQ(REC_STRG_GetRecMode(&kind), 0);
    EXPECT_EQ(kind, 1) << "a normal capture sets record mode 1 again";
}

}  // namespace
