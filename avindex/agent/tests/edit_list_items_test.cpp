// The editor's edits of the typed lists' items on a sandbox index with M2PS movies of one
// day: items made with the lists' root and the type's key, the dated types in time order;
// their times, attribute and text read back by the editor's collection-folder queries; an
// empty item deleted; a content moved between items into its place by creation time; items
// split by date with the newest members moving on; and the refusals that change nothing
// against the failures that break the editor.
#include <string>
#include <vector>

#include "avindex/agent/tests/avi_content_case.h"

namespace edit_list_items_test {

using Items = std::vector<qmf_AviEntryId>;

// Ten movies are the stock from which the tests fill items. Edits go through the editor and
// results are read back through queries, while broken() and unchanged() tell the two kinds of
// failure apart: a refusal leaves the editor idle with nothing recorded, a failure inside an edit
// leaves it in state 10 with the file marked for restoring. Tests clear modifyState before a group
// of refusals, because an earlier successful edit has already set it.
class AviEditListItems : public AviContentCase {
protected:
    void SetUp() override {
        AviContentCase::SetUp();
        // The second is the loop number, so a higher position in movies_ means a newer movie. The
        // member orders expected below rest on this.
        for (uint8_t s = 0; s < 10; ++s) movies_.push_back(add(1, 5, s, "100ANV01/MAH00001.MPG"));
    }
    // The times built here fall on 1 April 2009, so comparing two of them comes down to hour and
    // minute.
    avi_DateTime at(uint8_t hour, uint8_t minute = 0) const { return avi_DateTime{540, 2009, 4, 1, hour, minute, 0}; }
    // Records kB as the modification time, a day after the registration times from at(), so a
    // mix-up of the two would show. A failed call is reported and hands back whatever id the
    // editor left, 0 at the start.
    qmf_AviEntryId make(uint32_t type, const avi_DateTime& registration) {
        qmf_AviEntryId item = 0;
        EXPECT_EQ(avi_edit_NewListItem(editor_, type, &registration, &kB, &item), 0u) << type;
        return item;
    }
    Items children(qmf_AviEntryId key) {
        uint32_t n = 0;
        EXPECT_EQ(avi_sdk_GetCollectionFolderCount(&owner_, key, &n), 0u);
        Items got(n);
        if (n > 0) { EXPECT_EQ(avi_sdk_GetCollectionFolderList(&owner_, key, 0, n, got.data()), 0u); }
        return got;
    }
    // The ids come back in the item's own order, and comparing vectors checks that order as well
    // as the contents.
    Items members(qmf_AviEntryId item) {
        uint32_t n = 0;
        EXPECT_EQ(avi_sdk_GetCollectionItemEntryCount(&owner_, item, &n), 0u);
        Items got(n);
        if (n > 0) { EXPECT_EQ(avi_sdk_GetCollectionItemEntryList(&owner_, item, 0, n, got.data()), 0u); }
        return got;
    }
    // Turns positions in movies_ into entry ids, so an expected list can be written as numbers in
    // creation order: {1, 4} stands for the second and the fifth movie.
    Items movies(std::vector<uint32_t> numbers) {
        Items got;
        for (uint32_t n : numbers) got.push_back(movies_[n]);
        return got;
    }
    // Appends straight to the index, past the editor, so members stay in the order given and the
    // caller must list them oldest first. A failing ASSERT leaves this helper but not the test
    // that called it.
    void fill(qmf_AviEntryId item, const Items& with) {
        for (qmf_AviEntryId m : with) ASSERT_EQ(qmf_AviApi_AppendFolderMemberEntry(index(), item, 2, m), 0u);
    }
    // Asks the cache on each call and so follows a key that a test has just made or cleared.
    qmf_AviEntryId key(uint32_t type) { return avi_cache_GetListKey(editor_->values.pEntryCache, type); }
    uint32_t seconds(const avi_DateTime& dateTime) {
        uint32_t s = 0;
        EXPECT_EQ(avi_lib_LocalDateTimeToSec(&dateTime, &s), 0u);
        return s;
    }
    // Puts the editor state and the file state back after checking them, so that the next edit in
    // the same test meets an idle editor. It mends these two states and not the index. Call it
    // once after each failure, before another edit.
    void broken(const std::string& what) {
        EXPECT_EQ(avi_edit_GetState(editor_), 10u) << what;
        EXPECT_EQ(fileState(), uint32_t{CS_AviFileState::NEED_ORIGINAL_RESTORE}) << what;
        avi_edit_SetState(editor_, 0);
        editor_->head.pFileState->SetState(CS_AviFileState::NORMAL);
    }
    // The accessor's file state, which the editor holds.
    uint32_t fileState() const { return editor_->head.pFileState->GetState(); }
    // Means something only if modifyState was set to AVI_MODIFY_COMPLETE before the refused calls;
    // otherwise the mark of an earlier edit makes the last check fail.
    void unchanged(const std::string& what) {
        EXPECT_EQ(avi_edit_GetState(editor_), 0u) << what;
        EXPECT_EQ(fileState(), uint32_t{CS_AviFileState::NORMAL}) << what;
        EXPECT_EQ(editor_->values.modifyState, AVI_MODIFY_COMPLETE) << what << ": nothing recorded";
    }
    // A static constexpr member is implicitly inline since C++17, so its address can be passed to
    // the editor without a definition outside the class.
    static constexpr avi_DateTime kB{540, 2009, 4, 2, 8, 0, 0};
    std::vector<qmf_AviEntryId> movies_;
};

// The first item of the first type finds no root and no key, so both have to be made on the way.
// Walking up from the item must then give key and root.
TEST_F(AviEditListItems, NewItemsMakeTheRootAndTheKeyAndTheDatedTypesKeepTimeOrder) {
    avi_EntryCache* cache = editor_->values.pEntryCache;
    const qmf_AviEntryId a = make(0, at(12));
    ASSERT_NE(a, 0u);
    const qmf_AviEntryId root = avi_cache_GetListRoot(cache);
    ASSERT_NE(root, 0u) << "the lists' root made";
    qmf_AviEntryId parent = 0;
    ASSERT_EQ(avi_sdk_GetParentEntry(&owner_, a, &parent), 0u);
    EXPECT_EQ(parent, key(0));
    ASSERT_EQ(avi_sdk_GetParentEntry(&owner_, key(0), &parent), 0u);
    EXPECT_EQ(parent, root);
    uint32_t code = 0;
    ASSERT_EQ(avi_sdk_GetFolderCategory(&owner_, key(0), &code), 0u);
    EXPECT_EQ(code, 16u) << "type 0's kind code";
    EXPECT_EQ(editor_->values.modifyState, AVI_MODIFY_NEED_FLUSH);
    EXPECT_EQ(editor_->values.modifyTime, seconds(kB)) << "recorded at time B";
    // types 0 to 5 append; 6 to 8 by registration time
    const qmf_AviEntryId a2 = make(0, at(9));
    EXPECT_EQ(children(key(0)), (Items{a, a2}));
    // Made as 12, 10, 11 o'clock, so the second item must go in front of the first and the third
    // between the two.
    const qmf_AviEntryId noon = make(7, at(12)), ten = make(7, at(10)), eleven = make(7, at(11));
    EXPECT_EQ(children(key(7)), (Items{ten, eleven, noon}));
    EXPECT_EQ(avi_cache_GetListItemCount(cache, key(0)), 2u) << "cached";
    EXPECT_EQ(avi_cache_GetListItem(cache, key(0), 1), a2);
    // The list holds three items at this point, so a cached count of 0 does not mean that a dated
    // list is empty; its items have to be asked from the index.
    EXPECT_EQ(avi_cache_GetListItemCount(cache, key(7)), 0u) << "the size record keeps no dated type's items";
    // Five items of two types have been made, but the root holds just the keys of type 0 and type
    // 7.
    EXPECT_EQ(children(root).size(), 2u) << "one key a type";
    avi_DateTime read{};
    ASSERT_EQ(avi_edit_GetCollectionFolderTime(editor_, 7, eleven, &read), 0u);
    EXPECT_EQ(read.hour, 11u);
    EXPECT_EQ(read.td, 540);
    uint32_t timeB = 0;
    ASSERT_EQ(avi_sdk_GetFolderModificationTime(&owner_, eleven, &timeB), 0u);
    EXPECT_EQ(timeB, seconds(kB));
    // refusals
    editor_->values.modifyState = AVI_MODIFY_COMPLETE;
    // Starts at 5 so that the 0 found after the refusal must have been written by the call.
    qmf_AviEntryId item = 5;
    // at() returns a temporary, whose address cannot be taken, so the time needs a name.
    const avi_DateTime noonTime = at(12);
    // Type 8 is accepted in the split test, so 9 is the first number past the range.
    EXPECT_EQ(avi_edit_NewListItem(editor_, 9, &noonTime, &kB, &item), 4119u);
    EXPECT_EQ(item, 0u);
    EXPECT_EQ(avi_edit_NewListItem(editor_, 1, nullptr, &kB, &item), 4119u);
    EXPECT_EQ(avi_edit_NewListItem(editor_, 1, &noonTime, nullptr, &item), 4119u);
    EXPECT_EQ(avi_edit_NewListItem(editor_, 1, &noonTime, &kB, nullptr), 4119u);
    unchanged("new item refused");
    // A missing editor has its own code, 4105, unlike the other missing arguments with 4119; an
    // editor that is not idle gives 4102.
    EXPECT_EQ(avi_edit_NewListItem(nullptr, 1, &noonTime, &kB, &item), 4105u);
    avi_edit_SetState(editor_, 3);
    EXPECT_EQ(avi_edit_NewListItem(editor_, 1, &noonTime, &kB, &item), 4102u) << "idle only";
    avi_edit_SetState(editor_, 0);
}

// Modification times are set to 3 April here, a day after the kB that make() records, so a value
// left over from making the item cannot pass.
TEST_F(AviEditListItems, TimesAttributeAndTextAreReadBackByTheQueries) {
    const qmf_AviEntryId ten = make(7, at(10)), eleven = make(7, at(11)), noon = make(7, at(12));
    const qmf_AviEntryId plain = make(1, at(10)), plain2 = make(1, at(11));
    // a dated item moves to its place by the new time
    const avi_DateTime one = at(13), later{540, 2009, 4, 3, 9, 0, 0};
    // Going from 10:00 to 13:00 takes the item past 11:00 and 12:00 to the end; the next change to
    // 10:30 brings it back to the front.
    ASSERT_EQ(avi_edit_SetListItemTimes(editor_, 7, ten, &one, &later), 0u);
    EXPECT_EQ(children(key(7)), (Items{eleven, noon, ten}));
    const avi_DateTime early = at(10, 30);
    ASSERT_EQ(avi_edit_SetListItemTimes(editor_, 7, ten, &early, &later), 0u);
    EXPECT_EQ(children(key(7)), (Items{ten, eleven, noon}));
    avi_DateTime read{};
    ASSERT_EQ(avi_edit_GetCollectionFolderTime(editor_, 7, ten, &read), 0u);
    EXPECT_EQ(read.minute, 30u);
    uint32_t timeB = 0;
    ASSERT_EQ(avi_sdk_GetFolderModificationTime(&owner_, ten, &timeB), 0u);
    EXPECT_EQ(timeB, seconds(later));
    EXPECT_EQ(editor_->values.modifyTime, seconds(later));
    // another type's item keeps its place
    ASSERT_EQ(avi_edit_SetListItemTimes(editor_, 1, plain, &one, &later), 0u);
    EXPECT_EQ(children(key(1)), (Items{plain, plain2}));
    ASSERT_EQ(avi_edit_GetCollectionFolderTime(editor_, 1, plain, &read), 0u);
    EXPECT_EQ(read.hour, 13u);
    // the attribute as item 5, the text as the tag record of each selector's code
    ASSERT_EQ(avi_edit_SetListItemAttribute(editor_, 1, plain2, 77), 0u);
    avi_Item5Record item5{};
    ASSERT_EQ(avi_edit_GetCollectionFolderItem5(editor_, 1, plain2, &item5), 0u);
    EXPECT_EQ(item5.value, 77u);
    EXPECT_EQ(item5.flag, 0u);
    // The three texts go to the same item one after another and are read back after each write, so
    // a pass must show its own selector and not the one before. The flag is 1 for selector 1
    // alone.
    for (uint32_t selector = 0; selector < 3; ++selector) {
        const std::string text = "album " + std::to_string(selector);
        const uint8_t flag = selector == 1 ? 1 : 0;
        ASSERT_EQ(avi_edit_SetListItemText(editor_, 7, noon, selector, flag, uint32_t(text.size()), text.data()), 0u);
        // The outputs start at 9, which is neither a selector nor a flag used here, so an output
        // left unwritten fails the check.
        uint32_t codeClass = 9, length = 0;
        uint8_t readFlag = 9;
        uint8_t body[32] = {};
        ASSERT_EQ(avi_edit_GetFolderTagRecord(editor_, 7, noon, sizeof body, &codeClass, &readFlag, &length, body), 0u);
        EXPECT_EQ(codeClass, selector) << selector;
        EXPECT_EQ(readFlag, flag) << selector;
        // Built from the returned length, as the text was passed in without its terminating zero;
        // "album 0" is 7 bytes.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(body), length), text) << selector;
    }
    // refusals change nothing; an item not of the type's list breaks the editor
    editor_->values.modifyState = AVI_MODIFY_COMPLETE;
    // Selectors run from 0 to 2 and the flag is 0 or 1, so 3 and 2 are the first values refused. A
    // null text with length 1 is refused as well.
    EXPECT_EQ(avi_edit_SetListItemText(editor_, 7, noon, 3, 0, 1, "x"), 4119u);
    EXPECT_EQ(avi_edit_SetListItemText(editor_, 7, noon, 1, 2, 1, "x"), 4119u);
    EXPECT_EQ(avi_edit_SetListItemText(editor_, 7, noon, 1, 0, 1, nullptr), 4119u);
    EXPECT_EQ(avi_edit_SetListItemAttribute(editor_, 9, noon, 1), 4119u);
    EXPECT_EQ(avi_edit_SetListItemTimes(editor_, 9, noon, &one, &later), 4119u);
    EXPECT_EQ(avi_edit_SetListItemTimes(editor_, 7, noon, nullptr, &later), 4119u);
    unchanged("refused");
    // Type 1 is valid and noon exists, but noon belongs to type 7. That comes out during the edit
    // and not in the argument check, so the result is 4114 and the editor ends up broken.
    EXPECT_EQ(avi_edit_SetListItemAttribute(editor_, 1, noon, 1), 4114u);
    broken("attribute of another list's item");
    EXPECT_EQ(avi_edit_SetListItemText(editor_, 6, noon, 0, 0, 1, "x"), 4114u);
    broken("text of another list's item");
    EXPECT_EQ(avi_edit_SetListItemTimes(editor_, 0, plain, &one, &later), 4114u);
    broken("times of another list's item");
}

// Two items are made so that the survivor has to move up to position 0 in the cached list once the
// first is gone.
TEST_F(AviEditListItems, AnEmptyItemIsDeletedAndForgotten) {
    avi_EntryCache* cache = editor_->values.pEntryCache;
    const qmf_AviEntryId a = make(2, at(10)), b = make(2, at(11));
    ASSERT_EQ(avi_edit_DeleteListItem(editor_, 2, a), 0u);
    EXPECT_EQ(children(key(2)), Items{b});
    EXPECT_EQ(avi_cache_GetListItemCount(cache, key(2)), 1u);
    EXPECT_EQ(avi_cache_GetListItem(cache, key(2), 0), b);
    EXPECT_EQ(editor_->values.modifyState, AVI_MODIFY_NEED_FLUSH);
    editor_->values.modifyState = AVI_MODIFY_COMPLETE;
    EXPECT_EQ(avi_edit_DeleteListItem(editor_, 9, b), 4119u);
    unchanged("type 9");
    // The item exists, but in the list of type 2. The delete fails with 4114 and must leave b
    // where it is.
    EXPECT_EQ(avi_edit_DeleteListItem(editor_, 3, b), 4114u);
    broken("another list's item");
    EXPECT_EQ(children(key(2)), Items{b});
    // an item that still holds contents stays
    fill(b, movies({0}));
    // Just the failure is checked, not its code. What matters is that the item is still listed
    // afterwards.
    EXPECT_NE(avi_edit_DeleteListItem(editor_, 2, b), 0u);
    broken("not empty");
    EXPECT_EQ(children(key(2)), Items{b});
}

TEST_F(AviEditListItems, AContentMovesBetweenItemsToItsPlaceByCreationTime) {
    const qmf_AviEntryId x = make(0, at(10)), y = make(3, at(10));
    const avi_DateTime when = at(14);
    const avi_ListItemRef intoX[1] = {{0, x}}, intoY[1] = {{3, y}};
    // Movies 4, 1, 7 and 2 in turn fill an empty item, go in front, go to the end and go into the
    // middle, so each kind of place is tried.
    for (uint32_t n : {4u, 1u, 7u, 2u})
        ASSERT_EQ(avi_edit_MoveContentBetweenListItems(editor_, movies_[n], 0, nullptr, 1, intoX, &when), 0u) << n;
    EXPECT_EQ(members(x), movies({1, 2, 4, 7}));
    // The first count and array name the items to leave, the second pair the items to enter; here
    // the movie leaves x and enters y in one call.
    ASSERT_EQ(avi_edit_MoveContentBetweenListItems(editor_, movies_[2], 1, intoX, 1, intoY, &when), 0u);
    EXPECT_EQ(members(x), movies({1, 4, 7}));
    EXPECT_EQ(members(y), movies({2}));
    EXPECT_EQ(editor_->values.modifyTime, seconds(when));
    // in both at once, then out of both
    ASSERT_EQ(avi_edit_MoveContentBetweenListItems(editor_, movies_[5], 0, nullptr, 1, intoX, &when), 0u);
    ASSERT_EQ(avi_edit_MoveContentBetweenListItems(editor_, movies_[5], 0, nullptr, 1, intoY, &when), 0u);
    EXPECT_EQ(members(x), movies({1, 4, 5, 7}));
    EXPECT_EQ(members(y), movies({2, 5}));
    const avi_ListItemRef both[2] = {{0, x}, {3, y}};
    ASSERT_EQ(avi_edit_MoveContentBetweenListItems(editor_, movies_[5], 2, both, 0, nullptr, &when), 0u);
    EXPECT_EQ(members(x), movies({1, 4, 7}));
    EXPECT_EQ(members(y), movies({2}));
    editor_->values.modifyState = AVI_MODIFY_COMPLETE;
    const avi_ListItemRef ninth[1] = {{9, x}};
    EXPECT_EQ(avi_edit_MoveContentBetweenListItems(editor_, movies_[1], 0, nullptr, 1, ninth, &when), 4119u);
    // A count of 1 without an array is refused before anything is touched, as are type 9 and a
    // missing time.
    EXPECT_EQ(avi_edit_MoveContentBetweenListItems(editor_, movies_[1], 1, nullptr, 0, nullptr, &when), 4119u);
    EXPECT_EQ(avi_edit_MoveContentBetweenListItems(editor_, movies_[1], 0, nullptr, 1, intoX, nullptr), 4119u);
    unchanged("refused");
    // Movie 1 is in x alone while the call names x and y. The edit fails, and the last check of x
    // shows that the movie was not taken out of it either.
    EXPECT_EQ(avi_edit_MoveContentBetweenListItems(editor_, movies_[1], 2, both, 0, nullptr, &when), 4114u);
    broken("in fewer items than it leaves");
    // x is an item of type 0, named here as type 1.
    const avi_ListItemRef wrong[1] = {{1, x}};
    EXPECT_EQ(avi_edit_MoveContentBetweenListItems(editor_, movies_[3], 0, nullptr, 1, wrong, &when), 4114u);
    broken("an item of another list");
    EXPECT_EQ(members(x), movies({1, 4, 7}));
}

TEST_F(AviEditListItems, ASplitMovesTheNewestMembersIntoEachLaterRowsNewItems) {
    const avi_DateTime when = at(15), rows[3] = {at(10), at(11), at(12)};
    // one item of ten members into two rows of 6 and 4
    const qmf_AviEntryId ten = make(0, at(10));
    fill(ten, movies({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    const avi_ListItemRef one[1] = {{0, ten}};
    const uint32_t six[1] = {6};
    // Filled row by row, with one place for each list in a row: position = row * lists + list. The
    // second split has 3 lists and 3 rows and so needs all 9 places, and table[7] is row 2 of list
    // 1.
    qmf_AviEntryId table[9] = {};
    // Row 0 keeps the first 6 of the ten members and the existing item; the 4 left over go to a
    // new item with the date of rows[1].
    ASSERT_EQ(avi_edit_SplitListItems(editor_, 1, one, 2, six, rows, &when, table), 0u);
    EXPECT_EQ(table[0], ten);
    ASSERT_NE(table[1], 0u);
    EXPECT_EQ(members(ten), movies({0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(members(table[1]), movies({6, 7, 8, 9})) << "in their order";
    EXPECT_EQ(children(key(0)), (Items{ten, table[1]}));
    avi_DateTime read{};
    ASSERT_EQ(avi_edit_GetCollectionFolderTime(editor_, 0, table[1], &read), 0u);
    EXPECT_EQ(read.hour, 11u) << "the row's date";
    uint32_t timeB = 0;
    ASSERT_EQ(avi_sdk_GetFolderModificationTime(&owner_, ten, &timeB), 0u);
    EXPECT_EQ(timeB, seconds(when));
    EXPECT_EQ(editor_->values.modifyTime, seconds(when));
    // two lists, one new, into three rows of 2, 3 and 4 members in all: the newest across both
    const qmf_AviEntryId odd = make(4, at(10));
    fill(odd, movies({1, 3}));
    const qmf_AviEntryId even = make(5, at(10));
    fill(even, movies({0, 2, 4, 6}));
    // Item 0 stands for a list that has no item yet. Such a list gets new items for the later rows
    // but none for row 0.
    const avi_ListItemRef two[3] = {{4, odd}, {5, even}, {8, 0}};
    // The numbers act as running totals over both lists. In creation order the members are 0, 1,
    // 2, 3, 4, 6: row 0 ends after 2 of them (0, 1), row 1 after 3 (2), and row 2 takes the rest
    // (3, 4, 6). Each movie stays within its own list.
    const uint32_t counts[2] = {2, 3};
    ASSERT_EQ(avi_edit_SplitListItems(editor_, 3, two, 3, counts, rows, &when, table), 0u);
    EXPECT_EQ(table[0], odd);
    EXPECT_EQ(table[1], even);
    EXPECT_EQ(table[2], 0u) << "a new list has no first row's item";
    EXPECT_EQ(members(odd), movies({1}));
    EXPECT_EQ(members(even), movies({0}));
    // Movie 2, the one member of row 1, belongs to the other list. The item is made all the same
    // and stays empty.
    EXPECT_EQ(members(table[3]), Items{}) << "row 2 of the first list";
    EXPECT_EQ(members(table[4]), movies({2}));
    EXPECT_EQ(members(table[6]), movies({3}));
    EXPECT_EQ(members(table[7]), movies({4, 6}));
    EXPECT_EQ(members(table[8]), Items{});
    EXPECT_NE(key(8), 0u) << "the new list's key made";
    // Type 8 gets an item for row 1 and one for row 2, though it had no members to share out.
    EXPECT_EQ(children(key(8)).size(), 2u);
    // refusals
    editor_->values.modifyState = AVI_MODIFY_COMPLETE;
    const avi_ListItemRef ninth[1] = {{9, 0}};
    EXPECT_EQ(avi_edit_SplitListItems(editor_, 1, ninth, 2, six, rows, &when, table), 4119u);
    EXPECT_EQ(avi_edit_SplitListItems(editor_, 1, one, 2, nullptr, rows, &when, table), 4119u);
    EXPECT_EQ(avi_edit_SplitListItems(editor_, 1, one, 2, six, rows, &when, nullptr), 4119u);
    // The key is forgotten by the cache while the item stays in the index. Without a key the split
    // is refused up front and the editor is not broken. These clearings come last because key()
    // reads the same cache.
    avi_cache_ClearListKey(editor_->values.pEntryCache, 0);
    EXPECT_EQ(avi_edit_SplitListItems(editor_, 1, one, 2, six, rows, &when, table), 4119u) << "no key";
    avi_cache_ClearListRoot(editor_->values.pEntryCache);
    const avi_ListItemRef fresh[1] = {{2, 0}};
    EXPECT_EQ(avi_edit_SplitListItems(editor_, 1, fresh, 2, six, rows, &when, table), 4119u) << "no root";
    unchanged("refused");
}

}  // namespace edit_list_items_test
