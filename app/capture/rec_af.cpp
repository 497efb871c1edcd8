/*
 * Turns the companion's AF results and face records, together with calls from the shooting states,
 * into beeps, events, status A fields, the AF lamp and the AF part of the display record. A result
 * is unpacked into an AfResult, checked for a beep, stored by store_result and then acted on by
 * after_result, which reads the stored copy. Focus inputs and lens changes go through recalculate,
 * which derives the drive, area type and marks in that order. Indicator, lock and hold calls feed
 * the lamp, whose time-out comes back as a command carrying a sequence number. Apart from that
 * number, all state sits in s_af.
 */
#include "app/capture/rec_af.h"

#include <atomic>
#include <cstring>

#include "app/capture/rec_cam_shared.h"
#include "app/core/cmn.h"
#include "app/stg/stg.h"
#include "app/sys/sys_info.h"
#include "app/sys/sys_rl.h"
#include "app/sys/sys_sound.h"
#include "app/sys/sys_timer.h"
#include "platform/bytes/byte_order.h"

namespace {

constexpr uint32_t kFocusBeep = 4;
constexpr uint16_t kEventAfType = 0x8008;
constexpr uint32_t kRlReasonFocusDrive6 = 7;
constexpr uint32_t kKeyActionGrinRelease = 10;
constexpr uint32_t kKeyActionEarlyAf = 11;
constexpr uint8_t kAfMfManual = 32;
constexpr uint8_t kAfMfVariantBLock = 48;

// One unpacked AF result, the common form of the contrast and phase layouts. ids holds count valid
// entries; the rest stay 0 because the handlers start from an empty value.
struct AfResult {
    uint8_t type;  // display type 0..7
    uint8_t state;
    uint8_t flag;
    // Bit mask, one bit per point: the contrast layout fills bits 0..24, the phase layout bits
    // 0..14.
    uint32_t points;
    uint32_t count;
    uint32_t ids[REC_AF_POINT_IDS];
};

struct Face {
    uint32_t id;
    uint16_t x, y, width, height;
};

struct AfData {
    AfResult result;
    // The last type is kept per layout, apart from result.type, so that each handler beeps on its
    // own change to type 1 even when contrast and phase results alternate.
    uint8_t last_contrast_type;
    uint8_t last_phase_type;
    uint8_t focus_sound_block;  // FocusSoundBlockflag: nothing in this system sets it

    uint32_t face_count;
    uint32_t main_face;
    Face faces[REC_AF_FACES];
    uint32_t best_face;
    int32_t best_score;

    uint8_t focus_input;
    uint8_t focus_drive;
    uint8_t lens_present;
    uint8_t lamp_allowed;
    uint8_t focus_area_type;
    uint8_t switch_control;  // the switch-control backup flag of the continuous-AF mark

    uint8_t lamp_state;
    uint8_t inhibit[3];
    uint8_t indicator_type;
    uint8_t mf_indicator;
    uint8_t ae_lock;
    uint8_t held;
    uint8_t held_ae_lock;
    uint8_t held_indicator;
    uint8_t lamp_timer;  // timer number, 0 when none runs

    uint8_t af_lock;
    RecAfStatus status;
};
// No lock is taken here, so access relies on the callers' semaphore. The timer callback runs
// outside it and therefore reads s_lamp_seq and nothing from s_af.
AfData s_af{};

// The lamp timer's sequence number, read by the timer task's callback.
std::atomic<uint8_t> s_lamp_seq{0};

// Skips the store when the current value already matches, which spares a setting write on each
// recalculation.
void af_set_if_different(int32_t mode, int32_t id, uint8_t value) {
    if (rec_cam_GetSetting(id) != value) STG_SetValue(mode, id, value);
}

void af_blog(uint32_t code, const uint8_t (&data)[7]) { CMN_BlogEventDataArgs(REC_CTRL_BLOG_ID, code, data); }

// ---- AF lamp ----------------------------------------------------------------------------------

bool any_inhibit() { return s_af.inhibit[0] || s_af.inhibit[1] || s_af.inhibit[2]; }

// Runs in the timer task, so it changes no lamp state itself: it posts the current sequence
// number, and rec_af_HandleLampTimeout decides on the capture task whether the time-out still
// counts.
int32_t lamp_expired(uint8_t) {
    RecCamCmd record{};
    rec_ctrl_ClearCmd(&record);
    record.id = RECCAM_CMD_AF_LAMP_TIMEOUT;
    record.param[0] = s_lamp_seq.load();
    // The timer task must not wait on a full mailbox; a lost time-out leaves the lamp to the
    // next recompute.
    uint8_t message[256] = {};
    // Message layout: the u16 kind at offset 0, two zero bytes, then the command record from
    // offset 4.
    uint16_t kind = RECCAM_MSG_CMD;
    std::memcpy(message, &kind, sizeof kind);
    std::memcpy(message + 4, &record, sizeof record);
    CMN_SndMbfNoWait(REC_CAM_MBF, message, REC_CAM_MSG_SIZE);
    return 0;
}

// Clearing the number makes a second stop harmless. The sequence number is left alone, so a
// time-out already posted still matches after a plain stop; rec_cam_AfLampOff then acts on it only
// if the lamp is in state 2.
void stop_lamp_timer() {
    if (s_af.lamp_timer != 0) SYS_TIMER_Stop(s_af.lamp_timer);
    s_af.lamp_timer = 0;
}

// Restarts the full time-out. The old timer is stopped first, since its number would be
// overwritten and could no longer be stopped.
void start_lamp_timer() {
    stop_lamp_timer();
    uint8_t seq = s_lamp_seq.load();
    // The number moves on before the timer starts, so the callback reads the new one and a queued
    // time-out of the previous run no longer matches. It runs 1..255 and wraps past 0: 254, 255,
    // 1.
    s_lamp_seq.store(seq >= 255 ? 1 : static_cast<uint8_t>(seq + 1));
    SysTimerSetting timer{SYS_TIMER_MODE_ONCE, REC_AF_LAMP_TIMEOUT_MS};
    uint8_t number = 0;
    // If the start fails, lamp_timer stays 0 and later stops have nothing to do.
    if (SYS_TIMER_Start(&timer, lamp_expired, &number) == SYS_TIMER_OK) s_af.lamp_timer = number;
}

// The one place where a running lamp changes state: it keeps status.af_lamp and the timer in step
// with state 2. Entering 2 sets the status bit and starts the timer unless an inhibit word is set;
// leaving 2 undoes both.
void set_lamp_state(uint8_t state) {
    if (state == s_af.lamp_state) return;
    uint8_t old = s_af.lamp_state;
    s_af.lamp_state = state;
    if (state == 2) {
        s_af.status.af_lamp = 1;
        if (!any_inhibit()) start_lamp_timer();
    } else if (old == 2) {
        s_af.status.af_lamp = 0;
        stop_lamp_timer();
    }
}

// The conditions that keep the lamp armed. held_ae_lock counts here, but held_indicator does not;
// that one matters to af_assist_wanted.
bool lamp_wanted() {
    return s_af.ae_lock || s_af.held_ae_lock || s_af.indicator_type || s_af.lamp_allowed || s_af.mf_indicator;
}

// The lamp is armed (1) while something wants it and becomes lit (2) when the last reason goes
// away, not when the first appears. For example, indicator type 2 moves it 0 to 1, and clearing
// the type moves it 1 to 2 with the timer running, or to 0 when the check mode is off and the
// finder mode is not 0. A new reason during state 2 arms it again and stops the timer.
void lamp_recompute() {
    bool wanted = lamp_wanted();
    if (s_af.lamp_state == 1 && !wanted) {
        set_lamp_state(rec_cam_GetMfcMode() != 0 || rec_cam_GetFinderMode() == 0 ? 2 : 0);
    } else if (s_af.lamp_state != 1 && wanted) {
        set_lamp_state(1);
    }
}

// Decides the flash's AF assist from the live indicator and, during a hold, its copy. In
// manual-focus check mode types 2 and 3 or the MF indicator count, and AE lock does not. Otherwise
// live types 1..5 count, but a held type 4 does not: live 0 with held 4 gives false unless AE lock
// or its copy is set.
bool af_assist_wanted() {
    uint8_t t = s_af.indicator_type;
    uint8_t h = s_af.held ? s_af.held_indicator : 0;
    if (rec_cam_GetMfcMode() != 0) return t == 2 || t == 3 || h == 2 || h == 3 || s_af.mf_indicator;
    return (t >= 1 && t <= 5) || (h >= 1 && h <= 3) || h == 5 || s_af.ae_lock || s_af.held_ae_lock;
}

void indicator_bit() {
    s_af.status.af_indicator = s_af.indicator_type != 0 || s_af.lamp_allowed || s_af.mf_indicator ? 1 : 0;
}

// Common tail for changes of the AF and MF indicators, which feed all three results. Callers store
// the new value first, because each step reads it back from s_af.
void indicators_changed() {
    indicator_bit();
    lamp_recompute();
    rec_cam_SetFlashAfAssist(af_assist_wanted() ? 1 : 0);
}

// ---- focus drive -------------------------------------------------------------------------------

uint8_t drive_for_input(uint8_t input, uint8_t current) {
    // With no focus input the drive is 0, or 8 while the lamp is allowed, so
    // rec_cam_SetAfLampAllowed has to recalculate.
    uint8_t idle = s_af.lamp_allowed ? 8 : 0;
    // Without a lens the input's own value no longer matters: any non-zero input gives 7.
    if (!s_af.lens_present) return input != 0 ? 7 : idle;
    switch (input) {
        case 0: return idle;
        case 1: return 3;
        case 3: return 1;
        case 4: return 2;
        case 5: return 4;
        case 6: return 5;
        case 8: return 6;
        // Inputs without a row, such as 2, keep the current drive.
        default: return current;
    }
}

// Maps drive and AF/MF status to the area type 0..8. In the tables 255 means the drive alone does
// not decide: in manual the current type stays, otherwise the AF/MF status picks it. For example,
// drive 3 with status 19 gives 4, while drive 3 in manual gives 4 straight from kManual.
uint8_t area_type_for(uint8_t drive, uint8_t af_mf, uint8_t current) {
    static const uint8_t kManual[9] = {0, 4, 4, 4, 6, 1, 255, 8, 1};
    static const uint8_t kAuto[9] = {0, 2, 2, 255, 6, 1, 7, 8, 1};
    if (drive > 8) return current;
    uint8_t t = af_mf == kAfMfManual ? kManual[drive] : kAuto[drive];
    if (t != 255) return t;
    if (af_mf == kAfMfManual) return current;
    switch (af_mf) {
        case 17: return 2;
        case 18: return 3;
        case 19: return 4;
        case kAfMfVariantBLock: return 5;
        default: return current;
    }
}

// Moves the focus frame to suit the new drive, only with AF area 3. It reads the drive from s_af,
// so recalculate must store it before this call. Returns true only when it wrote a different
// frame, which recalculate treats as a focus change.
bool focus_frame_by_drive(uint8_t previous) {
    if (rec_cam_GetSetting(STG_PARAM_ID_AF_AREA) != 3) return false;
    uint8_t frame = 0;
    // Drive 2 takes the frame from the direction in key flag 4, for example direction 3 gives
    // frame 8. Coming from drive 1 the frame stays, as it does for direction 0 or one above 8.
    if (s_af.focus_drive == 2 && previous != 1) {
        static const uint8_t kByDirection[9] = {0, 2, 3, 8, 4, 9, 10, 5, 6};
        uint8_t direction = rec_cam_GetKeyFlag(4);
        if (direction >= 1 && direction <= 8) frame = kByDirection[direction];
    } else if (s_af.focus_drive == 1) {
        frame = 1;
    }
    if (frame == 0 || rec_cam_GetSetting(STG_PARAM_ID_FOCUS_FRAME) == frame) return false;
    STG_SetValue(STG_MODE_EFFECTIVE, STG_PARAM_ID_FOCUS_FRAME, frame);
    return true;
}

// Drives 1..3 carry the mark whatever the AF area; drive 4 needs area 2 or 3 and a clear
// switch_control. Finder modes 1 and 2 and manual focus rule it out before the drive is looked at.
bool continuous_af_mark(uint8_t drive, uint8_t af_mf) {
    uint8_t finder = rec_cam_GetFinderMode();
    if (finder == 1 || finder == 2 || af_mf == kAfMfManual) return false;
    if (drive >= 1 && drive <= 3) return true;
    if (s_af.switch_control) return false;
    uint8_t area = rec_cam_GetSetting(STG_PARAM_ID_AF_AREA);
    return drive == 4 && (area == 2 || area == 3);
}

// Derives everything that depends on the focus input. The order matters: the frame step needs the
// new drive stored, the state 12 rule may then replace it, and the settings, area type and marks
// use the final value.
void recalculate(uint8_t input) {
    uint8_t previous = s_af.focus_drive;
    uint8_t drive = drive_for_input(input, previous);
    // The reason is raised on entering drive 6 and dropped on leaving it, so repeated calls with
    // the same drive do not touch it.
    if (drive != previous) {
        if (drive == 6) rec_cam_SetRlReason(kRlReasonFocusDrive6, 1);
        if (previous == 6) rec_cam_SetRlReason(kRlReasonFocusDrive6, 0);
    }
    s_af.focus_drive = drive;
    bool frame_changed = focus_frame_by_drive(previous);
    // In state 12 drive 3 becomes 7. As 7 is what gets stored, the next call with input 1 compares
    // 7 with 7 and reports no move.
    if (rec_ctrl_GetState() == 12) {
        if (s_af.focus_drive == 3) s_af.focus_drive = 7;
    } else if (!s_af.lens_present && s_af.focus_drive != 7 && s_af.focus_drive != 8) {
        s_af.focus_drive = 0;
    }
    // Read again because the rule above may have changed it.
    drive = s_af.focus_drive;
    uint8_t af_mf = rec_cam_GetSetting(STG_PARAM_ID_AF_MF_STATUS);
    uint8_t temporary = af_mf == kAfMfManual ? 1 : (drive == 1 || drive == 2 ? 16 : 1);
    af_set_if_different(STG_MODE_EFFECTIVE, STG_PARAM_ID_TEMPORARY_AF_S, temporary);
    s_af.focus_area_type = area_type_for(drive, af_mf, s_af.focus_area_type);
    s_af.status.focus_area_type = s_af.focus_area_type;
    s_af.status.continuous_af = continuous_af_mark(drive, af_mf) ? 1 : 0;
    // Leaving drive 0, 5 or 8 is not a change of a running focus. So 0 to 3 raises no pulse while
    // 3 to 1 does; a moved frame raises it as well, and focus hold suppresses both.
    bool active_move = previous != 0 && previous != 5 && previous != 8 && drive != previous;
    if (drive != 0 && !s_af.status.focus_hold && (active_move || frame_changed)) s_af.status.focus_changed = 1;
}

// ---- AF results ----------------------------------------------------------------------------

uint8_t reported_type(uint8_t type) { return type == 3 || type >= 6 ? 0 : type; }

// Stores a parsed result; logs and reports what changed. Returns whether the type changed.
bool store_result(const AfResult& next) {
    AfResult& cur = s_af.result;
    bool type_changed = next.type != cur.type;
    // A change of points, count or flag alone is stored but not logged. The log carries the points
    // low byte first and the count, at most 8 after read_ids.
    if (type_changed || next.state != cur.state) {
        const uint8_t data[7] = {next.type,
                                 next.state,
                                 static_cast<uint8_t>(next.points),
                                 static_cast<uint8_t>(next.points >> 8),
                                 static_cast<uint8_t>(next.points >> 16),
                                 static_cast<uint8_t>(next.points >> 24),
                                 static_cast<uint8_t>(next.count)};
        af_blog(REC_AF_BLOG_RESULT, data);
    }
    // Stored before the event goes out, so that the current result already matches what is
    // reported.
    cur = next;
    if (type_changed) {
        uint8_t type = reported_type(next.type);
        rec_ctrl_SendEvent(kEventAfType, &type, 1);
    }
    return type_changed;
}

// count_at points at the u32 count, with the ids directly behind it. It need not be aligned: the
// phase layout puts it at offset 3. A count of 12 is stored as 8 and eight ids are read.
void read_ids(AfResult* r, const uint8_t* count_at) {
    uint32_t count = ByteOrder_ReadLE32(count_at);
    // The companion's count is trusted no further than the ids the record holds.
    r->count = count > REC_AF_POINT_IDS ? REC_AF_POINT_IDS : count;
    for (uint32_t i = 0; i < r->count; ++i) r->ids[i] = ByteOrder_ReadLE32(count_at + 4 + 4 * i);
}

void after_result(bool type_changed) {
    uint8_t code = SYS_GetSysCode();
    if (code >= 5 && code <= 7) {
        if (type_changed && s_af.result.type == 1 && rec_cam_GetSetting(STG_PARAM_ID_AF_MF_STATUS) == kAfMfVariantBLock) {
            s_af.af_lock = 1;
        }
    } else if (rec_cam_EarlyStartPending() && s_af.result.type == 2) {
        rec_cam_KeyAction(kKeyActionEarlyAf);
        // Key flag 2 is cleared after the action has been raised for the pending start.
        rec_cam_SetKeyFlag(2, 0);
    }
}

// ---- faces ----------------------------------------------------------------------------------

void reset_faces() {
    s_af.face_count = 0;
    s_af.main_face = 0;
    std::memset(s_af.faces, 0, sizeof s_af.faces);
    s_af.best_face = 0;
    // 0 is a possible score, so an empty face list carries REC_AF_NO_SCORE, which lies below all
    // the thresholds in grin_threshold.
    s_af.best_score = REC_AF_NO_SCORE;
}

// The settings 17, 18 and 19 ask for rising scores: a score of -2000 passes 17 but not 18 or 19.
// Other settings never pass.
bool grin_threshold(int32_t score) {
    switch (rec_cam_GetSetting(STG_PARAM_ID_GRIN_DETECT)) {
        case 17: return score >= -3072;
        case 18: return score >= -1024;
        case 19: return score >= 1024 && score <= 32767;
        default: return false;
    }
}

}  // namespace

// ---- handlers ---------------------------------------------------------------------------------

int32_t rec_af_HandleContrastAf(const RecCamCmd* record) {
    const uint8_t* d = record->param;
    AfResult next{};
    // Byte 3 packs state in bits 0..1, type in bits 2..4, flag in bit 5 and point 24 in bit 7. For
    // example, 0xA5 gives state 1, type 1, flag 1 and point bit 24 set.
    next.type = (d[3] >> 2) & 0x07;
    next.state = d[3] & 0x03;
    next.flag = (d[3] >> 5) & 0x01;
    next.points = uint32_t(d[0]) | uint32_t(d[1]) << 8 | uint32_t(d[2]) << 16 | uint32_t(d[3] >> 7) << 24;
    read_ids(&next, d + 4);
    // Beeps on the change to type 1, not on repeats. last_contrast_type is updated even when area
    // type 7 keeps it silent, so leaving that area does not cause a late beep.
    if (s_af.focus_area_type != 7 && s_af.last_contrast_type != 1 && next.type == 1) SOUND_CTRL_ReqBeep(kFocusBeep);
    s_af.last_contrast_type = next.type;
    after_result(store_result(next));
    return 0;
}

int32_t rec_af_HandlePhaseAf(const RecCamCmd* record) {
    const uint8_t* d = record->param;
    AfResult next{};
    next.type = (d[2] >> 2) & 0x07;
    next.state = d[2] & 0x03;
    next.flag = (d[2] >> 5) & 0x01;
    next.points = d[0];
    // Points 8..14 come in reverse bit order: bit 7 of byte 1 is point 8 and bit 1 is point 14, so
    // 0x80 gives 0x100 and 0x02 gives 0x4000. Bit 0 is not used.
    for (uint32_t i = 0; i < 7; ++i) next.points |= uint32_t((d[1] >> (7 - i)) & 1) << (8 + i);
    read_ids(&next, d + 3);
    uint8_t area = s_af.focus_area_type;
    // Narrower than the contrast beep: area types 2, 4 and 5 only, and not in manual focus.
    if (s_af.focus_sound_block == 0 && rec_cam_GetSetting(STG_PARAM_ID_AF_MF_STATUS) != kAfMfManual &&
        (area == 2 || area == 4 || area == 5) && s_af.last_phase_type != 1 && next.type == 1) {
        SOUND_CTRL_ReqBeep(kFocusBeep);
    }
    s_af.last_phase_type = next.type;
    after_result(store_result(next));
    return 0;
}

// Brings no new result, so it passes false: the AF lock cannot be set from here, but a pending
// early start can still fire on the stored type.
int32_t rec_af_HandleAfInfo(const RecCamCmd*) {
    after_result(false);
    return 0;
}

// Replaces the whole face list, picks the best score and may trigger the grin release. Outside
// states 1..5 the list is emptied and the record ignored.
int32_t rec_af_HandleFaces(const RecCamCmd* record) {
    uint32_t state = rec_ctrl_GetState();
    if (state < 1 || state > 5) {
        reset_faces();
        return 0;
    }
    const uint8_t* d = record->param;
    uint32_t count = ByteOrder_ReadLE32(d);
    // Checked before anything is stored, so a refused record leaves the previous faces in place.
    if (count > REC_AF_FACES) return 3;
    uint32_t old_count = s_af.face_count;
    s_af.face_count = count;
    s_af.main_face = ByteOrder_ReadLE32(d + 4);
    std::memset(s_af.faces, 0, sizeof s_af.faces);
    s_af.best_face = 0;
    s_af.best_score = REC_AF_NO_SCORE;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* e = d + 8 + REC_AF_FACE_ENTRY_SIZE * i;
        Face& f = s_af.faces[i];
        f.id = ByteOrder_ReadLE32(e);
        int32_t score = 0;
        std::memcpy(&score, e + 4, sizeof score);
        std::memcpy(&f.x, e + 12, 2);
        std::memcpy(&f.y, e + 14, 2);
        std::memcpy(&f.width, e + 16, 2);
        std::memcpy(&f.height, e + 18, 2);
        // The first face is taken whatever its score, since an i32 can lie below REC_AF_NO_SCORE.
        // On equal scores the earlier face stays.
        if (i == 0 || score > s_af.best_score) {
            s_af.best_score = score;
            s_af.best_face = f.id;
        }
    }
    if (count != old_count) {
        const uint8_t data[7] = {static_cast<uint8_t>(count), static_cast<uint8_t>(s_af.main_face),
                                 static_cast<uint8_t>(s_af.main_face >> 8), static_cast<uint8_t>(s_af.best_face),
                                 static_cast<uint8_t>(s_af.best_face >> 8), 0, 0};
        af_blog(REC_AF_BLOG_FACES, data);
    }
    // Runs last because it needs the new best score. The release also requires state 1, a current
    // type 1 result, a zero external charge byte and no release lock.
    if (state == 1 && count != 0 && rec_cam_GetSetting(STG_PARAM_ID_GRIN_TRIGGER) == 16 && s_af.result.type == 1 &&
        rec_cam_GetExtChargeByte() == 0 && SYS_RL_GetStatus() == 0 && grin_threshold(s_af.best_score)) {
        rec_cam_KeyAction(kKeyActionGrinRelease);
        rec_cam_UpdateCamParam();
    }
    return 0;
}

// A time-out whose number is not the current one belongs to a timer that has since been restarted
// and is dropped.
int32_t rec_af_HandleLampTimeout(const RecCamCmd* record) {
    if (record->param[0] == s_lamp_seq.load()) {
        stop_lamp_timer();
        rec_cam_AfLampOff();
        rec_cam_UpdateCamParam();
    }
    return 0;
}

// Gives a lit lamp the full time again. An inhibited lamp has no timer to restart; it gets one
// when the last inhibit word clears.
int32_t rec_af_HandleLampRestart(const RecCamCmd*) {
    if (rec_ctrl_GetState() == 1 && s_af.lamp_state == 2 && !any_inhibit()) start_lamp_timer();
    return 0;
}

// Stores 1 as 16 and 0 as 1, and refuses other values with 3. The lens registry's handlers read
// this setting before they act.
int32_t rec_af_HandlePhaseAfSensor(const RecCamCmd* record) {
    if (record->param[0] > 1) return 3;
    STG_SetValue(STG_MODE_EFFECTIVE, STG_PARAM_ID_PHASE_AF_VARSEL_DETECT, record->param[0] == 1 ? 16 : 1);
    return 0;
}

// ---- what the shooting states call --------------------------------------------------------

void rec_cam_FocusDrive(uint8_t input) {
    // Input 7 only raises the change pulse, unless the drive is 0, 6 or 8. It is not stored, so a
    // later input 9 still recalculates with the last real input.
    if (input == 7) {
        uint8_t d = s_af.focus_drive;
        if (d != 0 && d != 6 && d != 8) s_af.status.focus_changed = 1;
        return;
    }
    if (input != 9) s_af.focus_input = input;
    recalculate(s_af.focus_input);
}

uint8_t rec_cam_GetFocusDrive() { return s_af.focus_drive; }
uint8_t rec_cam_GetFocusAreaType() { return s_af.focus_area_type; }

// The stored input is applied again under the new lens state: input 1 gives drive 3 with a lens
// and 7 without.
void rec_cam_SetLensPresent(uint8_t present) {
    s_af.lens_present = present != 0 ? 1 : 0;
    recalculate(s_af.focus_input);
}

// Does not go through indicators_changed, because af_assist_wanted does not look at lamp_allowed.
// The idle drive does depend on it, hence the recalculation.
void rec_cam_SetAfLampAllowed(uint8_t allowed) {
    uint8_t v = allowed != 0 ? 1 : 0;
    if (v == s_af.lamp_allowed) return;
    s_af.lamp_allowed = v;
    indicator_bit();
    lamp_recompute();
    recalculate(s_af.focus_input);
}

void rec_cam_SetAfIndicator(uint8_t type) {
    if (type > 5 || type == s_af.indicator_type) return;
    s_af.indicator_type = type;
    indicators_changed();
}

void rec_cam_SetMfIndicator(uint8_t on) {
    // Switching on needs manual-focus check mode; switching off works in any mode.
    uint8_t v = on != 0 && rec_cam_GetMfcMode() != 0 ? 1 : 0;
    if (v == s_af.mf_indicator) return;
    s_af.mf_indicator = v;
    indicators_changed();
}

// The indicator bit does not depend on AE lock, so only the lamp and the flash assist are
// refreshed.
void rec_cam_SetAeLock(uint8_t on) {
    s_af.ae_lock = on != 0 ? 1 : 0;
    s_af.status.ae_lock = s_af.ae_lock;
    lamp_recompute();
    rec_cam_SetFlashAfAssist(af_assist_wanted() ? 1 : 0);
}

uint8_t rec_cam_GetAeLock() { return s_af.ae_lock || s_af.held_ae_lock ? 1 : 0; }

// A hold needs a lens. It also sets inhibit word 1, so a lit lamp stays on without a time-out for
// as long as the hold lasts.
void rec_cam_SetFocusHold(uint8_t on) {
    uint8_t v = on != 0 && s_af.lens_present ? 1 : 0;
    s_af.status.focus_hold = v;
    rec_cam_SetAfLampInhibit(1, v);
}

void rec_cam_SetAfLampInhibit(uint32_t word, uint8_t on) {
    if (word > 2) return;
    uint8_t v = on != 0 ? 1 : 0;
    if (s_af.inhibit[word] == v) return;
    s_af.inhibit[word] = v;
    // In states 0 and 1 no timer runs, so storing the word is enough; set_lamp_state checks the
    // words when the lamp is lit later.
    if (s_af.lamp_state != 2) return;
    // The time-out returns only when the last word clears. With words 0 and 1 set, clearing 0
    // still takes the stop branch, and clearing 1 starts the full time again.
    if (any_inhibit()) {
        stop_lamp_timer();
    } else {
        start_lamp_timer();
    }
}

void rec_cam_SetLensBits(uint8_t bit6, uint8_t bit7) {
    s_af.status.lens_bit6 = bit6 != 0 ? 1 : 0;
    s_af.status.lens_bit7 = bit7 != 0 ? 1 : 0;
}

void rec_cam_AfLampOff() {
    // An armed lamp is left alone, since whatever armed it still decides its next state.
    if (s_af.lamp_state == 2) set_lamp_state(0);
}

uint8_t rec_cam_GetAfLampState() { return s_af.lamp_state; }

// Sends no event and writes no log. With the last types cleared, the next type 1 result beeps
// again.
void rec_cam_ResetAfDisplay() {
    s_af.result = AfResult{};
    s_af.last_contrast_type = s_af.last_phase_type = 0;
    reset_faces();
}

// Copies the live values so that lamp and flash assist keep seeing them after the live ones are
// cleared. A second hold replaces the first copies.
void rec_cam_HoldIndicators() {
    s_af.held = 1;
    s_af.held_ae_lock = s_af.ae_lock;
    s_af.held_indicator = s_af.indicator_type;
}

void rec_cam_ReleaseIndicators() {
    s_af.held = 0;
    s_af.held_ae_lock = 0;
    s_af.held_indicator = 0;
    s_af.status.ae_lock = s_af.ae_lock;
    rec_cam_SetFlashAfAssist(af_assist_wanted() ? 1 : 0);
}

void rec_cam_ClearAfLock() { s_af.af_lock = 0; }
uint32_t REC_CAM_GetAfLockFlag() { return s_af.af_lock; }
int32_t REC_CAM_IsFocusAreaWide() { return s_af.focus_area_type == 7 ? 1 : 0; }

void rec_cam_GetAfStatus(RecAfStatus* out) {
    if (out != nullptr) *out = s_af.status;
}

void rec_cam_ClearFocusChanged() { s_af.status.focus_changed = 0; }

// No code in the table uses bit 0x20, so the mark can be added freely: type 4 with the mark gives
// 0x21. Types above 8 give code 0.
uint8_t rec_cam_FocusAreaCode(uint8_t type, uint8_t continuous_af) {
    static const uint8_t kCodes[9] = {0x00, 0x10, 0x02, 0x03, 0x01, 0x04, 0x08, 0x40, 0x07};
    uint8_t code = type < 9 ? kCodes[type] : 0;
    return static_cast<uint8_t>(code | (continuous_af ? 0x20 : 0));
}

// Writes into the caller's record without clearing it first: bytes skipped here, such as the
// points when the type is neither 1 nor 5, keep what the caller put there.
void rec_af_FillDisplay(uint8_t* record) {
    const AfResult& r = s_af.result;
    bool with_points = r.type == 1 || r.type == 5;
    record[0] = r.type;
    record[1] = r.flag;
    if (with_points) std::memcpy(record + 4, &r.points, 4);
    record[8] = r.state;
    std::memcpy(record + 12, &s_af.face_count, 4);
    if (with_points) std::memcpy(record + 16, &r.count, 4);
    for (uint32_t i = 0; i < s_af.face_count && i < REC_AF_FACES; ++i) {
        const Face& f = s_af.faces[i];
        // Eight entries of 16 bytes from offset 20 end at 148, where the best score follows.
        uint8_t* e = record + 20 + 16 * i;
        bool selected = false;
        for (uint32_t k = 0; with_points && k < r.count; ++k) selected |= r.ids[k] == f.id;
        // The main face takes precedence over a selected one: 2 is main, 3 selected, 1 any other.
        // The best-score mark in the next byte is independent, so one face can carry both.
        e[0] = f.id == s_af.main_face ? 2 : selected ? 3 : 1;
        e[1] = f.id == s_af.best_face ? 1 : 0;
        std::memcpy(e + 8, &f.x, 2);
        std::memcpy(e + 10, &f.y, 2);
        std::memcpy(e + 12, &f.width, 2);
        std::memcpy(e + 14, &f.height, 2);
    }
    std::memcpy(record + 148, &s_af.best_score, 4);
    record[152] = s_af.lamp_state != 0 ? 1 : 0;
    record[153] = rec_cam_GetMfcMode();
    record[188] = rec_cam_GetAeLock();
}

// The timer manager has dropped every timer (the wake-up): the lamp timer's number may already
// belong to another owner, so the lamp's next change must not stop it.
void rec_af_LampTimerDropped() { s_af.lamp_timer = 0; }

void rec_af_Init() {
    // Must come before the reset, which wipes the timer number needed for the stop. s_lamp_seq is
    // not reset, so numbering continues across a module reset.
    stop_lamp_timer();
    s_af = AfData{};
    s_af.best_score = REC_AF_NO_SCORE;
    rec_af_TuneInit();
}
