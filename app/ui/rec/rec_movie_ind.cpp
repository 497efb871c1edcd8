// The movie recording screen's indicators (see rec_movie_ind.h).
#include "app/ui/rec/rec_movie_ind.h"

#include <cstdio>

#include "app/core/app/app_status.h"
#include "app/stg/stg.h"
#include "app/ui/draw_osd.h"
#include "mprsrv/src/cmn/mprsrv.h"

// The file's own names: a unity batch compiles it with the other sources beside it.
namespace rec_movie_ind {
namespace {

constexpr uint32_t kWhite = 1, kRed = 12;
// The lines: the file format's and the movie size's (their values the menu's names), the sound
// switched off, the recording time left (or none left) and the temperature warning.
constexpr uint16_t kStrType = 2180, kStrSize = 2181, kStrSoundOff = 2182, kStrRemain = 2183, kStrNoTime = 2184,
                   kStrThermal = 2185;
constexpr uint16_t kStrAvchd = 331, kStrMp4 = 332;
// The thermal-error state of the warning that recording goes on under.
constexpr uint8_t kThermalWarning = 5;
constexpr uint8_t kSoundOn = 16;

uint8_t setting(uint32_t id) {
    uint8_t v = 0;
    return STG_GetValue(0, id, &v) == STG_OK ? v : 0;
}

// The information scene's lines the movie screen leaves free.
struct Lines {
    uint32_t type, size, remain, sound, warning;
};
const Lines& lines() {
    static const Lines l = {
        DRAW_OSD_RegisterPath("_qvroot.recinfon.Quality"), DRAW_OSD_RegisterPath("_qvroot.recinfon.Size"),
        DRAW_OSD_RegisterPath("_qvroot.recinfon.Flash"),   DRAW_OSD_RegisterPath("_qvroot.recinfon.Focus"),
        DRAW_OSD_RegisterPath("_qvroot.recinfon.Warning"),
    };
    return l;
}

int32_t put(QvEngineObject* root, uint32_t id, const uint16_t* text, uint32_t colour) {
    static const uint16_t kEmpty[] = {' ', 0};
    DrawOsdTextReq request{};
    request.root = root;
    request.object_id = id;
    request.text = text != nullptr ? text : kEmpty;
    request.colour = colour;
    request.horizontal = 1;
    return DRAW_OSD_SetText(&request) != 0 ? 1 : 0;
}
// A format with one value put in (ASCII of the value's own string, or a number).
int32_t put_format(QvEngineObject* root, uint32_t id, uint16_t format, const char* value, uint32_t colour) {
    uint16_t text[96] = {};
    if (DRAW_OSD_FormatStringAscii(format, value, "", "", sizeof text, text) != 0) return 1;
    return put(root, id, text, colour);
}
int32_t put_named(QvEngineObject* root, uint32_t id, uint16_t format, uint16_t name) {
    const uint16_t* value = name != 0 ? DRAW_OSD_GetString(name, 1) : nullptr;
    if (value == nullptr) return put(root, id, nullptr, kWhite);
    char ascii[48] = {};
    for (size_t i = 0; value[i] != 0 && i + 1 < sizeof ascii; ++i) ascii[i] = value[i] < 0x80 ? static_cast<char>(value[i]) : '?';
    return put_format(root, id, format, ascii, kWhite);
}

}  // namespace

uint16_t type_string() {
    switch (setting(STG_PARAM_ID_MOVIE_TYPE)) {
        case 1: return kStrAvchd;
        case 2:
        case 3: return kStrMp4;
        default: return 0;
    }
}

// Each file format numbers its sizes as the media server reads them to choose the recording:
// AVCHD 1 (1920x1080); MP4 2 (1440x1080) and 3 (VGA); the second MP4 set 4 (1280x720 fine), 5
// (1280x720 standard) and 3 (VGA); the menu's names of each. All but VGA record a 16:9 picture.
struct SizeRow {
    uint8_t type, size;
    uint16_t string;
    bool wide;
};
constexpr SizeRow kSizes[] = {{1, 1, 326, true},  {2, 2, 324, true}, {2, 3, 325, false},
                              {3, 4, 327, true},  {3, 5, 328, true}, {3, 3, 329, false}};
const SizeRow* size_row() {
    const uint8_t type = setting(STG_PARAM_ID_MOVIE_TYPE), size = setting(STG_PARAM_ID_MOVIE_SIZE);
    for (const SizeRow& row : kSizes)
        if (row.type == type && row.size == size) return &row;
    return nullptr;
}

uint16_t size_string() {
    const SizeRow* row = size_row();
    return row != nullptr ? row->string : 0;
}

bool sound_off() { return setting(STG_PARAM_ID_MOVIE_SOUND) != kSoundOn; }

int32_t remain_minutes() {
    uint64_t seconds = 0;
    if (MPRSRV_GetRemainRecTime(&seconds) != 0) return -1;
    uint64_t minutes = seconds / 60;
    return static_cast<int32_t>(minutes > 999 ? 999 : minutes);
}

bool thermal_mark() { return APP_GetThermalErrState() == kThermalWarning; }

int32_t draw_type(QvEngineObject* root) { return put_named(root, lines().type, kStrType, type_string()); }
int32_t draw_size(QvEngineObject* root) { return put_named(root, lines().size, kStrSize, size_string()); }
int32_t draw_sound(QvEngineObject* root) {
    return put(root, lines().sound, sound_off() ? DRAW_OSD_GetString(kStrSoundOff, 1) : nullptr, kWhite);
}
int32_t draw_remain(QvEngineObject* root) {
    const int32_t minutes = remain_minutes();
    if (minutes < 0) return put(root, lines().remain, nullptr, kWhite);
    if (minutes == 0) return put(root, lines().remain, DRAW_OSD_GetString(kStrNoTime, 1), kRed);
    char number[12];  // any int
    std::snprintf(number, sizeof number, "%d", static_cast<int>(minutes));
    return put_format(root, lines().remain, kStrRemain, number, kWhite);
}
int32_t draw_thermal(QvEngineObject* root) {
    return put(root, lines().warning, thermal_mark() ? DRAW_OSD_GetString(kStrThermal, 1) : nullptr, kRed);
}

}  // namespace rec_movie_ind

uint16_t view_rec_MovieTypeString() { return rec_movie_ind::type_string(); }
uint16_t view_rec_MovieSizeString() { return rec_movie_ind::size_string(); }
bool view_rec_MovieWide() {
    const rec_movie_ind::SizeRow* row = rec_movie_ind::size_row();
    return row != nullptr && row->wide;
}
bool view_rec_MovieSoundOff() { return rec_movie_ind::sound_off(); }
int32_t view_rec_MovieRemainMinutes() { return rec_movie_ind::remain_minutes(); }
bool view_rec_ThermalMark() { return rec_movie_ind::thermal_mark(); }

int32_t view_rec_SetMovieType(QvEngineObject* root, uint32_t) { return rec_movie_ind::draw_type(root); }
int32_t view_rec_SetMovieSize(QvEngineObject* root, uint32_t) { return rec_movie_ind::draw_size(root); }
int32_t view_rec_SetMovieSound(QvEngineObject* root, uint32_t) { return rec_movie_ind::draw_sound(root); }
int32_t view_rec_SetMovieRemain(QvEngineObject* root, uint32_t) { return rec_movie_ind::draw_remain(root); }
int32_t view_rec_SetThermal(QvEngineObject* root, uint32_t) { return rec_movie_ind::draw_thermal(root); }

int32_t view_rec_SetMovieIndicators(QvEngineObject* root, uint32_t layout) {
    int32_t rc = view_rec_SetMovieType(root, layout);
    rc |= view_rec_SetMovieSize(root, layout);
    rc |= view_rec_SetMovieSound(root, layout);
    rc |= view_rec_SetMovieRemain(root, layout);
    rc |= view_rec_SetThermal(root, layout);
    return rc;
}
