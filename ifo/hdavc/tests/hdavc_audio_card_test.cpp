// A chapter's audio attributes through the front end's command on a FAT card: the channels
// of recordings made mono, stereo and multi-channel, beside the coding type and sampling rate.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "flashbackup/backupmgr/tests/manager_on_flash.h"
#include "ifo/framework/ifo_framework.h"
#include "ifo/hdavc/hdavc_frontend.h"
#include "ifo/hdavc/hdavc_ifo_if.h"
#include "ifo/hdavc/hdavc_lib.h"
#include "ifo/hdavc/hdavc_sequence.h"
#include "ifo/hdavc/hdavc_types.h"
#include "mpr/dfs/tests/dfs_fixture.h"

namespace audio_card_test {

class HdavcAudioCard : public dfstest::CardTest {
protected:
    void SetUp() override {
        StartCard("hdavc-audio", 32, 64);
        dfs = MountedClient();
        if (!InsList::HasInstanceList(hdavc::kInsListKind)) InsList::AddInstanceList(hdavc::kInsListKind);
        m_backup.Start({{16, 3}}, {{4, 3}});
        testing::internal::CaptureStdout();
    }
    void TearDown() override {
        api.reset();
        const std::string out = testing::internal::GetCapturedStdout();
        if (HasFailure()) std::fputs(out.substr(out.size() > 20000 ? out.size() - 20000 : 0).c_str(), stderr);
        m_backup.Stop();
        CardTest::TearDown();
    }
    // One recording of two one-second units of 1440 x 1080 interlaced AC-3 with the channels given.
    void Record(UInt32 channels) {
        const hdAvcIfo_RecAttribute attribute{17, 0, 0, channels, 1, 0};
        ASSERT_EQ(api->SetRecAttribute(&attribute), 0u);
        ASSERT_EQ(api->MovieRecReady(), 0u);
        UInt32 handle = 0;
        ASSERT_EQ(api->OpenRecFile(0, &handle), 0u);
        std::string bytes(192 * 100, static_cast<char>(0xff));
        for (UInt32 p = 0; p < 100; ++p) bytes[p * 192 + 4] = 0x47;
        UInt32 written = 0;
        ASSERT_EQ(dfs->Write(handle, bytes.data(), static_cast<UInt32>(bytes.size()), &written), 0u);
        const hdAvcIfo_EpRecord units[2] = {{45000, 90000, 45000, 50, 10}, {90000, 135000, 90000, 50, 10}};
        ASSERT_EQ(api->AddEPInfo(units, 2, 0, nullptr, nullptr, 0), 0u);
        ASSERT_EQ(api->CloseRecFile(1, 1), 0u);
    }
    hdAvcIfo* Front() { return api->GetSequence()->GetLib()->GetHdAvcIfo(); }

    dfs_If* dfs = nullptr;
    backuptest::ManagerOnFlash m_backup;
    std::unique_ptr<hdAvcIfo_If> api;
};

}  // namespace audio_card_test

using namespace audio_card_test;

// Three recordings of one, two and six channels are chapters 1 to 3: mono, stereo and
// multi-channel, each AC-3 at 48 kHz, through the real title set and through title 1; a
// chapter past the last is refused with the no-audio values, channels "other".
TEST_F(HdavcAudioCard, EachChapterAnswersTheChannelsItWasRecordedWith) {
    api.reset(new hdAvcIfo_If(nullptr, 2));
    ASSERT_EQ(api->Load(dfs, 0, 2), 0u);
    ASSERT_NO_FATAL_FAILURE(Record(1));
    ASSERT_NO_FATAL_FAILURE(Record(2));
    ASSERT_NO_FATAL_FAILURE(Record(6));
    for (UInt32 chapter = 1; chapter <= 3; ++chapter) {
        SCOPED_TRACE(chapter);
        hdAvcIfo_ChapterAudioAttr audio{9, 9, 9, 9};
        ASSERT_EQ(Front()->GetChapterAudioAttrCmd(0, 0xffff, chapter, &audio), 0u);
        EXPECT_EQ(audio.exists, 1);
        EXPECT_EQ(audio.typeOfAudio, 0) << "AC-3";
        EXPECT_EQ(audio.samplingRate, 48u);
        EXPECT_EQ(audio.channels, static_cast<Int32>(chapter - 1)) << "0 mono, 1 stereo, 2 multi-channel";
        hdAvcIfo_ChapterAudioAttr titled{9, 9, 9, 9};
        ASSERT_EQ(Front()->GetChapterAudioAttrCmd(0, 1, chapter, &titled), 0u) << "through the title";
        EXPECT_EQ(titled.channels, audio.channels);
    }
    hdAvcIfo_ChapterAudioAttr past{9, 9, 9, 9};
    EXPECT_NE(Front()->GetChapterAudioAttrCmd(0, 0xffff, 4, &past), 0u);
    EXPECT_EQ(past.exists, 0);
    EXPECT_EQ(past.typeOfAudio, 0xff);
    EXPECT_EQ(past.samplingRate, 0u);
    EXPECT_EQ(past.channels, 3);
}
