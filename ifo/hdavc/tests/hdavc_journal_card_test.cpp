// The database journal on a FAT card and the simulated flash: the base data that opens each
// sector, its replay into the database set with the restore state and its refusals, and
// chapter edits cut off by a power loss after their journal records, which the next load
// replays into the same database files as the edit that ran to its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "flashbackup/backupmgr/tests/manager_on_flash.h"
#include "ifo/framework/ifo_framework.h"
#include "ifo/hdavc/CMN/hdavc_backup.h"
#include "ifo/hdavc/CMN/hdavc_file.h"
#include "ifo/hdavc/CMN/hdavc_mcmd.h"
#include "ifo/hdavc/CMN/hdavc_mon.h"
#include "ifo/hdavc/tests/hdavc_mon_switch.h"
#include "ifo/hdavc/DB/hdavc_clpi_maker_priv.h"
#include "ifo/hdavc/DB/hdavc_db_tools.h"
#include "ifo/hdavc/DB/hdavc_effect_info.h"
#include "ifo/hdavc/DB/hdavc_index.h"
#include "ifo/hdavc/DB/hdavc_mpls.h"
#include "ifo/hdavc/IF/hdavc_restore.h"
#include "ifo/hdavc/hdavc_frontend.h"
#include "ifo/hdavc/hdavc_ifo_if.h"
#include "ifo/hdavc/hdavc_lib.h"
#include "ifo/hdavc/hdavc_sequence.h"
#include "ifo/hdavc/tests/hdavc_journal_card_fixture.h"
#include "mpr/dfs/tests/dfs_fixture.h"
#include "tools/avchd/avchd_recording.h"

namespace {

// A playlist's items (clip, IN-OUT, connection) and marks with their protection, in one line.
std::string JournalDescribe(hdAvcIfo_Mpls& pl) {
    std::string text;
    for (UInt32 i = 0; i < pl.GetPlayItemCount(); ++i) {
        PlayItemDesc desc{};
        EXPECT_EQ(pl.GetPlayItemGI(i, &desc), 0u);
        text += std::string(desc.clipName, 5) + " " + std::to_string(desc.inTime) + "-" +
                std::to_string(desc.outTime) + " cc" + std::to_string(desc.connectionCondition) + "; ";
    }
    for (UInt32 m = 0; m < pl.GetMarkCount(); ++m) {
        PlayListMarkDesc mark{};
        EXPECT_EQ(pl.GetPlayListMark(m, &mark), 0u);
        text += "mark " + std::to_string(mark.playItem) + "@" + std::to_string(mark.timeStamp) + "; ";
    }
    return text;
}

class HdavcJournalCard : public hdavctest::JournalledCardTest {
protected:
    HdavcJournalCard() : JournalledCardTest("hdavc-journal") {}
    // The medium loaded from the flash journal as a 50 Hz camera.
    void Load() { LoadAs(true, true); }
    hdAvcIfo_DB& Db() { return *Front()->GetDB(); }
    // `count` recordings of 6 s (entry points a second apart), written out; a new journal
    // sector then opens with the base data of the set.
    void Record(UInt32 count) {
        ASSERT_EQ(Front()->GetTools()->CreateBdmvDirs(), 0u);
        for (UInt32 k = 0; k < count; ++k) {
            std::vector<avchd::EntryPoint> points;
            for (UInt32 e = 0; e <= 6; ++e) points.push_back({900000 + e * 90000ULL, e * 50, 0x800});
            char clip[6] = {};
            const char* what = "";
            UInt32 rc = avchd::RecordClip(
                Db(), 2, points,
                avchd::FillerStream(400),
                false, clip, &what);
            ASSERT_EQ(rc, 0u) << what;
        }
        ASSERT_EQ(api->ChkAndUpdateFlash(), 0u);
    }
    // The IDs of the medium's journal records, in order.
    std::vector<UInt8> Journal() {
        std::vector<UInt8> ids;
        hdAvcIfo_File& file = *Db().GetFile();
        UInt8 id = 0;
        UInt32 length = 0;
        const UInt8* payload = nullptr;
        for (UInt32 r = file.ReadPackBegin(&id, &length, &payload); r == 0; r = file.ReadPackNext(&id, &length, &payload))
            ids.push_back(id);
        file.ReadPackEnd();
        return ids;
    }
    // The database files of the card and their bytes.
    std::string DatabaseFiles() {
        std::string text;
        for (const char* folder : {"", "PLAYLIST/", "CLIPINF/"}) {
            const std::string listing = Mtools(std::string("mdir -/ -b x:/AVCHD/BDMV/") + folder);
            size_t at = 0;
            while (at < listing.size()) {
                size_t end = listing.find('\n', at);
                if (end == std::string::npos) end = listing.size();
                std::string path = listing.substr(at, end - at);
                at = end + 1;
                while (!path.empty() && (path.back() == '\r' || path.back() == '/')) path.pop_back();
                const bool database = path.find(".BDM") != std::string::npos || path.find(".MPL") != std::string::npos ||
                                      path.find(".CPI") != std::string::npos;
                if (!database) continue;
                text += path + "\n" + Mtools("mtype '" + path + "'") + "\n";
            }
        }
        return text;
    }

};

}  // namespace

// A written database opens a new sector with its index, its playlist and the clip of its last
// play item; replayed, that journal gives the set back in state STOP.
TEST_F(HdavcJournalCard, TheBaseDataOpensTheSectorAndItsReplayGivesTheSetBack) {
    ASSERT_NO_FATAL_FAILURE(Load());
    ASSERT_NO_FATAL_FAILURE(Record(2));
    const std::vector<UInt8> ids = Journal();
    ASSERT_GE(ids.size(), 5u);
    EXPECT_EQ(ids[0], Backup::ID_BASE_INDEX_FILE);
    EXPECT_EQ(ids[1], Backup::ID_CREATE_PLAYLIST);
    EXPECT_EQ(ids[2], Backup::ID_BASE_PLAYLIST_FILE);
    EXPECT_EQ(ids[3], Backup::ID_CREATE_CLIPINFO) << "the last recorded clip, though it is on the medium";
    EXPECT_EQ(ids[4], Backup::ID_BASE_CLIPINFO_FILE);
    EXPECT_EQ(ids.back(), Backup::ID_HDAVC_STATUS);

    hdAvcIfo_DB& db = Db();
    ASSERT_TRUE(db.IsPlayListExist(0));
    const std::string before = JournalDescribe(*db.GetPlayList(0));
    const UInt32 titles = db.GetIndex()->GetExtData()->GetTable()->TitleCount();
    hdAvcIfo_Restore& restore = *Front()->GetRestore();
    ASSERT_EQ(restore.FlashReload(), 0u);
    EXPECT_EQ(restore.GetState(), static_cast<UInt32>(hdAvcIfo_Restore::kStop));
    ASSERT_TRUE(db.IsPlayListExist(0));
    EXPECT_EQ(JournalDescribe(*db.GetPlayList(0)), before);
    EXPECT_EQ(db.GetIndex()->GetExtData()->GetTable()->TitleCount(), titles);
    EXPECT_TRUE(db.IsClipInfoExist(1)) << "the last play item's clip";
    EXPECT_FALSE(db.IsClipInfoExist(0)) << "a clip on the medium and unchanged is not journalled";
    EXPECT_FALSE(restore.HasJournalledRecording());
    bool need = true;
    ASSERT_EQ(api->IsNeedRecovery(&need), 0u);
    EXPECT_FALSE(need) << "a replayed STOP with the last stream as long as its clip";

    m_output += testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    hdavctest::MonSwitch err(hdAvcIfo_Mon::Err(), true);
    restore.DumpState();
    err.Restore();
    const std::string dump = testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    EXPECT_NE(dump.find("  Restore State   : STOP"), std::string::npos) << dump;
    EXPECT_NE(dump.find("Divide Salvage Info"), std::string::npos) << dump;
}

// Records the replay cannot take end it with their codes; the records before stay applied.
TEST_F(HdavcJournalCard, RecordsTheReplayCannotTakeEndItWithTheirCodes) {
    ASSERT_NO_FATAL_FAILURE(Load());
    ASSERT_NO_FATAL_FAILURE(Record(1));
    Backup& backup = *Front()->GetBackup();
    hdAvcIfo_Restore& restore = *Front()->GetRestore();
    hdAvcIfo_File& file = *Db().GetFile();
    const UInt8 table[128] = {1};
    struct Case {
        const char* what;
        std::function<void()> write;
        UInt32 code;
    } cases[] = {
        {"a move",
         [&] {
             ASSERT_EQ(file.WritePackBegin(0, Backup::ID_MOVE_CHAPTER), 0u);
             ASSERT_EQ(file.WritePackEnd(), 0u);
         },
         0xa051001bu},
        {"a short NG clip table", [&] { backup.NgClipTable(64, table); }, 0xa0800001u},
        {"another recording device",
         [&] {
             const UInt32 device = backup.GetRecordingDevice();
             backup.SetRecordingDevice(device + 1);
             backup.WriteHdAvcStatus();
             backup.SetRecordingDevice(device);
         },
         hdAvcIfo_Restore::kDeviceMismatch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(backup.ChangeSector(), 0u);
        c.write();
        EXPECT_EQ(restore.FlashReload(), c.code);
        EXPECT_TRUE(Db().HasIndex()) << "the base data stays applied";
        EXPECT_TRUE(Db().IsPlayListExist(0));
    }
    // The replay took the other device into the backup; given the medium's again, the next
    // sector replays.
    EXPECT_NE(backup.GetRecordingDevice(), Front()->GetConfig()->GetRecordingDevice());
    backup.SetRecordingDevice(Front()->GetConfig()->GetRecordingDevice());
    ASSERT_EQ(backup.ChangeSector(), 0u);
    EXPECT_EQ(restore.FlashReload(), 0u);
}

// An edit cut off by a power loss after its journal records: the card and the flash as
// written so far, the next load replays the journal, and the recovery writes the set. The
// database files are those of the same edit run to its end on a card of its own.
TEST_F(HdavcJournalCard, AnEditCutAfterItsRecordsIsReplayedIntoTheSameDatabase) {
    struct Edit {
        const char* what;
        std::function<UInt32(hdAvcIfo&)> setUp;  // run and written before the cut
        std::function<UInt32(hdAvcIfo&)> run;    // cut after
        UInt32 state;
        UInt32 divideStatus;  // the replay's divide state
    };
    const Edit edits[] = {
        {"protect a real chapter", nullptr,
         [](hdAvcIfo& f) {
             UInt32 rc = f.BeginProtectChapterCmd(0);
             return rc != 0 ? rc : f.ExecProtectChapterCmd(0xffff, 2, 1);
         },
         hdAvcIfo_Restore::kEdit, 0},
        {"copy a real chapter into a new virtual title", nullptr,
         [](hdAvcIfo& f) {
             UInt32 rc = f.BeginCopyChapterCmd(0, 1);
             UInt32 r1 = 0, r2 = 0;
             return rc != 0 ? rc : f.ExecCopyChapterCmd(0xffff, 2, 0, 0xffffffff, 1, 1, &r1, &r2);
         },
         hdAvcIfo_Restore::kEdit, 0},
        {"divide a real chapter where playback stood", nullptr,
         [](hdAvcIfo& f) {
             UInt32 in = 0, out = 0;
             UInt32 rc = f.GetDB()->GetPlayList(0)->GetPlayItemTimes(1, &in, &out);
             hdAvcIfo_ResumeInfo at{};
             at.playListId = 0;
             at.playItemId = 1;
             at.markId = 0;
             at.ptsEpStart = in + 2 * 45000;
             DubbingPosition resume{1, 1, at.ptsEpStart};
             UInt32 status = 0;
             if (rc == 0) rc = f.DivideChapterCmd(&at, &resume, &status);
             // Divided exactly at the resume point: the position is cleared.
             if (rc == 0 && (status != 3 || resume.b_isValid != 0 || resume.time != 0)) rc = 1;
             return rc;
         },
         hdAvcIfo_Restore::kEdit, 3},
        {"delete a chapter of the virtual title",
         [](hdAvcIfo& f) {
             UInt32 r1 = 0, r2 = 0;
             UInt32 rc = f.BeginCopyChapterCmd(0, 1);
             for (UInt32 c = 1; rc == 0 && c <= 3; ++c) rc = f.ExecCopyChapterCmd(0xffff, c, 0, 0xffffffff, 1, c, &r1, &r2);
             if (rc == 0) rc = f.EndCopyChapterCmd();
             return rc != 0 ? rc : f.WriteDatabaseFilesCmd();
         },
         [](hdAvcIfo& f) {
             UInt32 rc = f.BeginDeleteChapterCmd(1);
             return rc != 0 ? rc : f.ExecDeleteChapterCmd(1, 2, 1);
         },
         hdAvcIfo_Restore::kEdit, 0},
    };
    bool first = true;
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.what);
        std::string files[2], unedited;
        for (int cut = 0; cut < 2; ++cut) {
            if (!first) {
                Stop();
                Start();
            }
            first = false;
            ASSERT_NO_FATAL_FAILURE(Load());
            ASSERT_NO_FATAL_FAILURE(Record(3));
            if (edit.setUp) { ASSERT_EQ(edit.setUp(*Front()), 0u); }
            if (cut == 0) unedited = DatabaseFiles();
            ASSERT_EQ(edit.run(*Front()), 0u);
            if (cut == 0) {
                ASSERT_EQ(Front()->WriteDatabaseFilesCmd(), 0u);
            } else {
                // The power goes: what was in memory is lost.
                api.reset();
                ASSERT_NO_FATAL_FAILURE(Load());
                EXPECT_EQ(Front()->GetRestore()->GetState(), edit.state);
                EXPECT_EQ(Front()->GetRestore()->GetDivideUpdateStatus(), edit.divideStatus);
                bool need = false;
                ASSERT_EQ(api->IsNeedRecovery(&need), 0u);
                EXPECT_TRUE(need) << "an edit left in the journal";
                ASSERT_EQ(api->Recovery(), 0u);
            }
            files[cut] = DatabaseFiles();
            ASSERT_FALSE(files[cut].empty());
            Clean();
        }
        EXPECT_NE(files[0], unedited) << "the edit changed the database";
        EXPECT_EQ(files[1], files[0]);
    }
}

// What a new sector leaves out: a playlist that could not be read and a finalize that was
// finished; a destination writer registered for the medium is replaced by the database's.
TEST_F(HdavcJournalCard, TheBaseDataLeavesOutAnIllegalPlaylistAndAFinishedFinalize) {
    ASSERT_NO_FATAL_FAILURE(Load());
    ASSERT_NO_FATAL_FAILURE(Record(1));
    hdAvcIfo_DB& db = Db();
    Backup& backup = *Front()->GetBackup();
    ASSERT_EQ(db.CreatePlayList(1, "00099"), 0u);
    db.GetPlayList(1)->GetStatus()->SetStatus(hdAvcIfo_Status::kIllegalData);
    Backup::FinalizeStatus finalize{};
    finalize.step = 5;
    backup.SetFinalizeStatus(finalize);
    ASSERT_EQ(backup.ChangeSector(), 0u);
    auto count = [](const std::vector<UInt8>& ids, UInt8 id) {
        return std::count(ids.begin(), ids.end(), id);
    };
    std::vector<UInt8> ids = Journal();
    EXPECT_EQ(count(ids, Backup::ID_BASE_PLAYLIST_FILE), 1) << "slot 0 only";
    EXPECT_EQ(count(ids, Backup::ID_FINALIZE_STATUS), 0);
    EXPECT_EQ(backup.GetFinalizeStatus(&finalize), Backup::kFinalizeNotValid) << "a finished finalize is dropped";

    // An unfinished finalize goes into the sector and its replay is in state FINALIZE.
    ASSERT_EQ(db.ReleasePlayList(1), 0u);
    finalize.step = 3;
    backup.SetFinalizeStatus(finalize);
    ASSERT_EQ(backup.ChangeSector(), 0u);
    ids = Journal();
    EXPECT_EQ(count(ids, Backup::ID_FINALIZE_STATUS), 1);
    hdAvcIfo_Restore& restore = *Front()->GetRestore();
    ASSERT_EQ(restore.FlashReload(), 0u);
    EXPECT_EQ(restore.GetState(), static_cast<UInt32>(hdAvcIfo_Restore::kFinalize));
    backup.ClearFinalizeStatus();

    // The destination's writer registered for this medium, then the database's own again:
    // only the second is left.
    ASSERT_EQ(backup.CallWriteBaseData(true), 0u);
    ASSERT_EQ(backup.CallWriteBaseData(false), 0u);
    ASSERT_EQ(backup.ChangeSector(), 0u);
    ids = Journal();
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(ids[0], Backup::ID_BASE_INDEX_FILE) << "the database's own base data again";
}

// An edit copies a playlist into the journal when the journal does not have it under its
// slot yet, once; an edit session on a set without changes writes nothing.
TEST_F(HdavcJournalCard, AnEditCopiesEachPlaylistIntoTheJournalOnce) {
    ASSERT_NO_FATAL_FAILURE(Load());
    ASSERT_NO_FATAL_FAILURE(Record(3));
    hdAvcIfo& f = *Front();
    const size_t clean = Journal().size();
    ASSERT_EQ(f.BeginDeleteChapterCmd(0), 0u);
    EXPECT_EQ(Journal().size(), clean) << "nothing changed, nothing flushed or journalled";
    auto count = [&](UInt8 id) {
        const std::vector<UInt8> ids = Journal();
        return std::count(ids.begin(), ids.end(), id);
    };
    const auto bases = count(Backup::ID_BASE_PLAYLIST_FILE);
    UInt32 r1 = 0, r2 = 0;
    ASSERT_EQ(f.BeginCopyChapterCmd(0, 1), 0u);
    ASSERT_EQ(f.ExecCopyChapterCmd(0xffff, 1, 0, 0xffffffff, 1, 1, &r1, &r2), 0u);
    EXPECT_EQ(count(Backup::ID_BASE_PLAYLIST_FILE), bases) << "the new virtual title is made by the replay";
    EXPECT_EQ(count(Backup::ID_COPY_CHAPTER), 1);
    ASSERT_EQ(f.ExecCopyChapterCmd(0xffff, 2, 0, 0xffffffff, 1, 2, &r1, &r2), 0u);
    EXPECT_EQ(count(Backup::ID_BASE_PLAYLIST_FILE), bases + 1) << "the virtual title under slot 1";
    ASSERT_EQ(f.ExecCopyChapterCmd(0xffff, 3, 0, 0xffffffff, 1, 3, &r1, &r2), 0u);
    EXPECT_EQ(count(Backup::ID_BASE_PLAYLIST_FILE), bases + 1) << "once";
    EXPECT_EQ(count(Backup::ID_COPY_CHAPTER), 3);
    const std::string copied = JournalDescribe(*Db().GetPlayList(1));
    // The three copies come back from the journal.
    ASSERT_EQ(f.GetRestore()->FlashReload(), 0u);
    ASSERT_TRUE(Db().IsPlayListExist(1));
    EXPECT_EQ(JournalDescribe(*Db().GetPlayList(1)), copied);
    EXPECT_EQ(f.GetRestore()->GetState(), static_cast<UInt32>(hdAvcIfo_Restore::kEdit));
}

// A recording journalled record by record (its clip with the streams, the chapter's start,
// entry points, its end and the stream's close) is rebuilt by the replay: a second play item
// with its marks, entry points and counts; a chapter start without a new play item only
// marks the one there.
TEST_F(HdavcJournalCard, AJournalledRecordingIsRebuiltWithItsPlayItemAndEntryPoints) {
    ASSERT_NO_FATAL_FAILURE(Load());
    ASSERT_NO_FATAL_FAILURE(Record(1));
    hdAvcIfo_DB& db = Db();
    Backup& backup = *Front()->GetBackup();
    UInt32 in0 = 0, out0 = 0;
    ASSERT_EQ(db.GetPlayList(0)->GetPlayItemTimes(0, &in0, &out0), 0u);
    const UInt32 in = out0 + 45000;
    ProgramStream video{0x1b, 0x1011, 4, 3, 3, 0, 0, 0, {}}, audio{0x81, 0x1100, 0, 0, 0, 0, 3, 1, {'e', 'n', 'g'}};
    ProgramStream none{};
    const UInt8 maker[10] = {};
    backup.CreateStreamFile("00001");
    backup.CreateRecClipInfo(1, "00001", 0, &video, &audio, &none, maker);
    UInt8 start[32] = {};
    std::memcpy(start, &in, 4);
    backup.ChapterStart(0, 1, start, 0, 1);
    EpEntryRecord eps[2] = {EpEntryRecord::Make(in >> 8, 100, 10), EpEntryRecord::Make((in + 45000) >> 8, 100, 10)};
    backup.AddEpInfo(0, 1, 2, 0, in + 90000, reinterpret_cast<const UInt8*>(eps));
    const UInt32 second = in + 45000;
    std::memcpy(start, &second, 4);
    backup.ChapterStart(0, 1, start, 0, 0);
    // Two faces and a fix in the first clip; the recording then goes on in a second one.
    const UInt8 engine[16] = {'E', 'N', 'G'};
    const FaceRecord faces[2] = {{1, 2, 3, 4, 50, in}, {5, 6, 7, 8, 60, in + 45000}};
    backup.AddFaceInfo(1, 2, 45000, engine, faces);
    ClipGpsRecord fix{};
    fix.status[0] = 'A';
    fix.latitude[0] = 35;
    backup.AddGpsInfo(1, &fix);
    backup.ChangeRecFile(2);
    EpEntryRecord more = EpEntryRecord::Make((in + 90000) >> 8, 100, 10);
    backup.AddEpInfo(0, 2, 1, 0, in + 135000, reinterpret_cast<const UInt8*>(&more));
    Backup::SeamlessInfo seamless{};
    backup.ChapterEnd(0, 2, seamless, 0, 0);
    backup.CloseStreamFile(1, 0);

    hdAvcIfo_Restore& restore = *Front()->GetRestore();
    ASSERT_EQ(restore.FlashReload(), 0u);
    EXPECT_EQ(restore.GetState(), static_cast<UInt32>(hdAvcIfo_Restore::kStop));
    UInt32 counts[4] = {};
    restore.GetRecordingCounts(counts);
    EXPECT_EQ(std::vector<UInt32>(counts, counts + 4), (std::vector<UInt32>{2, 1, 3, 1}))
        << "the file change opens a file and goes on with the chapter";
    hdAvcIfo_Mpls& pl = *db.GetPlayList(0);
    ASSERT_EQ(pl.GetPlayItemCount(), 3u);
    PlayItemDesc joined{};
    ASSERT_EQ(pl.GetPlayItemGI(2, &joined), 0u);
    EXPECT_EQ(joined.connectionCondition, 6);
    EXPECT_EQ(joined.inTime, in + 90000) << "where the first clip ends";
    EXPECT_EQ(joined.outTime, in + 135000);
    ASSERT_TRUE(db.IsClipInfoExist(2));
    EXPECT_EQ(db.GetClipInfo(2)->GetProgramInfo()->GetVideoCount(), 1u) << "the first clip's streams";
    PlayItemDesc item{};
    ASSERT_EQ(pl.GetPlayItemGI(1, &item), 0u);
    EXPECT_EQ(std::string(item.clipName, 5), "00001");
    EXPECT_EQ(item.inTime, in);
    EXPECT_EQ(item.outTime, in + 90000) << "the last entry points' end";
    EXPECT_EQ(item.connectionCondition, 1) << "no seamless information";
    EXPECT_EQ(pl.GetMarkCount(), 3u) << "the recording's two chapters after the first";
    PlayListMarkDesc mark{};
    ASSERT_EQ(pl.GetPlayListMark(2, &mark), 0u);
    EXPECT_EQ(mark.playItem, 1u);
    EXPECT_EQ(mark.timeStamp, second);
    ASSERT_TRUE(db.IsClipInfoExist(1));
    hdAvcIfo_Clpi& clip = *db.GetClipInfo(1);
    UInt32 coarse = 0, fine = 0;
    ASSERT_EQ(clip.GetEpCount(&coarse, &fine), 0u);
    EXPECT_EQ(fine, 2u);
    EXPECT_EQ(clip.GetNumberOfSourcePackets(), 200u);
    EXPECT_EQ(clip.GetProgramInfo()->GetAudioCount(), 1u);
    FaceTableInfo table{};
    ASSERT_EQ(clip.GetExtData()->GetMakerPriv()->GetFaceTableInfo(&table), 0u);
    EXPECT_EQ(table.numOfFaces, 2u);
    ClipGpsRecord kept{};
    ASSERT_EQ(clip.GetExtData()->GetMakerPriv()->GetGpsInfo(&kept), 1u);
    EXPECT_EQ(kept.status[0], 'A');
    EXPECT_EQ(kept.latitude[0], 35u);
    EXPECT_EQ(clip.GetStatus()->GetStatus(), hdAvcIfo_Status::kNotUpdated) << "written at the close";
    EXPECT_EQ(pl.GetStatus()->GetStatus(), hdAvcIfo_Status::kUpdated) << "the close wrote the clips only";
}

// A highlight copy writes no journal record: its chapter's effects are set on the caller's
// buffer (an end effect within its scene takes two frames, once however often it is set),
// and a cancel gives the set back from the journal.
TEST_F(HdavcJournalCard, AHighlightCopyTakesItsEffectsAndACancelGoesBackToTheJournal) {
    ASSERT_NO_FATAL_FAILURE(Load());
    ASSERT_NO_FATAL_FAILURE(Record(2));
    hdAvcIfo& f = *Front();
    const UInt32 words[14] = {9000, 0, 1, 2};  // duration, kind 0 (none), parameters
    UInt32 within[14] = {9000, hdAvcIfo_EffectInfo::kWithinScene, 7};
    ASSERT_EQ(f.BeginCopyChapterCmd(0, 1), 0u);
    EXPECT_EQ(f.SetChapterEffectInfoCmd(1, 1, words, within), 0xa0100001u) << "only a highlight is made with effects";
    ASSERT_EQ(f.BeginCopyChapterCmd(0, 2), 0u);
    EXPECT_EQ(f.SetChapterEffectInfoCmd(1, 1, words, within), 0xa0100006u) << "no buffer yet";
    std::vector<UInt8> buffer(4 * hdAvcIfo_EffectInfo::kEntrySize);
    ASSERT_EQ(f.SetEffectInfoBufferCmd(buffer.data(), static_cast<UInt32>(buffer.size())), 0u);
    const size_t journalled = Journal().size();
    UInt32 r1 = 0, r2 = 0;
    ASSERT_EQ(f.ExecCopyChapterCmd(0xffff, 1, 0, 0xffffffff, 1, 1, &r1, &r2), 0u);
    EXPECT_EQ(Journal().size(), journalled) << "no record of a highlight copy";
    hdAvcIfo_EffectInfo& effects = *Db().GetEffectInfo();
    EffectInfoEntry before{}, once{}, twice{};
    ASSERT_EQ(effects.GetEntry(0, &before), 0u);
    ASSERT_EQ(f.SetChapterEffectInfoCmd(1, 1, words, within), 0u);
    ASSERT_EQ(effects.GetEntry(0, &once), 0u);
    EXPECT_EQ(once.startType, 0u);
    EXPECT_EQ(once.startDur, 0u) << "a description of kind 0 is cleared";
    EXPECT_EQ(once.endType, hdAvcIfo_EffectInfo::kWithinScene);
    const UInt32 d = 2 * 3600;  // two frames of the 50 Hz recording
    EXPECT_EQ(once.endDur, 9000u - d);
    EXPECT_EQ(once.still, before.still + d);
    EXPECT_EQ(once.endPTS, before.endPTS + before.still);
    EXPECT_EQ(once.sceneDur, before.sceneDur + 9000u);
    ASSERT_EQ(f.SetChapterEffectInfoCmd(1, 1, words, within), 0u);
    ASSERT_EQ(effects.GetEntry(0, &twice), 0u);
    EXPECT_EQ(std::memcmp(&once, &twice, sizeof once), 0) << "set again, the same";

    // The cancel: the highlight title goes with the set rebuilt from the journal.
    const UInt32 titles = Db().GetIndex()->GetExtData()->GetTable()->TitleCount();
    ASSERT_EQ(f.CancelCopyChapterCmd(), 0u);
    EXPECT_FALSE(effects.IsEnabled());
    EXPECT_EQ(Db().GetIndex()->GetExtData()->GetTable()->TitleCount(), titles - 1);
}

// A highlight chapter made with a start and an end effect plays them: the description of its
// entry points reports both from the effect table (kind, duration, parameters; the end effect
// within its scene two frames shorter), but a playback that starts at that chapter, not the
// first, leaves the start effect out until a continuous playback steps into it. The console
// prints them and the sequence hands them out in the presentation's form; a real chapter
// reports none.
TEST_F(HdavcJournalCard, AHighlightChaptersEffectsAreReportedWithItsEntryPoints) {
    ASSERT_NO_FATAL_FAILURE(Load());
    ASSERT_NO_FATAL_FAILURE(Record(2));
    hdAvcIfo& f = *Front();
    const UInt32 fade[14] = {9000, 5, 1, 2};        // duration, kind 5, parameters
    const UInt32 within[14] = {9000, hdAvcIfo_EffectInfo::kWithinScene, 7};
    ASSERT_EQ(f.BeginCopyChapterCmd(0, 2), 0u);
    std::vector<UInt8> buffer(4 * hdAvcIfo_EffectInfo::kEntrySize);
    ASSERT_EQ(f.SetEffectInfoBufferCmd(buffer.data(), static_cast<UInt32>(buffer.size())), 0u);
    UInt32 r1 = 0, r2 = 0;
    ASSERT_EQ(f.ExecCopyChapterCmd(0xffff, 1, 0, 0xffffffff, 1, 1, &r1, &r2), 0u);
    ASSERT_EQ(f.ExecCopyChapterCmd(0xffff, 2, 0, 0xffffffff, 1, 2, &r1, &r2), 0u);
    ASSERT_EQ(f.SetChapterEffectInfoCmd(1, 2, fade, within), 0u);
    ASSERT_EQ(f.EndCopyChapterCmd(), 0u);
    hdAvcIfo_EffectInfo& effects = *Db().GetEffectInfo();
    ASSERT_TRUE(effects.IsEnabled());
    EffectInfoEntry entry{};
    ASSERT_EQ(effects.GetEntry(1, &entry), 0u);
    ASSERT_EQ(entry.startPresent, 1u);
    ASSERT_EQ(entry.endPresent, 1u);

    hdAvcIfo_Play::EffectRecord start{}, end{};
    hdAvcIfo_Play::EpRecord ep{};
    auto open = [&](UInt32 type, UInt32 category, UInt32 title, UInt32 chapter) {
        EXPECT_EQ(f.SetPBAttributeCmd(type, 0, 1, 0, category, title, chapter, 0, 0, 0, 0, 0), 0u);
        EXPECT_EQ(f.OpenPBFileCmd(), 0u);
    };
    auto describe = [&] {
        EXPECT_EQ(f.MakePresentationInfoCmd(), 0u);
        EXPECT_EQ(f.GetEffectInfoCmd(&start, &end), 0u);
        EXPECT_EQ(f.GetEPInfoCmd(&ep), 0u);
    };
    open(hdAvcIfo_Play::kSingle, 2, 1, 2);
    describe();
    EXPECT_EQ(start.on, 0u) << "a playback from the second chapter begins without its start effect";
    EXPECT_EQ(end.on, 1u) << "the chapter's one play item ends it";
    EXPECT_EQ(end.type, hdAvcIfo_EffectInfo::kWithinScene);
    EXPECT_EQ(end.duration, 9000u - 2 * 3600u) << "two frames of the 50 Hz recording taken from it";
    EXPECT_EQ(end.pts, entry.endPTS);
    EXPECT_EQ(end.params[0], 7u);
    ASSERT_EQ(f.ClosePBFileCmd(), 0u);

    // From the first chapter on: a plain cut in the first, both effects when the step comes
    // into the second.
    open(hdAvcIfo_Play::kContinuous, 2, 1, 1);
    describe();
    EXPECT_EQ(start.type | start.duration, 0u) << "the first chapter begins with a plain cut";
    EXPECT_EQ(end.on, 0u);
    for (UInt32 n = 0; n < 20 && ep.resume.markId == 0 && ep.nextEp != 0; ++n) describe();
    ASSERT_EQ(ep.resume.markId, 1u) << "the step came into the second chapter";
    EXPECT_EQ(start.on, 1u);
    EXPECT_EQ(start.type, 5u);
    EXPECT_EQ(start.duration, 9000u);
    EXPECT_EQ(start.pts, entry.startPTS);
    EXPECT_EQ(start.params[0], 1u) << "the parameters after the kind";
    EXPECT_EQ(end.on, 1u);

    // The sequence's form: a 68-byte record each, the time's high word first.
    UInt8 first[68], second[68];
    std::memset(first, 0xee, sizeof first);
    std::memset(second, 0xee, sizeof second);
    EXPECT_EQ(api->GetSequence()->GetEffectInfo(first, nullptr), 0xa0810001u);
    ASSERT_EQ(api->GetSequence()->GetEffectInfo(first, second), 0u);
    auto at = [](const UInt8* record, UInt32 offset) {
        UInt32 v = 0;
        std::memcpy(&v, record + offset, 4);
        return v;
    };
    EXPECT_EQ(first[0], 1u);
    EXPECT_EQ(first[1], 0xeeu) << "only the first byte of the flag";
    EXPECT_EQ(at(first, 4), static_cast<UInt32>(entry.startPTS >> 32));
    EXPECT_EQ(at(first, 8), static_cast<UInt32>(entry.startPTS));
    EXPECT_EQ(at(first, 12), 9000u);
    EXPECT_EQ(at(first, 16), 5u);
    EXPECT_EQ(std::memcmp(first + 20, start.params, 48), 0);
    EXPECT_EQ(second[0], 1u);
    EXPECT_EQ(at(second, 12), 9000u - 2 * 3600u);
    EXPECT_EQ(at(second, 16), hdAvcIfo_EffectInfo::kWithinScene);
    EXPECT_EQ(second[20], 7u);

    std::string printed;
    auto console = [&printed](std::string line) {
        std::vector<char*> argv;
        for (char* w = std::strtok(line.data(), " "); w != nullptr; w = std::strtok(nullptr, " ")) argv.push_back(w);
        printed += testing::internal::GetCapturedStdout();
        testing::internal::CaptureStdout();
        hdAvcIfo_Mcmd::ExecCmdHdAvc(static_cast<long>(argv.size()), argv.data());
        std::string answer = testing::internal::GetCapturedStdout();
        testing::internal::CaptureStdout();
        printed += answer;
        return answer;
    };
    char lines[160];
    std::snprintf(lines, sizeof lines, "Start 0005 0x%016llX 0x00002328\r\nend   0080 0x%016llX 0x%08X\r\n",
                  static_cast<unsigned long long>(entry.startPTS), static_cast<unsigned long long>(entry.endPTS),
                  entry.endDur);
    const bool errorChannel = hdAvcIfo_Mon::Err().GetEnable();
    hdAvcIfo_Mon::Err().SetEnable(true);
    const std::string text = console("HDAVC LDEBUG GETEFFECTINFO");
    hdAvcIfo_Mon::Err().SetEnable(errorChannel);
    EXPECT_NE(text.find(lines), std::string::npos) << text;
    ASSERT_EQ(f.ClosePBFileCmd(), 0u);

    open(hdAvcIfo_Play::kSingle, 0, 0xffff, 2);
    describe();
    EXPECT_EQ(start.on | end.on, 0u) << "a real chapter has no effects";
    ASSERT_EQ(f.ClosePBFileCmd(), 0u);
    m_output += printed;
    Clean();
}

// A recording cut off before its first entry point: the recovery deletes its chapter and clip,
// asks to run again, then removes the stream file that no chapter holds and ends with all
// counters 0.
TEST_F(HdavcJournalCard, ARecordingCutBeforeItsFirstEntryPointLosesItsChapterAndItsStreamFile) {
    ASSERT_NO_FATAL_FAILURE(Load());
    ASSERT_NO_FATAL_FAILURE(Record(1));
    hdAvcIfo_DB& db = Db();
    Backup& backup = *Front()->GetBackup();
    char name[16] = {};
    ASSERT_EQ(db.GetIndex()->GetExtData()->GetMakerPriv()->GetFreeClipNumber(name, 0), 0u);
    hdAvcIfo_File& file = *db.GetFile();
    char stream[16] = {};
    std::memcpy(stream, name, 5);
    file.AppendStreamExt(stream);
    ASSERT_EQ(file.ChdirWithChk(file.GetStreamPath()), 0u);
    std::vector<UInt8> packets(192 * 64, 0xff);
    ASSERT_EQ(file.Open(stream, 2, 0), 0u);
    ASSERT_EQ(file.Write(packets.data(), static_cast<UInt32>(packets.size())), 0u);
    ASSERT_EQ(file.Close(), 0u);
    const std::string streams = Mtools("mdir -/ -b x:/AVCHD/BDMV/STREAM/");
    ASSERT_NE(streams.find(name), std::string::npos) << streams;

    ProgramStream video{0x1b, 0x1011, 4, 3, 3, 0, 0, 0, {}}, audio{0x81, 0x1100, 0, 0, 0, 0, 3, 1, {'e', 'n', 'g'}};
    ProgramStream none{};
    const UInt8 maker[10] = {};
    backup.CreateStreamFile(name);
    backup.CreateRecClipInfo(1, name, 0, &video, &audio, &none, maker);
    UInt8 start[32] = {};
    const UInt32 in = 2000000;
    std::memcpy(start, &in, 4);
    backup.ChapterStart(0, 1, start, 0, 1);

    hdAvcIfo_Restore& restore = *Front()->GetRestore();
    ASSERT_EQ(restore.FlashReload(), 0u);
    EXPECT_EQ(restore.GetState(), static_cast<UInt32>(hdAvcIfo_Restore::kMovRec));
    EXPECT_EQ(restore.IsNeedRecovery(), 1u);
    ASSERT_EQ(db.GetPlayList(0)->GetPlayItemCount(), 2u);
    EXPECT_EQ(restore.RecoveryForMovRec(), 0xa0f20011u) << "the chapter without entry points went";
    EXPECT_EQ(db.GetPlayList(0)->GetPlayItemCount(), 1u);
    EXPECT_FALSE(db.IsClipInfoExist(1));
    EXPECT_EQ(restore.RecoveryForMovRec(), 0u);
    UInt32 counts[4] = {9, 9, 9, 9};
    restore.GetRecordingCounts(counts);
    EXPECT_EQ(std::vector<UInt32>(counts, counts + 4), (std::vector<UInt32>{0, 0, 0, 0}));
    const std::string after = Mtools("mdir -/ -b x:/AVCHD/BDMV/STREAM/");
    EXPECT_EQ(after.find(name), std::string::npos) << after;
    Clean();
}

// The frame grid through the reference: a later start goes up to the next frame, an earlier
// one takes the reference's offset, a start on the grid stays.
TEST(HdavcJournalGrid, AStartIsSnappedToTheFrameGridThroughTheReference) {
    EXPECT_EQ(hdAvcIfo_Restore::SnapToFrameGrid(100, 10, 3003), 1511u);
    EXPECT_EQ(hdAvcIfo_Restore::SnapToFrameGrid(10, 100, 3003), 100u);
    EXPECT_EQ(hdAvcIfo_Restore::SnapToFrameGrid(10 + 3600, 10, 3600), 10u + 3600);
    EXPECT_EQ(hdAvcIfo_Restore::SnapToFrameGrid(10, 10 + 2 * 3600 + 100, 3600), 110u);
}

// A stream shorter than its clip declares by more than an alignment unit: entry points are
// dropped from the end until the rounded start fits, the clip, its play item and the stream
// file are cut there; the play item plays up to the first dropped entry point (the groups
// before it are whole on the card).
TEST_F(HdavcJournalCard, AStreamShorterThanItsClipIsCutBackToItsLastWholeEntryPoint) {
    ASSERT_NO_FATAL_FAILURE(Load());
    ASSERT_NO_FATAL_FAILURE(Record(1));
    hdAvcIfo_DB& db = Db();
    hdAvcIfo_Config& config = *Front()->GetConfig();
    config.SetAlignmentInfo(2048);
    ASSERT_EQ(config.GetAlignmentByte(), 6144u);
    Backup& backup = *Front()->GetBackup();
    char name[16] = {};
    ASSERT_EQ(db.GetIndex()->GetExtData()->GetMakerPriv()->GetFreeClipNumber(name, 0), 0u);
    hdAvcIfo_File& file = *db.GetFile();
    char stream[16] = {};
    std::memcpy(stream, name, 5);
    file.AppendStreamExt(stream);
    // 250 packets and a part reached the card of the 384 the clip declares.
    const UInt64 written = 250 * 192 + 100;
    ASSERT_EQ(file.ChdirWithChk(file.GetStreamPath()), 0u);
    std::vector<UInt8> packets(written, 0xff);
    ASSERT_EQ(file.Open(stream, 2, 0), 0u);
    ASSERT_EQ(file.Write(packets.data(), static_cast<UInt32>(packets.size())), 0u);
    ASSERT_EQ(file.Close(), 0u);

    ProgramStream video{0x1b, 0x1011, 4, 3, 3, 0, 0, 0, {}}, audio{0x81, 0x1100, 0, 0, 0, 0, 3, 1, {'e', 'n', 'g'}};
    ProgramStream none{};
    const UInt8 maker[10] = {};
    backup.CreateStreamFile(name);
    backup.CreateRecClipInfo(1, name, 0, &video, &audio, &none, maker);
    UInt8 start[32] = {};
    const UInt32 in = 2000000;
    std::memcpy(start, &in, 4);
    backup.ChapterStart(0, 1, start, 0, 1);
    EpEntryRecord eps[6];
    for (UInt32 e = 0; e < 6; ++e) eps[e] = EpEntryRecord::Make((in + e * 45000) >> 8, 64, 10);
    backup.AddEpInfo(0, 1, 6, 0, in + 6 * 45000, reinterpret_cast<const UInt8*>(eps));

    hdAvcIfo_Restore& restore = *Front()->GetRestore();
    ASSERT_EQ(restore.FlashReload(), 0u);
    ASSERT_TRUE(db.IsClipInfoExist(1));
    hdAvcIfo_Clpi& clip = *db.GetClipInfo(1);
    ASSERT_EQ(clip.GetNumberOfSourcePackets(), 384u);
    UInt64 fs = 0, ifo = 0;
    ASSERT_EQ(restore.GetLastClpiLength(&fs, &ifo), 0u);
    EXPECT_EQ(fs, written);
    EXPECT_EQ(ifo, 384u * 192);
    EntryPointInfo dropped{};
    ASSERT_EQ(clip.GetEntryPointInfo(3, &dropped), 0u);
    const UInt32 end = hdAvcIfo_Restore::SnapToFrameGrid(dropped.pts, dropped.stcStart, config.GetRecFrameDuration());

    ASSERT_EQ(restore.RecoveryForMovRec(), 0u);
    EXPECT_EQ(clip.GetNumberOfSourcePackets(), 192u) << "the fourth entry's start, the first that fits";
    UInt32 coarse = 0, fine = 0;
    ASSERT_EQ(clip.GetEpCount(&coarse, &fine), 0u);
    EXPECT_EQ(fine, 3u);
    UInt32 itemIn = 0, itemOut = 0;
    ASSERT_EQ(db.GetPlayList(0)->GetPlayItemTimes(1, &itemIn, &itemOut), 0u);
    EXPECT_EQ(itemOut, end);
    ASSERT_EQ(restore.GetLastClpiLength(&fs, &ifo), 0u);
    EXPECT_EQ(fs, 192u * 192) << "the stream file cut at the entry";
    EXPECT_EQ(ifo, fs);
    Clean();
}

// The recovery of a load that stopped inside a recording runs the recording's repair until it
// ends, writes the set and opens a new journal sector: the card keeps the first recording only.
TEST_F(HdavcJournalCard, TheRecoveryOfAnInterruptedRecordingRepairsItUntilItEndsAndWritesTheSet) {
    ASSERT_NO_FATAL_FAILURE(Load());
    ASSERT_NO_FATAL_FAILURE(Record(1));
    const std::string recorded = DatabaseFiles();
    hdAvcIfo_DB& db = Db();
    Backup& backup = *Front()->GetBackup();
    char name[16] = {};
    ASSERT_EQ(db.GetIndex()->GetExtData()->GetMakerPriv()->GetFreeClipNumber(name, 0), 0u);
    hdAvcIfo_File& file = *db.GetFile();
    char stream[16] = {};
    std::memcpy(stream, name, 5);
    file.AppendStreamExt(stream);
    ASSERT_EQ(file.ChdirWithChk(file.GetStreamPath()), 0u);
    std::vector<UInt8> packets(192 * 64, 0xff);
    ASSERT_EQ(file.Open(stream, 2, 0), 0u);
    ASSERT_EQ(file.Write(packets.data(), static_cast<UInt32>(packets.size())), 0u);
    ASSERT_EQ(file.Close(), 0u);
    ProgramStream video{0x1b, 0x1011, 4, 3, 3, 0, 0, 0, {}}, audio{0x81, 0x1100, 0, 0, 0, 0, 3, 1, {'e', 'n', 'g'}};
    ProgramStream none{};
    const UInt8 maker[10] = {};
    backup.CreateStreamFile(name);
    backup.CreateRecClipInfo(1, name, 0, &video, &audio, &none, maker);
    UInt8 start[32] = {};
    const UInt32 in = 2000000;
    std::memcpy(start, &in, 4);
    backup.ChapterStart(0, 1, start, 0, 1);

    // The power cut: the next load takes the journal.
    ASSERT_NO_FATAL_FAILURE(Load());
    hdAvcIfo_Restore& restore = *Front()->GetRestore();
    EXPECT_EQ(restore.IsNeedRecovery(), 1u);
    ASSERT_EQ(restore.Recovery(), 0u);
    EXPECT_EQ(restore.IsNeedSalvage(), 0u) << "the new sector opens with the repaired base data";
    EXPECT_EQ(Db().GetPlayList(0)->GetPlayItemCount(), 1u);
    const std::string after = Mtools("mdir -/ -b x:/AVCHD/BDMV/STREAM/");
    EXPECT_EQ(after.find(name), std::string::npos) << after;
    EXPECT_EQ(DatabaseFiles(), recorded);
    Clean();
}

// A move inside the highlight title is journalled with the highlight playlist's own video
// resolution: cut off after its record, the replay repeats the move and leaves both
// resolution settings as they were (they differ on this camera).
TEST_F(HdavcJournalCard, AHighlightMoveIsReplayedWithTheHighlightsOwnResolution) {
    ASSERT_NO_FATAL_FAILURE(Load());
    ASSERT_NO_FATAL_FAILURE(Record(3));
    hdAvcIfo& f = *Front();
    UInt32 r1 = 0, r2 = 0;
    ASSERT_EQ(f.BeginCopyChapterCmd(0, 1), 0u);
    for (UInt32 c = 1; c <= 3; ++c) ASSERT_EQ(f.ExecCopyChapterCmd(0xffff, c, 0, 0xffffffff, 1, c, &r1, &r2), 0u);
    ASSERT_EQ(f.EndCopyChapterCmd(), 0u);
    ASSERT_EQ(f.WriteDatabaseFilesCmd(), 0u);
    {
        // The title made a highlight playlist, as the medium may hold one, and written.
        hdAvcIfo_IndexExtData& ext = *Db().GetIndex()->GetExtData();
        const UInt16 title = f.GetTools()->GetTitleNoByMakerKey(1);
        ASSERT_NE(title, 0xffff);
        UInt32 items = 0, marks = 0, size = 0, kind = 0;
        UInt64 duration = 0;
        ASSERT_EQ(ext.GetMakerPriv()->GetEntryInfo(title, &items, &marks, &duration, &size, &kind), 0u);
        ASSERT_EQ(ext.GetMakerPriv()->SetPlaylistSummary(title, items, marks, static_cast<UInt32>(duration),
                                                         static_cast<UInt32>(duration >> 32), size, 2),
                  0u);
        char name[6] = {};
        UInt8 type = 0;
        ASSERT_EQ(ext.GetTable()->GetTitleEntry(title, name, &type), 0u);
        ASSERT_EQ(f.GetTools()->LoadPlayList(1, name), 0u);
        Db().GetPlayList(1)->GetExtData()->GetMakerPriv()->SetHighlight(2);
        Db().GetPlayList(1)->GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
        Db().GetIndex()->GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
        ASSERT_EQ(f.GetTools()->FlushDB(true), 0u);
        ASSERT_EQ(api->ChkAndUpdateFlash(), 0u);
    }
    ASSERT_NO_FATAL_FAILURE(Load());
    hdAvcIfo& g = *Front();
    ASSERT_NE(g.GetTools()->GetTitleNoByType(1), 0xffff) << "a highlight title";
    const UInt32 highlight = g.GetConfig()->GetHighlightPLVideoReso();
    const UInt32 virtualReso = g.GetConfig()->GetVirtualPLVideoReso();
    ASSERT_NE(highlight, virtualReso);
    ASSERT_EQ(g.BeginMoveChapterCmd(2, 2), 0u);
    ASSERT_EQ(g.ExecMoveChapterCmd(1, 1, 1, 4), 0u);
    const std::string moved = JournalDescribe(*Db().GetPlayList(1));

    // The power goes after the move's record.
    api.reset();
    ASSERT_NO_FATAL_FAILURE(Load());
    EXPECT_EQ(Front()->GetRestore()->GetState(), hdAvcIfo_Restore::kEdit);
    ASSERT_TRUE(Db().IsPlayListExist(1));
    EXPECT_EQ(JournalDescribe(*Db().GetPlayList(1)), moved) << "the move replayed";
    EXPECT_EQ(Front()->GetConfig()->GetHighlightPLVideoReso(), highlight);
    EXPECT_EQ(Front()->GetConfig()->GetVirtualPLVideoReso(), virtualReso);
}

// A set read from the card's files whose last clip declares more packets than its stream holds
// (a recovery cut the stream and its database write was refused) is trimmed to the stream at
// the load and written: the entry points whose groups end inside the stream, the stream's
// packets, the play item ending at the first entry point dropped. A clip as long as its stream
// or shorter is left as it is.
TEST_F(HdavcJournalCard, ALoadFromTheFilesTrimsALastClipLongerThanItsStream) {
    struct Case {
        UInt32 packets;  // the stream's on the card
        UInt32 entries;  // the clip's after the load
        UInt32 clipPackets;
    };
    // In order, each from the card the one before left: the recorded clip declares 400 packets,
    // an entry point every 50 and a second apart.
    const Case cases[] = {{400, 7, 400}, {450, 7, 400}, {250, 5, 250}, {230, 4, 230}};
    ASSERT_NO_FATAL_FAILURE(Load());
    ASSERT_NO_FATAL_FAILURE(Record(1));
    const std::string recorded = DatabaseFiles();
    const UInt32 item = Db().GetPlayList(0)->GetPlayItemCount() - 1;
    char stream[16] = {};
    ASSERT_EQ(Db().GetPlayList(0)->GetClipName(item, stream), 0u);
    Db().GetFile()->AppendStreamExt(stream);
    UInt32 recordedIn = 0, recordedOut = 0;
    ASSERT_EQ(Db().GetPlayList(0)->GetPlayItemTimes(item, &recordedIn, &recordedOut), 0u);
    auto fromFiles = [this] {
        api.reset();
        api.reset(new hdAvcIfo_If(nullptr, 2));
        ASSERT_EQ(api->SetTvSystemOfDevice(1), 0u);
        ASSERT_EQ(api->SetVirtualVideoResolution(1), 0u);
        ASSERT_EQ(api->Load(dfs, 1, 2), 0u);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.packets);
        hdAvcIfo_File& f = *Db().GetFile();
        ASSERT_EQ(f.ChdirWithChk(f.GetStreamPath()), 0u);
        std::vector<UInt8> packets(static_cast<size_t>(c.packets) * 192, 0xff);
        ASSERT_EQ(f.Remove(stream), 0u);
        ASSERT_EQ(f.Open(stream, 2, 0), 0u);
        ASSERT_EQ(f.Write(packets.data(), static_cast<UInt32>(packets.size())), 0u);
        ASSERT_EQ(f.Close(), 0u);
        // Loaded twice: the second load reads what the first wrote.
        for (int pass = 0; pass < 2; ++pass) {
            ASSERT_NO_FATAL_FAILURE(fromFiles());
            ASSERT_TRUE(Db().IsClipInfoExist(item));
            hdAvcIfo_Clpi& clip = *Db().GetClipInfo(item);
            EXPECT_EQ(clip.GetNumberOfSourcePackets(), c.clipPackets) << "load " << pass;
            UInt32 coarse = 0, fine = 0;
            ASSERT_EQ(clip.GetEpCount(&coarse, &fine), 0u);
            EXPECT_EQ(fine, c.entries) << "load " << pass;
            UInt32 in = 0, out = 0;
            ASSERT_EQ(Db().GetPlayList(0)->GetPlayItemTimes(item, &in, &out), 0u);
            EXPECT_EQ(in, recordedIn);
            // The item ends where the first entry point dropped began (a second per group).
            EXPECT_EQ(out, c.entries < 7 ? recordedIn + c.entries * 45000 : recordedOut) << "load " << pass;
        }
        if (c.entries == 7) { EXPECT_EQ(DatabaseFiles(), recorded) << "the recorded set left as it was"; }
    }
    Clean();
}
