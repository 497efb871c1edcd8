// The command modules of the service host's link that the camera registers its providers
// with: the set-information module (a device description and dynamic information the host
// asks for) and the user-operation module (the usage log). Registration, the host's requests
// and the unregistrations run in the caller's thread; an unregistration's callback is called
// before the call returns.
#pragma once

#include <cstdint>
#include <vector>

constexpr int32_t CMM_OK = 0;
constexpr int32_t CMM_ERR_PARAM = -1;
constexpr int32_t CMM_ERR_STATE = -2;  // nothing registered, or already

// The provider's answer to a host request (1 and 2 are the requests in use).
using CmmRequestCallback = int32_t (*)(int32_t request);
using CmmUnregistCallback = void (*)(int32_t result);

int32_t setinfo_cmm_regist(const void* data, uint32_t length, CmmRequestCallback callback);
// Dynamic information item `id`: the provider's record, read during the call only.
int32_t setinfo_cmm_set_dynamic_info(int32_t id, const void* record);
int32_t setinfo_cmm_unregist(CmmUnregistCallback callback);

int32_t user_operation_cmm_regist(CmmRequestCallback callback);
int32_t user_operation_cmm_set_user_operation(const void* buffer, uint32_t length, int32_t flag);
int32_t user_operation_cmm_unregist(CmmUnregistCallback callback);

// ---- the host's end (tests) ------------------------------------------------------------------

bool cmm_host_setinfo_registered();
std::vector<uint8_t> cmm_host_setinfo_data();  // the registered description
// Asks the set-information provider; the result of its callback (-1 when none).
int32_t cmm_host_setinfo_request(int32_t request);
int32_t cmm_host_last_dynamic_id();  // -1 before the first
bool cmm_host_user_operation_registered();
int32_t cmm_host_user_operation_request(int32_t request);
std::vector<uint8_t> cmm_host_user_operation_log();  // the last usage log handed over
