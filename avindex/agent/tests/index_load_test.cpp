// The shape of an opened index as the agent's open and the repairer's open read it into the
// entry cache: the top folder's content category folders, each handed to the opener once the
// cache holds it, the AVCHD group folder, the play-list root's category folders with their
// first play lists, a count that is not one, and what the medium keeps checked at the end.
#include <vector>

#include "avindex/agent/avi_index_load.h"
#include "avindex/agent/tests/avi_repair_open_case.h"

namespace index_load_test {

using namespace sdk_repair_case;

// What the shared load told its opener.
struct Opener {
    std::vector<std::pair<uint32_t, uint32_t>> notOne;  // item, count
    std::vector<uint32_t> kinds;                          // the category folders' kinds, in order
    uint32_t answer = 0;                                  // the opener's answer for a category folder
    std::vector<uint32_t> unexpected;                     // the lines of the shapes it was told of
};

void not_one(void* opener, uint32_t item, uint32_t count) { static_cast<Opener*>(opener)->notOne.push_back({item, count}); }
uint32_t category_folder(void* opener, uint32_t kind, qmf_AviEntryId) {
    Opener* o = static_cast<Opener*>(opener);
    o->kinds.push_back(kind);
    return o->answer;
}

// An opener's own code for a shape the load did not expect.
constexpr uint32_t kOwnUnexpected = 0x5A5A;
uint32_t own_unexpected(void* opener, uint32_t line) {
    static_cast<Opener*>(opener)->unexpected.push_back(line);
    return kOwnUnexpected;
}

class AviIndexLoad : public AviRepairOpenCase {
protected:
    // The movie set's index read into a fresh object, the cache emptied; its root and top folder.
    void SetUp() override {
        AviRepairOpenCase::SetUp();
        index_files();
        ASSERT_EQ(open_in(CS_AviFileState::NORMAL), 0u);
        ASSERT_EQ(avi_repair_ResetIndexValues(repairer_), 0u);
        ASSERT_EQ(avi_sdk_GetRootEntry(&acsr_, &root_), 0u);
        ASSERT_EQ(avi_sdk_GetFolderEntryList(&acsr_, root_, 0, 1, &top_), 0u);
    }
    // The index read again from its file (the changes of a case are in the object only).
    void fresh() {
        ASSERT_EQ(open_in(CS_AviFileState::NORMAL), 0u);
        ASSERT_EQ(avi_repair_ResetIndexValues(repairer_), 0u);
        opener_ = Opener{};
    }
    avi_IndexLoad load(const uint8_t* support, uint32_t kinds) {
        return avi_IndexLoad{&acsr_, repairer_->entryCache, support, kinds, &opener_, not_one, category_folder, nullptr, true};
    }
    // The top folder's child of a folder code.
    qmf_AviEntryId child_of_code(uint32_t code) {
        uint32_t count = 0;
        EXPECT_EQ(avi_sdk_GetFolderEntryCount(&acsr_, top_, &count), 0u);
        for (uint32_t i = 0; i < count; ++i) {
            qmf_AviEntryId child = 0;
            uint32_t c = 0;
            EXPECT_EQ(avi_sdk_GetFolderEntryList(&acsr_, top_, i, 1, &child), 0u);
            EXPECT_EQ(avi_sdk_GetFolderCategory(&acsr_, child, &c), 0u);
            if (c == code) return child;
        }
        return 0;
    }
    // A second AVCHD category folder in the play lists' folder `lists`: a shape no camera makes.
    void add_second_avchd_category(qmf_AviEntryId lists) {
        qmf_AviEntryId added = 0;
        ASSERT_EQ(qmf_AviApi_AppendPlayListFolderEntry(repairer_->index, lists, 1, kQmfAviHoldsFolders, kQmfAviNoUserCode,
                                                       16, &added),
                  0u);
        ASSERT_EQ(qmf_AviApi_SetFolderCode(repairer_->index, added, 3), 0u);
    }
    qmf_AviEntryId root_ = 0, top_ = 0;
    Opener opener_;
};

TEST_F(AviIndexLoad, ACountOfOneIsTheOnlyOneThatPasses) {
    const uint8_t all[6] = {1, 1, 1, 1, 1, 1};
    const struct {
        uint32_t count, item, result;
        std::vector<std::pair<uint32_t, uint32_t>> logged;
    } cases[] = {
        {1, 2, 0, {}},
        {0, 2, AVI_ERR_UNEXPECTED, {}},
        {2, 2, AVI_ERR_NOT_ONE, {{2, 2}}},
        {7, 3, AVI_ERR_NOT_ONE, {{3, 7}}},
    };
    for (const auto& c : cases) {
        opener_ = Opener{};
        EXPECT_EQ(avi_index_CountIsOne(load(all, 6), c.count, c.item), c.result) << c.count;
        EXPECT_EQ(opener_.notOne, c.logged) << c.count;
    }
    qmf_AviEntryId root = 0;
    EXPECT_EQ(avi_index_GetRoot(load(all, 6), &root), 0u);
    EXPECT_EQ(root, 1u);
}

// The movie set's top folder holds the DCF (code 2), M2PS (1) and AVCHD (3) category folders
// and the AVCHD group folder (0x81), in that order.
TEST_F(AviIndexLoad, TheTopFoldersCategoryFoldersGoToTheOpenerAndWhatTheMediumKeepsIsChecked) {
    const uint8_t all[6] = {1, 1, 1, 1, 1, 1};
    const uint8_t noDcf[6] = {0, 1, 1, 1, 1, 1};
    const uint8_t noAvchd[6] = {1, 1, 0, 1, 1, 1};
    enum Change { kNone, kAppend5, kAppend1, kAppendGroup, kDcfUnknown, kGroupUnknown };
    const struct {
        const char* name;
        Change change;
        const uint8_t* support;
        uint32_t kinds, answer, result;
        std::vector<uint32_t> handed;  // the kinds the opener was handed, in order
    } cases[] = {
        {"as made", kNone, all, 6, 0, 0, {0, 1, 2}},
        {"a folder of a kind past the opener's kinds is passed over", kAppend5, all, 3, 0, 0, {0, 1, 2}},
        {"a folder of a kind among them is handed over", kAppend5, all, 6, 0, 0, {0, 1, 2, 3}},
        {"a second folder of a kind", kAppend1, all, 6, 0, AVI_ERR_UNEXPECTED, {0, 1, 2}},
        {"a second group folder", kAppendGroup, all, 6, 0, AVI_ERR_UNEXPECTED, {0, 1, 2}},
        {"a kept kind without its folder", kDcfUnknown, all, 6, 0, AVI_ERR_UNEXPECTED, {1, 2}},
        {"a kind the medium does not keep, without its folder", kDcfUnknown, noDcf, 6, 0, 0, {1, 2}},
        {"AVCHD kept without its group folder", kGroupUnknown, all, 6, 0, AVI_ERR_UNEXPECTED, {0, 1, 2}},
        {"AVCHD not kept, without its group folder", kGroupUnknown, noAvchd, 6, 0, 0, {0, 1, 2}},
        {"the opener's failure ends the walk", kNone, all, 6, 0x1234, 0x1234, {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        const qmf_AviEntryId dcf = child_of_code(2), m2ps = child_of_code(1), avchd = child_of_code(3),
                             group = child_of_code(0x81);
        ASSERT_NE(dcf * m2ps * avchd * group, 0u);
        qmf_AviEntryId added = 0;
        qmf_AviIndex* index = repairer_->index;
        switch (c.change) {
            case kNone: break;
            case kAppend5:
            case kAppend1:
            case kAppendGroup: {
                const uint8_t code = c.change == kAppend5 ? 5 : c.change == kAppend1 ? 1 : 0x81;
                ASSERT_EQ(qmf_AviApi_AppendFolderEntry(index, top_, 1, kQmfAviHoldsFolders, code, kQmfAviNoUserCode,
                                                       16, &added),
                          0u);
                break;
            }
            case kDcfUnknown: ASSERT_EQ(qmf_AviApi_SetFolderCode(index, dcf, 99), 0u); break;
            case kGroupUnknown: ASSERT_EQ(qmf_AviApi_SetFolderCode(index, group, 99), 0u); break;
        }
        opener_.answer = c.answer;
        EXPECT_EQ(avi_index_LoadTopFolder(load(c.support, c.kinds), root_), c.result);
        EXPECT_EQ(opener_.kinds, c.handed);
        EXPECT_TRUE(opener_.notOne.empty());
        avi_EntryCache* cache = repairer_->entryCache;
        if (c.result != 0) continue;
        EXPECT_EQ(avi_cache_GetCategoryFolder(cache, 0), c.change == kDcfUnknown ? 0 : dcf);
        EXPECT_EQ(avi_cache_GetCategoryFolder(cache, 1), m2ps);
        EXPECT_EQ(avi_cache_GetCategoryFolder(cache, 2), avchd);
        EXPECT_EQ(avi_cache_GetCategoryFolder(cache, 3), c.handed.size() == 4 ? added : 0);
        EXPECT_EQ(avi_cache_GetMplsFolder(cache), c.change == kGroupUnknown ? 0 : group);
    }
}

// The movie set's play-list root holds the M2PS (code 1) and AVCHD (3) play-list category
// folders, each with one play list, and the repair's play-list folder (144), passed over.
TEST_F(AviIndexLoad, ThePlayListCategoryFoldersAndTheirFirstPlayListsGoToTheCache) {
    const uint8_t all[6] = {1, 1, 1, 1, 1, 1};
    const uint8_t noM2ps[6] = {1, 0, 1, 1, 1, 1};
    const struct {
        const char* name;
        bool m2psUnknown, secondAvchd;
        const uint8_t* support;
        uint32_t result;
    } cases[] = {
        {"as made", false, false, all, 0},
        {"a kept kind without its category folder", true, false, all, AVI_ERR_UNEXPECTED},
        {"a kind the medium does not keep, without its category folder", true, false, noM2ps, 0},
        {"a second category folder of a kind", false, true, all, AVI_ERR_UNEXPECTED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        qmf_AviEntryId lists = 0, m2ps = 0, avchd = 0;
        ASSERT_EQ(avi_sdk_GetPlayListFolderList(&acsr_, root_, 0, 1, &lists), 0u);
        ASSERT_EQ(avi_sdk_GetPlayListFolderList(&acsr_, lists, 0, 1, &m2ps), 0u);
        ASSERT_EQ(avi_sdk_GetPlayListFolderList(&acsr_, lists, 1, 1, &avchd), 0u);
        if (c.m2psUnknown) {
            ASSERT_EQ(qmf_AviApi_SetFolderCode(repairer_->index, m2ps, 99), 0u);
        }
        if (c.secondAvchd) {
            ASSERT_NO_FATAL_FAILURE(add_second_avchd_category(lists));
        }
        EXPECT_EQ(avi_index_LoadPlayLists(load(c.support, 6), root_), c.result);
        EXPECT_TRUE(opener_.kinds.empty()) << "no content category folder";
        if (c.result != 0) continue;
        avi_EntryCache* cache = repairer_->entryCache;
        EXPECT_EQ(avi_cache_GetPlaylistCategoryFolder(cache, 1), c.m2psUnknown ? 0 : m2ps);
        EXPECT_EQ(avi_cache_GetPlaylistCategoryFolder(cache, 2), avchd);
        EXPECT_EQ(avi_cache_GetPlaylistNum(cache, 2), 1u);
        qmf_AviEntryId first = 0;
        ASSERT_EQ(avi_sdk_GetPlayListFolderList(&acsr_, avchd, 0, 1, &first), 0u);
        EXPECT_EQ(avi_cache_GetPlaylistFolder(cache, 2), first) << "its first play list";
    }
}

// The editor's read gives its own code for an unexpected shape and counts the first play
// lists' items only in its full check; the opens give AVI_ERR_UNEXPECTED and always count.
TEST_F(AviIndexLoad, AnOpenersOwnCodeAndItsChoiceOfCountingThePlayListItems) {
    const uint8_t all[6] = {1, 1, 1, 1, 1, 1};
    const struct {
        const char* name;
        bool own, countItems, damaged;
        uint32_t result, items;  // the AVCHD first play list's items in the cache
        size_t told;             // the unexpected shapes the opener was told of
    } cases[] = {
        {"the opens' load, as made", false, true, false, 0, 1, 0},
        {"the opens' load, a second AVCHD category folder", false, true, true, AVI_ERR_UNEXPECTED, 1, 0},
        {"the editor's quick read, as made", true, false, false, 0, 0, 0},
        {"the editor's full read, as made", true, true, false, 0, 1, 0},
        {"the editor's quick read, a second AVCHD category folder", true, false, true, kOwnUnexpected, 0, 1},
        {"the editor's full read, a second AVCHD category folder", true, true, true, kOwnUnexpected, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        qmf_AviEntryId lists = 0, avchd = 0;
        ASSERT_EQ(avi_sdk_GetPlayListFolderList(&acsr_, root_, 0, 1, &lists), 0u);
        ASSERT_EQ(avi_sdk_GetPlayListFolderList(&acsr_, lists, 1, 1, &avchd), 0u);
        qmf_AviEntryId first = 0;
        uint32_t items = 0;
        ASSERT_EQ(avi_sdk_GetPlayListFolderList(&acsr_, avchd, 0, 1, &first), 0u);
        const uint32_t t = avi_utc(2024, 3, 1, 9, 0);
        qmf_AviEntryId day = 0, clip = 0;
        ASSERT_EQ(avi_sdk_CreateFolderEntry(&acsr_, child_of_code(3), t, 34, 0, 540, 4, &day), 0u);
        ASSERT_EQ(avi_sdk_AppendType12Entry(&acsr_, day, t, 3, t, t, 90000, 0, 540, 4, &clip), 0u);
        ASSERT_EQ(avi_sdk_AppendPlayListItemEntry(&acsr_, first, t, clip), 0u);
        ASSERT_EQ(avi_sdk_GetPlayListItemEntryCount(&acsr_, first, &items), 0u);
        ASSERT_EQ(items, 1u) << "an item in the AVCHD play list";
        if (c.damaged) {
            ASSERT_NO_FATAL_FAILURE(add_second_avchd_category(lists));
        }
        avi_IndexLoad l = load(all, 6);
        if (c.own) l.unexpected = own_unexpected;
        l.countItems = c.countItems;
        EXPECT_EQ(avi_index_LoadPlayLists(l, root_), c.result);
        EXPECT_EQ(opener_.unexpected.size(), c.told);
        EXPECT_EQ(avi_cache_GetPlaylistContentNum(repairer_->entryCache, 2), c.items);
        EXPECT_EQ(avi_cache_GetPlaylistFolder(repairer_->entryCache, 2), first);
    }
}

}  // namespace index_load_test
