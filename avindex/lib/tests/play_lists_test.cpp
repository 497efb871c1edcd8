// Play-list repair: an entry taken out of the bodies of the play lists that hold it, and
// the sub-items of a play list counted; the bodies built through the extension blocks.
#include <gtest/gtest.h>

#include <vector>

#include "avindex/lib/tests/avi_registrar_case.h"

namespace play_lists_test {

// Common creation time of the entries. The tests pass other times to the calls under test, so that
// a stamp they write can be told from this one.
constexpr uint32_t kT0 = 1000;

// Builds a small index with contents and a folder of play lists, and gives the tests helpers to
// fill and inspect a play list. Its contents are recorded twice: as item entries that link play
// list and content, and as sub-items in the play list's body, an extension entry with a header,
// segment lists and marks. The body counts as current while its header's stamp equals the play
// list's modification time. Many tests turn on that comparison: they build a body as current or
// stale, run one call and check both records.
class AviPlayLists : public AviRegistrarCase {
protected:
    // Entry 1 is the root. One folder below it holds the movies folder and the stills folder.
    // Parents are made before their children because each append names its parent by id.
    void SetUp() override {
        AviRegistrarCase::SetUp();
        qmf_AviEntryId top = 0;
        ASSERT_EQ(qmf_AviApi_AppendFolderEntry(index_, 1, kT0, kQmfAviHoldsFolders, 1, kQmfAviNoUserCode, 4, &top), 0u);
        ASSERT_EQ(qmf_AviApi_AppendFolderEntry(index_, top, kT0, kQmfAviHoldsMovies, 2, kQmfAviNoUserCode, 4, &folder_),
                  0u);
        ASSERT_EQ(qmf_AviApi_AppendFolderEntry(index_, top, kT0, kQmfAviHoldsStills, 3, kQmfAviNoUserCode, 4, &stills_),
                  0u);
        for (qmf_AviEntryId* c : {&x_, &y_})
            ASSERT_EQ(qmf_AviApi_AppendMovieContentEntrySimple(index_, folder_, kT0, kT0, kT0, 0, 0, kQmfAviNoUserCode,
                                                               1, c),
                      0u);
        // The play lists' folder of code 144 lies in the root's first play-list folder.
        qmf_AviEntryId base = 0;
        ASSERT_EQ(qmf_AviApi_AppendPlayListFolderEntry(index_, 1, kT0, kQmfAviHoldsPlayListFolders, kQmfAviNoUserCode,
                                                       4, &base),
                  0u);
        ASSERT_EQ(qmf_AviApi_AppendPlayListFolderEntry(index_, base, kT0, kQmfAviHoldsPlayListFolders,
                                                       kQmfAviNoUserCode, 4, &lists_),
                  0u);
        // The play lists made by play_list() go into this folder.
        ASSERT_EQ(qmf_AviApi_SetFolderCode(index_, lists_, 144), 0u);
    }
    // A play list holding the contents, with a body whose header is current or not.
    qmf_AviEntryId play_list(bool current, const std::vector<qmf_AviEntryId>& holds, qmf_AviEntryId* body) {
        // Appends the item entries first, then creates the body and stamps its header. It returns
        // the play list's id and hands out the body's id through the pointer, since the tests
        // inspect both.
        qmf_AviEntryId pl = 0;
        EXPECT_EQ(qmf_AviApi_AppendPlayListFolderEntry(index_, lists_, kT0, kQmfAviHoldsPlayListItems,
                                                       kQmfAviNoUserCode, 4, &pl),
                  0u);
        for (qmf_AviEntryId c : holds) EXPECT_EQ(qmf_AviApi_AppendPlayListItemEntry(index_, pl, kT0 + 5, c), 0u);
        // Read after the items are in, so the stamp matches the time the play list ends up with. A
        // stale body gets this time plus 1, which is enough to make the comparison fail.
        uint32_t modified = 0;
        EXPECT_EQ(qmf_AviApi_GetFolderModificationTime(index_, pl, &modified), 0u);
        EXPECT_EQ(qmf_AviApi_CreateExtensionEntry(index_, pl, kT0, kQmfAviNoUserCode, 8, body), 0u);
        const uint8_t g[16] = {};
        EXPECT_EQ(qmf_AviApi_CreateExtData205(index_, *body, current ? modified : modified + 1, 0, 13, 0, 0, 0, 0, g),
                  0u);
        qmf_AviExt205Section1 info{};
        info.e = 1000;  // the 64-bit total in d (high) and e (low)
        EXPECT_EQ(qmf_AviApi_SetExtData205Section1(index_, *body, &info), 0u);
        return pl;
    }
    // An item of a block list with sub-items {form, entry}.
    void item(qmf_AviEntryId body, uint16_t type, uint32_t p, uint32_t q,
              const std::vector<std::pair<uint8_t, qmf_AviEntryId>>& subItems) {
        qmf_AviSegmentEntry e{};
        e.enabled = 1;
        e.p[1] = p;
        e.q[1] = q;
        uint32_t id = 0, count = 0;
        ASSERT_EQ(qmf_AviApi_AppendSegmentEntryList(index_, body, type, 1, &e, &id), 0u);
        qmf_AviSegmentTable t{};
        uint32_t found = 0;
        ASSERT_EQ(qmf_AviApi_FindSegmentTable(index_, body, type, &found, &t), 0u);
        // Sub-items are addressed by the item's index, not by the id the append returned. The new
        // item is the last one, so its index is the table's count minus 1.
        count = t.entryCount;
        for (const auto& [form, ref] : subItems) {
            qmf_AviSegmentRecord r{};
            r.enabled = 1;
            r.a = form;
            r.b = ref;
            uint32_t rid = 0;
            // Lists 1 and 0x8001 hold sub-items of the first record type; the other lists used
            // here, 2 and 0x8002, hold the second.
            ASSERT_EQ(type == 1 || type == 0x8001
                          ? qmf_AviApi_AppendType1SegmentRecordList(index_, body, type, count - 1, 1, &r, &rid)
                          : qmf_AviApi_AppendType2SegmentRecordList(index_, body, type, count - 1, 1, &r, &rid),
                      0u);
        }
    }
    // Returns the {form, entry} pairs of item n of list 1. The record count comes from the item
    // itself, and an item without sub-items skips the second call.
    std::vector<std::pair<uint8_t, qmf_AviEntryId>> sub_items(qmf_AviEntryId body, uint32_t n) {
        qmf_AviSegmentEntry e{};
        EXPECT_EQ(qmf_AviApi_GetSegmentEntryList(index_, body, 1, n, 1, &e), 0u);
        std::vector<qmf_AviSegmentRecord> r(e.recordCount);
        if (!r.empty()) {
            EXPECT_EQ(qmf_AviApi_GetType1SegmentRecordList(index_, body, 1, n, 0, e.recordCount, r.data()), 0u);
        }
        std::vector<std::pair<uint8_t, qmf_AviEntryId>> out;
        for (const auto& x : r) out.emplace_back(x.a, x.b);
        return out;
    }
    // Counts a list's items in the body. A body that has no such list counts as 0, so a test need
    // not know whether the table exists.
    uint32_t items(qmf_AviEntryId body, uint16_t type) {
        qmf_AviSegmentTable t{};
        uint32_t found = 0;
        EXPECT_EQ(qmf_AviApi_FindSegmentTable(index_, body, type, &found, &t), 0u);
        return found != 0 ? t.entryCount : 0;
    }
    uint32_t stamp(qmf_AviEntryId body) {
        qmf_AviExt205Header h{};
        uint32_t found = 0;
        EXPECT_EQ(qmf_AviApi_GetExtData205Header(index_, body, &found, &h), 0u);
        return h.stamp;
    }
    // Gives the low 32 bits of the total. play_list() stores 1000 there, the base for what the
    // removal test expects.
    uint32_t info_total(qmf_AviEntryId body) {
        qmf_AviExt205Section1Info info{};
        uint32_t found = 0;
        EXPECT_EQ(qmf_AviApi_GetExtData205Section1(index_, body, &found, &info), 0u);
        return info.fields.e;
    }
    qmf_AviEntryId folder_ = 0, stills_ = 0, x_ = 0, y_ = 0, lists_ = 0;
};

TEST_F(AviPlayLists, AnEntryLeavesTheCurrentBodiesAndItsEmptiedItemsTheirTotal) {
    qmf_AviEntryId body = 0, stale = 0;
    // Removing x_ affects sub-items of form 0 only. Item 0 loses one of its two x_ references and
    // keeps {1, x_} and {0, y_}.
    const qmf_AviEntryId pl = play_list(true, {x_, y_}, &body);
    item(body, 1, 100, 5, {{0, x_}, {1, x_}, {0, y_}});  // keeps two sub-items
    item(body, 1, 300, 0, {{0, x_}, {0, x_}});           // goes: 300 off the total
    item(body, 1, 50, 0, {{0, y_}});
    play_list(false, {x_}, &stale);
    item(stale, 1, 10, 0, {{0, x_}});

    // Item 1 held nothing but x_, so it goes, and the former item 2 moves up to index 1. The total
    // drops by that item's 300, from 1000 to 700. Item 0 survives, so its 100 is not taken off.
    ASSERT_EQ(qmf_AviApi_RemoveFromPlayListsChecked(index_, x_, 777), 0u);
    EXPECT_EQ(items(body, 1), 2u);
    EXPECT_EQ(sub_items(body, 0), (std::vector<std::pair<uint8_t, qmf_AviEntryId>>{{1, x_}, {0, y_}}));
    EXPECT_EQ(sub_items(body, 1), (std::vector<std::pair<uint8_t, qmf_AviEntryId>>{{0, y_}}));
    EXPECT_EQ(info_total(body), 700u);
    EXPECT_EQ(stamp(body), 777u);
    uint32_t listed = 0;
    EXPECT_EQ(qmf_AviApi_GetPlayListItemEntryCount(index_, pl, &listed), 0u);
    EXPECT_EQ(listed, 2u) << "the play list still lists it: the caller takes it out";
    // A body whose header is not current is left as it was.
    EXPECT_EQ(items(stale, 1), 1u);
    EXPECT_NE(stamp(stale), 777u);

    // The body now carries the removal's stamp, no longer the play list's modification
    // time: a second removal passes it over. A folder is in no play list: the index's 16389
    // comes back.
    ASSERT_EQ(qmf_AviApi_RemoveFromPlayLists(index_, y_, 778), 0u);
    EXPECT_EQ(items(body, 1), 2u);
    EXPECT_EQ(stamp(body), 777u);
    EXPECT_EQ(qmf_AviApi_RemoveFromPlayLists(index_, folder_, 779), QMF_AVI_ERR_ENTRY_TYPE);
    EXPECT_EQ(qmf_AviApi_RemoveFromPlayLists(nullptr, x_, 1), QMF_AVI_ERR_NULL_OBJECT);
}

TEST_F(AviPlayLists, TheSubItemsOfTheSecondFormAreCountedFromTheirPreferredList) {
    qmf_AviEntryId body = 0, bare = 0;
    const qmf_AviEntryId pl = play_list(true, {x_}, &body);
    uint32_t total = 9;
    EXPECT_EQ(qmf_AviApi_CountPlayListSubItems(index_, pl, &total), 0u);
    EXPECT_EQ(total, 0u) << "neither list";
    // One item with three sub-items in list 2: the answer is the number of sub-items, not of
    // items, and y_ counts like x_.
    item(body, 2, 0, 0, {{0, x_}, {0, x_}, {0, y_}});
    EXPECT_EQ(qmf_AviApi_CountPlayListSubItems(index_, pl, &total), 0u);
    EXPECT_EQ(total, 3u);
    // List 0x8002 now holds 1 + 2 = 3 sub-items in two items. Adding up both lists would give 6.
    item(body, 0x8002, 0, 0, {{0, x_}});
    item(body, 0x8002, 0, 0, {{0, y_}, {0, y_}});
    EXPECT_EQ(qmf_AviApi_CountPlayListSubItems(index_, pl, &total), 0u);
    EXPECT_EQ(total, 3u) << "list 32770 only";

    ASSERT_EQ(qmf_AviApi_AppendPlayListFolderEntry(index_, lists_, kT0, kQmfAviHoldsPlayListItems, kQmfAviNoUserCode,
                                                   4, &bare),
              0u);
    // The result tells what was wrong with the id: a play list without a body, a folder that holds
    // play lists instead of items, or a content, which is no folder at all.
    EXPECT_EQ(qmf_AviApi_CountPlayListSubItems(index_, bare, &total), QMF_AVI_ERR_NOT_USABLE) << "no body";
    EXPECT_EQ(qmf_AviApi_CountPlayListSubItems(index_, lists_, &total), QMF_AVI_ERR_PARENT_KIND);
    EXPECT_EQ(qmf_AviApi_CountPlayListSubItems(index_, x_, &total), QMF_AVI_ERR_ENTRY_TYPE);
    EXPECT_EQ(qmf_AviApi_CountPlayListSubItems(index_, pl, nullptr), QMF_AVI_ERR_BAD_ARGUMENT);
    EXPECT_EQ(qmf_AviApi_CountPlayListSubItems(nullptr, pl, &total), QMF_AVI_ERR_NULL_OBJECT);
}

TEST_F(AviPlayLists, APlayListIsClearedFromTheFrontAndItsBodyReset) {
    qmf_AviEntryId body = 0, clip = 0;
    // The still content gets 8 blocks, so that the shrinking to the reserve of 2 passed to
    // ClearPlayList can be seen in its block count.
    ASSERT_EQ(qmf_AviApi_AppendStillContentEntry(index_, stills_, kT0, 3, kT0, kT0, 0, 0, kQmfAviNoUserCode, 8, &clip),
              0u);
    const qmf_AviEntryId pl = play_list(true, {x_, clip, y_}, &body);
    ASSERT_EQ(qmf_AviApi_ClearPlayList(index_, pl, 2000, 2, 0), 0u);
    uint32_t n = 9, blocks = 0, found = 1;
    EXPECT_EQ(qmf_AviApi_GetPlayListItemEntryCount(index_, pl, &n), 0u);
    EXPECT_EQ(n, 0u);
    // The link has two sides: the play list lists its items, and a content lists the play lists it
    // is in. Clearing has to undo both.
    EXPECT_EQ(qmf_AviApi_GetPlayListFolderEntryCount(index_, clip, &n), 0u);
    EXPECT_EQ(n, 0u) << "the clip's side goes too";
    EXPECT_EQ(qmf_AviApi_GetEntryBlockCount(index_, clip, &blocks), 0u);
    EXPECT_LE(blocks, 2u) << "a still content is shrunk to the first reserve";
    qmf_AviExt205Header h{};
    EXPECT_EQ(qmf_AviApi_GetExtData205Header(index_, body, &found, &h), 0u);
    EXPECT_EQ(found, 0u) << "the body's block is reset";
    // The play list is empty by now, and clearing it again succeeds.
    EXPECT_EQ(qmf_AviApi_ClearPlayListItems(index_, pl, 2001, 0, 0), 0u) << "nothing to remove";
    EXPECT_EQ(qmf_AviApi_ClearPlayList(index_, x_, 1, 0, 0), QMF_AVI_ERR_ENTRY_TYPE);
}

TEST_F(AviPlayLists, AContentsReferenceTimesStayInPositionOrderWhileTheRecordIsCurrent) {
    uint32_t flag = 9, ok = 9, used = 9;
    EXPECT_EQ(qmf_AviApi_IsContentRefCurrent(index_, x_, &flag), 0u);
    EXPECT_EQ(flag, 0u) << "no member";
    // The call takes a limit of entries and a value that the stored ones must share. With no
    // record yet, ok is 1 because a first time may be added, and used is 0.
    EXPECT_EQ(qmf_AviApi_CheckContentRef(index_, x_, 5, 7, &ok, &used), 0u);
    EXPECT_TRUE(ok == 1 && used == 0);
    // Sets a single byte of the position, and marks the record with extra so that two records at
    // the same position can be told apart.
    auto at = [](uint8_t p, uint32_t extra) {
        qmf_AviContentTimeRecord t{};
        t.position[4] = p;
        t.extra = extra;
        return t;
    };
    // Added as 10, 30, 20 to force an insertion in the middle. The second 20, with extra 9, has to
    // go behind the first, which gives (10, 1), (20, 2), (20, 9), (30, 3).
    for (auto t : {at(10, 1), at(30, 3), at(20, 2)}) ASSERT_EQ(qmf_AviApi_AddContentRefTime(index_, x_, kT0, 7, &t), 0u);
    const auto t20 = at(20, 9);
    ASSERT_EQ(qmf_AviApi_AddContentRefTime(index_, x_, kT0, 7, &t20), 0u);  // after the 20 already there
    qmf_AviEntryId member = 0;
    // The content had no extension entry before. The first added time created this one, and the id
    // is kept to look at the same entry again after the restart.
    ASSERT_EQ(qmf_AviApi_GetExtensionEntryList(index_, x_, 0, 1, &member), 0u);
    qmf_AviExt203Record r[4]{};
    ASSERT_EQ(qmf_AviApi_GetExtData203Records(index_, member, 0, 4, r), 0u);
    const uint32_t want[4][2] = {{10, 1}, {20, 2}, {20, 9}, {30, 3}};
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(r[i].r1[4] == want[i][0] && r[i].r2 == want[i][1]) << i;
    EXPECT_EQ(qmf_AviApi_IsContentRefCurrent(index_, x_, &flag), 0u);
    EXPECT_EQ(flag, 1u);
    // Four times are stored. With limit 5 there is room for one more; with limit 4 there is none.
    EXPECT_EQ(qmf_AviApi_CheckContentRef(index_, x_, 5, 7, &ok, &used), 0u);
    EXPECT_TRUE(ok == 1 && used == 1);
    EXPECT_EQ(qmf_AviApi_CheckContentRef(index_, x_, 4, 7, &ok, &used), 0u);
    EXPECT_TRUE(ok == 0 && used == 1) << "four entries reach the limit";
    EXPECT_EQ(qmf_AviApi_CheckContentRef(index_, x_, 5, 8, &ok, &used), 0u);
    EXPECT_TRUE(ok == 0 && used == 1) << "another value";
    const auto t1 = at(1, 1);
    // A current record accepts one value for all its times. It was started with 7, so adding with
    // 8 is refused instead of mixing the two.
    EXPECT_EQ(qmf_AviApi_AddContentRefTime(index_, x_, kT0, 8, &t1), QMF_AVI_ERR_NOT_USABLE);
    // Once the content is modified the record is stale: the next time starts it anew.
    ASSERT_EQ(qmf_AviApi_SetContentModificationTime(index_, x_, kT0 + 50), 0u);
    EXPECT_EQ(qmf_AviApi_IsContentRefCurrent(index_, x_, &flag), 0u);
    EXPECT_EQ(flag, 0u);
    ASSERT_EQ(qmf_AviApi_AddContentRefTime(index_, x_, kT0, 8, &t1), 0u);
    qmf_AviExt203Header h{};
    uint32_t found = 0;
    ASSERT_EQ(qmf_AviApi_GetExtData203Header(index_, member, &found, &h), 0u);
    // The four old times are gone and one new one is there, in the same extension entry. The stamp
    // is the content's modification time, kT0 + 50, not the kT0 passed to the call.
    EXPECT_TRUE(h.recordCount == 1 && h.valueB == 8 && h.stamp == kT0 + 50 && h.version == kQmfAviRefRecordKind);
}

TEST_F(AviPlayLists, AnEntryGetsItsFollowerEverywhereOnceAndLeavesThePlayListsWhenDeep) {
    qmf_AviEntryId body = 0, z = 0, other = 0, plain = 0;
    ASSERT_EQ(qmf_AviApi_AppendMovieContentEntrySimple(index_, folder_, kT0, kT0, kT0, 0, 0, kQmfAviNoUserCode, 1, &z),
              0u);
    ASSERT_EQ(qmf_AviApi_AppendMovieContentEntrySimple(index_, folder_, kT0, kT0, kT0, 0, 0, kQmfAviNoUserCode, 1,
                                                       &other),
              0u);
    // x_ stands here twice: once with y_ behind it already and once with another entry behind it,
    // which are the two cases the insertion has to tell apart.
    const qmf_AviEntryId pl = play_list(true, {x_, y_, x_, other}, &body);
    // A play-list folder outside the folder of code 144 is an ordinary container.
    ASSERT_EQ(qmf_AviApi_AppendPlayListFolderEntry(index_, lists_, kT0, kQmfAviHoldsPlayListItems, kQmfAviNoUserCode,
                                                   4, &plain),
              0u);
    ASSERT_EQ(qmf_AviApi_AppendPlayListItemEntry(index_, plain, kT0, x_), 0u);
    ASSERT_EQ(qmf_AviApi_AppendPlayListItemEntry(index_, plain, kT0, y_), 0u);
    // Hides the fixture's items() inside this test. This one returns the item entries a play list
    // links to, not the number of items in a body.
    auto items = [&](qmf_AviEntryId f) {
        uint32_t n = 0;
        EXPECT_EQ(qmf_AviApi_GetPlayListItemEntryCount(index_, f, &n), 0u);
        std::vector<qmf_AviEntryId> ids(n);
        if (n != 0) { EXPECT_EQ(qmf_AviApi_GetPlayListItemEntryList(index_, f, 0, n, ids.data()), 0u); }
        return ids;
    };
    // The walk reaches the containers and their contents only through the five functions passed
    // in: two to find the folders of x_, two to read a folder's items and one to insert.
    ASSERT_EQ(qmf_AviApi_InsertAfterEverywhere(index_, x_, y_, qmf_AviApi_GetPlayListFolderEntryCount,
                                               qmf_AviApi_GetPlayListFolderEntryList,
                                               qmf_AviApi_GetPlayListItemEntryCount,
                                               qmf_AviApi_GetPlayListItemEntryList,
                                               qmf_AviApi_InsertPlayListItemEntry, 3000, 0),
              0u);
    // The first x_ has y_ behind it and stays as it is; the second gets a new y_ before other. The
    // other folder already reads x_, y_ and does not change.
    EXPECT_EQ(items(pl), (std::vector<qmf_AviEntryId>{x_, y_, x_, y_, other})) << "y follows x once";
    EXPECT_EQ(items(plain), (std::vector<qmf_AviEntryId>{x_, y_}));

    // Deep: the play lists are passed over, and the entry then leaves their items.
    ASSERT_EQ(qmf_AviApi_InsertAfterEverywhere(index_, x_, z, qmf_AviApi_GetPlayListFolderEntryCount,
                                               qmf_AviApi_GetPlayListFolderEntryList,
                                               qmf_AviApi_GetPlayListItemEntryCount,
                                               qmf_AviApi_GetPlayListItemEntryList,
                                               qmf_AviApi_InsertPlayListItemEntry, 3001, 1),
              0u);
    EXPECT_EQ(items(pl), (std::vector<qmf_AviEntryId>{y_, y_, other}));
    EXPECT_EQ(items(plain), (std::vector<qmf_AviEntryId>{y_}));
    uint32_t n = 9;
    EXPECT_EQ(qmf_AviApi_GetPlayListFolderEntryCount(index_, x_, &n), 0u);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(qmf_AviApi_InsertAfterEverywhere(index_, x_, z, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0),
              QMF_AVI_ERR_BAD_ARGUMENT);
}

TEST_F(AviPlayLists, AStateIsReadFromTheBodysHeaderAndInfo) {
    qmf_AviEntryId body = 0, bare = 0;
    const qmf_AviEntryId pl = play_list(true, {x_}, &body);
    uint32_t items = 9, header = 9, current = 9;
    qmf_AviPlayListStateRecord st{};
    ASSERT_EQ(qmf_AviApi_GetPlayListState(index_, pl, &items, &header, &current, &st), 0u);
    EXPECT_TRUE(items == 1 && header == 1 && current == 1);
    EXPECT_EQ(st.info.e, 1000u);
    // Moves the play list's time without touching the body. The header is still found, but it
    // counts as out of date.
    ASSERT_EQ(qmf_AviApi_SetFolderModificationTime(index_, pl, kT0 + 99), 0u);
    ASSERT_EQ(qmf_AviApi_GetPlayListState(index_, pl, &items, &header, &current, &st), 0u);
    EXPECT_EQ(current, 0u) << "the header no longer carries the modification time";
    ASSERT_EQ(qmf_AviApi_AppendPlayListFolderEntry(index_, lists_, kT0, kQmfAviHoldsPlayListItems, kQmfAviNoUserCode,
                                                   4, &bare),
              0u);
    // A play list without a body is a valid answer here, with header 0. CountPlayListSubItems
    // refuses the same situation with an error.
    ASSERT_EQ(qmf_AviApi_GetPlayListState(index_, bare, &items, &header, &current, &st), 0u);
    EXPECT_TRUE(items == 0 && header == 0);
    EXPECT_EQ(qmf_AviApi_GetPlayListState(index_, x_, &items, &header, &current, &st), QMF_AVI_ERR_ENTRY_TYPE);
}


TEST_F(AviPlayLists, SecondFormSubItemsAppendedAreReadBackByTheirNumberAcrossItems) {
    qmf_AviEntryId body = 0;
    const qmf_AviEntryId pl = play_list(true, {x_}, &body);
    uint32_t id = 0, total = 0;
    // Each pair becomes an item of its own in list 0x8002, with a single sub-item. That is why the
    // second pair is read below as record 0 of item 1.
    for (const qmf_AviPlayListPair p : {qmf_AviPlayListPair{11, 21}, qmf_AviPlayListPair{12, 22}})
        ASSERT_EQ(qmf_AviApi_AppendPlayListSubItem(index_, pl, &p, &id), 0u);
    item(body, 0x8002, 0, 0, {{0, x_}});  // not of the repairer's form: its first value reads 0
    ASSERT_EQ(qmf_AviApi_CountPlayListSubItems(index_, pl, &total), 0u);
    EXPECT_EQ(total, 3u);
    qmf_AviSegmentRecord r{};
    ASSERT_EQ(qmf_AviApi_GetType2SegmentRecordList(index_, body, 0x8002, 1, 0, 1, &r), 0u);
    // Besides the pair's second value in b, the append fills in fixed values. They are checked
    // field by field because reading the pair back would not show a change in them.
    EXPECT_TRUE(r.a == 2 && r.b == 22 && r.c == 5 && r.q == 256 && r.e[0] == 0xFF && r.f[4] == 0xFF);
    struct Case {
        uint32_t n, first, second;
    } cases[] = {{0, 11, 21}, {1, 12, 22}, {2, 0, x_}, {3, 0, 0}, {100, 0, 0}};
    for (const Case& c : cases) {
        qmf_AviPlayListPair got{9, 9};
        ASSERT_EQ(qmf_AviApi_GetPlayListSubItem(index_, pl, c.n, &got), 0u) << c.n;
        EXPECT_TRUE(got.first == c.first && got.second == c.second) << c.n << ": " << got.first << " " << got.second;
    }
    // An item that is not valid ends the search with 13.
    ASSERT_EQ(qmf_AviApi_SetSegmentEntryFlag(index_, body, 0x8002, 0, 0), 0u);  // 0 disables
    qmf_AviSegmentEntry e{};
    ASSERT_EQ(qmf_AviApi_GetSegmentEntryList(index_, body, 0x8002, 0, 1, &e), 0u);
    ASSERT_EQ(e.enabled, 0u);
    qmf_AviPlayListPair got{};
    // Sub-item 1 lies in item 1, which is still enabled. The search fails because it has to count
    // its way through the disabled item 0 first.
    EXPECT_EQ(qmf_AviApi_GetPlayListSubItem(index_, pl, 1, &got), QMF_AVI_ERR_NOT_USABLE);
    EXPECT_EQ(qmf_AviApi_GetPlayListSubItem(index_, x_, 0, &got), QMF_AVI_ERR_ENTRY_TYPE);
    EXPECT_EQ(qmf_AviApi_AppendPlayListSubItem(index_, pl, nullptr, &id), QMF_AVI_ERR_BAD_ARGUMENT);
    EXPECT_EQ(qmf_AviApi_AppendPlayListSubItem(nullptr, pl, &got, &id), QMF_AVI_ERR_NULL_OBJECT);
}

TEST_F(AviPlayLists, MarksOfEachGroupAreStoredWithTheirFlagsAndComeBackAsTheyWent) {
    qmf_AviEntryId body = 0;
    const qmf_AviEntryId pl = play_list(true, {x_}, &body);
    // Fills the seven detail bytes with 0xA0 to 0xA6, so that the number of bytes a kind really
    // stores can be read off the result.
    auto mark = [](uint32_t kind, uint32_t f8, uint32_t f12, uint32_t f16, uint32_t f20, uint32_t f24) {
        qmf_AviPlayListMark m{};
        m.kind = kind;
        m.f8 = f8;
        m.f12 = f12;
        m.f16 = f16;
        m.f20 = f20;
        m.f24 = f24;
        for (uint8_t i = 0; i < 7; ++i) m.detail[i] = static_cast<uint8_t>(0xA0 + i);
        return m;
    };
    // Each case pairs a mark with the flags byte it must be stored as and with what must be read
    // back. The two marks can differ, because not every kind has room for all fields.
    struct Case {
        qmf_AviPlayListMark in;
        uint8_t flagsAt, flags;  // the stored flags byte and where the mark keeps it
        qmf_AviPlayListMark out;  // f8 .. f24 and the detail bytes read back
        // In the four kinds whose flags lie at byte 4, bits 1 and 16 are inverted: they are set
        // when f12 and f24 are 0. Kind 805306369 has both at 0 and stores 1 | 2 | 16; 805306370
        // has both at 1 and stores 0. Some fields come back fixed: 805306369 returns f20 as 1
        // although 0 went in, and 805371905 returns f16 as 0 although it was 1.
        int detail;
    } cases[] = {
        {mark(1, 0, 0, 1, 0, 0), 0, 17, mark(1, 0, 0, 1, 0, 0), 3},
        {mark(101, 1, 0, 1, 1, 0), 0, 0, mark(101, 1, 0, 1, 1, 0), 3},
        {mark(268500994u, 0, 1, 0, 0, 0), 0, 0, mark(268500994u, 1, 0, 1, 1, 0), 3},
        {mark(805306369u, 777, 0, 1, 0, 0), 4, 1 | 2 | 16, mark(805306369u, 777, 0, 1, 1, 0), 3},
        {mark(805306370u, 5, 1, 0, 1, 1), 4, 0, mark(805306370u, 5, 1, 0, 1, 1), 3},
        {mark(805371905u, 9, 1, 1, 0, 1), 4, 2, mark(805371905u, 9, 1, 0, 0, 1), 7},
        {mark(805371906u, 9, 0, 0, 1, 0), 4, 1 | 16, mark(805371906u, 9, 0, 0, 1, 0), 7},
    };
    std::vector<uint32_t> ids;
    for (const Case& c : cases) {
        uint32_t id = 0;
        ASSERT_EQ(qmf_AviApi_AddPlayListMark(index_, pl, &c.in, &id), 0u) << c.in.kind;
        ids.push_back(id);
    }
    std::vector<qmf_AviMark> stored(ids.size());
    // The stored marks come in the order they were added, which lets stored[i] be compared with
    // cases[i].
    ASSERT_EQ(qmf_AviApi_GetMarkList(index_, body, 0, static_cast<uint32_t>(stored.size()), stored.data()), 0u);
    for (size_t i = 0; i < ids.size(); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(stored[i].data[c.flagsAt], c.flags) << c.in.kind;
        qmf_AviPlayListMark a{}, b{};
        // An id of 0 asks for no mark, so b has to come back with value 0.
        ASSERT_EQ(qmf_AviApi_GetPlayListMarks(index_, pl, ids[i], 0, &a, &b), 0u);
        EXPECT_TRUE(a.value == ids[i] && a.kind == c.in.kind && b.value == 0) << c.in.kind;
        const qmf_AviPlayListMark& w = c.out;
        EXPECT_TRUE(a.f8 == w.f8 && a.f12 == w.f12 && a.f16 == w.f16 && a.f20 == w.f20 && a.f24 == w.f24)
            << c.in.kind << ": " << a.f8 << a.f12 << a.f16 << a.f20 << a.f24;
        // The last two kinds keep all seven detail bytes and the others three. Bytes that are not
        // kept must read as 0.
        for (int k = 0; k < 7; ++k) EXPECT_EQ(a.detail[k], k < c.detail ? 0xA0 + k : 0) << c.in.kind << " " << k;
    }
    // Two at once, the same one twice, none.
    qmf_AviPlayListMark a{}, b{};
    // The results follow the order of the arguments, not the order in which the marks are stored:
    // ids[5] was added after ids[1].
    ASSERT_EQ(qmf_AviApi_GetPlayListMarks(index_, pl, ids[5], ids[1], &a, &b), 0u);
    EXPECT_TRUE(a.value == ids[5] && a.kind == 805371905u && b.value == ids[1] && b.kind == 101);
    ASSERT_EQ(qmf_AviApi_GetPlayListMarks(index_, pl, ids[3], ids[3], &a, &b), 0u);
    EXPECT_TRUE(a.value == ids[3] && b.value == ids[3] && b.f8 == 777);
    ASSERT_EQ(qmf_AviApi_GetPlayListMarks(index_, pl, 0, ids[2], &a, &b), 0u);
    EXPECT_TRUE(a.value == 0 && b.value == ids[2]);
    ASSERT_EQ(qmf_AviApi_GetPlayListMarks(index_, pl, 0, 0, &a, &b), 0u);
    EXPECT_TRUE(a.value == 0 && b.value == 0);
    ASSERT_EQ(qmf_AviApi_GetPlayListMarks(index_, pl, 999, 0, &a, &b), 0u);
    EXPECT_EQ(a.value, 0u) << "no mark of that id";
    // Kind 7 belongs to none of the groups in the table above and is refused instead of being
    // stored with a guessed layout.
    const qmf_AviPlayListMark odd = mark(7, 0, 0, 0, 0, 0);
    uint32_t id = 0;
    EXPECT_EQ(qmf_AviApi_AddPlayListMark(index_, pl, &odd, &id), QMF_AVI_ERR_BAD_ARGUMENT);
    EXPECT_EQ(qmf_AviApi_AddPlayListMark(index_, x_, &cases[0].in, &id), QMF_AVI_ERR_ENTRY_TYPE);
}

TEST_F(AviPlayLists, AContentSetIntoAPlayListIsItsItemAndItsSubItemNamesIt) {
    qmf_AviEntryId body = 0;
    const qmf_AviEntryId pl = play_list(true, {}, &body);
    // Start and end are byte strings with the high byte first: start[4] = 0x10 is 16 and end[3] =
    // 0x01 is 256. The sub-item stores their difference, 0x100 - 0x10 = 0xF0. The second call sets
    // start to 0 and gets 0x100.
    qmf_AviPlayListDescription d{};
    d.item.enabled = 1;
    d.item.p[1] = 40;
    d.start[4] = 0x10;
    d.end[3] = 0x01;  // 0x100
    uint32_t id = 0;
    // One call does both halves: it appends x_ to the play list's item entries and adds an item to
    // body list 1 whose sub-item names x_.
    ASSERT_EQ(qmf_AviApi_SetPlayListContent(index_, pl, x_, 4000, &d, &id), 0u);
    d.start[4] = 0;
    ASSERT_EQ(qmf_AviApi_SetPlayListContent(index_, pl, y_, 4001, &d, &id), 0u);
    EXPECT_EQ(stamp(body), 4001u) << "the body carries the last time";
    EXPECT_EQ(items(body, 1), 2u);
    qmf_AviPlayListItemDetail r{};
    ASSERT_EQ(qmf_AviApi_GetPlayListItemDetail(index_, pl, 0, &r), 0u);
    EXPECT_EQ(r.entry, x_);
    EXPECT_TRUE(r.item.p[1] == 40 && r.subItem.b == x_ && r.subItem.g[1] == 0xF0 && r.subItem.q == 256);
    ASSERT_EQ(qmf_AviApi_GetPlayListItemDetail(index_, pl, 1, &r), 0u);
    EXPECT_TRUE(r.entry == y_ && r.subItem.g[1] == 0x100);
    // A number past the end succeeds, and entry 0 tells that nothing is there.
    ASSERT_EQ(qmf_AviApi_GetPlayListItemDetail(index_, pl, 2, &r), 0u);
    EXPECT_EQ(r.entry, 0u) << "no such sub-item";
    // A sub-item that names another entry than the play list's item n reads as none.
    item(body, 1, 0, 0, {{0, y_}});
    ASSERT_EQ(qmf_AviApi_AppendPlayListItemEntry(index_, pl, 4002, x_), 0u);
    ASSERT_EQ(qmf_AviApi_GetPlayListItemDetail(index_, pl, 2, &r), 0u);
    EXPECT_TRUE(r.entry == 0 && r.subItem.b == y_);
    // The removal then finds the content's sub-item in the current body.
    ASSERT_EQ(qmf_AviApi_SetFolderModificationTime(index_, pl, 4001), 0u);
    ASSERT_EQ(qmf_AviApi_RemoveFromPlayLists(index_, x_, 4001), 0u);
    EXPECT_EQ(items(body, 1), 2u);
    EXPECT_EQ(qmf_AviApi_SetPlayListContent(index_, pl, x_, 1, nullptr, &id), QMF_AVI_ERR_BAD_ARGUMENT);
}

TEST_F(AviPlayLists, AStateWrittenStampsTheHeaderAndKeepsTheBodysMarksAndItems) {
    qmf_AviEntryId body = 0;
    // Starts from a header that is not current, so current == 1 further down can only come from
    // the state being written.
    const qmf_AviEntryId pl = play_list(false, {x_}, &body);
    item(body, 1, 0, 0, {{0, x_}});
    const qmf_AviPlayListMark m{0, 1, 1, 0, 1, 1, 0, {1, 2, 3}};
    uint32_t id = 0;
    // The mark and the item are stored before the state, to show that writing it does not build
    // the body anew.
    ASSERT_EQ(qmf_AviApi_AddPlayListMark(index_, pl, &m, &id), 0u);
    qmf_AviPlayListStateRecord st{};
    st.value = 55;
    st.valueC = 1;
    // 300 does not fit into one byte, and valueG[15] below is the far end of its array, so a field
    // stored too short would show.
    st.valueE = 300;
    st.valueG[15] = 9;
    st.info.a = 3;
    st.info.e = 1234;
    st.info.j = 7;
    ASSERT_EQ(qmf_AviApi_SetPlayListState(index_, pl, &st), 0u);
    uint32_t has = 0, header = 0, current = 0;
    qmf_AviPlayListStateRecord back{};
    ASSERT_EQ(qmf_AviApi_GetPlayListState(index_, pl, &has, &header, &current, &back), 0u);
    EXPECT_TRUE(header == 1 && current == 1);
    EXPECT_TRUE(back.value == 55 && back.valueC == 1 && back.valueE == 300 && back.valueG[15] == 9);
    EXPECT_TRUE(back.info.a == 3 && back.info.e == 1234 && back.info.j == 7);
    EXPECT_EQ(items(body, 1), 1u);
    qmf_AviPlayListMark a{}, b{};
    ASSERT_EQ(qmf_AviApi_GetPlayListMarks(index_, pl, id, 0, &a, &b), 0u);
    EXPECT_EQ(a.value, id);
    // A body without a header gets one with its sections.
    ASSERT_EQ(qmf_AviApi_DeleteExtData205(index_, body), 0u);
    ASSERT_EQ(qmf_AviApi_SetPlayListState(index_, pl, &st), 0u);
    ASSERT_EQ(qmf_AviApi_GetPlayListState(index_, pl, &has, &header, &current, &back), 0u);
    EXPECT_TRUE(header == 1 && current == 1 && back.info.e == 1234);
    EXPECT_EQ(qmf_AviApi_SetPlayListState(index_, pl, nullptr), QMF_AVI_ERR_BAD_ARGUMENT);
}

}  // namespace play_lists_test
