/*
 * Checks that a GPS record survives the trip from the player's form to the recording side's and
 * back, that clearing drops the validity flags but not the values, and that kinds map to their
 * codes. A hand-filled sample feeds the round trip and the clearing. The out-of-range case starts
 * from a packed record and a destination that already holds values, because what it tests is what
 * stays there.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "mpr/etc/pub_gps.h"  // the recording side's record, the one the conversions use
#include "mpr/player/gps_info.h"

namespace {

// Longitude, altitude, track and some others get values but no flag, so the round trip also covers
// values whose group is marked invalid. The empty braces zero the rest.
MPR::GpsInfo gps_sample() {
    MPR::GpsInfo info{};
    info.bVersionIdValid = 1;
    std::memcpy(info.versionId, "\x02\x02\x00\x00", 4);
    info.bLatitudeValid = 1;
    info.latitudeRef = 1;
    info.latitude[0] = {35, 1};
    info.latitude[2] = {1234, 100};
    info.longitudeRef = 0;
    info.longitude[1] = {42, 1};
    info.altitudeRef = 1;
    info.altitude = {5, 2};
    info.bDateStampValid = 1;
    info.dateStamp = {2026, 12, 16};
    info.timeStamp[0] = {11, 1};
    info.status = 1;
    info.measureMode = 1;
    info.dop = {3, 1};
    info.bSpeedValid = 1;
    info.speedRef = 2;
    info.speed = {60, 1};
    info.trackRef = 1;
    info.imgDirectionRef = 1;
    info.imgDirection = {90, 1};
    info.bMapDatumValid = 1;
    // Six letters and three spaces make the nine bytes; the literal's terminator is not copied.
    std::memcpy(info.mapDatum, "WGS-84   ", 9);
    return info;
}

TEST(GpsRecords, ARecordGoesToThePackedLayoutAndBack) {
    MPR::GpsInfo original = gps_sample();
    PubGps::GpsInfo packed{};
    EXPECT_EQ(ConvertToPubGps(original, &packed), 0u);
    EXPECT_TRUE(packed.bLatitudeValid);
    EXPECT_FALSE(packed.bLongitudeValid);
    EXPECT_EQ(packed.bVersionId[0], 2u);
    EXPECT_EQ(packed.latitude[2].numerator, 1234u);
    EXPECT_EQ(packed.latitude[2].denominator, 100u);
    EXPECT_EQ(packed.dateStamp.year, 2026u);
    EXPECT_EQ(packed.dateStamp.day, 16u);
    EXPECT_EQ(packed.speed_ref, 2u);
    EXPECT_EQ(packed.track_ref, 1u);
    EXPECT_EQ(std::memcmp(packed.mapDatum, "WGS-84   ", 9), 0);
    MPR::GpsInfo back{};
    EXPECT_EQ(ConvertFromPubGps(packed, &back), 0u);
    // Compares the whole struct: a conversion that skipped groups with a clear flag would lose the
    // longitude's 42 and fail here.
    EXPECT_EQ(std::memcmp(&back, &original, sizeof back), 0);
}

TEST(GpsRecords, AnOutOfRangeReferenceLeavesTheDestinationsOwn) {
    PubGps::GpsInfo packed{};
    packed.bLatitudeValid = true;
    // The destination is preset to 1, which differs from the 5 and 3 offered and from zero, so a
    // kept value can be told from a copied or cleared one.
    packed.latitudeRef = 5;
    packed.latitude[0] = {35, 1};
    packed.speed_ref = 3;
    MPR::GpsInfo destination{};
    destination.latitudeRef = 1;
    destination.speedRef = 1;
    ConvertFromPubGps(packed, &destination);
    EXPECT_EQ(destination.latitudeRef, 1u);
    EXPECT_EQ(destination.speedRef, 1u);
    EXPECT_EQ(destination.bLatitudeValid, 1u);
    EXPECT_EQ(destination.latitude[0].numer, 35u);
}

TEST(GpsRecords, ClearingTouchesOnlyTheFlags) {
    MPR::GpsInfo info = gps_sample();
    ClearGpsInfo(&info);
    EXPECT_EQ(info.bVersionIdValid + info.bLatitudeValid + info.bDateStampValid + info.bSpeedValid +
                  info.bMapDatumValid,
              0);
    EXPECT_EQ(info.latitude[2].numer, 1234u);
    PubGps::GpsInfo packed{};
    ConvertToPubGps(gps_sample(), &packed);
    ClearPubGpsInfo(&packed);
    const bool flags[] = {packed.bVersionIdValid, packed.bLatitudeValid,    packed.bLongitudeValid,
                          packed.bAltitudeValid,  packed.bDateStampValid,   packed.bTimeStampValid,
                          packed.bStatusValid,    packed.bMeasureModeValid, packed.bDopValid,
                          packed.bSpeedValid,     packed.bTrackValid,       packed.bImgDirectionValid,
                          packed.bMapDatumValid};
    for (bool flag : flags) EXPECT_FALSE(flag);
    EXPECT_EQ(packed.bVersionId[0], 2u) << "the version id bytes stay";
}

TEST(GpsRecords, KindsHaveTheirCodes) {
    // Kinds 0 to 2 run backwards from 0x12 to 0x10, so the code is not simply 0x10 plus the kind;
    // from 8 up the answer is 0xFF00.
    const UInt32 codes[][2] = {{0, 0x12}, {1, 0x11}, {2, 0x10}, {3, 0x13}, {7, 0x17}, {8, 0xFF00}, {0xFFFFFFFF, 0xFF00}};
    for (const auto& row : codes) EXPECT_EQ(GpsKindToCode(row[0]), row[1]) << row[0];
}

}  // namespace
