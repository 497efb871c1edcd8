// Settings store: values by setting id (0..291), slot 0 the effective value, slot 1 the
// user's choice; one unsigned byte each.
#pragma once

#include <cstdint>

constexpr int32_t STG_OK = 0;
constexpr int32_t STG_NG = -1;
constexpr int32_t STG_ERR_PARAMETER = -99;

constexpr uint32_t STG_PARAM_ID_NUM = 292;
constexpr uint32_t STG_PARAM_ID_TIMEZONE = 224;
constexpr uint32_t STG_PARAM_ID_SUMMERTIME = 225;

int32_t STG_GetValue(uint32_t slot, uint32_t id, uint8_t* out);
int32_t STG_SetValue(uint32_t mode, uint32_t id, uint8_t value);
// The companion processor's acknowledgement of the settings page sent under `token`.
int32_t STG_ExtifNotifyAck(uintptr_t token, uint8_t status);

void tsk_stg();

// The settings server's debug menu on the test FIFO: (argument count, arguments).
int32_t STG_DbgMenu(int32_t argc, const char* const* argv);
