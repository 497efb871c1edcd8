// Capture control's AF side: the companion's AF results (contrast and phase layouts), the
// detected faces, the focus drive and focus-area type that go into status A, the AF lamp
// with its 10 s time-out, and the AF fine-adjustment registry of the lens codes.
//
// Handlers run on tsk_rec_cam under semaphore 19; the readers marked so take it themselves.
#pragma once

#include <cstdint>

#include "app/capture/rec_ctrl.h"

constexpr uint32_t REC_AF_POINT_IDS = 8;
constexpr uint32_t REC_AF_FACES = 8;
constexpr int32_t REC_AF_NO_SCORE = -32768;
constexpr uint32_t REC_AF_LAMP_TIMEOUT_MS = 10000;

// Binary event-log codes (source 138).
constexpr uint32_t REC_AF_BLOG_RESULT = 0x88000004;
constexpr uint32_t REC_AF_BLOG_FACES = 0x88000005;

// Command ids of this side.
enum : uint32_t {
    RECCAM_CMD_AF_INFO = 68,
    RECCAM_CMD_FC_INFO = 69,
    RECCAM_CMD_AF_LAMP_TIMEOUT = 70,
    RECCAM_CMD_AF_FINE_ADJ = 78,
    RECCAM_CMD_AF_LAMP_RESTART = 88,
    RECCAM_CMD_CONTRAST_AF = 104,
    RECCAM_CMD_PHASE_AF = 105,
    RECCAM_CMD_PHASE_AF_SENSOR = 133,
    RECCAM_CMD_AF_ADJ_RESET = 134,
    RECCAM_CMD_AF_ADJ_SET_CHANGED = 135,
    RECCAM_CMD_AF_ADJ_NUM_CHANGED = 136,
};

// The companion's AF result records as the key-scan map delivers them: the layout bytes,
// then the point count and the selected point ids (u32 each).
constexpr uint32_t REC_AF_CONTRAST_SIZE = 8 + 4 * REC_AF_POINT_IDS;  // bytes 0..3, count at 4
constexpr uint32_t REC_AF_PHASE_SIZE = 7 + 4 * REC_AF_POINT_IDS;     // bytes 0..2, count at 3
// The face record: u32 count, u32 main face id, then 20-byte entries
// {u32 id, i32 score, u32 reserved, u16 x, u16 y, u16 width, u16 height}.
constexpr uint32_t REC_AF_FACE_ENTRY_SIZE = 20;
constexpr uint32_t REC_AF_FACE_RECORD_SIZE = 8 + REC_AF_FACES * REC_AF_FACE_ENTRY_SIZE;

// What status A shows of the AF side (composed by the camera-parameter update).
struct RecAfStatus {
    uint8_t ae_lock;          // byte 5 bit 0
    uint8_t af_lamp;          // byte 5 bit 1
    uint8_t af_indicator;     // byte 5 bit 2
    uint8_t focus_area_type;  // 0..8, coded into byte 6
    uint8_t continuous_af;    // byte 6 + 0x20
    uint8_t focus_changed;    // byte 7 bit 0 (a pulse: cleared by rec_cam_ClearFocusChanged)
    uint8_t focus_hold;       // byte 7 bit 1
    uint8_t lens_bit6;        // byte 7 bits 6 and 7: the extended lens bytes
    uint8_t lens_bit7;
};
void rec_cam_GetAfStatus(RecAfStatus* out);
void rec_cam_ClearFocusChanged();
// Status A byte 6: the focus-area code of the type, plus 0x20 for the continuous-AF mark.
uint8_t rec_cam_FocusAreaCode(uint8_t type, uint8_t continuous_af);

// ---- handlers (dispatch rows) ---------------------------------------------------------------
int32_t rec_af_HandleAfInfo(const RecCamCmd* record);        // 68
int32_t rec_af_HandleFaces(const RecCamCmd* record);         // 69
int32_t rec_af_HandleLampTimeout(const RecCamCmd* record);   // 70
int32_t rec_af_HandleLampRestart(const RecCamCmd* record);   // 88
int32_t rec_af_HandleContrastAf(const RecCamCmd* record);    // 104
int32_t rec_af_HandlePhaseAf(const RecCamCmd* record);       // 105
int32_t rec_af_HandlePhaseAfSensor(const RecCamCmd* record); // 133
int32_t rec_af_HandleLensCode(const RecCamCmd* record);      // 78
int32_t rec_af_HandleAdjustReset(const RecCamCmd* record);   // 134
int32_t rec_af_HandleAdjustSet(const RecCamCmd* record);     // 135
int32_t rec_af_HandleAdjustNum(const RecCamCmd* record);     // 136

// ---- what the shooting states call --------------------------------------------------------
// Focus input 0..9 (the AF trigger source's input; 7 marks the focus mode changed, 9
// recalculates with the stored input).
void rec_cam_FocusDrive(uint8_t input);
uint8_t rec_cam_GetFocusDrive();
uint8_t rec_cam_GetFocusAreaType();
void rec_cam_SetLensPresent(uint8_t present);
void rec_cam_SetAfLampAllowed(uint8_t allowed);
void rec_cam_SetAfIndicator(uint8_t type);  // 0..5
void rec_cam_SetMfIndicator(uint8_t on);    // only in manual-focus check mode
void rec_cam_SetAeLock(uint8_t on);
uint8_t rec_cam_GetAeLock();  // the AE-lock word or its held copy
void rec_cam_SetFocusHold(uint8_t on);
// AF lamp inhibit words A, B, C (index 0..2).
void rec_cam_SetAfLampInhibit(uint32_t word, uint8_t on);
void rec_cam_SetLensBits(uint8_t bit6, uint8_t bit7);
void rec_cam_AfLampOff();
uint8_t rec_cam_GetAfLampState();  // 0 off, 1 armed, 2 lit
// The AF display data (result and faces) back to nothing.
void rec_cam_ResetAfDisplay();
// Self-timer: hold copies the AE-lock word and the indicator type; release drops them.
void rec_cam_HoldIndicators();
void rec_cam_ReleaseIndicators();
// Key flag 0 (S1) going to 0 clears the AF-lock word.
void rec_cam_ClearAfLock();
uint32_t REC_CAM_GetAfLockFlag();
// 1 when the focus-area type is 7.
int32_t REC_CAM_IsFocusAreaWide();

// The display record's AF part (offsets 0..155 and 188); the caller holds semaphore 19.
void rec_af_FillDisplay(uint8_t* record);

// Module reset (rec_cam_Init): AF data, faces, lamp and the registry's blank-store fill.
void rec_af_Init();
void rec_af_LampTimerDropped();  // after SYS_TIMER_Init: the lamp timer is gone
// Enters the settings-change callbacks of AF_ADJUST_SET and AF_ADJUST_NUM.
void rec_af_RegisterSettingCallbacks();

// The fine-adjustment registry: 30 lenses in the backup store.
constexpr uint32_t REC_AF_TUNE_ROWS = 30;
constexpr uint8_t REC_AF_TUNE_EMPTY = 255;
constexpr uint8_t REC_AF_TUNE_NEUTRAL = 40;
constexpr uint32_t REC_AF_TUNE_CODE_ITEM = 0x21C0000;   // + 0x400 row + 0x100 byte
constexpr uint32_t REC_AF_TUNE_VALUE_ITEM = 0x21C8000;  // + 0x100 row
void rec_af_TuneInit();
// Lens removal: the attached lens can get a row again.
void rec_af_LensRemoved();
// Posts command 134; `done`(0) is called when the registry is reset.
using RecCamResultCallback = int32_t (*)(int32_t result);
int32_t REC_CAM_ReqAfAdjustReset(RecCamResultCallback done);
