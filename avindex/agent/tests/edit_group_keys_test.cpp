// A group's key content and the editor's group filter of a content, on registered stills
// in groups of the index: the key from the ordered member list's last entry still a member,
// else the first member; the filter by the slots of a content's groups and by the key content
// of its key group, the first open group's key parked in the entry cache and used again for
// the contents of that group; the open groups listed from a start, with and without a filter
// of member kinds and bounds.
#include <cstdint>
#include <vector>

#include "avindex/agent/tests/avi_content_case.h"

namespace edit_group_keys_test {

class AviEditGroupKeys : public AviContentCase {
protected:
    void SetUp() override {
        AviContentCase::SetUp();
        avi_edit_SetState(editor_, 0);
        editor_->head.pFileState->SetState(CS_AviFileState::NORMAL);
        ASSERT_EQ(avi_sdk_CreateGroupSetEntry(&owner_, nullptr, &folder_), 0u);
        avi_cache_SetGroupFolder(cache(), folder_);
        for (uint8_t s = 1; s <= 3; ++s) contents_.push_back(add(0, 5, s));
    }
    void TearDown() override {
        avi_man_CloseAviFiles(editor_->head.pAviFileMan);
        AviContentCase::TearDown();
    }
    avi_EntryCache* cache() { return editor_->values.pEntryCache; }
    // A group holding the members, its ordered list and its reference items.
    qmf_AviEntryId group(const std::vector<qmf_AviEntryId>& members, const std::vector<qmf_AviEntryId>& ordered,
                         const std::vector<uint8_t>& items = {}) {
        qmf_AviEntryId g = 0;
        EXPECT_EQ(avi_sdk_CreateGroupEntry(&owner_, folder_, 100, 540, nullptr, &g), 0u);
        for (qmf_AviEntryId m : members) EXPECT_EQ(avi_sdk_AddGroupMember(&owner_, g, 101, m), 0u);
        for (qmf_AviEntryId o : ordered) EXPECT_EQ(avi_sdk_AddFolderValue(&owner_, g, o), 0u);
        for (uint8_t i : items) EXPECT_EQ(avi_sdk_AddEntryByte(&owner_, g, i), 0u);
        return g;
    }
    uint8_t passes(qmf_AviEntryId content, const std::vector<uint32_t>& slots, uint8_t key) {
        uint8_t flag = 9;
        EXPECT_EQ(avi_edit_MatchGroupFilter(editor_, content, slots.data(), static_cast<uint32_t>(slots.size()), key,
                                            &flag),
                  0u);
        return flag;
    }
    qmf_AviEntryId folder_ = 0;
    std::vector<qmf_AviEntryId> contents_;
};

TEST_F(AviEditGroupKeys, TheKeyIsTheLastOrderedEntryStillAMemberElseTheFirstMember) {
    const qmf_AviEntryId a = contents_[0], b = contents_[1], c = contents_[2];
    const qmf_AviEntryId ordered = group({a, c}, {a, b});  // b is no member any more
    const qmf_AviEntryId plain = group({c, a}, {});
    const qmf_AviEntryId empty = group({}, {});
    qmf_AviEntryId first = 0;
    ASSERT_EQ(avi_sdk_GetGroupMemberList(&owner_, plain, 0, 1, &first), 0u);
    struct Row {
        qmf_AviEntryId group;
        uint8_t found;
        qmf_AviEntryId key;
        uint8_t fromOrdered;
    } rows[] = {{ordered, 1, a, 1}, {plain, 1, first, 0}, {empty, 0, 0, 0}};
    for (const Row& row : rows) {
        uint8_t found = 9;
        uint32_t key = 9;
        ASSERT_EQ(avi_edit_GetGroupKey(editor_, row.group, &found, &key), 0u) << row.group;
        EXPECT_EQ(found, row.found) << row.group;
        EXPECT_EQ(key, row.key) << row.group;
        uint8_t isKey = 9, fromOrdered = 9;
        ASSERT_EQ(avi_edit_IsGroupKeyContent(editor_, row.group, row.key, &isKey, &fromOrdered), 0u);
        EXPECT_EQ(isKey, row.found) << row.group;
        EXPECT_EQ(fromOrdered, row.fromOrdered) << row.group;
    }
    uint8_t isKey = 9, fromOrdered = 9;
    ASSERT_EQ(avi_edit_IsGroupKeyContent(editor_, ordered, c, &isKey, &fromOrdered), 0u);
    EXPECT_EQ(isKey, 0u) << "a member, not the key";
    uint8_t found = 9;
    uint32_t key = 9;
    EXPECT_EQ(avi_edit_GetGroupKey(editor_, a, &found, &key), AVI_ERR_RANGE) << "a content is no group";
    EXPECT_EQ(found, 0u);
    EXPECT_EQ(avi_edit_GetGroupKey(nullptr, ordered, &found, &key), AVI_ERR_NULL_HANDLE);
    EXPECT_EQ(avi_edit_GetGroupKey(editor_, ordered, nullptr, &key), AVI_ERR_INTERNAL);
    avi_edit_SetState(editor_, 1);
    EXPECT_EQ(avi_edit_GetGroupKey(editor_, ordered, &found, &key), AVI_ERR_STATE);
    EXPECT_EQ(avi_edit_GetState(editor_), 1u);
}

TEST_F(AviEditGroupKeys, TheFilterTakesTheSlotsOfAContentsGroupsAndItsKeyGroupsKey) {
    const qmf_AviEntryId a = contents_[0], b = contents_[1], c = contents_[2];
    const qmf_AviEntryId slotted = group({a}, {});
    avi_cache_SetGroupSlot(cache(), slotted, 1, 2);  // slot 1
    const qmf_AviEntryId extra = group({c}, {});
    avi_cache_SetGroupSlot(cache(), extra, 5, 0);  // the extra slot
    const qmf_AviEntryId open = group({a, b}, {b}, {7});  // key b
    group({c}, {}, {3});  // in no slot, without an item of type 7: not open
    struct Row {
        std::vector<uint32_t> slots;
        uint8_t key;
        uint8_t a, b, c;
    } rows[] = {
        {{}, 0, 1, 1, 1},      // no filter: every content
        {{1}, 0, 1, 0, 0},     // slot 1
        {{5}, 0, 0, 0, 1},     // the extra slot's group
        {{2, 5}, 0, 0, 0, 1},
        {{}, 1, 0, 1, 0},      // the key of the first open group: b, c in none
        {{1}, 1, 0, 0, 0},     // a in slot 1 but not the key
    };
    for (const Row& row : rows) {
        avi_cache_ClearWorkList(cache());
        EXPECT_EQ(passes(a, row.slots, row.key), row.a) << row.slots.size() << "," << int(row.key);
        EXPECT_EQ(passes(b, row.slots, row.key), row.b) << row.slots.size() << "," << int(row.key);
        EXPECT_EQ(passes(c, row.slots, row.key), row.c) << row.slots.size() << "," << int(row.key);
    }
    // The open group's key is parked and read again for its next member.
    avi_cache_ClearWorkList(cache());
    EXPECT_EQ(passes(b, {}, 1), 1u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(avi_cache_GetWorkList(cache())), uintptr_t{open});
    EXPECT_EQ(avi_cache_GetWorkListCount(cache()), b);
    avi_cache_SetWorkList(cache(), reinterpret_cast<void*>(static_cast<uintptr_t>(open)), a);
    EXPECT_EQ(passes(a, {}, 1), 1u) << "the parked key is the one compared";
    EXPECT_EQ(passes(b, {}, 1), 0u);
    uint8_t flag = 9;
    EXPECT_EQ(avi_edit_MatchGroupFilter(nullptr, a, nullptr, 0, 1, &flag), AVI_ERR_NULL_HANDLE);
    EXPECT_EQ(avi_edit_MatchGroupFilter(editor_, a, nullptr, 2, 0, &flag), AVI_ERR_INTERNAL);
}

TEST_F(AviEditGroupKeys, TheOpenGroupsAreListedFromTheStartWithinTheFiltersBounds) {
    std::vector<qmf_AviEntryId> open;
    for (uint32_t i = 0; i < 6; ++i) {
        open.push_back(group({contents_[i % 3]}, {}, {7}));
        if (i == 2) {
            const qmf_AviEntryId slotted = group({contents_[0]}, {}, {7});  // in a slot: not open
            avi_cache_SetGroupSlot(cache(), slotted, 2, 2);
            group({contents_[0]}, {}, {2});  // without an item of type 7
        }
    }
    struct Row {
        uint32_t start, capacity;
        std::vector<qmf_AviEntryId> listed;
    } rows[] = {{2, 3, {open[2], open[3], open[4]}}, {0, 2, {open[0], open[1]}}, {5, 3, {open[5]}}, {6, 3, {}}};
    for (const Row& row : rows) {
        uint32_t list[8] = {}, count = 9;
        ASSERT_EQ(avi_edit_ListGroups(editor_, nullptr, 0, row.start, row.capacity, &count, list), 0u) << row.start;
        ASSERT_EQ(count, row.listed.size()) << row.start;
        for (uint32_t i = 0; i < count; ++i) EXPECT_EQ(list[i], row.listed[i]) << row.start << ":" << i;
    }
    // A filter of stills (kind 0) up to the second content of the first date folder: the groups
    // whose member is the first or second still; of movies (kind 1) none.
    const avi_GroupFilter stills{0, 1, 2}, movies{1, 9, 9};
    uint32_t list[8] = {}, count = 9;
    ASSERT_EQ(avi_edit_ListGroups(editor_, &stills, 1, 0, 8, &count, list), 0u);
    ASSERT_EQ(count, 4u);
    const qmf_AviEntryId expected[4] = {open[0], open[1], open[3], open[4]};
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(list[i], expected[i]) << i;
    ASSERT_EQ(avi_edit_ListGroups(editor_, &movies, 1, 0, 8, &count, list), 0u);
    EXPECT_EQ(count, 0u);
    const avi_GroupFilter both[2] = {movies, {0, 1, 3}};
    ASSERT_EQ(avi_edit_ListGroups(editor_, both, 2, 1, 8, &count, list), 0u);
    EXPECT_EQ(count, 5u) << "every open group from the second on";
    EXPECT_EQ(avi_edit_ListGroups(editor_, nullptr, 0, 0, 0, nullptr, nullptr), 0u) << "no capacity: nothing asked";
    EXPECT_EQ(avi_edit_ListGroups(editor_, nullptr, 0, 0, 4, nullptr, list), AVI_ERR_INTERNAL);
    avi_cache_SetGroupFolder(cache(), 0);
    ASSERT_EQ(avi_edit_ListGroups(editor_, nullptr, 0, 0, 4, &count, list), 0u);
    EXPECT_EQ(count, 0u) << "no group folder";
}

}  // namespace edit_group_keys_test
