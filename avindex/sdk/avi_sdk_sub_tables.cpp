// The SDK wrappers of an entry's attached sub-entries (the library's extension entries, kind
// 50) and of their four tables, each an information record and, for B to D, its elements:
// table A the 28-byte block 204h (an attribute record), B block 203h (time records), C block
// 202h (GPS records, the header's head record the representative one) and D block 201h
// (marks). The information records and elements are the callers' stored layouts
// (avi_Stored..., the element words the editor packs): a 12-byte time element, an 88-byte GPS
// record, a 48-byte mark. Element reads count from 1 and stay within the table; an exists
// flag is 1 or 0, and 0 whenever the library fails, the record then as it was.
#include <cstring>

#include "avindex/lib/avi_bytes.h"
#include "avindex/sdk/avi_sdk_frame.h"
#include "platform/bytes/byte_order.h"

namespace {

// Each wrapper below passes its own code from here to avi_sdk_OnIndex together with its __LINE__.
// The numbers follow no single pattern: tables A and D have Set before Get, tables B and C have
// Get before Set, so a code cannot be worked out from a neighbour's.
enum : uint32_t {
    kAviSdkSetSubEntryTableDInfo = 0x813A,
    kAviSdkGetSubEntryTableDInfo = 0x813B,
    kAviSdkWriteSubEntryTableD = 0x813C,
    kAviSdkReadSubEntryTableD = 0x813D,
    kAviSdkNewSubEntry = 0x8136,
    kAviSdkGetSubEntryTableCInfo = 0x8186,
    kAviSdkSetSubEntryTableCInfo = 0x8187,
    kAviSdkWriteSubEntryTableC = 0x8188,
    kAviSdkReadSubEntryTableC = 0x8189,
    kAviSdkGetSubEntryTableBInfo = 0x818A,
    kAviSdkSetSubEntryTableBInfo = 0x818B,
    kAviSdkWriteSubEntryTableB = 0x818C,
    kAviSdkReadSubEntryTableB = 0x818D,
    kAviSdkAppendSubEntryTableC = 0x8190,
    kAviSdkSetSubEntryTableAInfo = 0x8199,
    kAviSdkGetSubEntryTableAInfo = 0x819A,
};

// The elements' sizes in the callers' arrays, and how many go through one library call.
constexpr uint32_t kTablesTimeBytes = 12;
// The fixed offsets in tables_gps_in and tables_gps_out end with a 32-bit word at 84, which fills
// exactly 88 bytes. If the record type changes size, those offsets have to change with it.
constexpr uint32_t kTablesGpsBytes = sizeof(avi_GpsRecord);  // 88
// The last byte the mark converters use is 45; bytes 46 and 47 only fill the element up to twelve
// 32-bit words, the unit of the callers' arrays.
constexpr uint32_t kTablesMarkBytes = 48;
// This is also the length of the record arrays that the read and write wrappers keep on the stack,
// so raising it costs stack in each of them.
constexpr uint32_t kTablesPerCall = 64;

// The common way in for the wrappers of this file: the null handle is answered here, so the bodies
// passed as call may use h without testing it. A body with several return statements must give the
// same type in each of them, which is why the error constants are wrapped as uint32_t{...}
// throughout.
template <typename Call>
uint32_t tables_on_index(CS_AviAcsr* owner, uint32_t code, uint32_t line, Call call) {
    // The lambda captures call by reference, as the wrappers' lambdas do their parameters, so it
    // may only run while avi_sdk_OnIndex is still active and must not be kept for later.
    return avi_sdk_OnIndex(owner, code, line, [&](qmf_AviIndex* h) {
        return h != nullptr ? call(h) : uint32_t{QMF_AVI_ERR_NULL_OBJECT};
    });
}

// An information record's reader: the flag 1 only for a successful call that found it.
template <typename Call>
uint32_t tables_info(CS_AviAcsr* owner, uint32_t code, uint32_t line, uint32_t* existsFlag, const void* record,
                     Call call) {
    // Starting from 0 makes each path that ends before the library reports anything, such as a
    // null handle or a null record, count as not found.
    uint32_t found = 0;
    uint32_t r = tables_on_index(owner, code, line, [&](qmf_AviIndex* h) {
        // The record is checked before the library is asked, so the readers' bodies can copy into
        // it without a test. The flag pointer, in contrast, is optional.
        return record == nullptr ? uint32_t{QMF_AVI_ERR_BAD_ARGUMENT} : call(h, &found);
    });
    // The flag is written on failure too, so a caller does not see a stale 1 from an earlier call.
    // Any nonzero found value comes out as exactly 1.
    if (existsFlag != nullptr) *existsFlag = r == 0 && found != 0 ? 1 : 0;
    return r;
}

// The elements [start, start + count) of a table of `total`, from 1.
uint32_t tables_range(uint32_t start, uint32_t count, uint32_t total, const void* elements) {
    // Start 0 is refused because elements count from 1; it would also wrap in the start - 1 that
    // the readers pass on. A null array is accepted only when no element is asked for.
    if (start == 0 || (count != 0 && elements == nullptr)) return QMF_AVI_ERR_BAD_ARGUMENT;
    // The sum is made in 64 bits so that it cannot wrap: start 0xFFFFFFFF with count 2 gives
    // 0x100000000 and is refused, where 32 bits would give 0 and pass. With a total of 10, start 8
    // and count 3 give 10 and pass, count 4 gives 11 and fails. A count of 0 still needs a start
    // of at most total + 1.
    if (uint64_t{start} - 1 + count > total) return QMF_AVI_ERR_RANGE;
    return 0;
}

// Elements converted batch by batch: convert(first element of the batch, its count).
template <typename Batch>
uint32_t tables_batches(uint32_t count, Batch batch) {
    // A count of 150 runs as batches of 64, 64 and 22, starting at 0, 64 and 128. A count of 0
    // makes no call and succeeds.
    for (uint32_t done = 0; done < count;) {
        // The remainder is compared instead of done + 64, because done < count keeps the
        // subtraction from going below zero while the addition could wrap near the top of the
        // range.
        const uint32_t n = count - done < kTablesPerCall ? count - done : kTablesPerCall;
        uint32_t r = batch(done, n);
        // The first failure ends the loop, and batches already handled are not undone here: a
        // reader's array may then be filled in part, and a writer may have passed on its first
        // elements.
        if (r != 0) return r;
        done += n;
    }
    return 0;
}


// ---- table A: the attribute record as block 204h

qmf_AviFlagFields tables_flags(const avi_FlagRecord& f) {
    // The fourteen values are matched by position, field[i] to the i-th member, so the order of
    // members in both types is part of this conversion and of its inverse below.
    const uint8_t* v = f.field;
    return qmf_AviFlagFields{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12], v[13]};
}
avi_FlagRecord tables_flag_record(const qmf_AviFlagFields& f) {
    // Braces do not allow an implicit narrowing, so the members that need it are cut to eight bits
    // explicitly.
    auto b = [](uint32_t x) { return static_cast<uint8_t>(x); };
    return avi_FlagRecord{{b(f.f0), b(f.f1), f.f2, f.f3, b(f.f4), f.f5, f.f6, b(f.f7), f.f8, f.f9, b(f.f10),
                           b(f.f11), f.f12, f.f13}};
}
// The nibble byte form (byte i: value 2i low, 2i+1 high) as eight digits, and back.
void tables_digits(const uint8_t bytes[4], uint8_t digits[8]) {
    // Digit k comes from byte k / 2, the low half for an even k and the high half for an odd one:
    // bytes 0x21 0x43 begin the digits 1, 2, 3, 4.
    for (uint32_t k = 0; k < 8; ++k) digits[k] = static_cast<uint8_t>(k % 2 == 0 ? bytes[k / 2] & 0xF : bytes[k / 2] >> 4);
}
void tables_nibbles(const uint8_t digits[8], uint8_t bytes[4]) {
    // Digits 1 and 2 go back to 0x21. The masks keep a value above 15 from spilling into its
    // neighbour; only its low four bits are stored.
    for (uint32_t i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>((digits[2 * i] & 0xF) | (digits[2 * i + 1] & 0xF) << 4);
}

// ---- table B: time elements as block 203h's records {the five time bytes, the flag word}

void tables_time_in(const uint8_t* element, qmf_AviExt203Record* record) {
    // The time bytes lie at the start of the 12-byte element and the flag word at 8. The bytes
    // between them are not read.
    std::memcpy(record->r1, element, sizeof record->r1);
    record->r2 = ByteOrder_ReadLE32(element + 8);
}
void tables_time_out(const qmf_AviExt203Record& record, uint8_t* element) {
    // Clearing first gives the unused bytes between the time and the flag word a fixed 0 in place
    // of whatever the caller's array held.
    std::memset(element, 0, kTablesTimeBytes);
    std::memcpy(element, record.r1, sizeof record.r1);
    ByteOrder_WriteLE32(element + 8, record.r2);
}

// ---- table C: the GPS record as block 202h's record, field by field

void tables_gps_in(const uint8_t* b, qmf_AviExt202Record* r) {
    *r = qmf_AviExt202Record{};
    // Fields are taken at fixed byte offsets, so neither the host's byte order nor the padding of
    // the library's struct matters. Each copy takes its length from the destination array, which
    // therefore has to end before the next offset: s0 before 6, k0Bytes before 22, k1Bytes before
    // 36, k2 before 48 and k3 before 60.
    std::memcpy(r->s0, b, sizeof r->s0);
    r->s1 = ByteOrder_ReadLE16(b + 6);
    r->k0Value = ByteOrder_ReadLE16(b + 8);
    std::memcpy(r->k0Bytes, b + 10, sizeof r->k0Bytes);
    r->k1Value = ByteOrder_ReadLE16(b + 22);
    std::memcpy(r->k1Bytes, b + 24, sizeof r->k1Bytes);
    std::memcpy(r->k2, b + 36, sizeof r->k2);
    std::memcpy(r->k3, b + 48, sizeof r->k3);
    // Bytes 62 and 63 after this value are skipped, which puts the next word at 64, a multiple of
    // four.
    r->k4 = ByteOrder_ReadLE16(b + 60);
    r->k5 = ByteOrder_ReadLE32(b + 64);
    // A single byte stands at 68; 69 to 71 are skipped so that k6Value begins at 72.
    r->k6Byte = b[68];
    r->k6Value = ByteOrder_ReadLE32(b + 72);
    r->k7 = ByteOrder_ReadLE32(b + 76);
    r->k8 = ByteOrder_ReadLE32(b + 80);
    r->k9 = ByteOrder_ReadLE32(b + 84);
}
void tables_gps_out(const qmf_AviExt202Record& r, uint8_t* b) {
    // The skipped bytes 62, 63 and 69 to 71 come out as 0 through this. The writes below mirror
    // tables_gps_in offset for offset, so a change to one function needs the same change in the
    // other.
    std::memset(b, 0, kTablesGpsBytes);
    std::memcpy(b, r.s0, sizeof r.s0);
    ByteOrder_WriteLE16(b + 6, r.s1);
    ByteOrder_WriteLE16(b + 8, r.k0Value);
    std::memcpy(b + 10, r.k0Bytes, sizeof r.k0Bytes);
    ByteOrder_WriteLE16(b + 22, r.k1Value);
    std::memcpy(b + 24, r.k1Bytes, sizeof r.k1Bytes);
    std::memcpy(b + 36, r.k2, sizeof r.k2);
    std::memcpy(b + 48, r.k3, sizeof r.k3);
    ByteOrder_WriteLE16(b + 60, r.k4);
    ByteOrder_WriteLE32(b + 64, r.k5);
    b[68] = r.k6Byte;
    ByteOrder_WriteLE32(b + 72, r.k6Value);
    ByteOrder_WriteLE32(b + 76, r.k7);
    ByteOrder_WriteLE32(b + 80, r.k8);
    ByteOrder_WriteLE32(b + 84, r.k9);
}

// A reference of the header as its letter: the editor stores the letter itself, a repair's
// registration the reconstructor's code with the letter in the high byte (0x4E00 "N").
char tables_ref_letter(uint16_t stored) {
    // Both 0x0053 and 0x5300 give "S". A value with both bytes set takes the cast alone and keeps
    // its low byte, and 0 stays 0, which means no letter.
    return static_cast<char>(stored > 0xFF && (stored & 0xFF) == 0 ? stored >> 8 : stored);
}

// ---- table D: the 48-byte mark as block 201h's record, its fields at their places

void tables_mark_in(const uint8_t* b, qmf_AviExt201Record* r) {
    *r = qmf_AviExt201Record{};
    // A mark mixes two byte orders: its 16-bit words go through avi_be16, its 32-bit words through
    // the little-endian reader. Using one order for both would swap the bytes of half the fields.
    std::memcpy(r->k0, b, sizeof r->k0);
    // The four words lie at 6, 8, 10 and 12, so k2 follows directly at 14.
    for (uint32_t w = 0; w < 4; ++w) r->k1[w] = avi_be16(b + 6 + 2 * w);
    r->k2 = avi_be16(b + 14);
    r->k3 = ByteOrder_ReadLE32(b + 16);
    r->k4 = ByteOrder_ReadLE32(b + 20);
    r->k5 = b[24];
    // The words start at 26, not 25: the byte after k5 is skipped. This group ends at 33, and k7
    // takes 34 to 41 up to where k8 begins.
    for (uint32_t w = 0; w < 4; ++w) r->k6[w] = avi_be16(b + 26 + 2 * w);
    for (uint32_t w = 0; w < 4; ++w) r->k7[w] = avi_be16(b + 34 + 2 * w);
    std::memcpy(r->k8, b + 42, sizeof r->k8);
    r->k9 = b[45];
}
void tables_mark_out(const qmf_AviExt201Record& r, uint8_t* b) {
    // Bytes 25, 46 and 47 belong to no field and are 0 in the result because of this.
    std::memset(b, 0, kTablesMarkBytes);
    std::memcpy(b, r.k0, sizeof r.k0);
    for (uint32_t w = 0; w < 4; ++w) avi_put_be16(b + 6 + 2 * w, r.k1[w]);
    avi_put_be16(b + 14, r.k2);
    ByteOrder_WriteLE32(b + 16, r.k3);
    ByteOrder_WriteLE32(b + 20, r.k4);
    b[24] = r.k5;
    for (uint32_t w = 0; w < 4; ++w) avi_put_be16(b + 26 + 2 * w, r.k6[w]);
    for (uint32_t w = 0; w < 4; ++w) avi_put_be16(b + 34 + 2 * w, r.k7[w]);
    std::memcpy(b + 42, r.k8, sizeof r.k8);
    b[45] = r.k9;
}

// The callers' arrays are typed as 32-bit words but the element sizes are in bytes, so the offsets
// must be added to a byte pointer; added to the original pointer they would reach four times too
// far. The const overload serves the writers, the other one the readers.
const uint8_t* tables_bytes(const uint32_t* elements) { return reinterpret_cast<const uint8_t*>(elements); }
uint8_t* tables_bytes(uint32_t* elements) { return reinterpret_cast<uint8_t*>(elements); }

}  // namespace

// ---- the sub-entry ----------------------------------------------------------------------------

// The object is the creation time; the value the entry's user code, the kind its blocks.
uint32_t avi_sdk_NewSubEntry(CS_AviAcsr* owner, qmf_AviEntryId parentEntryId, void* object, uint32_t value,
                             uint32_t kind, qmf_AviEntryId* newSubEntryId) {
    return tables_on_index(owner, kAviSdkNewSubEntry, __LINE__, [&](qmf_AviIndex* h) {
        // Both pointers are checked before the library is called, so a bad argument creates no
        // entry.
        if (object == nullptr || newSubEntryId == nullptr) return uint32_t{QMF_AVI_ERR_BAD_ARGUMENT};
        uint32_t time = 0;
        // Exactly four bytes are read, in the host's byte order. The copy puts no alignment demand
        // on object, which a cast to uint32_t* would.
        std::memcpy(&time, object, sizeof time);
        // Only the low 16 bits of value reach the library: 0x12345 arrives as 0x2345.
        return qmf_AviApi_CreateExtensionEntry(h, parentEntryId, time, static_cast<uint16_t>(value), kind,
                                               newSubEntryId);
    });
}

// ---- table A ----------------------------------------------------------------------------------

void avi_sdk_ToLibAttrFields(const avi_StoredAttr* stored, qmf_AviRcstExt3* fields) {
    *fields = qmf_AviRcstExt3{};
    // Both pointers must be valid, as neither is tested. The stored time stamp has no place in
    // fields, so a caller that needs it has to take it from the stored record itself, as
    // avi_sdk_SetSubEntryTableAInfo does.
    fields->value = stored->absentMask;
    fields->first = tables_flags(stored->partA);
    tables_digits(stored->partB, fields->firstDigits);
    fields->second = tables_flags(stored->partC);
    tables_digits(stored->partD, fields->secondDigits);
    fields->tail = stored->partE;
}

uint32_t avi_sdk_SetSubEntryTableAInfo(CS_AviAcsr* owner, qmf_AviEntryId subEntryId,
                                       const void* sevenFieldsTableInformation) {
    return tables_on_index(owner, kAviSdkSetSubEntryTableAInfo, __LINE__, [&](qmf_AviIndex* h) {
        if (sevenFieldsTableInformation == nullptr) return uint32_t{QMF_AVI_ERR_BAD_ARGUMENT};
        // The record is copied into a local first, so the caller's pointer may have any alignment
        // but must have sizeof(avi_StoredAttr) readable bytes behind it.
        avi_StoredAttr in{};
        std::memcpy(&in, sevenFieldsTableInformation, sizeof in);
        qmf_AviRcstExt3 f{};
        avi_sdk_ToLibAttrFields(&in, &f);
        // The stamp comes from the stored record and the rest from the converted fields, because
        // avi_sdk_ToLibAttrFields leaves the stamp out.
        return qmf_AviApi_CreateExtData204(h, subEntryId, in.timeStamp, f.value, &f.first, f.firstDigits, &f.second,
                                           f.secondDigits, f.tail);
    });
}

uint32_t avi_sdk_GetSubEntryTableAInfo(CS_AviAcsr* owner, qmf_AviEntryId subEntryId, uint32_t* existsFlag,
                                       void* tableInformationRecord) {
    return tables_info(owner, kAviSdkGetSubEntryTableAInfo, __LINE__, existsFlag, tableInformationRecord,
                       [&](qmf_AviIndex* h, uint32_t* found) {
                           qmf_AviExt204 block{};
                           uint32_t r = qmf_AviApi_GetExtData204(h, subEntryId, found, &block);
                           // Leaving before anything is copied is what keeps the caller's record
                           // untouched, both on failure and when the block is absent.
                           if (r != 0 || *found == 0) return r;
                           avi_StoredAttr out{};
                           out.absentMask = block.valueB;
                           out.timeStamp = block.stamp;
                           // The block holds the parts in the order x, y, z, w for A, B, C, D:
                           // flags in x and z, digits in y and w. This has to stay the inverse of
                           // avi_sdk_ToLibAttrFields, or a record read and set again would change.
                           out.partA = tables_flag_record(block.x);
                           out.partC = tables_flag_record(block.z);
                           tables_nibbles(block.y, out.partB);
                           tables_nibbles(block.w, out.partD);
                           out.partE = block.valueC;
                           // The record is built aside and copied once at the end, so the caller
                           // gets it complete or not at all.
                           std::memcpy(tableInformationRecord, &out, sizeof out);
                           return uint32_t{0};
                       });
}

// ---- table B ----------------------------------------------------------------------------------

// The version (0x100 or 0x101), the owner value, the value and the five bytes of the base time.
uint32_t avi_sdk_SetSubEntryTableBInfo(CS_AviAcsr* owner, qmf_AviEntryId subEntry, uint32_t valueA, uint32_t valueB,
                                       uint32_t valueC, const void* block) {
    return tables_on_index(owner, kAviSdkSetSubEntryTableBInfo, __LINE__, [&](qmf_AviIndex* h) {
        if (block == nullptr) return uint32_t{QMF_AVI_ERR_BAD_ARGUMENT};
        // The test has to come before the cast: 0x10100 cut to 16 bits would be 0x0100 and look
        // like a usable version.
        if (valueA > 0xFFFF) return uint32_t{QMF_AVI_ERR_NOT_USABLE};
        return qmf_AviApi_CreateExtData203(h, subEntry, static_cast<uint16_t>(valueA), valueB, valueC,
                                           static_cast<const uint8_t*>(block));
    });
}

uint32_t avi_sdk_GetSubEntryTableBInfo(CS_AviAcsr* owner, qmf_AviEntryId subEntryId, uint32_t* existsFlag,
                                       void* tableBInformationRecord) {
    return tables_info(owner, kAviSdkGetSubEntryTableBInfo, __LINE__, existsFlag, tableBInformationRecord,
                       [&](qmf_AviIndex* h, uint32_t* found) {
                           // The version handed to the setter is not among the fields filled in
                           // here, so a caller cannot learn it from this record.
                           qmf_AviExt203Header header{};
                           uint32_t r = qmf_AviApi_GetExtData203Header(h, subEntryId, found, &header);
                           if (r != 0 || *found == 0) return r;
                           avi_StoredTimeHeader out{};
                           out.ownerValue = header.stamp;
                           out.value = header.valueB;
                           std::memcpy(out.baseTime, header.valueC, sizeof out.baseTime);
                           // This count is the same number avi_sdk_ReadSubEntryTableB checks
                           // against: elements 1 to count can be read.
                           out.count = header.recordCount;
                           std::memcpy(tableBInformationRecord, &out, sizeof out);
                           return uint32_t{0};
                       });
}

// The elements go to the library's append call in array order, up to 64 at a time. A count of 0
// allows a null array and appends nothing, but a null handle is still reported.
uint32_t avi_sdk_WriteSubEntryTableB(CS_AviAcsr* owner, qmf_AviEntryId subEntryId, uint32_t count,
                                     const uint32_t* elementArray) {
    return tables_on_index(owner, kAviSdkWriteSubEntryTableB, __LINE__, [&](qmf_AviIndex* h) {
        if (count != 0 && elementArray == nullptr) return uint32_t{QMF_AVI_ERR_BAD_ARGUMENT};
        return tables_batches(count, [&](uint32_t first, uint32_t n) {
            // The array holds one batch; only its first n records are filled, and only n are
            // passed on.
            qmf_AviExt203Record records[kTablesPerCall];
            for (uint32_t i = 0; i < n; ++i)
                tables_time_in(tables_bytes(elementArray) + (first + i) * kTablesTimeBytes, &records[i]);
            return qmf_AviApi_AppendExtData203Records(h, subEntryId, n, records);
        });
    });
}

uint32_t avi_sdk_ReadSubEntryTableB(CS_AviAcsr* owner, qmf_AviEntryId subEntryId, uint32_t startIndex, uint32_t count,
                                    uint32_t* elementArray) {
    // The header is read first because it holds the number of elements that the requested range is
    // checked against; the records are fetched only once the whole range is known to fit.
    return tables_on_index(owner, kAviSdkReadSubEntryTableB, __LINE__, [&](qmf_AviIndex* h) {
        qmf_AviExt203Header header{};
        uint32_t found = 0;
        uint32_t r = qmf_AviApi_GetExtData203Header(h, subEntryId, &found, &header);
        // An absent table counts as one with no elements, so asking for any element of it ends in
        // QMF_AVI_ERR_RANGE, while start 1 with count 0 succeeds.
        if (r == 0) r = tables_range(startIndex, count, found != 0 ? header.recordCount : 0, elementArray);
        if (r != 0) return r;
        return tables_batches(count, [&](uint32_t first, uint32_t n) {
            qmf_AviExt203Record records[kTablesPerCall];
            // The library's index begins at 0, hence the - 1. Start 70 with count 100 asks for 64
            // records from 69 and then for 36 from 133.
            uint32_t rr = qmf_AviApi_GetExtData203Records(h, subEntryId, startIndex - 1 + first, n, records);
            // With rr in the loop condition a failed batch copies nothing, so its uninitialised
            // records do not reach the caller.
            for (uint32_t i = 0; rr == 0 && i < n; ++i)
                tables_time_out(records[i], tables_bytes(elementArray) + (first + i) * kTablesTimeBytes);
            return rr;
        });
    });
}

// ---- table C ----------------------------------------------------------------------------------

uint32_t avi_sdk_SetSubEntryTableCInfo(CS_AviAcsr* owner, qmf_AviEntryId subEntryId, const void* tenFieldsTableC) {
    return tables_on_index(owner, kAviSdkSetSubEntryTableCInfo, __LINE__, [&](qmf_AviIndex* h) {
        if (tenFieldsTableC == nullptr) return uint32_t{QMF_AVI_ERR_BAD_ARGUMENT};
        avi_StoredGpsHeader in{};
        // The count in this record is not passed on to the library; the reader fills it from the
        // library's own recordCount.
        std::memcpy(&in, tenFieldsTableC, sizeof in);
        if (in.value2 > 0xFFFF) return uint32_t{QMF_AVI_ERR_BAD_ARGUMENT};  // the block keeps 16 bits of it
        qmf_AviExt202Record head{};
        tables_gps_in(in.representative.bytes, &head);
        // The letters are cast to uint8_t so that a negative char is not sign-extended when
        // widened. They go in as plain letters, the form tables_ref_letter hands back unchanged.
        return qmf_AviApi_CreateExtData202(h, subEntryId, in.ownerValue, in.value, in.stamp, in.field8, in.text,
                                           static_cast<uint8_t>(in.speedRef), static_cast<uint8_t>(in.trackRef),
                                           static_cast<uint8_t>(in.directionRef), static_cast<uint16_t>(in.value2),
                                           &head);
    });
}

uint32_t avi_sdk_GetSubEntryTableCInfo(CS_AviAcsr* owner, qmf_AviEntryId subEntryId, uint32_t* existsFlag,
                                       void* tableCInformationRecord) {
    return tables_info(owner, kAviSdkGetSubEntryTableCInfo, __LINE__, existsFlag, tableCInformationRecord,
                       [&](qmf_AviIndex* h, uint32_t* found) {
                           qmf_AviExt202Header header{};
                           uint32_t r = qmf_AviApi_GetExtData202Header(h, subEntryId, found, &header);
                           if (r != 0 || *found == 0) return r;
                           avi_StoredGpsHeader out{};
                           out.ownerValue = header.stamp;
                           out.value = header.valueB;
                           // The copies take their lengths from the stored layout, so the header's
                           // arrays have to be at least as long as the fields they fill.
                           std::memcpy(out.stamp, header.valueC, sizeof out.stamp);
                           std::memcpy(out.field8, header.bitmap, sizeof out.field8);
                           out.count = header.recordCount;
                           std::memcpy(out.text, header.valueD, sizeof out.text);
                           // Both stored forms of a reference come out as a single letter here, so
                           // the caller need not know which of them the index holds.
                           out.speedRef = tables_ref_letter(header.valueE);
                           out.trackRef = tables_ref_letter(header.valueF);
                           out.directionRef = tables_ref_letter(header.valueG);
                           out.value2 = header.valueH;
                           tables_gps_out(header.head, out.representative.bytes);
                           std::memcpy(tableCInformationRecord, &out, sizeof out);
                           return uint32_t{0};
                       });
}

// The one GPS record of the element array as the header's representative record.
uint32_t avi_sdk_AppendSubEntryTableC(CS_AviAcsr* owner, qmf_AviEntryId subEntryId, const uint32_t* elementArray) {
    // In spite of its name this calls the head record's setter, not the append call that
    // avi_sdk_WriteSubEntryTableC uses. Exactly one 88-byte element is read, and there is no count
    // to say otherwise.
    return tables_on_index(owner, kAviSdkAppendSubEntryTableC, __LINE__, [&](qmf_AviIndex* h) {
        if (elementArray == nullptr) return uint32_t{QMF_AVI_ERR_BAD_ARGUMENT};
        qmf_AviExt202Record head{};
        tables_gps_in(tables_bytes(elementArray), &head);
        return qmf_AviApi_SetExtData202HeadRecord(h, subEntryId, &head);
    });
}

uint32_t avi_sdk_WriteSubEntryTableC(CS_AviAcsr* owner, qmf_AviEntryId subEntryId, uint32_t count,
                                     const uint32_t* elementArray) {
    // This works as the writer of table B does, with a step of 88 bytes: element 65 of the array
    // starts at byte 5632 and opens the second batch.
    return tables_on_index(owner, kAviSdkWriteSubEntryTableC, __LINE__, [&](qmf_AviIndex* h) {
        if (count != 0 && elementArray == nullptr) return uint32_t{QMF_AVI_ERR_BAD_ARGUMENT};
        return tables_batches(count, [&](uint32_t first, uint32_t n) {
            qmf_AviExt202Record records[kTablesPerCall];
            for (uint32_t i = 0; i < n; ++i)
                tables_gps_in(tables_bytes(elementArray) + (first + i) * kTablesGpsBytes, &records[i]);
            return qmf_AviApi_AppendExtData202Records(h, subEntryId, n, records);
        });
    });
}

uint32_t avi_sdk_ReadSubEntryTableC(CS_AviAcsr* owner, qmf_AviEntryId subEntryId, uint32_t startIndex, uint32_t count,
                                    uint32_t* elementArray) {
    return tables_on_index(owner, kAviSdkReadSubEntryTableC, __LINE__, [&](qmf_AviIndex* h) {
        qmf_AviExt202Header header{};
        uint32_t found = 0;
        uint32_t r = qmf_AviApi_GetExtData202Header(h, subEntryId, &found, &header);
        // A header that could not be read keeps its own error, as the range is only checked after
        // a success.
        if (r == 0) r = tables_range(startIndex, count, found != 0 ? header.recordCount : 0, elementArray);
        if (r != 0) return r;
        return tables_batches(count, [&](uint32_t first, uint32_t n) {
            qmf_AviExt202Record records[kTablesPerCall];
            uint32_t rr = qmf_AviApi_GetExtData202Records(h, subEntryId, startIndex - 1 + first, n, records);
            for (uint32_t i = 0; rr == 0 && i < n; ++i)
                tables_gps_out(records[i], tables_bytes(elementArray) + (first + i) * kTablesGpsBytes);
            return rr;
        });
    });
}

// ---- table D ----------------------------------------------------------------------------------

uint32_t avi_sdk_SetSubEntryTableDInfo(CS_AviAcsr* owner, qmf_AviEntryId subEntryId, const void* fiveFieldsTableD) {
    return tables_on_index(owner, kAviSdkSetSubEntryTableDInfo, __LINE__, [&](qmf_AviIndex* h) {
        if (fiveFieldsTableD == nullptr) return uint32_t{QMF_AVI_ERR_BAD_ARGUMENT};
        // The setter takes avi_StoredMarkHeaderOut, which carries the constant and the whole field
        // map, while the getter fills avi_StoredMarkHeader. A record that was read can therefore
        // not be handed back here as it is.
        avi_StoredMarkHeaderOut in{};
        std::memcpy(&in, fiveFieldsTableD, sizeof in);
        // Refused rather than cut, since the cast below would turn 0x10001 into 1.
        if (in.constant > 0xFFFF) return uint32_t{QMF_AVI_ERR_NOT_USABLE};
        return qmf_AviApi_CreateExtData201(h, subEntryId, static_cast<uint16_t>(in.constant), in.ownerValue,
                                           in.fieldMap, in.value16, in.data);
    });
}

// The header's field map: its last byte the flags, the one before the second flags.
uint32_t avi_sdk_GetSubEntryTableDInfo(CS_AviAcsr* owner, qmf_AviEntryId subEntryId, uint32_t* existsFlag,
                                       void* tableDInformationRecord) {
    return tables_info(owner, kAviSdkGetSubEntryTableDInfo, __LINE__, existsFlag, tableDInformationRecord,
                       [&](qmf_AviIndex* h, uint32_t* found) {
                           qmf_AviExt201Header header{};
                           uint32_t r = qmf_AviApi_GetExtData201Header(h, subEntryId, found, &header);
                           if (r != 0 || *found == 0) return r;
                           avi_StoredMarkHeader out{};
                           out.ownerValue = header.stamp;
                           // The field named value carries the number of marks, the upper limit
                           // for avi_sdk_ReadSubEntryTableD.
                           out.value = header.recordCount;
                           out.value16 = static_cast<uint16_t>(header.valueB);
                           // Only bytes 15 and 14 of the map are handed out; the caller does not
                           // see the bytes before them.
                           out.flags = header.bitmap[15];
                           out.flags2 = header.bitmap[14];
                           std::memcpy(out.data, header.valueC, sizeof out.data);
                           std::memcpy(tableDInformationRecord, &out, sizeof out);
                           return uint32_t{0};
                       });
}

uint32_t avi_sdk_WriteSubEntryTableD(CS_AviAcsr* owner, qmf_AviEntryId subEntryId, uint32_t count,
                                     const uint32_t* elementArray) {
    return tables_on_index(owner, kAviSdkWriteSubEntryTableD, __LINE__, [&](qmf_AviIndex* h) {
        if (count != 0 && elementArray == nullptr) return uint32_t{QMF_AVI_ERR_BAD_ARGUMENT};
        return tables_batches(count, [&](uint32_t first, uint32_t n) {
            qmf_AviExt201Record records[kTablesPerCall];
            // Each mark is converted from its mixed byte order into a record of its own, so the
            // caller's array is only read and stays as it was.
            for (uint32_t i = 0; i < n; ++i)
                tables_mark_in(tables_bytes(elementArray) + (first + i) * kTablesMarkBytes, &records[i]);
            return qmf_AviApi_AppendExtData201Records(h, subEntryId, n, records);
        });
    });
}

// The fields the header's map leaves out come back as the library reads them absent.
uint32_t avi_sdk_ReadSubEntryTableD(CS_AviAcsr* owner, qmf_AviEntryId subEntryId, uint32_t startIndex, uint32_t count,
                                    uint32_t* elementArray) {
    return tables_on_index(owner, kAviSdkReadSubEntryTableD, __LINE__, [&](qmf_AviIndex* h) {
        qmf_AviExt201Header header{};
        uint32_t found = 0;
        uint32_t r = qmf_AviApi_GetExtData201Header(h, subEntryId, &found, &header);
        // The check covers the whole request, not each batch, so a range that runs past the end
        // fails before any mark is written to the array.
        if (r == 0) r = tables_range(startIndex, count, found != 0 ? header.recordCount : 0, elementArray);
        if (r != 0) return r;
        return tables_batches(count, [&](uint32_t first, uint32_t n) {
            qmf_AviExt201Record records[kTablesPerCall];
            uint32_t rr = qmf_AviApi_GetExtData201Records(h, subEntryId, startIndex - 1 + first, n, records);
            for (uint32_t i = 0; rr == 0 && i < n; ++i)
                tables_mark_out(records[i], tables_bytes(elementArray) + (first + i) * kTablesMarkBytes);
            return rr;
        });
    });
}
