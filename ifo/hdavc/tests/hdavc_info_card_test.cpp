// The information object's dumps through the "HDAVC SHOW" console on a FAT card with a
// recorded chapter: the index, the movie object, a playlist and a clip information file
// as the set holds them, and the dubbing destination's dummy files. Each case starts the
// card's machine and the flash backup of its own, as the program's other suites do.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "flashbackup/backupmgr/tests/manager_on_flash.h"
#include "ifo/framework/ifo_framework.h"
#include "ifo/hdavc/CMN/hdavc_mcmd.h"
#include "ifo/hdavc/CMN/hdavc_navcmd.h"
#include "ifo/hdavc/DB/hdavc_clip_blocks.h"
#include "ifo/hdavc/DB/hdavc_clip_ext_data.h"
#include "ifo/hdavc/DB/hdavc_clpi.h"
#include "ifo/hdavc/DB/hdavc_clpi_maker_priv.h"
#include "ifo/hdavc/DB/hdavc_db.h"
#include "ifo/hdavc/DB/hdavc_db_tools.h"
#include "ifo/hdavc/DB/hdavc_index.h"
#include "ifo/hdavc/DB/hdavc_index_blocks.h"
#include "ifo/hdavc/DB/hdavc_index_maker_priv.h"
#include "ifo/hdavc/DB/hdavc_mobj.h"
#include "ifo/hdavc/DB/hdavc_mpls.h"
#include "ifo/hdavc/DB/hdavc_pl_mark.h"
#include "ifo/hdavc/DB/hdavc_status.h"
#include "ifo/hdavc/DB/hdavc_plex.h"
#include "ifo/hdavc/IF/hdavc_info.h"
#include "ifo/hdavc/hdavc_frontend.h"
#include "ifo/hdavc/hdavc_ifo_if.h"
#include "ifo/hdavc/hdavc_lib.h"
#include "ifo/hdavc/hdavc_sequence.h"
#include "ifo/hdavc/hdavc_types.h"
#include "ifo/hdavc/DB/hdavc_db_codes.h"
#include "mpr/dfs/tests/dfs_fixture.h"
#include "tools/avchd/avchd_recording.h"

namespace info_card_test {

// Matches raw bytes, so spacing, column padding and the CR LF line ends count in each expected
// text. It proves presence, not position: where order matters a test puts neighbouring lines into
// one expected string or searches from a found offset.
bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Keeps one stdout capture open from the end of SetUp to TearDown. Googletest allows a single
// capturer at a time, so each helper that needs fresh output must end the running capture first,
// save its text in m_output, and open another before it returns.
class HdavcInfoDump : public dfstest::CardTest {
protected:
    void SetUp() override {
        StartCard("hdavc-info", 32, 64);
        dfs = MountedClient();
        // The list is added only when it is absent, because this runs again for each case in the
        // same process.
        if (!InsList::HasInstanceList(hdavc::kInsListKind)) InsList::AddInstanceList(hdavc::kInsListKind);
        m_backup.Start({{16, 3}}, {{4, 3}});
        // The capture starts last, once card and backup are up. Console, Printed and TearDown each
        // begin by ending a capture and rely on this one being open.
        testing::internal::CaptureStdout();
    }
    void TearDown() override {
        // The interface goes first, while the backup and the mounted card it was loaded with still
        // exist and the capture still takes what its destruction prints. Only then is the capture
        // ended, the backup stopped and the card taken down.
        api.reset();
        m_output += testing::internal::GetCapturedStdout();
        if (HasFailure()) std::fputs(m_output.c_str(), stderr);  // the failures' own lines
        m_backup.Stop();
        CardTest::TearDown();
    }
    // A 50 Hz camera's load of the card and `count` recordings of three seconds, written out.
    void LoadAndRecord(UInt32 count) {
        api.reset(new hdAvcIfo_If(nullptr, 2));
        // The TV system is set before the load and the recordings, so the content is made as 50
        // Hz. The index dump later relies on this for its OFF/ON flags and its 25.000fps.
        ASSERT_EQ(api->SetTvSystemOfDevice(1), 0u);
        ASSERT_EQ(api->Load(dfs, 1, 2), 0u);
        hdAvcIfo_DB& db = *Front()->GetDB();
        // The directories must be there before the first clip is recorded and the set is written
        // out.
        ASSERT_EQ(Front()->GetTools()->CreateBdmvDirs(), 0u);
        for (UInt32 k = 0; k < count; ++k) {
            std::vector<avchd::EntryPoint> points;
            // Four entry points one second apart on a 90 kHz clock: 900000, 990000, 1080000 and
            // 1170000, at packets 0, 100, 200 and 300. The first and last are 270000 ticks apart,
            // which gives the three seconds; with the 400 filler packets each point has 100
            // packets. The tests count on these figures: 4 fine entries and 400 source packets.
            for (UInt32 e = 0; e <= 3; ++e) points.push_back({900000 + e * 90000ULL, e * 100, 0x800});
            char clip[6] = {};
            const char* what = "";
            UInt32 rc = avchd::RecordClip(
                db, 2, points,
                avchd::FillerStream(400),
                false, clip, &what);
            ASSERT_EQ(rc, 0u) << what;
        }
        // Writes the set out, so a test starts with nothing changed since the last write. The
        // movie object is released by this step, which is why its dump first reports NULL, and the
        // estimate of unwritten files starts from its lowest figures.
        ASSERT_EQ(api->ChkAndUpdateFlash(), 0u);
    }
    // Valid only after a test has created and loaded api; before that the pointer chain has no
    // start. The result belongs to api, so it must not be kept beyond TearDown.
    hdAvcIfo* Front() { return api->GetSequence()->GetLib()->GetHdAvcIfo(); }
    // One line of the "HDAVC" console, with what it printed.
    std::string Console(const std::string& line) {
        std::vector<std::string> words;
        for (size_t at = 0; at < line.size();) {
            size_t end = line.find(' ', at);
            if (end == std::string::npos) end = line.size();
            // A run of spaces gives end equal to at and adds no word, so doubled or leading blanks
            // never become empty arguments.
            if (end > at) words.push_back(line.substr(at, end - at));
            at = end + 1;
        }
        // The pointers are taken only after the last word has been added. Growing the vector moves
        // its strings, and short ones hold their text inside the string object, so pointers
        // collected during the split would dangle.
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        // What was printed since the last capture goes to m_output, so the returned text holds
        // this command's output alone and a failing case can still show the rest.
        m_output += testing::internal::GetCapturedStdout();
        testing::internal::CaptureStdout();
        // The command word itself is argument 0, so "HDAVC SHOW INDEX" arrives with a count of 3.
        hdAvcIfo_Mcmd::ExecCmdHdAvc(static_cast<long>(argv.size()), argv.data());
        std::string out = testing::internal::GetCapturedStdout();
        testing::internal::CaptureStdout();
        return out;
    }

    // What a dump of the information object prints when called directly.
    template <class Call>
    std::string Printed(Call call) {
        // The same exchange of captures as in Console, around a direct call. It is used for slots
        // and destinations whose complete output is compared, without anything the console would
        // add.
        m_output += testing::internal::GetCapturedStdout();
        testing::internal::CaptureStdout();
        call();
        std::string out = testing::internal::GetCapturedStdout();
        testing::internal::CaptureStdout();
        return out;
    }

    dfs_If* dfs = nullptr;
    backuptest::ManagerOnFlash m_backup;
    // Reset by hand in TearDown; left to the member destructors it would outlive the stop of the
    // backup and the end of the card.
    std::unique_ptr<hdAvcIfo_If> api;
    std::string m_output;  // what was printed outside the console lines
};

TEST_F(HdavcInfoDump, TheIndexDumpPrintsEachBlockOfTheIndexInMemory) {
    LoadAndRecord(2);
    hdAvcIfo_Index& index = *Front()->GetDB()->GetIndex();
    const std::string dump = Console("HDAVC SHOW INDEX");
    // The header, the common data and the indexes.
    EXPECT_TRUE(has(dump, "\r\n*****************************************\r\n**   index.bdmv   Type:INDX Ver:0100   **\r\n"
                          "*****************************************\r\n----- Common Data -----\r\n"
                          "  IndexesStartAddress    : 0x0000004E\r\n"))
        << dump;
    EXPECT_TRUE(has(dump, "  blkAppInfoBDMV.length  : 0x00000022\r\n  reserved               : [80][00]")) << dump;
    // 34 bytes make three full rows of 10 and a last row of 4, so the expected text is the end of
    // one full row followed by the short one. The indent puts the later rows under the first byte.
    EXPECT_TRUE(has(dump, "[00][00][00][00][00][00][00][00][00][00]\r\n                           [00][00][00][00]\r\n"))
        << "34 bytes in lines of 10 under the first: " << dump;
    EXPECT_TRUE(has(dump, "  TopMenu      : Play(01)  MO(2)\r\n")) << dump;
    // Both recordings join one playlist as two play items, so the index has a single title. The
    // same fact gives one PL entry below, with Item(0002), Mark(0002) and a duration of 3 + 3 = 6
    // seconds.
    EXPECT_TRUE(has(dump, "  NumOfTitle  : 1\r\n  Title[0001] : Play(00)  MO(1)\r\n")) << dump;
    // The extension data with the blocks this medium holds.
    EXPECT_TRUE(has(dump, "  ExtEntry [00]:Type/Major/Minor/ExtDataStartAdd/Length(1000/01/00/00000018/")) << dump;
    EXPECT_TRUE(has(dump, "  TypeIndicator      : IDEX\r\n")) << dump;
    EXPECT_TRUE(has(dump, "  Is60/Is50/Is24    : OFF/ON/")) << "a 50 Hz recording: " << dump;
    EXPECT_TRUE(has(dump, "  name              : (not set) len(0)\r\n")) << dump;
    EXPECT_TRUE(has(dump, "  NumOfPlayList      : 1\r\n  PL[0000]    : Name(00000) Domain(01) reserved[[00][00][00]] "
                          "TitleID(0)\r\n"))
        << dump;
    EXPECT_TRUE(has(dump, "  MakersPrivateNumOfMakerEntries     : 1\r\n  MakersEntry [00]:MakerID/MakerModelCode/")) << dump;
    // This maker's summaries: the title of two clips, both clips, the product name.
    EXPECT_TRUE(has(dump, "  PL[0000]    : Item(0002) Mark(0002) Duration(00000006[S]) filesize(0x")) << dump;
    EXPECT_TRUE(has(dump, ") isHighlight(OFF) VideoAttr( AVC  |1440x1080I|25.000fps|16:9)\r\n")) << dump;
    EXPECT_TRUE(has(dump, "  NumOfClipInfo : 2\r\n  00000 : Coarse(00002)/Fine(000004)/AppType(01)/FileSize(")) << dump;
    EXPECT_TRUE(has(dump, "  NumOfInvalidClipInfo: 0\r\n  NumOfInvalidPlayList: 0\r\n  ProductName   : ")) << dump;
    EXPECT_TRUE(has(dump, "\r\n\r\n---------------------------------------\r\nIndex FileSize : " +
                              std::to_string(index.GetFileLength()) + " [B]\r\n"))
        << dump;

    // Durations up to 99,999,999 ticks in seconds, longer ones as an overflow; invalid
    // clips and playlists with their kinds and numbers.
    hdAvcIfo_IndexExtData& ext = *index.GetExtData();
    hdAvcIfo_IndexMakerPriv& priv = *ext.GetMakerPriv();
    // The summary is changed in memory only; the dump reads the live index, so no write is needed
    // in between. Durations count 45 kHz ticks and are cut to whole seconds: 99,999,999 / 45,000 =
    // 2222.2 prints as 2222. One tick more prints OVERFLOW.
    ASSERT_EQ(priv.SetPlaylistSummary(0, 2, 2, 99999999, 0, 0x324, 0), 0u);
    EXPECT_TRUE(has(Console("HDAVC SHOW INDEX"), " Duration(00002222[S]) filesize(0x00000324)")) << "99,999,999 ticks";
    ASSERT_EQ(priv.SetPlaylistSummary(0, 2, 2, 100000000, 0, 0x324, 0), 0u);
    ASSERT_EQ(priv.SetInvalidClip(2, "00007"), 0u);
    ASSERT_EQ(priv.AddInvalidPlaylist("00012"), 0u);
    std::string changed = Console("HDAVC SHOW INDEX");
    EXPECT_TRUE(has(changed, " Duration(OVERFLOW[S]) filesize(0x00000324)")) << changed;
    EXPECT_TRUE(has(changed, "  NumOfInvalidClipInfo: 1\r\n  [00000][2]00007.clpi\r\n")) << changed;
    EXPECT_TRUE(has(changed, "  NumOfInvalidPlayList: 1\r\n  [00000]00012\r\n")) << changed;

    // Without the maker-private block the dump ends after the table of playlists.
    ext.SetState(3);
    changed = Console("HDAVC SHOW INDEX");
    // The closing rule must follow the playlist row directly. Finding both in one string shows
    // that nothing was printed between them, which the separate check for the missing heading
    // would not show alone.
    EXPECT_TRUE(has(changed, "TitleID(0)\r\n---------------------------------------\r\nIndex FileSize : ")) << changed;
    EXPECT_FALSE(has(changed, "blkMakers Private Data")) << changed;
    // Puts the block's state back, so the rest of the case and the teardown meet a complete index
    // again.
    ext.SetState(hdAvcIfo_IndexExtData::kComplete);
    EXPECT_TRUE(has(Console("HDAVC SHOW DSTINDEX"), "DST INDEX FILE INSTANCE : NULL"));
}

// A navigation command of a kind and operands in its 12 bytes.
std::vector<UInt8> Command(Int32 kind, NavOperand destination, NavOperand source) {
    std::vector<UInt8> bytes(hdAvcIfo_NavCmd::kCommandSize);
    NavCommand command = hdAvcIfo_NavCmd::Make(kind, destination, source);
    // An EXPECT and not an ASSERT, because a fatal googletest assertion returns without a value
    // and compiles only in a function returning void.
    EXPECT_EQ(hdAvcIfo_NavCmd::EncodeCommand(&command, bytes.data()), 0u);
    return bytes;
}

// The movie object does not stay in memory after a write, so the case creates and rebuilds one,
// then appends its own objects behind the rebuilt ones. The expected count is therefore built + 2,
// and the headers are made from the numbers AddObject hands back.
TEST_F(HdavcInfoDump, TheMovieObjectDumpDecodesEachCommand) {
    LoadAndRecord(1);
    hdAvcIfo_DB& db = *Front()->GetDB();
    EXPECT_TRUE(has(Console("HDAVC SHOW MOBJ"), "MOBJ FILE INSTANCE : NULL")) << "released after the write";
    // Creation comes before the rebuild, which fills the object in the database; the dump above
    // showed that none was there.
    ASSERT_EQ(db.CreateMovieObject(), 0u);
    ASSERT_EQ(Front()->GetTools()->RebuildMovieObject(), 0u);
    hdAvcIfo_MovieObject& mobj = *db.GetMovieObject();
    const UInt32 built = mobj.GetNumOfObjects();
    ASSERT_GE(built, 1u);
    // One object of the kinds of operands, and one without commands.
    UInt32 object = 0, at = 0;
    ASSERT_EQ(mobj.AddObject(&object), 0u);
    // The first number of an operand selects how it prints: 0 is an immediate value, 1 a GPR, 2 a
    // PSR. So {1, 12} becomes GPR(0012), {0, 0x1234} becomes #00001234, and {2, 4} further down
    // becomes PSR(04).
    ASSERT_EQ(mobj.AddCommand(object, &at, Command(hdAvcIfo_NavCmd::kMove, {1, 12}, {0, 0x1234}).data()), 0u);
    ASSERT_EQ(mobj.AddCommand(object, &at, Command(hdAvcIfo_NavCmd::kPlayPL, {0, 3}, hdAvcIfo_NavCmd::kNoOperand).data()),
              0u);
    ASSERT_EQ(mobj.AddCommand(object, &at, Command(hdAvcIfo_NavCmd::kMove, {1, 7}, {2, 4}).data()), 0u);
    // The eight bytes not listed are zero. The command is added without complaint, and only the
    // dump marks it as unknown, leaving its operand columns blank.
    const UInt8 unknown[12] = {0xff, 0xff, 0xff, 0xff};
    ASSERT_EQ(mobj.AddCommand(object, &at, unknown), 0u);
    UInt32 empty = 0;
    ASSERT_EQ(mobj.AddObject(&empty), 0u);

    const std::string dump = Console("HDAVC SHOW MOBJ");
    EXPECT_TRUE(has(dump, "\r\n*****************************************\r\n** MovieObject.bdmv Type:MOBJ Ver:0100 **\r\n"
                          "*****************************************\r\n----- Common Data -----\r\n  Num Of Mobjs : " +
                              std::to_string(built + 2) + "\r\n\r\n----- Movie Object[0000] -----\r\n"))
        << dump;
    char header[64];
    std::snprintf(header, sizeof header, "----- Movie Object[%04u] -----\r\n  Resume/rsv_1/rsv2 : ", object);
    // The search for the commands starts at this object's header, because each object numbers its
    // commands from 000 and a rebuilt one could otherwise supply the match.
    const size_t from = dump.find(header);
    ASSERT_NE(from, std::string::npos) << dump;
    const std::string commands = "\r\n  000: Move          GPR(0012)    #00001234   \r\n"
                                 "  001: Play PL       #00000003" + std::string(15, ' ') +
                                 "\r\n  002: Move          GPR(0007)    PSR(04)     \r\n"
                                 "  003: <UNKNOWN CMD>" + std::string(24, ' ') + "\r\n";
    EXPECT_TRUE(has(dump.substr(from), commands))
        << dump;
    std::snprintf(header, sizeof header, "----- Movie Object[%04u] -----\r\n  Resume/rsv_1/rsv2 : ", empty);
    const size_t last = dump.find(header);
    ASSERT_NE(last, std::string::npos) << dump;
    EXPECT_TRUE(has(dump.substr(last), "\r\n---------------------------------------\r\nMovieObject FileSize : " +
                                           std::to_string(mobj.GetFileLength()) + " [B]\r\n"))
        << "an object without commands prints its header and resume line alone: " << dump;
}

// Two recordings give a playlist of two items and two marks. The case adds one stream and one odd
// pulldown value in memory, then compares the text with values read back from the playlist where
// they depend on the recording.
TEST_F(HdavcInfoDump, ThePlayListDumpPrintsItemsStreamsMarksAndExtensions) {
    LoadAndRecord(2);
    hdAvcIfo_Mpls& pl = *Front()->GetDB()->GetPlayList(0);
    // An IG stream of a sub path on the first item, a pulldown the names do not cover.
    StreamInfo ig{};
    // In the order of the dump: length 9, entry type 2, sub path 1, sub clip entry 3, PID 0x1400,
    // reserved bytes, attribute length 5, coding type 0x91, language jpn. Each value differs from
    // its neighbours, so swapped fields would show in the expected text.
    ig.record = {9, 2, 1, 3, 0x1400, {}, 5, 0x91, {'j', 'p', 'n', 0}};
    ASSERT_EQ(pl.AddSTNEntry(0, &ig), 0u);
    // Only the second mark gets the value 3. The first keeps the recorded one, so the same dump
    // shows both a named pulldown (NATIVE) and the fallback with the number, other[3].
    ASSERT_EQ(pl.GetExtData()->GetMarkExt()->SetPulldown(1, 3), 0u);
    PlayItemDesc first{};
    // The times are read back and not written as constants, since they come from how the recorder
    // places the clip on the time line.
    ASSERT_EQ(pl.GetPlayItemGI(0, &first), 0u);

    const std::string dump = Console("HDAVC SHOW MPLS 0");
    EXPECT_TRUE(has(dump, "\r\n*****************************************\r\n**   MoviePlayList   name:00000.mpls   **\r\n"
                          "*****************************************\r\n"
                          "  type_indicator/version            : MPLS/0100\r\n"
                          "  PlayList_start_address            : 0x0000003A\r\n"))
        << dump;
    EXPECT_TRUE(has(dump, "----- AppInfoPlayList -----\r\n  length                            : 14\r\n")) << dump;
    EXPECT_TRUE(has(dump, "  number_of_PlayItems               : 2\r\n  number_of_SubPaths                : 0\r\n"
                          "PlayItem[000]----------\r\n"))
        << dump;
    char times[160];
    std::snprintf(times, sizeof times,
                  "  IN_time                           : 0x%08X\r\n  OUT_time                          : 0x%08X\r\n",
                  first.inTime, first.outTime);
    EXPECT_TRUE(has(dump, times)) << dump;
    // The clip name belongs to the second item, so a match shows that the dump goes beyond
    // PlayItem[000].
    EXPECT_TRUE(has(dump, "  Clip_Information_file_name        : 00001\r\n  Clip_codec_identifier             : M2TS\r\n"))
        << dump;
    EXPECT_TRUE(has(dump, " -video[000]----------\r\n   Stream Entry--\r\n    length                          : 9\r\n"
                          "    type                            : 1\r\n    ref_to_stream_PID_of_mainClip   : 0x1011\r\n"))
        << dump;
    EXPECT_TRUE(has(dump, "    stream_coding_type              : 0x1B\r\n    video_format                    : 4\r\n"
                          "    frame_rate                      : 3\r\n"))
        << "1080i at 25 Hz: " << dump;
    EXPECT_TRUE(has(dump, "    stream_coding_type              : 0x81\r\n    audio_presentation_type         : 3\r\n"
                          "    sampling_frequency              : 1\r\n    audio_language_code             : eng\r\n"))
        << dump;
    EXPECT_TRUE(has(dump, " -IG[000]----------\r\n   Stream Entry--\r\n    length                          : 9\r\n"
                          "    type                            : 2\r\n    ref_to_SubPath_id               : 1\r\n"
                          "    ref_to_subClip_entry_id         : 3\r\n    ref_to_stream_PID_of_subClip    : 0x1400\r\n"
                          "    reserved                        : [00][00][00][00]\r\n   StreamAttr--\r\n"
                          "    length                          : 5\r\n    stream_coding_type              : 0x91\r\n"
                          "    IG_language_code                : jpn\r\n"))
        << "an entry of type 2 names its sub path: " << dump;
    EXPECT_TRUE(has(dump, "  number_of_PlayList_marks          : 2 (2)\r\nPlayListMark id[000]----------\r\n")) << dump;
    EXPECT_TRUE(has(dump, "  mark_type                         : 1\r\n  ref_to_PlayItem_id                : 1\r\n")) << dump;
    EXPECT_TRUE(has(dump, "-ExtDataEntry[000]----\r\n Type/Major/Minor       : 0x1000/01/00\r\n")) << dump;
    EXPECT_TRUE(has(dump, "  type_indicator                    : PLEX\r\n")) << dump;
    EXPECT_TRUE(has(dump, "  maker_ID/maker_model_code         : 0103/0420\r\n")) << dump;
    EXPECT_TRUE(has(dump, " -PlayListMarkID [000] --\r\n  maker_ID/mark_model_code          : 0103/0420\r\n"
                          "  reserved                          : [00][00][00][00]\r\n"
                          "  pulldown                          : NATIVE\r\n"
                          "  mark_write_protect_flag           : unprotected\r\n"))
        << dump;
    EXPECT_TRUE(has(dump, " -PlayListMarkID [001] --\r\n  maker_ID/mark_model_code          : 0103/0420\r\n"
                          "  reserved                          : [00][00][00][00]\r\n"
                          "  pulldown                          : other[3]\r\n"))
        << dump;
    EXPECT_TRUE(has(dump, " MakersInformation                  :lsn:0x")) << dump;
    EXPECT_TRUE(has(dump, "----- blkMpls Makers Private Data -----\r\n  length        : 0x00000018\r\n")) << dump;
    EXPECT_TRUE(has(dump, "  isHighlight      : false\r\n  ProductName   : ")) << dump;
    EXPECT_TRUE(has(dump, "\r\n\r\n---------------------------------------\r\nMpls FileSize : " +
                              std::to_string(pl.GetFileLength()) + " [B]\r\n"))
        << dump;

    // A slot beyond the table, an empty slot and no dubbing destination: the banner alone.
    hdAvcIfo_Info& info = *Front()->GetInfo();
    const std::string notCreated = "\r\n*****************************************\r\n"
                                   "**   MoviePlayList   not created       **\r\n"
                                   "*****************************************\r\n";
    // The slot count is the first index outside the table, and 2 is inside it but unused after
    // this recording. Both are compared for equality, so a single extra character after the banner
    // fails the case.
    for (UInt32 slot : {hdAvcIfo_DB::kPlayListSlots, 2u})
        EXPECT_EQ(Printed([&] { info.DumpPlayList(slot); }), notCreated) << "slot " << slot;
    EXPECT_EQ(Printed([&] { info.DumpDummyPlayList(); }), notCreated);
    EXPECT_TRUE(has(Console("HDAVC SHOW DSTMPLS"), "DST MPLS FILE INSTANCE : NULL"));
}

TEST_F(HdavcInfoDump, TheClipDumpPrintsTheEpMapFacesAndGps) {
    LoadAndRecord(1);
    hdAvcIfo_DB& db = *Front()->GetDB();
    ASSERT_TRUE(db.IsClipInfoExist(0));
    hdAvcIfo_Clpi& clip = *db.GetClipInfo(0);
    std::string dump = Console("HDAVC SHOW CLPI 0");
    EXPECT_TRUE(has(dump, "*****************************************\r\n**   ClipInfo   name:00000.clpi    **\r\n"
                          "*****************************************\r\n----- Common Data -----\r\n"
                          "  type_indicator                    : HDMV\r\n"))
        << dump;
    // Twelve reserved bytes print as a row of 8 and a row of 4. The next heading is part of the
    // expected text, which fixes the number of bytes.
    EXPECT_TRUE(has(dump, "  reserved                          : [00][00][00][00][00][00][00][00]\r\n"
                          "                                      [00][00][00][00]\r\n----- ClipInfo -----\r\n"))
        << "reserved bytes in lines of 8: " << dump;
    EXPECT_TRUE(has(dump, "  number_of_source_packets          : 400\r\n")) << dump;
    StcRecord stc{};
    ASSERT_EQ(clip.GetStcInfo(0, &stc), 0u);
    char line[200];
    std::snprintf(line, sizeof line,
                  "-- STC ID = 000 --\r\n  PCR_PID                           : 0x%04X\r\n"
                  "  SPN_STC_start                     : 0x%08X\r\n"
                  "  presentation_start_time           : 0x%08X\r\n",
                  stc.pcrPid, stc.spnStcStart, stc.presentationStartTime);
    EXPECT_TRUE(has(dump, line)) << dump;
    EXPECT_TRUE(has(dump, "  stream_coding_type                : 0x1B\r\n  video_format                      : 0x4\r\n"
                          "  frame_rate                        : 0x3\r\n  aspect_ratio                      : 0x3\r\n"))
        << dump;
    EXPECT_TRUE(has(dump, "  stream_coding_type                : 0x81\r\n  audio_presentation_type           : 0x3\r\n"
                          "  sampling_freq                     : 0x1\r\n  audio_languageCode                : eng\r\n"))
        << dump;

    // One row per fine entry; the coarse columns on the rows a coarse entry refers to.
    UInt32 coarse = 0, fine = 0;
    // Four entry points share two coarse entries: rows 0 and 2 carry the coarse columns, and rows
    // 1 and 3 show dashes there. The loop below checks this for each row.
    ASSERT_EQ(clip.GetEpCount(&coarse, &fine), 0u);
    ASSERT_EQ(fine, 4u);
    ASSERT_EQ(coarse, 2u);
    EXPECT_TRUE(has(dump, "EP id  Crs id   PTScrs   SPNcrs   IEndPos  PTSfin   SPNfin   IEndPos  PTS      SPN      RSV \r\n"
                          "000000 00000000 "))
        << dump;
    for (UInt32 k = 0; k < fine; ++k) {
        EntryPointInfo point{};
        ASSERT_EQ(clip.GetEntryPointInfo(k, &point), 0u);
        std::snprintf(line, sizeof line, " %08X %08X %08X 0\r\n", point.iEndBytes, point.pts, point.spn);
        char row[16];
        std::snprintf(row, sizeof row, "\r\n%06u ", k);
        // The row number is searched right after a line end, so the same digits inside another
        // column cannot match. The header line ends in CR LF too, so row 0 is found in the same
        // way.
        const size_t at = dump.find(row);
        ASSERT_NE(at, std::string::npos) << k << dump;
        // Cuts out one row with its own CR LF, which the expected tail ends with. With at = 100
        // and the next line end at 180, it starts at 102 and takes 182 - 102 = 80 characters.
        const std::string text = dump.substr(at + 2, dump.find("\r\n", at + 2) + 2 - (at + 2));
        EXPECT_TRUE(has(text, line)) << text;
        EXPECT_EQ(has(text, "-------- -------- -------- "), k == 1 || k == 3) << text;
    }
    EXPECT_TRUE(has(dump, "----- ClipMark -----\r\n  length                            : 0\r\n----- ExtensionData -----\r\n"))
        << dump;
    EXPECT_TRUE(has(dump, "  type_indicator                    : CLEX\r\n")) << dump;
    EXPECT_TRUE(has(dump, "  stream_coding_type                : 0x1B\r\n  hozirontalSize                    : ")) << dump;
    EXPECT_TRUE(has(dump, "  cao_data_id        : [43][41][4F][5F][44][41][54][41]\r\n")) << dump;
    EXPECT_TRUE(has(dump, "  num_of_faces       : 0\r\n")) << dump;
    EXPECT_TRUE(has(dump, "------------------------------------------------------------------------------------------------------\r\n"
                          " -- GPSInfo --\r\n"))
        << "no face, no row: " << dump;
    EXPECT_TRUE(has(dump, "\r\n---------------------------------------\r\nClpi FileSize : " +
                              std::to_string(clip.GetFileLength()) + " [B]\r\n"))
        << dump;

    // Two faces of the recorder and a GPS fix, on a clip made as a recording makes it.
    ClpiParam param = hdAvcIfo_Clpi::RecordingParam(2);
    const UInt32 faceCapacity = 100;
    // The capacity for faces travels in the first four bytes of the creation parameters, so it has
    // to be in place before CreateClipInfo uses them.
    std::memcpy(param.makerPrivate, &faceCapacity, 4);
    // The slot and the file name are independent: the clip sits in slot 5 and is named 00009. The
    // console is asked for slot 5, and slot 6 stays empty for the last check.
    ASSERT_EQ(db.CreateClipInfo(5, "00009", &param), 0u);
    hdAvcIfo_Clpi& recorded = *db.GetClipInfo(5);
    hdAvcIfo_ClpiMakerPriv& priv = *recorded.GetExtData()->GetMakerPriv();
    const UInt8 engine[16] = {'F', 'D', '-', 'E', 'N', 'G', 'I', 'N', 'E'};
    // The columns are x, y, width, height, score and time, so the first face prints as 0010/0020
    // 0030/0040 with score 00000055. The times lie one and two seconds after the clip's start in
    // 45 kHz ticks.
    const FaceRecord faces[2] = {{10, 20, 30, 40, 0x55, stc.presentationStartTime + 45000},
                                 {110, 120, 130, 140, 0x66, stc.presentationStartTime + 90000}};
    ASSERT_EQ(recorded.GetExtData()->AddFaceRecords(2, 90000, engine, faces), 0u);
    ClipGpsRecord gps{};
    gps.versionId[0] = 2;
    std::memcpy(gps.latitudeRef, "N", 2);
    // Three numerator and denominator pairs: 35/1 degrees, 40/1 minutes and 1234/100, that is
    // 12.34, seconds. The dump prints the pairs undivided.
    const UInt16 latitude[6] = {35, 1, 40, 1, 1234, 100};
    std::memcpy(gps.latitude, latitude, sizeof latitude);
    std::memcpy(gps.status, "A", 2);
    // Six characters without a terminator; the record was zeroed when it was declared. The
    // one-letter fields above copy two bytes and so bring their own terminator.
    std::memcpy(gps.mapDatum, "WGS-84", 6);
    ASSERT_EQ(priv.SetGpsInfo(&gps, 1), 0u);
    dump = Console("HDAVC SHOW CLPI 5");
    EXPECT_TRUE(has(dump, "  num_of_faces       : 2\r\n")) << dump;
    EXPECT_TRUE(has(dump, "  fd_engine_info     : [46][44][2D][45][4E][47][49][4E]\r\n")) << dump;
    EXPECT_TRUE(has(dump, "  EffectiveInfo   : x/y width/height / f_score /\r\n")) << dump;
    // The expected text runs from the whole first row into the start of the second, so it also
    // shows that the two faces are printed in order with nothing between them.
    std::snprintf(line, sizeof line, "[00]:  0000  %08X 00000000 0010/0020 0030/0040       0000 00000055 OFF:OFF[00][00][00][00]       00\r\n"
                  "[01]:  0000  %08X ", faces[0].pts, faces[1].pts);
    EXPECT_TRUE(has(dump, line)) << dump;
    EXPECT_TRUE(has(dump, "  gps_latitude_ref   : N\r\n  gps_latitude       : D = 00035/00001 M = 00040/00001 S = 01234/00100\r\n"))
        << dump;
    EXPECT_TRUE(has(dump, "  gps_status         : A\r\n")) << dump;
    EXPECT_TRUE(has(dump, "  gps_map_datum      : WGS-84\r\n")) << dump;

    // An empty slot and no dubbing destination: the banner alone.
    hdAvcIfo_Info& info = *Front()->GetInfo();
    const std::string notCreated = "*****************************************\r\n"
                                   "**   ClipInfo   not created            **\r\n"
                                   "*****************************************\r\n";
    for (UInt32 slot : {hdAvcIfo_DB::kClipSlots, 6u})
        EXPECT_EQ(Printed([&] { info.DumpClipInfo(slot); }), notCreated) << "slot " << slot;
    EXPECT_EQ(Printed([&] { info.DumpDummyClipInfo(); }), notCreated);
    EXPECT_TRUE(has(Console("HDAVC SHOW DSTCLPI"), "DST CLPI FILE INSTANCE : NULL"));
}

// The estimate of a written-out medium: the files of a write and of the photo-movie
// reserve alone, a complete backup by the index's summaries, the pages of a menu.
TEST_F(HdavcInfoDump, TheUnwrittenFileEstimateCountsTheReserveAndTheBackup) {
    // Starts from a written-out set, then varies one thing at a time: the reserve, the state of
    // the index, and its TV flags. The expected sizes are built from the index's own summaries,
    // not from the files on the card.
    LoadAndRecord(2);
    hdAvcIfo_Index& index = *Front()->GetDB()->GetIndex();
    hdAvcIfo_IndexMakerPriv& priv = *index.GetExtData()->GetMakerPriv();
    UInt32 summaries = 0;
    for (UInt32 j = 0; j < priv.GetPlaylistCount(); ++j) {
        UInt32 items = 0, marks = 0, fileSize = 0, highlight = 0;
        UInt64 duration = 0;
        ASSERT_EQ(priv.GetEntryInfo(j, &items, &marks, &duration, &fileSize, &highlight), 0u);
        summaries += fileSize;
    }
    for (UInt32 i = 0; i < priv.GetClipCount(); ++i) {
        IndexClipRecord clip{};
        ASSERT_EQ(priv.GetClipEntry(i, &clip), 0u);
        summaries += clip.fileSize;
    }
    const UInt32 indexBytes = index.GetFileLength() + 102400;
    // Reserve, its playlists of 255 clips, the files and bytes of the reserve's part.
    const struct {
        // The groups are the reserve divided by 255 and rounded up: 0 needs none, 255 fills one,
        // and 256 opens a second.
        UInt32 reserve, groups;
    } cases[] = {{0, 0}, {255, 1}, {256, 2}};
    for (const auto& c : cases) {
        ASSERT_EQ(api->ReservePhotoMovieResource(c.reserve), 0u) << c.reserve;
        hdAvcIfo_UnwrittenFileInfo info{};
        ASSERT_EQ(api->GetUnwrittenFileInfo(&info), 0u);
        // Each group adds two files and 32768 bytes to a fixed two files and 32768 bytes. A
        // reserve of 256 gives 2 x 2 + 2 = 6 files and 3 x 32768 = 98304 bytes.
        EXPECT_EQ(info.unwrittenFileCount, 2 * c.groups + 2) << c.reserve;
        EXPECT_EQ(info.unwrittenFileSize, (c.groups + 1) * 32768) << c.reserve;
        // Without a reserve the sum is 2 + 1 + 2 + 0 + 2 = 7 files; one group makes it 9 and two
        // groups 11.
        EXPECT_EQ(info.backupFileCount, 2 + 1 + 2 + 2 * c.groups + 2) << "index, movie object, a title, two clips";
        EXPECT_EQ(info.backupFileSize, indexBytes + summaries + (c.groups + 1) * 32768) << c.reserve;
        EXPECT_EQ(info.totalMenuPageCount, 56u) << "two chapters on one page";
    }
    // Back to no reserve, so the baseline is again 2 files and 32768 bytes. Marking the index as
    // updated then raises the count to 4 and adds indexBytes to the size.
    ASSERT_EQ(api->ReservePhotoMovieResource(0), 0u);
    // A changed playlist and index wait for their write.
    index.GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    hdAvcIfo_UnwrittenFileInfo info{};
    ASSERT_EQ(api->GetUnwrittenFileInfo(&info), 0u);
    EXPECT_EQ(info.unwrittenFileCount, 4u);
    EXPECT_EQ(info.unwrittenFileSize, indexBytes + 32768);
    EXPECT_TRUE(has(Console("HDAVC GETFILEINFO"), "  Unwritten File Count : 4\r\n"));

    // The TV systems of the content from the index's two flags.
    hdAvcIfo_UIAppInfo& ui = *index.GetExtData()->GetUIAppInfo();
    const struct {
        UInt8 is60, is50;
        UInt32 tvSystem;
    } systems[] = {{0, 0, 0}, {0, 1, 1}, {1, 0, 2}, {1, 1, 3}};
    // The answer behaves like two bits: the 50 Hz flag counts 1 and the 60 Hz flag 2, so both
    // together give 3 and neither gives 0.
    for (const auto& t : systems) {
        ASSERT_EQ(ui.SetFlags(t.is60, t.is50, 0), 0u);
        hdAvcIfo_MediaStatus status{};
        ASSERT_EQ(api->GetMediaStatus(&status), 0u);
        // The flags are cast to int for the message, because an 8-bit integer would be streamed as
        // a character.
        EXPECT_EQ(static_cast<UInt32>(status.tvSystem), t.tvSystem) << int(t.is60) << "/" << int(t.is50);
    }
}

// A recording of two seconds with three faces: each face with every field and the face
// summary in separate outputs agree with the record forms the players read.
TEST_F(HdavcInfoDump, EachFaceOfAChapterReadsWithEveryField) {
    // This case records through the public interface and not through LoadAndRecord, since faces
    // are handed over while a recording is open. The order is ready, open, write, entry points,
    // faces, close; only after the close are the faces read back from the chapter.
    api.reset(new hdAvcIfo_If(nullptr, 2));
    ASSERT_EQ(api->Load(dfs, 1, 2), 0u);
    ASSERT_EQ(api->MovieRecReady(), 0u);
    UInt32 handle = 0;
    ASSERT_EQ(api->OpenRecFile(0, &handle), 0u);
    std::string bytes(192 * 100, static_cast<char>(0xff));
    // Each packet has 192 bytes, four of them in front of the transport packet, so the 0x47 sync
    // byte goes to offset 4 of each: 4, 196, 388 and so on.
    for (UInt32 p = 0; p < 100; ++p) bytes[p * 192 + 4] = 0x47;
    UInt32 written = 0;
    ASSERT_EQ(dfs->Write(handle, bytes.data(), static_cast<UInt32>(bytes.size()), &written), 0u);
    // Times are 45 kHz ticks: the units run from 45000 to 90000 and from 90000 to 135000, one
    // second each.
    const hdAvcIfo_EpRecord units[2] = {{45000, 90000, 45000, 50, 10}, {90000, 135000, 90000, 50, 10}};
    ASSERT_EQ(api->AddEPInfo(units, 2, 0, nullptr, nullptr, 0), 0u);
    // A 60 Hz camera counts from one frame after the first second (see the card suite).
    auto at = [](UInt32 t) { return 2ull * t - 93003; };
    // The helper doubles 45 kHz ticks to 90 kHz and takes off 93003, which is one second (90000)
    // plus one 60 Hz camera frame (3003). The faces land at 26997, 66997 and 106997. The
    // arithmetic is unsigned, so a time below 46502 would wrap to a huge value.
    const hdAvcIfo_FaceRecord faces[] = {{at(60000), 10, 20, 30, 40, 500},
                                         {at(80000), 11, 21, 31, 41, 600},
                                         {at(100000), 12, 22, 32, 42, 700}};
    ASSERT_EQ(api->AddDetectedFaceInfo(3, "FACE ENGINE 1.0", faces), 0u);
    ASSERT_EQ(api->CloseRecFile(1, 1), 0u);

    hdAvcIfo_Info& info = *Front()->GetInfo();
    UInt32 remain = 0;
    ASSERT_EQ(info.GetRemainFaceCount(&remain), 0u);
    EXPECT_EQ(remain, 100u);
    EXPECT_TRUE(has(Console("HDAVC LDEBUG GETREMAINFACECOUNT"), " remain_face_count : 100"));
    UInt32 count = 0, timeScale = 0;
    UInt8 engine[16] = {};
    ASSERT_EQ(info.GetFaceGeneralInfo(0, 0xffff, 1, &count, &timeScale, engine), 0u);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(timeScale, 90000u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(engine), 15), "FACE ENGINE 1.0");
    // The 9 is there to be overwritten: a 3 afterwards must come from this call, which also has to
    // accept null for the two outputs it is not asked for.
    count = 9;
    ASSERT_EQ(info.GetFaceGeneralInfo(0, 0xffff, 1, &count, nullptr, nullptr), 0u);
    EXPECT_EQ(count, 3u) << "the count alone";
    // Faces are numbered from 1, hence faces[n - 1] in the comparisons. Past the last face the
    // answer is kNoEntry, while number 0 counts as a bad argument.
    for (UInt32 n = 1; n <= 3; ++n) {
        UInt32 record[5] = {};
        ASSERT_EQ(info.GetDetectedFaceInfo(0, 0xffff, 1, n, record), 0u) << n;
        hdAvcIfo_DetectedFaceInfoEx ex{};
        // Filled with 0xee so that a field the call leaves alone is noticed; the zeros expected
        // below must really have been written.
        std::memset(&ex, 0xee, sizeof ex);
        ASSERT_EQ(info.GetDetectedFaceInfoEx(0, 0xffff, 1, n, &ex), 0u) << n;
        EXPECT_EQ(ex.timeOffset[0], record[0]) << n;
        EXPECT_EQ(ex.timeOffset[1], record[1]) << n;
        UInt16 box[4] = {};
        // The plain record packs the box as four 16-bit values, y, x, height and width, into its
        // third and fourth words, after two words of time. They are copied out bytewise because
        // the array is of 32-bit words.
        std::memcpy(box, record + 2, sizeof box);
        EXPECT_EQ(ex.y, box[0]) << n;
        EXPECT_EQ(ex.x, box[1]) << n;
        EXPECT_EQ(ex.height, box[2]) << n;
        EXPECT_EQ(ex.width, box[3]) << n;
        EXPECT_EQ(ex.y, faces[n - 1].y) << n;
        EXPECT_EQ(ex.score, static_cast<Int32>(faces[n - 1].score)) << n;
        EXPECT_EQ(ex.thumbnailRef, 0u) << "a recording keeps no thumbnail reference";
        EXPECT_EQ(ex.smileAttribute, 0u);
        EXPECT_EQ(ex.reserved[0] | ex.reserved[1] | ex.reserved[2], 0);
        EXPECT_EQ(ex.priority, 0u);
    }
    hdAvcIfo_DetectedFaceInfoEx none{};
    EXPECT_EQ(info.GetDetectedFaceInfoEx(0, 0xffff, 1, 4, &none), hdavc_db::kNoEntry);
    EXPECT_EQ(info.GetDetectedFaceInfoEx(0, 0xffff, 1, 0, &none), hdavc_db::kBadArgument);
    EXPECT_EQ(info.GetDetectedFaceInfoEx(0, 0xffff, 1, 1, nullptr), hdavc_db::kBadArgument);
}

// How a chapter begins: with its play item by the item's connection, inside it continuously.
TEST_F(HdavcInfoDump, AChaptersSeamlessKindFollowsItsPlayItemsConnection) {
    LoadAndRecord(2);
    hdAvcIfo_Lib& lib = *api->GetSequence()->GetLib();
    hdAvcIfo_DB& db = *Front()->GetDB();
    auto kind = [&](UInt32 chapter, UInt32 expectedCode = 0) {
        // The 7 is no valid answer, so each returned kind was written by the call. That holds for
        // a refused condition as well, where the error code comes with a kind of 0.
        UInt32 seamless = 7;
        EXPECT_EQ(lib.GetChapterSeamlessInfo(0, 0xffff, chapter, &seamless), expectedCode) << chapter;
        return seamless;
    };
    EXPECT_EQ(kind(1), 0u);
    EXPECT_EQ(kind(2), 0u) << "connection condition 1";
    hdAvcIfo_Mpls& pl = *db.GetPlayList(0);
    PlayItemDesc item{};
    ASSERT_EQ(pl.GetPlayItemGI(1, &item), 0u);
    // Chapter 2 begins with the second play item, so changing that item's connection condition
    // changes the chapter's kind: 5 gives 1, 6 gives 2, and 3 is refused.
    const struct {
        UInt8 condition;
        UInt32 kind, code;
    } cases[] = {{5, 1, 0}, {6, 2, 0}, {3, 0, hdavc_db::kBadArgument}};
    for (const auto& c : cases) {
        item.connectionCondition = c.condition;
        ASSERT_EQ(pl.SetPlayItemGI(1, &item), 0u);
        EXPECT_EQ(kind(2, c.code), c.kind) << int(c.condition);
    }
    // A chapter a second into the first item goes on from the picture before it.
    UInt32 in = 0, out = 0;
    ASSERT_EQ(pl.GetPlayItemTimes(0, &in, &out), 0u);
    // 45000 ticks are one second, so the new mark falls inside the first item and becomes chapter
    // 2, moving the old one to 3. The second item still has the refused condition 3 from the last
    // case, yet the call succeeds, because a chapter inside an item does not look at a connection.
    ASSERT_EQ(Front()->GetTools()->AddMark(0, 0, in + 45000), 0u);
    EXPECT_EQ(kind(2), 2u);
    EXPECT_EQ(kind(1), 0u);
}

// Play times of titles and chapters, still play items included, and the lookups' edges.
TEST_F(HdavcInfoDump, PlayTimesCountStillItemsAndRefuseOtherCategories) {
    LoadAndRecord(2);
    hdAvcIfo_Lib& lib = *api->GetSequence()->GetLib();
    hdAvcIfo_Mpls& pl = *Front()->GetDB()->GetPlayList(0);
    PlayItemDesc first{}, second{};
    ASSERT_EQ(pl.GetPlayItemGI(0, &first), 0u);
    ASSERT_EQ(pl.GetPlayItemGI(1, &second), 0u);
    // Item times are 45 kHz ticks and play times 90 kHz, hence the factor 2: a three-second item
    // of 135000 ticks plays for 270000.
    const UInt64 itemTime = 2ull * (second.outTime - second.inTime);
    UInt64 time = 1;
    ASSERT_EQ(lib.GetChapterPbTime(0, 0xffff, 2, &time), 0u);
    EXPECT_EQ(time, itemTime) << "the last chapter runs to the end of its item";
    // A finite still adds its seconds, an endless one three.
    const struct {
        UInt8 mode;
        UInt16 seconds;
        UInt64 added;
    } stills[] = {{1, 4, 4 * 90000ull}, {2, 0, 3 * 90000ull}, {0, 9, 0}};
    for (const auto& still : stills) {
        second.stillMode = still.mode;
        second.stillTime = still.seconds;
        ASSERT_EQ(pl.SetPlayItemGI(1, &second), 0u);
        ASSERT_EQ(lib.GetChapterPbTime(0, 0xffff, 2, &time), 0u);
        EXPECT_EQ(time, itemTime + still.added) << int(still.mode);
        // Read again on each pass to show that a still on the second item leaves the first
        // chapter's time as it was.
        ASSERT_EQ(lib.GetChapterPbTime(0, 0xffff, 1, &time), 0u);
        EXPECT_EQ(time, 2ull * (first.outTime - first.inTime)) << "the first chapter ends at the second's mark";
    }
    // Title numbers beyond the titles answer no time; categories beyond highlight are refused.
    for (UInt32 title : {0u, 2u}) {
        // Set to 1 each time, so the 0 must come from the call. Titles count from 1 and there is
        // one title, so 0 and 2 lie on either side of the valid range; both succeed with no time.
        time = 1;
        EXPECT_EQ(lib.GetTitlePbTime(0, title, &time), 0u) << title;
        EXPECT_EQ(time, 0u) << title;
    }
    EXPECT_EQ(lib.GetTotalPbTime(1, 0, &time), 0xa0100001u) << "by class, real titles only";
    EXPECT_EQ(lib.GetTotalPbTime(3, &time), hdavc_db::kBadArgument);
    // Both variables are input and output. For virtual titles 4 and 6 become 5 and 7; for real
    // titles the second call overwrites them with title 1 and chapter 2.
    UInt32 title = 4, chapter = 6;
    EXPECT_EQ(lib.TitleSetToTitleChapterNo(1, 1, &title, &chapter), 0u);
    EXPECT_EQ(title, 5u) << "nothing is looked up for virtual titles: both go up by one";
    EXPECT_EQ(chapter, 7u);
    ASSERT_EQ(lib.TitleSetToTitleChapterNo(0, 2, &title, &chapter), 0u);
    EXPECT_EQ(title, 1u);
    EXPECT_EQ(chapter, 2u);
}

}  // namespace info_card_test
