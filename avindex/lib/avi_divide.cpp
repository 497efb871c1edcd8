// Content division: a content divided at a time point keeps the first part and a copy right
// behind it gets the second, with the current item lists of its first extension (blocks
// 201h and 202h, the reference record 203h) cut at the same point; a content of several files divided
// at a file boundary hands the files from there on to its copy. Either way a current pair
// record (item 9) in a collection of type code 8 is shared out: the first half keeps its
// first identifier, the copy takes the second and joins that collection.
#include <cstring>

#include "avindex/lib/avi_lib.h"

namespace {

constexpr uint8_t kDivMovieKind = 17;   // contents with file records
constexpr uint8_t kDivStillKind = 18;   // clips without
constexpr uint32_t kDivModeFrames = 1;  // lengths in whole frame periods
constexpr uint32_t kDivModeClips = 3;
constexpr uint32_t kDivExtBlocks = 8;
constexpr uint32_t kDivChunk = 10;
constexpr uint16_t kDivBlock1Version = kQmfAviExtBlockVersionNext;  // 257

uint64_t div_u64(uint32_t high, uint32_t low) { return (uint64_t(high) << 32) | low; }
uint64_t div_read40(const uint8_t* b) {
    uint32_t h = 0, l = 0;
    qmf_avi_Read40(b, &h, &l);
    return div_u64(h, l);
}
void div_write40(uint64_t v, uint8_t* b) {
    if (v > 0xFFFFFFFFFFull) v = 0xFFFFFFFFFFull;  // the largest 40-bit position
    qmf_avi_Write40(static_cast<uint32_t>(v >> 32), static_cast<uint32_t>(v), b);
}
uint64_t div_add_sat(uint64_t a, uint64_t b) { return a + b < a ? ~0ull : a + b; }
uint64_t div_sub_floor(uint64_t a, uint64_t b) { return a > b ? a - b : 0; }

uint32_t div_first_ext(qmf_AviIndex* index, qmf_AviEntryId content, qmf_AviEntryId* ext) {
    uint32_t n = 0;
    *ext = 0;
    uint32_t r = qmf_AviApi_GetExtensionEntryCount(index, content, &n);
    return r != 0 || n == 0 ? r : qmf_AviApi_GetExtensionEntryList(index, content, 0, 1, ext);
}

uint32_t div_ext_or_new(qmf_AviIndex* index, qmf_AviEntryId content, uint32_t time, qmf_AviEntryId* ext) {
    uint32_t r = div_first_ext(index, content, ext);
    return r != 0 || *ext != 0 ? r
                               : qmf_AviApi_CreateExtensionEntry(index, content, time, kQmfAviNoUserCode, kDivExtBlocks,
                                                                 ext);
}

// Whether the first extension's block 201h (or 202h) carries the content's modification time.
uint32_t div_block_current(qmf_AviIndex* index, qmf_AviEntryId content, bool block1, uint32_t* flag) {
    qmf_AviEntryId ext = 0;
    uint32_t modified = 0, found = 0, stamp = 0;
    *flag = 0;
    uint32_t r = div_first_ext(index, content, &ext);
    if (r != 0 || ext == 0) return r;
    if (block1) {
        qmf_AviExt201Header h{};
        r = qmf_AviApi_GetExtData201Header(index, ext, &found, &h);
        stamp = h.stamp;
    } else {
        qmf_AviExt202Header h{};
        r = qmf_AviApi_GetExtData202Header(index, ext, &found, &h);
        stamp = h.stamp;
    }
    if (r == 0 && found != 0) r = qmf_AviApi_GetContentModificationTime(index, content, &modified);
    if (r == 0 && found != 0) *flag = stamp == modified ? 1 : 0;
    return r;
}

// The copy of a content right behind it in its parent's list: the same fields, the same
// content id (the index's next id stepped back), the same flags; the copy then follows the
// content in every play list and list that holds it.
uint32_t qmf_AviApi_DuplicateContent(qmf_AviIndex* index, qmf_AviEntryId content, uint32_t time, bool clip,
                                     qmf_AviEntryId* copy) {
    qmf_AviEntryId parent = 0;
    uint32_t found = 0, position = 0;
    uint8_t code = 0;
    uint32_t r = qmf_AviApi_GetParentEntry(index, content, &parent);
    if (r == 0 && parent == 0) return QMF_AVI_ERR_MISSING;
    if (r == 0) r = qmf_AviApi_GetContentListCode(index, parent, &found, &code);
    if (r == 0 && found != 0) r = qmf_AviApi_FindLinkListEntry(index, parent, code, content, &found, &position);
    if (r != 0) return r;
    if (found == 0) return QMF_AVI_ERR_MISSING;

    uint16_t nibble = 0, profile = 0, noFile = 0, flag14 = 0, bits6 = 0, flag4 = 0, zone = kQmfAviNoUserCode;
    uint32_t created = 0, modified = 0, sizeHigh = 0, sizeLow = 0, length = 0, serialHigh = 0, serialLow = 0,
             hasZone = 0, blocks = 0;
    qmf_AviMovieInfo info{};
    r = qmf_AviApi_GetContentFlagNibble(index, content, &nibble);
    if (r == 0) r = qmf_AviApi_GetContentCreationTime(index, content, &created);
    if (r == 0) r = qmf_AviApi_GetContentModificationTime(index, content, &modified);
    if (r == 0 && !clip) r = qmf_AviApi_GetContentDuration(index, content, &sizeHigh, &sizeLow);
    if (r == 0) r = qmf_AviApi_GetContentWord32(index, content, &length);
    if (r == 0) r = qmf_AviApi_GetContentRecordNumber(index, content, &profile);
    if (r == 0) r = qmf_AviApi_GetContentSerial(index, content, &serialHigh, &serialLow);
    if (r == 0) r = qmf_AviApi_GetContentFlagBit15(index, content, &noFile);
    if (r == 0 && !clip && noFile == 0) {
        r = qmf_AviApi_GetContentWord46(index, content, &info.word46);
        if (r == 0) r = qmf_AviApi_GetContentWord50(index, content, &info.word50);
        if (r == 0) r = qmf_AviApi_GetContentStringData(index, content, &info.stringId, info.stringData);
    }
    if (r == 0) r = qmf_AviApi_HasEntryUserCode(index, content, &hasZone);
    if (r == 0 && hasZone != 0) r = qmf_AviApi_GetEntryUserCode(index, content, &zone);
    if (r == 0) r = qmf_AviApi_GetEntryBlockCount(index, content, &blocks);
    if (r != 0) return r;
    r = clip ? qmf_AviApi_InsertStillContentEntry(index, parent, position + 1, time, nibble, created, modified, length,
                                                  profile, zone, blocks, copy)
             : qmf_AviApi_InsertMovieContentEntry(index, parent, position + 1, time, nibble, created, modified,
                                                  sizeHigh, sizeLow, length, profile, noFile != 0 ? nullptr : &info,
                                                  zone, blocks, copy);
    // Both halves carry the content's id: the id the insertion took goes back.
    uint32_t nextHigh = 0, nextLow = 0;
    if (r == 0) r = qmf_AviApi_SetContentSerial(index, *copy, serialHigh, serialLow);
    if (r == 0) r = qmf_AviApi_GetNextContentSerial(index, &nextHigh, &nextLow);
    if (r == 0 && (nextHigh | nextLow) != 0) {
        const uint64_t back = div_u64(nextHigh, nextLow) - 1;
        r = qmf_AviApi_SetNextContentSerial(index, static_cast<uint32_t>(back >> 32), static_cast<uint32_t>(back));
    }
    if (r == 0) r = qmf_AviApi_GetContentFlagBit14(index, content, &flag14);
    if (r == 0) r = qmf_AviApi_SetContentFlagBit14(index, *copy, flag14);
    if (r == 0) r = qmf_AviApi_GetContentFlagBits6(index, content, &bits6);
    if (r == 0) r = qmf_AviApi_SetContentFlagBits6(index, *copy, bits6);
    if (r == 0) r = qmf_AviApi_GetContentFlagBit4(index, content, &flag4);
    if (r == 0) r = qmf_AviApi_SetContentFlagBit4(index, *copy, flag4);
    if (r == 0) r = qmf_AviApi_RemoveFromPlayLists(index, content, time);
    if (r == 0)
        r = qmf_AviApi_InsertAfterEverywhere(index, content, *copy, qmf_AviApi_GetPlayListFolderEntryCount,
                                             qmf_AviApi_GetPlayListFolderEntryList,
                                             qmf_AviApi_GetPlayListItemEntryCount,
                                             qmf_AviApi_GetPlayListItemEntryList, qmf_AviApi_InsertPlayListItemEntry,
                                             time, 1);
    return r;
}

// Items of block 201h from the first at or after the split on move to the copy's first
// extension, their positions less the split; the block of both stays current.
uint32_t qmf_AviApi_SplitBlock1Items(qmf_AviIndex* index, qmf_AviEntryId content, qmf_AviEntryId copy, uint32_t time,
                                     uint64_t split) {
    qmf_AviEntryId ext = 0, ext2 = 0;
    uint32_t found = 0, modified = 0, copyModified = 0;
    qmf_AviExt201Header h{};
    uint32_t r = div_first_ext(index, content, &ext);
    if (r == 0 && ext != 0) r = qmf_AviApi_GetExtData201Header(index, ext, &found, &h);
    if (r != 0 || found == 0) return r;
    r = qmf_AviApi_GetContentModificationTime(index, content, &modified);
    uint32_t k = h.recordCount;
    for (uint32_t j = 0; r == 0 && j < h.recordCount && k == h.recordCount; ++j) {
        qmf_AviExt201Record item{};
        r = qmf_AviApi_GetExtData201Records(index, ext, j, 1, &item);
        if (r == 0 && div_read40(item.k0) >= split) k = j;
    }
    if (r == 0 && k == h.recordCount) {
        r = qmf_AviApi_SetExtData201Value(index, ext, modified);
        return r != 0 ? r : qmf_AviApi_SetAttachmentModificationTime(index, ext, time);
    }
    if (r == 0) r = div_ext_or_new(index, copy, time, &ext2);
    if (r == 0) r = qmf_AviApi_GetContentModificationTime(index, copy, &copyModified);
    if (r == 0) r = qmf_AviApi_CreateExtData201(index, ext2, kDivBlock1Version, copyModified, h.bitmap, h.valueB, h.valueC);
    for (uint32_t j = k; r == 0 && j < h.recordCount; ++j) {
        qmf_AviExt201Record item{};
        r = qmf_AviApi_GetExtData201Records(index, ext, j, 1, &item);
        if (r != 0) break;
        div_write40(div_sub_floor(div_read40(item.k0), split), item.k0);
        r = qmf_AviApi_AppendExtData201Records(index, ext2, 1, &item);
    }
    if (r == 0) r = qmf_AviApi_DeleteExtData201Records(index, ext, k, h.recordCount - k, modified);
    if (r == 0) r = qmf_AviApi_ShrinkEntry(index, ext, kDivExtBlocks);
    if (r == 0) r = qmf_AviApi_SetAttachmentModificationTime(index, ext, time);
    return r;
}

// The reference record's entries from the first at or after base + split on move unchanged
// into a new record of the copy, whose base is the old base + split.
uint32_t qmf_AviApi_SplitRefEntries(qmf_AviIndex* index, qmf_AviEntryId content, qmf_AviEntryId copy, uint32_t time,
                                    uint64_t split) {
    qmf_AviEntryId ext = 0, ext2 = 0;
    uint32_t found = 0, modified = 0, copyModified = 0;
    qmf_AviExt203Header h{};
    uint32_t r = div_first_ext(index, content, &ext);
    if (r == 0 && ext != 0) r = qmf_AviApi_GetExtData203Header(index, ext, &found, &h);
    if (r != 0 || found == 0) return r;
    r = qmf_AviApi_GetContentModificationTime(index, content, &modified);
    const uint64_t base = div_read40(h.valueC), at = div_add_sat(split, base);
    uint32_t k = h.recordCount;
    qmf_AviExt203Record chunk[kDivChunk];
    for (uint32_t j = 0; r == 0 && j < h.recordCount && k == h.recordCount; j += kDivChunk) {
        const uint32_t n = h.recordCount - j < kDivChunk ? h.recordCount - j : kDivChunk;
        r = qmf_AviApi_GetExtData203Records(index, ext, j, n, chunk);
        for (uint32_t i = 0; r == 0 && i < n && k == h.recordCount; ++i)
            if (div_read40(chunk[i].r1) >= at) k = j + i;
    }
    if (r == 0 && k == h.recordCount) {
        r = qmf_AviApi_SetExtData203Value(index, ext, modified);
        return r != 0 ? r : qmf_AviApi_SetAttachmentModificationTime(index, ext, time);
    }
    uint8_t newBase[5] = {};
    div_write40(div_add_sat(base, split), newBase);
    if (r == 0) r = div_ext_or_new(index, copy, time, &ext2);
    if (r == 0) r = qmf_AviApi_GetContentModificationTime(index, copy, &copyModified);
    if (r == 0) r = qmf_AviApi_CreateExtData203(index, ext2, kQmfAviRefRecordKind, copyModified, h.valueB, newBase);
    for (uint32_t j = k; r == 0 && j < h.recordCount; j += kDivChunk) {
        const uint32_t n = h.recordCount - j < kDivChunk ? h.recordCount - j : kDivChunk;
        r = qmf_AviApi_GetExtData203Records(index, ext, j, n, chunk);
        if (r == 0) r = qmf_AviApi_AppendExtData203Records(index, ext2, n, chunk);
    }
    if (r == 0) r = qmf_AviApi_DeleteExtData203Records(index, ext, k, h.recordCount - k, modified);
    if (r == 0) r = qmf_AviApi_ShrinkEntry(index, ext, kDivExtBlocks);
    if (r == 0) r = qmf_AviApi_SetAttachmentModificationTime(index, ext, time);
    return r;
}

// The kind of block 202h's items that can be the current item.
constexpr uint16_t kDivCurrentKind = 24646;

// Block 202h's items from the first at or after base + split on move unchanged to a block
// of the copy based at base + split; the content's current item becomes its first item of
// the current kind before them (item 0 when none is), and a content left without items
// before the point gets the default current item.
uint32_t qmf_AviApi_SplitBlock2Items(qmf_AviIndex* index, qmf_AviEntryId content, qmf_AviEntryId copy, uint32_t time,
                                     uint64_t split) {
    qmf_AviEntryId ext = 0, ext2 = 0;
    uint32_t found = 0, modified = 0, copyModified = 0;
    qmf_AviExt202Header h{};
    uint32_t r = div_first_ext(index, content, &ext);
    if (r == 0 && ext != 0) r = qmf_AviApi_GetExtData202Header(index, ext, &found, &h);
    if (r != 0 || found == 0) return r;
    r = qmf_AviApi_GetContentModificationTime(index, content, &modified);
    const uint64_t base = div_read40(h.valueC), at = div_add_sat(split, base);
    const uint32_t count = h.recordCount;
    uint32_t k = count, m = 0;
    bool mFound = false;  // item 0 can be the one: 0 alone does not tell
    qmf_AviExt202Record chunk[kDivChunk];
    for (uint32_t j = 0; r == 0 && j < count && k == count; j += kDivChunk) {
        const uint32_t n = count - j < kDivChunk ? count - j : kDivChunk;
        r = qmf_AviApi_GetExtData202Records(index, ext, j, n, chunk);
        for (uint32_t i = 0; r == 0 && i < n && k == count; ++i) {
            if (div_read40(chunk[i].s0) >= at)
                k = j + i;
            else if (chunk[i].s1 == kDivCurrentKind && !mFound)
                m = j + i, mFound = true;
        }
    }
    if (r != 0) return r;
    const bool reset = (count == 0 && at <= div_read40(h.head.s0)) || k == 0;
    qmf_AviExt202Record fresh{};
    if (reset) r = qmf_AviApi_FillDefaultRecord(h.valueC, &fresh);
    if (r == 0 && (k == count || count == 0)) {
        // Nothing moves: the copy gets no block.
        r = qmf_AviApi_SetExtData202Value(index, ext, modified);
        if (r == 0 && reset) r = qmf_AviApi_SetExtData202HeadRecord(index, ext, &fresh);
        if (r == 0 && !reset && k > 0) r = qmf_AviApi_CopyExtData202RecordToHead(index, ext, m);
        return r != 0 ? r : qmf_AviApi_SetAttachmentModificationTime(index, ext, time);
    }
    uint8_t newBase[5] = {};
    div_write40(div_add_sat(base, split), newBase);
    if (r == 0) r = div_ext_or_new(index, copy, time, &ext2);
    if (r == 0) r = qmf_AviApi_GetContentModificationTime(index, copy, &copyModified);
    if (r == 0)
        r = qmf_AviApi_CreateExtData202(index, ext2, copyModified, h.valueB, newBase, h.bitmap, h.valueD, h.valueE,
                                        h.valueF, h.valueG, h.valueH, &h.head);
    uint32_t m2 = 0;
    bool m2Found = false;
    for (uint32_t j = k; r == 0 && j < count; j += kDivChunk) {
        const uint32_t n = count - j < kDivChunk ? count - j : kDivChunk;
        r = qmf_AviApi_GetExtData202Records(index, ext, j, n, chunk);
        for (uint32_t i = 0; r == 0 && i < n && !m2Found; ++i)
            if (chunk[i].s1 == kDivCurrentKind) m2 = j + i - k, m2Found = true;
        if (r == 0) r = qmf_AviApi_AppendExtData202Records(index, ext2, n, chunk);
    }
    if (r == 0) r = qmf_AviApi_SetExtData202Value(index, ext, modified);
    if (r == 0 && !reset) r = qmf_AviApi_CopyExtData202RecordToHead(index, ext, m);
    if (r == 0) r = qmf_AviApi_SetExtData202Value(index, ext2, copyModified);
    if (r == 0) r = qmf_AviApi_CopyExtData202RecordToHead(index, ext2, m2);
    if (r == 0) r = qmf_AviApi_DeleteExtData202Records(index, ext, k, count - k, modified);
    if (r == 0) r = qmf_AviApi_ShrinkEntry(index, ext, kDivExtBlocks);
    if (r == 0 && reset) r = qmf_AviApi_SetExtData202HeadRecord(index, ext, &fresh);
    if (r == 0) r = qmf_AviApi_SetAttachmentModificationTime(index, ext, time);
    return r;
}

// A half's third block (block 204h) on the entry's first extension, made when missing.
uint32_t div_third_block(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t time, const qmf_AviDividedHalf& half,
                         bool stamp) {
    if (half.thirdBlock == 0) return 0;
    qmf_AviEntryId ext = 0;
    const qmf_AviRcstExt3& e = half.third;
    uint32_t r = div_ext_or_new(index, entry, time, &ext);
    if (r == 0)
        r = qmf_AviApi_CreateExtData204(index, ext, time, e.value, &e.first, e.firstDigits, &e.second, e.secondDigits,
                                        e.tail);
    if (r == 0 && stamp) r = qmf_AviApi_SetAttachmentModificationTime(index, ext, time);
    return r;
}

// Whether the first extension's first (second) block was written with the content's
// modification: such a block is split with the content.
uint32_t qmf_AviApi_IsBlock1Current(qmf_AviIndex* index, qmf_AviEntryId content, uint32_t* flag) {
    return div_block_current(index, content, true, flag);
}

uint32_t qmf_AviApi_IsBlock2Current(qmf_AviIndex* index, qmf_AviEntryId content, uint32_t* flag) {
    return div_block_current(index, content, false, flag);
}

// The third blocks the halves carry: the first part's on the content (its extension stamped
// with the division's time), the second part's on the copy.
uint32_t qmf_AviApi_WriteThirdBlocks(qmf_AviIndex* index, qmf_AviEntryId content, qmf_AviEntryId copy, uint32_t time,
                                     const qmf_AviDividedHalf& first, const qmf_AviDividedHalf& second) {
    uint32_t r = div_third_block(index, content, time, first, true);
    if (r == 0) r = div_third_block(index, copy, time, second, false);
    return r;
}

// A half's fields: its times, length and, for a content with file records, its size and file.
uint32_t div_take_half(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t time, const qmf_AviDividedHalf& half,
                       bool clip) {
    uint32_t r = qmf_AviApi_SetContentCreationTime(index, entry, half.creationTime);
    if (r == 0) r = qmf_AviApi_SetContentModificationTime(index, entry, time);
    if (r == 0) r = qmf_AviApi_SetContentWord32(index, entry, half.length);
    if (clip || r != 0) return r;
    r = qmf_AviApi_SetContentDuration(index, entry, half.fileSizeHigh, half.fileSizeLow);
    if (r == 0) r = qmf_AviApi_SetContentWord46(index, entry, half.fileCreationTime);
    if (r == 0) r = qmf_AviApi_SetContentWord50(index, entry, half.fileModificationTime);
    if (r == 0) r = qmf_AviApi_SetContentStringData(index, entry, half.directoryKind,
                                                    reinterpret_cast<const uint8_t*>(half.path));
    return r;
}

// The pair record of a divided content, held while its stamp is the content's modification
// time before the division (oldTime) and both its values are set, and while a collection of
// the content carries type code 8 in its byte set (the first such is L). A second identifier
// gives the copy the record, with the first identifier cleared, and a place in L; the
// content keeps the first identifier, or loses the record and its place in L when it is
// zero too. Without a second identifier the content keeps the record. Each record written
// is stamped with the division's time.
constexpr uint8_t kDivPairCollectionCode = 8;
constexpr size_t kDivPairIdBytes = 16;

bool div_zero_id(const uint8_t* id) {
    for (size_t i = 0; i < kDivPairIdBytes; ++i)
        if (id[i] != 0) return false;
    return true;
}

// The first collection listing the content whose byte set holds the code; 0 for none.
uint32_t div_pair_collection(qmf_AviIndex* index, qmf_AviEntryId content, qmf_AviEntryId* found) {
    *found = 0;
    uint32_t count = 0;
    uint32_t r = qmf_AviApi_GetCollectionEntryCount(index, content, &count);
    for (uint32_t i = 0; r == 0 && i < count; ++i) {
        qmf_AviEntryId collection = 0;
        uint8_t bytes = 0;
        if ((r = qmf_AviApi_GetCollectionEntryList(index, content, i, 1, &collection)) != 0) break;
        if ((r = qmf_AviApi_GetEntryByteSetCount(index, collection, &bytes)) != 0) break;
        for (uint32_t b = 0; r == 0 && b < bytes; ++b) {
            uint8_t code = 0;
            r = qmf_AviApi_GetEntryByteSetList(index, collection, b, 1, &code);
            if (r == 0 && code == kDivPairCollectionCode) {
                *found = collection;
                return 0;
            }
        }
    }
    return r;
}

uint32_t qmf_AviApi_MovePairRecord(qmf_AviIndex* index, qmf_AviEntryId content, uint32_t oldTime,
                                   qmf_AviEntryId copy, uint32_t time) {
    qmf_AviContentItem9 record{};
    uint32_t present = 0;
    uint32_t r = qmf_AviApi_GetContentItem9(index, content, &present, &record);
    if (r != 0 || present == 0 || record.a != oldTime || record.c == 0 || record.d == 0) return r;
    qmf_AviEntryId collection = 0;
    if ((r = div_pair_collection(index, content, &collection)) != 0 || collection == 0) return r;
    const bool shared = !div_zero_id(record.y);
    if (shared) {
        if ((r = qmf_AviApi_SetContentItem9(index, copy, &record)) != 0) return r;
        if ((r = qmf_AviApi_AppendCollectionMemberEntry(index, collection, time, copy)) != 0) return r;
        std::memset(record.y, 0, sizeof record.y);
    }
    record.a = time;
    if (!shared || !div_zero_id(record.x) || !div_zero_id(record.y)) {
        r = qmf_AviApi_SetContentItem9(index, content, &record);
    } else {
        r = qmf_AviApi_DeleteContentItem9(index, content);
        if (r == 0) r = qmf_AviApi_RemoveCollectionMemberEntry(index, collection, time, content);
    }
    if (r != 0 || !shared) return r;
    if ((r = qmf_AviApi_GetContentItem9(index, copy, &present, &record)) != 0) return r;
    if (present == 0) return QMF_AVI_ERR_INTERNAL;
    std::memset(record.x, 0, sizeof record.x);
    record.a = time;
    return qmf_AviApi_SetContentItem9(index, copy, &record);
}

uint32_t qmf_AviApi_DivideAtTime(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t time, uint64_t split,
                                 uint32_t chain, const qmf_AviDividedHalf& first, const qmf_AviDividedHalf& second,
                                 bool clip, qmf_AviEntryId* out) {
    uint32_t b1 = 0, b2 = 0, ref = 0, oldTime = 0;
    qmf_AviEntryId previous = 0, next = 0, copy = 0;
    uint32_t r = qmf_AviApi_GetContentModificationTime(index, entry, &oldTime);
    if (r == 0) r = qmf_AviApi_IsBlock1Current(index, entry, &b1);
    if (r == 0) r = qmf_AviApi_IsBlock2Current(index, entry, &b2);
    if (r == 0) r = qmf_AviApi_IsContentRefCurrent(index, entry, &ref);
    if (r == 0 && !clip) r = qmf_AviApi_GetContentLinks(index, entry, &previous, &next);
    if (r == 0) r = qmf_AviApi_DuplicateContent(index, entry, time, clip, &copy);
    if (r != 0) return r;
    *out = copy;  // made: it stays whatever follows
    r = div_take_half(index, entry, time, first, clip);
    if (r == 0) r = div_take_half(index, copy, time, second, clip);
    if (r == 0 && !clip && chain == 0) {
        r = qmf_AviApi_LinkContent(index, entry, previous, 0, 1);
        if (r == 0) r = qmf_AviApi_LinkContent(index, copy, 0, next, 1);
    } else if (r == 0 && !clip) {
        r = qmf_AviApi_LinkContent(index, copy, entry, next, 1);
    }
    if (r == 0 && b1 != 0) r = qmf_AviApi_SplitBlock1Items(index, entry, copy, time, split);
    if (r == 0 && b2 != 0) r = qmf_AviApi_SplitBlock2Items(index, entry, copy, time, split);
    if (r == 0 && ref != 0) r = qmf_AviApi_SplitRefEntries(index, entry, copy, time, split);
    if (r == 0) r = qmf_AviApi_WriteThirdBlocks(index, entry, copy, time, first, second);
    if (r == 0) r = qmf_AviApi_MovePairRecord(index, entry, oldTime, copy, time);
    return r;
}

// The 90 kHz ticks of a content's files: each file's length in whole frame periods of its
// profile's frame rate (90 ticks a millisecond without a profile or a rate).
uint32_t qmf_AviApi_SumFileTicks(qmf_AviIndex* index, qmf_AviEntryId content, uint32_t mode, uint64_t* total) {
    uint32_t n = 0;
    qmf_AviEntryId table = 0;
    *total = 0;
    uint32_t r = qmf_AviApi_GetSubContentEntryCount(index, content, &n);
    if (r == 0 && n != 0) r = qmf_AviApi_GetRecordRegistry(index, &table);
    for (uint32_t i = 0; r == 0 && i < n; ++i) {
        qmf_AviEntryId file = 0;
        uint32_t length = 0, period = 0;
        uint16_t profile = 0;
        r = qmf_AviApi_GetSubContentEntryList(index, content, i, 1, &file);
        if (r == 0) r = qmf_AviApi_GetContentWord32(index, file, &length);
        if (r == 0) r = qmf_AviApi_GetContentRecordNumber(index, file, &profile);
        if (r == 0 && profile != 0 && table != 0) {
            qmf_AviRegistryRecord record{};
            r = qmf_AviApi_GetRecordRegistryItemList(index, table, profile - 1u, 1, &record);
            // The average frame rate is the profile's word 9, in 16.16 frames a second.
            const uint32_t rate = record.middle[6];
            if (r == 0) r = qmf_AviApi_RateToTicks(index, rate, &period);
        }
        uint32_t high = 0, low = 0;
        if (period != 0)
            qmf_AviApi_TimeToTicks(mode, period, length, &high, &low);
        else
            qmf_AviApi_TimeToTicks(0, 0, length, &high, &low);
        *total = div_add_sat(*total, div_u64(high, low));
    }
    return r;
}

// Hands files fileNumber on of the content to a copy behind it, their lengths and sizes
// with them; the reference record is cut where the files the content keeps end.
uint32_t div_at_file(qmf_AviIndex* index, qmf_AviEntryId content, uint32_t fileNumber, uint32_t time,
                     qmf_AviEntryId* out) {
    uint32_t b2 = 0, ref = 0, count = 0, length = 0, sizeHigh = 0, sizeLow = 0, found = 0, position = 0, oldTime = 0;
    uint8_t code = 0;
    qmf_AviEntryId copy = 0;
    uint32_t r = qmf_AviApi_GetContentModificationTime(index, content, &oldTime);
    if (r == 0) r = qmf_AviApi_IsBlock2Current(index, content, &b2);
    if (r == 0) r = qmf_AviApi_IsContentRefCurrent(index, content, &ref);
    if (r == 0) r = qmf_AviApi_GetSubContentEntryCount(index, content, &count);
    if (r == 0) r = qmf_AviApi_GetContentWord32(index, content, &length);
    if (r == 0) r = qmf_AviApi_GetContentDuration(index, content, &sizeHigh, &sizeLow);
    if (r == 0) r = qmf_AviApi_GetContentListCode(index, content, &found, &code);
    if (r == 0) r = qmf_AviApi_DuplicateContent(index, content, time, false, &copy);
    if (r != 0) return r;
    *out = copy;
    uint64_t size = div_u64(sizeHigh, sizeLow), copySize = 0;
    uint32_t copyLength = 0, copyCreated = 0;
    for (uint32_t i = fileNumber; r == 0 && i < count; ++i) {
        qmf_AviEntryId file = 0;
        uint32_t fileLength = 0, fh = 0, fl = 0;
        r = qmf_AviApi_GetSubContentEntryList(index, content, fileNumber, 1, &file);
        // The file moves in the tree and in the file lists.
        if (r == 0) r = qmf_AviApi_FindLinkListEntry(index, content, code, file, &found, &position);
        if (r == 0 && found == 0) r = QMF_AVI_ERR_MISSING;
        if (r == 0) r = qmf_AviApi_MoveLinkListEntry(index, content, code, position, copy, code, i - fileNumber);
        if (r == 0) r = qmf_AviApi_RemoveSubContentEntry(index, content, file);
        if (r == 0) r = qmf_AviApi_InsertSubContentEntry(index, copy, i - fileNumber, file);
        if (r == 0) r = qmf_AviApi_GetContentWord32(index, file, &fileLength);
        if (r == 0) r = qmf_AviApi_GetContentDuration(index, file, &fh, &fl);
        if (r == 0 && i == fileNumber) r = qmf_AviApi_GetContentCreationTime(index, file, &copyCreated);
        if (r != 0) break;
        length = length > fileLength ? length - fileLength : 0;
        size = div_sub_floor(size, div_u64(fh, fl));
        copyLength = copyLength > 0xFFFFFFFFu - fileLength ? 0xFFFFFFFFu : copyLength + fileLength;
        copySize = div_add_sat(copySize, div_u64(fh, fl));
    }
    if (r == 0) r = qmf_AviApi_SetContentWord32(index, content, length);
    if (r == 0) r = qmf_AviApi_SetContentDuration(index, content, uint32_t(size >> 32), uint32_t(size));
    if (r == 0) r = qmf_AviApi_SetContentModificationTime(index, content, time);
    if (r == 0) r = qmf_AviApi_SetContentWord32(index, copy, copyLength);
    if (r == 0) r = qmf_AviApi_SetContentDuration(index, copy, uint32_t(copySize >> 32), uint32_t(copySize));
    if (r == 0) r = qmf_AviApi_SetContentCreationTime(index, copy, copyCreated);
    if (r == 0) r = qmf_AviApi_SetContentModificationTime(index, copy, time);
    uint64_t kept = 0;
    if (r == 0 && (b2 != 0 || ref != 0)) r = qmf_AviApi_SumFileTicks(index, content, kDivModeFrames, &kept);
    if (r == 0 && b2 != 0) r = qmf_AviApi_SplitBlock2Items(index, content, copy, time, kept);
    if (r == 0 && ref != 0) r = qmf_AviApi_SplitRefEntries(index, content, copy, time, kept);
    if (r == 0) r = qmf_AviApi_MovePairRecord(index, content, oldTime, copy, time);
    return r;
}

uint32_t div_insert_reference(qmf_AviIndex* index, qmf_AviEntryId source, uint32_t, uint32_t position,
                              qmf_AviEntryId destination) {
    return qmf_AviApi_InsertReferenceEntry(index, source, position, destination);
}

uint32_t div_kind(qmf_AviIndex* index, qmf_AviEntryId entry, uint8_t want) {
    uint8_t kind = 0;
    uint32_t r = qmf_AviApi_GetEntryKind(index, entry, &kind);
    return r != 0 ? r : kind != want ? QMF_AVI_ERR_ENTRY_TYPE : 0;
}

}  // namespace

uint32_t qmf_AviApi_DivideContent(qmf_AviIndex* index, qmf_AviEntryId content, uint32_t mode, uint32_t time,
                                  uint32_t splitHigh, uint32_t splitLow, uint32_t chain,
                                  const qmf_AviDividedHalf* first, const qmf_AviDividedHalf* second,
                                  qmf_AviEntryId* newContent) {
    if (index == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (first == nullptr || second == nullptr || newContent == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    *newContent = 0;
    qmf_AviEntryId owner = 0;
    uint32_t files = 0;
    uint32_t r = div_kind(index, content, kDivMovieKind);
    if (r == 0) r = qmf_AviApi_GetSubContentParent(index, content, &owner);
    if (r == 0) r = qmf_AviApi_GetSubContentEntryCount(index, content, &files);
    if (r != 0) return r;
    if (owner != 0 || files != 0 || mode != kDivModeFrames) return QMF_AVI_ERR_NOT_USABLE;
    return qmf_AviApi_DivideAtTime(index, content, time, div_u64(splitHigh, splitLow), chain, *first, *second, false,
                                   newContent);
}

uint32_t qmf_AviApi_DivideKind18Entry(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t mode, uint32_t time,
                                      uint32_t splitHigh, uint32_t splitLow, const qmf_AviDividedHalf* first,
                                      const qmf_AviDividedHalf* second, qmf_AviEntryId* newEntry) {
    if (index == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (first == nullptr || second == nullptr || newEntry == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    *newEntry = 0;
    uint32_t r = div_kind(index, entry, kDivStillKind);
    if (r != 0) return r;
    if (mode != kDivModeClips) return QMF_AVI_ERR_NOT_USABLE;
    r = qmf_AviApi_DivideAtTime(index, entry, time, div_u64(splitHigh, splitLow), 0, *first, *second, true, newEntry);
    // A clip's copy also follows it wherever it is referred to.
    if (r == 0)
        r = qmf_AviApi_InsertAfterEverywhere(index, entry, *newEntry, qmf_AviApi_GetReferenceSrcEntryCount,
                                             qmf_AviApi_GetReferenceSrcEntryList, qmf_AviApi_GetReferenceDstEntryCount,
                                             qmf_AviApi_GetReferenceDstEntryList, div_insert_reference, time, 0);
    return r;
}

uint32_t qmf_AviApi_DivideContentAtFile(qmf_AviIndex* index, qmf_AviEntryId content, uint32_t fileNumber,
                                        uint32_t mode, uint32_t time, qmf_AviEntryId* newContent) {
    if (index == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (newContent == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    *newContent = 0;
    uint32_t count = 0;
    uint32_t r = div_kind(index, content, kDivMovieKind);
    if (r != 0) return r;
    if (mode != kDivModeFrames) return QMF_AVI_ERR_NOT_USABLE;
    r = qmf_AviApi_GetSubContentEntryCount(index, content, &count);
    if (r != 0) return r;
    if (fileNumber < 1 || fileNumber >= count) return QMF_AVI_ERR_RANGE;
    return div_at_file(index, content, fileNumber, time, newContent);
}

uint32_t qmf_AviApi_DivideContentFile(qmf_AviIndex* index, qmf_AviEntryId content, uint32_t fileNumber,
                                      uint32_t mode, uint32_t time, uint32_t splitHigh, uint32_t splitLow,
                                      uint32_t chain, const qmf_AviDividedHalf* first,
                                      const qmf_AviDividedHalf* second, qmf_AviEntryId* newContent,
                                      qmf_AviEntryId* newFile) {
    if (index == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (first == nullptr || second == nullptr || newContent == nullptr || newFile == nullptr)
        return QMF_AVI_ERR_BAD_ARGUMENT;
    *newContent = 0;
    *newFile = 0;
    uint32_t count = 0, length = 0, fileLength = 0, sh = 0, sl = 0, fh = 0, fl = 0;
    qmf_AviEntryId file = 0;
    uint32_t r = div_kind(index, content, kDivMovieKind);
    if (r != 0) return r;
    if (mode != kDivModeFrames) return QMF_AVI_ERR_NOT_USABLE;
    r = qmf_AviApi_GetSubContentEntryCount(index, content, &count);
    if (r == 0 && fileNumber >= count) r = QMF_AVI_ERR_RANGE;
    if (r == 0) r = qmf_AviApi_GetSubContentEntryList(index, content, fileNumber, 1, &file);
    if (r == 0) r = qmf_AviApi_GetContentWord32(index, content, &length);
    if (r == 0) r = qmf_AviApi_GetContentDuration(index, content, &sh, &sl);
    if (r == 0) r = qmf_AviApi_GetContentWord32(index, file, &fileLength);
    if (r == 0) r = qmf_AviApi_GetContentDuration(index, file, &fh, &fl);
    if (r != 0) return r;
    // The content's length and size take the two halves in place of the file's.
    uint64_t sum = uint64_t(length) + first->length + second->length;
    sum = sum > fileLength ? sum - fileLength : 0;
    const uint32_t newLength = sum > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(sum);
    const uint64_t size = div_add_sat(div_add_sat(div_sub_floor(div_u64(sh, sl), div_u64(fh, fl)),
                                                  div_u64(first->fileSizeHigh, first->fileSizeLow)),
                                      div_u64(second->fileSizeHigh, second->fileSizeLow));
    r = qmf_AviApi_SetContentWord32(index, content, newLength);
    if (r == 0) r = qmf_AviApi_SetContentDuration(index, content, uint32_t(size >> 32), uint32_t(size));
    if (r == 0)
        r = qmf_AviApi_DivideAtTime(index, file, time, div_u64(splitHigh, splitLow), chain, *first, *second, false,
                                    newFile);
    // The file's copy is the content's next file, and the content divides behind the file.
    if (r == 0) r = qmf_AviApi_InsertSubContentEntry(index, content, fileNumber + 1, *newFile);
    if (r == 0) r = div_at_file(index, content, fileNumber + 1, time, newContent);
    return r;
}
