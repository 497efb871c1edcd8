// A chapter's stream attributes through the front end's commands on a FAT card: the channels
// of recordings made mono, stereo and multi-channel, beside the coding type and sampling rate;
// the video's profile, level and size, and what a clip without AVC information answers.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "flashbackup/backupmgr/tests/manager_on_flash.h"
#include "ifo/framework/ifo_framework.h"
#include "ifo/hdavc/DB/hdavc_clip_blocks.h"
#include "ifo/hdavc/DB/hdavc_clip_ext_data.h"
#include "ifo/hdavc/DB/hdavc_clpi.h"
#include "ifo/hdavc/DB/hdavc_db.h"
#include "ifo/hdavc/hdavc_frontend.h"
#include "ifo/hdavc/hdavc_ifo_if.h"
#include "ifo/hdavc/hdavc_lib.h"
#include "ifo/hdavc/hdavc_sequence.h"
#include "ifo/hdavc/hdavc_types.h"
#include "flashbackup/backuplib/backup_lib.h"
#include "ifo/hdavc/CMN/hdavc_param.h"
#include "mpr/dfs/tests/dfs_fixture.h"

namespace chapter_attr_card_test {

constexpr UInt32 kOperationItem = 0x101a800;  // the library's operation parameter

class HdavcChapterAttrCard : public dfstest::CardTest {
protected:
    void SetUp() override {
        StartCard("hdavc-chapter-attr", 32, 64);
        dfs = MountedClient();
        if (!InsList::HasInstanceList(hdavc::kInsListKind)) InsList::AddInstanceList(hdavc::kInsListKind);
        m_backup.Start({{16, 3}}, {{4, 3}});
        testing::internal::CaptureStdout();
    }
    void TearDown() override {
        const UInt8 clear = 0;
        BackupLib::SetEepData(kOperationItem, 1, &clear);
        api.reset();
        const std::string out = testing::internal::GetCapturedStdout();
        if (HasFailure()) std::fputs(out.substr(out.size() > 20000 ? out.size() - 20000 : 0).c_str(), stderr);
        m_backup.Stop();
        CardTest::TearDown();
    }
    // One recording of two one-second units of AC-3 with the channels given, by default
    // 1440 x 1080 interlaced (mode 17).
    void Record(UInt32 channels, UInt32 mode = 17, UInt32 progressive = 0) {
        const hdAvcIfo_RecAttribute attribute{mode, progressive, 0, channels, 1, 0};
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

}  // namespace chapter_attr_card_test

using namespace chapter_attr_card_test;

// Three recordings of one, two and six channels are chapters 1 to 3: mono, stereo and
// multi-channel, each AC-3 at 48 kHz, through the real title set and through title 1; a
// chapter past the last is refused with the no-audio values, channels "other".
TEST_F(HdavcChapterAttrCard, EachChapterAnswersTheChannelsItWasRecordedWith) {
    api.reset(new hdAvcIfo_If(nullptr, 2));
    ASSERT_EQ(api->Load(dfs, 1, 2), 0u);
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

// Recordings in Main profile (the camera's own: bit 7 of the operation parameter clear) of 1440 x 1080 interlaced,
// 1920 x 1080 interlaced and 1920 x 1080 progressive: each chapter's profile, level, rate,
// size, aspect and picture type. A clip whose stream coding information is taken
// away answers High profile at level 4, the rest as before.
TEST_F(HdavcChapterAttrCard, EachChapterAnswersItsVideoAndAClipWithoutAvcInformationIsHighProfileLevel4) {
    api.reset(new hdAvcIfo_If(nullptr, 2));
    ASSERT_EQ(api->Load(dfs, 1, 2), 0u);
    const UInt8 mainProfile = 0x00;
    ASSERT_EQ(BackupLib::SetEepData(chapter_attr_card_test::kOperationItem, 1, &mainProfile), 0u);
    ASSERT_FALSE(hdAvcIfo_Param::IsSwapRecProfile());
    ASSERT_NO_FATAL_FAILURE(Record(2, 17, 0));
    ASSERT_NO_FATAL_FAILURE(Record(2, 21, 0));
    ASSERT_NO_FATAL_FAILURE(Record(2, 22, 1));
    hdAvcIfo& front = *Front();
    struct Expected {
        UInt16 horizontal;
        UInt8 pictureType;
    } expected[] = {{1440, 0}, {1920, 0}, {1920, 1}};
    for (UInt32 chapter = 1; chapter <= 3; ++chapter) {
        SCOPED_TRACE(chapter);
        hdAvcIfo_ChapterVideoAttr video{};
        ASSERT_EQ(front.GetChapterVideoAttrCmd(0, 0xffff, chapter, &video), 0u);
        EXPECT_EQ(video.codingProfile, 1) << "Main";
        EXPECT_EQ(video.codingLevel, 3) << "level 4";
        EXPECT_EQ(video.frameRate, 3) << "29.97";
        EXPECT_EQ(video.horizontal, expected[chapter - 1].horizontal);
        EXPECT_EQ(video.vertical, 1080);
        EXPECT_EQ(video.pictureType, expected[chapter - 1].pictureType);
        EXPECT_EQ(video.aspectRatio, 1) << "16:9";
    }
    // The chapter's clip is bound to a slot of the set: without its extension's stream entries
    // the clip holds no AVC information.
    hdAvcIfo_ChapterVideoAttr before{};
    ASSERT_EQ(front.GetChapterVideoAttrCmd(0, 0xffff, 1, &before), 0u);
    hdAvcIfo_DB& db = *front.GetDB();
    UInt32 cleared = 0;
    for (UInt32 slot = 0; slot < 8; ++slot) {
        hdAvcIfo_Clpi* clip = db.GetClipInfo(slot);
        if (clip == nullptr || clip->GetExtData()->GetProgramInfoExt() == nullptr) continue;
        ProgramStreamExt avc{};
        if (clip->GetExtData()->GetProgramInfoExt()->GetStream(0, &avc) != 0) continue;
        ASSERT_EQ(clip->GetExtData()->GetProgramInfoExt()->Initialize(), 0u);
        ++cleared;
    }
    ASSERT_GT(cleared, 0u);
    hdAvcIfo_ChapterVideoAttr bare{};
    ASSERT_EQ(front.GetChapterVideoAttrCmd(0, 0xffff, 1, &bare), 0u);
    EXPECT_EQ(bare.codingProfile, 0) << "High";
    EXPECT_EQ(bare.codingLevel, 3) << "level 4";
    EXPECT_EQ(bare.horizontal, before.horizontal);
    EXPECT_EQ(bare.vertical, before.vertical);
    EXPECT_EQ(bare.frameRate, before.frameRate);
    EXPECT_EQ(bare.pictureType, before.pictureType);
}

// A chapter's property is bits 0 to 3 of the caller's word: the mark's protect flag in bit 0,
// the photo-movie bit 3 always cleared, the caller's bits 4 to 7 kept. A chapter that cannot
// be read clears bit 3 alone and leaves the protect bits as they came.
TEST_F(HdavcChapterAttrCard, ThePropertyWritesOnlyTheChaptersFourBits) {
    api.reset(new hdAvcIfo_If(nullptr, 2));
    ASSERT_EQ(api->Load(dfs, 1, 2), 0u);
    ASSERT_NO_FATAL_FAILURE(Record(2));
    ASSERT_NO_FATAL_FAILURE(Record(2));
    hdAvcIfo& front = *Front();
    ASSERT_EQ(front.BeginProtectChapterCmd(0), 0u);
    ASSERT_EQ(front.ExecProtectChapterCmd(0xffff, 2, 1), 0u);
    ASSERT_EQ(front.EndProtectChapterCmd(), 0u);
    const struct {
        UInt32 chapter;
        UInt8 given, answered;
        bool read;
    } cases[] = {
        {1, 0x00, 0x00, true},  {2, 0x00, 0x01, true},  {1, 0xff, 0xf0, true},
        {2, 0xa8, 0xa1, true},  {2, 0x56, 0x51, true},  {9, 0xff, 0xf7, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "chapter " << c.chapter << " given 0x" << std::hex << int{c.given});
        UInt8 property = c.given;
        const UInt32 rc = front.GetChapterPropertyCmd(0, 0xffff, c.chapter, &property);
        EXPECT_EQ(rc == 0, c.read);
        EXPECT_EQ(property, c.answered);
    }
}
