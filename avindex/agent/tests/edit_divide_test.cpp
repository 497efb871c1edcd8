// Movie division through the editor: an M2PS movie at a part boundary and at a time point
// (with and without parts), an AVCHD clip with its play item, the marks the halves of a clip
// would get, the checks of the kind's limits and the play lists' items, the watched
// positions' reports, and what a refused divide leaves.
#include <cstring>
#include <vector>

#include "avindex/agent/tests/avi_content_case.h"

namespace edit_divide_test {

// Fixture for dividing movies. It builds a movie with a neighbour behind it, reads entries back by
// position, and makes the records a divide takes: its halves and its watch records. Index and
// cache are read directly, so the tests do not depend on the editor's own reports alone.
class AviEditDivide : public AviContentCase {
protected:
    void TearDown() override {
        // A divide may leave files open and the state at AVI_MODIFY_NEED_FLUSH. Both are put back
        // before the base tear-down gets the editor.
        avi_man_CloseAviFiles(editor_->head.pAviFileMan);
        editor_->values.modifyState = AVI_MODIFY_COMPLETE;
        AviContentCase::TearDown();
    }
    // An M2PS movie on the 5th with n parts, a second movie behind it.
    qmf_AviEntryId movie(uint32_t parts) {
        // 900000 ticks are 10 s, which the time point tests split into 4 s and 6 s. The movie is
        // content 1 of date 1.
        const qmf_AviEntryId m = add(1, 5, 1, "100MNV01/M2U00001.MPG", 900000);
        if (parts > 0) scenes(m, parts);
        // The neighbour starts as content 2 and moves to 3 once the first movie is divided, which
        // shows that the new half is put between them.
        add(1, 5, 2, "100MNV01/M2U00002.MPG");
        return m;
    }
    uint32_t children(qmf_AviEntryId content) {
        uint32_t n = 0;
        EXPECT_EQ(avi_sdk_GetChildEntryCount(&owner_, content, &n), 0u);
        return n;
    }
    // Resolves a position to its entry at the time of the call. Positions shift with each divide,
    // so an entry id has to be fetched again afterwards, while ids already held stay valid for the
    // same content.
    qmf_AviEntryId at(uint32_t kind, avi_ContentPosition p) {
        qmf_AviEntryId e = 0;
        uint32_t count = 0;
        EXPECT_EQ(avi_edit_GetContentAt(editor_, kind, 0, &p, &e, &count), 0u);
        return e;
    }
    // The duration in the index's ticks, not in milliseconds: 4000 ms read back as 360000.
    uint32_t stored(qmf_AviEntryId entry) {
        uint32_t d = 0;
        EXPECT_EQ(avi_sdk_GetContentDuration(&owner_, entry, &d), 0u);
        return d;
    }
    // A watch record naming the entry as the resume records name it.
    avi_DivideWatch watch(qmf_AviEntryId entry, uint8_t selector) {
        // The record refers to the fixture's created_, which each call overwrites. Two records may
        // be alive together as long as they are for the same entry; for different ones the first
        // would then see the second's time.
        avi_DivideWatch w{};
        EXPECT_EQ(avi_sdk_GetLastMovieFileName(&owner_, name_), 0u);
        uint32_t created = 0;
        EXPECT_EQ(avi_sdk_GetContentId(&owner_, entry, &w.content.keyHigh, &w.content.keyLow), 0u);
        EXPECT_EQ(avi_sdk_GetContentCreationTime(&owner_, entry, &created), 0u);
        avi_lib_SecToDateTime(created, 0, &created_);
        w.content.name = name_;
        w.content.valid = 1;
        // Key, entry, creation time and duration are taken from the index, so the record matches
        // the entry as it stands before the divide. It has to be built before the divide is
        // called.
        w.content.entry = entry;
        w.content.creation = &created_;
        w.content.duration = stored(entry);
        w.reportSelector = selector;
        return w;
    }
    // Describes one resulting file of a divide at a time point. The rest of the record stays zero,
    // among it the flag for the extra block and the upper part of the size.
    static avi_M2psHalf half(uint32_t ms, uint32_t size, const char* path) {
        avi_M2psHalf h{};
        h.durationMs = ms;
        h.sizeLow = size;
        h.directoryKind = 1;
        std::strncpy(h.path, path, sizeof h.path);
        // The file's two stamps have a zone of 0, while dateTime is the content's local time in
        // its zone. The three hours differ so that a mix-up would show.
        h.fileCreation = {0, 2009, 3, 5, 11, 0, 1};
        h.fileModification = {0, 2009, 3, 5, 10, 0, 1};
        h.dateTime = {540, 2009, 3, 5, 12, 0, 1};
        return h;
    }
    // The time of the division handed to each divide. The pair tests compare their stamps with it
    // through seconds().
    const avi_DateTime now_{540, 2009, 4, 1, 9, 0, 0};
    char name_[16] = {};
    avi_DateTime created_{};
};

TEST_F(AviEditDivide, AtASceneMovesTheTail) {
    const qmf_AviEntryId m = movie(3);
    const uint32_t before = avi_cache_GetContentNum(editor_->values.pEntryCache, 1);
    const avi_ContentPosition path{1, 1};
    avi_ContentPosition first{}, second{};
    uint32_t point = 9, moved = 9;
    // The first part and one past the three are refused, and nothing changes.
    for (uint32_t a : {0u, 1u, 4u}) {
        // The argument is the number of the first part that moves. Part 1 would leave nothing in
        // the first half and part 4 does not exist, so the valid range here is 2 to 3.
        EXPECT_EQ(avi_edit_DivideM2PSContentAtPart(editor_, &path, a, &now_, &first, &second, &point, &moved),
                  AVI_ERR_RANGE)
            << a;
        // These checks guard that a refusal comes before the first change: nothing to flush and no
        // error state, so the same editor can go on to the valid divide below.
        EXPECT_EQ(editor_->values.modifyState, AVI_MODIFY_COMPLETE);
        EXPECT_EQ(avi_edit_GetState(editor_), 0u) << "a refused divide keeps the editor";
    }
    // Cutting at part 2 of 3 leaves part 1 in place and moves parts 2 and 3. So point, the number
    // of parts the first half keeps, is 1 and moved is 2.
    ASSERT_EQ(avi_edit_DivideM2PSContentAtPart(editor_, &path, 2, &now_, &first, &second, &point, &moved), 0u);
    EXPECT_EQ(first.dateNumber, 1u);
    EXPECT_EQ(first.contentNumber, 1u);
    EXPECT_EQ(second.dateNumber, 1u);
    EXPECT_EQ(second.contentNumber, 2u);
    EXPECT_EQ(point, 1u);
    EXPECT_EQ(moved, 2u);
    // The original entry stays as the first half, and the second half is a new entry right behind
    // it. References to the old id thus keep naming the start of the movie.
    EXPECT_EQ(at(1, {1, 1}), m);
    const qmf_AviEntryId copy = at(1, {1, 2});
    EXPECT_EQ(children(m), 1u);
    EXPECT_EQ(children(copy), 2u);
    // The cached count of the kind has to grow with the index, since the limit check reads it from
    // the cache.
    EXPECT_EQ(avi_cache_GetContentNum(editor_->values.pEntryCache, 1), before + 1);
    EXPECT_EQ(editor_->values.modifyState, AVI_MODIFY_NEED_FLUSH);
    // A movie without parts is not divided at a part.
    const avi_ContentPosition plain{1, 3};
    EXPECT_EQ(avi_edit_DivideM2PSContentAtPart(editor_, &plain, 2, &now_, &first, &second, &point, &moved),
              AVI_ERR_RANGE);
}

TEST_F(AviEditDivide, AtASceneInAPlayList) {
    const qmf_AviEntryId m = movie(2);
    const qmf_AviEntryId other = at(1, {1, 2});
    const std::vector<qmf_AviEntryId> lists = playLists(1, {{m, other}});
    // The cached count is set to the two items of the list by hand, so that the 3 read at the end
    // must come from the divide.
    avi_cache_SetPlaylistContentNum(editor_->values.pEntryCache, 1, 2);
    const avi_ContentPosition path{1, 1};
    avi_ContentPosition first{}, second{};
    uint32_t point = 0, moved = 0;
    ASSERT_EQ(avi_edit_DivideM2PSContentAtPart(editor_, &path, 2, &now_, &first, &second, &point, &moved), 0u);
    const qmf_AviEntryId copy = at(1, {1, 2});
    // The new half has to be placed directly behind the first in the list, before the other movie.
    // Appended at the end, the list would play the movie's tail after its neighbour.
    std::vector<qmf_AviEntryId> items(3);
    ASSERT_EQ(avi_sdk_GetPlayListItemEntryList(&owner_, lists[0], 0, 3, items.data()), 0u);
    EXPECT_EQ(items, (std::vector<qmf_AviEntryId>{m, copy, other})) << "the second half follows in the play list";
    EXPECT_EQ(avi_cache_GetPlaylistContentNum(editor_->values.pEntryCache, 1), 3u) << "play list 1's count refreshed";
}

TEST_F(AviEditDivide, CheckLimitsAndPlayLists) {
    const qmf_AviEntryId m = movie(0);
    const qmf_AviEntryId other = at(1, {1, 2});
    uint8_t inFirst = 9;
    // inFirst tells whether play list 1 holds the movie. It starts at 9 to show that a 0 is
    // written as well.
    ASSERT_EQ(avi_edit_CheckDivide(editor_, 1, m, &inFirst), 0u);
    EXPECT_EQ(inFirst, 0u) << "no play list holds it";
    // Play list 1 holds it twice among 99 items: 101 after the divide.
    std::vector<qmf_AviEntryId> items(97, other);
    items.push_back(m);
    items.push_back(m);
    const std::vector<qmf_AviEntryId> lists = playLists(1, {items, {other}});
    // Each appearance in a list grows into two items. 99 items with the movie in twice would make
    // 101, and the list may hold 100.
    EXPECT_EQ(avi_edit_CheckDivide(editor_, 1, m, &inFirst), AVI_ERR_PLAYLIST_FULL);
    // Item 0 is one of the 97 others, so the movie is still in twice and 98 + 2 = 100 just fits.
    ASSERT_EQ(avi_sdk_RemovePlayListItemEntryAt(&owner_, lists[0], 0, 0), 0u);
    ASSERT_EQ(avi_edit_CheckDivide(editor_, 1, m, &inFirst), 0u);
    EXPECT_EQ(inFirst, 1u) << "98 items and 2 more fit";
    // The kind's limit, an unsupported kind and a kind without divide.
    ASSERT_EQ(avi_cache_SetContentNum(editor_->values.pEntryCache, 1, 9999), 0u);
    EXPECT_EQ(avi_edit_CheckDivide(editor_, 1, m, &inFirst), 0u);
    ASSERT_EQ(avi_cache_SetContentNum(editor_->values.pEntryCache, 1, 10000), 0u);
    EXPECT_EQ(avi_edit_CheckDivide(editor_, 1, m, &inFirst), AVI_ERR_KIND);
    // Count and support flag are put back before each following check, so that only one condition
    // is broken at a time and the error can be traced to it.
    ASSERT_EQ(avi_cache_SetContentNum(editor_->values.pEntryCache, 1, 2), 0u);
    editor_->head.contSupport[1] = 0;
    EXPECT_EQ(avi_edit_CheckDivide(editor_, 1, m, &inFirst), AVI_ERR_KIND);
    editor_->head.contSupport[1] = 1;
    // Stills are a supported kind but cannot be divided, and this has its own error code, apart
    // from that for a full or unsupported kind.
    EXPECT_EQ(avi_edit_CheckDivide(editor_, 0, m, &inFirst), AVI_ERR_INTERNAL);
}

TEST_F(AviEditDivide, M2psAtTimeWhole) {
    const qmf_AviEntryId m = movie(0);
    const avi_ContentPosition path{1, 1};
    // The halves bring their own durations and sizes, and these are what the index has to store
    // afterwards. Together they make up the movie's 10 s.
    const avi_M2psHalf halves[2] = {half(4000, 0x1000, "100MNV01/M2U00001.MPG"),
                                    half(6000, 0x2000, "100MNV01/M2U00003.MPG")};
    // Both records name the same movie but ask for different reports: kind 1 for the second half,
    // kind 3 for the first half without a change mark.
    const avi_DivideWatch watches[2] = {watch(m, 1), watch(m, 1)};
    const uint32_t kinds[2] = {1, 3};
    avi_ContentPosition first{}, second{};
    uint32_t point = 9, moved = 9;
    avi_DivideWatchResult results[2] = {};
    // a division point for a movie without parts
    EXPECT_EQ(avi_edit_DivideM2PSContent(editor_, &path, 1, halves, 0, 0, 90000, &now_, watches, kinds, &first,
                                         &second, &point, &moved, results),
              AVI_ERR_RANGE);
    EXPECT_EQ(avi_edit_GetState(editor_), 0u);
    // 360000 ticks are 4 s, the length given for the first half.
    ASSERT_EQ(avi_edit_DivideM2PSContent(editor_, &path, 0, halves, 0, 0, 360000, &now_, watches, kinds, &first,
                                         &second, &point, &moved, results),
              0u);
    EXPECT_EQ(second.contentNumber, 2u);
    // With no parts, none are kept and none are moved, so both numbers are 0 although the divide
    // took place.
    EXPECT_EQ(point, 0u);
    EXPECT_EQ(moved, 0u);
    const qmf_AviEntryId copy = at(1, {1, 2});
    EXPECT_NE(copy, m);
    // 4000 ms times 90000 / 1000 gives 360000 ticks, and 6000 ms give 540000: the 900000 the movie
    // had.
    EXPECT_EQ(stored(m), 4000u * 90000 / 1000) << "the half's duration in the index's units";
    EXPECT_EQ(stored(copy), 6000u * 90000 / 1000);
    uint32_t high = 9, low = 9;
    ASSERT_EQ(avi_sdk_GetContentValuePair24(&owner_, copy, &high, &low), 0u);
    EXPECT_EQ(high, 0u);
    EXPECT_EQ(low, 0x2000u) << "the second half's size";
    // The first watch reports the second half, changed; the second the first half, unchanged.
    EXPECT_EQ(results[0].found, 1u);
    EXPECT_EQ(results[0].entry, copy);
    EXPECT_EQ(results[0].changed, 1u);
    EXPECT_EQ(results[0].duration, stored(copy));
    EXPECT_EQ(results[0].dateTime.td, 540);
    EXPECT_EQ(results[0].dateTime.hour, 12u) << "its creation in its zone";
    EXPECT_EQ(results[1].entry, m);
    EXPECT_EQ(results[1].changed, 0u);
    EXPECT_EQ(editor_->values.modifyState, AVI_MODIFY_NEED_FLUSH);
}

// A half's extra block is the content's attribute record: it reads back part by part as
// the caller gave it, an absent part absent.
TEST_F(AviEditDivide, AHalfsExtraBlockReadsBackAsGiven) {
    movie(0);
    const avi_ContentPosition path{1, 1};
    avi_M2psHalf halves[2] = {half(4000, 0x1000, "100MNV01/M2U00001.MPG"),
                              half(6000, 0x2000, "100MNV01/M2U00003.MPG")};
    // A reference into the second half, so the parts filled in below are what the divide gets.
    // Part c is left untouched and serves as the absent one.
    avi_AttrExchange& extra = halves[1].extra;
    halves[1].extraFlag = 1;
    // Four different values, so parts stored in each other's place would not compare equal.
    // Several have the top bit set, which a signed or narrowed copy would spoil.
    extra.a = {1, 0x80000199};
    extra.b = {1, 0x87654321};
    extra.d = {1, 0x0000F00F};
    extra.e = {1, 0xDEADBEEF};
    // Empty watch records: this test watches nothing, but the call takes both records and both
    // kinds all the same.
    const avi_DivideWatch watches[2] = {};
    const uint32_t kinds[2] = {0, 0};
    avi_ContentPosition first{}, second{};
    uint32_t point = 9, moved = 9;
    avi_DivideWatchResult results[2] = {};
    ASSERT_EQ(avi_edit_DivideM2PSContent(editor_, &path, 0, halves, 0, 0, 360000, &now_, watches, kinds, &first,
                                         &second, &point, &moved, results),
              0u);
    // The position comes from the divide itself and leads to the new entry. The record is read
    // from the index rather than from the input.
    avi_AttrExchange back{};
    ASSERT_EQ(avi_common_GetEntryAttr(&owner_, nullptr, at(1, second), &back), 0u);
    // Two parallel arrays in the same order, so one loop can compare the parts and name the
    // failing one by its letter.
    const avi_AttrPart* want[5] = {&extra.a, &extra.b, &extra.c, &extra.d, &extra.e};
    const avi_AttrPart* got[5] = {&back.a, &back.b, &back.c, &back.d, &back.e};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(got[i]->present, want[i]->present) << "part " << "ABCDE"[i];
        EXPECT_EQ(got[i]->value, want[i]->value) << "part " << "ABCDE"[i];
    }
}

TEST_F(AviEditDivide, M2psAtTimeInside) {
    // With three parts the cut can fall inside one of them. Part 2 is then split itself, and the
    // three parts become four.
    const qmf_AviEntryId m = movie(3);
    const avi_ContentPosition path{1, 1};
    const avi_M2psHalf halves[2] = {half(1000, 10, "100MNV01/M2U00001.MPG"),
                                    half(2000, 20, "100MNV01/M2U00003.MPG")};
    const uint32_t kinds[2] = {2, 2};
    const avi_DivideWatch watches[2] = {watch(m, 0), avi_DivideWatch{}};
    avi_ContentPosition first{}, second{};
    uint32_t point = 9, moved = 9;
    avi_DivideWatchResult results[2] = {};
    ASSERT_EQ(avi_edit_DivideM2PSContent(editor_, &path, 2, halves, 0, 0, 90000, &now_, watches, kinds, &first,
                                         &second, &point, &moved, results),
              0u);
    // The first half keeps parts 1 and 2, the latter shortened. The second half gets the rest of
    // part 2 and part 3, so moved counts the new piece of the cut part too.
    EXPECT_EQ(point, 2u);
    EXPECT_EQ(moved, 2u);
    const qmf_AviEntryId copy = at(1, {1, 2});
    EXPECT_EQ(children(m), 2u) << "part 1 and the first half of part 2";
    EXPECT_EQ(children(copy), 2u) << "the second half of part 2 and part 3";
    // The movie's own record does not match a part's position; the second record is empty.
    EXPECT_EQ(results[0].found, 0u);
    EXPECT_EQ(results[1].found, 0u);
}

TEST_F(AviEditDivide, WatchReports) {
    const qmf_AviEntryId m = movie(3);
    // An id that need not exist: no row expects the second half, so nothing is read from it. The
    // report function is called directly and no divide takes place.
    const qmf_AviEntryId copy = 77;
    std::vector<qmf_AviEntryId> parts(3);
    ASSERT_EQ(avi_sdk_GetChildEntryList(&owner_, m, 0, 3, parts.data()), 0u);
    const avi_ContentPosition path{1, 1};
    // parts[1] is passed as the first half. Kind 0 and 3 report it, with and without the change
    // mark. Kind 2 reports the part before the division point: point 2 gives parts[0], point 3
    // gives parts[1], and point 1 has nothing in front of it.
    struct {
        uint8_t found, selector;
        uint32_t kind, point, result;
        qmf_AviEntryId entry;
        uint8_t changed;
    } cases[] = {
        {0, 1, 0, 2, 0, 0, 0},                  // not found: nothing
        {1, 1, 0, 2, 0, parts[1], 1},           // the first half
        {1, 1, 3, 2, 0, parts[1], 0},           // the first half, unchanged
        {1, 1, 2, 2, 0, parts[0], 0},           // the scene in front of the division point
        {1, 0, 2, 3, 0, parts[1], 0},           // the selector clear: the scene in front only
        {1, 0, 1, 2, AVI_ERR_RANGE, 0, 0},      // the selector clear allows no half
        {1, 1, 4, 2, AVI_ERR_INTERNAL, 0, 0},   // no such report
        {1, 1, 2, 1, 0, 0, 0},                  // nothing in front of the first scene of the first movie
    };
    for (const auto& c : cases) {
        avi_DivideWatchResult r{};
        // Set so that the rows without an entry show the duration being cleared to 0.
        r.duration = 9;
        EXPECT_EQ(avi_edit_GetDivideWatchResult(editor_, 1, c.found, c.selector, c.kind, parts[1], copy, &path, c.point,
                                                &r),
                  c.result)
            << int(c.selector) << " " << c.kind << " " << c.point;
        // After a refusal the result record is not looked at, so these rows fix the error code
        // alone.
        if (c.result != 0) continue;
        EXPECT_EQ(r.found, c.found);
        EXPECT_EQ(r.entry, c.entry) << int(c.selector) << " " << c.kind << " " << c.point;
        EXPECT_EQ(r.changed, c.changed);
        if (c.entry != 0) { EXPECT_EQ(r.duration, stored(c.entry)); }
        if (c.entry == 0) { EXPECT_EQ(r.duration, 0u); }
    }
}

// Adds clips that hang on MPLS entries. A clip's place there, an entry and an item in it, has to
// be kept in step with its place in the date.
class AviEditDivideClips : public AviEditDivide {
protected:
    // Three clips on the 5th in MPLS entry 1, two on the 6th in MPLS entry 2.
    void clips() {
        for (uint8_t s : {1, 2, 3}) clip_.push_back(add(2, 5, s, "", 180000));
        for (uint8_t s : {1, 2}) clip_.push_back(add(2, 6, s, "", 180000));
        // The MPLS entries are made as plain entries on another day and another kind. They need
        // only exist and hold references, and they do not disturb the clips' dates.
        mpls_[0] = add(0, 7, 1);
        mpls_[1] = add(0, 7, 2);
        // The first three clips go to the first entry and the other two to the second. The order
        // of appending is the order of the items, so it has to follow the clips' times.
        for (size_t i = 0; i < clip_.size(); ++i)
            ASSERT_EQ(qmf_AviApi_AppendReferenceEntry(index(), mpls_[i < 3 ? 0 : 1], clip_[i]), 0u);
        // The cache keeps each entry's number and its count of marks. The counts 3 and 2 must
        // equal the references appended above, because mark numbers are summed from them.
        ASSERT_EQ(avi_cache_AppendMplsEntry(editor_->values.pEntryCache, mpls_[0], 1, 3), 0u);
        ASSERT_EQ(avi_cache_AppendMplsEntry(editor_->values.pEntryCache, mpls_[1], 2, 2), 0u);
    }
    // The mark is counted from 0 in both parts, unlike content positions: the second clip of the
    // first entry is {0, 1}.
    static avi_AvchdHalf half(uint32_t mpls, uint32_t item, uint32_t ms) {
        avi_AvchdHalf h{};
        h.mark = {mpls, item};
        h.dateTime = {540, 2009, 3, 5, 12, 0, 2};
        h.durationMs = ms;
        return h;
    }
    std::vector<qmf_AviEntryId> clip_;
    qmf_AviEntryId mpls_[2] = {};
};

TEST_F(AviEditDivideClips, ClipWithItsPlayItem) {
    clips();
    // Content 2 of date 1 is clip_[1], whose item is 1 in entry 0. A correct call has to give item
    // 1 for the first half and item 2 for the second.
    const avi_ContentPosition path{1, 2};
    const uint32_t kinds[2] = {1, 0};
    const avi_DivideWatch watches[2] = {watch(clip_[1], 1), avi_DivideWatch{}};
    avi_ContentPosition first{}, second{};
    avi_DivideWatchResult results[2] = {};
    // Places that are not the clip's, in entry 1 or across entries.
    const avi_AvchdHalf wrong[][2] = {{half(0, 2, 1), half(0, 3, 1)}, {half(1, 1, 1), half(1, 2, 1)},
                                      {half(0, 1, 1), half(1, 2, 1)}};
    for (const auto& w : wrong) {
        EXPECT_EQ(avi_edit_DivideAVCHDContent(editor_, &path, w, &now_, 0, 90000, watches, kinds, &first, &second,
                                              results),
                  AVI_ERR_DIVIDE_MISMATCH);
        // A mismatch is found before anything is changed, so the same editor can do the correct
        // divide that follows.
        EXPECT_EQ(avi_edit_GetState(editor_), 0u);
    }
    const avi_AvchdHalf halves[2] = {half(0, 1, 500), half(0, 2, 1500)};
    // 45000 ticks are 500 ms, the length of the first half. The clip's 180000 ticks give way to
    // the durations passed in.
    ASSERT_EQ(avi_edit_DivideAVCHDContent(editor_, &path, halves, &now_, 0, 45000, watches, kinds, &first, &second,
                                          results),
              0u);
    EXPECT_EQ(first.contentNumber, 2u);
    EXPECT_EQ(second.contentNumber, 3u);
    const qmf_AviEntryId copy = at(2, {1, 3});
    EXPECT_EQ(at(2, {1, 2}), clip_[1]);
    EXPECT_EQ(stored(copy), 1500u * 90000 / 1000);
    // The copy follows the clip in its MPLS entry, which has one mark more.
    std::vector<qmf_AviEntryId> held(4);
    // The reference list has to take the copy between the clip and its successor. The later clip
    // moves from item 2 to item 3.
    ASSERT_EQ(avi_sdk_GetReferenceDstEntryList(&owner_, mpls_[0], 0, 4, held.data()), 0u);
    EXPECT_EQ(held, (std::vector<qmf_AviEntryId>{clip_[0], clip_[1], copy, clip_[2]}));
    uint32_t position = 0, marks = 0;
    ASSERT_EQ(avi_cache_GetMplsEntryPos(editor_->values.pEntryCache, mpls_[0], &position, &marks), 0u);
    EXPECT_EQ(marks, 4u);
    uint32_t mark = 0, duration = 0;
    // The first clip of date 2 is the first mark of the second entry. It had 3 marks before it and
    // now has 4, so its number goes from 4 to 5 although it was not touched.
    const avi_ContentPosition next{2, 1};
    ASSERT_EQ(avi_edit_GetMarkNo(editor_, 0, &next, &mark, &duration), 0u);
    EXPECT_EQ(mark, 5u);
    EXPECT_EQ(results[0].entry, copy);
    EXPECT_EQ(results[0].changed, 1u);
    EXPECT_EQ(results[1].found, 0u);
    EXPECT_EQ(editor_->values.modifyState, AVI_MODIFY_NEED_FLUSH);
    // A clip no MPLS entry holds.
    add(2, 6, 3);
    const avi_ContentPosition stray{2, 3};
    const avi_AvchdHalf any[2] = {half(1, 2, 1), half(1, 3, 1)};
    EXPECT_EQ(avi_edit_DivideAVCHDContentNoWatch(editor_, &stray, any, &now_, 0, 90000, &first, &second),
              AVI_ERR_NOT_ONE);
}

TEST_F(AviEditDivideClips, MarksOfTheHalves) {
    // Five marks before MPLS entry 2, which holds three clips; the third is divided.
    std::vector<qmf_AviEntryId> c;
    for (uint8_t s : {1, 2, 3}) c.push_back(add(2, 5, s));
    // The first entry holds no references at first. Its five marks exist in the cache alone, which
    // is enough because the numbers are worked out from the cached counts.
    const qmf_AviEntryId a = add(0, 7, 1), b = add(0, 7, 2);
    for (qmf_AviEntryId clip : c) ASSERT_EQ(qmf_AviApi_AppendReferenceEntry(index(), b, clip), 0u);
    ASSERT_EQ(avi_cache_AppendMplsEntry(editor_->values.pEntryCache, a, 1, 5), 0u);
    ASSERT_EQ(avi_cache_AppendMplsEntry(editor_->values.pEntryCache, b, 2, 3), 0u);
    const avi_ContentPosition path{1, 3};
    const avi_MarkPosition first{1, 2}, second{1, 3};
    uint32_t mark = 9, next = 9;
    avi_ContentPosition p1{}, p2{};
    // The divided clip is the third item behind five marks, so its mark is 5 + 3 = 8 and the
    // second half would get 9. This is a preview: the positions are given, but nothing is divided.
    ASSERT_EQ(avi_edit_GetAVCHDDivideMarks(editor_, &path, &first, &second, &mark, &next, &p1, &p2), 0u);
    EXPECT_EQ(mark, 8u);
    EXPECT_EQ(next, 9u);
    EXPECT_EQ(p2.contentNumber, 4u);
    // Entry number 2 counts from 0 and would be a third entry, while there are two. The refusal
    // clears the mark left by the call before.
    const avi_MarkPosition wrongFirst{2, 2}, wrongSecond{2, 3};
    EXPECT_EQ(avi_edit_GetAVCHDDivideMarks(editor_, &path, &wrongFirst, &wrongSecond, &mark, &next, &p1, &p2),
              AVI_ERR_DIVIDE_MISMATCH);
    EXPECT_EQ(mark, 0u);
    // Held by two entries.
    ASSERT_EQ(qmf_AviApi_AppendReferenceEntry(index(), a, c[2]), 0u);
    EXPECT_EQ(avi_edit_GetAVCHDDivideMarks(editor_, &path, &first, &second, &mark, &next, &p1, &p2),
              AVI_ERR_UNEXPECTED);
    // The state shows that the three previews left nothing to be written.
    EXPECT_EQ(editor_->values.modifyState, AVI_MODIFY_COMPLETE);
}

// A movie's pair record (item 9) in the group holder, shared out by the division: the first
// half keeps the first identifier, the second half takes the second and joins the holder,
// both records stamped with the division's time; without a first identifier the first half
// leaves the holder; without a second one the copy gets nothing. A record that is not current
// or lacks a value stays as it was.
class AviEditDividePairs : public AviEditDivide {
protected:
    // Stores a record of eleven words for the content: bytes 0 to 15 are the first identifier,
    // bytes 16 to 31 the second, and words 8 and 9 are the two values. Each identifier is filled
    // with one repeated byte, so its first byte is enough to recognise it.
    void pair(uint32_t kind, avi_ContentPosition p, uint8_t a, uint8_t b, uint32_t valueY = 1) {
        uint32_t record[11] = {};
        std::memset(record, a, 16);
        std::memset(record + 4, b, 16);
        record[8] = 1;
        record[9] = 1;
        ASSERT_EQ(avi_edit_SetContentPairRecord(editor_, kind, &p, &now_, record), 0u);
        if (valueY == 0) {
            // a value of 0 written behind the editor's back, the record kept current
            const qmf_AviEntryId e = at(kind, p);
            // A record is current while its stamp equals the content's modification time. Using
            // that time here leaves the value of 0 as the only reason for the division to pass the
            // record over.
            uint32_t modified = 0;
            ASSERT_EQ(avi_sdk_GetContentModificationTime(&owner_, e, &modified), 0u);
            record[9] = 0;
            ASSERT_EQ(avi_sdk_SetEntryItem9(&owner_, e, modified, record), 0u);
        }
    }
    struct Holder {
        uint8_t flag;
        uint8_t a, b;  // the identifiers' first bytes
        uint32_t stamp;
    };
    // Reads the record twice on purpose. The editor's query gives the flag, while stamp and
    // identifiers come straight from the index, so a record that is no longer current can still be
    // inspected. Without a record the stamp stays 0.
    Holder holder(uint32_t kind, avi_ContentPosition p) {
        Holder h{};
        uint32_t record[11] = {};
        EXPECT_EQ(avi_edit_GetHolderRecord(editor_, kind, 0, &p, &h.flag, record), 0u);
        const qmf_AviEntryId e = at(kind, p);
        uint32_t present = 0;
        uint32_t raw[11] = {};
        EXPECT_EQ(avi_sdk_GetEntryItem9(&owner_, e, &present, &h.stamp, raw), 0u);
        h.a = reinterpret_cast<const uint8_t*>(raw)[0];
        h.b = reinterpret_cast<const uint8_t*>(raw)[16];
        return h;
    }
    // Turns the division's local time into the seconds the index uses for its stamps, so the two
    // can be compared.
    uint32_t seconds() {
        uint32_t s = 0;
        EXPECT_EQ(avi_lib_LocalDateTimeToSec(&now_, &s), 0u);
        return s;
    }
    // Looks the content up in the group holder's member list itself, since a record on the entry
    // does not prove membership. An empty holder skips the list call, as there is nothing to ask
    // for.
    bool inHolder(qmf_AviEntryId content) {
        const qmf_AviEntryId holder = avi_cache_GetGroupHolder(editor_->values.pEntryCache);
        uint32_t n = 0;
        EXPECT_EQ(avi_sdk_GetGroupMemberCount(&owner_, holder, &n), 0u);
        std::vector<qmf_AviEntryId> members(n);
        if (n != 0) { EXPECT_EQ(avi_sdk_GetGroupMemberList(&owner_, holder, 0, n, members.data()), 0u); }
        for (qmf_AviEntryId m : members)
            if (m == content) return true;
        return false;
    }
    // Outputs of the divide calls. They are members because most of these tests check the halves
    // through holder() and do not look at them.
    uint32_t point_ = 0, moved_ = 0;
    avi_ContentPosition first_{}, second_{};
};

TEST_F(AviEditDividePairs, AtAMemberFileEachHalfKeepsItsIdentifier) {
    const avi_ContentPosition path{1, 1};
    const qmf_AviEntryId m = movie(2);
    pair(1, path, 0xAA, 0xBB);
    // After the cut each record has one identifier left and the other cleared. Together the halves
    // carry what the one record held.
    ASSERT_EQ(avi_edit_DivideM2PSContentAtPart(editor_, &path, 2, &now_, &first_, &second_, &point_, &moved_), 0u);
    const Holder one = holder(1, {1, 1}), two = holder(1, {1, 2});
    EXPECT_EQ(one.flag, 1u);
    EXPECT_EQ(one.a, 0xAAu);
    EXPECT_EQ(one.b, 0u);
    EXPECT_EQ(two.flag, 1u);
    EXPECT_EQ(two.a, 0u);
    EXPECT_EQ(two.b, 0xBBu);
    EXPECT_EQ(one.stamp, seconds()) << "stamped with the division's time";
    EXPECT_EQ(two.stamp, seconds());
    EXPECT_TRUE(inHolder(m));
    EXPECT_TRUE(inHolder(at(1, {1, 2})));
}

TEST_F(AviEditDividePairs, WithoutAFirstIdentifierTheFirstHalfLeavesTheHolder) {
    const avi_ContentPosition path{1, 1};
    const qmf_AviEntryId m = movie(2);
    // A 0 here means there is no first identifier, so nothing is left for the first half to keep.
    pair(1, path, 0, 0xBB);
    ASSERT_EQ(avi_edit_DivideM2PSContentAtPart(editor_, &path, 2, &now_, &first_, &second_, &point_, &moved_), 0u);
    const Holder one = holder(1, {1, 1}), two = holder(1, {1, 2});
    // The second half joins the holder while the first leaves it, so membership moves from the old
    // entry to the new one.
    EXPECT_EQ(one.flag, 0u);
    EXPECT_EQ(one.stamp, 0u) << "no record";
    EXPECT_FALSE(inHolder(m));
    EXPECT_EQ(two.flag, 1u);
    EXPECT_EQ(two.b, 0xBBu);
}

TEST_F(AviEditDividePairs, AtATimePointAndWithoutASecondIdentifier) {
    const avi_ContentPosition path{1, 1};
    movie(0);
    // The opposite case: only the first identifier exists, and the new half must not get an empty
    // record.
    pair(1, path, 0xAA, 0);
    const avi_M2psHalf halves[2] = {half(4000, 0x1000, "100MNV01/M2U00001.MPG"),
                                    half(6000, 0x2000, "100MNV01/M2U00003.MPG")};
    const avi_DivideWatch watches[2] = {};
    const uint32_t kinds[2] = {0, 0};
    avi_DivideWatchResult results[2] = {};
    ASSERT_EQ(avi_edit_DivideM2PSContent(editor_, &path, 0, halves, 0, 0, 360000, &now_, watches, kinds, &first_,
                                         &second_, &point_, &moved_, results),
              0u);
    const Holder one = holder(1, {1, 1}), two = holder(1, {1, 2});
    EXPECT_EQ(one.flag, 1u) << "the first half keeps the record";
    EXPECT_EQ(one.a, 0xAAu);
    EXPECT_EQ(one.stamp, seconds());
    EXPECT_EQ(two.flag, 0u) << "the copy gets none";
    EXPECT_EQ(two.stamp, 0u);
    EXPECT_FALSE(inHolder(at(1, {1, 2})));
}

// The same record as in the test at a member file, but through the divide at a time point: both
// ways of dividing have to share the record out alike.
TEST_F(AviEditDividePairs, AtATimePointEachHalfKeepsItsIdentifier) {
    const avi_ContentPosition path{1, 1};
    movie(0);
    pair(1, path, 0xAA, 0xBB);
    const avi_M2psHalf halves[2] = {half(4000, 0x1000, "100MNV01/M2U00001.MPG"),
                                    half(6000, 0x2000, "100MNV01/M2U00003.MPG")};
    const avi_DivideWatch watches[2] = {};
    const uint32_t kinds[2] = {0, 0};
    avi_DivideWatchResult results[2] = {};
    ASSERT_EQ(avi_edit_DivideM2PSContent(editor_, &path, 0, halves, 0, 0, 360000, &now_, watches, kinds, &first_,
                                         &second_, &point_, &moved_, results),
              0u);
    const Holder one = holder(1, {1, 1}), two = holder(1, {1, 2});
    EXPECT_EQ(one.flag, 1u);
    EXPECT_EQ(one.a, 0xAAu);
    EXPECT_EQ(one.b, 0u);
    EXPECT_EQ(two.flag, 1u);
    EXPECT_EQ(two.a, 0u);
    EXPECT_EQ(two.b, 0xBBu);
    EXPECT_EQ(two.stamp, seconds());
}

TEST_F(AviEditDividePairs, ARecordNotCurrentOrWithoutAValueStaysAsItWas) {
    const avi_ContentPosition path{1, 1};
    const qmf_AviEntryId m = movie(2);
    pair(1, path, 0xAA, 0xBB);
    uint32_t modified = 0;
    ASSERT_EQ(avi_sdk_GetContentModificationTime(&owner_, m, &modified), 0u);
    // Moving the content's modification time by 5 s leaves the record with the old stamp. The
    // divide itself must still succeed.
    ASSERT_EQ(qmf_AviApi_SetContentModificationTime(index(), m, modified + 5), 0u);  // the record not current
    ASSERT_EQ(avi_edit_DivideM2PSContentAtPart(editor_, &path, 2, &now_, &first_, &second_, &point_, &moved_), 0u);
    Holder one = holder(1, {1, 1}), two = holder(1, {1, 2});
    // The stamp is still the old time and the second identifier is still in place, so the record
    // was neither shared out nor stamped anew. The new half has none.
    EXPECT_EQ(one.stamp, modified) << "as it was";
    EXPECT_EQ(one.b, 0xBBu);
    EXPECT_EQ(two.stamp, 0u);

    // The second movie, now content 3 because of the divide above. It needs parts of its own
    // before it can be cut at one.
    const qmf_AviEntryId other = at(1, {1, 3});
    scenes(other, 2);
    pair(1, {1, 3}, 0xAA, 0xBB, 0);
    const avi_ContentPosition third{1, 3};
    uint32_t before = 0;
    // Read after the record was written, so it is the stamp the record carries, and the divide has
    // to leave that as it is.
    ASSERT_EQ(avi_sdk_GetContentModificationTime(&owner_, other, &before), 0u);
    ASSERT_EQ(avi_edit_DivideM2PSContentAtPart(editor_, &third, 2, &now_, &first_, &second_, &point_, &moved_), 0u);
    one = holder(1, {1, 3});
    two = holder(1, {1, 4});
    EXPECT_EQ(one.stamp, before) << "a value 0: as it was";
    EXPECT_EQ(one.b, 0xBBu);
    EXPECT_EQ(two.stamp, 0u);
}

TEST_F(AviEditDivideClips, AClipsPairRecordIsSharedOut) {
    clips();
    const avi_ContentPosition path{1, 2};
    // Built by hand, since this fixture does not derive from the one that has pair(). The layout
    // is the same: two identifiers of 16 bytes and two values of 1.
    uint32_t record[11] = {};
    std::memset(record, 0xAA, 16);
    std::memset(record + 4, 0xBB, 16);
    record[8] = record[9] = 1;
    ASSERT_EQ(avi_edit_SetContentPairRecord(editor_, 2, &path, &now_, record), 0u);
    const avi_AvchdHalf halves[2] = {half(0, 1, 500), half(0, 2, 1500)};
    avi_ContentPosition first{}, second{};
    ASSERT_EQ(avi_edit_DivideAVCHDContentNoWatch(editor_, &path, halves, &now_, 0, 45000, &first, &second), 0u);
    // Content 2 is the clip and content 3 its new half. The first must have kept its first
    // identifier and lost the second, the other the reverse, just as for a movie of kind 1.
    for (uint32_t c : {2u, 3u}) {
        uint8_t flag = 0;
        uint32_t back[11] = {};
        const avi_ContentPosition p{1, c};
        ASSERT_EQ(avi_edit_GetHolderRecord(editor_, 2, 0, &p, &flag, back), 0u);
        EXPECT_EQ(flag, 1u) << c;
        const auto* bytes = reinterpret_cast<const uint8_t*>(back);
        EXPECT_EQ(bytes[0], c == 2 ? 0xAAu : 0u) << c;
        EXPECT_EQ(bytes[16], c == 2 ? 0u : 0xBBu) << c;
    }
}

}  // namespace edit_divide_test
