// The library's utilities: the index's seconds since 1972 and back, the date ranges, the
// list iterator's window and the AviUtil file functions on a sandbox folder.
#include <cstring>
#include <string>

#include "avindex/acsr/avi_acsr.h"
#include "avindex/lib/tests/avi_test_files.h"
#include "avindex/sdk/avi_sdk.h"

namespace sdk_utilities_test {

// Fills the record without checking anything, so the cases can hold a month of 13 or a second of
// 60. The zone is in minutes and goes to td.
avi_DateTime avi_at(uint16_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute, uint8_t second,
                    int16_t zone = 0) {
    avi_DateTime t{};
    t.td = zone;
    t.year = year;
    t.month = month;
    t.day = day;
    t.hour = hour;
    t.minute = minute;
    t.second = second;
    return t;
}

TEST(AviSdkUtilities, DateTimesMapOneToOneOntoTheIndexSecondsAndBack) {
    // Separates two kinds of bad input. A date that does not exist fails with 0x100C. A real date
    // outside the range succeeds, is held at the nearer end and sets range to 1. The last second
    // is 49710 days and 23295 seconds after the start, which is 2108-02-07 06:28:15. 2100 is no
    // leap year, so its February 29 is refused, while 2000 and 2104 have one.
    struct {
        const char* what;
        avi_DateTime t;
        uint32_t result, seconds, range;
    } cases[] = {
        {"the first second", avi_at(1972, 1, 1, 0, 0, 0), 0, 0, 0},
        {"the last second", avi_at(2108, 2, 7, 6, 28, 15), 0, 0xFFFFFFFFu, 0},
        {"a second later", avi_at(2108, 2, 7, 6, 28, 16), 0, 0xFFFFFFFFu, 1},
        {"a later year", avi_at(2109, 1, 1, 0, 0, 0), 0, 0xFFFFFFFFu, 1},
        {"a second earlier", avi_at(1971, 12, 31, 23, 59, 59), 0, 0, 1},
        {"2000-02-29", avi_at(2000, 2, 29, 0, 0, 0), 0, 888710400u, 0},
        {"2100-02-29", avi_at(2100, 2, 29, 0, 0, 0), 0x100C, 0, 0},
        {"2104-02-29", avi_at(2104, 2, 29, 12, 0, 0), 0, 4170657600u, 0},
        {"month 0", avi_at(2010, 0, 1, 0, 0, 0), 0x100C, 0, 0},
        {"month 13", avi_at(2010, 13, 1, 0, 0, 0), 0x100C, 0, 0},
        {"day 0", avi_at(2010, 1, 0, 0, 0, 0), 0x100C, 0, 0},
        {"day 32", avi_at(2010, 1, 32, 0, 0, 0), 0x100C, 0, 0},
        {"April 31", avi_at(2010, 4, 31, 0, 0, 0), 0x100C, 0, 0},
        {"hour 24", avi_at(2010, 1, 1, 24, 0, 0), 0x100C, 0, 0},
        {"minute 60", avi_at(2010, 1, 1, 0, 60, 0), 0x100C, 0, 0},
        {"second 60", avi_at(2010, 1, 1, 0, 0, 60), 0x100C, 0, 0},
    };
    for (auto& c : cases) {
        uint32_t seconds = 0, range = 9;
        EXPECT_EQ(avi_lib_DateTimeToSec(&c.t, &seconds, &range), c.result) << c.what;
        // The conversion results of a refused date are not compared; the zeros in those rows only
        // fill the table.
        if (c.result != 0) continue;
        EXPECT_EQ(seconds, c.seconds) << c.what;
        EXPECT_EQ(range, c.range) << c.what;
        // A time held at an end of the range cannot give the date it came from, so only dates
        // inside it are converted back.
        if (c.range != 0) continue;
        avi_DateTime back{};
        // The zone is only written into the record here: the clock fields are expected unchanged
        // with td set to 120, not moved by two hours.
        avi_lib_SecToDateTime(seconds, 120, &back);
        avi_DateTime expected = c.t;
        expected.td = 120;
        EXPECT_EQ(avi_lib_IsEqualDateTime(&back, &expected), 1u) << c.what << ": back again";
    }
    // seconds sampled over the whole range convert to a record and back to themselves
    uint32_t previous = 0;
    // The step is 64 bits wide because the last addition passes 0xFFFFFFFF; in 32 bits it would
    // wrap and the loop would not end. Each stride is 97 days plus 3601 seconds, so hour, minute
    // and second change along with the date.
    for (uint64_t step = 86400; step < 0xFFFFFFFFu - 86400; step += 86400 * 97 + 3601) {
        const uint32_t s = static_cast<uint32_t>(step);
        avi_DateTime t{};
        avi_lib_SecToDateTime(s, 0, &t);
        uint32_t again = 0;
        // The range result may be left out with a null pointer.
        ASSERT_EQ(avi_lib_DateTimeToSec(&t, &again, nullptr), 0u) << s;
        ASSERT_EQ(again, s);
        ASSERT_GT(s, previous);
        previous = s;
    }
}

TEST(AviSdkUtilities, ZonesShiftLocalTimesAndSaturateAtTheEnds) {
    // The expected value is the local time less the zone's minutes, held within 32 bits. At +540,
    // 08:00 gives 28800 - 32400, below 0 and so 0, while 09:00:01 gives 1. At -60, 06:00:00 on the
    // last day is 1695 seconds before the end, and adding 3600 passes it. The zone values 0x7FFF
    // and -32768 shift nothing.
    struct {
        const char* what;
        avi_DateTime t;
        uint32_t seconds;
    } cases[] = {
        {"+540 at 08:00 on the first day", avi_at(1972, 1, 1, 8, 0, 0, 540), 0},
        {"+540 at 09:00 on the first day", avi_at(1972, 1, 1, 9, 0, 0, 540), 0},
        {"+540 at 09:00:01", avi_at(1972, 1, 1, 9, 0, 1, 540), 1},
        {"-60 near the end", avi_at(2108, 2, 7, 6, 0, 0, -60), 0xFFFFFFFFu},
        {"-60 an hour before", avi_at(1972, 1, 1, 0, 0, 0, -60), 3600},
        {"unknown zone", avi_at(1972, 1, 1, 1, 0, 0, 0x7FFF), 3600},
        {"no zone", avi_at(1972, 1, 1, 1, 0, 0, -32768), 3600},
    };
    for (auto& c : cases) {
        uint32_t seconds = 9;
        EXPECT_EQ(avi_lib_LocalDateTimeToSec(&c.t, &seconds), 0u) << c.what;
        EXPECT_EQ(seconds, c.seconds) << c.what;
    }
    avi_DateTime t{};
    uint32_t local = 0;
    // Here the two special zones part ways: -32768 keeps the time and sets td to 0, while 0x7FFF
    // takes the default given as the third argument, so 3600 + 32400 = 36000, which is 10:00.
    avi_lib_UtcSecToLocalDateTime(3600, -32768, 540, &t, &local);
    EXPECT_EQ(local, 3600u) << "no zone: the time as it is";
    EXPECT_EQ(t.td, 0);
    avi_lib_UtcSecToLocalDateTime(3600, 0x7FFF, 540, &t, &local);
    EXPECT_EQ(local, 3600u + 540 * 60) << "unknown zone: the default one";
    EXPECT_EQ(t.td, 540);
    EXPECT_EQ(t.hour, 10u);
    // 60 - 3600 would be negative, so the local time stops at 0 instead of wrapping.
    avi_lib_UtcSecToLocalDateTime(60, -60, 0, &t, &local);
    EXPECT_EQ(local, 0u);
    // The second row, 09:00 at +540, is second 0. The same instant is not enough for a match: the
    // zone has to agree as well.
    EXPECT_EQ(avi_lib_IsSameDateTimeSec(0, 540, &cases[1].t), 1u);
    EXPECT_EQ(avi_lib_IsSameDateTimeSec(0, 0, &cases[1].t), 0u) << "another zone";
    uint32_t late = 9, early = 9;
    // The fourth row is held at the end when its zone is applied, yet it counts as neither late
    // nor early: its own clock fields, 06:00:00, still lie before 06:28:15.
    EXPECT_EQ(avi_lib_CheckDateTimeRange(&cases[3].t, &late, &early), 0u);
    EXPECT_EQ(late + early, 0u);
}

TEST(AviSdkUtilities, DateRangesFillTheFieldsNotGiven) {
    // A field of 0 means not given, and the range widens to cover it: no month gives the whole
    // year, no day the whole month, nothing at all the full span of the index. The end of February
    // follows the leap year, 29 in 2012 and 28 in 2011. A full date is checked, so February 30
    // fails.
    struct {
        avi_Date date;
        uint32_t result;
        avi_DateTime start, end;
    } cases[] = {
        {{0, 0, 0}, 0, avi_at(1972, 1, 1, 0, 0, 0), avi_at(2108, 2, 7, 6, 28, 15)},
        {{2012, 0, 0}, 0, avi_at(2012, 1, 1, 0, 0, 0), avi_at(2012, 12, 31, 23, 59, 59)},
        {{2012, 2, 0}, 0, avi_at(2012, 2, 1, 0, 0, 0), avi_at(2012, 2, 29, 23, 59, 59)},
        {{2011, 2, 0}, 0, avi_at(2011, 2, 1, 0, 0, 0), avi_at(2011, 2, 28, 23, 59, 59)},
        {{2012, 5, 17}, 0, avi_at(2012, 5, 17, 0, 0, 0), avi_at(2012, 5, 17, 23, 59, 59)},
        {{2012, 2, 30}, 0x100C, {}, {}},
    };
    for (auto& c : cases) {
        uint32_t start = 1, end = 1;
        // The same date serves as both ends, so the result runs from its first second to its last.
        EXPECT_EQ(avi_lib_GetDateRangeSec(&c.date, &c.date, &start, &end), c.result) << c.date.year << "-" << +c.date.month;
        if (c.result != 0) continue;
        // The limits are turned into seconds by the conversion tested above, so a fault there
        // would show in this test too.
        uint32_t s = 0, e = 0;
        avi_lib_DateTimeToSec(&c.start, &s, nullptr);
        avi_lib_DateTimeToSec(&c.end, &e, nullptr);
        EXPECT_EQ(start, s) << c.date.year << "-" << +c.date.month;
        EXPECT_EQ(end, e) << c.date.year << "-" << +c.date.month;
    }
    // Real dates outside the range are no failure; they are held at the last second and at 0.
    avi_Date late{2200, 1, 1}, early{1900, 1, 1};
    uint32_t s = 1;
    EXPECT_EQ(avi_lib_GetDateStartSec(&late, &s), 0u);
    EXPECT_EQ(s, 0xFFFFFFFFu);
    EXPECT_EQ(avi_lib_GetDateEndSec(&early, &s), 0u);
    EXPECT_EQ(s, 0u);
    avi_Date d{};
    EXPECT_EQ(avi_lib_SecToDateOnly(0xFFFFFFFFu, &d), 0u);
    EXPECT_EQ(d.year, 2108u);
    EXPECT_EQ(d.month, 2u);
    EXPECT_EQ(d.day, 7u);
}

TEST(AviSdkUtilities, TheIteratorReadsNoFurtherThanItsListAndKeepsNoWindowOfAFailedRead) {
    avi_ListIterator it{};
    // A list of 250 entries without an engine behind it, so any attempt to read must fail. That
    // makes it visible which lookups read. Although 500 is passed last, the chunk comes out as
    // 100.
    ASSERT_EQ(avi_lib_InitIterator(&it, nullptr, 5, 250, 500), 0u);
    EXPECT_EQ(it.chunkSize, 100u);
    qmf_AviEntryId id = 77;
    // Positions count from 0, so 250 is the first one past the end. It is refused with a code of
    // its own and the caller's id stays 77.
    EXPECT_EQ(avi_util_GetFolderEntry(&it, 250, &id), 0x1012u) << "past the end, no read";
    EXPECT_EQ(id, 77u);
    // Position 0 is within the list but not in the window, so a read is tried and fails. The
    // window must then be marked empty, or later lookups would be answered from entries that were
    // never loaded.
    EXPECT_NE(avi_util_GetFolderEntry(&it, 0, &id), 0u) << "the list read's failure is passed on";
    EXPECT_EQ(it.cacheValid, 0u);
    EXPECT_EQ(it.firstCached, 0xFFFFFFFFu);
    // A window already read answers without a read.
    it.cacheValid = 1;
    it.firstCached = 100;
    it.lastCached = 199;
    it.cache[5] = 4242;
    EXPECT_EQ(avi_util_GetType12Entry(&it, 105, &id), 0u);
    EXPECT_EQ(id, 4242u);
    EXPECT_NE(avi_util_GetType12Entry(&it, 200, &id), 0u) << "beyond the window: a new read";
}

TEST(AviSdkUtilities, FileStatesAndCheckModesMapBothWays) {
    // The source counts only when kind is 2: source 1 and 2 ask for the two restores and 3 is
    // normal. Kind 1 is normal with source 0 and 2 alike, and kind 0 asks for a format.
    struct {
        uint32_t kind, source, state;
    } cases[] = {{0, 0, CS_AviFileState::NEED_FORMAT},           {1, 0, CS_AviFileState::NORMAL},
                 {2, 1, CS_AviFileState::NEED_ORIGINAL_RESTORE}, {2, 2, CS_AviFileState::NEED_BACKUP_RESTORE},
                 {2, 3, CS_AviFileState::NORMAL},                {1, 2, CS_AviFileState::NORMAL}};
    for (auto& c : cases) {
        uint32_t state = 99;
        EXPECT_EQ(avi_lib_CheckModeToFileState(c.kind, c.source, &state), 0u);
        EXPECT_EQ(state, c.state) << c.kind << "/" << c.source;
    }
    // The way back is not a full inverse: normal always gives 1/0, so 2/3 and 1/2 do not return to
    // themselves, and the unknown state gives the same 0/0 as the need to format.
    struct {
        uint32_t state, kind, source;
    } back[] = {{CS_AviFileState::NORMAL, 1, 0},
                {CS_AviFileState::NEED_ORIGINAL_RESTORE, 2, 1},
                {CS_AviFileState::NEED_BACKUP_RESTORE, 2, 2},
                {CS_AviFileState::NEED_FORMAT, 0, 0},
                {CS_AviFileState::UNKNOWN, 0, 0}};
    for (auto& c : back) {
        uint32_t kind = 9, source = 9;
        EXPECT_EQ(avi_lib_FileStateToCheckMode(c.state, &kind, &source), 0u);
        EXPECT_EQ(kind, c.kind) << c.state;
        EXPECT_EQ(source, c.source) << c.state;
    }
    // Returns the code it was given, even with a null owner, so it can be used directly in a
    // return statement.
    EXPECT_EQ(avi_lib_LogError(nullptr, 6, 0x1012, 380, 1), 0x1012u);
}

// The owner is used as constructed, with no engine attached, because the file functions work
// without one. The folder and the helpers that fill it come from the base class.
class AviSdkUtilFiles : public AviFolderCase {
protected:
    CS_AviAcsr owner_;
};

TEST_F(AviSdkUtilFiles, ExistenceChecksTellFilesFromFoldersAndASizedFileHasItsSize) {
    mkdir("DIR");
    const std::string file = put("FILE.BIN", 1234, "2024-06-01 10:00:00");
    uint32_t found = 9;
    uint64_t size = 0;
    avi_WideDateTime a{}, b{};
    EXPECT_EQ(avi_util_IsExistFile(&owner_, file.c_str(), &found, &size, &a, &b), 0u);
    EXPECT_EQ(found, 1u);
    EXPECT_EQ(size, 1234u);
    // A path of the other kind is an error, 0x1011 for a folder where a file is asked for and
    // 0x1010 for the reverse. A path where nothing exists is a success with found set to 0, so
    // callers need to look at both the result and found.
    EXPECT_EQ(avi_util_IsExistFile(&owner_, (folder_ + "/DIR").c_str(), &found, &size, &a, &b), 0x1011u);
    EXPECT_EQ(avi_util_IsExistFile(&owner_, (folder_ + "/NONE").c_str(), &found, &size, &a, &b), 0u);
    EXPECT_EQ(found, 0u);
    EXPECT_EQ(avi_util_IsExistDirectory(&owner_, (folder_ + "/DIR").c_str(), &found), 0u);
    EXPECT_EQ(found, 1u);
    EXPECT_EQ(avi_util_IsExistDirectory(&owner_, file.c_str(), &found), 0x1010u);
    EXPECT_EQ(avi_util_IsExistDirectory(&owner_, (folder_ + "/NONE").c_str(), &found), 0u);
    EXPECT_EQ(found, 0u);

    uint8_t exists = 9;
    avi_DateTime ta{}, tb{};
    uint64_t bytes = 0;
    EXPECT_EQ(avi_edit_CheckFileExists(&owner_, file.c_str(), &exists, &ta, &tb, &bytes), 0u);
    EXPECT_EQ(exists, 1u);
    EXPECT_EQ(bytes, 1234u);
    // The second time record carries the date the file was given when it was put in the folder,
    // 10:00 with a zone of 0.
    EXPECT_EQ(tb.year, 2024u);
    EXPECT_EQ(tb.month, 6u);
    EXPECT_EQ(tb.hour, 10u);
    EXPECT_EQ(tb.td, 0);
    EXPECT_EQ(avi_edit_CheckFileExists(&owner_, (folder_ + "/NONE").c_str(), &exists, &ta, &tb, &bytes), 0u)
        << "a missing file is no failure";
    EXPECT_EQ(exists, 0u);

    qmf_AviFile sized;
    const std::string path = folder_ + "/SIZED.BIN";
    ASSERT_EQ(avi_util_CreateSizedFile(&owner_, path.c_str(), 100000, &sized), 0u);
    // Fatal, because the size query and the close below need an open handle. Closing the file is
    // up to the caller once the call has succeeded.
    ASSERT_NE(sized.handle, nullptr) << "left open for the caller";
    EXPECT_EQ(qmf_avi_FGetFileSize(&sized), 100000u);
    EXPECT_EQ(avi_io_FClose(&sized), 0u);
    qmf_AviFile refused;
    // The path is an existing folder, so no file can be made there. The handle stays null after
    // the failure, which leaves the caller nothing to close.
    EXPECT_NE(avi_util_CreateSizedFile(&owner_, (folder_ + "/DIR").c_str(), 10, &refused), 0u);
    EXPECT_EQ(refused.handle, nullptr);
}

}  // namespace sdk_utilities_test
