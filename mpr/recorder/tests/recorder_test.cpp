// The recorders through their interfaces, as the feature core drives them: the recorder
// thread with a recording media double, the answers that need no media, the parameter
// block's conversions, and the control-component base's queues.

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "mpr/core/feature/fea_media_acsr.h"
#include "mpr/core/feature/tests/fea_mmgr_double.h"
#include "mpr/mprif/tests/mprif_fixture.h"
#include "mpr/recorder/rec_movie_dsc/rec_movie_dsc.h"
#include "mpr/recorder/mrec_flt_mgr.h"
#include "mpr/recorder/rec_thumbnail.h"
#include "mpr/recorder/recorder.h"
#include "mpr/utils/mpr_util_lock.h"
#include "mpr/utils/mpr_util_msgq.h"

namespace {

struct RecHeard {
    UInt32 user, event, word;
};

// What the recorder's callback heard, on whichever thread it ran.
class RecListener {
public:
    static UInt32 Callback(UInt32 user, UInt32 event, void* data, UInt32 size, void* owner) {
        RecListener* self = static_cast<RecListener*>(owner);
        UInt32 word = 0;
        if (data != nullptr && size >= 4) std::memcpy(&word, data, 4);
        std::lock_guard<sys::Mutex> hold(self->m_lock);
        self->m_heard.push_back({user, event, word});
        return 0;
    }
    std::vector<RecHeard> WaitFor(size_t count) {
        for (int i = 0; i < 5000; ++i) {
            {
                std::lock_guard<sys::Mutex> hold(m_lock);
                if (m_heard.size() >= count) return m_heard;
            }
            MprUtil_SleepMilli(1);
        }
        std::lock_guard<sys::Mutex> hold(m_lock);
        return m_heard;
    }

private:
    sys::Mutex m_lock;
    std::vector<RecHeard> m_heard;
};

// A recording media that writes down what it is handed and answers the enter, start and
// exit commands as the recording sequencer does (events 0, 2 and 1 with result 0), and
// each callback with event 0x100 + its id.
struct MediaLog {
    static MediaLog& Get() {
        static MediaLog s_log;
        return s_log;
    }
    sys::Mutex lock;
    std::vector<std::string> lines;
    void Add(const std::string& line) {
        std::lock_guard<sys::Mutex> hold(lock);
        lines.push_back(line);
    }
    std::vector<std::string> Take() {
        std::lock_guard<sys::Mutex> hold(lock);
        std::vector<std::string> taken;
        taken.swap(lines);
        return taken;
    }
};

class LoggingMedia : public RecMedia {
public:
    LoggingMedia(UInt32 type, Recorder* owner, FeaMMgr* mmgr) : RecMedia(owner, nullptr, mmgr), m_type(type) {
        MediaLog::Get().Add("new " + std::to_string(type));
    }
    ~LoggingMedia() override { MediaLog::Get().Add("delete " + std::to_string(m_type)); }
    // A stand-in media takes the recorder's whole table.
    UInt32 SetBufferTable(const MemAreaInfo table[kAreas]) override {
        std::memcpy(m_areas, table, sizeof m_areas);
        return 1;
    }
    void SetRecParam(const MovieRecParam& param) override {
        RecMedia::SetRecParam(param);
        MediaLog::Get().Add("param " + std::string(param.accessPath));
    }

protected:
    void ProcCommand(UInt32 id, const void*, UInt32) override {
        MediaLog::Get().Add(std::to_string(m_type) + " command " + std::to_string(id));
        UInt32 zero = 0;
        if (id == kCmdEnter) mp_owner->NotifyCallback(0, &zero, 4);
        if (id == kCmdRecStart) mp_owner->NotifyCallback(2, &zero, 4);
        if (id == kCmdExit) mp_owner->NotifyCallback(1, &zero, 4);
    }
    void ProcCallback(UInt32 id, UInt32, const void*, UInt32) override {
        MediaLog::Get().Add(std::to_string(m_type) + " callback " + std::to_string(id));
        UInt32 zero = 0;
        mp_owner->NotifyCallback(0x100 + id, &zero, 4);
    }

private:
    UInt32 m_type;
};

RecMedia* make_logging_media(UInt32 type, Recorder* owner, FeaMMgr* mmgr) {
    return new LoggingMedia(type, owner, mmgr);
}

class MovieRecorderTest : public mpriftest::MprIfTest {
protected:
    void SetUp() override {
        mpriftest::MprIfTest::SetUp();
        MovieRecorder::mp_makeMedia = make_logging_media;
        MediaLog::Get().Take();
        m_mmgr.recCodec = 3;  // MP4
        m_if = new MovieRecorderIf();
        ASSERT_EQ(m_if->SetCallback(MovieRecorderIf::kUserValue, RecListener::Callback, &m_listener), 0u);
        ASSERT_EQ(m_if->SetMMgrInfo(&m_mmgr, 0), 0u);
    }
    void TearDown() override {
        delete m_if;
        MovieRecorder::mp_makeMedia = &RecMovieDsc::Make;
    }
    const char* MachineName() const override { return "recorder"; }

    static std::vector<std::string> WaitMedia(size_t count) {
        std::vector<std::string> lines;
        for (int i = 0; i < 5000 && lines.size() < count; ++i) {
            auto more = MediaLog::Get().Take();
            lines.insert(lines.end(), more.begin(), more.end());
            if (lines.size() < count) MprUtil_SleepMilli(1);
        }
        return lines;
    }

    featest::CountingMMgr m_mmgr;
    RecListener m_listener;
    MovieRecorderIf* m_if = nullptr;
};

TEST_F(MovieRecorderTest, WithoutAMediaStopAndExitAnswerAtOnce) {
    EXPECT_EQ(m_if->RecStop(), 0u);
    EXPECT_EQ(m_if->FlushRecRemain(), 0u);
    EXPECT_EQ(m_if->CancelRecStart(), 0x1C000010u);
    EXPECT_EQ(m_if->RecStart(), 0x1C000010u);
    EXPECT_EQ(m_if->Exit(), 0u);
    auto heard = m_listener.WaitFor(3);
    ASSERT_EQ(heard.size(), 3u) << "answered on the caller's thread";
    EXPECT_EQ(heard[0].event, 3u);
    EXPECT_EQ(heard[0].word, 0u);
    EXPECT_EQ(heard[0].user, 0x1010u);
    EXPECT_EQ(heard[1].event, 4u);
    EXPECT_EQ(heard[1].word, 0x1C000010u);
    EXPECT_EQ(heard[2].event, 1u);
    EXPECT_TRUE(MediaLog::Get().Take().empty()) << "no media was made";
}

// A recorder deleted while its thread runs without a media ends the thread first.
TEST_F(MovieRecorderTest, ARecorderThatNeverEnteredIsDeletedWithItsThread) {
    for (int i = 0; i < 5; ++i) delete new MovieRecorderIf();
    delete new ThumbnailRecorderIf();
}

TEST_F(MovieRecorderTest, TheAccessPathHoldsThirtyOneCharacters) {
    const std::string path31 = "vx:\\MP_ROOT\\101ANV01\\MAH001.MP4";
    ASSERT_EQ(path31.size(), 31u);
    EXPECT_EQ(m_if->SetAccessPath(path31.c_str()), 0u);
    EXPECT_EQ(m_if->SetAccessPath((path31 + "4").c_str()), 0x1C000001u);
    EXPECT_EQ(m_if->SetAccessPath(""), 0x1C000001u);
    EXPECT_EQ(m_if->SetAccessPath(nullptr), 0x1C000001u);
    EXPECT_EQ(std::string(m_if->GetRecorder()->Param().accessPath), path31) << "the previous path stays";
    EXPECT_EQ(m_if->GetRecorder()->Param().accessPathLength, 31u);
}

TEST_F(MovieRecorderTest, TheRequestIsConvertedForTheMedia) {
    struct Row {
        UInt32 quality, audio, codec, aspect;
        UInt32 mode, audioType, channels, aspectOut;
    };
    const Row rows[] = {
        {0, 0, 3, 0, 18, 0, 2, 0}, {1, 2, 3, 2, 17, 0, 6, 1}, {2, 4, 3, 1, 16, 3, 2, 1},
        {3, 6, 4, 0, 19, 2, 2, 0}, {7, 5, 4, 0, 23, 2, 1, 0}, {8, 5, 3, 0, 18, 3, 1, 0},
        {6, 3, 4, 0, 22, 0, 2, 0},
    };
    for (const Row& row : rows) {
        m_mmgr.recCodec = row.codec;
        MovieRecRequest request{};
        request.quality = row.quality;
        request.audio = row.audio;
        request.aspect = row.aspect;
        request.definition = 3;
        request.faceThumbPerFrame = 4;  // face recording off: not taken
        ASSERT_EQ(m_if->SetMovieRecParam(&request), 0u);
        const MovieRecParam& param = m_if->GetRecorder()->Param();
        EXPECT_EQ(param.recMode, row.mode) << "quality " << row.quality;
        EXPECT_EQ(param.audioType, row.audioType) << "audio " << row.audio << " codec " << row.codec;
        EXPECT_EQ(param.audioChannels, row.channels) << "audio " << row.audio;
        EXPECT_EQ(param.aspect, row.aspectOut);
        EXPECT_EQ(param.definition, 3u);
        EXPECT_EQ(param.faceThumbPerFrame, 0u);
    }
    EXPECT_EQ(m_if->SetMovieRecParam(nullptr), 0x1C000001u);
}

// Enter, start, a burst of filter callbacks and exit, each handled on the recorder's
// thread in order, and the media's reports reach the feature core's callback.
TEST_F(MovieRecorderTest, TheMediaGetsCommandsAndCallbacksOnTheRecorderThread) {
    ASSERT_EQ(m_if->Enter(0), 0u);
    EXPECT_EQ(m_if->Enter(0), 0x1C000010u) << "one media";
    ASSERT_EQ(m_if->SetAccessPath("vx:\\MAH00001.MP4"), 0u);
    ASSERT_EQ(m_if->RecStart(), 0u);
    auto lines = WaitMedia(4);
    for (UInt32 id = 20; id < 25; ++id) BaseCc::CallbackFromFilter(id, 0, &id, sizeof id, false, m_if->GetRecorder());
    auto more = WaitMedia(5);
    lines.insert(lines.end(), more.begin(), more.end());
    std::vector<std::string> expected = {"new 9", "9 command 1", "param vx:\\MAH00001.MP4", "9 command 3",
                                         "9 callback 20", "9 callback 21", "9 callback 22", "9 callback 23",
                                         "9 callback 24"};
    // The parameters go over on the caller's thread, the commands on the recorder's.
    ASSERT_EQ(lines.size(), expected.size());
    EXPECT_EQ(lines[0], expected[0]);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 4, lines.end()),
              std::vector<std::string>(expected.begin() + 4, expected.end()));
    auto heard = m_listener.WaitFor(7);
    ASSERT_EQ(heard.size(), 7u);
    EXPECT_EQ(heard[0].event, 0u);
    EXPECT_EQ(heard[1].event, 2u);
    EXPECT_EQ(heard[2].event, 0x114u);
    EXPECT_EQ(m_if->Exit(), 0u);
    heard = m_listener.WaitFor(8);
    ASSERT_EQ(heard.size(), 8u);
    EXPECT_EQ(heard[7].event, 1u);
}

// A medium whose codec changed since the enter gets a media of the new type at the start,
// and the recorder's thread goes on serving it.
TEST_F(MovieRecorderTest, ANewMediaTypeAtTheStartKeepsTheThread) {
    ASSERT_EQ(m_if->Enter(0), 0u);
    ASSERT_EQ(WaitMedia(2).size(), 2u);
    m_mmgr.recCodec = 0;  // AVCHD now
    ASSERT_EQ(m_if->RecStart(), 0u);
    auto lines = WaitMedia(4);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "new 5");
    EXPECT_EQ(lines[1], "delete 9");
    EXPECT_EQ(lines[3], "5 command 3") << "the thread runs on";
    EXPECT_EQ(m_if->GetRecorder()->GetMediaType(), 5u);
    m_mmgr.recCodec = 7;
    EXPECT_EQ(m_if->RecStart(), 0x1C000010u) << "no media type for that codec";
}

TEST_F(MovieRecorderTest, NoMediaForTheMediumIsRefused) {
    m_mmgr.recCodec = 1;  // media type 4: none made
    EXPECT_EQ(m_if->Enter(0), 0x1C000003u);
    EXPECT_EQ(m_if->SetMMgrInfo(nullptr, 0), 0x1C000001u);
    EXPECT_EQ(m_if->SetMemoryTable(nullptr), 0x1C000001u);
}

// The control-component base: the command queue holds ten, an oversize callback is lost
// without a word, and a wake-up by a callback gives no command.
class IdleCc : public BaseCc {
public:
    IdleCc() : BaseCc(6, 10, 128, 20, 128) {}

protected:
    void Run() override {}
};

TEST_F(MovieRecorderTest, TheBaseQueuesRefuseWhatTheyCannotHold) {
    IdleCc cc;
    for (UInt32 i = 1; i <= 10; ++i) ASSERT_EQ(cc.SetCommand(i, nullptr, 0), 1u);
    Console();
    EXPECT_EQ(cc.SetCommand(11, nullptr, 0), 0u);
    EXPECT_NE(m_link.read_until("SetCommand Error!! ###", kTimeout).find("[Mpr]### SetCommand Error!! ###"),
              std::string::npos);
    for (UInt32 i = 1; i <= 10; ++i) EXPECT_EQ(cc.GetCommand(), i);

    UInt8 big[200] = {};
    EXPECT_EQ(BaseCc::CallbackFromFilter(1, 0, big, sizeof big, false, &cc), 1u);
    EXPECT_EQ(cc.CallbackQueue().GetNum(), 0u) << "too large for the queue";
    UInt32 word = 5;
    EXPECT_EQ(BaseCc::CallbackFromFilter(2, 0, &word, sizeof word, false, &cc), 1u);
    EXPECT_EQ(cc.GetCommand(), 0u) << "the wake-up came from a callback";
    EXPECT_EQ(cc.CallbackQueue().GetNum(), 1u);

    EXPECT_EQ(cc.SetCallback(0, nullptr, &cc), 0x1C000001u);
    EXPECT_EQ(cc.SetCallback(0, RecListener::Callback, nullptr), 0x1C000001u);
    EXPECT_EQ(cc.NotifyCallback(1, nullptr, 0), 0u) << "no callback registered: nothing called";
}

}  // namespace

namespace {

// The thumbnail media: it writes down what it was handed before its start command.
class ThumbMedia : public RecMedia {
public:
    explicit ThumbMedia(Recorder* owner) : RecMedia(owner, nullptr, nullptr) {}
    UInt32 SetBufferTable(const MemAreaInfo table[kAreas]) override {
        std::memcpy(m_areas, table, sizeof m_areas);
        return 1;
    }
    void SetThumbnailMMgr(FeaMMgr* mmgr) override {
        RecMedia::SetThumbnailMMgr(mmgr);
        MediaLog::Get().Add("manager");
    }
    void SetThumbnailRecParam(const UInt32 words[5]) override {
        RecMedia::SetThumbnailRecParam(words);
        MediaLog::Get().Add("param " + std::to_string(words[2]));
    }

protected:
    void ProcCommand(UInt32 id, const void*, UInt32) override {
        MediaLog::Get().Add("command " + std::to_string(id) + " area " + std::to_string(m_areas[10].size));
    }
    void ProcCallback(UInt32, UInt32, const void*, UInt32) override {}
};

RecMedia* make_thumb_media(Recorder* owner) { return new ThumbMedia(owner); }

TEST_F(MovieRecorderTest, TheThumbnailStartComesAfterTheMediaIsEquipped) {
    ThumbnailRecorder::mp_makeMedia = make_thumb_media;
    auto* thumb = new ThumbnailRecorderIf();
    EXPECT_EQ(thumb->Enter(0), 0u);
    EXPECT_EQ(thumb->Exit(), 0u);
    UInt32 mark = LogMark();
    EXPECT_EQ(thumb->SetMMgrInfo(nullptr, 3), 0x1C000001u);
    EXPECT_TRUE(HasRecord(LogSince(mark), 243, 0x8104)) << "the trace record comes first";
    EXPECT_EQ(thumb->SetMMgrInfo(&m_mmgr, 3), 0u);
    MemAreaInfo table[49] = {};
    table[11].size = 4321;  // the recorder's stream buffer (its area 10)
    EXPECT_EQ(thumb->SetMemoryTable(table), 0u);
    EXPECT_EQ(thumb->SetThumbnailRecParam(nullptr), 0x1C000001u);
    const UInt32 block[5] = {0, 7, 42, 0x1000, 512};
    EXPECT_EQ(thumb->SetThumbnailRecParam(block), 0u);
    EXPECT_EQ(thumb->ThumbnailRecStart(), 0u);
    auto lines = WaitMedia(3);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "manager");
    EXPECT_EQ(lines[1], "param 42");
    EXPECT_EQ(lines[2], "command 9 area 4321");
    EXPECT_EQ(thumb->ThumbnailRecStart(), 0x1C000003u) << "one start per recorder";
    delete thumb;
    ThumbnailRecorder::mp_makeMedia = &RecThumbnail::Make;
}

}  // namespace
