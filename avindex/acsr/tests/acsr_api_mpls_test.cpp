// The accessor's MPLS-entry, entry-item, typed-list, group and thumbnail methods over an
// editor made as the accessor makes it and held by the accessor in EDITOR_MODE: the gate of
// every method in the other modes, the arguments each refuses, the current date-time its
// edits are stamped with, and the editor's answers handed back converted.
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "avindex/acsr/tests/avi_clock_at.h"
#include "avindex/agent/tests/avi_content_case.h"
#include "platform/posix/blog.h"

namespace acsr_api_mpls_test {

// Fixture for the gate, argument, edit and log cases. Its members serve as the arguments and
// outputs of the calls in calls(), so values left by one call are still there for the next. A case
// that checks an output as untouched has to set it again before each call.
class AviAcsrMplsApi : public AviEditorCase {
protected:
    void TearDown() override {
        // The accessor lets go of the editor first, so that owner_ no longer holds editor_ while
        // the base fixture is torn down.
        owner_.HoldEditorForCases(nullptr);
        AviEditorCase::TearDown();
    }
    // The medium's original property file, so that an edit's frame opens it.
    void original() {
        // An ofstream does not create directories, so without this the file below would silently
        // fail to open. The file itself stays empty; the edits in these cases need it to open.
        std::filesystem::create_directories(sys::host_path(root_ + "/AVF_INFO"));
        std::ofstream(sys::host_path(root_ + "/AVF_INFO/AVIN0001.INP")).close();
    }
    // Makes the editor usable again after an edit: state 0, the file state back to NORMAL, the
    // files closed. A failed edit leaves state 10 and NEED_ORIGINAL_RESTORE, and without this the
    // next edit would answer AVI_ERR_STATE. It leaves values.modifyState alone; cases that check
    // it set it back themselves.
    void reset() {
        avi_edit_SetState(editor_, 0);
        state_.SetState(CS_AviFileState::NORMAL);
        avi_man_CloseAviFiles(editor_->head.pAviFileMan);
    }
    // A named call on an accessor. The name goes into the failure messages, and
    // AnEditThatFailsComesBackConvertedAndLeavesTheIndexInDoubt also picks its methods by it.
    struct Call {
        const char* name;
        std::function<uint32_t(CS_AviAcsr&)> call;
    };
    // Every method of the family with every pointer it takes given.
    std::vector<Call> calls() {
        // The lambdas that use fixture members capture this and pass pointers to them, so the list
        // is valid only while the fixture lives. New methods added here are picked up by both the
        // gate case and the busy-editor loop; an edit also has to be named in the list of the
        // failing-edit case.
        return {
            {"GetContentThumbnailData", [this](CS_AviAcsr& a) { return a.GetContentThumbnailData(5, sizeof buf_, buf_, &b1_, &w1_, &w2_, &w3_); }},
            {"GetContentItem9Info", [this](CS_AviAcsr& a) { return a.GetContentItem9Info(2, 0, &pos_, &b1_, buf_); }},
            {"SetContentItem9", [this](CS_AviAcsr& a) { return a.SetContentItem9(2, &pos_, pair_); }},
            {"GetContentMarkInfo", [this](CS_AviAcsr& a) { return a.GetContentMarkInfo(&pos_, &w1_, words_); }},
            {"UpdateMplsItems", [](CS_AviAcsr& a) { return a.UpdateMplsItems(1); }},
            {"GetPlayListItemCount", [this](CS_AviAcsr& a) { return a.GetPlayListItemCount(1, &w1_); }},
            {"GetPlayListFolderCount", [this](CS_AviAcsr& a) { return a.GetPlayListFolderCount(&w1_); }},
            {"FindMplsMark", [this](CS_AviAcsr& a) { return a.FindMplsMark(1, 1, buf_); }},
            {"GetMplsTotalMarkCount", [this](CS_AviAcsr& a) { return a.GetMplsTotalMarkCount(1, &w1_); }},
            {"UpdateMplsRange", [this](CS_AviAcsr& a) { return a.UpdateMplsRange(1, 1, 2, buf_); }},
            {"GetMplsListB", [this](CS_AviAcsr& a) { return a.GetMplsListB(words_, buf_); }},
            {"GetMplsFlags", [this](CS_AviAcsr& a) { return a.GetMplsFlags(1, words_, buf_); }},
            {"SetMplsValueA", [this](CS_AviAcsr& a) { return a.SetMplsValueA(1, &subItem_, &w1_); }},
            {"AddMplsItem", [this](CS_AviAcsr& a) { return a.AddMplsItem(1, &pos_, buf_, &w1_); }},
            {"SetMplsRecord", [this](CS_AviAcsr& a) { return a.SetMplsRecord(1, buf_, &w1_); }},
            {"SetMplsInfoB", [this](CS_AviAcsr& a) { return a.SetMplsInfoB(1, buf_); }},
            {"NewMpls", [](CS_AviAcsr& a) { return a.NewMpls(1); }},
            {"SetEntryItem7", [](CS_AviAcsr& a) { return a.SetEntryItem7(5, 1); }},
            {"GetEntryItem7", [this](CS_AviAcsr& a) { return a.GetEntryItem7(5, &b1_, &w1_); }},
            {"FindDateFolderEntry", [this](CS_AviAcsr& a) { return a.FindDateFolderEntry(5, 3, &w1_, &b1_); }},
            {"GetDateContentItems", [this](CS_AviAcsr& a) { return a.GetDateContentItems(1, buf_, 1, &w1_, &b1_); }},
            {"GetCollectionItemList", [this](CS_AviAcsr& a) { return a.GetCollectionItemList(words_, 1, 0, buf_, 1, buf_, 4, words_, &w1_); }},
            {"GetDateCollectionItemList", [this](CS_AviAcsr& a) { return a.GetDateCollectionItemList(words_, 1, 0, buf_, 4, words_, &w1_); }},
            {"SetEntryItem8", [](CS_AviAcsr& a) { return a.SetEntryItem8(5, 1); }},
            {"GetEntryItem8", [this](CS_AviAcsr& a) { return a.GetEntryItem8(5, &b1_, &w1_); }},
            {"CreateDateCollectionFolder", [this](CS_AviAcsr& a) { return a.CreateDateCollectionFolder(6, 1, &when_, &w1_); }},
            {"FindDateCollectionFolder", [this](CS_AviAcsr& a) { return a.FindDateCollectionFolder(0, 6, &when_, 6, &w1_); }},
            {"FindCollectionFolder", [this](CS_AviAcsr& a) { return a.FindCollectionFolder(6, 1, 0, &w1_); }},
            {"GetCollectionFolderInfo", [this](CS_AviAcsr& a) { return a.GetCollectionFolderInfo(5, &w1_, &when_, words_); }},
            {"GetCachedEntry", [this](CS_AviAcsr& a) { return a.GetCachedEntry(0, 0, &w1_); }},
            {"UpdateGroupEntry", [](CS_AviAcsr& a) { return a.UpdateGroupEntry(5); }},
            {"RemoveGroupMember", [](CS_AviAcsr& a) { return a.RemoveGroupMember(5, 6); }},
            {"AddGroupMember", [](CS_AviAcsr& a) { return a.AddGroupMember(5, 6); }},
            {"GetGroupState", [this](CS_AviAcsr& a) { return a.GetGroupState(5, &b1_, &w1_); }},
            {"CheckGroupMember", [this](CS_AviAcsr& a) { return a.CheckGroupMember(5, 6, &b1_, &b2_); }},
            {"SearchGroups", [this](CS_AviAcsr& a) { return a.SearchGroups(words_, 1, 0, 4, words_, &w1_); }},
            {"SearchGroupMembers", [this](CS_AviAcsr& a) { return a.SearchGroupMembers(buf_, &w1_, words_); }},
            {"BreakupBurstShotGroup", [](CS_AviAcsr& a) { return a.BreakupBurstShotGroup(5); }},
            {"AddBurstShotGroup", [this](CS_AviAcsr& a) { return a.AddBurstShotGroup(&when_, &w1_); }},
        };
    }
    // The accessor's own answer for the editor's.
    static uint32_t converted(uint32_t editorResult) { return editorResult == 0 ? 0 : CS_AviToIntErrCd(editorResult); }

    // One buffer stands in for records of several types as well as for item lists and thumbnail
    // bytes.
    uint8_t buf_[256] = {};
    uint32_t words_[16] = {};
    // Passed to SetContentItem9 alone; the failing-edit case fills words 8 and 9 before it calls.
    uint32_t pair_[12] = {};
    // Non-zero patterns here and in w1_, so that an output cleared to 0 can be told from one left
    // untouched.
    uint8_t b1_ = 0x5A, b2_ = 0x5A;
    uint32_t w1_ = 0xA5A5A5A5, w2_ = 0, w3_ = 0;
    CS_AviEntryPos pos_{1, 1};
    avi_PlayListSubItem subItem_{1, 7};
    // The first field is the zone in minutes: 540 is nine hours east. The rest reads 2009-03-05
    // 12:00:00.
    CS_AviDateTime when_{540, 2009, 3, 5, 12, 0, 0};
};

// The first pass uses the accessor as the fixture leaves it; holding a null editor then takes it
// to IDLE for the second. The mode value is used for that switch and in the failure text.
TEST_F(AviAcsrMplsApi, OutsideTheEditorsModeEveryMethodIsRefusedByTheGateAndTouchesNothing) {
    for (uint32_t mode : {CS_AviMainState::NOT_INIT, CS_AviMainState::IDLE}) {
        if (mode == CS_AviMainState::IDLE) owner_.HoldEditorForCases(nullptr);
        for (const Call& c : calls()) {
            // The marks are set again for each method, so that a changed output is blamed on the
            // call that changed it.
            b1_ = 0x5A;
            w1_ = 0xA5A5A5A5;
            EXPECT_EQ(c.call(owner_), INT_ERCD_SEQUENCE) << c.name << " in mode " << mode;
            EXPECT_EQ(b1_, 0x5A) << c.name;
            EXPECT_EQ(w1_, 0xA5A5A5A5u) << c.name << ": not even the outputs cleared first";
            // State 0 after the call shows that no edit was begun on the editor behind the gate.
            EXPECT_EQ(avi_edit_GetState(editor_), 0u) << c.name;
        }
    }
    // The date folder entry's kind is refused before the gate is asked.
    EXPECT_EQ(owner_.FindDateFolderEntry(5, 2, &w1_, &b1_), INT_ERCD_INVALID_PARAM);
    // A null last output is refused ahead of the gate too. With kind 3 and both outputs given, the
    // next call gets as far as the gate, and the answer changes to INT_ERCD_SEQUENCE.
    EXPECT_EQ(owner_.FindDateFolderEntry(5, 3, &w1_, nullptr), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(owner_.FindDateFolderEntry(5, 3, &w1_, &b1_), INT_ERCD_SEQUENCE);
}

// Tells the accessor's own argument check from the editor's refusal by the code. The editor is
// parked in state 5, so a call that slipped through to its gate would answer the converted
// AVI_ERR_STATE instead of INT_ERCD_INVALID_PARAM.
TEST_F(AviAcsrMplsApi, AMissingArgumentIsRefusedBeforeTheEditorIsCalled) {
    owner_.HoldEditorForCases(editor_);
    avi_edit_SetState(editor_, 5);  // an editor called would answer its gate's refusal
    // Each entry spoils one argument and leaves the others usable. The two SearchGroups entries
    // differ in their rule: the list is required even at capacity 0, while the count is required
    // at capacity 4 and may be null at capacity 0, as the call after the loop shows.
    const Call refused[] = {
        {"GetContentThumbnailData buffer", [this](CS_AviAcsr& a) { return a.GetContentThumbnailData(5, 1, nullptr, &b1_, &w1_, &w2_, &w3_); }},
        {"GetContentThumbnailData found", [this](CS_AviAcsr& a) { return a.GetContentThumbnailData(5, 1, buf_, nullptr, &w1_, &w2_, &w3_); }},
        {"GetContentThumbnailData height", [this](CS_AviAcsr& a) { return a.GetContentThumbnailData(5, 1, buf_, &b1_, &w1_, &w2_, nullptr); }},
        {"GetContentItem9Info position", [this](CS_AviAcsr& a) { return a.GetContentItem9Info(2, 0, nullptr, &b1_, buf_); }},
        {"GetContentItem9Info record", [this](CS_AviAcsr& a) { return a.GetContentItem9Info(2, 0, &pos_, &b1_, nullptr); }},
        {"SetContentItem9 record", [this](CS_AviAcsr& a) { return a.SetContentItem9(2, &pos_, nullptr); }},
        {"GetContentMarkInfo size", [this](CS_AviAcsr& a) { return a.GetContentMarkInfo(&pos_, &w1_, nullptr); }},
        {"GetPlayListItemCount", [](CS_AviAcsr& a) { return a.GetPlayListItemCount(1, nullptr); }},
        {"GetPlayListFolderCount", [](CS_AviAcsr& a) { return a.GetPlayListFolderCount(nullptr); }},
        {"FindMplsMark", [](CS_AviAcsr& a) { return a.FindMplsMark(1, 1, nullptr); }},
        {"GetMplsTotalMarkCount", [](CS_AviAcsr& a) { return a.GetMplsTotalMarkCount(1, nullptr); }},
        {"UpdateMplsRange", [](CS_AviAcsr& a) { return a.UpdateMplsRange(1, 1, 2, nullptr); }},
        {"GetMplsListB key", [this](CS_AviAcsr& a) { return a.GetMplsListB(nullptr, buf_); }},
        {"GetMplsFlags record", [this](CS_AviAcsr& a) { return a.GetMplsFlags(1, words_, nullptr); }},
        {"SetMplsValueA result", [this](CS_AviAcsr& a) { return a.SetMplsValueA(1, &subItem_, nullptr); }},
        {"AddMplsItem position", [this](CS_AviAcsr& a) { return a.AddMplsItem(1, nullptr, buf_, &w1_); }},
        {"SetMplsRecord record", [this](CS_AviAcsr& a) { return a.SetMplsRecord(1, nullptr, &w1_); }},
        {"SetMplsInfoB", [](CS_AviAcsr& a) { return a.SetMplsInfoB(1, nullptr); }},
        {"GetEntryItem7 flag", [this](CS_AviAcsr& a) { return a.GetEntryItem7(5, nullptr, &w1_); }},
        {"GetEntryItem8 value", [this](CS_AviAcsr& a) { return a.GetEntryItem8(5, &b1_, nullptr); }},
        {"FindDateFolderEntry kind", [this](CS_AviAcsr& a) { return a.FindDateFolderEntry(5, 4, &w1_, &b1_); }},
        {"GetCachedEntry", [](CS_AviAcsr& a) { return a.GetCachedEntry(0, 0, nullptr); }},
        {"GetGroupState value", [this](CS_AviAcsr& a) { return a.GetGroupState(5, &b1_, nullptr); }},
        {"CheckGroupMember second", [this](CS_AviAcsr& a) { return a.CheckGroupMember(5, 6, &b1_, nullptr); }},
        {"SearchGroups list", [this](CS_AviAcsr& a) { return a.SearchGroups(words_, 1, 0, 0, nullptr, &w1_); }},
        {"SearchGroups count for a capacity", [this](CS_AviAcsr& a) { return a.SearchGroups(words_, 1, 0, 4, words_, nullptr); }},
        {"SearchGroupMembers list", [this](CS_AviAcsr& a) { return a.SearchGroupMembers(buf_, &w1_, nullptr); }},
        {"AddBurstShotGroup group", [this](CS_AviAcsr& a) { return a.AddBurstShotGroup(&when_, nullptr); }},
        {"AddBurstShotGroup time", [this](CS_AviAcsr& a) { return a.AddBurstShotGroup(nullptr, &w1_); }},
    };
    for (const Call& c : refused) {
        EXPECT_EQ(c.call(owner_), INT_ERCD_INVALID_PARAM) << c.name;
        // The refusal must leave another edit's state as it was.
        EXPECT_EQ(avi_edit_GetState(editor_), 5u) << c.name;
    }
    // Without a capacity the group search needs no count: the editor is asked, and its gate
    // refuses in the middle of another edit.
    EXPECT_EQ(owner_.SearchGroups(words_, 1, 0, 0, words_, nullptr), converted(AVI_ERR_STATE));
    // The rest reach the editor: its gate's refusal in the middle of another edit, or the
    // internal failure of an operation not built yet.
    for (const Call& c : calls()) {
        const uint32_t r = c.call(owner_);
        EXPECT_TRUE(r == converted(AVI_ERR_STATE) || r == converted(AVI_ERR_INTERNAL)) << c.name << ": " << r;
        // Still 5: a refused call neither ends the edit in progress nor marks the editor broken
        // with state 10.
        EXPECT_EQ(avi_edit_GetState(editor_), 5u) << c.name;
    }
    EXPECT_EQ(owner_.AddBurstShotGroup(&when_, &w1_), converted(AVI_ERR_STATE));
    // The editor's refusal leaves 0 in the output, whereas a refusal by the accessor's gate leaves
    // the caller's old value there. Neither is a group.
    EXPECT_EQ(w1_, 0u) << "the group output cleared first";
}

// Runs each edit twice. The first call gets past the editor's gate and fails when its frame opens
// the property file; the second is turned away because the first left the editor in state 10.
// original() must not be called here, or the first call would fail elsewhere or succeed.
TEST_F(AviAcsrMplsApi, AnEditThatFailsComesBackConvertedAndLeavesTheIndexInDoubt) {
    owner_.HoldEditorForCases(editor_);
    // No original property file on the medium: every edit's frame fails to open it.
    const char* edits[] = {"SetContentItem9", "UpdateMplsItems", "SetMplsValueA", "SetMplsInfoB", "NewMpls",
                           "SetEntryItem7", "SetEntryItem8", "CreateDateCollectionFolder", "UpdateGroupEntry",
                           "RemoveGroupMember", "AddGroupMember", "BreakupBurstShotGroup", "AddBurstShotGroup"};
    // Edits are matched by their text in calls(). An entry renamed there has to be renamed in
    // edits too, otherwise the method drops out of this case without any failure.
    for (const Call& c : calls()) {
        bool edit = false;
        for (const char* e : edits) edit = edit || std::string(e) == c.name;
        if (!edit) continue;
        // Prepares SetContentItem9, the one entry that takes pair_; for the other edits this has
        // no effect.
        pair_[8] = pair_[9] = 1;
        EXPECT_EQ(c.call(owner_), converted(AVI_ERR_INTERNAL)) << c.name;
        EXPECT_EQ(avi_edit_GetState(editor_), 10u) << c.name << ": broken";
        // The file state is checked apart from the editor's: state 10 stops further edits, while
        // NEED_ORIGINAL_RESTORE records that the index has to be restored.
        EXPECT_EQ(state_.GetState(), uint32_t{CS_AviFileState::NEED_ORIGINAL_RESTORE}) << c.name;
        EXPECT_EQ(c.call(owner_), converted(AVI_ERR_STATE)) << c.name << ": a broken editor admits nothing";
        // Needed within the loop, since the next edit's first call must find a working editor to
        // answer AVI_ERR_INTERNAL.
        reset();
    }
    uint32_t mainState = 0;
    // The accessor's mode is separate from the editor's state, so it is still EDITOR_MODE after
    // all these failures.
    EXPECT_EQ(owner_.GetMainState(&mainState), uint32_t{CS_AviMainState::EDITOR_MODE}) << "no method moves the accessor";
}

// Two different times are in play: when_ is handed over for the group, while the edit's own stamp
// must come from the clock. With when_ in 2009 and the clock in 2020, a mix-up of the two cannot
// pass the time checks.
TEST_F(AviAcsrMplsApi, ABurstShotGroupIsMadeAtTheCallersTimeTheEditStampedNowAndBrokenUpAgain) {
    // Must come before the first edit, whose frame opens this file.
    original();
    owner_.HoldEditorForCases(editor_);
    const AviClockAt clock(1600000000, 60);  // 2020-09-13 12:26:40 UTC, one hour east
    uint32_t group = 0;
    ASSERT_EQ(owner_.AddBurstShotGroup(&when_, &group), 0u);
    ASSERT_NE(group, 0u);
    uint32_t valid = 0, count = 0;
    uint8_t type = 0, code = 0;
    // The result is read back through the avi_sdk calls, so the checks rest on the index and not
    // on what AddBurstShotGroup answered.
    ASSERT_EQ(avi_sdk_GetEntryInfo(&owner_, group, &valid, &type), 0u);
    EXPECT_EQ(valid, 1u);
    EXPECT_EQ(type, 5u) << "a group";
    ASSERT_EQ(avi_sdk_GetEntryByteCount(&owner_, group, &count), 0u);
    // ASSERT because the list read next has room for a single byte.
    ASSERT_EQ(count, 1u);
    ASSERT_EQ(avi_sdk_GetEntryByteList(&owner_, group, 0, 1, &code), 0u);
    EXPECT_EQ(code, 7u) << "of type code 7";
    EXPECT_NE(editor_->values.modifyState, AVI_MODIFY_COMPLETE) << "the edit recorded";
    // The clock's date-time in its zone, as seconds since 1972.
    CS_AviDateTime now{};
    ASSERT_EQ(CS_AviTime::GetCurrentDateTime(&now), 0u);
    std::tm fields{};
    // tm counts years from 1900 and months from 0, so 2020 becomes 120 and September 8.
    fields.tm_year = now.year - 1900;
    fields.tm_mon = now.month - 1;
    fields.tm_mday = now.day;
    fields.tm_hour = now.hour;
    fields.tm_min = now.minute;
    fields.tm_sec = now.second;
    // timegm takes the local fields as UTC, so the zone has to be taken off again. At the set
    // instant the local time is 13:26:40, giving 1600003600; less 60 * 60 that is 1600000000; less
    // 63072000, the 730 days of 1970 and 1971, it is 1536928000.
    const int64_t expected = static_cast<int64_t>(timegm(&fields)) - now.timeZone * 60 - 63072000;
    // The clock is read after the edit, so the stamp may be up to two seconds older than expected
    // but, as the next check says, not newer.
    EXPECT_LE(expected - static_cast<int64_t>(editor_->values.modifyTime), 2) << "at the current time";
    EXPECT_GE(expected - static_cast<int64_t>(editor_->values.modifyTime), 0) << "at the current time";
    EXPECT_EQ(editor_->values.modifyTzOffset, 60) << "in the clock's zone";
    // Set back by hand because reset() does not do it. Otherwise the check after the break-up
    // would pass on the mark left by this first edit.
    editor_->values.modifyState = AVI_MODIFY_COMPLETE;
    reset();

    ASSERT_EQ(owner_.BreakupBurstShotGroup(group), 0u);
    ASSERT_EQ(avi_sdk_GetEntryInfo(&owner_, group, &valid, &type), 0u);
    EXPECT_EQ(valid, 0u) << "the group deleted";
    EXPECT_NE(editor_->values.modifyState, AVI_MODIFY_COMPLETE);
    editor_->values.modifyState = AVI_MODIFY_COMPLETE;
    reset();
    // AVI_ERR_INTERNAL and not AVI_ERR_STATE: reset() had made the editor usable again, and it is
    // the edit itself that fails on the deleted group.
    EXPECT_EQ(owner_.BreakupBurstShotGroup(group), converted(AVI_ERR_INTERNAL)) << "no group there any more";
    reset();
}

// Writes go through the accessor and reads through the avi_sdk calls, so a value that reached the
// editor but not the index would be noticed.
TEST_F(AviAcsrMplsApi, ItemsSevenAndEightOfAMemberFolderAreWrittenThroughAtTheCurrentTime) {
    original();
    owner_.HoldEditorForCases(editor_);
    qmf_AviEntryId root = 0, item = 0;
    ASSERT_EQ(avi_sdk_GetRootEntry(&owner_, &root), 0u);
    // The folder is made directly in the index, without an edit, so modifyState is not yet set by
    // an edit of the accessor when the loop starts.
    ASSERT_EQ(avi_sdk_CreateCollectionFolder(&owner_, root, 200, 18, 0x7FFF, 1, &item), 0u);

    // Items 7 and 8 of the folder, each written at the current time and read back from the index.
    struct {
        // Pairs the accessor's setter with the library's getter for the same item, so that one
        // loop body serves both.
        const char* name;
        std::function<uint32_t(uint32_t, uint32_t)> set;
        std::function<uint32_t(uint32_t, uint32_t*, uint32_t*)> get;
    } items[] = {
        {"item 7", [this](uint32_t e, uint32_t v) { return owner_.SetEntryItem7(e, v); },
         [this](uint32_t e, uint32_t* x, uint32_t* v) { return avi_sdk_GetEntryItem7(&owner_, e, x, v); }},
        {"item 8", [this](uint32_t e, uint32_t v) { return owner_.SetEntryItem8(e, v); },
         [this](uint32_t e, uint32_t* x, uint32_t* v) { return avi_sdk_GetEntryItem8(&owner_, e, x, v); }},
    };
    for (const auto& it : items) {
        ASSERT_EQ(it.set(item, 0x1234), 0u) << it.name;
        uint32_t exists = 0, value = 0;
        ASSERT_EQ(it.get(item, &exists, &value), 0u) << it.name;
        EXPECT_EQ(exists, 1u) << it.name;
        EXPECT_EQ(value, 0x1234u) << it.name;
        EXPECT_NE(editor_->values.modifyState, AVI_MODIFY_COMPLETE) << it.name;
        // Cleared between the items so that item 8 has to set its own mark.
        editor_->values.modifyState = AVI_MODIFY_COMPLETE;
        reset();
    }
    // An entry not in use: the index's refusal, the editor broken for the original's restore.
    EXPECT_EQ(owner_.SetEntryItem7(item + 100, 1), converted(0x8013)) << "the library's refusal converted";
    // Here the property file did open, so the failure comes from the write. The library's code is
    // passed on converted instead of becoming AVI_ERR_INTERNAL, yet the editor is broken just as
    // when the frame cannot open.
    EXPECT_EQ(avi_edit_GetState(editor_), 10u);
    EXPECT_EQ(state_.GetState(), uint32_t{CS_AviFileState::NEED_ORIGINAL_RESTORE});
    reset();
}

TEST_F(AviAcsrMplsApi, TheMethodsThatPrintTheirRefusalSayParamIsNull) {
    owner_.HoldEditorForCases(editor_);
    // m_DispFlg is static and outlives the case, so its value is kept and put back at the end.
    const uint8_t display = CS_AviMon::m_DispFlg;
    CS_AviMon::m_DispFlg = 1;
    const struct {
        const char* name;
        // Compared for equality below, so an entry with false fails if the text does appear.
        bool prints;
        std::function<uint32_t()> call;
    } cases[] = {
        {"GetContentThumbnailData without its buffer", true,
         [this] { return owner_.GetContentThumbnailData(5, 1, nullptr, &b1_, &w1_, &w2_, &w3_); }},
        {"SetMplsInfoB without its record", true, [this] { return owner_.SetMplsInfoB(1, nullptr); }},
        {"AddBurstShotGroup without its output", false, [this] { return owner_.AddBurstShotGroup(&when_, nullptr); }},
        {"GetEntryItem7 without its flag", false, [this] { return owner_.GetEntryItem7(5, nullptr, &w1_); }},
    };
    for (const auto& c : cases) {
        // Captured anew for each call, so that one call's text is not counted for the next. The
        // checks wait until the capture has ended, because gtest prints its failures to stdout and
        // they would be swallowed.
        testing::internal::CaptureStdout();
        const uint32_t r = c.call();
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(r, INT_ERCD_INVALID_PARAM) << c.name;
        EXPECT_EQ(out.find("Param is NULL") != std::string::npos, c.prints) << c.name << ": " << out;
    }
    // Reached after a failed check too, since the loop uses EXPECT, which does not leave the test
    // body.
    CS_AviMon::m_DispFlg = display;
}

// The binary log's records of a case: the device opened in the case's sandbox at the level
// that keeps the accessor's call records, closed and removed at the end.
class AviAcsrMplsApiLog : public AviAcsrMplsApi {
protected:
    // The base fixture goes first, then the device directory and the device, then the log. The
    // level is set before Open, so that it is already in force for the first record.
    void SetUp() override {
        AviAcsrMplsApi::SetUp();
        std::filesystem::create_directories(sys::host_path("/dev", true));
        posix::blog_install();
        // A log left open by an earlier case is closed before its file is removed; the new file
        // then holds no old records, which the counts of the cases rely on.
        CS_AviLog::Close();
        // With an error_code, remove does not throw, and a file that is not there is no error.
        std::error_code ec;
        std::filesystem::remove(sys::host_path("/dev/blog_avi", true), ec);
        CS_AviLog::SetLevel(7);
        CS_AviLog::Open(nullptr);
    }
    // Undoes SetUp in reverse: the log is closed before its file is removed, and the base fixture
    // goes last. The level is put to the fixed value 2, not to one saved beforehand.
    void TearDown() override {
        CS_AviLog::Close();
        CS_AviLog::SetLevel(2);
        std::error_code ec;
        std::filesystem::remove(sys::host_path("/dev/blog_avi", true), ec);
        AviAcsrMplsApi::TearDown();
    }
    // The parts of a 24-byte record that the cases look at. In the checks below values[0] is the
    // module, values[1] the API code and, for an error record, values[2] the result and values[3]
    // the site.
    struct Record {
        uint16_t code;
        uint32_t values[5];
    };
    // The records written since the last look.
    std::vector<Record> records() {
        // The whole file is read again at each call, and the records already seen are cut off at
        // the end.
        std::vector<Record> all;
        for (const posix::BlogRecord& r : posix::blog_read_file(sys::host_path("/dev/blog_avi", true))) {
            // The fields lie at fixed offsets, 4 bytes before the words and 20 bytes of words, so
            // records of another length cannot be read this way and are passed over.
            if (r.bytes.size() != 24) continue;
            Record a{};
            // Low byte first: bytes 0x05 0x10 give 0x1005, which is 4101. Bytes 2 and 3 are left
            // unread.
            a.code = static_cast<uint16_t>(r.bytes[0] | r.bytes[1] << 8);
            std::memcpy(a.values, r.bytes.data() + 4, 20);
            all.push_back(a);
        }
        // With one record seen and three in the file, the last two are returned. The min keeps the
        // start within the vector should the file hold fewer records than were seen before.
        std::vector<Record> fresh(all.begin() + static_cast<std::ptrdiff_t>(std::min(seen_, all.size())), all.end());
        seen_ = all.size();
        return fresh;
    }
    // Counts the 24-byte records handed out so far, not bytes and not the records passed over.
    size_t seen_ = 0;
};

constexpr uint16_t kFuncCall = 4101, kAcsrError = 4099;

// Which layer refused can be read from the number of records: one for the gate, two for an
// argument check. The API code in values[1] ties both records to the same method.
TEST_F(AviAcsrMplsApiLog, ARefusalByTheGateLeavesOnlyTheCallRecordAndAMissingArgumentItsErrorRecord) {
    owner_.HoldEditorForCases(nullptr);
    // The result is dropped on purpose: whatever was logged up to here counts as seen, so the next
    // look holds the records of the one call.
    records();
    EXPECT_EQ(owner_.AddBurstShotGroup(&when_, &w1_), INT_ERCD_SEQUENCE);
    std::vector<Record> r = records();
    ASSERT_EQ(r.size(), 1u) << "the call record alone";
    EXPECT_EQ(r[0].code, kFuncCall);
    EXPECT_EQ(r[0].values[0], 0u) << "module 0";
    EXPECT_EQ(r[0].values[1], 265u) << "the API code";

    // The date folder entry's kind: refused before the gate, after the call record.
    EXPECT_EQ(owner_.FindDateFolderEntry(5, 2, &w1_, &b1_), INT_ERCD_INVALID_PARAM);
    r = records();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].code, kFuncCall);
    EXPECT_EQ(r[0].values[1], 283u);
    EXPECT_EQ(r[1].code, kAcsrError);
    EXPECT_EQ(r[1].values[1], 283u);
    EXPECT_EQ(r[1].values[2], INT_ERCD_INVALID_PARAM);
    // The site is checked just for being set, so the case does not depend on its value.
    EXPECT_NE(r[1].values[3], 0u) << "the site";

    // In the editor's mode a missing argument: the call record and the error record.
    owner_.HoldEditorForCases(editor_);
    // Skips anything logged while the accessor took the editor.
    records();
    EXPECT_EQ(owner_.GetPlayListFolderCount(nullptr), INT_ERCD_INVALID_PARAM);
    r = records();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].code, kFuncCall);
    EXPECT_EQ(r[0].values[1], 296u);
    EXPECT_EQ(r[1].code, kAcsrError);
    EXPECT_EQ(r[1].values[0], 0u);
    EXPECT_EQ(r[1].values[1], 296u);
    EXPECT_EQ(r[1].values[2], INT_ERCD_INVALID_PARAM);

    // The editor's failure: recorded by the accessor once more, converted, under its code.
    EXPECT_EQ(owner_.UpdateGroupEntry(5), converted(AVI_ERR_INTERNAL));
    r = records();
    // Without original() the edit fails in its frame. The editor may log records of its own in
    // between, so the count has a lower bound only, and the first and last records are the ones
    // checked.
    ASSERT_GE(r.size(), 2u);
    EXPECT_EQ(r.front().code, kFuncCall);
    EXPECT_EQ(r.front().values[1], 272u);
    EXPECT_EQ(r.back().code, kAcsrError);
    EXPECT_EQ(r.back().values[1], 272u);
    EXPECT_EQ(r.back().values[2], converted(AVI_ERR_INTERNAL));
    // The failed edit left the editor broken and is cleaned up before TearDown.
    reset();
}

// The MPLS entries through the accessor over an index with its play-list entry (the root's
// play-list folder and, in it, the folder of code 144) and a registered movie: a new entry,
// its state written and read back by name, the movie added to it and its item's range read
// back with its kind.
class AviAcsrMplsBodies : public AviContentCase {
protected:
    // Builds the folders with direct library calls on the index, so no edit is involved. The
    // accessor is given the editor last, once the index is ready.
    void SetUp() override {
        AviContentCase::SetUp();
        avi_edit_SetState(editor_, 0);
        qmf_AviEntryId root = 0, lists = 0, entry = 0;
        ASSERT_EQ(qmf_AviApi_GetRootEntry(index(), &root), 0u);
        ASSERT_EQ(qmf_AviApi_AppendPlayListFolderEntry(index(), root, 1, kQmfAviHoldsPlayListFolders,
                                                       kQmfAviNoUserCode, 4, &lists),
                  0u);
        // Nested in the folder just made, by passing lists as the parent. It is this inner folder
        // that gets code 144.
        ASSERT_EQ(qmf_AviApi_AppendPlayListFolderEntry(index(), lists, 1, kQmfAviHoldsPlayListFolders,
                                                       kQmfAviNoUserCode, 4, &entry),
                  0u);
        ASSERT_EQ(qmf_AviApi_SetFolderCode(index(), entry, 144), 0u);
        owner_.HoldEditorForCases(editor_);
    }
    // The files are closed while the base fixture still stands, and after the accessor has let go
    // of the editor.
    void TearDown() override {
        owner_.HoldEditorForCases(nullptr);
        avi_man_CloseAviFiles(editor_->head.pAviFileMan);
        AviContentCase::TearDown();
    }
};

TEST_F(AviAcsrMplsBodies, ANewEntrysStateAndAMoviesRangeReadBackThroughTheAccessor) {
    ASSERT_EQ(owner_.NewMpls(1), 0u);
    avi_PlayListNamedRecord named{};
    named.present = 1;
    // Six characters without a terminator of their own, so the name is compared below over exactly
    // six.
    std::memcpy(named.name, "TESTPL", 6);
    named.type = 2;
    named.kind = 1;
    named.dates[1] = named.dates[2] = avi_DateTime{540, 2009, 3, 5, 12, 0, 0};
    ASSERT_EQ(owner_.SetMplsInfoB(1, &named), 0u);
    uint32_t words[3] = {};
    avi_PlayListNamedRecord back{};
    ASSERT_EQ(owner_.GetMplsFlags(1, words, &back), 0u);
    EXPECT_EQ(words[1], 1u);
    EXPECT_EQ(words[2], 1u) << "the header carries the play list's time";
    EXPECT_EQ(std::string(back.name, 6), "TESTPL");
    EXPECT_EQ(back.type, 2u);
    EXPECT_EQ(back.kind, 1u);
    // One field out of range in an otherwise accepted record. Unlike a failure inside an edit,
    // which leaves state 10, this refusal keeps the editor at 0, so the case goes on without a
    // reset.
    named.present = 2;
    EXPECT_EQ(owner_.SetMplsInfoB(1, &named), CS_AviToIntErrCd(AVI_ERR_RANGE)) << "refused";
    EXPECT_EQ(avi_edit_GetState(editor_), 0u) << "the editor as it was";

    add(1, 5, 8, "PRG001.MOD", 90000);
    avi_PlayListSpanRecord span{};
    span.present = 1;
    span.kind = 1;
    // Both ends need more than 32 bits, so a range cut to 32 bits anywhere on the way would not
    // read back equal.
    span.start = 0x123456789Aull;
    span.end = 0x12345689ABull;
    const CS_AviEntryPos movie{1, 1};
    uint32_t item = 0;
    ASSERT_EQ(owner_.AddMplsItem(1, &movie, &span, &item), 0u);
    const uint32_t key[2] = {1, 1};
    avi_PlayListSpanRecord range{};
    ASSERT_EQ(owner_.GetMplsListB(key, &range), 0u);
    EXPECT_EQ(range.present, 1u);
    EXPECT_EQ(range.kind, 1u);
    EXPECT_EQ(range.start, 0x123456789Aull);
    EXPECT_EQ(range.end, 0x12345689ABull);
    // The same call as before the item was added; this time words[0] is looked at, and it is 1.
    ASSERT_EQ(owner_.GetMplsFlags(1, words, &back), 0u);
    EXPECT_EQ(words[0], 1u) << "the entry lists an item now";
}

// A movie's file records and summary and a still's profile information through the
// accessor's methods (95 and 96, 93 and 94, 183): the editor's answers, its refusals
// converted.
TEST_F(AviAcsrMplsBodies, AContentsRecordsSummaryAndProfileThroughTheAccessor) {
    const qmf_AviEntryId movie = add(1, 5, 8, "PRG001.MOD", 90000);
    uint32_t modified = 0, time = 100;
    // Read before the marks are added, because AddMarks takes the modification time along with the
    // sub-entry's time.
    ASSERT_EQ(avi_sdk_GetContentModificationTime(&owner_, movie, &modified), 0u);
    qmf_AviEntryId table = 0;
    ASSERT_EQ(avi_sdk_NewSubEntry(&owner_, movie, &time, 0, 8, &table), 0u);
    std::vector<avi_MarkRecord> marks(10);
    // The first field runs from 1 to 10, so a record read back tells which mark it came from.
    for (uint32_t i = 0; i < 10; ++i) marks[i] = avi_MarkRecord{i + 1, 0, {}, 0, 0};
    const uint8_t data[16] = {};
    ASSERT_EQ(avi_edit_AddMarks(editor_, movie, time, modified, 7, data, 10, marks.data()), 0u);
    const CS_AviEntryPos at{1, 1};
    avi_MarkRecord records[4] = {};
    uint32_t delivered = 0, total = 0;
    // Start 9 with room for 4, over 10 marks: only the ninth and tenth are left, so 2 are
    // delivered, while total stays at 10. Starts count from 1, which is why 0 is refused below.
    ASSERT_EQ(owner_.GetDateContentFileRecords(1, &at, 0, 9, 4, records, &delivered, &total), 0u);
    EXPECT_EQ(delivered, 2u);
    EXPECT_EQ(total, 10u);
    EXPECT_EQ(records[0].timeLow, 9u);
    EXPECT_EQ(owner_.GetDateContentFileRecords(1, &at, 0, 0, 4, records, &delivered, &total), INT_ERCD_INVALID_PARAM)
        << "start 0";
    EXPECT_EQ(owner_.GetPlayListContentFileRecords(1, &at, 0, 1, 4, records, &delivered, &total),
              CS_AviToIntErrCd(AVI_ERR_RANGE))
        << "no play lists of M2PS movies here";
    uint32_t state = 9;
    uint64_t first = 0, second = 0;
    ASSERT_EQ(owner_.GetContentSummary(1, 0, &at, 0, 0, &state, &first, &second), 0u);
    // 10 is the number of marks added above, and 7 the value given to AddMarks ahead of the data.
    EXPECT_EQ(first, 10u);
    EXPECT_EQ(second, 7u);
    // Differs from the accepted call in its first argument alone, so that 0 is what is refused.
    EXPECT_EQ(owner_.GetContentSummary(0, 0, &at, 0, 0, &state, &first, &second), INT_ERCD_INVALID_PARAM);

    add(0, 6, 1, "100MSDCF/DSC00001.JPG");
    put("AVF_INFO/AVIN0001.INT", 512, "2009-03-05 00:00:00");
    CS_AviDateTime head[2] = {};
    avi_ProfileRecord profile{};
    avi_StreamSummary streams{};
    ASSERT_EQ(owner_.GetContentProfileInfo(&at, 0, head, &profile, &streams), 0u);
    // Position {1, 1} named the movie above and names the still here. The still was added with 6
    // and the movie with 5, so the day shows which of the two was found.
    EXPECT_EQ(head[0].day, 6);
    EXPECT_EQ(head[0].timeZone, 540);
    EXPECT_EQ(streams.length, 4u) << "no profile: no part";
}

}  // namespace acsr_api_mpls_test
