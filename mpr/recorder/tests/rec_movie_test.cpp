// The movie recording sequencer of the still camera from enter to exit, through the movie
// recorder's interface and thread, with filters that answer each command as the encoder,
// multiplexer and writer do and events put in as they would send them: starts refused and
// cancelled, the stops by themselves (media full, fast recording, file full), flushes,
// writer errors forcing the graph down, the recorded file's times, and deleting a recorder
// that still records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "mpr/codec/movie_encoder_if.h"
#include "mpr/etc/movie_rec_etc.h"
#include "mpr/core/feature/tests/fea_mmgr_double.h"
#include "mpr/filter/base_filter.h"
#include "mpr/filter/read/cache/stream_cache.h"
#include "mpr/memlib/mem_info.h"
#include "mpr/mprif/tests/mprif_fixture.h"
#include "mpr/recorder/mrec_flt_mgr.h"
#include "mpr/recorder/rec_movie_dsc/rec_movie_dsc.h"
#include "mpr/recorder/rec_log.h"
#include "mpr/recorder/rec_movie_thm.h"
#include "mpr/recorder/rec_thumbnail.h"
#include "mpr/recorder/recorder.h"
#include "mpr/utils/mon_ctrl.h"
#include "mpr/utils/mpr_log.h"
#include "mpr/utils/mpr_upcalls.h"
#include "mpr/utils/mpr_util_lock.h"

namespace rec_movie_test {

struct Heard {
    UInt32 event;
    std::vector<UInt8> data;
    UInt32 Word(size_t i = 0) const {
        UInt32 w = 0;
        if (data.size() >= (i + 1) * 4) std::memcpy(&w, data.data() + i * 4, 4);
        return w;
    }
};

// Everything the filters were told and the recorder said, in order.
class Journal {
public:
    static Journal& Get() {
        static Journal s_journal;
        return s_journal;
    }
    static UInt32 Callback(UInt32, UInt32 event, void* data, UInt32 size, void*) {
        Heard h{event, {}};
        if (data != nullptr) h.data.assign(static_cast<UInt8*>(data), static_cast<UInt8*>(data) + size);
        std::lock_guard<sys::Mutex> hold(Get().m_lock);
        Get().m_heard.push_back(h);
        return 0;
    }
    void Command(const std::string& line) {
        std::lock_guard<sys::Mutex> hold(m_lock);
        m_commands.push_back(line);
    }
    std::vector<Heard> WaitFor(size_t count) {
        for (int i = 0; i < 3000; ++i) {
            {
                std::lock_guard<sys::Mutex> hold(m_lock);
                if (m_heard.size() >= count) break;
            }
            MprUtil_SleepMilli(1);
        }
        std::lock_guard<sys::Mutex> hold(m_lock);
        std::vector<Heard> out;
        out.swap(m_heard);
        return out;
    }
    std::vector<std::string> Commands() {
        std::lock_guard<sys::Mutex> hold(m_lock);
        std::vector<std::string> out;
        out.swap(m_commands);
        return out;
    }
    void Clear() {
        std::lock_guard<sys::Mutex> hold(m_lock);
        m_heard.clear();
        m_commands.clear();
    }

private:
    sys::Mutex m_lock;
    std::vector<Heard> m_heard;
    std::vector<std::string> m_commands;
};

// A filter that answers each command with the event of the same id and the result the
// test set for it (0 unless set; no answer for kSilent).
class AnsweringFilter : public BaseFilter {
public:
    static constexpr UInt32 kSilent = 0xFFFFFFFFu;
    // Refused as the codec refuses a command: the refusal returned, no answer.
    static constexpr UInt32 kRefuse = 0xFFFFFFFEu;
    static constexpr UInt32 kRefusal = 0x1600EEF0u;
    AnsweringFilter(const char* name, UInt32 target, void* owner) : m_name(name) {
        SetCallback(target, &RecMovie::FilterCallback, owner);
    }
    UInt32 Control(UInt32 command) override {
        Journal::Get().Command(m_name + " " + std::to_string(command));
        UInt32 result = 0;
        auto it = m_results.find(command);
        if (it != m_results.end()) {
            result = it->second.front();
            if (it->second.size() > 1) it->second.erase(it->second.begin());
        }
        if (result == kRefuse) return kRefusal;
        if (result != kSilent) {
            UInt32 payload[2] = {result, m_second};
            Callback(command, payload, sizeof payload, false);
        }
        return 0;
    }
    // Answers in turn; the last one stays.
    void Answer(UInt32 command, std::vector<UInt32> results) { m_results[command] = std::move(results); }
    UInt32 m_second = 0;

private:
    std::string m_name;
    std::map<UInt32, std::vector<UInt32>> m_results;
};

struct Graph {
    AnsweringFilter* encoder = nullptr;
    AnsweringFilter* mux = nullptr;
    AnsweringFilter* writer = nullptr;
    std::vector<UInt32> fileInfoResults;  // GetRecFileInfo results in turn (then 0)
    std::map<UInt32, UInt32> encoderAnswers;  // what the next encoder made answers, by command
    UInt64 ticks = 0;
    bool withEtc = false;
    MovieRecEtc* etc = nullptr;
    static Graph& Get() {
        static Graph s_graph;
        return s_graph;
    }
};

class ScriptedFltMgr : public MRecFltMgr {
public:
    ScriptedFltMgr(FeaMMgr* mmgr, const MemAreaInfo* table, void* owner) : MRecFltMgr(mmgr, table, 0), mp_owner(owner) {}
    ~ScriptedFltMgr() override {
        delete mp_etc;
        delete mp_mux;
        delete mp_writer;
        Graph::Get().mux = Graph::Get().writer = nullptr;
        Graph::Get().etc = nullptr;
    }
    bool CreateFilters() override {
        Graph::Get().mux = new AnsweringFilter("mux", RecMovie::kTgtMux, mp_owner);
        Graph::Get().writer = new AnsweringFilter("writer", RecMovie::kTgtWriter, mp_owner);
        // The writer's end of each recording comes when the test sends it.
        Graph::Get().writer->Answer(RecMovie::CMD_READY, {0});
        mp_mux = Graph::Get().mux;
        mp_writer = Graph::Get().writer;
        if (Graph::Get().withEtc) {
            mp_etc = Graph::Get().etc = new MovieRecEtc(25);
            mp_etc->SetParam(nullptr, nullptr, nullptr, 1, 2, true, 0, false);
        }
        return true;
    }
    // As the AVCHD manager: a ring buffer of the movie with DCF thumbnail for each recording.
    void SetWriteAttribute() override {
        auto* thm = dynamic_cast<RecMovieThm*>(static_cast<Recorder*>(mp_owner)->GetMedia());
        if (thm != nullptr) thm->GetThmRing()->NextWriteSlot();
    }
    void SetEncParam() override {}
    UInt32 ClassifyError(UInt32) override { return 8; }
    // As the MP4 graph: its multiplexer's file-full code.
    UInt32 ConvertMuxError(UInt32 code) override { return code == 0x61000014 ? 0x1C000035 : 0x1C00000F; }
    UInt32 GetRecFileInfo(RecFileInfo* out) override {
        std::vector<UInt32>& r = Graph::Get().fileInfoResults;
        UInt32 code = 0;
        if (!r.empty()) {
            code = r.front();
            r.erase(r.begin());
        }
        if (code != 0) return code;
        *out = RecFileInfo{};
        out->creationTime[2] = 0xE9;  // year 2025
        out->creationTime[3] = 0x07;
        out->modificationTime[2] = 0xEA;
        out->modificationTime[3] = 0x07;
        out->durationTicks = Graph::Get().ticks;
        return 0;
    }

private:
    void* mp_owner;
};

// A camera media whose encoder and graph are the answering filters.
template <class Media>
class Scripted : public Media {
public:
    Scripted(Recorder* owner, FeaMMgr* mmgr) : Media(owner, mmgr) {}

protected:
    UInt32 CreateEncoder() override {
        Graph::Get().encoder = new AnsweringFilter("enc", RecMovie::kTgtEncoder, this->mp_owner);
        for (const auto& a : Graph::Get().encoderAnswers) Graph::Get().encoder->Answer(a.first, {a.second});
        this->mp_encoder = Graph::Get().encoder;
        return 0;
    }
    MRecFltMgr* CreateFilterMgr() override { return new ScriptedFltMgr(this->mp_mmgr, this->m_areas, this->mp_owner); }
};

// The still graph of the movie with DCF thumbnail as answering filters: the still encoder
// answers its initialisation (its encodes come when the test sends them), the still writer
// each command; the joint's hand-over and the picture's release are journalled. The
// writer's write puts a picture into the ring buffer of the recording, as the DCF side
// does.
struct StillGraph {
    AnsweringFilter* encoder = nullptr;
    AnsweringFilter* writer = nullptr;
    UInt32 targetResult = 0;  // what SetWriteTarget answers
    StillWriterFilter::WriteTarget target{};
    UInt32 pictures = 0;
    static StillGraph& Get() {
        static StillGraph s_graph;
        return s_graph;
    }
};

class ScriptedThm : public Scripted<RecMovieThm> {
public:
    ScriptedThm(Recorder* owner, FeaMMgr* mmgr) : Scripted<RecMovieThm>(owner, mmgr) {}

protected:
    bool CreateStillFilters() override {
        StillGraph& g = StillGraph::Get();
        g.encoder = new AnsweringFilter("stlenc", kTgtStillEncoder, mp_owner);
        g.writer = new AnsweringFilter("stlwriter", kTgtStillWriter, mp_owner);
        mp_stlEnc = g.encoder;
        mp_joint = new AnsweringFilter("joint", kTgtJoint, mp_owner);
        mp_stlWrite = g.writer;
        return true;
    }
    UInt32 SetStillWriteTarget(const StillWriterFilter::WriteTarget& target) override {
        StillGraph::Get().target = target;
        Journal::Get().Command("target");
        return StillGraph::Get().targetResult;
    }
    void ConnectJoint(bool connect) override {
        Journal::Get().Command(connect ? "joint connect" : "joint disconnect");
        if (connect) {
            // The write that follows finds the picture of the recording (1000 + n bytes behind
            // the block's length word).
            UInt32 size = 1004 + ++StillGraph::Get().pictures;
            std::memcpy(GetThmRing()->CurrentWriteBuffer(), &size, sizeof size);
        }
    }
    void ReleaseStill() override { Journal::Get().Command("release"); }
};

RecMedia* make_scripted(UInt32 type, Recorder* owner, FeaMMgr* mmgr) {
    if (type == 9) return new Scripted<RecMovieDsc>(owner, mmgr);
    if (type == 5) return new ScriptedThm(owner, mmgr);
    return nullptr;
}

std::vector<UInt32> events_of(const std::vector<Heard>& heard) {
    std::vector<UInt32> out;
    for (const Heard& h : heard) out.push_back(h.event);
    return out;
}

// The event log pointed at a table of the test's own while it lives. The table is static:
// a recorder thread may still write after the capture ends.
class LogCapture {
public:
    LogCapture() : m_saveInfo(log_template::m_pLogMngInfo), m_saveBuffer(log_template::m_pBuffer),
                   m_saveNum(log_template::m_tableNum), m_saveMask(log::m_mask) {
        s_info = LogMngInfo{};
        std::memset(s_records, 0, sizeof s_records);
        log_template::m_pLogMngInfo = &s_info;
        log_template::m_pBuffer = s_records;
        log_template::m_tableNum = kNum;
        log::m_mask = 255;
    }
    ~LogCapture() {
        log_template::m_pLogMngInfo = m_saveInfo;
        log_template::m_pBuffer = m_saveBuffer;
        log_template::m_tableNum = m_saveNum;
        log::m_mask = m_saveMask;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    // {sub, d1, d2, d3} of each record of the recording media (main id 33).
    std::vector<std::vector<UInt32>> Records() const {
        std::vector<std::vector<UInt32>> out;
        for (UInt32 i = 0; i < s_info.index && i < kNum; ++i) {
            const UInt8* r = s_records + i * 16;
            auto word = [r](int at) { return UInt32(r[at] | r[at + 1] << 8); };
            if (r[5] == RecLog::kMain) out.push_back({word(6), word(8), word(10), word(12)});
        }
        return out;
    }

private:
    static constexpr UInt32 kNum = 256;
    static LogMngInfo s_info;
    static UInt8 s_records[kNum * 16];
    LogMngInfo* m_saveInfo;
    UInt8* m_saveBuffer;
    UInt32 m_saveNum;
    UInt8 m_saveMask;
};
LogMngInfo LogCapture::s_info{};
UInt8 LogCapture::s_records[LogCapture::kNum * 16] = {};

class RecMovieTest : public mpriftest::MprIfTest {
protected:
    void SetUp() override {
        mpriftest::MprIfTest::SetUp();
        MovieRecorder::mp_makeMedia = make_scripted;
        Journal::Get().Clear();
        Graph::Get() = Graph{};
        StillGraph::Get() = StillGraph{};
        m_mmgr.recCodec = 3;
        m_if = new MovieRecorderIf();
        ASSERT_EQ(m_if->SetCallback(MovieRecorderIf::kUserValue, Journal::Callback, &Journal::Get()), 0u);
        ASSERT_EQ(m_if->SetMMgrInfo(&m_mmgr, 0), 0u);
        MovieRecRequest request{};
        request.quality = 0;
        request.audio = 6;
        request.definition = 3;
        ASSERT_EQ(m_if->SetMovieRecParam(&request), 0u);
    }
    void TearDown() override {
        delete m_if;
        MovieRecorder::mp_makeMedia = &RecMovieDsc::Make;
    }
    const char* MachineName() const override { return "recmovie"; }

    RecMovie* Media() const { return static_cast<RecMovie*>(m_if->GetRecorder()->GetMedia()); }
    void Inject(UInt32 target, UInt32 event, const void* data, UInt32 size) {
        BaseCc::CallbackFromFilter(target, event, data, size, false, m_if->GetRecorder());
    }
    void Inject(UInt32 target, UInt32 event, UInt32 word) { Inject(target, event, &word, sizeof word); }
    void Enter() {
        ASSERT_EQ(m_if->Enter(0), 0u);
        auto heard = Journal::Get().WaitFor(1);
        ASSERT_EQ(events_of(heard), std::vector<UInt32>{0});
        EXPECT_EQ(heard[0].Word(), 0u);
    }
    // A start that runs: callback 2 with 0.
    void Start() {
        ASSERT_EQ(m_if->RecStart(), 0u);
        auto heard = Journal::Get().WaitFor(1);
        ASSERT_EQ(events_of(heard), std::vector<UInt32>{2});
        ASSERT_EQ(heard[0].Word(), 0u);
    }

    featest::CountingMMgr m_mmgr;
    MovieRecorderIf* m_if = nullptr;
};

TEST_F(RecMovieTest, ARecordingFromEnterToExitDrivesTheGraphInOrder) {
    Enter();
    Start();
    EXPECT_EQ(Journal::Get().Commands(),
              (std::vector<std::string>{"enc 3", "writer 4097", "writer 4099", "enc 5", "mux 4"}));
    EXPECT_EQ(Media()->GetState(), RecMedia::STATE_REC_RUNNING);

    // The side information's time code goes up as the recording time.
    UInt32 hms[5] = {0, 250, 125, 3600, 90000};
    Inject(RecMovie::kTgtEtc, 0, hms, sizeof hms);
    auto heard = Journal::Get().WaitFor(1);
    ASSERT_EQ(events_of(heard), std::vector<UInt32>{7});
    EXPECT_EQ(heard[0].Word(0), 2500u);
    EXPECT_EQ(heard[0].Word(1), 250u);
    EXPECT_EQ(heard[0].Word(2), 125u);
    EXPECT_EQ(Media()->AddHighlightMark(0), 0x1C00001Au) << "no side-information manager in this graph";

    ASSERT_EQ(m_if->RecStop(), 0u);
    heard = Journal::Get().WaitFor(1);
    ASSERT_EQ(events_of(heard), std::vector<UInt32>{3});
    EXPECT_EQ(Journal::Get().Commands(), (std::vector<std::string>{"writer 4100", "mux 5", "enc 7"}));
    EXPECT_EQ(Media()->GetRecCount(), 1u);

    // The second recording starts before the first one's last unit is written.
    Graph::Get().ticks = 90;
    Start();
    EXPECT_EQ(Media()->GetRecCount(), 2u);
    ASSERT_EQ(m_if->RecStop(), 0u);
    ASSERT_EQ(events_of(Journal::Get().WaitFor(1)), std::vector<UInt32>{3});
    ASSERT_EQ(m_if->Exit(), 0u);
    heard = Journal::Get().WaitFor(1);
    ASSERT_EQ(events_of(heard), std::vector<UInt32>{1});
    EXPECT_EQ(heard[0].Word(), 0x1C000010u) << "recordings still being written";

    Graph::Get().ticks = 89;
    Inject(RecMovie::kTgtWriter, RecMovie::EVT_WRITE_END_LAST_RECORDING_UNIT, 0u);
    Inject(RecMovie::kTgtWriter, RecMovie::EVT_WRITE_END_LAST_RECORDING_UNIT, 0u);
    heard = Journal::Get().WaitFor(4);
    ASSERT_EQ(events_of(heard), (std::vector<UInt32>{13, 6, 13, 6}));
    RecMovieDsc::FileInfoReport r1, r2;
    ASSERT_EQ(heard[0].data.size(), sizeof r1);
    std::memcpy(&r1, heard[0].data.data(), sizeof r1);
    std::memcpy(&r2, heard[2].data.data(), sizeof r2);
    EXPECT_EQ(r1.creationTime[2], 0xE9) << "the writer's times, read before the second ready";
    EXPECT_EQ(r1.durationMs, 1u) << "90 ticks, kept when the second recording was readied";
    EXPECT_EQ(r2.durationMs, 0u) << "89 ticks are no whole millisecond";
    EXPECT_EQ(Media()->GetRecCount(), 0u);

    ASSERT_EQ(m_if->Exit(), 0u);
    ASSERT_EQ(events_of(Journal::Get().WaitFor(1)), std::vector<UInt32>{1});
    EXPECT_EQ(Journal::Get().Commands(), (std::vector<std::string>{"writer 4097", "writer 4099", "enc 5", "mux 4",
                                                                   "writer 4100", "mux 5", "enc 7", "enc 8"}));
}

TEST_F(RecMovieTest, ARefusedStartReadiesAgainAtTheEndOfTheLastUnitOrIsCancelled) {
    Enter();
    Start();
    ASSERT_EQ(m_if->RecStop(), 0u);
    ASSERT_EQ(events_of(Journal::Get().WaitFor(1)), std::vector<UInt32>{3});
    Graph::Get().writer->Answer(RecMovie::CMD_READY, {0x56000005, 0});
    ASSERT_EQ(m_if->RecStart(), 0u);
    MprUtil_SleepMilli(20);
    EXPECT_EQ(Media()->GetState(), RecMedia::STATE_REC_STANDBY) << "refused: waits for the last unit";
    Inject(RecMovie::kTgtWriter, RecMovie::EVT_WRITE_END_LAST_RECORDING_UNIT, 0u);
    auto heard = Journal::Get().WaitFor(3);
    ASSERT_EQ(events_of(heard), (std::vector<UInt32>{13, 6, 2}));
    EXPECT_EQ(heard[2].Word(), 0u) << "readied again and running";
    ASSERT_EQ(m_if->RecStop(), 0u);
    ASSERT_EQ(events_of(Journal::Get().WaitFor(1)), std::vector<UInt32>{3});

    Graph::Get().writer->Answer(RecMovie::CMD_READY, {0x56000005, 0});
    ASSERT_EQ(m_if->RecStart(), 0u);
    MprUtil_SleepMilli(20);
    ASSERT_EQ(m_if->CancelRecStart(), 0u);
    Inject(RecMovie::kTgtWriter, RecMovie::EVT_WRITE_END_LAST_RECORDING_UNIT, 0u);
    heard = Journal::Get().WaitFor(3);
    ASSERT_EQ(events_of(heard), (std::vector<UInt32>{13, 6, 2}));
    EXPECT_EQ(heard[2].Word(), 0x1C000004u);
    ASSERT_EQ(m_if->Exit(), 0u);
    heard = Journal::Get().WaitFor(1);
    ASSERT_EQ(events_of(heard), std::vector<UInt32>{1});
    EXPECT_EQ(heard[0].Word(), 0u);
}

// Each stop by itself reports its own cause, once: a media-full stop does not make the
// next fast-recording stop a media-full one.
TEST_F(RecMovieTest, StopsByThemselvesReportTheirOwnCause) {
    Enter();
    Start();
    UInt32 remain[20] = {};
    remain[19] = 5;
    Inject(RecMovie::kTgtWriter, RecMovie::EVT_REC_REMAIN, remain, sizeof remain);
    MprUtil_SleepMilli(20);
    EXPECT_EQ(Media()->GetState(), RecMedia::STATE_REC_RUNNING) << "word 19 alone keeps recording";
    remain[19] = 0;
    Inject(RecMovie::kTgtWriter, RecMovie::EVT_REC_REMAIN, remain, sizeof remain);
    auto heard = Journal::Get().WaitFor(1);
    ASSERT_EQ(events_of(heard), std::vector<UInt32>{5});
    EXPECT_EQ(heard[0].Word(), 0x1C000008u);
    Inject(RecMovie::kTgtWriter, RecMovie::EVT_WRITE_END_LAST_RECORDING_UNIT, 0u);
    ASSERT_EQ(events_of(Journal::Get().WaitFor(2)), (std::vector<UInt32>{13, 6}));

    Start();
    Inject(RecMovie::kTgtEncoder, MovieEncoderIf::CB_FAST_REC_COMPLETED, 0u);
    heard = Journal::Get().WaitFor(1);
    ASSERT_EQ(events_of(heard), std::vector<UInt32>{5});
    EXPECT_EQ(heard[0].Word(), 0u) << "fast recording complete, not media full";

    // A flush answered with "nothing to write" counts as done; one pending at an internal
    // stop is answered after callback 5.
    Start();
    Graph::Get().writer->Answer(RecMovie::CMD_NOTIFY_REC_REMAIN, {0x5600000C});
    ASSERT_EQ(m_if->FlushRecRemain(), 0u);
    heard = Journal::Get().WaitFor(1);
    ASSERT_EQ(events_of(heard), std::vector<UInt32>{4});
    EXPECT_EQ(heard[0].Word(), 0u);
    Graph::Get().writer->Answer(RecMovie::CMD_NOTIFY_REC_REMAIN, {AnsweringFilter::kSilent});
    ASSERT_EQ(m_if->FlushRecRemain(), 0u);
    MprUtil_SleepMilli(20);
    Inject(RecMovie::kTgtMux, RecMovie::kMuxError, 0x61000014u);  // the multiplexer's file full
    MprUtil_SleepMilli(20);
    EXPECT_EQ(Media()->GetState(), RecMedia::STATE_REC_RUNNING) << "a flush under way holds the decision";
    Inject(RecMovie::kTgtWriter, RecMovie::CMD_NOTIFY_REC_REMAIN, 0u);
    heard = Journal::Get().WaitFor(2);
    ASSERT_EQ(events_of(heard), (std::vector<UInt32>{4, 5}));
    EXPECT_EQ(heard[1].Word(), 0x1C000035u) << "file full once the flush is answered";
}

// A flush asked for while the recording stops by itself waits for the stop: callback 5
// with the stop's reason first, then callback 4.
TEST_F(RecMovieTest, AFlushAskedWhileStoppingByItselfIsAnsweredAfterTheReason) {
    Enter();
    Start();
    Graph::Get().writer->Answer(RecMovie::CMD_STOP, {AnsweringFilter::kSilent});
    UInt32 remain[20] = {};
    Inject(RecMovie::kTgtWriter, RecMovie::EVT_REC_REMAIN, remain, sizeof remain);  // media full
    for (int i = 0; i < 1000 && Media()->GetState() != RecMedia::STATE_WAIT_STOP_CB; ++i) MprUtil_SleepMilli(1);
    ASSERT_EQ(Media()->GetState(), RecMedia::STATE_WAIT_STOP_CB);
    ASSERT_EQ(m_if->FlushRecRemain(), 0u);
    MprUtil_SleepMilli(20);
    EXPECT_TRUE(Journal::Get().WaitFor(0).empty()) << "nothing before the writer stopped";
    Inject(RecMovie::kTgtWriter, RecMovie::CMD_STOP, 0u);
    auto heard = Journal::Get().WaitFor(2);
    ASSERT_EQ(events_of(heard), (std::vector<UInt32>{5, 4}));
    EXPECT_EQ(heard[0].Word(), 0x1C000008u);
    EXPECT_EQ(heard[1].Word(), 0u);
    EXPECT_EQ(Media()->GetState(), RecMedia::STATE_REC_STANDBY);
}

// The graph's side-information manager reports through the recorder's queue: the writer's
// recorded time comes up as the recording time, and a mark lands in its list.
TEST_F(RecMovieTest, TheSideInformationOfTheGraphReachesTheRecorder) {
    Graph::Get().withEtc = true;
    Enter();
    Start();
    MovieRecEtc* etc = Graph::Get().etc;
    ASSERT_NE(etc, nullptr);
    etc->UpdateRecTime(0, RecTime{0, 36000, 0});
    auto heard = Journal::Get().WaitFor(1);
    ASSERT_EQ(events_of(heard), std::vector<UInt32>{7});
    EXPECT_EQ(heard[0].Word(0), 2500u) << "25 frames a second";
    EXPECT_EQ(heard[0].Word(1), 10u);
    EXPECT_EQ(Media()->AddHighlightMark(0), 0x1C00001Au) << "no mark list before the encoder's start";
    etc->PostEvent(MovieRecEtc::EVENT_FACTOR_ENCODER_START_COMPLETED);
    heard = Journal::Get().WaitFor(1);
    ASSERT_EQ(events_of(heard), std::vector<UInt32>{8}) << "the ARI information went up";
    EXPECT_EQ(Media()->AddHighlightMark(0), 0u);
    EXPECT_EQ(Media()->AddHighlightMark(7), 0x1C000001u);
    PubMarking::MarkingInfo* list = nullptr;
    UInt32 count = 0;
    etc->FixAndGetMarkingInfoList(&list, &count);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(list[0].factor, PubMarking::MARKING_FACTOR_SYSTEM);
    ASSERT_EQ(m_if->RecStop(), 0u);
    ASSERT_EQ(events_of(Journal::Get().WaitFor(1)), std::vector<UInt32>{3});
    EXPECT_EQ(Media()->AddHighlightMark(0), 0x1C000010u) << "not recording";
}

// The movie with DCF thumbnail: the recording limit stops it, each time with its own
// reason, and its multiplexer knows no file full.
TEST_F(RecMovieTest, TheRecordingLimitStopsAMovieWithThumbnail) {
    m_mmgr.recCodec = 0;  // AVCHD: the movie with DCF thumbnail
    Enter();
    ASSERT_NE(dynamic_cast<RecMovieThm*>(Media()), nullptr);
    EXPECT_EQ(Media()->GetDivideSize(), 0x80000000u) << "the stored divide size 0";
    AviThmInfo::Unregistered list[3];
    UInt32 count = 9;
    EXPECT_EQ(Media()->GetUnregisteredThmInfo(list, &count), 0x1C000010u) << "no thumbnail yet";
    Start();
    Inject(RecMovie::kTgtEtc, MovieRecEtc::MRETC_CB_REC_LIMIT_TIME, nullptr, 0);
    auto heard = Journal::Get().WaitFor(1);
    ASSERT_EQ(events_of(heard), std::vector<UInt32>{5});
    EXPECT_EQ(heard[0].Word(), 0x1C00000Eu);
    Inject(RecMovie::kTgtWriter, RecMovie::EVT_WRITE_END_LAST_RECORDING_UNIT, 0u);
    ASSERT_EQ(events_of(Journal::Get().WaitFor(1)), std::vector<UInt32>{6});

    Start();
    Inject(RecMovie::kTgtEncoder, MovieEncoderIf::CB_FAST_REC_COMPLETED, 0u);
    heard = Journal::Get().WaitFor(1);
    ASSERT_EQ(events_of(heard), std::vector<UInt32>{5});
    EXPECT_EQ(heard[0].Word(), 0u) << "the limit's cause was cleared when reported";
    Inject(RecMovie::kTgtWriter, RecMovie::EVT_WRITE_END_LAST_RECORDING_UNIT, 0u);
    ASSERT_EQ(events_of(Journal::Get().WaitFor(1)), std::vector<UInt32>{6});

    Start();
    Inject(RecMovie::kTgtMux, RecMovie::kMuxError, 0x61000014u);
    heard = Journal::Get().WaitFor(2);
    ASSERT_EQ(events_of(heard), (std::vector<UInt32>{5, 12})) << "the forced stop reports its internal stop first";
    EXPECT_EQ(heard[0].Word(), 0x1C00000Fu) << "no file full here: a multiplexer error";
    EXPECT_EQ(heard[1].Word(), 0x1C00000Fu);
}

// The movie with DCF thumbnail names more of its steps than the plain movie: the
// information event, the fast recording complete, a stop asked for while running, the
// writer's access and internal errors.
TEST_F(RecMovieTest, TheMovieWithThumbnailNamesMoreOfItsSteps) {
    auto printed_with = [this](const char* text) {
        std::string seen = Console();
        for (int i = 0; i < 200 && seen.find(text) == std::string::npos; ++i) {
            MprUtil_SleepMilli(5);
            seen += Console();
        }
        return seen;
    };
    for (const char* line : {"FLT REC MDBG ON", "FLT REC MERR ON", "FLT REC MEVT ON"}) Run(line);
    m_mmgr.recCodec = 0;
    Enter();
    Start();
    Console();
    Inject(RecMovie::kTgtEtc, MovieRecEtc::MRETC_CB_SET_ARI_MNFI, nullptr, 0);
    ASSERT_EQ(events_of(Journal::Get().WaitFor(1)), std::vector<UInt32>{8});
    std::string seen = printed_with("MNFI");
    EXPECT_NE(seen.find("[MRec] MovieRecEtc::Set ARI MNFI\r\n"), std::string::npos) << seen;
    Inject(RecMovie::kTgtEncoder, MovieEncoderIf::CB_FAST_REC_COMPLETED, 0u);
    ASSERT_EQ(events_of(Journal::Get().WaitFor(1)), std::vector<UInt32>{5});
    seen = printed_with("FastRec");
    EXPECT_NE(seen.find("[MRec] FastRec Complete from Encoder\r\n"), std::string::npos) << seen;
    Inject(RecMovie::kTgtWriter, RecMovie::EVT_WRITE_END_LAST_RECORDING_UNIT, 0u);
    ASSERT_EQ(events_of(Journal::Get().WaitFor(1)), std::vector<UInt32>{6});

    Start();
    Console();
    ASSERT_EQ(m_if->RecStop(), 0u);
    ASSERT_EQ(events_of(Journal::Get().WaitFor(1)), std::vector<UInt32>{3});
    seen = printed_with("RecStop");
    EXPECT_NE(seen.find("[MRec] ## Request RecStop on Running ##\r\n"), std::string::npos) << seen;
    Inject(RecMovie::kTgtWriter, RecMovie::EVT_WRITE_END_LAST_RECORDING_UNIT, 0u);
    ASSERT_EQ(events_of(Journal::Get().WaitFor(1)), std::vector<UInt32>{6});

    RecMovieThm thm(m_if->GetRecorder(), &m_mmgr);
    RecMovie movie(m_if->GetRecorder(), &m_mmgr);
    MonCtrl dbg("DBG", true);
    const MonCtrl* const channels[RecMedia::kChannels] = {nullptr, &dbg, nullptr, nullptr, nullptr};
    thm.SetMonCtrl(channels);
    movie.SetMonCtrl(channels);
    Console();
    EXPECT_EQ(thm.ClassifyWriterError(0x56000402), 6u);
    EXPECT_EQ(thm.ClassifyWriterError(0x56000502), 7u);
    EXPECT_EQ(movie.ClassifyWriterError(0x56000402), 6u);
    EXPECT_EQ(movie.ClassifyWriterError(0x56000502), 7u);
    seen = printed_with("ER_INTERNAL");
    EXPECT_NE(seen.find("[DBG] Access Error Detect! (ER_ACCESS)\r\n[DBG] Internal Error Detect! (ER_INTERNAL)\r\n"),
              std::string::npos)
        << seen;
    MprUtil_SleepMilli(20);
    seen += Console();
    EXPECT_EQ(seen.find("ER_ACCESS", seen.find("ER_INTERNAL")), std::string::npos) << "the plain movie names neither";
    const MonCtrl* const silent[RecMedia::kChannels] = {};
    thm.SetMonCtrl(silent);
    movie.SetMonCtrl(silent);
    for (const char* line : {"FLT REC MDBG OFF", "FLT REC MERR OFF", "FLT REC MEVT OFF"}) Run(line);
}

// The thumbnails waiting for their recording's registration are listed with an
// information record each of their buffer's first word and of their size.
TEST_F(RecMovieTest, TheUnregisteredThumbnailsAreListedAndRecorded) {
    m_mmgr.recCodec = 0;
    Enter();
    auto* media = dynamic_cast<RecMovieThm*>(Media());
    ASSERT_NE(media, nullptr);
    const UInt32 sizes[2] = {704, 0x20000};  // block lengths: 700 bytes of picture; past the buffer
    for (UInt32 size : sizes) {
        std::memcpy(media->GetThmRing()->NextWriteSlot(), &size, sizeof size);
        media->GetThmRing()->MarkWritten();
    }
    LogCapture capture;
    AviThmInfo::Unregistered list[3] = {};
    UInt32 count = 0;
    ASSERT_EQ(media->GetUnregisteredThmInfo(list, &count), 0u);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(list[0].size, 700u);
    EXPECT_EQ(list[1].size, AviThmInfo::kBufferSize - 4);
    const std::vector<std::vector<UInt32>> expected = {
        {0x550, 0, 0, 704}, {0x551, 0, 0, 700}, {0x550, 1, 2, 0}, {0x551, 1, 0, AviThmInfo::kBufferSize - 4}};
    EXPECT_EQ(capture.Records(), expected);
}

// The still path of the movie with DCF thumbnail: the still graph is made and initialised
// at the first start, before the writer is readied; after the writer's run the thumbnail
// the codec encodes is readied, written through the joint and stopped, the picture
// released and the recording's ring buffer marked; the thumbnails of two recordings whose
// end has not come are both listed, and the end of the older one registers its thumbnail.
TEST_F(RecMovieTest, EachRecordingsThumbnailIsWrittenIntoItsRingBufferAndKeptTillItsEnd) {
    m_mmgr.recCodec = 0;
    Enter();
    auto* media = dynamic_cast<RecMovieThm*>(Media());
    ASSERT_NE(media, nullptr);
    EXPECT_EQ(media->GetStillState(), RecMedia::STATE_IDLE);
    Journal::Get().Commands();
    Start();
    EXPECT_EQ(Journal::Get().Commands(),
              (std::vector<std::string>{"stlenc 3", "writer 4097", "writer 4099", "enc 5", "mux 4"}));
    EXPECT_EQ(media->GetStillState(), RecMedia::STATE_WAIT_THUMB_ENCODED_EVT);
    Inject(RecMovieThm::kTgtStillEncoder, RecMovieThm::kStlEncEncoded, 0u);
    for (int i = 0; i < 2000 && media->GetStillState() != RecMedia::STATE_REC_STANDBY; ++i) MprUtil_SleepMilli(1);
    EXPECT_EQ(Journal::Get().Commands(),
              (std::vector<std::string>{"target", "stlwriter 4", "joint connect", "stlwriter 5", "joint disconnect",
                                        "stlwriter 6", "release"}));
    const StillWriterFilter::WriteTarget& t = StillGraph::Get().target;
    EXPECT_EQ(t.imageType, StillWriterFilter::TYPE_NO_AREAS);
    EXPECT_EQ(t.writeParam2, 12288u);
    EXPECT_EQ(t.fileName, nullptr);
    ASSERT_EQ(m_if->RecStop(), 0u);
    ASSERT_EQ(events_of(Journal::Get().WaitFor(1)), std::vector<UInt32>{3});
    Journal::Get().Commands();

    Start();
    EXPECT_EQ(Journal::Get().Commands(), (std::vector<std::string>{"writer 4097", "writer 4099", "enc 5", "mux 4"}))
        << "the still graph is made once";
    Inject(RecMovieThm::kTgtStillEncoder, RecMovieThm::kStlEncEncoded, 0u);
    for (int i = 0; i < 2000 && media->GetStillState() != RecMedia::STATE_REC_STANDBY; ++i) MprUtil_SleepMilli(1);
    ASSERT_EQ(m_if->RecStop(), 0u);
    ASSERT_EQ(events_of(Journal::Get().WaitFor(1)), std::vector<UInt32>{3});
    AviThmInfo::Unregistered list[3] = {};
    UInt32 count = 0;
    ASSERT_EQ(media->GetUnregisteredThmInfo(list, &count), 0u);
    ASSERT_EQ(count, 2u) << "two recordings not yet registered";
    EXPECT_EQ(list[0].size, 1001u);
    EXPECT_EQ(list[1].size, 1002u);
    Inject(RecMovie::kTgtWriter, RecMovie::EVT_WRITE_END_LAST_RECORDING_UNIT, 0u);
    ASSERT_EQ(events_of(Journal::Get().WaitFor(1)), std::vector<UInt32>{6});
    ASSERT_EQ(media->GetUnregisteredThmInfo(list, &count), 0u);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(list[0].size, 1002u) << "the older one is registered";
}

// A stop waits while the thumbnail is with the still writer and is carried out once the
// writer's stop is answered; a thumbnail not yet encoded is given up instead, and its late
// picture goes back to the encoder. A failing still path leaves the movie running.
TEST_F(RecMovieTest, AStopWaitsForTheThumbnailBeingWrittenButNotForOneNotEncoded) {
    m_mmgr.recCodec = 0;
    Enter();
    auto* media = dynamic_cast<RecMovieThm*>(Media());
    Start();
    StillGraph::Get().writer->Answer(StillWriterFilter::CMD_WRITE, {AnsweringFilter::kSilent});
    Journal::Get().Commands();
    Inject(RecMovieThm::kTgtStillEncoder, RecMovieThm::kStlEncEncoded, 0u);
    for (int i = 0; i < 2000 && media->GetStillState() != RecMedia::STATE_WAIT_WRITE_CB; ++i) MprUtil_SleepMilli(1);
    ASSERT_EQ(m_if->RecStop(), 0u);
    MprUtil_SleepMilli(20);
    EXPECT_TRUE(Journal::Get().WaitFor(0).empty());
    EXPECT_EQ(Media()->GetState(), RecMedia::STATE_REC_RUNNING) << "the stop waits for the thumbnail";
    Inject(RecMovieThm::kTgtStillWriter, StillWriterFilter::CMD_WRITE, 0u);
    ASSERT_EQ(events_of(Journal::Get().WaitFor(1)), std::vector<UInt32>{3});
    EXPECT_EQ(media->GetStillState(), RecMedia::STATE_REC_STANDBY);
    Journal::Get().Commands();

    // Stopped before the codec encoded the thumbnail: no waiting.
    Start();
    ASSERT_EQ(m_if->RecStop(), 0u);
    ASSERT_EQ(events_of(Journal::Get().WaitFor(1)), std::vector<UInt32>{3});
    Journal::Get().Commands();
    Inject(RecMovieThm::kTgtStillEncoder, RecMovieThm::kStlEncEncoded, 0u);
    MprUtil_SleepMilli(20);
    EXPECT_EQ(Journal::Get().Commands(), std::vector<std::string>{"release"}) << "the late picture goes back";

    // A refused write target: the picture goes back, the movie records on.
    Start();
    StillGraph::Get().targetResult = 0x64810001;
    Journal::Get().Commands();
    Inject(RecMovieThm::kTgtStillEncoder, RecMovieThm::kStlEncEncoded, 0u);
    MprUtil_SleepMilli(20);
    EXPECT_EQ(Journal::Get().Commands(), (std::vector<std::string>{"target", "release"}));
    EXPECT_EQ(media->GetStillState(), RecMedia::STATE_REC_STANDBY);
    EXPECT_EQ(Media()->GetState(), RecMedia::STATE_REC_RUNNING);
    ASSERT_EQ(m_if->RecStop(), 0u);
    ASSERT_EQ(events_of(Journal::Get().WaitFor(1)), std::vector<UInt32>{3});
}

// The writer's end of the first recording, come while it still records or stops, is told
// (callback 6) only after the stop's callback; with two recordings out it is told at once.
// A start cancelled after a refused ready gives its ring buffer back.
TEST_F(RecMovieTest, TheEndOfAFirstRecordingIsToldAfterItsStop) {
    m_mmgr.recCodec = 0;
    Enter();
    auto* media = dynamic_cast<RecMovieThm*>(Media());
    Start();
    Inject(RecMovie::kTgtWriter, RecMovie::EVT_WRITE_END_LAST_RECORDING_UNIT, 0u);
    MprUtil_SleepMilli(20);
    EXPECT_TRUE(Journal::Get().WaitFor(0).empty()) << "held";
    EXPECT_TRUE(media->HoldsWriteEnd());
    ASSERT_EQ(m_if->RecStop(), 0u);
    ASSERT_EQ(events_of(Journal::Get().WaitFor(2)), (std::vector<UInt32>{3, 6}));
    EXPECT_EQ(Media()->GetRecCount(), 0u);

    // Held in the stop's wait too.
    Start();
    Graph::Get().writer->Answer(RecMovie::CMD_STOP, {AnsweringFilter::kSilent});
    ASSERT_EQ(m_if->RecStop(), 0u);
    for (int i = 0; i < 2000 && Media()->GetState() != RecMedia::STATE_WAIT_STOP_CB; ++i) MprUtil_SleepMilli(1);
    Inject(RecMovie::kTgtWriter, RecMovie::EVT_WRITE_END_LAST_RECORDING_UNIT, 0u);
    Inject(RecMovie::kTgtWriter, RecMovie::CMD_STOP, 0u);
    ASSERT_EQ(events_of(Journal::Get().WaitFor(2)), (std::vector<UInt32>{3, 6}));
    Graph::Get().writer->Answer(RecMovie::CMD_STOP, {0});

    // Two recordings out: the older one's end is told as it comes.
    Start();
    ASSERT_EQ(m_if->RecStop(), 0u);
    ASSERT_EQ(events_of(Journal::Get().WaitFor(1)), std::vector<UInt32>{3});
    Start();
    Inject(RecMovie::kTgtWriter, RecMovie::EVT_WRITE_END_LAST_RECORDING_UNIT, 0u);
    ASSERT_EQ(events_of(Journal::Get().WaitFor(1)), std::vector<UInt32>{6});
    ASSERT_EQ(m_if->RecStop(), 0u);
    ASSERT_EQ(events_of(Journal::Get().WaitFor(1)), std::vector<UInt32>{3});

    // Refused while the last one is written, then cancelled: its buffer is given back, so
    // the next recording takes the same one.
    const UInt8* before = media->GetThmRing()->CurrentWriteBuffer();
    Graph::Get().writer->Answer(RecMovie::CMD_READY, {0x56000005, 0});
    ASSERT_EQ(m_if->RecStart(), 0u);
    MprUtil_SleepMilli(20);
    EXPECT_NE(media->GetThmRing()->CurrentWriteBuffer(), before) << "reserved for the refused start";
    ASSERT_EQ(m_if->CancelRecStart(), 0u);
    Inject(RecMovie::kTgtWriter, RecMovie::EVT_WRITE_END_LAST_RECORDING_UNIT, 0u);
    auto heard = Journal::Get().WaitFor(2);
    ASSERT_EQ(events_of(heard), (std::vector<UInt32>{6, 2}));
    EXPECT_EQ(heard[1].Word(), 0x1C000004u);
    EXPECT_EQ(media->GetThmRing()->CurrentWriteBuffer(), before);
}

TEST_F(RecMovieTest, AWriterErrorForcesTheGraphDownAndOnlyExitLeadsOn) {
    Enter();
    Start();
    Journal::Get().Commands();
    Graph::Get().writer->m_second = 1;  // the file is still open after the forced stop
    Media()->InjectCallback(RecMovie::kTgtWriter, RecMovie::EVT_ERROR, 0x56000602);
    auto heard = Journal::Get().WaitFor(1);
    ASSERT_EQ(events_of(heard), std::vector<UInt32>{12});
    EXPECT_EQ(heard[0].Word(0), 0x1C00000Au);
    EXPECT_EQ(heard[0].data[4], 1u);
    EXPECT_EQ(Journal::Get().Commands(), (std::vector<std::string>{"enc 7", "mux 6", "writer 4101"}));
    EXPECT_EQ(Media()->GetState(), RecMedia::STATE_ERROR);
    ASSERT_EQ(m_if->RecStart(), 0u);
    heard = Journal::Get().WaitFor(1);
    ASSERT_EQ(events_of(heard), std::vector<UInt32>{2});
    EXPECT_EQ(heard[0].Word(), 0x1C000010u);
    ASSERT_EQ(m_if->Exit(), 0u);
    ASSERT_EQ(events_of(Journal::Get().WaitFor(1)), std::vector<UInt32>{1});
}

// A fault raised in a filter's place fails only a running recording, with its own code, as a
// filter's error does.
TEST_F(RecMovieTest, AForcedFaultFailsARunningRecordingWithItsCode) {
    Enter();
    Inject(RecMovie::kTgtFault, 0, 0x1C000035u);
    Start();
    Journal::Get().Commands();
    Graph::Get().writer->m_second = 0;
    Inject(RecMovie::kTgtFault, 0, 0x1C000035u);
    auto heard = Journal::Get().WaitFor(1);
    ASSERT_EQ(events_of(heard), std::vector<UInt32>{12}) << "the fault before the start was dropped";
    EXPECT_EQ(heard[0].Word(0), 0x1C000035u);
    EXPECT_EQ(heard[0].data[4], 0u) << "the file was closed by the forced stop";
    EXPECT_EQ(Journal::Get().Commands(), (std::vector<std::string>{"enc 7", "mux 6", "writer 4101"}));
    ASSERT_EQ(m_if->Exit(), 0u);
    ASSERT_EQ(events_of(Journal::Get().WaitFor(1)), std::vector<UInt32>{1});
}

TEST_F(RecMovieTest, AnEncoderHardwareErrorIsFatalAndItGetsNoFurtherCommand) {
    Enter();
    Start();
    Journal::Get().Commands();
    Inject(RecMovie::kTgtEncoder, MovieEncoderIf::IND_ENCODE_ERROR, MovieEncoderIf::ER_MOVIE_ENCODER_HW_ERROR);
    auto heard = Journal::Get().WaitFor(1);
    ASSERT_EQ(events_of(heard), std::vector<UInt32>{12});
    EXPECT_EQ(heard[0].Word(), 0x1C000007u);
    ASSERT_EQ(m_if->Exit(), 0u);
    ASSERT_EQ(events_of(Journal::Get().WaitFor(1)), std::vector<UInt32>{1});
    EXPECT_EQ(Journal::Get().Commands(), (std::vector<std::string>{"mux 6", "writer 4101"}));
}

// The codec refusing an encoder command gives no answer: the refusal stands for it, and no
// step waits for an answer that cannot come.
TEST_F(RecMovieTest, EncoderCommandsTheCodecRefusesAreTakenAsTheirFailedAnswers) {
    const UInt32 refuse = AnsweringFilter::kRefuse;
    Graph::Get().encoderAnswers = {{MovieEncoderIf::CMD_ENTER, refuse}};
    ASSERT_EQ(m_if->Enter(0), 0u);
    auto heard = Journal::Get().WaitFor(1);
    ASSERT_EQ(events_of(heard), std::vector<UInt32>{0});
    EXPECT_EQ(heard[0].Word(), 0x1C00001Au) << "the enter failed";
    EXPECT_EQ(Media()->GetState(), RecMedia::STATE_IDLE);
    delete m_if;
    m_if = nullptr;

    struct Case {
        UInt32 command;
        bool stop;  // refused at the stop, else at the run
    };
    for (const Case& c : {Case{MovieEncoderIf::CMD_RUN, false}, Case{MovieEncoderIf::CMD_STOP, true}}) {
        SCOPED_TRACE(c.command);
        Journal::Get().Clear();
        Graph::Get().encoderAnswers = {{c.command, refuse}};
        m_if = new MovieRecorderIf();
        ASSERT_EQ(m_if->SetCallback(MovieRecorderIf::kUserValue, Journal::Callback, &Journal::Get()), 0u);
        ASSERT_EQ(m_if->SetMMgrInfo(&m_mmgr, 0), 0u);
        MovieRecRequest request{};
        ASSERT_EQ(m_if->SetMovieRecParam(&request), 0u);
        Enter();
        if (c.stop) {
            Start();
            ASSERT_EQ(m_if->RecStop(), 0u);
        } else {
            ASSERT_EQ(m_if->RecStart(), 0u);
        }
        heard = Journal::Get().WaitFor(1);
        ASSERT_EQ(events_of(heard), std::vector<UInt32>{12}) << "the graph forced down";
        EXPECT_EQ(heard[0].Word(), 0x1C00000Fu);
        EXPECT_EQ(Media()->GetState(), RecMedia::STATE_ERROR);
        if (c.stop) {
            // The encoder's refused stop leaves it out of the forced stop.
            Graph::Get().encoder->Answer(MovieEncoderIf::CMD_EXIT, {refuse});
        }
        ASSERT_EQ(m_if->Exit(), 0u);
        heard = Journal::Get().WaitFor(1);
        ASSERT_EQ(events_of(heard), std::vector<UInt32>{1});
        EXPECT_EQ(heard[0].Word(), 0u);
        delete m_if;
        m_if = nullptr;
    }
    Graph::Get().encoderAnswers.clear();
}

TEST_F(RecMovieTest, DeletingARecorderThatStillRecordsEndsAtOnce) {
    Enter();
    Start();
    Journal::Get().Commands();
    delete m_if;
    m_if = nullptr;
    EXPECT_EQ(Journal::Get().Commands(), (std::vector<std::string>{"mux 6", "writer 4101", "enc 7", "enc 8"}));
}

TEST_F(RecMovieTest, TheFileInformationFallsBackToTheRecordingsOwnTimes) {
    Enter();
    RecMovieDsc dsc(m_if->GetRecorder(), &m_mmgr);
    MovieRecParam p = {};
    p.recDateValid = 1;
    p.recDate[2] = 0xD0;
    p.recDate[3] = 0x07;  // 2000
    dsc.SetRecParam(p);
    RecFileInfo info = {};
    info.durationTicks = 180;
    RecMovieDsc::FileInfoReport ok = dsc.BuildReport(&info, 0);
    EXPECT_EQ(ok.durationMs, 2u);
    RecMovieDsc::FileInfoReport failed = dsc.BuildReport(&info, 0x56000001);
    EXPECT_EQ(failed.creationTime[2], 0xD0) << "the recording's creation time";
    EXPECT_EQ(failed.durationMs, 0u);
    EXPECT_NE(failed.modificationTime[2] | failed.modificationTime[3], 0) << "now";

    // Without a valid creation time the parameters get the clock's.
    p.recDateValid = 0;
    std::memset(p.recDate, 0, sizeof p.recDate);
    dsc.SetRecParam(p);
    EXPECT_NE(dsc.BuildReport(&info, 1).creationTime[3], 0);

    // A writer that fails once gives its times at the second call.
    Start();
    ASSERT_EQ(m_if->RecStop(), 0u);
    ASSERT_EQ(events_of(Journal::Get().WaitFor(1)), std::vector<UInt32>{3});
    Graph::Get().fileInfoResults = {0x56000001};
    Inject(RecMovie::kTgtWriter, RecMovie::EVT_WRITE_END_LAST_RECORDING_UNIT, 0u);
    auto heard = Journal::Get().WaitFor(2);
    ASSERT_EQ(events_of(heard), (std::vector<UInt32>{13, 6}));
    EXPECT_EQ(heard[0].data[2], 0xE9);
}

TEST_F(RecMovieTest, WriterCodesSortIntoClasses) {
    RecMovie movie(m_if->GetRecorder(), &m_mmgr);
    struct Case {
        UInt32 code, cls, reported;
    };
    const Case cases[] = {
        {0, 0, 0},
        {0x56000005, 1, 0},
        {0x56000309, 3, 0x1C00002B},
        {0x56000345, 6, 0x1C00002B},
        {0x56000402, 6, 0x1C00002B},
        {0x56000503, 6, 0x1C00002B},
        {0x56000601, 4, 0x1C00000B},
        {0x56000602, 5, 0x1C00000A},
        {0x56000705, 5, 0x1C00000A},
        {0x56000502, 7, 0x1C000003},  // no graph: unknown codes are internal
    };
    static std::vector<UInt32> s_issued;
    s_issued.clear();
    const MprUpcalls before = MprUtil_Upcalls();
    MprUpcalls upcalls = before;
    upcalls.issue_self_check_code = [](UInt32 kind) {
        s_issued.push_back(kind);
        return kind;
    };
    MprUtil_SetUpcalls(upcalls);
    for (const Case& c : cases) {
        EXPECT_EQ(movie.ClassifyWriterError(c.code), c.cls) << std::hex << c.code;
        EXPECT_EQ(movie.GetErrorCode(), c.reported) << std::hex << c.code;
    }
    EXPECT_EQ(s_issued, (std::vector<UInt32>{1, 1})) << "a medium error of the writer issues the self check";
    // The movie with DCF thumbnail: 0x56000F01 a normal stop, no self check for the medium.
    s_issued.clear();
    RecMovieThm thm(m_if->GetRecorder(), &m_mmgr);
    EXPECT_EQ(thm.ClassifyWriterError(0x56000F01), 2u);
    EXPECT_EQ(thm.GetErrorCode(), 0x1C000027u);
    EXPECT_EQ(thm.ClassifyWriterError(0x56000603), 5u);
    EXPECT_EQ(thm.GetErrorCode(), 0x1C00000Au);
    EXPECT_TRUE(s_issued.empty());
    MprUtil_SetUpcalls(before);
}

// The remaining times per quality: media full when the current quality's time is 0; a
// quality outside 16-23 never.
TEST_F(RecMovieTest, RemainingTimesGoUpAndDecideMediaFullForTheQuality) {
    RecMovie movie(m_if->GetRecorder(), &m_mmgr);
    UInt32 w[17];
    for (UInt32 i = 0; i < 17; ++i) w[i] = 100 + i;
    MovieRecParam p = {};
    p.audioChannels = 2;
    p.recMode = 18;  // LP: two-channel word 15
    movie.SetRecParam(p);
    MonCtrl rem("REM", true);
    const MonCtrl* const channels[RecMedia::kChannels] = {nullptr, nullptr, nullptr, &rem, nullptr};
    movie.SetMonCtrl(channels);
    Console();
    EXPECT_EQ(movie.CheckRecRemain(w, sizeof w), 0u);
    std::string printed = Console();
    for (int i = 0; i < 200 && printed.find("2CH") == std::string::npos; ++i) {
        MprUtil_SleepMilli(5);
        printed += Console();
    }
    EXPECT_NE(printed.find("[REM] Remain Movie(sec) 5.1CH FX:100, FH:101, FS:102, XP:103, HQ+:104, HQ:105, SP:106, "
                           "LP:107/ Still:116\r\n"),
              std::string::npos)
        << printed;
    EXPECT_NE(printed.find("[REM] Remain Movie(sec) 2CH   FX:108, FH:109, FS:110, XP:111, HQ+:112, HQ:113, SP:114, "
                           "LP:115/ Still:116\r\n"),
              std::string::npos)
        << printed;
    const MonCtrl* const silent[RecMedia::kChannels] = {};
    movie.SetMonCtrl(silent);
    auto heard = Journal::Get().WaitFor(2);
    ASSERT_EQ(events_of(heard), (std::vector<UInt32>{9, 10}));
    ASSERT_EQ(heard[0].data.size(), 80u);
    EXPECT_EQ(heard[0].Word(0), 107u) << "5.1-channel LP first";
    EXPECT_EQ(heard[0].Word(10), 115u) << "two-channel LP";
    EXPECT_EQ(heard[0].Word(17), 108u) << "two-channel FX";
    EXPECT_EQ(heard[1].Word(), 116u);
    w[15] = 0;
    EXPECT_EQ(movie.CheckRecRemain(w, sizeof w), 1u);
    p.recMode = 24;
    movie.SetRecParam(p);
    EXPECT_EQ(movie.CheckRecRemain(w, sizeof w), 0u);
    EXPECT_EQ(movie.CheckRecRemain(w, 8), 0u) << "a short payload is not read past";
    Journal::Get().WaitFor(4);
}

FeaMMgr* g_consoleMMgr = nullptr;
FeaMMgr* console_mmgr(UInt32 index) { return index == 0 ? g_consoleMMgr : nullptr; }

TEST_F(RecMovieTest, TheConsoleDrivesARecordingAndPutsInAWriterError) {
    EXPECT_NE(Run("REC setType").find(" REC SETTYPE  [MOVIE(default)/STILL/THUMB]"), std::string::npos);
    EXPECT_NE(Run("REC setType THUMB").find(" Set Rec Type : THUMBNAIL"), std::string::npos);
    EXPECT_NE(Run("REC RecStart").find(" Invalid RecMode."), std::string::npos);
    Run("REC setType MOVIE");
    // The recorder the feature core made (the fixture's) is the one the commands address;
    // the console does not delete it under its owner.
    EXPECT_EQ(RecorderMcmd::mp_movieIf, m_if);
    EXPECT_NE(Run("REC Info").find("  MOVIE :  active  : "), std::string::npos);
    EXPECT_EQ(Run("REC create").find("new MovieRecorderIf"), std::string::npos) << "one movie recorder at a time";
    EXPECT_NE(Run("REC delete").find(" Unexecutable Command"), std::string::npos);
    EXPECT_EQ(RecorderMcmd::mp_movieIf, m_if);
    delete m_if;
    m_if = nullptr;
    EXPECT_EQ(RecorderMcmd::mp_movieIf, nullptr) << "it left the console's table as it went";
    EXPECT_NE(Run("REC test werr media").find(" Unexecutable Command"), std::string::npos) << "no recorder yet";
    std::string none = Run("REC Info");
    for (const char* head : {"  MOVIE :  unknown\r\n", "  STILL :  unknown\r\n", "  THUMB :  unknown\r\n"}) {
        EXPECT_NE(none.find(head), std::string::npos) << head << "\n" << none;
    }
    EXPECT_NE(Run("REC create").find("new MovieRecorderIf"), std::string::npos);
    EXPECT_NE(Run("REC Info").find("  MOVIE :  active  : UNDECIDED\r\n"), std::string::npos);
    EXPECT_NE(Run("REC minfo").find(" Unexecutable Command"), std::string::npos) << "no recording media yet";
    EXPECT_NE(Run("REC setMmgrinfo 3").find(" MMGR Instance Not Exist !!"), std::string::npos);
    g_consoleMMgr = &m_mmgr;
    RecorderMcmd::mp_findMMgr = &console_mmgr;
    EXPECT_NE(Run("REC setMmgrinfo 0").find("MovieRecorder SetMMgrInfo"), std::string::npos);
    EXPECT_NE(Run("REC SetMovieRecParam").find(" faceIndexEnable  = 0"), std::string::npos);
    std::string seen = Run("REC enter");
    for (int i = 0; i < 200 && seen.find("Callback 0 : 0x00000000") == std::string::npos; ++i) {
        MprUtil_SleepMilli(5);
        seen += Console();
    }
    EXPECT_NE(seen.find("Callback 0 : 0x00000000"), std::string::npos) << seen;
    // The recording media's manager and device; its writer parameters as they were made.
    std::string info = Run("REC Info");
    EXPECT_NE(info.find("  MOVIE :  active  : MMgr(0) : VX    : \r\n"), std::string::npos) << info;
    std::string params = Run("REC minfo");
    for (const char* field : {"Movie Recorder Parameters ... Definition : ??, Device : ???",
                              "\r\n PS/TS Buffer Size          = 0x", "\r\n intervalWriteAndFlush      = 0",
                              "\r\n nextRuvWriteAlignmentSize  = 0x00000000",
                              "\r\n b_openFileForHddRec        = 0\r\n\r\n"}) {
        EXPECT_NE(params.find(field), std::string::npos) << field << "\n" << params;
    }
    seen = Run("REC RecStart");
    for (int i = 0; i < 200 && seen.find("Callback 2 : 0x00000000") == std::string::npos; ++i) {
        MprUtil_SleepMilli(5);
        seen += Console();
    }
    EXPECT_NE(seen.find("Callback 2 : 0x00000000"), std::string::npos) << seen;
    seen = Run("REC test werr media");
    EXPECT_NE(seen.find("[TEST] Issue \"ER_ATAPI_MEDIUM\""), std::string::npos) << seen;
    for (int i = 0; i < 200 && seen.find("Callback 12 : 0x1C00000A") == std::string::npos; ++i) {
        MprUtil_SleepMilli(5);
        seen += Console();
    }
    EXPECT_NE(seen.find("Callback 12 : 0x1C00000A"), std::string::npos) << seen;
    Run("REC exit");
    EXPECT_NE(Run("REC delete").find("delete MovieRecorderIf"), std::string::npos);
    EXPECT_EQ(RecorderMcmd::mp_movieIf, nullptr);

    RecorderMcmd::mp_findMMgr = nullptr;
    // The movie table of the card; the stream cache takes its area 12 when the lay-out places
    // one there (the movie recording's does not: its still stream is not placed).
    EXPECT_NE(Run("REC setMemTbl MOVIE CARD").find(" sorry, it has not corresponded yet"), std::string::npos);
    EXPECT_NE(Run("REC setMemTbl MOVIE").find("MovieRecorder SetMemoryTable"), std::string::npos);
    const MemAreaInfo* table = MemInfo::ChangeStreamArea(2, 4);  // the same lay-out again
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table[12].size, 0u);
    EXPECT_FALSE(StreamCache::IsSetArea());
    MemInfo::FreeStreamArea();

    // The thumbnail recorder: its recording commands need the manager chosen for it.
    Run("REC setType THUMB");
    EXPECT_NE(Run("REC create").find("new ThumbnailRecorderIf"), std::string::npos);
    EXPECT_NE(Run("REC ThumbRecStart").find(" Invalid RecMode."), std::string::npos);
    EXPECT_NE(Run("REC SetThumbRecParam").find("ThumbnailRecorder only"), std::string::npos);
    RecorderMcmd::mp_findMMgr = &console_mmgr;
    EXPECT_NE(Run("REC setMmgrinfo 0").find("ThumbnailRecorder SetMMgrInfo"), std::string::npos);
    EXPECT_EQ(RecorderMcmd::mp_mmgrThumbnail, &m_mmgr);
    EXPECT_NE(Run("REC setMemTbl").find("ThumbnailRecorder SetMemoryTable"), std::string::npos);
    EXPECT_NE(Run("REC SetThumbRecParam").find("ThumbnailRecorder SetThumbnailRecParam"), std::string::npos);
    EXPECT_NE(Run("REC delete").find("delete ThumbnailRecorderIf"), std::string::npos);
    EXPECT_EQ(RecorderMcmd::mp_mmgrThumbnail, nullptr);
    RecorderMcmd::mp_findMMgr = nullptr;
    Run("REC setType MOVIE");
    MemInfo::FreeStreamArea();
}

class SubTypeMMgr : public featest::CountingMMgr {
public:
    MMgrGlobal::ErrCd GetMMgrSubType(UInt32* out) override {
        *out = subType;
        return MMgrGlobal::ER_OK;
    }
    UInt32 subType = 2;
};

AnsweringFilter* g_thumbWriter = nullptr;
std::vector<UInt32> g_thumbReady;

class ScriptedThumb : public RecThumbnail {
public:
    explicit ScriptedThumb(Recorder* owner) : RecThumbnail(owner, nullptr) {}

protected:
    BaseFilter* CreateWriter() override {
        g_thumbWriter = new AnsweringFilter("thumb", kTgtWriter, mp_owner);
        g_thumbWriter->Answer(CMD_READY, g_thumbReady);
        return g_thumbWriter;
    }
};

RecMedia* make_thumb(Recorder* owner) { return new ScriptedThumb(owner); }

TEST_F(RecMovieTest, AThumbnailIsReadiedWrittenAndStoppedWithOneResult) {
    ThumbnailRecorder::mp_makeMedia = make_thumb;
    struct Case {
        UInt32 subType;
        std::vector<UInt32> ready;
        UInt32 result;
        std::vector<std::string> commands;
    };
    const Case cases[] = {
        {2, {0}, 0, {"thumb 4", "thumb 5", "thumb 6"}},
        {3, {0}, 0x1C000003, {}},  // not an AVCHD medium: no writer
        {2, {0x64400003}, 0x1C00000A, {"thumb 4", "thumb 6"}},
        {2, {0x64200001}, 0x1C00000B, {"thumb 4", "thumb 6"}},
        {2, {0x64999999}, 0x1C000003, {"thumb 4", "thumb 6"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        LogCapture capture;
        SubTypeMMgr mmgr;
        mmgr.subType = c.subType;
        g_thumbReady = c.ready;
        auto* thumb = new ThumbnailRecorderIf();
        ASSERT_EQ(thumb->SetCallback(ThumbnailRecorderIf::kUserValue, Journal::Callback, &Journal::Get()), 0u);
        ASSERT_EQ(thumb->SetMMgrInfo(&mmgr, 0), 0u);
        const UInt32 words[5] = {1, 2, 3, 0x1000, 0x800};
        ASSERT_EQ(thumb->SetThumbnailRecParam(words), 0u);
        ASSERT_EQ(thumb->ThumbnailRecStart(), 0u);
        auto heard = Journal::Get().WaitFor(1);
        ASSERT_EQ(events_of(heard), std::vector<UInt32>{0});
        EXPECT_EQ(heard[0].Word(), c.result);
        EXPECT_EQ(Journal::Get().Commands(), c.commands);
        delete thumb;
        // The thumbnail recording's records carry its log kind 2; its writer's callbacks are
        // of class 0x80 with the result and the state they were taken in.
        bool reported = false;
        std::vector<std::vector<UInt32>> writerRecords;
        for (const std::vector<UInt32>& r : capture.Records()) {
            EXPECT_EQ(r[0] & 0xC000, 0x8000u) << std::hex << r[0];
            reported = reported || r[0] == 0x8300;
            if ((r[0] & 0x3F00) == 0x400) writerRecords.push_back(r);
        }
        EXPECT_TRUE(reported) << "the result's upward callback";
        std::vector<std::vector<UInt32>> expectedWriter;
        if (c.commands.size() == 3) {
            expectedWriter = {{0x8481, 0, 0, 7}, {0x8483, 0, 0, 10}, {0x8486, 0, 0, 12}};
        } else if (!c.commands.empty()) {
            expectedWriter = {{0x8481, c.ready[0] >> 16, c.ready[0] & 0xFFFF, 7}, {0x8486, 0, 0, 12}};
        }
        EXPECT_EQ(writerRecords, expectedWriter);
    }
    EXPECT_EQ(RecThumbnail::ConvertResult(0x64500001), 0x1C00002Cu);
    ThumbnailRecorder::mp_makeMedia = &RecThumbnail::Make;
}

// Deleting the recorder right after a start: the request still gives its one result, and
// only then does the recorder thread end.
TEST_F(RecMovieTest, ADeleteWaitsForTheThumbnailInHandAndItsResult) {
    ThumbnailRecorder::mp_makeMedia = make_thumb;
    SubTypeMMgr mmgr;
    g_thumbReady = {0};
    auto* thumb = new ThumbnailRecorderIf();
    ASSERT_EQ(thumb->SetCallback(ThumbnailRecorderIf::kUserValue, Journal::Callback, &Journal::Get()), 0u);
    ASSERT_EQ(thumb->SetMMgrInfo(&mmgr, 0), 0u);
    const UInt32 words[5] = {1, 2, 3, 0x1000, 0x800};
    ASSERT_EQ(thumb->SetThumbnailRecParam(words), 0u);
    ASSERT_EQ(thumb->ThumbnailRecStart(), 0u);
    delete thumb;
    auto heard = Journal::Get().WaitFor(1);
    ASSERT_EQ(events_of(heard), std::vector<UInt32>{0});
    EXPECT_EQ(heard[0].Word(), 0u);
    EXPECT_EQ(Journal::Get().Commands(), (std::vector<std::string>{"thumb 4", "thumb 5", "thumb 6"}));
    ThumbnailRecorder::mp_makeMedia = &RecThumbnail::Make;
}

// What the thumbnail recording tells on its channels: the target it hands the writer, a
// callback it did not wait for (which leaves the request waiting), a request refused
// before the writer.
TEST_F(RecMovieTest, TheThumbnailRecordingPrintsItsTargetAndWhatItRefuses) {
    ThumbnailRecorder::mp_makeMedia = make_thumb;
    Run("FLT REC TDBG ON");
    Run("FLT REC TERR ON");
    Console();
    auto printed_with = [this](const char* text) {
        std::string seen = Console();
        for (int i = 0; i < 200 && seen.find(text) == std::string::npos; ++i) {
            MprUtil_SleepMilli(5);
            seen += Console();
        }
        return seen;
    };
    SubTypeMMgr mmgr;
    g_thumbReady = {AnsweringFilter::kSilent};
    auto* thumb = new ThumbnailRecorderIf();
    ASSERT_EQ(thumb->SetCallback(ThumbnailRecorderIf::kUserValue, Journal::Callback, &Journal::Get()), 0u);
    ASSERT_EQ(thumb->SetMMgrInfo(&mmgr, 0), 0u);
    const UInt32 words[5] = {1, 2, 3, 0x1000, 0x800};
    ASSERT_EQ(thumb->SetThumbnailRecParam(words), 0u);
    ASSERT_EQ(thumb->ThumbnailRecStart(), 0u);
    std::string seen = printed_with("CMD_READY");
    EXPECT_NE(seen.find("[TRec] <<<ThumbnailWriterFilter::WriteTargetParam>>>\r\n"
                        "[TRec]     entryId : category[00000001] groupId[00000002] contentId[00000003]\r\n"
                        "[TRec]     ThmbnailDataAddress[00001000] Size[00000800]"),
              std::string::npos)
        << seen;
    UInt32 word = 0;
    BaseCc::CallbackFromFilter(RecThumbnail::kTgtWriter, 9, &word, sizeof word, false, thumb->GetRecorder());
    seen = printed_with("cmdId:");
    EXPECT_NE(seen.find("[TRec] Illegal Callback targetId:00000001 cmdId:00000009\r\n"), std::string::npos) << seen;
    BaseCc::CallbackFromFilter(RecThumbnail::kTgtWriter, RecThumbnail::CMD_READY, &word, sizeof word, false,
                               thumb->GetRecorder());
    auto heard = Journal::Get().WaitFor(1);
    ASSERT_EQ(events_of(heard), std::vector<UInt32>{0});
    EXPECT_EQ(heard[0].Word(), 0u) << "the request goes on after the callback it did not wait for";
    delete thumb;

    SubTypeMMgr other;
    other.subType = 3;
    thumb = new ThumbnailRecorderIf();
    ASSERT_EQ(thumb->SetCallback(ThumbnailRecorderIf::kUserValue, Journal::Callback, &Journal::Get()), 0u);
    ASSERT_EQ(thumb->SetMMgrInfo(&other, 0), 0u);
    ASSERT_EQ(thumb->SetThumbnailRecParam(words), 0u);
    ASSERT_EQ(thumb->ThumbnailRecStart(), 0u);
    heard = Journal::Get().WaitFor(1);
    ASSERT_EQ(events_of(heard), std::vector<UInt32>{0});
    EXPECT_EQ(heard[0].Word(), 0x1C000003u);
    seen = printed_with("errCode:");
    EXPECT_NE(seen.find("[TRec] [ERR] Callback::ThumbnailRecorderIf <---- ThumbnailRec errCode:, ErrCd = 0x1C000003"),
              std::string::npos)
        << seen;
    delete thumb;
    Run("FLT REC TDBG OFF");
    Run("FLT REC TERR OFF");
    Journal::Get().Clear();
    ThumbnailRecorder::mp_makeMedia = &RecThumbnail::Make;
}

namespace {

// A memory table by the media core's numbering whose areas the recorder takes (its own area
// k is the table's entry Recorder::kAreaSource[k]): each a block of its own, of size
// 0x100 + k, physical address 0x1000 * (k + 1) + base; `empty` (a recorder area) stays empty.
struct CoreTable {
    MemAreaInfo table[49] = {};
    UInt8 blocks[RecMedia::kAreas][0x200] = {};
    CoreTable(UInt32 base, int empty = -1) {
        for (UInt32 k = 0; k < RecMedia::kAreas; ++k) {
            if (static_cast<int>(k) == empty) continue;
            table[Recorder::kAreaSource[k]] = MemAreaInfo{blocks[k], 0x1000 * (k + 1) + base, 0x100 + k, 0, 0};
        }
    }
    // The same areas by the recorder's numbering, as it hands them to its media.
    void Recorders(MemAreaInfo out[RecMedia::kAreas]) const {
        for (UInt32 k = 0; k < RecMedia::kAreas; ++k) out[k] = table[Recorder::kAreaSource[k]];
    }
};

}  // namespace

TEST_F(RecMovieTest, TheMovieWithThumbnailTakesAllTwelveOfItsAreasOrNone) {
    Run("FLT REC MERR ON");
    Console();
    auto printed_with = [this](const char* text) {
        std::string seen = Console();
        for (int i = 0; i < 200 && seen.find(text) == std::string::npos; ++i) {
            MprUtil_SleepMilli(5);
            seen += Console();
        }
        return seen;
    };
    // A table without the thumbnail's still buffer (area 12): the media takes nothing of it
    // and says why. The tables outlive the case's body: the media goes with the fixture.
    static CoreTable s_partial(0x100000, 12);
    ASSERT_EQ(m_if->SetMemoryTable(s_partial.table), 0u);
    m_mmgr.recCodec = 0;  // AVCHD: the movie with DCF thumbnail
    Enter();
    auto* media = dynamic_cast<RecMovieThm*>(Media());
    ASSERT_NE(media, nullptr);
    EXPECT_NE(printed_with("size ZERO").find("RecMovieThm::SetBufferTable() : size ZERO"), std::string::npos);

    // Which area is empty decides: the twelve the movie and its thumbnail use, or none.
    static CoreTable s_full(0x200000);
    MemAreaInfo full[RecMedia::kAreas];
    s_full.Recorders(full);
    EXPECT_EQ(media->SetBufferTable(full), 1u);
    EXPECT_EQ(Console().find("size ZERO"), std::string::npos);
    const std::vector<UInt32> needed = {0, 1, 2, 3, 5, 6, 7, 10, 12, 13, 14, 15};
    for (UInt32 k = 0; k < RecMedia::kAreas; ++k) {
        MemAreaInfo areas[RecMedia::kAreas];
        CoreTable(0x300000, static_cast<int>(k)).Recorders(areas);
        bool is_needed = std::find(needed.begin(), needed.end(), k) != needed.end();
        EXPECT_EQ(media->SetBufferTable(areas), is_needed ? 0u : 1u) << "area " << k << " empty";
        std::string seen = is_needed ? printed_with("size ZERO") : Console();
        EXPECT_EQ(seen.find("size ZERO") != std::string::npos, is_needed) << "area " << k;
        if (!is_needed) {
            EXPECT_EQ(media->SetBufferTable(full), 1u) << "back to the full table";
        }
    }
    EXPECT_EQ(media->SetBufferTable(nullptr), 0u);

    // The last table taken whole is the one the thumbnail is written from.
    Start();
    Inject(RecMovieThm::kTgtStillEncoder, RecMovieThm::kStlEncEncoded, 0u);
    for (int i = 0; i < 2000 && media->GetStillState() != RecMedia::STATE_REC_STANDBY; ++i) MprUtil_SleepMilli(1);
    const StillWriterFilter::WriteTarget& t = StillGraph::Get().target;
    EXPECT_EQ(t.stillBuffAddr, reinterpret_cast<uintptr_t>(full[12].logical));
    EXPECT_EQ(t.stillBuffSize, full[12].size);
    ASSERT_EQ(m_if->RecStop(), 0u);
    ASSERT_EQ(events_of(Journal::Get().WaitFor(1)), std::vector<UInt32>{3});
    Run("FLT REC MERR OFF");
}

TEST_F(RecMovieTest, TheThumbnailRecordingTakesItsWorkAreaOnly) {
    ThumbnailRecorder::mp_makeMedia = make_thumb;
    Run("FLT REC TDBG ON");
    Console();
    auto printed_with = [this](const char* text) {
        std::string seen = Console();
        for (int i = 0; i < 200 && seen.find(text) == std::string::npos; ++i) {
            MprUtil_SleepMilli(5);
            seen += Console();
        }
        return seen;
    };
    struct Case {
        int empty;           // the recorder's area left empty
        const char* work;    // what the writer's set-up prints of its work area
    } cases[] = {
        {-1, "workAddress[0040D000] Size[0000010C]"},
        {10, "workAddress[0040D000] Size[0000010C]"},  // the stream buffer is not the thumbnail's
        {12, "workAddress[00000000] Size[00000000]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.empty);
        SubTypeMMgr mmgr;
        g_thumbReady = {AnsweringFilter::kSilent};
        CoreTable table(0x400000, c.empty);  // outlives the recorder, deleted below
        auto* thumb = new ThumbnailRecorderIf();
        ASSERT_EQ(thumb->SetCallback(ThumbnailRecorderIf::kUserValue, Journal::Callback, &Journal::Get()), 0u);
        ASSERT_EQ(thumb->SetMMgrInfo(&mmgr, 0), 0u);
        ASSERT_EQ(thumb->SetMemoryTable(table.table), 0u);
        const UInt32 words[5] = {1, 2, 3, 0x1000, 0x800};
        ASSERT_EQ(thumb->SetThumbnailRecParam(words), 0u);
        ASSERT_EQ(thumb->ThumbnailRecStart(), 0u);
        std::string seen = printed_with("workAddress");
        EXPECT_NE(seen.find(c.work), std::string::npos) << seen;
        RecMedia* media = thumb->GetRecorder()->GetMedia();
        ASSERT_NE(media, nullptr);
        MemAreaInfo areas[RecMedia::kAreas];
        table.Recorders(areas);
        EXPECT_EQ(media->SetBufferTable(areas), c.empty == 12 ? 0u : 1u);
        UInt32 word = 0;
        BaseCc::CallbackFromFilter(RecThumbnail::kTgtWriter, RecThumbnail::CMD_READY, &word, sizeof word, false,
                                   thumb->GetRecorder());
        auto heard = Journal::Get().WaitFor(1);
        ASSERT_EQ(events_of(heard), std::vector<UInt32>{0});
        delete thumb;
    }
    Run("FLT REC TDBG OFF");
    Journal::Get().Clear();
    ThumbnailRecorder::mp_makeMedia = &RecThumbnail::Make;
}

TEST_F(RecMovieTest, TheSequenceIsRecordedInTheEventLog) {
    struct Case {
        UInt32 target, event, code;
    };
    const Case cases[] = {
        {1, 3, 0x11},      {1, 5, 0x13},      {1, 7, 0x16},      {1, 8, 0x17},      {1, 9, 0x15},
        {1, 4, 0x1E},      {2, 4, 0x23},      {2, 5, 0x26},      {2, 6, 0x27},      {2, 7, 0x24},
        {2, 1, 0x2E},      {3, 0x1001, 0x31}, {3, 0x1002, 0x32}, {3, 0x1003, 0x33}, {3, 0x1004, 0x36},
        {3, 0x1005, 0x37}, {3, 0x2001, 0x34}, {3, 0x2003, 0x35}, {3, 0x2005, 0x38}, {3, 0x2004, 0x3E},
        {4, 0, 0x48},      {4, 1, 0x48},      {4, 2, 0x49},      {4, 3, 0x4E},      {5, 3, 0},
        {0, 3, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(RecLog::FilterCode(c.target, c.event), c.code) << c.target << " " << c.event;
    EXPECT_EQ(RecLog::ThumbnailWriterCode(4), 0x81u);
    EXPECT_EQ(RecLog::ThumbnailWriterCode(5), 0x83u);
    EXPECT_EQ(RecLog::ThumbnailWriterCode(6), 0x86u);
    EXPECT_EQ(RecLog::ThumbnailWriterCode(7), 0x8Eu);

    LogCapture capture;
    Enter();
    Start();
    // The reports of a running recording leave no record: its time, its remaining capacity.
    UInt32 hms[5] = {0, 250, 125, 3600, 90000};
    Inject(RecMovie::kTgtEtc, 0, hms, sizeof hms);
    UInt32 remain[20] = {};
    remain[19] = 1;
    Inject(RecMovie::kTgtWriter, RecMovie::EVT_REC_REMAIN, remain, sizeof remain);
    ASSERT_EQ(events_of(Journal::Get().WaitFor(1)), std::vector<UInt32>{7});
    ASSERT_EQ(m_if->RecStop(), 0u);
    ASSERT_EQ(events_of(Journal::Get().WaitFor(1)), std::vector<UInt32>{3});
    Inject(RecMovie::kTgtWriter, RecMovie::EVT_WRITE_END_LAST_RECORDING_UNIT, 0x12345678u);
    ASSERT_EQ(events_of(Journal::Get().WaitFor(2)), (std::vector<UInt32>{13, 6}));
    // State changes {0x200, from, to}, filter callbacks {0x400 + class + code, error code
    // high, low, state}, upward callbacks {0x300 + id}.
    const std::vector<std::vector<UInt32>> expected = {
        {0x200, 1, 6, 0},  {0x411, 0, 0, 6},  {0x300, 0, 0, 0},  // enter
        {0x200, 6, 2, 0},  {0x200, 2, 7, 0},  {0x431, 0, 0, 7},  {0x200, 7, 9, 0},  {0x433, 0, 0, 9},
        {0x200, 9, 10, 0}, {0x413, 0, 0, 10}, {0x423, 0, 0, 10}, {0x302, 0, 0, 0},  // start
        {0x200, 10, 4, 0}, {0x200, 4, 12, 0}, {0x436, 0, 0, 12}, {0x426, 0, 0, 12}, {0x416, 0, 0, 12},
        {0x303, 0, 0, 0},  {0x200, 12, 2, 0},  // stop
        {0x43E, 0x1234, 0x5678, 2}, {0x306, 0, 0, 0},  // the last unit written (and its file told)
    };
    EXPECT_EQ(capture.Records(), expected);
}

}  // namespace rec_movie_test
