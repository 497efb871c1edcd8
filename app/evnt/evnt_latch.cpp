// Switch latches and held events: what the event manager must not deliver at once while the
// application changes screens or modes, while the camera still starts, or while an
// application status holds a class. Everything here runs in tsk_evnt_mgr.
#include <initializer_list>

#include "app/core/cmn.h"
#include "app/evnt/evnt_local.h"

namespace evnt {

Latches g_latch;
uint8_t g_first_flag;

namespace {

constexpr int32_t kMonkeySlots = 20;
constexpr int32_t kLmtRelSlots = 10;
constexpr int32_t kWaitSlots = 16;
constexpr int32_t kWaitLimit = 15;  // the list takes an event while fewer than this are held
constexpr uint32_t kBlogWaitLost = 0x82000004;
constexpr uint8_t kLatchHeld = 64;  // a latch below this holds nothing
constexpr uint16_t kLatchAppChangeLow7 = 0x7F;

// stMonkeyEvent: the early events.
struct Monkey {
    uint8_t count;
    uint8_t reserved;
    EvntMsg events[kMonkeySlots];
};
Monkey s_monkey;

// stLimitRelease: the limited-release ring and its flag g_LimitRelease.
struct LimitRelease {
    uint8_t read;
    uint8_t count;
    EvntMsg events[kLmtRelSlots];
};
LimitRelease s_lmtrel;
std::atomic<uint8_t> g_LimitRelease{0};

// stWaitEvent: events parked while an application status holds their class.
struct WaitEvent {
    EvntMsg event;
    uint32_t tag;
};
WaitEvent s_wait[kWaitSlots];
int32_t WaitDataNum = 0;

uint8_t latch_count(uint8_t latch) { return latch >> 6; }

// The event a latch's due change stands for.
EvntMsg latch_event(const uint8_t* latch, uint8_t state) {
    if (latch == &g_latch.main_sw) {
        uint8_t p[2] = {kMainSwKey, state};
        return make_msg(EVNT_CODE_MAIN_SW, p, 2);
    }
    if (latch == &g_latch.media_sw) {
        dbg_text("MediaSW Release SingleControl to POSTMAN");
        uint8_t p[2] = {kMediaSwKey, state};
        return make_msg(EVNT_CODE_SW_KEY, p, 2);
    }
    if (latch == &g_latch.usb_jack) {
        uint8_t p[2] = {0, state};
        return make_msg(EVNT_CODE_JACK, p, 2);
    }
    return make_msg(EVNT_CODE_HDMI, &state, 1);
}

// Delivers the oldest held change of a latch: the bit (count - 1) of its history.
void release_one(uint8_t* latch) {
    uint8_t count = latch_count(*latch);
    uint8_t state = static_cast<uint8_t>((*latch >> (count - 1)) & 1);
    EvntMsg msg = latch_event(latch, state);
    *latch = static_cast<uint8_t>((count - 1) * kLatchHeld + state * 8 + (*latch & 1));
    save_monkey_or_route(&msg);
}

// A jack or the media switch delivers both edges from the state last delivered to the newest:
// off then on for a replug, one change when the state differs. Ending off where it was off
// gives the off once: the latch's "delivered" bit is also 0 before anything was delivered at
// all, and then that off is the first report. The history keeps only that, so a release never
// sends one edge twice or an edge of a change that was taken back (the history is shifted,
// and more changes than its three bits would leave stale bits in it).
void collapse_both_edges(uint8_t* latch) {
    uint8_t delivered = (*latch >> 3) & 1;
    uint8_t newest = *latch & 1;
    if (delivered == 0) {
        *latch = static_cast<uint8_t>(kLatchHeld + newest);
    } else {
        *latch = newest != 0 ? static_cast<uint8_t>(2 * kLatchHeld + 8 + 1) : static_cast<uint8_t>(kLatchHeld + 8);
    }
}

uint16_t tag_of_status_event(uint16_t code) {
    switch (code) {
        case 0x701C: return 0x0001;
        case 0x7000: return 0x0002;
        case 0x7019: return 0x0010;
        case 0x701A: return 0x0004;
        case 0x701B: return 0x0008;
        default: return 0;
    }
}

}  // namespace

void latch_hold(uint8_t* latch, uint8_t state) {
    uint8_t history = static_cast<uint8_t>(((*latch & 7) * 2 + (state != 0 ? 1 : 0)) & 7);
    uint8_t count = latch_count(*latch);
    if (count < 3) ++count;
    *latch = static_cast<uint8_t>(count * kLatchHeld + (*latch & 0x08) + history);
}

void evnt_mgr_ReleaseLatches() {
    if ((EVNT_STAT_GetAppStatus() & EVNT_APP_STATUS_CAPTURE) != 0) return;
    if (g_latch.main_sw >= kLatchHeld) {
        // Only where the switch ended up matters: several held changes collapse to one.
        uint8_t delivered = (g_latch.main_sw >> 3) & 1;
        uint8_t newest = g_latch.main_sw & 1;
        if (newest == delivered) {
            g_latch.main_sw = static_cast<uint8_t>(delivered * 8);
            return;
        }
        g_latch.main_sw = static_cast<uint8_t>(kLatchHeld + delivered * 8 + newest);
        release_one(&g_latch.main_sw);
        return;
    }
    if (!lmtrel_empty()) {
        send_lmtrel();
        return;
    }
    if (g_LimitRelease.load() == 1) return;
    for (uint8_t* latch : {&g_latch.usb_jack, &g_latch.hdmi_jack, &g_latch.media_sw}) {
        if (*latch < kLatchHeld) continue;
        collapse_both_edges(latch);
        if (*latch >= kLatchHeld) release_one(latch);
        return;
    }
}

// ---- early events --------------------------------------------------------------------------------

int32_t save_monkey(const EvntMsg* msg) {
    if (msg == nullptr) return 2;
    if (g_first_flag == kFirstFlagDone) return 2;  // start-up is over: route at once
    if (s_monkey.count >= kMonkeySlots) return 1;
    dbg_text("SaveMonkey");
    s_monkey.events[s_monkey.count++] = *msg;
    return 0;
}

void send_monkey() {
    if ((EVNT_STAT_GetAppStatus() & EVNT_APP_STATUS_CAPTURE) != 0) return;
    // Routing may hold events again; take the list first.
    uint8_t count = s_monkey.count;
    EvntMsg events[kMonkeySlots];
    std::memcpy(events, s_monkey.events, sizeof(EvntMsg) * count);
    s_monkey.count = 0;
    for (uint8_t i = 0; i < count; ++i) {
        dbg_text("SendMonkey");
        route(&events[i]);
    }
}

void save_monkey_or_route(EvntMsg* msg) {
    if (save_monkey(msg) != 0) route(msg);
}

// ---- limited release -----------------------------------------------------------------------------

int32_t save_lmtrel(const EvntMsg* msg) {
    if (s_lmtrel.count >= kLmtRelSlots) return 1;
    dbg_text("SaveLmtRel");
    s_lmtrel.events[(s_lmtrel.read + s_lmtrel.count) % kLmtRelSlots] = *msg;
    s_lmtrel.count++;
    return 0;
}

bool lmtrel_empty() { return s_lmtrel.count == 0; }

void send_lmtrel() {
    if (s_lmtrel.count == 0) return;
    dbg_text("SendLmtRel");
    EvntMsg msg = s_lmtrel.events[s_lmtrel.read];
    s_lmtrel.read = static_cast<uint8_t>((s_lmtrel.read + 1) % kLmtRelSlots);
    s_lmtrel.count--;
    save_monkey_or_route(&msg);
}

void save_lmtrel_or_route(EvntMsg* msg) {
    if (save_lmtrel(msg) == 0) return;
    save_monkey_or_route(msg);
}

void set_limited_release(uint8_t flag) { g_LimitRelease.store(flag); }

// ---- status-wait list ---------------------------------------------------------------------------

void save_event_stat(const EvntMsg* msg, uint16_t tag) {
    if (WaitDataNum >= kWaitLimit) {
        CmnBlogEventDataArg arg{};
        arg.id = EVNT_MGR_BLOG_ID;
        arg.code = kBlogWaitLost;
        ByteOrder_WriteLE16(arg.data, msg->code);
        std::memcpy(arg.data + 2, msg->param, 2);
        CMN_BlogEventData(&arg);
        return;
    }
    dbg_text("SaveEventStat");
    s_wait[WaitDataNum].event = *msg;
    s_wait[WaitDataNum].tag = tag;
    WaitDataNum++;
}

void send_save_event(uint16_t code) {
    uint16_t tag = tag_of_status_event(code);
    if (tag == 0) {
        dbg_text("evnt_mgr_SendSaveEvent");
        return;
    }
    int32_t kept = 0;
    for (int32_t i = 0; i < WaitDataNum; ++i) {
        bool leaves = true;
        if (s_wait[i].tag == tag) {
            dbg_text("SendEventStat");
            EvntMsg msg = s_wait[i].event;
            if (save_lmtrel(&msg) != 0 && save_monkey(&msg) != 0) leaves = route(&msg) == 0;
        } else {
            leaves = false;
        }
        if (!leaves) s_wait[kept++] = s_wait[i];
    }
    WaitDataNum = kept;
}

// ---- status-change events ------------------------------------------------------------------------

void status_change_event(EvntMsg* msg) {
    uint16_t code = msg->code;
    if (msg->param[0] == 0) {
        if (code == EVNT_CODE_APP_STATUS) {
            rescan_normal_keys();
            g_first_flag = static_cast<uint8_t>(g_first_flag + kFirstFlagOpened);
        } else if (code == 0x7019) {
            rescan_sw_keys();
            if ((EVNT_MGR_GetAppChangeStatus() & kLatchAppChangeLow7) == 0) evnt_mgr_ReleaseLatches();
        } else if (code == 0x701C) {
            send_save_event(code);
        }
    } else if (code == 0x7019) {
        copy_sw_to_previous();
    } else if (code != EVNT_CODE_APP_STATUS && (code < 0x701A || code > 0x7025)) {
        dbg_text("evnt_mgr_CreateStatusChangeEvent");
    }
    route(msg);
}

void reset_stores() {
    s_monkey = Monkey{};
    s_lmtrel = LimitRelease{};
    std::memset(s_wait, 0, sizeof s_wait);
    WaitDataNum = 0;
    g_first_flag = 0;
    g_LimitRelease.store(0);
}

}  // namespace evnt

void EVNT_MGR_SetLimitedRelease(uint8_t flag) {
    evnt::dbg_value("Limited Release", flag);
    if (evnt::post(EVNT_CMD_LIMITED_RELEASE, &flag, 1) != 0) evnt::set_limited_release(flag);
}

uint8_t EVNT_MGR_GetLimitedRelease() { return evnt::g_LimitRelease.load(); }
