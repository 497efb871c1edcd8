// The common routines of the agents and files: the ports' status codes, the attribute
// records' flag and nibble words, profiles and their classes, entries' dates and time zones,
// the GPS record, and the walk over a kind's folders, contents and their parts.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "avindex/port/avi_port_services.h"
#include "avindex/agent/avi_agent.h"
#include "avindex/lib/avi_bytes.h"
#include "avindex/sdk/avi_sdk.h"
#include "platform/bytes/byte_order.h"

namespace {

constexpr uint32_t kComModule = 9;
enum : uint32_t {
    kComGetProfileClass = 0,
    kComFirstPosition = 1,
    kComLastPosition = 2,
    kComGetFolderAt = 3,
    kComGetEntryCount = 4,
    kComGetContentAt = 5,
    kComGetEntryList = 6,
    kComIsPlayItem = 7,
    kComNextPosition = 8,
    kComCheckKind = 9,
    kComEncodeGpsInfo = 10,
    kComExchangeToAttr = 11,
    kComGetEntryAttr = 12,
    kComGetEntryDates = 13,
    kComGetProfileRecord = 14,
    kComGetProfileClassTable = 15,
    kComGetLastMovieFileInfo = 16,
    kComGetEntryListTrace = 299,  // the entry record of the list read
};
constexpr uint32_t kComKinds = 6;
constexpr uint32_t kComAvchd = 2;
constexpr uint8_t kComPlayItemType = 18;
constexpr uint32_t kComSdkAbsent = 0x8009;  // the SDK's "attribute or record absent"

// The widths of the flag word's fields, least significant first.
constexpr uint8_t kComFlagWidths[14] = {1, 1, 2, 4, 1, 3, 4, 1, 3, 4, 1, 1, 2, 4};

constexpr avi_ProfileClass kComClassTable[6] = {
    {0, 3, 1964115}, {0, 5, 3928230}, {1, 2, 1638400}, {1, 4, 3276800}, {2, 0, 1571292}, {2, 1, 1572864},
};

uint32_t com_fail(CS_AviLog* log, uint32_t code, uint32_t function, uint32_t line) {
    return avi_lib_LogError(log, kComModule, code, function, line);
}

void com_call(CS_AviLog* log, uint32_t function) {
    if (log != nullptr)
        log->LogFuncCall(kComModule, function);
    else
        CS_AviLog::LogFuncCallDefault(kComModule, function);
}

// A 16-bit character code as the GPS record keeps it: 0x00, then the character.
void com_put_char(uint8_t* p, char c) { avi_put_be16(p, static_cast<uint8_t>(c)); }

void com_put_words(uint8_t* p, const uint16_t* values, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) avi_put_be16(p + 2 * i, values[i]);
}

// Two 16-bit values as one word of the machine's byte order, the first in the high half.
void com_put_pair(uint8_t* p, const uint16_t pair[2]) {
    ByteOrder_WriteLE32(p, uint32_t{pair[0]} << 16 | pair[1]);
}

// The set definition's row as the index keeps a profile: the 24 words of its block.
void com_setdef_record(CS_AviSetDef* setDef, uint32_t row, avi_ProfileRecord* record) {
    const CS_AviProfDef* def = setDef->GetProfDef(row);
    constexpr uint32_t kWords = sizeof record->words / sizeof record->words[0];
    constexpr uint32_t kBlockWord = sizeof def->words / sizeof def->words[0] - kWords;  // after the row's head
    std::memcpy(record->words, def->words + kBlockWord, sizeof record->words);
}

uint32_t com_child_count(CS_AviAcsr* lib, CS_AviLog* log, qmf_AviEntryId content, uint32_t function, uint32_t* count) {
    uint32_t r = avi_sdk_GetChildEntryCount(lib, content, count);
    return r != 0 ? com_fail(log, r, function, __LINE__) : 0;
}

uint32_t com_child_at(CS_AviAcsr* lib, CS_AviLog* log, qmf_AviEntryId content, uint32_t index, uint32_t function,
                      qmf_AviEntryId* child) {
    uint32_t r = avi_sdk_GetChildEntryList(lib, content, index, 1, child);
    return r != 0 ? com_fail(log, r, function, __LINE__) : 0;
}

// The entry of a content for the walk: the content itself when it is a play-list item or
// has no parts (child count 1), else its first or last part.
uint32_t com_content_entry(CS_AviAcsr* lib, CS_AviLog* log, qmf_AviEntryId content, bool last, uint32_t function,
                           avi_WalkStep* step) {
    uint8_t playItem = 0;
    uint32_t r = avi_common_IsPlayItem(lib, log, content, &playItem);
    if (r != 0) return com_fail(log, r, function, __LINE__);
    step->entry = content;
    step->childCount = 1;
    step->childPosition = last ? 1 : 0;
    if (playItem != 0) {
        step->childPosition = 0;
        return 0;
    }
    uint32_t children = 0;
    if ((r = com_child_count(lib, log, content, function, &children)) != 0) return r;
    if (children == 0) return 0;
    step->childCount = children;
    step->childPosition = last ? children : 1;
    return com_child_at(lib, log, content, last ? children - 1 : 0, function, &step->entry);
}

}  // namespace

uint32_t avi_common_ConvErrorCode(uint32_t status) { return avi_sdk_ConvQmfStatus(status); }

bool avi_common_IsAdapterError(uint32_t code) { return code >= 0x8001 && code <= 0x8028; }

uint32_t avi_common_CheckKind(uint32_t kind) {
    return kind < kComKinds ? 0 : com_fail(nullptr, AVI_ERR_RANGE, kComCheckKind, __LINE__);
}

uint32_t avi_common_PackFlags(const avi_FlagRecord* record, uint32_t* flags) {
    if (record == nullptr || flags == nullptr) return AVI_ERR_INTERNAL;
    uint32_t word = 0, shift = 0;
    for (uint32_t i = 0; i < 14; ++i) {
        word |= (uint32_t{record->field[i]} & ((1u << kComFlagWidths[i]) - 1)) << shift;
        shift += kComFlagWidths[i];
    }
    *flags = word;
    return 0;
}

uint32_t avi_common_UnpackFlags(uint32_t flags, avi_FlagRecord* record) {
    if (record == nullptr) return AVI_ERR_INTERNAL;
    uint32_t shift = 0;
    for (uint32_t i = 0; i < 14; ++i) {
        record->field[i] = static_cast<uint8_t>((flags >> shift) & ((1u << kComFlagWidths[i]) - 1));
        shift += kComFlagWidths[i];
    }
    return 0;
}

uint32_t avi_common_UnpackNibbles(const uint8_t bytes[4], uint8_t values[8]) {
    if (bytes == nullptr || values == nullptr) return AVI_ERR_INTERNAL;
    for (uint32_t i = 0; i < 4; ++i) {
        values[2 * i] = bytes[i] & 0x0F;
        values[2 * i + 1] = bytes[i] >> 4;
    }
    return 0;
}

uint32_t avi_common_PackNibbles(const uint8_t values[8], uint32_t* nibbles) {
    if (values == nullptr || nibbles == nullptr) return AVI_ERR_INTERNAL;
    uint32_t word = 0;
    for (uint32_t k = 0; k < 8; ++k) word |= (uint32_t{values[k]} & 0x0F) << (4 * k);
    *nibbles = word;
    return 0;
}

uint32_t avi_common_AttrToExchange(const avi_StoredAttr* stored, avi_AttrExchange* exchange) {
    if (stored == nullptr || exchange == nullptr) return AVI_ERR_INTERNAL;
    *exchange = avi_AttrExchange{};
    auto nibbles = [](const uint8_t bytes[4], avi_AttrPart* part) {
        uint8_t values[8];
        avi_common_UnpackNibbles(bytes, values);
        avi_common_PackNibbles(values, &part->value);
    };
    const uint16_t absent = stored->absentMask;
    if ((absent & AVI_ATTR_ABSENT_A) == 0) {
        exchange->a.present = 1;
        avi_common_PackFlags(&stored->partA, &exchange->a.value);
    }
    if ((absent & AVI_ATTR_ABSENT_B) == 0) {
        exchange->b.present = 1;
        nibbles(stored->partB, &exchange->b);
    }
    if ((absent & AVI_ATTR_ABSENT_C) == 0) {
        exchange->c.present = 1;
        avi_common_PackFlags(&stored->partC, &exchange->c.value);
    }
    if ((absent & AVI_ATTR_ABSENT_D) == 0) {
        exchange->d.present = 1;
        nibbles(stored->partD, &exchange->d);
    }
    if ((absent & AVI_ATTR_ABSENT_E) == 0) {
        exchange->e.present = 1;
        exchange->e.value = stored->partE;
    }
    return 0;
}

uint32_t avi_common_ExchangeToAttr(const avi_AttrExchange* exchange, uint16_t* mask, avi_FlagRecord* a, uint8_t b[4],
                                   avi_FlagRecord* c, uint8_t d[4], uint32_t* e) {
    if (exchange == nullptr || mask == nullptr || a == nullptr || b == nullptr || c == nullptr || d == nullptr ||
        e == nullptr)
        return com_fail(nullptr, AVI_ERR_INTERNAL, kComExchangeToAttr, __LINE__);
    auto bytes = [](uint32_t word, uint8_t out[4]) {
        for (uint32_t i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(word >> (8 * i));
    };
    uint16_t absent = 0;
    if (exchange->a.present == 0) absent |= AVI_ATTR_ABSENT_A;
    if (exchange->b.present == 0) absent |= AVI_ATTR_ABSENT_B;
    if (exchange->c.present == 0) absent |= AVI_ATTR_ABSENT_C;
    if (exchange->d.present == 0) absent |= AVI_ATTR_ABSENT_D;
    if (exchange->e.present == 0) absent |= AVI_ATTR_ABSENT_E;
    *mask = absent;
    avi_common_UnpackFlags(exchange->a.present != 0 ? exchange->a.value : 0, a);
    avi_common_UnpackFlags(exchange->c.present != 0 ? exchange->c.value : 0, c);
    bytes(exchange->b.present != 0 ? exchange->b.value : 0, b);
    bytes(exchange->d.present != 0 ? exchange->d.value : 0, d);
    *e = exchange->e.present != 0 ? exchange->e.value : 0;
    return 0;
}

uint32_t avi_common_ToLibAdditionalInfo(CS_AviLog* log, const avi_AttrExchange* exchange, qmf_AviRcstExt3* record) {
    if (exchange == nullptr || record == nullptr) return com_fail(log, AVI_ERR_INTERNAL, kComExchangeToAttr, __LINE__);
    for (const avi_AttrPart* part : {&exchange->a, &exchange->b, &exchange->c, &exchange->d, &exchange->e})
        if (part->present > 1) return com_fail(log, AVI_ERR_RANGE, kComExchangeToAttr, __LINE__);
    avi_StoredAttr stored{};
    const uint32_t r = avi_common_ExchangeToAttr(exchange, &stored.absentMask, &stored.partA, stored.partB,
                                                 &stored.partC, stored.partD, &stored.partE);
    if (r != 0) return com_fail(log, r, kComExchangeToAttr, __LINE__);
    avi_sdk_ToLibAttrFields(&stored, record);
    return 0;
}

uint32_t avi_common_GetEntryAttr(CS_AviAcsr* lib, CS_AviLog* log, qmf_AviEntryId entry, avi_AttrExchange* exchange) {
    if (exchange == nullptr) return com_fail(log, AVI_ERR_INTERNAL, kComGetEntryAttr, __LINE__);
    *exchange = avi_AttrExchange{};
    uint32_t count = 0;
    uint32_t r = avi_sdk_GetSubEntryCount(lib, entry, &count);
    if (r != 0) return com_fail(log, r, kComGetEntryAttr, __LINE__);
    if (count == 0) return 0;
    uint32_t item = 0;
    if ((r = avi_sdk_GetSubEntryList(lib, entry, 0, 1, &item)) != 0) return com_fail(log, r, kComGetEntryAttr, __LINE__);
    uint32_t exists = 0;
    avi_StoredAttr stored{};
    if ((r = avi_sdk_GetSubEntryTableAInfo(lib, item, &exists, &stored)) != 0) return com_fail(log, r, kComGetEntryAttr, __LINE__);
    if (exists == 0) return 0;
    uint32_t modified = 0;
    if ((r = avi_sdk_GetContentModificationTime(lib, entry, &modified)) != 0)
        return com_fail(log, r, kComGetEntryAttr, __LINE__);
    if (stored.timeStamp != modified) return 0;  // written for an older state of the entry
    return avi_common_AttrToExchange(&stored, exchange);
}

uint32_t avi_common_GetEntryTzOffset(CS_AviAcsr* lib, int16_t defaultTz, qmf_AviEntryId entry, int16_t* tz) {
    if (tz == nullptr) return AVI_ERR_INTERNAL;
    *tz = defaultTz;
    int16_t stored = kQmfAviZoneDefault;
    uint32_t r = avi_sdk_GetEntryTimeZone(lib, entry, &stored);
    if (r == kComSdkAbsent) return 0;
    if (r != 0) return r;
    if (stored == kQmfAviZoneNone)
        *tz = 0;
    else if (stored != kQmfAviZoneDefault)
        *tz = stored;
    return 0;
}

uint32_t avi_common_GetEntryDates(CS_AviAcsr* lib, CS_AviLog* log, int16_t defaultTz, qmf_AviEntryId entry,
                                  avi_DateTime dates[2]) {
    com_call(log, kComGetEntryDates);
    if (dates == nullptr) return com_fail(log, AVI_ERR_INTERNAL, kComGetEntryDates, __LINE__);
    dates[0] = dates[1] = avi_DateTime{};
    uint32_t created = 0, modified = 0;
    int16_t zone = 0;
    uint32_t r = avi_sdk_GetContentCreationTime(lib, entry, &created);
    if (r == 0) r = avi_sdk_GetContentModificationTime(lib, entry, &modified);
    if (r == 0) r = avi_common_GetEntryTzOffset(lib, defaultTz, entry, &zone);
    if (r != 0) return com_fail(log, r, kComGetEntryDates, __LINE__);
    avi_lib_UtcSecToLocalDateTime(created, zone, defaultTz, &dates[0], nullptr);
    avi_lib_UtcSecToLocalDateTime(modified, zone, defaultTz, &dates[1], nullptr);
    return 0;
}

uint32_t avi_common_GetProfileRecord(CS_AviAcsr* lib, avi_EntryCache* cache, CS_AviSetDef* setDef,
                                     const uint16_t* knownNumbers, const avi_ExtProfile* unknownList,
                                     uint32_t unknownCount, CS_AviLog* log, uint32_t number,
                                     avi_ProfileRecord* record) {
    com_call(log, kComGetProfileRecord);
    if (setDef == nullptr || record == nullptr) return com_fail(log, AVI_ERR_INTERNAL, kComGetProfileRecord, __LINE__);
    if (number == 0) return com_fail(log, AVI_ERR_RANGE, kComGetProfileRecord, __LINE__);
    if (knownNumbers != nullptr) {
        for (uint32_t row = 0; row < setDef->GetProfDefCount(); ++row) {
            if (knownNumbers[row] != number) continue;
            com_setdef_record(setDef, row, record);
            return 0;
        }
    }
    for (uint32_t i = 0; unknownList != nullptr && i < unknownCount; ++i) {
        if (unknownList[i].id != number) continue;
        std::memcpy(record->words, unknownList[i].data, sizeof record->words);
        return 0;
    }
    if (cache == nullptr) return com_fail(log, AVI_ERR_INTERNAL, kComGetProfileRecord, __LINE__);
    const qmf_AviEntryId info = avi_cache_GetProfileInfo(cache);
    uint16_t count = 0;
    uint32_t r = avi_sdk_GetProfileDataCount(lib, info, &count);
    if (r != 0) return com_fail(log, r, kComGetProfileRecord, __LINE__);
    if (count < number) return com_fail(log, AVI_ERR_NOT_ONE, kComGetProfileRecord, __LINE__);
    r = avi_sdk_GetProfileDataList(lib, info, number - 1, 1, record->words);
    return r != 0 ? com_fail(log, r, kComGetProfileRecord, __LINE__) : 0;
}

uint32_t avi_common_GetProfileClass(CS_AviAcsr* lib, avi_EntryCache* cache, CS_AviSetDef* setDef,
                                    const uint16_t* knownNumbers, const avi_ExtProfile* unknownList,
                                    uint32_t unknownCount, CS_AviLog* log, uint32_t number, uint32_t* classValue) {
    com_call(log, kComGetProfileClass);
    if (classValue == nullptr) return com_fail(log, AVI_ERR_INTERNAL, kComGetProfileClass, __LINE__);
    *classValue = 2;
    if (number == 0) return 0;
    avi_ProfileRecord record{};
    uint32_t r = avi_common_GetProfileRecord(lib, cache, setDef, knownNumbers, unknownList, unknownCount, log, number,
                                             &record);
    if (r != 0) return com_fail(log, r, kComGetProfileClass, __LINE__);
    // the two rate words at bytes 36 and 40
    const uint32_t first = record.words[9], second = record.words[10];
    if (first != second) return 0;
    for (const auto& row : kComClassTable) {
        if (row.rate != first) continue;
        *classValue = row.classValue;
        break;
    }
    return 0;
}

uint32_t avi_common_GetProfileClassTable(const avi_ProfileClass** table, uint32_t* count) {
    if (table == nullptr || count == nullptr) return com_fail(nullptr, AVI_ERR_INTERNAL, kComGetProfileClassTable, __LINE__);
    *table = kComClassTable;
    *count = 6;
    return 0;
}

uint32_t avi_man_GetLastMovieFileInfo(CS_AviAcsr* lib, CS_AviLog* log, char* name, avi_DateTime* date) {
    if (name == nullptr || date == nullptr) return com_fail(log, AVI_ERR_RANGE, kComGetLastMovieFileInfo, __LINE__);
    uint8_t stored[16] = {};
    uint32_t r = avi_sdk_GetLastMovieFileName(lib, stored);
    if (r != 0) return com_fail(log, r, kComGetLastMovieFileInfo, __LINE__);
    uint32_t time = 0;
    if ((r = avi_sdk_GetIndexHeaderValue(lib, &time)) != 0) return com_fail(log, r, kComGetLastMovieFileInfo, __LINE__);
    std::memcpy(name, stored, sizeof stored);
    avi_lib_SecToDateTime(time, 0, date);
    return 0;
}

uint32_t avi_common_IsPlayItem(CS_AviAcsr* lib, CS_AviLog* log, qmf_AviEntryId entry, uint8_t* flag) {
    if (flag == nullptr) return com_fail(log, AVI_ERR_INTERNAL, kComIsPlayItem, __LINE__);
    *flag = 0;
    uint8_t type = 0;
    uint32_t r = avi_sdk_GetEntryType(lib, entry, &type);
    if (r != 0) return com_fail(log, r, kComIsPlayItem, __LINE__);
    *flag = type == kComPlayItemType ? 1 : 0;
    return 0;
}

uint32_t avi_common_ReadBE16(const void* bytes) {
    if (bytes == nullptr) return 0;
    return ByteOrder_ReadBE16(static_cast<const uint8_t*>(bytes));
}

uint32_t avi_common_EncodeGpsInfo(CS_AviLog* log, const avi_GpsInfo* gps, avi_GpsRecord* record) {
    if (gps == nullptr || record == nullptr) return com_fail(log, AVI_ERR_INTERNAL, kComEncodeGpsInfo, __LINE__);
    if (gps->status > 1 || (gps->latitudePresent != 0 && gps->latitudeRef > 1) ||
        (gps->longitudePresent != 0 && gps->longitudeRef > 1))
        return com_fail(log, AVI_ERR_RANGE, kComEncodeGpsInfo, __LINE__);
    uint8_t* out = record->bytes;
    std::memset(out, 0, sizeof record->bytes);
    for (int i = 0; i < 5; ++i) out[i] = static_cast<uint8_t>(gps->stamp >> (8 * (4 - i)));
    com_put_char(out + 6, gps->status == 0 ? 'A' : 'V');
    com_put_char(out + 8, gps->latitudePresent != 0 && gps->latitudeRef == 1 ? 'S' : 'N');
    if (gps->latitudePresent != 0) com_put_words(out + 10, gps->latitude, 6);
    com_put_char(out + 22, gps->longitudePresent != 0 && gps->longitudeRef == 1 ? 'W' : 'E');
    if (gps->longitudePresent != 0) com_put_words(out + 24, gps->longitude, 6);
    if (gps->thirdPresent != 0) com_put_words(out + 36, gps->third, 6);
    if (gps->datePresent != 0) {
        // "YYYY:MM:DD" and its terminator in bytes 48-58; a longer text is cut at ten
        // characters, a shorter one leaves the record's zeros behind its terminator (the
        // stored record is compared byte for byte, so no byte of it may be left to chance)
        char text[16] = {};
        std::snprintf(text, sizeof text, "%u:%02u:%02u", static_cast<unsigned>(gps->year),
                      static_cast<unsigned>(gps->month), static_cast<unsigned>(gps->day));
        std::memcpy(out + 48, text, std::min<size_t>(std::strlen(text), 10));
    }
    com_put_char(out + 60, gps->measurePresent != 0 && gps->measureMode == 1 ? '3' : '2');
    static constexpr uint32_t kPairAt[5] = {64, 72, 76, 80, 84};
    for (int i = 0; i < 5; ++i)
        if (gps->pairPresent[i] != 0) com_put_pair(out + kPairAt[i], gps->pair[i]);
    if (gps->pairPresent[1] != 0) out[68] = gps->flag68 != 0 ? 1 : 0;
    return 0;
}

uint32_t avi_common_GetEntryList(CS_AviAcsr* lib, CS_AviLog* log, uint32_t kind, uint32_t listKind,
                                 qmf_AviEntryId folder, uint32_t start, uint32_t count, qmf_AviEntryId* ids) {
    com_call(log, kComGetEntryListTrace);
    if (ids == nullptr) return com_fail(log, AVI_ERR_INTERNAL, kComGetEntryList, __LINE__);
    uint32_t r = avi_common_CheckKind(kind);
    if (r != 0) return com_fail(log, r, kComGetEntryList, __LINE__);
    std::memset(ids, 0, sizeof *ids * count);
    if (listKind == 1)
        r = avi_sdk_GetPlayListItemEntryList(lib, folder, start, count, ids);
    else if (listKind == 0)
        r = kind == kComAvchd ? avi_sdk_GetType12EntryList(lib, folder, start, count, ids)
                              : avi_sdk_GetType11EntryList(lib, folder, start, count, ids);
    else
        r = AVI_ERR_RANGE;
    return r != 0 ? com_fail(log, r, kComGetEntryList, __LINE__) : 0;
}

uint32_t avi_common_GetEntryCount(CS_AviAcsr* lib, CS_AviLog* log, uint32_t kind, qmf_AviEntryId folder,
                                  uint32_t* count) {
    if (count == nullptr) return com_fail(log, AVI_ERR_INTERNAL, kComGetEntryCount, __LINE__);
    *count = 0;
    uint32_t r = avi_common_CheckKind(kind);
    if (r == 0)
        r = kind == kComAvchd ? avi_sdk_GetType12EntryCount(lib, folder, count)
                              : avi_sdk_GetType11EntryCount(lib, folder, count);
    return r != 0 ? com_fail(log, r, kComGetEntryCount, __LINE__) : 0;
}

uint32_t avi_common_GetFolderAt(CS_AviAcsr* lib, avi_EntryCache* cache, CS_AviLog* log, uint32_t kind,
                                uint32_t listKind, uint32_t position, qmf_AviEntryId* folder, uint32_t* contentCount) {
    com_call(log, kComGetFolderAt);
    if (cache == nullptr || folder == nullptr || contentCount == nullptr)
        return com_fail(log, AVI_ERR_INTERNAL, kComGetFolderAt, __LINE__);
    *folder = 0;
    *contentCount = 0;
    uint32_t r = avi_common_CheckKind(kind);
    if (r == 0 && (position == 0 || listKind > 1)) r = AVI_ERR_RANGE;
    if (r != 0) return com_fail(log, r, kComGetFolderAt, __LINE__);
    if (listKind == 1) {
        // the first play list is cached; the others are found under their category folder
        if (position == 1)
            *folder = avi_cache_GetPlaylistFolder(cache, kind);
        else
            r = avi_sdk_GetPlayListFolderList(lib, avi_cache_GetPlaylistCategoryFolder(cache, kind), position - 1, 1,
                                              folder);
        if (r == 0) r = avi_sdk_GetPlayListItemEntryCount(lib, *folder, contentCount);
    } else {
        if (avi_cache_IsDateNum(cache, kind, position) != 0)
            *folder = avi_cache_GetLastDateFolder(cache, kind);
        else
            r = avi_sdk_GetFolderEntryList(lib, avi_cache_GetCategoryFolder(cache, kind), position - 1, 1, folder);
        if (r == 0) r = avi_common_GetEntryCount(lib, log, kind, *folder, contentCount);
    }
    return r != 0 ? com_fail(log, r, kComGetFolderAt, __LINE__) : 0;
}

uint32_t avi_common_GetContentAt(CS_AviAcsr* lib, avi_EntryCache* cache, CS_AviLog* log, uint32_t kind,
                                 uint32_t listKind, const avi_ContentPosition* position, qmf_AviEntryId* content,
                                 uint32_t* contentCount) {
    com_call(log, kComGetContentAt);
    if (cache == nullptr || position == nullptr || content == nullptr || contentCount == nullptr)
        return com_fail(log, AVI_ERR_INTERNAL, kComGetContentAt, __LINE__);
    *content = 0;
    *contentCount = 0;
    uint32_t r = avi_common_CheckKind(kind);
    if (r == 0 && (position->dateNumber == 0 || position->contentNumber == 0 ||
                   position->dateNumber > avi_cache_GetNumOfList(cache, kind, listKind)))
        r = AVI_ERR_RANGE;
    if (r != 0) return com_fail(log, r, kComGetContentAt, __LINE__);
    qmf_AviEntryId folder = 0;
    uint32_t count = 0;
    if ((r = avi_common_GetFolderAt(lib, cache, log, kind, listKind, position->dateNumber, &folder, &count)) != 0)
        return com_fail(log, r, kComGetContentAt, __LINE__);
    if (count < position->contentNumber) return com_fail(log, AVI_ERR_RANGE, kComGetContentAt, __LINE__);
    if ((r = avi_common_GetEntryList(lib, log, kind, listKind, folder, position->contentNumber - 1, 1, content)) != 0)
        return com_fail(log, r, kComGetContentAt, __LINE__);
    *contentCount = count;
    return 0;
}

uint32_t avi_common_FirstPosition(CS_AviAcsr* lib, avi_EntryCache* cache, CS_AviLog* log, uint32_t kind,
                                  uint32_t listKind, avi_WalkStep* step) {
    if (cache == nullptr || step == nullptr) return com_fail(log, AVI_ERR_INTERNAL, kComFirstPosition, __LINE__);
    *step = avi_WalkStep{};
    uint32_t r = avi_common_CheckKind(kind);
    if (r != 0) return com_fail(log, r, kComFirstPosition, __LINE__);
    if (avi_cache_GetNumOfList(cache, kind, listKind) == 0) return 0;
    qmf_AviEntryId folder = 0, content = 0;
    uint32_t count = 0;
    if ((r = avi_common_GetFolderAt(lib, cache, log, kind, listKind, 1, &folder, &count)) != 0)
        return com_fail(log, r, kComFirstPosition, __LINE__);
    if (count == 0) return 0;
    if ((r = avi_common_GetEntryList(lib, log, kind, listKind, folder, 0, 1, &content)) != 0)
        return com_fail(log, r, kComFirstPosition, __LINE__);
    if ((r = com_content_entry(lib, log, content, false, kComFirstPosition, step)) != 0) return r;
    step->exists = 1;
    step->folderPosition = 1;
    step->contentPosition = 1;
    return 0;
}

uint32_t avi_common_LastPosition(CS_AviAcsr* lib, avi_EntryCache* cache, CS_AviLog* log, uint32_t kind,
                                 uint32_t listKind, avi_WalkStep* step) {
    if (cache == nullptr || step == nullptr) return com_fail(log, AVI_ERR_INTERNAL, kComLastPosition, __LINE__);
    *step = avi_WalkStep{};
    uint32_t r = avi_common_CheckKind(kind);
    if (r != 0) return com_fail(log, r, kComLastPosition, __LINE__);
    const uint32_t folders = avi_cache_GetNumOfList(cache, kind, listKind);
    if (folders == 0) return 0;
    qmf_AviEntryId folder = 0, content = 0;
    uint32_t count = 0;
    if ((r = avi_common_GetFolderAt(lib, cache, log, kind, listKind, folders, &folder, &count)) != 0)
        return com_fail(log, r, kComLastPosition, __LINE__);
    if (count == 0) return 0;  // an empty last folder holds no last content
    if ((r = avi_common_GetEntryList(lib, log, kind, listKind, folder, count - 1, 1, &content)) != 0)
        return com_fail(log, r, kComLastPosition, __LINE__);
    if ((r = com_content_entry(lib, log, content, true, kComLastPosition, step)) != 0) return r;
    step->exists = 1;
    step->folderPosition = folders;
    step->contentPosition = count;
    return 0;
}

uint32_t avi_common_NextPosition(CS_AviAcsr* lib, avi_EntryCache* cache, CS_AviLog* log, uint32_t kind,
                                 uint32_t listKind, avi_WalkStep* step) {
    if (cache == nullptr || step == nullptr) return com_fail(log, AVI_ERR_INTERNAL, kComNextPosition, __LINE__);
    const bool stepping = step->childPosition != 0;
    avi_ContentPosition at{step->folderPosition, step->contentPosition};
    step->exists = 0;
    qmf_AviEntryId content = 0;
    uint32_t count = 0;
    uint32_t r = avi_common_GetContentAt(lib, cache, log, kind, listKind, &at, &content, &count);
    uint8_t playItem = 0;
    if (r == 0) r = avi_common_IsPlayItem(lib, log, content, &playItem);
    if (r != 0) return com_fail(log, r, kComNextPosition, __LINE__);
    if (stepping && playItem == 0) {
        uint32_t children = 0;
        if ((r = com_child_count(lib, log, content, kComNextPosition, &children)) != 0) return r;
        if (step->childPosition < children) {
            if ((r = com_child_at(lib, log, content, step->childPosition, kComNextPosition, &step->entry)) != 0)
                return r;
            step->exists = 1;
            step->childPosition += 1;
            step->childCount = children;
            step->remaining = 0;
            return 0;
        }
    }
    // on to the next content: of the same folder, else the first of the next date folder
    if (at.contentNumber < count) {
        at.contentNumber += 1;
    } else {
        const uint32_t folders = avi_cache_GetNumOfList(cache, kind, listKind);
        if (listKind != 0 || at.dateNumber >= folders) return 0;
        at.dateNumber += 1;
        at.contentNumber = 1;
    }
    if ((r = avi_common_GetContentAt(lib, cache, log, kind, listKind, &at, &content, &count)) != 0)
        return com_fail(log, r, kComNextPosition, __LINE__);
    uint32_t children = 0;
    if (playItem == 0 && (r = com_child_count(lib, log, content, kComNextPosition, &children)) != 0) return r;
    step->folderPosition = at.dateNumber;
    step->contentPosition = at.contentNumber;
    step->childCount = children;
    if (stepping && children != 0) {
        if ((r = com_child_at(lib, log, content, 0, kComNextPosition, &step->entry)) != 0) return r;
        step->childPosition = 1;
        step->remaining = 0;
    } else {
        step->entry = content;
        step->childPosition = 0;
        step->remaining = children;
    }
    step->exists = 1;
    return 0;
}
