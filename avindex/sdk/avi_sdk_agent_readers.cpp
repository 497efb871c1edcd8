// The names the agent's index open and format use, over the SDK wrappers that read and
// write the same values for the editor and the repairer: the index header's default value
// (its time scale), a category folder's recorded content count, an entry's type byte, the
// thumbnail picture file records with their two type bytes and version; the managed-content flags and
// a new index written from the library's template.
#include <cstring>

#include "avindex/sdk/avi_sdk.h"

namespace {

// A thumbnail picture file record as the SDK hands it out: the two type bytes first.
constexpr uint32_t kAgentThumbRecordBytes = 20;
// The layout version of the thumbnail picture file records this library writes: their
// area descriptors carry no version of their own, all have this one.
constexpr uint16_t kAgentThumbRecordVersion = 1;

}  // namespace

uint32_t avi_sdk_GetDefaultValue(CS_AviAcsr* owner, uint32_t* value) { return avi_sdk_GetHeaderWord20(owner, value); }

uint32_t avi_sdk_GetCategoryContentCount(CS_AviAcsr* owner, uint32_t folder, uint32_t* valid, uint32_t* count) {
    return avi_sdk_GetTopEntryValue(owner, folder, valid, count);
}

uint32_t avi_sdk_GetContentType(CS_AviAcsr* owner, qmf_AviEntryId content, uint8_t* type) {
    return avi_sdk_GetEntryType(owner, content, type);
}

uint32_t avi_sdk_GetThumbFileFlag(CS_AviAcsr* owner, uint8_t* flag) {
    uint32_t word = 0;
    const uint32_t r = avi_sdk_HasThumbnailTable(owner, flag != nullptr ? &word : nullptr);
    if (flag != nullptr) *flag = word != 0 ? 1 : 0;
    return r;
}

uint32_t avi_sdk_GetThumbFileCount(CS_AviAcsr* owner, uint32_t* count) {
    uint16_t n = 0;
    const uint32_t r = avi_sdk_GetThumbnailFileCount(owner, count != nullptr ? &n : nullptr);
    if (r == 0 && count != nullptr) *count = n;
    return r;
}

uint32_t avi_sdk_GetThumbFileRecord(CS_AviAcsr* owner, uint32_t number, uint8_t* typeBytes) {
    uint8_t record[kAgentThumbRecordBytes] = {};
    const uint32_t r = avi_sdk_GetThumbnailFileRecord(owner, number, typeBytes != nullptr ? record : nullptr);
    if (r == 0 && typeBytes != nullptr) std::memcpy(typeBytes, record, 2);
    return r;
}

uint32_t avi_sdk_GetThumbFileVersion(CS_AviAcsr* owner, uint32_t number, uint16_t* version) {
    uint8_t record[kAgentThumbRecordBytes] = {};
    const uint32_t r = avi_sdk_GetThumbnailFileRecord(owner, number, version != nullptr ? record : nullptr);
    if (r == 0 && version != nullptr) *version = kAgentThumbRecordVersion;
    return r;
}

uint32_t avi_sdk_SetManagedFlags(CS_AviAcsr* owner, uint32_t flags) { return avi_sdk_SetManagedContCateFlags(owner, flags); }

uint32_t avi_sdk_WriteIndexTemplate(CS_AviAcsr* owner, qmf_AviFile* propFile, qmf_AviFile* thumbFile, uint32_t time,
                                    int16_t entryZone, int16_t indexZone, uint16_t ownerId, const uint8_t* fileId,
                                    uint32_t managedFlags, const void* indexTemplate) {
    return avi_sdk_InitAVIndex(owner, propFile, thumbFile, time, entryZone, indexZone, ownerId,
                               reinterpret_cast<const char*>(fileId), managedFlags,
                               static_cast<const qmf_AviDefaultParams*>(indexTemplate));
}
