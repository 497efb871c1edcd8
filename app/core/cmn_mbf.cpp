// Mailboxes, lock semaphores, sleeps, backup wrappers, the task registry and names.
#include <cstring>
#include <ctime>

#include "app/core/cmn.h"
#include "platform/bkup/bkup.h"
#include "platform/osal/osal.h"
#include "platform/posix/posix.h"

namespace {

// Slot buffers, one per slot mailbox, sized slot count x slot size.
uint8_t s_mbf_file_dfm[6 * 80];
uint8_t s_mbf_file[16 * 64];
uint8_t s_mbf_file_mgr[32 * 88];
uint8_t s_mbf_app[32 * 128];
uint8_t s_mbf_evnt_mgr[128 * 32];
uint8_t s_mbf_mode[32 * 32];
uint8_t s_mbf_rec_cam[32 * 244];
uint8_t s_mbf_rec_strg[32 * 32];
uint8_t s_mbf_play[32 * 32];
uint8_t s_mbf_stg[32 * 32];
uint8_t s_mbf_hdmi[30 * 16];
uint8_t s_mbf_measure[16 * 32];
uint8_t s_mbf_sys_rl[5 * 8];
uint8_t s_mbf_mprsrv[16 * 128];
uint8_t s_mbf_usb_ctrl[6 * 16];
uint8_t s_mbf_prt_ctrl[6 * 16];
uint8_t s_mbf_sys_rtc[5 * 8];
uint8_t s_mbf_sys_send[128 * 252];
uint8_t s_mbf_levelsrv[16 * 32];
uint8_t s_mbf_gpssr[16 * 32];

// Rows are found by mailbox id, not by position: ids 20 and 19 come last, in that order. Count
// times size in a row must equal the size of the buffer it points at, because senders compute slot
// addresses from the row alone. Keep counts at 256 or below, or the semaphore numbers of
// neighbouring mailboxes would overlap.
CmnMbfSlotRow s_mbf_slot_table[] = {
    // The DCF file manager's request carries host pointers: 80 bytes, not 56 (fs/dfm).
    {1, 6, 80, 0, "NUM_MBF_MSG_FILE_DFM", s_mbf_file_dfm},
    {2, 16, 64, 0, "NUM_MBF_MSG_FILE_SRV", s_mbf_file},
    // The file manager's request carries host pointers: 88 bytes, not 56 (fs/fmgr).
    {3, 32, 88, 0, "NUM_MBF_MSG_FILE_MGR", s_mbf_file_mgr},
    {4, 32, 128, 0, "NUM_MBF_MSG_APP", s_mbf_app},
    {5, 128, 32, 0, "NUM_MBF_MSG_EVNT_MGR_AVIF", s_mbf_evnt_mgr},
    {6, 32, 32, 0, "NUM_MBF_MSG_MODE", s_mbf_mode},
    {7, 32, 244, 0, "NUM_MBF_MSG_REC_CAM", s_mbf_rec_cam},
    {8, 32, 32, 0, "NUM_MBF_MSG_REC_STRG", s_mbf_rec_strg},
    {9, 32, 32, 0, "NUM_MBF_MSG_PLAY", s_mbf_play},
    {10, 32, 32, 0, "NUM_MBF_MSG_STG", s_mbf_stg},
    {11, 30, 16, 0, "NUM_MBF_MSG_HDMI", s_mbf_hdmi},
    {12, 16, 32, 0, "NUM_MBF_MSG_MEASURE", s_mbf_measure},
    {13, 5, 8, 0, "NUM_MBF_MSG_SYS_RL", s_mbf_sys_rl},
    {14, 16, 128, 0, "NUM_MBF_MSG_MPRSRV", s_mbf_mprsrv},
    {15, 6, 16, 0, "NUM_MBF_MSG_USB_CTRL", s_mbf_usb_ctrl},
    {16, 6, 16, 0, "NUM_MBF_MSG_PRT_CTRL", s_mbf_prt_ctrl},
    {17, 5, 8, 0, "NUM_MBF_MSG_SYS_RTC", s_mbf_sys_rtc},
    {18, 128, 252, 0, "NUM_MBF_MSG_SYS_SEND", s_mbf_sys_send},
    {20, 16, 32, 0, "NUM_MBF_MSG_LEVELSRV", s_mbf_levelsrv},
    {19, 16, 32, 0, "NUM_MBF_MSG_GPSSR", s_mbf_gpssr},
};
constexpr int32_t kSlotRows = sizeof s_mbf_slot_table / sizeof s_mbf_slot_table[0];

// Indexed by mailbox id and ending at 18, so mailboxes 19 and 20 and the short ones have no name
// here.
const char* const s_mbf_names[] = {
    nullptr, "tsk_file_dfm", "tsk_file", "tsk_file_mgr", "tsk_app", "tsk_evnt_mgr", "tsk_mode",
    "tsk_rec_cam", "tsk_rec_strg", "tsk_player", "tsk_stg", "tsk_hdmi", "tsk_measure",
    "tsk_sys_rl", "tsk_mprsrv", "tsk_usb_ctrl", "tsk_prt_ctrl", "tsk_sys_rtc", "tsk_sys_send",
};

// Indexed by task index. Entry 0 fits the 0 that CMN_GetTid gives for a thread that is not
// registered.
const char* const s_tid_names[] = {
    "UNKNOWN TASK   ",    "tsk_sys_rl        ", "tsk_sys_error     ", "tsk_sys_varsel    ",
    "tsk_sys_timer_mgr ", "tsk_sys_haif      ", "tsk_sys_ipcm      ", "tsk_sys_rtc       ",
    "tsk_stg           ", "tsk_sys_send      ", "tsk_evnt_mgr      ", "tsk_rec_cam       ",
    "tsk_mprsrv        ", "tsk_file          ", "tsk_usb_ctrl      ", "tsk_prt_ctrl      ",
    "tsk_measure       ", "tsk_mode          ", "tsk_rec_strg      ", "tsk_play          ",
    "tsk_app           ", "tsk_file_dfm      ", "tsk_file_mgr      ", "tsk_testcmd       ",
};

// Lock semaphore ids in use by the modules (the OS semaphore is 0x8100 | id).
const int32_t s_lock_sem_ids[] = {8, 11, 12, 13, 14, 15, 16, 19, 20, 21, 22, 23, 24, 25, 28, 29, 30, 31, 32, 33, 34, 35};
// A further contiguous block of lock ids, giving semaphores 0x8181 to 0x819e, clear of the list
// above.
constexpr int32_t kMprsrvLockFirst = 129;
constexpr int32_t kMprsrvLockLast = 158;

// Failed polls a waiting sender makes before it sleeps for a second.
constexpr int32_t kSlotAttemptsPerPause = 20;

bool is_short_mbf(int32_t mbfid) { return mbfid >= CMN_MBF_SHORT_FIRST && mbfid <= CMN_MBF_SHORT_LAST; }

// Goes from the calling thread to its registry index and from there to its task row. 0 means no
// mailbox and equals no mailbox id. A thread that is not registered is looked up as task 0.
int32_t own_mailbox() {
    const CmnTaskRow* row = CMN_TaskRow(CMN_GetTid());
    return row != nullptr ? row->mbfid : 0;
}

// Written once before the tasks start (or by a test before it starts its threads), then only
// read.
CmnUpcalls s_upcalls{};

}  // namespace

// Copies the set, but the task table is held by pointer and has to stay alive.
void CMN_SetUpcalls(const CmnUpcalls& upcalls) { s_upcalls = upcalls; }

const CmnUpcalls& CMN_Upcalls() { return s_upcalls; }

const CmnTaskRow* CMN_TaskRow(int32_t index) {
    if (s_upcalls.task_table == nullptr || index < 0 || index >= CMN_TASK_NUM) return nullptr;
    return &s_upcalls.task_table[index];
}

// Written by CMN_SetTid and searched by CMN_GetTid; unset entries are null.
sys::ThreadHandle cmn_threadidtbl[CMN_THREAD_TABLE_SIZE];

// ---- slot table -----------------------------------------------------------------------------------

int32_t CMN_MbfSlotRowCount() { return kSlotRows; }

CmnMbfSlotRow* CMN_MbfSlotRowAt(int32_t index) {
    return index >= 0 && index < kSlotRows ? &s_mbf_slot_table[index] : nullptr;
}

CmnMbfSlotRow* CMN_MbfSlotRow(int32_t mbfid) {
    for (CmnMbfSlotRow& row : s_mbf_slot_table) {
        if (row.mbfid == mbfid) return &row;
    }
    return nullptr;
}

// Mailbox 2, slot 3 gives 0x4000 + 0x200 + 3, with the top bit 0xc203. The low byte is the slot,
// and the results stay clear of the lock semaphores at 0x81xx.
uint32_t CMN_MbfSlotSemNo(int32_t mbfid, int32_t slot) {
    return (0x8000u | static_cast<uint32_t>(0x4000 + mbfid * 256 + slot)) & 0xffffu;
}

void CMN_CreateOsalObjects() {
    // Short messages travel inside the OS message itself, so these mailboxes need no slots and no
    // slot semaphores.
    for (int32_t id = CMN_MBF_SHORT_FIRST; id <= CMN_MBF_SHORT_LAST; ++id) {
        osal_cre_msgq(CMN_OSAL_SHORT_QUEUE | static_cast<uint32_t>(id), CMN_MBF_SHORT_SIZE);
    }
    for (CmnMbfSlotRow& row : s_mbf_slot_table) {
        // New slot semaphores, all free: the round-robin starts again at the first slot.
        row.next_slot.store(0, std::memory_order_relaxed);
        osal_cre_msgq(CMN_OSAL_SLOT_QUEUE | static_cast<uint32_t>(row.mbfid), CMN_OSAL_DESC_SIZE);
        for (int32_t slot = 0; slot < row.slot_count; ++slot) {
            osal_cre_sem(CMN_MbfSlotSemNo(row.mbfid, slot), 1, 1);
        }
    }
    for (int32_t id : s_lock_sem_ids) osal_cre_sem(CMN_OSAL_LOCK_SEM | static_cast<uint32_t>(id), 1, 1);
    for (int32_t id = kMprsrvLockFirst; id <= kMprsrvLockLast; ++id) {
        osal_cre_sem((CMN_OSAL_LOCK_SEM | static_cast<uint32_t>(id)) & 0xffffu, 1, 1);
    }
}

// ---- send and receive ---------------------------------------------------------------------------

namespace {

// The send of CMN_SndMbfTmo; `wait` false gives up after one pass over the slots.
int32_t send_message(int32_t mbfid, const void* data, int32_t length, bool wait) {
    // Null data is accepted with length 0, which sends an empty message.
    if (length < 0 || (data == nullptr && length > 0)) return -1;

    if (is_short_mbf(mbfid)) {
        // The length is not passed on: the receiver gets 24 bytes whatever was sent.
        if (length > CMN_MBF_SHORT_SIZE) return -1;
        uint32_t queue = CMN_OSAL_SHORT_QUEUE | static_cast<uint32_t>(mbfid);
        void* msg = nullptr;
        if (osal_valloc_msg_wait(queue, CMN_MBF_SHORT_SIZE, &msg) != OSAL_E_OK) return -1;
        if (length > 0) std::memcpy(msg, data, static_cast<size_t>(length));
        // A message that could not be queued still belongs to the sender, who has to free it.
        if (osal_snd_msg(queue, msg) != OSAL_E_OK) {
            osal_free_msg(queue, msg);
            return -1;
        }
        return 0;
    }

    CmnMbfSlotRow* row = CMN_MbfSlotRow(mbfid);
    if (row == nullptr) return -1;

    if (mbfid == own_mailbox()) {
        // Only this task empties its mailbox, so it must not wait on its own slots.
        if (length > CMN_RELAY_DATA_MAX || s_upcalls.relay == nullptr) return -1;
        // The relay's result is not looked at; 0 here means handed over, not delivered.
        s_upcalls.relay(mbfid, data, length);
        return 0;
    }

    // A message too long for the slot is refused whole, never cut.
    if (length > row->slot_size) return -1;

    // The hint may be stale, as other senders change it meanwhile; that costs extra polls but
    // cannot give two senders the same slot.
    int32_t slot = row->next_slot.load(std::memory_order_relaxed);
    if (slot < 0 || slot >= row->slot_count) slot = 0;
    int32_t attempts = 0;
    int32_t tried = 0;
    for (;;) {
        // Polls without waiting. Once taken, the semaphore stays taken beyond this call: the
        // receiver signals it after copying the data out.
        int32_t rc = osal_wai_sem_tmo(CMN_MbfSlotSemNo(mbfid, slot), 0);
        if (rc == OSAL_E_OK) break;
        if (rc == OSAL_E_TMOUT) {
            // In use: try the next slot, wrapping from the last to the first, and move the hint
            // for other senders too.
            slot = (slot + 1) % row->slot_count;
            row->next_slot.store(slot, std::memory_order_relaxed);
        }
        if (!wait) {
            // With 6 slots the sixth failed poll returns -1.
            if (++tried >= row->slot_count) return -1;  // every slot was in use
            continue;
        }
        // The pause follows 20 failed polls, not a full pass: a 6-slot mailbox is gone round three
        // times first, while one pass over 128 slots includes six pauses. A slot freed during the
        // pause is noticed only after it.
        if (++attempts >= kSlotAttemptsPerPause) {
            attempts = 0;
            CMN_DlyTsk(1000);
        }
    }

    uint32_t sem_no = CMN_MbfSlotSemNo(mbfid, slot);
    // Slot 3 of a mailbox with 64-byte slots begins at byte 192 of its buffer.
    uint8_t* slot_data = row->slots + static_cast<size_t>(slot) * static_cast<size_t>(row->slot_size);
    // The data must be in the slot before the descriptor is queued, because the receiver may run
    // at once.
    if (length > 0) std::memcpy(slot_data, data, static_cast<size_t>(length));

    uint32_t queue = CMN_OSAL_SLOT_QUEUE | static_cast<uint32_t>(mbfid);
    void* msg = nullptr;
    if (osal_valloc_msg_wait(queue, CMN_OSAL_DESC_SIZE, &msg) != OSAL_E_OK) {
        osal_sig_sem(sem_no);  // give the slot back: nobody will ever receive from it
        return -1;
    }
    // Only this descriptor goes through the queue. It carries the semaphore number so that the
    // receiver can free the slot without working out its index.
    CmnMbfDescriptor desc{slot_data, static_cast<uint32_t>(length), sem_no};
    std::memcpy(msg, &desc, sizeof desc);
    // The next sender starts behind this slot, which is now busy, instead of polling it first.
    row->next_slot.store((slot + 1) % row->slot_count, std::memory_order_relaxed);
    // On failure both resources go back, the message to the queue's pool and the slot to the
    // senders; otherwise the slot would stay taken for good.
    if (osal_snd_msg(queue, msg) != OSAL_E_OK) {
        osal_free_msg(queue, msg);
        osal_sig_sem(sem_no);
        return -1;
    }
    return 0;
}

}  // namespace

int32_t CMN_SndMbfTmo(int32_t mbfid, const void* data, int32_t length, int32_t tmo) {
    (void)tmo;  // a send waits for a free slot without end
    return send_message(mbfid, data, length, true);
}

int32_t CMN_SndMbfNoWait(int32_t mbfid, const void* data, int32_t length) {
    return send_message(mbfid, data, length, false);
}

int32_t CMN_SndMbf(int32_t mbfid, const void* data, int32_t length) {
    return CMN_SndMbfTmo(mbfid, data, length, -1);
}

// Blocks just as CMN_SndMbf does, since the 0 is ignored; CMN_SndMbfNoWait is the call that gives
// up.
int32_t CMN_PSndMbf(int32_t mbfid, const void* data, int32_t length) {
    return CMN_SndMbfTmo(mbfid, data, length, 0);
}

// The buffer's size is not passed in, so it must hold the mailbox's full slot size, or 24 bytes
// for a short mailbox. Returns the byte count, or -1 on timeout or error.
int32_t CMN_RcvMbfTmo(int32_t mbfid, void* buffer, int32_t tmo) {
    if (buffer == nullptr) return -1;
    if (is_short_mbf(mbfid)) {
        uint32_t queue = CMN_OSAL_SHORT_QUEUE | static_cast<uint32_t>(mbfid);
        void* msg = nullptr;
        if (osal_rcv_msg_tmo(queue, &msg, tmo) != OSAL_E_OK) return -1;
        std::memcpy(buffer, msg, CMN_MBF_SHORT_SIZE);
        if (osal_free_msg(queue, msg) != OSAL_E_OK) return -1;
        return CMN_MBF_SHORT_SIZE;
    }
    CmnMbfSlotRow* row = CMN_MbfSlotRow(mbfid);
    if (row == nullptr) return -1;
    uint32_t queue = CMN_OSAL_SLOT_QUEUE | static_cast<uint32_t>(mbfid);
    void* msg = nullptr;
    if (osal_rcv_msg_tmo(queue, &msg, tmo) != OSAL_E_OK) return -1;
    CmnMbfDescriptor desc;
    std::memcpy(&desc, msg, sizeof desc);
    // The descriptor came from our own sender, but check it names a slot of this row.
    uint8_t* first = row->slots;
    // One past the last slot; a data pointer equal to it is refused.
    uint8_t* end = row->slots + static_cast<size_t>(row->slot_count) * static_cast<size_t>(row->slot_size);
    auto* data = static_cast<uint8_t*>(desc.data);
    bool valid = data >= first && data < end && desc.length <= static_cast<uint32_t>(row->slot_size);
    // Copy before the semaphore is signalled: from then on a sender may overwrite the slot.
    if (valid) std::memcpy(buffer, data, desc.length);
    // Slot and message are released even when the descriptor was refused, so a bad one does not
    // use up a slot or a message.
    int32_t sig = osal_sig_sem(desc.sem_no & 0xffffu);
    int32_t freed = osal_free_msg(queue, msg);
    // The buffer may already be filled when a failed release makes this -1.
    if (!valid || sig != OSAL_E_OK || freed != OSAL_E_OK) return -1;
    // An empty message gives 0, so callers must test for negative values, not for zero.
    return static_cast<int32_t>(desc.length);
}

int32_t CMN_RcvMbf(int32_t mbfid, void* buffer) { return CMN_RcvMbfTmo(mbfid, buffer, -1); }

// Looks only at slot-mailbox queues; the 60 to 63 numbering is not handled. On failure the status
// is left untouched.
int32_t CMN_RefMbf(int32_t mbfid, CmnMbfStatus* status) {
    if (status == nullptr) return -1;
    OSAL_T_RMSGQ st{};
    if (osal_stat_msgq(CMN_OSAL_SLOT_QUEUE | static_cast<uint32_t>(mbfid), &st) != OSAL_E_OK) return -1;
    status->msg_count = st.msg_count;
    status->wait_count = st.wait_count;
    return 0;
}

// ---- semaphores and sleeps ---------------------------------------------------------------------------

int32_t CMN_WaiSem(int32_t id) {
    // Lock 24 becomes semaphore 0x8118. The id is OR-ed in, so it has to fit the low byte. Waits
    // without limit.
    return osal_wai_sem_tmo((CMN_OSAL_LOCK_SEM | static_cast<uint32_t>(id)) & 0xffffu, -1) == OSAL_E_OK ? 0 : -1;
}

int32_t CMN_PolSem(int32_t id) {
    return osal_wai_sem_tmo((CMN_OSAL_LOCK_SEM | static_cast<uint32_t>(id)) & 0xffffu, 0) == OSAL_E_OK ? 0 : -1;
}

int32_t CMN_SigSem(int32_t id) {
    return osal_sig_sem((CMN_OSAL_LOCK_SEM | static_cast<uint32_t>(id)) & 0xffffu) == OSAL_E_OK ? 0 : -1;
}

int32_t CMN_DlyTsk(int32_t milliseconds) {
    timespec ts{};
    // Split because tv_nsec must stay below one second: 1,500 ms becomes 1 s and 500,000,000 ns. A
    // sleep cut short by a signal is not resumed, and the result is 0 all the same.
    ts.tv_sec = milliseconds / 1000;
    ts.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
    posix::nanosleep(&ts, nullptr);
    return 0;
}

// ---- backup store ------------------------------------------------------------------------------------

int32_t CMN_BkupRead(uint32_t id) { return Bkup_read(id); }
int32_t CMN_BkupMread(uint32_t id, void* buffer, uint32_t size) { return Bkup_mread(id, buffer, size); }
// Reduces the store's result to 0 or -1, while the two reads above pass theirs on as it is.
int32_t CMN_BkupWrite(uint32_t id, uint32_t value) { return Bkup_write(id, value) >= 0 ? 0 : -1; }

// ---- task registry -------------------------------------------------------------------------------------

void CMN_SetTid(sys::ThreadHandle handle, int32_t index) {
    // An index outside the table is ignored without a report.
    if (index >= 0 && index < CMN_THREAD_TABLE_SIZE) cmn_threadidtbl[index] = handle;
}

// Searches the registry by thread handle. 0 is ambiguous: it is task 0's index and also the answer
// for a thread that is not registered.
uint8_t CMN_GetTid() {
    sys::ThreadHandle self = sys::thread_self();
    // A null handle would match the first unset entry.
    if (self == nullptr) return 0;
    for (int32_t i = 0; i < CMN_THREAD_TABLE_SIZE; ++i) {
        if (cmn_threadidtbl[i] == self) return static_cast<uint8_t>(i);
    }
    return 0;
}

// The name list is shorter than the registry: indexes from 24 up get the fallback text.
const char* CMN_GetTidName(int32_t index) {
    constexpr int32_t count = sizeof s_tid_names / sizeof s_tid_names[0];
    return index >= 0 && index < count ? s_tid_names[index] : "CMN_GetTidName NG";
}

const char* CMN_GetMbfName(int32_t mbfid) {
    constexpr int32_t count = sizeof s_mbf_names / sizeof s_mbf_names[0];
    // Entry 0 is null, so id 0 is refused along with negative ids, and the result is never null.
    if (mbfid <= 0 || mbfid >= count) return "MBF-ID NG";
    return s_mbf_names[mbfid];
}

// ---- system queries --------------------------------------------------------------------------------------

int32_t CMN_GetOperatingMode() {
    int32_t mode = CMN_BkupRead(0x1137000);
    // Any other stored value, negative ones included, counts as mode 0.
    return mode == 1 || mode == 2 ? mode : 0;
}

namespace {
int32_t system_code() { return CMN_BkupRead(0x10efa00); }
}  // namespace

// The three variant tests accept separate sets of codes, so at most one holds for a given code.
// Code 2 and those outside 1 to 10 satisfy none, and callers must allow for that.
bool CMN_IsModelVariantA() {
    int32_t c = system_code();
    return c == 1 || c == 3 || c == 4;
}
bool CMN_IsModelVariantB() {
    int32_t c = system_code();
    return c == 5 || c == 6 || c == 7;
}
bool CMN_IsModelVariantC() {
    int32_t c = system_code();
    return c == 8 || c == 9 || c == 10;
}

int32_t CMN_CreSemHook(int32_t, int32_t) { return 0; }
int32_t CMN_EnterHook(uint16_t) { return 0; }
int32_t CMN_LeaveHook(uint16_t) { return 0; }
// Gives the first argument back unchanged, unlike the other hooks, which return 0.
int32_t CMN_ErrReportHook(int32_t function, const char*, int32_t) { return function; }

