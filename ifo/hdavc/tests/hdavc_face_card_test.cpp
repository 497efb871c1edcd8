// A chapter's faces through the front end's commands on a FAT card: the count, the face
// summary as separate outputs and as a record, and each face with every field, for a
// chapter with faces, one without and a refused category.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "flashbackup/backupmgr/tests/manager_on_flash.h"
#include "ifo/framework/ifo_framework.h"
#include "ifo/hdavc/DB/hdavc_db_codes.h"
#include "ifo/hdavc/IF/hdavc_info.h"
#include "ifo/hdavc/hdavc_frontend.h"
#include "ifo/hdavc/hdavc_ifo_if.h"
#include "ifo/hdavc/hdavc_lib.h"
#include "ifo/hdavc/hdavc_sequence.h"
#include "ifo/hdavc/hdavc_types.h"
#include "mpr/dfs/tests/dfs_fixture.h"

namespace face_card_test {

constexpr UInt32 kNoFace = 0xa0f2001e;

class HdavcFaceCard : public dfstest::CardTest {
protected:
    void SetUp() override {
        StartCard("hdavc-face", 32, 64);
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
    // One recording of two one-second units, with the faces given (none: no face data).
    void Record(UInt32 faces, const hdAvcIfo_FaceRecord* records) {
        ASSERT_EQ(api->MovieRecReady(), 0u);
        UInt32 handle = 0;
        ASSERT_EQ(api->OpenRecFile(0, &handle), 0u);
        std::string bytes(192 * 100, static_cast<char>(0xff));
        for (UInt32 p = 0; p < 100; ++p) bytes[p * 192 + 4] = 0x47;
        UInt32 written = 0;
        ASSERT_EQ(dfs->Write(handle, bytes.data(), static_cast<UInt32>(bytes.size()), &written), 0u);
        const hdAvcIfo_EpRecord units[2] = {{45000, 90000, 45000, 50, 10}, {90000, 135000, 90000, 50, 10}};
        ASSERT_EQ(api->AddEPInfo(units, 2, 0, nullptr, nullptr, 0), 0u);
        if (faces != 0) { ASSERT_EQ(api->AddDetectedFaceInfo(faces, "FACE ENGINE 2.0", records), 0u); }
        ASSERT_EQ(api->CloseRecFile(1, 1), 0u);
    }
    hdAvcIfo* Front() { return api->GetSequence()->GetLib()->GetHdAvcIfo(); }

    dfs_If* dfs = nullptr;
    backuptest::ManagerOnFlash m_backup;
    std::unique_ptr<hdAvcIfo_If> api;
};

}  // namespace face_card_test

using namespace face_card_test;

// Chapter 1 holds three faces, chapter 2 none. Each command form answers as the information
// object does: the count (0 with success for the faceless chapter), the separate outputs
// (the time scale and the engine text only when there is a face), the record form (refused
// for the faceless chapter), each face with every field (refused past the last).
TEST_F(HdavcFaceCard, TheFaceCommandsAnswerEachFormForChaptersWithAndWithoutFaces) {
    api.reset(new hdAvcIfo_If(nullptr, 2));
    ASSERT_EQ(api->Load(dfs, 1, 2), 0u);
    // A 60 Hz camera counts from one frame after the first second.
    auto at = [](UInt32 t) { return 2ull * t - 93003; };
    const hdAvcIfo_FaceRecord faces[] = {{at(60000), 10, 20, 30, 40, 500},
                                         {at(80000), 11, 21, 31, 41, 600},
                                         {at(100000), 12, 22, 32, 42, 700}};
    ASSERT_NO_FATAL_FAILURE(Record(3, faces));
    ASSERT_NO_FATAL_FAILURE(Record(0, nullptr));
    hdAvcIfo& front = *Front();
    hdAvcIfo_Info& info = *front.GetInfo();

    struct Count {
        UInt32 category, title, chapter;
        UInt32 code, count;
    } counts[] = {{0, 0xffff, 1, 0, 3}, {0, 1, 1, 0, 3}, {0, 0xffff, 2, 0, 0}, {0, 1, 2, 0, 0}, {3, 0xffff, 1, 0xa0810001, 0}};
    for (const Count& c : counts) {
        SCOPED_TRACE(testing::Message() << c.category << "/" << c.title << "/" << c.chapter);
        UInt32 count = 99;
        EXPECT_EQ(front.GetDetectedFaceCountCmd(c.category, c.title, c.chapter, &count), c.code);
        EXPECT_EQ(count, c.count);
        count = 99;
        UInt32 timeScale = 7;
        UInt8 engine[16];
        std::memset(engine, 0xee, sizeof engine);
        EXPECT_EQ(front.GetFaceGeneralInfoCmd(c.category, c.title, c.chapter, &count, &timeScale, engine), c.code);
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(timeScale, c.count != 0 ? 90000u : 7u) << "only for a chapter with faces";
        if (c.count != 0) EXPECT_EQ(std::string(reinterpret_cast<const char*>(engine), 15), "FACE ENGINE 2.0");
        else EXPECT_EQ(engine[0], 0xee);
        count = 99;
        EXPECT_EQ(front.GetFaceGeneralInfoCmd(c.category, c.title, c.chapter, &count, nullptr, nullptr), c.code)
            << "the count alone";
        EXPECT_EQ(count, c.count);
        UInt8 record[64] = {};
        EXPECT_EQ(front.GetFaceGeneralInfoCmd(c.category, c.title, c.chapter, static_cast<void*>(record)),
                  c.count != 0 ? 0u : kNoFace)
            << "the record form";
    }
    UInt32 count = 0;
    EXPECT_EQ(front.GetFaceGeneralInfoCmd(0, 0xffff, 1, nullptr, nullptr, nullptr), hdavc_db::kBadArgument);
    EXPECT_EQ(front.GetFaceGeneralInfoCmd(0, 0xffff, 1, &count, nullptr, nullptr), 0u);

    for (UInt32 n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        hdAvcIfo_DetectedFaceInfoEx command{}, direct{};
        std::memset(&command, 0xee, sizeof command);
        std::memset(&direct, 0xee, sizeof direct);  // the padding alike
        ASSERT_EQ(front.GetDetectedFaceInfoCmd(0, 0xffff, 1, n, &command), 0u);
        ASSERT_EQ(info.GetDetectedFaceInfoEx(0, 0xffff, 1, n, &direct), 0u);
        EXPECT_EQ(std::memcmp(&command, &direct, sizeof command), 0);
        EXPECT_EQ(command.x, faces[n - 1].x);
        EXPECT_EQ(command.y, faces[n - 1].y);
        EXPECT_EQ(command.width, faces[n - 1].width);
        EXPECT_EQ(command.height, faces[n - 1].height);
        EXPECT_EQ(command.score, static_cast<Int32>(faces[n - 1].score));
        UInt32 plain[5] = {};
        ASSERT_EQ(front.GetDetectedFaceInfoCmd(0, 0xffff, 1, n, static_cast<void*>(plain)), 0u);
        EXPECT_EQ(plain[0], command.timeOffset[0]);
        EXPECT_EQ(plain[1], command.timeOffset[1]);
    }
    hdAvcIfo_DetectedFaceInfoEx none{};
    EXPECT_EQ(front.GetDetectedFaceInfoCmd(0, 0xffff, 1, 4, &none), hdavc_db::kNoEntry);
    EXPECT_EQ(front.GetDetectedFaceInfoCmd(0, 0xffff, 2, 1, &none), hdavc_db::kNoEntry) << "a chapter without faces";
    EXPECT_EQ(front.GetDetectedFaceInfoCmd(0, 0xffff, 1, 1, static_cast<hdAvcIfo_DetectedFaceInfoEx*>(nullptr)),
              hdavc_db::kBadArgument);
}

// A chapter deleted from the head of a clip leaves the faces of the part that stays in the
// clip made for that part, readable after the database is loaded again.
TEST_F(HdavcFaceCard, DeletingTheHeadOfAClipKeepsTheFacesOfItsTail) {
    api.reset(new hdAvcIfo_If(nullptr, 2));
    ASSERT_EQ(api->Load(dfs, 1, 2), 0u);
    auto at = [](UInt32 t) { return 2ull * t - 93003; };
    const hdAvcIfo_FaceRecord faces[] = {{at(60000), 10, 20, 30, 40, 500},
                                         {at(100000), 11, 21, 31, 41, 600},
                                         {at(120000), 12, 22, 32, 42, 700}};
    ASSERT_NO_FATAL_FAILURE(Record(3, faces));
    hdAvcIfo_EntryResumeInfo divide{};
    divide.entry = {0, 0xffff, 1};
    divide.resume.playListId = 0;
    divide.resume.playItemId = 0;
    divide.resume.ptsEpStart = 90000;
    pub_EntryId::EntryId created{};
    ASSERT_EQ(api->DivideChapter(&divide, &created), 0u);
    ASSERT_EQ(Front()->BeginDeleteChapterCmd(0), 0u);
    ASSERT_EQ(Front()->ExecDeleteChapterCmd(0xffff, 1, 1), 0u);
    ASSERT_EQ(Front()->WriteDatabaseFilesCmd(), 0u);
    for (int loaded = 0; loaded < 2; ++loaded) {
        SCOPED_TRACE(loaded);
        hdAvcIfo& front = *Front();
        UInt32 chapters = 0;
        ASSERT_EQ(api->GetSequence()->GetLib()->GetChapterCnt(0, 0xffff, &chapters), 0u);
        EXPECT_EQ(chapters, 1u);
        UInt32 count = 0;
        EXPECT_EQ(front.GetDetectedFaceCountCmd(0, 0xffff, 1, &count), 0u);
        EXPECT_EQ(count, 2u) << "the faces after the division";
        for (UInt32 n = 1; n <= count && n <= 2; ++n) {
            hdAvcIfo_DetectedFaceInfoEx face{};
            ASSERT_EQ(front.GetDetectedFaceInfoCmd(0, 0xffff, 1, n, &face), 0u);
            EXPECT_EQ(face.x, faces[n].x);
            EXPECT_EQ(face.score, static_cast<Int32>(faces[n].score));
        }
        ASSERT_EQ(api->Unload(0), 0u);
        if (loaded == 0) { ASSERT_EQ(api->Load(dfs, 1, 2), 0u); }
    }
}
