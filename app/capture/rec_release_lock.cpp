// Release-lock reasons, the two release-lock mask slots, and the camera-parameter records on
// MID_CAM with the pending count that holds SYS_RLH_CAM_SET_PARAM until the companion has
// acknowledged each record.
#include <atomic>
#include <cstring>

#include "app/capture/rec_shoot.h"
#include "app/capture/rec_cam_shared.h"
#include "app/core/cmn.h"
#include "app/extif/extif_defs.h"
#include "app/extif/extif_ipcm.h"
#include "app/extif/extif_ops.h"
#include "app/stg/stg.h"
#include "app/sys/sys_rl.h"

namespace {

constexpr uint32_t kBlogParam = 0x88000003;
constexpr uint32_t kBlogS1Inhibit = 0x88000006;
constexpr uint32_t kMaskA = 0x2B5F8E;
constexpr uint32_t kMaskB = 0x2F7FEF;
// Bits 0, 4 and 15 are the ones left out of the low 22: a status of 0x8011 still counts as free of
// other factors, while 0x8012 does not, because of bit 1.
constexpr uint32_t kOwnFactors = 0x3F7FEE;  // what is not capture control's own
constexpr uint8_t kNoSlot = 255;
// A record's bytes 4 to 19, so byte n of a record is element n - 4 of last_a or last_b; byte 6,
// for example, is last_a[2].
constexpr uint32_t kRecordData = 16;  // bytes compared from byte 4

// Shared state of the release-lock code. The setters change a field and then compose the status
// records from it, and last_a and last_b hold the data last sent, so that an unchanged status is
// not repeated. A last_ array means nothing until its sent_ flag is 1.
struct LockData {
    uint8_t reasons[RECCAM_RL_REASON_NUM];
    uint8_t rl_info;         // 1 while 0x704F reports a lock
    uint8_t slot_a;
    uint8_t slot_b;
    uint8_t send_allowed;
    uint8_t frozen;
    uint8_t bracket_pulse;
    uint8_t capture_lock;    // capture-lock indicator
    uint8_t trigger_kind;
    uint8_t trigger_flag;
    uint8_t boot_ready;
    uint8_t boot_wait_cleared;
    uint8_t boke;
    uint8_t last_a[kRecordData];
    uint8_t last_b[kRecordData];
    uint8_t sent_a;          // a status A went out since the reset
    uint8_t sent_b;
};
// A slot field must start at 255, not 0: mask_slot takes any other value for a slot it holds and
// would clear a mask it never took.
constexpr LockData initial_lock() {
    LockData d{};
    d.slot_a = d.slot_b = kNoSlot;
    return d;
}
LockData s_lock = initial_lock();
RecCamParamBits s_bits{};
// Records sent and not yet acknowledged. SYS_RLH_CAM_SET_PARAM is set when this leaves 0 and
// cleared when it is back at 0.
uint16_t s_pending = 0;    // semaphore 28
// The movie flag of the last record 39 (a movie is shot), which the screens send.
std::atomic<uint8_t> s_movie{0};
uint16_t s_indicator = 0;  // semaphore 31

void lock_blog(uint32_t code, uint32_t value) {
    uint8_t data[7] = {};
    std::memcpy(data, &value, sizeof value);
    CMN_BlogEventDataArgs(REC_CTRL_BLOG_ID, code, data);
}

// Reasons 0..2 together: the lens release lock.
void lens_factor() {
    // Reason 2 locks only while 0 and 1 are both clear; with reasons 1 and 2 set together the
    // factor is cleared.
    bool locked = s_lock.reasons[2] && !s_lock.reasons[0] && !s_lock.reasons[1];
    SYS_RL_Set(SYS_RLH_NO_LENS, locked ? SYS_RL_MODE_SET : SYS_RL_MODE_CLEAR);
}

void rl_information() {
    uint32_t status = SYS_RL_GetStatus();
    // Reason 8 gates the report. With it set, a missing lens gives 4, reason 10 gives 2, and both
    // together give 6.
    bool reported = s_lock.reasons[8] && ((status & SYS_RLH_NO_LENS) != 0 || s_lock.reasons[10]);
    if (reported) {
        uint16_t bits = static_cast<uint16_t>(((status & SYS_RLH_NO_LENS) != 0 ? 4 : 0) | (s_lock.reasons[10] ? 2 : 0));
        rec_ctrl_SendEvent(0x704F, &bits, sizeof bits);
        s_lock.rl_info = 1;
    } else if (s_lock.rl_info) {
        // The zero word goes out once, when a reported lock ends; rl_info keeps later calls from
        // repeating it.
        uint16_t none = 0;
        rec_ctrl_SendEvent(0x704F, &none, sizeof none);
        s_lock.rl_info = 0;
    }
}

void capture_lock_indicator() {
    const uint8_t* r = s_lock.reasons;
    // This only stores the combined flag. Whether the companion sees it is settled in compose_b,
    // which also asks capture_lock_shown, so a lock raised in a state that hides it appears at the
    // first update after the state allows it.
    s_lock.capture_lock = (r[3] || r[4] || r[5] || r[6] || r[7] || r[14] || r[15]) ? 1 : 0;
    rec_cam_UpdateCamParam();
}

void mask_slot(uint8_t* slot, uint32_t mask, uint8_t on) {
    if (on) {
        // A repeated "on" keeps the slot already held instead of using up a second one. If no slot
        // is free the field stays 255, and a later "off" then has nothing to clear.
        if (*slot != kNoSlot) return;
        uint8_t free_slot = kNoSlot;
        if (SYS_RL_GetFreeMaskSlot(&free_slot) != 0) return;
        *slot = free_slot;
        SYS_RL_SetMask(free_slot, mask);
    } else if (*slot != kNoSlot) {
        SYS_RL_ClearMask(*slot);
        *slot = kNoSlot;
    }
}

// Trigger bits of status B bytes 6 and 7 by the trigger kind.
void trigger_bits(uint8_t* b6, uint8_t* b7) {
    // Indexed by trigger kind 0 to 8, without a check here because rec_cam_SetTrigger refuses
    // anything higher. Kind 6 with the flag set gives 0x06 | 0x10 = 0x16 in byte 6 and 0x18 in
    // byte 7.
    static constexpr uint8_t kByte6[9] = {0, 0x04, 0x06, 0x04, 0x06, 0x04, 0x06, 0x00, 0x04};
    static constexpr uint8_t kByte7[9] = {0, 0, 0, 0x10, 0x10, 0x10, 0x18, 0x08, 0};
    *b6 |= kByte6[s_lock.trigger_kind];
    *b7 |= kByte7[s_lock.trigger_kind];
    if (s_lock.trigger_flag) *b6 |= 0x10;
}

bool capture_lock_shown() {
    uint32_t st = rec_ctrl_GetState();
    bool state_ok = (st >= 1 && st <= 5) || st == 12 || st == 14 || st == 19;
    return !s_lock.frozen && rec_cam_GetModeWords().e != 3 && state_ok;
}

// Sends the record when its data differ from the last of its kind that went out. Until
// sending is allowed nothing counts as sent, so the first allowed update sends both kinds.
void send_if_changed(uint8_t* record, uint8_t* last, uint8_t* sent) {
    if (*sent && std::memcmp(record + 4, last, kRecordData) == 0) return;
    // rec_cam_SendCamParam also returns 0 when sending is not allowed, so its result alone does
    // not prove that the record went out. A failed or withheld record leaves last and sent
    // untouched, and the next update tries again.
    bool allowed = s_lock.send_allowed != 0;
    if (rec_cam_SendCamParam(record) != 0 || !allowed) return;
    std::memcpy(last, record + 4, kRecordData);
    *sent = 1;
}

void compose_a() {
    uint8_t r[RECCAM_CAM_PARAM_SIZE] = {};
    r[4] = RECCAM_PARAM_STATUS_A;
    if (!s_lock.frozen) {
        RecAfStatus af{};
        rec_cam_GetAfStatus(&af);
        bool zoomed = rec_cam_GetModeWords().mfc != 0 && rec_cam_GetMfcZoom() == 1;
        // The lamp bit stands alone in byte 5: when it is set, the AE-lock and AF-indicator bits
        // are not added. In the zoomed-in check view the lamp is ignored and those two are shown.
        if (af.af_lamp && !zoomed) {
            r[5] = 0x02;
        } else {
            if (rec_cam_GetAeLock()) r[5] |= 0x01;
            if (af.af_indicator) r[5] |= 0x04;
        }
        r[6] = rec_cam_FocusAreaCode(af.focus_area_type, af.continuous_af);
        if (af.focus_changed) r[7] |= 0x01;
        if (af.focus_hold) r[7] |= 0x02;
        if (af.lens_bit6) r[7] |= 0x40;
        if (af.lens_bit7) r[7] |= 0x80;
        // The focus change has been taken into byte 7 and is used up here; otherwise each later
        // status would announce it again.
        rec_cam_ClearFocusChanged();
    }
    // Byte 5 is never sent as 0: 0x80 means that none of its other bits is set. Frozen parameters
    // give the same value, with the bytes after it left at 0.
    if (r[5] == 0) r[5] = 0x80;
    if (s_lock.frozen) r[5] = 0x80;
    CMN_WaiSem(REC_CAM_INDICATOR_SEM);
    uint16_t word = static_cast<uint16_t>(r[6] << 8 | r[7]);
    CMN_SigSem(REC_CAM_INDICATOR_SEM);
    if (s_lock.sent_a && std::memcmp(r + 4, s_lock.last_a, kRecordData) == 0) return;
    CMN_WaiSem(REC_CAM_INDICATOR_SEM);
    // REC_CAM_GetIndicatorWord reads this from other tasks, hence the semaphore. Byte 6 is the
    // high half: bytes 0x03 and 0x41 make 0x0341. It is stored before the send and does not depend
    // on it, so the word follows the status even while sending is not allowed.
    s_indicator = word;
    CMN_SigSem(REC_CAM_INDICATOR_SEM);
    send_if_changed(r, s_lock.last_a, &s_lock.sent_a);
}

// Returns whether the record carried the bracket-reset pulse.
bool compose_b() {
    uint8_t r[RECCAM_CAM_PARAM_SIZE] = {};
    r[4] = RECCAM_PARAM_STATUS_B;
    if (s_bits.charge_request) r[5] |= 0x01;
    if (s_bits.popup_request) r[5] |= 0x04;
    if (s_bits.flash_lock_pulse) r[5] |= 0x08;
    if (s_bits.cleaning_a) r[5] |= 0x40;
    if (s_bits.cleaning_b) r[5] |= 0x80;
    if (s_lock.capture_lock && capture_lock_shown()) r[6] |= 0x80;
    if (s_lock.reasons[9]) r[6] |= 0x01;
    if (s_bits.mfc_zoom == 1) r[RECCAM_STATUS_B_ZOOM_BYTE] |= RECCAM_STATUS_B_ZOOM_IN;
    if (s_bits.mfc_zoom == 2) r[RECCAM_STATUS_B_ZOOM_BYTE] |= RECCAM_STATUS_B_ZOOM_OUT;
    trigger_bits(&r[6], &r[7]);
    bool bracket = s_lock.bracket_pulse != 0;
    if (bracket) r[7] |= 0x01;
    if (s_bits.selftimer_cancel) r[RECCAM_STATUS_B_SELFTIMER_BYTE] |= RECCAM_STATUS_B_SELFTIMER_CANCEL;
    // Both pulses last for one composition. They are cleared before the send, so the next record
    // is built without them and differs from this one, which lets it pass the comparison in
    // send_if_changed.
    s_bits.flash_lock_pulse = 0;
    s_lock.bracket_pulse = 0;
    send_if_changed(r, s_lock.last_b, &s_lock.sent_b);
    return bracket;
}

int32_t post(uint32_t id, RecCamCallback done) {
    RecCamCmd record;
    rec_ctrl_ClearCmd(&record);
    record.id = id;
    // The callback's bytes lie at param + 4, where done_of reads them back; the two offsets must
    // change together. A null callback travels the same way and comes out null.
    std::memcpy(record.param + 4, &done, sizeof done);
    return REC_CAM_PostCmd(&record);
}

RecCamCallback done_of(const RecCamCmd* record) {
    RecCamCallback done = nullptr;
    std::memcpy(&done, record->param + 4, sizeof done);
    return done;
}

// These records skip the comparison with the last one, so the same value sent twice goes out
// twice. The length is not checked: it must fit in the record behind byte 4.
void send_simple(uint8_t kind, const uint8_t* data, uint32_t length) {
    uint8_t r[RECCAM_CAM_PARAM_SIZE] = {};
    r[4] = kind;
    std::memcpy(r + 5, data, length);
    rec_cam_SendCamParam(r);
}

}  // namespace

// A live reference, not a copy. Changing a bit sends nothing by itself; the writer calls
// rec_cam_UpdateCamParam afterwards, as the zoom and mirror code does.
RecCamParamBits& rec_cam_ParamBits() { return s_bits; }

int32_t rec_cam_SetRlReason(uint32_t reason, uint8_t value) {
    if (reason >= RECCAM_RL_REASON_NUM || value > 1) return 3;
    // Stored before the switch, because the helpers called there work from the whole reasons array
    // and not from the value passed in.
    s_lock.reasons[reason] = value;
    switch (reason) {
        case 0:
        case 1:
        case 2:
            lens_factor();
            rl_information();
            break;
        case 3: case 4: case 5: case 6: case 7: case 14: case 15: capture_lock_indicator(); break;
        case 8:
        case 10: rl_information(); break;
        case 9: rec_cam_UpdateCamParam(); break;
        case 11: mask_slot(&s_lock.slot_a, kMaskA, value); break;
        default: break;  // 12, 13: kept for the capture sequence
    }
    return 0;
}

uint8_t rec_cam_GetRlReason(uint32_t reason) { return reason < RECCAM_RL_REASON_NUM ? s_lock.reasons[reason] : 0; }

bool rec_cam_NoOtherRlFactor() { return (SYS_RL_GetStatus() & kOwnFactors) == 0; }

int32_t rec_cam_SendCamParam(const uint8_t* record) {
    if (record == nullptr) return 1;
    lock_blog(kBlogParam, record[4]);
    // Withheld records are logged but neither counted nor reported as an error. Counting one would
    // keep the release locked, since no acknowledgement could come for it.
    if (!s_lock.send_allowed) return 0;
    CMN_WaiSem(REC_CAM_PARAM_SEM);
    bool first = s_pending == 0;
    // Two records in flight show the count at work: 0 to 1 sets the factor, 1 to 2 leaves it, the
    // first acknowledgement brings it to 1, and the second to 0, which clears it.
    ++s_pending;
    CMN_SigSem(REC_CAM_PARAM_SEM);
    // The factor goes to the release-lock task before the record goes out, so that an
    // acknowledgement, however quick, clears it after it was set.
    if (first) SYS_RL_Set(SYS_RLH_CAM_SET_PARAM, SYS_RL_MODE_SET);
    uint8_t message[RECCAM_CAM_PARAM_SIZE];
    std::memcpy(message, record, sizeof message);
    // Bytes 0 to 3 always go out as 0, whatever the caller left there; this is done on the copy,
    // as the caller's record is const.
    message[0] = message[1] = message[2] = message[3] = 0;
    if (ipcm_Send(0, 0, IPCM_MID_CAM, message, sizeof message) == 0) return 0;
    CMN_WaiSem(REC_CAM_PARAM_SEM);
    // The failed record will not be acknowledged, so its own count is taken back. The test against
    // 0 covers a reset of the count between the two semaphore sections, where the subtraction
    // would wrap to 65535.
    if (s_pending != 0) --s_pending;
    bool none = s_pending == 0;
    CMN_SigSem(REC_CAM_PARAM_SEM);
    if (none) SYS_RL_Set(SYS_RLH_CAM_SET_PARAM, SYS_RL_MODE_CLEAR);
    return 1;
}

void rec_cam_CamParamAck() {
    CMN_WaiSem(REC_CAM_PARAM_SEM);
    // An acknowledgement that arrives after a reset finds 0 and must not wrap the count; clearing
    // the factor once more is then harmless repetition.
    if (s_pending != 0) --s_pending;
    bool none = s_pending == 0;
    CMN_SigSem(REC_CAM_PARAM_SEM);
    if (none) SYS_RL_Set(SYS_RLH_CAM_SET_PARAM, SYS_RL_MODE_CLEAR);
}

uint16_t rec_cam_PendingParams() {
    CMN_WaiSem(REC_CAM_PARAM_SEM);
    uint16_t n = s_pending;
    CMN_SigSem(REC_CAM_PARAM_SEM);
    return n;
}

namespace {

std::atomic<RecCamStillInhibitSource> s_still_inhibit{nullptr};

void compose_status() {
    uint32_t st = rec_ctrl_GetState();
    // Status A is left out in state 2 and while SelfCancelBlockflag is 1; status B is composed
    // regardless.
    if (st != 2 && SelfCancelBlockflag != 1) compose_a();
    // The second pass sends the same status without the bracket bit, so the companion sees a
    // pulse, on and then off, rather than a level.
    if (compose_b()) compose_b();
}

}  // namespace

void REC_CAM_SetStillInhibitSource(RecCamStillInhibitSource source) { s_still_inhibit.store(source); }

// While the media server holds the half press for a camera-mode switch (its word not 0), the
// companion gets no status records.
void rec_cam_UpdateCamParam() {
    uint32_t word = 0;
    // Loaded once, so that the null test and the call use the same pointer even if another one is
    // stored in between.
    RecCamStillInhibitSource source = s_still_inhibit.load();
    // A source that fails does not hold the update back. A skipped update composes nothing, so
    // pulses and the focus-changed flag stay pending for the next one.
    if (source != nullptr && source(&word) == 0 && word != 0) return;
    compose_status();
}

int32_t rec_cam_SetTrigger(uint32_t kind, uint8_t flag) {
    if (kind > 8) return 3;
    s_lock.trigger_kind = static_cast<uint8_t>(kind);
    // Kind 0 drops the flag: the (0, 1) that rec_cam_SetReleaseState passes on its way to idle
    // leaves no trigger bit set.
    s_lock.trigger_flag = (kind >= 1 && flag == 1) ? 1 : 0;
    rec_cam_UpdateCamParam();
    return 0;
}

uint8_t rec_cam_GetTrigger() { return s_lock.trigger_kind; }

void rec_cam_RlMaskB(uint8_t on) { mask_slot(&s_lock.slot_b, kMaskB, on); }

// The two halves may come in either order, and the first status goes out once both are in.
// boot_wait_cleared stays set until a reset while boot_ready is used up, so a repeated half 1 does
// nothing and a repeated half 0 sends the update and trace points again.
int32_t rec_cam_BootHalf(uint32_t half) {
    if (half > 1) return 3;
    if (half == 0) {
        if (rec_cam_GetModeWords().mfc != 0 && rec_cam_NoOtherRlFactor() && rec_cam_MfcReleasePending()) {
            rec_cam_KeyAction(17);
        }
        s_lock.boot_ready = 1;
    } else {
        if (s_lock.boot_wait_cleared) return 0;
        s_lock.boot_wait_cleared = 1;
    }
    if (s_lock.boot_wait_cleared && s_lock.boot_ready) {
        rec_cam_UpdateCamParam();
        EXTIF_TracePoint(6);
        EXTIF_TracePoint(7);
        s_lock.boot_ready = 0;
    }
    return 0;
}

void rec_cam_ReannounceFocus() {
    // With nothing sent yet, or no focus area in the last status, there is nothing to announce
    // again.
    if (!s_lock.sent_a || (s_lock.last_a[2] & 0x07) == 0) return;  // byte 6: a focus-area code
    uint8_t r[RECCAM_CAM_PARAM_SIZE] = {};
    std::memcpy(r + 4, s_lock.last_a, kRecordData);
    r[5] = 0x80;
    r[7] |= 0x01;
    rec_cam_SendCamParam(r);
    // The second record restores the true status. With byte 5 at 0x04 and byte 7 at 0x40, the
    // first carries 0x80 and 0x41 and this one 0x04 and 0x40. As last_a is not changed, it still
    // matches what was sent last.
    std::memcpy(r + 4, s_lock.last_a, kRecordData);
    rec_cam_SendCamParam(r);
}

void rec_cam_BracketResetRequest() {
    uint8_t drive = rec_cam_GetSetting(STG_PARAM_ID_DRIVE_MODE);
    // Only marks the pulse; it goes out with the next status B.
    if (drive == 112 || drive == 128) s_lock.bracket_pulse = 1;
}

// Nothing but a reset of the whole lock data lifts the freeze.
void rec_cam_FreezeParams() { s_lock.frozen = 1; }

void rec_cam_SetSendAllowed(uint8_t allowed) { s_lock.send_allowed = allowed; }

void rec_cam_CleaningOff() {
    bool a = s_bits.cleaning_a != 0;
    s_bits.cleaning_a = s_bits.cleaning_b = 0;
    if (a) rec_ctrl_SendEvent(0x7030, nullptr, 0);
}

void rec_release_lock_PowerOn() {
    // The mask slots were those of the release lock before the power-on: nothing of them is
    // given back to the new one, whose slots start empty.
    s_lock = initial_lock();
    s_bits = RecCamParamBits{};
    s_pending = 0;
    s_indicator = 0;
    s_movie = 0;
}

void rec_release_lock_Init() {
    // The sending-allowed flag belongs to the mode controller's request (command 118) and
    // camera mode 6; a reset of the records does not take it back.
    uint8_t allowed = s_lock.send_allowed;
    // The masks are given back before s_lock is overwritten, as the slot numbers are known only
    // there.
    mask_slot(&s_lock.slot_a, kMaskA, 0);
    mask_slot(&s_lock.slot_b, kMaskB, 0);
    s_lock = initial_lock();
    s_lock.send_allowed = allowed;
    s_bits = RecCamParamBits{};
    CMN_WaiSem(REC_CAM_PARAM_SEM);
    bool held = s_pending != 0;
    s_pending = 0;
    CMN_SigSem(REC_CAM_PARAM_SEM);
    // Acknowledgements still on their way can no longer bring the count down to 0 from a held
    // value, so the factor is released here.
    if (held) SYS_RL_Set(SYS_RLH_CAM_SET_PARAM, SYS_RL_MODE_CLEAR);
    CMN_WaiSem(REC_CAM_INDICATOR_SEM);
    s_indicator = 0;
    CMN_SigSem(REC_CAM_INDICATOR_SEM);
}

// ---- handlers ---------------------------------------------------------------------------------

int32_t rec_lock_Cleaning(const RecCamCmd* record) {
    s_bits.cleaning_a = 1;
    rec_ctrl_SendEvent(0x702F, nullptr, 0);
    rec_cam_UpdateCamParam();
    if (RecCamCallback done = done_of(record)) done(nullptr);
    return 0;
}

int32_t rec_lock_CleaningB(const RecCamCmd* record) {
    s_bits.cleaning_b = 1;
    rec_cam_UpdateCamParam();
    if (RecCamCallback done = done_of(record)) done(nullptr);
    return 0;
}

int32_t rec_lock_ClearBootWait(const RecCamCmd*) { return rec_cam_BootHalf(1); }
int32_t rec_lock_BootReady(const RecCamCmd*) { return rec_cam_BootHalf(0); }

int32_t rec_lock_ParamAck(const RecCamCmd*) {
    rec_cam_CamParamAck();
    return 0;
}

int32_t rec_lock_EnableParams(const RecCamCmd*) {
    s_lock.send_allowed = 1;
    return 0;
}

int32_t rec_lock_Update(const RecCamCmd*) {
    rec_cam_UpdateCamParam();
    return 0;
}

int32_t rec_lock_S1Inhibit(const RecCamCmd* record) {
    // Judged by what the companion was last told, not by the current reasons: keys are released
    // only if the last status B showed the capture lock.
    uint8_t locked = (s_lock.last_b[2] & 0x80) != 0 ? 1 : 0;  // byte 6 of the last status B
    if (s_lock.sent_b && locked) {
        if (rec_cam_SetKeyFlag(RECCAM_KEY_S1, 0)) rec_cam_KeyFlagChanged(RECCAM_KEY_S1, 0);
        if (rec_cam_SetKeyFlag(RECCAM_KEY_S1_SUB, 0)) rec_cam_KeyFlagChanged(RECCAM_KEY_S1_SUB, 0);
        rec_cam_KeyAction(0);
        rec_cam_KeyAction(2);
        // The released keys go out even though the media server holds the half press now.
        compose_status();
    }
    lock_blog(kBlogS1Inhibit, s_lock.sent_b ? locked : 0);
    if (RecCamCallback done = done_of(record)) done(nullptr);
    return 0;
}

// ---- requests ---------------------------------------------------------------------------------

uint16_t REC_CAM_GetIndicatorWord() {
    CMN_WaiSem(REC_CAM_INDICATOR_SEM);
    uint16_t word = s_indicator;
    CMN_SigSem(REC_CAM_INDICATOR_SEM);
    return word;
}

int32_t REC_CAM_SendParam39(uint8_t value) {
    if (value > 1) return 3;
    uint8_t data = value == 1 ? 0x80 : 0;
    // Kept even when sending is not allowed, so the screens get the flag whether or not the record
    // went out.
    s_movie = value;
    send_simple(39, &data, 1);
    return 0;
}

uint8_t rec_cam_MovieShooting() { return s_movie; }

int32_t REC_CAM_SendParam75(uint16_t a, uint16_t b) {
    // Each value goes out as 11 bits, the upper three first: 0x0523 becomes 0x05, 0x23. Higher
    // bits are dropped, so 0x0923 becomes 0x01, 0x23.
    uint8_t data[4] = {static_cast<uint8_t>((a >> 8) & 7), static_cast<uint8_t>(a), static_cast<uint8_t>((b >> 8) & 7),
                       static_cast<uint8_t>(b)};
    send_simple(75, data, sizeof data);
    return 0;
}

int32_t REC_CAM_SendParamRaw(uint8_t kind, const uint8_t* bytes) {
    if (bytes == nullptr) return 3;
    send_simple(kind, bytes, 4);
    return 0;
}

int32_t REC_CAM_UpdateCamParam() {
    RecCamCmd record;
    rec_ctrl_ClearCmd(&record);
    // Posted rather than called, so that the status is composed on the command task and not on the
    // caller's.
    record.id = 126;
    return REC_CAM_PostCmd(&record);
}

int32_t REC_CAM_ReqEnableCamParam() { return post(118, nullptr); }
int32_t REC_CAM_ReqClearBootWait() { return post(53, nullptr); }
int32_t REC_CAM_HostCommReady() { return post(54, nullptr); }
int32_t REC_CAM_ReqCleaning(RecCamCallback done) { return post(43, done); }
int32_t REC_CAM_ReqCleaningB(RecCamCallback done) { return post(44, done); }
int32_t REC_CAM_ReqS1Inhibit(RecCamCallback done) { return post(130, done); }

int32_t REC_CAM_ReqBokeMode(uint8_t value) {
    s_lock.boke = value == 1 ? 1 : 0;
    STG_SetValue(STG_MODE_EFFECTIVE, STG_PARAM_ID_BOKE_MODE, value == 1 ? 16 : 1);
    // A value above 1 is stored as off, in the setting too, but no record 76 is sent for it.
    if (value <= 1) send_simple(76, &value, 1);
    RecCamCmd record;
    rec_ctrl_ClearCmd(&record);
    record.id = 126;
    REC_CAM_PostCmd(&record);
    return 0;
}

int32_t REC_CAM_GetBokeMode() { return s_lock.boke; }
