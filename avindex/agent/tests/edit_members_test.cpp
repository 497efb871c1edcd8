// The editor's small members (aspect ratio, profile comparison, kinds, range tests, pair
// sorts, typed-record codes, maker tag) and the query families and repair procedure, which
// answer the SDK's internal failure until they are built.
#include "avindex/sdk/avi_sdk.h"

#include <gtest/gtest.h>

#include "avindex/agent/tests/avi_editor_case.h"

#include <algorithm>
#include <vector>

#include <cstring>

namespace edit_members_test {

// Checks the editor's helper functions first and its queries second. The helpers are called
// directly with tables of inputs and expected answers, as they need no editor, and the state gate
// is tried with every pair of listed function and state. The query tests use the fixture's editor
// on an empty index and look mainly at the order of checks: which error wins when several could
// apply, and which outputs are cleared by then. Tests that change the editor's state or its cached
// flags put them back to 0 at the end.
constexpr uint32_t size_of(uint32_t w, uint32_t h) { return w << 16 | h; }
constexpr uint32_t kJpeg = 0x4A504547;  // 'JPEG'
constexpr uint32_t kMpeg2 = 0x6D703276;

// Sizes and pixel ratios are packed alike, first number in the upper 16 bits: 720 x 480 is
// 0x02D001E0. For kJpeg the picture size alone decides, and for kMpeg2 the size and the pixel
// ratio together have to be a known combination.
TEST(AviEditMembers, AspectRatioByCodecSizeAndPixelRatio) {
    struct {
        uint32_t codec, size, ratio, kind;
    } cases[] = {
        {kJpeg, size_of(1920, 1080), 0, AVI_ASPECT_16_9}, {kJpeg, size_of(2848, 1602), 7, AVI_ASPECT_16_9},
        {kJpeg, size_of(800, 600), 0, AVI_ASPECT_4_3},    {kJpeg, size_of(720, 480), size_of(40, 33), AVI_ASPECT_4_3},
        {kMpeg2, size_of(720, 480), size_of(1, 1), AVI_ASPECT_UNKNOWN},
        {kMpeg2, size_of(720, 480), size_of(10, 11), AVI_ASPECT_4_3},
        {kMpeg2, size_of(720, 480), size_of(40, 33), AVI_ASPECT_16_9},
        {kMpeg2, size_of(1440, 1080), size_of(4, 3), AVI_ASPECT_16_9},
        {kMpeg2, size_of(1920, 1080), size_of(4, 3), AVI_ASPECT_UNKNOWN},
        {kMpeg2, size_of(352, 576), size_of(24, 11), AVI_ASPECT_4_3},
        {kMpeg2, size_of(640, 480), size_of(1, 1), AVI_ASPECT_UNKNOWN},
    };
    for (const auto& c : cases) {
        // 99 is none of the expected kinds, so a call that writes nothing fails.
        uint32_t kind = 99;
        avi_edit_JudgeAspectRatio(c.codec, c.size, c.ratio, &kind);
        EXPECT_EQ(kind, c.kind) << std::hex << c.codec << " " << c.size << " " << c.ratio;
    }
}

// The word for profile and level is left out of the comparison, so two profiles that differ only
// there count as the same.
TEST(AviEditMembers, ProfilesEqualButForTheirProfileAndLevelWord) {
    avi_ProfileRecord a{}, b{};
    for (uint32_t i = 0; i < 24; ++i) a.words[i] = b.words[i] = i * 7;
    b.words[AVI_PROFILE_LEVEL_WORD] = 0xFFFF;
    EXPECT_EQ(avi_edit_IsSameProfile(&a, &b), 1u);
    // The last of the 24 words was 23 * 7 = 161 in both records; changing it shows that the
    // comparison runs to the end.
    b.words[23] = 1;
    EXPECT_EQ(avi_edit_IsSameProfile(&a, &b), 0u);
    // A missing record is unequal to any other and is not an error.
    EXPECT_EQ(avi_edit_IsSameProfile(&a, nullptr), 0u);
}

// Each conversion turns a stored value into a small code. Most have a code for values they do not
// know; the bit rate has a separate valid flag instead.
TEST(AviEditMembers, ProfileInformationKinds) {
    uint32_t kind = 0, index = 77;
    uint8_t valid = 9;
    avi_edit_ConvBitRateKind(2, 9000, &valid, &index);
    EXPECT_EQ(valid, 1);
    EXPECT_EQ(index, 2u);
    avi_edit_ConvBitRateKind(1, 9000, &valid, &index);
    EXPECT_EQ(index, 2u);
    // The same rate has no code under kind 1, as the call below shows, so the kind has to go with
    // the rate.
    avi_edit_ConvBitRateKind(2, 16000, &valid, &index);
    EXPECT_EQ(index, 6u);
    index = 77;
    avi_edit_ConvBitRateKind(1, 16000, &valid, &index);
    EXPECT_EQ(valid, 0);
    // A caller has to look at valid before using the index, because a stale value stays in it.
    EXPECT_EQ(index, 77u) << "no match leaves the index";
    // In these cases 0x8 and 0x100000 together select the interlaced codes, where 0x80000 makes
    // the difference between 1 and 0. With 0x8 alone the answer is 2.
    avi_edit_ConvVideoFlagKind(0x8 | 0x100000 | 0x80000, &kind);
    EXPECT_EQ(kind, 1u);
    avi_edit_ConvVideoFlagKind(0x8 | 0x100000, &kind);
    EXPECT_EQ(kind, 0u);
    avi_edit_ConvVideoFlagKind(0x8, &kind);
    EXPECT_EQ(kind, 2u);
    for (uint32_t ch : {0u, 1u, 2u, 3u, 6u}) {
        avi_edit_ConvChannelKind(ch, &kind);
        // A channel count is its own code if it is listed; 3 is not, and becomes 0.
        EXPECT_EQ(kind, ch == 3 ? 0u : ch);
    }
    avi_edit_ConvAudioCodecKind(0x6D703461, &kind);  // 'mp4a'
    EXPECT_EQ(kind, 2u);
    avi_edit_ConvAudioCodecKind(0x41414141, &kind);
    EXPECT_EQ(kind, 8u);
    // The rate is 16.16 fixed point, 29 + 0xF853 / 65536, about 29.97. An exact 30 is not rounded
    // to it and gets the code for unlisted rates.
    avi_edit_ConvFrameRateKind(0x001DF853, &kind);
    EXPECT_EQ(kind, 3u);
    avi_edit_ConvFrameRateKind(0x001E0000, &kind);  // 30: not listed
    EXPECT_EQ(kind, 6u);
}

// Runs k to 7, past the highest limit of 5, so each test is seen on both sides of its border.
TEST(AviEditMembers, RangeTestsAndTheCategoryCheck) {
    for (uint32_t k = 0; k < 8; ++k) {
        EXPECT_EQ(avi_edit_IsKindUpTo3(k), k <= 3 ? 1u : 0u);
        EXPECT_EQ(avi_edit_IsKindUpTo1(k), k <= 1 ? 1u : 0u);
        EXPECT_EQ(avi_edit_IsKindOne(k), k == 1 ? 1u : 0u);
        EXPECT_EQ(avi_edit_IsKindTwo(k), k == 2 ? 1u : 0u);
        EXPECT_EQ(avi_edit_IsPlayListType(k), k == 1 || k == 2 ? 1u : 0u);
        // The answer has the opposite sense to the others: 0 means accepted, anything else is an
        // error code.
        EXPECT_EQ(avi_edit_CheckKindUpTo5(nullptr, k), k <= 5 ? 0u : AVI_ERR_RANGE);
    }
    uint8_t kind = 0;
    // Pairs of content type and expected kind. kind keeps the result of the row before, so the
    // last row shows that type 3 writes a 0 over the 129.
    const uint32_t types[][2] = {{0, 2}, {1, 1}, {2, 3}, {8, 129}, {3, 0}};
    for (const auto& t : types) {
        avi_repair_ConvContentType(t[0], &kind);
        EXPECT_EQ(kind, t[1]) << t[0];
    }
}

// The two-key sort takes a count, 6, while SortPairs takes the first and last index, 0 and 5, both
// included.
TEST(AviEditMembers, PairSortsBothDirectionsAndBySecondKeyWithinRuns) {
    avi_Pair pairs[] = {{5, 1}, {2, 9}, {5, 0}, {0xFFFFFFFF, 3}, {2, 4}, {7, 7}};
    avi_edit_SortPairsByTwoKeys(0, 6, pairs);
    // Equal first keys are ordered by the second, so {2, 4} comes before {2, 9}. 0xFFFFFFFF comes
    // last because the keys are compared as unsigned numbers.
    const avi_Pair up[] = {{2, 4}, {2, 9}, {5, 0}, {5, 1}, {7, 7}, {0xFFFFFFFF, 3}};
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(pairs[i].first == up[i].first && pairs[i].second == up[i].second) << i;
    // Now descending by the second key: 9, 7, 4, 3, 1, 0.
    avi_edit_SortPairs(1, 1, pairs, 0, 5);
    for (int i = 1; i < 6; ++i) EXPECT_GE(pairs[i - 1].second, pairs[i].second) << i;
    avi_Pair one[] = {{3, 3}};
    // First and last index are the same, a range of one pair, which has to stay as it is.
    avi_edit_SortPairs(0, 0, one, 0, 0);
    EXPECT_EQ(one[0].first, 3u);
}

// Converts codes in both directions. The two directions are not exact opposites at the edges: an
// unknown library code is turned into a number that the other direction refuses.
TEST(AviEditMembers, TypedRecordCodesAndTheirReverse) {
    uint32_t code = 0;
    ASSERT_EQ(avi_edit_ToLibTypeCode(12, &code), 0u);
    EXPECT_EQ(code, 0x30000001u);
    EXPECT_EQ(avi_edit_FromLibTypeCode(code), 12u);
    EXPECT_EQ(avi_edit_ToLibTypeCode(16, &code), AVI_ERR_RANGE);
    EXPECT_EQ(avi_edit_FromLibTypeCode(0), 0u);
    // 77 is no library code, so the answer is 16, the same 16 that is out of range two checks
    // above.
    EXPECT_EQ(avi_edit_FromLibTypeCode(77), 16u);
    ASSERT_EQ(avi_edit_ToLibFormatCode(22, &code), 0u);
    EXPECT_EQ(code, 0x105C0001u);
    // Format 0 can be read from the library code but not converted to one, as the range error
    // further down shows. Unknown formats become 23.
    EXPECT_EQ(avi_edit_FromLibFormatCode(0x5C0000), 0u);
    EXPECT_EQ(avi_edit_FromLibFormatCode(0x5C0002), 2u);
    EXPECT_EQ(avi_edit_FromLibFormatCode(0x5C0003), 23u);
    EXPECT_EQ(avi_edit_ToLibFormatCode(0, &code), AVI_ERR_RANGE);
    const uint32_t api[4] = {0, 1, 1, 0};
    uint32_t lib[4] = {}, back[4] = {};
    ASSERT_EQ(avi_edit_ToLibFlagSet(api, lib), 0u);
    // Every word comes out inverted, 0 as 1 and 1 as 0, and converting back restores the input.
    EXPECT_TRUE(lib[0] == 1 && lib[1] == 0 && lib[2] == 0 && lib[3] == 1);
    avi_edit_FromLibFlagSet(lib, back);
    EXPECT_EQ(std::memcmp(api, back, sizeof api), 0);
    const uint32_t bad[4] = {0, 2, 0, 0};
    // Only 0 and 1 can be inverted, so a 2 in any one word fails the whole set.
    EXPECT_EQ(avi_edit_ToLibFlagSet(bad, lib), AVI_ERR_RANGE);
    uint8_t sub = 9;
    EXPECT_EQ(avi_edit_ToLibSubType(2, &sub), 0u);
    EXPECT_EQ(sub, 2);
    EXPECT_EQ(avi_edit_ToLibSubType(3, &sub), AVI_ERR_RANGE);
    // An unknown subtype from the library becomes 0 and is not reported as an error.
    EXPECT_EQ(avi_edit_FromLibSubType(5), 0u);
}

// A match needs byte 2, the byte pair 22 and 23, the kind in byte 27 and the four key bytes from
// 32 on. The test starts from a block where all agree and then spoils one at a time.
TEST(AviEditMembers, MakerTagNeedsItsFourFields) {
    uint8_t block[40] = {};
    block[2] = 0x01;
    block[22] = 0x0B;
    block[23] = 0x02;
    block[27] = 0x05;  // kind 5
    // Copies four characters without the closing zero; key has none either, so the tags have to be
    // compared by length.
    std::memcpy(block + 32, "QVMK", 4);
    const uint8_t key[4] = {'Q', 'V', 'M', 'K'};
    EXPECT_TRUE(avi_edit_MatchMakerTag(5, key, block));
    EXPECT_FALSE(avi_edit_MatchMakerTag(6, key, block));
    block[23] = 0x03;
    EXPECT_FALSE(avi_edit_MatchMakerTag(5, key, block));
    EXPECT_FALSE(avi_edit_MatchMakerTag(5, key, nullptr));
}

// Lists for each function number the states that admit it and tries all states from -1 to 17, so a
// state admitted by mistake fails as well as one wrongly refused. Adding a state means extending
// both the loop and the lists.
TEST(AviEditMembers, TheStateGateAdmitsEachFunctionInItsStates) {
    struct {
        uint32_t function;
        std::vector<int32_t> admitted;
    } cases[] = {
        {70, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {69, {1, 5, 8}},
        {8, {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17}},  // all but the broken state
        {79, {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17}},
        {24, {2}}, {25, {6}}, {26, {9}}, {51, {3}}, {52, {4}}, {54, {7}},
        {73, {11}}, {74, {12}}, {75, {12}}, {76, {13}}, {77, {14}}, {78, {14}}, {241, {16}},
        {19, {0}}, {500, {0}},
    };
    for (auto& c : cases)
        for (int32_t state = -1; state <= 17; ++state) {
            bool expected = std::find(c.admitted.begin(), c.admitted.end(), state) != c.admitted.end();
            // 4102 is the gate's answer for a function that the state does not admit.
            EXPECT_EQ(avi_edit_AdmitsFunction(state, c.function), expected ? 0u : 4102u)
                << "function " << c.function << " in state " << state;
        }
}

TEST(AviEditMembers, TheEntryTripleStopsAtTheFirstReadThatFails) {
    // Without an editor there is no index: the first read, of the content id, answers the
    // missing object and the record keeps what it held.
    uint32_t record[5] = {7, 8, 9, 10, 11};
    EXPECT_EQ(avi_edit_ReadEntryTriple(nullptr, 5, record), 0x8004u);
    EXPECT_EQ(record[0], 7u) << "the first word is the caller's";
    EXPECT_EQ(record[3], 10u);
    // Both the editor and the record are missing here, and the range error shows that the record
    // is checked first.
    EXPECT_EQ(avi_edit_ReadEntryTriple(nullptr, 5, nullptr), AVI_ERR_RANGE);
}

// The queries on an editor the accessor made, whose index was just created: nothing
// registered yet, so every cached count is 0.
class AviEditQueries : public AviEditorCase {};
// What opening the original property file of a medium without index files answers: the
// file layer's internal failure.
constexpr uint32_t kNoFile = AVI_ERR_INTERNAL;

// Without an editor these queries return before they touch an output. With one, the query info is
// cleared and filled in every state tried except the broken one.
TEST_F(AviEditQueries, WithoutAnEditorEveryQueryAnswers4105AndTheCategoriesAreChecked) {
    uint32_t count = 9;
    avi_QueryInfo info{};
    uint8_t flag = 9;
    avi_ContentPosition position{1, 1};
    EXPECT_EQ(avi_edit_GetQueryInfo(nullptr, &info), 4105u);
    EXPECT_EQ(avi_edit_GetCategoryContentCount(nullptr, 0, &count), 4105u);
    EXPECT_EQ(avi_edit_GetContentCount(nullptr, 0, &count), 4105u);
    EXPECT_EQ(avi_edit_GetDateContentsCount(nullptr, 0, 0, 1, &count), 4105u);
    EXPECT_EQ(avi_edit_HasMemberFiles(nullptr, 1, 0, &position, &flag, &count), 4105u);
    EXPECT_EQ(avi_edit_IsForeignOwner(nullptr, &flag), 4105u);
    EXPECT_EQ(count, 9u) << "no editor: nothing is touched";
    // A new editor: every cached count is 0; the query info passes the gate in every state
    // but the broken one.
    avi_AVIndexEditor* editor = editor_;
    // A leftover value in the middle of the record shows that the call overwrites it; every word
    // has to be 0 afterwards.
    info.words[3] = 77;
    EXPECT_EQ(avi_edit_GetQueryInfo(editor, &info), 0u);
    for (uint32_t w : info.words) EXPECT_EQ(w, 0u);
    EXPECT_EQ(avi_edit_GetQueryInfo(editor, nullptr), 4119u);
    avi_edit_SetState(editor, 5);
    EXPECT_EQ(avi_edit_GetQueryInfo(editor, &info), 0u) << "in the middle of an edit";
    avi_edit_SetState(editor, 10);
    EXPECT_EQ(avi_edit_GetQueryInfo(editor, &info), AVI_ERR_STATE) << "broken";
    avi_edit_SetState(editor, 0);
}

// Uses the error code to tell how far a query got: 4119 means an argument was refused, kNoFile
// that the arguments passed and the property file was tried, and 4102 that the gate stopped it.
TEST_F(AviEditQueries, ThePositionQueriesCheckTheirArgumentsAndTheIdleOnesStopAtTheGate) {
    qmf_AviEntryId entry = 9;
    uint32_t total = 9, count = 9;
    uint8_t flag = 9;
    char name[16];
    avi_DateTime when{};
    avi_ContentPosition position{1, 1};
    EXPECT_EQ(avi_edit_GetContentEntryId(nullptr, 0, 0, &position, &entry), 4105u);
    EXPECT_EQ(avi_edit_GetCategoryContentTotal(nullptr, 0, &total), 4105u);
    EXPECT_EQ(avi_edit_GetLastMovieFileInfo(nullptr, name, &when), 4105u);
    EXPECT_EQ(entry, 9u);
    EXPECT_EQ(total, 9u);
    avi_AVIndexEditor* editor = editor_;
    // The arguments are refused before the property file is opened (the editor's medium
    // has no index files, so opening it answers the missing file).
    struct {
        uint32_t category, listKind;
        const avi_ContentPosition* position;
        qmf_AviEntryId* out;
        uint32_t expected;
    } entryCases[] = {
        {6, 0, &position, &entry, 4119}, {0, 2, &position, &entry, 4119}, {0, 0, nullptr, &entry, 4119},
        {0, 0, &position, nullptr, 4119}, {5, 1, &position, &entry, kNoFile}, {0, 0, &position, &entry, kNoFile},
    };
    for (const auto& c : entryCases) {
        entry = 9;
        EXPECT_EQ(avi_edit_GetContentEntryId(editor, c.category, c.listKind, c.position, c.out), c.expected)
            << c.category << " " << c.listKind;
        // With a null output pointer there is nothing to clear, so the local entry keeps its 9.
        EXPECT_EQ(entry, c.out != nullptr ? 0u : 9u) << "the entry id is cleared first";
    }
    // In the middle of an edit the queries admitted only while idle stop at the gate, after
    // clearing.
    avi_edit_SetState(editor, 5);
    flag = 9;
    // Fills all 16 characters, so that clearing only the first one would be noticed.
    for (char& c : name) c = 'x';
    when.year = 2000;
    // Category 6 is out of range for the entry query above, but the answer here is the gate's
    // 4102, so the state is checked before the category.
    EXPECT_EQ(avi_edit_GetCategoryContentTotal(editor, 6, &total), 4102u);
    EXPECT_EQ(avi_edit_HasMemberFiles(editor, 0, 0, &position, &flag, &count), 4102u);
    EXPECT_EQ(avi_edit_GetLastMovieFileInfo(editor, name, &when), 4102u);
    EXPECT_EQ(total, 0u);
    EXPECT_EQ(flag, 0u);
    EXPECT_EQ(count, 0u);
    for (char c : name) EXPECT_EQ(c, 0) << "the name is cleared";
    EXPECT_EQ(when.year, 0u);
    // The date count is admitted in that state: its number is checked against the cache.
    EXPECT_EQ(avi_edit_GetDateContentsCount(editor, 6, 0, 1, &count), 4119u);
    EXPECT_EQ(avi_edit_GetDateContentsCount(editor, 0, 2, 1, &count), 4119u);
    EXPECT_EQ(avi_edit_GetDateContentsCount(editor, 0, 1, 1, &count), 4119u) << "no play lists of stills";
    // Number 0 names no folder, as positions count from 1, yet the error is that of the property
    // file, so the number is looked at only after it has been opened.
    EXPECT_EQ(avi_edit_GetDateContentsCount(editor, 1, 0, 0, &count), kNoFile) << "the property file is opened first";
    avi_edit_SetState(editor, 0);
}

// Sets both values in the editor's own cache and reads them back through the query. The values
// differ, 2 and 1, so swapped words would be noticed.
TEST_F(AviEditQueries, TheQueryInfoCarriesTheGrowthStateAndTheForeignIdentifierFlag) {
    avi_EntryCache* cache = avi_edit_GetEntryCache(editor_);
    ASSERT_NE(cache, nullptr);
    avi_cache_SetGrowthState(cache, 2);
    ASSERT_EQ(avi_cache_SetPropFilesValid(cache, 1), 0u);
    avi_QueryInfo info{};
    ASSERT_EQ(avi_edit_GetQueryInfo(editor_, &info), 0u);
    EXPECT_EQ(info.words[16], 2u);
    EXPECT_EQ(info.words[17], 1u);
    // Returns the cache to the zeros a new editor starts with.
    avi_cache_SetGrowthState(cache, 0);
    ASSERT_EQ(avi_cache_SetPropFilesValid(cache, 0), 0u);
}

// Without an editor the setter stores nothing and hands back the null pointer it was given.
TEST_F(AviEditQueries, TheSetterStoresOnAnEditorOnly) { EXPECT_EQ(avi_edit_SetState(nullptr, 3), nullptr); }

}  // namespace edit_members_test
