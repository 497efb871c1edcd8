// The movie playback's start, from the readied read to the first displayed picture, and the
// ways a start gives up, with filters that record what they are sent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "mpr/codec/movie_decoder_if.h"
#include "mpr/filter/base_filter.h"
#include "mpr/player/play_movie_cam.h"
#include "mpr/player/play_movie_dsc.h"
#include "mpr/player/player_mcmd.h"
#include "mpr/player/tests/log_capture.h"

namespace play_movie_start_test {

using Sent = std::vector<UInt32>;
Sent* s_sent = nullptr;  // every command of every filter, in order: reader 0x10xx, demux 0x300+n, decoder 0x400+n

// A decoder command refused as the codec refuses an open or a close: the refusal returned,
// no answer (0: none).
UInt32 s_refusedCommand = 0;
constexpr UInt32 kCodecRefusal = 0x1600EEF0;  // the test media converts codes to themselves

class Decoder : public MovieDecoderIf {
public:
    UInt32 Control(UInt32 command) override {
        if (s_sent != nullptr) s_sent->push_back(0x400 + command);
        return s_refusedCommand != 0 && command == s_refusedCommand ? kCodecRefusal : 0;
    }
};
MovieDecoderIf* MakeDecoder() { return new Decoder(); }

class Filter : public BaseFilter {
public:
    explicit Filter(UInt32 base) : m_base(base) {}
    UInt32 Control(UInt32 command) override {
        if (s_sent != nullptr) s_sent->push_back(m_base + command);
        return 0;
    }

private:
    UInt32 m_base;
};

// Entries 1..lastContent of group 1; a read is recorded by its content id.
class Media : public PlayMovieFtCtrlMedia {
public:
    using PlayMovieFtCtrlMedia::PlayMovieFtCtrlMedia;
    UInt32 lastContent = 1;
    std::vector<UInt32> reads;
    UInt32 ConvertErrorCode(UInt32 code) override { return code; }
    UInt32 Ready(bool, const EntryId& entry, bool, Int32, UInt32, Int64, bool) override {
        reads.push_back(entry.contentId);
        return 0;
    }
    std::vector<Int64> attributeStarts;
    UInt32 SetReadAttribute(bool, const EntryId& entry, bool, Int32, UInt32, Int64 start, bool) override {
        reads.push_back(entry.contentId);
        attributeStarts.push_back(start);
        return 0;
    }
    UInt32 ChgReadAttribute(Int32) override { return 0; }
    std::vector<UInt32> divideEntries;  // content ids handed to the edit-divide query
    UInt32 divideResult = 0;
    UInt32 SetEditDivideEntryId(const EntryId& entry) override {
        divideEntries.push_back(entry.contentId);
        return divideResult;
    }
    UInt32 GetCurrentEntryId(EntryId* entry) override {
        *entry = EntryId{0, 1, 1};
        return 0;
    }
    UInt32 GetNextEntryId(const EntryId& entry, bool forward, EntryId* next) override {
        const UInt32 id = forward ? entry.contentId + 1 : entry.contentId - 1;
        if (id == 0 || id > lastContent) return 0x1C000003;
        *next = EntryId{entry.category, entry.groupId, id};
        return 0;
    }
};

void PostEtc(void*, UInt32 event) {
    if (s_sent != nullptr) s_sent->push_back(0x800 + event);
}
void InitVpi(void*, bool) {}
void SetFormat(void*, UInt32) {}
std::vector<UInt32>* s_resume = nullptr;
void SetResume(void*, const UInt32 info[12]) {
    if (s_resume != nullptr) s_resume->assign(info, info + 12);
}
UInt8 s_editInfo[5] = {};  // top, last, photo movie, title protect, delete prohibit
void GetEdit(void*, UInt8 out[5]) { std::memcpy(out, s_editInfo, sizeof(s_editInfo)); }
const PlayMovieFtCtrl::PlayEtcOps kEtcOps = {&PostEtc, &InitVpi, &SetFormat, &SetResume, nullptr,
                                             nullptr,  nullptr,  &GetEdit,    nullptr};

struct Delivered {
    UInt32 id, result;
    std::vector<UInt8> data;
};

class RetryCam : public PlayMovieCam {
public:
    UInt32 Retry(UInt32 code) { return CheckReadRetry(code); }
    void SetContinuous(bool on) { m_continuousFlag = on; }
};

class DscProbe : public PlayMovieDsc {
public:
    UInt32 RetryCount() const { return m_readRetryCount; }
    void SetRetryCount(UInt32 n) { m_readRetryCount = n; }
};

// Where a stop meets a restart: held until the stream runs again, or served at once.
struct StopInRestartRow {
    UInt32 sub;
    bool camcorderServes, stillCameraServes;
};
constexpr StopInRestartRow kStopInRestartRows[] = {
    {PlayMovieCam::STATE_SUB_WAIT_STOP, false, false},
    {PlayMovieCam::STATE_SUB_WAIT_FLUSH, false, false},
    {PlayMovieCam::STATE_SUB_WAIT_CLEAR, false, false},
    {PlayMovieCam::STATE_SUB_WAIT_RUN_PAUSEREL, false, false},
    {PlayMovieCam::STATE_SUB_WAIT_DEC_READY, true, false},
    {PlayMovieCam::STATE_SUB_WAIT_EV_ERROR, true, true},
    {PlayMovieCam::STATE_SUB_WAIT_DEC_RUN, false, false},
    {PlayMovieCam::STATE_SUB_RUNNING, true, true},
    {PlayMovieCam::STATE_SUB_WAIT_FLUSH_AFT_DISP, true, true},
};

template <class CamType>
class PlayStartBase : public testing::Test {
protected:
    void SetUp() override {
        m_savedMaker = PlayMovieFtCtrl::mp_makeMovieDecoder;
        PlayMovieFtCtrl::mp_makeMovieDecoder = &MakeDecoder;
        s_sent = &sent;
        backing.assign(64 * kAreaBytes, 0);
        for (UInt32 i = 0; i < 64; ++i) {
            UInt8* at = backing.data() + i * kAreaBytes;
            table[i] = MemAreaInfo{at, 0x10000000 + i * kAreaBytes, kAreaBytes, 0,
                                   static_cast<Int64>(reinterpret_cast<uintptr_t>(at)) - (0x10000000 + i * kAreaBytes)};
        }
        cam.SetSequenceCallback(&PlayStartBase::OnCallback, this);
        cam.SetMemoryTable(table);
        media = new Media(&cam.GetFtCtrl());
        cam.GetFtCtrl().AdoptFtCtrlMedia(media, PlayMovieFtCtrl::kMediaMp4);
        cam.GetFtCtrl().SetReadFilters(&reader, &demux);
        cam.GetFtCtrl().SetMoviePlayEtc(&m_etc, &kEtcOps);
        const UInt8 enter[3] = {16, 128, 128};
        cam.SetEnterPbStandbyParam(enter, false);
        Post(PlayMovieCam::CMD_EnterPbStandby);
        Cb(PlayMovieCam::kSrcDecoder, 3);
        ASSERT_EQ(cam.GetState(), PlayMovieCam::STATE_IDLE);
        sent.clear();
        delivered.clear();
    }
    void TearDown() override {
        PlayMovieFtCtrl::mp_makeMovieDecoder = m_savedMaker;
        s_sent = nullptr;
        s_refusedCommand = 0;
    }
    static UInt32 OnCallback(UInt32 id, void* data, UInt32 size, UInt32 result, void* user) {
        const UInt8* bytes = static_cast<const UInt8*>(data);
        static_cast<PlayStartBase*>(user)->delivered.push_back({id, result, std::vector<UInt8>(bytes, bytes + size)});
        return 0;
    }
    // A play-etc event with its data words.
    void Side(UInt32 code, std::vector<UInt32> words) { Event(PlayMovieCam::kSrcEtc, code, std::move(words)); }
    void Event(UInt32 source, UInt32 code, std::vector<UInt32> words) {
        UInt32 event = 0, err = 0;
        cam.ConvertCallback(source, code, words.data(), static_cast<UInt32>(words.size() * 4), &event,
                            &err);
        cam.SetEventId(event);
        cam.SetErrCode(err);
        cam.SetEventData(words.data());
        cam.ProcessEvent(words.data());
    }
    static std::vector<Int32> Words(const std::vector<UInt8>& bytes) {
        std::vector<Int32> words(bytes.size() / 4);
        if (!words.empty()) std::memcpy(words.data(), bytes.data(), words.size() * 4);
        return words;
    }
    void Post(UInt32 event, UInt32 errCode = 0) {
        cam.SetEventId(event);
        cam.SetErrCode(errCode);
        cam.ProcessEvent(nullptr);
    }
    void Cb(UInt32 source, UInt32 code, UInt32 word = 0) {
        UInt32 event = 0, err = 0;
        cam.ConvertCallback(source, code, &word, sizeof(word), &event, &err);
        Post(event, err);
    }
    void Start(UInt32 speed, bool continuous, bool stopWhenTopMissing = false) {
        cam.SetPbStartParam({0, 1, 1}, speed, 0, -1, continuous, stopWhenTopMissing, false, {});
        Post(PlayMovieCam::CMD_PbStart);
    }
    // READY and both RUN completions.
    void ToDecoderReady() {
        Cb(1, 0x1001);
        Cb(1, 0x1003);
        Cb(3, 4);
    }
    void ThreeStops() {
        Cb(1, 0x1004);
        Cb(3, 5);
        Cb(4, 12);
    }
    // A stop's three completions and the flush: the stop answered with 0, the machine IDLE.
    void StopsToIdle() {
        ThreeStops();
        Cb(8, 6);
        EXPECT_EQ(LastAnswer(4), 0u);
        EXPECT_EQ(cam.GetState(), PlayMovieCam::STATE_IDLE);
    }
    // A stream change's reader pause, both stops and the flush answered.
    void PausedAndFlushed() {
        Cb(1, 0x1005);
        Cb(3, 5);
        Cb(4, 12);
        Cb(8, 6);
    }
    // After a stream change's clear: the pause release and the demultiplexer's RUN, then the
    // decoder's run-ready, RUN and first picture with nothing answered before the flush.
    void RunAgainToTheFlush() {
        Cb(1, 0x1006);
        Cb(3, 4);
        Cb(4, 19);
        Cb(4, 4);
        Cb(4, 14);
        EXPECT_TRUE(delivered.empty());
        Cb(8, 6);
    }
    // The decoder's run-ready and RUN, the first picture displayed and its flush answered.
    void RunToFirstPicture() {
        Cb(4, 19);
        Cb(4, 4);
        Cb(4, 14);
        Cb(8, 6);
    }
    void ToPlaying(UInt32 speed = PlayMovieCam::FWD, bool continuous = false) {
        Start(speed, continuous);
        ToDecoderReady();
        RunToFirstPicture();
        ASSERT_EQ(cam.GetState(), PlayMovieCam::STATE_PLAY_RUNNING);
        delivered.clear();
        sent.clear();
    }
    // Playing, then I PAUSE by a stream change from FWD: an I PAUSE without a direction.
    void ToIPauseFromFullSpeed() {
        ToPlaying();
        cam.SetChangePbSpeedParam(PlayMovieCam::I_PAUSE);
        Post(PlayMovieCam::CMD_ChangePbSpeed);
        PausedAndFlushed();
        Cb(1, 0x1007);
        Cb(1, 0x1006);
        Cb(3, 4);
        RunToFirstPicture();
        ASSERT_EQ(cam.GetState(), PlayMovieCam::STATE_PLAY_RUNNING);
        ASSERT_EQ(LastAnswer(5), 0u);
        ASSERT_EQ(cam.GetPreviousPbSpeed(), PlayMovieCam::I_PAUSE);
    }
    // The standby left and entered again with the transition effect, its open answered.
    void ReenterWithEffect() {
        Post(PlayMovieCam::CMD_ExitPbStandby);
        Cb(PlayMovieCam::kSrcDecoder, MovieDecoderIf::CMD_EXIT);
        const UInt8 enter[3] = {16, 128, 128};
        cam.SetEnterPbStandbyParam(enter, true);
        Post(PlayMovieCam::CMD_EnterPbStandby);
        Cb(PlayMovieCam::kSrcDecoder, MovieDecoderIf::CMD_ENTER);
        Cb(PlayMovieCam::kSrcDecoder, MovieDecoderIf::CMD_EFFECT_OPEN);
        ASSERT_EQ(cam.GetState(), PlayMovieCam::STATE_IDLE);
        sent.clear();
        delivered.clear();
    }
    // With the effect and nothing of it played yet, a start breaks and restarts the effect
    // before the stream runs.
    void ToPlayingWithEffect() {
        Start(PlayMovieCam::FWD, false);
        Cb(1, 0x1001);
        Cb(PlayMovieCam::kSrcDecoder, MovieDecoderIf::CMD_EFFECT_BREAK);
        Cb(PlayMovieCam::kSrcDecoder, MovieDecoderIf::CMD_EFFECT_RESTART);
        Cb(1, 0x1003);
        Cb(3, 4);
        RunToFirstPicture();
        ASSERT_EQ(cam.GetState(), PlayMovieCam::STATE_PLAY_RUNNING);
        delivered.clear();
        sent.clear();
    }
    // The decoder's run-ready; `next` is the still camera's next command (0: the camcorder's,
    // which names none).
    void RunReady(UInt32 err, UInt32 next) {
        if (next == 0) {
            Cb(4, 19, err);
        } else {
            Event(4, 19, {err, next});
        }
    }
    // A restart from its WAIT_STOP event by event up to the sub-state asked for; WAIT_EV_ERROR
    // by a failed run-ready.
    void RestartTo(UInt32 sub, UInt32 next) {
        if (sub == PlayMovieCam::STATE_SUB_WAIT_STOP) return;
        Cb(1, 0x1005);
        Cb(3, 5);
        Cb(4, 12);
        if (sub == PlayMovieCam::STATE_SUB_WAIT_FLUSH) return;
        Cb(8, 6);
        if (sub == PlayMovieCam::STATE_SUB_WAIT_CLEAR) return;
        Cb(1, 0x1007);
        if (sub == PlayMovieCam::STATE_SUB_WAIT_RUN_PAUSEREL) return;
        Cb(1, 0x1006);
        Cb(3, 4);
        if (sub == PlayMovieCam::STATE_SUB_WAIT_DEC_READY) return;
        const bool fail = sub == PlayMovieCam::STATE_SUB_WAIT_EV_ERROR;
        RunReady(fail ? DecoderErr::ER_MOVIE_DECODE_FAILED : 0, next);
        if (fail || sub == PlayMovieCam::STATE_SUB_WAIT_DEC_RUN) return;
        Cb(4, 4);
        if (sub == PlayMovieCam::STATE_SUB_RUNNING) return;
        Cb(4, 14);
    }
    // Every completion a restart or a stop waits for, over and over, until the machine is in
    // `state` (the ones a sub-state does not wait for are refused and change nothing).
    void DrainTo(UInt32 next, UInt32 state = PlayMovieCam::STATE_IDLE) {
        const std::pair<UInt32, UInt32> answers[] = {{1, 0x1005}, {3, 5},      {4, 12}, {1, 0x1004}, {8, 6},
                                                     {1, 0x1007}, {1, 0x1006}, {3, 4},  {4, 19},     {4, 4}};
        for (int pass = 0; pass < 4; ++pass) {
            for (const auto& [source, code] : answers) {
                if (cam.GetState() == state) return;
                if (source == 4 && code == 19) {
                    RunReady(0, next);
                } else {
                    Cb(source, code);
                }
            }
        }
    }
    // In every sub-state of a position change's restart (`playing` brings the movie to play
    // with the change's parameters set) a stop is held or served at once; either way it ends
    // the position change, answered as cancelled, and is answered once the filters have
    // stopped. A held speed change goes with it, and so does one that a cancel has dropped.
    template <class Playing>
    void StopInEachRestartSubState(Playing playing, UInt32 next, bool StopInRestartRow::*serves) {
        for (const StopInRestartRow& row : kStopInRestartRows) {
            SCOPED_TRACE(row.sub);
            ASSERT_NO_FATAL_FAILURE(playing());
            Post(PlayMovieCam::CMD_ChangePbPosition);
            RestartTo(row.sub, next);
            ASSERT_EQ(cam.GetState(), PlayMovieCam::STATE_RESTART);
            ASSERT_EQ(cam.GetStateSub(), row.sub);
            cam.SetChangePbSpeedParam(PlayMovieCam::PAUSE);
            Post(PlayMovieCam::CMD_ChangePbSpeed);
            Post(PlayMovieCam::CMD_CancelChangePbSpeed);
            EXPECT_EQ(LastAnswer(5), 0x1C000004u) << "the held speed change its cancel dropped";
            Post(PlayMovieCam::CMD_ChangePbSpeed);
            delivered.clear();
            Post(PlayMovieCam::CMD_PbStop);
            EXPECT_EQ(cam.GetState(), row.*serves ? PlayMovieCam::STATE_STOP : PlayMovieCam::STATE_RESTART);
            DrainTo(next);
            EXPECT_EQ(cam.GetState(), PlayMovieCam::STATE_IDLE);
            EXPECT_EQ(LastAnswer(15), 0x1C000004u);
            EXPECT_EQ(LastAnswer(5), 0x1C000004u);
            EXPECT_EQ(LastAnswer(4), 0u);
            delivered.clear();
        }
    }
    UInt32 LastAnswer(UInt32 id) const {
        for (auto it = delivered.rbegin(); it != delivered.rend(); ++it)
            if (it->id == id) return it->result;
        return 0xFFFFFFFF;
    }

    static constexpr UInt32 kAreaBytes = 8192;
    std::vector<UInt8> backing;
    CamType cam;
    MemAreaInfo table[64];
    Media* media = nullptr;
    Filter reader{0};
    Filter demux{0x300};
    int m_etc = 0;
    Sent sent;
    std::vector<Delivered> delivered;

private:
    MovieDecoderIf* (*m_savedMaker)() = nullptr;
};

class PlayMovieStart : public PlayStartBase<RetryCam> {};
class PlayMovieDscStart : public PlayStartBase<DscProbe> {
protected:
    // An MP4 movie playing at FWD with the decoder entered.
    void DscToPlaying() {
        cam.SetPbStartParamByPath("MP_ROOT/100ANV01/MAH00001.MP4", PlayMovieCam::FWD, 0);
        Post(PlayMovieCam::CMD_PbStart);
        Cb(1, 0x1001);
        Cb(1, 0x1003);
        Cb(3, 4);
        Event(4, 19, {0, PlayMovieDsc::kNextEnter});
        Cb(4, 3);
        Cb(4, 4);
        Cb(4, 14);
        Cb(8, 6);
        ASSERT_EQ(cam.GetState(), PlayMovieCam::STATE_PLAY_RUNNING);
        ASSERT_TRUE(cam.IsDecoderEntered());
        delivered.clear();
        sent.clear();
    }
    // A position change of the playing movie up to the reader's clear (its stops and the
    // flush answered).
    void DscPositionChangeToClear() {
        cam.SetChangePbPositionParam("MP_ROOT/100ANV01/MAH00001.MP4", PlayMovieCam::FWD, 1000);
        Post(PlayMovieCam::CMD_ChangePbPosition);
        PausedAndFlushed();
        Cb(1, 0x1007);
    }
    // A speed change by stream change up to both RUN completions (the run-ready ahead of them
    // when asked for).
    void DscStreamChangeToRun(UInt32 speed, bool runReadyFirst, UInt32 next) {
        cam.SetChangePbSpeedParam(speed);
        Post(PlayMovieCam::CMD_ChangePbSpeed);
        ASSERT_EQ(cam.GetState(), PlayMovieCam::STATE_CHANGE_PB_SPEED);
        ASSERT_EQ(cam.GetStateSub(), PlayMovieCam::STATE_SUB_WAIT_STOP);
        PausedAndFlushed();
        ASSERT_EQ(cam.GetStateSub(), PlayMovieCam::STATE_SUB_WAIT_CLEAR);  // no effect step
        Cb(1, 0x1007);
        ASSERT_EQ(cam.GetStateSub(), PlayMovieCam::STATE_SUB_WAIT_RUN);
        if (runReadyFirst) Event(4, 19, {0, next});
        Cb(1, 0x1006);
        Cb(3, 4);
    }
};

}  // namespace play_movie_start_test

using namespace play_movie_start_test;

TEST_F(PlayMovieStart, AStartRunsTheFiltersInOrderAndAnswersAtTheFirstPictureAfterTheFlush) {
    Start(PlayMovieCam::FWD, false);
    EXPECT_EQ(media->reads, std::vector<UInt32>{1});
    EXPECT_EQ(cam.GetState(), PlayMovieCam::STATE_START);
    EXPECT_EQ(cam.GetStateSub(), PlayMovieCam::STATE_SUB_WAIT_READY);
    Cb(1, 0x1001);
    EXPECT_EQ(sent, (Sent{0x304, 0x1003}));  // demultiplexer run, then the reader's
    // The decoder's run-ready before both runs is kept and taken once they are in.
    Cb(4, 19);
    Cb(1, 0x1003);
    EXPECT_EQ(cam.GetStateSub(), PlayMovieCam::STATE_SUB_WAIT_RUN);
    Cb(3, 4);
    EXPECT_EQ(sent.back(), 0x404u);  // decoder CMD_RUN
    EXPECT_EQ(cam.GetStateSub(), PlayMovieCam::STATE_SUB_WAIT_DEC_RUN);
    Cb(4, 4);
    EXPECT_EQ(cam.GetStateSub(), PlayMovieCam::STATE_SUB_RUNNING);
    Cb(4, 14);
    EXPECT_EQ(sent.back(), 0x80Bu);  // the play-etc flush
    EXPECT_TRUE(delivered.empty());
    Cb(8, 6);
    ASSERT_EQ(delivered.size(), 2u);
    EXPECT_EQ(delivered[0].id, 2u);
    EXPECT_EQ(delivered[0].result, 0u);
    EXPECT_EQ(delivered[1].id, 8u);
    EXPECT_EQ(cam.GetState(), PlayMovieCam::STATE_PLAY_RUNNING);
    EXPECT_EQ(cam.GetCmdId(), 0u);
}

TEST_F(PlayMovieStart, AFailedReadyEndsTheStartOrReadsTheNextEntry) {
    const struct {
        const char* name;
        bool continuous;
        bool cancel;
        UInt32 code;
        UInt32 answer;  // 0xFFFFFFFF: not answered, the next entry is read
    } rows[] = {
        {"unreadable ends even a continuous play", true, false, 0x1C000033, 0x1C000033},
        {"unreadable is answered before a cancel", true, true, 0x1C000033, 0x1C000033},
        {"a cancel ends a continuous play's skip", true, true, 0x1C00001A, 0x1C000004},
        {"no continuous play", false, false, 0x1C00001A, 0x1C00001A},
        {"continuous play reads the next entry", true, false, 0x1C00001A, 0xFFFFFFFF},
    };
    for (const auto& row : rows) {
        delivered.clear();
        media->reads.clear();
        media->lastContent = 2;
        cam.ClearCancelFlag();
        Start(PlayMovieCam::FWD, row.continuous);
        if (row.cancel) cam.SetCancelFlag(true);
        Cb(1, 0x1001, row.code);
        EXPECT_EQ(LastAnswer(2), row.answer) << row.name;
        if (row.answer == 0xFFFFFFFF) {
            EXPECT_EQ(media->reads, (std::vector<UInt32>{1, 2})) << row.name;
            EXPECT_EQ(cam.GetStateSub(), PlayMovieCam::STATE_SUB_WAIT_READY);
            // The last entry fails too: nothing follows it.
            Cb(1, 0x1001, row.code);
            EXPECT_EQ(LastAnswer(2), row.code) << row.name;
        }
        EXPECT_EQ(cam.GetState(), PlayMovieCam::STATE_IDLE) << row.name;
    }
}

TEST_F(PlayMovieStart, AStreamEndBeforeTheFirstPictureAnswersByTheDirection) {
    const struct {
        UInt32 speed, answer;
    } rows[] = {{PlayMovieCam::FWD, 0x1C000013}, {PlayMovieCam::REVIEW_1, 0x1C000012}, {PlayMovieCam::PAUSE, 0},
                {PlayMovieCam::I_PAUSE, 0}};
    for (const auto& row : rows) {
        delivered.clear();
        Start(row.speed, false);
        ToDecoderReady();
        Cb(4, 19);
        Cb(4, 4);
        Cb(4, 15);
        EXPECT_EQ(cam.GetStateSub(), PlayMovieCam::STATE_SUB_WAIT_STOP);
        EXPECT_TRUE(delivered.empty());
        ThreeStops();
        EXPECT_EQ(LastAnswer(2), row.answer) << row.speed;
        EXPECT_EQ(cam.GetState(), PlayMovieCam::STATE_IDLE);
    }
}

TEST_F(PlayMovieStart, AMissingContentEndsTheStartOrSkipsUntilNoEntryIsLeft) {
    // With stop-when-top the start ends once the filters stop.
    Start(PlayMovieCam::FWD, true, true);
    Cb(1, 0x1001);
    Cb(1, 0x1003, 0x1C000030);
    Cb(3, 4);
    EXPECT_EQ(sent.back(), 0x40Cu);  // reader cancel, demultiplexer and decoder stop
    Cb(1, 0x1002);
    Cb(3, 5);
    Cb(4, 12);
    EXPECT_EQ(LastAnswer(2), 0x1C000030u);

    // Without it the next entry is read; with none left the answer is 0x1C000031.
    media->lastContent = 2;
    media->reads.clear();
    Start(PlayMovieCam::FWD, true, false);
    Cb(1, 0x1001);
    Cb(1, 0x1003, 0x1C000030);
    Cb(3, 4);
    Cb(1, 0x1002);
    Cb(3, 5);
    Cb(4, 12);
    EXPECT_EQ(media->reads, (std::vector<UInt32>{1, 2}));
    EXPECT_EQ(cam.GetStateSub(), PlayMovieCam::STATE_SUB_WAIT_READY);
    Cb(1, 0x1001);
    Cb(1, 0x1003, 0x1C000030);
    Cb(3, 4);
    Cb(1, 0x1002);
    Cb(3, 5);
    Cb(4, 12);
    EXPECT_EQ(LastAnswer(2), 0x1C000031u);
    EXPECT_EQ(cam.GetState(), PlayMovieCam::STATE_IDLE);
}

TEST_F(PlayMovieStart, AFailedDemultiplexerRunEndsTheStartInsteadOfWaiting) {
    Start(PlayMovieCam::FWD, false);
    Cb(1, 0x1001);
    Cb(1, 0x1003);
    Cb(3, 4, 0x1C00001A);
    EXPECT_EQ(cam.GetStateSub(), PlayMovieCam::STATE_SUB_WAIT_STOP);
    Cb(1, 0x1002);
    Cb(3, 5);
    Cb(4, 12);
    EXPECT_EQ(LastAnswer(2), 0x1C00001Au);
    EXPECT_EQ(cam.GetState(), PlayMovieCam::STATE_IDLE);
}

TEST_F(PlayMovieStart, ACancelDuringTheRunsWaitsForThemAndIsAnsweredWhenTheFiltersHaveStopped) {
    Start(PlayMovieCam::FWD, false);
    Cb(1, 0x1001);
    cam.SetCancelFlag(true);
    Post(PlayMovieCam::CMD_CancelPbStart);
    EXPECT_EQ(cam.GetStateSub(), PlayMovieCam::STATE_SUB_WAIT_RUN);
    Cb(1, 0x1003);
    Cb(3, 4);
    EXPECT_EQ(cam.GetStateSub(), PlayMovieCam::STATE_SUB_WAIT_STOP);
    EXPECT_TRUE(delivered.empty());
    ThreeStops();
    EXPECT_EQ(LastAnswer(2), 0x1C000004u);
    EXPECT_EQ(cam.GetState(), PlayMovieCam::STATE_IDLE);
}

TEST_F(PlayMovieStart, ADecoderHardwareErrorStopsTheStartAndIsAlsoAnInternalStop) {
    Start(PlayMovieCam::FWD, false);
    ToDecoderReady();
    Cb(4, 19);
    Cb(4, 4);
    Cb(4, 16, DecoderErr::ER_MOVIE_DECODER_HW_ERROR);
    ThreeStops();
    ASSERT_GE(delivered.size(), 2u);
    EXPECT_EQ(delivered[delivered.size() - 2].id, 7u);
    EXPECT_EQ(delivered[delivered.size() - 2].result, 0x1C000007u);
    EXPECT_EQ(delivered.back().id, 2u);
    EXPECT_EQ(delivered.back().result, 0x1C000007u);
}

TEST_F(PlayMovieStart, AStopIsAnsweredAfterTheThreeStopsAndTheFlush) {
    ToPlaying();
    Post(PlayMovieCam::CMD_PbStop);
    EXPECT_EQ(sent, (Sent{0x305, 0x1004, 0x40C}));  // demultiplexer, reader, decoder
    Cb(4, 12);
    Cb(1, 0x1004, 0x51000002);  // counted whatever it says
    EXPECT_TRUE(delivered.empty());
    Cb(3, 5);
    EXPECT_EQ(sent.back(), 0x80Bu);
    EXPECT_EQ(cam.GetStateSub(), PlayMovieCam::STATE_SUB_WAIT_FLUSH);
    EXPECT_TRUE(delivered.empty());
    Cb(8, 6);
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].id, 4u);
    EXPECT_EQ(delivered[0].result, 0u);
    EXPECT_EQ(cam.GetState(), PlayMovieCam::STATE_IDLE);
}

// While the stops are awaited a command is refused (answered with 0x1C000010) and a play-etc
// report taken, neither of them a stop: the stop ends at IDLE once its own three completions
// and the flush are in.
TEST_F(PlayMovieStart, WhileStoppingACommandIsRefusedAndASideEventTakenWithoutEndingTheWait) {
    ToPlaying();
    Post(PlayMovieCam::CMD_PbStop);
    cam.SetChangePbSpeedParam(PlayMovieCam::PAUSE);
    Post(PlayMovieCam::CMD_ChangePbSpeed);
    EXPECT_EQ(cam.GetProcessResult(), 0x1C000003u);
    EXPECT_EQ(LastAnswer(5), 0x1C000010u);
    Side(3, {0, 0, 1, 7, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(cam.GetProcessResult(), 0u);
    Cb(4, 12);
    Cb(1, 0x1004);
    EXPECT_EQ(cam.GetState(), PlayMovieCam::STATE_STOP);
    EXPECT_EQ(cam.GetStateSub(), PlayMovieCam::STATE_SUB_WAIT_STOP);
    Cb(3, 5);
    EXPECT_EQ(cam.GetStateSub(), PlayMovieCam::STATE_SUB_WAIT_FLUSH);
    EXPECT_EQ(LastAnswer(4), 0xFFFFFFFFu);  // not answered yet
    Cb(8, 6);
    EXPECT_EQ(LastAnswer(4), 0u);
    EXPECT_EQ(cam.GetState(), PlayMovieCam::STATE_IDLE);
}

TEST_F(PlayMovieStart, ACleanEndParksTheMachineAndAStopHeldDuringTheFlushIsServedAfterIt) {
    const struct {
        UInt32 speed, code, sub;
    } rows[] = {{PlayMovieCam::FWD, 0x1C000013, PlayMovieCam::STATE_SUB_STOP_END},
                {PlayMovieCam::REVIEW_2, 0x1C000012, PlayMovieCam::STATE_SUB_STOP_TOP}};
    for (const auto& row : rows) {
        ToPlaying(row.speed);
        Cb(4, 15);
        EXPECT_EQ(cam.GetState(), PlayMovieCam::STATE_INTERNAL_STOP);
        EXPECT_EQ(cam.GetStateSub(), PlayMovieCam::STATE_SUB_WAIT_FLUSH);
        Cb(8, 6);
        ASSERT_EQ(delivered.size(), 1u);
        EXPECT_EQ(delivered[0].id, 7u);
        EXPECT_EQ(delivered[0].result, row.code);
        EXPECT_EQ(cam.GetStateSub(), row.sub);
        Post(PlayMovieCam::CMD_PbStop);
        StopsToIdle();
    }

    ToPlaying();
    Cb(4, 15);
    Post(PlayMovieCam::CMD_PbStop);
    Post(PlayMovieCam::CMD_GetEditDivideInfo);
    EXPECT_TRUE(delivered.empty());  // both held
    Cb(8, 6);
    ASSERT_EQ(delivered.size(), 2u);
    EXPECT_EQ(delivered[0].id, 7u);
    EXPECT_EQ(delivered[1].id, 6u);  // no current entry is known
    EXPECT_EQ(delivered[1].result, 0x1C000003u);
    EXPECT_EQ(cam.GetState(), PlayMovieCam::STATE_STOP);
    StopsToIdle();
}

// A stop and a speed change both held during the end-of-stream flush: the stop is served and
// the speed change refused, so the stop's completions find the machine stopping and the stop
// is answered.
TEST_F(PlayMovieStart, AStopHeldWithASpeedChangeDuringTheEndFlushIsServedAndTheChangeRefused) {
    ToPlaying();
    Side(3, {0, 0, 1, 7, 0, 0, 0, 0, 0, 0});  // a current entry for the edit-divide query
    Cb(4, 15);
    Post(PlayMovieCam::CMD_PbStop);
    cam.SetChangePbSpeedParam(PlayMovieCam::PAUSE);
    Post(PlayMovieCam::CMD_ChangePbSpeed);
    Post(PlayMovieCam::CMD_GetEditDivideInfo);
    delivered.clear();
    sent.clear();
    Cb(8, 6);
    ASSERT_EQ(delivered.size(), 3u);
    EXPECT_EQ(delivered[0].id, 7u);
    EXPECT_EQ(delivered[0].result, 0x1C000013u);
    EXPECT_EQ(delivered[1].id, 5u);
    EXPECT_EQ(delivered[1].result, 0x1C000010u);
    EXPECT_EQ(delivered[2].id, 6u);
    EXPECT_EQ(delivered[2].result, 0x1C000010u);
    EXPECT_EQ(sent, (Sent{0x305, 0x1004, 0x40C}));  // the stop's commands only
    EXPECT_EQ(cam.GetState(), PlayMovieCam::STATE_STOP);
    StopsToIdle();
}

// A speed change and an edit-divide query both held during the end-of-stream flush: the
// speed change is served, the query refused rather than dropped.
TEST_F(PlayMovieStart, ARequestLeftBehindAfterTheEndFlushIsRefusedNotDropped) {
    ToPlaying();
    Side(3, {0, 0, 1, 7, 0, 0, 0, 0, 0, 0});
    Cb(4, 15);
    cam.SetChangePbSpeedParam(PlayMovieCam::FWD);
    Post(PlayMovieCam::CMD_ChangePbSpeed);
    Post(PlayMovieCam::CMD_GetEditDivideInfo);
    delivered.clear();
    Cb(8, 6);
    ASSERT_EQ(delivered.size(), 3u);
    EXPECT_EQ(delivered[0].id, 7u);
    EXPECT_EQ(delivered[1].id, 5u);
    EXPECT_EQ(delivered[1].result, 0x1C000013u);  // forward at the end
    EXPECT_EQ(delivered[2].id, 6u);
    EXPECT_EQ(delivered[2].result, 0x1C000010u);
    EXPECT_EQ(cam.GetStateSub(), PlayMovieCam::STATE_SUB_STOP_END);
}

// A continuous play whose content goes missing at its last entry skips to an entry that does
// not exist: the stop is reported as the end (0x1C000013) and the machine parks in
// STOP_NO_EXIST_END, where a position change is refused (0x1C000010) and a stop still leads
// back to IDLE.
TEST_F(PlayMovieStart, AMissingLastContentParksAtTheEndWhereAPositionChangeIsRefused) {
    ToPlaying(PlayMovieCam::FWD, true);
    Side(3, {0, 0, 1, 1, 0, 0, 0, 0, 0, 0});  // the stream is at content 1, the last
    delivered.clear();
    Cb(1, 0x2001, 0x1C000030);  // the reader finds the content gone
    Cb(4, 15);                   // and the stream ends: a skip to the next entry
    ASSERT_EQ(cam.GetState(), PlayMovieCam::STATE_RESTART);
    PausedAndFlushed();
    Cb(1, 0x1007);  // cleared: there is no next entry
    EXPECT_EQ(cam.GetState(), PlayMovieCam::STATE_INTERNAL_STOP);
    EXPECT_EQ(cam.GetStateSub(), PlayMovieCam::STATE_SUB_STOP_NO_EXIST_END);
    ASSERT_EQ(delivered.back().id, 7u);
    EXPECT_EQ(delivered.back().result, 0x1C000030u);
    EXPECT_EQ(Words(delivered.back().data), (std::vector<Int32>{0x1C000013}));  // reported as the end
    cam.SetChangePbPositionParam(PlayMovieCam::EntryId{0, 1, 1}, PlayMovieCam::FWD, 0u);
    Post(PlayMovieCam::CMD_ChangePbPosition);
    EXPECT_EQ(LastAnswer(15), 0x1C000010u);
    EXPECT_EQ(cam.GetStateSub(), PlayMovieCam::STATE_SUB_STOP_NO_EXIST_END);
    Post(PlayMovieCam::CMD_PbStop);
    StopsToIdle();
}

TEST_F(PlayMovieStart, AHardwareErrorWhilePlayingIsAnInternalStopThatOnlyAStopLeaves) {
    ToPlaying();
    Cb(4, 16, DecoderErr::ER_MOVIE_DECODER_HW_ERROR);
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].id, 7u);
    EXPECT_EQ(delivered[0].result, 0x1C000007u);
    EXPECT_EQ(cam.GetState(), PlayMovieCam::STATE_INTERNAL_STOP);
    EXPECT_EQ(cam.GetStateSub(), PlayMovieCam::STATE_SUB_STOP_ERROR);
    EXPECT_TRUE(sent.empty());  // the filters are left as they are
    Post(PlayMovieCam::CMD_GetEditDivideInfo);
    EXPECT_EQ(delivered.back().id, 6u);
    EXPECT_EQ(delivered.back().result, 0x1C000010u);
    Post(PlayMovieCam::CMD_PbStop);
    StopsToIdle();
}

TEST_F(PlayMovieStart, APauseFromFullSpeedChangesInTheDecoderAndIsAnsweredAfterTheFlush) {
    ToPlaying();
    cam.SetChangePbSpeedParam(PlayMovieCam::PAUSE);
    Post(PlayMovieCam::CMD_ChangePbSpeed);
    EXPECT_EQ(sent, Sent{0x405});  // the decoder's CHANGE_SPEED only
    EXPECT_EQ(cam.GetState(), PlayMovieCam::STATE_CHANGE_PB_SPEED);
    Cb(4, 5);
    EXPECT_EQ(sent.back(), 0x80Bu);
    EXPECT_TRUE(delivered.empty());
    Cb(8, 6);
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].id, 5u);
    EXPECT_EQ(delivered[0].result, 0u);
    EXPECT_EQ(cam.GetState(), PlayMovieCam::STATE_PLAY_RUNNING);
    EXPECT_EQ(cam.GetPbSpeed(), static_cast<UInt32>(PlayMovieCam::PAUSE));

    // A speed outside the table is refused; one the table leaves alone is answered at once.
    cam.SetChangePbSpeedParam(25);
    Post(PlayMovieCam::CMD_ChangePbSpeed);
    EXPECT_EQ(delivered.back().result, 0x1C000001u);
    cam.SetChangePbSpeedParam(PlayMovieCam::PAUSE);
    Post(PlayMovieCam::CMD_ChangePbSpeed);
    EXPECT_EQ(delivered.back().id, 5u);
    EXPECT_EQ(delivered.back().result, 0u);
    EXPECT_EQ(cam.GetState(), PlayMovieCam::STATE_PLAY_RUNNING);
}

TEST_F(PlayMovieStart, APauseFromAnIPictureSpeedIsAnIPauseAndTheSameSpeedAgainRunsTheStreamAgain) {
    ToPlaying(PlayMovieCam::CUE_1);
    cam.SetChangePbSpeedParam(PlayMovieCam::PAUSE);
    Post(PlayMovieCam::CMD_ChangePbSpeed);
    EXPECT_EQ(cam.GetPbSpeed(), static_cast<UInt32>(PlayMovieCam::I_PAUSE));
    EXPECT_EQ(cam.GetPreviousPbSpeed(), static_cast<UInt32>(PlayMovieCam::CUE_1));
    EXPECT_EQ(sent, Sent{0x405});
    Cb(4, 5);
    Cb(8, 6);
    EXPECT_EQ(delivered.back().result, 0u);
    sent.clear();
    cam.SetChangePbSpeedParam(PlayMovieCam::CUE_1);
    Post(PlayMovieCam::CMD_ChangePbSpeed);
    EXPECT_EQ(sent, (Sent{0x305, 0x1005, 0x40C}));  // demultiplexer stop, reader pause, decoder stop
    EXPECT_EQ(cam.GetStateSub(), PlayMovieCam::STATE_SUB_WAIT_STOP);
    delivered.clear();
    PausedAndFlushed();
    EXPECT_EQ(sent.back(), 0x1007u);
    Cb(1, 0x1007);
    EXPECT_EQ(cam.GetStateSub(), PlayMovieCam::STATE_SUB_WAIT_RUN);
    RunAgainToTheFlush();
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].id, 5u);
    EXPECT_EQ(delivered[0].result, 0u);
    EXPECT_EQ(cam.GetState(), PlayMovieCam::STATE_PLAY_RUNNING);
    EXPECT_EQ(cam.GetPbSpeed(), static_cast<UInt32>(PlayMovieCam::CUE_1));
}

TEST_F(PlayMovieStart, AStreamEndDuringAPauseChangeParksAtTheEndWithBothAnswers) {
    ToPlaying();
    cam.SetChangePbSpeedParam(PlayMovieCam::PAUSE);
    Post(PlayMovieCam::CMD_ChangePbSpeed);
    Cb(4, 15);
    Cb(4, 5);
    Cb(8, 6);
    ASSERT_EQ(delivered.size(), 2u);
    EXPECT_EQ(delivered[0].id, 7u);
    EXPECT_EQ(delivered[0].result, 0x1C000013u);
    EXPECT_EQ(delivered[1].id, 5u);
    EXPECT_EQ(delivered[1].result, 0x1C000013u);
    EXPECT_EQ(cam.GetState(), PlayMovieCam::STATE_INTERNAL_STOP);
    EXPECT_EQ(cam.GetStateSub(), PlayMovieCam::STATE_SUB_STOP_END);
    // Forward again at the end is answered at once, nothing is sent.
    sent.clear();
    cam.SetChangePbSpeedParam(PlayMovieCam::FWD);
    Post(PlayMovieCam::CMD_ChangePbSpeed);
    EXPECT_EQ(delivered.back().id, 5u);
    EXPECT_EQ(delivered.back().result, 0x1C000013u);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(cam.GetStateSub(), PlayMovieCam::STATE_SUB_STOP_END);
}

TEST_F(PlayMovieStart, TheSpeedChangeTableKeepsItsEdgesClear) {
    for (UInt32 to = 0; to < PlayMovieCam::kSpeedTblNum; ++to) EXPECT_EQ(PlayMovieCam::ChgSpdTbl[20][to], 0) << to;
    for (UInt32 from = 0; from <= 20; ++from) {
        for (UInt32 to = 20; to < PlayMovieCam::kSpeedTblNum; ++to) EXPECT_EQ(PlayMovieCam::ChgSpdTbl[from][to], 0);
    }
    EXPECT_EQ(PlayMovieCam::ChgSpdTbl[PlayMovieCam::FWD][PlayMovieCam::PAUSE], 1);
    EXPECT_EQ(PlayMovieCam::ChgSpdTbl[PlayMovieCam::CUE_1][PlayMovieCam::I_PAUSE], 1);
    EXPECT_EQ(PlayMovieCam::ChgSpdTbl[PlayMovieCam::STEP_RVS][PlayMovieCam::I_PAUSE], 0);
    EXPECT_EQ(PlayMovieCam::ChgSpdTbl[PlayMovieCam::RVS][PlayMovieCam::SLOW_RVS_2], 1);
}

TEST_F(PlayMovieStart, ReadFailuresRetryFiveTimesThenSkipOrGiveUp) {
    for (bool continuous : {false, true}) {
        RetryCam fresh;
        fresh.SetContinuous(continuous);
        std::vector<UInt32> answers;
        for (int i = 1; i <= 19; ++i) answers.push_back(fresh.Retry(0x1C00001A));
        const UInt32 skip = continuous ? 2 : 3;
        const std::vector<UInt32> expected = {1, 1, 1, 1, 1, skip, 1, 1, 1, 1, 1, skip, 1, 1, 1, 1, 1, skip, 3};
        EXPECT_EQ(answers, expected) << continuous;
        EXPECT_EQ(fresh.Retry(0x1C000030), skip);  // a missing content is not counted
    }
}

TEST_F(PlayMovieStart, ABackwardRetryOfAPositionChangeReadsTwoSecondsEarlierAndTheRestartEndsAtThePicture) {
    const struct {
        UInt32 startMs;
        Int64 retryTicks;
    } rows[] = {{10000, 720000}, {1000, 1}};
    for (const auto& row : rows) {
        ToPlaying(PlayMovieCam::REVIEW_1);
        cam.SetChangePbPositionParam(PlayMovieCam::EntryId{0, 1, 1}, PlayMovieCam::REVIEW_1, row.startMs);
        Post(PlayMovieCam::CMD_ChangePbPosition);
        EXPECT_EQ(sent, (Sent{0x1005, 0x305, 0x40C}));
        EXPECT_EQ(cam.GetState(), PlayMovieCam::STATE_RESTART);
        Cb(1, 0x1005);
        Cb(3, 5);
        Cb(4, 12);
        EXPECT_EQ(sent.back(), 0x80Bu);
        Cb(8, 6);
        EXPECT_EQ(sent.back(), 0x1007u);  // the reader's clear
        media->attributeStarts.clear();
        Cb(1, 0x1007);
        EXPECT_EQ(media->attributeStarts, std::vector<Int64>{0});  // the position keeps its time
        EXPECT_EQ(cam.GetStartTime90k(), static_cast<Int64>(row.startMs) * 90);
        Cb(1, 0x1006);
        Cb(3, 4);
        Cb(4, 19, DecoderErr::ER_MOVIE_DECODE_FAILED);  // the run-ready fails
        EXPECT_EQ(cam.GetStateSub(), PlayMovieCam::STATE_SUB_WAIT_EV_ERROR);
        Cb(1, 0x2001, 0x51000009);  // and the read: a retry
        EXPECT_EQ(cam.GetStateSub(), PlayMovieCam::STATE_SUB_WAIT_STOP);
        PausedAndFlushed();
        media->attributeStarts.clear();
        Cb(1, 0x1007);
        EXPECT_EQ(media->attributeStarts, std::vector<Int64>{-1});
        EXPECT_EQ(cam.GetStartTime90k(), row.retryTicks);
        RunAgainToTheFlush();
        ASSERT_EQ(delivered.size(), 1u);
        EXPECT_EQ(delivered[0].id, 15u);
        EXPECT_EQ(delivered[0].result, 0u);
        EXPECT_EQ(cam.GetState(), PlayMovieCam::STATE_PLAY_RUNNING);
        Post(PlayMovieCam::CMD_PbStop);
        StopsToIdle();
    }
}

TEST_F(PlayMovieStart, AStopDuringARestartIsHeldUntilTheClearOrActsAtOnceOnceRunning) {
    ToPlaying();
    cam.SetChangePbPositionParam(PlayMovieCam::EntryId{0, 1, 1}, PlayMovieCam::FWD, 0u);
    Post(PlayMovieCam::CMD_ChangePbPosition);
    Cb(1, 0x1005);
    Cb(3, 5);
    Cb(4, 12);
    Post(PlayMovieCam::CMD_PbStop);  // in WAIT_FLUSH: held
    EXPECT_EQ(cam.GetState(), PlayMovieCam::STATE_RESTART);
    cam.SetChangePbSpeedParam(PlayMovieCam::PAUSE);
    Post(PlayMovieCam::CMD_ChangePbSpeed);  // held too
    Cb(8, 6);
    sent.clear();
    delivered.clear();
    Cb(1, 0x1007);
    EXPECT_EQ(sent, Sent{0x1004});  // only the reader is left to stop
    EXPECT_EQ(cam.GetState(), PlayMovieCam::STATE_STOP);
    // The stop ends the position change and the held speed change: both are answered.
    ASSERT_EQ(delivered.size(), 2u);
    EXPECT_EQ(delivered[0].id, 15u);
    EXPECT_EQ(delivered[0].result, 0x1C000004u);
    EXPECT_EQ(delivered[1].id, 5u);
    EXPECT_EQ(delivered[1].result, 0x1C000004u);
    Cb(1, 0x1004);
    Cb(8, 6);
    EXPECT_EQ(LastAnswer(4), 0u);
    EXPECT_EQ(cam.GetState(), PlayMovieCam::STATE_IDLE);

    ToPlaying();
    cam.SetChangePbPositionParam(PlayMovieCam::EntryId{0, 1, 1}, PlayMovieCam::FWD, 0u);
    Post(PlayMovieCam::CMD_ChangePbPosition);
    PausedAndFlushed();
    Cb(1, 0x1007);
    Cb(1, 0x1006);
    Cb(3, 4);
    Cb(4, 19);
    Cb(4, 4);
    EXPECT_EQ(cam.GetStateSub(), PlayMovieCam::STATE_SUB_RUNNING);
    delivered.clear();
    Post(PlayMovieCam::CMD_PbStop);
    EXPECT_EQ(cam.GetState(), PlayMovieCam::STATE_STOP);
    EXPECT_EQ(LastAnswer(15), 0x1C000004u);
}

// A position change whose content has gone, on a single-content play, ends its restart: the
// position change is answered, and so is a speed change the restart held meanwhile.
TEST_F(PlayMovieStart, ARestartThatEndsAnswersTheChangesItHeld) {
    ToPlaying();
    cam.SetChangePbPositionParam(PlayMovieCam::EntryId{0, 1, 1}, PlayMovieCam::FWD, 0u);
    Post(PlayMovieCam::CMD_ChangePbPosition);
    Cb(1, 0x1005);
    Cb(3, 5);
    Cb(4, 12);
    cam.SetChangePbSpeedParam(PlayMovieCam::PAUSE);
    Post(PlayMovieCam::CMD_ChangePbSpeed);  // held
    Cb(8, 6);
    Cb(1, 0x1007);
    Cb(1, 0x1006, 0x1C000030);  // the content is gone: the next entry, which needs continuous play
    Cb(3, 4);
    Cb(3, 5);
    Cb(4, 12);
    Cb(8, 6);
    delivered.clear();
    Cb(1, 0x1007);
    EXPECT_EQ(cam.GetState(), PlayMovieCam::STATE_INTERNAL_STOP);
    EXPECT_EQ(LastAnswer(15), 0x1C000030u);
    EXPECT_EQ(LastAnswer(5), 0x1C000030u) << "the held speed change";
    Post(PlayMovieCam::CMD_PbStop);
    StopsToIdle();
}

// A speed change held by the restart of a start is answered when the start ends there, here
// by its cancel.
TEST_F(PlayMovieStart, ACancelledStartAnswersTheSpeedChangeItsRestartHeld) {
    Start(PlayMovieCam::FWD, false);
    ToDecoderReady();
    Cb(4, 19);
    Cb(4, 4);
    Cb(4, 16, DecoderErr::ER_MOVIE_DECODE_FAILED);  // the start's stream read again
    ASSERT_EQ(cam.GetState(), PlayMovieCam::STATE_RESTART);
    cam.SetChangePbSpeedParam(PlayMovieCam::PAUSE);
    Post(PlayMovieCam::CMD_ChangePbSpeed);  // held
    PausedAndFlushed();
    Cb(1, 0x1007);
    Cb(1, 0x1006);
    Cb(3, 4);
    Cb(4, 19);
    Cb(4, 4);
    ASSERT_EQ(cam.GetStateSub(), PlayMovieCam::STATE_SUB_RUNNING);
    delivered.clear();
    cam.SetCancelFlag(true);
    Post(PlayMovieCam::CMD_CancelPbStart);
    EXPECT_EQ(cam.GetState(), PlayMovieCam::STATE_START);
    EXPECT_EQ(LastAnswer(5), 0x1C000004u);
    ThreeStops();
    EXPECT_EQ(LastAnswer(2), 0x1C000004u);
    EXPECT_EQ(cam.GetState(), PlayMovieCam::STATE_IDLE);
    cam.ClearCancelFlag();
}

TEST_F(PlayMovieStart, AFailedPauseOrClearInARestartStopsItAndAnswersTheCommand) {
    for (UInt32 failing : {0x1005u, 0x1007u}) {
        ToPlaying();
        cam.SetChangePbPositionParam(PlayMovieCam::EntryId{0, 1, 1}, PlayMovieCam::FWD, 0u);
        Post(PlayMovieCam::CMD_ChangePbPosition);
        if (failing == 0x1007u) {
            PausedAndFlushed();
        }
        Cb(1, failing, 0x51000009);
        ASSERT_FALSE(delivered.empty()) << failing;
        EXPECT_EQ(delivered.back().id, 15u);
        EXPECT_EQ(delivered.back().result, 0x1C00001Au);
        EXPECT_EQ(cam.GetState(), PlayMovieCam::STATE_INTERNAL_STOP);
        EXPECT_EQ(cam.GetStateSub(), PlayMovieCam::STATE_SUB_STOP_ERROR);
        Post(PlayMovieCam::CMD_PbStop);
        StopsToIdle();
    }
}

TEST_F(PlayMovieStart, SideEventsReachThePlayerAsTheirRecords) {
    ToPlaying();
    Side(1, {0, 0, 1, 640, 480, 7});  // video: coding 0, 16:9, quality code 7
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].id, 11u);
    EXPECT_EQ(Words(delivered[0].data), (std::vector<Int32>{255, 0, 1, 1, 640, 480, 0}));
    Side(2, {2, 0, 2});  // audio: AAC, two channels
    EXPECT_EQ(Words(delivered.back().data), (std::vector<Int32>{4, 2, 1, 1, 640, 480, 0}));
    Side(1, {9, 0, 0, 320, 240, 8});  // codes outside the tables
    EXPECT_EQ(Words(delivered.back().data), (std::vector<Int32>{4, 2, 255, 0, 320, 240, 255}));

    Side(0, {0, 30, 31, 90, 1001, 30000});
    EXPECT_EQ(delivered.back().id, 9u);
    EXPECT_EQ(Words(delivered.back().data), (std::vector<Int32>{2997, 30, 31, 90, 90}));
    Side(0, {0, 30, 31, 90, 0, 30000});  // no rate denominator: no frame rate, no division
    EXPECT_EQ(Words(delivered.back().data)[0], 0);
    Side(0, {});  // no data at all
    EXPECT_EQ(Words(delivered.back().data), (std::vector<Int32>{0, 0, 0, 0, 0}));

    Side(5, {0x0000FF00, 0x12345678, 0x9ABCDEF0});  // the valid byte is 0
    EXPECT_EQ(delivered.back().id, 12u);
    EXPECT_EQ(delivered.back().data, std::vector<UInt8>(148, 0));
    {
        // With its console switch on the record is printed item by item.
        UInt8 ari[144] = {1};
        const UInt16 year = 2026, month = 12;
        std::memcpy(ari + 2, &year, 2);
        std::memcpy(ari + 4, &month, 2);
        const UInt8 rest[5] = {19, 6, 20, 15, 30};
        std::memcpy(ari + 6, rest, 5);
        ari[28] = 1;
        const UInt32 fnumber[2] = {28, 10};
        std::memcpy(ari + 32, fnumber, 8);
        ari[136] = 1;
        ari[137] = 2;
        std::vector<UInt32> words(sizeof(ari) / 4);
        std::memcpy(words.data(), ari, sizeof(ari));
        const bool savedDbg = PlayerMcmd::DbgMsgFlag;
        PlayerMcmd::DbgMsgFlag = true;
        cam.SetAriDataLogFlag(true);
        testing::internal::CaptureStdout();
        Side(5, words);
        const std::string said = testing::internal::GetCapturedStdout();
        cam.SetAriDataLogFlag(false);
        PlayerMcmd::DbgMsgFlag = savedDbg;
        for (const char* line : {"  : Rec Date/Time   [2026/12/19/6 20:15:30]\r\n",
                                 "  : CamInfo : F Num.           [28/10]\r\n",
                                 "  :         : ExposureTime     [-]\r\n",
                                 "  :         : FocusMode        [2]\r\n"})
            EXPECT_NE(said.find(line), std::string::npos) << line << said;
        EXPECT_EQ(delivered.back().data[0], 1u);
    }
    EXPECT_EQ(cam.GetState(), PlayMovieCam::STATE_PLAY_RUNNING);

    // An entry change makes the current entry known to the edit-divide query.
    Post(PlayMovieCam::CMD_GetEditDivideInfo);
    EXPECT_EQ(delivered.back().result, 0x1C000003u);
    Side(3, {0, 0, 1, 7, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(delivered.back().id, 10u);
    ASSERT_EQ(delivered.back().data.size(), 40u);
    EXPECT_EQ(Words(delivered.back().data)[2], 7);
    EXPECT_EQ(Words(delivered.back().data)[9], 1);  // read-write
    delivered.clear();
    Post(PlayMovieCam::CMD_GetEditDivideInfo);
    EXPECT_TRUE(delivered.empty());  // the reader is asked
    EXPECT_EQ(cam.GetStateSub(), PlayMovieCam::STATE_SUB_WAIT_GET_EDIT_DIVIDE_INFO);
}

// A stream error reported while the first picture's flush is pending is acted on once the
// start is answered: a hardware error stops the playback, another error restarts the stream.
TEST_F(PlayMovieStart, AnErrorDuringTheFirstFlushIsActedOnOnceTheStartIsAnswered) {
    const struct {
        UInt32 code;
        UInt32 state, sub;
        bool internalStop;
    } rows[] = {{DecoderErr::ER_MOVIE_DECODER_HW_ERROR, PlayMovieCam::STATE_INTERNAL_STOP,
                 PlayMovieCam::STATE_SUB_STOP_ERROR, true},
                {DecoderErr::ER_MOVIE_DECODE_FAILED, PlayMovieCam::STATE_RESTART, PlayMovieCam::STATE_SUB_WAIT_STOP,
                 false}};
    for (const auto& row : rows) {
        Start(PlayMovieCam::FWD, false);
        ToDecoderReady();
        Cb(4, 19);
        Cb(4, 4);
        Cb(4, 14);
        ASSERT_EQ(cam.GetStateSub(), PlayMovieCam::STATE_SUB_WAIT_FLUSH);
        delivered.clear();
        sent.clear();
        Cb(4, 16, row.code);
        EXPECT_TRUE(delivered.empty());
        Cb(8, 6);
        ASSERT_GE(delivered.size(), 2u);
        EXPECT_EQ(delivered[0].id, 2u);
        EXPECT_EQ(delivered[0].result, 0u);
        EXPECT_EQ(delivered[1].id, 8u);
        if (row.internalStop) {
            ASSERT_EQ(delivered.size(), 3u);
            EXPECT_EQ(delivered[2].id, 7u);
            EXPECT_EQ(delivered[2].result, 0x1C000007u);
        } else {
            EXPECT_EQ(delivered.size(), 2u);
            EXPECT_EQ(sent, (Sent{0x1005, 0x305, 0x40C}));  // reader paused, demultiplexer and decoder stopped
        }
        EXPECT_EQ(cam.GetState(), row.state);
        EXPECT_EQ(cam.GetStateSub(), row.sub);
        // Back to IDLE for the next row.
        if (row.internalStop) {
            Post(PlayMovieCam::CMD_PbStop);
        } else {
            Post(PlayMovieCam::CMD_PbStop);  // held until the clear
            PausedAndFlushed();
            Cb(1, 0x1007);
        }
        ThreeStops();
        Cb(8, 6);
        ASSERT_EQ(cam.GetState(), PlayMovieCam::STATE_IDLE);
    }
}

// An I PAUSE entered from full speed keeps no direction: a stream end in a following
// in-place change stops all three filters and waits for all three stops (not for the
// decoder's alone, whose speed change was already asked) before it parks in STOP_ERROR.
TEST_F(PlayMovieStart, AStopOfAllFiltersWaitsForAllThreeStops) {
    ToIPauseFromFullSpeed();
    cam.SetChangePbSpeedParam(PlayMovieCam::PAUSE);
    Post(PlayMovieCam::CMD_ChangePbSpeed);  // stays I PAUSE, in the decoder
    ASSERT_EQ(cam.GetState(), PlayMovieCam::STATE_CHANGE_PB_SPEED);
    delivered.clear();
    sent.clear();
    Cb(4, 15);
    EXPECT_EQ(cam.GetState(), PlayMovieCam::STATE_STOP);
    EXPECT_EQ(cam.GetStateSub(), PlayMovieCam::STATE_SUB_STOP_ERROR);
    EXPECT_EQ(sent, (Sent{0x40C, 0x305, 0x1004}));
    Cb(4, 12);
    EXPECT_EQ(cam.GetState(), PlayMovieCam::STATE_STOP) << "the reader and demultiplexer have not stopped";
    Cb(3, 5);
    Cb(1, 0x1004);
    EXPECT_EQ(cam.GetState(), PlayMovieCam::STATE_INTERNAL_STOP);
    EXPECT_EQ(cam.GetStateSub(), PlayMovieCam::STATE_SUB_STOP_ERROR);
    EXPECT_EQ(LastAnswer(7), 0x1C000003u);
}

// A stream end at an I PAUSE without a direction stops all filters at the end flush; a stop
// held during the flush is refused there (answered, not lost) and accepted once parked.
TEST_F(PlayMovieStart, AStopHeldAtAnEndWithoutDirectionIsAnsweredAndAStopLaterLeaves) {
    ToIPauseFromFullSpeed();
    Cb(4, 15);
    ASSERT_EQ(cam.GetState(), PlayMovieCam::STATE_INTERNAL_STOP);
    Post(PlayMovieCam::CMD_PbStop);  // held
    delivered.clear();
    Cb(8, 6);
    EXPECT_EQ(cam.GetState(), PlayMovieCam::STATE_STOP);
    EXPECT_EQ(LastAnswer(4), 0x1C000010u);
    ThreeStops();
    EXPECT_EQ(cam.GetState(), PlayMovieCam::STATE_INTERNAL_STOP);
    EXPECT_EQ(LastAnswer(7), 0x1C000003u);
    Post(PlayMovieCam::CMD_PbStop);
    StopsToIdle();
}

// Every command, filter completion and stream report leaves its trace record (main id 32),
// a completion as its event, its error word and the end of its handling, an answer as the
// command's answered record after the callback's two.
TEST_F(PlayMovieStart, TheCommandsAndTheFiltersReportsLeaveTheirTraceRecords) {
    ToPlaying();
    player_test::LogCapture capture;
    Post(PlayMovieCam::CMD_PbStop);
    Cb(1, 0x1004);
    Cb(3, 5);
    Cb(4, 12, 0x16001001);
    Cb(8, 6);
    ASSERT_EQ(cam.GetState(), PlayMovieCam::STATE_IDLE);
    std::vector<std::vector<UInt32>> got;
    for (const auto& r : capture.Records())
        if (r[0] == 32 && r[1] != 0xF000) got.push_back({r[1], r[2], r[3]});
    const std::vector<std::vector<UInt32>> expected = {
        {0x1461, 0, 0},
        {0x1571, 0x203, 0}, {0x4570, 0, 0}, {0x1572, 0, 0},
        {0x1581, 0x301, 0}, {0x4580, 0, 0}, {0x1582, 0, 0},
        {0x1591, 0x404, 0}, {0x4590, 0x1001, 0x1600}, {0x1592, 0, 0},
        {0x18F1, 0x605, 0}, {0x48F0, 0, 0},
        {0x1540, 4, 0}, {0x4540, 0, 0}, {0x1462, 0, 0},
    };
    EXPECT_EQ(got, expected);

    player_test::LogCapture again;
    ToPlaying();
    Cb(1, 0x2002);
    Cb(1, 0x2001, 0x51000201);
    Cb(3, 9, 0x60000001);
    std::vector<UInt32> subs;
    for (const auto& r : again.Records())
        if (r[0] == 32) subs.push_back(r[1]);
    for (UInt32 sub : {0x1441u, 0x16D5u, 0x1442u, 0x15B5u, 0x1885u, 0x1915u})
        EXPECT_NE(std::find(subs.begin(), subs.end(), sub), subs.end()) << std::hex << sub;
}

// The play-etc manager's GPS reading comes packed (the thirteen flags first); the player is
// handed the application's record behind the valid word, each flag in front of its value.
TEST_F(PlayMovieStart, AGpsReadingReachesThePlayerInTheApplicationsLayout) {
    ToPlaying();
    UInt8 event[128] = {};
    const UInt32 valid = 1;
    std::memcpy(event, &valid, 4);
    UInt8* packed = event + 4;
    packed[0] = 1;   // version id
    packed[1] = 1;   // latitude
    packed[12] = 1;  // map datum
    const UInt8 version[4] = {2, 3, 0, 0};
    std::memcpy(packed + 13, version, 4);
    const UInt32 south = 1;
    std::memcpy(packed + 20, &south, 4);
    const UInt16 latitude[6] = {35, 1, 40, 1, 7, 2};
    std::memcpy(packed + 24, latitude, sizeof(latitude));
    std::memcpy(packed + 112, "WGS-84", 6);
    std::vector<UInt32> words(sizeof(event) / 4);
    std::memcpy(words.data(), event, sizeof(event));
    const bool savedInf = PlayerMcmd::InfMsgFlag;
    PlayerMcmd::InfMsgFlag = true;
    testing::internal::CaptureStdout();
    Side(8, words);
    const std::string said = testing::internal::GetCapturedStdout();
    PlayerMcmd::InfMsgFlag = savedInf;
    for (const char* line : {"  : Version ID [0x02030000]\r\n",
                             "  : Latitude [2.LATITUDE_REF_S] degree:35/1 minute:40/1 second:7/2\r\n",
                             "  : Longitude invalid\r\n", "  : MapDatum [WGS-84]\r\n"})
        EXPECT_NE(said.find(line), std::string::npos) << line << said;
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].id, 14u);
    EXPECT_EQ(delivered[0].result, 0u);
    const std::vector<UInt8>& r = delivered[0].data;
    ASSERT_EQ(r.size(), 148u);
    EXPECT_EQ(Words(r)[0], 1);
    EXPECT_EQ(r[4], 1u);  // version id valid, the id behind it
    EXPECT_EQ(std::vector<UInt8>(r.begin() + 5, r.begin() + 9), std::vector<UInt8>(version, version + 4));
    EXPECT_EQ(r[9], 1u);  // latitude valid, its reference and three rationals
    EXPECT_EQ(Words(r)[3], 1);
    UInt16 got[6] = {};
    std::memcpy(got, r.data() + 16, sizeof(got));
    EXPECT_EQ(std::vector<UInt16>(got, got + 6), std::vector<UInt16>(latitude, latitude + 6));
    EXPECT_EQ(r[28], 0u);  // longitude not valid
    EXPECT_EQ(r[136], 1u);  // map datum valid, its text behind it
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.data() + 137), 6), "WGS-84");

    Side(8, {0});  // no reading: the record is the valid word alone
    EXPECT_EQ(delivered.back().data, std::vector<UInt8>(148, 0));
}

// The edit-divide query asks the reader about the current entry and answers with the
// picture's place in its title (the play-etc manager's) and the protection: the title's when
// it is protected, else the reader's. A refusal of the reader, at once or in its completion,
// is the answer's error.
TEST_F(PlayMovieStart, TheEditDivideQueryAsksTheReaderAndAnswersWithThePlaceAndTheProtection) {
    const struct {
        UInt8 edit[5];
        UInt32 readerFlag;
        UInt8 answer[4];
    } rows[] = {{{1, 0, 1, 0, 0}, 1, {1, 0, 1, 1}},
                {{0, 1, 0, 1, 1}, 0, {0, 1, 0, 1}},
                {{0, 0, 0, 0, 0}, 0, {0, 0, 0, 0}}};
    ToPlaying();
    Side(3, {0, 0, 1, 7, 0, 0, 0, 0, 0, 0});
    for (const auto& row : rows) {
        std::memcpy(s_editInfo, row.edit, sizeof(s_editInfo));
        delivered.clear();
        sent.clear();
        media->divideEntries.clear();
        Post(PlayMovieCam::CMD_GetEditDivideInfo);
        EXPECT_TRUE(delivered.empty());
        EXPECT_EQ(media->divideEntries, (std::vector<UInt32>{7}));
        EXPECT_EQ(sent, (Sent{0x1009}));
        Event(PlayMovieCam::kSrcReader, 0x1009, {0, row.readerFlag});
        ASSERT_EQ(delivered.size(), 1u);
        EXPECT_EQ(delivered[0].id, 6u);
        EXPECT_EQ(delivered[0].result, 0u);
        const std::vector<UInt8> expected = {0, 0, 0, 0, row.answer[0], row.answer[1], row.answer[2], row.answer[3]};
        EXPECT_EQ(delivered[0].data, expected);
        EXPECT_EQ(cam.GetState(), PlayMovieCam::STATE_PLAY_RUNNING);
        EXPECT_EQ(cam.GetStateSub(), PlayMovieCam::STATE_SUB_INIT);
    }
    std::memset(s_editInfo, 0, sizeof(s_editInfo));

    delivered.clear();
    Post(PlayMovieCam::CMD_GetEditDivideInfo);
    Event(PlayMovieCam::kSrcReader, 0x1009, {0x51000001, 0});
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].result, 0x1C00001Au);
    EXPECT_EQ(Words(delivered[0].data)[0], 0x1C00001A);
    EXPECT_EQ(cam.GetStateSub(), PlayMovieCam::STATE_SUB_INIT);

    media->divideResult = 0x5B000001;
    delivered.clear();
    sent.clear();
    Post(PlayMovieCam::CMD_GetEditDivideInfo);
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].result, 0x1C00000Fu);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(cam.GetStateSub(), PlayMovieCam::STATE_SUB_INIT);
    media->divideResult = 0;

    // A hardware error while the answer is awaited is only recorded; it stops the playback
    // once the answer is out.
    Post(PlayMovieCam::CMD_GetEditDivideInfo);
    delivered.clear();
    Cb(4, 16, DecoderErr::ER_MOVIE_DECODER_HW_ERROR);
    EXPECT_TRUE(delivered.empty());
    EXPECT_EQ(cam.GetStateSub(), PlayMovieCam::STATE_SUB_WAIT_GET_EDIT_DIVIDE_INFO);
    Event(PlayMovieCam::kSrcReader, 0x1009, {0, 0});
    ASSERT_EQ(delivered.size(), 2u);
    EXPECT_EQ(delivered[0].id, 6u);
    EXPECT_EQ(delivered[1].id, 7u);
    EXPECT_EQ(delivered[1].result, 0x1C000007u);
    EXPECT_EQ(cam.GetState(), PlayMovieCam::STATE_INTERNAL_STOP);
    EXPECT_EQ(cam.GetStateSub(), PlayMovieCam::STATE_SUB_STOP_ERROR);
    Post(PlayMovieCam::CMD_PbStop);
    StopsToIdle();
    ToPlaying();
    Side(3, {0, 0, 1, 7, 0, 0, 0, 0, 0, 0});

    // Parked at the end the query is served the same way, the sub-state kept.
    Cb(4, 15);
    Cb(8, 6);
    ASSERT_EQ(cam.GetStateSub(), PlayMovieCam::STATE_SUB_STOP_END);
    delivered.clear();
    Post(PlayMovieCam::CMD_GetEditDivideInfo);
    EXPECT_TRUE(delivered.empty());
    EXPECT_EQ(cam.GetStateSub(), PlayMovieCam::STATE_SUB_STOP_END);
    Event(PlayMovieCam::kSrcReader, 0x1009, {0, 1});
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].result, 0u);
    EXPECT_EQ(delivered[0].data[7], 1u);
}

TEST_F(PlayMovieDscStart, TheStandbyTouchesNoDecoderAndTheStartEntersItWhenItAsks) {
    {
        PlayMovieDsc fresh;
        fresh.SetSequenceCallback(&PlayStartBase::OnCallback, this);
        fresh.SetMemoryTable(table);
        fresh.SetEventId(PlayMovieCam::CMD_EnterPbStandby);
        fresh.ProcessEvent(nullptr);
        EXPECT_EQ(fresh.GetState(), PlayMovieCam::STATE_IDLE);
        fresh.SetEventId(PlayMovieCam::CMD_ExitPbStandby);
        fresh.ProcessEvent(nullptr);
        EXPECT_EQ(fresh.GetState(), PlayMovieCam::STATE_INIT);
        ASSERT_EQ(delivered.size(), 2u);
        EXPECT_EQ(delivered[0].id, 0u);
        EXPECT_EQ(delivered[0].result, 0u);
        EXPECT_EQ(delivered[1].id, 1u);
        EXPECT_TRUE(sent.empty());  // no CMD_ENTER, no CMD_EXIT
        delivered.clear();
    }
    cam.SetPbStartParamByPath("MP_ROOT/100ANV01/MAH00001.MP4", PlayMovieCam::FWD, 0);
    Post(PlayMovieCam::CMD_PbStart);
    Cb(1, 0x1001);
    Cb(1, 0x1003);
    Event(4, 19, {0, PlayMovieDsc::kNextEnter});  // kept until both runs are in
    Cb(3, 4);
    EXPECT_EQ(sent.back(), 0x403u);  // CMD_ENTER
    EXPECT_FALSE(cam.IsDecoderEntered());
    Cb(4, 3);
    EXPECT_TRUE(cam.IsDecoderEntered());
    EXPECT_EQ(sent.back(), 0x404u);  // CMD_RUN
    Cb(4, 4);
    Cb(4, 14);
    Cb(8, 6);
    ASSERT_EQ(delivered.size(), 2u);
    EXPECT_EQ(delivered[0].id, 2u);
    EXPECT_EQ(delivered[0].result, 0u);
    EXPECT_EQ(cam.GetState(), PlayMovieCam::STATE_PLAY_RUNNING);
    sent.clear();
    Post(PlayMovieCam::CMD_PbStop);
    EXPECT_EQ(sent, (Sent{0x305, 0x1004, 0x40C}));  // the entered decoder is stopped too
}

TEST_F(PlayMovieDscStart, AnExitRequestIsFollowedByANewEnterAndACancelWaitsForTheRunReady) {
    cam.SetPbStartParamByPath("MP_ROOT/100ANV01/MAH00001.MP4", PlayMovieCam::FWD, 0);
    Post(PlayMovieCam::CMD_PbStart);
    Cb(1, 0x1001);
    Cb(1, 0x1003);
    Cb(3, 4);
    Event(4, 19, {0, PlayMovieDsc::kNextExit});
    EXPECT_EQ(sent.back(), 0x40Du);  // CMD_EXIT
    Cb(4, 13);
    EXPECT_EQ(sent.back(), 0x403u);  // and CMD_ENTER again
    EXPECT_FALSE(cam.IsDecoderEntered());

    // A cancel in WAIT_DEC_READY is answered at the next run-ready, without a decoder stop.
    cam.SetCancelFlag(true);
    Post(PlayMovieCam::CMD_CancelPbStart);
    EXPECT_TRUE(delivered.empty());
    sent.clear();
    Event(4, 19, {0, PlayMovieDsc::kNextRun});
    EXPECT_EQ(sent, (Sent{0x1004, 0x305}));
    Cb(1, 0x1004);
    Cb(3, 5);
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].id, 2u);
    EXPECT_EQ(delivered[0].result, 0x1C000004u);
    EXPECT_EQ(cam.GetState(), PlayMovieCam::STATE_IDLE);
}

// A position change restarts the still camera's stream: up to the pause release as the
// camcorder's, then the run-ready names the decoder's next command. A stop while the decoder
// gets ready waits for the run-ready; an ENTER asked for is sent and RUN follows its completion.
TEST_F(PlayMovieDscStart, ARestartFollowsTheRunReadyAndHoldsAStopUntilIt) {
    auto toDecoderReady = [&] {
        DscPositionChangeToClear();
        Cb(1, 0x1006);
        Cb(3, 4);
        ASSERT_EQ(cam.GetState(), PlayMovieCam::STATE_RESTART);
        ASSERT_EQ(cam.GetStateSub(), PlayMovieCam::STATE_SUB_WAIT_DEC_READY);
    };
    ASSERT_NO_FATAL_FAILURE(DscToPlaying());
    toDecoderReady();
    sent.clear();
    Post(PlayMovieCam::CMD_PbStop);
    EXPECT_TRUE(sent.empty()) << "held";
    EXPECT_EQ(cam.GetState(), PlayMovieCam::STATE_RESTART);
    Event(4, 19, {0, PlayMovieDsc::kNextRun});
    EXPECT_EQ(cam.GetState(), PlayMovieCam::STATE_STOP);
    EXPECT_EQ(sent, (Sent{0x305, 0x1004, 0x40C}));
    Cb(3, 5);
    Cb(1, 0x1004);
    Cb(4, 12);
    Cb(8, 6);
    EXPECT_EQ(LastAnswer(4), 0u);
    EXPECT_EQ(cam.GetState(), PlayMovieCam::STATE_IDLE);

    delivered.clear();
    ASSERT_NO_FATAL_FAILURE(DscToPlaying());
    toDecoderReady();
    sent.clear();
    Event(4, 19, {0, PlayMovieDsc::kNextEnter});
    EXPECT_EQ(sent, Sent{0x403});  // CMD_ENTER
    Cb(4, 3);
    EXPECT_TRUE(cam.IsDecoderEntered());
    EXPECT_EQ(sent.back(), 0x404u);  // CMD_RUN
    EXPECT_EQ(cam.GetStateSub(), PlayMovieCam::STATE_SUB_WAIT_DEC_RUN);
}

TEST_F(PlayMovieDscStart, ThePlaybackObjectFollowsTheApplicationType) {
    const struct {
        UInt32 type;
        bool made, still;
    } rows[] = {{0, true, false}, {3, true, true}, {4, true, true}, {1, false, false}, {7, false, false}};
    for (const auto& row : rows) {
        PlayMovieCam* made = PlayMovieDsc::Create(row.type, nullptr, nullptr, PlayMovieCam::kPal);
        EXPECT_EQ(made != nullptr, row.made) << row.type;
        if (made != nullptr) {
            EXPECT_EQ(dynamic_cast<PlayMovieDsc*>(made) != nullptr, row.still) << row.type;
            EXPECT_EQ(made->GetTvSystem(), static_cast<UInt32>(PlayMovieCam::kPal));
        }
        PlayMovieDsc::Delete(made);
    }
}

TEST_F(PlayMovieStart, AResumeReadsTheCurrentEntryWithTheResumePointAndAnswersAtThePicture) {
    std::vector<UInt32> resume;
    s_resume = &resume;
    UInt32 info[12];
    for (UInt32 i = 0; i < 12; ++i) info[i] = 100 + i;
    cam.SetResumePbStartParam(info, PlayMovieCam::FWD, -1, false, true, false);
    Post(PlayMovieCam::CMD_ResumePbStart);
    s_resume = nullptr;
    EXPECT_EQ(resume.size(), 12u);
    EXPECT_EQ(resume[11], 111u);
    EXPECT_EQ(media->reads, std::vector<UInt32>{1});  // the current entry
    EXPECT_EQ(cam.GetStateSub(), PlayMovieCam::STATE_SUB_WAIT_READY);
    ToDecoderReady();
    RunToFirstPicture();
    ASSERT_EQ(delivered.size(), 2u);
    EXPECT_EQ(delivered[0].id, 3u);
    EXPECT_EQ(delivered[0].result, 0u);
    EXPECT_EQ(delivered[1].id, 8u);
}

// A stream change goes from the flush straight to the clear; the run-ready, before or after
// both RUN completions, must ask for RUN: anything else ends the change with 0x1C00001A.
TEST_F(PlayMovieDscStart, AStreamChangeSpeedChangeRunsTheDecoderOnlyWhenTheRunReadyAsksForRun) {
    DscToPlaying();
    DscStreamChangeToRun(PlayMovieCam::CUE_1, true, PlayMovieDsc::kNextRun);
    EXPECT_EQ(sent.back(), 0x404u);  // CMD_RUN at the second RUN completion
    EXPECT_EQ(cam.GetStateSub(), PlayMovieCam::STATE_SUB_WAIT_DEC_RUN);
    Cb(4, 4);
    Cb(4, 14);
    EXPECT_TRUE(delivered.empty());
    Cb(8, 6);
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].id, 5u);
    EXPECT_EQ(delivered[0].result, 0u);
    EXPECT_EQ(cam.GetState(), PlayMovieCam::STATE_PLAY_RUNNING);
    EXPECT_EQ(cam.GetPbSpeed(), static_cast<UInt32>(PlayMovieCam::CUE_1));

    for (UInt32 next : {UInt32{PlayMovieDsc::kNextEnter}, UInt32{PlayMovieDsc::kNextExit}, 99u}) {
        // Only a stop leaves where the machine is; the entered decoder is stopped with the rest.
        sent.clear();
        Post(PlayMovieCam::CMD_PbStop);
        EXPECT_EQ(sent, (Sent{0x305, 0x1004, 0x40C}));
        ThreeStops();
        Cb(8, 6);
        ASSERT_EQ(cam.GetState(), PlayMovieCam::STATE_IDLE);
        DscToPlaying();
        DscStreamChangeToRun(PlayMovieCam::CUE_1, false, 0);
        EXPECT_EQ(cam.GetStateSub(), PlayMovieCam::STATE_SUB_WAIT_DEC_READY);
        Event(4, 19, {0, next});
        EXPECT_EQ(cam.GetState(), PlayMovieCam::STATE_INTERNAL_STOP) << next;
        EXPECT_EQ(cam.GetStateSub(), PlayMovieCam::STATE_SUB_STOP_ERROR);
        EXPECT_EQ(LastAnswer(5), 0x1C00001Au) << next;
        EXPECT_EQ(LastAnswer(7), 0x1C00001Au) << next;
        EXPECT_NE(sent.back(), 0x404u);
        sent.clear();
    }
}

// A decode error while a stream change runs restarts the stream without clearing the retry
// count (the camcorder's clears it), and the failure is counted once.
TEST_F(PlayMovieDscStart, ADecodeErrorInAStreamChangeKeepsTheRetryCountAndRestarts) {
    DscToPlaying();
    DscStreamChangeToRun(PlayMovieCam::CUE_1, true, PlayMovieDsc::kNextRun);
    Cb(4, 4);
    ASSERT_EQ(cam.GetStateSub(), PlayMovieCam::STATE_SUB_RUNNING);
    cam.SetRetryCount(3);
    sent.clear();
    Cb(4, 16, MovieDecoderIf::ER_MOVIE_DECODE_FAILED);
    EXPECT_EQ(cam.RetryCount(), 4u);
    EXPECT_EQ(cam.GetState(), PlayMovieCam::STATE_RESTART);
    EXPECT_EQ(cam.GetStateSub(), PlayMovieCam::STATE_SUB_WAIT_STOP);
    EXPECT_EQ(sent, (Sent{0x1005, 0x305, 0x40C}));  // reader pause, demultiplexer and decoder stop
}

// A restart of a speed change whose pause release finds no content ends the change there,
// with no other entry read; a retried pause release stops only the demultiplexer.
TEST_F(PlayMovieDscStart, AFailedPauseReleaseInARestartEndsItOrRetriesWithTheDemultiplexerAlone) {
    auto toPauseRelease = [&] {
        DscToPlaying();
        DscStreamChangeToRun(PlayMovieCam::CUE_1, true, PlayMovieDsc::kNextRun);
        Cb(4, 4);
        Cb(4, 16, MovieDecoderIf::ER_MOVIE_DECODE_FAILED);  // to RESTART/WAIT_STOP
        PausedAndFlushed();
        ASSERT_EQ(cam.GetStateSub(), PlayMovieCam::STATE_SUB_WAIT_CLEAR);
        Cb(1, 0x1007);
        ASSERT_EQ(cam.GetStateSub(), PlayMovieCam::STATE_SUB_WAIT_RUN_PAUSEREL);
        delivered.clear();
        sent.clear();
    };
    toPauseRelease();
    Cb(3, 4);
    Cb(1, 0x1006, 0x1C000030);
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].id, 5u);
    EXPECT_EQ(delivered[0].result, 0x1C000030u);
    EXPECT_EQ(cam.GetState(), PlayMovieCam::STATE_INTERNAL_STOP);
    EXPECT_EQ(cam.GetStateSub(), PlayMovieCam::STATE_SUB_STOP_ERROR);
    EXPECT_EQ(media->reads.size(), 1u);  // only the first start's read: no other entry
    Post(PlayMovieCam::CMD_PbStop);
    StopsToIdle();

    toPauseRelease();
    Cb(3, 4);
    Cb(1, 0x1006, 0x1C00001A);
    EXPECT_EQ(sent, Sent{0x305});  // the demultiplexer's stop alone
    EXPECT_EQ(cam.GetState(), PlayMovieCam::STATE_RESTART);
    EXPECT_EQ(cam.GetStateSub(), PlayMovieCam::STATE_SUB_WAIT_STOP);
    Cb(3, 5);
    EXPECT_EQ(cam.GetStateSub(), PlayMovieCam::STATE_SUB_WAIT_FLUSH);
    EXPECT_TRUE(delivered.empty());
}

// A stop while a restart's decoder gets ready waits for its ENTER completion, which stops the
// now entered decoder with the rest; a cancel there is only noted until then.
TEST_F(PlayMovieDscStart, AStopHeldInARestartIsServedAtTheEnterCompletion) {
    DscToPlaying();
    DscPositionChangeToClear();
    Event(4, 19, {0, PlayMovieDsc::kNextEnter});  // ahead of the runs: kept
    Cb(1, 0x1006);
    sent.clear();
    Cb(3, 4);
    EXPECT_EQ(sent, Sent{0x403});  // the kept run-ready's ENTER
    ASSERT_EQ(cam.GetStateSub(), PlayMovieCam::STATE_SUB_WAIT_DEC_READY);
    Post(PlayMovieCam::CMD_PbStop);
    Post(PlayMovieCam::CMD_CancelPbStart);
    EXPECT_EQ(cam.GetState(), PlayMovieCam::STATE_RESTART);
    sent.clear();
    delivered.clear();
    Cb(4, 3);
    EXPECT_EQ(cam.GetState(), PlayMovieCam::STATE_STOP);
    EXPECT_EQ(sent, (Sent{0x305, 0x1004, 0x40C}));
    EXPECT_EQ(LastAnswer(15), 0x1C000004u) << "the position change the stop ended is answered";
    Cb(3, 5);
    Cb(1, 0x1004);
    Cb(4, 12);
    Cb(8, 6);
    EXPECT_EQ(LastAnswer(4), 0u);
    EXPECT_EQ(cam.GetState(), PlayMovieCam::STATE_IDLE);
}

// An ENTER or EXIT the codec refuses brings no decoder answer: the start goes on as after a
// failed ENTER answer, to its end with the refusal once the retries are spent.
TEST_F(PlayMovieDscStart, ADecoderEnterOrExitRefusedInAStartEndsItAsAFailedEnterDoes) {
    const struct {
        UInt32 next, refused;
        bool exitAnswered;  // the decoder's EXIT answered, then ENTER refused
    } rows[] = {
        {PlayMovieDsc::kNextEnter, MovieDecoderIf::CMD_ENTER, false},
        {PlayMovieDsc::kNextExit, MovieDecoderIf::CMD_EXIT, false},
        {PlayMovieDsc::kNextExit, MovieDecoderIf::CMD_ENTER, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.next * 100 + row.refused);
        delivered.clear();
        s_refusedCommand = row.refused;
        cam.SetPbStartParamByPath("MP_ROOT/100ANV01/MAH00001.MP4", PlayMovieCam::FWD, 0);
        Post(PlayMovieCam::CMD_PbStart);
        Cb(1, 0x1001);
        Cb(1, 0x1003);
        Cb(3, 4);
        cam.SetRetryCount(18);  // the next failure gives up
        sent.clear();
        Event(4, 19, {0, row.next});
        if (row.exitAnswered) Cb(4, 13);
        EXPECT_EQ(cam.GetState(), PlayMovieCam::STATE_START);
        EXPECT_EQ(cam.GetStateSub(), PlayMovieCam::STATE_SUB_WAIT_STOP);
        Sent expected{0x400 + row.refused, 0x1004, 0x305};  // no decoder stop
        if (row.exitAnswered) expected.insert(expected.begin(), 0x40D);
        EXPECT_EQ(sent, expected);
        EXPECT_TRUE(delivered.empty());
        Cb(1, 0x1004);
        Cb(3, 5);
        EXPECT_EQ(LastAnswer(2), kCodecRefusal);
        EXPECT_EQ(cam.GetState(), PlayMovieCam::STATE_IDLE);
        EXPECT_FALSE(cam.IsDecoderEntered());
    }

    // The first refusal is a read retry, as a failed ENTER answer is.
    s_refusedCommand = MovieDecoderIf::CMD_ENTER;
    cam.SetPbStartParamByPath("MP_ROOT/100ANV01/MAH00001.MP4", PlayMovieCam::FWD, 0);
    Post(PlayMovieCam::CMD_PbStart);
    Cb(1, 0x1001);
    Cb(1, 0x1003);
    Cb(3, 4);
    cam.SetRetryCount(0);
    Event(4, 19, {0, PlayMovieDsc::kNextEnter});
    EXPECT_EQ(cam.GetState(), PlayMovieCam::STATE_RESTART);
    EXPECT_EQ(cam.RetryCount(), 1u);
}

// In a restart the refused ENTER is taken for a failed answer too; in standby a refused EXIT
// is answered at once and leaves the decoder entered.
TEST_F(PlayMovieDscStart, ADecoderEnterRefusedInARestartOrAnExitRefusedInStandbyIsAnswered) {
    DscToPlaying();
    DscPositionChangeToClear();
    Cb(1, 0x1006);
    Cb(3, 4);
    ASSERT_EQ(cam.GetStateSub(), PlayMovieCam::STATE_SUB_WAIT_DEC_READY);
    cam.SetRetryCount(18);
    s_refusedCommand = MovieDecoderIf::CMD_ENTER;
    Event(4, 19, {0, PlayMovieDsc::kNextEnter});
    EXPECT_EQ(LastAnswer(15), kCodecRefusal);
    EXPECT_EQ(cam.GetState(), PlayMovieCam::STATE_INTERNAL_STOP);

    s_refusedCommand = 0;
    Post(PlayMovieCam::CMD_PbStop);
    Cb(3, 5);
    Cb(1, 0x1004);
    Cb(4, 12);
    Cb(8, 6);
    ASSERT_EQ(cam.GetState(), PlayMovieCam::STATE_IDLE);
    DscToPlaying();
    Post(PlayMovieCam::CMD_PbStop);
    Cb(3, 5);
    Cb(1, 0x1004);
    Cb(4, 12);
    Cb(8, 6);
    ASSERT_EQ(cam.GetState(), PlayMovieCam::STATE_IDLE);
    ASSERT_TRUE(cam.IsDecoderEntered());
    delivered.clear();
    s_refusedCommand = MovieDecoderIf::CMD_EXIT;
    Post(PlayMovieCam::CMD_ExitPbStandby);
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].id, 1u);
    EXPECT_EQ(delivered[0].result, kCodecRefusal);
    EXPECT_EQ(cam.GetState(), PlayMovieCam::STATE_IDLE);
    EXPECT_TRUE(cam.IsDecoderEntered());
}

// A speed change or a frame step the codec refuses in place brings no decoder answer: the
// change is answered at once with the converted refusal and playing goes on at the old speed,
// from where the same change can be asked again.
TEST_F(PlayMovieStart, AChangeOrStepTheDecoderRefusesInPlaceIsAnsweredAtOnceAndKeepsTheSpeed) {
    const struct {
        UInt32 from, to, refused, answer;  // answer: the decoder's completion when not refused
    } rows[] = {
        {PlayMovieCam::FWD, PlayMovieCam::PAUSE, MovieDecoderIf::CMD_CHANGE_SPEED, 5},
        {PlayMovieCam::CUE_1, PlayMovieCam::I_PAUSE, MovieDecoderIf::CMD_CHANGE_SPEED, 5},
        {PlayMovieCam::FWD, PlayMovieCam::STEP_FWD, MovieDecoderIf::CMD_NEXT_FRAME, 6},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.to);
        ToPlaying(row.from);
        const UInt32 previous = cam.GetPreviousPbSpeed();
        const bool fullFrame = cam.GetLastFullFrameFlag();
        s_refusedCommand = row.refused;
        cam.SetChangePbSpeedParam(row.to);
        Post(PlayMovieCam::CMD_ChangePbSpeed);
        EXPECT_EQ(sent, Sent{0x400 + row.refused});
        ASSERT_EQ(delivered.size(), 1u);
        EXPECT_EQ(delivered[0].id, 5u);
        EXPECT_EQ(delivered[0].result, kCodecRefusal);
        EXPECT_EQ(Words(delivered[0].data), std::vector<Int32>{static_cast<Int32>(kCodecRefusal)});
        EXPECT_EQ(cam.GetState(), PlayMovieCam::STATE_PLAY_RUNNING);
        EXPECT_EQ(cam.GetCmdId(), 0u);
        EXPECT_EQ(cam.GetPbSpeed(), row.from);
        EXPECT_EQ(cam.GetPreviousPbSpeed(), previous);
        EXPECT_EQ(cam.GetLastFullFrameFlag(), fullFrame);

        s_refusedCommand = 0;
        delivered.clear();
        Post(PlayMovieCam::CMD_ChangePbSpeed);
        EXPECT_EQ(cam.GetState(), PlayMovieCam::STATE_CHANGE_PB_SPEED);
        Cb(4, row.answer);
        Cb(8, 6);
        ASSERT_EQ(delivered.size(), 1u);
        EXPECT_EQ(delivered[0].result, 0u);
        EXPECT_EQ(cam.GetState(), PlayMovieCam::STATE_PLAY_RUNNING);
        Post(PlayMovieCam::CMD_PbStop);
        StopsToIdle();
    }
}

// A stop the codec refuses brings no decoder answer: the wait for the stops goes on with the
// reader's and the demultiplexer's, as after a stop answered with a failure, in a position
// change's restart, a speed change by stream change and a playback stop alike.
TEST_F(PlayMovieStart, ADecoderStopTheCodecRefusesIsNotWaitedFor) {
    ToPlaying();
    s_refusedCommand = MovieDecoderIf::CMD_STOP;
    const struct {
        bool position;  // else a speed change by stream change
        UInt32 speed, answer;
    } changes[] = {{true, PlayMovieCam::FWD, 15}, {false, PlayMovieCam::CUE_1, 5}};
    for (const auto& change : changes) {
        SCOPED_TRACE(change.answer);
        sent.clear();
        delivered.clear();
        if (change.position) {
            cam.SetChangePbPositionParam(PlayMovieCam::EntryId{0, 1, 1}, change.speed, 0u);
            Post(PlayMovieCam::CMD_ChangePbPosition);
        } else {
            cam.SetChangePbSpeedParam(change.speed);
            Post(PlayMovieCam::CMD_ChangePbSpeed);
        }
        EXPECT_EQ(std::count(sent.begin(), sent.end(), 0x40Cu), 1);
        Cb(1, 0x1005);
        Cb(3, 5);
        EXPECT_EQ(sent.back(), 0x80Bu);  // the flush after all stops
        Cb(8, 6);
        EXPECT_EQ(sent.back(), 0x1007u);
        Cb(1, 0x1007);
        Cb(1, 0x1006);
        Cb(3, 4);
        RunToFirstPicture();
        EXPECT_EQ(LastAnswer(change.answer), 0u);
        ASSERT_EQ(cam.GetState(), PlayMovieCam::STATE_PLAY_RUNNING);
    }

    sent.clear();
    delivered.clear();
    Post(PlayMovieCam::CMD_PbStop);
    Cb(1, 0x1004);
    Cb(3, 5);
    EXPECT_EQ(sent.back(), 0x80Bu);
    Cb(8, 6);
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].id, 4u);
    EXPECT_EQ(delivered[0].result, 0u);
    EXPECT_EQ(cam.GetState(), PlayMovieCam::STATE_IDLE);
}

// The still camera's stop of an entered decoder goes on without the answer of a refused stop
// as well, and leaves the decoder entered.
TEST_F(PlayMovieDscStart, ADecoderStopTheCodecRefusesIsNotWaitedFor) {
    DscToPlaying();
    s_refusedCommand = MovieDecoderIf::CMD_STOP;
    Post(PlayMovieCam::CMD_PbStop);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), 0x40Cu), 1);
    Cb(3, 5);
    Cb(1, 0x1004);
    EXPECT_EQ(sent.back(), 0x80Bu);
    Cb(8, 6);
    EXPECT_EQ(LastAnswer(4), 0u);
    EXPECT_EQ(cam.GetState(), PlayMovieCam::STATE_IDLE);
    EXPECT_TRUE(cam.IsDecoderEntered());
}

// An effect command the codec refuses brings no decoder answer: a start with the effect stops
// its filters and ends with the refusal, as after an effect answered with a failure, whether
// the break or close at the read's ready, or the restart or open after them, is refused.
TEST_F(PlayMovieStart, AnEffectCommandTheCodecRefusesInAStartEndsItWithTheRefusal) {
    ReenterWithEffect();
    const struct {
        bool played;  // an effect already played: the start closes it instead of a break
        UInt32 answered, refused;  // answered: the effect answer ahead of the refused command
    } rows[] = {
        {false, 0, MovieDecoderIf::CMD_EFFECT_BREAK},
        {false, MovieDecoderIf::CMD_EFFECT_BREAK, MovieDecoderIf::CMD_EFFECT_RESTART},
        {true, 0, MovieDecoderIf::CMD_EFFECT_CLOSE},
        {true, MovieDecoderIf::CMD_EFFECT_CLOSE, MovieDecoderIf::CMD_EFFECT_OPEN},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.refused);
        if (row.played) {
            ToPlayingWithEffect();
            Post(PlayMovieCam::CMD_PbStop);
            StopsToIdle();
        }
        sent.clear();
        delivered.clear();
        s_refusedCommand = row.refused;
        Start(PlayMovieCam::FWD, false);
        Cb(1, 0x1001);
        if (row.answered != 0) Cb(PlayMovieCam::kSrcDecoder, row.answered);
        EXPECT_EQ(std::count(sent.begin(), sent.end(), 0x400 + row.refused), 1);
        EXPECT_EQ(sent.back(), 0x40Cu);  // the filters' stops
        EXPECT_EQ(cam.GetStateSub(), PlayMovieCam::STATE_SUB_WAIT_STOP);
        EXPECT_TRUE(delivered.empty());
        s_refusedCommand = 0;
        ThreeStops();
        ASSERT_EQ(delivered.size(), 1u);
        EXPECT_EQ(delivered[0].id, 2u);
        EXPECT_EQ(delivered[0].result, kCodecRefusal);
        EXPECT_EQ(cam.GetState(), PlayMovieCam::STATE_IDLE);
        EXPECT_EQ(cam.GetCmdId(), 0u);
    }
}

// In a position change's restart and a speed change by stream change the effect is closed and
// opened again after the flush; a close or open the codec refuses brings no answer, so the
// change is answered with the refusal and playing stops for the error, as after a failed one.
TEST_F(PlayMovieStart, AnEffectCommandTheCodecRefusesAfterTheFlushAnswersTheChange) {
    ReenterWithEffect();
    const struct {
        bool position;  // else a speed change by stream change
        UInt32 answered, refused;
    } rows[] = {
        {true, 0, MovieDecoderIf::CMD_EFFECT_CLOSE},
        {true, MovieDecoderIf::CMD_EFFECT_CLOSE, MovieDecoderIf::CMD_EFFECT_OPEN},
        {false, 0, MovieDecoderIf::CMD_EFFECT_CLOSE},
        {false, MovieDecoderIf::CMD_EFFECT_CLOSE, MovieDecoderIf::CMD_EFFECT_OPEN},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.position << " " << row.refused);
        ToPlayingWithEffect();
        s_refusedCommand = row.refused;
        if (row.position) {
            cam.SetChangePbPositionParam(PlayMovieCam::EntryId{0, 1, 1}, PlayMovieCam::FWD, 0u);
            Post(PlayMovieCam::CMD_ChangePbPosition);
        } else {
            cam.SetChangePbSpeedParam(PlayMovieCam::CUE_1);
            Post(PlayMovieCam::CMD_ChangePbSpeed);
        }
        PausedAndFlushed();
        if (row.answered != 0) Cb(PlayMovieCam::kSrcDecoder, row.answered);
        EXPECT_EQ(sent.back(), 0x400 + row.refused);
        EXPECT_EQ(LastAnswer(row.position ? 15 : 5), kCodecRefusal);
        EXPECT_EQ(cam.GetState(), PlayMovieCam::STATE_INTERNAL_STOP);
        EXPECT_EQ(cam.GetStateSub(), PlayMovieCam::STATE_SUB_STOP_ERROR);
        s_refusedCommand = 0;
        Post(PlayMovieCam::CMD_PbStop);
        StopsToIdle();
        EXPECT_EQ(LastAnswer(4), 0u);
    }
}

TEST_F(PlayMovieStart, AStopInEachSubStateOfARestartIsHeldOrServedAndEndsThePositionChange) {
    StopInEachRestartSubState(
        [&] {
            ToPlaying();
            cam.SetChangePbPositionParam(PlayMovieCam::EntryId{0, 1, 1}, PlayMovieCam::FWD, 0u);
        },
        0, &StopInRestartRow::camcorderServes);
}

TEST_F(PlayMovieDscStart, AStopInEachSubStateOfARestartIsHeldOrServedAndEndsThePositionChange) {
    StopInEachRestartSubState(
        [&] {
            DscToPlaying();
            cam.SetChangePbPositionParam("MP_ROOT/100ANV01/MAH00001.MP4", PlayMovieCam::FWD, 1000);
        },
        PlayMovieDsc::kNextRun, &StopInRestartRow::stillCameraServes);
}

// A start's cancel in its restart stops the start at once where the stream runs or waits for the
// decoder; elsewhere it is refused and the pending cancel ends the start at the next step that
// looks for it, but for the display's flush, after which the start is answered and plays.
TEST_F(PlayMovieStart, AStartsCancelInEachSubStateOfItsRestartStopsItAtOnceOrAtTheNextStep) {
    const struct {
        UInt32 sub;
        bool atOnce;
        UInt32 startAnswer;
    } rows[] = {
        {PlayMovieCam::STATE_SUB_WAIT_STOP, false, 0x1C000004},
        {PlayMovieCam::STATE_SUB_WAIT_FLUSH, false, 0x1C000004},
        {PlayMovieCam::STATE_SUB_WAIT_CLEAR, false, 0x1C000004},
        {PlayMovieCam::STATE_SUB_WAIT_RUN_PAUSEREL, false, 0x1C000004},
        {PlayMovieCam::STATE_SUB_WAIT_DEC_READY, true, 0x1C000004},
        {PlayMovieCam::STATE_SUB_WAIT_EV_ERROR, true, 0x1C000004},
        {PlayMovieCam::STATE_SUB_WAIT_DEC_RUN, false, 0x1C000004},
        {PlayMovieCam::STATE_SUB_RUNNING, true, 0x1C000004},
        {PlayMovieCam::STATE_SUB_WAIT_FLUSH_AFT_DISP, false, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.sub);
        Start(PlayMovieCam::FWD, false);
        ToDecoderReady();
        Cb(4, 19);
        Cb(4, 4);
        Cb(4, 16, DecoderErr::ER_MOVIE_DECODE_FAILED);  // the start's stream read again
        RestartTo(row.sub, 0);
        ASSERT_EQ(cam.GetState(), PlayMovieCam::STATE_RESTART);
        ASSERT_EQ(cam.GetStateSub(), row.sub);
        delivered.clear();
        cam.SetCancelFlag(true);
        Post(PlayMovieCam::CMD_CancelPbStart);
        EXPECT_EQ(cam.GetState(), row.atOnce ? PlayMovieCam::STATE_START : PlayMovieCam::STATE_RESTART);
        const UInt32 end = row.startAnswer == 0 ? PlayMovieCam::STATE_PLAY_RUNNING : PlayMovieCam::STATE_IDLE;
        DrainTo(0, end);
        EXPECT_EQ(cam.GetState(), end);
        EXPECT_EQ(LastAnswer(2), row.startAnswer);
        cam.ClearCancelFlag();
        if (end != PlayMovieCam::STATE_IDLE) {
            Post(PlayMovieCam::CMD_PbStop);
            StopsToIdle();
        }
        delivered.clear();
        sent.clear();
    }
}
