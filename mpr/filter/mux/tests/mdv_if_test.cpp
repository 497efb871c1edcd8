// The MD packs of an AVCHD recording: what a recording's records get, the GPS readings
// written into them, and a picture's MDV data read back as camera information.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ifo/framework/ifo_framework.h"
#include "ifo/hdavc/CMN/hdavc_param.h"
#include "ifo/hdavc/CMN/mdv_mcmd.h"
#include "mpr/filter/mux/hdavc/mdv_if.h"
#include "mpr/recorder/ari.h"
#include "mpr/utils/clock_lib.h"
#include "mpr/utils/mpr_upcalls.h"

namespace mdv_if_test {

// Feeds MdvIf in both directions: SetRecParam and SetGPSData fill the plain records held here, and
// GetMdvData turns a block of MDV bytes back into camera information. SetRecParam has to come
// first, because SetGPSData takes no record argument and writes into the GPS record that
// SetRecParam was given. Reading back has a switch of its own, SetMdvCommDatMode, and until it is
// on GetMdvData leaves its outputs alone. The fixture fills the records with known patterns before
// each case, so a field that was not written can be told from one that was. It also swaps the
// product name upcall and puts the old set back afterwards.
struct MdvTest : testing::Test {
    // The product name the media core's start would hand down, set by a case.
    static inline char s_productName[13] = {};

    // The starting patterns carry meaning: 0xA5 in rec and product makes a field that SetRecParam
    // skips stand out, and the supplement entries start valid so that a later 0 proves they were
    // cleared.
    void SetUp() override {
        std::memset(s_productName, 0, sizeof s_productName);
        m_upcalls = MprUtil_Upcalls();
        // Works on a copy, so that only the product name is replaced and the other upcalls stay as
        // they were.
        MprUpcalls upcalls = m_upcalls;
        // The lambda captures nothing and can reach the name only because s_productName is static;
        // a case may therefore change the name after SetUp and the next call sees it.
        upcalls.product_name = [] { return static_cast<const char*>(s_productName); };
        MprUtil_SetUpcalls(upcalls);
        MdvMcmd::Init();
        std::memset(&rec, 0xA5, sizeof rec);
        std::memset(&gps, 0, sizeof gps);
        std::memset(&product, 0xA5, sizeof product);
        std::memset(&supplement, 0, sizeof supplement);
        for (auto& e : supplement.entry) e.valid = 1;
    }
    // The upcalls are shared beyond this object, so the saved set goes back even when a case has
    // failed.
    void TearDown() override { MprUtil_SetUpcalls(m_upcalls); }
    MprUpcalls m_upcalls{};
    MdvRecParam rec;
    MdvGpsParam gps;
    MdvProductInfo product;
    MdvGpsSupplement supplement;
};

// Builds a reading with each group valid except the date stamp, whose flag stays false from the
// braces. Values are fractions, so {1234, 100} stands for 12.34. The numbers differ between
// groups, so a value written to the wrong place shows in the checks.
PubGps::GpsInfo full_reading() {
    PubGps::GpsInfo g{};
    g.bVersionIdValid = g.bLatitudeValid = g.bLongitudeValid = g.bAltitudeValid = g.bTimeStampValid = g.bStatusValid =
        g.bMeasureModeValid = g.bDopValid = g.bSpeedValid = g.bTrackValid = g.bImgDirectionValid = g.bMapDatumValid = true;
    g.latitudeRef = PubGps::LATITUDE_REF_S;
    g.latitude[0] = {33, 1};
    g.latitude[1] = {52, 1};
    g.latitude[2] = {1234, 100};
    g.longitudeRef = PubGps::LONGITUDE_REF_E;
    g.longitude[0] = {151, 1};
    g.longitude[1] = {12, 1};
    g.longitude[2] = {3600, 100};
    g.altitudeRef = PubGps::ALTITUDE_REF_BELOW_SEA_LEVEL;
    g.altitude = {25, 10};
    g.timeStamp[0] = {8, 1};
    g.timeStamp[1] = {30, 1};
    g.timeStamp[2] = {15, 1};
    g.status = PubGps::GPS_STATUS_V;
    g.measureMode = PubGps::GPS_MEASURE_MODE_3;
    g.dop = {12, 10};
    g.speed_ref = PubGps::SPEED_REF_N;
    g.speed = {40, 1};
    g.track_ref = PubGps::TRACK_REF_M;
    g.track = {270, 1};
    g.imgDirectionRef = PubGps::IMG_DIRECTION_REF_T;
    g.imgDirection = {90, 1};
    std::strcpy(g.mapDatum, "WGS-84");
    return g;
}

// Quality 20 alone would give recording mode 0, as the table in the next test shows; the
// photo-movie flag overrides it with 5.
TEST_F(MdvTest, APhotoMovieWithoutValuesTakesRecMode5TheClockAndNoCameraValues) {
    std::strcpy(s_productName, "HDCAM-X100");
    Int16 zone = 0;
    UInt8 dst = 0;
    // The zone belongs to the clock and not to this test, so it is read first and restored in the
    // last line. 540 minutes is nine hours east.
    ClockLib::GetTimezone(&zone, &dst);
    ASSERT_EQ(ClockLib::SetTimezone(540, 1), 0);
    MdvIf mdv(2);
    EXPECT_EQ(InsList::GetCurrentInstance(MdvIf::kListKind), &mdv);
    // The constructor registers the object under a kind derived from its argument: 2 gives 0x60003
    // here and 4 gives 0x60005 in the print test, while 9 gives 0.
    EXPECT_EQ(InsList::GetCurrentInstanceKind(MdvIf::kListKind), 0x60003u);
    EXPECT_EQ(MdvIf::GetCurrentInstance(), &mdv);
    // No backup store here: the configured defaults.
    EXPECT_EQ(mdv.GetMakerId(), hdAvcIfo_Param::kDefaultMakerId);
    EXPECT_EQ(mdv.GetMakerModelCode(), hdAvcIfo_Param::kDefaultModelCode);
    UInt8 mnfi[16] = {0x42};
    mdv.SetMnfi(mnfi);
    const UInt8 color[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    mdv.SetColorData(true, color);

    ClockLib::DateTime before{};
    // Read just before the call. Only year and month are compared, since the finer fields may move
    // on between the two readings of the clock.
    ClockLib::GetDateTime(&before);
    mdv.SetRecParam(true, 20, &rec, &gps, &product, &supplement);
    EXPECT_EQ(rec.recMode, 5);
    EXPECT_EQ(rec.td, 540);
    EXPECT_EQ(rec.dst, 1);
    EXPECT_EQ(rec.year, before.year);
    EXPECT_EQ(rec.month, before.month);
    EXPECT_EQ(rec.hiData, 0x42);
    EXPECT_EQ(rec.makerId, hdAvcIfo_Param::kDefaultMakerId);
    EXPECT_EQ(rec.makerModelCode, hdAvcIfo_Param::kDefaultModelCode);
    EXPECT_EQ(rec.mdPackVersion, 0x100);
    EXPECT_EQ(rec.totalPackNum, 51);
    int cameraValid = 0;
    // The record was filled with 0xA5, and the sum of unsigned bytes is 0 only if each of them is
    // 0, so one comparison proves that all these flags were written.
    for (UInt8 v : {rec.fNumber.valid, rec.exposureTime.valid, rec.exposureProgram.valid, rec.agc.valid,
                    rec.exposureBias.valid, rec.maxApertureValue.valid, rec.focalLength.valid, rec.flash.valid,
                    rec.customRendered.valid, rec.whiteBalance.valid, rec.lightSource.valid, rec.sceneCapture.valid,
                    rec.focusMode.valid, rec.imageStabilizer.valid, rec.focusPosition.valid, rec.digitalZoomRatio.valid})
        cameraValid += v;
    EXPECT_EQ(cameraValid, 0) << "all sixteen camera valid bytes 0";
    EXPECT_EQ(rec.colorValid, 1);
    EXPECT_EQ(std::memcmp(rec.color, color, 10), 0);
    EXPECT_EQ(rec.reserved[0] | rec.reserved[1], 0);

    EXPECT_EQ(product.entry[0].valid, 1);
    EXPECT_EQ(product.entry[0].value, 0x01000000u);
    EXPECT_EQ(product.entry[1].valid, 0);
    // The name is cut into words of four characters: "HDCAM-X100" becomes "HDCA", "M-X1" and "00",
    // and the last word is filled up with zero bytes, giving 0x30300000.
    EXPECT_EQ(product.entry[2].value, 0x48444341u) << "HDCA, the first character highest";
    EXPECT_EQ(product.entry[3].value, 0x4D2D5831u);
    EXPECT_EQ(product.entry[4].value, 0x30300000u);
    for (int e = 2; e <= 4; ++e) EXPECT_EQ(product.entry[e].valid, 1);
    // The entries behind the name must be cleared explicitly, because the record came in filled
    // with 0xA5.
    for (int e = 5; e < 14; ++e) EXPECT_EQ(product.entry[e].valid, 0);

    // A set photo-movie time and values are taken as they are; the colour can be withdrawn.
    mdv.SetPhotoMovieRecTime({-300, 2026, 12, 17, 9, 8, 7}, true);
    // The F number is kept as a fraction, 28/10 for 2.8, and the last argument becomes its valid
    // flag. Values that are not set, such as the exposure time checked below, stay invalid.
    mdv.SetFNumber(28, 10, true);
    mdv.SetFlash(16, true);
    mdv.SetColorData(false, color);
    // The product record is optional, so a null pointer is passed for it here.
    mdv.SetRecParam(true, 16, &rec, &gps, nullptr, &supplement);
    EXPECT_EQ(rec.td, -300);
    EXPECT_EQ(rec.year, 2026);
    EXPECT_EQ(rec.second, 7);
    // The clock still has daylight saving on from SetTimezone(540, 1). A 0 here shows that the set
    // time replaces the clock's as a whole, including the zone of -300 minutes, and is not mixed
    // with it.
    EXPECT_EQ(rec.dst, 0);
    EXPECT_EQ(rec.fNumber.valid, 1);
    EXPECT_EQ(rec.fNumber.numerator, 28u);
    EXPECT_EQ(rec.flash.value, 16);
    EXPECT_EQ(rec.exposureTime.valid, 0);
    EXPECT_EQ(rec.colorValid, 0);

    s_productName[0] = '\0';
    // The object still holds the F number and flash set above, so this call shows that the
    // photo-movie flag, and not the presence of values, decides whether they are written.
    mdv.SetRecParam(false, 18, &rec, &gps, &product, &supplement);
    EXPECT_EQ(rec.fNumber.valid, 0) << "not a photo movie: no camera values";
    EXPECT_EQ(product.entry[2].valid, 0) << "an empty product name";
    ClockLib::SetTimezone(zone, dst);
}

// Without the photo-movie flag the picture quality alone chooses the mode. The last two rows, 0
// and 99, are qualities outside the table and fall back to 4, the same mode as quality 18.
TEST_F(MdvTest, EachPictureQualityGivesItsRecMode) {
    MdvIf mdv(9);
    EXPECT_EQ(InsList::GetCurrentInstanceKind(MdvIf::kListKind), 0u);
    const struct {
        UInt32 quality;
        UInt8 mode;
    } rows[] = {{20, 0}, {19, 1}, {16, 2}, {17, 3}, {18, 4}, {21, 6}, {22, 7}, {23, 8}, {0, 4}, {99, 4}};
    for (const auto& r : rows) {
        // Both the product record and the supplement may be null. The same rec is reused, so each
        // call has to overwrite the mode of the row before.
        mdv.SetRecParam(false, r.quality, &rec, &gps, nullptr, nullptr);
        EXPECT_EQ(rec.recMode, r.mode) << r.quality;
    }
}

TEST_F(MdvTest, AReadingIsWrittenIntoTheRecordingsGpsRecordAndReadBackWhole) {
    MdvIf mdv(0);
    const PubGps::GpsInfo reading = full_reading();
    mdv.SetGPSData(true, &reading, false);  // before any recording: no record, nothing happens
    EXPECT_EQ(gps.valid, 0);

    // From here on the object writes into this gps record through the address it was given, so the
    // record has to stay alive as long as readings are set.
    mdv.SetRecParam(false, 20, &rec, &gps, nullptr, &supplement);
    mdv.SetGPSData(true, &reading, false);
    EXPECT_EQ(gps.valid, 1);
    EXPECT_EQ(gps.versionValid, 1u);
    EXPECT_EQ(gps.version[0], 2u);
    EXPECT_EQ(gps.version[1], 2u);
    EXPECT_STREQ(gps.latitudeRef, "S");
    // The three fractions lie flat as numerator, denominator pairs: index 4 is the numerator of
    // the third one, 1234, and timeStamp[2] is the numerator of the second, the 30 minutes.
    EXPECT_EQ(gps.latitude[4], 1234u);
    EXPECT_STREQ(gps.longitudeRef, "E");
    // Unlike the other references, which are stored as letters, the altitude's is a number: 1
    // means below sea level.
    EXPECT_EQ(gps.altitudeRef, 1);
    EXPECT_EQ(gps.altitude[0], 25u);
    EXPECT_EQ(gps.timeStamp[2], 30u);
    EXPECT_STREQ(gps.status, "V");
    EXPECT_STREQ(gps.measureMode, "3");
    EXPECT_STREQ(gps.speedRef, "N");
    EXPECT_STREQ(gps.trackRef, "M");
    EXPECT_STREQ(gps.imgDirectionRef, "T");
    // The six characters of "WGS-84" span two fields of four bytes, "WGS-" and "84" with two zero
    // bytes, and reading back has to join them again.
    EXPECT_EQ(std::memcmp(gps.mapDatum, "WGS-", 4), 0) << "the first four characters";
    EXPECT_EQ(std::memcmp(gps.mapDatum2, "84\0\0", 4), 0) << "the last two";
    EXPECT_EQ(gps.browseMark, 0) << "the encoder's reading is not periodic";
    for (auto& e : supplement.entry) EXPECT_EQ(e.valid, 0);

    // Read back from a picture's MDV data.
    std::vector<UInt8> data(MdvIf::kMdvDataSize, 0);
    // The record goes in byte for byte: its layout is that of the GPS part of the MDV data, so
    // what SetGPSData wrote can be decoded without a conversion.
    std::memcpy(data.data() + MdvIf::kGpsOffset, &gps, sizeof gps);
    MdvCameraInfo info{};
    UInt8 color[MdvIf::kColorOutSize];
    // The decoding path starts switched off; without this call GetMdvData would leave info as it
    // is.
    mdv.SetMdvCommDatMode(true, &info);
    mdv.GetMdvData(data.data(), &info, color);
    EXPECT_EQ(info.gpsValid, 1);
    const PubGps::GpsInfo& back = info.gpsInfo;
    EXPECT_TRUE(back.bVersionIdValid);
    EXPECT_EQ(back.bVersionId[0], 2);
    EXPECT_TRUE(back.bLatitudeValid);
    // On the way back each letter turns into its number in the reading: "S" gives 1 here and 'N'
    // gives 0 further down, while for the speed "N" gives 2.
    EXPECT_EQ(back.latitudeRef, 1u);
    EXPECT_EQ(back.latitude[2].numerator, 1234);
    EXPECT_EQ(back.latitude[2].denominator, 100);
    EXPECT_TRUE(back.bLongitudeValid);
    EXPECT_EQ(back.longitude[0].numerator, 151);
    EXPECT_TRUE(back.bAltitudeValid);
    EXPECT_EQ(back.altitudeRef, 1u);
    // full_reading leaves the date stamp out, so its flag has to come back false although all its
    // neighbours are true.
    EXPECT_FALSE(back.bDateStampValid);
    EXPECT_TRUE(back.bStatusValid);
    EXPECT_EQ(back.status, 1u);
    EXPECT_EQ(back.measureMode, 1u);
    EXPECT_EQ(back.speed_ref, 2u);
    EXPECT_EQ(back.track_ref, 1u);
    EXPECT_EQ(back.track.numerator, 270);
    EXPECT_EQ(back.imgDirection.numerator, 90);
    EXPECT_TRUE(back.bMapDatumValid);
    EXPECT_STREQ(back.mapDatum, "WGS-84");

    // A latitude letter behind a zero byte is read; a text that is none clears the flag.
    data[MdvIf::kGpsOffset + 28] = 0;
    // The reference text starts at byte 28 of the record, so the letter now stands in its second
    // byte. 'Q' at byte 64 is no longitude letter, and it clears the longitude flag alone; the
    // latitude flag stays true.
    data[MdvIf::kGpsOffset + 29] = 'N';
    data[MdvIf::kGpsOffset + 64] = 'Q';
    mdv.GetMdvData(data.data(), &info, color);
    EXPECT_TRUE(info.gpsInfo.bLatitudeValid);
    EXPECT_EQ(info.gpsInfo.latitudeRef, 0u);
    EXPECT_FALSE(info.gpsInfo.bLongitudeValid);

    // Periodic readings set the browse mark; a reference out of its set keeps the old text.
    PubGps::GpsInfo odd = reading;
    // 7 is neither north nor south. The record still holds "S" from the reading before, and both
    // that text and its valid flag are kept.
    odd.latitudeRef = 7;
    mdv.SetGPSData(true, &odd, true);
    EXPECT_EQ(gps.browseMark, 1);
    EXPECT_STREQ(gps.latitudeRef, "S");
    EXPECT_EQ(gps.latitudeRefValid, 1);

    // Not valid: only the record's valid byte and the browse mark change.
    MdvGpsParam kept = gps;
    mdv.SetGPSData(false, &reading, true);
    EXPECT_EQ(gps.valid, 0);
    EXPECT_EQ(gps.browseMark, 0);
    // Making the same two changes in the copy lets one comparison of the whole record show that no
    // other byte moved.
    kept.valid = 0;
    kept.browseMark = 0;
    EXPECT_EQ(std::memcmp(&kept, &gps, sizeof gps), 0);
    // No reading, or one without a status: not valid.
    mdv.SetGPSData(true, &reading, false);
    // The good reading just before sets valid to 1, so the 0 after the null pointer is a real
    // change and not a leftover.
    mdv.SetGPSData(true, nullptr, false);
    EXPECT_EQ(gps.valid, 0);
    PubGps::GpsInfo noStatus = reading;
    noStatus.bStatusValid = false;
    // Valid is already 0 from the null reading, so this checks that a reading without a status
    // does not raise it.
    mdv.SetGPSData(true, &noStatus, false);
    EXPECT_EQ(gps.valid, 0);

    // The sample filler's record reads back as "WGS-84" too.
    MdvIf::SetSampleGpsData(&gps);
    // Copies over the whole record, which also removes the odd letters placed at 28, 29 and 64
    // above.
    std::memcpy(data.data() + MdvIf::kGpsOffset, &gps, sizeof gps);
    mdv.GetMdvData(data.data(), &info, color);
    EXPECT_STREQ(info.gpsInfo.mapDatum, "WGS-84");
    EXPECT_TRUE(info.gpsInfo.bMeasureModeValid);
}

// The 520-byte MDV data with the offsets the decoder fills.
struct MdvData {
    std::vector<UInt8> bytes = std::vector<UInt8>(MdvIf::kMdvDataSize, 0);
    // Returns the object itself so that the settings of one field can be chained on a line.
    MdvData& b(size_t at, UInt8 v) {
        bytes[at] = v;
        return *this;
    }
    // Stores the value lowest byte first, so 28 becomes 1C 00 00 00. Neither helper checks the
    // offset; the caller keeps at + 3 inside the 520 bytes.
    MdvData& w(size_t at, UInt32 v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<UInt8>(v >> (8 * i));
        return *this;
    }
};

TEST_F(MdvTest, APicturesMdvDataBecomesCameraInformation) {
    MdvIf mdv(1);
    MdvCameraInfo info;
    // The filler shows which fields GetMdvData leaves alone, and the comparison below depends on
    // it while the path is off.
    std::memset(&info, 0x5A, sizeof info);
    UInt8 color[MdvIf::kColorOutSize];
    std::memset(color, 0x5A, sizeof color);
    MdvData data;
    // A group is a valid byte with its value four bytes later: the sign at 8 and 12, the hours at
    // 16 and 20, the half hour at 24 and 28. Together they give -(9 × 60 + 30) = -570 minutes.
    data.b(8, 1).b(12, 1).b(16, 1).b(20, 9).b(24, 1).b(28, 1);            // -(9 h + 30 min)
    // Dates and times are binary coded decimal, so 0x12 is month 12 and not 18. The year comes low
    // pair first, 0x26 and then 0x20.
    data.b(32, 1).b(36, 0x12).b(37, 0x26).b(38, 0x20);                    // 2026-12
    data.b(40, 1).b(44, 0x59).b(45, 0x07).b(46, 0x23).b(47, 0x31);        // 23:07:59, day 31
    data.b(48, 1).w(52, 28).w(56, 10);                                     // F number
    // The lowest bit acts as a power of ten and the rest as the number: 71 is 35 × 2 + 1 and gives
    // 350, while 70 in the rows below gives 35.
    data.b(108, 1).b(112, 71);                                             // focal length
    // The first byte gives whole steps and the high half of the second gives tenths: 0x01 with
    // 0x50 is 15/10. A tenths digit of 0xE counts as 9, so 0x07 with 0xE0 is 79/10, whereas 0xA
    // clears the value.
    data.b(116, 1).b(120, 0x07).b(124, 0xE0);                              // zoom
    // The HI value 3 is passed on because the maker ID beside it is the configured default; a row
    // below changes the ID and gets 15 instead.
    data.b(196, 1).b(200, 3).b(204, 1).w(208, hdAvcIfo_Param::kDefaultMakerId);
    data.b(504, 1);
    // The ten colour bytes run from 508 to 517 and count from 0x10 to 0x19, so the first and the
    // last one reveal a shift.
    for (int i = 0; i < 10; ++i) data.b(508 + i, static_cast<UInt8>(0x10 + i));

    MdvCameraInfo untouched = info;
    mdv.GetMdvData(data.bytes.data(), &info, color);
    EXPECT_EQ(std::memcmp(&info, &untouched, sizeof info), 0) << "the MDV path is off";
    EXPECT_EQ(color[0], 0x5A);

    mdv.SetMdvCommDatMode(true, &info);
    EXPECT_EQ(mdv.GetMdvCommFlg(), 1);
    mdv.GetMdvData(data.bytes.data(), &info, color);
    EXPECT_EQ(info.valid, 1);
    EXPECT_EQ(info.recTime.timezone, -570);
    EXPECT_EQ(info.recTime.year, 2026);
    EXPECT_EQ(info.recTime.month, 12);
    EXPECT_EQ(info.recTime.day, 31);
    EXPECT_EQ(info.recTime.hour, 23);
    EXPECT_EQ(info.recTime.minute, 7);
    EXPECT_EQ(info.recTime.second, 59);
    EXPECT_EQ(info.hiData, 3);
    EXPECT_EQ(info.fNumber.valid, 1);
    EXPECT_EQ(info.fNumber.numerator, 28u);
    EXPECT_EQ(info.fNumber.denominator, 10u);
    EXPECT_EQ(info.focalLength.numerator, 350u);
    EXPECT_EQ(info.focalLength.denominator, 1u);
    EXPECT_EQ(info.digitalZoomRatio.valid, 1);
    EXPECT_EQ(info.digitalZoomRatio.numerator, 79u);
    EXPECT_EQ(info.digitalZoomRatio.denominator, 10u);
    EXPECT_EQ(info.gpsValid, 0);
    // Byte 0 of the output is the valid flag and the ten colour bytes follow from index 1, which
    // puts 0x19 at index 10.
    EXPECT_EQ(color[0], 1);
    EXPECT_EQ(color[1], 0x10);
    EXPECT_EQ(color[10], 0x19);

    // Row by row: the data bytes set and what they give.
    struct Row {
        const char* what;
        std::vector<std::pair<size_t, UInt32>> bytes;  // (offset, byte or 16-bit value)
        UInt32 valid, value;
        // Returns the value to compare and stores its valid flag through the pointer. The lambdas
        // below convert to this function pointer because they capture nothing.
        UInt32 (*pick)(const MdvCameraInfo&, UInt32* valid);
    };
    auto focalN = [](const MdvCameraInfo& i, UInt32* v) {
        *v = i.focalLength.valid;
        return i.focalLength.numerator;
    };
    auto zoomN = [](const MdvCameraInfo& i, UInt32* v) {
        *v = i.digitalZoomRatio.valid;
        return i.digitalZoomRatio.numerator;
    };
    auto program = [](const MdvCameraInfo& i, UInt32* v) {
        *v = i.exposureProgram.valid;
        return static_cast<UInt32>(i.exposureProgram.value);
    };
    auto flash = [](const MdvCameraInfo& i, UInt32* v) {
        *v = i.flash.valid;
        return static_cast<UInt32>(i.flash.value);
    };
    auto wb = [](const MdvCameraInfo& i, UInt32* v) {
        *v = i.whiteBalance.valid;
        return static_cast<UInt32>(i.whiteBalance.value);
    };
    auto focus = [](const MdvCameraInfo& i, UInt32* v) {
        *v = i.focusPosition.valid;
        return i.focusPosition.numerator;
    };
    auto agc = [](const MdvCameraInfo& i, UInt32* v) {
        *v = i.agc.valid;
        return static_cast<UInt32>(static_cast<Int32>(i.agc.value));
    };
    // HI has no valid flag that the row could check, so the picker reports 1, and zone does the
    // same.
    auto hi = [](const MdvCameraInfo& i, UInt32* v) {
        *v = 1;
        return static_cast<UInt32>(i.hiData);
    };
    auto zone = [](const MdvCameraInfo& i, UInt32* v) {
        *v = 1;
        // Widening through Int32 keeps the sign, so a negative zone would compare as the same bit
        // pattern in the unsigned column.
        return static_cast<UInt32>(static_cast<Int32>(i.recTime.timezone));
    };
    // The order of the rows matters, since data and info carry over from one to the next: "focal
    // 255 clears" expects 35 because the row before left it there. For the focus position the low
    // two bits are a power of ten and the rest is the number, so (5 << 2) | 1 gives 50 and (5 <<
    // 2) | 2 gives 500.
    const Row rows[] = {
        {"focal 70", {{108, 1}, {112, 70}}, 1, 35, focalN},
        {"focal 255 clears", {{108, 1}, {112, 255}}, 0, 35, focalN},  // the value before stays
        {"zoom a 0xA0", {{116, 1}, {120, 0x07}, {124, 0xA0}}, 0, 65535, zoomN},
        {"zoom 15/10", {{116, 1}, {120, 0x01}, {124, 0x50}}, 1, 15, zoomN},
        {"program 3", {{140, 1}, {144, 3}}, 1, 5, program},
        {"program 9", {{140, 1}, {144, 9}}, 1, 0, program},
        {"flash 25", {{172, 1}, {176, 25}}, 1, 25, flash},
        {"flash 2", {{172, 1}, {176, 2}}, 1, 255, flash},
        {"white balance 1", {{68, 1}, {72, 1}}, 1, 1, wb},
        {"white balance by light source", {{68, 1}, {72, 3}, {76, 1}, {80, 4}}, 1, 20, wb},
        {"white balance 31", {{68, 1}, {72, 7}, {76, 1}, {80, 31}}, 1, 255, wb},
        {"focus unit 1", {{92, 1}, {96, (5 << 2) | 1}}, 1, 50, focus},
        {"focus unit 2", {{92, 1}, {96, (5 << 2) | 2}}, 1, 500, focus},
        {"focus 127 clears", {{92, 1}, {96, 127}}, 0, 500, focus},
        {"agc 4", {{60, 1}, {64, 4}}, 1, 9, agc},
        {"agc 15 clears", {{60, 1}, {64, 15}}, 0, 9, agc},
        {"another maker's HI", {{196, 1}, {200, 3}, {204, 1}, {208, 0x22}, {209, 0x11}}, 1, 15, hi},
        {"no hours", {{16, 1}, {20, 15}, {24, 0}}, 1, 0, zone},
        {"half an hour east", {{8, 0}, {16, 0}, {24, 1}, {28, 1}}, 1, 30, zone},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // The cast keeps one byte per entry, so a wider value is given as several entries, as the
        // maker ID is with 0x22 at 208 and 0x11 at 209.
        for (const auto& [at, v] : r.bytes) data.b(at, static_cast<UInt8>(v));
        mdv.GetMdvData(data.bytes.data(), &info, color);
        UInt32 valid = 0;
        // pick has to run before valid is compared, because it is what fills it in.
        EXPECT_EQ(r.pick(info, &valid), r.value);
        EXPECT_EQ(valid, r.valid);
    }

    // The colour bytes from 508 on are still in the data; clearing the valid byte alone must empty
    // the whole output, its own flag included.
    data.b(504, 0);
    mdv.GetMdvData(data.bytes.data(), &info, color);
    for (UInt8 c : color) EXPECT_EQ(c, 0) << "no colour data";
    mdv.SetMdvCommDatMode(false, &info);
    EXPECT_EQ(mdv.GetMdvCommFlg(), 0);
}

// The prints, with the "MDV" group's "DEBUG" flag on.
// The playback side's form: the same data into its camera-data record, the mode switched
// through that form too; untouched while the path is off.
TEST_F(MdvTest, ThePlaybackSidesCameraRecordTakesTheSameDecoding) {
    MdvIf mdv;
    AriCamData cam;
    std::memset(&cam, 0x5A, sizeof cam);
    UInt8 xvYcc[MdvIf::kXvYccBytes];
    std::memset(xvYcc, 0x5A, sizeof xvYcc);
    MdvData data;
    data.b(32, 1).b(36, 0x12).b(37, 0x26).b(38, 0x20);              // 2026-12
    data.b(40, 1).b(44, 0x59).b(45, 0x07).b(46, 0x23).b(47, 0x31);  // 23:07:59, day 31
    data.b(48, 1).w(52, 28).w(56, 10);                               // F number
    data.b(504, 1);
    // The same date, F number and colour bytes as in the camera information test, so both output
    // forms can be held to the same results.
    for (int i = 0; i < 10; ++i) data.b(508 + i, static_cast<UInt8>(0x10 + i));
    const AriCamData untouched = cam;
    mdv.GetMdvData(data.bytes.data(), &cam, xvYcc);
    EXPECT_EQ(std::memcmp(&cam, &untouched, sizeof cam), 0) << "the MDV path is off";
    EXPECT_FALSE(mdv.IsCommMode());
    // The type of the second argument picks the overload, here the one for AriCamData; both forms
    // switch the one mode that IsCommMode reports.
    mdv.SetMdvCommDatMode(true, &cam);
    EXPECT_TRUE(mdv.IsCommMode());
    mdv.GetMdvData(data.bytes.data(), &cam, xvYcc);
    EXPECT_EQ(cam.valid, 1);
    EXPECT_EQ(cam.year, 2026);
    EXPECT_EQ(cam.month, 12);
    EXPECT_EQ(cam.day, 31);
    EXPECT_EQ(cam.hour, 23);
    EXPECT_EQ(cam.second, 59);
    EXPECT_EQ(cam.fNumber.valid, 1);
    EXPECT_EQ(cam.fNumber.numerator, 28u);
    EXPECT_EQ(cam.fNumber.denominator, 10u);
    // The GPS part of the data is all zero, so its valid byte is 0 and no position is reported.
    EXPECT_EQ(cam.gpsRecorded, 0);
    EXPECT_EQ(xvYcc[0], 1);
    EXPECT_EQ(xvYcc[10], 0x19);
    mdv.SetMdvCommDatMode(false, &cam);
    EXPECT_FALSE(mdv.IsCommMode());
    // The path was switched off just above, so the call below returns without needing the data,
    // even though its pointer is null.
    MdvCameraInfo info{};
    mdv.GetMdvData(nullptr, &info, xvYcc);  // nothing to decode
}

TEST_F(MdvTest, ThePrintsShowEachFieldUnderItsOwnLabel) {
    MdvIf mdv(4);
    EXPECT_EQ(InsList::GetCurrentInstanceKind(MdvIf::kListKind), 0x60005u);
    // The flag is static, so it is set back as soon as the text is captured; otherwise the other
    // cases would print too.
    MdvMonLib::m_filterFlag = true;
    testing::internal::CaptureStdout();
    mdv.SetRecParam(false, 17, &rec, &gps, nullptr, nullptr);
    const PubGps::GpsInfo reading = full_reading();
    mdv.SetGPSData(true, &reading, true);
    std::vector<UInt8> data(MdvIf::kMdvDataSize, 0);
    // A bare nullptr would fit both overloads, so the cast names one. The print shows the flag
    // before the change, hence the "=0" expected here and the "=1" in the GetMdvData line after
    // it.
    mdv.SetMdvCommDatMode(true, static_cast<MdvCameraInfo*>(nullptr));
    MdvCameraInfo info{};
    UInt8 color[MdvIf::kColorOutSize];
    // All-zero data decodes to an invalid GPS record without a browse mark, which yields the
    // "bDataValid=false" and "NOT MARK" lines.
    mdv.GetMdvData(data.data(), &info, color);
    MdvIf::PrintGpsInfo(nullptr);
    std::string out = testing::internal::GetCapturedStdout();
    MdvMonLib::m_filterFlag = false;
    // The pack numbers are printed as four hexadecimal digits: 51 packs appear as 0033 and version
    // 0x100 as 0100.
    for (const char* line : {"[MDV]SetRecParam", "[MDV]SetParameter", "Maker Model Code   : 0420", "MD Pack Version    : 0100",
                             "Total Pack Num     : 0033", "Rec Mode           : 3", "[MDV]SetGPSData",
                             "[MDV]b_isPeriodicGpsInfo = true", "[MDV]GpsInfo.bLatitudeValid     = [true]",
                             "[MDV]GpsInfo.latitudeRef        = [S]", "[MDV]GpsInfo.altitudeRef        = [1(-)]",
                             "[MDV]GpsInfo.mapDatum           = [WGS-84]", "[MDV]browse_mark = 1",
                             "[MDV]SetMdvCommDatMode m_mdvCommFlg =0", "[MDV]GetMdvData m_mdvCommFlg =1",
                             "[MDV]ConvGpsInfo", "[MDV]bDataValid=false", "| + BrowseMark     : NOT MARK",
                             "[MDV]pGpsInfo  = NULL"})
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
    testing::internal::CaptureStdout();
    // Repeats the first call of this test with the flag off, so an empty capture can only come
    // from the flag.
    mdv.SetRecParam(false, 17, &rec, &gps, nullptr, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "nothing while the flag is off";
}

}  // namespace mdv_if_test
