// The still-camera AV-index API's counts, lists, durations and look-ups on a card's AV index
// files (a FAT card made by mkfs.fat beside the internal flash with the flash-info journal):
// the AVCHD figures of the medium information, the date groups and durations of the index's
// contents by position, the counts by type from the index's own counters, the paged lists,
// the date lists, and the private file's translations between content ids and DCF numbers.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "avindex/acsr/tests/avi_clock_at.h"
#include "avindex/dscapi/avi_dsc_acsr.h"
#include "avindex/dscapi/avi_dsc_api.h"
#include "avindex/dscapi/tests/dsc_avchd_steps.h"
#include "avindex/sdk/avi_sdk.h"
#include "flashbackup/engine/tests/flash_machine.h"
#include "flashbackup/flashinfo/cs_flash_acsr.h"
#include "fs/fsys/fsys.h"
#include "fs/fsys/tests/fsys_fixture.h"
#include "platform/posix/blog.h"
#include "platform/posix/posix.h"
#include "platform/sys/sys.h"
#include "sim/cardslot/cardslot.h"

namespace dsc_lists_test {

using Api = avi_DscApi;

// 2026-12-15 12:00 at +9:00, in seconds since 1970 (UTC).
constexpr int64_t kDec15Noon = 1797303600;

class DscIndexQueries : public ::testing::Test {
protected:
    void SetUp() override {
        FSYS_REQUIRE_TOOLS("mkfs.fat", "fsck.fat");
        fsystest::machine("dsc-queries");
        ASSERT_NO_FATAL_FAILURE(m_flash.add());
        m_image = fsystest::fat_image("vx.img", 32, 40);
        fsystest::insert(sim::CardKind::Vx, "vx.img");
        fsystest::init_fsys();
        m_letter = fsystest::mount("/dev/vx");
        ASSERT_EQ(m_letter, 'A');
        DscInitParam p = dsc_avchd_steps::CardIndexParam();
        p.maxFavCount = 2;  // room for a favourite group
        m_api = std::make_unique<Api>();
        ASSERT_EQ(m_api->Init(&p), Api::ER_OK);
        ASSERT_EQ(m_api->DiskLoad(), Api::ER_OK);
        ASSERT_EQ(m_api->UnloadForFormat(0), Api::ER_OK);
        ASSERT_EQ(m_api->Format(), Api::ER_OK);
        ASSERT_EQ(m_api->GetAviState(), 1u);
    }
    void TearDown() override {
        m_api.reset();
        if (m_letter != 0) Fsys_Unmount(m_letter, 0);
        m_flash.remove();
    }
    CS_FlashAcsr* Flash() { return m_api->GetImpl()->GetFlashAcsr(); }
    // A still of the card in folder 100 under file number `file`, shot at the date-time.
    uint32_t Still(uint32_t file, const MPR::ContentTime& t) {
        Fsys_Mkdir("A:\\DCIM");
        Fsys_Mkdir("A:\\DCIM\\100TEST0");
        char name[48];
        std::snprintf(name, sizeof name, "A:\\DCIM\\100TEST0\\DSC%05u.JPG", file);
        EXPECT_EQ(fsystest::write_file(name, fsystest::pattern(2000, static_cast<uint8_t>(file))), 0) << name;
        MPR::DCFContentRegistryInfo info{640, 480};
        MPR::Avi_ContentTimeInfo times{t, t};
        uint32_t id = 0;
        EXPECT_EQ(m_api->RegisterDCFContent(&info, name, &times, &id), Api::ER_OK) << name;
        return id;
    }
    uint32_t Movie(uint32_t file) {
        Fsys_Mkdir("A:\\MP_ROOT");
        Fsys_Mkdir("A:\\MP_ROOT\\100ANV01");
        char name[48];
        std::snprintf(name, sizeof name, "A:\\MP_ROOT\\100ANV01\\MAH%05u.MP4", file);
        EXPECT_EQ(fsystest::write_file(name, fsystest::pattern(9000, 7)), 0) << name;
        const MPR::MP4ContentRegistryInfo info{0, 4, 1, 6, 1, 1, 5000};
        const MPR::ContentTime t{0, 2026, 12, 15, 11, 0, 0};
        MPR::Avi_ContentTimeInfo times{t, t};
        uint32_t id = 0;
        EXPECT_EQ(m_api->RegisterMP4Content(&info, name, &times, &id), Api::ER_OK) << name;
        return id;
    }
    // An AVCHD clip in the index (through the accessor, as the AVCHD database's repair
    // registers one): MPLS entry `mpls`, its item `item`, `ms` milliseconds long.
    void Clip(uint32_t mpls, uint32_t item, uint32_t ms, uint8_t day) {
        CS_VxAviDscDef def;
        def.Init(0x0101);
        const CS_AviProfDef* row = def.GetProfDef(29);
        ASSERT_NE(row, nullptr);
        static constexpr uint32_t kRowWord[8] = {1, 3, 4, 5, 6, 7, 8, 9};
        CS_AviAvchdContentRecord record{};
        for (int i = 0; i < 8; ++i) record.attributes[i] = row->words[kRowWord[i]];
        record.attributeByte = static_cast<uint8_t>(row->words[10] & 0xFF);
        record.mplsNumber = mpls;
        record.itemIndex = item;
        record.durationMs = ms;
        const CS_AviDateTime times[2] = {{540, 2026, 12, day, 12, static_cast<uint8_t>(item), 0},
                                         {540, 2026, 12, day, 12, static_cast<uint8_t>(item), 0}};
        // The clip's date folder is the camera clock's day: 12:00 of the day, +9:00.
        const AviClockAt clock(kDec15Noon + (int64_t{day} - 15) * 86400 + item * 60, 540);
        uint32_t entry = 0, ids[2] = {}, mark = 0;
        uint8_t created = 0;
        uint32_t word = 0;
        ASSERT_EQ(m_api->GetAviAcsrInstance()->ReadAVIndexFile(0, &word), 0u) << "the index in memory";
        ASSERT_EQ(m_api->GetAviAcsrInstance()->RegisterAVCHDContent(&record, times, &entry, ids, &created, &mark), 0u);
    }
    static bool TimeIsZero(const MPR::ContentTime& t) {
        return t.td == 0 && t.year == 0 && t.month == 0 && t.day == 0 && t.hour == 0 && t.minute == 0 && t.second == 0;
    }
    static GRecInfo AvcHdCounts(int32_t contents, int32_t dates) {
        GRecInfo g{};
        g.avcHdContentCount = contents;
        g.avcHdDateCount = dates;
        return g;
    }
    void StartRecordings(int n) {
        const DscAvcHdRecInfo profile{0, 1, 1920, 1080, 0, 16, 0, 2, 1, 0};
        for (int i = 0; i < n; ++i) ASSERT_EQ(m_api->RecStartAvcHdContent(&profile, sizeof profile), Api::ER_OK) << i;
    }

    fbtest::BackupFlash m_flash;
    std::unique_ptr<Api> m_api;
    std::string m_image;
    char m_letter = 0;
};

// The AVCHD figures come from the medium information with the recordings in progress: the
// room left is 3,999 less both, 0 from 3,999 on; the counts are added in 64 bits, so a
// damaged count near 2^32 gives no room rather than a wrapped sum's large remainder. The
// content count of the play-list category (1) is the information's play-list count, without
// the recordings; kinds 0 and 1 are refused, category 1 by the two others; without the
// information the count is 0, ER_INTERNAL.
TEST_F(DscIndexQueries, TheAvcHdFiguresComeFromTheMediumInformationAndTheRoomNeverWraps) {
    // Two recordings in progress, one in each of the recording controller's slots.
    ASSERT_NO_FATAL_FAILURE(StartRecordings(2));
    const struct {
        const char* what;
        int32_t contents;
        uint32_t remain, contentCount;
    } rows[] = {
        {"3,990 and 2 recording", 3990, 7, 3992},
        {"3,997 and 2: the limit", 3997, 0, 3999},
        {"3,999 and 2: past it", 3999, 0, 4001},
        {"a damaged count near 2^32", -1, 0, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        GRecInfo g = AvcHdCounts(row.contents, 7);
        g.avcHdPlContentCount = 2;
        ASSERT_EQ(Flash()->UpdateGRecInfoCache(&g), 0u);
        uint32_t count = 99;
        EXPECT_EQ(m_api->GetRemainContentCount(2, 0, &count), Api::ER_OK);
        EXPECT_EQ(count, row.remain);
        EXPECT_EQ(m_api->GetContentCount(2, 0, &count), Api::ER_OK);
        EXPECT_EQ(count, row.contentCount);
        EXPECT_EQ(m_api->GetFolderCount(2, 0, &count), Api::ER_OK);
        EXPECT_EQ(count, 7u) << "the AVCHD date groups";
        EXPECT_EQ(m_api->GetContentCount(2, 1, &count), Api::ER_OK);
        EXPECT_EQ(count, 2u) << "the play list's contents";
    }
    using Query = uint32_t (Api::*)(uint32_t, uint32_t, uint32_t*);
    const Query queries[] = {&Api::GetRemainContentCount, &Api::GetContentCount, &Api::GetFolderCount};
    for (Query q : queries) {
        uint32_t count = 99;
        EXPECT_EQ((m_api.get()->*q)(0, 0, &count), Api::ER_BADARG);
        EXPECT_EQ((m_api.get()->*q)(1, 0, &count), Api::ER_BADARG);
        if (q != &Api::GetContentCount) {
            EXPECT_EQ((m_api.get()->*q)(2, 1, &count), Api::ER_BADARG);
        }
        EXPECT_EQ((m_api.get()->*q)(2, 2, &count), Api::ER_BADARG);
        EXPECT_EQ((m_api.get()->*q)(1, 1, &count), Api::ER_BADARG);
        EXPECT_EQ((m_api.get()->*q)(2, 0, nullptr), Api::ER_BADARG);
    }
    ASSERT_EQ(m_api->NotifyClearFlashInfo(), Api::ER_OK);
    uint8_t has = 1;
    GRecInfo g{};
    ASSERT_EQ(Flash()->GetGRecInfoCache(&has, &g), 0u);
    ASSERT_EQ(has, 0u) << "the flash information cleared";
    for (Query q : queries) {
        uint32_t count = 99;
        EXPECT_EQ((m_api.get()->*q)(2, 0, &count), Api::ER_INTERNAL);
        EXPECT_EQ(count, 0u);
    }
}

// The date groups of the index by position: their counts, their first creation time and the
// durations of their contents; a whole group's playback time in 90 kHz ticks (1,000 and 500
// ms: 135,000), one content's, none for the whole medium (the caller adds the groups).
TEST_F(DscIndexQueries, DateGroupsAndDurationsAreTheIndexsByPosition) {
    ASSERT_NO_FATAL_FAILURE(Clip(0, 0, 1000, 15));
    ASSERT_NO_FATAL_FAILURE(Clip(0, 1, 500, 15));
    ASSERT_NO_FATAL_FAILURE(Clip(1, 0, 2000, 16));
    Still(1, {0x8000, 2026, 12, 14, 9, 0, 0});

    uint32_t count = 0;
    ASSERT_EQ(m_api->GetDateContentCount(2, 1, &count), Api::ER_OK);
    EXPECT_EQ(count, 2u);
    ASSERT_EQ(m_api->GetDateContentCount(2, 2, &count), Api::ER_OK);
    EXPECT_EQ(count, 1u);
    ASSERT_EQ(m_api->GetDateContentCount(0, 1, &count), Api::ER_OK);
    EXPECT_EQ(count, 1u) << "the stills' date group";
    uint32_t counts[4] = {}, returned = 0;
    ASSERT_EQ(m_api->GetDateContentsCountList(2, 1, 4, counts, &returned), Api::ER_OK);
    ASSERT_EQ(returned, 2u);
    EXPECT_EQ(counts[0], 2u);
    EXPECT_EQ(counts[1], 1u);
    MPR::ContentTime first{};
    ASSERT_EQ(m_api->GetDateFirstCreationTime(2, 2, &first), Api::ER_OK);
    EXPECT_EQ(first.day, 16u);
    EXPECT_EQ(first.hour, 12u);

    uint32_t ms = 0, counted = 0;
    ASSERT_EQ(m_api->GetDateDurationTime(2, 1, 1, 2, &ms, &counted), Api::ER_OK);
    EXPECT_EQ(ms, 1500u);
    EXPECT_EQ(counted, 2u);
    const MPR::EntryId second{0, 1, 2};
    uint32_t kind = 9;
    ASSERT_EQ(m_api->GetContentDuration(2, &second, 1, &kind, &ms), Api::ER_OK);
    EXPECT_EQ(ms, 500u);
    EXPECT_LE(kind, 2u);
    uint32_t durations[4] = {};
    const MPR::EntryId firstClip{0, 1, 1};
    ASSERT_EQ(m_api->GetContentDurationList(2, &firstClip, 4, durations, &returned), Api::ER_OK);
    ASSERT_EQ(returned, 3u) << "on through the next date group";
    EXPECT_EQ(durations[0], 1000u);
    EXPECT_EQ(durations[1], 500u);
    EXPECT_EQ(durations[2], 2000u);

    const struct {
        const char* what;
        MPR::EntryId entry;
        uint8_t withKind;
        bool kindPointer;
        uint32_t result;
        uint64_t ticks;
    } rows[] = {
        {"the whole first group", {0, 1, 0xFFFFFFFF}, 1, true, Api::ER_OK, 135000},
        {"the whole first group, no kind asked, none given", {0, 1, 0xFFFFFFFF}, 0, false, Api::ER_OK, 135000},
        {"one content", {0, 2, 1}, 0, false, Api::ER_OK, 180000},
        {"the whole medium", {0, 0xFFFFFFFF, 0xFFFFFFFF}, 0, true, Api::ER_INTERNAL, 0},
        {"a kind asked without its output", {0, 1, 1}, 1, false, Api::ER_BADARG, 77},
        {"a category other than 0", {1, 1, 1}, 0, true, Api::ER_BADARG, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        uint64_t ticks = 77;
        uint32_t durationKind = 9;
        EXPECT_EQ(m_api->GetDurationTime(2, &row.entry, row.withKind, row.kindPointer ? &durationKind : nullptr, &ticks),
                  row.result);
        EXPECT_EQ(ticks, row.ticks);
    }
    uint64_t ticks = 0;
    EXPECT_EQ(m_api->GetDurationTime(3, &firstClip, 0, nullptr, &ticks), Api::ER_INTERNAL) << "kind 3";
    EXPECT_EQ(m_api->GetDateContentCount(3, 1, &count), Api::ER_INTERNAL) << "kind 3";
    EXPECT_EQ(m_api->GetContentDuration(0, &firstClip, 0, &kind, &ms), Api::ER_BADARG) << "a still has no duration";
    EXPECT_EQ(m_api->GetDateContentCount(2, 9, &count), Api::ER_BADARG) << "no ninth date group";

    // The neighbours of the AVCHD contents in date-group order.
    uint8_t exists = 9;
    uint32_t playlist = 9, duration = 9;
    MPR::EntryId other{7, 7, 7};
    ASSERT_EQ(m_api->GetPrevAvcHdPbInfo(&firstClip, &exists, &playlist, &other, &duration), Api::ER_OK);
    EXPECT_EQ(exists, 0u);
    EXPECT_EQ(playlist, 0u);
    EXPECT_EQ(duration, 0u);
    EXPECT_EQ(other.groupId, 7u) << "left as it was";
    const MPR::EntryId secondGroup{0, 2, 1};
    ASSERT_EQ(m_api->GetPrevAvcHdPbInfo(&secondGroup, &exists, &playlist, &other, &duration), Api::ER_OK);
    EXPECT_EQ(exists, 1u);
    EXPECT_EQ(other.entryType, 0u);
    EXPECT_EQ(other.groupId, 1u);
    EXPECT_EQ(other.contentId, 2u) << "the last content of date group 1";
    EXPECT_EQ(duration, 500u);
    ASSERT_EQ(m_api->GetNextAvcHdPbInfo(&second, &exists, &playlist, &other, &duration), Api::ER_OK);
    EXPECT_EQ(exists, 1u);
    EXPECT_EQ(other.groupId, 2u);
    EXPECT_EQ(other.contentId, 1u);
    EXPECT_EQ(duration, 2000u);
    ASSERT_EQ(m_api->GetNextAvcHdPbInfo(&secondGroup, &exists, &playlist, &other, &duration), Api::ER_OK);
    EXPECT_EQ(exists, 0u);
    ASSERT_EQ(m_api->GetAvcHdPbInfo(&secondGroup, &playlist, &duration), Api::ER_OK);
    EXPECT_EQ(duration, 2000u);
    EXPECT_EQ(playlist, 3u) << "the third clip's mark";

    // A clip's attributes: its times, duration and its profile's picture.
    DscAvcHdContentAttrib attribute{};
    ASSERT_EQ(m_api->GetAvcHdContentAttribute(&second, &playlist, &attribute), Api::ER_OK);
    EXPECT_EQ(playlist, 2u);
    EXPECT_EQ(attribute.duration, 500u);
    EXPECT_EQ(attribute.firstTime.day, 15u);
    EXPECT_EQ(attribute.firstTime.minute, 1u);
    EXPECT_EQ(attribute.bVideoAttrValid, 1u);
    EXPECT_EQ(attribute.width, 1440u) << "the set's first AVCHD profile";
    EXPECT_EQ(attribute.height, 1080u);
    EXPECT_EQ(attribute.pixelAspectRatio, 1u);
    // The index keeps no thumbnail of a clip registered without one: not there, the index's
    // fixed size all the same.
    uint8_t picture[32] = {};
    uint8_t there = 9, complete = 9;
    uint32_t size = 9, width = 0, height = 0;
    ASSERT_EQ(m_api->GetBasicThumbnailData(2, &second, sizeof picture, &there, &size, &complete, picture, &width, &height),
              Api::ER_OK);
    EXPECT_EQ(there, 0u);
    EXPECT_NE(width, 0u);
    EXPECT_NE(height, 0u);
    const MPR::EntryId otherCategory{1, 1, 1};
    EXPECT_EQ(m_api->GetBasicThumbnailData(2, &otherCategory, sizeof picture, &there, &size, &complete, picture, &width,
                                           &height),
              Api::ER_BADARG);
    const MPR::EntryId none{0, 2, 5};
    EXPECT_EQ(m_api->GetAvcHdContentAttribute(&none, &playlist, &attribute), Api::ER_BADARG);
    EXPECT_EQ(m_api->GetAvcHdContentAttribute(&none, &playlist, nullptr), Api::ER_BADARG);
}

// What a player shows before it plays a content: an AVCHD clip's play record with its
// profile's picture, duration, times and codes, its state drawn from the clip itself (the
// index keeps no picture of it); a still has no stream attributes, so its record stops at
// the audio code with ER_INTERNAL, the fields before it written. Kind 3, a category other
// than 0 and a missing output are refused.
TEST_F(DscIndexQueries, ThePlayThumbnailOfAClipIsItsProfilesAndAStillHasNoStreamAttributes) {
    ASSERT_NO_FATAL_FAILURE(Clip(0, 0, 1000, 15));
    ASSERT_NO_FATAL_FAILURE(Clip(0, 1, 500, 15));
    Still(1, {0x8000, 2026, 12, 14, 9, 0, 0});

    const MPR::EntryId second{0, 1, 2};
    uint8_t picture[32] = {};
    uint32_t state = 9, playlist = 9, size = 9, width = 0, height = 0, ignored = 0;
    DscPlayThumbnailInfo record{};
    // The call's records in the index's binary log: the GPS information's map datum, its one
    // text (none without GPS), as a text record of its own after the record's fields.
    std::filesystem::create_directories(sys::host_path("/dev", true));
    posix::blog_install();
    CS_AviLog::Close();
    std::error_code ec;
    std::filesystem::remove(sys::host_path("/dev/blog_avi", true), ec);
    CS_AviLog::SetLevel(7);
    CS_AviLog::Open(nullptr);
    ASSERT_EQ(m_api->GetPlayThumbnailInfo(2, &second, sizeof picture, 0, &state, &playlist, &ignored, picture, &size,
                                          &width, &height, &record),
              Api::ER_OK);
    CS_AviLog::Close();
    CS_AviLog::SetLevel(2);
    std::vector<uint32_t> codes;
    std::string datum = "unwritten";
    for (const posix::BlogRecord& r : posix::blog_read_file(sys::host_path("/dev/blog_avi", true))) {
        if (r.bytes.size() != 24) continue;
        const uint32_t code = r.bytes[0] | r.bytes[1] << 8;
        if (code < 20822 || code > 20836) continue;
        if (codes.empty() || codes.back() != code) codes.push_back(code);  // a time takes two records
        if (code == 20835) {
            EXPECT_EQ((r.bytes[3] >> 2) & 7, 1) << "a text record";
            datum.assign(reinterpret_cast<const char*>(r.bytes.data() + 4), strnlen(reinterpret_cast<const char*>(r.bytes.data() + 4), 20));
        }
    }
    std::filesystem::remove(sys::host_path("/dev/blog_avi", true), ec);
    EXPECT_EQ(codes, (std::vector<uint32_t>{20822, 20824, 20825, 20829, 20830, 20831, 20832, 20833, 20834, 20835, 20836}));
    EXPECT_EQ(datum, "") << "no GPS information, no datum";
    EXPECT_EQ(state, 1u) << "drawn from the clip itself";
    EXPECT_EQ(playlist, 2u);
    EXPECT_NE(width, 0u) << "the index's thumbnail size";
    EXPECT_EQ(record.bInfoRead, 1u);
    EXPECT_EQ(record.videoWidth, 1440u);
    EXPECT_EQ(record.videoHeight, 1080u);
    EXPECT_EQ(record.pixelAspectRatio, 1u);
    EXPECT_EQ(record.duration, 500u);
    EXPECT_EQ(record.createdTime.day, 15u);
    EXPECT_EQ(record.createdTime.minute, 1u);
    EXPECT_EQ(record.bGpsPresent, 0u);

    const MPR::EntryId still{0, 1, 1};
    DscPlayThumbnailInfo stillRecord{};
    state = 9;
    EXPECT_EQ(m_api->GetPlayThumbnailInfo(0, &still, sizeof picture, 0, &state, &playlist, &ignored, picture, &size,
                                          &width, &height, &stillRecord),
              Api::ER_INTERNAL);
    EXPECT_EQ(stillRecord.bInfoRead, 1u) << "written before the audio code";
    EXPECT_EQ(stillRecord.pixelAspectRatio, 3u) << "a still's ratio is not known";
    EXPECT_EQ(stillRecord.createdTime.day, 14u);
    EXPECT_EQ(stillRecord.duration, 0u);
    EXPECT_EQ(stillRecord.audioCode, 0u) << "not written";

    const MPR::EntryId otherCategory{1, 1, 1};
    EXPECT_EQ(m_api->GetPlayThumbnailInfo(2, &otherCategory, sizeof picture, 0, &state, &playlist, &ignored, picture,
                                          &size, &width, &height, &record),
              Api::ER_BADARG);
    EXPECT_EQ(m_api->GetPlayThumbnailInfo(3, &second, sizeof picture, 0, &state, &playlist, &ignored, picture, &size,
                                          &width, &height, &record),
              Api::ER_INTERNAL);
    EXPECT_EQ(m_api->GetPlayThumbnailInfo(2, &second, sizeof picture, 0, &state, &playlist, nullptr, picture, &size,
                                          &width, &height, &record),
              Api::ER_BADARG)
        << "the ignored pointer is required too";
}

// The counts by type are the index's own counters (0x10 the AVCHD contents); a type
// combination of none of the five types counts 0, but lists it nothing to list from.
TEST_F(DscIndexQueries, TheCountsByTypeAreTheIndexsAndAListNeedsAType) {
    Still(1, {0x8000, 2026, 12, 15, 10, 0, 0});
    Still(2, {0x8000, 2026, 12, 15, 10, 1, 0});
    Movie(3);
    ASSERT_NO_FATAL_FAILURE(Clip(0, 0, 1000, 15));
    const struct {
        uint32_t typeCombi, count;
    } rows[] = {{0x01, 2}, {0x08, 1}, {0x04, 0}, {0x10, 1}, {0x1F, 4}, {0x09, 3}, {0, 0}, {0x20, 0}};
    for (const auto& row : rows) {
        uint32_t count = 99;
        EXPECT_EQ(m_api->GetContentsCountByType(row.typeCombi, &count), Api::ER_OK) << row.typeCombi;
        EXPECT_EQ(count, row.count) << row.typeCombi;
    }
    uint32_t count = 99;
    EXPECT_EQ(m_api->GetContentsCount(1, 100, 0, 0, 0, &count), Api::ER_INTERNAL);
    EXPECT_EQ(m_api->GetContentsCountByType(0x01, nullptr), Api::ER_BADARG);
}

// A list is walked once into the id cache and paged from it: 25 stills, 10 from position 20
// give 5, from 25 none (ER_OK); another query between two pages drops it.
TEST_F(DscIndexQueries, AListIsPagedFromTheIdCache) {
    for (uint32_t i = 1; i <= 25; ++i) Still(i, {0x8000, 2026, 12, 15, 10, static_cast<uint8_t>(i), 0});
    uint32_t ids[10] = {}, count = 0;
    ASSERT_EQ(m_api->GetContentsCountAndId(1, 100, 0x01, 0, 0, 0, 10, &count, ids), Api::ER_OK);
    EXPECT_EQ(count, 10u);
    const uint32_t firstId = ids[0];
    ASSERT_EQ(m_api->GetContentsCountAndId(1, 100, 0x01, 0, 0, 20, 10, &count, ids), Api::ER_OK);
    EXPECT_EQ(count, 5u);
    ASSERT_EQ(m_api->GetContentsCountAndId(1, 100, 0x01, 0, 0, 25, 10, &count, ids), Api::ER_OK);
    EXPECT_EQ(count, 0u);
    ASSERT_EQ(m_api->GetContentsCount(1, 100, 0x01, 0, 0, &count), Api::ER_OK);
    EXPECT_EQ(count, 25u);
    ASSERT_EQ(m_api->GetContentsCountAndId(0, 20261215, 0x01, 0, 0, 0, 1, &count, ids), Api::ER_OK);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(ids[0], firstId) << "the date's list, in the same order";
}

// Date lists: a year given as yyyy0000 on both ends counts the dates of that year, 0 and 0
// all dates; the list of dates always starts at the first.
TEST_F(DscIndexQueries, DateListsTakeAYearAndStartAtTheFirstDate) {
    const uint8_t days[5][2] = {{3, 1}, {5, 20}, {12, 31}, {1, 2}, {6, 6}};
    for (uint32_t i = 0; i < 5; ++i)
        Still(i + 1, {0x8000, static_cast<uint16_t>(i < 3 ? 2009 : 2010), days[i][0], days[i][1], 10, 0, 0});
    uint32_t count = 0;
    ASSERT_EQ(m_api->GetDateCount(0x1F, 0, 0, 20090000, 20090000, &count), Api::ER_OK);
    EXPECT_EQ(count, 3u);
    ASSERT_EQ(m_api->GetDateCount(0x1F, 0, 0, 0, 0, &count), Api::ER_OK);
    EXPECT_EQ(count, 5u);
    ASSERT_EQ(m_api->GetDateCount(0x1F, 0, 0, 20100000, 0, &count), Api::ER_OK);
    EXPECT_EQ(count, 2u);
    uint32_t dates[3] = {};
    ASSERT_EQ(m_api->GetDateCountAndId(0x1F, 0, 0, 0, 0, 3, &count, dates), Api::ER_OK);
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(dates[0], 20090301u);
    EXPECT_EQ(dates[1], 20090520u);
    EXPECT_EQ(dates[2], 20091231u);
}

// The private file's translations: an unknown id among known ones is {0, 0xFFFFFFFF} without
// a failure; a number held only by a movie is no still's; the exist bitmap of a folder sets
// each file number's bit, none past its words; an unknown id in an attribute list fails it
// with the records before filled and the rest zero; the date folder's time is its first
// content's, a DCF folder has no attribute record.
TEST_F(DscIndexQueries, IdsAndDcfNumbersTranslateThroughThePrivateFile) {
    const uint32_t a = Still(1, {0x8000, 2026, 12, 15, 10, 0, 0});
    const uint32_t b = Still(2, {0x8000, 2026, 12, 15, 10, 1, 0});
    const uint32_t c = Still(40, {0x8000, 2026, 12, 15, 9, 30, 0});
    const uint32_t movie = Movie(7);

    const uint32_t ids[3] = {a, 0xFFFF, b};
    MPR::DcfNumberInfo numbers[3] = {{9, 9}, {9, 9}, {9, 9}};
    ASSERT_EQ(m_api->GetDcfNumberFromContentId(3, ids, numbers), Api::ER_OK);
    EXPECT_EQ(numbers[0].type, 0x01u);
    EXPECT_EQ(numbers[0].dcfNumber, 1000001u);
    EXPECT_EQ(numbers[1].type, 0u);
    EXPECT_EQ(numbers[1].dcfNumber, 0xFFFFFFFFu);
    EXPECT_EQ(numbers[2].dcfNumber, 1000002u);

    uint32_t id = 0;
    EXPECT_EQ(m_api->GetContentIdFromDcfNumber(0x01, 1000007, &id), Api::ER_BADARG) << "only a movie has it";
    ASSERT_EQ(m_api->GetContentIdFromDcfNumber(0x08, 1000007, &id), Api::ER_OK);
    EXPECT_EQ(id, movie);

    uint32_t bitmap[2] = {9, 9};
    ASSERT_EQ(m_api->GetContentExistBitmap(0x01, 100, 2, bitmap), Api::ER_OK);
    EXPECT_EQ(bitmap[0], 0x00000006u);
    EXPECT_EQ(bitmap[1], 0x00000100u);
    uint32_t one[2] = {9, 9};
    ASSERT_EQ(m_api->GetContentExistBitmap(0x01, 100, 1, one), Api::ER_OK);
    EXPECT_EQ(one[0], 0x00000006u);
    EXPECT_EQ(one[1], 9u) << "file 40 is not reported past the table";

    const uint32_t list[4] = {a, c, 0xFFFF, b};
    MPR::DscContentAttrib attribs[4];
    std::memset(attribs, 0x5A, sizeof attribs);
    EXPECT_EQ(m_api->GetContentsAttributeList(4, list, attribs), Api::ER_BADARG);
    EXPECT_EQ(attribs[0].dcfNumberInfo.dcfNumber, 1000001u);
    EXPECT_EQ(attribs[1].dcfNumberInfo.dcfNumber, 1000040u);
    EXPECT_EQ(attribs[1].contentCreationTime.minute, 30u);
    EXPECT_EQ(attribs[1].contentCreationTime.td, 0u);
    EXPECT_EQ(attribs[0].burstShotInfo.burstShotGrpId, 0u) << "in no group";
    EXPECT_EQ(attribs[0].burstShotInfo.isRepresentative, 0u);
    for (int i = 2; i < 4; ++i) {
        const MPR::DscContentAttrib& r = attribs[i];
        EXPECT_TRUE(r.dcfNumberInfo.type == 0 && r.dcfNumberInfo.dcfNumber == 0 && TimeIsZero(r.contentCreationTime) &&
                    r.burstShotInfo.burstShotGrpId == 0 && r.burstShotInfo.isRepresentative == 0)
            << "record " << i;
    }

    // A burst-shot group's members read its id, its representative 1 as well.
    const MPR::ContentTime t{0, 2026, 12, 15, 10, 0, 0};
    const MPR::Avi_ContentTimeInfo times{t, t};
    uint32_t group = 0;
    ASSERT_EQ(m_api->AddBurstShotGrp(&times, &group), Api::ER_OK);
    ASSERT_NE(group, 0u);
    uint8_t flagged = 0;
    for (uint32_t member : {a, b}) {
        ASSERT_EQ(avi_sdk_AddGroupMember(m_api->GetAviAcsrInstance(), group, 0, member), 0u) << "the burst shot's";
        ASSERT_EQ(m_api->GetAviAcsrInstance()->AddGroupMember(group, member), 0u);
        ASSERT_EQ(m_api->GetImpl()->GetDcfPrvFileAcsr()->SetBurstFlags(member, 1, member == b ? 1 : 0, &flagged), 0u);
    }
    const uint32_t grouped[3] = {a, b, c};
    ASSERT_EQ(m_api->GetContentsAttributeList(3, grouped, attribs), Api::ER_OK);
    EXPECT_EQ(attribs[0].burstShotInfo.burstShotGrpId, group);
    EXPECT_EQ(attribs[0].burstShotInfo.isRepresentative, 0u);
    EXPECT_EQ(attribs[1].burstShotInfo.burstShotGrpId, group);
    EXPECT_EQ(attribs[1].burstShotInfo.isRepresentative, 1u) << "the representative";
    EXPECT_EQ(attribs[2].burstShotInfo.burstShotGrpId, 0u);

    AviDscFolderAttrib folder{};
    std::memset(&folder, 0x5A, sizeof folder);
    EXPECT_EQ(m_api->GetFolderAttribute(1, 100, &folder), Api::ER_BADARG);
    EXPECT_TRUE(TimeIsZero(folder.folderTime));
    ASSERT_EQ(m_api->GetFolderAttribute(0, 20261215, &folder), Api::ER_OK);
    EXPECT_EQ(folder.folderTime.hour, 9u) << "the date's first content";
    EXPECT_EQ(folder.folderTime.minute, 30u);
    EXPECT_EQ(m_api->GetFolderAttribute(0, 20261216, &folder), Api::ER_BADARG) << "a date without contents";
    // A favourite group's folder carries its group's time; a group that is not there, and a
    // burst-shot group without an event record, are refused.
    EXPECT_EQ(m_api->GetFolderAttribute(4, group + 1000, &folder), Api::ER_BADARG);
    const MPR::Avi_ContentTimeInfo favourite{{540, 2026, 12, 24, 18, 5, 0}, {540, 2026, 12, 24, 18, 5, 0}};
    uint32_t favouriteEntry = 0;
    ASSERT_EQ(m_api->GetImpl()->AddUsrGrp(2, &favourite, &favouriteEntry), 0u);
    ASSERT_EQ(m_api->GetFolderAttribute(2, 1, &folder), Api::ER_OK);
    EXPECT_EQ(folder.folderTime.day, 24u);
    EXPECT_EQ(folder.folderTime.minute, 5u);
    EXPECT_EQ(folder.attribute, 0u) << "a new group's word";
    EXPECT_EQ(folder.name[0], '\0') << "nor has it a name yet";
    // Named and marked, the favourite's folder gives its word and name back with its time.
    CS_AviAcsr* acsr = m_api->GetAviAcsrInstance();
    ASSERT_EQ(acsr->SetCollectionFolderItem5(0, favouriteEntry, 0x0102), 0u);
    static const char kName[] = "Holidays";
    ASSERT_EQ(acsr->SetFolderTagRecord(0, favouriteEntry, 0, 1, sizeof kName - 1, kName), 0u);
    std::memset(&folder, 0x5A, sizeof folder);
    ASSERT_EQ(m_api->GetFolderAttribute(2, 1, &folder), Api::ER_OK);
    EXPECT_EQ(folder.attribute, 0x0102u);
    EXPECT_EQ(std::string(folder.name, strnlen(folder.name, sizeof folder.name)), "Holidays");
    EXPECT_EQ(folder.name[sizeof kName], '\0') << "the rest of the name zero-filled";
    EXPECT_EQ(folder.folderTime.day, 24u);
    EXPECT_EQ(m_api->GetFolderAttribute(2, 2, &folder), Api::ER_BADARG) << "no second favourite group";
    EXPECT_EQ(m_api->GetFolderAttribute(3, 1, &folder), Api::ER_BADARG) << "no share-mark group";

    uint8_t picture[64] = {};
    uint8_t exists = 9;
    uint32_t size = 9, width = 0, height = 0;
    EXPECT_EQ(m_api->GetContentThumbnailData(0xFFFF, sizeof picture, picture, &exists, &size, &width, &height),
              Api::ER_BADARG)
        << "no such content in the index";
    ASSERT_EQ(m_api->GetContentThumbnailData(a, sizeof picture, picture, &exists, &size, &width, &height), Api::ER_OK);
    EXPECT_EQ(exists, 0u) << "the API registered no thumbnail";
    EXPECT_NE(width, 0u) << "the index's fixed thumbnail size all the same";
}

}  // namespace dsc_lists_test
