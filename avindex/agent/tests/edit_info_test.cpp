// The editor's content information on a sandbox index: zones and dates read back as local
// date-times, the registration time, durations in milliseconds, the profile's fields, the
// content information and summary of registered contents, file names and their paths on
// the medium, and what the file system says of a content's file.
#include <filesystem>
#include <fstream>
#include <string>

#include "avindex/agent/tests/avi_content_case.h"

namespace edit_info_test {

class AviEditInfo : public AviContentCase {
protected:
    qmf_AviEntryId dateFolder() { return avi_cache_GetLastDateFolder(editor_->values.pEntryCache, 0); }
    // The first movie profile of the set definition with a frame rate, registered: its id and
    // its rate.
    uint16_t movieProfile(uint32_t* rate) {
        for (uint32_t row = 0; row < AVI_EDIT_PROFILE_DEFS; ++row) {
            uint16_t id = 0;
            EXPECT_EQ(avi_edit_AddProfileData(editor_, row, &id, 1), 0u);
            avi_ProfileRecord record{};
            EXPECT_EQ(avi_common_GetProfileRecord(&owner_, editor_->values.pEntryCache, editor_->head.setDef,
                                                  editor_->defaultProfileIndex, editor_->extProfileData,
                                                  editor_->extProfileCount, editor_->log, id, &record),
                      0u);
            if (record.words[9] >= 16) {
                *rate = record.words[9];
                return id;
            }
        }
        ADD_FAILURE() << "no movie profile with a rate";
        return 0;
    }
};

TEST_F(AviEditInfo, StoredZonesReadAsTheEntrysOffsetOrTheDefault) {
    const qmf_AviEntryId content = add(0, 5, 0);  // 12:00:00 local at +9:00
    struct {
        bool stored;
        uint16_t code;
        int16_t offset;
        uint8_t hour;
    } cases[] = {
        {true, 540, 540, 12},
        {true, 60, 60, 4},          // 03:00 UTC at +1:00
        {true, 0x8000, 0, 3},       // no offset: UTC, td 0
        {true, 0x7FFF, 120, 5},     // the index's default
        {false, 0, 120, 5},         // none stored: the default as well
        {true, uint16_t(-300), -300, 22},
    };
    editor_->values.defaultTzOffset = 120;
    for (const auto& c : cases) {
        if (c.stored)
            ASSERT_EQ(qmf_AviApi_SetEntryUserCode(index(), content, c.code), 0u);
        else
            ASSERT_EQ(qmf_AviApi_DeleteEntryUserCode(index(), content), 0u);
        int16_t offset = 1;
        ASSERT_EQ(avi_edit_GetEntryTimeZone(editor_, content, &offset), 0u) << c.code;
        EXPECT_EQ(offset, c.offset) << c.code;
        avi_DateTime dates[2] = {};
        ASSERT_EQ(avi_edit_GetContentDates(editor_, content, dates), 0u);
        for (const avi_DateTime& d : dates) {
            EXPECT_EQ(d.td, c.offset) << c.code;
            EXPECT_EQ(d.hour, c.hour) << c.code;
            EXPECT_EQ(d.minute, 0u);
        }
    }
    EXPECT_NE(avi_edit_GetContentDates(editor_, 0xFFFFFF, nullptr), 0u);
}

TEST_F(AviEditInfo, TheLocalRegistrationTimeCountsAMissingOffsetAsNone) {
    add(0, 5, 0);
    const qmf_AviEntryId folder = dateFolder();
    uint32_t utc = 0;
    ASSERT_EQ(qmf_AviApi_GetFolderCreationTime(index(), folder, &utc), 0u);
    editor_->values.defaultTzOffset = 120;
    struct {
        bool stored;
        uint16_t code;
        int64_t shift;
    } cases[] = {{true, 540, 540 * 60}, {true, 0x8000, 0}, {true, 0x7FFF, 120 * 60}, {false, 0, 0},
                 {true, uint16_t(-60), -3600}};
    for (const auto& c : cases) {
        if (c.stored)
            ASSERT_EQ(qmf_AviApi_SetEntryUserCode(index(), folder, c.code), 0u);
        else
            ASSERT_EQ(qmf_AviApi_DeleteEntryUserCode(index(), folder), 0u);
        uint32_t seconds = 1;
        ASSERT_EQ(avi_edit_GetLocalRegisterTime(editor_, folder, &seconds), 0u) << c.code;
        EXPECT_EQ(seconds, uint32_t(utc + c.shift)) << c.code;
    }
    // clamped at the ends of the index's time
    ASSERT_EQ(qmf_AviApi_SetFolderCreationTime(index(), folder, 100), 0u);
    uint32_t seconds = 1;
    ASSERT_EQ(avi_edit_GetLocalRegisterTime(editor_, folder, &seconds), 0u);
    EXPECT_EQ(seconds, 0u);
    ASSERT_EQ(qmf_AviApi_SetEntryUserCode(index(), folder, 540), 0u);
    ASSERT_EQ(qmf_AviApi_SetFolderCreationTime(index(), folder, 0xFFFFFF00u), 0u);
    ASSERT_EQ(avi_edit_GetLocalRegisterTime(editor_, folder, &seconds), 0u);
    EXPECT_EQ(seconds, 0xFFFFFFFFu);
}

TEST_F(AviEditInfo, DurationsInMillisecondsSaturateAndAZeroScaleGivesNone) {
    const qmf_AviEntryId content = add(1, 5, 0, "PRG001.MOD");
    struct {
        uint32_t stored, scale;
        uint32_t milliseconds;
        uint8_t overflow;
    } cases[] = {
        {90000, 90000, 1000, 0},  {45, 90000, 0, 0},        {0xFFFFFFFF, 90000, 47721858, 0},
        {4294968, 1, 0xFFFFFFFF, 1},                           // past 32 bits
        {4294967, 1, 4294967000u, 0}, {1234, 0, 0, 0},        // no scale: no duration, no error
    };
    for (const auto& c : cases) {
        ASSERT_EQ(qmf_AviApi_SetContentWord32(index(), content, c.stored), 0u);
        editor_->values.defaultValue = c.scale;
        uint32_t ms = 1;
        uint8_t overflow = 9;
        ASSERT_EQ(avi_edit_GetContentDuration(editor_, content, &ms, &overflow), 0u) << c.stored;
        EXPECT_EQ(ms, c.milliseconds) << c.stored << " / " << c.scale;
        EXPECT_EQ(overflow, c.overflow) << c.stored;
    }
}

TEST_F(AviEditInfo, TheContentInformationOfAStillAndAMovieWithScenes) {
    const avi_StillDescription still{640, 480, 0x200000123ull};
    avi_ContentRegInfo reg{};
    ASSERT_EQ(avi_edit_MakeStillRegInfo(editor_, &still, "\x02" "100MSDCF/DSC00001.JPG", &reg), 0u);
    const qmf_AviEntryId picture = add(0, 5, 7, "100MSDCF/DSC00001.JPG", 0, reg.profileId);
    uint8_t hasChildren = 9;
    uint32_t children = 9;
    avi_ContentFileName name{};
    avi_ContentInfo info{};
    info.aspect = 7;
    ASSERT_EQ(avi_edit_GetContentInfo(editor_, picture, &hasChildren, &children, &name, &info), 0u);
    EXPECT_EQ(hasChildren, 0u);
    EXPECT_EQ(children, 0u);
    EXPECT_EQ(name.rootCode, 2u);
    EXPECT_STREQ(name.relName, "100MSDCF/DSC00001.JPG");
    EXPECT_EQ(info.dataSize, 0x100000200ull);
    EXPECT_EQ(info.creationDate.td, 540);
    EXPECT_EQ(info.creationDate.hour, 12u);
    EXPECT_EQ(info.creationDate.second, 7u);
    EXPECT_EQ(info.modificationDate.day, 5u);
    EXPECT_EQ(info.fileDate1.td, 0) << "the file's times without offset";
    EXPECT_EQ(info.fileDate1.hour, 11u) << "its creation";
    EXPECT_EQ(info.fileDate2.hour, 10u) << "its modification";
    EXPECT_EQ(info.fileDate2.second, 7u);
    EXPECT_EQ(info.profileValid, 1u);
    EXPECT_EQ(info.width, 640u);
    EXPECT_EQ(info.height, 480u);
    EXPECT_EQ(info.aspect, 0u) << "4:3";
    EXPECT_EQ(info.frameDurationValid, 0u) << "a still's profile has no frame rate";
    EXPECT_EQ(info.durationMs, 0u);

    // a movie with a frame rate and scenes; a profile-less content keeps the caller's aspect
    uint32_t rate = 0;
    const uint16_t profile = movieProfile(&rate);
    const qmf_AviEntryId movie = add(1, 5, 8, "PRG001.MOD", 180000, profile);
    scenes(movie, 2);
    ASSERT_EQ(avi_edit_GetContentInfo(editor_, movie, &hasChildren, &children, &name, &info), 0u);
    EXPECT_EQ(hasChildren, 1u);
    EXPECT_EQ(children, 2u);
    EXPECT_EQ(name.rootCode, 1u);
    EXPECT_STREQ(name.relName, "PRG001.MOD");
    EXPECT_EQ(info.durationMs, 2000u);
    EXPECT_EQ(info.frameDurationValid, 1u);
    EXPECT_EQ(info.frameDuration, 368640000u / (rate / 16));
    avi_ContentSummary summary{};
    summary.aspect = 7;
    ASSERT_EQ(avi_edit_GetEntrySummary(editor_, movie, &summary), 0u);
    EXPECT_EQ(summary.durationMs, 2000u);
    EXPECT_EQ(summary.frameDuration, info.frameDuration);
    EXPECT_EQ(summary.creationDate.second, 8u);
    EXPECT_EQ(summary.width, info.width);
    EXPECT_EQ(summary.aspect, info.aspect);

    const qmf_AviEntryId plain = add(1, 5, 9, "PRG002.MOD");
    summary.aspect = 7;
    summary.profileValid = summary.frameDurationValid = 9;
    ASSERT_EQ(avi_edit_GetEntrySummary(editor_, plain, &summary), 0u);
    EXPECT_EQ(summary.profileValid, 0u);
    EXPECT_EQ(summary.width, 0u);
    EXPECT_EQ(summary.frameDurationValid, 0u);
    EXPECT_EQ(summary.frameDuration, 0u);
    EXPECT_EQ(summary.aspect, 7u) << "left as it was";
    EXPECT_EQ(summary.durationMs, 1000u);

    // an AVCHD content has no scenes of its own and no file name
    const qmf_AviEntryId clip = add(2, 5, 10);
    ASSERT_EQ(avi_edit_GetContentInfo(editor_, clip, &hasChildren, &children, &name, &info), 0u);
    EXPECT_EQ(children, 0u);
    EXPECT_EQ(name.rootCode, 0u);
    EXPECT_STREQ(name.relName, "");

    // a failing step ends the call: a folder is no content
    EXPECT_NE(avi_edit_GetContentInfo(editor_, dateFolder(), &hasChildren, &children, &name, &info), 0u);
    uint8_t valid = 9;
    uint32_t value = 9;
    ASSERT_EQ(avi_edit_GetFrameDuration(editor_, 0, &valid, &value), 0u);
    EXPECT_EQ(valid, 0u);
    EXPECT_EQ(value, 0u);
    EXPECT_NE(avi_edit_GetFrameDuration(editor_, 999, &valid, &value), 0u) << "no such profile";
}

TEST_F(AviEditInfo, PathsAreThePrefixTheRootFolderAndTheNameWithTheSeparator) {
    std::strcpy(editor_->head.prefix, "/mnt/card");
    editor_->head.separator = '\\';
    struct {
        uint8_t code;
        const char* name;
        uint32_t length;
        uint32_t result;
        const char* path;
    } cases[] = {
        {2, "100ABCDE/DSC00001.JPG", 100, 0, "\\mnt\\card\\DCIM\\100ABCDE\\DSC00001.JPG"},
        {2, "100ABCDE/DSC00001.JPG", 37, 0, "\\mnt\\card\\DCIM\\100ABCDE\\DSC00001.JPG"},
        {2, "100ABCDE/DSC00001.JPG", 36, 4127, ""},  // 9 + 4 + 21 + 3 needed
        {2, "100ABCDE/DSC00001.JPG", 30, 4127, ""},
        {1, "PRG001.MOD", 100, 0, "\\mnt\\card\\MP_ROOT\\PRG001.MOD"},
        {255, "PRG001.MOD", 100, 0, ""},  // no file
        {0, "", 100, 0, ""},
        {7, "PRG001.MOD", 100, 4119, ""},  // no such root folder
        {0, "PRG001.MOD", 100, 4119, ""},
        // a name of the index that would leave its root folder is not as expected
        {2, "../MISC/X.JPG", 100, 4104, ""},
        {2, "100ABCDE/../../X.JPG", 100, 4104, ""},
        {2, "100ABCDE\\..", 100, 4104, ""},
        {2, "100ABCDE/..X/...JPG", 100, 0, "\\mnt\\card\\DCIM\\100ABCDE\\..X\\...JPG"},
    };
    for (const auto& c : cases) {
        avi_ContentFileName name{};
        name.rootCode = c.code;
        std::strcpy(name.relName, c.name);
        char path[100];
        std::memset(path, 'x', sizeof path);
        EXPECT_EQ(avi_edit_MakeContentPath(editor_, &name, c.length, path), c.result) << c.code << " " << c.length;
        EXPECT_STREQ(path, c.path) << c.code << " " << c.length;
    }
    // a name filling its field without a terminator is cut at the field
    avi_ContentFileName full{};
    full.rootCode = 2;
    std::memset(full.relName, 'A', sizeof full.relName);
    char path[100];
    ASSERT_EQ(avi_edit_MakeContentPath(editor_, &full, sizeof path, path), 0u);
    EXPECT_EQ(std::string(path), "\\mnt\\card\\DCIM\\" + std::string(AVI_FILE_NAME_SIZE, 'A'));

    struct {
        uint8_t codeA;
        const char* a;
        uint8_t codeB;
        const char* b;
        uint32_t same;
    } names[] = {{2, "100/A.JPG", 2, "100/A.JPG", 1}, {2, "100/A.JPG", 1, "100/A.JPG", 0},
                 {2, "100/A.JPG", 2, "100/B.JPG", 0}, {0, "", 0, "", 1}};
    for (const auto& n : names) {
        avi_ContentFileName a{}, b{};
        a.rootCode = n.codeA;
        b.rootCode = n.codeB;
        std::strcpy(a.relName, n.a);
        std::strcpy(b.relName, n.b);
        EXPECT_EQ(avi_edit_IsSameFileName(&a, &b), n.same) << n.a << " " << n.b;
    }
    EXPECT_EQ(avi_edit_IsSameFileName(nullptr, &full), 0u);
}

TEST_F(AviEditInfo, TheFileInformationIsWhatTheMediumSaysOfTheContentsFile) {
    // a medium's root short enough for the prefix, removed however the case ends
    const std::string medium = "/aviinfo";
    struct Removed {
        std::string path;
        ~Removed() {
            std::error_code ec;
            std::filesystem::remove_all(sys::host_path(path), ec);
        }
    } removed{medium};
    const std::string file = sys::host_path(medium + "/DCIM/100MSDCF/DSC00001.JPG", true);
    std::ofstream(file).close();
    std::filesystem::resize_file(file, 5000);
    std::strcpy(editor_->head.prefix, medium.c_str());
    const qmf_AviEntryId there = add(0, 5, 0, "100MSDCF/DSC00001.JPG");
    const qmf_AviEntryId gone = add(0, 5, 1, "100MSDCF/DSC00002.JPG");
    avi_ContentFileInfo info{9, 0xCAFE, 9};
    ASSERT_EQ(avi_edit_GetContentFileInfo(editor_, there, &info), 0u);
    EXPECT_EQ(info.fileSize, 5000u);
    EXPECT_EQ(info.attributeFlag, 0u) << "not read-only";
    EXPECT_EQ(info.callerWord, 0xCAFEu) << "the caller's word left";
    ASSERT_EQ(avi_edit_GetContentFileInfo(editor_, gone, &info), 0u);
    EXPECT_EQ(info.fileSize, 0u) << "no file";
    EXPECT_EQ(avi_edit_GetContentFileInfo(editor_, there, nullptr), 4114u);
}

TEST_F(AviEditInfo, NullArgumentsGiveTheInternalFailure) {
    int16_t zone = 0;
    uint32_t n = 0;
    uint8_t flag = 0;
    avi_DateTime dates[2];
    avi_ContentFileName name{};
    avi_ContentInfo info{};
    avi_ContentSummary summary{};
    char path[8];
    EXPECT_EQ(avi_edit_GetEntryTimeZone(nullptr, 1, &zone), 4114u);
    EXPECT_EQ(avi_edit_GetLocalRegisterTime(editor_, 1, nullptr), 4114u);
    EXPECT_EQ(avi_edit_GetContentDates(nullptr, 1, dates), 4114u);
    EXPECT_EQ(avi_edit_GetContentDuration(editor_, 1, &n, nullptr), 4114u);
    EXPECT_EQ(avi_edit_GetFrameDuration(nullptr, 1, &flag, &n), 4114u);
    EXPECT_EQ(avi_edit_GetContentFileName(editor_, 1, nullptr), 4114u);
    EXPECT_EQ(avi_edit_GetContentInfo(editor_, 1, &flag, &n, &name, nullptr), 4114u);
    EXPECT_EQ(avi_edit_GetEntrySummary(nullptr, 1, &summary), 4114u);
    EXPECT_EQ(avi_edit_MakeContentPath(editor_, &name, 0, path), 4114u);
    EXPECT_EQ(avi_edit_GetContentFileInfo(nullptr, 1, nullptr), 4114u);
    (void)info;
}

}  // namespace edit_info_test
