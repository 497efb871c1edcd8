// The AVCHD clip queries on an index with clips on two days held by two MPLS entries: the
// clips' mark numbers and durations, the walks to the next and previous clip over the date
// folders and the play lists, the mark a new clip would get, the attribute records with and
// without a profile, a profile's codes, an entry's times, and the queries refused.
#include <cstring>
#include <vector>

#include "avindex/agent/tests/avi_content_case.h"

namespace edit_marks_test {

// Runs the clip queries against one small index and compares every answer with values worked out
// by hand. A test first calls clips(), which registers five clips, ties them to two MPLS entries
// and caches those entries; the queries then take a position (folder or play list number, then
// item number, both from 1) or an entry id. Marks number the clips straight through the MPLS
// entries, so clip_[n - 1] is the clip with mark n until a test adds more. profile() makes a
// profile id and has to run before clips() when the clips are to carry it.
class AviEditMarks : public AviContentCase {
protected:
    void TearDown() override {
        // Both steps work on editor_, so they come before the base class takes down its own
        // set-up.
        avi_man_CloseAviFiles(editor_->head.pAviFileMan);
        editor_->values.modifyState = AVI_MODIFY_COMPLETE;
        AviContentCase::TearDown();
    }
    // Three clips on the 5th (the second of 2000 ms), two on the 6th; MPLS entry 1 holds the
    // first three, MPLS entry 2 the other two, each cached with its clips as marks.
    void clips(uint16_t profile = 0) {
        // The arguments after the category are the day and the second of the creation time; the
        // length is in 90 kHz ticks, so 180000 / 90 = 2000 ms and 90000 / 90 = 1000 ms.
        for (uint8_t s : {1, 2, 3}) clip_.push_back(add(2, 5, s, "", s == 2 ? 180000 : 90000, profile));
        for (uint8_t s : {1, 2}) clip_.push_back(add(2, 6, s, "", 90000, profile));
        mpls_[0] = add(0, 7, 1);
        mpls_[1] = add(0, 7, 2);
        // The order of clip_ is the order of the references, and that gives the marks. Clips 0 to
        // 2 go to mpls_[0], 3 and 4 to mpls_[1]. A failed ASSERT here leaves only clips(), so the
        // calling test would still run on.
        for (size_t i = 0; i < clip_.size(); ++i)
            ASSERT_EQ(qmf_AviApi_AppendReferenceEntry(index(), mpls_[i < 3 ? 0 : 1], clip_[i]), 0u);
        // The last two arguments are the entry's number and its clip count. The count has to agree
        // with the references just appended, because the marks of entry 2 start behind the 3 clips
        // of entry 1.
        ASSERT_EQ(avi_cache_AppendMplsEntry(editor_->values.pEntryCache, mpls_[0], 1, 3), 0u);
        ASSERT_EQ(avi_cache_AppendMplsEntry(editor_->values.pEntryCache, mpls_[1], 2, 2), 0u);
    }
    // An AVC profile of 1920 x 1080 with the flags word and average bit rate given.
    uint16_t profile(uint32_t flags, uint32_t bitRate, uint32_t audioTag = 0x44414333, uint32_t channels = 2) {
        avi_Profile p{};
        p.videoTag = AVI_CODEC_AVC;
        // The bit rate fills two words, and so does the frame rate, a 16.16 fixed-point number:
        // 0x1D is 29 and 0xF853 / 65536 is about 0.97, so 29.97. The picture size has its width in
        // the upper half and its height in the lower.
        const uint32_t video[8] = {0x01640028, flags, bitRate, bitRate, 0x001DF853, 0x001DF853, 1920u << 16 | 1080,
                                   0x00010001};
        std::memcpy(p.video, video, sizeof video);
        p.audioTag = audioTag;
        const uint32_t audio[6] = {0, 0, 0, 0, 48000, channels};
        std::memcpy(p.audio, audio, sizeof audio);
        uint16_t id = 0;
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_EQ(avi_edit_FindOrAddProfile(editor_, &p, &id), 0u);
        return id;
    }
    std::vector<qmf_AviEntryId> clip_;
    qmf_AviEntryId mpls_[2] = {};
};

// Asks for each clip twice, by position and by entry id, and expects the same mark both ways.
// Position {2, 1} has mark 4: the 3 clips of the first entry, plus 1.
TEST_F(AviEditMarks, ClipMarksCountOnAcrossEntries) {
    clips();
    struct {
        avi_ContentPosition at;
        uint32_t mark, duration;
    } cases[] = {{{1, 1}, 1, 1000}, {{1, 2}, 2, 2000}, {{1, 3}, 3, 1000}, {{2, 1}, 4, 1000}, {{2, 2}, 5, 1000}};
    for (const auto& c : cases) {
        uint32_t mark = 9, duration = 9;
        EXPECT_EQ(avi_edit_GetMarkNo(editor_, 0, &c.at, &mark, &duration), 0u) << c.at.dateNumber << c.at.contentNumber;
        EXPECT_EQ(mark, c.mark);
        EXPECT_EQ(duration, c.duration);
        qmf_AviEntryId mpls = 0;
        EXPECT_EQ(avi_edit_GetClipMarkNo(editor_, clip_[c.mark - 1], &mark, &mpls), 0u);
        EXPECT_EQ(mark, c.mark);
        // Marks 1 to 3 belong to the first MPLS entry, 4 and 5 to the second.
        EXPECT_EQ(mpls, mpls_[c.mark <= 3 ? 0 : 1]);
    }
    // No MPLS entry holds it; two hold it.
    const qmf_AviEntryId stray = add(2, 6, 3);
    uint32_t mark = 9, duration = 9;
    const avi_ContentPosition third{2, 3};
    // The position itself exists, as the third clip of the second folder, so the refusal comes
    // from the missing MPLS entry. The mark is cleared from 9 to 0 all the same.
    EXPECT_EQ(avi_edit_GetMarkNo(editor_, 0, &third, &mark, &duration), AVI_ERR_NOT_ONE);
    EXPECT_EQ(mark, 0u);
    ASSERT_EQ(qmf_AviApi_AppendReferenceEntry(index(), mpls_[0], stray), 0u);
    ASSERT_EQ(qmf_AviApi_AppendReferenceEntry(index(), mpls_[1], stray), 0u);
    EXPECT_EQ(avi_edit_GetClipMarkNo(editor_, stray, &mark, nullptr), AVI_ERR_UNEXPECTED);
    EXPECT_EQ(editor_->values.modifyState, AVI_MODIFY_COMPLETE) << "the queries change nothing";
}

// Steps through all five clips in both directions with list kind 0, the date folders. From {1, 3}
// the next clip is {2, 1}, so the walk passes from one folder to the following one. Running out of
// clips is no error: the call answers 0 and reports it through exists.
TEST_F(AviEditMarks, NextAndPrevWalkTheFolders) {
    clips();
    const std::vector<avi_ContentPosition> order = {{1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 2}};
    for (size_t i = 0; i < order.size(); ++i) {
        uint8_t exists = 9;
        uint32_t mark = 9, duration = 9;
        avi_ContentPosition to{9, 9};
        ASSERT_EQ(avi_edit_GetNextMprEntryId(editor_, 0, &order[i], &exists, &mark, &to, &duration), 0u) << i;
        if (i + 1 < order.size()) {
            EXPECT_EQ(exists, 1u) << i;
            EXPECT_EQ(to.dateNumber, order[i + 1].dateNumber) << i;
            EXPECT_EQ(to.contentNumber, order[i + 1].contentNumber) << i;
            // order[i] has mark i + 1, so the next clip has i + 2 and the previous one, below, has
            // i.
            EXPECT_EQ(mark, i + 2);
            // Only the step from the first clip lands on the 2000 ms one.
            EXPECT_EQ(duration, i + 1 == 1 ? 2000u : 1000u) << i;
        } else {
            EXPECT_EQ(exists, 0u) << "past the last clip of the last folder";
            EXPECT_EQ(mark, 0u);
            EXPECT_EQ(to.dateNumber, 0u);
        }
        ASSERT_EQ(avi_edit_GetPrevMprEntryId(editor_, 0, &order[i], &exists, &mark, &to, &duration), 0u) << i;
        if (i > 0) {
            EXPECT_EQ(exists, 1u) << i;
            EXPECT_EQ(to.dateNumber, order[i - 1].dateNumber) << i;
            EXPECT_EQ(to.contentNumber, order[i - 1].contentNumber) << i;
            EXPECT_EQ(mark, i);
        } else {
            // exists still holds 1 from the call for the next clip, so a 0 here was written by
            // this call.
            EXPECT_EQ(exists, 0u) << "before the first clip";
        }
    }
}

// With list kind 1 the position's first number is the play list and its second the item in it. The
// two directions differ: the walk forward ends with its play list, while the walk back goes on to
// the last item of the list before.
TEST_F(AviEditMarks, PrevCrossesPlayLists) {
    clips();
    playLists(2, {{clip_[0], clip_[1]}, {clip_[3]}});
    uint8_t exists = 9;
    uint32_t mark = 9, duration = 9;
    avi_ContentPosition to{};
    const avi_ContentPosition lastOfFirst{1, 2}, firstOfSecond{2, 1};
    ASSERT_EQ(avi_edit_GetNextMprEntryId(editor_, 1, &lastOfFirst, &exists, &mark, &to, &duration), 0u);
    EXPECT_EQ(exists, 0u) << "no next clip across the play lists";
    ASSERT_EQ(avi_edit_GetPrevMprEntryId(editor_, 1, &firstOfSecond, &exists, &mark, &to, &duration), 0u);
    EXPECT_EQ(exists, 1u);
    EXPECT_EQ(to.dateNumber, 1u);
    EXPECT_EQ(to.contentNumber, 2u);
    EXPECT_EQ(mark, 2u) << "the play list's second item is the second clip";
    // The length is that of clip_[1], the one clip of 180000 ticks.
    EXPECT_EQ(duration, 2000u);
}

// The entry index and the item index count from 0 here, unlike the positions. A new clip may go
// only directly behind an entry's last one, and its mark is the number of clips up to there plus
// 1: {1, 2} gives 3 + 2 + 1 = 6.
TEST_F(AviEditMarks, NewMarkAppendsOrOpensEntry) {
    clips();
    // Registered but not yet cached, so the table below still meets two MPLS entries and index 2
    // still means a new one.
    const qmf_AviEntryId empty = add(0, 8, 1);
    struct {
        uint32_t mpls, item, result, mark;
    } cases[] = {
        {0, 2, AVI_ERR_RANGE, 0},  // only behind the entry's 3 clips
        {0, 3, 0, 4},              {1, 2, 0, 6},
        {2, 0, 0, 6},              // the entry after the last
        {2, 1, AVI_ERR_RANGE, 0},  {3, 0, AVI_ERR_RANGE, 0}, {UINT32_MAX, 0, AVI_ERR_RANGE, 0},
    };
    for (const auto& c : cases) {
        uint32_t mark = 9;
        EXPECT_EQ(avi_edit_GetNewMarkNo(editor_, c.mpls, c.item, &mark), c.result) << c.mpls << " " << c.item;
        // A refused request also writes the mark, as 0.
        EXPECT_EQ(mark, c.mark) << c.mpls << " " << c.item;
    }
    // A cached MPLS entry without clips takes none.
    ASSERT_EQ(avi_cache_AppendMplsEntry(editor_->values.pEntryCache, empty, 3, 0), 0u);
    uint32_t mark = 9;
    // Item 0 equals the entry's clip count of 0, so it is not out of range; an existing entry with
    // no clips gets an error of its own. Before it was cached, the same arguments gave mark 6.
    EXPECT_EQ(avi_edit_GetNewMarkNo(editor_, 2, 0, &mark), AVI_ERR_INTERNAL);
}

// Compares a clip that has a profile with one that has none. The queries by position fill in
// default picture values for the second, while the query by entry id reports the profile as
// missing.
TEST_F(AviEditMarks, ClipAttributeAndDefault) {
    // The profile is made first because its id is stored with each clip as clips() adds it.
    const uint16_t interlaced = profile(0x8 | 0x100000 | 0x80000, 16000);
    clips(interlaced);
    const qmf_AviEntryId plain = add(2, 6, 3);
    // Makes this the third clip of the second MPLS entry, which is why its mark is 3 + 3 = 6
    // further down.
    ASSERT_EQ(qmf_AviApi_AppendReferenceEntry(index(), mpls_[1], plain), 0u);
    uint32_t mark = 9;
    avi_AvchdAttribute a{};
    const avi_ContentPosition second{1, 2}, third{2, 3};
    ASSERT_EQ(avi_edit_GetAVCHDContentAttribute(editor_, 0, &second, &mark, &a), 0u);
    EXPECT_EQ(mark, 2u);
    EXPECT_EQ(a.summary.profileValid, 1u);
    EXPECT_EQ(a.summary.width, 1920u);
    EXPECT_EQ(a.summary.height, 1080u);
    EXPECT_EQ(a.summary.durationMs, 2000u);
    EXPECT_EQ(a.summary.creationDate.day, 5u);
    // The second is the value passed to add(), so it shows that the record is that of clip_[1].
    EXPECT_EQ(a.summary.creationDate.second, 2u);
    EXPECT_EQ(a.pictureFlag, 1u);
    EXPECT_EQ(a.secondFlag, 0u) << "interlaced";
    EXPECT_EQ(a.scanCode, 1u);
    // The same clip by its id; a clip without a profile is a full HD 16:9 one.
    ASSERT_EQ(avi_edit_GetAVCHDContentAttributeById(editor_, &second, &mark, &a), 0u);
    EXPECT_EQ(a.scanCode, 1u);
    ASSERT_EQ(avi_edit_GetAVCHDContentAttributeById(editor_, &third, &mark, &a), 0u);
    EXPECT_EQ(mark, 6u);
    EXPECT_EQ(a.summary.profileValid, 1u);
    EXPECT_EQ(a.summary.width, 1920u);
    EXPECT_EQ(a.summary.height, 1080u);
    EXPECT_EQ(a.summary.aspect, 1u);
    // a still holds the interlaced clip's record with pictureFlag 1 and scanCode 1, so the 0 here
    // and the 2 below must have been written by the last call.
    EXPECT_EQ(a.pictureFlag, 0u);
    EXPECT_EQ(a.secondFlag, 0u);
    EXPECT_EQ(a.scanCode, 2u);
    avi_AvchdAttribute inner{};
    ASSERT_EQ(avi_edit_GetAVCHDAttribute(editor_, plain, &inner), 0u);
    EXPECT_EQ(inner.summary.profileValid, 0u) << "the inner record keeps the missing profile";
}

// Each row gives the stored profile words and then the codes expected for them. kind is an
// argument of the query and not part of the profile; it changes the scan code and the list in
// which the bit rate is looked up.
TEST_F(AviEditMarks, ProfileCodes) {
    struct {
        uint32_t kind, flags, bitRate, audioTag, channels;
        uint32_t audio, second;
        uint8_t picture, secondFlag;
        uint32_t scan;
        uint8_t found;
        uint32_t rateCode;
    } cases[] = {
        {2, 0x1000, 16000, 0x44414333, 2, 0, 2, 0, 0, 2, 1, 6},  // flags not known
        {2, 0x8 | 0x100000 | 0x80000, 5000, 0x4C50434D, 6, 1, 6, 1, 0, 1, 1, 0},
        {2, 0x8 | 0x100000, 21000, 0x6D703461, 1, 2, 1, 1, 0, 0, 1, 7},
        {2, 0, 15000, 0x41414141, 4, 8, 0, 1, 1, 2, 0, 0},  // progressive, another rate and codec
        {1, 0x8 | 0x100000 | 0x80000, 16000, 0x44414333, 2, 0, 2, 1, 0, 2, 0, 0},  // kind 1: scan 2, its rates
        {1, 0, 6000, 0x44414333, 2, 0, 2, 1, 1, 2, 1, 1},
    };
    for (const auto& c : cases) {
        const uint16_t id = profile(c.flags, c.bitRate, c.audioTag, c.channels);
        uint32_t audio = 9, second = 9, scan = 9, frameRate = 9, rateCode = 9, bitRate = 9;
        uint8_t picture = 9, secondFlag = 9, found = 9;
        ASSERT_EQ(avi_edit_GetProfileAttributes(editor_, c.kind, id, &audio, &second, &picture, &secondFlag, &scan,
                                                &frameRate, &found, &rateCode, &bitRate),
                  0u);
        EXPECT_EQ(audio, c.audio) << c.flags;
        EXPECT_EQ(second, c.second) << c.flags;
        EXPECT_EQ(picture, c.picture) << c.flags;
        EXPECT_EQ(secondFlag, c.secondFlag) << c.flags;
        EXPECT_EQ(scan, c.scan) << c.kind << " " << c.flags;
        EXPECT_EQ(frameRate, 3u) << "29.97";
        EXPECT_EQ(found, c.found) << c.kind << " " << c.bitRate;
        EXPECT_EQ(rateCode, c.rateCode) << c.kind << " " << c.bitRate;
        // The stored bit rate comes back unchanged even in the rows where no rate code was found.
        EXPECT_EQ(bitRate, c.bitRate);
    }
    // Outputs expected to be 0 start at 9 and the others at 0, so a value that was not written
    // fails the checks.
    uint32_t audio = 0, second = 9, scan = 0, frameRate = 0, rateCode = 9, bitRate = 9;
    uint8_t picture = 9, secondFlag = 9, found = 9;
    // Profile id 0 means no profile; the call still succeeds and fills every output with a
    // default.
    ASSERT_EQ(avi_edit_GetProfileAttributes(editor_, 2, 0, &audio, &second, &picture, &secondFlag, &scan, &frameRate,
                                            &found, &rateCode, &bitRate),
              0u);
    EXPECT_EQ(audio, 8u);
    EXPECT_EQ(scan, 2u);
    EXPECT_EQ(frameRate, 6u);
    // One sum covers six outputs: small unsigned values add up to 0 only if each of them is 0.
    EXPECT_EQ(second + picture + secondFlag + found + rateCode + bitRate, 0u) << "the defaults of no profile";
}

// The zone is in minutes, 540 being nine hours. The expected seconds come from the library's own
// conversion, so the test depends on no particular epoch. Both times are equal because the entry
// has not been changed since it was added.
TEST_F(AviEditMarks, EntryTimes) {
    const qmf_AviEntryId clip = add(2, 5, 7);
    int16_t zone = 0;
    uint32_t created = 0, modified = 0;
    ASSERT_EQ(avi_edit_GetContentTimes(editor_, clip, &zone, &created, &modified), 0u);
    EXPECT_EQ(zone, 540);
    const avi_DateTime local{540, 2009, 3, 5, 12, 0, 7};
    uint32_t expected = 0;
    ASSERT_EQ(avi_lib_LocalDateTimeToSec(&local, &expected), 0u);
    EXPECT_EQ(created, expected);
    EXPECT_EQ(modified, expected);
}

TEST_F(AviEditMarks, QueriesRefused) {
    clips();
    uint32_t mark = 9, duration = 9;
    // Folder 1 holds three clips and there are two folders, so past and noFolder are each one step
    // beyond the end.
    const avi_ContentPosition first{1, 1}, past{1, 4}, noFolder{3, 1};
    EXPECT_EQ(avi_edit_GetMarkNo(nullptr, 0, &first, &mark, &duration), AVI_ERR_NULL_HANDLE);
    // This query clears its mark even without an editor.
    EXPECT_EQ(mark, 0u);
    EXPECT_NE(avi_edit_GetMarkNo(editor_, 0, &past, &mark, &duration), 0u);
    EXPECT_NE(avi_edit_GetMarkNo(editor_, 0, &noFolder, &mark, &duration), 0u);
    avi_AvchdAttribute a{};
    EXPECT_EQ(avi_edit_GetAVCHDContentAttribute(editor_, 0, &first, nullptr, &a), AVI_ERR_INTERNAL);
    // State 10 admits none of the queries below.
    avi_edit_SetState(editor_, 10);
    EXPECT_EQ(avi_edit_GetMarkNo(editor_, 0, &first, &mark, &duration), AVI_ERR_STATE);
    // Entry 0 with item 3 is accepted in state 0 and gives mark 4, so only the state can be the
    // cause of this refusal.
    EXPECT_EQ(avi_edit_GetNewMarkNo(editor_, 0, 3, &mark), AVI_ERR_STATE);
    uint8_t exists = 9;
    avi_ContentPosition to{};
    EXPECT_EQ(avi_edit_GetNextMprEntryId(editor_, 0, &first, &exists, &mark, &to, &duration), AVI_ERR_STATE);
    // The output is cleared although the gate refuses the call.
    EXPECT_EQ(exists, 0u);
    EXPECT_EQ(avi_edit_GetAVCHDContentAttribute(editor_, 0, &first, &mark, &a), AVI_ERR_STATE);
    // Puts the editor back to idle before the teardown uses it.
    avi_edit_SetState(editor_, 0);
}

}  // namespace edit_marks_test
