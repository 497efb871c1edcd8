// The movie play screen's model: what the movie play operations keep across the screen's
// states (exit type with its priorities, error and playback-active flags, the HDMI change, the
// YUV mute, the auto-power-off status, the step direction and the volume), and the movie
// information items the screen's display reads. Everything runs in tsk_app.
#pragma once

#include <cstdint>

#include "app/core/app/app_evth.h"

// The states of the movie play screen (play type 7110).
constexpr uint32_t PLAY_MOVIE_ENTER = 8001;
constexpr uint32_t PLAY_MOVIE_LEAVE = 8002;
constexpr uint32_t PLAY_MOVIE_PREPARE = 8003;
constexpr uint32_t PLAY_MOVIE_READY = 8004;
constexpr uint32_t PLAY_MOVIE_START = 8005;
constexpr uint32_t PLAY_MOVIE_PLAY = 8006;
constexpr uint32_t PLAY_MOVIE_PAUSE = 8007;
constexpr uint32_t PLAY_MOVIE_REV = 8008;
constexpr uint32_t PLAY_MOVIE_CUE = 8009;
constexpr uint32_t PLAY_MOVIE_SLOW_REV = 8010;
constexpr uint32_t PLAY_MOVIE_SLOW_FWD = 8011;
constexpr uint32_t PLAY_MOVIE_END = 8012;
constexpr uint32_t PLAY_MOVIE_VOLUME = 8013;
constexpr uint32_t PLAY_MOVIE_WAIT = 8014;
constexpr uint32_t PLAY_MOVIE_NEIGHBOUR = 8015;
constexpr uint32_t PLAY_MOVIE_NO_CONTENTS = 8016;
constexpr uint32_t PLAY_MOVIE_CHG_STATE = 8017;
// Deleting the movie shown: the progress, the error and certification dialogs, the question.
constexpr uint32_t PLAY_MOVIE_DEL_PROGRESS = 8018;
constexpr uint32_t PLAY_MOVIE_DEL_ERROR = 8019;
constexpr uint32_t PLAY_MOVIE_DEL_CERT = 8020;
constexpr uint32_t PLAY_MOVIE_DEL_ASK = 8021;
constexpr uint32_t PLAY_MOVIE_ERROR = 8022;
constexpr uint32_t PLAY_MOVIE_HDMI = 8023;
constexpr uint32_t PLAY_MOVIE_INHIBIT = 8024;

// The movie slideshow (play type 7112): each state has the role of a movie play state.
constexpr uint32_t PLAY_MSLD_ENTER = 8081;
constexpr uint32_t PLAY_MSLD_LEAVE = 8082;
constexpr uint32_t PLAY_MSLD_PREPARE = 8083;
constexpr uint32_t PLAY_MSLD_START = 8084;
constexpr uint32_t PLAY_MSLD_PLAY = 8085;
constexpr uint32_t PLAY_MSLD_VOLUME = 8087;
constexpr uint32_t PLAY_MSLD_WAIT = 8088;
constexpr uint32_t PLAY_MSLD_NEIGHBOUR = 8089;
constexpr uint32_t PLAY_MSLD_CHG_STATE = 8090;
constexpr uint32_t PLAY_MSLD_NO_CONTENTS = 8091;
constexpr uint32_t PLAY_MSLD_HDMI = 8092;
constexpr uint32_t PLAY_MSLD_INHIBIT = 8093;
constexpr uint32_t PLAY_MSLD_ERROR = 8094;
constexpr uint32_t PLAY_MCR_MOVIE_SLIDE = 7112;
// Its AVCHD variant (play type 7113): the AVCHD movies in recording order, states of the same
// roles and the same scene events.
constexpr uint32_t PLAY_MSLA_ENTER = 8101;
constexpr uint32_t PLAY_MSLA_LEAVE = 8102;
constexpr uint32_t PLAY_MSLA_PREPARE = 8103;
constexpr uint32_t PLAY_MSLA_START = 8104;
constexpr uint32_t PLAY_MSLA_PLAY = 8105;
constexpr uint32_t PLAY_MSLA_VOLUME = 8107;
constexpr uint32_t PLAY_MSLA_WAIT = 8108;
constexpr uint32_t PLAY_MSLA_NEIGHBOUR = 8109;
constexpr uint32_t PLAY_MSLA_CHG_STATE = 8110;
constexpr uint32_t PLAY_MSLA_NO_CONTENTS = 8111;
constexpr uint32_t PLAY_MSLA_HDMI = 8112;
constexpr uint32_t PLAY_MSLA_INHIBIT = 8113;
constexpr uint32_t PLAY_MSLA_ERROR = 8114;
constexpr uint32_t PLAY_MCR_MOVIE_SLIDE_AVCHD = 7113;
// The movie play state of the same role (the state itself outside the slideshow).
uint32_t app_MoviePlay_RoleOf(uint32_t state);

// The scene events that enter them (the slideshow's states by the same events).
constexpr uint32_t QVT_MOVIE_LEAVE = 8401;
constexpr uint32_t QVT_MOVIE_CHG_STATE = 8402;
constexpr uint32_t QVT_MOVIE_NO_CONTENTS = 8403;
constexpr uint32_t QVT_MOVIE_WAIT = 8410;
constexpr uint32_t QVT_MOVIE_START = 8411;
constexpr uint32_t QVT_MOVIE_PREPARE = 8412;
constexpr uint32_t QVT_MOVIE_NEIGHBOUR = 8413;
constexpr uint32_t QVT_MOVIE_ERROR = 8414;
constexpr uint32_t QVT_MOVIE_PLAY = 8420;
constexpr uint32_t QVT_MOVIE_PAUSE = 8421;
constexpr uint32_t QVT_MOVIE_READY = 8422;
constexpr uint32_t QVT_MOVIE_CUE = 8423;
constexpr uint32_t QVT_MOVIE_REV = 8424;
constexpr uint32_t QVT_MOVIE_SLOW_FWD = 8425;
constexpr uint32_t QVT_MOVIE_SLOW_REV = 8426;
constexpr uint32_t QVT_MOVIE_END = 8427;
constexpr uint32_t QVT_MOVIE_INHIBIT = 8428;
constexpr uint32_t QVT_MOVIE_VOLUME_CHG = 8429;  // in the wait state: into or out of the volume
constexpr uint32_t QVT_MOVIE_FORCE = 8430;       // in the wait state: on without the server
constexpr uint32_t QVT_MOVIE_VOLUME = 4640;
constexpr uint32_t QVT_MOVIE_END_TIMER = 8440;
constexpr uint32_t QVT_MSLD_ERROR_TIMER = 8441;

// The media server's answers and notices.
constexpr uint32_t QVT_MPR_PLAY_ENTER_FIN = 16050;
constexpr uint32_t QVT_MPR_PLAY_EXIT_FIN = 16051;
constexpr uint32_t QVT_MPR_PLAY_MOVIE_FIN = 16052;
constexpr uint32_t QVT_MPR_PB_STOP_FIN = 16053;
constexpr uint32_t QVT_MPR_CHG_SPEED_FIN = 16054;
constexpr uint32_t QVT_MPR_CONTENT_INFO2_FIN = 16056;
constexpr uint32_t QVT_MPR_DELETE_FIN = 16070;  // the delete's end: word 0 its result
constexpr uint32_t QVT_MPR_PROTECT_FIN = 16071;  // the protection's end: word 0 its result
constexpr uint32_t QVT_MPR_PB_TIME = 16551;
constexpr uint32_t QVT_MPR_CHG_ENTRYID = 16552;
constexpr uint32_t QVT_MPR_PB_END = 16554;
constexpr uint32_t QVT_MPR_ARI_DATA_SET = 16555;
constexpr uint32_t QVT_MPR_CHG_MEDIA_STAT = 16700;
constexpr uint32_t QVT_MPR_USB_STAT = 16701;

// ---- the model ---------------------------------------------------------------------------------

// Playback not active, the YUV plane not muted: once, by the playback initialisation.
void app_MoviePlay_Reset();
// Clears the auto-power-off memo, the exit type and the HDMI change.
void app_MoviePlay_InitModel();
// Keeps `type` unless a type of higher or equal priority is held (types without a priority
// never replace a held one).
void app_MoviePlay_SetExitType(uint32_t type);
uint32_t app_MoviePlay_GetExitType();
uint32_t app_MoviePlay_ExitPriority(uint32_t type);
void app_MoviePlay_SetActive(uint32_t flag);
uint32_t app_MoviePlay_IsActive();
void app_MoviePlay_SetErrorFlag(uint32_t value);
uint32_t app_MoviePlay_GetErrorFlag();
void app_MoviePlay_SetHdmiFlag(uint32_t value);
uint32_t app_MoviePlay_GetHdmiFlag();
void app_MoviePlay_ClearHdmiFlag();
// Mutes (on) or unmutes the YUV plane through mode control, only when that changes the memo.
void app_MoviePlay_SetYuvMute(uint32_t on);
uint32_t app_MoviePlay_GetYuvMute();
// The auto-power-off status bit 0x20 of the current state (1 while the movie runs), set only
// when it changes.
void app_MoviePlay_SetApoStatus();
// The inhibit check: kind 1 play, 3 delete, 4 attribute change; the codec types of `mask` (1-4,
// else the camera's default) whose query reports no inhibit, selected in the play lists.
// 0, or 1 when a query failed or the kind is unknown.
int32_t app_MoviePlay_SelectCodecTypes(uint32_t kind, uint32_t mask, uint32_t* out);
// Draws the screen's display (except in the states that have none): 0, 1 refused.
int32_t app_MoviePlay_RequestDraw();
// Clears the plane once per entry, before the movie opens (the display follows later): 0, 1 refused.
int32_t app_MoviePlay_ClearPlane();

// Whether a picture of W x H counts as 16:9 (1440 x 1080 does).
bool app_MoviePlay_IsWide(uint32_t width, uint32_t height);

// The movie information items: 0 data valid, 1 content id, 2 {position, total} in ms, 3 count,
// 5 number in the medium, 6 in its date, 8 protection, 9 creation time (3 words), 10 folder,
// 11/12 size, 13 codec type, 14 duration, 15 quality.
struct PlayMovieItems {
    uint32_t valid;
    uint32_t content_id;
    uint32_t position, total;
    uint32_t count;
    uint32_t seq_in_media, seq_in_date;
    uint32_t protect;
    uint32_t creation[3];
    uint32_t folder;
    uint32_t width, height;
    uint32_t codec;
    uint32_t duration;
    uint32_t quality;
};
const PlayMovieItems* app_MoviePlay_GetItems();
// The volume working copy (16..23) and the state the adjuster returns to.
uint8_t app_MoviePlay_GetVolume();

// ---- the screen's display ----------------------------------------------------------------------

// The texts the display shows in a state: the playback status ("Paused", "Playing", ...), the
// elapsed and total time ("0:00:03 / 0:00:10"), the place among the movies ("2/3"), the
// recording date in the form of DATETIME_FORMAT, the volume ("Volume 20") and the message of a
// state without a picture; and the progress in percent (0-100).
struct PlayMovieOsd {
    char status[24];
    char time[32];
    char place[24];
    char date[32];
    char size[24];
    char volume[24];
    char message[48];
    uint32_t percent;
    bool full;  // the full list (PLAYDISP 16/17), else the compact one
};
void view_MovieOsdTexts(uint32_t state, PlayMovieOsd* out);
void view_HideOSD_Movie();
// The movie's codec beside its size: "AVCHD" (codec type 1), "MP4" (2), "MPEG-4" (4); "" for
// another type.
const char* view_MovieCodecText(uint32_t codec);
// Draws the codec's text into a text object of the movie screen: 0, or 1 (logged, the object
// blank) for a codec without a text, without a root or when the drawing failed.
int32_t view_SetOsd_CodecType(QvEngineObject* root, uint32_t object, uint32_t codec);
// The key guide's UI string in a movie state on an output kind (0 the panel): playing 1915
// (HDMI 1917); paused, slow and the error 1914 (1912); rewind 1923 (1925); fast forward 1919
// (1921); the slideshows' playing, volume and error states 1932 (1931); none (0xFFFF) in the
// others.
constexpr uint16_t PLAY_MOVIE_GUIDE_NONE = 0xFFFF;
uint16_t view_GetMovieGuideString(uint32_t state, uint32_t output_kind);
// Draws the key guide of `state` into a text object of the movie screen (a blank without
// one): 0, 1 without a root or when the drawing failed.
int32_t view_SetOsd_MovieGuide(QvEngineObject* root, uint32_t object, uint32_t state);
// The slideshow's display over the movie play's texts of the same role: its own display type
// (SLIDE_SHOW display 1 compact, 16 full), "Slideshow", no time or progress bar.
void view_MovieSlideOsdTexts(uint32_t role, PlayMovieOsd* out);
// The text of the playback status icon in `state` (the movie play's and both slideshows'
// states; in the volume adjusters the state it returns to counts): 1225 paused, 1205 playing,
// 1234, 1170, 1252, 1251 the trick speeds, 1204 otherwise.
uint32_t view_MovieStatusIconText(uint32_t state);
// The slideshow icon's text: 1249 while a movie is prepared, plays or is switched, 1264 otherwise.
uint32_t view_MovieSlideIconText(uint32_t state);
// The AVCHD slideshow's values: the AVCHD movies counted at its entry (0: the ordinary list),
// the first movie's place in the medium, and whether the first movie is still to be prepared.
struct PlayMovieSlideAvchd {
    uint32_t count;
    uint32_t first_position;
    bool first_play;
    uint32_t start, last;  // the content it started on, the one before it
};
PlayMovieSlideAvchd app_MovieSlide_GetAvchd();
// The creation time's date "2026-12-15", "DEC-15-2026" or "15-12-2026" by form 1, 2, 3
// ("###" for a month outside 1-12); empty for a zero record.
void view_MovieDateText(const uint32_t creation[3], uint8_t form, char* out, uint32_t size);
