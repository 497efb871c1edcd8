// Settings store: every camera setting as one byte by setting id (0..291), with its
// default, value list, storage items in the backup store, dependency rules and change
// notification; and the settings server task tsk_stg (mailbox 10) that shares the
// mirrored settings with the companion processor.
//
// Slot 0 is the effective value the camera uses, slot 1 the user's choice. 187 (0xBB) is
// "no value". Reads run in the caller's thread without a lock; a set runs the whole
// change (write, dependent settings, notification) in the caller's thread under the
// settings semaphore (lock semaphore 20).
#pragma once

#include <cstdint>

// ---- ids -------------------------------------------------------------------------------------

enum : int32_t {
    STG_PARAM_ID_USER_SHUTTER_SPEED = 0,
    STG_PARAM_ID_USER_APERTURE = 1,
    STG_PARAM_ID_EXPOSURE_COMP = 2,
    STG_PARAM_ID_DRIVE_MODE = 3,
    STG_PARAM_ID_DRIVE_MODE_DETAIL = 4,
    STG_PARAM_ID_DRIVE_MODE_SINGLE = 5,
    STG_PARAM_ID_DRIVE_MODE_CONT = 6,
    STG_PARAM_ID_DRIVE_MODE_FAST_CONT = 7,
    STG_PARAM_ID_DRIVE_MODE_SELF_TIMER = 8,
    STG_PARAM_ID_DRIVE_MODE_SELF_CONT = 9,
    STG_PARAM_ID_DRIVE_MODE_BRK_CONT = 10,
    STG_PARAM_ID_DRIVE_MODE_BRK_SINGLE = 11,
    STG_PARAM_ID_DRIVE_MODE_WB_BRK = 12,
    STG_PARAM_ID_DRIVE_MODE_TLR_BRK = 13,
    STG_PARAM_ID_DRIVE_MODE_REMOTE = 14,
    STG_PARAM_ID_FLASH_MODE = 15,
    STG_PARAM_ID_FLASH_SETTING = 16,
    STG_PARAM_ID_AF_MODE = 17,
    STG_PARAM_ID_AF_MF_STATUS = 18,
    STG_PARAM_ID_AF_MF_DISP = 19,
    STG_PARAM_ID_AF_AREA = 20,
    STG_PARAM_ID_FACE_MODE = 21,
    STG_PARAM_ID_GRIN_TRIGGER = 22,
    STG_PARAM_ID_GRIN_DETECT = 23,
    STG_PARAM_ID_USER_ISO_NUMBER = 24,
    STG_PARAM_ID_METERING_MODE = 25,
    STG_PARAM_ID_FLASH_COMPENS = 26,
    STG_PARAM_ID_FOCUS_FRAME = 27,
    STG_PARAM_ID_WB_MODE = 28,
    STG_PARAM_ID_WB_VALUE = 29,
    STG_PARAM_ID_WB_AUTO = 30,
    STG_PARAM_ID_WB_DAYLIGHT = 31,
    STG_PARAM_ID_WB_SHADE = 32,
    STG_PARAM_ID_WB_CLOUDY = 33,
    STG_PARAM_ID_WB_TUNGSTEN = 34,
    STG_PARAM_ID_WB_FLUORESCENT = 35,
    STG_PARAM_ID_WB_FLASH = 36,
    STG_PARAM_ID_WB_COLOR_TEMP = 37,
    STG_PARAM_ID_WB_COLOR_FILTER = 38,
    STG_PARAM_ID_WB_CUSTOM_1 = 39,
    STG_PARAM_ID_WB_CUSTOM_1_TEMP = 40,
    STG_PARAM_ID_WB_CUSTOM_1_FILTER = 41,
    STG_PARAM_ID_WB_CUSTOM_1_R_GAIN_H = 42,
    STG_PARAM_ID_WB_CUSTOM_1_R_GAIN_L = 43,
    STG_PARAM_ID_WB_CUSTOM_1_G_GAIN_H = 44,
    STG_PARAM_ID_WB_CUSTOM_1_G_GAIN_L = 45,
    STG_PARAM_ID_WB_CUSTOM_1_B_GAIN_H = 46,
    STG_PARAM_ID_WB_CUSTOM_1_B_GAIN_L = 47,
    STG_PARAM_ID_WB_CURR_TEMP = 48,
    STG_PARAM_ID_WB_CURR_FILTER = 49,
    STG_PARAM_ID_T_LIFT = 50,
    STG_PARAM_ID_D_RANGE_TLR = 51,
    STG_PARAM_ID_T_LIFT_HDR = 52,
    STG_PARAM_ID_TLR = 53,
    STG_PARAM_ID_TLR_LEVEL = 54,
    STG_PARAM_ID_AUTO_HDR = 55,
    STG_PARAM_ID_AUTO_HDR_LEVEL = 56,
    STG_PARAM_ID_HUEFORM = 57,
    STG_PARAM_ID_HUEFORM_CONTRAST = 58,
    STG_PARAM_ID_HUEFORM_SATURATION = 59,
    STG_PARAM_ID_HUEFORM_SHARPNESS = 60,
    STG_PARAM_ID_HUEFORM_BRIGHTNESS = 61,
    STG_PARAM_ID_HUEFORM_ZONE = 62,
    STG_PARAM_ID_HUEFORM_1 = 63,
    STG_PARAM_ID_HUEFORM_1_CONTRAST = 64,
    STG_PARAM_ID_HUEFORM_1_SATURATION = 65,
    STG_PARAM_ID_HUEFORM_1_SHARPNESS = 66,
    STG_PARAM_ID_HUEFORM_1_BRIGHTNESS = 67,
    STG_PARAM_ID_HUEFORM_1_ZONE = 68,
    STG_PARAM_ID_HUEFORM_2 = 69,
    STG_PARAM_ID_HUEFORM_2_CONTRAST = 70,
    STG_PARAM_ID_HUEFORM_2_SATURATION = 71,
    STG_PARAM_ID_HUEFORM_2_SHARPNESS = 72,
    STG_PARAM_ID_HUEFORM_2_BRIGHTNESS = 73,
    STG_PARAM_ID_HUEFORM_2_ZONE = 74,
    STG_PARAM_ID_HUEFORM_3 = 75,
    STG_PARAM_ID_HUEFORM_3_CONTRAST = 76,
    STG_PARAM_ID_HUEFORM_3_SATURATION = 77,
    STG_PARAM_ID_HUEFORM_3_SHARPNESS = 78,
    STG_PARAM_ID_HUEFORM_3_BRIGHTNESS = 79,
    STG_PARAM_ID_HUEFORM_3_ZONE = 80,
    STG_PARAM_ID_HUEFORM_4 = 81,
    STG_PARAM_ID_HUEFORM_4_CONTRAST = 82,
    STG_PARAM_ID_HUEFORM_4_SATURATION = 83,
    STG_PARAM_ID_HUEFORM_4_SHARPNESS = 84,
    STG_PARAM_ID_HUEFORM_4_BRIGHTNESS = 85,
    STG_PARAM_ID_HUEFORM_4_ZONE = 86,
    STG_PARAM_ID_HUEFORM_5 = 87,
    STG_PARAM_ID_HUEFORM_5_CONTRAST = 88,
    STG_PARAM_ID_HUEFORM_5_SATURATION = 89,
    STG_PARAM_ID_HUEFORM_5_SHARPNESS = 90,
    STG_PARAM_ID_HUEFORM_5_BRIGHTNESS = 91,
    STG_PARAM_ID_HUEFORM_5_ZONE = 92,
    STG_PARAM_ID_HUEFORM_6 = 93,
    STG_PARAM_ID_HUEFORM_6_CONTRAST = 94,
    STG_PARAM_ID_HUEFORM_6_SATURATION = 95,
    STG_PARAM_ID_HUEFORM_6_SHARPNESS = 96,
    STG_PARAM_ID_HUEFORM_6_BRIGHTNESS = 97,
    STG_PARAM_ID_HUEFORM_6_ZONE = 98,
    STG_PARAM_ID_HUEFORM_7 = 99,
    STG_PARAM_ID_HUEFORM_7_CONTRAST = 100,
    STG_PARAM_ID_HUEFORM_7_SATURATION = 101,
    STG_PARAM_ID_HUEFORM_7_SHARPNESS = 102,
    STG_PARAM_ID_HUEFORM_7_BRIGHTNESS = 103,
    STG_PARAM_ID_HUEFORM_7_ZONE = 104,
    STG_PARAM_ID_BLACKWHITE_COLOR_FILTER = 105,
    STG_PARAM_ID_IMAGE_SIZE = 106,
    STG_PARAM_ID_ASPECT_RATIO = 107,
    STG_PARAM_ID_IMAGE_QUALITY = 108,
    STG_PARAM_ID_FLASH_CONTROL = 109,
    STG_PARAM_ID_FLASH_POWER_RATIO = 110,
    STG_PARAM_ID_SUPER_CALMFRAME = 111,
    STG_PARAM_ID_COLOR_SPACE = 112,
    STG_PARAM_ID_ISO_AUTO_RANGE = 113,
    STG_PARAM_ID_ISO_AUTO_MAX = 114,
    STG_PARAM_ID_ISO_AUTO_MIN = 115,
    STG_PARAM_ID_EXPOSUER_STEP = 116,
    STG_PARAM_ID_AF_A_SETUP = 117,
    STG_PARAM_ID_AF_PRIORITY_SETUP = 118,
    STG_PARAM_ID_AF_ILLUMINATOR = 119,
    STG_PARAM_ID_AF_WITH_SHUTTER = 120,
    STG_PARAM_ID_LONG_EXP_NR = 121,
    STG_PARAM_ID_HIGH_ISO_NR = 122,
    STG_PARAM_ID_EYE_START_AF = 123,
    STG_PARAM_ID_EYE_START_TRIG = 124,
    STG_PARAM_ID_AF_MF_FUNCTION = 125,
    STG_PARAM_ID_AF_MF_CONTROL = 126,
    STG_PARAM_ID_AF_DRIVE_SPEED = 127,
    STG_PARAM_ID_AF_AREA_DISP = 128,
    STG_PARAM_ID_FOCUS_HOLD_BUTTON = 129,
    STG_PARAM_ID_PREVIEW_BUTTON = 130,
    STG_PARAM_ID_AEL_BUTTON = 131,
    STG_PARAM_ID_CTRL_DIAL_SETUP = 132,
    STG_PARAM_ID_CTRL_DIAL_EXP_COMP = 133,
    STG_PARAM_ID_CTRL_DIAL_LOCK = 134,
    STG_PARAM_ID_NO_CARD_RELEASE = 135,
    STG_PARAM_ID_NO_LENS_RELEASE = 136,
    STG_PARAM_ID_RED_EYE_REDUCE = 137,
    STG_PARAM_ID_EXP_COMP_SET = 138,
    STG_PARAM_ID_BRACKET_ORDER = 139,
    STG_PARAM_ID_AUTO_REVIEW = 140,
    STG_PARAM_ID_AUTO_OFF_VF = 141,
    STG_PARAM_ID_REC_INFO_DISP = 142,
    STG_PARAM_ID_IMAGE_ORIENTATION = 143,
    STG_PARAM_ID_LV_GRID = 144,
    STG_PARAM_ID_DPOF_SETUP = 145,
    STG_PARAM_ID_DPOF_DATE_IMPRINT = 146,
    STG_PARAM_ID_PLAYBACK_DISPLAY = 147,
    STG_PARAM_ID_SLIDE_SHOW_EFFECT = 148,
    STG_PARAM_ID_SLIDE_SHOW_INTERVAL = 149,
    STG_PARAM_ID_SLIDE_SHOW_REPEAT = 150,
    STG_PARAM_ID_PRINT_QUANTITY = 151,
    STG_PARAM_ID_PRINT_PAPER_SIZE = 152,
    STG_PARAM_ID_PRINT_LAYOUT = 153,
    STG_PARAM_ID_PRINT_DATE_IMPRINT = 154,
    STG_PARAM_ID_LCD_BRIGHTNESS = 155,
    STG_PARAM_ID_LCD_BRIGHTNESS_LEVEL = 156,
    STG_PARAM_ID_INFO_DISP_TIME = 157,
    STG_PARAM_ID_POWER_SAVE_LV = 158,
    STG_PARAM_ID_POWER_SAVE_OVF = 159,
    STG_PARAM_ID_HDMI_OUTPUT = 160,
    STG_PARAM_ID_HDMI_CONTROL = 161,
    STG_PARAM_ID_VIDEO_FRAME_RATE = 162,
    STG_PARAM_ID_DATETIME_FORMAT = 163,
    STG_PARAM_ID_LANGUAGE = 164,
    STG_PARAM_ID_LANG_GROUP = 165,
    STG_PARAM_ID_LOCALIZED_CODE = 166,
    STG_PARAM_ID_SERVICE_LOCALIZED = 167,
    STG_PARAM_ID_GUIDANCE = 168,
    STG_PARAM_ID_MEMORY_CARD = 169,
    STG_PARAM_ID_FILE_NUMBER = 170,
    STG_PARAM_ID_FOLDER_NAME = 171,
    STG_PARAM_ID_USB_CONNECTION = 172,
    STG_PARAM_ID_MASS_STRG_CARD = 173,
    STG_PARAM_ID_MENU_START = 174,
    STG_PARAM_ID_DELETE_CONFIRM = 175,
    STG_PARAM_ID_AUDIO_SIGNALS = 176,
    STG_PARAM_ID_FOCUSING_SCREEN = 177,
    STG_PARAM_ID_APS_C_SIZE_CAPT = 178,
    STG_PARAM_ID_SPECIAL_SETTING = 179,
    STG_PARAM_ID_MODE_DIAL = 180,
    STG_PARAM_ID_PROGRAM_SHIFT = 181,
    STG_PARAM_ID_FOCUS_MODE = 182,
    STG_PARAM_ID_AF_MF_BUTTON = 183,
    STG_PARAM_ID_TEMPORARY_AF_S = 184,
    STG_PARAM_ID_LV_OVF_MODE = 185,
    STG_PARAM_ID_LV_OVF_STATUS = 186,
    STG_PARAM_ID_AE_LOCK = 187,
    STG_PARAM_ID_LV_ZOOM = 188,
    STG_PARAM_ID_FLASH_STATUS = 189,
    STG_PARAM_ID_EXT_FLASH = 190,
    STG_PARAM_ID_FLASH_INFO = 191,
    STG_PARAM_ID_LENS_STATUS = 192,
    STG_PARAM_ID_MF_LENS = 193,
    STG_PARAM_ID_AF_SPOT_LENS = 194,
    STG_PARAM_ID_LENS_SW = 195,
    STG_PARAM_ID_LENS_SW_PRIORITY = 196,
    STG_PARAM_ID_ISCENE = 197,
    STG_PARAM_ID_PANORAMA_SIZE = 198,
    STG_PARAM_ID_PANORAMA_DIRECTION = 199,
    STG_PARAM_ID_MOVIE_TYPE = 200,
    STG_PARAM_ID_MOVIE_SIZE = 201,
    STG_PARAM_ID_MOVIE_SOUND = 202,
    STG_PARAM_ID_WIDETONE = 203,
    STG_PARAM_ID_RECDISP = 204,
    STG_PARAM_ID_HISTGRAM = 205,
    STG_PARAM_ID_UICOLOR = 206,
    STG_PARAM_ID_PLAYMODE = 207,
    STG_PARAM_ID_PLAYTRANS_MODE = 208,
    STG_PARAM_ID_PLAYTRANS_INDEX = 209,
    STG_PARAM_ID_PLAYTRANS_PROTECT = 210,
    STG_PARAM_ID_PLAYTRANS_DELETE = 211,
    STG_PARAM_ID_PLAYTRANS_ROTATE = 212,
    STG_PARAM_ID_PLAYTRANS_PRINT = 213,
    STG_PARAM_ID_VOLUME = 214,
    STG_PARAM_ID_PLAYDISP = 215,
    STG_PARAM_ID_WIDEIMAGE = 216,
    STG_PARAM_ID_MFASSIST = 217,
    STG_PARAM_ID_ANTIBLUR = 218,
    STG_PARAM_ID_FLEXIBLE_SPOT = 219,
    STG_PARAM_ID_EF = 220,
    STG_PARAM_ID_SLIDE_SHOW_CODECTYPE = 221,
    STG_PARAM_ID_DEFAULT_LANGUAGE = 222,
    STG_PARAM_ID_DEFAULT_AREA = 223,
    STG_PARAM_ID_TIMEZONE = 224,
    STG_PARAM_ID_SUMMERTIME = 225,
    STG_PARAM_ID_SPIRIT_LEVEL = 226,
    STG_PARAM_ID_EVF_CHANGE = 227,
    STG_PARAM_ID_FH_BUTTON = 228,
    STG_PARAM_ID_WHEEL_REVERSE = 229,
    STG_PARAM_ID_MOVIE_SIZE_AVCHD = 230,
    STG_PARAM_ID_BOKE_MODE = 231,
    STG_PARAM_ID_PLAYDISP_ZOOM = 232,
    STG_PARAM_ID_PLAYDISP_SLIDESHOW = 233,
    STG_PARAM_ID_PLAYDISP_INDEX = 234,
    STG_PARAM_ID_AUTOADV_BURST = 235,
    STG_PARAM_ID_AUTOADV_SELECT = 236,
    STG_PARAM_ID_LV_HISTGRAM = 237,
    STG_PARAM_ID_LV_EE = 238,
    STG_PARAM_ID_GPS_TIME_ADJ = 239,
    STG_PARAM_ID_EVF_BRIGHTNESS = 240,
    STG_PARAM_ID_EVF_BRIGHTNESS_LEVEL = 241,
    STG_PARAM_ID_LENS_KIND = 242,
    STG_PARAM_ID_MOVIE_SIZE_MP4 = 243,
    STG_PARAM_ID_MOVIE_SIZE_MP4_MP4 = 244,
    STG_PARAM_ID_AF_METHOD = 245,
    STG_PARAM_ID_MULTI_FRAME_NR = 246,
    STG_PARAM_ID_DEMO_MODE = 247,
    STG_PARAM_ID_DEL_ASSIGN = 248,
    STG_PARAM_ID_PV_BUTTON = 249,
    STG_PARAM_ID_UPLOAD = 250,
    STG_PARAM_ID_GPS_POWER = 251,
    STG_PARAM_ID_LENS_DETECT = 252,
    STG_PARAM_ID_DRIVE_MODE_CA = 253,
    STG_PARAM_ID_LENS_ERROR = 254,
    STG_PARAM_ID_CALMFRAME_LENS = 255,
    STG_PARAM_ID_SCENE_SELECT = 256,
    STG_PARAM_ID_AVCON_STROBE = 257,
    STG_PARAM_ID_AFC_COMPLIANT = 258,
    STG_PARAM_ID_REQUEST_CONT = 259,
    STG_PARAM_ID_S3_SIZE = 260,
    STG_PARAM_ID_S3_DIRECTION = 261,
    STG_PARAM_ID_SLIDE_SHOW_IMG_TYPE = 262,
    STG_PARAM_ID_QUICKFUNCTION1 = 263,
    STG_PARAM_ID_QUICKFUNCTION2 = 264,
    STG_PARAM_ID_QUICKFUNCTION3 = 265,
    STG_PARAM_ID_SK2_CUSTOMFUNCTION = 266,
    STG_PARAM_ID_SKCENTER_CUSTOMFUNCTION = 267,
    STG_PARAM_ID_MENU_LAYER1_CURSOR = 268,
    STG_PARAM_ID_MENU_LAYER2_1_CURSOR = 269,
    STG_PARAM_ID_MENU_LAYER2_2_CURSOR = 270,
    STG_PARAM_ID_MENU_LAYER2_3_CURSOR = 271,
    STG_PARAM_ID_MENU_LAYER2_4_CURSOR = 272,
    STG_PARAM_ID_MENU_LAYER2_5_CURSOR = 273,
    STG_PARAM_ID_MENU_LAYER2_1_NUM = 274,
    STG_PARAM_ID_MENU_LAYER2_2_NUM = 275,
    STG_PARAM_ID_MENU_LAYER2_3_NUM = 276,
    STG_PARAM_ID_MENU_LAYER2_4_NUM = 277,
    STG_PARAM_ID_MENU_LAYER2_5_NUM = 278,
    STG_PARAM_ID_PEAKING_MF_LEVEL = 279,
    STG_PARAM_ID_PEAKING_MF_COLOR = 280,
    STG_PARAM_ID_PIC_EFFECT_MOVIE = 281,
    STG_PARAM_ID_PIC_EFCT_POS = 282,
    STG_PARAM_ID_PHASE_AF_AREA = 283,
    STG_PARAM_ID_PHASE_AF_VARSEL_DETECT = 284,
    STG_PARAM_ID_MA_DETECT = 285,
    STG_PARAM_ID_AF_ADJUST_SET = 286,
    STG_PARAM_ID_AF_ADJUST_NUM = 287,
    STG_PARAM_ID_AF_ADJUST_REGIST_LENS_NUM = 288,
    STG_PARAM_ID_AF_MF_SW_SUPPORT = 289,
    STG_PARAM_ID_AF_AREA_FOR_AVCON = 290,
    STG_PARAM_ID_AF_ADJUST_REGIST_ENABLE = 291,
    STG_PARAM_ID_NUM = 292,
    STG_PARAM_ID_EVERYTHING = 0x7FFF,  // no setting, or all of them
};

constexpr uint8_t STG_NO_VALUE = 0xBB;

// ---- results (STG_Result) ---------------------------------------------------------------------

constexpr int32_t STG_OK = 0;
constexpr int32_t STG_EQUAL_VALUE = 1;
constexpr int32_t STG_OK_SYNC = 10;    // a notified module acknowledges later (STG_NotifyAck)
constexpr int32_t STG_OK_NOSYNC = 11;  // a notified module has finished
constexpr int32_t STG_NG = -1;
constexpr int32_t STG_ERR_ACCESS_DENIED = -93;
constexpr int32_t STG_ERR_AREA_FULL = -94;
constexpr int32_t STG_ERR_ILLEGAL_DATA = -95;
constexpr int32_t STG_ERR_INVALID_RANGE = -96;
constexpr int32_t STG_ERR_INVALID_VALUE = -97;
constexpr int32_t STG_ERR_INVALID_OPERATION = -98;
constexpr int32_t STG_ERR_PARAMETER = -99;

// Set modes.
constexpr int32_t STG_MODE_EFFECTIVE = 0;  // slot 0 only
constexpr int32_t STG_MODE_USER = 1;       // slot 0 and slot 1
constexpr int32_t STG_MODE_FORCE = 3;      // both slots unconditionally, old value reported as 187

// Reset kinds (also the bits of a setting's reset mask).
constexpr int32_t STG_RESET_AUTO = 0x01;
constexpr int32_t STG_RESET_SCENE = 0x02;
constexpr int32_t STG_RESET_RESTORE = 0x04;
constexpr int32_t STG_RESET_REC = 0x10;
constexpr int32_t STG_RESET_CUSTOM = 0x20;
constexpr int32_t STG_RESET_DEFAULT = 0x40;
constexpr int32_t STG_RESET_INITIAL = 0x80;

// Module ids of the store (its own, the AV-processor interface's, the application's).
constexpr uint16_t SRV_STG_PARAM = 0x601;
constexpr uint16_t MID_EXTIF = 0x1901;

constexpr int32_t STG_MBF = 10;

// ---- reads and sets ----------------------------------------------------------------------------

// -99 for a null output, an unknown id or a slot without an item. LANGUAGE, LANG_GROUP and
// TIMEZONE pass their correction readers first (a corrected value is stored, then read).
int32_t STG_GetValue(int32_t slot, int32_t id, uint8_t* out);
// The full set in the caller's thread. 0 when done or already equal; -96 for a value
// outside the setting's range or value list (nothing is stored); -99 for an unknown id;
// -94 when a queue or table is full; -1 when the settings semaphore fails. Must not be
// called from a change or notification callback.
int32_t STG_SetValue(int32_t mode, int32_t id, uint8_t value);

int32_t STG_IsEnabled(int32_t id);                      // 0 or 1
int32_t STG_IsValueEnabled(int32_t id, uint8_t value);  // 0 or 1

// Editable value lists (PRINT_PAPER_SIZE, PRINT_DATE_IMPRINT, LANGUAGE): 32 entries.
int32_t STG_ClearValueList(int32_t id);
int32_t STG_AddValueToList(int32_t id, uint8_t value);
int32_t STG_GetValueListCount(int32_t id);
int32_t STG_GetValueListItem(int32_t id, int32_t n, uint8_t* out, int32_t* out_enabled);
// Numeric-range settings: their maximum, minimum (a signed byte) and step.
int32_t STG_GetRange(int32_t id, uint8_t* max, uint8_t* min, uint8_t* step);
int32_t STG_SetDefaultValue(int32_t id);

// Time settings as seconds; -1 when the read fails.
int32_t STG_GetAutoReviewSec(int32_t slot, int32_t id, uint16_t* out);  // 128 reads as 0
int32_t STG_GetSecValue(int32_t slot, int32_t id, uint16_t* out);
int32_t STG_GetPowerSaveSec(int32_t slot, int32_t id, uint16_t* out);   // above 100: minutes

// ---- resets ---------------------------------------------------------------------------------------

// Kinds STG_RESET_DEFAULT and STG_RESET_INITIAL. The synchronous form runs in the caller; the
// asynchronous one runs in tsk_stg and calls back with 0 or -1 (-98 at once when a reset is
// already pending).
using StgResultCallback = int32_t (*)(int32_t result);
int32_t STG_Reset(int32_t kind);
int32_t STG_ResetAsync(int32_t kind, StgResultCallback callback);

// ---- the companion processor ---------------------------------------------------------------------

// The companion interface (app/extif) builds on this store, so it hands down how a page of
// changed settings reaches the companion processor (EXTIF_STG_SettingInfo), at its start: the
// sink answers STG_SINK_PENDING while the previous page waits for its acknowledgement, 0 when
// the page is sent. Without a sink no page is sent and the notification fails.
using StgSettingInfoSink = int32_t (*)(uintptr_t token, void* page, uint32_t size);
constexpr int32_t STG_SINK_PENDING = 7;  // the companion interface's EXTIF_ERR_STG_PENDING
void STG_SetSettingInfoSink(StgSettingInfoSink sink);

// ---- lifecycle ----------------------------------------------------------------------------------

// Initialises the parameter table (defaults into never-written items, value lists,
// notification lists) and hands the system services its value lookup (SYS_SetSettingSource);
// 0, or -1 when the table's self-check fails. Run by the program start after the AV-processor
// interface's start, and by resume.
int32_t STG_Init();
void tsk_stg();

// Completion callbacks of the mode task's steps; called with 8 (the store's module number).
using StgDoneCallback = int32_t (*)(int32_t module);
int32_t STG_StartAvSyncReq();
int32_t STG_PreOffReq(StgDoneCallback callback);
int32_t STG_IdleWaitReq(StgDoneCallback callback);
int32_t STG_OffReq(StgDoneCallback callback);
int32_t STG_ResumeReq(StgDoneCallback callback);

// ---- change notification ----------------------------------------------------------------------

struct StgNotifyEntry;

// What a notified module receives: the record from its token on. `page` is the AV page of a
// companion record, else null.
struct StgNotifyView {
    uint32_t token;
    int32_t id;
    int32_t flag;  // 1 for a derived change, 2 for a whole-page sync
    uint8_t new_value;
    uint8_t old_value;
    const StgNotifyEntry* entry;
    uint8_t* page;
};

// Returns STG_OK_SYNC to keep the record until STG_NotifyAck, anything else to complete it.
// Runs in whichever thread delivers (a setter's or tsk_stg); it must not set settings.
using StgNotifyCallback = int32_t (*)(const StgNotifyView* record);

struct StgNotifyEntry {
    int32_t id;
    uint16_t module_id;
    uint16_t callback_count;
    StgNotifyCallback callbacks[3];
};

// The receivers of a setting's changes live above the store and enter their callback into
// its entry of the module notification table when they start: (setting id, module id).
// 0, or -99 when the table has no such entry.
int32_t STG_SetNotifyCallback(int32_t id, uint16_t module_id, StgNotifyCallback callback);

int32_t STG_NotifyAck(uint32_t token, uint16_t module_id);
// The companion processor has taken the AV page sent under `token` (the status is not
// consulted). Called by the AV-processor interface's receive task.
int32_t STG_ExtifNotifyAck(uintptr_t token, uint8_t status);

// ---- services the store calls above it -----------------------------------------------------------

// Installed by the program start; a null member is a service not linked here, whose step
// the store skips.
struct StgPeers {
    // Capture control's request 52: a user shutter speed or aperture (setting 0 or 1) about to
    // be stored. 0 posted.
    int32_t (*user_exposure)(int32_t (*done)(void*), int32_t id, uint8_t value);
    // The application's default playback display types, after a reset.
    void (*reset_play_settings)();
    // The connectivity's own items, in the initial reset.
    void (*reset_connect_items)();
};
void STG_SetPeers(const StgPeers& peers);

// ---- service host (Varsel) ---------------------------------------------------------------------

// Rows of the Varsel command table: page 0x21/0x22 item codes and page 0x26 RAM bytes are
// item writes; page 0x26 address 0x80FF data 1 starts the initial reset.
int32_t STG_VarselItemWrite(uint8_t sect, uint8_t page, uint16_t addr, uint32_t size, uint8_t data,
                            uint8_t* location);
int32_t STG_VarselReset(uint8_t sect, uint8_t page, uint16_t addr, uint32_t size, uint8_t data,
                        uint8_t* location);

// ---- names and the debug menu ------------------------------------------------------------------

const char* STG_GetParamName(int32_t id);      // "EVERYTHING", "(no name)"
const char* STG_GetModuleName(uint16_t id);    // "" for an unknown module
const char* STG_GetResultName(int32_t result);  // "Unknown STG_Result"
const char* STG_GetBoolName(int32_t value);     // "Unknown STG_Bool"

// Settings-menu pages 1..5: their cursor and item-count settings (index 0 holds 0x7FFF).
extern const int32_t stg_cursor_position_list[6];
extern const int32_t stg_item_count_list[6];

// The "Setting Menu Table" on the test FIFO ("stgsrv"): argv[0] is the command.
int32_t STG_DbgMenu(int32_t argc, const char* const* argv);
