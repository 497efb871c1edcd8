// The event manager task: start-up, the mailbox loop, the dispatcher by event class, the
// router with its binary records, the internal commands, the host-communication bracket
// of the companion processor, the controller change and the EXTIF entry callbacks.
#include "app/evnt/evnt_mgr.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "app/core/cmn.h"
#include "app/evnt/evnt_local.h"
#include "app/extif/extif.h"
#include "app/extif/extif_ops.h"
#include "app/sys/sys_haif.h"
#include "app/sys/sys_timer.h"

namespace {

constexpr int32_t kHostCommSem = 32;
constexpr uint32_t kHostCommItem = 0x1136400;  // host-communication keep-alive, 10 ms units
constexpr uint32_t kBlogRoute = 0x82000003;
constexpr int32_t kResultLength = 2;        // a received message of another length
constexpr uint8_t kCtrlStatusMax = 2;
constexpr uint16_t kMgrAppChangeLow7 = 0x7F;
constexpr uint8_t kKeyS1 = 0x21;
constexpr uint8_t kKeySpecial = 0x2D;
constexpr uint16_t kRecOnly = 0x0002;
constexpr uint16_t kAppBit = 0x0080;
constexpr uint8_t kPhaseStart = 0;
constexpr uint8_t kPhaseEnd = 2;
constexpr uint8_t kVarselKeyEnableStart = 1;

// The slot table and the mode control's main-switch report, filled by the start-up from what
// the program start handed over. Written before the tasks run, read by the router.
EvntMgrReceivers s_receivers{};
EvntNotifyEntry s_slots[EVNT_MGR_SLOT_NUM];

uint8_t g_EvntSrvInit = 0;
std::atomic<uint8_t> gEvntCtrlStatus{2};
std::atomic<uint8_t> gEvntCtrlSubStatus{0};
std::atomic<uint8_t> s_active{1};
std::atomic<uint8_t> g_output{0};
std::atomic<uint8_t> s_host_comm_timer{0};

// The last trace line. Built by whichever thread traces (mostly the task); kept for the
// debug menu's inspection only.
char s_dbg_line[128];

void dbg_line(const char* text) {
    std::snprintf(s_dbg_line, sizeof s_dbg_line, "%s", text);
}

void blog_route(const EvntMsg* msg, uint16_t slot) {
    CmnBlogEventDataArg arg{};
    arg.id = EVNT_MGR_BLOG_ID;
    arg.code = kBlogRoute;
    arg.data[0] = static_cast<uint8_t>(msg->code >> 8);
    arg.data[1] = static_cast<uint8_t>(msg->code);
    arg.data[2] = static_cast<uint8_t>(slot >> 8);
    arg.data[3] = static_cast<uint8_t>(slot);
    std::memcpy(arg.data + 4, msg->param, 5);
    CMN_BlogEventData(&arg);
}

// The routing trace: the line (kept only while tracing) and the binary record.
void trace_route(const EvntMsg* msg, int32_t slot, int32_t result) {
    if (g_output.load() != 0) {
        char line[128];
        int n = std::snprintf(line, sizeof line, "[Evnt] sent 0x%x from %d to %d res 0x%x param:", msg->code,
                              msg->source, slot, static_cast<unsigned>(result));
        for (int32_t i = 0; i < EVNT_MGR_PARAM_SIZE && n > 0 && n + 2 < static_cast<int>(sizeof line); ++i) {
            n += std::snprintf(line + n, sizeof line - static_cast<size_t>(n), "%02X", msg->param[i]);
        }
        dbg_line(line);
    }
    blog_route(msg, static_cast<uint16_t>(slot));
}

const char* cursor_name(uint8_t mask) {
    switch (mask) {
        case 1: return "UP";
        case 2: return "DOWN";
        case 4: return "RIGHT";
        case 5: return "UP_RIGHT";
        case 6: return "DOWN_RIGHT";
        case 8: return "LEFT";
        case 9: return "UP_LEFT";
        case 10: return "DOWN_LEFT";
        case 16: return "SET";
        default: return "ERROR";
    }
}

// The byte of the event that tells the application that it arrives directly from the event
// manager (and so is in transit through capture control); 0 for codes without one.
uint8_t* held_marker(EvntMsg* msg) {
    switch (msg->code) {
        case EVNT_CODE_THERMAL: return &msg->param[4];
        case EVNT_CODE_CA_ERROR:
        case EVNT_CODE_HDMI: return &msg->param[1];
        case EVNT_CODE_BATTERY_STATE:
        case EVNT_CODE_POWER_MGMT:
        case EVNT_CODE_CEC_STANDBY: return &msg->param[0];
        case EVNT_CODE_MAIN_SW: return &msg->param[3];
        case EVNT_CODE_SW_KEY: return msg->param[0] == evnt::kMediaSwKey ? &msg->param[3] : nullptr;
        case EVNT_CODE_JACK: return msg->param[0] == 0 ? &msg->param[2] : nullptr;
        case EVNT_CODE_FAKE_BATTERY: return &msg->param[2];
        default: return nullptr;
    }
}

// ---- host communication ------------------------------------------------------------------------

int32_t host_comm_dummy(uint8_t number);

void stop_host_comm_timer() {
    uint8_t timer = s_host_comm_timer.exchange(0);
    if (timer != 0) SYS_TIMER_Stop(timer);
}

// The cycle's interval in tens of milliseconds. The shut-off stops the backup store and the
// resume starts it again only in its start actions, while the wake-up's key-scan maps already
// end exchanges: the interval read before then stands in (a cycle not started there stopped
// for good, and with it whatever waits for a host communication, the auto power off's notice).
int32_t host_comm_interval() {
    static std::atomic<int32_t> s_last{0};
    int32_t tens = CMN_BkupRead(kHostCommItem);
    if (tens < 0) return s_last.load();
    s_last.store(tens);
    return tens;
}

void start_host_comm_timer() {
    if (s_active.load() == 0) return;
    int32_t tens = host_comm_interval();
    if (tens <= 0) return;
    SysTimerSetting setting{SYS_TIMER_MODE_ONCE, static_cast<uint32_t>(tens) * 10};
    uint8_t number = 0;
    if (SYS_TIMER_Start(&setting, host_comm_dummy, &number) == SYS_TIMER_OK) s_host_comm_timer.store(number);
}

// A quiet companion processor still gives one host-communication cycle per interval. Runs in
// the timer task: it must not wait, so a real exchange in progress (semaphore taken) or a full
// mailbox skips the cycle.
int32_t host_comm_dummy(uint8_t number) {
    if (number != s_host_comm_timer.load()) return 0;
    if (CMN_PolSem(kHostCommSem) != 0) return 0;
    stop_host_comm_timer();
    EvntMsg start = evnt::make_msg(EVNT_CMD_HOST_COMM_START);
    EVNT_MGR_SendMsgNoWait(&start);
    uint8_t dummy = 1;
    EvntMsg end = evnt::make_msg(EVNT_CODE_HOST_COMM, &dummy, 1);
    EVNT_MGR_SendMsgNoWait(&end);
    start_host_comm_timer();
    CMN_SigSem(kHostCommSem);
    return 0;
}

// ---- EXTIF entry callbacks ---------------------------------------------------------------------

// The callbacks run in the thread that delivers the notification (the IPCM receive task or
// the key-scan task) and only post: 0 posted, 10 when the post failed (the event is lost).
int32_t evnt_mgr_PostEvent(uint16_t code, const void* data, uint32_t length) {
    EvntMsg msg = evnt::make_msg(code, static_cast<const uint8_t*>(data), data != nullptr ? length : 0);
    return CMN_SndMbf(EVNT_MGR_MBF, &msg, sizeof msg) == 0 ? EXTIF_OK : EXTIF_ERR_NOT_SUPPORTED;
}

template <uint16_t Code, uint32_t Length>
int32_t cb_post(void* data, uint32_t, ExtifCmdDesc*) {
    return evnt_mgr_PostEvent(Code, data, Length);
}

int32_t cb_jack(void* data, uint32_t, ExtifCmdDesc*) {
    // The HDMI jack's own report (index 2) is not an event of its own: HDMI comes as 0x7033.
    if (data != nullptr && static_cast<const uint8_t*>(data)[0] == 2) return EXTIF_OK;
    return evnt_mgr_PostEvent(EVNT_CODE_JACK, data, 2);
}

int32_t cb_ccavebv(void* data, uint32_t, ExtifCmdDesc*) { return evnt_mgr_PostEvent(0x7060, data, 1); }

int32_t cb_host_comm_start(void*, uint32_t, ExtifCmdDesc*) {
    CMN_WaiSem(kHostCommSem);
    stop_host_comm_timer();
    return evnt_mgr_PostEvent(EVNT_CMD_HOST_COMM_START, nullptr, 0);
}

int32_t cb_host_comm_end(void*, uint32_t, ExtifCmdDesc*) {
    uint8_t real = 0;
    int32_t result = evnt_mgr_PostEvent(EVNT_CODE_HOST_COMM, &real, 1);
    start_host_comm_timer();
    // Signalled whatever the post gave: the next START must not wait for ever.
    CMN_SigSem(kHostCommSem);
    return result;
}

struct ExtifRow {
    uint32_t client;
    uint32_t kind;
    ExtifCallback callback;
    uint16_t code;  // the event the callback posts
};

const ExtifRow kExtifRows[] = {
    {EVNT_MGR_MODULE_ID, 56, cb_post<0x0000, 4>, 0x0000},
    {EVNT_MGR_MODULE_ID, 23, cb_post<0x0002, 1>, 0x0002},
    {EVNT_MGR_MODULE_ID, 11, cb_post<0x1000, 1>, 0x1000},
    {EVNT_MGR_MODULE_ID, 10, cb_post<0x2000, 6>, 0x2000},
    {EVNT_MGR_MODULE_ID, 14, cb_jack, 0x3000},
    {EVNT_MGR_MODULE_ID, 9, cb_post<0x4000, 18>, 0x4000},
    {EVNT_MGR_MODULE_ID, 12, cb_post<0x5000, 2>, 0x5000},
    {EVNT_MGR_MODULE_ID, 7, cb_post<0x6000, 11>, 0x6000},
    {EVNT_MGR_MODULE_ID, 85, cb_post<0x6001, 1>, 0x6001},
    {EVNT_MGR_MODULE_ID, 15, cb_post<0x7001, 2>, 0x7001},
    {EVNT_MGR_MODULE_ID, 13, cb_post<0x7002, 1>, 0x7002},
    {EVNT_MGR_MODULE_ID, 16, cb_post<0x7003, 4>, 0x7003},
    {EVNT_MGR_MODULE_ID, 3, cb_post<0x700B, 4>, 0x700B},
    {EVNT_MGR_MODULE_ID, 18, cb_post<0x7011, 1>, 0x7011},
    {EVNT_MGR_MODULE_ID, 22, cb_post<0x7012, 1>, 0x7012},
    {EVNT_MGR_MODULE_ID, 36, cb_post<0x7013, 1>, 0x7013},
    {EVNT_MGR_MODULE_ID, 37, cb_post<0x7014, 1>, 0x7014},
    {EVNT_MGR_MODULE_ID, 17, cb_host_comm_end, 0x702B},
    {EVNT_MGR_MODULE_ID, 42, cb_post<0x7031, 14>, 0x7031},
    {EVNT_MGR_MODULE_ID, 45, cb_post<0x7032, 2>, 0x7032},
    {EVNT_MGR_MODULE_ID, 46, cb_post<0x7033, 1>, 0x7033},
    {EVNT_MGR_MODULE_ID, 47, cb_post<0x7034, 0>, 0x7034},
    {EVNT_MGR_MODULE_ID, 48, cb_post<0x7035, 16>, 0x7035},
    {EVNT_MGR_MODULE_ID, 63, cb_post<0x7036, 4>, 0x7036},
    {EVNT_MGR_MODULE_ID, 64, cb_post<0x7037, 4>, 0x7037},
    {EVNT_MGR_MODULE_ID, 68, cb_post<0x704E, 4>, 0x704E},
    {EVNT_MGR_MODULE_ID, 94, cb_post<0x7055, 4>, 0x7055},
    {EVNT_MGR_MODULE_ID, 93, cb_post<0x7056, 3>, 0x7056},
    {EVNT_MGR_MODULE_ID, 96, cb_post<0x7058, 0>, 0x7058},
    {EVNT_MGR_MODULE_ID, 100, cb_post<0x705E, 0>, 0x705E},
    {EVNT_MGR_MODULE_ID, 101, cb_ccavebv, 0x7060},
    // START_CAPT and END_CAPT (kinds 0 and 1) belong to capture control, which sends 0x8000
    // and 0x8001 itself once it has handled them: one callback holds a slot, and a row here
    // would take it from capture control whenever this table is registered later. So do the
    // ends of the noise reduction and of the auto-HDR processing (kinds 6 and 59): capture
    // control leaves its processing phase, answers the companion and then sends 0x7017 and
    // 0x8026 itself. So does the companion's self-timer flag (kind 29), whose fall confirms a
    // cancelled countdown: capture control lifts the self-timer's release lock on it and then
    // sends 0x800D itself.
    {EVNT_MGR_MODULE_ID, 2, cb_post<0x8002, 16>, 0x8002},
    {EVNT_MGR_MODULE_ID, 19, cb_post<0x8003, 1>, 0x8003},
    {EVNT_MGR_MODULE_ID, 20, cb_post<0x8004, 1>, 0x8004},
    {EVNT_MGR_MODULE_ID, 25, cb_post<0x8006, 1>, 0x8006},
    {EVNT_MGR_MODULE_ID, 26, cb_post<0x8007, 2>, 0x8007},
    {EVNT_MGR_MODULE_ID, 27, cb_post<0x8008, 16>, 0x8008},
    {EVNT_MGR_MODULE_ID, 28, cb_post<0x8009, 1>, 0x8009},
    {EVNT_MGR_MODULE_ID, 21, cb_post<0x800A, 6>, 0x800A},
    {EVNT_MGR_MODULE_ID, 31, cb_post<0x800B, 2>, 0x800B},
    {EVNT_MGR_MODULE_ID, 30, cb_post<0x800C, 4>, 0x800C},
    {EVNT_MGR_MODULE_ID, 32, cb_post<0x800E, 1>, 0x800E},
    {EVNT_MGR_MODULE_ID, 33, cb_post<0x800F, 1>, 0x800F},
    {EVNT_MGR_MODULE_ID, 34, cb_post<0x8010, 8>, 0x8010},
    {EVNT_MGR_MODULE_ID, 35, cb_post<0x8011, 8>, 0x8011},
    {EVNT_MGR_MODULE_ID, 40, cb_post<0x801A, 2>, 0x801A},
    {EVNT_MGR_MODULE_ID, 41, cb_post<0x801B, 16>, 0x801B},
    {EVNT_MGR_MODULE_ID, 39, cb_post<0x801D, 16>, 0x801D},
    {EVNT_MGR_MODULE_ID, 52, cb_post<0x8020, 1>, 0x8020},
    {EVNT_MGR_MODULE_ID, 53, cb_post<0x8021, 4>, 0x8021},
    {EVNT_MGR_MODULE_ID, 51, cb_post<0x8022, 0>, 0x8022},
    {EVNT_MGR_MODULE_ID, 60, cb_post<0x8027, 4>, 0x8027},
    {EVNT_MGR_MODULE_ID, 8, cb_post<0x9000, 4>, 0x9000},
    {EVNT_MGR_MODULE_ID, 61, cb_host_comm_start, 0xF006},
};
static_assert(sizeof kExtifRows / sizeof kExtifRows[0] == 54, "one row per EXTIF notification kind the event manager takes");

// ---- internal commands -------------------------------------------------------------------------

EvntMgrCallback callback_of(const EvntMsg* msg) {
    EvntMgrCallback callback = nullptr;
    static_assert(sizeof callback <= EVNT_MGR_PARAM_SIZE, "a callback pointer fits the parameters");
    std::memcpy(&callback, msg->param, sizeof callback);
    return callback;
}

void put_callback(EvntMsg* msg, EvntMgrCallback callback) { std::memcpy(msg->param, &callback, sizeof callback); }

int32_t dispatch(EvntMsg* msg);

// The resume's reset runs in this task, in the queue's order. Reset by the requesting task,
// a host exchange still queued ahead of the resume found the reset state and announced the
// first host communication before EVNT_CODE_APP_RESUME, whose handling in the application
// then cleared it again: the start-up never completed. Here an exchange queued ahead of the
// resume is taken with the state from before the suspend, and the first one behind it is the
// first host communication.
void app_resume() {
    evnt::reset_app_status();
    evnt::reset_keys(false);
    s_active.store(1);
    EvntMsg resume = evnt::make_msg(EVNT_CODE_APP_RESUME);
    dispatch(&resume);
}

int32_t internal_command(EvntMsg* msg) {
    switch (msg->code) {
        case EVNT_CMD_CALLBACK_A:
        case EVNT_CMD_CALLBACK_B:
            if (EvntMgrCallback cb = callback_of(msg)) cb(EVNT_MGR_MODULE_NO);
            return 0;
        case EVNT_CMD_OFF:
            CMN_WaiSem(kHostCommSem);
            stop_host_comm_timer();
            s_active.store(0);
            CMN_SigSem(kHostCommSem);
            evnt::stop_repeat();
            evnt::stop_key_make_timer();
            if (EvntMgrCallback cb = callback_of(msg)) cb(EVNT_MGR_MODULE_NO);
            return 0;
        case EVNT_CMD_KEY_REPEAT: evnt::key_repeat_expired(msg->param[0]); return 0;
        case EVNT_CMD_KEY_MAKE: evnt::key_make_tick(); return 0;
        case EVNT_CMD_APP_CHANGE_END: evnt::evnt_mgr_ReleaseLatches(); return 0;
        case EVNT_CMD_HOST_COMM_START:
            evnt::send_monkey();
            if ((EVNT_MGR_GetAppChangeStatus() & kMgrAppChangeLow7) == 0) evnt::evnt_mgr_ReleaseLatches();
            evnt::check_all_keys(EVNT_CMD_HOST_COMM_START);
            return 0;
        case EVNT_CMD_LIMITED_RELEASE: evnt::set_limited_release(msg->param[0]); return 0;
        case EVNT_CMD_APP_RESUME: app_resume(); return 0;
        default: return 0;
    }
}

int32_t dispatch(EvntMsg* msg) {
    uint16_t event_class = msg->code >> 12;
    bool key_class = event_class == EVNT_CLASS_MAIN_SW || event_class == EVNT_CLASS_SW_KEY ||
                     event_class == EVNT_CLASS_CAPT_KEY || event_class == EVNT_CLASS_NORMAL_KEY;
    if (evnt::varsel_byte(EVNT_VARSEL_KEY_ENABLE, kVarselKeyEnableStart) == 0 &&
        (key_class || (msg->code == EVNT_CODE_EYE && msg->param[0] == 1))) {
        evnt::stop_repeat();
        return 0;
    }
    switch (event_class) {
        case EVNT_CLASS_STATUS: return evnt::handle_status_code(msg);
        case EVNT_CLASS_MAIN_SW: return evnt::handle_main_sw(msg);
        case EVNT_CLASS_SW_KEY: return evnt::handle_sw_key(msg);
        case EVNT_CLASS_JACK: return evnt::handle_jack(msg);
        case EVNT_CLASS_CAPT_KEY: {
            int32_t result = evnt::handle_capt_key(msg);
            evnt::check_all_keys(EVNT_CODE_CAPT_KEY);
            return result;
        }
        case EVNT_CLASS_DIAL: return evnt::handle_dial(msg);
        case EVNT_CLASS_NORMAL_KEY:
            if (msg->code == EVNT_CODE_NORMAL_KEY) {
                int32_t result = evnt::handle_normal_key(msg);
                evnt::check_all_keys(EVNT_CODE_NORMAL_KEY);
                return result;
            } else {
                // The focus ring: its one byte becomes the key code 0xF0 in the high byte order.
                uint16_t value = static_cast<uint16_t>(msg->param[0] * 256 + 0xF0);
                std::memset(msg->param, 0, sizeof msg->param);
                ByteOrder_WriteLE16(msg->param, value);
                return evnt::route(msg);
            }
        case EVNT_CLASS_NORMAL: return evnt::handle_status_event(msg);
        case EVNT_CLASS_PICTURE: return evnt::handle_picture_event(msg);
        case EVNT_CLASS_CURSOR: return evnt::handle_cursor_key(msg);
        case EVNT_CLASS_INTERNAL: return internal_command(msg);
        default: return 0;  // classes 0xA-0xE are not used
    }
}

}  // namespace

// ---- shared with the module's other files -------------------------------------------------------

namespace evnt {

void dbg_text(const char* text) {
    if (g_output.load() == 0) return;
    char line[128];
    std::snprintf(line, sizeof line, "%s%s\n", "[EVNTSRV]", text);
    dbg_line(line);
}

void dbg_value(const char* name, uint32_t value) {
    if (g_output.load() == 0) return;
    char line[128];
    std::snprintf(line, sizeof line, "%s[%s]%X\n", "[EVNTSRV]", name, value);
    dbg_line(line);
}

void dbg_hex(uint32_t value) {
    if (g_output.load() == 0) return;
    char line[128];
    std::snprintf(line, sizeof line, "0x%X", value);
    dbg_line(line);
}

int32_t route(EvntMsg* msg) { return evnt_mgr_NotifyModules(msg); }

int32_t route_code(uint16_t code, const uint8_t* params, uint32_t length) {
    EvntMsg msg = make_msg(code, params, length);
    return route(&msg);
}

int32_t post(uint16_t code, const uint8_t* params, uint32_t length) {
    EvntMsg msg = make_msg(code, params, length);
    return EVNT_MGR_SendMsg(&msg);
}

uint8_t varsel_byte(uint32_t offset, uint8_t fallback) {
    if (pRam_VarselAddr_L_0 == nullptr) return fallback;
    return std::atomic_ref<uint8_t>(pRam_VarselAddr_L_0[offset]).load(std::memory_order_relaxed);
}

bool active() { return s_active.load() != 0; }

int32_t post_as_extif(uint16_t code, const void* data, uint32_t length) {
    for (const ExtifRow& row : kExtifRows) {
        if (row.code != code) continue;
        ExtifCmdDesc desc{0, EXTIF_KIND_INF, const_cast<void*>(data)};
        return row.callback(const_cast<void*>(data), 0, &desc);
    }
    return evnt_mgr_PostEvent(code, data, length);
}

void handle_host_comm(EvntMsg* msg) {
    if ((g_first_flag & kFirstFlagHostComm) == 0) {
        route_code(EVNT_CODE_HOST_COMM_FIRST);
        g_first_flag = static_cast<uint8_t>(g_first_flag + kFirstFlagHostComm);
        if (s_receivers.main_sw_state != nullptr) s_receivers.main_sw_state((g_latch.main_sw & 0x08) != 0 ? 1 : 0);
        start_key_make_timer();
    }
    g_key_make.comm_count.fetch_add(1);
    save_key_log();
    EXTIF_TracePoint(3);
    route(msg);
}

void handle_ctrl_change(EvntMsg* msg) {
    uint8_t status = msg->param[0];
    uint8_t sub = msg->param[1];
    uint8_t phase = msg->param[2];
    if (phase == kPhaseStart) {
        std::memset(msg->param, 0, sizeof msg->param);
        if (gEvntCtrlStatus.load() == status && gEvntCtrlSubStatus.load() == sub) {
            msg->code = EVNT_CODE_CTRL_ANSWER;
            msg->param[0] = status;
            msg->param[2] = 1;
            msg->param[3] = 1;
        } else {
            msg->param[0] = status;
            msg->param[1] = sub;
            msg->param[2] = 1;
        }
        evnt_mgr_SetCtrlStatus(0);
        gEvntCtrlSubStatus.store(sub);
        route(msg);
        snapshot_keys();
    } else if (phase == kPhaseEnd) {
        std::memset(msg->param, 0, sizeof msg->param);
        msg->code = EVNT_CODE_CTRL_ANSWER;
        msg->param[0] = status;
        msg->param[2] = 2;
        msg->param[3] = 1;
        route(msg);
        evnt_mgr_SetCtrlStatus(status);
        gEvntCtrlSubStatus.store(sub);
        resync_keys();
    }
}

}  // namespace evnt

// ---- interface -------------------------------------------------------------------------------------

void EVNT_MGR_SetReceivers(const EvntMgrReceivers& receivers) { s_receivers = receivers; }

int32_t evnt_mgr_NotifyModules(EvntMsg* msg) {
    if (msg == nullptr) return 1;
    uint16_t mask = evnt_mgr_GetMask(msg->code);
    uint16_t event_class = msg->code >> 12;
    bool key_class =
        event_class == EVNT_CLASS_SW_KEY || event_class == EVNT_CLASS_CAPT_KEY || event_class == EVNT_CLASS_NORMAL_KEY;
    if (key_class && gEvntCtrlStatus.load() == 0) {
        // During a controller change only the media switch passes; a released shutter-side
        // key still reaches capture control, as 0x802B.
        bool media_sw = event_class == EVNT_CLASS_SW_KEY && msg->param[0] == evnt::kMediaSwKey;
        if (!media_sw) {
            mask = 0;
            if ((msg->param[0] == kKeyS1 || msg->param[0] == kKeySpecial) && msg->param[1] == 0) {
                msg->code = EVNT_CODE_SPECIAL_KEY_RELEASE;
                mask = kRecOnly;
            }
        }
    }
    if (event_class == EVNT_CLASS_SW_KEY && msg->param[0] != evnt::kMediaSwKey) mask &= static_cast<uint16_t>(~kAppBit);
    if (msg->code == EVNT_CODE_CURSOR_KEY && g_output.load() != 0) {
        char line[96];
        std::snprintf(line, sizeof line, "[Cursor]type:%s status:%s repeat:%s", cursor_name(msg->param[0]),
                      msg->param[1] != 0 ? "ON" : "OFF", msg->param[2] != 0 ? "ON" : "OFF");
        dbg_line(line);
    }
    bool traced = msg->code != EVNT_CMD_HOST_COMM_START && msg->code != EVNT_CODE_HOST_COMM;
    if (msg->code != EVNT_CODE_HOST_COMM && msg->code != 0x8008) evnt::dbg_hex(msg->code);
    int32_t result = 0;
    // An event the application also receives through capture control (one it sees with
    // its "held" marker) reaches the application first: the application marks the change
    // the event starts before capture control can pass the event on, so the copy passed on
    // always ends a change already marked. On the camera's one processor the event manager's
    // priority gave that order; here capture control and the application run beside it, and
    // a change ended before it was marked stayed marked: every later main switch waited in
    // the latch and the power-off never came. Its result counts at its own place below.
    // The receivers before the application see the marker byte as it came, those after it 0.
    uint8_t* marker = held_marker(msg);
    const bool app_first = marker != nullptr && (mask & (1u << EVNT_SLOT_APP)) != 0 && s_slots[EVNT_SLOT_APP] != nullptr;
    int32_t app_result = 0;
    if (app_first) {
        const uint8_t came = *marker;
        *marker = 1;
        app_result = s_slots[EVNT_SLOT_APP](reinterpret_cast<const uint8_t*>(msg));
        *marker = came;
    }
    for (int32_t slot = 0; slot < EVNT_MGR_SLOT_NUM; ++slot) {
        if ((mask & (1u << slot)) == 0 || s_slots[slot] == nullptr) continue;
        if (slot == EVNT_SLOT_APP && app_first) {
            result = app_result;
            *marker = 0;
        } else {
            result = s_slots[slot](reinterpret_cast<const uint8_t*>(msg));
        }
        if (traced) trace_route(msg, slot, result);
        if (result == 2) break;
    }
    if (msg->code == EVNT_CODE_HOST_COMM) {
        EXTIF_TracePoint(4);
        // A real exchange ends the companion-processor event hold its batch took.
        if (msg->param[0] == 0) SYS_HAIF_Hold(0);
    }
    return result;
}

int32_t EVNT_MGR_SendMsg(const EvntMsg* msg) {
    if (msg == nullptr) return 1;
    if (CMN_SndMbf(EVNT_MGR_MBF, msg, sizeof *msg) == 0) return 0;
    return CMN_SndMbf(EVNT_MGR_MBF, msg, sizeof *msg) == 0 ? 0 : 1;
}

int32_t EVNT_MGR_SendMsgNoWait(const EvntMsg* msg) {
    if (msg == nullptr) return 1;
    if (CMN_SndMbfNoWait(EVNT_MGR_MBF, msg, sizeof *msg) == 0) return 0;
    return CMN_SndMbfNoWait(EVNT_MGR_MBF, msg, sizeof *msg) == 0 ? 0 : 1;
}

void EVNT_MGR_ReqStartEventNotify() {
    EVNT_STAT_SetAppStatus(EVNT_APP_STATUS_BOOT, 0, "EVNT_MGR_ReqStartEventNotify", 159);
}

void EVNT_MGR_ReqPreOff(EvntMgrCallback callback) {
    if (callback != nullptr) callback(EVNT_MGR_MODULE_NO);
}

void EVNT_MGR_ReqPreOffCancel(EvntMgrCallback callback) {
    if (callback != nullptr) callback(EVNT_MGR_MODULE_NO);
}

void EVNT_MGR_ReqOff(EvntMgrCallback callback) {
    EvntMsg msg = evnt::make_msg(EVNT_CMD_OFF);
    put_callback(&msg, callback);
    EVNT_MGR_SendMsg(&msg);
}

void EVNT_MGR_ReqAppResume(EvntMgrCallback callback) {
    CMN_SchedClockMark("->  App Resume Req.");
    evnt::post(EVNT_CMD_APP_RESUME);
    if (callback != nullptr) callback(EVNT_MGR_MODULE_NO);
}

void evnt_mgr_SetCtrlStatus(uint8_t status) {
    if (status > kCtrlStatusMax) return;
    uint8_t previous = gEvntCtrlStatus.exchange(status);
    if (previous == 0 && status != 0 && EVNT_MGR_GetAppChangeStatus() == 0) evnt::post(EVNT_CMD_APP_CHANGE_END);
}

uint8_t evnt_mgr_GetCtrlStatus() { return gEvntCtrlStatus.load(); }
void evnt_mgr_SetCtrlSubStatus(uint8_t value) { gEvntCtrlSubStatus.store(value); }
uint8_t evnt_mgr_GetCtrlSubStatus() { return gEvntCtrlSubStatus.load(); }
void evnt_mgr_SetDbgOutput(uint8_t flag) { g_output.store(flag); }
uint8_t evnt_mgr_GetDbgOutput() { return g_output.load(); }
uint8_t evnt_mgr_IsActive() { return s_active.load(); }
const char* evnt_mgr_LastDbgLine() { return s_dbg_line; }

void evnt_mgr_Init() {
    if (g_EvntSrvInit == 1) return;
    for (int32_t slot = 0; slot < EVNT_MGR_SLOT_NUM; ++slot) s_slots[slot] = s_receivers.slots[slot];
    gEvntCtrlStatus.store(2);
    gEvntCtrlSubStatus.store(0);
    evnt::reset_app_status();
    evnt::reset_keys(true);
    evnt::read_key_make_settings();
    for (const ExtifRow& row : kExtifRows) {
        ExtifEventReg reg{row.client, row.kind, row.callback};
        EXTIF_SetEventCallback(&reg);
    }
    uint32_t word = EVNT_MGR_MODULE_ID;
    EXTIF_SYS_NotifyInitComp(&word);
    g_EvntSrvInit = 1;
}

void evnt_mgr_End() {
    g_EvntSrvInit = 0;
    gEvntCtrlStatus.store(2);
    gEvntCtrlSubStatus.store(0);
    s_active.store(1);
    g_output.store(0);
    s_host_comm_timer.store(0);
    s_dbg_line[0] = '\0';
}

void tsk_evnt_mgr() {
    CMN_SchedClockMark("tsk_evnt_mgr");
    evnt_mgr_Init();
    for (;;) {
        alignas(EvntMsg) uint8_t buffer[EVNT_MGR_MSG_SIZE + 4] = {};
        int32_t length = CMN_RcvMbf(EVNT_MGR_MBF, buffer);
        EvntMsg msg;
        std::memcpy(&msg, buffer, sizeof msg);
        int32_t result = length == EVNT_MGR_MSG_SIZE ? 0 : kResultLength;
        if (msg.code != EVNT_CMD_HOST_COMM_START && msg.code != EVNT_CODE_HOST_COMM) {
            trace_route(&msg, -1, result);
        }
        if (length == EVNT_MGR_MSG_SIZE) dispatch(&msg);
    }
}
