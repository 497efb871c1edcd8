// Doubly linked circular lists embedded in their elements.
#pragma once

#include "platform/klib/kernel.h"

// The list head is a bare node of this type too. An empty list is a head linked to itself, so no
// link is ever null and inserting or removing needs no special case at the ends.
struct list_head {
    struct list_head* next;
    struct list_head* prev;
};

#define LIST_HEAD_INIT(name) {&(name), &(name)}
#define LIST_HEAD(name) struct list_head name = LIST_HEAD_INIT(name)

static inline void INIT_LIST_HEAD(struct list_head* list) {
    list->next = list;
    list->prev = list;
}

// The two neighbours must be adjacent; in an empty list both are the head itself.
static inline void klib_list_insert(struct list_head* item, struct list_head* prev, struct list_head* next) {
    next->prev = item;
    item->next = next;
    item->prev = prev;
    prev->next = item;
}

// After `head`.
static inline void list_add(struct list_head* item, struct list_head* head) {
    klib_list_insert(item, head, head->next);
}

// Before `head`: at the end of a list, or in front of the element `head`.
static inline void list_add_tail(struct list_head* item, struct list_head* head) {
    klib_list_insert(item, head->prev, head);
}

static inline void list_del_init(struct list_head* entry) {
    entry->next->prev = entry->prev;
    entry->prev->next = entry->next;
    // Linked to itself, the entry reads as empty and a second removal touches only its own links.
    INIT_LIST_HEAD(entry);
}

// The entry keeps no links into the list afterwards.
static inline void list_del(struct list_head* entry) { list_del_init(entry); }

// The entry must be linked or initialised; it may come from another list.
static inline void list_move_tail(struct list_head* entry, struct list_head* head) {
    list_del_init(entry);
    list_add_tail(entry, head);
}

static inline bool list_empty(const struct list_head* head) { return head->next == head; }

#define list_entry(ptr, type, member) container_of(ptr, type, member)
// On an empty list this yields an address computed from the head, not null, so test list_empty
// first.
#define list_first_entry(head, type, member) list_entry((head)->next, type, member)

// The body must not remove pos: a removed entry points to itself and the loop would never end.
#define list_for_each(pos, head) for ((pos) = (head)->next; (pos) != (head); (pos) = (pos)->next)
// The successor is fetched ahead, so the body may remove or free pos, but not n.
#define list_for_each_safe(pos, n, head) \
    for ((pos) = (head)->next, (n) = (pos)->next; (pos) != (head); (pos) = (n), (n) = (pos)->next)
// After a full pass pos is computed from the head and is no real element.
#define list_for_each_entry(pos, head, member)                               \
    for ((pos) = list_entry((head)->next, __typeof__(*(pos)), member);       \
         &(pos)->member != (head);                                           \
         (pos) = list_entry((pos)->member.next, __typeof__(*(pos)), member))
#define list_for_each_entry_safe(pos, n, head, member)                        \
    for ((pos) = list_entry((head)->next, __typeof__(*(pos)), member),        \
        (n) = list_entry((pos)->member.next, __typeof__(*(pos)), member);     \
         &(pos)->member != (head);                                            \
         (pos) = (n), (n) = list_entry((n)->member.next, __typeof__(*(n)), member))
