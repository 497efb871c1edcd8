// The movie playback machine's intake, refusals and reserved callbacks, and its standby
// states, with a decoder that only records the commands it is sent.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "mpr/codec/movie_decoder_if.h"
#include "mpr/player/play_movie_cam.h"
#include "mpr/player/player.h"

namespace play_movie_state_test {

// Control adds the command to the list before it looks at s_refused, so a refused command is
// recorded like an accepted one. The decoder raises no completion by itself: the tests play its
// answers through Filter.
class RecordingDecoder : public MovieDecoderIf {
public:
    // Static because the machine makes the decoder itself, through a maker that takes no arguments
    // and so can't be told which list to fill. While the pointer is null Control records nothing.
    static std::vector<UInt32>* s_commands;
    // A command refused as the codec refuses an open or a close: the refusal returned, no
    // answer (0: none).
    static UInt32 s_refused;
    static constexpr UInt32 kRefusal = 0x1600EEF0;
    UInt32 Control(UInt32 command) override {
        if (s_commands != nullptr) s_commands->push_back(command);
        return s_refused != 0 && command == s_refused ? kRefusal : 0;
    }
};
std::vector<UInt32>* RecordingDecoder::s_commands = nullptr;
UInt32 RecordingDecoder::s_refused = 0;

MovieDecoderIf* MakeRecordingDecoder() { return new RecordingDecoder(); }

struct Delivered {
    UInt32 id;
    UInt32 word;
    UInt32 size;
    UInt32 result;
    // Read from the machine inside the callback, which lets a test tell an answer sent after the
    // state change from one sent before it.
    UInt32 stateAtDelivery;
};

// Exposes the reservations so one event can reserve several callbacks.
class Cam : public PlayMovieCam {
public:
    // Reserves the whole list before the first delivery, so a list longer than the queue runs into
    // its limit. Each id is passed with ten times its value, 80 for id 8, so that the two can be
    // told apart.
    void ReserveAndDeliver(const std::vector<UInt32>& ids) {
        for (UInt32 id : ids) ReserveCallback(id, id * 10, 0);
        DeliverReservedCallbacks();
    }
    // Reserves the callback first and the event second, from the same command and code, then
    // delivers both. One call can thus give two deliveries, one or none, depending on the command
    // and the code.
    void ReserveError(UInt32 cmdId, UInt32 code) {
        ReserveSendErrCallback(cmdId, code);
        ReserveSendErrEvent(cmdId, code);
        DeliverReservedCallbacks();
    }
};

// A new fixture is made for each test, so cam begins in INIT with no memory table. Post feeds the
// machine a command or a ready event, Filter an answer as a filter would send it; what comes back
// collects in delivered, and what goes to the decoder in commands.
class PlayMovieMachine : public testing::Test {
protected:
    void SetUp() override {
        // The maker is a static pointer shared by the whole program, so the old one is kept for
        // TearDown to put back. It has to be replaced before the machine makes its decoder, which
        // the enter tests cause.
        m_savedMaker = PlayMovieFtCtrl::mp_makeMovieDecoder;
        PlayMovieFtCtrl::mp_makeMovieDecoder = &MakeRecordingDecoder;
        RecordingDecoder::s_commands = &commands;
        cam.SetSequenceCallback(&PlayMovieMachine::OnCallback, this);
        for (MemAreaInfo& area : table) area = MemAreaInfo{};
    }
    void TearDown() override {
        PlayMovieFtCtrl::mp_makeMovieDecoder = m_savedMaker;
        // The list is a member declared after cam and so is destroyed before it. With the pointer
        // cleared here, a command sent while cam is being destroyed can't reach a dead vector.
        RecordingDecoder::s_commands = nullptr;
        RecordingDecoder::s_refused = 0;
    }
    static UInt32 OnCallback(UInt32 id, void* data, UInt32 size, UInt32 result, void* user) {
        auto* self = static_cast<PlayMovieMachine*>(user);
        UInt32 word = 0;
        if (size >= 4) std::memcpy(&word, data, 4);
        self->delivered.push_back({id, word, size, result, self->cam.GetState()});
        return 0;
    }
    // The error code is set on every post, 0 unless given, so one left by an earlier event can't
    // reach the next. Everything must be in place before ProcessEvent, which handles the event
    // before it returns.
    void Post(UInt32 event, UInt32 errCode = 0) {
        cam.SetEventId(event);
        cam.SetErrCode(errCode);
        cam.SetEventData(nullptr);
        cam.ProcessEvent(nullptr);
    }
    // Takes the path of a real filter callback: convert source, code and word into an event and an
    // error, then post them. A failed ASSERT_EQ leaves this helper only, so the event isn't posted
    // but the calling test runs on.
    void Filter(UInt32 source, UInt32 code, UInt32 word) {
        UInt32 event = 0, err = 0;
        ASSERT_EQ(cam.ConvertCallback(source, code, &word, sizeof(word), &event, &err), 0u);
        Post(event, err);
    }
    // Gives the table and the parameters before the command, since an enter without a table is
    // refused with 0x1C000010. The enter is only begun here: the test must still play the
    // decoder's answer, unless the decoder refuses the command.
    void EnterStandby(bool effect) {
        const UInt8 enter[3] = {16, 128, 128};
        cam.SetMemoryTable(table);
        cam.SetEnterPbStandbyParam(enter, effect);
        Post(PlayMovieCam::CMD_EnterPbStandby);
    }

    Cam cam;
    MemAreaInfo table[64];
    std::vector<UInt32> commands;
    std::vector<Delivered> delivered;

private:
    MovieDecoderIf* (*m_savedMaker)() = nullptr;
};

}  // namespace play_movie_state_test

using namespace play_movie_state_test;

TEST_F(PlayMovieMachine, FilterCallbacksBecomeEventsAndUnknownOnesAreIllegal) {
    // err is what the word 0x55 has to become. In these rows a known source passes it through even
    // when its code is unknown, as {1, 0x1008} gives event 1 with 0x55; the unknown source 2 gives
    // event 1 with 0x1C000003 in its place.
    const struct {
        UInt32 source, code, event, err;
    } rows[] = {
        {1, 0x1001, 0x200, 0x55},   {1, 0x1009, 0x207, 0x55}, {1, 0x2001, 0x2F0, 0x55}, {1, 0x2003, 0x281, 0x55},
        {3, 4, 0x300, 0x55},        {3, 9, 0x3F2, 0x55},      {4, 3, 0x405, 0x55},      {4, 11, 0x40A, 0x55},
        {4, 12, 0x404, 0x55},       {4, 19, 0x471, 0x55},     {4, 18, 0x470, 0x55},     {8, 4, 0x606, 0x55},
        {8, 5, 0x604, 0x55},        {8, 6, 0x605, 0x55},      {8, 8, 0x608, 0x55},
        {1, 0x1008, 1, 0x55},       {4, 17, 1, 0x55},         {8, 9, 1, 0x55},          {2, 4, 1, 0x1C000003},
    };
    for (const auto& row : rows) {
        UInt32 word = 0x55, event = 0, err = 0;
        EXPECT_EQ(cam.ConvertCallback(row.source, row.code, &word, 4, &event, &err), 0u);
        EXPECT_EQ(event, row.event) << row.source << "/" << row.code;
        EXPECT_EQ(err, row.err) << row.source << "/" << row.code;
    }
    // The unknown event reaches INIT as an illegal sequence: nothing is answered.
    Filter(1, 0x1008, 0);
    EXPECT_EQ(cam.GetProcessResult(), 0x1C000010u);
    EXPECT_TRUE(delivered.empty());
    EXPECT_EQ(cam.GetState(), PlayMovieCam::STATE_INIT);
}

TEST_F(PlayMovieMachine, CommandsIllegalInInitAreAnsweredWithNotReadyAndTheStateStays) {
    // Callback ids don't follow the command numbers: 0x103 answers as 4, 0x104 as 5 and 0x105 as
    // 3. A size of 0 marks the command that gets no answer, and 0x107 answers with eight bytes, of
    // which the first four carry the code.
    const struct {
        UInt32 command, callback, size;
    } rows[] = {{0x101, 1, 4}, {0x102, 2, 4}, {0x103, 4, 4}, {0x104, 5, 4},
                {0x105, 3, 4}, {0x106, 15, 4}, {0x107, 6, 8}, {0x180, 0, 0}};
    for (const auto& row : rows) {
        delivered.clear();
        Post(row.command);
        EXPECT_EQ(cam.GetState(), PlayMovieCam::STATE_INIT);
        if (row.size == 0) {
            EXPECT_TRUE(delivered.empty()) << row.command;  // a cancel is only logged
            continue;
        }
        ASSERT_EQ(delivered.size(), 1u) << row.command;
        EXPECT_EQ(delivered[0].id, row.callback);
        EXPECT_EQ(delivered[0].word, 0x1C000010u);
        EXPECT_EQ(delivered[0].size, row.size);
        EXPECT_EQ(delivered[0].result, 0x1C000010u);
    }
    EXPECT_TRUE(commands.empty());
}

TEST_F(PlayMovieMachine, EnterBeforeTheMemoryTableIsRefusedAndNoDecoderIsMade) {
    Post(PlayMovieCam::CMD_EnterPbStandby);
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].id, 0u);
    EXPECT_EQ(delivered[0].result, 0x1C000010u);
    EXPECT_EQ(cam.GetState(), PlayMovieCam::STATE_INIT);
    EXPECT_EQ(cam.GetCmdId(), 0u);
    EXPECT_EQ(cam.GetFtCtrl().GetMovieDecoder(), nullptr);
}

TEST_F(PlayMovieMachine, StandbyIsEnteredOnTheDecoderEnterAndLeftOnItsExit) {
    EnterStandby(false);
    EXPECT_EQ(commands, std::vector<UInt32>{MovieDecoderIf::CMD_ENTER});
    EXPECT_TRUE(delivered.empty());  // answered by the decoder's completion only
    // The pending id counts from 1, with 0 for no command under way, while callback ids count from
    // 0: the enter is command 1 here and answers as callback 0.
    EXPECT_EQ(cam.GetCmdId(), 1u);

    // A command the sub-state refuses is answered while the enter goes on.
    Post(PlayMovieCam::CMD_PbStart);
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].id, 2u);
    EXPECT_EQ(delivered[0].result, 0x1C000010u);
    EXPECT_EQ(cam.GetCmdId(), 1u);

    // Decoder code 3 completes CMD_ENTER, 8 CMD_EFFECT_OPEN, 9 CMD_EFFECT_CLOSE and 13 CMD_EXIT.
    // The word is the decoder's result, 0 for success.
    Filter(PlayMovieCam::kSrcDecoder, 3, 0);
    ASSERT_EQ(delivered.size(), 2u);
    EXPECT_EQ(delivered[1].id, 0u);
    EXPECT_EQ(delivered[1].result, 0u);
    EXPECT_EQ(delivered[1].stateAtDelivery, PlayMovieCam::STATE_IDLE);  // delivered after the change
    EXPECT_EQ(cam.GetCmdId(), 0u);

    Post(PlayMovieCam::CMD_PbStop);
    ASSERT_EQ(delivered.size(), 3u);
    EXPECT_EQ(delivered[2].id, 4u);
    EXPECT_EQ(delivered[2].result, 0u);
    EXPECT_EQ(cam.GetState(), PlayMovieCam::STATE_IDLE);

    // A second enter in IDLE is refused; the exit sends CMD_EXIT and ends on its completion.
    Post(PlayMovieCam::CMD_EnterPbStandby);
    EXPECT_EQ(delivered.back().id, 0u);
    EXPECT_EQ(delivered.back().result, 0x1C000010u);
    Post(PlayMovieCam::CMD_ExitPbStandby);
    EXPECT_EQ(commands.back(), static_cast<UInt32>(MovieDecoderIf::CMD_EXIT));
    const size_t before = delivered.size();
    Filter(PlayMovieCam::kSrcDecoder, 13, 0);
    ASSERT_EQ(delivered.size(), before + 1);
    EXPECT_EQ(delivered.back().id, 1u);
    EXPECT_EQ(delivered.back().word, 0u);
    EXPECT_EQ(delivered.back().stateAtDelivery, PlayMovieCam::STATE_INIT);
}

TEST_F(PlayMovieMachine, TheEffectEnterAnswersOnlyAfterTheEffectOpens) {
    EnterStandby(true);
    // The same completion that answers a plain enter sends CMD_EFFECT_OPEN here, and the state
    // stays INIT until that is completed too.
    Filter(PlayMovieCam::kSrcDecoder, 3, 0);
    EXPECT_TRUE(delivered.empty());
    EXPECT_EQ(commands, (std::vector<UInt32>{MovieDecoderIf::CMD_ENTER, MovieDecoderIf::CMD_EFFECT_OPEN}));
    EXPECT_EQ(cam.GetState(), PlayMovieCam::STATE_INIT);
    Filter(PlayMovieCam::kSrcDecoder, 8, 0);
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].id, 0u);
    EXPECT_EQ(delivered[0].result, 0u);
    EXPECT_EQ(cam.GetState(), PlayMovieCam::STATE_IDLE);
    // With the effect the exit closes it first, then leaves.
    Post(PlayMovieCam::CMD_ExitPbStandby);
    EXPECT_EQ(commands.back(), static_cast<UInt32>(MovieDecoderIf::CMD_EFFECT_CLOSE));
    Filter(PlayMovieCam::kSrcDecoder, 9, 0);
    EXPECT_EQ(commands.back(), static_cast<UInt32>(MovieDecoderIf::CMD_EXIT));
}

TEST_F(PlayMovieMachine, AFailedDecoderEnterAnswersTheConvertedCodeAndStaysInInit) {
    EnterStandby(false);
    Filter(PlayMovieCam::kSrcDecoder, 3, DecoderErr::ER_MOVIE_DECODER_HW_ERROR);
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].id, 0u);
    EXPECT_EQ(delivered[0].word, 0x1C000007u);
    EXPECT_EQ(delivered[0].result, 0x1C000007u);
    EXPECT_EQ(cam.GetState(), PlayMovieCam::STATE_INIT);
    EXPECT_EQ(cam.GetCmdId(), 0u);
}

// A refused open or close gives no decoder answer: the command is answered at once with the
// converted refusal, and the machine stays where the decoder is.
TEST_F(PlayMovieMachine, ARefusedDecoderEnterOrExitIsAnsweredAtOnceWithTheConvertedRefusal) {
    constexpr UInt32 kConverted = 0x1C00001A;  // no media: a decode error
    RecordingDecoder::s_refused = MovieDecoderIf::CMD_ENTER;
    EnterStandby(false);
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].id, 0u);
    EXPECT_EQ(delivered[0].word, kConverted);
    EXPECT_EQ(delivered[0].result, kConverted);
    EXPECT_EQ(cam.GetState(), PlayMovieCam::STATE_INIT);
    EXPECT_EQ(cam.GetCmdId(), 0u);
    // An ENTER answer the decoder raised with its refusal finds the enter answered.
    Filter(PlayMovieCam::kSrcDecoder, 3, RecordingDecoder::kRefusal);
    EXPECT_EQ(delivered.size(), 1u);
    EXPECT_EQ(cam.GetState(), PlayMovieCam::STATE_INIT);

    // The next enter is served as a first one.
    RecordingDecoder::s_refused = 0;
    EnterStandby(false);
    Filter(PlayMovieCam::kSrcDecoder, 3, 0);
    ASSERT_EQ(delivered.size(), 2u);
    EXPECT_EQ(delivered[1].result, 0u);
    ASSERT_EQ(cam.GetState(), PlayMovieCam::STATE_IDLE);

    // A refused close keeps the standby, whose exit can be asked again.
    RecordingDecoder::s_refused = MovieDecoderIf::CMD_EXIT;
    Post(PlayMovieCam::CMD_ExitPbStandby);
    ASSERT_EQ(delivered.size(), 3u);
    EXPECT_EQ(delivered[2].id, 1u);
    EXPECT_EQ(delivered[2].word, kConverted);
    // For a refused exit the two differ: the data word holds the converted 0x1C00001A, the result
    // the decoder's own 0x1600EEF0. For the refused enter above both are converted.
    EXPECT_EQ(delivered[2].result, RecordingDecoder::kRefusal);
    EXPECT_EQ(cam.GetState(), PlayMovieCam::STATE_IDLE);
    EXPECT_EQ(cam.GetCmdId(), 0u);
    RecordingDecoder::s_refused = 0;
    Post(PlayMovieCam::CMD_ExitPbStandby);
    Filter(PlayMovieCam::kSrcDecoder, 13, 0);
    ASSERT_EQ(delivered.size(), 4u);
    EXPECT_EQ(delivered[3].id, 1u);
    EXPECT_EQ(delivered[3].result, 0u);
    EXPECT_EQ(cam.GetState(), PlayMovieCam::STATE_INIT);

    // With the effect the close refused after the effect's close is answered the same way.
    EnterStandby(true);
    Filter(PlayMovieCam::kSrcDecoder, 3, 0);
    Filter(PlayMovieCam::kSrcDecoder, 8, 0);
    ASSERT_EQ(cam.GetState(), PlayMovieCam::STATE_IDLE);
    delivered.clear();
    RecordingDecoder::s_refused = MovieDecoderIf::CMD_EXIT;
    Post(PlayMovieCam::CMD_ExitPbStandby);
    EXPECT_TRUE(delivered.empty());
    Filter(PlayMovieCam::kSrcDecoder, 9, 0);
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].id, 1u);
    EXPECT_EQ(delivered[0].word, kConverted);
    EXPECT_EQ(cam.GetState(), PlayMovieCam::STATE_IDLE);

    // A refused effect close goes on to the close, as a failed one does; a refused effect
    // open answers the enter.
    RecordingDecoder::s_refused = MovieDecoderIf::CMD_EFFECT_CLOSE;
    delivered.clear();
    commands.clear();
    // The machine is still in IDLE after the refused exit above. Both commands go out within this
    // one post, as a refused effect close brings no completion to wait for.
    Post(PlayMovieCam::CMD_ExitPbStandby);
    EXPECT_EQ(commands, (std::vector<UInt32>{MovieDecoderIf::CMD_EFFECT_CLOSE, MovieDecoderIf::CMD_EXIT}));
    Filter(PlayMovieCam::kSrcDecoder, 13, 0);
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].id, 1u);
    EXPECT_EQ(delivered[0].result, 0u);
    ASSERT_EQ(cam.GetState(), PlayMovieCam::STATE_INIT);
    RecordingDecoder::s_refused = MovieDecoderIf::CMD_EFFECT_OPEN;
    delivered.clear();
    EnterStandby(true);
    // The enter itself succeeds; its completion sends the effect open, which is refused, and that
    // refusal becomes the enter's answer.
    Filter(PlayMovieCam::kSrcDecoder, 3, 0);
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].id, 0u);
    EXPECT_EQ(delivered[0].word, kConverted);
    EXPECT_EQ(cam.GetState(), PlayMovieCam::STATE_INIT);
    EXPECT_EQ(cam.GetCmdId(), 0u);
}

TEST_F(PlayMovieMachine, AStartWithoutAPlaybackGraphIsAnsweredAndStaysIdle) {
    EnterStandby(false);
    Filter(PlayMovieCam::kSrcDecoder, 3, 0);
    cam.SetPbStartParam({0, 1, 1}, PlayMovieCam::FWD, 0, -1, false, false, false, {});
    Post(PlayMovieCam::CMD_PbStart);
    EXPECT_EQ(delivered.back().id, 2u);
    // IDLE takes the command, so the code isn't the 0x1C000010 of a command refused by state; the
    // start fails later and must still clear the pending id.
    EXPECT_EQ(delivered.back().result, 0x1C000003u);
    EXPECT_EQ(cam.GetState(), PlayMovieCam::STATE_IDLE);
    EXPECT_EQ(cam.GetCmdId(), 0u);
}

TEST_F(PlayMovieMachine, ReservedCallbacksGoOutInOrderAndTheSideOnesArePrintedOnlyWhenSwitchedOn) {
    const bool savedDbg = PlayerMcmd::DbgMsgFlag;
    // The flag is global to the program. It is switched on for the trace text and put back once
    // both captures are done.
    PlayerMcmd::DbgMsgFlag = true;
    testing::internal::CaptureStdout();
    cam.ReserveAndDeliver({8, 9, 12, 13, 2});
    std::string said = testing::internal::GetCapturedStdout();
    ASSERT_EQ(delivered.size(), 5u);
    const UInt32 order[] = {8, 9, 12, 13, 2};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(delivered[i].id, order[i]);
    EXPECT_NE(said.find("[PlayMovieCam] : MPR IF <<< callback : 8:MovieDisplayed : err=[0x00000000] : size[4]\r\n"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("callback : 2:PbStart"), std::string::npos);
    EXPECT_EQ(said.find("MoviePbTime"), std::string::npos) << said;
    EXPECT_EQ(said.find("MovieAriDataSet"), std::string::npos);
    EXPECT_EQ(said.find("xvYccDataUpdate"), std::string::npos);

    cam.SetLogFlags(true, true, true);
    testing::internal::CaptureStdout();
    cam.ReserveAndDeliver({9, 12, 13});
    said = testing::internal::GetCapturedStdout();
    PlayerMcmd::DbgMsgFlag = savedDbg;
    EXPECT_NE(said.find("callback : 9:MoviePbTime"), std::string::npos) << said;
    EXPECT_NE(said.find("callback : 12:MovieAriDataSet"), std::string::npos);
    EXPECT_NE(said.find("callback : 13:xvYccDataUpdate"), std::string::npos);
    // Each delivery has to give its entry back, or the pool would run dry after some rounds.
    EXPECT_EQ(cam.GetFreeCallbackCount(), PlayMedia::kCallbackEntryNum);

    // Past the sixteen nodes a reservation is dropped, the first sixteen still go out.
    delivered.clear();
    // Twenty reservations against sixteen nodes: four are dropped, and the full free count
    // afterwards shows that the dropped ones hold no entry either.
    cam.ReserveAndDeliver(std::vector<UInt32>(20, 8));
    EXPECT_EQ(delivered.size(), PlayMovieCam::kCallbackQueueNum);
    EXPECT_EQ(cam.GetFreeCallbackCount(), PlayMedia::kCallbackEntryNum);
}

TEST_F(PlayMovieMachine, ErrorCallbacksFollowTheCommandAndOnlyTheInternalStopIsAnEvent) {
    cam.ReserveError(PlayMovieCam::kCmdPbStart, 0x1C000013);       // callback 2; event 3 refused
    cam.ReserveError(PlayMovieCam::kCmdChangePbPosition, 0x1C00002F);  // callback 15
    cam.ReserveError(PlayMovieCam::kCmdGetEditDivideInfo, 0x1C000003);  // 8 bytes; event 7 taken
    cam.ReserveError(0, 0x1C000003);  // nothing
    cam.ReserveError(9, 0x1C000003);  // nothing
    // Five calls give four deliveries: callbacks 2 and 15, then 6 and 7 from the third call, whose
    // callback goes out before its event, and none from commands 0 and 9.
    ASSERT_EQ(delivered.size(), 4u);
    EXPECT_EQ(delivered[0].id, 2u);
    EXPECT_EQ(delivered[0].word, 0x1C000013u);
    EXPECT_EQ(delivered[1].id, 15u);
    EXPECT_EQ(delivered[2].id, 6u);
    EXPECT_EQ(delivered[2].size, 8u);
    EXPECT_EQ(delivered[2].word, 0x1C000003u);
    EXPECT_EQ(delivered[3].id, 7u);  // the internal stop
    EXPECT_EQ(delivered[3].word, 0x1C000003u);
}

TEST_F(PlayMovieMachine, TheStateDumpNamesTheStateTheSpeedsAndTheSpeedTable) {
    testing::internal::CaptureStdout();
    cam.PrintPlayerState();
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find("  : state[0:INIT] : sub [0:SUB_INIT]\r\n"), std::string::npos) << said;
    EXPECT_NE(said.find("  : m_requestPbSpeed[0:FWD       ]\r\n"), std::string::npos);
    EXPECT_NE(said.find("  : TvSystem[NTSC]\r\n"), std::string::npos);
    EXPECT_NE(said.find("  : m_decodeErrorAtDemuxFlag[0]\r\n  : m_demuxErrorFlag[00000000]\r\n"), std::string::npos);
    EXPECT_NE(said.find("   6 REVIEW-2   [0x0A] [0x01] -6\r\n"), std::string::npos);
    EXPECT_NE(said.find("  21 .unknown [0x00] [0x00] +0\r\n"), std::string::npos);
    EXPECT_NE(said.find("### Player Memory Information ###"), std::string::npos);
}
