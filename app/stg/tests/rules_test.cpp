// The dependency rules: availability by dial and switches, and the effective values that
// follow a change.
#include "app/stg/tests/stg_fixture.h"
#include "platform/bkup/bkup.h"

namespace {

using stgtest::StgMachine;

// Sets the dial, switches and settings as a user would, then checks what the store's rules derive
// from them and which settings and values it offers. value(id) reads the effective slot 0 and
// value(id, 1) the user's slot 1; many tests compare the two, because a rule may override the
// first and leave the second for later. The order of the sets is part of each scenario: a dial
// position or movie type comes before the values that depend on it.
class Rules : public StgMachine {
protected:
    // STG_OK does not prove that the value took effect: MOVIE_SIZE 4 at movie type 2 is answered
    // with STG_OK although the size stays 2.
    static void user(int32_t id, uint8_t v) { ASSERT_EQ(STG_SetValue(STG_MODE_USER, id, v), STG_OK) << id; }
    static void dial(uint8_t v) { user(STG_PARAM_ID_MODE_DIAL, v); }
};

TEST_F(Rules, AFlashModeSetMirrorsTheFlashSettingADerivedOneDoesNot) {
    user(STG_PARAM_ID_FLASH_SETTING, 17);
    EXPECT_EQ(value(STG_PARAM_ID_FLASH_SETTING), 17);
    // An external flash (2) forces the flash mode off as a derived change.
    ASSERT_EQ(STG_SetValue(STG_MODE_EFFECTIVE, STG_PARAM_ID_EXT_FLASH, 2), STG_OK);
    EXPECT_EQ(value(STG_PARAM_ID_FLASH_MODE), 1);
    EXPECT_EQ(value(STG_PARAM_ID_FLASH_SETTING), 17);
    // Set by the user this time, so FLASH_SETTING follows from 17 to 16; the derived change to 1
    // above left it alone.
    user(STG_PARAM_ID_FLASH_MODE, 16);
    EXPECT_EQ(value(STG_PARAM_ID_FLASH_SETTING), 16);
}

TEST_F(Rules, ADriveDetailSetsTheDriveModeAndItsDetail) {
    user(STG_PARAM_ID_DRIVE_MODE_CONT, 0x23);
    // The mode is the detail with its low four bits clear, 0x23 giving 0x20, and it goes into both
    // slots as a user's choice would.
    EXPECT_EQ(value(STG_PARAM_ID_DRIVE_MODE), 0x20);
    EXPECT_EQ(value(STG_PARAM_ID_DRIVE_MODE, 1), 0x20);
    EXPECT_EQ(value(STG_PARAM_ID_DRIVE_MODE_DETAIL), 0x23);
    EXPECT_EQ(value(STG_PARAM_ID_DRIVE_MODE_CA), 0x23);
}

TEST_F(Rules, TheAutoDialGivesDefaultsAndKeepsTheUsersChoices) {
    dial(1);
    // 3 and 2 differ from the 1 that dial 16 gives both settings, so the override and the later
    // return from slot 1 are both visible.
    user(STG_PARAM_ID_AF_AREA, 3);
    user(STG_PARAM_ID_METERING_MODE, 2);
    EXPECT_EQ(value(STG_PARAM_ID_AF_AREA), 3);
    dial(16);
    EXPECT_EQ(value(STG_PARAM_ID_AF_AREA), 1);
    EXPECT_EQ(value(STG_PARAM_ID_METERING_MODE), 1);
    EXPECT_EQ(value(STG_PARAM_ID_AF_AREA, 1), 3) << "the user's choice stays";
    EXPECT_EQ(value(STG_PARAM_ID_METERING_MODE, 1), 2);
    dial(1);
    EXPECT_EQ(value(STG_PARAM_ID_AF_AREA), 3);
    EXPECT_EQ(value(STG_PARAM_ID_METERING_MODE), 2);
}

TEST_F(Rules, GrinForcesSingleDriveUnlessTheUserChoseRemote) {
    dial(1);
    user(STG_PARAM_ID_DRIVE_MODE, 0x20);
    user(STG_PARAM_ID_GRIN_TRIGGER, 16);
    EXPECT_EQ(value(STG_PARAM_ID_DRIVE_MODE), 16);
    EXPECT_EQ(value(STG_PARAM_ID_DRIVE_MODE, 1), 0x20);
    // Ending the trigger brings back 0x20 from slot 1, which the forced 16 never touched.
    user(STG_PARAM_ID_GRIN_TRIGGER, 1);
    EXPECT_EQ(value(STG_PARAM_ID_DRIVE_MODE), 0x20);
    // Chosen while the trigger is off, so the next set tests whether 192 survives the trigger
    // coming on.
    user(STG_PARAM_ID_DRIVE_MODE, 192);
    user(STG_PARAM_ID_GRIN_TRIGGER, 16);
    EXPECT_EQ(value(STG_PARAM_ID_DRIVE_MODE), 192);
}

TEST_F(Rules, TheSpecialSettingSavesItsSetOnce) {
    uint8_t wb = value(STG_PARAM_ID_WB_MODE);
    // The last check needs this difference: if the start were already 160, a restored white
    // balance could not be told from one left by the special setting.
    ASSERT_NE(wb, 160);
    user(STG_PARAM_ID_SPECIAL_SETTING, 16);
    EXPECT_EQ(value(STG_PARAM_ID_WB_MODE), 160);
    EXPECT_EQ(value(STG_PARAM_ID_METERING_MODE), 3);
    EXPECT_EQ(value(STG_PARAM_ID_EXPOSURE_COMP), 140);
    // Taking the set again here would save 160 as the white balance, and leaving the special
    // setting would then restore 160 instead of wb.
    user(STG_PARAM_ID_SPECIAL_SETTING, 16);  // equal: the saved set is not taken again
    user(STG_PARAM_ID_SPECIAL_SETTING, 1);
    EXPECT_EQ(value(STG_PARAM_ID_WB_MODE), wb);
}

TEST_F(Rules, AStyleParameterBecomesTheCurrentOne) {
    dial(1);
    user(STG_PARAM_ID_HUEFORM_1_CONTRAST, 2);
    // Compared with what HUEFORM_1 holds and not with a fixed number, since the current style
    // takes its value from that setting.
    EXPECT_EQ(value(STG_PARAM_ID_HUEFORM), value(STG_PARAM_ID_HUEFORM_1));
    EXPECT_EQ(value(STG_PARAM_ID_HUEFORM_CONTRAST), 2);
    user(STG_PARAM_ID_HUEFORM_2_ZONE, 0xFF);  // -1
    EXPECT_EQ(value(STG_PARAM_ID_HUEFORM), value(STG_PARAM_ID_HUEFORM_2));
    EXPECT_EQ(value(STG_PARAM_ID_HUEFORM_ZONE), 0xFF);
    // The 2 set for style 1 must not linger: changing one parameter of style 2 brings in that
    // style's other parameters too.
    EXPECT_EQ(value(STG_PARAM_ID_HUEFORM_CONTRAST), 0) << "style 2's contrast, copied by its chain";
}

TEST_F(Rules, AWhiteBalanceFineAdjustmentSetsItsKindAndValue) {
    user(STG_PARAM_ID_WB_DAYLIGHT, 1);
    EXPECT_EQ(value(STG_PARAM_ID_WB_MODE), 32);
    EXPECT_EQ(value(STG_PARAM_ID_WB_VALUE), 0x24);
    // A second kind of adjustment replaces both results of the first: the mode goes from 32 to 128
    // and the value from 0x24 to 0xF3.
    user(STG_PARAM_ID_WB_COLOR_TEMP, 60);
    EXPECT_EQ(value(STG_PARAM_ID_WB_MODE), 128);
    EXPECT_EQ(value(STG_PARAM_ID_WB_CURR_TEMP), 60);
    EXPECT_EQ(value(STG_PARAM_ID_WB_VALUE), 0xF3);
}

TEST_F(Rules, TheRegionGivesFrameRateGroupAndLanguage) {
    // Written before the region is set, so it is in place when that change works out the language.
    ASSERT_EQ(Bkup_write(0x120C00, 0x1000), 0);  // group 3 offers Russian
    ASSERT_EQ(STG_SetValue(STG_MODE_USER, STG_PARAM_ID_LOCALIZED_CODE, 5), STG_OK);
    EXPECT_EQ(value(STG_PARAM_ID_LANG_GROUP), 3);
    EXPECT_EQ(value(STG_PARAM_ID_VIDEO_FRAME_RATE), 80);
    EXPECT_EQ(value(STG_PARAM_ID_LANGUAGE), 7);
    // The derived language goes into slot 1 as well, unlike the dial's overrides, which leave the
    // user's slot as it was.
    EXPECT_EQ(value(STG_PARAM_ID_LANGUAGE, 1), 7);
}

TEST_F(Rules, BulbIsKeptForTheManualDialOnly) {
    dial(4);
    user(STG_PARAM_ID_USER_SHUTTER_SPEED, 0);
    EXPECT_EQ(value(STG_PARAM_ID_USER_SHUTTER_SPEED), 0);
    dial(1);
    // Dial 1 replaces the effective 0 with 8 but slot 1 keeps 0, and that is what dial 4 brings
    // back below.
    EXPECT_EQ(value(STG_PARAM_ID_USER_SHUTTER_SPEED), 8);
    EXPECT_EQ(value(STG_PARAM_ID_USER_SHUTTER_SPEED, 1), 0);
    dial(4);
    EXPECT_EQ(value(STG_PARAM_ID_USER_SHUTTER_SPEED), 0);
}

TEST_F(Rules, AvailabilityFollowsTheDial) {
    struct Case {
        uint8_t dial;
        int32_t id;
        // STG_NO_VALUE asks about the setting as a whole. A real value can be refused while
        // another is offered: at dial 4, ISO 0 gives 0 and ISO 100 gives 1.
        uint8_t value;
        int32_t enabled;
    } cases[] = {
        {1, STG_PARAM_ID_EXPOSURE_COMP, STG_NO_VALUE, 1},  {16, STG_PARAM_ID_EXPOSURE_COMP, STG_NO_VALUE, 0},
        {16, STG_PARAM_ID_DRIVE_MODE, 112, 0},            {16, STG_PARAM_ID_DRIVE_MODE, 32, 1},
        {5, STG_PARAM_ID_DRIVE_MODE, 16, 0},              {1, STG_PARAM_ID_DRIVE_MODE, 112, 1},
        {57, STG_PARAM_ID_IMAGE_QUALITY, 6, 0},           {56, STG_PARAM_ID_IMAGE_QUALITY, 2, 0},
        {56, STG_PARAM_ID_IMAGE_QUALITY, 6, 1},           {80, STG_PARAM_ID_PANORAMA_SIZE, STG_NO_VALUE, 1},
        {1, STG_PARAM_ID_PANORAMA_SIZE, STG_NO_VALUE, 0}, {18, STG_PARAM_ID_AUTOADV_SELECT, STG_NO_VALUE, 1},
        {4, STG_PARAM_ID_USER_ISO_NUMBER, 0, 0},          {4, STG_PARAM_ID_USER_ISO_NUMBER, 100, 1},
        {3, STG_PARAM_ID_USER_ISO_NUMBER, 0, 1},          {16, STG_PARAM_ID_USER_ISO_NUMBER, 100, 0},
    };
    for (const Case& c : cases) {
        dial(c.dial);
        EXPECT_EQ(STG_IsValueEnabled(c.id, c.value), c.enabled) << "dial " << int(c.dial) << " id " << c.id;
    }
    // From dial 64 into 112 the compensation is not offered; from dial 1 it is.
    dial(64);
    // The answer at 112 depends on the position before it, so this pair is tested apart from the
    // table, whose rows name just one dial position.
    dial(112);
    EXPECT_EQ(STG_IsEnabled(STG_PARAM_ID_EXPOSURE_COMP), 0);
    dial(1);
    dial(112);
    EXPECT_EQ(STG_IsEnabled(STG_PARAM_ID_EXPOSURE_COMP), 1);
}

TEST_F(Rules, TheAspectRatioGoesIntoBothSlotsOfTheImageSize) {
    // The sums below rest on this start. The ratio replaces the bits under 0x0C and the rest
    // stays: 0x15 is 0x11 with 0x04, and ratio 0x08 makes it 0x11 with 0x08, which is 0x19.
    ASSERT_EQ(value(STG_PARAM_ID_IMAGE_SIZE), 0x15);
    user(STG_PARAM_ID_ASPECT_RATIO, 0x08);
    EXPECT_EQ(value(STG_PARAM_ID_ASPECT_RATIO), 0x08);
    EXPECT_EQ(value(STG_PARAM_ID_IMAGE_SIZE), 0x19);
    EXPECT_EQ(value(STG_PARAM_ID_IMAGE_SIZE, 1), 0x19);
    user(STG_PARAM_ID_ASPECT_RATIO, 0x04);
    EXPECT_EQ(value(STG_PARAM_ID_IMAGE_SIZE), 0x15);
}

TEST_F(Rules, MovieSizesByMovieType) {
    user(STG_PARAM_ID_MOVIE_TYPE, 1);
    EXPECT_EQ(STG_IsEnabled(STG_PARAM_ID_MOVIE_SIZE), 0);
    user(STG_PARAM_ID_MOVIE_TYPE, 3);
    EXPECT_EQ(STG_IsEnabled(STG_PARAM_ID_MOVIE_SIZE), 1);
    EXPECT_EQ(STG_IsValueEnabled(STG_PARAM_ID_MOVIE_SIZE, 4), 1);
    // Size 2 is refused at type 3 and offered at type 2, and size 4 the other way round, so the
    // same number must be judged against the current type.
    EXPECT_EQ(STG_IsValueEnabled(STG_PARAM_ID_MOVIE_SIZE, 2), 0);
    // The MP4 sizes are 2 (1440x1080) and 3 (VGA).
    user(STG_PARAM_ID_MOVIE_TYPE, 2);
    EXPECT_EQ(STG_IsValueEnabled(STG_PARAM_ID_MOVIE_SIZE, 2), 1);
    EXPECT_EQ(STG_IsValueEnabled(STG_PARAM_ID_MOVIE_SIZE, 3), 1);
    EXPECT_EQ(STG_IsValueEnabled(STG_PARAM_ID_MOVIE_SIZE, 1), 0);
    EXPECT_EQ(STG_IsValueEnabled(STG_PARAM_ID_MOVIE_SIZE, 4), 0);
    // The movie size follows the size of the chosen type.
    user(STG_PARAM_ID_MOVIE_TYPE, 3);
    // MOVIE_SIZE follows this setting because type 3 was chosen just before.
    user(STG_PARAM_ID_MOVIE_SIZE_MP4_MP4, 5);
    EXPECT_EQ(value(STG_PARAM_ID_MOVIE_SIZE), 5);
}

// The screens name the movie size by MOVIE_SIZE, the media server records by the chosen type's
// own size (MOVIE_SIZE_MP4 at type 2, MOVIE_SIZE_MP4_MP4 at type 3, slot 1): a size chosen as
// MOVIE_SIZE is the type's own size, so both say the same until the next change.
TEST_F(Rules, AMovieSizeChosenIsTheSizeTheTypeRecords) {
    struct Case {
        uint8_t type;
        int32_t own, other;
        uint8_t size;
    } cases[] = {{2, STG_PARAM_ID_MOVIE_SIZE_MP4, STG_PARAM_ID_MOVIE_SIZE_MP4_MP4, 3},
                 {2, STG_PARAM_ID_MOVIE_SIZE_MP4, STG_PARAM_ID_MOVIE_SIZE_MP4_MP4, 2},
                 {3, STG_PARAM_ID_MOVIE_SIZE_MP4_MP4, STG_PARAM_ID_MOVIE_SIZE_MP4, 3},
                 {3, STG_PARAM_ID_MOVIE_SIZE_MP4_MP4, STG_PARAM_ID_MOVIE_SIZE_MP4, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << int(c.type) << " size " << int(c.size));
        user(STG_PARAM_ID_MOVIE_TYPE, c.type);
        // Read afresh in each pass, because earlier cases change it: in the third case the other
        // size is the 2 that the second case stored, and writing 3 must leave it so.
        const uint8_t other = value(c.other, 1);
        user(STG_PARAM_ID_MOVIE_SIZE, c.size);
        EXPECT_EQ(value(c.own, 1), c.size) << "what the media server reads";
        EXPECT_EQ(value(c.own), c.size);
        EXPECT_EQ(value(STG_PARAM_ID_MOVIE_SIZE), c.size) << "what the screens read";
        EXPECT_EQ(value(c.other, 1), other) << "the other type keeps its own size";
    }
    // A size the type has not leaves the type's own size, and the screens name that one.
    user(STG_PARAM_ID_MOVIE_TYPE, 2);
    user(STG_PARAM_ID_MOVIE_SIZE, 2);
    // Sent after a valid 2, so a refused 4 shows as 2 in both the type's own size and MOVIE_SIZE.
    user(STG_PARAM_ID_MOVIE_SIZE, 4);
    EXPECT_EQ(value(STG_PARAM_ID_MOVIE_SIZE_MP4, 1), 2);
    EXPECT_EQ(value(STG_PARAM_ID_MOVIE_SIZE), 2);
}

}  // namespace
