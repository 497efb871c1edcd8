#include "app/ui/play/play.h"

#include <cstddef>

#include "app/core/app/app_evth.h"
#include "app/core/app/app_status.h"
#include "app/core/cmn.h"
#include "app/ui/dlg.h"

namespace {

constexpr uint32_t kPlayStateStart = 7101;
constexpr uint32_t kTypeMax = 0x7F;

struct PlayManager {
    uint32_t one, index, zoom, slideshow;
    uint32_t play_state;
    uint32_t disp_state;
    uint32_t slideshow_state;
    PlayMediaInfo media;
};
PlayManager s_play;
uint32_t s_selMode = PLAY_SEL_NONE;  // written by the application task (and the debug monitor)
constexpr uint32_t kEraseGuides = 6;  // dlg_EraseRequest: the print guide dialogs

static_assert(offsetof(PlayMediaInfo, no_card) == 6 && offsetof(PlayMediaInfo, mounted) == 8,
              "the medium record's fields sit where the core reads them");

const EvthStateRow kNoStates[] = {{0, nullptr}};

constexpr int32_t kKeyPlay = 3104;
constexpr int32_t kKeyRemotePlay = 3707;
constexpr int32_t kSwitchPowerOff = 3302;
constexpr uint32_t kSettingPlayMode = 207;
constexpr uint8_t kPlayModeMovie = 2;

// Until the playback screens are built their listener takes only the changes that leave
// playback, as their change of state does: the PLAY key back to recording (type 1), the
// power switch to power-off with the play mode's next application (type 23). 0 when taken.
int32_t play_exit(int32_t count, const QvEvent* event) {
    int32_t id = 0;
    if (count < 1 || QvEvent_getParam(event, 0, &id) != QV_OK) return 1;
    switch (id) {
        case kKeyPlay:
        case kKeyRemotePlay:
            APP_SetScreenStateBit(0x80000000u, 1);
            APP_TransToRec(0);
            return 0;
        case kSwitchPowerOff: {
            uint8_t mode = 0;
            evth_Stg_GetValue(kSettingPlayMode, &mode);
            APP_SetTopNextAppType(mode == kPlayModeMovie ? 9 : 1);
            APP_TransToPowerOff();
            return 0;
        }
        default: return 1;
    }
}

uint32_t valid_or(uint32_t type, uint32_t fallback) { return type == 0 || type > kTypeMax ? fallback : type; }
uint32_t item_or(uint32_t item, uint32_t fallback) {
    int32_t value = CMN_BkupRead(item);
    return value < 0 ? fallback : valid_or(static_cast<uint32_t>(value), fallback);
}

}  // namespace

void evth_play_init() {
    s_play = PlayManager{};
    s_play.play_state = kPlayStateStart;
    s_play.one = item_or(0x210d800, 16);
    s_play.index = item_or(0x2120100, 3);
    s_play.zoom = item_or(0x2120200, 1);
    s_play.slideshow = item_or(0x2120900, 16);
    s_play.slideshow_state = 1;
    s_play.media.no_card = 1;
}

void play_SetdispTypeOnePlay(uint32_t type) { s_play.one = valid_or(type, 16); }
void play_SetdispTypeIndexPlay(uint32_t type) { s_play.index = valid_or(type, 3); }
void play_SetdispTypeZoomPlay(uint32_t type) { s_play.zoom = valid_or(type, 1); }
void play_SetdispTypeSlideShow(uint32_t type) { s_play.slideshow = valid_or(type, 16); }
uint32_t play_GetOnePlayDispType() { return s_play.one; }
uint32_t play_GetIndexPlayDispType() { return s_play.index; }
uint32_t play_GetZoomPlayDispType() { return s_play.zoom; }
uint32_t play_GetSlideShowDispType() { return s_play.slideshow; }
void play_SetPlayState(uint32_t value) { s_play.play_state = value; }
uint32_t play_GetPlayState() { return s_play.play_state; }
uint32_t app_PlayMng_GetDispState() { return s_play.disp_state; }
void play_ResetSelection() { evth_play_select_Reset(); }

int32_t evth_play_select_SetMode(uint32_t mode) {
    if (mode > PLAY_SEL_PRINT) return 2;
    s_selMode = mode;
    return 0;
}
uint32_t evth_play_select_GetMode() { return s_selMode; }
int32_t evth_play_select_IsMarkMode() { return s_selMode >= PLAY_SEL_DELETE && s_selMode <= PLAY_SEL_DPOF ? 1 : 0; }
int32_t evth_play_select_IsPrintMode() { return s_selMode == PLAY_SEL_PRINT ? 1 : 0; }
void evth_play_select_Reset() {
    if (s_selMode == PLAY_SEL_PRINT) dlg_EraseRequest(kEraseGuides);
    s_selMode = PLAY_SEL_NONE;
}
const PlayMediaInfo* play_GetMediaInfo() { return &s_play.media; }
uint32_t play_GetSlideshowState() { return s_play.slideshow_state; }
int32_t play_ResetDisplay() { return 0; }

int32_t evth_PlayListener(void* user, QvEngineContext* engine, int32_t count, const QvEvent* event, void* user2) {
    if (play_exit(count, event) == 0) return 0;
    return evth_StateDispatch(user, engine, count, event, user2, kNoStates, APP_TYPE_PLAY, 1);
}
