// The menu's item table: built once from the item list below into one record per id, with the
// value items of a setting item following it as its linked children; and the dynamic items
// (the folder list) in a growable array.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/core/app_log.h"
#include "app/stg/stg.h"
#include "app/ui/menu/menu.h"
#include "app/ui/menu/menu_internal.h"

namespace {

constexpr uint16_t kLog = APP_LOG_MODULE_MENU;

// One listed item: id, kind, name less "MENU_ITEM_ID_", setting less "STG_PARAM_ID_" (nullptr:
// none), the value suffixes (space separated; a leading '=' takes the value name as it stands,
// '*' shares the previous item's children; ":N" gives the store value a value stands for, which
// is otherwise its place in the list counted from 1).
struct ItemSpec {
    int16_t id;
    int8_t kind;
    const char* name;
    const char* setting;
    const char* values;
};

constexpr int8_t S = MENU_KIND_SETTING, X = MENU_KIND_EXTENDED, E = MENU_KIND_EXECUTE, H = MENU_KIND_HEADER;

constexpr ItemSpec kItems[] = {
    {1, S, "AFMODE", "AF_MODE", "SINGLE:17 CONTINUS:18"},
    {4, S, "FACE_SENSITIVITY", "GRIN_DETECT", "PLUS NORMAL MINUS"},
    {8, S, "FACEDETECTION", "FACE_MODE", "OFF AUTO CHILD ADULT"},
    {13, S, "GRINTRIGGER", "GRIN_TRIGGER", "ON OFF"},
    {16, S, "FOCUSMODE", "FOCUS_MODE", "AF:16 DMF:48 MF:32"},
    {20, S, "HISTGRAM", "HISTGRAM", "ON OFF"},
    {23, S, "MFASSIST", "MFASSIST", "UNLIMITED 5SEC 2SEC OFF"},
    {28, S, "MOVIE_SIZE", "MOVIE_SIZE_MP4", "1440 VGA"},
    {31, S, "AVCHD_MOVIE_SIZE", "MOVIE_SIZE_AVCHD", "1920"},
    {33, S, "MP4MP4_MOVIE_SIZE", "MOVIE_SIZE_MP4_MP4", "720_FINE 720_STD VGA"},
    {37, S, "MOVIE_TYPE", "MOVIE_TYPE", "AVCHD MP4"},
    {40, S, "PANORAMA_DIRECTION", "PANORAMA_DIRECTION", "RIGHT LEFT UP DOWN"},
    {45, S, "PANORAMA_SIZE", "PANORAMA_SIZE", "NORMAL WIDE"},
    {48, S, "RECDISP", "RECDISP", "GRAPHIC ON OFF"},
    {52, S, "WIDETONE", "WIDETONE", "ON OFF"},
    {55, S, "MOVIESOUND", "MOVIE_SOUND", "ON OFF"},
    {58, S, "PLAYDISP", "PLAYDISP", "ON HISTGRAM OFF"},
    {62, S, "UICOLOR", "UICOLOR", "BLACK WHITE BLUE PINK"},
    {67, S, "WIDEIMAGE", "WIDEIMAGE", "ON OFF"},
    {70, S, "IMGSIZE_A__3_2", "IMAGE_SIZE", "L:21 M:22 S:23"},
    {74, S, "IMGSIZE_A_16_9", "IMAGE_SIZE", "L:25 M:26 S:27"},
    {78, S, "ASPECT", "ASPECT_RATIO", "_3_2:4 16_9:8"},
    {81, S, "QUALITY", "IMAGE_QUALITY", "RAW:2 RAWJPEG:4 FINE:6 STANDARD:7"},
    {86, S, "FILE_NUMBER", "FILE_NUMBER", "SERIES RESET"},
    {89, S, "FOLDER_NAME", "FOLDER_NAME", "STD DATE"},
    {92, S, "COLOR_SPACE", "COLOR_SPACE", "S_RGB ADOBE_RGB"},
    {95, S, "AF_ILLUMI", "AF_ILLUMINATOR", "AUTO OFF"},
    {98, S, "SUPER_CALMFRAME", "SUPER_CALMFRAME", "ON OFF"},
    {101, S, "AUTO_REVIEW", "AUTO_REVIEW", "10SEC:10 _5SEC:5 _2SEC:2 OFF:128"},
    {106, S, "GRIDLINE", "LV_GRID", "ON OFF"},
    {109, S, "REDEYE_REDUC", "RED_EYE_REDUCE", "ON OFF"},
    {112, S, "NOLENSRELEASE", "NO_LENS_RELEASE", "ON OFF"},
    {115, S, "POWSAVE_LV_A", "POWER_SAVE_LV", "30MIN 10MIN _5MIN _1MIN"},
    {120, S, "GUIDE", "GUIDANCE", "ON OFF"},
    {123, S, "PLAYBACKDISP", "PLAY_ORIENT", "AUTO_ROTATE MANUAL_ROTATE"},
    {126, S, "USB_CONNECT", "USB_CONNECTION", "MASS PTP"},
    {129, S, "HDMI_CONTROL", "HDMI_CONTROL", "ON OFF"},
    {132, S, "LONG_EXP_NR", "LONG_EXP_NR", "ON OFF"},
    {135, S, "HIGH_ISO_NR", "HIGH_ISO_NR", "POW STD"},
    {138, S, "AUDIO_SIGNALS", "AUDIO_SIGNALS", "AF MAX MIN OFF"},
    {143, S, "LANGUAGE", "LANGUAGE",
     "=LANG_JAPANESE =LANG_ENGLISH =LANG_FRENCH =LANG_SPANISH =LANG_ITALIAN =LANG_CHINESE_KANTAI "
     "=LANG_CHINESE_HANTAI =LANG_GERMAN =LANG_PORTUGUESE =LANG_DUTCH =LANG_RUSSIANS =LANG_SWEDISH "
     "=LANG_DANISH =LANG_NORWEGIAN =LANG_FINLAND =LANG_POLAND =LANG_CZECH =LANG_HUNGARIAN =LANG_KOREAN "
     "=LANG_ARABIC =LANG_PERSIAN =LANG_THAI =LANG_GREEK =LANG_TURK =LANG_MALAY"},
    {169, S, "EF", "EF", "ON OFF"},
    {172, S, "VOLUME", "VOLUME", "7 6 5 4 3 2 1 0"},
    {181, S, "DEMOMODE", "DEMO_MODE", "ON OFF"},
    {184, S, "S3D_DIRECTION", "S3_DIRECTION", "RIGHT LEFT"},
    {187, S, "S3D_SIZE", "S3_SIZE", "169 NORMAL WIDE"},
    {191, S, "SK2_CUSTOMFUNCTION", "SK2_CUSTOMFUNCTION",
     "=CUSTOMFUNCTION_EXPOSUREMODE =CUSTOMFUNCTION_RECADVICE =CUSTOMFUNCTION_DIGITALZOOM =CUSTOMFUNCTION_ISO "
     "=CUSTOMFUNCTION_WB =CUSTOMFUNCTION_METERMODE =CUSTOMFUNCTION_FLASHLEVEL =CUSTOMFUNCTION_TLR "
     "=CUSTOMFUNCTION_CREATIVE =CUSTOMFUNCTION_MFASSIST"},
    {202, S, "SKCENTER_CUSTOMFUNCTION", "SKCENTER_CUSTOMFUNCTION", "EXPOSUREMODE QUICKFN"},
    {205, S, "QUICKFUNCTION1", "QUICKFUNCTION1",
     "=QUICKFUNCTION_AFAREA =QUICKFUNCTION_ISO =QUICKFUNCTION_WB =QUICKFUNCTION_METERMODE "
     "=QUICKFUNCTION_FLASHLEVEL =QUICKFUNCTION_TLR =QUICKFUNCTION_CREATIVE =QUICKFUNCTION_NA"},
    {214, S, "QUICKFUNCTION2", "QUICKFUNCTION2", "*"},
    {215, S, "QUICKFUNCTION3", "QUICKFUNCTION3", "*"},
    {216, S, "REMEMBERLASTMENU", "MENU_START", "OFF ON"},
    {219, S, "PEAKING_LEVEL", "PEAKING_MF_LEVEL", "HIGH MIDDLE LOW OFF"},
    {224, S, "PEAKING_COLOR", "PEAKING_MF_COLOR", "WHITE RED YELLOW"},
    {228, X, "EX_AFAREA", "AF_AREA", "MULTI:1 CENTER:2 LOCAL:4"},
    {232, X, "PHASE_AFAREA", "PHASE_AF_AREA", "WIDE SPOT LOCAL"},
    {236, X, "EX_CREATIVESTYLE", "HUEFORM", "STANDARD VIVID PORTRAIT LANDSCAPE SUNSET BW"},
    {243, X, "EX_DR", "T_LIFT", "OFF:1 ON:16 HDR:32"},
    {247, X, "EX_DRIVE", "DRIVE_MODE",
     "SINGLE:16 CONT:32 FAST_CONT:48 SELF:80 SELF_CONT:96 BRK_CONT:112 REMOTE:192"},
    {255, X, "EX_EXPOSURE_LEVEL", "EXPOSURE_COMP",
     "P20:176 P17:168 P13:160 P10:152 P07:144 P03:136 OFF:128 M03:120 M07:112 M10:104 M13:96 M17:88 M20:80"},
    {269, X, "EX_EXPOSURE_MODE", "METERING_MODE", "MULTI CENTER SPOT"},
    {273, X, "EX_FLASH", "FLASH_SETTING", "OFF:1 AUTO:16 ON:17 SLOW:18 REAR:19"},
    {279, X, "EX_FLASH_LEVEL", "FLASH_COMPENS",
     "P20:176 P17:168 P13:160 P10:152 P07:144 P03:136 OFF:128 M03:120 M07:112 M10:104 M13:96 M17:88 M20:80"},
    {293, X, "EX_ISO", "USER_ISO_NUMBER", "AUTO:0 200:56 400:64 800:72 1600:80 3200:88 6400:96 12800:104"},
    {302, X, "EX_WB", "WB_MODE",
     "AUTO:16 DAYLIGHT:32 SHADE:48 CLOUDY:64 TUNGSTEN:80 FLUORESCENT:96 FLASH:112 TEMP_FILTER:240 CUSTOM:160 CUSTOMSET:160"},
    {313, X, "EX_MONITORBRIGHTNESS", "LCD_BRIGHTNESS", "AUTO MANUAL SUN"},
    {317, S, "AFMICROADJ", "AF_ADJUST_SET", "ON OFF"},
    {320, S, "AMOUNT", "AF_ADJUST_NUM",
     "P20 P19 P18 P17 P16 P15 P14 P13 P12 P11 P10 P9 P8 P7 P6 P5 P4 P3 P2 P1 0 "
     "M1 M2 M3 M4 M5 M6 M7 M8 M9 M10 M11 M12 M13 M14 M15 M16 M17 M18 M19 M20"},
    {362, E, "NEW_FOLDER", nullptr, ""},
    {363, X, "REPAIR", nullptr, ""},
    {364, E, "VERSION_DISP", nullptr, ""},
    {365, E, "CLEANING_MODE", nullptr, ""},
    {366, E, "RESET_DEFAULT", nullptr, ""},
    {367, E, "FORMAT", nullptr, ""},
    {368, E, "MEDIA_FREESPACE", nullptr, ""},
    {369, E, "AFTUNE_MODE_CLEAR", nullptr, ""},
    {370, S, "SELECT_FOLDER", nullptr, ""},
    {371, X, "EX_DIGITALZOOM", "LV_ZOOM", ""},
    {372, X, "EX_HELPGUIDE", nullptr, ""},
    {373, X, "EX_PLAY_DELETE", nullptr, ""},
    {374, X, "EX_PLAY_INDEX", nullptr, ""},
    {375, X, "EX_PLAY_PROTECT", nullptr, ""},
    {376, X, "EX_PLAY_MAGNI", nullptr, ""},
    {377, X, "EX_PLAY_PRINT", nullptr, ""},
    {378, X, "EX_VOLUME", "VOLUME", ""},
    {379, X, "EX_PLAY_ROTATE", nullptr, ""},
    {380, X, "EX_AREA", nullptr, ""},
    {381, X, "EX_PLAY_MODE", nullptr, ""},
    {382, X, "EX_PLAY_SLIDESHOW", nullptr, ""},
    {383, X, "EX_DATETIME", nullptr, ""},
    {384, X, "EX_PLAY_DATE", nullptr, ""},
    {385, X, "EX_PLAY_FOLDER", nullptr, ""},
    {386, X, "EX_CEC_PLAY_SINGLE", nullptr, ""},
    {387, X, "EX_CEC_PLAY_MODE", nullptr, ""},
    {388, X, "EX_CEC_PLAY_SLIDESHOW", nullptr, ""},
    {389, X, "EX_CEC_PLAY_DATE", nullptr, ""},
    {390, X, "EX_CEC_PLAY_FOLDER", nullptr, ""},
    {391, X, "EX_CEC_PLAY_INDEX", nullptr, ""},
    {392, X, "EX_CEC_PLAY_DELETE", nullptr, ""},
    {393, X, "EX_PLAY_S3D", nullptr, ""},
    {394, X, "EX_CEC_PLAY_S3D", nullptr, ""},
    {395, E, "LAYER0_CAMERA", nullptr, ""},
    {396, E, "LAYER0_SIZE", nullptr, ""},
    {397, E, "LAYER0_COLOR", nullptr, ""},
    {398, E, "LAYER0_MODE", nullptr, ""},
    {399, E, "LAYER0_PLAY", nullptr, ""},
    {400, E, "LAYER0_SETUP", nullptr, ""},
    {401, H, "HEADER_STILL", nullptr, ""},
    {402, H, "HEADER_PANORAMA", nullptr, ""},
    {403, H, "HEADER_MOVIE", nullptr, ""},
    {404, H, "HEADER_MEMORYCARDTOOL", nullptr, ""},
    {405, H, "HEADER_RECSETTING", nullptr, ""},
    {406, H, "HEADER_BODYSETTING", nullptr, ""},
    {407, H, "HEADER_EF", nullptr, ""},
    {408, H, "HEADER_S3D", nullptr, ""},
    {409, H, "HEADER_CUSTOMIZE", nullptr, ""},
    {410, H, "HEADER_AF_FINE_TUNING", nullptr, ""},
};

constexpr const char* kItemPrefix = "MENU_ITEM_ID_";
constexpr uint32_t kItemPrefixLen = 13;

MenuItem s_items[MENU_STATIC_ITEM_COUNT];
// Names made at build time: the longest is prefix + parent + '_' + value, well under 96.
char s_names[MENU_STATIC_ITEM_COUNT][96];
char s_value_names[MENU_STATIC_ITEM_COUNT][96];
char s_setting_names[MENU_STATIC_ITEM_COUNT][64];
bool s_built = false;

MenuItem** s_dynamic = nullptr;
int32_t s_dynamic_count = 0;
int32_t s_dynamic_capacity = 0;

int32_t setting_id(const char* name) {
    if (name == nullptr) return MENU_NO_SETTING;
    for (int32_t id = 0; id < STG_PARAM_ID_NUM; ++id)
        if (std::strcmp(STG_GetParamName(id), name) == 0) return id;
    return MENU_NO_SETTING;
}

void build() {
    for (int32_t id = 0; id < MENU_STATIC_ITEM_COUNT; ++id) {
        std::snprintf(s_names[id], sizeof s_names[id], "%sNULL", kItemPrefix);
        s_items[id] = MenuItem{id, s_names[id], 0, 0, 0, MENU_KIND_NULL, MENU_NO_SETTING, "", 0, "", 0, 0};
    }
    int32_t last_child = 0;
    for (const ItemSpec& spec : kItems) {
        MenuItem& item = s_items[spec.id];
        std::snprintf(s_names[spec.id], sizeof s_names[spec.id], "%s%s", kItemPrefix, spec.name);
        item.kind = spec.kind;
        item.setting = setting_id(spec.setting);
        if (spec.setting != nullptr) {
            std::snprintf(s_setting_names[spec.id], sizeof s_setting_names[spec.id], "STG_PARAM_ID_%s", spec.setting);
            item.settingName = s_setting_names[spec.id];
        }
        if (spec.values[0] == '*') {
            item.child = last_child;
            continue;
        }
        int32_t id = spec.id;
        int32_t n = 0;
        for (const char* p = spec.values; *p != '\0';) {
            while (*p == ' ') ++p;
            if (*p == '\0') break;
            const char* end = std::strchr(p, ' ');
            int32_t len = static_cast<int32_t>(end != nullptr ? end - p : static_cast<long>(std::strlen(p)));
            int32_t token = len;
            const char* colon = static_cast<const char*>(std::memchr(p, ':', static_cast<size_t>(len)));
            if (colon != nullptr) len = static_cast<int32_t>(colon - p);
            bool whole = *p == '=';
            ++id;
            ++n;
            MenuItem& value = s_items[id];
            if (whole)
                std::snprintf(s_names[id], sizeof s_names[id], "%s%.*s", kItemPrefix, len - 1, p + 1);
            else
                std::snprintf(s_names[id], sizeof s_names[id], "%s%s_%.*s", kItemPrefix, spec.name, len, p);
            std::snprintf(s_value_names[id], sizeof s_value_names[id], "STG_VAL_%s", s_names[id] + kItemPrefixLen);
            value.kind = MENU_KIND_VALUE;
            value.setting = item.setting;
            value.settingName = item.settingName;
            value.value = colon != nullptr ? static_cast<int32_t>(std::strtol(colon + 1, nullptr, 10)) : n;
            value.valueName = s_value_names[id];
            if (n == 1)
                item.child = id;
            else
                s_items[id - 1].next = id;
            p += token;
        }
        if (n > 0) last_child = item.child;
    }
    s_built = true;
}

}  // namespace

void menu_BuildItemTable() {
    if (!s_built) build();
}

const MenuItem* MENU_TMenuItem_GetMenuItem(int32_t id) {
    menu_BuildItemTable();
    if (id >= 0 && id < MENU_STATIC_ITEM_COUNT) return &s_items[id];
    if (id >= MENU_DYNAMIC_ITEM_BASE && id < MENU_DYNAMIC_ITEM_BASE + s_dynamic_count)
        return s_dynamic[id - MENU_DYNAMIC_ITEM_BASE];
    APP_LogErr(kLog, static_cast<uint16_t>(__LINE__), 0, static_cast<uint32_t>(id));
    return nullptr;
}

const MenuItem* MENU_TMenuItem_GetNextItem(const MenuItem* item) {
    if (item == nullptr || item->next == 0) return nullptr;
    return MENU_TMenuItem_GetMenuItem(item->next);
}

int32_t MENU_TMenuItem_GetSettingValue(int32_t id, uint8_t* out) {
    const MenuItem* item = MENU_TMenuItem_GetMenuItem(id);
    if (item == nullptr || out == nullptr || item->setting == MENU_NO_SETTING) return 0;
    return STG_GetValue(0, item->setting, out) == 0 ? 1 : 0;
}

int32_t MENU_TMenuItem_SetSettingValue(int32_t id, uint8_t value) {
    const MenuItem* item = MENU_TMenuItem_GetMenuItem(id);
    if (item == nullptr || item->setting == MENU_NO_SETTING) return 0;
    int32_t r = STG_SetValue(STG_MODE_USER, item->setting, value);
    return r >= 0 && r < 2 ? 1 : 0;
}

const MenuItem* MENU_TMenuItem_GetSubItemBySettingValue(int32_t id, uint8_t value) {
    const MenuItem* item = MENU_TMenuItem_GetMenuItem(id);
    if (item == nullptr || item->child == 0) return nullptr;
    for (const MenuItem* c = MENU_TMenuItem_GetMenuItem(item->child); c != nullptr; c = MENU_TMenuItem_GetNextItem(c))
        if (static_cast<int8_t>(c->value) == static_cast<int8_t>(value)) return c;
    return nullptr;
}

const MenuItem* MENU_TMenuItem_GetCurrentSettingSubItem(int32_t id) {
    uint8_t value = 0;
    if (MENU_TMenuItem_GetSettingValue(id, &value) == 0) return nullptr;
    return MENU_TMenuItem_GetSubItemBySettingValue(id, value);
}

int32_t MENU_TMenuItem_GetChildItemCount(int32_t id) {
    const MenuItem* item = MENU_TMenuItem_GetMenuItem(id);
    if (item == nullptr || item->child == 0) return -1;
    int32_t n = 0;
    for (const MenuItem* c = MENU_TMenuItem_GetMenuItem(item->child); c != nullptr; c = MENU_TMenuItem_GetNextItem(c)) ++n;
    return n;
}

int32_t MENU_TMenuItem_GetSettingId(int32_t id) {
    const MenuItem* item = MENU_TMenuItem_GetMenuItem(id);
    return item == nullptr ? MENU_NO_SETTING : item->setting;
}

int32_t MENU_TMenuItem_GetHelpId(int32_t id) {
    const MenuItem* item = MENU_TMenuItem_GetMenuItem(id);
    return item == nullptr ? 0 : item->help;
}

int32_t MENU_TMenuItem_GetLabel(int32_t id, char* out, uint32_t size) {
    if (out == nullptr || size == 0) return 0;
    const MenuItem* item = MENU_TMenuItem_GetMenuItem(id);
    if (item == nullptr) return std::snprintf(out, size, "[!ITEMID]") > 0;
    if (item->text != 0) return std::snprintf(out, size, "[!STRID]") > 0;  // no UI string table for menu texts
    return std::snprintf(out, size, "@%s", item->name + kItemPrefixLen) > 0;
}

int32_t MENU_TMenuItem_GetIconLabel(int32_t id, char* out, uint32_t size) {
    if (out == nullptr || size == 0) return 0;
    const MenuItem* item = MENU_TMenuItem_GetMenuItem(id);
    if (item == nullptr) return 0;
    static constexpr struct {
        const char* from;
        const char* to;
    } kMap[] = {
        {"UICOLOR_BLUE", "UICOLOR_BROWN"}, {"LANG_CHINESE_HANTAI", "LANG_CHINESE1"},
        {"LANG_CHINESE_KANTAI", "LANG_CHINESE2"}, {"LANG_GREEK", "LANG_ENGLISH"}, {"LANG_TURK", "LANG_ENGLISH"},
        {"LANG_MALAY", "LANG_ENGLISH"}, {"DEMOMODE", "LANG_ENGLISH"}, {"DEMOMODE_ON", "LANG_ENGLISH"},
        {"DEMOMODE_OFF", "LANG_ENGLISH"}, {"MP4MP4_MOVIE_SIZE_VGA", "MOVIE_SIZE_VGA"},
    };
    static constexpr const char* kTextOnly[] = {
        "SK2_CUSTOMFUNCTION", "SKCENTER_CUSTOMFUNCTION", "QUICKFUNCTION1", "QUICKFUNCTION2", "QUICKFUNCTION3",
        "REMEMBERLASTMENU", "REMEMBERLASTMENU_ON", "REMEMBERLASTMENU_OFF", "MFASSIST_UNLIMITED", "MFASSIST_5SEC",
        "MFASSIST_2SEC", "CUSTOMFUNCTION_EXPOSUREMODE", "CUSTOMFUNCTION_RECADVICE", "CUSTOMFUNCTION_DIGITALZOOM",
        "CUSTOMFUNCTION_ISO", "CUSTOMFUNCTION_WB", "CUSTOMFUNCTION_METERMODE", "CUSTOMFUNCTION_FLASHLEVEL",
        "CUSTOMFUNCTION_TLR", "CUSTOMFUNCTION_CREATIVE", "CUSTOMFUNCTION_MFASSIST", "QUICKFUNCTION_AFAREA",
        "QUICKFUNCTION_ISO", "QUICKFUNCTION_WB", "QUICKFUNCTION_METERMODE", "QUICKFUNCTION_FLASHLEVEL",
        "QUICKFUNCTION_TLR", "QUICKFUNCTION_CREATIVE", "QUICKFUNCTION_NA", "SKCENTER_CUSTOMFUNCTION_EXPOSUREMODE",
        "SKCENTER_CUSTOMFUNCTION_QUICKFN",
    };
    const char* name = item->name + kItemPrefixLen;
    for (const auto& m : kMap)
        if (std::strcmp(name, m.from) == 0) return std::snprintf(out, size, "%s", m.to) > 0;
    for (const char* t : kTextOnly)
        if (std::strcmp(name, t) == 0) return std::snprintf(out, size, "TEXTONLY") > 0;
    return std::snprintf(out, size, "%s", name) > 0;
}

int32_t MENU_TMenuItem_AddDynamicItem(const MenuItem* item) {
    if (item == nullptr) return -1;
    if (s_dynamic_count == s_dynamic_capacity) {
        int32_t capacity = s_dynamic_capacity == 0 ? 100 : s_dynamic_capacity * 2;
        auto* grown = static_cast<MenuItem**>(std::realloc(s_dynamic, sizeof(MenuItem*) * static_cast<size_t>(capacity)));
        if (grown == nullptr) return -1;
        s_dynamic = grown;
        s_dynamic_capacity = capacity;
    }
    auto* copy = static_cast<MenuItem*>(std::malloc(sizeof(MenuItem)));
    if (copy == nullptr) return -1;
    *copy = *item;
    copy->id = MENU_DYNAMIC_ITEM_BASE + s_dynamic_count;
    s_dynamic[s_dynamic_count++] = copy;
    return copy->id;
}

void MENU_TMenuItem_DeleteAllDynamicItems() {
    for (int32_t i = 0; i < s_dynamic_count; ++i) std::free(s_dynamic[i]);
    std::free(s_dynamic);
    s_dynamic = nullptr;
    s_dynamic_count = 0;
    s_dynamic_capacity = 0;
}

int32_t MENU_TMenuItem_GetDynamicItemCount() { return s_dynamic_count; }
