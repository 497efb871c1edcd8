// What the API fuzz target and the script cases do: a new index with a thumbnail and an
// extension area, then calls and their arguments taken from the bytes (entries, extension
// blocks 205h to 201h, segment tables, extension items, thumbnail data, raw damage to the
// blocks, pair records and collections of type code 8, movies of files in them, the divisions
// of contents), then a flush, and the property file read back and walked (avi_fuzz_walk.h).
// Any result is fine; a crash, a hang, a leak or a read outside a buffer is not.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "avindex/lib/avi_lib.h"
#include "avindex/lib/fuzz/avi_fuzz_walk.h"
#include "platform/sys/sys.h"

// Turns a byte string into a run of library calls, so the same bytes give the same sequence on
// every run. A small reader hands out bytes and then zeros, and the driver uses it to choose an
// operation, an entry and the arguments in each round. Two id pools carry state between rounds, so
// entries made by one case become the operands of later ones. Set-up and flush stop at the first
// error, while results inside the loop never end it. The index is deleted before the property file
// is read back through a second index, and the files are closed last.
class AviFuzzScript {
public:
    // Keeps the pointer without copying, so the bytes must outlive the script object.
    AviFuzzScript(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    // Tested between rounds but not inside one, so a round that starts on the last byte still
    // finishes, with zeros for the rest of its arguments.
    bool more() const { return at_ < size_; }
    // Past the end it gives 0 and leaves at_ alone, so no case needs a length check. With one byte
    // left, a u32 consumes it and takes three zeros.
    uint8_t u8() { return at_ < size_ ? data_[at_++] : 0; }
    uint16_t u16() { return static_cast<uint16_t>(u8() << 8 | u8()); }
    uint32_t u32() { return uint32_t(u16()) << 16 | u16(); }
    // Writes exactly n bytes to out, zeros included once the script has run dry, so the caller's
    // array is never left partly unset.
    void bytes(uint8_t* out, size_t n) {
        for (size_t i = 0; i < n; ++i) out[i] = u8();
    }

private:
    const uint8_t* data_;
    // at_ never passes size_, because u8 is the one place that advances it and it tests the bound
    // first.
    size_t size_, at_ = 0;
};

// Runs the script on new files named after prefix; returns the read-back's result.
inline uint32_t avi_fuzz_api(const uint8_t* data, size_t size, const std::string& prefix, uint32_t maxCalls = 400) {
    static const qmf_AviSectionConfig section{1u << 16, 8};
    static const qmf_AviAreaConfig area{64 * 1024, 4, 4};
    // Value-initialised, so a file that was never opened has a null handle and the clean-up loops
    // can tell it from an open one.
    std::vector<qmf_AviFile> files(3);
    const char* names[3] = {".INP", ".INT", ".EXT"};
    for (int i = 0; i < 3; ++i) {
        std::string path = prefix + names[i];
        sys::host_path(path, true);
        if (qmf_avi_FOpen(path.c_str(), &files[i], QMF_AVI_OPEN_CREATE) != 0) {
            // A failure on the second or third file still has to close those opened before it. No
            // index exists yet at this point, so there is nothing else to release.
            for (auto& f : files)
                if (f.handle != nullptr) qmf_avi_FClose(&f);
            return QMF_AVI_ERR_IO;
        }
    }
    AviFuzzScript s(data, size);
    // Both stay null until set-up succeeds. The tail of the function tests index, because a failed
    // set-up also ends there rather than returning early.
    qmf_AviIndex* index = nullptr;
    qmf_AviDb* db = nullptr;
    const qmf_AviCreateParams params{8192, 2, 266, 1, 1000, 2000, 0};
    const qmf_AviPictureFormat format{1, 2, 3, 4};
    // The first script byte is spent here, before any round. Its low bit goes to all three create
    // calls, so one run uses the same setting for each file.
    const uint8_t mapBlocks = s.u8() & 1;
    // From here r holds the first error. Each later step runs only while it is 0, and a non-zero r
    // also skips the call loop, the flush and the read-back.
    uint32_t r = qmf_AviApi_NewAVIndex(&index);
    if (r == 0) r = qmf_AviApi_SetThumbPictFileAccessFlag(index, 1);
    if (r == 0)
        r = qmf_AviApi_CreatePropFile(index, &files[0], reinterpret_cast<const uint8_t*>("AVIN0001.INP"), &params,
                                      5, 256, 32, &section, &area, 1, mapBlocks);
    // Filled in by the thumbnail file's creation and passed on by cases 11 and 13, which can run
    // only if that creation returned 0.
    uint32_t thumbArea = 0;
    if (r == 0)
        r = qmf_AviApi_CreateThumbPictFile(index, &files[1], reinterpret_cast<const uint8_t*>("AVIN0001.INT"), &format,
                                           64, 8, &area, mapBlocks, &thumbArea);
    if (r == 0)
        r = qmf_AviApi_CreateExtensionFile(index, &files[2], reinterpret_cast<const uint8_t*>("AVIN0001.EXT"), 64, 8,
                                           &area, mapBlocks);
    // The core handle comes from the same index, so the cases can mix index-level and core-level
    // calls on the same entries.
    if (r == 0) r = qmf_AviApi_GetDatabaseCore(index, &db);
    // Starts with id 1 and never shrinks, so the modulo that picks an entry cannot divide by zero.
    // The cases stop adding at 64 ids; entries made after that exist in the index but are not
    // picked from this pool.
    std::vector<qmf_AviEntryId> entries{1};
    std::vector<qmf_AviEntryId> contents;  // the movies and clips made, for the pair records and divisions
    // 50 is listed twice, so half of the picks in case 0 ask for it.
    static const uint32_t kinds[] = {2, 0x12, 50, 50};
    // The size of this table and of the two below is written out as the modulus where they are
    // indexed (5 here, 4 for the others). Adding a value means changing that modulus too, or the
    // value is never picked.
    static const uint32_t markTypes[] = {1, 77, 0x30000001, 0x30010002, 0x10010003};
    static const uint16_t segTypes[] = {1, 2, 0x8001, 0x8002};
    static const qmf_AviExtKey rawKeys[] = {{0x205, 0x55C4, 0, 0}, {0x202, 0x55C4, 0, 0}, {0x203, 0x55C4, 0, 0},
                                            {0x201, 0, 0, 0}};
    // Shared by several cases. The largest insert from it is 399 bytes (case 11) and the largest
    // read into it is 255, so 512 covers both.
    uint8_t buffer[512];
    // A round takes at least three bytes: operation, entry and n. The cases do not assign r, so
    // the loop ends when the script runs out or maxCalls is reached.
    for (uint32_t call = 0; r == 0 && s.more() && call < maxCalls; ++call) {
        const uint8_t op = s.u8();
        const qmf_AviEntryId e = entries[s.u8() % entries.size()];
        // From 0 to 4, which is why the record, mark and id arrays below have four elements.
        // Raising the modulus means enlarging them. Zero is passed on as well, so empty lists get
        // exercised.
        const uint32_t n = s.u8() % 5;
        // Gives 0 to 22. There is no case 19, so that value alone reaches default: an operation
        // byte of 42 gives 42 % 23 = 19. A new case needs the modulus raised, which changes the
        // meaning of existing scripts.
        switch (op % 23) {
            case 0: {
                qmf_AviEntryId made = 0;
                // The creation is evaluated before the size test, so the entry is made even when
                // the pool is full and is merely not remembered.
                if (qmf_AviDb_CreateEntry(db, e, kinds[s.u8() % 4], 1, &made) == 0 && entries.size() < 64)
                    entries.push_back(made);
                break;
            }
            case 1: {
                uint8_t g[16];
                s.bytes(g, sizeof g);
                qmf_AviApi_CreateExtData205(index, e, s.u32(), s.u32(), s.u8(), 1, 2, 3, 4, g);
                break;
            }
            case 2: {
                qmf_AviMark m[4];
                uint32_t ids[4];
                // Fills all four marks whatever n is, so the number of script bytes used does not
                // depend on n.
                for (auto& x : m) {
                    x = qmf_AviMark{0, s.u8(), markTypes[s.u8() % 5], {}};
                    s.bytes(x.data, sizeof x.data);
                }
                qmf_AviApi_AppendMarkList(index, e, n, m, ids);
                qmf_AviMark back[4];
                // The start index runs to 7 and is unrelated to how many marks exist, so ranges
                // that begin or end beyond the table are requested too.
                qmf_AviApi_GetMarkList(index, e, s.u8() % 8, n, back);
                break;
            }
            case 3: {
                qmf_AviSegmentEntry x[4] = {};
                uint32_t ids[4];
                const uint16_t type = segTypes[s.u8() % 4];
                // An odd byte appends. An even one inserts at index 0 to 3, which may lie beyond
                // the present end of the list.
                if (s.u8() & 1) qmf_AviApi_AppendSegmentEntryList(index, e, type, n, x, ids);
                else qmf_AviApi_InsertSegmentEntryList(index, e, type, s.u8() % 4, n, x, ids);
                qmf_AviSegmentEntry back[4];
                qmf_AviApi_GetSegmentEntryList(index, e, type, s.u8() % 4, n, back);
                break;
            }
            case 4: {
                qmf_AviSegmentRecord x[4] = {};
                uint32_t ids[4];
                const uint16_t type = segTypes[s.u8() % 4];
                // Index of the segment entry that the record calls work on. It is drawn without
                // asking how many entries case 3 has made, so it may name none.
                const uint32_t entry = s.u8() % 4;
                // The type code is drawn independently of the choice between the two record forms,
                // and both getters then run with it, so a form is also tried on codes it may not
                // match.
                if (s.u8() & 1) qmf_AviApi_AppendType2SegmentRecordList(index, e, type, entry, n, x, ids);
                else qmf_AviApi_InsertType1SegmentRecordList(index, e, type, entry, s.u8() % 4, n, x, ids);
                qmf_AviSegmentRecord back[4];
                qmf_AviApi_GetType1SegmentRecordList(index, e, type, entry, 0, n, back);
                qmf_AviApi_GetType2SegmentRecordList(index, e, type, entry, 0, n, back);
                qmf_AviApi_SetType1SegmentRecordFlag(index, e, type, entry, s.u8() % 4, 0);
                break;
            }
            case 5: {
                const uint16_t type = segTypes[s.u8() % 4];
                // Removes either whole segment entries or records inside one entry. The flag call
                // after it uses a fresh index, which may name an entry that has just gone.
                if (s.u8() & 1) qmf_AviApi_DeleteSegmentEntryList(index, e, type, s.u8() % 4, n, 1);
                else qmf_AviApi_DeleteType1SegmentRecordList(index, e, type, s.u8() % 4, s.u8() % 4, n, 1);
                qmf_AviApi_SetSegmentEntryFlag(index, e, type, s.u8() % 4, 0);
                break;
            }
            case 6: {
                uint8_t bitmap[8] = {}, c[5] = {}, d[16] = {};
                // Only the last two of the eight bitmap bytes vary; the rest stay zero.
                bitmap[6] = s.u8();
                bitmap[7] = s.u8();
                qmf_AviExt202Record x[4] = {};
                // Creation comes first so that the calls below have a block to work on. Its result
                // is ignored, so on an entry that already has one, or cannot take one, they still
                // run against whatever is there.
                qmf_AviApi_CreateExtData202(index, e, 1, 2, c, bitmap, d, 1, 2, 3, 4, x);
                qmf_AviApi_AppendExtData202Records(index, e, n, x);
                // Reads back into the array that was just appended; its contents are not needed
                // again.
                qmf_AviApi_GetExtData202Records(index, e, s.u8() % 4, n, x);
                qmf_AviApi_CopyExtData202RecordToHead(index, e, s.u8() % 4);
                qmf_AviApi_DeleteExtData202Records(index, e, s.u8() % 4, n, 1);
                uint32_t found = 0;
                qmf_AviExt202Header h;
                qmf_AviApi_GetExtData202Header(index, e, &found, &h);
                break;
            }
            case 7: {
                uint8_t bitmap[16] = {}, c[16] = {};
                bitmap[14] = s.u8();
                bitmap[15] = s.u8();
                qmf_AviExt201Record x[4] = {};
                // An odd byte selects 0x0100 and an even one 0x0101, as in case 8.
                qmf_AviApi_CreateExtData201(index, e, s.u8() & 1 ? 0x0100 : 0x0101, 1, bitmap, 2, c);
                qmf_AviApi_AppendExtData201Records(index, e, n, x);
                qmf_AviApi_GetExtData201Records(index, e, s.u8() % 4, n, x);
                qmf_AviApi_DeleteExtData201Records(index, e, s.u8() % 4, n, 1);
                break;
            }
            case 8: {
                uint8_t c[5] = {};
                qmf_AviExt203Record x[4] = {};
                qmf_AviApi_CreateExtData203(index, e, s.u8() & 1 ? 0x0100 : 0x0101, 1, 2, c);
                // Insert precedes append, so in a newly created block with no records any start
                // index above 0 is already past the end.
                qmf_AviApi_InsertExtData203Records(index, e, s.u8() % 4, n, x);
                qmf_AviApi_AppendExtData203Records(index, e, n, x);
                qmf_AviApi_GetExtData203Records(index, e, s.u8() % 4, n, x);
                qmf_AviApi_DeleteExtData203Records(index, e, s.u8() % 4, n, 1);
                qmf_AviFlagFields f{};
                uint8_t digits[8] = {};
                qmf_AviApi_CreateExtData204(index, e, 1, 2, &f, digits, &f, digits, 3);
                break;
            }
            case 9: {
                // Three bytes make the key, so each part stays within 0 to 255 and the block keys
                // in rawKeys, whose first part is above 0x200, cannot be formed here.
                qmf_AviExtKey k{s.u8(), s.u8(), s.u8(), 0};
                const uint32_t len = s.u16() % 300;
                std::memset(buffer, 0x33, sizeof buffer);
                qmf_AviDb_CreateExtensionData(db, e);
                qmf_AviDb_AddExtensionItem(db, e, &k, s.u8() & 1);
                // Up to 299 bytes go in at an offset up to 255. The read that follows draws its
                // own offset and length, so it can reach beyond what was stored.
                qmf_AviDb_InsertExtensionItemBytes(db, e, &k, s.u8(), len, buffer);
                qmf_AviDb_ReadExtensionItem(db, e, &k, s.u8(), s.u8(), buffer);
                qmf_AviExtItemInfo info[4];
                qmf_AviDb_GetExtensionItemList(db, e, 0, n, info);
                break;
            }
            case 10: {
                // Drawn anew rather than remembered from case 9, so it may name an item that does
                // not exist.
                qmf_AviExtKey k{s.u8(), s.u8(), s.u8(), 0};
                if (s.u8() & 1) qmf_AviDb_DeleteExtensionItem(db, e, &k);
                else qmf_AviDb_DeleteExtensionItemBytes(db, e, &k, s.u8(), s.u16() % 300);
                break;
            }
            case 11: {
                const uint32_t len = s.u16() % 400;
                std::memset(buffer, 0x44, sizeof buffer);
                // Made before the insert so that an entry without thumbnail data gets some first.
                // The offsets below are drawn separately for insert, read and delete, so they
                // overlap, miss or run past the end.
                qmf_AviDb_CreateThumbnailData(db, e, thumbArea);
                qmf_AviDb_InsertThumbnailData(db, e, s.u16() % 512, len, buffer);
                qmf_AviDb_ReadThumbnailData(db, e, s.u16() % 512, s.u8(), buffer);
                qmf_AviDb_DeleteThumbnailData(db, e, s.u16() % 512, s.u16() % 512);
                break;
            }
            case 12: {
                // Damage: raw bytes into one of the blocks.
                const qmf_AviExtKey& k = rawKeys[s.u8() % 4];
                // From 0 to 599, without regard to the block's real length, so some writes start
                // beyond it.
                const uint32_t at = s.u16() % 600;
                uint8_t junk[4];
                s.bytes(junk, sizeof junk);
                // The last key in the table goes through the short-data call and the other three
                // through the long one. A new key must be sorted to the right side here.
                if (k.owner == 0x201) qmf_AviPeda_WriteShortExtData(db, e, &k, at, sizeof junk, junk);
                else qmf_AviPeda_WriteExtData(db, e, &k, at, sizeof junk, junk);
                break;
            }
            case 13: {
                uint32_t first = 0, added = 0;
                // These blocks are not attached to any entry here. The second call reuses first,
                // as neither block number is needed.
                qmf_AviDb_AllocateExtensionBlocks(db, n, &first);
                qmf_AviDb_AllocateThumbnailBlocks(db, thumbArea, n, &first);
                qmf_AviDb_GrowExtensionArea(db, s.u8(), &added);
                break;
            }
            case 14: {
                // Shared by all the getters below, which run whether or not the block they ask for
                // exists or was damaged by case 12.
                uint32_t found = 0;
                qmf_AviExt205Header h;
                qmf_AviMarkTableInfo m;
                qmf_AviSegmentTableInfo t;
                qmf_AviExt205Section1Info s1;
                qmf_AviApi_GetExtData205Header(index, e, &found, &h);
                qmf_AviApi_GetMarkTableInfo(index, e, &found, &m);
                qmf_AviApi_GetSegmentTableInfo(index, e, &found, &t);
                qmf_AviApi_GetExtData205Section1(index, e, &found, &s1);
                qmf_AviExt201Header h1;
                qmf_AviApi_GetExtData201Header(index, e, &found, &h1);
                qmf_AviExt203Header h3;
                qmf_AviApi_GetExtData203Header(index, e, &found, &h3);
                qmf_AviExt204 b4;
                qmf_AviApi_GetExtData204(index, e, &found, &b4);
                break;
            }
            case 15: {
                qmf_AviEntryId ids[4], made = 0;
                uint32_t found = 0, at = 0, v = 0;
                // From 0 to 51, the same range used for the target code of the move below and for
                // sel in case 16.
                const uint8_t code = s.u8() % 52;
                qmf_AviApi_GetChildFolderList(index, e, s.u8() % 4, n, ids);
                qmf_AviApi_GetStillContentList(index, e, s.u8() % 4, n, ids);
                qmf_AviApi_FindLinkListEntry(index, e, code, entries[s.u8() % entries.size()], &found, &at);
                qmf_AviApi_MoveLinkListEntry(index, e, code, s.u8() % 4, entries[s.u8() % entries.size()],
                                             s.u8() % 52, s.u8() % 4);
                // A successful copy joins the pool, so copies can themselves be copied or deleted
                // in later rounds.
                if (qmf_AviApi_DuplicateContentEntry(index, e, s.u32(), &made) == 0 && entries.size() < 64)
                    entries.push_back(made);
                qmf_AviApi_SetIndexString(index, s.u8(), "name");
                qmf_AviApi_AddCodePair(index, s.u8(), s.u8());
                qmf_AviApi_GetIndexStringLength(index, s.u8(), &v);
                qmf_AviApi_CreateCollectionRegistry(index, 1, &made);
                qmf_AviApi_GetThumbnailAreaBlockCount(index, s.u8() % 3, &v);
                break;
            }
            case 16: {  // the entry tree's creators
                qmf_AviEntryId made = 0;
                // One byte value in eight asks for the end position; the others take an index from
                // 0 to 3.
                const uint32_t t = s.u32(), sel = s.u8() % 52, pos = (s.u8() & 7) == 0 ? kQmfAviAtEnd : s.u8() % 4;
                uint32_t rr = 0;
                // Kept in a variable because it is needed again after the switch, to decide
                // whether the new entry also belongs in contents. Value 7 falls to default.
                const uint8_t creator = s.u8() % 8;
                switch (creator) {
                    case 0:
                        rr = qmf_AviApi_InsertFolderEntry(index, e, pos, t, sel, s.u8(), s.u16(), 1 + n, &made);
                        break;
                    case 1: rr = qmf_AviApi_AppendPlayListFolderEntry(index, e, t, sel, s.u16(), 1, &made); break;
                    case 2: rr = qmf_AviApi_InsertMemberFolderEntry(index, e, pos, t, sel, s.u16(), 1, &made); break;
                    case 3:
                        rr = qmf_AviApi_InsertStillContentEntry(index, e, pos, t, s.u8(), s.u32(), t, 0, s.u8() % 2,
                                                                s.u16(), 1 + n, &made);
                        break;
                    case 4:
                        rr = qmf_AviApi_AppendMovieContentEntrySimple(index, e, t, s.u32(), t, 1, 2, 0, 1, &made);
                        break;
                    case 5: rr = qmf_AviApi_CreateBookmarkEntry(index, e, t, s.u32(), 0x7FFF, 1, &made); break;
                    case 6: rr = qmf_AviApi_CreateExtensionEntry(index, e, t, kQmfAviNoUserCode, 1, &made); break;
                    default: rr = qmf_AviApi_CreateContentSubList(index, e); break;
                }
                // The sub-list call in default sets no id, so made stays 0 and the second test
                // keeps that 0 out of the pool.
                if (rr == 0 && made != 0 && entries.size() < 64) entries.push_back(made);
                if (rr == 0 && made != 0 && (creator == 3 || creator == 4) && contents.size() < 64)
                    contents.push_back(made);
                break;
            }
            case 17: {  // relations between two entries
                // Comes from the same pool as e and may be the same entry, so relations of an
                // entry to itself are tried too, as are loops between several entries.
                const qmf_AviEntryId o = entries[s.u8() % entries.size()];
                const uint32_t t = s.u32(), pos = s.u8() % 3;
                switch (s.u8() % 10) {
                    case 0: qmf_AviApi_InsertFolderMemberEntry(index, e, pos, t, o); break;
                    case 1: qmf_AviApi_RemoveFolderMemberEntry(index, e, t, o); break;
                    case 2: qmf_AviApi_InsertReferenceEntry(index, e, pos, o); break;
                    case 3: qmf_AviApi_RemoveReferenceEntry(index, e, o); break;
                    case 4: qmf_AviApi_InsertSubContentEntry(index, e, pos, o); break;
                    case 5: qmf_AviApi_RemoveSubContentEntry(index, e, o); break;
                    case 6: qmf_AviApi_InsertPlayListItemEntry(index, e, t, pos, o); break;
                    case 7: qmf_AviApi_DeletePlayListItemEntryAt(index, e, t, pos); break;
                    case 8: qmf_AviApi_MoveMemberFolderEntry(index, e, o, pos, t); break;
                    default: qmf_AviApi_LinkContent(index, e, o, entries[s.u8() % entries.size()], s.u8() & 1); break;
                }
                break;
            }
            case 18: {  // coded items, texts, deletions
                uint32_t present = 0, v = 0, f = 0;
                const uint16_t text[] = {'a', 'b', 0};
                const uint8_t kind = s.u8();
                switch (s.u8() % 9) {
                    case 0: qmf_AviApi_SetGroupItem5(index, e, kind, s.u16()); break;
                    case 1: qmf_AviApi_GetGroupItem5(index, e, &present, &f, &v); break;
                    case 2: qmf_AviApi_AddEntryByteSetValue(index, e, kind); break;
                    case 3: qmf_AviApi_AddGroupIdSetValue(index, e, s.u32()); break;
                    case 4: qmf_AviApi_SetEntryText(index, e, s.u16(), kind & 1, text); break;
                    case 5: qmf_AviApi_InsertEntryCodedStringPart(index, e, s.u8(), n * 60, buffer); break;
                    case 6:
                        // Tries one deletion after another and stops at the first that returns 0,
                        // so the kind of e need not be known beforehand.
                        if (qmf_AviApi_DeleteStillContentEntry(index, e, s.u32()) == 0 ||
                            qmf_AviApi_DeleteFolderEntry(index, e, 0) == 0 ||
                            qmf_AviApi_DeleteBookmarkEntry(index, e) == 0 ||
                            qmf_AviApi_DeleteExtensionEntry(index, e) == 0)
                            for (auto& x : entries)
                                if (x == e) x = 1;
                        break;
                    case 7: {
                        const uint16_t values[5] = {s.u16(), 0, 0, 0, 0xFFFF};
                        qmf_AviApi_SetPlayListFolderInfo(index, e, s.u32(), values);
                        break;
                    }
                    default: qmf_AviApi_RemoveEntryByteSetValue(index, e, kind); break;
                }
                break;
            }
            case 20: {  // a pair record, and a collection of type code 8 listing the entry
                // The empty test must come first, since it guards the modulo. With contents
                // present, one byte value in four still takes e, which may be of any kind.
                const qmf_AviEntryId c = contents.empty() || (s.u8() & 3) == 0 ? e : contents[s.u8() % contents.size()];
                qmf_AviEntryId registry = 0, collection = 0;
                // The registry is fetched before one is made, so later rounds reuse it. If both
                // calls fail, registry may stay 0 and is passed on as it is.
                if (qmf_AviApi_GetCollectionRegistry(index, &registry) != 0 || registry == 0)
                    qmf_AviApi_CreateCollectionRegistry(index, 1, &registry);
                if ((s.u8() & 1) != 0 &&
                    qmf_AviApi_CreateCollectionEntry(index, registry, s.u32(), kQmfAviNoUserCode, 1 + n, &collection) ==
                        0) {
                    if (entries.size() < 64) entries.push_back(collection);
                    // Half of the byte values give type code 8; the rest take an arbitrary one, so
                    // collections of other codes get members as well.
                    qmf_AviApi_AddEntryByteSetValue(index, collection, (s.u8() & 1) != 0 ? 8 : s.u8());
                    qmf_AviApi_AppendCollectionMemberEntry(index, collection, s.u32(), c);
                }
                qmf_AviContentItem9 item{};
                uint32_t modified = 0;
                qmf_AviApi_GetContentModificationTime(index, c, &modified);
                // Three byte values in four copy the content's own modification time and the rest
                // take an arbitrary number, so records that agree with the content and records
                // that do not are both written.
                item.a = (s.u8() & 3) != 0 ? modified : s.u32();
                item.b = s.u8();
                // x and y are filled independently, so either can stay all zero while the other
                // holds data.
                if ((s.u8() & 1) != 0) s.bytes(item.x, sizeof item.x);
                if ((s.u8() & 1) != 0) s.bytes(item.y, sizeof item.y);
                // One byte value in eight gives 0, the others 1 to 256, so zero is tried more
                // often than a plain byte would allow. The next line does the same for d.
                item.c = (s.u8() & 7) != 0 ? 1 + s.u8() : 0;
                item.d = (s.u8() & 7) != 0 ? 1 + s.u8() : 0;
                qmf_AviApi_SetContentItem9(index, c, &item);
                break;
            }
            case 21: {  // the divisions: at a time point, a clip, inside a file and at a file boundary
                const qmf_AviEntryId c = contents.empty() || (s.u8() & 3) == 0 ? e : contents[s.u8() % contents.size()];
                qmf_AviDividedHalf halves[2] = {};
                // Both halves are filled before the kind of division is chosen, so each kind uses
                // the same number of script bytes up to that point, including the one that takes
                // no halves.
                for (auto& h : halves) {
                    h.creationTime = s.u32();
                    h.length = s.u32();
                    h.fileSizeLow = s.u32();
                    h.fileCreationTime = s.u32();
                    h.fileModificationTime = s.u32();
                    h.directoryKind = s.u8();
                    // Raw bytes over the whole path field, so it may hold no zero byte at all or
                    // one in the middle.
                    s.bytes(reinterpret_cast<uint8_t*>(h.path), sizeof h.path);
                    h.thirdBlock = s.u8() & 1;
                }
                qmf_AviEntryId made = 0, file = 0;
                // The mode is 1 or 3, never another value. The declarators are evaluated from left
                // to right, so the script order here is mode, time, high, low.
                const uint32_t mode = (s.u8() & 1) != 0 ? 1 : 3, time = s.u32(), high = s.u8(), low = s.u32();
                const uint32_t chain = s.u8() & 1, fileNumber = s.u8() % 4;
                switch (s.u8() % 4) {
                    case 0:
                        qmf_AviApi_DivideContent(index, c, mode, time, high, low, chain, &halves[0], &halves[1], &made);
                        break;
                    case 1:
                        qmf_AviApi_DivideKind18Entry(index, c, mode, time, high, low, &halves[0], &halves[1], &made);
                        break;
                    case 2:
                        qmf_AviApi_DivideContentFile(index, c, fileNumber, mode, time, high, low, chain, &halves[0],
                                                     &halves[1], &made, &file);
                        break;
                    default: qmf_AviApi_DivideContentAtFile(index, c, fileNumber, mode, time, &made); break;
                }
                // An id of 0 means that nothing was made; file can differ from 0 only after the
                // third kind of division. The new parts join both pools, so a part can be divided
                // again.
                for (qmf_AviEntryId x : {made, file}) {
                    if (x != 0 && entries.size() < 64) entries.push_back(x);
                    if (x != 0 && contents.size() < 64) contents.push_back(x);
                }
                break;
            }
            case 22: {  // a movie of files in a folder of movies, its pair record current in a collection of code 8
                qmf_AviEntryId top = 0, folder = 0, movie = 0, registry = 0, collection = 0;
                const uint32_t t = s.u32();
                // Takes the first child folder of entry 1 if there is one, so repeated rounds
                // build under the same folder.
                if (qmf_AviApi_GetChildFolderList(index, 1, 0, 1, &top) != 0 || top == 0)
                    qmf_AviApi_InsertFolderEntry(index, 1, kQmfAviAtEnd, t, kQmfAviHoldsFolders, 1, kQmfAviNoUserCode,
                                                 4, &top);
                // Each step needs the id made by the one before it, and the chain stops at the
                // first failure. The break leaves the whole case, so no half-built movie reaches
                // the pools.
                if (top == 0 ||
                    qmf_AviApi_InsertFolderEntry(index, top, kQmfAviAtEnd, t, kQmfAviHoldsMovies, s.u8(),
                                                 kQmfAviNoUserCode, 4, &folder) != 0 ||
                    qmf_AviApi_AppendMovieContentEntrySimple(index, folder, t, t, t, 1, 2, kQmfAviNoUserCode, 4,
                                                             &movie) != 0)
                    break;
                if (entries.size() < 64) entries.push_back(movie);
                if (contents.size() < 64) contents.push_back(movie);
                // Adds 0 to 4 files, each one second count later than the last: with t = 100 and n
                // = 3 they get 100, 101 and 102. Their ids stay out of the pools.
                for (uint32_t f = 0; f < n; ++f) {
                    qmf_AviEntryId file = 0;
                    if (qmf_AviApi_AppendMovieContentEntrySimple(index, movie, t, t + f, t + f, 1, 2, kQmfAviNoUserCode,
                                                                 4, &file) == 0)
                        qmf_AviApi_AppendSubContentEntry(index, movie, file);
                }
                if (qmf_AviApi_GetCollectionRegistry(index, &registry) != 0 || registry == 0)
                    qmf_AviApi_CreateCollectionRegistry(index, 1, &registry);
                if (qmf_AviApi_CreateCollectionEntry(index, registry, t, kQmfAviNoUserCode, 2, &collection) == 0) {
                    qmf_AviApi_AddEntryByteSetValue(index, collection, 8);
                    qmf_AviApi_AppendCollectionMemberEntry(index, collection, t, movie);
                }
                uint32_t modified = 0;
                // Read after the files and the collection are in place, so any change those calls
                // made to the time is already in the record written below.
                qmf_AviApi_GetContentModificationTime(index, movie, &modified);
                qmf_AviContentItem9 item{modified, s.u8(), {}, {}, 1, 1};
                // x is filled for half of the byte values and y for three quarters, so records
                // with one or both left at zero occur too.
                if ((s.u8() & 1) != 0) s.bytes(item.x, sizeof item.x);
                if ((s.u8() & 3) != 0) s.bytes(item.y, sizeof item.y);
                qmf_AviApi_SetContentItem9(index, movie, &item);
                break;
            }
            default:
                // Entry 1 is spared because the pools and case 22 rely on it. For other entries
                // one byte value in four goes ahead, which keeps most extension data alive for
                // later rounds.
                if (e != 1 && (s.u8() & 3) == 0) {
                    qmf_AviApi_DeleteExtData205(index, e);
                    qmf_AviDb_ReleaseEntryExtensionLinks(db, e);
                }
                break;
        }
    }
    // Reached after a failed set-up too: the index is then deleted without a flush. The deletion
    // comes before the read-back, so the walk sees what is in the file and not this index's
    // memory.
    if (index != nullptr) {
        if (r == 0) r = qmf_AviApi_Flush(index);
        qmf_AviApi_DeleteAVIndex(index);
    }
    if (r == 0) {
        // The calls above leave the file position anywhere, so it is set back to the start before
        // the walk. From here r is the read's result.
        qmf_avi_FSeek(&files[0], 0, QMF_AVI_SEEK_SET);
        r = avi_fuzz_walk(&files[0]);
    }
    // Must follow the walk, which still uses the first file.
    for (auto& f : files)
        if (f.handle != nullptr) qmf_avi_FClose(&f);
    return r;
}
