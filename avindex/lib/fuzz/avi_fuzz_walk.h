// What the fuzz target and the damaged-file cases do with a property file: read it to
// state 18, walk every entry's fields and sub-records, change the index a little and
// flush. Any result is fine; a crash, a hang or a read outside a buffer is not.
#pragma once

#include <vector>

#include "avindex/lib/avi_lib.h"

// Returns the result of the read (0 when the index reached a usable state).
inline uint32_t avi_fuzz_walk(qmf_AviFile* file) {
    static const qmf_AviSectionConfig section{1u << 16, 8};
    static const qmf_AviAreaConfig area{64 * 1024, 4, 16};
    qmf_AviIndex* index = nullptr;
    uint32_t r = qmf_AviApi_NewAVIndex(&index);
    // No index was made, so there is nothing to delete.
    if (r != 0) return r;
    r = qmf_AviApi_ReadPropFile(index, file, &section, &area);
    qmf_AviDb* db = nullptr;
    uint32_t perm[2] = {};
    // Asked even when the read failed, so this getter also meets an index that has no usable
    // database.
    qmf_AviApi_GetAccessPermission(index, &perm[0], &perm[1]);
    if (r == 0 && qmf_AviApi_GetDatabaseCore(index, &db) == 0) {
        qmf_AviBlockFile* blocks = nullptr;
        uint32_t count = 0;
        qmf_AviDb_GetEntryBlockFile(db, &blocks);
        qmf_AviBlockFile_GetRecordCount(blocks, &count);
        std::vector<uint8_t> payload;
        qmf_AviEntryId root = 0, last = 0;
        qmf_AviDb_GetRootEntry(db, &root);
        // Block numbers start at 1 and count itself is included.
        for (uint32_t b = 1; b <= count; ++b) {
            uint32_t state = 0, subs = 0, chain = 0, u = 0;
            // Blocks in any state but 1 are passed over, and so are those whose state cannot be
            // read.
            if (qmf_AviDb_GetBlockState(db, b, &state) != 0 || state != 1) continue;
            // Set before the checks that may skip the rest of the block, so the changes at the end
            // can land on a block whose sub-records were unreadable.
            last = b;
            uint8_t kind = 0;
            uint16_t word = 0;
            qmf_AviEa_GetEntryKind(db, b, &kind);
            qmf_AviEa_GetContentFlagWord(db, b, &word);
            qmf_AviEa_GetContentCreationTime(db, b, &u);
            qmf_AviDb_GetEntryBlockCount(db, b, &chain);
            if (qmf_AviEa_GetSubRecordCount(db, b, &subs) != 0) continue;
            std::vector<qmf_AviSubRecordInfo> info(subs);
            if (subs != 0 && qmf_AviEa_GetSubRecordList(db, b, 0, subs, info.data()) != 0) continue;
            for (uint32_t s = 0; s < subs; ++s) {
                // Sized from the length the file states, so the read has room for exactly what it
                // asks for. The vector is reused from one sub-record to the next.
                payload.resize(info[s].payloadLength);
                if (!payload.empty()) qmf_AviEa_ReadSubRecord(db, b, s, 0, info[s].payloadLength, payload.data());
            }
            uint32_t links = 0, ids = 0, found = 0, at = 0;
            uint8_t code = 0;
            qmf_AviEntryId first = 0;
            if (qmf_AviPeda_GetLinkCount(db, b, 2, &links) == 0 && links != 0) {
                // Looks up the link it has just fetched, so the search runs with an id taken from
                // the list itself.
                qmf_AviPeda_GetLinkRange(db, b, 2, 0, 1, &first);
                qmf_AviPeda_FindLink(db, b, 2, first, &found, &at);
            }
            // Changes the entry during the walk, so later reads in this round see the altered
            // data.
            if (qmf_AviPeda_GetIdCount(db, b, 268, &ids) == 0 && ids != 0) qmf_AviPeda_RemoveIdAll(db, b, 268, 0);
            qmf_AviPeda_FindLinkListByClass(db, b, &found, &code);
            qmf_AviPeda_GetBookmarkTimeOffset(db, b, &u);
            uint32_t coded = 0, length = 0, flag = 0;
            if (qmf_AviPeda_GetCodedItemCount(db, b, &coded) == 0 && coded != 0) {
                std::vector<qmf_AviCodedItemInfo> items(coded);
                qmf_AviPeda_ListCodedItems(db, b, 0, coded, items.data());
                qmf_AviPeda_SetCodedItem(db, b, 9, 2, reinterpret_cast<const uint8_t*>("ab"));
            }
            const qmf_AviExtKey key{1, 2, 3, 1};
            qmf_AviPeda_ExtDataExists(db, b, &key, &found, &length, &flag);
            qmf_AviPeda_ShortExtDataExists(db, b, &key, &found, &length, &flag);
            if (qmf_AviPeda_GetExtDataCount(db, b, &coded) == 0 && coded != 0)
                qmf_AviPeda_WriteExtData(db, b, &key, 4, 2, reinterpret_cast<const uint8_t*>("cd"));
            uint32_t size = 0;
            if (qmf_AviPeda_GetByteArraySize(db, b, &size) == 0 && size != 0) {
                payload.resize(size);
                qmf_AviPeda_ReadBytes(db, b, 0, size, payload.data());
            }
        }
        // Changes: a new entry, some bytes in and out of the last one, a shrink, a deletion.
        qmf_AviEntryId made = 0;
        const uint8_t bytes[40] = {1, 2, 3};
        if (qmf_AviDb_CreateEntry(db, root, 0x02, 2, &made) == 0) {
            uint32_t sub = 0;
            if (qmf_AviEa_AppendSubRecord(db, made, 308, &sub) == 0)
                qmf_AviEa_InsertSubRecordBytes(db, made, sub, 0, sizeof bytes, bytes);
        }
        // Stays 0 when no block had state 1.
        if (last != 0) {
            uint32_t used = 0;
            // The bytes go in at the middle and the same range is taken out: with used at 100, 40
            // bytes enter at 50 and leave from 50. Very small entries are left alone.
            if (qmf_AviDb_ReadEntryU32(db, last, 4, &used) == 0 && used > 16) {
                qmf_AviDb_InsertEntryData(db, last, used / 2, sizeof bytes, bytes);
                qmf_AviDb_DeleteEntryData(db, last, used / 2, sizeof bytes);
                qmf_AviDb_ShrinkEntry(db, last, 1);
            }
            // The root is kept, so the flush below still has a tree to write.
            if (last != root) qmf_AviDb_DeleteEntry(db, last);
        }
        // The result is dropped on purpose of the contract above: r keeps reporting the read
        // alone.
        qmf_AviApi_Flush(index);
    }
    // Runs after a failed read as well. The file stays open, and closing it is left to the caller.
    qmf_AviApi_DeleteAVIndex(index);
    return r;
}
