// The content number of the picture on screen.
#include <gtest/gtest.h>

#include "mpr/etc/movie_play_seq_evt_mgr.h"

namespace movie_play_seq_evt_test {

VpiSyncInfo Unit(UInt32 content, UInt32 state = 1) {
    VpiSyncInfo info{};
    info.state = state;
    info.startField = 1;
    info.contentNumber = content;
    return info;
}

}  // namespace movie_play_seq_evt_test

using namespace movie_play_seq_evt_test;

TEST(MoviePlayContent, ACrossingIsNotedWhileDisplayedOnly) {
    MoviePlaySeqEvtMgr seq(nullptr);
    seq.SetParam(4);
    seq.InitVpiSyncInfoTable();
    for (UInt32 content : {3u, 3u, 5u}) {
        VpiSyncInfo u = Unit(content);
        seq.SetVpiSyncInfo(&u);
    }
    EXPECT_EQ(seq.GetLastContentNumber(), 0u) << "nothing noted before a picture shows";
    seq.Notify(MoviePlayEtc::EVENT_FACTOR_DECODER_DISPLAYED);
    EXPECT_EQ(seq.GetLastContentNumber(), 3u);
    EXPECT_EQ(seq.GetContentChange().difference, 3u);
    seq.Notify(MoviePlayEtc::EVENT_FACTOR_DECODER_VIDEO_PI_CONSUMED);
    EXPECT_EQ(seq.GetLastContentNumber(), 3u) << "same content";

    // Undisplayed, the next content becomes current but is noted only once displayed again.
    seq.Notify(MoviePlayEtc::EVENT_FACTOR_DECODER_UNDISPLAYED);
    seq.Notify(MoviePlayEtc::EVENT_FACTOR_DECODER_VIDEO_PI_CONSUMED);
    EXPECT_EQ(seq.GetLastContentNumber(), 3u);
    seq.Notify(MoviePlayEtc::EVENT_FACTOR_DECODER_DISPLAYED);
    EXPECT_EQ(seq.GetLastContentNumber(), 5u);
    EXPECT_EQ(seq.GetContentChange().contentNumber, 5u);
    EXPECT_EQ(seq.GetContentChange().difference, 2u);

    // While displayed, each consumed unit is checked.
    VpiSyncInfo u = Unit(7);
    seq.SetVpiSyncInfo(&u);
    seq.Notify(MoviePlayEtc::EVENT_FACTOR_DECODER_VIDEO_PI_CONSUMED);
    EXPECT_EQ(seq.GetLastContentNumber(), 7u);
    u = Unit(9, 2);
    seq.SetVpiSyncInfo(&u);
    seq.Notify(MoviePlayEtc::EVENT_FACTOR_DECODER_VIDEO_PI_CONSUMED);
    EXPECT_FALSE(seq.IsActive()) << "a terminal unit ends the display";

    seq.InitVpiSyncInfoTable();
    EXPECT_EQ(seq.GetLastContentNumber(), 0u);
}
