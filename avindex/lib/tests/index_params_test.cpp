// A new index made from one of the two built-in parameter sets: its header, supported types,
// root folders' names, profile table, category and play-list folders and thumbnail file;
// a play list made ready for a repair; the default record.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "avindex/lib/tests/avi_test_files.h"

namespace index_params_test {

// The numbers are the set types the library accepts; 0 and 3 on either side are refused.
constexpr uint32_t kMovieSet = 1, kStillSet = 2;
constexpr uint32_t kTime = 100000;
// The zone is in minutes: folder times are expected at kTime + 540 * 60 = 132400.
constexpr int16_t kZone = 540;

// The fixture supplies an index object that has no files yet. A test calls init to fill it from a
// parameter set and then walks the folder trees from root() with the helpers, which return ids in
// the order the library lists them.
class AviIndexParams : public AviFolderCase {
protected:
    void SetUp() override {
        AviFolderCase::SetUp();
        ASSERT_EQ(qmf_AviApi_NewAVIndex(&index_), 0u);
    }
    void TearDown() override {
        qmf_AviApi_DeleteAVIndex(index_);
        AviFolderCase::TearDown();
    }
    // Returns null when the library refuses the type, since p is then left as it was. The set is
    // read through a const pointer and the tests do not free it.
    const qmf_AviDefaultParams* set(uint32_t type) {
        const qmf_AviDefaultParams* p = nullptr;
        EXPECT_EQ(qmf_AviApi_GetDefaultParams(index_, type, &p), 0u);
        return p;
    }
    // The result is returned unchecked so that a test can also expect a refusal. The same zone is
    // passed twice, and the 16-character name and the 0x40000000 are read back by the first test.
    uint32_t init(uint32_t type) {
        return qmf_AviApi_InitIndex(index_, open_new("prop"), open_new("thumb"), kTime, kZone, kZone, 7,
                                    "CAMERA INDEX 001", 0x40000000, set(type));
    }
    // The count is asked first to size the vector. For a folder without children the list call is
    // skipped, because data() of an empty vector may be null.
    std::vector<qmf_AviEntryId> folders(qmf_AviEntryId parent) {
        uint32_t n = 0;
        EXPECT_EQ(qmf_AviApi_GetChildFolderCount(index_, parent, &n), 0u);
        std::vector<qmf_AviEntryId> ids(n);
        if (n != 0) { EXPECT_EQ(qmf_AviApi_GetChildFolderList(index_, parent, 0, n, ids.data()), 0u); }
        return ids;
    }
    // The play-list tree is separate from the folder tree but starts at the same root. Called on
    // the folder of code 144, this returns the play lists themselves.
    std::vector<qmf_AviEntryId> play_list_folders(qmf_AviEntryId parent) {
        uint32_t n = 0;
        EXPECT_EQ(qmf_AviApi_GetChildPlayListFolderCount(index_, parent, &n), 0u);
        std::vector<qmf_AviEntryId> ids(n);
        if (n != 0) { EXPECT_EQ(qmf_AviApi_GetChildPlayListFolderList(index_, parent, 0, n, ids.data()), 0u); }
        return ids;
    }
    // Keeps the order of the ids, so a comparison of the codes also checks the order of the
    // folders. A call that fails leaves a 0 in its place.
    std::vector<uint8_t> codes(const std::vector<qmf_AviEntryId>& ids) {
        std::vector<uint8_t> out;
        for (qmf_AviEntryId id : ids) {
            uint8_t c = 0;
            EXPECT_EQ(qmf_AviApi_GetFolderCode(index_, id, &c), 0u);
            out.push_back(c);
        }
        return out;
    }
    qmf_AviEntryId root() {
        qmf_AviEntryId r = 0;
        EXPECT_EQ(qmf_AviApi_GetRootEntry(index_, &r), 0u);
        return r;
    }
    qmf_AviIndex* index_ = nullptr;
};

TEST_F(AviIndexParams, EachSetMakesTheHeaderTypesNamesProfilesAndFoldersItDescribes) {
    // One row for each set. The code vectors are in listing order, which lets the test take the
    // last category (129) and the last play-list folder by back().
    struct Case {
        uint32_t type;
        uint32_t profiles;
        uint32_t codec;  // of the first profile
        std::vector<uint8_t> categories, playListFolders;
        uint32_t playLists;  // in the folder of code 144
    } cases[] = {
        {kMovieSet, 145, 0x4D504732 /* MPG2 */, {2, 1, 3, 129}, {1, 3, 144}, 8},
        {kStillSet, 45, 0x4A504547 /* JPEG */, {2, 5, 6, 7, 1, 3, 129}, {1, 3}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // An index can be created once, so each pass replaces the object. The last one is left for
        // TearDown.
        qmf_AviApi_DeleteAVIndex(index_);
        ASSERT_EQ(qmf_AviApi_NewAVIndex(&index_), 0u);
        ASSERT_EQ(init(c.type), 0u);

        uint16_t count = 0, code = 9;
        ASSERT_EQ(qmf_AviApi_GetCodePairCount(index_, &count), 0u);
        ASSERT_EQ(count, 11u);
        uint8_t pairs[22] = {};
        ASSERT_EQ(qmf_AviApi_GetCodePairList(index_, 0, 11, pairs), 0u);
        const uint16_t types[11] = {257, 770, 529, 772, 289, 292, 274, 306, 290, 771, 261};
        // The codes are stored as two bytes, high byte first: 770 is 0x0302 and arrives as 3, 2.
        // The shift binds tighter than the OR, so no parentheses are needed.
        for (int i = 0; i < 11; ++i) EXPECT_EQ(pairs[2 * i] << 8 | pairs[2 * i + 1], types[i]) << i;
        char text[253] = {};
        ASSERT_EQ(qmf_AviApi_GetIndexString(index_, 1, text), 0u);
        EXPECT_STREQ(text, "MP_ROOT");
        ASSERT_EQ(qmf_AviApi_GetIndexString(index_, 2, text), 0u);
        EXPECT_STREQ(text, "DCIM");
        uint8_t label[16] = {}, id[16] = {};
        ASSERT_EQ(qmf_AviApi_GetIndexLabel(index_, &code, label), 0u);
        EXPECT_EQ(code, 0x0102u) << "the set's format identifier";
        // The name has 14 characters and two zero bytes. The length is given on both sides because
        // a string built from the bare literal would end at the first zero.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(label), 16), std::string("AVINDEX-MEDIUM\0\0", 16));
        ASSERT_EQ(qmf_AviApi_GetIndexUniqueId(index_, id), 0u);
        // The 16 characters fill the field and leave no terminator, hence the explicit length.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(id), 16), "CAMERA INDEX 001") << "the index's own name";
        uint32_t v = 9;
        ASSERT_EQ(qmf_AviApi_GetIndexOptionHighBits(index_, &v), 0u);
        EXPECT_EQ(v, 0x40000000u);
        ASSERT_EQ(qmf_AviApi_GetListOrderMode(index_, &v), 0u);
        EXPECT_EQ(v, 2u);
        // v still holds the 2 of the list order, so reading 0 shows that the call wrote it.
        ASSERT_EQ(qmf_AviApi_GetIndexOptionFlag(index_, &v), 0u);
        EXPECT_EQ(v, 0u);
        ASSERT_EQ(qmf_AviApi_GetIndexFlag17(index_, &v), 0u);
        EXPECT_EQ(v, 0u);
        int16_t zone = 0;
        ASSERT_EQ(qmf_AviApi_GetDefaultTimeZone(index_, &zone), 0u);
        EXPECT_EQ(zone, kZone);
        ASSERT_EQ(qmf_AviApi_GetThumbnailPresentFlag(index_, &v), 0u);
        EXPECT_EQ(v, 1u);

        qmf_AviEntryId table = 0;
        ASSERT_EQ(qmf_AviApi_GetRecordRegistry(index_, &table), 0u);
        ASSERT_EQ(qmf_AviApi_GetRecordRegistryItemCount(index_, table, &count), 0u);
        EXPECT_EQ(count, c.profiles);
        qmf_AviRegistryRecord first{};
        ASSERT_EQ(qmf_AviApi_GetRecordRegistryItemList(index_, table, 0, 1, &first), 0u);
        uint32_t words[24] = {};
        // The record is copied into words to look at it by position without aliasing the struct.
        // Word 4, at byte 16, is the codec; word 13 is at byte 52. The copy takes 24 * 4 = 96
        // bytes of the record.
        std::memcpy(words, &first, sizeof words);
        EXPECT_TRUE(words[0] == 52 && words[4] == c.codec && words[13] == 44) << words[4];

        // The categories under a folder of folders, stamped with the entries' zone.
        const std::vector<qmf_AviEntryId> top = folders(root());
        ASSERT_EQ(top.size(), 1u);
        uint32_t t = 0;
        ASSERT_EQ(qmf_AviApi_GetFolderEntryTime(index_, top[0], &t), 0u);
        EXPECT_EQ(t, kTime + kZone * 60);
        const std::vector<qmf_AviEntryId> categories = folders(top[0]);
        EXPECT_EQ(codes(categories), c.categories);
        uint32_t found = 0;
        uint8_t list = 0;
        // The last category has code 129 in both sets.
        ASSERT_EQ(qmf_AviApi_GetContentListCode(index_, categories.back(), &found, &list), 0u);
        EXPECT_TRUE(found == 1 && list == 17) << "the MPLS folder holds its clips itself";
        // Same shape as the folders: one folder under the root holds the coded ones.
        const std::vector<qmf_AviEntryId> base = play_list_folders(root());
        ASSERT_EQ(base.size(), 1u);
        const std::vector<qmf_AviEntryId> lists = play_list_folders(base[0]);
        EXPECT_EQ(codes(lists), c.playListFolders);
        // The last folder is the one of code 144 in the movie set only. In the still set it is the
        // folder of code 3, so there is nothing to count.
        if (c.playLists != 0) { EXPECT_EQ(play_list_folders(lists.back()).size(), c.playLists); }
        EXPECT_EQ(qmf_AviApi_Flush(index_), 0u);
    }
}

// The index's identifier is 16 bytes, not a text: a zero inside it (a set's file id has one)
// keeps the bytes after it, and two indexes of one set differ by it.
TEST_F(AviIndexParams, TheIdentifierIsStoredWholeAcrossItsZeroBytes) {
    // The zeros are at positions 7 and 13. A copy that treats this as text would keep the first 7
    // bytes and lose the rest, which the comparison over 16 bytes would show.
    const uint8_t identifier[16] = {0x41, 0x56, 0x49, 0x31, 0x32, 0x33, 0x34, 0x00,
                                    0x55, 0x66, 0x77, 0x88, 0x0A, 0x00, 0x0B, 0x0C};
    ASSERT_EQ(qmf_AviApi_InitIndex(index_, open_new("prop"), open_new("thumb"), kTime, kZone, kZone, 7,
                                   reinterpret_cast<const char*>(identifier), 0, set(1)),
              0u);
    uint8_t id[16] = {};
    ASSERT_EQ(qmf_AviApi_GetIndexUniqueId(index_, id), 0u);
    EXPECT_EQ(std::memcmp(id, identifier, sizeof id), 0);
}

TEST_F(AviIndexParams, ASetIsGivenOnlyForItsTwoTypesAndCreationNeedsItsFiles) {
    // Serves as a recognisable non-null address and is never dereferenced. A refused call has to
    // leave exactly this value in p.
    const qmf_AviDefaultParams* keep = reinterpret_cast<const qmf_AviDefaultParams*>(this);
    for (uint32_t type : {0u, 3u}) {
        const qmf_AviDefaultParams* p = keep;
        EXPECT_EQ(qmf_AviApi_GetDefaultParams(index_, type, &p), QMF_AVI_ERR_BAD_ARGUMENT) << type;
        EXPECT_EQ(p, keep) << "the out value stays";
    }
    const qmf_AviDefaultParams* p = nullptr;
    EXPECT_EQ(qmf_AviApi_GetDefaultParams(nullptr, 1, &p), QMF_AVI_ERR_NULL_OBJECT);
    EXPECT_EQ(qmf_AviApi_GetDefaultParams(index_, 1, nullptr), QMF_AVI_ERR_BAD_ARGUMENT);
    ASSERT_EQ(qmf_AviApi_GetDefaultParams(index_, 1, &p), 0u);
    EXPECT_EQ(qmf_AviApi_InitIndex(index_, nullptr, open_new("t"), 0, 0, 0, 0, "", 0, p), QMF_AVI_ERR_BAD_ARGUMENT);
    EXPECT_EQ(qmf_AviApi_InitIndex(nullptr, open_new("a"), open_new("b"), 0, 0, 0, 0, "", 0, p),
              QMF_AVI_ERR_NULL_OBJECT);
    // A second creation on the created index is refused by the index.
    ASSERT_EQ(init(kMovieSet), 0u);
    // The test asks for a refusal of whatever code, so it compares against 0 only.
    EXPECT_NE(init(kMovieSet), 0u);
}

TEST_F(AviIndexParams, APlayListIsMadeReadyWithThoseBeforeItAndEmptied) {
    ASSERT_EQ(init(kMovieSet), 0u);
    qmf_AviEntryId pl = 0;
    // Play lists are numbered from 0 and the set made 8, numbers 0 to 7. Asking for number 9 also
    // makes number 8, so there are 10 afterwards and pl is the last of them.
    ASSERT_EQ(qmf_AviApi_PreparePlayList(index_, 9, kTime + 1, kZone, set(kMovieSet), 2, 0, &pl), 0u);
    // Goes from the root to the one base folder, then to its coded folders; the last of these,
    // code 144, holds the play lists.
    const std::vector<qmf_AviEntryId> lists = play_list_folders(play_list_folders(root())[0]);
    const std::vector<qmf_AviEntryId> playLists = play_list_folders(lists.back());
    ASSERT_EQ(playLists.size(), 10u);
    EXPECT_EQ(pl, playLists[9]);
    uint32_t n = 0, found = 9;
    ASSERT_EQ(qmf_AviApi_GetExtensionEntryCount(index_, pl, &n), 0u);
    EXPECT_EQ(n, 1u) << "a body is made";

    // A play list with items and a body with its header: both are emptied, the play
    // lists stay ten.
    qmf_AviEntryId top = folders(root())[0], clip = 0, body = 0;
    const qmf_AviEntryId mpls = folders(top).back();
    // A play-list item refers to a clip, so one is put into the folder of code 129 first.
    ASSERT_EQ(qmf_AviApi_AppendMovieContentEntrySimple(index_, mpls, kTime, kTime, kTime, 0, 0, kQmfAviNoUserCode, 1,
                                                       &clip),
              0u);
    // Index 2 is the number passed to the second PreparePlayList call, so that call meets an
    // existing play list and returns its id.
    const qmf_AviEntryId second = playLists[2];
    ASSERT_EQ(qmf_AviApi_AppendPlayListItemEntry(index_, second, kTime, clip), 0u);
    ASSERT_EQ(qmf_AviApi_CreateExtensionEntry(index_, second, kTime, kQmfAviNoUserCode, 8, &body), 0u);
    const uint8_t g[16] = {};
    // Without this header the body would be bare from the start, and the later check that none is
    // found would prove nothing.
    ASSERT_EQ(qmf_AviApi_CreateExtData205(index_, body, kTime, 0, 13, 0, 0, 0, 0, g), 0u);
    ASSERT_EQ(qmf_AviApi_PreparePlayList(index_, 2, kTime + 2, kZone, set(kMovieSet), 2, 0, &pl), 0u);
    EXPECT_EQ(pl, second);
    ASSERT_EQ(qmf_AviApi_GetPlayListItemEntryCount(index_, second, &n), 0u);
    EXPECT_EQ(n, 0u);
    qmf_AviExt205Header h{};
    // found still holds 9 here, so the 0 comes from the call. The id in body is used again after
    // the repair: the entry was emptied in place, not deleted and made anew.
    ASSERT_EQ(qmf_AviApi_GetExtData205Header(index_, body, &found, &h), 0u);
    EXPECT_EQ(found, 0u) << "the body is bare again";
    ASSERT_EQ(qmf_AviApi_GetExtensionEntryCount(index_, second, &n), 0u);
    EXPECT_EQ(n, 1u) << "the same body";
    EXPECT_EQ(play_list_folders(lists.back()).size(), 10u);
    EXPECT_EQ(qmf_AviApi_PreparePlayList(index_, 0, 0, 0, nullptr, 0, 0, &pl), QMF_AVI_ERR_BAD_ARGUMENT);
}

TEST_F(AviIndexParams, AStillIndexGetsItsPlayListFolderOnlyFromASetThatMakesPlayLists) {
    ASSERT_EQ(init(kStillSet), 0u);
    qmf_AviEntryId pl = 0;
    const qmf_AviEntryId base = play_list_folders(root())[0];
    // The still set describes no play lists, so the request is refused before anything is made,
    // and the base folder keeps its two children, codes 1 and 3.
    EXPECT_EQ(qmf_AviApi_PreparePlayList(index_, 0, kTime, kZone, set(kStillSet), 0, 0, &pl),
              QMF_AVI_ERR_NOT_USABLE);
    EXPECT_EQ(play_list_folders(base).size(), 2u) << "nothing made for a refused call";
    // The set passed to this call decides, not the one the index was made from. The missing folder
    // of code 144 is added with all 8 play lists of the movie set although number 0 was asked for.
    ASSERT_EQ(qmf_AviApi_PreparePlayList(index_, 0, kTime, kZone, set(kMovieSet), 0, 0, &pl), 0u);
    const std::vector<qmf_AviEntryId> lists = play_list_folders(base);
    EXPECT_EQ(codes(lists), (std::vector<uint8_t>{1, 3, 144}));
    EXPECT_EQ(play_list_folders(lists.back()).size(), 8u);
    EXPECT_EQ(play_list_folders(lists.back())[0], pl);

    // An index without the play-list folders has nowhere to put one.
    qmf_AviIndex* bare = nullptr;
    // CreatePropFile makes the index without the folder tree that InitIndex adds, so the play list
    // has no parent to go under.
    ASSERT_EQ(qmf_AviApi_NewAVIndex(&bare), 0u);
    const qmf_AviCreateParams params{8192, 2, 266, 1, 1000, 4000, 0};
    const qmf_AviSectionConfig section{16384, 8};
    const qmf_AviAreaConfig area{64 * 1024, 4, 4};
    ASSERT_EQ(qmf_AviApi_CreatePropFile(bare, open_new("bare"), reinterpret_cast<const uint8_t*>("AVIN0001.INP"),
                                        &params, kQmfAviNoUserCode, 256, 1600, &section, &area, 1, 0),
              0u);
    // The parameter set is fetched through index_ and used on another index, so a set is not tied
    // to the index it was asked from.
    EXPECT_EQ(qmf_AviApi_PreparePlayList(bare, 0, kTime, kZone, set(kMovieSet), 0, 0, &pl), QMF_AVI_ERR_MISSING);
    qmf_AviApi_DeleteAVIndex(bare);
}

TEST(AviDefaultRecord, ThePositionAndTheFourSixteenBitFieldsAreFilledInTheRestCleared) {
    const uint8_t number[5] = {1, 2, 3, 4, 5};
    qmf_AviExt202Record r{};
    // Filled with 0xEE first so that a field the call skips does not look cleared by chance.
    std::memset(&r, 0xEE, sizeof r);
    ASSERT_EQ(qmf_AviApi_FillDefaultRecord(number, &r), 0u);
    EXPECT_EQ(std::memcmp(r.s0, number, 5), 0);
    EXPECT_TRUE(r.s1 == 22016 && r.k0Value == 19968 && r.k1Value == 17664 && r.k4 == 12800);
    // Samples from the plain fields and the byte arrays, the last byte of k0Bytes among them. All
    // held 0xEE bytes before the call.
    EXPECT_TRUE(r.k5 == 0 && r.k9 == 0 && r.k2[0] == 0 && r.k0Bytes[11] == 0);
    EXPECT_EQ(qmf_AviApi_FillDefaultRecord(number, nullptr), QMF_AVI_ERR_BAD_ARGUMENT);
}

}  // namespace index_params_test
