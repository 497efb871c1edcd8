// The registration of movies through the editor, on a sandbox index: AVCHD clips with the
// MPLS entries that play them and their mark numbers, an MPLS entry's duration, M2PS
// recordings of one and of several files (the parent's totals, the parts, the recording
// under way and its end), their limits and marks.
#include <cstring>
#include <vector>

#include "avindex/agent/tests/avi_content_case.h"

namespace edit_register_movies_test {

class AviEditRegisterMovies : public AviContentCase {
protected:
    // Noon at 540 minutes east and 03:00 at zone 0 are the same moment. File times are kept
    // unshifted, so they are given in the second form to agree with the shifted local ones.
    static avi_ContentDateTimes dates(uint8_t day, uint8_t second) {
        const avi_DateTime local{540, 2009, 3, day, 12, 0, second};
        const avi_DateTime file{0, 2009, 3, day, 3, 0, second};
        return avi_ContentDateTimes{local, file, file, local, local};
    }
    // The AVCHD description of a set-definition row (rows 29 to 44 are the AVCHD ones).
    avi_AvchdDescription avchd(uint32_t mplsNumber, uint32_t itemIndex, uint32_t row = 29) {
        // The head words are picked as the movie search compares them, leaving out the kind in
        // word 0 and the format in word 2. Changing any of the copied values makes the clip match
        // no row.
        const CS_AviProfDef* def = setDef_.GetProfDef(row);
        static constexpr uint32_t kRowWord[8] = {1, 3, 4, 5, 6, 7, 8, 9};
        avi_AvchdDescription d{};
        for (int i = 0; i < 8; ++i) d.movie.attributes[i] = def->words[kRowWord[i]];
        d.movie.attributeByte = static_cast<uint8_t>(def->words[10]);
        d.movie.duration = 10000;
        d.mplsNumber = mplsNumber;
        d.itemIndex = itemIndex;
        return d;
    }
    // The date is fixed, so clips registered this way fall on one day and share a date number.
    // entry_, id_ and created_ are overwritten by every call: copy what is needed later.
    uint32_t registerClip(uint32_t mplsNumber, uint32_t itemIndex, uint32_t* mark) {
        const avi_AvchdDescription d = avchd(mplsNumber, itemIndex);
        const avi_DateTime now{540, 2009, 3, 5, 12, 0, 0};
        const avi_DateTime content[2] = {now, now};
        return avi_edit_RegisterAVCHDContent(editor_, &d, &now, content, mark, &entry_, &id_, &created_);
    }
    static avi_Profile profile() {
        avi_Profile p{};
        p.video8[0] = 1;
        p.videoTag = 0x6D703276;  // 'mp2v'
        p.video[4] = 1964115;
        // Width in the high half and height in the low half.
        p.video[6] = 720u << 16 | 480u;
        p.audioTag = 0x61632D33;
        p.audio[4] = 48000;
        p.audio[5] = 2;
        return p;
    }
    // A nonzero last closes the recording under way, or makes a single content if there is none.
    // With last at 0 the file opens a recording or continues the open one, so the order of calls
    // matters. marks is how many marks of markTable_ go with the file.
    uint32_t importFile(const char* name, uint64_t size, uint32_t ms, uint8_t last, uint32_t marks = 0) {
        const avi_ContentDateTimes d = dates(5, 1);
        const avi_ImportMovieDescription description{ms, last, marks};
        const avi_Profile p = profile();
        return avi_edit_RegisterImportM2PSContent(editor_, name, size, &d, &description, &p, &markTable_, &entry_, &id_,
                                                  &created_);
    }
    // The entries in folder order, which the tests index by MPLS number. No folder exists until
    // the first clip is registered, and that gives an empty list and not a failure.
    std::vector<qmf_AviEntryId> mplsEntries() {
        std::vector<qmf_AviEntryId> entries;
        const qmf_AviEntryId folder = avi_cache_GetMplsFolder(editor_->values.pEntryCache);
        uint32_t count = 0;
        if (folder == 0) return entries;
        EXPECT_EQ(avi_sdk_GetType11EntryCount(&owner_, folder, &count), 0u);
        entries.resize(count);
        if (count != 0) { EXPECT_EQ(avi_sdk_GetType11EntryList(&owner_, folder, 0, count, entries.data()), 0u); }
        return entries;
    }
    // The number of clips that an MPLS entry plays.
    uint32_t references(qmf_AviEntryId entry) {
        uint32_t count = 0;
        EXPECT_EQ(avi_sdk_GetReferenceDstEntryCount(&owner_, entry, &count), 0u);
        return count;
    }
    // The number of files under a parent; 0 for a recording of a single file.
    uint32_t parts(qmf_AviEntryId entry) {
        uint32_t count = 0;
        EXPECT_EQ(avi_sdk_GetChildEntryCount(&owner_, entry, &count), 0u);
        return count;
    }
    uint64_t size(qmf_AviEntryId entry) {
        uint32_t high = 0, low = 0;
        EXPECT_EQ(avi_sdk_GetContentValuePair24(&owner_, entry, &high, &low), 0u);
        // The high half is widened before the shift, since shifting a 32-bit value by 32 is
        // undefined.
        return uint64_t{high} << 32 | low;
    }
    uint32_t duration(qmf_AviEntryId entry) {
        uint32_t value = 0;
        EXPECT_EQ(avi_sdk_GetContentDuration(&owner_, entry, &value), 0u);
        return value;
    }
    void expectIdle() {
        EXPECT_EQ(avi_edit_GetState(editor_), 0u);
        EXPECT_EQ(editor_->head.pFileState->GetState(), CS_AviFileState::NORMAL);
    }
    // Also puts both states back to normal, because an editor left in state 10 refuses the next
    // registration with 4102. It resets the states alone and undoes nothing in the index.
    void expectBroken() {
        EXPECT_EQ(avi_edit_GetState(editor_), 10u);
        EXPECT_EQ(editor_->head.pFileState->GetState(), CS_AviFileState::NEED_ORIGINAL_RESTORE);
        avi_edit_SetState(editor_, 0);
        editor_->head.pFileState->SetState(CS_AviFileState::NORMAL);
    }
    qmf_AviEntryId entry_ = 0;
    avi_ContentPosition id_{};
    uint8_t created_ = 0;
    avi_MarkRecord marks_[2] = {{100, 0, {1, 2, 3, 4}, 5, 6}, {200, 0, {7, 8, 9, 10}, 11, 12}};
    // Holds a pointer to marks_, so a change to marks_ shows through the table.
    avi_MarkTable markTable_{0x1234, {1, 2, 3}, marks_};
};

// Clips for MPLS numbers 0, 0, 1 make two MPLS entries and take the marks 1, 2 and 3; a
// further clip of entry 0 is its third and takes mark 3, the second entry's moving on.
TEST_F(AviEditRegisterMovies, ClipsJoinTheirMplsEntriesWithMarksAcrossThem) {
    struct Step {
        uint32_t mpls, item, mark;
    };
    // The last step goes back to entry 0 after entry 1 exists. Entry 0 then covers marks 1 to 3,
    // and the clip of entry 1 moves from mark 3 to mark 4.
    const Step steps[] = {{0, 0, 1}, {0, 1, 2}, {1, 0, 3}, {0, 2, 3}};
    std::vector<qmf_AviEntryId> clips;
    for (const Step& s : steps) {
        uint32_t mark = 0;
        ASSERT_EQ(registerClip(s.mpls, s.item, &mark), 0u) << s.mpls << "/" << s.item;
        EXPECT_EQ(mark, s.mark) << s.mpls << "/" << s.item;
        // Kept here because entry_ is replaced in the next round.
        clips.push_back(entry_);
        EXPECT_EQ(id_.dateNumber, 1u);
    }
    EXPECT_EQ(id_.contentNumber, 4u);
    EXPECT_EQ(avi_cache_GetContentNum(editor_->values.pEntryCache, 2), 4u);
    const std::vector<qmf_AviEntryId> entries = mplsEntries();
    ASSERT_EQ(entries.size(), 2u);
    ASSERT_EQ(references(entries[0]), 3u);
    EXPECT_EQ(references(entries[1]), 1u);
    qmf_AviEntryId third = 0;
    // Positions count from 0, so this asks for one reference from position 2, the third.
    ASSERT_EQ(avi_sdk_GetReferenceDstEntryList(&owner_, entries[0], 2, 1, &third), 0u);
    EXPECT_EQ(third, clips[3]) << "appended behind the entry's clips";
    uint32_t next = 0;
    ASSERT_EQ(avi_cache_GetNextMarkNo(editor_->values.pEntryCache, entries[1], &next), 0u);
    // Three clips in entry 0 and one in entry 1 use marks 1 to 4, so 5 is the next free one.
    EXPECT_EQ(next, 5u);
    EXPECT_EQ(editor_->values.modifyState, AVI_MODIFY_NEED_FLUSH);
    expectIdle();
}

// A new MPLS entry only for the next number and with its first clip; an existing one takes
// clips at or behind its last only.
TEST_F(AviEditRegisterMovies, MplsEntriesAreMadeInOrderAndClipsOnlyAppended) {
    // Made directly and not through registerClip, so there is no MPLS entry yet and the rules for
    // making one can be tried from the start.
    const qmf_AviEntryId clip = add(2, 5, 1);
    avi_ContentTimes times{};
    const avi_DateTime now{540, 2009, 3, 5, 12, 0, 0};
    const avi_ContentDateTimes d{now, now, now, now, now};
    ASSERT_EQ(avi_edit_MakeContentTimes(editor_, &d, &times), 0u);
    // The 9s show that a refusal sets both outputs to 0.
    uint32_t mark = 9;
    qmf_AviEntryId mpls = 9;
    struct Case {
        const char* what;
        uint32_t mpls, item, result;
    };
    // With no entry present the next number is 0, so 1 is out of order. Number 0 is right, but a
    // new entry has to begin with item 0.
    const Case refused[] = {{"a number out of order", 1, 0, 4119}, {"a new entry's item past 0", 0, 1, 4119}};
    for (const Case& c : refused) {
        EXPECT_EQ(avi_edit_AddClipToMplsEntry(editor_, &times, c.mpls, c.item, clip, &mark, &mpls), c.result) << c.what;
        EXPECT_EQ(mark, 0u) << c.what;
        EXPECT_EQ(mpls, 0u) << c.what;
        EXPECT_TRUE(mplsEntries().empty()) << c.what << ": nothing made";
    }
    ASSERT_EQ(avi_edit_AddClipToMplsEntry(editor_, &times, 0, 0, clip, &mark, &mpls), 0u);
    ASSERT_EQ(avi_edit_AddClipToMplsEntry(editor_, &times, 0, 1, add(2, 5, 2), &mark, &mpls), 0u);
    // Item 0 would go in front of item 1, the entry's last. Accepting it would renumber clips that
    // are already placed, while item 2 below is simply appended.
    EXPECT_EQ(avi_edit_AddClipToMplsEntry(editor_, &times, 0, 0, add(2, 5, 3), &mark, &mpls), 4119u)
        << "in front of the entry's two clips";
    EXPECT_EQ(avi_edit_AddClipToMplsEntry(editor_, &times, 0, 2, add(2, 5, 4), &mark, &mpls), 0u);
    EXPECT_EQ(mark, 3u);
    EXPECT_EQ(references(mpls), 3u);
    uint8_t flag = 0;
    EXPECT_EQ(avi_edit_IsPlayListEntry(editor_, clip, &flag), 0u);
}

TEST_F(AviEditRegisterMovies, AnMplsEntrysDurationIsSetByItsIndex) {
    const avi_DateTime at{540, 2009, 3, 6, 8, 0, 0};
    // Until a clip has been registered there is no folder to look in, which is a different error
    // from an index past the last entry.
    EXPECT_EQ(avi_edit_SetMplsEntryDuration(editor_, &at, 0, 1000), 4104u) << "no MPLS folder";
    expectBroken();
    // The numbers must rise from 0 without a gap, as a new entry is made for the next number
    // alone.
    for (uint32_t i = 0; i < 5; ++i) {
        uint32_t mark = 0;
        ASSERT_EQ(registerClip(i, 0, &mark), 0u);
    }
    EXPECT_EQ(avi_edit_SetMplsEntryDuration(editor_, &at, 5, 1000), 4119u) << "five entries";
    expectBroken();
    // The registrations left the state at needing a flush, so it is set back to show that setting
    // a duration asks for a flush by itself.
    editor_->values.modifyState = AVI_MODIFY_COMPLETE;
    ASSERT_EQ(avi_edit_SetMplsEntryDuration(editor_, &at, 4, 2500), 0u);
    EXPECT_EQ(duration(mplsEntries()[4]), 225000u) << "2.5 s at 90 kHz";
    EXPECT_EQ(editor_->values.modifyState, AVI_MODIFY_NEED_FLUSH);
    uint32_t seconds = 0;
    // The edit's time is the local time in seconds, with no zone taken off.
    ASSERT_EQ(avi_lib_LocalDateTimeToSec(&at, &seconds), 0u);
    EXPECT_EQ(editor_->values.modifyTime, seconds);
    ASSERT_EQ(avi_edit_SetMplsEntryDuration(editor_, &at, 0, 0xFFFFFFFF), 0u);
    EXPECT_EQ(duration(mplsEntries()[0]), 0xFFFFFFFFu) << "saturated";
    expectIdle();
}

TEST_F(AviEditRegisterMovies, AClipOfNoPredefinedProfileOrOverTheLimitIsRefused) {
    avi_AvchdDescription d = avchd(0, 0);
    // Changes the first attribute so that no row fits. Unlike the same refusal for an MP4 movie,
    // which leaves the editor idle, this one breaks it.
    d.movie.attributes[0] ^= 0x5A5A;
    const avi_DateTime now{540, 2009, 3, 5, 12, 0, 0};
    const avi_DateTime content[2] = {now, now};
    uint32_t mark = 0;
    EXPECT_EQ(avi_edit_RegisterAVCHDContent(editor_, &d, &now, content, &mark, &entry_, &id_, &created_), 4119u);
    expectBroken();
    // The count is set straight to the limit instead of registering 4000 clips. The check reads
    // the cached number, so it has to be put back before the next case.
    avi_cache_SetContentNum(editor_->values.pEntryCache, 2, 4000);
    EXPECT_EQ(registerClip(0, 0, &mark), 4129u);
    EXPECT_EQ(entry_, 0u);
    expectBroken();
    avi_cache_SetContentNum(editor_->values.pEntryCache, 2, 0);
    avi_edit_SetState(editor_, 10);
    // The state is checked before anything else is done, so the call returns 4102 and the state
    // only needs setting back.
    EXPECT_EQ(registerClip(0, 0, &mark), 4102u);
    avi_edit_SetState(editor_, 0);
    // None of the refused clips left an MPLS entry behind.
    EXPECT_TRUE(mplsEntries().empty());
}

// An imported clip takes its complete profile, its MPLS entry and its marks.
TEST_F(AviEditRegisterMovies, AnImportedClipJoinsItsMplsEntryWithItsMarks) {
    const avi_DateTime now{540, 2009, 3, 5, 12, 0, 0};
    // The last value is the number of marks to take from the table.
    const avi_ClipDescription clip{now, now, 2};
    const avi_Profile p = profile();
    ASSERT_EQ(avi_edit_RegisterImportAVCHDContent(editor_, 0, 0, 4000, &now, &clip, &p, &markTable_, &entry_, &id_,
                                                  &created_),
              0u);
    EXPECT_EQ(created_, 1u);
    // 4000 ms at 90 ticks each.
    EXPECT_EQ(duration(entry_), 360000u);
    ASSERT_EQ(mplsEntries().size(), 1u);
    EXPECT_EQ(references(mplsEntries()[0]), 1u);
    avi_MarkRecord read[2] = {};
    // Marks are numbered from 1, so read[1] is the second, whose time is 200.
    ASSERT_EQ(avi_edit_GetMarks(editor_, entry_, 1, 2, read), 0u);
    EXPECT_EQ(read[1].timeLow, 200u);
    uint16_t id = 0;
    ASSERT_EQ(avi_sdk_GetContentProfileIndex(&owner_, entry_, &id), 0u);
    EXPECT_NE(id, 0u);
    expectIdle();
}

// A first file and two more, the last with the last-part flag: one parent of three parts with
// their sizes summed and their durations summed to the largest; then a single file.
TEST_F(AviEditRegisterMovies, ARecordingOfSeveralFilesIsOneParentOverItsFiles) {
    ASSERT_EQ(importFile("\x01" "PRIVATE/MOV00001.MPG", 0x100000000ull, 30000000, 0, 0), 0u);
    // Copied because the following calls reuse entry_ and id_, and the test must show that they
    // bring back the same parent.
    const qmf_AviEntryId parent = entry_;
    const avi_ContentPosition parentId = id_;
    EXPECT_EQ(created_, 1u);
    EXPECT_EQ(editor_->m2psPending, 1u);
    // A file that is not the last gets a parent at once, with itself as the first part, before it
    // is known whether more will follow.
    EXPECT_EQ(parts(parent), 1u);
    ASSERT_EQ(importFile("\x01" "PRIVATE/MOV00002.MPG", 0x200, 30000000, 0, 1), 0u);
    EXPECT_EQ(entry_, parent);
    EXPECT_EQ(id_.contentNumber, parentId.contentNumber);
    EXPECT_EQ(created_, 0u);
    ASSERT_EQ(importFile("\x01" "PRIVATE/MOV00003.MPG", 0x300, 1000, 1), 0u);
    EXPECT_EQ(entry_, parent);
    EXPECT_EQ(editor_->m2psPending, 0u) << "the last part ends the recording";
    EXPECT_EQ(parts(parent), 3u);
    // 0x100000000 + 0x200 + 0x300. The first file alone fills 32 bits, so both halves of the size
    // have to take part in the sum.
    EXPECT_EQ(size(parent), 0x100000500ull);
    // 30000000 ms are 2700000000 ticks, which fit in 32 bits, but two such files make 5400000000.
    // The third file must leave the largest value as it is and not wrap.
    EXPECT_EQ(duration(parent), 0xFFFFFFFFu) << "the sum saturated";
    EXPECT_EQ(avi_cache_GetContentNum(editor_->values.pEntryCache, 1), 1u) << "parts are no contents";
    // the second file's mark on its part
    std::vector<qmf_AviEntryId> children(3);
    ASSERT_EQ(avi_sdk_GetChildEntryList(&owner_, parent, 0, 3, children.data()), 0u);
    avi_MarkRecord read[2] = {};
    // The second file was imported with one mark, and it belongs to that file's part at position
    // 1.
    ASSERT_EQ(avi_edit_GetMarks(editor_, children[1], 1, 1, read), 0u);
    EXPECT_EQ(read[0].timeLow, 100u);
    EXPECT_EQ(avi_edit_GetMarks(editor_, parent, 1, 1, read), 4119u) << "none on the parent";

    // Nothing is pending any more, so a file with the last-part flag starts and ends its own
    // recording and needs no parent.
    ASSERT_EQ(importFile("\x01" "PRIVATE/MOV00004.MPG", 0x400, 1000, 1), 0u);
    EXPECT_NE(entry_, parent);
    EXPECT_EQ(id_.contentNumber, 2u);
    EXPECT_EQ(parts(entry_), 0u) << "a single file is one content";
    EXPECT_EQ(editor_->m2psPending, 0u);
    EXPECT_EQ(size(entry_), 0x400u);
    expectIdle();
}

// At the kind's limit a first or single file is refused, a part of a recording under way is
// not; the camera's own M2PS files need a predefined M2PS profile, which this set has not.
TEST_F(AviEditRegisterMovies, DividedPortionsAreNotCountedAgainstTheLimit) {
    ASSERT_EQ(importFile("\x01" "PRIVATE/MOV00001.MPG", 1, 1000, 0), 0u);
    // Set while the first recording is open: its next part is still accepted, and being the last
    // it closes the recording. The two files after it would be new contents and are refused.
    avi_cache_SetContentNum(editor_->values.pEntryCache, 1, 10000);
    ASSERT_EQ(importFile("\x01" "PRIVATE/MOV00002.MPG", 1, 1000, 1), 0u);
    EXPECT_EQ(importFile("\x01" "PRIVATE/MOV00003.MPG", 1, 1000, 1), 4129u);
    expectBroken();
    EXPECT_EQ(importFile("\x01" "PRIVATE/MOV00003.MPG", 1, 1000, 0), 4129u);
    expectBroken();
    // The refused first file must not open a recording, or the next file would be taken for a part
    // of it and pass the limit.
    EXPECT_EQ(editor_->m2psPending, 0u);

    const avi_ContentDateTimes d = dates(5, 1);
    avi_MovieDescription m{};
    m.duration = 1000;
    // Both start at 9 to show that the refusal sets them to 0.
    uint32_t count = 9;
    uint8_t continued = 9;
    EXPECT_EQ(avi_edit_RegisterM2PSContent(editor_, &m, "\x01" "PRIVATE/MOV00005.MPG", &d, 1, &entry_, &id_, &created_,
                                           &count, &continued),
              4119u);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(continued, 0u);
    expectBroken();
    EXPECT_EQ(avi_edit_RegisterM2PSContent(nullptr, &m, "x", &d, 1, &entry_, &id_, &created_, &count, &continued),
              4105u);
}

// A content's marks set by its id and part: on the part asked for, the content itself only
// when it has no parts; other kinds and parts refused, the editor as it was.
TEST_F(AviEditRegisterMovies, AContentsMarksGoOnTheSceneAsked) {
    const qmf_AviEntryId movie = add(1, 5, 1, "100ANV01/MAH00001.MPG");
    // This local name hides the fixture's parts() for the rest of the test.
    const std::vector<qmf_AviEntryId> parts = scenes(movie, 2);
    const avi_ContentPosition id{1, 1};
    const avi_DateTime at{540, 2009, 3, 6, 8, 0, 0};
    const avi_MarkData marks{0x1234, {1}, 2, 0, marks_};
    // Parts count from 1 in this call, so part 2 is parts[1]. Part 0 stands for the content
    // itself.
    ASSERT_EQ(avi_edit_SetContentMarks(editor_, 1, &id, 2, &at, &marks), 0u);
    avi_MarkRecord read[2] = {};
    ASSERT_EQ(avi_edit_GetMarks(editor_, parts[1], 1, 2, read), 0u);
    EXPECT_EQ(read[1].timeLow, 200u);
    EXPECT_EQ(avi_edit_GetMarks(editor_, parts[0], 1, 1, read), 4119u) << "none on the first part";
    struct Case {
        const char* what;
        uint32_t kind, part;
    };
    const Case refused[] = {{"a still's", 0, 1}, {"the content with parts", 1, 0}, {"a part past them", 1, 3}};
    for (const Case& c : refused) {
        EXPECT_EQ(avi_edit_SetContentMarks(editor_, c.kind, &id, c.part, &at, &marks), 4119u) << c.what;
        // These refusals are found before anything is changed, so they leave the editor usable and
        // no state has to be put back between the cases.
        expectIdle();
    }
    EXPECT_EQ(avi_edit_SetContentMarks(nullptr, 1, &id, 1, &at, &marks), 4105u);
}

}  // namespace edit_register_movies_test
