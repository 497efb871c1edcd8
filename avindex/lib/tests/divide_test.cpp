// Content division at a time point: the copy right behind the content with the second part,
// the same content id, the chain of contents, and the current item lists of the first
// extension cut at the division point.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "avindex/lib/tests/avi_registrar_case.h"

namespace divide_test {

// Division passes kT1 as its time while all contents are created at kT0, so a modification time or
// stamp equal to kT1 proves that the division itself wrote it.
constexpr uint32_t kT0 = 1000, kT1 = 2000;

// SetUp builds root folder, movie folder and the contents a_, c_ and z_, chained in that order;
// most tests divide c_, so both neighbours can be checked. The tests count the contents of folder_
// exactly (3 before a division, 4 after), so another content added here would break those checks.
class AviDivide : public AviRegistrarCase {
protected:
    void SetUp() override {
        AviRegistrarCase::SetUp();
        ASSERT_EQ(qmf_AviApi_SetIndexString(index_, 3, "MP_ROOT"), 0u);  // the files' directory kind
        qmf_AviEntryId top = 0;
        ASSERT_EQ(qmf_AviApi_AppendFolderEntry(index_, 1, kT0, kQmfAviHoldsFolders, 1, kQmfAviNoUserCode, 4, &top), 0u);
        ASSERT_EQ(qmf_AviApi_AppendFolderEntry(index_, top, kT0, kQmfAviHoldsMovies, 2, kQmfAviNoUserCode, 4, &folder_),
                  0u);
        // The order of this loop is the order in the folder's list, which the tests rely on when
        // they look for the copy between c_ and z_. Each content has size 5000, length 9000 and
        // user code 60.
        for (qmf_AviEntryId* c : {&a_, &c_, &z_}) {
            qmf_AviMovieInfo info{11, 12, 3, "100PNV01/M2U00001.MP"};
            ASSERT_EQ(qmf_AviApi_AppendMovieContentEntry(index_, folder_, kT0, 3, kT0, kT0, 0, 5000, 9000, 0, &info,
                                                         60, 8, c),
                      0u);
        }
        // Puts c_ between a_ and z_ in the chain: a_ is its previous content and z_ its next.
        ASSERT_EQ(qmf_AviApi_LinkContent(index_, c_, a_, z_, 1), 0u);
    }
    // The content's first extension with items of block 201h at these positions and a
    // reference record of base 0, current or not.
    qmf_AviEntryId extension(qmf_AviEntryId content, const std::vector<uint32_t>& items,
                             const std::vector<uint32_t>& refs, bool current) {
        // Each call appends a new extension, while the readers below look at index 0, so call this
        // once for a content whose lists are to be checked.
        qmf_AviEntryId ext = 0;
        uint32_t modified = 0;
        EXPECT_EQ(qmf_AviApi_GetContentModificationTime(index_, content, &modified), 0u);
        EXPECT_EQ(qmf_AviApi_CreateExtensionEntry(index_, content, kT0, kQmfAviNoUserCode, 8, &ext), 0u);
        uint8_t bitmap[16] = {}, c16[16] = {};
        bitmap[15] = 0x01;  // field 0: the position
        // A block counts as current when its stamp equals the content's modification time. One
        // more than that makes it stale, and a division then leaves its items alone.
        const uint32_t stamp = current ? modified : modified + 1;
        EXPECT_EQ(qmf_AviApi_CreateExtData201(index_, ext, kQmfAviExtBlockVersion, stamp, bitmap, 77, c16), 0u);
        for (uint32_t p : items) {
            qmf_AviExt201Record r{};
            // Positions are 40-bit numbers handed over as a high and a low word. The tests stay
            // below 2^32, so the high word is 0.
            qmf_avi_Write40(0, p, r.k0);
            EXPECT_EQ(qmf_AviApi_AppendExtData201Records(index_, ext, 1, &r), 0u);
        }
        // The reference block carries its own 40-bit base, here 0. A division moves the base of
        // the copy's block and not the positions in its records.
        const uint8_t base[5] = {};
        // The 55 is stored as valueB and is read back from the copy after a division, to show that
        // the header is carried over.
        EXPECT_EQ(qmf_AviApi_CreateExtData203(index_, ext, kQmfAviRefRecordKind, stamp, 55, base), 0u);
        for (uint32_t p : refs) {
            qmf_AviExt203Record r{};
            qmf_avi_Write40(0, p, r.r1);
            r.r2 = p / 1000;
            EXPECT_EQ(qmf_AviApi_AppendExtData203Records(index_, ext, 1, &r), 0u);
        }
        return ext;
    }
    // Reads the positions of block 201h from the content's first extension, in stored order. The
    // content must have an extension with that block, even if the block is empty. The checks are
    // EXPECT because the ASSERT macros of gtest return without a value and so compile only in void
    // functions.
    std::vector<uint32_t> items(qmf_AviEntryId content) {
        qmf_AviEntryId ext = 0;
        EXPECT_EQ(qmf_AviApi_GetExtensionEntryList(index_, content, 0, 1, &ext), 0u);
        qmf_AviExt201Header h{};
        uint32_t found = 0;
        EXPECT_EQ(qmf_AviApi_GetExtData201Header(index_, ext, &found, &h), 0u);
        std::vector<uint32_t> out;
        for (uint32_t i = 0; i < h.recordCount; ++i) {
            qmf_AviExt201Record r{};
            EXPECT_EQ(qmf_AviApi_GetExtData201Records(index_, ext, i, 1, &r), 0u);
            uint32_t high = 0, low = 0;
            qmf_avi_Read40(r.k0, &high, &low);
            out.push_back(low);
        }
        return out;
    }
    // Returns the header of block 203h and replaces the contents of positions, so a test can pass
    // the same vector for one content after another.
    qmf_AviExt203Header ref_header(qmf_AviEntryId content, std::vector<uint32_t>* positions) {
        qmf_AviEntryId ext = 0;
        EXPECT_EQ(qmf_AviApi_GetExtensionEntryList(index_, content, 0, 1, &ext), 0u);
        qmf_AviExt203Header h{};
        uint32_t found = 0;
        EXPECT_EQ(qmf_AviApi_GetExtData203Header(index_, ext, &found, &h), 0u);
        positions->clear();
        for (uint32_t i = 0; i < h.recordCount; ++i) {
            qmf_AviExt203Record r{};
            EXPECT_EQ(qmf_AviApi_GetExtData203Records(index_, ext, i, 1, &r), 0u);
            uint32_t high = 0, low = 0;
            qmf_avi_Read40(r.r1, &high, &low);
            positions->push_back(low);
        }
        return h;
    }
    // Describes one side of a division. The two file times are derived as created + 1 and created
    // + 2, so the three times differ and a mix-up between them shows in the checks.
    static qmf_AviDividedHalf half(uint32_t created, uint32_t length, uint32_t size, const char* path) {
        qmf_AviDividedHalf h{};
        h.creationTime = created;
        h.length = length;
        h.fileSizeLow = size;
        h.fileCreationTime = created + 1;
        h.fileModificationTime = created + 2;
        h.directoryKind = 3;
        // strncpy fills the rest of the array with zeros, but adds no terminator when the text
        // takes up the whole array, so the path must be compared by length.
        std::strncpy(h.path, path, sizeof h.path);
        return h;
    }
    qmf_AviEntryId folder_ = 0, a_ = 0, c_ = 0, z_ = 0;
};

// Split at 150000 with items on both sides, one exactly on the split (150000) and one reference a
// tick before it (149999), so the test pins that the split point itself belongs to the copy.
TEST_F(AviDivide, TheCopyTakesTheSecondHalfTheIdAndTheItemsFromTheSplitOn) {
    extension(c_, {0, 90000, 150000, 270000}, {10000, 149999, 200000}, true);
    // Both numbers are read before the division: the copy must share the content's serial, and the
    // counter for the next serial must not move.
    uint32_t serialHigh = 0, serialLow = 0, nextHigh = 0, nextLow = 0;
    ASSERT_EQ(qmf_AviApi_GetContentSerial(index_, c_, &serialHigh, &serialLow), 0u);
    ASSERT_EQ(qmf_AviApi_GetNextContentSerial(index_, &nextHigh, &nextLow), 0u);
    const qmf_AviDividedHalf first = half(kT0, 1500, 3000, "MP_ROOT/100PNV01/M2U1");
    const qmf_AviDividedHalf second = half(kT0 + 2, 1500, 2000, "MP_ROOT/100PNV01/M2U2");
    qmf_AviEntryId d = 0;
    // Mode 1, time kT1, split 150000 as high and low word, and 0 for the chaining flag, which cuts
    // the chain between the content and its copy.
    ASSERT_EQ(qmf_AviApi_DivideContent(index_, c_, 1, kT1, 0, 150000, 0, &first, &second, &d), 0u);
    ASSERT_NE(d, 0u);

    std::vector<qmf_AviEntryId> list(4);
    uint32_t n = 0;
    ASSERT_EQ(qmf_AviApi_GetMovieContentCount(index_, folder_, &n), 0u);
    ASSERT_EQ(n, 4u);
    ASSERT_EQ(qmf_AviApi_GetMovieContentList(index_, folder_, 0, 4, list.data()), 0u);
    EXPECT_EQ(list, (std::vector<qmf_AviEntryId>{a_, c_, d, z_}));
    uint32_t h = 0, l = 0;
    ASSERT_EQ(qmf_AviApi_GetContentSerial(index_, d, &h, &l), 0u);
    EXPECT_TRUE(h == serialHigh && l == serialLow) << "the same content id";
    ASSERT_EQ(qmf_AviApi_GetNextContentSerial(index_, &h, &l), 0u);
    EXPECT_TRUE(h == nextHigh && l == nextLow) << "the next id unchanged";

    // Pairs each entry with the half it must now show. The half is held by reference, which is
    // fine as first and second live until the end of the test.
    struct Want {
        qmf_AviEntryId entry;
        const qmf_AviDividedHalf& half;
    } wants[] = {{c_, first}, {d, second}};
    for (const Want& w : wants) {
        // sizeHigh starts at 9 so that the expected 0 can come only from the call.
        uint32_t created = 0, modified = 0, length = 0, sizeHigh = 9, sizeLow = 0, w46 = 0, w50 = 0;
        uint16_t zone = 0;
        uint8_t kind = 0, path[21] = {};
        ASSERT_EQ(qmf_AviApi_GetContentCreationTime(index_, w.entry, &created), 0u);
        ASSERT_EQ(qmf_AviApi_GetContentModificationTime(index_, w.entry, &modified), 0u);
        // The comparison below shows what these getters yield here: GetContentWord32 the length,
        // GetContentDuration the file size in two words, GetContentWord46 the file's creation time
        // and GetContentWord50 its modification time.
        ASSERT_EQ(qmf_AviApi_GetContentWord32(index_, w.entry, &length), 0u);
        ASSERT_EQ(qmf_AviApi_GetContentDuration(index_, w.entry, &sizeHigh, &sizeLow), 0u);
        ASSERT_EQ(qmf_AviApi_GetContentWord46(index_, w.entry, &w46), 0u);
        ASSERT_EQ(qmf_AviApi_GetContentWord50(index_, w.entry, &w50), 0u);
        ASSERT_EQ(qmf_AviApi_GetContentStringData(index_, w.entry, &kind, path), 0u);
        ASSERT_EQ(qmf_AviApi_GetEntryUserCode(index_, w.entry, &zone), 0u);
        // The zone of 60 is not part of the half. It was set when the content was appended, and
        // the copy must inherit it.
        EXPECT_TRUE(created == w.half.creationTime && modified == kT1 && length == w.half.length && sizeHigh == 0 &&
                    sizeLow == w.half.fileSizeLow && w46 == w.half.fileCreationTime &&
                    w50 == w.half.fileModificationTime && kind == 3 && zone == 60)
            << w.entry;
        // The test paths are exactly 21 characters long and fill the buffer without a terminator,
        // so they are compared as bytes and not as strings.
        EXPECT_EQ(std::memcmp(path, w.half.path, 21), 0);
    }
    // The chain: a, c | d, z.
    qmf_AviEntryId previous = 0, next = 0;
    ASSERT_EQ(qmf_AviApi_GetContentLinks(index_, c_, &previous, &next), 0u);
    EXPECT_TRUE(previous == a_ && next == 0);
    ASSERT_EQ(qmf_AviApi_GetContentLinks(index_, d, &previous, &next), 0u);
    EXPECT_TRUE(previous == 0 && next == z_);
    // The neighbour must be relinked too: z_ pointed back to c_ and now has to point to the copy.
    ASSERT_EQ(qmf_AviApi_GetContentLinks(index_, z_, &previous, &next), 0u);
    EXPECT_EQ(previous, d);

    EXPECT_EQ(items(c_), (std::vector<uint32_t>{0, 90000}));
    // Items of block 201h are relative to their content: 150000 - 150000 = 0 and 270000 - 150000 =
    // 120000.
    EXPECT_EQ(items(d), (std::vector<uint32_t>{0, 120000})) << "less the split";
    std::vector<uint32_t> refs;
    qmf_AviExt203Header rc = ref_header(c_, &refs);
    EXPECT_EQ(refs, (std::vector<uint32_t>{10000, 149999}));
    EXPECT_EQ(rc.stamp, kT1) << "still current";
    qmf_AviExt203Header rd = ref_header(d, &refs);
    EXPECT_EQ(refs, (std::vector<uint32_t>{200000})) << "moved unchanged";
    uint32_t high = 0, low = 0;
    // The references keep their positions, so the base takes up the shift instead: 0 + 150000. A
    // reader gets the place within the copy as position less base, 200000 - 150000 = 50000.
    qmf_avi_Read40(rd.valueC, &high, &low);
    EXPECT_TRUE(low == 150000 && rd.valueB == 55 && rd.stamp == kT1 && rd.version == kQmfAviRefRecordKind);
    uint32_t flag = 0;
    // Asks the library itself whether the copy's reference block is current, in addition to
    // comparing the stamp with kT1.
    ASSERT_EQ(qmf_AviApi_IsContentRefCurrent(index_, d, &flag), 0u);
    EXPECT_EQ(flag, 1u);
}

// Sets the chaining flag to 1, so content and copy are linked to each other instead of being cut
// apart, and uses stale blocks to show that a division does not touch them.
TEST_F(AviDivide, AChainedDivisionMakesTheCopyTheNextAndStaleListsStay) {
    // The stale stamp decides the outcome here: the split is at 0, so with current blocks both
    // items would go to the copy.
    extension(c_, {0, 90000}, {10000}, false);
    const qmf_AviDividedHalf first = half(kT0, 1, 1, ""), second = half(kT0, 1, 1, "");
    qmf_AviEntryId d = 0;
    ASSERT_EQ(qmf_AviApi_DivideContent(index_, c_, 1, kT1, 0, 0, 1, &first, &second, &d), 0u);
    qmf_AviEntryId previous = 0, next = 0;
    ASSERT_EQ(qmf_AviApi_GetContentLinks(index_, c_, &previous, &next), 0u);
    EXPECT_TRUE(previous == a_ && next == d);
    ASSERT_EQ(qmf_AviApi_GetContentLinks(index_, d, &previous, &next), 0u);
    EXPECT_TRUE(previous == c_ && next == z_);
    EXPECT_EQ(items(c_), (std::vector<uint32_t>{0, 90000})) << "a block that was not current is left";
    // The count starts at 9 so that the expected 0 must have been written by the call.
    uint32_t n = 9;
    ASSERT_EQ(qmf_AviApi_GetExtensionEntryCount(index_, d, &n), 0u);
    EXPECT_EQ(n, 0u) << "the copy gets no extension";

    // A half with a third block: the copy gets its extension with the block, the content
    // keeps its own extension without one.
    qmf_AviDividedHalf withThird = second;
    // thirdBlock switches the block on. Its parts come back below under other names: value as
    // valueB, first.f3 as x.f3 and secondDigits[7] as w[7], while the stamp is taken from the time
    // of the division.
    withThird.thirdBlock = 1;
    withThird.third.value = 7;
    withThird.third.first.f3 = 5;
    withThird.third.secondDigits[7] = 3;
    withThird.third.tail = 99;
    qmf_AviEntryId e = 0;
    // Divides the first copy again. It has no extension, so the one found on e is there for the
    // third block alone.
    ASSERT_EQ(qmf_AviApi_DivideContent(index_, d, 1, kT1 + 5, 0, 0, 0, &first, &withThird, &e), 0u);
    qmf_AviEntryId ext = 0;
    qmf_AviExt204 block{};
    uint32_t found = 0;
    ASSERT_EQ(qmf_AviApi_GetExtensionEntryList(index_, e, 0, 1, &ext), 0u);
    ASSERT_EQ(qmf_AviApi_GetExtData204(index_, ext, &found, &block), 0u);
    EXPECT_TRUE(found == 1 && block.valueB == 7 && block.stamp == kT1 + 5 && block.x.f3 == 5 && block.w[7] == 3);
    ASSERT_EQ(qmf_AviApi_GetExtensionEntryCount(index_, d, &n), 0u);
    EXPECT_EQ(n, 0u) << "no third block for the first half";
}

// The two extremes on one set of items. The split at 50 lies before both, and the second split at
// 1000 lies behind both.
TEST_F(AviDivide, ADivisionBeforeTheFirstItemMovesThemAllAndOneAfterTheLastNone) {
    extension(c_, {100, 200}, {}, true);
    const qmf_AviDividedHalf part = half(kT0, 1, 1, "");
    qmf_AviEntryId d = 0;
    ASSERT_EQ(qmf_AviApi_DivideContent(index_, c_, 1, kT1, 0, 50, 0, &part, &part, &d), 0u);
    // items() also checks that the header can be read, so the content keeps its block 201h with no
    // records in it rather than losing it.
    EXPECT_TRUE(items(c_).empty());
    // 100 - 50 = 50 and 200 - 50 = 150.
    EXPECT_EQ(items(d), (std::vector<uint32_t>{50, 150}));
    qmf_AviEntryId e = 0;
    ASSERT_EQ(qmf_AviApi_DivideContent(index_, d, 1, kT1 + 1, 0, 1000, 0, &part, &part, &e), 0u);
    EXPECT_EQ(items(d), (std::vector<uint32_t>{50, 150}));
    uint32_t n = 9;
    ASSERT_EQ(qmf_AviApi_GetExtensionEntryCount(index_, e, &n), 0u);
    EXPECT_EQ(n, 0u);
    qmf_AviEntryId ext = 0;
    qmf_AviExt201Header h{};
    uint32_t found = 0;
    ASSERT_EQ(qmf_AviApi_GetExtensionEntryList(index_, d, 0, 1, &ext), 0u);
    ASSERT_EQ(qmf_AviApi_GetExtData201Header(index_, ext, &found, &h), 0u);
    // The division changes the modification time, so even a block that loses no item needs the new
    // stamp. With the old kT1 it would count as stale, and the next division would skip it.
    EXPECT_EQ(h.stamp, kT1 + 1) << "stamped current";
}

TEST_F(AviDivide, OnlyASingleFileContentInModeOneIsDivided) {
    const qmf_AviDividedHalf part = half(kT0, 1, 1, "");
    // d starts at 5 to show that a refused call sets the output to 0.
    qmf_AviEntryId d = 5, sub = 0;
    EXPECT_EQ(qmf_AviApi_DivideContent(index_, c_, 0, kT1, 0, 0, 0, &part, &part, &d), QMF_AVI_ERR_NOT_USABLE);
    EXPECT_EQ(d, 0u);
    EXPECT_EQ(qmf_AviApi_DivideContent(index_, folder_, 1, kT1, 0, 0, 0, &part, &part, &d), QMF_AVI_ERR_ENTRY_TYPE);
    // Makes z_ a content with a file of its own, which gives two refused cases: the content that
    // has files, and the file that belongs to it.
    ASSERT_EQ(qmf_AviApi_AppendMovieContentEntrySimple(index_, z_, kT0, kT0, kT0, 0, 0, kQmfAviNoUserCode, 1, &sub), 0u);
    ASSERT_EQ(qmf_AviApi_AppendSubContentEntry(index_, z_, sub), 0u);
    EXPECT_EQ(qmf_AviApi_DivideContent(index_, z_, 1, kT1, 0, 0, 0, &part, &part, &d), QMF_AVI_ERR_NOT_USABLE)
        << "a content with files";
    EXPECT_EQ(qmf_AviApi_DivideContent(index_, sub, 1, kT1, 0, 0, 0, &part, &part, &d), QMF_AVI_ERR_NOT_USABLE)
        << "a file of another content";
    EXPECT_EQ(qmf_AviApi_DivideContent(index_, c_, 1, kT1, 0, 0, 0, nullptr, &part, &d), QMF_AVI_ERR_BAD_ARGUMENT);
    EXPECT_EQ(qmf_AviApi_DivideContent(nullptr, c_, 1, kT1, 0, 0, 0, &part, &part, &d), QMF_AVI_ERR_NULL_OBJECT);
    uint32_t n = 0;
    // Still the three contents from SetUp. The file appended above sits under z_ and does not
    // count in the folder.
    ASSERT_EQ(qmf_AviApi_GetMovieContentCount(index_, folder_, &n), 0u);
    EXPECT_EQ(n, 3u) << "nothing made";
}

TEST_F(AviDivide, AClipIsDividedInItsOwnModeAndItsCopyFollowsItWhereverItIsReferred) {
    qmf_AviEntryId top = 0, clips = 0, clip = 0, other = 0;
    // SetUp keeps the top folder in a local variable, so it is fetched again as the first child of
    // entry 1.
    ASSERT_EQ(qmf_AviApi_GetChildFolderList(index_, 1, 0, 1, &top), 0u);
    ASSERT_EQ(qmf_AviApi_AppendFolderEntry(index_, top, kT0, kQmfAviHoldsStills, 3, kQmfAviNoUserCode, 4, &clips), 0u);
    for (qmf_AviEntryId* c : {&clip, &other})
        ASSERT_EQ(qmf_AviApi_AppendStillContentEntry(index_, clips, kT0, 3, kT0, kT0, 4000, 0, kQmfAviNoUserCode, 8, c),
                  0u);
    // a_ refers to both clips, so the test can see that the copy is inserted right behind its clip
    // and not added at the end.
    ASSERT_EQ(qmf_AviApi_AppendReferenceEntry(index_, a_, clip), 0u);
    ASSERT_EQ(qmf_AviApi_AppendReferenceEntry(index_, a_, other), 0u);
    extension(clip, {0, 9000, 18000}, {}, true);
    const qmf_AviDividedHalf first = half(kT0 + 5, 1000, 0, ""), second = half(kT0 + 6, 3000, 0, "");
    qmf_AviEntryId copy = 0;
    // The two refused calls run first: mode 1 is not accepted for a clip, and a movie content has
    // the wrong entry type. The results after the good call also show that these left the clip
    // undivided.
    EXPECT_EQ(qmf_AviApi_DivideKind18Entry(index_, clip, 1, kT1, 0, 9000, &first, &second, &copy),
              QMF_AVI_ERR_NOT_USABLE);
    EXPECT_EQ(qmf_AviApi_DivideKind18Entry(index_, c_, 3, kT1, 0, 9000, &first, &second, &copy),
              QMF_AVI_ERR_ENTRY_TYPE);
    ASSERT_EQ(qmf_AviApi_DivideKind18Entry(index_, clip, 3, kT1, 0, 9000, &first, &second, &copy), 0u);
    std::vector<qmf_AviEntryId> list(3);
    ASSERT_EQ(qmf_AviApi_GetStillContentList(index_, clips, 0, 3, list.data()), 0u);
    EXPECT_EQ(list, (std::vector<qmf_AviEntryId>{clip, copy, other}));
    std::vector<qmf_AviEntryId> refs(3);
    uint32_t n = 0;
    ASSERT_EQ(qmf_AviApi_GetReferenceDstEntryCount(index_, a_, &n), 0u);
    ASSERT_EQ(n, 3u);
    ASSERT_EQ(qmf_AviApi_GetReferenceDstEntryList(index_, a_, 0, 3, refs.data()), 0u);
    EXPECT_EQ(refs, (std::vector<qmf_AviEntryId>{clip, copy, other}));
    uint32_t length = 0, created = 0;
    ASSERT_EQ(qmf_AviApi_GetContentWord32(index_, copy, &length), 0u);
    ASSERT_EQ(qmf_AviApi_GetContentCreationTime(index_, copy, &created), 0u);
    EXPECT_TRUE(length == 3000 && created == kT0 + 6);
    // The item at 9000 lies on the split and moves to 0 in the copy, while 18000 becomes 9000.
    EXPECT_EQ(items(clip), (std::vector<uint32_t>{0}));
    EXPECT_EQ(items(copy), (std::vector<uint32_t>{0, 9000}));
}

TEST_F(AviDivide, TheCopyFollowsTheContentInPlainListsAndTheContentLeavesThePlayLists) {
    // The root's play-list folder holds a plain folder and the play lists' folder of code 144.
    qmf_AviEntryId base = 0, plain = 0, lists = 0, pl = 0;
    ASSERT_EQ(qmf_AviApi_AppendPlayListFolderEntry(index_, 1, kT0, kQmfAviHoldsPlayListFolders, kQmfAviNoUserCode, 4,
                                                   &base),
              0u);
    ASSERT_EQ(qmf_AviApi_AppendPlayListFolderEntry(index_, base, kT0, kQmfAviHoldsPlayListItems, kQmfAviNoUserCode, 4,
                                                   &plain),
              0u);
    ASSERT_EQ(qmf_AviApi_AppendPlayListFolderEntry(index_, base, kT0, kQmfAviHoldsPlayListFolders, kQmfAviNoUserCode,
                                                   4, &lists),
              0u);
    // The code 144 on the parent folder is what sets pl apart from plain. Both lists get the same
    // items, so the different results come from where the list is placed.
    ASSERT_EQ(qmf_AviApi_SetFolderCode(index_, lists, 144), 0u);
    ASSERT_EQ(qmf_AviApi_AppendPlayListFolderEntry(index_, lists, kT0, kQmfAviHoldsPlayListItems, kQmfAviNoUserCode, 4,
                                                   &pl),
              0u);
    for (qmf_AviEntryId f : {plain, pl}) {
        ASSERT_EQ(qmf_AviApi_AppendPlayListItemEntry(index_, f, kT0, c_), 0u);
        ASSERT_EQ(qmf_AviApi_AppendPlayListItemEntry(index_, f, kT0, z_), 0u);
    }
    const qmf_AviDividedHalf part = half(kT0, 1, 1, "");
    qmf_AviEntryId d = 0;
    ASSERT_EQ(qmf_AviApi_DivideContent(index_, c_, 1, kT1, 0, 0, 0, &part, &part, &d), 0u);
    // Returns the list of a folder, empty if it has none. The list call is skipped for a count of
    // 0, as there is nothing to fetch into an empty vector.
    auto listed = [&](qmf_AviEntryId f) {
        uint32_t n = 0;
        EXPECT_EQ(qmf_AviApi_GetPlayListItemEntryCount(index_, f, &n), 0u);
        std::vector<qmf_AviEntryId> ids(n);
        if (n != 0) { EXPECT_EQ(qmf_AviApi_GetPlayListItemEntryList(index_, f, 0, n, ids.data()), 0u); }
        return ids;
    };
    EXPECT_EQ(listed(plain), (std::vector<qmf_AviEntryId>{c_, d, z_}));
    // c_ is taken out and the copy is not put in, which leaves z_ alone.
    EXPECT_EQ(listed(pl), (std::vector<qmf_AviEntryId>{z_})) << "the play lists are rebuilt by their editor";
}

// Block 202h on the content's first extension: base 1000, items {position, kind}, the head
// record at headAt.
void add_block2(qmf_AviIndex* index, qmf_AviEntryId content, const std::vector<std::pair<uint32_t, uint16_t>>& items,
                uint32_t headAt) {
    // The content must already have an extension, so extension() comes first. A failed ASSERT
    // leaves this helper but not the test that called it.
    qmf_AviEntryId ext = 0;
    uint32_t modified = 0;
    ASSERT_EQ(qmf_AviApi_GetExtensionEntryList(index, content, 0, 1, &ext), 0u);
    // The modification time serves as the stamp, which makes the block current; otherwise a
    // division would leave it as it is.
    ASSERT_EQ(qmf_AviApi_GetContentModificationTime(index, content, &modified), 0u);
    uint8_t base[5] = {}, bitmap[8] = {}, d16[16] = {};
    qmf_avi_Write40(0, 1000, base);
    qmf_AviExt202Record head{};
    // The head is a separate record in the header and not an index into the items. Its kind stays
    // 0 here, so a kind found after a division was set by the division.
    qmf_avi_Write40(0, headAt, head.s0);
    ASSERT_EQ(qmf_AviApi_CreateExtData202(index, ext, modified, 9, base, bitmap, d16, 1, 2, 3, 4, &head), 0u);
    for (const auto& [p, kind] : items) {
        qmf_AviExt202Record r{};
        qmf_avi_Write40(0, p, r.s0);
        r.s1 = kind;
        ASSERT_EQ(qmf_AviApi_AppendExtData202Records(index, ext, 1, &r), 0u);
    }
}

// The parts of block 202h that the tests compare, with positions cut to their low 32 bits. head
// and headKind are the position and kind of the header's current item.
struct AviBlock2 {
    uint32_t base, head, stamp;
    uint16_t headKind;
    std::vector<uint32_t> items;
};
AviBlock2 read_block2(qmf_AviIndex* index, qmf_AviEntryId content) {
    qmf_AviEntryId ext = 0;
    EXPECT_EQ(qmf_AviApi_GetExtensionEntryList(index, content, 0, 1, &ext), 0u);
    qmf_AviExt202Header h{};
    uint32_t found = 0, high = 0;
    EXPECT_EQ(qmf_AviApi_GetExtData202Header(index, ext, &found, &h), 0u);
    EXPECT_EQ(found, 1u);
    AviBlock2 b{};
    // The high words go to one variable that is never looked at, as the positions in these tests
    // fit in the low word.
    qmf_avi_Read40(h.valueC, &high, &b.base);
    qmf_avi_Read40(h.head.s0, &high, &b.head);
    b.headKind = h.head.s1;
    b.stamp = h.stamp;
    for (uint32_t i = 0; i < h.recordCount; ++i) {
        qmf_AviExt202Record r{};
        EXPECT_EQ(qmf_AviApi_GetExtData202Records(index, ext, i, 1, &r), 0u);
        uint32_t p = 0;
        qmf_avi_Read40(r.s0, &high, &p);
        b.items.push_back(p);
    }
    return b;
}

// The limit for this block is base plus split, 1000 + 150000 = 151000. Items from there on move
// with their positions unchanged, unlike those of block 201h, and the copy's base becomes 151000.
TEST_F(AviDivide, TheSecondBlocksItemsFromBasePlusTheSplitMoveWithTheirCurrentItem) {
    extension(c_, {}, {}, true);
    constexpr uint16_t kCurrent = 24646;
    // The old head at 160000 is not of the current kind and ends up in the copy, so both blocks
    // need a new one: 50000 for the kept block and 151000 for the moved block.
    add_block2(index_, c_, {{1000, 1}, {50000, kCurrent}, {151000, kCurrent}, {160000, 1}, {200000, kCurrent}}, 160000);
    const qmf_AviDividedHalf part = half(kT0, 1, 1, "");
    qmf_AviEntryId d = 0;
    ASSERT_EQ(qmf_AviApi_DivideContent(index_, c_, 1, kT1, 0, 150000, 0, &part, &part, &d), 0u);
    const AviBlock2 kept = read_block2(index_, c_), moved = read_block2(index_, d);
    EXPECT_EQ(kept.items, (std::vector<uint32_t>{1000, 50000}));
    EXPECT_TRUE(kept.base == 1000 && kept.head == 50000 && kept.headKind == kCurrent && kept.stamp == kT1)
        << "the first item of the current kind before the point";
    EXPECT_EQ(moved.items, (std::vector<uint32_t>{151000, 160000, 200000})) << "unchanged";
    EXPECT_TRUE(moved.base == 151000 && moved.head == 151000 && moved.stamp == kT1);

    // Divided before its first item, the copy's copy takes them all and the copy gets the
    // default current item.
    qmf_AviEntryId e = 0;
    // With a split of 0 the limit is the copy's own base, 151000, and its first item lies exactly
    // there, so all three move on. The emptied block has no item to choose from and gets its base
    // as head, with kind 22016.
    ASSERT_EQ(qmf_AviApi_DivideContent(index_, d, 1, kT1 + 1, 0, 0, 0, &part, &part, &e), 0u);
    const AviBlock2 emptied = read_block2(index_, d), all = read_block2(index_, e);
    EXPECT_TRUE(emptied.items.empty());
    EXPECT_TRUE(emptied.head == 151000 && emptied.headKind == 22016 && emptied.stamp == kT1 + 1) << emptied.headKind;
    EXPECT_EQ(all.items, (std::vector<uint32_t>{151000, 160000, 200000}));
    EXPECT_EQ(all.base, 151000u);
}

// Each case leaves the items below 151000 in the kept block and moves the one at 160000, so the
// head must be chosen anew from what stays.
TEST_F(AviDivide, TheKeptCurrentItemIsTheFirstOfItsKindEvenWhenThatIsTheFirstItem) {
    constexpr uint16_t kCurrent = 24646;
    const struct {
        std::vector<std::pair<uint32_t, uint16_t>> items;
        uint32_t head;  // the kept block's current item afterwards
    } cases[] = {
        {{{2000, kCurrent}, {50000, kCurrent}, {90000, 1}, {160000, kCurrent}}, 2000},
        {{{2000, 1}, {50000, kCurrent}, {90000, kCurrent}, {160000, kCurrent}}, 50000},
        {{{2000, 1}, {50000, 1}, {160000, kCurrent}}, 2000},  // none of the kind: item 0
    };
    const qmf_AviDividedHalf part = half(kT0, 1, 1, "");
    for (const auto& c : cases) {
        // Every case divides a content of its own, so the result of one case cannot reach the
        // next.
        qmf_AviEntryId content = 0, copy = 0;
        qmf_AviMovieInfo info{11, 12, 3, "100PNV01/M2U00002.MP"};
        ASSERT_EQ(qmf_AviApi_AppendMovieContentEntry(index_, folder_, kT0, 3, kT0, kT0, 0, 5000, 9000, 0, &info, 60, 8,
                                                     &content),
                  0u);
        extension(content, {}, {}, true);
        add_block2(index_, content, c.items, 160000);
        ASSERT_EQ(qmf_AviApi_DivideContent(index_, content, 1, kT1, 0, 150000, 0, &part, &part, &copy), 0u);
        const AviBlock2 kept = read_block2(index_, content);
        EXPECT_EQ(kept.head, c.head) << c.items.size() << " items";
        EXPECT_EQ(read_block2(index_, copy).items, (std::vector<uint32_t>{160000}));
    }
}

// A content of three files of 1000, 2000 and 3000 ms (sizes 10, 20, 30) with a current
// reference record at 0, 1 s, 200000 and 400000 ticks.
class AviDivideFiles : public AviDivide {
protected:
    void SetUp() override {
        // The base fixture has to run first, as it creates the index entries and folder_ that the
        // content is appended to.
        AviDivide::SetUp();
        qmf_AviMovieInfo info{11, 12, 3, "100PNV01/M2U00001.MP"};
        // Size 60 and length 6000 are the sums over the three files below, so the content starts
        // out consistent with them.
        ASSERT_EQ(qmf_AviApi_AppendMovieContentEntry(index_, folder_, kT0, 3, kT0, kT0, 0, 60, 6000, 0, &info, 60, 8,
                                                     &m_),
                  0u);
        // The files are created 10 apart, so the copy's creation time tells which file it was
        // taken from. Each one is appended under m_ and then also registered as its sub-content.
        for (uint32_t i = 0; i < 3; ++i) {
            ASSERT_EQ(qmf_AviApi_AppendMovieContentEntry(index_, m_, kT0, 3, kT0 + 10 * i, kT0, 0, 10 * (i + 1),
                                                         1000 * (i + 1), 0, &info, 60, 8, &f_[i]),
                      0u);
            ASSERT_EQ(qmf_AviApi_AppendSubContentEntry(index_, m_, f_[i]), 0u);
        }
        // At 90 ticks per millisecond the files start at 0, 90000 and 270000. The first record
        // thus lies in file 0, those at 90000 and 200000 in file 1, and 400000 in file 2.
        extension(m_, {}, {0, 90000, 200000, 400000}, true);
    }
    std::vector<qmf_AviEntryId> files(qmf_AviEntryId content) {
        uint32_t n = 0;
        EXPECT_EQ(qmf_AviApi_GetSubContentEntryCount(index_, content, &n), 0u);
        std::vector<qmf_AviEntryId> ids(n);
        if (n != 0) { EXPECT_EQ(qmf_AviApi_GetSubContentEntryList(index_, content, 0, n, ids.data()), 0u); }
        return ids;
    }
    // Compares length and file size in one check. The high word of the size starts at 9 and must
    // come back as 0.
    void expect_length_size(qmf_AviEntryId content, uint32_t length, uint32_t size) {
        uint32_t l = 0, h = 9, s = 0;
        EXPECT_EQ(qmf_AviApi_GetContentWord32(index_, content, &l), 0u);
        EXPECT_EQ(qmf_AviApi_GetContentDuration(index_, content, &h, &s), 0u);
        EXPECT_TRUE(l == length && h == 0 && s == size) << content << ": " << l << " " << s;
    }
    qmf_AviEntryId m_ = 0;
    qmf_AviEntryId f_[3] = {};
};

TEST_F(AviDivideFiles, AtAFileBoundaryTheCopyTakesTheFilesFromThereOnWithTheirTicks) {
    qmf_AviEntryId copy = 7;
    // With three files the valid boundaries are 1 and 2. At 0 or 3 one side would be left without
    // a file. copy starts at 7 to show that a refused call clears it.
    for (uint32_t n : {0u, 3u}) {
        EXPECT_EQ(qmf_AviApi_DivideContentAtFile(index_, m_, n, 1, kT1, &copy), QMF_AVI_ERR_RANGE) << n;
        EXPECT_EQ(copy, 0u);
    }
    EXPECT_EQ(qmf_AviApi_DivideContentAtFile(index_, m_, 1, 0, kT1, &copy), QMF_AVI_ERR_NOT_USABLE);
    EXPECT_EQ(qmf_AviApi_DivideContentAtFile(index_, folder_, 1, 1, kT1, &copy), QMF_AVI_ERR_ENTRY_TYPE);
    EXPECT_EQ(files(m_).size(), 3u) << "nothing changed";

    ASSERT_EQ(qmf_AviApi_DivideContentAtFile(index_, m_, 1, 1, kT1, &copy), 0u);
    EXPECT_EQ(files(m_), (std::vector<qmf_AviEntryId>{f_[0]}));
    EXPECT_EQ(files(copy), (std::vector<qmf_AviEntryId>{f_[1], f_[2]}));
    qmf_AviEntryId parent = 0;
    // A moved file is tied to its content in two ways, as a child entry and as a sub-content, and
    // both must now name the copy.
    ASSERT_EQ(qmf_AviApi_GetParentEntry(index_, f_[2], &parent), 0u);
    EXPECT_EQ(parent, copy);
    ASSERT_EQ(qmf_AviApi_GetSubContentParent(index_, f_[1], &parent), 0u);
    EXPECT_EQ(parent, copy);
    expect_length_size(m_, 1000, 10);
    // The sums of the files that moved: 2000 + 3000 = 5000 ms and 20 + 30 = 50.
    expect_length_size(copy, 5000, 50);
    uint32_t created = 0, modified = 0;
    ASSERT_EQ(qmf_AviApi_GetContentCreationTime(index_, copy, &created), 0u);
    ASSERT_EQ(qmf_AviApi_GetContentModificationTime(index_, copy, &modified), 0u);
    EXPECT_TRUE(created == kT0 + 10 && modified == kT1) << "the first file's creation time";
    // The content keeps the 90000 ticks of its one file.
    std::vector<uint32_t> refs;
    ref_header(m_, &refs);
    // The reference at 90000 lies exactly on the boundary and goes with the second file.
    EXPECT_EQ(refs, (std::vector<uint32_t>{0}));
    const qmf_AviExt203Header h = ref_header(copy, &refs);
    EXPECT_EQ(refs, (std::vector<uint32_t>{90000, 200000, 400000}));
    uint32_t high = 0, low = 0;
    qmf_avi_Read40(h.valueC, &high, &low);
    // The base moves on by the length of the files that stayed, 1000 ms * 90 = 90000.
    EXPECT_EQ(low, 90000u);
}

TEST_F(AviDivideFiles, AFileDividedAtATimePointSplitsItsContentBehindIt) {
    // The halves describe the file f_[1] and not the content. They share out its 2000 ms and its
    // size of 20, as 800 + 1200 and 8 + 12.
    const qmf_AviDividedHalf first = half(kT0 + 10, 800, 8, ""), second = half(kT0 + 11, 1200, 12, "");
    qmf_AviEntryId copy = 0, file = 0;
    EXPECT_EQ(qmf_AviApi_DivideContentFile(index_, m_, 3, 1, kT1, 0, 0, 0, &first, &second, &copy, &file),
              QMF_AVI_ERR_RANGE);
    // The split is counted from the start of the file: 72000 ticks / 90 = 800 ms, which matches
    // the length of the first half.
    ASSERT_EQ(qmf_AviApi_DivideContentFile(index_, m_, 1, 1, kT1, 0, 72000, 0, &first, &second, &copy, &file), 0u);
    ASSERT_NE(file, 0u);
    EXPECT_EQ(files(m_), (std::vector<qmf_AviEntryId>{f_[0], f_[1]}));
    // The new file for the second half leads the copy, ahead of the untouched f_[2].
    EXPECT_EQ(files(copy), (std::vector<qmf_AviEntryId>{file, f_[2]}));
    expect_length_size(f_[1], 800, 8);
    expect_length_size(file, 1200, 12);
    // Both totals are added up anew from the files: 1000 + 800 = 1800 ms and 10 + 8 = 18 here,
    // 1200 + 3000 = 4200 ms and 12 + 30 = 42 for the copy.
    expect_length_size(m_, 1800, 18);
    expect_length_size(copy, 4200, 42);
    // The content keeps 1000 + 800 ms: 162000 ticks.
    std::vector<uint32_t> refs;
    ref_header(m_, &refs);
    EXPECT_EQ(refs, (std::vector<uint32_t>{0, 90000}));
    ref_header(copy, &refs);
    EXPECT_EQ(refs, (std::vector<uint32_t>{200000, 400000}));
}

}  // namespace divide_test
