// The records of a play-list body in both forms, the API's and the index's: the typed record of
// its marks, the span record of a content linked into it and the named record of its state.
// The typed record: the API's (avi_PlayListTypeRecord) and the index's (qmf_AviPlayListMark:
// its id, its library type code, five words and seven detail bytes). The detail by type: types 1 to 8 a flag set and three bytes (the flags in
// the first four words); 9 to 11 three bytes (their three library flags set); 12 and 13 a
// format code, a flag set and three bytes (the format in the first word, the flags in the
// next four); 14 and 15 as 12 and 13 with a sub-type and three bytes more.
#include <cstring>

#include "avindex/agent/avi_editor.h"

namespace {

constexpr uint32_t kTypeRecordToLib = 398;
// The detail conversions of types 12 and 13 and of types 14 and 15 report their refusals as
// functions of their own.
constexpr uint32_t kTypeRecordFormatToLib = 399;
constexpr uint32_t kTypeRecordFormatSubTypeToLib = 400;

enum class TypeDetail { kFlags, kFixed, kFormat, kFormatSubType };

TypeDetail type_detail(uint32_t apiType) {
    if (apiType <= 8) return TypeDetail::kFlags;
    if (apiType <= 11) return TypeDetail::kFixed;
    if (apiType <= 13) return TypeDetail::kFormat;
    return TypeDetail::kFormatSubType;
}

}  // namespace

uint32_t avi_edit_ToLibTypeRecord(avi_AVIndexEditor* editor, const void* apiRecord, void* libraryRecord) {
    constexpr uint32_t fn = kTypeRecordToLib;
    if (apiRecord == nullptr || libraryRecord == nullptr) return avi_edit_Fail(editor, fn, AVI_ERR_RANGE, __LINE__);
    const auto* in = static_cast<const avi_PlayListTypeRecord*>(apiRecord);
    auto* out = static_cast<qmf_AviPlayListMark*>(libraryRecord);
    *out = qmf_AviPlayListMark{};
    if (in->present == 0) return 0;
    out->value = 1;
    uint32_t words[4] = {};
    if (avi_edit_ToLibTypeCode(in->type, &out->kind) != 0) return avi_edit_Fail(editor, fn, AVI_ERR_RANGE, __LINE__);
    const TypeDetail detail = type_detail(in->type);
    std::memcpy(out->detail, in->bytes, sizeof in->bytes);
    switch (detail) {
    case TypeDetail::kFlags:
        if (avi_edit_ToLibFlagSet(in->flags, words) != 0) return avi_edit_Fail(editor, fn, AVI_ERR_RANGE, __LINE__);
        out->f8 = words[0];
        out->f12 = words[1];
        out->f16 = words[2];
        out->f20 = words[3];
        return 0;
    case TypeDetail::kFixed:
        out->f8 = out->f16 = out->f20 = 1;
        return 0;
    case TypeDetail::kFormat:
    case TypeDetail::kFormatSubType: {
        const uint32_t detailFn = detail == TypeDetail::kFormat ? kTypeRecordFormatToLib : kTypeRecordFormatSubTypeToLib;
        if (avi_edit_ToLibFormatCode(in->format, &out->f8) != 0 || avi_edit_ToLibFlagSet(in->flags, words) != 0)
            return avi_edit_Fail(editor, detailFn, AVI_ERR_RANGE, __LINE__);
        out->f12 = words[0];
        out->f16 = words[1];
        out->f20 = words[2];
        out->f24 = words[3];
        if (detail == TypeDetail::kFormat) return 0;
        if (avi_edit_ToLibSubType(in->subType, &out->detail[3]) != 0)
            return avi_edit_Fail(editor, detailFn, AVI_ERR_RANGE, __LINE__);
        std::memcpy(out->detail + 4, in->moreBytes, sizeof in->moreBytes);
        return 0;
    }
    }
    return 0;
}

uint32_t avi_edit_FromLibTypeRecord(avi_AVIndexEditor*, const void* libraryRecord, void* apiRecord) {
    if (libraryRecord == nullptr || apiRecord == nullptr) return 0;
    const auto* in = static_cast<const qmf_AviPlayListMark*>(libraryRecord);
    auto* out = static_cast<avi_PlayListTypeRecord*>(apiRecord);
    *out = avi_PlayListTypeRecord{};
    if (in->value == 0) return 0;  // not present
    out->present = 1;
    out->type = avi_edit_FromLibTypeCode(in->kind);
    std::memcpy(out->bytes, in->detail, sizeof out->bytes);
    if (out->type == 0 || out->type > 15) return 0;
    const TypeDetail detail = type_detail(out->type);
    if (detail == TypeDetail::kFlags) {
        const uint32_t words[4] = {in->f8, in->f12, in->f16, in->f20};
        avi_edit_FromLibFlagSet(words, out->flags);
    } else if (detail != TypeDetail::kFixed) {
        const uint32_t words[4] = {in->f12, in->f16, in->f20, in->f24};
        out->format = avi_edit_FromLibFormatCode(in->f8);
        avi_edit_FromLibFlagSet(words, out->flags);
        if (detail == TypeDetail::kFormatSubType) {
            out->subType = avi_edit_FromLibSubType(in->detail[3]);
            std::memcpy(out->moreBytes, in->detail + 4, sizeof out->moreBytes);
        }
    }
    return 0;
}

// ---- the span record: a content's range in a body -------------------------------------------

namespace {

// The link's conversion reports a record it cannot read as the link.
constexpr uint32_t kSpanRecordToLib = 149;

void span_write40(uint64_t value, uint8_t out[5]) {
    qmf_avi_Write40(static_cast<uint32_t>(value >> 32), static_cast<uint32_t>(value), out);
}
uint64_t span_read40(const uint8_t in[5]) {
    uint32_t high = 0, low = 0;
    qmf_avi_Read40(in, &high, &low);
    return uint64_t{high} << 32 | low;
}

}  // namespace

// Only the present word of a record not present is written: the rest of the library's
// record stays as the caller had it.
uint32_t avi_edit_ToLibSpanRecord(avi_AVIndexEditor* editor, const void* apiRecord, void* libraryRecord) {
    if (apiRecord == nullptr || libraryRecord == nullptr)
        return avi_edit_Fail(editor, kSpanRecordToLib, AVI_ERR_RANGE, __LINE__);
    const auto* in = static_cast<const avi_PlayListSpanRecord*>(apiRecord);
    auto* out = static_cast<qmf_AviPlayListDescription*>(libraryRecord);
    qmf_AviSegmentEntry& item = out->item;
    if (in->present == 0) {
        item.enabled = 0;
        return 0;
    }
    item.enabled = 1;
    item.r = static_cast<uint8_t>(avi_edit_ToLibSpanKind(in->kind));
    item.s = in->value;
    item.p[0] = in->pairA[1];
    item.p[1] = in->pairA[0];
    span_write40(in->start, out->start);
    span_write40(in->end, out->end);
    item.q[0] = in->pairB[1];
    item.q[1] = in->pairB[0];
    item.t[0] = in->extra[0];
    item.t[1] = in->extra[1];
    item.u = in->sizeRequest;
    item.v[0] = in->visualSize;
    item.v[1] = in->pixelAspectRatio;
    return 0;
}

// Not present unless the detail's sub-item names the body's item entry; then the range from
// the sub-item, the rest from its item.
uint32_t avi_edit_FromLibSpanRecord(avi_AVIndexEditor*, const void* libraryRecord, void* apiRecord) {
    if (libraryRecord == nullptr || apiRecord == nullptr) return 0;
    const auto* in = static_cast<const qmf_AviPlayListItemDetail*>(libraryRecord);
    auto* out = static_cast<avi_PlayListSpanRecord*>(apiRecord);
    *out = avi_PlayListSpanRecord{};
    if (in->entry == 0) return 0;
    const qmf_AviSegmentEntry& item = in->item;
    out->present = 1;
    out->kind = avi_edit_FromLibSpanKind(item.r);
    out->value = item.s;
    out->pairA[0] = item.p[1];
    out->pairA[1] = item.p[0];
    out->start = span_read40(in->subItem.e);
    out->end = span_read40(in->subItem.f);
    out->pairB[0] = item.q[1];
    out->pairB[1] = item.q[0];
    out->extra[0] = item.t[0];
    out->extra[1] = item.t[1];
    out->sizeRequest = item.u;
    out->visualSize = item.v[0];
    out->pixelAspectRatio = item.v[1];
    return 0;
}

// ---- the named record: a body's state --------------------------------------------------------

namespace {

constexpr uint32_t kNamedRecordToLib = 397;
constexpr uint32_t kNamedPresentMost = 2;

// A date-time as UTC seconds; 4119 for one the calendar does not have.
uint32_t named_seconds(avi_AVIndexEditor* editor, const avi_DateTime& dateTime, uint32_t* seconds) {
    return avi_lib_LocalDateTimeToSec(&dateTime, seconds) != 0
               ? avi_edit_Fail(editor, kNamedRecordToLib, AVI_ERR_RANGE, __LINE__)
               : 0;
}

}  // namespace

// Written in the record's order, so that a refusal leaves the fields behind it as they were.
uint32_t avi_edit_ToLibNamedRecord(avi_AVIndexEditor* editor, uint32_t seconds, int16_t zone, const void* apiRecord,
                                   void* libraryRecord) {
    constexpr uint32_t fn = kNamedRecordToLib;
    if (apiRecord == nullptr || libraryRecord == nullptr) return avi_edit_Fail(editor, fn, AVI_ERR_RANGE, __LINE__);
    const auto* in = static_cast<const avi_PlayListNamedRecord*>(apiRecord);
    auto* out = static_cast<qmf_AviPlayListStateRecord*>(libraryRecord);
    out->value = in->id;
    if (in->present > 1) return avi_edit_Fail(editor, fn, AVI_ERR_RANGE, __LINE__);
    out->valueC = in->present;
    out->valueD = in->bytes[0];
    out->valueE = in->bytes[1];
    out->valueF = in->word;
    std::memcpy(out->valueG, in->name, sizeof out->valueG);
    qmf_AviExt205Section1& info = out->info;
    info.a = static_cast<uint8_t>(avi_edit_ToLibNamedType(in->type));
    info.b = static_cast<uint8_t>(avi_edit_ToLibNamedKind(in->kind));
    info.c = in->words[1];
    info.d = in->words[0];
    info.e = seconds;
    info.f = static_cast<uint16_t>(zone);
    uint32_t r = named_seconds(editor, in->dates[1], &info.g);
    if (r != 0) return r;
    info.h = static_cast<uint16_t>(in->dates[1].td);
    if ((r = named_seconds(editor, in->dates[2], &info.i)) != 0) return r;
    info.j = static_cast<uint16_t>(in->dates[2].td);
    return 0;
}

uint32_t avi_edit_FromLibNamedRecord(avi_AVIndexEditor* editor, const void* libraryRecord, void* apiRecord) {
    if (libraryRecord == nullptr || apiRecord == nullptr) return 0;
    const auto* in = static_cast<const qmf_AviPlayListStateRecord*>(libraryRecord);
    auto* out = static_cast<avi_PlayListNamedRecord*>(apiRecord);
    *out = avi_PlayListNamedRecord{};
    out->id = in->value;
    out->present = in->valueC < kNamedPresentMost ? in->valueC : kNamedPresentMost;
    out->bytes[0] = in->valueD;
    out->bytes[1] = static_cast<uint8_t>(in->valueE);
    out->word = in->valueF;
    std::memcpy(out->name, in->valueG, sizeof out->name);
    const qmf_AviExt205Section1& info = in->info;
    out->type = avi_edit_FromLibNamedType(info.a);
    out->kind = avi_edit_FromLibNamedKind(info.b);
    out->words[0] = info.d;
    out->words[1] = info.c;
    const int16_t defaultZone = editor != nullptr ? editor->values.defaultTzOffset : int16_t{0};
    const uint32_t seconds[3] = {info.e, info.g, info.i};
    const uint16_t zones[3] = {info.f, info.h, info.j};
    for (int i = 0; i < 3; ++i)
        avi_lib_UtcSecToLocalDateTime(seconds[i], static_cast<int16_t>(zones[i]), defaultZone, &out->dates[i], nullptr);
    return 0;
}
