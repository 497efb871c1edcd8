// The custom white-balance screen (application type 5, states 6001-6998): its states, its
// view (module 22) and the result it shows. tsk_app only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gui/qv_engine.h"

constexpr uint32_t CWB_STATE_START = 6002;
constexpr uint32_t CWB_STATE_REC_IDLE = 6003;
constexpr uint32_t CWB_STATE_CAPTURE = 6004;
constexpr uint32_t CWB_STATE_CHG_OVF = 6005;
constexpr uint32_t CWB_STATE_CHG_MODE = 6006;
constexpr uint32_t CWB_STATE_DRAW = 6007;
constexpr uint32_t CWB_STATE_IDLE = 6008;
constexpr uint32_t CWB_STATE_WAIT_FINISH = 6009;
constexpr uint32_t CWB_STATE_CHG_OVF_FINISH = 6010;
constexpr uint32_t CWB_STATE_END = 6011;
constexpr uint32_t CWB_STATE_CHG = 6012;
constexpr uint32_t CWB_STATE_COLOUR = 6013;
constexpr uint32_t CWB_VIEW_KIND = 22;

// What the result screen shows: the temperature code (hundreds of kelvin), the filter as an
// index 0..18 (filter + 9) and the measurement's status (0 measured, 1 out of range).
struct CwbResultView {
    uint8_t temperature;
    uint8_t filter_index;
    uint8_t status;
};
CwbResultView appStg_CwbResultOf(uint8_t temperature, int8_t filter, uint8_t status);
// The texts of the value line: "5500K" and "+3" / "0" / "-3".
void appStg_CwbValueTexts(const CwbResultView& view, char* temp, size_t temp_size, char* filter, size_t filter_size);
const CwbResultView* appStg_CwbLastResult();

// The module change of an exit code; 1 (traced) for a code without one.
int32_t appStg_CwbChangeByExitCode(int32_t code);
int32_t appStg_CwbExitCode();

int32_t view_Cwb(void* data);
