// The display control block's live-view states LV_CHG and LV_CHG_MFC_15FPS and the display
// mute state MUTE.
#include "app/mode/mode_disp_local.h"
#include "app/sys/sys_rl.h"

namespace {

// Bits of LvChgCtrlFlg: the partial completions of a change.
constexpr uint8_t kLvModeSet = 0x01;
// Also raised by hand when qfc_entry skips the MFC control. Completions of live view and MFC may
// come in either order, so the handlers compare the whole flag set: 0x03 ends a change into kind 2
// or from 2 to 0, 0x07 one from 2 to 1.
constexpr uint8_t kMfcDone = 0x02;
constexpr uint8_t kHistStarted = 0x04;

// The request's value word carries the wanted kind in byte 0 and the MFC state in byte 1: 0x0301
// asks for kind 1 with MFC state 3.
uint8_t requested_kind() { return disp_byte(g_disp.cur_lv, 0); }
uint8_t requested_mfc_state() { return disp_byte(g_disp.cur_lv, 1); }

void lv_go(uint16_t sub) { display_ctrl_SetState(DISP_MAIN_LV_CHG, sub); }

// Step 5 reads lv_result for the answer, so the result has to be stored before the state changes.
void done(uint8_t result) {
    g_disp.lv_result = result;
    lv_go(5);
}

// ---- LV_CHG --------------------------------------------------------------------------------------------

void lv_ent_entry() {
    if (disp_Empty(g_disp.cur_lv)) {
        done(DISP_RESULT_FAILED);
        return;
    }
    uint8_t k = requested_kind();
    g_disp.lv.new_lv_kind = k;
    // From 0 to 1 the live view is set, then the histogram started (steps 1, 3); from 1 to 0 the
    // histogram stops first (steps 4, 1). Moves into or out of kind 2 begin at step 2. Asking for
    // the current kind ends at once with OK.
    switch (g_disp.lv.now_lv_kind) {
        case 0:
            if (k == 1) lv_go(1);
            else if (k == 2) {
                // Stays set all through kind 2; lv_que_check_entry clears it when a change from 2
                // to 0 or 1 finishes.
                SYS_RL_Set(DISP_RL_MFC_CHANGE, SYS_RL_MODE_SET);
                lv_go(2);
            } else done(DISP_RESULT_OK);
            return;
        case 1:
            if (k == 0) lv_go(4);
            else if (k == 2) {
                SYS_RL_Set(DISP_RL_MFC_CHANGE, SYS_RL_MODE_SET);
                lv_go(2);
            } else done(DISP_RESULT_OK);
            return;
        case 2:
            if (k == 0 || k == 1) lv_go(2);
            else done(k == 2 ? DISP_RESULT_OK : DISP_RESULT_FAILED);
            return;
        default: done(DISP_RESULT_FAILED); return;
    }
}

void lv_ctrl_entry() {
    uint8_t k = requested_kind();
    // A command that was not sent brings no completion, so the step has to end itself here or it
    // would wait for good.
    if (k >= 3 || disp_SendLiveView(k) != 0) done(DISP_RESULT_FAILED);
}

// MFC control completion: its result is mode 1 error, the MFC mode in the sub value.
void take_mfc(const DispEvent* e) {
    g_disp.lvchg_flag |= kMfcDone;
    g_disp.mfc_mode = e->sub;
}

// The mark outlives this change: lv_que_check_entry drops a parked change because of it, and the
// next qfc_entry that gets past states 1 and 2 uses it up.
void mfc_refused() {
    g_disp.mfc_refused = 1;
    done(DISP_RESULT_MFC_REFUSED);
}

int32_t lv_ctrl_handler(const DispEvent* e) {
    // Requests arriving in mid-change are taken out first; what is left is matched against the
    // completions this step waits for.
    if (disp_BusyRequest(e) == 0) return 0;
    uint8_t k = requested_kind();
    if (e->number == DISP_EV_LV_CHG_COMP) {
        mode_ctrl_LeaveCrit(MODE_SECT_LIVEVIEW);
        if (k == 0) { done(DISP_RESULT_OK); return 0; }
        if (k == 1) { lv_go(3); return 0; }
        if (k != 2) { done(DISP_RESULT_FAILED); return 0; }
        // Kind 2 needs the MFC completion as well, so this one only leaves its flag for the check
        // at the end.
        g_disp.lvchg_flag |= kLvModeSet;
    } else if (e->number == DISP_EV_MFC_CTRL_COMP) {
        if (k != 2) { done(DISP_RESULT_FAILED); return 0; }
        take_mfc(e);
        if (e->value == 1) { mfc_refused(); return 0; }
    } else {
        return 1;
    }
    if (g_disp.lvchg_flag == (kLvModeSet | kMfcDone)) done(DISP_RESULT_OK);
    return 0;
}

void qfc_entry() {
    uint8_t k = requested_kind();
    uint8_t s = requested_mfc_state();
    if (s > 5) {
        done(DISP_RESULT_FAILED);
        return;
    }
    // States 1 and 2 send the MFC control alone. The live-view command for kind 2 waits for
    // DISP_EV_MFC_READY, which leads through step 4 to step 1.
    if (s == 1 || s == 2) {
        if (disp_SendMfcControl(s) != 0) done(DISP_RESULT_FAILED);
        return;
    }
    if (s == 0) s = 3;
    if (g_disp.mfc_refused != 0) {
        // The last MFC control was refused: this change goes without asking again.
        g_disp.mfc_refused = 0;
        // No control is sent, so no completion will raise this flag; without it the change could
        // not reach 0x03 or 0x07.
        g_disp.lvchg_flag |= kMfcDone;
    } else if (disp_SendMfcControl(s) != 0) {
        done(DISP_RESULT_FAILED);
        return;
    }
    if (disp_SendLiveView(k) != 0) done(DISP_RESULT_FAILED);
}

int32_t qfc_handler(const DispEvent* e) {
    if (disp_BusyRequest(e) == 0) return 0;
    uint8_t k = requested_kind();
    switch (e->number) {
        case DISP_EV_LV_CHG_COMP:
            mode_ctrl_LeaveCrit(MODE_SECT_LIVEVIEW);
            if (k == 0) {
                g_disp.lvchg_flag |= kLvModeSet;
                if (g_disp.lvchg_flag == (kLvModeSet | kMfcDone)) done(DISP_RESULT_OK);
            } else if (k == 1) {
                g_disp.lvchg_flag |= kLvModeSet;
                // The histogram starts only after the live view is set, so its flag follows
                // kLvModeSet, while kMfcDone may come before, between or after them.
                if (disp_SendHistogramStart() != 0) done(DISP_RESULT_FAILED);
            } else {
                done(DISP_RESULT_FAILED);
            }
            return 0;
        case DISP_EV_RT_HIST_START_COMP:
            if (k != 1) {
                done(DISP_RESULT_FAILED);
                return 0;
            }
            g_disp.lvchg_flag |= kHistStarted;
            if (g_disp.lvchg_flag == (kLvModeSet | kMfcDone | kHistStarted)) done(DISP_RESULT_OK);
            return 0;
        case DISP_EV_MFC_READY:
            if (k == 2) lv_go(4);
            else done(DISP_RESULT_FAILED);
            return 0;
        case DISP_EV_MFC_CTRL_COMP:
            if (k == 0) {
                take_mfc(e);
                if (e->value == 1) mfc_refused();
                else if (g_disp.lvchg_flag == (kLvModeSet | kMfcDone)) done(DISP_RESULT_OK);
            } else if (k == 1) {
                take_mfc(e);
                if (g_disp.lvchg_flag == (kLvModeSet | kMfcDone | kHistStarted)) done(DISP_RESULT_OK);
            } else {
                done(DISP_RESULT_FAILED);
            }
            return 0;
        default: return 1;
    }
}

void lv_hist_start_entry() {
    g_disp.lv.histo_ctrl_enable = 0;
    if (disp_SendHistogramStart() != 0) done(DISP_RESULT_FAILED);
}

int32_t lv_hist_start_handler(const DispEvent* e) {
    if (disp_BusyRequest(e) == 0) return 0;
    if (e->number != DISP_EV_RT_HIST_START_COMP) return 1;
    done(requested_kind() == 1 ? DISP_RESULT_OK : DISP_RESULT_FAILED);
    return 0;
}

void lv_hist_stop_entry() {
    // Only kind 1 has a histogram to stop; coming from another kind, the step passes straight on
    // to the live-view command.
    if (g_disp.lv.now_lv_kind != 1) {
        lv_go(1);
        return;
    }
    g_disp.lv.histo_addr_enable = 1;
    g_disp.lv.histo_ctrl_enable = 1;
    if (disp_SendHistogramStop() != 0) done(DISP_RESULT_FAILED);
}

int32_t lv_hist_stop_handler(const DispEvent* e) {
    if (disp_BusyRequest(e) == 0) return 0;
    if (e->number != DISP_EV_RT_HIST_STOP_COMP) return 1;
    uint8_t k = requested_kind();
    if (k == 0 || k == 2) lv_go(1);
    else done(DISP_RESULT_FAILED);
    return 0;
}

void lv_que_check_entry() {
    disp_Clear(&g_disp.cur_lv);
    // Read before disp_StoreLvNow replaces it; the MFC lock below depends on the kind being left.
    uint8_t was = g_disp.lv.now_lv_kind;
    uint8_t next = g_disp.lv.new_lv_kind;
    if (was == 2 && (next == 0 || next == 1)) SYS_RL_Set(DISP_RL_MFC_CHANGE, SYS_RL_MODE_CLEAR);
    // The entry steps do not clear the flags, so a bit left here would count as a completion of
    // the next change.
    g_disp.lvchg_flag = 0;
    disp_StoreLvNow(next);
    // 4 lies outside the kinds 0 to 2, so no wanted kind is named between changes.
    g_disp.lv.new_lv_kind = 4;
    disp_UpdateYuvSpMute();
    // A parked change starts without an answer for the finished one; the answer goes out when no
    // further change follows, with the last result.
    if (!disp_Empty(g_disp.park_lv)) {
        if (g_disp.mfc_refused == 0) {
            g_disp.cur_lv = g_disp.park_lv;
            disp_Clear(&g_disp.park_lv);
            lv_go(0);
            return;
        }
        disp_Clear(&g_disp.park_lv);  // refused MFC control: the parked change is dropped
    }
    disp_AnswerLiveView(g_disp.lv_result);
    display_ctrl_SetState(DISP_MAIN_NORMAL, 0);
}

// ---- LV_CHG_MFC_15FPS ------------------------------------------------------------------------------------

void mfc15_go(uint16_t sub) { display_ctrl_SetState(DISP_MAIN_LV_CHG_MFC_15FPS, sub); }

// Valid only while kind 2 is current; otherwise step 2 reports the failure without any command.
void mfc15_ent_entry() {
    if (!disp_Empty(g_disp.cur_mfc15) && g_disp.lv.now_lv_kind == 2) {
        mfc15_go(1);
        return;
    }
    g_disp.mfc15_result = DISP_RESULT_FAILED;
    mfc15_go(2);
}

// Kind 3 is sent only from here, as lv_ctrl_entry rejects 3 and above. now_lv_kind is not touched
// and stays 2.
void mfc15_ctrl_entry() {
    if (disp_SendLiveView(3) != 0) {
        g_disp.mfc15_result = DISP_RESULT_FAILED;
        mfc15_go(2);
    }
}

int32_t mfc15_ctrl_handler(const DispEvent* e) {
    if (disp_BusyRequest(e) == 0) return 0;
    if (e->number != DISP_EV_LV_CHG_COMP) return 1;
    g_disp.mfc15_result = disp_Empty(g_disp.cur_mfc15) ? DISP_RESULT_FAILED : DISP_RESULT_OK;
    mode_ctrl_LeaveCrit(MODE_SECT_LIVEVIEW);
    mfc15_go(2);
    return 0;
}

// As with live view, a parked request is run before anything is answered, and its result replaces
// the earlier one.
void mfc15_que_check_entry() {
    disp_Clear(&g_disp.cur_mfc15);
    if (!disp_Empty(g_disp.park_mfc15)) {
        g_disp.cur_mfc15 = g_disp.park_mfc15;
        disp_Clear(&g_disp.park_mfc15);
        mfc15_go(0);
        return;
    }
    disp_AnswerMfc15(g_disp.mfc15_result);
    display_ctrl_SetState(DISP_MAIN_NORMAL, 0);
}

// ---- MUTE ---------------------------------------------------------------------------------------------------

void mute_go(uint16_t sub) { display_ctrl_SetState(DISP_MAIN_MUTE, sub); }

// The value picks one of the three mute callbacks, so a number out of range falls back to
// requester 0.
uint8_t current_requester() { return g_disp.cur_mute.sub < 3 ? g_disp.cur_mute.sub : DISP_REQUESTER_DISP; }

void mute_ent_entry() {
    uint32_t f = g_disp.cur_mute.value;
    int32_t slot = disp_MuteSlot(f);
    // mute_comp_entry copies a queued request but leaves it in its slot; without this it would be
    // found and run again.
    if (slot >= 0) disp_Clear(&g_disp.mute_queue[slot]);
    DispMute& m = g_disp.mute;
    m.new_mute_kind = m.now_mute_kind;
    m.new_yuv_mute_kind = m.now_yuv_mute_kind;
    if ((f & 0x10) != 0) m.new_mute_kind = static_cast<uint8_t>((m.new_mute_kind & ~0x07) | (f & 0x07));
    // 0x10 puts the low three bits into bits 0-2, 0x20 into bits 4-6. With 0x25, 5 becomes 0x50,
    // which mute_step reads as 0x10 for the panel and 0x40 for the video step.
    if ((f & 0x20) != 0) m.new_mute_kind = static_cast<uint8_t>((m.new_mute_kind & ~0x70) | ((f & 0x07) << 4));
    // State 0 defeats the nothing-changed test in mute_step, so both commands go out even if the
    // kinds are equal.
    if ((f & 0x800) != 0) m.yuv_mute_state = 0;
    if ((f & 0x1000) != 0 || f == 0) m.new_yuv_mute_kind = (f & 0x1000) != 0 ? 0 : 1;
    mute_go(1);
}

// These numbers come from mode_ctrl_GetState and are not the DISP_MAIN_ values, though 3 exists in
// both.
bool plays_back(uint16_t main_state) {
    return main_state == 3 || main_state == 10 || main_state == 11 || main_state == 16 || main_state == 17;
}

// One mute step: false when it has nothing to send (or the command could not lv_go out).
bool mute_step(bool panel) {
    const DispMute& m = g_disp.mute;
    uint8_t mask = panel ? 0x11 : 0x44;
    uint8_t first = panel ? 0x01 : 0x04;
    uint8_t second = panel ? 0x10 : 0x40;
    if ((m.now_mute_kind & mask) == (m.new_mute_kind & mask) && m.now_yuv_mute_kind == m.new_yuv_mute_kind &&
        m.yuv_mute_state != 0) {
        return false;
    }
    // The video bits 0x04 and 0x40 are folded onto 0x01 and 0x10, so both devices use the same
    // command layout.
    uint8_t bits = 0;
    if ((m.new_mute_kind & first) != 0) bits |= 0x01;
    if ((m.new_mute_kind & second) != 0) bits |= 0x10;
    uint8_t value = bits;
    uint16_t main_state = 0, sub_state = 0;
    mode_ctrl_GetState(&main_state, &sub_state);
    if (bits != 0) {
        // Happens once: first_rec is used up even if the command then fails. Only value loses
        // 0x01; the mask keeps it.
        if (panel && g_disp.yuv_sp_mute_exec == 0 && g_disp.first_rec == 1 && main_state == 2) {
            value = static_cast<uint8_t>(value & ~0x01);
            g_disp.first_rec = 0;
        }
    } else if (m.new_yuv_mute_kind == 0 ||
               (g_disp.lv.now_lv_kind == 0 && !plays_back(main_state) && (!panel || g_disp.yuv_sp_mute_exec == 0))) {
        value |= 0x01;
    }
    // A command that cannot lv_go out brings no completion: the sequence goes on without it.
    if (disp_SendMute(panel ? 0 : 1, bits, value) != 0) return false;
    // With no mute bit left and the backlight on, its level is sent again. In automatic mode the
    // jack state outranks the steady phase: jack 1 gives 8 even in phase 1.
    if (panel && (g_disp.dev.now_dev_kind & (DISP_DEV_LCD | DISP_DEV_EVF)) != 0 && (bits & 0x11) == 0 &&
        disp_CurrentBacklight().ctrl == 0) {
        uint8_t level;
        if (disp_BrightnessAuto()) {
            const DispBacklight& bl = disp_CurrentBacklight();
            level = bl.dc_jack_state == 1 ? 8
                    : g_disp.steady_phase == 1 || g_disp.steady_phase == 2 ? 6
                                                                            : bl.level_auto;
        } else {
            level = disp_ManualLevel();
        }
        disp_SendCurrentBacklight(0, level);
    }
    return true;
}

void panel_entry() {
    // With nothing sent no completion will come, so the sequence moves on by itself.
    if (!mute_step(true)) mute_go(2);
}

int32_t panel_handler(const DispEvent* e) {
    if (disp_BusyRequest(e) == 0) return 0;
    if (e->number != DISP_EV_MUTE_COMP) return 1;
    mute_go(2);
    return 0;
}

void video_entry() {
    if (!mute_step(false)) mute_go(3);
}

// Both devices complete with the same event number; the current step alone tells whose it is, so
// the two commands must not overlap.
int32_t video_handler(const DispEvent* e) {
    if (disp_BusyRequest(e) == 0) return 0;
    if (e->number != DISP_EV_MUTE_COMP) return 1;
    mute_go(3);
    return 0;
}

void mute_comp_entry() {
    // Taken before cur_mute is cleared and reused, as the answer below still needs it.
    uint8_t finished = current_requester();
    disp_Clear(&g_disp.cur_mute);
    DispMute& m = g_disp.mute;
    m.now_mute_kind = m.new_mute_kind;
    m.now_yuv_mute_kind = m.new_yuv_mute_kind;
    m.yuv_mute_state = 1;
    // The first filled slot wins, so the order is that of the slots, not of arrival.
    for (DispEvent& queued : g_disp.mute_queue) {
        if (disp_Empty(queued)) continue;
        uint8_t next = queued.sub < 3 ? queued.sub : DISP_REQUESTER_DISP;
        // A requester whose own request comes next is not answered yet; it gets one answer when
        // its run ends.
        if (next != finished) disp_AnswerMute(finished, DISP_RESULT_OK);
        g_disp.cur_mute = queued;
        mute_go(0);
        return;
    }
    disp_AnswerMute(finished, DISP_RESULT_OK);
    display_ctrl_SetState(DISP_MAIN_NORMAL, 0);
}

}  // namespace

// The row index is the sub state given to lv_go, so rows must keep their order. Rows without a
// handler leave the step from their entry function.
const DispStepRow disp_LvChgRows[6] = {
    {lv_ent_entry, nullptr, nullptr},                       // 0 ENT
    {lv_ctrl_entry, lv_ctrl_handler, nullptr},              // 1 LVCHG_CTRL_COMP_WAIT
    {qfc_entry, qfc_handler, nullptr},                      // 2 QFC_CTRL_COMP_WAIT
    {lv_hist_start_entry, lv_hist_start_handler, nullptr},  // 3 RT_HIST_START_COMP_WAIT
    {lv_hist_stop_entry, lv_hist_stop_handler, nullptr},    // 4 RT_HIST_STOP_COMP_WAIT
    {lv_que_check_entry, nullptr, nullptr},                 // 5 QUE_CHECK
};

const DispStepRow disp_Mfc15Rows[3] = {
    {mfc15_ent_entry, nullptr, nullptr},
    {mfc15_ctrl_entry, mfc15_ctrl_handler, nullptr},
    {mfc15_que_check_entry, nullptr, nullptr},
};

// Runs in order 0 to 3: work out the new kinds, panel, video, then commit and look at the queue.
const DispStepRow disp_MuteRows[4] = {
    {mute_ent_entry, nullptr, nullptr},
    {panel_entry, panel_handler, nullptr},
    {video_entry, video_handler, nullptr},
    {mute_comp_entry, nullptr, nullptr},
};
