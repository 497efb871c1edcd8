// Intrusive doubly linked list {head, tail, count}. A node begins with the two links
// {previous, next}; the list does not own its nodes and takes no lock (its owner
// serialises).
#pragma once

#include "mpr/utils/mpr_types.h"

struct LinkNode {
    LinkNode* mp_prev;
    LinkNode* mp_next;
};

class LinkList {
public:
    LinkList() : mp_head(nullptr), mp_tail(nullptr), m_count(0) {}

    void AddTail(LinkNode* node);
    void AddHead(LinkNode* node);
    void InsertBefore(LinkNode* node, LinkNode* added);
    void InsertAfter(LinkNode* node, LinkNode* added);
    // Before the index-th node from the head when index < count, else at the tail.
    int InsertAt(UInt32 index, LinkNode* node);
    void Remove(LinkNode* node);
    int Contains(const LinkNode* node) const;
    UInt32 GetCount() const { return mp_head == nullptr ? 0 : m_count; }
    LinkNode* GetHead() const { return mp_head; }
    LinkNode* GetTail() const { return mp_tail; }

private:
    LinkNode* mp_head;
    LinkNode* mp_tail;
    UInt32 m_count;
};
