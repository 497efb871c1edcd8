// The SDK wrappers of the index's profile table: the 96-byte profile-data records under the
// profile information entry (the index's record registry), counted, read and appended.
#include "avindex/sdk/avi_sdk_frame.h"

namespace {

enum : uint32_t {
    kAviSdkGetProfileDataCount = 0x808D,
    kAviSdkGetProfileDataList = 0x808E,
    kAviSdkAddProfileData = 0x808F,
};

}  // namespace

uint32_t avi_sdk_GetProfileDataCount(CS_AviAcsr* owner, qmf_AviEntryId profileInformationEntry, uint16_t* count) {
    if (count != nullptr) *count = 0;
    return avi_sdk_OnIndex(owner, kAviSdkGetProfileDataCount, __LINE__, [&](qmf_AviIndex* h) {
        if (h == nullptr) return uint32_t{QMF_AVI_ERR_NULL_OBJECT};
        return qmf_AviApi_GetRecordRegistryItemCount(h, profileInformationEntry, count);
    });
}

uint32_t avi_sdk_GetProfileDataList(CS_AviAcsr* owner, qmf_AviEntryId profileInformationEntry, uint32_t startIndex,
                                    uint32_t count, void* records) {
    return avi_sdk_OnIndex(owner, kAviSdkGetProfileDataList, __LINE__, [&](qmf_AviIndex* h) {
        if (h == nullptr) return uint32_t{QMF_AVI_ERR_NULL_OBJECT};
        if (records == nullptr) return uint32_t{QMF_AVI_ERR_BAD_ARGUMENT};
        return qmf_AviApi_GetRecordRegistryItemList(h, profileInformationEntry, startIndex, count,
                                                    static_cast<qmf_AviRegistryRecord*>(records));
    });
}

uint32_t avi_sdk_AddProfileData(CS_AviAcsr* owner, qmf_AviEntryId profileInformationEntry, const void* profileRecord) {
    return avi_sdk_OnIndex(owner, kAviSdkAddProfileData, __LINE__, [&](qmf_AviIndex* h) {
        if (h == nullptr) return uint32_t{QMF_AVI_ERR_NULL_OBJECT};
        if (profileRecord == nullptr) return uint32_t{QMF_AVI_ERR_BAD_ARGUMENT};
        return qmf_AviApi_AddRecordRegistryItem(h, profileInformationEntry,
                                                static_cast<const qmf_AviRegistryRecord*>(profileRecord));
    });
}
