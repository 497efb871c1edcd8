// The date and time screen: the keys edit a working date record (year, month, day, hour,
// minute, summer time, date format) column by column; SET shows the confirmation dialog, and
// its confirmation writes the format, the summer-time flag and the clock. Nothing is written
// before that. Application task only.
#include "app/ui/stg/stg_date.h"

#include <cstdio>

#include "app/core/app/app_status.h"
#include "app/core/app/app_view.h"
#include "app/stg/stg.h"
#include "app/ui/dlg.h"
#include "app/ui/draw_osd.h"
#include "app/ui/stg/stg_cmn.h"
#include "app/ui/stg/stg_local.h"

namespace {

// The column lists, bracketed by -1 and 99 as the cursor's bounds.
constexpr int32_t kOrderYmd[] = {-1, STG_DATE_FIELD_SUMMER, 0, 1, 2, 3, 4, STG_DATE_FIELD_FORMAT, 99};
// Index 0 is the summer-time flag, 1 to 3 the date parts in display order, 4 and 5 the hour and
// minute, and 6 the format. Only the three date entries differ between the lists, so the other
// fields keep their column whatever the format.
constexpr int32_t kOrderMdy[] = {-1, STG_DATE_FIELD_SUMMER, 1, 2, 0, 3, 4, STG_DATE_FIELD_FORMAT, 99};
constexpr int32_t kOrderDmy[] = {-1, STG_DATE_FIELD_SUMMER, 2, 1, 0, 3, 4, STG_DATE_FIELD_FORMAT, 99};
// The pointer starts past the leading -1, so columns 0 to 6 index it directly, [-1] and [7] being
// the bounds. A format other than 1 or 2 gets the Y-M-D list.
const int32_t* order_of(int32_t format) {
    return format == 1 ? kOrderMdy + 1 : format == 2 ? kOrderDmy + 1 : kOrderYmd + 1;
}
constexpr int32_t kFormats = 3;
// The values the summer-time setting stores. The record itself holds 0 or 1, so Load and Save
// translate between the two.
constexpr uint8_t kSummerOn = 16, kSummerOff = 1;
constexpr int32_t kSummerSeconds = 3600;

constexpr uint32_t kSoundClass = 8;
constexpr uint16_t kStrDateTitle = 932, kStrSummer = 1888, kStrFormat = 1889, kStrOn = 969, kStrOff = 968,
                   kStrDateKeys = 2265;

// The one record shared by the handlers, the dialog and the view. Its order pointer is null until
// Load has run, and view_date_Draw indexes that pointer without a check, so the record must be
// loaded before the first draw.
StgDateRecord s_date{};

// Brings a value into first..last by going round, both bounds included. The span is added after
// the first remainder because % keeps the sign in C++: wrap(0, 1, 12) gives -1, then 11, then 12,
// so the step below January is December.
int32_t wrap(int32_t value, int32_t first, int32_t last) {
    int32_t span = last - first + 1;
    return first + ((value - first) % span + span) % span;
}

}  // namespace

int32_t appStg_DateMdl_DaysOf(uint16_t year, uint8_t month) {
    static constexpr int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // This guards the table index below, as month 0 would read before the array.
    if (month < 1 || month > 12) return 0;
    bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    return month == 2 && leap ? 29 : kDays[month - 1];
}

StgDateRecord* appStg_DateMdl_Get() { return &s_date; }

// The format, its order list and the summer flag are filled before the clock is read. When the
// read fails they are set already, while the date and time fields stay 0.
int32_t appStg_DateMdl_Load(StgDateRecord* record, bool first_start) {
    if (record == nullptr) return 1;
    *record = StgDateRecord{};
    record->column = 0;
    uint8_t format = stg_setting(STG_PARAM_ID_DATETIME_FORMAT, 1);
    // The setting counts from 1 and the record from 0: 2 becomes 1 (M-D-Y), 3 becomes 2 (D-M-Y),
    // and any other value falls back to 0 (Y-M-D). Save adds the 1 back.
    record->format = format == 2 ? 1 : format == 3 ? 2 : 0;
    record->order = order_of(record->format);
    record->summer = stg_setting(STG_PARAM_ID_SUMMERTIME, kSummerOff) == kSummerOn ? 1 : 0;
    SysRtcDateTime now{};
    int32_t rc = first_start ? SYS_RTC_GetInitialRtc(&now) : SYS_RTC_GetDateTime(&now);
    if (rc != 0) {
        appstg_TraceInfo("appStg_DateMdl_Load: clock read", static_cast<uint32_t>(rc));
        return 1;
    }
    // A year outside the range is wrapped, not clamped: 2009 becomes 2037 and 2000 becomes 2028.
    // The other parts fall back to their lowest value when out of range.
    record->year = static_cast<uint16_t>(wrap(now.year, STG_DATE_YEAR_FIRST, STG_DATE_YEAR_LAST));
    record->month = static_cast<uint8_t>(now.month >= 1 && now.month <= 12 ? now.month : 1);
    // The day limit depends on the year and month, so both must be settled in the record first.
    int32_t days = appStg_DateMdl_DaysOf(record->year, record->month);
    record->day = static_cast<uint8_t>(now.day >= 1 && now.day <= days ? now.day : 1);
    record->hour = static_cast<uint8_t>(now.hour <= 23 ? now.hour : 0);
    record->minute = static_cast<uint8_t>(now.minute <= 59 ? now.minute : 0);
    return 0;
}

// A null record, a record without an order list or a column outside 0 to 6 counts as the
// summer-time field, so callers get a valid field kind without checking.
int32_t appStg_DateMdl_Field(const StgDateRecord* record) {
    if (record == nullptr || record->order == nullptr || record->column < 0 || record->column >= STG_DATE_COLUMNS)
        return STG_DATE_FIELD_SUMMER;
    return record->order[record->column];
}

// Changes the field under the cursor and keeps the day valid for the resulting month. The fields
// wrap on their own without a carry: minute 59 plus one is 0 in the same hour. Only the
// summer-time case moves the date and time as a whole.
int32_t appStg_DateMdl_Step(StgDateRecord* r, int32_t delta) {
    if (r == nullptr) return 1;
    int32_t days = appStg_DateMdl_DaysOf(r->year, r->month);
    switch (appStg_DateMdl_Field(r)) {
        case STG_DATE_FIELD_YEAR:
            r->year = static_cast<uint16_t>(wrap(r->year + delta, STG_DATE_YEAR_FIRST, STG_DATE_YEAR_LAST));
            // No year step of one lands on a leap year from a leap year, nor does the wrap between
            // 2037 and 2010, so 29 February has no counterpart there and becomes the 28th.
            if (r->month == 2 && r->day == 29) r->day = 28;
            // A 29 February of a leap year stays valid only in another leap year.
            if (r->day > appStg_DateMdl_DaysOf(r->year, r->month)) r->day = static_cast<uint8_t>(appStg_DateMdl_DaysOf(r->year, r->month));
            return 0;
        case STG_DATE_FIELD_MONTH: {
            // December plus one is January of the same year. The day is then cut to the new
            // month's length, so 31 January becomes 28 or 29 February, and stepping back to
            // January does not bring the 31st back.
            r->month = static_cast<uint8_t>(wrap(r->month + delta, 1, 12));
            int32_t now = appStg_DateMdl_DaysOf(r->year, r->month);
            if (r->day > now) r->day = static_cast<uint8_t>(now);
            return 0;
        }
        // The month's length is the upper bound, so in a 30-day month the 30th plus one is the 1st
        // of that same month.
        case STG_DATE_FIELD_DAY: r->day = static_cast<uint8_t>(wrap(r->day + delta, 1, days)); return 0;
        case STG_DATE_FIELD_HOUR: r->hour = static_cast<uint8_t>(wrap(r->hour + delta, 0, 23)); return 0;
        case STG_DATE_FIELD_MINUTE: r->minute = static_cast<uint8_t>(wrap(r->minute + delta, 0, 59)); return 0;
        // Either direction toggles the flag; delta is not used. The flag changes first because the
        // sign of the hour's shift follows its new value: forward when it goes on, back when it
        // goes off.
        case STG_DATE_FIELD_SUMMER: {
            r->summer = r->summer != 0 ? 0 : 1;
            // The shift is made on a copy with seconds 0, and the record takes the moved date over
            // only after the call has succeeded.
            SysRtcDateTime moved{r->year, r->month, r->day, r->hour, r->minute, 0, 0};
            if (SYS_RTC_GetRtcAddXSec(&moved, r->summer != 0 ? kSummerSeconds : -kSummerSeconds) != 0) return 1;
            uint16_t year = moved.year;
            // The shift can cross a year's end and leave the supported range. From 23:30 on 31
            // December 2037 one hour forward lands in 2038, which becomes 2010; going back from
            // the first hour of 2010 gives 2037.
            if (year < STG_DATE_YEAR_FIRST) year = STG_DATE_YEAR_LAST;
            if (year > STG_DATE_YEAR_LAST) year = STG_DATE_YEAR_FIRST;
            r->year = year;
            r->month = moved.month;
            r->day = moved.day;
            if (r->day > appStg_DateMdl_DaysOf(r->year, r->month)) r->day = static_cast<uint8_t>(appStg_DateMdl_DaysOf(r->year, r->month));
            r->hour = moved.hour;
            r->minute = moved.minute;
            return 0;
        }
        case STG_DATE_FIELD_FORMAT:
            r->format = wrap(r->format + delta, 0, kFormats - 1);
            // The order list has to follow the format, or the cursor and the panel would use the
            // old sequence. The cursor stays on the format field, which is column 6 in each list.
            r->order = order_of(r->format);
            return 0;
        default: return 1;
    }
}

// Left from column 0 goes to column 6, and right from column 6 to column 0.
void appStg_DateMdl_Column(StgDateRecord* record, int32_t delta) {
    if (record == nullptr) return;
    record->column = wrap(record->column + delta, 0, STG_DATE_COLUMNS - 1);
}

// The three writes are not undone as a group. A failed format write stops before the others, a
// failed summer-time write is only traced and the clock is still set, and a refused clock returns
// 1 with the settings already written.
int32_t appStg_DateMdl_SaveTmpRtcData(const StgDateRecord* r) {
    if (r == nullptr) return 1;
    if (evth_Stg_SetValue(STG_PARAM_ID_DATETIME_FORMAT, static_cast<uint8_t>(r->format + 1)) != 0) return 1;
    if (evth_Stg_SetValue(STG_PARAM_ID_SUMMERTIME, r->summer != 0 ? kSummerOn : kSummerOff) != 0)
        appstg_TraceInfo("evth_Stg_SetValue error\n");
    SysRtcDateTime clock{r->year, r->month, r->day, r->hour, r->minute, 0, 0};
    if (SYS_RTC_SetDateTime(&clock) != 0) {
        appstg_TraceInfo("appStg_DateMdl_SaveTmpRtcData: the clock refused the date");
        return 1;
    }
    // Reached only once the clock has accepted the new date.
    SYS_RTC_Kick();
    return 0;
}

namespace {

// Asked again in each handler that needs it, since the first start changes where the screen leads:
// back to the area screen or on to recording, in place of the menu.
bool first_start() { return appstg_GetDateBootFlag() != 0; }

int32_t date_redraw() { return view_stg_SendRequest(0) != 0 ? 1 : 0; }

int32_t date_init(const EvthContext* ctx) {
    appstg_TraceIn("evth_date_InitStateEntry");
    // Returning without the post keeps the init state, so the set state is not entered with an
    // unread clock.
    if (appStg_DateMdl_Load(&s_date, first_start()) != 0) return 1;
    StgAreaHandover handover{};
    // At the first start the choice handed over from the area screen replaces the flag Load took
    // from the setting. Only the flag is set here; the hour is not shifted.
    if (first_start() && appstg_GetAreaHandover(&handover) != 0) s_date.summer = handover.summer != 0 ? 1 : 0;
    return evth_Post(ctx, QVT_STG_DATE_SETUP_START);
}

int32_t date_set_entry(const EvthContext*) {
    mdl_stgcmn_StopDlgTimer();
    return date_redraw();
}

// The table rows hold plain handlers that take only the context, so the direction and the key are
// fixed as template arguments. The screen is redrawn and the key reported even when the step
// fails, and the event counts as handled.
template <int32_t Delta, uint32_t Key>
int32_t date_step(const EvthContext*) {
    if (appStg_DateMdl_Step(&s_date, Delta) != 0) appstg_TraceInfo("evth_date: summer-time move failed");
    date_redraw();
    APP_SetDlgKeyMask(kSoundClass, Key);
    return 0;
}
// Built like date_step, but it moves the cursor and leaves the date alone.
template <int32_t Delta, uint32_t Key>
int32_t date_column(const EvthContext*) {
    appStg_DateMdl_Column(&s_date, Delta);
    date_redraw();
    APP_SetDlgKeyMask(kSoundClass, Key);
    return 0;
}

// Nothing is saved here. The post leads to the confirmation, and check_confirm does the writing.
int32_t date_set(const EvthContext* ctx) {
    APP_SetDlgKeyMask(kSoundClass, STG_KEY_SET);
    return evth_Post(ctx, QVT_STG_DATE_SETUP_CHECK_DLG_START);
}

int32_t back_to_area(const EvthContext*) {
    APP_TransToStgMenu(APP_START_STG_DATE_BOOT);
    return 0;
}

// At the first start MENU returns to the area screen; otherwise it goes to the menu. The edits in
// the record are not written either way.
int32_t date_menu(const EvthContext* ctx) {
    APP_SetDlgKeyMask(kSoundClass, STG_KEY_CANCEL);
    if (first_start()) return back_to_area(ctx);
    return evth_stgcmn_ChgMenu(ctx);
}

int32_t date_help(const EvthContext* ctx) {
    // A nonzero answer means the timeout is not one for this screen to act on, so it is dropped as
    // handled.
    if (APP_CheckDlgTimerType(ctx->event_data[0]) != 0) return 0;
    // Only the last and first columns have a guide here. The format's text number is the base plus
    // the format, so D-M-Y (2) asks for 5285; the summer-time text depends on the flag.
    if (s_date.column == STG_DATE_COLUMNS - 1) return dlg_DrawReq_FnGuide(static_cast<uint16_t>(5283 + s_date.format));
    if (s_date.column == 0) return dlg_DrawReq_FnGuide(s_date.summer != 0 ? 5287 : 5288);
    return 0;
}

// The event is swallowed at the first start, which keeps the user in the initial setup.
int32_t date_repair(const EvthContext* ctx) { return first_start() ? 0 : evth_stgcmn_ChgStgReapir(ctx); }

// ---- the confirmation dialog ------------------------------------------------------------------------

int32_t draw_check() {
    // The date in the screen's format with summer time; at the first start the zone chosen on the
    // area screen too.
    StgAreaHandover handover{};
    // Without the handover, or after the first start, the zone word passed to the dialog is 0.
    bool zone = first_start() && appstg_GetAreaHandover(&handover) != 0;
    DlgTimeRecord shown{s_date.year, s_date.month, s_date.day, s_date.hour, s_date.minute, 0,
                        static_cast<uint8_t>(s_date.format), zone ? static_cast<uint16_t>(handover.word) : uint16_t{0}, s_date.summer};
    int32_t rc = first_start() ? dlg_DrawReq_TimeFirst(&shown) : dlg_DrawReq_Time(&shown);
    return rc != 0 ? 1 : 0;
}
int32_t check_entry(const EvthContext*) { return draw_check(); }
int32_t check_redraw(const EvthContext*) { return draw_check(); }

// Writes the zone at the first start, then the record, and leaves the screen even when the save
// fails. The save result is kept and returned after the screen change, so the failure still
// reaches the caller; at the first start it is combined with the result of that change.
int32_t check_confirm(const EvthContext* ctx) {
    appstg_TraceIn("evth_date_CheckDlgExec");
    StgAreaHandover handover{};
    if (first_start() && appstg_GetAreaHandover(&handover) != 0) stg_write(STG_PARAM_ID_TIMEZONE, handover.area);
    int32_t saved = appStg_DateMdl_SaveTmpRtcData(&s_date);
    dlg_EraseGuide();
    if (first_start()) return evth_stgcmn_ChgRecNormal(ctx) | saved;
    evth_stgcmn_ChgMenu(ctx);
    return saved;
}

// Cancelling writes nothing. At the first start it goes back to the area screen, otherwise it
// posts the same event that date_init uses to start the setting.
int32_t check_back(const EvthContext* ctx) {
    dlg_EraseGuide();
    if (first_start()) return back_to_area(ctx);
    return evth_Post(ctx, QVT_STG_DATE_SETUP_START);
}

// Every other event of the dialog: the dialog goes, then the event leaves as in the set state.
int32_t check_leave(const EvthContext* ctx) {
    // The first parameter is used to look up the exit handler, so an event without parameters is
    // refused before it is read.
    if (ctx->param_count < 1) return 1;
    EvthHandler handler = evth_stgcmn_ExitHandlerOf(static_cast<uint32_t>(ctx->params[0]));
    // The lookup comes before the erase, so an event without an exit handler leaves the dialog on
    // the screen.
    if (handler == nullptr) return 1;
    dlg_EraseGuide();
    return handler(ctx);
}

// ---- the set-request dialog ---------------------------------------------------------------------


int32_t setreq_entry(const EvthContext* ctx) { return evth_Post(ctx, QVT_STG_DATE_SETUP_START); }
// Bound to the up, down and dial events, so each of them draws the dialog again.
int32_t setreq_draw(const EvthContext*) { return dlg_DrawRequest(STG_DLG_SET_REQUEST, 335) != 0 ? 1 : 0; }
int32_t setreq_exec(const EvthContext* ctx) {
    dlg_EraseGuide();
    return evth_Post(ctx, QVT_STG_DATE_SETUP_START);
}
// The dialog goes and the screen leaves for recording (the AE-lock keys of the confirmation too).
int32_t setreq_to_rec(const EvthContext* ctx) {
    dlg_EraseGuide();
    return evth_stgcmn_ChgRecNormal(ctx);
}

// A clock that cannot be read keeps the screen in its init state: MENU and the exit bindings
// still leave it.
constexpr EvthHandlerRow kDateInit[] = {{EVTH_EVENT_STATE_ENTRY, date_init}, {STG_EV_KEY_MENU, date_menu}};
// Up, down and the front dial change the value, while left, right, 3631 and 3632 move the cursor.
// The repeat events share the handlers of the first press, so holding a key goes on stepping.
constexpr EvthHandlerRow kDateSet[] = {
    {EVTH_EVENT_STATE_ENTRY, date_set_entry},
    {STG_EV_KEY_UP_ON, date_step<1, STG_KEY_UP>},
    {STG_EV_KEY_UP_REP, date_step<1, STG_KEY_UP>},
    {STG_EV_DIAL_FRONT_PLUS, date_step<1, STG_KEY_UP>},
    {STG_EV_KEY_DOWN_ON, date_step<-1, STG_KEY_DOWN>},
    {STG_EV_KEY_DOWN_REP, date_step<-1, STG_KEY_DOWN>},
    {STG_EV_DIAL_FRONT_MINUS, date_step<-1, STG_KEY_DOWN>},
    {STG_EV_KEY_LEFT_ON, date_column<-1, STG_KEY_LEFT>},
    {STG_EV_KEY_LEFT_REP, date_column<-1, STG_KEY_LEFT>},
    {3632, date_column<-1, STG_KEY_LEFT>},
    {STG_EV_KEY_RIGHT_ON, date_column<1, STG_KEY_RIGHT>},
    {STG_EV_KEY_RIGHT_REP, date_column<1, STG_KEY_RIGHT>},
    {3631, date_column<1, STG_KEY_RIGHT>},
    {STG_EV_KEY_SET, date_set},
    {STG_EV_KEY_MENU, date_menu},
    {STG_EV_HELPGUIDE_TIMEOUT, date_help},
    {4310, date_repair},
    // The AE-lock keys, the media key and the flash and lens events leave for recording, the
    // grip's EV key for the exposure compensation.
    {3061, evth_stgcmn_ChgRecNormal}, {3611, evth_stgcmn_ChgRecNormal}, {STG_EV_KEY_MODE_MEDIA, evth_stgcmn_ChgRecNormal},
    {3146, evth_stgcmn_ChgRecNormal}, {3201, evth_stgcmn_ChgRecNormal}, {3202, evth_stgcmn_ChgRecNormal},
    {3351, evth_stgcmn_ChgRecNormal}, {3352, evth_stgcmn_ChgRecNormal}, {3860, evth_stgcmn_ChgRecNormal},
    {3601, evth_stgcmn_ChgRecNormal}, {3708, evth_stgcmn_CecPlaySlideShow}, {3751, evth_stgcmn_ChgPreOff},
    {3621, evth_stgcmn_ChgExpCmp},
};
// The value and cursor events only redraw the dialog here and do not touch the record, so the date
// on display is the one check_confirm saves. MENU acts as cancel.
constexpr EvthHandlerRow kDateCheck[] = {
    {EVTH_EVENT_STATE_ENTRY, check_entry},
    {QVT_DLG_SELECT_EXEC, check_confirm},
    {QVT_DLG_SELECT_CANCEL, check_back},
    {STG_EV_KEY_MENU, check_back},
    {STG_EV_KEY_UP_ON, check_redraw},
    {STG_EV_KEY_UP_REP, check_redraw},
    {STG_EV_KEY_DOWN_ON, check_redraw},
    {STG_EV_KEY_DOWN_REP, check_redraw},
    {STG_EV_DIAL_FRONT_PLUS, check_redraw},
    {STG_EV_DIAL_FRONT_MINUS, check_redraw},
    {3631, check_redraw},
    {3632, check_redraw},
    {3903, evth_stgcmn_ChgMovieRecNormal},
    {4310, date_repair},
    {3051, check_leave}, {3061, setreq_to_rec}, {3611, setreq_to_rec}, {3251, check_leave}, {3252, check_leave},
    {3104, check_leave}, {STG_EV_SW_PWER_OFF, check_leave}, {STG_EV_USB_IN, check_leave},
    {STG_EV_KEY_MODE_MEDIA, check_leave}, {3116, check_leave}, {3065, check_leave}, {3064, check_leave},
    {3066, check_leave}, {3111, check_leave}, {4041, check_leave},
};

// The set-request dialog's events that both screens take alike: cancel, the keys of the
// display and of shooting and the lens-side switches leave for recording, the rest of the
// listed events as in the set state.
constexpr EvthHandlerRow kSetReqCommon[] = {
    {QVT_DLG_SELECT_CANCEL, setreq_to_rec}, {STG_EV_KEY_MENU, setreq_to_rec}, {3102, setreq_to_rec},
    {STG_EV_KEY_DEL, setreq_to_rec},        {3051, setreq_to_rec},            {3061, setreq_to_rec},
    {3611, setreq_to_rec},                  {3251, setreq_to_rec},            {3252, setreq_to_rec},
    {3201, setreq_to_rec},                  {3202, setreq_to_rec},            {3146, setreq_to_rec},
    {3351, setreq_to_rec},                  {3352, setreq_to_rec},            {3851, setreq_to_rec},
    {3852, setreq_to_rec},                  {3853, setreq_to_rec},            {3854, setreq_to_rec},
    {3855, setreq_to_rec},                  {3860, setreq_to_rec},            {3903, evth_stgcmn_ChgMovieRecNormal},
    {3104, check_leave}, {STG_EV_SW_PWER_OFF, check_leave}, {STG_EV_USB_IN, check_leave},
    {STG_EV_KEY_MODE_MEDIA, check_leave}, {3116, check_leave}, {3065, check_leave}, {3064, check_leave},
    {3066, check_leave}, {3111, check_leave}, {4041, check_leave},
};
// Holds only the rows particular to the date screen; the cancel, shooting and exit rows come from
// kSetReqCommon through the table chained below.
constexpr EvthHandlerRow kDateSetReq[] = {
    {EVTH_EVENT_STATE_ENTRY, setreq_entry},
    {QVT_DLG_SELECT_EXEC, setreq_exec},
    {STG_EV_KEY_UP_ON, setreq_draw},
    {STG_EV_KEY_UP_REP, setreq_draw},
    {STG_EV_KEY_DOWN_ON, setreq_draw},
    {STG_EV_KEY_DOWN_REP, setreq_draw},
    {STG_EV_DIAL_FRONT_PLUS, setreq_draw},
    {STG_EV_DIAL_FRONT_MINUS, setreq_draw},
    {4310, date_repair},
};

}  // namespace

// The tables are chained by address: the date screen's set-request table leads to this shared one,
// and this one to the dialog exits. The init and set states lead to the recording exits instead,
// as they have no dialog to erase.
const EvthHandlerTable kStgSetReqDlgTable = evth_Table(kSetReqCommon, &kStgDlgExitTable);
const EvthHandlerTable kStgDateSetReqTable = evth_Table(kDateSetReq, &kStgSetReqDlgTable);
const EvthHandlerTable kStgDateInitTable = evth_Table(kDateInit, &kStgRecExitTable);
const EvthHandlerTable kStgDateSetTable = evth_Table(kDateSet, &kStgRecExitTable);
const EvthHandlerTable kStgDateCheckTable = evth_Table(kDateCheck, &kStgDlgExitTable);

// The panel: summer time, the date in the format's order, the time, the format; the row with
// the cursor in yellow and its field in brackets.
int32_t view_date_Draw() {
    const StgDateRecord& d = s_date;
    int32_t field = appStg_DateMdl_Field(&d);
    // Formats one number, bracketed when the cursor is on it. The widest result, "[2037]", takes 7
    // bytes with its terminator and fits the 12-byte buffers. The default branch serves the
    // minute.
    auto part = [&](int32_t kind, char* out, size_t size) {
        const char* open = field == kind ? "[" : "";
        const char* close = field == kind ? "]" : "";
        switch (kind) {
            case STG_DATE_FIELD_YEAR: std::snprintf(out, size, "%s%04u%s", open, d.year, close); break;
            case STG_DATE_FIELD_MONTH: std::snprintf(out, size, "%s%02u%s", open, d.month, close); break;
            case STG_DATE_FIELD_DAY: std::snprintf(out, size, "%s%02u%s", open, d.day, close); break;
            case STG_DATE_FIELD_HOUR: std::snprintf(out, size, "%s%02u%s", open, d.hour, close); break;
            default: std::snprintf(out, size, "%s%02u%s", open, d.minute, close); break;
        }
    };
    char label[32] = "", value[8] = "", row[64] = "";
    // The results are combined with |=, so a row that fails does not stop the later ones, and any
    // failure makes the return value 1.
    int32_t rc = view_stg_PanelTitle(kStrDateTitle);
    view_stg_StringAscii(kStrSummer, label, sizeof label);
    view_stg_StringAscii(d.summer != 0 ? kStrOn : kStrOff, value, sizeof value);
    std::snprintf(row, sizeof row, field == STG_DATE_FIELD_SUMMER ? "%s [%s]" : "%s %s", label, value);
    rc |= view_stg_PanelRowText(0, row, field == STG_DATE_FIELD_SUMMER);
    char a[12], b[12], c[12];
    // Entries 1 to 3 are the date parts in each format. For 5 March 2015 as M-D-Y with the cursor
    // in column 1 the row reads "[03]-05-2015".
    part(d.order[1], a, sizeof a);
    part(d.order[2], b, sizeof b);
    part(d.order[3], c, sizeof c);
    std::snprintf(row, sizeof row, "%s-%s-%s", a, b, c);
    // This relies on year, month and day being field kinds 0, 1 and 2, below all the others.
    bool on_date = field <= STG_DATE_FIELD_DAY;
    rc |= view_stg_PanelRowText(1, row, on_date);
    part(STG_DATE_FIELD_HOUR, a, sizeof a);
    part(STG_DATE_FIELD_MINUTE, b, sizeof b);
    if (d.format != 2) {
        std::snprintf(row, sizeof row, "%s:%s %s", a, b, d.hour >= 12 ? "PM" : "AM");
    } else {
        std::snprintf(row, sizeof row, "%s:%s", a, b);
    }
    rc |= view_stg_PanelRowText(2, row, field == STG_DATE_FIELD_HOUR || field == STG_DATE_FIELD_MINUTE);
    static const char* const kFormatNames[kFormats] = {"Y-M-D", "M-D-Y", "D-M-Y"};
    view_stg_StringAscii(kStrFormat, label, sizeof label);
    // A format outside the three names is shown as Y-M-D, so the name table is not read past its
    // end.
    std::snprintf(row, sizeof row, field == STG_DATE_FIELD_FORMAT ? "%s [%s]" : "%s %s", label,
                  kFormatNames[d.format >= 0 && d.format < kFormats ? d.format : 0]);
    rc |= view_stg_PanelRowText(3, row, field == STG_DATE_FIELD_FORMAT);
    rc |= view_stg_PanelRow(4, 0, false, false);
    rc |= view_stg_PanelValue(0, nullptr, nullptr, false);
    rc |= view_stg_PanelKeys(kStrDateKeys);
    return rc != 0 ? 1 : 0;
}
