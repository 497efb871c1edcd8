// The accessor's queries on the editor it makes itself, over an index created in the editor's
// index object and contents registered through the editor, with the stills' and movies' files
// in the accessor's medium folder of the sandbox: a date's count, first creation time and
// playing time, a still date's file sizes and access paths with a file missing among them, a
// content's access path and file state, the access paths before and after it, and a movie's
// member files.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "avindex/acsr/avi_acsr.h"
#include "avindex/acsr/tests/acsr_mgr_case.h"
#include "avindex/agent/avi_editor.h"
#include "avindex/lib/tests/avi_test_files.h"
#include "avindex/sdk/avi_sdk.h"

namespace {

// Fixture with two folders: the index lives in folder_ as a property file, while the contents'
// files go under kMedium, the prefix the accessor is given. Each test registers contents through
// the editor with add() or still() and then asks the accessor, so both sides work on the same
// index object. A position is a pair of date number and content number, both from 1, and each kind
// numbers its own dates.
class AviAcsrQueries : public AviFolderCase {
protected:
    void SetUp() override {
        AviFolderCase::SetUp();
        // A fatal failure inside Start only returns from Start; the macro makes it stop SetUp as
        // well.
        ASSERT_NO_FATAL_FAILURE(m_mgr.Start(false));
        acsr_ = new CS_AviAcsr;
        CS_AviAcsrInitParam p{};
        std::strcpy(p.prefix, kMedium);
        p.separator = '/';
        p.ownerId = 0x0613;
        for (uint8_t& f : p.contSupport) f = 1;
        p.deviceType = 3;
        p.editEntryCount = 64;
        ASSERT_EQ(acsr_->Init(&p), 0u);
        ASSERT_EQ(acsr_->NewEditor(nullptr), 0u);
        editor_ = avi_sdk_GetEngines(acsr_).editor;
        ASSERT_NE(editor_, nullptr);
        // the index created in the editor's index object, as reading it leaves the editor
        path_ = folder_ + "/AVIN0001.INP";
        // file_ stays open for the whole test, because the index is created over it; TearDown
        // closes it after the editor has gone.
        ASSERT_EQ(qmf_avi_FOpen(path_.c_str(), &file_, QMF_AVI_OPEN_CREATE), 0u);
        ASSERT_EQ(avi_sdk_CreateAVIndex(acsr_, &file_, "AVIN0001.INP", &format_, 0x7FFF, 32, 512, &area_, 1, 0), 0u);
        qmf_AviEntryId info = 0;
        // No index is read in this fixture, so what a read would leave in the editor is set by
        // hand: the registry entry's id goes to the entry cache, next to the two default values.
        ASSERT_EQ(qmf_AviApi_CreateRecordRegistry(index(), 1, &info), 0u);
        editor_->values.defaultValue = 90000;
        editor_->values.defaultTzOffset = 540;
        avi_cache_SetProfileInfo(editor_->values.pEntryCache, info);
        // a file manager over the case's folder with its property file, the editor's own kept
        mkdir("AVF_INFO");
        put("AVF_INFO/AVIN0001.INP", 512, "2009-03-05 00:00:00");
        state_.SetState(CS_AviFileState::NORMAL);
        ASSERT_EQ(avi_medium_NewMediumInfo(acsr_, &medium_, nullptr, AVI_MEDIUM_WRITABLE), 0u);
        // The pointer has to be saved before the next call, which writes the new manager into the
        // same field of the editor. Without the copy TearDown could not put the editor's own
        // manager back.
        editorsManager_ = editor_->head.pAviFileMan;
        ASSERT_EQ(avi_man_NewAviFileManager(acsr_, medium_, &state_, nullptr, folder_.c_str(), '/', "AVIN0001.INP",
                                            "AVIN0001.BNP", "AVIN0001.INT", &editor_->head.pAviFileMan),
                  0u);
    }
    void TearDown() override {
        if (editor_ != nullptr) {
            // Deletion runs in the reverse order of SetUp: the manager made there goes first,
            // while the medium and state it was given still exist, and the editor's own is put
            // back so that DeleteEditor finds the one NewEditor left.
            EXPECT_EQ(avi_man_DeleteAviFileManager(acsr_, &editor_->head.pAviFileMan), 0u);
            editor_->head.pAviFileMan = editorsManager_;
        }
        if (medium_ != nullptr) avi_medium_DeleteMediumInfo(acsr_, &medium_);
        if (acsr_ != nullptr) { EXPECT_EQ(acsr_->DeleteEditor(), 0u); }
        // Closed only after DeleteEditor, since the editor's index was created over this file.
        if (file_.handle != nullptr) qmf_avi_FClose(&file_);
        delete acsr_;
        m_mgr.Stop();
        std::error_code ec;
        // The error code overload does not throw, so a test that put no file on the medium, and so
        // may have no folder there, still ends normally.
        std::filesystem::remove_all(sys::host_path(kMedium), ec);
        AviFolderCase::TearDown();
    }
    qmf_AviIndex* index() { return editor_->head.aviHandle; }
    // A content of the kind registered on the day (March 2009, 12:00:second local at +9:00).
    qmf_AviEntryId add(uint32_t kind, uint8_t day, uint8_t second, const std::string& relName,
                       uint32_t duration = 90000) {
        avi_ContentRegInfo info{};
        info.kind = kind;
        // The root code picks the folder that comes between the prefix and relName in an access
        // path: 2 gives DCIM for stills, 1 gives MP_ROOT for movies.
        info.rootCode = kind == 0 ? 2 : 1;
        // info is zeroed and one byte is held back, so relName stays terminated even when the name
        // is cut.
        std::strncpy(info.relName, relName.c_str(), sizeof info.relName - 1);
        // Larger than 32 bits on purpose of the checks: cut to its low half it would read 0x200,
        // and the attribute test compares the full value.
        info.dataSize = 0x100000200ull;
        info.duration = duration;
        // The dates carry different hours, 12 local, 11 and 10, so a result taken from the wrong
        // one shows. The first creation time test expects hour 12 with a zone of 540 minutes,
        // which is +9:00.
        const avi_DateTime local{540, 2009, 3, day, 12, 0, second};
        const avi_DateTime fileCreated{0, 2009, 3, day, 11, 0, second};
        const avi_DateTime fileModified{0, 2009, 3, day, 10, 0, second};
        const avi_ContentDateTimes dates{local, fileCreated, fileModified, local, local};
        avi_ContentTimes times{};
        // EXPECT is used here because ASSERT returns without a value and cannot stand in a
        // function that returns the entry id. After a failure the id may therefore still be 0.
        EXPECT_EQ(avi_edit_MakeContentTimes(editor_, &dates, &times), 0u);
        qmf_AviEntryId content = 0;
        avi_ContentPosition id{};
        uint8_t created = 0;
        EXPECT_EQ(avi_edit_RegisterContent(editor_, &info, &local, &times, 0, &content, &id, &created), 0u);
        return content;
    }
    // A still of the day whose file is on the medium (of the size the index records) or not.
    qmf_AviEntryId still(uint8_t day, uint8_t second, const std::string& name, uint32_t size, bool onMedium) {
        const qmf_AviEntryId content = add(0, day, second, name);
        // The value passed is the still's file size, in spite of the call's name, and the
        // registered duration stays as it was: a still given 700 here reads back a length of 90000
        // in the access path test.
        EXPECT_EQ(qmf_AviApi_SetContentDuration(index(), content, 0, size), 0u);
        if (onMedium) onTheMedium("DCIM/" + name, size);
        return content;
    }
    void onTheMedium(const std::string& below, uint32_t size) {
        const std::string file = sys::host_path(std::string(kMedium) + "/" + below, true);
        // The stream only makes an empty file; resize_file then gives it the exact length, as the
        // queries look at the size and not at the bytes.
        std::ofstream(file).close();
        std::filesystem::resize_file(file, size);
    }
    static constexpr const char* kMedium = "/aviqueries";
    CS_AviAcsr* acsr_ = nullptr;
    avi_AVIndexEditor* editor_ = nullptr;
    CS_AviFileState state_;
    avi_MediumInfo* medium_ = nullptr;
    avi_AviFileManager* editorsManager_ = nullptr;
    qmf_AviFile file_{};
    std::string path_;
    const qmf_AviCreateParams format_{8192, 2, 266, 0x1234, 700000, 8000, 9};
    const qmf_AviAreaConfig area_{64 * 1024, 4, 16};
    avitest::AcsrMgrScope m_mgr;
};

TEST_F(AviAcsrQueries, ADatesCountFirstCreationTimeAndPlayingTime) {
    // Three stills on day 5 become still date 1 and the one on day 6 date 2. The movies of day 7
    // are movie date 1, not date 3, because the kinds are numbered apart.
    still(5, 3, "100MSDCF/DSC00001.JPG", 1001, true);
    still(5, 4, "100MSDCF/DSC00002.JPG", 1002, false);
    still(5, 5, "100MSDCF/DSC00003.JPG", 1003, true);
    still(6, 1, "100MSDCF/DSC00004.JPG", 1004, true);
    add(1, 7, 0, "100ANV01/MAH00001.MP4", 135000);
    add(1, 7, 1, "100ANV01/MAH00002.MP4", 180000);
    uint32_t count = 9;
    ASSERT_EQ(acsr_->GetDateContentsCount(0, 1, &count), 0u);
    EXPECT_EQ(count, 3u) << "the missing still counted too";
    ASSERT_EQ(acsr_->GetDateContentsCount(0, 2, &count), 0u);
    EXPECT_EQ(count, 1u);
    ASSERT_EQ(acsr_->GetDateContentsCount(1, 1, &count), 0u);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(acsr_->GetDateContentsCount(0, 3, &count), INT_ERCD_INVALID_PARAM) << "no third still date";
    EXPECT_EQ(count, 0u);

    CS_AviDateTime t{};
    // The earliest still of date 1 was registered with second 3, which is the value expected
    // below.
    ASSERT_EQ(acsr_->GetDateFirstCreationTime(0, 1, &t), 0u);
    EXPECT_EQ(t.timeZone, 540);
    EXPECT_EQ(t.year, 2009);
    EXPECT_EQ(t.month, 3);
    EXPECT_EQ(t.day, 5);
    EXPECT_EQ(t.hour, 12);
    EXPECT_EQ(t.second, 3);
    EXPECT_EQ(acsr_->GetDateFirstCreationTime(0, 3, &t), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(t.year, 0) << "cleared";

    uint32_t duration = 9, processed = 9;
    // Starts at content 1 and allows up to 10, of which two exist. Durations are kept in units of
    // 1/90000 s and returned in milliseconds: 135000 / 90 = 1500 and 180000 / 90 = 2000, together
    // 3500.
    ASSERT_EQ(acsr_->GetDateDurationTime(1, 0, 1, 1, 10, &duration, &processed), 0u);
    EXPECT_EQ(duration, 3500u) << "1.5 s and 2 s";
    EXPECT_EQ(processed, 2u);
    // Starting at content 2 with a limit of one leaves the first movie out, so only its 2000 ms
    // remain.
    ASSERT_EQ(acsr_->GetDateDurationTime(1, 0, 1, 2, 1, &duration, &processed), 0u);
    EXPECT_EQ(duration, 2000u);
    EXPECT_EQ(acsr_->GetDateDurationTime(1, 0, 2, 1, 1, &duration, &processed), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(duration, 0u);
    EXPECT_EQ(processed, 0u);
    EXPECT_NE(acsr_->GetDateDurationTime(1, 1, 7, 1, 1, &duration, &processed), 0u)
        << "no play list of movies in the index";
}

TEST_F(AviAcsrQueries, AStillDatesFileSizesAndAccessPathsLeaveOutTheMissingFile) {
    still(5, 1, "100MSDCF/DSC00001.JPG", 1001, true);
    still(5, 2, "100MSDCF/DSC00002.JPG", 1002, false);
    still(5, 3, "100MSDCF/DSC00003.JPG", 1003, true);
    uint32_t sizes[8] = {}, delivered = 9, run = 9, count = 9;
    // run counts the contents walked and delivered those whose file was found: three walked, two
    // delivered. The results are packed, so the third still's size lands in sizes[1] with no gap
    // for the missing one.
    ASSERT_EQ(acsr_->GetDateFileSizes(0, 1, 1, 8, sizes, &delivered, &run, &count), 0u);
    EXPECT_EQ(delivered, 2u);
    EXPECT_EQ(run, 3u);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(sizes[0], 1001u);
    EXPECT_EQ(sizes[1], 1003u);
    char storage[8][64] = {};
    char* paths[8];
    for (int i = 0; i < 8; ++i) paths[i] = storage[i];
    // Starting at content 2 walks the missing still and the third one, so run is 2, delivered is 1
    // and the only path is in the first slot.
    ASSERT_EQ(acsr_->GetDateAccessPaths(0, 1, 2, 8, 64, paths, &delivered, &run, &count), 0u);
    EXPECT_EQ(delivered, 1u);
    EXPECT_EQ(run, 2u);
    EXPECT_EQ(std::string(paths[0]), "/aviqueries/DCIM/100MSDCF/DSC00003.JPG");
    // The path needs 39 bytes with its terminator and gets 20. This query reports that as an
    // internal error, whereas GetAccessPath answers a short buffer with an invalid parameter.
    EXPECT_EQ(acsr_->GetDateAccessPaths(0, 1, 1, 1, 20, paths, &delivered, &run, &count), INT_ERCD_INTERNAL)
        << "a path buffer too short: the editor's fault, converted";
    EXPECT_EQ(acsr_->GetDateFileSizes(1, 1, 1, 8, sizes, &delivered, &run, &count), INT_ERCD_INVALID_PARAM)
        << "the stills' dates alone";
    EXPECT_EQ(delivered, 0u);
    EXPECT_EQ(acsr_->GetDateAccessPaths(1, 1, 1, 8, 64, paths, &delivered, &run, &count), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(acsr_->GetDateFileSizes(0, 2, 1, 8, sizes, &delivered, &run, &count), INT_ERCD_INVALID_PARAM)
        << "no second date";
}

TEST_F(AviAcsrQueries, AContentsAccessPathNamesItsFileOnTheMedium) {
    still(5, 1, "100MSDCF/DSC00001.JPG", 700, true);
    still(5, 2, "100MSDCF/DSC00002.JPG", 800, false);
    add(1, 7, 0, "100ANV01/MAH00001.MP4", 135000);
    onTheMedium("MP_ROOT/100ANV01/MAH00001.MP4", 5000);
    char path[64];
    uint32_t duration = 9, members = 9, state = 9;
    uint64_t length = 9;
    avi_ContentFileRecord file{};
    const CS_AviEntryPos first{1, 1}, second{1, 2}, third{1, 3};
    // The 1 after the buffer size asks for the file check, which fills state and file. State 0
    // means the file is there with the recorded size, 2 that it is missing. The length is the raw
    // 90000 and the duration the same time in milliseconds, 1000.
    ASSERT_EQ(acsr_->GetAccessPath(0, 0, &first, 0, sizeof path, 1, path, &duration, &length, &members, &state, &file),
              0u);
    EXPECT_EQ(std::string(path), "/aviqueries/DCIM/100MSDCF/DSC00001.JPG");
    EXPECT_EQ(duration, 1000u);
    EXPECT_EQ(length, 90000u);
    EXPECT_EQ(members, 0u);
    EXPECT_EQ(state, 0u);
    EXPECT_EQ(file.size, 700u);
    ASSERT_EQ(acsr_->GetAccessPath(0, 0, &second, 0, sizeof path, 1, path, &duration, &length, &members, &state, &file),
              0u);
    EXPECT_EQ(std::string(path), "/aviqueries/DCIM/100MSDCF/DSC00002.JPG") << "a path for a missing file too";
    EXPECT_EQ(state, 2u);
    // With the check off, the recorded size of 0x100000200 is not held against the 5000 bytes on
    // the medium, and state and file may be null.
    ASSERT_EQ(acsr_->GetAccessPath(1, 0, &first, 0, sizeof path, 0, path, &duration, &length, &members, nullptr,
                                   nullptr),
              0u)
        << "no check: no state asked for";
    EXPECT_EQ(std::string(path), "/aviqueries/MP_ROOT/100ANV01/MAH00001.MP4");
    EXPECT_EQ(duration, 1500u);
    // Filled with text first, so that the empty string expected after the failure proves the call
    // wrote to the buffer. The movie's path needs 42 bytes.
    std::memset(path, 'x', sizeof path);
    EXPECT_EQ(acsr_->GetAccessPath(1, 0, &first, 0, 20, 0, path, &duration, &length, &members, nullptr, nullptr),
              INT_ERCD_INVALID_PARAM)
        << "a buffer too small";
    EXPECT_EQ(path[0], '\0') << "an empty text";
    EXPECT_EQ(acsr_->GetAccessPath(0, 0, &third, 0, sizeof path, 1, path, &duration, &length, &members, &state, &file),
              INT_ERCD_INVALID_PARAM)
        << "no third content";
    EXPECT_EQ(duration, 0u);
    EXPECT_EQ(acsr_->GetAccessPath(0, 0, &first, 0, sizeof path, 1, path, &duration, &length, &members, nullptr,
                                   &file),
              INT_ERCD_INVALID_PARAM)
        << "a check needs its state";
    EXPECT_EQ(acsr_->GetAccessPath(0, 1, &first, 0, sizeof path, 0, path, &duration, &length, &members, nullptr,
                                   nullptr),
              INT_ERCD_INVALID_PARAM)
        << "no play list of stills";
}

TEST_F(AviAcsrQueries, AMoviesMemberFilesAreCounted) {
    const qmf_AviEntryId movie = add(1, 7, 0, "100ANV01/MAH00001.MP4");
    add(1, 7, 1, "100ANV01/MAH00002.MP4");
    // Each scene is made under the movie first, as its new id is needed to attach it as a sub
    // content. The second movie gets none and shows the answer without members.
    for (uint32_t i = 0; i < 2; ++i) {
        qmf_AviEntryId scene = 0;
        ASSERT_EQ(qmf_AviApi_AppendMovieContentEntrySimple(index(), movie, 100 + i, 100 + i, 100 + i, 0, 0,
                                                           kQmfAviZoneDefault, 4, &scene),
                  0u);
        ASSERT_EQ(qmf_AviApi_AppendSubContentEntry(index(), movie, scene), 0u);
    }
    uint8_t has = 9;
    uint32_t count = 9;
    const CS_AviEntryPos first{1, 1}, second{1, 2};
    ASSERT_EQ(acsr_->GetMemberFileCount(1, 0, &first, &has, &count), 0u);
    EXPECT_EQ(has, 1);
    EXPECT_EQ(count, 2u);
    ASSERT_EQ(acsr_->GetMemberFileCount(1, 0, &second, &has, &count), 0u);
    EXPECT_EQ(has, 0);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(acsr_->GetMemberFileCount(0, 0, &first, &has, &count), INT_ERCD_INVALID_PARAM) << "movies alone";
    EXPECT_EQ(acsr_->GetMemberFileCount(1, 0, nullptr, &has, &count), INT_ERCD_INVALID_PARAM);
}

TEST_F(AviAcsrQueries, TheAccessPathBeforeOrAfterAContent) {
    still(5, 1, "100MSDCF/DSC00001.JPG", 700, true);
    still(5, 2, "100MSDCF/DSC00002.JPG", 800, false);
    still(6, 1, "100MSDCF/DSC00003.JPG", 900, true);
    char path[64];
    uint8_t exists = 9;
    CS_AviEntryPos to{9, 9};
    uint32_t member = 9, members = 9, duration = 9, state = 9;
    avi_ContentFileRecord file{};
    const CS_AviEntryPos first{1, 1}, second{1, 2}, last{2, 1};
    std::strcpy(path, "stale");
    // Having no neighbour is a success with exists 0, not an error. The stale path and the
    // position {9, 9} are there to show that the outputs are reset in that case too.
    ASSERT_EQ(acsr_->GetPrevAccessPath(0, 0, &first, 0, sizeof path, 1, &exists, path, &to, &member, &members,
                                       &duration, &state, &file),
              0u);
    EXPECT_EQ(exists, 0) << "nothing before the first content";
    EXPECT_EQ(path[0], '\0') << "and no path";
    EXPECT_EQ(to.listNo, 0u);
    // The neighbour queries do not skip a missing file as the date lists do: they return its path
    // and position with state 2.
    ASSERT_EQ(acsr_->GetNextAccessPath(0, 0, &first, 0, sizeof path, 1, &exists, path, &to, &member, &members,
                                       &duration, &state, &file),
              0u);
    EXPECT_EQ(exists, 1);
    EXPECT_EQ(std::string(path), "/aviqueries/DCIM/100MSDCF/DSC00002.JPG");
    EXPECT_EQ(to.listNo, 1u);
    EXPECT_EQ(to.contentNo, 2u);
    EXPECT_EQ(state, 2u) << "missing on the medium";
    // Content 2 is the last of date 1, so the next one is the first content of date 2, position
    // {2, 1}.
    ASSERT_EQ(acsr_->GetNextAccessPath(0, 0, &second, 0, sizeof path, 0, &exists, path, &to, &member, &members,
                                       &duration, nullptr, nullptr),
              0u);
    EXPECT_EQ(std::string(path), "/aviqueries/DCIM/100MSDCF/DSC00003.JPG") << "into the next date";
    EXPECT_EQ(to.listNo, 2u);
    EXPECT_EQ(to.contentNo, 1u);
    EXPECT_EQ(duration, 1000u);
    // Going back across the date border lands on the last content of date 1, not its first.
    ASSERT_EQ(acsr_->GetPrevAccessPath(0, 0, &last, 0, sizeof path, 1, &exists, path, &to, &member, &members,
                                       &duration, &state, &file),
              0u);
    EXPECT_EQ(std::string(path), "/aviqueries/DCIM/100MSDCF/DSC00002.JPG");
    ASSERT_EQ(acsr_->GetNextAccessPath(0, 0, &last, 0, sizeof path, 1, &exists, path, &to, &member, &members,
                                       &duration, &state, &file),
              0u);
    EXPECT_EQ(exists, 0) << "nothing after the last";
    EXPECT_EQ(acsr_->GetNextAccessPath(0, 0, &first, 0, 20, 0, &exists, path, &to, &member, &members, &duration,
                                       nullptr, nullptr),
              INT_ERCD_INVALID_PARAM)
        << "a buffer too small";
    EXPECT_EQ(path[0], '\0');
}

TEST_F(AviAcsrQueries, AnEntrysAttributesAndAccessPath) {
    const qmf_AviEntryId movie = add(1, 7, 0, "100ANV01/MAH00001.MP4");
    char path[64] = "stale";
    uint8_t record[56];
    // The non-zero fill makes the later check for zeros meaningful, and shows that the record is
    // written by the call.
    std::memset(record, 0xEE, sizeof record);
    ASSERT_EQ(acsr_->GetEntryAttribute(movie, sizeof path, path, record), 0u);
    EXPECT_EQ(std::string(path), "/aviqueries/MP_ROOT/100ANV01/MAH00001.MP4");
    avi_EntryAttributeRecord attribute{};
    // The accessor hands the record out as plain bytes, so it is copied into the structure rather
    // than read through a cast pointer, which could be misaligned.
    std::memcpy(&attribute, record, sizeof attribute);
    EXPECT_EQ(attribute.category, 1u);
    EXPECT_EQ(attribute.created.year, 2009);
    EXPECT_EQ(attribute.size, 0x100000200ull);
    qmf_AviEntryId root = 0;
    // The root is a real entry of the index but not a content, so this tests the refusal of a
    // valid id of the wrong sort; path and record hold the movie's data from the call before and
    // must both be cleared.
    ASSERT_EQ(qmf_AviApi_GetRootEntry(index(), &root), 0u);
    EXPECT_EQ(acsr_->GetEntryAttribute(root, sizeof path, path, record), INT_ERCD_INVALID_PARAM) << "no content";
    EXPECT_EQ(path[0], '\0');
    for (uint8_t b : record) ASSERT_EQ(b, 0) << "the record cleared";
    EXPECT_EQ(acsr_->GetEntryAttribute(movie, 20, path, record), INT_ERCD_INVALID_PARAM) << "a buffer too small";
    EXPECT_EQ(acsr_->GetEntryAttribute(movie, sizeof path, nullptr, record), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(acsr_->GetEntryAttribute(movie, sizeof path, path, nullptr), INT_ERCD_INVALID_PARAM);
}

}  // namespace
