// The chapter edits through the API on a FAT card with recorded chapters: copies into the
// virtual title with their progress and a cancel, protection and moves, division and
// combination, the walk over entry ids and the table of enabled operations.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "flashbackup/backupmgr/tests/manager_on_flash.h"
#include "ifo/framework/ifo_framework.h"
#include "ifo/hdavc/CMN/hdavc_backup.h"
#include "ifo/hdavc/CMN/hdavc_mcmd.h"
#include "ifo/hdavc/CMN/hdavc_mon.h"
#include "ifo/hdavc/tests/hdavc_mon_switch.h"
#include "ifo/hdavc/DB/hdavc_index.h"
#include "ifo/hdavc/DB/hdavc_mpls.h"
#include "ifo/hdavc/hdavc_frontend.h"
#include "ifo/hdavc/hdavc_ifo_if.h"
#include "ifo/hdavc/hdavc_lib.h"
#include "ifo/hdavc/hdavc_sequence.h"
#include "mpr/dfs/tests/dfs_fixture.h"
#include "tools/avchd/avchd_recording.h"

namespace {

using EditEntryId = pub_EntryId::EntryId;

// In the group and content fields of an entry id this value means "not one in particular": `{0,
// kAll, kAll}` names every original chapter, `{0, kAll, 2}` the second one. CombineChapter below
// refuses it as the content, since it has to be told one chapter.
constexpr UInt32 kAll = 0xffffffff;

// Shared between the callback and the test bodies: the callback appends, the tests compare. A test
// starts a new count by assigning a fresh value, which also clears `api` and so disarms a cancel
// left over from an earlier step.
struct HdavcEditProgress {
    std::vector<UInt32> events;
    std::vector<UInt32> executed;
    hdAvcIfo_If* api = nullptr;
    // Compared only while `api` is set, so the zero cancels nothing by itself. It counts finished
    // chapters, not indexes: 2 cancels once the second report has arrived.
    UInt32 cancelAt = 0;
};

// `userData` is the address of the fixture's `progress`, handed over in Load(). The record is
// three 32-bit words, hence the 12 bytes; the second word is the number of chapters done so far. A
// failed size check leaves the callback before the record is read.
void hdavc_edit_progress(unsigned long userData, unsigned long eventId, void* param, unsigned long size, void*) {
    auto* progress = reinterpret_cast<HdavcEditProgress*>(userData);
    ASSERT_EQ(size, 12u);
    const UInt32* record = static_cast<const UInt32*>(param);
    progress->events.push_back(static_cast<UInt32>(eventId));
    progress->executed.push_back(record[1]);
    // The flag is raised from inside the running command, on its own call stack. The chapter being
    // reported is already done at that point, so the cancel takes effect before the next one.
    if (progress->api != nullptr && record[1] == progress->cancelAt) progress->api->SetCancelFlag();
}

// A playlist's items (clip, STC, IN-OUT, connection) and marks, in one line.
std::string Describe(hdAvcIfo_Mpls& pl) {
    // The reads use EXPECT, not ASSERT, because a function that returns a string cannot contain a
    // fatal assertion. The zeroed descriptors keep the text defined when a read fails. Two
    // playlists count as equal in the replay tests when these lines are equal, so a field left out
    // here is not compared there.
    std::string text;
    for (UInt32 i = 0; i < pl.GetPlayItemCount(); ++i) {
        PlayItemDesc desc{};
        EXPECT_EQ(pl.GetPlayItemGI(i, &desc), 0u);
        // The name is taken as exactly five characters, without relying on a terminator in the
        // descriptor.
        text += std::string(desc.clipName, 5) + " " + std::to_string(desc.refToStcId) + " " +
                std::to_string(desc.inTime) + "-" + std::to_string(desc.outTime) + " cc" +
                std::to_string(desc.connectionCondition) + "; ";
    }
    for (UInt32 m = 0; m < pl.GetMarkCount(); ++m) {
        PlayListMarkDesc mark{};
        EXPECT_EQ(pl.GetPlayListMark(m, &mark), 0u);
        text += "mark " + std::to_string(mark.playItem) + "@" + std::to_string(mark.timeStamp) + "; ";
    }
    return text;
}

// Each test gets a card, a backup manager on flash and a running capture of standard output. The
// API object is not made here: a test calls Load() first, and calls it again after Unload() to
// read the card afresh.
class HdavcEditCard : public dfstest::CardTest {
protected:
    void SetUp() override {
        StartCard("hdavc-edit", 32, 64);
        dfs = MountedClient();
        // The list outlives a single test, as TearDown does not remove it, so only the first test
        // in the process adds it.
        if (!InsList::HasInstanceList(hdavc::kInsListKind)) InsList::AddInstanceList(hdavc::kInsListKind);
        m_backup.Start({{16, 3}}, {{4, 3}});
        // Googletest allows one stdout capture at a time. Whoever wants a command's output alone
        // must first end this capture and start another afterwards, or TearDown would find none to
        // end.
        testing::internal::CaptureStdout();
    }
    void TearDown() override {
        // The API object goes first, while the card and the backup manager it works on still exist
        // and the capture still takes whatever it prints.
        api.reset();
        m_output += testing::internal::GetCapturedStdout();
        m_backup.Stop();
        CardTest::TearDown();
    }
    // The medium loaded as a 50 Hz camera with 1440-wide virtual playlists does.
    void Load() {
        // The new object is constructed before the old one is destroyed. After this, each pointer
        // obtained through the old one, such as a playlist, a database or the tools, is dead and
        // has to be fetched again.
        api.reset(new hdAvcIfo_If(nullptr, 2));
        // The TV system and the resolution belong to the new object, so they are set at every
        // load, and before the medium is read. The ASSERTs leave only this helper; a caller that
        // must stop as well wraps the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(api->SetTvSystemOfDevice(1), 0u);
        ASSERT_EQ(api->SetVirtualVideoResolution(1), 0u);
        ASSERT_EQ(api->Load(dfs, 1, 2), 0u);
        // The callback gets the address of a fixture member. Assigning a new value to `progress`
        // keeps that address valid, so a test can reset it without registering again.
        ASSERT_EQ(api->SetCallback(hdavc_edit_progress, reinterpret_cast<unsigned long>(&progress), nullptr), 0u);
    }
    // Looked up at each call instead of stored, because Load() replaces the object behind it.
    hdAvcIfo* Front() { return api->GetSequence()->GetLib()->GetHdAvcIfo(); }
    // `count` recordings of `seconds` each (entry points a second apart), written out.
    void Record(UInt32 count, UInt32 seconds = 3) {
        hdAvcIfo_DB& db = *Front()->GetDB();
        ASSERT_EQ(Front()->GetTools()->CreateBdmvDirs(), 0u);
        for (UInt32 k = 0; k < count; ++k) {
            std::vector<avchd::EntryPoint> points;
            // There is one point more than there are seconds, so the last closes the recording.
            // With 3 seconds the times are 900000, 990000, 1080000 and 1170000 at 90 kHz and the
            // second values 0, 100, 200 and 300; with 6 seconds the step is 50, with 10 it is 30.
            // `seconds` must be at least 1 because of the division. The start, 900000 at 90 kHz,
            // is 450000 in the 45 kHz times of play items.
            for (UInt32 e = 0; e <= seconds; ++e) points.push_back({900000 + e * 90000ULL, e * (300 / seconds), 0x800});
            char clip[6] = {};
            // Starts as an empty string and not as null, so it can be streamed into the failure
            // message whatever the recorder did with it.
            const char* what = "";
            UInt32 rc = avchd::RecordClip(
                db, 2, points,
                avchd::FillerStream(400),
                false, clip, &what);
            ASSERT_EQ(rc, 0u) << what;
        }
        ASSERT_EQ(api->ChkAndUpdateFlash(), 0u);
    }
    // One line of the "HDAVC" console, with what it printed.
    std::string Console(const std::string& line) {
        std::vector<std::string> words;
        for (size_t at = 0; at < line.size();) {
            size_t end = line.find(' ', at);
            if (end == std::string::npos) end = line.size();
            // Two spaces in a row, or one at the start, give an empty stretch, which is skipped;
            // the command never sees an empty word.
            if (end > at) words.push_back(line.substr(at, end - at));
            at = end + 1;
        }
        std::vector<char*> argv;
        // The pointers lead into `words`, so they are taken only when that vector is complete:
        // another push_back could move the strings and leave them dangling.
        for (std::string& w : words) argv.push_back(w.data());
        // What was printed before the command goes to `m_output`, so the returned text holds this
        // command's output alone. The last step opens the general capture again for the next
        // caller.
        m_output += testing::internal::GetCapturedStdout();
        testing::internal::CaptureStdout();
        hdAvcIfo_Mcmd::ExecCmdHdAvc(static_cast<long>(argv.size()), argv.data());
        std::string out = testing::internal::GetCapturedStdout();
        testing::internal::CaptureStdout();
        return out;
    }
    UInt32 Chapters(UInt32 category, UInt32 group) {
        UInt32 count = 0;
        // A failed call counts as a test failure and yields 0, since a helper with a return value
        // cannot stop the test.
        EXPECT_EQ(api->GetChapterCnt(category, group, &count), 0u);
        return count;
    }
    // The virtual title's playlist as the medium holds it, in slot 1.
    hdAvcIfo_Mpls* VirtualPlayList() {
        // The path goes from the maker key to the title number, from there to the playlist's name
        // in the index, and then to the file, which is loaded into slot 1. Slot 0 keeps the real
        // playlist. A later call loads the same slot again, so take the pointer anew after an
        // edit.
        hdAvcIfo_DB& db = *Front()->GetDB();
        const UInt16 title = Front()->GetTools()->GetTitleNoByMakerKey(1);
        // 0xffff is the answer for "no such title". The null returned here looks the same to the
        // caller as a failed index lookup or load, so tests that need the playlist assert that it
        // is not null.
        if (title == 0xffff) return nullptr;
        char name[6] = {};
        UInt8 type = 0;
        if (db.GetIndex()->GetExtData()->GetTable()->GetTitleEntry(title, name, &type) != 0) return nullptr;
        if (Front()->GetTools()->LoadPlayList(1, name) != 0) return nullptr;
        return db.GetPlayList(1);
    }
    // A recording of 6 s with chapters at 2 s and 4 s, written out; the real playlist's name.
    void RecordThreeChapters(char* name) {
        Load();
        Record(1, 6);
        hdAvcIfo_DB& db = *Front()->GetDB();
        hdAvcIfo_DBTools& tools = *Front()->GetTools();
        ASSERT_EQ(db.BindPlayListClips(0), 0u);
        UInt32 in = 0, out = 0;
        ASSERT_EQ(db.GetPlayList(0)->GetPlayItemTimes(0, &in, &out), 0u);
        // Marks are in the item's 45 kHz time, so 2 s is 90000 and 4 s is 180000 after the start:
        // with a start at 450000 they lie at 540000 and 630000. Together with the mark the
        // recording made, they bound three chapters of 2 s each.
        ASSERT_EQ(tools.AddMark(0, 0, in + 2 * 45000), 0u);
        ASSERT_EQ(tools.AddMark(0, 0, in + 4 * 45000), 0u);
        // The marks must be on the card and not just in memory: the replay tests drop the memory
        // and read this playlist back as the state before the deletion.
        ASSERT_EQ(tools.FlushDB(), 0u);
        // Copies five characters and no terminator. The caller passes a zeroed array of six.
        std::memcpy(name, db.GetPlayList(0)->GetName(), 5);
    }
    // Room for a full entry id list at eight bytes an entry. The caller owns it and keeps it alive
    // for the length of the command.
    std::vector<UInt8> Work() { return std::vector<UInt8>(8 * hdAvcIfo_CommonSequence::kEntryListCapacity); }

    // Belongs to the card that is mounted now; a test that starts another card has to fetch it
    // again before it loads.
    dfs_If* dfs = nullptr;
    backuptest::ManagerOnFlash m_backup;
    std::unique_ptr<hdAvcIfo_If> api;
    HdavcEditProgress progress;
    // A sink for output that had to be taken out of a capture to make room for another. The
    // assertions look at the strings of the single captures, not at this.
    std::string m_output;
};

}  // namespace

TEST_F(HdavcEditCard, CopiesIntoTheVirtualTitleReportEachChapterAndAreWrittenAtTheEnd) {
    Load();
    Record(5);
    ASSERT_EQ(Chapters(0, kAll), 5u);
    EXPECT_EQ(VirtualPlayList(), nullptr) << "no virtual title yet";
    std::vector<UInt8> work = Work();
    // The fields are entry type, group and content. The source is the whole original set; the
    // destination is virtual title 1, from chapter 1.
    const EditEntryId all{0, kAll, kAll}, destination{1, 1, 1};
    ASSERT_EQ(api->CopyChapter(&all, &destination, 1, work.data(), static_cast<UInt32>(work.size())), 0u);
    // One event per chapter, sent when it is done, so the counts run from 1 and the last equals
    // the number of chapters. 0x3001 stands for a copy here; the move and protection test sees
    // 0x3002 and 0x3003.
    EXPECT_EQ(progress.events, (std::vector<UInt32>{0x3001, 0x3001, 0x3001, 0x3001, 0x3001}));
    EXPECT_EQ(progress.executed, (std::vector<UInt32>{1, 2, 3, 4, 5}));
    // The work buffer is the test's own and may go away once the call returns, so the sequence
    // must not hold on to an entry list.
    EXPECT_EQ(static_cast<hdAvcIfo_CommonSequence*>(api->GetSequence())->GetEntryIdList(), nullptr);
    // Read back from the card by a second load.
    ASSERT_EQ(api->Unload(0), 0u);
    Load();
    EXPECT_EQ(Chapters(1, 1), 5u);
    UInt32 titles = 0;
    EXPECT_EQ(api->GetTitleCnt(&titles, 1), 0u);
    EXPECT_EQ(titles, 1u);
    hdAvcIfo_Mpls* pl = VirtualPlayList();
    ASSERT_NE(pl, nullptr);
    ASSERT_EQ(pl->GetPlayItemCount(), 5u);
    EXPECT_EQ(pl->GetMarks()->GetEntryMarkCount(), 5u);
    for (UInt32 i = 0; i < 5; ++i) {
        PlayItemDesc item{};
        ASSERT_EQ(pl->GetPlayItemGI(i, &item), 0u);
        // Clips are numbered in the order they were recorded, from 00000, so item i of an
        // unshuffled copy names clip i. The buffer holds five digits and the terminator.
        char expected[6] = {};
        std::snprintf(expected, sizeof expected, "%05u", i);
        EXPECT_EQ(std::string(item.clipName, 5), expected) << "the chapters keep their order";
        EXPECT_EQ(item.outTime - item.inTime, 3u * 45000) << "each chapter whole";
        EXPECT_EQ(pl->GetNumOfStreams(i), 2) << "with its video and audio streams";
    }
    UInt64 duration = 0;
    const EditEntryId virtualTitle{1, 1, kAll};
    EXPECT_EQ(api->GetContentDuration(&virtualTitle, &duration), 0u);
    // Durations come at 90 kHz, item times at 45 kHz: the five items of 135000 ticks checked above
    // make 675000 there and 1350000 here, both 15 seconds.
    EXPECT_EQ(duration, 5u * 3 * 90000);
}

TEST_F(HdavcEditCard, ACancelAfterTwoOfFiveCopiesStillWritesTheTwo) {
    Load();
    Record(5);
    // Armed only after the recordings are made, so the copy is the command that meets the cancel.
    progress.api = api.get();
    progress.cancelAt = 2;
    std::vector<UInt8> work = Work();
    const EditEntryId all{0, kAll, kAll}, destination{1, 1, 1};
    // The general capture is closed before the debug output is switched on, and the switch is
    // restored before the capture resumes. `out` therefore holds just the output of the cancelled
    // copy.
    m_output += testing::internal::GetCapturedStdout();
    hdavctest::MonSwitch dbg(hdAvcIfo_Mon::Dbg(), true);
    testing::internal::CaptureStdout();
    // The return code tells of the cancel even though two chapters were copied and kept. A caller
    // cannot take it to mean that the medium is unchanged.
    EXPECT_EQ(api->CopyChapter(&all, &destination, 1, work.data(), static_cast<UInt32>(work.size())),
              hdavc::kCancelled);
    std::string out = testing::internal::GetCapturedStdout();
    dbg.Restore();
    testing::internal::CaptureStdout();
    EXPECT_EQ(progress.events, (std::vector<UInt32>{0x3001, 0x3001}));
    EXPECT_NE(out.find("[IFO]CANCELED"), std::string::npos) << out;
    EXPECT_EQ(out.find("HD-AVC COMMAND ERROR"), std::string::npos) << "a cancel is no error to banner";
    ASSERT_EQ(api->Unload(0), 0u);
    Load();
    EXPECT_EQ(Chapters(1, 1), 2u) << "the End step wrote what was copied";
    // Drops the pointer to the API object that Load() has just replaced and disarms the cancel.
    // Otherwise the next copy would be stopped again at its second report.
    progress = HdavcEditProgress{};
    EXPECT_EQ(api->CopyChapter(&all, &destination, 1, work.data(), static_cast<UInt32>(work.size())), 0u)
        << "the End step cleared the flag";
    // The two chapters of the cancelled copy plus five new ones: a copy inserts into the virtual
    // title and does not replace what is there.
    EXPECT_EQ(Chapters(1, 1), 7u);
}

TEST_F(HdavcEditCard, ProtectedChaptersStayAndMovesReorderTheVirtualTitle) {
    Load();
    Record(3);
    std::vector<UInt8> work = Work();
    const UInt32 size = static_cast<UInt32>(work.size());
    const EditEntryId all{0, kAll, kAll}, destination{1, 1, 1};
    ASSERT_EQ(api->CopyChapter(&all, &destination, 1, work.data(), size), 0u);
    // Entry ids name positions, not recordings. `second` is clip 00001 now; after the move below
    // the same id names clip 00000.
    const EditEntryId second{1, 1, 2};
    progress = HdavcEditProgress{};
    ASSERT_EQ(api->ProtectChapter(&second, 1, work.data(), size, 1), 0u);
    EXPECT_EQ(progress.events, (std::vector<UInt32>{0x3003}));
    hdAvcIfo_Mpls* pl = VirtualPlayList();
    ASSERT_NE(pl, nullptr);
    bool isProtected = false;
    // Entry marks and link points share one mark list, so a chapter's number is not its mark's
    // index. GetEntryMarkIndex translates it, counting chapters from 0 where entry ids count from
    // 1.
    ASSERT_EQ(pl->GetExtData()->GetMarkExt()->GetWriteProtectFlag(pl->GetEntryMarkIndex(1), &isProtected), 0u);
    EXPECT_TRUE(isProtected);
    // A protected chapter does not move; the third goes to the front.
    const EditEntryId first{1, 1, 1}, third{1, 1, 3};
    EXPECT_EQ(api->MoveChapter(&second, &first, 1, work.data(), size), 0xa0620003u);
    progress = HdavcEditProgress{};
    ASSERT_EQ(api->MoveChapter(&third, &first, 1, work.data(), size), 0u);
    EXPECT_EQ(progress.events, (std::vector<UInt32>{0x3002}));
    ASSERT_EQ(api->Unload(0), 0u);
    Load();
    // Fetched again because Load() replaced the database the earlier pointer led into.
    pl = VirtualPlayList();
    ASSERT_NE(pl, nullptr);
    ASSERT_EQ(pl->GetPlayItemCount(), 3u);
    // Chapters 1, 2, 3 were clips 00000, 00001, 00002. Taking the third to the front gives 00002,
    // 00000, 00001, so the protected clip 00001 is now last and its flag is looked up at chapter
    // index 2 instead of 1.
    const char* order[3] = {"00002", "00000", "00001"};
    for (UInt32 i = 0; i < 3; ++i) {
        PlayItemDesc item{};
        ASSERT_EQ(pl->GetPlayItemGI(i, &item), 0u);
        EXPECT_EQ(std::string(item.clipName, 5), order[i]) << i;
    }
    ASSERT_EQ(pl->GetExtData()->GetMarkExt()->GetWriteProtectFlag(pl->GetEntryMarkIndex(2), &isProtected), 0u);
    EXPECT_TRUE(isProtected) << "the protection moved with its chapter";
    // A move onto its own place changes nothing.
    EXPECT_EQ(api->MoveChapter(&first, &first, 1, work.data(), size), 0u);
}

TEST_F(HdavcEditCard, DividingAndCombiningChangeTheChapterCount) {
    Load();
    Record(2);
    ASSERT_EQ(Chapters(0, kAll), 2u);
    // One second into the first clip's item (45 kHz).
    hdAvcIfo_EntryResumeInfo divide{};
    divide.entry = {0, kAll, 1};
    divide.resume.playListId = 0;
    divide.resume.playItemId = 0;
    // The recording starts at 900000 at 90 kHz, which is 450000 here. The sum, 495000, lies well
    // inside the 3-second item that ends at 585000.
    divide.resume.ptsEpStart = 450000 + 45000;
    EditEntryId created{};
    ASSERT_EQ(api->DivideChapter(&divide, &created), 0u);
    // The new chapter is the later part, so it takes number 2 and the former chapter 2 becomes 3.
    EXPECT_EQ(created.contentId, 2u);
    EXPECT_EQ(Chapters(0, kAll), 3u);
    const EditEntryId none{0, kAll, kAll};
    m_output += testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    EXPECT_EQ(api->CombineChapter(&none), hdavc::kBadArgument);
    std::string out = testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    EXPECT_EQ(out.find("Start CombineChapterCmd"), std::string::npos) << "refused before the front end";
    // 0xffff in the group names the original title set for this call, where the counts use `kAll`.
    // Combining takes away one chapter, from 3 back to 2.
    const EditEntryId secondChapter{0, 0xffff, 2};
    ASSERT_EQ(api->CombineChapter(&secondChapter), 0u) << "the original title set's group";
    EXPECT_EQ(Chapters(0, kAll), 2u);
    ASSERT_EQ(api->Unload(0), 0u);
    Load();
    EXPECT_EQ(Chapters(0, kAll), 2u) << "written out";
}

// The console's division: at the playlist, play item and time (45 kHz) of its words, or
// where the playback's attributes put it.
TEST_F(HdavcEditCard, TheConsoleDividesAtItsWordsOrWhereThePlaybackIs) {
    Load();
    Record(2);
    // The front end's start lines show what the console handed over.
    hdavctest::MonSwitch startLines(hdAvcIfo_Mon::Msg(), true);
    EXPECT_NE(Console("HDAVC LDEBUG DIVIDE").find("DIVIDE: Few argument(s)."), std::string::npos);
    // A division needs three words: playlist, play item and time. Two are refused as one or none
    // would be, and the count below shows that nothing was divided.
    EXPECT_NE(Console("HDAVC LDEBUG DIVIDE 0 1").find("DIVIDE: Few argument(s)."), std::string::npos);
    EXPECT_EQ(Chapters(0, kAll), 2u);
    // The console reads the time as hexadecimal: 78D98 is 495000, the same 450000 + 45000 as in
    // the API's division test.
    std::string divided = Console("HDAVC LDEBUG DIVIDE 0 0 78D98");
    EXPECT_NE(divided.find("   + ptsEPStart : 00078D98\r\n"), std::string::npos) << divided;
    EXPECT_EQ(Chapters(0, kAll), 3u) << "one second into the first clip";
    // The playback at the start of chapter 3: its item is not known yet, so the front end
    // refuses the division there.
    Console("HDAVC LDEBUG SETPBATTR 3");
    std::string resumed = Console("HDAVC LDEBUG DIVIDE rsm");
    // The 65535 values are 0xffff in decimal: no particular title, and for the play item, none
    // known.
    EXPECT_NE(resumed.find("   + titleNo    : 65535\r\n   + chapterNo  : 3\r\n"), std::string::npos) << resumed;
    EXPECT_NE(resumed.find("   + playitemID : 65535\r\n"), std::string::npos) << resumed;
    EXPECT_EQ(Chapters(0, kAll), 3u);
}

TEST_F(HdavcEditCard, TheNextEntryIdWalksTheRecordedChapters) {
    Load();
    Record(5);
    // The sevens are no valid result, so an output that was not written can be told from one that
    // was.
    EditEntryId next{7, 7, 7};
    const EditEntryId last{0, kAll, 5}, firstChapter{0, kAll, 1}, zero{0, kAll, 0}, beyond{0, kAll, 6};
    // The second argument is the direction: 1 forward, 0 back. An entry at the edge is valid but
    // has no neighbour and gets this code; an id outside 1 to 5, such as 0 or 6, is a bad argument
    // instead.
    EXPECT_EQ(api->GetNextEntryId(&last, 1, &next), 0xa0f20025u);
    EXPECT_EQ(next.entryType, 7u) << "left untouched";
    EXPECT_EQ(api->GetNextEntryId(&firstChapter, 0, &next), 0xa0f20025u);
    EXPECT_EQ(api->GetNextEntryId(&zero, 1, &next), hdavc::kBadArgument);
    EXPECT_EQ(api->GetNextEntryId(&beyond, 0, &next), hdavc::kBadArgument);
    const EditEntryId highlight{2, 1, 1}, otherGroup{1, 2, 1};
    EXPECT_EQ(api->GetNextEntryId(&highlight, 1, &next), hdavc::kBadArgument);
    EXPECT_EQ(api->GetNextEntryId(&otherGroup, 1, &next), hdavc::kBadArgument);
    const EditEntryId second{0, kAll, 2};
    ASSERT_EQ(api->GetNextEntryId(&second, 1, &next), 0u);
    EXPECT_EQ(next.contentId, 3u);
    // The group comes back as it was asked for and is not resolved to a title number, so the
    // result can be passed straight in again to walk on.
    EXPECT_EQ(next.groupId, kAll);
    ASSERT_EQ(api->GetNextEntryId(&second, 0, &next), 0u);
    EXPECT_EQ(next.contentId, 1u);
    // Playback given an end entry stops there, though a next chapter exists.
    const EditEntryId end{0, kAll, 3};
    ASSERT_EQ(api->SetPBAttribute(1, 0, 0, 0, &firstChapter, 0, 1, &end, -1), 0u);
    // Cleared so that the 4 found below can only come from this call and not from an earlier step
    // of the walk.
    next = EditEntryId{};
    EXPECT_EQ(api->GetNextEntryId(&end, 1, &next), 0xa0f20025u);
    // The code is the same as at the last chapter, but there the output stayed untouched and here
    // it is filled. A caller has to go by the return code, not by whether `next` changed.
    EXPECT_EQ(next.contentId, 4u) << "the neighbour was written all the same";
    UInt64 duration = 0;
    EXPECT_EQ(api->GetContentDuration(&second, &duration), 0u);
    EXPECT_EQ(duration, 3u * 90000);
    const EditEntryId allOriginal{0, kAll, kAll};
    EXPECT_EQ(api->GetContentDuration(&allOriginal, &duration), 0u);
    EXPECT_EQ(duration, 5u * 3 * 90000);
}

// A chapter's record date is its mark's: the day and time it was recorded, the time
// difference in minutes; a recording that did not follow the one before it seamlessly says
// so; a chapter beyond the title or a missing output is refused.
TEST_F(HdavcEditCard, EachChapterTellsItsRecordDateAndWhetherItFollowsSeamlessly) {
    Load();
    Record(2);
    hdAvcIfo_Util::TimeZoneForm zone{};
    hdAvcIfo_Util::DateValues now{};
    hdAvcIfo_Util::GetCurrentDateTime(&zone, &now);
    hdAvcIfo_Lib& lib = *api->GetSequence()->GetLib();
    for (UInt32 chapter : {1u, 2u}) {
        // A start value that no time zone gives, so a call that succeeded without writing the
        // difference would fail the comparison below.
        Int16 difference = 0x7fff;
        UInt8 date[7] = {};
        ASSERT_EQ(lib.GetChapterRecDateTime(0, 0xffff, chapter, &difference, date), 0u) << chapter;
        // The year takes two bytes, the high one first: 2024, for example, would be 0x07 and 0xE8.
        // Month, day, hour and minute follow in a byte each.
        EXPECT_EQ(UInt32(date[0] << 8 | date[1]), now.year) << chapter;
        EXPECT_EQ(date[2], now.month) << chapter;
        EXPECT_EQ(date[3], now.day) << chapter;
        // Hour and minute are only held to their ranges, because the clock moves on between the
        // recording and the reading of `now`.
        EXPECT_LE(date[4], 23u);
        EXPECT_LE(date[5], 59u);
        // The zone holds its size and its sign apart: 5 hours with the half hour set make 330
        // minutes, and -330 when `negative` is set. An unknown zone counts as no difference.
        const Int32 minutes = zone.hours == hdAvcIfo_Util::kUnknownHours ? 0 : zone.hours * 60 + zone.halfHour * 30;
        EXPECT_EQ(difference, zone.negative != 0 ? -minutes : minutes) << chapter;
        UInt32 seamless = 7;
        ASSERT_EQ(lib.GetChapterSeamlessInfo(0, 0xffff, chapter, &seamless), 0u) << chapter;
        EXPECT_EQ(seamless, 0u) << "each recording began afresh";
    }
    // The same chapter through its title.
    Int16 difference = 0;
    UInt8 date[7] = {};
    // Title 1 in place of 0xffff reaches the same chapter, as the one original title holds both
    // recordings.
    ASSERT_EQ(lib.GetChapterRecDateTime(0, 1, 2, &difference, date), 0u);
    EXPECT_EQ(UInt32(date[0] << 8 | date[1]), now.year);
    EXPECT_NE(lib.GetChapterRecDateTime(0, 0xffff, 3, &difference, date), 0u) << "no third chapter";
    EXPECT_NE(lib.GetChapterRecDateTime(0, 0xffff, 0, &difference, date), 0u) << "chapters count from 1";
    // A missing output has its own code, whereas a chapter that does not exist just has to fail
    // with some code.
    EXPECT_EQ(lib.GetChapterRecDateTime(0, 0xffff, 1, nullptr, date), hdavc::kBadArgument);
    UInt32 seamless = 0;
    EXPECT_NE(lib.GetChapterSeamlessInfo(0, 0xffff, 3, &seamless), 0u);
    EXPECT_EQ(lib.GetChapterSeamlessInfo(0, 0xffff, 1, nullptr), hdavc::kBadArgument);
}

TEST_F(HdavcEditCard, TheEnableTableFollowsTheMediumAndItsReservations) {
    Load();
    ASSERT_EQ(Front()->GetTools()->CreateBdmvDirs(), 0u);
    // One word for each group of operations; zero means enabled. The bits give the reasons: 1 not
    // supported, 2 no content, 4 content full, 8 TV system. Several can be set at once, so the
    // checks mask single bits instead of comparing whole words.
    UInt32 table[17] = {};
    // A fresh medium: nothing to edit, photo movies and combining never.
    ASSERT_EQ(api->GetEnableFuncTbl(table), 0u);
    EXPECT_EQ(table[0], 0u) << "a movie can be recorded";
    for (UInt32 word : {3u, 5u, 7u, 9u, 11u}) EXPECT_NE(table[word] & 2u, 0u) << "noContent in API word " << word;
    for (UInt32 word : {2u, 9u, 10u}) EXPECT_NE(table[word] & 1u, 0u) << "notSupported in API word " << word;
    Record(1);
    ASSERT_EQ(api->GetEnableFuncTbl(table), 0u);
    EXPECT_EQ(table[3] & 2u, 0u) << "a chapter to delete";
    // 998 playlists with both own titles present leave MovieRec free; 999 take it.
    hdAvcIfo_IndexExtData& ext = *Front()->GetDB()->GetIndex()->GetExtData();
    const EditEntryId all{0, kAll, kAll}, destination{1, 1, 1};
    std::vector<UInt8> work = Work();
    ASSERT_EQ(api->CopyChapter(&all, &destination, 1, work.data(), static_cast<UInt32>(work.size())), 0u);
    // The virtual title has to exist before the counting starts; the limits below are worked out
    // with it among the titles in the table.
    ASSERT_NE(Front()->GetTools()->GetTitleNoByMakerKey(1), 0xffff);
    // Fills the table up to a total, counting what is there already, so calls can follow each
    // other: after 997, a call with 998 adds one title. The names come from the running index and
    // do not repeat among the added titles.
    auto addTitles = [&ext](UInt32 upTo) {
        for (UInt32 n = ext.GetTable()->TitleCount(); n < upTo; ++n) {
            TitleRecord record{};
            char name[6] = {};
            std::snprintf(name, sizeof name, "%05u", 1000 + n);
            std::memcpy(record.name, name, sizeof record.name);
            record.type = 1;
            UInt32 at = 0;
            ASSERT_EQ(ext.AddTitlePlayList(&at, &record), 0u);
        }
    };
    // Without a highlight title one more counts: 997 tables of playlists make 998.
    addTitles(997);
    ASSERT_EQ(api->GetEnableFuncTbl(table), 0u);
    EXPECT_EQ(table[0] & 4u, 0u) << "998: MovieRec free";
    addTitles(998);
    ASSERT_EQ(api->GetEnableFuncTbl(table), 0u);
    EXPECT_NE(table[0] & 4u, 0u) << "999: MovieRec full";
    EXPECT_EQ(table[5] & 4u, 0u) << "999: editCopy not yet";
    addTitles(999);
    ASSERT_EQ(api->GetEnableFuncTbl(table), 0u);
    EXPECT_NE(table[5] & 4u, 0u) << "1000: editCopy full";
    // Reserved photo movies count a playlist per 255.
    for (UInt32 n = ext.GetTable()->TitleCount(); n > 996; --n) ASSERT_EQ(ext.RemoveTitlePlayList(n - 1), 0u);
    const struct {
        UInt32 amount;
        bool full;
    } reservations[] = {{0, false}, {1, false}, {255, false}, {256, true}};
    for (const auto& r : reservations) {
        // A reservation replaces the one before it. If they added up, 1 followed by 255 would
        // already make 256 and fill the table one round early.
        ASSERT_EQ(api->ReservePhotoMovieResource(r.amount), 0u);
        ASSERT_EQ(api->GetEnableFuncTbl(table), 0u);
        EXPECT_EQ((table[0] & 4u) != 0, r.full) << r.amount;
    }
    // Taken back so that the reserved playlists play no part in the checks that follow.
    ASSERT_EQ(api->ReservePhotoMovieResource(0), 0u);
    // Contents of the other TV system: every word, playback included.
    UInt8 is60 = 0, is50 = 0, third = 0;
    // The flags are read first because they are written as a set: only the 60 Hz flag changes and
    // the other two go back as they were.
    ASSERT_EQ(ext.GetUIAppInfo()->GetFlags(&is60, &is50, &third), 0u);
    ASSERT_EQ(ext.GetUIAppInfo()->SetFlags(1, is50, third), 0u);
    ASSERT_EQ(api->GetEnableFuncTbl(table), 0u);
    for (UInt32 word = 0; word < 17; ++word) EXPECT_NE(table[word] & 8u, 0u) << word;
    UInt32 mask = 0;
    EXPECT_EQ(Front()->GetEnableFuncMaskCmd(&mask), 0u);
    UInt32 disable = 9;
    EXPECT_EQ(api->GetBuildDisableInfo(&disable), 0u);
    EXPECT_EQ(disable & 1u, 1u) << "the TV system stops a build too";
}

// The console's status and edit words on a loaded medium: times, counts, the enable tables
// with their factor bits, and chapter edits and the medium's name through the front end.
TEST_F(HdavcEditCard, TheConsoleReportsAndEditsTheLoadedMedium) {
    Load();
    // Ten seconds are 900000 at 90 kHz, or 0xDBBA0. The same length shows up below in decimal, in
    // hexadecimal and as the copy's result duration.
    Record(1, 10);
    std::string total = Console("HDAVC GETTOTALTIME");
    EXPECT_NE(total.find("  Total PB Time  : 10sec (900000@90kHz)\r\n"), std::string::npos) << total;
    // At 25 frames a second a frame lasts 90000 / 25 = 3600 ticks.
    EXPECT_NE(total.find("  Frame Duration : 3600\r\n  Frame Rate     : 25\r\n"), std::string::npos) << total;
    EXPECT_NE(total.find("Real 1920x1080    : 0x0000000000000000\r\nReal 1440x1080    : 0x00000000000DBBA0\r\n"),
              std::string::npos)
        << total;
    EXPECT_NE(Console("HDAVC GETTITLETIME R 1").find("  Title PB Time  : 900000@90kHz"), std::string::npos);
    EXPECT_NE(Console("HDAVC GETTITLETIME X").find("GETTITLETIME [CAT(R/V/H)] [TTL]"), std::string::npos);
    std::string counts = Console("HDAVC GETCHPCNT");
    EXPECT_NE(counts.find("Real Total        : 1\r\n"), std::string::npos) << counts;
    EXPECT_NE(counts.find("Highlight Total      : 0\r\n"), std::string::npos) << counts;
    EXPECT_NE(counts.find("****** Chapter [Real Title] ******\r\nTitle Set         : 1\r\nTitle[0001]       : 1\r\n"),
              std::string::npos)
        << counts;

    std::string status = Console("HDAVC GETSTATUS");
    EXPECT_NE(status.find("****** Media Status ******\r\nMedia Protected   : Off\r\nMenu Exist        : Not Exist\r\n"
                          "DB Structure      : Exist\r\n"),
              std::string::npos)
        << status;
    EXPECT_NE(status.find("Finalize Step     : NONE\r\nFinalize Cancel   : --------\r\n"), std::string::npos) << status;
    EXPECT_NE(status.find("Backup Failed     : OK\r\n"), std::string::npos) << status;
    EXPECT_NE(status.find("****** IFO Sequencer Status ******"), std::string::npos) << status;

    // The factor words: bit n - 1 is factor n, in groups of four.
    UInt32 table[17] = {};
    // Read directly from the front end, with no edit between this and the console's own reading,
    // so the printed words can be compared with these values instead of with fixed numbers.
    ASSERT_EQ(Front()->GetEnableFuncTblCmd(table), 0u);
    std::string enable = Console("HDAVC GETENAFUNC");
    EXPECT_NE(enable.find("Movie Rec                  : Enable\r\n"), std::string::npos) << enable;
    EXPECT_NE(enable.find("Edit Combine Highlight Title : "), std::string::npos) << enable;
    // Rebuilds a console row from a word: 18 bits with the lowest first and a space after each
    // four, then the usual hexadecimal and the verdict. In C++ the shift binds tighter than `&`,
    // so each step tests a single bit.
    auto bits = [](UInt32 word) {
        std::string text;
        for (UInt32 bit = 0; bit < 18; ++bit) {
            if (bit != 0 && bit % 4 == 0) text += ' ';
            text += (word >> bit & 1) != 0 ? '1' : '0';
        }
        char hex[16];
        std::snprintf(hex, sizeof hex, "%08X", word);
        return text + " : " + hex + " : " + (word != 0 ? "Disable" : "Enable");
    };
    // Checks the helper itself before it serves as the expectation: 5 has bits 0 and 2 set, which
    // reads 1010 with the lowest bit first.
    EXPECT_EQ(bits(5), "1010 0000 0000 0000 00 : 00000005 : Disable");
    EXPECT_NE(enable.find("MovieRec                : " + bits(table[0]) + "\r\n"), std::string::npos) << enable;
    EXPECT_NE(enable.find("photoMovieRec           : " + bits(table[1]) + "\r\n"), std::string::npos) << enable;
    EXPECT_NE(enable.find("moviePlay               : " + bits(table[16]) + "\r\n"), std::string::npos) << enable;
    EXPECT_NE(enable.find(std::string(77, '-') + "\r\n1.notSupported/2.noContent/3.contentFull/4.tvSystem\r\n"),
              std::string::npos);
    EXPECT_NE(enable.find("****** Build Disable Info ******\r\nValue("), std::string::npos) << enable;

    // The medium's name: the defaults, then as given.
    Console("HDAVC LDEBUG SETMEDIANAME");
    char name[257] = {};
    UInt8 code = 0;
    ASSERT_EQ(api->GetMediaName(&code, name), 0u);
    // The command without words sets both a character code and a name of its own; given words, as
    // below, it takes both from them.
    EXPECT_EQ(code, 145u);
    EXPECT_STREQ(name, "MONITOR TEST");
    Console("HDAVC LDEBUG SETMEDIANAME 1 HOLIDAY");
    EXPECT_NE(Console("HDAVC LDEBUG GETMEDIANAME").find("MediaName : (01)[HOLIDAY]\r\n"), std::string::npos);

    // A copy into the virtual title and its protection, step by step as the API runs them.
    EXPECT_NE(Console("HDAVC LDEBUG BGNCOPY R X").find("ILLEGAL PARAMETER"), std::string::npos);
    EXPECT_NE(Console("HDAVC LDEBUG EXECOPY 1 1 1").find("EXECOPY: Few argument(s)."), std::string::npos);
    // Begin fixes the categories, source first and then destination; Exec works on one chapter and
    // may be repeated; End closes the command. The result is checked only after End, the step that
    // writes.
    Console("HDAVC LDEBUG BGNCOPY R V");
    // Four words: source title and chapter, then destination title and chapter. FFFF is the group
    // of the original title set, and with three words, as above, the command does not run.
    std::string copied = Console("HDAVC LDEBUG EXECOPY FFFF 1 1 1");
    EXPECT_NE(copied.find(" result duration : 0x000DBBA0 /adjust offset : 0@90kHz"), std::string::npos) << copied;
    Console("HDAVC LDEBUG ENDCOPY");
    EXPECT_EQ(Chapters(1, 1), 1u) << "the chapter is in the virtual title";
    EXPECT_NE(Console("HDAVC LDEBUG BGNPROTECT H").find("ILLEGAL PARAMETER"), std::string::npos);
    Console("HDAVC LDEBUG BGNPROTECT V");
    Console("HDAVC LDEBUG EXEPROTECT 1 1 ON");
    Console("HDAVC LDEBUG ENDPROTECT");
    hdAvcIfo_Mpls* pl = VirtualPlayList();
    ASSERT_NE(pl, nullptr);
    bool isProtected = false;
    ASSERT_EQ(pl->GetExtData()->GetMarkExt()->GetWriteProtectFlag(pl->GetEntryMarkIndex(0), &isProtected), 0u);
    EXPECT_TRUE(isProtected) << "the chapter's mark is protected";
    // The flag is taken off again before the deletion, since a protected chapter can refuse an
    // edit, as the move test shows.
    Console("HDAVC LDEBUG BGNPROTECT V");
    Console("HDAVC LDEBUG EXEPROTECT 1 1 OFF");
    Console("HDAVC LDEBUG ENDPROTECT");
    // A deletion of the virtual chapter leaves the recording.
    Console("HDAVC LDEBUG BGNDELETE V");
    Console("HDAVC LDEBUG EXEDELETE 1 1 1");
    Console("HDAVC LDEBUG ENDDELETE");
    EXPECT_EQ(Chapters(0, kAll), 1u);
}

// The LDEBUG rows on the database files: slot numbers checked against the set, play items
// with their three stream entries, marks turned into link points, protection flags.
TEST_F(HdavcEditCard, TheConsoleEditsPlaylistZeroAndChecksItsSlotNumbers) {
    Load();
    Record(1);
    // Refers to the playlist in slot 0, and the console commands edit that same object, so their
    // effects show here without a reload.
    hdAvcIfo_Mpls& pl = *Front()->GetDB()->GetPlayList(0);
    EXPECT_NE(Console("HDAVC LDEBUG READ MPLS").find("READ [INDEX/MOBJ/MPLS/CLPI] [NO]: Few argument(s)."),
              std::string::npos);
    EXPECT_NE(Console("HDAVC LDEBUG WRITE MPLS 7").find("INVALID ARG"), std::string::npos) << "3 playlist slots";
    EXPECT_NE(Console("HDAVC LDEBUG WRITE CLPI 1002").find("INVALID ARG"), std::string::npos) << "1002 clip slots";
    EXPECT_NE(Console("HDAVC LDEBUG READ CLPI 1 5000").find("INVALID ARG"), std::string::npos);
    EXPECT_NE(Console("HDAVC LDEBUG READ PLAYLIST 1").find("INVALID ARG"), std::string::npos);

    // The new item goes behind the recorded one, hence InsID 1. The out time is hexadecimal:
    // 1C9C380 is 30000000. The clip name is just stored; no clip 00001 was recorded.
    std::string added = Console("HDAVC LDEBUG ADDPI 0 1C9C380 00001 1 0");
    EXPECT_NE(added.find(" 1 AddPlayItemGI(ret:0x00000000/InsID:1)\r\n 2 AddSTNEntry(Video)(ret:0x00000000)\r\n"
                         " 3 AddSTNEntry(Audio)(ret:0x00000000)\r\n 4 AddSTNEntry(PG)(ret:0x00000000)\r\n"),
              std::string::npos)
        << added;
    ASSERT_EQ(pl.GetPlayItemCount(), 2u);
    PlayItemDesc desc{};
    ASSERT_EQ(pl.GetPlayItemGI(1, &desc), 0u);
    EXPECT_EQ(std::string(desc.clipName, 5), "00001");
    EXPECT_EQ(desc.outTime, 0x1C9C380u);
    UInt32 video = 0, audio = 0, pg = 0, ig = 0;
    ASSERT_EQ(pl.GetStreamCounts(1, &video, &audio, &pg, &ig), 0u);
    EXPECT_EQ(video + audio + pg, 3u);

    // A mark on the new item; the first entry mark gets a link point after it, then is
    // replaced by one.
    EXPECT_NE(Console("HDAVC LDEBUG ADDPLM 0 1 1").find(" 1 AddPlayListMark(ret:0x00000000/ins_plm:1)"),
              std::string::npos);
    // From here the mark types run: entry, entry; after OUT on 0: entry, link, entry; after NO on
    // 2: entry, link, link; after NO on 0: link, link, link. OUT adds a mark, while NO replaces
    // one and keeps the count.
    const UInt32 marks = pl.GetMarkCount();
    std::string out = Console("HDAVC LDEBUG EM2LP 0 OUT");
    EXPECT_NE(out.find(" 5 InsPlayListMark(ret:0x00000000)"), std::string::npos) << out;
    PlayListMarkDesc mark{};
    ASSERT_EQ(pl.GetMarkCount(), marks + 1);
    ASSERT_EQ(pl.GetPlayListMark(0, &mark), 0u);
    EXPECT_EQ(mark.markType, 1u) << "the entry mark stays";
    ASSERT_EQ(pl.GetPlayListMark(1, &mark), 0u);
    EXPECT_EQ(mark.markType, 2u);
    out = Console("HDAVC LDEBUG EM2LP 1 NO");
    EXPECT_NE(out.find(" 1 GetPlayListMark(ret:0x00000000/MarkType:2)\r\n"), std::string::npos) << out;
    // Step 2 is missing from the output, so the command stopped once it had read the type and
    // neither deleted nor inserted anything.
    EXPECT_EQ(out.find(" 2 DelPlayListMark"), std::string::npos) << "a link point stays as it is";
    // The last mark too: replaced, not lost.
    out = Console("HDAVC LDEBUG EM2LP 2 NO");
    EXPECT_NE(out.find(" 2 DelPlayListMark(ret:0x00000000/MarkID:2)\r\n 3 InsPlayListMark(ret:0x00000000)"),
              std::string::npos)
        << out;
    ASSERT_EQ(pl.GetMarkCount(), marks + 1);
    ASSERT_EQ(pl.GetPlayListMark(2, &mark), 0u);
    EXPECT_EQ(mark.markType, 2u);
    EXPECT_EQ(mark.playItem, 1u);
    out = Console("HDAVC LDEBUG EM2LP 0 NO");
    EXPECT_NE(out.find(" 3 InsPlayListMark(ret:0x00000000)"), std::string::npos) << out;
    ASSERT_EQ(pl.GetPlayListMark(0, &mark), 0u);
    EXPECT_EQ(mark.markType, 2u) << "replaced by a link point";

    // Protection of a mark and of the index.
    Console("HDAVC LDEBUG SETPROTECT MPLS 0 0");
    EXPECT_NE(Console("HDAVC LDEBUG GETPROTECT MPLS 0 0").find("PlayListMark PROTECT : ON"), std::string::npos);
    Console("HDAVC LDEBUG SETPROTECT MPLS 0 0 OFF");
    EXPECT_NE(Console("HDAVC LDEBUG GETPROTECT MPLS 0 0").find("PlayListMark PROTECT : OFF"), std::string::npos);
    // Slot 2 is within the set but nothing was loaded into it, so it is reported as empty, not as
    // an invalid argument.
    EXPECT_NE(Console("HDAVC LDEBUG GETPROTECT MPLS 2").find("PLAYLIST FILE INSTANCE : NULL"), std::string::npos);
    EXPECT_NE(Console("HDAVC LDEBUG GETPROTECT INDEX").find("INDEX FILE PROTECT : OFF"), std::string::npos);

    // The files in memory: a slot number outside the set runs nothing.
    std::string shown = Console("HDAVC SHOW MPLS 7");
    EXPECT_NE(shown.find("INVALID ARG"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("FileSize"), std::string::npos) << shown;
    EXPECT_NE(Console("HDAVC SHOW CLPI 1002").find("INVALID ARG"), std::string::npos);
    EXPECT_NE(Console("HDAVC SHOW MPLS").find("SHOW MPLS: Few argument(s)."), std::string::npos);
    shown = Console("HDAVC SHOW MPLS 0");
    EXPECT_NE(shown.find("  number_of_PlayItems               : 2\r\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find(std::string(39, '-') + "\r\nMpls FileSize : " + std::to_string(pl.GetFileLength()) + " [B]\r\n"),
              std::string::npos)
        << shown;
    shown = Console("HDAVC SHOW CLPI 0");
    EXPECT_NE(shown.find("Clpi FileSize : " + std::to_string(Front()->GetDB()->GetClipInfo(0)->GetFileLength())),
              std::string::npos)
        << shown;
    EXPECT_NE(Console("HDAVC SHOW INDEX").find("Index FileSize : "), std::string::npos);
    // Either answer is right, depending on whether the database holds the movie object at this
    // point.
    EXPECT_NE(Console("HDAVC SHOW MOBJ")
                  .find(Front()->GetDB()->HasMovieObject() ? "MovieObject FileSize : " : "MOBJ FILE INSTANCE : NULL"),
              std::string::npos);
    EXPECT_NE(Console("HDAVC SHOW DSTINDEX").find("DST INDEX FILE INSTANCE : NULL"), std::string::npos);

    // Items divided and deleted; the playlist written to the card and read back.
    EXPECT_NE(Console("HDAVC LDEBUG DIVPI 1 100").find(" 1 DivPlayItem(ret:0x00000000/DivID:1/DivTime:0x00000100)"),
              std::string::npos);
    // Item 1 was cut at 0x100 into items 1 and 2. Deleting 2 brings the count back to two, and the
    // index 9 beyond the end changes nothing.
    EXPECT_EQ(pl.GetPlayItemCount(), 3u);
    EXPECT_NE(Console("HDAVC LDEBUG DELPI 2").find(" 1 DelPlayItem(ret:0x00000000/DelID:2)"), std::string::npos);
    EXPECT_NE(Console("HDAVC LDEBUG DELPI 9").find(" 1 DelPlayItem(ret:0x"), std::string::npos);
    EXPECT_EQ(pl.GetPlayItemCount(), 2u);
    char name[6] = {};
    // Copied out first, because the READ below loads the same slot that the name lives in.
    std::memcpy(name, pl.GetName(), 5);
    Console("HDAVC LDEBUG WRITE MPLS");
    Console(std::string("HDAVC LDEBUG READ MPLS ") + name);
    // The slot is asked for again instead of using `pl`, as the playlist has been read anew in
    // between.
    EXPECT_EQ(Front()->GetDB()->GetPlayList(0)->GetPlayItemCount(), 2u) << "the written playlist reads back";
}

// A recording of 6 s with chapters at 2 s and 4 s, its middle chapter deleted on the medium;
// then, as after an interruption once the stream files were cut, the set read again from the
// medium and the deletion replayed on memory with the positions it kept: the same playlist.
TEST_F(HdavcEditCard, TheReplayOnMemoryEndsInTheDeletionsPlaylist) {
    char name[6] = {};
    // A fatal assertion in a helper ends only the helper. The wrapper ends the test too, so it
    // does not go on with half a recording.
    ASSERT_NO_FATAL_FAILURE(RecordThreeChapters(name));
    hdAvcIfo_DB& db = *Front()->GetDB();
    hdAvcIfo_DBTools& tools = *Front()->GetTools();

    DividePoint s{}, e{};
    // Asked for before the deletion, while the playlist still has its three chapters. The replay
    // further down needs the two positions, and by then the stream file they refer to has been
    // cut.
    ASSERT_EQ(tools.GetDividePoints(0, 1, 1, &s, &e), 0u);
    EXPECT_EQ(s.position, 1u);
    EXPECT_EQ(e.position, 1u);
    EXPECT_EQ(s.alignedSpn % 32, 0u);
    EXPECT_EQ(e.alignedSpn % 32, 0u);
    // The head's end is rounded up and the tail's start down to a multiple of 32, so no wanted
    // data is lost and the gap is padded. A division at 100 would align to 128, one at 200 to 192.
    EXPECT_GE(s.alignedSpn, s.divisionSpn);
    EXPECT_LT(s.alignedSpn - s.divisionSpn, 32u) << "at most one alignment unit of padding";
    EXPECT_LE(e.alignedSpn, e.divisionSpn);
    ASSERT_EQ(tools.DeleteRealChapter(0, 1, 1, 1, 0), 0u);
    const std::string deleted = Describe(*db.GetPlayList(0));
    EXPECT_EQ(db.GetPlayList(0)->GetPlayItemCount(), 2u) << deleted;
    // The recording was clip 00000. Both remaining parts get new numbers, so the old name never
    // stands for cut content.
    EXPECT_NE(deleted.find("00001 0 "), std::string::npos) << "the head under its fresh name: " << deleted;
    EXPECT_NE(deleted.find("00002 0 "), std::string::npos) << "the tail under its fresh name: " << deleted;

    // The database files on the medium are still those from before the deletion.
    ASSERT_EQ(db.ReleaseAll(true), 0u);
    ASSERT_EQ(db.ReadIndex(), 0u);
    ASSERT_EQ(db.SetPlayList(0, name), 0u);
    EXPECT_EQ(db.GetPlayList(0)->GetPlayItemCount(), 1u);
    // The refusal has to come before any change, because the replay that follows runs on this same
    // playlist and must still find its middle chapter.
    EXPECT_EQ(tools.DeleteRealChapterOnMemory(0, 1, 1, 1, s.position, e.position, nullptr), 0xa0800001u)
        << "no clip bitmap";
    // No bit is set: no clip is marked as one whose information could not be updated.
    const UInt8 bitmap[128] = {};
    ASSERT_EQ(tools.DeleteRealChapterOnMemory(0, 1, 1, 1, s.position, e.position, bitmap), 0u);
    EXPECT_EQ(Describe(*db.GetPlayList(0)), deleted);
}

// The same deletion cut off, as by a power cut, after each of its stream-file steps (the
// division, the padding at the head's end, the padding at the tail's start), the memory lost
// and the journal kept. The replay on memory with the journal's positions ends in the uncut
// deletion's playlist over the stream files the cut left, which are already the uncut ones;
// it touches no file, so the clip information is still the undivided one. The deletion run
// again on the medium's database completes: the same playlist, stream and clip information
// files, byte for byte, and a clean card.
TEST_F(HdavcEditCard, EachCutAfterAStreamFileStepEndsInTheUncutDeletion) {
    // The stream and clip information files of the first clip numbers: names and bytes.
    auto files = [&](const char* folder, const char* ext, bool withBytes) {
        std::string text;
        const std::string listing = Mtools(std::string("mdir -/ -b x:/AVCHD/BDMV/") + folder);
        for (const char* n : {"00000", "00001", "00002", "00003", "00004"}) {
            const std::string file = std::string(n) + ext;
            if (listing.find(file) == std::string::npos) continue;
            text += file + " ";
            if (withBytes) text += Mtools(std::string("mtype x:/AVCHD/BDMV/") + folder + "/" + file) + "\n";
        }
        return text;
    };
    auto clean = [&] {
        std::string out;
        EXPECT_EQ(fsystest::fsck(m_image, false, &out), 0) << out;
    };
    std::string uncut, uncutStreams, uncutClips;
    // The run without a limit comes first, since its playlist and files are what the three cut
    // runs are measured against.
    const UInt32 limits[] = {hdAvcIfo_DBTools::kNoStreamStepLimit, 1, 2, 3};
    for (UInt32 limit : limits) {
        SCOPED_TRACE(limit);
        if (limit != limits[0]) {
            // A fresh card for each cut.
            api.reset();
            m_backup.Stop();
            CardTest::TearDown();
            StartCard("hdavc-edit", 32, 64);
            dfs = MountedClient();
            m_backup.Start({{16, 3}}, {{4, 3}});
        }
        char name[6] = {};
        ASSERT_NO_FATAL_FAILURE(RecordThreeChapters(name));
        hdAvcIfo_DB& db = *Front()->GetDB();
        hdAvcIfo_DBTools& tools = *Front()->GetTools();
        // Taken before the deletion, to show later that the replay has left the clip information
        // on the card alone.
        const std::string before = files("CLIPINF", ".CPI", true);

        tools.SetStreamStepLimit(limit);
        const UInt32 rc = tools.DeleteRealChapter(0, 1, 1, 1, 1);
        // Lifted at once, because the same tools object runs the deletion again below and that run
        // has to reach its end.
        tools.SetStreamStepLimit(hdAvcIfo_DBTools::kNoStreamStepLimit);
        if (limit == limits[0]) {
            ASSERT_EQ(rc, 0u);
            uncut = Describe(*db.GetPlayList(0));
            ASSERT_EQ(db.GetPlayList(0)->GetPlayItemCount(), 2u) << uncut;
            // The deletion changes the stream files itself but leaves playlist and clip
            // information in memory. Only after this write does the card show the whole result to
            // compare with.
            ASSERT_EQ(tools.FlushDB(), 0u);
            uncutStreams = files("STREAM", ".MTS", true);
            uncutClips = files("CLIPINF", ".CPI", true);
            // The undivided clip 00000 is gone in both folders, and head and tail have a stream
            // file and a clip information file each.
            EXPECT_EQ(files("STREAM", ".MTS", false) + files("CLIPINF", ".CPI", false),
                      "00001.MTS 00002.MTS 00001.CPI 00002.CPI ");
            clean();
            continue;
        }
        ASSERT_EQ(rc, hdAvcIfo_DBTools::kStreamStepsStopped) << "the work stops right after the cut's step";

        // The power cut: what was in memory is lost; the journal on the flash is kept.
        ASSERT_EQ(db.ReleaseAll(true), 0u);
        // The deletion's record: the first and last chapter in words 0 and 1, and the two division
        // positions in words 2 and 3, which go to the replay unchanged.
        UInt32 words[5] = {};
        bool deletion = false, ngTable = false;
        UInt8 bitmap[128] = {};
        hdAvcIfo_File& journal = *db.GetFile();
        UInt8 id = 0;
        UInt32 length = 0;
        const UInt8* payload = nullptr;
        // Reads the journal to its end, so the latest deletion record wins. Each one clears
        // `ngTable`, and a table therefore counts only if it came after that deletion. The lengths
        // are checked before copying, and the table's bitmap starts behind four other bytes.
        for (UInt32 r = journal.ReadPackBegin(&id, &length, &payload); r == 0;
             r = journal.ReadPackNext(&id, &length, &payload)) {
            if (id == Backup::ID_DELETE_REAL_CHAPTER && length == sizeof words) {
                std::memcpy(words, payload, sizeof words);
                deletion = true;
                ngTable = false;
            } else if (id == Backup::ID_NG_CLIP_TABLE && length == 4 + sizeof bitmap) {
                std::memcpy(bitmap, payload + 4, sizeof bitmap);
                ngTable = true;
            }
        }
        journal.ReadPackEnd();
        // Asserted only after the reading was closed, so a failure here does not leave the journal
        // open.
        ASSERT_TRUE(deletion) << "the deletion's record is in the journal";
        EXPECT_FALSE(ngTable) << "the cut came before the table of clips not updatable: none is marked";
        EXPECT_EQ(words[0], 1u);
        EXPECT_EQ(words[1], 1u);

        // Opened again and replayed on memory with the journal's positions.
        ASSERT_EQ(db.ReadIndex(), 0u);
        ASSERT_EQ(db.SetPlayList(0, name), 0u);
        ASSERT_EQ(db.GetPlayList(0)->GetPlayItemCount(), 1u) << "the medium's playlist from before the deletion";
        // The positions come from the journal because the stream was already cut and they could no
        // longer be worked out from it. The bitmap is still all zero, as no table was found.
        ASSERT_EQ(tools.DeleteRealChapterOnMemory(0, 1, words[0], words[1], words[2], words[3], bitmap), 0u);
        EXPECT_EQ(Describe(*db.GetPlayList(0)), uncut);
        EXPECT_EQ(files("STREAM", ".MTS", true), uncutStreams) << "the cut streams are the uncut deletion's";
        EXPECT_EQ(files("CLIPINF", ".CPI", true), before) << "the replay writes no clip information";

        // The deletion run again on what the medium holds.
        ASSERT_EQ(db.ReleaseAll(true), 0u);
        ASSERT_EQ(db.ReadIndex(), 0u);
        ASSERT_EQ(db.SetPlayList(0, name), 0u);
        // The playlist was just read anew, so its clips are bound before the real deletion, as
        // after the recording. The replay on memory above went without this step.
        ASSERT_EQ(db.BindPlayListClips(0), 0u);
        ASSERT_EQ(tools.DeleteRealChapter(0, 1, 1, 1, 1), 0u);
        EXPECT_EQ(Describe(*db.GetPlayList(0)), uncut);
        // Playlist and clip information reach the card only here. The byte comparison and the file
        // system check have to come after it.
        ASSERT_EQ(tools.FlushDB(), 0u);
        EXPECT_EQ(files("STREAM", ".MTS", true), uncutStreams);
        EXPECT_EQ(files("CLIPINF", ".CPI", true), uncutClips);
        clean();
    }
}
