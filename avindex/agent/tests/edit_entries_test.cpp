// Entries found by their place in a sandbox index: the play-list entry under the play-list
// top with its bodies and their items, the typed lists' kind codes, a content's kind and id,
// the group slots and typed-list keys of the entry cache, the date folder of a day and the
// date folders of a time window.
#include <vector>

#include "avindex/agent/tests/avi_content_case.h"

namespace edit_entries_test {

class AviEditEntries : public AviContentCase {
protected:
    qmf_AviEntryId root() {
        qmf_AviEntryId r = 0;
        EXPECT_EQ(qmf_AviApi_GetRootEntry(index(), &r), 0u);
        return r;
    }
    qmf_AviEntryId playListFolder(qmf_AviEntryId parent, uint32_t holds, uint8_t code = 0) {
        qmf_AviEntryId f = 0;
        EXPECT_EQ(qmf_AviApi_AppendPlayListFolderEntry(index(), parent, 1, holds, kQmfAviZoneDefault, 4, &f), 0u);
        if (code != 0) { EXPECT_EQ(qmf_AviApi_SetFolderCode(index(), f, code), 0u); }
        return f;
    }
    uint8_t flag0_ = 9;
    // Local seconds of a March 2009 day's time.
    uint32_t local(uint8_t day, uint8_t hour, uint8_t minute = 0) {
        const avi_DateTime t{0, 2009, 3, day, hour, minute, 0};
        uint32_t s = 0, range = 0;
        EXPECT_EQ(avi_lib_DateTimeToSec(&t, &s, &range), 0u);
        return s;
    }
};

TEST_F(AviEditEntries, ThePlayListEntryIsTheTopsChildOfCode144WithItsBodies) {
    qmf_AviEntryId entry = 9, body = 9, item = 9;
    EXPECT_EQ(avi_edit_GetPlayListEntry(editor_, &entry), 4104u) << "no play-list top";
    EXPECT_EQ(entry, 0u);
    const qmf_AviEntryId top = playListFolder(root(), kQmfAviHoldsPlayListFolders);
    playListFolder(top, kQmfAviHoldsPlayListFolders, 3);
    ASSERT_EQ(avi_edit_GetPlayListEntry(editor_, &entry), 0u);
    EXPECT_EQ(entry, 0u) << "no child of code 144";
    ASSERT_EQ(avi_edit_GetPlayListBody(editor_, 1, &body), 0u);
    EXPECT_EQ(body, 0u);
    EXPECT_EQ(avi_edit_GetPlayListBodyItem(editor_, 1, 1, &item), 4119u);

    const qmf_AviEntryId lists = playListFolder(top, kQmfAviHoldsPlayListFolders, 144);
    const qmf_AviEntryId one = playListFolder(lists, kQmfAviHoldsPlayListItems),
                         two = playListFolder(lists, kQmfAviHoldsPlayListItems);
    const qmf_AviEntryId a = add(1, 5, 0, "PRG001.MOD"), b = add(1, 5, 1, "PRG002.MOD");
    ASSERT_EQ(qmf_AviApi_AppendPlayListItemEntry(index(), two, 2, a), 0u);
    ASSERT_EQ(qmf_AviApi_AppendPlayListItemEntry(index(), two, 2, b), 0u);
    ASSERT_EQ(avi_edit_GetPlayListEntry(editor_, &entry), 0u);
    EXPECT_EQ(entry, lists);
    struct {
        uint32_t number;
        qmf_AviEntryId body;
    } bodies[] = {{1, one}, {2, two}, {3, 0}, {0, 0}};
    for (const auto& c : bodies) {
        ASSERT_EQ(avi_edit_GetPlayListBody(editor_, c.number, &body), 0u) << c.number;
        EXPECT_EQ(body, c.body) << c.number;
    }
    struct {
        uint32_t body, item, result;
        qmf_AviEntryId entry;
    } items[] = {{2, 1, 0, a}, {2, 2, 0, b}, {2, 3, 4119, 0}, {2, 0, 4119, 0}, {1, 1, 4119, 0}, {3, 1, 4119, 0}};
    for (const auto& c : items) {
        item = 9;
        EXPECT_EQ(avi_edit_GetPlayListBodyItem(editor_, c.body, c.item, &item), c.result) << c.body << "." << c.item;
        EXPECT_EQ(item, c.entry) << c.body << "." << c.item;
    }
    EXPECT_EQ(avi_edit_GetPlayListEntry(nullptr, &entry), 4105u);
}

TEST_F(AviEditEntries, TheTypedListsKindCodesAndSizeHints) {
    const uint32_t codes[9] = {16, 7, 6, 48, 50, 49, 32, 34, 33};
    for (uint32_t type = 0; type < 10; ++type) {
        uint32_t code = 9, hint = 9;
        EXPECT_EQ(avi_edit_GetListKindCode(editor_, type, &code, &hint), type < 9 ? 0u : 4119u) << type;
        EXPECT_EQ(code, type < 9 ? codes[type] : 0u) << type;
        EXPECT_EQ(hint, type < 6 ? 4u : type < 9 ? 180u : 0u) << type;
    }
}

TEST_F(AviEditEntries, AContentsKindAndIdFromItsFolders) {
    const qmf_AviEntryId still = add(0, 5, 0), still2 = add(0, 6, 0), still3 = add(0, 6, 1);
    const qmf_AviEntryId lmode = add(3, 5, 0, "100MSDCF/DSC00002.JPG"), avc = add(5, 5, 0, "PRG003.MP4"),
                         mpeg4 = add(4, 5, 0, "PRG004.MP4"), m2ps = add(1, 5, 0, "PRG001.MOD"), clip = add(2, 7, 0),
                         clip2 = add(2, 7, 1);
    struct {
        qmf_AviEntryId content;
        uint32_t result, kind;
    } kinds[] = {{still, 0, 0}, {lmode, 0, 3}, {avc, 0, 5}, {mpeg4, 0, 4}, {m2ps, 4119, 0}, {clip, 4119, 0}};
    for (const auto& c : kinds) {
        uint32_t kind = 9;
        EXPECT_EQ(avi_edit_GetContentKind(editor_, c.content, &kind), c.result) << c.content;
        EXPECT_EQ(kind, c.kind) << c.content;
    }
    struct {
        qmf_AviEntryId content;
        uint32_t folderId, contentId;
    } ids[] = {{still, 1, 1}, {still2, 2, 1}, {still3, 2, 2}, {m2ps, 1, 1}, {clip2, 1, 2}};
    for (const auto& c : ids) {
        avi_ContentPosition id{9, 9};
        ASSERT_EQ(avi_edit_GetEntryIdOf(editor_, c.content, &id), 0u) << c.content;
        EXPECT_EQ(id.dateNumber, c.folderId) << c.content;
        EXPECT_EQ(id.contentNumber, c.contentId) << c.content;
    }
    // a scene is no content of a date folder
    const std::vector<qmf_AviEntryId> inner = scenes(m2ps, 1);
    avi_ContentPosition id{9, 9};
    EXPECT_NE(avi_edit_GetEntryIdOf(editor_, inner[0], &id), 0u);
    EXPECT_EQ(id.dateNumber, 0u);
    uint32_t kind = 0;
    EXPECT_NE(avi_edit_GetContentKind(editor_, 0xFFFFFF, &kind), 0u) << "no such entry";
}

TEST_F(AviEditEntries, GroupSlotsAndTypedListKeysComeFromTheEntryCache) {
    const qmf_AviEntryId content = add(0, 5, 0);
    const qmf_AviEntryId folder = avi_cache_GetLastDateFolder(editor_->values.pEntryCache, 0);
    avi_cache_SetGroupSlot(editor_->values.pEntryCache, 700, 2, 0);
    uint32_t slot = 9, extra = 9;
    ASSERT_EQ(avi_edit_GetGroupSlotOf(editor_, 700, &slot), 0u);
    ASSERT_EQ(avi_edit_GetGroupExtraOf(editor_, 700, &extra), 0u);
    EXPECT_EQ(slot, 2u);
    EXPECT_EQ(extra, 0u);
    ASSERT_EQ(avi_edit_GetGroupSlotOf(editor_, 701, &slot), 0u);
    ASSERT_EQ(avi_edit_GetGroupExtraOf(editor_, 701, &extra), 0u);
    EXPECT_EQ(slot, 5u) << "in no slot";
    EXPECT_EQ(extra, 2u);
    // a group's state: the cache's slot and extra number; its codes from the index's
    // reference items, which entry 700, not used in the index, does not have
    avi_GroupDesc desc{};
    desc.codeCount = 9;
    ASSERT_EQ(avi_edit_GetGroupState(editor_, 700, 0, &desc), 0u);
    EXPECT_EQ(desc.slotType, 2u);
    EXPECT_EQ(desc.extraNumber, 0u);
    EXPECT_EQ(desc.codeCount, 0u);
    EXPECT_EQ(desc.groupEntry, 700u);
    EXPECT_EQ(avi_edit_GetGroupState(editor_, 700, 3, &desc), 0x8013u);
    const uint32_t slots[2] = {1, 2};
    flag0_ = 9;
    EXPECT_EQ(avi_edit_IsInGroupSlots(editor_, content, slots, 2, &flag0_), 0u);
    EXPECT_EQ(flag0_, 0u) << "the content is in no group";
    qmf_AviEntryId group = 9;
    ASSERT_EQ(avi_edit_FindGroupBySlot(editor_, 2, &group), 0u);
    EXPECT_EQ(group, 0u) << "no group folder";
    avi_cache_SetGroupFolder(editor_->values.pEntryCache, folder);
    EXPECT_EQ(avi_edit_FindGroupBySlot(editor_, 2, &group), 0x8014u) << "a date folder is no group set";
    EXPECT_EQ(group, 0u);

    qmf_AviEntryId key = 9;
    avi_cache_SetListKey(editor_->values.pEntryCache, folder, 3);
    ASSERT_EQ(avi_edit_GetListKeyByType(editor_, 3, &key), 0u);
    EXPECT_EQ(key, 0u) << "no typed lists without their root";
    avi_cache_SetListRoot(editor_->values.pEntryCache, 1);
    ASSERT_EQ(avi_edit_GetListKeyByType(editor_, 3, &key), 0u);
    EXPECT_EQ(key, folder);
    ASSERT_EQ(avi_edit_GetListKeyByType(editor_, 4, &key), 0u);
    EXPECT_EQ(key, 0u);
    uint8_t flag = 9;
    ASSERT_EQ(avi_edit_IsInTypedList(editor_, content, 3, &flag), 0u);
    EXPECT_EQ(flag, 1u) << "its parent is the list's key";
    ASSERT_EQ(avi_edit_IsInTypedList(editor_, content, 2, &flag), 0u);
    EXPECT_EQ(flag, 0u);
    ASSERT_EQ(avi_edit_IsInTypedList(editor_, folder, 3, &flag), 0u);
    EXPECT_EQ(flag, 0u);
    EXPECT_EQ(avi_edit_IsInTypedList(editor_, 0xFFFFFF, 3, &flag), 4114u) << "no parent to read";
}

TEST_F(AviEditEntries, DateFoldersOfADayAndOfATimeWindow) {
    qmf_AviEntryId folder = 9;
    const avi_DateTime day5{540, 2009, 3, 5, 8, 30, 0};
    ASSERT_EQ(avi_edit_FindDateFolder(editor_, 0, &day5, &folder), 0u);
    EXPECT_EQ(folder, 0u) << "no category folder";
    add(0, 5, 0);  // registered 12:00 local
    const qmf_AviEntryId first = avi_cache_GetLastDateFolder(editor_->values.pEntryCache, 0);
    add(0, 6, 0);
    const qmf_AviEntryId second = avi_cache_GetLastDateFolder(editor_->values.pEntryCache, 0);
    struct {
        uint8_t day;
        qmf_AviEntryId folder;
    } days[] = {{5, first}, {6, second}, {7, 0}, {4, 0}};
    for (const auto& d : days) {
        const avi_DateTime t{0, 2009, 3, d.day, 23, 59, 59};
        ASSERT_EQ(avi_edit_FindDateFolder(editor_, 0, &t, &folder), 0u) << int(d.day);
        EXPECT_EQ(folder, d.folder) << int(d.day);
    }
    EXPECT_EQ(avi_edit_FindDateFolder(editor_, 6, &day5, &folder), 4119u);

    const qmf_AviEntryId category = avi_cache_GetCategoryFolder(editor_->values.pEntryCache, 0);
    struct {
        uint32_t time, position, count;
    } positions[] = {{local(5, 1), 0, 2}, {local(6, 23), 1, 2}, {local(7, 0), 2, 2}, {local(4, 0), 0, 2}};
    for (const auto& p : positions) {
        uint32_t position = 9, count = 9;
        ASSERT_EQ(avi_edit_GetDateFolderPos(editor_, category, p.time, &position, &count), 0u);
        EXPECT_EQ(position, p.position) << p.time;
        EXPECT_EQ(count, p.count);
    }
    uint32_t position = 9, count = 9;
    ASSERT_EQ(avi_edit_GetDateFolderPos(editor_, 0, local(5, 1), &position, &count), 0u);
    EXPECT_EQ(position, 0u);
    EXPECT_EQ(count, 0u);

    // the window's start picks the folder; its registration time must lie in the window
    struct {
        uint32_t start, end;
        qmf_AviEntryId folder;
        uint32_t position;
    } windows[] = {
        {local(5, 0), local(5, 23), first, 0},
        {local(5, 12), local(5, 12), first, 0},  // both ends included
        {local(5, 0), local(5, 11, 59), 0, 0},   // ends before the folder's registration
        {local(5, 12, 1), local(6, 23), 0, 0},   // starts after it: the same day's folder
        {local(6, 0), local(8, 0), second, 1},
        {local(7, 0), local(9, 0), 0, 0},        // past the last folder
    };
    for (const auto& w : windows) {
        const qmf_AviEntryId categories[2] = {category, 0};
        qmf_AviEntryId folders[2] = {9, 9};
        uint32_t at[2] = {9, 9};
        ASSERT_EQ(avi_edit_CollectDateFolders(editor_, categories, 2, w.start, w.end, folders, at), 0u);
        EXPECT_EQ(folders[0], w.folder) << w.start << " " << w.end;
        EXPECT_EQ(at[0], w.position) << w.start << " " << w.end;
        EXPECT_EQ(folders[1], 0u) << "no category folder";
        EXPECT_EQ(at[1], 0u);
    }
    EXPECT_EQ(avi_edit_CollectDateFolders(editor_, nullptr, 1, 0, 0, nullptr, nullptr), 4114u);
}

TEST_F(AviEditEntries, EachEntrysContentKeyIsItsValuePairInOrder) {
    const qmf_AviEntryId a = add(1, 5, 0, "100ANV01/MAH00001.MPG"), b = add(0, 5, 1), c = add(1, 6, 0);
    const qmf_AviEntryId entries[3] = {c, a, b};
    avi_EntryValuePair pairs[3] = {};
    ASSERT_EQ(avi_edit_GetEntryValuePairs(editor_, entries, 3, pairs), 0u);
    for (uint32_t i = 0; i < 3; ++i) {
        uint32_t high = 0, low = 0;
        ASSERT_EQ(qmf_AviApi_GetContentSerial(index(), entries[i], &high, &low), 0u);
        EXPECT_EQ(pairs[i].high, high) << i;
        EXPECT_EQ(pairs[i].low, low) << i;
    }
    EXPECT_LT(pairs[1].low, pairs[2].low) << "the later-made content's key is larger";
    EXPECT_LT(pairs[2].low, pairs[0].low);
    // the first failure ends the list; nothing asked, nothing read
    avi_EntryValuePair few[3] = {{7, 7}, {7, 7}, {7, 7}};
    const qmf_AviEntryId withDead[3] = {a, 0xFFF0, b};
    EXPECT_NE(avi_edit_GetEntryValuePairs(editor_, withDead, 3, few), 0u);
    EXPECT_EQ(few[0].low, pairs[1].low);
    EXPECT_EQ(few[2].low, 7u) << "not reached";
    EXPECT_EQ(avi_edit_GetEntryValuePairs(editor_, nullptr, 0, nullptr), 0u);
    EXPECT_EQ(avi_edit_GetEntryValuePairs(editor_, nullptr, 1, few), 4119u);
    EXPECT_EQ(avi_edit_GetEntryValuePairs(nullptr, entries, 1, few), 4105u);
    avi_edit_SetState(editor_, 2);
    EXPECT_EQ(avi_edit_GetEntryValuePairs(editor_, entries, 1, few), 4102u);
    avi_edit_SetState(editor_, 0);
    EXPECT_EQ(avi_edit_GetState(editor_), 0u) << "a read breaks nothing";
}

}  // namespace edit_entries_test
