// Recordings through the API onto a FAT card: whether the next one begins a title of its
// own or goes on the latest, whether it may start without the files written first, the
// streams its clip and play item list by the recording attribute, what closing the
// recording file writes by its two flags, and the playback attributes of what they made,
// its chapters' boundaries and time line.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "cmake/test_main.h"
#include "flashbackup/backupmgr/tests/manager_on_flash.h"
#include "fs/fsys/tests/fsys_fixture.h"
#include "ifo/framework/ifo_framework.h"
#include "ifo/hdavc/CMN/hdavc_backup.h"
#include "ifo/hdavc/CMN/hdavc_mcmd.h"
#include "ifo/hdavc/CMN/hdavc_mon.h"
#include "ifo/hdavc/tests/hdavc_mon_switch.h"
#include "ifo/hdavc/DB/hdavc_clip_ext_data.h"
#include "ifo/hdavc/DB/hdavc_clpi.h"
#include "ifo/hdavc/DB/hdavc_db.h"
#include "ifo/hdavc/DB/hdavc_index.h"
#include "ifo/hdavc/DB/hdavc_index_maker_priv.h"
#include "ifo/hdavc/DB/hdavc_mpls.h"
#include "ifo/hdavc/IF/hdavc_play.h"
#include "ifo/hdavc/IF/hdavc_rec.h"
#include "ifo/hdavc/hdavc_frontend.h"
#include "ifo/hdavc/hdavc_ifo_if.h"
#include "ifo/hdavc/hdavc_lib.h"
#include "ifo/hdavc/hdavc_sequence.h"
#include "mpr/dfs/tests/dfs_fixture.h"

namespace hdavc_rec_card_test {

class HdavcRecCard : public dfstest::CardTest {
protected:
    void SetUp() override {
        StartCard("hdavc-rec", 32, 64);
        dfs = MountedClient();
        if (!InsList::HasInstanceList(hdavc::kInsListKind)) InsList::AddInstanceList(hdavc::kInsListKind);
        m_backup.Start({{16, 3}}, {{4, 3}});
        testing::internal::CaptureStdout();
        m_dbg.emplace(hdAvcIfo_Mon::Dbg(), true);
        api = new hdAvcIfo_If(nullptr, 2);
        ASSERT_EQ(api->Load(dfs, 1, 2), 0u);
    }
    void TearDown() override {
        delete api;
        m_dbg.reset();
        // The library's lines, and with them the failures' messages, only for a failing case.
        const std::string printed = testing::internal::GetCapturedStdout();
        if (HasFailure()) std::fputs(printed.c_str(), stdout);
        m_backup.Stop();
        CardTest::TearDown();
    }
    hdAvcIfo* Front() { return api->GetSequence()->GetLib()->GetHdAvcIfo(); }
    UInt32 Titles() {
        UInt32 titles = 0;
        EXPECT_EQ(api->GetSequence()->GetLib()->GetTitleCnt(0, &titles), 0u);
        return titles;
    }
    // One recording of `seconds` one-second units of 10 packets; closed with the flags.
    UInt32 Record(const hdAvcIfo_RecAttribute& attribute, UInt32 seconds = 1, UInt32 needFlush = 1, UInt32 dbFlush = 1) {
        UInt32 rc = api->SetRecAttribute(&attribute);
        if (rc == 0) rc = api->MovieRecReady();
        UInt32 handle = 0;
        if (rc == 0) rc = api->OpenRecFile(0, &handle);
        if (rc != 0) return rc;
        std::string bytes(192 * 10 * seconds, static_cast<char>(0xff));
        for (UInt32 p = 0; p < 10 * seconds; ++p) bytes[p * 192 + 4] = 0x47;
        UInt32 written = 0;
        if ((rc = dfs->Write(handle, bytes.data(), static_cast<UInt32>(bytes.size()), &written)) != 0) return rc;
        std::vector<hdAvcIfo_EpRecord> units;
        for (UInt32 k = 0; k < seconds; ++k) units.push_back({45000 * (k + 1), 45000 * (k + 2), 45000 * (k + 1), 10, 5});
        if ((rc = api->AddEPInfo(units.data(), seconds, 1, nullptr, nullptr, 0)) != 0) return rc;
        return api->CloseRecFile(needFlush, dbFlush);
    }
    // bdcheck's reading of a card file, one summary line; "skip" without mtools or python.
    std::string Check(const char* path, const char* reader, const char* summary) {
        if (std::system("command -v mcopy >/dev/null && command -v python3 >/dev/null") != 0) return "skip";
        const char* tmp = std::getenv("TMPDIR");
        std::string dir = std::string(tmp != nullptr ? tmp : "/tmp") + "/hdavc-rec-" + std::to_string(::getpid());
        const std::string rc = dir + "/rc", copy = dir + "/copy", out = dir + "/out";
        std::system(("mkdir -p '" + dir + "'").c_str());
        std::ofstream(rc) << "drive x: file=\"" << m_image << "\"\nmtools_skip_check=1\n";
        const std::string cmd = "MTOOLSRC='" + rc + "' mcopy -o 'x:" + path + "' '" + copy + "' && python3 '" +
                                camera_test_built(HDAVC_BDCHECK) + "' " + reader + " '" + copy +
                                "' | python3 -c \"import json,sys; d=json.load(sys.stdin); print(" + summary +
                                ")\" > '" + out + "' 2>&1";
        const int status = std::system(cmd.c_str());
        std::string line;
        {
            std::ifstream in(out);
            std::getline(in, line);
        }
        std::system(("rm -rf '" + dir + "'").c_str());
        return status == 0 ? line : "failed: " + line;
    }

    dfs_If* dfs = nullptr;
    hdAvcIfo_If* api = nullptr;
    backuptest::ManagerOnFlash m_backup;
    std::optional<hdavctest::MonSwitch> m_dbg;  // the library's traces, for a failing case's output
};

const hdAvcIfo_RecAttribute kSp{17, 0, 0, 2, 1, 0};      // 1440 x 1080 interlaced, no caption
const hdAvcIfo_RecAttribute kFull{21, 0, 0, 2, 1, 0};    // 1920 x 1080 interlaced
const hdAvcIfo_RecAttribute kFullP{22, 1, 0, 2, 1, 0};   // 1920 x 1080 progressive


// The card's first recording makes its title (the files are written before it may start);
// the next one goes on it while the picture stays, a new picture or scan begins a title, the
// divide switch makes every recording a title until it is off, and a title whose play items
// with the kept reserve reach 1000 is left for a new one.
TEST_F(HdavcRecCard, WhetherTheNextRecordingBeginsATitleOrGoesOnTheLatest) {
    hdAvcIfo_Rec& rec = *Front()->GetRec();
    UInt8 create = 9, clip = 9, enable = 9;
    EXPECT_EQ(rec.CheckRecordable(&create, &clip), 0u);
    EXPECT_EQ(create, 1u) << "no title yet";
    EXPECT_EQ(clip, 1u);
    EXPECT_EQ(api->CheckHRecEnable(&enable), 0u);
    EXPECT_EQ(enable, 0u);

    struct Step {
        const hdAvcIfo_RecAttribute* attribute;
        UInt8 divide;
        UInt32 titles;  // after the recording
    };
    const Step steps[] = {{&kSp, 0, 1},    {&kSp, 0, 1},    {&kFull, 0, 2}, {&kFull, 0, 2}, {&kFullP, 0, 3},
                          {&kFullP, 1, 4}, {&kFullP, 1, 5}, {&kFullP, 0, 5}, {&kSp, 0, 6}};
    for (size_t i = 0; i < sizeof steps / sizeof steps[0]; ++i) {
        SCOPED_TRACE(i);
        rec.SetPlayListDivide(steps[i].divide);
        ASSERT_EQ(Record(*steps[i].attribute), 0u);
        EXPECT_EQ(Titles(), steps[i].titles);
        // The same attribute again: whether it would go on the title just made.
        ASSERT_EQ(api->SetRecAttribute(steps[i].attribute), 0u);
        EXPECT_EQ(rec.CheckRecordable(&create, &clip), 0u);
        EXPECT_EQ(create, steps[i].divide) << "only the divide switch leaves a title of the same picture";
    }
    rec.SetPlayListDivide(0);
    EXPECT_EQ(api->CheckHRecEnable(&enable), 0u);
    EXPECT_EQ(enable, 1u) << "the latest title takes the next recording: it may start at once";

    // The latest title's play items as the index keeps them: 951 with the card's reserve of
    // 49 reach 1000.
    hdAvcIfo_IndexExtData& ext = *Front()->GetDB()->GetIndex()->GetExtData();
    hdAvcIfo_IndexMakerPriv& maker = *ext.GetMakerPriv();
    const UInt32 latest = ext.GetTable()->IndexOfType1(ext.GetTable()->CountType1() - 1);
    UInt32 items = 0, marks = 0, size = 0, highlight = 0;
    UInt64 duration = 0;
    ASSERT_EQ(maker.GetEntryInfo(latest, &items, &marks, &duration, &size, &highlight), 0u);
    for (UInt32 kept : {950u, 951u}) {
        ASSERT_EQ(maker.SetPlaylistSummary(latest, kept, marks, static_cast<UInt32>(duration),
                                           static_cast<UInt32>(duration >> 32), size, highlight),
                  0u);
        EXPECT_EQ(rec.CheckRecordable(&create, &clip), 0u);
        EXPECT_EQ(create, kept == 951 ? 1u : 0u) << kept;
    }
    EXPECT_EQ(api->CheckHRecEnable(&enable), 0u);
    EXPECT_EQ(enable, 0u);
    ASSERT_EQ(Record(kSp), 0u);
    EXPECT_EQ(Titles(), 7u);
    EXPECT_EQ(api->Unload(0), 0u);
}

// The clip and play item of a recording describe its attribute: the video's format by lines
// and scan, its coding extension with the picture width and profile, the audio's channels,
// the date caption's graphics when the PG type asks for it; the index's title the same
// picture.
TEST_F(HdavcRecCard, TheStreamsOfARecordingFollowItsAttribute) {
    const hdAvcIfo_RecAttribute progressiveWithDate{22, 1, 0, 1, 1, 2};
    ASSERT_EQ(Record(progressiveWithDate), 0u);
    const hdAvcIfo_RecAttribute interlacedSixChannels{22, 1, 0, 6, 1, 0};
    ASSERT_EQ(Record(interlacedSixChannels), 0u);
    hdAvcIfo_IndexExtData& ext = *Front()->GetDB()->GetIndex()->GetExtData();
    IndexVideoAttr attr{};
    ASSERT_EQ(ext.GetMakerPriv()->GetVideoAttr(ext.GetTable()->IndexOfType1(0), &attr), 0u);
    EXPECT_EQ(attr.codingType, 0x1bu);
    EXPECT_EQ(attr.videoFormat, 6u) << "1080 progressive";
    EXPECT_EQ(attr.sizeCode, 1u) << "1920 wide";
    EXPECT_EQ(attr.frameRate, 4u);
    EXPECT_EQ(attr.aspectRatio, 3u);
    ProgramStreamExt ext0{};
    ASSERT_EQ(Front()->GetDB()->GetClipInfo(0)->GetExtData()->GetProgramInfoExt()->GetStream(0, &ext0), 0u);
    EXPECT_EQ(ext0.horizontalSize, 1u);
    EXPECT_EQ(ext0.profileIdc, 77u) << "Main, as the camera's codec codes";
    EXPECT_EQ(ext0.levelIdc, 40u);
    EXPECT_EQ(api->Unload(0), 0u);
    const std::string clip = Check("/AVCHD/BDMV/CLIPINF/00000.CPI", "clpi",
                                   "[(s['pid'], s['coding_type']) for s in d['program_info']['programs'][0]['streams']]");
    if (clip == "skip") GTEST_SKIP() << "mtools or python3 missing";
    EXPECT_EQ(clip, "[(4113, 27), (4352, 129), (4608, 144)]");
    EXPECT_EQ(Check("/AVCHD/BDMV/CLIPINF/00001.CPI", "clpi",
                    "[(s['pid'], s['coding_type']) for s in d['program_info']['programs'][0]['streams']]"),
              "[(4113, 27), (4352, 129)]")
        << "no caption, no graphics stream";
    EXPECT_EQ(Check("/AVCHD/BDMV/PLAYLIST/00000.MPL", "mpls",
                    "[[(s['kind'], s.get('format'), s.get('language')) for s in i['stn']['streams']] for i in "
                    "d['play_list']['play_items']]"),
              "[[('video', 6, None), ('audio', 1, 'und'), ('pg', None, 'und')], [('video', 6, None), ('audio', 6, "
              "'und')]]")
        << "one channel, six channels";
}

// The sound of a recording as its clip and play item describe it, by the attribute's audio
// type: AC-3 (0x81) and linear PCM (0x80) with the presentation type of their channels (1
// one, 3 two, 6 more) at 48 kHz (1); the recorder's AAC types (2 at 24 kHz, 3 at 48 kHz)
// have no coding type on an AVCHD medium, and their recording is refused when its clip is
// to be made (0xa051001b), no clip, play item or title left of it: the card stays readable
// and the next recording goes on as if the refused one had not been tried.
TEST_F(HdavcRecCard, TheSoundOfARecordingIsDescribedAsItIsOrRefused) {
    struct Row {
        UInt32 audioType, channels;
        UInt32 result;
        const char* described;  // the clip's (PID, coding type, presentation, rate), then the play item's
    };
    const Row rows[] = {
        {0, 2, 0, "(4352, 129, 3, 1) (129, 3, 1)"},    // AC-3, two channels
        {0, 6, 0, "(4352, 129, 6, 1) (129, 6, 1)"},    // AC-3 5.1
        {1, 2, 0, "(4352, 128, 3, 1) (128, 3, 1)"},    // linear PCM, two channels
        {1, 1, 0, "(4352, 128, 1, 1) (128, 1, 1)"},    // linear PCM, one channel
        {1, 6, 0, "(4352, 128, 6, 1) (128, 6, 1)"},    // linear PCM, more channels
        {2, 2, 0xa051001b, nullptr},                   // AAC at 24 kHz
        {3, 2, 0xa051001b, nullptr},                   // AAC at 48 kHz
        {3, 1, 0xa051001b, nullptr},                   // AAC at 48 kHz, one channel
        {0, 1, 0, "(4352, 129, 1, 1) (129, 1, 1)"},    // AC-3 after the refusals
    };
    std::vector<const Row*> recorded;
    for (const Row& row : rows) {
        SCOPED_TRACE("audio type " + std::to_string(row.audioType) + ", " + std::to_string(row.channels) + " channels");
        const hdAvcIfo_RecAttribute attribute{17, 0, row.audioType, row.channels, 1, 0};
        const UInt32 rc = Record(attribute);
        EXPECT_EQ(rc, row.result);
        if (row.result == 0) {
            recorded.push_back(&row);
            continue;
        }
        // The writer's file is closed as a failed recording leaves it.
        EXPECT_NE(api->CloseRecFile(1, 1), 0xa0100006u) << "the file was open";
        EXPECT_FALSE(Front()->GetDB()->IsClipInfoExist(static_cast<UInt32>(recorded.size()))) << "no clip";
    }
    UInt32 chapters = 0;
    EXPECT_EQ(api->GetSequence()->GetLib()->GetChapterCnt(0, 0xffff, &chapters), 0u);
    EXPECT_EQ(chapters, recorded.size()) << "one chapter for each recording made";
    EXPECT_EQ(Titles(), 1u) << "the refused recordings made no title";
    EXPECT_EQ(api->Unload(0), 0u);
    // Each play item's clip name and sound; the clip of each, read by its name.
    const std::string playList =
        Check("/AVCHD/BDMV/PLAYLIST/00000.MPL", "mpls",
              "' | '.join(i['clip'] + ' ' + ' '.join('(%d, %d, %d)' % (s['coding_type'], s['format'], s['rate']) "
              "for s in i['stn']['streams'] if s['kind'] == 'audio') for i in d['play_list']['play_items'])");
    if (playList == "skip") GTEST_SKIP() << "mtools or python3 missing";
    std::string expected;
    size_t at = 0;
    for (size_t i = 0; i < recorded.size(); ++i) {
        const std::string d = recorded[i]->described;
        const std::string name = at + 5 <= playList.size() ? playList.substr(at, 5) : "?????";
        at += i + 1 < recorded.size() ? playList.find(" | ", at) - at + 3 : 0;
        expected += (i != 0 ? " | " : "") + name + " " + d.substr(d.find(") (") + 2);
        EXPECT_EQ(Check(("/AVCHD/BDMV/CLIPINF/" + name + ".CPI").c_str(), "clpi",
                        "' '.join('(%d, %d, %d, %d)' % (s['pid'], s['coding_type'], s['format'], s['rate']) for s in "
                        "d['program_info']['programs'][0]['streams'] if 'rate' in s)"),
                  d.substr(0, d.find(") (") + 1))
            << name;
    }
    EXPECT_EQ(playList, expected);
    EXPECT_EQ(Check("/AVCHD/BDMV/INDEX.BDM", "index", "len(d['titles'])"), "1") << "the index reads";
}

// A card's first recording refused for its sound leaves no title: the next recording makes
// the card's first title and playlist, as on a card never recorded on.
TEST_F(HdavcRecCard, ARefusedFirstRecordingLeavesNoTitle) {
    const hdAvcIfo_RecAttribute aac{17, 0, 3, 2, 1, 0};
    ASSERT_EQ(Record(aac), 0xa051001bu);
    EXPECT_EQ(api->CloseRecFile(1, 1), 0u);
    EXPECT_EQ(Titles(), 0u);
    ASSERT_EQ(Record(kSp), 0u);
    EXPECT_EQ(Titles(), 1u);
    UInt32 chapters = 0;
    EXPECT_EQ(api->GetSequence()->GetLib()->GetChapterCnt(0, 0xffff, &chapters), 0u);
    EXPECT_EQ(chapters, 1u);
    EXPECT_EQ(api->Unload(0), 0u);
    const std::string index = Check("/AVCHD/BDMV/INDEX.BDM", "index", "len(d['titles'])");
    if (index == "skip") GTEST_SKIP() << "mtools or python3 missing";
    EXPECT_EQ(index, "1");
    EXPECT_EQ(Check("/AVCHD/BDMV/PLAYLIST/00000.MPL", "mpls",
                    "[(i['clip'], [s['coding_type'] for s in i['stn']['streams']]) for i in d['play_list']['play_items']]"),
              "[('00001', [27, 129])]")
        << "the refused recording's stream file keeps its name";
}

// Closing with neither flag leaves the database files to the journal; needFlush writes the
// changed files once a clip changed (a card needs one); dbFlush writes them all.
TEST_F(HdavcRecCard, ClosingTheRecordingFileWritesTheDatabaseAsItsFlagsAsk) {
    ASSERT_EQ(Record(kSp, 1, 0, 0), 0u);
    EXPECT_EQ(dfstest::ReadCardFile(dfs, "\\AVCHD\\BDMV\\CLIPINF\\00000.CPI"), "<missing>");
    EXPECT_EQ(dfstest::ReadCardFile(dfs, "\\AVCHD\\BDMV\\PLAYLIST\\00000.MPL"), "<missing>");
    ASSERT_EQ(Record(kSp, 2, 1, 0), 0u);
    EXPECT_NE(dfstest::ReadCardFile(dfs, "\\AVCHD\\BDMV\\CLIPINF\\00001.CPI"), "<missing>");
    EXPECT_NE(dfstest::ReadCardFile(dfs, "\\AVCHD\\BDMV\\PLAYLIST\\00000.MPL"), "<missing>");
    ASSERT_EQ(Record(kSp, 1, 0, 1), 0u);
    EXPECT_NE(dfstest::ReadCardFile(dfs, "\\AVCHD\\BDMV\\CLIPINF\\00002.CPI"), "<missing>");
    UInt32 chapters = 0;
    EXPECT_EQ(api->GetSequence()->GetLib()->GetChapterCnt(0, 0xffff, &chapters), 0u);
    EXPECT_EQ(chapters, 3u);
    EXPECT_EQ(api->Unload(0), 0u);
}

// A file longer than six hours (the card's longest) asks the writer for the next file with
// 0xa0510024, the units kept; the next file counts from where the first ended; a chapter's
// last batch never asks. The clip numbers beyond the photo movies' reserve bound the change.
TEST_F(HdavcRecCard, AFileAsLongAsAFileMayBeAsksForTheNext) {
    ASSERT_EQ(api->SetRecAttribute(&kSp), 0u);
    ASSERT_EQ(api->MovieRecReady(), 0u);
    UInt32 handle = 0;
    ASSERT_EQ(api->OpenRecFile(0, &handle), 0u);
    std::string bytes(192 * 30, static_cast<char>(0xff));
    for (UInt32 p = 0; p < 30; ++p) bytes[p * 192 + 4] = 0x47;
    UInt32 written = 0;
    ASSERT_EQ(dfs->Write(handle, bytes.data(), static_cast<UInt32>(bytes.size()), &written), 0u);
    constexpr UInt32 kStart = 45000, kLimit = 21600u * 45000;
    const hdAvcIfo_EpRecord atLimit{kStart, kStart + kLimit, kStart, 10, 5};
    EXPECT_EQ(api->AddEPInfo(&atLimit, 1, 0, nullptr, nullptr, 0), 0u) << "six hours exactly";
    const hdAvcIfo_EpRecord beyond{kStart + kLimit, kStart + kLimit + 1, kStart + kLimit, 10, 5};
    EXPECT_EQ(api->AddEPInfo(&beyond, 1, 0, nullptr, nullptr, 0), 0xa0510024u);
    EXPECT_EQ(Front()->GetRecEpCount(), 2u) << "the units are kept";
    ASSERT_EQ(api->ChangeRecFile(&handle), 0u);
    EXPECT_EQ(Front()->GetRecFileNumber(), 1);
    ASSERT_EQ(dfs->Write(handle, bytes.data(), static_cast<UInt32>(bytes.size()), &written), 0u);
    const hdAvcIfo_EpRecord next{kStart + kLimit + 1, kStart + 2 * kLimit, kStart + kLimit + 1, 10, 5};
    EXPECT_EQ(api->AddEPInfo(&next, 1, 0, nullptr, nullptr, 0), 0u) << "six hours from the first file's end";
    const hdAvcIfo_EpRecord later{kStart + 2 * kLimit, kStart + 2 * kLimit + 2, kStart + 2 * kLimit, 10, 5};
    EXPECT_EQ(api->AddEPInfo(&later, 1, 1, nullptr, nullptr, 0), 0u) << "the chapter's last batch";
    // A reserve that leaves no clip number for the next file.
    EXPECT_EQ(api->ReservePhotoMovieResource(3997u * 255), 0xa051000eu);
    EXPECT_EQ(api->ChangeRecFile(&handle), 0xa0510027u);
    EXPECT_EQ(api->ReservePhotoMovieResource(0), 0u);
    EXPECT_EQ(api->CloseRecFile(1, 1), 0u);
    UInt32 chapters = 0;
    EXPECT_EQ(api->GetSequence()->GetLib()->GetChapterCnt(0, 0xffff, &chapters), 0u);
    EXPECT_EQ(chapters, 1u) << "one chapter of two files";
    EXPECT_EQ(api->Unload(0), 0u);
}

// The playback attributes of the recorded chapters as the front end's commands take them:
// each kind's resume record of the chapter's top or end, the offset by the kind, the end
// point, and what is refused before anything is stored.
TEST_F(HdavcRecCard, PlaybackAttributesNameTheChapterTheyStartAt) {
    hdAvcIfo_Rec& rec = *Front()->GetRec();
    ASSERT_EQ(Record(kSp), 0u);
    ASSERT_EQ(Record(kSp), 0u);
    rec.SetPlayListDivide(1);
    ASSERT_EQ(Record(kSp), 0u);
    rec.SetPlayListDivide(0);
    ASSERT_EQ(Titles(), 2u);
    hdAvcIfo& front = *Front();
    hdAvcIfo_Play& play = *front.GetPlayOperations();
    hdAvcIfo_IndexExtData& ext = *front.GetDB()->GetIndex()->GetExtData();
    const UInt16 first = ext.GetTable()->IndexOfType1(0), second = ext.GetTable()->IndexOfType1(1);
    hdAvcIfo_ResumeInfo r{};

    ASSERT_EQ(front.SetThumbnailPBAttributeCmd(0, 1, 2, 90001), 0u);
    ASSERT_EQ(play.GetResumeInfo(&r), 0u);
    EXPECT_EQ(r.category, 0u);
    EXPECT_EQ(r.playListId, first);
    EXPECT_EQ(r.markId, 1u);
    EXPECT_EQ(r.titleNo, 1u);
    EXPECT_EQ(r.chapterNo, 2u);
    EXPECT_EQ(r.epIndex, hdAvcIfo_Play::kChapterTop);
    EXPECT_EQ(r.playItemId, 0xffffu) << "not yet known";
    EXPECT_EQ(r.ptsEpStart, 0xffffffffu);
    EXPECT_EQ(r.outTime, 0xffffffffu);
    EXPECT_EQ(play.GetPbType(), hdAvcIfo_Play::kThumbnail);
    EXPECT_EQ(play.GetCodingType(), 1u) << "a thumbnail is one I picture";
    EXPECT_EQ(play.GetSkipFrame(), 1);
    EXPECT_EQ(play.GetOffset(), 45000u) << "90 kHz halved";

    // A thumbnail of two frames a step is refused and changes nothing.
    hdAvcIfo_ResumeInfo other = r;
    other.chapterNo = 1;
    EXPECT_EQ(front.SetRsmAttributeCmd(3, 1, 2, 0, &other, 0), 0xa0810001u);
    ASSERT_EQ(play.GetResumeInfo(&r), 0u);
    EXPECT_EQ(r.chapterNo, 2u);
    EXPECT_EQ(front.SetRsmAttributeCmd(1, 0, 1, 0, &other, 7), 0u);
    EXPECT_EQ(play.GetOffset(), 7u);
    ASSERT_EQ(play.GetResumeInfo(&r), 0u);
    EXPECT_EQ(r.chapterNo, 1u) << "the record as given";

    // Start points: n entry points on from the top, the top, the end.
    const struct {
        Int32 start;
        Int32 epIndex;
        UInt32 offset;
    } starts[] = {{5, hdAvcIfo_Play::kChapterTop, 5}, {0, hdAvcIfo_Play::kChapterTop, 0},
                  {-1, hdAvcIfo_Play::kChapterEnd, 0}};
    for (const auto& s : starts) {
        SCOPED_TRACE(s.start);
        ASSERT_EQ(front.SetPBAttributeCmd(1, 0, 1, 0, 0, 1, 1, s.start, 0, 0, 0, 0), 0u);
        ASSERT_EQ(play.GetResumeInfo(&r), 0u);
        EXPECT_EQ(r.epIndex, s.epIndex);
        EXPECT_EQ(play.GetOffset(), s.offset);
        EXPECT_FALSE(play.IsEndPointValid());
    }
    // The whole category as one title set: its third chapter is the second title's first.
    ASSERT_EQ(front.SetPBAttributeCmd(1, 0, 1, 0, 0, 0xffff, 3, 0, 1, 0xffff, 3, -1), 0u);
    ASSERT_EQ(play.GetResumeInfo(&r), 0u);
    EXPECT_EQ(r.playListId, second);
    EXPECT_EQ(r.markId, 0u);
    EXPECT_EQ(r.titleNo, 0xffffu);
    EXPECT_EQ(r.chapterNo, 3u);
    ASSERT_TRUE(play.IsEndPointValid()) << "stored after the common store";
    EXPECT_EQ(play.GetEndPoint().epIndex, hdAvcIfo_Play::kChapterEnd);
    EXPECT_EQ(play.GetEndPoint().playListId, second);

    ASSERT_EQ(front.SetTimeOffsetPBAttributeCmd(0, 1, 0, 0, 2, 1, 900001), 0u);
    EXPECT_EQ(play.GetPbType(), hdAvcIfo_Play::kTimeOffset);
    EXPECT_EQ(play.GetOffset(), 450000u);
    ASSERT_EQ(front.SetFacePBAttributeCmd(0, 1, 1, 2), 0u);
    EXPECT_EQ(play.GetPbType(), hdAvcIfo_Play::kFaceThumbnail);
    EXPECT_EQ(play.GetOffset(), 2u);
    EXPECT_FALSE(play.GetPlayListMarkFull());

    // Refused: an end point other than its chapter's end, a thumbnail by SetPBAttribute, face
    // 0, a title or category the medium does not hold; the last attribute stays.
    EXPECT_EQ(front.SetPBAttributeCmd(1, 0, 1, 0, 0, 1, 1, 0, 1, 1, 2, 3), 0xa0810001u);
    EXPECT_EQ(front.SetPBAttributeCmd(3, 1, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0), 0xa0810001u);
    EXPECT_EQ(front.SetFacePBAttributeCmd(0, 1, 1, 0), 0xa0810001u);
    EXPECT_EQ(front.SetPBAttributeCmd(1, 0, 1, 0, 0, 3, 1, 0, 0, 0, 0, 0), 0xa0810001u);
    EXPECT_EQ(front.SetPBAttributeCmd(1, 0, 1, 0, 1, 1, 1, 0, 0, 0, 0, 0), 0xa0810001u) << "no virtual title";
    EXPECT_EQ(front.SetPBAttributeCmd(1, 0, 1, 0, 3, 1, 1, 0, 0, 0, 0, 0), 0xa0810001u);
    EXPECT_EQ(play.GetPbType(), hdAvcIfo_Play::kFaceThumbnail);

    // The console's PLAY section prints the playback object's state.
    hdavctest::MonSwitch err(hdAvcIfo_Mon::Err(), true);
    const std::string before = testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    play.DumpPlaybackAttribute();
    const std::string dump = testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    std::fputs(before.c_str(), stdout);
    for (const char* line : {"<Playback Attribute>", "  m_pbType      : FACETHUM", "  m_codingType  : ONLY I",
                             "  m_offset      : 2", "   + chapterNo  : 1", "   + epIndex    : FFFFFFFE",
                             "  streamFile    : CLOSE ", "  duration[90kHz]", "<Video Info>", "<PTM Info>",
                             "<EffectInfo>"})
        EXPECT_NE(dump.find(line), std::string::npos) << line << " in " << dump;
    EXPECT_EQ(api->Unload(0), 0u);
}

// A highlight's play item shows half its effect's time on after the item's end, a title's
// play item none of it.
TEST_F(HdavcRecCard, AHighlightsPlayItemShowsHalfItsEffectOn) {
    ASSERT_EQ(Record(kSp, 2), 0u);
    hdAvcIfo& front = *Front();
    hdAvcIfo_Play& play = *front.GetPlayOperations();
    hdAvcIfo_IndexExtData& ext = *front.GetDB()->GetIndex()->GetExtData();
    const UInt16 title = ext.GetTable()->IndexOfType1(0);
    char name[6] = {};
    UInt8 type = 0;
    ASSERT_EQ(ext.GetTable()->GetTitleEntry(title, name, &type), 0u);
    ASSERT_EQ(play.LoadPlayListForPlay(name), 0u);
    UInt32 in = 0, out = 0;
    ASSERT_EQ(front.GetDB()->GetPlayList(0)->GetPlayItemTimes(0, &in, &out), 0u);
    std::vector<UInt8> buffer(2 * hdAvcIfo_EffectInfo::kEntrySize);
    hdAvcIfo_EffectInfo& effects = *front.GetDB()->GetEffectInfo();
    ASSERT_EQ(effects.Enable(buffer.data(), static_cast<UInt32>(buffer.size())), 0u);
    struct Off {
        hdAvcIfo_EffectInfo& effects;
        ~Off() { effects.Disable(); }
    } off{effects};  // the buffer is the case's
    EffectInfoEntry entry{};
    entry.endPI = 0;
    entry.still = 9000;
    entry.sceneDur = 90000;
    ASSERT_EQ(effects.InsertEntry(0, &entry), 0u);
    for (UInt32 category : {0u, 2u}) {
        SCOPED_TRACE(category);
        hdAvcIfo_ResumeInfo r{category, title, 0, 0, 1, 1, 0, 0xffffffff, 0, 0xffffffff};
        ASSERT_EQ(front.SetRsmAttributeCmd(hdAvcIfo_Play::kSingle, 0, 1, 0, &r, 0), 0u);
        ASSERT_EQ(play.PrepareBoundaryInfo(), 0u);
        ASSERT_EQ(play.GetResumeInfo(&r), 0u);
        EXPECT_EQ(r.outTime, category == 2 ? out + 4500 : out);
    }
}

// Recordings of five and three seconds make the first title's two chapters, one of a second
// the second title: each entry point's place in its chapter, whether the chapter may be
// divided there, the span of its play item that plays, and the chapters on the time line
// the real titles make one after another; a chapter begun inside a group of pictures, and
// a still picture's end.
TEST_F(HdavcRecCard, TheChaptersBoundariesAndTheTitlesTimeLine) {
    hdAvcIfo_Rec& rec = *Front()->GetRec();
    ASSERT_EQ(Record(kSp, 5), 0u);
    ASSERT_EQ(Record(kSp, 3), 0u);
    rec.SetPlayListDivide(1);
    ASSERT_EQ(Record(kSp, 1), 0u);
    rec.SetPlayListDivide(0);
    ASSERT_EQ(Titles(), 2u);
    hdAvcIfo& front = *Front();
    hdAvcIfo_Play& play = *front.GetPlayOperations();
    hdAvcIfo_IndexExtData& ext = *front.GetDB()->GetIndex()->GetExtData();
    const UInt16 first = ext.GetTable()->IndexOfType1(0), second = ext.GetTable()->IndexOfType1(1);
    char firstName[6] = {}, secondName[6] = {};
    UInt8 type = 0;
    ASSERT_EQ(ext.GetTable()->GetTitleEntry(first, firstName, &type), 0u);
    ASSERT_EQ(ext.GetTable()->GetTitleEntry(second, secondName, &type), 0u);
    UInt64 stored = 0;
    ASSERT_EQ(ext.GetMakerPriv()->GetEntryInfo(first, nullptr, nullptr, &stored, nullptr, nullptr), 0u);
    EXPECT_EQ(stored, 360000u) << "four and two seconds of play items";

    // Items 0 and 1 from 45000 to 270000 and 180000, five and three entry points.
    ASSERT_EQ(play.LoadPlayListForPlay(firstName), 0u);
    hdAvcIfo_Mpls* pl = front.GetDB()->GetPlayList(0);
    ASSERT_EQ(pl->GetPlayItemCount(), 2u);
    ASSERT_TRUE(front.GetDB()->IsClipInfoExist(1)) << "each item's clip in the slot of its number";
    struct Case {
        UInt32 pbType;
        UInt16 mark, item;
        Int32 ep;
        UInt32 position;
        UInt8 protect;
        UInt32 inTime, outTime;
        UInt64 top, end, itemTop;
    };
    auto check = [&](UInt16 playList, UInt16 chapterNo, const Case& c) {
        SCOPED_TRACE(testing::Message() << "mark " << c.mark << " item " << c.item << " ep " << c.ep);
        hdAvcIfo_ResumeInfo r{0, playList, c.item, c.mark, 1, chapterNo, c.ep, 0xffffffff, 0, 0xffffffff};
        ASSERT_EQ(front.SetRsmAttributeCmd(c.pbType, 0, 1, 0, &r, 0), 0u);
        ASSERT_EQ(play.PrepareBoundaryInfo(), 0u);
        EXPECT_EQ(play.GetEpPosition(), c.position);
        EXPECT_EQ(play.m_protectedDivide, c.protect);
        ASSERT_EQ(play.GetResumeInfo(&r), 0u);
        EXPECT_EQ(r.inTime, c.inTime);
        EXPECT_EQ(r.outTime, c.outTime);
        ASSERT_EQ(play.CalculateDuration(), 0u);
        EXPECT_EQ(play.GetChapterTop(), c.top);
        EXPECT_EQ(play.GetChapterEnd(), c.end);
        EXPECT_EQ(play.GetPlayItemTop(), c.itemTop);
    };
    using P = hdAvcIfo_Play;
    const Case cases[] = {
        // The first chapter: the item's first and last entry points and the one after the
        // chapter's first are protected; it ends where the next item begins.
        {P::kSingle, 0, 0, 0, P::kEpTop, 1, 45000, 270000, 0, 450000, 0},
        {P::kSingle, 0, 0, 1, P::kEpMiddle, 1, 45000, 270000, 0, 450000, 0},
        {P::kSingle, 0, 0, 2, P::kEpMiddle, 0, 45000, 270000, 0, 450000, 0},
        {P::kSingle, 0, 0, 3, P::kEpMiddle, 0, 45000, 270000, 0, 450000, 0},
        {P::kSingle, 0, 0, 4, P::kEpLast, 1, 45000, 270000, 0, 450000, 0},
        // Its end inside the second item: the chapter stops at its mark, a continuous
        // playback plays the whole item.
        {P::kSingle, 0, 1, 0, P::kEpLast, 1, 45000, 45000, 0, 450000, 450000},
        {P::kContinuous, 0, 1, 0, P::kEpLast, 1, 45000, 180000, 0, 450000, 450000},
        // The last chapter ends with the title.
        {P::kSingle, 1, 1, 0, P::kEpTop, 1, 45000, 180000, 450000, 720000, 450000},
        {P::kSingle, 1, 1, 1, P::kEpMiddle, 1, 45000, 180000, 450000, 720000, 450000},
        {P::kSingle, 1, 1, 2, P::kEpLast, 1, 45000, 180000, 450000, 720000, 450000},
    };
    for (const Case& c : cases) check(first, static_cast<UInt16>(c.mark + 1), c);

    // The printouts of the two, by their switches.
    play.SetDispEpInfo(8, 1);
    play.SetDispEpInfo(6, 1);
    std::string before = testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    check(first, 2, cases[7]);
    const std::string printed = testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    std::fputs(before.c_str(), stdout);
    for (const char* line : {"***** Prepare Boundary Info *****", "  num_of_ep_fine        : 3",
                             "  EP position           : TOP", "  Protected Divide      : true",
                             "***** Calculate Duration *****", "  Duration Chapter Top  : 450000",
                             "  Duration Chapter End  : 720000"})
        EXPECT_NE(printed.find(line), std::string::npos) << line << " in " << printed;
    play.SetDispEpInfo(0, 0);

    // The second title goes on from the first title's stored duration; its one entry point
    // is both the chapter's first and last.
    ASSERT_EQ(play.LoadPlayListForPlay(secondName), 0u);
    check(second, 1, {P::kSingle, 0, 0, 0, P::kEpSingle, 1, 45000, 90000, 2 * stored, 2 * stored + 90000, 2 * stored});
    ASSERT_EQ(play.LoadPlayListForPlay(firstName), 0u);
    // The journal names the second title's playlist for slot 0: its load rebuilt the set
    // from the journal, and the first title's playlist is a new object.
    pl = front.GetDB()->GetPlayList(0);

    // A chapter from 100000, after the second entry point's time: that entry point is its
    // top, the two after it are protected; the chapter before it ends at the mark.
    UInt32 index = 0;
    PlayListMarkDesc mark{100000, 0, hdAvcIfo_PlayListMark::kEntryMark, {}, {}};
    ASSERT_EQ(pl->AddPlayListMarkInOrder(&index, &mark), 0u);
    ASSERT_EQ(pl->GetMarks()->GetEntryMarkCount(), 3u);
    const Case inside[] = {
        {P::kSingle, 0, 0, 0, P::kEpTop, 1, 45000, 100000, 0, 110000, 0},
        {P::kSingle, 0, 0, 1, P::kEpLast, 1, 45000, 100000, 0, 110000, 0},
        {P::kSingle, 1, 0, 1, P::kEpTop, 0, 100000, 270000, 110000, 450000, 0},
        {P::kSingle, 1, 0, 2, P::kEpMiddle, 1, 100000, 270000, 110000, 450000, 0},
        {P::kSingle, 1, 0, 3, P::kEpMiddle, 1, 100000, 270000, 110000, 450000, 0},
        {P::kSingle, 1, 0, 4, P::kEpLast, 1, 100000, 270000, 110000, 450000, 0},
    };
    for (const Case& c : inside) check(first, static_cast<UInt16>(c.mark + 1), c);

    // The last item a still picture of five seconds: 225000 ticks more at its end.
    PlayItemDesc desc{};
    ASSERT_EQ(pl->GetPlayItemGI(1, &desc), 0u);
    desc.stillMode = 1;
    desc.stillTime = 5;
    ASSERT_EQ(pl->SetPlayItemGI(1, &desc), 0u);
    check(first, 3, {P::kSingle, 2, 1, 1, P::kEpMiddle, 1, 45000, 405000, 450000, 1170000, 450000});
}

// The start a playback's attributes name, made concrete on the first title (items of five
// and three entry points, a chapter each) and the second (two entry points): the chapter's
// top, an offset of time, beyond the chapter's end, of entry points, the chapter's end, and
// what a thumbnail may not be given.
TEST_F(HdavcRecCard, TheStartOfAPlaybackIsFoundFromItsChapterAndOffset) {
    hdAvcIfo_Rec& rec = *Front()->GetRec();
    ASSERT_EQ(Record(kSp, 5), 0u);
    ASSERT_EQ(Record(kSp, 3), 0u);
    rec.SetPlayListDivide(1);
    ASSERT_EQ(Record(kSp, 2), 0u);
    rec.SetPlayListDivide(0);
    hdAvcIfo& front = *Front();
    hdAvcIfo_Play& play = *front.GetPlayOperations();
    hdAvcIfo_IndexExtData& ext = *front.GetDB()->GetIndex()->GetExtData();
    hdAvcIfo_ResumeInfo r{};
    auto seek = [&]() {
        EXPECT_EQ(play.GetResumeInfo(&r), 0u);
        char name[6] = {};
        UInt8 type = 0;
        EXPECT_EQ(ext.GetTable()->GetTitleEntry(r.playListId, name, &type), 0u);
        EXPECT_EQ(play.LoadPlayListForPlay(name), 0u);
        const UInt32 rc = play.SeekResumePosition();
        EXPECT_EQ(play.GetResumeInfo(&r), 0u);
        return rc;
    };
    struct Want {
        UInt16 item;
        Int32 ep;
        UInt32 pts, inTime;
    };
    auto expect = [&](const Want& w) {
        EXPECT_EQ(r.playItemId, w.item);
        EXPECT_EQ(r.epIndex, w.ep);
        EXPECT_EQ(r.ptsEpStart, w.pts);
        EXPECT_EQ(r.inTime, w.inTime);
    };
    {
        SCOPED_TRACE("no time offset: the chapter's first entry point from the mark's time");
        ASSERT_EQ(front.SetTimeOffsetPBAttributeCmd(0, 1, 0, 0, 1, 1, 0), 0u);
        ASSERT_EQ(seek(), 0u);
        expect({0, 0, 44800, 45000});
    }
    {
        SCOPED_TRACE("a second on: the second entry point, whose time starts the whole pictures");
        ASSERT_EQ(front.SetTimeOffsetPBAttributeCmd(0, 1, 0, 0, 1, 1, 90000), 0u);
        ASSERT_EQ(seek(), 0u);
        expect({0, 1, 89856, 89856});
    }
    {
        SCOPED_TRACE("past the chapter's end, which is where the next item begins: the item before's last");
        ASSERT_EQ(front.SetTimeOffsetPBAttributeCmd(0, 1, 0, 0, 1, 1, 900000), 0u);
        ASSERT_EQ(seek(), 0u);
        expect({0, 4, 224768, 224768});
    }
    {
        SCOPED_TRACE("a thumbnail half a second into the second chapter, of I pictures: the in time stays");
        ASSERT_EQ(front.SetThumbnailPBAttributeCmd(0, 1, 2, 90000), 0u);
        ASSERT_EQ(seek(), 0u);
        expect({1, 1, 89856, 45000});
        EXPECT_EQ(r.markId, 1u);
    }
    {
        SCOPED_TRACE("the chapters' ends: before the next item, and the title's last");
        ASSERT_EQ(front.SetPBAttributeCmd(0, 0, 1, 0, 0, 1, 1, -1, 0, 0, 0, 0), 0u);
        ASSERT_EQ(seek(), 0u);
        expect({0, 4, 224768, 224768});
        ASSERT_EQ(front.SetPBAttributeCmd(0, 0, 1, 0, 0, 1, 2, -1, 0, 0, 0, 0), 0u);
        ASSERT_EQ(seek(), 0u);
        expect({1, 2, 134912, 134912});
    }
    {
        SCOPED_TRACE("two entry points on from the top; past the chapter's last is refused");
        ASSERT_EQ(front.SetPBAttributeCmd(0, 0, 1, 0, 0, 1, 1, 2, 0, 0, 0, 0), 0u);
        ASSERT_EQ(seek(), 0u);
        expect({0, 2, 134912, 134912});
        ASSERT_EQ(front.SetPBAttributeCmd(0, 0, 1, 0, 0, 1, 1, 5, 0, 0, 0, 0), 0u);
        EXPECT_EQ(seek(), 0xa0810006u);
    }
    {
        SCOPED_TRACE("a given entry point: an offset moves it by time, a thumbnail's is refused");
        hdAvcIfo_ResumeInfo given{0, ext.GetTable()->IndexOfType1(0), 0, 0, 1, 1, 1, 0xffffffff, 0, 0xffffffff};
        ASSERT_EQ(front.SetRsmAttributeCmd(hdAvcIfo_Play::kSingle, 0, 1, 0, &given, 0), 0u);
        ASSERT_EQ(seek(), 0u);
        expect({0, 1, 89856, 89856});
        ASSERT_EQ(front.SetRsmAttributeCmd(hdAvcIfo_Play::kTimeOffset, 0, 1, 0, &given, 90000), 0u);
        ASSERT_EQ(seek(), 0u);
        expect({0, 2, 134912, 134912});
        ASSERT_EQ(front.SetRsmAttributeCmd(hdAvcIfo_Play::kThumbnail, 1, 1, 1, &given, 5), 0u);
        EXPECT_EQ(seek(), 0xa0810001u);
    }
    {
        SCOPED_TRACE("a face the chapter has not seen");
        ASSERT_EQ(front.SetFacePBAttributeCmd(0, 1, 1, 1), 0u);
        EXPECT_EQ(seek(), 0xa0510002u);
    }
}

// Stepping from entry point to entry point: within the chapter, refused at its end in a
// single chapter's playback, on into the next chapter, play item or (for a title set) the
// next title in a continuous one, fast play forward and back, an end point, and a thumbnail
// that stays.
TEST_F(HdavcRecCard, TheNextEntryPointFollowsThePlaybackKind) {
    hdAvcIfo_Rec& rec = *Front()->GetRec();
    ASSERT_EQ(Record(kSp, 5), 0u);
    ASSERT_EQ(Record(kSp, 3), 0u);
    rec.SetPlayListDivide(1);
    ASSERT_EQ(Record(kSp, 2), 0u);
    rec.SetPlayListDivide(0);
    hdAvcIfo& front = *Front();
    hdAvcIfo_Play& play = *front.GetPlayOperations();
    hdAvcIfo_IndexExtData& ext = *front.GetDB()->GetIndex()->GetExtData();
    const UInt16 first = ext.GetTable()->IndexOfType1(0), second = ext.GetTable()->IndexOfType1(1);
    UInt64 stored = 0;
    ASSERT_EQ(ext.GetMakerPriv()->GetEntryInfo(first, nullptr, nullptr, &stored, nullptr, nullptr), 0u);
    hdAvcIfo_ResumeInfo r{};
    // A load may rebuild the set from the journal (the second title's playlist is the one it
    // names for slot 0): the index is asked afresh.
    auto load = [&](UInt16 playList) {
        char name[6] = {};
        UInt8 type = 0;
        ASSERT_EQ(front.GetDB()->GetIndex()->GetExtData()->GetTable()->GetTitleEntry(playList, name, &type), 0u);
        ASSERT_EQ(play.LoadPlayListForPlay(name), 0u);
    };
    // From (title, chapter, mark, item, entry point) of the playlist.
    auto at = [&](UInt32 pbType, UInt32 coding, Int32 skip, UInt16 playList, UInt16 title, UInt16 chapter,
                  UInt16 mark, UInt16 item, Int32 ep) {
        hdAvcIfo_ResumeInfo given{0, playList, item, mark, title, chapter, ep, 0xffffffff, 0, 0xffffffff};
        ASSERT_EQ(front.SetRsmAttributeCmd(pbType, coding, skip, 0, &given, 0), 0u);
        load(playList);
    };
    auto position = [&]() {
        EXPECT_EQ(play.GetResumeInfo(&r), 0u);
        return std::vector<UInt32>{r.playListId, r.chapterNo, r.markId, r.playItemId, static_cast<UInt32>(r.epIndex)};
    };
    using P = hdAvcIfo_Play;
    using V = std::vector<UInt32>;
    {
        SCOPED_TRACE("one frame on within the chapter");
        at(P::kSingle, 0, 1, first, 1, 1, 0, 0, 1);
        ASSERT_EQ(play.NextEpLoop(0), 0u);
        EXPECT_EQ(position(), (V{first, 1, 0, 0, 2}));
        EXPECT_EQ(r.ptsEpStart, 134912u);
        EXPECT_EQ(play.GetNextEp(), 1u);
        EXPECT_EQ(play.GetStcDiscontinuity(), 0u);
        EXPECT_EQ(play.GetConnection(), 6u);
    }
    {
        SCOPED_TRACE("a single chapter's last entry point: no next one, the position stays");
        at(P::kSingle, 0, 1, first, 1, 1, 0, 0, 4);
        ASSERT_EQ(play.NextEpLoop(0), 0u);
        EXPECT_EQ(position(), (V{first, 1, 0, 0, 4}));
        EXPECT_EQ(play.GetNextEp(), 0u);
        EXPECT_EQ(play.GetStcDiscontinuity(), 1u);
    }
    {
        SCOPED_TRACE("continuous: on into the next item and chapter, the durations again");
        at(P::kContinuous, 0, 1, first, 1, 1, 0, 0, 4);
        ASSERT_EQ(play.NextEpLoop(0), 0u);
        EXPECT_EQ(position(), (V{first, 2, 1, 1, 0}));
        EXPECT_EQ(play.GetNextEp(), 1u);
        EXPECT_EQ(play.GetStcDiscontinuity(), 1u) << "another item";
        EXPECT_EQ(play.GetChapterTop(), 450000u);
        EXPECT_EQ(play.GetEpPosition(), P::kEpTop);
    }
    {
        SCOPED_TRACE("fast play on, 60 frames a step: two entry points, not past the item after the first");
        at(P::kContinuous, 1, 60, first, 1, 1, 0, 0, 0);
        ASSERT_EQ(play.NextEpLoop(0), 0u);
        EXPECT_EQ(position(), (V{first, 1, 0, 0, 2}));
        EXPECT_EQ(play.GetStcDiscontinuity(), 1u);
        at(P::kContinuous, 1, 60, first, 1, 1, 0, 0, 3);
        ASSERT_EQ(play.NextEpLoop(0), 0u);
        EXPECT_EQ(position(), (V{first, 1, 0, 0, 4}));
        EXPECT_EQ(play.GetNextEp(), 1u) << "the first step went";
    }
    {
        SCOPED_TRACE("fast play back: into the item before, refused before the title's first");
        at(P::kContinuous, 1, -1, first, 1, 2, 1, 1, 0);
        ASSERT_EQ(play.NextEpLoop(0), 0u);
        EXPECT_EQ(position(), (V{first, 1, 0, 0, 4}));
        EXPECT_EQ(play.GetConnection(), 1u);
        at(P::kContinuous, 1, -1, first, 1, 1, 0, 0, 0);
        ASSERT_EQ(play.NextEpLoop(0), 0u);
        EXPECT_EQ(position(), (V{first, 1, 0, 0, 0}));
        EXPECT_EQ(play.GetNextEp(), 0u);
    }
    {
        SCOPED_TRACE("a title set goes on into the next title, and back; a single title does not");
        at(P::kContinuous, 0, 1, first, 0xffff, 2, 1, 1, 2);
        ASSERT_EQ(play.NextEpLoop(0), 0u);
        EXPECT_EQ(position(), (V{second, 3, 0, 0, 0}));
        EXPECT_EQ(play.GetConnection(), 1u);
        EXPECT_EQ(play.GetChapterTop(), 2 * stored);
        at(P::kContinuous, 1, -1, second, 0xffff, 3, 0, 0, 0);
        ASSERT_EQ(play.NextEpLoop(0), 0u);
        EXPECT_EQ(position(), (V{first, 2, 1, 1, 2}));
        at(P::kContinuous, 0, 1, first, 1, 2, 1, 1, 2);
        ASSERT_EQ(play.NextEpLoop(0), 0u);
        EXPECT_EQ(position(), (V{first, 2, 1, 1, 2}));
        EXPECT_EQ(play.GetNextEp(), 0u) << "the end of the title";
    }
    {
        SCOPED_TRACE("an end point at the first chapter's end stops a continuous playback there");
        ASSERT_EQ(front.SetPBAttributeCmd(P::kContinuous, 0, 1, 0, 0, 1, 1, 0, 1, 1, 1, -1), 0u);
        load(first);
        ASSERT_EQ(play.SeekResumePosition(), 0u);
        UInt32 steps = 0;
        while (steps < 10) {
            ASSERT_EQ(play.NextEpLoop(0), 0u);
            if (play.GetNextEp() == 0) break;
            ++steps;
        }
        EXPECT_EQ(steps, 4u);
        EXPECT_EQ(position(), (V{first, 1, 0, 0, 4}));
    }
    {
        SCOPED_TRACE("a thumbnail of the title set stays, its chapter's mark kept");
        ASSERT_EQ(front.SetThumbnailPBAttributeCmd(0, 0xffff, 2, 0), 0u);
        load(first);
        ASSERT_EQ(play.SeekResumePosition(), 0u);
        const V before = position();
        ASSERT_EQ(play.NextEpLoop(0), 0u);
        EXPECT_EQ(position(), before);
        EXPECT_EQ(play.GetNextEp(), 0u);
        EXPECT_EQ(play.GetStcDiscontinuity(), 1u);
        const Int32 mark = front.GetDB()->GetPlayList(0)->GetEntryMarkIndex(1);
        ASSERT_GE(mark, 0);
        EXPECT_EQ(front.GetDB()->GetTableOfPLMark()->Get(0, 1), static_cast<UInt16>(mark));
    }
    {
        SCOPED_TRACE("a thumbnail of the first virtual or highlight title: its chapter's mark in that column");
        // The columns as the disc menu reads them: ORIGINAL, HIGHLIGHT, VIRTUAL.
        hdAvcIfo_TableOfPLMark& marks = *front.GetDB()->GetTableOfPLMark();
        const struct {
            UInt32 category, column, other;
        } columns[] = {{1, 2, 1}, {2, 1, 2}};
        for (const auto& c : columns) {
            SCOPED_TRACE(c.category);
            marks.Clear();
            load(first);
            const Int32 mark = front.GetDB()->GetPlayList(0)->GetEntryMarkIndex(1);
            ASSERT_GE(mark, 0);
            hdAvcIfo_ResumeInfo given{c.category, first, 0xffff, 1, 1, 2, P::kChapterTop, 0xffffffff, 0, 0xffffffff};
            ASSERT_EQ(front.SetRsmAttributeCmd(P::kThumbnail, 1, 1, 1, &given, 0), 0u);
            ASSERT_EQ(play.SeekResumePosition(), 0u);
            ASSERT_EQ(play.NextEpLoop(0), 0u);
            EXPECT_EQ(marks.Get(c.column, 1), static_cast<UInt16>(mark));
            EXPECT_EQ(marks.Get(c.other, 1), hdAvcIfo_TableOfPLMark::kNone);
        }
        marks.Clear();
    }
    {
        SCOPED_TRACE("a chapter from 100000 inside the first item: continuous runs into it, single stops");
        load(first);
        hdAvcIfo_Mpls& pl = *front.GetDB()->GetPlayList(0);
        UInt32 index = 0;
        PlayListMarkDesc mark{100000, 0, hdAvcIfo_PlayListMark::kEntryMark, {}, {}};
        ASSERT_EQ(pl.AddPlayListMarkInOrder(&index, &mark), 0u);
        hdAvcIfo_ResumeInfo given{0, first, 0, 0, 1, 1, 1, 0xffffffff, 0, 0xffffffff};
        ASSERT_EQ(front.SetRsmAttributeCmd(P::kContinuous, 0, 1, 0, &given, 0), 0u);
        ASSERT_EQ(play.NextEpLoop(0), 0u);
        EXPECT_EQ(position(), (V{first, 2, 1, 0, 2}));
        EXPECT_EQ(play.GetChapterTop(), 110000u) << "the durations of the new chapter";
        EXPECT_EQ(play.GetConnection(), 6u);
        ASSERT_EQ(front.SetRsmAttributeCmd(P::kSingle, 0, 1, 0, &given, 0), 0u);
        ASSERT_EQ(play.NextEpLoop(0), 0u);
        EXPECT_EQ(position(), (V{first, 1, 0, 0, 1}));
        EXPECT_EQ(play.GetNextEp(), 0u);
    }
}

// A playback of the first title through its playback file: each entry point's stream file,
// byte range, streams, picture, place and times, one after the other until no next one
// follows, the second item's stream file taking over in a continuous playback; a change of
// coding and position while it runs.
TEST_F(HdavcRecCard, APlaybackFileDescribesEachEntryPointAndWhereToReadIt) {
    hdAvcIfo_Rec& rec = *Front()->GetRec();
    ASSERT_EQ(Record(kSp, 5), 0u);
    ASSERT_EQ(Record(kSp, 3), 0u);
    hdAvcIfo& front = *Front();
    hdAvcIfo_Play& play = *front.GetPlayOperations();
    hdAvcIfo_IndexExtData& ext = *front.GetDB()->GetIndex()->GetExtData();
    const UInt16 first = ext.GetTable()->IndexOfType1(0);
    (void)rec;
    hdAvcIfo_Play::ReadRecord read{};
    EXPECT_EQ(play.GetReadInfo(&read), 0xa0100006u) << "no playback file";

    struct Seen {
        std::string file;
        UInt64 address;
        UInt32 full, onlyI;
        UInt32 pts, position;
        UInt64 current;
        UInt8 next, buffer;
    };
    auto playAll = [&](std::vector<Seen>* seen) {
        for (UInt32 n = 0; n < 20; ++n) {
            if (play.GetReadInfo(&read) != 0) return ADD_FAILURE() << "read info " << n;
            if (play.MakePresentationInfo() != 0) return ADD_FAILURE() << "presentation " << n;
            const auto& ptm = play.GetPTMInfo();
            const auto& ep = play.GetEPInfo();
            seen->push_back({std::string(read.fileName), read.address, read.sizeFull, read.sizeOnlyI, ptm.iPts,
                             ep.epPosition, ptm.chapterCurrent, ep.nextEp, ptm.bufferDiscontinuity});
            if (ep.nextEp == 0) return;
        }
        ADD_FAILURE() << "no end";
    };

    // The first chapter alone: five entry points of ten packets in the first clip.
    ASSERT_EQ(front.SetPBAttributeCmd(hdAvcIfo_Play::kSingle, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0), 0u);
    ASSERT_EQ(play.OpenPBFile(), 0u);
    EXPECT_EQ(play.OpenPBStream("00000.MTS"), 0xa0100006u) << "one stream file at a time";
    std::vector<Seen> seen;
    playAll(&seen);
    ASSERT_EQ(seen.size(), 5u);
    const std::string firstFile = seen[0].file;
    {
        // The console's PLAY section names the open stream file.
        hdavctest::MonSwitch err(hdAvcIfo_Mon::Err(), true);
        const std::string before = testing::internal::GetCapturedStdout();
        testing::internal::CaptureStdout();
        play.DumpPlaybackAttribute();
        const std::string dump = testing::internal::GetCapturedStdout();
        testing::internal::CaptureStdout();
        std::fputs(before.c_str(), stdout);
        const size_t line = dump.find("  streamFile    : OPEN ");
        ASSERT_NE(line, std::string::npos) << dump;
        const std::string text = dump.substr(line, dump.find('\n', line) - line);
        EXPECT_NE(text.find(" " + firstFile), std::string::npos) << text;
    }
    EXPECT_EQ(firstFile.size(), 9u);
    EXPECT_EQ(firstFile.substr(5), ".MTS");
    const UInt32 times[] = {44800, 89856, 134912, 179968, 224768};
    for (UInt32 k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(seen[k].file, firstFile);
        EXPECT_EQ(seen[k].address, 1920u * k);
        EXPECT_EQ(seen[k].full, 1920u) << "to the next entry point, the last to the clip's end";
        EXPECT_LE(seen[k].onlyI, seen[k].full);
        EXPECT_GT(seen[k].onlyI, 0u);
        EXPECT_EQ(seen[k].pts, times[k]);
        EXPECT_EQ(seen[k].position, k == 0 ? hdAvcIfo_Play::kEpTop : k == 4 ? hdAvcIfo_Play::kEpLast
                                                                             : hdAvcIfo_Play::kEpMiddle);
        EXPECT_EQ(seen[k].current, k == 0 ? 0u : 2u * (times[k] - 45000));
        EXPECT_EQ(seen[k].next, k < 4 ? 1u : 0u);
        EXPECT_EQ(seen[k].buffer, k == 0 ? 1u : 0u) << "a new start, then within the item";
    }
    const auto& video = play.GetVideoInfo();
    EXPECT_EQ(video.videoType, 3u);
    EXPECT_EQ(video.frameRate, 3u);
    EXPECT_EQ(video.resolutionH, 1440u);
    EXPECT_EQ(video.resolutionV, 1080u);
    EXPECT_EQ(video.progressive, 0u);
    const auto& ptm = play.GetPTMInfo();
    EXPECT_EQ(ptm.frame, 3003u);
    EXPECT_EQ(ptm.ep, 3003u);
    EXPECT_EQ(ptm.chapterTotal, 450000u);
    EXPECT_EQ(ptm.chapterOffset, 0u);
    EXPECT_EQ(play.GetStreamInfo().videoPid, 0x1011u);
    EXPECT_EQ(play.GetEPInfo().protect, 0u);
    EXPECT_EQ(play.GetEPInfo().isPLMarkMax, 1u) << "the item's last entry point may not divide the chapter";
    // The last entry point's unit read through the handle.
    {
        UInt64 at = 0;
        UInt32 done = 0;
        std::string packet(192, '\0');
        ASSERT_EQ(dfs->Seek(read.handle, dfs_Global::SEEK_FROM_START, read.address, &at), 0u);
        ASSERT_EQ(dfs->Read(read.handle, packet.data(), 192, &done), 0u);
        EXPECT_EQ(done, 192u);
        EXPECT_EQ(static_cast<UInt8>(packet[4]), 0x47u);
    }
    ASSERT_EQ(play.ClosePBFile(), 0u);
    EXPECT_EQ(play.GetReadInfo(&read), 0xa0100006u);

    // Continuous: the second chapter's three entry points follow from the second clip.
    ASSERT_EQ(front.SetPBAttributeCmd(hdAvcIfo_Play::kContinuous, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0), 0u);
    ASSERT_EQ(play.OpenPBFile(), 0u);
    seen.clear();
    playAll(&seen);
    ASSERT_EQ(seen.size(), 8u);
    EXPECT_EQ(seen[4].file, firstFile);
    EXPECT_NE(seen[5].file, firstFile);
    EXPECT_EQ(seen[5].address, 0u);
    EXPECT_EQ(seen[7].file, seen[5].file);
    EXPECT_EQ(play.GetPTMInfo().chapterOffset, 450000u) << "the second chapter";

    // Fast play from the second entry point, 60 frames a step: every other entry point.
    hdAvcIfo_ResumeInfo r{0, first, 0, 0, 1, 1, 1, 0xffffffff, 0, 0xffffffff};
    ASSERT_EQ(play.ChgPBAttribute(1, 60, 0, &r, 0), 0u);
    ASSERT_EQ(play.GetResumeInfo(&r), 0u);
    EXPECT_EQ(r.epIndex, 1);
    ASSERT_EQ(play.GetReadInfo(&read), 0u);
    EXPECT_EQ(read.address, 1920u);
    ASSERT_EQ(play.MakePresentationInfo(), 0u);
    EXPECT_EQ(play.GetPTMInfo().ep, 60u * 3003u);
    ASSERT_EQ(play.GetResumeInfo(&r), 0u);
    EXPECT_EQ(r.epIndex, 3);
    ASSERT_EQ(play.ClosePBFile(), 0u);

    // A thumbnail's attributes do not change.
    ASSERT_EQ(front.SetThumbnailPBAttributeCmd(0, 1, 1, 0), 0u);
    EXPECT_EQ(play.ChgPBAttribute(0, 1, 0, &r, 0), 0xa0810001u);
}

// Through the API as the stream reader plays a chapter: the attribute, the playback file,
// then one description per entry point (its stream file, bytes, streams, frame, whether one
// follows) until the chapter's last; after it no further description, and the file closed.
TEST_F(HdavcRecCard, TheReaderPlaysAChapterEntryPointByEntryPoint) {
    ASSERT_EQ(Record(kSp, 5), 0u);
    ASSERT_EQ(Record(kSp, 3), 0u);
    const pub_EntryId::EntryId second{0, 1, 2}, none{};
    ASSERT_EQ(api->SetPBAttribute(hdAvcIfo_Play::kSingle, 0, 1, 0, &second, 0, 0, &none, -1), 0u);
    ASSERT_EQ(api->OpenPBFile(), 0u);
    std::vector<hdAvcIfo_ReadInfo> units;
    for (UInt32 n = 0; n < 10; ++n) {
        hdAvcIfo_ReadInfo info{};
        ASSERT_EQ(api->GetReadInfo(&info), 0u) << n;
        units.push_back(info);
        if (info.ep[51] == 0) break;
    }
    ASSERT_EQ(units.size(), 3u) << "the second recording's three entry points";
    hdAvcIfo_ReadInfo after{};
    EXPECT_EQ(api->GetReadInfo(&after), 0xa0810004u) << "no unit after the chapter's last";
    auto word = [](const UInt8* at) {
        UInt32 v = 0;
        std::memcpy(&v, at, 4);
        return v;
    };
    const std::string file(units[0].fileName, 9);
    for (UInt32 k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const hdAvcIfo_ReadInfo& u = units[k];
        EXPECT_EQ(std::string(u.fileName, 9), file);
        EXPECT_EQ(std::string(u.dirName, 6), "STREAM");
        EXPECT_NE(u.fileHandle, 0u);
        EXPECT_EQ(u.epAddress[0], 1920u * k);
        EXPECT_EQ(u.sizeOfFullFrame, 1920u);
        EXPECT_EQ(u.videoPid, 0x1011u);
        EXPECT_EQ(word(u.video), 3u) << "AVC";
        EXPECT_EQ(word(u.ptm + 12), 3003u) << "a frame at 29.97 a second";
        EXPECT_EQ(u.ptm[49], k == 0 ? 1u : 0u);
        EXPECT_EQ(u.ep[51], k < 2 ? 1u : 0u);
    }
    // The second chapter is the second recording's clip, not the first's.
    const pub_EntryId::EntryId firstChapter{0, 1, 1};
    ASSERT_EQ(api->ClosePBFile(), 0u);
    ASSERT_EQ(api->SetPBAttribute(hdAvcIfo_Play::kSingle, 0, 1, 0, &firstChapter, 0, 0, &none, -1), 0u);
    ASSERT_EQ(api->OpenPBFile(), 0u);
    hdAvcIfo_ReadInfo info{};
    ASSERT_EQ(api->GetReadInfo(&info), 0u);
    EXPECT_NE(std::string(info.fileName, 9), file);
    ASSERT_EQ(api->ClosePBFile(), 0u);
    EXPECT_NE(api->GetReadInfo(&info), 0u) << "closed";
}

// The front end's description commands step through a chapter as the reader's descriptions
// do, without reading: each describes the entry point the next read would give (the same
// streams, picture, place and times), the getters hand out the last description, and the
// chapter's end is the same for both. The console's rows print the parts.
TEST_F(HdavcRecCard, TheDescriptionCommandsStepAsTheReadsAndTheConsolePrintsThem) {
    ASSERT_EQ(Record(kSp, 5), 0u);
    ASSERT_EQ(Record(kSp, 3), 0u);
    hdAvcIfo& front = *Front();
    hdAvcIfo_Play::StreamPids stream{};
    hdAvcIfo_Play::VideoRecord video{};
    hdAvcIfo_Play::AudioRecord audio{};
    hdAvcIfo_Play::EpRecord ep{};
    hdAvcIfo_Play::PtmRecord ptm{};
    hdAvcIfo_Play::EffectRecord start{}, end{};
    EXPECT_EQ(front.MakePresentationInfoCmd(), 0xa0100006u) << "no playback file";
    EXPECT_EQ(front.GetStreamInfoCmd(nullptr), 0xa0810001u);
    EXPECT_EQ(front.GetVideoInfoCmd(nullptr), 0xa0810001u);
    EXPECT_EQ(front.GetAudioInfoCmd(nullptr), 0xa0810001u);
    EXPECT_EQ(front.GetEPInfoCmd(nullptr), 0xa0810001u);
    EXPECT_EQ(front.GetPTMInfoCmd(nullptr), 0xa0810001u);
    EXPECT_EQ(front.GetEffectInfoCmd(&start, nullptr), 0xa0810001u);
    EXPECT_EQ(front.GetEffectInfoCmd(nullptr, &end), 0xa0810001u);

    const pub_EntryId::EntryId first{0, 1, 1}, none{};
    auto open = [&] {
        EXPECT_EQ(api->SetPBAttribute(hdAvcIfo_Play::kSingle, 0, 1, 0, &first, 0, 0, &none, -1), 0u);
        EXPECT_EQ(api->OpenPBFile(), 0u);
    };
    // The reader's descriptions of the first chapter: its five entry points.
    open();
    std::vector<hdAvcIfo_ReadInfo> units;
    for (UInt32 n = 0; n < 10; ++n) {
        hdAvcIfo_ReadInfo info{};
        ASSERT_EQ(api->GetReadInfo(&info), 0u) << n;
        units.push_back(info);
        if (info.ep[51] == 0) break;
    }
    ASSERT_EQ(units.size(), 5u);
    ASSERT_EQ(api->ClosePBFile(), 0u);
    auto word = [](const UInt8* at) {
        UInt32 v = 0;
        std::memcpy(&v, at, 4);
        return v;
    };
    auto wide = [](const UInt8* at) {
        UInt64 v = 0;
        std::memcpy(&v, at, 8);
        return v;
    };

    // The same chapter described entry point by entry point.
    open();
    for (UInt32 k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        const hdAvcIfo_ReadInfo& u = units[k];
        ASSERT_EQ(front.MakePresentationInfoCmd(), 0u);
        ASSERT_EQ(front.GetStreamInfoCmd(&stream), 0u);
        ASSERT_EQ(front.GetVideoInfoCmd(&video), 0u);
        ASSERT_EQ(front.GetAudioInfoCmd(&audio), 0u);
        ASSERT_EQ(front.GetEPInfoCmd(&ep), 0u);
        ASSERT_EQ(front.GetPTMInfoCmd(&ptm), 0u);
        ASSERT_EQ(front.GetEffectInfoCmd(&start, &end), 0u);
        EXPECT_EQ(stream.pmtPid, u.pmtPid);
        EXPECT_EQ(stream.videoPid, u.videoPid);
        EXPECT_EQ(stream.audioPid, u.audioPid);
        EXPECT_EQ(video.videoType, word(u.video));
        EXPECT_EQ(video.resolutionH, 1440u);
        EXPECT_EQ(audio.audioType, word(u.audio));
        EXPECT_EQ(ep.epPosition, word(u.ep));
        EXPECT_EQ(ep.resume.chapterNo, 1u);
        EXPECT_EQ(ep.nextEp, u.ep[51]);
        EXPECT_EQ(ptm.iPts, word(u.ptm + 8));
        EXPECT_EQ(ptm.frame, 3003u);
        EXPECT_EQ(ptm.chapterCurrent, wide(u.ptm + 32));
        EXPECT_EQ(ptm.chapterTotal, 450000u);
        EXPECT_EQ(ptm.bufferDiscontinuity, u.ptm[49]);
        EXPECT_EQ(start.on | end.on, 0u) << "a real title has no effects";
    }
    EXPECT_EQ(front.MakePresentationInfoCmd(), 0xa0810004u) << "past the chapter's last entry point";
    hdAvcIfo_ReadInfo info{};
    EXPECT_EQ(api->GetReadInfo(&info), 0xa0810004u) << "the reads see the same end";
    ASSERT_EQ(front.GetPTMInfoCmd(&ptm), 0u);
    EXPECT_EQ(ptm.iPts, word(units[4].ptm + 8)) << "the last description stays";

    // Reads and descriptions share the position: a read, a description, a read.
    ASSERT_EQ(api->ClosePBFile(), 0u);
    open();
    ASSERT_EQ(api->GetReadInfo(&info), 0u);
    EXPECT_EQ(info.epAddress[0], units[0].epAddress[0]);
    ASSERT_EQ(front.GetEPInfoCmd(&ep), 0u);
    EXPECT_EQ(ep.epPosition, word(units[0].ep)) << "the getters tell of the entry point just read";
    ASSERT_EQ(front.MakePresentationInfoCmd(), 0u);
    ASSERT_EQ(front.GetPTMInfoCmd(&ptm), 0u);
    EXPECT_EQ(ptm.iPts, word(units[1].ptm + 8));
    ASSERT_EQ(api->GetReadInfo(&info), 0u);
    EXPECT_EQ(info.epAddress[0], units[2].epAddress[0]);
    EXPECT_EQ(word(info.ptm + 8), word(units[2].ptm + 8));
    ASSERT_EQ(api->ClosePBFile(), 0u);
    EXPECT_EQ(front.MakePresentationInfoCmd(), 0xa0100006u) << "closed";

    // The console's rows over the same commands.
    auto console = [](std::string line) {
        std::vector<char*> argv;
        for (char* w = std::strtok(line.data(), " "); w != nullptr; w = std::strtok(nullptr, " ")) argv.push_back(w);
        const std::string before = testing::internal::GetCapturedStdout();
        std::fputs(before.c_str(), stdout);
        testing::internal::CaptureStdout();
        hdAvcIfo_Mcmd::ExecCmdHdAvc(static_cast<long>(argv.size()), argv.data());
        std::string answer = testing::internal::GetCapturedStdout();
        testing::internal::CaptureStdout();
        return answer;
    };
    auto has = [](const std::string& text, const char* part) { return text.find(part) != std::string::npos; };
    open();
    EXPECT_FALSE(has(console("HDAVC LDEBUG GETSTREMINFO"), "  videoPID    : 0000")) << "nothing described yet";
    console("HDAVC LDEBUG MAKEPINFO");
    console("HDAVC LDEBUG MAKEPINFO");
    std::string text = console("HDAVC LDEBUG GETSTREMINFO");
    EXPECT_TRUE(has(text, "<Stream Info>\r\n  pmtPID      : 0100\r\n  videoPID    : 1011\r\n")) << text;
    text = console("HDAVC LDEBUG GETVINFO");
    EXPECT_TRUE(has(text, "  video type  : 3\r\n  frame rate  : 3\r\n  resolutionH : 1440\r\n  resolutionV : 1080\r\n"))
        << text;
    text = console("HDAVC LDEBUG GETAINFO");
    EXPECT_TRUE(has(text, "<Audio Info>\r\n  audio type  : ")) << text;
    text = console("HDAVC LDEBUG GETEPINFO");
    EXPECT_TRUE(has(text, "   + chapterNo  : 1\r\n   + epIndex    : 00000001\r\n")) << text;
    EXPECT_TRUE(has(text, "  b_nextEP    : 1\r\n")) << text;
    text = console("HDAVC LDEBUG GETPTMINFO");
    EXPECT_TRUE(has(text, "  frame       : 3003\r\n")) << text;
    EXPECT_TRUE(has(text, "  Chp Total   : 000000000006DDD0\r\n")) << text;
    char current[64];
    std::snprintf(current, sizeof current, "  Chp Current : %016llX\r\n",
                  static_cast<unsigned long long>(wide(units[1].ptm + 32)));
    EXPECT_TRUE(has(text, current)) << text;
    text = console("HDAVC LDEBUG GETEFFECTINFO");
    EXPECT_TRUE(has(text, "<EffectInfo>\r\n      TYPE PTS(90kHz)         duration(90kHz)\r\n"
                          "Start 0000 0x0000000000000000 0x00000000\r\n"
                          "end   0000 0x0000000000000000 0x00000000\r\n"))
        << text;
    ASSERT_EQ(api->GetReadInfo(&info), 0u);
    EXPECT_EQ(info.epAddress[0], units[2].epAddress[0]) << "the rows' two descriptions stepped twice";
    ASSERT_EQ(api->ClosePBFile(), 0u);

    // The date caption of an entry point: the PES list of its five segments, dumped.
    text = console("HDAVC LDEBUG GETPGSTREAM 0 15F90 DUMP");
    EXPECT_TRUE(has(text, "\r\n****** PG PES Data ******\r\n  ID        : PESI\r\n  Version   : 0100\r\n"
                          "  PES Count : 5\r\n  PES Data [00] : offset("))
        << text;
    EXPECT_TRUE(has(text, "  PES Data [04] : offset(")) << text;
    text = console("HDAVC LDEBUG GETPGSTREAM");
    EXPECT_TRUE(has(text, "  PES Count : 5\r\n")) << text;
    EXPECT_FALSE(has(text, "0x00000000 ")) << "no dump without DUMP";
    std::string out;
    EXPECT_EQ(fsystest::fsck(m_image, false, &out), 0) << out;
}

// What the description tells of the recorded stream: a 50 Hz camera's 25 frames a second, a
// step of the I pictures only covering its frames (backwards too), a 5.1 sound and a
// progressive picture; each on a medium formatted anew.
TEST_F(HdavcRecCard, TheDescriptionFollowsTheRecordedStreamAndTheStep) {
    struct Case {
        const char* what;
        bool pal;
        hdAvcIfo_RecAttribute attribute;
        UInt32 coding;
        Int32 skip;
        UInt32 frameRate, frame, step;
        UInt16 height;
        UInt32 progressive, aspect;
        UInt16 audioPid;
        UInt32 audioType, channels;
    };
    const Case cases[] = {
        {"25 frames, I pictures 4 back", true, {17, 0, 0, 2, 1, 0}, 1, -4, 2, 3600, 14400, 1080, 0, 1, 0x1100, 0, 1},
        {"29.97 frames, 5.1 AC-3", false, {17, 0, 0, 6, 1, 0}, 0, 1, 3, 3003, 3003, 1080, 0, 1, 0x1100, 0, 2},
        {"I pictures 15 on, progressive", false, {22, 1, 0, 2, 1, 0}, 1, 15, 3, 3003, 15 * 3003, 1080, 1, 1, 0x1100, 0,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        delete api;
        api = new hdAvcIfo_If(nullptr, 2);
        if (c.pal) { ASSERT_EQ(api->SetTvSystemOfDevice(1), 0u); }
        ASSERT_EQ(api->Format(dfs), 0u) << "a medium holds one TV system";
        ASSERT_EQ(api->Load(dfs, 1, 2), 0u);
        ASSERT_EQ(Record(c.attribute, 5), 0u);
        hdAvcIfo& front = *Front();
        // The new recording's chapter: the last of the latest title.
        const UInt32 title = Titles();
        UInt32 chapters = 0;
        ASSERT_EQ(api->GetSequence()->GetLib()->GetChapterCnt(0, title, &chapters), 0u);
        const pub_EntryId::EntryId chapter{0, title, chapters}, none{};
        ASSERT_EQ(api->SetPBAttribute(hdAvcIfo_Play::kSingle, c.coding, c.skip, 0, &chapter, 0, 0, &none, -1), 0u);
        ASSERT_EQ(api->OpenPBFile(), 0u);
        ASSERT_EQ(front.MakePresentationInfoCmd(), 0u);
        hdAvcIfo_Play::StreamPids stream{};
        hdAvcIfo_Play::VideoRecord video{};
        hdAvcIfo_Play::AudioRecord audio{};
        hdAvcIfo_Play::PtmRecord ptm{};
        ASSERT_EQ(front.GetStreamInfoCmd(&stream), 0u);
        ASSERT_EQ(front.GetVideoInfoCmd(&video), 0u);
        ASSERT_EQ(front.GetAudioInfoCmd(&audio), 0u);
        ASSERT_EQ(front.GetPTMInfoCmd(&ptm), 0u);
        EXPECT_EQ(video.videoType, 3u);
        EXPECT_EQ(video.frameRate, c.frameRate);
        EXPECT_EQ(video.resolutionV, c.height);
        EXPECT_EQ(video.progressive, c.progressive);
        EXPECT_EQ(video.aspect, c.aspect);
        EXPECT_EQ(ptm.frame, c.frame);
        EXPECT_EQ(ptm.ep, c.step);
        EXPECT_EQ(stream.audioPid, c.audioPid);
        EXPECT_EQ(audio.audioType, c.audioType);
        EXPECT_EQ(audio.channels, c.channels);
        ASSERT_EQ(api->ClosePBFile(), 0u);
        EXPECT_EQ(api->Unload(0), 0u);
    }
    std::string out;
    EXPECT_EQ(fsystest::fsck(m_image, false, &out), 0) << out;
}

// The description's chapter state: a protected chapter is protected at each of its entry points
// and its neighbour not; a title of 999 marks is full at each entry point, where otherwise only
// the ones that may not divide the chapter (the item's first two and its last) say so.
TEST_F(HdavcRecCard, TheDescriptionTellsAProtectedChapterAndAFullMarkTable) {
    ASSERT_EQ(Record(kSp, 5), 0u);
    ASSERT_EQ(Record(kSp, 3), 0u);
    hdAvcIfo& front = *Front();
    ASSERT_EQ(front.BeginProtectChapterCmd(0), 0u);
    ASSERT_EQ(front.ExecProtectChapterCmd(0xffff, 2, 1), 0u);
    ASSERT_EQ(front.EndProtectChapterCmd(), 0u);
    // Each entry point's protect and full flags, one digit each.
    auto flags = [&](UInt32 chapter, UInt32 marksTo) {
        const pub_EntryId::EntryId entry{0, 1, chapter}, none{};
        EXPECT_EQ(api->SetPBAttribute(hdAvcIfo_Play::kSingle, 0, 1, 0, &entry, 0, 0, &none, -1), 0u);
        EXPECT_EQ(api->OpenPBFile(), 0u);
        hdAvcIfo_Mpls& pl = *front.GetDB()->GetPlayList(0);
        PlayListMarkDesc link{};
        link.markType = 2;
        link.playItem = pl.GetPlayItemCount() - 1;
        UInt32 out = 0;
        EXPECT_EQ(pl.GetPlayItemTimes(link.playItem, &link.timeStamp, &out), 0u);
        for (UInt32 index = 0; pl.GetMarkCount() < marksTo;)
            if (pl.AddPlayListMark(&index, &link) != 0) return std::string("mark refused");
        std::string seen;
        hdAvcIfo_Play::EpRecord ep{};
        for (UInt32 n = 0; n < 10; ++n) {
            if (front.MakePresentationInfoCmd() != 0 || front.GetEPInfoCmd(&ep) != 0) return seen + " failed";
            seen += std::to_string(ep.protect) + std::to_string(ep.isPLMarkMax) + " ";
            if (ep.nextEp == 0) break;
        }
        EXPECT_EQ(api->ClosePBFile(), 0u);
        return seen;
    };
    EXPECT_EQ(flags(1, 0), "01 01 00 00 01 ") << "the item's first two and its last may not divide";
    EXPECT_EQ(flags(2, 0), "11 11 11 ");
    EXPECT_EQ(flags(1, 999), "01 01 01 01 01 ");
    std::string out;
    EXPECT_EQ(fsystest::fsck(m_image, false, &out), 0) << out;
}

// A recording that went on in a second file plays on seamlessly: its second play item (the
// next file, connection 6) starts at the next file's first byte without a break of the
// decoder's buffer, where the chapter's first entry point starts one.
TEST_F(HdavcRecCard, ARecordingsNextFilePlaysOnWithoutABufferBreak) {
    ASSERT_EQ(api->SetRecAttribute(&kSp), 0u);
    ASSERT_EQ(api->MovieRecReady(), 0u);
    UInt32 handle = 0;
    ASSERT_EQ(api->OpenRecFile(0, &handle), 0u);
    std::string bytes(192 * 30, static_cast<char>(0xff));
    for (UInt32 p = 0; p < 30; ++p) bytes[p * 192 + 4] = 0x47;
    UInt32 written = 0;
    std::vector<hdAvcIfo_EpRecord> units;
    for (UInt32 k = 0; k < 6; ++k) units.push_back({45000 * (k + 1), 45000 * (k + 2), 45000 * (k + 1), 10, 5});
    ASSERT_EQ(dfs->Write(handle, bytes.data(), static_cast<UInt32>(bytes.size()), &written), 0u);
    ASSERT_EQ(api->AddEPInfo(units.data(), 3, 0, nullptr, nullptr, 0), 0u);
    ASSERT_EQ(api->ChangeRecFile(&handle), 0u);
    ASSERT_EQ(dfs->Write(handle, bytes.data(), static_cast<UInt32>(bytes.size()), &written), 0u);
    ASSERT_EQ(api->AddEPInfo(units.data() + 3, 3, 1, nullptr, nullptr, 0), 0u);
    ASSERT_EQ(api->CloseRecFile(1, 1), 0u);

    const pub_EntryId::EntryId chapter{0, 1, 1}, none{};
    ASSERT_EQ(api->SetPBAttribute(hdAvcIfo_Play::kContinuous, 0, 1, 0, &chapter, 0, 0, &none, -1), 0u);
    ASSERT_EQ(api->OpenPBFile(), 0u);
    struct Seen {
        std::string file;
        UInt32 address;
        UInt8 bufferBreak, next;
        UInt32 item;
    };
    std::vector<Seen> seen;
    for (UInt32 n = 0; n < 12; ++n) {
        hdAvcIfo_ReadInfo info{};
        ASSERT_EQ(api->GetReadInfo(&info), 0u) << n;
        hdAvcIfo_Play::EpRecord ep{};
        ASSERT_EQ(Front()->GetEPInfoCmd(&ep), 0u);
        seen.push_back({std::string(info.fileName, 9), info.epAddress[0], info.ptm[49], info.ep[51], ep.resume.playItemId});
        if (info.ep[51] == 0) break;
    }
    ASSERT_EQ(seen.size(), 6u) << "both files' entry points";
    for (UInt32 k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(seen[k].item, k / 3);
        EXPECT_EQ(seen[k].file, seen[k < 3 ? 0 : 3].file);
        EXPECT_EQ(seen[k].address, 1920u * (k % 3));
        EXPECT_EQ(seen[k].bufferBreak, k == 0 ? 1u : 0u) << "only the chapter's start breaks the buffer";
    }
    EXPECT_NE(seen[3].file, seen[0].file) << "the next file";
    PlayItemDesc item{};
    ASSERT_EQ(Front()->GetDB()->GetPlayList(0)->GetPlayItemGI(1, &item), 0u);
    EXPECT_EQ(item.connectionCondition, 6);
    ASSERT_EQ(api->ClosePBFile(), 0u);
    std::string out;
    EXPECT_EQ(fsystest::fsck(m_image, false, &out), 0) << out;
}

// The API describes a playback into the presentation's parts as it steps: the streams,
// picture, sound and times of each entry point, the place part around the entry id, and the
// entry id following the chapter the entry point belongs to; a missing part is refused before
// the position moves, and after the last entry point nothing more is described.
TEST_F(HdavcRecCard, TheSequenceDescribesIntoThePresentationsRecordsAndFollowsTheChapter) {
    ASSERT_EQ(Record(kSp, 5), 0u);
    ASSERT_EQ(Record(kSp, 3), 0u);
    const pub_EntryId::EntryId first{0, 1, 1}, none{};
    ASSERT_EQ(api->SetPBAttribute(hdAvcIfo_Play::kContinuous, 0, 1, 0, &first, 0, 0, &none, -1), 0u);
    ASSERT_EQ(api->OpenPBFile(), 0u);
    UInt8 stream[8], video[24], audio[8], place[56], ptm[56], effect1[68], effect2[68];
    pub_EntryId::EntryId entry{};
    EXPECT_EQ(api->MakePresentationInfo(stream, video, audio, place, nullptr, &entry, effect1, effect2),
              0xa0810001u);
    auto word = [](const UInt8* at) {
        UInt32 v = 0;
        std::memcpy(&v, at, 4);
        return v;
    };
    for (UInt32 k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        std::memset(place, 0xee, sizeof place);
        ASSERT_EQ(api->MakePresentationInfo(stream, video, audio, place, ptm, &entry, effect1, effect2), 0u);
        hdAvcIfo_Play::EpRecord ep{};
        hdAvcIfo_Play::PtmRecord times{};
        ASSERT_EQ(Front()->GetEPInfoCmd(&ep), 0u);
        ASSERT_EQ(Front()->GetPTMInfoCmd(&times), 0u);
        const UInt32 chapter = k < 5 ? 1 : 2;
        EXPECT_EQ(ep.resume.markId, k < 5 ? 0u : 1u) << "the first entry point is the first chapter's";
        EXPECT_EQ(entry.entryType, 0u);
        EXPECT_EQ(entry.groupId, 1u);
        EXPECT_EQ(entry.contentId, chapter);
        EXPECT_EQ(std::memcmp(stream + 2, "\x11\x10", 2), 0) << "the video PID";
        EXPECT_EQ(word(video), 3u) << "AVC";
        EXPECT_EQ(word(audio), 0u) << "AC-3";
        EXPECT_EQ(word(place), ep.epPosition);
        EXPECT_EQ(std::memcmp(place + 4, &entry, 12), 0) << "the entry id";
        EXPECT_EQ(std::memcmp(place + 16, reinterpret_cast<const UInt8*>(&ep) + 4, 32), 0) << "the resume record";
        EXPECT_EQ(place[51], k < 7 ? 1u : 0u) << "another entry point follows";
        EXPECT_EQ(place[52], 0xeeu) << "the place part's last four bytes are not written";
        EXPECT_EQ(word(ptm + 8), times.iPts);
        EXPECT_EQ(word(ptm + 12), 3003u);
        EXPECT_EQ(effect1[0] | effect2[0], 0u) << "a real title has no effects";
    }
    EXPECT_EQ(api->MakePresentationInfo(stream, video, audio, place, ptm, &entry, effect1, effect2), 0xa0810004u);
    ASSERT_EQ(api->ClosePBFile(), 0u);
    EXPECT_EQ(api->MakePresentationInfo(stream, video, audio, place, ptm, &entry, effect1, effect2), 0xa0100006u);
}

}  // namespace hdavc_rec_card_test
