// The entry tree through the index object: folders of the three kinds, contents in their
// lists, serial numbers, bookmarks, extension entries, deletions and moves, and a tree that
// reads back the same after a flush and a reopen.
#include <gtest/gtest.h>

#include <vector>

#include "avindex/lib/avi_host_port.h"
#include "avindex/lib/tests/avi_test_files.h"

namespace tree_test {

// Passed where a test wants no user code kept on the entry. Reading the code back from such an
// entry answers QMF_AVI_ERR_ABSENT, while a folder made with 0x12 gives 0x12 back.
constexpr uint16_t kNoCode = kQmfAviNoUserCode;

// Fixture that gives each test a new index over a newly created property file. Entry 1 is there as
// soon as the file is created, and the tests use it as the root. Tests share nothing but this
// setup; entry ids are handed out during the test and kept in locals or in top_.
class AviTree : public AviHeapCase {
protected:
    // The base class is set up first, then the file is opened and the index created on it. A
    // failed ASSERT here makes the test fail without running its body, though TearDown still runs.
    void SetUp() override {
        AviHeapCase::SetUp();
        file_ = open_new("prop");
        ASSERT_EQ(qmf_AviApi_NewAVIndex(&index_), 0u);
        const qmf_AviCreateParams params{8192, 2, 266, 1, 1000, 500, 0};
        ASSERT_EQ(qmf_AviApi_CreatePropFile(index_, file_, reinterpret_cast<const uint8_t*>("AVIN0001.INP"), &params,
                                            5, 256, 32, &section_, &area_, 1, 0),
                  0u);
    }
    // The index is deleted before the base class tears down, the reverse of the order in SetUp,
    // because the index was made on top of what the base had prepared.
    void TearDown() override {
        qmf_AviApi_DeleteAVIndex(index_);
        AviHeapCase::TearDown();
    }
    // Writes the index out, destroys it and builds a new one from the same file object, so
    // whatever a test checks afterwards has come from the file. The flush must come before the
    // delete. Entry ids stay valid across the call, but a qmf_AviDb pointer fetched earlier must
    // not be used again. An ASSERT that fails in here leaves only this helper, not the test that
    // called it.
    void reopen() {
        ASSERT_EQ(qmf_AviApi_Flush(index_), 0u);
        qmf_AviApi_DeleteAVIndex(index_);
        // Cleared at once so that TearDown does not delete the old index a second time if creating
        // the new one fails.
        index_ = nullptr;
        ASSERT_EQ(qmf_AviApi_NewAVIndex(&index_), 0u);
        ASSERT_EQ(qmf_AviApi_ReadPropFile(index_, file_, &section_, &area_), 0u);
    }
    // A kind-2 folder under the root's folder for sub-folders, holding what the selector says.
    qmf_AviEntryId folder(uint32_t selector) {
        // The shared parent is made on first use and then reused, since the root accepts only one
        // folder of this kind. A test that calls folder() therefore cannot append its own folder
        // of this kind to entry 1.
        if (top_ == 0) {
            EXPECT_EQ(qmf_AviApi_AppendFolderEntry(index_, 1, 5, kQmfAviHoldsFolders, 0, kNoCode, 1, &top_), 0u);
        }
        qmf_AviEntryId f = 0;
        // The 6 becomes the new folder's modification time, which the extension entry test reads
        // back as unchanged. EXPECT is used because gtest's ASSERT macros cannot stand in a
        // function that returns a value.
        EXPECT_EQ(qmf_AviApi_AppendFolderEntry(index_, top_, 6, selector, 0, kNoCode, 1, &f), 0u);
        return f;
    }
    // Appends a still whose creation time is the given number; 40 is the modification time the
    // parent receives. Without a result pointer a failure is reported here. With one, nothing is
    // checked and the status goes to the caller, who has to look at it before using the returned
    // id.
    qmf_AviEntryId still(qmf_AviEntryId parent, uint32_t created, uint32_t* result = nullptr) {
        qmf_AviEntryId e = 0;
        uint32_t r = qmf_AviApi_AppendStillContentEntry(index_, parent, 40, 3, created, created + 1, 0, 0, kNoCode, 1, &e);
        if (result != nullptr) {
            *result = r;
        } else {
            EXPECT_EQ(r, 0u);
        }
        return e;
    }
    // Reads one link list of an entry, picked by its item code. In these tests 2 lists folders, 3
    // member folders, 16 contents of a mixed parent, 17 movies, 18 stills and 49 bookmarks. The
    // count is read first to size the vector, and an empty list comes back as an empty vector.
    std::vector<qmf_AviEntryId> list(qmf_AviEntryId parent, uint8_t code) {
        uint32_t n = 0;
        EXPECT_EQ(qmf_AviPeda_GetLinkCount(db(), parent, code, &n), 0u);
        std::vector<qmf_AviEntryId> ids(n);
        // With no ids the range call is skipped, as data() of an empty vector may be a null
        // pointer.
        if (n != 0) {
            EXPECT_EQ(qmf_AviPeda_GetLinkRange(db(), parent, code, 0, n, ids.data()), 0u);
        }
        return ids;
    }
    // Gives access to the layer under the index object, for checks the index functions do not
    // offer. The pointer is asked for on every call because reopen() replaces the index behind it.
    qmf_AviDb* db() {
        qmf_AviDb* d = nullptr;
        qmf_AviApi_GetDatabaseCore(index_, &d);
        return d;
    }
    // These two settings serve both for creating the file and for reading it back in reopen(), so
    // both sides work with the same sizes.
    const qmf_AviSectionConfig section_{16384, 8};
    const qmf_AviAreaConfig area_{64 * 1024, 4, 4};
    qmf_AviFile* file_ = nullptr;
    qmf_AviIndex* index_ = nullptr;
    // Zero means folder() has not been called yet. The id is kept over a reopen() and still names
    // the same folder there.
    qmf_AviEntryId top_ = 0;
};

TEST_F(AviTree, TheRootHoldsOneFolderOfEachKindAndFoldersOnlyWhatTheirSelectorGave) {
    qmf_AviEntryId p = 0, p2 = 0, q = 0, m = 0, m2 = 0, f = 0;
    // 0x12 is the user code that the test reads back further down; q, made with kNoCode, is its
    // counterpart.
    ASSERT_EQ(qmf_AviApi_AppendPlayListFolderEntry(index_, 1, 7, kQmfAviHoldsPlayListFolders, 0x12, 1, &p), 0u);
    EXPECT_EQ(qmf_AviApi_AppendPlayListFolderEntry(index_, 1, 7, kQmfAviHoldsPlayListFolders, kNoCode, 1, &p2),
              QMF_AVI_ERR_NOT_USABLE);
    ASSERT_EQ(qmf_AviApi_AppendPlayListFolderEntry(index_, p, 8, kQmfAviHoldsPlayListItems, kNoCode, 1, &q), 0u);
    // q was created for playlist items, so it has no list in which a sub-folder could go. The kind
    // of parent is right but its contents are not, and that answers NOT_USABLE.
    EXPECT_EQ(qmf_AviApi_AppendPlayListFolderEntry(index_, q, 9, 0, kNoCode, 1, &p2), QMF_AVI_ERR_NOT_USABLE);
    ASSERT_EQ(qmf_AviApi_AppendMemberFolderEntry(index_, 1, 7, kQmfAviHoldsMembers, kNoCode, 1, &m), 0u);
    EXPECT_EQ(qmf_AviApi_AppendMemberFolderEntry(index_, m, 7, kQmfAviHoldsMemberFolders, kNoCode, 1, &m2),
              QMF_AVI_ERR_NOT_USABLE);
    // p is a playlist folder, the wrong kind of parent altogether, so the answer is ENTRY_TYPE and
    // not NOT_USABLE.
    EXPECT_EQ(qmf_AviApi_AppendMemberFolderEntry(index_, p, 7, 0, kNoCode, 1, &m2), QMF_AVI_ERR_ENTRY_TYPE);
    // The last number before the out pointer is 0 here. On a root with no folder yet,
    // AppendFolderEntry answers a 0 there with BAD_ARGUMENT; this root already holds its member
    // folder, and NOT_USABLE is what is expected.
    EXPECT_EQ(qmf_AviApi_AppendMemberFolderEntry(index_, 1, 7, 0, kNoCode, 0, &m2), QMF_AVI_ERR_NOT_USABLE);
    ASSERT_EQ(qmf_AviApi_AppendFolderEntry(index_, 1, 7, kQmfAviHoldsStills, 0x44, kNoCode, 1, &f), 0u);
    EXPECT_EQ(qmf_AviApi_AppendFolderEntry(index_, 1, 7, kQmfAviHoldsStills, 0, kNoCode, 1, &m2),
              QMF_AVI_ERR_NOT_USABLE);
    EXPECT_EQ(qmf_AviApi_AppendFolderEntry(index_, f, 7, kQmfAviHoldsStills, 0, kNoCode, 1, &m2),
              QMF_AVI_ERR_NOT_USABLE);  // it holds stills, not folders

    // Starts at 9, a value no check below expects, so a call that succeeded without writing its
    // result would be noticed.
    uint32_t n = 9, t = 0;
    uint16_t code = 0;
    uint8_t folderCode = 0;
    EXPECT_EQ(qmf_AviApi_GetChildPlayListFolderCount(index_, 1, &n), 0u);
    EXPECT_EQ(n, 1u);
    // A parent of the right kind that has no list of sub-folders counts as zero with success. Only
    // a wrong kind of entry (m below) or an id that does not exist (99) is an error.
    EXPECT_EQ(qmf_AviApi_GetChildPlayListFolderCount(index_, q, &n), 0u);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(qmf_AviApi_GetStillContentCount(index_, m, &n), QMF_AVI_ERR_ENTRY_TYPE);
    EXPECT_EQ(qmf_AviApi_GetChildFolderCount(index_, 99, &n), QMF_AVI_ERR_PARENT_KIND);
    EXPECT_EQ(qmf_AviApi_GetEntryUserCode(index_, p, &code), 0u);
    EXPECT_EQ(code, 0x12u);
    EXPECT_EQ(qmf_AviApi_GetEntryUserCode(index_, q, &code), QMF_AVI_ERR_ABSENT);
    EXPECT_EQ(qmf_AviApi_GetFolderCode(index_, f, &folderCode), 0u);
    EXPECT_EQ(folderCode, 0x44u);
    // The root still shows 7 although q was created with time 8, because q went into p. Appending
    // stamps the direct parent and does not climb further up.
    EXPECT_EQ(qmf_AviApi_GetFolderModificationTime(index_, 1, &t), 0u);
    EXPECT_EQ(t, 7u);
    uint32_t found = 0;
    // The selector given at creation decides which list item a folder carries from the start: 268
    // in a folder for playlist items, 266 in one for members. Both are already there while the
    // lists are still empty.
    EXPECT_EQ(qmf_AviPeda_ItemExists(db(), q, 268, &found), 0u);
    EXPECT_EQ(found, 1u);
    EXPECT_EQ(qmf_AviPeda_ItemExists(db(), m, 266, &found), 0u);
    EXPECT_EQ(found, 1u);
}

TEST_F(AviTree, AMemberFolderMovesBeforeTheEntryAtItsTargetAndNeverIntoItself) {
    qmf_AviEntryId top = 0, m[5] = {}, sub = 0, deep = 0;
    ASSERT_EQ(qmf_AviApi_AppendMemberFolderEntry(index_, 1, 1, kQmfAviHoldsMemberFolders, kNoCode, 1, &top), 0u);
    for (auto& e : m) ASSERT_EQ(qmf_AviApi_AppendMemberFolderEntry(index_, top, 2, kQmfAviHoldsMemberFolders, kNoCode, 1, &e), 0u);
    // The target position is counted in the list as it stands before the move. In m0 m1 m2 m3 m4
    // position 3 is m3, so m1 lands just before it. Counting after taking m1 out would have given
    // m0 m2 m3 m1 m4.
    ASSERT_EQ(qmf_AviApi_MoveMemberFolderEntry(index_, m[1], top, 3, 9), 0u);
    EXPECT_EQ(list(top, 3), (std::vector<qmf_AviEntryId>{m[0], m[2], m[1], m[3], m[4]}));
    ASSERT_EQ(qmf_AviApi_MoveMemberFolderEntry(index_, m[0], top, 5, 9), 0u);  // the count: last
    EXPECT_EQ(list(top, 3), (std::vector<qmf_AviEntryId>{m[2], m[1], m[3], m[4], m[0]}));
    // With five entries 5 is the last position accepted. One more is refused with NOT_USABLE,
    // whereas InsertMemberFolderEntry answers a position past the end with RANGE.
    EXPECT_EQ(qmf_AviApi_MoveMemberFolderEntry(index_, m[0], top, 6, 9), QMF_AVI_ERR_NOT_USABLE);
    // Builds the chain m[2], sub, deep, so that the refusals below cover the folder itself, its
    // child and its grandchild. Any of these moves would close a ring that is cut off from the
    // root.
    ASSERT_EQ(qmf_AviApi_InsertMemberFolderEntry(index_, m[2], 0, 3, kQmfAviHoldsMemberFolders, kNoCode, 1, &sub), 0u);
    ASSERT_EQ(qmf_AviApi_AppendMemberFolderEntry(index_, sub, 3, kQmfAviHoldsMemberFolders, kNoCode, 1, &deep), 0u);
    EXPECT_EQ(qmf_AviApi_MoveMemberFolderEntry(index_, m[2], m[2], 0, 9), QMF_AVI_ERR_NOT_USABLE);
    EXPECT_EQ(qmf_AviApi_MoveMemberFolderEntry(index_, m[2], sub, 0, 9), QMF_AVI_ERR_NOT_USABLE);
    EXPECT_EQ(qmf_AviApi_MoveMemberFolderEntry(index_, m[2], deep, 0, 9), QMF_AVI_ERR_NOT_USABLE);
    // sub holds only deep, so position 1 equals its count and puts m[3] last. The new parent gets
    // the time 11, and the moved entry's own parent link has to change along with the two lists.
    ASSERT_EQ(qmf_AviApi_MoveMemberFolderEntry(index_, m[3], sub, 1, 11), 0u);  // to another parent
    EXPECT_EQ(list(sub, 3), (std::vector<qmf_AviEntryId>{deep, m[3]}));
    qmf_AviEntryId parent = 0;
    uint32_t t = 0;
    EXPECT_EQ(qmf_AviApi_GetParentEntry(index_, m[3], &parent), 0u);
    EXPECT_EQ(parent, sub);
    EXPECT_EQ(qmf_AviApi_GetFolderModificationTime(index_, sub, &t), 0u);
    EXPECT_EQ(t, 11u);
    // sub now holds deep and m[3], so position 2 would be the last one allowed and 3 is past it.
    EXPECT_EQ(qmf_AviApi_InsertMemberFolderEntry(index_, sub, 3, 3, 0, kNoCode, 1, &parent), QMF_AVI_ERR_RANGE);
}

TEST_F(AviTree, OnlyEmptyFoldersAreDeleted) {
    const qmf_AviEntryId f = folder(kQmfAviHoldsStills);
    qmf_AviEntryId x = 0;
    // An extension entry alone is enough to make a folder count as not empty.
    ASSERT_EQ(qmf_AviApi_CreateExtensionEntry(index_, f, 3, kNoCode, 1, &x), 0u);
    uint32_t used = 0, usedAfter = 0;
    // The parent's used length is taken before and after the refused deletion. Equal lengths and
    // an unchanged list show that the check comes before anything is written to the parent.
    qmf_AviEa_GetUsedLength(db(), top_, &used);
    EXPECT_EQ(qmf_AviApi_DeleteFolderEntry(index_, f, 50), QMF_AVI_ERR_NOT_USABLE);
    qmf_AviEa_GetUsedLength(db(), top_, &usedAfter);
    EXPECT_EQ(list(top_, 2), (std::vector<qmf_AviEntryId>{f}));
    EXPECT_EQ(used, usedAfter);
    // Each delete function accepts only its own kind of entry, so a folder cannot be removed by
    // way of the member folder function.
    EXPECT_EQ(qmf_AviApi_DeleteMemberFolderEntry(index_, f, 50), QMF_AVI_ERR_ENTRY_TYPE);
    ASSERT_EQ(qmf_AviApi_DeleteExtensionEntry(index_, x), 0u);
    ASSERT_EQ(qmf_AviApi_DeleteFolderEntry(index_, f, 50), 0u);
    EXPECT_TRUE(list(top_, 2).empty());
    // Preset to 1 so that the expected 0 has to be written by the call. Asking about a deleted id
    // is not an error: the status is 0 and the answer is in valid.
    uint32_t valid = 1, t = 0;
    uint8_t kind = 0;
    EXPECT_EQ(qmf_AviApi_CheckEntry(index_, f, &valid, &kind), 0u);
    EXPECT_EQ(valid, 0u);
    // The successful deletion stamped the parent with the time given to it, 50.
    EXPECT_EQ(qmf_AviApi_GetFolderModificationTime(index_, top_, &t), 0u);
    EXPECT_EQ(t, 50u);
    qmf_AviEntryId p = 0, q = 0;
    ASSERT_EQ(qmf_AviApi_AppendPlayListFolderEntry(index_, 1, 7, kQmfAviHoldsPlayListFolders, kNoCode, 1, &p), 0u);
    ASSERT_EQ(qmf_AviApi_AppendPlayListFolderEntry(index_, p, 7, 0, kNoCode, 1, &q), 0u);
    // p still holds q, so the branch has to be taken down from the bottom: q first, then p.
    EXPECT_EQ(qmf_AviApi_DeletePlayListFolderEntry(index_, p, 8), QMF_AVI_ERR_NOT_USABLE);
    EXPECT_EQ(qmf_AviApi_DeletePlayListFolderEntry(index_, q, 8), 0u);
    EXPECT_EQ(qmf_AviApi_DeletePlayListFolderEntry(index_, p, 8), 0u);
}

TEST_F(AviTree, ContentsGoByCreationTimeInListOrderModeOneAndLastOtherwise) {
    for (uint32_t mode : {1u, 0u, 2u}) {
        SCOPED_TRACE(mode);
        // The mode belongs to the index and is applied when a content is appended, so it is set
        // before the folder is filled. A new folder for each mode keeps the lists apart.
        ASSERT_EQ(qmf_AviApi_SetListOrderMode(index_, mode), 0u);
        const qmf_AviEntryId f = folder(kQmfAviHoldsStills);
        std::vector<qmf_AviEntryId> ids;
        for (uint32_t t : {10u, 20u, 30u}) ids.push_back(still(f, t));
        // ids is kept in order of creation time: 10, 20, 20, 30. That is the real list order only
        // in mode 1, which is why the other modes are checked by the last place alone.
        ids.insert(ids.begin() + 2, still(f, 20));  // a second 20 after the first
        const qmf_AviEntryId e = still(f, 20);
        const std::vector<qmf_AviEntryId> got = list(f, 18);
        ASSERT_EQ(got.size(), 5u);
        // In mode 1 the third 20 goes behind the two equal ones and before 30, so it stands at
        // index 3 and the 30 moves to index 4. In modes 0 and 2 the creation time plays no part
        // and it is simply last.
        if (mode == 1) {
            EXPECT_EQ(got[3], e);
            EXPECT_EQ(got[4], ids[3]);
        } else {
            EXPECT_EQ(got[4], e);
        }
        uint32_t t = 0;
        EXPECT_EQ(qmf_AviApi_GetFolderModificationTime(index_, f, &t), 0u);
        // 40 is the modification time that still() passes for the parent, not the creation time of
        // a content.
        EXPECT_EQ(t, 40u);
    }
}

TEST_F(AviTree, ContentsFindTheirListInTheParentOrAreRefused) {
    // One folder for each answer a parent can give: stills only, movies only, both mixed, and a
    // folder made with selector 0 that has no list at all.
    const qmf_AviEntryId stills = folder(kQmfAviHoldsStills), movies = folder(kQmfAviHoldsMovies),
                         mixed = folder(kQmfAviHoldsContents), none = folder(0);
    qmf_AviEntryId e = 0;
    const qmf_AviMovieInfo info{46, 50, 3, {1, 2, 3}};
    // Every call writes the new id into the shared e, so a test step that needs an earlier movie
    // has to copy e before calling again.
    auto movie = [&](qmf_AviEntryId parent, const qmf_AviMovieInfo* i) {
        return qmf_AviApi_AppendMovieContentEntry(index_, parent, 9, 2, 100, 101, 1000, 2000, 32, 0, i, kNoCode, 1, &e);
    };
    EXPECT_EQ(movie(stills, nullptr), QMF_AVI_ERR_NOT_USABLE);
    EXPECT_EQ(movie(none, nullptr), QMF_AVI_ERR_NOT_USABLE);
    EXPECT_EQ(movie(top_, nullptr), QMF_AVI_ERR_NOT_USABLE);  // holds folders
    // The root takes no contents and answers with a type error. top_ is an ordinary folder whose
    // list is meant for folders, so it answers NOT_USABLE.
    EXPECT_EQ(movie(1, nullptr), QMF_AVI_ERR_ENTRY_TYPE);
    ASSERT_EQ(movie(movies, &info), 0u);
    EXPECT_EQ(list(movies, 17), (std::vector<qmf_AviEntryId>{e}));
    uint32_t w46 = 0, w50 = 0, d = 0, pts = 0;
    uint16_t bit15 = 9;
    EXPECT_EQ(qmf_AviApi_GetContentWord46(index_, e, &w46), 0u);
    EXPECT_EQ(qmf_AviApi_GetContentWord50(index_, e, &w50), 0u);
    EXPECT_EQ(qmf_AviApi_GetContentDuration(index_, e, &d, &pts), 0u);
    EXPECT_EQ(qmf_AviApi_GetContentFlagBit15(index_, e, &bit15), 0u);
    // Two values are checked in one comparison: 46 * 1000 + 50 = 46050. The next line does the
    // same with the duration 1000 and the 2000 passed after it: 1000 * 10 + 2000 / 1000 = 10002.
    EXPECT_EQ(w46 * 1000 + w50, 46050u);
    EXPECT_EQ(d * 10 + pts / 1000, 10002u);
    // A movie created with a qmf_AviMovieInfo has the flag clear. The next movie is created with a
    // null one and has it set.
    EXPECT_EQ(bit15, 0u);
    ASSERT_EQ(movie(mixed, nullptr), 0u);
    EXPECT_EQ(list(mixed, 16), (std::vector<qmf_AviEntryId>{e}));
    EXPECT_EQ(qmf_AviApi_GetContentFlagBit15(index_, e, &bit15), 0u);
    EXPECT_EQ(bit15, 1u);
    // Under a content: a new list 18 for a still, none for a movie beside it.
    const qmf_AviEntryId c = e;
    qmf_AviEntryId s = 0;
    uint32_t r = 0;
    s = still(c, 5, &r);
    ASSERT_EQ(r, 0u);
    EXPECT_EQ(list(c, 18), (std::vector<qmf_AviEntryId>{s}));
    EXPECT_EQ(movie(c, nullptr), QMF_AVI_ERR_NOT_USABLE);
    // c already has its list of stills, and a content takes only one list. s has none yet, so the
    // same call succeeds there and gives it list 16, which accepts a movie.
    EXPECT_EQ(qmf_AviApi_CreateContentSubList(index_, c), QMF_AVI_ERR_NOT_USABLE);
    EXPECT_EQ(qmf_AviApi_CreateContentSubList(index_, s), 0u);
    ASSERT_EQ(movie(s, nullptr), 0u);
    EXPECT_EQ(list(s, 16), (std::vector<qmf_AviEntryId>{e}));
    uint32_t t = 0;
    EXPECT_EQ(qmf_AviApi_GetFolderCreationTime(index_, s, &t), QMF_AVI_ERR_ENTRY_TYPE);
    // Only a movie can carry this text; s is a still.
    EXPECT_EQ(qmf_AviApi_SetContentText(index_, s, "x"), QMF_AVI_ERR_ENTRY_TYPE);
    EXPECT_EQ(qmf_AviApi_SetContentText(index_, e, "a movie"), 0u);
    // Record number 0 is accepted even with no record registry, while 1 is already more than the
    // zero records there are.
    EXPECT_EQ(qmf_AviApi_SetContentRecordNumber(index_, e, 0), 0u);
    EXPECT_EQ(qmf_AviApi_SetContentRecordNumber(index_, e, 1), QMF_AVI_ERR_RANGE);  // an empty registry
    // The data names owner 7, and no extension owner has been registered in this index.
    EXPECT_EQ(qmf_AviApi_SetContentStringData(index_, e, 7, info.stringData), QMF_AVI_ERR_NOT_REGISTERED);
}

TEST_F(AviTree, SerialNumbersAdvanceWithACarryAndAreRefusedWhenExhausted) {
    const qmf_AviEntryId f = folder(kQmfAviHoldsStills);
    // The serial is one 64-bit number held in a high and a low word. 0:0 as the next number means
    // that none are left, so the append is refused and the folder's list stays empty.
    ASSERT_EQ(qmf_AviApi_SetNextContentSerial(index_, 0, 0), 0u);
    uint32_t r = 0;
    still(f, 1, &r);
    EXPECT_EQ(r, QMF_AVI_ERR_IDS_EXHAUSTED);
    EXPECT_TRUE(list(f, 18).empty());
    // The content receives 0:FFFFFFFF itself. Only then does the counter advance, and the overflow
    // of the low word carries into the high one, giving 1:0.
    ASSERT_EQ(qmf_AviApi_SetNextContentSerial(index_, 0, 0xFFFFFFFFu), 0u);
    const qmf_AviEntryId e = still(f, 1);
    uint32_t high = 9, low = 9;
    EXPECT_EQ(qmf_AviApi_GetContentSerial(index_, e, &high, &low), 0u);
    EXPECT_EQ(high, 0u);
    EXPECT_EQ(low, 0xFFFFFFFFu);
    EXPECT_EQ(qmf_AviApi_GetNextContentSerial(index_, &high, &low), 0u);
    EXPECT_EQ(high, 1u);
    EXPECT_EQ(low, 0u);
    // The largest number can still be given out. Advancing past it wraps to 0:0, the exhausted
    // state from the start of this test, so numbers never begin again from the bottom.
    ASSERT_EQ(qmf_AviApi_SetNextContentSerial(index_, 0xFFFFFFFFu, 0xFFFFFFFFu), 0u);
    still(f, 2);
    EXPECT_EQ(qmf_AviApi_GetNextContentSerial(index_, &high, &low), 0u);
    EXPECT_EQ(high + low, 0u);
}

TEST_F(AviTree, BookmarksGoByTimeOffsetAndKeepTheirContent) {
    const qmf_AviEntryId f = folder(kQmfAviHoldsStills), c = still(f, 1);
    std::vector<qmf_AviEntryId> b;
    // Created out of order and with two equal offsets: b[0] is 50, b[1] is 10, b[2] and b[3] are
    // 30. Sorted, with equal ones in order of creation, the list is b[1], b[2], b[3], b[0].
    for (uint32_t offset : {50u, 10u, 30u, 30u}) {
        qmf_AviEntryId e = 0;
        ASSERT_EQ(qmf_AviApi_CreateBookmarkEntry(index_, c, 4, offset, kNoCode, 1, &e), 0u);
        b.push_back(e);
    }
    EXPECT_EQ(list(c, 49), (std::vector<qmf_AviEntryId>{b[1], b[2], b[3], b[0]}));
    uint32_t offset = 0, n = 0;
    EXPECT_EQ(qmf_AviApi_GetBookmarkTimeOffset(index_, b[3], &offset), 0u);
    EXPECT_EQ(offset, 30u);
    EXPECT_EQ(qmf_AviApi_GetBookmarkTimeOffset(index_, c, &offset), QMF_AVI_ERR_ENTRY_TYPE);
    // A bookmark hangs under a content; a folder is refused as its parent.
    EXPECT_EQ(qmf_AviApi_CreateBookmarkEntry(index_, f, 4, 1, kNoCode, 1, &n), QMF_AVI_ERR_ENTRY_TYPE);
    // Bookmarks must be deleted before their content, otherwise they would be left with a parent
    // that is gone. The wrong delete function on the next line answers with the type error
    // although the bookmarks are still there too.
    EXPECT_EQ(qmf_AviApi_DeleteStillContentEntry(index_, c, 8), QMF_AVI_ERR_NOT_USABLE);
    EXPECT_EQ(qmf_AviApi_DeleteMovieContentEntry(index_, c, 8), QMF_AVI_ERR_ENTRY_TYPE);
    for (qmf_AviEntryId e : b) ASSERT_EQ(qmf_AviApi_DeleteBookmarkEntry(index_, e), 0u);
    EXPECT_EQ(qmf_AviApi_GetBookmarkEntryCount(index_, c, &n), 0u);
    EXPECT_EQ(n, 0u);
    ASSERT_EQ(qmf_AviApi_DeleteStillContentEntry(index_, c, 8), 0u);
    EXPECT_TRUE(list(f, 18).empty());
    uint32_t t = 0;
    EXPECT_EQ(qmf_AviApi_GetFolderModificationTime(index_, f, &t), 0u);
    EXPECT_EQ(t, 8u);
}

TEST_F(AviTree, AnExtensionEntryStartsWithAnEmptyShortTableAndTakesItsBlocksAlong) {
    const qmf_AviEntryId f = folder(kQmfAviHoldsStills);
    qmf_AviEntryId x = 0;
    ASSERT_EQ(qmf_AviApi_CreateExtensionEntry(index_, f, 3, 0x21, 1, &x), 0u);
    uint32_t found = 0, at = 0, length = 0, count = 9, t = 0;
    // The table is looked up as sub-record 294 and must exist from the moment the entry is
    // created. Its six bytes hold no items yet, as the count below confirms.
    ASSERT_EQ(qmf_AviEa_FindSubRecord(db(), x, 294, &found, &at), 0u);
    ASSERT_EQ(found, 1u);
    EXPECT_EQ(qmf_AviEa_GetSubRecordLength(db(), x, at, &length), 0u);
    EXPECT_EQ(length, 6u);
    EXPECT_EQ(qmf_AviPeda_GetShortExtDataCount(db(), x, &count), 0u);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(qmf_AviApi_GetExtensionEntryCount(index_, f, &count), 0u);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(qmf_AviApi_GetFolderModificationTime(index_, f, &t), 0u);
    EXPECT_EQ(t, 6u);  // not changed by an extension entry
    // An extension entry has a creation time that can be changed after it was made. A folder does
    // not answer to the attachment functions, and an extension entry cannot be deleted as a
    // bookmark.
    EXPECT_EQ(qmf_AviApi_SetAttachmentCreationTime(index_, x, 77), 0u);
    EXPECT_EQ(qmf_AviApi_GetAttachmentCreationTime(index_, x, &t), 0u);
    EXPECT_EQ(t, 77u);
    EXPECT_EQ(qmf_AviApi_GetAttachmentCreationTime(index_, f, &t), QMF_AVI_ERR_ENTRY_TYPE);
    EXPECT_EQ(qmf_AviApi_DeleteBookmarkEntry(index_, x), QMF_AVI_ERR_ENTRY_TYPE);
}

TEST_F(AviTree, ATreeReadsBackTheSameAfterAFlushAndAReopen) {
    ASSERT_EQ(qmf_AviApi_SetListOrderMode(index_, 1), 0u);
    const qmf_AviEntryId f = folder(kQmfAviHoldsStills);
    // Created latest first, so the order early, late after the reopen can only come from sorting
    // by creation time and not from the order of creation.
    const qmf_AviEntryId late = still(f, 300), early = still(f, 100);
    qmf_AviEntryId b = 0;
    ASSERT_EQ(qmf_AviApi_CreateBookmarkEntry(index_, early, 4, 12, kNoCode, 1, &b), 0u);
    reopen();
    EXPECT_EQ(list(1, 2), (std::vector<qmf_AviEntryId>{top_}));
    EXPECT_EQ(list(top_, 2), (std::vector<qmf_AviEntryId>{f}));
    EXPECT_EQ(list(f, 18), (std::vector<qmf_AviEntryId>{early, late}));
    EXPECT_EQ(list(early, 49), (std::vector<qmf_AviEntryId>{b}));
    uint32_t t = 0;
    EXPECT_EQ(qmf_AviApi_GetContentCreationTime(index_, late, &t), 0u);
    EXPECT_EQ(t, 300u);
    // 200 falls between 100 and 300 only when the list order mode is 1. In another mode this still
    // would go last, so its place shows which mode the file brought back.
    const qmf_AviEntryId later = still(f, 200);  // the mode is read back as well
    EXPECT_EQ(list(f, 18), (std::vector<qmf_AviEntryId>{early, later, late}));
}

TEST_F(AviTree, EveryMethodAsksForAUsableIndex) {
    uint32_t n = 0;
    qmf_AviEntryId e = 0;
    EXPECT_EQ(qmf_AviApi_GetChildFolderCount(nullptr, 1, &n), QMF_AVI_ERR_NULL_OBJECT);
    EXPECT_EQ(qmf_AviApi_AppendFolderEntry(nullptr, 1, 0, 0, 0, kNoCode, 1, &e), QMF_AVI_ERR_NULL_OBJECT);
    // This index has no property file created or read, so it exists but is not ready: the answer
    // is STATE rather than NULL_OBJECT.
    qmf_AviIndex* fresh = nullptr;
    ASSERT_EQ(qmf_AviApi_NewAVIndex(&fresh), 0u);
    EXPECT_EQ(qmf_AviApi_AppendStillContentEntry(fresh, 1, 0, 0, 0, 0, 0, 0, kNoCode, 1, &e), QMF_AVI_ERR_STATE);
    EXPECT_EQ(qmf_AviApi_DeleteFolderEntry(fresh, 2, 0), QMF_AVI_ERR_STATE);
    // The fixture deletes only index_, so this one has to be deleted by the test.
    qmf_AviApi_DeleteAVIndex(fresh);
    // On a usable index the arguments are looked at. The 0 before the out pointer, 1 in the calls
    // that succeed, is refused.
    EXPECT_EQ(qmf_AviApi_AppendFolderEntry(index_, 1, 0, 0, 0, kNoCode, 0, &e), QMF_AVI_ERR_BAD_ARGUMENT);
}


TEST_F(AviTree, MembersAreListedOnBothSidesAndOnlyInFoldersMadeForThem) {
    qmf_AviEntryId top = 0, forFolders = 0, forMembers = 0;
    // Two folders side by side, one for folders and one for members, show that the selector
    // decides whether a member can be added and not the kind of folder alone.
    ASSERT_EQ(qmf_AviApi_AppendMemberFolderEntry(index_, 1, 1, kQmfAviHoldsMemberFolders, kNoCode, 1, &top), 0u);
    ASSERT_EQ(qmf_AviApi_AppendMemberFolderEntry(index_, top, 1, kQmfAviHoldsMemberFolders, kNoCode, 1, &forFolders), 0u);
    ASSERT_EQ(qmf_AviApi_AppendMemberFolderEntry(index_, top, 1, kQmfAviHoldsMembers, kNoCode, 1, &forMembers), 0u);
    const qmf_AviEntryId f = folder(kQmfAviHoldsStills), a = still(f, 1), b = still(f, 2);
    EXPECT_EQ(qmf_AviApi_AppendFolderMemberEntry(index_, forFolders, 5, a), QMF_AVI_ERR_NOT_USABLE);
    // Members are contents. A folder is turned away by type, even where the list would have room.
    EXPECT_EQ(qmf_AviApi_AppendFolderMemberEntry(index_, forMembers, 5, f), QMF_AVI_ERR_ENTRY_TYPE);
    ASSERT_EQ(qmf_AviApi_AppendFolderMemberEntry(index_, forMembers, 5, a), 0u);
    // One member is held, so position 2 is past the end and 1 would be the last allowed.
    EXPECT_EQ(qmf_AviApi_InsertFolderMemberEntry(index_, forMembers, 2, 6, b), QMF_AVI_ERR_RANGE);
    uint32_t n = 9;
    EXPECT_EQ(qmf_AviApi_GetMemberFolderEntryCount(index_, b, &n), 0u);
    EXPECT_EQ(n, 0u);  // a refused position writes neither side
    ASSERT_EQ(qmf_AviApi_InsertFolderMemberEntry(index_, forMembers, 0, 6, b), 0u);
    qmf_AviEntryId ids[2] = {};
    // b was inserted at position 0 and stands before a, although a was added first.
    ASSERT_EQ(qmf_AviApi_GetFolderMemberEntryList(index_, forMembers, 0, 2, ids), 0u);
    EXPECT_EQ(ids[0], b);
    EXPECT_EQ(ids[1], a);
    // Start and count together must stay within the list: 1 + 2 = 3 is more than the two members.
    EXPECT_EQ(qmf_AviApi_GetFolderMemberEntryList(index_, forMembers, 1, 2, ids), QMF_AVI_ERR_RANGE);
    ASSERT_EQ(qmf_AviApi_GetMemberFolderEntryList(index_, a, 0, 1, ids), 0u);
    EXPECT_EQ(ids[0], forMembers);
    // A content listed in a member folder cannot be deleted, as the folder would go on listing an
    // id that no longer exists. The same holds the other way round for a folder with members.
    EXPECT_EQ(qmf_AviApi_DeleteStillContentEntry(index_, a, 9), QMF_AVI_ERR_NOT_USABLE);
    EXPECT_EQ(qmf_AviApi_DeleteMemberFolderEntry(index_, forMembers, 9), QMF_AVI_ERR_NOT_USABLE);
    // One removal clears the folder's list and the content's list together. After that nothing
    // refers to a, and it can be deleted.
    ASSERT_EQ(qmf_AviApi_RemoveFolderMemberEntry(index_, forMembers, 7, a), 0u);
    EXPECT_EQ(qmf_AviApi_GetMemberFolderEntryCount(index_, a, &n), 0u);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(qmf_AviApi_DeleteStillContentEntry(index_, a, 9), 0u);
}

TEST_F(AviTree, ACollectionListsAContentAsOftenAsItWasAddedAndGoesOnlyWhenEmpty) {
    qmf_AviEntryId reg = 0, c = 0;
    ASSERT_EQ(qmf_AviApi_CreateCollectionRegistry(index_, 1, &reg), 0u);
    ASSERT_EQ(qmf_AviApi_CreateCollectionEntry(index_, reg, 3, kNoCode, 1, &c), 0u);
    // Collections can only be made in the registry, not in one another. The out pointer is c
    // itself and the test goes on using c, so the refused call must leave it unchanged.
    EXPECT_EQ(qmf_AviApi_CreateCollectionEntry(index_, c, 3, kNoCode, 1, &c), QMF_AVI_ERR_ENTRY_TYPE);
    const qmf_AviEntryId f = folder(kQmfAviHoldsStills), a = still(f, 1);
    ASSERT_EQ(qmf_AviApi_AppendCollectionMemberEntry(index_, c, 4, a), 0u);
    ASSERT_EQ(qmf_AviApi_AppendCollectionMemberEntry(index_, c, 4, a), 0u);
    // Takes away one occurrence, not all: two added and one removed leave one on the collection's
    // side and one on the content's side. Removing a playlist item by its content, by contrast,
    // drops every occurrence.
    ASSERT_EQ(qmf_AviApi_RemoveCollectionMemberEntry(index_, c, 5, a), 0u);
    uint32_t n = 0;
    EXPECT_EQ(qmf_AviApi_GetCollectionMemberEntryCount(index_, c, &n), 0u);
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(qmf_AviApi_GetCollectionEntryCount(index_, a, &n), 0u);
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(qmf_AviApi_DeleteCollectionEntry(index_, c), QMF_AVI_ERR_NOT_USABLE);
    ASSERT_EQ(qmf_AviApi_RemoveCollectionMemberEntry(index_, c, 5, a), 0u);
    ASSERT_EQ(qmf_AviApi_DeleteCollectionEntry(index_, c), 0u);
    EXPECT_EQ(qmf_AviApi_GetCollectionRegistryCount(index_, reg, &n), 0u);
    EXPECT_EQ(n, 0u);
}

TEST_F(AviTree, ReferencesAreKeptOnceAndContentLinksFollowTheTree) {
    const qmf_AviEntryId f = folder(kQmfAviHoldsContents), a = still(f, 1), b = still(f, 2);
    ASSERT_EQ(qmf_AviApi_AppendReferenceEntry(index_, a, b), 0u);
    // The same pair a second time succeeds but adds nothing, so the count stays 1 on both sides,
    // even though a position was given.
    ASSERT_EQ(qmf_AviApi_InsertReferenceEntry(index_, a, 0, b), 0u);
    uint32_t n = 0;
    EXPECT_EQ(qmf_AviApi_GetReferenceDstEntryCount(index_, a, &n), 0u);
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(qmf_AviApi_GetReferenceSrcEntryCount(index_, b, &n), 0u);
    EXPECT_EQ(n, 1u);
    ASSERT_EQ(qmf_AviApi_RemoveReferenceEntry(index_, a, b), 0u);
    EXPECT_EQ(qmf_AviApi_GetReferenceSrcEntryCount(index_, b, &n), 0u);
    EXPECT_EQ(n, 0u);

    qmf_AviEntryId m = 0, child = 0, other = 0;
    const qmf_AviMovieInfo* none = nullptr;
    ASSERT_EQ(qmf_AviApi_AppendMovieContentEntry(index_, f, 1, 0, 5, 5, 0, 0, 0, 0, none, kNoCode, 1, &m), 0u);
    // m needs a list of its own before child can be created under it.
    ASSERT_EQ(qmf_AviApi_CreateContentSubList(index_, m), 0u);
    ASSERT_EQ(qmf_AviApi_AppendMovieContentEntry(index_, m, 1, 0, 6, 6, 0, 0, 0, 0, none, kNoCode, 1, &child), 0u);
    ASSERT_EQ(qmf_AviApi_AppendMovieContentEntry(index_, f, 1, 0, 7, 7, 0, 0, 0, 0, none, kNoCode, 1, &other), 0u);
    EXPECT_EQ(qmf_AviApi_AppendSubContentEntry(index_, m, a), QMF_AVI_ERR_ENTRY_TYPE);  // a still
    // other is a movie as well, but child was created under m. A content can be linked only by its
    // real parent in the tree.
    EXPECT_EQ(qmf_AviApi_AppendSubContentEntry(index_, other, child), QMF_AVI_ERR_NOT_USABLE);
    EXPECT_EQ(qmf_AviApi_AppendSubContentEntry(index_, m, m), QMF_AVI_ERR_NOT_USABLE);
    ASSERT_EQ(qmf_AviApi_AppendSubContentEntry(index_, m, child), 0u);
    // Unlike a reference, a second link to the same content is an error and not a silent success.
    EXPECT_EQ(qmf_AviApi_AppendSubContentEntry(index_, m, child), QMF_AVI_ERR_NOT_USABLE);
    // Returns success without changing anything, so the status does not tell whether a link was
    // removed. The parent read back below is what shows that m still has it.
    EXPECT_EQ(qmf_AviApi_RemoveSubContentEntry(index_, other, child), 0u);  // not its parent: nothing
    qmf_AviEntryId p = 0;
    EXPECT_EQ(qmf_AviApi_GetSubContentParent(index_, child, &p), 0u);
    EXPECT_EQ(p, m);
    ASSERT_EQ(qmf_AviApi_RemoveSubContentEntry(index_, m, child), 0u);
    EXPECT_EQ(qmf_AviApi_GetSubContentParent(index_, child, &p), 0u);
    EXPECT_EQ(p, 0u);
    EXPECT_EQ(qmf_AviApi_GetSubContentEntryCount(index_, m, &n), 0u);
    EXPECT_EQ(n, 0u);
    // Linked contents have their own parent link, separate from the sub-content one just removed.
    // While it stands child cannot be deleted.
    ASSERT_EQ(qmf_AviApi_AppendLinkedContentEntry(index_, m, child), 0u);
    EXPECT_EQ(qmf_AviApi_GetLinkedContentParent(index_, child, &p), 0u);
    EXPECT_EQ(p, m);
    EXPECT_EQ(qmf_AviApi_DeleteMovieContentEntry(index_, child, 3), QMF_AVI_ERR_NOT_USABLE);
    ASSERT_EQ(qmf_AviApi_RemoveLinkedContentEntry(index_, m, child), 0u);
    EXPECT_EQ(qmf_AviApi_DeleteMovieContentEntry(index_, child, 3), 0u);
}

TEST_F(AviTree, PlayListItemsKeepBothSidesInStep) {
    qmf_AviEntryId top = 0, p = 0;
    ASSERT_EQ(qmf_AviApi_AppendPlayListFolderEntry(index_, 1, 1, kQmfAviHoldsPlayListFolders, kNoCode, 1, &top), 0u);
    ASSERT_EQ(qmf_AviApi_AppendPlayListFolderEntry(index_, top, 1, 0, kNoCode, 1, &p), 0u);
    const qmf_AviEntryId f = folder(kQmfAviHoldsStills), a = still(f, 1);
    uint32_t n = 0, found = 9;
    // p was made with selector 0 and has no item list. Appending does not create one; inserting at
    // position 0 does, and from then on appending works too.
    EXPECT_EQ(qmf_AviApi_AppendPlayListItemEntry(index_, p, 2, a), QMF_AVI_ERR_NOT_USABLE);
    EXPECT_EQ(qmf_AviApi_InsertPlayListItemEntry(index_, p, 2, 1, a), QMF_AVI_ERR_RANGE);
    EXPECT_EQ(qmf_AviApi_GetPlayListFolderEntryCount(index_, a, &n), 0u);
    EXPECT_EQ(n, 0u);  // the refused position left the content's side alone
    ASSERT_EQ(qmf_AviApi_InsertPlayListItemEntry(index_, p, 2, 0, a), 0u);
    EXPECT_EQ(qmf_AviPeda_ItemExists(db(), p, 268, &found), 0u);
    EXPECT_EQ(found, 1u);
    ASSERT_EQ(qmf_AviApi_AppendPlayListItemEntry(index_, p, 3, a), 0u);
    ASSERT_EQ(qmf_AviApi_AppendPlayListItemEntry(index_, p, 3, a), 0u);
    // Three entries of the same content are held at this point. Deleting by position takes one
    // from the folder and one from the content's side, leaving two on each.
    ASSERT_EQ(qmf_AviApi_DeletePlayListItemEntryAt(index_, p, 4, 1), 0u);
    EXPECT_EQ(qmf_AviApi_GetPlayListItemEntryCount(index_, p, &n), 0u);
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(qmf_AviApi_GetPlayListFolderEntryCount(index_, a, &n), 0u);
    EXPECT_EQ(n, 2u);
    // Two items are left at positions 0 and 1, so 2 is past the end.
    EXPECT_EQ(qmf_AviApi_DeletePlayListItemEntryAt(index_, p, 4, 2), QMF_AVI_ERR_RANGE);
    // Removes every occurrence of the content at once, so both counts fall from 2 to 0 in one
    // call.
    ASSERT_EQ(qmf_AviApi_RemovePlayListItemEntry(index_, p, 5, a), 0u);
    EXPECT_EQ(qmf_AviApi_GetPlayListItemEntryCount(index_, p, &n), 0u);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(qmf_AviApi_GetPlayListFolderEntryCount(index_, a, &n), 0u);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(qmf_AviApi_GetPlayListItemEntryCount(index_, a, &n), QMF_AVI_ERR_ENTRY_TYPE);
    uint32_t t = 0;
    EXPECT_EQ(qmf_AviApi_GetFolderModificationTime(index_, p, &t), 0u);
    EXPECT_EQ(t, 5u);

    // 0x8000 and 0xFFFF are among the values so that a loss or mix-up of high bits on the way to
    // the file and back would show.
    const uint16_t values[5] = {1, 2, 0x8000, 4, 0xFFFF};
    uint16_t back[5] = {};
    EXPECT_EQ(qmf_AviApi_GetPlayListFolderInfo(index_, p, back), QMF_AVI_ERR_ABSENT);
    ASSERT_EQ(qmf_AviApi_SetPlayListFolderInfo(index_, p, 8, values), 0u);
    ASSERT_EQ(qmf_AviApi_SetPlayListFolderInfo(index_, p, 8, values), 0u);  // overwritten, not added
    ASSERT_EQ(qmf_AviApi_GetPlayListFolderInfo(index_, p, back), 0u);
    EXPECT_EQ(std::vector<uint16_t>(back, back + 5), std::vector<uint16_t>(values, values + 5));
    ASSERT_EQ(qmf_AviApi_DeletePlayListFolderInfo(index_, p, 9), 0u);
    EXPECT_EQ(qmf_AviApi_IsPlayListFolderInfoSet(index_, p, &found), 0u);
    EXPECT_EQ(found, 0u);
}

TEST_F(AviTree, OrderedInsertionGoesAfterEqualKeys) {
    const qmf_AviEntryId f = folder(kQmfAviHoldsStills);
    // Appended in ascending order, so the list is 10, 20, 20, 30 whichever list order mode is in
    // force.
    for (uint32_t t : {10u, 20u, 20u, 30u}) still(f, t);
    // The key reader gets the database through the untyped context argument. It captures nothing,
    // so it converts to a plain function pointer.
    auto key = [](void* d, qmf_AviEntryId e, uint32_t* k) {
        return qmf_AviEa_GetContentCreationTime(static_cast<qmf_AviDb*>(d), e, k);
    };
    // The expected positions follow one rule: go behind the last entry whose key is not greater
    // (ascending) or not smaller (descending). Ascending, 20 goes behind the second 20, position
    // 3. Descending, the last entry not smaller than 20 is the 30 at index 3, giving 4. For 40
    // there is none, giving 0.
    const struct {
        uint32_t ascending, key, position;
    } cases[] = {{1, 20, 3}, {1, 5, 0}, {1, 40, 4}, {0, 20, 4}, {0, 40, 0}, {0, 5, 4}};
    for (const auto& c : cases) {
        uint32_t position = 99;
        ASSERT_EQ(qmf_AviIndex_FindOrderedPosition(index_, f, 18, db(), key, c.ascending, c.key, &position), 0u);
        EXPECT_EQ(position, c.position) << c.ascending << " " << c.key;
    }
}


TEST_F(AviTree, CodedItemsKeepTheirTypedValuesAndSets) {
    const qmf_AviEntryId f = folder(kQmfAviHoldsStills), c = still(f, 1);
    uint32_t present = 9, flag = 0, value = 0;
    // Flag and value share the two bytes of the item. The value keeps its low 15 bits, 0x9234 &
    // 0x7FFF = 0x1234, and the flag reads back as 1 and not as the 3 passed in.
    ASSERT_EQ(qmf_AviApi_SetGroupItem5(index_, f, 3, 0x9234), 0u);
    ASSERT_EQ(qmf_AviApi_GetGroupItem5(index_, f, &present, &flag, &value), 0u);
    EXPECT_EQ(present, 1u);
    EXPECT_EQ(flag, 1u);
    EXPECT_EQ(value, 0x1234u);
    EXPECT_EQ(qmf_AviApi_SetGroupItem5(index_, c, 1, 1), QMF_AVI_ERR_ENTRY_TYPE);
    EXPECT_EQ(qmf_AviApi_SetMemberFolderItem7(index_, f, 1), QMF_AVI_ERR_ENTRY_TYPE);
    uint16_t word = 0;
    // A missing item is no error here: the status is 0 and present says that nothing is there.
    ASSERT_EQ(qmf_AviApi_GetGroupItem4(index_, f, &present, &word), 0u);
    EXPECT_EQ(present, 0u);

    qmf_AviContentItem9 nine{}, back{};
    nine.a = 0x01020304, nine.b = 5, nine.x[0] = 6, nine.y[15] = 7, nine.c = 8, nine.d = 0xA0B0C0D0;
    ASSERT_EQ(qmf_AviApi_SetContentItem9(index_, c, &nine), 0u);
    ASSERT_EQ(qmf_AviApi_GetContentItem9(index_, c, &present, &back), 0u);
    // Several fields are checked by one sum: 5 + 6 + 7 + 8 = 26 on top of 0x01020304. Distinct
    // values keep a field read from the wrong place from passing unseen.
    EXPECT_EQ(back.a + back.b + back.x[0] + back.y[15] + back.c, 0x01020304u + 26);
    EXPECT_EQ(back.d, 0xA0B0C0D0u);
    const uint8_t bytes44[44] = {};
    const qmf_AviCodedItemInfo short9{9, 44};
    // Replaces item 9 through the general function with 44 bytes, a size the typed reader does not
    // accept. It must then fail and leave the caller's structure alone, which the 77 set below
    // proves.
    ASSERT_EQ(qmf_AviApi_SetEntryCodedItem(index_, c, &short9, bytes44), 0u);
    back.a = 77;
    EXPECT_EQ(qmf_AviApi_GetContentItem9(index_, c, &present, &back), QMF_AVI_ERR_INTERNAL);
    EXPECT_EQ(back.a, 77u);
    uint8_t size = 0, count = 0;
    EXPECT_EQ(qmf_AviApi_GetEntryCodedItemSize(index_, c, 9, &size), 0u);
    EXPECT_EQ(size, 44u);
    EXPECT_EQ(qmf_AviApi_GetEntryCodedItemLength(index_, c, 9, &size), 0u);
    // The length counts two bytes more than the size of the data: 44 + 2 = 46.
    EXPECT_EQ(size, 46u);

    // The second 4 is already in the set and is not added again, which leaves two values. Removing
    // a value that is not there, further down, succeeds in the same way.
    for (uint8_t v : {4, 9, 4}) ASSERT_EQ(qmf_AviApi_AddEntryByteSetValue(index_, c, v), 0u);
    EXPECT_EQ(qmf_AviApi_GetEntryByteSetCount(index_, c, &count), 0u);
    EXPECT_EQ(count, 2u);
    ASSERT_EQ(qmf_AviApi_RemoveEntryByteSetValue(index_, c, 4), 0u);
    ASSERT_EQ(qmf_AviApi_RemoveEntryByteSetValue(index_, c, 4), 0u);
    uint8_t b = 0;
    ASSERT_EQ(qmf_AviApi_GetEntryByteSetList(index_, c, 0, 1, &b), 0u);
    EXPECT_EQ(b, 9u);
    EXPECT_EQ(qmf_AviApi_GetEntryByteSetList(index_, c, 0, 2, &b), QMF_AVI_ERR_RANGE);
    // With the last value gone the whole coded item 1 is removed, and not kept as an empty set.
    ASSERT_EQ(qmf_AviApi_RemoveEntryByteSetValue(index_, c, 9), 0u);
    EXPECT_EQ(qmf_AviApi_HasEntryCodedItem(index_, c, 1, &present), 0u);
    EXPECT_EQ(present, 0u);

    for (uint32_t v : {0x11111111u, 0x22222222u, 0x11111111u, 0x33333333u})
        ASSERT_EQ(qmf_AviApi_AddGroupIdSetValue(index_, f, v), 0u);
    // The doubled 0x11111111 was stored once, so three ids are held. Taking the middle one out
    // closes the gap and keeps the order of the others.
    ASSERT_EQ(qmf_AviApi_RemoveGroupIdSetValue(index_, f, 0x22222222u), 0u);
    uint32_t ids[2] = {};
    ASSERT_EQ(qmf_AviApi_GetGroupIdSetList(index_, f, 0, 2, ids), 0u);
    EXPECT_EQ(ids[0], 0x11111111u);
    EXPECT_EQ(ids[1], 0x33333333u);
    uint8_t pairs[6] = {};
    EXPECT_EQ(qmf_AviApi_GetEntryCodedItemCount(index_, f, &count), 0u);
    EXPECT_EQ(count, 2u);
    // Each item fills two bytes, its code and its size. Item 3 has 8 bytes because two ids of 4
    // bytes each remain. Asking for item 4 earlier did not create it.
    ASSERT_EQ(qmf_AviApi_GetEntryCodedItemList(index_, f, 0, 2, pairs), 0u);
    EXPECT_EQ(pairs[0] * 100 + pairs[1], 502u);  // item 5 with 2 bytes first, then item 3 with 8
    EXPECT_EQ(pairs[2] * 100 + pairs[3], 308u);
}

TEST_F(AviTree, AContentLinkedAndUnlinkedBetweenTwoLeavesTheirLinksEmpty) {
    const qmf_AviEntryId f = folder(kQmfAviHoldsStills), a = still(f, 1), b = still(f, 2), c = still(f, 3);
    ASSERT_EQ(qmf_AviApi_LinkContent(index_, a, 0, c, 1), 0u);
    // Puts b between a and c. The 1 asks for the neighbours to be updated as well, so a now points
    // forward to b and c back to b.
    ASSERT_EQ(qmf_AviApi_LinkContent(index_, b, a, c, 1), 0u);
    qmf_AviEntryId p = 0, n = 0;
    ASSERT_EQ(qmf_AviApi_GetContentLinks(index_, a, &p, &n), 0u);
    EXPECT_EQ(n, b);
    ASSERT_EQ(qmf_AviApi_GetContentLinks(index_, c, &p, &n), 0u);
    EXPECT_EQ(p, b);
    // The neighbours lose their links to b but are not joined to each other: a has no next and c
    // no previous afterwards. An entry with both links empty loses its coded item 2 altogether.
    ASSERT_EQ(qmf_AviApi_UnlinkContent(index_, b, 1), 0u);
    for (qmf_AviEntryId e : {a, b, c}) {
        uint32_t present = 9;
        ASSERT_EQ(qmf_AviApi_GetContentLinks(index_, e, &p, &n), 0u);
        EXPECT_EQ(p + n, 0u) << e;
        EXPECT_EQ(qmf_AviApi_HasEntryCodedItem(index_, e, 2, &present), 0u);
        EXPECT_EQ(present, 0u) << e;
    }
    EXPECT_EQ(qmf_AviApi_LinkContent(index_, b, f, 0, 1), QMF_AVI_ERR_ENTRY_TYPE);  // a folder is no content
    EXPECT_EQ(qmf_AviApi_LinkContent(index_, b, 0, c, 0), 0u);
    ASSERT_EQ(qmf_AviApi_GetContentLinks(index_, c, &p, &n), 0u);
    EXPECT_EQ(p, 0u);  // without update the neighbour is left alone
}


TEST_F(AviTree, RegistriesKeepRecordsAndOwnerNamesAndGoAsTheirRulesSay) {
    qmf_AviEntryId rec = 0, owners = 0, again = 0;
    ASSERT_EQ(qmf_AviApi_CreateRecordRegistry(index_, 1, &rec), 0u);
    // There can be one record registry only; the second attempt has its own answer, EXISTS.
    EXPECT_EQ(qmf_AviApi_CreateRecordRegistry(index_, 1, &again), QMF_AVI_ERR_EXISTS);
    qmf_AviRegistryRecord r1{}, r2{}, back[2] = {};
    r1.head[0] = 0x01020304, r1.bytesA[3] = 9, r1.middle[11] = 0xFFFFFFFF, r1.tail[7] = 7;
    r2.bytesB[0] = 0x80;
    ASSERT_EQ(qmf_AviApi_AddRecordRegistryItem(index_, rec, &r1), 0u);
    ASSERT_EQ(qmf_AviApi_AddRecordRegistryItem(index_, rec, &r2), 0u);
    uint16_t n = 0;
    EXPECT_EQ(qmf_AviApi_GetRecordRegistryItemCount(index_, rec, &n), 0u);
    EXPECT_EQ(n, 2u);
    ASSERT_EQ(qmf_AviApi_GetRecordRegistryItemList(index_, rec, 0, 2, back), 0u);
    // Three fields in one sum: 9 + 7 = 16 on top of 0x01020304.
    EXPECT_EQ(back[0].head[0] + back[0].bytesA[3] + back[0].tail[7], 0x01020304u + 16);
    EXPECT_EQ(back[0].middle[11], 0xFFFFFFFFu);
    EXPECT_EQ(back[1].bytesB[0], 0x80u);
    EXPECT_EQ(qmf_AviApi_GetRecordRegistryItemList(index_, rec, 1, 2, back), QMF_AVI_ERR_RANGE);
    // A content's registry record number is checked against the count.
    const qmf_AviEntryId f = folder(kQmfAviHoldsStills), c = still(f, 1);
    // Record numbers count from 1, so with two records 2 is the last one accepted and 3 is
    // refused.
    EXPECT_EQ(qmf_AviApi_SetContentRecordNumber(index_, c, 2), 0u);
    EXPECT_EQ(qmf_AviApi_SetContentRecordNumber(index_, c, 3), QMF_AVI_ERR_RANGE);
    // A record registry that still has records cannot be deleted, while the owner registry further
    // down goes although it still holds an entry.
    EXPECT_EQ(qmf_AviApi_DeleteRecordRegistry(index_, rec), QMF_AVI_ERR_NOT_USABLE);

    ASSERT_EQ(qmf_AviApi_CreateExtensionOwnerRegistry(index_, 1, &owners), 0u);
    const uint16_t name[] = {'C', 'a', 'm', 0}, other[] = {'X', 0};
    // k1 and k2 share the owner 0x55C4 and differ in the second field, so they are separate
    // entries of one owner. k3 belongs to owner 7.
    const qmf_AviTextItemKey k1{0x55C4, 1, 1}, k2{0x55C4, 2, 1}, k3{7, 1, 0};
    ASSERT_EQ(qmf_AviApi_SetExtensionOwnerName(index_, owners, &k1, name), 0u);
    ASSERT_EQ(qmf_AviApi_SetExtensionOwnerName(index_, owners, &k2, other), 0u);
    ASSERT_EQ(qmf_AviApi_SetExtensionOwnerName(index_, owners, &k3, name), 0u);  // code 0: no text kept
    ASSERT_EQ(qmf_AviApi_SetExtensionOwnerName(index_, owners, &k1, other), 0u);  // replaced
    EXPECT_EQ(qmf_AviApi_GetExtensionOwnerCount(index_, owners, &n), 0u);
    EXPECT_EQ(n, 3u);
    qmf_AviTextItemInfo items[3] = {};
    ASSERT_EQ(qmf_AviApi_GetExtensionOwnerList(index_, owners, 0, 3, items), 0u);
    // k1 now has the name of one character with its terminator: two units of two bytes make 4. The
    // replacement kept the entry's place and did not raise the count.
    EXPECT_EQ(items[0].textLength, 4u);
    EXPECT_EQ(items[2].textLength, 0u);
    uint8_t text[32] = {1, 1, 1, 1};
    ASSERT_EQ(qmf_AviApi_GetExtensionOwnerName(index_, owners, &k1, text), 0u);
    // The name comes back as bytes with the high byte first, so 'X' is in text[1] and text[3] is
    // the low byte of the terminator.
    EXPECT_EQ(text[1] * 256 + text[3], 'X' * 256u);
    // Sixteen characters and the terminator take 17 units, or 34 bytes, and that is more than a
    // name may have.
    const uint16_t tooLong[17] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0};
    EXPECT_EQ(qmf_AviApi_SetExtensionOwnerName(index_, owners, &k1, tooLong), QMF_AVI_ERR_BAD_ARGUMENT);
    // Goes by the owner alone and takes all its entries along: k1 and k2 leave, k3 stays. Asking
    // for the removed name afterwards is no error and gives zero bytes.
    ASSERT_EQ(qmf_AviApi_RemoveExtensionOwner(index_, owners, 0x55C4), 0u);
    EXPECT_EQ(qmf_AviApi_GetExtensionOwnerCount(index_, owners, &n), 0u);
    EXPECT_EQ(n, 1u);
    ASSERT_EQ(qmf_AviApi_GetExtensionOwnerName(index_, owners, &k1, text), 0u);
    EXPECT_EQ(text[0] + text[1] + text[2] + text[3], 0u);
    ASSERT_EQ(qmf_AviApi_DeleteExtensionOwnerRegistry(index_, owners), 0u);
    EXPECT_EQ(qmf_AviApi_GetExtensionOwnerRegistry(index_, &owners), 0u);
    EXPECT_EQ(owners, 0u);
    reopen();
    EXPECT_EQ(qmf_AviApi_GetRecordRegistryItemCount(index_, rec, &n), 0u);
    EXPECT_EQ(n, 2u);
}

TEST_F(AviTree, EntryTextsAndCodedStringBytesStayInsideTheirLimits) {
    const qmf_AviEntryId f = folder(kQmfAviHoldsStills);
    const uint16_t text[] = {'D', 'a', 'y', 0};
    // The value is kept without its top bit, so 0x8005 reads back as 5. In the combined check that
    // makes 1 * 1000 + 5 * 100 + 1 * 10 = 1510. The length 8 is four units of two bytes,
    // terminator included.
    ASSERT_EQ(qmf_AviApi_SetEntryText(index_, f, 0x8005, 1, text), 0u);
    uint32_t found = 0, length = 0;
    uint16_t value = 0, code = 0, back[4] = {};
    ASSERT_EQ(qmf_AviApi_GetEntryTextInfo(index_, f, &found, &value, &code, &length), 0u);
    EXPECT_EQ(found * 1000 + value * 100 + code * 10, 1510u);
    EXPECT_EQ(length, 8u);
    ASSERT_EQ(qmf_AviApi_GetEntryText(index_, f, back, 4), 0u);
    EXPECT_EQ(std::vector<uint16_t>(back, back + 4), std::vector<uint16_t>(text, text + 4));
    ASSERT_EQ(qmf_AviApi_SetEntryText(index_, f, 1, 2, text), 0u);  // another code keeps no text
    ASSERT_EQ(qmf_AviApi_GetEntryTextInfo(index_, f, &found, &value, &code, &length), 0u);
    EXPECT_EQ(length, 0u);
    ASSERT_EQ(qmf_AviApi_DeleteEntryText(index_, f), 0u);
    EXPECT_EQ(qmf_AviApi_GetEntryText(index_, f, back, 4), QMF_AVI_ERR_ABSENT);

    uint8_t bytes[255] = {1, 2, 3, 4};
    EXPECT_EQ(qmf_AviApi_ReadEntryCodedStringPart(index_, f, 0, 1, bytes), QMF_AVI_ERR_ABSENT);
    // The steps in order: 1 2 3 4; inserting 1 2 at the end gives 1 2 3 4 1 2; deleting the first
    // byte gives 2 3 4 1 2; overwriting position 4 gives 2 3 4 1 4.
    ASSERT_EQ(qmf_AviApi_SetEntryCodedString(index_, f, 7, 4, bytes), 0u);
    ASSERT_EQ(qmf_AviApi_InsertEntryCodedStringPart(index_, f, 4, 2, bytes), 0u);
    ASSERT_EQ(qmf_AviApi_DeleteEntryCodedStringPart(index_, f, 0, 1), 0u);
    ASSERT_EQ(qmf_AviApi_WriteEntryCodedStringPart(index_, f, 4, 1, bytes + 3), 0u);
    uint8_t out[5] = {};
    ASSERT_EQ(qmf_AviApi_ReadEntryCodedStringPart(index_, f, 0, 5, out), 0u);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 5), (std::vector<uint8_t>{2, 3, 4, 1, 4}));
    // Offset plus count must stay within the five bytes held: 1 + 5 = 6 is too many for reading, 3
    // + 3 = 6 for deleting.
    EXPECT_EQ(qmf_AviApi_ReadEntryCodedStringPart(index_, f, 1, 5, out), QMF_AVI_ERR_RANGE);
    EXPECT_EQ(qmf_AviApi_DeleteEntryCodedStringPart(index_, f, 3, 3), QMF_AVI_ERR_RANGE);
    // 5 bytes held: 250 more fit, 251 would pass the string's 255.
    EXPECT_EQ(qmf_AviApi_InsertEntryCodedStringPart(index_, f, 0, 251, bytes), QMF_AVI_ERR_RANGE);
    ASSERT_EQ(qmf_AviApi_InsertEntryCodedStringPart(index_, f, 0, 250, bytes), 0u);
    uint16_t c = 0;
    ASSERT_EQ(qmf_AviApi_GetEntryCodedStringInfo(index_, f, &found, &c, &length), 0u);
    EXPECT_EQ(length, 255u);
}


TEST_F(AviTree, EveryFunctionAnswersANullIndexAndOnlyReportingOnesRecordFailures) {
    qmf_AviEntryId e = 0;
    uint32_t n = 0, present = 0, flag = 0;
    uint16_t w = 0;
    uint8_t b = 0;
    qmf_AviContentItem9 nine{};
    qmf_AviMark mark{};
    // One or more functions from each group, all called without an index. The calls run in the
    // order written, and the place in the list is printed with a failure to tell which one it was.
    const std::vector<uint32_t> nullResults = {
        qmf_AviApi_GetChildFolderCount(nullptr, 1, &n),
        qmf_AviApi_AppendFolderEntry(nullptr, 1, 0, 0, 0, kNoCode, 1, &e),
        qmf_AviApi_InsertMemberFolderEntry(nullptr, 1, 0, 0, 0, kNoCode, 1, &e),
        qmf_AviApi_AppendStillContentEntry(nullptr, 1, 0, 0, 0, 0, 0, 0, kNoCode, 1, &e),
        qmf_AviApi_AppendMovieContentEntrySimple(nullptr, 1, 0, 0, 0, 10, 20, kNoCode, 1, &e),
        qmf_AviApi_DeleteFolderEntry(nullptr, 2, 0),
        qmf_AviApi_GetFolderCode(nullptr, 2, &b),
        qmf_AviApi_GetGroupItem5(nullptr, 2, &present, &flag, &n),
        qmf_AviApi_GetContentItem9(nullptr, 2, &present, &nine),
        qmf_AviApi_GetEntryTextInfo(nullptr, 2, &present, &w, &w, &n),
        qmf_AviApi_GetMarkList(nullptr, 2, 0, 1, &mark),
        qmf_AviApi_InsertPlayListItemEntry(nullptr, 2, 0, 0, 3),
        qmf_AviApi_GetReferenceDstEntryCount(nullptr, 2, &n),
        qmf_AviApi_CreateRecordRegistry(nullptr, 1, &e),
        qmf_AviApi_LinkContent(nullptr, 2, 0, 0, 1),
        qmf_AviApi_GetEntryCodedItemCount(nullptr, 2, &b),
    };
    for (size_t i = 0; i < nullResults.size(); ++i) EXPECT_EQ(nullResults[i], QMF_AVI_ERR_NULL_OBJECT) << i;

    const qmf_AviEntryId f = folder(kQmfAviHoldsStills);
    // Calls with a null index can be recorded too, as the last of the three below is, so the log
    // has to be emptied before counting starts.
    qmf_avi_TraceLog_Clear();
    EXPECT_EQ(qmf_AviApi_GetFolderCode(index_, f, &b), 0u);                                   // reports, succeeds
    EXPECT_EQ(qmf_AviApi_GetFolderAttributeWord(index_, 999, &w), QMF_AVI_ERR_PARENT_KIND);  // fails, reports not
    EXPECT_EQ(qmf_avi_TraceLog_Count(), 0u);
    EXPECT_EQ(qmf_AviApi_SetMemberFolderItem7(index_, f, 1), QMF_AVI_ERR_ENTRY_TYPE);
    EXPECT_EQ(qmf_AviApi_FindSegmentTable(index_, f, 1, &present, nullptr), QMF_AVI_ERR_BAD_ARGUMENT);
    EXPECT_EQ(qmf_AviApi_GetFolderCode(nullptr, f, &b), QMF_AVI_ERR_NULL_OBJECT);
    ASSERT_EQ(qmf_avi_TraceLog_Count(), 3u);
    const struct {
        uint32_t function, status;
    } want[] = {{338, QMF_AVI_ERR_ENTRY_TYPE}, {255, QMF_AVI_ERR_BAD_ARGUMENT}, {134, QMF_AVI_ERR_NULL_OBJECT}};
    for (uint32_t i = 0; i < 3; ++i) {
        qmf_AviTraceEvent ev{};
        ASSERT_TRUE(qmf_avi_TraceLog_Get(i, &ev));
        EXPECT_EQ(ev.module, 204u);
        EXPECT_EQ(ev.functionNumber, want[i].function);
        EXPECT_EQ(ev.status, want[i].status);
    }
    // The log is reached without an index and so does not go away with this one. Clearing it keeps
    // these events out of later tests.
    qmf_avi_TraceLog_Clear();
}

TEST_F(AviTree, TheSimpleMovieCreatorMakesWhatTheFullCallMakes) {
    const qmf_AviEntryId f = folder(kQmfAviHoldsMovies);
    qmf_AviEntryId simple = 0, full = 0;
    uint32_t high = 0, low = 0;
    ASSERT_EQ(qmf_AviApi_GetNextContentSerial(index_, &high, &low), 0u);
    ASSERT_EQ(qmf_AviApi_AppendMovieContentEntrySimple(index_, f, 3, 100, 101, 10, 20, 0x21, 1, &simple), 0u);
    // Each content stores its serial number, so without setting the counter back the two entries
    // would differ in those bytes and the comparison at the end would fail.
    ASSERT_EQ(qmf_AviApi_SetNextContentSerial(index_, high, low), 0u);  // the same serial for both
    const qmf_AviMovieInfo info{10, 20, 0, {}};
    ASSERT_EQ(qmf_AviApi_AppendMovieContentEntry(index_, f, 3, 0, 100, 101, 0, 0, 0, 0, &info, 0x21, 1, &full), 0u);
    uint32_t a = 0, b = 0;
    ASSERT_EQ(qmf_AviEa_GetUsedLength(db(), simple, &a), 0u);
    ASSERT_EQ(qmf_AviEa_GetUsedLength(db(), full, &b), 0u);
    // Equal lengths are a condition for going on, as the next steps read both entries whole and
    // compare them byte for byte.
    ASSERT_EQ(a, b);
    std::vector<uint8_t> x(a), y(b);
    ASSERT_EQ(qmf_AviDb_ReadEntryData(db(), simple, 0, a, x.data()), 0u);
    ASSERT_EQ(qmf_AviDb_ReadEntryData(db(), full, 0, b, y.data()), 0u);
    EXPECT_EQ(x, y);
}


TEST_F(AviTree, AnExtensionItemIsSetOnlyForARegisteredOwnerAndHoldsExactlyTheNewBytes) {
    // Extension item data goes to a second file, which must be created before any item can be set.
    ASSERT_EQ(qmf_AviApi_CreateExtensionFile(index_, open_new("ext"), reinterpret_cast<const uint8_t*>("AVIN0001.EXT"),
                                             256, 4, &area_, 1),
              0u);
    const qmf_AviEntryId f = folder(kQmfAviHoldsStills), c = still(f, 1);
    const uint8_t ten[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    qmf_AviExtItemDescriptor d{{0x55C4, 0x0123, 7, 0}, 10};
    EXPECT_EQ(qmf_AviApi_SetExtensionItem(index_, c, &d, ten), QMF_AVI_ERR_NOT_REGISTERED);  // no registry
    qmf_AviEntryId owners = 0;
    ASSERT_EQ(qmf_AviApi_CreateExtensionOwnerRegistry(index_, 1, &owners), 0u);
    // Having the registry is not enough: the owner 0x55C4 must be entered in it. An entry without
    // any name, code 0 and a null text, is enough for that.
    EXPECT_EQ(qmf_AviApi_SetExtensionItem(index_, c, &d, ten), QMF_AVI_ERR_NOT_REGISTERED);
    const qmf_AviTextItemKey name{0x55C4, 1, 0};
    ASSERT_EQ(qmf_AviApi_SetExtensionOwnerName(index_, owners, &name, nullptr), 0u);
    ASSERT_EQ(qmf_AviApi_SetExtensionItem(index_, c, &d, ten), 0u);
    d.dataLength = 4;
    // Passes the last four of the ten bytes, 7 8 9 10. Reading five bytes afterwards is refused,
    // which shows that the item shrank and that nothing of the earlier ten bytes can be reached.
    ASSERT_EQ(qmf_AviApi_SetExtensionItem(index_, c, &d, ten + 6), 0u);  // shorter: exactly the new bytes
    uint8_t back[10] = {};
    EXPECT_EQ(qmf_AviApi_ReadExtensionItemData(index_, c, &d.key, 0, 5, back), QMF_AVI_ERR_RANGE);
    ASSERT_EQ(qmf_AviApi_ReadExtensionItemData(index_, c, &d.key, 0, 4, back), 0u);
    EXPECT_EQ(std::vector<uint8_t>(back, back + 4), (std::vector<uint8_t>{7, 8, 9, 10}));
    // With the flag set the item can no longer be replaced, even by the same bytes under the same
    // key.
    ASSERT_EQ(qmf_AviApi_SetExtensionItemFlag(index_, c, &d.key, 1), 0u);
    EXPECT_EQ(qmf_AviApi_SetExtensionItem(index_, c, &d, ten), QMF_AVI_ERR_NOT_USABLE);
    uint16_t count = 0;
    ASSERT_EQ(qmf_AviApi_GetExtensionItemCount(index_, c, &count), 0u);
    // Setting the same key twice replaced the item; it did not add a second one.
    EXPECT_EQ(count, 1u);
}

}  // namespace tree_test
