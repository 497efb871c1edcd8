// The menu's item table: built once from the item list below into one record per id, with the
// value items of a setting item following it as its linked children; and the dynamic items
// (the folder list) in a growable array.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/core/app_log.h"
#include "app/stg/stg.h"
#include "app/ui/draw_osd.h"
#include "app/ui/menu/menu.h"
#include "app/ui/menu/menu_internal.h"

namespace {


// One listed item: id, kind, name less "MENU_ITEM_ID_", setting less "STG_PARAM_ID_" (nullptr:
// none), the value suffixes (space separated; a leading '=' takes the value name as it stands,
// '*' shares the previous item's children; ":N" gives the store value a value stands for, which
// is otherwise its place in the list counted from 1), the UI string of the item's label and the
// one of its first value (the values' strings follow it in listed order; lists of the same texts
// share one run). The English texts are the menu scene's strings.
struct ItemSpec {
    // The id also reserves the ids after it: build() gives the values of this item id + 1, id + 2
    // and so on. AFMODE at 1 with two values takes 2 and 3, so the next listed id is 4. Adding a
    // value therefore means moving the ids that follow it.
    int16_t id;
    int8_t kind;
    const char* name;
    const char* setting;
    // An empty text gives the item no children; the pointer itself must not be null, since build()
    // reads its first character.
    const char* values;
    // A text number of 0 stands for no UI string, and the label then falls back to the item's
    // name.
    int16_t text;
    int16_t valueText;
};

constexpr int8_t S = MENU_KIND_SETTING, X = MENU_KIND_EXTENDED, E = MENU_KIND_EXECUTE, H = MENU_KIND_HEADER;

// Order matters where '*' is used: such an item takes the children of the nearest item above it
// that listed values. Each id, counting the values' ids, must stay below MENU_STATIC_ITEM_COUNT,
// because build() indexes its arrays with them unchecked.
constexpr ItemSpec kItems[] = {
    {1, S, "AFMODE", "AF_MODE", "SINGLE:17 CONTINUS:18", 300, 301},
    {4, S, "FACE_SENSITIVITY", "GRIN_DETECT", "PLUS:17 NORMAL:18 MINUS:19", 303, 304},
    {8, S, "FACEDETECTION", "FACE_MODE", "OFF:1 AUTO:16 CHILD ADULT", 651, 307},
    {13, S, "GRINTRIGGER", "GRIN_TRIGGER", "ON:16 OFF:1", 652, 311},
    {16, S, "FOCUSMODE", "FOCUS_MODE", "AF:16 DMF:48 MF:32", 313, 314},
    {20, S, "HISTGRAM", "HISTGRAM", "ON:16 OFF:1", 317, 311},
    {23, S, "MFASSIST", "MFASSIST", "UNLIMITED:16 5SEC:17 2SEC:18 OFF:1", 318, 319},
    {28, S, "MOVIE_SIZE", "MOVIE_SIZE_MP4", "1440:2 VGA:3", 323, 324},
    {31, S, "AVCHD_MOVIE_SIZE", "MOVIE_SIZE_AVCHD", "1920", 323, 326},
    {33, S, "MP4MP4_MOVIE_SIZE", "MOVIE_SIZE_MP4_MP4", "720_FINE:4 720_STD:5 VGA:3", 323, 327},
    {37, S, "MOVIE_TYPE", "MOVIE_TYPE", "AVCHD MP4", 330, 331},
    {40, S, "PANORAMA_DIRECTION", "PANORAMA_DIRECTION", "RIGHT LEFT UP DOWN", 333, 334},
    {45, S, "PANORAMA_SIZE", "PANORAMA_SIZE", "NORMAL WIDE", 338, 339},
    {48, S, "RECDISP", "RECDISP", "GRAPHIC:17 ON:16 OFF:1", 341, 342},
    {52, S, "WIDETONE", "WIDETONE", "ON OFF", 345, 311},
    {55, S, "MOVIESOUND", "MOVIE_SOUND", "ON:16 OFF:1", 346, 311},
    {58, S, "PLAYDISP", "PLAYDISP", "ON:16 HISTGRAM:17 OFF:1", 347, 348},
    {62, S, "UICOLOR", "UICOLOR", "BLACK WHITE BLUE PINK", 351, 352},
    {67, S, "WIDEIMAGE", "WIDEIMAGE", "ON:16 OFF:1", 356, 311},
    {70, S, "IMGSIZE_A__3_2", "IMAGE_SIZE", "L:21 M:22 S:23", 725, 357},
    {74, S, "IMGSIZE_A_16_9", "IMAGE_SIZE", "L:25 M:26 S:27", 725, 357},
    {78, S, "ASPECT", "ASPECT_RATIO", "_3_2:4 16_9:8", 360, 361},
    {81, S, "QUALITY", "IMAGE_QUALITY", "RAW:2 RAWJPEG:4 FINE:6 STANDARD:7", 363, 364},
    {86, S, "FILE_NUMBER", "FILE_NUMBER", "SERIES RESET", 368, 369},
    {89, S, "FOLDER_NAME", "FOLDER_NAME", "STD DATE", 371, 372},
    {92, S, "COLOR_SPACE", "COLOR_SPACE", "S_RGB ADOBE_RGB", 374, 375},
    {95, S, "AF_ILLUMI", "AF_ILLUMINATOR", "AUTO:16 OFF:1", 377, 378},
    {98, S, "SUPER_CALMFRAME", "SUPER_CALMFRAME", "ON:16 OFF:1", 380, 311},
    {101, S, "AUTO_REVIEW", "AUTO_REVIEW", "10SEC:10 _5SEC:5 _2SEC:2 OFF:128", 381, 382},
    {106, S, "GRIDLINE", "LV_GRID", "ON:16 OFF:1", 386, 311},
    {109, S, "REDEYE_REDUC", "RED_EYE_REDUCE", "ON:16 OFF:1", 387, 311},
    {112, S, "NOLENSRELEASE", "NO_LENS_RELEASE", "ON OFF", 388, 311},
    {115, S, "POWSAVE_LV_A", "POWER_SAVE_LV", "30MIN:130 10MIN:110 _5MIN:105 _1MIN:101", 389, 390},
    {120, S, "GUIDE", "GUIDANCE", "ON:16 OFF:1", 394, 311},
    {123, S, "PLAYBACKDISP", "IMAGE_ORIENTATION", "AUTO_ROTATE:16 MANUAL_ROTATE:1", 395, 396},
    {126, S, "USB_CONNECT", "USB_CONNECTION", "MASS PTP", 398, 399},
    {129, S, "HDMI_CONTROL", "HDMI_CONTROL", "ON:16 OFF:1", 401, 311},
    {132, S, "LONG_EXP_NR", "LONG_EXP_NR", "ON:16 OFF:1", 402, 311},
    {135, S, "HIGH_ISO_NR", "HIGH_ISO_NR", "POW:19 STD:16", 403, 404},
    {138, S, "AUDIO_SIGNALS", "AUDIO_SIGNALS", "AF:16 MAX:17 MIN:18 OFF:1", 406, 407},
    {143, S, "LANGUAGE", "LANGUAGE",
     // The display language's own numbering (setting 164, the string tables' directory): 0
     // English, 1 Japanese, 2 French ... 24 Finnish.
     "=LANG_JAPANESE:1 =LANG_ENGLISH:0 =LANG_FRENCH:2 =LANG_SPANISH:5 =LANG_ITALIAN:3 =LANG_CHINESE_KANTAI:8 "
     "=LANG_CHINESE_HANTAI:11 =LANG_GERMAN:4 =LANG_PORTUGUESE:9 =LANG_DUTCH:6 =LANG_RUSSIANS:7 =LANG_SWEDISH:21 "
     "=LANG_DANISH:23 =LANG_NORWEGIAN:22 =LANG_FINLAND:24 =LANG_POLAND:17 =LANG_CZECH:18 =LANG_HUNGARIAN:19 "
     "=LANG_KOREAN:12 =LANG_ARABIC:13 =LANG_PERSIAN:14 =LANG_THAI:15 =LANG_GREEK:10 =LANG_TURK:16 =LANG_MALAY:20",
     411, 436},
    {169, S, "EF", "EF", "ON OFF", 461, 311},
    {172, S, "VOLUME", "VOLUME", "7:23 6:22 5:21 4:20 3:19 2:18 1:17 0:16", 462, 463},
    {181, S, "DEMOMODE", "DEMO_MODE", "ON:16 OFF:1", 471, 311},
    {184, S, "S3D_DIRECTION", "S3_DIRECTION", "RIGHT LEFT", 472, 473},
    {187, S, "S3D_SIZE", "S3_SIZE", "169 NORMAL WIDE", 475, 476},
    {191, S, "SK2_CUSTOMFUNCTION", "SK2_CUSTOMFUNCTION",
     "=CUSTOMFUNCTION_EXPOSUREMODE:16 =CUSTOMFUNCTION_RECADVICE:17 =CUSTOMFUNCTION_DIGITALZOOM:20 "
     "=CUSTOMFUNCTION_ISO:21 =CUSTOMFUNCTION_WB:22 =CUSTOMFUNCTION_METERMODE:25 =CUSTOMFUNCTION_FLASHLEVEL:26 "
     "=CUSTOMFUNCTION_TLR:23 =CUSTOMFUNCTION_CREATIVE:28 =CUSTOMFUNCTION_MFASSIST:19", 479, 480},
    {202, S, "SKCENTER_CUSTOMFUNCTION", "SKCENTER_CUSTOMFUNCTION", "EXPOSUREMODE:16 QUICKFN:18", 490, 491},
    {205, S, "QUICKFUNCTION1", "QUICKFUNCTION1",
     "=QUICKFUNCTION_AFAREA:24 =QUICKFUNCTION_ISO:21 =QUICKFUNCTION_WB:22 =QUICKFUNCTION_METERMODE:25 "
     "=QUICKFUNCTION_FLASHLEVEL:26 =QUICKFUNCTION_TLR:23 =QUICKFUNCTION_CREATIVE:28 =QUICKFUNCTION_NA:35", 493, 494},
    {214, S, "QUICKFUNCTION2", "QUICKFUNCTION2", "*", 502, 0},
    {215, S, "QUICKFUNCTION3", "QUICKFUNCTION3", "*", 503, 0},
    // The store's flag: 1 brings each tab back at its last cursor, 0 opens it at the top.
    {216, S, "REMEMBERLASTMENU", "MENU_START", "OFF:0 ON:1", 504, 505},
    {219, S, "PEAKING_LEVEL", "PEAKING_MF_LEVEL", "HIGH MIDDLE LOW OFF", 507, 508},
    {224, S, "PEAKING_COLOR", "PEAKING_MF_COLOR", "WHITE RED YELLOW", 512, 513},
    // The third value keeps its item name LOCAL (its icon), but holds 4, the flexible spot, as
    // the AF area screen and the recording screen name it (3, the local area, it does not offer).
    {228, X, "EX_AFAREA", "AF_AREA", "MULTI:1 CENTER:2 LOCAL:4", 778, 516},
    {232, X, "PHASE_AFAREA", "PHASE_AF_AREA", "WIDE SPOT LOCAL", 778, 519},
    {236, X, "EX_CREATIVESTYLE", "HUEFORM", "STANDARD:16 VIVID:32 PORTRAIT:64 LANDSCAPE:80 SUNSET:160 BW:96", 834, 522},
    {243, X, "EX_DR", "T_LIFT", "OFF:1 ON:16 HDR:32", 824, 528},
    {247, X, "EX_DRIVE", "DRIVE_MODE",
     "SINGLE:16 CONT:32 FAST_CONT:48 SELF:80 SELF_CONT:96 BRK_CONT:112 REMOTE:192", 750, 531},
    {255, X, "EX_EXPOSURE_LEVEL", "EXPOSURE_COMP",
     "P20:176 P17:168 P13:160 P10:152 P07:144 P03:136 OFF:128 M03:120 M07:112 M10:104 M13:96 M17:88 M20:80", 538, 539},
    {269, X, "EX_EXPOSURE_MODE", "METERING_MODE", "MULTI CENTER SPOT", 827, 552},
    {273, X, "EX_FLASH", "FLASH_SETTING", "OFF:1 AUTO:16 ON:17 SLOW:18 REAR:19", 765, 555},
    {279, X, "EX_FLASH_LEVEL", "FLASH_COMPENS",
     "P20:176 P17:168 P13:160 P10:152 P07:144 P03:136 OFF:128 M03:120 M07:112 M10:104 M13:96 M17:88 M20:80", 870, 539},
    {293, X, "EX_ISO", "USER_ISO_NUMBER", "AUTO:0 200:56 400:64 800:72 1600:80 3200:88 6400:96 12800:104", 830, 560},
    {302, X, "EX_WB", "WB_MODE",
     "AUTO:16 DAYLIGHT:32 SHADE:48 CLOUDY:64 TUNGSTEN:80 FLUORESCENT:96 FLASH:112 TEMP_FILTER:240 CUSTOM:160 CUSTOMSET:160", 812, 568},
    {313, X, "EX_MONITORBRIGHTNESS", "LCD_BRIGHTNESS", "AUTO MANUAL SUN", 910, 578},
    {317, S, "AFMICROADJ", "AF_ADJUST_SET", "ON:16 OFF:1", 581, 311},
    {320, S, "AMOUNT", "AF_ADJUST_NUM",
     // The store keeps the step as 40 + step (40 the neutral value).
     "P20:60 P19:59 P18:58 P17:57 P16:56 P15:55 P14:54 P13:53 P12:52 P11:51 P10:50 P9:49 P8:48 P7:47 "
     "P6:46 P5:45 P4:44 P3:43 P2:42 P1:41 0:40 M1:39 M2:38 M3:37 M4:36 M5:35 M6:34 M7:33 "
     "M8:32 M9:31 M10:30 M11:29 M12:28 M13:27 M14:26 M15:25 M16:24 M17:23 M18:22 M19:21 M20:20", 582, 583},
    {362, E, "NEW_FOLDER", nullptr, "", 624, 0},
    {363, X, "REPAIR", nullptr, "", 625, 0},
    {364, E, "VERSION_DISP", nullptr, "", 626, 0},
    {365, E, "CLEANING_MODE", nullptr, "", 627, 0},
    {366, E, "RESET_DEFAULT", nullptr, "", 628, 0},
    {367, E, "FORMAT", nullptr, "", 629, 0},
    {368, E, "MEDIA_FREESPACE", nullptr, "", 630, 0},
    {369, E, "AFTUNE_MODE_CLEAR", nullptr, "", 631, 0},
    {370, S, "SELECT_FOLDER", nullptr, "", 632, 0},
    {371, X, "EX_DIGITALZOOM", "LV_ZOOM", "", 633, 0},
    {372, X, "EX_HELPGUIDE", nullptr, "", 634, 0},
    {373, X, "EX_PLAY_DELETE", nullptr, "", 710, 0},
    {374, X, "EX_PLAY_INDEX", nullptr, "", 872, 0},
    {375, X, "EX_PLAY_PROTECT", nullptr, "", 884, 0},
    {376, X, "EX_PLAY_MAGNI", nullptr, "", 635, 0},
    {377, X, "EX_PLAY_PRINT", nullptr, "", 892, 0},
    {378, X, "EX_VOLUME", "VOLUME", "", 462, 0},
    {379, X, "EX_PLAY_ROTATE", nullptr, "", 636, 0},
    {380, X, "EX_AREA", nullptr, "", 637, 0},
    {381, X, "EX_PLAY_MODE", nullptr, "", 875, 0},
    {382, X, "EX_PLAY_SLIDESHOW", nullptr, "", 876, 0},
    {383, X, "EX_DATETIME", nullptr, "", 932, 0},
    {384, X, "EX_PLAY_DATE", nullptr, "", 638, 0},
    {385, X, "EX_PLAY_FOLDER", nullptr, "", 639, 0},
    {386, X, "EX_CEC_PLAY_SINGLE", nullptr, "", 435, 0},
    {387, X, "EX_CEC_PLAY_MODE", nullptr, "", 875, 0},
    {388, X, "EX_CEC_PLAY_SLIDESHOW", nullptr, "", 876, 0},
    {389, X, "EX_CEC_PLAY_DATE", nullptr, "", 638, 0},
    {390, X, "EX_CEC_PLAY_FOLDER", nullptr, "", 639, 0},
    {391, X, "EX_CEC_PLAY_INDEX", nullptr, "", 872, 0},
    {392, X, "EX_CEC_PLAY_DELETE", nullptr, "", 710, 0},
    {393, X, "EX_PLAY_S3D", nullptr, "", 640, 0},
    {394, X, "EX_CEC_PLAY_S3D", nullptr, "", 640, 0},
    {395, E, "LAYER0_CAMERA", nullptr, "", 724, 0},
    {396, E, "LAYER0_SIZE", nullptr, "", 725, 0},
    {397, E, "LAYER0_COLOR", nullptr, "", 653, 0},
    {398, E, "LAYER0_MODE", nullptr, "", 727, 0},
    {399, E, "LAYER0_PLAY", nullptr, "", 728, 0},
    {400, E, "LAYER0_SETUP", nullptr, "", 729, 0},
    {401, H, "HEADER_STILL", nullptr, "", 641, 0},
    {402, H, "HEADER_PANORAMA", nullptr, "", 642, 0},
    {403, H, "HEADER_MOVIE", nullptr, "", 643, 0},
    {404, H, "HEADER_MEMORYCARDTOOL", nullptr, "", 644, 0},
    {405, H, "HEADER_RECSETTING", nullptr, "", 645, 0},
    {406, H, "HEADER_BODYSETTING", nullptr, "", 646, 0},
    {407, H, "HEADER_EF", nullptr, "", 647, 0},
    {408, H, "HEADER_S3D", nullptr, "", 648, 0},
    {409, H, "HEADER_CUSTOMIZE", nullptr, "", 649, 0},
    {410, H, "HEADER_AF_FINE_TUNING", nullptr, "", 650, 0},
};

constexpr const char* kItemPrefix = "MENU_ITEM_ID_";
// Must equal the length of kItemPrefix. The code adds it to a name's pointer to skip the prefix,
// so changing one without the other would cut labels, icon names and value names in the wrong
// place.
constexpr uint32_t kItemPrefixLen = 13;

// Indexed directly by item id. The records stay in place for the life of the program, so pointers
// to them may be kept; their names point into the buffers below.
MenuItem s_items[MENU_STATIC_ITEM_COUNT];
// Names made at build time: the longest is prefix + parent + '_' + value, well under 96.
char s_names[MENU_STATIC_ITEM_COUNT][96];
char s_value_names[MENU_STATIC_ITEM_COUNT][96];
// Filled for the listed items that have a setting; their value items point at the parent's text
// instead of having one of their own.
char s_setting_names[MENU_STATIC_ITEM_COUNT][64];
bool s_built = false;

// An array of pointers to separately allocated records. Growing it moves the pointers but not the
// records, so an item already handed out stays valid until all dynamic items are deleted.
MenuItem** s_dynamic = nullptr;
int32_t s_dynamic_count = 0;
int32_t s_dynamic_capacity = 0;

// Looks a setting up by its short name, as the item list writes it, and answers the first id that
// matches. A null name and a name the store does not know both give MENU_NO_SETTING, so a misspelt
// name shows up as an item without a setting.
int32_t setting_id(const char* name) {
    if (name == nullptr) return MENU_NO_SETTING;
    for (int32_t id = 0; id < STG_PARAM_ID_NUM; ++id)
        if (std::strcmp(STG_GetParamName(id), name) == 0) return id;
    return MENU_NO_SETTING;
}

// Works in two passes: the first gives each id an empty record, the second fills in the listed
// items and creates their values. The link fields rely on the first pass, since the 0 it leaves
// there means no child and no next item.
void build() {
    for (int32_t id = 0; id < MENU_STATIC_ITEM_COUNT; ++id) {
        // An id that is never listed keeps this name and the kind MENU_KIND_NULL, so looking it up
        // still gives a usable record, not a null pointer.
        std::snprintf(s_names[id], sizeof s_names[id], "%sNULL", kItemPrefix);
        s_items[id] = MenuItem{id, s_names[id], 0, 0, 0, MENU_KIND_NULL, MENU_NO_SETTING, "", 0, "", 0, 0};
    }
    // First child of the latest item that listed its own values, kept for the items that share
    // them with '*'.
    int32_t last_child = 0;
    for (const ItemSpec& spec : kItems) {
        MenuItem& item = s_items[spec.id];
        std::snprintf(s_names[spec.id], sizeof s_names[spec.id], "%s%s", kItemPrefix, spec.name);
        item.kind = spec.kind;
        item.text = spec.text;
        item.setting = setting_id(spec.setting);
        if (spec.setting != nullptr) {
            std::snprintf(s_setting_names[spec.id], sizeof s_setting_names[spec.id], "STG_PARAM_ID_%s", spec.setting);
            item.settingName = s_setting_names[spec.id];
        }
        // Items 214 and 215 both get child 206, the first value of item 205. The shared records
        // still carry the setting of item 205, so code that handles 214 or 215 has to take the
        // setting from the item itself and not from the child.
        if (spec.values[0] == '*') {
            item.child = last_child;
            continue;
        }
        int32_t id = spec.id;
        int32_t n = 0;
        // Each round handles one token, which runs up to the next space or the end of the text.
        for (const char* p = spec.values; *p != '\0';) {
            while (*p == ' ') ++p;
            // Spaces at the end of the list would otherwise produce a value with an empty name.
            if (*p == '\0') break;
            const char* end = std::strchr(p, ' ');
            int32_t len = static_cast<int32_t>(end != nullptr ? end - p : static_cast<long>(std::strlen(p)));
            // Keeps the full length, with any \":N\", for stepping to the next token, while len is
            // cut back to the name. For \"SINGLE:17\" token is 9 and len becomes 6.
            int32_t token = len;
            // The search is limited to this token, so a colon belonging to a later value is not
            // picked up.
            const char* colon = static_cast<const char*>(std::memchr(p, ':', static_cast<size_t>(len)));
            if (colon != nullptr) len = static_cast<int32_t>(colon - p);
            bool whole = *p == '=';
            ++id;
            ++n;
            MenuItem& value = s_items[id];
            // \"=LANG_FRENCH:2\" has len 12 with its '=', so 11 characters from p + 1 give
            // MENU_ITEM_ID_LANG_FRENCH. Without the '=', the value SINGLE of AFMODE becomes
            // MENU_ITEM_ID_AFMODE_SINGLE.
            if (whole)
                std::snprintf(s_names[id], sizeof s_names[id], "%s%.*s", kItemPrefix, len - 1, p + 1);
            else
                std::snprintf(s_names[id], sizeof s_names[id], "%s%s_%.*s", kItemPrefix, spec.name, len, p);
            // Derived from the item name just made, so it must come after it:
            // MENU_ITEM_ID_AFMODE_SINGLE gives STG_VAL_AFMODE_SINGLE.
            std::snprintf(s_value_names[id], sizeof s_value_names[id], "STG_VAL_%s", s_names[id] + kItemPrefixLen);
            value.kind = MENU_KIND_VALUE;
            // n counts from 1, so the first value takes valueText itself. A list starting at 311
            // gives its first value 311 and its second 312, which is why the lists of ON and OFF
            // can share that run as long as ON comes first.
            value.text = spec.valueText != 0 ? spec.valueText + n - 1 : 0;
            value.setting = item.setting;
            value.settingName = item.settingName;
            // strtol stops at the space after the digits, so the token needs no copy. In \"OFF:1
            // AUTO:16 CHILD ADULT\" the values become 1, 16, 3 and 4: the place in the list counts
            // the marked values too.
            value.value = colon != nullptr ? static_cast<int32_t>(std::strtol(colon + 1, nullptr, 10)) : n;
            value.valueName = s_value_names[id];
            // The first value hangs from the parent, each later one from the value before it,
            // which is at id - 1 because the ids are consecutive. The last one keeps next at 0,
            // and that ends the chain.
            if (n == 1)
                item.child = id;
            else
                s_items[id - 1].next = id;
            p += token;
        }
        // An item without values leaves last_child alone, so it may stand between an item and one
        // that shares its children.
        if (n > 0) last_child = item.child;
    }
    // Set after the last record is filled, so the table is not taken for ready while it is being
    // built. There is no lock around this.
    s_built = true;
}

}  // namespace

// Cheap to call repeatedly: after the first call it is a test of the flag. The lookup below calls
// it, so callers of the item functions need not build the table first.
void menu_BuildItemTable() {
    if (!s_built) build();
}

// Static ids index the table; ids from MENU_DYNAMIC_ITEM_BASE index the dynamic array up to its
// current count. Anything else is logged with the id and answered with nullptr. A pointer to a
// dynamic item ends with MENU_TMenuItem_DeleteAllDynamicItems.
const MenuItem* MENU_TMenuItem_GetMenuItem(int32_t id) {
    MENU_TRACE_SCOPE();
    menu_BuildItemTable();
    if (id >= 0 && id < MENU_STATIC_ITEM_COUNT) return &s_items[id];
    if (id >= MENU_DYNAMIC_ITEM_BASE && id < MENU_DYNAMIC_ITEM_BASE + s_dynamic_count)
        return s_dynamic[id - MENU_DYNAMIC_ITEM_BASE];
    APP_LogErr(kMenuLog, static_cast<uint16_t>(__LINE__), 0, static_cast<uint32_t>(id));
    return nullptr;
}

const MenuItem* MENU_TMenuItem_GetNextItem(const MenuItem* item) {
    MENU_TRACE_SCOPE();
    // Since 0 ends a chain, item id 0 cannot be a sibling; no listed item uses it.
    if (item == nullptr || item->next == 0) return nullptr;
    return MENU_TMenuItem_GetMenuItem(item->next);
}

// Answers 1 when the value was read and 0 otherwise, the reverse of the store's 0 for success. The
// caller may use *out only after a 1.
int32_t MENU_TMenuItem_GetSettingValue(int32_t id, uint8_t* out) {
    MENU_TRACE_SCOPE();
    const MenuItem* item = MENU_TMenuItem_GetMenuItem(id);
    if (item == nullptr || out == nullptr || item->setting == MENU_NO_SETTING) return 0;
    return STG_GetValue(0, item->setting, out) == 0 ? 1 : 0;
}

// Writes through the item's own setting without checking that the value belongs to one of its
// children.
int32_t MENU_TMenuItem_SetSettingValue(int32_t id, uint8_t value) {
    MENU_TRACE_SCOPE();
    const MenuItem* item = MENU_TMenuItem_GetMenuItem(id);
    if (item == nullptr || item->setting == MENU_NO_SETTING) return 0;
    int32_t r = STG_SetValue(STG_MODE_USER, item->setting, value);
    // Store answers 0 and 1 both count as success; a negative answer or one of 2 and above gives
    // 0.
    return r >= 0 && r < 2 ? 1 : 0;
}

// Walks the children and answers the first match, or nullptr when none holds the value. Where two
// children hold the same value, the earlier one wins: 160 on item 302 gives CUSTOM, and CUSTOMSET
// is not reached.
const MenuItem* MENU_TMenuItem_GetSubItemBySettingValue(int32_t id, uint8_t value) {
    MENU_TRACE_SCOPE();
    const MenuItem* item = MENU_TMenuItem_GetMenuItem(id);
    if (item == nullptr || item->child == 0) return nullptr;
    // Both sides are narrowed the same way, so values above 127 compare equal: 130 becomes -126 on
    // each side.
    for (const MenuItem* c = MENU_TMenuItem_GetMenuItem(item->child); c != nullptr; c = MENU_TMenuItem_GetNextItem(c))
        if (static_cast<int8_t>(c->value) == static_cast<int8_t>(value)) return c;
    return nullptr;
}

// Reads the item's own setting and then searches its child chain, which is what makes shared
// children work: if the setting of item 214 holds 22, the chain starting at 206 yields item 208.
// An item without a setting or without children gives nullptr.
const MenuItem* MENU_TMenuItem_GetCurrentSettingSubItem(int32_t id) {
    MENU_TRACE_SCOPE();
    uint8_t value = 0;
    if (MENU_TMenuItem_GetSettingValue(id, &value) == 0) return nullptr;
    return MENU_TMenuItem_GetSubItemBySettingValue(id, value);
}

// Counts by walking the chain. An unknown id and an item without children both give -1, not 0, so
// test for a negative answer before using it as a size. Items that share children report the full
// shared count, 8 for item 214.
int32_t MENU_TMenuItem_GetChildItemCount(int32_t id) {
    MENU_TRACE_SCOPE();
    const MenuItem* item = MENU_TMenuItem_GetMenuItem(id);
    if (item == nullptr || item->child == 0) return -1;
    int32_t n = 0;
    for (const MenuItem* c = MENU_TMenuItem_GetMenuItem(item->child); c != nullptr; c = MENU_TMenuItem_GetNextItem(c)) ++n;
    return n;
}

int32_t MENU_TMenuItem_GetSettingId(int32_t id) {
    MENU_TRACE_SCOPE();
    const MenuItem* item = MENU_TMenuItem_GetMenuItem(id);
    // An unknown id and an item without a setting give the same answer.
    return item == nullptr ? MENU_NO_SETTING : item->setting;
}

int32_t MENU_TMenuItem_GetHelpId(int32_t id) {
    MENU_TRACE_SCOPE();
    const MenuItem* item = MENU_TMenuItem_GetMenuItem(id);
    return item == nullptr ? 0 : item->help;
}

// Takes the UI string when the item has one, otherwise \"@\" and the name without its prefix. An
// unknown id still answers 1, with \"[!ITEMID]\" as its text; 0 means there was no room to write
// to. Text too long for the buffer is cut, and the ending zero is kept within units.
int32_t MENU_TMenuItem_GetLabelText(int32_t id, uint16_t* out, uint32_t units) {
    MENU_TRACE_SCOPE();
    if (out == nullptr || units == 0) return 0;
    const MenuItem* item = MENU_TMenuItem_GetMenuItem(id);
    char fallback[100];
    const uint16_t* text = nullptr;
    if (item == nullptr) {
        std::snprintf(fallback, sizeof fallback, "[!ITEMID]");
    } else if (item->text != 0) {
        text = DRAW_OSD_GetString(static_cast<uint16_t>(item->text), 1);
        // Keeps text non-null for an item that has a string number, because a null text selects
        // the fallback buffer below, which this branch has not filled.
        if (text == nullptr) text = DRAW_OSD_NO_STRING;
    } else {
        // Skips the prefix by length, so a dynamic item with no text number needs a name that is
        // at least that long.
        std::snprintf(fallback, sizeof fallback, "@%s", item->name + kItemPrefixLen);
    }
    uint32_t i = 0;
    if (text != nullptr) {
        for (; text[i] != 0 && i < units - 1; ++i) out[i] = text[i];
    } else {
        // The cast to uint8_t keeps a byte of 0x80 or above from being sign-extended when it is
        // widened.
        for (; fallback[i] != 0 && i < units - 1; ++i) out[i] = static_cast<uint8_t>(fallback[i]);
    }
    out[i] = 0;
    return 1;
}

// A narrow form of the label: units from 0x80 up become '?', one for each unit. The result holds
// at most 127 characters, the room of the local buffer, or size - 1 if that is less.
int32_t MENU_TMenuItem_GetLabel(int32_t id, char* out, uint32_t size) {
    MENU_TRACE_SCOPE();
    if (out == nullptr || size == 0) return 0;
    uint16_t text[128];
    if (MENU_TMenuItem_GetLabelText(id, text, 128) == 0) return 0;
    uint32_t i = 0;
    for (; text[i] != 0 && i < size - 1; ++i) out[i] = text[i] < 0x80 ? static_cast<char>(text[i]) : '?';
    out[i] = 0;
    return 1;
}

// Turns an item into the name its icon goes by: a replacement from kMap, \"TEXTONLY\" for the
// listed names, or else the item's name without its prefix. Names are compared whole, so a parent
// and its values need separate entries.
int32_t MENU_TMenuItem_GetIconLabel(int32_t id, char* out, uint32_t size) {
    MENU_TRACE_SCOPE();
    if (out == nullptr || size == 0) return 0;
    const MenuItem* item = MENU_TMenuItem_GetMenuItem(id);
    if (item == nullptr) return 0;
    // Lets one item borrow another's icon name. MP4MP4_MOVIE_SIZE_VGA, a value of item 33, becomes
    // MOVIE_SIZE_VGA, the name of the matching value of item 28. A replacement is returned at once
    // and is not looked up again.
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
    // snprintf answers the length the full name needs, so the result is 1 even when the name was
    // cut to size; the caller has to provide enough room.
    return std::snprintf(out, size, "%s", name) > 0;
}

// Stores a copy and answers its new id, or -1 for a null item or when memory runs out; a failure
// leaves the existing items as they were. The copy is shallow: the texts it points to must outlive
// it.
int32_t MENU_TMenuItem_AddDynamicItem(const MenuItem* item) {
    MENU_TRACE_SCOPE();
    if (item == nullptr) return -1;
    if (s_dynamic_count == s_dynamic_capacity) {
        // Room grows 100, 200, 400 and so on, so most additions need no reallocation.
        int32_t capacity = s_dynamic_capacity == 0 ? 100 : s_dynamic_capacity * 2;
        // The result goes into a separate pointer because a failed realloc leaves the old block
        // allocated; overwriting s_dynamic would lose it. On the first call s_dynamic is null and
        // realloc acts as malloc.
        auto* grown = static_cast<MenuItem**>(std::realloc(s_dynamic, sizeof(MenuItem*) * static_cast<size_t>(capacity)));
        if (grown == nullptr) return -1;
        s_dynamic = grown;
        s_dynamic_capacity = capacity;
    }
    auto* copy = static_cast<MenuItem*>(std::malloc(sizeof(MenuItem)));
    if (copy == nullptr) return -1;
    *copy = *item;
    // Replaces whatever id the caller passed. The id is the base plus the index in the array, the
    // relation the lookup depends on, so single items cannot be removed without shifting the ids
    // after them.
    copy->id = MENU_DYNAMIC_ITEM_BASE + s_dynamic_count;
    s_dynamic[s_dynamic_count++] = copy;
    return copy->id;
}

// Ends all dynamic ids and pointers at once; the next item added starts again at
// MENU_DYNAMIC_ITEM_BASE, so an id kept from before may then name a different item. With no items
// it does nothing harmful, as free accepts null.
void MENU_TMenuItem_DeleteAllDynamicItems() {
    MENU_TRACE_SCOPE();
    for (int32_t i = 0; i < s_dynamic_count; ++i) std::free(s_dynamic[i]);
    std::free(s_dynamic);
    s_dynamic = nullptr;
    s_dynamic_count = 0;
    // Has to be cleared together with the pointer: with a capacity left over, the next addition
    // would skip the allocation and write through a null array.
    s_dynamic_capacity = 0;
}

// The valid dynamic ids run from MENU_DYNAMIC_ITEM_BASE to the base plus this count less one.
int32_t MENU_TMenuItem_GetDynamicItemCount() {
    MENU_TRACE_SCOPE();
    return s_dynamic_count;
}
