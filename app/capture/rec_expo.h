// Capture control's exposure side: the companion's exposure values, limits and indicator
// rows, the control dials turned into exposure changes (camera-parameter record 50), the
// small stores fed by single companion commands, and the display record the recording
// screens read.
#pragma once

#include <cstdint>

#include "app/capture/rec_cam_shared.h"
#include "app/capture/rec_ctrl.h"

constexpr uint32_t REC_CAM_DISP_INFO_SIZE = 224;
constexpr uint16_t REC_EXPO_EVENT_DIAL = 0x7040;
constexpr uint16_t REC_EXPO_EVENT_STABILISER = 0x7042;
constexpr uint8_t REC_EXPO_NO_CODE = 3;

enum : uint32_t {
    RECCAM_CMD_KEY_DIAL_MOD_1 = 12,
    RECCAM_CMD_KEY_DIAL_MOD_2 = 13,
    RECCAM_CMD_DIAL_0 = 21,
    RECCAM_CMD_DIAL_1 = 22,
    RECCAM_CMD_LENS_INFO_EXT = 26,
    RECCAM_CMD_SET_EXPOSURE = 52,
    RECCAM_CMD_AVTV_SETTING_INFO = 59,
    RECCAM_CMD_AVTV_CONTROL_INFO = 60,
    RECCAM_CMD_NORMAL_INDICATOR_INFO = 61,
    RECCAM_CMD_FL_INDICATOR_INFO = 62,
    RECCAM_CMD_AS_WARNING_INFO = 76,
    RECCAM_CMD_AS_INDICATOR_INFO = 77,
    RECCAM_CMD_AVTV_MINMAX_INFO = 82,
    RECCAM_CMD_SCENE_JUDGE = 99,
    RECCAM_CMD_AF_ILLUMI = 106,
    RECCAM_CMD_MFRING_INFO = 107,
    RECCAM_CMD_INFO_158 = 122,
};

// The companion's exposure scale (REC_EXPO_RAW_BASE, REC_EXPO_RAW_PER_STOP) is in rec_cam_shared.h.
// The display codes: code A (the aperture's) counts the rows of the step's table from
// REC_EXPO_CODE_A_FIRST, code B (the shutter speed's) from REC_EXPO_CODE_B_FIRST.
constexpr uint16_t REC_EXPO_CODE_A_FIRST = 10;
constexpr uint16_t REC_EXPO_CODE_B_FIRST = 100;
// An exposure code row: raw values low..high give display code A, code B and the extra byte.
struct RecExpoCodeRow {
    uint8_t low;
    uint8_t high;
    uint16_t code_a;
    uint16_t code_b;
    uint8_t extra;
    uint8_t pad;
};
static_assert(sizeof(RecExpoCodeRow) == 8, "exposure code rows are 8 bytes");
// The row of raw value v in the table of the exposure step (EXPOSUER_STEP 1: 40 rows, else
// 58); null when no row holds it.
const RecExpoCodeRow* rec_expo_FindCode(uint8_t step_setting, uint8_t v);

// ---- handlers (dispatch rows) ---------------------------------------------------------------
int32_t rec_expo_HandleDialModifier(const RecCamCmd* record);  // 12, 13
int32_t rec_expo_HandleDial(const RecCamCmd* record);          // 21, 22
int32_t rec_expo_HandleLensInfoExt(const RecCamCmd* record);   // 26
int32_t rec_expo_HandleSetExposure(const RecCamCmd* record);   // 52
int32_t rec_expo_HandleReport(const RecCamCmd* record);        // 59-62, 82
int32_t rec_expo_HandleStabiliser(const RecCamCmd* record);    // 76, 77
int32_t rec_expo_HandleSceneJudge(const RecCamCmd* record);    // 99
int32_t rec_expo_HandleByteStore(const RecCamCmd* record);     // 106, 107
int32_t rec_expo_HandleInfo158(const RecCamCmd* record);       // 122
// 1 while one of the two extended lens bytes of command 26 is 1.
uint8_t rec_expo_LensExtOn();

// The companion's records of commands 59, 60, 76, 77 and 82 as the record copy left them
// (c0.. at p0..): repacked and checked in place; 0, or 3 for a value out of range.
int32_t rec_expo_ConvExtif(RecCamCmd* record);

// ---- requests ------------------------------------------------------------------------------
using RecCamResultFn = int32_t (*)(int32_t result);
// Command 52's area: the completion at p4 (a host pointer, 8 bytes), `which` at p12, the
// value at p16.
constexpr uint32_t REC_CAM_SET_EXPOSURE_WHICH_AT = 12;
constexpr uint32_t REC_CAM_SET_EXPOSURE_VALUE_AT = 16;
struct RecCamSetExposureReq {
    RecCamResultFn done;
    uint32_t which;  // 0 shutter speed, 1 aperture
    uint8_t value;
};
// Posts command 52; 3 for `which` above 1 (nothing posted), 1 when posting fails.
int32_t REC_CAM_ReqSetExposure(const RecCamSetExposureReq* request);
// The 224-byte display record, filled under semaphore 19 (not from tsk_rec_cam's handlers);
// 3 for a null record.
int32_t REC_CAM_GetDispCtrlInfo(uint8_t* record);
// The word that lets the control dials act (1).
int32_t REC_CAM_SetDialEnable(uint32_t value);
// The two u16 of command 158.
int32_t REC_CAM_GetInfo158(uint16_t* out2);
// Manual-focus check ended in finder mode 0: the next display record shows no exposure.
void rec_expo_SetResetOnce();

void rec_expo_Init();
