// The settings server: the change queue, the notification records and their delivery, the
// AV settings page shared with the companion processor, acknowledgements, the release lock
// while deliveries are outstanding, and the task tsk_stg with the mode task's steps.
#include <atomic>
#include <cstdio>
#include <cstring>

#include "app/core/cmn.h"
#include "app/evnt/measure/measure_monitor.h"
#include "app/stg/stg_local.h"
#include "app/sys/sys_dbg.h"
#include "app/sys/sys_rl.h"
#include "app/sys/sys_rtc.h"
#include "platform/sys/sys.h"

// Published for the debug tools: the settings share memory (configuration area 2), the size of
// one page buffer (half the area) and its physical address.
uint8_t* stgsharemem = nullptr;
uint32_t stgsharememsize = 0;
uint32_t stgphysicaladdr = 0;
char stgsrvName[32];

namespace {

constexpr int32_t kQueueSize = 2048;
constexpr int32_t kRecordCount = 512;
constexpr uint32_t kReleaseLockFactor = 0x10;
constexpr uint32_t kTokenBase = 0x80000000u;
constexpr uint32_t kBusyWarnCounts = 3000000;  // system time counter (microseconds)
constexpr uint8_t kEntryNeverWritten = 0;
constexpr uint8_t kEntryChanged = 1;
constexpr uint8_t kEntryAcknowledged = 2;
constexpr int32_t kDoneModule = 8;
// The pause between two looks at a busy delivery or a pending page. The target yields for no
// tick; a millisecond lets the simulated machine's time move on while the other side works.
constexpr int32_t kSpinPauseMs = 1;

// Message types of mailbox 10.
constexpr uint32_t kMsgNotifyAck = 0;
constexpr uint32_t kMsgExtifAck = 1;
constexpr uint32_t kMsgAvSync = 2;
constexpr uint32_t kMsgPreOff = 3;
constexpr uint32_t kMsgIdleWait = 4;
constexpr uint32_t kMsgOff = 5;
constexpr uint32_t kMsgReset = 6;

struct StgSrvMsg {
    uint16_t sender;
    uint16_t zero;
    uint32_t type;
    uint32_t a;
    uint32_t b;
    uint32_t c;
    uint32_t zero2;
};
static_assert(sizeof(StgSrvMsg) == 24, "the server message is 24 bytes");

struct StgChange {
    int32_t id;
    int32_t flag;
    uint8_t new_value;
    uint8_t old_value;
    const StgParamRow* row;
    uint8_t* page;
};

constexpr int32_t kFree = 0;
constexpr int32_t kQueued = 1;
constexpr int32_t kDelivered = 2;

struct StgRecord {
    int32_t state;
    uint16_t module_id;
    StgNotifyView view;
};

// Under the settings lock (every writer holds it).
StgChange s_queue[kQueueSize];
int32_t s_queue_count = 0;

// The record table, its token sequence and the last page sent: under s_records_lock, which is
// never held while a callback runs or a page is sent.
sys::Mutex s_records_lock;
StgRecord s_records[kRecordCount];
uint16_t s_sequence = 0;
uint8_t* s_last_page = nullptr;

std::atomic<bool> s_av_link{false};
std::atomic<bool> s_busy{false};
// Whether the store asked for release-lock factor 16: the release-lock task applies requests
// in their order, so this is known before the shared status shows it.
std::atomic<bool> s_rl_held{false};
std::atomic<StgDoneCallback> s_done_callback{nullptr};
std::atomic<int32_t> s_active_page{0};

struct RecordsGuard {
    RecordsGuard() { s_records_lock.lock(); }
    ~RecordsGuard() { s_records_lock.unlock(); }
    RecordsGuard(const RecordsGuard&) = delete;
    RecordsGuard& operator=(const RecordsGuard&) = delete;
};

uint8_t* page_buffer(int32_t index) {
    if (stgsharemem == nullptr) return nullptr;
    return stgsharemem + static_cast<size_t>(index) * stgsharememsize;
}

void init_pages() {
    for (int32_t p = 0; p < 2; ++p) {
        uint8_t* page = page_buffer(p);
        if (page == nullptr) continue;
        for (int32_t e = 0; e < STG_AV_PAGE_ENTRIES; ++e) {
            page[2 * e] = STG_NO_VALUE;
            page[2 * e + 1] = kEntryNeverWritten;
        }
    }
    s_active_page = 0;
}

// Records lock held.
uint32_t next_token(int32_t id) {
    ++s_sequence;
    return kTokenBase + (static_cast<uint32_t>(id) << 16) + s_sequence;
}

// Records lock held.
bool add_record(uint16_t module_id, uint32_t token, const StgChange& c, const StgNotifyEntry* entry, uint8_t* page) {
    for (StgRecord& r : s_records) {
        if (r.state != kFree) continue;
        r.state = kQueued;
        r.module_id = module_id;
        r.view = StgNotifyView{token, c.id, c.flag, c.new_value, c.old_value, entry, page};
        return true;
    }
    return false;
}

int32_t post(uint32_t type, uint32_t a, uint32_t b, uint32_t c) {
    StgSrvMsg msg{SRV_STG_PARAM, 0, type, a, b, c, 0};
    if (CMN_SndMbf(STG_MBF, &msg, sizeof msg) != 0) {
        SYS_ErrReport(STG_MODULE, 1, 2, static_cast<int32_t>(type));
        return STG_NG;
    }
    return STG_OK;
}

std::atomic<StgSettingInfoSink> s_setting_info_sink{nullptr};
std::atomic<StgSettingInfoForget> s_setting_info_forget{nullptr};

int32_t stg_SendAvPage(uint32_t token, uint8_t* page) {
    int32_t old = s_active_page;
    s_active_page = (old == 0 || old == 1) ? 1 - old : 0;
    const uint32_t address = sys::address_word(page);
    uint8_t data[7] = {static_cast<uint8_t>(token >> 24), static_cast<uint8_t>(token >> 16), static_cast<uint8_t>(token >> 8),
                       static_cast<uint8_t>(token),       static_cast<uint8_t>(address >> 16),
                       static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address)};
    stg_Blog(0x8A000003, data);
    int32_t rc;
    // A previous page not yet acknowledged: the receive task clears it before it reports.
    StgSettingInfoSink sink = s_setting_info_sink.load();
    if (sink == nullptr) return STG_NG;
    while ((rc = sink(token, page, stgsharememsize)) == STG_SINK_PENDING) CMN_DlyTsk(kSpinPauseMs);
    MEASURE_IncAsyncCount(SRV_STG_PARAM, MID_EXTIF, 0);
    return rc;
}

void idle_check() {
    {
        RecordsGuard guard;
        bool busy = false;
        for (const StgRecord& r : s_records) {
            if (r.state == kFree) continue;
            busy = true;
            SYS_ErrReport(STG_MODULE, 3, static_cast<int32_t>(r.view.token), r.module_id);
        }
        if (busy) return;
    }
    if (s_rl_held || (SYS_RL_GetSharedStatus() & kReleaseLockFactor) != 0) stg_ClearReleaseLock();
    StgDoneCallback callback = s_done_callback.exchange(nullptr);
    if (callback != nullptr) callback(kDoneModule);
}

int32_t acknowledge(uint32_t token, uint16_t module_id) {
    {
        RecordsGuard guard;
        for (StgRecord& r : s_records) {
            if (r.state != kDelivered || r.view.token != token || r.module_id != module_id) continue;
            if (uint8_t* page = r.view.page) {
                for (int32_t e = 0; e < STG_AV_PAGE_ENTRIES; ++e) {
                    if (page[2 * e + 1] == kEntryChanged) page[2 * e + 1] = kEntryAcknowledged;
                }
            }
            r.state = kFree;
            break;
        }
    }
    if (stg_Deliver() != STG_OK) return STG_NG;
    {
        RecordsGuard guard;
        for (const StgRecord& r : s_records) {
            if (r.state == kDelivered && r.view.token == token) return STG_OK;
        }
        // What is done with the token is freed; a record of it still queued (a page that waits
        // for the outstanding one) stays for the next delivery.
        for (StgRecord& r : s_records) {
            if (r.view.token == token && r.state != kQueued) r.state = kFree;
        }
    }
    idle_check();
    return STG_OK;
}

int32_t on_notify_ack(const StgSrvMsg& m) { return acknowledge(m.a, static_cast<uint16_t>(m.b)); }
int32_t on_av_sync(const StgSrvMsg&) { return stg_SyncWholePage(); }
int32_t on_idle_check(const StgSrvMsg&) {
    idle_check();
    return STG_OK;
}
int32_t on_reset(const StgSrvMsg& m) { return STG_Reset(static_cast<int32_t>(m.a)); }

struct Handler {
    uint32_t type;
    int32_t (*handle)(const StgSrvMsg& message);
};
constexpr Handler kHandlers[7] = {
    {kMsgNotifyAck, on_notify_ack}, {kMsgExtifAck, on_notify_ack}, {kMsgAvSync, on_av_sync},
    {kMsgPreOff, on_idle_check},    {kMsgIdleWait, on_idle_check}, {kMsgOff, on_idle_check},
    {kMsgReset, on_reset},
};

}  // namespace

// ---- the change queue and the AV page ----------------------------------------------------------

// The factor is asked for once per hold: a set while the store already holds it adds nothing
// to the release-lock task's state.
void stg_SetReleaseLock() {
    if (!s_rl_held.exchange(true)) SYS_RL_Set(kReleaseLockFactor, SYS_RL_MODE_SET);
}

bool stg_ReleaseLockHeld() { return s_rl_held; }

void stg_ClearReleaseLock() {
    if (!s_av_link) return;
    s_rl_held = false;
    SYS_RL_Set(kReleaseLockFactor, SYS_RL_MODE_CLEAR);
}

int32_t stg_QueueChange(int32_t id, int32_t flag, uint8_t new_value, uint8_t old_value, const StgParamRow* row,
                        uint8_t* page) {
    if (s_queue_count >= kQueueSize) {
        SYS_ErrLog(STG_MODULE, 1);
        return STG_ERR_AREA_FULL;
    }
    s_queue[s_queue_count++] = StgChange{id, flag, new_value, old_value, row, page};
    return STG_OK;
}

uint8_t* stg_AvPageStore(uint8_t index, uint8_t value) {
    if (index >= STG_AV_PAGE_ENTRIES) return nullptr;
    uint8_t* page = page_buffer(s_active_page);
    if (page == nullptr) return nullptr;
    page[2 * index] = value;
    page[2 * index + 1] = kEntryChanged;
    return page;
}

void stg_SetAvLink(bool on) { s_av_link = on; }
bool stg_AvLink() { return s_av_link; }

// ---- dispatch and delivery -------------------------------------------------------------------------

int32_t stg_Dispatch() {
    RecordsGuard guard;
    for (int32_t i = 0; i < s_queue_count; ++i) {
        const StgChange& c = s_queue[i];
        uint32_t token = next_token(c.id);
        bool ok = true;
        if (c.row->avPageIndex != STG_NO_AV_INDEX && s_av_link && c.page != nullptr) {
            ok = add_record(MID_EXTIF, token, c, nullptr, c.page);
        }
        for (int32_t k = 0; ok && k < *c.row->notifyCount; ++k) {
            const StgNotifyEntry* entry = *c.row->notifyList + k;
            ok = add_record(entry->module_id, token, c, entry, nullptr);
        }
        if (!ok) {
            // Keep what is not yet dispatched for the next set.
            SYS_ErrLog(STG_MODULE, 2);
            std::memmove(s_queue, s_queue + i, sizeof(StgChange) * static_cast<size_t>(s_queue_count - i));
            s_queue_count -= i;
            return STG_ERR_AREA_FULL;
        }
    }
    s_queue_count = 0;
    return STG_OK;
}

int32_t stg_Deliver() {
    uint32_t start = 0;
    sys_tc_get(&start);
    bool expected = false;
    while (!s_busy.compare_exchange_strong(expected, true)) {
        expected = false;
        CMN_DlyTsk(kSpinPauseMs);
        if (sys_tc_elapsed(start) > kBusyWarnCounts) SYS_ErrLog(STG_MODULE, 6);
    }
    bool page_outstanding = false;
    {
        RecordsGuard guard;
        for (const StgRecord& r : s_records) {
            if (r.state == kDelivered && r.module_id == MID_EXTIF && r.view.entry == nullptr) page_outstanding = true;
        }
    }
    for (StgRecord& r : s_records) {
        s_records_lock.lock();
        if (r.state != kQueued) {
            s_records_lock.unlock();
            continue;
        }
        if (const StgNotifyEntry* entry = r.view.entry) {
            int32_t count = entry->callback_count < 3 ? entry->callback_count : 3;
            bool done = count == 0;
            for (int32_t k = 0; k < count && !done; ++k) {
                r.state = kDelivered;
                StgNotifyCallback callback = entry->callbacks[k];
                s_records_lock.unlock();
                // A receiver not linked here completes its record at once.
                int32_t result = callback != nullptr ? callback(&r.view) : STG_OK_NOSYNC;
                s_records_lock.lock();
                if (result != STG_OK_SYNC) done = true;
            }
            if (done) r.state = kFree;
            s_records_lock.unlock();
            continue;
        }
        if (page_outstanding) {
            s_records_lock.unlock();
            continue;
        }
        if (r.view.page == s_last_page) {
            r.state = kFree;
            s_records_lock.unlock();
            continue;
        }
        r.state = kDelivered;
        uint32_t token = r.view.token;
        uint8_t* page = r.view.page;
        s_records_lock.unlock();
        if (stg_SendAvPage(token, page) != 0) {
            s_busy = false;
            return STG_NG;
        }
        RecordsGuard guard;
        s_last_page = page;
    }
    idle_check();
    s_busy = false;
    return STG_OK;
}

int32_t stg_SyncWholePage() {
    s_av_link = true;
    uint8_t* page = page_buffer(s_active_page);
    if (page == nullptr) return STG_NG;
    for (const StgParamRow& row : stg_ParamTable) {
        if (row.avPageIndex >= STG_AV_PAGE_ENTRIES) continue;
        page[2 * row.avPageIndex] = stg_Value(row.id);
        page[2 * row.avPageIndex + 1] = kEntryChanged;
    }
    {
        RecordsGuard guard;
        StgChange whole{STG_PARAM_ID_EVERYTHING, 2, STG_NO_VALUE, STG_NO_VALUE, nullptr, page};
        if (!add_record(MID_EXTIF, next_token(STG_PARAM_ID_EVERYTHING), whole, nullptr, page)) {
            SYS_ErrLog(STG_MODULE, 2);
            return STG_ERR_AREA_FULL;
        }
    }
    return stg_Deliver();
}

void stg_ResetNotifyState() {
    {
        StgLock lock;
        s_queue_count = 0;
    }
    s_av_link = false;
    RecordsGuard guard;
    s_sequence = 0xFFFF;  // the next token uses sequence 0
    s_last_page = nullptr;
    s_busy = false;
}

void stg_ServerInit() {
    CmnCnfData area{};
    CMN_GetConfData(CNF_CMN_APP_SETTING, &area);
    stgsharemem = area.logical;
    stgsharememsize = area.size / 2;
    stgphysicaladdr = area.physical;
    {
        RecordsGuard guard;
        for (StgRecord& r : s_records) r = StgRecord{};
    }
    // No record waits for a page's acknowledgement any more: neither does the sink, or the
    // start-up's sync would wait for ever behind a page the companion never had.
    if (StgSettingInfoForget forget = s_setting_info_forget.load()) forget();
    // The pages first: the mode dial's consequences then land in the page the start-up's sync
    // sends, not in the buffer a page before this start left active (which would go out on
    // its own after the sync).
    init_pages();
    stg_AfterReset();
}

// ---- requests -------------------------------------------------------------------------------------------

void STG_SetSettingInfoSink(StgSettingInfoSink sink, StgSettingInfoForget forget) {
    s_setting_info_sink.store(sink);
    s_setting_info_forget.store(forget);
}

int32_t STG_NotifyAck(uint32_t token, uint16_t module_id) { return post(kMsgNotifyAck, token, module_id, 0); }

int32_t STG_ExtifNotifyAck(uintptr_t token, uint8_t status) {
    MEASURE_DecAsyncCount(SRV_STG_PARAM, MID_EXTIF, 0);
    return post(kMsgExtifAck, static_cast<uint32_t>(token), MID_EXTIF, status);
}

int32_t STG_StartAvSyncReq() { return post(kMsgAvSync, 0, 0, 0); }

int32_t STG_PreOffReq(StgDoneCallback callback) {
    s_done_callback = callback;
    {
        StgLock lock;
        if (lock.ok()) stg_Write(STG_MODE_USER, STG_PARAM_ID_SPECIAL_SETTING, 1, 1);
    }
    return post(kMsgPreOff, 0, 0, 0);
}

int32_t STG_IdleWaitReq(StgDoneCallback callback) {
    s_done_callback = callback;
    return post(kMsgIdleWait, 0, 0, 0);
}

int32_t STG_OffReq(StgDoneCallback callback) {
    s_done_callback = callback;
    return post(kMsgOff, 0, 0, 0);
}

int32_t STG_ResumeReq(StgDoneCallback callback) {
    stg_suppress = false;
    stg_prevModeDial = 64;
    stg_RulesReset();
    stg_SetSpecialState(1);
    stg_ResetNotifyState();
    STG_Init();
    stg_ServerInit();
    if (callback != nullptr) callback(kDoneModule);
    return STG_OK;
}

void STG_End() {
    {
        StgLock lock;
        s_queue_count = 0;
    }
    {
        RecordsGuard guard;
        for (StgRecord& r : s_records) r = StgRecord{};
        s_sequence = 0;
        s_last_page = nullptr;
    }
    // The page area is the RAM of the machine gone: none until the next server start.
    stgsharemem = nullptr;
    stgsharememsize = 0;
    stgphysicaladdr = 0;
    s_active_page = 0;
    s_av_link = false;
    s_busy = false;
    s_rl_held = false;
    s_done_callback = nullptr;
    s_setting_info_sink = nullptr;
    stg_suppress = false;
    stg_prevModeDial = 64;
    stg_initialised = false;
    stg_RulesEnd();
    stg_ForgetResetCallback();
    stg_ForgetPeers();
    stg_NotifyTableEnd();
}

int32_t stg_PostReset(int32_t kind) { return post(kMsgReset, static_cast<uint32_t>(kind), 0, 0); }

int32_t STG_SetNotifyCallback(int32_t id, uint16_t module_id, StgNotifyCallback callback) {
    for (StgNotifyEntry& e : stg_NotifyTable) {
        if (e.id == STG_PARAM_ID_EVERYTHING) break;
        if (e.id == id && e.module_id == module_id) {
            e.callbacks[0] = callback;
            return STG_OK;
        }
    }
    return STG_ERR_PARAMETER;
}

// ---- the task ----------------------------------------------------------------------------------------------

void tsk_stg() {
    CMN_SchedClockMark("tsk_stg");
    std::snprintf(stgsrvName, sizeof stgsrvName, "%s", "[STG_SRV]");
    // The task's start is a power-on's for the server: no AV link until the start-up's sync,
    // no delivery under way, no page out (a machine before may have ended in the middle of
    // one). What other tasks asked before this start (changes queued, the store's release
    // lock) stands.
    s_av_link = false;
    s_busy = false;
    {
        RecordsGuard guard;
        s_sequence = 0;
        s_last_page = nullptr;
    }
    stg_ServerInit();
    for (;;) {
        StgSrvMsg msg{};
        int32_t n = CMN_RcvMbf(STG_MBF, &msg);
        if (n < 0) {
            SYS_ErrReport(STG_MODULE, 1, 1, n);
            continue;
        }
        uint32_t type = msg.type & 0xFF;
        for (const Handler& h : kHandlers) {
            if (h.type == type) {
                h.handle(msg);
                break;
            }
        }
    }
}
