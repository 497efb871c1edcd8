// The stream attributes of the picture on screen and what the player is told of them.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "mpr/etc/movie_play_etc.h"
#include "mpr/etc/movie_play_others_mgr.h"
#include "platform/sys/sys.h"

namespace movie_play_others_test {

struct Report {
    UInt32 event;
    std::vector<UInt8> data;
};

// Reports come on the caller's thread here: the test calls the manager itself.
struct Heard {
    static UInt32 Callback(UInt32, UInt32 event, void* data, UInt32 size, bool, void* owner) {
        const UInt8* bytes = static_cast<const UInt8*>(data);
        static_cast<Heard*>(owner)->reports.push_back(Report{event, std::vector<UInt8>(bytes, bytes + size)});
        return 0;
    }
    std::vector<UInt32> Events() {
        std::vector<UInt32> out;
        for (const Report& r : reports) out.push_back(r.event);
        reports.clear();
        return out;
    }
    std::vector<Report> reports;
};

VpiSyncInfo Hd() {
    VpiSyncInfo info{};
    info.state = 1;
    info.startField = 1;
    info.videoCoding = 3;  // AVC
    info.aspectRatio = 1;
    info.horizontalSize = 1920;
    info.verticalSize = 1080;
    info.videoFormat = 20;
    info.audioCoding = 3;  // AAC
    info.audioChannels = 2;
    info.entryId[0] = 0;
    info.entryId[1] = 1;
    info.entryId[2] = 12;
    info.position = 1;
    std::memcpy(info.directoryName, "100ANV01", 9);
    std::memcpy(info.fileName, "MAH00012.MP4", 13);
    return info;
}

UInt32 Word(const Report& r, int index) {
    UInt32 value = 0;
    std::memcpy(&value, r.data.data() + 4 * index, 4);
    return value;
}

}  // namespace movie_play_others_test

using namespace movie_play_others_test;

TEST(MoviePlayStreamInfo, Mappings) {
    const struct {
        Int32 raw;
        UInt32 video, audio;
    } codecs[] = {{0, 0, 0}, {1, 0, 1}, {2, 1, 2}, {3, 2, 2}, {4, 2, 3}, {254, 4, 4}, {-1, 3, 3}, {9, 3, 3}};
    for (const auto& c : codecs) {
        EXPECT_EQ(OthersMap::VideoCodec(c.raw), c.video) << c.raw;
        EXPECT_EQ(OthersMap::AudioCodec(c.raw), c.audio) << c.raw;
    }
    const UInt32 formats[][2] = {{16, 5}, {17, 6}, {18, 7}, {19, 4}, {20, 3}, {21, 2}, {22, 1}, {23, 0}, {15, 8}, {24, 8}};
    for (const auto& f : formats) EXPECT_EQ(OthersMap::VideoFormat(f[0]), f[1]) << f[0];
    const UInt32 aspects[][2] = {{0, 0}, {1, 1}, {3, 2}, {2, 3}, {7, 3}};
    for (const auto& a : aspects) EXPECT_EQ(OthersMap::AspectRatio(a[0]), a[1]) << a[0];
    EXPECT_EQ(OthersMap::AudioChannels(255), 0xFFFFFFFFu);
    EXPECT_EQ(OthersMap::AudioChannels(6), 6u);
}

TEST(MoviePlayStreamInfo, FirstPictureReportsAllThenOnlyWhatChanged) {
    sys::set_time_mode(sys::TimeMode::Virtual);
    sys::AttachThread attach;
    Heard heard;
    MoviePlayEtc etc(26);
    ASSERT_EQ(etc.SetCallback(0, &Heard::Callback, &heard), 0u);
    MoviePlayOthersMgr others(&etc);
    others.SetParam(4);
    others.InitVpiSyncInfoTable();

    VpiSyncInfo u = Hd();
    u.audioChannels = 255;
    others.SetVpiSyncInfo(&u);
    VpiSyncInfo same = u;
    others.SetVpiSyncInfo(&same);
    VpiSyncInfo prohibited = u;
    prohibited.deleteProhibit = 1;
    others.SetVpiSyncInfo(&prohibited);

    others.Notify(MoviePlayEtc::EVENT_FACTOR_DECODER_DISPLAYED);
    ASSERT_EQ(heard.reports.size(), 3u);
    const Report video = heard.reports[0];
    EXPECT_EQ(video.event, MoviePlayEtc::MPETC_CB_CHANGE_VIDEO_INFO);
    ASSERT_EQ(video.data.size(), 24u);
    EXPECT_EQ(Word(video, 1), 2u);     // AVC
    EXPECT_EQ(Word(video, 2), 1u);     // 16:9
    EXPECT_EQ(Word(video, 3), 1920u);
    EXPECT_EQ(Word(video, 4), 1080u);
    EXPECT_EQ(Word(video, 5), 3u);
    const Report audio = heard.reports[1];
    EXPECT_EQ(audio.event, MoviePlayEtc::MPETC_CB_CHANGE_AUDIO_INFO);
    ASSERT_EQ(audio.data.size(), 12u);
    EXPECT_EQ(Word(audio, 1), 2u) << "raw coding 3 is AAC";
    EXPECT_EQ(Word(audio, 2), 0xFFFFFFFFu) << "255 channels: unknown";
    const Report entry = heard.reports[2];
    EXPECT_EQ(entry.event, MoviePlayEtc::MPETC_CB_CHANGE_ENTRY_ID);
    ASSERT_EQ(entry.data.size(), 40u);
    EXPECT_EQ(Word(entry, 3), 12u);
    EXPECT_STREQ(reinterpret_cast<const char*>(entry.data.data() + 16), "100ANV01");
    EXPECT_STREQ(reinterpret_cast<const char*>(entry.data.data() + 25), "MAH00012.MP4");
    heard.reports.clear();

    others.Notify(MoviePlayEtc::EVENT_FACTOR_DECODER_VIDEO_PI_CONSUMED);
    EXPECT_TRUE(heard.Events().empty()) << "an identical unit tells nothing";
    others.Notify(MoviePlayEtc::EVENT_FACTOR_DECODER_VIDEO_PI_CONSUMED);
    EXPECT_EQ(heard.Events(), (std::vector<UInt32>{MoviePlayEtc::MPETC_CB_CHANGE_ENTRY_ID}))
        << "only the delete-prohibit flag changed";
    UInt8 edit[5] = {};
    others.Record().GetEditInfo(edit);
    EXPECT_EQ(edit[0], 1u) << "first unit of its entry";
    EXPECT_EQ(edit[1], 0u);
    EXPECT_EQ(edit[4], 1u);
}

TEST(MoviePlayStreamInfo, QueriesAnswerFromThePictureOnScreen) {
    sys::set_time_mode(sys::TimeMode::Virtual);
    sys::AttachThread attach;
    Heard heard;
    MoviePlayEtc etc(26);
    ASSERT_EQ(etc.SetCallback(0, &Heard::Callback, &heard), 0u);
    etc.SetParam(nullptr, nullptr, nullptr, 4);
    etc.InitVpiSyncInfoTable(false);
    VpiSyncInfo u = Hd();
    u.position = 3;
    u.titleProtect = 1;
    etc.SetVpiSyncInfo(&u);
    etc.PostEvent(MoviePlayEtc::EVENT_FACTOR_DECODER_DISPLAYED);
    etc.PostEvent(MoviePlayEtc::EVENT_FACTOR_FLUSH);
    sys::sleep_ns(300 * 1000 * 1000);
    UInt32 h = 0, v = 0;
    etc.GetResolution(&h, &v);
    EXPECT_EQ(h, 1920u);
    EXPECT_EQ(v, 1080u);
    EXPECT_EQ(etc.GetAspectRatio(), 1u);
    EXPECT_TRUE(etc.IsTitleProtect());
    EXPECT_FALSE(etc.IsDeleteProhibit());
    EXPECT_FALSE(etc.IsPhotoMoviePb());
    UInt8 divide[4] = {};
    etc.GetEditDivideInfo(divide);
    EXPECT_EQ(divide[0], 1u);
    EXPECT_EQ(divide[1], 1u) << "first and last unit of its entry";
}
