// Resume records on a sandbox index: M2PS movies of two days, the second divided into three
// parts, under a last-movie file name; a record recognised again, stale, cleared, at its
// content, after it, replaced by the first recorded after a deleted one or by a content of
// its times; the identity of the last content and of one some scenes on; the checks first.
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "avindex/agent/tests/avi_content_case.h"

namespace edit_resume_test {

// Builds a small movie index, makes resume records from its entries and checks where the editor
// resumes from them and which content it recognises in them. SetUp fills contents_ and parts_ and
// stores name_ as the index's unique id, so a record from record() carries a matching name until a
// test swaps it. The tests then change some fields of such a record and compare the answers with
// positions counted by hand. Records point into name_ and created_, so the fixture keeps both for
// the length of a test.
class AviEditResume : public AviContentCase {
protected:
    void SetUp() override {
        AviContentCase::SetUp();
        contents_.push_back(add(1, 5, 0, "100ANV01/MAH00001.MPG", 90000));
        contents_.push_back(add(1, 5, 1, "100ANV01/MAH00002.MPG", 180000));
        parts_ = scenes(contents_[1], 3);
        contents_.push_back(add(1, 6, 0, "100ANV01/MAH00003.MPG", 270000));
        contents_.push_back(add(1, 6, 1, "100ANV01/MAH00004.MPG", 360000));
        // Eleven characters, four written zeros and the literal's own terminator make exactly the
        // 16 bytes copied. The name is that of contents_[3], the last movie added.
        std::memcpy(name_, "MAH00004MPG\0\0\0\0", 16);
        ASSERT_EQ(qmf_AviApi_SetIndexUniqueId(index(), reinterpret_cast<const uint8_t*>(name_)), 0u);
    }
    // The SDK's last-movie name and content key, which the resume records are made of.
    bool built() {
        char name[16];
        uint32_t high = 0, low = 0;
        // An internal error alone counts as a failure here; with another error code the test still
        // runs and its comparisons decide.
        return avi_sdk_GetLastMovieFileName(&owner_, name) != AVI_SDK_ERR_INTERNAL &&
               avi_sdk_GetContentId(&owner_, contents_[0], &high, &low) != AVI_SDK_ERR_INTERNAL;
    }
    // A record of the entry as playback keeps it.
    avi_ResumeRecord record(qmf_AviEntryId entry, uint8_t stoppedInside) {
        uint32_t creation = 0, duration = 0;
        EXPECT_EQ(qmf_AviApi_GetContentSerial(index(), entry, &rec_.keyHigh, &rec_.keyLow), 0u);
        EXPECT_EQ(qmf_AviApi_GetContentCreationTime(index(), entry, &creation), 0u);
        EXPECT_EQ(avi_sdk_GetContentDuration(&owner_, entry, &duration), 0u);
        // A deque leaves its elements in place when one is appended, so creation pointers in
        // earlier records stay valid. A vector could move them, and the table of rows holds many
        // records at once.
        created_.emplace_back();
        avi_lib_SecToDateTime(creation, 540, &created_.back());
        rec_.name = name_;
        rec_.valid = 1;
        rec_.entry = entry;
        rec_.creation = &created_.back();
        rec_.duration = duration;
        rec_.stoppedInside = stoppedInside;
        return rec_;
    }
    // The position starts with 9 in all six fields, so a field the call leaves unwritten shows up
    // as a wrong value instead of passing for 0.
    avi_ResumePosition find(const avi_ResumeRecord& r) {
        avi_ResumePosition p{9, 9, 9, 9, 9, 9};
        EXPECT_EQ(avi_edit_GetResumePosition(editor_, 1, &r, &p), 0u);
        return p;
    }
    std::vector<qmf_AviEntryId> contents_;
    std::vector<qmf_AviEntryId> parts_;
    char name_[16] = {};
    avi_ResumeRecord rec_{};
    std::deque<avi_DateTime> created_;  // each record's, where it stays
};

TEST_F(AviEditResume, KindsArgumentsAndTheGateComeFirst) {
    const avi_ContentPosition id{1, 1};
    const avi_DateTime when{};
    uint8_t same = 9;
    EXPECT_EQ(avi_edit_IsSameContent(editor_, 0, &id, 0, name_, 1, 1, 0, 0, &when, 0, &same), 4119u);
    EXPECT_EQ(avi_edit_IsSameContent(editor_, 3, &id, 0, name_, 1, 1, 0, 0, &when, 0, &same), 4119u);
    // The argument after the name is the record's valid flag. With 0 there the call succeeds and
    // answers "not the same", whereas the wrong kinds above are refused with 4119.
    ASSERT_EQ(avi_edit_IsSameContent(editor_, 1, &id, 0, name_, 0, 1, 0, 0, &when, 0, &same), 0u);
    EXPECT_EQ(same, 0u) << "nothing to compare";
    EXPECT_EQ(avi_edit_IsSameContentInFolder(editor_, 5, &id, name_, 1, 1, 0, 0, &when, 0, &same), 4119u);
    avi_ResumeRecord r = record(contents_[0], 1);
    avi_ResumePosition p{};
    EXPECT_EQ(avi_edit_FindResumePosition(editor_, 0, &r, &p), 4114u) << "kind 0 inside the walk";
    r.creation = nullptr;
    EXPECT_EQ(avi_edit_GetResumePosition(editor_, 1, &r, &p), 4119u) << "no creation date-time";
    EXPECT_EQ(avi_edit_GetResumePosition(editor_, 2, &r, nullptr), 4119u);
    avi_ResumeKey key{};
    EXPECT_EQ(avi_edit_GetLastResumeKey(editor_, 0, &key), 4119u);
    EXPECT_EQ(avi_edit_GetLastResumeKey(editor_, 1, nullptr), 4119u);
    EXPECT_EQ(avi_edit_GetResumeKeyAt(editor_, 1, nullptr, 0, 1, &key), 4119u);
    avi_edit_SetState(editor_, 1);
    uint8_t has = 0;
    // Made anew because creation was nulled above; with a complete record, the 4102 results below
    // can come from the editor's state alone.
    r = record(contents_[0], 1);
    EXPECT_EQ(avi_edit_IsSameResumeContent(editor_, 1, &id, 0, &r, &same), 4102u);
    EXPECT_EQ(avi_edit_HasResumeContents(editor_, 1, &r, &has), 4102u);
    EXPECT_EQ(avi_edit_GetResumePosition(editor_, 1, &r, &p), 4102u);
    EXPECT_EQ(avi_edit_GetLastResumeKey(editor_, 1, &key), 4102u);
    EXPECT_EQ(avi_edit_GetResumeKeyAt(editor_, 1, &id, 0, 1, &key), 4102u);
    // Back to idle, or the kind 2 calls below would also stop at the state gate and give 4102.
    avi_edit_SetState(editor_, 0);
    EXPECT_EQ(avi_edit_GetLastResumeKey(nullptr, 1, &key), 4105u);
    // a kind without its category folder has nothing to resume
    p = avi_ResumePosition{9, 9, 9, 9, 9, 9};
    ASSERT_EQ(avi_edit_GetResumePosition(editor_, 2, &r, &p), 0u);
    // One sum covers the six fields: left untouched they would add up to 54.
    EXPECT_EQ(p.nameMatch + p.remaining + p.dateNumber + p.contentNumber + p.part + p.exact, 0u);
    ASSERT_EQ(avi_edit_HasResumeContents(editor_, 2, &r, &has), 0u);
    EXPECT_EQ(has, 0u);
    EXPECT_EQ(editor_->values.modifyState, AVI_MODIFY_COMPLETE) << "nothing changed";
}

TEST_F(AviEditResume, WhereARecordResumes) {
    ASSERT_TRUE(built()) << "the SDK's last-movie name and content key";
    // what the record is made of, the expected position {date, content, part}, exact, remaining
    struct Row {
        const char* what;
        avi_ResumeRecord rec;
        uint8_t nameMatch;
        uint32_t date, content, part;
        uint8_t exact;
        uint32_t remaining;
    };
    std::vector<Row> rows;
    // Read the numbers as nameMatch, date, content, part, exact, remaining. Here the record lies
    // inside content 1 of date 1, which is undivided and so has part 0, and all 4 contents are
    // still to play.
    rows.push_back({"inside the first", record(contents_[0], 1), 1, 1, 1, 0, 1, 4});
    rows.push_back({"after the first", record(contents_[0], 0), 1, 1, 2, 1, 0, 3});
    // Remaining counts contents, not parts: from part 2 of the second content there are 3 left,
    // namely that content and the two of the next date.
    rows.push_back({"inside part 2", record(parts_[1], 1), 1, 1, 2, 2, 1, 3});
    // Part 3 ends its content and that content ends its date, so the position moves on to date 2,
    // content 1, with 2 contents remaining.
    rows.push_back({"after part 3", record(parts_[2], 0), 1, 2, 1, 0, 0, 2});
    // Nothing follows the last content, so the position is all zeros while nameMatch stays 1. That
    // tells "played to the end" from a record that was not accepted.
    rows.push_back({"after the last", record(contents_[3], 0), 1, 0, 0, 0, 0, 0});
    avi_ResumeRecord stale = record(contents_[2], 1);
    // All else in the record still fits the third content, which would be date 2, content 1. The
    // name alone sends it back to the start with nameMatch 0 and 4 remaining.
    stale.name = "MAH00003MPG\0\0\0\0";
    rows.push_back({"a name from before the last movie", stale, 0, 1, 1, 0, 0, 4});
    avi_ResumeRecord cleared = record(contents_[2], 1);
    cleared.valid = 0;
    rows.push_back({"nothing remembered", cleared, 0, 1, 1, 0, 0, 4});
    // deleted: its key lies before the third content's, no content has its entry and times
    avi_ResumeRecord deleted = record(contents_[2], 1);
    deleted.entry = 0xFFFFF;
    deleted.duration = 1;
    deleted.keyLow -= 1;
    rows.push_back({"a deleted content", deleted, 1, 2, 1, 0, 0, 2});
    // another key with the times of the first content: found before a greater key appears
    avi_ResumeRecord times = record(contents_[0], 1);
    uint32_t high = 0, low = 0;
    ASSERT_EQ(qmf_AviApi_GetContentSerial(index(), contents_[2], &high, &low), 0u);
    // The key now equals the third content's, while creation and duration are still the first's.
    // The expected answer is the first content, with exact 0 because the match rests on the times.
    times.keyHigh = high;
    times.keyLow = low;
    times.entry = 0xFFFFF;
    rows.push_back({"a content of the remembered times", times, 1, 1, 1, 0, 0, 4});
    for (const Row& row : rows) {
        const avi_ResumePosition p = find(row.rec);
        EXPECT_EQ(p.nameMatch, row.nameMatch) << row.what;
        EXPECT_EQ(p.dateNumber, row.date) << row.what;
        EXPECT_EQ(p.contentNumber, row.content) << row.what;
        EXPECT_EQ(p.part, row.part) << row.what;
        EXPECT_EQ(p.exact, row.exact) << row.what;
        EXPECT_EQ(p.remaining, row.remaining) << row.what;
        uint8_t has = 9;
        ASSERT_EQ(avi_edit_HasResumeContents(editor_, 1, &row.rec, &has), 0u) << row.what;
        // Both calls must agree: there is something to resume exactly when remaining is not 0, so
        // "after the last" is the one row that expects 0.
        EXPECT_EQ(has, row.remaining != 0 ? 1u : 0u) << row.what;
    }
}

TEST_F(AviEditResume, AContentIsRecognisedAgainByItsIdentity) {
    ASSERT_TRUE(built()) << "the SDK's last-movie name and content key";
    // Date and content numbers count from 1, so {1, 2} is contents_[1], the one divided into
    // parts_.
    const avi_ContentPosition first{1, 1}, divided{1, 2};
    avi_ResumeRecord r = record(contents_[0], 1);
    uint8_t same = 9;
    ASSERT_EQ(avi_edit_IsSameResumeContent(editor_, 1, &first, 0, &r, &same), 0u);
    EXPECT_EQ(same, 1u);
    r.stoppedInside = 0;
    ASSERT_EQ(avi_edit_IsSameResumeContent(editor_, 1, &first, 0, &r, &same), 0u);
    EXPECT_EQ(same, 0u) << "stopped at its end";
    EXPECT_EQ(avi_edit_IsSameContent(editor_, 1, &first, 1, name_, 1, r.entry, r.keyHigh, r.keyLow, r.creation,
                                     r.duration, &same),
              4119u)
        << "an undivided content has part 0 only";
    ASSERT_EQ(avi_edit_IsSameContent(editor_, 1, &first, 0, "MAH00003MPG\0\0\0\0", 1, r.entry, r.keyHigh, r.keyLow,
                                     r.creation, r.duration, &same),
              0u);
    EXPECT_EQ(same, 0u) << "a stale name";
    // a divided content: the second of its three parts
    r = record(parts_[1], 1);
    // This variant takes no part number, so the record of part 2 is recognised at the divided
    // content as a whole.
    ASSERT_EQ(avi_edit_IsSameContentInFolder(editor_, 1, &divided, name_, 1, r.entry, r.keyHigh, r.keyLow, r.creation,
                                             r.duration, &same),
              0u);
    EXPECT_EQ(same, 1u);
    // A divided content numbers its parts from 1, so with three parts both 0 and 4 are refused,
    // while 0 is the one value an undivided content takes.
    EXPECT_EQ(avi_edit_IsSameContent(editor_, 1, &divided, 0, name_, 1, r.entry, r.keyHigh, r.keyLow, r.creation,
                                     r.duration, &same),
              4119u);
    EXPECT_EQ(avi_edit_IsSameContent(editor_, 1, &divided, 4, name_, 1, r.entry, r.keyHigh, r.keyLow, r.creation,
                                     r.duration, &same),
              4119u);
    // Part 1 exists, so the call succeeds, but the record is of part 2. The flag still holds 1
    // from the folder variant, so the 0 below was written by this call.
    ASSERT_EQ(avi_edit_IsSameContent(editor_, 1, &divided, 1, name_, 1, r.entry, r.keyHigh, r.keyLow, r.creation,
                                     r.duration, &same),
              0u);
    EXPECT_EQ(same, 0u) << "another part";
}

TEST_F(AviEditResume, TheKeysOfTheLastContentAndOfOneSomeScenesOn) {
    ASSERT_TRUE(built()) << "the SDK's last-movie name and content key";
    avi_ResumeKey key{};
    ASSERT_EQ(avi_edit_GetLastResumeKey(editor_, 1, &key), 0u);
    const avi_ResumeRecord last = record(contents_[3], 0);
    EXPECT_EQ(std::memcmp(key.name, name_, 16), 0);
    EXPECT_EQ(key.entry, contents_[3]);
    EXPECT_EQ(key.keyLow, last.keyLow);
    EXPECT_EQ(key.duration, last.duration);
    EXPECT_EQ(key.creation.td, 540) << "in the content's zone";
    // from the first content: 1 the first part, 3 the last part, 4 the third content
    const avi_ContentPosition first{1, 1};
    const struct {
        uint32_t steps;
        qmf_AviEntryId entry;
    } steps[] = {{0, contents_[0]}, {1, parts_[0]}, {3, parts_[2]}, {4, contents_[2]}, {5, contents_[3]}};
    for (const auto& s : steps) {
        ASSERT_EQ(avi_edit_GetResumeKeyAt(editor_, 1, &first, 0, s.steps, &key), 0u) << s.steps;
        EXPECT_EQ(key.entry, s.entry) << s.steps;
    }
    EXPECT_EQ(avi_edit_GetResumeKeyAt(editor_, 1, &first, 0, 6, &key), 4114u) << "past the last";
    // no content: the name alone
    ASSERT_EQ(avi_edit_GetLastResumeKey(editor_, 2, &key), 0u);
    EXPECT_EQ(key.entry, 0u);
    EXPECT_EQ(std::memcmp(key.name, name_, 16), 0);
}

}  // namespace edit_resume_test
