// The database set of a FAT card made by mkfs.fat: slots and placeholders, the medium
// loaded with its fallbacks and stream-length check, and the flush with its movie object,
// its order of files and its retries.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "flashbackup/backuplib/backup_lib.h"
#include "fs/fsys/tests/fsys_fixture.h"
#include "ifo/hdavc/CMN/hdavc_backup.h"
#include "ifo/hdavc/CMN/hdavc_config.h"
#include "ifo/hdavc/CMN/hdavc_file.h"
#include "ifo/hdavc/CMN/hdavc_log.h"
#include "ifo/hdavc/CMN/hdavc_mon.h"
#include "ifo/hdavc/tests/hdavc_mon_switch.h"
#include "ifo/hdavc/CMN/hdavc_navcmd.h"
#include "ifo/hdavc/CMN/hdavc_param.h"
#include "ifo/hdavc/CMN/hdavc_ver.h"
#include "ifo/hdavc/DB/hdavc_db.h"
#include "ifo/hdavc/DB/hdavc_db_codes.h"
#include "ifo/hdavc/DB/hdavc_db_tools.h"
#include "ifo/hdavc/DB/hdavc_dub_db.h"
#include "mpr/dfs/tests/dfs_fixture.h"
#include "cmake/test_main.h"

namespace hdavc_db_card_test {

// Every test runs against a fresh FAT card image. The base class supplies the image and the
// mounted client, and the fixture puts the file layer, the database set and its tools on top.
// Tests that check what reached the card build further hdAvcIfo_DB objects on the same file,
// config and version objects, so their contents must come from the medium and not from db's
// memory.
class HdavcDbCard : public dfstest::CardTest {
protected:
    // The members are constructed before SetUp runs, so the file layer exists without a connection
    // until SetDfsIf hands it the client of the mounted card. Access to the card is possible only
    // after this point.
    void SetUp() override {
        StartCard("hdavc-db", 32, 64);
        file.SetDfsIf(MountedClient());
    }
    // A title playlist in slot 0 whose items use the named clips, each clip with a stream
    // of `packets` packets of which `streamPackets` are on the card.
    void Record(const std::vector<const char*>& clips, UInt32 packets, UInt32 streamPackets) {
        // The ASSERT macros return from Record alone, so a failed step here marks the test as
        // failed but lets the calling test body go on.
        ASSERT_EQ(tools.CreateBdmvDirs(), 0u);
        // Record may be called again within a test. The index and playlist 0 are created the first
        // time only, and a later call appends its items. The finalized-card test uses this to add
        // clip 00001 behind clip 00000.
        if (!db.HasIndex()) { ASSERT_EQ(db.CreateIndex(), 0u); }
        hdAvcIfo_IndexExtData& ext = *db.GetIndex()->GetExtData();
        if (!db.IsPlayListExist(0)) {
            char name[6] = {};
            // The title record takes the five digits without a terminator, while name has a sixth
            // byte that stays NUL so it can also be passed as a C string to CreatePlayList.
            ASSERT_EQ(ext.GetFreeNumber(name, 1), 0u);
            ASSERT_EQ(db.CreatePlayList(0, name), 0u);
            TitleRecord title{};
            std::memcpy(title.name, name, 5);
            title.type = 1;
            UInt32 at = 0;
            ASSERT_EQ(ext.AddTitlePlayList(&at, &title), 0u);
        }
        hdAvcIfo_Mpls& pl = *db.GetPlayList(0);
        for (const char* clipName : clips) {
            // The item count before the addition is also the clip slot, so slot k belongs to play
            // item k. On a second call the count goes on from the items already there, which keeps
            // slots and items in step.
            UInt32 item = pl.GetPlayItemCount();
            // The clip-number map is asked by number, "00005" becoming 5. With the clips 00000,
            // 00005, 00005 the third item finds number 5 held and takes the SetClipInfo branch, so
            // the stream file of 00005 is not written a second time.
            if (!db.IsClipNumberHeld(static_cast<UInt32>(std::stoul(clipName)))) {
                ClpiParam param = hdAvcIfo_Clpi::RecordingParam(2);
                ASSERT_EQ(db.CreateClipInfo(item, clipName, &param), 0u);
                hdAvcIfo_Clpi& clip = *db.GetClipInfo(item);
                // The clip information claims `packets` while the stream file written below holds
                // `streamPackets`. Equal values give a consistent clip; 100 against 99 gives the
                // short stream that the loading test needs.
                clip.SetNumberOfSourcePackets(packets);
                ProgramStream video{0x1b, 0x1011, 4, 4, 3, 0, 0, 0, {}};
                UInt32 index = 0;
                ASSERT_EQ(clip.AddStream(1, &index, video), 0u);
                ASSERT_EQ(clip.AddSTCInfo(&index, {0x1001, 0, 0, 90000}), 0u);
                // Creating or filling an object does not make it due for writing. The flush goes
                // by this status, so leaving it out would keep the clip information off the card.
                clip.GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
                char stream[16] = {};
                // Five digits copied into a zeroed 16-byte buffer stay terminated, which lets the
                // extension be appended in place: "00000" becomes "00000.MTS".
                std::memcpy(stream, clipName, 5);
                file.AppendStreamExt(stream);
                ASSERT_EQ(file.ChdirWithChk(file.GetStreamPath()), 0u);
                // The result is ignored on purpose: normally no such stream exists yet, and a
                // leftover one must not stand in the way of the new file.
                file.Remove(stream);
                ASSERT_EQ(file.Open(stream, 2, 0), 0u);
                std::vector<UInt8> bytes(192 * streamPackets, 0x47);
                ASSERT_EQ(file.Write(bytes.data(), static_cast<UInt32>(bytes.size())), 0u);
                file.Close();
            } else {
                ASSERT_EQ(db.SetClipInfo(item, clipName), 0u);
            }
            PlayItemDesc desc{};
            std::memcpy(desc.clipName, clipName, 5);
            desc.connectionCondition = 1;
            desc.outTime = 90000;
            UInt32 at = 0;
            // AddPlayItemGI returns the new item's index in `at`, and the mark below is built from
            // it. Each item thus gets one mark of its own, so two clips make two chapters.
            ASSERT_EQ(pl.AddPlayItemGI(&at, &desc), 0u);
            PlayListMarkDesc mark{0, at, 1, {}, {2009, 3, 7, 14, 5, 9}};
            ASSERT_EQ(pl.AddPlayListMark(&at, &mark), 0u);
        }
        // The playlist and the index were both changed, so both must be marked. Tests that call
        // FlushDB right after Record depend on this.
        pl.GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
        db.GetIndex()->GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    }
    // False means that either the folder or the file is missing. A call also leaves the current
    // directory at `directory` when that folder exists, so a later relative Open or Remove works
    // there unless the directory is changed again.
    bool Exists(const char* directory, const char* name) {
        UInt64 length = 0;
        return file.ChdirWithChk(directory) == 0 && file.GetFileLength(name, &length) == 0;
    }
    // The declaration order is the construction order and matters here: config takes the address
    // of file, db those of file, config and ver, and tools that of db. Destruction runs the other
    // way, so no object outlives one it was given.
    hdAvcIfo_File file{2};
    hdAvcIfo_Config config{&file, 2};
    hdAvcIfo_Ver ver{2};
    hdAvcIfo_DB db{&file, &config, &ver};
    hdAvcIfo_DBTools tools{&db};
};

}  // namespace hdavc_db_card_test

using hdavc_db_card_test::HdavcDbCard;

TEST_F(HdavcDbCard, SlotsPlaceholdersAndNames) {
    // Asking for a slot that was never filled yields a placeholder named DUMMY instead of a null
    // pointer, so callers may dereference the result. The access is not silent: it adds a record
    // to the log, which is checked next.
    EXPECT_STREQ(db.GetPlayList(3)->GetName(), "DUMMY");
    UInt8 record[hdAvcIfo_Log::kRecordSize] = {};
    ASSERT_EQ(hdAvcIfo_Log::GetLog(hdAvcIfo_Log::GetLogCount() - 1, record), 1);
    // The comparison starts at byte 4 of the record. After the kind and the event number 4 come
    // three 16-bit values, high byte first: 00 00, 00 03 and 00 03, which reads as (0, 3, 3).
    const UInt8 event4[] = {hdAvcIfo_Log::kKindEvent, 4, 0, 0, 0, 3, 0, 3};
    EXPECT_EQ(std::memcmp(record + 4, event4, sizeof event4), 0) << "event 4 with (0, 3, 3)";
    EXPECT_STREQ(db.GetClipInfo(7)->GetName(), "DUMMY");
    hdAvcIfo_TableOfPLMark& marks = *db.GetTableOfPLMark();
    EXPECT_EQ(marks.GetSize(0), hdAvcIfo_Param::GetMaxClipNum());
    EXPECT_EQ(marks.GetSize(2), 999u);
    // The table has 999 places, so 998 is the last valid index. A Set outside is dropped, and a
    // Get outside returns 0xffff, the same value an empty place returns after Clear. A reader
    // therefore cannot tell the two cases apart.
    marks.Set(1, 998, 7);
    marks.Set(1, 999, 8);  // outside: ignored
    EXPECT_EQ(marks.Get(1, 998), 7u);
    EXPECT_EQ(marks.Get(1, 999), 0xffffu);
    marks.Clear();
    EXPECT_EQ(marks.Get(1, 998), 0xffffu);
    EXPECT_FALSE(db.GetEffectInfo()->IsEnabled());
    // The name and the slot are checked separately. 02000 is refused and 01999 accepted in the
    // same slot, while slot 3 is refused even with a good name, although reading slot 3 above gave
    // a placeholder.
    EXPECT_EQ(db.CreatePlayList(0, "02000"), hdavc_db::kBadArgument);
    EXPECT_EQ(db.CreatePlayList(0, "01999"), 0u);
    EXPECT_EQ(db.CreatePlayList(3, "00001"), hdavc_db::kBadArgument);
    EXPECT_EQ(db.CreateClipInfo(0, "00005"), 0u);
    // An occupied slot is not overwritten. The caller has to release it first, and 0xa0800002
    // reports the collision.
    EXPECT_EQ(db.CreateClipInfo(0, "00006"), 0xa0800002u);
    // Both slots now refer to the clip with number 5. The number stays held until the last slot is
    // released, so releasing slot 0 changes nothing in the map and releasing slot 1 frees the
    // number.
    ASSERT_EQ(db.ShareClipInfo(0, 1), 0u);
    EXPECT_EQ(db.ReleaseClipInfo(0), 0u);
    EXPECT_TRUE(db.IsClipNumberHeld(5)) << "still held by slot 1";
    EXPECT_EQ(db.ReleaseClipInfo(1), 0u);
    EXPECT_FALSE(db.IsClipNumberHeld(5));
    // Nothing updated: the flush writes nothing, not even the folders.
    ASSERT_EQ(db.CreateIndex(), 0u);
    // Playlist 01999 and the index exist in memory by now, but neither was marked as updated. The
    // failing ChdirWithChk below proves that the flush did not even create the BDMV folder.
    EXPECT_EQ(tools.FlushDB(), 0u);
    EXPECT_NE(file.ChdirWithChk(file.GetBdmvPath()), 0u);
}

TEST_F(HdavcDbCard, AFlushWritesTheSetAndALoadReadsItBack) {
    // Three items over two clips: slots 1 and 2 both stand for clip 00005. This gives the sharing
    // checks further down something to work on.
    Record({"00000", "00005", "00005"}, 100, 100);
    ASSERT_EQ(tools.FlushDB(), 0u);
    EXPECT_FALSE(db.IsAnyUpdated());
    EXPECT_FALSE(db.HasMovieObject()) << "regenerated at each flush, never kept";
    EXPECT_TRUE(Exists(file.GetBdmvPath(), "INDEX.BDM"));
    EXPECT_TRUE(Exists(file.GetBdmvPath(), "MOVIEOBJ.BDM"));
    EXPECT_TRUE(Exists(file.GetPlayListPath(), "00000.MPL"));
    EXPECT_TRUE(Exists(file.GetClipInfPath(), "00005.CPI"));

    // A second database object on the same file layer has nothing in memory, so what it shows
    // after LoadDB was read from the card.
    hdAvcIfo_DB again(&file, &config, &ver);
    // The starting value 9 makes sure that LoadDB itself writes the 0 and does not simply leave
    // the variable alone.
    UInt8 mismatch = 9;
    ASSERT_EQ(again.LoadDB(&mismatch), 0u);
    EXPECT_EQ(mismatch, 0);
    EXPECT_EQ(again.GetIndex()->GetStatus()->GetStatus(), hdAvcIfo_Status::kNotUpdated);
    ASSERT_TRUE(again.IsPlayListExist(0));
    EXPECT_EQ(again.GetPlayList(0)->GetPlayItemCount(), 3u);
    // The clips of playlist 0 are bound to slots by item number. Items 1 and 2 name the same clip,
    // so both slots point to one object, and clip number 5 stays held until both have been
    // released.
    ASSERT_EQ(again.BindPlayListClips(0), 0u);
    EXPECT_EQ(again.GetClipInfo(1), again.GetClipInfo(2)) << "clip 00005 loaded once, shared";
    EXPECT_EQ(again.ReleaseClipInfo(1), 0u);
    EXPECT_TRUE(again.IsClipNumberHeld(5));
    EXPECT_EQ(again.ReleaseClipInfo(2), 0u);
    EXPECT_FALSE(again.IsClipNumberHeld(5));
    std::string out;
    EXPECT_EQ(fsystest::fsck(m_image, false, &out), 0) << out;
}

TEST_F(HdavcDbCard, ThreeTitlesGiveFiveMovieObjects) {
    Record({"00000"}, 10, 10);
    hdAvcIfo_IndexExtData& ext = *db.GetIndex()->GetExtData();
    // The test adds titles to the index alone, without playlist objects. That is enough, since the
    // movie object is rebuilt from the table of titles.
    auto addTitle = [&](const char* name, UInt8 type) {
        TitleRecord title{};
        std::memcpy(title.name, name, 5);
        title.type = type;
        UInt32 at = 0;
        ASSERT_EQ(ext.AddTitlePlayList(&at, &title), 0u);
    };
    using Nav = hdAvcIfo_NavCmd;
    // Commands are compared as text of the form "kind:destination ". Break is written with
    // destination 0. Building the expected strings from the enum values keeps them valid if the
    // numbering of the kinds changes.
    const std::string jump = std::to_string(Nav::kJumpTitle) + ":", play = std::to_string(Nav::kPlayPL) + ":",
                      brk = std::to_string(Nav::kBreak) + ":0 ";
    // The objects' commands as kind:destination, the titles' object ids and the top menu's.
    struct Case {
        const char* what;
        const char* added;
        UInt8 type;
        std::vector<std::string> objects;
        std::vector<UInt32> titles;
        UInt32 topMenu;
    };
    // For n titles there are n + 2 objects. Object 0 jumps to title 1, object t plays playlist t -
    // 1 and jumps to title t + 1, the last title ends with a break, and the closing object serves
    // the top menu. With three titles that is five objects and top menu id 4. The cases build on
    // each other: the second adds a fourth title to the first's three.
    const Case cases[] = {
        {"three type-1 titles", "00002", 1,
         {jump + "1 " + brk, play + "0 " + jump + "2 " + brk, play + "1 " + jump + "3 " + brk, play + "2 " + brk,
          jump + "1 " + brk},
         {1, 2, 3}, 4},
        // A title of another kind still gets its object, after the others.
        {"and one of type 3", "00003", 3,
         {jump + "1 " + brk, play + "0 " + jump + "2 " + brk, play + "1 " + jump + "3 " + brk,
          play + "2 " + jump + "4 " + brk, play + "3 " + brk, jump + "1 " + brk},
         {1, 2, 3, 4}, 5},
    };
    addTitle("00001", 1);
    for (const Case& c : cases) {
        addTitle(c.added, c.type);
        // The object of the previous round is released so that each case starts from a newly
        // created one.
        if (db.HasMovieObject()) { ASSERT_EQ(db.ReleaseMovieObject(), 0u); }
        ASSERT_EQ(db.CreateMovieObject(), 0u);
        ASSERT_EQ(tools.RebuildMovieObject(), 0u);
        hdAvcIfo_MovieObject& mobj = *db.GetMovieObject();
        ASSERT_EQ(mobj.GetNumOfObjects(), c.objects.size()) << c.what;
        for (UInt32 o = 0; o < c.objects.size(); ++o) {
            std::string text;
            // There is no count of commands to ask for here, so the loop reads until
            // GetDecodedCommand returns an error, which marks the end of the object.
            for (UInt32 k = 0;; ++k) {
                NavCommand cmd{};
                if (mobj.GetDecodedCommand(o, k, &cmd) != 0) break;
                text += std::to_string(cmd.kind) + ":" + std::to_string(cmd.destination.value) + " ";
            }
            EXPECT_EQ(text, c.objects[o]) << c.what << ": object " << o;
        }
        // The index's title entries are renewed after the movie object. Title t (from 1) then
        // refers to object t, and the top menu to the object after the last title.
        db.GetIndex()->RebuildTitles();
        hdAvcIfo_Index& index = *db.GetIndex();
        ASSERT_EQ(index.GetTitleCount(), c.titles.size()) << c.what;
        for (UInt32 t = 0; t < c.titles.size(); ++t) {
            IndexEntry entry{};
            ASSERT_EQ(index.GetTitle(t, &entry), 0u);
            EXPECT_EQ(entry.id, c.titles[t]) << c.what << ": title " << t + 1;
        }
        IndexEntry top{};
        ASSERT_EQ(index.GetTopMenu(&top), 0u);
        EXPECT_EQ(top.id, c.topMenu) << c.what << ": the top menu's object exists";
        EXPECT_LT(top.id, mobj.GetNumOfObjects()) << c.what;
    }
}

TEST_F(HdavcDbCard, LoadingWithoutIndexWithABackupAndWithAShortStream) {
    // Nothing has been written to the card yet. A missing BDMV folder counts as an empty medium:
    // LoadDB returns 0 and only the index status, kNotFound, tells it from a loaded set.
    hdAvcIfo_DB empty(&file, &config, &ver);
    EXPECT_EQ(empty.LoadDB(), 0u) << "no BDMV folder: an empty medium";
    EXPECT_EQ(empty.GetIndex()->GetStatus()->GetStatus(), hdAvcIfo_Status::kNotFound);

    // Both clips declare 100 packets and have 99 on the card. The report checked below is the one
    // for the last play item, clip 00001.
    Record({"00000", "00001"}, 100, 99);
    ASSERT_EQ(tools.FlushDB(), 0u);
    // The last stream is one packet short: reported, flagged, the set still loads.
    hdAvcIfo_DB shortStream(&file, &config, &ver);
    UInt8 mismatch = 0;
    // The error monitor writes to standard output, so it is switched on just for the captured
    // call. Its former setting is put back afterwards, because the switch is shared beyond this
    // test's own objects.
    const bool errors = hdAvcIfo_Mon::Err().GetEnable();
    hdAvcIfo_Mon::Err().SetEnable(true);
    testing::internal::CaptureStdout();
    EXPECT_EQ(shortStream.LoadDB(&mismatch), 0u);
    const std::string lines = testing::internal::GetCapturedStdout();
    hdAvcIfo_Mon::Err().SetEnable(errors);
    EXPECT_EQ(mismatch, 1);
    // The lengths as two groups of 8 hexadecimal digits: 99 and 100 packets of 192 bytes.
    for (const char* line : {" ##### File Length Mismatch ##### ", " File Name    : 00001.CPI", " Play Item No : 1",
                             " FS Length    : 00000000 00004A40", " IFO Length   : 00000000 00004B00"})
        EXPECT_NE(lines.find(line), std::string::npos) << line << " in\n" << lines;
    // Events 6 (the clip's name and the play item), 0 (the file's length), 1 (the clip's).
    const UInt8 events[3][8] = {{hdAvcIfo_Log::kKindEvent, 6, 0x30, 0x30, 0x30, 0x31, 0, 1},
                                {hdAvcIfo_Log::kKindEvent, 0, 0, 0, 0, 0, 0x4a, 0x40},
                                {hdAvcIfo_Log::kKindEvent, 1, 0, 0, 0, 0, 0x4b, 0x00}};
    // 99 packets are 19008 bytes or 0x4A40, and 100 packets are 19200 bytes or 0x4B00, which are
    // the last bytes of events 0 and 1. In event 6 the four bytes 0x30 0x30 0x30 0x31 are the
    // digits "0001", the end of the clip name, followed by play item 1.
    const UInt32 logged = hdAvcIfo_Log::GetLogCount();
    bool seen = false;
    // The whole log is searched because other records may lie before and after the three. Writing
    // the bound as n + 3 <= logged also holds for a log of fewer than three records, where logged
    // - 3 would wrap around in unsigned arithmetic.
    for (UInt32 n = 0; n + 3 <= logged && !seen; ++n) {
        UInt8 r[3][hdAvcIfo_Log::kRecordSize] = {};
        for (UInt32 k = 0; k < 3; ++k) hdAvcIfo_Log::GetLog(n + k, r[k]);
        seen = std::memcmp(r[0] + 4, events[0], 8) == 0 && std::memcmp(r[1] + 4, events[1], 8) == 0 &&
               std::memcmp(r[2] + 4, events[2], 8) == 0;
    }
    EXPECT_TRUE(seen) << "events 6, 0 and 1 in a row";

    // index.bdmv gone from BDMV: illegal, unless the BACKUP copy is there.
    ASSERT_EQ(file.ChdirWithChk(file.GetBdmvPath()), 0u);
    ASSERT_EQ(file.Remove("INDEX.BDM"), 0u);
    // Here the BDMV folder exists without its index, which is a different case from the empty
    // medium above: the load fails with kNoEntry and the index status becomes kIllegalData.
    hdAvcIfo_DB missing(&file, &config, &ver);
    missing.SetBackupFilesExist(0);
    EXPECT_EQ(missing.LoadDB(), hdavc_db::kNoEntry);
    EXPECT_EQ(missing.GetIndex()->GetStatus()->GetStatus(), hdAvcIfo_Status::kIllegalData);

    // db still holds the index in memory after its file was removed, so it can serve as the source
    // of the backup copy.
    db.GetIndex()->GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    ASSERT_EQ(file.MkdirWithChk(file.GetBackupPath()), 0u);
    // The backup copy is written as the index is, into BACKUP.
    ASSERT_EQ(file.ChdirWithChk(file.GetBackupPath()), 0u);
    // Write takes no target: it goes to the file opened last on this file layer. The current
    // directory and this Open are what send the bytes into BACKUP.
    ASSERT_EQ(file.Open("INDEX.BDM", 2, 0), 0u);
    ASSERT_EQ(db.GetIndex()->Write(), 0u);
    file.Close();
    hdAvcIfo_DB unflagged(&file, &config, &ver);
    unflagged.SetBackupFilesExist(0);
    EXPECT_EQ(unflagged.LoadDB(), hdavc_db::kNoEntry) << "the copy is read only when backup files are flagged";
    EXPECT_EQ(unflagged.GetIndex()->GetStatus()->GetStatus(), hdAvcIfo_Status::kIllegalData);
    // The card is the same as for `unflagged`; the backup flag alone makes the difference. The set
    // then loads with status kNotUpdated, so reading from the copy does not by itself make the
    // index due for writing.
    hdAvcIfo_DB backup(&file, &config, &ver);
    backup.SetBackupFilesExist(1);
    EXPECT_EQ(backup.LoadDB(), 0u);
    EXPECT_EQ(backup.GetIndex()->GetStatus()->GetStatus(), hdAvcIfo_Status::kNotUpdated);
    EXPECT_TRUE(backup.IsPlayListExist(0));

    // A latest title playlist without play items loads as a medium with nothing to continue.
    hdAvcIfo_DB bare(&file, &config, &ver);
    ASSERT_EQ(bare.CreateIndex(), 0u);
    TitleRecord title{};
    std::memcpy(title.name, "00007", 5);
    title.type = 1;
    UInt32 at = 0;
    ASSERT_EQ(bare.GetIndex()->GetExtData()->AddTitlePlayList(&at, &title), 0u);
    ASSERT_EQ(bare.CreatePlayList(0, "00007"), 0u);
    // Index and playlist are marked by hand, since this set does not go through Record. Otherwise
    // the flush would write neither and the next load would not see the empty playlist.
    bare.GetPlayList(0)->GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    bare.GetIndex()->GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    hdAvcIfo_DBTools bareTools(&bare);
    ASSERT_EQ(bareTools.FlushDB(), 0u);
    hdAvcIfo_DB noItems(&file, &config, &ver);
    EXPECT_EQ(noItems.LoadDB(), 0u);
    EXPECT_EQ(noItems.GetPlayList(0)->GetPlayItemCount(), 0u);
}

TEST_F(HdavcDbCard, AFailingWriteIsRetriedAndLeavesTheFilesUpdated) {
    Record({"00000"}, 10, 10);
    // A first flush that succeeds creates the folders and files and clears the statuses, so the
    // later failure can come from the playlist file alone.
    ASSERT_EQ(tools.FlushDB(), 0u);
    ASSERT_EQ(file.ChdirWithChk(file.GetPlayListPath()), 0u);
    // A folder where the playlist file should be: every write of it fails.
    ASSERT_EQ(file.Remove("00000.MPL"), 0u);
    // A directory of the same name cannot be opened for writing as a file, which gives a failure
    // that repeats at each try and can be undone later with RmDir.
    ASSERT_EQ(file.Mkdir("00000.MPL"), 0u);
    db.GetPlayList(0)->GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    // No retry: one try and its failure.
    const UInt8 none = 0, two = 2;
    // One byte at this setting holds the write retry count, as GetWriteRetryCount confirms below.
    // The number of tries is one more than the count: 0 gives one try and 2 gives three.
    ASSERT_EQ(BackupLib::SetEepData(0x1019e00, 1, &none), 0u);
    const UInt32 once = tools.FlushDB();
    EXPECT_NE(once, 0u);
    EXPECT_EQ(tools.GetLastAttempts(), 1u);
    // A retry count of 2: three tries, the first one's failure, nothing reset.
    ASSERT_EQ(BackupLib::SetEepData(0x1019e00, 1, &two), 0u);
    ASSERT_EQ(hdAvcIfo_Param::GetWriteRetryCount(), 2u);
    UInt32 rc = tools.FlushDB();
    // The return value matches that of the single try, so repeating the write does not change
    // which error the caller sees.
    EXPECT_EQ(rc, once);
    EXPECT_EQ(tools.GetLastAttempts(), 3u);
    EXPECT_TRUE(db.GetPlayList(0)->GetStatus()->IsUpdated()) << "written again at the next flush";
    // The test marked only the playlist, yet the index is due as well after the failure. Nothing
    // of the failed set counts as written.
    EXPECT_TRUE(db.GetIndex()->GetStatus()->IsUpdated());
    EXPECT_TRUE(db.IsAnyUpdated());
    ASSERT_EQ(file.ChdirWithChk(file.GetPlayListPath()), 0u);
    ASSERT_EQ(file.RmDir("00000.MPL", false), 0u);
    // No status is set again before this flush. It succeeds from the statuses the failure left
    // behind, once the folder is out of the way.
    EXPECT_EQ(tools.FlushDB(), 0u);
    EXPECT_FALSE(db.IsAnyUpdated());
}

TEST_F(HdavcDbCard, PositionsChaptersTitlesAndFrames) {
    using P = PlayItemPosition;
    UInt32 count = 10;
    // A position is item, time, and the item's IN and OUT. The cut runs from the middle of item 2
    // to the OUT of item 4. Item 2 keeps its head while items 3 and 4 vanish, so 10 items become
    // 8.
    EXPECT_EQ(hdAvcIfo_DBTools::CountItemsAfterCut(P{2, 500, 0, 1000}, P{4, 900, 100, 900}, &count), 0u);
    EXPECT_EQ(count, 8u);
    count = 1000;
    // A cut strictly inside one item leaves a head and a tail, which adds an item: 1000 would
    // become 1001, which is refused.
    EXPECT_EQ(hdAvcIfo_DBTools::CountItemsAfterCut(P{2, 500, 0, 1000}, P{2, 600, 0, 1000}, &count), 0xa051000eu)
        << "1000 items";
    count = 999;
    // Covering an item from IN to OUT removes it completely, so 999 falls to 998.
    EXPECT_EQ(hdAvcIfo_DBTools::CountItemsAfterCut(P{2, 0, 0, 1000}, P{2, 1000, 0, 1000}, &count), 0u);
    EXPECT_EQ(count, 998u);
    count = 5;
    // Start and end coincide, so there is nothing to cut. That is an error of its own, and the
    // caller's count keeps its value.
    EXPECT_EQ(hdAvcIfo_DBTools::CountItemsAfterCut(P{1, 7, 0, 9}, P{1, 7, 0, 9}, &count), 0xa0f2000bu);
    EXPECT_EQ(count, 5u);
    UInt32 ticks = 0;
    // 3003 ticks are one frame of 30000/1001 Hz video on a 90 kHz clock. A code without a duration
    // is refused with 0xa051001b.
    EXPECT_EQ(hdAvcIfo_DBTools::GetFrameDuration(4, &ticks), 0u);
    EXPECT_EQ(ticks, 3003u);
    EXPECT_EQ(hdAvcIfo_DBTools::GetFrameDuration(5, &ticks), 0xa051001bu);

    Record({"00000", "00001"}, 10, 10);
    ChapterRange range{};
    // Chapter 0 reaches to the mark of the next item, so it ends in item 1 and is not the last.
    // Chapter 1 has no mark behind it and therefore takes the last item's OUT, 90000.
    ASSERT_EQ(tools.GetChapterRange(0, &range), 0u);
    EXPECT_EQ(range.endItem, 1u);
    EXPECT_EQ(range.last, 0);
    ASSERT_EQ(tools.GetChapterRange(1, &range), 0u);
    EXPECT_EQ(range.endTime, 90000u);
    EXPECT_EQ(range.last, 1) << "the last chapter ends at the last item's OUT_time";
    ASSERT_EQ(db.CreatePlayList(1, "01100"), 0u);
    IndexVideoAttr attr{0x1b, 4, 1, 4, 3};
    UInt32 title = 0;
    // Title 0 belongs to the playlist made by Record, so the new one gets index 1. The same index
    // finds its stored video attributes in the maker data, and a second argument of 3 is refused.
    ASSERT_EQ(tools.RegisterTitle(1, 1, &attr, &title), 0u);
    EXPECT_EQ(title, 1u);
    IndexVideoAttr back{};
    ASSERT_EQ(db.GetIndex()->GetExtData()->GetMakerPriv()->GetVideoAttr(title, &back), 0u);
    EXPECT_EQ(back.sizeCode, 1);
    EXPECT_EQ(tools.RegisterTitle(1, 3, &attr, &title), hdavc_db::kBadArgument);
}

TEST_F(HdavcDbCard, AWriteProtectedIndexIsNotWrittenAgainAndTheTvSystemIsMarked) {
    Record({"00000"}, 10, 10);
    UInt8 f1 = 0, f2 = 0, f3 = 0;
    ASSERT_EQ(db.GetIndex()->GetExtData()->GetUIAppInfo()->GetFlags(&f1, &f2, &f3), 0u);
    // The three flags are packed into bits 3, 2 and 1. 0x0A means the first and third are set,
    // 0x06 the second and third. Which of the two applies depends on the TV system of the
    // configuration used when the index was created.
    EXPECT_EQ(f1 << 3 | f2 << 2 | f3 << 1, config.GetTvSystem() == 0 ? 0x0A : 0x06);
    // A new index's flags byte on a 60 Hz device (TV system 0) and on a 50 Hz one.
    const struct {
        UInt8 tvSystem, flags;
    } systems[] = {{0, 0x0A}, {1, 0x06}};
    // Each round has a configuration and a database of its own, so both TV systems are tested
    // regardless of the setting of the fixture's config.
    for (const auto& t : systems) {
        hdAvcIfo_Config device{&file, 2};
        device.SetTvSystem(t.tvSystem);
        hdAvcIfo_DB fresh(&file, &device, &ver);
        ASSERT_EQ(fresh.CreateIndex(), 0u);
        ASSERT_EQ(fresh.GetIndex()->GetExtData()->GetUIAppInfo()->GetFlags(&f1, &f2, &f3), 0u);
        EXPECT_EQ(f1 << 3 | f2 << 2 | f3 << 1, t.flags) << "TV system " << int{t.tvSystem};
    }
    // The flag is set on an index that Record already marked as updated, so this flush still
    // writes it. The effect shows at the next load: the index comes back as kProhibitUpdate, while
    // the playlist is loaded as usual.
    db.GetIndex()->GetExtData()->GetUIAppInfo()->SetWriteProtectFlag(1);
    ASSERT_EQ(tools.FlushDB(), 0u);
    hdAvcIfo_DB protectedSet(&file, &config, &ver);
    ASSERT_EQ(protectedSet.LoadDB(), 0u);
    EXPECT_EQ(protectedSet.GetIndex()->GetStatus()->GetStatus(), hdAvcIfo_Status::kProhibitUpdate);
    EXPECT_EQ(protectedSet.GetPlayList(0)->GetStatus()->GetStatus(), hdAvcIfo_Status::kNotUpdated);
}

// The file layer's access log shows the order of the writes on the medium: the new version
// of each file into BACKUP first (after the volume flush that puts the write's marker on the
// medium), in the fixed order, then the files themselves in that order once the copies are
// whole (two flushes around the second marker), and a last flush when the copies are gone.
TEST_F(HdavcDbCard, TheFlushWritesInItsFixedOrder) {
    Record({"00000", "00001"}, 10, 10);
    // From here to the end of the test the name `file` means this switch for the file layer's
    // monitor and hides the fixture's member of the same name. File operations in this test go
    // through tools and Mtools instead.
    hdavctest::MonSwitch file(hdAvcIfo_Mon::File(), true);
    testing::internal::CaptureStdout();
    UInt32 rc = tools.FlushDB();
    std::string log = testing::internal::GetCapturedStdout();
    // The monitor is put back before the result is asserted, so a failing flush does not leave the
    // trace on for later tests.
    file.Restore();
    ASSERT_EQ(rc, 0u);
    std::string order;
    // The log is taken line by line. When the last line has no newline, find returns npos; the
    // rest of the text is then used and `at` is set to the end, which stops the loop.
    for (size_t at = 0; at < log.size();) {
        size_t end = log.find('\n', at);
        std::string line = log.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? log.size() : end + 1;
        if (line.find("FlushVolume()") != std::string::npos) order += "flush ";
        // A line counts when it holds "Open(", "/1/" and a path below BDMV. The part between is
        // kept: "BDMV\PLAYLIST\00000.MPL/1/" gives "PLAYLIST\00000.MPL", the 5 being the length of
        // "BDMV\".
        size_t open = line.find("Open(");
        if (open == std::string::npos || line.find("/1/") == std::string::npos) continue;
        size_t folder = line.find("BDMV\\");
        if (folder == std::string::npos) continue;
        order += line.substr(folder + 5, line.find("/1/") - folder - 5) + " ";
    }
    // Both passes go playlist, clip information, movie object, index. The index comes last each
    // time, so it is written after the files it leads to.
    EXPECT_EQ(order,
              "flush BACKUP\\PLAYLIST\\00000.MPL BACKUP\\CLIPINF\\00000.CPI BACKUP\\CLIPINF\\00001.CPI flush "
              "BACKUP\\MOVIEOBJ.BDM BACKUP\\INDEX.BDM flush flush flush "
              "PLAYLIST\\00000.MPL CLIPINF\\00000.CPI CLIPINF\\00001.CPI flush MOVIEOBJ.BDM INDEX.BDM flush flush ")
        << log;
    // Nothing of the copies is left: a card that is not finalized has no BACKUP folder.
    EXPECT_EQ(Mtools("mdir -/ -b x:/AVCHD/BDMV").find("BACKUP"), std::string::npos);
    // Mtools looks at the card image itself, so the check does not depend on what the file layer
    // believes is there.
    EXPECT_EQ(Mtools("mdir -/ -b x:/AVCHD/BDMV").find("UPDATE."), std::string::npos);
}

// A finalized card's BACKUP holds the copies of its files: a write keeps them current (each
// copy written before its file) and leaves them, with no marker of a write in progress.
TEST_F(HdavcDbCard, AFinalizedCardsBackupCopiesAreKeptCurrentAndStay) {
    Record({"00000"}, 10, 10);
    ASSERT_EQ(tools.FlushDB(), 0u);
    // The folder together with a copy of the index makes the card look finalized to the next
    // flush. The test does not copy the other files: their copies must come from that flush.
    ASSERT_EQ(file.MkdirWithChk(file.GetBackupPath()), 0u);
    ASSERT_EQ(file.CopyFile(file.GetBdmvPath(), file.GetBackupPath(), file.GetIndexFileName()), 0u);
    // This appends clip 00001 as item 1 of the same playlist and marks playlist and index as
    // updated again.
    Record({"00001"}, 10, 10);
    ASSERT_EQ(tools.FlushDB(), 0u);
    for (const char* name : {"INDEX.BDM", "MOVIEOBJ.BDM", "PLAYLIST/00000.MPL", "CLIPINF/00001.CPI"}) {
        const std::string copy = Mtools(std::string("mtype x:/AVCHD/BDMV/BACKUP/") + name);
        // Two empty results would also compare equal, so the copy must be shown to have contents
        // before it is compared with its original.
        EXPECT_FALSE(copy.empty()) << name;
        EXPECT_TRUE(copy == Mtools(std::string("mtype x:/AVCHD/BDMV/") + name)) << name;
    }
    EXPECT_EQ(Mtools("mdir -/ -b x:/AVCHD/BDMV").find("UPDATE."), std::string::npos);
}

TEST_F(HdavcDbCard, PlaylistsAndClipsAreDeletedMovedAndRenamed) {
    Record({"00000", "00000", "00003"}, 100, 100);
    ASSERT_EQ(tools.FlushDB(), 0u);
    // Moves and renames keep the slots and the clip-number map in step.
    ASSERT_EQ(db.MovePlayList(0, 2), 0u);
    // A move empties the source slot, so a second move from slot 0 has nothing to take and is
    // refused. Moving a slot onto itself succeeds and leaves it as it is.
    EXPECT_FALSE(db.IsPlayListExist(0));
    EXPECT_STREQ(db.GetPlayList(2)->GetName(), "00000");
    EXPECT_EQ(db.MovePlayList(0, 1), hdavc_db::kBadArgument) << "an empty source";
    EXPECT_EQ(db.MovePlayList(2, 2), 0u);
    ASSERT_EQ(db.MovePlayList(2, 0), 0u);
    // The rename changes the clip's name and the number map together: 3 becomes free and 42 is
    // held. No file is renamed on the card here.
    ASSERT_EQ(db.RenameClipInfo(2, "00042"), 0u);
    EXPECT_FALSE(db.IsClipNumberHeld(3));
    EXPECT_TRUE(db.IsClipNumberHeld(42));
    EXPECT_STREQ(db.GetClipInfo(2)->GetName(), "00042");
    EXPECT_EQ(db.CopyClipInfoSlot(0, 2), 0xa0800002u) << "an occupied target";
    db.DumpSlots();
    db.DumpClipNumberMap();
    // The name is turned back to match the file still on the card. The index clean-up and the
    // deletion below go by clip names and look for 00003.
    ASSERT_EQ(db.RenameClipInfo(2, "00003"), 0u);

    // The index forgets the playlist's clips: summaries go, invalid records go.
    hdAvcIfo_IndexMakerPriv& maker = *db.GetIndex()->GetExtData()->GetMakerPriv();
    IndexClipRecord summary{};
    std::memcpy(summary.name, "00000", 5);
    UInt32 at = 0;
    // One clip of the playlist gets a summary and the other an invalid-clip record. A single call
    // for the playlist has to drop both kinds, after which the summary search answers 0xffff for
    // not found.
    ASSERT_EQ(maker.AddClipEntry(&at, &summary), 0u);
    ASSERT_EQ(maker.SetInvalidClip(1, "00003"), 0u);
    ASSERT_EQ(db.RemovePlayListClipsFromIndex(0), 0u);
    EXPECT_EQ(maker.FindClipEntry("00000"), 0xffffu);
    EXPECT_EQ(maker.GetInvalidClipCount(), 0u);
    EXPECT_EQ(db.RemovePlayListClipsFromIndex(1), 0xa0100006u) << "an empty slot";

    // A playlist with its clips A, A, B: each clip's two files once, then the playlist.
    db.ReleaseAll(false);
    // The slots were released just before, so the clip names have to come from the playlist file
    // on the card. Clip 00000 is named twice, and its second mention must not fail on files that
    // are already gone.
    ASSERT_EQ(db.DeletePlayListWithClips("00000.MPL"), 0u);
    EXPECT_FALSE(Exists(file.GetPlayListPath(), "00000.MPL"));
    for (const char* name : {"00000.CPI", "00003.CPI"}) EXPECT_FALSE(Exists(file.GetClipInfPath(), name)) << name;
    for (const char* name : {"00000.MTS", "00003.MTS"}) EXPECT_FALSE(Exists(file.GetStreamPath(), name)) << name;
    EXPECT_TRUE(Exists(file.GetBdmvPath(), "INDEX.BDM"));
    EXPECT_EQ(db.DeletePlayListWithClips("00000.MPL"), 0u) << "a missing playlist counts as deleted";
    // RemoveClipFiles uses the caller's buffer to build its file names and leaves "00077.MTS" in
    // it. The buffer therefore needs room for the extension and the terminator, not just for the
    // five digits.
    char buffer[16] = "00077";
    EXPECT_EQ(db.RemoveClipFiles(buffer), 0u) << "missing clip files count as removed";
    EXPECT_STREQ(buffer, "00077.MTS");

    // The top-menu list empties playlist by playlist.
    UInt32 position = 0;
    hdAvcIfo_IndexExtData& ext = *db.GetIndex()->GetExtData();
    // Each list is emptied by its own call: deleting the top-menu playlists leaves the
    // first-playback entry. Neither playlist has a file on the card, which counts as deleted.
    ASSERT_EQ(ext.AddTopMenuPlayList(&position, "01500"), 0u);
    ASSERT_EQ(ext.AddFirstPlaybackPlayList(&position, "01200"), 0u);
    ASSERT_EQ(db.DeleteTopMenuPlayLists(), 0u);
    EXPECT_EQ(ext.GetTable()->TopCount(), 0u);
    EXPECT_EQ(ext.GetTable()->FirstCount(), 1u);
    ASSERT_EQ(db.DeleteFirstPlaybackPlayLists(), 0u);
    EXPECT_EQ(ext.GetTable()->FirstCount(), 0u);
    std::string out;
    EXPECT_EQ(fsystest::fsck(m_image, false, &out), 0) << out;
}

// A clip name read from a playlist on the card that would name a file outside the clip
// folders (a folder step, a name cut short by a NUL, a dot or slash) makes the playlist
// illegal data: deleting the playlist with its clips then touches no file.
TEST_F(HdavcDbCard, AClipNameOutsideTheClipFoldersMakesThePlaylistIllegal) {
    struct Case {
        // Exactly five bytes with no terminator, like the field in the play item. It has to be
        // handled with an explicit length, as in the trace and the memcpy below.
        char clipName[5];
        const char* victimFolder;  // where the name would reach, or null
        const char* victim;
    };
    // The victim is the file the raw name would reach. From CLIPINF, "..\XY" with the extension
    // steps up to BDMV\XY.CPI. A name cut by a NUL ends before any extension added behind its five
    // bytes, so it means the file XY. The last two cases have no such file and check the refusal
    // alone.
    const Case cases[] = {
        {{'.', '.', '\\', 'X', 'Y'}, "bdmv", "XY.CPI"},
        {{'X', 'Y', '\0', '\0', '\0'}, "clipinf", "XY"},
        {{'0', '/', '0', '0', '1'}, nullptr, nullptr},
        {{'0', '0', '.', '0', '1'}, nullptr, nullptr},
    };
    ASSERT_EQ(tools.CreateBdmvDirs(), 0u);
    ASSERT_EQ(db.CreateIndex(), 0u);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.clipName, 5));
        ASSERT_EQ(db.CreatePlayList(0, "00000"), 0u);
        hdAvcIfo_Mpls& pl = *db.GetPlayList(0);
        PlayItemDesc desc{};
        std::memcpy(desc.clipName, c.clipName, 5);
        desc.connectionCondition = 1;
        desc.outTime = 90000;
        UInt32 at = 0;
        ASSERT_EQ(pl.AddPlayItemGI(&at, &desc), 0u);
        // The playlist is written to the card and its slot released, so that the bad name has to
        // come back in through the reading side.
        pl.GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
        ASSERT_EQ(db.FlushPlayList(0), 0u);
        ASSERT_EQ(db.ReleasePlayList(0), 0u);
        const char* folder = c.victimFolder == nullptr              ? nullptr
                             : std::strcmp(c.victimFolder, "bdmv") == 0 ? file.GetBdmvPath()
                                                                      : file.GetClipInfPath();
        // An existing file is put at the place the name points to. Without it the later check that
        // nothing was removed would prove nothing.
        if (folder != nullptr) {
            ASSERT_EQ(file.ChdirWithChk(folder), 0u);
            ASSERT_EQ(file.Open(c.victim, 2, 0), 0u);
            file.Close();
        }
        // The playlist is refused as it is read, and the slot remembers it: CheckPlayListStatus
        // gives the same kIllegalData.
        EXPECT_EQ(db.SetPlayList(0, "00000"), hdavc_db::kIllegalData);
        EXPECT_EQ(db.CheckPlayListStatus(0), hdavc_db::kIllegalData);
        // The slot is freed so that the deletion starts from the file and not from the object just
        // found illegal. The result is not checked, as only the empty slot matters.
        db.ReleasePlayList(0);
        EXPECT_EQ(db.DeletePlayListWithClips("00000.MPL"), hdavc_db::kIllegalData);
        db.ReleasePlayList(0);
        EXPECT_TRUE(Exists(file.GetPlayListPath(), "00000.MPL"));
        if (folder != nullptr) {
            EXPECT_TRUE(Exists(folder, c.victim)) << c.victim;
            // This Remove relies on the Exists call above having left the current directory at
            // `folder`. It also clears the place for the following cases.
            EXPECT_EQ(file.Remove(c.victim), 0u);
        }
        // The illegal playlist is removed by file name alone, without going through its clips, so
        // the next case can write 00000.MPL again.
        ASSERT_EQ(db.RemovePlayListFile("00000.MPL"), 0u);
    }
}

TEST_F(HdavcDbCard, TheTableOfPlaylistsComesBackFromTheMovieObject) {
    Backup backup{&file};
    backup.SetEnable(false);
    hdAvcIfo_DubDB dub;
    hdAvcIfo_DBTools withBackup{&db, &dub, &backup};
    ASSERT_EQ(withBackup.CreateBdmvDirs(), 0u);
    EXPECT_TRUE(backup.IsStreamDirExist());
    EXPECT_FALSE(Exists(file.GetBdmvPath(), "BACKUP")) << "8.3 names: no BACKUP folder";
    Record({"00000"}, 10, 10);
    hdAvcIfo_IndexExtData& ext = *db.GetIndex()->GetExtData();
    // The type-2 title stands between two type-1 titles. After the rebuild it is expected at the
    // end, so the order of the result shows that it came from the movie object and not from the
    // old table.
    const std::pair<const char*, UInt8> titles[] = {{"00001", 1}, {"01100", 2}, {"00002", 1}};
    for (const auto& [name, type] : titles) {
        TitleRecord title{};
        std::memcpy(title.name, name, 5);
        title.type = type;
        UInt32 at = 0;
        ASSERT_EQ(ext.AddTitlePlayList(&at, &title), 0u);
    }
    ASSERT_EQ(withBackup.FlushDB(true), 0u);

    hdAvcIfo_DB again(&file, &config, &ver);
    hdAvcIfo_DBTools tools2{&again, &dub, &backup};
    ASSERT_EQ(again.LoadDB(), 0u);
    // The reference stays in use while the table is emptied and refilled, since the rebuild works
    // on the same table object.
    hdAvcIfo_TableOfPLs& table = *again.GetIndex()->GetExtData()->GetTable();
    ASSERT_EQ(table.TitleCount(), 4u);
    while (table.TitleCount() > 0) ASSERT_EQ(again.GetIndex()->GetExtData()->RemoveTitlePlayList(0), 0u);
    // With the table empty in memory, the four titles can only come back from what the first flush
    // put on the card. The movie object read for this is not kept.
    ASSERT_EQ(tools2.RebuildTableOfPLs(), 0u);
    EXPECT_FALSE(again.HasMovieObject()) << "read for the rebuild only";
    ASSERT_EQ(table.TitleCount(), 4u);
    std::string listed;
    for (UInt32 i = 0; i < 4; ++i) {
        char name[6] = {};
        UInt8 type = 0;
        ASSERT_EQ(table.GetTitleEntry(i, name, &type), 0u);
        listed += std::string(name, 5) + ":" + std::to_string(type) + " ";
    }
    EXPECT_EQ(listed, "00000:1 00001:1 00002:1 01100:2 ") << "the movie objects number type 1 first";

    // The structure checks.
    ASSERT_EQ(tools2.CheckStreamDir(), 0u);
    // The checks report into the Backup object and, for the backup files, also into the database's
    // own flag. That flag is the one that decides whether LoadDB may use the copies.
    EXPECT_TRUE(backup.IsStreamDirExist());
    ASSERT_EQ(tools2.CheckBackupDir(), 0u);
    EXPECT_FALSE(backup.IsBackupDirExist());
    EXPECT_EQ(again.GetBackupFilesExist(), 0);
    ASSERT_EQ(file.MkdirWithChk(file.GetBackupPath()), 0u);
    ASSERT_EQ(file.ChdirWithChk(file.GetBackupPath()), 0u);
    // The file is closed without any data. Its presence is enough for the check, which does not
    // look at the contents.
    ASSERT_EQ(file.Open("INDEX.BDM", 2, 0), 0u);
    file.Close();
    ASSERT_EQ(tools2.CheckBackupDir(), 0u);
    EXPECT_TRUE(backup.IsBackupDirExist());
    EXPECT_TRUE(backup.IsBackupFilesExist());
    EXPECT_EQ(again.GetBackupFilesExist(), 1);
    ASSERT_EQ(tools2.CheckBdRe30Dirs(), 0u);
    EXPECT_TRUE(backup.IsBDRE30DirExist()) << "not a BD: nothing to look for";
    EXPECT_FALSE(backup.IsBDRE30MetaFilesExist());
    ASSERT_EQ(tools2.CheckRootObject(), 0u);
    bool exists = false, isDirectory = false;
    backup.GetRootObject(&exists, &isDirectory);
    EXPECT_TRUE(exists && isDirectory);

    // The narrower writes reset only what they wrote.
    again.GetPlayList(0)->GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    again.GetIndex()->GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    // Both objects are due, but this call writes one playlist only. The index must stay updated,
    // or its changes would be missed by the next flush.
    ASSERT_EQ(tools2.WritePlayListWithRetry(0), 0u);
    EXPECT_EQ(again.GetPlayList(0)->GetStatus()->GetStatus(), hdAvcIfo_Status::kNotUpdated);
    EXPECT_EQ(again.GetIndex()->GetStatus()->GetStatus(), hdAvcIfo_Status::kUpdated);
    EXPECT_EQ(tools2.WriteIndexAndMovieObjectWithRetry(), 0xa0100006u) << "no movie object held";

    // The invalid clip list: kind 1 records delete their clip information files.
    ASSERT_EQ(again.GetIndex()->GetExtData()->GetMakerPriv()->SetInvalidClip(1, "00000"), 0u);
    // Clip 00000 has a clip information file and 00077 has none. Both records leave the list, so a
    // missing file does not keep its record alive.
    ASSERT_EQ(again.GetIndex()->GetExtData()->GetMakerPriv()->SetInvalidClip(1, "00077"), 0u);
    ASSERT_EQ(tools2.RemoveListedClipInfoFiles(), 0u);
    EXPECT_FALSE(Exists(file.GetClipInfPath(), "00000.CPI"));
    EXPECT_EQ(again.GetIndex()->GetExtData()->GetMakerPriv()->GetInvalidClipCount(), 0u);
    EXPECT_EQ(again.GetIndex()->GetStatus()->GetStatus(), hdAvcIfo_Status::kUpdated);
    std::string out;
    EXPECT_EQ(fsystest::fsck(m_image, false, &out), 0) << out;
}

TEST_F(HdavcDbCard, WalksTitlesByKeyAndStreamPackets) {
    ASSERT_EQ(tools.CreateBdmvDirs(), 0u);
    ASSERT_EQ(db.CreateIndex(), 0u);
    ASSERT_EQ(db.CreatePlayList(0, "00000"), 0u);
    hdAvcIfo_Mpls& pl = *db.GetPlayList(0);
    const UInt32 times[2][2] = {{1000, 1100}, {0, 200}};
    for (const auto& t : times) {
        PlayItemDesc item{};
        std::memcpy(item.clipName, "00000", 5);
        item.inTime = t[0];
        item.outTime = t[1];
        UInt32 at = 0;
        ASSERT_EQ(pl.AddPlayItemGI(&at, &item), 0u);
    }
    // The two items last 100 and 200 ticks, 300 in all. Their IN times differ, so an offset from
    // the start cannot be taken for a time within an item.
    const PlayItemPosition begin{0, 1000, 1000, 1100}, end{1, 200, 0, 200};
    PlayItemPosition pos{};
    UInt8 found = 0;
    UInt64 pts = 0;
    UInt32 shift = 0, accumulated = 0;
    // Offset 150 uses up the 100 ticks of item 0 and lands at 50 in item 1. Offset 100 belongs to
    // the start of item 1 and not to the end of item 0, and 99 is still 1099 in item 0. 300 is the
    // end of the range itself and is not found.
    struct Case {
        UInt64 offset;
        UInt8 found;
        UInt32 item, time;
    } cases[] = {{150, 1, 1, 50}, {300, 0, 0, 0}, {100, 1, 1, 0}, {99, 1, 0, 1099}};
    for (const Case& c : cases) {
        ASSERT_EQ(tools.WalkForward(0, begin, end, c.offset, false, &pos, &found, &pts, &shift, &accumulated), 0u);
        EXPECT_EQ(found, c.found) << c.offset;
        if (c.found == 0) continue;
        EXPECT_EQ(pos.item, c.item) << c.offset;
        EXPECT_EQ(pos.time, c.time) << c.offset;
    }
    // From 1000 in item 0 to 50 in item 1 there are 100 + 50 = 150 ticks, so a range starting at
    // offset 150 would begin where everything ends.
    PlayItemPosition b = begin, e{1, 50, 0, 200};
    UInt64 pts2 = 0;
    UInt32 length = 0;
    EXPECT_EQ(tools.FindRange(0, &b, &e, 150, 10, false, &pts, &pts2, &accumulated, &length), hdavc_db::kNoEntry)
        << "the range would start at its own end";
    b = begin;
    e = end;
    // The positions are both input and output, which is why they are set again before this call.
    // Offset 50 gives 1050 in item 0. The length of 100 takes the 50 ticks left there and 50 more
    // in item 1.
    ASSERT_EQ(tools.FindRange(0, &b, &e, 50, 100, false, &pts, &pts2, &accumulated, &length), 0u);
    EXPECT_EQ(b.item, 0u);
    EXPECT_EQ(b.time, 1050u);
    EXPECT_EQ(e.item, 1u);
    EXPECT_EQ(e.time, 50u);

    // Type-2 titles by this recorder's key and by group.
    IndexVideoAttr key{0x1b, 4, static_cast<UInt8>(config.GetVirtualPLVideoReso()),
                       static_cast<UInt8>(config.GetRecFrameRateDB()), 3};
    // The two keys differ in the aspect ratio alone. The search by maker key must therefore skip
    // the first title and return the second, whose attributes match the recorder's own settings.
    IndexVideoAttr other = key;
    other.aspectRatio = 2;
    UInt32 title = 0;
    ASSERT_EQ(tools.RegisterTitle(0, 1, &other, &title), 0u);
    ASSERT_EQ(db.CreatePlayList(1, "01001"), 0u);
    ASSERT_EQ(tools.RegisterTitle(1, 1, &key, &title), 0u);
    EXPECT_EQ(tools.GetTitleNoByMakerKey(1), title);
    // A playlist already in the table is refused and does not get a second entry.
    EXPECT_EQ(tools.RegisterTitle(1, 1, &key, &title), 0xa051000cu) << "listed already";
    EXPECT_EQ(tools.GetTitleNoByMakerKey(2), 0xffffu);
    EXPECT_EQ(tools.GetTitleNoByType(1), 0xffffu) << "no highlight playlist yet";
    hdAvcIfo_IndexExtData& ext = *db.GetIndex()->GetExtData();
    // The summary gives title 0 three entries and puts it in group 2, so the search by type now
    // finds it. Both titles are of type 2, but one alone is in that group. Entry 0 of the three
    // leaves a rest of 2.
    ASSERT_EQ(ext.GetMakerPriv()->SetPlaylistSummary(0, 2, 3, 4500, 0, 0, 2), 0u);
    EXPECT_EQ(tools.GetTitleNoByType(1), 0u);
    EXPECT_EQ(ext.CountType2Titles(0), 2u);
    EXPECT_EQ(ext.CountType2Titles(2), 1u);
    UInt16 index = 0;
    UInt32 before = 0, rest = 0;
    ASSERT_EQ(ext.FindType2TitleByEntryNumber(2, 0, &index, &before, &rest), 0u);
    EXPECT_EQ(index, 0u);
    EXPECT_EQ(rest, 2u);
    EXPECT_EQ(ext.SumType2EntryCounts(), 3u);
    EXPECT_EQ(ext.FindTitleByEntryNumber(0, &index, &before, &rest), hdavc_db::kBadArgument) << "no type-1 titles";

    // Stream packets: the PTS at a packet, and an alignment area blanked to null packets.
    ASSERT_EQ(file.ChdirWithChk(file.GetStreamPath()), 0u);
    // Each packet is 192 bytes: 4 bytes in front of a 188-byte transport packet. That puts the
    // sync byte 0x47 at offset 4 and the packet identifier in bytes 5 and 6.
    std::vector<UInt8> stream(192 * 40, 0);
    for (UInt32 p = 0; p < 40; ++p) {
        UInt8* packet = &stream[p * 192];
        // Two identifiers alternate, so the blanking below can be seen to choose by identifier and
        // not just by position.
        const UInt16 pid = p % 2 == 0 ? 0x1011 : 0x1001;
        packet[4] = 0x47;
        // 0x40 marks the start of a payload unit, and the low five bits carry the top of the
        // identifier: 0x1011 gives 0x50 and 0x11. Byte 7, 0x10, says that payload follows without
        // an adaptation field.
        packet[5] = static_cast<UInt8>(0x40 | pid >> 8);
        packet[6] = static_cast<UInt8>(pid);
        packet[7] = 0x10;
        const UInt64 value = 180000 + 3003 * p;
        // A PES header that carries a PTS and no DTS. The 33-bit value is spread over five bytes
        // as 3, 15 and 15 bits, each group closed by a marker bit that is always 1, hence the
        // shifts and the ORed ones.
        const UInt8 pes[] = {0, 0, 1, 0xe0, 0, 0, 0x80, 0x80, 5,
                             static_cast<UInt8>(0x21 | (value >> 29 & 0x0e)), static_cast<UInt8>(value >> 22),
                             static_cast<UInt8>(value >> 14 | 1), static_cast<UInt8>(value >> 7),
                             static_cast<UInt8>(value << 1 | 1)};
        std::memcpy(packet + 8, pes, sizeof pes);
    }
    file.Remove("00000.MTS");
    ASSERT_EQ(file.Open("00000.MTS", 2, 0), 0u);
    ASSERT_EQ(file.Write(stream.data(), static_cast<UInt32>(stream.size())), 0u);
    file.Close();
    UInt32 pts45 = 0;
    // Packet 2 carries 180000 + 2 * 3003 = 186006 on the 90 kHz clock. The 45 kHz value is half of
    // that, 93003.
    ASSERT_EQ(tools.GetFullBitPtsEpStart(&file, "00000.MTS", 2, &pts45, &pts), 0u);
    EXPECT_EQ(pts, 180000u + 2 * 3003);
    EXPECT_EQ(pts45, (180000u + 2 * 3003) / 2);
    EXPECT_NE(tools.GetFullBitPtsEpStart(&file, "00000.MTS", 40, &pts45, &pts), 0u) << "past the end";
    // A failed read also clears the output, so the value of the earlier call cannot be taken for a
    // new one.
    EXPECT_EQ(pts45, 0u);
    ASSERT_EQ(file.ChdirWithChk(file.GetStreamPath()), 0u);
    // A count of 0 and a missing stream are both accepted as nothing to do. A count of 33 packets
    // exceeds one alignment unit of 6144 bytes, which holds 32, and is refused.
    EXPECT_EQ(tools.PaddingAlignmentArea("00000.MTS", 5, 0), 0u);
    EXPECT_EQ(tools.PaddingAlignmentArea("00009.MTS", 5, 4), 0u) << "no such stream";
    EXPECT_EQ(tools.PaddingAlignmentArea("00000.MTS", 0, 33), 0xa0800001u) << "above one alignment unit";
    ASSERT_EQ(tools.PaddingAlignmentArea("00000.MTS", 5, 10), 0u);
    std::vector<UInt8> after(stream.size());
    ASSERT_EQ(file.Open("00000.MTS", 0, 0), 0u);
    UInt32 size = static_cast<UInt32>(after.size());
    ASSERT_EQ(file.Read(after.data(), &size), 0u);
    file.Close();
    ASSERT_EQ(size, stream.size());
    for (UInt32 p = 0; p < 40; ++p) {
        // The area is packets 5 to 14. Of these the even ones, 6 to 14, carry 0x1011 and become
        // null packets with identifier 0x1fff. The odd ones carry 0x1001 and must stay as they
        // were, like every packet outside the area, byte for byte.
        const bool blanked = p >= 5 && p < 15 && p % 2 == 0;
        const UInt16 pid = static_cast<UInt16>((after[p * 192 + 5] & 0x1f) << 8 | after[p * 192 + 6]);
        EXPECT_EQ(pid, blanked ? 0x1fff : (p % 2 == 0 ? 0x1011 : 0x1001)) << p;
        if (!blanked) { EXPECT_EQ(std::memcmp(&after[p * 192], &stream[p * 192], 192), 0) << p; }
    }

    // A longer stream goes through the work buffer of 0x30000 bytes (1024 packets): one
    // buffer read and written back from the alignment unit's start, the rest untouched.
    std::vector<UInt8> longStream(1100 * 192);
    for (UInt32 p = 0; p < 1100; ++p) {
        UInt8* packet = &longStream[p * 192];
        packet[4] = 0x47;
        packet[5] = 0x50;
        packet[6] = 0x11;
        // The running number makes neighbouring packets differ, so a block written back at the
        // wrong place would show up in the comparison.
        packet[7] = static_cast<UInt8>(p);
    }
    file.Remove("00001.MTS");
    ASSERT_EQ(file.Open("00001.MTS", 2, 0), 0u);
    ASSERT_EQ(file.Write(longStream.data(), static_cast<UInt32>(longStream.size())), 0u);
    file.Close();
    const bool traces = hdAvcIfo_Mon::Dbg().GetEnable();
    // The size of the block is visible only in the debug trace, so the monitor is switched on for
    // this one call and then restored. 1024 packets of 192 bytes are the 196608 expected below.
    hdAvcIfo_Mon::Dbg().SetEnable(true);
    testing::internal::CaptureStdout();
    const UInt32 padded = tools.PaddingAlignmentArea("00001.MTS", 5, 3);
    const std::string trace = testing::internal::GetCapturedStdout();
    hdAvcIfo_Mon::Dbg().SetEnable(traces);
    ASSERT_EQ(padded, 0u);
    EXPECT_NE(trace.find("modify_size : 196608"), std::string::npos) << trace;
    // The buffer has room for one packet more than was written. If the padding had made the file
    // longer, the size read back would exceed that of longStream.
    std::vector<UInt8> longAfter(longStream.size() + 192);
    ASSERT_EQ(file.Open("00001.MTS", 0, 0), 0u);
    size = static_cast<UInt32>(longAfter.size());
    ASSERT_EQ(file.Read(longAfter.data(), &size), 0u);
    file.Close();
    ASSERT_EQ(size, longStream.size());
    for (UInt32 p = 0; p < 1100; ++p) {
        const UInt16 pid = static_cast<UInt16>((longAfter[p * 192 + 5] & 0x1f) << 8 | longAfter[p * 192 + 6]);
        // Every packet here carries 0x1011, so all three of the area, 5 to 7, are blanked.
        EXPECT_EQ(pid, p >= 5 && p < 8 ? 0x1fff : 0x1011) << p;
        if (p < 5 || p >= 8) { EXPECT_EQ(std::memcmp(&longAfter[p * 192], &longStream[p * 192], 192), 0) << p; }
    }
}

TEST_F(HdavcDbCard, TheDubbingDatabaseEstimatesAndWritesItsDummyFiles) {
    ASSERT_EQ(tools.CreateBdmvDirs(), 0u);
    hdAvcIfo_DubDB dub;
    dub.SetFileObjects(&file, &config, &ver);
    EXPECT_EQ(dub.DummyPlayListWrite(2, 3), 1042u);
    EXPECT_EQ(dub.DummyMovieObjectWrite(3, false), 234u);
    EXPECT_EQ(dub.DummyMovieObjectWrite(3, true), 262u);
    EXPECT_EQ(dub.IsNumberInRange("02000", 1999), 0u);
    EXPECT_EQ(dub.CreateDummyPlayList(0, "02000", nullptr), hdavc_db::kBadArgument);
    ASSERT_EQ(dub.CreateDummyPlayList(0, "00001", nullptr), 0u);
    // As in the main database, an occupied dummy slot is not replaced and keeps 00001.
    EXPECT_EQ(dub.CreateDummyPlayList(0, "00002", nullptr), 0xa0800002u);
    hdAvcIfo_Mpls& pl = *dub.GetDummyPlayList(0);
    for (UInt32 i = 0; i < 3; ++i) {
        PlayItemDesc item{};
        std::memcpy(item.clipName, "00000", 5);
        item.outTime = 45000;
        UInt32 at = 0;
        ASSERT_EQ(pl.AddPlayItemGI(&at, &item), 0u);
    }
    pl.GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);

    // Estimate mode: the flush only counts, two files and the rounded, plain and entry sizes.
    dub.SetEstimateMode(2048, 6144);
    hdAvcIfo_DubDB::DatabaseEstimate before{}, after{};
    dub.GetDatabaseEstimate(&before);
    // The database estimate has the file layer's consumption included. It is noted before and
    // after and subtracted from both sides, which leaves what the playlist alone added.
    const UInt64 consumption = file.GetFSConsumptionSize();
    ASSERT_EQ(dub.FlushDummyPlayList(), 0u);
    dub.GetDatabaseEstimate(&after);
    const UInt64 length = pl.GetFileLength();
    EXPECT_EQ(after.files - before.files, 2u);
    // The playlist counts once rounded up to 2048 bytes and once at its plain length, plus 0x8000.
    // A length of 1000, for example, would add 2048 + 1000 + 32768 = 35816 bytes.
    EXPECT_EQ(after.bytes - file.GetFSConsumptionSize() - (before.bytes - consumption),
              (length + 2047) / 2048 * 2048 + length + 0x8000);
    EXPECT_FALSE(Exists(file.GetPlayListPath(), "00001.MPL")) << "nothing written";
    EXPECT_EQ(dub.RoundUpToStreamUnit(6145), 12288u);
    hdAvcIfo_DubDB::StreamEstimate streams{};
    // The byte count is rounded as one amount for both files: 6145 goes up to two units of 6144,
    // that is 12288, and not to twice that. Removing with the same arguments takes off the same
    // amount.
    dub.AddStreamFiles(6145, 2);
    dub.GetStreamEstimate(&streams);
    EXPECT_EQ(streams.files, 2u);
    EXPECT_EQ(streams.bytes, 12288u);
    dub.RemoveStreamFiles(6145, 2);
    dub.GetStreamEstimate(&streams);
    EXPECT_EQ(streams.bytes, 0u);

    // Written for real, then read back into another slot; the name it holds is not read again.
    dub.ClearEstimateMode();
    ASSERT_EQ(dub.FlushDummyPlayList(), 0u);
    EXPECT_TRUE(Exists(file.GetPlayListPath(), "00001.MPL"));
    // Moving the playlist to slot 1 leaves slot 0 empty, so the load that follows has to read the
    // file just written.
    ASSERT_EQ(dub.MoveDummyPlayList(0, 1), 0u);
    ASSERT_EQ(dub.LoadDummyPlayList(0, "00001"), 0u);
    EXPECT_EQ(dub.GetDummyPlayList(0)->GetPlayItemCount(), 3u);
    EXPECT_EQ(dub.GetDummyPlayList(0)->GetStatus()->GetStatus(), hdAvcIfo_Status::kNotUpdated);
    // The status serves as a marker. A fresh read would set it back to kNotUpdated, so finding
    // kUpdated after the second load shows that the object was kept.
    dub.GetDummyPlayList(0)->GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    ASSERT_EQ(dub.LoadDummyPlayList(0, "00001"), 0u);
    EXPECT_EQ(dub.GetDummyPlayList(0)->GetStatus()->GetStatus(), hdAvcIfo_Status::kUpdated) << "kept, not read";
    // Slot 1 held the moved playlist until now. After the failed load of a missing file its status
    // is kNotFound, so the caller must not expect the former contents there.
    EXPECT_EQ(dub.LoadDummyPlayList(1, "00009"), 0xa0810005u);
    EXPECT_EQ(dub.GetDummyPlayList(1)->GetStatus()->GetStatus(), hdAvcIfo_Status::kNotFound);
    EXPECT_EQ(dub.FlushDummyIndex(), 0xa0100006u) << "no dummy index";
    EXPECT_EQ(dub.RemovePlayListFile("00001.MPL"), 0u);
    EXPECT_EQ(dub.RemovePlayListFile("00001.MPL"), 0u) << "gone already";

    // The file layer's model of a UDF medium on BD with 8.3 names.
    ASSERT_EQ(file.InitFSConsumptionSize(3), 0u);
    EXPECT_EQ(file.GetFSCalcMode(), 3u);
    file.DummyAddFileEntry();
    EXPECT_EQ(file.GetFSConsumptionSize(), 0u) << "this mode counts nothing";
    EXPECT_FALSE(file.IsFSMDPFullStatus());
    EXPECT_EQ(file.InitFSConsumptionSize(4), hdavc_db::kBadArgument);
    // This mode reports its count. An entry costs one sector of 2048 bytes, and the 248th adds the
    // structure of 300 + 7 sectors on top.
    ASSERT_EQ(file.InitFSConsumptionSize(2), 0u);
    file.DummyAddFileEntry();
    const UInt32 one = file.GetFSConsumptionSize();
    EXPECT_EQ(one, 2048u) << "a sector an entry";
    for (UInt32 i = 1; i < 248; ++i) file.DummyAddFileEntry();
    EXPECT_EQ(file.GetFSConsumptionSize(), 248u * 2048 + 2048u * (300 + 7)) << "the 248th writes the structure";
    // Taking away 247 of 248 entries passes back over the point where the structure was added.
    // With one entry left the figure must equal `one` again, also after a further addition and
    // removal.
    for (UInt32 i = 1; i < 248; ++i) file.DummyRemoveFileEntry();
    file.DummyAddFileEntry();
    file.DummyRemoveFileEntry();
    EXPECT_EQ(file.GetFSConsumptionSize(), one) << "a removal undoes an addition";
    std::string out;
    EXPECT_EQ(fsystest::fsck(m_image, false, &out), 0) << out;
}

// The editing operations: splits at IN and OUT, chapters of a playlist deleted without its
// clips, marks kept inside their items, the work playlist left alone when unchanged, and
// the last item of a title taking the title, its summary and its file with it.
TEST_F(HdavcDbCard, EditingSplitsRemovesAndMarksThePlaylistAndItsSummary) {
    Record({"00000", "00001", "00002"}, 10, 10);
    hdAvcIfo_Mpls& pl = *db.GetPlayList(0);
    hdAvcIfo_IndexExtData& ext = *db.GetIndex()->GetExtData();
    // Reads the items and marks that the index keeps for title 0. The tests use it to see that the
    // stored summary follows the edits of the playlist.
    auto summary = [&](UInt32* items, UInt32* marks) {
        UInt64 duration = 0;
        UInt32 size = 0, highlight = 0;
        return ext.GetMakerPriv()->GetEntryInfo(0, items, marks, &duration, &size, &highlight);
    };
    // Looks for an exact match of item and time, so a mark that moved to a neighbouring item at
    // the same moment of play counts as gone from the old place.
    auto mark_at = [&](UInt32 item, UInt32 time) {
        for (UInt32 i = 0; i < pl.GetMarkCount(); ++i) {
            PlayListMarkDesc m{};
            pl.GetPlayListMark(i, &m);
            if (m.playItem == item && m.timeStamp == time) return true;
        }
        return false;
    };
    // Record adds a title but no summary. This call creates it from the playlist: three items and
    // three marks.
    ASSERT_EQ(tools.UpdatePlayListEntry(0), 0u);
    UInt32 items = 0, marks = 0;
    ASSERT_EQ(summary(&items, &marks), 0u);
    EXPECT_EQ(items, 3u);
    EXPECT_EQ(marks, 3u);

    // Chapter 2 (entry marks 1 to 2) deleted as a virtual chapter: its item goes, the clips stay.
    ASSERT_EQ(tools.DeleteVirtualChapter(0, 1, 1, 1), 0u);
    EXPECT_EQ(pl.GetPlayItemCount(), 2u);
    EXPECT_EQ(pl.GetMarks()->GetEntryMarkCount(), 2u);
    ASSERT_EQ(summary(&items, &marks), 0u);
    EXPECT_EQ(items, 2u) << "the summary follows the playlist";
    EXPECT_TRUE(Exists(file.GetStreamPath(), "00001.MTS")) << "a virtual chapter keeps its clip";
    EXPECT_EQ(tools.DeleteVirtualChapter(7, 0, 1, 0), 0u) << "no playlist in the slot: nothing to do";

    // Splits: at IN nothing; inside, two items; at OUT the position and its marks move on.
    UInt32 count = pl.GetPlayItemCount();
    // A position at an item's IN is already a boundary, so no item is added and the count stays 2.
    PlayItemPosition at_in{0, 0, 0, 90000};
    ASSERT_EQ(tools.SplitPlayItemRange(0, &at_in, &count), 0u);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(pl.GetPlayItemCount(), 2u);
    // Item 1 becomes [0, 45000) and [45000, 90000). The caller's position follows to the second
    // half: item 2 with IN 45000. The item count is an in/out value and is raised to match.
    PlayItemPosition inside{1, 45000, 0, 90000};
    ASSERT_EQ(tools.SplitPlayItemRange(0, &inside, &count), 0u);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(pl.GetPlayItemCount(), 3u);
    EXPECT_EQ(inside.item, 2u);
    EXPECT_EQ(inside.inTime, 45000u);
    ASSERT_EQ(tools.AddMark(0, 0, 90000), 0u);
    // The end of item 0 and the start of item 1 are the same cut. No item is added; the position
    // is rewritten to item 1, time 0, and the mark placed at 90000 goes with it.
    PlayItemPosition at_out{0, 90000, 0, 90000};
    ASSERT_EQ(tools.SplitPlayItemRange(0, &at_out, &count), 0u);
    EXPECT_EQ(count, 3u) << "no new item";
    EXPECT_EQ(at_out.item, 1u);
    EXPECT_EQ(at_out.time, 0u);
    EXPECT_FALSE(mark_at(0, 90000));
    EXPECT_TRUE(mark_at(1, 0)) << "the mark moved with the position";

    // A mark outside its item lands at the nearer end.
    const UInt32 before = pl.GetMarkCount();
    ASSERT_EQ(tools.AddMark(0, 2, 100), 0u);
    EXPECT_TRUE(mark_at(2, 45000)) << "below IN: at IN";
    // Both clamped marks end up at 45000, but for different reasons: it is the IN of item 2 for
    // time 100 and the OUT of item 1 for time 4000000.
    ASSERT_EQ(tools.AddMark(0, 1, 4000000), 0u);
    EXPECT_TRUE(mark_at(1, 45000)) << "past OUT: at OUT";
    EXPECT_EQ(pl.GetMarkCount(), before + 2);
    EXPECT_EQ(db.GetIndex()->GetStatus()->GetStatus(), hdAvcIfo_Status::kUpdated);
    // The entry marks are numbered from 0, so their count is the first number that does not exist.
    EXPECT_EQ(tools.DeleteMark(0, pl.GetMarks()->GetEntryMarkCount()), hdavc_db::kIllegalData);
    ASSERT_EQ(tools.DeleteMark(0, 0), 0u);
    EXPECT_EQ(pl.GetMarkCount(), before + 1);
    // An index that may not be updated blocks adding and deleting marks alike. The status is set
    // back right after, since the steps below change and write the set.
    db.GetIndex()->GetStatus()->SetStatus(hdAvcIfo_Status::kProhibitUpdate);
    EXPECT_EQ(tools.AddMark(0, 0, 0), 0xa0100006u);
    EXPECT_EQ(tools.DeleteMark(0, 0), 0xa0100006u);
    db.GetIndex()->GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);

    // The work playlist: unchanged and not UPDATED, nothing is written.
    ASSERT_EQ(db.CreatePlayList(2, "00010"), 0u);
    db.GetPlayList(2)->GetStatus()->SetStatus(hdAvcIfo_Status::kNotUpdated);
    // The duration passed is the playlist's present one, so nothing has changed, and its status is
    // not updated either. The missing file shows that no write took place.
    ASSERT_EQ(tools.FlushWorkPlayListIfChanged(db.GetPlayList(2)->GetTotalDuration()), 0u);
    EXPECT_FALSE(Exists(file.GetPlayListPath(), "00010.MPL"));

    // Every item removed: the title, its summary and (asked) its file go.
    ASSERT_EQ(tools.FlushDB(), 0u);
    char name[16] = {};
    // The file name is built now because the playlist will be empty at the end, when its file must
    // be looked up.
    std::memcpy(name, pl.GetName(), 5);
    file.AppendPlayListExt(name);
    ASSERT_TRUE(Exists(file.GetPlayListPath(), name));
    const UInt32 titles = ext.GetTable()->TitleCount();
    while (pl.GetPlayItemCount() > 1) ASSERT_EQ(tools.RemovePlayItem(0, 0, true), 0u);
    EXPECT_EQ(ext.GetTable()->TitleCount(), titles);
    // Removing items while others remain leaves the title alone. With the last one the title and
    // its summary go, and the file too because the last argument asks for it. The playlist's
    // status becomes kNotUpdated, so a later flush does not bring the file back.
    ASSERT_EQ(tools.RemovePlayItem(0, 0, true), 0u);
    EXPECT_EQ(ext.GetTable()->TitleCount(), titles - 1);
    EXPECT_EQ(ext.GetMakerPriv()->GetPlaylistCount(), titles - 1) << "its summary went with it";
    EXPECT_EQ(pl.GetStatus()->GetStatus(), hdAvcIfo_Status::kNotUpdated);
    EXPECT_FALSE(Exists(file.GetPlayListPath(), name));
    EXPECT_EQ(tools.UpdatePlayListEntry(0), 0xa051001fu) << "no title any more";
}

TEST_F(HdavcDbCard, ClipsWithGpsDataAreCountedOverARangeOfItems) {
    Record({"00000", "00001", "00002"}, 10, 10);
    ClipGpsRecord gps{};
    ASSERT_EQ(db.GetClipInfo(1)->GetExtData()->GetMakerPriv()->SetGpsInfo(&gps, 1), 0u);
    ASSERT_EQ(db.GetClipInfo(2)->GetExtData()->GetMakerPriv()->SetGpsInfo(&gps, 1), 0u);
    struct Case {
        UInt32 first, firstTime, last, lastTime, rc, count;
    };
    // Clips 1 and 2 have GPS data. A range that ends at time 0 of item 2 does not reach into it,
    // so the count is 1 instead of 2. A start behind the end, by item or by time, is an error.
    for (const Case& c : {Case{0, 0, 2, 90000, 0, 2}, Case{0, 0, 2, 0, 0, 1}, Case{1, 0, 1, 10, 0, 1},
                          Case{2, 0, 1, 0, 0xa0810001, 0}, Case{1, 500, 1, 100, 0xa0810001, 0}}) {
        // The value 77 shows that the count is written in every case, with 0 on failure.
        UInt32 count = 77;
        EXPECT_EQ(tools.CountGpsClips(c.first, c.firstTime, c.last, c.lastTime, &count), c.rc) << c.first << ".." << c.last;
        EXPECT_EQ(count, c.count) << c.first << ".." << c.last << " before " << c.lastTime;
    }
}

// A cancel set before the rebuild of the clip summaries is seen once an entry of CLIPINF is
// done, from the second entry on: one file is registered whole, two or more stop after the
// second (the last one too), and the walk returns the cancel.
TEST_F(HdavcDbCard, ACancelStopsTheClipWalkAfterItsSecondEntry) {
    struct Case {
        const char* clip;
        UInt32 registered;
        bool walkCancelled;
    };
    // Each round adds one clip to the card, so CLIPINF holds one, two and then three files. Three
    // files still give two registered clips, which shows that the walk really stops.
    for (const Case& c : {Case{"00000", 1, false}, Case{"00001", 2, true}, Case{"00002", 2, true}}) {
        Record({c.clip}, 10, 10);
        ASSERT_EQ(tools.FlushDB(), 0u) << c.clip;
        hdAvcIfo_DB again(&file, &config, &ver);
        hdAvcIfo_DBTools open(&again);
        ASSERT_EQ(again.LoadDB(), 0u) << c.clip;
        hdAvcIfo_IndexExtData& ext = *again.GetIndex()->GetExtData();
        // The summaries loaded with the index are dropped, so the clip count below covers just
        // those registered by the walk.
        ext.ClearMakerPrivate();
        UInt8 table[5 * 4] = {};
        // The flag is not cleared by the walk. Tools made anew in each round keep one round's
        // cancel out of the next.
        open.SetCancelFlag();
        const UInt32 rc = open.RegisterClipInfoFiles(table);
        EXPECT_EQ(rc, c.walkCancelled ? 0xa0f30001u : 0u) << c.clip;
        EXPECT_EQ(ext.GetMakerPriv()->GetClipCount(), c.registered) << c.clip;
        EXPECT_EQ(open.GetCancelFlag(), 1) << "the flag stays until it is cleared";
    }
}

// Opening a medium: complete metadata passes; another maker's index data is emptied and
// rebuilt from the files present (a stream without clip information listed as an invalid
// clip); flags that the medium cannot repair are refused, flags 0 and 1 are rebuilt on BD.
TEST_F(HdavcDbCard, OpeningChecksTheIndexMetadataAndRebuildsItFromTheFiles) {
    Record({"00000", "00001"}, 10, 10);
    ASSERT_EQ(tools.FlushDB(), 0u);
    const std::string title(db.GetPlayList(0)->GetName(), 5);

    {
        hdAvcIfo_DB again(&file, &config, &ver);
        hdAvcIfo_DBTools open(&again);
        // The set was written complete, so opening finds all three state bits, value 7, rebuilds
        // nothing and leaves the index without changes to write.
        ASSERT_EQ(open.OpenDatabase(), 0u);
        EXPECT_EQ(open.GetMetadataReport().after, 7u);
        EXPECT_EQ(open.GetMetadataReport().rebuilt, 0);
        EXPECT_EQ(again.GetIndex()->GetStatus()->GetStatus(), hdAvcIfo_Status::kNotUpdated) << "nothing to write";
        hdAvcIfo_File::DiscSizeInfo size{};
        ASSERT_EQ(file.GetDiscSizeInfo(&size), 0u);
        // The alignment unit is 6144 bytes for sectors of up to 2048 bytes and three sectors above
        // that. 6144 bytes are 32 packets; a sector of 4096 would give 12288 bytes and 64 packets.
        const UInt32 unit = size.bytesPerSector <= 2048 ? 6144 : 3 * size.bytesPerSector;
        EXPECT_EQ(config.GetAlignmentByte(), unit);
        EXPECT_EQ(config.GetAlignmentPacket(), unit / 192);
    }

    // Another maker's index: its data of this maker goes and comes back from the files.
    ASSERT_EQ(file.ChdirWithChk(file.GetStreamPath()), 0u);
    // A stream without a clip information file. The rebuild must list it as an invalid clip, with
    // kind 2.
    ASSERT_EQ(file.Open("00007.MTS", 2, 0), 0u);
    std::vector<UInt8> bytes(192 * 4, 0x47);
    ASSERT_EQ(file.Write(bytes.data(), static_cast<UInt32>(bytes.size())), 0u);
    ASSERT_EQ(file.Close(), 0u);
    {
        // (The flush writes this maker's codes: another maker's index is made in memory.)
        hdAvcIfo_DB again(&file, &config, &ver);
        hdAvcIfo_DBTools open(&again);
        ASSERT_EQ(again.LoadDB(), 0u);
        again.GetIndex()->GetExtData()->GetUIAppInfo()->SetMakerCodes(0x0123, 0x4560);
        // With foreign maker codes the private data is emptied first, which is why the state
        // before the rebuild is 3: the bit of value 4 is missing from the full 7.
        ASSERT_EQ(open.CheckIndexMetadata(&file, &config, false), 0u);
        const hdAvcIfo_DBTools::MetadataReport& report = open.GetMetadataReport();
        EXPECT_EQ(report.makerCleared, 1);
        EXPECT_EQ(report.before, 3u);
        EXPECT_EQ(report.rebuilt, 1);
        hdAvcIfo_IndexExtData& ext = *again.GetIndex()->GetExtData();
        hdAvcIfo_IndexMakerPriv& maker = *ext.GetMakerPriv();
        EXPECT_EQ(maker.GetClipCount(), 2u) << "one summary per clip information file";
        EXPECT_NE(maker.FindClipEntry("00000"), hdAvcIfo_IndexMakerPriv::kNone);
        EXPECT_NE(maker.FindClipEntry("00001"), hdAvcIfo_IndexMakerPriv::kNone);
        ASSERT_EQ(maker.GetInvalidClipCount(), 1u) << "the stream without clip information";
        UInt32 kind = 0;
        char name[6] = {};
        ASSERT_EQ(maker.GetInvalidClip(0, &kind, name), 0u);
        EXPECT_EQ(std::string(name, 5), "00007");
        EXPECT_EQ(kind, 2u);
        ASSERT_EQ(ext.GetTable()->TitleCount(), 1u);
        UInt32 items = 0, marks = 0, fileSize = 0, highlight = 0;
        UInt64 duration = 0;
        // The playlist's summary is rebuilt as well: two items of 90000 make a duration of 180000,
        // and the size is that of the playlist file on the card.
        ASSERT_EQ(maker.GetEntryInfo(0, &items, &marks, &duration, &fileSize, &highlight), 0u);
        EXPECT_EQ(items, 2u);
        EXPECT_EQ(marks, 2u);
        EXPECT_EQ(duration, 2u * 90000);
        UInt64 length = 0;
        ASSERT_EQ(file.ChdirWithChk(file.GetPlayListPath()), 0u);
        ASSERT_EQ(file.GetFileLength((title + ".MPL").c_str(), &length), 0u);
        EXPECT_EQ(fileSize, length);
        EXPECT_EQ(again.GetIndex()->GetStatus()->GetStatus(), hdAvcIfo_Status::kUpdated) << "to be written";

        // Flags the card cannot repair; on BD flags 1 are rebuilt with the table.
        ext.SetState(1);
        EXPECT_EQ(open.CheckIndexMetadata(&file, &config, false), 0xa0510021u);
        // State 5 lacks the bit of value 2. It is refused on this medium just like state 1, so
        // having the maker data bit does not help.
        ext.SetState(5);
        EXPECT_EQ(open.CheckIndexMetadata(&file, &config, false), 0xa0510021u);
        // The configuration decides which repairs are allowed. The files are still read from the
        // card through `file`; bdFile only serves to construct the BD configuration.
        hdAvcIfo_File bdFile(4);
        hdAvcIfo_Config bd(&bdFile, 4);
        ext.ClearMakerPrivate();  // as an index read without its table and maker data
        ext.SetState(1);
        EXPECT_EQ(open.CheckIndexMetadata(&file, &bd, false), 0u);
        EXPECT_EQ(open.GetMetadataReport().tableRebuilt, 1);
        EXPECT_EQ(ext.GetTable()->TitleCount(), 1u) << "the title came back from the movie object";
        EXPECT_EQ(maker.GetClipCount(), 2u);
    }
    std::string out;
    EXPECT_EQ(fsystest::fsck(m_image, false, &out), 0) << out;
}

// The consumption model's state: a UDF medium on BD (8.3 names: 40 identifiers a sector),
// then the card's own FAT geometry, where a sector's worth of entries costs one sector; an
// entry removed right after it was added restores the state in every mode.
TEST_F(HdavcDbCard, TheConsumptionModelStartsFromItsParametersAndCountsEntries) {
    // Compares the whole model byte by byte, so a counter that is off by one is found even when
    // the reported size is unchanged.
    auto same = [](const hdAvcIfo_File::FsModel& a, const hdAvcIfo_File::FsModel& b) {
        return std::memcmp(&a, &b, sizeof a) == 0;
    };
    ASSERT_EQ(file.InitFSConsumptionSize(3), 0u);
    hdAvcIfo_File::FsModel m = file.GetFSModel();
    EXPECT_EQ(m.mode, 3u);
    EXPECT_EQ(m.consumption, 0u);
    EXPECT_EQ(m.margin, 2048u * 48480);
    EXPECT_EQ(m.structure, 2048u * 94);
    EXPECT_EQ(m.writesPerFiles, 248u);
    EXPECT_EQ(m.writeCountDown, 248u);
    EXPECT_EQ(m.idCountDown, 1u);
    EXPECT_EQ(m.idsPerSector, 40u) << "2048 / (9 + 42)";
    // The identifier countdown starts at 1, so the very first entry opens a new sector of
    // identifiers: the structure grows from 94 to 95 sectors and the countdown restarts at 40. The
    // entry itself takes a sector of consumption.
    file.DummyAddFileEntry();
    EXPECT_EQ(file.GetFSModel().consumption, 2048u);
    EXPECT_EQ(file.GetFSModel().structure, 2048u * 95);
    EXPECT_EQ(file.GetFSModel().idCountDown, 40u);
    EXPECT_EQ(file.GetFSConsumptionSize(), 0u) << "this mode reports nothing";
    file.DummyRemoveFileEntry();
    EXPECT_TRUE(same(file.GetFSModel(), m));

    // Parameter 5 leads to mode 4 in the model, so the argument and the mode number are not the
    // same thing.
    ASSERT_EQ(file.InitFSConsumptionSize(5), 0u);
    m = file.GetFSModel();
    EXPECT_EQ(m.mode, 4u);
    const UInt32 sector = m.bytesPerSector;
    ASSERT_GE(sector, 512u);
    EXPECT_EQ(m.idsPerSector, sector / 32);
    EXPECT_EQ(file.GetFSConsumptionSize(), m.bytesPerBlock) << "a cluster to begin with";
    file.DummyAddFileEntry();
    file.DummyRemoveFileEntry();
    EXPECT_TRUE(same(file.GetFSModel(), m));
    // With sectors of 512 bytes this adds 16 entries of 32 bytes. Together they cost one sector on
    // top of the cluster counted at the start.
    for (UInt32 i = 0; i < sector / 32; ++i) file.DummyAddFileEntry();
    EXPECT_EQ(file.GetFSConsumptionSize(), m.bytesPerBlock + sector) << "a sector of 32-byte entries";
    for (UInt32 i = 0; i < sector / 32; ++i) file.DummyRemoveFileEntry();
    EXPECT_TRUE(same(file.GetFSModel(), m));
    // The argument is checked before anything is reset, so a refused call leaves the running count
    // intact.
    EXPECT_EQ(file.InitFSConsumptionSize(1), hdavc_db::kBadArgument);
    EXPECT_TRUE(same(file.GetFSModel(), m)) << "a refused set changes nothing";
}

// The menu's pages: each page an item of the menu playlist over one STC sequence and entry
// point of the menu clip, at times from the frame duration; the last page closes the menu.
TEST_F(HdavcDbCard, MenuPagesFollowTheFrameDurationAndTheLastClosesTheMenu) {
    struct Case {
        UInt8 tvSystem;
        UInt32 in, out, pts9;
    };
    // OUT minus IN is one frame on a 45 kHz clock: 1800 ticks for 25 Hz, and 1502 for the other
    // system, where half of 3003 is not a whole number. The entry point keeps the time without its
    // low 8 bits, 37501 / 256 = 146 and 37800 / 256 = 147.
    for (const Case& c : {Case{0, 37501, 39003, 146}, Case{1, 37800, 39600, 147}}) {
        SCOPED_TRACE(c.tvSystem);
        config.SetTvSystem(c.tvSystem);
        hdAvcIfo_DB set(&file, &config, &ver);
        hdAvcIfo_DBTools menuTools(&set);
        ASSERT_EQ(set.CreatePlayList(2, "00002"), 0u);
        ClpiParam param = hdAvcIfo_Clpi::RecordingParam(2);
        // AddMenuPages is given no names: it works on playlist slot 2 and clip slot 1001. Both
        // have to exist with their streams before pages are added.
        ASSERT_EQ(set.CreateClipInfo(1001, "00099", &param), 0u);
        hdAvcIfo_Clpi& clip = *set.GetClipInfo(1001);
        UInt32 index = 0;
        ASSERT_EQ(clip.AddStream(1, &index, ProgramStream{0x1b, 0x1011, 4, 3, 3, 0, 0, 0, {}}), 0u);
        ASSERT_EQ(clip.AddStream(4, &index, ProgramStream{0x91, 0x1400, 0, 0, 0, 0, 0, 0, {'e', 'n', 'g'}}), 0u);
        hdAvcIfo_Mpls& pl = *set.GetPlayList(2);
        const UInt32 unit = hdAvcIfo_Param::GetPacketUnit();
        const UInt32 sizes[] = {7, 9, 11};

        // The arguments after the sizes are the first page, the number of pages and the total.
        // Pages have to follow on without a gap, and a refused call adds no item.
        EXPECT_EQ(menuTools.AddMenuPages(sizes, 1, 1, 3), 0xa0800001u) << "page 0 is missing";
        EXPECT_EQ(pl.GetPlayItemCount(), 0u);
        ASSERT_EQ(menuTools.AddMenuPages(sizes, 0, 2, 3), 0u);
        ASSERT_EQ(pl.GetPlayItemCount(), 2u);
        EXPECT_EQ(pl.GetMarkCount(), 0u) << "not the last page yet";
        // Page k refers to STC sequence k, which starts at packet k * unit. Its entry point lies 4
        // packets further in.
        for (UInt32 k = 0; k < 2; ++k) {
            PlayItemDesc desc{};
            ASSERT_EQ(pl.GetPlayItemGI(k, &desc), 0u);
            EXPECT_EQ(std::string(desc.clipName, 5), "00099");
            EXPECT_EQ(desc.refToStcId, k);
            EXPECT_EQ(desc.inTime, c.in);
            EXPECT_EQ(desc.outTime, c.out);
            EXPECT_EQ(desc.stillMode, 2u);
            EXPECT_EQ(desc.randomAccess, 1u);
            StreamInfo video{}, ig{};
            ASSERT_EQ(pl.GetVideoSTNEntry(k, 0, &video), 0u);
            EXPECT_EQ(video.record.pid, 0x1011u);
            EXPECT_EQ(video.record.stream_coding_type, 0x1bu);
            EXPECT_EQ(video.rate, 3u);
            ASSERT_EQ(pl.GetIGSTNEntry(k, 0, &ig), 0u);
            EXPECT_EQ(ig.record.pid, 0x1400u);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(ig.record.attr), 3), "eng");
            StcRecord stc{};
            ASSERT_EQ(clip.GetStcInfo(k, &stc), 0u);
            EXPECT_EQ(stc.spnStcStart, k * unit);
            EXPECT_EQ(stc.presentationStartTime, c.in);
            EXPECT_EQ(stc.presentationEndTime, c.out);
            EntryPointInfo ep{};
            ASSERT_EQ(clip.GetEntryPointInfo(k, &ep), 0u);
            EXPECT_EQ(ep.spn, 4 + k * unit) << "the first entry point lies at packet 4";
            EXPECT_EQ(ep.pts >> 8, c.pts9) << "45 kHz: the low 8 bits are cleared";
        }
        EXPECT_EQ(menuTools.AddMenuPages(sizes, 1, 1, 3), 0u) << "existing pages: nothing to do";
        EXPECT_EQ(pl.GetPlayItemCount(), 2u);

        // The sizes passed start with the first page of this call, hence sizes + 2. Page 2
        // completes the total of 3, and this is what sets the mark, the user-operation mask and
        // the updated statuses.
        ASSERT_EQ(menuTools.AddMenuPages(sizes + 2, 2, 1, 3), 0u);
        EXPECT_EQ(pl.GetPlayItemCount(), 3u);
        // With sizes of 7, 9 and 11 each page takes one whole unit, so the clip ends at three
        // units.
        EXPECT_EQ(clip.GetNumberOfSourcePackets(), 3 * unit);
        ASSERT_EQ(pl.GetMarkCount(), 1u);
        PlayListMarkDesc mark{};
        ASSERT_EQ(pl.GetPlayListMark(0, &mark), 0u);
        EXPECT_EQ(mark.timeStamp, c.in);
        EXPECT_EQ(mark.playItem, 0u);
        EXPECT_EQ(mark.markType, 1u);
        UInt8 flags[hdAvcIfo_UO::kFlagCount] = {};
        ASSERT_EQ(pl.GetUOMask(flags), 0u);
        for (UInt32 f = 0; f < hdAvcIfo_UO::kFlagCount; ++f)
            EXPECT_EQ(flags[f], f == 0 || f == 1 || f == 5 || f == 7 || f == 8 ? 1u : 0u) << f;
        EXPECT_TRUE(pl.GetStatus()->IsUpdated());
        EXPECT_TRUE(clip.GetStatus()->IsUpdated());
    }
    config.SetTvSystem(0);
}

// The checks before a real-chapter deletion: the play items another playlist keeps (999 is
// accepted, 1000 refused), stream material of the range shown elsewhere, and the clip
// references once the stream files are divided.
TEST_F(HdavcDbCard, TheChecksOfARealChapterDeletionAndTheRenamedClipReferences) {
    Record({"00000", "00001", "00002"}, 10, 10);
    DividePoint start{}, end{};
    start.playItem = 0, start.divisionTime = 15, start.stcId = 0, start.inTime = 0, start.outTime = 90000;
    std::memcpy(start.oldName, "00000.MTS", 10);
    std::memcpy(start.newName, "00010.MTS", 10);
    // The end point starts as a copy of the start, so both lie in item 0 and clip 00000, at 15 and
    // 17. The names are copied with 10 bytes, nine characters and the terminator.
    end = start;
    end.divisionTime = 17;
    std::memcpy(end.newName, "00011.MTS", 10);

    // Another playlist with items of clip 00000: the cut [15, 17] splits the item [10, 20).
    for (UInt32 items : {998u, 999u}) {
        SCOPED_TRACE(items);
        if (db.IsPlayListExist(1)) { ASSERT_EQ(db.ReleasePlayList(1), 0u); }
        ASSERT_EQ(db.CreatePlayList(1, items == 998 ? "00005" : "00006"), 0u);
        hdAvcIfo_Mpls& q = *db.GetPlayList(1);
        for (UInt32 k = 0; k < items; ++k) {
            PlayItemDesc desc{};
            std::memcpy(desc.clipName, "00000", 5);
            desc.connectionCondition = 1;
            desc.inTime = k * 10;
            desc.outTime = k * 10 + 10;
            UInt32 at = 0;
            ASSERT_EQ(q.AddPlayItemGI(&at, &desc), 0u) << k;
        }
        PlayListMarkDesc mark{0, 0, 1, {}, {}};
        UInt32 at = 0;
        ASSERT_EQ(q.AddPlayListMark(&at, &mark), 0u);
        UInt8 touched = 7;
        // The cut falls into item 1, [10, 20), and would leave [10, 15) and [17, 20), one item
        // more. 998 becomes 999 and passes; 999 would become 1000 and is refused.
        EXPECT_EQ(tools.CheckItemCountAfterDelete(0, start, end, 1, &touched), items == 998 ? 0u : 0xa051000eu);
        EXPECT_EQ(q.GetPlayItemCount(), items) << "only predicted";
    }
    // A range over two clips: the runs 00000 from 15 and 00001 up to 17 remove the first
    // item of clip 00001 and cut into the one of 00000.
    {
        ASSERT_EQ(db.ReleasePlayList(1), 0u);
        ASSERT_EQ(db.CreatePlayList(1, "00007"), 0u);
        hdAvcIfo_Mpls& q = *db.GetPlayList(1);
        for (const char* name : {"00000", "00001", "00002"}) {
            PlayItemDesc desc{};
            std::memcpy(desc.clipName, name, 5);
            desc.connectionCondition = 1;
            desc.inTime = 0;
            desc.outTime = 90000;
            UInt32 at = 0;
            ASSERT_EQ(q.AddPlayItemGI(&at, &desc), 0u);
        }
        PlayListMarkDesc mark{0, 0, 1, {}, {}};
        UInt32 at = 0;
        ASSERT_EQ(q.AddPlayListMark(&at, &mark), 0u);
        DividePoint across = end;
        across.playItem = 1;
        std::memcpy(across.oldName, "00001.MTS", 10);
        // The range now starts at 15 in clip 00000 and ends at 90000, the OUT of clip 00001. The
        // item of 00001 would go completely, that of 00000 would keep its first 15 ticks, and that
        // of 00002 is not affected. The playlist itself keeps its 3 items.
        across.divisionTime = 90000;
        UInt8 touched = 0;
        EXPECT_EQ(tools.CheckItemCountAfterDelete(0, start, across, 1, &touched), 0u);
        EXPECT_EQ(touched, 1u);
        EXPECT_EQ(q.GetPlayItemCount(), 3u);
    }

    // Sharing: clip 00001 lies inside the range of items 0..2 and is shown nowhere else.
    DividePoint wide = start, last = end;
    last.playItem = 2;
    std::memcpy(last.oldName, "00002.MTS", 10);
    last.divisionTime = 45000;
    UInt8 shared = 9;
    // Playlist 1 still has an item of clip 00001 at this point. The expected 0 shows that the
    // sharing question is put to the items of playlist 0 outside the range.
    EXPECT_EQ(tools.CheckClipSharing(0, wide, last, &shared), 0u);
    EXPECT_EQ(shared, 0u);
    // The middle clip shown again after the range: shared.
    {
        hdAvcIfo_Mpls& pl = *db.GetPlayList(0);
        PlayItemDesc desc{};
        std::memcpy(desc.clipName, "00001", 5);
        desc.connectionCondition = 1;
        desc.outTime = 90000;
        UInt32 at = 0;
        ASSERT_EQ(pl.AddPlayItemGI(&at, &desc), 0u);
        // The added item needs its clip slot filled too, under the same number. The item is
        // deleted again afterwards so that the steps below find the three original ones.
        ASSERT_EQ(db.SetClipInfo(at, "00001"), 0u);
        EXPECT_EQ(tools.CheckClipSharing(0, wide, last, &shared), 0u);
        EXPECT_EQ(shared, 1u);
        ASSERT_EQ(pl.DelPlayItem(at), 0u);
    }
    // Start and end in one clip: an outside item of it shares only when it overlaps the middle.
    EXPECT_EQ(tools.CheckClipSharing(0, start, end, &shared), 0u);
    EXPECT_EQ(shared, 0u);

    // After the division: clip 00000 before 15 is 00010, clip 00002 from 45000 on is 00011
    // with its STC sequence counted from the cut's.
    {
        hdAvcIfo_Mpls& pl = *db.GetPlayList(0);
        PlayItemDesc desc{};
        ASSERT_EQ(pl.GetPlayItemGI(0, &desc), 0u);
        desc.outTime = 15;
        ASSERT_EQ(pl.SetPlayItemGI(0, &desc), 0u);
        ASSERT_EQ(pl.GetPlayItemGI(2, &desc), 0u);
        desc.inTime = 45000;
        desc.refToStcId = 3;
        ASSERT_EQ(pl.SetPlayItemGI(2, &desc), 0u);
        // The status is lowered so that finding it updated afterwards can only be the work of the
        // renaming.
        pl.GetStatus()->SetStatus(hdAvcIfo_Status::kNotUpdated);
        DividePoint cut = last;
        cut.stcId = 2;
        cut.divisionTime = 45000;
        std::memcpy(cut.newName, "00011.MTS", 10);
        // Item 0 ends at the start cut and takes that point's new name. Item 2 begins at the end
        // cut and takes the other. Item 1 lies between the cuts in a clip that was not divided and
        // keeps its name.
        ASSERT_EQ(tools.RenameDividedClipRefs(0, start, cut), 0u);
        const char* names[] = {"00010", "00001", "00011"};
        for (UInt32 i = 0; i < 3; ++i) {
            ASSERT_EQ(pl.GetPlayItemGI(i, &desc), 0u);
            EXPECT_EQ(std::string(desc.clipName, 5), names[i]) << i;
        }
        // desc still holds item 2 from the last pass of the loop. Its STC number is counted from
        // the sequence of the cut: 3 - 2 = 1.
        EXPECT_EQ(desc.refToStcId, 1u) << "STC 3 after a cut in STC 2";
        EXPECT_TRUE(pl.GetStatus()->IsUpdated());
    }

    // Temporary names: the slot keeps its old name in the record; a name another slot holds
    // is shared.
    ClipRenameRecord rename{};
    std::memcpy(rename.tempName, "00002", 6);
    // Slot 2 already holds 00002, so slot 1 is bound to that clip. The record keeps the slot and
    // its former name 00001, which is what a later step needs to find the way back.
    ASSERT_EQ(tools.BindClipToTempName(1, &rename), 0u);
    EXPECT_EQ(rename.inUse, 1u);
    EXPECT_EQ(rename.slot, 1u);
    EXPECT_STREQ(rename.oldName, "00001");
    EXPECT_EQ(std::string(db.GetClipInfo(1)->GetName(), 5), "00002");
    ClipRenameRecord missing{};
    std::memcpy(missing.tempName, "00030", 6);
    ASSERT_EQ(tools.BindClipToTempName(0, &missing), 0u) << "no such clip information file: a fresh one";
    EXPECT_EQ(missing.inUse, 1u);
    EXPECT_STREQ(missing.oldName, "00000");
    EXPECT_EQ(std::string(db.GetClipInfo(0)->GetName(), 5), "00030");
    // A packet count of 0 tells the fresh clip from the recorded one, which had 10 packets.
    EXPECT_EQ(db.GetClipInfo(0)->GetNumberOfSourcePackets(), 0u) << "created, not loaded";
    ClipRenameRecord back{};
    std::memcpy(back.tempName, "00021", 6);
    tools.RenameClipToTempName(2, &back);
    EXPECT_EQ(back.inUse, 1u);
    EXPECT_STREQ(back.oldName, "00002");
    EXPECT_EQ(std::string(db.GetClipInfo(2)->GetName(), 5), "00021");
}

// The stream-file steps of a real-chapter deletion on the card: a division keeps the head
// up to its size and the tail from its start, and run again changes no file; the cut-off,
// which this medium refuses, is emulated through a division into the two temporary names,
// and equals a real cut: only the kept part remains, under the new name.
TEST_F(HdavcDbCard, StreamFileStepsEmulateTheCutAndTolerateStepsAlreadyDone) {
    Record({"00000"}, 10, 10);
    constexpr UInt32 kPackets = 256, kUnit = 64;  // 64 packets: a whole number of clusters
    std::vector<UInt8> stream(192 * kPackets);
    // A byte depends on its packet number and on its place, so a piece shifted by a packet or
    // taken from another part of the stream does not compare equal.
    for (size_t i = 0; i < stream.size(); ++i) stream[i] = static_cast<UInt8>(i / 192 + i % 7);
    auto write = [&](const char* name) {
        ASSERT_EQ(file.ChdirWithChk(file.GetStreamPath()), 0u);
        ASSERT_EQ(file.Open(name, 2, 0), 0u);
        ASSERT_EQ(file.Write(stream.data(), static_cast<UInt32>(stream.size())), 0u);
        file.Close();
    };
    // Returns the whole file, or an empty vector when it cannot be opened. An expected slice is
    // never empty here, so a missing file fails the comparison.
    auto read = [&](const char* name) {
        std::vector<UInt8> bytes;
        UInt32 handle = 0;
        if (file.ChdirWithChk(file.GetStreamPath()) != 0 || file.OpenFile(name, 0, &handle) != 0) return bytes;
        std::vector<UInt8> buffer(1 << 16);
        // The size goes in as the room available and comes back as the bytes read. A read that
        // does not fill the buffer is the last one and ends the loop.
        for (UInt32 size = static_cast<UInt32>(buffer.size()); size == buffer.size();) {
            if (file.ReadFile(handle, buffer.data(), &size) != 0) break;
            bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + size);
        }
        file.CloseFile(handle);
        return bytes;
    };
    auto slice = [&](UInt32 from, UInt32 to) {
        return std::vector<UInt8>(stream.begin() + 192 * from, stream.begin() + 192 * to);
    };
    ASSERT_TRUE(config.IsPseudoCutoff()) << "the card's medium emulates the cut-off";

    // Division: head [0, 64), tail [128, 256); the old file and its summary are gone.
    write("00005.MTS");
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // The tail's start comes before the head's size in the arguments: the tail begins at
        // packet 128 and the head has 64 packets. Packets 64 to 127 belong to neither file and are
        // dropped. In the second round the source is already gone, and the call must still succeed
        // and leave both parts unchanged.
        ASSERT_EQ(tools.DivideStreamFile("00005.MTS", "00006.MTS", "00007.MTS", 192ull * 2 * kUnit, 192ull * kUnit), 0u);
        EXPECT_FALSE(Exists(file.GetStreamPath(), "00005.MTS"));
        EXPECT_TRUE(read("00006.MTS") == slice(0, kUnit));
        EXPECT_TRUE(read("00007.MTS") == slice(2 * kUnit, kPackets));
    }
    hdAvcIfo_IndexMakerPriv& maker = *db.GetIndex()->GetExtData()->GetMakerPriv();
    EXPECT_NE(maker.FindInvalidClip("00005"), 0xffff) << "the old name is listed as invalid";

    // Head cut: the first 64 packets go; run again, nothing changes.
    write("00008.MTS");
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // The numbers are where the cut begins, how much it takes and how much remains: from 0, 64
        // packets out, 192 kept.
        ASSERT_EQ(tools.CutoffStreamFile("00008.MTS", "00009.MTS", 0, 192ull * kUnit, 192ull * (kPackets - kUnit)), 0u);
        EXPECT_FALSE(Exists(file.GetStreamPath(), "00008.MTS"));
        EXPECT_TRUE(read("00009.MTS") == slice(kUnit, kPackets));
    }
    // Tail cut: what follows the first 64 packets goes.
    write("00012.MTS");
    // The same call for the other end: the cut begins at packet 64 and takes 192, which leaves the
    // first 64.
    ASSERT_EQ(tools.CutoffStreamFile("00012.MTS", "00013.MTS", 192ull * kUnit, 192ull * (kPackets - kUnit),
                                     192ull * kUnit),
              0u);
    EXPECT_FALSE(Exists(file.GetStreamPath(), "00012.MTS"));
    EXPECT_TRUE(read("00013.MTS") == slice(0, kUnit));
    // No temporary file is left: the names are the third and fourth free clip numbers.
    for (UInt32 n : {2u, 3u}) {
        char name[16] = {};
        // The second argument counts the free numbers from 0, so 2 and 3 ask for the third and
        // fourth.
        ASSERT_EQ(maker.GetFreeClipNumber(name, n), 0u);
        file.AppendStreamExt(name);
        EXPECT_FALSE(Exists(file.GetStreamPath(), name)) << name;
    }
    // A file already gone: the step completes.
    EXPECT_EQ(tools.DeleteStreamFile("00013.MTS"), 0u);
    // Deleting a second time also returns 0, so an interrupted sequence can be run again from the
    // start.
    EXPECT_EQ(tools.DeleteStreamFile("00013.MTS"), 0u);
    EXPECT_FALSE(Exists(file.GetStreamPath(), "00013.MTS"));
}
