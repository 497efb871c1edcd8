// What the AF, exposure and fine-adjustment code of capture control reads and calls of the
// shooting states, the release lock and the camera-parameter records.
//
// The shooting states, release lock and records define them (rec_shoot.cpp,
// rec_release_lock.cpp, rec_flash.cpp).
#pragma once

#include <cstdint>

#include "platform/bytes/byte_order.h"

// A request's completion `done` sits at p4 of the command's area (a host pointer, 8 bytes).
constexpr uint32_t REC_CAM_DONE_AT = 4;

constexpr uint32_t REC_CAM_PARAM_RECORD_SIZE = 20;
constexpr uint32_t REC_CAM_PARAM_KIND_AT = 4;
constexpr uint32_t REC_CAM_PARAM_DATA_AT = 5;
constexpr uint8_t REC_CAM_PARAM_DIAL = 50;
constexpr uint8_t REC_CAM_PARAM_AF_ADJUST = 54;
constexpr uint32_t REC_CAM_BLOG_CAM_PARAM = 0x88000003;

// The companion's status records of the camera parameters (their kind byte).
constexpr uint8_t RECCAM_PARAM_STATUS_A = 48;
constexpr uint8_t RECCAM_PARAM_STATUS_B = 49;
// Status B's manual-focus check zoom request (record byte 6): the mirror up (in) or down (out).
constexpr uint32_t RECCAM_STATUS_B_ZOOM_BYTE = 6;
constexpr uint8_t RECCAM_STATUS_B_ZOOM_IN = 0x20;
constexpr uint8_t RECCAM_STATUS_B_ZOOM_OUT = 0x40;
// Status B's self-timer cancel (record byte 7): a countdown stopped before its shot. The
// companion confirms it through the key-scan map (EXTIF_HAIF_SELFTIMER_BYTE).
constexpr uint32_t RECCAM_STATUS_B_SELFTIMER_BYTE = 7;
constexpr uint8_t RECCAM_STATUS_B_SELFTIMER_CANCEL = 0x02;

// The companion's exposure values (aperture and shutter speed): twelfths of a stop from
// REC_EXPO_RAW_BASE, which is F1.0 and 30 s.
constexpr uint8_t REC_EXPO_RAW_BASE = 16;
constexpr uint8_t REC_EXPO_RAW_PER_STOP = 12;

// An event record to the capture task, in bytes; its code is the 16-bit field at byte 2.
constexpr uint32_t REC_CAM_EVENT_SIZE = 28;
// The "on" value of the capture settings that are switched on and off.
constexpr uint8_t REC_CAM_SETTING_ON = 16;

// A 20-byte camera-parameter record to the companion: 0 sent (or sending not allowed),
// 1 write failure.
int32_t rec_cam_SendCamParam(const uint8_t* record);
// The camera-parameter update: status A and B composed and sent when they changed.
void rec_cam_UpdateCamParam();
// Release-lock reason 0..15 := v (0/1); 3 out of range.
int32_t rec_cam_SetRlReason(uint32_t reason, uint8_t v);
// Key action 0..17; 3 above 17.
int32_t rec_cam_KeyAction(uint32_t n);
// Key flag 0..11 (flag 4 is the cursor direction 0..8); the setter gives 1 when it changed.
uint8_t rec_cam_GetKeyFlag(uint32_t i);
int32_t rec_cam_SetKeyFlag(uint32_t i, uint8_t v);
// Finder mode 0..2, manual-focus check mode (0 off).
uint8_t rec_cam_GetFinderMode();
uint8_t rec_cam_GetMfcMode();
// Mode words C, D, E (index 0..2).
uint8_t rec_cam_GetModeWord(uint32_t word);
// 1 while the busy-1 test of the forwarding decision holds.
uint8_t rec_cam_IsBusy1();
// 1 while the busy-2 test holds.
int32_t REC_CAM_IsBusy();
// The external flash charge byte; the flash AF-assist request.
uint8_t rec_cam_GetExtChargeByte();
void rec_cam_SetFlashAfAssist(uint8_t on);
// Lens-bits-allowed of the derived state flags.
uint8_t rec_cam_LensBitsAllowed();
// The background-defocus flag.
int32_t REC_CAM_GetBokeMode();
// The flash information block shown in the display record (5 bytes).
void rec_cam_GetFlashInfo(uint8_t* out5);

// A setting's current value (slot 0), 187 when it cannot be read.
uint8_t rec_cam_GetSetting(int32_t id);

// Builds a record of `kind` with data byte 5 and sends it.
int32_t rec_cam_SendParamByte(uint8_t kind, uint8_t byte5);
