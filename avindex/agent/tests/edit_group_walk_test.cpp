// The groups of the group folder on registered stills: the walk over the open groups'
// members one a step with their key content; the members of a described group from a start,
// with and without the member filter; a content's memberships changed by descriptors (a
// group left without members deleted and forgotten, a new group made as its descriptor asks,
// a group that does not match passed over); and a date folder's attribute set.
#include <cstdint>
#include <vector>

#include "avindex/agent/tests/avi_content_case.h"

namespace edit_group_walk_test {

// Groups are built by calling the avi_sdk functions on the index directly, while the calls under
// test go through editor_. The index holds a group's members, ordered values and byte items, and
// the entry cache holds its slot, so a test has to set up both sides for a group to look as
// described.
class AviEditGroupWalk : public AviContentCase {
protected:
    // The group folder is made in the index and then named to the cache; without the second step
    // the walk would find nothing, as the end of the first test shows. The stills are added in
    // order, so contents_[0] has number 1 and contents_[3] has number 4, which the filter bounds
    // below rely on.
    void SetUp() override {
        AviContentCase::SetUp();
        reset();
        ASSERT_EQ(avi_sdk_CreateGroupSetEntry(&owner_, nullptr, &folder_), 0u);
        avi_cache_SetGroupFolder(cache(), folder_);
        for (uint8_t s = 1; s <= 4; ++s) contents_.push_back(add(0, 5, s));
    }
    void TearDown() override {
        avi_man_CloseAviFiles(editor_->head.pAviFileMan);
        AviContentCase::TearDown();
    }
    // A successful change leaves modifyState at AVI_MODIFY_NEED_FLUSH, and a broken one leaves the
    // editor in state 10 with the file state at NEED_ORIGINAL_RESTORE. All three are put back so
    // that the next call in the same test starts idle. The index and the cache are not touched, so
    // groups and slots made earlier remain.
    void reset() {
        avi_edit_SetState(editor_, 0);
        editor_->head.pFileState->SetState(CS_AviFileState::NORMAL);
        editor_->values.modifyState = AVI_MODIFY_COMPLETE;
    }
    avi_EntryCache* cache() { return editor_->values.pEntryCache; }
    // The three lists are written independently, so ordered may name an entry that is no member.
    // The new group is in no slot until the caller sets one in the cache. The checks are EXPECT
    // because ASSERT cannot be used in a function that returns a value; if the creation fails, the
    // handle may stay 0.
    qmf_AviEntryId group(const std::vector<qmf_AviEntryId>& members, const std::vector<qmf_AviEntryId>& ordered,
                         const std::vector<uint8_t>& items = {}) {
        qmf_AviEntryId g = 0;
        EXPECT_EQ(avi_sdk_CreateGroupEntry(&owner_, folder_, 100, 540, nullptr, &g), 0u);
        for (qmf_AviEntryId m : members) EXPECT_EQ(avi_sdk_AddGroupMember(&owner_, g, 101, m), 0u);
        for (qmf_AviEntryId o : ordered) EXPECT_EQ(avi_sdk_AddFolderValue(&owner_, g, o), 0u);
        for (uint8_t i : items) EXPECT_EQ(avi_sdk_AddEntryByte(&owner_, g, i), 0u);
        return g;
    }
    // Asks the index rather than the cache, first for the count and then for exactly that many
    // handles. A content in no group gives an empty vector without asking for a list of length 0.
    std::vector<qmf_AviEntryId> groupsOf(qmf_AviEntryId content) {
        uint32_t count = 0;
        EXPECT_EQ(avi_sdk_GetMemberGroupCount(&owner_, content, &count), 0u);
        std::vector<qmf_AviEntryId> groups(count);
        if (count != 0) { EXPECT_EQ(avi_sdk_GetMemberGroupList(&owner_, content, 0, count, groups.data()), 0u); }
        return groups;
    }
    qmf_AviEntryId folder_ = 0;
    std::vector<qmf_AviEntryId> contents_;
    const avi_DateTime when_{540, 2009, 3, 6, 8, 0, 0};
};

TEST_F(AviEditGroupWalk, TheWalkHandsOutTheOpenGroupsMembersWithTheirKeys) {
    const qmf_AviEntryId a = contents_[0], b = contents_[1], c = contents_[2];
    // Both steps of this group report key b, although a is its first member, because b is in the
    // ordered list and still a member.
    const qmf_AviEntryId first = group({a, b}, {b}, {7});
    const qmf_AviEntryId slotted = group({c}, {}, {7});
    avi_cache_SetGroupSlot(cache(), slotted, 1, 2);  // in a slot: not open
    group({c}, {}, {3});                             // no item of type 7: not open
    group({}, {}, {7});                              // open, without members
    // With no ordered list the key falls back to the first member, so c is both key and member in
    // the last step. The walk must also pass over the empty open group before it gets here.
    const qmf_AviEntryId second = group({c}, {}, {7});
    // firstMember is 1 only on the step that enters a group: a opens the first group, b continues
    // it with 0, and c opens the next with 1.
    struct Step {
        uint32_t firstMember;
        qmf_AviEntryId group, key, member;
    } steps[] = {{1, first, b, a}, {0, first, b, b}, {1, second, c, c}};
    void* iterator = nullptr;
    uint8_t found = 9;
    avi_GroupMemberRecord record{};
    ASSERT_EQ(avi_edit_FirstGroupMember(editor_, &iterator, &found, &record), 0u);
    ASSERT_NE(iterator, nullptr);
    // The first call already delivers a record, so the step function is called only from the
    // second round on.
    for (uint32_t i = 0; i < 3; ++i) {
        if (i != 0) { ASSERT_EQ(avi_edit_NextGroupMember(editor_, iterator, &found, &record), 0u) << i; }
        ASSERT_EQ(found, 1u) << i;
        EXPECT_EQ(record.firstMember, steps[i].firstMember) << i;
        EXPECT_EQ(record.group, steps[i].group) << i;
        EXPECT_EQ(record.keyContent, steps[i].key) << i;
        EXPECT_EQ(record.member, steps[i].member) << i;
    }
    // The end is not an error: the call returns 0, and only found tells that the record holds no
    // member.
    ASSERT_EQ(avi_edit_NextGroupMember(editor_, iterator, &found, &record), 0u);
    EXPECT_EQ(found, 0u) << "past the last member";
    EXPECT_EQ(record.group, 0u);
    ASSERT_EQ(avi_edit_NextGroupMember(editor_, iterator, &found, &record), 0u);
    EXPECT_EQ(found, 0u) << "and stays there";
    // A new first call begins afresh; only the editor's own walk is stepped.
    ASSERT_EQ(avi_edit_FirstGroupMember(editor_, &iterator, &found, &record), 0u);
    EXPECT_EQ(record.member, a);
    int other = 0;
    EXPECT_EQ(avi_edit_NextGroupMember(editor_, &other, &found, &record), AVI_ERR_INTERNAL);
    EXPECT_EQ(avi_edit_FirstGroupMember(nullptr, &iterator, &found, &record), AVI_ERR_NULL_HANDLE);
    EXPECT_EQ(iterator, nullptr);
    // The refused call leaves state 1 as it was, so reset is needed before the walk can be started
    // again.
    avi_edit_SetState(editor_, 1);
    EXPECT_EQ(avi_edit_FirstGroupMember(editor_, &iterator, &found, &record), AVI_ERR_STATE);
    EXPECT_EQ(avi_edit_GetState(editor_), 1u);
    // Without a group folder the walk is over at once.
    reset();
    avi_cache_SetGroupFolder(cache(), 0);
    ASSERT_EQ(avi_edit_FirstGroupMember(editor_, &iterator, &found, &record), 0u);
    EXPECT_EQ(found, 0u);
}

TEST_F(AviEditGroupWalk, TheMembersOfTheDescribedGroupFromTheStart) {
    // The movie is placed between the stills in the member list, so the filtered row must skip an
    // entry in the middle and not merely stop early.
    const qmf_AviEntryId movie = add(1, 6, 1, "PRIVATE/M0001.MPG");
    const qmf_AviEntryId open = group({contents_[0], contents_[1], movie, contents_[2]}, {}, {3, 7});
    const qmf_AviEntryId plain = group({contents_[3]}, {});
    avi_cache_SetGroupSlot(cache(), plain, 2, 2);
    const uint32_t types[2] = {1, 5};  // position 1 must hold item 7
    const avi_GroupFilter filters[1] = {{0, 1, 2}};  // stills up to {1, 2}
    // The filter list is handed over in every query, and the last argument alone decides whether
    // it applies. Slot 5 with extra number 2 describes a group in no slot. The query keeps
    // pointers to types and filters, so both arrays must outlive it.
    auto query = [&](qmf_AviEntryId g, uint32_t typeCount, uint32_t slot, uint32_t start, uint32_t capacity,
                     uint8_t filter) {
        avi_GroupMemberQuery q{typeCount != 0 ? types : nullptr, typeCount, slot, 2, g, filters, 1, start, capacity,
                               filter};
        return q;
    };
    // Start and capacity cut a window out of the member list: start 1 with capacity 2 skips the
    // first still and ends after the movie.
    struct Row {
        avi_GroupMemberQuery q;
        std::vector<qmf_AviEntryId> listed;
    } rows[] = {
        {query(open, 2, 5, 0, 9, 0), {contents_[0], contents_[1], movie, contents_[2]}},
        {query(open, 2, 5, 1, 2, 0), {contents_[1], movie}},
        {query(open, 2, 5, 0, 9, 1), {contents_[0], contents_[1]}},  // the movie's kind, the third beyond
        {query(plain, 0, 2, 0, 9, 0), {contents_[3]}},
    };
    for (const Row& row : rows) {
        uint32_t count = 9, entries[9] = {};
        ASSERT_EQ(avi_edit_ListGroupMembers(editor_, &row.q, &count, entries), 0u) << row.q.start;
        ASSERT_EQ(count, row.listed.size()) << row.q.start;
        for (uint32_t i = 0; i < count; ++i) EXPECT_EQ(entries[i], row.listed[i]) << i;
    }
    // Not the group described: another slot, a type 5 without item 7, items where none are
    // expected, a content.
    const uint32_t wrong[2] = {5, 1};
    // In the second query type 5 stands at position 0, where the group holds item 3, so it is
    // refused even though item 7 follows at position 1.
    avi_GroupMemberQuery refused[] = {
        query(open, 2, 1, 0, 9, 0),
        {wrong, 2, 5, 2, open, nullptr, 0, 0, 9, 0},
        query(open, 0, 5, 0, 9, 0),
        query(contents_[0], 0, 5, 0, 9, 0),
    };
    for (const avi_GroupMemberQuery& q : refused) {
        uint32_t count = 9, entries[9] = {};
        EXPECT_EQ(avi_edit_ListGroupMembers(editor_, &q, &count, entries), AVI_ERR_RANGE) << q.group;
    }
    EXPECT_EQ(avi_edit_GetState(editor_), 0u) << "a query breaks nothing";
}

TEST_F(AviEditGroupWalk, AContentLeavesAndJoinsGroupsByTheirDescriptors) {
    const qmf_AviEntryId a = contents_[0], b = contents_[1];
    // Holding a alone, the group loses its last member when a leaves. Its item 7 is what code 5 in
    // the leave descriptor stands for.
    const qmf_AviEntryId only = group({a}, {a}, {7});  // type code 5
    avi_GroupDesc leave{};
    leave.codes[0] = 5;
    leave.codeCount = 1;
    leave.slotType = 5;
    leave.extraNumber = 2;
    leave.groupEntry = only;
    // groupEntry stays 0, so the descriptor names no existing group and a new one is made for slot
    // 2.
    avi_GroupDesc join{};
    join.slotType = 2;
    join.extraNumber = 2;
    const avi_GroupDesc* joins[1] = {&join};
    ASSERT_EQ(avi_edit_SetContentsAttributeList(editor_, a, 1, &leave, 1, joins, &when_), 0u);
    EXPECT_EQ(editor_->values.modifyState, AVI_MODIFY_NEED_FLUSH);
    uint32_t valid = 9;
    uint8_t type = 0;
    // The query itself succeeds on the deleted handle, so deletion shows in valid and not in the
    // return value.
    ASSERT_EQ(avi_sdk_GetEntryInfo(&owner_, only, &valid, &type), 0u);
    EXPECT_EQ(valid, 0u) << "the group left without members is deleted";
    const std::vector<qmf_AviEntryId> now = groupsOf(a);
    ASSERT_EQ(now.size(), 1u);
    uint32_t slot = 0, present = 0;
    uint16_t attribute = 0;
    avi_cache_GetGroupSlotNo(cache(), now[0], &slot);
    EXPECT_EQ(slot, 2u) << "the new group fills slot 2";
    ASSERT_EQ(avi_sdk_GetEntryItem4(&owner_, now[0], &present, &attribute), 0u);
    EXPECT_EQ(attribute, 896u);
    // b joins that group by its handle; a group that matches nothing is passed over.
    avi_GroupDesc existing{};
    existing.slotType = 2;
    existing.extraNumber = 2;
    existing.groupEntry = now[0];
    // Code 3 corresponds to item 5, as the coded group below shows, while this group holds item 1.
    // The mismatch does not fail the call: b still joins the other group and 0 is returned.
    const qmf_AviEntryId other = group({}, {}, {1});
    avi_GroupDesc mismatch{};
    mismatch.codes[0] = 3;
    mismatch.codeCount = 1;
    mismatch.slotType = 5;
    mismatch.extraNumber = 2;
    mismatch.groupEntry = other;
    const avi_GroupDesc* both[2] = {&existing, &mismatch};
    reset();
    ASSERT_EQ(avi_edit_SetContentsAttributeList(editor_, b, 0, nullptr, 2, both, &when_), 0u);
    EXPECT_EQ(groupsOf(b), std::vector<qmf_AviEntryId>{now[0]});
    // The extra group and a group of type codes.
    avi_GroupDesc extra{};
    extra.slotType = 5;
    extra.extraNumber = 0;
    // Each type code is stored as an item two higher, in the order given: codes 3 and 6 become
    // items 5 and 8.
    avi_GroupDesc coded{};
    coded.codes[0] = 3;
    coded.codes[1] = 6;
    coded.codeCount = 2;
    coded.slotType = 5;
    coded.extraNumber = 1;
    const avi_GroupDesc* two[2] = {&extra, &coded};
    reset();
    ASSERT_EQ(avi_edit_SetContentsAttributeList(editor_, contents_[2], 0, nullptr, 2, two, &when_), 0u);
    // The checks below rely on the groups being listed in the order of the join descriptors, the
    // extra group first and the coded one second.
    const std::vector<qmf_AviEntryId> made = groupsOf(contents_[2]);
    ASSERT_EQ(made.size(), 2u);
    uint32_t extraNumber = 9;
    avi_cache_GetGroupExtraNo(cache(), made[0], &extraNumber);
    EXPECT_EQ(extraNumber, 0u) << "the extra slot";
    uint32_t items = 0;
    uint8_t codes[2] = {};
    ASSERT_EQ(avi_sdk_GetEntryByteCount(&owner_, made[1], &items), 0u);
    ASSERT_EQ(items, 2u);
    ASSERT_EQ(avi_sdk_GetEntryByteList(&owner_, made[1], 0, 2, codes), 0u);
    EXPECT_EQ(codes[0], 5u);
    EXPECT_EQ(codes[1], 8u);
    // A missing date-time is refused before anything; a missing join list breaks the editor.
    reset();
    EXPECT_EQ(avi_edit_SetContentsAttributeList(editor_, b, 0, nullptr, 0, nullptr, nullptr), AVI_ERR_RANGE);
    EXPECT_EQ(avi_edit_GetState(editor_), 0u);
    EXPECT_EQ(avi_edit_SetContentsAttributeList(editor_, b, 0, nullptr, 1, nullptr, &when_), AVI_ERR_INTERNAL);
    EXPECT_EQ(avi_edit_GetState(editor_), 10u);
    EXPECT_EQ(editor_->head.pFileState->GetState(), CS_AviFileState::NEED_ORIGINAL_RESTORE);
}

// The folder is looked up by kind and day. The stills from SetUp give 5 March a folder, while 9
// March has none. That failed lookup breaks the editor, leaving state 10, whereas a null date-time
// is refused up front and leaves it idle.
TEST_F(AviEditGroupWalk, ADateFoldersAttributeIsSetByItsDay) {
    const avi_DateTime day{540, 2009, 3, 5, 18, 0, 0};
    ASSERT_EQ(avi_edit_SetDateFolderAttribute(editor_, 0, &day, 0x1234), 0u);
    EXPECT_EQ(editor_->values.modifyState, AVI_MODIFY_NEED_FLUSH);
    // The value is read back from the index through the cache's last date folder of kind 0, so the
    // check does not depend on the editor's own lookup.
    const qmf_AviEntryId folder = avi_cache_GetLastDateFolder(cache(), 0);
    uint32_t present = 0, flag = 9, value = 0;
    ASSERT_EQ(avi_sdk_GetEntryItem5(&owner_, folder, &present, &flag, &value), 0u);
    EXPECT_EQ(present, 1u);
    EXPECT_EQ(value, 0x1234u);
    reset();
    const avi_DateTime other{540, 2009, 3, 9, 18, 0, 0};
    EXPECT_EQ(avi_edit_SetDateFolderAttribute(editor_, 0, &other, 1), AVI_ERR_INTERNAL) << "no folder of that day";
    EXPECT_EQ(avi_edit_GetState(editor_), 10u);
    reset();
    EXPECT_EQ(avi_edit_SetDateFolderAttribute(editor_, 0, nullptr, 1), AVI_ERR_RANGE);
    EXPECT_EQ(avi_edit_GetState(editor_), 0u);
    EXPECT_EQ(avi_edit_SetDateFolderAttribute(nullptr, 0, &day, 1), AVI_ERR_NULL_HANDLE);
}

}  // namespace edit_group_walk_test
