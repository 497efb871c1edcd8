// The "ETC" console: the views without managers, the debug switches, the recording limit of a
// 50 Hz recording, the GPS sample data with its increments, and the refusals (a parameter
// without an increment, freeing the lists a recording writes into).
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "mpr/codec/movie_encoder_if.h"
#include "mpr/etc/etc_mcmd.h"
#include "mpr/etc/etc_mon_lib.h"
#include "mpr/etc/movie_rec_etc.h"
#include "platform/gps/gps.h"
#include "platform/sys/sys.h"

namespace etc_mcmd_test {

std::string Console(std::vector<std::string> words) {
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    testing::internal::CaptureStdout();
    EtcMcmd::Etc(static_cast<long>(argv.size()), argv.data());
    return testing::internal::GetCapturedStdout();
}

UInt32 Latitude(const GPS_ST_RCV_ALL& r) {
    UInt32 v = 0;
    std::memcpy(&v, r.bytes + 16, 4);
    return v;
}

class EtcConsole : public ::testing::Test {
protected:
    void SetUp() override {
        sys::set_time_mode(sys::TimeMode::Virtual);
        gps_host_reset();
        EtcMcmd::ClearSample();
    }
    void TearDown() override {
        delete mp_etc;
        delete mp_enc;
        EtcMcmd::ClearSample();
        for (UInt32& d : EtcMonLib::m_debugFlag) d = 0;
        gps_host_reset();
    }
    // A 50 Hz recording's side information with its encoder bound.
    void Record() {
        mp_enc = new MovieEncoderIf();
        mp_etc = new MovieRecEtc(25);
        mp_etc->SetParam(mp_enc, nullptr, nullptr, 1, 2, false, 0, true);
    }
    sys::AttachThread m_attach;
    MovieEncoderIf* mp_enc = nullptr;
    MovieRecEtc* mp_etc = nullptr;
};

TEST_F(EtcConsole, ViewsAndSwitchesWithoutManagers) {
    const std::string view = Console({"ETC", "VIEW", "ETC"});
    EXPECT_NE(view.find("*** Etc ***\r\n+ MoviePlayEtc : Null\r\n+ MovieRecEtc : Null\r\n"), std::string::npos) << view;
    EXPECT_NE(Console({"ETC", "VIEW"}).find(": Few argument(s)."), std::string::npos);
    EXPECT_NE(Console({"ETC", "VIEW", "GPS"}).find("Operation is not permitted now."), std::string::npos);
    EXPECT_NE(Console({"ETC", "SET", "RECLIMIT", "0", "0", "10"}).find("Operation is not permitted now."), std::string::npos);
    EXPECT_NE(Console({"ETC", "SET", "GPS", "APIDEBUG", "CREATE"}).find("Operation is not permitted now."), std::string::npos);
    EXPECT_NE(Console({"ETC", "DEBUG", "GPS", "ON"}).find("ETC \"DEBUG\" \"ETCGPS\" ON"), std::string::npos);
    EXPECT_NE(Console({"ETC", "DEBUG"}).find("  ETCGPS ON\r\n"), std::string::npos);
    EXPECT_NE(Console({"ETC", "DEBUG", "gps", "maybe"}).find(": Illegal argument(s)."), std::string::npos);
    const std::string all = Console({"ETC", "DEBUG", "ALLOFF"});
    EXPECT_NE(all.find("ETC \"DEBUG\" \"BASETC\" OFF"), std::string::npos) << all;
    EXPECT_EQ(EtcMonLib::m_debugFlag[11], 0u);
    EXPECT_NE(Console({"ETC", "SET", "NOTHING"}).find("RECLIMIT    GPS"), std::string::npos);
    EXPECT_NE(Console({"ETC", "SET", "GPS", "INTERVAL", "5"}).find("[GPS] Set GpsInfo Record Interval:5"), std::string::npos);
    EXPECT_EQ(EtcMcmd::GetGpsInfoRecordInterval(), 5u);
    Console({"ETC", "SET", "GPS", "INTERVAL", "OFF"});
    EXPECT_EQ(EtcMcmd::GetGpsInfoRecordInterval(), 0u);
}

TEST_F(EtcConsole, TheRecordingLimitOfA50HzRecording) {
    Record();
    const std::string set = Console({"ETC", "SET", "RECLIMIT", "0", "0", "10"});
    EXPECT_NE(set.find("*** Recording Limit Time ***\r\nSet from 1171500 to 250 ( 00:00:10 )\r\n"), std::string::npos)
        << set;
    const std::string view = Console({"ETC", "VIEW", "ETC"});
    EXPECT_NE(view.find("  | + Rec Limit   : 250 ( @Frame )"), std::string::npos) << view;
    EXPECT_NE(view.find("+ MoviePlayEtc : Null\r\n"), std::string::npos) << view;
}

// ADD 100 INTERVAL 2 on the latitude: the sample moves by 100 on every third overwrite; the
// date fields left at 0 take the clock's.
TEST_F(EtcConsole, TheSampleDataMovesByItsIncrementEveryThirdUpdate) {
    EXPECT_EQ(Console({"ETC", "SET", "GPS", "SAMPLE", "PARAM", "3", "ADD", "100", "INTERVAL", "2"}), "");
    Console({"ETC", "SET", "GPS", "SAMPLE", "ON"});
    std::vector<UInt32> seen;
    for (int i = 0; i < 7; ++i) {
        GPS_ST_RCV_ALL r{};
        EtcMcmd::OverwriteGpsInfo(&r);
        seen.push_back(Latitude(r));
        UInt16 year = 0;
        std::memcpy(&year, r.bytes + 174, 2);
        EXPECT_GE(year, 2000u) << "the clock's year";
    }
    const std::vector<UInt32> expected = {356255720, 356255720, 356255820, 356255820, 356255820, 356255920, 356255920};
    EXPECT_EQ(seen, expected);
    // A recording's GPS reading is the sample's.
    Record();
    PubGps::GpsInfo info{};
    mp_etc->GetAriMgr()->GetGpsInfo(&info);
    EXPECT_TRUE(info.bLatitudeValid);
    // A parameter without an increment is refused with the help (22 is SET only, 0 none).
    for (const char* n : {"0", "22", "99"}) {
        const std::string help = Console({"ETC", "SET", "GPS", "SAMPLE", "PARAM", n, "ADD", "1", "INTERVAL", "1"});
        EXPECT_NE(help.find("<param_no> : 1 - 21\r\n"), std::string::npos) << n << help;
        EXPECT_NE(help.find("  3: latitude    : long : INTEGER(ex.356255720)\r\n"), std::string::npos) << help;
    }
    Console({"ETC", "SET", "GPS", "SAMPLE", "PARAM", "3", "SET", "0x100"});
    GPS_ST_RCV_ALL r{};
    EtcMcmd::OverwriteGpsInfo(&r);
    EXPECT_EQ(Latitude(r), 0x100u + 100) << "set, then this overwrite's step (the ninth)";
    EXPECT_NE(Console({"ETC", "SET", "GPS", "SAMPLE", "OFF"}).find("[GPS] Clear Overwrite GpsInfo"), std::string::npos);
    EXPECT_FALSE(EtcMcmd::IsSampleOn());
}

// The lists a recording's writer reads are not freed under it; once it is no longer bound
// to an encoder they may be.
TEST_F(EtcConsole, TheListsOfARunningRecordingAreNotFreed) {
    Record();
    for (const char* what : {"GPS", "MARK"}) {
        const std::string said = Console({"ETC", "SET", what, "APIDEBUG", "DESTRUCT"});
        EXPECT_NE(said.find("Operation is not permitted now."), std::string::npos) << what;
    }
    EXPECT_NE(Console({"ETC", "VIEW", "GPS"}).find("[GPS] Print GpsInfo\r\n  GpsInfoTbl\r\n"), std::string::npos);
    EXPECT_NE(Console({"ETC", "VIEW", "MARK"}).find("[MARK] Print MarkingInfo\r\n"), std::string::npos);
    EXPECT_NE(Console({"ETC", "SET", "MARK", "APIDEBUG"}).find("ETC SET MARK APIDEBUG <api_name> [<INTEGER>]"),
              std::string::npos);
    EXPECT_NE(Console({"ETC", "SET", "GPS", "APIDEBUG", "NOSUCH"}).find("ETC SET GPS APIDEBUG <api_name>"), std::string::npos);
}

}  // namespace etc_mcmd_test
