// Extension block 205h of an extension entry: its 42-byte header, sections 1 to 4 as
// created, section 1's record, and the mark table (section 3).
#include <cstring>
#include <initializer_list>

#include "avindex/lib/avi_bytes.h"
#include "avindex/lib/avi_ext_blocks.h"

namespace {

// Bytes of the block header as written here. Readers start the sections at the header length
// stored in the block, so this is only the least size they accept.
constexpr uint32_t kAvi205HeaderSize = 42;
constexpr uint32_t kAvi205Section1Size = 34;
// A mark table starts with a 4-byte length, a 2-byte section number, a 4-byte mark count and the
// 4-byte next mark id: 4 + 2 + 4 + 4 = 14.
constexpr uint32_t kAviMarkTableHeader = 14;
// A mark starts with a 4-byte record length, a 4-byte id, one flag byte, a 4-byte type and a
// 4-byte data length: 4 + 4 + 1 + 4 + 4 = 17.
constexpr uint32_t kAviMarkHeader = 17;
// Marks formatted into index->work before each insertion. The longest mark takes 17 + 12 = 29
// bytes, so a chunk can reach 142 * 29 = 4118 bytes, and the work buffer has to hold that. Raising
// this number or adding a longer type raises the need.
constexpr uint32_t kAviMarksPerChunk = 142;
// Section n has bit n - 1 in the header's section flags, so section 1 is 1 and section 3 is 4.
constexpr uint16_t kAviFlagSection1 = 1, kAviFlagMarks = 4;

// The data bytes each mark type carries: 4, 8 or 12, and 0 for a type not listed. Writing and
// reading both depend on it. A new type longer than 12 bytes would also need a larger data buffer
// in the list reader.
uint32_t avi_mark_data_length(uint32_t type) {
    switch (type) {
        case 1: case 21: case 41: case 42: case 101: case 119:
        case 0x10000001: case 0x10000002: case 0x10010001: case 0x10010002: case 0x10010003: return 4;
        case 0x30000001: case 0x30000002: return 8;
        case 0x30010001: case 0x30010002: return 12;
        default: return 0;
    }
}

void avi_205_unpack_header(const uint8_t* b, qmf_AviExt205Header* h) {
    // The fields are stored big-endian at fixed offsets. Bytes 12 and 13 and the last four, 38 to
    // 41, are not taken over; creation leaves them 0.
    h->headerLength = avi_be16(b);
    h->version = avi_be16(b + 2);
    h->stamp = avi_be32(b + 4);
    h->valueB = avi_be32(b + 8);
    h->sectionFlags = avi_be16(b + 14);
    h->valueC = b[16];
    h->valueD = b[17];
    h->valueE = avi_be16(b + 18);
    h->valueF = avi_be16(b + 20);
    std::memcpy(h->valueG, b + 22, 16);
}

// The header, which must be there (13).
uint32_t avi_205_present(const AviExtBlock& blk, qmf_AviExt205Header* h) {
    uint32_t found = 0, r = avi_205_header(blk, &found, h);
    // Used by operations that need the block. An absent block, which avi_205_header reports as a
    // success with found 0, becomes an error here.
    return r != 0 ? r : found ? 0 : QMF_AVI_ERR_NOT_USABLE;
}

// Where section 3 begins and its table header; found 0 without the section.
uint32_t avi_205_marks(const AviExtBlock& blk, const qmf_AviExt205Header& h, uint32_t* found,
                       qmf_AviMarkTableInfo* info) {
    *found = 0;
    // The flag is tested first because the offset search does not look at the wanted section's own
    // bit. Without the test, whatever follows the earlier sections would be read as a mark table.
    if ((h.sectionFlags & kAviFlagMarks) == 0) return 0;
    uint32_t at = 0;
    uint8_t b[kAviMarkTableHeader];
    uint32_t r = avi_205_section_offset(blk, h, 3, &at);
    if (r == 0) r = avi_blk_read(blk, at, kAviMarkTableHeader, b);
    if (r != 0) return r;
    info->sectionLength = avi_be32(b);
    info->markCount = avi_be32(b + 6);
    info->nextMarkId = avi_be32(b + 10);
    info->sectionOffset = at;
    // The length counts the table header itself, so less than 14 cannot be right. found stays 0 in
    // that case although info has been filled.
    if (info->sectionLength < kAviMarkTableHeader) return QMF_AVI_ERR_MISSING;
    *found = 1;
    return 0;
}

// The stored record of a mark: its length.
uint32_t avi_mark_format(const qmf_AviMark& m, uint32_t id, uint8_t* out) {
    // A type that isn't listed gets no data: its record is the 17-byte head alone, which reads
    // back as type 0.
    uint32_t dl = avi_mark_data_length(m.type);
    avi_put_be32(out, kAviMarkHeader + dl);
    avi_put_be32(out + 4, id);
    // The stored bit has the opposite sense of the field: 1 means disabled. An enabled mark
    // therefore has 0 here.
    out[8] = m.enabled == 0 ? 1 : 0;
    avi_put_be32(out + 9, m.type);
    avi_put_be32(out + 13, dl);
    uint8_t* d = out + kAviMarkHeader;
    // Data of 4 bytes is stored as the caller gave it. In longer data the first 4 bytes are a
    // number in host order and are turned to big-endian, while the rest is copied unchanged. Type
    // 0x30000001, with 8 bytes, gives a record of 17 + 8 = 25.
    if (dl == 4) {
        std::memcpy(d, m.data, 4);
    } else if (dl != 0) {
        uint32_t v;
        std::memcpy(&v, m.data, 4);
        avi_put_be32(d, v);
        std::memcpy(d + 4, m.data + 4, dl - 4);
    }
    return kAviMarkHeader + dl;
}

void avi_mark_parse(const uint8_t* head, const uint8_t* data, qmf_AviMark* m) {
    *m = qmf_AviMark{};
    m->id = avi_be32(head + 4);
    // Only the lowest bit of the flag byte counts; the others are ignored.
    m->enabled = (head[8] & 1u) ? 0 : 1;
    uint32_t type = avi_be32(head + 9), dl = avi_be32(head + 13), need = avi_mark_data_length(type);
    // A mark of an unknown type, or with less data than its type needs, keeps its id and enabled
    // state but comes back with type 0 and zero data, so one such mark does not stop the list.
    // More data than needed is accepted and the surplus ignored.
    if (dl == 0 || need == 0 || dl < need) return;  // type 0
    m->type = type;
    if (need == 4) {
        std::memcpy(m->data, data, 4);
    } else {
        // The reverse of the formatting above: the leading number goes back to host order, the
        // remaining bytes stay as stored.
        uint32_t v = avi_be32(data);
        std::memcpy(m->data, &v, 4);
        std::memcpy(m->data + 4, data + 4, need - 4);
    }
}

}  // namespace

// The header of the block; found 0 when the block is absent, 16385 when it is shorter.
uint32_t avi_205_header(const AviExtBlock& blk, uint32_t* found, qmf_AviExt205Header* h) {
    uint32_t length = 0;
    uint32_t r = avi_blk_exists(blk, found, &length);
    if (r != 0 || !*found) return r;
    if (length < kAvi205HeaderSize) return QMF_AVI_ERR_MISSING;
    uint8_t b[kAvi205HeaderSize];
    r = avi_blk_read(blk, 0, kAvi205HeaderSize, b);
    if (r == 0) avi_205_unpack_header(b, h);
    return r;
}

uint32_t avi_205_section_offset(const AviExtBlock& blk, const qmf_AviExt205Header& h, uint32_t section,
                                uint32_t* offset) {
    // Sections lie one behind the other in number order, so the offset is the header length plus
    // the lengths of the earlier sections present. With a header of 42 and freshly made sections 1
    // and 2, section 3 begins at 42 + 34 + 22 = 98; with neither it begins at 42.
    uint32_t at = h.headerLength;
    for (uint32_t n = 1; n < section; ++n) {
        if ((h.sectionFlags & (1u << (n - 1))) == 0) continue;
        uint8_t b[4];
        uint32_t r = avi_blk_read(blk, at, 4, b);
        if (r != 0) return r;
        uint32_t length = avi_be32(b);
        // The smallest section is its 4-byte length and 2-byte number. The sum is formed in 64
        // bits, so a damaged length cannot wrap the offset round to an earlier place.
        if (length < 6 || uint64_t(at) + length > 0xFFFFFFFFull) return QMF_AVI_ERR_MISSING;
        at += length;
    }
    *offset = at;
    return 0;
}

static uint32_t avi_unreported_CreateExtData205(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t stamp,
                                                uint32_t valueB, uint32_t sectionFlags, uint8_t valueC, uint8_t valueD,
                                                uint16_t valueE, uint16_t valueF, const uint8_t* valueG16) {
    AviExtBlock blk;
    uint32_t r = avi_blk_open(index, entry, kAviBlock205, &blk);
    if (r != 0) return r;
    if (valueG16 == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    uint8_t b[kAvi205HeaderSize] = {};
    // Only four sections exist, so higher bits are dropped here and neither stored nor turned into
    // sections.
    const uint16_t flags = static_cast<uint16_t>(sectionFlags & 0xF);
    avi_put_be16(b, kAvi205HeaderSize);
    avi_put_be16(b + 2, kQmfAviExtBlockVersion);
    avi_put_be32(b + 4, stamp);
    avi_put_be32(b + 8, valueB);
    avi_put_be16(b + 14, flags);
    b[16] = valueC;
    b[17] = valueD;
    avi_put_be16(b + 18, valueE);
    avi_put_be16(b + 20, valueF);
    std::memcpy(b + 22, valueG16, 16);
    r = avi_blk_set(blk, kAvi205HeaderSize, b);
    // The block's running length is also the offset of the next section. Flags 5 write section 1
    // at 42 and section 3 at 76, which makes a block of 90 bytes.
    uint32_t length = kAvi205HeaderSize;
    for (uint32_t bit = 0; bit < 4 && r == 0; ++bit) {
        if ((flags & (1u << bit)) == 0) continue;
        uint8_t s[kAvi205Section1Size] = {};
        // The starting sizes of sections 1 to 4. The buffer above is as large as the largest of
        // them, so a bigger starting size would need a bigger buffer.
        static constexpr uint32_t kSizes[4] = {kAvi205Section1Size, 22, kAviMarkTableHeader, 8};
        const uint32_t n = kSizes[bit];
        avi_put_be32(s, n);
        // Each section names its own number behind its length; the remaining fields start as 0
        // except for the two cases below.
        avi_put_be16(s + 4, static_cast<uint16_t>(bit + 1));
        if (bit == 1) avi_put_be16(s + 20, 1);
        if (bit == 2) avi_put_be32(s + 10, 1);  // count 0, next mark id 1
        r = avi_blk_write(blk, length, n, s);
        length += n;
    }
    return r;
}
uint32_t qmf_AviApi_CreateExtData205(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t stamp, uint32_t valueB,
                                     uint32_t sectionFlags, uint8_t valueC, uint8_t valueD, uint16_t valueE,
                                     uint16_t valueF, const uint8_t* valueG16) {
    return qmf_avi_TraceError(244, avi_unreported_CreateExtData205(index, entry, stamp, valueB, sectionFlags, valueC,
                                                                   valueD, valueE, valueF, valueG16), __LINE__);
}

static uint32_t avi_unreported_GetExtData205Header(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* found,
                                                   qmf_AviExt205Header* header) {
    AviExtBlock blk;
    uint32_t r = avi_blk_open(index, entry, kAviBlock205, &blk);
    if (r != 0) return r;
    if (found == nullptr || header == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    return avi_205_header(blk, found, header);
}
uint32_t qmf_AviApi_GetExtData205Header(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* found,
                                        qmf_AviExt205Header* header) {
    return qmf_avi_TraceError(245, avi_unreported_GetExtData205Header(index, entry, found, header), __LINE__);
}

// The header's fields of a block already there, its section flags and sections kept.
static uint32_t avi_unreported_SetExtData205Header(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t stamp,
                                                   uint32_t valueB, uint8_t valueC, uint8_t valueD, uint16_t valueE,
                                                   uint16_t valueF, const uint8_t* valueG16) {
    AviExtBlock blk;
    qmf_AviExt205Header h{};
    uint32_t r = avi_blk_open(index, entry, kAviBlock205, &blk);
    if (r != 0) return r;
    if (valueG16 == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    // The block must exist already: this call changes fields but makes no block.
    r = avi_205_present(blk, &h);
    if (r == 0) r = avi_blk_write32(blk, 4, stamp);
    if (r == 0) r = avi_blk_write32(blk, 8, valueB);
    // These 22 bytes cover offsets 16 to 37. Bytes 12 to 15, which include the section flags at
    // 14, lie between the writes and stay as they are; overwriting them would cut the flags loose
    // from the sections that follow.
    uint8_t b[22] = {};
    b[0] = valueC;
    b[1] = valueD;
    avi_put_be16(b + 2, valueE);
    avi_put_be16(b + 4, valueF);
    std::memcpy(b + 6, valueG16, 16);
    return r != 0 ? r : avi_blk_write(blk, 16, sizeof b, b);
}
uint32_t qmf_AviApi_SetExtData205Header(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t stamp, uint32_t valueB,
                                        uint8_t valueC, uint8_t valueD, uint16_t valueE, uint16_t valueF,
                                        const uint8_t* valueG16) {
    return qmf_avi_TraceError(244, avi_unreported_SetExtData205Header(index, entry, stamp, valueB, valueC, valueD,
                                                                      valueE, valueF, valueG16), __LINE__);
}

static uint32_t avi_unreported_SetExtData205Value(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t stamp) {
    AviExtBlock blk;
    qmf_AviExt205Header h{};
    uint32_t r = avi_blk_open(index, entry, kAviBlock205, &blk);
    if (r == 0) r = avi_205_present(blk, &h);
    // Writes the same word at offset 4 as the full header change, and leaves all other bytes
    // alone.
    return r != 0 ? r : avi_blk_write32(blk, 4, stamp);
}
uint32_t qmf_AviApi_SetExtData205Value(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t stamp) {
    return qmf_avi_TraceError(246, avi_unreported_SetExtData205Value(index, entry, stamp), __LINE__);
}

static uint32_t avi_unreported_DeleteExtData205(qmf_AviIndex* index, qmf_AviEntryId entry) {
    AviExtBlock blk;
    uint32_t r = avi_blk_open(index, entry, kAviBlock205, &blk);
    return r != 0 ? r : avi_blk_remove(blk);
}
uint32_t qmf_AviApi_DeleteExtData205(qmf_AviIndex* index, qmf_AviEntryId entry) {
    return qmf_avi_TraceError(247, avi_unreported_DeleteExtData205(index, entry), __LINE__);
}

static uint32_t avi_unreported_GetExtData205Section1(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* found,
                                                     qmf_AviExt205Section1Info* section) {
    AviExtBlock blk;
    qmf_AviExt205Header h{};
    uint32_t r = avi_blk_open(index, entry, kAviBlock205, &blk);
    if (r != 0) return r;
    if (found == nullptr || section == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    *found = 0;
    r = avi_205_present(blk, &h);
    // A block without section 1 is a success with found 0, while an absent block is an error from
    // the check above.
    if (r != 0 || (h.sectionFlags & kAviFlagSection1) == 0) return r;
    uint8_t b[kAvi205Section1Size];
    // Section 1 comes first whenever it is present, so it starts right at the header's end and no
    // other section needs to be skipped.
    r = avi_blk_read(blk, h.headerLength, kAvi205Section1Size, b);
    if (r != 0) return r;
    section->length = avi_be32(b);
    section->offset = h.headerLength;
    section->fields = qmf_AviExt205Section1{b[6],
                                            b[7],
                                            avi_be32(b + 8),
                                            avi_be32(b + 12),
                                            avi_be32(b + 16),
                                            avi_be16(b + 20),
                                            avi_be32(b + 22),
                                            avi_be16(b + 26),
                                            avi_be32(b + 28),
                                            avi_be16(b + 32)};
    *found = 1;
    return 0;
}
uint32_t qmf_AviApi_GetExtData205Section1(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* found,
                                          qmf_AviExt205Section1Info* section) {
    return qmf_avi_TraceError(249, avi_unreported_GetExtData205Section1(index, entry, found, section), __LINE__);
}

static uint32_t avi_unreported_SetExtData205Section1(qmf_AviIndex* index, qmf_AviEntryId entry,
                                                     const qmf_AviExt205Section1* s) {
    AviExtBlock blk;
    qmf_AviExt205Header h{};
    uint32_t r = avi_blk_open(index, entry, kAviBlock205, &blk);
    if (r != 0) return r;
    if (s == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    r = avi_205_present(blk, &h);
    if (r != 0) return r;
    // Writing asks for the version this code creates, while reading section 1 does not look at the
    // version.
    if (h.version != kQmfAviExtBlockVersion || (h.sectionFlags & kAviFlagSection1) == 0)
        return QMF_AVI_ERR_NOT_USABLE;
    uint8_t b[28];
    b[0] = s->a;
    b[1] = s->b;
    avi_put_be32(b + 2, s->c);
    avi_put_be32(b + 6, s->d);
    avi_put_be32(b + 10, s->e);
    avi_put_be16(b + 14, s->f);
    avi_put_be32(b + 16, s->g);
    avi_put_be16(b + 20, s->h);
    avi_put_be32(b + 22, s->i);
    avi_put_be16(b + 26, s->j);
    // Starts 6 bytes into the section, behind its length and number, which stay as stored. The 28
    // bytes fill the rest of the 34.
    return avi_blk_write(blk, h.headerLength + 6u, sizeof b, b);
}
uint32_t qmf_AviApi_SetExtData205Section1(qmf_AviIndex* index, qmf_AviEntryId entry,
                                          const qmf_AviExt205Section1* s) {
    return qmf_avi_TraceError(248, avi_unreported_SetExtData205Section1(index, entry, s), __LINE__);
}

static uint32_t avi_unreported_GetMarkTableInfo(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* found,
                                                qmf_AviMarkTableInfo* info) {
    AviExtBlock blk;
    qmf_AviExt205Header h{};
    uint32_t r = avi_blk_open(index, entry, kAviBlock205, &blk);
    if (r != 0) return r;
    if (found == nullptr || info == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    *found = 0;
    // An absent block is an error, but a block without a mark table is a success with found 0.
    r = avi_205_present(blk, &h);
    return r != 0 ? r : avi_205_marks(blk, h, found, info);
}
uint32_t qmf_AviApi_GetMarkTableInfo(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* found,
                                     qmf_AviMarkTableInfo* info) {
    return qmf_avi_TraceError(265, avi_unreported_GetMarkTableInfo(index, entry, found, info), __LINE__);
}

static uint32_t avi_unreported_GetMarkList(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t first, uint32_t count,
                                           qmf_AviMark* marks) {
    AviExtBlock blk;
    qmf_AviExt205Header h{};
    qmf_AviMarkTableInfo info{};
    uint32_t r = avi_blk_open(index, entry, kAviBlock205, &blk);
    if (r != 0) return r;
    if (marks == nullptr && count != 0) return QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t found = 0, hfound = 0;
    r = avi_205_header(blk, &hfound, &h);
    if (r == 0 && hfound) r = avi_205_marks(blk, h, &found, &info);
    if (r != 0) return r;
    // An absent block and an absent table both end here as a range error, even for a count of 0.
    // With a table present, a count of 0 succeeds for any value of first.
    if (!found) return QMF_AVI_ERR_RANGE;
    if (count == 0) return 0;
    // The sum is formed in 64 bits. Once it has passed, first + count is at most the mark count,
    // so the 32-bit loop bound below cannot wrap.
    if (first >= info.markCount || uint64_t(first) + count > info.markCount) return QMF_AVI_ERR_RANGE;
    // The marks lie in the section after its table header; a record that leaves the
    // section, or is shorter than a mark's header, is damage.
    const uint64_t end = uint64_t(info.sectionOffset) + info.sectionLength;
    uint64_t at = uint64_t(info.sectionOffset) + kAviMarkTableHeader;
    // Marks differ in length, so the walk begins at mark 0 and steps over those before first,
    // checking each one on the way.
    for (uint32_t i = 0; i < first + count; ++i) {
        uint8_t head[kAviMarkHeader], data[12] = {};
        if (at + kAviMarkHeader > end) return QMF_AVI_ERR_MISSING;
        r = avi_blk_read(blk, static_cast<uint32_t>(at), kAviMarkHeader, head);
        if (r != 0) return r;
        uint32_t length = avi_be32(head), dl = avi_be32(head + 13);
        // The order matters: only after length is known to be at least 17 can 17 be subtracted
        // from it without wrapping.
        if (length < kAviMarkHeader || at + length > end || dl > length - kAviMarkHeader) return QMF_AVI_ERR_MISSING;
        if (i >= first) {
            // No type uses more than 12 data bytes, so longer data is cut to the buffer. The step
            // to the next mark uses the record's own length and still passes over all of it.
            if (dl != 0) r = avi_blk_read(blk, static_cast<uint32_t>(at + kAviMarkHeader), dl < 12 ? dl : 12, data);
            if (r != 0) return r;
            avi_mark_parse(head, data, &marks[i - first]);
        }
        at += length;
    }
    return 0;
}
uint32_t qmf_AviApi_GetMarkList(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t first, uint32_t count,
                                qmf_AviMark* marks) {
    return qmf_avi_TraceError(266, avi_unreported_GetMarkList(index, entry, first, count, marks), __LINE__);
}

static uint32_t avi_unreported_AppendMarkList(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t count,
                                              const qmf_AviMark* marks, uint32_t* ids) {
    AviExtBlock blk;
    qmf_AviExt205Header h{};
    qmf_AviMarkTableInfo info{};
    uint32_t r = avi_blk_open(index, entry, kAviBlock205, &blk);
    if (r != 0) return r;
    if (count != 0 && (marks == nullptr || ids == nullptr)) return QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t found = 0;
    r = avi_205_present(blk, &h);
    if (r == 0 && h.version != kQmfAviExtBlockVersion) r = QMF_AVI_ERR_NOT_USABLE;
    if (r == 0) r = avi_205_marks(blk, h, &found, &info);
    if (r == 0 && !found) r = QMF_AVI_ERR_NOT_USABLE;
    if (r != 0) return r;
    if (uint64_t(info.markCount) + count > 0xFFFFFFFFull) return QMF_AVI_ERR_RANGE;
    // Ids run on from the table's stored next id and do not depend on the count. With a next id of
    // 7, three marks get 7, 8 and 9, and 10 is stored for the next call.
    uint32_t next = info.nextMarkId, inserted = 0;
    for (uint32_t done = 0; done < count && r == 0;) {
        // Each round takes at most 142 marks, so 300 marks go in as 142, 142 and 16.
        uint32_t chunk = count - done < kAviMarksPerChunk ? count - done : kAviMarksPerChunk, bytes = 0;
        for (uint32_t i = 0; i < chunk; ++i) {
            ids[done + i] = next;
            bytes += avi_mark_format(marks[done + i], next++, index->work + bytes);
        }
        // Each chunk goes behind the previous ones at the section's old end. It is inserted and
        // not written over, because section 4 may follow and has to move back.
        r = avi_blk_insert(blk, info.sectionOffset + info.sectionLength + inserted, bytes, index->work);
        inserted += bytes;
        done += chunk;
    }
    if (r != 0) return r;
    uint8_t t[kAviMarkTableHeader];
    // The table header is rewritten after the last chunk, with the totals of all of them. A new
    // table of 14 bytes that receives two marks of type 1, 21 bytes each, ends with length 56,
    // count 2 and next id 3.
    avi_put_be32(t, info.sectionLength + inserted);
    avi_put_be16(t + 4, 3);
    avi_put_be32(t + 6, info.markCount + count);
    avi_put_be32(t + 10, next);
    return avi_blk_write(blk, info.sectionOffset, sizeof t, t);
}
uint32_t qmf_AviApi_AppendMarkList(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t count,
                                   const qmf_AviMark* marks, uint32_t* ids) {
    return qmf_avi_TraceError(264, avi_unreported_AppendMarkList(index, entry, count, marks, ids), __LINE__);
}
