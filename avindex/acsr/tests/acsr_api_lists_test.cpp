// The accessor's methods over folders, date lists and content positions and its steps
// through a category's lists, over an editor made as the accessor makes it and held by the
// accessor in EDITOR_MODE, with stills registered through the editor and their files in a
// root folder of the sandbox: the gate, the arguments some methods check before it, the
// records of a refusal, what the steps clear first, and the editor's answers handed back in
// the accessor's forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "avindex/agent/tests/avi_content_case.h"
#include "platform/posix/blog.h"

namespace acsr_api_lists_test {

// The fixture holds one argument buffer or output of each shape the accessor's methods take, and
// the call tables pass them by reference. gtest builds a new fixture object for each test, so the
// members start from their initialisers below, but within one test they keep what the last call
// left. A check on an output therefore needs a marker written just before the call.
class AviAcsrListsApi : public AviContentCase {
protected:
    // The base goes first because editor_ is used right after it. The prefix written here comes
    // back in the full names that Steps expects, such as "/acsrlists/DCIM/100MSDCF/S5_1.JPG".
    void SetUp() override {
        AviContentCase::SetUp();
        std::strcpy(editor_->head.prefix, kMedium);
    }
    // The accessor lets go of the editor before the base tears down, so the base does not run with
    // an editor still held. The error_code overload keeps a failed removal from throwing out of
    // TearDown; a test that called no still() simply has nothing to remove.
    void TearDown() override {
        owner_.HoldEditorForCases(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(sys::host_path(kMedium), ec);
        AviContentCase::TearDown();
    }
    // A still on the day with its file "100MSDCF/S<day>_<second>.JPG" under DCIM, of the size
    // the index records.
    qmf_AviEntryId still(uint8_t day, uint8_t second, uint32_t size) {
        // Day 5 and second 1 give "100MSDCF/S5_1.JPG". to_string takes the uint8_t values as
        // integers, so digits are written, not characters.
        const std::string rel = "100MSDCF/S" + std::to_string(day) + "_" + std::to_string(second) + ".JPG";
        // The last argument, 1000 times the second, is what Steps reads back as the duration:
        // second 3 gives 3000.
        const qmf_AviEntryId content = add(0, day, second, rel.c_str(), 1000u * second);
        // The field has a fixed 21 bytes and starts zeroed. The 17 characters of
        // "100MSDCF/S5_1.JPG" leave four zero bytes behind them, and two-digit days and seconds
        // make 19 characters, which still leaves a terminator. The copy is capped at 21 so a
        // longer name cannot run past the array.
        uint8_t data21[21] = {};
        std::memcpy(data21, rel.c_str(), rel.size() < 21 ? rel.size() : 21);
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and so
        // cannot stand in a function that returns an id.
        EXPECT_EQ(qmf_AviApi_SetContentStringData(index(), content, 2, data21), 0u);
        EXPECT_EQ(qmf_AviApi_SetContentDuration(index(), content, 0, size), 0u);
        const std::string path = sys::host_path(std::string(kMedium) + "/DCIM/" + rel, true);
        // The file is created empty first because resize_file needs an existing one. Resizing then
        // gives the exact length without writing contents. An ofstream makes no directories, so
        // the folder must be there on the host by now.
        std::ofstream(path).close();
        std::filesystem::resize_file(path, size);
        return content;
    }
    // One row of a call table: the name goes into the failure messages, and the accessor is a
    // parameter so that the test chooses which one to run the row against.
    struct Call {
        const char* name;
        std::function<uint32_t(CS_AviAcsr&)> call;
    };
    // Every method built here, every pointer it takes given.
    std::vector<Call> calls() {
        // The lambdas capture the fixture, so the results land in its members and Gate can look at
        // bytes_, w1_ and b1_ after a call. Many rows share the same buffers, so these must be
        // marked again before each row. GetGroupCollections gets the two halves of words_ for its
        // last two arguments, so they do not start at the same place. GetAviFolderName is not in
        // the table because it answers without an editor, as FolderName shows, and would fail the
        // idle round of Gate.
        return {
            {"FindPrevUnlistedContent", [this](CS_AviAcsr& a) { return a.FindPrevUnlistedContent(0, &pos_, 1, words_, &w1_, &dt_); }},
            {"GetContentAtOffset", [this](CS_AviAcsr& a) { return a.GetContentAtOffset(0, &pos_, 1, &w1_, &pos2_, &dt_); }},
            {"GetLastContent", [this](CS_AviAcsr& a) { return a.GetLastContent(0, &b1_, &pos2_, &w1_); }},
            {"GetLastContentTime", [this](CS_AviAcsr& a) { return a.GetLastContentTime(0, &w1_, &pos2_, &dt_); }},
            {"GetDateFolderTimes", [this](CS_AviAcsr& a) { return a.GetDateFolderTimes(&day_, &dt_); }},
            {"CheckEditorState235", [](CS_AviAcsr& a) { return a.CheckEditorState235(); }},
            {"CheckEngineState232", [this](CS_AviAcsr& a) { return a.CheckEngineState232(bytes_); }},
            {"EndMergedContents", [](CS_AviAcsr& a) { return a.EndMergedContents(); }},
            {"GetNextMergedContents", [this](CS_AviAcsr& a) { return a.GetNextMergedContents(&w1_); }},
            {"BeginMergedContents", [this](CS_AviAcsr& a) { return a.BeginMergedContents(1, 4, words_, &pos_, 1, bytes_); }},
            {"GetContentCount", [this](CS_AviAcsr& a) { return a.GetContentCount(0, &w1_); }},
            {"GetGroupMemberCount", [this](CS_AviAcsr& a) { return a.GetGroupMemberCount(0, &w1_); }},
            {"GetContentGroups", [this](CS_AviAcsr& a) { return a.GetContentGroups(5, 0, 1, bytes_); }},
            {"GetContentGroupCount", [this](CS_AviAcsr& a) { return a.GetContentGroupCount(5, &w1_); }},
            {"GetDateFolderItem5", [this](CS_AviAcsr& a) { return a.GetDateFolderItem5(0, &day_, bytes_); }},
            {"GetNewestFolderContent", [this](CS_AviAcsr& a) { return a.GetNewestFolderContent(1, words_, words_, bytes_, 1, &w1_); }},
            {"GetMergedFolderContents", [this](CS_AviAcsr& a) { return a.GetMergedFolderContents(1, words_, words_, bytes_, 1, 0, words_, 0, 0, 4, 0, words_, &w1_, &b1_); }},
            {"GetMergedFolderContentCount", [this](CS_AviAcsr& a) { return a.GetMergedFolderContentCount(1, words_, words_, bytes_, 1, 0, &w1_); }},
            {"GetContentCollections", [this](CS_AviAcsr& a) { return a.GetContentCollections(5, 0, 1, bytes_); }},
            {"GetContentCollectionCount", [this](CS_AviAcsr& a) { return a.GetContentCollectionCount(5, &w1_); }},
            {"GetGroupCollections", [this](CS_AviAcsr& a) { return a.GetGroupCollections(0, words_, 0, 0, 4, 0, &w1_, words_, words_ + 8); }},
            {"GetFolderTagRecord", [this](CS_AviAcsr& a) { return a.GetFolderTagRecord(0, 5, 64, &w1_, &b1_, &h1_, bytes_); }},
            {"GetCollectionFolderItem5", [this](CS_AviAcsr& a) { return a.GetCollectionFolderItem5(0, 5, bytes_); }},
            {"GetCollectionFolderTime", [this](CS_AviAcsr& a) { return a.GetCollectionFolderTime(0, 5, &dt_); }},
            {"GetDateContentsAcrossCategories", [this](CS_AviAcsr& a) { return a.GetDateContentsAcrossCategories(&day_, bytes_, 1, words_, 0, 0, 4, 0, &w1_, words_); }},
            {"GetDateListAcrossCategories", [this](CS_AviAcsr& a) { return a.GetDateListAcrossCategories(bytes_, 1, words_, 0, &day_, &day_, 2, 0, &w1_, dates_); }},
            {"GetPrevPlayListContent", [this](CS_AviAcsr& a) { return a.GetPrevPlayListContent(0, &pos_, 0, 1, sizeof name_, &b1_, name_, &pos2_, &w1_, &w2_, &w3_, bytes_); }},
            {"GetPrevDateContent", [this](CS_AviAcsr& a) { return a.GetPrevDateContent(0, &pos_, 0, 1, sizeof name_, &b1_, name_, &pos2_, &w1_, &w2_, &w3_, bytes_); }},
            {"GetNextPlayListContent", [this](CS_AviAcsr& a) { return a.GetNextPlayListContent(0, &pos_, 0, 1, sizeof name_, &b1_, name_, &pos2_, &w1_, &w2_, &w3_, bytes_); }},
            {"GetNextDateContent", [this](CS_AviAcsr& a) { return a.GetNextDateContent(0, &pos_, 0, 1, sizeof name_, &b1_, name_, &pos2_, &w1_, &w2_, &w3_, bytes_); }},
            {"GetPrevAvchdPlayListContent", [this](CS_AviAcsr& a) { return a.GetPrevAvchdPlayListContent(&pos_, 1, &b1_, &w1_, &pos2_, &w2_); }},
            {"GetPrevAvchdDateContent", [this](CS_AviAcsr& a) { return a.GetPrevAvchdDateContent(&pos_, 1, &b1_, &w1_, &pos2_, &w2_); }},
            {"GetNextAvchdPlayListContent", [this](CS_AviAcsr& a) { return a.GetNextAvchdPlayListContent(&pos_, 1, &b1_, &w1_, &pos2_, &w2_); }},
            {"GetNextAvchdDateContent", [this](CS_AviAcsr& a) { return a.GetNextAvchdDateContent(&pos_, 1, &b1_, &w1_, &pos2_, &w2_); }},
        };
    }
    // The accessor's form of an editor result: 0 stays 0 without passing through the conversion,
    // and other codes go through CS_AviToIntErrCd. Expected values are built from the editor's own
    // code this way, so no converted number is written into the tests.
    static uint32_t converted(uint32_t editorResult) { return editorResult == 0 ? 0 : CS_AviToIntErrCd(editorResult); }
    // Serves both as the editor's path prefix and as the folder under the sandbox root that
    // still() fills and TearDown removes; the two have to agree for the names to match the files.
    static constexpr const char* kMedium = "/acsrlists";

    // Stands in for records of several types, hence the 8-byte alignment. It is also much larger
    // than the 16-byte file record, so Steps can check that the byte after the record is
    // untouched.
    alignas(8) uint8_t bytes_[512] = {};
    uint32_t words_[16] = {};
    CS_AviDateTime dates_[4] = {};
    char name_[64] = {};
    uint8_t b1_ = 0;
    uint16_t h1_ = 0;
    uint32_t w1_ = 0, w2_ = 0, w3_ = 0;
    // List and content numbers count from 1, so {1, 1} is the first content of the first list.
    // Where a step finds nothing the position comes back as 0/0.
    CS_AviEntryPos pos_{1, 1}, pos2_{};
    // The first field is the time zone in minutes, so 540 is nine hours ahead of UTC.
    CS_AviDateTime dt_{}, day_{540, 2009, 3, 5, 23, 59, 0};
};

TEST_F(AviAcsrListsApi, Gate) {
    // The order of the modes matters: the first round uses the accessor as SetUp leaves it, and
    // the second needs the call below to bring it to idle. The mode value itself is not passed to
    // the accessor, it picks the round and goes into the message.
    for (uint32_t mode : {CS_AviMainState::NOT_INIT, CS_AviMainState::IDLE}) {
        if (mode == CS_AviMainState::IDLE) owner_.HoldEditorForCases(nullptr);
        for (const Call& c : calls()) {
            // The markers are written again for each row, because a method that cleared its
            // outputs ahead of the gate would leave zeros here and the rows after it would no
            // longer show which one did it.
            std::memset(bytes_, 0x5A, sizeof bytes_);
            w1_ = 0xA5A5A5A5;
            b1_ = 0x5A;
            EXPECT_EQ(c.call(owner_), INT_ERCD_SEQUENCE) << c.name << " in mode " << mode;
            EXPECT_EQ(bytes_[0], 0x5A) << c.name << ": nothing cleared";
            EXPECT_EQ(w1_, 0xA5A5A5A5u) << c.name;
            EXPECT_EQ(b1_, 0x5A) << c.name;
        }
    }
}

TEST_F(AviAcsrListsApi, Arguments) {
    // Each row leaves out one argument, or a whole group where the method accepts any member of
    // the group, and is run twice: once not initialised and once in the editor's mode.
    struct Refused {
        const char* name;
        // True where the method looks at the argument before the mode, so it answers
        // INT_ERCD_INVALID_PARAM even when not initialised. False where the gate comes first and
        // INT_ERCD_SEQUENCE hides the missing argument until the accessor holds an editor.
        bool beforeGate;
        std::function<uint32_t(CS_AviAcsr&)> call;
    } cases[] = {
        {"FindPrevUnlistedContent position", true, [this](CS_AviAcsr& a) { return a.FindPrevUnlistedContent(0, nullptr, 1, words_, &w1_, &dt_); }},
        {"FindPrevUnlistedContent ids", true, [this](CS_AviAcsr& a) { return a.FindPrevUnlistedContent(0, &pos_, 1, nullptr, &w1_, &dt_); }},
        {"GetContentAtOffset date-time", true, [this](CS_AviAcsr& a) { return a.GetContentAtOffset(0, &pos_, 1, &w1_, &pos2_, nullptr); }},
        {"GetLastContent position", true, [this](CS_AviAcsr& a) { return a.GetLastContent(0, &b1_, nullptr, &w1_); }},
        {"GetLastContentTime entry", true, [this](CS_AviAcsr& a) { return a.GetLastContentTime(0, nullptr, &pos2_, &dt_); }},
        {"GetNextMergedContents count", true, [](CS_AviAcsr& a) { return a.GetNextMergedContents(nullptr); }},
        {"BeginMergedContents categories", true, [this](CS_AviAcsr& a) { return a.BeginMergedContents(1, 4, nullptr, &pos_, 1, bytes_); }},
        {"GetContentCount count", true, [](CS_AviAcsr& a) { return a.GetContentCount(0, nullptr); }},
        {"GetGroupMemberCount count", true, [](CS_AviAcsr& a) { return a.GetGroupMemberCount(0, nullptr); }},
        {"GetContentGroups array", true, [](CS_AviAcsr& a) { return a.GetContentGroups(5, 0, 1, nullptr); }},
        {"GetContentGroupCount value", true, [](CS_AviAcsr& a) { return a.GetContentGroupCount(5, nullptr); }},
        {"GetDateFolderItem5 date", true, [this](CS_AviAcsr& a) { return a.GetDateFolderItem5(0, nullptr, bytes_); }},
        {"GetAviFolderName name length 0", true, [this](CS_AviAcsr& a) { return a.GetAviFolderName(16, 0, name_, &w1_, name_ + 32); }},
        {"GetAviFolderName separator", true, [this](CS_AviAcsr& a) { return a.GetAviFolderName(16, 16, name_, nullptr, name_ + 32); }},
        {"GetDateContentsAcrossCategories all four missing", true, [this](CS_AviAcsr& a) { return a.GetDateContentsAcrossCategories(nullptr, nullptr, 1, nullptr, 0, 0, 0, 0, nullptr, words_); }},
        {"GetDateContentsAcrossCategories list asked for", true, [this](CS_AviAcsr& a) { return a.GetDateContentsAcrossCategories(&day_, bytes_, 1, words_, 0, 0, 4, 0, &w1_, nullptr); }},
        {"GetDateListAcrossCategories all five missing", true, [this](CS_AviAcsr& a) { return a.GetDateListAcrossCategories(nullptr, 1, nullptr, 0, nullptr, nullptr, 0, 0, nullptr, dates_); }},
        {"GetDateListAcrossCategories list asked for", true, [this](CS_AviAcsr& a) { return a.GetDateListAcrossCategories(bytes_, 1, words_, 0, &day_, &day_, 2, 0, &w1_, nullptr); }},
        {"GetDateFolderTimes date-time", false, [this](CS_AviAcsr& a) { return a.GetDateFolderTimes(&day_, nullptr); }},
        {"GetNewestFolderContent entry", false, [this](CS_AviAcsr& a) { return a.GetNewestFolderContent(1, words_, words_, bytes_, 1, nullptr); }},
        {"GetMergedFolderContents count with a maximum", false, [this](CS_AviAcsr& a) { return a.GetMergedFolderContents(1, words_, words_, bytes_, 1, 0, words_, 0, 0, 4, 0, words_, nullptr, &b1_); }},
        {"GetMergedFolderContentCount total", false, [this](CS_AviAcsr& a) { return a.GetMergedFolderContentCount(1, words_, words_, bytes_, 1, 0, nullptr); }},
        {"GetContentCollections array", false, [](CS_AviAcsr& a) { return a.GetContentCollections(5, 0, 1, nullptr); }},
        {"GetContentCollectionCount count", false, [](CS_AviAcsr& a) { return a.GetContentCollectionCount(5, nullptr); }},
        {"GetGroupCollections folders with a maximum", false, [this](CS_AviAcsr& a) { return a.GetGroupCollections(0, words_, 0, 0, 4, 0, &w1_, nullptr, nullptr); }},
        {"GetFolderTagRecord body", false, [this](CS_AviAcsr& a) { return a.GetFolderTagRecord(0, 5, 64, &w1_, &b1_, &h1_, nullptr); }},
        {"GetCollectionFolderItem5 record", false, [](CS_AviAcsr& a) { return a.GetCollectionFolderItem5(0, 5, nullptr); }},
        {"GetCollectionFolderTime date-time", false, [](CS_AviAcsr& a) { return a.GetCollectionFolderTime(0, 5, nullptr); }},
        {"GetNextDateContent name", false, [this](CS_AviAcsr& a) { return a.GetNextDateContent(0, &pos_, 0, 1, sizeof name_, &b1_, nullptr, &pos2_, &w1_, &w2_, &w3_, bytes_); }},
        {"GetPrevPlayListContent file record", false, [this](CS_AviAcsr& a) { return a.GetPrevPlayListContent(0, &pos_, 0, 1, sizeof name_, &b1_, name_, &pos2_, &w1_, &w2_, &w3_, nullptr); }},
        {"GetNextAvchdDateContent position", false, [this](CS_AviAcsr& a) { return a.GetNextAvchdDateContent(nullptr, 1, &b1_, &w1_, &pos2_, &w2_); }},
        {"GetPrevAvchdPlayListContent duration", false, [this](CS_AviAcsr& a) { return a.GetPrevAvchdPlayListContent(&pos_, 1, &b1_, &w1_, &pos2_, nullptr); }},
    };
    // Not initialised: only the checks before the gate answer the missing argument.
    for (const Refused& c : cases)
        EXPECT_EQ(c.call(owner_), c.beforeGate ? INT_ERCD_INVALID_PARAM : INT_ERCD_SEQUENCE) << c.name;
    // In the editor's mode every one is refused, the editor never asked.
    owner_.HoldEditorForCases(editor_);
    // The state serves as a marker: it must still read 5 after each refused row, which a call that
    // moved the editor's state would break.
    avi_edit_SetState(editor_, 5);
    for (const Refused& c : cases) {
        EXPECT_EQ(c.call(owner_), INT_ERCD_INVALID_PARAM) << c.name;
        EXPECT_EQ(avi_edit_GetState(editor_), 5u) << c.name;
    }
    // Any one of the named arguments given passes the check of the cross-category lists, and
    // a merge of folders asks for no count when it asks for no list: the gate answers.
    owner_.HoldEditorForCases(nullptr);
    // The maximum is 0 here, so the missing list is allowed; with a maximum of 2 the same missing
    // list is refused in the table above. The accessor is idle, so INT_ERCD_SEQUENCE proves that
    // the argument check was passed and the gate reached.
    EXPECT_EQ(owner_.GetDateListAcrossCategories(bytes_, 0, nullptr, 0, nullptr, nullptr, 0, 0, nullptr, nullptr),
              INT_ERCD_SEQUENCE);
    EXPECT_EQ(owner_.GetDateListAcrossCategories(nullptr, 0, nullptr, 0, nullptr, nullptr, 0, 0, &w1_, nullptr),
              INT_ERCD_SEQUENCE);
    // The same for the contents of a date: first the count alone is given, then the date alone,
    // and each is enough to pass.
    EXPECT_EQ(owner_.GetDateContentsAcrossCategories(nullptr, nullptr, 0, nullptr, 0, 0, 0, 0, &w1_, nullptr),
              INT_ERCD_SEQUENCE);
    EXPECT_EQ(owner_.GetDateContentsAcrossCategories(&day_, nullptr, 0, nullptr, 0, 0, 0, 0, nullptr, nullptr),
              INT_ERCD_SEQUENCE);
    owner_.HoldEditorForCases(editor_);
    uint8_t stopped = 9;
    // The table's row without a count is refused with a maximum of 4, while here the maximum is 0.
    // The test asks just that the answer is not the argument error; what the editor makes of the
    // zeroed folders is left open.
    EXPECT_NE(owner_.GetMergedFolderContents(1, words_, words_, bytes_, 1, 0, words_, 0, 0, 0, 0, words_, nullptr,
                                             &stopped),
              INT_ERCD_INVALID_PARAM);
}

TEST_F(AviAcsrListsApi, FolderName) {
    // A separate accessor and not owner_, because the root name and the separator come from the
    // parameters given to Init, and this method is to be seen before and after that call.
    CS_AviAcsr acsr;
    char root[16], folder[16];
    uint32_t separator = 0;
    EXPECT_EQ(acsr.GetAviFolderName(sizeof root, sizeof folder, root, &separator, folder), INT_ERCD_SEQUENCE)
        << "not initialised";
    // Zeroed first, so the fields not set below go into Init as 0.
    CS_AviAcsrInitParam p{};
    std::strcpy(p.prefix, "B:/card");
    p.separator = '/';
    p.ownerId = 0x0613;
    for (uint8_t& f : p.contSupport) f = 1;
    p.deviceType = 3;
    p.editEntryCount = 8;
    ASSERT_EQ(acsr.Init(&p), 0u);
    struct {
        // The lengths count the terminator. "AVF_INFO" has 8 characters: a length of 9 holds it
        // whole, 8 cuts it to "AVF_INF", 4 to "AVF", and 1 leaves an empty string. "B:/card" has 7
        // and just fits into 8. The rows with unequal lengths show that the root and the folder
        // are cut independently. A length of 0 is refused, as Arguments shows.
        uint32_t rootLength, nameLength;
        const char* root;
        const char* folder;
    } cases[] = {
        {16, 16, "B:/card", "AVF_INFO"}, {16, 4, "B:/card", "AVF"}, {4, 9, "B:/", "AVF_INFO"},
        {1, 1, "", ""},                  {8, 8, "B:/card", "AVF_INF"},
    };
    for (const auto& c : cases) {
        // The fill removes the last row's text and its terminators, so the string compared below
        // has to be ended by this call.
        std::memset(root, 'x', sizeof root);
        std::memset(folder, 'x', sizeof folder);
        separator = 0;
        ASSERT_EQ(acsr.GetAviFolderName(c.rootLength, c.nameLength, root, &separator, folder), 0u) << "idle";
        EXPECT_STREQ(root, c.root) << c.rootLength;
        EXPECT_STREQ(folder, c.folder) << c.nameLength;
        EXPECT_EQ(separator, uint32_t{'/'});
    }
}

TEST_F(AviAcsrListsApi, Positions) {
    // The layout the rest of the test counts on: one list for each day with contents, in date
    // order. a is at 1/1 and b at 1/2 for the 5th, c is at 2/1 for the 6th.
    const qmf_AviEntryId a = still(5, 1, 101), b = still(5, 2, 102), c = still(6, 3, 103);
    owner_.HoldEditorForCases(editor_);
    uint32_t count = 0;
    ASSERT_EQ(owner_.GetContentCount(0, &count), 0u);
    EXPECT_EQ(count, 3u);

    uint8_t found = 0;
    CS_AviEntryPos at{9, 9};
    uint32_t members = 9, entry = 0;
    // The last content is c, at 2/1. The 9s put in beforehand make sure that the position and the
    // member count of 0 were written by the call.
    ASSERT_EQ(owner_.GetLastContent(0, &found, &at, &members), 0u);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(at.listNo, 2u);
    EXPECT_EQ(at.contentNo, 1u);
    EXPECT_EQ(members, 0u);
    CS_AviDateTime created{};
    at = {9, 9};
    ASSERT_EQ(owner_.GetLastContentTime(0, &entry, &at, &created), 0u);
    EXPECT_EQ(entry, c);
    EXPECT_EQ(at.listNo, 2u);
    EXPECT_EQ(created.year, 2009);
    EXPECT_EQ(created.day, 6);
    EXPECT_EQ(created.hour, 12);
    EXPECT_EQ(created.second, 3);
    found = 9;
    // A category without contents is not an error: the call succeeds and the found flag turns from
    // 9 to 0. Callers have to look at the flag, not just at the result.
    ASSERT_EQ(owner_.GetLastContent(1, &found, &at, &members), 0u) << "a category without contents";
    EXPECT_EQ(found, 0);

    const CS_AviEntryPos first{1, 1};
    CS_AviEntryPos there{};
    // The offset runs on across lists: from 1/1 one step is 1/2 and the second is 2/1, which is c.
    ASSERT_EQ(owner_.GetContentAtOffset(0, &first, 2, &entry, &there, &created), 0u);
    EXPECT_EQ(entry, c);
    EXPECT_EQ(there.listNo, 2u);
    EXPECT_EQ(there.contentNo, 1u);
    EXPECT_EQ(created.day, 6);
    // Five steps from 1/1 go beyond the three contents. The result is still 0, and the entry,
    // which held c from the call before, is set to 0; that zero is the sign that nothing was
    // found.
    ASSERT_EQ(owner_.GetContentAtOffset(0, &first, 5, &entry, &there, &created), 0u) << "past the last";
    EXPECT_EQ(entry, 0u);

    // Back from the 6th's content past the listed ones.
    const CS_AviEntryPos last{2, 1};
    const uint32_t listed[] = {c, b};
    // Going back from 2/1, c and b are in the list and are passed over, so the answer is a at 1/1.
    // The date-time belongs to the content found, not to the start.
    ASSERT_EQ(owner_.FindPrevUnlistedContent(0, &last, 2, listed, &entry, &created), 0u);
    EXPECT_EQ(entry, a);
    EXPECT_EQ(created.day, 5);
    EXPECT_EQ(created.second, 1);

    // The date folders: the earliest creation of the day, its item 5.
    CS_AviDateTime day{540, 2009, 3, 6, 0, 0, 0};
    ASSERT_EQ(owner_.GetDateFolderTimes(&day, &created), 0u);
    EXPECT_EQ(created.year, 2009);
    EXPECT_EQ(created.day, 6);
    day.day = 7;
    // A day without a folder is an error, unlike the empty answers above: the editor's
    // AVI_ERR_RANGE comes back in the accessor's form.
    EXPECT_EQ(owner_.GetDateFolderTimes(&day, &created), converted(AVI_ERR_RANGE)) << "no folder of the day";
    uint8_t item5[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    day.day = 5;
    // A folder without an item 5 still gives success, with the value 0. The 0xFF fill shows that
    // the zeros were written. The two bytes are joined low byte first into one 16-bit value.
    ASSERT_EQ(owner_.GetDateFolderItem5(0, &day, item5), 0u);
    EXPECT_EQ(item5[0] | item5[1] << 8, 0) << "no item 5";

    // The dates of the category from the 1st to the 31st: widened to date-time records.
    avi_LaneRecord lane{};
    lane.words[0] = 0;
    lane.words[4] = 0xFFFFFFFF;
    const CS_AviDateTime from{0, 2009, 3, 1, 0, 0, 0}, to{0, 2009, 3, 31, 0, 0, 0};
    std::memset(dates_, 0x5A, sizeof dates_);
    // Three contents give two dates, since a and b share the 5th. There is room for four, and the
    // 0x5A fill shows that the third place is not touched.
    ASSERT_EQ(owner_.GetDateListAcrossCategories(&lane, 1, nullptr, 0, &from, &to, 4, 0, &count, dates_), 0u);
    ASSERT_EQ(count, 2u);
    for (uint32_t i = 0; i < count; ++i) {
        // The cast is needed because 0x8000 is 32768 as an int, while the 16-bit signed field
        // holds the same bits as -32768; without it the comparison would fail.
        EXPECT_EQ(dates_[i].timeZone, static_cast<int16_t>(0x8000)) << i;
        EXPECT_EQ(dates_[i].year, 2009) << i;
        EXPECT_EQ(dates_[i].month, 3) << i;
        // The dates come in ascending order, 5 and then 6.
        EXPECT_EQ(dates_[i].day, 5 + i) << i;
        EXPECT_EQ(dates_[i].hour | dates_[i].minute | dates_[i].second, 0) << i;
    }
    EXPECT_EQ(dates_[2].year, 0x5A5A) << "nothing past the delivered dates";

    // The contents of the 5th across the one lane.
    uint32_t ids[4] = {};
    // The lane is set again for the other query: the all-ones word moves from place 4 to place 5,
    // and words[0] keeps the category 0.
    lane.words[4] = 0;
    lane.words[5] = 0xFFFFFFFF;
    day.day = 5;
    // c lies on the 6th and stays out. Within the day the earlier shot comes first, a at second 1
    // and then b at second 2.
    ASSERT_EQ(owner_.GetDateContentsAcrossCategories(&day, &lane, 1, nullptr, 0, 0, 4, 0, &count, ids), 0u);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(ids[0], a);
    EXPECT_EQ(ids[1], b);

    // The editor's probes, the end of a merge: admitted while it is idle.
    EXPECT_EQ(owner_.CheckEditorState235(), converted(avi_edit_CheckState249(editor_)));
    EXPECT_EQ(owner_.CheckEngineState232(nullptr), converted(avi_edit_CheckState245(editor_)));
    // Ending a merge that was never begun succeeds and leaves the editor's state at 0.
    EXPECT_EQ(owner_.EndMergedContents(), 0u);
    EXPECT_EQ(avi_edit_GetState(editor_), 0u);
    uint32_t mainState = 0;
    // The mode compared here is the return value of GetMainState; the variable behind the pointer
    // is not looked at.
    EXPECT_EQ(owner_.GetMainState(&mainState), uint32_t{CS_AviMainState::EDITOR_MODE}) << "no method moves the accessor";
}

// Stills and movies merged in shooting order across the two categories, in batches of two
// up to the total limit, through the accessor; the end brings the editor back to idle.
TEST_F(AviAcsrListsApi, Merge) {
    // The four contents alternate between the categories, so reading one category after the other
    // would give a wrong order. m2 has the smallest second but lies two days later, so the merge
    // has to compare the day as well.
    const qmf_AviEntryId s1 = add(0, 5, 10, "100MSDCF/DSC00001.JPG");
    const qmf_AviEntryId m1 = add(1, 5, 20, "MP_ROOT/MOV00001.MPG");
    const qmf_AviEntryId s2 = add(0, 5, 30, "100MSDCF/DSC00002.JPG");
    const qmf_AviEntryId m2 = add(1, 7, 5, "MP_ROOT/MOV00002.MPG");
    owner_.HoldEditorForCases(editor_);
    avi_MergeRecord records[2] = {};
    char names[2][50] = {};
    // Each record gets its own name buffer and its length before the merge begins.
    // GetNextMergedContents takes just a count and fills these same records, so the records and
    // the buffers must stay in place until the merge has ended.
    for (int i = 0; i < 2; ++i) {
        records[i].nameBufferLength = sizeof names[i];
        records[i].nameBuffer = names[i];
    }
    const uint32_t categories[] = {0, 1};
    const CS_AviEntryPos starts[] = {{1, 1}, {1, 1}};
    // Both categories start at their first content. The 3 is the total limit, one less than the
    // four contents available, and the batch size of 2 matches the length of records.
    ASSERT_EQ(owner_.BeginMergedContents(2, 3, categories, starts, 2, records), 0u);
    std::vector<qmf_AviEntryId> got;
    std::vector<uint32_t> batches;
    // The loop ends at a batch of 0; the guard bounds it should that batch never come.
    for (int guard = 0; guard < 10; ++guard) {
        uint32_t count = 99;
        ASSERT_EQ(owner_.GetNextMergedContents(&count), 0u);
        batches.push_back(count);
        // The ids are copied out at once because the next batch is written over the same records.
        for (uint32_t i = 0; i < count; ++i) got.push_back(records[i].content);
        if (count == 0) break;
    }
    EXPECT_EQ(got, (std::vector<qmf_AviEntryId>{s1, m1, s2})) << "the total limit stops the merge before " << m2;
    // The first batch brings s1 and m1. The second holds s2 alone, since the limit of 3 is then
    // reached. The third is 0, which is how the end is told, with a result of 0 and not an error.
    EXPECT_EQ(batches, (std::vector<uint32_t>{2, 1, 0}));
    // A batch of 0 does not close the merge; the editor leaves this state when EndMergedContents
    // is called.
    EXPECT_NE(avi_edit_GetState(editor_), 0u) << "the merge under way";
    ASSERT_EQ(owner_.EndMergedContents(), 0u);
    EXPECT_EQ(avi_edit_GetState(editor_), 0u);
    uint32_t count = 0;
    // The order is begin, next as often as needed, end; another next after the end gets an error.
    EXPECT_NE(owner_.GetNextMergedContents(&count), 0u) << "no merge after its end";
}

TEST_F(AviAcsrListsApi, Steps) {
    // The sizes are 100 plus the second, which the size check in the loop below relies on. The
    // positions are as in Positions: 1/1, 1/2 and 2/1.
    still(5, 1, 101);
    still(5, 2, 102);
    still(6, 3, 103);
    owner_.HoldEditorForCases(editor_);
    struct {
        bool back;
        CS_AviEntryPos from;
        // Steps count contents and cross from one day's list to the next: from 1/1, one step is
        // 1/2 and two are 2/1. The whole number has to be possible. From 1/2 two steps on would
        // need a content after 2/1, so nothing is found and the position is 0/0, not the last one
        // reached. Backwards, 2/1 by 2 is 1/1, and 1/2 by 3 is again nothing.
        uint32_t steps;
        uint8_t found;
        CS_AviEntryPos to;
        // The second of the content expected, from which the file name, the duration and the size
        // are worked out.
        uint8_t second;
    } cases[] = {
        {false, {1, 1}, 1, 1, {1, 2}, 2}, {false, {1, 1}, 2, 1, {2, 1}, 3}, {false, {1, 2}, 2, 0, {0, 0}, 0},
        {true, {2, 1}, 2, 1, {1, 1}, 1},  {true, {1, 2}, 3, 0, {0, 0}, 0},
    };
    for (const auto& c : cases) {
        // Each output is marked again for each row, or the answer of the row before could pass for
        // this one's.
        std::memset(bytes_, 0x5A, sizeof bytes_);
        std::memset(name_, 'x', sizeof name_);
        b1_ = 9;
        w1_ = w2_ = w3_ = 9;
        pos2_ = {9, 9};
        const uint32_t r = c.back ? owner_.GetPrevDateContent(0, &c.from, 0, c.steps, sizeof name_, &b1_, name_, &pos2_,
                                                              &w1_, &w2_, &w3_, bytes_)
                                  : owner_.GetNextDateContent(0, &c.from, 0, c.steps, sizeof name_, &b1_, name_, &pos2_,
                                                              &w1_, &w2_, &w3_, bytes_);
        const std::string what = std::string(c.back ? "back " : "on ") + std::to_string(c.from.listNo) + "/" +
                                 std::to_string(c.from.contentNo) + " by " + std::to_string(c.steps);
        // The result is 0 for the rows without a find as well; the found flag alone tells them
        // apart.
        ASSERT_EQ(r, 0u) << what;
        EXPECT_EQ(b1_, c.found) << what;
        EXPECT_EQ(pos2_.listNo, c.to.listNo) << what;
        EXPECT_EQ(pos2_.contentNo, c.to.contentNo) << what;
        EXPECT_EQ(w1_, 0u) << what << ": the member";
        EXPECT_EQ(w2_, 0u) << what << ": the member count";
        EXPECT_EQ(bytes_[16], 0x5A) << what << ": nothing past the 16-byte record";
        // When nothing is found the name is empty and the duration 0. The record's second eight
        // bytes, which held 0x5A, must be zero too; its first eight are not compared. The checks
        // after this block need a content and are skipped.
        if (c.found == 0) {
            EXPECT_EQ(name_[0], '\0') << what;
            EXPECT_EQ(w3_, 0u) << what;
            for (int i = 8; i < 16; ++i) EXPECT_EQ(bytes_[i], 0) << what << " record byte " << i;
            continue;
        }
        // List 1 is the 5th and list 2 the 6th, so the list number plus 4 is the day. For 2/1 with
        // second 3 the name is "S6_3.JPG", the duration 3000 and the size 103.
        const std::string name = "S" + std::to_string(c.to.listNo + 4) + "_" + std::to_string(c.second) + ".JPG";
        EXPECT_EQ(std::string(name_), std::string(kMedium) + "/DCIM/100MSDCF/" + name) << what;
        EXPECT_EQ(w3_, 1000u * c.second) << what << ": the duration";
        avi_ContentFileRecord file{};
        // Copied out of the byte buffer instead of read through a cast pointer, which keeps clear
        // of the language's aliasing rules.
        std::memcpy(&file, bytes_, sizeof file);
        EXPECT_EQ(file.size, 100u + c.second) << what;
    }
    // With a name length of 0 the name's first byte is left as it is.
    name_[0] = 'x';
    const CS_AviEntryPos first{1, 1};
    // Five steps from 1/1 find nothing. With a real name length the first byte would become a
    // terminator, as in the loop above; a length of 0 means there is no room even for that.
    EXPECT_EQ(owner_.GetNextDateContent(0, &first, 0, 5, 0, &b1_, name_, &pos2_, &w1_, &w2_, &w3_, bytes_), 0u);
    EXPECT_EQ(b1_, 0);
    EXPECT_EQ(name_[0], 'x');
    // A caller stepping on from where it stands passes one position in and out.
    CS_AviEntryPos here{1, 1};
    // The same position is input and output. Since a step that finds nothing writes 0/0 there, the
    // start has to be read before the outputs are cleared, or the step would set out from 0/0
    // instead of 1/1.
    ASSERT_EQ(owner_.GetNextDateContent(0, &here, 0, 1, sizeof name_, &b1_, name_, &here, &w1_, &w2_, &w3_, bytes_),
              0u);
    EXPECT_EQ(b1_, 1);
    EXPECT_EQ(here.listNo, 1u);
    EXPECT_EQ(here.contentNo, 2u);
    ASSERT_EQ(owner_.GetPrevDateContent(0, &here, 0, 1, sizeof name_, &b1_, name_, &here, &w1_, &w2_, &w3_, bytes_),
              0u);
    EXPECT_EQ(here.contentNo, 1u);
    // The AVCHD steps over a list without AVCHD contents: nothing found, the outputs cleared.
    b1_ = 9;
    w1_ = w2_ = 9;
    pos2_ = {9, 9};
    // These steps take no category. The outputs are marked with 9 first, so each zero below was
    // written by the call, which succeeds although it finds nothing.
    EXPECT_EQ(owner_.GetNextAvchdDateContent(&first, 1, &b1_, &w1_, &pos2_, &w2_), 0u);
    EXPECT_EQ(b1_, 0);
    EXPECT_EQ(w1_, 0u);
    EXPECT_EQ(w2_, 0u);
    EXPECT_EQ(pos2_.listNo, 0u);
}

// Collection folders under the group folders of codes 2 and 7 (the first two folders in the
// entry cache's table of code 2), each holding one still: the accessor's queries of a
// content's collections and of a folder's time, item 5 and tag record.
TEST_F(AviAcsrListsApi, Collections) {
    // This local hides the fixture's still() for the rest of the test. The one content goes into
    // all three folders, so its count of collections is 3.
    const qmf_AviEntryId still = add(0, 5, 1);
    // key is indexed by the group code, 2 or 7, and its other places stay 0; folder is indexed by
    // the order of creation.
    qmf_AviEntryId root = 0, lists = 0, key[9] = {}, folder[3] = {};
    ASSERT_EQ(qmf_AviApi_GetRootEntry(index(), &root), 0u);
    ASSERT_EQ(avi_sdk_CreateCollectionFolder(&owner_, root, 1000, 18, 0x7FFF, 1, &lists), 0u);
    avi_EntryCache* cache = editor_->values.pEntryCache;
    // The cache is told which folder is the root of the lists, and below which folder stands for
    // which code. Each folder has to exist first, as its id is what the cache is given.
    ASSERT_EQ(avi_cache_SetListRoot(cache, lists), 0u);
    for (uint32_t code : {2u, 7u}) {
        ASSERT_EQ(avi_sdk_CreateCollectionFolder(&owner_, lists, 1001, 18, 0x7FFF, 1, &key[code]), 0u);
        ASSERT_EQ(avi_cache_SetListKey(cache, key[code], code), 0u);
    }
    const uint32_t made = 1173150000;  // 2009-03-05 03:00:00 UTC, seconds since 1972
    // Folders 0 and 1 go under code 2 and folder 2 under code 7. Each is made one second after the
    // one before, so a time read back tells which folder it came from.
    for (uint32_t i = 0; i < 3; ++i) {
        const uint32_t code = i < 2 ? 2 : 7;
        ASSERT_EQ(avi_sdk_CreateCollectionFolder(&owner_, key[code], made + i, 49, 60, 1, &folder[i]), 0u);
        // The braces keep the macro, which expands to an if with an else, from being taken
        // together with the outer if. The folder under code 7 is not put into the cache's table,
        // and yet it is found by the queries below.
        if (i < 2) { ASSERT_EQ(avi_cache_AddListItem(cache, key[code], folder[i]), 0u); }
        ASSERT_EQ(avi_sdk_AppendCollectionItemEntry(&owner_, folder[i], 1010, still), 0u);
    }
    owner_.HoldEditorForCases(editor_);
    uint32_t count = 0;
    ASSERT_EQ(owner_.GetContentCollectionCount(still, &count), 0u);
    EXPECT_EQ(count, 3u);
    avi_CollectionRecord records[3] = {};
    // One collection is skipped and up to two are taken, so folder[0] is left out and folder[1]
    // and folder[2] are delivered. The place counts from 1 within the code's folders, which makes
    // folder[1] the second. The third record stays zeroed.
    ASSERT_EQ(owner_.GetContentCollections(still, 1, 2, reinterpret_cast<uint8_t*>(records)), 0u);
    EXPECT_EQ(records[0].groupCode, 2u);
    EXPECT_EQ(records[0].place, 2u);
    EXPECT_EQ(records[0].folder, folder[1]);
    EXPECT_EQ(records[1].groupCode, 7u);
    EXPECT_EQ(records[1].folder, folder[2]);
    EXPECT_EQ(records[2].folder, 0u) << "nothing past the count";

    CS_AviDateTime when{};
    // folder[2] was made at 03:00:02 UTC with a zone of 60 minutes, and the time comes back as
    // local time: hour 4, second 2.
    ASSERT_EQ(owner_.GetCollectionFolderTime(7, folder[2], &when), 0u);
    EXPECT_EQ(when.timeZone, 60);
    EXPECT_EQ(when.hour, 4);
    EXPECT_EQ(when.second, 2);
    // The folder exists, but under code 7. The code and the folder have to belong together, or the
    // answer is a range error.
    EXPECT_EQ(owner_.GetCollectionFolderTime(2, folder[2], &when), converted(AVI_ERR_RANGE)) << "under another code";
    ASSERT_EQ(avi_sdk_SetEntryItem5(&owner_, folder[0], 0, 300), 0u);
    // Both fields start at 9, so the 300 read back has come from the folder's item.
    avi_Item5Record item5{9, 9};
    ASSERT_EQ(owner_.GetCollectionFolderItem5(2, folder[0], &item5), 0u);
    EXPECT_EQ(item5.value, 300u);
    const uint8_t body[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    ASSERT_EQ(avi_sdk_SetEntryTag124(&owner_, folder[1], 0x2A0Eu << 16 | 1, 10, body), 0u);
    uint32_t codeClass = 9;
    uint8_t flag = 9, read[16];
    uint16_t length = 9;
    std::memset(read, 0xEE, sizeof read);
    // The buffer takes 4 of the 10 bytes. The call still succeeds, and the length reported is the
    // full 10, so a caller can tell that the body was cut by comparing it with its own buffer
    // size.
    ASSERT_EQ(owner_.GetFolderTagRecord(2, folder[1], 4, &codeClass, &flag, &length, read), 0u);
    EXPECT_EQ(codeClass, 2u);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(length, 10u) << "the whole body's length, in 16 bits";
    EXPECT_EQ(std::memcmp(read, body, 4), 0);
    EXPECT_EQ(read[4], 0xEE) << "the body cut at the buffer";
    // The class, the flag and the length may be left out. The body may not, as Arguments shows.
    // With room for 16 the last of the 10 bytes arrives too.
    ASSERT_EQ(owner_.GetFolderTagRecord(2, folder[1], 16, nullptr, nullptr, nullptr, read), 0u) << "the body alone";
    EXPECT_EQ(read[9], 10);
}

// The binary log's records of a case: the device opened in the case's sandbox at the level
// that keeps the accessor's call records, closed and removed at the end.
class AviAcsrListsApiLog : public AviAcsrListsApi {
protected:
    // The log is reached through static calls, so it may be open from before this test. It is
    // closed before its file is removed, and opened again on an empty start, so that the records
    // read belong to this test.
    void SetUp() override {
        AviAcsrListsApi::SetUp();
        std::filesystem::create_directories(sys::host_path("/dev", true));
        posix::blog_install();
        CS_AviLog::Close();
        std::error_code ec;
        std::filesystem::remove(sys::host_path("/dev/blog_avi", true), ec);
        CS_AviLog::SetLevel(7);
        CS_AviLog::Open(nullptr);
    }
    // The log is closed before its file is removed and before the base tears the sandbox down. The
    // level is put to 2 because it would otherwise stay at 7 for the tests that run later in the
    // same process.
    void TearDown() override {
        CS_AviLog::Close();
        CS_AviLog::SetLevel(2);
        std::error_code ec;
        std::filesystem::remove(sys::host_path("/dev/blog_avi", true), ec);
        AviAcsrListsApi::TearDown();
    }
    // The parts of a 24-byte record that the tests compare: the 16-bit code at the start and the
    // five 32-bit values from byte 4 on. Bytes 2 and 3 are not kept.
    struct Record {
        uint16_t code;
        uint32_t values[5];
    };
    // The records written since the last look.
    std::vector<Record> records() {
        std::vector<Record> all;
        // The whole file is read again on each call, and the records already handed out are
        // dropped at the end by their number.
        for (const posix::BlogRecord& r : posix::blog_read_file(sys::host_path("/dev/blog_avi", true))) {
            // Four bytes of head and five values of four bytes make 24; records of another length
            // are passed over and do not count in seen_.
            if (r.bytes.size() != 24) continue;
            Record a{};
            a.code = static_cast<uint16_t>(r.bytes[0] | r.bytes[1] << 8);
            std::memcpy(a.values, r.bytes.data() + 4, 20);
            all.push_back(a);
        }
        // With 3 records seen and 5 in the file, the last two are returned. The minimum keeps the
        // start within the vector if the file should hold fewer records than before.
        std::vector<Record> fresh(all.begin() + static_cast<std::ptrdiff_t>(std::min(seen_, all.size())), all.end());
        seen_ = all.size();
        return fresh;
    }
    size_t seen_ = 0;
};

// The codes of the two kinds of record: 4101 is written for a call, 4099 for a refused argument.
constexpr uint16_t kFuncCall = 4101, kAcsrError = 4099;

TEST_F(AviAcsrListsApiLog, Records) {
    owner_.HoldEditorForCases(nullptr);
    // The result is thrown away on purpose: this moves the mark past anything logged so far, so
    // the next look holds just the records of the call under test.
    records();
    EXPECT_EQ(owner_.GetNextPlayListContent(0, &pos_, 0, 1, sizeof name_, &b1_, name_, &pos2_, &w1_, &w2_, &w3_,
                                            bytes_),
              INT_ERCD_SEQUENCE);
    std::vector<Record> r = records();
    // A refusal by the gate leaves no error record, even though the call returns an error.
    ASSERT_EQ(r.size(), 1u) << "the call record alone";
    EXPECT_EQ(r[0].code, kFuncCall);
    EXPECT_EQ(r[0].values[1], 105u) << "the forward step's own code";

    owner_.HoldEditorForCases(editor_);
    records();
    struct {
        const char* name;
        // For the play-list steps the error record carries a code 4 below the call's, such as 106
        // and 102, which is the code of the matching date step. An error record alone therefore
        // does not tell the two apart; the call record before it does.
        uint32_t callCode, errorCode;
        std::function<uint32_t(CS_AviAcsr&)> call;
    } cases[] = {
        // the forward steps call and gate with 105 and 101, which the gate admits, and record under 101
        {"GetNextPlayListContent", 105, 101, [this](CS_AviAcsr& a) { return a.GetNextPlayListContent(0, &pos_, 0, 1, sizeof name_, &b1_, nullptr, &pos2_, &w1_, &w2_, &w3_, bytes_); }},
        {"GetNextDateContent", 101, 101, [this](CS_AviAcsr& a) { return a.GetNextDateContent(0, &pos_, 0, 1, sizeof name_, &b1_, nullptr, &pos2_, &w1_, &w2_, &w3_, bytes_); }},
        {"GetPrevPlayListContent", 106, 102, [this](CS_AviAcsr& a) { return a.GetPrevPlayListContent(0, &pos_, 0, 1, sizeof name_, &b1_, nullptr, &pos2_, &w1_, &w2_, &w3_, bytes_); }},
        {"GetPrevDateContent", 102, 102, [this](CS_AviAcsr& a) { return a.GetPrevDateContent(0, &pos_, 0, 1, sizeof name_, nullptr, name_, &pos2_, &w1_, &w2_, &w3_, bytes_); }},
        {"GetNextAvchdPlayListContent", 103, 99, [this](CS_AviAcsr& a) { return a.GetNextAvchdPlayListContent(&pos_, 1, nullptr, &w1_, &pos2_, &w2_); }},
        {"GetPrevAvchdPlayListContent", 104, 100, [this](CS_AviAcsr& a) { return a.GetPrevAvchdPlayListContent(&pos_, 1, &b1_, nullptr, &pos2_, &w2_); }},
        {"GetContentCount before the gate", 225, 225, [](CS_AviAcsr& a) { return a.GetContentCount(0, nullptr); }},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.call(owner_), INT_ERCD_INVALID_PARAM) << c.name;
        r = records();
        // A refused argument gives two records in a fixed order, the call first and then the
        // error. The GetContentCount row shows that this holds for a check made before the gate
        // too.
        ASSERT_EQ(r.size(), 2u) << c.name;
        EXPECT_EQ(r[0].code, kFuncCall) << c.name;
        EXPECT_EQ(r[0].values[1], c.callCode) << c.name;
        EXPECT_EQ(r[1].code, kAcsrError) << c.name;
        EXPECT_EQ(r[1].values[0], 0u) << c.name << ": module 0";
        EXPECT_EQ(r[1].values[1], c.errorCode) << c.name;
        // The error record's third value is the same code that the method returned.
        EXPECT_EQ(r[1].values[2], INT_ERCD_INVALID_PARAM) << c.name;
    }
}

}  // namespace acsr_api_lists_test
