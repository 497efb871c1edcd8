/*
 * Checks that a linked list's iterator stays usable while nodes are removed around it, and that a
 * slot refuses a second value. The list steps run on one chain, each from the state the last one
 * left, so their order matters.
 */
#include <gtest/gtest.h>

#include <vector>

#include "gui/base/qv_container.h"

namespace {

// Turns the chain into array indices by pointer subtraction, so each linked node must belong to
// the given array.
std::vector<int> order(const QvIterList& list, const QvNode* nodes) {
    std::vector<int> out;
    for (const QvNode* n = list.head; n != nullptr; n = n->next) out.push_back(static_cast<int>(n - nodes));
    return out;
}

TEST(Lists, IteratedListSurvivesRemovalsAroundTheIterator) {
    QvNode nodes[4] = {{&nodes[1]}, {&nodes[2]}, {&nodes[3]}, {nullptr}};
    QvIterList list{&nodes[0], nullptr};
    EXPECT_EQ(QvIterList_begin(&list), &nodes[0]);
    EXPECT_EQ(QvIterList_next(&list), &nodes[1]);
    // Another node: the iterator on its predecessor, its successor returned.
    EXPECT_EQ(QvIterList_remove(&list, &nodes[2]), &nodes[3]);
    EXPECT_EQ(list.iterator, &nodes[1]);
    EXPECT_EQ(nodes[2].next, nullptr);
    EXPECT_EQ(order(list, nodes), (std::vector<int>{0, 1, 3}));
    // Not in the list: nothing changes.
    QvNode stray{nullptr};
    EXPECT_EQ(QvIterList_remove(&list, &stray), nullptr);
    EXPECT_EQ(list.iterator, &nodes[1]);
    // The head: before the new head, and the walk goes on from it.
    EXPECT_EQ(QvIterList_remove(&list, &nodes[0]), QV_ITER_BEFORE_HEAD);
    EXPECT_EQ(list.iterator, QV_ITER_BEFORE_HEAD);
    EXPECT_EQ(QvIterList_next(&list), &nodes[1]);
    EXPECT_EQ(QvIterList_pop(&list), &nodes[1]);
    // The popped node was the head, so the iterator steps back before the new head, and the next
    // step reaches nodes[3] without skipping it.
    EXPECT_EQ(list.iterator, QV_ITER_BEFORE_HEAD);
    EXPECT_EQ(QvIterList_next(&list), &nodes[3]);
    EXPECT_EQ(QvIterList_remove(&list, &nodes[3]), nullptr);  // the last one
    EXPECT_EQ(list.iterator, nullptr);
    EXPECT_EQ(list.head, nullptr);
    EXPECT_EQ(QvIterList_next(&list), nullptr);
    EXPECT_EQ(QvIterList_pop(&list), nullptr);
}

TEST(Lists, SlotKeepsItsFirstValueUntilTaken) {
    int a = 0, b = 0;
    void* slot = nullptr;
    EXPECT_EQ(qvSlotSet(&slot, &a), 1);
    // Refused with 0; the take below still yields the first value.
    EXPECT_EQ(qvSlotSet(&slot, &b), 0);
    EXPECT_EQ(qvSlotTake(&slot), &a);
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(qvSlotTake(&slot), nullptr);
    EXPECT_EQ(qvSlotSet(&slot, &b), 1);
    EXPECT_EQ(qvSlotTake(&slot), &b);
}

}  // namespace
