// The feature core's frame, driven through the media core interface as the media server
// drives it: the API protocol with its ready flag, the callback registration, the
// component callback entry with its back-pressure, and the records of the reports.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "mpr/core/feature/fea_core.h"
#include "mpr/core/feature/fea_make_thumb.h"
#include "mpr/core/feature/fea_recovery.h"
#include "mpr/core/feature/fea_media_acsr.h"
#include "mpr/core/feature/fea_mem_info.h"
#include "mpr/core/feature/tests/fea_mmgr_double.h"
#include "fs/fsys/tests/fsys_fixture.h"
#include "mpr/core/feature/tests/fea_script_mmgr.h"
#include "mpr/memlib/mem_info.h"
#include "mpr/player/movie_player_if.h"
#include "mpr/player/tests/index_card.h"
#include "mpr/mprif/mpr_lib.h"
#include "mpr/mprif/mpr_if_object.h"
#include "mpr/if/dsc/fea_if.h"
#include "mpr/mprif/mprif_mcmd.h"
#include "mpr/recorder/avi_thm_info.h"
#include "mpr/recorder/recorder.h"
#include "mpr/mprif/tests/mprif_fixture.h"
#include "mpr/utils/mpr_util_lock.h"

namespace {

using mpriftest::EventLog;
using mpriftest::LogRecord;

// The application's callback: records, and holds the core's thread at the gate while a
// test has it closed.
struct FeaGate {
    static FeaGate& Get() {
        static FeaGate s_gate;
        return s_gate;
    }
    static UInt32 Callback(UInt32 tgtId, UInt32 id, void* data, UInt32 size, void* p_this) {
        EventLog::Callback(tgtId, id, data, size, p_this);
        if (Get().mb_closed) {
            Get().mb_closed = false;
            Get().m_entered.Set(1);
            Get().m_open.Wait(-1);
        }
        return 0;
    }
    // The gate as at the start: open, no passage pending (the release of a core that was
    // never held stays set and would let the next hold through).
    void Reset() {
        mb_closed = false;
        m_entered.Wait(0);
        m_open.Wait(0);
    }
    std::atomic<bool> mb_closed{false};
    MprUtil_Event m_entered;
    MprUtil_Event m_open;
};

class FeaFrame : public mpriftest::MprIfTest {
protected:
    void SetUp() override {
        mpriftest::MprIfTest::SetUp();
        FeaIf::mp_makeCore = nullptr;  // the camera's own core
    }
    // A case that failed while the core's thread was held lets it go, so the core can end.
    void TearDown() override {
        FeaGate::Get().m_open.Set(1);
        mpriftest::MprIfTest::TearDown();
        FeaGate::Get().Reset();
    }
    const char* MachineName() const override { return "feaframe"; }

    // The core reports straight to the gate (in place of the interface's entry), so the
    // records seen are the core's own.
    void CreateWithGate() {
        Create();
        ASSERT_EQ(Real().SetCallback(FeaGate::Callback, 7, &m_owner), 0u);
    }
    static FeaCore& Real() { return *FeaCore::GetInstance(); }
    // Waits until the core answered `count` times.
    static std::vector<mpriftest::Event> WaitEvents(size_t count) {
        std::vector<mpriftest::Event> events;
        for (int i = 0; i < 5000 && events.size() < count; ++i) {
            auto more = EventLog::Get().Take();
            events.insert(events.end(), more.begin(), more.end());
            if (events.size() < count) MprUtil_SleepMilli(1);
        }
        return events;
    }
    // Enters movie playback on the card manager `id` (attached to the core's accessor): the
    // enter's answer word, or 0xFFFFFFFF when no answer came.
    static UInt32 EnterMoviePb(UInt32 id) {
        if (MprMov_SetShareArea(sim::kMediaStreamAreaPhys, sim::kMediaStreamAreaSize) != 0) return 0xFFFFFFFF;
        EventLog::Get().Take();
        MPR::FeaCmdEnterMoviePb enter{id, 1, {0, 0, 0}};
        UInt32 result = 0;
        Real().SetApiParam(&enter, sizeof enter, &result);
        if (Real().PostApiCommand(MprId::kEnterMoviePb, &result, sizeof result) != 1) return 0xFFFFFFFF;
        auto entered = WaitEvents(1);
        if (entered.size() != 1 || entered[0].id != MprId::kEnterMoviePb) return 0xFFFFFFFF;
        return mpriftest::Word(entered[0], 0);
    }
    // Holds the core's thread in the application's callback of the next answer.
    void HoldCoreInNextAnswer() {
        FeaGate::Get().mb_closed = true;
        ASSERT_EQ(MprMov_ExitMovieRec(), 0u);
        ASSERT_EQ(FeaGate::Get().m_entered.Wait(5000), 1u);
    }
    static void ReleaseCore() { FeaGate::Get().m_open.Set(1); }
};

TEST_F(FeaFrame, ACommandBeforeTheCallbackIsRefusedWithItsRecord) {
    Create(false);
    UInt32 mark = LogMark();
    EXPECT_EQ(MprMov_RecStart(), 9u);
    EXPECT_TRUE(HasRecord(LogSince(mark), 243, 0x2008)) << "the API-error record of RecStart";
    EXPECT_EQ(Real().GetCurrentApiCommand(), 0x40000000u) << "nothing was posted";
}

TEST_F(FeaFrame, CallbackRegistrationWantsAFunctionAndTheIdleState) {
    Create();
    EXPECT_EQ(Real().SetCallback(nullptr, 0, nullptr), 5u);
    EXPECT_EQ(Real().SetMprIfCallback(nullptr, 0, nullptr), 5u);
    Real().ChangeState(MprFeaStat::kMRecStby);
    EXPECT_EQ(Real().SetCallback(FeaIf::MprIfCallbackPoint, 0, nullptr), 10u);
    EXPECT_EQ(Real().SetMprIfCallback(EventLog::Callback, 0, nullptr), 10u);
    Real().ChangeState(MprFeaStat::kIdle);
}

// While the core's thread has a command, the next is refused with 9 and never posted;
// once it is answered the core takes commands again.
TEST_F(FeaFrame, ASecondCommandBeforeTheAnswerIsRefused) {
    CreateWithGate();
    HoldCoreInNextAnswer();
    ASSERT_EQ(MprMov_RecStop(), 0u) << "the answer set the core ready before the callback";
    UInt32 mark = LogMark();
    EXPECT_EQ(MprMov_RecStart(), 9u);
    EXPECT_TRUE(HasRecord(LogSince(mark), 243, 0x2008));
    ReleaseCore();
    auto events = WaitEvents(2);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].id, 0x40000007u);
    EXPECT_EQ(mpriftest::Word(events[0], 0), 10u) << "ExitMovieRec while idle is a wrong call";
    EXPECT_EQ(events[1].id, 0x40000009u);
    EXPECT_EQ(mpriftest::Word(events[1], 0), 10u);
    EXPECT_TRUE(Real().IsApiReady());
}

// A command id without a handler is answered as a wrong call, so the core is ready again.
TEST_F(FeaFrame, ACommandWithoutHandlerIsAnsweredSoTheCoreStaysUsable) {
    Create();
    Real().SetCallback(EventLog::Callback, 7, nullptr);
    for (UInt32 cmd : {0x40000004u, 0x4000000du, 0x40000018u}) {
        ASSERT_EQ(Real().PostApiCommand(cmd, nullptr, 0), 1u);
        auto events = WaitEvents(1);
        ASSERT_EQ(events.size(), 1u) << std::hex << cmd;
        EXPECT_EQ(events[0].id, cmd);
        EXPECT_EQ(mpriftest::Word(events[0], 0), 10u);
        EXPECT_TRUE(Real().IsApiReady());
    }
}

// More than 30 queued component callbacks hold the caller 100 ms with a warning; one that
// still finds the queue full is dropped with a second warning.
TEST_F(FeaFrame, ComponentCallbacksAreHeldThenDroppedWhenTheQueueIsFull) {
    CreateWithGate();
    HoldCoreInNextAnswer();
    UInt32 word = 0;
    for (int i = 0; i < 31; ++i) {
        int64_t before = sys::monotonic_ns();
        FeaCoreBase::CallbackPoint(0x1070, 0x20600099, &word, sizeof word, &Real());
        ASSERT_LT(sys::monotonic_ns() - before, 50'000'000) << "callback " << i;
    }
    UInt32 mark = LogMark();
    int64_t before = sys::monotonic_ns();
    FeaCoreBase::CallbackPoint(0x1070, 0x20600099, &word, sizeof word, &Real());
    EXPECT_GE(sys::monotonic_ns() - before, 100'000'000) << "the 32nd caller waits";
    auto records = LogSince(mark);
    EXPECT_TRUE(HasRecord(records, 243, 0xA001));
    EXPECT_FALSE(HasRecord(records, 243, 0xA002)) << "after the pause it still fitted";
    EXPECT_EQ(Real().GetQueuedCount(), 32u);

    mark = LogMark();
    FeaCoreBase::CallbackPoint(0x1070, 0x20600099, &word, sizeof word, &Real());
    records = LogSince(mark);
    EXPECT_TRUE(HasRecord(records, 243, 0xA001));
    EXPECT_TRUE(HasRecord(records, 243, 0xA002));
    EXPECT_EQ(Real().GetQueuedCount(), 32u) << "the 33rd was dropped";
    ReleaseCore();
    for (int i = 0; i < 5000 && Real().GetQueuedCount() != 0; ++i) MprUtil_SleepMilli(1);
    EXPECT_EQ(Real().GetQueuedCount(), 0u);
}

// A command the full queue refuses is answered 9 to its caller, who would otherwise wait
// for an answer that never comes.
TEST_F(FeaFrame, ACommandTheFullQueueRefusesIsAnsweredNine) {
    CreateWithGate();
    HoldCoreInNextAnswer();
    UInt32 word = 0;
    for (int i = 0; i < 32; ++i) FeaCoreBase::CallbackPoint(0x1070, 0x20600099, &word, sizeof word, &Real());
    UInt32 mark = LogMark();
    EXPECT_EQ(MprMov_RecStop(), 9u);
    EXPECT_TRUE(HasRecord(LogSince(mark), 243, 0x2009));
    EXPECT_TRUE(Real().IsApiReady()) << "nothing is outstanding";
    ReleaseCore();
    for (int i = 0; i < 5000 && Real().GetQueuedCount() != 0; ++i) MprUtil_SleepMilli(1);
}

// Which reports write an event record, and with what.
TEST_F(FeaFrame, ReportsWriteTheirRecords) {
    Create();
    Real().SetCallback(EventLog::Callback, 7, nullptr);
    struct Row {
        UInt32 id;
        UInt32 words[2];
        UInt32 size;
        bool record;
        UInt32 value;
    };
    const Row rows[] = {
        {0x40008003, {0, 40}, 8, false, 0},       // format progress: frequent, no record
        {0x40008005, {3, 3}, 8, false, 0},        // recording time
        {0x40008007, {0x1234, 9}, 8, true, 0x1234},  // the first data word
        {0x40008008, {33, 0}, 4, true, 33},       // an error event: its code
        {0x40008009, {0, 0}, 0, true, 0},         // no data: 0
    };
    for (const Row& row : rows) {
        UInt32 words[2] = {row.words[0], row.words[1]};
        UInt32 mark = LogMark();
        Real().Callback(row.id, row.size != 0 ? words : nullptr, row.size);
        auto found = FindRecord(LogSince(mark), 243, 0x5000 | (row.id & 0xFF));
        EXPECT_EQ(found.has_value(), row.record) << std::hex << row.id;
        if (found && row.record) {
            EXPECT_EQ(found->d1, row.value) << std::hex << row.id;
        }
    }
    auto events = EventLog::Get().Take();
    EXPECT_EQ(events.size(), std::size(rows)) << "every report reaches the application";
}

}  // namespace

// ---- movie recording through the interface, on a manager and a recording media double ----

namespace {

// A recording media that answers at once as the recording sequencer does: enter 0, start
// 2, stop 3, exit 1, each with result 0; the stream-write completion is left to the test.
class AnsweringMedia : public RecMedia {
public:
    static std::string s_path;
    AnsweringMedia(Recorder* owner, FeaMMgr* mmgr) : RecMedia(owner, nullptr, mmgr) {}
    // A stand-in media takes the recorder's whole table.
    UInt32 SetBufferTable(const MemAreaInfo table[kAreas]) override {
        std::memcpy(m_areas, table, sizeof m_areas);
        return 1;
    }
    void SetRecParam(const MovieRecParam& param) override {
        RecMedia::SetRecParam(param);
        s_path = param.accessPath;
        s_param = param;
    }
    static MovieRecParam s_param;
    static UInt32 s_enters;        // the enters answered so far
    static UInt32 s_failingEnter;  // the one answered with a failure (0: none)

protected:
    void ProcCommand(UInt32 id, const void*, UInt32) override {
        UInt32 zero = 0;
        if (id == kCmdEnter) {
            UInt32 answer = ++s_enters == s_failingEnter ? 0x1C000035 : 0;
            mp_owner->NotifyCallback(0, &answer, 4);
        }
        if (id == kCmdRecStart) mp_owner->NotifyCallback(2, &zero, 4);
        if (id == kCmdRecStop) mp_owner->NotifyCallback(3, &zero, 4);
        if (id == kCmdExit) mp_owner->NotifyCallback(1, &zero, 4);
    }
    void ProcCallback(UInt32, UInt32, const void*, UInt32) override {}

public:
    // Four recorded thumbnails, the second larger than a slot of the core holds.
    UInt32 GetUnregisteredThmInfo(void* list, UInt32* count) override {
        static UInt8 s_bytes[4][12300];
        const UInt32 sizes[4] = {100, 12300, 200, 300};
        auto* entries = static_cast<AviThmInfo::Unregistered*>(list);
        for (UInt32 i = 0; i < 4; ++i) {
            std::memset(s_bytes[i], static_cast<int>(0xA0 + i), sizeof s_bytes[i]);
            entries[i] = {s_bytes[i], sizes[i]};
        }
        *count = 4;
        return 0;
    }
};
std::string AnsweringMedia::s_path;
MovieRecParam AnsweringMedia::s_param;
UInt32 AnsweringMedia::s_enters = 0;
UInt32 AnsweringMedia::s_failingEnter = 0;

RecMedia* make_answering_media(UInt32, Recorder* owner, FeaMMgr* mmgr) { return new AnsweringMedia(owner, mmgr); }

class FeaRecording : public FeaFrame {
protected:
    void SetUp() override {
        FeaFrame::SetUp();
        MovieRecorder::mp_makeMedia = make_answering_media;
        Create();
        m_mmgrId = NewCardManager();
        m_mmgr.recCodec = 3;
        m_mmgr.accessState = 0x8000;
        FeaMediaAcsr::AttachMMgr(m_mmgrId, &m_mmgr);
        EventLog::Get().Take();
        ASSERT_EQ(MprMov_SetShareArea(sim::kMediaStreamAreaPhys, sim::kMediaStreamAreaSize), 0u);
    }
    void TearDown() override {
        FeaMediaAcsr::AttachMMgr(m_mmgrId, nullptr);
        MovieRecorder::mp_makeMedia = nullptr;
        FeaFrame::TearDown();
    }
    const char* MachineName() const override { return "fearec"; }

    // The next report of the core (and the ones before it), by id.
    mpriftest::Event Next(UInt32 id) {
        for (int i = 0; i < 5000; ++i) {
            for (auto& event : EventLog::Get().Take()) m_seen.push_back(event);
            for (size_t k = 0; k < m_seen.size(); ++k) {
                if (m_seen[k].id == id) {
                    mpriftest::Event found = m_seen[k];
                    m_seen.erase(m_seen.begin(), m_seen.begin() + static_cast<long>(k) + 1);
                    return found;
                }
            }
            MprUtil_SleepMilli(1);
        }
        ADD_FAILURE() << "no report 0x" << std::hex << id;
        return {};
    }
    void Enter() {
        ASSERT_EQ(MprMov_EnterMovieRec(m_mmgrId), 0u);
        ASSERT_EQ(mpriftest::Word(Next(0x40000006), 0), 0u);
        ASSERT_EQ(Real().GetState(), 3u);
    }
    void StartRecording() {
        ASSERT_EQ(MprMov_SetRecAccessPath("vx:/MP_ROOT/101ANV01/MAH00001.MP4"), 0u);
        ASSERT_EQ(MprMov_RecStart(), 0u);
        ASSERT_EQ(mpriftest::Word(Next(0x40000008), 0), 0u);
        ASSERT_EQ(Real().GetState(), 4u);
    }
    static void Report(UInt32 id, UInt32 word) {
        UInt32 block[2] = {word, 0};
        FeaCoreBase::CallbackPoint(0x1010, id, block, sizeof block, &Real());
    }

    featest::CountingMMgr m_mmgr;
    UInt32 m_mmgrId = 0;
    std::vector<mpriftest::Event> m_seen;
};

TEST_F(FeaRecording, ARecordingRunsFromEnterToExit) {
    Enter();
    EXPECT_EQ(MprMov_SetRecQuality(0), 0u);
    StartRecording();
    EXPECT_EQ(AnsweringMedia::s_path, "\\MP_ROOT\\101ANV01\\MAH00001.MP4") << "relative to the manager's root";
    EXPECT_EQ(AnsweringMedia::s_param.audioType, 3u) << "AAC 2ch on an MP4 medium of codec 3";
    EXPECT_EQ(AnsweringMedia::s_param.subTitleEnable, 0u);
    EXPECT_EQ(AnsweringMedia::s_param.gpsRecord, 0u);
    EXPECT_EQ(Real().GetMRecCnt(), 1u);

    ASSERT_EQ(MprMov_RecStop(), 0u);
    EXPECT_EQ(mpriftest::Word(Next(0x40000009), 0), 0u);
    EXPECT_EQ(Real().GetState(), 3u);
    EXPECT_EQ(Real().GetMRecCnt(), 1u) << "counted until the stream is written";
    ASSERT_EQ(MprMov_ExitMovieRec(), 0u);
    EXPECT_EQ(mpriftest::Word(Next(0x40000007), 0), 10u) << "the stream is still being written";
    Report(6, 0);
    EXPECT_EQ(mpriftest::Word(Next(0x40008008), 0), 0u);
    ASSERT_EQ(MprMov_ExitMovieRec(), 0u);
    EXPECT_EQ(mpriftest::Word(Next(0x40000007), 0), 0u);
    EXPECT_EQ(Real().GetState(), 2u);
    EXPECT_EQ(Real().GetMovieRecorderIf(), nullptr) << "the recorder goes with the exit";
}

// An emergency on an AVCHD medium starts the recovery of the recording: the core leaves
// movie recording internally (the recorder goes), the medium is recovered, movie recording is
// entered again (a new recorder) and the interrupted recording is finished in recording
// standby. The internal requests are refused outside the recovery.
TEST_F(FeaRecording, AnAvchdEmergencyRecoversThroughAnInternalExitAndReEntry) {
    m_mmgr.recCodec = 0;
    EXPECT_EQ(Real().CallExitRecAtRecovery(), 0x30000006u);
    Enter();
    EXPECT_EQ(Real().GetInternalApiState(), 1u);
    EXPECT_EQ(Real().CallEnterRecAtRecovery(), 0x30000006u) << "not in a recovery";
    EXPECT_EQ(Real().CallExitRecAtRecovery(), 0x30000006u);
    const MovieRecorderIf* before = Real().GetMovieRecorderIf();
    ASSERT_NE(before, nullptr);
    Report(12, 0x1C000035);
    for (int i = 0; i < 5000 && !(Real().GetState() == 3 && Real().GetInternalApiState() == 3); ++i) MprUtil_SleepMilli(1);
    EXPECT_EQ(Real().GetState(), 3u) << "finished in recording standby";
    EXPECT_EQ(Real().GetInternalApiState(), 3u) << "entered again";
    UInt32 n = 0;
    const UInt32* visited = FeaRecovery::GetVisited(&n);
    EXPECT_EQ(std::vector<UInt32>(visited, visited + n), (std::vector<UInt32>{0, 3, 1, 5, 4, 6, 7}));
    EXPECT_NE(Real().GetMovieRecorderIf(), nullptr) << "a recorder again";
    ASSERT_EQ(MprMov_ExitMovieRec(), 0u);
    EXPECT_EQ(mpriftest::Word(Next(0x40000007), 0), 0u);
    EXPECT_EQ(Real().GetState(), 2u);
}

// A recovery whose re-entry fails ends in recording standby without a recorder; leaving
// movie recording then gives the stream memory back all the same.
TEST_F(FeaRecording, AFailedReEntryAfterARecoveryStillGivesTheStreamMemoryBackAtTheExit) {
    m_mmgr.recCodec = 0;
    AnsweringMedia::s_enters = 0;
    AnsweringMedia::s_failingEnter = 2;  // the recovery's re-entry
    Enter();
    Report(12, 0x1C000035);
    for (int i = 0; i < 5000 && !(Real().GetState() == 3 && Real().GetInternalApiState() == 3); ++i) MprUtil_SleepMilli(1);
    AnsweringMedia::s_failingEnter = 0;
    EXPECT_EQ(Real().GetState(), 3u);
    EXPECT_EQ(Real().GetMovieRecorderIf(), nullptr) << "the failed re-entry leaves no recorder";
    ASSERT_EQ(MprMov_ExitMovieRec(), 0u);
    EXPECT_EQ(mpriftest::Word(Next(0x40000007), 0), 0u);
    EXPECT_EQ(Real().GetState(), 2u);
    EXPECT_EQ(MemInfo::mp_streamAreaAddr, nullptr) << "the recording's stream memory is given back";
    Enter();  // and recording can be entered again
    ASSERT_EQ(MprMov_ExitMovieRec(), 0u);
    EXPECT_EQ(mpriftest::Word(Next(0x40000007), 0), 0u);
}

TEST_F(FeaRecording, AnEmergencyStopsTheRecordingAndTheStopStillAnswers) {
    Enter();
    StartRecording();
    Report(12, 0x1C000035);
    UInt32 code = mpriftest::Word(Next(0x40008004), 0);
    EXPECT_NE(code, 0u);
    EXPECT_EQ(mpriftest::Word(Next(0x40008008), 0), code) << "the counted recording ends with the same code";
    EXPECT_EQ(Real().GetState(), 3u);
    EXPECT_TRUE(Real().GetMRecErr());
    ASSERT_EQ(MprMov_RecStop(), 0u);
    EXPECT_EQ(mpriftest::Word(Next(0x40000009), 0), 0u) << "after an emergency the recorder is not asked";
    ASSERT_EQ(MprMov_ExitMovieRec(), 0u);
    EXPECT_EQ(mpriftest::Word(Next(0x40000007), 0), 0u);
}

// The client's cancel of a recording start reaches the recorder in recording standby, and
// the next start clears it, so an old cancel does not stop a later recording.
TEST_F(FeaRecording, ACancelOfTheStartReachesTheRecorderAndTheNextStartClearsIt) {
    EXPECT_EQ(MprMov_CancelRecStart(), 0u) << "outside movie recording there is nothing to cancel";
    Enter();
    ASSERT_NE(Real().GetMovieRecorderIf(), nullptr);
    const RecMedia* media = Real().GetMovieRecorderIf()->GetRecorder()->GetMedia();
    ASSERT_NE(media, nullptr);
    EXPECT_FALSE(media->GetCancelStartFlag());
    EXPECT_EQ(MprMov_CancelRecStart(), 0u);
    EXPECT_TRUE(media->GetCancelStartFlag()) << "the recorder was asked to cancel";
    StartRecording();
    EXPECT_FALSE(media->GetCancelStartFlag()) << "cleared before the start was posted";
    ASSERT_EQ(MprMov_RecStop(), 0u);
    EXPECT_EQ(mpriftest::Word(Next(0x40000009), 0), 0u);
    Report(6, 0);
    EXPECT_EQ(mpriftest::Word(Next(0x40008008), 0), 0u);
    ASSERT_EQ(MprMov_ExitMovieRec(), 0u);
    EXPECT_EQ(mpriftest::Word(Next(0x40000007), 0), 0u);
}

// An AVCHD emergency whose medium lists two contents needing a thumbnail: the core keeps one
// table record of the recording's thumbnails; the first content takes it, the second finds
// none left, and the recovery ends in recording standby without reading past the record.
TEST_F(FeaRecording, AnEmergencyRecoveryWithMoreContentsThanRecordsEndsInStandby) {
    featest::ScriptMMgr script;
    script.recCodec = 0;
    script.accessState = 0x8000;
    script.recovered = {{2, 3}, {2, 3}};
    FeaMediaAcsr::AttachMMgr(m_mmgrId, &script);
    Enter();
    Report(12, 0x1C000035);
    for (int i = 0; i < 5000 && !(Real().GetState() == 3 && Real().GetInternalApiState() == 3); ++i) MprUtil_SleepMilli(1);
    EXPECT_EQ(Real().GetState(), 3u);
    EXPECT_EQ(Real().GetInternalApiState(), 3u);
    EXPECT_EQ(script.recoveries, 1u);
    EXPECT_EQ(script.notified.back().first, 0x41008002u) << "the media side heard the end";
    ASSERT_EQ(MprMov_ExitMovieRec(), 0u);
    EXPECT_EQ(mpriftest::Word(Next(0x40000007), 0), 0u);
    FeaMediaAcsr::AttachMMgr(m_mmgrId, &m_mmgr);
}

// A medium that refuses movie writing.
class RefusingWriteMMgr : public featest::CountingMMgr {
public:
    MMgrGlobal::ErrCd EnterMovieWrite() override { return MMgrGlobal::ER_FAILED; }
};

// A refused enter gives the stream memory's set-up back: the area the application lends
// afterwards is the one the next recording lays out, not the one lent before.
TEST_F(FeaRecording, ARefusedEnterLeavesNoStaleStreamSetUp) {
    RefusingWriteMMgr refusing;
    refusing.recCodec = 3;
    FeaMediaAcsr::AttachMMgr(m_mmgrId, &refusing);
    ASSERT_EQ(MprMov_EnterMovieRec(m_mmgrId), 0u);
    EXPECT_EQ(mpriftest::Word(Next(0x40000006), 0), 10u);
    EXPECT_EQ(Real().GetState(), 2u);
    FeaMediaAcsr::AttachMMgr(m_mmgrId, &m_mmgr);
    ASSERT_EQ(MprMov_ClearShareArea(), 0u);
    const UInt32 moved = sim::kMediaStreamAreaPhys + 0x01000000;
    ASSERT_EQ(MprMov_SetShareArea(moved, sim::kMediaStreamAreaSize - 0x01000000), 0u);
    Enter();
    EXPECT_EQ(MemInfo::m_configured.physical, moved) << "the area lent now";
    ASSERT_EQ(MprMov_ExitMovieRec(), 0u);
    EXPECT_EQ(mpriftest::Word(Next(0x40000007), 0), 0u);
}

TEST_F(FeaRecording, SettersAndRatesFollowTheirTables) {
    EXPECT_EQ(Real().SetRecQuality(1), 10u) << "only in recording standby";
    Enter();
    EXPECT_EQ(Real().SetRecDefinition(6), 5u) << "1920x1080p cannot be set";
    EXPECT_EQ(Real().SetRecQuality(10), 5u);
    EXPECT_EQ(Real().SetRecDefinitionFlag(2), 5u) << "standard (0) or high definition (1)";
    EXPECT_EQ(Real().SetRecDefinitionFlag(0), 0u);
    EXPECT_EQ(Real().GetRecSettings().aspect, 0u);
    MprIfMcmd::mb_isRecParamDisableOn = true;
    EXPECT_EQ(Real().SetRecDefinitionFlag(1), 0u);
    EXPECT_EQ(Real().GetRecSettings().aspect, 0u) << "kept while the console holds the parameters";
    EXPECT_EQ(Real().SetRecAudioType(3), 0u);
    MprIfMcmd::mb_isRecParamDisableOn = false;
    EXPECT_EQ(Real().GetRecSettings().audioType, 6u) << "the value is kept";
    UInt32 rate = 7;
    EXPECT_EQ(Real().GetRecAverageRate(3, 5, 1, 6, &rate), 0u);
    EXPECT_EQ(rate, 12200000u);
    EXPECT_EQ(Real().GetRecAverageRate(4, 5, 0, 6, &rate), 5u);
    EXPECT_EQ(rate, 0u);
    UInt64 limit = 7;
    EXPECT_EQ(Real().GetRecLimitSize(4, 4, 1, 5, &limit), 0u);
    EXPECT_EQ(limit, 7591172u);
    EXPECT_EQ(Real().SetRecAccessPath(std::string(64, 'a').c_str()), 5u) << "longer than the path holds";
    EXPECT_EQ(Real().SetRecAccessPath(std::string(63, 'a').c_str()), 0u) << "the longest with its end";
    EXPECT_EQ(Real().SetRecAccessPath("vx:/MP_ROOT/101ANV01/MAH00001.MP4"), 0u);
    EXPECT_STREQ(Real().GetRecSettings().accessPath, "vx:/MP_ROOT/101ANV01/MAH00001.MP4");
}

}  // namespace

namespace {

// The core keeps three thumbnails of at most 12,283 bytes for the recovery: a larger one
// and a fourth are not copied.
TEST_F(FeaRecording, UnregisteredThumbnailsStayWithinTheirSlots) {
    m_mmgr.recCodec = 0;  // an AVCHD medium: its media lists the thumbnail ring
    Enter();
    auto info = std::make_unique<FeaCore::UnregisteredThumbInfo>();
    UInt32 count = 0;
    EXPECT_EQ(Real().GetUnregisteredThmInfo(nullptr, &count), 0x30000001u);
    ASSERT_EQ(Real().GetUnregisteredThmInfo(info.get(), &count), 0u);
    EXPECT_EQ(count, 2u) << "of the first three, the oversize one is left out";
    EXPECT_EQ(info->valid, 1u);
    EXPECT_EQ(info->entries[0].size, 100u);
    EXPECT_EQ(info->entries[0].data[99], 0xA0u);
    EXPECT_EQ(info->entries[1].size, 200u);
    EXPECT_EQ(info->entries[1].data[0], 0xA2u);
    EXPECT_EQ(info->entries[2].valid, 0u);
    EXPECT_EQ(info->mmgrId, m_mmgrId);
}

}  // namespace

namespace {

// Posts a play or seek of an MP4 movie as the interface does: the record in the parameter area.
void PostPlayMp4(bool withCtrl, bool seek, bool endStart) {
    MPR::FeaCmdPlayMp4Movie record{};
    record.pathValid = 1;
    std::strcpy(record.path, "/MP_ROOT/101ANV01/MAH00001.MP4");
    record.ctrlValid = withCtrl ? 1 : 0;
    record.ctrl.bIsEndStart = endStart ? 1 : 0;
    record.seek = seek ? 1 : 0;
    UInt32 result = 0;
    FeaCore::GetInstance()->SetApiParam(&record, sizeof record, &result);
    ASSERT_EQ(FeaCore::GetInstance()->PostApiCommand(MprId::kPlayMp4Movie, &result, sizeof result), 1u);
}

}  // namespace

// Outside movie playback the playback commands are answered at once: a wrong state 10, a
// missing control block 5, a seek under its own answer id; the core stays in idle.
TEST_F(FeaFrame, PlaybackCommandsOutsideMoviePlaybackAreAnsweredAtOnce) {
    Create();
    Real().SetCallback(EventLog::Callback, 7, nullptr);
    struct Case {
        UInt32 cmd;
        bool ctrl, seek, endStart;
        UInt32 answerId, code;
    };
    const Case cases[] = {
        {MprId::kExitMoviePb, false, false, false, MprId::kExitMoviePb, 10},
        {MprId::kPbStop, false, false, false, MprId::kPbStop, 10},
        {MprId::kChangePbSpeed, false, false, false, MprId::kChangePbSpeed, 10},
        {MprId::kPlayMp4Movie, true, true, false, MprId::kSeekPlayMp4Movie, 10},
        {MprId::kPlayMp4Movie, true, false, false, MprId::kPlayMp4Movie, 10},
        {MprId::kPlayMp4Movie, false, false, false, MprId::kPlayMp4Movie, 5},
        {MprId::kPlayMp4Movie, false, true, false, MprId::kSeekPlayMp4Movie, 5},
    };
    for (const Case& c : cases) {
        if (c.cmd == MprId::kPlayMp4Movie) {
            PostPlayMp4(c.ctrl, c.seek, c.endStart);
        } else {
            ASSERT_EQ(Real().PostApiCommand(c.cmd, nullptr, 0), 1u);
        }
        auto events = WaitEvents(1);
        ASSERT_EQ(events.size(), 1u) << std::hex << c.cmd;
        EXPECT_EQ(events[0].id, c.answerId) << std::hex << c.cmd;
        EXPECT_EQ(mpriftest::Word(events[0], 0), c.code) << std::hex << c.cmd;
        EXPECT_TRUE(Real().IsApiReady());
    }
    EXPECT_EQ(Real().GetState(), 2u);
    // The cancels and the cancel-flag clear do nothing without a player.
    EXPECT_EQ(Real().CancelPlayMp4Movie(false), 0u);
    EXPECT_EQ(Real().CancelChangePbSpeed(), 0u);
    Real().ClearPlayerCancelFlag();
    EXPECT_EQ(Real().GetMoviePlayerIf(), nullptr);
}

// The recording quality reported for a played MP4 stream, by coding, size and quality word.
TEST_F(FeaFrame, ThePlayedStreamsQualityFollowsTheTable) {
    Create();
    struct Row {
        UInt32 videoType, x, y, quality, expected;
    };
    const Row rows[] = {
        {0, 640, 480, 1, 0},    {0, 640, 480, 2, 255},   {0, 1280, 720, 1, 0},  {0, 1280, 720, 2, 1},
        {2, 640, 480, 1, 0},    {2, 640, 480, 2, 255},   {2, 1280, 720, 2, 255}, {2, 1440, 1080, 1, 0},
        {2, 1440, 1080, 2, 1},  {2, 1440, 1080, 3, 255}, {1, 640, 480, 1, 255}, {0, 0, 480, 1, 255},
        {2, 1920, 1080, 1, 255}, {0, 1440, 1080, 2, 255},
    };
    for (const Row& r : rows)
        EXPECT_EQ(Real().GetPbRecQuality(r.videoType, r.x, r.y, r.quality, 1), r.expected)
            << r.videoType << " " << r.x << "x" << r.y << " " << r.quality;
    // Without a playback medium the medium's codec cannot be read: 255.
    EXPECT_EQ(Real().GetPbRecQuality(2, 1440, 1080, 2, 0), 255u);
}

// A played stream's side events reach the client only when the medium plays AVCHD: an MP4
// medium's GPS, ARI and xvYCC reports are dropped. An AVCHD medium's pass, the GPS record as
// given and an invalid ARI record as 148 zero bytes.
TEST_F(FeaFrame, SideEventsOfAPlayedStreamReachTheClientOnlyForAvchd) {
    Create();
    Real().SetCallback(EventLog::Callback, 7, nullptr);
    featest::CountingMMgr mmgr;
    mmgr.pbCodec = 3;  // MP4
    const UInt32 id = NewCardManager();
    FeaMediaAcsr::AttachMMgr(id, &mmgr);
    ASSERT_EQ(EnterMoviePb(id), 0u);
    UInt8 gps[148];
    for (UInt32 i = 0; i < sizeof gps; ++i) gps[i] = static_cast<UInt8>(i + 1);
    UInt8 ari[148];
    std::memset(ari, 0x33, sizeof ari);
    ari[0] = 0;  // not valid
    UInt8 xvycc[11] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    for (UInt32 codec : {3u, 0u}) {  // MP4, then AVCHD
        mmgr.pbCodec = codec;
        FeaCoreBase::CallbackPoint(MoviePlayerIf::kUserValue, MoviePlayerIf::kEvtGpsDataUpdate, gps, sizeof gps,
                                   &Real());
        FeaCoreBase::CallbackPoint(MoviePlayerIf::kUserValue, MoviePlayerIf::kEvtMovieAriDataSet, ari, sizeof ari,
                                   &Real());
        FeaCoreBase::CallbackPoint(MoviePlayerIf::kUserValue, MoviePlayerIf::kEvtXvYccDataUpdate, xvycc,
                                   sizeof xvycc, &Real());
        // The core takes its messages in order: a change of speed, refused with no movie
        // playing, is answered after the three.
        ASSERT_EQ(Real().PostApiCommand(MprId::kChangePbSpeed, nullptr, 0), 1u);
        auto events = WaitEvents(codec == 0 ? 4 : 1);
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back().id, MprId::kChangePbSpeed) << codec;
        if (codec != 0) {
            EXPECT_EQ(events.size(), 1u) << "no side event for MP4";
            continue;
        }
        ASSERT_EQ(events.size(), 4u);
        EXPECT_EQ(events[0].id, MprId::kEvtGpsInfo);
        ASSERT_EQ(events[0].data.size(), 148u);
        EXPECT_EQ(std::memcmp(events[0].data.data(), gps, sizeof gps), 0);
        EXPECT_EQ(events[1].id, MprId::kEvtAriDataSet);
        EXPECT_EQ(events[1].data, std::vector<UInt8>(148, 0)) << "an invalid record is all zeros";
        EXPECT_EQ(events[2].id, MprId::kEvtXvyccInfo);
        EXPECT_EQ(events[2].data, std::vector<UInt8>(xvycc, xvycc + 11));
    }
    // A valid record reaches the client whole, to the last byte of the camera information.
    mmgr.pbCodec = 0;
    for (UInt32 i = 0; i < sizeof ari; ++i) ari[i] = static_cast<UInt8>(0x40 + i);
    ari[0] = 1;
    FeaCoreBase::CallbackPoint(MoviePlayerIf::kUserValue, MoviePlayerIf::kEvtMovieAriDataSet, ari, sizeof ari,
                               &Real());
    auto valid = WaitEvents(1);
    ASSERT_EQ(valid.size(), 1u);
    EXPECT_EQ(valid[0].id, MprId::kEvtAriDataSet);
    EXPECT_EQ(valid[0].data, std::vector<UInt8>(ari, ari + sizeof ari));
    mmgr.pbCodec = 3;
    ASSERT_EQ(Real().PostApiCommand(MprId::kExitMoviePb, nullptr, 0), 1u);
    auto left = WaitEvents(1);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].id, MprId::kExitMoviePb);
    EXPECT_EQ(mpriftest::Word(left[0], 0), 0u);
    FeaMediaAcsr::AttachMMgr(id, nullptr);
}

namespace {

// A medium that counts its movie-read brackets.
class ReadCountingMMgr : public featest::CountingMMgr {
public:
    UInt32 readsEntered = 0, readsLeft = 0;
    MMgrGlobal::ErrCd EnterMovieRead() override {
        ++readsEntered;
        return Count();
    }
    MMgrGlobal::ErrCd ExitMovieRead() override {
        ++readsLeft;
        return Count();
    }
};

}  // namespace

// A refused enter leaves nothing behind (here a playback codec the memory layout has no stream
// areas for): no player, the movie read left again, the stream area freed, so that the next
// enter is served as a first one.
TEST_F(FeaFrame, ARefusedPlaybackEnterReleasesThePlayerAndTheMovieRead) {
    Create();
    Real().SetCallback(EventLog::Callback, 7, nullptr);
    ReadCountingMMgr mmgr;
    mmgr.pbCodec = 2;
    const UInt32 id = NewCardManager();
    FeaMediaAcsr::AttachMMgr(id, &mmgr);
    const UInt32 refused = EnterMoviePb(id);
    EXPECT_NE(refused, 0u);
    EXPECT_NE(refused, 0xFFFFFFFFu) << "answered";
    EXPECT_EQ(Real().GetMoviePlayerIf(), nullptr);
    EXPECT_EQ(mmgr.readsEntered, 1u);
    EXPECT_EQ(mmgr.readsLeft, 1u);
    EXPECT_EQ(MemInfo::mp_streamAreaAddr, nullptr);
    EXPECT_EQ(Real().GetState(), 2u);

    mmgr.pbCodec = 3;
    ASSERT_EQ(EnterMoviePb(id), 0u);
    EXPECT_NE(Real().GetMoviePlayerIf(), nullptr);
    ASSERT_EQ(Real().PostApiCommand(MprId::kExitMoviePb, nullptr, 0), 1u);
    auto left = WaitEvents(1);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(mpriftest::Word(left[0], 0), 0u);
    EXPECT_EQ(mmgr.readsLeft, 2u);
    FeaMediaAcsr::AttachMMgr(id, nullptr);
}

namespace {

// A medium for the thumbnail maker: the contents it lists as needing a thumbnail, in order,
// and every registration it receives (entry and bytes).
class ThumbMMgr : public featest::CountingMMgr {
public:
    std::vector<MPR::EntryId> pending;
    size_t next = 0;
    struct Registered {
        MPR::EntryId entry;
        std::vector<UInt8> bytes;
    };
    std::vector<Registered> registered;
    dfs_If* dfsClient = nullptr;  // the medium's, when the case gives it
    hdAvcIfo_If* hdAvcIfo = nullptr;
    dfs_If* GetDfsClient() override { return dfsClient; }
    hdAvcIfo_If** GetHdAvcIfoRef() override { return hdAvcIfo != nullptr ? &hdAvcIfo : nullptr; }
    MMgrGlobal::ErrCd GetMMgrSubType(UInt32* out) override {
        *out = 2;  // AVCHD
        return 0;
    }
    MMgrGlobal::ErrCd GetNextRepairContent(UInt32, MPR::EntryId* out) override {
        if (next >= pending.size()) return MMgrGlobal::ER_NEXT_NOT_FOUND;
        *out = pending[next++];
        return 0;
    }
    MMgrGlobal::ErrCd RegisterThumbnail(const MPR::EntryId& entry, const void* data, UInt32 size) override {
        const UInt8* bytes = static_cast<const UInt8*>(data);
        registered.push_back({entry, std::vector<UInt8>(bytes, bytes + (data != nullptr ? size : 0))});
        return 0;
    }
};

// A card in the core's machine whose AVCHD database holds `contents` recorded chapters of one
// title of 720 x 480 pictures, handed to the manager as its medium's.
struct AvchdCard {
    template <class Manager>
    void Start(Manager* mmgr, UInt32 contents) {
        fsystest::fat_image("vx.img", 32, 64);
        fsystest::insert(sim::CardKind::Vx, "vx.img");
        ASSERT_NO_FATAL_FAILURE(fsystest::init_fsys());
        client = new dfs_If("/dev/vx", dfs::kVX, 100);
        ASSERT_EQ(client->Mount(dfs_If::kAnyBackEnd, nullptr), 0u);
        ASSERT_NO_FATAL_FAILURE(card.Start(client));
        const std::vector<indexcard::Bytes> pictures = indexcard::PicturesOf(card.dir, "testsrc2", "720x480");
        ASSERT_FALSE(pictures.empty());
        const indexcard::Content content = indexcard::StreamOf(pictures, false);
        for (UInt32 i = 0; i < contents; ++i) ASSERT_NO_FATAL_FAILURE(card.Record(content, false));
        ASSERT_NO_FATAL_FAILURE(card.SetTitlePictures(0, 1, 4));
        mmgr->dfsClient = client;
        mmgr->hdAvcIfo = card.database;
    }
    template <class Manager>
    void Stop(Manager* mmgr, bool failed) {
        mmgr->dfsClient = nullptr;
        mmgr->hdAvcIfo = nullptr;
        card.Stop(failed);
        delete client;
        client = nullptr;
    }
    indexcard::Card card;
    dfs_If* client = nullptr;
};

class FeaThumbnails : public FeaFrame {
protected:
    void SetUp() override {
        FeaFrame::SetUp();
        Create();
        m_mmgrId = NewCardManager();
        FeaMediaAcsr::AttachMMgr(m_mmgrId, &m_mmgr);
        ASSERT_EQ(MprMov_SetShareArea(sim::kMediaStreamAreaPhys, sim::kMediaStreamAreaSize), 0u);
        FeaMakeThumb::SetCallback(&FeaThumbnails::Done, 0, this);
        // The user of the maker holds the stream area; the maker lays its uses out in it.
        ASSERT_EQ(FeaMemInfo::AllocStreamForUse(4), 0u);
        ASSERT_NE(FeaMemInfo::GetMemoryInformation(m_mmgrId, 4, false), nullptr);
    }
    void TearDown() override {
        m_avchd.Stop(&m_mmgr, HasFailure());
        FeaMakeThumb::SetCallback(nullptr, 0, nullptr);
        FeaMakeThumb::Clear();
        FeaMemInfo::FreeStreamArea();
        FeaMediaAcsr::AttachMMgr(m_mmgrId, nullptr);
        FeaFrame::TearDown();
    }
    const char* MachineName() const override { return "feathumb"; }
    static UInt32 Done(UInt32, UInt32 id, void* data, UInt32 size, void* self) {
        auto* t = static_cast<FeaThumbnails*>(self);
        std::vector<UInt32> words(size / 4);
        if (!words.empty()) std::memcpy(words.data(), data, words.size() * 4);
        t->m_lock.lock();
        t->m_reports.push_back({id, words});
        t->m_lock.unlock();
        return 0;
    }
    FeaMakeThumbCtrl::StartParam Param(UInt32 contNum, const FeaMakeThumbCtrl::ThumbInfo* thumbs) const {
        FeaMakeThumbCtrl::StartParam p{};
        p.mmgrIdForMpb = m_mmgrId;
        p.mmgrIdForThumRec = m_mmgrId;
        p.contentType = FeaMakeThumbCtrl::kAvcHd;
        p.contNum = contNum;
        p.pThumbInfo = thumbs;
        p.factorOfMakeThum = 3;
        p.workAreaPhysAddr = kWorkArea;
        p.workAreaSize = FeaMakeThumbCtrl::kWorkAreaMin;
        p.bMemMapChange = true;
        return p;
    }
    // Starts the sequence and waits for its one report: {cmdId, code}.
    std::vector<UInt32> Run(const FeaMakeThumbCtrl::StartParam& p) {
        m_reports.clear();
        EXPECT_EQ(FeaMakeThumb::Start(p), 0u);
        FeaMakeThumb::StateControl(0, 0, nullptr, 0);
        for (int i = 0; i < 5000; ++i) {
            m_lock.lock();
            const bool done = !m_reports.empty();
            m_lock.unlock();
            if (done) break;
            MprUtil_SleepMilli(1);
        }
        m_lock.lock();
        std::vector<std::pair<UInt32, std::vector<UInt32>>> reports = m_reports;
        m_lock.unlock();
        if (reports.size() != 1) {
            ADD_FAILURE() << reports.size() << " reports";
            return {};
        }
        EXPECT_EQ(reports[0].first, FeaMakeThumbCtrl::kEvtDone);
        EXPECT_EQ(FeaMakeThumb::GetFactor(), 0u) << "the sequence's parameters are cleared at its end";
        return reports[0].second;
    }

    static constexpr UInt32 kWorkArea = 0x1E000000;  // outside the stream area
    ThumbMMgr m_mmgr;
    UInt32 m_mmgrId = 0;
    AvchdCard m_avchd;
    sys::Mutex m_lock;
    std::vector<std::pair<UInt32, std::vector<UInt32>>> m_reports;
};

}  // namespace

// The parameters are checked as they are stored: a work area of one 160 x 120 picture at
// least for an AVCHD picture to be played, none needed for supplied thumbnails.
TEST_F(FeaThumbnails, TheStartChecksTheWorkAreaUnlessThumbnailsAreSupplied) {
    FeaMakeThumbCtrl::StartParam p = Param(1, nullptr);
    p.workAreaSize = 38399;
    EXPECT_EQ(FeaMakeThumb::Start(p), 0x30000001u);
    p.workAreaSize = 38400;
    EXPECT_EQ(FeaMakeThumb::Start(p), 0u);
    p.workAreaPhysAddr = 0;
    EXPECT_EQ(FeaMakeThumb::Start(p), 0x30000001u);
    const FeaMakeThumbCtrl::ThumbInfo thumb = {"x", 1};
    p.pThumbInfo = &thumb;
    EXPECT_EQ(FeaMakeThumb::Start(p), 0u);
    p = Param(1, nullptr);
    p.contentType = FeaMakeThumbCtrl::kMp4;
    p.workAreaSize = 16;
    EXPECT_EQ(FeaMakeThumb::Start(p), 0u) << "only an AVCHD picture needs the whole area";
}

// Supplied thumbnails go to the listed contents in order; a medium that lists none ends the
// sequence at once with the manager's code under id 0xFFFF.
TEST_F(FeaThumbnails, SuppliedThumbnailsAreRegisteredInOrderAndAnEmptyListEndsAtOnce) {
    m_mmgr.pending = {{0, 1, 7}, {0, 1, 8}, {0, 1, 9}};
    const std::string first(100, 'a'), second(200, 'b');
    const FeaMakeThumbCtrl::ThumbInfo thumbs[2] = {{first.data(), 100}, {second.data(), 200}};
    const UInt32 mark = LogMark();
    EXPECT_EQ(Run(Param(2, thumbs)), (std::vector<UInt32>{0, 0}));
    EXPECT_TRUE(FindRecord(LogSince(mark), 243, 0x7060).has_value()) << "the recorder's completion is recorded";
    ASSERT_EQ(m_mmgr.registered.size(), 2u);
    EXPECT_EQ(m_mmgr.registered[0].entry.contentId, 7u);
    EXPECT_EQ(std::string(m_mmgr.registered[0].bytes.begin(), m_mmgr.registered[0].bytes.end()), first);
    EXPECT_EQ(m_mmgr.registered[1].entry.contentId, 8u);
    EXPECT_EQ(std::string(m_mmgr.registered[1].bytes.begin(), m_mmgr.registered[1].bytes.end()), second);
    EXPECT_EQ(Real().GetThumbnailRecorderIf(), nullptr) << "the recorder is released after each content";

    m_mmgr.pending.clear();
    m_mmgr.next = 0;
    m_mmgr.registered.clear();
    EXPECT_EQ(Run(Param(0, thumbs)), (std::vector<UInt32>{0xFFFF, 0x31000017}));
    EXPECT_TRUE(m_mmgr.registered.empty());

    // A given entry without a count is one content, not one made again and again.
    FeaMakeThumbCtrl::StartParam given = Param(0, thumbs);
    given.validEntryId = true;
    given.entryId = {0, 2, 42};
    EXPECT_EQ(Run(given), (std::vector<UInt32>{0, 0}));
    ASSERT_EQ(m_mmgr.registered.size(), 1u);
    EXPECT_EQ(m_mmgr.registered[0].entry.contentId, 42u);
}

// A thumbnail over 12,282 bytes is refused: the sequence ends with 0x30000003, or with the
// registration forced the content is registered without a thumbnail.
TEST_F(FeaThumbnails, AnOversizedThumbnailIsRefusedOrTheContentRegisteredWithoutOne) {
    const std::vector<UInt8> big(12283, 0x55);
    const FeaMakeThumbCtrl::ThumbInfo thumb = {big.data(), 12283};
    m_mmgr.pending = {{0, 1, 3}};
    EXPECT_EQ(Run(Param(1, &thumb)), (std::vector<UInt32>{0, 0x30000003}));
    EXPECT_TRUE(m_mmgr.registered.empty());
    m_mmgr.next = 0;
    FeaMakeThumbCtrl::StartParam forced = Param(1, &thumb);
    forced.bForceAviRegist = true;
    EXPECT_EQ(Run(forced), (std::vector<UInt32>{0, 0}));
    ASSERT_EQ(m_mmgr.registered.size(), 1u);
    EXPECT_EQ(m_mmgr.registered[0].entry.contentId, 3u);
    EXPECT_TRUE(m_mmgr.registered[0].bytes.empty());
}

// Without supplied thumbnails each AVCHD content's first picture is played by the index
// player into the work area, encoded as a 160 x 120 still and registered.
TEST_F(FeaThumbnails, AnAvchdContentsPictureIsPlayedEncodedAndRegistered) {
    // The contents recorded on the medium's card, read through its database.
    ASSERT_NO_FATAL_FAILURE(m_avchd.Start(&m_mmgr, 6));
    m_mmgr.pending = {{0, 1, 5}, {0, 1, 6}};
    const UInt32 mark = LogMark();
    EXPECT_EQ(Run(Param(0, nullptr)), (std::vector<UInt32>{0xFFFF, 0x31000017}));
    for (UInt32 item : {0x6060u, 0x6061u, 0x6062u})
        EXPECT_TRUE(FindRecord(LogSince(mark), 243, item).has_value()) << "the index player's report " << std::hex << item;
    ASSERT_EQ(m_mmgr.registered.size(), 2u);
    for (const auto& r : m_mmgr.registered) {
        ASSERT_GT(r.bytes.size(), 100u);
        EXPECT_LE(r.bytes.size(), 12282u);
        EXPECT_EQ(r.bytes[0], 0xFF);
        EXPECT_EQ(r.bytes[1], 0xD8) << "a JPEG";
    }
    EXPECT_EQ(Real().GetIndexPlayerIf(), nullptr) << "the index player is released after each content";
}

namespace {

class FeaRepairing : public FeaFrame {
protected:
    void SetUp() override {
        FeaFrame::SetUp();
        Create();
        m_mmgrId = NewCardManager();
        FeaMediaAcsr::AttachMMgr(m_mmgrId, &m_mmgr);
        ASSERT_EQ(MprMov_SetShareArea(sim::kMediaStreamAreaPhys, sim::kMediaStreamAreaSize), 0u);
        // The movies whose thumbnails the repair makes, recorded on the medium's card.
        ASSERT_NO_FATAL_FAILURE(m_avchd.Start(&m_mmgr, 8));
        EventLog::Get().Take();
    }
    void TearDown() override {
        m_avchd.Stop(&m_mmgr, HasFailure());
        FeaMediaAcsr::AttachMMgr(m_mmgrId, nullptr);
        FeaFrame::TearDown();
    }
    const char* MachineName() const override { return "fearepair"; }
    // The reports up to and with the next of the id: their ids and first two words.
    std::vector<std::vector<UInt32>> Until(UInt32 id) {
        std::vector<std::vector<UInt32>> seen;
        for (int i = 0; i < 10000; ++i) {
            for (auto& event : EventLog::Get().Take()) {
                seen.push_back({event.id, mpriftest::Word(event, 0), mpriftest::Word(event, 1)});
                if (event.id == id) return seen;
            }
            MprUtil_SleepMilli(1);
        }
        ADD_FAILURE() << "no report 0x" << std::hex << id;
        return seen;
    }
    UInt32 Answer(UInt32 id) {
        auto seen = Until(id);
        return seen.empty() ? 0xFFFFFFFF : seen.back()[1];
    }

    featest::ScriptMMgr m_mmgr{3};
    UInt32 m_mmgrId = 0;
    AvchdCard m_avchd;
};

}  // namespace

// The default repair of an AVCHD medium: the manager's two stages, three thumbnails made
// from the movies' pictures, the reconstruction; the progress climbs to 100 and the end
// gives the work area back.
TEST_F(FeaRepairing, ARepairNeedingThumbnailsReportsItsProgressAndRegistersThem) {
    ASSERT_EQ(MprMov_BeginAviRepair(m_mmgrId, 4), 0u);
    EXPECT_EQ(Answer(0x40000014), 0u);
    EXPECT_EQ(Real().GetState(), 11u);
    ASSERT_EQ(MprMov_RepairAvi(m_mmgrId, 4), 0u);
    std::vector<std::vector<UInt32>> progress;
    for (const auto& r : Until(0x40000016)) {
        if (r[0] == 0x40008013) progress.push_back({r[1], r[2]});
        if (r[0] == 0x40000016) { EXPECT_EQ(r[1], 0u); }
    }
    const std::vector<std::vector<UInt32>> expected = {{10, 4}, {55, 4}, {70, 4}, {85, 4}, {99, 4}, {100, 4}};
    EXPECT_EQ(progress, expected);
    ASSERT_EQ(m_mmgr.registered.size(), 3u);
    for (UInt32 i = 0; i < 3; ++i) {
        EXPECT_EQ(m_mmgr.registered[i].entry.contentId, i + 1);
        ASSERT_GT(m_mmgr.registered[i].bytes.size(), 2u);
        EXPECT_EQ(m_mmgr.registered[i].bytes[0], 0xFF);
        EXPECT_LT(m_mmgr.registered[i].bytes.size(), 12283u);
    }
    EXPECT_EQ(m_mmgr.reconstructed, 1u);
    ASSERT_EQ(MprMov_EndAviRepair(), 0u);
    EXPECT_EQ(Answer(0x40000015), 0u);
    EXPECT_EQ(Real().GetState(), 2u);
    EXPECT_EQ(MemInfo::mp_streamAreaAddr, nullptr) << "the work area goes with the end";
}

// The requests outside their state, a repair of another medium, and an AVCHD repair that
// needs no thumbnail: the reconstruction's result is the repair's.
TEST_F(FeaRepairing, RefusedStepsAndARepairWithoutThumbnailsAnswerTheirCodes) {
    ASSERT_EQ(MprMov_RepairAvi(m_mmgrId, 4), 0u);
    EXPECT_EQ(Answer(0x40000016), 10u);
    ASSERT_EQ(MprMov_EndAviRepair(), 0u);
    EXPECT_EQ(Answer(0x40000015), 10u);
    ASSERT_EQ(MprMov_BeginAviRepair(m_mmgrId, 4), 0u);
    EXPECT_EQ(Answer(0x40000014), 0u);
    ASSERT_EQ(MprMov_RepairAvi(m_mmgrId + 1, 4), 0u);
    EXPECT_EQ(Answer(0x40000016), 5u) << "another medium";
    EXPECT_EQ(m_mmgr.repaired, 0u);
    m_mmgr.repairAnswer = 0;
    m_mmgr.reconstructionAnswer = MMgrGlobal::ER_FAILED;
    ASSERT_EQ(MprMov_RepairAvi(m_mmgrId, 4), 0u);
    EXPECT_NE(Answer(0x40000016), 0u) << "the reconstruction's failure";
    EXPECT_EQ(m_mmgr.reconstructed, 1u);
    EXPECT_TRUE(m_mmgr.registered.empty());
    ASSERT_EQ(MprMov_EndAviRepair(), 0u);
    EXPECT_EQ(Answer(0x40000015), 0u);
}

// A cancel while the thumbnails are made ends the repair after the thumbnail in progress.
TEST_F(FeaRepairing, ACancelEndsTheRepairAfterTheCurrentThumbnail) {
    m_mmgr.onRegister = [](const featest::ScriptMMgr::Registered&) { Real().CancelRepairAvi(); };
    ASSERT_EQ(MprMov_BeginAviRepair(m_mmgrId, 4), 0u);
    EXPECT_EQ(Answer(0x40000014), 0u);
    ASSERT_EQ(MprMov_RepairAvi(m_mmgrId, 4), 0u);
    EXPECT_EQ(Answer(0x40000016), 11u);
    EXPECT_EQ(m_mmgr.registered.size(), 1u);
    EXPECT_EQ(m_mmgr.cancelled, 1u);
    m_mmgr.onRegister = nullptr;
    ASSERT_EQ(MprMov_EndAviRepair(), 0u);
    EXPECT_EQ(Answer(0x40000015), 0u);
}

// A begin the manager refuses leaves the core idle and gives the thumbnails' work area back:
// the next begin finds the stream area free, and its end gives it back as well.
TEST_F(FeaRepairing, ARefusedBeginGivesTheWorkAreaBack) {
    m_mmgr.beginAnswer = MMgrGlobal::ER_FAILED;
    ASSERT_EQ(MprMov_BeginAviRepair(m_mmgrId, 4), 0u);
    EXPECT_NE(Answer(0x40000014), 0u);
    EXPECT_EQ(Real().GetState(), 2u);
    EXPECT_EQ(MemInfo::mp_streamAreaAddr, nullptr);
    m_mmgr.beginAnswer = 0;
    ASSERT_EQ(MprMov_BeginAviRepair(m_mmgrId, 4), 0u);
    EXPECT_EQ(Answer(0x40000014), 0u) << "the area is free again";
    EXPECT_EQ(Real().GetState(), 11u);
    m_mmgr.endAnswer = MMgrGlobal::ER_FAILED;
    ASSERT_EQ(MprMov_EndAviRepair(), 0u);
    EXPECT_NE(Answer(0x40000015), 0u);
    EXPECT_EQ(Real().GetState(), 2u);
    EXPECT_EQ(MemInfo::mp_streamAreaAddr, nullptr);
}

// A manager that refuses the core's event route: the repair step is answered at once with
// the manager's code (its completion could never reach the core), and the work area goes.
TEST_F(FeaRepairing, ARefusedRouteAnswersTheRepairStepAtOnce) {
    m_mmgr.routeAnswer = MMgrGlobal::ER_CMD_CONFLICT;
    ASSERT_EQ(MprMov_BeginAviRepair(m_mmgrId, 4), 0u);
    EXPECT_EQ(Answer(0x40000014), MprIf::ConvertErrCd(MMgrGlobal::ER_CMD_CONFLICT));
    EXPECT_EQ(m_mmgr.begun, 0u) << "nothing was asked of the manager";
    EXPECT_EQ(Real().GetState(), 2u);
    EXPECT_EQ(MemInfo::mp_streamAreaAddr, nullptr);
    m_mmgr.routeAnswer = 0;
    ASSERT_EQ(MprMov_BeginAviRepair(m_mmgrId, 4), 0u);
    EXPECT_EQ(Answer(0x40000014), 0u) << "the core is ready and the area free again";
    ASSERT_EQ(MprMov_EndAviRepair(), 0u);
    EXPECT_EQ(Answer(0x40000015), 0u);
}

// A cancel stays set in the medium's manager; the next repair request clears the medium's
// cancel flags before it is posted, so that repair runs through.
TEST_F(FeaRepairing, ARepairAfterACancelledOneClearsTheMediumsCancelFirst) {
    m_mmgr.onRegister = [](const featest::ScriptMMgr::Registered&) { Real().CancelRepairAvi(); };
    ASSERT_EQ(MprMov_BeginAviRepair(m_mmgrId, 4), 0u);
    EXPECT_EQ(Answer(0x40000014), 0u);
    ASSERT_EQ(MprMov_RepairAvi(m_mmgrId, 4), 0u);
    EXPECT_EQ(Answer(0x40000016), 11u);
    m_mmgr.onRegister = nullptr;
    ASSERT_EQ(MprMov_RepairAvi(m_mmgrId, 4), 0u);
    EXPECT_EQ(Answer(0x40000016), 0u) << "the old cancel does not stop the new repair";
    EXPECT_EQ(m_mmgr.registered.size(), 3u) << "the remaining thumbnails are made";
    ASSERT_EQ(MprMov_EndAviRepair(), 0u);
    EXPECT_EQ(Answer(0x40000015), 0u);
}

// An M2PS repair takes the thumbnails' work area at its begin too (it used to be left
// without one, so its thumbnail start was refused with 5).
TEST_F(FeaRepairing, AnM2psRepairGetsTheThumbnailsWorkArea) {
    // The application's interface knows no M2PS repair: the core's requests directly.
    MPR::FeaCmdBeginAviRepair begin = {m_mmgrId, 5};
    UInt32 result = 0;
    Real().SetApiParam(&begin, sizeof begin, &result);
    ASSERT_EQ(Real().PostApiCommand(MprId::kBeginAviRepair, &result, sizeof result), 1u);
    EXPECT_EQ(Answer(0x40000014), 0u);
    EXPECT_NE(MemInfo::mp_streamAreaAddr, nullptr);
    MPR::FeaCmdRepairAvi repair = {m_mmgrId, 5, {0, 0}, {1, 2, 3, 4}};
    Real().SetApiParam(&repair, sizeof repair, &result);
    ASSERT_EQ(Real().PostApiCommand(MprId::kRepairAvi, &result, sizeof result), 1u);
    EXPECT_NE(Answer(0x40000016), 5u);
    EXPECT_EQ(std::vector<UInt8>(m_mmgr.lastUniqueId, m_mmgr.lastUniqueId + 4), (std::vector<UInt8>{1, 2, 3, 4}))
        << "the client's unique id goes with the request";
    ASSERT_EQ(MprMov_EndAviRepair(), 0u);
    EXPECT_EQ(Answer(0x40000015), 0u);
    EXPECT_EQ(MemInfo::mp_streamAreaAddr, nullptr);
}

namespace {

class FeaMediaOps : public FeaRepairing {
protected:
    const char* MachineName() const override { return "feamediaops"; }
    UInt32 Post(UInt32 cmd, const void* record, UInt32 size) {
        UInt32 result = 0;
        Real().SetApiParam(record, size, &result);
        EXPECT_EQ(Real().PostApiCommand(cmd, &result, sizeof result), 1u);
        return Answer(cmd);
    }
};

}  // namespace

// Format: the manager's progress as the core's event, the completion's answer; a manager that
// refuses the format leaves the core in idle with 10.
TEST_F(FeaMediaOps, AFormatReportsItsProgressAndAManagersRefusalLeavesIdle) {
    MPR::FeaCmdFormat format = {m_mmgrId, {'v', 'x', ':', 0}, {0, 0, 0, 0}};
    UInt32 result = 0;
    Real().SetApiParam(&format, sizeof format, &result);
    ASSERT_EQ(Real().PostApiCommand(MprId::kFormat, &result, sizeof result), 1u);
    auto seen = Until(MprId::kFormat);
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[seen.size() - 2], (std::vector<UInt32>{MprId::kEvtFormatProgress, 0, 50}));
    EXPECT_EQ(seen.back()[1], 0u);
    EXPECT_EQ(Real().GetState(), 2u);
    m_mmgr.formatAnswer = MMgrGlobal::ER_CMD_CONFLICT;
    EXPECT_EQ(Post(MprId::kFormat, &format, sizeof format), 10u);
    EXPECT_EQ(Real().GetState(), 2u);
    format.mmgrId = 0;
    EXPECT_EQ(Post(MprId::kFormat, &format, sizeof format), 5u);
}

// Protect and delete: the list is checked before the manager is asked; a cancelled delete
// answers 11; the stream area goes back after each.
TEST_F(FeaMediaOps, ProtectAndDeleteCheckTheirListsAndAnswerAtTheCompletion) {
    auto* protect = new MPR::FeaCmdProtect{};
    protect->mmgrId = m_mmgrId;
    protect->listValid = 1;
    protect->count = 101;
    protect->protect = 1;
    EXPECT_EQ(Post(MprId::kProtect, protect, sizeof *protect), 5u) << "more than 100 entries";
    protect->count = 2;
    protect->list[0] = {0, 1, 7};
    protect->list[1] = {1, 1, 8};
    EXPECT_EQ(Post(MprId::kProtect, protect, sizeof *protect), 5u) << "an entry of type 1";
    EXPECT_TRUE(m_mmgr.edited.empty());
    protect->list[1] = {0, 1, 8};
    EXPECT_EQ(Post(MprId::kProtect, protect, sizeof *protect), 0u);
    EXPECT_EQ(m_mmgr.edited.size(), 2u);
    EXPECT_EQ(Real().GetState(), 2u);
    EXPECT_EQ(MemInfo::mp_streamAreaAddr, nullptr);
    delete protect;

    auto* del = new MPR::FeaCmdDelete{};
    del->mmgrId = m_mmgrId;
    del->listValid = 1;
    del->count = 1;
    del->list[0] = {0, 1, 9};
    m_mmgr.editResult = MMgrGlobal::ER_CANCELED;
    auto seenDeleted = [&] {
        UInt32 r = 0;
        Real().SetApiParam(del, sizeof *del, &r);
        EXPECT_EQ(Real().PostApiCommand(MprId::kDelete, &r, sizeof r), 1u);
        return Until(MprId::kDelete);
    };
    auto seen = seenDeleted();
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[seen.size() - 2], (std::vector<UInt32>{MprId::kEvtContentDeleted, 0, 1}));
    EXPECT_EQ(seen.back()[1], 11u);
    EXPECT_EQ(Real().GetState(), 2u);
    delete del;
}

// A protect whose manager refuses the core's event route answers the manager's code, and
// gives the stream memory back.
TEST_F(FeaMediaOps, AProtectWhoseRouteIsRefusedAnswersTheManagersCode) {
    m_mmgr.routeAnswer = MMgrGlobal::ER_CMD_CONFLICT;
    auto* protect = new MPR::FeaCmdProtect{};
    protect->mmgrId = m_mmgrId;
    protect->listValid = 1;
    protect->count = 1;
    protect->list[0] = {0, 1, 7};
    protect->protect = 1;
    const UInt32 answer = Post(MprId::kProtect, protect, sizeof *protect);
    delete protect;
    EXPECT_EQ(answer, MprIf::ConvertErrCd(MMgrGlobal::ER_CMD_CONFLICT));
    EXPECT_NE(answer, 8u) << "not a failure of the core's own";
    EXPECT_TRUE(m_mmgr.edited.empty());
    EXPECT_EQ(Real().GetState(), 2u);
    EXPECT_EQ(MemInfo::mp_streamAreaAddr, nullptr);
}

// A delete that breaks off half-way recovers the medium before it is answered, and the
// medium's client hears the recovery's start and its end with the medium's result.
TEST_F(FeaMediaOps, ADeleteThatFailsRecoversTheMediumAndItsClientHearsIt) {
    m_mmgr.editResult = MMgrGlobal::ER_FAILED;
    auto* del = new MPR::FeaCmdDelete{};
    del->mmgrId = m_mmgrId;
    del->listValid = 1;
    del->count = 1;
    del->list[0] = {0, 1, 9};
    UInt32 r = 0;
    Real().SetApiParam(del, sizeof *del, &r);
    delete del;
    ASSERT_EQ(Real().PostApiCommand(MprId::kDelete, &r, sizeof r), 1u);
    std::vector<UInt32> ids;
    for (const auto& seen : Until(MprId::kDelete)) ids.push_back(seen[0]);
    const std::vector<UInt32> expected = {MprId::kEvtContentDeleted, 0x41008001, 0x41008002, MprId::kDelete};
    EXPECT_EQ(ids, expected);
    EXPECT_EQ(m_mmgr.recoveries, 1u);
    EXPECT_EQ(Real().GetState(), 2u);
}

// The manager reads a delete's entries on its own thread after it took the request: the
// core keeps them for it until the completion.
TEST_F(FeaMediaOps, TheEntriesOfADeleteOutliveTheRequest) {
    m_mmgr.deferEdit = true;
    auto* del = new MPR::FeaCmdDelete{};
    del->mmgrId = m_mmgrId;
    del->listValid = 1;
    del->count = 2;
    del->list[0] = {0, 1, 4};
    del->list[1] = {0, 1, 5};
    UInt32 r = 0;
    Real().SetApiParam(del, sizeof *del, &r);
    delete del;  // the caller's record goes as soon as it is posted
    ASSERT_EQ(Real().PostApiCommand(MprId::kDelete, &r, sizeof r), 1u);
    for (int i = 0; i < 5000 && m_mmgr.deferredIds == nullptr; ++i) MprUtil_SleepMilli(1);
    ASSERT_NE(m_mmgr.deferredIds, nullptr);
    // A report queued behind the command: once it is out, the core's thread is done with it.
    FeaCoreBase::CallbackPoint(0x1030, MoviePlayerIf::kEvtMovieDisplayed, nullptr, 0, &Real());
    Until(MprId::kEvtPbPresentationStart);
    m_mmgr.FinishDeferredDelete();
    EXPECT_EQ(Answer(MprId::kDelete), 0u);
    ASSERT_EQ(m_mmgr.edited.size(), 2u);
    EXPECT_EQ(m_mmgr.edited[0].contentId, 4u);
    EXPECT_EQ(m_mmgr.edited[1].contentId, 5u);
    EXPECT_EQ(Real().GetState(), 2u);
}

// The utilities: a wrong parameter 5; the erase of the partition (1) answers its check.
TEST_F(FeaMediaOps, TheUtilitiesCheckTheirParameter) {
    MPR::FeaCmdExecMprUtility utility = {1, 1, {0, 0, 0, 0}};
    EXPECT_EQ(Post(MprId::kExecMprUtility, &utility, sizeof utility), 5u) << "1 takes no parameter";
    utility = {0, 0, {0, 0, 0, 0}};
    EXPECT_EQ(Post(MprId::kExecMprUtility, &utility, sizeof utility), 5u) << "0 needs one";
    utility = {5, 0, {0, 0, 0, 0}};
    EXPECT_EQ(Post(MprId::kExecMprUtility, &utility, sizeof utility), 5u);
    utility = {1, 0, {0, 0, 0, 0}};
    EXPECT_EQ(Post(MprId::kExecMprUtility, &utility, sizeof utility), MprLib_CheckPartitionAllBlockErased());
    EXPECT_EQ(Real().GetState(), 2u);
}

namespace {

// The managers' control over several media: records the recovery mode and the remounts.
class RecoveryCtrl : public FeaMMgrCtrl {
public:
    UInt32 entered = 0, exited = 0, remounts = 0;
    MMgrGlobal::ErrCd Remount(UInt32 count, FeaMMgr**, RemountInfo* info) override {
        ++remounts;
        for (UInt32 i = 0; i < count; ++i) info[i].result = 0;
        return 0;
    }
    void EnterRecovery(UInt32, FeaMMgr**) override { ++entered; }
    void ExitRecovery(UInt32, FeaMMgr**) override { ++exited; }
};

class FeaRecoveries : public ::testing::Test {
protected:
    void SetUp() override {
        FeaMediaAcsr::AttachMMgr(kA, &m_a);
        FeaMediaAcsr::AttachMMgr(kB, &m_b);
        FeaMediaAcsr::AttachMMgrCtrl(&m_ctrl);
        FeaRecovery::SetCallback(&FeaRecoveries::Done, 0, this);
    }
    void TearDown() override {
        FeaRecovery::SetCallback(nullptr, 0, nullptr);
        FeaMediaAcsr::AttachMMgrCtrl(nullptr);
        FeaMediaAcsr::AttachMMgr(kA, nullptr);
        FeaMediaAcsr::AttachMMgr(kB, nullptr);
    }
    static UInt32 Done(UInt32, UInt32 id, void*, UInt32, void* self) {
        static_cast<FeaRecoveries*>(self)->m_done.push_back(id);
        return 0;
    }
    std::vector<UInt32> Visited() {
        UInt32 n = 0;
        const UInt32* v = FeaRecovery::GetVisited(&n);
        return std::vector<UInt32>(v, v + n);
    }
    static constexpr UInt32 kA = 0x00020001, kB = 0x00020002;
    FeaMediaAcsr m_acsr;
    featest::ScriptMMgr m_a, m_b;
    RecoveryCtrl m_ctrl;
    std::vector<UInt32> m_done;
};

}  // namespace

// An instant recovery takes each medium once and refuses a fifth; it reports to the media
// side, remounts a medium whose contents came back, and calls no one in the core.
TEST_F(FeaRecoveries, AnInstantRecoveryTakesEachMediumOnceAndRefusesAFifth) {
    const UInt32 five[5] = {1, 2, 3, 4, 5};
    EXPECT_EQ(FeaRecovery::ExecInstantRecovery(5, five), 0x30000001u);
    EXPECT_EQ(FeaRecovery::ExecInstantRecovery(0, five), 0x30000001u);
    m_a.recovered = {{2, 0}};
    const UInt32 twice[2] = {kA, kA};
    EXPECT_EQ(FeaRecovery::ExecInstantRecovery(2, twice), 0u);
    EXPECT_EQ(m_a.recoveries, 1u);
    EXPECT_EQ(FeaRecovery::GetCtrl().mediaCount, 1u);
    const std::vector<std::pair<UInt32, UInt32>> events = {{0x41008001, 0xFFFFFFFF}, {0x41008002, 0}};
    EXPECT_EQ(m_a.notified, events);
    EXPECT_EQ(m_ctrl.entered, 1u);
    EXPECT_EQ(m_ctrl.exited, 1u);
    EXPECT_EQ(m_ctrl.remounts, 1u);
    EXPECT_TRUE(m_done.empty()) << "an instant recovery reports nothing further";
}

// A recovery after recording that needs neither the exit and enter nor thumbnails runs
// straight through and tells the core; one whose manager needs a thumbnail without the
// recording's thumbnails marks the medium failed, forces a salvage and does not remount.
TEST_F(FeaRecoveries, ARecoveryAfterRecordingRunsThroughOrMarksAMediumNeedingAThumbnail) {
    const UInt32 ids[2] = {kA, kB};
    m_a.recovered = {{2, 2}};
    ASSERT_EQ(FeaRecovery::SetRecoveryCtrl(0, 1, ids, false, nullptr, 0, nullptr, false), 0u);
    FeaRecovery::RecoveryStateCtrl(0, nullptr, 0);
    EXPECT_EQ(Visited(), (std::vector<UInt32>{0, 1, 5, 4, 7}));
    EXPECT_EQ(m_done, std::vector<UInt32>{0x20800003});
    EXPECT_EQ(m_ctrl.remounts, 0u) << "nothing came back";

    m_done.clear();
    m_b.recovered = {{2, 3}};
    ASSERT_EQ(FeaRecovery::SetRecoveryCtrl(0, 2, ids, false, nullptr, 0, nullptr, false), 0u);
    FeaRecovery::RecoveryStateCtrl(0, nullptr, 0);
    EXPECT_EQ(Visited(), (std::vector<UInt32>{0, 1, 2, 4, 7}));
    EXPECT_EQ(FeaRecovery::GetCtrl().mediaResult[0], 0u);
    EXPECT_EQ(FeaRecovery::GetCtrl().mediaResult[1], 26u);
    EXPECT_TRUE(m_b.forcedSalvageReset);
    EXPECT_FALSE(m_a.forcedSalvageReset);
    EXPECT_EQ(m_b.notified.back(), (std::pair<UInt32, UInt32>{0x41008002, 26}));
    EXPECT_EQ(m_ctrl.remounts, 0u);
    EXPECT_EQ(m_done, std::vector<UInt32>{0x20800003});

    // One that needs the exit of movie recording without a core recovering ends as failed.
    m_done.clear();
    ASSERT_EQ(FeaRecovery::SetRecoveryCtrl(0, 1, ids, false, nullptr, 0, nullptr, true), 0u);
    FeaRecovery::RecoveryStateCtrl(0, nullptr, 0);
    EXPECT_EQ(FeaRecovery::GetCtrl().mediaResult[0], 26u);
    EXPECT_EQ(m_done, std::vector<UInt32>{0x20800003});
}

namespace {

class FeaSalvaging : public FeaMediaOps {
protected:
    const char* MachineName() const override { return "feasalvage"; }
};

}  // namespace

// A sound salvage answers 0 and tells the manager it succeeded; a restore whose salvage needs
// thumbnails makes them for every listed content.
TEST_F(FeaSalvaging, ASalvageOrRestoreAnswersWhatTheManagerFoundAndMakesMissingThumbnails) {
    const UInt32 id = m_mmgrId;
    m_mmgr.salvageResult = 0;
    EXPECT_EQ(Post(MprId::kSalvage, &id, sizeof id), 0u);
    EXPECT_EQ(m_mmgr.salvageResults, (std::vector<std::pair<UInt32, UInt32>>{{2, 1}}));
    EXPECT_EQ(Real().GetState(), 2u);
    EXPECT_EQ(MemInfo::mp_streamAreaAddr, nullptr);
    EXPECT_EQ(m_mmgr.begun, 0u);

    m_mmgr.salvageResult = MMgrGlobal::ER_NEED_THUMBNAIL;
    EXPECT_EQ(Post(MprId::kRestore, &id, sizeof id), 0u);
    EXPECT_EQ(m_mmgr.registered.size(), 3u) << "every listed content";
    EXPECT_EQ(m_mmgr.salvageResults.back(), (std::pair<UInt32, UInt32>{2, 1}));
    EXPECT_EQ(Real().GetState(), 2u);
}

// A salvage whose manager refuses the core's event route reports the manager's code, tells
// the manager it failed, and gives the stream memory back.
TEST_F(FeaSalvaging, ASalvageWhoseRouteIsRefusedReportsTheManagersCode) {
    const UInt32 id = m_mmgrId;
    m_mmgr.routeAnswer = MMgrGlobal::ER_CMD_CONFLICT;
    EXPECT_EQ(Post(MprId::kSalvage, &id, sizeof id), MprIf::ConvertErrCd(MMgrGlobal::ER_CMD_CONFLICT));
    EXPECT_EQ(m_mmgr.salvageResults.size(), 1u);
    EXPECT_EQ(m_mmgr.salvageResults.back().second, 0u);
    EXPECT_EQ(Real().GetState(), 2u);
    EXPECT_EQ(MemInfo::mp_streamAreaAddr, nullptr);
}

// A salvage that needs a repair runs begin, repair and end of the AVCHD type; a failing
// repair is still ended and its code reported, the manager told it failed; an event the
// salvage does not wait for ends it with 8.
TEST_F(FeaSalvaging, ARepairInsideASalvageIsAlwaysEndedAndItsFailureReported) {
    const UInt32 id = m_mmgrId;
    m_mmgr.salvageResult = MMgrGlobal::ER_NEED_REPAIR;
    m_mmgr.repairAnswer = 0;
    EXPECT_EQ(Post(MprId::kSalvage, &id, sizeof id), 0u);
    EXPECT_EQ(m_mmgr.lastRepairType, 4u);
    EXPECT_EQ(m_mmgr.begun, 1u);
    EXPECT_EQ(m_mmgr.repaired, 1u);
    EXPECT_EQ(m_mmgr.repairEnded, 1u);

    m_mmgr.repairAnswer = MMgrGlobal::ER_FAILED;
    const UInt32 failed = Post(MprId::kSalvage, &id, sizeof id);
    EXPECT_NE(failed, 0u) << "the repair's failure, not the end's success";
    EXPECT_EQ(m_mmgr.repairEnded, 2u) << "ended after the failure";
    EXPECT_EQ(m_mmgr.salvageResults.back(), (std::pair<UInt32, UInt32>{2, 0}));

    m_mmgr.salvageEvent = 0x2400f00c;  // an end-repair completion while the salvage is awaited
    EXPECT_EQ(Post(MprId::kSalvage, &id, sizeof id), 8u);
    EXPECT_EQ(Real().GetState(), 2u);
}
