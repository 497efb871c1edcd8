// The extension blocks of extension entries, shared by the files of blocks 205h and 204h to
// 201h: a block is one keyed extension data item of the entry, in tag 296 or tag 294.
#pragma once

#include "avindex/lib/avi_index_internal.h"

struct AviExtBlockKind {
    qmf_AviExtKey key;
    bool shortForm;  // tag 294
};
inline constexpr AviExtBlockKind kAviBlock205{{0x205, 0x55C4, 0, 0}, false};
inline constexpr AviExtBlockKind kAviBlock204{{0x204, 0x55C4, 0, 0}, false};
inline constexpr AviExtBlockKind kAviBlock203{{0x203, 0x55C4, 0, 0}, false};
inline constexpr AviExtBlockKind kAviBlock202{{0x202, 0x55C4, 0, 0}, false};
inline constexpr AviExtBlockKind kAviBlock201{{0x201, 0, 0, 0}, true};

struct AviExtBlock {
    qmf_AviIndex* index;
    qmf_AviEntryId entry;
    AviExtBlockKind kind;
};

// The preamble of every block function: a usable index and an extension entry.
uint32_t avi_blk_open(qmf_AviIndex* index, qmf_AviEntryId entry, const AviExtBlockKind& kind, AviExtBlock* out);
uint32_t avi_blk_exists(const AviExtBlock& blk, uint32_t* found, uint32_t* length);
uint32_t avi_blk_read(const AviExtBlock& blk, uint32_t p, uint32_t n, uint8_t* out);
// Overwrites, and extends the block when the range passes its end.
uint32_t avi_blk_write(const AviExtBlock& blk, uint32_t p, uint32_t n, const uint8_t* data);
uint32_t avi_blk_write16(const AviExtBlock& blk, uint32_t p, uint16_t v);
uint32_t avi_blk_write32(const AviExtBlock& blk, uint32_t p, uint32_t v);
uint32_t avi_blk_insert(const AviExtBlock& blk, uint32_t p, uint32_t n, const uint8_t* data);
uint32_t avi_blk_delete(const AviExtBlock& blk, uint32_t p, uint32_t n);
// Creates the block, or replaces the whole data of an existing one.
uint32_t avi_blk_set(const AviExtBlock& blk, uint32_t n, const uint8_t* data);
uint32_t avi_blk_remove(const AviExtBlock& blk);

// Block 205h's header; found 0 when the block is absent, 16385 when it is shorter.
uint32_t avi_205_header(const AviExtBlock& blk, uint32_t* found, qmf_AviExt205Header* h);
// Where section 1-4 would begin: the header length plus the present sections before it.
uint32_t avi_205_section_offset(const AviExtBlock& blk, const qmf_AviExt205Header& h, uint32_t section,
                                uint32_t* offset);
