// The key-scan handler: the companion processor writes a 372-byte key-scan map into
// CNF_SIC and wakes the notification task, which hands the map here. Each map is compared
// with a snapshot of the previous one; every difference becomes an EXTIF notification
// delivered locally through the callback table, in one batch bracketed by
// EXTIF_CMD_ID_HOST_COMM_START and EXTIF_CMD_ID_HOST_COMM_END. Also here: the per-key
// decoders with their history, the brightness classes and the thermal classification.
#pragma once

#include <cstdint>

constexpr uint32_t EXTIF_HAIF_MAP_SIZE = 372;
constexpr uint32_t EXTIF_HAIF_BIT_NUM = 67;          // change bits 0..66
constexpr uint32_t EXTIF_HAIF_VARIANT_ITEM = 0x1120400;  // backup item: key-bit layout 0, 1 or 2
constexpr uint32_t EXTIF_HAIF_KEYLOCK_ITEM = 0x2122000;  // backup item: keys locked when non-zero
constexpr int32_t EXTIF_HAIF_SEM = 23;               // around delivery and snapshot update
constexpr uint16_t EXTIF_HAIF_BLOG_ID = 133;

// The end-of-capture acknowledgement flag (map byte 72 bit 7): the companion sets it in the
// map it posts after a capture's END_CAPT and clears it in the next one. While set, each
// map gives change bit 50, EXTIF_CMD_ID_END_CAPT_HOST_COMM; a repeated one is harmless
// (capture control ignores an acknowledgement it does not wait for).
constexpr uint32_t EXTIF_HAIF_END_CAPT_BYTE = 72;
constexpr uint32_t EXTIF_HAIF_END_CAPT_BIT = 7;

// The manual-focus check's flags in the same byte: MFC ready (bit 4, change bit 29 when it
// turns to 1, EXTIF_CMD_ID_MFC_READY), and the mirror's up and down completions (bits 5 and 6,
// change bits 25 and 26 in every map that has them set, EXTIF_CMD_ID_MIRROR_UP_COMP and
// EXTIF_CMD_ID_MIRROR_DOWN_COMP).
constexpr uint32_t EXTIF_HAIF_MFC_BYTE = 72;
// The companion's self-timer flag (map byte 47 bit 1, change bit 13 on every change,
// EXTIF_CMD_ID_SELFTIMER_10S_INFO): its fall confirms a cancelled countdown.
constexpr uint32_t EXTIF_HAIF_SELFTIMER_BYTE = 47;
constexpr uint32_t EXTIF_HAIF_SELFTIMER_BIT = 1;

// The exposure the companion meters (EXTIF_CMD_ID_AVTV_CONTROL_INFO, change bit 44): the
// shutter speed's and the aperture's raw values (capture control's exposure codes read them).
constexpr uint32_t EXTIF_HAIF_AVTV_SHUTTER_BYTE = 75;
constexpr uint32_t EXTIF_HAIF_AVTV_APERTURE_BYTE = 76;

// The AF position the companion reports (command 158, change bit 63): x then y, 16 bits each,
// little-endian, in sensor coordinates 0..1279.
constexpr uint32_t EXTIF_HAIF_AF_POSITION_BYTE = 122;
constexpr uint32_t EXTIF_HAIF_AF_POSITION_SIZE = 4;
constexpr uint32_t EXTIF_HAIF_MFC_READY_BIT = 4;
constexpr uint32_t EXTIF_HAIF_MIRROR_UP_BIT = 5;
constexpr uint32_t EXTIF_HAIF_MIRROR_DOWN_BIT = 6;

// The face data (map bytes 180-347, little-endian), offsets within it: the focused faces
// {count (32 bits), eight face ids (16 bits each)}, the detected faces' count (32 bits),
// then eight faces of nine 16-bit fields {id, x, y, width, height, score, smile_score,
// frame_width, frame_height}: position and size in pixels of a frame of frame_width x
// frame_height.
constexpr uint32_t EXTIF_HAIF_FACE_AT = 180;
constexpr uint32_t EXTIF_HAIF_FACE_SIZE = 168;
constexpr uint32_t EXTIF_HAIF_FACES = 8;
constexpr uint32_t EXTIF_HAIF_FACE_FOCUSED_NUM = 0;
constexpr uint32_t EXTIF_HAIF_FACE_FOCUSED_IDS = 4;
constexpr uint32_t EXTIF_HAIF_FACE_NUM = 20;
constexpr uint32_t EXTIF_HAIF_FACE_ENTRIES = 24;
constexpr uint32_t EXTIF_HAIF_FACE_FIELDS = 9;
constexpr uint32_t EXTIF_HAIF_FACE_ENTRY_SIZE = 2 * EXTIF_HAIF_FACE_FIELDS;
static_assert(EXTIF_HAIF_FACE_ENTRIES + EXTIF_HAIF_FACES * EXTIF_HAIF_FACE_ENTRY_SIZE == EXTIF_HAIF_FACE_SIZE,
              "the face entries fill the face data");

// Key-record numbers: entry index plus the base of its array (main switch: 0).
constexpr uint16_t EXTIF_HAIF_KEY_NORMAL = 16;
constexpr uint16_t EXTIF_HAIF_KEY_CURSOR = 32;
constexpr uint16_t EXTIF_HAIF_KEY_SW = 48;
constexpr uint16_t EXTIF_HAIF_KEY_CAPT = 64;

// Processes one map (at least EXTIF_HAIF_MAP_SIZE bytes; the caller checks the area).
// 0, or the result of the first failing delivery. A null map gives 10.
int32_t extif_haif_Scan(uint8_t* map);
// Scan state 0, snapshot and key history cleared, variant read, thermal state reset.
void extif_haif_Init();
// Scan state 0: the next map is handled as the first one.
void extif_haif_ClearInit();
// Whether the body reports its AF results in the phase-detection layout (15 points) rather
// than the contrast layout (25 frames).
bool extif_haif_PhaseAfReports();
// 0 before the first map, 1 after it, 2 from the second map on.
uint32_t extif_haif_GetScanState();
// The imager and the motor temperature words of the snapshot; 10 for a null pointer.
int32_t extif_haif_GetTemps(uint16_t out[2]);
// Degrees Celsius of a raw thermistor value. The formula has a pole at 1024 and no
// real value above it: raw values of 1024 and more give EXTIF_HAIF_TEMP_NONE, as does 0.
constexpr double EXTIF_HAIF_TEMP_NONE = -273.0;
double extif_haif_Thermistor(uint16_t raw);
// The command ids the key-scan map notifies (one per notified change bit, 62); the
// number written to ids, at most max.
uint32_t extif_haif_GetNotifyIds(uint32_t* ids, uint32_t max);
// The thermal poll: 0 starts it (start temperature from the snapshot, a periodic timer of
// backup item 0x111bf00 seconds), 1 stops it; 0 done, 10 for another request or a timer
// that could not be started.
int32_t extif_thermal_Control(uint32_t request);
// The current thermal type (6 normal at start).
uint8_t extif_haif_GetThermalType();

// Diagnostic dumps of the key-scan state, for the EXTIF debug menu (standard output).
// Key history of one kind: 0 normal switches, 1 cursor keys, 2 switch keys, 3 capture
// keys, 4 remote control (other kinds print nothing).
void extif_haif_PrintKeyLog(int32_t kind);
void extif_haif_PrintScanMap();
void extif_haif_PrintFaceData();
void extif_haif_PrintThermalData();
void extif_haif_PrintCcAveBv();
