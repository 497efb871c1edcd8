// The movie player control through its interface: the playback sequence made for the
// medium's playback application type, requests stored and posted to the player's thread, only
// the movie player's commands taken, and the sequence's callbacks renumbered as the player's
// events.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "mpr/player/movie_player_if.h"
#include "mpr/player/play_movie_dsc.h"
#include "mpr/utils/movie_player.h"
#include "mpr/utils/mpr_util_lock.h"
#include "sim/testkit/testkit.h"

namespace {

struct Heard {
    UInt32 event, word;
};

class MoviePlayerControl : public ::testing::Test {
protected:
    void SetUp() override { testkit::fresh_machine("mpr-movie-player"); }

    static UInt32 Callback(UInt32 user, UInt32 event, void* data, UInt32 size, void* owner) {
        auto* self = static_cast<MoviePlayerControl*>(owner);
        UInt32 word = 0;
        if (data != nullptr && size >= 4) std::memcpy(&word, data, 4);
        self->m_lock.lock();
        self->m_heard.push_back({event, word});
        self->m_user = user;
        self->m_lock.unlock();
        return 0;
    }
    // The events heard once `count` came or 2 s passed.
    std::vector<Heard> WaitHeard(size_t count) {
        for (int i = 0; i < 2000; ++i) {
            m_lock.lock();
            const size_t n = m_heard.size();
            m_lock.unlock();
            if (n >= count) break;
            MprUtil_SleepMilli(1);
        }
        m_lock.lock();
        std::vector<Heard> heard = m_heard;
        m_lock.unlock();
        return heard;
    }

    sys::Mutex m_lock;
    std::vector<Heard> m_heard;
    UInt32 m_user = 0;
};

TEST_F(MoviePlayerControl, SequenceCallbacksBecomeThePlayersEvents) {
    const UInt32 expected[16] = {0, 1, 2, 3, 4, 5, 7, 9, 8, 10, 12, 11, 13, 14, 15, 6};
    for (UInt32 type = 0; type < 16; ++type) {
        UInt32 event = 99;
        ASSERT_TRUE(MoviePlayerIf::ConvertSequenceCallback(type, &event));
        EXPECT_EQ(event, expected[type]) << type;
    }
    UInt32 event = 99;
    EXPECT_FALSE(MoviePlayerIf::ConvertSequenceCallback(16, &event));
    EXPECT_EQ(event, 99u);
    // An out-of-range type reaches nobody.
    EXPECT_EQ(MoviePlayerIf::CallbackFromSequencer(16, nullptr, 0, 0, nullptr), 0u);
    for (UInt32 id : {256u, 263u, 384u, 385u, 387u}) EXPECT_TRUE(MoviePlayer::IsCommand(id)) << id;
    for (UInt32 id : {0u, 255u, 264u, 383u, 388u}) EXPECT_FALSE(MoviePlayer::IsCommand(id)) << id;
}

// The still camera's sequence answers a standby without its memory table at once; a command
// outside the player's twelve is dropped on the player's thread, and the next one is served.
TEST_F(MoviePlayerControl, RequestsRunOnThePlayersThreadAndAnswerAsItsEvents) {
    MoviePlayerIf player;
    ASSERT_EQ(player.SetCallback(MoviePlayerIf::kUserValue, &Callback, this), 0u);
    ASSERT_EQ(player.SetMMgrInfo(3, 3, nullptr, nullptr, PlayMovieCam::kNtsc), 0u);
    ASSERT_NE(dynamic_cast<PlayMovieDsc*>(player.GetSequence()), nullptr);
    EXPECT_EQ(player.GetSequence()->GetPbAppType(), 3u);
    EXPECT_EQ(player.SetMemoryTable(nullptr), 0u);
    ASSERT_EQ(player.EnterPbStandby(0, false), 0u);
    std::vector<Heard> heard = WaitHeard(1);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].event, MoviePlayerIf::kEvtEnterPbStandby);
    EXPECT_EQ(heard[0].word, 0x1C000010u);
    EXPECT_EQ(m_user, MoviePlayerIf::kUserValue);
    // 264 is not the player's; the exit after it is refused in INIT with 0x1C000010.
    player.GetPlayer()->SetCommand(264, nullptr, 0);
    ASSERT_EQ(player.ExitPbStandby(), 0u);
    heard = WaitHeard(2);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[1].event, MoviePlayerIf::kEvtExitPbStandby);
    EXPECT_EQ(heard[1].word, 0x1C000010u);
    MprUtil_SleepMilli(50);
    EXPECT_EQ(WaitHeard(3).size(), 2u) << "nothing for the dropped command";
    // A cancel sets the sequence's flag before its command is posted; the clear takes it back.
    ASSERT_EQ(player.CancelPbStart(), 0u);
    EXPECT_EQ(player.GetSequence()->GetCancelFlag(), static_cast<UInt32>(PlayMedia::CANCEL_ON));
    player.ClearCancelFlag();
    EXPECT_EQ(player.GetSequence()->GetCancelFlag(), static_cast<UInt32>(PlayMedia::CANCEL_OFF));
}

// A type without a sequence leaves the player without one: every request is refused; the
// camcorder's sequence plays by entry, not by path.
TEST_F(MoviePlayerControl, ATypeWithoutASequenceIsRefused) {
    {
        MoviePlayerIf player;
        EXPECT_EQ(player.SetMMgrInfo(1, 3, nullptr, nullptr, 0), MoviePlayerIf::kNoSequencer);
        EXPECT_EQ(player.GetSequence(), nullptr);
        EXPECT_EQ(player.EnterPbStandby(0, false), MoviePlayerIf::kNoSequencer);
        EXPECT_EQ(player.PbStart("/A.MP4", 0, 0), MoviePlayerIf::kNoSequencer);
        EXPECT_EQ(player.PbStop(), MoviePlayerIf::kNoSequencer);
        EXPECT_EQ(player.ChangePbSpeed(1), MoviePlayerIf::kNoSequencer);
        EXPECT_EQ(player.CancelChangePbSpeed(), MoviePlayerIf::kNoSequencer);
        EXPECT_EQ(player.SetMemoryTable(nullptr), 0u);
        EXPECT_EQ(player.PrintPlayerState(), 0u);
    }
    MoviePlayerIf camcorder;
    ASSERT_EQ(camcorder.SetMMgrInfo(0, 3, nullptr, nullptr, 0), 0u);
    EXPECT_EQ(dynamic_cast<PlayMovieDsc*>(camcorder.GetSequence()), nullptr);
    EXPECT_EQ(camcorder.PbStart("/A.MP4", 0, 0), MoviePlayerIf::kNoSequencer);
    EXPECT_EQ(camcorder.SetMMgrInfo(3, 3, nullptr, nullptr, 0), 0u) << "the first sequence stays";
    EXPECT_EQ(dynamic_cast<PlayMovieDsc*>(camcorder.GetSequence()), nullptr);
}

}  // namespace
