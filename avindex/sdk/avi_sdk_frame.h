// The SDK's call frame, for the wrappers of this folder: the handle of the owner's active
// engine taken outside the lock, the library called under the owner's lock, a failing
// status converted and logged once with the wrapper's function code and call site.
#pragma once

#include <cstdint>

#include "avindex/port/avi_port_services.h"
#include "avindex/sdk/avi_sdk.h"

constexpr uint32_t kAviSdkModule = 7;

// Converts a failing status under the lock (a status 2 pops the pending I/O errors there)
// and logs it; the result variable of the frame.
inline uint32_t avi_sdk_Fail(CS_AviAcsr* owner, uint32_t code, uint32_t status, uint32_t line) {
    uint32_t result = 0;
    if (status == 0) return 0;
    avi_sdk_ConvertError(owner, status, &result);
    CS_AviLog::LogLibError(kAviSdkModule, code, result, line);
    return result;
}

// One wrapper on the index object: call(handle) gives the library status and copies the
// out-parameters, all under the lock.
template <typename Call>
uint32_t avi_sdk_OnIndex(CS_AviAcsr* owner, uint32_t code, uint32_t line, Call call) {
    qmf_AviIndex* handle = GetAviHandle(owner);
    avi_sdk_Lock(owner);
    uint32_t result = avi_sdk_Fail(owner, code, call(handle), line);
    avi_sdk_Unlock(owner);
    return result;
}

// The same on the reconstructor.
template <typename Call>
uint32_t avi_sdk_OnRcst(CS_AviAcsr* owner, uint32_t code, uint32_t line, Call call) {
    void* handle = GetRcstHandle(owner);
    avi_sdk_Lock(owner);
    uint32_t result = avi_sdk_Fail(owner, code, call(handle), line);
    avi_sdk_Unlock(owner);
    return result;
}
