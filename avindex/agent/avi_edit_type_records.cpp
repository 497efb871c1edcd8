// The typed record of a play-list body's marks in both forms: the API's (avi_PlayListTypeRecord)
// and the index's (qmf_AviPlayListMark: its id, its library type code, five words and seven
// detail bytes). The detail by type: types 1 to 8 a flag set and three bytes (the flags in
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
