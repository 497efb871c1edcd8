// The movie side-information record and the movie player's command entries.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "mpr/etc/etc_mon_lib.h"
#include "mpr/utils/movie_player.h"
#include "mpr/utils/mpr_util_lock.h"
#include "mpr/utils/others.h"
#include "sim/testkit/testkit.h"

TEST(MprOthers, DefaultsAndReset) {
    Others others;
    UInt32 entry[3], audio[2], video[8];
    others.GetEntryId(entry);
    EXPECT_EQ(entry[0], 0xFFFFFFFFu);
    EXPECT_EQ(entry[2], 0xFFFFFFFFu);
    others.GetAudioInfo(audio);
    EXPECT_EQ(audio[0], 4u);
    EXPECT_EQ(audio[1], 0xFFFFFFFFu);
    others.GetVideoInfo(video);
    EXPECT_EQ(video[1], 3u);
    EXPECT_EQ(video[7], 8u);
    UInt8 file[22];
    std::memset(file, 'x', sizeof file);
    others.SetFileInfo(file);
    UInt8 edit[5] = {1, 2, 3, 4, 5};
    others.SetEditInfo(edit);
    UInt8 back[22];
    others.GetFileInfo(back);
    EXPECT_EQ(std::memcmp(back, file, 22), 0);
    others.Reset();
    others.GetFileInfo(back);
    for (UInt8 b : back) EXPECT_EQ(b, 0);
    others.GetEditInfo(edit);
    EXPECT_EQ(edit[4], 0);
}

namespace {

// A playback media that records what the entries hand it.
class RecordingMedia : public PlayMedia {
public:
    void SetEnterPbStandbyParam(UInt32 p, void* e) override {
        calls.push_back("enter");
        param = p;
        pointer = e;
    }
    void SetPbStartParam(void* p1, void*, void*, void*, UInt32 w1, UInt32, UInt8, UInt8, UInt8 b3, void*, void*,
                         void* p7) override {
        calls.push_back("start");
        pointer = p1;
        param = w1 + b3;
        last = p7;
    }
    void SetChangePbSpeedParam(UInt32 speed) override {
        calls.push_back("speed");
        param = speed;
    }
    UInt32 SetMemoryTable(MemAreaInfo*) override { return 7; }
    // On the player thread; read by the test once the thread has stopped.
    void ProcessEvent(void*) override {
        codes.push_back(m_eventId);
        if (m_eventId == MoviePlayer::kCancelChangePbSpeed) handled.Set(1);
    }
    MprUtil_Event handled;  // set once the last command of the test has been handled
    std::vector<const char*> calls;
    std::vector<UInt32> codes;
    UInt32 param = 0;
    void* pointer = nullptr;
    void* last = nullptr;
};

}  // namespace

TEST(MprMoviePlayer, EntriesSetParametersThenPostTheirCodes) {
    testkit::fresh_machine("mpr-movieplayer");
    MoviePlayer player;
    RecordingMedia media;
    EXPECT_EQ(player.ExitPbStandby(), MoviePlayer::kNoSequencer) << "nothing posted without playback media";
    EXPECT_EQ(player.SetMemoryTable(nullptr), 0u);
    player.SetSequence(&media);
    int effect = 0, p7 = 0;
    EXPECT_EQ(player.EnterPbStandby(0xAB123456, &effect), 0u);
    EXPECT_EQ(media.param, 0x123456u) << "a 24-bit value";
    EXPECT_EQ(media.pointer, &effect);
    EXPECT_EQ(player.PbStart(&effect, nullptr, nullptr, nullptr, 40, 0, 0, 0, 2, nullptr, nullptr, &p7), 0u);
    EXPECT_EQ(media.param, 42u);
    EXPECT_EQ(media.last, &p7);
    EXPECT_EQ(player.ChangePbSpeed(3), 0u);
    EXPECT_EQ(player.GetEditDivideInfo(), 0u);
    EXPECT_EQ(player.CancelChangePbSpeed(), 0u);
    EXPECT_EQ(media.GetCancelFlag(), 1u) << "set before the cancel is queued";
    EXPECT_EQ(player.ClearCancelFlag(), 0u);
    EXPECT_EQ(media.GetCancelFlag(), 0u);
    EXPECT_EQ(player.SetMemoryTable(nullptr), 7u);
    media.handled.Wait(-1);
    player.StopThread();
    EXPECT_EQ(media.codes, (std::vector<UInt32>{256, 258, 260, 263, 385}));
    EXPECT_EQ(media.calls, (std::vector<const char*>{"enter", "start", "speed"}));
    EXPECT_EQ(player.GetPriority(), 5u);
}
