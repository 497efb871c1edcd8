// Keyed list store: fixed pools of list nodes shared by many circular, doubly linked lists
// kept in ascending key order, with a three-entry search cache, a free list and a re-sort
// through one shared index buffer. Nothing allocates; pools, record areas and headers are
// the caller's. Runs only in the DCF file manager's task: no locks, and sorts must not
// overlap.
#pragma once

#include <cstdint>

#include "fs/dfm/dfm.h"

constexpr uint16_t DFM_LIST_INITDATA = 0xffff;  // no node
constexpr uint8_t DFM_LIST_ADD_SORTED = 2;      // mode of dfm_KeyListAdd; any other appends
constexpr uint16_t DFM_SORT_BUF_SIZE = 9999;    // nodes a sorted list may hold

bool dfm_KeyListSetup(DfmListHeader* header, DfmListNode* pool, uint16_t capacity, uint16_t data_size,
                      void* data_area, DfmListParam* param);
uint32_t dfm_KeyListInit(const DfmListParam* param);
uint32_t dfm_KeyListGetCount(const DfmListHeader* header, uint16_t* capacity, uint16_t* used);
// Copies the record into a new node under `key`: in key order for DFM_LIST_ADD_SORTED,
// else at the tail. `length` is the list's node count before the add.
uint32_t dfm_KeyListAdd(DfmListHeader* header, uint32_t key, const void* data, uint16_t length, uint16_t* head,
                        uint16_t* tail, uint8_t mode, uint16_t* node);
uint32_t dfm_KeyListModify(DfmListHeader* header, const void* data, uint16_t node);
// With *node other than DFM_LIST_INITDATA that node is taken, else the key is searched.
uint32_t dfm_KeyListFind(DfmListHeader* header, uint32_t key, uint16_t length, uint16_t head, uint16_t tail,
                         uint16_t* node, void** data);
uint32_t dfm_KeyListDelete(DfmListHeader* header, uint32_t key, uint16_t length, uint16_t* head, uint16_t* tail,
                           uint16_t* node);
// Keys of the header's own list from `offset` steps away from `key`, forwards, never
// wrapping past `key`.
uint32_t dfm_KeyListGetKeys(DfmListHeader* header, uint32_t key, int16_t offset, uint16_t wanted, uint32_t* keys,
                            uint16_t* count);
uint32_t dfm_KeyListGetMinMax(const DfmListHeader* header, uint32_t* first, uint32_t* last);
// Re-sorts a list of at most DFM_SORT_BUF_SIZE nodes by key (a longer one is left as is).
void dfm_KeyListSort(DfmListNode* pool, uint16_t length, uint16_t* head, uint16_t* tail);
void dfm_KeyListReleaseChain(DfmListHeader* header, uint16_t first, uint16_t last);
void dfm_KeyListResetCache(DfmListHeader* header);
void dfm_CopyListHeader(DfmListHeader* destination, const DfmListHeader* source);
