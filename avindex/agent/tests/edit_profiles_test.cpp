// The editor's profiles on a sandbox index: the set definition's rows registered once and
// their ids kept, the still and movie searches, the registration records and times.
#include <cstring>
#include <string>

#include "avindex/agent/tests/avi_editor_case.h"

namespace edit_profiles_test {

// A row is a head of 11 words followed by its profile block. Of the head, the low byte of word 0
// tells a still (0) from a movie, word 2 is the format, and the other words hold the attributes
// that a movie search compares.
constexpr uint32_t kHeadWords = 11;

class AviEditProfiles : public AviEditorCase {
protected:
    uint16_t records() {
        uint16_t n = 0;
        EXPECT_EQ(avi_sdk_GetProfileDataCount(&owner_, info_, &n), 0u);
        return n;
    }
    // Ids count from 1 and list positions from 0, so id 1 is read at position 0. Do not pass 0: id
    // - 1u would wrap to 0xFFFFFFFF, which is why the tests check an id before reading its record.
    avi_ProfileRecord record(uint16_t id) {
        avi_ProfileRecord r{};
        EXPECT_EQ(avi_sdk_GetProfileDataList(&owner_, info_, id - 1u, 1, &r), 0u) << id;
        return r;
    }
    // The block as the row defines it, from word 11 on, to be compared with what the index holds.
    // The copy covers the whole words array, so r needs no initial value.
    static avi_ProfileRecord block(const CS_AviProfDef* row) {
        avi_ProfileRecord r;
        std::memcpy(r.words, &row->words[kHeadWords], sizeof r.words);
        return r;
    }
    // An id of 0 means that the row has no default. The odd starting value makes a call that
    // succeeds without writing stand out from both 0 and a real id.
    uint16_t defaultId(uint32_t row) {
        uint16_t id = 0xBEEF;
        EXPECT_EQ(avi_edit_GetDefaultProfileIndex(editor_, row, &id), 0u);
        return id;
    }
    // The description that the row answers to.
    avi_MovieDescription movie(uint32_t row) {
        const CS_AviProfDef* def = setDef_.GetProfDef(row);
        avi_MovieDescription d{};
        // Words 0 and 2 are left out: they are the kind and the format, and a search is given the
        // format as an argument of its own. Attribute 1 thus comes from word 3, and attributes[8]
        // stays 0.
        const uint32_t words[8] = {1, 3, 4, 5, 6, 7, 8, 9};
        for (uint32_t i = 0; i < 8; ++i) d.attributes[i] = def->words[words[i]];
        d.attributeByte = static_cast<uint8_t>(def->words[10]);
        return d;
    }
};

// The last argument of the registration chooses the path: 1 stores the block unchanged and notes
// its id as the row's default, 0 stores a variant and notes it in the editor's table of other
// profiles. Both append to the index, so ids simply run on from the record count.
TEST_F(AviEditProfiles, ARowIsRegisteredOnceAsItsDefaultAndOtherwiseWithItsFlagInvertedBesideIt) {
    uint16_t id = 0;
    ASSERT_EQ(avi_edit_AddProfileData(editor_, 3, &id, 1), 0u);
    EXPECT_EQ(id, 1u);
    EXPECT_EQ(defaultId(3), 1u);
    EXPECT_EQ(record(1).words[6], block(setDef_.GetProfDef(3)).words[6]) << "the default keeps the flag word";
    EXPECT_EQ(std::memcmp(record(1).words, block(setDef_.GetProfDef(3)).words, 96), 0);

    ASSERT_EQ(avi_edit_AddProfileData(editor_, 3, &id, 0), 0u);
    EXPECT_EQ(id, 2u) << "the id is the former count plus one";
    EXPECT_EQ(defaultId(3), 1u) << "the default stays";
    avi_ProfileRecord expected = block(setDef_.GetProfDef(3));
    // The variant differs from the row in this one bit, so flipping it in the expected block and
    // comparing all 96 bytes also proves that nothing else changed.
    expected.words[6] ^= 0x10;
    EXPECT_EQ(std::memcmp(record(2).words, expected.words, 96), 0) << "bit 0x10 of the word at byte 24 inverted";
    // Two records are in the index by now, but the default one does not count here.
    EXPECT_EQ(editor_->extProfileCount, 1u);
    EXPECT_EQ(editor_->extProfileData[0].id, 2u);
    EXPECT_EQ(std::memcmp(editor_->extProfileData[0].data, expected.words, 96), 0);

    // With 32 others kept, one more still goes into the index with its id.
    for (uint32_t i = 1; i < 32; ++i) ASSERT_EQ(avi_edit_AddProfileData(editor_, 0, &id, 0), 0u) << i;
    // The row 3 variant and the 31 stills of the loop make 32, with ids 2 to 33. The next one gets
    // id 34 from the index's count, while the last slot of the table still holds 33.
    EXPECT_EQ(editor_->extProfileCount, 32u);
    ASSERT_EQ(avi_edit_AddProfileData(editor_, 0, &id, 0), 0u);
    EXPECT_EQ(id, 34u);
    EXPECT_EQ(records(), 34u);
    EXPECT_EQ(editor_->extProfileCount, 32u) << "the table of the others is full";
    EXPECT_EQ(editor_->extProfileData[31].id, 33u);

    // Clearing forgets the editor's defaults and its other profiles, slots included, but not the
    // index's records. A later registration therefore goes on from 34.
    ASSERT_EQ(avi_edit_ClearProfileIndex(editor_), 0u);
    EXPECT_EQ(defaultId(3), 0u);
    EXPECT_EQ(editor_->extProfileCount, 0u);
    EXPECT_EQ(editor_->extProfileData[0].id, 0u);
    EXPECT_EQ(records(), 34u) << "the index keeps its records";
}

TEST_F(AviEditProfiles, RegistrationRefusesARowPastTheTableAnIndexWithoutProfileEntryAndNoEditor) {
    // Starts at 7 so that the 0 expected after the first refusal can only have been written by the
    // call.
    uint16_t id = 7;
    EXPECT_EQ(avi_edit_AddProfileData(editor_, 45, &id, 1), AVI_ERR_INTERNAL);
    EXPECT_EQ(id, 0u);
    EXPECT_EQ(avi_edit_AddProfileData(nullptr, 0, &id, 1), AVI_ERR_INTERNAL);
    EXPECT_EQ(avi_edit_AddProfileData(editor_, 0, nullptr, 1), AVI_ERR_INTERNAL);
    EXPECT_EQ(avi_edit_GetDefaultProfileIndex(editor_, 45, &id), AVI_ERR_INTERNAL);
    EXPECT_EQ(avi_edit_GetDefaultProfileIndex(nullptr, 0, &id), AVI_ERR_INTERNAL);
    EXPECT_EQ(avi_edit_SetDefaultProfileIndex(editor_, 45, 1), AVI_ERR_INTERNAL);
    EXPECT_EQ(avi_edit_SetDefaultProfileIndex(nullptr, 0, 1), AVI_ERR_INTERNAL);
    EXPECT_EQ(avi_edit_ClearProfileIndex(nullptr), AVI_ERR_INTERNAL);
    // Row 44 is the last one accepted. The id is stored without being looked up: 9 is taken
    // although the index holds no record at this point.
    ASSERT_EQ(avi_edit_SetDefaultProfileIndex(editor_, 44, 9), 0u);
    EXPECT_EQ(defaultId(44), 9u);

    // The editor takes the profile table's entry from its cache, while records() uses the
    // fixture's info_. The cached entry can thus be spoiled here and the real table still counted
    // at the end.
    avi_cache_SetProfileInfo(editor_->values.pEntryCache, 0);
    EXPECT_EQ(avi_edit_AddProfileData(editor_, 0, &id, 1), AVI_ERR_UNEXPECTED);
    avi_cache_SetProfileInfo(editor_->values.pEntryCache, info_ + 1000);
    EXPECT_NE(avi_edit_AddProfileData(editor_, 0, &id, 1), 0u) << "an entry that is no profile table";
    // A failed registration must not leave a default behind, or later calls would hand out an id
    // that has no record.
    EXPECT_EQ(defaultId(0), 0u);
    avi_cache_SetProfileInfo(editor_->values.pEntryCache, info_);
    EXPECT_EQ(records(), 0u) << "nothing was added";
}

// Width and height must both match a still row in that order: 4320x3240 is row 0, but 3240x4320
// finds nothing. Four of the seven cases match, which gives the four records counted after the
// loop.
TEST_F(AviEditProfiles, AStillTakesTheRowOfItsDimensionsAndItsFileName) {
    struct {
        uint32_t width, height;
        uint32_t row;  // 99: none
    } cases[] = {
        {4320, 3240, 0}, {640, 480, 5}, {4000, 2250, 6}, {4912, 1080, 14}, {3240, 4320, 99}, {1440, 1080, 99},
        {0, 0, 99},
    };
    for (const auto& c : cases) {
        const avi_StillDescription still{c.width, c.height, 0x123456789ull};
        avi_ContentRegInfo info;
        // The filler makes the zeros expected below prove that the call wrote those fields.
        std::memset(&info, 0x5A, sizeof info);
        // The first byte of the name is the root code and the rest the relative name. The literal
        // is in two pieces because a hex escape takes in the digits after it: "\x02100" would be
        // read as one character.
        const uint32_t r = avi_edit_MakeStillRegInfo(editor_, &still, "\x02" "100MSDCF/DSC00001.JPG", &info);
        if (c.row == 99) {
            EXPECT_EQ(r, AVI_ERR_RANGE) << c.width << "x" << c.height;
            continue;
        }
        ASSERT_EQ(r, 0u) << c.width << "x" << c.height;
        EXPECT_EQ(info.kind, 0u);
        EXPECT_EQ(info.regType, 0u);
        EXPECT_EQ(info.rootCode, 2u);
        EXPECT_STREQ(info.relName, "100MSDCF/DSC00001.JPG");
        EXPECT_EQ(info.duration, 0u);
        EXPECT_EQ(info.seamless, 0u);
        EXPECT_EQ(info.dataSize, 0x123456789ull);
        // Has to come before record(), which cannot take id 0.
        EXPECT_NE(info.profileId, 0u);
        EXPECT_EQ(defaultId(c.row), info.profileId) << "registered as the row's default";
        EXPECT_EQ(std::memcmp(record(info.profileId).words, block(setDef_.GetProfDef(c.row)).words, 96), 0);
    }
    EXPECT_EQ(records(), 4u);
    // The same dimensions again take the same id and add nothing.
    const avi_StillDescription still{640, 480, 1};
    avi_ContentRegInfo info{};
    ASSERT_EQ(avi_edit_MakeStillRegInfo(editor_, &still, "\x02" "X", &info), 0u);
    EXPECT_EQ(info.profileId, defaultId(5));
    EXPECT_EQ(records(), 4u);
    // A name of 22 characters fills the field without a terminator; longer ones are cut;
    // an empty file name leaves no name.
    ASSERT_EQ(avi_edit_MakeStillRegInfo(editor_, &still, "\x02" "ABCDEFGHIJKLMNOPQRSTUVWXYZ", &info), 0u);
    // Built with an explicit size because a full field has no terminator, so reading it as a C
    // string would run past its end. Of the 26 letters, A to V are kept.
    EXPECT_EQ(std::string(info.relName, sizeof info.relName), "ABCDEFGHIJKLMNOPQRSTUV");
    ASSERT_EQ(avi_edit_MakeStillRegInfo(editor_, &still, "", &info), 0u);
    EXPECT_EQ(info.rootCode, 0u);
    // info still holds the letters of the call before, so this also shows that the whole field is
    // cleared and not just its first byte.
    EXPECT_EQ(std::string(info.relName, sizeof info.relName), std::string(sizeof info.relName, '\0'));
    EXPECT_EQ(avi_edit_MakeStillRegInfo(editor_, &still, nullptr, &info), AVI_ERR_INTERNAL);
    EXPECT_EQ(avi_edit_MakeStillRegInfo(editor_, nullptr, "\x02" "X", &info), AVI_ERR_INTERNAL);
}

TEST_F(AviEditProfiles, EachMovieRowIsFoundByItsAttributesAndFormatAndRegisteredOnce) {
    uint32_t movies = 0;
    for (uint32_t row = 0; row < setDef_.GetProfDefCount(); ++row) {
        // Still rows are found by their dimensions, not by this search.
        if ((setDef_.GetProfDef(row)->words[0] & 0xFF) == 0) continue;
        ++movies;
        const avi_MovieDescription d = movie(row);
        uint16_t id = 0, again = 0;
        ASSERT_EQ(avi_edit_FindMovieProfile(editor_, &d, setDef_.GetProfDef(row)->words[2], &id), 0u) << row;
        // The search stops at the first row that fits. A new row with the attributes and format of
        // an earlier one would be shadowed by it and fail here.
        EXPECT_EQ(defaultId(row), id) << "row " << row << ": its own row is the first that matches";
        EXPECT_EQ(records(), movies);
        ASSERT_EQ(avi_edit_FindMovieProfile(editor_, &d, setDef_.GetProfDef(row)->words[2], &again), 0u);
        EXPECT_EQ(again, id);
        EXPECT_EQ(records(), movies) << "the second search adds no record";
    }
    // A fixed number, so that a loop that skipped rows by mistake does not pass unnoticed.
    EXPECT_EQ(movies, 30u);
    // Any word, the byte or the format differing: no row.
    for (uint32_t i = 0; i <= 9; ++i) {
        // Steps 0 to 7 change one attribute, step 8 the byte and step 9 the format. Every step
        // starts from a fresh copy of row 15, so that exactly one thing differs.
        avi_MovieDescription d = movie(15);
        uint32_t format = 1;
        if (i < 8)
            d.attributes[i] += 100;
        else if (i == 8)
            d.attributeByte = 9;
        else
            format = 3;
        uint16_t id = 5;
        EXPECT_EQ(avi_edit_FindMovieProfile(editor_, &d, format, &id), AVI_ERR_RANGE) << i;
        EXPECT_EQ(id, 0u);
    }
    avi_MovieDescription d = movie(15);
    d.attributes[8] = 12345;
    uint16_t id = 0;
    EXPECT_EQ(avi_edit_FindMovieProfile(editor_, &d, 1, &id), 0u) << "the ninth word is not compared";
    EXPECT_EQ(id, defaultId(15));
}

TEST_F(AviEditProfiles, AMovieRecordScalesItsDurationAndTypeTwoCarriesNoNameNorSeamlessFlag) {
    // The card's table has no row of the movie format 3: the record is built up to the search.
    struct {
        // Durations come in milliseconds and are scaled by timeScale / 1000. 47722 is the first
        // whose product with 90000 passes 32 bits, although its result, 4294980, fits: the product
        // must be wider than 32 bits. 47721859 * 90 is 4294967310, just over the largest value,
        // and saturates.
        uint32_t duration, timeScale, expected;
    } cases[] = {
        {1000, 90000, 90000}, {1, 90000, 90}, {0, 90000, 0}, {1234567, 1000, 1234567},
        {47722, 90000, 4294980}, {0xFFFFFFFF, 1000, 0xFFFFFFFF}, {0xFFFFFFFF, 90000, 0xFFFFFFFF},
        {47721859, 90000, 0xFFFFFFFF},
    };
    for (const auto& c : cases) {
        editor_->values.defaultValue = c.timeScale;
        avi_MovieDescription d = movie(15);
        d.duration = c.duration;
        d.seamless = 1;
        d.dataSize = 0x1'0000'0001ull;
        avi_ContentRegInfo info{};
        // The search for a profile fails, yet the other fields are already filled, so the scaling
        // can be checked in spite of the error. profileId stays 0.
        EXPECT_EQ(avi_edit_MakeMovieRegInfo(editor_, &d, "\x01" "PRG001.MOI", 0, &info), AVI_ERR_RANGE);
        EXPECT_EQ(info.duration, c.expected) << c.duration << " at " << c.timeScale;
        EXPECT_EQ(info.kind, 1u);
        EXPECT_EQ(info.rootCode, 1u);
        EXPECT_STREQ(info.relName, "PRG001.MOI");
        EXPECT_EQ(info.seamless, 1u);
        EXPECT_EQ(info.dataSize, 0x1'0000'0001ull);
        EXPECT_EQ(info.profileId, 0u);
    }
    avi_MovieDescription d = movie(15);
    d.seamless = 1;
    avi_ContentRegInfo info{};
    EXPECT_EQ(avi_edit_MakeMovieRegInfo(editor_, &d, nullptr, 2, &info), AVI_ERR_RANGE) << "type 2 reads no name";
    EXPECT_EQ(info.regType, 2u);
    EXPECT_EQ(info.rootCode, 0u);
    EXPECT_EQ(info.relName[0], '\0');
    EXPECT_EQ(info.seamless, 0u);
    // The same null name that type 2 accepts is an error for type 0, and is reported before any
    // search.
    EXPECT_EQ(avi_edit_MakeMovieRegInfo(editor_, &d, nullptr, 0, &info), AVI_ERR_INTERNAL);
    EXPECT_EQ(records(), 0u);
}

TEST_F(AviEditProfiles, RegistrationTimesAreTheLocalTimesLessTheirZonesAndTheFileTimesAsTheyStand) {
    // Seconds count from the start of 1972, and zones are in minutes east. Registration and
    // content times have their zone subtracted: 86400 - 3600 is 82800, and 10 + 5400 is 5410. The
    // start of 1980 is 2922 days on, or 252460800.
    const avi_DateTime day2{60, 1972, 1, 2, 0, 0, 0};      // 86400 local, an hour east
    const avi_DateTime west{-90, 1972, 1, 1, 0, 0, 10};    // 10 local, an hour and a half west
    const avi_DateTime none{-32768, 1972, 1, 1, 1, 0, 0};  // no zone: 3600
    const avi_DateTime own{0x7FFF, 1980, 1, 1, 0, 0, 0};   // the index's own zone: not shifted
    const avi_DateTime bad{0, 1972, 13, 1, 0, 0, 0};
    // The zone that is kept is that of the content's creation: -90 in the first case, where the
    // registration has 60, and -32768 in the second, where the file dates have 0x7FFF.
    struct {
        const char* what;
        avi_ContentDateTimes in;
        uint32_t result;
        avi_ContentTimes out;
    } cases[] = {
        {"zones", {day2, west, day2, west, none}, 0, {82800, 5410, 3600, 10, 86400, -90}},
        {"no zone and the index's", {none, own, own, none, own}, 0, {3600, 3600, 252460800, 252460800, 252460800, -32768}},
        {"a bad file date", {day2, day2, bad, day2, day2}, AVI_LIB_ERR_DATE_TIME, {}},
        {"a bad registration date", {bad, day2, day2, day2, day2}, AVI_LIB_ERR_DATE_TIME, {}},
    };
    for (const auto& c : cases) {
        avi_ContentTimes t;
        std::memset(&t, 0x5A, sizeof t);
        ASSERT_EQ(avi_edit_MakeContentTimes(editor_, &c.in, &t), c.result) << c.what;
        // After a bad date the contents of t are not looked at. The file dates are checked as
        // well, although they are not shifted.
        if (c.result != 0) continue;
        EXPECT_EQ(t.registerTime, c.out.registerTime) << c.what;
        EXPECT_EQ(t.contentCreationTime, c.out.contentCreationTime) << c.what;
        EXPECT_EQ(t.contentModificationTime, c.out.contentModificationTime) << c.what;
        EXPECT_EQ(t.fileCreationTime, c.out.fileCreationTime) << c.what;
        EXPECT_EQ(t.fileModificationTime, c.out.fileModificationTime) << c.what;
        EXPECT_EQ(t.timeZone, c.out.timeZone) << c.what;
        // The same date-times passed apart give the same times.
        const avi_DateTime content[2] = {c.in.contentCreation, c.in.contentModification};
        avi_ContentTimes apart{};
        // This form works without an editor. The content dates go in as a pair, creation first.
        ASSERT_EQ(avi_edit_MakeTimes(nullptr, &c.in.registration, content, &c.in.fileCreation, &c.in.fileModification,
                                     &apart),
                  0u);
        EXPECT_EQ(apart.registerTime, t.registerTime) << c.what;
        EXPECT_EQ(apart.contentCreationTime, t.contentCreationTime) << c.what;
        EXPECT_EQ(apart.contentModificationTime, t.contentModificationTime) << c.what;
        EXPECT_EQ(apart.fileCreationTime, t.fileCreationTime) << c.what;
        EXPECT_EQ(apart.fileModificationTime, t.fileModificationTime) << c.what;
        EXPECT_EQ(apart.timeZone, t.timeZone) << c.what;
    }
    avi_ContentTimes t{};
    EXPECT_EQ(avi_edit_MakeContentTimes(editor_, nullptr, &t), AVI_ERR_INTERNAL);
    EXPECT_EQ(avi_edit_MakeContentTimes(editor_, &cases[0].in, nullptr), AVI_ERR_INTERNAL);
}

TEST_F(AviEditProfiles, ProfileZeroIsNoProfileAndReadsNothing) {
    // The 9s show that all four outputs are set to 0. Id 0 counts as success here, unlike a null
    // output or a null editor, which are errors even for it.
    uint8_t valid = 9;
    uint32_t a = 9, b = 9, aspect = 9;
    EXPECT_EQ(avi_edit_GetProfileData(editor_, 0, &valid, &a, &b, &aspect), 0u);
    EXPECT_EQ(valid, 0u);
    EXPECT_EQ(a, 0u);
    EXPECT_EQ(b, 0u);
    EXPECT_EQ(aspect, 0u);
    EXPECT_EQ(avi_edit_GetProfileData(editor_, 0, nullptr, &a, &b, &aspect), AVI_ERR_INTERNAL);
    EXPECT_EQ(avi_edit_GetProfileData(nullptr, 0, &valid, &a, &b, &aspect), AVI_ERR_INTERNAL);
}

}  // namespace edit_profiles_test
