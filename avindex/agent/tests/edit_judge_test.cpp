// The editor's judgement of registered contents and folders against their files on a
// sandbox medium: each mode's rules over the right file, another date, another size, both
// and a missing file, with and without the strict judgement; a content's scenes and a
// folder's children combined; the folder judge's mode that reads no file.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "avindex/agent/tests/avi_content_case.h"

namespace edit_judge_test {

// Builds files of chosen size, time and permission in a sandbox folder, registers contents that
// expect one fixed size and a time of 10:00 UTC, and checks how the editor's judges rate the
// difference. still(), movie() and scene() make the file through file() and then the index entry;
// a shape word such as "size" or "missing" says how the file departs from what is registered. The
// tests take single contents first, then the same facts given by the caller, then contents
// combined from scenes, and last the folder judge with its caller flag.
class AviEditJudge : public AviContentCase {
protected:
    void SetUp() override {
        AviContentCase::SetUp();
        // The editor puts this prefix before the names it looks up, so the files made by file()
        // have to lie under the same folder.
        std::strcpy(editor_->head.prefix, medium_.c_str());
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code form does not throw, so a test that created no file can still be torn
        // down.
        std::filesystem::remove_all(sys::host_path(medium_), ec);
        AviContentCase::TearDown();
    }
    // The file under the medium's DCIM folder: the size registration records and the
    // modification time it records for the day and second (10:00:second UTC), or other ones.
    void file(const std::string& relName, uint8_t day, uint8_t second, bool rightSize = true, bool rightDate = true,
              bool readOnly = false, const char* root = "DCIM") {
        const std::string host = sys::host_path(medium_ + "/" + root + "/" + relName, true);
        std::ofstream(host).close();
        // Setting the length gives a file of over 4 GiB without writing its data; on a file system
        // with sparse files it takes up almost no space.
        std::filesystem::resize_file(host, rightSize ? kRecordedSize : 4096);
        std::tm tm{};
        tm.tm_year = 2009 - 1900;
        tm.tm_mon = 2;
        tm.tm_mday = day;
        // A wrong date is one hour early; day, minute and second stay right.
        tm.tm_hour = rightDate ? 10 : 9;
        tm.tm_sec = second;
        // timegm reads the fields as UTC, so the result does not depend on the machine's time
        // zone.
        const time_t t = timegm(&tm);
        const timespec times[2] = {{t, 0}, {t, 0}};
        // The time is set after the resize, because changing the length would update the
        // modification time again.
        ASSERT_EQ(utimensat(AT_FDCWD, host.c_str(), times, 0), 0);
        // Permissions go last, since the resize needs a writable file.
        if (readOnly) { ASSERT_EQ(chmod(host.c_str(), 0444), 0); }
    }
    // A still of the day and second with its file in the given shape (missing: none).
    qmf_AviEntryId still(const std::string& name, uint8_t day, uint8_t second, const char* shape) {
        const std::string relName = "100MSDCF/" + name;
        const std::string s = shape;
        // "size" and "both" give a file of 4096 bytes, "date" and "both" one an hour early, and
        // "ro" a right file that is read-only. Any other word except "missing" gives a right file.
        if (s != "missing") file(relName, day, second, s != "size" && s != "both", s != "date" && s != "both", s == "ro");
        return add(0, day, second, relName.c_str());
    }
    // A movie content registered with its file under MP_ROOT in the right shape.
    qmf_AviEntryId movie(const std::string& name, uint8_t day, uint8_t second) {
        const std::string relName = "100ANV01/" + name;
        file(relName, day, second, true, true, false, "MP_ROOT");
        return add(1, day, second, relName.c_str());
    }
    // A scene under the content with its own file record: the name under the DCIM folder, the
    // recorded size and modification time (10:00:second UTC of the day), its file in the shape.
    qmf_AviEntryId scene(qmf_AviEntryId content, const std::string& name, uint8_t day, uint8_t second,
                         const char* shape) {
        const std::string relName = "100ANV01/" + name;
        const std::string s = shape;
        if (s != "missing")
            file(relName, day, second, s != "size" && s != "both", s != "date" && s != "both", s == "ro", "MP_ROOT");
        // Zone 0 and 10:00 are what file() sets for a right date, so the two agree to the second.
        const avi_DateTime modified{0, 2009, 3, day, 10, 0, second};
        uint32_t seconds = 0;
        uint32_t range = 0;
        EXPECT_EQ(avi_lib_DateTimeToSec(&modified, &seconds, &range), 0u);
        qmf_AviEntryId made = 0;
        EXPECT_EQ(qmf_AviApi_AppendMovieContentEntrySimple(index(), content, seconds, seconds, seconds, seconds, seconds,
                                                           kQmfAviZoneDefault, 4, &made),
                  0u);
        // "100ANV01/" and a name of 12 characters fill the 21 bytes exactly, with no terminator. A
        // longer name would write past the buffer, so callers keep to two-digit numbers after
        // "DSC000".
        uint8_t data[21] = {};
        std::memcpy(data, relName.data(), relName.size());
        EXPECT_EQ(qmf_AviApi_SetContentStringData(index(), made, 1, data), 0u);
        // For a scene the duration words carry the file's size, high word first: 0x100000200 goes
        // in as 1 and 0x200.
        EXPECT_EQ(qmf_AviApi_SetContentDuration(index(), made, uint32_t(kRecordedSize >> 32), uint32_t(kRecordedSize)),
                  0u);
        // The scene is a child of the content from here on; until this call the judge of the
        // content's tree would not reach it.
        EXPECT_EQ(qmf_AviApi_AppendSubContentEntry(index(), content, made), 0u);
        return made;
    }
    // The size is above 32 bits on purpose of the comparison: its high word is 1 and its low word
    // 0x200, so both words take part.
    static constexpr uint64_t kRecordedSize = 0x100000200ull;  // the case's data size
    const std::string medium_ = "/avijudge";
};

// mode, strict judgement, file shape, state (99: the judge refuses the mode)
struct JudgeRow {
    uint32_t mode;
    uint8_t strict;
    const char* shape;
    uint32_t state;
};
// In mode 0 a file is inconsistent when size and date both differ, and then just under the strict
// judgement. In mode 1 the size alone decides, strict or not, and the date does not count. A
// missing file gives 2 in both modes.
const JudgeRow kJudgeRows[] = {
    {0, 1, "right", 0}, {0, 1, "date", 0}, {0, 1, "size", 0},  {0, 1, "both", 1},  {0, 1, "missing", 2},
    {0, 0, "right", 0}, {0, 0, "date", 0}, {0, 0, "size", 0},  {0, 0, "both", 0},  {0, 0, "missing", 2},
    {1, 1, "right", 0}, {1, 1, "date", 0}, {1, 1, "size", 1},  {1, 1, "both", 1},  {1, 0, "size", 1},
    {1, 1, "missing", 2}, {2, 1, "right", 99}, {7, 0, "missing", 99},
};

TEST_F(AviEditJudge, AContentsFileIsJudgedByItsModesRules) {
    uint8_t second = 0;
    for (const JudgeRow& row : kJudgeRows) {
        // The number starts at 10 so that it keeps two digits, and it grows with each row, so a
        // "missing" row cannot find a file left by an earlier one.
        const std::string name = "DSC000" + std::to_string(10 + second) + ".JPG";
        const qmf_AviEntryId content = still(name, 5, second++, row.shape);
        editor_->strictJudge = row.strict;
        uint32_t state = 9;
        uint8_t attribute = 9;
        uint64_t size = 9;
        avi_ContentFileName fileName{};
        const uint32_t r = avi_edit_JudgeContent(editor_, row.mode, content, &state, &attribute, &size, &fileName);
        const std::string what = std::to_string(row.mode) + "/" + std::to_string(row.strict) + "/" + row.shape;
        if (row.state == 99) {
            // The mode is refused whether the file is there or not, and the outputs are not looked
            // at.
            EXPECT_EQ(r, 4114u) << what;
            continue;
        }
        ASSERT_EQ(r, 0u) << what;
        EXPECT_EQ(state, row.state) << what;
        EXPECT_EQ(attribute, 0u) << what;
        const std::string s = row.shape;
        // This is the size found on the medium, not the registered one, and 0 when there is no
        // file.
        EXPECT_EQ(size, s == "missing" ? 0u : s == "size" || s == "both" ? 4096u : kRecordedSize) << what;
        EXPECT_EQ(fileName.rootCode, 2u) << what;
        EXPECT_EQ(std::string(fileName.relName), "100MSDCF/" + name) << what;
        // the same facts handed over by the caller judge alike, the file taken to exist
        if (s == "missing") continue;
        const bool rightSize = s != "size" && s != "both", rightDate = s != "date" && s != "both";
        const uint64_t given = rightSize ? kRecordedSize : 4096;
        // second was already advanced when the still was made, so the file's own second is one
        // less.
        const avi_DateTime date{0, 2009, 3, 5, uint8_t(rightDate ? 10 : 9), 0, uint8_t(second - 1)};
        state = 9;
        // The size goes in as two words, low word first: 4096 is 0x1000 and 0, the recorded size
        // 0x200 and 1.
        ASSERT_EQ(avi_edit_JudgeContentByInfo(editor_, row.mode, content, uint32_t(given), uint32_t(given >> 32), &date,
                                              &state),
                  0u)
            << what;
        EXPECT_EQ(state, row.state) << what << " by the caller's facts";
    }
}

TEST_F(AviEditJudge, TheCallersFactsCompareEveryFieldOfTheDate) {
    const qmf_AviEntryId content = still("DSC00001.JPG", 5, 7, "right");
    editor_->strictJudge = 1;
    // The recorded size has the high word 1, so neither 0 nor 2 matches and the size is wrong in
    // all rows. Under mode 0 with the strict judgement the date alone then decides the state.
    struct {
        avi_DateTime date;
        uint32_t sizeHigh;
        uint32_t state;
    } cases[] = {
        {{0, 2009, 3, 5, 10, 0, 7}, 0, 0},
        {{0, 2009, 3, 5, 10, 0, 7}, 2, 0},   // the size's high word differs, the date is equal
        {{60, 2009, 3, 5, 10, 0, 7}, 2, 1},  // the zone word counts
        {{0, 2009, 3, 5, 10, 1, 7}, 2, 1},
        {{0, 2010, 3, 5, 10, 0, 7}, 2, 1},
    };
    for (const auto& c : cases) {
        uint32_t state = 9;
        ASSERT_EQ(avi_edit_JudgeContentByInfo(editor_, 0, content, 0x200, c.sizeHigh, &c.date, &state), 0u);
        EXPECT_EQ(state, c.state) << c.date.td << " " << int(c.date.minute) << " " << c.date.year;
    }
    uint32_t state = 0;
    EXPECT_EQ(avi_edit_JudgeContentByInfo(editor_, 2, content, 0x200, 1, &cases[0].date, &state), 4114u);
    EXPECT_EQ(avi_edit_JudgeContentByInfo(editor_, 0, content, 0x200, 1, nullptr, &state), 4114u);
}

TEST_F(AviEditJudge, AContentsScenesAreCombinedAMissingFileWinning) {
    const qmf_AviEntryId parent = movie("MAH00001.MPG", 5, 0);
    // The total adds the sizes found, a missing file adding 0: in the last row 4096, 0 and the
    // recorded size. The attribute stays 0 there although the third scene is read-only.
    struct {
        std::vector<const char*> shapes;
        uint32_t state;
        uint8_t attribute;
        uint64_t total;
    } cases[] = {
        {{"right", "right"}, 0, 0, 2 * kRecordedSize},
        {{"right", "ro"}, 0, 1, 2 * kRecordedSize},
        {{"both", "right"}, 1, 0, 4096 + kRecordedSize},
        {{"both", "missing", "ro"}, 2, 0, 4096 + kRecordedSize},  // the second's file missing
    };
    // The files of earlier cases stay on the medium, so the numbering runs on through all cases; a
    // reused name could give a "missing" scene a file.
    uint8_t second = 10;
    editor_->strictJudge = 1;
    for (const auto& c : cases) {
        std::vector<qmf_AviEntryId> children;
        for (const char* shape : c.shapes) {
            children.push_back(scene(parent, "DSC000" + std::to_string(second) + ".MPG", 6, second, shape));
            ++second;
        }
        uint32_t state = 9;
        uint8_t attribute = 9;
        uint64_t total = 9;
        avi_ContentFileName name{};
        // The parent has a right file of its own, but it is not counted: two right scenes give
        // twice the recorded size, not three times.
        ASSERT_EQ(avi_edit_JudgeContentTree(editor_, 0, parent, &state, &attribute, &total, &name), 0u);
        EXPECT_EQ(state, c.state) << c.shapes.size();
        EXPECT_EQ(attribute, c.attribute) << c.shapes.size();
        EXPECT_EQ(total, c.total) << c.shapes.size();
        EXPECT_EQ(name.relName[0], '\0') << "a content judged through its scenes gives no name";
        // a count below the scenes' judges only the first ones; 0 judges none
        ASSERT_EQ(avi_edit_JudgeChildren(editor_, 0, parent, 1, &state, &attribute, &total), 0u);
        // Both cases with a state other than 0 begin with a "both" scene, so the first scene alone
        // gives 1, even where a later one is missing.
        EXPECT_EQ(state, c.state == 2 ? 1u : c.state == 1 ? 1u : 0u);
        ASSERT_EQ(avi_edit_JudgeChildren(editor_, 0, parent, 0, &state, &attribute, &total), 0u);
        EXPECT_EQ(state, 0u);
        EXPECT_EQ(total, 0u);
        // The parent must be without scenes before the next case, and also for the check after the
        // loop.
        for (qmf_AviEntryId child : children) ASSERT_EQ(qmf_AviApi_RemoveSubContentEntry(index(), parent, child), 0u);
    }
    // without scenes the content is judged alone, with its name
    uint32_t state = 9;
    uint8_t attribute = 9;
    uint64_t total = 0;
    avi_ContentFileName name{};
    ASSERT_EQ(avi_edit_JudgeContentTree(editor_, 1, parent, &state, &attribute, &total, &name), 0u);
    EXPECT_EQ(state, 0u);
    EXPECT_EQ(total, kRecordedSize);
    EXPECT_EQ(std::string(name.relName), "100ANV01/MAH00001.MPG");
}

TEST_F(AviEditJudge, FolderEntriesAndTheirChildrenByTheFolderJudge) {
    editor_->strictJudge = 1;
    // mode, entry's shape ("none": entry 0), caller flag, state, exists
    struct {
        uint32_t mode;
        const char* shape;
        uint8_t caller;
        // In mode 0 a right file gives 0 with the caller flag and 1 without it, a wrong size alone
        // 1, and both wrong 2. In mode 1 a right file without the flag gives 3 and a wrong size 2.
        // Entry 0 gives 3 in all three modes.
        uint32_t state;
        uint8_t exists;
    } cases[] = {
        {0, "none", 1, 3, 0},    {0, "right", 0, 1, 1},  {0, "right", 1, 0, 1},   {0, "date", 1, 0, 1},
        {0, "size", 1, 1, 1},    {0, "both", 1, 2, 1},   {0, "missing", 1, 2, 0}, {1, "right", 1, 0, 1},
        {1, "right", 0, 3, 1},   {1, "size", 1, 2, 1},   {1, "missing", 1, 2, 0}, {1, "none", 1, 3, 0},
        {2, "missing", 1, 0, 0}, {2, "missing", 0, 3, 0}, {2, "none", 1, 3, 0},
    };
    uint8_t second = 0;
    for (const auto& c : cases) {
        const std::string s = c.shape;
        // Entry 0 is a valid argument here and stands for no entry; it is answered with a state,
        // not an error.
        const qmf_AviEntryId entry =
            s == "none" ? 0 : still("DSC000" + std::to_string(10 + second) + ".JPG", 5, second, c.shape);
        ++second;
        uint32_t state = 9;
        uint8_t exists = 9, attribute = 9;
        ASSERT_EQ(avi_edit_JudgeFolderEntry(editor_, c.mode, entry, c.caller, &state, &exists, &attribute), 0u);
        const std::string what = std::to_string(c.mode) + "/" + s + "/" + std::to_string(c.caller);
        EXPECT_EQ(state, c.state) << what;
        EXPECT_EQ(exists, c.exists) << what;
        uint8_t all = 9;
        // A still has no scenes, so the tree judge must come to the same state as the judge of the
        // single entry.
        ASSERT_EQ(avi_edit_JudgeFolderTree(editor_, c.mode, entry, c.caller, &state, &all, &attribute), 0u);
        EXPECT_EQ(state, c.state) << what << " as a tree";
    }
    // children: 2 before 3 before 1; all exist only when every file does
    const qmf_AviEntryId parent = movie("MAH00001.MPG", 7, 0);
    // A wrong size does not clear the flag that all files exist; the missing file in the last row
    // does, and its state 2 wins over the others.
    struct {
        std::vector<const char*> shapes;
        uint8_t caller;
        uint32_t state;
        uint8_t all;
        uint8_t attribute;
    } trees[] = {
        {{"right", "ro"}, 1, 0, 1, 1},
        {{"right", "size"}, 1, 1, 1, 0},
        {{"size", "right"}, 0, 1, 1, 0},
        {{"size", "missing", "ro"}, 1, 2, 0, 0},
    };
    second = 20;
    for (const auto& t : trees) {
        std::vector<qmf_AviEntryId> children;
        for (const char* shape : t.shapes) {
            children.push_back(scene(parent, "DSC000" + std::to_string(second) + ".MPG", 8, second, shape));
            ++second;
        }
        uint32_t state = 9;
        uint8_t all = 9, attribute = 9;
        ASSERT_EQ(avi_edit_JudgeFolderTree(editor_, 0, parent, t.caller, &state, &all, &attribute), 0u);
        EXPECT_EQ(state, t.state) << t.shapes.size() << " " << t.shapes[0];
        EXPECT_EQ(all, t.all) << t.shapes.size() << " " << t.shapes[0];
        EXPECT_EQ(attribute, t.attribute) << t.shapes.size() << " " << t.shapes[0];
        // mode 2 reads no file: the caller's flag alone, nothing exists
        ASSERT_EQ(avi_edit_JudgeFolderChildren(editor_, 2, parent, uint32_t(children.size()), 0, &state, &all, &attribute), 0u);
        // A single entry in mode 2 without the caller flag gives 3 as well, so combining the
        // children changes nothing.
        EXPECT_EQ(state, 3u);
        EXPECT_EQ(all, 0u);
        for (qmf_AviEntryId child : children) ASSERT_EQ(qmf_AviApi_RemoveSubContentEntry(index(), parent, child), 0u);
    }
    uint32_t state = 0;
    uint8_t all = 0, attribute = 0;
    // Unlike the judge of a single entry, which answers entry 0 with state 3, the judge of
    // children refuses it.
    EXPECT_EQ(avi_edit_JudgeFolderChildren(editor_, 0, 0, 1, 1, &state, &all, &attribute), 4114u) << "no entry";
}

TEST_F(AviEditJudge, TheStrictJudgementAndNullArguments) {
    // Without an editor the answer is 0, the same as for a judgement that is switched off.
    EXPECT_EQ(avi_edit_GetStrictJudge(nullptr), 0u);
    EXPECT_EQ(avi_edit_GetStrictJudge(editor_), 1u) << "a new editor's";
    editor_->strictJudge = 0;
    EXPECT_EQ(avi_edit_GetStrictJudge(editor_), 0u);
    uint32_t state = 0;
    uint8_t flag = 0;
    const avi_DateTime date{};
    EXPECT_EQ(avi_edit_JudgeContent(nullptr, 0, 1, &state, &flag, nullptr, nullptr), 4105u);
    // The editor is valid here, so the missing state pointer is what gets refused, with a code
    // other than that for a null editor.
    EXPECT_EQ(avi_edit_JudgeContent(editor_, 0, 1, nullptr, &flag, nullptr, nullptr), 4114u);
    EXPECT_EQ(avi_edit_JudgeContentByInfo(nullptr, 0, 1, 0, 0, &date, &state), 4105u);
    EXPECT_EQ(avi_edit_JudgeChildren(nullptr, 0, 1, 0, &state, &flag, nullptr), 4105u);
    EXPECT_EQ(avi_edit_JudgeContentTree(nullptr, 0, 1, &state, &flag, nullptr, nullptr), 4105u);
    EXPECT_EQ(avi_edit_JudgeFolderEntry(nullptr, 0, 1, 0, &state, &flag, &flag), 4105u);
    EXPECT_EQ(avi_edit_JudgeFolderChildren(nullptr, 0, 1, 0, 0, &state, &flag, &flag), 4105u);
    EXPECT_EQ(avi_edit_JudgeFolderTree(editor_, 0, 1, 0, &state, nullptr, &flag), 4114u);
    // The check asks for a failure and leaves open which code it is.
    EXPECT_NE(avi_edit_JudgeContent(editor_, 0, 0xFFFFFF, &state, &flag, nullptr, nullptr), 0u) << "no such entry";
}

}  // namespace edit_judge_test
