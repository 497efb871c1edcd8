// The data blocks a content keeps in its attached data entry: the stored GPS record decoded
// into the callers' GPS information, part by part, each part that does not read as the
// record's format left absent; the info block written; the time records and the marks with
// their headers written, appended and read through the editor's 4096-byte work buffer.
#include <cstring>

#include "avindex/agent/avi_editor.h"
#include "avindex/lib/avi_bytes.h"
#include "platform/bytes/byte_order.h"

namespace {

enum : uint32_t {
    kBlocksDecodeGps = 266,
};
// The byte offsets of the four plain pairs. The word at 72 is not among them because its presence
// is tied to the byte at 68, and it is decoded separately.
constexpr uint32_t kGpsPairAt[4] = {64, 76, 80, 84};

// A 16-bit character code as the record stores it: 0x00, then the character.
char blocks_char(const uint8_t* p) { return p[0] == 0 ? static_cast<char>(p[1]) : '\0'; }

// The 16-bit values are stored most significant byte first, whereas the decoder reads the record's
// 32-bit words least significant byte first.
void blocks_words(const uint8_t* p, uint16_t* values, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) values[i] = avi_be16(p + 2 * i);
}

// A group of values that are all zero counts as not recorded.
bool blocks_any(const uint16_t* values, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i)
        if (values[i] != 0) return true;
    return false;
}

// On false the value may hold the digits read so far, so it is to be used only after true. The
// callers ask for at most 4 digits, which cannot overflow.
bool blocks_digits(const uint8_t* p, uint32_t n, uint32_t* value) {
    *value = 0;
    for (uint32_t i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9') return false;
        *value = *value * 10 + (p[i] - '0');
    }
    return true;
}

// A rejected letter or value: a record of no error, and the part stays absent.
void blocks_rejected(avi_AVIndexEditor* editor, uint32_t line) {
    // The result is dropped on purpose of the flow: a rejected part does not stop the decoding,
    // and the line handed in tells which part it was.
    avi_edit_Fail(editor, kBlocksDecodeGps, 0, line);
}

}  // namespace

// The result is 0 even when parts were rejected; the present fields tell what was read. Only a
// null argument makes the decoding fail.
uint32_t avi_edit_DecodeGpsRecord(avi_AVIndexEditor* editor, const avi_GpsRecord* stored, avi_GpsInformation* info) {
    if (editor == nullptr)
        return avi_lib_LogError(nullptr, kAviEditModule, AVI_ERR_NULL_HANDLE, kBlocksDecodeGps, __LINE__);
    if (stored == nullptr || info == nullptr) return avi_edit_Fail(editor, kBlocksDecodeGps, AVI_ERR_INTERNAL, __LINE__);
    const uint8_t* b = stored->bytes;
    *info = avi_GpsInformation{};
    info->stampHigh = b[0];
    // The stamp has 40 bits, its top byte kept apart. Bytes 01 02 03 04 05 give stampHigh 1 and
    // stampLow 0x02030405.
    info->stampLow = uint32_t{b[1]} << 24 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 8 | b[4];
    const char status = blocks_char(b + 6);
    // Without a readable status letter the rest of the record is not decoded: the caller gets the
    // stamp, status 1 and every part absent.
    if (status != 'A' && status != 'V') {
        info->status = 1;
        blocks_rejected(editor, __LINE__);
        return 0;
    }
    info->status = status == 'A' ? 0 : 1;
    const char latitudeRef = blocks_char(b + 8);
    blocks_words(b + 10, info->latitude, 6);
    // Two different cases leave the latitude absent. A good letter with all values zero is simply
    // no position and is not logged; a bad letter is logged. In both the values are cleared, so an
    // absent part holds zeros.
    if ((latitudeRef == 'N' || latitudeRef == 'S') && blocks_any(info->latitude, 6)) {
        info->latitudePresent = 1;
        info->latitudeRef = latitudeRef == 'S' ? 1 : 0;
    } else {
        std::memset(info->latitude, 0, sizeof info->latitude);
        if (latitudeRef != 'N' && latitudeRef != 'S') blocks_rejected(editor, __LINE__);
    }
    const char longitudeRef = blocks_char(b + 22);
    blocks_words(b + 24, info->longitude, 6);
    // The same rule as for the latitude, with its own letters: W gives longitudeRef 1 and E gives
    // 0.
    if ((longitudeRef == 'E' || longitudeRef == 'W') && blocks_any(info->longitude, 6)) {
        info->longitudePresent = 1;
        info->longitudeRef = longitudeRef == 'W' ? 1 : 0;
    } else {
        std::memset(info->longitude, 0, sizeof info->longitude);
        if (longitudeRef != 'E' && longitudeRef != 'W') blocks_rejected(editor, __LINE__);
    }
    const uint32_t pair72 = ByteOrder_ReadLE32(b + 72);
    // The flag byte has to be 0 or 1, and the word at 72 decides presence: a zero word means
    // absent without a log record, even if the flag is 1.
    if (b[68] > 1) {
        blocks_rejected(editor, __LINE__);
    } else if (pair72 != 0) {
        info->flag68Present = 1;
        info->flag68 = b[68];
        // The upper half of the word comes first, here and in the pairs below: 0x00640001 gives
        // 100 and 1.
        info->pair72[0] = static_cast<uint16_t>(pair72 >> 16);
        info->pair72[1] = static_cast<uint16_t>(pair72);
    }
    // "YYYY:MM:DD" and its terminator at byte 58, or nothing at all
    bool anyDate = false;
    // Eleven zero bytes mean no date and are not logged. One nonzero byte among them is enough to
    // require the full form.
    for (uint32_t i = 48; i <= 58; ++i) anyDate = anyDate || b[i] != 0;
    if (anyDate) {
        uint32_t year = 0, month = 0, day = 0;
        // The digits, the colons and the terminator are checked, not the calendar, so a month of
        // 13 passes. The narrowing below loses nothing, as four digits reach 9999 and two reach
        // 99.
        if (blocks_digits(b + 48, 4, &year) && b[52] == ':' && blocks_digits(b + 53, 2, &month) && b[55] == ':' &&
            blocks_digits(b + 56, 2, &day) && b[58] == '\0') {
            info->datePresent = 1;
            info->year = static_cast<uint16_t>(year);
            info->month = static_cast<uint8_t>(month);
            info->day = static_cast<uint8_t>(day);
        } else {
            blocks_rejected(editor, __LINE__);
        }
    }
    // This part has no reference letter, so there is nothing to reject, and nonzero values alone
    // make it present.
    blocks_words(b + 36, info->third, 6);
    info->thirdPresent = blocks_any(info->third, 6) ? 1 : 0;
    const char measure = blocks_char(b + 60);
    // An empty field is logged as rejected here, unlike an empty date.
    if (measure == '2' || measure == '3') {
        info->measurePresent = 1;
        info->measureMode = measure == '3' ? 1 : 0;
    } else {
        blocks_rejected(editor, __LINE__);
    }
    for (uint32_t i = 0; i < 4; ++i) {
        const uint32_t v = ByteOrder_ReadLE32(b + kGpsPairAt[i]);
        // A zero word leaves the pair as it was initialised, absent with both halves 0.
        if (v == 0) continue;
        info->pairs[i] = avi_GpsHalves{1, static_cast<uint16_t>(v >> 16), static_cast<uint16_t>(v)};
    }
    return 0;
}

// ---- the attached data entry's info block, time records and marks ------------------------

namespace {

// SetMarks has the number that avi_edit_SetContentMarks uses, so a failure logged on that path
// carries the same number from either function.
enum : uint32_t {
    kBlocksSetMarks = 61,
    kBlocksAddMarks = 325,
    kBlocksGetMarkHeader = 326,
    kBlocksSetTimeList = 329,
    kBlocksGetTimeHeader = 330,
    kBlocksReadTimes = 331,
    kBlocksSetInfo = 332,
};
constexpr uint32_t kBlocksHeaderConstant = 257;
constexpr uint32_t kBlocksAttachedAttr = 0x7FFF;
constexpr uint32_t kBlocksAttachedSizeHint = 8;  // the word of the set's sizes for the attached entry
// The work buffer's size in 32-bit words, 1024; the chunk sizes below are the whole records that
// fit.
constexpr uint32_t kBlocksWorkWords = 4096 / 4;
constexpr uint32_t kBlocksTimeWords = 3;  // 12 bytes
constexpr uint32_t kBlocksMarkWords = 12;  // 48 bytes
// 341 records take 1023 words, so one word of the buffer stays free.
constexpr uint32_t kBlocksTimeChunk = kBlocksWorkWords / kBlocksTimeWords;  // 341
// 85 marks take 1020 words, and a further one of 12 would not fit.
constexpr uint32_t kBlocksMarkChunk = kBlocksWorkWords / kBlocksMarkWords;  // 85
// The fields a packed mark keeps: the time, the four values and the 32-bit value; the 8-bit value.
constexpr uint8_t kBlocksMarkFlags = 0x0B, kBlocksMarkFlags2 = 0x02;

// A logged failure under the function's number, or the code alone for the quiet ones.
uint32_t blocks_fail(avi_AVIndexEditor* editor, uint32_t function, uint32_t r, uint32_t line) {
    // Function 0 marks a quiet call, whose code is returned for the caller to log or pass on.
    return function != 0 ? avi_edit_Fail(editor, function, r, line) : r;
}

// The target's first attached entry, 0 for none.
uint32_t blocks_attached(avi_AVIndexEditor* editor, qmf_AviEntryId target, qmf_AviEntryId* attached) {
    *attached = 0;
    uint32_t count = 0;
    uint32_t r = avi_sdk_GetSubEntryCount(editor->head.owner, target, &count);
    // No sub-entry is a success with attached at 0, so callers have to test both the result and
    // the id. When there are several, the first is the one used throughout.
    if (r != 0 || count == 0) return r;
    return avi_sdk_GetSubEntryList(editor->head.owner, target, 0, 1, attached);
}

// The time goes into the new entry only; the functions that find an existing entry leave its time
// alone. It is passed by value, so the address handed on is that of a local copy.
uint32_t blocks_make_attached(avi_AVIndexEditor* editor, qmf_AviEntryId target, uint32_t time,
                              qmf_AviEntryId* attached) {
    const CS_AviSizeSpec* spec = CS_AviSetDef::GetSizeSpec();
    return avi_sdk_NewSubEntry(editor->head.owner, target, &time, kBlocksAttachedAttr,
                               spec->words[kBlocksAttachedSizeHint], attached);
}

// The 40-bit time {low word, high 8 bits} as five bytes, most significant first, and back.
void blocks_put_time(uint32_t low, uint32_t high, uint8_t* p) {
    // Only the low 8 bits of the high word are kept. High 1 and low 0x02030405 are stored as 01 02
    // 03 04 05.
    p[0] = static_cast<uint8_t>(high);
    for (uint32_t i = 0; i < 4; ++i) p[1 + i] = static_cast<uint8_t>(low >> (24 - 8 * i));
}
void blocks_get_time(const uint8_t* p, uint32_t* low, uint32_t* high) {
    *high = p[0];
    *low = uint32_t{p[1]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 8 | p[4];
}

void blocks_pack_time(const avi_TimeRecord& record, uint8_t* p) {
    // Clearing the 12 bytes first keeps bytes 5 to 7 at zero; the work buffer is not initialised
    // and is reused from chunk to chunk.
    std::memset(p, 0, kBlocksTimeWords * 4);
    blocks_put_time(record.timeLow, record.timeHigh, p);
    // The low 2 bits hold the flags and the top byte the type, and anything beyond that is cut
    // off. Type 0x12 with flags 5 gives 0x12000001.
    const uint32_t word = (record.flags & 3u) | (record.type & 0xFFu) << 24;
    std::memcpy(p + 8, &word, sizeof word);
}
void blocks_unpack_time(const uint8_t* p, avi_TimeRecord* record) {
    blocks_get_time(p, &record->timeLow, &record->timeHigh);
    uint32_t word = 0;
    // The word is copied in the machine's own byte order, the same way the packing wrote it, so
    // the two have to change together.
    std::memcpy(&word, p + 8, sizeof word);
    record->flags = word & 3u;
    record->type = word >> 24;
}

// The 48 bytes hold the time at 0, the four 16-bit values at 6 with the high byte first, the
// 32-bit value at 16 in the machine's order and the 8-bit value at 45. The rest is zero.
void blocks_pack_mark(const avi_MarkRecord& record, uint8_t* p) {
    std::memset(p, 0, kBlocksMarkWords * 4);
    blocks_put_time(record.timeLow, record.timeHigh, p);
    for (uint32_t i = 0; i < 4; ++i) avi_put_be16(p + 6 + 2 * i, record.values[i]);
    std::memcpy(p + 16, &record.value32, sizeof record.value32);
    p[45] = static_cast<uint8_t>(record.value8);
}
// The flags come from the stored header and tell which fields its marks carry. A field whose bit
// is clear is not touched in the caller's record, so the caller has to clear the records before
// reading. The flags written here, 0x0B and 0x02, select all four fields.
void blocks_unpack_mark(const uint8_t* p, uint8_t flags, uint8_t flags2, avi_MarkRecord* record) {
    if ((flags & 0x01) != 0) blocks_get_time(p, &record->timeLow, &record->timeHigh);
    if ((flags & 0x02) != 0)
        for (uint32_t i = 0; i < 4; ++i) record->values[i] = avi_be16(p + 6 + 2 * i);
    if ((flags & 0x08) != 0) std::memcpy(&record->value32, p + 16, sizeof record->value32);
    if ((flags2 & 0x02) != 0) record->value8 = p[45];
}

// The header's count is not passed on; avi_edit_SetTimeRecordList uses it to know how many records
// to write.
uint32_t blocks_write_time_header(avi_AVIndexEditor* editor, qmf_AviEntryId attached, uint32_t ownerValue,
                                  const avi_TimeRecordHeader& header) {
    uint8_t base[5];
    blocks_put_time(header.baseLow, header.baseHigh, base);
    return avi_sdk_SetSubEntryTableBInfo(editor->head.owner, attached, kBlocksHeaderConstant, ownerValue, header.value,
                                         base);
}

uint32_t blocks_write_mark_header(avi_AVIndexEditor* editor, qmf_AviEntryId attached, uint32_t ownerValue,
                                  uint16_t value16, const uint8_t data[16]) {
    avi_StoredMarkHeaderOut out{};
    out.constant = kBlocksHeaderConstant;
    out.ownerValue = ownerValue;
    // These two bytes name the fields that blocks_pack_mark fills, so a change to the packing
    // needs a change here.
    out.fieldMap[14] = kBlocksMarkFlags2;
    out.fieldMap[15] = kBlocksMarkFlags;
    out.value16 = value16;
    std::memcpy(out.data, data, sizeof out.data);
    return avi_sdk_SetSubEntryTableDInfo(editor->head.owner, attached, &out);
}

// A target with no attached entry, or with one that has no mark header, is a success with found at
// 0, and the other outputs are then left as they were. The data pointer may be null when the 16
// bytes are not wanted.
uint32_t blocks_mark_header(avi_AVIndexEditor* editor, uint32_t function, qmf_AviEntryId target, uint32_t* value,
                            uint16_t* value16, uint32_t* ownerValue, uint32_t* found, uint8_t* data) {
    if (editor == nullptr) return avi_lib_LogError(nullptr, kAviEditModule, AVI_ERR_NULL_HANDLE, function, __LINE__);
    if (value == nullptr || value16 == nullptr || ownerValue == nullptr || found == nullptr)
        return blocks_fail(editor, function, AVI_ERR_INTERNAL, __LINE__);
    *found = 0;
    qmf_AviEntryId attached = 0;
    uint32_t r = blocks_attached(editor, target, &attached);
    if (r != 0) return blocks_fail(editor, function, r, __LINE__);
    if (attached == 0) return 0;
    uint32_t exists = 0;
    avi_StoredMarkHeader stored{};
    if ((r = avi_sdk_GetSubEntryTableDInfo(editor->head.owner, attached, &exists, &stored)) != 0)
        return blocks_fail(editor, function, r, __LINE__);
    if (exists == 0) return 0;
    *found = 1;
    *value = stored.value;
    *value16 = stored.value16;
    *ownerValue = stored.ownerValue;
    if (data != nullptr) std::memcpy(data, stored.data, sizeof stored.data);
    return 0;
}

// The mark writers: the header decision, then the records in chunks, each record's time less
// the base time.
uint32_t blocks_marks(avi_AVIndexEditor* editor, uint32_t function, bool logged, qmf_AviEntryId target, uint32_t time,
                      uint32_t ownerValue, uint16_t value16, const uint8_t data[16], uint32_t count, uint64_t baseTime,
                      const avi_MarkRecord* records) {
    if (editor == nullptr) return avi_lib_LogError(nullptr, kAviEditModule, AVI_ERR_NULL_HANDLE, function, __LINE__);
    // The quiet form carries 0 in place of the number, which makes blocks_fail return the code
    // without logging.
    const uint32_t quiet = logged ? function : 0;
    if (data == nullptr || (count != 0 && records == nullptr)) return blocks_fail(editor, quiet, AVI_ERR_INTERNAL, __LINE__);
    qmf_AviEntryId attached = 0;
    uint32_t r = blocks_attached(editor, target, &attached);
    if (r != 0) return blocks_fail(editor, quiet, r, __LINE__);
    // An entry made just now cannot have a header yet, so the lookup below is skipped and the
    // header is written.
    bool writeHeader = attached == 0;
    if (attached == 0 && (r = blocks_make_attached(editor, target, time, &attached)) != 0)
        return blocks_fail(editor, quiet, r, __LINE__);
    if (!writeHeader) {
        uint32_t exists = 0;
        avi_StoredMarkHeader stored{};
        if ((r = avi_sdk_GetSubEntryTableDInfo(editor->head.owner, attached, &exists, &stored)) != 0)
            return blocks_fail(editor, quiet, r, __LINE__);
        // A header of another owner value, or none, is replaced by a new one. With the same owner
        // value the 16-bit value and the data must match too, and the records then join those
        // already there. A mismatch is refused before anything is written, and that refusal is
        // logged under the function's number even for the quiet writer.
        if (exists == 0 || stored.ownerValue != ownerValue)
            writeHeader = true;
        else if (stored.value16 != value16 || std::memcmp(stored.data, data, sizeof stored.data) != 0)
            return avi_edit_Fail(editor, function, AVI_ERR_RANGE, __LINE__);
    }
    // The header goes in before the records, so the marks that follow belong to it.
    if (writeHeader && (r = blocks_write_mark_header(editor, attached, ownerValue, value16, data)) != 0)
        return blocks_fail(editor, quiet, r, __LINE__);
    uint32_t work[kBlocksWorkWords];
    for (uint32_t done = 0; done < count;) {
        // 200 marks are written as 85, 85 and 30. A count of 0 skips the loop and leaves just the
        // header work done.
        const uint32_t n = count - done < kBlocksMarkChunk ? count - done : kBlocksMarkChunk;
        for (uint32_t i = 0; i < n; ++i) {
            avi_MarkRecord record = records[done + i];
            // The two halves are joined so that a borrow crosses them: high 1, low 0 less a base
            // of 0x10 gives high 0, low 0xFFFFFFF0. The difference is unsigned, so the base must
            // not be later than the time of any record.
            const uint64_t t = (uint64_t{record.timeHigh} << 32 | record.timeLow) - baseTime;
            record.timeLow = static_cast<uint32_t>(t);
            record.timeHigh = static_cast<uint32_t>(t >> 32);
            blocks_pack_mark(record, reinterpret_cast<uint8_t*>(work + i * kBlocksMarkWords));
        }
        // A failure here does not undo the chunks, the header or the entry written before it.
        if ((r = avi_sdk_WriteSubEntryTableD(editor->head.owner, attached, n, work)) != 0)
            return blocks_fail(editor, quiet, r, __LINE__);
        done += n;
    }
    return 0;
}

}  // namespace

uint32_t avi_edit_SetInfoBlock(avi_AVIndexEditor* editor, qmf_AviEntryId target, uint32_t time, uint32_t ownerValue,
                               const avi_AttrExchange* infoBlock) {
    if (editor == nullptr)
        return avi_lib_LogError(nullptr, kAviEditModule, AVI_ERR_NULL_HANDLE, kBlocksSetInfo, __LINE__);
    if (infoBlock == nullptr) return avi_edit_Fail(editor, kBlocksSetInfo, AVI_ERR_INTERNAL, __LINE__);
    avi_StoredAttr stored{};
    stored.timeStamp = ownerValue;
    // The block is converted before the attached entry is looked up or made, so one that cannot be
    // converted leaves the index unchanged.
    uint32_t r = avi_common_ExchangeToAttr(infoBlock, &stored.absentMask, &stored.partA, stored.partB, &stored.partC,
                                           stored.partD, &stored.partE);
    if (r != 0) return avi_edit_Fail(editor, kBlocksSetInfo, r, __LINE__);
    qmf_AviEntryId attached = 0;
    if ((r = blocks_attached(editor, target, &attached)) != 0) return avi_edit_Fail(editor, kBlocksSetInfo, r, __LINE__);
    // The time is used only when an entry has to be made; the owner value is what marks the block
    // itself.
    if (attached == 0 && (r = blocks_make_attached(editor, target, time, &attached)) != 0)
        return avi_edit_Fail(editor, kBlocksSetInfo, r, __LINE__);
    if ((r = avi_sdk_SetSubEntryTableAInfo(editor->head.owner, attached, &stored)) != 0)
        return avi_edit_Fail(editor, kBlocksSetInfo, r, __LINE__);
    return 0;
}

uint32_t avi_edit_GetTimeRecordHeader(avi_AVIndexEditor* editor, qmf_AviEntryId target, uint32_t* ownerValue,
                                      avi_TimeRecordHeader* header, uint32_t* found) {
    if (editor == nullptr)
        return avi_lib_LogError(nullptr, kAviEditModule, AVI_ERR_NULL_HANDLE, kBlocksGetTimeHeader, __LINE__);
    if (ownerValue == nullptr || header == nullptr || found == nullptr)
        return avi_edit_Fail(editor, kBlocksGetTimeHeader, AVI_ERR_INTERNAL, __LINE__);
    *found = 0;
    qmf_AviEntryId attached = 0;
    uint32_t r = blocks_attached(editor, target, &attached);
    if (r != 0) return avi_edit_Fail(editor, kBlocksGetTimeHeader, r, __LINE__);
    // With no attached entry, found stays 0 and neither the header nor the owner value is written.
    // The same holds when the entry has no time header.
    if (attached == 0) return 0;
    uint32_t exists = 0;
    avi_StoredTimeHeader stored{};
    if ((r = avi_sdk_GetSubEntryTableBInfo(editor->head.owner, attached, &exists, &stored)) != 0)
        return avi_edit_Fail(editor, kBlocksGetTimeHeader, r, __LINE__);
    if (exists == 0) return 0;
    *found = 1;
    *ownerValue = stored.ownerValue;
    header->value = stored.value;
    blocks_get_time(stored.baseTime, &header->baseLow, &header->baseHigh);
    // The stored count is the number of records the caller can go on to ask
    // avi_edit_ReadTimeRecords for, with starts from 1.
    header->count = stored.count;
    return 0;
}

// The times are returned as they are stored; the base time from the header is not added to them.
uint32_t avi_edit_ReadTimeRecords(avi_AVIndexEditor* editor, qmf_AviEntryId target, uint32_t start, uint32_t count,
                                  avi_TimeRecord* records) {
    if (editor == nullptr)
        return avi_lib_LogError(nullptr, kAviEditModule, AVI_ERR_NULL_HANDLE, kBlocksReadTimes, __LINE__);
    if (start == 0 || (count != 0 && records == nullptr))
        return avi_edit_Fail(editor, kBlocksReadTimes, AVI_ERR_INTERNAL, __LINE__);
    qmf_AviEntryId attached = 0;
    uint32_t r = blocks_attached(editor, target, &attached);
    if (r != 0) return avi_edit_Fail(editor, kBlocksReadTimes, r, __LINE__);
    // A count of 0 succeeds even without an entry; asking for records that have no entry to come
    // from is a range failure.
    if (attached == 0 && count != 0) return avi_edit_Fail(editor, kBlocksReadTimes, AVI_ERR_RANGE, __LINE__);
    uint32_t work[kBlocksWorkWords];
    for (uint32_t done = 0; done < count;) {
        // 700 records are read as 341, 341 and 18. If a later chunk fails, the earlier ones are
        // already in the caller's array.
        const uint32_t n = count - done < kBlocksTimeChunk ? count - done : kBlocksTimeChunk;
        if ((r = avi_sdk_ReadSubEntryTableB(editor->head.owner, attached, start + done, n, work)) != 0)
            return avi_edit_Fail(editor, kBlocksReadTimes, r, __LINE__);
        for (uint32_t i = 0; i < n; ++i)
            blocks_unpack_time(reinterpret_cast<const uint8_t*>(work + i * kBlocksTimeWords), &records[done + i]);
        done += n;
    }
    return 0;
}

uint32_t avi_edit_SetTimeRecordList(avi_AVIndexEditor* editor, qmf_AviEntryId target, uint32_t time, uint32_t ownerValue,
                                    const avi_TimeRecordHeader* header, const avi_TimeRecord* records) {
    if (editor == nullptr)
        return avi_lib_LogError(nullptr, kAviEditModule, AVI_ERR_NULL_HANDLE, kBlocksSetTimeList, __LINE__);
    if (header == nullptr || (header->count != 0 && records == nullptr))
        return avi_edit_Fail(editor, kBlocksSetTimeList, AVI_ERR_INTERNAL, __LINE__);
    qmf_AviEntryId attached = 0;
    uint32_t r = blocks_attached(editor, target, &attached);
    if (r != 0) return avi_edit_Fail(editor, kBlocksSetTimeList, r, __LINE__);
    // The same decision as for the marks, but without their comparison: when the owner value
    // matches, the stored header stays as it is, the given value and base time are not used, and
    // just the records are written.
    bool writeHeader = attached == 0;
    if (attached == 0 && (r = blocks_make_attached(editor, target, time, &attached)) != 0)
        return avi_edit_Fail(editor, kBlocksSetTimeList, r, __LINE__);
    if (!writeHeader) {
        uint32_t exists = 0;
        avi_StoredTimeHeader stored{};
        if ((r = avi_sdk_GetSubEntryTableBInfo(editor->head.owner, attached, &exists, &stored)) != 0)
            return avi_edit_Fail(editor, kBlocksSetTimeList, r, __LINE__);
        writeHeader = exists == 0 || stored.ownerValue != ownerValue;
    }
    if (writeHeader && (r = blocks_write_time_header(editor, attached, ownerValue, *header)) != 0)
        return avi_edit_Fail(editor, kBlocksSetTimeList, r, __LINE__);
    uint32_t work[kBlocksWorkWords];
    for (uint32_t done = 0; done < header->count;) {
        // The header's count sets the number of records, so the caller's array must hold at least
        // that many.
        const uint32_t n = header->count - done < kBlocksTimeChunk ? header->count - done : kBlocksTimeChunk;
        for (uint32_t i = 0; i < n; ++i)
            blocks_pack_time(records[done + i], reinterpret_cast<uint8_t*>(work + i * kBlocksTimeWords));
        if ((r = avi_sdk_WriteSubEntryTableB(editor->head.owner, attached, n, work)) != 0)
            return avi_edit_Fail(editor, kBlocksSetTimeList, r, __LINE__);
        done += n;
    }
    return 0;
}

uint32_t avi_edit_GetMarkHeader(avi_AVIndexEditor* editor, qmf_AviEntryId target, uint32_t* value, uint16_t* value16,
                                uint32_t* ownerValue, uint32_t* found, uint8_t data[16]) {
    // The null editor is let through on purpose of order: blocks_mark_header logs that case
    // itself, without an editor.
    if (editor != nullptr && data == nullptr) return avi_edit_Fail(editor, kBlocksGetMarkHeader, AVI_ERR_INTERNAL, __LINE__);
    return blocks_mark_header(editor, kBlocksGetMarkHeader, target, value, value16, ownerValue, found, data);
}

uint32_t avi_edit_GetMarkHeaderShort(avi_AVIndexEditor* editor, qmf_AviEntryId target, uint32_t* value,
                                     uint16_t* value16, uint32_t* ownerValue, uint32_t* found) {
    // This test keeps the quiet form quiet, since blocks_mark_header would log a null editor.
    if (editor == nullptr) return AVI_ERR_NULL_HANDLE;
    return blocks_mark_header(editor, 0, target, value, value16, ownerValue, found, nullptr);
}

uint32_t avi_edit_AddMarks(avi_AVIndexEditor* editor, qmf_AviEntryId target, uint32_t time, uint32_t ownerValue,
                           uint16_t value16, const uint8_t data[16], uint32_t count, const avi_MarkRecord* records) {
    // With a base of 0 the times go in as given, cut to 40 bits by the packing.
    return blocks_marks(editor, kBlocksAddMarks, true, target, time, ownerValue, value16, data, count, 0, records);
}

uint32_t avi_edit_SetMarks(avi_AVIndexEditor* editor, qmf_AviEntryId target, uint32_t time, uint32_t ownerValue,
                           uint16_t value16, const uint8_t data[16], uint32_t count, uint64_t baseTime,
                           const avi_MarkRecord* records) {
    // Apart from a header mismatch, and a null editor, failures come back unlogged.
    return blocks_marks(editor, kBlocksSetMarks, false, target, time, ownerValue, value16, data, count, baseTime,
                        records);
}

// The quiet reader of marks. Stored times are delivered as they are, without adding back the base
// that the writer took off.
uint32_t avi_edit_GetMarks(avi_AVIndexEditor* editor, qmf_AviEntryId target, uint32_t start, uint32_t count,
                           avi_MarkRecord* records) {
    if (editor == nullptr) return AVI_ERR_NULL_HANDLE;
    if (start == 0 || (count != 0 && records == nullptr)) return AVI_ERR_INTERNAL;
    qmf_AviEntryId attached = 0;
    uint32_t r = blocks_attached(editor, target, &attached);
    if (r != 0) return r;
    if (attached == 0) return count != 0 ? AVI_ERR_RANGE : 0;
    uint32_t exists = 0;
    avi_StoredMarkHeader stored{};
    // The header is read for its field flags, without which the records cannot be unpacked; hence
    // no header is treated like no entry.
    if ((r = avi_sdk_GetSubEntryTableDInfo(editor->head.owner, attached, &exists, &stored)) != 0) return r;
    if (exists == 0) return count != 0 ? AVI_ERR_RANGE : 0;
    uint32_t work[kBlocksWorkWords];
    for (uint32_t done = 0; done < count;) {
        const uint32_t n = count - done < kBlocksMarkChunk ? count - done : kBlocksMarkChunk;
        // The start counts from 1 and moves on by the marks already read: from start 10, the
        // second chunk begins at 95.
        if ((r = avi_sdk_ReadSubEntryTableD(editor->head.owner, attached, start + done, n, work)) != 0) return r;
        for (uint32_t i = 0; i < n; ++i)
            blocks_unpack_mark(reinterpret_cast<const uint8_t*>(work + i * kBlocksMarkWords), stored.flags,
                               stored.flags2, &records[done + i]);
        done += n;
    }
    return 0;
}

// ---- the GPS header and records ------------------------------------------------------------

namespace {

enum : uint32_t {
    kBlocksGetGpsHeader = 262,
    kBlocksWriteGpsHeader = 265,
    kBlocksSetGpsRecords = 327,
    kBlocksReadGpsRecords = 328,
};
// A GPS record has 88 bytes, so 46 of them take 1012 of the buffer's 1024 words.
constexpr uint32_t kBlocksGpsWords = sizeof(avi_GpsRecord) / 4;                // 22
constexpr uint32_t kBlocksGpsChunk = kBlocksWorkWords / kBlocksGpsWords;       // 46
// The position in the list is the reference number the callers use, so the order must not change:
// 0 is K, 1 is M and 2 is N. The bearing list works the same way.
constexpr char kBlocksSpeedRefs[] = {'K', 'M', 'N'};
constexpr char kBlocksBearingRefs[] = {'T', 'M'};

// The callers' GPS information as the common routines' encoder takes it.
void blocks_gps_info(const avi_GpsInformation& in, avi_GpsInfo* out) {
    *out = avi_GpsInfo{};
    // The two halves become one 40-bit number: high 1 and low 5 give 0x100000005. Bits of the high
    // half above the lowest 8 are dropped.
    out->stamp = (uint64_t{in.stampHigh & 0xFF} << 32) | in.stampLow;
    out->status = static_cast<uint8_t>(in.status);
    out->latitudePresent = in.latitudePresent != 0 ? 1 : 0;
    out->latitudeRef = static_cast<uint8_t>(in.latitudeRef);
    std::memcpy(out->latitude, in.latitude, sizeof out->latitude);
    out->longitudePresent = in.longitudePresent != 0 ? 1 : 0;
    out->longitudeRef = static_cast<uint8_t>(in.longitudeRef);
    std::memcpy(out->longitude, in.longitude, sizeof out->longitude);
    out->thirdPresent = in.thirdPresent != 0 ? 1 : 0;
    std::memcpy(out->third, in.third, sizeof out->third);
    out->datePresent = in.datePresent != 0 ? 1 : 0;
    out->year = in.year;
    out->month = in.month;
    out->day = in.day;
    out->measurePresent = in.measurePresent != 0 ? 1 : 0;
    out->measureMode = static_cast<uint8_t>(in.measureMode);
    // the encoder's pairs at 64, 72, 76, 80 and 84; the callers' at 72 goes with byte 68
    const avi_GpsHalves* pairs[5] = {&in.pairs[0], nullptr, &in.pairs[1], &in.pairs[2], &in.pairs[3]};
    for (uint32_t i = 0; i < 5; ++i) {
        // Slot 1 is skipped here and filled after the loop from the separate fields for byte 68
        // and the word at 72, which share one present flag.
        if (pairs[i] == nullptr) continue;
        out->pairPresent[i] = pairs[i]->present != 0 ? 1 : 0;
        out->pair[i][0] = pairs[i]->high;
        out->pair[i][1] = pairs[i]->low;
    }
    out->pairPresent[1] = in.flag68Present != 0 ? 1 : 0;
    out->pair[1][0] = in.pair72[0];
    out->pair[1][1] = in.pair72[1];
    out->flag68 = static_cast<uint8_t>(in.flag68);
}

uint32_t blocks_encode(avi_AVIndexEditor* editor, const avi_GpsInformation& in, avi_GpsRecord* record) {
    avi_GpsInfo info{};
    blocks_gps_info(in, &info);
    return avi_common_EncodeGpsInfo(editor->log, &info, record);
}

// The reference's letter, 0 for one out of the list; and back, the list's length for none.
char blocks_ref_letter(const char* letters, uint32_t n, uint32_t ref) { return ref < n ? letters[ref] : '\0'; }
// The list's length serves as the answer for an unknown letter, so the callers compare with 3 or 2
// to find out.
uint32_t blocks_ref_of(const char* letters, uint32_t n, char letter) {
    for (uint32_t i = 0; i < n; ++i)
        if (letters[i] == letter) return i;
    return n;
}

}  // namespace

// The entry passed in is the attached one, not the target, so the caller has to have found or made
// it already.
uint32_t avi_edit_WriteGpsHeader(avi_AVIndexEditor* editor, qmf_AviEntryId attachedEntry, uint32_t /*time*/,
                                 uint32_t ownerValue, const avi_GpsHeader* header) {
    if (editor == nullptr)
        return avi_lib_LogError(nullptr, kAviEditModule, AVI_ERR_NULL_HANDLE, kBlocksWriteGpsHeader, __LINE__);
    if (header == nullptr) return AVI_ERR_INTERNAL;
    avi_StoredGpsHeader stored{};
    uint32_t r = blocks_encode(editor, header->representative, &stored.representative);
    if (r != 0) return r;
    // A number outside its list turns into a zero letter, which the test below refuses: speedRef 2
    // becomes N, 3 ends in AVI_ERR_RANGE.
    stored.speedRef = blocks_ref_letter(kBlocksSpeedRefs, 3, header->speedRef);
    stored.trackRef = blocks_ref_letter(kBlocksBearingRefs, 2, header->trackRef);
    stored.directionRef = blocks_ref_letter(kBlocksBearingRefs, 2, header->directionRef);
    if (stored.speedRef == '\0' || stored.trackRef == '\0' || stored.directionRef == '\0' ||
        header->count > 0xFFFFu)
        return avi_edit_Fail(editor, kBlocksWriteGpsHeader, AVI_ERR_RANGE, __LINE__);
    stored.ownerValue = ownerValue;
    stored.value = header->value;
    blocks_put_time(header->stampLow, header->stampHigh, stored.stamp);
    stored.field8[6] = 3;
    stored.field8[7] = 255;
    stored.count = header->count;
    std::memcpy(stored.text, header->text, sizeof stored.text);
    stored.value2 = header->value2;
    return avi_sdk_SetSubEntryTableCInfo(editor->head.owner, attachedEntry, &stored);
}

uint32_t avi_edit_GetGpsHeader(avi_AVIndexEditor* editor, qmf_AviEntryId target, uint32_t* ownerValue,
                               avi_GpsHeader* header, uint32_t* found) {
    if (editor == nullptr) return AVI_ERR_NULL_HANDLE;
    if (ownerValue == nullptr || header == nullptr || found == nullptr) return AVI_ERR_INTERNAL;
    *found = 0;
    qmf_AviEntryId attached = 0;
    uint32_t r = blocks_attached(editor, target, &attached);
    if (r != 0 || attached == 0) return r;
    uint32_t exists = 0;
    avi_StoredGpsHeader stored{};
    if ((r = avi_sdk_GetSubEntryTableCInfo(editor->head.owner, attached, &exists, &stored)) != 0) return r;
    if (exists == 0) return 0;
    const uint32_t speed = blocks_ref_of(kBlocksSpeedRefs, 3, stored.speedRef);
    const uint32_t track = blocks_ref_of(kBlocksBearingRefs, 2, stored.trackRef);
    const uint32_t direction = blocks_ref_of(kBlocksBearingRefs, 2, stored.directionRef);
    // A stored letter outside the lists makes the header count as not found. It is neither a
    // failure nor logged.
    if (speed == 3 || track == 2 || direction == 2) return 0;
    // The result is built in a local copy and handed over at the very end, so until found is 1 the
    // caller's header and owner value are untouched.
    avi_GpsHeader out{};
    if ((r = avi_edit_DecodeGpsRecord(editor, &stored.representative, &out.representative)) != 0) return r;
    out.value = stored.value;
    blocks_get_time(stored.stamp, &out.stampLow, &out.stampHigh);
    out.count = stored.count;
    std::memcpy(out.text, stored.text, sizeof out.text);
    out.speedRef = speed;
    out.trackRef = track;
    out.directionRef = direction;
    out.value2 = stored.value2;
    *header = out;
    *ownerValue = stored.ownerValue;
    *found = 1;
    return 0;
}

uint32_t avi_edit_ReadGpsRecords(avi_AVIndexEditor* editor, qmf_AviEntryId target, uint32_t start, uint32_t count,
                                 avi_GpsInformation* records) {
    if (editor == nullptr)
        return avi_lib_LogError(nullptr, kAviEditModule, AVI_ERR_NULL_HANDLE, kBlocksReadGpsRecords, __LINE__);
    if (start == 0 || (count != 0 && records == nullptr))
        return avi_edit_Fail(editor, kBlocksReadGpsRecords, AVI_ERR_INTERNAL, __LINE__);
    qmf_AviEntryId attached = 0;
    uint32_t r = blocks_attached(editor, target, &attached);
    if (r != 0) return avi_edit_Fail(editor, kBlocksReadGpsRecords, r, __LINE__);
    if (attached == 0 && count != 0) return avi_edit_Fail(editor, kBlocksReadGpsRecords, AVI_ERR_RANGE, __LINE__);
    uint32_t work[kBlocksWorkWords];
    for (uint32_t done = 0; done < count;) {
        // 100 records are read as 46, 46 and 8.
        const uint32_t n = count - done < kBlocksGpsChunk ? count - done : kBlocksGpsChunk;
        if ((r = avi_sdk_ReadSubEntryTableC(editor->head.owner, attached, start + done, n, work)) != 0)
            return avi_edit_Fail(editor, kBlocksReadGpsRecords, r, __LINE__);
        for (uint32_t i = 0; i < n; ++i) {
            avi_GpsRecord stored{};
            std::memcpy(stored.bytes, work + i * kBlocksGpsWords, sizeof stored.bytes);
            // A record with rejected parts still counts as read; its missing parts show as absent
            // in the caller's entry.
            if ((r = avi_edit_DecodeGpsRecord(editor, &stored, &records[done + i])) != 0)
                return avi_edit_Fail(editor, kBlocksReadGpsRecords, r, __LINE__);
        }
        done += n;
    }
    return 0;
}

uint32_t avi_edit_SetGpsRecords(avi_AVIndexEditor* editor, qmf_AviEntryId target, uint32_t time, uint32_t ownerValue,
                                const avi_GpsHeader* header, const avi_GpsInformation* records) {
    if (editor == nullptr)
        return avi_lib_LogError(nullptr, kAviEditModule, AVI_ERR_NULL_HANDLE, kBlocksSetGpsRecords, __LINE__);
    if (header == nullptr || (header->count != 0 && records == nullptr))
        return avi_edit_Fail(editor, kBlocksSetGpsRecords, AVI_ERR_INTERNAL, __LINE__);
    // This is tested before an attached entry can be made. It also covers the path that keeps the
    // stored header, which does not go through avi_edit_WriteGpsHeader and its own test.
    if (header->count > 0xFFFFu) return avi_edit_Fail(editor, kBlocksSetGpsRecords, AVI_ERR_RANGE, __LINE__);
    qmf_AviEntryId attached = 0;
    uint32_t r = blocks_attached(editor, target, &attached);
    if (r != 0) return avi_edit_Fail(editor, kBlocksSetGpsRecords, r, __LINE__);
    bool writeHeader = attached == 0;
    if (attached == 0 && (r = blocks_make_attached(editor, target, time, &attached)) != 0)
        return avi_edit_Fail(editor, kBlocksSetGpsRecords, r, __LINE__);
    if (!writeHeader) {
        uint32_t exists = 0;
        avi_StoredGpsHeader stored{};
        if ((r = avi_sdk_GetSubEntryTableCInfo(editor->head.owner, attached, &exists, &stored)) != 0)
            return avi_edit_Fail(editor, kBlocksSetGpsRecords, r, __LINE__);
        // A matching owner value means the records join the set already stored, and the header is
        // not written again.
        writeHeader = exists == 0 || stored.ownerValue != ownerValue;
    }
    if (writeHeader) {
        r = avi_edit_WriteGpsHeader(editor, attached, time, ownerValue, header);
    } else {
        avi_GpsRecord representative{};
        uint32_t words[kBlocksGpsWords];
        // When the stored header stays, just the representative record of the new header is
        // encoded and appended; its references, text and values are not written.
        if ((r = blocks_encode(editor, header->representative, &representative)) == 0) {
            std::memcpy(words, representative.bytes, sizeof words);
            r = avi_sdk_AppendSubEntryTableC(editor->head.owner, attached, words);
        }
    }
    if (r != 0) return avi_edit_Fail(editor, kBlocksSetGpsRecords, r, __LINE__);
    uint32_t work[kBlocksWorkWords];
    for (uint32_t done = 0; done < header->count;) {
        const uint32_t n = header->count - done < kBlocksGpsChunk ? header->count - done : kBlocksGpsChunk;
        for (uint32_t i = 0; i < n; ++i) {
            avi_GpsRecord stored{};
            // An encoding failure drops the whole chunk being built, since it is written only when
            // complete; chunks written earlier stay in the table.
            if ((r = blocks_encode(editor, records[done + i], &stored)) != 0)
                return avi_edit_Fail(editor, kBlocksSetGpsRecords, r, __LINE__);
            std::memcpy(work + i * kBlocksGpsWords, stored.bytes, sizeof stored.bytes);
        }
        if ((r = avi_sdk_WriteSubEntryTableC(editor->head.owner, attached, n, work)) != 0)
            return avi_edit_Fail(editor, kBlocksSetGpsRecords, r, __LINE__);
        done += n;
    }
    return 0;
}
