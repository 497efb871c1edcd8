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
#include "mpr/etc/movie_play_ari_mgr.h"
#include "mpr/etc/movie_play_etc.h"
#include "mpr/etc/movie_play_rsm_mgr.h"
#include "mpr/etc/movie_rec_etc.h"
#include "platform/gps/gps.h"
#include "platform/sys/sys.h"

namespace etc_mcmd_test {

// Each word is passed as a pointer into its own string, so the by-value vector must stay alive and
// unresized until the command returns; taking a copy also lets the command have writable text. The
// call opens and closes a stdout capture of its own. gtest permits one such capture at a time, so
// a test must not call this between its own CaptureStdout and GetCapturedStdout.
std::string Console(std::vector<std::string> words) {
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    testing::internal::CaptureStdout();
    EtcMcmd::Etc(static_cast<long>(argv.size()), argv.data());
    return testing::internal::GetCapturedStdout();
}

// Reads the four bytes at offset 16, where the tests expect the latitude. The copy avoids casting
// a pointer into a byte array, which would break alignment and aliasing rules.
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
        // The recording side information was handed the encoder's pointer in Record(), so it goes
        // first and the encoder outlives it. In a test that never called Record() both pointers
        // are null and the deletes do nothing.
        delete mp_etc;
        delete mp_enc;
        EtcMcmd::ClearSample();
        // The console's DEBUG switches live in a static array and would carry over into the next
        // test. The filter flags are not reset here, so a test that changes them has to put them
        // back itself.
        for (UInt32& d : EtcMonLib::m_debugFlag) d = 0;
        gps_host_reset();
    }
    // A 50 Hz recording's side information with its encoder bound.
    void Record() {
        // The encoder has to exist before SetParam binds it. Call this at most once in a test: a
        // second call would overwrite both pointers and leak the first pair.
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
    // Ten seconds is a valid limit, but there is no recording to take it, so the command is
    // refused. The same words succeed once Record() has run.
    EXPECT_NE(Console({"ETC", "SET", "RECLIMIT", "0", "0", "10"}).find("Operation is not permitted now."), std::string::npos);
    EXPECT_NE(Console({"ETC", "SET", "GPS", "APIDEBUG", "CREATE"}).find("Operation is not permitted now."), std::string::npos);
    EXPECT_NE(Console({"ETC", "DEBUG", "GPS", "ON"}).find("ETC \"DEBUG\" \"ETCGPS\" ON"), std::string::npos);
    // DEBUG without a target lists the switches, so this also shows that the ON of the command
    // before was kept.
    EXPECT_NE(Console({"ETC", "DEBUG"}).find("  ETCGPS ON\r\n"), std::string::npos);
    EXPECT_NE(Console({"ETC", "DEBUG", "gps", "maybe"}).find(": Illegal argument(s)."), std::string::npos);
    const std::string all = Console({"ETC", "DEBUG", "ALLOFF"});
    EXPECT_NE(all.find("ETC \"DEBUG\" \"BASETC\" OFF"), std::string::npos) << all;
    EXPECT_EQ(EtcMonLib::m_debugFlag[11], 0u);
    EXPECT_NE(Console({"ETC", "SET", "NOTHING"}).find("RECLIMIT    GPS"), std::string::npos);
    EXPECT_NE(Console({"ETC", "SET", "GPS", "INTERVAL", "5"}).find("[GPS] Set GpsInfo Record Interval:5"), std::string::npos);
    EXPECT_EQ(EtcMcmd::GetGpsInfoRecordInterval(), 5u);
    // OFF is read back as an interval of 0. It also undoes the 5 set above, which is held in
    // static state rather than in the fixture.
    Console({"ETC", "SET", "GPS", "INTERVAL", "OFF"});
    EXPECT_EQ(EtcMcmd::GetGpsInfoRecordInterval(), 0u);
}

TEST_F(EtcConsole, TheRecordingLimitOfA50HzRecording) {
    Record();
    // The limit is given as hours, minutes and seconds but kept in frames, 25 to the second:
    // 0:00:10 becomes 10 * 25 = 250. The former value of 1171500 frames is 46860 seconds at the
    // same rate, or 13 hours and 1 minute.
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
    // An accepted PARAM command prints nothing, whereas a refused one answers with the help text,
    // so the empty string is the sign of success.
    EXPECT_EQ(Console({"ETC", "SET", "GPS", "SAMPLE", "PARAM", "3", "ADD", "100", "INTERVAL", "2"}), "");
    Console({"ETC", "SET", "GPS", "SAMPLE", "ON"});
    std::vector<UInt32> seen;
    for (int i = 0; i < 7; ++i) {
        // The structure is zeroed on each pass, so the movement seen can come only from the sample
        // and not from a value left in the caller's buffer.
        GPS_ST_RCV_ALL r{};
        EtcMcmd::OverwriteGpsInfo(&r);
        seen.push_back(Latitude(r));
        UInt16 year = 0;
        std::memcpy(&year, r.bytes + 174, 2);
        EXPECT_GE(year, 2000u) << "the clock's year";
    }
    // With INTERVAL 2, two overwrites pass unchanged and the third adds 100. Counting from one,
    // the steps fall on overwrites 3 and 6: 356255720 twice, 356255820 three times, then
    // 356255920.
    const std::vector<UInt32> expected = {356255720, 356255720, 356255820, 356255820, 356255820, 356255920, 356255920};
    EXPECT_EQ(seen, expected);
    // A recording's GPS reading is the sample's.
    Record();
    PubGps::GpsInfo info{};
    // This reading takes the sample too and so counts as the eighth overwrite. Adding or removing
    // a reading here would shift the step expected further down.
    mp_etc->GetAriMgr()->GetGpsInfo(&info);
    EXPECT_TRUE(info.bLatitudeValid);
    // A parameter without an increment is refused with the help (22 is SET only, 0 none).
    for (const char* n : {"0", "22", "99"}) {
        const std::string help = Console({"ETC", "SET", "GPS", "SAMPLE", "PARAM", n, "ADD", "1", "INTERVAL", "1"});
        EXPECT_NE(help.find("<param_no> : 1 - 21\r\n"), std::string::npos) << n << help;
        EXPECT_NE(help.find("  3: latitude    : long : INTEGER(ex.356255720)\r\n"), std::string::npos) << help;
    }
    // SET replaces the value but leaves the increment and its running count alone. The next
    // overwrite is the ninth, a multiple of three, so it gives 0x100 + 100 = 356 at once. The 0x
    // prefix shows that hexadecimal input is accepted.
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
    // Viewing the lists is allowed while the recording is bound; the refusals above concern
    // destroying them.
    EXPECT_NE(Console({"ETC", "VIEW", "GPS"}).find("[GPS] Print GpsInfo\r\n  GpsInfoTbl\r\n"), std::string::npos);
    EXPECT_NE(Console({"ETC", "VIEW", "MARK"}).find("[MARK] Print MarkingInfo\r\n"), std::string::npos);
    // A missing API name and an unknown one, as in the next check, both end in the usage text
    // rather than in the refusal message.
    EXPECT_NE(Console({"ETC", "SET", "MARK", "APIDEBUG"}).find("ETC SET MARK APIDEBUG <api_name> [<INTEGER>]"),
              std::string::npos);
    EXPECT_NE(Console({"ETC", "SET", "GPS", "APIDEBUG", "NOSUCH"}).find("ETC SET GPS APIDEBUG <api_name>"), std::string::npos);
}

// The search resumes one character after each match, so overlapping occurrences would be counted
// as well. The texts looked for here cannot overlap themselves.
size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The sub-managers' dumps follow the units handed to the decoder: the summary of each table,
// with T one row per entry, the current one blinking and every even one bold.
TEST_F(EtcConsole, TheDumpsOfThePlaybackManagersShowTheirTables) {
    for (const char* target : {"MPHMS", "MPRSM", "MPSEQ", "MPOTHERS", "MPARI", "MRHMS"}) {
        EXPECT_EQ(Console({"ETC", "VIEW", target}), "Operation is not permitted now.\r\n") << target;
    }
    // An unknown view target prints nothing at all, unlike a known one whose manager is absent,
    // which prints the refusal.
    EXPECT_EQ(Console({"ETC", "VIEW", "NOSUCH"}), "");
    MoviePlayEtc play(26);
    // The count of 2 gives a table of 4 slots, as the index number below shows. The three units
    // fill slots 0 to 2 and leave slot 3 unwritten, which the row dump relies on.
    play.SetParam(nullptr, nullptr, nullptr, 2);
    play.InitVpiSyncInfoTable(true);
    RsmInfo resume{};
    // The resume dump takes its type from byte 0, where 15 is shown as MP4, and its payload from
    // byte 4 on, so 0xAB followed by zeros prints as AB000000.
    resume.bytes[0] = 15;
    resume.bytes[4] = 0xAB;
    // State 1 is dumped as Valid and state 2 as Term, so the table holds two valid units followed
    // by a terminal one.
    for (UInt32 state : {1u, 1u, 2u}) {
        VpiSyncInfo u{};
        u.state = state;
        u.startField = 1;
        u.contentNumber = 7;
        u.horizontalSize = 1440;
        u.verticalSize = 1080;
        // The first two values are markers which the dump prints as UnKn and ALL; an ordinary
        // number such as 3 is printed as it is.
        u.entryId[0] = 0xFFFFFFFFu;
        u.entryId[1] = 0xFFFFFFFEu;
        u.entryId[2] = 3;
        u.resume = &resume;
        // Thirteen bytes are the twelve characters of the name and its terminating zero.
        std::memcpy(u.fileName, "MOV00001.MP4", 13);
        play.SetVpiSyncInfo(&u);
    }
    const std::string hms = Console({"ETC", "VIEW", "mphms"});
    EXPECT_EQ(hms.find("*** Movie Play HMS Information ***\r\n+ HMS\r\n"), 0u) << hms;
    EXPECT_NE(hms.find("+ V.PI Sync Info. Table\r\n  + Top Address   : 0x"), std::string::npos) << hms;
    EXPECT_NE(hms.find("  + Index Num.    : 4\r\n  + Current Index : 0\r\n"), std::string::npos) << hms;
    EXPECT_EQ(hms.find("\33["), std::string::npos) << "rows only with T";

    const std::string rows = Console({"ETC", "VIEW", "MPHMS", "T"});
    // Of the four rows, row 0 is the current one and blinks, row 2 is even and bold, and rows 1
    // and 3 are plain. Row 0 is even too but gets only the blinking, hence one of each.
    EXPECT_EQ(Count(rows, "\33[05m"), 1u) << rows;
    EXPECT_EQ(Count(rows, "\33[01m"), 1u) << "row 2 (row 0 is the current one)";
    EXPECT_NE(rows.find("\33[05m  [  0] Valid  "), std::string::npos) << rows;
    EXPECT_NE(rows.find("[  2] Term   "), std::string::npos) << rows;
    EXPECT_NE(rows.find("[  3] Undefined (00000000h)"), std::string::npos) << "a slot never written";

    const std::string seq = Console({"ETC", "VIEW", "MPSEQ", "T"});
    EXPECT_EQ(seq.find("*** Movie Play Sequence Event Information ***"), 0u) << seq;
    // All three units carry content number 7, but the terminal one is left out, so the count is 2
    // and not 3.
    EXPECT_EQ(Count(seq, "Seq. No.:7"), 2u) << "valid entries only" << seq;

    const std::string rsm = Console({"ETC", "VIEW", "MPRSM", "T"});
    EXPECT_NE(rsm.find("+ Resume Type   : MP4\r\n"), std::string::npos) << "the first unit became current" << rsm;
    EXPECT_NE(rsm.find("+ Payload       : AB000000"), std::string::npos) << rsm;
    EXPECT_NE(rsm.find("[  1] Valid   Field:1 MP4 : AB000000"), std::string::npos) << rsm;

    const std::string others = Console({"ETC", "VIEW", "MPOTHERS", "T"});
    EXPECT_EQ(others.find("*** Movie Play Others Information ***"), 0u) << others;
    EXPECT_NE(others.find(" 1440x1080 "), std::string::npos) << others;
    EXPECT_NE(others.find("UnKn/ALL /3"), std::string::npos) << others;
    EXPECT_NE(others.find("/MOV00001.MP4"), std::string::npos) << others;

    const std::string ari = Console({"ETC", "VIEW", "MPARI", "T"});
    EXPECT_EQ(ari.find("*** Movie Play Ari Information ***\r\n+ V.PI Sync Info. Table"), 0u) << ari;
    EXPECT_EQ(Count(ari, "Valid  "), 2u) << ari;

    Record();
    // Until the first UpdateRecTime there is no frame duration to show, so the rate is Unknown.
    EXPECT_NE(Console({"ETC", "VIEW", "MRHMS"}).find("  + Frame Rate    : Unknown\r\n"), std::string::npos);
    // 36000 ticks of the 90 kHz clock are 0.4 seconds. The rate is printed as 90000/3600, which is
    // 25 frames per second, so this entry is 10 frames long.
    mp_etc->UpdateRecTime(0, RecTime{0, 36000, 0});
    const std::string rec = Console({"ETC", "VIEW", "MRHMS"});
    EXPECT_NE(rec.find("*** Movie Rec HMS Information ***\r\n+ HMS\r\n  + Total         : 36000\r\n"
                       "  + Entry         : 36000 of 36000 ( @90kHz )\r\n  + Frame Rate    : 90000/3600\r\n"),
              std::string::npos)
        << rec;
}

// The managers' traces: their own events and each report to the owner under the EVENT
// filter; the GPS and mark lists as their callers get them under DEBUG and the switch.
TEST_F(EtcConsole, TheTracesOfTheRecordingManagers) {
    bool& event = EtcMonLib::m_filterFlag[EtcMonLib::kEvent];
    bool& debug = EtcMonLib::m_filterFlag[EtcMonLib::kDebug];
    const bool savedEvent = event, savedDebug = debug;
    // The filter must be on before Record(), because the Construct lines are printed while the
    // managers are being built.
    event = true;
    testing::internal::CaptureStdout();
    Record();
    // A limit of zero is already reached at frame 0, so the check that follows fires at once and
    // yields both the manager's own event and the report to its owner.
    mp_etc->GetSeqEvtMgr()->SetRecLimitTime(0, 0, 0);
    mp_etc->GetSeqEvtMgr()->CheckRecLimit(0);
    std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find("[MRETC ][Event] Construct\r\n"), std::string::npos) << said;
    EXPECT_NE(said.find("[ETCHMS][Event] Construct\r\n"), std::string::npos) << said;
    EXPECT_NE(said.find("[SEQEVT][Event] Recording Limit Time\r\n"), std::string::npos) << said;
    EXPECT_NE(said.find("[BASETC][Callback] 00000001h ("), std::string::npos) << said;
    // Turning the event filter off keeps these lines out of the second capture, which is about the
    // debug output.
    event = false;

    debug = true;
    // The switches are set between the two captures, since Console() needs the capture for itself.
    // Writing "Mark" in mixed case also shows that the target's case does not matter.
    Console({"ETC", "DEBUG", "GPS", "ON"});
    Console({"ETC", "DEBUG", "Mark", "ON"});
    testing::internal::CaptureStdout();
    mp_etc->GetAriMgr()->StartGpsInfoRecording();
    PubGps::GpsInfo reading{};
    reading.bTimeStampValid = true;
    reading.timeStamp[0] = {12, 1};
    mp_etc->GetAriMgr()->SetGpsInfo(reading, 90000);
    // A reading with no valid field is still recorded: it takes entry 1 in the list, with its time
    // and the words TimeStamp Invalid. The times 90000 and 180000 are one and two seconds at 90
    // kHz.
    mp_etc->GetAriMgr()->SetGpsInfo(PubGps::GpsInfo{}, 180000);
    PubGps::GpsInfoWithTime* list = nullptr;
    UInt32 count = 0;
    mp_etc->GetAriMgr()->FixAndGetGpsInfoList(&list, &count);
    mp_etc->GetOthersMgr()->StartMarkingInfoRecording();
    mp_etc->GetOthersMgr()->AddHighlightMark(PubMarking::MARKING_FACTOR_SYSTEM);
    PubMarking::MarkingInfo* marks = nullptr;
    mp_etc->GetOthersMgr()->FixAndGetMarkingInfoList(&marks, &count);
    PubGps::GpsInfo none{};
    EtcMonLib::PrintGpsInfo(none, 5);
    said = testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find("[ETCGPS][Debug] [GPS] Print PubGps::GpsInfoWithTime List\r\n"
                        "  CallApi:MovieRecAriMgr::FixAndGetGpsInfoList()\r\n"
                        "  0: Time=90000(@90KHZ) TimeStamp=12/1 0/0 0/0\r\n"
                        "  1: Time=180000(@90KHZ)   : TimeStamp Invalid\r\n"),
              std::string::npos)
        << said;
    // The match stops at "Time=" because the test does not set the mark's time itself.
    EXPECT_NE(said.find("[ETCMRK][Debug] [MARK] Print PubMarking::MarkingInfo List\r\n"
                        "  CallFunc:MovieRecOthersMgr::FixAndGetMarkingInfoList()\r\n  LostCount:0\r\n"
                        "  0: Factor[2.MARKING_FACTOR_SYSTEM] Time="),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("  : GpsInfo Time =5(@90KHZ)\r\n  : GpsInfo All Invalid.\r\n"), std::string::npos) << said;
    // TearDown does not touch the filter flags, so they are restored by hand. The checks above are
    // EXPECT rather than ASSERT, so a failed one still reaches these lines.
    debug = savedDebug;
    event = savedEvent;
}

// Stands in for the encoder's frame count. It is atomic because the test changes it while a
// running recording may be reading it from another thread.
std::atomic<UInt32> g_frames{0};
UInt32 frames_of(MovieEncoderIf*) { return g_frames.load(); }

// The recording's time code traces each step under the ETCHMS switch and prints each report
// under the HMS filter; a record interval set on the console is printed by the GPS lists
// that take it.
TEST_F(EtcConsole, TheTimeCodeOfARecordingTracesItsStepsAndReports) {
    bool& debug = EtcMonLib::m_filterFlag[EtcMonLib::kDebug];
    bool& hms = EtcMonLib::m_filterFlag[EtcMonLib::kHms];
    const bool savedDebug = debug, savedHms = hms;
    const MovieRecEtc::FrameCounterFn savedCounter = MovieRecEtc::mp_frameCounter;
    // The counter is a static hook, so it is replaced before the recording is built and put back
    // at the end; otherwise later tests would go on reading this count.
    MovieRecEtc::mp_frameCounter = &frames_of;
    g_frames = 0;
    debug = true;
    hms = true;
    Console({"ETC", "DEBUG", "HMS", "ON"});
    // The interval has to be set before Record(), since the GPS lists print it when they take it.
    Console({"ETC", "SET", "GPS", "INTERVAL", "5"});
    testing::internal::CaptureStdout();
    Record();
    mp_etc->UpdateRecTime(0, RecTime{0, 36000, 0});
    mp_etc->PostEvent(MovieRecEtc::EVENT_FACTOR_ENCODER_START_ACCEPTED);
    g_frames = 25;
    // Gives the time-out a chance to run and read the counter. The fixture uses virtual time, so
    // the 150 ms are not meant as real waiting.
    sys::sleep_ns(int64_t{150} * 1000 * 1000);
    std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find("[GPS] GpsInfo Record Interval:5\r\n"), std::string::npos) << said;
    EXPECT_NE(said.find("[ETCHMS][Debug] MovieRecHmsMgr::Set()\r\n[HMS] Total : 36000, Entry : 36000 of 36000 ( @90kHz ), "
                        "Framerate : 90000/3600 ( fps )\r\n"),
              std::string::npos)
        << said;
    // The 25 frames counted since the start last 25 * 3600 = 90000 ticks. Added to the 36000
    // already there, they bring both the total and the entry to 126000. The order of the lines is
    // checked too: time-out, its event, then the addition.
    EXPECT_NE(said.find("[ETCHMS][Debug] Time Out - Encoder Frame Counter : 25\r\n"
                        "[ETCHMS][Debug] MovieRecHmsMgr::EventProcessTimeOut()\r\n"
                        "[ETCHMS][Debug] MovieRecHmsMgr::Add()\r\n[HMS] Total : 126000, Entry : 126000"),
              std::string::npos)
        << said;
    Console({"ETC", "SET", "GPS", "INTERVAL", "OFF"});
    MovieRecEtc::mp_frameCounter = savedCounter;
    debug = savedDebug;
    hms = savedHms;
}

// Prints nothing, so the captured text holds the traces alone, and returns 0 whatever the event.
UInt32 quiet_callback(UInt32, UInt32, void*, UInt32, bool, void*) { return 0; }

// The playback side information names each operation asked of it under the MPETC switch,
// the callback's registration under BASETC; without the switches it says nothing.
TEST_F(EtcConsole, ThePlaybackSideInformationNamesItsOperations) {
    bool& debug = EtcMonLib::m_filterFlag[EtcMonLib::kDebug];
    const bool savedDebug = debug;
    debug = true;
    auto* play = new MoviePlayEtc(26);
    RsmInfo resume{};
    AriDataSet ari{};
    UInt32 h = 0, v = 0;
    testing::internal::CaptureStdout();
    // The debug filter is already on here but the MPETC switch is not, which shows that the filter
    // alone lets nothing through.
    play->GetResumeInfo(&resume);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "the switch is off";
    Console({"ETC", "DEBUG", "MPETC", "ON"});
    Console({"ETC", "DEBUG", "BASE", "ON"});
    testing::internal::CaptureStdout();
    EXPECT_EQ(play->SetCallback(8, &quiet_callback, nullptr), 0u);
    play->GetResumeInfo(&resume);
    play->SetResumeInfo(&resume);
    play->GetResolution(&h, &v);
    play->GetAspectRatio();
    play->IsDeleteProhibit();
    play->IsPhotoMoviePb();
    play->GetAriDataSet(&ari);
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find("[BASETC][Debug] SetCallback()\r\n"), std::string::npos) << said;
    for (const char* name : {"GetResumeInfo()", "SetResumeInfo()", "GetResolution()", "GetAspectRatio()",
                             "IsDeleteProhibit()", "IsPhotoMoviePb()", "GetAriDataSet()"}) {
        // The tag is padded to six characters, hence the space after MPETC. Each name is searched
        // for separately, so the order of the traces is not checked.
        EXPECT_NE(said.find(std::string("[MPETC ][Debug] ") + name + "\r\n"), std::string::npos) << name << "\n" << said;
    }
    delete play;
    debug = savedDebug;
}

}  // namespace etc_mcmd_test
