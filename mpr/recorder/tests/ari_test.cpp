// The additional recording information's table: its size and ring, the camera values as
// they are stored, the recording times read back in order, and the playback reads.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ifo/framework/ifo_framework.h"
#include "mpr/recorder/ari.h"

namespace {

// The baseline camera values the cases start from. A ratio is given as valid, numerator,
// denominator and a plain value as valid, value. The stabilizer alone is marked not valid here, so
// its stored form must be the 255 that stands for no value.
AriCamInfo Camera() {
    AriCamInfo c{};
    c.fNumber = {1, 28, 10};
    c.exposureTime = {1, 1, 60};
    // The numerator field is unsigned but carries a signed number, so -1 travels as 0xFFFFFFFF.
    // The table has to read it back as signed to store -1/3 as -33 hundredths.
    c.exposureBias = {1, static_cast<UInt32>(-1), 3};
    c.subjectDistance = {1, 5, 10};
    c.exposureProgram = {1, 7};
    c.gain = {1, 12};
    c.whiteBalance = {1, 1};
    c.focusMode = {1, 3};
    c.imageStabilizer = {0, 1};
    return c;
}

TEST(AriTable, TheTableIsHalfAgainTheCountAndItsWritesWrap) {
    // The list may already have been added by another user in the same process, so it is added
    // only when absent. It has to exist before the instance is made for the kind lookup below to
    // find it.
    if (!InsList::HasInstanceList(ari::kListKind)) InsList::AddInstanceList(ari::kListKind);
    ari a(2);
    EXPECT_EQ(InsList::GetInstanceKind(ari::kListKind, &a), 0x50003u);
    a.Init(10, 0);
    // Ten asked for gives 10 + 10/2 = 15 entries, and the later Init(4) gives 4 + 2 = 6.
    EXPECT_EQ(a.GetEntryCount(), 15u);
    a.Start();
    AriCamInfo c = Camera();
    // Fifteen updates fill entries 0 to 14, each marked by its own number in gain, so an
    // overwritten entry can be told from an untouched one.
    for (UInt32 i = 0; i < 15; ++i) {
        c.gain.value = i;
        a.GetCamData(c, false, nullptr, false);
    }
    EXPECT_EQ(a.GetWriteIndex(), 0u);
    c.gain.value = 99;
    a.GetCamData(c, false, nullptr, false);
    EXPECT_EQ(a.GetEntry(0)->gain, 99) << "the 16th update overwrites entry 0";
    EXPECT_EQ(a.GetEntry(1)->gain, 1);
    a.Init(4, 0);  // made again
    EXPECT_EQ(a.GetEntryCount(), 6u);
    EXPECT_EQ(a.GetEntry(0)->gain, 0);
}

TEST(AriTable, CameraValuesAreStoredInTheirRecordedForms) {
    ari a(1);
    a.Init(2, 0);
    // One row pairs the camera's input values with the forms expected in the entry; the fields
    // from fNumber on are the expected ones.
    struct Row {
        AriCamInfo::Ratio f, bias, distance;
        UInt32 program, whiteBalance;
        UInt16 fNumber;
        Int16 storedBias;
        UInt32 distanceNum, distanceDen;
        UInt8 storedProgram, storedWhiteBalance;
    };
    // The f-number and bias are kept in hundredths: 28/10 gives 280. A zero denominator, a value
    // not valid or one too large for the field, such as a bias of 99999, gives 0xFFFF or -32768. A
    // distance of 5/10 is stored as 5/10000, the denominator times 1000, while 5/2000000 keeps its
    // denominator and the numerator falls to 1. Zero distance becomes 0/0, and an all-ones
    // numerator is kept over a denominator of 0.
    const Row rows[] = {
        {{1, 28, 10}, {1, static_cast<UInt32>(-1), 3}, {1, 5, 10}, 7, 1, 280, -33, 5, 10000, 5, 17},
        {{1, 0, 0}, {1, 1, 0}, {1, 5, 2000000}, 20, 9, 0xFFFF, -32768, 1, 2000000, 0, 255},
        {{0, 28, 10}, {0, 1, 1}, {1, 0, 7}, 11, 4, 0xFFFF, -32768, 0, 0, 1, 2},
        {{1, 0xFFFFFFFF, 1}, {1, 99999, 1}, {1, 0xFFFFFFFF, 3}, 8, 3, 0xFFFF, -32768, 0xFFFFFFFF, 0, 4, 1},
    };
    for (const Row& r : rows) {
        AriCamInfo c = Camera();
        c.fNumber = r.f;
        c.exposureBias = r.bias;
        c.subjectDistance = r.distance;
        c.exposureProgram = {1, r.program};
        c.whiteBalance = {1, r.whiteBalance};
        // The index must be read before the update, which moves it on. Init(2) makes three
        // entries, so the fourth row lands in the entry the first one used and must replace its
        // values.
        const UInt32 at = a.GetWriteIndex();
        a.GetCamData(c, false, nullptr, false);
        const ari::Entry& e = *a.GetEntry(at);
        EXPECT_EQ(e.fNumber, r.fNumber) << r.f.numerator;
        EXPECT_EQ(e.exposureBias, r.storedBias) << r.bias.numerator;
        EXPECT_EQ(e.subjectDistanceNum, r.distanceNum) << r.distance.denominator;
        EXPECT_EQ(e.subjectDistanceDen, r.distanceDen) << r.distance.denominator;
        EXPECT_EQ(e.exposureProgram, r.storedProgram) << r.program;
        EXPECT_EQ(e.whiteBalance, r.storedWhiteBalance) << r.whiteBalance;
        EXPECT_EQ(e.imageStabilizer, 255) << "not valid";
        EXPECT_EQ(e.maxAperture, 0xFFFF);
        EXPECT_EQ(e.gpsRecorded, 0);
    }
}

TEST(AriTable, TheWriterReadsTheTimesInOrderAndThePlaybackReadsOnlyValidEntries) {
    ari a(3);
    a.Init(2, 0);
    a.Start();
    a.GetCamData(Camera(), false, nullptr, false);
    a.GetCamData(Camera(), false, nullptr, false);
    // The seconds are set by hand because two updates made back to back could carry the same clock
    // time, which would hide a wrong read order.
    a.GetEntry(0)->second = 10;
    a.GetEntry(1)->second = 11;
    Int16 tz = 0;
    UInt16 year = 0;
    UInt8 month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // The read position starts before the first entry after Start, so it has to be advanced once
    // before the first read; that first advance reaches entry 0.
    a.AdvanceReadIndex();
    a.GetMakeRecTime(&tz, &year, &month, &day, &hour, &minute, &second);
    EXPECT_EQ(second, 10);
    a.AdvanceReadIndex();
    a.GetMakeRecTime(&tz, &year, &month, &day, &hour, &minute, &second);
    EXPECT_EQ(second, 11);

    a.Start();
    AriCamData out{};
    // The calls below write 0 or 1 here, so a 7 still in place shows that the record was not
    // touched.
    out.valid = 7;
    a.SetAriCommDatMode(true, &out);
    EXPECT_EQ(out.valid, 7) << "nothing read yet since the start";
    a.SetAriCommDatMode(false, nullptr);
    // With the mode off nothing is handed over, yet the read position still moves on to entry 0.
    // That is why switching the mode on reports that entry at once and the next call reads entry
    // 1.
    a.PlayNextCamData(&out);
    EXPECT_EQ(out.valid, 7) << "the hand-over mode is off";
    a.SetAriCommDatMode(true, &out);
    EXPECT_EQ(out.valid, 0) << "the entry read last has no parsed pack";
    a.GetEntry(1)->playValid = 1;
    a.GetEntry(1)->fNumber = 280;
    a.GetEntry(1)->exposureBias = -33;
    // A stored gain of 128 comes back as not valid, unlike the f-number, which returns as 280/100.
    a.GetEntry(1)->gain = 128;
    a.PlayNextCamData(&out);
    EXPECT_EQ(out.valid, 1);
    EXPECT_EQ(out.fNumber.valid, 1);
    EXPECT_EQ(out.fNumber.numerator, 280u);
    EXPECT_EQ(out.fNumber.denominator, 100u);
    EXPECT_EQ(out.exposureBias.numerator, -33);
    EXPECT_EQ(out.gain.valid, 0);
    a.ReleaseTables();
    EXPECT_EQ(a.GetEntryCount(), 0u);
    a.GetCamData(Camera(), false, nullptr, false);  // without tables: nothing
}

}  // namespace

namespace {

// Runs one console command and returns what it printed. The words are string literals with their
// const cast away, so the command must not write to them. Only one stdout capture can be open at a
// time, so this must not be called inside another.
std::string Typed(std::vector<const char*> words) {
    std::vector<char*> argv;
    for (const char* w : words) argv.push_back(const_cast<char*>(w));
    testing::internal::CaptureStdout();
    AriMcmd::Ari(static_cast<long>(argv.size()), argv.data());
    return testing::internal::GetCapturedStdout();
}

// With the trace on, a recorded entry prints its GPS record item by item (references as their
// letters, one out of range as UNKNOWN), and a playback read prints the record it gives.
TEST(AriTable, TheTracePrintsTheGpsRecordAndThePlayedRecord) {
    ari a(1);
    a.Init(2, 0);
    a.Start();
    a.TraceFlags()[0] = 1;
    PubGps::GpsInfo gps{};
    gps.bLatitudeValid = true;
    gps.latitudeRef = PubGps::LATITUDE_REF_S;
    gps.latitude[0] = {35, 1};
    gps.latitude[1] = {40, 1};
    gps.latitude[2] = {1234, 100};
    gps.bStatusValid = true;
    gps.status = 7;
    gps.bMapDatumValid = true;
    std::memcpy(gps.mapDatum, "WGS-84", 6);
    testing::internal::CaptureStdout();
    a.GetCamData(Camera(), true, &gps, true);
    const std::string recorded = testing::internal::GetCapturedStdout();
    for (const char* line : {"[ARI]CamData Get TblNo = [0]\r\n", "[ARI]bGpsInfoRecord = true\r\n",
                             "[ARI]b_isPeriodicGpsInfo = true\r\n", "[ARI]GpsInfo.bVersionIdValid    = [false]\r\n",
                             "[ARI]GpsInfo.bLatitudeValid     = [true]\r\n", "[ARI]GpsInfo.latitudeRef        = [S]\r\n",
                             "[ARI]GpsInfo.latitude           = [d:35/1 m:40/1 s:1234/100]\r\n",
                             "[ARI]GpsInfo.status             = [UNKNOWN:7]\r\n",
                             "[ARI]GpsInfo.mapDatum           = [WGS-84]\r\n"})
        EXPECT_NE(recorded.find(line), std::string::npos) << line << recorded;
    // The search is for the value's own name, because the validity line is printed even for an
    // item that is not valid, as the bVersionIdValid line shows.
    EXPECT_EQ(recorded.find("longitudeRef"), std::string::npos) << "no values of an item not valid";

    testing::internal::CaptureStdout();
    a.GetCamData(Camera(), false, nullptr, false);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("[ARI]p_gpsInfo = 00000000\r\n"), std::string::npos);

    a.SetAriCommDatMode(true, nullptr);
    a.GetEntry(0)->playValid = 1;
    // Index 0 is the main trace flag and sub-flag n sits at 1 + n, so this is sub-flag 2, which
    // adds the f_num lines.
    a.TraceFlags()[1 + 2] = 1;
    AriCamData out{};
    testing::internal::CaptureStdout();
    a.PlayNextCamData(&out);
    const std::string played = testing::internal::GetCapturedStdout();
    ASSERT_EQ(out.valid, 1);
    for (const char* line : {" f_num = [280]\r\n", "[ARI]SetCamDataSub\r\n+ RecData\r\n| + td             :",
                             "+ Camera Data\r\n| + F Number Valid  :1\r\n| + F Number Numer  :280\r\n"
                             "| + F Number Denom  :100\r\n",
                             "| + Exposure Bias Numer  :-33\r\n", "| + Image Stabilizer Valid  :0\r\n",
                             "[ARI]GpsInfo.latitudeRef        = [S]\r\n"})
        EXPECT_NE(played.find(line), std::string::npos) << line << played;
    // The loop above has already found both strings; otherwise a missing second one would give
    // npos and pass this comparison.
    EXPECT_LT(played.find(" f_num = ["), played.find("[ARI]SetCamDataSub")) << "the sub-flag's lines first";

    // Entry 1 was recorded without GPS, so its playback must report none, and with sub-flag 2 off
    // the main flag's lines must still appear.
    a.GetEntry(1)->playValid = 1;
    a.TraceFlags()[1 + 2] = 0;
    testing::internal::CaptureStdout();
    a.PlayNextCamData(&out);
    const std::string second = testing::internal::GetCapturedStdout();
    EXPECT_NE(second.find("[ARI]b_gps_info_valid = false\r\n"), std::string::npos) << second;
    EXPECT_EQ(second.find(" f_num = ["), std::string::npos);
}

TEST(AriTable, TheConsoleDrivesTheCurrentInstance) {
    AriMcmd::Init();
    // This has to come before the instance below is made, since it checks the answer when there is
    // none.
    EXPECT_EQ(Typed({"ARI", "START"}), "ARI \r\nno exist instance.\r\n");
    ari a(2);
    a.Init(2, 0);
    EXPECT_EQ(Typed({"ARI", "START"}), "ARI \r\nSTART \r\n");
    Typed({"ARI", "DISP", "ON", "3"});
    EXPECT_EQ(a.TraceFlags()[0], 1);
    EXPECT_EQ(a.TraceFlags()[1 + 3], 1);
    // OFF has to clear sub-flag 3 along with the main flag, or the loop below would still find it
    // set. The 12 that follows names no sub-flag, so it turns on the main flag alone.
    Typed({"ARI", "DISP", "OFF"});
    Typed({"ARI", "DISP", "ON", "12"});
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(a.TraceFlags()[i], 0) << "only the main flag";
    EXPECT_EQ(a.TraceFlags()[0], 1);
    EXPECT_NE(Typed({"ARI", "DISP"}).find(": ON"), std::string::npos);
    Typed({"ARI", "DISP", "OFF"});

    EXPECT_NE(Typed({"ARI", "MNFI", "SET", "CM"}).find("SET CLEAR"), std::string::npos);
    EXPECT_FALSE(a.Override().active);
    // Commands are accepted in lower case too, and the data is kept as the typed character '7',
    // not the number 7.
    Typed({"ARI", "mnfi", "set", "ST", "7"});
    EXPECT_TRUE(a.Override().active);
    EXPECT_EQ(a.Override().id[0], 'S');
    EXPECT_EQ(a.Override().data[0], '7');
    Typed({"ARI", "MNFI", "DISP", "ON", "LK"});
    EXPECT_TRUE(a.Display().on);
    EXPECT_NE(Typed({"ARI", "MNFI", "DISP"}).find(": ON LK"), std::string::npos);
    EXPECT_NE(Typed({"ARI", "COMMMODE"}).find("CommMode <ON> or <OFF>"), std::string::npos);
    EXPECT_NE(Typed({"ARI", "LS", "?"}).find("Change List : ari ls [ListNo]"), std::string::npos);
}

}  // namespace
