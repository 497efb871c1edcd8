// The movie player control through its interface: the playback sequence made for the
// medium's playback application type, requests stored and posted to the player's thread, only
// the movie player's commands taken, and the sequence's callbacks renumbered as the player's
// events.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "mpr/player/movie_player_if.h"
#include "mpr/filter/read/mp4/mp4_movie_reader_filter.h"
#include "mpr/memlib/mem_info.h"
#include "mpr/player/play_movie_dsc.h"
#include "mpr/player/play_movie_graph.h"
#include "mpr/utils/movie_player.h"
#include "mpr/utils/mpr_util_lock.h"
#include "platform/sys/sys.h"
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
// camcorder's sequence plays by entry, not by path, and takes the medium's AVCHD database.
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
    int database = 0;
    EXPECT_EQ(camcorder.SetHdAvcIfo(&database), MoviePlayerIf::kNoSequencer);
    ASSERT_EQ(camcorder.SetMMgrInfo(0, 3, nullptr, nullptr, 0), 0u);
    EXPECT_EQ(camcorder.GetSequence()->GetHdAvcIfo(), nullptr);
    EXPECT_EQ(camcorder.SetHdAvcIfo(&database), 0u);
    EXPECT_EQ(camcorder.GetSequence()->GetHdAvcIfo(), &database) << "what the AVCHD graph's reader asks";
    EXPECT_EQ(dynamic_cast<PlayMovieDsc*>(camcorder.GetSequence()), nullptr);
    EXPECT_EQ(camcorder.PbStart("/A.MP4", 0, 0), MoviePlayerIf::kNoSequencer);
    EXPECT_EQ(camcorder.SetMMgrInfo(3, 3, nullptr, nullptr, 0), 0u) << "the first sequence stays";
    EXPECT_EQ(dynamic_cast<PlayMovieDsc*>(camcorder.GetSequence()), nullptr);
}

// A memory table over host memory: 49 areas of 64 KiB, the stream buffer (entry 11) of 4 MiB.
class HostTable {
public:
    HostTable() : m_bytes(kEntries * kSlice + kStream) {
        for (UInt32 i = 0; i < kEntries; ++i) Set(i, m_bytes.data() + i * kSlice, kSlice);
        Set(11, m_bytes.data() + kEntries * kSlice, kStream);
    }
    MemAreaInfo* Get() { return m_table; }

private:
    static constexpr UInt32 kEntries = 49, kSlice = 64 * 1024, kStream = 4 * 1024 * 1024;
    void Set(UInt32 i, UInt8* at, UInt32 size) {
        const UInt32 physical = 0x10000000 + static_cast<UInt32>(at - m_bytes.data());
        m_table[i] = MemAreaInfo{at, physical, size, 0, reinterpret_cast<intptr_t>(at) - static_cast<Int64>(physical)};
    }
    std::vector<UInt8> m_bytes;
    MemAreaInfo m_table[kEntries] = {};
};

// The MP4 graph is made once for the type and used again; its queries wait for it; effect play
// is refused; the MP4 control answers no entry ids. A type without a media control fails after
// the decoder exists.
TEST_F(MoviePlayerControl, TheMp4GraphIsMadeOnceAndAnswersTheQueries) {
    sys::AttachThread attach;  // this thread takes part in the machine's time with the filters' threads
    HostTable table;
    MoviePlayerIf player;
    ASSERT_EQ(player.SetMMgrInfo(3, 3, nullptr, nullptr, PlayMovieCam::kNtsc), 0u);
    ASSERT_EQ(player.SetMemoryTable(table.Get()), 1u);
    PlayMovieCam& sequence = *player.GetSequence();
    PlayMovieFtCtrl& control = sequence.GetFtCtrl();
    UInt8 edit[5] = {9, 9, 9, 9, 9};
    EXPECT_EQ(sequence.GetEditInfo(edit), 0x1C000010u) << "no graph yet";
    UInt8 resume[48] = {};
    EXPECT_EQ(player.GetResumeInfo(resume), 0x1C000010u);
    ASSERT_EQ(control.CreateMoviePlayEtc(), 0u);
    ASSERT_EQ(control.CreateMoviePlayEtc(), 0u) << "already there";
    ASSERT_EQ(control.CreatePlayFilters(), 0u);
    BaseFilter* reader = control.GetMovieReader();
    BaseFilter* demux = control.GetDemux();
    ASSERT_NE(reader, nullptr);
    ASSERT_NE(demux, nullptr);
    ASSERT_NE(control.GetMovieDecoder(), nullptr);
    ASSERT_NE(dynamic_cast<PlayMovieFtCtrlMp4Graph*>(control.GetFtCtrlMedia()), nullptr);
    ASSERT_EQ(control.CreatePlayFilters(), 0u);
    EXPECT_EQ(control.GetMovieReader(), reader) << "the same type keeps its filters";
    EXPECT_EQ(control.GetDemux(), demux);
    EXPECT_EQ(control.ConnectFilter(true), 0x1C000001u) << "no effect play on MP4";
    EXPECT_EQ(control.ConnectFilter(false), 0u);
    EXPECT_EQ(control.SetMoviePlayEtcParam(), 0u);
    PlayMovieFtCtrlMedia::EntryId entry{7, 8, 9};
    EXPECT_EQ(control.GetCurrentEntryId(&entry), 0u);
    EXPECT_EQ(entry.contentId, 9u) << "untouched";
    EXPECT_EQ(control.GetNextEntryId(entry, true, &entry), 0u);
    EXPECT_EQ(entry.category, 7u);
    // The queries answer from the play-etc manager: no resume point known yet, no flags.
    EXPECT_EQ(player.GetResumeInfo(resume), 0u);
    for (UInt8 b : resume) EXPECT_EQ(b, 0xFE);
    EXPECT_EQ(sequence.GetEditInfo(edit), 0u);
    for (UInt8 b : edit) EXPECT_EQ(b, 0);
    bool inhibit = true;
    EXPECT_EQ(player.GetCopyInhibitInfo(&inhibit), 0u);
    EXPECT_FALSE(inhibit);
    UInt8 deletable = 9;
    EXPECT_EQ(player.IsDeletable(&deletable), 0u);
    EXPECT_EQ(deletable, 1u);

    PlayMovieCam other;
    other.SetMemoryTable(table.Get());
    other.SetPbAppType(1, 3);
    EXPECT_EQ(other.GetFtCtrl().CreatePlayFilters(), 0x1C000003u);
    EXPECT_NE(other.GetFtCtrl().GetMovieDecoder(), nullptr) << "the decoder is made first";
    EXPECT_EQ(other.GetFtCtrl().GetFtCtrlMedia(), nullptr);
    PlayMovieCam unknown;
    unknown.SetPbAppType(9, 3);
    EXPECT_EQ(unknown.GetFtCtrl().CreatePlayFilters(), 0x1C000003u);
    EXPECT_EQ(unknown.GetFtCtrl().GetMovieDecoder(), nullptr) << "an unknown type makes nothing";
}

// The MP4 read attribute of a backward skip speed: only I pictures, a negative skip of the
// row's SkipNum groups of frames; the plain speed reads every frame without a skip.
TEST_F(MoviePlayerControl, AnMp4ReviewReadsBackwardBySkipDuration) {
    sys::AttachThread attach;
    HostTable table;
    struct Row {
        UInt32 speed;
        bool negative;
    };
    for (const Row& row : {Row{PlayMovieCam::REVIEW_1, true}, Row{PlayMovieCam::REVIEW_2, true},
                           Row{PlayMovieCam::CUE_1, false}, Row{PlayMovieCam::FWD, false}}) {
        MoviePlayerIf player;
        ASSERT_EQ(player.SetMMgrInfo(3, 3, nullptr, nullptr, PlayMovieCam::kNtsc), 0u);
        ASSERT_EQ(player.SetMemoryTable(table.Get()), 1u);
        PlayMovieCam& sequence = *player.GetSequence();
        PlayMovieFtCtrl& control = sequence.GetFtCtrl();
        ASSERT_EQ(control.CreateMoviePlayEtc(), 0u);
        ASSERT_EQ(control.CreatePlayFilters(), 0u);
        auto* graph = dynamic_cast<PlayMovieFtCtrlMp4Graph*>(control.GetFtCtrlMedia());
        ASSERT_NE(graph, nullptr);
        const PlayMovieCam::PlaySpeed& speed = sequence.GetPlaySpeed(row.speed);
        ASSERT_EQ(graph->SetReadAttribute(false, {0, 1, 1}, false, speed.SkipNum, speed.codingType, 0, false), 0u)
            << row.speed;
        const Mp4MovieReaderFilter* reader = graph->GetReader();
        const Int32 expected = speed.codingType == 0 ? 0 : speed.SkipNum * 15 * 3000;
        if (row.negative) {
            EXPECT_EQ(reader->CodingType(), 1u) << row.speed;
            EXPECT_LT(reader->SkipDuration(), 0) << row.speed;
        } else {
            EXPECT_GE(reader->SkipDuration(), 0) << row.speed;
        }
        EXPECT_EQ(reader->SkipDuration(), expected) << row.speed;
    }
}

}  // namespace
