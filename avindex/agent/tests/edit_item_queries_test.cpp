// The editor's queries of one entry on registered contents: a content's GPS header and
// records in the callers' 120-byte form, with the header's currency and the content's
// consistency; a collection folder's list number, registration date-time and items 7 and 8;
// a movie's pair record held by the group holder; a movie's duration and consistency; an
// entry's access path; each only while idle and changing nothing.
#include <cstring>
#include <vector>

#include "avindex/agent/tests/avi_content_case.h"

namespace edit_item_queries_test {

// Checks the editor's read-only queries and two of its edits against contents that the base case
// registers in an index. A test adds contents with add(), turns the entry ids into positions with
// idOf(), stores data through an edit and reads it back through the queries by position or by
// entry id. SetUp puts the editor, its file state and its modify state at known values, so that a
// test can show at its end that they have not moved. Outputs are mostly preset to 9 or 0x5A,
// values no answer uses, so that an output left unwritten shows up.
class AviEditItemQueries : public AviContentCase {
protected:
    void SetUp() override {
        AviContentCase::SetUp();
        // State 0 is the idle state the queries need; with state 1 they answer AVI_ERR_STATE, as
        // the GPS header test shows.
        avi_edit_SetState(editor_, 0);
        editor_->head.pFileState->SetState(CS_AviFileState::NORMAL);
        // The tests compare modifyState with this value after queries and after the marks edit, so
        // it has to be set before either runs.
        editor_->values.modifyState = AVI_MODIFY_COMPLETE;
    }
    void TearDown() override {
        // The files are closed through the editor's own file manager, so this has to come before
        // the base's teardown.
        avi_man_CloseAviFiles(editor_->head.pAviFileMan);
        AviContentCase::TearDown();
    }
    // Gives the date number and content number by which the calls ending in At find a content. The
    // check is an EXPECT because an ASSERT cannot be used in a function that returns a value;
    // after a failure the caller goes on with whatever id holds.
    avi_ContentPosition idOf(qmf_AviEntryId content) {
        avi_ContentPosition id{};
        EXPECT_EQ(avi_edit_GetEntryIdOf(editor_, content, &id), 0u);
        return id;
    }
    // GPS information as a stored record decodes it, numbered by its latitude.
    avi_GpsInformation gps(uint32_t n) {
        // The values go through the encoder and the decoder rather than straight into
        // avi_GpsInformation, so the result has the form a reader gives back and can be compared
        // with memcmp.
        avi_GpsInfo g{};
        g.stamp = n;
        g.latitudePresent = 1;
        // The six values differ from one another and from one n to the next: gps(1) has 2 to 7,
        // gps(2) has 3 to 8.
        for (uint16_t i = 0; i < 6; ++i) g.latitude[i] = uint16_t(n + i + 1);
        g.pairPresent[1] = 1;  // the altitude-like pair with its 0/1 byte
        g.pair[1][0] = uint16_t(n);
        g.pair[1][1] = 7;
        g.flag68 = 1;
        avi_GpsRecord record{};
        EXPECT_EQ(avi_common_EncodeGpsInfo(nullptr, &g, &record), 0u);
        avi_GpsInformation info{};
        EXPECT_EQ(avi_edit_DecodeGpsRecord(editor_, &record, &info), 0u);
        return info;
    }
    // The first field is the zone in minutes, so this is 08:00 on 6 March at nine hours ahead of
    // UTC, or 23:00 UTC on 5 March.
    const avi_DateTime when_{540, 2009, 3, 6, 8, 0, 0};
};

TEST_F(AviEditItemQueries, TheGpsRecordsAreReadFromTheStartWithinTheTotal) {
    const qmf_AviEntryId still = add(0, 5, 1);
    const avi_ContentPosition id = idOf(still);
    std::vector<avi_GpsInformation> records = {gps(1), gps(2), gps(3)};
    avi_GpsData data{};
    data.header.count = 3;
    data.header.speedRef = 2;
    // Number 9 is used by none of the three records, so a representative mixed up with a record
    // would differ.
    data.header.representative = gps(9);
    // The records are handed over as a bare pointer, so header.count has to agree with the
    // vector's length, and the vector has to outlive the call.
    data.records = records.data();
    ASSERT_EQ(avi_edit_SetContentGpsInfo(editor_, 0, &id, &when_, &data, 1), 0u);
    // 120 bytes a record, the altitude-like group at byte 52 as the camera's GPS table has it,
    // and the header in the 176 bytes of the camera's representative information
    ASSERT_EQ(sizeof(avi_GpsInformation), 120u);
    ASSERT_EQ(sizeof(avi_GpsHeader), 176u);
    // A count beyond the index's 16 bits is refused before anything is written.
    const qmf_AviEntryId other = add(0, 5, 2, "100MSDCF/DSC00002.JPG");
    const avi_ContentPosition otherId = idOf(other);
    // The copy still points at the three records, so the refusal must come before 0x10000 of them
    // are read. The later query of this content, which finds a total of 0, shows that nothing was
    // stored.
    avi_GpsData tooMany = data;
    tooMany.header.count = 0x10000;
    EXPECT_EQ(avi_edit_SetContentGpsInfo(editor_, 0, &otherId, &when_, &tooMany, 1), AVI_ERR_RANGE);
    // Starts count from 1. The number copied is the smaller of the capacity and what remains, 3 -
    // start + 1: start 2 with capacity 5 copies 2, with capacity 1 copies 1, and start 4 lies past
    // the end and copies 0 without an error.
    struct Row {
        uint32_t start, capacity, copied;
    } rows[] = {{1, 5, 3}, {2, 5, 2}, {2, 1, 1}, {3, 3, 1}, {4, 2, 0}};
    for (const Row& row : rows) {
        // The largest capacity is 5, so a buffer of six records leaves at least one beyond it. The
        // 0x5A fill tells bytes that were cleared from bytes that were not touched.
        std::vector<uint8_t> buffer(6 * 120, 0x5A);
        uint32_t copied = 9, total = 9;
        ASSERT_EQ(avi_edit_GetGpsRecords(editor_, 0, 0, &id, row.start, row.capacity, &copied, &total, buffer.data()),
                  0u)
            << row.start;
        EXPECT_EQ(copied, row.copied) << row.start;
        EXPECT_EQ(total, 3u) << row.start;
        for (uint32_t i = 0; i < row.copied; ++i)
            EXPECT_EQ(std::memcmp(buffer.data() + i * 120, &records[row.start - 1 + i], 120), 0) << row.start;
        // For start 2 and capacity 5, bytes 240 to 599 must be zero, and byte 600 must still hold
        // the fill.
        for (uint32_t i = row.copied * 120; i < row.capacity * 120; ++i)
            ASSERT_EQ(buffer[i], 0u) << row.start << ": the capacity cleared";
        EXPECT_EQ(buffer[row.capacity * 120], 0x5A) << "nothing past the capacity";
    }
    uint32_t flag = 0;
    // The value is copied out because reading a uint32_t through a cast byte pointer would break
    // the aliasing rules.
    std::memcpy(&flag, reinterpret_cast<const uint8_t*>(&records[0]) + 52, 4);
    EXPECT_EQ(flag, 1u) << "present at byte 52";
    // A content without GPS counts nothing; a kind beyond 3 and a start of 0 are refused.
    uint8_t one[120];
    uint32_t copied = 9, total = 9;
    ASSERT_EQ(avi_edit_GetGpsRecords(editor_, 0, 0, &otherId, 1, 1, &copied, &total, one), 0u);
    EXPECT_EQ(copied + total, 0u);
    EXPECT_EQ(avi_edit_GetGpsRecords(editor_, 4, 0, &id, 1, 1, &copied, &total, one), AVI_ERR_RANGE);
    EXPECT_EQ(avi_edit_GetGpsRecords(editor_, 0, 0, &id, 0, 1, &copied, &total, one), AVI_ERR_RANGE);
    // The refused calls above count here too: an error answer leaves the editor idle.
    EXPECT_EQ(avi_edit_GetState(editor_), 0u) << "the readers break nothing";
    EXPECT_EQ(editor_->values.modifyState, AVI_MODIFY_COMPLETE);
}

TEST_F(AviEditItemQueries, TheGpsHeaderIsCurrentForTheContentsModificationTime) {
    const qmf_AviEntryId still = add(0, 5, 1);
    const avi_ContentPosition id = idOf(still);
    std::vector<avi_GpsInformation> records = {gps(1)};
    avi_GpsData data{};
    data.header.count = 1;
    data.header.trackRef = 1;
    data.header.representative = gps(4);
    data.records = records.data();
    ASSERT_EQ(avi_edit_SetContentGpsInfo(editor_, 0, &id, &when_, &data, 1), 0u);
    uint8_t current = 9;
    uint32_t state = 9;
    avi_GpsHeader header{};
    // the still's file is not on the medium: absent
    ASSERT_EQ(avi_edit_GetGpsStateAt(editor_, 0, 0, &id, 1, &current, &state, &header), 0u);
    // Currency and consistency are separate answers: the header matches the content's modification
    // time (1) although the content's file is missing (2).
    EXPECT_EQ(current, 1u);
    EXPECT_EQ(state, 2u);
    EXPECT_EQ(header.count, 1u);
    EXPECT_EQ(header.trackRef, 1u);
    EXPECT_EQ(std::memcmp(&header.representative, &data.header.representative, sizeof header.representative), 0);
    avi_GpsHeader byEntry{};
    current = 9;
    state = 9;
    // The same query by entry id instead of position has to give the same answers, down to the
    // last byte of the header.
    ASSERT_EQ(avi_edit_GetGpsState(editor_, still, 1, &current, &state, &byEntry), 0u);
    EXPECT_EQ(current, 1u);
    EXPECT_EQ(state, 2u);
    EXPECT_EQ(std::memcmp(&byEntry, &header, sizeof header), 0);
    // A later modification of the content makes the header stale.
    uint32_t modified = 0;
    ASSERT_EQ(avi_sdk_GetContentModificationTime(&owner_, still, &modified), 0u);
    ASSERT_EQ(qmf_AviApi_SetContentModificationTime(index(), still, modified + 60), 0u);
    // With the judging argument 0 the state pointer may be null. The variable state therefore
    // keeps its 2, and the 0 expected for the clip below must have been written by that call.
    ASSERT_EQ(avi_edit_GetGpsState(editor_, still, 0, &current, nullptr, &byEntry), 0u);
    EXPECT_EQ(current, 0u);
    // An AVCHD clip is not judged; a date folder is no content of type 17 or 18.
    const qmf_AviEntryId clip = add(2, 5, 3);
    const avi_ContentPosition clipId = idOf(clip);
    ASSERT_EQ(avi_edit_GetGpsStateAt(editor_, 2, 0, &clipId, 1, &current, &state, &header), 0u);
    EXPECT_EQ(state, 0u);
    EXPECT_EQ(current, 0u) << "no GPS header";
    ASSERT_EQ(avi_edit_GetGpsState(editor_, clip, 1, &current, &state, &header), 0u);
    EXPECT_EQ(state, 0u);
    const qmf_AviEntryId folder = avi_cache_GetLastDateFolder(editor_->values.pEntryCache, 0);
    EXPECT_EQ(avi_edit_GetGpsState(editor_, folder, 1, &current, &state, &header), AVI_ERR_RANGE);
    EXPECT_EQ(avi_edit_GetGpsState(nullptr, still, 1, &current, &state, &header), AVI_ERR_NULL_HANDLE);
    avi_edit_SetState(editor_, 1);
    // The arguments are those that succeeded at the start, so the refusal comes from the editor's
    // state alone. The query leaves that state at 1 and does not reset it.
    EXPECT_EQ(avi_edit_GetGpsStateAt(editor_, 0, 0, &id, 1, &current, &state, &header), AVI_ERR_STATE);
    EXPECT_EQ(avi_edit_GetState(editor_), 1u);
}

TEST_F(AviEditItemQueries, ACollectionFoldersListNumberComesFromItsKeysTypeByte) {
    // This differs from when_ in day and time, so a query that returned the other of the two dates
    // passed to avi_edit_NewTypedListItem would fail.
    const avi_DateTime registered{540, 2009, 3, 7, 9, 30, 15};
    struct Row {
        uint32_t listType, listNumber;
    } rows[] = {{6, 6}, {7, 7}, {8, 8}};
    for (const Row& row : rows) {
        qmf_AviEntryId item = 0;
        ASSERT_EQ(avi_edit_NewTypedListItem(editor_, row.listType, 0, &registered, &when_, &item), 0u);
        // The value depends on the row, 1006 to 1008, so an answer left over from an earlier item
        // cannot pass.
        ASSERT_EQ(avi_sdk_SetEntryItem8(&owner_, item, 1000 + row.listType), 0u);
        uint32_t listNumber = 0, values[2] = {9, 9};
        avi_DateTime back{};
        ASSERT_EQ(avi_edit_GetListItemAttr(editor_, item, &listNumber, &back, values), 0u) << row.listType;
        EXPECT_EQ(listNumber, row.listNumber);
        // The zone is compared along with the clock fields: the date must come back as 09:30:15
        // with 540, not as 00:30:15 UTC.
        EXPECT_TRUE(back.td == registered.td && back.year == registered.year && back.month == registered.month &&
                    back.day == registered.day && back.hour == registered.hour && back.minute == registered.minute &&
                    back.second == registered.second)
            << "in its own zone";
        // The first word says whether item 8 is present and the second holds its value.
        // avi_edit_GetListItemInfo below returns the same pair without the list number and date.
        EXPECT_EQ(values[0], 1u);
        EXPECT_EQ(values[1], 1000 + row.listType);
        uint32_t info[2] = {9, 9};
        ASSERT_EQ(avi_edit_GetListItemInfo(editor_, item, info), 0u);
        EXPECT_EQ(info[0], 1u);
        EXPECT_EQ(info[1], 1000 + row.listType);
    }
    // Item 7 of an entry, and an entry without items 7 and 8.
    qmf_AviEntryId item = 0;
    // A new item has neither value, so the flags read 0 first; after item 7 is set the same query
    // answers 1 and 77. An absent item is a successful answer, not an error.
    ASSERT_EQ(avi_edit_NewTypedListItem(editor_, 6, 0, &registered, &when_, &item), 0u);
    uint8_t flag = 9;
    uint32_t value = 9, info[2] = {9, 9};
    ASSERT_EQ(avi_edit_GetEntryPair284(editor_, item, &flag, &value), 0u);
    EXPECT_EQ(flag, 0u);
    ASSERT_EQ(avi_edit_GetListItemInfo(editor_, item, info), 0u);
    EXPECT_EQ(info[0], 0u);
    ASSERT_EQ(avi_sdk_SetEntryItem7(&owner_, item, 77), 0u);
    ASSERT_EQ(avi_edit_GetEntryPair284(editor_, item, &flag, &value), 0u);
    EXPECT_EQ(flag, 1u);
    EXPECT_EQ(value, 77u);
    // An item of another list type, and a content, are refused with the list number 10.
    qmf_AviEntryId plain = 0;
    ASSERT_EQ(avi_edit_NewTypedListItem(editor_, 2, 0, &registered, &when_, &plain), 0u);
    uint32_t listNumber = 0;
    avi_DateTime back{};
    uint32_t values[2];
    EXPECT_EQ(avi_edit_GetListItemAttr(editor_, plain, &listNumber, &back, values), AVI_ERR_RANGE);
    // The list number is written even though the call fails, so a caller must look at the return
    // code before using it.
    EXPECT_EQ(listNumber, 10u);
    const qmf_AviEntryId still = add(0, 5, 1);
    EXPECT_EQ(avi_edit_GetListItemAttr(editor_, still, &listNumber, &back, values), AVI_ERR_RANGE);
    EXPECT_EQ(avi_edit_GetState(editor_), 0u);
}

TEST_F(AviEditItemQueries, AMoviesPairRecordIsTheHoldersWhileItIsCurrent) {
    const qmf_AviEntryId movie = add(1, 5, 1, "PRIVATE/M0001.MPG");
    const qmf_AviEntryId single = add(1, 5, 2, "PRIVATE/M0002.MPG");
    const avi_ContentPosition id = idOf(movie), singleId = idOf(single);
    uint8_t flag = 9;
    uint32_t record[11];
    std::memset(record, 0x5A, sizeof record);
    ASSERT_EQ(avi_edit_GetHolderRecord(editor_, 1, 0, &id, &flag, record), 0u);
    EXPECT_EQ(flag, 0u) << "no group holder yet";
    EXPECT_EQ(record[0], 0u) << "cleared";
    uint32_t pair[11] = {};
    for (uint32_t i = 0; i < 11; ++i) pair[i] = 0;
    pair[8] = 0x11;
    pair[9] = 0x22;
    // This fills words 0 to 3 with 0x33 bytes and leaves words 8 and 9 as set above, so the first
    // 40 bytes hold 0x33333333 four times, four zeros, 0x11 and 0x22.
    std::memset(pair, 0x33, 16);
    ASSERT_EQ(avi_edit_SetContentPairRecord(editor_, 1, &id, &when_, pair), 0u);
    // The queries that follow need the idle state, so it is set again after the edit.
    avi_edit_SetState(editor_, 0);
    ASSERT_EQ(avi_edit_GetHolderRecord(editor_, 1, 0, &id, &flag, record), 0u);
    EXPECT_EQ(flag, 1u);
    // Forty bytes are words 0 to 9; the eleventh word is not compared.
    EXPECT_EQ(std::memcmp(record, pair, 40), 0);
    // The group holder exists by now, so this 0 comes from the movie having no record in it,
    // unlike the first query, where there was no holder at all.
    ASSERT_EQ(avi_edit_GetHolderRecord(editor_, 1, 0, &singleId, &flag, record), 0u);
    EXPECT_EQ(flag, 0u) << "a movie without a pair record";
    uint32_t modified = 0;
    ASSERT_EQ(avi_sdk_GetContentModificationTime(&owner_, movie, &modified), 0u);
    // One second is enough to make the record stale. The query still succeeds and reports it
    // through the flag.
    ASSERT_EQ(qmf_AviApi_SetContentModificationTime(index(), movie, modified + 1), 0u);
    ASSERT_EQ(avi_edit_GetHolderRecord(editor_, 1, 0, &id, &flag, record), 0u);
    EXPECT_EQ(flag, 0u) << "stale after the movie changed";
    EXPECT_EQ(avi_edit_GetHolderRecord(editor_, 0, 0, &id, &flag, record), AVI_ERR_RANGE);
}

TEST_F(AviEditItemQueries, AMoviesDurationWithItsConsistencyAndAnEntrysAccessPath) {
    // This movie is there to take content number 1, so that the one queried below gets position 1,
    // 2 and its number differs from its date number.
    add(1, 5, 1, "PRIVATE/M0001.MPG");
    const qmf_AviEntryId movie = add(1, 5, 2, "PRIVATE/M0002.MPG", 180000);
    const qmf_AviEntryId clip = add(2, 6, 1, nullptr, 270000);
    uint32_t expected = 0;
    uint8_t overflow = 0;
    // The duration by entry id serves as the reference for the one by position, so the test does
    // not depend on how the units are converted.
    ASSERT_EQ(avi_edit_GetContentDuration(editor_, movie, &expected, &overflow), 0u);
    avi_ContentPosition path{};
    ASSERT_EQ(avi_edit_GetIndexItem240(editor_, movie, &path), 0u);
    EXPECT_EQ(path.dateNumber, 1u);
    EXPECT_EQ(path.contentNumber, 2u);
    uint32_t state = 9, ms = 9;
    ASSERT_EQ(avi_edit_GetContentDurationAt(editor_, 1, 0, &path, 1, &state, &ms), 0u);
    EXPECT_EQ(ms, expected);
    EXPECT_NE(ms, 0u);
    EXPECT_EQ(state, 2u) << "its file is not on the medium";
    ASSERT_EQ(avi_edit_GetContentDurationAt(editor_, 1, 0, &path, 0, nullptr, &ms), 0u);
    avi_ContentPosition clipPath{};
    ASSERT_EQ(avi_edit_GetIndexItem240(editor_, clip, &clipPath), 0u);
    // The clip's date is the 6th, yet its date number is 1: the movies' date folder does not count
    // in the clips' numbering.
    EXPECT_EQ(clipPath.dateNumber, 1u);
    EXPECT_EQ(clipPath.contentNumber, 1u);
    ASSERT_EQ(avi_edit_GetContentDurationAt(editor_, 2, 0, &clipPath, 1, &state, &ms), 0u);
    EXPECT_EQ(state, 0u) << "an AVCHD clip unjudged";
    EXPECT_NE(ms, 0u);
    EXPECT_EQ(avi_edit_GetContentDurationAt(editor_, 0, 0, &path, 1, &state, &ms), AVI_ERR_RANGE);
    // The date folder holds two movies, so number 3 is the first one past the end.
    const avi_ContentPosition beyond{1, 3};
    EXPECT_NE(avi_edit_GetContentDurationAt(editor_, 1, 0, &beyond, 1, &state, &ms), 0u);
    const qmf_AviEntryId folder = avi_cache_GetLastDateFolder(editor_->values.pEntryCache, 1);
    EXPECT_EQ(avi_edit_GetIndexItem240(editor_, folder, &path), AVI_ERR_INTERNAL) << "no content";
    EXPECT_EQ(avi_edit_GetState(editor_), 0u);
}

// The marks edit: the records of the caller's mark data on the content, or on the part its
// index names, each time less the base time; a part index that does not match the parts is
// refused, and the edit records no modification of its own.
TEST_F(AviEditItemQueries, AContentsMarksAreWrittenToItOrItsPortion) {
    const qmf_AviEntryId movie = add(1, 5, 1, "PRIVATE/M0001.MPG");
    const avi_ContentPosition id = idOf(movie);
    std::vector<avi_MarkRecord> records(3);
    // The times are 1000, 1010 and 1020, and two other fields change with i as well, so the
    // records can be told apart.
    for (uint32_t i = 0; i < 3; ++i) records[i] = avi_MarkRecord{1000 + i * 10, 0, {i, 2, 3, 4}, 77 + i, 5};
    avi_MarkData data{};
    data.value16 = 4;
    for (uint8_t i = 0; i < 16; ++i) data.data[i] = i;
    data.count = 3;
    data.baseTime = 1000;
    data.records = records.data();
    // The result is kept and not asserted at once, because what is right depends on whether the
    // index has its tables, which the probe below finds out.
    const uint32_t r = avi_edit_SetContentMarks(editor_, 1, &id, 0, &when_, &data);
    uint32_t exists = 0;
    uint8_t probe[64] = {};
    if (avi_sdk_GetSubEntryTableBInfo(&owner_, movie, &exists, probe) == AVI_SDK_ERR_INTERNAL) {
        EXPECT_EQ(r, AVI_SDK_ERR_INTERNAL) << "the index's tables not built: its refusal answered";
    } else {
        ASSERT_EQ(r, 0u);
        std::vector<avi_MarkRecord> back(3);
        ASSERT_EQ(avi_edit_GetMarks(editor_, movie, 1, 3, back.data()), 0u);
        // The third record went in with 1020 and the base time is 1000, so 20 comes back.
        EXPECT_EQ(back[2].timeLow, 20u) << "less the base time";
        uint32_t value = 0, owner = 0, found = 0, modified = 0;
        uint16_t value16 = 0;
        uint8_t stored[16] = {};
        ASSERT_EQ(avi_edit_GetMarkHeader(editor_, movie, &value, &value16, &owner, &found, stored), 0u);
        ASSERT_EQ(avi_sdk_GetContentModificationTime(&owner_, movie, &modified), 0u);
        EXPECT_EQ(owner, modified) << "written for the content's modification time";
        EXPECT_EQ(value16, 4u);
    }
    EXPECT_EQ(editor_->values.modifyState, AVI_MODIFY_COMPLETE) << "no modification of its own";
    // Part 0 names the content itself. This movie has no parts, so 1 matches nothing.
    EXPECT_EQ(avi_edit_SetContentMarks(editor_, 1, &id, 1, &when_, &data), AVI_ERR_RANGE) << "no part 1";
    EXPECT_EQ(avi_edit_SetContentMarks(editor_, 0, &id, 0, &when_, &data), AVI_ERR_RANGE) << "a still";
    EXPECT_EQ(avi_edit_SetContentMarks(editor_, 1, &id, 0, &when_, nullptr), AVI_ERR_RANGE);
    EXPECT_EQ(avi_edit_SetContentMarks(nullptr, 1, &id, 0, &when_, &data), AVI_ERR_NULL_HANDLE);
    EXPECT_EQ(avi_edit_GetState(editor_), 0u) << "nothing breaks the editor";
}

}  // namespace edit_item_queries_test
