// The slideshow settings screen: repeat, the interval (still images) or the movie type
// (movies, in the date view) and the still-image type, edited in the application's setting
// cache and written to the store when the slideshow starts. Opened from playback it starts
// the slideshow itself (its execute item). Application task only.
#include <cstdio>

#include "app/core/app/app_status.h"
#include "app/core/app/app_view.h"
#include "app/core/cmn.h"
#include "app/evnt/evnt_mgr.h"
#include "app/stg/stg.h"
#include "app/ui/dlg.h"
#include "app/ui/stg/stg_cmn.h"
#include "app/ui/stg/stg_local.h"
#include "mprsrv/src/cmn/mprsrv.h"

// The file's own names: a unity batch compiles it with the other screens beside it.
namespace stgslide {
namespace {

// Runs the slideshow settings as a small state machine of event tables: init loads the cache and
// builds the item table, layer 1 moves over the items, layer 2 moves over one item's values, and a
// busy state shows a dialog until it times out. The handlers and the drawing share s_slide, which
// holds cursors only; the chosen values live in the setting cache. A layer 2 move changes just an
// index, value_set copies it to the cache, and start() writes the cache to the store. Each entry
// to layer 1 rebuilds the indexes from the cache, which drops a choice that was not set.
constexpr uint32_t kKeySound = 9, kListSound = 10;
// Does two jobs: it closes both ends of each value array, and in the cache it marks a setting
// without a usable value.
constexpr uint8_t kNoValue = 187;
constexpr uint32_t kConfigItem = 0x10efa00;  // 7: a model without the movie-type choice
constexpr uint16_t kDlgRefused = 3351, kDlgRefusedPlay = 3355, kDlgRecording = 3586;
constexpr uint16_t kStrTitle = 876, kStrKeys = 2265;
constexpr uint32_t kEvDlgTimeout = 4143, kEvKeyDel = 3103, kEvKeySet = 3133, kEvCecSelect = 3752;

// The order is that of kItemGuides, which is indexed by Kind; a new kind needs its guide at the
// same place.
enum Kind { kInterval, kRepeat, kStillType, kExec, kCancel, kMovieType };
// The order is that of kLists and of SlideData::index; all three must change together.
enum List { kListInterval, kListRepeat, kListMovie, kListStill };

// Value bytes by list index (187 at both ends).
constexpr uint8_t kIntervalValues[] = {kNoValue, 1, 3, 5, 10, 30, kNoValue};
// "On" is 16 and "Off" is 1, in the order of kRepeatNames, so index 0 means on.
constexpr uint8_t kRepeatValues[] = {kNoValue, 16, 1, kNoValue};
constexpr uint8_t kMovieValues[] = {kNoValue, 1, 2, 3, kNoValue};
constexpr uint8_t kStillValues[] = {kNoValue, 1, 2, kNoValue};
// One choice list. The count leaves out the two end markers, so the value of index i is values[i +
// 1] while its name is names[i]. The guides of a list are consecutive from first_guide: the
// interval's five run from 3597 to 3601, the repeat's two are 3602 and 3603.
struct ListDef {
    uint32_t setting;
    const uint8_t* values;
    int32_t count;
    const char* const* names;
    uint16_t first_guide;
};
constexpr const char* kIntervalNames[] = {"1 Sec", "3 Sec", "5 Sec", "10 Sec", "30 Sec"};
constexpr const char* kRepeatNames[] = {"On", "Off"};
constexpr const char* kMovieNames[] = {"All", "AVCHD", "MP4"};
constexpr const char* kStillNames[] = {"All", "3D"};
// Indexed by List, not by Kind or by the row on the panel.
constexpr ListDef kLists[] = {
    {STG_PARAM_ID_SLIDE_SHOW_INTERVAL, kIntervalValues, 5, kIntervalNames, 3597},
    {STG_PARAM_ID_SLIDE_SHOW_REPEAT, kRepeatValues, 2, kRepeatNames, 3602},
    {STG_PARAM_ID_SLIDE_SHOW_CODECTYPE, kMovieValues, 3, kMovieNames, 3592},
    {STG_PARAM_ID_SLIDE_SHOW_IMG_TYPE, kStillValues, 2, kStillNames, 3595},
};
// By Kind: the interval, repeat, still type, execute, cancel and movie type guides.
constexpr uint16_t kItemGuides[] = {3588, 3589, 3590, 3585, 3587, 3591};

struct SlideData {
    Kind items[5];
    int32_t count;  // items of the table in use
    // A position in items, not a Kind; items[item] gives the kind.
    int32_t item;   // the current item
    // Both ends are included. The last can lie below count - 1, and the rows after it are then
    // drawn grey.
    int32_t first, last;  // the items the cursor may reach
    int32_t list;         // the open list
    // The position in each list, which layer 2 moves ahead of the cache until the value is set.
    int32_t index[4];     // by list
    // 1 while the items have the cursor, 2 while a value list has it; guide() picks its text by
    // this.
    int32_t guide_context;
};
SlideData s_slide{};

bool from_play() { return appstg_GetFromPlayFlag() != 0; }
bool date_view() { return stg_setting(STG_PARAM_ID_PLAYMODE, 1) != 1; }
bool no_movie_type() { return CMN_BkupRead(kConfigItem) == 7; }
int32_t redraw() { return view_stg_SendRequest(0) != 0 ? 1 : 0; }

// Turns a value into its list index by searching between the markers: interval 10 is values[4], so
// index 3.
int32_t index_in(const ListDef& l, uint8_t value) {
    for (int32_t i = 0; i < l.count; ++i)
        if (l.values[i + 1] == value) return i;
    // An unknown value falls back to the first choice, so the result can always index the list's
    // names.
    return 0;
}

}  // namespace
}  // namespace stgslide

// A movie type with something to show: AVCHD (2) and MP4 (3) need contents of their codec
// that the media database lets play; "all" is always enabled.
bool appStg_SlideShowMdl_IsMovieTypeEnableBySettingValue(uint8_t value) {
    // Everything but 2 and 3 passes, the marker 187 included, so a caller that must refuse the
    // marker has to test for it first.
    if (value != 2 && value != 3) return true;
    // The database numbers the codecs one lower than the setting does: 2 becomes 1 and 3 becomes
    // 2.
    uint32_t codec = value == 2 ? 1 : 2;
    bool avc = value == 2;
    uint32_t inhibit = 0, count = 0;
    // A query that fails counts as an inhibited codec; both end in a count of 0 and so in a
    // disabled type.
    if (MPRSRV_MEDIA_DB_GetMoviePlayInhInfo(codec, &inhibit) != 0 || inhibit != 0) {
        appstg_TraceInfo(avc ? "AVCHD checking db_status and inh was failed" : "AVCMP4 checking db_status and inh was failed");
        count = 0;
    } else if (MPRSRV_GetContentsCountByCodecType(codec, &count) != 0) {
        // Whatever a failed count query left in the variable must not enable the type.
        count = 0;
    }
    appstg_TraceInfo(avc ? "appStg_SlideShowMdl_IsMovieTypeEnableBySettingValue() = AVC=%d\n"
                         : "appStg_SlideShowMdl_IsMovieTypeEnableBySettingValue() = MP4=%d\n",
                     count);
    if (count == 0) {
        appstg_TraceInfo(avc ? "None of AVCHD contents" : "None of AVCMP4 contents");
        return false;
    }
    return true;
}
bool appStg_SlideShowMdl_IsMovieTypeEnable(int32_t index) {
    // The + 1 steps over the leading marker: index 1 reads value 2, AVCHD.
    return appStg_SlideShowMdl_IsMovieTypeEnableBySettingValue(stgslide::kMovieValues[index + 1]);
}
bool appStg_SlideShowMdl_IsStillTypeEnable(int32_t index) {
    // Value 1, "All", is enabled without a check; value 2, "3D", depends on the media selection.
    return stgslide::kStillValues[index + 1] != 2 || APP_IsMediaSelectItemEnabled();
}

// The indexes from the cached values; a cached 187 stops.
void appStg_SlideShowMdl_CursorPosUpdate() {
    using namespace stgslide;
    // Just one of the two lists is refreshed, the one the current view offers; the other keeps its
    // index.
    bool movie = date_view();
    uint8_t v = APP_StgCacheGet(movie ? STG_PARAM_ID_SLIDE_SHOW_CODECTYPE : STG_PARAM_ID_SLIDE_SHOW_INTERVAL);
    appstg_TraceInfo(movie ? "*MOVIE*\n" : "*STILL*\n", v);
    if (v == kNoValue) {
        appstg_TraceInfo("Invalid value loaded\n");
        // This leaves early, so the repeat and still-type indexes keep their former values too.
        return;
    }
    if (movie && !appStg_SlideShowMdl_IsMovieTypeEnableBySettingValue(v)) {
        appstg_TraceInfo("replace value\n");
        // Only the index falls back to "All"; the cache still holds the disabled value.
        v = 1;
    }
    s_slide.index[movie ? kListMovie : kListInterval] = index_in(kLists[movie ? kListMovie : kListInterval], v);
    uint8_t repeat = APP_StgCacheGet(STG_PARAM_ID_SLIDE_SHOW_REPEAT);
    if (repeat == kNoValue) return;
    s_slide.index[kListRepeat] = index_in(kLists[kListRepeat], repeat);
    uint8_t still = APP_StgCacheGet(STG_PARAM_ID_SLIDE_SHOW_IMG_TYPE);
    if (still == kNoValue) return;
    int32_t still_index = index_in(kLists[kListStill], still);
    if (!appStg_SlideShowMdl_IsStillTypeEnable(still_index)) {
        appstg_TraceInfo("replace value\n");
        // As for the movie type, the index alone is corrected here;
        // appStg_SlideShowMdl_StillTypeValueUpdate is what corrects the cache.
        still_index = 0;
    }
    s_slide.index[kListStill] = still_index;
}

// The item table, its bounds and the start item.
void appStg_SlideShowMdl_CursorPosInit() {
    using namespace stgslide;
    bool play = from_play(), movie = date_view();
    Kind second = movie ? kMovieType : kInterval;
    // Five entries are filled in whatever the opener; count and last decide how many are drawn and
    // how many can be reached. Execute must stay at position 3, where the cursor starts from
    // playback.
    const Kind table[5] = {kRepeat, second, kStillType, kExec, kCancel};
    for (int32_t i = 0; i < 5; ++i) s_slide.items[i] = table[i];
    s_slide.count = play ? 5 : 3;
    s_slide.first = 0;
    // From playback the cursor reaches Cancel at 4. Otherwise the still view ends at the still
    // type (2), and the date view at the movie type (1), or at Repeat (0) on a model without that
    // choice.
    s_slide.last = play ? 4 : movie ? (no_movie_type() ? 0 : 1) : 2;
    // From playback the cursor starts on the execute item, so one press of SET starts the
    // slideshow.
    s_slide.item = play ? 3 : 0;
    appStg_SlideShowMdl_CursorPosUpdate();
}

// A still type that can no longer be shown becomes "all" in the cache.
void appStg_SlideShowMdl_StillTypeValueUpdate() {
    using namespace stgslide;
    uint8_t still = APP_StgCacheGet(STG_PARAM_ID_SLIDE_SHOW_IMG_TYPE);
    // The marker is tested first because index_in would turn 187 into index 0.
    if (still != kNoValue && !appStg_SlideShowMdl_IsStillTypeEnable(index_in(kLists[kListStill], still))) {
        appstg_TraceInfo("replace value\n");
        APP_StgCacheSet(STG_PARAM_ID_SLIDE_SHOW_IMG_TYPE, 1);
    }
    // Rebuilds all indexes from the cache, so a position moved to in layer 2 but not yet set is
    // lost as well.
    appStg_SlideShowMdl_CursorPosUpdate();
}

// The open list's value into the cache: 0, or 1 for an end marker or a value not enabled.
int32_t appStg_SlideShowMdl_SaveStgValLv2() {
    using namespace stgslide;
    const ListDef& l = kLists[s_slide.list];
    int32_t index = s_slide.index[s_slide.list];
    uint8_t value = l.values[index + 1];
    // The markers make the indexes just outside the list, -1 and count, readable, and both are
    // refused here.
    if (value == kNoValue) return 1;
    if (s_slide.list == kListMovie) {
        appstg_TraceInfo("appStg_SlideShowMdl_SaveStgValLv2(): movie type\n");
        // Layer 2 lets the cursor rest on a disabled type, so the check has to come when the value
        // is set.
        if (!appStg_SlideShowMdl_IsMovieTypeEnable(index)) return 1;
    }
    if (s_slide.list == kListStill && !appStg_SlideShowMdl_IsStillTypeEnable(index)) return 1;
    appstg_TraceInfo("saved param: %d %d", value);
    APP_StgCacheSet(l.setting, value);
    return 0;
}

namespace stgslide {
namespace {

int32_t init_entry(const EvthContext* ctx) {
    appstg_TraceIn("evth_slideshow_InitStateEntry");
    for (uint32_t id : {STG_PARAM_ID_SLIDE_SHOW_INTERVAL, STG_PARAM_ID_SLIDE_SHOW_REPEAT,
                        STG_PARAM_ID_SLIDE_SHOW_CODECTYPE, STG_PARAM_ID_SLIDE_SHOW_IMG_TYPE})
        APP_StgCacheLoad(id);
    // Cleared before the indexes are built: CursorPosUpdate may stop at a 187, and the indexes it
    // did not reach must then be 0.
    s_slide = SlideData{};
    appStg_SlideShowMdl_CursorPosInit();
    uint8_t codec = 0;
    // Reads the setting through evth_Stg_GetValue, not from the cache; a failed read or a type
    // with nothing to play puts "All" (1) in the cache. The indexes built above are not touched,
    // layer1_entry builds them again.
    if (evth_Stg_GetValue(STG_PARAM_ID_SLIDE_SHOW_CODECTYPE, &codec) != 0 ||
        !appStg_SlideShowMdl_IsMovieTypeEnableBySettingValue(codec))
        APP_StgCacheSet(STG_PARAM_ID_SLIDE_SHOW_CODECTYPE, 1);
    // Every entry starts on all still images.
    APP_StgCacheSet(STG_PARAM_ID_SLIDE_SHOW_IMG_TYPE, 1);
    // A failed drawing stops here, and the event that leads to layer 1 is not posted.
    if (redraw() != 0) return 1;
    return evth_Post(ctx, QVT_STG_LAYER1_START);
}

int32_t layer1_entry(const EvthContext*) {
    // Coming back from layer 2 without setting a value ends here with the cached choice restored.
    appStg_SlideShowMdl_CursorPosUpdate();
    s_slide.guide_context = 1;
    if (mdl_stgcmn_StopDlgTimer() != 0) return 1;
    return redraw();
}

// Steps over the items, skipping the still type in the date view and the movie type on a
// model without it; an end changes nothing.
bool skipped(Kind k) { return (k == kStillType && date_view()) || (k == kMovieType && no_movie_type()); }
// Step is -1 or 1. From playback in the date view, a step down from the movie type (1) meets the
// still type at 2, skips it and lands on execute at 3.
template <int32_t Step>
int32_t item_move(const EvthContext*) {
    int32_t next = s_slide.item + Step;
    while (next >= s_slide.first && next <= s_slide.last && skipped(s_slide.items[next])) next += Step;
    // Nothing has been stored in s_slide yet, so a move that runs off the end, even after skipping
    // items, needs no undoing.
    if (next < s_slide.first || next > s_slide.last) return 0;
    s_slide.item = next;
    redraw();
    APP_SetDlgKeyMask(kKeySound, Step < 0 ? STG_KEY_UP : STG_KEY_DOWN);
    return 0;
}

// Writes the cache, then leaves for the slideshow of the chosen images.
int32_t start(const EvthContext* ctx) {
    // An event without parameters counts as 0, which the test below refuses when opened from
    // playback.
    uint32_t event = ctx->param_count > 0 ? static_cast<uint32_t>(ctx->params[0]) : 0;
    // The DEL key is bound straight to this handler, so from playback it does nothing; there the
    // start comes through the execute item, by SET or the CEC select. Event 3715 also reaches the
    // execute item but is refused here.
    if (from_play() && event != kEvKeySet && event != kEvCecSelect) return 0;
    // Must come before the still type is read back below, which decides the 3D check and the
    // target.
    for (uint32_t id : {STG_PARAM_ID_SLIDE_SHOW_INTERVAL, STG_PARAM_ID_SLIDE_SHOW_REPEAT,
                        STG_PARAM_ID_SLIDE_SHOW_CODECTYPE, STG_PARAM_ID_SLIDE_SHOW_IMG_TYPE})
        APP_StgCacheStore(id);
    uint8_t still = 0;
    if (evth_Stg_GetValue(STG_PARAM_ID_SLIDE_SHOW_IMG_TYPE, &still) != 0) return 1;
    bool s3d = still == 2;
    // 3D is refused while bit 0 of the recording activity is set. The four settings have been
    // stored by then and stay so.
    if (s3d && (EVNT_STAT_GetAppActForRec() & 1u) != 0) return evth_Post(ctx, QVT_STG_DLG_ERR_START);
    // With a transition value of 30 the target is 57 for 3D outside the date view and 48 for the
    // rest, so 3D in the date view gives 48. With another value it is 58 for 3D and 18 otherwise.
    int32_t target = APP_GetTransInfoStgMenu() == 30 ? (!date_view() && s3d ? 57 : 48) : (s3d ? 58 : 18);
    evth_stgcmn_SetTargetID(target);
    evth_Post(ctx, QVT_STG_JUDGE_LV_OVF_CHG_START);
    if (APP_GetOutputSignalType() != 0) APP_SetScreenStateBit(STG_SCREEN_BIT_HDMI, 1);
    APP_SetDlgKeyMask(kKeySound, STG_KEY_DEL);
    return 0;
}

int32_t item_set(const EvthContext* ctx) {
    List list = kListInterval;
    // The four setting items fall through to opening layer 2; execute and cancel return from
    // inside the switch.
    switch (s_slide.items[s_slide.item]) {
        case kInterval: list = kListInterval; break;
        case kRepeat: list = kListRepeat; break;
        case kStillType: list = kListStill; break;
        case kMovieType: list = kListMovie; break;
        case kExec: return start(ctx);
        case kCancel:
            // Cancel leaves without storing the cache, so values set on this screen are not
            // written by it.
            evth_stgcmn_SetTargetID(APP_GetTransInfoStgMenu() == 30 ? 35 : 19);
            evth_Post(ctx, QVT_STG_JUDGE_LV_OVF_CHG_START);
            APP_SetDlgKeyMask(kKeySound, STG_KEY_SET);
            return 0;
    }
    // Set before the event is posted, as the layer 2 handlers and the drawing use it to choose the
    // list.
    s_slide.list = list;
    APP_SetDlgKeyMask(kKeySound, STG_KEY_SET);
    return evth_Post(ctx, QVT_STG_LAYER2_START);
}

int32_t layer1_menu(const EvthContext* ctx) {
    // From playback MENU is swallowed; the cancel item is the way out there.
    if (from_play()) return 0;
    APP_SetDlgKeyMask(kKeySound, STG_KEY_CANCEL);
    return evth_stgcmn_ChgMenu(ctx);
}
int32_t unmount(const EvthContext* ctx) {
    return APP_GetTransInfoStgMenu() == 30 ? evth_stgcmn_ChgPlay(ctx) : evth_stgcmn_ChgMenu(ctx);
}
int32_t cec_exit(const EvthContext* ctx) {
    if (APP_GetTransInfoStgMenu() != 30) return evth_stgcmn_ChgMenu(ctx);
    // The same target as the cancel item has for a transition value of 30.
    evth_stgcmn_SetTargetID(35);
    return evth_Post(ctx, QVT_STG_JUDGE_LV_OVF_CHG_START);
}
int32_t hdmi_redraw(const EvthContext* ctx) {
    if (APP_GetTransInfoStgMenu() == 30) return evth_stgcmn_ChgPlay(ctx);
    APP_PostRedrawIfReady(ctx->engine);
    // Comes before the redraw because the rows show cached values: a still type no longer enabled
    // must be replaced first.
    appStg_SlideShowMdl_StillTypeValueUpdate();
    return redraw();
}
int32_t guide(const EvthContext* ctx) {
    // A timeout of another dialog timer is not this guide's concern.
    if (APP_CheckDlgTimerType(ctx->event_data[0]) != 0) return 0;
    if (s_slide.guide_context == 2) {
        int32_t index = s_slide.index[s_slide.list];
        // For example, 10 Sec is index 3 of the interval list: 3597 + 3 gives 3600.
        uint16_t id = static_cast<uint16_t>(kLists[s_slide.list].first_guide + index);
        // A movie type without playable contents keeps its guide number but is drawn through the
        // other request.
        if (s_slide.list == kListMovie && !appStg_SlideShowMdl_IsMovieTypeEnable(index)) return dlg_DrawReq_FnGuideEx(id);
        return dlg_DrawReq_FnGuide(id);
    }
    return dlg_DrawReq_FnGuide(kItemGuides[s_slide.items[s_slide.item]]);
}

int32_t layer2_entry(const EvthContext*) {
    // The indexes are not reloaded here; the list opens at the position layer1_entry took from the
    // cache.
    s_slide.guide_context = 2;
    if (mdl_stgcmn_StopDlgTimer() != 0) return 1;
    return redraw();
}
// Moves over the open list without skipping disabled values, which value_set refuses later. The
// cache is untouched, so the item row keeps showing the old value meanwhile.
template <int32_t Step>
int32_t value_move(const EvthContext*) {
    int32_t& index = s_slide.index[s_slide.list];
    int32_t next = index + Step;
    // The list does not wrap: from 30 Sec, index 4, a step down gives 5, equal to the count, and
    // is ignored.
    if (next < 0 || next >= kLists[s_slide.list].count) return 0;
    index = next;
    redraw();
    APP_SetDlgKeyMask(kListSound, Step < 0 ? STG_KEY_UP : STG_KEY_DOWN);
    return 0;
}
int32_t value_set(const EvthContext* ctx) {
    APP_SetDlgKeyMask(kListSound, STG_KEY_SET);
    if (appStg_SlideShowMdl_SaveStgValLv2() == 0) return evth_Post(ctx, QVT_STG_LAYER1_START);
    // A refused value leaves layer 2 open with the cursor where it was, and the guide depends on
    // who opened the screen.
    return dlg_DrawReq_InvGuide(from_play() ? kDlgRefusedPlay : kDlgRefused) != 0 ? 1 : 0;
}
int32_t value_menu(const EvthContext* ctx) {
    if (from_play()) return 0;
    APP_SetDlgKeyMask(kListSound, STG_KEY_CANCEL);
    // No value is saved; layer1_entry puts the index back from the cache.
    return evth_Post(ctx, QVT_STG_LAYER1_START);
}
// Unlike value_menu this also works when the screen was opened from playback.
int32_t value_cec_back(const EvthContext* ctx) {
    APP_SetDlgKeyMask(kListSound, STG_KEY_CANCEL);
    return evth_Post(ctx, QVT_STG_LAYER1_START);
}

int32_t busy_entry(const EvthContext*) { return dlg_DrawRequest(kDlgRecording, 0) != 0 ? 1 : 0; }
int32_t busy_timeout(const EvthContext* ctx) {
    // If the dialog cannot be erased, the busy state is kept.
    if (dlg_EraseGuide() != 0) return 1;
    return evth_Post(ctx, QVT_STG_LAYER1_START);
}

constexpr EvthHandlerRow kInit[] = {{EVTH_EVENT_STATE_ENTRY, init_entry}};
// SET, 3715 and the CEC select share item_set, while DEL goes to start() directly from any item.
constexpr EvthHandlerRow kLayer1[] = {
    {EVTH_EVENT_STATE_ENTRY, layer1_entry},
    {3061, evth_stgcmn_jobFuncNOP}, {3611, evth_stgcmn_jobFuncNOP},
    {kEvKeySet, item_set}, {3715, item_set}, {kEvCecSelect, item_set},
    {STG_EV_KEY_UP_ON, item_move<-1>}, {STG_EV_KEY_UP_REP, item_move<-1>}, {STG_EV_DIAL_FRONT_MINUS, item_move<-1>},
    {3632, item_move<-1>}, {3753, item_move<-1>}, {3754, item_move<-1>},
    {STG_EV_KEY_DOWN_ON, item_move<1>}, {STG_EV_KEY_DOWN_REP, item_move<1>}, {STG_EV_DIAL_FRONT_PLUS, item_move<1>},
    {3631, item_move<1>}, {3755, item_move<1>}, {3756, item_move<1>},
    {STG_EV_KEY_MENU, layer1_menu},
    {kEvKeyDel, start},
    {4022, unmount},
    {3708, evth_stgcmn_CecPlaySlideShow}, {3766, evth_stgcmn_CecPlaySlideShow},
    {3764, cec_exit}, {3765, cec_exit},
    {STG_EV_HDMI_REQ_REDRAW, hdmi_redraw},
    {STG_EV_HELPGUIDE_TIMEOUT, guide},
    {3763, evth_stgcmn_CecPlayIndex},
};
// The same move events as layer 1, here bound to the values. This table has no row for DEL.
constexpr EvthHandlerRow kLayer2[] = {
    {EVTH_EVENT_STATE_ENTRY, layer2_entry},
    {3061, evth_stgcmn_jobFuncNOP}, {3611, evth_stgcmn_jobFuncNOP},
    {kEvKeySet, value_set}, {3715, value_set}, {kEvCecSelect, value_set},
    {STG_EV_KEY_UP_ON, value_move<-1>}, {STG_EV_KEY_UP_REP, value_move<-1>},
    {STG_EV_DIAL_FRONT_MINUS, value_move<-1>}, {3632, value_move<-1>}, {3753, value_move<-1>},
    {3754, value_move<-1>},
    {STG_EV_KEY_DOWN_ON, value_move<1>}, {STG_EV_KEY_DOWN_REP, value_move<1>},
    {STG_EV_DIAL_FRONT_PLUS, value_move<1>}, {3631, value_move<1>}, {3755, value_move<1>}, {3756, value_move<1>},
    {STG_EV_KEY_MENU, value_menu}, {3713, value_menu},
    {3764, value_cec_back}, {3765, value_cec_back},
    {3392, evth_stgcmn_ChgRecNormal},
    {4022, unmount},
    {3708, evth_stgcmn_CecPlaySlideShow}, {3766, evth_stgcmn_CecPlaySlideShow},
    {STG_EV_HDMI_REQ_REDRAW, hdmi_redraw},
    {STG_EV_HELPGUIDE_TIMEOUT, guide},
    {3763, evth_stgcmn_CecPlayIndex},
};
// The timeout is the row that leads back to layer 1; the others after the entry hand over to the
// shared handlers.
constexpr EvthHandlerRow kBusy[] = {
    {EVTH_EVENT_STATE_ENTRY, busy_entry},
    {kEvDlgTimeout, busy_timeout},
    {3104, evth_stgcmn_ChgPlay}, {4022, evth_stgcmn_ChgPlay}, {4181, evth_stgcmn_ChgPlay},
    {STG_EV_HDMI_REQ_REDRAW, evth_stgcmn_ChgPlay}, {3707, evth_stgcmn_ChgPlay},
    {3801, evth_stgcmn_USB_IN}, {3302, evth_stgcmn_ChgPreOff},
    {3761, evth_stgcmn_ChgStgCecMenu}, {3762, evth_stgcmn_ChgStgCecMenu}, {3763, evth_stgcmn_CecPlayIndex},
    {3901, evth_stgcmn_ChgRecNormalDlg},
};

}  // namespace
}  // namespace stgslide

const EvthHandlerTable kStgSlideInitTable = evth_Table(stgslide::kInit);
const EvthHandlerTable kStgSlideLayer1Table = evth_Table(stgslide::kLayer1, &kStgRecExitTable);
const EvthHandlerTable kStgSlideLayer2Table = evth_Table(stgslide::kLayer2, &kStgRecExitTable);
const EvthHandlerTable kStgSlideBusyTable = evth_Table(stgslide::kBusy, &kStgRemoteKeyTable);

int32_t appStg_SlideItem() { return stgslide::s_slide.item; }

// The panel: the items with their cached values (the movie type in place of the interval in
// the date view; execute and cancel only from playback), and in layer 2 the open list's
// choice on the value line.
int32_t view_slideshow_Draw() {
    using namespace stgslide;
    const SlideData& d = s_slide;
    // State 3553 is the open value list; the other two slideshow states draw the items alone.
    bool layer2 = static_cast<uint32_t>(evth_GetNowState(APP_TYPE_STG)) == 3553;
    int32_t rc = view_stg_PanelTitle(kStrTitle);
    char row[48];
    // All five slots are drawn each time, so rows beyond the table are emptied with string 0 and
    // keep no earlier text.
    for (int32_t slot = 0; slot < 5; ++slot) {
        if (slot >= d.count) {
            rc |= view_stg_PanelRow(slot, 0, false, false);
            continue;
        }
        Kind k = d.items[slot];
        // Grey covers items the cursor steps over and items past its last position.
        bool grey = skipped(k) || slot > d.last;
        switch (k) {
            case kInterval: case kRepeat: case kStillType: case kMovieType: {
                List list = k == kInterval ? kListInterval : k == kRepeat ? kListRepeat : k == kStillType ? kListStill : kListMovie;
                const char* label = k == kInterval ? "Interval" : k == kRepeat ? "Repeat" : k == kStillType ? "Image Type" : "Movie Type";
                // The value the cache holds (layer 2 moves its own index over the list).
                uint8_t cached = APP_StgCacheGet(kLists[list].setting);
                // The index stands in only when the cache has no value; an unknown cached value
                // shows the first choice.
                int32_t shown = cached == kNoValue ? d.index[list] : index_in(kLists[list], cached);
                std::snprintf(row, sizeof row, "%s: %s", label, kLists[list].names[shown]);
                break;
            }
            case kExec: std::snprintf(row, sizeof row, "OK"); break;
            case kCancel: std::snprintf(row, sizeof row, "Cancel"); break;
        }
        rc |= view_stg_PanelRowText(slot, row, slot == d.item, grey);
    }
    if (layer2) {
        const ListDef& l = kLists[d.list];
        int32_t index = d.index[d.list];
        // A mark appears on the side where value_move can still go: the interval's first choice
        // has just ">", its last just "<".
        std::snprintf(row, sizeof row, "%s %s %s", index == 0 ? " " : "<", l.names[index], index == l.count - 1 ? " " : ">");
        rc |= view_stg_PanelValueText(row, true);
    } else {
        // Clears the value line left from layer 2.
        rc |= view_stg_PanelValue(0, nullptr, nullptr, false);
    }
    rc |= view_stg_PanelKeys(kStrKeys);
    // view_Stg takes exactly 1 as a failed drawing, so the combined results are reduced to 0 or 1.
    return rc != 0 ? 1 : 0;
}
