// The area setting screen: the home time zone from a list of 30 and the summer-time flag, with
// the chosen zone's current time, redrawn once a second. From the menu the choice is written
// on the confirmation dialog; at the first start it is handed to the date and time screen,
// which writes it on its own confirmation. Application task only (the clock timer's callback
// runs in the timer task and only posts).
#include <atomic>
#include <cstdio>

#include "app/core/app/app.h"
#include "app/core/app/app_status.h"
#include "app/core/app/app_view.h"
#include "app/stg/stg.h"
#include "app/sys/sys_rtc.h"
#include "app/sys/sys_timer.h"
#include "app/ui/dlg.h"
#include "app/ui/draw_osd.h"
#include "app/ui/stg/stg_area.h"
#include "app/ui/stg/stg_cmn.h"
#include "app/ui/stg/stg_local.h"

namespace {

// The zones in cursor order: TIMEZONE value and the text of the zone's name.
struct Zone {
    uint8_t value;
    uint16_t text;
};
constexpr Zone kZones[STG_AREA_ZONES] = {
    {149, 1615}, {147, 1616}, {145, 1617}, {143, 1618}, {141, 1619}, {139, 1620}, {137, 1621}, {135, 1622},
    {134, 1623}, {133, 1624}, {131, 1625}, {129, 1626}, {1, 1627},   {3, 1628},   {5, 1629},   {7, 1630},
    {8, 1631},   {9, 1632},   {10, 1633},  {11, 1634},  {12, 1635},  {13, 1636},  {14, 1637},  {15, 1638},
    {17, 1639},  {19, 1640},  {20, 1641},  {21, 1642},  {23, 1643},  {25, 1644},
};

constexpr uint16_t kAppEvtAreaTimer = 52;
constexpr uint16_t kDlgArea = 1805;
constexpr uint32_t kAreaSound = 7;
constexpr uint8_t kAreaSummerOn = 16, kAreaSummerOff = 1;
constexpr uint8_t kAreaNoTimer = 255;
constexpr uint16_t kStrAreaTitle = 1612, kStrAreaSummer = 1888, kStrAreaOn = 969, kStrAreaOff = 968, kStrAreaKeys = 2265;

StgAreaSts s_area{};
uint8_t s_timer = kAreaNoTimer;
std::atomic<uint8_t> s_timer_flag{0};

bool area_first_start() { return appstg_GetDateBootFlag() != 0; }

int32_t area_timer_up(uint8_t) {
    s_timer_flag.store(0);
    return APP_PostEvent(APP_SRC_APP, kAppEvtAreaTimer, nullptr, 0) == 0 ? 0 : 1;
}
void area_start_timer() {
    SysTimerSetting setting{1, 1000};
    uint8_t number = kAreaNoTimer;
    if (SYS_TIMER_Start(&setting, area_timer_up, &number) != 0) {
        appstg_TraceInfo("evth_area: clock timer");
        return;
    }
    s_timer = number;
    s_timer_flag.store(1);
}
// Only a timer still pending is stopped: once it has fired the timer manager has given its
// number back, and the number may be another owner's by now (the screen may have been left
// through an exit key with the timer running).
void area_stop_timer() {
    if (s_timer != kAreaNoTimer && s_timer_flag.exchange(0) != 0) SYS_TIMER_Stop(s_timer);
    s_timer = kAreaNoTimer;
    s_timer_flag.store(0);
}

int32_t area_redraw() { return view_stg_SendRequest(0) != 0 ? 1 : 0; }

}  // namespace

const StgAreaSts* appStg_AreaMdl_Get() { return &s_area; }
uint8_t appStg_AreaMdl_ZoneValue(int32_t index) {
    return index >= 0 && index < STG_AREA_ZONES ? kZones[index].value : kZones[0].value;
}
uint16_t appStg_AreaMdl_ZoneText(int32_t index) {
    return index >= 0 && index < STG_AREA_ZONES ? kZones[index].text : kZones[0].text;
}

void appStg_AreaMdl_InitialSts() {
    s_area = StgAreaSts{};
    uint8_t zone = stg_setting(STG_PARAM_ID_TIMEZONE, 0);
    appstg_TraceInfo("LastMode = %d\n", zone);
    for (int32_t i = 0; i < STG_AREA_ZONES; ++i) {
        if (kZones[i].value == zone) {
            s_area.index = i;
            appstg_TraceInfo("found\n");
            break;
        }
    }
    s_area.summer = stg_setting(STG_PARAM_ID_SUMMERTIME, kAreaSummerOff) == kAreaSummerOn ? 1 : 0;
    appstg_TraceInfo("SummerTime = %d\n", s_area.summer);
}

void appStg_AreaMdl_Move(int32_t delta) {
    s_area.index = ((s_area.index + delta) % STG_AREA_ZONES + STG_AREA_ZONES) % STG_AREA_ZONES;
}
void appStg_AreaMdl_ToggleSummer() { s_area.summer = s_area.summer != 0 ? 0 : 1; }

int32_t appStg_AreaMdl_SetCurrValue() {
    appstg_TraceInfo("*** appStg_AreaMdl_SetCurrValue\n");
    int32_t rc = stg_write(STG_PARAM_ID_TIMEZONE, appStg_AreaMdl_ZoneValue(s_area.index));
    rc |= stg_write(STG_PARAM_ID_SUMMERTIME, s_area.summer != 0 ? kAreaSummerOn : kAreaSummerOff);
    return rc;
}

int32_t appStg_AreaMdl_ZoneTime(SysRtcDateTime* out) {
    if (out == nullptr || SYS_RTC_GetDateTime(out) != 0) return 1;
    int32_t zone = 0;
    if (SYS_RTC_GetZoneOffset(appStg_AreaMdl_ZoneValue(s_area.index), &zone) != 0) zone = 0;
    int32_t move = zone + (s_area.summer != 0 ? 3600 : 0) - SYS_RTC_GetLocalOffset();
    return SYS_RTC_GetRtcAddXSec(out, move) != 0 ? 1 : 0;
}

namespace {

int32_t area_init(const EvthContext* ctx) {
    appstg_TraceIn("evth_area_InitStateEntry");
    appStg_AreaMdl_InitialSts();
    if (mdl_stgcmn_StopDlgTimer() != 0) return 1;
    area_stop_timer();
    area_start_timer();
    return evth_Post(ctx, QVT_STG_LAYER1_START);
}

int32_t area_layer(const EvthContext*) {
    appstg_TraceInfo(area_first_start() ? "Trans = APP_START_STG_DATE_BOOT\n" : "Trans = NORMAL\n");
    return area_redraw();
}

template <uint32_t Key>
int32_t area_summer(const EvthContext*) {
    appStg_AreaMdl_ToggleSummer();
    area_redraw();
    APP_SetDlgKeyMask(kAreaSound, Key);
    return 0;
}
// The left keys record key kind 7 and the right keys 6 here.
template <int32_t Delta, uint32_t Key>
int32_t area_move(const EvthContext*) {
    appStg_AreaMdl_Move(Delta);
    area_redraw();
    APP_SetDlgKeyMask(kAreaSound, Key);
    return 0;
}

int32_t area_set(const EvthContext* ctx) {
    APP_SetDlgKeyMask(kAreaSound, STG_KEY_SET);
    if (area_first_start()) {
        StgAreaHandover handover{appStg_AreaMdl_ZoneValue(s_area.index), appStg_AreaMdl_ZoneText(s_area.index),
                                 s_area.summer};
        appstg_SetAreaHandover(&handover);
        area_stop_timer();
        return evth_Post(ctx, QVT_STG_DATE_SETUP_START);
    }
    return evth_Post(ctx, QVT_STG_DATE_SETUP_CHECK_DLG_START);
}

int32_t area_menu(const EvthContext* ctx) {
    APP_SetDlgKeyMask(kAreaSound, STG_KEY_CANCEL);
    area_stop_timer();
    if (area_first_start()) {
        APP_TransToStgMenu(APP_START_STG_DATE_BOOT);
        return 0;
    }
    return evth_stgcmn_ChgMenu(ctx);
}

int32_t area_tick(const EvthContext*) {
    area_start_timer();
    return area_redraw();
}

int32_t area_repair(const EvthContext* ctx) {
    if (area_first_start()) return 0;
    area_stop_timer();
    return evth_stgcmn_ChgStgReapir(ctx);
}

int32_t area_check_draw(const EvthContext*) {
    return dlg_DrawReq_timeArea(kDlgArea, appStg_AreaMdl_ZoneText(s_area.index), s_area.summer) != 0 ? 1 : 0;
}
int32_t area_check_confirm(const EvthContext* ctx) {
    area_stop_timer();
    appStg_AreaMdl_SetCurrValue();
    dlg_EraseGuide();
    return evth_stgcmn_ChgMenu(ctx);
}
int32_t area_check_back(const EvthContext* ctx) {
    dlg_EraseGuide();
    return evth_Post(ctx, QVT_STG_LAYER1_START);
}
int32_t area_check_apo(const EvthContext* ctx) {
    dlg_EraseGuide();
    area_stop_timer();
    return evth_stgcmn_ChgAPO(ctx);
}
// The AE-lock keys leave for recording without the lock.
int32_t area_check_to_rec(const EvthContext* ctx) {
    dlg_EraseGuide();
    area_stop_timer();
    return evth_stgcmn_ChgRecNormal(ctx);
}
int32_t area_check_other(const EvthContext* ctx) {
    if (ctx->param_count < 1) return 1;
    EvthHandler handler = evth_stgcmn_ExitHandlerOf(static_cast<uint32_t>(ctx->params[0]));
    if (handler == nullptr) return 1;
    dlg_EraseGuide();
    area_stop_timer();
    return handler(ctx);
}

// The set-request dialog: at the first start the clock goes to the default date and the user
// is asked to set it; otherwise the date screen opens at once.
int32_t area_setreq_draw(const EvthContext*) { return dlg_DrawRequest(STG_DLG_SET_REQUEST, 654) != 0 ? 1 : 0; }
int32_t area_setreq_entry(const EvthContext* ctx) {
    appstg_TraceIn("evth_area_SetReqDlgStateEntry");
    if (!area_first_start()) return evth_Post(ctx, QVT_STG_DATE_SETUP_START);
    // A clock that cannot be set is traced; the dialog asks all the same, so that the user
    // sets the date next instead of facing an empty screen.
    SysRtcDateTime start{};
    if (SYS_RTC_GetInitialRtc(&start) != 0 || SYS_RTC_SetDateTime(&start) != 0)
        appstg_TraceInfo("evth_area_SetReqDlgStateEntry: default date");
    return area_setreq_draw(ctx);
}
int32_t area_setreq_exec(const EvthContext* ctx) {
    dlg_EraseGuide();
    return evth_Post(ctx, QVT_STG_DATE_SETUP_START);
}

constexpr EvthHandlerRow kAreaInit[] = {{EVTH_EVENT_STATE_ENTRY, area_init}};
constexpr EvthHandlerRow kAreaLayer[] = {
    {EVTH_EVENT_STATE_ENTRY, area_layer},
    {STG_EV_KEY_UP_ON, area_summer<STG_KEY_UP>},
    {STG_EV_KEY_UP_REP, area_summer<STG_KEY_UP>},
    {STG_EV_KEY_DOWN_ON, area_summer<STG_KEY_DOWN>},
    {STG_EV_KEY_DOWN_REP, area_summer<STG_KEY_DOWN>},
    {STG_EV_KEY_LEFT_ON, area_move<-1, STG_KEY_RIGHT>},
    {STG_EV_KEY_LEFT_REP, area_move<-1, STG_KEY_RIGHT>},
    {STG_EV_DIAL_FRONT_MINUS, area_move<-1, STG_KEY_RIGHT>},
    {STG_EV_KEY_RIGHT_ON, area_move<1, STG_KEY_LEFT>},
    {STG_EV_KEY_RIGHT_REP, area_move<1, STG_KEY_LEFT>},
    {STG_EV_DIAL_FRONT_PLUS, area_move<1, STG_KEY_LEFT>},
    {STG_EV_KEY_SET, area_set},
    {STG_EV_KEY_MENU, area_menu},
    {QVT_STG_AREA_TIMER_TIMEOUT, area_tick},
    {STG_EV_HELPGUIDE_TIMEOUT, evth_Nothing},
    {4310, area_repair},
};
constexpr EvthHandlerRow kAreaCheck[] = {
    {EVTH_EVENT_STATE_ENTRY, area_check_draw},
    {QVT_DLG_SELECT_EXEC, area_check_confirm},
    {QVT_DLG_SELECT_CANCEL, area_check_back},
    {STG_EV_KEY_MENU, area_check_back},
    {STG_EV_KEY_UP_ON, area_check_draw},
    {STG_EV_KEY_UP_REP, area_check_draw},
    {STG_EV_KEY_DOWN_ON, area_check_draw},
    {STG_EV_KEY_DOWN_REP, area_check_draw},
    {STG_EV_DIAL_FRONT_PLUS, area_check_draw},
    {STG_EV_DIAL_FRONT_MINUS, area_check_draw},
    {3631, area_check_draw},
    {3632, area_check_draw},
    {QVT_STG_AREA_TIMER_TIMEOUT, evth_Nothing},
    {4041, area_check_apo},
    {3903, evth_stgcmn_ChgMovieRecNormal},
    {4310, area_repair},
    {3051, area_check_other}, {3061, area_check_to_rec}, {3611, area_check_to_rec}, {3251, area_check_other}, {3252, area_check_other},
    {3104, area_check_other}, {STG_EV_SW_PWER_OFF, area_check_other}, {STG_EV_USB_IN, area_check_other},
    {STG_EV_KEY_MODE_MEDIA, area_check_other}, {3116, area_check_other}, {3065, area_check_other}, {3064, area_check_other},
    {3066, area_check_other}, {3111, area_check_other},
};

constexpr EvthHandlerRow kAreaSetReq[] = {
    {EVTH_EVENT_STATE_ENTRY, area_setreq_entry},
    {QVT_DLG_SELECT_EXEC, area_setreq_exec},
    {STG_EV_KEY_UP_ON, area_setreq_draw},
    {STG_EV_KEY_UP_REP, area_setreq_draw},
    {STG_EV_KEY_DOWN_ON, area_setreq_draw},
    {STG_EV_KEY_DOWN_REP, area_setreq_draw},
    {STG_EV_DIAL_FRONT_PLUS, area_setreq_draw},
    {STG_EV_DIAL_FRONT_MINUS, area_setreq_draw},
    {QVT_STG_AREA_TIMER_TIMEOUT, evth_Nothing},
    {4310, area_repair},
};

}  // namespace

const EvthHandlerTable kStgAreaSetReqTable = evth_Table(kAreaSetReq, &kStgSetReqDlgTable);
const EvthHandlerTable kStgAreaInitTable = evth_Table(kAreaInit);
const EvthHandlerTable kStgAreaLayerTable = evth_Table(kAreaLayer, &kStgRecExitTable);
const EvthHandlerTable kStgAreaCheckTable = evth_Table(kAreaCheck, &kStgDlgExitTable);

// The panel: the zone's name, its offset from UTC, its current time and summer time.
int32_t view_area_Layer1() {
    appstg_TraceInfo("view_area_Layer1\n");
    uint8_t value = appStg_AreaMdl_ZoneValue(s_area.index);
    appstg_TraceInfo("TZ = %d\n\n", value);
    char name[48] = "", row[64] = "", label[32] = "", on[8] = "";
    int32_t rc = view_stg_PanelTitle(kStrAreaTitle);
    view_stg_StringAscii(appStg_AreaMdl_ZoneText(s_area.index), name, sizeof name);
    // The arrows round the zone's name, unless they would push a long name off its row.
    std::snprintf(row, sizeof row, "< %s >", name);
    if (!view_stg_RowTextFits(row, false)) std::snprintf(row, sizeof row, "%s", name);
    rc |= view_stg_PanelRowText(0, row, true);
    int32_t offset = 0;
    SYS_RTC_GetZoneOffset(value, &offset);
    int32_t minutes = (offset < 0 ? -offset : offset) / 60;
    std::snprintf(row, sizeof row, "GMT%c%d:%02d", offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
    rc |= view_stg_PanelRowText(1, row, false);
    SysRtcDateTime t{};
    if (appStg_AreaMdl_ZoneTime(&t) == 0) {
        std::snprintf(row, sizeof row, "%04u-%02u-%02u %02u:%02u:%02u", t.year, t.month, t.day, t.hour, t.minute,
                      t.second);
    } else {
        std::snprintf(row, sizeof row, "--:--");
    }
    rc |= view_stg_PanelRowText(2, row, false);
    view_stg_StringAscii(kStrAreaSummer, label, sizeof label);
    view_stg_StringAscii(s_area.summer != 0 ? kStrAreaOn : kStrAreaOff, on, sizeof on);
    std::snprintf(row, sizeof row, "%s %s", label, on);
    rc |= view_stg_PanelRowText(3, row, false);
    rc |= view_stg_PanelRow(4, 0, false, false);
    rc |= view_stg_PanelValue(0, nullptr, nullptr, false);
    rc |= view_stg_PanelKeys(kStrAreaKeys);
    return rc != 0 ? 1 : 0;
}
