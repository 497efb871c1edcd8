// The SDK wrappers, until they are built: the status conversion works, every wrapper
// answers the library's internal failure as an SDK code.
#include "avindex/sdk/avi_sdk.h"

// The tested ranges do not overlap, so the order of the tests is free. The results from 0x8001 to
// 0x8022 run on without a gap: 13 becomes 0x800D, 17 becomes 0x800E, 0x4000 becomes 0x800F, 0x400D
// becomes 0x801C, 0x4101 becomes 0x801D and 0x4FFF becomes 0x8022. A widened range must not run
// into the results of the next one. Statuses 14, 15 and 16 share 0x8028, so they cannot be told
// apart afterwards.
void avi_sdk_ConvertError(uint32_t status, uint32_t* code) {
    // A null target makes the call do nothing, and as the function returns no value the caller
    // gets no sign of it.
    if (code == nullptr) return;
    if (status == 0)
        *code = 0;
    else if (status >= 1 && status <= 13)
        *code = 0x8000 + status;
    else if (status == 17)
        *code = 0x800E;
    else if (status >= 14 && status <= 16)
        *code = 0x8028;
    else if (status >= 0x4000 && status <= 0x400D)
        *code = 0x800F + (status - 0x4000);
    else if (status >= 0x4101 && status <= 0x4103)
        *code = 0x801D + (status - 0x4101);
    else if (status == 0x4F01)
        *code = 0x8020;
    else if (status == 0x4F02)
        *code = 0x8021;
    else if (status == 0x4FFF)
        *code = 0x8022;
    else
        *code = AVI_SDK_ERR_INTERNAL;  // a status the library never gives
}

// The parameter is unnamed because it is not used: a null owner gives the same 0.
uint32_t avi_sdk_DeleteAVIndex(CS_AviAcsr*) { return 0; }  // always 0, as the wrapper is
// The constant is already an SDK code, so it is returned directly and does not go through
// avi_sdk_ConvertError, which takes a library status.
uint32_t avi_sdk_NewAVIndex(CS_AviAcsr*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_SetThumbPictFileAccessFlag(CS_AviAcsr*, uint32_t) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_CreateAVIndex(CS_AviAcsr*, qmf_AviFile*, const char*, const qmf_AviCreateParams*, int16_t,
                               uint32_t, uint32_t, const qmf_AviAreaConfig*, uint32_t, uint32_t) {
    return AVI_SDK_ERR_INTERNAL;
}
uint32_t avi_sdk_AddPropDataFile(CS_AviAcsr*, qmf_AviFile*, const uint8_t*, uint32_t) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_CreateThumbPictFile(CS_AviAcsr*, qmf_AviFile*, const char*, const void*, const void*, uint32_t,
                                     const qmf_AviAreaConfig*, uint32_t, uint32_t*) {
    return AVI_SDK_ERR_INTERNAL;
}
uint32_t avi_sdk_AddThumbPictDataFile(CS_AviAcsr*, uint32_t, qmf_AviFile*, const uint8_t*, uint32_t) {
    return AVI_SDK_ERR_INTERNAL;
}
uint32_t avi_sdk_CreateExtFile(CS_AviAcsr*, qmf_AviFile*, const char*, uint32_t, uint32_t, const qmf_AviAreaConfig*,
                               const void*) {
    return AVI_SDK_ERR_INTERNAL;
}
uint32_t avi_sdk_AddExtDataFile(CS_AviAcsr*, qmf_AviFile*, const uint8_t*, uint32_t) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_ReadPropFile(CS_AviAcsr*, qmf_AviFile*, uint32_t, const qmf_AviAreaConfig*) {
    return AVI_SDK_ERR_INTERNAL;
}
uint32_t avi_sdk_ReloadPropFile(CS_AviAcsr*, qmf_AviFile*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_ReadThumbPictFile(CS_AviAcsr*, uint32_t, qmf_AviFile*, const qmf_AviAreaConfig*) {
    return AVI_SDK_ERR_INTERNAL;
}
uint32_t avi_sdk_ReadThumbPictFileData(CS_AviAcsr*, uint32_t, qmf_AviFile*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_OpenExtFile(CS_AviAcsr*, const char*, qmf_AviFile*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_ReadExtFile(CS_AviAcsr*, qmf_AviFile*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_Flush(CS_AviAcsr*) { return AVI_SDK_ERR_INTERNAL; }
// The getters from here on do not write through their output pointers: the caller's variables keep
// what they held, and only the result tells that no value came.
uint32_t avi_sdk_GetPropFileBaseSize(CS_AviAcsr*, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetThumbPictFileValue(CS_AviAcsr*, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetFormatVersion(CS_AviAcsr*, uint16_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetPropFileValue(CS_AviAcsr*, int16_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetPropFileHeader(CS_AviAcsr*, uint32_t*, uint32_t*, int16_t*, uint16_t*) {
    return AVI_SDK_ERR_INTERNAL;
}
uint32_t avi_sdk_GetFormatSupport(CS_AviAcsr*, int32_t*, int32_t*) { return AVI_SDK_ERR_INTERNAL; }
