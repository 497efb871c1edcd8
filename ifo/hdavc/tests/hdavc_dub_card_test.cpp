// The dubbing session on two FAT media through the front end: the source card in the VX slot
// with recorded chapters, the destination a hard disk (a FAT image in the SD slot; each kind
// of medium has a journal of its own in the backup store). The destination opened and
// closed in its states, its build-disable bits and chapter count, stream files copied onto
// it with their padding packets nulled (fsck.fat accepts the card afterwards), and the break
// point of an interrupted copy. Each case runs alone: it starts a machine with two card
// slots and the backup store.
#include "ifo/hdavc/tests/hdavc_dub_card_fixture.h"

#include <algorithm>

#include "flashbackup/backuplib/backup_lib.h"
#include "ifo/hdavc/CMN/hdavc_backup.h"
#include "ifo/hdavc/CMN/hdavc_param.h"
#include "ifo/hdavc/DB/hdavc_clip_ext_data.h"
#include "ifo/hdavc/DB/hdavc_clpi.h"
#include "ifo/hdavc/DB/hdavc_clpi_maker_priv.h"
#include "ifo/hdavc/DB/hdavc_dub_db.h"
#include "ifo/hdavc/DB/hdavc_index.h"
#include "ifo/hdavc/DB/hdavc_index_maker_priv.h"
#include "mpr/filter/copy/dub_progress.h"

namespace hdavc_dub_card_test {

// Idle, loaded, building and back: what each state takes and what it refuses.
TEST_F(HdavcDubCard, TheSessionGoesIdleLoadedBuildingAndBackAndRefusesTheOtherSteps) {
    Load();
    Record(2);
    hdAvcIfo* front = Front();
    hdAvcIfo_Dubbing& dubbing = Dubbing();
    char path[64] = {};
    UInt32 count = 9;
    EXPECT_EQ(front->UnloadSecondaryMediaCmd(1, 0), 0u) << "nothing to discard";
    EXPECT_EQ(front->UnloadSecondaryMediaCmd(0, 0), kDubWrongState);
    EXPECT_EQ(front->BeginBuildAvchdCmd(), kDubWrongState);
    EXPECT_EQ(front->EndBuildAvchdCmd(1), kDubWrongState);
    EXPECT_EQ(front->GetChapterCntCmd(hdAvcIfo::ChapterCountOf::kDubbing, 0, 0xffff, &count), kDubWrongState);
    EXPECT_EQ(front->GetStreamFullPathStrCmd(1, 7, path, sizeof path), kDubWrongState);
    EXPECT_EQ(front->LoadSecondaryMediaCmd(nullptr, 2), kDubBadArgument);
    EXPECT_EQ(dubbing.GetState(), hdAvcIfo_Dubbing::kIdle);

    hdAvcIfo_Log::m_logCnt = 0;
    ASSERT_EQ(front->LoadSecondaryMediaCmd(second.get(), kHardDisk), 0u);
    EXPECT_FALSE(LoggedError(0, 0xa0610001)) << "the destination's journal is read through its own file object";
    EXPECT_EQ(dubbing.GetState(), hdAvcIfo_Dubbing::kLoaded);
    ASSERT_NE(dubbing.GetDestinationFile(), nullptr);
    EXPECT_NE(dubbing.GetDestinationFile(), front->GetFile()) << "the destination has its own file object";
    EXPECT_EQ(dubbing.GetStreamAlignmentUnit(), 512u);
    EXPECT_EQ(front->LoadSecondaryMediaCmd(dfs, 2), kDubWrongState) << "one destination at a time";
    EXPECT_EQ(dubbing.GetDestinationFile()->GetDfs(), second.get()) << "the first destination stays";
    // The source still answers after its set was let go for the destination.
    UInt32 titles = 0;
    EXPECT_EQ(api->GetTitleCnt(&titles, 0), 0u);
    EXPECT_EQ(titles, 2u);
    EXPECT_EQ(front->GetChapterCntCmd(hdAvcIfo::ChapterCountOf::kDubbing, 0, 0xffff, &count), 0u);
    EXPECT_EQ(count, 0u) << "an empty destination";
    EXPECT_EQ(front->GetStreamFullPathStrCmd(1, 7, path, sizeof path), kDubWrongState) << "only while building";

    ASSERT_EQ(front->BeginBuildAvchdCmd(), 0u);
    EXPECT_TRUE(dubbing.IsBuilding());
    EXPECT_EQ(front->BeginBuildAvchdCmd(), kDubWrongState);
    EXPECT_EQ(front->GetChapterCntCmd(hdAvcIfo::ChapterCountOf::kDubbing, 0, 0xffff, &count), kDubWrongState);
    ASSERT_EQ(front->GetStreamFullPathStrCmd(1, 7, path, sizeof path), 0u);
    EXPECT_STREQ(path, (std::string(dubbing.GetDestinationFile()->GetStreamPath()) + "\\00007.MTS").c_str());
    ASSERT_EQ(front->GetStreamFullPathStrCmd(0, 99999, path, sizeof path), 0u);
    EXPECT_STREQ(path, (std::string(front->GetFile()->GetStreamPath()) + "\\99999.MTS").c_str());
    EXPECT_EQ(front->GetStreamFullPathStrCmd(1, 100000, path, sizeof path), kDubBadArgument);
    EXPECT_EQ(front->GetStreamFullPathStrCmd(1, 7, nullptr, 0), kDubBadArgument);
    EXPECT_EQ(front->GetStreamFullPathStrCmd(1, 7, path, 8), kDubBadArgument) << "a path longer than its buffer";
    EXPECT_EQ(front->UnloadSecondaryMediaCmd(0, 0), kDubWrongState) << "a build is open";
    EXPECT_EQ(front->EndBuildAvchdCmd(1), 0u) << "a cancelled build";
    EXPECT_EQ(dubbing.GetState(), hdAvcIfo_Dubbing::kLoaded);
    ASSERT_EQ(front->BeginBuildAvchdCmd(), 0u);
    EXPECT_EQ(front->EndBuildAvchdCmd(0), 0u) << "the destination flushed";
    EXPECT_EQ(dubbing.GetState(), hdAvcIfo_Dubbing::kLoaded);

    ASSERT_EQ(front->UnloadSecondaryMediaCmd(0, 0), 0u);
    EXPECT_EQ(dubbing.GetState(), hdAvcIfo_Dubbing::kIdle);
    EXPECT_EQ(dubbing.GetDestinationFile(), nullptr);
    EXPECT_EQ(api->GetTitleCnt(&titles, 0), 0u);
    EXPECT_EQ(titles, 2u) << "the source is back";
    // Every mode closes the session, whatever the kind of the destination (the hard disk, the
    // internal memory, a DVD; a second card is none the camera has beside its own).
    struct Close {
        UInt32 mode, kind;
    };
    for (const Close& c : {Close{0, kHardDisk}, Close{1, 3}, Close{2, 0}}) {
        ASSERT_EQ(front->LoadSecondaryMediaCmd(second.get(), c.kind), 0u) << c.mode;
        EXPECT_EQ(dubbing.GetSecondaryDeviceType(), c.kind);
        EXPECT_EQ(front->UnloadSecondaryMediaCmd(c.mode, 1), 0u) << c.mode;
        EXPECT_EQ(dubbing.GetState(), hdAvcIfo_Dubbing::kIdle) << c.mode;
    }
    EXPECT_EQ(FsckSecond(), "");
}

// The destination's chapters come from its own index: a medium holding the two recordings.
TEST_F(HdavcDubCard, TheChapterCountIsTheDestinationIndexs) {
    Load();
    Record(2);
    hdAvcIfo* front = Front();
    ASSERT_EQ(front->LoadSecondaryMediaCmd(dfs, 2), 0u) << "the recorded card as the destination";
    struct Case {
        UInt32 category, title, rc, count;
    };
    for (const Case& c : {Case{0, 0xffff, 0, 2}, Case{0, 1, 0, 1}, Case{0, 2, 0, 1}, Case{0, 3, 0, 0},
                          Case{1, 0xffff, kDubBadArgument, 0}}) {
        UInt32 count = 9;
        EXPECT_EQ(front->GetChapterCntCmd(hdAvcIfo::ChapterCountOf::kDubbing, c.category, c.title, &count), c.rc)
            << c.category << "/" << c.title;
        EXPECT_EQ(count, c.count) << c.category << "/" << c.title;
    }
    EXPECT_EQ(front->UnloadSecondaryMediaCmd(1, 0), 0u);
}

// The dubbing database's objects are made over the destination's file and version objects: a
// session that ends, or a library that goes with a session open, takes them along, so that
// the next session reads and writes its playlist and clip through its own file object. The
// recorded card is the destination; its playlist and clip are held as the database tools and
// the restore hold them.
TEST_F(HdavcDubCard, AClosedSessionLeavesNoObjectOverTheDestinationItLetGo) {
    Load();
    Record(2);
    hdAvcIfo* front = Front();
    hdAvcIfo_DubDB& dub = *front->GetDubDB();
    char playList[6] = {}, clip[6] = {};
    auto hold = [&] {
        ASSERT_EQ(front->LoadSecondaryMediaCmd(dfs, 2), 0u);
        ASSERT_NE(dub.GetDummyIndex(), nullptr);
        hdAvcIfo_TableOfPLs& table = *dub.GetDummyIndex()->GetExtData()->GetTable();
        ASSERT_EQ(table.CountType1(), 2u);
        UInt8 type = 0;
        ASSERT_EQ(table.GetTitleEntry(table.IndexOfType1(1), playList, &type), 0u);
        ASSERT_EQ(dub.LoadDummyPlayList(0, playList), 0u);
        ASSERT_EQ(dub.GetDummyPlayList(0)->GetClipName(0, clip), 0u);
        ASSERT_EQ(dub.LoadDummyClipInfo(clip), 0u);
        ASSERT_EQ(dub.LoadDummyPlayList(1, playList), 0u);
        ASSERT_EQ(dub.CreateDummyMovieObject(), 0u);
    };
    for (UInt32 mode : {0u, 1u, 2u}) {
        hold();
        if (HasFatalFailure()) return;
        ASSERT_EQ(front->UnloadSecondaryMediaCmd(mode, 1), 0u) << mode;
        EXPECT_EQ(dub.IsDummyIndex(), 0u) << mode;
        EXPECT_EQ(dub.IsDummyPlayList(0), 0u) << mode;
        EXPECT_EQ(dub.IsDummyPlayList(1), 0u) << mode;
        EXPECT_EQ(dub.IsDummyClipInfo(), 0u) << mode;
        EXPECT_EQ(dub.HasDummyMovieObject(), 0u) << mode;
    }
    // The next session reads the same names afresh and writes them through its own objects.
    ASSERT_EQ(front->LoadSecondaryMediaCmd(dfs, 2), 0u);
    ASSERT_EQ(dub.LoadDummyPlayList(0, playList), 0u);
    ASSERT_EQ(dub.LoadDummyClipInfo(clip), 0u);
    dub.GetDummyPlayList(0)->GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    dub.GetDummyClipInfo()->GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    EXPECT_EQ(dub.FlushDummyPlayList(), 0u);
    EXPECT_EQ(dub.FlushDummyClipInfo(), 0u);
    // The movie object as a build writes it: the one held, else a new one.
    if (dub.HasDummyMovieObject() == 0) { ASSERT_EQ(dub.CreateDummyMovieObject(), 0u); }
    EXPECT_EQ(dub.RebuildDummyMovieObject(), 0u);
    EXPECT_EQ(dub.FlushDummyMovieObject(), 0u);
    dub.ReleaseDummyMovieObject();
    EXPECT_EQ(front->UnloadSecondaryMediaCmd(1, 0), 0u);
    UInt32 count = 0;
    ASSERT_EQ(front->LoadSecondaryMediaCmd(dfs, 2), 0u);
    EXPECT_EQ(front->GetChapterCntCmd(hdAvcIfo::ChapterCountOf::kDubbing, 0, 0xffff, &count), 0u);
    EXPECT_EQ(count, 2u) << "the rewritten files read back";
    // The library goes while the session and its objects are held.
    ASSERT_EQ(front->UnloadSecondaryMediaCmd(1, 0), 0u);
    hold();
    if (HasFatalFailure()) return;
    api.reset();
}

// 0x2 without a destination; a hard-disk destination uses 8.3 names, so a BACKUP directory there
// is in the way even when it is empty.
TEST_F(HdavcDubCard, TheBuildDisableBitsNameTheDestinationsObstacles) {
    Load();
    Record(1);
    hdAvcIfo* front = Front();
    UInt32 bits = 9;
    ASSERT_EQ(front->GetBuildDisableInfoCmd(&bits), 0u);
    EXPECT_EQ(bits, 0x2u);
    ASSERT_EQ(front->LoadSecondaryMediaCmd(second.get(), kHardDisk), 0u);
    ASSERT_EQ(front->GetBuildDisableInfoCmd(&bits), 0u);
    EXPECT_EQ(bits, 0u) << "an empty disk";
    ASSERT_EQ(front->UnloadSecondaryMediaCmd(1, 0), 0u);

    ASSERT_EQ(second->Mkpath(m_hardDisk.GetBackupPath()), 0u);
    ASSERT_EQ(front->LoadSecondaryMediaCmd(second.get(), kHardDisk), 0u);
    ASSERT_EQ(front->GetBuildDisableInfoCmd(&bits), 0u);
    EXPECT_EQ(bits, 0x8u) << "an empty BACKUP directory";
    ASSERT_EQ(front->UnloadSecondaryMediaCmd(1, 0), 0u);
    EXPECT_EQ(FsckSecond(), "");
}

// 2,000 packets (384,000 bytes) through a 300,000-byte buffer: chunks of 294,912 bytes; the
// first 3 and the last 500 packets (across the two chunks) keep only their PAT packets.
TEST_F(HdavcDubCard, TheStreamCopyNullsThePaddingPacketsAtBothEndsAndTheCardStaysSound) {
    Load();
    Record(1, 2000);
    hdAvcIfo* front = Front();
    ASSERT_EQ(front->LoadSecondaryMediaCmd(second.get(), kHardDisk), 0u);
    ASSERT_EQ(front->BeginBuildAvchdCmd(), 0u);
    std::vector<UInt8> buffer(300000);
    AvchdDubFileEntry entries[3] = {};
    entries[0] = {0, 2000, 0, 7, 3, 500, 0};
    entries[1] = {100, 50, 0, 8, 0, 0, 0};   // a range from packet 100, no padding
    entries[2] = {0, 0, 0, 9, 0, 0, 0};      // nothing: an empty file
    ASSERT_EQ(front->CopyStreamFilesCmd(buffer.data(), static_cast<UInt32>(buffer.size()), 3, entries), 0u);
    ASSERT_EQ(front->EndBuildAvchdCmd(0), 0u);
    const std::string source = dub_packets(2000);
    const std::string stream = m_hardDisk.GetStreamPath();
    const std::string seven = dfstest::ReadCardFile(second.get(), (stream + "\\00007.MTS").c_str());
    ASSERT_EQ(seven.size(), source.size());
    for (UInt32 n = 0; n < 2000; ++n) {
        const bool padded = n < 3 || n >= 1500;
        const std::string a = source.substr(192 * size_t{n}, 192), b = seven.substr(192 * size_t{n}, 192);
        if (!padded || dub_pid(source, n) == 0) {
            EXPECT_EQ(a, b) << "packet " << n << " is copied as it is";
        } else {
            EXPECT_EQ(dub_pid(seven, n), 0x1fff) << "packet " << n << " became a null packet";
            EXPECT_EQ(a.substr(0, 4), b.substr(0, 4)) << "packet " << n << " keeps its arrival header";
        }
    }
    EXPECT_EQ(dfstest::ReadCardFile(second.get(), (stream + "\\00008.MTS").c_str()), source.substr(192 * 100, 192 * 50));
    EXPECT_EQ(dfstest::ReadCardFile(second.get(), (stream + "\\00009.MTS").c_str()), "");
    EXPECT_EQ(dfstest::ReadCardFile(dfs, (std::string(front->GetFile()->GetStreamPath()) + "\\00000.MTS").c_str()),
              source)
        << "the source is untouched";
    EXPECT_EQ(front->UnloadSecondaryMediaCmd(1, 0), 0u);
    EXPECT_EQ(FsckSecond(), "");
}

// What the copy refuses: no destination, a buffer below one chunk, a cancel, a missing source
// file or a range past the source's end (the first failing entry stops the rest).
TEST_F(HdavcDubCard, TheStreamCopyRefusesWhatItCannotCopyAndStopsAtTheFirstFailure) {
    Load();
    Record(1);
    hdAvcIfo* front = Front();
    std::vector<UInt8> buffer(98304);
    AvchdDubFileEntry entry = {0, 400, 0, 7, 0, 0, 0};
    EXPECT_EQ(front->CopyStreamFilesCmd(buffer.data(), 98304, 1, &entry), kDubWrongState) << "no destination";
    ASSERT_EQ(front->LoadSecondaryMediaCmd(second.get(), kHardDisk), 0u);
    EXPECT_EQ(front->CopyStreamFilesCmd(buffer.data(), 98303, 1, &entry), kDubBadArgument);
    EXPECT_EQ(front->CopyStreamFilesCmd(nullptr, 98304, 1, &entry), kDubBadArgument);
    EXPECT_EQ(front->CopyStreamFilesCmd(nullptr, 0, 0, nullptr), 0u) << "nothing to copy makes the STREAM directory";
    const std::string stream = m_hardDisk.GetStreamPath();
    EXPECT_EQ(dfstest::ReadCardFile(second.get(), (stream + "\\00007.MTS").c_str()), "<missing>");
    UInt32 h = 0;
    EXPECT_EQ(second->Open((stream + "\\X").c_str(), 0x46, &h), 0u) << "the directory exists";
    second->Close(h, 0);
    Front()->SetCancelFlagCmd();
    EXPECT_EQ(front->CopyStreamFilesCmd(buffer.data(), 98304, 1, &entry), kDubCancelled);
    Front()->ClrCancelFlagCmd();
    AvchdDubFileEntry bad[2] = {{0, 401, 0, 7, 0, 0, 0}, {0, 10, 0, 8, 0, 0, 0}};
    EXPECT_NE(front->CopyStreamFilesCmd(buffer.data(), 98304, 2, bad), 0u) << "one packet past the source's end";
    EXPECT_EQ(dfstest::ReadCardFile(second.get(), (stream + "\\00008.MTS").c_str()), "<missing>");
    bad[0] = {0, 10, 3, 7, 0, 0, 0};
    EXPECT_NE(front->CopyStreamFilesCmd(buffer.data(), 98304, 1, bad), 0u) << "no stream file 00003";
    EXPECT_EQ(front->UnloadSecondaryMediaCmd(1, 0), 0u);
    EXPECT_EQ(FsckSecond(), "");
}

// A 4,000-packet clip with an entry point every 100 packets, 512-packet units on a hard disk and
// the margin of 4 entry points: the cut keeps whole entry points and ends on a unit.
TEST_F(HdavcDubCard, TheBreakPointCutsAtAnEntryPointAlignedToTheUnitAndKeepsTheMargins) {
    Load();
    Record(1, 4000, 100);
    hdAvcIfo* front = Front();
    hdAvcIfo_Dubbing& dubbing = Dubbing();
    UInt32 count = 9, padding = 9;
    EXPECT_EQ(front->GetDubbingBreakPointCmd("00000.MTS", 0, 1050, 4000, &count, &padding), kDubWrongState);
    ASSERT_EQ(front->LoadSecondaryMediaCmd(second.get(), kHardDisk), 0u);
    ASSERT_EQ(front->BeginBuildAvchdCmd(), 0u);
    struct Case {
        UInt32 start, copied, total, rc, count, padding, lastEp;
    };
    for (const Case& c : {
             // entry point 11 (1,100) after the one of the copied position, up to 1,536.
             Case{0, 1050, 4000, 0, 1536, 436, 11},
             // too little copied: the margin's entry point 4 (400), up to 512.
             Case{0, 100, 4000, 0, 512, 112, 4},
             // from inside entry point 10: it is not kept whole.
             Case{1050, 1000, 2950, 0, 2100 + 460 - 1050, 460, 10},
             // nothing copied yet: nothing to keep, and no break point.
             Case{0, 0, 4000, 0, 0, 0, 0},
             Case{0, 4000, 4000, kDubBadArgument, 9, 9, 0},
             Case{0, 100, 511, kDubTooEarly, 9, 9, 0},
             // the end only 6 entry points after the start.
             Case{2800, 100, 1200, kDubTooEarly, 9, 9, 0},
             // the copied position too near the end.
             Case{0, 3100, 4000, kDubTooEarly, 9, 9, 0},
         }) {
        count = 9;
        padding = 9;
        const UInt32 rc = front->GetDubbingBreakPointCmd("00000.MTS", c.start, c.copied, c.total, &count, &padding);
        EXPECT_EQ(rc, c.rc) << c.start << "+" << c.copied << "/" << c.total;
        EXPECT_EQ(count, c.count) << c.start << "+" << c.copied << "/" << c.total;
        EXPECT_EQ(padding, c.padding) << c.start << "+" << c.copied << "/" << c.total;
        EXPECT_EQ(dubbing.IsBreakPointValid(), rc == 0 && c.copied != 0) << c.start << "+" << c.copied;
        if (rc == 0 && c.copied != 0) {
            EXPECT_EQ(dubbing.GetLastEpIndex(), c.lastEp) << c.start << "+" << c.copied;
            EXPECT_EQ(dubbing.GetCopyBreakCount(), c.count);
        }
    }
    EXPECT_NE(front->GetDubbingBreakPointCmd("00005.MTS", 0, 100, 4000, &count, &padding), 0u) << "no such clip";
    EXPECT_FALSE(dubbing.IsBreakPointValid());
    EXPECT_EQ(front->EndBuildAvchdCmd(1), 0u);
    EXPECT_EQ(front->UnloadSecondaryMediaCmd(1, 0), 0u);
}

// The destination holds two recorded titles (00000 and 00001, 4,000 packets each); the copy
// of clip 00001 stopped after 1,536 packets at the break point after entry point 10: the clip
// keeps 11 entry points and 1,536 packets, its play item ends at entry point 10's PTS (10 s
// after the first), and the written files read as a disc again.
TEST_F(HdavcDubCard, TheEndOfAnInterruptedDubbingCutsTheLastClipAtItsBreakPoint) {
    Load(second.get());
    Record(2, 4000, 100);
    Load();
    Record(1, 4000, 100);
    hdAvcIfo* front = Front();
    UInt32 title = 9, marks = 9;
    UInt64 playListTime = 9, lastChapterTime = 9;
    EXPECT_EQ(front->GetUpdateDubbingEndInfoCmd("00001", "00001", &title, &marks, &playListTime, &lastChapterTime),
              kDubWrongState);
    ASSERT_EQ(front->LoadSecondaryMediaCmd(second.get(), kHardDisk), 0u);
    ASSERT_EQ(front->BeginBuildAvchdCmd(), 0u);
    EXPECT_EQ(front->GetUpdateDubbingEndInfoCmd("00001", "00001", &title, &marks, &playListTime, &lastChapterTime),
              0u) << "a whole copy: nothing to cut";
    EXPECT_EQ(title, 1u);
    EXPECT_EQ(marks, 1u);
    EXPECT_EQ(playListTime, 2u * 39 * 45000) << "the first to the last entry point";
    EXPECT_EQ(lastChapterTime, playListTime);
    UInt32 count = 0, padding = 0;
    ASSERT_EQ(front->GetDubbingBreakPointCmd("00000.MTS", 0, 1050, 4000, &count, &padding), 0u);
    ASSERT_EQ(count, 1536u);
    const std::string stream = std::string(m_hardDisk.GetStreamPath()) + "\\00001.MTS";
    ASSERT_EQ(PutFile(second.get(), stream.c_str(), dub_packets(4000).substr(0, 192 * 1536)), 0u);
    EXPECT_EQ(front->GetUpdateDubbingEndInfoCmd("00009", "00001", &title, &marks, &playListTime, &lastChapterTime),
              kDubInconsistent) << "no such playlist";
    EXPECT_EQ(front->GetUpdateDubbingEndInfoCmd("00001", "00000", &title, &marks, &playListTime, &lastChapterTime),
              kDubInconsistent) << "not a clip of the playlist";
    ASSERT_EQ(front->GetUpdateDubbingEndInfoCmd("00001", "00001", &title, &marks, &playListTime, &lastChapterTime),
              0u);
    EXPECT_EQ(title, 1u);
    EXPECT_EQ(marks, 1u);
    EXPECT_EQ(playListTime, 2u * 10 * 45000);
    EXPECT_EQ(lastChapterTime, playListTime);
    ASSERT_EQ(front->EndBuildAvchdCmd(0), 0u);
    ASSERT_EQ(front->UnloadSecondaryMediaCmd(1, 0), 0u);

    // The destination read as the camera's own medium.
    Load(second.get());
    hdAvcIfo_DB& db = *Front()->GetDB();
    ASSERT_EQ(db.LoadClipInfo(0, "00001"), 0u);
    EXPECT_EQ(db.GetClipInfo(0)->GetNumberOfSourcePackets(), 1536u);
    UInt32 coarse = 0, fine = 0;
    ASSERT_EQ(db.GetClipInfo(0)->GetEpCount(&coarse, &fine), 0u);
    EXPECT_EQ(fine, 11u);
    ASSERT_EQ(Front()->GetTools()->LoadPlayList(0, "00001"), 0u);
    UInt32 in = 0, out = 0;
    ASSERT_EQ(db.GetPlayList(0)->GetPlayItemTimes(0, &in, &out), 0u);
    EXPECT_EQ(out - in, 10u * 45000);
    std::string text;
    if (fsystest::run("command -v bd_info", nullptr) == 0) { EXPECT_NE(BdInfoSecond(&text), "") << text; }
    EXPECT_NE(text.find("HDMV titles         : 2"), std::string::npos) << text;
    EXPECT_EQ(FsckSecond(), "");
}

// Two recorded titles of the source dubbed whole onto the empty destination card: the build
// writes a playlist and a clip per title and lists the two stream ranges, the copy writes the
// streams, and the destination reads as a disc and as the camera's own medium.
TEST_F(HdavcDubCard, TwoTitlesDubbedOntoAnEmptyCardReadAsADisc) {
    Load();
    Record(2, 4000, 100);
    hdAvcIfo* front = Front();
    std::vector<UInt8> pool(1u << 20);
    ASSERT_EQ(api->CreateDubbingInfoList(pool.data(), static_cast<UInt32>(pool.size())), 0u);
    AvchdDubFileList* list = dynamic_cast<hdAvcIfo_CommonSequence*>(api->GetSequence())->GetDubFileList();
    ASSERT_NE(list, nullptr);
    const UInt16 contents[] = {1, 2};
    UInt32 built = 9, files = 9;
    EXPECT_EQ(front->ExecBuildAvchdCmd(2, contents, 0, nullptr, 0, nullptr, 100, &built, &files, list), kDubWrongState);
    ASSERT_EQ(front->LoadSecondaryMediaCmd(second.get(), kHardDisk), 0u);
    ASSERT_EQ(front->BeginBuildAvchdCmd(), 0u);
    // The metadata part of the dubbing's progress, estimated larger than the build's files
    // take: a finished build completes it, a refused one leaves it.
    DubProgress::SetTotalInfo(0, 8000, 3600000);
    DubProgress::ClearProgress();
    EXPECT_EQ(front->ExecBuildAvchdCmd(0, contents, 0, nullptr, 0, nullptr, 100, &built, &files, list), kDubBadArgument);
    EXPECT_EQ(DubProgress::GetOtherPercent(), 0u);
    ASSERT_EQ(front->ExecBuildAvchdCmd(2, contents, 0, nullptr, 0, nullptr, 100, &built, &files, list), 0u);
    EXPECT_EQ(DubProgress::GetOtherPercent(), 100u) << "the metadata part completed";
    DubProgress::Init();
    EXPECT_EQ(built, 2u);
    ASSERT_EQ(files, 2u);
    ASSERT_EQ(list->GetEntryCount(), 2u);
    std::vector<AvchdDubFileEntry> entries(2);
    for (UInt32 i = 0; i < 2; ++i) {
        ASSERT_NE(list->Get(i, &entries[i]), 0);
        EXPECT_EQ(entries[i].startSpn, 0u);
        EXPECT_EQ(entries[i].copyCount, 4000u) << "the whole clip";
        EXPECT_EQ(entries[i].orgFileNo, i);
        EXPECT_EQ(entries[i].dstFileNo, i);
        EXPECT_EQ(entries[i].lastPaddingCount, 0u) << "the copy ends at the clip's end";
        EXPECT_EQ(entries[i].mplsFileName, i);
    }
    std::vector<UInt8> buffer(300000);
    ASSERT_EQ(front->CopyStreamFilesCmd(buffer.data(), static_cast<UInt32>(buffer.size()), files, entries.data()), 0u);
    ASSERT_EQ(front->EndBuildAvchdCmd(0), 0u);
    ASSERT_EQ(front->UnloadSecondaryMediaCmd(0, 0), 0u);
    UInt32 titles = 0;
    EXPECT_EQ(api->GetTitleCnt(&titles, 0), 0u);
    EXPECT_EQ(titles, 2u) << "the source is back";

    Load(second.get());
    ASSERT_EQ(api->GetTitleCnt(&titles, 0), 0u);
    EXPECT_EQ(titles, 2u);
    hdAvcIfo_DB& db = *Front()->GetDB();
    for (const char* clip : {"00000", "00001"}) {
        ASSERT_EQ(db.LoadClipInfo(0, clip), 0u) << clip;
        EXPECT_EQ(db.GetClipInfo(0)->GetNumberOfSourcePackets(), 4000u) << clip;
        UInt32 coarse = 0, fine = 0;
        ASSERT_EQ(db.GetClipInfo(0)->GetEpCount(&coarse, &fine), 0u);
        EXPECT_EQ(fine, 40u) << clip;
    }
    const std::string stream = std::string(Front()->GetFile()->GetStreamPath()) + "\\00001.MTS";
    EXPECT_EQ(dfstest::ReadCardFile(second.get(), stream.c_str()), dub_packets(4000));
    std::string text;
    if (fsystest::run("command -v bd_info", nullptr) == 0) { EXPECT_NE(BdInfoSecond(&text), "") << text; }
    EXPECT_NE(text.find("HDMV titles         : 2"), std::string::npos) << text;
    EXPECT_EQ(FsckSecond(), "");
}

// One title of two recordings (4,000 packets, an entry point every 100) with a third chapter
// from entry point 15 of the first: chapters 2 and 3 go over together. The first destination
// clip starts at the 512-packet unit before entry point 15 (packet 1,024), its first 476
// packets padding; the second is the whole second clip; both chapters keep their marks.
TEST_F(HdavcDubCard, ChaptersFromInsideAClipStartAtTheUnitBeforeTheirEntryPointAndKeepTheirMarks) {
    Load();
    Record(2, 4000, 100, false);
    hdAvcIfo* front = Front();
    UInt32 in = 0, out = 0;
    ASSERT_EQ(front->GetDB()->GetPlayList(0)->GetPlayItemTimes(0, &in, &out), 0u);
    ASSERT_EQ(front->GetTools()->AddMark(0, 0, in + 15 * 45000), 0u);
    ASSERT_EQ(api->ChkAndUpdateFlash(), 0u);
    UInt32 chapters = 0;
    ASSERT_EQ(front->GetChapterCntCmd(hdAvcIfo::ChapterCountOf::kInfo, 0, 0xffff, &chapters), 0u);
    ASSERT_EQ(chapters, 3u);
    std::vector<UInt8> pool(1u << 20);
    ASSERT_EQ(api->CreateDubbingInfoList(pool.data(), static_cast<UInt32>(pool.size())), 0u);
    AvchdDubFileList* list = dynamic_cast<hdAvcIfo_CommonSequence*>(api->GetSequence())->GetDubFileList();
    ASSERT_EQ(front->LoadSecondaryMediaCmd(second.get(), kHardDisk), 0u);
    ASSERT_EQ(front->BeginBuildAvchdCmd(), 0u);
    const UInt16 contents[] = {2, 3};
    UInt32 built = 0, files = 0;
    ASSERT_EQ(front->ExecBuildAvchdCmd(2, contents, 0, nullptr, 0, nullptr, 100, &built, &files, list), 0u);
    EXPECT_EQ(built, 2u);
    ASSERT_EQ(files, 2u);
    std::vector<AvchdDubFileEntry> entries(2);
    ASSERT_NE(list->Get(0, &entries[0]), 0);
    ASSERT_NE(list->Get(1, &entries[1]), 0);
    EXPECT_EQ(entries[0].startSpn, 1024u);
    EXPECT_EQ(entries[0].copyCount, 4000u - 1024);
    EXPECT_EQ(entries[0].topPaddingCount, 1500u - 1024) << "up to the first entry point";
    EXPECT_EQ(entries[1].startSpn, 0u);
    EXPECT_EQ(entries[1].copyCount, 4000u);
    EXPECT_EQ(entries[1].orgFileNo, 1u);
    EXPECT_EQ(entries[1].topPaddingCount, 0u) << "a seamless continuation";
    std::vector<UInt8> buffer(98304 * 2);
    ASSERT_EQ(front->CopyStreamFilesCmd(buffer.data(), static_cast<UInt32>(buffer.size()), files, entries.data()), 0u);
    ASSERT_EQ(front->EndBuildAvchdCmd(0), 0u);
    ASSERT_EQ(front->UnloadSecondaryMediaCmd(0, 0), 0u);

    Load(second.get());
    UInt32 titles = 0;
    ASSERT_EQ(api->GetTitleCnt(&titles, 0), 0u);
    EXPECT_EQ(titles, 1u);
    ASSERT_EQ(Front()->GetChapterCntCmd(hdAvcIfo::ChapterCountOf::kInfo, 0, 0xffff, &chapters), 0u);
    EXPECT_EQ(chapters, 2u);
    hdAvcIfo_DB& db = *Front()->GetDB();
    ASSERT_EQ(db.LoadClipInfo(0, "00000"), 0u);
    EXPECT_EQ(db.GetClipInfo(0)->GetNumberOfSourcePackets(), 4000u - 1024);
    EntryPointInfo first{};
    ASSERT_EQ(db.GetClipInfo(0)->GetEntryPointInfo(0, &first), 0u);
    EXPECT_EQ(first.spn, 476u);
    EXPECT_EQ(first.pts, (in + 15 * 45000) & ~0xffu) << "the entry point map's precision";
    UInt32 coarse = 0, fine = 0;
    ASSERT_EQ(db.GetClipInfo(0)->GetEpCount(&coarse, &fine), 0u);
    EXPECT_EQ(fine, 25u);
    const std::string copied = dfstest::ReadCardFile(
        second.get(), (std::string(Front()->GetFile()->GetStreamPath()) + "\\00000.MTS").c_str());
    const std::string source = dub_packets(4000);
    ASSERT_EQ(copied.size(), size_t{2976} * 192);
    EXPECT_EQ(copied.substr(476 * 192), source.substr(1500 * 192)) << "from the entry point on, as it was";
    EXPECT_EQ(dub_pid(copied, 2), 0x1fffu) << "packet 1,026 of the source, in the padding";
    EXPECT_EQ(dub_pid(copied, 1030 - 1024), 0u) << "a PAT stays";
    std::string text;
    if (fsystest::run("command -v bd_info", nullptr) == 0) { EXPECT_NE(BdInfoSecond(&text, {"00000"}), "") << text; }
    EXPECT_NE(text.find("HDMV titles         : 1"), std::string::npos) << text;
    EXPECT_EQ(FsckSecond(), "");
}

// A chapter whose stream file is one packet short of its clip information is not dubbed: the
// build keeps the chapter before it (stop factor 0x40) and ends with 0xa0510028; a first
// chapter without its stream file leaves nothing to build (0x10).
TEST_F(HdavcDubCard, AChapterThatCannotBeDubbedEndsTheBuildWithTheChaptersBeforeIt) {
    Load();
    Record(2, 4000, 100, false);
    hdAvcIfo* front = Front();
    const std::string stream = std::string(front->GetFile()->GetStreamPath()) + "\\";
    ASSERT_EQ(PutFile(dfs, (stream + "00001.MTS").c_str(), dub_packets(3999)), 0u);
    std::vector<UInt8> pool(1u << 20);
    ASSERT_EQ(api->CreateDubbingInfoList(pool.data(), static_cast<UInt32>(pool.size())), 0u);
    AvchdDubFileList* list = dynamic_cast<hdAvcIfo_CommonSequence*>(api->GetSequence())->GetDubFileList();
    ASSERT_EQ(front->LoadSecondaryMediaCmd(second.get(), kHardDisk), 0u);
    ASSERT_EQ(front->BeginBuildAvchdCmd(), 0u);
    const UInt16 contents[] = {1, 2};
    UInt32 built = 9, files = 9;
    EXPECT_EQ(front->ExecBuildAvchdCmd(2, contents, 0, nullptr, 0, nullptr, 100, &built, &files, list), 0xa0510028u);
    EXPECT_EQ(built, 1u);
    ASSERT_EQ(files, 1u);
    EXPECT_EQ(Dubbing().GetStopFactor(), 0x40u);
    std::vector<AvchdDubFileEntry> entries(1);
    ASSERT_NE(list->Get(0, &entries[0]), 0);
    EXPECT_EQ(entries[0].orgFileNo, 0u);
    std::vector<UInt8> buffer(98304);
    ASSERT_EQ(front->CopyStreamFilesCmd(buffer.data(), static_cast<UInt32>(buffer.size()), files, entries.data()), 0u);
    ASSERT_EQ(front->EndBuildAvchdCmd(0), 0u);
    ASSERT_EQ(front->UnloadSecondaryMediaCmd(1, 0), 0u);

    ASSERT_EQ(front->GetFile()->ChdirWithChk(front->GetFile()->GetStreamPath()), 0u);
    ASSERT_EQ(front->GetFile()->Remove("00000.MTS"), 0u);
    ASSERT_EQ(api->CreateDubbingInfoList(pool.data(), static_cast<UInt32>(pool.size())), 0u);
    list = dynamic_cast<hdAvcIfo_CommonSequence*>(api->GetSequence())->GetDubFileList();
    ASSERT_EQ(front->LoadSecondaryMediaCmd(second.get(), kHardDisk), 0u);
    UInt32 chapters = 0;
    ASSERT_EQ(front->GetChapterCntCmd(hdAvcIfo::ChapterCountOf::kDubbing, 0, 0xffff, &chapters), 0u);
    EXPECT_EQ(chapters, 1u) << "the first build's chapter";
    ASSERT_EQ(front->BeginBuildAvchdCmd(), 0u);
    EXPECT_EQ(front->ExecBuildAvchdCmd(1, contents, 0, nullptr, 0, nullptr, 100, &built, &files, list), 0xa0510028u);
    EXPECT_EQ(built, 0u);
    EXPECT_EQ(files, 0u);
    EXPECT_EQ(Dubbing().GetStopFactor(), 0x10u);
    ASSERT_EQ(front->EndBuildAvchdCmd(0), 0u);
    ASSERT_EQ(front->UnloadSecondaryMediaCmd(1, 0), 0u);

    Load(second.get());
    UInt32 titles = 0;
    ASSERT_EQ(api->GetTitleCnt(&titles, 0), 0u);
    EXPECT_EQ(titles, 1u);
    std::string text;
    if (fsystest::run("command -v bd_info", nullptr) == 0) {
        EXPECT_NE(BdInfoSecond(&text, {"00000"}, {"00000"}), "") << text;
    }
    EXPECT_NE(text.find("HDMV titles         : 1"), std::string::npos) << text;
    EXPECT_EQ(FsckSecond(), "");
}

// A title whose playlist is missing from the source, or cannot be read, ends the build as a
// chapter that cannot be dubbed: its stop factor tells why, and the titles before it are on
// the destination with their index. (The source's latest title is in its journal, so the
// second of three is taken.)
TEST_F(HdavcDubCard, ATitleWhosePlaylistIsMissingOrIllegalEndsTheBuildWithTheTitlesBefore) {
    Load();
    Record(3, 4000, 100);
    hdAvcIfo* front = Front();
    const std::string source = std::string(front->GetFile()->GetPlayListPath()) + "\\00001.MPL";
    const std::string kept = dfstest::ReadCardFile(dfs, source.c_str());
    ASSERT_NE(kept, "<missing>");
    const struct {
        const char* what;
        std::string file;  // the second title's playlist as the build finds it; empty: none
        UInt32 stop;
    } cases[] = {{"missing", "", 0x1}, {"illegal", std::string(kept.size(), 'x'), 0x2}};
    for (const auto& c : cases) {
        ASSERT_EQ(front->GetFile()->ChdirWithChk(front->GetFile()->GetPlayListPath()), 0u) << c.what;
        if (c.file.empty()) ASSERT_EQ(front->GetFile()->Remove("00001.MPL"), 0u) << c.what;
        else ASSERT_EQ(PutFile(dfs, source.c_str(), c.file), 0u) << c.what;
        std::vector<UInt8> pool(1u << 20);
        ASSERT_EQ(api->CreateDubbingInfoList(pool.data(), static_cast<UInt32>(pool.size())), 0u);
        AvchdDubFileList* list = dynamic_cast<hdAvcIfo_CommonSequence*>(api->GetSequence())->GetDubFileList();
        ASSERT_EQ(front->LoadSecondaryMediaCmd(second.get(), kHardDisk), 0u) << c.what;
        ASSERT_EQ(front->BeginBuildAvchdCmd(), 0u);
        const UInt16 contents[] = {1, 2, 3};
        UInt32 built = 9, files = 9;
        EXPECT_EQ(front->ExecBuildAvchdCmd(3, contents, 0, nullptr, 0, nullptr, 100, &built, &files, list), 0xa0510028u)
            << c.what;
        EXPECT_EQ(built, 1u) << c.what;
        EXPECT_EQ(files, 1u) << c.what;
        EXPECT_EQ(Dubbing().GetStopFactor(), c.stop) << c.what;
        {
            // The destination's journal closes the build with its end record and index, so
            // that an interrupted stream copy is repaired, not the built database undone.
            hdAvcIfo_File& dst = *Dubbing().GetDestinationFile();
            std::vector<UInt8> ids;
            UInt8 id = 0;
            UInt32 length = 0;
            const UInt8* payload = nullptr;
            for (UInt32 r = dst.ReadPackBegin(&id, &length, &payload); r == 0;
                 r = dst.ReadPackNext(&id, &length, &payload))
                ids.push_back(id);
            dst.ReadPackEnd();
            const auto start = std::find(ids.rbegin(), ids.rend(), Backup::ID_EXEC_BUILD_AVCHD_START);
            ASSERT_NE(start, ids.rend()) << c.what;
            EXPECT_NE(std::find(ids.rbegin(), start, Backup::ID_EXEC_BUILD_AVCHD_END), start) << c.what;
        }
        ASSERT_EQ(front->EndBuildAvchdCmd(1), 0u);
        ASSERT_EQ(front->UnloadSecondaryMediaCmd(1, 0), 0u);
    }
    ASSERT_EQ(front->LoadSecondaryMediaCmd(second.get(), kHardDisk), 0u);
    UInt32 chapters = 0;
    ASSERT_EQ(front->GetChapterCntCmd(hdAvcIfo::ChapterCountOf::kDubbing, 0, 0xffff, &chapters), 0u);
    EXPECT_EQ(chapters, 2u) << "each build's first title, registered in the destination's index";
    ASSERT_EQ(front->UnloadSecondaryMediaCmd(1, 0), 0u);
}

// The faces the camera found in a recording go with its chapter onto the destination: the
// destination clip holds each face of the source clip's part as it was recorded.
TEST_F(HdavcDubCard, ADubbedClipKeepsTheFacesOfItsSpan) {
    Load();
    const hdAvcIfo_RecAttribute attribute{17, 0, 0, 2, 1, 0};
    ASSERT_EQ(api->SetRecAttribute(&attribute), 0u);
    ASSERT_EQ(api->MovieRecReady(), 0u);
    UInt32 handle = 0;
    ASSERT_EQ(api->OpenRecFile(0, &handle), 0u);
    const std::string bytes = dub_packets(100);
    UInt32 written = 0;
    ASSERT_EQ(dfs->Write(handle, bytes.data(), static_cast<UInt32>(bytes.size()), &written), 0u);
    const hdAvcIfo_EpRecord units[2] = {{45000, 90000, 45000, 50, 10}, {90000, 135000, 90000, 50, 10}};
    ASSERT_EQ(api->AddEPInfo(units, 2, 0, nullptr, nullptr, 0), 0u);
    // Offsets (90 kHz from the recording's start) of faces about 0.3, 0.8 and 1.2 s in.
    auto at = [](UInt32 t) { return 2ull * t - 93300; };
    const hdAvcIfo_FaceRecord found[] = {
        {at(60000), 10, 20, 30, 40, 500}, {at(80000), 11, 21, 31, 41, 600}, {at(100000), 12, 22, 32, 42, 700}};
    ASSERT_EQ(api->AddDetectedFaceInfo(3, "FACE ENGINE 2.0", found), 0u);
    ASSERT_EQ(api->CloseRecFile(1, 1), 0u);
    hdAvcIfo* front = Front();
    auto facesOf = [](hdAvcIfo_Clpi& clip) {
        std::vector<std::pair<FaceEntryBasic, FaceEntryOptional>> faces;
        const hdAvcIfo_ClpiMakerPriv& maker = *clip.GetExtData()->GetMakerPriv();
        for (UInt32 n = 0; n < maker.GetFaceCount(); ++n) {
            FaceEntryBasic basic{};
            FaceEntryOptional optional{};
            EXPECT_EQ(maker.GetFaceEntries(n, 1, &basic, &optional), 0u) << n;
            faces.push_back({basic, optional});
        }
        return faces;
    };
    ASSERT_EQ(front->GetDB()->LoadClipInfo(0, "00000"), 0u);
    const auto recorded = facesOf(*front->GetDB()->GetClipInfo(0));
    ASSERT_EQ(recorded.size(), 3u) << "the recording's clip holds its faces";

    std::vector<UInt8> pool(1u << 20);
    ASSERT_EQ(api->CreateDubbingInfoList(pool.data(), static_cast<UInt32>(pool.size())), 0u);
    AvchdDubFileList* list = dynamic_cast<hdAvcIfo_CommonSequence*>(api->GetSequence())->GetDubFileList();
    ASSERT_EQ(front->LoadSecondaryMediaCmd(second.get(), kHardDisk), 0u);
    ASSERT_EQ(front->BeginBuildAvchdCmd(), 0u);
    const UInt16 contents[] = {1};
    UInt32 built = 0, files = 0;
    ASSERT_EQ(front->ExecBuildAvchdCmd(1, contents, 0, nullptr, 0, nullptr, 100, &built, &files, list), 0u);
    EXPECT_EQ(built, 1u);
    ASSERT_EQ(front->EndBuildAvchdCmd(0), 0u);
    ASSERT_EQ(front->UnloadSecondaryMediaCmd(1, 0), 0u);

    Load(second.get());
    ASSERT_EQ(Front()->GetDB()->LoadClipInfo(0, "00000"), 0u);
    const auto dubbed = facesOf(*Front()->GetDB()->GetClipInfo(0));
    ASSERT_EQ(dubbed.size(), recorded.size());
    for (size_t n = 0; n < dubbed.size(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(dubbed[n].first.stcid, 0u);
        EXPECT_EQ(dubbed[n].first.pts, recorded[n].first.pts);
        EXPECT_EQ(dubbed[n].second.x, recorded[n].second.x);
        EXPECT_EQ(dubbed[n].second.width, recorded[n].second.width);
        EXPECT_EQ(dubbed[n].second.score, recorded[n].second.score);
    }
}

// A destination whose index already lists 3,999 clips takes no further play item: the build
// stops at the disc's clip limit and its stop factor says so.
TEST_F(HdavcDubCard, TheBuildStopsAtTheDestinationsClipLimitAndSaysWhy) {
    Load();
    Record(1, 400, 100);
    hdAvcIfo* front = Front();
    std::vector<UInt8> pool(1u << 20);
    ASSERT_EQ(api->CreateDubbingInfoList(pool.data(), static_cast<UInt32>(pool.size())), 0u);
    AvchdDubFileList* list = dynamic_cast<hdAvcIfo_CommonSequence*>(api->GetSequence())->GetDubFileList();
    ASSERT_EQ(front->LoadSecondaryMediaCmd(second.get(), kHardDisk), 0u);
    hdAvcIfo_Index& destination = *Dubbing().GetDubDB()->GetDummyIndex();
    for (UInt32 n = 0; n < 3999; ++n) {
        IndexClipRecord record{};
        char name[8] = {};
        std::snprintf(name, sizeof name, "%05u", 50000 + n);
        std::memcpy(record.name, name, 5);
        ASSERT_EQ(destination.UpdateClipEntry(-1, &record), 0u) << n;
    }
    ASSERT_EQ(front->BeginBuildAvchdCmd(), 0u);
    const UInt16 contents[] = {1};
    UInt32 built = 9, files = 9;
    EXPECT_EQ(front->ExecBuildAvchdCmd(1, contents, 0, nullptr, 0, nullptr, 100, &built, &files, list), 0xa0f2001cu);
    EXPECT_EQ(built, 0u);
    EXPECT_EQ(files, 0u);
    EXPECT_EQ(Dubbing().GetStopFactor(), 0x2000000u);
    ASSERT_EQ(front->EndBuildAvchdCmd(1), 0u);
    ASSERT_EQ(front->UnloadSecondaryMediaCmd(1, 0), 0u);
}

namespace {

// Adds a title of the table of playlists to the destination index: type 1 a real playlist,
// type 2 one of group `group` (1 virtual, 2 highlight) with resolution code `reso`.
UInt32 AddDestinationTitle(hdAvcIfo_Index& destination, UInt32 number, UInt8 type, UInt32 group, UInt8 reso,
                           UInt8 frameRate) {
    TitleRecord record{};
    char name[8] = {};
    std::snprintf(name, sizeof name, "%05u", number);
    std::memcpy(record.name, name, 5);
    record.type = type;
    record.number = 0xffff;
    hdAvcIfo_IndexExtData& ext = *destination.GetExtData();
    UInt32 at = 0;
    EXPECT_EQ(ext.AddTitlePlayList(&at, &record), 0u) << number;
    if (type == 2) {
        const IndexVideoAttr attr{0x1b, 4, reso, frameRate, 3};
        EXPECT_EQ(ext.GetMakerPriv()->SetVideoAttr(at, &attr), 0u);
        EXPECT_EQ(ext.GetMakerPriv()->SetPlaylistSummary(at, 0, 0, 0, 0, 0, group), 0u);
    }
    return at;
}

}  // namespace

TEST_F(HdavcDubCard, TheDestinationsHighlightAndVirtualTitlesAreFoundByTheirGroupAndAttributes) {
    Load();
    Record(1, 400, 100);
    hdAvcIfo* front = Front();
    EXPECT_EQ(Dubbing().FindHighlightTitle(1), 0xffff) << "no destination loaded";
    ASSERT_EQ(front->LoadSecondaryMediaCmd(second.get(), kHardDisk), 0u);
    hdAvcIfo_Config& config = *Dubbing().GetDestinationConfig();
    const UInt8 rate = static_cast<UInt8>(config.GetRecFrameRateDB());
    const UInt8 highlight = static_cast<UInt8>(config.GetHighlightPLVideoReso());
    const UInt8 virtualReso = static_cast<UInt8>(config.GetVirtualPLVideoReso());
    hdAvcIfo_Index& destination = *Dubbing().GetDubDB()->GetDummyIndex();
    EXPECT_EQ(Dubbing().FindHighlightTitle(1), 0xffff);
    EXPECT_EQ(Dubbing().FindVirtualTitle(1), 0xffff);
    // A group-1 title of another resolution is no virtual title of this destination.
    AddDestinationTitle(destination, 900, 2, 1, static_cast<UInt8>(virtualReso + 1), rate);
    const UInt32 virtualTitle = AddDestinationTitle(destination, 901, 2, 1, virtualReso, rate);
    const UInt32 highlightTitle = AddDestinationTitle(destination, 902, 2, 2, highlight, rate);
    const UInt32 second = AddDestinationTitle(destination, 903, 2, 2, highlight, rate);
    struct Case {
        bool highlightKind;
        UInt32 n;
        UInt32 title;
    } cases[] = {
        {true, 1, highlightTitle}, {true, 2, second}, {true, 3, 0xffff}, {true, 0, 0xffff},
        {false, 1, virtualTitle},  {false, 2, 0xffff}, {false, 0, 0xffff},
    };
    for (const Case& c : cases) {
        const UInt16 found = c.highlightKind ? Dubbing().FindHighlightTitle(c.n) : Dubbing().FindVirtualTitle(c.n);
        EXPECT_EQ(found, c.title) << (c.highlightKind ? "highlight " : "virtual ") << c.n;
    }
    ASSERT_EQ(front->UnloadSecondaryMediaCmd(1, 0), 0u);
}

// The plan keeps room for the highlight and virtual titles only where the destination has
// none: 998 real playlists and both titles leave room for one more playlist, and without
// them the same destination is at the disc's limit.
TEST_F(HdavcDubCard, TheTitleLimitCountsOnlyTheHighlightAndVirtualTitlesTheDestinationLacks) {
    for (bool both : {true, false}) {
        SCOPED_TRACE(both);
        Load();
        Record(1, 400, 100);
        hdAvcIfo* front = Front();
        ASSERT_EQ(front->LoadSecondaryMediaCmd(second.get(), kHardDisk), 0u);
        hdAvcIfo_Config& config = *Dubbing().GetDestinationConfig();
        const UInt8 rate = static_cast<UInt8>(config.GetRecFrameRateDB());
        hdAvcIfo_Index& destination = *Dubbing().GetDubDB()->GetDummyIndex();
        for (UInt32 n = 0; n < 998; ++n) AddDestinationTitle(destination, 10000 + n, 1, 0, 0, rate);
        if (both) {
            AddDestinationTitle(destination, 901, 2, 1, static_cast<UInt8>(config.GetVirtualPLVideoReso()), rate);
            AddDestinationTitle(destination, 902, 2, 2, static_cast<UInt8>(config.GetHighlightPLVideoReso()), rate);
        }
        const UInt16 contents[] = {1};
        const avchd_disc_limits limits = {1000, 100000, 0x100000000ULL};
        UInt32 built = 9, files = 0, factor = 9;
        UInt64 size = 0;
        hdAvcIfo_DubProgressInfo info{};
        const UInt32 rc = front->CheckBuildAvchdCmd(1, contents, 0, nullptr, 2048, 2048, &limits, &built, nullptr,
                                                    nullptr, &files, &size, &factor, &info);
        EXPECT_EQ(factor & 0x2000000u, both ? 0u : 0x2000000u) << std::hex << rc << " " << factor;
        EXPECT_EQ(built, both ? 1u : 0u) << std::hex << rc;
        ASSERT_EQ(front->UnloadSecondaryMediaCmd(1, 0), 0u);
        api.reset();
    }
}

// A chapter divided between two builds: the first ends at 20 s (the interrupt position), its
// clip up to the unit after entry point 20; the second resumes there, its clip from the unit
// before entry point 20, the chapter's mark made again at its start. Both parts on one card
// here: the second build joins the first's playlist (same attributes, no other maker's marks),
// one title of two play items of 20 and 19 s.
TEST_F(HdavcDubCard, AChapterDividedBetweenTwoBuildsEndsAndResumesAtItsPosition) {
    Load();
    Record(1, 4000, 100);
    hdAvcIfo* front = Front();
    UInt32 in = 0, out = 0;
    ASSERT_EQ(front->GetDB()->GetPlayList(0)->GetPlayItemTimes(0, &in, &out), 0u);
    const DubbingPosition position = {1, 0, in + 20 * 45000};
    const UInt16 contents[] = {1};
    std::vector<UInt8> pool(1u << 20);
    std::vector<UInt8> buffer(98304);
    struct Pass {
        UInt8 resume, interrupt;
        UInt32 built, startSpn, copyCount, top, last;
    };
    for (const Pass& pass : {Pass{0, 1, 0, 0, 2560, 0, 460}, Pass{1, 0, 1, 1536, 4000 - 1536, 2000 - 1536, 0}}) {
        ASSERT_EQ(api->CreateDubbingInfoList(pool.data(), static_cast<UInt32>(pool.size())), 0u);
        AvchdDubFileList* list = dynamic_cast<hdAvcIfo_CommonSequence*>(api->GetSequence())->GetDubFileList();
        ASSERT_EQ(front->LoadSecondaryMediaCmd(second.get(), kHardDisk), 0u);
        ASSERT_EQ(front->BeginBuildAvchdCmd(), 0u);
        DubbingPosition interrupt = position;
        UInt32 built = 9, files = 9;
        ASSERT_EQ(front->ExecBuildAvchdCmd(1, contents, pass.resume, &position, pass.interrupt, &interrupt, 100, &built,
                                           &files, list),
                  0u);
        EXPECT_EQ(built, pass.built);
        ASSERT_EQ(files, 1u);
        AvchdDubFileEntry entry{};
        ASSERT_NE(list->Get(0, &entry), 0);
        EXPECT_EQ(entry.startSpn, pass.startSpn);
        EXPECT_EQ(entry.copyCount, pass.copyCount);
        EXPECT_EQ(entry.topPaddingCount, pass.top);
        EXPECT_EQ(entry.lastPaddingCount, pass.last);
        ASSERT_EQ(front->CopyStreamFilesCmd(buffer.data(), static_cast<UInt32>(buffer.size()), 1, &entry), 0u);
        ASSERT_EQ(front->EndBuildAvchdCmd(0), 0u);
        ASSERT_EQ(front->UnloadSecondaryMediaCmd(1, 0), 0u);
    }
    // A position outside its play item is refused.
    ASSERT_EQ(front->LoadSecondaryMediaCmd(second.get(), kHardDisk), 0u);
    ASSERT_EQ(front->BeginBuildAvchdCmd(), 0u);
    const DubbingPosition outside = {1, 0, out + 1};
    UInt32 built = 0, files = 0;
    EXPECT_EQ(front->ExecBuildAvchdCmd(1, contents, 1, &outside, 0, nullptr, 100, &built, &files, nullptr),
              kDubBadArgument);
    ASSERT_EQ(front->EndBuildAvchdCmd(1), 0u);
    ASSERT_EQ(front->UnloadSecondaryMediaCmd(1, 0), 0u);

    Load(second.get());
    UInt32 titles = 0, chapters = 0;
    ASSERT_EQ(api->GetTitleCnt(&titles, 0), 0u);
    EXPECT_EQ(titles, 1u) << "the second part joined the first's title";
    EXPECT_NE(Front()->GetTools()->LoadPlayList(0, "00001"), 0u) << "and made no playlist of its own";
    ASSERT_EQ(Front()->GetChapterCntCmd(hdAvcIfo::ChapterCountOf::kInfo, 0, 0xffff, &chapters), 0u);
    EXPECT_EQ(chapters, 2u) << "the second part has its chapter mark";
    hdAvcIfo_DB& db = *Front()->GetDB();
    ASSERT_EQ(Front()->GetTools()->LoadPlayList(0, "00000"), 0u);
    for (UInt16 item : {0, 1}) {
        UInt32 a = 0, b = 0;
        ASSERT_EQ(db.GetPlayList(0)->GetPlayItemTimes(item, &a, &b), 0u) << item;
        EXPECT_EQ(b - a, item == 0 ? 20u * 45000 : 19u * 45000) << item;
    }
    std::string text;
    if (fsystest::run("command -v bd_info", nullptr) == 0) {
        EXPECT_NE(BdInfoSecond(&text, {"00000"}), "") << text;
    }
    EXPECT_NE(text.find("HDMV titles         : 1"), std::string::npos) << text;
    EXPECT_EQ(FsckSecond(), "");
}

// A build joins the destination's last title when its video attributes are the title's and the
// title holds no other maker's marks; otherwise it is a title of its own. Here the second build
// finds the first title's aspect ratio changed and makes a second title; the third joins that
// one, the last, not the first; the fourth finds another maker's mark on it and makes a third.
TEST_F(HdavcDubCard, ABuildJoinsTheLastTitleOfTheSameAttributesOnly) {
    Load();
    Record(2, 4000, 100);
    std::vector<UInt8> pool(1u << 20);
    std::vector<UInt8> buffer(98304);
    auto build = [&](UInt16 content) {
        hdAvcIfo* front = Front();
        ASSERT_EQ(api->CreateDubbingInfoList(pool.data(), static_cast<UInt32>(pool.size())), 0u);
        AvchdDubFileList* list = dynamic_cast<hdAvcIfo_CommonSequence*>(api->GetSequence())->GetDubFileList();
        ASSERT_EQ(front->LoadSecondaryMediaCmd(second.get(), kHardDisk), 0u);
        ASSERT_EQ(front->BeginBuildAvchdCmd(), 0u);
        UInt32 built = 0, files = 0;
        ASSERT_EQ(front->ExecBuildAvchdCmd(1, &content, 0, nullptr, 0, nullptr, 100, &built, &files, list), 0u)
            << content;
        EXPECT_EQ(built, 1u) << content;
        ASSERT_EQ(files, 1u) << content;
        AvchdDubFileEntry entry{};
        ASSERT_NE(list->Get(0, &entry), 0);
        ASSERT_EQ(front->CopyStreamFilesCmd(buffer.data(), static_cast<UInt32>(buffer.size()), 1, &entry), 0u);
        ASSERT_EQ(front->EndBuildAvchdCmd(0), 0u);
        ASSERT_EQ(front->UnloadSecondaryMediaCmd(1, 0), 0u);
    };
    ASSERT_NO_FATAL_FAILURE(build(1));

    Load(second.get());
    hdAvcIfo_Index& index = *Front()->GetDB()->GetIndex();
    IndexVideoAttr attr{};
    ASSERT_EQ(index.GetExtData()->GetMakerPriv()->GetVideoAttr(0, &attr), 0u);
    attr.aspectRatio = attr.aspectRatio == 3 ? 2 : 3;
    ASSERT_EQ(index.GetExtData()->GetMakerPriv()->SetVideoAttr(0, &attr), 0u);
    index.GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    ASSERT_EQ(Front()->GetDB()->FlushIndex(), 0u);
    ASSERT_EQ(api->ChkAndUpdateFlash(), 0u);
    Load();
    ASSERT_NO_FATAL_FAILURE(build(2));
    ASSERT_NO_FATAL_FAILURE(build(1));

    Load(second.get());
    UInt32 titles = 0, chapters = 0;
    ASSERT_EQ(api->GetTitleCnt(&titles, 0), 0u);
    EXPECT_EQ(titles, 2u);
    ASSERT_EQ(Front()->GetChapterCntCmd(hdAvcIfo::ChapterCountOf::kInfo, 0, 0xffff, &chapters), 0u);
    EXPECT_EQ(chapters, 3u);
    hdAvcIfo_DB* db = Front()->GetDB();
    for (const char* name : {"00000", "00001"}) {
        ASSERT_EQ(Front()->GetTools()->LoadPlayList(0, name), 0u) << name;
        EXPECT_EQ(db->GetPlayList(0)->GetPlayItemCount(), name[4] == '0' ? 1u : 2u) << name;
    }
    EXPECT_NE(Front()->GetTools()->LoadPlayList(0, "00002"), 0u) << "the third build made no playlist";

    // Another maker's mark on the last title: the fourth build makes a third title.
    ASSERT_EQ(Front()->GetTools()->LoadPlayList(0, "00001"), 0u);
    hdAvcIfo_PlayListMarkExt& marks = *db->GetPlayList(0)->GetExtData()->GetMarkExt();
    UInt16 maker = 0, model = 0;
    ASSERT_EQ(marks.GetMaker(1, &maker, &model), 0u);
    ASSERT_EQ(marks.SetMaker(1, static_cast<UInt16>(maker + 1), model), 0u);
    db->GetPlayList(0)->GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    ASSERT_EQ(db->FlushPlayList(0), 0u);
    ASSERT_EQ(api->ChkAndUpdateFlash(), 0u);
    Load();
    ASSERT_NO_FATAL_FAILURE(build(2));

    Load(second.get());
    db = Front()->GetDB();
    ASSERT_EQ(api->GetTitleCnt(&titles, 0), 0u);
    EXPECT_EQ(titles, 3u);
    ASSERT_EQ(Front()->GetTools()->LoadPlayList(0, "00002"), 0u);
    EXPECT_EQ(db->GetPlayList(0)->GetPlayItemCount(), 1u);
    std::string text;
    if (fsystest::run("command -v bd_info", nullptr) == 0) {
        EXPECT_NE(BdInfoSecond(&text, {"00000", "00001", "00002"}, {"00000", "00001", "00002", "00003"}), "")
            << text;
    }
    EXPECT_NE(text.find("HDMV titles         : 3"), std::string::npos) << text;
    EXPECT_EQ(FsckSecond(), "");
}

// A title of its own marks the destination's content flags by its frame rate: 50 Hz contents
// set the 50 Hz flag and clear the 60 Hz one, 60 Hz contents the other way round, 24p
// contents (23.976 and 24 frames) set the 24p flag; each keeps the flags it does not name,
// and another frame-rate code leaves them all. Every build has a frame rate the last title
// has not, so none joins it.
TEST_F(HdavcDubCard, ATitleMarksTheDestinationsContentFlagsByItsFrameRate) {
    Load();
    Record(1, 4000, 100);
    std::vector<UInt8> pool(1u << 20);
    std::vector<UInt8> buffer(98304);
    auto build = [&] {
        hdAvcIfo* front = Front();
        ASSERT_EQ(api->CreateDubbingInfoList(pool.data(), static_cast<UInt32>(pool.size())), 0u);
        AvchdDubFileList* list = dynamic_cast<hdAvcIfo_CommonSequence*>(api->GetSequence())->GetDubFileList();
        ASSERT_EQ(front->LoadSecondaryMediaCmd(second.get(), kHardDisk), 0u);
        ASSERT_EQ(front->BeginBuildAvchdCmd(), 0u);
        const UInt16 content = 1;
        UInt32 built = 0, files = 0;
        ASSERT_EQ(front->ExecBuildAvchdCmd(1, &content, 0, nullptr, 0, nullptr, 100, &built, &files, list), 0u);
        ASSERT_EQ(built, 1u);
        AvchdDubFileEntry entry{};
        ASSERT_NE(list->Get(0, &entry), 0);
        ASSERT_EQ(front->CopyStreamFilesCmd(buffer.data(), static_cast<UInt32>(buffer.size()), 1, &entry), 0u);
        ASSERT_EQ(front->EndBuildAvchdCmd(0), 0u);
        ASSERT_EQ(front->UnloadSecondaryMediaCmd(1, 0), 0u);
    };
    // The loaded medium's index: its title 0's frame rate, or its flags (60 Hz, 50 Hz, 24p).
    auto flush = [&] {
        hdAvcIfo_Index& index = *Front()->GetDB()->GetIndex();
        index.GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
        ASSERT_EQ(Front()->GetDB()->FlushIndex(), 0u);
        ASSERT_EQ(api->ChkAndUpdateFlash(), 0u);
    };
    auto frameRate = [&](UInt8 code) {
        hdAvcIfo_IndexMakerPriv& priv = *Front()->GetDB()->GetIndex()->GetExtData()->GetMakerPriv();
        IndexVideoAttr attr{};
        ASSERT_EQ(priv.GetVideoAttr(0, &attr), 0u);
        attr.frameRate = code;
        ASSERT_EQ(priv.SetVideoAttr(0, &attr), 0u);
        flush();
    };
    auto app = [&] { return Front()->GetDB()->GetIndex()->GetExtData()->GetUIAppInfo(); };
    auto flags = [&] {
        UInt8 f[3] = {9, 9, 9};
        EXPECT_EQ(app()->GetFlags(&f[0], &f[1], &f[2]), 0u);
        return std::string{static_cast<char>('0' + f[0]), static_cast<char>('0' + f[1]),
                           static_cast<char>('0' + f[2])};
    };
    ASSERT_NO_FATAL_FAILURE(frameRate(5));
    ASSERT_NO_FATAL_FAILURE(build());  // the destination's index, its first title of code 5

    struct Case {
        UInt8 code;
        const char* before;
        const char* after;
    };
    const Case cases[] = {{1, "100", "101"}, {2, "010", "011"}, {3, "101", "011"}, {6, "100", "010"},
                          {4, "011", "101"}, {7, "010", "100"}, {5, "011", "011"}, {1, "111", "111"}};
    for (const Case& c : cases) {
        Load(second.get());
        ASSERT_EQ(app()->SetFlags(c.before[0] - '0', c.before[1] - '0', c.before[2] - '0'), 0u);
        ASSERT_NO_FATAL_FAILURE(flush());
        Load();
        ASSERT_NO_FATAL_FAILURE(frameRate(c.code));
        ASSERT_NO_FATAL_FAILURE(build()) << int{c.code};
        Load(second.get());
        EXPECT_EQ(flags(), c.after) << "frame rate " << int{c.code} << " over " << c.before;
    }
    UInt32 titles = 0;
    ASSERT_EQ(api->GetTitleCnt(&titles, 0), 0u);
    EXPECT_EQ(titles, 1u + sizeof cases / sizeof cases[0]) << "a title each";
}

// Joining is tried for a build's first playlist only: of two titles dubbed after a first build,
// the first joins the destination's title and the second, of the same attributes, is a title of
// its own.
TEST_F(HdavcDubCard, OnlyTheFirstPlaylistOfABuildJoinsTheLastTitle) {
    Load();
    Record(2, 4000, 100);
    std::vector<UInt8> pool(1u << 20);
    std::vector<UInt8> buffer(98304 * 2);
    for (UInt32 count : {1u, 2u}) {
        hdAvcIfo* front = Front();
        ASSERT_EQ(api->CreateDubbingInfoList(pool.data(), static_cast<UInt32>(pool.size())), 0u);
        AvchdDubFileList* list = dynamic_cast<hdAvcIfo_CommonSequence*>(api->GetSequence())->GetDubFileList();
        ASSERT_EQ(front->LoadSecondaryMediaCmd(second.get(), kHardDisk), 0u);
        ASSERT_EQ(front->BeginBuildAvchdCmd(), 0u);
        const UInt16 contents[] = {1, 2};
        UInt32 built = 0, files = 0;
        ASSERT_EQ(front->ExecBuildAvchdCmd(count, contents, 0, nullptr, 0, nullptr, 100, &built, &files, list), 0u);
        EXPECT_EQ(built, count);
        ASSERT_EQ(files, count);
        std::vector<AvchdDubFileEntry> entries(count);
        for (UInt32 i = 0; i < count; ++i) ASSERT_NE(list->Get(i, &entries[i]), 0);
        if (count == 2) {
            EXPECT_EQ(entries[0].mplsFileName, 0u) << "joined the first build's playlist";
            EXPECT_EQ(entries[1].mplsFileName, 1u);
        }
        ASSERT_EQ(front->CopyStreamFilesCmd(buffer.data(), static_cast<UInt32>(buffer.size()), count, entries.data()),
                  0u);
        ASSERT_EQ(front->EndBuildAvchdCmd(0), 0u);
        ASSERT_EQ(front->UnloadSecondaryMediaCmd(1, 0), 0u);
    }
    Load(second.get());
    UInt32 titles = 0;
    ASSERT_EQ(api->GetTitleCnt(&titles, 0), 0u);
    EXPECT_EQ(titles, 2u);
    hdAvcIfo_DB& db = *Front()->GetDB();
    for (const char* name : {"00000", "00001"}) {
        ASSERT_EQ(Front()->GetTools()->LoadPlayList(0, name), 0u) << name;
        EXPECT_EQ(db.GetPlayList(0)->GetPlayItemCount(), name[4] == '0' ? 2u : 1u) << name;
    }
    std::string text;
    if (fsystest::run("command -v bd_info", nullptr) == 0) {
        EXPECT_NE(BdInfoSecond(&text, {"00000", "00001"}, {"00000", "00001", "00002"}), "") << text;
    }
    EXPECT_NE(text.find("HDMV titles         : 2"), std::string::npos) << text;
    EXPECT_EQ(FsckSecond(), "");
}

// What each content needs on the destination, computed once per destination loaded: a whole
// clip's chapter is one play item and one clip from its top, its fixed clip information bytes
// among the variable ones; resumed inside it, from the unit before the resume entry point with
// the fixed bytes in front; a stream file a packet short keeps the content from being dubbed
// (0x40) with a valid entry.
TEST_F(HdavcDubCard, TheContentsCacheCountsWhatEachChapterNeedsOncePerDestination) {
    Load();
    Record(2, 4000, 100);
    hdAvcIfo* front = Front();
    BuildContentsCacheEntry entry{};
    EXPECT_EQ(Dubbing().GetContentsCacheEntry(1, &entry), kDubWrongState) << "no destination loaded";
    ASSERT_EQ(front->LoadSecondaryMediaCmd(second.get(), kHardDisk), 0u);
    EXPECT_EQ(Dubbing().GetContentsCacheEntry(0, &entry), kDubBadArgument);
    ASSERT_EQ(Dubbing().GetContentsCacheEntry(1, &entry), 0u);
    hdAvcIfo_DB& db = *front->GetDB();
    ASSERT_EQ(db.LoadClipInfo(0, "00000"), 0u);
    const Int32 fixed = static_cast<Int32>(578 + 24 * db.GetClipInfo(0)->GetStreamCount());
    EXPECT_EQ(entry.b_isValid, 1);
    EXPECT_EQ(entry.b_isTopOfPI, 1);
    EXPECT_EQ(entry.stop_factor, 0u);
    EXPECT_EQ(entry.playListIndex, 0);
    EXPECT_EQ(entry.markID, 0);
    EXPECT_EQ(entry.numOfPlayItem, 1);
    EXPECT_EQ(entry.numOfClpi, 1);
    EXPECT_EQ(entry.numOfMark, 1) << "the chapter mark";
    EXPECT_EQ(entry.numOfEpFine, 40);
    EXPECT_EQ(entry.frontFixed, 0);
    EXPECT_EQ(entry.rearFixed, 0);
    const Int32 grows = entry.variable - fixed - 8 * entry.numOfEpCoarse - 4 - 4 * (entry.numOfEpFine - 1);
    EXPECT_TRUE(grows == 0 || grows == 88) << grows;
    EXPECT_EQ(entry.streamSize, UInt64{4000} * 192);

    UInt32 in = 0, out = 0;
    ASSERT_EQ(front->GetDB()->GetPlayList(0)->GetPlayItemTimes(0, &in, &out), 0u);
    const DubbingPosition resume = {1, 0, in + 20 * 45000};
    BuildContentsCacheEntry part{};
    ASSERT_EQ(Dubbing().BuildContentsCache(1, &resume, &part), 0u);
    EXPECT_EQ(part.b_isTopOfPI, 0);
    EXPECT_EQ(part.frontFixed, fixed);
    EXPECT_EQ(part.rearFixed, 0);
    EXPECT_EQ(part.numOfEpFine, 20);
    EXPECT_EQ(part.numOfMark, 0) << "the chapter mark lies before the resume position";
    EXPECT_EQ(part.streamSize, UInt64{4000 - 1536} * 192);
    const DubbingPosition beyond = {1, 1, 0};
    ASSERT_EQ(Dubbing().BuildContentsCache(1, &beyond, &part), 0u);
    EXPECT_EQ(part.numOfPlayItem, 0) << "nothing from a play item after the chapter's last";

    // The stream file of the second title a packet short: the cached entry stays until the
    // destination is loaded again.
    ASSERT_EQ(Dubbing().GetContentsCacheEntry(2, &entry), 0u);
    EXPECT_EQ(entry.stop_factor, 0u);
    EXPECT_EQ(entry.playListIndex, 1);
    const std::string stream = std::string(front->GetFile()->GetStreamPath()) + "\\";
    ASSERT_EQ(PutFile(dfs, (stream + "00001.MTS").c_str(), dub_packets(3999)), 0u);
    ASSERT_EQ(Dubbing().GetContentsCacheEntry(2, &entry), 0u);
    EXPECT_EQ(entry.stop_factor, 0u) << "computed once";
    ASSERT_EQ(Dubbing().BuildContentsCache(2, nullptr, &entry), 0u);
    EXPECT_EQ(entry.stop_factor, 0x40u);
    EXPECT_EQ(entry.b_isValid, 1);
    ASSERT_EQ(front->UnloadSecondaryMediaCmd(0, 0), 0u);
    ASSERT_EQ(front->LoadSecondaryMediaCmd(second.get(), kHardDisk), 0u);
    ASSERT_EQ(Dubbing().GetContentsCacheEntry(2, &entry), 0u);
    EXPECT_EQ(entry.stop_factor, 0x40u) << "a new destination, computed again";
    ASSERT_EQ(front->UnloadSecondaryMediaCmd(0, 0), 0u);
}

// The contents cache keeps the size it was made with: a clip limit raised while a destination
// is loaded refuses a content beyond the cache instead of reading past it.
TEST_F(HdavcDubCard, TheContentsCacheRefusesAContentBeyondItsSizeWhenTheClipLimitGrows) {
    Load();
    Record(2, 4000, 100);
    hdAvcIfo* front = Front();
    constexpr UInt32 kLimitItem = 0x1019c00;  // two items of one byte
    struct StoredLimit {
        ~StoredLimit() {
            const UInt8 zero = 0;
            BackupLib::SetEepData(0x1019c00, 1, &zero);
            BackupLib::SetEepData(0x1019d00, 1, &zero);
        }
    } restore;
    const UInt8 zero = 0, two = 2;
    ASSERT_EQ(BackupLib::SetEepData(kLimitItem, 1, &zero), 0u);
    ASSERT_EQ(BackupLib::SetEepData(kLimitItem + 0x100, 1, &two), 0u);
    const UInt32 size = hdAvcIfo_Param::GetMaxClipNum();
    ASSERT_LT(size, 4000u);
    ASSERT_EQ(front->LoadSecondaryMediaCmd(second.get(), kHardDisk), 0u);
    ASSERT_EQ(BackupLib::SetEepData(kLimitItem + 0x100, 1, &zero), 0u);
    ASSERT_EQ(hdAvcIfo_Param::GetMaxClipNum(), 4000u);
    BuildContentsCacheEntry entry{};
    ASSERT_EQ(Dubbing().GetContentsCacheEntry(1, &entry), 0u);
    EXPECT_EQ(Dubbing().GetContentsCacheEntry(size + 1, &entry), kDubBadArgument);
    EXPECT_EQ(Dubbing().GetContentsCacheEntry(4000, &entry), kDubBadArgument);
    ASSERT_EQ(front->UnloadSecondaryMediaCmd(0, 0), 0u);
}

// The room the database needs comes off a capacity; the disc's limits break at 1000 play items
// and marks but only above 2,097,152 clip information bytes; a burst of four chapters of one
// title, the second and third inside the first clip, counts their clips once and, from the
// third on, a play item less for a chapter that does not begin at its play item's top.
TEST_F(HdavcDubCard, TheDryRunCountsABurstAgainstTheDiscsLimits) {
    avchd_disc_limits small = {10, 10, 10485760};
    hdAvcIfo_Dubbing::ReserveDatabaseArea(&small, 1);
    EXPECT_EQ(small.dirCount, 0u);
    EXPECT_EQ(small.fileCount, 0u);
    EXPECT_EQ(small.totalFileSize, 0u);
    avchd_disc_limits large = {11, 11, 20u << 20};
    hdAvcIfo_Dubbing::ReserveDatabaseArea(&large, 0x8000);
    EXPECT_EQ(large.dirCount, 3u);
    EXPECT_EQ(large.fileCount, 3u);
    EXPECT_EQ(large.totalFileSize, (20u << 20) - 2u * (1048576 + 131072 + 2 * 622592));

    Load();
    Record(2, 4000, 100, false);
    hdAvcIfo* front = Front();
    UInt32 in = 0, out = 0;
    ASSERT_EQ(front->GetDB()->GetPlayList(0)->GetPlayItemTimes(0, &in, &out), 0u);
    ASSERT_EQ(front->GetTools()->AddMark(0, 0, in + 15 * 45000), 0u);
    ASSERT_EQ(front->GetTools()->AddMark(0, 0, in + 25 * 45000), 0u);
    ASSERT_EQ(api->ChkAndUpdateFlash(), 0u);
    ASSERT_EQ(front->LoadSecondaryMediaCmd(second.get(), kHardDisk), 0u);
    hdAvcIfo_Dubbing& dub = Dubbing();

    BuildContentsCacheEntry none{};
    UInt32 stop = 0;
    EXPECT_EQ(dub.CheckDiscLimits(none, 1, 1, 0, nullptr), kDubBadArgument);
    dub.SetPlanTotals({998, 0x200000 - 10, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(dub.CheckDiscLimits(none, 1, 1, 10, &stop), 0u) << "999 play items, 2,097,152 bytes";
    EXPECT_EQ(stop, 0u);
    EXPECT_EQ(dub.CheckDiscLimits(none, 2, 1, 0, &stop), hdAvcIfo_Dubbing::kDiscLimit);
    EXPECT_EQ(stop, 0x2000000u);
    stop = 0;
    EXPECT_EQ(dub.CheckDiscLimits(none, 0, 1, 11, &stop), hdAvcIfo_Dubbing::kDiscLimit);
    dub.SetPlanTotals({0, 0, 0, 0, 999, 0, 0, 0, 0});
    stop = 0;
    EXPECT_EQ(dub.CheckDiscLimits(none, 0, 0, 0, &stop), 0u) << "999 marks";
    dub.SetPlanTotals({0, 0, 0, 0, 999, 0, 0, 0, 1});
    EXPECT_EQ(dub.CheckDiscLimits(none, 0, 0, 0, &stop), hdAvcIfo_Dubbing::kDiscLimit) << "1000 with the resume";
    EXPECT_EQ(stop, 0x2000000u);

    const UInt16 contents[] = {1, 2, 3, 4};
    std::vector<BuildContentsCacheEntry> entries(4);
    for (UInt32 i = 0; i < 4; ++i) ASSERT_EQ(dub.GetContentsCacheEntry(contents[i], &entries[i]), 0u) << i;
    EXPECT_EQ(entries[0].rearFixed, entries[1].frontFixed) << "the first clip's fixed bytes once behind, once in front";
    EXPECT_NE(entries[2].frontFixed, 0);
    EXPECT_EQ(entries[2].b_isTopOfPI, 0);
    EXPECT_EQ(entries[3].b_isTopOfPI, 1);
    dub.SetPlanTotals({});
    UInt32 copied = 9;
    stop = 0;
    DubbingPosition interrupt = {1, 3, 77};
    ASSERT_EQ(dub.DummyCopyBurst(4, 0, contents, nullptr, &interrupt, nullptr, &copied, &stop), 0u);
    EXPECT_EQ(copied, 4u);
    EXPECT_EQ(stop, 0u);
    EXPECT_EQ(interrupt.PIOffset, 0) << "a dry run never cuts";
    hdAvcIfo_Dubbing::PlanTotals t = dub.GetPlanTotals();
    EXPECT_EQ(t.playItems, 3u) << "1 + 1 + (1 - 1) + 1";
    EXPECT_EQ(t.clips, 2u) << "the first clip once and the second";
    EXPECT_EQ(t.marks, 4u);
    EXPECT_EQ(t.chapterBase, 4u);
    UInt32 bytes = 0;
    for (const BuildContentsCacheEntry& e : entries) bytes += e.variable;
    bytes += entries[0].rearFixed;  // the chapters after it go on in the first clip: its fixed bytes once
    EXPECT_EQ(t.clipBytes, bytes);

    // No room for a file: the first content fills the medium, its streams out of the estimate.
    dub.SetPlanTotals({});
    const avchd_disc_limits none_left = {100, 0, UInt64{1} << 40};
    stop = 0;
    interrupt = {1, 3, 77};
    EXPECT_EQ(dub.DummyCopyBurst(4, 0, contents, nullptr, &interrupt, &none_left, &copied, &stop),
              hdAvcIfo_Dubbing::kMediumFull);
    EXPECT_EQ(copied, 0u);
    EXPECT_EQ(stop, 0x1000000u);
    EXPECT_EQ(interrupt.b_isValid, 0) << "cleared with a capacity";
    ASSERT_EQ(front->UnloadSecondaryMediaCmd(0, 0), 0u);
}

// The destination clip registers into its own entry of the destination index's maker data:
// its entry-point counts, application type, file length and name; a clip the index has no
// entry for is refused and leaves the index as it was.
TEST_F(HdavcDubCard, TheDestinationClipRegistersIntoItsIndexEntryOnly) {
    Load();
    Record(1);
    hdAvcIfo* front = Front();
    hdAvcIfo_Dubbing& dubbing = Dubbing();
    ASSERT_EQ(front->LoadSecondaryMediaCmd(dfs, 2), 0u) << "the recorded card as the destination";
    hdAvcIfo_DubDB& dubDb = *dubbing.GetDubDB();
    ASSERT_EQ(dubDb.IsDummyIndex(), 1u);
    hdAvcIfo_IndexMakerPriv& maker = *dubDb.GetDummyIndex()->GetExtData()->GetMakerPriv();
    const UInt32 clips = maker.GetClipCount();
    ASSERT_EQ(clips, 1u);
    IndexClipRecord recorded{};
    ASSERT_EQ(maker.GetClipEntry(0, &recorded), 0u);

    EXPECT_EQ(dubbing.RegisterDummyClipInfo(), kDubWrongState) << "no destination clip yet";
    ClpiParam param = hdAvcIfo_Clpi::RecordingParam(2);
    ASSERT_EQ(dubDb.CreateDummyClipInfo("00500", &param), 0u);
    hdAvcIfo_Clpi& clip = *dubDb.GetDummyClipInfo();
    clip.SetApplicationType(1);
    clip.SetNumberOfSourcePackets(4096);
    EXPECT_EQ(dubbing.RegisterDummyClipInfo(), kDubInconsistent) << "no entry of that name";
    EXPECT_EQ(maker.GetClipCount(), clips);

    IndexClipRecord taken{};
    std::memcpy(taken.name, "00500", 5);
    ASSERT_EQ(dubDb.GetDummyIndex()->UpdateClipEntry(-1, &taken), 0u);
    ASSERT_EQ(dubbing.RegisterDummyClipInfo(), 0u);
    const UInt16 at = maker.FindClipEntry("00500");
    ASSERT_NE(at, 0xffff);
    IndexClipRecord filled{};
    ASSERT_EQ(maker.GetClipEntry(at, &filled), 0u);
    UInt32 coarse = 9, fine = 9;
    clip.GetEpCount(&coarse, &fine);
    EXPECT_EQ(filled.coarse, coarse);
    EXPECT_EQ(filled.fine, fine);
    EXPECT_EQ(filled.kind, 1u);
    EXPECT_EQ(filled.fileSize, clip.GetFileLength());
    EXPECT_NE(filled.fileSize, 0u);
    EXPECT_EQ(std::memcmp(filled.name, "00500", 5), 0);
    // The recording's own entry is untouched.
    IndexClipRecord again{};
    ASSERT_EQ(maker.GetClipEntry(maker.FindClipEntry(recorded.name), &again), 0u);
    EXPECT_EQ(std::memcmp(&again, &recorded, sizeof again), 0);
    ASSERT_EQ(dubDb.ReleaseDummyClipInfo(), 0u);
    EXPECT_EQ(front->UnloadSecondaryMediaCmd(1, 0), 0u);
}

}  // namespace hdavc_dub_card_test
