// Recordings through the API onto a FAT card with the flash journal, cut off by a power loss
// after their journal records (the recording file never closed, the database files never
// written): the next load finds the recording to recover, and its recovery leaves the card
// with the database files and the stream file of the same recording made to its end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "flashbackup/backupmgr/tests/manager_on_flash.h"
#include "ifo/framework/ifo_framework.h"
#include "ifo/hdavc/CMN/hdavc_backup.h"
#include "ifo/hdavc/CMN/hdavc_file.h"
#include "ifo/hdavc/DB/hdavc_clpi.h"
#include "ifo/hdavc/DB/hdavc_db.h"
#include "ifo/hdavc/DB/hdavc_mpls.h"
#include "ifo/hdavc/IF/hdavc_rec.h"
#include "ifo/hdavc/IF/hdavc_restore.h"
#include "ifo/hdavc/hdavc_frontend.h"
#include "ifo/hdavc/hdavc_ifo_if.h"
#include "ifo/hdavc/hdavc_lib.h"
#include "ifo/hdavc/hdavc_sequence.h"
#include "ifo/hdavc/tests/hdavc_journal_card_fixture.h"
#include "ifo/hdavc/tests/hdavc_mon_switch.h"
#include "mpr/dfs/tests/dfs_fixture.h"

namespace hdavc_rec_journal_card_test {

// Units of 64 packets (two alignment units of the card), the I picture 3 packets in, half a
// second apart; the writer's date of the chapter.
constexpr UInt32 kUnitPackets = 64;
constexpr UInt32 kVideoOffset = 3;
const hdAvcIfo_RecAttribute kAttribute{17, 0, 0, 2, 1, 0};
const hdAvcIfo_RecDateTime kDate{540, 2026, 12, 18, 5, 30, 15, 0};

class HdavcRecJournalCard : public hdavctest::JournalledCardTest {
protected:
    HdavcRecJournalCard() : JournalledCardTest("hdavc-rec-journal") {}
    // A new card in place of the one before.
    void NextCard() {
        Stop();
        Start();
    }
    // The medium loaded, from the flash journal where it holds one.
    void Load() { LoadAs(m_pal, false); }
    static hdAvcIfo_EpRecord Unit(UInt32 k) {
        const UInt32 start = 45000 + k * 22500;
        return hdAvcIfo_EpRecord{start, start + 22500, start, kUnitPackets, kVideoOffset + 20, kVideoOffset};
    }
    // One recording of the batches' units, written to its stream file batch by batch, the
    // last batch ending the chapter when `ended`, going on in the next file after batch
    // `change` (none when negative); the file closed when `close` (the clips' and the set's
    // flags, the set's `flushDb`).
    void Record(const std::vector<UInt32>& batches, bool ended, bool close, int change = -1, UInt32 flushDb = 1) {
        if (!m_bare) {
            ASSERT_EQ(api->SetRecAttribute(&m_attribute), 0u);
            ASSERT_EQ(api->MovieRecReady(), 0u);
        }
        UInt32 handle = 0;
        ASSERT_EQ(api->OpenRecFile(0, &handle), 0u);
        if (m_sideInfo) {
            // A fix and a face at the recording's start.
            hdAvcIfo_GpsRecord gps[1] = {};
            gps[0].info[0] = 1;
            ASSERT_EQ(api->AddGpsInfo(1, gps), 0u);
            const hdAvcIfo_FaceRecord faces[1] = {{0, 10, 20, 30, 40, 999}};
            ASSERT_EQ(api->AddDetectedFaceInfo(1, "ENG1", faces), 0u);
        }
        UInt32 k = 0;
        for (size_t b = 0; b < batches.size(); ++b) {
            std::vector<hdAvcIfo_EpRecord> units;
            std::string bytes;
            for (UInt32 i = 0; i < batches[b]; ++i, ++k) {
                units.push_back(Unit(k));
                std::string unit(192 * kUnitPackets, static_cast<char>(0xff));
                for (UInt32 p = 0; p < kUnitPackets; ++p) {
                    unit[p * 192 + 4] = 0x47;
                    unit[p * 192 + 5] = static_cast<char>(k);  // which unit, for the comparison
                }
                bytes += unit;
            }
            UInt32 written = 0;
            ASSERT_EQ(dfs->Write(handle, bytes.data(), static_cast<UInt32>(bytes.size()), &written), 0u);
            const UInt32 last = ended && b + 1 == batches.size() ? 1 : 0;
            ASSERT_EQ(api->AddEPInfo(units.data(), batches[b], last, m_bare ? nullptr : &kDate, nullptr, m_bare ? 0 : 1), 0u)
                << b;
            if (static_cast<int>(b) == change) { ASSERT_EQ(api->ChangeRecFile(&handle), 0u); }
        }
        if (close) { ASSERT_EQ(api->CloseRecFile(1, flushDb), 0u); }
    }
    // The IDs of the medium's journal records from the recording's stream file on, in order.
    std::vector<UInt8> Steps() {
        std::vector<UInt8> ids;
        hdAvcIfo_File& file = *Front()->GetDB()->GetFile();
        UInt8 id = 0;
        UInt32 length = 0;
        const UInt8* payload = nullptr;
        bool recording = false;
        for (UInt32 r = file.ReadPackBegin(&id, &length, &payload); r == 0; r = file.ReadPackNext(&id, &length, &payload)) {
            recording = recording || id == Backup::ID_CREATE_STREAM_FILE;
            if (recording && id != Backup::ID_SEAMLESS_INFO && id != Backup::ID_HDAVC_STATUS) ids.push_back(id);
        }
        file.ReadPackEnd();
        return ids;
    }
    // The database and stream files of the card with their bytes.
    std::string Files() {
        std::string text;
        for (const char* folder : {"", "PLAYLIST/", "CLIPINF/", "STREAM/"}) {
            const std::string listing = Mtools(std::string("mdir -/ -b x:/AVCHD/BDMV/") + folder);
            size_t at = 0;
            while (at < listing.size()) {
                size_t end = listing.find('\n', at);
                if (end == std::string::npos) end = listing.size();
                std::string path = listing.substr(at, end - at);
                at = end + 1;
                while (!path.empty() && (path.back() == '\r' || path.back() == '/')) path.pop_back();
                for (const char* ext : {".BDM", ".MPL", ".CPI", ".MTS"})
                    if (path.size() > 4 && path.compare(path.size() - 4, 4, ext) == 0)
                        text += path + "\n" + Mtools("mtype '" + path + "'") + "\n";
            }
        }
        return text;
    }

    hdAvcIfo_RecAttribute m_attribute = kAttribute;  // of the recordings that `Record` makes
    bool m_pal = false;                              // a camera of the 50 Hz system
    bool m_sideInfo = false;                         // the recordings with a GPS fix and a face
    bool m_bare = false;  // the recordings without attribute, readiness, date or seamless join

    // The clips of the title playlist libbluray reads from the card (-1: none read).
    int ClipsLibblurayReads() {
        const std::string tree = fsystest::media("tree");
        std::string out;
        fsystest::run("rm -rf '" + tree + "' && mkdir -p '" + tree + "' && " + fsystest::mtools(m_image) +
                          "mcopy -s -n x:/AVCHD '" + tree + "'",
                      &out);
        fsystest::run("bd_list_titles -a '" + tree + "/AVCHD' 2>/dev/null", &out);
        const size_t at = out.find("clips:");
        return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + 6);
    }
};

}  // namespace hdavc_rec_journal_card_test

using namespace hdavc_rec_journal_card_test;

// The journal of a recording: its stream file, its title playlist and clip, the chapter's
// start, the units sixty or more at a time (the first two batches in one record, the last
// one's distance reaching the next batch's I picture), the chapter's end and the close. The
// journal replayed by the next load gives the set the recording made: the clip's entry
// points at each unit's I picture, the item from the first unit to the last one's end, the
// mark of the writer's date.
TEST_F(HdavcRecJournalCard, TheRecordingsJournalGivesBackItsClipPlayItemAndMark) {
    ASSERT_NO_FATAL_FAILURE(Load());
    ASSERT_NO_FATAL_FAILURE(Record({50, 50, 30}, true, true));
    using B = Backup;
    EXPECT_EQ(Steps(), (std::vector<UInt8>{B::ID_CREATE_STREAM_FILE, B::ID_CREATE_PLAYLIST, B::ID_CREATE_REC_CLIPINFO,
                                           B::ID_CHAPTER_START, B::ID_ADD_EP_INFO, B::ID_ADD_EP_INFO,
                                           B::ID_CHAPTER_END, B::ID_CLOSE_STREAM_FILE}));
    const std::string recorded = Files();

    // The set rebuilt from the journal alone.
    hdAvcIfo_DB& db = *Front()->GetDB();
    ASSERT_EQ(Front()->GetRestore()->FlashReload(), 0u);
    ASSERT_TRUE(db.IsPlayListExist(0));
    hdAvcIfo_Mpls& pl = *db.GetPlayList(0);
    ASSERT_EQ(pl.GetPlayItemCount(), 1u);
    PlayItemDesc item{};
    ASSERT_EQ(pl.GetPlayItemGI(0, &item), 0u);
    EXPECT_EQ(std::string(item.clipName, 5), "00000");
    EXPECT_EQ(item.inTime, Unit(0).startTime);
    EXPECT_EQ(item.outTime, Unit(129).endTime);
    PlayListMarkDesc mark{};
    ASSERT_EQ(pl.GetMarkCount(), 1u);
    ASSERT_EQ(pl.GetPlayListMark(0, &mark), 0u);
    EXPECT_EQ(mark.timeStamp, Unit(0).startTime);
    EXPECT_EQ(std::vector<UInt32>({mark.dateTime.year, mark.dateTime.month, mark.dateTime.day, mark.dateTime.hour,
                                   mark.dateTime.minute, mark.dateTime.second}),
              (std::vector<UInt32>{2026, 12, 18, 5, 30, 15}));
    EXPECT_EQ(mark.timeZone.hours, 9u);
    ASSERT_TRUE(db.IsClipInfoExist(0));
    hdAvcIfo_Clpi& clip = *db.GetClipInfo(0);
    EXPECT_EQ(clip.GetNumberOfSourcePackets(), 130u * kUnitPackets);
    UInt32 coarse = 0, fine = 0;
    ASSERT_EQ(clip.GetEpCount(&coarse, &fine), 0u);
    ASSERT_EQ(fine, 130u);
    for (UInt32 k : {0u, 49u, 50u, 99u, 100u, 129u}) {
        EntryPointInfo ep{};
        ASSERT_EQ(clip.GetEntryPointInfo(k, &ep), 0u) << k;
        EXPECT_EQ(ep.spn, k * kUnitPackets + kVideoOffset) << k;
    }
    // Written again, the replayed set is the recorded one.
    ASSERT_EQ(Front()->GetTools()->FlushDB(true), 0u);
    EXPECT_TRUE(Files() == recorded) << "the replayed set's files differ from the recorded ones";
    Clean();
}

// What the writer's recording unit ended with reaches the database with the units: the
// journal's seamless state (the time stamps' bit 32 alone of its flag byte) and the clip's
// seamless record at the chapter's end; the debug channel shows the units' local time and
// the record. Without a record the next recording joins nothing, whatever the flag says.
TEST_F(HdavcRecJournalCard, TheWritersSeamlessRecordReachesTheJournalAndTheClip) {
    ASSERT_NO_FATAL_FAILURE(Load());
    ASSERT_EQ(api->SetRecAttribute(&m_attribute), 0u);
    ASSERT_EQ(api->MovieRecReady(), 0u);
    UInt32 handle = 0;
    ASSERT_EQ(api->OpenRecFile(0, &handle), 0u);
    std::vector<hdAvcIfo_EpRecord> units;
    for (UInt32 k = 0; k < 10; ++k) units.push_back(Unit(k));
    const std::string bytes(192 * kUnitPackets * 10, static_cast<char>(0xff));
    UInt32 written = 0;
    ASSERT_EQ(dfs->Write(handle, bytes.data(), static_cast<UInt32>(bytes.size()), &written), 0u);
    const hdAvcIfo_SeamlessRecord record{0x11, 0x22, 0x33, 0x44, 0x55555555, 0x66, 0x77, 0x88888888, 0x99, 0xf9, {7, 7, 7}};
    std::string out;
    {
        // The case's own lines apart from what the machine printed before (still kept for a failure).
        hdavctest::MonSwitch debug(hdAvcIfo_Mon::Dbg(), true);
        m_output += testing::internal::GetCapturedStdout();
        testing::internal::CaptureStdout();
        const UInt32 rc = api->AddEPInfo(units.data(), 10, 1, &kDate, &record, 1);
        out = testing::internal::GetCapturedStdout();
        m_output += out;
        testing::internal::CaptureStdout();
        ASSERT_EQ(rc, 0u);
    }
    for (const char* line : {"  ep_num     : 10", "  b_last_ruv : 1", "  Time Diff : 540", "  Local Time : 2026/12/18 05:30:15",
                             "  Seamless    : 1", "   + V Buf    : 00000011", "   + Grt VBR  : 00000044",
                             "   + V_E_PTS  : 55555555", "   + SCR Base : 88888888", "   + SCR Ext. : 00000099"})
        EXPECT_NE(out.find(std::string(line) + "\r\n"), std::string::npos) << line << " in " << out;
    Backup::SeamlessInfo kept{};
    ASSERT_TRUE(Front()->GetBackup()->GetSeamlessInfo(&kept));
    EXPECT_EQ(kept.vBuf, 0x11u);
    EXPECT_EQ(kept.aEndPts, 0x66u);
    EXPECT_EQ(kept.vEndDts, 0x77u);
    EXPECT_EQ(kept.scrExt, 0x99u);
    EXPECT_EQ(kept.validBits, 0x9u) << "bits 0..3 only";
    hdAvcIfo_DB& db = *Front()->GetDB();
    ASSERT_TRUE(db.IsClipInfoExist(0));
    SeamlessInfo clip{};
    ASSERT_EQ(db.GetClipInfo(0)->GetSeamlessInfo(&clip), 1u) << "the seamless join allowed";
    EXPECT_EQ(clip.vInputBufValue, 0x11u);
    EXPECT_EQ(clip.aInputBufValue, 0x22u);
    EXPECT_EQ(clip.targetVbrBuffer, 0x33u);
    EXPECT_EQ(clip.guarVbrBuffer, 0x44u);
    EXPECT_EQ(clip.vEndPts31_0, 0x55555555u);
    EXPECT_EQ(clip.endScrBase31_0, 0x88888888u);
    EXPECT_EQ(clip.endScrExtension, 0x99u);
    EXPECT_EQ(clip.flags, 0x9u) << "bit 32 of the video end PTS and of the SCR base";
    ASSERT_EQ(api->CloseRecFile(1, 1), 0u);

    // The next recording's units without a record: no seamless state is kept.
    ASSERT_EQ(api->MovieRecReady(), 0u);
    ASSERT_EQ(api->OpenRecFile(0, &handle), 0u);
    for (UInt32 k = 0; k < 10; ++k) units[k] = Unit(10 + k);
    ASSERT_EQ(dfs->Write(handle, bytes.data(), static_cast<UInt32>(bytes.size()), &written), 0u);
    ASSERT_EQ(api->AddEPInfo(units.data(), 10, 1, &kDate, nullptr, 1), 0u);
    EXPECT_FALSE(Front()->GetBackup()->GetSeamlessInfo(nullptr));
    ASSERT_EQ(api->CloseRecFile(1, 1), 0u);
    Clean();
}

// The power cut after the records of a recording (after its chapter's end, or inside its
// chapter after its second batch): the next load needs a recovery, and the recovery leaves
// the database and stream files of the same recording closed at that point.
TEST_F(HdavcRecJournalCard, ARecordingCutAfterItsRecordsIsRecoveredIntoTheRecordingMadeToThatPoint) {
    struct Case {
        const char* what;
        std::vector<UInt32> cut;  // the batches told before the power cut
        bool ended;               // whether the last of them ended the chapter
        std::vector<UInt32> made;  // the recording closed at that point
        int change;               // the batch after which the recording goes on in a new file
    };
    const Case cases[] = {
        {"after the chapter's end", {50, 50, 30}, true, {50, 50, 30}, -1},
        {"inside the chapter", {50, 50}, false, {50, 50}, -1},
        {"in the second file of a chapter", {50, 50, 30}, true, {50, 50, 30}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NextCard();
        ASSERT_NO_FATAL_FAILURE(Load());
        ASSERT_NO_FATAL_FAILURE(Record(c.made, true, true, c.change));
        const std::string made = Files();
        ASSERT_NE(made.find("00000.MTS"), std::string::npos);
        Clean();

        NextCard();
        ASSERT_NO_FATAL_FAILURE(Load());
        ASSERT_NO_FATAL_FAILURE(Record(c.cut, c.ended, false, c.change));
        // Nothing of the recording written but at the file change, which writes the first file's.
        if (c.change < 0) { EXPECT_EQ(Files().find("00000.MPL"), std::string::npos) << "nothing of the recording written"; }
        // The power cut: the next load takes the journal.
        ASSERT_NO_FATAL_FAILURE(Load());
        bool need = false;
        ASSERT_EQ(api->IsNeedRecovery(&need), 0u);
        EXPECT_TRUE(need);
        ASSERT_EQ(api->Recovery(), 0u);
        ASSERT_EQ(api->IsNeedRecovery(&need), 0u);
        EXPECT_FALSE(need);
        EXPECT_TRUE(Files() == made) << "the recovered card's files differ from the closed recording's";
        Clean();
        // The recovered card records on: the next recording goes on its title.
        ASSERT_NO_FATAL_FAILURE(Record({10}, true, true));
        UInt32 chapters = 0;
        ASSERT_EQ(api->GetSequence()->GetLib()->GetChapterCnt(0, 0xffff, &chapters), 0u);
        EXPECT_EQ(chapters, 2u);
        Clean();
    }
}

// The salvage look at a medium not yet read replays the flash journal for the recording device
// its database is made for. A recording cut inside its chapter leaves a journal the look of
// the same device finds to be salvaged; a look made for the card's other layout (an SD card's
// against a Vexa Card's) answers the device mismatch, so that its caller asks again for the
// other layout, and reads none of the medium's files instead (before the mount there are
// none to read).
TEST_F(HdavcRecJournalCard, TheSalvageLookOfAnotherLayoutAnswersTheDeviceMismatch) {
    ASSERT_NO_FATAL_FAILURE(Load());
    ASSERT_NO_FATAL_FAILURE(Record({50, 50}, false, false));
    api.reset();
    const struct {
        UInt32 device, result;
        bool salvage;
    } looks[] = {{5, hdAvcIfo_Restore::kDeviceMismatch, false}, {2, 0, true}};
    for (const auto& look : looks) {
        SCOPED_TRACE(look.device);
        hdAvcIfo_If database(nullptr, look.device);
        bool salvage = !look.salvage, restart = true, reload = true;
        EXPECT_EQ(database.CheckSalvageStatus(dfs, 2, &salvage, &restart, &reload), look.result);
        EXPECT_EQ(salvage, look.salvage);
        EXPECT_FALSE(restart);
        EXPECT_FALSE(reload);
    }
}

// A recording whose chapter ended but whose stream was closed in the journal as it stood (the
// recovery's close, nothing flushed) balances the journal's records. A recovery that then
// failed (the card gone, or refusing the database's files) is journalled: the next load's
// salvage look still finds the recording to salvage, as it finds none without that failure.
TEST_F(HdavcRecJournalCard, AFailedRecoveryIsJournalledAndTheNextLookStillAsksForTheSalvage) {
    for (const bool failed : {false, true}) {
        SCOPED_TRACE(failed ? "the recovery failed" : "no recovery failed");
        NextCard();
        ASSERT_NO_FATAL_FAILURE(Load());
        ASSERT_NO_FATAL_FAILURE(Record({50, 50}, true, false));
        ASSERT_EQ(Front()->GetBackup()->CloseStreamFile(0, 0), 0u);
        if (failed) Front()->GetRestore()->MarkRecoveryFailed();
        api.reset();
        hdAvcIfo_If database(nullptr, 2);
        bool salvage = !failed, restart = true, reload = true;
        EXPECT_EQ(database.CheckSalvageStatus(dfs, 2, &salvage, &restart, &reload), 0u);
        EXPECT_EQ(salvage, failed);
    }
}

// The units wait for the journal until sixty or more of them are told: two batches of 50 go
// in one record from the first unit's I picture on, the first batch's last distance reaching
// the second batch's first I picture, the last one's the end of its unit; more units than
// 120 waiting are refused. A file change goes on in a new clip joined with condition 6 from
// where the first clip ends, with the first clip's streams, coding extension and maker data.
TEST_F(HdavcRecJournalCard, TheUnitsWaitForTheJournalInBatchesAndAFileChangeJoinsTheNextClip) {
    ASSERT_NO_FATAL_FAILURE(Load());
    ASSERT_EQ(api->SetRecAttribute(&kAttribute), 0u);
    ASSERT_EQ(api->MovieRecReady(), 0u);
    UInt32 handle = 0;
    ASSERT_EQ(api->OpenRecFile(0, &handle), 0u);
    hdAvcIfo_Rec& rec = *Front()->GetRec();
    std::vector<hdAvcIfo_EpRecord> units;
    for (UInt32 k = 0; k < 200; ++k) units.push_back(Unit(k));
    ASSERT_EQ(api->AddEPInfo(units.data(), 50, 0, &kDate, nullptr, 1), 0u);
    EXPECT_EQ(rec.GetPendingEpCount(), 50u);
    EXPECT_EQ(api->AddEPInfo(units.data() + 50, 71, 0, &kDate, nullptr, 1), 0xa0510005u) << "121 would wait";
    EXPECT_EQ(rec.GetPendingEpCount(), 50u) << "the refused batch kept nothing";
    ASSERT_EQ(api->AddEPInfo(units.data() + 50, 50, 0, &kDate, nullptr, 1), 0u);
    EXPECT_EQ(rec.GetPendingEpCount(), 0u);

    // The record as the replay reads it.
    hdAvcIfo_File& file = *Front()->GetDB()->GetFile();
    UInt8 id = 0;
    UInt32 length = 0;
    const UInt8* payload = nullptr;
    std::vector<UInt8> record;
    for (UInt32 r = file.ReadPackBegin(&id, &length, &payload); r == 0; r = file.ReadPackNext(&id, &length, &payload))
        if (id == Backup::ID_ADD_EP_INFO) record.assign(payload, payload + length);
    file.ReadPackEnd();
    auto word = [&record](UInt32 at) {
        UInt32 v = 0;
        std::memcpy(&v, record.data() + at, 4);
        return v;
    };
    ASSERT_EQ(record.size(), 20u + 8 * 100);
    EXPECT_EQ(std::vector<UInt32>({word(0), word(4), word(8), word(12), word(16)}),
              (std::vector<UInt32>{0, 0, 100, kVideoOffset, Unit(99).endTime}))
        << "playlist slot, clip slot, count, first source packet, end";
    auto entry = [&record](UInt32 n) {
        EpEntryRecord e{};
        std::memcpy(e.bytes, record.data() + 20 + 8 * n, 8);
        return e;
    };
    EXPECT_EQ(entry(0).Pts24(), Unit(0).iPictureTime >> 8);
    EXPECT_EQ(entry(0).IEndPackets(), 20u) << "from the I picture's first packet";
    EXPECT_EQ(entry(49).Size(), kUnitPackets) << "completed by the next batch's first I picture";
    EXPECT_EQ(entry(99).Size(), kUnitPackets - kVideoOffset) << "to the end of its unit";

    // The file change: the first clip's summary written, a new clip and a play item joined to it.
    ASSERT_EQ(api->ChangeRecFile(&handle), 0u);
    EXPECT_EQ(rec.GetPlayItemIndex(), 1u);
    ASSERT_EQ(api->AddEPInfo(units.data() + 100, 10, 1, &kDate, nullptr, 1), 0u);
    hdAvcIfo_DB& db = *Front()->GetDB();
    hdAvcIfo_Mpls& pl = *db.GetPlayList(0);
    ASSERT_EQ(pl.GetPlayItemCount(), 2u);
    PlayItemDesc first{}, second{};
    ASSERT_EQ(pl.GetPlayItemGI(0, &first), 0u);
    ASSERT_EQ(pl.GetPlayItemGI(1, &second), 0u);
    EXPECT_EQ(second.connectionCondition, 6);
    EXPECT_EQ(second.inTime, first.outTime);
    EXPECT_EQ(second.outTime, Unit(109).endTime);
    EXPECT_EQ(std::string(second.clipName, 5), "00001");
    EXPECT_EQ(pl.GetMarkCount(), 1u) << "one chapter over both files";
    ProgramStreamExt before{}, after{};
    ASSERT_EQ(db.GetClipInfo(0)->GetExtData()->GetProgramInfoExt()->GetStream(0, &before), 0u);
    ASSERT_EQ(db.GetClipInfo(1)->GetExtData()->GetProgramInfoExt()->GetStream(0, &after), 0u);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0) << "the first clip's coding extension";
    // Both clips stamped with the camera's model name and device suffix, as the replay stamps them.
    char product[16] = {};
    hdAvcIfo_DB::ProductNameFor(Front()->GetConfig(), product);
    for (UInt32 slot : {0u, 1u}) {
        char name[16] = {};
        ASSERT_EQ(db.GetClipInfo(slot)->GetExtData()->GetMakerPriv()->GetProductName(name), 0u);
        EXPECT_EQ(std::string(name, 16), std::string(product, 16)) << slot;
    }
    EXPECT_EQ(db.GetClipInfo(1)->GetNumberOfSourcePackets(), 10u * kUnitPackets) << "a stream file of its own";
    ASSERT_EQ(api->CloseRecFile(1, 1), 0u);
    EXPECT_EQ(rec.GetOverlapCount(), 0u) << "no stream file in use";
    Clean();
}

// A recording joins the title of the recording before while that title's marks are the own
// model's; a mark another maker wrote keeps the next recording out of it, in a title of its own.
TEST_F(HdavcRecJournalCard, ARecordingDoesNotJoinATitleWhoseMarksAnotherMakerWrote) {
    ASSERT_NO_FATAL_FAILURE(Load());
    ASSERT_NO_FATAL_FAILURE(Record({10}, true, true));
    ASSERT_NO_FATAL_FAILURE(Record({10}, true, true));
    hdAvcIfo_DB& db = *Front()->GetDB();
    ASSERT_TRUE(db.IsPlayListExist(0));
    const std::string first(db.GetPlayList(0)->GetName(), 5);
    EXPECT_EQ(db.GetPlayList(0)->GetMarkCount(), 2u) << "the second recording joined the first one's title";
    hdAvcIfo_PlayListMarkExt& marks = *db.GetPlayList(0)->GetExtData()->GetMarkExt();
    ASSERT_EQ(marks.CheckMakers(true), 0u) << "the recordings' marks are the own model's";
    ASSERT_EQ(marks.SetMaker(1, 0x1234, 0x5670), 0u);
    ASSERT_NE(marks.CheckMakers(true), 0u);

    ASSERT_NO_FATAL_FAILURE(Record({10}, true, true));
    ASSERT_TRUE(db.IsPlayListExist(0));
    EXPECT_NE(std::string(db.GetPlayList(0)->GetName(), 5), first) << "a title of its own";
    EXPECT_EQ(db.GetPlayList(0)->GetMarkCount(), 1u);
    UInt32 titles = 0;
    ASSERT_EQ(api->GetSequence()->GetLib()->GetTitleCnt(0, &titles), 0u);
    EXPECT_EQ(titles, 2u);
    EXPECT_EQ(Front()->FlushFileInfoCmd(), 0u) << "the file entries flushed";
    Clean();
}

// A file's only unit told longer than what reached the file: the clip keeps its entry point
// and the unit's end, its packets those of the file.
TEST_F(HdavcRecJournalCard, AUnitToldLongerThanTheFileKeepsItsEntryPoint) {
    ASSERT_NO_FATAL_FAILURE(Load());
    UInt32 handle = 0;
    ASSERT_EQ(api->OpenRecFile(0, &handle), 0u);
    std::string bytes(192 * 10, static_cast<char>(0xff));
    for (UInt32 p = 0; p < 10; ++p) bytes[p * 192 + 4] = 0x47;
    UInt32 written = 0;
    ASSERT_EQ(dfs->Write(handle, bytes.data(), static_cast<UInt32>(bytes.size()), &written), 0u);
    const hdAvcIfo_EpRecord unit = Unit(0);
    ASSERT_EQ(api->AddEPInfo(&unit, 1, 0, nullptr, nullptr, 0), 0u);
    ASSERT_EQ(api->CloseRecFile(1, 1), 0u);
    hdAvcIfo_DB& db = *Front()->GetDB();
    ASSERT_TRUE(db.IsClipInfoExist(0));
    hdAvcIfo_Clpi& clip = *db.GetClipInfo(0);
    EXPECT_EQ(clip.GetNumberOfSourcePackets(), 10u);
    UInt32 coarse = 0, fine = 0;
    ASSERT_EQ(clip.GetEpCount(&coarse, &fine), 0u);
    EXPECT_EQ(fine, 1u);
    PlayItemDesc item{};
    ASSERT_EQ(db.GetPlayList(0)->GetPlayItemGI(0, &item), 0u);
    EXPECT_EQ(item.outTime, unit.endTime);
    Clean();
}

// Recordings closed one after another through the API, three or more on one card: the next
// load replays their journal into every one of them (the journal replays to its end), needs no
// recovery, and counts every chapter, the last recording's too when its close left it in the
// journal alone. The recordings vary in their batches, in whether the writer or the close ends
// the chapter, in a file change, a load before each, a subtitle, a title of its own, GPS and
// face records, the 50 Hz system, the journal brought up to date after each, and calls
// without attribute, readiness or date; the next load is by a new object, after an unload, or
// by the loaded object again.
TEST_F(HdavcRecJournalCard, RecordingsClosedOneAfterAnotherAreAllThereAtTheNextLoad) {
    enum : UInt32 {
        kClosed = 1,        // the close ends each chapter, not the last batch
        kChange = 2,        // the first recording goes on in a new file after its first batch
        kLoads = 4,         // a load before each recording
        kJournalOnly = 8,   // the close writes no set (the clips few enough to stay journalled)
        kSubtitle = 16,     // the date subtitle
        kNewTitle = 32,     // the last recording progressive, in a title of its own
        kSideInfo = 64,     // a GPS fix and a face in each
        kPal = 128,         // a camera of the 50 Hz system
        kUpdate = 256,      // the journal brought up to date after each recording
        kBare = 512,        // no attribute, readiness, date or seamless join
        kAfterUnload = 1024,  // the next load after an unload of the same object
        kLoadAgain = 2048,    // the next load by the loaded object again
    };
    const struct {
        std::vector<std::vector<UInt32>> batches;
        UInt32 how;
    } cases[] = {
        {{{10}, {10}, {10}}, 0},
        {{{50, 50, 30}, {10}, {70}}, kClosed | kJournalOnly},
        {{{10}, {50, 50, 30}, {50, 50, 30}, {10}}, kChange | kSideInfo},
        {{{1, 1, 1}, {1, 1}, {1}}, kClosed | kBare},
        {{{50, 50, 30}, {10}, {10}}, kClosed | kChange | kJournalOnly | kUpdate},
        {{{10}, {50, 50, 30}, {70}}, kLoads | kSubtitle | kNewTitle},
        {{{60, 60, 60, 60, 60}, {60, 60, 60, 60, 60}, {60, 60, 60, 60, 60}}, kJournalOnly | kPal},
        {{{10}, {10}, {10}}, kLoads | kJournalOnly | kAfterUnload},
        {{{10}, {50, 50, 30}, {70}}, kClosed | kNewTitle | kSideInfo | kLoadAgain},
        {{{50, 50, 30}, {10}, {10}}, kJournalOnly | kPal | kBare | kUpdate | kLoadAgain},
    };
    for (const auto& c : cases) {
        const auto& batches = c.batches;
        SCOPED_TRACE(std::to_string(batches.size()) + " recordings, " + std::to_string(c.how));
        NextCard();
        m_attribute = kAttribute;
        m_attribute.pgType = (c.how & kSubtitle) != 0 ? 1 : 0;
        m_pal = (c.how & kPal) != 0;
        m_sideInfo = (c.how & kSideInfo) != 0;
        m_bare = (c.how & kBare) != 0;
        ASSERT_NO_FATAL_FAILURE(Load());
        for (size_t r = 0; r < batches.size(); ++r) {
            if ((c.how & kLoads) != 0 && r != 0) { ASSERT_NO_FATAL_FAILURE(Load()); }
            if ((c.how & kNewTitle) != 0 && r + 1 == batches.size()) m_attribute.pictureType = 1;
            ASSERT_NO_FATAL_FAILURE(Record(batches[r], (c.how & kClosed) == 0, true,
                                           r == 0 && (c.how & kChange) != 0 ? 0 : -1,
                                           (c.how & kJournalOnly) != 0 ? 0 : 1));
            if ((c.how & kUpdate) != 0) { ASSERT_EQ(api->ChkAndUpdateFlash(), 0u); }
        }
        if ((c.how & kAfterUnload) != 0) { ASSERT_EQ(api->Unload(0), 0u); }
        const std::string recorded = Files();
        if ((c.how & (kAfterUnload | kLoadAgain)) != 0)
            ASSERT_EQ(api->Load(dfs, 0, 2), 0u);
        else
            ASSERT_NO_FATAL_FAILURE(Load());
        UInt32 chapters = 0, titles = 0;
        ASSERT_EQ(api->GetSequence()->GetLib()->GetChapterCnt(0, 0xffff, &chapters), 0u);
        EXPECT_EQ(chapters, batches.size());
        ASSERT_EQ(api->GetSequence()->GetLib()->GetTitleCnt(0, &titles), 0u);
        EXPECT_EQ(titles, (c.how & kNewTitle) != 0 ? 2u : 1u);
        bool need = true;
        ASSERT_EQ(api->IsNeedRecovery(&need), 0u);
        EXPECT_FALSE(need);
        EXPECT_EQ(Front()->GetRestore()->FlashReload(), 0u) << "the journal replays to its end";
        EXPECT_TRUE(Files() == recorded) << "the load changed the card's files";
        for (UInt32 n = 0; n < batches.size(); ++n) {
            char stream[16] = {};
            std::snprintf(stream, sizeof stream, "%05u.MTS", n);
            EXPECT_NE(recorded.find(stream), std::string::npos) << stream;
        }
        Clean();
    }
}

// A power cut at every write of the third recording's close (N = 1 until the close is done),
// without the flash journal and, at every third write, with it: the camera started again on the card loads its
// database, the two saved recordings are there and the third whole or not at all, libbluray
// reads the same playlist from the card, fsck finds at most the lost clusters of a cut FAT
// write, and the next recording is made and joins the title. Cut early the write is undone,
// cut late it is finished.
TEST_F(HdavcRecJournalCard, ACutAtEveryWriteOfTheCloseLeavesTheSavedRecordingsAndALoadableDatabase) {
    FSYS_REQUIRE_TOOLS("bd_list_titles", "mcopy");
    for (bool journal : {false, true}) {
        SCOPED_TRACE(journal ? "with the journal" : "without the journal");
        m_journal = journal;
        bool undone = false, finished = false;
        // With the journal every third cut (the journal's records sit between the same writes).
        for (int64_t cut = 1;; cut += journal ? 3 : 1) {
            SCOPED_TRACE("cut after " + std::to_string(cut) + " writes");
            NextCard();
            ASSERT_NO_FATAL_FAILURE(Load());
            ASSERT_NO_FATAL_FAILURE(Record({10}, true, true));
            ASSERT_NO_FATAL_FAILURE(Record({10}, true, true));
            ASSERT_NO_FATAL_FAILURE(Record({10}, true, false));
            const uint64_t before = sim::cardslot_counters(sim::CardKind::Vx).write_calls;
            // The cut reaches the flash at the same write: nothing later of the journal stays.
            sim::cardslot_crash_after(sim::CardKind::Vx, cut, &backuptest::ManagerOnFlash::CutFlash);
            api->CloseRecFile(1, 1);
            const bool cutOff = sim::cardslot_counters(sim::CardKind::Vx).write_calls - before > uint64_t(cut);
            ASSERT_NO_FATAL_FAILURE(RestartAfterPowerCut());
            ASSERT_NO_FATAL_FAILURE(Load());
            bool need = false;
            ASSERT_EQ(api->IsNeedRecovery(&need), 0u);
            if (need) { ASSERT_EQ(api->Recovery(), 0u); }
            UInt32 chapters = 0;
            ASSERT_EQ(api->GetSequence()->GetLib()->GetChapterCnt(0, 0xffff, &chapters), 0u);
            ASSERT_TRUE(chapters == 2 || chapters == 3) << chapters;
            (chapters == 2 ? undone : finished) = true;
            EXPECT_EQ(ClipsLibblurayReads(), int(chapters));
            std::string out;
            EXPECT_TRUE(fsystest::only_lost_clusters(fsystest::fsck(m_image, false, &out), out)) << out;
            EXPECT_EQ(Mtools("mdir -/ -b x:/AVCHD/BDMV").find("BACKUP"), std::string::npos) << "the copies gone";
            const UInt32 loaded = chapters;
            ASSERT_NO_FATAL_FAILURE(Record({10}, true, true));
            ASSERT_EQ(api->GetSequence()->GetLib()->GetChapterCnt(0, 0xffff, &chapters), 0u);
            EXPECT_EQ(chapters, loaded + 1);
            if (!cutOff) break;
        }
        if (!journal) { EXPECT_TRUE(undone && finished) << "cuts before and after the copies were whole"; }
    }
}

// A recording whose close the card refused, its stream on the card whole (the database files
// written after it): the close's journal record balances the recording's and the clip's length
// is the stream's, yet the refused close asks for the recovery. On a card that still refuses
// writes the recovery fails, and the next load asks for the salvage.
TEST_F(HdavcRecJournalCard, ACloseTheCardRefusedAsksForTheRecovery) {
    NextCard();
    ASSERT_NO_FATAL_FAILURE(Load());
    ASSERT_NO_FATAL_FAILURE(Record({10}, true, true));
    ASSERT_NO_FATAL_FAILURE(Record({10}, true, false));
    ASSERT_EQ(Front()->GetDB()->GetFile()->FlushVolume(), 0u);
    sim::cardslot_fail(sim::CardKind::Vx, true, 0, 0xFFFFFFFFu, false, false);
    EXPECT_NE(api->CloseRecFile(1, 1), 0u) << "the card refused the close";
    bool need = false;
    ASSERT_EQ(api->IsNeedRecovery(&need), 0u);
    EXPECT_TRUE(need) << "the refused close asks for the recovery";
    EXPECT_NE(api->Recovery(), 0u) << "the card still refuses writes";
    sim::cardslot_clear_faults(sim::CardKind::Vx);
    api.reset();
    EXPECT_NE(Mtools("mdir -/ -b x:/AVCHD/BDMV/STREAM").find("00001.MTS"), std::string::npos);
    hdAvcIfo_If database(nullptr, 2);
    bool salvage = false, restart = true, reload = true;
    EXPECT_EQ(database.CheckSalvageStatus(dfs, 2, &salvage, &restart, &reload), 0u);
    EXPECT_TRUE(salvage) << "the failed recovery asks for the salvage at the next load";
}
