// The index object's entry queries, child lists, link moves, content duplication and the
// collection registry.
#include <gtest/gtest.h>

#include <vector>

#include "avindex/lib/tests/avi_test_files.h"

namespace entry_api_test {

// Each test starts with a fresh index whose property file is already created, so entry 1, the
// root, is there to take children. The tests use two layers: index_ for the calls under test, and
// db_, the database inside it, to build lists and read values back directly.
class AviEntryApi : public AviHeapCase {
protected:
    void SetUp() override {
        AviHeapCase::SetUp();
        ASSERT_EQ(qmf_AviApi_NewAVIndex(&index_), 0u);
        const qmf_AviCreateParams params{8192, 2, 266, 1, 1000, 500, 0};
        ASSERT_EQ(qmf_AviApi_CreatePropFile(index_, open_new("prop"), reinterpret_cast<const uint8_t*>("AVIN0001.INP"),
                                            &params, 5, 256, 32, &section_, &area_, 1, 0),
                  0u);
        // The database is fetched once the property file exists. TearDown deletes index_ alone, so
        // a test must not delete db_ itself.
        ASSERT_EQ(qmf_AviApi_GetDatabaseCore(index_, &db_), 0u);
    }
    void TearDown() override {
        qmf_AviApi_DeleteAVIndex(index_);
        AviHeapCase::TearDown();
    }
    // A child of the kind under parent, listed in the parent's list of the code.
    qmf_AviEntryId child(qmf_AviEntryId parent, uint8_t kind, uint8_t code) {
        qmf_AviEntryId e = 0;
        EXPECT_EQ(qmf_AviDb_CreateEntry(db_, parent, kind, 1, &e), 0u);
        // Creating an entry records its parent but does not list it there. Listing is this second
        // step, and the duplication test leaves it out on purpose for its stray entry.
        EXPECT_EQ(qmf_AviPeda_AppendLink(db_, parent, code, e), 0u);
        return e;
    }
    const qmf_AviSectionConfig section_{16384, 8};
    const qmf_AviAreaConfig area_{64 * 1024, 4, 4};
    qmf_AviIndex* index_ = nullptr;
    qmf_AviDb* db_ = nullptr;
};

TEST_F(AviEntryApi, ChildListsCheckTheEntryAndTheirRange) {
    qmf_AviEntryId ids[4] = {};
    EXPECT_EQ(qmf_AviApi_GetChildFolderList(index_, 1, 0, 1, ids), QMF_AVI_ERR_RANGE);  // no list 2 yet
    const qmf_AviEntryId f = child(1, 2, 2), g = child(1, 2, 2), p = child(1, 4, 4);
    ASSERT_EQ(qmf_AviApi_GetChildFolderList(index_, 1, 0, 2, ids), 0u);
    EXPECT_EQ(ids[0], f);
    EXPECT_EQ(ids[1], g);
    // f and g sit at 0 and 1. Starting at 1, two ids would be 1 and 2, so the whole request is
    // refused rather than cut short to g.
    EXPECT_EQ(qmf_AviApi_GetChildFolderList(index_, 1, 1, 2, ids), QMF_AVI_ERR_RANGE);
    // p has no list 2 either, yet the answer is the type error and not the range error: the
    // parent's kind decides first.
    EXPECT_EQ(qmf_AviApi_GetChildFolderList(index_, p, 0, 1, ids), QMF_AVI_ERR_ENTRY_TYPE);
    EXPECT_EQ(qmf_AviApi_GetChildPlayListFolderList(index_, 1, 0, 1, ids), 0u);
    EXPECT_EQ(ids[0], p);
    EXPECT_EQ(qmf_AviApi_GetStillContentList(index_, 1, 0, 1, ids), QMF_AVI_ERR_ENTRY_TYPE);  // the root
    EXPECT_EQ(qmf_AviApi_GetChildFolderList(index_, 60, 0, 1, ids), QMF_AVI_ERR_PARENT_KIND);  // no entry
    uint8_t kind = 0, cls = 9;
    ASSERT_EQ(qmf_AviApi_GetEntryClass(index_, p, &cls), 0u);
    EXPECT_EQ(cls, 0u);
    uint32_t valid = 9;
    // Id 0 names no entry. CheckEntry reports that through valid and still returns 0, and valid
    // starts at 9 so that the 0 must have been written.
    ASSERT_EQ(qmf_AviApi_CheckEntry(index_, 0, &valid, &kind), 0u);
    EXPECT_EQ(valid, 0u);
    ASSERT_EQ(qmf_AviApi_CheckEntry(index_, f, &valid, &kind), 0u);
    EXPECT_EQ(valid, 1u);
    EXPECT_EQ(kind, 2u);
    qmf_AviIndex* fresh = nullptr;
    ASSERT_EQ(qmf_AviApi_NewAVIndex(&fresh), 0u);
    EXPECT_EQ(qmf_AviApi_GetChildFolderList(fresh, 1, 0, 1, ids), QMF_AVI_ERR_STATE);
    qmf_AviApi_DeleteAVIndex(fresh);
    EXPECT_EQ(qmf_AviApi_GetEntryKind(nullptr, 1, &kind), QMF_AVI_ERR_NULL_OBJECT);
}

TEST_F(AviEntryApi, LinksAreFoundFirstAndMovedBetweenLists) {
    const qmf_AviEntryId f = child(1, 2, 2), g = child(1, 2, 2);
    const qmf_AviEntryId s = child(f, 18, 18);
    ASSERT_EQ(qmf_AviPeda_AppendLink(db_, f, 18, s), 0u);  // listed twice
    uint32_t found = 0, at = 9;
    ASSERT_EQ(qmf_AviApi_FindLinkListEntry(index_, f, 18, s, &found, &at), 0u);
    EXPECT_EQ(found, 1u);
    EXPECT_EQ(at, 0u);
    // g has no list 18 yet. Searching it succeeds with found 0, whereas moving a link out of it is
    // a range error.
    ASSERT_EQ(qmf_AviApi_FindLinkListEntry(index_, g, 18, s, &found, &at), 0u);
    EXPECT_EQ(found, 0u);
    EXPECT_EQ(qmf_AviApi_MoveLinkListEntry(index_, g, 18, 0, f, 18, 0), QMF_AVI_ERR_RANGE);
    // Position 0 works although g has no list yet. Afterwards that list holds one id, so position
    // 2 in the next move would leave a gap.
    ASSERT_EQ(qmf_AviApi_MoveLinkListEntry(index_, f, 18, 1, g, 18, 0), 0u);
    EXPECT_EQ(qmf_AviApi_MoveLinkListEntry(index_, f, 18, 0, g, 18, 2), QMF_AVI_ERR_RANGE);  // past g's list
    qmf_AviEntryId parent = 0;
    // A move changes more than the lists: g also becomes the parent recorded for s.
    ASSERT_EQ(qmf_AviApi_GetParentEntry(index_, s, &parent), 0u);
    EXPECT_EQ(parent, g);
    // The moved-from list stays, without ids.
    uint32_t listed = 0, count = 9;
    ASSERT_EQ(qmf_AviPeda_LinkListExists(db_, f, 18, &listed), 0u);
    EXPECT_EQ(listed, 1u);
    ASSERT_EQ(qmf_AviPeda_GetLinkCount(db_, f, 18, &count), 0u);
    EXPECT_EQ(count, 0u);
}

TEST_F(AviEntryApi, ADuplicateFollowsTheContentAndStampsAFolderParent) {
    const qmf_AviEntryId f = child(1, 2, 2);
    const qmf_AviEntryId a = child(f, 18, 18), b = child(f, 18, 18);
    qmf_AviEntryId copy = 0;
    ASSERT_EQ(qmf_AviApi_DuplicateContentEntry(index_, a, 4242, &copy), 0u);
    qmf_AviEntryId ids[3] = {};
    // The copy goes directly behind its original and not to the end, so a, b becomes a, copy, b.
    ASSERT_EQ(qmf_AviApi_GetStillContentList(index_, f, 0, 3, ids), 0u);
    EXPECT_EQ(std::vector<qmf_AviEntryId>(ids, ids + 3), (std::vector<qmf_AviEntryId>{a, copy, b}));
    uint32_t t = 0;
    ASSERT_EQ(qmf_AviEa_GetFolderModificationTime(db_, f, &t), 0u);
    EXPECT_EQ(t, 4242u);
    uint8_t kind = 0;
    ASSERT_EQ(qmf_AviApi_GetEntryKind(index_, copy, &kind), 0u);
    EXPECT_EQ(kind, 18u);

    // Under a content parent the parent keeps its times.
    const qmf_AviEntryId inner = child(a, 18, 18);
    uint32_t before = 0, after = 0;
    ASSERT_EQ(qmf_AviEa_GetContentModificationTime(db_, a, &before), 0u);
    // A stamp would show here as 999, just as 4242 showed in the folder f above.
    ASSERT_EQ(qmf_AviApi_DuplicateContentEntry(index_, inner, 999, &copy), 0u);
    ASSERT_EQ(qmf_AviEa_GetContentModificationTime(db_, a, &after), 0u);
    EXPECT_EQ(after, before);
    EXPECT_EQ(qmf_AviApi_DuplicateContentEntry(index_, f, 1, &copy), QMF_AVI_ERR_ENTRY_TYPE);
    // A content its parent does not list is damage.
    qmf_AviEntryId stray = 0;
    // Made without child(), so stray names f as its parent but has no position in f's list to put
    // a copy behind.
    ASSERT_EQ(qmf_AviDb_CreateEntry(db_, f, 18, 1, &stray), 0u);
    EXPECT_EQ(qmf_AviApi_DuplicateContentEntry(index_, stray, 1, &copy), QMF_AVI_ERR_MISSING);
}

TEST_F(AviEntryApi, TheCollectionRegistryIsMadeOnceAndDeletedWhenEmpty) {
    qmf_AviEntryId reg = 9, again = 0, id = 0;
    // Having no registry is no error: the call succeeds and gives id 0, and reg starts at 9 to
    // prove the write.
    ASSERT_EQ(qmf_AviApi_GetCollectionRegistry(index_, &reg), 0u);
    EXPECT_EQ(reg, 0u);
    ASSERT_EQ(qmf_AviApi_CreateCollectionRegistry(index_, 1, &reg), 0u);
    EXPECT_EQ(qmf_AviApi_CreateCollectionRegistry(index_, 1, &again), QMF_AVI_ERR_EXISTS);
    ASSERT_EQ(qmf_AviApi_GetCollectionRegistry(index_, &id), 0u);
    EXPECT_EQ(id, reg);
    uint32_t count = 9;
    ASSERT_EQ(qmf_AviApi_GetCollectionRegistryCount(index_, reg, &count), 0u);
    EXPECT_EQ(count, 0u);
    // 77 is no entry made here. One id in list 306 is enough to keep the registry from being
    // deleted.
    ASSERT_EQ(qmf_AviPeda_AppendId(db_, reg, 306, 77), 0u);
    EXPECT_EQ(qmf_AviApi_DeleteCollectionRegistry(index_, reg), QMF_AVI_ERR_NOT_USABLE);
    ASSERT_EQ(qmf_AviPeda_RemoveId(db_, reg, 306, 77), 0u);
    ASSERT_EQ(qmf_AviApi_DeleteCollectionRegistry(index_, reg), 0u);
    ASSERT_EQ(qmf_AviApi_GetCollectionRegistry(index_, &id), 0u);
    EXPECT_EQ(id, 0u);
    // Creation works again after the deletion, so the earlier refusal depends on a registry being
    // present, not on one having been made before.
    ASSERT_EQ(qmf_AviApi_CreateCollectionRegistry(index_, 1, &again), 0u);
    EXPECT_EQ(qmf_AviApi_GetCollectionRegistryCount(index_, 1, &count), QMF_AVI_ERR_ENTRY_TYPE);
    ASSERT_EQ(qmf_AviApi_SetNextContentSerial(index_, 1, 0), 0u);
    uint32_t high = 0, low = 9;
    ASSERT_EQ(qmf_AviDb_GetNextContentSerial(db_, &high, &low), 0u);
    EXPECT_EQ(high, 1u);
    EXPECT_EQ(low, 0u);
}

}  // namespace entry_api_test
