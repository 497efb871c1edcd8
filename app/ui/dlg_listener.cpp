// The dialog listener: the dialog module's state table (application type 6), the draw and
// hide entries, the key handlers of state 921 and the restricted key states 922-926, the
// auto-close timer, the auto-power-off hold and the format progress box.
#include <array>
#include <cstdio>
#include <cstring>

#include "app/core/app/app.h"
#include "app/core/app/app_evth.h"
#include "app/core/app/app_status.h"
#include "app/core/app/app_view.h"
#include "app/core/app_log.h"
#include "app/evnt/evnt_mgr.h"
#include "app/stg/stg.h"
#include "app/sys/sys_timer.h"
#include "app/ui/dlg.h"
#include "app/ui/dlg_internal.h"
#include "app/ui/dlg_tables.h"
#include "mprsrv/src/cmn/mprsrv.h"
#include "recsrv/src/recstrg/rec_strg.h"

namespace {

constexpr uint16_t kLocListener = 60;
constexpr uint16_t kLocTimer = 70;
constexpr uint32_t kSceneHidden = 11203;
constexpr uint32_t kSceneDialSet = 11221;
constexpr uint32_t kSceneFormatError = 11222;
constexpr uint32_t kSceneFormatShown = 11224;
constexpr uint32_t kSceneFormatClose = 11225;
constexpr uint32_t kSceneColour = 11226;
constexpr uint32_t kSceneMediaInfo = 11231;
constexpr uint32_t kSceneAnswerYes = 4141;
constexpr uint32_t kSceneAnswerNo = 4142;
constexpr uint32_t kSceneSk1Dial = 4146;
constexpr uint32_t kSceneSk1Mode = 4147;
constexpr uint32_t kScenePlay = 3104;
constexpr uint32_t kEventPowerOff = 3302;
constexpr uint32_t kEventUsbIn = 3801;
constexpr uint16_t kAppOpApoNotice = 28747;
constexpr uint16_t kAppOpFormatStart = 28745;
constexpr uint16_t kSrcFile = 0x801;
constexpr uint16_t kFileEventFormatResult = 7;
constexpr uint32_t kApoHold1 = 512;
constexpr uint32_t kApoHold3 = 1024;
constexpr uint32_t kSettingUiColour = 206;
constexpr uint32_t kSettingLvOvf = 186;
constexpr uint32_t kRlFactorMovie = 0x08000000;
constexpr uint32_t kProgressDoneMs = 500;
constexpr uint16_t kDialogMediaInfo = 282;
constexpr uint16_t kDialogFormatBox = 1538;
constexpr uint16_t kDialogFormatDone = 1803;
constexpr uint16_t kDialogCardError = 2819;

DlgModule& m() { return dlg_Module(); }
void line(const char* text, uint32_t value = 0) { APP_LogInf(kDlgLog, kLocListener, 0, value, text); }
void answer(uint32_t value) { m().answer = value; }
int32_t done(uint32_t value) {
    answer(value);
    return 0;
}
void post(uint32_t event) { dlg_Post(event); }

const DlgReqData& cur() { return m().current; }
uint32_t cur_type() {
    const DlgConvRow* row = dlg_GetConvRow(cur().dlg_id);
    return row != nullptr ? row->type : 0xFFFFFFFFu;
}
bool is_dial_dialog(uint16_t id) { return id == 256 || id == 512; }
DlgCursor& cursor_of(uint16_t id) { return is_dial_dialog(id) ? m().dial_cursor : m().cursor; }

// Key feedback: APP_SetDlgKeyMask(sound class of the dialog, kind); class 0 makes no sound.
void sound(uint32_t kind) {
    int32_t klass = dlg_SoundClass(cur_type(), cur().dlg_id);
    if (klass != 0) APP_SetBeep(static_cast<uint32_t>(klass), kind);
}

void erase_guide() { dlg_EraseRequest(1); }

// The erase rule of the key states: mediawarning, mediaerr and carderr off, then 11202.
void erase_media() {
    dlg_SwitchFactor(DLG_FACTOR_MEDIAWARNING | DLG_FACTOR_MEDIAERR | DLG_FACTOR_CARDERR, 1);
    post(kDlgSceneRedraw);
}

// The auto-close timer's end: the media factors as above and the factor of the dialog whose
// time ran out, so that it does not come back at once from its own slot.
void erase_timed_out() {
    uint32_t own = 0;
    if (cur().kind == DLGKIND_DIALOG) {
        if (const DlgConvRow* row = dlg_GetConvRow(cur().dlg_id)) own = row->factor;
    } else {
        own = cur().kind == DLGKIND_FNGUIDE ? DLG_FACTOR_FNGUIDE : DLG_FACTOR_INVGUIDE;
    }
    dlg_SwitchFactor(DLG_FACTOR_MEDIAWARNING | DLG_FACTOR_MEDIAERR | DLG_FACTOR_CARDERR | own, 1);
    post(kDlgSceneRedraw);
}

bool one_of(uint16_t id, std::initializer_list<uint16_t> ids) {
    for (uint16_t i : ids)
        if (i == id) return true;
    return false;
}

// ---- state 921: the key handlers -----------------------------------------------------------------

// The button (1 first, 2 second) that has the focus of a two-button confirmation; before the
// first draw, the one it starts on.
uint8_t focused_button(const DlgFocusKeys& focus) {
    uint32_t c = m().cursor.cursor;
    return c == 1 || c == 2 ? static_cast<uint8_t>(c) : focus.initial;
}

int32_t sk1_rule(const DlgReqData& r, uint32_t type);
int32_t sk2_rule(const DlgReqData& r);

int32_t push_set(const EvthContext*) {
    const DlgReqData& r = cur();
    uint32_t type = cur_type();
    if (r.kind == DLGKIND_INVGUIDE) {
        if (type == 2 || type == 12 || type == 22) {
            dlg_EraseRequest(4);
            uint8_t guide = 0;
            if (r.dlg_id != 3351 && STG_GetValue(0, kDlgSettingGuide, &guide) == STG_OK && guide == kDlgGuideOn)
                app_PostEventNoWait(APP_SRC_APP, DLG_APP_EVENT_GUIDE_SET, nullptr, 0);
        } else {
            line("evth_dlg_idle_set unexpected switch root", type);
        }
        sound(3);
        if (r.dlg_id == 3360 || r.dlg_id == 3362) {
            post(kSceneAnswerYes);
            return done(2);
        }
        return done(1);
    }
    if (r.kind == DLGKIND_FNGUIDE) return done(2);
    sound(3);
    // A two-button confirmation: SET acts on the focused button as that button's own key.
    DlgFocusKeys focus{};
    if (dlg_GetFocusKeys(type, r.dlg_id, &focus)) {
        uint8_t key = focused_button(focus) == 1 ? focus.first : focus.second;
        if (key == 1) return done(sk1_rule(r, type));
        if (key == 3) return done(sk2_rule(r));
    }
    switch (type) {
        case 6: case 21: case 23:
            erase_guide();
            post(cursor_of(r.dlg_id).cursor == 2 ? kSceneAnswerNo : kSceneAnswerYes);
            return done(2);
        case 2: case 3: case 4: case 8: case 11: case 13: case 20:
            erase_guide();
            post(kSceneAnswerYes);
            return done(2);
        case 12:
            if (one_of(r.dlg_id, {1297, 1298, 1800, 1802, 1807, 1808})) return done(1);
            post(kSceneAnswerYes);
            erase_guide();
            return done(2);
        case 1: case 18: return done(1);
        default: line("evth_dlg_idle_set unexpected switch root", type); return done(2);
    }
}

// Up (first) or down on a cursor dialog. `dial`: the dial's variant (no type-18 rule, no
// sound for type 12). A key that cannot move the cursor, and any cursor key on an
// invalid-operation guide, is consumed: answer 1, never the answer of an earlier event.
int32_t cursor_key(bool up, bool dial) {
    const DlgReqData& r = cur();
    if (r.kind == DLGKIND_FNGUIDE) return done(2);
    if (r.kind == DLGKIND_INVGUIDE) return done(1);
    uint32_t type = cur_type();
    if (type == 1 || (!dial && type == 18)) return done(1);
    DlgCursor& c = cursor_of(r.dlg_id);
    if (type == 6 || type == 21 || type == 23) {
        bool at_end = up ? c.cursor == 1 : c.cursor == 2;
        if (up) {
            if (at_end) {
                sound(5);
                return done(1);
            }
            sound(4);
        } else {
            if (at_end) {
                sound(4);
                return done(1);
            }
            sound(5);
        }
    }
    if (type == 6 || type == 12 || type == 21 || type == 23) {
        c.draw_mode = 2;
        post(kDlgSceneDrawRequest);
        return done(1);
    }
    return done(2);
}

int32_t cursor_up(const EvthContext*) { return cursor_key(true, false); }
int32_t cursor_down(const EvthContext*) { return cursor_key(false, false); }

int32_t dial_key(bool up) {
    const DlgReqData& r = cur();
    if (r.kind == DLGKIND_INVGUIDE) {
        if (one_of(r.dlg_id, {3351, 3360, 3362})) return done(1);
        dlg_EraseRequest(4);
    }
    return cursor_key(up, true);
}
int32_t dial_up(const EvthContext*) { return dial_key(true); }
int32_t dial_down(const EvthContext*) { return dial_key(false); }

// LEFT and RIGHT move the focus of a two-button confirmation to its first or second button,
// and the cursor of the dialogs with two buttons side by side (types 6, 21, 23; type 23 has
// its first button on the right) to the button on that side: drawn again, at the end only
// the end's sound. On other dialogs as their rules say.
int32_t left_right(bool left) {
    const DlgReqData& r = cur();
    if (r.kind == DLGKIND_INVGUIDE) return done(1);
    uint32_t type = cur_type();
    if (r.kind == DLGKIND_DIALOG && type == 1 && r.dlg_id != 3329) return done(1);
    if (r.kind != DLGKIND_DIALOG) return done(2);
    DlgFocusKeys focus{};
    uint8_t now = 0;
    if (dlg_GetFocusKeys(type, r.dlg_id, &focus)) now = focused_button(focus);
    else if (type == 6 || type == 21 || type == 23) now = static_cast<uint8_t>(m().cursor.cursor);
    else return done(2);
    uint8_t want = (left ? 1 : 2);
    if (type == 23) want = left ? 2 : 1;
    DlgCursor& c = m().cursor;
    if (now == want) {
        sound(5);
        return done(1);
    }
    sound(4);
    c.cursor = want;
    c.draw_mode = 1;
    post(kDlgSceneDrawRequest);
    return done(1);
}
int32_t key_left(const EvthContext*) { return left_right(true); }
int32_t key_right(const EvthContext*) { return left_right(false); }

// The rule of the left soft key (MENU) on a kind-0 dialog; its answer.
int32_t sk1_rule(const DlgReqData& r, uint32_t type) {
    auto as_type4 = [&] {
        post(kSceneAnswerNo);
        erase_guide();
    };
    switch (type) {
        case 3: case 10: case 14: case 20: post(kSceneAnswerNo); break;
        case 12:
            if (one_of(r.dlg_id, {3328, 3331, 3333, 3335, 3337, 3340, 3343, 3350})) break;
            if (one_of(r.dlg_id, {1294, 1297, 1298})) {
                post(kScenePlay);
                erase_guide();
            } else if (r.dlg_id == 256) {
                dlg_SwitchFactor(DLG_FACTOR_MEDIAWARNING, 1);
                post(kDlgSceneRedraw);
                post(kSceneSk1Dial);
            } else {
                as_type4();
            }
            break;
        case 4: case 8: as_type4(); break;
        case 17: erase_guide(); return 2;
        case 18:
            if (r.dlg_id == 1307 || r.dlg_id == 1308) {
                post(kScenePlay);
                erase_guide();
            } else {
                as_type4();
            }
            break;
        case 19:
            post(kSceneSk1Mode);
            dlg_EraseRequest(13);
            erase_guide();
            break;
        default: line("evth_dlg_idle_set unexpected switch root", type); break;
    }
    return 1;
}

int32_t key_sk1(const EvthContext*) {
    const DlgReqData& r = cur();
    if (r.kind == DLGKIND_INVGUIDE) {
        sound(1);
        return done(1);
    }
    if (r.kind == DLGKIND_FNGUIDE) return done(2);
    sound(1);
    return done(sk1_rule(r, cur_type()));
}

// The rule of the right soft key (DEL) on a kind-0 dialog; its answer.
int32_t sk2_rule(const DlgReqData& r) {
    if (one_of(r.dlg_id, {1297, 1298, 1307, 1308, 1800, 1802, 1807, 1808})) {
        post(kSceneAnswerYes);
        return 2;
    }
    if (r.dlg_id == 1024 || r.dlg_id == 1032) {
        post(kSceneAnswerYes);
        erase_guide();
        return 1;
    }
    line("evth_dlg_key_SK2 unexpected switch root", r.dlg_id);
    return 1;
}

int32_t key_sk2(const EvthContext*) {
    const DlgReqData& r = cur();
    if (r.kind == DLGKIND_INVGUIDE) return done(1);
    if (r.kind == DLGKIND_FNGUIDE) return done(2);
    sound(2);
    return done(sk2_rule(r));
}

int32_t key_play(const EvthContext*) {
    const DlgReqData& r = cur();
    // The key-sound exception table of the PLAY key holds no dialog in this build.
    sound(3);
    if (r.kind != DLGKIND_DIALOG) return done(2);
    uint32_t type = cur_type();
    uint32_t event = 0;
    if (type == 2 && (r.dlg_id == 1287 || r.dlg_id == 1292)) event = kSceneAnswerYes;
    else if ((type == 3 || type == 20) && (r.dlg_id == 1285 || r.dlg_id == 1288)) event = kSceneAnswerNo;
    else if (type == 12 && r.dlg_id == 1282) event = kSceneAnswerNo;
    if (event == 0) return done(2);
    post(event);
    erase_guide();
    return done(1);
}

int32_t rmcn_menu(const EvthContext*) {
    const DlgReqData& r = cur();
    if (r.kind == DLGKIND_INVGUIDE) return done(1);
    if (r.kind == DLGKIND_FNGUIDE) return done(2);
    sound(1);
    uint32_t type = cur_type();
    if (type == 12 && one_of(r.dlg_id, {1800, 1807, 1808, 3328, 3331, 3333, 3335, 3337, 3340, 3343, 3350})) return done(1);
    if (type == 12 || type == 3 || type == 4 || type == 18 || type == 20) {
        post(kSceneAnswerNo);
        erase_guide();
        return done(1);
    }
    if (type == 0 || type == 8 || type == 17) {
        erase_guide();
        return done(2);
    }
    if (one_of(r.dlg_id, {1024, 1026, 1030, 1032, 1034, 1039, 1040, 1041})) {
        erase_guide();
        return done(2);
    }
    line("evth_dlg_RMCN_key_MENU unexpected switch root", r.dlg_id);
    return done(1);
}

int32_t remote_3708(const EvthContext*) {
    const DlgReqData& r = cur();
    if (r.kind != DLGKIND_DIALOG) return done(2);
    uint32_t type = cur_type();
    uint16_t id = r.dlg_id;
    bool keep = type == 1 || (type >= 8 && type <= 10) || type == 14 ||
                ((type == 0 || type == 19) && one_of(id, {0, 2, 261, 262, 1025, 2819})) ||
                (type == 2 && (id == 783 || id == 3092 || (id >= 3095 && id <= 3102))) ||
                ((type == 3 || type == 20) && one_of(id, {1282, 1285, 3074, 3075, 3076, 3088, 3089, 3090, 3093})) ||
                (type == 4 && id == 1288) || ((type == 6 || type == 23) && id == 1301) || (type == 12 && id == 1282);
    if (keep) return done(1);
    erase_media();
    return done(2);
}

int32_t remote_3709(const EvthContext*) {
    if (cur().kind == DLGKIND_DIALOG && cur().dlg_id == 1026) {
        erase_media();
        return done(2);
    }
    return done(1);
}

int32_t remote_3766(const EvthContext*) {
    uint16_t id = cur().dlg_id;
    if (cur().kind == DLGKIND_DIALOG &&
        one_of(id, {1287, 1297, 1298, 1301, 1302, 1303, 1307, 1308, 1310, 1311, 1312, 1313})) {
        erase_media();
        erase_guide();
        return done(2);
    }
    return done(1);
}

int32_t remote_3761(const EvthContext*) {
    const DlgReqData& r = cur();
    if (r.kind != DLGKIND_DIALOG) return done(2);
    static const uint16_t kPass[] = {256,  258,  264,  270,  277,  282,  1024, 1026, 1027, 1030, 1032, 1039,
                                     1040, 1041, 1280, 1282, 1283, 1285, 1286, 1287, 1288, 1290, 1291, 1292,
                                     1293, 1294, 1297, 1298, 1301, 1302, 1303, 1304, 1305, 1307, 1308, 1310,
                                     1311, 1312, 1313, 1800, 1802, 1807, 1808, 3586};
    for (uint16_t id : kPass)
        if (id == r.dlg_id) return done(2);
    return done(1);
}

int32_t consume(const EvthContext*) { return done(1); }
int32_t pass(const EvthContext*) { return done(2); }
int32_t erase_rule(const EvthContext*) {
    erase_media();
    return done(2);
}
int32_t timer_expired(const EvthContext*) {
    erase_timed_out();
    return done(2);
}

// The USB rule of the key states: the error dialogs 0-2 and 2816-2818 keep USB events.
int32_t usb_rule(const EvthContext*) {
    const DlgReqData& r = cur();
    bool keep = r.kind == DLGKIND_DIALOG && (r.dlg_id <= 2 || (r.dlg_id >= 2816 && r.dlg_id <= 2818));
    return done(keep ? 1 : 2);
}

int32_t redraw_rule(const EvthContext* ctx) {
    APP_PostRedrawIfReady(ctx->engine);
    return done(1);
}

int32_t release_lock_rule(const EvthContext*) {
    MPRSRV_ChangeReleaseLock(kRlFactorMovie, 0);
    return done(1);
}

// State 922's cursor and dial keys: the dial dialogs toggle their cursor on the next draw.
int32_t toggle_922(const EvthContext*) {
    const DlgReqData& r = cur();
    if (r.kind == DLGKIND_DIALOG && (is_dial_dialog(r.dlg_id) || (r.dlg_id >= 1301 && r.dlg_id <= 1303))) {
        cursor_of(r.dlg_id).draw_mode = 2;
        DlgReqData again = r;
        dlg_SetCurrent(&again);
        post(kDlgSceneDrawRequest);
    }
    return done(1);
}

int32_t set_922(const EvthContext*) {
    const DlgReqData& r = cur();
    uint32_t type = cur_type();
    if (r.kind == DLGKIND_DIALOG && (type == 2 || type == 3 || type == 10 || type == 12 || type == 20)) {
        if (one_of(r.dlg_id, {258, 270, 278, 279})) {
            dlg_SwitchFactor(DLG_FACTOR_MEDIAWARNING, 1);
            post(kSceneAnswerYes);
            post(kDlgSceneRedraw);
        } else if (r.dlg_id == 256) {
            post(kSceneDialSet);
            dlg_SwitchFactor(DLG_FACTOR_MEDIAWARNING, 1);
            erase_guide();
        } else if (!is_dial_dialog(r.dlg_id)) {
            post(kSceneAnswerYes);
            erase_guide();
        }
        if (is_dial_dialog(r.dlg_id)) {
            post(m().dial_cursor.cursor == 1 ? kSceneAnswerYes : kSceneAnswerNo);
            erase_guide();
        }
    }
    sound(3);
    return done(1);
}

int32_t capture_922(const EvthContext*) {
    const DlgReqData& r = cur();
    uint32_t type = cur_type();
    if (r.kind != DLGKIND_DIALOG) return done(2);
    if (type == 0 || type == 19) return done(one_of(r.dlg_id, {0, 2, 257, 264, 2819}) ? 1 : 2);
    if (type == 2 && one_of(r.dlg_id, {258, 270, 278, 279})) {
        erase_media();
        return done(2);
    }
    if (type == 12 && is_dial_dialog(r.dlg_id)) {
        dlg_SwitchFactor(DLG_FACTOR_MEDIAWARNING, 1);
        erase_guide();
        return done(2);
    }
    // Every other case has no answer of its own: the event passes on.
    return done(2);
}

int32_t mode_dial_925(const EvthContext*) {
    uint8_t value = 0;
    if (STG_GetValue(0, kSettingLvOvf, &value) == STG_OK && value == 33) return done(2);
    return done(1);  // otherwise as in 923: consumed
}

// ---- handler tables built from event spans -------------------------------------------------------

struct RuleSpan {
    uint16_t first, last;
    EvthHandler handler;
};

template <size_t N, size_t M>
constexpr std::array<EvthHandlerRow, N> expand(const RuleSpan (&spans)[M]) {
    std::array<EvthHandlerRow, N> rows{};
    size_t n = 0;
    for (const RuleSpan& s : spans)
        for (uint32_t e = s.first; e <= s.last; ++e) rows[n++] = EvthHandlerRow{e, s.handler};
    return rows;
}
template <size_t M>
constexpr size_t count_of(const RuleSpan (&spans)[M]) {
    size_t n = 0;
    for (const RuleSpan& s : spans) n += s.last - s.first + 1;
    return n;
}

// The first row of an event wins (the dispatcher takes the first match).
constexpr RuleSpan k921[] = {
    {3133, 3133, push_set},     {3715, 3715, push_set},     {3752, 3752, push_set},     {3121, 3121, cursor_up},
    {3123, 3123, cursor_up},    {3716, 3717, cursor_up},    {3753, 3754, cursor_up},    {3124, 3124, cursor_down},
    {3126, 3126, cursor_down},  {3718, 3719, cursor_down},  {3755, 3756, cursor_down},  {3402, 3402, dial_up},
    {3401, 3401, dial_down},    {3130, 3130, key_right},    {3132, 3132, key_right},    {3127, 3127, key_left},
    {3129, 3129, key_left},     {3101, 3101, key_sk1},      {3103, 3103, key_sk2},      {3714, 3714, key_sk2},
    {3104, 3104, key_play},     {3707, 3707, key_play},     {3713, 3713, rmcn_menu},    {3708, 3708, remote_3708},
    {3709, 3712, remote_3709},  {3766, 3766, remote_3766},  {3761, 3763, remote_3761},  {3703, 3706, consume},
    {4143, 4143, timer_expired},
};

// The restricted key states: their specific handlers first, then consume, pass and erase.
constexpr RuleSpan kSpecific922[] = {
    {3121, 3121, toggle_922}, {3123, 3124, toggle_922}, {3126, 3126, toggle_922}, {3401, 3402, toggle_922},
    {3631, 3632, toggle_922}, {3133, 3133, set_922},    {3903, 3903, capture_922}, {3101, 3101, key_sk1},
    {3103, 3103, key_sk2},    {3714, 3714, key_sk2},    {3801, 3802, usb_rule},   {4013, 4013, usb_rule},
    {4143, 4143, timer_expired},
};
constexpr RuleSpan kConsume922[] = {
    {3061, 3061, consume}, {3102, 3102, consume}, {3111, 3111, consume}, {3116, 3116, consume},
    {3127, 3127, consume}, {3129, 3130, consume}, {3132, 3132, consume}, {3611, 3611, consume},
    {3621, 3621, consume}, {3701, 3706, consume}, {3709, 3724, consume}, {3751, 3760, consume},
    {3763, 3777, consume}, {3901, 3901, consume}, {4135, 4135, consume},
};
constexpr RuleSpan kErase922[] = {
    {3051, 3051, erase_rule}, {3053, 3053, erase_rule}, {3064, 3067, erase_rule}, {3104, 3104, erase_rule},
    {3146, 3147, erase_rule}, {3201, 3202, erase_rule}, {3251, 3252, erase_rule}, {3302, 3302, erase_rule},
    {3351, 3352, erase_rule}, {3361, 3361, erase_rule}, {3371, 3371, erase_rule}, {3381, 3382, erase_rule},
    {3391, 3392, erase_rule}, {3451, 3462, erase_rule}, {3601, 3601, erase_rule}, {3707, 3708, erase_rule},
    {3761, 3762, erase_rule}, {3851, 3855, erase_rule}, {3860, 3860, erase_rule},
};

constexpr RuleSpan kSpecific923[] = {
    {3101, 3101, key_sk1},       {3103, 3103, key_sk2}, {3714, 3714, key_sk2},
    {3801, 3802, usb_rule},      {4013, 4013, usb_rule}, {4181, 4181, redraw_rule},
    {4310, 4310, release_lock_rule}, {4143, 4143, timer_expired},
};
constexpr RuleSpan kConsume923[] = {
    {3051, 3051, consume}, {3053, 3053, consume}, {3061, 3061, consume}, {3064, 3067, consume},
    {3102, 3102, consume}, {3104, 3104, consume}, {3111, 3111, consume}, {3116, 3116, consume},
    {3121, 3133, consume}, {3146, 3146, consume}, {3361, 3361, consume}, {3401, 3402, consume},
    {3451, 3462, consume}, {3601, 3601, consume}, {3611, 3611, consume}, {3621, 3621, consume},
    {3631, 3632, consume}, {3701, 3724, consume}, {3751, 3777, consume}, {3901, 3901, consume},
    {3903, 3903, consume}, {4135, 4135, consume},
};
constexpr RuleSpan kPass923[] = {
    {3147, 3147, pass}, {3201, 3202, pass}, {3351, 3352, pass}, {3371, 3371, pass}, {3381, 3382, pass},
    {3391, 3391, pass}, {3851, 3853, pass}, {3855, 3855, pass}, {3860, 3860, pass},
};
constexpr RuleSpan kErase923[] = {
    {3251, 3252, erase_rule}, {3302, 3302, erase_rule}, {3392, 3392, erase_rule},
};

constexpr RuleSpan kSpecific924[] = {
    {3101, 3101, key_sk1}, {3103, 3103, key_sk2}, {3714, 3714, key_sk2}, {3801, 3802, usb_rule},
    {4013, 4013, usb_rule}, {4143, 4143, timer_expired},
};
constexpr RuleSpan kConsume924[] = {
    {3053, 3053, consume}, {3701, 3706, consume}, {3709, 3724, consume}, {3751, 3760, consume},
    {3763, 3777, consume}, {3901, 3901, consume}, {3903, 3903, consume}, {4135, 4135, consume},
};
constexpr RuleSpan kPass924[] = {
    {3051, 3051, pass}, {3061, 3061, pass}, {3064, 3067, pass}, {3102, 3102, pass}, {3104, 3104, pass},
    {3111, 3111, pass}, {3116, 3116, pass}, {3121, 3133, pass}, {3146, 3147, pass}, {3201, 3202, pass},
    {3351, 3352, pass}, {3361, 3361, pass}, {3371, 3371, pass}, {3381, 3382, pass}, {3391, 3391, pass},
    {3401, 3402, pass}, {3451, 3462, pass}, {3601, 3601, pass}, {3611, 3611, pass}, {3621, 3621, pass},
    {3631, 3632, pass}, {3707, 3708, pass}, {3761, 3762, pass}, {3851, 3853, pass}, {3855, 3855, pass},
    {3860, 3860, pass},
};
constexpr RuleSpan kErase924[] = {
    {3251, 3252, erase_rule}, {3302, 3302, erase_rule}, {3392, 3392, erase_rule},
};

constexpr RuleSpan kSpecific925[] = {
    {3101, 3101, key_sk1}, {3103, 3103, key_sk2}, {3714, 3714, key_sk2}, {3801, 3802, usb_rule},
    {4013, 4013, usb_rule}, {4181, 4181, redraw_rule}, {3451, 3462, mode_dial_925}, {4143, 4143, timer_expired},
};

constexpr RuleSpan kSpecific926[] = {
    {3101, 3101, key_sk1},       {3103, 3103, key_sk2},      {3714, 3714, key_sk2},
    {3801, 3802, usb_rule},      {4013, 4013, usb_rule},     {4181, 4181, redraw_rule},
    {4310, 4310, release_lock_rule}, {4143, 4143, timer_expired},
};
constexpr RuleSpan kConsume926[] = {
    {3051, 3051, consume}, {3053, 3053, consume}, {3064, 3067, consume}, {3102, 3102, consume},
    {3104, 3104, consume}, {3111, 3111, consume}, {3116, 3116, consume}, {3147, 3147, consume},
    {3361, 3361, consume}, {3391, 3391, consume}, {3451, 3462, consume}, {3601, 3601, consume},
    {3621, 3621, consume}, {3701, 3724, consume}, {3751, 3777, consume}, {3860, 3860, consume},
    {3901, 3901, consume}, {3903, 3903, consume}, {4135, 4135, consume},
};
constexpr RuleSpan kPass926[] = {
    {3061, 3061, pass}, {3121, 3133, pass}, {3146, 3146, pass}, {3201, 3202, pass}, {3351, 3352, pass},
    {3371, 3371, pass}, {3381, 3382, pass}, {3392, 3392, pass}, {3401, 3402, pass}, {3611, 3611, pass},
    {3631, 3632, pass}, {3851, 3853, pass}, {3855, 3855, pass},
};
constexpr RuleSpan kErase926[] = {
    {3251, 3252, erase_rule}, {3302, 3302, erase_rule},
};

#define DLG_RULE_ROWS(name, spans) constexpr auto name = expand<count_of(spans)>(spans)
DLG_RULE_ROWS(kRows921, k921);
DLG_RULE_ROWS(kRowsS922, kSpecific922);
DLG_RULE_ROWS(kRowsC922, kConsume922);
DLG_RULE_ROWS(kRowsE922, kErase922);
DLG_RULE_ROWS(kRowsS923, kSpecific923);
DLG_RULE_ROWS(kRowsC923, kConsume923);
DLG_RULE_ROWS(kRowsP923, kPass923);
DLG_RULE_ROWS(kRowsE923, kErase923);
DLG_RULE_ROWS(kRowsS924, kSpecific924);
DLG_RULE_ROWS(kRowsC924, kConsume924);
DLG_RULE_ROWS(kRowsP924, kPass924);
DLG_RULE_ROWS(kRowsE924, kErase924);
DLG_RULE_ROWS(kRowsS925, kSpecific925);
DLG_RULE_ROWS(kRowsS926, kSpecific926);
DLG_RULE_ROWS(kRowsC926, kConsume926);
DLG_RULE_ROWS(kRowsP926, kPass926);
DLG_RULE_ROWS(kRowsE926, kErase926);
#undef DLG_RULE_ROWS

template <size_t N>
constexpr EvthHandlerTable handler_table_of(const std::array<EvthHandlerRow, N>& rows, const EvthHandlerTable* parent = nullptr) {
    return EvthHandlerTable{rows.data(), static_cast<uint32_t>(N), parent};
}

// ---- entries ---------------------------------------------------------------------------------------

int32_t answer_entry(const EvthContext*) { return done(1); }

// 933: the colour scheme of the dialog scene.
int32_t colour_entry(const EvthContext*) {
    uint8_t colour = 0;
    STG_GetValue(0, kSettingUiColour, &colour);
    const char* scheme = colour == 1 ? "black" : colour == 3 || colour == 5 ? "blue" : colour == 4 ? "pink" : "white";
    QvEngineObject* root = view_PushScenario(VIEW_KIND_DLG);
    if (root != nullptr) {
        for (const char* name : {"dialog", "functionguide"}) {
            char path[64];
            std::snprintf(path, sizeof path, "_qvroot.%s_%s", name, scheme);
            // A scene without colour variants keeps its one look.
            if (QvEngineObject* target = QvEngineMovie_findObject(root, path)) QvEngineObjectEntity_bindObject(root, name, target);
        }
    }
    view_PopScenario();
    post(kSceneColour);
    return done(1);
}

int32_t init_entry(const EvthContext*) {
    m().cursor = DlgCursor{};
    m().dial_cursor = DlgCursor{};
    post(cur().dlg_id == kDialogMediaInfo ? kSceneMediaInfo : kDlgSceneDrawRequest);
    return done(1);
}

int32_t media_info_entry(const EvthContext*) {
    m().pending_event = 0;
    m().pending_must = false;
    if (cur().dlg_id == kDialogMediaInfo) {
        m().mpr_requested.store(1);
        mprsrv_SndOtherRequest0D();
    } else {
        post(kDlgSceneDrawRequest);
    }
    return done(1);
}

// 3302 (power off, which a later 3801 does not replace) and 3801 wait for the next draw.
void hold_event(uint32_t event) {
    DlgModule& d = m();
    if (event == kEventPowerOff) {
        d.pending_event = event;
        d.pending_must = true;
    } else if (!d.pending_must) {
        d.pending_event = event;
    }
}

int32_t hold(const EvthContext* ctx) {
    hold_event(static_cast<uint32_t>(ctx->params[0]));
    return done(1);
}

int32_t media_info_answer(const EvthContext*) {
    if (m().pending_event != 0 || cur().dlg_id != kDialogMediaInfo) {
        post(kDlgSceneDrawRequest);
    } else if (REC_STRG_ReqRemainCount() != 0) {
        post(kDlgSceneDrawRequest);
    }
    return done(1);
}

int32_t remain_answer(const EvthContext*) {
    post(kDlgSceneDrawRequest);
    return done(1);
}

uint32_t drawn_event() {
    const DlgReqData& r = cur();
    if (r.kind != DLGKIND_DIALOG) return 11211;
    if (r.dlg_id == 768 || r.dlg_id == 769) return 11216;
    const DlgConvRow* row = dlg_GetConvRow(r.dlg_id);
    if (row == nullptr) return 11211;
    if (row->type == 15) return 11214;
    if (row->type == 16) return 11215;
    if (row->factor == DLG_FACTOR_MEDIAERR || row->factor == DLG_FACTOR_ERR_2816 ||
        row->factor == DLG_FACTOR_ERR_2817 || row->factor == DLG_FACTOR_ERR_2818 || row->factor == DLG_FACTOR_CARDERR)
        return 11213;
    if (row->factor == DLG_FACTOR_MEDIAWARNING) return 11212;
    return 11211;
}

int32_t draw_entry(const EvthContext*) {
    dlg_SetApoSemaphore();
    if (m().pending_event != 0) {
        post(m().pending_event);
        m().pending_event = 0;
        m().pending_must = false;
    }
    if (dlg_ViewRequest(VIEW_EVENT_DISPUPDATE) != 0) return done(1);
    APP_SetScreenFlagEx(1, 1);
    dlg_SendApoNotice();
    post(drawn_event());
    return done(1);
}

int32_t hide_entry(const EvthContext*) {
    if (evth_dlg_JudgeHide() == 1) return done(1);
    DlgModule& d = m();
    if (d.shown.kind == DLGKIND_DIALOG && dlg_SetsNotice(d.shown.dlg_id)) dlg_ResetNoticeRestore();
    dlg_ReleaseApoSemaphore();
    uint32_t zero = 0;
    APP_SendMsgToApp(kAppOpApoNotice, &zero, sizeof zero);
    d.slots = DlgSlots{};
    d.cursor = DlgCursor{};
    d.dial_cursor = DlgCursor{};
    APP_SetScreenFlagEx(1, 0);
    dlg_ViewRequest(VIEW_EVENT_DRAW_OSD_CLEAR);
    view_SetFlags(VIEW_FLAG_REDRAW, 1);
    if (d.shown.dlg_id == kDialogMediaInfo) d.mpr_requested.store(0);
    d.shown = DlgShown{0, DLG_ID_NONE, 0};
    d.state.store(DLG_STATE_IDLE);
    post(kSceneHidden);
    return done(1);
}

// ---- the format progress box (931, 932) ----------------------------------------------------------------

// Runs in the media server's thread: only stores and sends.
int32_t format_done_cb(int32_t result) {
    m().format_result.store(result);
    uint32_t word = static_cast<uint32_t>(result);
    APP_SendMsgToApp(kAppOpFormatStart, &word, sizeof word);
    MPRSRV_EndFormat();
    app_PostEventNoWait(kSrcFile, kFileEventFormatResult, &word, sizeof word);
    return 0;
}

int32_t show_format_box(uint8_t progress) {
    DlgReqData r{};
    r.kind = DLGKIND_DIALOG;
    r.dlg_id = kDialogFormatBox;
    dlg_Put8(&r, 8, progress);
    return dlg_fmt_draw_req(&r);
}

int32_t show_fmt_dialog(uint16_t id) {
    DlgReqData r{};
    r.kind = DLGKIND_DIALOG;
    r.dlg_id = id;
    return dlg_fmt_draw_req(&r);
}

int32_t format_entry(const EvthContext*) {
    m().pending_event = 0;
    m().pending_must = false;
    dlg_SetApoSemaphore();
    MprsrvFormatReq request{static_cast<uint8_t>(APP_GetMountType()), format_done_cb};
    MPRSRV_StartFormat(&request);
    m().format_progress = 0;
    if (show_format_box(0) != 0) return done(1);
    view_SetFlags(VIEW_FLAG_REDRAW, 1);
    dlg_SendApoNotice();
    return done(1);
}

int32_t format_tick(const EvthContext*) {
    uint8_t progress = 0;
    MPRSRV_GetFormatProgress(&progress);
    m().format_progress = progress;
    if (progress < DLG_PERCENT_MAX) {
        show_format_box(progress);
        dlg_SendApoNotice();
    }
    return done(1);
}

int32_t format_result(const EvthContext*) {
    if (m().format_result.load() != 0) {
        show_fmt_dialog(kDialogCardError);
        post(kSceneFormatError);
        if (m().pending_event != 0) post(m().pending_event);
    } else {
        show_format_box(DLG_PERCENT_MAX);
    }
    dlg_SendApoNotice();
    return done(1);
}

int32_t format_shown(const EvthContext*) {
    post(kSceneFormatShown);
    return done(1);
}

int32_t format_done_entry(const EvthContext*) {
    if (APP_CheckFormatResult() != 1) {
        show_fmt_dialog(kDialogFormatDone);
        dlg_SendApoNotice();
        dlg_ResetNotice();
    }
    return done(1);
}

int32_t format_close(const EvthContext*) {
    if (m().pending_event != 0) post(m().pending_event);
    post(kSceneFormatClose);
    return done(2);
}

int32_t format_hold(const EvthContext* ctx) {
    uint32_t event = static_cast<uint32_t>(ctx->params[0]);
    if (event == kEventPowerOff || event == kEventUsbIn) hold_event(event);
    else if (m().pending_event == 0) m().pending_event = event;
    return done(1);
}

int32_t format_done_hold(const EvthContext* ctx) {
    format_hold(ctx);
    if (m().pending_event != 0) post(m().pending_event);
    post(kSceneFormatClose);
    return done(2);
}

// The events the format box remembers.
constexpr RuleSpan kFormatHold[] = {
    {3051, 3051, format_hold}, {3302, 3302, format_hold}, {3251, 3252, format_hold}, {3451, 3462, format_hold},
    {3064, 3066, format_hold}, {3361, 3361, format_hold}, {3111, 3111, format_hold}, {3061, 3061, format_hold},
    {3067, 3067, format_hold}, {3104, 3104, format_hold}, {3146, 3146, format_hold}, {3371, 3371, format_hold},
    {3201, 3202, format_hold}, {3351, 3352, format_hold}, {3851, 3853, format_hold}, {3381, 3382, format_hold},
    {3801, 3801, format_hold}, {3601, 3601, format_hold}, {3621, 3621, format_hold}, {3611, 3611, format_hold},
    {3147, 3147, format_hold}, {3860, 3860, format_hold}, {3391, 3392, format_hold},
};
constexpr RuleSpan kFormatDoneHold[] = {
    {3051, 3051, format_done_hold}, {3302, 3302, format_done_hold}, {3251, 3252, format_done_hold},
    {3451, 3462, format_done_hold}, {3064, 3066, format_done_hold}, {3361, 3361, format_done_hold},
    {3111, 3111, format_done_hold}, {3061, 3061, format_done_hold}, {3067, 3067, format_done_hold},
    {3104, 3104, format_done_hold}, {3146, 3146, format_done_hold}, {3371, 3371, format_done_hold},
    {3201, 3202, format_done_hold}, {3351, 3352, format_done_hold}, {3851, 3853, format_done_hold},
    {3381, 3382, format_done_hold}, {3801, 3801, format_done_hold}, {3601, 3601, format_done_hold},
    {3621, 3621, format_done_hold}, {3611, 3611, format_done_hold}, {3147, 3147, format_done_hold},
    {3860, 3860, format_done_hold}, {3391, 3392, format_done_hold},
};
// The cursor, dial, soft and remote keys the format boxes consume.
constexpr RuleSpan kFormatKeys[] = {
    {3101, 3103, consume}, {3121, 3133, consume}, {3401, 3402, consume}, {3631, 3632, consume},
    {3701, 3724, consume}, {3751, 3777, consume},
};
constexpr auto kRowsFormatHold = expand<count_of(kFormatHold)>(kFormatHold);
constexpr auto kRowsFormatDoneHold = expand<count_of(kFormatDoneHold)>(kFormatDoneHold);
constexpr auto kRowsFormatKeys = expand<count_of(kFormatKeys)>(kFormatKeys);

// ---- the state table ------------------------------------------------------------------------------

const EvthHandlerRow k933[] = {{4001, colour_entry}};
const EvthHandlerRow k901[] = {{4001, init_entry}};
const EvthHandlerRow k940[] = {{4001, media_info_entry}, {16152, media_info_answer}, {4062, remain_answer},
                               {3302, hold},            {3801, hold}};
const EvthHandlerRow k911[] = {{4001, draw_entry}};
const EvthHandlerRow k912[] = {{4001, hide_entry}};
const EvthHandlerRow kEntry[] = {{4001, answer_entry}};
const EvthHandlerRow k931[] = {{4001, format_entry}, {4143, format_tick}, {4240, format_result}, {4144, format_shown}};
const EvthHandlerRow k932[] = {{4001, format_done_entry}, {4143, format_close}};

const EvthHandlerTable kFormatKeysTable = handler_table_of(kRowsFormatKeys);
const EvthHandlerTable kFormatHoldTable = handler_table_of(kRowsFormatHold, &kFormatKeysTable);
const EvthHandlerTable kFormatDoneHoldTable = handler_table_of(kRowsFormatDoneHold, &kFormatKeysTable);

const EvthHandlerTable kT921Keys = handler_table_of(kRows921);
const EvthHandlerTable kT922E = handler_table_of(kRowsE922);
const EvthHandlerTable kT922C = handler_table_of(kRowsC922, &kT922E);
const EvthHandlerTable kT922S = handler_table_of(kRowsS922, &kT922C);
const EvthHandlerTable kT923E = handler_table_of(kRowsE923);
const EvthHandlerTable kT923P = handler_table_of(kRowsP923, &kT923E);
const EvthHandlerTable kT923C = handler_table_of(kRowsC923, &kT923P);
const EvthHandlerTable kT923S = handler_table_of(kRowsS923, &kT923C);
const EvthHandlerTable kT924E = handler_table_of(kRowsE924);
const EvthHandlerTable kT924P = handler_table_of(kRowsP924, &kT924E);
const EvthHandlerTable kT924C = handler_table_of(kRowsC924, &kT924P);
const EvthHandlerTable kT924S = handler_table_of(kRowsS924, &kT924C);
const EvthHandlerTable kT925S = handler_table_of(kRowsS925, &kT923C);  // otherwise as 923, without release lock
const EvthHandlerTable kT926E = handler_table_of(kRowsE926);
const EvthHandlerTable kT926P = handler_table_of(kRowsP926, &kT926E);
const EvthHandlerTable kT926C = handler_table_of(kRowsC926, &kT926P);
const EvthHandlerTable kT926S = handler_table_of(kRowsS926, &kT926C);

template <size_t N>
constexpr EvthHandlerTable rows(const EvthHandlerRow (&r)[N], const EvthHandlerTable* parent = nullptr) {
    return EvthHandlerTable{r, N, parent};
}

const EvthHandlerTable kS933 = rows(k933), kS901 = rows(k901), kS940 = rows(k940), kS911 = rows(k911),
                       kS912 = rows(k912), kS921 = rows(kEntry, &kT921Keys), kS922 = rows(kEntry, &kT922S),
                       kS923 = rows(kEntry, &kT923S), kS924 = rows(kEntry, &kT924S), kS925 = rows(kEntry, &kT925S),
                       kS926 = rows(kEntry, &kT926S), kS931 = rows(k931, &kFormatHoldTable),
                       kS932 = rows(k932, &kFormatDoneHoldTable);

const EvthStateRow kDlgStates[] = {
    {933, &kS933}, {901, &kS901}, {940, &kS940}, {911, &kS911}, {912, &kS912}, {921, &kS921}, {922, &kS922},
    {923, &kS923}, {924, &kS924}, {925, &kS925}, {926, &kS926}, {931, &kS931}, {932, &kS932}, {0, nullptr},
};

}  // namespace

int32_t evth_DlgListener(void* user, QvEngineContext* context, int32_t count, const QvEvent* event, void* user2) {
    if (m().state.load() != DLG_LAYER_TAKES_EVENTS) return 2;
    if (evth_StateDispatch(user, context, count, event, user2, kDlgStates, APP_TYPE_DLG, 0) != 0) return 2;
    return static_cast<int32_t>(m().answer);
}

// ---- timers --------------------------------------------------------------------------------------------

int32_t dlg_SetTimer(uint32_t ms, DlgTimerCallback callback) {
    APP_LogIn(kDlgLog, kLocTimer, 0, nullptr, "dlg_SetTimer");
    dlg_StopTimer();
    uint8_t sequence = static_cast<uint8_t>(m().timer_sequence.load() + 1);
    m().timer_sequence.store(sequence);
    SysTimerSetting setting{SYS_TIMER_MODE_ONCE, ms};
    uint8_t number = 0;
    uint8_t rc = SYS_TIMER_Start(&setting, callback, &number);
    if (rc != SYS_TIMER_OK) {
        APP_LogErr(kDlgLog, kLocTimer, 14, rc);
        return rc;
    }
    m().timer_number.store(number);
    return 0;
}

int32_t dlg_StopTimer() {
    uint8_t number = m().timer_number.exchange(0);
    if (number == 0) return 0;
    uint8_t rc = SYS_TIMER_Stop(number);
    if (rc != SYS_TIMER_OK) {
        APP_LogErr(kDlgLog, kLocTimer, 14, rc);
        return 1;
    }
    return 0;
}

// Both run in the timer-manager task: they only post the expiry with its sequence.
static int32_t dlg_timer_post(uint8_t number, uint16_t event) {
    if (number == 0 || number != m().timer_number.load()) return 0;
    uint32_t sequence = m().timer_sequence.load();
    if (app_PostEventNoWait(APP_SRC_APP, event, &sequence, sizeof sequence) != 0) APP_LogErr(kDlgLog, 38, 16, event);
    return 0;
}

int32_t dlg_TimerCB(uint8_t number) { return dlg_timer_post(number, DLG_APP_EVENT_TIMER_A); }
int32_t dlg_TimerCB_ProgFin(uint8_t number) { return dlg_timer_post(number, DLG_APP_EVENT_TIMER_B); }
uint8_t dlg_GetTimerSequence() { return m().timer_sequence.load(); }

int32_t dlg_TimerEvent(const DlgTimerEventMsg* event) {
    if (event == nullptr) return 1;
    uint32_t scene_event;
    if (event->event_id == DLG_APP_EVENT_TIMER_A) scene_event = DLG_SCENE_EVENT_TIMER_A;
    else if (event->event_id == DLG_APP_EVENT_TIMER_B) scene_event = DLG_SCENE_EVENT_TIMER_B;
    else return 1;
    if (event->sequence != m().timer_sequence.load()) return 1;  // a timer that was replaced meanwhile
    return dlg_Post(scene_event);
}

void dlg_StartRowTimer() {
    const DlgReqData& r = cur();
    if (r.kind != DLGKIND_DIALOG) return;
    const DlgConvRow* row = dlg_GetConvRow(r.dlg_id);
    if (row == nullptr || row->timeout == 0) return;
    bool progress = row->type == 9 || row->type == 10;
    if (progress && dlg_Get8(&r, 8) == DLG_PERCENT_MAX) {
        APP_LogInf(kDlgLog, kLocTimer, 0, 0, "view_Dlg progbar comp");
        dlg_SetTimer(kProgressDoneMs, dlg_TimerCB_ProgFin);
    } else {
        dlg_SetTimer(row->timeout, dlg_TimerCB);
    }
}

// ---- auto power off ------------------------------------------------------------------------------------

void dlg_SetApoSemaphore() {
    const DlgReqData& r = cur();
    if (r.kind != DLGKIND_DIALOG) return;
    const DlgApoRow* row = dlg_GetApoRow(r.dlg_id);
    if (row == nullptr || (row->kind != 1 && row->kind != 3)) return;
    uint32_t bit = row->kind == 1 ? kApoHold1 : kApoHold3;
    if ((EVNT_STAT_GetAppStatus() & bit) == 0) EVNT_STAT_SetAppStatus(bit, 1, "dlg_SetApoSemaphore", __LINE__);
}

void dlg_ReleaseApoSemaphore() {
    uint32_t status = EVNT_STAT_GetAppStatus();
    if ((status & kApoHold3) != 0) EVNT_STAT_SetAppStatus(kApoHold3, 0, "dlg_ReleaseApoSemaphore", __LINE__);
    if ((status & kApoHold1) != 0) EVNT_STAT_SetAppStatus(kApoHold1, 0, "dlg_ReleaseApoSemaphore", __LINE__);
}

void dlg_SendApoNotice() {
    const DlgReqData& r = cur();
    uint32_t value = 0;
    if (r.kind == DLGKIND_DIALOG) {
        const DlgApoRow* row = dlg_GetApoRow(r.dlg_id);
        value = row != nullptr ? row->notice : 0;
    } else if (r.kind == DLGKIND_INVGUIDE) {
        value = 3;
    }
    // The event manager's application notices travel as its events.
    APP_SendMsgToApp(kAppOpApoNotice, &value, sizeof value);
}

int32_t dlg_ViewRequest(uint32_t view_event) {
    static uint32_t s_event;
    s_event = view_event;
    ViewRequest request{0, VIEW_KIND_DLG, nullptr, &s_event};
    if (view_SendRequest(&request) != 0) {
        APP_LogInf(kDlgLog, kLocListener, 0, view_event, "view_SendRequest err");
        return 1;
    }
    return 0;
}
