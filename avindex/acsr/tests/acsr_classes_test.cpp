// The accessor's helper classes take null arguments without harm; the string routines, the
// error tests and conversions, the set definitions' tables and the clock.
#include "avindex/acsr/avi_acsr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// An empty brace gives each parameter its zero value: null for a pointer, 0 for a number. For the
// calls without an EXPECT the check is that they return at all, so a new method that follows its
// pointers unchecked would end the test program here.
TEST(AviAcsrClasses, EachOperationTakesNullArgumentsWithoutHarm) {
    CS_AviLog objLog;
    CS_AviFlashIf objFlashIf;
    CS_VxAviDscDef objSetDef;
    objLog.SetLogId({});
    objLog.SetLevel({});
    objLog.WriteRecord({}, {}, {}, {}, {}, {});
    objLog.WriteValues({}, {}, {}, {}, {});
    objLog.LogEvent({}, {}, {}, {});
    objLog.Log({}, {}, {}, {}, {});
    objLog.LogText({}, {}, {}, {});
    objLog.LogOwnText({}, {}, {});
    objLog.LogParam({}, {}, {});
    objLog.LogParamDefault({}, {}, {});
    objLog.LogFuncCall({}, {});
    objLog.LogFuncCallDefault({}, {});
    objLog.LogLibError({}, {}, {}, {});
    objLog.LogError({}, {}, {}, {});
    CS_AviMon::PrintMsg({}, {}, {});
    CS_AviMon::PrintError({}, {});
    CS_AviMon::PrintDecimal({}, {});
    CS_AviMon::PrintDateTime({}, {});
    CS_AviMon::PrintBracket({}, {});
    CS_AviMon::EchoFuncCall({}, {});
    CS_AviMon::EchoError({}, {}, {}, {});
    CS_AviMon::PutParamValue({}, {});
    CS_AviMon::PutFuncError({}, {}, {}, {});
    CS_AviMon::PutFunc({}, {});
    CS_AviMon::PutFuncErrorShort({}, {}, {});
    // The text lookups must give a string even for an unknown code or a null argument, so that a
    // caller can print the answer without testing it.
    EXPECT_NE(CS_AviMon::GetParamText({}), nullptr) << "CS_AviMon::GetParamText";
    objFlashIf.SetFlashAcsr({}, {});
    objFlashIf.ClearDifferenceDubbingInfo({}, {});
    objFlashIf.GetDifferenceDubbingInfo({}, {});
    objFlashIf.UpdateDifferenceDubbingInfo({}, {});
    objFlashIf.GetAVIndexFileInfo({});
    objFlashIf.GetAVIndexFileUpdateInfo({}, {});
    objFlashIf.GetSalvageInfo({}, {});
    objFlashIf.UpdateAVIndexFileModTimeInfo({});
    objFlashIf.GetUnmountRestoreInfo({}, {}, {}, {});
    objFlashIf.GetGRecInfoCache({}, {});
    objFlashIf.GetGRecInfo({}, {});
    objFlashIf.UpdateGRecInfo({});
    objSetDef.Init({});
    EXPECT_NE(CS_AviMonTable::GetFuncText({}, {}), nullptr) << "CS_AviMonTable::GetFuncText";
    EXPECT_NE(CS_AviMonTable::GetErrorText({}, {}), nullptr) << "CS_AviMonTable::GetErrorText";
    EXPECT_NE(CS_AviMonTable::GetIntErrText({}), nullptr) << "CS_AviMonTable::GetIntErrText";
    EXPECT_NE(CS_AviMonTable::GetParamText({}), nullptr) << "CS_AviMonTable::GetParamText";
}

TEST(AviAcsrClasses, TheStdlibKeepsOneErrorWordAndItsStringRoutinesWork) {
    CS_AviStdlib stdlib;
    EXPECT_EQ(stdlib.Malloc(16), nullptr) << "no region yet";
    EXPECT_EQ(stdlib.GetRemainMemorySize(), 0u);
    EXPECT_EQ(stdlib.GetMinRemainMemorySize(), 0u);
    stdlib.SetError(0x8001);
    // Taking the error also clears it: the first call gives 0x8001, the second 0. ClearError drops
    // a stored value without handing it out.
    EXPECT_EQ(stdlib.TakeError(), 0x8001u);
    EXPECT_EQ(stdlib.TakeError(), 0u);
    stdlib.SetError(5);
    stdlib.ClearError();
    EXPECT_EQ(stdlib.TakeError(), 0u);

    EXPECT_EQ(CS_AviStdlib::ToUpper('q'), 'Q');
    // The character right after 'z' in ASCII, so it checks the upper edge of the range that is
    // converted.
    EXPECT_EQ(CS_AviStdlib::ToUpper('{'), '{');
    EXPECT_EQ(CS_AviStdlib::HexCharToValue('f'), 15);
    EXPECT_EQ(CS_AviStdlib::HexCharToValue('G'), -1);
    EXPECT_EQ(CS_AviStdlib::StrCmpNoCase("avin0001.inp", "AVIN0001.INP"), 0);
    // At the third character the shorter string has its terminator, so the result is 0 - 'c'.
    EXPECT_EQ(CS_AviStdlib::StrCmpNoCase("ab", "abc"), -'c');
    // Letters are converted only to decide whether they differ. The result comes from the
    // characters as given, 98 - 65 = 33 and not 1, so a caller should rely on its sign or on zero.
    EXPECT_EQ(CS_AviStdlib::StrCmpNoCase("b", "A"), 'b' - 'A') << "the unconverted characters' difference";
    // Both cases of digit are taken and the number ends at the first character that is no hex
    // digit: 1 * 256 + 10 * 16 + 15 = 0x1AF.
    EXPECT_EQ(CS_AviStdlib::HexStrToValue("1aF!"), 0x1AFu);
    EXPECT_EQ(CS_AviStdlib::DecStrToValue("12"), 12u);
    // Worked out as 1 * 10 + 10 = 20, so a letter does not end a decimal number.
    EXPECT_EQ(CS_AviStdlib::DecStrToValue("1A"), 20u) << "A counts as the digit 10";
    char buffer[16];
    EXPECT_STREQ(CS_AviStdlib::ValueToDecStr(0, buffer), "0");
    // The largest 32-bit value has ten digits and needs 11 bytes with its terminator, which the
    // 16-byte buffer holds.
    EXPECT_STREQ(CS_AviStdlib::ValueToDecStr(4294967295u, buffer), "4294967295");
    CS_AviStdlib::StrCpy(buffer, "A/B");
    CS_AviStdlib::StrCat(buffer, "/C");
    // The count limits the work to the first characters: with 3 only "A/B" is treated, and the
    // slash at index 3 stays. With 5 the whole string is covered on the way back.
    EXPECT_EQ(CS_AviStdlib::ReplaceSlashToChar(3, buffer, '\\'), 3);
    EXPECT_STREQ(buffer, "A\\B/C");
    EXPECT_EQ(CS_AviStdlib::ReplaceCharToSlash(5, buffer, '\\'), 5);
    EXPECT_STREQ(buffer, "A/B/C");

}

TEST(AviAcsrClasses, ErrorTestsAndTheLogIdOfADeviceType) {
    EXPECT_FALSE(CS_IsAviError(0));
    EXPECT_TRUE(CS_IsAviError(0x20A));
    EXPECT_TRUE(CS_AviIsLibError(0x2109));
    EXPECT_TRUE(CS_AviIsLibError(0x2001));
    // 0x1017 is an error as well, but not one of the library's, whose codes in this case start at
    // 0x2001.
    EXPECT_FALSE(CS_AviIsLibError(0x1017));
    // Each row is a code and what the accessor returns for it. Several codes share one result, as
    // 0x1006, 0x100A and 0x2004 all give 0x208, so the original cannot be recovered from it.
    // 0x2103 passes through unchanged, and 0 must stay 0.
    const uint32_t conversions[][2] = {
        {0, 0},          {0x1006, 0x208},  {0x100A, 0x208}, {0x1007, 0x603}, {0x8003, 0x605}, {0x1017, 0x202},
        {0x1011, 0x60A}, {0x8010, 0x604}, {0x1023, 0x20B}, {0x1024, 0x609}, {0x1025, 0x201}, {0x1026, 0x20A},
        {0x2004, 0x208}, {0x2003, 0x201}, {0x2103, 0x2103}, {0x2104, 0x20A}, {0x12109, 0x20A} /* a library code without a row is no success */, {0x2116, 0x20A}};
    for (const auto& c : conversions) EXPECT_EQ(CS_AviToIntErrCd(c[0]), c[1]) << std::hex << c[0];
    // A code with the top bit set counts as an error too, so the test must not treat it as a
    // negative number that means something else.
    EXPECT_TRUE(CS_IsAviError(0x80000000));
    // The file-result table both ways: runs, the gaps at 0x200E and 0x2029, no row.
    const uint32_t rows[][2] = {{0x21, 0x200D}, {0x22, 0x200F}, {0x3B, 0x2028}, {0x3D, 0x202B},
                                {0x100C, 0x210D}, {0x06, 0x210E}, {0x1013, 0x2115}};
    for (const auto& r : rows) {
        EXPECT_EQ(CS_AviFileErrToLibErr(r[0]), r[1]) << std::hex << r[0];
        EXPECT_EQ(CS_AviLibErrToFileErr(r[1]), r[0]) << std::hex << r[1];
    }
    // A file result without a row falls to 0x2116, and that turns back into 8, not 0x1014, so only
    // codes with a row survive the way there and back. A library code in a gap gives 0.
    EXPECT_EQ(CS_AviFileErrToLibErr(0x1014), 0x2116u);
    EXPECT_EQ(CS_AviLibErrToFileErr(0x2116), 8u);
    EXPECT_EQ(CS_AviLibErrToFileErr(0x200E), 0u);
    // These arguments are decimal: 4113 is 0x1011, 4098 is 0x1002, 4114 is 0x1012 and 40 is 0x28.
    // Three of them keep a library code of their own, while 4114 ends in the general 0x20A.
    EXPECT_EQ(CS_AviFileErrToIntErrCd(4113), 0x2112u);
    EXPECT_EQ(CS_AviFileErrToIntErrCd(4098), 0x2103u);
    EXPECT_EQ(CS_AviFileErrToIntErrCd(4114), 0x20Au);
    EXPECT_EQ(CS_AviFileErrToIntErrCd(40), 0x2010u);
}

TEST(AviAcsrClasses, ASetDefinitionTakesTheFileIdOfItsOwnerFromItsMediumsTable) {
    CS_FlashAviDscDef flash;
    flash.Init(0x061F);
    EXPECT_EQ(flash.GetOwnerId(), 0x061Fu);
    EXPECT_EQ(flash.GetProfDefCount(), 45u);
    const uint8_t id[12] = {0x5E, 0x47, 0xD3, 0x8F, 0x31, 0x8C, 0x46, 0x22, 0x85, 0x70, 0x8F, 0xDE};
    EXPECT_EQ(std::memcmp(flash.GetAvIndexFileId12B(), id, 12), 0);
    CS_FlashAviDscDef other;
    other.Init(0x0623);  // only in the card's table
    const uint8_t none[12] = {};
    // An owner without a row in this medium's table gets no file id. The card's class, given the
    // same owner below, finds one.
    EXPECT_EQ(std::memcmp(other.GetAvIndexFileId12B(), none, 12), 0);
    CS_VxAviDscDef card;
    // The table is read before Init: it belongs to the class, and Init only chooses the owner and
    // its file id.
    EXPECT_EQ(card.GetSetCount(), 4u);
    EXPECT_EQ(card.GetSet(3)->ownerId, 0x0624);
    card.Init(0x0623);
    EXPECT_EQ(card.GetAvIndexFileId12B()[0], 0xD4);
    // What one medium's table must look like: the number of rows and the owner ids of its first
    // and last row. The base class pointer lets one loop check all six classes.
    struct Table {
        CS_AviSetDef* def;
        uint32_t count;
        uint16_t first, last;
    };
    CS_VxAviSetDef vx;
    CS_UsbStorageAviSetDef usb;
    CS_FlashAviSetDef flashSet;
    CS_HddAviSetDef hdd;
    CS_SsdAviSetDef ssd;
    const Table tables[] = {{&flash, 2, 0x0613, 0x061F}, {&vx, 18, 0x0609, 0x0628},     {&usb, 18, 0x0609, 0x0628},
                            {&flashSet, 9, 0x0608, 0x0628}, {&hdd, 7, 0x0608, 0x0626}, {&ssd, 8, 0x0608, 0x0626}};
    for (const Table& t : tables) {
        ASSERT_EQ(t.def->GetSetCount(), t.count);
        EXPECT_EQ(t.def->GetSet(0)->ownerId, t.first);
        // Rows are numbered from 0, so the last one is at count - 1. Together with the first row
        // this catches a table that was shifted or cut.
        EXPECT_EQ(t.def->GetSet(t.count - 1)->ownerId, t.last);
        for (uint32_t i = 0; i < t.count; ++i) EXPECT_NE(t.def->GetSet(i)->ownerId, 0xFFFF) << "a row of every owner id";
    }
    // The flags are the top bits of the word: 0xE0000000 has three categories set, 0xC0000000 only
    // the upper two.
    EXPECT_EQ(hdd.GetManagedContCateFlags(), 0xE0000000u);
    EXPECT_EQ(ssd.GetManagedContCateFlags(), 0xE0000000u);
    EXPECT_EQ(usb.GetManagedContCateFlags(), 0xC0000000u);
}

TEST(AviAcsrClasses, EachMediumManagesItsCategoriesAndTheMarkerFilesHaveTheirPaths) {
    CS_VxAviDscDef card;
    CS_FlashAviSetDef flash;
    // The flags are read through the base class pointer, as by a caller that does not know which
    // medium it has.
    CS_AviSetDef* defs[] = {&card, &flash};
    EXPECT_EQ(defs[0]->GetManagedContCateFlags(), 0xC0000000u);
    EXPECT_EQ(defs[1]->GetManagedContCateFlags(), 0xE0000000u);
    char buffer[100];
    ASSERT_EQ(CS_AviMakeAvfModelCfgPath("/mnt/vx", '/', buffer), 0u);
    // The separator is the caller's choice and is put between all the parts, so the same routines
    // make paths with a slash and with a backslash.
    EXPECT_STREQ(buffer, "/mnt/vx/AVF_INFO/MODELCFG.IND");
    ASSERT_EQ(CS_AviMakeRootDiscBurnPath("B:", '\\', buffer), 0u);
    EXPECT_STREQ(buffer, "B:\\OTDISCBN.IND");
    // The folder path may have at most 99 characters, which with the terminator fill the 100-byte
    // buffer. A root of 78 is one too long, and after pop_back 77 + 22 = 99 just fits.
    std::string root(78, 'r');
    EXPECT_EQ(CS_AviMakeAvfInfoDirPath(root.c_str(), '/', buffer), INT_ERCD_INTERNAL) << "78 + 22 passes 99";
    root.pop_back();
    EXPECT_EQ(CS_AviMakeAvfInfoDirPath(root.c_str(), '/', buffer), 0u);
    // A missing file counts as removed, so a caller need not test for it first.
    EXPECT_EQ(CS_AviRemoveRootModelCfgFile(buffer, "/avi-acsr-no-such-root", '/'), 0u) << "nothing there: 0";
}

TEST(AviAcsrClasses, TheFileStateAndTheBcdBytes) {
    CS_AviFileState state;
    EXPECT_EQ(state.GetState(), CS_AviFileState::UNKNOWN);
    state.SetState(CS_AviFileState::NEED_BACKUP_RESTORE);
    EXPECT_STREQ(state.GetStateStr(), "NEED_BACKUP_RESTORE");
    state.SetState(9);
    EXPECT_EQ(state.GetState(), 9u) << "stored unchecked";
    // Each decimal digit takes four bits: 59 becomes 5 * 16 + 9 = 0x59.
    EXPECT_EQ(BcdUtil::BinToBcd(59), 0x59);
    EXPECT_EQ(BcdUtil::BinToBcd(0), 0x00);
    EXPECT_EQ(BcdUtil::BcdToBin(0x99), 99);
    // The digits are not checked: the upper half 0xF counts as 15, and 15 * 10 + 9 = 159.
    EXPECT_EQ(BcdUtil::BcdToBin(0xF9), 159) << "the sum is kept to 8 bits";
    CS_AviMainState main;
    EXPECT_EQ(main.CheckRepairerModeState(0), INT_ERCD_SEQUENCE) << "code 0 is refused in every state";
    // A size without memory is refused, so the null pointer is not taken as the editor's region.
    EXPECT_EQ(CS_AviMem::SetEditorMemory(nullptr, 4096), INT_ERCD_INTERNAL);
}

#include <ctime>

#include "avindex/acsr/tests/avi_clock_at.h"

namespace acsr_clock_test {

TEST(AviAcsrClock, TheCurrentDateTimeIsTheCameraClocksWithItsZone) {
    const int64_t t = 1243859696;  // 2009-06-01 12:34:56 UTC
    // Sets the clock for this case to a fixed time with a zone of -300 minutes, so the expected
    // values do not depend on the day the test runs.
    AviClockAt clock(t, -300);
    CS_AviDateTime now{};
    ASSERT_EQ(CS_AviTime::GetCurrentDateTime(&now), 0u);
    // The zone is added by hand and the sum split with gmtime_r, not localtime, so the host's own
    // time zone has no part in the expected values.
    const time_t shifted = static_cast<time_t>(t - 300 * 60);  // 07:34:56 on the camera's clock
    tm local{};
    gmtime_r(&shifted, &local);
    EXPECT_EQ(now.timeZone, -300);
    EXPECT_EQ(now.year, local.tm_year + 1900);
    EXPECT_EQ(now.month, local.tm_mon + 1);
    EXPECT_EQ(now.day, local.tm_mday);
    EXPECT_EQ(now.hour, local.tm_hour);
    EXPECT_EQ(now.minute, local.tm_min);
    EXPECT_LE(now.second - local.tm_sec, 2) << "a second or two may pass";
    EXPECT_EQ(CS_AviTime::GetCurrentDateTime(nullptr), INT_ERCD_INTERNAL);
    CS_AviTime::TimeRecord record{};
    EXPECT_EQ(CS_AviTime::ReadClock(&record), 0u);
    EXPECT_EQ(record.timeZone, -300);

    uint32_t ms = 0, us = 0;
    ASSERT_EQ(CS_AviTime::GetMilliSecond(&ms), 0u);
    ASSERT_EQ(CS_AviTime::GetMicroSecond(&us), 0u);
    // The milliseconds since 1970 no longer fit in 32 bits, so the expected value is cut the same
    // way as the clock's. The unsigned difference below stays right even if the counter wraps
    // between the two. Both limits allow two seconds for the running clock.
    const uint32_t wantMs = static_cast<uint32_t>(t * 1000);  // modulo 2^32
    EXPECT_LE(ms - wantMs, 2000u);
    EXPECT_LE(us - static_cast<uint32_t>(t * 1000000), 2000000u);
}

TEST(AviAcsrClock, CalendarSecondsSplitAsUtcWithTheCameraZone) {
    AviClockAt clock(1243859696, 540);
    CS_AviDateTime d{};
    ASSERT_EQ(CS_AviTime::GetDateTimeFromCalendarTime(0, &d), 0u);
    EXPECT_EQ(d.timeZone, 540);
    // With a zone of 540 minutes the hour is still 0 and not 9: the zone is only noted in the
    // result. This differs from GetCurrentDateTime, which gives the time already shifted by the
    // zone.
    EXPECT_TRUE(d.year == 1970 && d.month == 1 && d.day == 1 && d.hour == 0 && d.minute == 0 && d.second == 0);
    ASSERT_EQ(CS_AviTime::GetDateTimeFromCalendarTime(951825600, &d), 0u);  // 2000-02-29 12:00:00
    // 2000 is a leap year although it ends a century, because it divides by 400. A split without
    // that rule would give 1 March.
    EXPECT_TRUE(d.year == 2000 && d.month == 2 && d.day == 29 && d.hour == 12);
    EXPECT_EQ(CS_AviTime::GetDateTimeFromCalendarTime(0, nullptr), INT_ERCD_INTERNAL);
    uint32_t s = 9, u = 9;
    EXPECT_EQ(CS_AviTime::ReadTimeOfDay(&s, &u), 0u);
    // Only a lower bound, since the clock keeps running after it was set.
    EXPECT_GE(s, 1243859696u);
}

}  // namespace acsr_clock_test
