// The repairer's twins of the editor's questions on an index with AVCHD date folders: the
// walk over the clips by date folder from a start position, a category's last content and a
// clip's attribute record.
#include <vector>

#include "avindex/agent/tests/avi_repair_open_case.h"

namespace sdk_repair_queries_test {

using namespace sdk_repair_case;

// Builds an AVCHD category of known shape and asks the repairer about it: a walk by date, the last
// content, an attribute record, the item counts and the query summary. SetUp makes the folders and
// clips through the index library and keeps their entry ids, so the tests compare answers with ids
// and not only with counts. Folder and content numbers start at 1 while the vectors start at 0, so
// folder 3, content 2 is clips_[2][1]. The repairer, its entry cache and the start time t0_ are
// shared by SetUp and the tests, and the cache is filled in only after the entries exist.
class AviRepairQueries : public AviRepairOpenCase {
protected:
    // Five AVCHD date folders, one a day, holding 1, 2, 4, 0 and 3 clips a minute apart.
    void SetUp() override {
        AviRepairOpenCase::SetUp();
        index_files();
        // The index has to be open before the cache is asked for its category folder. A failed
        // ASSERT in SetUp keeps the test body from running, so the tests can rely on the full set
        // of folders.
        ASSERT_EQ(open_in(CS_AviFileState::NORMAL), 0u);
        avi_EntryCache* cache = repairer_->entryCache;
        const qmf_AviEntryId avchd = avi_cache_GetCategoryFolder(cache, 2);
        ASSERT_NE(avchd, 0u);
        const uint32_t counts[5] = {1, 2, 4, 0, 3};
        for (uint32_t day = 0; day < 5; ++day) {
            qmf_AviEntryId folder = 0;
            ASSERT_EQ(avi_sdk_CreateFolderEntry(&acsr_, avchd, t0_ + day * 86400, 34, 0, 540, 4, &folder), 0u);
            folders_.push_back(folder);
            // The inner vector is added even for the fourth folder, which gets no clips, so that
            // clips_[n - 1] stays in step with folder number n.
            clips_.emplace_back();
            for (uint32_t k = 0; k < counts[day]; ++k) {
                // Folders lie 86400 seconds apart and clips 60, so the third clip of the fifth
                // folder is at t0_ + 345600 + 120. The tests work out their expected times by the
                // same formula.
                const uint32_t t = t0_ + day * 86400 + k * 60;
                qmf_AviEntryId clip = 0;
                ASSERT_EQ(avi_sdk_AppendType12Entry(&acsr_, folder, t, 3, t, t, 90000, 0, 540, 4, &clip), 0u);
                clips_.back().push_back(clip);
            }
        }
        ASSERT_EQ(avi_repair_UpdateLastDateCache(repairer_, 2), 0u);
        // The totals are put in by hand and must follow the table above: 1 + 2 + 4 + 0 + 3 = 10
        // clips in 5 folders, the empty one counted too. The query info test expects these same
        // two numbers.
        avi_cache_SetContentNum(cache, 2, 10);
        avi_cache_SetDateNum(cache, 2, 5);
    }
    const uint32_t t0_ = avi_utc(2024, 3, 1, 9, 0);
    std::vector<qmf_AviEntryId> folders_;
    std::vector<std::vector<qmf_AviEntryId>> clips_;
};

TEST_F(AviRepairQueries, TheWalkGoesThroughTheClipsByDateFolderFromItsStart) {
    struct {
        const char* what;
        avi_ContentPosition start;
        std::vector<std::pair<uint32_t, uint32_t>> expected;  // folder and content numbers
    } cases[] = {
        {"from the first clip", {1, 1}, {{1, 1}, {2, 1}, {2, 2}, {3, 1}, {3, 2}, {3, 3}, {3, 4}, {5, 1}, {5, 2}, {5, 3}}},
        {"past a folder's last clip into the next", {3, 5}, {{5, 1}, {5, 2}, {5, 3}}},
        {"from within a folder", {2, 2}, {{2, 2}, {3, 1}, {3, 2}, {3, 3}, {3, 4}, {5, 1}, {5, 2}, {5, 3}}},
        {"from the empty folder", {4, 1}, {{5, 1}, {5, 2}, {5, 3}}},
        {"past the last folder", {6, 1}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        avi_DateWalk walk{};
        avi_DateWalkContent record{};
        uint8_t found = 9;
        // Begin already delivers the first record, so the loop below reads before it asks for the
        // next one. With found preset to 9, a call that left it alone would fail the check after
        // the loop.
        ASSERT_EQ(avi_repair_BeginDateContentWalk(repairer_, &c.start, &walk, &found, &record), 0u);
        std::vector<std::pair<uint32_t, uint32_t>> seen;
        // The longest expected walk has ten records, so the limit of 20 only matters when a walk
        // does not end. It then stops with found still 1 and the checks below fail instead of the
        // test hanging.
        for (uint32_t guard = 0; found == 1 && guard < 20; ++guard) {
            seen.emplace_back(record.folderNumber, record.contentNumber);
            EXPECT_EQ(record.dateFolder, folders_[record.folderNumber - 1]);
            EXPECT_EQ(record.content, clips_[record.folderNumber - 1][record.contentNumber - 1]);
            // The clip's creation in its own zone of 9 hours.
            const uint32_t t = t0_ + (record.folderNumber - 1) * 86400 + (record.contentNumber - 1) * 60;
            // The zone is given in minutes, so 540 * 60 adds 32400 seconds. For folder 3, content
            // 2 the expected value is t0_ + 172800 + 60 + 32400.
            EXPECT_EQ(record.localSeconds, t + 540 * 60);
            avi_DateTime local{};
            avi_lib_SecToDateTime(t + 540 * 60, 540, &local);
            EXPECT_EQ(record.creation.day, local.day);
            EXPECT_EQ(record.creation.hour, local.hour);
            EXPECT_EQ(record.creation.minute, local.minute);
            ASSERT_EQ(avi_repair_GetNextDateContent(repairer_, &walk, &found, &record), 0u);
        }
        // Comparing the whole list also catches a repeated, skipped or misordered clip, which the
        // checks on single records would let through.
        EXPECT_EQ(seen, c.expected);
        EXPECT_EQ(found, 0u);
        // At its end the walk stays there.
        EXPECT_EQ(avi_repair_GetNextDateContent(repairer_, &walk, &found, &record), 0u);
        EXPECT_EQ(found, 0u);
    }
    avi_DateWalk walk{};
    avi_DateWalkContent record{};
    uint8_t found = 0;
    const avi_ContentPosition none{0, 1};
    // Numbers start at 1, so folder 0 is refused as an argument, whereas folder 6 in the table
    // above is a valid start that finds nothing. A null repairer has its own code, 4105.
    EXPECT_EQ(avi_repair_BeginDateContentWalk(repairer_, &none, &walk, &found, &record), 4119u);
    EXPECT_EQ(avi_repair_BeginDateContentWalk(nullptr, &none, &walk, &found, &record), 4105u);
}

TEST_F(AviRepairQueries, TheLastContentOfACategoryWithItsLocalCreation) {
    uint8_t found = 9;
    qmf_AviEntryId entry = 9;
    avi_ContentPosition at{9, 9};
    uint32_t count = 9;
    avi_DateTime when{};
    ASSERT_EQ(avi_repair_GetLastContent(repairer_, 2, &found, &entry, &at, &count, &when), 0u);
    EXPECT_EQ(found, 1u);
    // The last content is the third clip of the fifth folder; the empty folder before it plays no
    // part.
    EXPECT_EQ(entry, clips_[4][2]);
    EXPECT_EQ(at.dateNumber, 5u);
    EXPECT_EQ(at.contentNumber, 3u);
    EXPECT_EQ(count, 0u);
    avi_DateTime local{};
    // 4 * 86400 reaches the fifth folder's day and 120 its third clip, two minutes after the
    // first; the last term moves the sum to local time before it is split into fields.
    avi_lib_SecToDateTime(t0_ + 4 * 86400 + 120 + 540 * 60, 540, &local);
    EXPECT_EQ(when.day, local.day);
    EXPECT_EQ(when.hour, local.hour);
    EXPECT_EQ(when.minute, local.minute);
    // A category without contents: nothing found, the outputs cleared.
    ASSERT_EQ(avi_repair_GetLastContent(repairer_, 0, &found, &entry, &at, &count, &when), 0u);
    EXPECT_EQ(found, 0u);
    // The outputs still hold the answer for category 2, so the zeros here show that they were
    // overwritten and not merely left alone.
    EXPECT_EQ(entry, 0u);
    EXPECT_EQ(at.dateNumber, 0u);
    EXPECT_EQ(when.year, 0u);
}

TEST_F(AviRepairQueries, AClipsAttributeRecordIsReadAndItsMembersChecked) {
    const avi_ContentPosition at{3, 2};
    avi_AttrExchange own{}, read{};
    ASSERT_EQ(avi_common_GetEntryAttr(&acsr_, &log_, clips_[2][1], &own), 0u);
    // The fill makes a byte that the repairer leaves unwritten show up in the memcmp below, which
    // covers the whole record, padding included.
    std::memset(&read, 0xAB, sizeof read);
    EXPECT_EQ(avi_repair_GetContentAddInfo(repairer_, 2, 0, &at, 0, &read), 0u);
    EXPECT_EQ(std::memcmp(&read, &own, sizeof own), 0);
    struct {
        const char* what;
        uint32_t kind;
        avi_ContentPosition position;
        uint32_t member;
    } refused[] = {
        {"a member the clip does not have", 2, {3, 2}, 1},
        {"a kind other than the movies'", 0, {3, 2}, 0},
        {"a position past the folder's clips", 2, {3, 5}, 0},
    };
    // Folder 3 has four clips, so position {3, 5} is refused here, although the date walk accepts
    // the same position as a start and moves on to folder 5.
    for (const auto& c : refused) EXPECT_EQ(avi_repair_GetContentAddInfo(repairer_, c.kind, 0, &c.position, c.member, &read), 4119u) << c.what;
}

TEST_F(AviRepairQueries, TheAvchdClipsAndPlayListItemsAreCountedFromTheFolders) {
    const qmf_AviEntryId list = avi_cache_GetPlaylistFolder(repairer_->entryCache, 2);
    ASSERT_NE(list, 0u);
    // The two items point to clips of different date folders, and the play list folder is separate
    // from those folders, so the expected result is 10 contents and 2 items.
    for (qmf_AviEntryId clip : {clips_[0][0], clips_[2][3]})
        ASSERT_EQ(avi_sdk_AppendPlayListItemEntry(&acsr_, list, t0_, clip), 0u);
    // The cache's own count is not what is counted.
    avi_cache_SetContentNum(repairer_->entryCache, 2, 99);
    state_.SetState(CS_AviFileState::NORMAL);
    avi_repair_SetState(repairer_, 3);
    uint32_t contents = 9, items = 9;
    ASSERT_EQ(avi_repair_CountAvcHdItems(repairer_, &contents, &items), 0u);
    EXPECT_EQ(contents, 10u);
    EXPECT_EQ(items, 2u);
    // A successful count leaves the repairer in the state it was given, 3; the failing count at
    // the end of the test takes it to 0.
    EXPECT_EQ(avi_repair_GetStateValue(repairer_), 3u);
    EXPECT_EQ(avi_repair_CountAvcHdItems(repairer_, &contents, nullptr), 4119u);
    // Without its property file the count fails, and the repair is over.
    ASSERT_EQ(avi_man_CloseAviFiles(manager()), 0u);
    std::filesystem::remove(orig_path());
    avi_file_RefreshInfo(&acsr_, avi_man_GetOrigPropFile(manager()));
    EXPECT_NE(avi_repair_CountAvcHdItems(repairer_, &contents, &items), 0u);
    EXPECT_EQ(contents, 0u);
    // items still held 2 from the successful count, so a zero proves that the failure clears it.
    EXPECT_EQ(items, 0u);
    EXPECT_EQ(avi_repair_GetStateValue(repairer_), 0u);
}

TEST_F(AviRepairQueries, TheQueryInfoCarriesTheGrowthStateAndTheForeignIdentifierFlag) {
    avi_cache_SetGrowthState(repairer_->entryCache, 1);
    ASSERT_EQ(avi_cache_SetPropFilesValid(repairer_->entryCache, 1), 0u);
    avi_QueryInfo info;
    std::memset(&info, 0xAB, sizeof info);
    ASSERT_EQ(avi_repair_GetQueryInfo(repairer_, &info), 0u);
    EXPECT_EQ(info.words[0], 10u) << "the AVCHD contents first";
    EXPECT_EQ(info.words[6], 5u) << "and their date folders";
    EXPECT_EQ(info.words[16], 1u);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&info);
    // With four-byte words, words[16] fills bytes 64 to 67, so byte 68 comes right after it. Byte
    // 69 would still read 0xAB if the record were not cleared first.
    EXPECT_EQ(bytes[68], 1u);
    EXPECT_EQ(bytes[69], 0u) << "one byte, the rest of the record cleared";
}

}  // namespace sdk_repair_queries_test
