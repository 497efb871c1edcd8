// The deletion of contents through the editor, on a sandbox index: a content's date folder
// and the cache's newest entries, its groups, play lists and parts, an AVCHD clip's MPLS
// entries and marks; the batches by entry, by number from either end and by id, with the
// watched positions they keep valid.
#include <cstring>
#include <deque>
#include <vector>

#include "avindex/agent/tests/avi_content_case.h"

namespace edit_remove_test {

class AviEditRemove : public AviContentCase {
protected:
    const avi_DateTime now_{540, 2009, 3, 7, 9, 0, 0};
    uint32_t nowSeconds() {
        uint32_t s = 0;
        EXPECT_EQ(avi_lib_LocalDateTimeToSec(&now_, &s), 0u);
        return s;
    }
    avi_EntryCache* cache() { return editor_->values.pEntryCache; }
    bool exists(qmf_AviEntryId entry) {
        uint32_t valid = 0;
        uint8_t type = 0;
        return avi_sdk_GetEntryInfo(&owner_, entry, &valid, &type) == 0 && valid != 0;
    }
    uint32_t clip(uint32_t mpls, uint32_t item) {
        const CS_AviProfDef* def = setDef_.GetProfDef(29);
        static constexpr uint32_t kRowWord[8] = {1, 3, 4, 5, 6, 7, 8, 9};
        avi_AvchdDescription d{};
        for (int i = 0; i < 8; ++i) d.movie.attributes[i] = def->words[kRowWord[i]];
        d.movie.attributeByte = static_cast<uint8_t>(def->words[10]);
        d.movie.duration = 1000;
        d.mplsNumber = mpls;
        d.itemIndex = item;
        const avi_DateTime content[2] = {now_, now_};
        uint32_t mark = 0;
        qmf_AviEntryId entry = 0;
        avi_ContentPosition id{};
        uint8_t created = 0;
        EXPECT_EQ(avi_edit_RegisterAVCHDContent(editor_, &d, &now_, content, &mark, &entry, &id, &created), 0u);
        return entry;
    }
    // A watch on a content as a user of the index keeps it.
    avi_WatchRecord watch(qmf_AviEntryId entry) {
        uint32_t creation = 0, duration = 0;
        avi_WatchRecord w{};
        EXPECT_EQ(qmf_AviApi_GetContentSerial(index(), entry, &w.keyHigh, &w.keyLow), 0u);
        EXPECT_EQ(qmf_AviApi_GetContentCreationTime(index(), entry, &creation), 0u);
        EXPECT_EQ(avi_sdk_GetContentDuration(&owner_, entry, &duration), 0u);
        created_.emplace_back();
        avi_lib_SecToDateTime(creation, 540, &created_.back());
        w.name = name_;
        w.compareFlag = 1;
        w.expected = entry;
        w.creation = &created_.back();
        w.duration = duration;
        return w;
    }
    void named() { ASSERT_EQ(qmf_AviApi_SetIndexUniqueId(index(), reinterpret_cast<const uint8_t*>(name_)), 0u); }
    char name_[16] = "MAH00001MPG";
    std::deque<avi_DateTime> created_;
};

// The newest content's deletion moves the cache's newest to the one before; an older one's
// leaves it; the last content of a folder takes the folder with it.
TEST_F(AviEditRemove, ADateFolderGoesWithItsLastContentAndTheNewestMovesBack) {
    const qmf_AviEntryId a = add(0, 5, 1), b = add(0, 5, 2), c = add(0, 6, 3);
    ASSERT_EQ(avi_cache_GetDateNum(cache(), 0), 2u);
    ASSERT_EQ(avi_edit_DeleteContent(editor_, 0, c, nowSeconds()), 0u);
    EXPECT_FALSE(exists(c));
    EXPECT_EQ(avi_cache_GetDateNum(cache(), 0), 1u) << "the day's folder went with it";
    EXPECT_EQ(avi_cache_GetContentNum(cache(), 0), 2u);
    EXPECT_EQ(avi_cache_GetLastContent(cache(), 0), b) << "the newest is the one before";
    ASSERT_EQ(avi_edit_DeleteContent(editor_, 0, a, nowSeconds()), 0u);
    EXPECT_EQ(avi_cache_GetDateNum(cache(), 0), 1u) << "one content keeps the folder";
    EXPECT_EQ(avi_cache_GetLastContent(cache(), 0), b);
    uint32_t count = 0;
    ASSERT_EQ(avi_edit_GetFolderContentCount(editor_, 0, avi_cache_GetLastDateFolder(cache(), 0), &count), 0u);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(avi_edit_DeleteContent(nullptr, 0, b, 0), 4105u);
    EXPECT_EQ(avi_edit_DeleteContent(editor_, 6, b, 0), 4119u);
}

// A group left without members goes; the list deletion reports it when it has a reference
// item of type 7, and keeps a group with members.
TEST_F(AviEditRemove, AnEmptiedGroupGoesAndIsReportedByItsItemType) {
    const qmf_AviEntryId a = add(0, 5, 1), b = add(0, 5, 2), c = add(0, 5, 3);
    qmf_AviEntryId set = 0;
    ASSERT_EQ(avi_sdk_CreateGroupSetEntry(&owner_, nullptr, &set), 0u);
    auto group = [&](std::vector<qmf_AviEntryId> members, uint8_t item) {
        qmf_AviEntryId g = 0;
        EXPECT_EQ(avi_sdk_CreateGroupEntry(&owner_, set, 100, 540, nullptr, &g), 0u);
        for (qmf_AviEntryId m : members) {
            EXPECT_EQ(avi_sdk_AddGroupMember(&owner_, g, 101, m), 0u);
            EXPECT_EQ(avi_sdk_AddFolderValue(&owner_, g, m), 0u);
        }
        EXPECT_EQ(avi_sdk_AddEntryByte(&owner_, g, item), 0u);
        return g;
    };
    const qmf_AviEntryId reported = group({a}, 7), quiet = group({b}, 3), kept = group({c, a}, 7);
    const qmf_AviEntryId list[2] = {a, b};
    qmf_AviEntryId out[2] = {9, 9};
    ASSERT_EQ(avi_edit_DeleteContentsById(editor_, 2, list, &now_, out), 0u);
    EXPECT_EQ(out[0], reported);
    EXPECT_EQ(out[1], 0u) << "no reference item of type 7";
    EXPECT_FALSE(exists(reported));
    EXPECT_FALSE(exists(quiet));
    ASSERT_TRUE(exists(kept));
    uint32_t members = 0, ordered = 0;
    ASSERT_EQ(avi_sdk_GetGroupMemberCount(&owner_, kept, &members), 0u);
    ASSERT_EQ(avi_sdk_GetFolderValueCount(&owner_, kept, &ordered), 0u);
    EXPECT_EQ(members, 1u);
    EXPECT_EQ(ordered, 1u) << "out of the ordered list too";
    EXPECT_EQ(editor_->values.modifyState, AVI_MODIFY_NEED_FLUSH);
    EXPECT_EQ(avi_edit_GetState(editor_), 0u);
}

// A content leaves its play lists (play list 1's count refreshed); a divided movie goes
// with its parts, and a part alone is refused.
TEST_F(AviEditRemove, PlayListsLoseTheContentAndItsPortionsGoWithIt) {
    const qmf_AviEntryId a = add(1, 5, 1, "100ANV01/MAH00001.MPG"), b = add(1, 5, 2, "100ANV01/MAH00002.MPG");
    const std::vector<qmf_AviEntryId> parts = scenes(a, 2);
    const std::vector<qmf_AviEntryId> lists = playLists(1, {{a, b}, {a}});
    EXPECT_EQ(avi_edit_DeleteContent(editor_, 1, parts[0], nowSeconds()), 4119u) << "a part alone";
    ASSERT_EQ(avi_edit_DeleteContent(editor_, 1, a, nowSeconds()), 0u);
    EXPECT_FALSE(exists(a));
    EXPECT_FALSE(exists(parts[0]));
    EXPECT_FALSE(exists(parts[1]));
    uint32_t items = 0;
    ASSERT_EQ(avi_sdk_GetPlayListItemEntryCount(&owner_, lists[0], &items), 0u);
    EXPECT_EQ(items, 1u);
    ASSERT_EQ(avi_sdk_GetPlayListItemEntryCount(&owner_, lists[1], &items), 0u);
    EXPECT_EQ(items, 0u);
    EXPECT_EQ(avi_cache_GetPlaylistContentNum(cache(), 1), 1u);
    EXPECT_EQ(avi_cache_GetContentNum(cache(), 1), 1u);
}

// A clip referenced by two MPLS entries: the one left without clips goes, the other loses
// the clip and one mark.
TEST_F(AviEditRemove, AClipsMplsEntriesLoseItsMarkAndAnEmptiedOneGoes) {
    clip(0, 0);
    clip(0, 1);
    const qmf_AviEntryId c = clip(1, 0);
    uint8_t found = 0;
    qmf_AviEntryId first = 0, second = 0;
    ASSERT_EQ(avi_cache_GetMplsEntryAt(cache(), 1, &found, &first), 0u);
    ASSERT_EQ(avi_cache_GetMplsEntryAt(cache(), 2, &found, &second), 0u);
    uint32_t mark = 0;
    ASSERT_EQ(avi_sdk_AddReference(&owner_, first, c), 0u);
    ASSERT_EQ(avi_cache_AddMark(cache(), first, &mark), 0u);
    ASSERT_EQ(avi_edit_DeleteContent(editor_, 2, c, nowSeconds()), 0u);
    EXPECT_FALSE(exists(second));
    ASSERT_TRUE(exists(first));
    uint32_t clips = 0, entries = 0, next = 0;
    ASSERT_EQ(avi_sdk_GetReferenceDstEntryCount(&owner_, first, &clips), 0u);
    EXPECT_EQ(clips, 2u);
    ASSERT_EQ(avi_cache_GetMplsEntryNum(cache(), &entries), 0u);
    EXPECT_EQ(entries, 1u);
    ASSERT_EQ(avi_cache_GetNextMarkNo(cache(), first, &next), 0u);
    EXPECT_EQ(next, 3u);
    EXPECT_EQ(avi_cache_GetContentNum(cache(), 2), 2u);
}

// A number of contents from the newest or the oldest end; more than there are deletes them
// all and says how many.
TEST_F(AviEditRemove, ContentsGoFromEitherEndUpToTheirNumber) {
    std::vector<qmf_AviEntryId> made;
    for (uint8_t day = 5; day < 8; ++day)
        for (uint8_t s = 0; s < 3; ++s) made.push_back(add(0, day, s));
    uint32_t deleted = 0;
    ASSERT_EQ(avi_edit_RemoveRegisteredContents(editor_, 0, 1, 4, &now_, nullptr, &deleted, nullptr), 0u);
    EXPECT_EQ(deleted, 4u);
    for (size_t i = 0; i < made.size(); ++i) EXPECT_EQ(exists(made[i]), i < 5) << i;
    EXPECT_EQ(avi_cache_GetDateNum(cache(), 0), 2u);
    EXPECT_EQ(avi_cache_GetLastContent(cache(), 0), made[4]);
    ASSERT_EQ(avi_edit_RemoveRegisteredContents(editor_, 0, 0, 2, &now_, nullptr, &deleted, nullptr), 0u);
    EXPECT_EQ(deleted, 2u);
    EXPECT_FALSE(exists(made[0]));
    EXPECT_FALSE(exists(made[1]));
    EXPECT_TRUE(exists(made[2]));
    ASSERT_EQ(avi_edit_RemoveRegisteredContents(editor_, 0, 0, 100, &now_, nullptr, &deleted, nullptr), 0u);
    EXPECT_EQ(deleted, 3u);
    EXPECT_EQ(avi_cache_GetContentNum(cache(), 0), 0u);
    EXPECT_EQ(avi_cache_GetDateNum(cache(), 0), 0u);
    EXPECT_EQ(editor_->values.modifyState, AVI_MODIFY_NEED_FLUSH);
    EXPECT_EQ(avi_edit_RemoveRegisteredContents(editor_, 6, 0, 1, &now_, nullptr, &deleted, nullptr), 4119u);
    EXPECT_EQ(avi_edit_GetState(editor_), 10u);
    EXPECT_EQ(editor_->head.pFileState->GetState(), CS_AviFileState::NEED_ORIGINAL_RESTORE);
}

// More than a pass holds: 1024 in the first pass, the rest in the second.
TEST_F(AviEditRemove, ABatchLargerThanAPassTakesTwo) {
    for (uint32_t i = 0; i < 1030; ++i) add(0, static_cast<uint8_t>(5 + i / 256), static_cast<uint8_t>(i % 60));
    ASSERT_EQ(avi_cache_GetContentNum(cache(), 0), 1030u);
    uint32_t deleted = 0;
    ASSERT_EQ(avi_edit_RemoveRegisteredContents(editor_, 0, 1, 1028, &now_, nullptr, &deleted, nullptr), 0u);
    EXPECT_EQ(deleted, 1028u);
    EXPECT_EQ(avi_cache_GetContentNum(cache(), 0), 2u);
    EXPECT_EQ(avi_cache_GetDateNum(cache(), 0), 1u) << "the first day's two";
}

// Newest first, a watched content deleted hands its place to the one in front of those
// deleted; oldest first, to none.
TEST_F(AviEditRemove, AWatchedContentHandsItsPlaceToTheOneInFront) {
    named();
    std::vector<qmf_AviEntryId> made;
    for (uint8_t s = 0; s < 5; ++s) made.push_back(add(1, 5, s, "100ANV01/MAH00001.MPG"));
    const avi_WatchRecord watches[2] = {watch(made[3]), watch(made[0])};
    avi_WatchResult results[2];
    uint32_t deleted = 0;
    ASSERT_EQ(avi_edit_RemoveRegisteredContents(editor_, 1, 1, 2, &now_, watches, &deleted, results), 0u);
    EXPECT_EQ(deleted, 2u);
    EXPECT_EQ(results[0].found, 1u);
    EXPECT_EQ(results[0].successorDate, 1u);
    EXPECT_EQ(results[0].successorContent, 3u);
    uint32_t duration = 0;
    ASSERT_EQ(avi_sdk_GetContentDuration(&owner_, made[2], &duration), 0u);
    EXPECT_EQ(results[0].duration, duration);
    EXPECT_EQ(results[0].creation.day, 5u);
    EXPECT_EQ(results[1].found, 0u) << "not among those deleted";
    const avi_WatchRecord oldest[2] = {watches[1], {}};
    ASSERT_EQ(avi_edit_RemoveRegisteredContents(editor_, 1, 0, 1, &now_, oldest, &deleted, results), 0u);
    EXPECT_EQ(results[0].found, 1u);
    EXPECT_EQ(results[0].successorDate, 0u) << "oldest first: no successor";
}

// The ids {1, 5}, {1, 4}, {1, 3} of a folder of five with a watch on the fourth: the second
// takes its place, the third being the next deleted; with nothing in front, none does.
TEST_F(AviEditRemove, TheIdsDeletionSkipsTheNextIdsForTheSuccessor) {
    named();
    std::vector<qmf_AviEntryId> made;
    for (uint8_t s = 0; s < 5; ++s) made.push_back(add(1, 5, s, "100ANV01/MAH00001.MPG"));
    const avi_WatchRecord watches[2] = {watch(made[3]), {}};
    avi_WatchResult results[2];
    const avi_ContentPosition ids[3] = {{1, 5}, {1, 4}, {1, 3}};
    ASSERT_EQ(avi_edit_RemoveRegisteredContentsByPath(editor_, 1, 3, ids, &now_, watches, results), 0u);
    EXPECT_EQ(results[0].found, 1u);
    EXPECT_EQ(results[0].successorContent, 2u);
    EXPECT_EQ(results[1].found, 0u);
    EXPECT_TRUE(exists(made[1]));
    EXPECT_FALSE(exists(made[2]));

    const avi_WatchRecord again[2] = {watch(made[1]), {}};
    const avi_ContentPosition two[2] = {{1, 2}, {1, 1}};
    ASSERT_EQ(avi_edit_RemoveRegisteredContentsByPath(editor_, 1, 2, two, &now_, again, results), 0u);
    EXPECT_EQ(results[0].found, 1u);
    EXPECT_EQ(results[0].successorDate, 0u) << "nothing left in front";
    EXPECT_EQ(avi_cache_GetContentNum(cache(), 1), 0u);
}

// A deletion in front of the successor after it was found: its id is reported as it then
// stands.
TEST_F(AviEditRemove, ASuccessorMovedByALaterDeletionIsReportedWhereItStands) {
    named();
    std::vector<qmf_AviEntryId> made;
    for (uint8_t s = 0; s < 5; ++s) made.push_back(add(1, 5, s, "100ANV01/MAH00001.MPG"));
    const avi_WatchRecord watches[2] = {watch(made[4]), watch(made[0])};
    avi_WatchResult results[2];
    const avi_ContentPosition ids[3] = {{1, 5}, {1, 4}, {1, 2}};
    ASSERT_EQ(avi_edit_RemoveRegisteredContentsByPath(editor_, 1, 3, ids, &now_, watches, results), 0u);
    EXPECT_EQ(results[0].found, 1u);
    EXPECT_EQ(results[0].successorDate, 1u);
    EXPECT_EQ(results[0].successorContent, 2u) << "the third, now second";
    EXPECT_EQ(results[1].found, 0u);
}

}  // namespace edit_remove_test
