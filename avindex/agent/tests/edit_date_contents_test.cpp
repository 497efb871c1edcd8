// The editor's queries of one date's contents on stills and movies registered through the
// editor, with files of the medium in a root folder of the sandbox: the still list's sizes,
// states and paths with a missing file among them, the ids of a date, the summed playing
// time of a run, the first creation time, a content's access path and its file's state.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "avindex/agent/tests/avi_content_case.h"

namespace {

// Fixture for queries that compare the index with files on a medium. Entries go into the index
// through the inherited add(), while files are written separately under the sandbox folder of
// kMedium. A test can therefore register a content whose file is missing or differs from its
// entry, and see how each query treats it.
class AviEditDateContents : public AviContentCase {
protected:
    void SetUp() override {
        AviContentCase::SetUp();
        // The prefix is the root the editor puts in front of its paths, so it has to be the same
        // string as the folder where still() writes. A different one would make each file look
        // missing.
        std::strcpy(editor_->head.prefix, kMedium);
    }
    // The error_code overload reports a failed removal through ec instead of throwing, so the base
    // tear-down below still runs. Removing the folder keeps one test's files from being found by
    // the next.
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(sys::host_path(kMedium), ec);
        AviContentCase::TearDown();
    }
    // A still of the day whose file is on the medium (of the size the index records) or not.
    qmf_AviEntryId still(uint8_t day, uint8_t second, const std::string& name, uint32_t size, bool onMedium) {
        // Day and second go into the entry's creation time. They also set the order: the tests
        // give later seconds to later stills and address them as content 1, 2, 3 of the date.
        const qmf_AviEntryId content = add(0, day, second, name.c_str());
        // Despite its name, this call leaves the playing time of a still alone: one registered
        // here with size 700 later reports a duration of 90000 ticks and a file size of 700.
        EXPECT_EQ(qmf_AviApi_SetContentDuration(index(), content, 0, size), 0u);  // the size the index records
        if (onMedium) {
            // An ofstream creates a file but no directories, so the folder of the name has to
            // exist before the next line opens it.
            const std::string file = sys::host_path(std::string(kMedium) + "/DCIM/" + name, true);
            // The file is created empty and then stretched to the wanted length, because only its
            // size matters. resize_file throws if the file could not be created, so a failed
            // set-up ends the test here. No time stamp is set, which is why the file's date
            // differs from the recorded one.
            std::ofstream(file).close();
            std::filesystem::resize_file(file, size);
        }
        return content;
    }
    static constexpr const char* kMedium = "/avidates";
};

// One date of five stills is read through four list calls. They fall into two groups: some pack
// their output and leave out the missing file, the others keep one slot for each content and mark
// the missing one by its state.
TEST_F(AviEditDateContents, TheStillListsDeliverTheFilesOfARunAndTellTheMissingOnes) {
    // five stills of one day, the fourth missing on the medium
    for (uint8_t i = 1; i <= 5; ++i)
        still(5, i, "100MSDCF/DSC0000" + std::to_string(i) + ".JPG", 1000 + i, i != 4);
    // The counters start at 9, a number no call here should deliver, so an output left unwritten
    // shows up as a failure.
    uint32_t sizes[10] = {}, delivered = 9, run = 9, count = 9;
    // Start 3 with a maximum of 10 covers contents 3, 4 and 5, hence a run of 3. Content 4 has no
    // file, so two sizes are delivered and packed: sizes[1] belongs to content 5, not to content
    // 4.
    ASSERT_EQ(avi_edit_GetDateFileSizes(editor_, 1, 3, 10, sizes, &delivered, &run, &count), 0u);
    EXPECT_EQ(count, 5u);
    EXPECT_EQ(run, 3u);
    EXPECT_EQ(delivered, 2u) << "the third and the fifth";
    EXPECT_EQ(sizes[0], 1003u);
    EXPECT_EQ(sizes[1], 1005u);

    // With states the output is not packed: index 3 is the fourth content, its size 0 and its
    // state 2. Caller code can map an index back to a content by adding the start number, which
    // the packed lists do not allow.
    uint32_t states[10] = {};
    ASSERT_EQ(avi_edit_GetDateFileSizesAndStates(editor_, 1, 1, 10, sizes, states, &delivered, &count), 0u);
    EXPECT_EQ(delivered, 5u) << "every content of the run";
    EXPECT_EQ(states[3], 2u) << "missing";
    EXPECT_EQ(sizes[3], 0u);
    EXPECT_EQ(states[4], 0u);

    // The caller owns the path buffers and passes an array of pointers to them, along with the
    // size of one buffer, here 64 bytes.
    char storage[10][64] = {};
    char* paths[10];
    for (int i = 0; i < 10; ++i) paths[i] = storage[i];
    // Contents 3 to 5 again, so index 1 is the missing fourth still. Its path is built from the
    // index and the prefix and needs no file.
    ASSERT_EQ(avi_edit_GetDateFileStatesAndPaths(editor_, 1, 3, 3, 64, paths, states, &delivered, &count), 0u);
    EXPECT_EQ(delivered, 3u);
    EXPECT_EQ(std::string(paths[1]), "/avidates/DCIM/100MSDCF/DSC00004.JPG") << "a path for a missing file too";
    EXPECT_EQ(states[1], 2u);
    // This list is packed. Of contents 1 to 5 the files 1, 2, 3 and 5 are there, so the fifth
    // still lands in paths[3].
    ASSERT_EQ(avi_edit_GetDateAccessPaths(editor_, 1, 1, 5, 64, paths, &delivered, &run, &count), 0u);
    EXPECT_EQ(delivered, 4u) << "only the files there";
    EXPECT_EQ(std::string(paths[3]), "/avidates/DCIM/100MSDCF/DSC00005.JPG");
    // The path has 36 characters, 37 bytes with its terminator. A buffer size of 36 must be
    // refused and 37 accepted, which pins down that the terminator counts.
    const uint16_t exact = static_cast<uint16_t>(std::strlen("/avidates/DCIM/100MSDCF/DSC00001.JPG") + 1);
    EXPECT_EQ(avi_edit_GetDateAccessPaths(editor_, 1, 1, 1, exact - 1, paths, &delivered, &run, &count), 4127u)
        << "a buffer one byte short";
    EXPECT_EQ(avi_edit_GetDateAccessPaths(editor_, 1, 1, 1, exact, paths, &delivered, &run, &count), 0u);

    // The capture keeps anything the call prints out of the test log. Each capture has to be ended
    // by GetCapturedStdout, and its text is dropped here because only the return value and the
    // count matter.
    testing::internal::CaptureStdout();
    EXPECT_EQ(avi_edit_GetDateFileSizes(editor_, 1, 6, 1, sizes, &delivered, &run, &count), 0u)
        << "a start past the date's contents delivers nothing";
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(delivered, 0u);
    // Start 6 above was a success with nothing delivered, but a date that does not exist and a
    // start of 0 are errors. Dates and contents are both numbered from 1.
    EXPECT_EQ(avi_edit_GetDateFileSizes(editor_, 2, 1, 1, sizes, &delivered, &run, &count), 4119u) << "no date 2";
    EXPECT_EQ(avi_edit_GetDateFileSizes(editor_, 1, 0, 1, sizes, &delivered, &run, &count), 4119u) << "start 0";
}

// A file of another size than the index records is judged as the editor's judge judges it:
// inconsistent when the judge is strict (its date is not the recorded one either), consistent
// when it is not.
TEST_F(AviEditDateContents, TheStillListsJudgeAChangedFileAsTheEditorsJudgeDoes) {
    // The first still keeps its recorded size and serves as the control: it has to be delivered
    // under both settings of the judge, so the expected counts never drop below 1.
    still(5, 1, "100MSDCF/DSC00001.JPG", 100, true);
    const qmf_AviEntryId changed = still(5, 2, "100MSDCF/DSC00002.JPG", 100, true);
    // The index still records 100 bytes while the file now has 150. The resize comes after
    // registration, so the entry knows nothing of it.
    std::filesystem::resize_file(sys::host_path(std::string(kMedium) + "/DCIM/100MSDCF/DSC00002.JPG"), 150);
    // Each row holds the judge's setting and what follows from it. Strict gives state 1 and leaves
    // one still to deliver; not strict gives state 0 and both are delivered.
    struct {
        uint8_t strict;
        uint32_t state, delivered, total;
    } cases[] = {{1, 1, 1, 1}, {0, 0, 2, 2}};
    for (const auto& c : cases) {
        // The setting lives in the editor, so one assignment governs each of the queries below in
        // this pass.
        editor_->strictJudge = c.strict;
        uint32_t judged = 9;
        uint8_t readOnly = 9;
        uint64_t size = 0;
        // The judge is asked directly first. Its verdict is the reference the list queries and the
        // access path have to agree with.
        ASSERT_EQ(avi_edit_JudgeContentTree(editor_, 0, changed, &judged, &readOnly, &size, nullptr), 0u);
        EXPECT_EQ(judged, c.state) << "strict " << int(c.strict);
        uint32_t sizes[4] = {}, states[4] = {}, delivered = 9, run = 9, count = 9;
        // An inconsistent file still reports its real size from the medium, 150 and not the
        // recorded 100. That differs from a missing file, whose size is 0.
        ASSERT_EQ(avi_edit_GetDateFileSizesAndStates(editor_, 1, 1, 4, sizes, states, &delivered, &count), 0u);
        EXPECT_EQ(states[1], c.state) << "strict " << int(c.strict);
        EXPECT_EQ(sizes[1], 150u) << "the size on the medium";
        // The packed list takes files of state 0, so under the strict judge it leaves the changed
        // still out just as it would a missing one.
        ASSERT_EQ(avi_edit_GetDateFileSizes(editor_, 1, 1, 4, sizes, &delivered, &run, &count), 0u);
        EXPECT_EQ(delivered, c.delivered) << "strict " << int(c.strict);
        qmf_AviEntryId ids[4] = {};
        uint32_t total = 9;
        // The total follows the judge too: it counts the contents that pass, not the entries of
        // the date.
        ASSERT_EQ(avi_edit_GetDateContentList(editor_, 0, 0, 1, 4, ids, &delivered, &total), 0u);
        EXPECT_EQ(total, c.total) << "strict " << int(c.strict);
        const avi_ContentPosition second{1, 2};
        avi_NameRecord name{};
        uint32_t duration = 0, members = 0, state = 9;
        uint64_t length = 0;
        avi_ContentFileRecord file{};
        // The 0 before the check flag 1 selects the content itself rather than one of its member
        // files. The flag makes the call judge the file and fill state and file.
        ASSERT_EQ(avi_edit_GetAccessPath(editor_, 0, 0, &second, 0, 1, &name, &duration, &length, &members, &state,
                                         &file),
                  0u);
        EXPECT_EQ(state, c.state) << "strict " << int(c.strict);
    }
}

// The id list is compared with the plain count of the date, which looks at the index and not at
// the medium, so the two numbers differ once a file is missing.
TEST_F(AviEditDateContents, ADatesIdsSkipTheMissingStillsAndCountThePlayListsItems) {
    const qmf_AviEntryId a = still(5, 1, "100MSDCF/DSC00001.JPG", 100, true);
    still(5, 2, "100MSDCF/DSC00002.JPG", 100, false);
    const qmf_AviEntryId c = still(5, 3, "100MSDCF/DSC00003.JPG", 100, true);
    qmf_AviEntryId ids[4] = {};
    uint32_t delivered = 0, total = 0;
    ASSERT_EQ(avi_edit_GetDateContentList(editor_, 0, 0, 1, 4, ids, &delivered, &total), 0u);
    EXPECT_EQ(total, 2u);
    EXPECT_EQ(delivered, 2u);
    EXPECT_EQ(ids[0], a);
    EXPECT_EQ(ids[1], c);
    // The maximum limits what is written, not what is counted. With room for one id the call still
    // reports a total of 2, from which a caller can see that more would follow.
    ASSERT_EQ(avi_edit_GetDateContentList(editor_, 0, 0, 1, 1, ids, &delivered, &total), 0u);
    EXPECT_EQ(delivered, 1u) << "at most the maximum";
    EXPECT_EQ(total, 2u);
    // No file is written here for the two movies, yet both count below: the items of a play list
    // are listed without the skipping seen for the stills.
    const qmf_AviEntryId m1 = add(1, 6, 0, "100ANV01/MAH00001.MPG");
    const qmf_AviEntryId m2 = add(1, 6, 1, "100ANV01/MAH00002.MPG");
    // The list holds the movies against their creation order, so a result sorted by time would be
    // told apart from one in play list order.
    playLists(1, {{m2, m1}});
    ASSERT_EQ(avi_edit_GetDateContentList(editor_, 1, 1, 1, 4, ids, &delivered, &total), 0u);
    EXPECT_EQ(total, 2u);
    EXPECT_EQ(ids[0], m2) << "the play list's order";
    // Dates are numbered within a kind. The movies of the 6th do not give the stills a second
    // date, so date 2 is refused here.
    EXPECT_EQ(avi_edit_GetDateContentList(editor_, 0, 0, 2, 4, ids, &delivered, &total), 4119u);
    EXPECT_EQ(avi_edit_GetDateContentList(editor_, 0, 2, 1, 4, ids, &delivered, &total), 4119u) << "list kind 2";
    uint32_t count = 0;
    ASSERT_EQ(avi_edit_GetDateContentsCount(editor_, 0, 0, 1, &count), 0u);
    EXPECT_EQ(count, 3u) << "the date's own count holds the missing still too";
}

TEST_F(AviEditDateContents, ARunsPlayingTimeIsSummedInTheIndexsScaleAndScaledOnce) {
    // 90000 ticks a second: 1.5 s, 1.5 s and 2 s of movie
    add(1, 6, 0, "100ANV01/MAH00001.MPG", 135000);
    add(1, 6, 1, "100ANV01/MAH00002.MPG", 135000);
    add(1, 6, 2, "100ANV01/MAH00003.MPG", 180000);
    uint32_t duration = 9, processed = 9;
    // The run asks for ten contents from the first and gets the three there are. Their ticks add
    // up to 450000, and 450000 * 1000 / 90000 is 5000 ms.
    ASSERT_EQ(avi_edit_GetDateDurationTime(editor_, 1, 0, 1, 1, 10, &duration, &processed), 0u);
    EXPECT_EQ(duration, 5000u);
    EXPECT_EQ(processed, 3u);
    // Start 2 with a maximum of 1 takes the second movie alone: 135000 ticks are 1500 ms.
    ASSERT_EQ(avi_edit_GetDateDurationTime(editor_, 1, 0, 1, 2, 1, &duration, &processed), 0u);
    EXPECT_EQ(duration, 1500u);
    EXPECT_EQ(processed, 1u);
    EXPECT_EQ(avi_edit_GetDateDurationTime(editor_, 1, 0, 1, 0, 1, &duration, &processed), 4119u) << "start 0";
    EXPECT_EQ(avi_edit_GetDateDurationTime(editor_, 1, 0, 2, 1, 1, &duration, &processed), 4119u) << "no date 2";
    // This value is the number of ticks per second by which the sum is divided. With 0 the call
    // must succeed with a duration of 0 rather than divide by it; the contents are still read.
    editor_->values.defaultValue = 0;
    ASSERT_EQ(avi_edit_GetDateDurationTime(editor_, 1, 0, 1, 1, 10, &duration, &processed), 0u);
    EXPECT_EQ(duration, 0u) << "no time scale: no duration";
    editor_->values.defaultValue = 90000;
    // 4294967280 ticks times 1000 no longer fits in 32 bits, so the scaling needs a wider product.
    // The result, 47721858.67 ms, is cut down to 47721858.
    add(1, 6, 3, "100ANV01/MAH00004.MPG", 0xFFFFFFF0u);
    ASSERT_EQ(avi_edit_GetDateDurationTime(editor_, 1, 0, 1, 4, 1, &duration, &processed), 0u);
    EXPECT_EQ(duration, 47721858u) << "a long movie alone";
    editor_->values.defaultValue = 1;  // a scale that takes the sum past 32 bits
    // The four movies add up to 4295417280 ticks, already past 32 bits, and at one tick a second
    // the milliseconds are a thousand times that. The call fails with 4114 and sets the duration
    // to all ones instead of a wrapped number.
    EXPECT_EQ(avi_edit_GetDateDurationTime(editor_, 1, 0, 1, 1, 10, &duration, &processed), 4114u);
    EXPECT_EQ(duration, 0xFFFFFFFFu);
}

// Both files are missing on purpose: the time comes from the index entry, so the medium plays no
// part. Seconds 7 and 9 tell the first content from the second.
TEST_F(AviEditDateContents, TheFirstCreationTimeIsTheFirstContentsLocalTime) {
    still(5, 7, "100MSDCF/DSC00001.JPG", 100, false);
    still(5, 9, "100MSDCF/DSC00002.JPG", 100, false);
    avi_DateTime t{};
    ASSERT_EQ(avi_edit_GetDateFirstCreationTime(editor_, 0, 0, 1, &t), 0u);
    EXPECT_EQ(t.td, 540);
    EXPECT_EQ(t.year, 2009);
    EXPECT_EQ(t.day, 5);
    EXPECT_EQ(t.hour, 12);
    EXPECT_EQ(t.second, 7);
    // t still holds the time of the call before, so the year of 0 shows that a refused call clears
    // its output and leaves no stale date behind.
    EXPECT_EQ(avi_edit_GetDateFirstCreationTime(editor_, 0, 0, 2, &t), 4119u);
    EXPECT_EQ(t.year, 0) << "cleared";
}

TEST_F(AviEditDateContents, AContentsAccessPathNamesItsFileAndTellsItsState) {
    still(5, 1, "100MSDCF/DSC00001.JPG", 700, true);
    still(5, 2, "100MSDCF/DSC00002.JPG", 700, false);
    // Positions are a date number and a content number, both from 1. The third lies one past the
    // two stills and has to be refused.
    const avi_ContentPosition first{1, 1}, second{1, 2}, third{1, 3};
    avi_NameRecord name{};
    uint32_t duration = 9, members = 9, state = 9;
    uint64_t length = 9;
    avi_ContentFileRecord file{};
    ASSERT_EQ(avi_edit_GetAccessPath(editor_, 0, 0, &first, 0, 1, &name, &duration, &length, &members, &state, &file),
              0u);
    // The name comes in two parts: a kind of root, 2 for stills and 1 for the movies in this
    // suite, and a name relative to it, without the prefix or the DCIM folder.
    EXPECT_EQ(name.rootKind, 2);
    EXPECT_EQ(std::string(name.relativeName), "100MSDCF/DSC00001.JPG");
    EXPECT_EQ(members, 0u);
    EXPECT_EQ(duration, 1000u) << "90000 ticks";
    EXPECT_EQ(length, 90000u) << "in 90 kHz units";
    EXPECT_EQ(state, 0u);
    EXPECT_EQ(file.size, 700u);
    // A missing file is no error of the call. It returns 0 and tells the absence through the state
    // alone, so callers have to look at both.
    ASSERT_EQ(avi_edit_GetAccessPath(editor_, 0, 0, &second, 0, 1, &name, &duration, &length, &members, &state, &file),
              0u);
    EXPECT_EQ(state, 2u) << "missing";
    EXPECT_EQ(avi_edit_GetAccessPath(editor_, 0, 0, &third, 0, 1, &name, &duration, &length, &members, &state, &file),
              4119u);
    EXPECT_EQ(avi_edit_GetAccessPath(editor_, 2, 0, &first, 0, 0, &name, &duration, &length, &members, nullptr,
                                     nullptr),
              4119u)
        << "stills and movies only";
    // With the check flag set, null outputs for state and file are refused rather than skipped.
    EXPECT_EQ(avi_edit_GetAccessPath(editor_, 0, 0, &first, 0, 1, &name, &duration, &length, &members, nullptr,
                                     nullptr),
              4119u)
        << "a check needs its outputs";
}

TEST_F(AviEditDateContents, StepsToAnAccessPathCrossDatesAndStopAtTheEnds) {
    still(5, 1, "100MSDCF/DSC00001.JPG", 700, true);
    still(5, 2, "100MSDCF/DSC00002.JPG", 800, false);
    still(6, 1, "100MSDCF/DSC00003.JPG", 900, true);
    // One step with its start and expected landing place. Where found is 0 the other fields are
    // the cleared outputs expected then.
    struct Case {
        bool back;
        avi_ContentPosition from;
        uint8_t found;
        avi_ContentPosition to;
        const char* name;
        uint32_t state;
    };
    // Date 1 holds two stills and date 2 one, so the rows walk the whole chain forward and back
    // again, with one step past each end.
    const Case cases[] = {
        {false, {1, 1}, 1, {1, 2}, "100MSDCF/DSC00002.JPG", 2},  // the next, missing on the medium
        {false, {1, 2}, 1, {2, 1}, "100MSDCF/DSC00003.JPG", 0},  // into the next date
        {false, {2, 1}, 0, {0, 0}, "", 0},                       // the last content
        {true, {2, 1}, 1, {1, 2}, "100MSDCF/DSC00002.JPG", 2},   // back into the date before
        {true, {1, 2}, 1, {1, 1}, "100MSDCF/DSC00001.JPG", 0},
        {true, {1, 1}, 0, {0, 0}, "", 0},                        // the first content
    };
    for (const Case& c : cases) {
        // Each output starts at 9 in each pass, so the zeros expected at the two ends must have
        // been written by the call.
        uint8_t found = 9;
        avi_NameRecord name{};
        avi_ContentPosition to{9, 9};
        uint32_t member = 9, members = 9, duration = 9, state = 9;
        avi_ContentFileRecord file{};
        const uint32_t r =
            c.back ? avi_edit_GetPrevAccessPath(editor_, 0, 0, &c.from, 0, 1, &found, &name, &to, &member, &members,
                                                &duration, &state, &file)
                   : avi_edit_GetNextAccessPath(editor_, 0, 0, &c.from, 0, 1, &found, &name, &to, &member, &members,
                                                &duration, &state, &file);
        const std::string what = std::string(c.back ? "back from " : "on from ") + std::to_string(c.from.dateNumber) +
                                 "/" + std::to_string(c.from.contentNumber);
        // Running off either end returns 0 with found cleared; errors are kept for bad arguments.
        // A loop over the contents has to stop on found, not on the return value.
        ASSERT_EQ(r, 0u) << what;
        EXPECT_EQ(found, c.found) << what;
        EXPECT_EQ(to.dateNumber, c.to.dateNumber) << what;
        EXPECT_EQ(to.contentNumber, c.to.contentNumber) << what;
        EXPECT_EQ(std::string(name.relativeName), c.name) << what;
        EXPECT_EQ(name.rootKind, c.found != 0 ? 2 : 0) << what;
        EXPECT_EQ(state, c.state) << what;
        EXPECT_EQ(member, 0u) << what;
        EXPECT_EQ(members, 0u) << what;
        EXPECT_EQ(duration, c.found != 0 ? 1000u : 0u) << what;
    }
    const avi_ContentPosition first{1, 1};
    uint8_t found = 0;
    avi_NameRecord name{};
    avi_ContentPosition to{};
    uint32_t member = 0, members = 0, duration = 0, state = 0;
    avi_ContentFileRecord file{};
    // The check flag is 0, so the null state and file are allowed and the refusal can only come
    // from kind 2.
    EXPECT_EQ(avi_edit_GetNextAccessPath(editor_, 2, 0, &first, 0, 0, &found, &name, &to, &member, &members, &duration,
                                         nullptr, nullptr),
              4119u)
        << "stills and movies only";
    // One missing output is enough for the refusal: file is given here and only state is null.
    EXPECT_EQ(avi_edit_GetNextAccessPath(editor_, 0, 0, &first, 0, 1, &found, &name, &to, &member, &members, &duration,
                                         nullptr, &file),
              4119u)
        << "a check needs its outputs";
    EXPECT_EQ(avi_edit_GetPrevAccessPath(editor_, 0, 0, nullptr, 0, 0, &found, &name, &to, &member, &members,
                                         &duration, nullptr, nullptr),
              4119u);
    // A null editor has an error code of its own, apart from the 4119 that bad positions and kinds
    // give.
    EXPECT_EQ(avi_edit_GetPrevAccessPath(nullptr, 0, 0, &first, 0, 0, &found, &name, &to, &member, &members,
                                         &duration, &state, &file),
              AVI_ERR_NULL_HANDLE);
}

TEST_F(AviEditDateContents, StepsFromAMemberFileWalkAmongTheMembers) {
    const qmf_AviEntryId movie = add(1, 7, 0, "100ANV01/MAH00001.MPG", 90000);
    // The first movie gets three member files and the second none, so a step can either stay
    // inside content 1 or go on to content 2.
    scenes(movie, 3);
    add(1, 7, 1, "100ANV01/MAH00002.MPG", 90000);
    const avi_ContentPosition first{1, 1};
    uint8_t found = 0;
    avi_NameRecord name{};
    avi_ContentPosition to{};
    uint32_t member = 0, members = 0, duration = 0;
    // The step starts from member 2 of content 1. It stays within the content and reaches member 3
    // instead of moving to the next movie.
    ASSERT_EQ(avi_edit_GetNextAccessPath(editor_, 1, 0, &first, 2, 0, &found, &name, &to, &member, &members,
                                         &duration, nullptr, nullptr),
              0u);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(to.contentNumber, 1u);
    EXPECT_EQ(member, 3u) << "the next member file";
    EXPECT_EQ(members, 3u);
    // Member 1 has no member before it, and content 1 has no content before it, so the step back
    // ends with found 0.
    ASSERT_EQ(avi_edit_GetPrevAccessPath(editor_, 1, 0, &first, 1, 0, &found, &name, &to, &member, &members,
                                         &duration, nullptr, nullptr),
              0u);
    EXPECT_EQ(found, 0) << "nothing before the first content's first member";
    // Member number 0 stands for the content as a whole. The step then passes over the three
    // members and lands on content 2, which has none and reports 0 for both member and members.
    ASSERT_EQ(avi_edit_GetNextAccessPath(editor_, 1, 0, &first, 0, 0, &found, &name, &to, &member, &members,
                                         &duration, nullptr, nullptr),
              0u);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(to.contentNumber, 2u) << "from the content as a whole, the next content";
    EXPECT_EQ(member, 0u);
    EXPECT_EQ(members, 0u);
    EXPECT_EQ(std::string(name.relativeName), "100ANV01/MAH00002.MPG");
}

TEST_F(AviEditDateContents, AnEntrysAttributesNameItsCategoryTimesAndSize) {
    struct Case {
        uint32_t kind;
        const char* name;
        uint8_t root;
        uint32_t category;
    };
    const Case cases[] = {
        {0, "100MSDCF/DSC00001.JPG", 2, 0},
        {1, "100ANV01/MAH00001.MPG", 1, 1},
        {3, "100ANV01/MAH00002.MOD", 1, 3},
        {4, "100ANV01/MAH00003.MP4", 1, 4},
        {5, "100ANV01/MAH00004.MP4", 1, 5},
    };
    for (const Case& c : cases) {
        // The kind doubles as the second of the creation time, so each row has its own time stamps
        // and a record taken from another entry would not match.
        const qmf_AviEntryId content = add(c.kind, 8, static_cast<uint8_t>(c.kind), c.name);
        avi_NameRecord name{};
        avi_EntryAttributeRecord attribute{};
        ASSERT_EQ(avi_edit_GetEntryAttribute(editor_, content, &name, &attribute), 0u) << c.name;
        EXPECT_EQ(name.rootKind, c.root) << c.name;
        EXPECT_EQ(std::string(name.relativeName), c.name);
        EXPECT_EQ(attribute.category, c.category) << c.name;
        // The size needs more than 32 bits: losing the upper word would leave 0x200.
        EXPECT_EQ(attribute.size, 0x100000200ull) << c.name;
        EXPECT_EQ(attribute.created.td, 540) << "local, in the content's zone";
        EXPECT_EQ(attribute.created.hour, 12);
        EXPECT_EQ(attribute.created.second, c.kind);
        EXPECT_EQ(attribute.modified.day, 8);
        // The two stamps are the file's own times with a zone of 0, while created is in the
        // content's zone. The hours 10, 11 and 12 keep the three times apart.
        EXPECT_EQ(attribute.stampA.td, 0);
        EXPECT_EQ(attribute.stampA.hour, 11) << "the file's creation";
        EXPECT_EQ(attribute.stampB.hour, 10) << "the file's modification";
        EXPECT_EQ(attribute.stampB.second, c.kind);
    }
    qmf_AviEntryId root = 0;
    ASSERT_EQ(qmf_AviApi_GetRootEntry(index(), &root), 0u);
    avi_NameRecord name{};
    avi_EntryAttributeRecord attribute{};
    // Set to a value the call must overwrite, so that the clearing on refusal can be seen.
    attribute.category = 9;
    EXPECT_EQ(avi_edit_GetEntryAttribute(editor_, root, &name, &attribute), 4119u) << "a folder is no content";
    EXPECT_EQ(attribute.category, 0u) << "cleared";
    EXPECT_EQ(avi_edit_GetEntryAttribute(editor_, 0, &name, &attribute), 4119u);
    EXPECT_EQ(avi_edit_GetEntryAttribute(editor_, 0x7FFFFF, &name, &attribute), 4119u) << "an unused entry";
    EXPECT_EQ(avi_edit_GetEntryAttribute(editor_, root, nullptr, &attribute), 4119u);
    EXPECT_EQ(avi_edit_GetEntryAttribute(nullptr, root, &name, &attribute), AVI_ERR_NULL_HANDLE);
}

TEST_F(AviEditDateContents, AContentsFileAttributesAreItsNameSizeAndTimeStamps) {
    add(0, 5, 3, "100MSDCF/DSC00001.JPG");
    const qmf_AviEntryId movie = add(1, 6, 4, "100ANV01/MAH00001.MPG");
    scenes(movie, 2);
    const avi_ContentPosition first{1, 1}, second{1, 2};
    avi_NameRecord name{};
    avi_DateTime a{}, b{};
    uint64_t size = 9;
    // Member 0 asks for the content's own file. The two stamps come back with a zone of 0, as they
    // do from the attribute query by entry.
    ASSERT_EQ(avi_edit_GetContentFileAttribute(editor_, 0, 0, &first, 0, &name, &a, &b, &size), 0u);
    EXPECT_EQ(name.rootKind, 2);
    EXPECT_EQ(std::string(name.relativeName), "100MSDCF/DSC00001.JPG");
    EXPECT_EQ(size, 0x100000200ull);
    EXPECT_EQ(a.td, 0);
    EXPECT_EQ(a.hour, 11) << "the file's creation";
    EXPECT_EQ(b.hour, 10) << "the file's modification";
    EXPECT_EQ(b.second, 3);
    ASSERT_EQ(avi_edit_GetContentFileAttribute(editor_, 1, 0, &first, 0, &name, &a, &b, &size), 0u);
    EXPECT_EQ(std::string(name.relativeName), "100ANV01/MAH00001.MPG") << "the content itself";
    // The movie has two members, so 3 is the first number past them.
    EXPECT_EQ(avi_edit_GetContentFileAttribute(editor_, 1, 0, &first, 3, &name, &a, &b, &size), 4119u)
        << "a member past the two";
    EXPECT_EQ(size, 0u) << "cleared";
    // Only one still was added, so position 2 of the date names nothing.
    EXPECT_EQ(avi_edit_GetContentFileAttribute(editor_, 0, 0, &second, 0, &name, &a, &b, &size), 4119u);
    EXPECT_EQ(avi_edit_GetContentFileAttribute(editor_, 2, 0, &first, 0, &name, &a, &b, &size), 4119u)
        << "stills and movies only";
    EXPECT_EQ(avi_edit_GetContentFileAttribute(editor_, 0, 0, &first, 0, &name, nullptr, &b, &size), 4119u);
    EXPECT_EQ(avi_edit_GetContentFileAttribute(nullptr, 0, 0, &first, 0, &name, &a, &b, &size), AVI_ERR_NULL_HANDLE);
}

}  // namespace
