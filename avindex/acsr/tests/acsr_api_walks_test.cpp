// The accessor's methods over the editor's walks and entry queries, on contents registered
// through the editor the accessor holds: the walks over the open groups' members and over the
// AVCHD clips handed out by their first calls and stepped by the next ones, a content's
// access path and content keys, its group memberships and a date folder's attribute changed
// at the current time, and the file records' arguments; the gate and the arguments each
// refuses, before the gate where its frame checks them first.
#include <cstring>
#include <functional>
#include <vector>

#include "avindex/agent/tests/avi_content_case.h"

namespace acsr_api_walks_test {

// Fixture for cases that call the accessor owner_ while it holds the case's editor. Contents are
// registered with add(), groups with openGroup(), and results are checked against the editor, its
// cache and the SDK directly.
class AviAcsrWalksApi : public AviContentCase {
protected:
    void SetUp() override {
        AviContentCase::SetUp();
        reset();
        owner_.HoldEditorForCases(editor_);
    }
    // The accessor lets go of the editor first, so it holds none while the file manager is closed
    // and the base fixture takes the rest down.
    void TearDown() override {
        owner_.HoldEditorForCases(nullptr);
        avi_man_CloseAviFiles(editor_->head.pAviFileMan);
        AviContentCase::TearDown();
    }
    // Puts the editor back to state 0, its files to NORMAL and the modify state to complete. A
    // successful change leaves AVI_MODIFY_NEED_FLUSH behind, so a case that makes several changes
    // calls this between them.
    void reset() {
        avi_edit_SetState(editor_, 0);
        editor_->head.pFileState->SetState(CS_AviFileState::NORMAL);
        editor_->values.modifyState = AVI_MODIFY_COMPLETE;
    }
    // Expected errors are written as the editor's or SDK's own code put through the conversion, so
    // a case names the refusal it provokes and not the number the accessor returns for it.
    static uint32_t converted(uint32_t editorResult) { return CS_AviToIntErrCd(editorResult); }
    // Looks up the date and content number of an entry. A failed lookup marks the case as failed
    // but still returns the zeroed position, because a method with a return value cannot use
    // ASSERT.
    avi_ContentPosition idOf(qmf_AviEntryId content) {
        avi_ContentPosition id{};
        EXPECT_EQ(avi_edit_GetEntryIdOf(editor_, content, &id), 0u);
        return id;
    }
    // The group folder is made on the first call and noted in the editor's cache. Later calls find
    // it there, so all groups of a case share one folder, and the editor sees the same one through
    // its cache.
    qmf_AviEntryId groupFolder() {
        qmf_AviEntryId folder = avi_cache_GetGroupFolder(editor_->values.pEntryCache);
        if (folder == 0) {
            EXPECT_EQ(avi_sdk_CreateGroupSetEntry(&owner_, nullptr, &folder), 0u);
            avi_cache_SetGroupFolder(editor_->values.pEntryCache, folder);
        }
        return folder;
    }
    // Builds a group straight through the SDK, without the accessor. Members go in one by one in
    // the order given, and the group walk is expected to hand them back in that order.
    qmf_AviEntryId openGroup(const std::vector<qmf_AviEntryId>& members) {
        qmf_AviEntryId g = 0;
        EXPECT_EQ(avi_sdk_CreateGroupEntry(&owner_, groupFolder(), 100, 540, nullptr, &g), 0u);
        for (qmf_AviEntryId m : members) EXPECT_EQ(avi_sdk_AddGroupMember(&owner_, g, 101, m), 0u);
        EXPECT_EQ(avi_sdk_AddEntryByte(&owner_, g, 7), 0u);
        return g;
    }
    // One row of a table of calls. The name goes into the failure message, since each row is
    // checked by the same line of a loop.
    struct Call {
        const char* name;
        std::function<uint32_t(CS_AviAcsr&)> call;
    };
    // Outputs shared by the cases and by the lambdas of the call tables. They keep their last
    // value between calls, so a case that checks that a call clears them has to fill them first.
    uint8_t b1_ = 0;
    uint32_t w1_ = 0, w2_ = 0;
    uint8_t buf_[256] = {};
    void* iterator_ = nullptr;
    CS_AviEntryPos pos_{1, 1};
};

TEST_F(AviAcsrWalksApi, TheGroupWalkIsHandedOutByItsFirstCallAndSteppedByTheNext) {
    const qmf_AviEntryId a = add(0, 5, 1), b = add(0, 5, 2);
    const qmf_AviEntryId g = openGroup({a, b});
    avi_GroupMemberRecord record{};
    // The first call both opens the walk and delivers its first record, so a is taken from here. A
    // loop over GetIndexItem234 alone would start at b.
    ASSERT_EQ(owner_.GetGroupSetInfo(&iterator_, &b1_, &record), 0u);
    EXPECT_EQ(b1_, 1u);
    EXPECT_EQ(record.group, g);
    EXPECT_EQ(record.member, a);
    EXPECT_EQ(record.keyContent, a) << "the first member without an ordered list";
    std::vector<qmf_AviEntryId> members = {record.member};
    for (;;) {
        // The end of the walk is a successful answer with the flag at 0, not an error, so the
        // ASSERT holds for the last step too and only the flag ends the loop.
        ASSERT_EQ(owner_.GetIndexItem234(iterator_, &b1_, &record), 0u);
        if (b1_ == 0) break;
        members.push_back(record.member);
    }
    EXPECT_EQ(members, (std::vector<qmf_AviEntryId>{a, b}));
    // The address of a local variable stands for an iterator the accessor never handed out. It
    // must be refused instead of being stepped.
    int elsewhere = 0;
    EXPECT_EQ(owner_.GetIndexItem234(&elsewhere, &b1_, &record), converted(AVI_ERR_INTERNAL));
}

TEST_F(AviAcsrWalksApi, TheClipWalkStartsAtTheGivenPosition) {
    std::vector<qmf_AviEntryId> clips;
    for (uint8_t s = 1; s <= 3; ++s) clips.push_back(add(2, 5, s));
    clips.push_back(add(2, 6, 1));
    // List 1, content 2: the walk has to skip clips[0], give the two remaining clips of the first
    // folder and go on into the next one, which holds clips[3].
    const CS_AviEntryPos start{1, 2};
    avi_AvchdClipRecord record{};
    ASSERT_EQ(owner_.CountType12Entries(&start, &iterator_, &b1_, &record), 0u);
    ASSERT_EQ(b1_, 1u);
    std::vector<qmf_AviEntryId> walked = {record.content};
    for (;;) {
        ASSERT_EQ(owner_.GetIndexItem231(iterator_, &b1_, &record), 0u);
        if (b1_ == 0) break;
        walked.push_back(record.content);
    }
    EXPECT_EQ(walked, (std::vector<qmf_AviEntryId>{clips[1], clips[2], clips[3]}));
    // The step that reports the end also clears the record, so no content of the step before is
    // left in it.
    EXPECT_EQ(record.content, 0u);
}

TEST_F(AviAcsrWalksApi, AnEntrysAccessPathAndTheContentKeysOfAList) {
    add(0, 5, 1);
    const qmf_AviEntryId second = add(0, 5, 2);
    // Starts at 9, 9 so that both numbers are seen to be written: second is content 2 of list 1.
    CS_AviEntryPos at{9, 9};
    ASSERT_EQ(owner_.GetIndexItem240(second, &at), 0u);
    EXPECT_EQ(at.listNo, 1u);
    EXPECT_EQ(at.contentNo, 2u);
    const qmf_AviEntryId entries[1] = {second};
    avi_EntryValuePair pair{};
    ASSERT_EQ(owner_.GetContentIdList(entries, 1, &pair), 0u);
    uint32_t high = 0, low = 0;
    // The SDK's own reading of the same entry is the reference for the pair, so the case depends
    // on no fixed key value.
    ASSERT_EQ(avi_sdk_GetContentId(&owner_, second, &high, &low), 0u);
    EXPECT_EQ(pair.high, high);
    EXPECT_EQ(pair.low, low);
    // A date folder is a valid entry but no content, so it has no access path and the lookup is
    // refused.
    const qmf_AviEntryId folder = avi_cache_GetLastDateFolder(editor_->values.pEntryCache, 0);
    EXPECT_EQ(owner_.GetIndexItem240(folder, &at), converted(AVI_ERR_INTERNAL));
}

TEST_F(AviAcsrWalksApi, MembershipsAndADateFoldersAttributeChangeAtTheCurrentTime) {
    const qmf_AviEntryId a = add(0, 5, 1);
    avi_GroupDesc join{};
    join.slotType = 1;
    join.extraNumber = 2;
    // The first count and list are the groups to leave, the second the groups to join: 0 and 1
    // here means join only. A list pointer is given even where its count is 0, because a null
    // first list is refused as an invalid parameter.
    ASSERT_EQ(owner_.SetContentAttributes(a, 0, &join, 1, &join), 0u);
    EXPECT_EQ(editor_->values.modifyState, AVI_MODIFY_NEED_FLUSH);
    qmf_AviEntryId slotted = 0;
    // The join names a slot type, not a group entry. This case opens no group itself, so the one
    // found under slot 1 comes from the join.
    ASSERT_EQ(avi_edit_FindGroupBySlot(editor_, 1, &slotted), 0u);
    ASSERT_NE(slotted, 0u);
    uint32_t groups = 0;
    ASSERT_EQ(avi_sdk_GetMemberGroupCount(&owner_, a, &groups), 0u);
    EXPECT_EQ(groups, 1u);
    // Leaving needs the group's entry, known only after the join, so it is filled into a copy of
    // the same description.
    avi_GroupDesc leave = join;
    leave.groupEntry = slotted;
    reset();
    ASSERT_EQ(owner_.SetContentAttributes(a, 1, &leave, 0, &join), 0u);
    ASSERT_EQ(avi_sdk_GetMemberGroupCount(&owner_, a, &groups), 0u);
    EXPECT_EQ(groups, 0u);
    const CS_AviDateTime day{540, 2009, 3, 5, 0, 0, 0};
    reset();
    // The accessor finds the folder by its calendar day, the one that holds the content added
    // above. The value is read back with the SDK from the folder the cache names, which shows that
    // both mean the same entry.
    ASSERT_EQ(owner_.SetDateFolderItem5(0, &day, 77), 0u);
    uint32_t present = 0, flag = 0, value = 0;
    ASSERT_EQ(avi_sdk_GetEntryItem5(&owner_, avi_cache_GetLastDateFolder(editor_->values.pEntryCache, 0), &present,
                                    &flag, &value),
              0u);
    EXPECT_EQ(value, 77u);
}

TEST_F(AviAcsrWalksApi, TheGateAndTheArgumentsEachMethodRefuses) {
    avi_GroupDesc desc{};
    const CS_AviDateTime day{540, 2009, 3, 5, 0, 0, 0};
    const uint32_t ids[1] = {1};
    // Refused before the gate: the methods that check their arguments first.
    owner_.HoldEditorForCases(nullptr);
    // No editor is held here, so a method that asked the gate first would answer
    // INT_ERCD_SEQUENCE. Getting INT_ERCD_INVALID_PARAM from each row shows that the argument
    // check comes before the gate.
    const Call first[] = {
        {"GetContentIdList", [&](CS_AviAcsr& a) { return a.GetContentIdList(nullptr, 1, buf_); }},
        {"GetIndexItem240 entry", [&](CS_AviAcsr& a) { return a.GetIndexItem240(0, &pos_); }},
        {"GetIndexItem240 path", [&](CS_AviAcsr& a) { return a.GetIndexItem240(5, nullptr); }},
        {"GetGroupSetInfo", [&](CS_AviAcsr& a) { return a.GetGroupSetInfo(nullptr, &b1_, buf_); }},
        {"GetIndexItem234", [&](CS_AviAcsr& a) { return a.GetIndexItem234(iterator_, nullptr, buf_); }},
        {"CountType12Entries", [&](CS_AviAcsr& a) { return a.CountType12Entries(nullptr, &iterator_, &b1_, buf_); }},
        {"GetIndexItem231", [&](CS_AviAcsr& a) { return a.GetIndexItem231(iterator_, &b1_, nullptr); }},
        {"SetContentAttributes", [&](CS_AviAcsr& a) { return a.SetContentAttributes(5, 0, nullptr, 0, &desc); }},
        {"SetDateFolderItem5", [&](CS_AviAcsr& a) { return a.SetDateFolderItem5(0, nullptr, 1); }},
    };
    for (const Call& c : first) EXPECT_EQ(c.call(owner_), INT_ERCD_INVALID_PARAM) << c.name;
    // Refused by the gate outside the editor's mode, the rest.
    const Call gated[] = {
        {"GetContentIdList", [&](CS_AviAcsr& a) { return a.GetContentIdList(ids, 1, buf_); }},
        {"SetDateFolderItem5", [&](CS_AviAcsr& a) { return a.SetDateFolderItem5(0, &day, 1); }},
        {"AddCollectionItems", [&](CS_AviAcsr& a) { return a.AddCollectionItems(0, nullptr, nullptr, 0, nullptr, nullptr); }},
        {"GetDateContentFileRecords", [&](CS_AviAcsr& a) { return a.GetDateContentFileRecords(1, nullptr, 0, 1, 1, nullptr, nullptr, nullptr); }},
        {"GetPlayListContentFileRecords", [&](CS_AviAcsr& a) { return a.GetPlayListContentFileRecords(1, nullptr, 0, 1, 1, nullptr, nullptr, nullptr); }},
    };
    // GetContentIdList and SetDateFolderItem5 stand in both tables: with usable arguments they
    // pass their own check and stop at the gate. The file record methods get null outputs here and
    // still answer the sequence error, so for them the gate comes first.
    for (const Call& c : gated) EXPECT_EQ(c.call(owner_), INT_ERCD_SEQUENCE) << c.name;
    // In the editor's mode the file records' worker checks its arguments and clears the
    // outputs before the editor answers.
    owner_.HoldEditorForCases(editor_);
    // The same kind of null record buffer that the gate hid above is now reported as an invalid
    // parameter.
    EXPECT_EQ(owner_.GetDateContentFileRecords(1, &pos_, 0, 1, 1, nullptr, &w1_, &w2_), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(owner_.AddCollectionItems(0, nullptr, nullptr, 1, nullptr, buf_), INT_ERCD_INVALID_PARAM);
    // The fill shows how far the clearing reaches: two records of 32 bytes are bytes 0 to 63, so
    // byte 64 is the first that must keep 0x5A. Both counts start at 9 for the same reason. The
    // call itself fails, yet its outputs are already cleared.
    std::memset(buf_, 0x5A, sizeof buf_);
    w1_ = w2_ = 9;
    const uint32_t r = owner_.GetPlayListContentFileRecords(1, &pos_, 0, 1, 2, buf_, &w1_, &w2_);
    EXPECT_NE(r, 0u);
    EXPECT_EQ(w1_ + w2_, 0u);
    EXPECT_EQ(buf_[63], 0u) << "two records of 32 bytes cleared";
    EXPECT_EQ(buf_[64], 0x5A);
}

TEST_F(AviAcsrWalksApi, AContentsMarksAreWrittenNow) {
    const qmf_AviEntryId movie = add(1, 5, 1, "PRIVATE/M0001.MPG");
    const avi_ContentPosition id = idOf(movie);
    // The write addresses the content by date and content number, not by its entry, so the entry
    // is translated first.
    const CS_AviEntryPos at{id.dateNumber, id.contentNumber};
    avi_MarkRecord records[2] = {{0x100, 1, {1, 2, 3, 4}, 5, 6}, {0x200, 1, {1, 2, 3, 4}, 5, 6}};
    const uint8_t header[16] = {1, 2, 3};
    // The same call as the next one but with null records: refused before anything is written.
    EXPECT_EQ(owner_.WriteSubEntryTable92(1, &at, 0, 4, header, 2, 0, 1, 0x80, nullptr), INT_ERCD_INVALID_PARAM);
    const uint32_t r = owner_.WriteSubEntryTable92(1, &at, 0, 4, header, 2, 0, 1, 0x80, records);
    uint32_t exists = 0;
    uint8_t probe[64] = {};
    // What the write can do depends on whether the SDK can read this table of the movie. If it
    // answers its internal error, the accessor must have failed with that error converted, and
    // there are no marks to read back. Otherwise the write must have succeeded.
    if (avi_sdk_GetSubEntryTableBInfo(&owner_, movie, &exists, probe) == AVI_SDK_ERR_INTERNAL) {
        EXPECT_EQ(r, converted(AVI_SDK_ERR_INTERNAL));
        return;
    }
    ASSERT_EQ(r, 0u);
    avi_MarkRecord back[2] = {};
    ASSERT_EQ(avi_edit_GetMarks(editor_, movie, 1, 2, back), 0u);
    // The marks are stored relative to the base time: the second record's 0x200 less the base's
    // 0x80 leaves 0x180.
    EXPECT_EQ(back[1].timeLow, 0x180u) << "the base time's high and low words";
    EXPECT_EQ(owner_.WriteSubEntryTable92(1, &at, 3, 4, header, 2, 0, 1, 0x80, records), converted(AVI_ERR_RANGE))
        << "no part 3";
}

}  // namespace acsr_api_walks_test
