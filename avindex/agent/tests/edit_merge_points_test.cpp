// The editor's merge-walk members: a position's value, the order of two positions, the
// items between two places of a category's date list over registered contents, and where a
// merge goes with the first candidate the editor keeps.
#include <gtest/gtest.h>

#include "avindex/agent/tests/avi_content_case.h"
#include "avindex/sdk/avi_sdk.h"

namespace edit_merge_points_test {

class AviEditMergePoints : public AviContentCase {};

TEST_F(AviEditMergePoints, APositionsValueIsItsUnitsAndOffsetAndOrdersPositions) {
    editor_->unitLength = 0x80000000u;
    const avi_MergePosition p{0, 100, 3, 5};
    uint32_t high = 9, low = 9;
    ASSERT_EQ(avi_edit_GetPositionValue(editor_, &p, &high, &low), 0u);
    EXPECT_EQ(high, 1u) << "three units of 2^31 carry into the high word";
    EXPECT_EQ(low, 0x80000005u);
    EXPECT_EQ(avi_edit_GetPositionValue(editor_, &p, nullptr, &low), AVI_ERR_RANGE);
    EXPECT_EQ(avi_edit_GetPositionValue(nullptr, &p, &high, &low), AVI_ERR_RANGE);

    editor_->unitLength = 10;
    struct {
        avi_MergePosition a, b;
        uint8_t after;
    } cases[] = {
        {{1, 0, 0, 0}, {0, 0xFFFFFFFF, 9, 9}, 1},  // the date-time decides, high word first
        {{0, 5, 9, 9}, {0, 6, 0, 0}, 0},
        {{0, 5, 2, 3}, {0, 5, 2, 2}, 1},            // same time: offset 3 within a unit, 23 > 22
        {{0, 5, 2, 2}, {0, 5, 2, 3}, 0},
        {{0, 5, 1, 11}, {0, 5, 1, 1}, 1},           // offset past a unit: 21 >= 11 + 10
        {{0, 5, 1, 11}, {0, 5, 1, 3}, 0},           // 21 < 13 + 10
        {{0, 5, 0, 7}, {0, 5, 1, 1}, 0},            // a has no unit count
        {{0, 5, 4, 7}, {0, 5, 1, 0}, 0},            // b has no offset
    };
    for (const auto& c : cases) {
        uint8_t after = 9;
        EXPECT_EQ(avi_edit_IsPositionAfter(editor_, &c.a, &c.b, &after), 0u);
        EXPECT_EQ(after, c.after) << c.a.timeLow << "/" << c.a.unitCount << "/" << c.a.unitOffset << " against "
                                  << c.b.timeLow << "/" << c.b.unitCount << "/" << c.b.unitOffset;
    }
    uint8_t after = 0;
    EXPECT_EQ(avi_edit_IsPositionAfter(editor_, &p, nullptr, &after), AVI_ERR_RANGE);
}

TEST_F(AviEditMergePoints, TheItemsBetweenTwoPlacesCountTheGroupsBetweenThem) {
    // Stills on three dates: two on the 5th, three on the 6th, one on the 7th.
    add(0, 5, 1), add(0, 5, 2);
    add(0, 6, 1), add(0, 6, 2), add(0, 6, 3);
    add(0, 7, 1);
    struct {
        avi_ContentPosition a, b;
        uint32_t value, before, result, total;
    } cases[] = {
        {{2, 1}, {0, 0}, 4, 50, 0, 0},                   // no B: nothing between
        {{2, 3}, {2, 2}, 3, 10, 0, 10 + 3 - 2 + 1},      // the same group: v - B.item + 1 more
        {{3, 1}, {1, 1}, 0, 0, 0, 2 - 1 - 1 + 3 + 1},    // B's group, then groups 2 and 3
        {{2, 1}, {1, 2}, 0, 5, 0, 5 + 2 - 1 - 1 + 3},    // B's group, then group 2
        {{1, 1}, {2, 1}, 0, 7, 0, 0},                    // B after A at its first item
        {{1, 1}, {2, 2}, 0, 7, AVI_ERR_INTERNAL, 7},     // B after A further in: refused
        {{4, 1}, {2, 1}, 0, 7, 0x800C, 7},               // a group past the dates: the index's refusal
    };
    for (const auto& c : cases) {
        uint32_t total = c.before;
        EXPECT_EQ(avi_edit_CountItemsBetween(editor_, 0, c.value, &c.a, &c.b, &total), c.result)
            << "A " << c.a.dateNumber << "," << c.a.contentNumber << " B " << c.b.dateNumber << ","
            << c.b.contentNumber;
        EXPECT_EQ(total, c.total) << "A " << c.a.dateNumber << "," << c.a.contentNumber << " B " << c.b.dateNumber
                                  << "," << c.b.contentNumber;
    }
    uint32_t total = 0;
    const avi_ContentPosition at{1, 1};
    EXPECT_EQ(avi_edit_CountItemsBetween(editor_, 0, 0, &at, nullptr, &total), AVI_ERR_RANGE);
}

TEST_F(AviEditMergePoints, TheMergePointAndTheFirstCandidateKept) {
    editor_->unitLength = 10;
    const uint32_t candidate[2] = {71, 72};
    const avi_MergePosition early{0, 5, 1, 1}, late{0, 6, 1, 1}, placeA{0, 5, 2, 3}, placeB{0, 5, 2, 2};
    uint8_t found = 9, exact = 9;
    uint32_t entry[2] = {}, value = 0;
    auto decide = [&](uint8_t flag, qmf_AviEntryId a, const avi_MergePosition& pa, qmf_AviEntryId b,
                      const avi_MergePosition& pb) {
        found = exact = 9;
        entry[0] = entry[1] = value = 0;
        return avi_edit_DecideMergePoint(editor_, flag, candidate, 300, a, &pa, b, &pb, &found, entry, &value, &exact);
    };
    // A earlier than B: no point, nothing kept.
    ASSERT_EQ(decide(0, 1, early, 2, late), 0u);
    EXPECT_EQ(found, 0u);
    EXPECT_EQ(editor_->firstCandidate.entry[0], 0u);
    // A later with an empty cache: the candidate given.
    ASSERT_EQ(decide(0, 1, late, 2, early), 0u);
    EXPECT_EQ(found, 1u);
    EXPECT_EQ(exact, 0u);
    EXPECT_EQ(entry[0], 71u);
    EXPECT_EQ(entry[1], 72u);
    EXPECT_EQ(value, 300u);
    // The same entry at the same place with the flag: the candidate, exactly.
    ASSERT_EQ(decide(1, 3, placeA, 3, placeA), 0u);
    EXPECT_EQ(found, 1u);
    EXPECT_EQ(exact, 1u);
    EXPECT_EQ(value, 300u);
    // The same time otherwise: no point; the candidate is kept when A lies after B.
    ASSERT_EQ(decide(0, 1, placeB, 2, placeA), 0u);
    EXPECT_EQ(found, 0u);
    EXPECT_EQ(editor_->firstCandidate.entry[0], 0u) << "A before B: nothing kept";
    ASSERT_EQ(decide(0, 1, placeA, 2, placeB), 0u);
    EXPECT_EQ(found, 0u);
    EXPECT_EQ(editor_->firstCandidate.entry[0], 71u);
    EXPECT_EQ(editor_->firstCandidate.value, 300u);
    // Once kept, a later A takes the kept candidate, and another is not kept over it.
    const uint32_t other[2] = {81, 82};
    ASSERT_EQ(avi_edit_DecideMergePoint(editor_, 0, other, 400, 1, &placeA, 2, &placeB, &found, entry, &value, &exact),
              0u);
    EXPECT_EQ(editor_->firstCandidate.entry[0], 71u);
    ASSERT_EQ(avi_edit_DecideMergePoint(editor_, 0, other, 400, 1, &late, 2, &early, &found, entry, &value, &exact),
              0u);
    EXPECT_EQ(found, 1u);
    EXPECT_EQ(entry[0], 71u);
    EXPECT_EQ(value, 300u);
    EXPECT_EQ(decide(0, 1, late, 2, early), 0u);
    EXPECT_EQ(avi_edit_DecideMergePoint(editor_, 0, candidate, 300, 1, &late, 2, nullptr, &found, entry, &value,
                                        &exact),
              AVI_ERR_RANGE);
}

// The same entry at the same place without the flag: the point is the entry's own id in its
// category, found by the editor, with the candidate's value, not exact.
TEST_F(AviEditMergePoints, WithoutTheFlagTheSameEntrysPointIsItsOwnId) {
    add(0, 5, 1);
    const qmf_AviEntryId second = add(0, 5, 2);
    add(0, 6, 3);
    const uint32_t candidate[2] = {71, 72};
    const avi_MergePosition place{0, 5, 2, 3};
    uint8_t found = 9, exact = 9;
    uint32_t entry[2] = {}, value = 0;
    ASSERT_EQ(avi_edit_DecideMergePoint(editor_, 0, candidate, 300, second, &place, second, &place, &found, entry,
                                        &value, &exact),
              0u);
    EXPECT_EQ(found, 1u);
    EXPECT_EQ(exact, 0u);
    EXPECT_EQ(entry[0], 1u) << "its date folder";
    EXPECT_EQ(entry[1], 2u) << "its place in it";
    EXPECT_EQ(value, 300u);
    EXPECT_EQ(editor_->firstCandidate.entry[0], 0u) << "nothing kept";
    // an entry the editor does not find is its lookup's failure
    EXPECT_NE(avi_edit_DecideMergePoint(editor_, 0, candidate, 300, 4242, &place, 4242, &place, &found, entry, &value,
                                        &exact),
              0u);
}

}  // namespace edit_merge_points_test
