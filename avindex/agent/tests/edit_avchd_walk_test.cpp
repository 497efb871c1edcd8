// The walk over the AVCHD clips on an index with clips registered on three days: from each
// start position the clips that follow in date-folder and content order with their
// creation times, the end, a walk begun again, clips registered between the steps, and the
// walks refused (state, start, a walk not handed out).
#include <map>
#include <utility>
#include <vector>

#include "avindex/agent/tests/avi_content_case.h"

namespace edit_avchd_walk_test {

// Registers clips through the fixture, keeps each entry under its folder and content number, and
// compares what the editor's walk hands back with that map. clips() fills the map that check()
// searches, and a record whose numbers are not in it fails. A clip that a test adds later must
// therefore go into clip_ as well.
class AviEditAvchdWalk : public AviContentCase {
protected:
    // Both steps go through editor_, so they come before the base class's teardown.
    void TearDown() override {
        avi_man_CloseAviFiles(editor_->head.pAviFileMan);
        editor_->values.modifyState = AVI_MODIFY_COMPLETE;
        AviContentCase::TearDown();
    }
    // Two clips on the 5th, four on the 6th, two on the 7th, a still between them.
    void clips() {
        // The key is the position the walk should report: the 5th is date folder 1, the 6th folder
        // 2 and the 7th folder 3. The same s gives the content number and the second of the
        // creation time.
        for (uint8_t s : {1, 2}) clip_[{1, s}] = add(2, 5, s);
        // The still shares the 5th with two clips but must not turn up as content 3 of folder 1,
        // so it stays out of clip_.
        add(0, 5, 3);
        for (uint8_t s : {1, 2, 3, 4}) clip_[{2, s}] = add(2, 6, s);
        for (uint8_t s : {1, 2}) clip_[{3, s}] = add(2, 7, s);
        ASSERT_EQ(avi_cache_GetDateNum(editor_->values.pEntryCache, 2), 3u);
    }
    // The positions the walk gives from a start on, each record checked against its clip.
    std::vector<std::pair<uint32_t, uint32_t>> walk(uint32_t folder, uint32_t content, uint32_t* result) {
        std::vector<std::pair<uint32_t, uint32_t>> seen;
        const avi_ContentPosition start{folder, content};
        void* it = nullptr;
        uint8_t found = 9;
        avi_AvchdClipRecord record{};
        *result = avi_edit_FirstAVCHDContent(editor_, &start, &it, &found, &record);
        // The guard stops a walk that never reports its end. 20 is well above the eight clips of
        // clips(), so a proper walk ends on found being 0.
        for (int guard = 0; *result == 0 && found != 0 && guard < 20; ++guard) {
            seen.emplace_back(record.folderNumber, record.contentNumber);
            check(record);
            *result = avi_edit_NextAVCHDContent(editor_, it, &found, &record);
        }
        // The end is a success with found 0 and an empty record, and one more step must answer the
        // same. This holds as well for a walk that had no clip at all; a refused start skips the
        // block and returns an empty list.
        if (*result == 0) {
            EXPECT_EQ(record.content, 0u) << "nothing after the last clip";
            EXPECT_EQ(avi_edit_NextAVCHDContent(editor_, it, &found, &record), 0u) << "past the end again";
            EXPECT_EQ(found, 0u);
        }
        return seen;
    }
    // ASSERT needs a void function, so these checks stand apart from walk(), which returns a
    // value. A failed ASSERT ends the check of this record alone and the walk goes on.
    void check(const avi_AvchdClipRecord& r) {
        const auto at = clip_.find({r.folderNumber, r.contentNumber});
        ASSERT_NE(at, clip_.end()) << r.folderNumber << "," << r.contentNumber;
        EXPECT_EQ(r.content, at->second);
        // The parent is asked of the index itself, so dateFolder is compared with the actual entry
        // and not with a folder number.
        qmf_AviEntryId parent = 0;
        EXPECT_EQ(avi_sdk_GetParentEntry(&owner_, r.content, &parent), 0u);
        EXPECT_EQ(r.dateFolder, parent);
        // registered on day 4 + folder at 12:00:content, in +9:00
        const avi_DateTime expected{540, 2009, 3, static_cast<uint8_t>(4 + r.folderNumber), 12, 0,
                                    static_cast<uint8_t>(r.contentNumber)};
        // For folder 2 and content 3 the expected time is 2009-03-06 12:00:03 with a zone of 540
        // minutes.
        const avi_DateTime& c = r.creation;
        // The casts in the message are there because a uint8_t would be streamed as a character.
        EXPECT_TRUE(c.td == expected.td && c.year == expected.year && c.month == expected.month &&
                    c.day == expected.day && c.hour == expected.hour && c.minute == expected.minute &&
                    c.second == expected.second)
            << c.td << " " << c.year << "-" << int(c.month) << "-" << int(c.day) << " " << int(c.hour) << ":"
            << int(c.minute) << ":" << int(c.second);
    }
    std::map<std::pair<uint32_t, uint32_t>, qmf_AviEntryId> clip_;
};

using Positions = std::vector<std::pair<uint32_t, uint32_t>>;

// The start need not name a clip: the walk begins at the first clip at or after it. From {1, 3} it
// goes on to {2, 1}, as folder 1 ends at content 2. A start behind the last clip succeeds with
// nothing found, while a 0 in either number is refused, since both count from 1.
TEST_F(AviEditAvchdWalk, FromEachStartTheClipsThatFollowInFolderAndContentOrder) {
    clips();
    // Read after clips(), so that only a change made by the walks would show.
    const uint32_t modify = editor_->values.modifyState;
    struct {
        uint32_t folder, content, result;
        Positions seen;
    } cases[] = {
        {1, 1, 0, {{1, 1}, {1, 2}, {2, 1}, {2, 2}, {2, 3}, {2, 4}, {3, 1}, {3, 2}}},
        {2, 3, 0, {{2, 3}, {2, 4}, {3, 1}, {3, 2}}},
        {1, 3, 0, {{2, 1}, {2, 2}, {2, 3}, {2, 4}, {3, 1}, {3, 2}}},  // past the first folder's clips
        {3, 2, 0, {{3, 2}}},
        {3, 3, 0, {}},
        {4, 1, 0, {}},
        {0, 1, AVI_ERR_RANGE, {}},
        {1, 0, AVI_ERR_RANGE, {}},
    };
    for (const auto& c : cases) {
        uint32_t result = 9;
        EXPECT_EQ(walk(c.folder, c.content, &result), c.seen) << c.folder << "," << c.content;
        EXPECT_EQ(result, c.result) << c.folder << "," << c.content;
    }
    EXPECT_EQ(avi_edit_GetState(editor_), 0u);
    EXPECT_EQ(editor_->values.modifyState, modify) << "a walk records no edit";
}

TEST_F(AviEditAvchdWalk, AWalkBegunAgainRestartsAndSeesClipsRegisteredMeanwhile) {
    clips();
    const avi_ContentPosition start{3, 1};
    void* it = nullptr;
    uint8_t found = 0;
    avi_AvchdClipRecord record{};
    ASSERT_EQ(avi_edit_FirstAVCHDContent(editor_, &start, &it, &found, &record), 0u);
    EXPECT_EQ(found, 1u);
    EXPECT_EQ(record.contentNumber, 1u);
    // Entered in clip_ before the loop, since check() looks the new record up there. The walk has
    // already given {3, 1}, so meeting {3, 3} shows that its clips are not fixed at the start.
    clip_[{3, 3}] = add(2, 7, 3);  // a third clip on the 7th, after the two
    Positions seen;
    while (avi_edit_NextAVCHDContent(editor_, it, &found, &record) == 0 && found != 0 && seen.size() < 10) {
        check(record);
        seen.emplace_back(record.folderNumber, record.contentNumber);
    }
    EXPECT_EQ(seen, (Positions{{3, 2}, {3, 3}}));

    // {2, 4} is the last clip of the 6th, so the next step has to cross into folder 3.
    const avi_ContentPosition again{2, 4};
    void* it2 = nullptr;
    ASSERT_EQ(avi_edit_FirstAVCHDContent(editor_, &again, &it2, &found, &record), 0u);
    EXPECT_EQ(it2, it) << "one walk per editor";
    EXPECT_EQ(record.folderNumber, 2u);
    EXPECT_EQ(record.contentNumber, 4u);
    // The step uses the older pointer, which now follows the new start: it gives {3, 1}, although
    // the first walk had already reached its end.
    ASSERT_EQ(avi_edit_NextAVCHDContent(editor_, it, &found, &record), 0u);
    EXPECT_EQ(record.folderNumber, 3u);
    EXPECT_EQ(record.contentNumber, 1u);
}

TEST_F(AviEditAvchdWalk, AnIndexWithoutClipsEndsAtOnceAndRefusedWalksChangeNothing) {
    uint8_t found = 9;
    avi_AvchdClipRecord record{};
    // The editor's own walk is passed, so the refusal comes from its not having been begun and not
    // from a foreign pointer.
    EXPECT_EQ(avi_edit_NextAVCHDContent(editor_, &editor_->avchdWalk, &found, &record), AVI_ERR_INTERNAL)
        << "no walk begun yet";
    // Neither of these two entries is of kind 2, the kind clips() registers for the walk. Such an
    // index is a success with nothing found, not an error.
    add(0, 5, 1);
    add(4, 6, 1, "100ANV01/MAQ00001.MP4");
    uint32_t result = 9;
    EXPECT_EQ(walk(1, 1, &result), Positions{});
    EXPECT_EQ(result, 0u);

    clips();
    const avi_ContentPosition start{1, 1};
    void* it = nullptr;
    // Marker values: if they survive the loop, the refused calls wrote nothing.
    found = 9;
    record.folderNumber = 77;
    for (uint32_t state : {1u, 11u, 10u}) {
        avi_edit_SetState(editor_, state);
        EXPECT_EQ(avi_edit_FirstAVCHDContent(editor_, &start, &it, &found, &record), AVI_ERR_STATE) << state;
        // The pointer it is still null here, and a null walk is refused with AVI_ERR_INTERNAL even
        // in state 0. The editor's own walk leaves the state as the ground for the refusal.
        EXPECT_EQ(avi_edit_NextAVCHDContent(editor_, &editor_->avchdWalk, &found, &record), AVI_ERR_STATE);
        EXPECT_EQ(avi_edit_GetState(editor_), state);
    }
    EXPECT_EQ(found, 9u) << "outputs untouched by the gate";
    EXPECT_EQ(record.folderNumber, 77u);
    // Back to state 0, so that the state check does not answer in place of the argument checks
    // below.
    avi_edit_SetState(editor_, 0);
    EXPECT_EQ(avi_edit_FirstAVCHDContent(nullptr, &start, &it, &found, &record), AVI_ERR_NULL_HANDLE);
    EXPECT_EQ(avi_edit_NextAVCHDContent(nullptr, it, &found, &record), AVI_ERR_NULL_HANDLE);
    EXPECT_EQ(avi_edit_FirstAVCHDContent(editor_, nullptr, &it, &found, &record), AVI_ERR_INTERNAL);
    EXPECT_EQ(avi_edit_FirstAVCHDContent(editor_, &start, nullptr, &found, &record), AVI_ERR_INTERNAL);
    EXPECT_EQ(avi_edit_FirstAVCHDContent(editor_, &start, &it, nullptr, &record), AVI_ERR_INTERNAL);
    EXPECT_EQ(avi_edit_FirstAVCHDContent(editor_, &start, &it, &found, nullptr), AVI_ERR_INTERNAL);

    // A walk the editor did not hand out is not stepped.
    ASSERT_EQ(avi_edit_FirstAVCHDContent(editor_, &start, &it, &found, &record), 0u);
    // A walk object of the test's own, at an address the editor never gave out.
    avi_AvchdWalk other{};
    EXPECT_EQ(avi_edit_NextAVCHDContent(editor_, &other, &found, &record), AVI_ERR_INTERNAL);
    EXPECT_EQ(avi_edit_NextAVCHDContent(editor_, nullptr, &found, &record), AVI_ERR_INTERNAL);
    // The walk began at {1, 1}, so reaching {1, 2} shows that the two refused steps did not move
    // it.
    ASSERT_EQ(avi_edit_NextAVCHDContent(editor_, it, &found, &record), 0u) << "the walk itself goes on";
    EXPECT_EQ(found, 1u);
    EXPECT_EQ(record.folderNumber, 1u);
    EXPECT_EQ(record.contentNumber, 2u);
}

}  // namespace edit_avchd_walk_test
