/*
 * Nodes are linked in place through their own two pointers, and a null neighbour marks an end of
 * the list, where the head or tail is updated instead. Nothing is allocated, so a node must
 * outlive its stay and be on one list at a time.
 */
#include "mpr/utils/link_list.h"

void LinkList::AddTail(LinkNode* node) {
    node->mp_next = nullptr;
    node->mp_prev = mp_tail;
    if (mp_tail != nullptr) mp_tail->mp_next = node;
    else mp_head = node;
    mp_tail = node;
    ++m_count;
}

void LinkList::AddHead(LinkNode* node) {
    node->mp_prev = nullptr;
    node->mp_next = mp_head;
    if (mp_head != nullptr) mp_head->mp_prev = node;
    else mp_tail = node;
    mp_head = node;
    ++m_count;
}

void LinkList::InsertBefore(LinkNode* node, LinkNode* added) {
    added->mp_next = node;
    added->mp_prev = node->mp_prev;
    if (node->mp_prev != nullptr) node->mp_prev->mp_next = added;
    else mp_head = added;
    node->mp_prev = added;
    ++m_count;
}

void LinkList::InsertAfter(LinkNode* node, LinkNode* added) {
    added->mp_prev = node;
    added->mp_next = node->mp_next;
    if (node->mp_next != nullptr) node->mp_next->mp_prev = added;
    else mp_tail = added;
    node->mp_next = added;
    ++m_count;
}

int LinkList::InsertAt(UInt32 index, LinkNode* node) {
    // This also takes in the empty list, so the walk below never meets a null node.
    if (index >= GetCount()) {
        AddTail(node);
        return 1;
    }
    LinkNode* at = mp_head;
    for (UInt32 i = 0; i < index; ++i) at = at->mp_next;
    InsertBefore(at, node);
    return 1;
}

// The node must be on this list: one with null links is taken for the sole node and empties it.
// Its links are cleared, so a walk has to fetch mp_next beforehand.
void LinkList::Remove(LinkNode* node) {
    if (node->mp_prev != nullptr) node->mp_prev->mp_next = node->mp_next;
    else mp_head = node->mp_next;
    if (node->mp_next != nullptr) node->mp_next->mp_prev = node->mp_prev;
    else mp_tail = node->mp_prev;
    node->mp_prev = node->mp_next = nullptr;
    if (m_count > 0) --m_count;
}

int LinkList::Contains(const LinkNode* node) const {
    for (const LinkNode* at = mp_head; at != nullptr; at = at->mp_next) {
        if (at == node) return 1;
    }
    return 0;
}
