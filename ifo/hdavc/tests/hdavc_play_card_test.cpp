// The index playback side of the database on a FAT card with recorded chapters: a thumbnail
// or face attribute opens its chapter's entry point, whose unit the read description gives
// once, from the chapter's own clip.
#include <gtest/gtest.h>

#include <cstring>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "flashbackup/backupmgr/tests/manager_on_flash.h"
#include "ifo/framework/ifo_framework.h"
#include "ifo/hdavc/DB/hdavc_clip_ext_data.h"
#include "ifo/hdavc/DB/hdavc_clpi.h"
#include "ifo/hdavc/DB/hdavc_clpi_maker_priv.h"
#include "ifo/hdavc/DB/hdavc_cpi.h"
#include "ifo/hdavc/DB/hdavc_db_tools.h"
#include "ifo/hdavc/DB/hdavc_index.h"
#include "ifo/hdavc/IF/hdavc_play.h"
#include "ifo/hdavc/hdavc_frontend.h"
#include "ifo/hdavc/hdavc_ifo_if.h"
#include "ifo/hdavc/hdavc_lib.h"
#include "ifo/hdavc/hdavc_sequence.h"
#include "mpr/dfs/tests/dfs_fixture.h"
#include "tools/avchd/avchd_recording.h"

namespace {

using pub_EntryId::EntryId;

constexpr UInt32 kPacket = 192;
constexpr UInt32 kStreamPackets = 400;

// Recording k: entry points a second apart from 10 s, unit n of 40 + 10 k + n packets, the
// I picture of each 3 packets long.
std::vector<avchd::EntryPoint> PointsOf(UInt32 k) {
    std::vector<avchd::EntryPoint> points;
    UInt32 spn = 0;
    for (UInt32 n = 0; n < 4; ++n) {
        points.push_back({900000 + n * 90000ULL, spn, 3});
        spn += 40 + 10 * k + n;
    }
    return points;
}

class HdavcPlayCard : public dfstest::CardTest {
protected:
    void SetUp() override {
        StartCard("hdavc-play", 32, 64);
        dfs = MountedClient();
        if (!InsList::HasInstanceList(hdavc::kInsListKind)) InsList::AddInstanceList(hdavc::kInsListKind);
        m_backup.Start({{16, 3}}, {{4, 3}});
        testing::internal::CaptureStdout();
        api.reset(new hdAvcIfo_If(nullptr, 2));
        ASSERT_EQ(api->Load(dfs, 1, 2), 0u);
    }
    void TearDown() override {
        api.reset();
        // The console's lines, and with them the failures' messages, only for a failing case.
        const std::string printed = testing::internal::GetCapturedStdout();
        if (HasFailure()) std::fputs(printed.c_str(), stdout);
        m_backup.Stop();
        CardTest::TearDown();
    }
    hdAvcIfo* Front() { return api->GetSequence()->GetLib()->GetHdAvcIfo(); }
    // Three recordings into the one title, written out; every packet's bytes 5 and 6 hold
    // its recording and number.
    void Record() {
        hdAvcIfo_DB& db = *Front()->GetDB();
        ASSERT_EQ(Front()->GetTools()->CreateBdmvDirs(), 0u);
        for (UInt32 k = 0; k < 3; ++k) {
            const char* what = "";
            UInt32 rc = avchd::RecordClip(
                db, 2, PointsOf(k),
                [k](hdAvcIfo_File& file, const char* name, UInt64* length) {
                    std::vector<UInt8> packets(kPacket * kStreamPackets, 0xff);
                    for (UInt32 p = 0; p < kStreamPackets; ++p) {
                        packets[p * kPacket + 4] = 0x47;
                        packets[p * kPacket + 5] = static_cast<UInt8>(k);
                        packets[p * kPacket + 6] = static_cast<UInt8>(p);
                    }
                    UInt32 r = file.Open(name, 2, 0);
                    if (r == 0) r = file.Write(packets.data(), static_cast<UInt32>(packets.size()));
                    UInt32 closed = file.Close();
                    *length = packets.size();
                    return r != 0 ? r : closed;
                },
                false, clips[k], &what);
            ASSERT_EQ(rc, 0u) << what;
        }
        // The second recording saw two faces, at 1.5 s and 2.5 s (45 kHz): its clip made again
        // with a face table of the recorder's form.
        ASSERT_EQ(db.ReleaseClipInfo(1), 0u);
        ClpiParam param = hdAvcIfo_Clpi::RecordingParam(2);
        param.makerPrivate[0] = 8;
        param.makerPrivate[19] = 0x0a;
        ASSERT_EQ(db.CreateClipInfo(1, clips[1], &param), 0u);
        hdAvcIfo_Clpi& second = *db.GetClipInfo(1);
        ASSERT_EQ(avchd::FillClip(second, PointsOf(1), kStreamPackets), 0u);
        const UInt8 engine[16] = {1};
        const FaceEntryBasic faces[] = {{0, 450000 + 67500}, {0, 450000 + 112500}};
        const FaceEntryOptional areas[] = {{67500, 100, 80, 240, 240, 90, {}, 0, 1},
                                           {112500, 300, 60, 200, 190, 80, {}, 0, 2}};
        ASSERT_EQ(second.GetExtData()->GetMakerPriv()->AddFaceEntries(2, 45000, engine, faces, areas), 0u);
        second.GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
        ASSERT_EQ(api->ChkAndUpdateFlash(), 0u);
    }
    // Bytes 5 and 6 of the described unit's first packet, read through the description's
    // open stream file; the file is the one the description names.
    std::pair<UInt32, UInt32> PacketAt(const hdAvcIfo_ReadInfo& info) {
        const std::string path = std::string(Front()->GetFile()->GetStreamPath()) + "\\" +
                                 std::string(info.fileName, strnlen(info.fileName, sizeof info.fileName));
        const std::string bytes = dfstest::ReadCardFile(dfs, path.c_str());
        UInt8 packet[kPacket] = {};
        UInt64 position = 0;
        UInt32 done = 0;
        EXPECT_NE(info.fileHandle, 0u);
        EXPECT_EQ(dfs->Seek(info.fileHandle, dfs_Global::SEEK_FROM_START, info.epAddress[0], &position), 0u);
        EXPECT_EQ(dfs->Read(info.fileHandle, packet, kPacket, &done), 0u);
        if (done != kPacket || bytes.size() < info.epAddress[0] + kPacket) {
            ADD_FAILURE() << path << " holds " << bytes.size() << " bytes, " << done << " read";
            return {~0u, ~0u};
        }
        EXPECT_EQ(bytes.substr(info.epAddress[0], kPacket), std::string(reinterpret_cast<char*>(packet), kPacket));
        return {packet[5], packet[6]};
    }

    dfs_If* dfs = nullptr;
    std::unique_ptr<hdAvcIfo_If> api;
    char clips[3][6] = {};

private:
    backuptest::ManagerOnFlash m_backup;
};

// A thumbnail of chapter c at a time offset gives one unit: the chapter's own clip, the
// last entry point at or before the offset (the chapter's last when the offset passes its
// end), its whole unit and, within it, the I picture's part; no second unit follows.
TEST_F(HdavcPlayCard, AThumbnailGivesTheEntryPointOfItsChapterAtItsTime) {
    ASSERT_NO_FATAL_FAILURE(Record());
    struct Case {
        UInt32 chapter;
        UInt64 offset;  // 90 kHz
        UInt32 ep;
    };
    const Case cases[] = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {2, 90000, 1}, {2, 90000 * 2 + 45000, 2},
                          {3, 90000 * 3 - 200, 2}, {3, 90000 * 3, 3}, {1, 90000 * 60, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE("chapter " + std::to_string(c.chapter) + " offset " + std::to_string(c.offset));
        const UInt32 k = c.chapter - 1;
        const std::vector<avchd::EntryPoint> points = PointsOf(k);
        const EntryId entry{0, 1, c.chapter};
        ASSERT_EQ(api->SetThumbnailPBAttribute(&entry, c.offset), 0u);
        ASSERT_EQ(api->OpenPBFile(), 0u);
        hdAvcIfo_ReadInfo info{};
        ASSERT_EQ(api->GetReadInfo(&info), 0u);
        EXPECT_EQ(std::string(info.fileName, 9), std::string(clips[k], 5) + ".MTS");
        EXPECT_EQ(std::string(info.dirName, 6), "STREAM");
        EXPECT_EQ(info.epAddress[0], points[c.ep].spn * kPacket);
        EXPECT_EQ(info.epAddress[1], 0u);
        const UInt32 next = c.ep + 1 < points.size() ? points[c.ep + 1].spn : kStreamPackets;
        EXPECT_EQ(info.sizeOfFullFrame, (next - points[c.ep].spn) * kPacket);
        UInt32 iEndBytes = 0;
        ASSERT_EQ(hdAvcIfo_CPI::GetIEndMaxBytes(hdAvcIfo_CPI::GetIEndOffset(3 * kPacket), &iEndBytes), 0u);
        EXPECT_EQ(info.sizeOfOnlyI, std::min(iEndBytes, info.sizeOfFullFrame));
        EXPECT_GE(info.sizeOfOnlyI, 3 * kPacket);
        EXPECT_EQ(info.videoPid, 0x1011);
        EXPECT_EQ(info.audioPid, 0x1100);
        EXPECT_EQ(info.pmtPid, 0x0100);
        UInt32 video = ~0u, frame = 0;
        std::memcpy(&video, info.video, 4);
        std::memcpy(&frame, info.ptm + 12, 4);
        EXPECT_EQ(video, 3u) << "AVC";
        EXPECT_EQ(frame, 3003u);
        EXPECT_EQ(info.ep[51], 0) << "no next entry point";
        EXPECT_EQ(PacketAt(info), std::make_pair(k, points[c.ep].spn)) << "the unit's first packet on the card";
        EXPECT_EQ(api->GetReadInfo(&info), hdavc::kNoEntry);
        ASSERT_EQ(api->ClosePBFile(), 0u);
        EXPECT_EQ(api->GetReadInfo(&info), hdavc::kNotPossible) << "closed";
    }
}

// A chapter or title the set does not hold fails the open with the database's code and
// leaves nothing to read, as does any while a recording is open; the next attribute of a
// held chapter opens again, and the unload closes its stream file.
TEST_F(HdavcPlayCard, AThumbnailOfAMissingChapterFailsTheOpen) {
    ASSERT_NO_FATAL_FAILURE(Record());
    // A title the medium does not hold, or chapter 0, is refused with the attribute; a chapter
    // past its title's last at the open.
    const struct {
        EntryId entry;
        UInt32 set;
    } missing[] = {{{0, 1, 4}, 0u}, {{0, 2, 1}, 0xa0810001u}, {{0, 1, 0}, 0xa0810001u}};
    hdAvcIfo_ReadInfo info{};
    for (const auto& m : missing) {
        const EntryId& entry = m.entry;
        SCOPED_TRACE("title " + std::to_string(entry.groupId) + " chapter " + std::to_string(entry.contentId));
        ASSERT_EQ(api->SetThumbnailPBAttribute(&entry, 0), m.set);
        EXPECT_NE(api->OpenPBFile(), 0u);
        EXPECT_EQ(api->GetReadInfo(&info), hdavc::kNotPossible);
    }
    const EntryId held{0, 1, 3};
    // Not while a recording is open: its playlist is the one in the work slot.
    UInt32 recording = 0;
    ASSERT_EQ(api->OpenRecFile(0, &recording), 0u);
    ASSERT_EQ(api->SetThumbnailPBAttribute(&held, 0), 0u);
    EXPECT_EQ(api->OpenPBFile(), hdavc::kNotPossible);
    EXPECT_EQ(api->GetReadInfo(&info), hdavc::kNotPossible);
    ASSERT_EQ(api->CloseRecFile(1, 1), 0u);
    ASSERT_EQ(api->SetThumbnailPBAttribute(&held, 0), 0u);
    ASSERT_EQ(api->OpenPBFile(), 0u);
    ASSERT_EQ(api->GetReadInfo(&info), 0u);
    EXPECT_EQ(std::string(info.fileName, 5), std::string(clips[2], 5));
    // The unload closes the playback file left open: the medium unmounts clean.
    EXPECT_EQ(api->Unload(0), 0u);
    UInt8 byte = 0;
    UInt32 done = 0;
    EXPECT_NE(dfs->Read(info.fileHandle, &byte, 1, &done), 0u) << "the handle is closed";
}

// A face attribute opens the entry point at or before that face's time in its chapter; a
// face the chapter does not have fails the open.
TEST_F(HdavcPlayCard, AFaceGivesTheEntryPointAtTheFace) {
    ASSERT_NO_FATAL_FAILURE(Record());
    const std::vector<avchd::EntryPoint> points = PointsOf(1);
    const EntryId entry{0, 1, 2};
    hdAvcIfo_ReadInfo info{};
    for (UInt32 face : {1u, 2u}) {
        SCOPED_TRACE("face " + std::to_string(face));
        ASSERT_EQ(api->SetFacePBAttribute(&entry, face), 0u);
        ASSERT_EQ(api->OpenPBFile(), 0u);
        ASSERT_EQ(api->GetReadInfo(&info), 0u);
        EXPECT_EQ(std::string(info.fileName, 5), std::string(clips[1], 5));
        EXPECT_EQ(info.epAddress[0], points[face].spn * kPacket);
        EXPECT_EQ(PacketAt(info), std::make_pair(1u, points[face].spn));
        EXPECT_EQ(api->GetReadInfo(&info), hdavc::kNoEntry);
        ASSERT_EQ(api->ClosePBFile(), 0u);
    }
    // The face itself: its time from the chapter's start (90 kHz, two words, the high one
    // first; this table form keeps no offset of its own, so 2.5 s from the chapter's start),
    // y, x, height and width (16-bit), score.
    UInt8 record[20] = {};
    ASSERT_EQ(api->GetDetectedFaceInfo(&entry, 2, record), 0u);
    UInt32 offset[2] = {9, 9};
    UInt16 box[4] = {};
    UInt32 score = 0;
    std::memcpy(offset, record, 8);
    std::memcpy(box, record + 8, 8);
    std::memcpy(&score, record + 16, 4);
    EXPECT_EQ(offset[0], 0u);
    EXPECT_EQ(offset[1], 225000u);
    EXPECT_EQ(box[0], 60) << "y";
    EXPECT_EQ(box[1], 300) << "x";
    EXPECT_EQ(box[2], 190) << "height";
    EXPECT_EQ(box[3], 200) << "width";
    EXPECT_EQ(score, 80u);
    for (const auto& [chapter, face] : {std::pair<UInt32, UInt32>{2, 3}, {1, 1}}) {
        SCOPED_TRACE("chapter " + std::to_string(chapter) + " face " + std::to_string(face));
        const EntryId other{0, 1, chapter};
        ASSERT_EQ(api->SetFacePBAttribute(&other, face), 0u);
        EXPECT_NE(api->OpenPBFile(), 0u);
        EXPECT_EQ(api->GetReadInfo(&info), hdavc::kNotPossible);
        EXPECT_NE(api->GetDetectedFaceInfo(&other, face, record), 0u);
    }
}

// A face attribute's start as the playback object finds it: the play item holding the face
// and the entry point at or before its time; a third face the chapter has not seen.
TEST_F(HdavcPlayCard, AFacesStartIsTheEntryPointAtTheFaceInItsItem) {
    ASSERT_NO_FATAL_FAILURE(Record());
    hdAvcIfo_Play& play = *Front()->GetPlayOperations();
    const EntryId entry{0, 1, 2};
    for (UInt32 face : {1u, 2u, 3u}) {
        SCOPED_TRACE("face " + std::to_string(face));
        ASSERT_EQ(api->SetFacePBAttribute(&entry, face), 0u);
        hdAvcIfo_ResumeInfo r{};
        ASSERT_EQ(play.GetResumeInfo(&r), 0u);
        char name[6] = {};
        UInt8 type = 0;
        ASSERT_EQ(Front()->GetDB()->GetIndex()->GetExtData()->GetTable()->GetTitleEntry(r.playListId, name, &type), 0u);
        ASSERT_EQ(play.LoadPlayListForPlay(name), 0u);
        const UInt32 rc = play.SeekResumePosition();
        if (face == 3) {
            EXPECT_EQ(rc, 0xa0510002u);
            continue;
        }
        ASSERT_EQ(rc, 0u);
        ASSERT_EQ(play.GetResumeInfo(&r), 0u);
        EXPECT_EQ(r.playItemId, 1u) << "the second recording's item";
        EXPECT_EQ(r.epIndex, static_cast<Int32>(face));
        EXPECT_EQ(r.ptsEpStart, static_cast<UInt32>(PointsOf(1)[face].pts / 2) & ~0xffu) << "as the map keeps it";
    }
}

// A chapter's picture size is its title's: the recordings' titles are 1440 x 1080; a chapter
// the set does not hold has none.
TEST_F(HdavcPlayCard, AChaptersPictureSizeIsItsTitles) {
    ASSERT_NO_FATAL_FAILURE(Record());
    for (UInt32 chapter = 1; chapter <= 3; ++chapter) {
        const EntryId entry{0, 1, chapter};
        UInt16 width = 0, height = 0;
        ASSERT_EQ(api->GetChapterVideoResolution(&entry, &width, &height), 0u) << chapter;
        EXPECT_EQ(width, 1440);
        EXPECT_EQ(height, 1080);
    }
    const EntryId missing{0, 2, 1};
    UInt16 width = 7, height = 7;
    EXPECT_NE(api->GetChapterVideoResolution(&missing, &width, &height), 0u);
    EXPECT_EQ(width, 7) << "untouched";
}

}  // namespace
