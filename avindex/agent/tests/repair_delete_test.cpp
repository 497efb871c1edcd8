// The repairer's deletion of AVCHD contents from either end of the date folders: the
// contents and the folders they empty gone, a watched content reported with the one in
// front of those deleted, an entry that referred to a deleted content alone deleted with it
// and one that refers to others kept, the passes of a large count, nothing deleted for a
// count of 0, and the gate.
#include <vector>

#include "avindex/agent/tests/avi_repair_open_case.h"

namespace sdk_repair_delete_test {

using namespace sdk_repair_case;

class AviRepairDelete : public AviRepairOpenCase {
protected:
    // Three AVCHD date folders of two clips each, c_[0] the oldest; two referring contents
    // in a still date folder: one of c_[5] alone, one of c_[3] and c_[2].
    void SetUp() override {
        AviRepairOpenCase::SetUp();
        index_files();
        ASSERT_EQ(open_in(CS_AviFileState::NORMAL), 0u);
        avi_repair_SetState(repairer_, 3);
        avi_EntryCache* cache = repairer_->entryCache;
        const qmf_AviEntryId avchd = avi_cache_GetCategoryFolder(cache, 2);
        const qmf_AviEntryId stills = avi_cache_GetCategoryFolder(cache, 0);
        ASSERT_NE(avchd, 0u);
        ASSERT_NE(stills, 0u);
        const uint32_t t0 = avi_utc(2024, 3, 1, 9, 0);
        for (uint32_t day = 0; day < 3; ++day) {
            qmf_AviEntryId folder = 0;
            ASSERT_EQ(avi_sdk_CreateFolderEntry(&acsr_, avchd, t0 + day * 86400, 34, 0, 540, 4, &folder), 0u);
            for (uint32_t k = 0; k < 2; ++k) {
                const uint32_t t = t0 + day * 86400 + k * 60;
                qmf_AviEntryId clip = 0;
                ASSERT_EQ(avi_sdk_AppendType12Entry(&acsr_, folder, t, 3, t, t, 90000 * (k + 1), 0, 540, 4, &clip),
                          0u);
                c_.push_back(clip);
            }
        }
        qmf_AviEntryId folder = 0;
        ASSERT_EQ(avi_sdk_CreateFolderEntry(&acsr_, stills, t0, 33, 0, 540, 4, &folder), 0u);
        const qmf_AviMovieInfo name{};
        for (qmf_AviEntryId* r : {&lone_, &shared_})
            ASSERT_EQ(avi_sdk_AppendType11Entry(&acsr_, folder, t0, 2, t0, t0, 0, 0, 0, 0, &name, 540, 4, r), 0u);
        ASSERT_EQ(avi_sdk_AddReference(&acsr_, lone_, c_[5]), 0u);
        ASSERT_EQ(avi_sdk_AddReference(&acsr_, shared_, c_[3]), 0u);
        ASSERT_EQ(avi_sdk_AddReference(&acsr_, shared_, c_[2]), 0u);
        ASSERT_EQ(avi_repair_UpdateLastDateCache(repairer_, 2), 0u);
        avi_cache_SetContentNum(cache, 2, 6);
        avi_cache_SetDateNum(cache, 2, 3);
        ASSERT_EQ(avi_sdk_GetLastMovieFileName(&acsr_, name_), 0u);
    }
    // A watch record naming the clip as a viewer shows it.
    avi_WatchedContent watch(qmf_AviEntryId clip) {
        avi_WatchedContent w{name_, 1, clip, 0, 0, &created_[clip % 8], 0};
        uint32_t created = 0;
        EXPECT_EQ(avi_sdk_GetContentId(&acsr_, clip, &w.contentIdHigh, &w.contentIdLow), 0u);
        EXPECT_EQ(avi_sdk_GetContentCreationTime(&acsr_, clip, &created), 0u);
        EXPECT_EQ(avi_sdk_GetContentDuration(&acsr_, clip, &w.duration), 0u);
        avi_lib_SecToDateTime(created, 0, &created_[clip % 8]);
        return w;
    }
    bool exists(qmf_AviEntryId entry) {
        uint32_t valid = 0;
        uint8_t type = 0;
        return avi_sdk_GetEntryInfo(&acsr_, entry, &valid, &type) == 0 && valid != 0;
    }
    uint32_t dates() {
        uint32_t n = 0;
        EXPECT_EQ(avi_sdk_GetFolderEntryCount(&acsr_, avi_cache_GetCategoryFolder(repairer_->entryCache, 2), &n), 0u);
        return n;
    }
    std::vector<qmf_AviEntryId> c_;
    qmf_AviEntryId lone_ = 0, shared_ = 0;
    uint8_t name_[16] = {};
    avi_DateTime created_[8] = {};
    const avi_DateTime now_{540, 2024, 4, 1, 9, 0, 0};
};

TEST_F(AviRepairDelete, FromTheNewestEndTheWatchedClipIsReportedWithTheOneInFrontOfTheBatch) {
    const avi_WatchedContent w = watch(c_[4]);
    const void* watched[2] = {&w, nullptr};
    avi_RemovalReport reports[2];
    std::memset(reports, 0xAB, sizeof reports);
    void* out[2] = {&reports[0], &reports[1]};
    uint32_t deleted = 9;
    ASSERT_EQ(avi_repair_DeleteContents(repairer_, 1, 3, &now_, watched, &deleted, out), 0u);
    EXPECT_EQ(deleted, 3u);
    for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(exists(c_[i]), i < 3) << i;
    EXPECT_EQ(dates(), 2u) << "the emptied date folder went, the one keeping a clip stays";
    EXPECT_FALSE(exists(lone_)) << "it referred to a deleted clip alone";
    ASSERT_TRUE(exists(shared_));
    std::vector<qmf_AviEntryId> held(2);
    uint32_t n = 0;
    ASSERT_EQ(avi_sdk_GetReferenceDstEntryCount(&acsr_, shared_, &n), 0u);
    ASSERT_EQ(n, 1u);
    ASSERT_EQ(avi_sdk_GetReferenceDstEntryList(&acsr_, shared_, 0, 1, held.data()), 0u);
    EXPECT_EQ(held[0], c_[2]);
    EXPECT_EQ(reports[0].found, 1u);
    EXPECT_EQ(reports[0].entry, c_[2]) << "the content in front of the oldest deleted";
    uint32_t high = 0, low = 0, duration = 0;
    ASSERT_EQ(avi_sdk_GetContentId(&acsr_, c_[2], &high, &low), 0u);
    ASSERT_EQ(avi_sdk_GetContentDuration(&acsr_, c_[2], &duration), 0u);
    EXPECT_EQ(reports[0].contentIdHigh, high);
    EXPECT_EQ(reports[0].contentIdLow, low);
    EXPECT_EQ(reports[0].duration, duration);
    EXPECT_EQ(reports[0].creation.year, 2024u);
    EXPECT_EQ(reports[1].found, 0u) << "a slot not watched";
    EXPECT_EQ(reports[1].entry, 0u);
    avi_EntryCache* cache = repairer_->entryCache;
    EXPECT_EQ(avi_cache_GetContentNum(cache, 2), 3u);
    EXPECT_EQ(avi_cache_GetDateNum(cache, 2), 2u);
    EXPECT_EQ(avi_cache_GetLastContent(cache, 2), c_[2]) << "the newest entries refreshed";
    EXPECT_EQ(repairer_->modificationState, 1u);
    EXPECT_EQ(repairer_->modificationTimeSet, 1u);
    EXPECT_EQ(repairer_->modificationTimeZone, 540);
    EXPECT_EQ(avi_repair_GetStateValue(repairer_), 3u);
}

TEST_F(AviRepairDelete, FromTheOldestEndEverythingGoesAndTheWatchedClipHasNoStandIn) {
    const avi_WatchedContent w = watch(c_[1]);
    const void* watched[2] = {nullptr, &w};
    avi_RemovalReport reports[2] = {};
    void* out[2] = {&reports[0], &reports[1]};
    uint32_t deleted = 0;
    ASSERT_EQ(avi_repair_DeleteContents(repairer_, 0, 10, &now_, watched, &deleted, out), 0u);
    EXPECT_EQ(deleted, 6u) << "no more than there are";
    for (qmf_AviEntryId c : c_) EXPECT_FALSE(exists(c));
    EXPECT_FALSE(exists(lone_));
    EXPECT_FALSE(exists(shared_));
    EXPECT_EQ(dates(), 0u);
    EXPECT_EQ(reports[1].found, 1u);
    EXPECT_EQ(reports[1].entry, 0u);
    EXPECT_EQ(reports[0].found, 0u);
    EXPECT_EQ(avi_cache_GetContentNum(repairer_->entryCache, 2), 0u);
    // Nothing left: nothing more deleted.
    ASSERT_EQ(avi_repair_DeleteContents(repairer_, 0, 4, &now_, nullptr, &deleted, nullptr), 0u);
    EXPECT_EQ(deleted, 0u);
}

TEST_F(AviRepairDelete, ACountOfNoneChangesNothingAndTheGateAndArgumentsAreChecked) {
    uint32_t deleted = 9;
    ASSERT_EQ(avi_repair_DeleteContents(repairer_, 1, 0, &now_, nullptr, &deleted, nullptr), 0u);
    EXPECT_EQ(deleted, 0u);
    EXPECT_EQ(repairer_->modificationState, 0u) << "nothing deleted, nothing to flush";
    for (qmf_AviEntryId c : c_) EXPECT_TRUE(exists(c));
    EXPECT_EQ(avi_repair_DeleteContents(repairer_, 1, 1, nullptr, nullptr, &deleted, nullptr), AVI_LIB_ERR_ARGUMENT);
    EXPECT_EQ(avi_repair_DeleteContents(nullptr, 1, 1, &now_, nullptr, &deleted, nullptr), AVI_ERR_NULL_HANDLE);
    avi_repair_SetState(repairer_, 4);
    EXPECT_EQ(avi_repair_DeleteContents(repairer_, 1, 1, &now_, nullptr, &deleted, nullptr), AVI_LIB_ERR_STATE);
    EXPECT_EQ(avi_repair_GetStateValue(repairer_), 4u);
    EXPECT_TRUE(exists(c_[5]));
    // State 2 opens the index first and moves on to 3.
    ASSERT_EQ(avi_man_CloseAviFiles(manager()), 0u);
    avi_repair_SetState(repairer_, 2);
    state_.SetState(CS_AviFileState::NORMAL);
    EXPECT_EQ(avi_repair_DeleteContents(repairer_, 1, 0, &now_, nullptr, &deleted, nullptr), 0u);
    EXPECT_EQ(avi_repair_GetStateValue(repairer_), 3u);
}

// More than a pass takes: the first pass's stand-in for the watched clip goes in the second
// pass, and the one in front of that pass stands in.
TEST_F(AviRepairDelete, ABatchOfMoreThanAPassIsDeletedInPassesAndTheStandInFollows) {
    const qmf_AviEntryId avchd = avi_cache_GetCategoryFolder(repairer_->entryCache, 2);
    qmf_AviEntryId folder = 0;
    const uint32_t t0 = avi_utc(2024, 3, 9, 9, 0);
    ASSERT_EQ(avi_sdk_CreateFolderEntry(&acsr_, avchd, t0, 34, 0, 540, 4, &folder), 0u);
    std::vector<qmf_AviEntryId> more;
    for (uint32_t k = 0; k < 1100; ++k) {
        qmf_AviEntryId clip = 0;
        ASSERT_EQ(avi_sdk_AppendType12Entry(&acsr_, folder, t0, 3, t0 + k, t0 + k, 90000, 0, 540, 4, &clip), 0u);
        more.push_back(clip);
    }
    const avi_WatchedContent w = watch(more[1099]);
    const void* watched[2] = {&w, nullptr};
    avi_RemovalReport reports[2] = {};
    void* out[2] = {&reports[0], &reports[1]};
    uint32_t deleted = 0;
    ASSERT_EQ(avi_repair_DeleteContents(repairer_, 1, 1050, &now_, watched, &deleted, out), 0u);
    EXPECT_EQ(deleted, 1050u);
    EXPECT_TRUE(exists(more[49]));
    EXPECT_FALSE(exists(more[50]));
    EXPECT_EQ(reports[0].found, 1u);
    EXPECT_EQ(reports[0].entry, more[49]) << "not the first pass's stand-in, deleted in the second";
    for (qmf_AviEntryId c : c_) EXPECT_TRUE(exists(c));
}

}  // namespace sdk_repair_delete_test
