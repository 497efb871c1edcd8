// The parameter table of the 292 settings and the tables that go with it: the editable
// value lists, the module notification table, the RAM items, the service host's item codes,
// the regions and the names.
#include <array>
#include <cstddef>
#include <utility>

#include "app/stg/stg_local.h"
#include "app/stg/stg_rules.h"
#include "app/sys/sys_sound.h"

std::atomic<int32_t> stg_EnabledState[STG_PARAM_ID_NUM];
int8_t stg_ValueCountState[STG_PARAM_ID_NUM];
int8_t stg_NotifyCountState[STG_PARAM_ID_NUM];
const StgNotifyEntry* stg_NotifyListState[STG_PARAM_ID_NUM];

namespace {

StgValueEntry s_paper_size_list[STG_LIST_SIZE];
StgValueEntry s_date_imprint_list[STG_LIST_SIZE];
StgValueEntry s_language_list[STG_LIST_SIZE];

constexpr int32_t kPlain = STG_KIND_PLAIN;
constexpr int32_t kList = STG_KIND_LIST;
constexpr int32_t kRange = STG_KIND_RANGE;
constexpr int32_t kNoAv = STG_NO_AV_INDEX;
constexpr int32_t kNoChain = STG_PARAM_ID_EVERYTHING;
constexpr uint8_t kZeroIsValue = STG_ROW_ZERO_IS_VALUE;

// One setting as transcribed: id, name, slot-0 and slot-1 items (0: none), default, reset
// mask, kind, range maximum, minimum and step (kind 2), AV page index, enable check,
// onChange, refresh, next in chain, flags.
struct StgParamSpec {
    int32_t id;
    const char* name;
    uint32_t item0;
    uint32_t item1;
    uint8_t defaultValue;
    uint8_t resetMask;
    int32_t kind;
    int32_t rangeMax;
    int32_t rangeMin;
    int32_t rangeStep;
    int32_t avPageIndex;
    StgEnableCheck enableCheck;
    StgOnChange onChange;
    StgRefresh refresh;
    int32_t nextInChain;
    uint8_t flags;
};

// Items: 0x0210xx00 / 0x0211xx00 for ordinary settings, 0x0219xx00 / 0x021Axx00 for the AF
// fine adjustment and phase-AF area, single region items, and RAM items 0x0A0000nn that do
// not persist. SUMMERTIME keeps both slots in one item.
constexpr StgParamSpec kParamSpecs[STG_PARAM_ID_NUM] = {
    {0, "USER_SHUTTER_SPEED", 0x02100000, 0x02110000, 0x70, 0xF0, kPlain, 0, 0, 0, 0, nullptr, oc_UserShutter, nullptr, kNoChain, 0},
    {1, "USER_APERTURE", 0x02100100, 0x02110100, 0x30, 0xF0, kPlain, 0, 0, 0, 1, nullptr, nullptr, nullptr, kNoChain, 0},
    {2, "EXPOSURE_COMP", 0x02101800, 0x02111800, 0x80, 0xF3, kPlain, 0, 0, 0, 3, en_ExposureComp, nullptr, rf_ExposureComp, kNoChain, 0},
    {3, "DRIVE_MODE", 0x02101B00, 0x02111B00, 0x10, 0xF0, kPlain, 0, 0, 0, kNoAv, en_DriveMode, oc_DriveMode, rf_DriveMode, kNoChain, 0},
    {4, "DRIVE_MODE_DETAIL", 0x02101C00, 0x02111C00, 0x10, 0xF0, kPlain, 0, 0, 0, 4, nullptr, oc_DriveModeDetail, rf_DriveModeDetail, kNoChain, 0},
    {5, "DRIVE_MODE_SINGLE", 0x02101D00, 0x02111D00, 0x10, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, oc_DriveModeSub, nullptr, kNoChain, 0},
    {6, "DRIVE_MODE_CONT", 0x02101E00, 0x02111E00, 0x22, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, oc_DriveModeSub, nullptr, kNoChain, 0},
    {7, "DRIVE_MODE_FAST_CONT", 0x02101F00, 0x02111F00, 0x30, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, oc_DriveModeSub, nullptr, kNoChain, 0},
    {8, "DRIVE_MODE_SELF_TIMER", 0x02102000, 0x02112000, 0x51, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, oc_DriveModeSub, nullptr, kNoChain, 0},
    {9, "DRIVE_MODE_SELF_CONT", 0x02102100, 0x02112100, 0x61, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, oc_DriveModeSub, nullptr, kNoChain, 0},
    {10, "DRIVE_MODE_BRK_CONT", 0x02102200, 0x02112200, 0x71, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, oc_DriveModeSub, nullptr, kNoChain, 0},
    {11, "DRIVE_MODE_BRK_SINGLE", 0x02102300, 0x02112300, 0x81, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, oc_DriveModeSub, nullptr, kNoChain, 0},
    {12, "DRIVE_MODE_WB_BRK", 0x02102400, 0x02112400, 0x91, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, oc_DriveModeSub, nullptr, kNoChain, 0},
    {13, "DRIVE_MODE_TLR_BRK", 0x02102500, 0x02112500, 0xA1, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, oc_DriveModeSub, nullptr, kNoChain, 0},
    {14, "DRIVE_MODE_REMOTE", 0x02102700, 0x02112700, 0xC0, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {15, "FLASH_MODE", 0x02107E00, 0x02117E00, 0x10, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, oc_FlashMode, nullptr, kNoChain, 0},
    {16, "FLASH_SETTING", 0x0210F200, 0x0211F200, 0x10, 0xF3, kPlain, 0, 0, 0, 36, en_FlashSetting, oc_FlashSetting, rf_FlashSetting, kNoChain, 0},
    {17, "AF_MODE", 0x0210DE00, 0x0211DE00, 0x11, 0xF3, kPlain, 0, 0, 0, kNoAv, en_AfMode, nullptr, rf_AfMode, kNoChain, 0},
    {18, "AF_MF_STATUS", 0x02102A00, 0x02112A00, 0x11, 0xF0, kPlain, 0, 0, 0, 7, nullptr, nullptr, rf_AfMfStatus, kNoChain, 0},
    {19, "AF_MF_DISP", 0x02102900, 0x02112900, 0x11, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {20, "AF_AREA", 0x02108600, 0x02118600, 0x01, 0xF3, kPlain, 0, 0, 0, kNoAv, en_AfArea, oc_AfArea, rf_AfArea, kNoChain, 0},
    {21, "FACE_MODE", 0x02103100, 0x02113100, 0x10, 0xF0, kPlain, 0, 0, 0, 46, en_FaceMode, nullptr, rf_FaceMode, kNoChain, 0},
    {22, "GRIN_TRIGGER", 0x0210DF00, 0x0211DF00, 0x01, 0xF3, kPlain, 0, 0, 0, 49, en_GrinTrigger, oc_GrinTrigger, rf_GrinTrigger, kNoChain, 0},
    {23, "GRIN_DETECT", 0x02108C00, 0x02118C00, 0x12, 0xF0, kPlain, 0, 0, 0, 39, en_GrinDetect, oc_None, rf_GrinDetect, kNoChain, 0},
    {24, "USER_ISO_NUMBER", 0x02100200, 0x02110200, 0x00, 0xF3, kPlain, 0, 0, 0, kNoAv, en_UserIso, oc_UserIso, rf_UserIso, kNoChain, 0},
    {25, "METERING_MODE", 0x02102B00, 0x02112B00, 0x01, 0xF3, kPlain, 0, 0, 0, 8, en_Metering, nullptr, rf_Metering, kNoChain, 0},
    {26, "FLASH_COMPENS", 0x02108100, 0x02118100, 0x80, 0xF3, kPlain, 0, 0, 0, 37, en_FlashCompens, nullptr, rf_FlashCompens, kNoChain, 0},
    {27, "FOCUS_FRAME", 0x02103200, 0x02113200, 0x01, 0xF3, kPlain, 0, 0, 0, 12, nullptr, nullptr, nullptr, kNoChain, 0},
    {28, "WB_MODE", 0x02106A00, 0x02116A00, 0x10, 0xF3, kPlain, 0, 0, 0, kNoAv, en_WbMode, nullptr, rf_WbMode, 29, 0},
    {29, "WB_VALUE", 0x02106B00, 0x02116B00, 0x13, 0xF3, kPlain, 0, 0, 0, 26, nullptr, nullptr, rf_WbValue, kNoChain, 0},
    {30, "WB_AUTO", 0x02106C00, 0x02116C00, 0x00, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, oc_WbFine, nullptr, 29, 0},
    {31, "WB_DAYLIGHT", 0x02106D00, 0x02116D00, 0x00, 0xF0, kRange, 3, -3, 1, kNoAv, nullptr, oc_WbFine, nullptr, 29, 0},
    {32, "WB_SHADE", 0x02106E00, 0x02116E00, 0x00, 0xF0, kRange, 3, -3, 1, kNoAv, nullptr, oc_WbFine, nullptr, 29, 0},
    {33, "WB_CLOUDY", 0x02106F00, 0x02116F00, 0x00, 0xF0, kRange, 3, -3, 1, kNoAv, nullptr, oc_WbFine, nullptr, 29, 0},
    {34, "WB_TUNGSTEN", 0x02107000, 0x02117000, 0x00, 0xF0, kRange, 3, -3, 1, kNoAv, nullptr, oc_WbFine, nullptr, 29, 0},
    {35, "WB_FLUORESCENT", 0x02107100, 0x02117100, 0x00, 0xF0, kRange, 2, -1, 1, kNoAv, nullptr, oc_WbFine, nullptr, 29, 0},
    {36, "WB_FLASH", 0x02107200, 0x02117200, 0x00, 0xF0, kRange, 3, -3, 1, kNoAv, nullptr, oc_WbFine, nullptr, 29, 0},
    {37, "WB_COLOR_TEMP", 0x02107300, 0x02117300, 0x37, 0xF0, kRange, 99, 25, 1, kNoAv, nullptr, oc_WbFine, nullptr, 48, 0},
    {38, "WB_COLOR_FILTER", 0x02107400, 0x02117400, 0x00, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, oc_WbFine, nullptr, 49, 0},
    {39, "WB_CUSTOM_1", 0x0210E900, 0x0211E900, 0x01, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {40, "WB_CUSTOM_1_TEMP", 0x0210EA00, 0x0211EA00, 0x37, 0xF0, kRange, 99, 25, 1, kNoAv, nullptr, oc_WbFine, nullptr, 48, 0},
    {41, "WB_CUSTOM_1_FILTER", 0x0210EB00, 0x0211EB00, 0x00, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, oc_WbFine, nullptr, 49, 0},
    {42, "WB_CUSTOM_1_R_GAIN_H", 0x0210EC00, 0x0211EC00, 0x00, 0xF0, kPlain, 0, 0, 0, 29, nullptr, nullptr, nullptr, kNoChain, 0},
    {43, "WB_CUSTOM_1_R_GAIN_L", 0x0210ED00, 0x0211ED00, 0x00, 0xF0, kPlain, 0, 0, 0, 30, nullptr, nullptr, nullptr, kNoChain, 0},
    {44, "WB_CUSTOM_1_G_GAIN_H", 0x0210EE00, 0x0211EE00, 0x00, 0xF0, kPlain, 0, 0, 0, 31, nullptr, nullptr, nullptr, kNoChain, 0},
    {45, "WB_CUSTOM_1_G_GAIN_L", 0x0210EF00, 0x0211EF00, 0x00, 0xF0, kPlain, 0, 0, 0, 32, nullptr, nullptr, nullptr, kNoChain, 0},
    {46, "WB_CUSTOM_1_B_GAIN_H", 0x0210F000, 0x0211F000, 0x00, 0xF0, kPlain, 0, 0, 0, 33, nullptr, nullptr, nullptr, kNoChain, 0},
    {47, "WB_CUSTOM_1_B_GAIN_L", 0x0210F100, 0x0211F100, 0x00, 0xF0, kPlain, 0, 0, 0, 34, nullptr, nullptr, nullptr, kNoChain, 0},
    {48, "WB_CURR_TEMP", 0x02107B00, 0x02117B00, 0x37, 0xF3, kRange, 99, 25, 1, 27, nullptr, nullptr, rf_WbCurrent, kNoChain, 0},
    {49, "WB_CURR_FILTER", 0x02107C00, 0x02117C00, 0x00, 0xF3, kPlain, 0, 0, 0, 28, nullptr, nullptr, rf_WbCurrent, kNoChain, 0},
    {50, "T_LIFT", 0x0210E100, 0x0211E100, 0x10, 0xF3, kPlain, 0, 0, 0, kNoAv, en_TLift, oc_TLift, rf_TLift, kNoChain, 0},
    {51, "D_RANGE_TLR", 0x0210E200, 0x0211E200, 0x10, 0xF3, kPlain, 0, 0, 0, kNoAv, en_DRangeTlr, oc_DRangeTlr, nullptr, kNoChain, 0},
    {52, "T_LIFT_HDR", 0x0210E300, 0x0211E300, 0x20, 0xF3, kPlain, 0, 0, 0, kNoAv, en_TLiftHdr, oc_TLiftHdr, nullptr, kNoChain, 0},
    {53, "TLR", 0x02103600, 0x02113600, 0x10, 0xF3, kPlain, 0, 0, 0, 16, nullptr, nullptr, nullptr, kNoChain, 0},
    {54, "TLR_LEVEL", 0x02103700, 0x02113700, 0x03, 0xF3, kRange, 5, 1, 1, 17, nullptr, nullptr, nullptr, kNoChain, 0},
    {55, "AUTO_HDR", 0x0210DC00, 0x0211DC00, 0x01, 0xF3, kPlain, 0, 0, 0, 47, nullptr, nullptr, nullptr, kNoChain, 0},
    {56, "AUTO_HDR_LEVEL", 0x0210DD00, 0x0211DD00, 0x21, 0xF3, kPlain, 0, 0, 0, 48, nullptr, nullptr, nullptr, kNoChain, 0},
    {57, "HUEFORM", 0x02103900, 0x02113900, 0x10, 0xF3, kPlain, 0, 0, 0, 19, en_Hueform, oc_Hueform, rf_Hueform, kNoChain, 0},
    {58, "HUEFORM_CONTRAST", 0x02103A00, 0x02113A00, 0x00, 0xF3, kRange, 3, -3, 1, 20, en_Hueform, nullptr, rf_CopySource, kNoChain, 0},
    {59, "HUEFORM_SATURATION", 0x02103B00, 0x02113B00, 0x00, 0xF3, kRange, 3, -3, 1, 21, en_Hueform, nullptr, rf_CopySource, kNoChain, 0},
    {60, "HUEFORM_SHARPNESS", 0x02103C00, 0x02113C00, 0x00, 0xF0, kRange, 3, -3, 1, 22, en_Hueform, nullptr, rf_CopySource, kNoChain, 0},
    {61, "HUEFORM_BRIGHTNESS", 0x02103D00, 0x02113D00, 0x00, 0xF3, kRange, 3, -3, 1, 23, en_Hueform, nullptr, rf_CopySource, kNoChain, 0},
    {62, "HUEFORM_ZONE", 0x02103E00, 0x02113E00, 0x00, 0xF3, kRange, 2, -1, 1, 24, en_Hueform, nullptr, rf_CopySource, kNoChain, 0},
    {63, "HUEFORM_1", 0x02103F00, 0x02113F00, 0x10, 0xF0, kPlain, 0, 0, 0, kNoAv, en_Hueform, nullptr, nullptr, kNoChain, 0},
    {64, "HUEFORM_1_CONTRAST", 0x02104000, 0x02114000, 0x00, 0xF0, kRange, 3, -3, 1, kNoAv, en_Hueform, oc_HueformParam, nullptr, 58, 0},
    {65, "HUEFORM_1_SATURATION", 0x02104100, 0x02114100, 0x00, 0xF0, kRange, 3, -3, 1, kNoAv, en_Hueform, oc_HueformParam, nullptr, 59, 0},
    {66, "HUEFORM_1_SHARPNESS", 0x02104200, 0x02114200, 0x00, 0xF0, kRange, 3, -3, 1, kNoAv, en_Hueform, oc_HueformParam, nullptr, 60, 0},
    {67, "HUEFORM_1_BRIGHTNESS", 0x02104300, 0x02114300, 0x00, 0xF0, kRange, 3, -3, 1, kNoAv, en_Hueform, oc_HueformParam, nullptr, 61, 0},
    {68, "HUEFORM_1_ZONE", 0x02104400, 0x02114400, 0x00, 0xF0, kRange, 2, -1, 1, kNoAv, en_Hueform, oc_HueformParam, nullptr, 62, 0},
    {69, "HUEFORM_2", 0x02104500, 0x02114500, 0x20, 0xF0, kPlain, 0, 0, 0, kNoAv, en_Hueform, nullptr, nullptr, kNoChain, 0},
    {70, "HUEFORM_2_CONTRAST", 0x02104600, 0x02114600, 0x00, 0xF0, kRange, 3, -3, 1, kNoAv, en_Hueform, oc_HueformParam, nullptr, 58, 0},
    {71, "HUEFORM_2_SATURATION", 0x02104700, 0x02114700, 0x00, 0xF0, kRange, 3, -3, 1, kNoAv, en_Hueform, oc_HueformParam, nullptr, 59, 0},
    {72, "HUEFORM_2_SHARPNESS", 0x02104800, 0x02114800, 0x00, 0xF0, kRange, 3, -3, 1, kNoAv, en_Hueform, oc_HueformParam, nullptr, 60, 0},
    {73, "HUEFORM_2_BRIGHTNESS", 0x02104900, 0x02114900, 0x00, 0xF0, kRange, 3, -3, 1, kNoAv, en_Hueform, oc_HueformParam, nullptr, 61, 0},
    {74, "HUEFORM_2_ZONE", 0x02104A00, 0x02114A00, 0x00, 0xF0, kRange, 2, -1, 1, kNoAv, en_Hueform, oc_HueformParam, nullptr, 62, 0},
    {75, "HUEFORM_3", 0x02104B00, 0x02114B00, 0x40, 0xF0, kPlain, 0, 0, 0, kNoAv, en_Hueform, nullptr, nullptr, kNoChain, 0},
    {76, "HUEFORM_3_CONTRAST", 0x02104C00, 0x02114C00, 0x00, 0xF0, kRange, 3, -3, 1, kNoAv, en_Hueform, oc_HueformParam, nullptr, 58, 0},
    {77, "HUEFORM_3_SATURATION", 0x02104D00, 0x02114D00, 0x00, 0xF0, kRange, 3, -3, 1, kNoAv, en_Hueform, oc_HueformParam, nullptr, 59, 0},
    {78, "HUEFORM_3_SHARPNESS", 0x02104E00, 0x02114E00, 0x00, 0xF0, kRange, 3, -3, 1, kNoAv, en_Hueform, oc_HueformParam, nullptr, 60, 0},
    {79, "HUEFORM_3_BRIGHTNESS", 0x02104F00, 0x02114F00, 0x00, 0xF0, kRange, 3, -3, 1, kNoAv, en_Hueform, oc_HueformParam, nullptr, 61, 0},
    {80, "HUEFORM_3_ZONE", 0x02105000, 0x02115000, 0x00, 0xF0, kRange, 2, -1, 1, kNoAv, en_Hueform, oc_HueformParam, nullptr, 62, 0},
    {81, "HUEFORM_4", 0x02105100, 0x02115100, 0x50, 0xF0, kPlain, 0, 0, 0, kNoAv, en_Hueform, nullptr, nullptr, kNoChain, 0},
    {82, "HUEFORM_4_CONTRAST", 0x02105200, 0x02115200, 0x00, 0xF0, kRange, 3, -3, 1, kNoAv, en_Hueform, oc_HueformParam, nullptr, 58, 0},
    {83, "HUEFORM_4_SATURATION", 0x02105300, 0x02115300, 0x00, 0xF0, kRange, 3, -3, 1, kNoAv, en_Hueform, oc_HueformParam, nullptr, 59, 0},
    {84, "HUEFORM_4_SHARPNESS", 0x02105400, 0x02115400, 0x00, 0xF0, kRange, 3, -3, 1, kNoAv, en_Hueform, oc_HueformParam, nullptr, 60, 0},
    {85, "HUEFORM_4_BRIGHTNESS", 0x02105500, 0x02115500, 0x00, 0xF0, kRange, 3, -3, 1, kNoAv, en_Hueform, oc_HueformParam, nullptr, 61, 0},
    {86, "HUEFORM_4_ZONE", 0x02105600, 0x02115600, 0x00, 0xF0, kRange, 2, -1, 1, kNoAv, en_Hueform, oc_HueformParam, nullptr, 62, 0},
    {87, "HUEFORM_5", 0x02105700, 0x02115700, 0xA0, 0xF0, kPlain, 0, 0, 0, kNoAv, en_Hueform, nullptr, nullptr, kNoChain, 0},
    {88, "HUEFORM_5_CONTRAST", 0x02105800, 0x02115800, 0x00, 0xF0, kRange, 3, -3, 1, kNoAv, en_Hueform, oc_HueformParam, nullptr, 58, 0},
    {89, "HUEFORM_5_SATURATION", 0x02105900, 0x02115900, 0x00, 0xF0, kRange, 3, -3, 1, kNoAv, en_Hueform, oc_HueformParam, nullptr, 59, 0},
    {90, "HUEFORM_5_SHARPNESS", 0x02105A00, 0x02115A00, 0x00, 0xF0, kRange, 3, -3, 1, kNoAv, en_Hueform, oc_HueformParam, nullptr, 60, 0},
    {91, "HUEFORM_5_BRIGHTNESS", 0x02105B00, 0x02115B00, 0x00, 0xF0, kRange, 3, -3, 1, kNoAv, en_Hueform, oc_HueformParam, nullptr, 61, 0},
    {92, "HUEFORM_5_ZONE", 0x02105C00, 0x02115C00, 0x00, 0xF0, kRange, 2, -1, 1, kNoAv, en_Hueform, oc_HueformParam, nullptr, 62, 0},
    {93, "HUEFORM_6", 0x02105D00, 0x02115D00, 0x60, 0xF0, kPlain, 0, 0, 0, kNoAv, en_Hueform, nullptr, nullptr, kNoChain, 0},
    {94, "HUEFORM_6_CONTRAST", 0x02105E00, 0x02115E00, 0x00, 0xF0, kRange, 3, -3, 1, kNoAv, en_Hueform, oc_HueformParam, nullptr, 58, 0},
    {95, "HUEFORM_6_SATURATION", 0x02105F00, 0x02115F00, 0x00, 0xF0, kRange, 3, -3, 1, kNoAv, en_Hueform, oc_HueformParam, nullptr, 59, 0},
    {96, "HUEFORM_6_SHARPNESS", 0x02106000, 0x02116000, 0x00, 0xF0, kRange, 3, -3, 1, kNoAv, en_Hueform, oc_HueformParam, nullptr, 60, 0},
    {97, "HUEFORM_6_BRIGHTNESS", 0x02106100, 0x02116100, 0x00, 0xF0, kRange, 3, -3, 1, kNoAv, en_Hueform, oc_HueformParam, nullptr, 61, 0},
    {98, "HUEFORM_6_ZONE", 0x02106200, 0x02116200, 0x00, 0xF0, kRange, 2, -1, 1, kNoAv, en_Hueform, oc_HueformParam, nullptr, 62, 0},
    {99, "HUEFORM_7", 0x02106300, 0x02116300, 0xB0, 0xF0, kPlain, 0, 0, 0, kNoAv, en_Hueform, nullptr, nullptr, kNoChain, 0},
    {100, "HUEFORM_7_CONTRAST", 0x02106400, 0x02116400, 0x00, 0xF0, kRange, 3, -3, 1, kNoAv, en_Hueform, oc_HueformParam, nullptr, 58, 0},
    {101, "HUEFORM_7_SATURATION", 0x02106500, 0x02116500, 0x00, 0xF0, kRange, 3, -3, 1, kNoAv, en_Hueform, oc_HueformParam, nullptr, 59, 0},
    {102, "HUEFORM_7_SHARPNESS", 0x02106600, 0x02116600, 0x00, 0xF0, kRange, 3, -3, 1, kNoAv, en_Hueform, oc_HueformParam, nullptr, 60, 0},
    {103, "HUEFORM_7_BRIGHTNESS", 0x02106700, 0x02116700, 0x00, 0xF0, kRange, 3, -3, 1, kNoAv, en_Hueform, oc_HueformParam, nullptr, 61, 0},
    {104, "HUEFORM_7_ZONE", 0x02106800, 0x02116800, 0x00, 0xF0, kRange, 2, -1, 1, kNoAv, en_Hueform, oc_HueformParam, nullptr, 62, 0},
    {105, "BLACKWHITE_COLOR_FILTER", 0x02106900, 0x02116900, 0x01, 0xF0, kPlain, 0, 0, 0, 25, en_Hueform, nullptr, nullptr, kNoChain, 0},
    {106, "IMAGE_SIZE", 0x02103300, 0x02113300, 0x15, 0xF0, kPlain, 0, 0, 0, 13, en_ImageSize, nullptr, rf_ImageSize, kNoChain, 0},
    {107, "ASPECT_RATIO", 0x02103400, 0x02113400, 0x04, 0xF0, kPlain, 0, 0, 0, 14, en_NotDial57Or80, oc_AspectRatio, rf_AspectRatio, kNoChain, 0},
    {108, "IMAGE_QUALITY", 0x02103500, 0x02113500, 0x06, 0xF0, kPlain, 0, 0, 0, 15, en_ImageQuality, oc_ImageQuality, rf_ImageQuality, kNoChain, kZeroIsValue},
    {109, "FLASH_CONTROL", 0x02107F00, 0x02117F00, 0x02, 0xF0, kPlain, 0, 0, 0, 57, nullptr, nullptr, nullptr, kNoChain, 0},
    {110, "FLASH_POWER_RATIO", 0x02108000, 0x02118000, 0x01, 0xF0, kPlain, 0, 0, 0, 56, nullptr, nullptr, nullptr, kNoChain, 0},
    {111, "SUPER_CALMFRAME", 0x02102C00, 0x02112C00, 0x10, 0xF0, kPlain, 0, 0, 0, 59, en_SuperCalm, nullptr, rf_SuperCalm, kNoChain, 0},
    {112, "COLOR_SPACE", 0x02103800, 0x02113800, 0x01, 0xF0, kPlain, 0, 0, 0, 18, nullptr, nullptr, nullptr, kNoChain, 0},
    {113, "ISO_AUTO_RANGE", 0x02108200, 0x02118200, 0x28, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, rf_None, kNoChain, 0},
    {114, "ISO_AUTO_MAX", 0x02108300, 0x02118300, 0x50, 0xF0, kPlain, 0, 0, 0, 62, nullptr, nullptr, rf_IsoAutoMax, kNoChain, 0},
    {115, "ISO_AUTO_MIN", 0x02108400, 0x02118400, 0x38, 0xF0, kPlain, 0, 0, 0, 63, nullptr, nullptr, rf_IsoAutoMin, kNoChain, 0},
    {116, "EXPOSUER_STEP", 0x02107D00, 0x02117D00, 0x02, 0xF0, kPlain, 0, 0, 0, 35, nullptr, nullptr, nullptr, kNoChain, 0},
    {117, "AF_A_SETUP", 0x02108500, 0x02118500, 0x01, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {118, "AF_PRIORITY_SETUP", 0x02108700, 0x02118700, 0x01, 0xF0, kPlain, 0, 0, 0, 51, nullptr, nullptr, nullptr, kNoChain, 0},
    {119, "AF_ILLUMINATOR", 0x02108800, 0x02118800, 0x10, 0xF0, kPlain, 0, 0, 0, 54, nullptr, nullptr, nullptr, kNoChain, 0},
    {120, "AF_WITH_SHUTTER", 0x02108900, 0x02118900, 0x10, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {121, "LONG_EXP_NR", 0x02108A00, 0x02118A00, 0x10, 0xF3, kPlain, 0, 0, 0, 60, en_LongExpNr, nullptr, rf_LongExpNr, kNoChain, 0},
    {122, "HIGH_ISO_NR", 0x02108B00, 0x02118B00, 0x13, 0xF3, kPlain, 0, 0, 0, 61, en_HighIsoNr, nullptr, rf_HighIsoNr, kNoChain, 0},
    {123, "EYE_START_AF", 0x02108D00, 0x02118D00, 0x10, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {124, "EYE_START_TRIG", 0x02108E00, 0x02118E00, 0x01, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {125, "AF_MF_FUNCTION", 0x02108F00, 0x02118F00, 0x01, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {126, "AF_MF_CONTROL", 0x02109000, 0x02119000, 0x01, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {127, "AF_DRIVE_SPEED", 0x02109100, 0x02119100, 0x01, 0xF0, kPlain, 0, 0, 0, 52, nullptr, nullptr, nullptr, kNoChain, 0},
    {128, "AF_AREA_DISP", 0x02109200, 0x02119200, 0x11, 0xF0, kPlain, 0, 0, 0, 40, nullptr, nullptr, nullptr, kNoChain, 0},
    {129, "FOCUS_HOLD_BUTTON", 0x02109300, 0x02119300, 0x01, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {130, "PREVIEW_BUTTON", 0x02109400, 0x02119400, 0x01, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {131, "AEL_BUTTON", 0x02109500, 0x02119500, 0x01, 0xF0, kPlain, 0, 0, 0, 64, nullptr, nullptr, nullptr, kNoChain, 0},
    {132, "CTRL_DIAL_SETUP", 0x02109600, 0x02119600, 0x01, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {133, "CTRL_DIAL_EXP_COMP", 0x02109700, 0x02119700, 0x01, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {134, "CTRL_DIAL_LOCK", 0x02109800, 0x02119800, 0x01, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {135, "NO_CARD_RELEASE", 0x02109A00, 0x02119A00, 0x01, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {136, "NO_LENS_RELEASE", 0x02109B00, 0x02119B00, 0x02, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {137, "RED_EYE_REDUCE", 0x02109C00, 0x02119C00, 0x01, 0xF0, kPlain, 0, 0, 0, 41, en_RedEye, nullptr, rf_RedEye, kNoChain, 0},
    {138, "EXP_COMP_SET", 0x02109D00, 0x02119D00, 0x01, 0xF0, kPlain, 0, 0, 0, 42, nullptr, nullptr, nullptr, kNoChain, 0},
    {139, "BRACKET_ORDER", 0x02109E00, 0x02119E00, 0x01, 0xF0, kPlain, 0, 0, 0, 43, nullptr, nullptr, nullptr, kNoChain, 0},
    {140, "AUTO_REVIEW", 0x02109F00, 0x02119F00, 0x80, 0xF0, kPlain, 0, 0, 0, 50, nullptr, nullptr, nullptr, kNoChain, 0},
    {141, "AUTO_OFF_VF", 0x0210A000, 0x0211A000, 0x10, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {142, "REC_INFO_DISP", 0x0210A100, 0x0211A100, 0x01, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {143, "IMAGE_ORIENTATION", 0x0210A200, 0x0211A200, 0x10, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {144, "LV_GRID", 0x0210A300, 0x0211A300, 0x01, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {145, "DPOF_SETUP", 0x0210A400, 0x0211A400, 0x01, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {146, "DPOF_DATE_IMPRINT", 0x0210A500, 0x0211A500, 0x01, 0x80, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {147, "PLAYBACK_DISPLAY", 0x0210A600, 0x0211A600, 0x01, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {148, "SLIDE_SHOW_EFFECT", 0x0210A800, 0x0211A800, 0x01, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {149, "SLIDE_SHOW_INTERVAL", 0x0210A700, 0x0211A700, 0x01, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {150, "SLIDE_SHOW_REPEAT", 0x0210A900, 0x0211A900, 0x01, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {151, "PRINT_QUANTITY", 0x0210AF00, 0x0211AF00, 0x01, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {152, "PRINT_PAPER_SIZE", 0x0210B000, 0x0211B000, 0x01, 0xF0, kList, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {153, "PRINT_LAYOUT", 0x0210B100, 0x0211B100, 0x01, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {154, "PRINT_DATE_IMPRINT", 0x0210B200, 0x0211B200, 0x01, 0xF0, kList, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {155, "LCD_BRIGHTNESS", 0x0210B400, 0x0211B400, 0x01, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, oc_LcdBrightness, nullptr, kNoChain, 0},
    {156, "LCD_BRIGHTNESS_LEVEL", 0x0210B500, 0x0211B500, 0x00, 0xF0, kRange, 2, -2, 1, kNoAv, nullptr, nullptr, rf_LcdLevel, kNoChain, 0},
    {157, "INFO_DISP_TIME", 0x0210B600, 0x0211B600, 0x05, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {158, "POWER_SAVE_LV", 0x0210B700, 0x0211B700, 0x65, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {159, "POWER_SAVE_OVF", 0x0210B800, 0x0211B800, 0x65, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {160, "HDMI_OUTPUT", 0x0210BB00, 0x0211BB00, 0x04, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {161, "HDMI_CONTROL", 0x0210B900, 0x0211B900, 0x10, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {162, "VIDEO_FRAME_RATE", 0x00120300, 0x00000000, 0xFF, 0x00, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, rf_Region, kNoChain, 0},
    {163, "DATETIME_FORMAT", 0x0210BC00, 0x0211BC00, 0x01, 0x80, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {164, "LANGUAGE", 0x0210BD00, 0x0211BD00, 0xBB, 0x80, kList, 0, 0, 0, kNoAv, en_Language, oc_None, rf_Region, kNoChain, 0},
    {165, "LANG_GROUP", 0x00120200, 0x00000000, 0x00, 0x00, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, rf_Region, kNoChain, 0},
    {166, "LOCALIZED_CODE", 0x01120000, 0x00000000, 0x00, 0x00, kPlain, 0, 0, 0, kNoAv, nullptr, oc_LocalizedCode, nullptr, kNoChain, 0},
    {167, "SERVICE_LOCALIZED", 0x01120200, 0x00000000, 0x00, 0x00, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {168, "GUIDANCE", 0x0210C000, 0x0211C000, 0x10, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {169, "MEMORY_CARD", 0x0210C300, 0x0211C300, 0x01, 0x80, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {170, "FILE_NUMBER", 0x0210C400, 0x0211C400, 0x01, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {171, "FOLDER_NAME", 0x0210C500, 0x0211C500, 0x01, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {172, "USB_CONNECTION", 0x0210C800, 0x0211C800, 0x01, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {173, "MASS_STRG_CARD", 0x0210C900, 0x0211C900, 0x02, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {174, "MENU_START", 0x0210CA00, 0x0211CA00, 0x01, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {175, "DELETE_CONFIRM", 0x0210CB00, 0x0211CB00, 0x02, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {176, "AUDIO_SIGNALS", 0x0210CC00, 0x0211CC00, 0x11, 0xF0, kPlain, 0, 0, 0, 58, nullptr, nullptr, nullptr, kNoChain, 0},
    {177, "FOCUSING_SCREEN", 0x0210CD00, 0x0211CD00, 0x01, 0x80, kPlain, 0, 0, 0, 44, nullptr, nullptr, nullptr, kNoChain, 0},
    {178, "APS_C_SIZE_CAPT", 0x0210CE00, 0x0211CE00, 0x10, 0x80, kPlain, 0, 0, 0, 45, nullptr, nullptr, nullptr, kNoChain, 0},
    {179, "SPECIAL_SETTING", 0x0A00000F, 0x00000000, 0x01, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, oc_SpecialSetting, nullptr, kNoChain, 0},
    {180, "MODE_DIAL", 0x02102800, 0x02112800, 0x40, 0xF0, kPlain, 0, 0, 0, 5, nullptr, oc_ModeDial, nullptr, kNoChain, 0},
    {181, "PROGRAM_SHIFT", 0x0A000000, 0x00000000, 0xBB, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {182, "FOCUS_MODE", 0x0210E000, 0x0211E000, 0x10, 0xF0, kPlain, 0, 0, 0, 6, en_FocusMode, oc_FocusMode, rf_FocusMode, kNoChain, 0},
    {183, "AF_MF_BUTTON", 0x0A000002, 0x00000000, 0x10, 0x00, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {184, "TEMPORARY_AF_S", 0x0A000003, 0x00000000, 0x01, 0x00, kPlain, 0, 0, 0, kNoAv, nullptr, oc_TemporaryAfS, nullptr, kNoChain, 0},
    {185, "LV_OVF_MODE", 0x0A000004, 0x00000000, 0x10, 0x00, kPlain, 0, 0, 0, 69, nullptr, nullptr, nullptr, kNoChain, 0},
    {186, "LV_OVF_STATUS", 0x0A000005, 0x00000000, 0x21, 0x00, kPlain, 0, 0, 0, 9, nullptr, oc_None, nullptr, kNoChain, 0},
    {187, "AE_LOCK", 0x0A000006, 0x00000000, 0x02, 0xF0, kPlain, 0, 0, 0, 10, nullptr, nullptr, nullptr, kNoChain, 0},
    {188, "LV_ZOOM", 0x02103000, 0x02113000, 0x10, 0xF0, kPlain, 0, 0, 0, 11, en_LvZoom, oc_LvZoom, rf_LvZoom, kNoChain, 0},
    {189, "FLASH_STATUS", 0x0A000007, 0x00000000, 0x01, 0x00, kPlain, 0, 0, 0, kNoAv, nullptr, oc_FlashStatus, nullptr, kNoChain, 0},
    {190, "EXT_FLASH", 0x0A000008, 0x00000000, 0x01, 0x00, kPlain, 0, 0, 0, kNoAv, nullptr, oc_ExtFlash, nullptr, kNoChain, 0},
    {191, "FLASH_INFO", 0x0A000009, 0x00000000, 0x01, 0x00, kPlain, 0, 0, 0, kNoAv, nullptr, oc_FlashInfo, nullptr, kNoChain, 0},
    {192, "LENS_STATUS", 0x0A00000A, 0x00000000, 0x01, 0x00, kPlain, 0, 0, 0, kNoAv, nullptr, oc_None, rf_LensStatus, kNoChain, 0},
    {193, "MF_LENS", 0x0A00000B, 0x00000000, 0x01, 0x00, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {194, "AF_SPOT_LENS", 0x0A00000C, 0x00000000, 0x01, 0x00, kPlain, 0, 0, 0, kNoAv, nullptr, oc_None, nullptr, kNoChain, 0},
    {195, "LENS_SW", 0x0A00000D, 0x00000000, 0x10, 0x00, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {196, "LENS_SW_PRIORITY", 0x0A00000E, 0x00000000, 0x01, 0x00, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {197, "ISCENE", 0x0A000010, 0x00000000, 0x01, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {198, "PANORAMA_SIZE", 0x0210AA00, 0x0211AA00, 0x01, 0xF0, kPlain, 0, 0, 0, 67, en_Panorama, nullptr, nullptr, kNoChain, 0},
    {199, "PANORAMA_DIRECTION", 0x0210AB00, 0x0211AB00, 0x01, 0xF0, kPlain, 0, 0, 0, 66, en_Panorama, nullptr, nullptr, kNoChain, 0},
    {200, "MOVIE_TYPE", 0x02107600, 0x02117600, 0x01, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, 201, 0},
    {201, "MOVIE_SIZE", 0x02107700, 0x02117700, 0x01, 0xF0, kPlain, 0, 0, 0, kNoAv, en_MovieSize, oc_MovieSize, rf_MovieSize, kNoChain, 0},
    {202, "MOVIE_SOUND", 0x0210DB00, 0x0211DB00, 0x10, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {203, "WIDETONE", 0x02107A00, 0x02117A00, 0x10, 0xF0, kPlain, 0, 0, 0, 65, nullptr, nullptr, nullptr, kNoChain, 0},
    {204, "RECDISP", 0x02107800, 0x02117800, 0x11, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {205, "HISTGRAM", 0x02107900, 0x02117900, 0x01, 0xF0, kPlain, 0, 0, 0, kNoAv, en_NotDial57Or80, nullptr, rf_Histgram, kNoChain, 0},
    {206, "UICOLOR", 0x0210D900, 0x0211D900, 0x02, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {207, "PLAYMODE", 0x0210D000, 0x0211D000, 0x01, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {208, "PLAYTRANS_MODE", 0x0A000011, 0x00000000, 0x02, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {209, "PLAYTRANS_INDEX", 0x0210D200, 0x0211D200, 0x01, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {210, "PLAYTRANS_PROTECT", 0x0A000012, 0x00000000, 0x01, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {211, "PLAYTRANS_DELETE", 0x0A000013, 0x00000000, 0x01, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {212, "PLAYTRANS_ROTATE", 0x0A000014, 0x00000000, 0x01, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {213, "PLAYTRANS_PRINT", 0x0A000015, 0x00000000, 0x01, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {214, "VOLUME", 0x0210D700, 0x0211D700, 0x12, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {215, "PLAYDISP", 0x0210D800, 0x0211D800, 0x10, 0xF0, kPlain, 0, 0, 0, kNoAv, en_PlayDisp, nullptr, rf_PlayDisp, kNoChain, 0},
    {216, "WIDEIMAGE", 0x0210DA00, 0x0211DA00, 0x01, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {217, "MFASSIST", 0x0210E400, 0x0211E400, 0x10, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {218, "ANTIBLUR", 0x0210D300, 0x0211D300, 0x01, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {219, "FLEXIBLE_SPOT", 0x0210F400, 0x0211F400, 0x5E, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {220, "EF", 0x0210F300, 0x0211F300, 0x10, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {221, "SLIDE_SHOW_CODECTYPE", 0x0210F700, 0x0211F700, 0x01, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {222, "DEFAULT_LANGUAGE", 0x00120000, 0x00000000, 0xBB, 0x00, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {223, "DEFAULT_AREA", 0x00120100, 0x00000000, 0x00, 0x00, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {224, "TIMEZONE", 0x0210BE00, 0x0211BE00, 0x01, 0x80, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {225, "SUMMERTIME", 0x0210F500, 0x0210F500, 0x01, 0x80, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {226, "SPIRIT_LEVEL", 0x0210F800, 0x0211F800, 0x10, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {227, "EVF_CHANGE", 0x0210F900, 0x0211F900, 0x01, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {228, "FH_BUTTON", 0x0210FA00, 0x0211FA00, 0x01, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {229, "WHEEL_REVERSE", 0x0210F600, 0x0211F600, 0x01, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {230, "MOVIE_SIZE_AVCHD", 0x0210FB00, 0x0211FB00, 0x01, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, 201, 0},
    {231, "BOKE_MODE", 0x0A000016, 0x00000000, 0x01, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, oc_BokeMode, nullptr, kNoChain, 0},
    {232, "PLAYDISP_ZOOM", 0x0210FC00, 0x0211FC00, 0x10, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {233, "PLAYDISP_SLIDESHOW", 0x0210FD00, 0x0211FD00, 0x10, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {234, "PLAYDISP_INDEX", 0x0210FE00, 0x0211FE00, 0x02, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {235, "AUTOADV_BURST", 0x02100400, 0x02110400, 0x10, 0xF0, kPlain, 0, 0, 0, kNoAv, en_AutoAdvBurst, nullptr, rf_AutoAdvBurst, kNoChain, 0},
    {236, "AUTOADV_SELECT", 0x02100500, 0x02110500, 0x10, 0xF0, kPlain, 0, 0, 0, kNoAv, en_AutoAdvSelect, nullptr, rf_AutoAdvSelect, kNoChain, 0},
    {237, "LV_HISTGRAM", 0x02107500, 0x02117500, 0x01, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {238, "LV_EE", 0x02100600, 0x02110600, 0x10, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {239, "GPS_TIME_ADJ", 0x02100700, 0x02110700, 0x01, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {240, "EVF_BRIGHTNESS", 0x02100800, 0x02110800, 0x01, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {241, "EVF_BRIGHTNESS_LEVEL", 0x02100900, 0x02110900, 0x00, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {242, "LENS_KIND", 0x0A000017, 0x00000000, 0x01, 0x00, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {243, "MOVIE_SIZE_MP4", 0x0210FF00, 0x0211FF00, 0x02, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, 201, 0},
    {244, "MOVIE_SIZE_MP4_MP4", 0x0210E800, 0x0211E800, 0x04, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, 201, 0},
    {245, "AF_METHOD", 0x0210E600, 0x0211E600, 0x01, 0x00, kPlain, 0, 0, 0, 70, nullptr, nullptr, rf_AfMethod, kNoChain, 0},
    {246, "MULTI_FRAME_NR", 0x0210E700, 0x0211E700, 0x00, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, oc_MultiFrameNr, rf_MultiFrameNr, kNoChain, 0},
    {247, "DEMO_MODE", 0x02102D00, 0x02112D00, 0x01, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {248, "DEL_ASSIGN", 0x02100A00, 0x02110A00, 0x01, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {249, "PV_BUTTON", 0x02100B00, 0x02110B00, 0x02, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {250, "UPLOAD", 0x02100C00, 0x02110C00, 0x10, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {251, "GPS_POWER", 0x02100D00, 0x02110D00, 0x01, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {252, "LENS_DETECT", 0x0A000018, 0x00000000, 0x01, 0x00, kPlain, 0, 0, 0, kNoAv, nullptr, oc_LensDetect, nullptr, kNoChain, 0},
    {253, "DRIVE_MODE_CA", 0x0210D600, 0x0211D500, 0x10, 0xF0, kPlain, 0, 0, 0, 68, nullptr, nullptr, rf_DriveModeCa, kNoChain, 0},
    {254, "LENS_ERROR", 0x0A000019, 0x00000000, 0x01, 0x00, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {255, "CALMFRAME_LENS", 0x0A00001A, 0x00000000, 0x01, 0x00, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {256, "SCENE_SELECT", 0x02100E00, 0x02110E00, 0x31, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, oc_SceneSelect, nullptr, kNoChain, 0},
    {257, "AVCON_STROBE", 0x0A00001B, 0x00000000, 0x02, 0xF0, kPlain, 0, 0, 0, 2, nullptr, nullptr, rf_AvconStrobe, kNoChain, 0},
    {258, "AFC_COMPLIANT", 0x0A00001C, 0x00000000, 0x01, 0x00, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {259, "REQUEST_CONT", 0x0A00001D, 0x00000000, 0x01, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {260, "S3_SIZE", 0x0210AC00, 0x0211AC00, 0x01, 0xF0, kPlain, 0, 0, 0, kNoAv, en_S3, nullptr, nullptr, kNoChain, 0},
    {261, "S3_DIRECTION", 0x0210AD00, 0x0211AD00, 0x01, 0xF0, kPlain, 0, 0, 0, 71, en_S3, nullptr, nullptr, kNoChain, 0},
    {262, "SLIDE_SHOW_IMG_TYPE", 0x0210B300, 0x0211B300, 0x01, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {263, "QUICKFUNCTION1", 0x02101100, 0x02111100, 0x15, 0xF0, kPlain, 0, 0, 0, kNoAv, en_QuickFunction, nullptr, nullptr, kNoChain, 0},
    {264, "QUICKFUNCTION2", 0x02101200, 0x02111200, 0x16, 0xF0, kPlain, 0, 0, 0, kNoAv, en_QuickFunction, nullptr, nullptr, kNoChain, 0},
    {265, "QUICKFUNCTION3", 0x02101300, 0x02111300, 0x17, 0xF0, kPlain, 0, 0, 0, kNoAv, en_QuickFunction, nullptr, nullptr, kNoChain, 0},
    {266, "SK2_CUSTOMFUNCTION", 0x0210BF00, 0x0211BF00, 0x11, 0xF0, kPlain, 0, 0, 0, kNoAv, en_CustomFunction, nullptr, nullptr, kNoChain, 0},
    {267, "SKCENTER_CUSTOMFUNCTION", 0x02101000, 0x02111000, 0x10, 0xF0, kPlain, 0, 0, 0, kNoAv, en_CustomFunction, nullptr, nullptr, kNoChain, 0},
    {268, "MENU_LAYER1_CURSOR", 0x02101400, 0x02111400, 0x01, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {269, "MENU_LAYER2_1_CURSOR", 0x02101500, 0x02111500, 0x01, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {270, "MENU_LAYER2_2_CURSOR", 0x02101700, 0x02111700, 0x01, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {271, "MENU_LAYER2_3_CURSOR", 0x02101A00, 0x02111A00, 0x01, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {272, "MENU_LAYER2_4_CURSOR", 0x02102E00, 0x02112E00, 0x01, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {273, "MENU_LAYER2_5_CURSOR", 0x0210CF00, 0x0211CF00, 0x01, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {274, "MENU_LAYER2_1_NUM", 0x02101600, 0x02111600, 0xFF, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {275, "MENU_LAYER2_2_NUM", 0x02101900, 0x02111900, 0xFF, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {276, "MENU_LAYER2_3_NUM", 0x02102600, 0x02112600, 0xFF, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {277, "MENU_LAYER2_4_NUM", 0x02102F00, 0x02112F00, 0xFF, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {278, "MENU_LAYER2_5_NUM", 0x0210C600, 0x0211C600, 0xFF, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {279, "PEAKING_MF_LEVEL", 0x0210C100, 0x0211C100, 0x01, 0xF0, kPlain, 0, 0, 0, kNoAv, en_PeakingLevel, nullptr, rf_PeakingLevel, kNoChain, 0},
    {280, "PEAKING_MF_COLOR", 0x0210C200, 0x0211C200, 0x01, 0xF0, kPlain, 0, 0, 0, kNoAv, en_PeakingColor, nullptr, nullptr, kNoChain, 0},
    {281, "PIC_EFFECT_MOVIE", 0x0A00001E, 0x00000000, 0x01, 0xF0, kPlain, 0, 0, 0, 72, nullptr, nullptr, rf_PicEffectMovie, kNoChain, 0},
    {282, "PIC_EFCT_POS", 0x02100300, 0x02110300, 0x82, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {283, "PHASE_AF_AREA", 0x02191200, 0x021A1200, 0x01, 0xF3, kPlain, 0, 0, 0, kNoAv, en_PhaseAfArea, oc_PhaseAfArea, rf_PhaseAfArea, kNoChain, 0},
    {284, "PHASE_AF_VARSEL_DETECT", 0x0A00001F, 0x00000000, 0x10, 0x00, kPlain, 0, 0, 0, kNoAv, nullptr, oc_PhaseAfDetect, nullptr, kNoChain, 0},
    {285, "MA_DETECT", 0x0A000020, 0x00000000, 0x01, 0x00, kPlain, 0, 0, 0, kNoAv, nullptr, oc_None, nullptr, kNoChain, 0},
    {286, "AF_ADJUST_SET", 0x02191300, 0x021A1300, 0x01, 0xF0, kPlain, 0, 0, 0, kNoAv, nullptr, oc_None, nullptr, kNoChain, 0},
    {287, "AF_ADJUST_NUM", 0x02191400, 0x021A1400, 0x28, 0x00, kPlain, 0, 0, 0, kNoAv, en_AfAdjustNum, nullptr, rf_None, kNoChain, 0},
    {288, "AF_ADJUST_REGIST_LENS_NUM", 0x02191500, 0x021A1500, 0x80, 0x00, kPlain, 0, 0, 0, kNoAv, nullptr, oc_None, nullptr, kNoChain, 0},
    {289, "AF_MF_SW_SUPPORT", 0x0A000021, 0x00000000, 0x01, 0x00, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
    {290, "AF_AREA_FOR_AVCON", 0x0A000022, 0x00000000, 0x01, 0xF0, kPlain, 0, 0, 0, 38, nullptr, nullptr, nullptr, kNoChain, 0},
    {291, "AF_ADJUST_REGIST_ENABLE", 0x0A000023, 0x00000000, 0x10, 0x00, kPlain, 0, 0, 0, kNoAv, nullptr, nullptr, nullptr, kNoChain, 0},
};

constexpr StgValueEntry* list_of(int32_t id) {
    if (id == STG_PARAM_ID_PRINT_PAPER_SIZE) return s_paper_size_list;
    if (id == STG_PARAM_ID_PRINT_DATE_IMPRINT) return s_date_imprint_list;
    if (id == STG_PARAM_ID_LANGUAGE) return s_language_list;
    return nullptr;
}

constexpr StgParamRow make_row(const StgParamSpec& s, size_t n) {
    return StgParamRow{s.id,
                       &stg_EnabledState[n],
                       {s.item0, s.item1},
                       s.defaultValue,
                       s.resetMask,
                       s.kind,
                       &stg_ValueCountState[n],
                       list_of(s.id),
                       s.enableCheck,
                       static_cast<uint8_t>(s.rangeMax),
                       static_cast<int8_t>(s.rangeMin),
                       static_cast<uint8_t>(s.rangeStep),
                       s.onChange,
                       s.refresh,
                       s.nextInChain,
                       &stg_NotifyCountState[n],
                       &stg_NotifyListState[n],
                       static_cast<uint8_t>(s.avPageIndex),
                       s.flags,
                       s.name};
}

template <size_t... N>
constexpr std::array<StgParamRow, STG_PARAM_ID_NUM> make_table(std::index_sequence<N...>) {
    return {make_row(kParamSpecs[N], N)...};
}

}  // namespace

const std::array<StgParamRow, STG_PARAM_ID_NUM> stg_ParamTable =
    make_table(std::make_index_sequence<STG_PARAM_ID_NUM>());

namespace {

// Receivers by setting; consecutive entries of one id form its list. The callbacks of the
// receivers above the store are entered when they start (STG_SetNotifyCallback).
constexpr std::array<StgNotifyEntry, STG_NOTIFY_ENTRIES> kReceiversAsBuilt = {{
    {0, 0x302, 1, {}},    {24, 0x302, 1, {}},   // the mode task
    {3, 0x302, 1, {}},    {5, 0x302, 1, {}},    {6, 0x302, 1, {}},    {7, 0x302, 1, {}},  // capture control: drive
    {10, 0x302, 1, {}},   {8, 0x302, 1, {}},    {12, 0x302, 1, {}},   {14, 0x302, 1, {}},
    {9, 0x302, 1, {}},
    {136, 0x302, 1, {}},  // capture control: release without a lens
    {286, 0x302, 1, {}},  // capture control: AF fine adjustment set
    {287, 0x302, 1, {}},  // capture control: AF fine adjustment value
    {114, 0x501, 1, {}},  {155, 0x501, 1, {}},  {156, 0x501, 1, {}},  {158, 0x501, 1, {}},  // the mode task
    {159, 0x501, 1, {}},  {4, 0x501, 1, {}},    {123, 0x501, 1, {}},  {141, 0x501, 1, {}},
    {180, 0x501, 1, {}},  {240, 0x501, 1, {}},  {241, 0x501, 1, {}},  {247, 0x501, 1, {}},
    {112, 0x801, 1, {}},  {170, 0x801, 1, {}},  // the file server
    {161, 0x1A01, 1, {}},  // the HDMI bridge
    {214, 0xF02, 1, {SOUND_CTRL_OnSettingChanged}},  {176, 0xF02, 1, {SOUND_CTRL_OnSettingChanged}},
    {220, 0xF01, 1, {}},  // the wireless-card server
    {224, 0xE01, 1, {}},  {225, 0xE01, 1, {}},  // the media play/record server
    {STG_PARAM_ID_EVERYTHING, 0, 0, {}},
}};

}  // namespace

std::array<StgNotifyEntry, STG_NOTIFY_ENTRIES> stg_NotifyTable = kReceiversAsBuilt;

void stg_NotifyTableEnd() { stg_NotifyTable = kReceiversAsBuilt; }

namespace {

// 0x0A000000-0x0A00000E at 0xE0-0xEE, 0x0A00000F-0x0A00001C at 0xF0-0xFD, 0x0A00001D at
// 0xD0, 0x0A00001E at 0xD4, 0x0A00001F-0x0A000023 at 0xD9-0xDD, 0x0A000024 at 0xFF.
constexpr std::array<StgRamItem, STG_RAM_ITEMS> make_ram_items() {
    struct Run {
        uint32_t first;
        uint32_t last;
        uint8_t offset;
    };
    constexpr Run kRuns[] = {{0x0A000000, 0x0A00000E, 0xE0}, {0x0A00000F, 0x0A00001C, 0xF0},
                             {0x0A00001D, 0x0A00001D, 0xD0}, {0x0A00001E, 0x0A00001E, 0xD4},
                             {0x0A00001F, 0x0A000023, 0xD9}, {0x0A000024, 0x0A000024, 0xFF}};
    std::array<StgRamItem, STG_RAM_ITEMS> items{};
    size_t n = 0;
    for (const Run& run : kRuns) {
        for (uint32_t item = run.first; item <= run.last && n < items.size(); ++item) {
            items[n++] = StgRamItem{item, static_cast<uint8_t>(run.offset + (item - run.first))};
        }
    }
    return items;
}

}  // namespace

// Constant: the mapping never changes, so it is valid before the first initialisation too.
const std::array<StgRamItem, STG_RAM_ITEMS> stg_RamItemMap = make_ram_items();

// Category 34 codes follow from the items (0x0210xx00 -> 0x80xx, 0x0211xx00 -> 0x81xx,
// 0x0219xx00 -> 0x89xx, 0x021Axx00 -> 0x8Axx); categories 32, 33 and 38 hold the region
// items and two RAM items.
const StgHostCode stg_HostCodeMap[STG_HOST_MAP_ENTRIES + 1] = {
    {0, 34, {0x8000, 0x8100}},
    {1, 34, {0x8001, 0x8101}},
    {2, 34, {0x8018, 0x8118}},
    {3, 34, {0x801B, 0x811B}},
    {4, 34, {0x801C, 0x811C}},
    {5, 34, {0x801D, 0x811D}},
    {6, 34, {0x801E, 0x811E}},
    {7, 34, {0x801F, 0x811F}},
    {8, 34, {0x8020, 0x8120}},
    {9, 34, {0x8021, 0x8121}},
    {10, 34, {0x8022, 0x8122}},
    {11, 34, {0x8023, 0x8123}},
    {12, 34, {0x8024, 0x8124}},
    {13, 34, {0x8025, 0x8125}},
    {14, 34, {0x8027, 0x8127}},
    {15, 34, {0x807E, 0x817E}},
    {16, 34, {0x80F2, 0x81F2}},
    {17, 34, {0x80DE, 0x81DE}},
    {18, 34, {0x802A, 0x812A}},
    {19, 34, {0x8029, 0x8129}},
    {20, 34, {0x8086, 0x8186}},
    {21, 34, {0x8031, 0x8131}},
    {22, 34, {0x80DF, 0x81DF}},
    {23, 34, {0x808C, 0x818C}},
    {24, 34, {0x8002, 0x8102}},
    {25, 34, {0x802B, 0x812B}},
    {26, 34, {0x8081, 0x8181}},
    {27, 34, {0x8032, 0x8132}},
    {28, 34, {0x806A, 0x816A}},
    {29, 34, {0x806B, 0x816B}},
    {30, 34, {0x806C, 0x816C}},
    {31, 34, {0x806D, 0x816D}},
    {32, 34, {0x806E, 0x816E}},
    {33, 34, {0x806F, 0x816F}},
    {34, 34, {0x8070, 0x8170}},
    {35, 34, {0x8071, 0x8171}},
    {36, 34, {0x8072, 0x8172}},
    {37, 34, {0x8073, 0x8173}},
    {38, 34, {0x8074, 0x8174}},
    {39, 34, {0x80E9, 0x81E9}},
    {40, 34, {0x80EA, 0x81EA}},
    {41, 34, {0x80EB, 0x81EB}},
    {42, 34, {0x80EC, 0x81EC}},
    {43, 34, {0x80ED, 0x81ED}},
    {44, 34, {0x80EE, 0x81EE}},
    {45, 34, {0x80EF, 0x81EF}},
    {46, 34, {0x80F0, 0x81F0}},
    {47, 34, {0x80F1, 0x81F1}},
    {48, 34, {0x807B, 0x817B}},
    {49, 34, {0x807C, 0x817C}},
    {50, 34, {0x80E1, 0x81E1}},
    {51, 34, {0x80E2, 0x81E2}},
    {52, 34, {0x80E3, 0x81E3}},
    {53, 34, {0x8036, 0x8136}},
    {54, 34, {0x8037, 0x8137}},
    {55, 34, {0x80DC, 0x81DC}},
    {56, 34, {0x80DD, 0x81DD}},
    {57, 34, {0x8039, 0x8139}},
    {58, 34, {0x803A, 0x813A}},
    {59, 34, {0x803B, 0x813B}},
    {60, 34, {0x803C, 0x813C}},
    {61, 34, {0x803D, 0x813D}},
    {62, 34, {0x803E, 0x813E}},
    {63, 34, {0x803F, 0x813F}},
    {64, 34, {0x8040, 0x8140}},
    {65, 34, {0x8041, 0x8141}},
    {66, 34, {0x8042, 0x8142}},
    {67, 34, {0x8043, 0x8143}},
    {68, 34, {0x8044, 0x8144}},
    {69, 34, {0x8045, 0x8145}},
    {70, 34, {0x8046, 0x8146}},
    {71, 34, {0x8047, 0x8147}},
    {72, 34, {0x8048, 0x8148}},
    {73, 34, {0x8049, 0x8149}},
    {74, 34, {0x804A, 0x814A}},
    {75, 34, {0x804B, 0x814B}},
    {76, 34, {0x804C, 0x814C}},
    {77, 34, {0x804D, 0x814D}},
    {78, 34, {0x804E, 0x814E}},
    {79, 34, {0x804F, 0x814F}},
    {80, 34, {0x8050, 0x8150}},
    {81, 34, {0x8051, 0x8151}},
    {82, 34, {0x8052, 0x8152}},
    {83, 34, {0x8053, 0x8153}},
    {84, 34, {0x8054, 0x8154}},
    {85, 34, {0x8055, 0x8155}},
    {86, 34, {0x8056, 0x8156}},
    {87, 34, {0x8057, 0x8157}},
    {88, 34, {0x8058, 0x8158}},
    {89, 34, {0x8059, 0x8159}},
    {90, 34, {0x805A, 0x815A}},
    {91, 34, {0x805B, 0x815B}},
    {92, 34, {0x805C, 0x815C}},
    {93, 34, {0x805D, 0x815D}},
    {94, 34, {0x805E, 0x815E}},
    {95, 34, {0x805F, 0x815F}},
    {96, 34, {0x8060, 0x8160}},
    {97, 34, {0x8061, 0x8161}},
    {98, 34, {0x8062, 0x8162}},
    {99, 34, {0x8063, 0x8163}},
    {100, 34, {0x8064, 0x8164}},
    {101, 34, {0x8065, 0x8165}},
    {102, 34, {0x8066, 0x8166}},
    {103, 34, {0x8067, 0x8167}},
    {104, 34, {0x8068, 0x8168}},
    {105, 34, {0x8069, 0x8169}},
    {106, 34, {0x8033, 0x8133}},
    {107, 34, {0x8034, 0x8134}},
    {108, 34, {0x8035, 0x8135}},
    {109, 34, {0x807F, 0x817F}},
    {110, 34, {0x8080, 0x8180}},
    {111, 34, {0x802C, 0x812C}},
    {112, 34, {0x8038, 0x8138}},
    {113, 34, {0x8082, 0x8182}},
    {114, 34, {0x8083, 0x8183}},
    {115, 34, {0x8084, 0x8184}},
    {116, 34, {0x807D, 0x817D}},
    {117, 34, {0x8085, 0x8185}},
    {118, 34, {0x8087, 0x8187}},
    {119, 34, {0x8088, 0x8188}},
    {120, 34, {0x8089, 0x8189}},
    {121, 34, {0x808A, 0x818A}},
    {122, 34, {0x808B, 0x818B}},
    {123, 34, {0x808D, 0x818D}},
    {124, 34, {0x808E, 0x818E}},
    {125, 34, {0x808F, 0x818F}},
    {126, 34, {0x8090, 0x8190}},
    {127, 34, {0x8091, 0x8191}},
    {128, 34, {0x8092, 0x8192}},
    {129, 34, {0x8093, 0x8193}},
    {130, 34, {0x8094, 0x8194}},
    {131, 34, {0x8095, 0x8195}},
    {132, 34, {0x8096, 0x8196}},
    {133, 34, {0x8097, 0x8197}},
    {134, 34, {0x8098, 0x8198}},
    {135, 34, {0x809A, 0x819A}},
    {136, 34, {0x809B, 0x819B}},
    {137, 34, {0x809C, 0x819C}},
    {138, 34, {0x809D, 0x819D}},
    {139, 34, {0x809E, 0x819E}},
    {140, 34, {0x809F, 0x819F}},
    {141, 34, {0x80A0, 0x81A0}},
    {142, 34, {0x80A1, 0x81A1}},
    {143, 34, {0x80A2, 0x81A2}},
    {144, 34, {0x80A3, 0x81A3}},
    {145, 34, {0x80A4, 0x81A4}},
    {146, 34, {0x80A5, 0x81A5}},
    {147, 34, {0x80A6, 0x81A6}},
    {148, 34, {0x80A8, 0x81A8}},
    {149, 34, {0x80A7, 0x81A7}},
    {150, 34, {0x80A9, 0x81A9}},
    {151, 34, {0x80AF, 0x81AF}},
    {152, 34, {0x80B0, 0x81B0}},
    {153, 34, {0x80B1, 0x81B1}},
    {154, 34, {0x80B2, 0x81B2}},
    {155, 34, {0x80B4, 0x81B4}},
    {156, 34, {0x80B5, 0x81B5}},
    {157, 34, {0x80B6, 0x81B6}},
    {158, 34, {0x80B7, 0x81B7}},
    {159, 34, {0x80B8, 0x81B8}},
    {160, 34, {0x80BB, 0x81BB}},
    {161, 34, {0x80B9, 0x81B9}},
    {162, 32, {0x8203, 0x0000}},
    {163, 34, {0x80BC, 0x81BC}},
    {164, 34, {0x8700, 0x8800}},
    {165, 32, {0x8202, 0x0000}},
    {166, 33, {0x8200, 0x0000}},
    {167, 33, {0x8202, 0x0000}},
    {168, 34, {0x80C0, 0x81C0}},
    {169, 34, {0x80C3, 0x81C3}},
    {170, 34, {0x80C4, 0x81C4}},
    {172, 34, {0x80C8, 0x81C8}},
    {173, 34, {0x80C9, 0x81C9}},
    {174, 34, {0x80CA, 0x81CA}},
    {175, 34, {0x80CB, 0x81CB}},
    {176, 34, {0x80CC, 0x81CC}},
    {177, 34, {0x80CD, 0x81CD}},
    {178, 34, {0x80CE, 0x81CE}},
    {180, 34, {0x8028, 0x8128}},
    {182, 34, {0x80E0, 0x81E0}},
    {188, 34, {0x8030, 0x8130}},
    {198, 34, {0x80AA, 0x81AA}},
    {199, 34, {0x80AB, 0x81AB}},
    {200, 34, {0x8076, 0x8176}},
    {201, 34, {0x8077, 0x8177}},
    {202, 34, {0x80DB, 0x81DB}},
    {203, 34, {0x807A, 0x817A}},
    {204, 34, {0x8078, 0x8178}},
    {205, 34, {0x8079, 0x8179}},
    {206, 34, {0x80D9, 0x81D9}},
    {207, 34, {0x80D0, 0x81D0}},
    {209, 34, {0x80D2, 0x81D2}},
    {214, 34, {0x80D7, 0x81D7}},
    {215, 34, {0x80D8, 0x81D8}},
    {216, 34, {0x80DA, 0x81DA}},
    {217, 34, {0x80E4, 0x81E4}},
    {218, 34, {0x80D3, 0x81D3}},
    {219, 34, {0x80F4, 0x81F4}},
    {220, 34, {0x80F3, 0x81F3}},
    {221, 34, {0x80F7, 0x81F7}},
    {224, 34, {0x8701, 0x8801}},
    {225, 34, {0x80F5, 0x81F5}},
    {226, 34, {0x80F8, 0x81F8}},
    {227, 34, {0x80F9, 0x81F9}},
    {228, 34, {0x80FA, 0x81FA}},
    {229, 34, {0x80F6, 0x81F6}},
    {230, 34, {0x80FB, 0x81FB}},
    {232, 34, {0x80FC, 0x81FC}},
    {233, 34, {0x80FD, 0x81FD}},
    {234, 34, {0x80FE, 0x81FE}},
    {235, 34, {0x8004, 0x8104}},
    {236, 34, {0x8005, 0x8105}},
    {237, 34, {0x8075, 0x8175}},
    {238, 34, {0x8006, 0x8106}},
    {239, 34, {0x8007, 0x8107}},
    {240, 34, {0x8008, 0x8108}},
    {241, 34, {0x8009, 0x8109}},
    {243, 34, {0x80FF, 0x81FF}},
    {244, 34, {0x80E8, 0x81E8}},
    {245, 34, {0x80E6, 0x81E6}},
    {246, 34, {0x80E7, 0x81E7}},
    {247, 34, {0x802D, 0x812D}},
    {248, 34, {0x800A, 0x810A}},
    {249, 34, {0x800B, 0x810B}},
    {250, 34, {0x800C, 0x810C}},
    {251, 34, {0x800D, 0x810D}},
    {253, 34, {0x80D6, 0x81D6}},
    {260, 34, {0x80AC, 0x81AC}},
    {261, 34, {0x80AD, 0x81AD}},
    {262, 34, {0x80B3, 0x81B3}},
    {263, 34, {0x8011, 0x8111}},
    {264, 34, {0x8012, 0x8112}},
    {265, 34, {0x8013, 0x8113}},
    {266, 34, {0x80BF, 0x81BF}},
    {267, 34, {0x8010, 0x8110}},
    {268, 34, {0x8014, 0x8114}},
    {269, 34, {0x8015, 0x8115}},
    {270, 34, {0x8017, 0x8117}},
    {271, 34, {0x801A, 0x811A}},
    {272, 34, {0x802E, 0x812E}},
    {273, 34, {0x80CF, 0x81CF}},
    {274, 34, {0x8016, 0x8116}},
    {275, 34, {0x8019, 0x8119}},
    {276, 34, {0x8026, 0x8126}},
    {277, 34, {0x802F, 0x812F}},
    {278, 34, {0x80C6, 0x81C6}},
    {279, 34, {0x80C1, 0x81C1}},
    {280, 34, {0x80C2, 0x81C2}},
    {282, 34, {0x8003, 0x8103}},
    {283, 34, {0x8912, 0x8A12}},
    {284, 38, {0x81D9, 0x0000}},
    {285, 38, {0x81DA, 0x0000}},
    {286, 34, {0x8913, 0x8A13}},
    {287, 34, {0x8914, 0x8A14}},
    {288, 34, {0x8915, 0x8A15}},
    {STG_PARAM_ID_EVERYTHING, 0, {0, 0}},
};

const StgRegion stg_RegionTable[STG_REGION_ROWS] = {
    {0, "SRV", 0, "ENG", 0, 96},   {1, "J1", 1, "JPN", 1, 96},     {2, "JE3", 0, "ENG", 4, 80},
    {3, "U2", 0, "ENG", 2, 96},    {4, "CA2", 0, "ENG", 2, 96},    {5, "CEE2", 7, "RUS", 3, 80},
    {6, "CEE4", 0, "ENG", 3, 80},  {7, "CEE5", 0, "ENG", 3, 80},   {8, "CEH", 0, "ENG", 3, 80},
    {9, "E32", 0, "ENG", 4, 80},   {14, "E37", 0, "ENG", 4, 80},   {10, "AU2", 0, "ENG", 2, 80},
    {11, "HK1", 0, "ENG", 4, 80},  {12, "KR2", 12, "KOR", 4, 96},  {13, "CN2", 8, "CHK", 4, 80},
};

const int32_t stg_cursor_position_list[6] = {STG_PARAM_ID_EVERYTHING, 269, 270, 271, 272, 273};
const int32_t stg_item_count_list[6] = {STG_PARAM_ID_EVERYTHING, 274, 275, 276, 277, 278};

namespace {

struct ModuleName {
    uint16_t id;
    const char* name;
};
constexpr ModuleName kModuleNames[] = {
    {0x101, "APP_EVNTHDLR"},    {0x102, "APP_VIEW"},       {0x201, "SRV_EVNT_MGR"},   {0x202, "SRV_EVNT_STAT"},
    {0x302, "SRV_REC_CAM"},     {0x303, "SRV_REC_STRG"},   {0x401, "SRV_PLAY_STILL"}, {0x402, "SRV_PLAY_RSS"},
    {0x403, "SRV_PLAY_AUDIO"},  {0x501, "SRV_MODE_CTRL"},  {0x502, "SRV_MODE_DISP"},  {0x503, "SRV_MODE_PWR"},
    {0x504, "SRV_MODE_MEM"},    {0x601, "SRV_STG_PARAM"},  {0x602, "SRV_STG_LANG"},   {0x701, "SRV_DRAW_OSD"},
    {0x702, "SRV_DRAW_YUV"},    {0x703, "SRV_DRAW_DDS"},   {0x801, "SRV_FILE_CTRL"},  {0x802, "SRV_FILE_MED"},
    {0x803, "SRV_FILE_IMG"},    {0x804, "SRV_FILE_AUD"},   {0x901, "SRV_USB_CTRL"},   {0xA01, "SRV_MSC"},
    {0xB01, "SRV_RMT"},         {0xB02, "SRV_RMT_IF"},     {0xB03, "SRV_RMT_VRSIF"},  {0xC01, "SRV_PRT_CTRL"},
    {0xF01, "SRV_EF"},          {0xF02, "SRV_SOUND"},      {0x1001, "MID_GRPH_QVT"},  {0x1002, "MID_GRPH_FB"},
    {0x1003, "MID_GRPH_WTLE"},  {0x1101, "MID_FMGR"},      {0x1201, "MID_DFM"},       {0x1301, "MID_FSYS"},
    {0x1401, "MID_USBM"},       {0x1501, "MID_PTP"},       {0x1601, "MID_RMT"},       {0x1701, "MID_DPSC"},
    {0x1702, "MID_DPS"},        {0x1801, "MID_MSCC"},      {0x1901, "MID_EXTIF"},
};

struct ResultName {
    int32_t value;
    const char* name;
};
constexpr ResultName kResultNames[] = {
    {STG_OK, "STG_OK"},
    {STG_EQUAL_VALUE, "STG_EQUAL_VALUE"},
    {STG_OK_SYNC, "STG_OK_SYNC"},
    {STG_OK_NOSYNC, "STG_OK_NOSYNC"},
    {STG_NG, "STG_NG"},
    {STG_ERR_ACCESS_DENIED, "STG_ERR_ACCESS_DENIED"},
    {STG_ERR_AREA_FULL, "STG_ERR_AREA_FULL"},
    {STG_ERR_ILLEGAL_DATA, "STG_ERR_ILLEGAL_DATA"},
    {STG_ERR_INVALID_RANGE, "STG_ERR_INVALID_RANGE"},
    {STG_ERR_INVALID_VALUE, "STG_ERR_INVALID_VALUE"},
    {STG_ERR_INVALID_OPERATION, "STG_ERR_INVALID_OPERATION"},
    {STG_ERR_PARAMETER, "STG_ERR_PARAMETER"},
};

}  // namespace

const char* STG_GetParamName(int32_t id) {
    if (id == STG_PARAM_ID_EVERYTHING) return "EVERYTHING";
    if (id < 0 || id >= STG_PARAM_ID_NUM) return "(no name)";
    return stg_ParamTable[static_cast<size_t>(id)].name;
}

const char* STG_GetModuleName(uint16_t id) {
    for (const ModuleName& m : kModuleNames) {
        if (m.id == id) return m.name;
    }
    return "";
}

const char* STG_GetResultName(int32_t result) {
    for (const ResultName& r : kResultNames) {
        if (r.value == result) return r.name;
    }
    return "Unknown STG_Result";
}

const char* STG_GetBoolName(int32_t value) {
    if (value == 0) return "FALSE";
    if (value == 1) return "TRUE";
    return "Unknown STG_Bool";
}

int32_t stg_SelfCheck() {
    for (int32_t n = 0; n < STG_PARAM_ID_NUM; ++n) {
        const StgParamRow& row = stg_ParamTable[static_cast<size_t>(n)];
        bool ok = row.id == n && row.enabledCache == &stg_EnabledState[n] && row.valueCount == &stg_ValueCountState[n] &&
                  row.notifyCount == &stg_NotifyCountState[n] && row.notifyList == &stg_NotifyListState[n] &&
                  (row.kind != STG_KIND_RANGE || row.rangeStep != 0) &&
                  (row.kind != STG_KIND_LIST || row.valueList != nullptr) && row.item[0] != 0;
        if (!ok) return n + 1;
    }
    return 0;
}
