// What the camera application and the companion processor agree on for EXTIF traffic over
// "/dev/ipcm": command ids and kinds, IPCM message ids, the 20-byte message, the connect
// request, the wire route of every command in each direction, and the layouts of the
// shared-memory records whose addresses travel in payloads. Definitions only: each side
// writes its own payload converters.
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/extif/extif_spool.h"
#include "drivers/corehub/ipcm_msg.h"

// ---- IPCM device --------------------------------------------------------------------------
// The connect request and its record are the driver's (drivers/corehub/ipcm_msg.h); the
// application binds every port from its own end to the companion's.

constexpr uint32_t IPCM_MSG_SIZE = IPCM_DATA_MAX;  // every read and write
constexpr uint32_t IPCM_PAYLOAD_SIZE = 16;

// The message, little-endian. The message id is not inside: it is the descriptor's.
struct IpcmMessage {
    uint16_t attribute;  // per-command value of the application's route; not read on receive
    uint16_t code;       // command code; bit 15 set on completions
    uint8_t payload[IPCM_PAYLOAD_SIZE];
};
static_assert(sizeof(IpcmMessage) == IPCM_MSG_SIZE, "IPCM message layout");

constexpr uint16_t IPCM_CODE_CMP_FLAG = 0x8000;

// Message ids (the ports of the application).
constexpr uint32_t IPCM_MID_BB_GRAPHIC = 0x0100;
constexpr uint32_t IPCM_MID_BB_VIDEO = 0x0110;
constexpr uint32_t IPCM_MID_AUDIO_BEEP = 0x0120;
constexpr uint32_t IPCM_MID_BB_AUDIO = 0x0130;
constexpr uint32_t IPCM_MID_BB_PANEL = 0x0140;
constexpr uint32_t IPCM_MID_BB_HISTOGRAM = 0x0160;
constexpr uint32_t IPCM_MID_AUDIO_BGM = 0x0170;
constexpr uint32_t IPCM_MID_BB_CANVAS = 0x0180;
constexpr uint32_t IPCM_MID_BB_DISP = 0x0190;
constexpr uint32_t IPCM_MID_BB_DEBUG = 0x01ff;
constexpr uint32_t IPCM_MID_MOVIE_ENC = 0x02a0;
constexpr uint32_t IPCM_MID_STILL_PLAY = 0x0310;
constexpr uint32_t IPCM_MID_STILL_MISC = 0x0330;
constexpr uint32_t IPCM_MID_STILL_HISTOGRAM = 0x0350;
constexpr uint32_t IPCM_MID_STILL_SCROLL = 0x0360;
constexpr uint32_t IPCM_MID_AVIF_MODESW = 0x0410;
constexpr uint32_t IPCM_MID_CAPCON_CAPCMD = 0x0510;
constexpr uint32_t IPCM_MID_CAPCON_MOVIE = 0x0530;  // traced as "MID_???"
constexpr uint32_t IPCM_MID_CAPCON_DEVCMD = 0x0540;
constexpr uint32_t IPCM_MID_CAPCON_DEVSET = 0x0550;
constexpr uint32_t IPCM_MID_CAPCON_CAMMODE = 0x0560;
constexpr uint32_t IPCM_MID_CAPCON_DEVNTFY = 0x05e0;
constexpr uint32_t IPCM_MID_CAPCON_DEBUG = 0x05ff;
constexpr uint32_t IPCM_MID_CAM = 0x0800;
constexpr uint32_t IPCM_MID_CAM_LENS = 0x0810;
constexpr uint32_t IPCM_MID_VARSEL_MISC = 0x1003;
constexpr uint32_t IPCM_MID_VARSEL_AMC = 0x1080;
constexpr uint32_t IPCM_MID_BATTERY_POWER = 0x1300;
constexpr uint32_t IPCM_MID_INPUT_DATE = 0x1400;
constexpr uint32_t IPCM_MID_INPUT_MISC = 0x1410;
constexpr uint32_t IPCM_MID_INPUT_LED = 0x1420;
constexpr uint32_t IPCM_MID_INPUT_BOOT = 0x1430;
constexpr uint32_t IPCM_MID_INPUT_KEY = 0x1440;
constexpr uint32_t IPCM_MID_INPUT_STROBE = 0x1441;
constexpr uint32_t IPCM_MID_MDC_CAPTURE = 0x4000;
constexpr uint32_t IPCM_MID_MDC_FILE = 0x4010;
constexpr uint32_t IPCM_MID_MDC_LIVEVIEW = 0x4011;
constexpr uint32_t IPCM_MID_MDC_SETTING = 0x4012;
constexpr uint32_t IPCM_MID_MDC_DDS = 0x4013;
constexpr uint32_t IPCM_MID_MDC_MAIN_LV = 0x4014;
constexpr uint32_t IPCM_MID_MDC_CALOG = 0x4015;  // traced as "MID_???"

// ---- commands -------------------------------------------------------------------------------

constexpr uint32_t EXTIF_KIND_CMP = 1;  // completion: the answer to a request
constexpr uint32_t EXTIF_KIND_INF = 2;  // information: needs no answer
constexpr uint32_t EXTIF_KIND_REQ = 3;  // request
constexpr uint32_t EXTIF_KIND_NONE = 5; // a received descriptor before its row is found

enum ExtifCmdId : uint32_t {
    EXTIF_CMD_ID_CHECK_IPCM_TRAFFIC = 0,
    EXTIF_CMD_ID_NOTIFY_IPCM_TRAFFIC = 1,
    EXTIF_CMD_ID_SWITCH_MODE = 2,
    EXTIF_CMD_ID_PREOFF_CANCEL = 3,
    EXTIF_CMD_ID_DECDRAW_YUV = 4,
    EXTIF_CMD_ID_PAINT_YUV = 5,
    EXTIF_CMD_ID_DISP_OSD = 6,
    EXTIF_CMD_ID_DISP_YUV = 7,
    EXTIF_CMD_ID_START_CAPT = 8,
    EXTIF_CMD_ID_END_CAPT = 9,
    EXTIF_CMD_ID_WRITE_CAPT_FILE = 10,
    EXTIF_CMD_ID_NOTIFY_INIT_COMP = 11,
    EXTIF_CMD_ID_DETECT_NORMAL_SW = 12,
    EXTIF_CMD_ID_DETECT_NEW_NORMAL_SW = 13,
    EXTIF_CMD_ID_DETECT_CURSOR_KEY = 14,
    EXTIF_CMD_ID_DETECT_CAPT_KEY = 15,
    EXTIF_CMD_ID_DETECT_SW_KEY = 16,
    EXTIF_CMD_ID_DETECT_MAIN_SW = 17,
    EXTIF_CMD_ID_DETECT_CMD_DIAL = 18,
    EXTIF_CMD_ID_DETECT_MEDIA_COVER = 19,
    EXTIF_CMD_ID_DETECT_USB_JACK = 20,
    EXTIF_CMD_ID_DETECT_HDMI_JACK = 21,
    EXTIF_CMD_ID_DETECT_DC_JACK = 22,
    EXTIF_CMD_ID_DETECT_INIT_MEDIA = 23,
    EXTIF_CMD_ID_DETECT_MEDIA = 24,
    EXTIF_CMD_ID_MEMORY_INFO = 25,
    EXTIF_CMD_ID_HOST_COMM_END = 26,
    EXTIF_CMD_ID_OBJ_ENTRY_REMOVE = 27,
    EXTIF_CMD_ID_VH_DIR_INFO = 28,
    EXTIF_CMD_ID_EYE_VARSEL_INFO = 29,
    EXTIF_CMD_ID_REMOCON_INFO = 30,
    EXTIF_CMD_ID_LENS_INFO = 31,
    EXTIF_CMD_ID_TRIPOD_INFO = 32,
    EXTIF_CMD_ID_CA_ERROR_INFO = 33,
    EXTIF_CMD_ID_FL_POPUP_INFO = 34,
    EXTIF_CMD_ID_EXT_FL_CHARGE_INFO = 35,
    EXTIF_CMD_ID_FL_CHARGE_INFO = 36,
    EXTIF_CMD_ID_AF_LOCK_INFO = 37,
    EXTIF_CMD_ID_AF_DISABLE_INFO = 38,
    EXTIF_CMD_ID_SELFTIMER_10S_INFO = 39,
    EXTIF_CMD_ID_AVTV_CONTROL_INFO = 40,
    EXTIF_CMD_ID_AVTV_SETTING_INFO = 41,
    EXTIF_CMD_ID_EXT_FL_DETECT_INFO = 42,
    EXTIF_CMD_ID_FL_FLASH_INFO = 43,
    EXTIF_CMD_ID_NORMAL_INDICATOR_INFO = 44,
    EXTIF_CMD_ID_FL_INDICATOR_INFO = 45,
    EXTIF_CMD_ID_AS_WARNING_INFO = 46,
    EXTIF_CMD_ID_AS_INDICATOR_INFO = 47,
    EXTIF_CMD_ID_TOVRELL_DISP_DATA_INFO = 48,
    EXTIF_CMD_ID_DDS_DATA_INFO = 49,
    EXTIF_CMD_ID_FPNR_START = 50,
    EXTIF_CMD_ID_FPNR_END = 51,
    EXTIF_CMD_ID_SETTING_INFO = 52,
    EXTIF_CMD_ID_SET_LIVEVIEW_MODE = 53,
    EXTIF_CMD_ID_PANEL_OUT_SET = 54,
    EXTIF_CMD_ID_VIDEO_OUT_SET = 55,
    EXTIF_CMD_ID_SAVE_SW_STATE = 56,
    EXTIF_CMD_ID_GET_HISTOGRAM_DATA = 57,
    EXTIF_CMD_ID_SET_BW_CAUTION = 58,
    EXTIF_CMD_ID_GET_PICTURE = 59,
    EXTIF_CMD_ID_HISTOGRAM_START = 60,
    EXTIF_CMD_ID_HISTOGRAM_STOP = 61,
    EXTIF_CMD_ID_SET_HDMI_IDCK = 62,
    EXTIF_CMD_ID_BACKLIGHT_SET = 63,
    EXTIF_CMD_ID_VIDEO_OSD_OUT_SET = 64,
    EXTIF_CMD_ID_PANEL_OSD_OUT_SET = 65,
    EXTIF_CMD_ID_DISP_MUTE_SET = 66,
    EXTIF_CMD_ID_DETECT_VG_FRONT_DIAL = 67,
    EXTIF_CMD_ID_REL_CNT_INFO = 68,
    EXTIF_CMD_ID_3RD_GEN_LENS_INFO = 69,
    EXTIF_CMD_ID_AF_INFO = 70,
    EXTIF_CMD_ID_FC_INFO = 71,
    EXTIF_CMD_ID_BATT_GRIP_INFO = 72,
    EXTIF_CMD_ID_MIRROR_UP_COMP = 73,
    EXTIF_CMD_ID_MIRROR_DOWN_COMP = 74,
    EXTIF_CMD_ID_ILLUMINANCE_INFO = 75,
    EXTIF_CMD_ID_BL_REG_VAL_INFO = 76,
    EXTIF_CMD_ID_HDMI_DETECT = 77,
    EXTIF_CMD_ID_CEC_SYSTEM_STANDBY = 78,
    EXTIF_CMD_ID_CEC_REMOCON = 79,
    EXTIF_CMD_ID_FL_CHARGE_COMP = 80,
    EXTIF_CMD_ID_MFC_AF_COMP = 81,
    EXTIF_CMD_ID_MFC_READY = 82,
    EXTIF_CMD_ID_LENS_SW_INFO = 83,
    EXTIF_CMD_ID_EXT_FL_TYPE_INFO = 84,
    EXTIF_CMD_ID_AF_FINE_ADJ = 85,
    EXTIF_CMD_ID_AV_DDS_CONTROL = 86,
    EXTIF_CMD_ID_REMOVE_OBJECT = 87,
    EXTIF_CMD_ID_PIXELMAPPING = 88,
    EXTIF_CMD_ID_AF_ISLAND_SHIFT_INFO = 89,
    EXTIF_CMD_ID_RECV_THERMAL_DATA = 90,
    EXTIF_CMD_ID_AVTV_MINMAX_INFO = 91,
    EXTIF_CMD_ID_CA_RELEASE_LOCK_INFO = 92,
    EXTIF_CMD_ID_AUTO_HDR_INFO = 93,
    EXTIF_CMD_ID_HISTOGRAM_AREA_INFO = 94,
    EXTIF_CMD_ID_CACHE_OBJECT_FLUSH = 95,
    EXTIF_CMD_ID_MFC_ZOOM_RATE_CHANGE = 96,
    EXTIF_CMD_ID_MFC_ZOOM_WINDOW_MOVE = 97,
    EXTIF_CMD_ID_MFC_GET_IMAGE_SIZE = 98,
    EXTIF_CMD_ID_DISP_YUV_CANCEL = 99,
    EXTIF_CMD_ID_FPNR_CANCEL = 100,
    EXTIF_CMD_ID_HOST_COMM_START = 101,
    EXTIF_CMD_ID_END_CAPT_HOST_COMM = 102,
    EXTIF_CMD_ID_MIRROR_UP_NG = 103,
    EXTIF_CMD_ID_MIRROR_DOWN_NG = 104,
    EXTIF_CMD_ID_HDMI_ONE_TOUCH_PLAY = 105,
    EXTIF_CMD_ID_HDMI_CEC_CONPONENT = 106,
    EXTIF_CMD_ID_SOUND_PLAY = 107,
    EXTIF_CMD_ID_SOUND_PLAY_ACK = 108,
    EXTIF_CMD_ID_SOUND_PLAY_PRECOMP = 109,
    EXTIF_CMD_ID_MIC_INFO = 110,
    EXTIF_CMD_ID_AUDIO_INSEL = 111,
    EXTIF_CMD_ID_AUDIO_VOLUME = 112,
    EXTIF_CMD_ID_AUDIO_INFO = 113,
    EXTIF_CMD_ID_SOUND_VOLUME = 114,
    EXTIF_CMD_ID_SOUND_MUTE = 115,
    EXTIF_CMD_ID_HAIF_START = 116,
    EXTIF_CMD_ID_AUDIO_OUTSEL = 117,
    EXTIF_CMD_ID_MAKE_MP4_THUMBNAIL = 118,
    EXTIF_CMD_ID_RELEASE_MP4_THUMBNAIL = 119,
    EXTIF_CMD_ID_SET_MOVIE_FORMAT = 120,
    EXTIF_CMD_ID_MEDIA_CHECK_START = 121,
    EXTIF_CMD_ID_LENS_UPDATE = 122,
    EXTIF_CMD_ID_LENS_UPDATE_PROGRESS = 123,
    EXTIF_CMD_ID_SCENE_JUDGE = 124,
    EXTIF_CMD_ID_SET_TIME = 125,
    EXTIF_CMD_ID_S2_PERMISSION = 126,
    EXTIF_CMD_ID_PROGRESS_NOTIFY = 127,
    EXTIF_CMD_ID_SET_VIEW_FINDER = 128,
    EXTIF_CMD_ID_CIPA_MODE = 129,
    EXTIF_CMD_ID_AF_FINE_TUNING = 130,
    EXTIF_CMD_ID_LED_SELFTIMER_SET = 131,
    EXTIF_CMD_ID_BOOT_KEY_STATUS = 132,
    EXTIF_CMD_ID_START_STITCH = 133,
    EXTIF_CMD_ID_ARC_STITCH = 134,
    EXTIF_CMD_ID_CONTRAST_AF = 135,
    EXTIF_CMD_ID_PHASE_AF = 136,
    EXTIF_CMD_ID_AF_ILLUMI = 137,
    EXTIF_CMD_ID_MFRING_INFO_AVAILABLE = 138,
    EXTIF_CMD_ID_MFRING_ROTINFO = 139,
    EXTIF_CMD_ID_YUV_LAYOUT_SET = 140,
    EXTIF_CMD_ID_LOCK_CONTROL = 141,
    EXTIF_CMD_ID_SMILE_LOCK = 142,
    EXTIF_CMD_ID_SCROLL_OPEN = 143,
    EXTIF_CMD_ID_SCROLL_CLOSE = 144,
    EXTIF_CMD_ID_SCROLL_DISPLAY = 145,
    EXTIF_CMD_ID_MOVIE_STILL_TRANS = 146,
    EXTIF_CMD_ID_CAPTURE_CANCEL = 147,
    EXTIF_CMD_ID_CAM_SET_PARAM_COMP = 148,
    EXTIF_CMD_ID_CAM_STROBE_IN = 149,
    EXTIF_CMD_ID_CAM_STROBE_OUT = 150,
    EXTIF_CMD_ID_PANEL_SEN = 151,
    EXTIF_CMD_ID_CS_ERR_CODE = 152,
    EXTIF_CMD_ID_SCROLL_DISPLAY_NOTIFY = 153,
    EXTIF_CMD_ID_WAIT_CAM_MODESW = 154,
    EXTIF_CMD_ID_WRITE_CA_LOG = 155,
    EXTIF_CMD_ID_LENS_UPDATE_VERSION = 156,
    EXTIF_CMD_ID_DIRECTION_DET = 157,
    // 158 has no name: the MF-assist area of the key-scan map.
    EXTIF_CMD_ID_ALLOW_AUTHENTICATION = 159,
    EXTIF_CMD_ID_MOUNT_MEDIA = 160,
    EXTIF_CMD_ID_CCAVEBV_INFO = 161,
    EXTIF_CMD_ID_LENS_CURRENT_VERSION = 162,
    EXTIF_CMD_ID_REQUEST_BESTSHOT = 163,
    EXTIF_CMD_ID_SET_PEAKING = 164,
    // 165 and 166 exist only as callback slots fed by the key-scan map.
};

constexpr uint32_t EXTIF_CMD_ID_NUM = 167;   // callback slots 0..166
constexpr uint32_t EXTIF_CMD_ID_NONE = 168;  // a received message that matched no row

// ---- wire routes -------------------------------------------------------------------------------

// One row of the wire part of a route table. For the application's routes `extra` is the
// attribute word it writes; for the companion's routes it is the client layer of the
// application that receives the command.
struct ExtifRoute {
    uint32_t cmd_id;
    uint32_t kind;
    uint32_t message_id;
    uint16_t code;
    uint16_t extra;
};

constexpr int32_t EXTIF_SLAVE_ROUTE_NUM = 71;   // what the application sends
constexpr int32_t EXTIF_MASTER_ROUTE_NUM = 69;  // what the companion processor sends

// Application -> companion. Ids 1 and 98 have rows but never reach the wire: they are
// answered inside the application.
inline constexpr ExtifRoute EXTIF_SLAVE_ROUTES[EXTIF_SLAVE_ROUTE_NUM] = {
    {0, EXTIF_KIND_REQ, 0x0410, 0x0000, 0},   {1, EXTIF_KIND_INF, 0x0410, 0x0000, 0},
    {2, EXTIF_KIND_REQ, 0x0410, 0x0001, 4},   {4, EXTIF_KIND_REQ, 0x0310, 0x0000, 4},
    {7, EXTIF_KIND_REQ, 0x0180, 0x0000, 4},   {6, EXTIF_KIND_REQ, 0x0100, 0x0000, 3},
    {8, EXTIF_KIND_CMP, 0x4000, 0x8000, 4},   {9, EXTIF_KIND_CMP, 0x4000, 0x8001, 4},
    {10, EXTIF_KIND_CMP, 0x4010, 0x8000, 4},  {5, EXTIF_KIND_REQ, 0x0310, 0x0013, 4},
    {52, EXTIF_KIND_REQ, 0x4012, 0x0000, 4},  {53, EXTIF_KIND_REQ, 0x4011, 0x0000, 4},
    {54, EXTIF_KIND_REQ, 0x0140, 0x0002, 4},  {65, EXTIF_KIND_REQ, 0x0140, 0x0000, 4},
    {55, EXTIF_KIND_REQ, 0x0110, 0x0002, 4},  {64, EXTIF_KIND_REQ, 0x0110, 0x0000, 4},
    {57, EXTIF_KIND_REQ, 0x0350, 0x0000, 4},  {59, EXTIF_KIND_REQ, 0x0330, 0x0001, 4},
    {58, EXTIF_KIND_REQ, 0x0190, 0x0001, 4},  {60, EXTIF_KIND_REQ, 0x0160, 0x0000, 4},
    {61, EXTIF_KIND_REQ, 0x0160, 0x0001, 4},  {62, EXTIF_KIND_REQ, 0x0110, 0x000e, 4},
    {63, EXTIF_KIND_REQ, 0x0140, 0x0006, 4},  {66, EXTIF_KIND_REQ, 0x0190, 0x0000, 4},
    {70, EXTIF_KIND_CMP, 0x4000, 0x8002, 4},  {71, EXTIF_KIND_CMP, 0x4000, 0x8003, 4},
    {86, EXTIF_KIND_REQ, 0x4013, 0x0000, 4},  {87, EXTIF_KIND_REQ, 0x4010, 0x0003, 4},
    {88, EXTIF_KIND_REQ, 0x4000, 0x0007, 4},  {95, EXTIF_KIND_INF, 0x4010, 0x0004, 4},
    {96, EXTIF_KIND_REQ, 0x4014, 0x0000, 4},  {97, EXTIF_KIND_REQ, 0x4014, 0x0001, 4},
    {98, EXTIF_KIND_INF, 0x4014, 0x0001, 4},  {99, EXTIF_KIND_INF, 0x0180, 0x0000, 4},
    {100, EXTIF_KIND_INF, 0x4000, 0x000b, 4}, {51, EXTIF_KIND_CMP, 0x4000, 0x8006, 4},
    {93, EXTIF_KIND_CMP, 0x4000, 0x8007, 4},  {107, EXTIF_KIND_REQ, 0x0120, 0x0000, 4},
    {111, EXTIF_KIND_REQ, 0x0130, 0x0006, 4}, {112, EXTIF_KIND_REQ, 0x0130, 0x0002, 4},
    {114, EXTIF_KIND_REQ, 0x0120, 0x0002, 4}, {115, EXTIF_KIND_REQ, 0x0130, 0x0004, 4},
    {116, EXTIF_KIND_REQ, 0x1440, 0x0000, 0}, {117, EXTIF_KIND_REQ, 0x0130, 0x0000, 4},
    {118, EXTIF_KIND_REQ, 0x02a0, 0x0000, 0}, {119, EXTIF_KIND_REQ, 0x02a0, 0x0001, 0},
    {120, EXTIF_KIND_REQ, 0x0530, 0x0009, 4}, {121, EXTIF_KIND_REQ, 0x1440, 0x0005, 4},
    {122, EXTIF_KIND_REQ, 0x0810, 0x0000, 4}, {125, EXTIF_KIND_REQ, 0x1400, 0x0000, 4},
    {126, EXTIF_KIND_CMP, 0x4000, 0x8008, 4}, {128, EXTIF_KIND_REQ, 0x4000, 0x0010, 4},
    {129, EXTIF_KIND_REQ, 0x4012, 0x0001, 4}, {130, EXTIF_KIND_REQ, 0x0810, 0x0002, 4},
    {131, EXTIF_KIND_INF, 0x1420, 0x0000, 4}, {132, EXTIF_KIND_REQ, 0x1440, 0x0004, 4},
    {133, EXTIF_KIND_REQ, 0x4000, 0x0011, 0}, {140, EXTIF_KIND_INF, 0x0190, 0x0003, 1},
    {141, EXTIF_KIND_REQ, 0x4000, 0x0012, 1}, {143, EXTIF_KIND_REQ, 0x0360, 0x0000, 4},
    {144, EXTIF_KIND_REQ, 0x0360, 0x0001, 4}, {145, EXTIF_KIND_REQ, 0x0360, 0x0004, 4},
    {147, EXTIF_KIND_REQ, 0x4000, 0x0013, 4}, {149, EXTIF_KIND_REQ, 0x1441, 0x0000, 4},
    {150, EXTIF_KIND_REQ, 0x1441, 0x0001, 4}, {154, EXTIF_KIND_REQ, 0x0410, 0x0005, 4},
    {156, EXTIF_KIND_REQ, 0x0810, 0x0003, 4}, {157, EXTIF_KIND_INF, 0x1410, 0x0004, 4},
    {159, EXTIF_KIND_INF, 0x1410, 0x0005, 4}, {162, EXTIF_KIND_REQ, 0x0810, 0x0004, 4},
    {164, EXTIF_KIND_REQ, 0x0190, 0x0004, 4},
};

// Companion -> application. The application takes the first row of a (message id, code);
// ids 143, 144, 145 and 153 arrive on either of two message ids. Ids 153 and 162 carry bit
// 15 in their codes without being completions.
inline constexpr ExtifRoute EXTIF_MASTER_ROUTES[EXTIF_MASTER_ROUTE_NUM] = {
    {0, EXTIF_KIND_CMP, 0x0410, 0x8000, 2},    {2, EXTIF_KIND_CMP, 0x0410, 0x8002, 2},
    {4, EXTIF_KIND_CMP, 0x0310, 0x800b, 3},    {7, EXTIF_KIND_CMP, 0x0180, 0x8000, 0},
    {8, EXTIF_KIND_REQ, 0x4000, 0x0000, 4},    {9, EXTIF_KIND_REQ, 0x4000, 0x0001, 4},
    {10, EXTIF_KIND_REQ, 0x4010, 0x0000, 4},   {5, EXTIF_KIND_CMP, 0x0310, 0x8025, 0},
    {25, EXTIF_KIND_INF, 0x4010, 0x0001, 1},   {27, EXTIF_KIND_INF, 0x4010, 0x0002, 1},
    {50, EXTIF_KIND_INF, 0x4000, 0x0002, 4},   {51, EXTIF_KIND_REQ, 0x4000, 0x0003, 4},
    {52, EXTIF_KIND_CMP, 0x4012, 0x8000, 8},   {53, EXTIF_KIND_CMP, 0x4011, 0x8000, 2},
    {54, EXTIF_KIND_CMP, 0x0140, 0x800a, 2},   {55, EXTIF_KIND_CMP, 0x0110, 0x8007, 2},
    {57, EXTIF_KIND_CMP, 0x0350, 0x8000, 3},   {59, EXTIF_KIND_CMP, 0x0330, 0x8002, 3},
    {58, EXTIF_KIND_CMP, 0x0190, 0x8001, 0},   {60, EXTIF_KIND_CMP, 0x0160, 0x8000, 2},
    {61, EXTIF_KIND_CMP, 0x0160, 0x8001, 2},   {62, EXTIF_KIND_CMP, 0x0110, 0x8008, 2},
    {66, EXTIF_KIND_CMP, 0x0190, 0x8000, 2},   {68, EXTIF_KIND_REQ, 0x4000, 0x0004, 4},
    {70, EXTIF_KIND_REQ, 0x4000, 0x0005, 4},   {71, EXTIF_KIND_REQ, 0x4000, 0x0006, 4},
    {76, EXTIF_KIND_INF, 0x0140, 0x0015, 7},   {49, EXTIF_KIND_INF, 0x4013, 0x0001, 0},
    {87, EXTIF_KIND_CMP, 0x4010, 0x8001, 3},   {88, EXTIF_KIND_CMP, 0x4000, 0x8004, 4},
    {89, EXTIF_KIND_INF, 0x4000, 0x0008, 0},   {93, EXTIF_KIND_INF, 0x4000, 0x000a, 1},
    {94, EXTIF_KIND_INF, 0x0160, 0x0002, 1},   {96, EXTIF_KIND_CMP, 0x4014, 0x8000, 0},
    {97, EXTIF_KIND_CMP, 0x4014, 0x8001, 0},   {107, EXTIF_KIND_CMP, 0x0120, 0x8001, 12},
    {108, EXTIF_KIND_CMP, 0x0120, 0x8000, 12}, {109, EXTIF_KIND_CMP, 0x0120, 0x8004, 12},
    {111, EXTIF_KIND_CMP, 0x0130, 0x8004, 12}, {116, EXTIF_KIND_CMP, 0x1440, 0x8000, 2},
    {117, EXTIF_KIND_CMP, 0x0130, 0x8003, 2},  {118, EXTIF_KIND_CMP, 0x02a0, 0x8000, 13},
    {121, EXTIF_KIND_CMP, 0x1440, 0x8003, 2},  {122, EXTIF_KIND_CMP, 0x0810, 0x8000, 2},
    {123, EXTIF_KIND_INF, 0x0810, 0x0001, 2},  {124, EXTIF_KIND_INF, 0x4000, 0x000f, 4},
    {126, EXTIF_KIND_REQ, 0x4000, 0x000c, 4},  {129, EXTIF_KIND_CMP, 0x4012, 0x8001, 9},
    {127, EXTIF_KIND_INF, 0x4000, 0x000e, 4},  {132, EXTIF_KIND_CMP, 0x1440, 0x8002, 2},
    {133, EXTIF_KIND_CMP, 0x4000, 0x800b, 4},  {134, EXTIF_KIND_CMP, 0x4000, 0x800a, 4},
    {141, EXTIF_KIND_CMP, 0x4000, 0x800c, 4},  {143, EXTIF_KIND_CMP, 0x0360, 0x8000, 3},
    {143, EXTIF_KIND_CMP, 0x0310, 0x8000, 3},  {144, EXTIF_KIND_CMP, 0x0360, 0x8001, 3},
    {144, EXTIF_KIND_CMP, 0x0310, 0x8001, 3},  {145, EXTIF_KIND_CMP, 0x0360, 0x8007, 3},
    {145, EXTIF_KIND_CMP, 0x0310, 0x8007, 3},  {153, EXTIF_KIND_INF, 0x0310, 0x8008, 3},
    {153, EXTIF_KIND_INF, 0x0360, 0x8008, 3},  {147, EXTIF_KIND_CMP, 0x4000, 0x800d, 4},
    {148, EXTIF_KIND_CMP, 0x0800, 0x8000, 4},  {149, EXTIF_KIND_CMP, 0x1441, 0x8000, 4},
    {150, EXTIF_KIND_CMP, 0x1441, 0x8001, 4},  {154, EXTIF_KIND_CMP, 0x0410, 0x8006, 13},
    {155, EXTIF_KIND_REQ, 0x4015, 0x0000, 1},  {162, EXTIF_KIND_REQ, 0x0810, 0x8002, 2},
    {164, EXTIF_KIND_CMP, 0x0190, 0x8003, 0},
};

// ---- shared-memory records ----------------------------------------------------------------------
// All in the configuration areas; 32-bit words; physical addresses carry bit 31. Each
// address is held twice: the physical word the companion reads and writes and its
// logical twin the application uses. Pairs are {physical word, logical word} by index.

struct ExtifAddrPair {
    uint16_t physical;
    uint16_t logical;
};

// Spool header of one captured image (configuration area 3; its layout is
// app/extif/extif_spool.h). Word 5 identifies the capture and is echoed in the
// application's completions.
constexpr uint32_t EXTIF_SPOOL_HEADER_WORDS = SPOOL_HEADER_WORDS;
constexpr uint32_t EXTIF_SPOOL_HEADER_ID_WORD = offsetof(SpoolHeader, object) / 4;
constexpr int32_t EXTIF_SPOOL_PAIR_NUM = 7;
constexpr int32_t EXTIF_SPOOL_PAIR_SENT = 5;  // the last two only the companion writes
constexpr ExtifAddrPair extif_spool_pair(size_t area_offset) {
    return {spool_pair_word(area_offset), static_cast<uint16_t>(spool_pair_word(area_offset) + 1)};
}
inline constexpr ExtifAddrPair EXTIF_SPOOL_PAIRS[EXTIF_SPOOL_PAIR_NUM] = {
    extif_spool_pair(offsetof(SpoolHeader, rawSecond)),  extif_spool_pair(offsetof(SpoolHeader, rawArea[0])),
    extif_spool_pair(offsetof(SpoolHeader, rawArea[1])), extif_spool_pair(offsetof(SpoolHeader, jpegArea[0])),
    extif_spool_pair(offsetof(SpoolHeader, jpegArea[1])), extif_spool_pair(offsetof(SpoolHeader, mpoArea[0])),
    extif_spool_pair(offsetof(SpoolHeader, mpoArea[1])),
};
static_assert(EXTIF_SPOOL_PAIRS[0].physical == 676 && EXTIF_SPOOL_PAIRS[3].physical == 645 &&
                  EXTIF_SPOOL_PAIRS[6].logical == 917,
              "the pairs the companion fills");

// Draw-cache header of one picture (3,288 bytes). Word 3 identifies it and is echoed
// big-endian in the requests that carry it. The pairs come in runs {physical first,
// logical first, count}; the last four pairs are kept: a zero source leaves the target.
constexpr uint32_t EXTIF_CACHE_HEADER_SIZE = 3288;
constexpr uint32_t EXTIF_CACHE_HEADER_WORDS = EXTIF_CACHE_HEADER_SIZE / 4;
constexpr uint32_t EXTIF_CACHE_HEADER_ID_WORD = 3;
struct ExtifAddrRun {
    uint16_t physical;
    uint16_t logical;
    uint16_t count;
    uint16_t kept;
};
constexpr int32_t EXTIF_CACHE_RUN_NUM = 9;
inline constexpr ExtifAddrRun EXTIF_CACHE_RUNS[EXTIF_CACHE_RUN_NUM] = {
    {5, 6, 1, 0},    {10, 15, 5, 0},  {24, 57, 29, 0}, {93, 98, 5, 0},  {107, 140, 29, 0},
    {462, 463, 1, 1}, {464, 465, 1, 1}, {466, 467, 1, 1}, {468, 469, 1, 1},
};

// Memory-information block (configuration area 3): word 0, then three arrays of 128
// physical addresses each followed by its 128 logical twins. The first array holds
// draw-cache headers.
constexpr uint32_t EXTIF_MEMINFO_ENTRIES = 128;
constexpr uint32_t EXTIF_MEMINFO_ARRAYS = 3;
inline constexpr uint16_t EXTIF_MEMINFO_ARRAY_START[EXTIF_MEMINFO_ARRAYS] = {1, 257, 513};  // twins follow at +128
constexpr uint32_t EXTIF_MEMINFO_WORDS = 769;

// The request of a draw-cache header carries this size in payload word 4.
constexpr uint32_t EXTIF_CACHE_REQUEST_SIZE = 4096;
