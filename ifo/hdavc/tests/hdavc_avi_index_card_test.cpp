// The AV-index sequence over a card's own AV index: the still-camera API on the index files
// of a FAT card (its journal on the internal flash) under the AVCHD database. Chapters the
// database recorded while the index knew nothing of them make the load's play-list check
// find the two disagreeing; the database's repair registers the chapters into the index,
// after which the check finds them consistent.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "avindex/dscapi/avi_dsc_acsr.h"
#include "avindex/dscapi/avi_dsc_api.h"
#include "avindex/dscapi/tests/dsc_avchd_steps.h"
#include "flashbackup/backupmgr/tests/manager_on_flash.h"
#include "flashbackup/engine/tests/flash_machine.h"
#include "fs/fsys/fsys.h"
#include "fs/fsys/tests/fsys_fixture.h"
#include "ifo/framework/ifo_framework.h"
#include "ifo/hdavc/DB/hdavc_db.h"
#include "ifo/hdavc/hdavc_content_info.h"
#include "ifo/hdavc/hdavc_frontend.h"
#include "ifo/hdavc/hdavc_ifo_if.h"
#include "ifo/hdavc/hdavc_lib.h"
#include "ifo/hdavc/hdavc_sequence.h"
#include "mpr/dfs/tests/dfs_fixture.h"
#include "sim/cardslot/cardslot.h"
#include "tools/avchd/avchd_recording.h"
#include "ifo/hdavc/tests/hdavc_avi_index_card_fixture.h"
#include "mpr/utils/clock_lib.h"

namespace {

using hdavctest::HdavcAviIndexCard;

using pub_EntryId::EntryId;
using Seq = hdAvcIfo_AVISequence;
using Api = avi_DscApi;

TEST_F(HdavcAviIndexCard, ChaptersTheIndexLacksAreFoundByTheCheckAndRegisteredByTheRepair) {
    ASSERT_NO_FATAL_FAILURE(Load());
    ASSERT_NO_FATAL_FAILURE(Record(2));
    EXPECT_EQ(IndexedAvcHdContents(), 0u);
    // Nothing vouches for the database any more: the next load checks it against the index.
    ASSERT_EQ(avi->SetAvcHdState(2), Api::ER_OK);
    ASSERT_NO_FATAL_FAILURE(Load());
    bool need = false;
    ASSERT_EQ(api->IsNeedRepair(&need), 0u);
    EXPECT_TRUE(need) << "two chapters the index lacks";
    uint32_t state = 9;
    ASSERT_EQ(avi->GetAvcHdState(&state), Api::ER_OK);
    EXPECT_EQ(state, 1u) << "the index is told they disagree";

    ASSERT_EQ(api->BeginRepair(0, nullptr), 0u);
    const UInt32 exec = api->ExecRepair();
    ASSERT_TRUE(exec == 0u || exec == 0xa0f20021u) << std::hex << exec;
    UInt32 toRegister = 0;
    ASSERT_EQ(api->GetNeedRegisterCount(&toRegister), 0u);
    EXPECT_EQ(toRegister, 2u);
    for (UInt32 i = 0; i < toRegister; ++i) {
        EntryId entry{};
        ASSERT_EQ(api->GetNextRegisterContent(&entry), 0u) << i;
        ASSERT_EQ(api->SetThumbnailPBAttribute(&entry, 0), 0u) << i;
        // The index keeps no thumbnail of a repaired chapter: the media manager's repair at a
        // load, which makes none, registers as the repair screen's does.
        ASSERT_EQ(api->RegisterContent(i == 0 ? nullptr : static_cast<const void*>("thumbnail")), 0u) << i;
    }
    ASSERT_EQ(api->EndRepair(), 0u);
    EXPECT_EQ(IndexedAvcHdContents(), 2u);
    // Each registered content plays as long as its chapter (the index keeps its duration in
    // its own clock's ticks, and gives it back in milliseconds).
    for (UInt32 chapter = 1; chapter <= 2; ++chapter) {
        UInt64 ticks = 0;
        ASSERT_EQ(api->GetSequence()->GetLib()->GetChapterPbTime(0, 0xffff, chapter, &ticks), 0u);
        const MPR::EntryId entry{0, 1, chapter};  // both recorded the same day: one date group
        uint32_t playlist = 0, duration = 0;
        ASSERT_EQ(avi->GetAvcHdPbInfo(&entry, &playlist, &duration), Api::ER_OK) << chapter;
        EXPECT_EQ(duration, ticks / 90) << chapter;
        // And it was recorded when its chapter's mark says.
        Int16 zone = 0;
        UInt8 date[7] = {};
        ASSERT_EQ(api->GetSequence()->GetLib()->GetChapterRecDateTime(0, 0xffff, chapter, &zone, date), 0u);
        DscAvcHdContentAttrib attribute{};
        ASSERT_EQ(avi->GetAvcHdContentAttribute(&entry, &playlist, &attribute), Api::ER_OK) << chapter;
        EXPECT_EQ(attribute.firstTime.year, date[0] << 8 | date[1]) << chapter;
        EXPECT_EQ(attribute.firstTime.month, date[2]) << chapter;
        EXPECT_EQ(attribute.firstTime.day, date[3]) << chapter;
        EXPECT_EQ(attribute.firstTime.minute, date[5]) << chapter;
    }
    ASSERT_EQ(avi->GetAvcHdState(&state), Api::ER_OK);
    EXPECT_EQ(state, 0u);
    // Committed to both copies of the index, the status file back at 0.
    const std::vector<uint8_t> original = fsystest::read_file("A:\\AVF_INFO\\AVIN0001.INP");
    EXPECT_FALSE(original.empty());
    EXPECT_EQ(fsystest::read_file("A:\\AVF_INFO\\AVIN0001.BNP"), original);
    const std::vector<uint8_t> stat = fsystest::read_file("A:\\AVF_INFO\\STAT0000.BIN");
    ASSERT_EQ(stat.size(), 20u);
    EXPECT_EQ(stat[4] | stat[5] << 8 | stat[6] << 16 | stat[7] << 24, 0) << "status";

    // The card's files read again hold the two.
    api.reset();
    avi->NotifyPullOutMedia();
    ASSERT_EQ(avi->DiskLoad(), Api::ER_OK);
    EXPECT_EQ(avi->GetAviState(), 1u);
    EXPECT_EQ(IndexedAvcHdContents(), 2u);
    uint32_t listed = 0;
    ASSERT_EQ(avi->GetContentsCountByType(0x10, &listed), Api::ER_OK);
    EXPECT_EQ(listed, 2u) << "the private file's AVCHD entries are the repaired index's";
    // A check on the next load finds index and database agreeing.
    ASSERT_EQ(avi->SetAvcHdState(2), Api::ER_OK);
    ASSERT_NO_FATAL_FAILURE(Load());
    ASSERT_EQ(api->IsNeedRepair(&need), 0u);
    EXPECT_FALSE(need);
    // Unloaded, the card is sound to fsck.
    ASSERT_EQ(api->Unload(0), 0u);
    avi->UnloadForUnmount();
    std::string out;
    EXPECT_EQ(fsystest::fsck(m_image, false, &out), 0) << out;
}

// The index's entries of two recorded chapters, as the movie play asks for them after the
// next load: each one's play thumbnail and content information from the index (found, its
// duration as the index gives it), and its playback opened on the chapter the index gives for
// the entry and read from that chapter's clip, though nothing was recorded since the load. A
// category the index does not keep, and a request without its record, are refused.
TEST_F(HdavcAviIndexCard, TheIndexsEntriesShowTheirInformationAndPlayTheirChapters) {
    ASSERT_NO_FATAL_FAILURE(Load());
    const std::vector<UInt8> extension = Extension();
    for (int k = 0; k < 2; ++k) {
        Seq::ContentRecorded created{};
        ASSERT_NO_FATAL_FAILURE(RecordOnIndex(&created));
        ASSERT_EQ(api->RegisterContent(&created, extension.data(), 0, nullptr, nullptr, 0, nullptr, 0, nullptr), 0u);
    }
    ASSERT_EQ(IndexedAvcHdContents(), 2u);
    ASSERT_NO_FATAL_FAILURE(Load());
    for (UInt32 n = 1; n <= 2; ++n) {
        SCOPED_TRACE(n);
        const EntryId entry{0, 1, n};
        UInt8 room[HdAvcThumbnailRequest::kContentInfoSize] = {};
        char name[33] = {};
        UInt8 thumbnail[8] = {};
        HdAvcThumbnailRequest request{4, sizeof name, 3, 0, name, thumbnail, 0, 0, 0, room};
        ASSERT_EQ(api->GetPlayThumbnailInfo(&entry, &request), 0u);
        EXPECT_LE(request.kind, 3u);
        hdAvcIfo_ContentInfo content{};
        std::memcpy(&content, room, sizeof content);
        EXPECT_EQ(content.bValid, 1);
        const MPR::EntryId at{0, 1, n};
        uint32_t playlist = 0, duration = 0;
        ASSERT_EQ(avi->GetAvcHdPbInfo(&at, &playlist, &duration), Api::ER_OK);
        EXPECT_EQ(content.duration, duration);
        EXPECT_NE(content.audioChannels, 0u) << "a channel code of 0 is reported as 255";

        ASSERT_EQ(api->SetPBAttribute(0, 0, 0, 0, &entry, 0, 0, nullptr, 0), 0u);
        ASSERT_EQ(api->OpenPBFile(), 0u);
        hdAvcIfo_ReadInfo read{};
        ASSERT_EQ(api->GetReadInfo(&read), 0u) << "the chapter's clip is read";
        char clip[16] = {};
        std::snprintf(clip, sizeof clip, "%05u.MTS", n - 1);
        EXPECT_EQ(std::string(read.fileName, 9), clip);
        ASSERT_EQ(api->ClosePBFile(), 0u);
    }
    const EntryId other{4, 1, 1};
    EXPECT_EQ(api->SetPBAttribute(0, 0, 0, 0, &other, 0, 0, nullptr, 0), 0xa0810001u);
    const EntryId first{0, 1, 1};
    EXPECT_EQ(api->GetPlayThumbnailInfo(&first, nullptr), 0xa0810001u);
}

// Playback that goes on in the index's next content: from the first of two recorded
// contents to the second (its chapter's clip opened from the start), not past the last (the
// entry and the open file stay), and backwards (a coding type with no skip count), with the
// last playback's attributes, from the second to the first.
TEST_F(HdavcAviIndexCard, PlaybackGoesOnInTheIndexsNextContent) {
    ASSERT_NO_FATAL_FAILURE(Load());
    const std::vector<UInt8> extension = Extension();
    for (int k = 0; k < 2; ++k) {
        Seq::ContentRecorded created{};
        ASSERT_NO_FATAL_FAILURE(RecordOnIndex(&created));
        ASSERT_EQ(api->RegisterContent(&created, extension.data(), 0, nullptr, nullptr, 0, nullptr, 0, nullptr), 0u);
    }
    ASSERT_NO_FATAL_FAILURE(Load());
    Seq* sequence = Sequence();
    ASSERT_NE(sequence, nullptr);
    const struct {
        UInt32 from;
        UInt32 codingType;
        bool secondForm;
        UInt8 moved;
        UInt32 now;
    } cases[] = {{1, 0, false, 1, 2}, {2, 0, false, 0, 2}, {2, 1, true, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        SCOPED_TRACE(c.codingType);
        const EntryId entry{0, 1, c.from};
        ASSERT_EQ(api->SetPBAttribute(0, c.codingType, 0, 0, &entry, 0, 0, nullptr, 0), 0u);
        ASSERT_EQ(api->OpenPBFile(), 0u);
        UInt8 moved = 9;
        ASSERT_EQ(c.secondForm ? sequence->SetNextPbAttribute(&moved)
                               : sequence->SetNextPbAttribute(0, c.codingType, 0, 0, &moved),
                  0u);
        EXPECT_EQ(moved, c.moved);
        EXPECT_EQ(sequence->GetEntryId().contentId, c.now);
        hdAvcIfo_ReadInfo read{};
        ASSERT_EQ(api->GetReadInfo(&read), 0u) << "a playback file is open";
        char clip[16] = {};
        std::snprintf(clip, sizeof clip, "%05u.MTS", c.now - 1);
        EXPECT_EQ(std::string(read.fileName, 9), clip);
        ASSERT_EQ(api->ClosePBFile(), 0u);
    }
    EXPECT_EQ(sequence->SetNextPbAttribute(nullptr), hdavc::kBadArgument);
}

// Continuous playback of the date list across a change of day: two contents recorded a day
// apart are the first of date groups 1 and 2 and chapters 1 and 2 of the original title. The
// presentation of each entry point names the index's entry of the chapter being played, so
// when the playback reaches chapter 2 the entry becomes {0, 2, 1}, the next content in the
// index, not a second content of the first day.
TEST_F(HdavcAviIndexCard, ContinuousPlaybackFollowsTheChaptersIntoTheIndexsNextDateGroup) {
    ASSERT_NO_FATAL_FAILURE(Load());
    const std::vector<UInt8> extension = Extension();
    // The index files a content under the local day of its registration: the second one is
    // registered with the camera's zone a whole day further east, on the next local day.
    Int16 zone = 0;
    UInt8 dst = 0;
    ClockLib::GetTimezone(&zone, &dst);
    const Int16 zones[2] = {-720, 720};
    for (Int16 registered : zones) {
        ASSERT_EQ(ClockLib::SetTimezone(registered, 0), 0);
        Seq::ContentRecorded created{};
        ASSERT_NO_FATAL_FAILURE(RecordOnIndex(&created));
        const UInt32 rc = api->RegisterContent(&created, extension.data(), 0, nullptr, nullptr, 0, nullptr, 0, nullptr);
        ASSERT_EQ(ClockLib::SetTimezone(zone, dst), 0);
        ASSERT_EQ(rc, 0u);
    }
    ASSERT_NO_FATAL_FAILURE(Load());
    uint32_t second = 0;
    ASSERT_EQ(avi->GetDateContentCount(2, 2, &second), Api::ER_OK);
    ASSERT_EQ(second, 1u) << "one date group a day";
    Seq* sequence = Sequence();
    ASSERT_NE(sequence, nullptr);
    const EntryId start{0, 1, 1};
    ASSERT_EQ(api->SetPBAttribute(1, 0, 0, 0, &start, 0, 0, nullptr, 0), 0u);
    ASSERT_EQ(api->OpenPBFile(), 0u);
    UInt8 stream[8], video[24], audio[8], place[52], ptm[56], effect[2][68];
    std::vector<EntryId> seen;
    for (int step = 0; step < 8; ++step) {
        EntryId entry{9, 9, 9};
        if (api->MakePresentationInfo(stream, video, audio, place, ptm, &entry, effect[0], effect[1]) != 0u) break;
        EntryId placed{};
        std::memcpy(&placed, place + 4, sizeof placed);
        EXPECT_EQ(std::memcmp(&placed, &entry, sizeof entry), 0) << "the place part names the same entry";
        if (seen.empty() || std::memcmp(&seen.back(), &entry, sizeof entry) != 0) seen.push_back(entry);
    }
    ASSERT_EQ(seen.size(), 2u) << "the first chapter's entry, then the second's";
    EXPECT_EQ(seen[0].entryType, 0u);
    EXPECT_EQ(seen[0].groupId, 1u);
    EXPECT_EQ(seen[0].contentId, 1u);
    EXPECT_EQ(seen[1].entryType, 0u);
    EXPECT_EQ(seen[1].groupId, 2u) << "the second day's date group";
    EXPECT_EQ(seen[1].contentId, 1u);
    EXPECT_EQ(sequence->GetEntryId().groupId, 2u);
    ASSERT_EQ(api->ClosePBFile(), 0u);
}

// Chapters deleted through the index's entries, one at a time: the content named goes from
// the database and from the index, the other one staying in both and in the play list, its
// entry playing as long as its chapter; the last one takes the play list with it. An
// entry naming a chapter of no group names no content of the index: it is refused and deletes
// nothing (it is not every chapter of every group). The edits need the database's journal.
class HdavcAviIndexEdit : public HdavcAviIndexCard {
protected:
    bool Journalled() const override { return true; }
};

TEST_F(HdavcAviIndexEdit, AChapterDeletedThroughItsIndexEntryLeavesTheOthers) {
    ASSERT_NO_FATAL_FAILURE(LoadJournalled());
    const std::vector<UInt8> extension = Extension();
    for (int k = 0; k < 2; ++k) {
        Seq::ContentRecorded created{};
        ASSERT_NO_FATAL_FAILURE(RecordOnIndex(&created));
        ASSERT_EQ(api->RegisterContent(&created, extension.data(), 0, nullptr, nullptr, 0, nullptr, 0, nullptr), 0u);
    }
    ASSERT_EQ(IndexedAvcHdContents(), 2u);
    auto lib = [&] { return api->GetSequence()->GetLib(); };
    auto chapters = [&] {
        UInt32 n = 99;
        EXPECT_EQ(lib()->GetChapterCnt(0, 0xffff, &n), 0u);
        return n;
    };
    std::vector<UInt8> work(0x300000);
    const struct {
        EntryId entry;
        UInt32 result, left;
    } steps[] = {
        {{0, 0xffffffff, 1}, hdavc::kBadArgument, 2},  // no group: refused, nothing deleted
        {{0, 1, 2}, 0, 1},                             // the second chapter
        {{0, 1, 1}, 0, 0},                             // the last one, with its play list
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.entry.groupId);
        SCOPED_TRACE(step.entry.contentId);
        EXPECT_EQ(api->DeleteChapter(&step.entry, 1, work.data(), static_cast<UInt32>(work.size())), step.result);
        EXPECT_EQ(chapters(), step.left);
        EXPECT_EQ(IndexedAvcHdContents(), step.left);
        EXPECT_EQ(Status(), 0u);
        EXPECT_EQ(fsystest::read_file("A:\\AVF_INFO\\AVIN0001.BNP"), fsystest::read_file("A:\\AVF_INFO\\AVIN0001.INP"));
        EXPECT_EQ(fsystest::read_file("A:\\AVCHD\\BDMV\\PLAYLIST\\00000.MPL").empty(), step.left == 0);
        if (step.left == 0) continue;
        // The chapter left is the first: its entry plays as long as it.
        UInt64 chapter = 0;
        ASSERT_EQ(lib()->GetChapterPbTime(0, 0xffff, 1, &chapter), 0u);
        const MPR::EntryId first{0, 1, 1};
        uint32_t playlist = 0, duration = 0;
        ASSERT_EQ(avi->GetAvcHdPbInfo(&first, &playlist, &duration), Api::ER_OK);
        EXPECT_EQ(duration, chapter / 90);
        UInt32 avcHdChapter = 0;
        ASSERT_EQ(avi->GetAvcHdContentAttribute(0, 1, 1, &avcHdChapter), Api::ER_OK);
        EXPECT_EQ(avcHdChapter, 1u);
    }
    // The journal and the card's files read again agree.
    ASSERT_NO_FATAL_FAILURE(LoadJournalled());
    EXPECT_EQ(chapters(), 0u);
    ASSERT_EQ(api->Unload(0), 0u);
    api.reset();
    avi->NotifyPullOutMedia();
    ASSERT_EQ(avi->DiskLoad(), Api::ER_OK);
    EXPECT_EQ(IndexedAvcHdContents(), 0u);
    avi->UnloadForUnmount();
    std::string out;
    EXPECT_EQ(fsystest::fsck(m_image, false, &out), 0) << out;
}

// The content information of an index entry says whether its chapter may be changed: a
// chapter recorded is read/write (the movie play offers to delete it), one protected in the
// database read only, and read/write again once released.
TEST_F(HdavcAviIndexEdit, AChaptersContentInformationIsReadOnlyOnlyWhileItIsProtected) {
    ASSERT_NO_FATAL_FAILURE(LoadJournalled());
    const std::vector<UInt8> extension = Extension();
    Seq::ContentRecorded created{};
    ASSERT_NO_FATAL_FAILURE(RecordOnIndex(&created));
    ASSERT_EQ(api->RegisterContent(&created, extension.data(), 0, nullptr, nullptr, 0, nullptr, 0, nullptr), 0u);
    const EntryId entry{0, 1, 1};
    auto protect = [&] {
        UInt8 room[HdAvcThumbnailRequest::kContentInfoSize] = {};
        char name[33] = {};
        UInt8 thumbnail[8] = {};
        HdAvcThumbnailRequest request{4, sizeof name, 3, 0, name, thumbnail, 0, 0, 0, room};
        EXPECT_EQ(api->GetPlayThumbnailInfo(&entry, &request), 0u);
        hdAvcIfo_ContentInfo content{};
        std::memcpy(&content, room, sizeof content);
        return content.protect;
    };
    EXPECT_NE(protect(), 0u) << "read/write";
    std::vector<UInt8> work(0x300000);
    const UInt32 size = static_cast<UInt32>(work.size());
    ASSERT_EQ(api->ProtectChapter(&entry, 1, work.data(), size, 1), 0u);
    EXPECT_EQ(protect(), 0u) << "protected: read only";
    ASSERT_EQ(api->ProtectChapter(&entry, 1, work.data(), size, 0), 0u);
    EXPECT_NE(protect(), 0u) << "released";
    ASSERT_EQ(api->Unload(0), 0u);
}

// The database made anew empties the index of its AVCHD contents: the database's format mark,
// the index's removal in batches of ten, committed to both copies; the index then agrees with
// the empty database and its private file lists no AVCHD content.
TEST_F(HdavcAviIndexCard, TheRemovalForARenewedDatabaseEmptiesTheIndexOfItsChapters) {
    ASSERT_NO_FATAL_FAILURE(RepairIntoIndex(2));

    api.reset();
    uint32_t contents = 0, playlist = 0, removed = 0, done = 0;
    ASSERT_EQ(avi->GetAvcHdContentCountForRepair(&contents, &playlist), Api::ER_OK);
    ASSERT_EQ(avi->BeginRepair(1), Api::ER_OK);  // a new AVCHD database
    ASSERT_EQ(avi->NotifyDeleteAvcHdContentForRepair(), Api::ER_OK);
    ASSERT_EQ(avi->BeginDeleteAvcHdContentForRepair(), Api::ER_OK);
    for (int batch = 0; batch < 10 && removed < contents; ++batch) {
        ASSERT_EQ(avi->ExecDeleteAvcHdContentForRepair(10, &done), Api::ER_OK);
        removed += done;
    }
    EXPECT_EQ(removed, 2u);
    ASSERT_EQ(avi->EndDeleteAvcHdContentForRepair(), Api::ER_OK);
    ASSERT_EQ(avi->EndRepair(), Api::ER_OK);
    uint32_t state = 9;
    ASSERT_EQ(avi->GetAvcHdState(&state), Api::ER_OK);
    EXPECT_EQ(state, 0u);
    EXPECT_EQ(fsystest::read_file("A:\\AVF_INFO\\AVIN0001.BNP"), fsystest::read_file("A:\\AVF_INFO\\AVIN0001.INP"));
    avi->NotifyPullOutMedia();
    ASSERT_EQ(avi->DiskLoad(), Api::ER_OK);
    EXPECT_EQ(avi->GetAviState(), 1u);
    EXPECT_EQ(IndexedAvcHdContents(), 0u);
    uint32_t listed = 9;
    ASSERT_EQ(avi->GetContentsCountByType(0x10, &listed), Api::ER_OK);
    EXPECT_EQ(listed, 0u);
}

}  // namespace

namespace {

// The chapter count of the play-list category is the index's count of its play-list
// contents: after the repair registered the database's two chapters, none of them in the
// play list, the AV-index sequence counts what the index and the database itself count there.
TEST_F(HdavcAviIndexCard, ThePlayListCategorysChapterCountIsTheIndexs) {
    ASSERT_NO_FATAL_FAILURE(RepairIntoIndex(2));
    uint32_t contents = 0, playlist = 9;
    ASSERT_EQ(avi->GetAvcHdContentCountForRepair(&contents, &playlist), Api::ER_OK);
    UInt32 own = 9;
    ASSERT_EQ(api->GetSequence()->GetLib()->GetChapterCnt(1, 1, &own), 0u);
    EXPECT_EQ(own, playlist) << "the database's play list";
    UInt32 count = 9;
    ASSERT_EQ(api->GetChapterCnt(1, 1, &count), 0u);
    EXPECT_EQ(count, playlist);
    ASSERT_EQ(api->GetChapterCnt(0, 0xffffffff, &count), 0u);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(api->GetChapterCnt(1, 2, &count), 0xa0810001u);
}

// The database asks the index whether a salvage or a recovery is due and what the salvage
// wants (the index answers its three outputs together): nothing open, nothing due; a
// deletion's start mark open, a salvage of type 2 due, which needs no thumbnails.
TEST_F(HdavcAviIndexCard, TheDatabaseAsksTheIndexWhetherASalvageIsDue) {
    ASSERT_NO_FATAL_FAILURE(Load());
    bool need = true, thumbnail = true;
    ASSERT_EQ(api->IsNeedSalvage(&need), 0u);
    EXPECT_FALSE(need);
    ASSERT_EQ(api->IsNeedRecovery(&need), 0u);
    EXPECT_FALSE(need);
    ASSERT_EQ(avi->DeleteStartAvcHdContent(0, 1, 1), Api::ER_OK);
    ASSERT_EQ(api->IsNeedSalvage(&need), 0u);
    EXPECT_TRUE(need);
    ASSERT_EQ(Sequence()->GetSalvageInfo(&need, &thumbnail), 0u);
    EXPECT_TRUE(need);
    EXPECT_FALSE(thumbnail);
    ASSERT_EQ(avi->CancelDeleteStartAvcHdContent(), Api::ER_OK);
    ASSERT_EQ(api->IsNeedSalvage(&need), 0u);
    EXPECT_FALSE(need);
}

}  // namespace

namespace {

// A recording on the card's index: the index is told the profile it begins in (the journal's
// recording start holds it, 1440 x 1080 interlaced HQ, which becomes the content's) and
// counts it in progress; the writer's registration of the finished clip (its record as the database
// gives it, at whatever address the writer keeps it; its GPS entries, of which those at and
// after the clip's end are dropped; its extension block) reaches the index, which is written
// with its backup at once; the clip plays as long as its chapter, with its two GPS entries
// inside it; the private file lists it. A start the index refuses (a profile of no mode of
// the camera) leaves no file open; a missing record is refused.
TEST_F(HdavcAviIndexCard, ARecordingBeginsInTheIndexAndItsContentIsRegisteredThere) {
    ASSERT_NO_FATAL_FAILURE(Load());
    const hdAvcIfo_RecAttribute attribute{16, 0, 0, 2, 1, 0};
    ASSERT_EQ(api->SetRecAttribute(&attribute), 0u);
    ASSERT_EQ(api->MovieRecReady(), 0u);
    UInt32 handle = 0;
    ASSERT_EQ(api->OpenRecFile(0, &handle), 0u);
    EXPECT_EQ(avi->GetImpl()->GetAvcHdRecCount(), 1u);
    // The journal knows the recording: cut off now, the salvage would register it.
    uint32_t salvageType = 9;
    uint8_t thumbnail = 9, rescue = 9;
    ASSERT_EQ(avi->GetSalvageType(2, &salvageType, &thumbnail, &rescue), Api::ER_OK);
    EXPECT_EQ(salvageType, 1u);
    std::string packets(192 * 100, static_cast<char>(0xff));
    for (size_t p = 0; p < 100; ++p) packets[p * 192 + 4] = 0x47;
    UInt32 written = 0;
    ASSERT_EQ(dfs->Write(handle, packets.data(), static_cast<UInt32>(packets.size()), &written), 0u);
    const hdAvcIfo_EpRecord units[2] = {{45000, 90000, 45000, 50, 10}, {90000, 135000, 90000, 50, 10}};
    ASSERT_EQ(api->AddEPInfo(units, 2, 1, nullptr, nullptr, 0), 0u);
    ASSERT_EQ(api->CloseRecFile(1, 1), 0u);
    UInt32 chapters = 0;
    ASSERT_EQ(api->GetSequence()->GetLib()->GetChapterCnt(0, 0xffff, &chapters), 0u);
    EXPECT_EQ(chapters, 1u);
    // The writer keeps the record in a byte buffer of its own.
    alignas(8) UInt8 buffer[sizeof(Seq::ContentRecorded) + 4] = {};
    UInt8* record = buffer + 4;
    ASSERT_EQ(api->GetContentRecorded(record), 0u);
    std::vector<MPR::GpsInfoWithTime> gps(3);
    for (UInt32 i = 0; i < 3; ++i) {
        gps[i].time = 90000ull * i;
        gps[i].gpsInfo.bStatusValid = 1;
    }
    const std::vector<UInt8> extension = Extension();
    ASSERT_EQ(api->RegisterContent(record, extension.data(), 0, nullptr, nullptr, 3, gps.data(), 0, nullptr), 0u);
    EXPECT_EQ(IndexedAvcHdContents(), 1u);
    EXPECT_EQ(avi->GetImpl()->GetAvcHdRecCount(), 0u);
    EXPECT_EQ(Status(), 0u);
    EXPECT_EQ(fsystest::read_file("A:\\AVF_INFO\\AVIN0001.BNP"), fsystest::read_file("A:\\AVF_INFO\\AVIN0001.INP"));
    UInt64 ticks = 0;
    ASSERT_EQ(api->GetSequence()->GetLib()->GetChapterPbTime(0, 0xffff, 1, &ticks), 0u);
    const MPR::EntryId entry{0, 1, 1};
    uint32_t playlist = 0, duration = 0;
    ASSERT_EQ(avi->GetAvcHdPbInfo(&entry, &playlist, &duration), Api::ER_OK);
    EXPECT_EQ(duration, ticks / 90);
    EXPECT_EQ(duration, 2000u);
    std::vector<uint8_t> records(120 * 4);
    const CS_AviEntryPos first{1, 1};
    uint32_t copied = 0, total = 0;
    ASSERT_EQ(avi->GetAviAcsrInstance()->GetConsistencyRecords(2, 0, &first, 1, 4, records.data(), &copied, &total), 0u);
    EXPECT_EQ(total, 2u) << "the entries at 0 and 1 s; the one at 2 s is the clip's end";
    uint32_t listed = 0;
    ASSERT_EQ(avi->GetContentsCountByType(0x10, &listed), Api::ER_OK);
    EXPECT_EQ(listed, 1u);
    // The profile the recording began in is the content's.
    DscAvcHdContentAttrib clipAttribute{};
    ASSERT_EQ(avi->GetAvcHdContentAttribute(&entry, &playlist, &clipAttribute), Api::ER_OK);
    EXPECT_EQ(clipAttribute.width, 1440u);
    EXPECT_EQ(clipAttribute.height, 1080u);
    ASSERT_EQ(avi->GetSalvageType(2, &salvageType, &thumbnail, &rescue), Api::ER_OK);
    EXPECT_EQ(salvageType, 0u) << "the journal closed the recording";

    // The index refuses the next start: no recording file.
    const hdAvcIfo_RecAttribute xp{20, 0, 0, 2, 1, 0};
    if (api->SetRecAttribute(&xp) == 0 && api->MovieRecReady() == 0) {
        EXPECT_NE(api->OpenRecFile(0, &handle), 0u);
        EXPECT_FALSE(Front()->IsRecFileOpen());
    }
    EXPECT_EQ(api->RegisterContent(nullptr, nullptr, 0, nullptr, nullptr, 0, nullptr, 0, nullptr), hdavc::kBadArgument);
    EXPECT_EQ(IndexedAvcHdContents(), 1u);
}

// A power cut in the registration of a recorded clip, after each number of the card's writes
// into it: the next load's salvage registers the clip again when the index lost it (also when
// the index files were never touched) and leaves it when the index kept it, never twice; the
// backup is brought up to the original, and the card is sound to fsck.
class HdavcAviRegisterCut : public HdavcAviIndexCard, public ::testing::WithParamInterface<int> {
protected:
    bool Journalled() const override { return true; }
};

TEST_P(HdavcAviRegisterCut, ThePowerCutInARegistrationIsSalvagedOnceAtTheNextLoad) {
    ASSERT_NO_FATAL_FAILURE(LoadJournalled());
    Seq::ContentRecorded created{};
    ASSERT_NO_FATAL_FAILURE(RecordOnIndex(&created));
    const std::vector<UInt8> extension = Extension();
    ArmCut(GetParam());
    api->RegisterContent(&created, extension.data(), 0, nullptr, nullptr, 0, nullptr, 0, nullptr);
    ASSERT_NO_FATAL_FAILURE(PowerCutAndRestart());

    // The camera starts again: the database loaded over the index, the salvage it asks for.
    ASSERT_NO_FATAL_FAILURE(LoadJournalled());
    bool need = false;
    ASSERT_EQ(api->IsNeedSalvage(&need), 0u);
    UInt32 registered = 0;
    if (need) {
        UInt32 rc = api->Salvage();
        for (UInt32 guard = 0; rc == 0xa0f20021u && guard < 4; ++guard) {
            EntryId entry{};
            ASSERT_EQ(api->GetNextRegisterContent(&entry), 0u);
            EXPECT_EQ(entry.groupId, 1u);
            EXPECT_EQ(entry.contentId, 1u);
            ASSERT_EQ(api->SetThumbnailPBAttribute(&entry, 0), 0u);
            ASSERT_EQ(api->RegisterContent(static_cast<const void*>(extension.data())), 0u);
            ++registered;
            rc = Sequence()->GetOperationMode() == Seq::kNormalMode ? 0u : 0xa0f20021u;
        }
        ASSERT_EQ(rc, 0u) << std::hex << rc;
    }
    EXPECT_LE(registered, 1u);
    // The card loaded again as the media manager loads it, an index the load finds damaged
    // rescued as its repair does it.
    api.reset();
    avi->NotifyPullOutMedia();
    ASSERT_EQ(avi->DiskLoad(), Api::ER_OK);
    const uint32_t state = avi->GetAviState();
    if (state == 0 || (state >= 3 && state <= 6)) {
        ASSERT_EQ(avi->BeginRepair(0), Api::ER_OK);
        ASSERT_EQ(avi->FormatRescue(), Api::ER_OK);
        ASSERT_EQ(avi->EndRepair(), Api::ER_OK);
    }
    EXPECT_EQ(avi->GetAviState(), 1u);
    const uint32_t indexed = LoadedAvcHdContents();
    EXPECT_EQ(indexed, 1u) << "the clip in the index, once (" << registered << " registered by the salvage)";
    EXPECT_EQ(Status(), 0u);
    // The backup brought up to the original.
    EXPECT_EQ(fsystest::read_file("A:\\AVF_INFO\\AVIN0001.BNP"), fsystest::read_file("A:\\AVF_INFO\\AVIN0001.INP"));
    if (indexed == 1) {
        const MPR::EntryId entry{0, 1, 1};
        uint32_t playlist = 0, duration = 0;
        ASSERT_EQ(avi->GetAvcHdPbInfo(&entry, &playlist, &duration), Api::ER_OK);
        EXPECT_EQ(duration, 2000u);
    }
    // Loaded again: nothing more to salvage, the count as it was.
    avi->NotifyPullOutMedia();
    ASSERT_EQ(avi->DiskLoad(), Api::ER_OK);
    EXPECT_EQ(LoadedAvcHdContents(), indexed);
    ASSERT_NO_FATAL_FAILURE(LoadJournalled());
    ASSERT_EQ(api->IsNeedSalvage(&need), 0u);
    EXPECT_FALSE(need);
    ASSERT_EQ(api->Unload(0), 0u);
    avi->UnloadForUnmount();
    std::string out;
    EXPECT_EQ(fsystest::fsck(m_image, false, &out), 0) << out;
}

// The cut after 0, 1, ... writes of the card: before the status, inside the original, inside
// the backup, after the last; 1000 is no cut at all.
INSTANTIATE_TEST_SUITE_P(Cuts, HdavcAviRegisterCut, ::testing::Values(0, 1, 2, 4, 8, 16, 24, 32, 48, 64, 96, 128, 1000));

}  // namespace

namespace {

// The removal for a renewed AVCHD database (the format rescue's) cut off by a power loss in
// its commit, after each number of the card's writes: the next load asks for the salvage, the
// index files' own (5, rescue); the rescue rolls the original back from the backup (the index
// before the removal, its two chapters), cancels the journal's format start and answers
// ER_FAILED, the medium to be formatted again. Cut in its backup phase (the original complete)
// the rescue answers ER_OK and the next load's rescue brings the backup up to the original.
class HdavcAviFormatCut : public HdavcAviIndexCard, public ::testing::WithParamInterface<int> {
protected:
    // The card writes of the commit before its backup phase: the status and the original, and
    // the volume's marks in use and clean (FSInfo) around the changes before them.
    static constexpr int kBackupPhase = 5;
};

TEST_P(HdavcAviFormatCut, AnAvcHdFormatCutOffInItsCommitIsRolledBackByTheSalvageRescue) {
    ASSERT_NO_FATAL_FAILURE(RepairIntoIndex(2));
    api.reset();
    const std::vector<uint8_t> before = fsystest::read_file("A:\\AVF_INFO\\AVIN0001.INP");
    ASSERT_EQ(fsystest::read_file("A:\\AVF_INFO\\AVIN0001.BNP"), before);
    ASSERT_EQ(avi->BeginRepair(1), Api::ER_OK);
    ASSERT_EQ(avi->NotifyDeleteAvcHdContentForRepair(), Api::ER_OK);
    ASSERT_EQ(avi->BeginDeleteAvcHdContentForRepair(), Api::ER_OK);
    uint32_t done = 0;
    ASSERT_EQ(avi->ExecDeleteAvcHdContentForRepair(10, &done), Api::ER_OK);
    ASSERT_EQ(done, 2u);
    ArmCut(GetParam());
    avi->EndDeleteAvcHdContentForRepair();
    ASSERT_NO_FATAL_FAILURE(PowerCutAndRestart());
    ASSERT_EQ(avi->GetAviState(), 2u) << "the salvage asked for";
    ASSERT_EQ(avi->BeginSalvage(), Api::ER_OK);
    uint32_t type = 9;
    uint8_t thumbnail = 9, rescue = 9;
    ASSERT_EQ(avi->GetSalvageType(2, &type, &thumbnail, &rescue), Api::ER_OK);
    EXPECT_EQ(type, 5u);
    EXPECT_EQ(thumbnail, 0);
    EXPECT_EQ(rescue, 1);
    const uint32_t rescued = avi->SalvageRescue();
    ASSERT_EQ(avi->EndSalvage(), Api::ER_OK);
    const std::vector<uint8_t> original = fsystest::read_file("A:\\AVF_INFO\\AVIN0001.INP");
    if (GetParam() < kBackupPhase) {
        EXPECT_EQ(rescued, Api::ER_FAILED);
        EXPECT_EQ(original, before) << "rolled back from the backup";
        EXPECT_EQ(fsystest::read_file("A:\\AVF_INFO\\AVIN0001.BNP"), original);
    } else {
        EXPECT_EQ(rescued, Api::ER_OK);
        EXPECT_NE(original, before) << "the original complete";
        // The next load finds the backup to rescue (or sound), and the rescue brings it up to
        // the original.
        avi->NotifyPullOutMedia();
        ASSERT_EQ(avi->DiskLoad(), Api::ER_OK);
        if (avi->GetAviState() != 1) {
            ASSERT_EQ(avi->BeginRepair(0), Api::ER_OK);
            ASSERT_EQ(avi->FormatRescue(), Api::ER_OK);
            ASSERT_EQ(avi->EndRepair(), Api::ER_OK);
        }
        EXPECT_EQ(avi->GetAviState(), 1u);
        EXPECT_EQ(fsystest::read_file("A:\\AVF_INFO\\AVIN0001.BNP"), fsystest::read_file("A:\\AVF_INFO\\AVIN0001.INP"));
        EXPECT_EQ(IndexedAvcHdContents(), 0u);
    }
    uint32_t salvageType = 9;
    ASSERT_EQ(avi->GetSalvageType(2, &salvageType, &thumbnail, &rescue), Api::ER_OK);
    EXPECT_EQ(salvageType, 0u) << "the journal's format start closed";
}

INSTANTIATE_TEST_SUITE_P(Cuts, HdavcAviFormatCut, ::testing::Values(1, 2, 4, 8));

// After the database's repair registered two chapters into the index, the private file is on
// the card at once: stamped with the repaired index (the next load takes it as it is, nothing
// to rebuild), its AVCHD entries the index's two and its last AVCHD content the last one,
// the second of the day's date group.
TEST_F(HdavcAviIndexCard, TheRepairWritesThePrivateFileWithTheIndexsChapters) {
    ASSERT_NO_FATAL_FAILURE(RepairIntoIndex(2));
    EXPECT_FALSE(fsystest::read_file("A:\\AVF_INFO\\PRV00001.BIN").empty()) << "on the card after the repair";
    api.reset();
    avi->NotifyPullOutMedia();
    ASSERT_EQ(avi->DiskLoad(), Api::ER_OK);
    DcfPrvFileAcsr* prv = avi->GetImpl()->GetDcfPrvFileAcsr();
    uint32_t state = 0;
    ASSERT_EQ(prv->GetState(&state), 0u);
    EXPECT_EQ(state, 2u) << "the card's private file matches the repaired index";
    uint32_t entries = 0;
    ASSERT_EQ(prv->GetEntryContentIds(0, 0, &entries, nullptr), 0u);
    EXPECT_EQ(entries, 2u) << "the AVCHD list";
    uint32_t count = 0;
    PrvTypeInfo last{};
    ASSERT_EQ(prv->GetTypeInfoList(0x10, 1, &count, &last), 0u);
    ASSERT_EQ(count, 1u);
    uint32_t entryId[2] = {};
    std::memcpy(entryId, last.info + 12, sizeof entryId);
    EXPECT_EQ(entryId[0], 1u) << "date group";
    EXPECT_EQ(entryId[1], 2u) << "position in the group";
    uint32_t listed = 0;
    ASSERT_EQ(avi->GetContentsCountByType(0x10, &listed), Api::ER_OK);
    EXPECT_EQ(listed, 2u);
}

// A chapter registered into the index by the database's repair has the picture size the
// database gives for it (the recorder's 1440 x 1080), as a chapter registered by its
// recording has.
TEST_F(HdavcAviIndexCard, AChapterRegisteredByTheRepairKeepsItsPictureWidth) {
    ASSERT_NO_FATAL_FAILURE(RepairIntoIndex(1));
    hdAvcIfo_ChapterVideoAttr video{};
    ASSERT_EQ(api->GetSequence()->GetLib()->GetChapterVideoAttr(0, 0xffff, 1, &video), 0u);
    ASSERT_EQ(video.horizontal, 1440u) << "the database's chapter";
    ASSERT_EQ(video.vertical, 1080u);
    const MPR::EntryId entry{0, 1, 1};
    uint32_t playlist = 0;
    DscAvcHdContentAttrib attribute{};
    ASSERT_EQ(avi->GetAvcHdContentAttribute(&entry, &playlist, &attribute), Api::ER_OK);
    EXPECT_EQ(attribute.width, 1440u);
    EXPECT_EQ(attribute.height, 1080u);
}

// A chapter's deletion cut off by a power loss right after its start mark (the index's files
// untouched): the salvage is the deletion's, never only the index files' that would clear
// the mark. The database still holding every chapter cancels it and the index keeps both;
// the database having lost the chapter finishes it, the index's content going too. Either
// way the journal has nothing open afterwards.
class HdavcAviIndexDeleteCut : public HdavcAviIndexCard, public ::testing::WithParamInterface<bool> {};

TEST_P(HdavcAviIndexDeleteCut, AChaptersDeletionCutOffIsFinishedOrCancelledByTheSalvage) {
    const bool databaseLostIt = GetParam();
    ASSERT_NO_FATAL_FAILURE(RepairIntoIndex(2));
    UInt64 firstTicks = 0;
    ASSERT_EQ(api->GetSequence()->GetLib()->GetChapterPbTime(0, 0xffff, 1, &firstTicks), 0u);
    ASSERT_EQ(avi->DeleteStartAvcHdContent(0, 1, 2), Api::ER_OK);
    ASSERT_NO_FATAL_FAILURE(PowerCutAndRestart());
    ASSERT_EQ(avi->BeginSalvage(), Api::ER_OK);
    uint32_t type = 9;
    uint8_t thumbnail = 9, rescue = 9;
    ASSERT_EQ(avi->GetSalvageType(2, &type, &thumbnail, &rescue), Api::ER_OK);
    EXPECT_EQ(type, 2u) << "the deletion's salvage";
    EXPECT_EQ(thumbnail, 0);
    EXPECT_EQ(rescue, 0) << "the index files were not touched";
    // A rescue asked all the same leaves the deletion's mark for the database.
    EXPECT_EQ(avi->SalvageRescue(), Api::ER_OK);
    ASSERT_EQ(avi->GetSalvageType(2, &type, &thumbnail, &rescue), Api::ER_OK);
    EXPECT_EQ(type, 2u) << "the mark kept by the rescue";
    uint32_t counted = 0;
    ASSERT_EQ(avi->GetAvcHdContentCountForSalvage(&counted), Api::ER_OK);
    EXPECT_EQ(counted, 2u);
    if (!databaseLostIt) {
        ASSERT_EQ(avi->CancelDeleteStartAvcHdContent(), Api::ER_OK);
    } else {
        uint32_t marked[3] = {9, 9, 9}, playlist = 9;
        uint8_t last = 9, valid = 9;
        ASSERT_EQ(avi->PrepareDeleteAvcHdContent(marked, &last, &playlist, &valid), Api::ER_OK);
        EXPECT_EQ(valid, 1);
        EXPECT_EQ(marked[1], 1u);
        EXPECT_EQ(marked[2], 2u);
        EXPECT_EQ(last, 0) << "the play list keeps its first chapter";
        ASSERT_EQ(avi->DeleteAvcHdContent(firstTicks), Api::ER_OK);
    }
    ASSERT_EQ(avi->EndSalvage(), Api::ER_OK);
    EXPECT_EQ(IndexedAvcHdContents(), databaseLostIt ? 1u : 2u);
    ASSERT_EQ(avi->GetSalvageType(2, &type, &thumbnail, &rescue), Api::ER_OK);
    EXPECT_EQ(type, 0u) << "nothing left open";
    EXPECT_EQ(Status(), 0u);
    EXPECT_EQ(fsystest::read_file("A:\\AVF_INFO\\AVIN0001.BNP"), fsystest::read_file("A:\\AVF_INFO\\AVIN0001.INP"));
}

INSTANTIATE_TEST_SUITE_P(Database, HdavcAviIndexDeleteCut, ::testing::Values(false, true));

}  // namespace
