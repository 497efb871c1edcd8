// The private DCF index's tables in memory: registration and its order, the sorted
// queries, the date arithmetic, the entry ids of runs and the category rows in key order,
// with the limits of the data table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "flashbackup/content/dcf_prv_file_acsr.h"

namespace {

// The tests start an empty index in memory with Open(0) and check its tables through the
// accessor's own queries. Rows go in out of order, and each query has to return them in the order
// it promises. Contents, entries and category rows lie one behind the other in one data table, so
// a change in front must carry the later ones along. Refused calls are checked too: most leave the
// index usable, while a failed removal of contents puts it into state 3. The helper below takes
// the content id first, though the struct holds it last.
PrvContentInfo Content(uint32_t id, uint32_t dcf = 1000001, uint32_t typeBit = 1, uint32_t recTime = 0) {
    return {dcf, typeBit, recTime, id};
}

// An accessor with an empty index open in memory (no file is touched).
class DcfPrvTablesTest : public ::testing::Test {
protected:
    void SetUp() override {
        PrvInitParam p{};
        std::strcpy(p.dirName, "A:\\AVF_INFO");
        p.separator = '\\';
        ASSERT_EQ(m_prv.Init(&p), 0u);
        ASSERT_EQ(m_prv.Open(0, &m_identity), 0u);
    }
    // The folder is the DCF number divided by 10,000, so 1000001 lies in folder 100. The default
    // mask takes the five type bits. There is room for 64 ids and count is not clamped, so the
    // folder must not hold more.
    std::vector<uint32_t> FolderIds(uint32_t folder, uint32_t mask = 0x1F) {
        uint32_t ids[64] = {}, count = 0;
        EXPECT_EQ(m_prv.GetFolderContentIds(folder, mask, 64, 0, &count, ids), 0u);
        return std::vector<uint32_t>(ids, ids + count);
    }
    std::vector<uint32_t> CategoryKeys() {
        const PrvCategoryRow* rows = nullptr;
        uint32_t k = 0, counter = 0;
        EXPECT_EQ(m_prv.GetCategoryTable(&rows), 0u);
        EXPECT_EQ(m_prv.GetCategoryCounts(&k, &counter), 0u);
        std::vector<uint32_t> keys;
        // The keys are copied out at once, because a later change to the tables can move the rows
        // behind the pointer.
        for (uint32_t i = 0; i < k; ++i) keys.push_back(rows[i].key);
        return keys;
    }
    PrvIdentity m_identity{{'I', 'D'}, {0, 0, 0x07, 0xDA, 3, 4, 5, 6, 7, 0}};
    DcfPrvFileAcsr m_prv;
};

using DcfPrvTables = DcfPrvTablesTest;

TEST_F(DcfPrvTables, RegistrationKeepsContentIdOrderRefusesDuplicatesAndStoresTheTypeIndex) {
    const PrvContentInfo four[] = {Content(5), Content(3, 1000001, 4), Content(9), Content(4, 1000002, 8)};
    ASSERT_EQ(m_prv.RegisterContents(4, four), 0u);
    PrvDcfNumberInfo infos[5] = {};
    const uint32_t ids[] = {3, 4, 5, 9, 77};
    // An unknown id does not fail this call: 77 gets type bit 0 and number 0xFFFFFFFF in its own
    // place. GetContentType refuses the same id.
    ASSERT_EQ(m_prv.GetDcfNumbersFromContentIds(5, ids, infos), 0u);
    EXPECT_EQ(infos[0].typeBit, 4u);
    EXPECT_EQ(infos[1].typeBit, 8u);
    EXPECT_EQ(infos[1].dcfNumber, 1000002u);
    EXPECT_EQ(infos[4].typeBit, 0u);
    EXPECT_EQ(infos[4].dcfNumber, 0xFFFFFFFFu);
    uint32_t typeBit = 0;
    EXPECT_EQ(m_prv.GetContentType(3, &typeBit), 0u);
    EXPECT_EQ(typeBit, 4u);
    EXPECT_EQ(m_prv.GetContentType(77, &typeBit), INT_ERCD_INVALID_PARAM);
    // Id 4 repeats a row inside the table and id 9 the last one, so the search for duplicates is
    // tried at the end as well. Type 3 is refused because it has two bits set.
    const PrvContentInfo again[] = {Content(4)}, last[] = {Content(9)}, badType[] = {Content(11, 1000001, 3)};
    EXPECT_EQ(m_prv.RegisterContents(1, again), INT_ERCD_INTERNAL);
    EXPECT_EQ(m_prv.RegisterContents(1, last), INT_ERCD_INTERNAL);
    EXPECT_EQ(m_prv.RegisterContents(1, badType), INT_ERCD_INTERNAL);
    // In the table's content-id order, rows of one folder in DCF order.
    EXPECT_EQ(FolderIds(100), (std::vector<uint32_t>{3, 5, 9, 4}));
    uint8_t found = 9;
    // The content is found by its id, and found tells whether it was there. The two flags are
    // stored apart, so a member need not be the representative.
    EXPECT_EQ(m_prv.SetBurstFlags(4, 1, 0, &found), 0u);
    EXPECT_EQ(found, 1);
    PrvContentAttribute a{};
    ASSERT_EQ(m_prv.GetContentAttribute(4, &a, &found), 0u);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(a.burstMember, 1);
    EXPECT_EQ(a.burstRepresentative, 0);
    EXPECT_EQ(a.dcfNumber, 1000002u);
    // A removal of an id that is not there makes the index unusable.
    const uint32_t gone[] = {5, 99};
    // Id 5 exists and 99 does not. The call fails and the index cannot be used further: GetState
    // still answers, but a registration is out of sequence.
    EXPECT_EQ(m_prv.RemoveContents(2, gone), INT_ERCD_INVALID_PARAM);
    uint32_t state = 0;
    ASSERT_EQ(m_prv.GetState(&state), 0u);
    EXPECT_EQ(state, 3u);
    EXPECT_EQ(m_prv.RegisterContents(1, again), INT_ERCD_SEQUENCE);
    EXPECT_EQ(m_prv.GetState(nullptr), INT_ERCD_INVALID_PARAM);
}

TEST_F(DcfPrvTables, TheCountLimitsHoldAndAFullTableTakesNoCategoryRow) {
    std::vector<PrvContentInfo> rows;
    // Ids fall from 43,999 to 1, so the rows arrive in the reverse of the order the look-ups by id
    // need.
    for (uint32_t i = 0; i < 43999; ++i) rows.push_back(Content(43999 - i, 1000001 + i % 9000, 1, i));
    ASSERT_EQ(m_prv.AppendContents(43999, rows.data()), 0u);
    const PrvContentInfo two[] = {Content(50000), Content(50001)};
    // 43,999 + 2 is one above the limit. Both calls refuse the pair whole, which leaves the one
    // free row for the single registration further down.
    EXPECT_EQ(m_prv.AppendContents(2, two), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(m_prv.RegisterContents(2, two), INT_ERCD_INTERNAL);
    // One sort of 43,999 rows, then the binary searches.
    PrvDcfNumberInfo info{};
    const uint32_t id = 1;
    ASSERT_EQ(m_prv.GetDcfNumbersFromContentIds(1, &id, &info), 0u);
    // Id 1 came last, with i = 43,998. The remainder by 9,000 is 7,998, so its number is 1007999.
    EXPECT_EQ(info.dcfNumber, 1000001u + 43998 % 9000);
    ASSERT_EQ(m_prv.RegisterContents(1, two), 0u);
    for (uint32_t i = 0; i < 4000; ++i) ASSERT_EQ(m_prv.AddEntry(i / 3, i + 1), 0u);
    EXPECT_EQ(m_prv.AddEntry(1, 1), INT_ERCD_INTERNAL);
    // 44,000 contents and 4,000 entries fill the data table: a category row would be
    // written past its end.
    PrvCategoryRow row{1, {1, 0, 0}};
    EXPECT_EQ(m_prv.InsertCategoryRow(&row, 1), INT_ERCD_INTERNAL);
    EXPECT_TRUE(CategoryKeys().empty());
    // A category row takes 16 bytes and an entry 8, so two entries have to go before one row fits.
    ASSERT_EQ(m_prv.RemoveEntry(4000), 0u);
    EXPECT_EQ(m_prv.InsertCategoryRow(&row, 1), INT_ERCD_INTERNAL) << "8 bytes free";
    ASSERT_EQ(m_prv.RemoveEntry(3999), 0u);
    EXPECT_EQ(m_prv.InsertCategoryRow(&row, 1), 0u);
    EXPECT_EQ(m_prv.InsertCategoryRow(&row, 1), INT_ERCD_INTERNAL);
}

TEST_F(DcfPrvTables, FoldersBitmapsAndConflictsComeFromTheDcfOrder) {
    const PrvContentInfo rows[] = {
        Content(1, 1050001), Content(2, 1000001), Content(3, 1009999), Content(4, 1010001),
        Content(5, 1020001, 2), Content(6, 9999), Content(7, 1000005, 2), Content(8, 1000005, 4),
    };
    ASSERT_EQ(m_prv.AppendContents(8, rows), 0u);
    uint32_t folders[4] = {}, count = 0;
    // Room for two, starting at index 1: of the folders 100, 101, 102 and 105 the call returns the
    // middle two. With room 0 it only counts, and the list may be null.
    ASSERT_EQ(m_prv.GetFolderList(0x1F, 2, 1, &count, folders), 0u);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(folders[0], 101u);
    EXPECT_EQ(folders[1], 102u);
    ASSERT_EQ(m_prv.GetFolderList(0x1F, 0, 0, &count, nullptr), 0u);
    EXPECT_EQ(count, 4u) << "no folder below number 10,000";
    ASSERT_EQ(m_prv.GetFolderList(0x02, 0, 0, &count, folders), 0u);
    EXPECT_EQ(count, 2u);
    // 313 words of 32 bits reach number 10,015, enough for 9999. The ones filled in beforehand
    // show that the call clears the words it does not need.
    std::vector<uint32_t> bitmap(313, 0xFFFFFFFF);
    ASSERT_EQ(m_prv.GetContentExistBitmap(100, 0x01, 313, bitmap.data()), 0u);
    EXPECT_EQ(bitmap[0], 1u << 1);
    // 9999 = 312 * 32 + 15, so the last number of a folder is bit 15 of word 312. With room for
    // two words, it is left out without an error.
    EXPECT_EQ(bitmap[312], 1u << 15);
    ASSERT_EQ(m_prv.GetContentExistBitmap(100, 0x01, 2, bitmap.data()), 0u);
    EXPECT_EQ(bitmap[0], 1u << 1);
    EXPECT_EQ(bitmap[1], 0u);
    uint8_t found = 0;
    uint32_t id1 = 0, id2 = 0, index = 0;
    ASSERT_EQ(m_prv.FindDcfNumberConflict(0, &found, &id1, &id2, &index), 0u);
    EXPECT_EQ(found, 0) << "type bits 2 and 4 share a number";
    const PrvContentInfo clash[] = {Content(9, 1000005, 1)};
    ASSERT_EQ(m_prv.AppendContents(1, clash), 0u);
    ASSERT_EQ(m_prv.FindDcfNumberConflict(0, &found, &id1, &id2, &index), 0u);
    EXPECT_EQ(found, 1);
    // The order of the pair is left open, so the sum is checked: only 7 and 9 of the ids in use
    // add up to 16. The new type 1 row clashes with the type 2 row of the same number.
    EXPECT_EQ(id1 + id2, 16u);
    const uint32_t dcf[] = {1000005, 1234567};
    uint8_t hit[2] = {};
    uint32_t ids[2] = {0, 42};
    // The mask picks content 8 among the three that share number 1000005. For a number that is not
    // found, the id keeps what the caller put there, here 42.
    ASSERT_EQ(m_prv.GetContentIdsFromDcfNumbers(2, 0x04, dcf, hit, ids), 0u);
    EXPECT_EQ(hit[0], 1);
    EXPECT_EQ(ids[0], 8u);
    EXPECT_EQ(hit[1], 0);
    EXPECT_EQ(ids[1], 42u);
    // The mask 0x06 removes types 2 and 4, that is contents 5, 7 and 8.
    ASSERT_EQ(m_prv.RemoveContentsByType(0x06), 0u);
    EXPECT_EQ(FolderIds(100), (std::vector<uint32_t>{2, 9, 3}));
}

TEST_F(DcfPrvTables, DatesCountFrom1972AndTheDateQueriesFollowTheBurstFilter) {
    struct {
        uint32_t seconds, date;
    } const dates[] = {{0, 19720101}, {31622400, 19730101}, {5097600, 19720229}, {5184000, 19720301}};
    // 1972 is a leap year: 5,097,600 seconds are 59 days, which gives 29 February, and 366 days
    // reach the next 1 January.
    for (const auto& d : dates) EXPECT_EQ(DcfPrvFileAcsr::SecondsToDate(d.seconds), d.date) << d.seconds;
    struct {
        uint32_t start, end, from, to;
    } const ranges[] = {{0, 0, 19720101, 21080207},
                        {20080000, 20080200, 20080101, 20080229},
                        {20090000, 21000200, 20090101, 21000228}};
    // A start with month or day 00 becomes the first day, and an end with day 00 the last day of
    // its month: 29 February in 2008, 28 in 2100. An end of 0 becomes the last date that 32 bits
    // of seconds can reach.
    for (const auto& r : ranges) {
        uint32_t from = 0, to = 0;
        DcfPrvFileAcsr::NormalizeDateRange(r.start, r.end, &from, &to);
        EXPECT_EQ(from, r.from);
        EXPECT_EQ(to, r.to);
    }
    const uint32_t day = 86400;
    std::vector<PrvContentInfo> rows;
    // Later ids get earlier times, so the order by time is the reverse of the order by id.
    for (uint32_t i = 0; i < 5; ++i) rows.push_back(Content(10 + i, 1000001 + i, 1, 5097600 + 60 * (5 - i)));
    rows.push_back(Content(20, 1000010, 1, 5097600 + day + 5));
    rows.push_back(Content(21, 1000011, 1, 5097600 + day + 1));
    ASSERT_EQ(m_prv.AppendContents(7, rows.data()), 0u);
    uint32_t ids[10] = {}, count = 0;
    ASSERT_EQ(m_prv.GetDateContentIds(19720229, 0x1F, 10, 3, 0, &count, ids), 0u);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(ids[0], 11u);  // in time order: 14, 13, 12, 11, 10
    EXPECT_EQ(ids[1], 10u);
    uint32_t time = 0;
    ASSERT_EQ(m_prv.GetFirstTimeOfDate(19720301, &time), 0u);
    // Content 21 was added after 20 but is four seconds earlier, so the answer comes from the
    // times and not from the order of the rows.
    EXPECT_EQ(time, 5097600 + day + 1);
    EXPECT_EQ(m_prv.GetFirstTimeOfDate(19720302, &time), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(time, 0u);
    // The second day's contents are burst members; with the filter on, only a
    // representative shows its date.
    uint8_t found = 0;
    ASSERT_EQ(m_prv.SetBurstFlags(20, 1, 0, &found), 0u);
    ASSERT_EQ(m_prv.SetBurstFlags(21, 1, 0, &found), 0u);
    uint32_t list[4] = {};
    ASSERT_EQ(m_prv.GetDateList(0x1F, 0, 0, 4, 1, &count, list), 0u);
    EXPECT_EQ(count, 1u);
    ASSERT_EQ(m_prv.GetDateList(0x1F, 0, 0, 4, 0, &count, list), 0u);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(list[1], 19720301u);
    // Day 00 of March counts as 1 March, so the 29 February contents fall outside the range.
    ASSERT_EQ(m_prv.GetDateList(0x1F, 19720300, 0, 4, 0, &count, list), 0u);
    EXPECT_EQ(count, 1u);
}

// Rows appended in a shuffled order, with many equal DCF numbers and equal times, come
// out in each order the queries need: by DCF number within the folders, by content id
// for the look-ups, by time and then registration order within a date.
TEST_F(DcfPrvTables, ShuffledRowsWithEqualKeysAreSortedForEveryQuery) {
    std::mt19937 rng(7);
    const uint32_t n = 2500;
    std::vector<uint32_t> ids(n);
    // Ids run 1, 4, 7 up to 7,498. The gaps keep an id from doubling as a row index, and the
    // look-up vectors of 3 * n + 1 have room for the largest.
    for (uint32_t i = 0; i < n; ++i) ids[i] = 1 + 3 * i;
    std::shuffle(ids.begin(), ids.end(), rng);
    std::vector<PrvContentInfo> rows;
    std::vector<uint32_t> dcfOfId(3 * n + 1, 0);
    for (uint32_t i = 0; i < n; ++i) {
        // Three folders of 40 numbers give 120 DCF numbers for 2,500 rows, so many rows must share
        // one. The times below have only twelve values.
        uint32_t dcf = (100 + static_cast<uint32_t>(rng() % 3)) * 10000 + 1 + static_cast<uint32_t>(rng() % 40);
        uint32_t time = 86400 * static_cast<uint32_t>(rng() % 4) + 3600 * static_cast<uint32_t>(rng() % 3);
        rows.push_back(Content(ids[i], dcf, 1, time));
        dcfOfId[ids[i]] = dcf;
    }
    ASSERT_EQ(m_prv.AppendContents(n, rows.data()), 0u);
    std::vector<uint32_t> byFolder;
    for (uint32_t folder = 100; folder < 103; ++folder) {
        std::vector<uint32_t> all(n);
        uint32_t count = 0;
        ASSERT_EQ(m_prv.GetFolderContentIds(folder, 0x1F, n, 0, &count, all.data()), 0u);
        byFolder.insert(byFolder.end(), all.begin(), all.begin() + count);
    }
    ASSERT_EQ(byFolder.size(), size_t{n});
    // Equal numbers may stand in either order here, so the test compares numbers and not ids.
    for (uint32_t i = 1; i < n; ++i) EXPECT_LE(dcfOfId[byFolder[i - 1]], dcfOfId[byFolder[i]]) << i;
    std::vector<uint32_t> sortedIds(ids);
    std::sort(sortedIds.begin(), sortedIds.end());
    std::vector<PrvDcfNumberInfo> infos(n);
    ASSERT_EQ(m_prv.GetDcfNumbersFromContentIds(n, sortedIds.data(), infos.data()), 0u);
    for (uint32_t i = 0; i < n; ++i) EXPECT_EQ(infos[i].dcfNumber, dcfOfId[sortedIds[i]]) << sortedIds[i];
    // Equal times keep the order the rows were appended in (their serial numbers).
    std::vector<uint32_t> appended(3 * n + 1, 0);
    for (uint32_t i = 0; i < n; ++i) appended[ids[i]] = i;
    uint32_t total = 0;
    for (uint32_t date : {19720101u, 19720102u, 19720103u, 19720104u}) {
        std::vector<uint32_t> day(n);
        uint32_t count = 0;
        ASSERT_EQ(m_prv.GetDateContentIds(date, 0x1F, n, 0, 0, &count, day.data()), 0u);
        for (uint32_t i = 1; i < count; ++i) {
            const PrvContentInfo &a = rows[appended[day[i - 1]]], &b = rows[appended[day[i]]];
            // The comparison is strict, so an id listed twice in a row fails as well. The total
            // after the loop shows that no row was lost.
            EXPECT_TRUE(a.recTime < b.recTime || (a.recTime == b.recTime && appended[a.contentId] < appended[b.contentId]))
                << date << " " << i;
        }
        total += count;
    }
    EXPECT_EQ(total, n);
}

TEST_F(DcfPrvTables, EntryRunsNameContentsAndTheTablesBehindMoveWithTheRowsBefore) {
    const uint32_t keys[] = {7, 7, 9, 7};
    for (uint32_t i = 0; i < 4; ++i) ASSERT_EQ(m_prv.AddEntry(keys[i], 100 + i), 0u);
    // A run is a row of neighbouring entries with equal keys. The last 7 stands behind the 9, so
    // it starts run 3 instead of joining run 1. Runs and positions count from 1.
    const uint32_t want[4][2] = {{1, 1}, {1, 2}, {2, 1}, {3, 1}};
    for (uint32_t i = 0; i < 4; ++i) {
        uint32_t ordinal = 0, position = 0, id = 0;
        ASSERT_EQ(m_prv.GetEntryIdFromContentId(100 + i, &ordinal, &position), 0u);
        EXPECT_EQ(ordinal, want[i][0]);
        EXPECT_EQ(position, want[i][1]);
        ASSERT_EQ(m_prv.GetContentIdFromEntryId(want[i][0], want[i][1], &id), 0u);
        EXPECT_EQ(id, 100 + i);
    }
    uint32_t id = 0;
    EXPECT_EQ(m_prv.GetContentIdFromEntryId(2, 2, &id), INT_ERCD_INVALID_PARAM);
    // Category rows in key order, behind the entries.
    PrvCategoryRow row{5, {50, 0, 0}};
    EXPECT_EQ(m_prv.InsertCategoryRow(&row, 0), INT_ERCD_INTERNAL) << "an empty, uncounted table";
    ASSERT_EQ(m_prv.InsertCategoryRow(&row, 1), 0u);
    for (uint32_t key : {3u, 8u}) {
        PrvCategoryRow r{key, {0, key * 10, 0}};
        ASSERT_EQ(m_prv.InsertCategoryRow(&r, 1), 0u);
    }
    EXPECT_EQ(CategoryKeys(), (std::vector<uint32_t>{3, 5, 8}));
    // Contents registered before both tables leave them whole.
    const PrvContentInfo rows[] = {Content(2), Content(1)};
    // Two content rows in front push the entries and category rows 32 bytes back. The ids and keys
    // read below show that both tables moved intact.
    ASSERT_EQ(m_prv.RegisterContents(2, rows), 0u);
    ASSERT_EQ(m_prv.RemoveEntry(101), 0u);
    EXPECT_EQ(m_prv.RemoveEntry(101), INT_ERCD_INVALID_PARAM);
    uint32_t ids[8] = {}, count = 0;
    // Zeros in the first two arguments still fill the list: 100, 102 and 103 come back, where
    // GetFolderList with room 0 only counts.
    ASSERT_EQ(m_prv.GetEntryContentIds(0, 0, &count, ids), 0u);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(ids[2], 103u);
    EXPECT_EQ(CategoryKeys(), (std::vector<uint32_t>{3, 5, 8}));
    uint8_t found = 0;
    // The row is found through its member 30, not through its key. Its key changes from 3 to 10,
    // and the row moves behind 8 to keep the order.
    ASSERT_EQ(m_prv.MoveCategoryRow(30, 10, &found), 0u);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(CategoryKeys(), (std::vector<uint32_t>{5, 8, 10}));
    ASSERT_EQ(m_prv.MoveCategoryRow(30, 6, &found), 0u);
    EXPECT_EQ(CategoryKeys(), (std::vector<uint32_t>{5, 6, 8}));
    ASSERT_EQ(m_prv.ClearEntries(), 0u);
    EXPECT_EQ(CategoryKeys(), (std::vector<uint32_t>{5, 6, 8}));
    uint32_t counts[3] = {};
    ASSERT_EQ(m_prv.GetCategoryMemberPosition(3, 30, &found, counts), 0u);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(counts[0], 1u);
    // In key order the rows hold 50, 30 and 80. The second column counts 1 because 80 stands
    // behind the row asked for.
    EXPECT_EQ(counts[1], 1u);
    EXPECT_EQ(m_prv.GetCategoryMemberPosition(2, 30, &found, counts), INT_ERCD_INTERNAL);
    EXPECT_EQ(m_prv.CountCategoryMembers(2, counts), INT_ERCD_INTERNAL);
    // A row has the columns 0 to 2, so 3 is out of range. The id 0 is refused because it stands
    // for an empty column.
    EXPECT_EQ(m_prv.SetCategoryMember(50, 3, 1, &found), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(m_prv.SetCategoryMember(50, 2, 0, &found), INT_ERCD_INVALID_PARAM);
    ASSERT_EQ(m_prv.SetCategoryMember(50, 2, 55, &found), 0u);
    ASSERT_EQ(m_prv.GetCategoryFirstMembers(0, 0, &count, nullptr), 0u);
    EXPECT_EQ(count, 3u);
    // The id 55 was put into the third column of the row with key 5, so a removal finds its row by
    // that column too.
    ASSERT_EQ(m_prv.RemoveCategoryRow(55, &found), 0u);
    uint32_t k = 0, counter = 0;
    ASSERT_EQ(m_prv.GetCategoryCounts(&k, &counter), 0u);
    EXPECT_EQ(k, 2u);
    EXPECT_EQ(counter, 2u);
    ASSERT_EQ(m_prv.ResetCategoryTable(0, 7), 0u);
    EXPECT_TRUE(CategoryKeys().empty());
}

TEST_F(DcfPrvTables, TypeDescriptorsListByBitOrderUpToTheirRoom) {
    PrvTypeInfo in[5] = {};
    for (uint32_t i = 0; i < 5; ++i) {
        in[i].typeBit = 1u << i;
        in[i].info[0] = uint8_t(0xA0 + i);
    }
    ASSERT_EQ(m_prv.SetTypeInfoList(5, in), 0u);
    PrvTypeInfo out[3] = {};
    uint32_t count = 0;
    // The call fails because five descriptors do not fit, yet it fills the three places and sets
    // count. A caller must not take the error to mean an untouched list.
    EXPECT_EQ(m_prv.GetTypeInfoList(0x1F, 3, &count, out), INT_ERCD_INTERNAL);
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(out[2].typeBit, 4u);
    EXPECT_EQ(out[2].info[0], 0xA2);
    EXPECT_EQ(m_prv.GetTypeInfoList(0x1F, 3, &count, nullptr), INT_ERCD_INTERNAL);
    // 32 is the sixth type bit, one above the five that the mask 0x1F covers.
    in[0].typeBit = 32;
    EXPECT_EQ(m_prv.SetTypeInfoList(1, in), INT_ERCD_INTERNAL);
}

}  // namespace
