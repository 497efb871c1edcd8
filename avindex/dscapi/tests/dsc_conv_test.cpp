// The still-camera API's shared conversions: dates to seconds since 1972 and back, the
// camera clock's date-time, and the records and codes the AV index accessor is handed,
// built from the API's records; with the operations that refuse what the conversions refuse.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "avindex/dscapi/avi_dsc_acsr.h"
#include "avindex/dscapi/avi_dsc_api.h"

namespace dsc_conv_test {

using Api = avi_DscApi;

// Builds the caller-side record with td 0 and midnight unless a time of day is given; a test that
// needs an offset sets td on the result.
MPR::ContentTime T(uint16_t y, uint8_t mo, uint8_t d, uint8_t h = 0, uint8_t mi = 0, uint8_t s = 0) {
    return MPR::ContentTime{0, y, mo, d, h, mi, s};
}

// Unsigned 32-bit like the counts it is compared with. The largest product here, (28 * 365 + 7)
// days, is 883,612,800 seconds and does not overflow.
constexpr uint32_t kDay = 86400;

TEST(DscConvObjects, DatesSaturateAtTheCountsEndsAndDropWhatIsImpossible) {
    // The 1999 rows take their expected values from the conversion itself, so they prove only that
    // an impossible date falls back to the same count as a valid one. The 1972 and 2000 rows fix
    // the absolute counts.
    uint32_t y1999 = 0;
    AviDscConv::ConvDateTimeToSecs(T(1999, 1, 1), &y1999);
    uint32_t feb1999 = 0;
    AviDscConv::ConvDateTimeToSecs(T(1999, 2, 1), &feb1999);
    struct {
        MPR::ContentTime t;
        uint32_t seconds;
        const char* what;
    } rows[] = {
        {T(1972, 1, 1), 0, "the count's start"},
        {T(1972, 3, 1), 60 * kDay, "1972 is a leap year"},
        {T(2000, 1, 1), (28 * 365 + 7) * kDay, "28 years with 7 leap days"},
        {T(2008, 2, 29, 12, 30, 45), 0, "a leap day (checked below)"},
        {T(2108, 2, 7, 6, 28, 15), 0xFFFFFFFFu, "the last second"},
        {T(2108, 2, 7, 6, 28, 16), 0xFFFFFFFFu, "one past it saturates"},
        {T(2108, 3, 1), 0xFFFFFFFFu, "a later month of 2108"},
        {T(2109, 1, 1), 0xFFFFFFFFu, "a later year"},
        {T(1971, 12, 31, 23, 59, 59), 0, "before 1972"},
        {T(1999, 2, 30, 12, 0, 0), y1999, "no such day: the year's start"},
        {T(1999, 13, 1), y1999, "no such month: the year's start"},
        {T(1999, 2, 1, 25, 0, 0), feb1999, "no such hour: the day's start"},
        {T(1999, 2, 1, 0, 60, 0), feb1999, "no such minute: the day's start"},
    };
    // Ties the two 1999 anchors to each other: both being 0, or both saturated, would let the
    // fallback rows pass without proving anything.
    EXPECT_EQ(feb1999 - y1999, 31 * kDay);
    for (const auto& row : rows) {
        // Preset to a value no row expects, so that a row expecting 0 fails if the output is left
        // unwritten.
        uint32_t s = 12345;
        // The result is 0 even for impossible and out-of-range dates. A caller learns nothing from
        // it about saturation or fallback; only the strict LtmToSeconds below reports them.
        EXPECT_EQ(AviDscConv::ConvDateTimeToSecs(row.t, &s), 0u) << row.what;
        // The 0 in this row is not an expected count, hence the continue. The leap day is checked
        // by its distance to 1 March: 86,400 less 45,045 seconds is 41,355, which holds only if 29
        // February exists and its time of day is kept.
        if (row.t.year == 2008) {
            uint32_t mar = 0;
            AviDscConv::ConvDateTimeToSecs(T(2008, 3, 1), &mar);
            EXPECT_EQ(mar - s, kDay - (12 * 3600 + 30 * 60 + 45)) << row.what;
            continue;
        }
        EXPECT_EQ(s, row.seconds) << row.what;
    }
    // And back: td 0, and the last second is the count's end.
    MPR::ContentTime back{};
    // 10,227 days after the start of 1972 is 1 January 2000, the inverse of the third row above.
    AviDscConv::SecondsToLtm((28 * 365 + 7) * kDay, &back);
    EXPECT_EQ(back.td, 0u);
    EXPECT_EQ(back.year, 2000u);
    EXPECT_EQ(back.month, 1u);
    EXPECT_EQ(back.day, 1u);
    AviDscConv::SecondsToLtm(0xFFFFFFFFu, &back);
    // Packs three fields into one decimal number, so a single comparison covers them all: 2108, 2
    // and 7 give 21080207, and 6:28:15 gives 62815.
    EXPECT_EQ(back.year * 10000u + back.month * 100u + back.day, 21080207u);
    EXPECT_EQ(back.hour * 10000u + back.minute * 100u + back.second, 62815u);
    // The register's strict form keeps refusing what it cannot store as it is, and takes
    // the last second.
    uint32_t s = 0;
    EXPECT_EQ(AviDscConv::LtmToSeconds(T(2108, 2, 7, 6, 28, 15), &s), 0u);
    EXPECT_EQ(s, 0xFFFFFFFFu);
    // The same input that saturates with result 0 in ConvDateTimeToSecs is an error here, one
    // second past the largest 32-bit count.
    EXPECT_EQ(AviDscConv::LtmToSeconds(T(2108, 2, 7, 6, 28, 16), &s), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(AviDscConv::LtmToSeconds(T(1999, 2, 30, 12), &s), INT_ERCD_INVALID_PARAM);
    ASSERT_EQ(AviDscConv::LtmToSeconds(T(2008, 2, 29, 12, 30, 45), &s), 0u);
    // On a valid date both forms must agree, which also gives the 2008 row a second check.
    uint32_t same = 0;
    AviDscConv::ConvDateTimeToSecs(T(2008, 2, 29, 12, 30, 45), &same);
    EXPECT_EQ(s, same);
}

TEST(DscConvObjects, TheClockAndTheTimeRecordsCopyEveryField) {
    MPR::ContentTime now{};
    ASSERT_EQ(AviDscConv::GetCurrentDateTime(&now), Api::ER_OK);
    CS_AviTime::TimeRecord clock{};
    ASSERT_EQ(CS_AviTime::ReadClock(&clock), 0u);
    // td holds a signed offset in an unsigned 16-bit field, so both sides are brought to int16_t
    // before comparing; otherwise a negative offset could compare as a large positive number.
    EXPECT_EQ(static_cast<int16_t>(now.td), static_cast<int16_t>(clock.timeZone));
    // The clock is read twice, at two different moments, so finer fields may differ between the
    // reads; the comparison stops at the month.
    EXPECT_EQ(now.year, clock.year);
    EXPECT_EQ(now.month, clock.month);
    EXPECT_EQ(AviDscConv::GetCurrentDateTime(nullptr), Api::ER_INTERNAL);

    // The first td is -540 as an unsigned 16-bit value, 0xFDE4, and must come out as -540 again.
    // The second, 0x8000, must pass through bit for bit as -32768 rather than be adjusted or
    // refused. The differing field values make a swapped field show.
    MPR::Avi_ContentTimeInfo in{{static_cast<UInt16>(-540), 2026, 12, 18, 9, 41, 7},
                                {0x8000, 2027, 1, 2, 3, 4, 5}};
    CS_AviDateTime out[2] = {};
    EXPECT_EQ(AviDscConv::CopyContentTimeInfo(in, out), 0u);
    EXPECT_EQ(out[0].timeZone, -540);
    EXPECT_EQ(out[0].year * 10000u + out[0].month * 100u + out[0].day, 20261218u);
    EXPECT_EQ(out[0].hour * 10000u + out[0].minute * 100u + out[0].second, 94107u);
    EXPECT_EQ(out[1].timeZone, static_cast<int16_t>(0x8000));
    EXPECT_EQ(out[1].year * 10000u + out[1].month * 100u + out[1].day, 20270102u);
    EXPECT_EQ(out[1].hour * 10000u + out[1].minute * 100u + out[1].second, 30405u);
    MPR::DCFContentRegistryInfo size{};
    // Unequal sides, so exchanging width and height would be noticed.
    EXPECT_EQ(AviDscConv::CopyDcfContentInfo(MPR::DCFContentRegistryInfo{4000, 3000}, &size), 0u);
    EXPECT_EQ(size.width, 4000u);
    EXPECT_EQ(size.height, 3000u);
}

TEST(DscConvObjects, AnMp4RecordConvertsEveryFieldAndRefusesWhatHasNoCode) {
    // One audio input becomes two outputs, coding and variant: 1 gives 0 and 2, 3 gives 1 and 0, 5
    // gives 2 and 1. The class follows the TV system: 0 gives 3 and 1 gives 2.
    struct {
        MPR::MP4ContentRegistryInfo in;  // tv, definition, quality, audio, codec, aspect, duration
        uint32_t result;
        // A refused input is stored as 0. For most fields 0 is also a valid code, so only the
        // result tells the two apart. A refused TV system clears its class as well, as in the row
        // that starts with 2.
        uint32_t tv, tvClass, definition, quality, coding, variant, codec, aspect;
    } rows[] = {
        {{0, 0, 0, 0, 0, 0, 100}, 0, 0, 3, 3, 0, 0, 0, 0, 0},
        {{1, 1, 9, 1, 1, 1, 200}, 0, 1, 2, 4, 9, 0, 2, 1, 1},
        {{0, 2, 5, 2, 2, 2, 300}, 0, 0, 3, 5, 5, 0, 6, 2, 2},
        {{1, 4, 1, 3, 3, 3, 400}, 0, 1, 2, 6, 1, 1, 0, 3, 3},
        {{0, 0, 0, 4, 0, 0, 500}, 0, 0, 3, 3, 0, 2, 0, 0, 0},
        {{0, 0, 0, 5, 0, 0, 600}, 0, 0, 3, 3, 0, 2, 1, 0, 0},
        {{0, 0, 0, 6, 0, 0, 700}, 0, 0, 3, 3, 0, 2, 2, 0, 0},
        // Refused values: the result says so and the other fields are converted all the same.
        {{0, 3, 7, 4, 1, 1, 800}, INT_ERCD_INVALID_PARAM, 0, 3, 0, 7, 2, 0, 1, 1},
        {{2, 1, 2, 0, 0, 0, 900}, INT_ERCD_INVALID_PARAM, 0, 0, 4, 2, 0, 0, 0, 0},
        {{1, 1, 10, 0, 0, 0, 1}, INT_ERCD_INVALID_PARAM, 1, 2, 4, 0, 0, 0, 0, 0},
        {{1, 1, 1, 7, 0, 0, 2}, INT_ERCD_INVALID_PARAM, 1, 2, 4, 1, 0, 0, 0, 0},
        {{1, 1, 1, 1, 4, 0, 3}, INT_ERCD_INVALID_PARAM, 1, 2, 4, 1, 0, 2, 0, 0},
        {{1, 1, 1, 1, 0, 4, 4}, INT_ERCD_INVALID_PARAM, 1, 2, 4, 1, 0, 2, 0, 0},
    };
    for (const auto& row : rows) {
        // Each row has its own duration, so the number identifies the failing row.
        SCOPED_TRACE(row.in.durationTime);
        AviDscAcsrMp4Info out{};
        // Fills the record with a non-zero pattern, so that every field expected to be 0 must
        // really have been written, in the refused rows too.
        std::memset(&out, 0x5A, sizeof out);
        EXPECT_EQ(AviDscConv::ConvMp4ContentInfo(row.in, &out), row.result);
        EXPECT_EQ(out.tvSystem, row.tv);
        EXPECT_EQ(out.tvSystemClass, row.tvClass);
        EXPECT_EQ(out.definition, row.definition);
        EXPECT_EQ(out.quality, row.quality);
        EXPECT_EQ(out.audioCoding, row.coding);
        EXPECT_EQ(out.audioVariant, row.variant);
        EXPECT_EQ(out.codec, row.codec);
        EXPECT_EQ(out.aspect, row.aspect);
        EXPECT_EQ(out.duration, row.in.durationTime);
        // These three are the same for every row and do not depend on the input.
        EXPECT_EQ(out.word, 2u);
        EXPECT_EQ(out.byte1, 0u);
        EXPECT_EQ(out.byte2, 0u);
    }
}

TEST(DscConvObjects, TheLastContentRecordsConvertInOrderAndTheFilterTakesTheStills) {
    // Paired with kinds by position, the inverse of the kind-to-bit rows in the code test below.
    // The bits are out of numeric order, so a conversion that sorted its output would fail.
    const uint32_t bits[5] = {0x10, 0x01, 0x08, 0x02, 0x04};
    const uint32_t kinds[5] = {2, 0, 5, 3, 4};
    AviDscPrvLastContent in[6] = {};
    for (uint32_t i = 0; i < 5; ++i) {
        in[i].typeBit = bits[i];
        in[i].time = T(static_cast<uint16_t>(2020 + i), 1, 2, 3, 4, 5);
        in[i].time.td = static_cast<UInt16>(60 * i);
        in[i].entryId[0] = 100 + i;
        in[i].entryId[1] = 200 + i;
    }
    AviDscAcsrLastContent out[6] = {};
    uint32_t n = 99;
    // 0x30 has bits set, but none of the lowest four, so it must behave like no filter and convert
    // all five entries.
    ASSERT_EQ(AviDscConv::ConvLastContentInfoList(in, 5, 0x30, out, &n), 0u);  // no filter bit in the lowest four
    ASSERT_EQ(n, 5u);
    for (uint32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(out[i].kind, kinds[i]) << i;
        EXPECT_EQ(out[i].time.year, 2020 + i);
        EXPECT_EQ(out[i].time.timeZone, static_cast<int16_t>(60 * i));
        EXPECT_EQ(out[i].entryId[0], 100 + i);
        EXPECT_EQ(out[i].entryId[1], 200 + i);
    }
    // The filter is not a mask of type bits. 0x8 is the type bit of the third entry, yet it
    // selects the still (type bit 0x01) just as 0x1 and 0xF do.
    for (uint32_t filter : {0x1u, 0x8u, 0xFu}) {
        // A cleared record already reads as kind 0, so the entry id 101, which belongs to the
        // second input, is what proves that the still was written.
        std::memset(out, 0, sizeof out);
        ASSERT_EQ(AviDscConv::ConvLastContentInfoList(in, 5, filter, out, &n), 0u) << filter;
        ASSERT_EQ(n, 1u);
        EXPECT_EQ(out[0].kind, 0u);
        EXPECT_EQ(out[0].entryId[0], 101u);
    }
    // An unknown type bit ends the conversion with what was converted before it counted.
    in[2].typeBit = 0x20;
    EXPECT_EQ(AviDscConv::ConvLastContentInfoList(in, 5, 0, out, &n), INT_ERCD_INTERNAL);
    EXPECT_EQ(n, 2u);
    // The filter is applied before the type bit is converted, so an unknown bit fails the call
    // only when its entry would be taken.
    EXPECT_EQ(AviDscConv::ConvLastContentInfoList(in, 5, 1, out, &n), 0u) << "skipped by the filter";
    // With no entries the output array is not needed and may be null; the count is required and is
    // set to 0.
    EXPECT_EQ(AviDscConv::ConvLastContentInfoList(in, 0, 0, nullptr, &n), 0u);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(AviDscConv::ConvLastContentInfoList(in, 5, 0, out, nullptr), INT_ERCD_INTERNAL);
}

TEST(DscConvObjects, TheCodeConversionsTakeTheirSetsOnly) {
    struct {
        const char* name;
        // The conversions share one signature, so a single loop can run them all. An expected out
        // of 77 means that a refused input leaves the caller's value as it was.
        uint32_t (*conv)(uint32_t, uint32_t*);
        uint32_t in, result, out;
    } rows[] = {
        {"tv", AviDscConv::ConvTvSystem, 0, 0, 0},
        {"tv", AviDscConv::ConvTvSystem, 1, 0, 1},
        {"tv", AviDscConv::ConvTvSystem, 2, INT_ERCD_INVALID_PARAM, 77},
        {"main tv", AviDscConv::ConvMainTvSystem, 0, 0, 1},
        {"main tv", AviDscConv::ConvMainTvSystem, 1, 0, 2},
        {"main tv", AviDscConv::ConvMainTvSystem, 2, INT_ERCD_INVALID_PARAM, 77},
        {"format", AviDscConv::ConvFormatMode, 0, 0, 0},
        {"format", AviDscConv::ConvFormatMode, 1, 0, 1},
        {"format", AviDscConv::ConvFormatMode, 2, INT_ERCD_INTERNAL, 77},
        {"kind", AviDscConv::ConvKindToTypeBitChecked, 0, 0, 0x01},
        {"kind", AviDscConv::ConvKindToTypeBitChecked, 3, 0, 0x02},
        {"kind", AviDscConv::ConvKindToTypeBitChecked, 4, 0, 0x04},
        {"kind", AviDscConv::ConvKindToTypeBitChecked, 5, 0, 0x08},
        {"kind", AviDscConv::ConvKindToTypeBitChecked, 2, 0, 0x10},
        {"kind", AviDscConv::ConvKindToTypeBitChecked, 1, INT_ERCD_INVALID_PARAM, 77},
        {"kind", AviDscConv::ConvKindToTypeBitChecked, 6, INT_ERCD_INVALID_PARAM, 77},
    };
    for (const auto& row : rows) {
        uint32_t out = 77;
        EXPECT_EQ(row.conv(row.in, &out), row.result) << row.name << " " << row.in;
        EXPECT_EQ(out, row.out) << row.name << " " << row.in;
    }
    // A null output is an internal error even for the conversions that report a bad value as
    // INT_ERCD_INVALID_PARAM.
    EXPECT_EQ(AviDscConv::ConvTvSystem(0, nullptr), INT_ERCD_INTERNAL);
    EXPECT_EQ(AviDscConv::ConvMainTvSystem(0, nullptr), INT_ERCD_INTERNAL);
    EXPECT_EQ(AviDscConv::ConvFormatMode(0, nullptr), INT_ERCD_INTERNAL);

    // The user groups' kinds: 0 to 2 favourites, 3 to 5 share marks.
    for (uint32_t category = 0; category < 3; ++category) {
        for (uint32_t type = 0; type < 4; ++type) {
            uint32_t kind = 77;
            // The range check must cover both inputs, not just the sum: category 0 with type 3
            // would otherwise give 3, the kind of category 1 with type 0. The highest valid pair,
            // 1 and 2, gives 5.
            bool ok = category < 2 && type < 3;
            EXPECT_EQ(AviDscConv::ConvUsrGrpKind(category, type, &kind), ok ? 0u : INT_ERCD_INTERNAL);
            EXPECT_EQ(kind, ok ? 3 * category + type : 77u);
        }
    }
    // In these rows the kind matters only for type 0, where 2 gives 3, 6 gives 4 and 1 is refused.
    // Types 1 to 3 are converted whatever kind stands beside them.
    struct {
        uint32_t type, kind, result, code;
    } codes[] = {{0, 2, 0, 3}, {0, 6, 0, 4}, {0, 1, INT_ERCD_INVALID_PARAM, 77}, {1, 9, 0, 1},
                 {2, 0, 0, 2},  {3, 5, 0, 2}, {4, 2, INT_ERCD_INVALID_PARAM, 77}};
    for (const auto& c : codes) {
        uint32_t code = 77;
        EXPECT_EQ(AviDscConv::ConvTypeKindToCode(c.type, c.kind, &code), c.result) << c.type << "/" << c.kind;
        EXPECT_EQ(code, c.code);
    }
    AviDscDate date{};
    // The key is the decimal yyyymmdd: 20261218 splits into 2026, 12 and 18, and 2008, 2 and 29
    // join into 20080229.
    ASSERT_EQ(AviDscConv::ConvDateKeyToDate(20261218, &date), 0u);
    EXPECT_EQ(date.year, 2026u);
    EXPECT_EQ(date.month, 12u);
    EXPECT_EQ(date.day, 18u);
    uint32_t key = 0;
    ASSERT_EQ(AviDscConv::ConvDateToDateKey(AviDscDate{2008, 2, 29}, &key), 0u);
    EXPECT_EQ(key, 20080229u);
}

TEST(DscConvObjects, TheAccessorsInitRecordComesFromTheCreationParameters) {
    DscInitParam p{};
    // The prefix may fill its field completely, so it has to be copied and compared by length; a
    // string function would run past the sixteenth character.
    std::memcpy(p.prefix, "0123456789abcdef", 16);  // all sixteen characters, no terminator
    p.separator = '/';
    p.deviceType = 5;
    const uint8_t flags[5] = {1, 0, 1, 1, 1};
    std::memcpy(p.contentFlags, flags, 5);
    CS_AviAcsrInitParam out{};
    ASSERT_EQ(AviDscConv::ConvInitParamToAcsrInit(p, &out), 0u);
    EXPECT_EQ(std::memcmp(out.prefix, "0123456789abcdef", 16), 0);
    EXPECT_EQ(out.separator, '/');
    // Five flags go in and six come out. With this input, appending a 1 would give the same bytes;
    // the second set below tells the difference.
    const uint8_t six[6] = {1, 0, 1, 1, 1, 1};
    EXPECT_EQ(std::memcmp(out.contSupport, six, 6), 0);
    EXPECT_EQ(out.deviceType, 5u);
    // The next three values are set by the conversion and have no counterpart among the parameters
    // filled in above.
    EXPECT_EQ(out.editEntryCount, 999u);
    EXPECT_EQ(out.flashAcsr, nullptr);
    EXPECT_EQ(out.ownerId, 0u);
    const uint8_t other[5] = {0, 1, 0, 0, 1};
    std::memcpy(p.contentFlags, other, 5);
    p.deviceType = 4;
    EXPECT_EQ(AviDscConv::ConvInitParamToAcsrInit(p, &out), INT_ERCD_INVALID_PARAM);
    // The fourth output flag is 1 although the fourth input flag is 0, so the five are not simply
    // copied with a 1 appended, which would give 0, 1, 0, 0, 1, 1.
    const uint8_t sixOther[6] = {0, 1, 0, 1, 0, 1};
    EXPECT_EQ(std::memcmp(out.contSupport, sixOther, 6), 0) << "filled all the same";
    // The refused device type 4 is stored as 0, replacing the 5 left in the record by the first
    // call.
    EXPECT_EQ(out.deviceType, 0u);
    EXPECT_EQ(out.editEntryCount, 999u);
}

// The operations refuse what the conversions refuse, and the accessor comes out of the
// API's Init prepared for the medium.
TEST(DscConvObjects, TheOperationsRefuseWhatTheConversionsRefuse) {
    // A set of parameters Init accepts; the device type is read back from the accessor below to
    // show that it got there.
    DscInitParam p{};
    std::snprintf(p.prefix, sizeof p.prefix, "%s", "A:");
    p.separator = '\\';
    p.deviceType = 5;
    p.maxContCount = 100;
    p.mainTvSystem = 1;
    const uint8_t flags[5] = {1, 0, 1, 1, 1};
    std::memcpy(p.contentFlags, flags, 5);
    Api api;
    ASSERT_EQ(api.Init(&p), Api::ER_OK);
    ASSERT_NE(api.GetAviAcsrInstance(), nullptr);
    EXPECT_EQ(api.GetAviAcsrInstance()->GetDeviceType(), 5u);
    EXPECT_EQ(api.SetAvcHdTvSystem(1), Api::ER_OK);
    // The value 2 is refused by both operations but with different codes, matching ConvTvSystem,
    // which reports an invalid parameter, and ConvFormatMode, which reports an internal error.
    EXPECT_EQ(api.SetAvcHdTvSystem(2), Api::ER_BADARG);
    EXPECT_EQ(api.UnloadForFormat(1), Api::ER_OK);
    EXPECT_EQ(api.UnloadForFormat(2), Api::ER_INTERNAL);
}

// A GPS fix as the caller gives it.
MPR::GpsInfoWithTime Fix(int status, uint64_t time = 0) {
    MPR::GpsInfoWithTime e{};
    e.time = time;
    // A negative status leaves the valid flag at 0, meaning that the entry carries none. Any other
    // number is flagged and stored unchecked, so that a test can pass 7.
    if (status >= 0) {
        e.gpsInfo.bStatusValid = 1;
        e.gpsInfo.status = static_cast<uint32_t>(status);
    }
    return e;
}

// The representative is the first valid fix (A), else the first void one (V); the references
// and the map datum come from the first entries that carry them.
TEST(DscConvObjects, TheGpsRepresentativeIsTheFirstValidFixElseTheFirstVoidOne) {
    const struct {
        const char* name;
        std::vector<int> statuses;  // -1: no status
        bool hasGps;
        // Each entry gets its index as its time, so the time found in the representative tells
        // which entry was picked: statuses 1, 0 must give time 1.
        uint64_t representativeTime;  // the entry's position as its time
    } rows[] = {
        {"V then A", {1, 0}, true, 1},
        {"V then V", {1, 1}, true, 0},
        {"no status, A", {-1, 0}, true, 1},
        {"a status neither A nor V, then V", {7, 1}, true, 1},
        {"no status at all", {-1, -1}, false, 0},
        {"no entries", {}, false, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<MPR::GpsInfoWithTime> entries;
        for (size_t i = 0; i < row.statuses.size(); ++i) entries.push_back(Fix(row.statuses[i], i));
        // It also gives data() an element to point at in the row without entries, where an empty
        // vector might return null.
        entries.push_back(Fix(-1));  // never read past the count
        AviDscGpsRepInfo info{};
        info.count = 0xABCD;
        // Starts as the opposite of what is expected, so an output left unwritten fails.
        bool hasGps = !row.hasGps;
        const uint32_t n = static_cast<uint32_t>(row.statuses.size());
        // The result is 0 without any usable fix as well; that case is told by hasGps alone, and
        // info must then not be read.
        ASSERT_EQ(AviDscConv::MakeGpsRepresentativeInfo(MPR::GpsCommonInfo{90000}, n, entries.data(), &info, &hasGps),
                  0u);
        EXPECT_EQ(hasGps, row.hasGps);
        if (!row.hasGps) {
            EXPECT_EQ(info.count, 0xABCDu) << "not written";
            continue;
        }
        EXPECT_EQ(info.timeScale, 90000u);
        EXPECT_EQ(info.count, n);
        EXPECT_EQ(info.representative.time, row.representativeTime);
        // No entry here carries a map datum, so this is the default.
        EXPECT_STREQ(info.mapDatum, "WGS-84");
    }
}

TEST(DscConvObjects, TheGpsReferencesAndMapDatumComeFromTheFirstEntriesCarryingThem) {
    // The middle entry must be chosen as the first valid fix, after a void one and before a second
    // valid one. The speed, track and direction references are spread over all three entries, to
    // show that they are searched for apart from that choice.
    MPR::GpsInfoWithTime e[3] = {Fix(1, 5), Fix(0, 9), Fix(0, 12)};
    e[0].gpsInfo.bSpeedValid = 1;
    // The first entry that carries a speed settles the reference even when its value is unusable:
    // the result is 0, not the 2 of the next entry.
    e[0].gpsInfo.speedRef = 3;  // no such reference: kept as 0
    e[1].gpsInfo.bSpeedValid = 1;
    e[1].gpsInfo.speedRef = 2;
    e[1].gpsInfo.bTrackValid = 1;
    e[1].gpsInfo.trackRef = 1;
    e[1].gpsInfo.bMapDatumValid = 1;
    // Six bytes, so the terminator is copied with the name.
    std::memcpy(e[1].gpsInfo.mapDatum, "TOKYO", 6);
    e[2].gpsInfo.bImgDirectionValid = 1;
    e[2].gpsInfo.imgDirectionRef = 1;
    e[1].gpsInfo.bLatitudeValid = 1;
    e[1].gpsInfo.latitudeRef = 1;
    e[1].gpsInfo.latitude[0] = MPR::Rational{35, 1};
    e[1].gpsInfo.latitude[2] = MPR::Rational{1234, 100};
    e[1].gpsInfo.bMeasureModeValid = 1;
    e[1].gpsInfo.measureMode = 5;  // no such mode: kept as 0
    e[1].gpsInfo.bDateStampValid = 1;
    e[1].gpsInfo.dateStamp = MPR::DateStamp{2026, 12, 19};
    AviDscGpsRepInfo info{};
    bool hasGps = false;
    ASSERT_EQ(AviDscConv::MakeGpsRepresentativeInfo(MPR::GpsCommonInfo{90000}, 3, e, &info, &hasGps), 0u);
    ASSERT_TRUE(hasGps);
    EXPECT_EQ(info.speedRef, 0u);
    EXPECT_EQ(info.trackRef, 1u);
    EXPECT_EQ(info.imgDirectionRef, 1u);
    EXPECT_STREQ(info.mapDatum, "TOKYO");
    EXPECT_EQ(info.representative.time, 9u);
    // The stored latitude is a flat run of numerator and denominator pairs, so index 4 is the
    // numerator of the third rational, 1234 of 1234/100.
    EXPECT_EQ(info.representative.latitude[4], 1234u);
    EXPECT_EQ(info.representative.measureMode, 0u);

    // Back to the caller's entry, its time less the base time.
    info.baseTime = 4;
    MPR::GpsCommonInfo common{};
    MPR::GpsInfoWithTime back{};
    ASSERT_EQ(AviDscConv::ConvGpsRepresentativeInfo(info, &common, &back), 0u);
    EXPECT_EQ(common.timescale, 90000u);
    EXPECT_EQ(back.time, 5u);
    EXPECT_EQ(back.gpsInfo.bStatusValid, 1u);
    EXPECT_EQ(back.gpsInfo.status, 0u);
    EXPECT_EQ(back.gpsInfo.latitudeRef, 1u);
    EXPECT_EQ(back.gpsInfo.latitude[2].numer, 1234u);
    EXPECT_EQ(back.gpsInfo.latitude[2].denom, 100u);
    EXPECT_EQ(back.gpsInfo.dateStamp.year, 2026u);
    EXPECT_EQ(back.gpsInfo.dateStamp.day, 19u);
    // The flag comes from the chosen entry but the reference from the record: the 2 that entry
    // held is gone, and the 0 settled by the first entry is returned.
    EXPECT_EQ(back.gpsInfo.bSpeedValid, 1u);
    EXPECT_EQ(back.gpsInfo.speedRef, 0u);
    EXPECT_EQ(back.gpsInfo.trackRef, 1u);
    // The record holds direction reference 1 from the third entry, but the chosen entry had no
    // direction, so neither flag nor reference is passed on.
    EXPECT_EQ(back.gpsInfo.bImgDirectionValid, 0u);
    EXPECT_EQ(back.gpsInfo.imgDirectionRef, 0u) << "taken only under its flag";
    EXPECT_EQ(back.gpsInfo.bMapDatumValid, 1u);
    EXPECT_STREQ(back.gpsInfo.mapDatum, "TOKYO");

    // A stored value out of its range is refused.
    const struct {
        const char* name;
        // Each function spoils one field of a copy, so the good record stays usable for the next
        // row. Note the difference in strictness: a speed reference of 3 becomes 0 when the record
        // is built, but is refused when it is converted back.
        void (*spoil)(AviDscGpsRepInfo&);
    } spoiled[] = {
        {"status", [](AviDscGpsRepInfo& i) { i.representative.status = 2; }},
        {"latitude reference", [](AviDscGpsRepInfo& i) { i.representative.latitudeRef = 2; }},
        {"speed reference", [](AviDscGpsRepInfo& i) { i.speedRef = 3; }},
    };
    for (const auto& s : spoiled) {
        SCOPED_TRACE(s.name);
        AviDscGpsRepInfo bad = info;
        s.spoil(bad);
        EXPECT_EQ(AviDscConv::ConvGpsRepresentativeInfo(bad, &common, &back), INT_ERCD_INTERNAL);
    }
    // The record itself is good here, so the refusal can come only from the missing output.
    EXPECT_EQ(AviDscConv::ConvGpsRepresentativeInfo(info, nullptr, &back), INT_ERCD_INTERNAL);
    EXPECT_EQ(AviDscConv::SelectGpsRepresentative(nullptr, 1, &hasGps), INT_ERCD_INTERNAL);
}

}  // namespace dsc_conv_test
