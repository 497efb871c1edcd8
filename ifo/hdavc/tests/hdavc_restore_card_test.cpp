// The recovery of a card after a power loss in the middle of a real-chapter deletion or a
// menu deletion, and after a recording whose stream outgrew its clip information: the card
// and the flash journal as the loss left them, the next load replays the journal, and the
// recovery repairs what the replayed state names, writes the set and reads it back. The
// deletions end in the database of the same deletion run to its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "flashbackup/backuplib/backup_lib.h"
#include "flashbackup/backupmgr/tests/manager_on_flash.h"
#include "fs/fsys/tests/fsys_fixture.h"
#include "ifo/framework/ifo_framework.h"
#include "ifo/hdavc/CMN/hdavc_backup.h"
#include "ifo/hdavc/CMN/hdavc_config.h"
#include "ifo/hdavc/CMN/hdavc_file.h"
#include "ifo/hdavc/DB/hdavc_clpi_maker_priv.h"
#include "ifo/hdavc/DB/hdavc_db_tools.h"
#include "ifo/hdavc/DB/hdavc_index.h"
#include "ifo/hdavc/DB/hdavc_mpls.h"
#include "ifo/hdavc/IF/hdavc_restore.h"
#include "ifo/hdavc/hdavc_frontend.h"
#include "ifo/hdavc/hdavc_ifo_if.h"
#include "ifo/hdavc/hdavc_lib.h"
#include "ifo/hdavc/hdavc_sequence.h"
#include "ifo/hdavc/tests/hdavc_journal_card_fixture.h"
#include "mpr/dfs/tests/dfs_fixture.h"
#include "sim/cardslot/cardslot.h"
#include "tools/avchd/avchd_recording.h"

namespace {

class HdavcRestoreCard : public hdavctest::JournalledCardTest {
protected:
    HdavcRestoreCard() : JournalledCardTest("hdavc-restore") {}
    void Restart() {
        Stop();
        Start();
    }
    // The medium loaded from the flash journal as a 50 Hz camera.
    void Load() { LoadAs(true, true); }
    // The power goes: what was in memory is lost, the card and the journal stay; the next
    // load replays the journal.
    void PowerLoss() {
        api.reset();
        ASSERT_NO_FATAL_FAILURE(Load());
    }
    hdAvcIfo_DB& Db() { return *Front()->GetDB(); }
    hdAvcIfo_Restore& Restore() { return *Front()->GetRestore(); }
    // `count` recordings of 6 s (entry points a second apart); with `chapters`, the first
    // recording divided into three chapters of 2 s; with `newTitle`, the first recording
    // begins a title of its own. Written out; a new journal sector then opens with the base
    // data of the set.
    void Record(UInt32 count, bool chapters = false, bool newTitle = false) {
        ASSERT_EQ(Front()->GetTools()->CreateBdmvDirs(), 0u);
        for (UInt32 k = 0; k < count; ++k) {
            std::vector<avchd::EntryPoint> points;
            for (UInt32 e = 0; e <= 6; ++e) points.push_back({900000 + e * 90000ULL, e * 50, 0x800});
            char clip[6] = {};
            const char* what = "";
            ASSERT_EQ(avchd::RecordClip(Db(), 2, points, avchd::FillerStream(400), newTitle && k == 0, clip, &what), 0u)
                << what;
        }
        if (chapters) {
            hdAvcIfo_DBTools& tools = *Front()->GetTools();
            ASSERT_EQ(Db().BindPlayListClips(0), 0u);
            UInt32 in = 0, out = 0;
            ASSERT_EQ(Db().GetPlayList(0)->GetPlayItemTimes(0, &in, &out), 0u);
            ASSERT_EQ(tools.AddMark(0, 0, in + 2 * 45000), 0u);
            ASSERT_EQ(tools.AddMark(0, 0, in + 4 * 45000), 0u);
            ASSERT_EQ(tools.FlushDB(), 0u);
        }
        ASSERT_EQ(api->ChkAndUpdateFlash(), 0u);
    }
    // The file names of a folder below BDMV, sorted as listed.
    std::vector<std::string> Names(const char* folder) {
        std::vector<std::string> names;
        const std::string listing = Mtools(std::string("mdir -/ -b x:/AVCHD/BDMV/") + folder);
        size_t at = 0;
        while (at < listing.size()) {
            size_t end = listing.find('\n', at);
            if (end == std::string::npos) end = listing.size();
            std::string path = listing.substr(at, end - at);
            at = end + 1;
            while (!path.empty() && (path.back() == '\r' || path.back() == '/')) path.pop_back();
            const size_t slash = path.rfind('/');
            if (slash != std::string::npos && path.find('.', slash) != std::string::npos) names.push_back(path.substr(slash + 1));
        }
        return names;
    }
    // The database files with their bytes and the stream files with their lengths.
    std::string Card() {
        std::string text;
        for (const char* folder : {"", "PLAYLIST/", "CLIPINF/"}) {
            for (const std::string& name : Names(folder)) {
                if (name.find(".BDM") == std::string::npos && name.find(".MPL") == std::string::npos &&
                    name.find(".CPI") == std::string::npos)
                    continue;
                if (name == "INDEX.BDM") {
                    // The index as read back: its length, titles and clip table (the table's
                    // order is the order the clips were entered in, which is not the point).
                    text += name + " " + std::to_string(Mtools("mtype 'x:/AVCHD/BDMV/INDEX.BDM'").size()) + "\n";
                    continue;
                }
                text += name + "\n" + Mtools(std::string("mtype 'x:/AVCHD/BDMV/") + folder + name + "'") + "\n";
            }
        }
        for (const std::string& name : Names("STREAM/"))
            text += name + " " + std::to_string(Mtools("mtype 'x:/AVCHD/BDMV/STREAM/" + name + "'").size()) + "\n";
        return text;
    }
    // The loaded index: its titles in order and its clip table by clip name.
    std::string Index() {
        std::string text;
        hdAvcIfo_IndexExtData& ext = *Db().GetIndex()->GetExtData();
        hdAvcIfo_TableOfPLs& table = *ext.GetTable();
        for (UInt32 t = 0; t < table.TitleCount(); ++t) {
            char name[6] = {};
            UInt8 type = 0;
            EXPECT_EQ(table.GetTitleEntry(t, name, &type), 0u);
            UInt32 items = 0, marks = 0, size = 0, highlight = 0;
            UInt64 duration = 0;
            EXPECT_EQ(ext.GetMakerPriv()->GetEntryInfo(t, &items, &marks, &duration, &size, &highlight), 0u);
            text += "title " + std::string(name) + " kind " + std::to_string(type) + " items " + std::to_string(items) +
                    " marks " + std::to_string(marks) + " duration " + std::to_string(duration) + " bytes " +
                    std::to_string(size) + "\n";
        }
        std::vector<std::string> clips;
        hdAvcIfo_IndexMakerPriv& maker = *ext.GetMakerPriv();
        for (UInt32 c = 0; c < maker.GetClipCount(); ++c) {
            IndexClipRecord r{};
            EXPECT_EQ(maker.GetClipEntry(c, &r), 0u);
            clips.push_back("clip " + std::string(r.name, 5) + " coarse " + std::to_string(r.coarse) + " fine " +
                            std::to_string(r.fine) + " kind " + std::to_string(r.kind) + " bytes " +
                            std::to_string(r.fileSize) + "\n");
        }
        std::sort(clips.begin(), clips.end());
        for (const std::string& c : clips) text += c;
        text += "invalid clips " + std::to_string(maker.GetInvalidClipCount()) + "\n";
        return text;
    }
    // The card's database tree copied off under the long names and read by bd_info; its
    // output (empty when bd_info is not installed).
    std::string BdInfo() {
        if (fsystest::run("command -v bd_info >/dev/null && command -v mcopy >/dev/null", nullptr) != 0) return "";
        const std::string dir = fsystest::media("restore-tree");
        const std::string from = fsystest::mtools(m_image) + "mcopy -n x:/AVCHD/BDMV/";
        const std::string to = dir + "/BDMV/";
        std::string copy = "rm -rf '" + dir + "' && mkdir -p '" + to + "PLAYLIST' '" + to + "CLIPINF' '" + to +
                           "STREAM' && " + from + "INDEX.BDM '" + to + "index.bdmv' && " + from + "MOVIEOBJ.BDM '" +
                           to + "MovieObject.bdmv'";
        auto stem = [](const std::string& name) { return name.substr(0, name.find('.')); };
        for (const std::string& n : Names("PLAYLIST/"))
            copy += " && " + from + "PLAYLIST/" + n + " '" + to + "PLAYLIST/" + stem(n) + ".mpls'";
        for (const std::string& n : Names("CLIPINF/"))
            copy += " && " + from + "CLIPINF/" + n + " '" + to + "CLIPINF/" + stem(n) + ".clpi'";
        for (const std::string& n : Names("STREAM/"))
            copy += " && " + from + "STREAM/" + n + " '" + to + "STREAM/" + stem(n) + ".m2ts'";
        std::string out;
        int rc = fsystest::run("(" + copy + ")", &out);
        if (rc == 0) rc = fsystest::run("bd_info '" + dir + "'", &out);
        fsystest::run("rm -rf '" + dir + "'", nullptr);
        EXPECT_EQ(rc, 0) << out;
        return rc == 0 ? out : "bd_info failed";
    }

    // A recording after the written ones, as far as its journal and its stream reached the
    // card when the power went: `written` bytes of packets of PID 0x333, the records of its
    // stream file (with `opened`), its clip, its chapter's start and, with entries, one batch of
    // entry points at those packets declaring `declared` packets. Its clip's name.
    std::string CutRecording(UInt64 written, bool opened, const std::vector<UInt32>& entries, UInt32 declared) {
        hdAvcIfo_DB& db = Db();
        Backup& backup = *Front()->GetBackup();
        char name[16] = {};
        EXPECT_EQ(db.GetIndex()->GetExtData()->GetMakerPriv()->GetFreeClipNumber(name, 0), 0u);
        hdAvcIfo_File& file = *db.GetFile();
        char stream[16] = {};
        std::memcpy(stream, name, 5);
        file.AppendStreamExt(stream);
        if (written != 0) {
            std::vector<UInt8> bytes(written, 0xff);
            for (UInt64 at = 0; at + 8 <= written; at += 192) {
                bytes[at + 4] = 0x47;
                bytes[at + 5] = 0x03;
                bytes[at + 6] = 0x33;
                bytes[at + 7] = 0x10;
            }
            EXPECT_EQ(file.ChdirWithChk(file.GetStreamPath()), 0u);
            EXPECT_EQ(file.Open(stream, 2, 0), 0u);
            EXPECT_EQ(file.Write(bytes.data(), static_cast<UInt32>(bytes.size())), 0u);
            EXPECT_EQ(file.Close(), 0u);
        }
        if (!db.IsPlayListExist(0)) {
            // The card's first recording: its playlist is made first.
            char playList[6] = {};
            EXPECT_EQ(db.GetIndex()->GetExtData()->GetFreeNumber(playList, 1), 0u);
            backup.CreatePlayList(0, playList);
        }
        const UInt32 item = db.IsPlayListExist(0) ? db.GetPlayList(0)->GetPlayItemCount() : 0;
        const ProgramStream video{0x1b, 0x1011, 4, 3, 3, 0, 0, 0, {}};
        const ProgramStream audio{0x81, 0x1100, 0, 0, 0, 0, 3, 1, {'e', 'n', 'g'}};
        const ProgramStream none{};
        const UInt8 maker[10] = {};
        if (opened) backup.CreateStreamFile(name);
        backup.CreateRecClipInfo(item, name, 0, &video, &audio, &none, maker);
        UInt8 start[32] = {};
        const UInt32 in = 2000000;
        std::memcpy(start, &in, 4);
        backup.ChapterStart(0, item, start, 0, 1);
        if (!entries.empty()) {
            std::vector<EpEntryRecord> eps;
            for (size_t e = 0; e < entries.size(); ++e) {
                const UInt32 next = e + 1 < entries.size() ? entries[e + 1] : declared;
                eps.push_back(EpEntryRecord::Make((in + static_cast<UInt32>(e) * 45000) >> 8, next - entries[e], 10));
            }
            // The record names the first entry's source packet; the entries' distances reach
            // the declared end from there.
            backup.AddEpInfo(0, item, static_cast<UInt32>(eps.size()), entries.front(),
                             in + static_cast<UInt32>(entries.size()) * 45000, reinterpret_cast<const UInt8*>(eps.data()));
        }
        return std::string(name, 5);
    }
    // The length of a stream file of the card (0 when it is not there) and the PID of its
    // packet n.
    UInt64 StreamLength(const std::string& clip) { return StreamBytes(clip).size(); }
    std::string StreamBytes(const std::string& clip) {
        const std::vector<std::string> names = Names("STREAM/");
        for (const std::string& n : names)
            if (n == clip + ".MTS") return Mtools("mtype 'x:/AVCHD/BDMV/STREAM/" + n + "'");
        return "";
    }
    static UInt32 Pid(const std::string& bytes, UInt32 packet) {
        const size_t at = static_cast<size_t>(packet) * 192;
        if (at + 7 > bytes.size()) return 0xffffffff;
        return (static_cast<UInt8>(bytes[at + 5]) & 0x1f) << 8 | static_cast<UInt8>(bytes[at + 6]);
    }

};

}  // namespace

// A real-chapter deletion cut off by a power loss, once in its stream-file work (the journal
// names the deletion: DELETE_REAL) and once after it, before the database files were written
// (the journal has the deletion's clip renames and trash: DELETE_TRASH). The recovery runs
// the deletion again on the medium, or brings the set in line with the files in memory; both
// end in the database and stream files of the deletion run to its end.
TEST_F(HdavcRestoreCard, ADeletionCutOffByAPowerLossIsRecoveredIntoTheUncutDeletion) {
    struct Deletion {
        const char* what;
        UInt32 recordings;
        bool chapters;
        UInt32 chapter;
    } deletions[] = {
        {"the middle recording of three", 3, false, 2},
        {"the middle chapter of a recording", 1, true, 2},
    };
    enum Cut { kUncut, kInFileWork, kBeforeWrite };
    for (const Deletion& d : deletions) {
        SCOPED_TRACE(d.what);
        std::string card[3], before;
        for (int cut = kUncut; cut <= kBeforeWrite; ++cut) {
            SCOPED_TRACE(cut);
            Restart();
            ASSERT_NO_FATAL_FAILURE(Load());
            ASSERT_NO_FATAL_FAILURE(Record(d.recordings, d.chapters));
            if (cut == kUncut) before = Card();
            hdAvcIfo_DBTools& tools = *Front()->GetTools();
            ASSERT_EQ(Front()->BeginDeleteChapterCmd(0), 0u);
            if (cut == kInFileWork) tools.SetStreamStepLimit(1);
            const UInt32 rc = Front()->ExecDeleteChapterCmd(0xffff, d.chapter, 1);
            tools.SetStreamStepLimit(hdAvcIfo_DBTools::kNoStreamStepLimit);
            if (cut == kUncut) {
                ASSERT_EQ(rc, 0u);
                ASSERT_EQ(Front()->WriteDatabaseFilesCmd(), 0u);
            } else {
                if (cut == kInFileWork) EXPECT_NE(rc, 0u) << "the work stopped after its first file step";
                else ASSERT_EQ(rc, 0u);
                ASSERT_NO_FATAL_FAILURE(PowerLoss());
                EXPECT_EQ(Restore().GetState(), static_cast<UInt32>(cut == kInFileWork ? hdAvcIfo_Restore::kDeleteReal
                                                                                        : hdAvcIfo_Restore::kDeleteTrash));
                bool need = false;
                ASSERT_EQ(api->IsNeedRecovery(&need), 0u);
                EXPECT_TRUE(need);
                ASSERT_EQ(api->Recovery(), 0u);
                EXPECT_EQ(Restore().GetState(), static_cast<UInt32>(hdAvcIfo_Restore::kStop));
                ASSERT_EQ(api->IsNeedRecovery(&need), 0u);
                EXPECT_FALSE(need) << "the recovery started a journal from the repaired set";
            }
            card[cut] = Card();
            Clean();
            if (cut != kUncut) { EXPECT_NE(BdInfo(), "bd_info failed"); }
            // Read back: the deleted chapter is gone from the title set.
            ASSERT_NO_FATAL_FAILURE(PowerLoss());
            card[cut] += Index();
            UInt32 chapters = 0;
            ASSERT_EQ(api->GetChapterCnt(0, 0xffff, &chapters), 0u);
            EXPECT_EQ(chapters, 2u);
        }
        EXPECT_NE(card[kUncut], before) << "the deletion changed the card";
        EXPECT_EQ(card[kInFileWork], card[kUncut]);
        EXPECT_EQ(card[kBeforeWrite], card[kUncut]);
    }
}

// A real-chapter deletion cut off before the database files were written, on a card of two
// real titles whose first (untouched by the deletion and held by no slot) has lost its
// playlist file: the recovery drops that title and keeps the second, which has lost the
// chapter.
TEST_F(HdavcRestoreCard, ATitleWhosePlaylistFileIsGoneIsDroppedByTheRecovery) {
    ASSERT_NO_FATAL_FAILURE(Load());
    ASSERT_NO_FATAL_FAILURE(Record(2));
    ASSERT_NO_FATAL_FAILURE(Record(2, false, true));
    hdAvcIfo_TableOfPLs& table = *Db().GetIndex()->GetExtData()->GetTable();
    ASSERT_EQ(table.TitleCount(), 2u);
    char first[6] = {}, second[6] = {};
    UInt8 kind = 0;
    ASSERT_EQ(table.GetTitleEntry(0, first, &kind), 0u);
    ASSERT_EQ(table.GetTitleEntry(1, second, &kind), 0u);

    ASSERT_EQ(Front()->BeginDeleteChapterCmd(0), 0u);
    ASSERT_EQ(Front()->ExecDeleteChapterCmd(0xffff, 3, 1), 0u);
    ASSERT_NO_FATAL_FAILURE(PowerLoss());
    ASSERT_EQ(Restore().GetState(), static_cast<UInt32>(hdAvcIfo_Restore::kDeleteTrash));
    // The first title's file goes missing before the recovery.
    hdAvcIfo_File& file = *Db().GetFile();
    ASSERT_EQ(file.ChdirWithChk(file.GetPlayListPath()), 0u);
    ASSERT_EQ(file.Remove((std::string(first) + ".MPL").c_str()), 0u);
    ASSERT_EQ(api->Recovery(), 0u);
    ASSERT_NO_FATAL_FAILURE(PowerLoss());
    hdAvcIfo_TableOfPLs& after = *Db().GetIndex()->GetExtData()->GetTable();
    ASSERT_EQ(after.TitleCount(), 1u);
    char name[6] = {};
    ASSERT_EQ(after.GetTitleEntry(0, name, &kind), 0u);
    EXPECT_EQ(std::string(name), std::string(second));
    UInt32 chapters = 0;
    ASSERT_EQ(api->GetChapterCnt(0, 0xffff, &chapters), 0u);
    EXPECT_EQ(chapters, 1u);
    Clean();
    EXPECT_NE(BdInfo(), "bd_info failed");
}

// A menu deletion cut off by a power loss after it began (its journal's first record): the
// recovery removes the first-playback and top-menu playlists with their files and leaves the
// recordings' title.
TEST_F(HdavcRestoreCard, AMenuDeletionCutOffIsCompletedByTheRecovery) {
    ASSERT_NO_FATAL_FAILURE(Load());
    ASSERT_NO_FATAL_FAILURE(Record(1));
    hdAvcIfo_DB& db = Db();
    hdAvcIfo_IndexExtData& ext = *db.GetIndex()->GetExtData();
    // Two menu playlists on the card, listed by the index.
    const char* menus[] = {"01001", "01002"};
    for (UInt32 k = 0; k < 2; ++k) {
        ASSERT_EQ(db.CreatePlayList(2, menus[k]), 0u);
        db.GetPlayList(2)->GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
        ASSERT_EQ(db.FlushPlayList(2), 0u);
        ASSERT_EQ(db.ReleasePlayList(2), 0u);
        UInt32 at = 0;
        ASSERT_EQ(k == 0 ? ext.AddFirstPlaybackPlayList(&at, menus[k]) : ext.AddTopMenuPlayList(&at, menus[k]), 0u);
    }
    db.GetIndex()->GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    ASSERT_EQ(Front()->WriteDatabaseFilesCmd(), 0u);
    ASSERT_EQ(api->ChkAndUpdateFlash(), 0u);
    for (const char* m : menus)
        ASSERT_NE(Mtools(std::string("mdir -b 'x:/AVCHD/BDMV/PLAYLIST/") + m + ".MPL'").find(m), std::string::npos);

    ASSERT_EQ(Front()->GetBackup()->DeleteMenuFilesStart(), 0u);
    ASSERT_NO_FATAL_FAILURE(PowerLoss());
    ASSERT_EQ(Restore().GetState(), static_cast<UInt32>(hdAvcIfo_Restore::kDeleteMenu));
    ASSERT_EQ(api->Recovery(), 0u);
    EXPECT_EQ(Restore().GetState(), static_cast<UInt32>(hdAvcIfo_Restore::kStop));
    ASSERT_NO_FATAL_FAILURE(PowerLoss());
    hdAvcIfo_TableOfPLs& table = *Db().GetIndex()->GetExtData()->GetTable();
    EXPECT_EQ(table.FirstCount(), 0u);
    EXPECT_EQ(table.TopCount(), 0u);
    EXPECT_EQ(table.TitleCount(), 1u);
    const std::vector<std::string> left = Names("PLAYLIST/");
    for (const char* m : menus)
        EXPECT_EQ(std::find(left.begin(), left.end(), std::string(m) + ".MPL"), left.end()) << m;
    EXPECT_EQ(left.size(), 1u);
    UInt32 chapters = 0;
    ASSERT_EQ(api->GetChapterCnt(0, 0xffff, &chapters), 0u);
    EXPECT_EQ(chapters, 1u);
    Clean();
    EXPECT_NE(BdInfo(), "bd_info failed");
}

// The replayed recording clip and menu clip: the recording clip takes its streams (the
// subtitle's too) and the camera's model name with the device suffix; the menu clip is of
// application type 2 where the library's operation parameter (bit value 4) asks for it.
TEST_F(HdavcRestoreCard, TheReplayedClipsTakeTheModelNameAndTheMenuApplicationType) {
    ASSERT_NO_FATAL_FAILURE(Load());
    ASSERT_NO_FATAL_FAILURE(Record(1));
    Backup& backup = *Front()->GetBackup();
    const ProgramStream video{0x1b, 0x1011, 4, 3, 3, 0, 0, 0, {}};
    const ProgramStream audio{0x81, 0x1100, 0, 0, 0, 0, 3, 1, {'e', 'n', 'g'}};
    const ProgramStream pg{0x90, 0x1200, 0, 0, 0, 0, 0, 0, {'j', 'p', 'n'}};
    const ProgramStream ig{0x91, 0x1400, 0, 0, 0, 0, 0, 0, {'u', 'n', 'd'}};
    const UInt8 ep[10] = {0x10, 0x11, 1};
    char product[16] = {};
    hdAvcIfo_DB::ProductNameFor(Front()->GetConfig(), product);
    for (UInt8 flags : {0, 4}) {
        SCOPED_TRACE(static_cast<int>(flags));
        ASSERT_EQ(BackupLib::SetEepData(0x101a800, 1, &flags), 0u);
        ASSERT_EQ(backup.ChangeSector(), 0u);
        ASSERT_EQ(backup.CreateRecClipInfo(5, "00007", 1, &video, &audio, &pg, ep), 0u);
        ASSERT_EQ(backup.CreateMenuClipInfo(&video, &ig, ep), 0u);
        ASSERT_EQ(Restore().FlashReload(), 0u);
        ASSERT_TRUE(Db().IsClipInfoExist(5));
        hdAvcIfo_Clpi& clip = *Db().GetClipInfo(5);
        EXPECT_EQ(std::string(clip.GetName(), 5), "00007");
        EXPECT_EQ(clip.GetApplicationType(), 1u);
        ProgramStream stream{};
        ASSERT_EQ(clip.GetStream(3, 0, &stream), 0u) << "the subtitle stream has its room";
        EXPECT_EQ(stream.pid, 0x1200u);
        char name[16] = {};
        ASSERT_EQ(clip.GetExtData()->GetMakerPriv()->GetProductName(name), 0u);
        EXPECT_EQ(std::string(name, 16), std::string(product, 16));
        ASSERT_TRUE(Db().IsClipInfoExist(1001));
        hdAvcIfo_Clpi& menu = *Db().GetClipInfo(1001);
        EXPECT_EQ(menu.GetApplicationType(), flags == 4 ? 2u : 1u);
        ASSERT_EQ(menu.GetExtData()->GetMakerPriv()->GetProductName(name), 0u);
        EXPECT_EQ(std::string(name, 16), std::string(product, 16));
        // Gone before the next sector: its base data does not take these two clips without
        // entry points (the pack of their images fails).
        ASSERT_EQ(Db().ReleaseClipInfo(5), 0u);
        ASSERT_EQ(Db().ReleaseClipInfo(1001), 0u);
    }
    const UInt8 clear = 0;
    ASSERT_EQ(BackupLib::SetEepData(0x101a800, 1, &clear), 0u);
}

// A recording cut off by a power loss, recovered at the next load through the front end. The
// recovery keeps what the card holds of it in whole entry points aligned to the card's unit
// of 6144 bytes, or deletes it when too little or nothing of it arrived:
// - a stream longer than its clip declares is cut back to the declared length;
// - a stream shorter than its clip is cut back to the last entry point that fits, rounded up
//   to the unit; on a rewritable card the packets between that entry point and the rounded
//   end are blanked (null packets), on a write-once card they are not;
// - a stream that holds at most the first two entry points is removed with its chapter;
// - a chapter whose stream file was never created is deleted, its clip with it.
// A recovered recording's clip is written with the video coding extension its record does not
// carry.
TEST_F(HdavcRestoreCard, ARecordingCutOffIsKeptInWholeEntryPointsOrDeleted) {
    struct Cut {
        const char* what;
        UInt64 written;
        bool opened;
        std::vector<UInt32> entries;
        UInt32 declared;
        UInt8 writeOnce;
        UInt32 chapters;      // after the recovery
        UInt64 streamLength;  // of the cut recording's stream after the recovery
        UInt32 blankedFrom;   // first packet blanked (0xffffffff: none)
    } cuts[] = {
        {"a stream longer than its clip", 300 * 192 + 50, true, {0, 64, 128, 192}, 256, 0, 2, 256 * 192, 0xffffffff},
        {"a stream shorter than its clip, rewritable", 200 * 192 + 10, true, {0, 50, 100, 150, 200, 250}, 300, 0, 2,
         160 * 192, 150},
        {"a stream shorter than its clip, write-once", 200 * 192 + 10, true, {0, 50, 100, 150, 200, 250}, 300, 1, 2,
         160 * 192, 0xffffffff},
        {"a stream with only its first entry points", 80 * 192, true, {0, 50, 100, 150}, 200, 0, 1, 0, 0xffffffff},
        {"a chapter whose stream was never created", 0, false, {}, 0, 0, 1, 0, 0xffffffff},
    };
    for (const Cut& c : cuts) {
        SCOPED_TRACE(c.what);
        Restart();
        ASSERT_NO_FATAL_FAILURE(Load());
        ASSERT_NO_FATAL_FAILURE(Record(1));
        Front()->GetConfig()->SetAlignmentInfo(2048);
        const std::string clip = CutRecording(c.written, c.opened, c.entries, c.declared);
        ASSERT_NO_FATAL_FAILURE(PowerLoss());
        // A chapter's start alone names no state: the base data's STOP stays.
        EXPECT_EQ(Restore().GetState(),
                  static_cast<UInt32>(c.opened ? hdAvcIfo_Restore::kMovRec : hdAvcIfo_Restore::kStop));
        Front()->GetConfig()->SetAlignmentInfo(2048);
        ASSERT_EQ(Front()->GetConfig()->GetAlignmentByte(), 6144u);
        Restore().SetWriteOnceMedia(c.writeOnce);
        bool need = false;
        ASSERT_EQ(api->IsNeedRecovery(&need), 0u);
        EXPECT_TRUE(need);
        ASSERT_EQ(api->Recovery(), 0u);
        ASSERT_EQ(api->IsNeedRecovery(&need), 0u);
        EXPECT_FALSE(need);
        UInt32 counts[4] = {9, 9, 9, 9};
        Restore().GetRecordingCounts(counts);
        EXPECT_EQ(std::vector<UInt32>(counts, counts + 4), (std::vector<UInt32>{0, 0, 0, 0}));

        ASSERT_NO_FATAL_FAILURE(PowerLoss());
        UInt32 chapters = 0;
        ASSERT_EQ(api->GetChapterCnt(0, 0xffff, &chapters), 0u);
        EXPECT_EQ(chapters, c.chapters);
        const std::string bytes = StreamBytes(clip);
        EXPECT_EQ(bytes.size(), c.streamLength);
        if (c.chapters == 2) {
            ASSERT_TRUE(Db().IsPlayListExist(0));
            ASSERT_EQ(Db().BindPlayListClips(0), 0u);
            ASSERT_TRUE(Db().IsClipInfoExist(1));
            EXPECT_EQ(static_cast<UInt64>(Db().GetClipInfo(1)->GetNumberOfSourcePackets()) * 192, c.streamLength)
                << "the clip declares what the card holds";
            const UInt32 packets = static_cast<UInt32>(c.streamLength / 192);
            for (UInt32 n = 0; n < packets; ++n)
                ASSERT_EQ(Pid(bytes, n), n >= c.blankedFrom ? 0x1fffu : 0x333u) << "packet " << n;
        }
        Clean();
        EXPECT_NE(BdInfo(), "bd_info failed");
    }
}

// The journal of a disc build replayed: the destination's first index image gives its counts
// at the start (real playlists, the last one's play items and marks, clip entries) and the
// state STATE_BUILD_READY, the build's start its resume and interrupt positions, the stream
// copy its break point, the image after the database files STATE_BUILD_STREAM_FILES. The
// destination's reload takes only the build's records. A divide's update status and resume
// position are answered as the journal last had them.
TEST_F(HdavcRestoreCard, TheBuildsRecordsAndADivideAreAnsweredAsTheJournalHadThem) {
    ASSERT_NO_FATAL_FAILURE(Load());
    ASSERT_NO_FATAL_FAILURE(Record(2));
    Backup& backup = *Front()->GetBackup();
    // The destination's index: this card's own, two chapters in one real title.
    auto image = [&](bool start) {
        hdAvcIfo_Index& index = *Db().GetIndex();
        const UInt32 n = index.GetFileLength();
        ASSERT_EQ(start ? backup.BeginDstIndexFile(n, 2) : backup.BeginBuildAvchdEnd(n, 2), 0u);
        ASSERT_EQ(index.Write(), 0u);
        ASSERT_EQ(start ? backup.EndDstIndexFile(n) : backup.EndBuildAvchdEnd(n), 0u);
        ASSERT_FALSE(backup.GetError());
    };
    ASSERT_NO_FATAL_FAILURE(image(true));
    const DubbingPosition resume{1, 1, 0x1234}, interrupt{1, 2, 0x5678};
    ASSERT_EQ(backup.ExecBuildAvchdStart(2, &resume, &interrupt), 0u);
    ASSERT_EQ(backup.GetDubbingBreakPoint(5, 300), 0u);

    hdAvcIfo_Restore& restore = Restore();
    ASSERT_EQ(restore.FlashReload(), 0u);
    EXPECT_EQ(restore.GetState(), static_cast<UInt32>(hdAvcIfo_Restore::kBuildDbFiles));
    EXPECT_EQ(restore.GetBuildStartRealPlayLists(), 1u);
    EXPECT_EQ(restore.GetBuildStartPlayItems(), 2u);
    EXPECT_EQ(restore.GetBuildStartMarks(), 2u);
    EXPECT_EQ(restore.GetBuildStartClipEntries(), 2u);
    EXPECT_EQ(restore.GetBuildBreakEntry(), 5u);
    EXPECT_EQ(restore.GetBuildBreakPackets(), 300u);
    EXPECT_EQ(restore.GetBuildResume().time, 0x1234u);
    UInt8 interrupted = 0;
    DubbingPosition at{};
    EXPECT_EQ(Front()->GetBuildInterruptPositionCmd(&interrupted, &at), 0xa0100006u) << "before the build's recovery";
    bool need = false;
    ASSERT_EQ(api->IsNeedRecovery(&need), 0u);
    EXPECT_TRUE(need) << "a build left in the journal";

    ASSERT_NO_FATAL_FAILURE(image(false));
    ASSERT_EQ(backup.EndBuildAvchd(), 0u);
    ASSERT_EQ(restore.FlashReload(), 0u);
    EXPECT_EQ(restore.GetState(), static_cast<UInt32>(hdAvcIfo_Restore::kBuildReady)) << "the build's end";
    EXPECT_TRUE(restore.IsBuildReadyState());
    // The destination's reload replays the build's records alone and keeps the state.
    restore.ClearJournalState();
    ASSERT_EQ(restore.GetState(), static_cast<UInt32>(hdAvcIfo_Restore::kInit));
    ASSERT_EQ(backup.FlashReloadDstMedia(), 0u);
    EXPECT_EQ(restore.GetState(), static_cast<UInt32>(hdAvcIfo_Restore::kBuildReady)) << "from the build's end";
    EXPECT_EQ(restore.GetBuildBreakEntry(), 5u);
    UInt32 counts[4] = {9, 9, 9, 9};
    restore.GetRecordingCounts(counts);
    EXPECT_EQ(std::vector<UInt32>(counts, counts + 4), (std::vector<UInt32>{0, 0, 0, 0}));

    // A divide exactly at the resume point, then the journal replayed.
    ASSERT_EQ(backup.ChangeSector(), 0u);
    UInt32 in = 0, out = 0;
    ASSERT_EQ(Db().GetPlayList(0)->GetPlayItemTimes(1, &in, &out), 0u);
    hdAvcIfo_ResumeInfo point{};
    point.playListId = 0;
    point.playItemId = 1;
    point.markId = 0;
    point.ptsEpStart = in + 2 * 45000;
    DubbingPosition divideResume{1, 1, point.ptsEpStart};
    UInt32 status = 0;
    ASSERT_EQ(Front()->DivideChapterCmd(&point, &divideResume, &status), 0u);
    ASSERT_EQ(status, 3u);
    ASSERT_EQ(restore.FlashReload(), 0u);
    UInt32 replayed = 0;
    DubbingPosition position{9, 9, 9};
    ASSERT_EQ(restore.GetBuildInterruptPosition(&replayed, &position), 0u);
    EXPECT_EQ(replayed, 3u);
    EXPECT_EQ(position.b_isValid, 0u);
    EXPECT_EQ(position.time, 0u);
}

// Two real-chapter deletions in a row cut off before the database files were written: the
// replay completes the first deletion in memory when the second's record comes, and the
// recovery completes the second; the card ends as after both deletions run to their end.
TEST_F(HdavcRestoreCard, TwoDeletionsCutOffBeforeTheWriteEndInBothDeletions) {
    std::string card[2];
    for (int cut = 0; cut < 2; ++cut) {
        SCOPED_TRACE(cut);
        Restart();
        ASSERT_NO_FATAL_FAILURE(Load());
        ASSERT_NO_FATAL_FAILURE(Record(4));
        ASSERT_EQ(Front()->BeginDeleteChapterCmd(0), 0u);
        ASSERT_EQ(Front()->ExecDeleteChapterCmd(0xffff, 2, 1), 0u);
        ASSERT_EQ(Front()->ExecDeleteChapterCmd(0xffff, 2, 1), 0u);
        if (cut == 0) {
            ASSERT_EQ(Front()->WriteDatabaseFilesCmd(), 0u);
        } else {
            ASSERT_NO_FATAL_FAILURE(PowerLoss());
            ASSERT_EQ(Restore().GetState(), static_cast<UInt32>(hdAvcIfo_Restore::kDeleteTrash));
            ASSERT_EQ(api->Recovery(), 0u);
        }
        card[cut] = Card();
        Clean();
        ASSERT_NO_FATAL_FAILURE(PowerLoss());
        card[cut] += Index();
        UInt32 chapters = 0;
        ASSERT_EQ(api->GetChapterCnt(0, 0xffff, &chapters), 0u);
        EXPECT_EQ(chapters, 2u);
    }
    EXPECT_EQ(card[1], card[0]);
}

// The card's first recording cut off with only its first entry points on the card: the
// recovery deletes its only play item, and with it the playlist; the card holds no
// recording.
TEST_F(HdavcRestoreCard, TheFirstRecordingCutOffTooSoonLeavesNoPlaylist) {
    ASSERT_NO_FATAL_FAILURE(Load());
    ASSERT_NO_FATAL_FAILURE(Record(0));
    Front()->GetConfig()->SetAlignmentInfo(2048);
    const std::string clip = CutRecording(80 * 192, true, {0, 50, 100, 150}, 200);
    ASSERT_NO_FATAL_FAILURE(PowerLoss());
    ASSERT_TRUE(Db().IsPlayListExist(0)) << "the journal made the playlist";
    EXPECT_EQ(Db().GetPlayList(0)->GetPlayItemCount(), 1u);
    Front()->GetConfig()->SetAlignmentInfo(2048);
    ASSERT_EQ(api->Recovery(), 0u);
    EXPECT_FALSE(Db().IsPlayListExist(0));
    ASSERT_NO_FATAL_FAILURE(PowerLoss());
    EXPECT_FALSE(Db().IsPlayListExist(0));
    EXPECT_EQ(Db().GetIndex()->GetExtData()->GetTable()->TitleCount(), 0u);
    EXPECT_TRUE(Names("PLAYLIST/").empty());
    EXPECT_EQ(StreamLength(clip), 0u) << "the stream file is gone";
    Clean();
}

// The card's first recording cut off before its stream was created, on a set whose clip
// numbers are out of step (the chapter's clip number is no longer marked as held): deleting
// the chapter takes its only play item but cannot let its clip go. The recovery fails, and
// the set keeps no playlist without play items that the next write would put on the card.
TEST_F(HdavcRestoreCard, AChapterWhoseClipCannotBeLetGoLeavesNoPlaylistWithoutPlayItems) {
    ASSERT_NO_FATAL_FAILURE(Load());
    ASSERT_NO_FATAL_FAILURE(Record(0));
    Front()->GetConfig()->SetAlignmentInfo(2048);
    const std::string clip = CutRecording(0, false, {}, 0);
    ASSERT_NO_FATAL_FAILURE(PowerLoss());
    ASSERT_TRUE(Db().IsPlayListExist(0)) << "the journal made the playlist";
    ASSERT_EQ(Db().GetPlayList(0)->GetPlayItemCount(), 1u);
    ASSERT_TRUE(Db().IsClipInfoExist(0));
    // A second object of the chapter's clip, let go again: the number is no longer held.
    EXPECT_EQ(Db().CreateClipInfo(5, clip.c_str(), nullptr), 0xa0800001u) << "its number is held already";
    ASSERT_EQ(Db().ReleaseClipInfo(5), 0u);
    EXPECT_EQ(Restore().RecoveryForMovRec(), 0xa0800001u);
    EXPECT_FALSE(Db().IsPlayListExist(0)) << "the playlist went with its last play item";
    ASSERT_EQ(api->ChkAndUpdateFlash(), 0u);
    EXPECT_TRUE(Names("PLAYLIST/").empty()) << "no playlist file without play items";
    Clean();
}

// A disc build cut off before any new playlist reached the destination (here the card
// itself), once while it wrote the database files and once while it copied the streams: the
// recovery removes nothing, the destination keeps its playlist, clips and titles, and there
// is no interrupt position; before the recovery there is none to ask for.
TEST_F(HdavcRestoreCard, ABuildCutOffBeforeAnyNewPlaylistRemovesNothing) {
    for (int streams = 0; streams < 2; ++streams) {
        SCOPED_TRACE(streams);
        Restart();
        ASSERT_NO_FATAL_FAILURE(Load());
        ASSERT_NO_FATAL_FAILURE(Record(2));
        const std::string index = Index();
        const std::vector<std::string> playLists = Names("PLAYLIST/"), clips = Names("CLIPINF/"),
                                       stream = Names("STREAM/");
        ASSERT_EQ(playLists.size(), 1u);
        const std::string playList =
            Mtools("mtype 'x:/AVCHD/BDMV/PLAYLIST/" + playLists[0] + "'");
        Backup& backup = *Front()->GetBackup();
        auto image = [&](bool start) {
            hdAvcIfo_Index& dst = *Db().GetIndex();
            const UInt32 n = dst.GetFileLength();
            ASSERT_EQ(start ? backup.BeginDstIndexFile(n, 2) : backup.BeginBuildAvchdEnd(n, 2), 0u);
            ASSERT_EQ(dst.Write(), 0u);
            ASSERT_EQ(start ? backup.EndDstIndexFile(n) : backup.EndBuildAvchdEnd(n), 0u);
            ASSERT_FALSE(backup.GetError());
        };
        ASSERT_NO_FATAL_FAILURE(image(true));
        const DubbingPosition resume{0, 0, 0}, interrupt{1, 2, 0x5678};
        ASSERT_EQ(backup.ExecBuildAvchdStart(2, &resume, &interrupt), 0u);
        if (streams != 0) { ASSERT_NO_FATAL_FAILURE(image(false)); }
        ASSERT_NO_FATAL_FAILURE(PowerLoss());
        ASSERT_EQ(Restore().GetState(), static_cast<UInt32>(streams != 0 ? hdAvcIfo_Restore::kBuildStreamFiles
                                                                          : hdAvcIfo_Restore::kBuildDbFiles));
        UInt8 interrupted = 9;
        DubbingPosition at{9, 9, 9};
        EXPECT_EQ(Front()->GetBuildInterruptPositionCmd(&interrupted, &at), 0xa0100006u);
        ASSERT_EQ(api->Recovery(), 0u);
        EXPECT_EQ(Restore().GetState(), static_cast<UInt32>(hdAvcIfo_Restore::kStop));
        ASSERT_EQ(Front()->GetBuildInterruptPositionCmd(&interrupted, &at), 0u);
        EXPECT_EQ(interrupted, 0u);
        EXPECT_EQ(at.PIOffset, 0u);
        EXPECT_EQ(at.time, 0u);
        EXPECT_EQ(Index(), index);
        EXPECT_EQ(Names("PLAYLIST/"), playLists) << "the copy under the free name is gone";
        EXPECT_EQ(Names("CLIPINF/"), clips);
        EXPECT_EQ(Names("STREAM/"), stream);
        EXPECT_EQ(Mtools("mtype 'x:/AVCHD/BDMV/PLAYLIST/" + playLists[0] + "'"), playList);
        Clean();
        EXPECT_NE(BdInfo(), "bd_info failed");
    }
}

// A disc build that added a title of one new chapter, cut off while it wrote the database
// files (the index not yet written: its playlist and clip files unknown to it) or while it
// copied the new chapter's stream (missing, half copied, copied whole). The recovery takes
// the unknown files into the index and removes them, and removes the new title whose stream
// did not arrive whole with its clip and partial stream; a stream copied whole keeps its
// title. No interrupt position: the cut lies between titles.
TEST_F(HdavcRestoreCard, ABuildsNewTitleIsKeptOnlyWithItsWholeStream) {
    struct Case {
        bool streams;
        int copied;  // 0 missing, 1 half, 2 whole
    };
    for (const Case c : {Case{false, 2}, Case{true, 0}, Case{true, 1}, Case{true, 2}}) {
        SCOPED_TRACE(testing::Message() << "streams " << c.streams << " copied " << c.copied);
        Restart();
        ASSERT_NO_FATAL_FAILURE(Load());
        ASSERT_NO_FATAL_FAILURE(Record(2));
        const std::string before = Index();
        const std::vector<std::string> playLists = Names("PLAYLIST/"), clips = Names("CLIPINF/"),
                                       stream = Names("STREAM/");
        Backup& backup = *Front()->GetBackup();
        auto image = [&](bool start) {
            hdAvcIfo_Index& dst = *Db().GetIndex();
            const UInt32 n = dst.GetFileLength();
            ASSERT_EQ(start ? backup.BeginDstIndexFile(n, 2) : backup.BeginBuildAvchdEnd(n, 2), 0u);
            ASSERT_EQ(dst.Write(), 0u);
            ASSERT_EQ(start ? backup.EndDstIndexFile(n) : backup.EndBuildAvchdEnd(n), 0u);
            ASSERT_FALSE(backup.GetError());
        };
        const DubbingPosition none{0, 0, 0};
        char clip[6] = {};
        std::string after;
        if (!c.streams) {
            // The new title's files written, the index not: its image at the start is the last.
            ASSERT_NO_FATAL_FAILURE(Record(1, false, true));
            after = Index();
            hdAvcIfo_IndexExtData& ext = *Db().GetIndex()->GetExtData();
            ASSERT_EQ(ext.GetTable()->CountType1(), 2u);
            ASSERT_EQ(ext.RemoveTitlePlayList(ext.GetTable()->IndexOfType1(1)), 0u);
            hdAvcIfo_IndexMakerPriv& maker = *ext.GetMakerPriv();
            ASSERT_EQ(maker.GetClipCount(), 3u);
            ASSERT_EQ(maker.RemoveClipEntry(2), 0u);
            ASSERT_NO_FATAL_FAILURE(image(true));
            ASSERT_EQ(backup.ExecBuildAvchdStart(1, &none, &none), 0u);
        } else {
            ASSERT_NO_FATAL_FAILURE(image(true));
            ASSERT_EQ(backup.ExecBuildAvchdStart(1, &none, &none), 0u);
            std::vector<avchd::EntryPoint> points;
            for (UInt32 e = 0; e <= 6; ++e) points.push_back({900000 + e * 90000ULL, e * 50, 0x800});
            const char* what = "";
            ASSERT_EQ(avchd::RecordClip(Db(), 2, points, avchd::FillerStream(400), true, clip, &what), 0u) << what;
            ASSERT_EQ(Front()->GetTools()->FlushDB(), 0u);
            after = Index();
            ASSERT_NO_FATAL_FAILURE(image(false));
            if (c.copied != 2) {
                hdAvcIfo_File& file = *Db().GetFile();
                char name[16] = {};
                std::memcpy(name, clip, 5);
                file.AppendStreamExt(name);
                ASSERT_EQ(file.ChdirWithChk(file.GetStreamPath()), 0u);
                ASSERT_EQ(file.Remove(name), 0u);
                if (c.copied == 1) {
                    std::vector<UInt8> bytes(200 * 192, 0xff);
                    ASSERT_EQ(file.Open(name, 2, 0), 0u);
                    ASSERT_EQ(file.Write(bytes.data(), static_cast<UInt32>(bytes.size())), 0u);
                    ASSERT_EQ(file.Close(), 0u);
                }
            }
        }
        ASSERT_NE(after, before);
        ASSERT_NO_FATAL_FAILURE(PowerLoss());
        ASSERT_EQ(Restore().GetState(), static_cast<UInt32>(c.streams ? hdAvcIfo_Restore::kBuildStreamFiles
                                                                       : hdAvcIfo_Restore::kBuildDbFiles));
        ASSERT_EQ(api->Recovery(), 0u);
        UInt8 interrupted = 9;
        DubbingPosition at{9, 9, 9};
        ASSERT_EQ(Front()->GetBuildInterruptPositionCmd(&interrupted, &at), 0u);
        EXPECT_EQ(interrupted, 0u);
        EXPECT_EQ(at.time, 0u);
        if (c.copied == 2 && c.streams) {
            EXPECT_EQ(Index(), after);
            EXPECT_EQ(Names("PLAYLIST/").size(), 2u);
            EXPECT_EQ(Names("STREAM/").size(), 3u);
        } else {
            EXPECT_EQ(Index(), before);
            EXPECT_EQ(Names("PLAYLIST/"), playLists);
            EXPECT_EQ(Names("CLIPINF/"), clips);
            if (c.streams) { EXPECT_EQ(Names("STREAM/"), stream) << "the partial stream removed"; }
        }
        Clean();
        EXPECT_NE(BdInfo(), "bd_info failed");
    }
}

// A disc build that went on in the destination's last title, cut off while it copied the new
// chapter's stream (missing or half copied): the chapter goes with its play item, its mark
// (the build stopped exactly at it: no interrupt position), its clip and its partial
// stream; the title is as before the build, its playlist byte for byte. Copied whole, the
// chapter stays.
TEST_F(HdavcRestoreCard, ABuildCutOffAtAChapterOfTheLastTitleRemovesThatChapter) {
    for (int copied = 0; copied < 3; ++copied) {
        SCOPED_TRACE(copied);
        Restart();
        ASSERT_NO_FATAL_FAILURE(Load());
        ASSERT_NO_FATAL_FAILURE(Record(2));
        const std::string before = Index();
        const std::vector<std::string> playLists = Names("PLAYLIST/"), clips = Names("CLIPINF/"),
                                       stream = Names("STREAM/");
        ASSERT_EQ(playLists.size(), 1u);
        const std::string playList = Mtools("mtype 'x:/AVCHD/BDMV/PLAYLIST/" + playLists[0] + "'");
        Backup& backup = *Front()->GetBackup();
        auto image = [&](bool start) {
            hdAvcIfo_Index& dst = *Db().GetIndex();
            const UInt32 n = dst.GetFileLength();
            ASSERT_EQ(start ? backup.BeginDstIndexFile(n, 2) : backup.BeginBuildAvchdEnd(n, 2), 0u);
            ASSERT_EQ(dst.Write(), 0u);
            ASSERT_EQ(start ? backup.EndDstIndexFile(n) : backup.EndBuildAvchdEnd(n), 0u);
            ASSERT_FALSE(backup.GetError());
        };
        const DubbingPosition none{0, 0, 0};
        ASSERT_NO_FATAL_FAILURE(image(true));
        ASSERT_EQ(backup.ExecBuildAvchdStart(1, &none, &none), 0u);
        std::vector<avchd::EntryPoint> points;
        for (UInt32 e = 0; e <= 6; ++e) points.push_back({900000 + e * 90000ULL, e * 50, 0x800});
        const char* what = "";
        char clip[6] = {};
        ASSERT_EQ(avchd::RecordClip(Db(), 2, points, avchd::FillerStream(400), false, clip, &what), 0u) << what;
        ASSERT_EQ(Front()->GetTools()->FlushDB(), 0u);
        ASSERT_EQ(Db().GetPlayList(0)->GetPlayItemCount(), 3u);
        const std::string after = Index();
        ASSERT_NO_FATAL_FAILURE(image(false));
        hdAvcIfo_File& file = *Db().GetFile();
        char name[16] = {};
        std::memcpy(name, clip, 5);
        file.AppendStreamExt(name);
        ASSERT_EQ(file.ChdirWithChk(file.GetStreamPath()), 0u);
        if (copied != 2) { ASSERT_EQ(file.Remove(name), 0u); }
        if (copied == 1) {
            std::vector<UInt8> bytes(200 * 192, 0xff);
            ASSERT_EQ(file.Open(name, 2, 0), 0u);
            ASSERT_EQ(file.Write(bytes.data(), static_cast<UInt32>(bytes.size())), 0u);
            ASSERT_EQ(file.Close(), 0u);
        }
        ASSERT_NO_FATAL_FAILURE(PowerLoss());
        ASSERT_EQ(Restore().GetState(), static_cast<UInt32>(hdAvcIfo_Restore::kBuildStreamFiles));
        ASSERT_EQ(api->Recovery(), 0u);
        UInt8 interrupted = 9;
        DubbingPosition at{9, 9, 9};
        ASSERT_EQ(Front()->GetBuildInterruptPositionCmd(&interrupted, &at), 0u);
        EXPECT_EQ(interrupted, 0u) << "stopped at the chapter's mark or after the last";
        if (copied == 2) {
            EXPECT_EQ(Index(), after) << "copied whole: kept";
            EXPECT_EQ(Names("CLIPINF/").size(), 3u);
            Clean();
            continue;
        }
        EXPECT_EQ(Index(), before);
        EXPECT_EQ(Names("PLAYLIST/"), playLists);
        EXPECT_EQ(Names("CLIPINF/"), clips);
        EXPECT_EQ(Names("STREAM/"), stream);
        EXPECT_EQ(Mtools("mtype 'x:/AVCHD/BDMV/PLAYLIST/" + playLists[0] + "'"), playList);
        Clean();
        EXPECT_NE(BdInfo(), "bd_info failed");
    }
}

// A disc build cut off after its recovery had put the destination's last playlist under the
// free playlist number and then damaged the playlist under its own name (and its backup, when
// the card has one):
// the next recovery takes the copy and writes it back under the playlist's own name; the copy
// goes.
TEST_F(HdavcRestoreCard, ABuildsDamagedPlaylistIsReplacedByTheCopyUnderTheFreeNumber) {
    ASSERT_NO_FATAL_FAILURE(Load());
    ASSERT_NO_FATAL_FAILURE(Record(2));
    const std::string before = Index();
    const std::vector<std::string> playLists = Names("PLAYLIST/");
    ASSERT_EQ(playLists, (std::vector<std::string>{"00000.MPL"}));
    const std::string playList = Mtools("mtype 'x:/AVCHD/BDMV/PLAYLIST/00000.MPL'");
    Backup& backup = *Front()->GetBackup();
    hdAvcIfo_Index& dst = *Db().GetIndex();
    const UInt32 n = dst.GetFileLength();
    ASSERT_EQ(backup.BeginDstIndexFile(n, 2), 0u);
    ASSERT_EQ(dst.Write(), 0u);
    ASSERT_EQ(backup.EndDstIndexFile(n), 0u);
    const DubbingPosition none{0, 0, 0};
    ASSERT_EQ(backup.ExecBuildAvchdStart(1, &none, &none), 0u);
    char free[16] = {};
    ASSERT_EQ(dst.GetExtData()->GetFreeNumber(free, 0), 0u);
    ASSERT_EQ(std::string(free, 5), "00001");
    hdAvcIfo_File& file = *Db().GetFile();
    auto put = [&](const char* path, const char* name, const std::string& bytes) {
        ASSERT_EQ(file.ChdirWithChk(path), 0u);
        file.Remove(name);
        ASSERT_EQ(file.Open(name, 2, 0), 0u);
        ASSERT_EQ(file.Write(bytes.data(), static_cast<UInt32>(bytes.size())), 0u);
        ASSERT_EQ(file.Close(), 0u);
    };
    const std::string damaged(playList.size(), '\x5a');
    ASSERT_NO_FATAL_FAILURE(put(file.GetPlayListPath(), "00001.MPL", playList));
    ASSERT_NO_FATAL_FAILURE(put(file.GetPlayListPath(), "00000.MPL", damaged));
    if (file.ChdirWithChk(file.GetBackupPlayListPath()) == 0) {
        ASSERT_NO_FATAL_FAILURE(put(file.GetBackupPlayListPath(), "00000.MPL", damaged));
    }
    ASSERT_NO_FATAL_FAILURE(PowerLoss());
    ASSERT_EQ(Restore().GetState(), static_cast<UInt32>(hdAvcIfo_Restore::kBuildDbFiles));
    ASSERT_EQ(api->Recovery(), 0u);
    EXPECT_EQ(Index(), before);
    EXPECT_EQ(Names("PLAYLIST/"), playLists) << "the copy is gone";
    EXPECT_EQ(Mtools("mtype 'x:/AVCHD/BDMV/PLAYLIST/00000.MPL'"), playList);
    Clean();
    EXPECT_NE(BdInfo(), "bd_info failed");
}

// A disc build that went on in the destination's last title, cut off in its new chapter's
// stream copy exactly at the recorded break point (four entry points, 200 packets): the
// stream is kept, its clip cut to those entry points and packets with the picture's time at
// the last entry point as its end, the play item's OUT time set there, and the interrupt
// position names the chapter and that time.
TEST_F(HdavcRestoreCard, ABuildCopiedToItsBreakPointKeepsTheChapterCutThere) {
    ASSERT_NO_FATAL_FAILURE(Load());
    ASSERT_NO_FATAL_FAILURE(Record(2));
    Backup& backup = *Front()->GetBackup();
    auto image = [&](bool start) {
        hdAvcIfo_Index& dst = *Db().GetIndex();
        const UInt32 n = dst.GetFileLength();
        ASSERT_EQ(start ? backup.BeginDstIndexFile(n, 2) : backup.BeginBuildAvchdEnd(n, 2), 0u);
        ASSERT_EQ(dst.Write(), 0u);
        ASSERT_EQ(start ? backup.EndDstIndexFile(n) : backup.EndBuildAvchdEnd(n), 0u);
        ASSERT_FALSE(backup.GetError());
    };
    const DubbingPosition none{0, 0, 0};
    ASSERT_NO_FATAL_FAILURE(image(true));
    ASSERT_EQ(backup.ExecBuildAvchdStart(1, &none, &none), 0u);
    std::vector<avchd::EntryPoint> points;
    for (UInt32 e = 0; e <= 6; ++e) points.push_back({900000 + e * 90000ULL, e * 50, 0x800});
    const char* what = "";
    char clip[6] = {};
    ASSERT_EQ(avchd::RecordClip(Db(), 2, points, avchd::FillerStream(400), false, clip, &what), 0u) << what;
    ASSERT_EQ(Front()->GetTools()->FlushDB(), 0u);
    ASSERT_NO_FATAL_FAILURE(image(false));
    ASSERT_EQ(backup.GetDubbingBreakPoint(4, 200), 0u);
    // The copy up to the break point; the fourth entry point's packet begins a picture.
    const UInt64 pts = points[3].pts;
    std::vector<UInt8> bytes(200 * 192, 0xff);
    for (UInt32 at = 0; at < bytes.size(); at += 192) {
        bytes[at + 4] = 0x47;
        bytes[at + 5] = 0x10;
        bytes[at + 6] = 0x11;
        bytes[at + 7] = 0x10;
    }
    UInt8* p = bytes.data() + 150 * 192;
    p[5] = 0x50;
    const UInt8 pes[] = {0, 0, 1, 0xe0, 0, 0, 0x80, 0x80, 5,
                         static_cast<UInt8>(0x21 | ((pts >> 29) & 0x0e)), static_cast<UInt8>(pts >> 22),
                         static_cast<UInt8>(0x01 | ((pts >> 14) & 0xfe)), static_cast<UInt8>(pts >> 7),
                         static_cast<UInt8>(0x01 | ((pts << 1) & 0xfe))};
    std::memcpy(p + 8, pes, sizeof pes);
    hdAvcIfo_File& file = *Db().GetFile();
    char name[16] = {};
    std::memcpy(name, clip, 5);
    file.AppendStreamExt(name);
    ASSERT_EQ(file.ChdirWithChk(file.GetStreamPath()), 0u);
    ASSERT_EQ(file.Remove(name), 0u);
    ASSERT_EQ(file.Open(name, 2, 0), 0u);
    ASSERT_EQ(file.Write(bytes.data(), static_cast<UInt32>(bytes.size())), 0u);
    ASSERT_EQ(file.Close(), 0u);

    ASSERT_NO_FATAL_FAILURE(PowerLoss());
    ASSERT_EQ(Restore().GetState(), static_cast<UInt32>(hdAvcIfo_Restore::kBuildStreamFiles));
    ASSERT_EQ(api->Recovery(), 0u);
    UInt8 interrupted = 9;
    DubbingPosition at{9, 9, 9};
    ASSERT_EQ(Front()->GetBuildInterruptPositionCmd(&interrupted, &at), 0u);
    EXPECT_EQ(interrupted, 1u);
    EXPECT_EQ(at.PIOffset, 0u) << "the chapter's own play item";
    EXPECT_EQ(at.time, static_cast<UInt32>(pts >> 1));
    hdAvcIfo_Mpls& pl = *Db().GetPlayList(0);
    ASSERT_EQ(pl.GetPlayItemCount(), 3u);
    UInt32 in = 0, out = 0;
    ASSERT_EQ(pl.GetPlayItemTimes(2, &in, &out), 0u);
    EXPECT_EQ(out, static_cast<UInt32>(pts >> 1));
    ASSERT_EQ(Db().BindPlayListClips(0), 0u);
    hdAvcIfo_Clpi& cut = *Db().GetClipInfo(2);
    EXPECT_EQ(std::string(cut.GetName(), 5), std::string(clip, 5));
    EXPECT_EQ(cut.GetNumberOfSourcePackets(), 200u);
    UInt32 coarse = 0, fine = 0;
    ASSERT_EQ(cut.GetEpCount(&coarse, &fine), 0u);
    EXPECT_EQ(fine, 4u);
    EXPECT_EQ(StreamLength(clip), 200u * 192);
    EXPECT_EQ(Names("PLAYLIST/").size(), 1u) << "the copy under the free number is gone";
    EXPECT_EQ(Names("CLIPINF/").size(), 3u);
    Clean();
    EXPECT_NE(BdInfo(), "bd_info failed");
}

// A deletion from inside one recording to inside the next, cut off before the database files
// were written, on a set whose first clip has no summary in the index's clip table: the
// recovery fails on that clip and leaves the second clip's summary where it is.
TEST_F(HdavcRestoreCard, ARecoveryThatCannotDropTheFirstClipsSummaryKeepsTheSecondOne) {
    ASSERT_NO_FATAL_FAILURE(Load());
    ASSERT_NO_FATAL_FAILURE(Record(2));
    hdAvcIfo_DBTools& tools = *Front()->GetTools();
    ASSERT_EQ(Db().BindPlayListClips(0), 0u);
    char names[2][6] = {};
    for (UInt32 item = 0; item < 2; ++item) {
        UInt32 in = 0, out = 0;
        ASSERT_EQ(Db().GetPlayList(0)->GetPlayItemTimes(item, &in, &out), 0u);
        ASSERT_EQ(tools.AddMark(0, item, in + 3 * 45000), 0u);
        PlayItemDesc desc{};
        ASSERT_EQ(Db().GetPlayList(0)->GetPlayItemGI(item, &desc), 0u);
        std::memcpy(names[item], desc.clipName, 5);
    }
    ASSERT_NE(std::string(names[0]), std::string(names[1]));
    hdAvcIfo_IndexMakerPriv& maker = *Db().GetIndex()->GetExtData()->GetMakerPriv();
    const UInt16 first = maker.FindClipEntry(names[0]);
    ASSERT_NE(first, hdAvcIfo_IndexMakerPriv::kNone);
    ASSERT_EQ(maker.RemoveClipEntry(first), 0u);
    Db().GetIndex()->GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    ASSERT_EQ(tools.FlushDB(), 0u);
    ASSERT_EQ(api->ChkAndUpdateFlash(), 0u);
    UInt32 chapters = 0;
    ASSERT_EQ(api->GetChapterCnt(0, 0xffff, &chapters), 0u);
    ASSERT_EQ(chapters, 4u);
    ASSERT_EQ(Front()->BeginDeleteChapterCmd(0), 0u);
    Front()->ExecDeleteChapterCmd(0xffff, 2, 2);  // from inside the first clip to inside the second
    ASSERT_NO_FATAL_FAILURE(PowerLoss());
    ASSERT_EQ(Restore().GetState(), static_cast<UInt32>(hdAvcIfo_Restore::kDeleteTrash));
    ASSERT_EQ(Db().GetIndex()->GetExtData()->GetMakerPriv()->FindClipEntry(names[0]), hdAvcIfo_IndexMakerPriv::kNone);
    ASSERT_NE(Db().GetIndex()->GetExtData()->GetMakerPriv()->FindClipEntry(names[1]), hdAvcIfo_IndexMakerPriv::kNone);
    EXPECT_NE(api->Recovery(), 0u);
    ASSERT_TRUE(Db().HasIndex());
    EXPECT_NE(Db().GetIndex()->GetExtData()->GetMakerPriv()->FindClipEntry(names[1]), hdAvcIfo_IndexMakerPriv::kNone)
        << "the second summary stays";
}

namespace {
// A camera's stream of `groups` groups of pictures, `packets` source packets each, a second
// apart: each group opens with a video PES packet (PID 0x1011) whose access unit begins with
// the sequence parameters; the rest of the group is more of the video stream.
std::vector<UInt8> GroupsStream(UInt32 groups, UInt32 packets) {
    std::vector<UInt8> bytes(static_cast<size_t>(groups) * packets * 192, 0xff);
    for (UInt32 n = 0; n < groups * packets; ++n) {
        UInt8* p = bytes.data() + static_cast<size_t>(n) * 192;
        const bool opens = n % packets == 0;
        p[0] = p[1] = p[2] = p[3] = 0;
        p[4] = 0x47;
        p[5] = static_cast<UInt8>((opens ? 0x40 : 0x00) | 0x10);
        p[6] = 0x11;
        p[7] = static_cast<UInt8>(0x10 | (n & 0x0f));
        if (!opens) continue;
        const UInt64 pts = 900000 + static_cast<UInt64>(n / packets) * 90000;
        UInt8* pes = p + 8;
        const UInt8 header[] = {0x00, 0x00, 0x01, 0xe0, 0x00, 0x00, 0x80, 0x80, 0x05};
        std::memcpy(pes, header, sizeof header);
        pes[9] = static_cast<UInt8>(0x21 | ((pts >> 29) & 0x0e));
        pes[10] = static_cast<UInt8>(pts >> 22);
        pes[11] = static_cast<UInt8>(0x01 | ((pts >> 14) & 0xfe));
        pes[12] = static_cast<UInt8>(pts >> 7);
        pes[13] = static_cast<UInt8>(0x01 | ((pts << 1) & 0xfe));
        const UInt8 sps[] = {0x00, 0x00, 0x00, 0x01, 0x67, 0x4d, 0x40, 0x28};
        std::memcpy(pes + 14, sps, sizeof sps);
    }
    return bytes;
}
}  // namespace

// A recording the journal never held (the flash refused its records) whose close never wrote
// its database: its stream is on the card and nothing names it. The next load gives it a clip
// and a chapter of the latest title, its whole groups of pictures its entry points; an empty
// stream (the battery out before its length reached the card) holds no picture and goes, so
// that no reader meets a movie without its clip; a stream listed as another's (a name a
// recording met on the card) stays as it was.
TEST_F(HdavcRestoreCard, AStreamNothingNamesGetsItsChapterAtTheLoad) {
    struct Case {
        const char* what;
        UInt32 groups;        // of 64 packets; 0: an empty file
        bool listedInvalid;   // the index lists the name as another's
        UInt32 chapters;      // after the load
        bool streamKept;
    } cases[] = {
        {"six groups of pictures", 6, false, 2, true},
        {"an empty stream", 0, false, 1, false},
        {"a stream listed as another's", 6, true, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        ASSERT_NO_FATAL_FAILURE(Load());
        ASSERT_NO_FATAL_FAILURE(Record(1));
        hdAvcIfo_DB& db = Db();
        char name[16] = {};
        ASSERT_EQ(db.GetIndex()->GetExtData()->GetMakerPriv()->GetFreeClipNumber(name, 0), 0u);
        const std::string clip(name, 5);
        if (c.listedInvalid) {
            ASSERT_EQ(db.GetIndex()->GetExtData()->GetMakerPriv()->SetInvalidClip(2, name), 0u);
            db.GetIndex()->GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
            ASSERT_EQ(Front()->GetTools()->FlushDB(), 0u);
            ASSERT_EQ(api->ChkAndUpdateFlash(), 0u);
        }
        hdAvcIfo_File& file = *db.GetFile();
        char stream[16] = {};
        std::memcpy(stream, name, 5);
        file.AppendStreamExt(stream);
        const std::vector<UInt8> bytes = GroupsStream(c.groups, 64);
        ASSERT_EQ(file.ChdirWithChk(file.GetStreamPath()), 0u);
        ASSERT_EQ(file.Open(stream, 2, 0), 0u);
        if (!bytes.empty()) { ASSERT_EQ(file.Write(bytes.data(), static_cast<UInt32>(bytes.size())), 0u); }
        ASSERT_EQ(file.Close(), 0u);

        ASSERT_NO_FATAL_FAILURE(PowerLoss());
        UInt32 chapters = 0;
        ASSERT_EQ(api->GetChapterCnt(0, 0xffff, &chapters), 0u);
        EXPECT_EQ(chapters, c.chapters);
        const std::string index = Index();
        EXPECT_EQ(index.find("clip " + clip) != std::string::npos, c.chapters == 2) << index;
        const UInt64 length = StreamLength(clip);
        const std::vector<std::string> streams = Names("STREAM/");
        EXPECT_EQ(std::count(streams.begin(), streams.end(), clip + ".MTS") != 0, c.streamKept);
        if (c.chapters == 2) {
            // The clip declares what the card holds, its play item the groups it keeps.
            ASSERT_TRUE(Db().IsPlayListExist(0));
            ASSERT_EQ(Db().BindPlayListClips(0), 0u);
            ASSERT_TRUE(Db().IsClipInfoExist(1));
            EXPECT_EQ(static_cast<UInt64>(Db().GetClipInfo(1)->GetNumberOfSourcePackets()) * 192, length);
            EXPECT_GE(length, 5u * 64 * 192) << "every whole group is kept";
            UInt32 in = 0, out = 0;
            ASSERT_EQ(Db().GetPlayList(0)->GetPlayItemTimes(1, &in, &out), 0u);
            EXPECT_EQ(in, 900000u / 2);
            EXPECT_EQ(out - in, 5u * 45000) << "five whole groups of a second";
            EXPECT_NE(BdInfo(), "bd_info failed");
        } else if (c.streamKept) {
            EXPECT_EQ(length, bytes.size()) << "the stream is left as it was";
        }
        Clean();
    }
}

// The card's first recordings, their journal refused and their close's database write refused
// by the card: once the close wrote the copy of the clip information and refused the rest (no
// index, no movie object, no play list; the copies' marker left), once the close never came
// (the stream alone, a new camera's defaults for its streams). The next load keeps a whole copy
// of the stream's clip beside it (a cut one goes, and the stream's groups of pictures describe
// it: the copies' marker tells the card the camera's), makes the index and title anew and gives
// the stream its chapter.
TEST_F(HdavcRestoreCard, AFirstRecordingWithoutItsDatabaseGetsItAtTheNextLoad) {
    struct Case {
        const char* what;
        bool copyLeft;   // the close began its write (else the stream alone)
        bool copyWhole;  // and the clip's copy reached the card whole (else empty)
    } cases[] = {
        {"the close's copy of the clip left", true, true},
        {"the close's copy of the clip cut", true, false},
        {"the stream alone", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        ASSERT_NO_FATAL_FAILURE(Load());
        ASSERT_NO_FATAL_FAILURE(Record(c.copyLeft ? 1 : 0));
        hdAvcIfo_File& file = *Db().GetFile();
        const std::string clip = "00000";
        if (c.copyLeft) {
            // What the refused write left: the copies' marker and the clip's copy, no database.
            ASSERT_EQ(file.ChdirWithChk(file.GetBdmvPath()), 0u);
            ASSERT_EQ(file.Remove(file.GetIndexFileName()), 0u);
            ASSERT_EQ(file.Remove(file.GetMovieObjectFileName()), 0u);
            ASSERT_EQ(file.Open("UPDATE.NEW", 2, 0), 0u);
            ASSERT_EQ(file.Close(), 0u);
            ASSERT_EQ(file.MkdirWithChk(file.GetBackupPath()), 0u);
            ASSERT_EQ(file.MkdirWithChk(file.GetBackupClipInfPath()), 0u);
            ASSERT_EQ(file.ChdirWithChk(file.GetBackupClipInfPath()), 0u);
            if (c.copyWhole) {
                ASSERT_EQ(file.CopyFile(file.GetClipInfPath(), file.GetBackupClipInfPath(), "00000.CPI"), 0u);
            } else {
                ASSERT_EQ(file.Open("00000.CPI", 2, 0), 0u);
                ASSERT_EQ(file.Close(), 0u);
            }
            ASSERT_EQ(file.ChdirWithChk(file.GetClipInfPath()), 0u);
            ASSERT_EQ(file.Remove("00000.CPI"), 0u);
            ASSERT_EQ(file.ChdirWithChk(file.GetPlayListPath()), 0u);
            ASSERT_EQ(file.Remove("00000.MPL"), 0u);
        }
        if (!c.copyWhole) {
            // The stream as the camera wrote it: its groups of pictures alone describe it.
            const std::vector<UInt8> bytes = GroupsStream(6, 64);
            ASSERT_EQ(file.ChdirWithChk(file.GetStreamPath()), 0u);
            if (c.copyLeft) { ASSERT_EQ(file.Remove("00000.MTS"), 0u); }
            ASSERT_EQ(file.Open("00000.MTS", 2, 0), 0u);
            ASSERT_EQ(file.Write(bytes.data(), static_cast<UInt32>(bytes.size())), 0u);
            ASSERT_EQ(file.Close(), 0u);
        }
        const UInt64 before = StreamLength(clip);
        ASSERT_NE(before, 0u);
        if (c.copyLeft) {
            // A journal that cannot give the set (its records refused): the card's files are read.
            api.reset();
            api.reset(new hdAvcIfo_If(nullptr, 2));
            ASSERT_EQ(api->SetTvSystemOfDevice(1), 0u);
            ASSERT_EQ(api->SetVirtualVideoResolution(1), 0u);
            ASSERT_EQ(api->Load(dfs, 1, 2), 0u);
        } else {
            ASSERT_NO_FATAL_FAILURE(PowerLoss());
        }
        UInt32 chapters = 0;
        ASSERT_EQ(api->GetChapterCnt(0, 0xffff, &chapters), 0u);
        EXPECT_EQ(chapters, 1u);
        EXPECT_NE(Index().find("clip " + clip), std::string::npos) << Index();
        const std::vector<std::string> top = Names("");
        EXPECT_NE(std::find(top.begin(), top.end(), "INDEX.BDM"), top.end());
        EXPECT_NE(std::find(top.begin(), top.end(), "MOVIEOBJ.BDM"), top.end());
        EXPECT_EQ(std::find(top.begin(), top.end(), "UPDATE.NEW"), top.end()) << "the write is finished with";
        EXPECT_TRUE(Names("BACKUP/CLIPINF/").empty()) << "no copy stays behind";
        ASSERT_TRUE(Db().IsPlayListExist(0));
        ASSERT_EQ(Db().BindPlayListClips(0), 0u);
        ASSERT_TRUE(Db().IsClipInfoExist(0));
        const UInt64 length = StreamLength(clip);
        EXPECT_EQ(static_cast<UInt64>(Db().GetClipInfo(0)->GetNumberOfSourcePackets()) * 192, length);
        UInt32 in = 0, out = 0;
        ASSERT_EQ(Db().GetPlayList(0)->GetPlayItemTimes(0, &in, &out), 0u);
        EXPECT_GE(out - in, 5u * 45000) << "the recording's seconds are kept";
        EXPECT_NE(BdInfo(), "bd_info failed");
        Clean();
    }
}

// A card's first recording whose journal the flash refused from the start and whose close never
// came: the card holds its stream and the folders its open made, nothing of a database, and the
// next load reads the card's files. A set of streams alone is the camera's: a stream of whole
// groups of pictures gets its database, a stream cut before its first group ended (a movie
// stopped as it started) holds nothing to play and goes; either way the card's set is written.
TEST_F(HdavcRestoreCard, AStreamAloneReadFromTheCardsFilesIsTheCamerasOwn) {
    struct Case {
        const char* what;
        UInt32 groups;  // of 64 packets
        UInt32 chapters;
        bool streamKept;
    } cases[] = {
        {"six groups of pictures", 6, 1, true},
        {"one group never ended", 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        ASSERT_NO_FATAL_FAILURE(Load());
        ASSERT_NO_FATAL_FAILURE(Record(0));
        hdAvcIfo_File& file = *Db().GetFile();
        ASSERT_EQ(file.ChdirWithChk(file.GetBdmvPath()), 0u);
        file.Remove(file.GetIndexFileName());
        file.Remove(file.GetMovieObjectFileName());
        const std::vector<UInt8> bytes = GroupsStream(c.groups, 64);
        ASSERT_EQ(file.ChdirWithChk(file.GetStreamPath()), 0u);
        ASSERT_EQ(file.Open("00000.MTS", 2, 0), 0u);
        ASSERT_EQ(file.Write(bytes.data(), static_cast<UInt32>(bytes.size())), 0u);
        ASSERT_EQ(file.Close(), 0u);

        api.reset();
        api.reset(new hdAvcIfo_If(nullptr, 2));
        ASSERT_EQ(api->SetTvSystemOfDevice(1), 0u);
        ASSERT_EQ(api->SetVirtualVideoResolution(1), 0u);
        ASSERT_EQ(api->Load(dfs, 1, 2), 0u);
        UInt32 chapters = 0;
        ASSERT_EQ(api->GetChapterCnt(0, 0xffff, &chapters), 0u);
        EXPECT_EQ(chapters, c.chapters);
        const std::vector<std::string> top = Names("");
        EXPECT_NE(std::find(top.begin(), top.end(), "INDEX.BDM"), top.end());
        EXPECT_NE(std::find(top.begin(), top.end(), "MOVIEOBJ.BDM"), top.end());
        const std::vector<std::string> streams = Names("STREAM/");
        EXPECT_EQ(std::count(streams.begin(), streams.end(), "00000.MTS") != 0, c.streamKept);
        EXPECT_EQ(Index().find("clip 00000") != std::string::npos, c.streamKept) << Index();
        if (c.streamKept) { EXPECT_NE(BdInfo(), "bd_info failed"); }
        Clean();
    }
}

// A card's first recording whose close wrote its clip information and no more (no index, no
// movie object, no play list), the journal given up (the person gave up the recording's
// recovery), so that the next load reads the card's files, gives the stream its database and
// starts the journal with the set's base data. The card refuses that database (its write
// failed; a Vexa Card then takes no writes until it is mounted again): the base data holds a
// set the card lacks, and the failure journalled beside it asks for the salvage at the next
// load, which writes the set once the card takes writes.
TEST_F(HdavcRestoreCard, AStreamWhoseDatabaseTheCardRefusesAtTheLoadIsSalvagedAtTheNextLoad) {
    ASSERT_NO_FATAL_FAILURE(Load());
    ASSERT_NO_FATAL_FAILURE(Record(1));
    api.reset();
    hdAvcIfo_If reader(nullptr, 2);
    ASSERT_EQ(reader.Load(dfs, 1, 2), 0u);
    hdAvcIfo_File& file = *reader.GetSequence()->GetLib()->GetHdAvcIfo()->GetDB()->GetFile();
    ASSERT_EQ(file.ChdirWithChk(file.GetBdmvPath()), 0u);
    ASSERT_EQ(file.Remove(file.GetIndexFileName()), 0u);
    ASSERT_EQ(file.Remove(file.GetMovieObjectFileName()), 0u);
    ASSERT_EQ(file.ChdirWithChk(file.GetPlayListPath()), 0u);
    ASSERT_EQ(file.Remove("00000.MPL"), 0u);
    ASSERT_EQ(file.FlushVolume(), 0u);
    ASSERT_EQ(BackupMgr::DestroyMode(3, BackupMgr::kModeAll), 0u);
    const std::string left = Card();
    ASSERT_EQ(left.find("INDEX.BDM"), std::string::npos) << left;

    sim::cardslot_fail(sim::CardKind::Vx, true, 0, 0xFFFFFFFFu, false, false);
    ASSERT_NO_FATAL_FAILURE(Load());
    UInt32 chapters = 0;
    ASSERT_EQ(api->GetChapterCnt(0, 0xffff, &chapters), 0u);
    EXPECT_EQ(chapters, 1u) << "the stream's chapter is held in memory";
    EXPECT_EQ(Card(), left) << "the card took none of it";

    // The battery out; the next power-on mounts the card again, which takes writes then.
    ASSERT_NO_FATAL_FAILURE(RestartAfterPowerCut());
    sim::cardslot_clear_faults(sim::CardKind::Vx);
    EXPECT_EQ(Card(), left);
    ASSERT_NO_FATAL_FAILURE(Load());
    bool salvage = false;
    ASSERT_EQ(api->IsNeedSalvage(&salvage), 0u);
    ASSERT_TRUE(salvage) << "the refused write asks for the salvage";
    ASSERT_EQ(api->Salvage(), 0u);

    // The card's files alone now give the stream its chapter.
    api.reset();
    api.reset(new hdAvcIfo_If(nullptr, 2));
    ASSERT_EQ(api->SetTvSystemOfDevice(1), 0u);
    ASSERT_EQ(api->SetVirtualVideoResolution(1), 0u);
    ASSERT_EQ(api->Load(dfs, 1, 2), 0u);
    ASSERT_EQ(api->GetChapterCnt(0, 0xffff, &chapters), 0u);
    EXPECT_EQ(chapters, 1u);
    const std::vector<std::string> top = Names("");
    EXPECT_NE(std::find(top.begin(), top.end(), "INDEX.BDM"), top.end());
    EXPECT_NE(std::find(top.begin(), top.end(), "MOVIEOBJ.BDM"), top.end());
    EXPECT_NE(Index().find("clip 00000"), std::string::npos) << Index();
    EXPECT_NE(BdInfo(), "bd_info failed");
    Clean();
}
