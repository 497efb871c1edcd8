// The shape of an opened index read into its entry cache, as the agent's open and the
// repairer's open both read it: the top folder under the root entry with its content category
// folders and AVCHD group folder, and the play-list root with its category folders and their
// first play lists, each checked against the contents the medium keeps. What an opener does
// with a content category folder, where it logs a count that is not one or a shape it did not
// expect, and whether it counts the first play lists' items, is its own.
#pragma once

#include <cstdint>

#include "avindex/agent/avi_agent.h"

struct avi_IndexLoad {
    CS_AviAcsr* owner;
    avi_EntryCache* cache;
    const uint8_t* support;  // by content kind (DCF, M2PS, AVCHD, ...): nonzero where the medium keeps it
    uint32_t kinds;          // the content kinds whose category folders are loaded: kAviCategoryType's first
    void* opener;            // handed to the two below
    // Logs a count that is not one (its item and the count), before AVI_ERR_NOT_ONE is returned.
    void (*notOne)(void* opener, uint32_t item, uint32_t count);
    // A content category folder of one of the kinds, once the cache holds it as the kind's.
    uint32_t (*categoryFolder)(void* opener, uint32_t kind, qmf_AviEntryId folder);
    // The code of a shape the load did not expect (a missing or second folder, a category
    // folder without play lists), given the loader's line; null: AVI_ERR_UNEXPECTED as it is.
    uint32_t (*unexpected)(void* opener, uint32_t line);
    // Whether the first play list's items of each play-list category folder are counted into
    // the cache (a read without its full check leaves them).
    bool countItems;
};

// 0 for a count of 1; unexpected for none; AVI_ERR_NOT_ONE, logged as item, for more.
uint32_t avi_index_CountIsOne(const avi_IndexLoad& load, uint32_t count, uint32_t item);
// The root entry, which is entry 1 (another is logged as item 1).
uint32_t avi_index_GetRoot(const avi_IndexLoad& load, qmf_AviEntryId* root);
// The one top folder under the root and its children; every kept kind has its category
// folder, and AVCHD its group folder.
uint32_t avi_index_LoadTopFolder(const avi_IndexLoad& load, qmf_AviEntryId root);
// The one play-list root under the root and its category folders; every kept movie kind has
// its category folder, and its first play list where the file set asks for play lists.
uint32_t avi_index_LoadPlayLists(const avi_IndexLoad& load, qmf_AviEntryId root);
