// dps_pc: the service core's table machine on worker slot 0.
#include "connect/dps/dps_pc.h"

#include <cstring>

#include "connect/dps/dps_platform.h"
#include "connect/dps/dps_xml.h"
#include "connect/ptp/pfw_alloc.h"
#include "connect/usbctrl/usb_blog.h"

namespace dps_pc_file {

// The module number under which pc_fail writes its log entries.
constexpr uint8_t kPcModule = 14;

// Service event kinds.
enum : uint32_t {
    // The transport passes these numbers to the callback registered in dps_pc_Init, which posts
    // them unchanged, so both sides have to agree on the values.
    E_INIT = 1, E_START = 2, E_TERM = 3, E_HOST_REQUEST = 4, E_HOST_RESPONSE = 5, E_RESYNC = 6,
    E_PRINTER_REQUEST = 7, E_PRINTER_RESPONSE = 8, E_ACCEPTED = 9, E_REFUSED = 11, E_SENT = 12, E_NEXT = 13,
    E_DISCOVERED = 14, E_TIMEOUT = 15, E_ERROR = 16, E_ABORT = 17, E_END = 18,
};
// States.
enum : uint16_t {
    // The values 0 to 7 index cgt_dpsStateTbl. PS_NONE is no state: as the pending value it means
    // that the current one stays.
    PS_STOPPED = 0, PS_DISCOVERY = 1, PS_IDLE = 2, PS_SENDING = 3, PS_WAITING = 4, PS_ANSWER_PENDING = 5,
    PS_ANSWERING = 6, PS_NEXT_REQUEST = 7, PS_NONE = 9,
};

// The unit of the worker's queue. For the texts (kinds 7, 8) the data is the text and the
// parameter its length; for kind 11 the data carries the refusal reason.
struct DpsServiceEvent {
    // Copied byte by byte through the queue, so it must stay trivially copyable. The kind alone
    // tells whether `data` is owned memory, and free_carried is the place that knows.
    uint32_t kind;
    uintptr_t parameter;
    void* data;
};

enum Handler : uint8_t {
    H_NONE, H_DISCOVERED, H_DISCOVERED_AGAIN, H_TERMINATE, H_RESET, H_REFUSE_REQUEST, H_TIMEOUT, H_ERROR, H_SEND,
    H_RESYNC, H_TAKE_REQUEST, H_ACCEPT, H_REFUSE, H_DEFER, H_STOP_TIMER, H_TAKE_RESPONSE, H_ANSWER,
};
// One transition: for an event of this kind, run the handler and then enter `next`, unless the
// handler has changed pc.pending meanwhile.
struct Row {
    uint32_t kind;
    uint16_t next;
    Handler handler;
    uint32_t argument;  // the error of a time-out
};
constexpr uint32_t kEnd = 0xFFFFFFFF;

// Rows shared by the states that have a transaction under way. Each leads out of the transaction,
// and they differ only in the error a time-out reports. They need no fixed place in a table as
// long as they stand before kEnd.
#define DPS_PC_COMMON(timeoutError)                                                                          \
    {E_TERM, PS_STOPPED, H_TERMINATE, 0}, {E_START, PS_DISCOVERY, H_RESET, 0},                                  \
        {E_DISCOVERED, PS_IDLE, H_DISCOVERED_AGAIN, 0}, {E_TIMEOUT, PS_IDLE, H_TIMEOUT, timeoutError},          \
        {E_ERROR, PS_IDLE, H_ERROR, 0}, {E_ABORT, PS_IDLE, H_STOP_TIMER, 0}

// Events without a row, such as a client request before E_INIT, are freed and ignored by dispatch.
const Row kState0[] = {{E_INIT, PS_DISCOVERY, H_NONE, 0}, {E_END, PS_STOPPED, H_NONE, 0},
                       {E_TERM, PS_STOPPED, H_TERMINATE, 0}, {kEnd, 0, H_NONE, 0}};
// While no printer has been found a client request is refused at once with an error. It is not
// deferred, since it is not known whether a printer will come.
const Row kState1[] = {{E_DISCOVERED, PS_IDLE, H_DISCOVERED, 0},
                       {E_TERM, PS_STOPPED, H_TERMINATE, 0},
                       {E_START, PS_DISCOVERY, H_RESET, 0},
                       {E_HOST_REQUEST, PS_DISCOVERY, H_REFUSE_REQUEST, 0},
                       {E_TIMEOUT, PS_DISCOVERY, H_TIMEOUT, DPS_PC_TRANSFER},
                       {E_ERROR, PS_DISCOVERY, H_ERROR, 0},
                       {kEnd, 0, H_NONE, 0}};
// The one state in which a new transaction starts. Deferred events are taken up again here, so
// each kind that is deferred elsewhere needs a row in this table.
const Row kState2[] = {{E_HOST_REQUEST, PS_SENDING, H_SEND, 0},
                       {E_RESYNC, PS_NEXT_REQUEST, H_RESYNC, 0},
                       {E_PRINTER_REQUEST, PS_IDLE, H_TAKE_REQUEST, 0},
                       {E_ACCEPTED, PS_ANSWER_PENDING, H_ACCEPT, 0},
                       {E_REFUSED, PS_ANSWER_PENDING, H_REFUSE, 0},
                       {E_TERM, PS_STOPPED, H_TERMINATE, 0},
                       {E_START, PS_DISCOVERY, H_RESET, 0},
                       {E_DISCOVERED, PS_IDLE, H_DISCOVERED_AGAIN, 0},
                       {E_TIMEOUT, PS_IDLE, H_TIMEOUT, DPS_PC_TIMEOUT},
                       {E_ERROR, PS_IDLE, H_ERROR, 0},
                       {kEnd, 0, H_NONE, 0}};
// A printer request that meets a transaction of the camera waits for the idle state (the
// printer waits for its answer, so dropping it would stall the printer).
const Row kState3[] = {{E_SENT, PS_WAITING, H_NONE, 0},      {E_HOST_REQUEST, PS_SENDING, H_DEFER, 0},
                       {E_RESYNC, PS_SENDING, H_DEFER, 0}, {E_PRINTER_REQUEST, PS_SENDING, H_DEFER, 0},   DPS_PC_COMMON(DPS_PC_TIMEOUT),
                       {kEnd, 0, H_NONE, 0}};
// A printer's answer is accepted here only. After a message that does not fit, take_response keeps
// this state and the timer runs on.
const Row kState4[] = {{E_PRINTER_RESPONSE, PS_IDLE, H_TAKE_RESPONSE, 0}, {E_HOST_REQUEST, PS_WAITING, H_DEFER, 0},
                       {E_RESYNC, PS_WAITING, H_DEFER, 0}, {E_PRINTER_REQUEST, PS_WAITING, H_DEFER, 0},                 DPS_PC_COMMON(DPS_PC_TIMEOUT),
                       {kEnd, 0, H_NONE, 0}};
// Entered straight from the idle state when a printer request was taken. The answer comes as
// E_HOST_RESPONSE through the queue, and client requests queued before it are deferred, so they
// cannot overtake it.
const Row kState5[] = {{E_HOST_RESPONSE, PS_ANSWERING, H_ANSWER, 0}, {E_HOST_REQUEST, PS_ANSWER_PENDING, H_DEFER, 0},
                       {E_RESYNC, PS_ANSWER_PENDING, H_DEFER, 0}, {E_PRINTER_REQUEST, PS_ANSWER_PENDING, H_DEFER, 0},    DPS_PC_COMMON(DPS_PC_TIMEOUT),
                       {kEnd, 0, H_NONE, 0}};
const Row kState6[] = {{E_SENT, PS_IDLE, H_STOP_TIMER, 0},        {E_HOST_REQUEST, PS_ANSWERING, H_DEFER, 0},
                       {E_RESYNC, PS_ANSWERING, H_DEFER, 0}, {E_PRINTER_REQUEST, PS_ANSWERING, H_DEFER, 0},      DPS_PC_COMMON(DPS_PC_TRANSFER),
                       {kEnd, 0, H_NONE, 0}};
// Covers the time between asking for the printer's next request and E_NEXT. A printer request that
// arrives in between is kept for the idle state.
const Row kState7[] = {{E_NEXT, PS_IDLE, H_STOP_TIMER, 0},
                       {E_PRINTER_REQUEST, PS_NEXT_REQUEST, H_DEFER, 0},
                       {E_HOST_REQUEST, PS_NEXT_REQUEST, H_DEFER, 0},
                       {E_RESYNC, PS_NEXT_REQUEST, H_DEFER, 0},
                       DPS_PC_COMMON(DPS_PC_TRANSFER),
                       {kEnd, 0, H_NONE, 0}};
#undef DPS_PC_COMMON

// Indexed by state, so the order must match the PS_ values and the length must match the limit
// tested in dispatch.
const Row* const cgt_dpsStateTbl[8] = {kState0, kState1, kState2, kState3, kState4, kState5, kState6, kState7};

// State shared by the worker and the client's threads under DPS_MUTEX_CORE. `pending` is the
// exception: only code on the worker touches it. `state` is changed by the worker alone and read
// by others.
struct Core {
    uint16_t state = PS_STOPPED;
    uint16_t pending = PS_NONE;
    uint32_t outstanding = 0;
    DpsPcCallbacks callbacks{};
    DpsDeviceStatusRec device{};
    DpsJobStatusRec job{};
    // A ring: entry n lies at (head + n) modulo the size, so with the head on the last place the
    // second entry is at index 0.
    DpsServiceEvent deferred[DPS_PC_DEFERRED]{};
    uint32_t deferredHead = 0;
    uint32_t deferredCount = 0;
    bool running = false;  // the worker exists
};
Core pc;

// Writes two log entries with the same site number, the second with the value. Each caller passes
// a number of its own, which tells the places apart, so a new call needs an unused one.
void pc_fail(uint16_t site, uint32_t value) {
    pb_dbg_put(kPcModule, 1, 1, site, 0);
    pb_dbg_put(kPcModule, 1, 6, site, value);
}

struct CoreLock {
    CoreLock() { dps_os_Lock(DPS_MUTEX_CORE); }
    ~CoreLock() { dps_os_Unlock(DPS_MUTEX_CORE); }
    CoreLock(const CoreLock&) = delete;
    CoreLock& operator=(const CoreLock&) = delete;
};

// Returns 0, or 9 when the queue did not take the event. In that case `data` still belongs to the
// caller, who has to free it.
int32_t pc_post(uint32_t kind, uintptr_t parameter, void* data) {
    const DpsServiceEvent e{kind, parameter, data};
    return dps_os_Post(DPS_WORKER_CORE, &e, int32_t(sizeof e)) == 0 ? 0 : 9;
}

// Lists the kinds whose data is owned memory. E_REFUSED must stay out, because its data is a
// reason number and not an address. A new kind that carries a record has to be added here or it
// leaks when dropped.
void free_carried(const DpsServiceEvent& e) {
    switch (e.kind) {
    case E_HOST_REQUEST:
    case E_HOST_RESPONSE:
    case E_ACCEPTED:
    case E_PRINTER_REQUEST:
    case E_PRINTER_RESPONSE:
        dps_FreeRecord(e.data);
        break;
    default:
        break;
    }
}

// An event the worker never took: what it carries is freed with it.
void core_release_left(const void* bytes, uint32_t length) {
    if (length != sizeof(DpsServiceEvent)) return;
    DpsServiceEvent e{};
    // Copied into a local event because the queue's bytes need not be aligned for the struct.
    std::memcpy(&e, bytes, sizeof e);
    free_carried(e);
}

// Hands out a copy, so the client's functions are called with the lock released. They may then
// call dps_pc_GetStatus or dps_pc_State, which take the same lock.
DpsPcCallbacks callbacks() {
    CoreLock l;
    return pc.callbacks;
}
void report(uint32_t code) {
    DpsPcCallbacks cb = callbacks();
    if (cb.error != nullptr) cb.error(code);
}
// An error that cannot be posted is told at once.
void post_error(uint32_t code) {
    // Posting lets the error pass through the state table, which stops the timer and leaves the
    // transaction. Told directly, the error reaches the client but the state does not change.
    if (pc_post(E_ERROR, code, nullptr) != 0) report(code);
}

void clear_caches() {
    CoreLock l;
    pc.device = DpsDeviceStatusRec{};
    pc.job = DpsJobStatusRec{};
    dps_InitJobStatus(&pc.job);
}

void empty_deferred() {
    DpsServiceEvent left[DPS_PC_DEFERRED];
    uint32_t n = 0;
    {
        CoreLock l;
        // The events are moved out under the lock and freed after it is released. Once the count
        // is zero nobody else can reach them, so each is freed once, even when a client thread and
        // the worker come here together.
        for (; n < pc.deferredCount; ++n) left[n] = pc.deferred[(pc.deferredHead + n) % DPS_PC_DEFERRED];
        pc.deferredCount = 0;
        pc.deferredHead = 0;
    }
    for (uint32_t i = 0; i < n; ++i) free_carried(left[i]);
}

// The timer's callback only posts an event. The time-out is then handled on the worker, in order
// with the other events.
void on_timeout(uint16_t) { pc_post(E_TIMEOUT, 0, nullptr); }
void start_timer() {
    if (dps_os_StartTimer(DPS_TIMER_CORE, DPS_PC_TRANSACTION_MS, on_timeout) != 0) pc_fail(1, 0);
}
// Ending the timer also ends the transaction, so the outstanding operation is cleared with it.
// Whoever still needs that operation has to read it first, as take_response does.
void stop_timer() {
    dps_os_StopTimer(DPS_TIMER_CORE);
    CoreLock l;
    pc.outstanding = 0;
}

void set_outstanding(uint32_t operation) {
    CoreLock l;
    pc.outstanding = operation;
}

// A device status updates the cache; idle also clears the job, and idle or a printer that may be
// unplugged asks for the printer's next request (true).
bool cache_device_status(const DpsDeviceStatusRec& status) {
    CoreLock l;
    pc.device = status;
    // An idle printer has no job, so keeping the old job status would show a finished job to
    // dps_pc_GetStatus.
    if (status.dpsPrintServiceStatus == DPS_STATUS_IDLE) {
        pc.job = DpsJobStatusRec{};
        dps_InitJobStatus(&pc.job);
    }
    return status.disconnectEnable == DPS_TRUE || status.dpsPrintServiceStatus == DPS_STATUS_IDLE;
}
// Goes through the queue because the caller is usually in the middle of a transaction. States
// other than idle defer the event until the transaction is over.
void resynchronise() {
    if (pc_post(E_RESYNC, 0, nullptr) != 0) pc_fail(2, 0);
}
void take_device_status(const DpsDeviceStatusRec& status) {
    if (cache_device_status(status)) resynchronise();
}
void take_job_status(const DpsJobStatusRec& status) {
    CoreLock l;
    pc.job = status;
}

void send_request(const DpsServiceEvent& e) {
    const uint32_t type = uint32_t(e.parameter);
    char* text = nullptr;
    int32_t length = 0;
    if (type == DPS_OP_ABORT_JOB) {
        auto* holder = static_cast<DpsAbortStyle*>(e.data);
        // Without a holder the style is 0, which selects the default script, as does any value
        // other than 1 or 2.
        uint32_t style = holder != nullptr ? holder->style : 0;
        dps_FreeRecord(holder);
        const char* fixed = style == 1   ? agt_abortScript_immediately
                            : style == 2 ? agt_abortScript_afterCurrentPage
                                         : agt_abortScript_default;
        text = const_cast<char*>(fixed);
        length = int32_t(std::strlen(fixed));
    } else {
        if (type == DPS_OP_START_JOB) dps_ptpif_JobFiles(static_cast<const DpsStartJobRec*>(e.data));
        DpsMessageHolder holder{DPS_DIR_REQUEST, type, e.data};
        length = dps_WriteMessage(&holder, &text);
    }
    // The state still moves to PS_SENDING after such a failure. The posted error is handled there
    // and leads back to idle.
    if (length <= 0) {
        post_error(DPS_PC_TEXT);
        return;
    }
    if (dps_ptpif_SendRequest(text, length) != 0) {
        post_error(DPS_PC_TRANSFER);
        return;
    }
    // Set after the send, yet in time: E_SENT and the answer reach this same worker through its
    // queue, so neither is handled before this function returns.
    set_outstanding(type);
    start_timer();
}

// Refusal reasons of a printer request.
enum : uint32_t {
    REASON_NONE = 0,
    REASON_MISSING = 1,
    REASON_UNKNOWN = 2,
    REASON_SIZE = 3,
    REASON_BUSY = 4,
    REASON_UNSUPPORTED = 5
};

void accept(const DpsServiceEvent& e);
void refuse_request(const DpsServiceEvent& e);

// The printer's request is accepted or refused at once, in the state that took it: through the
// queue a request of the camera could come between and the answer would be lost.
void refuse(uint32_t operation, uint32_t reason) {
    refuse_request(DpsServiceEvent{E_REFUSED, operation, reinterpret_cast<void*>(uintptr_t(reason))});
    // Replaces the PS_IDLE that the table row names, so the posted answer meets the state that
    // sends it.
    pc.pending = PS_ANSWER_PENDING;
}

void take_printer_request(const DpsServiceEvent& e) {
    DpsParsed parsed{};
    // The parser takes over the text and frees it whatever the outcome, so e.data must not be used
    // after this call.
    int32_t error = dps_ParseMessage(static_cast<char*>(e.data), uint32_t(e.parameter), &parsed);
    if (error == DPS_PARSE_OK && parsed.direction != DPS_DIR_REQUEST) {
        dps_FreeRecord(parsed.record);
        refuse(DPS_OP_UNKNOWN, REASON_UNKNOWN);
        return;
    }
    switch (error) {
    case DPS_PARSE_OK:
        if (parsed.operation == DPS_OP_GET_FILE_ID) {
            // The file identifier is understood but not served: the record is dropped and the
            // printer gets an answer that says so.
            dps_FreeRecord(parsed.record);
            refuse(parsed.operation, REASON_UNSUPPORTED);
            return;
        }
        {
            // The record goes to the client with the acceptance, so the status is copied before;
            // the resynchronisation a status may ask for comes after the answer.
            const uint8_t operation = parsed.operation;
            DpsDeviceStatusRec device{};
            DpsJobStatusRec job{};
            if (operation == DPS_OP_NOTIFY_DEVICE_STATUS) device = *static_cast<const DpsDeviceStatusRec*>(parsed.record);
            if (operation == DPS_OP_NOTIFY_JOB_STATUS) job = *static_cast<const DpsJobStatusRec*>(parsed.record);
            // The caches first: the client may ask for a snapshot as soon as it has the record.
            bool resync = operation == DPS_OP_NOTIFY_DEVICE_STATUS && cache_device_status(device);
            if (operation == DPS_OP_NOTIFY_JOB_STATUS) take_job_status(job);
            accept(DpsServiceEvent{E_ACCEPTED, operation, parsed.record});
            pc.pending = PS_ANSWER_PENDING;
            // Posted after the answer. The answer is handled first and moves the state to
            // PS_ANSWERING, E_RESYNC is deferred there, and it runs once E_SENT has brought the
            // state back to idle.
            if (resync) resynchronise();
        }
        return;
    case DPS_PARSE_VALUE:
    case DPS_PARSE_MISSING:
        // The parser names the operation even when it gives no record, so the refusal can go out
        // under that operation.
        refuse(parsed.operation, REASON_MISSING);
        return;
    case DPS_PARSE_SIZE:
        refuse(parsed.operation, REASON_SIZE);
        return;
    case DPS_PARSE_OPERATION:
    case DPS_PARSE_SYNTAX:
    case DPS_PARSE_ROOT:
    case DPS_PARSE_NO_BODY:
        refuse(DPS_OP_UNKNOWN, REASON_UNKNOWN);
        return;
    default:
        // Errors such as lack of memory or a busy parser say nothing about the request, so the
        // printer gets no refusal. The client is told and the state stays idle.
        post_error(DPS_PC_TEXT);
        return;
    }
}

void post_answer(uint32_t operation, uint32_t major, uint32_t minor, bool withRecord) {
    DpsHostResultRec* result = nullptr;
    if (withRecord) {
        result = dps_NewRecord<DpsHostResultRec>(__LINE__, "dps_pc");
        if (result == nullptr) {
            post_error(DPS_PC_TEXT);
            return;
        }
        result->major = major;
        result->minor = minor;
    }
    // Only the printer's three requests have answers of their own; anything else is unknown.
    bool own = operation == DPS_OP_NOTIFY_JOB_STATUS || operation == DPS_OP_NOTIFY_DEVICE_STATUS ||
               operation == DPS_OP_GET_FILE_ID;
    // The printer's own operation is used only when a record goes with it. A size error has no
    // operation, for example, so it is answered as DPS_RSP_UNKNOWN with its record.
    if (pc_post(E_HOST_RESPONSE, withRecord && own ? operation : DPS_RSP_UNKNOWN, result) != 0) {
        dps_FreeRecord(result);
        post_error(DPS_PC_TEXT);
    }
}

void accept(const DpsServiceEvent& e) {
    const uint32_t operation = uint32_t(e.parameter);
    set_outstanding(operation);
    start_timer();
    // The answer is posted before the client is called, so a request the client makes from its
    // callback lands behind it in the queue.
    post_answer(operation, 0, 0, true);
    DpsPcCallbacks cb = callbacks();
    if (cb.request != nullptr) {
        // From here on the record belongs to the client. Without a callback it is freed here
        // instead.
        cb.request(operation, e.data);
    } else {
        dps_FreeRecord(e.data);
    }
}

void refuse_request(const DpsServiceEvent& e) {
    const uint32_t operation = uint32_t(e.parameter);
    // The reason travels in the pointer field as a plain number and must not be dereferenced or
    // freed.
    const uint32_t reason = uint32_t(reinterpret_cast<uintptr_t>(e.data));
    set_outstanding(operation);
    start_timer();
    struct Answer {
        uint32_t major, minor;
    };
    Answer a{0, 0};
    switch (reason) {
    case REASON_MISSING: a = {2, 2}; break;
    case REASON_SIZE: a = {2, 4}; break;
    case REASON_BUSY: a = {1, 0}; break;
    case REASON_UNSUPPORTED: a = {2, 0}; break;
    default: break;
    }
    // An unknown request is answered without a record, so the reason's major and minor numbers are
    // not sent for it.
    post_answer(operation, a.major, a.minor, reason != REASON_UNKNOWN);
}

void send_answer(const DpsServiceEvent& e) {
    char* text = nullptr;
    DpsMessageHolder holder{DPS_DIR_RESPONSE, uint32_t(e.parameter), e.data};
    int32_t length = dps_WriteMessage(&holder, &text);
    if (length <= 0) {
        post_error(DPS_PC_TEXT);
        return;
    }
    // After a successful send the machine stays in PS_ANSWERING until E_SENT arrives. The timer
    // started when the request was taken is still running and covers that wait.
    if (dps_ptpif_SendResponse(text, length) != 0) post_error(DPS_PC_TRANSFER);
}

// A printer may answer with its result alone; whoever hears the outstanding operation reads
// that operation's whole record, so the result is carried in one with nothing else answered.
// Null when memory runs out (the result record is then freed).
void* widen_result(uint32_t operation, DpsResultRec* result) {
    void* record = nullptr;
    switch (operation) {
    case DPS_OP_CONFIGURE: record = dps_NewRecord<DpsConfigureRsp>(__LINE__, "dps_pc"); break;
    case DPS_OP_GET_CAPABILITY:
        if (auto* r = dps_NewRecord<DpsCapabilityRsp>(__LINE__, "dps_pc")) {
            dps_SetBit(r->paperSize.bits, 0);
            record = r;
        }
        break;
    case DPS_OP_GET_JOB_STATUS:
        if (auto* r = dps_NewRecord<DpsJobStatusRsp>(__LINE__, "dps_pc")) {
            dps_InitJobStatus(&r->status);
            record = r;
        }
        break;
    case DPS_OP_GET_DEVICE_STATUS: record = dps_NewRecord<DpsDeviceStatusRsp>(__LINE__, "dps_pc"); break;
    default: return result;  // the job answers are the result record itself
    }
    // This works because each response record begins with its result. The other fields keep what
    // the new record was given.
    if (record != nullptr) *static_cast<DpsResultRec*>(record) = *result;
    dps_FreeRecord(result);
    return record;
}

void take_response(const DpsServiceEvent& e) {
    DpsParsed parsed{};
    int32_t error = dps_ParseMessage(static_cast<char*>(e.data), uint32_t(e.parameter), &parsed);
    uint32_t outstanding = 0;
    {
        CoreLock l;
        outstanding = pc.outstanding;
    }
    if (error != DPS_PARSE_OK || parsed.direction != DPS_DIR_RESPONSE) {
        // A message that cannot be used does not end the transaction. The timer is left running,
        // so the right answer may still come or the time-out will end the wait.
        pc_fail(5, uint32_t(error));
        dps_FreeRecord(parsed.record);
        pc.pending = PS_NONE;  // the transaction goes on waiting
        return;
    }
    // A result without an operation is taken as the answer to what is outstanding. An answer that
    // names another operation is dropped below, and one that comes when nothing matches cannot
    // reach the client.
    uint32_t operation = parsed.operation == DPS_OP_NONE ? outstanding : parsed.operation;
    if (operation != outstanding) {
        pc_fail(6, operation);
        dps_FreeRecord(parsed.record);
        pc.pending = PS_NONE;
        return;
    }
    if (parsed.operation == DPS_OP_NONE) {
        parsed.record = widen_result(operation, static_cast<DpsResultRec*>(parsed.record));
        if (parsed.record == nullptr) {
            pc_fail(13, operation);
            pc.pending = PS_NONE;  // the transaction goes on waiting
            return;
        }
    }
    // Tests the operation the printer named, not the one filled in. A widened result has an empty
    // status, and caching it would wipe what is known about the printer.
    if (parsed.operation == DPS_OP_GET_DEVICE_STATUS) {
        take_device_status(static_cast<const DpsDeviceStatusRsp*>(parsed.record)->status);
    } else if (parsed.operation == DPS_OP_GET_JOB_STATUS) {
        take_job_status(static_cast<const DpsJobStatusRsp*>(parsed.record)->status);
    }
    // The timer is stopped before the client is called, so time spent in the callback cannot count
    // as a printer time-out.
    stop_timer();
    DpsPcCallbacks cb = callbacks();
    if (cb.response != nullptr) {
        cb.response(operation, parsed.record);
    } else {
        dps_FreeRecord(parsed.record);
    }
}

void defer(const DpsServiceEvent& e) {
    bool kept = false;
    {
        CoreLock l;
        // When the ring is full the newest event is dropped and what it carries is freed. The
        // older ones keep their order.
        if (pc.deferredCount < DPS_PC_DEFERRED) {
            pc.deferred[(pc.deferredHead + pc.deferredCount) % DPS_PC_DEFERRED] = e;
            ++pc.deferredCount;
            kept = true;
        }
    }
    if (!kept) {
        pc_fail(7, e.kind);
        free_carried(e);
    }
}

void reset() {
    empty_deferred();
    clear_caches();
    stop_timer();
}

void run(const Row& row, const DpsServiceEvent& e) {
    // Every handler has to use up what its event carries: pass it on, keep it in the ring or free
    // it.
    switch (row.handler) {
    case H_NONE:
        free_carried(e);
        return;
    case H_DISCOVERED: {
        clear_caches();
        dps_os_Sleep(100);
        DpsPcCallbacks cb = callbacks();
        if (cb.discovered != nullptr) cb.discovered();
        return;
    }
    case H_DISCOVERED_AGAIN: {
        stop_timer();
        // A printer found during a session means the earlier connection is gone. The client first
        // hears that as an error, which ends whatever it was waiting for, and then hears of the
        // new printer.
        report(DPS_PC_NO_PRINTER);
        DpsPcCallbacks cb = callbacks();
        if (cb.discovered != nullptr) cb.discovered();
        return;
    }
    case H_TERMINATE:
        reset();
        // The transport is cut off before the callbacks are cleared and E_END is posted, so it
        // adds no new events behind the one that ends the worker.
        dps_ptpif_Unregister();
        {
            CoreLock l;
            pc.callbacks = DpsPcCallbacks{};
        }
        if (pc_post(E_END, 0, nullptr) != 0) pc_fail(8, 0);
        return;
    case H_RESET:
        reset();
        return;
    case H_REFUSE_REQUEST:
        free_carried(e);
        report(DPS_PC_NO_PRINTER);
        return;
    case H_TIMEOUT:
        stop_timer();
        report(row.argument);
        return;
    case H_ERROR:
        stop_timer();
        report(uint32_t(e.parameter));
        return;
    case H_SEND: send_request(e); return;
    case H_RESYNC:
        // The timer starts before the transport is asked, so it is already running when E_NEXT
        // comes to stop it.
        start_timer();
        dps_ptpif_NextRequest();
        return;
    case H_TAKE_REQUEST: take_printer_request(e); return;
    case H_ACCEPT: accept(e); return;
    case H_REFUSE: refuse_request(e); return;
    case H_DEFER: defer(e); return;
    case H_STOP_TIMER: stop_timer(); return;
    case H_TAKE_RESPONSE: take_response(e); return;
    case H_ANSWER: send_answer(e); return;
    }
}

// Runs on the worker alone. The lock is held to read the state and again to write it, but not
// while the handler runs, because handlers take the lock themselves and call the client.
void dispatch(const DpsServiceEvent& e) {
    uint16_t state = 0;
    {
        CoreLock l;
        state = pc.state;
    }
    if (state >= 8) {
        pc_fail(9, state);
        free_carried(e);
        return;
    }
    const Row* row = cgt_dpsStateTbl[state];
    while (row->kind != kEnd && row->kind != e.kind) ++row;
    if (row->kind == kEnd) {
        // Kind 11 carries a reason, not a record.
        free_carried(e);
        return;
    }
    // Set before the handler runs, so that a handler can replace it with another state or with
    // PS_NONE to stay.
    pc.pending = row->next;
    run(*row, e);
    CoreLock l;
    if (pc.pending != PS_NONE) pc.state = pc.pending;
    pc.pending = PS_NONE;
}

void worker_loop() {
    clear_caches();
    empty_deferred();
    for (;;) {
        DpsServiceEvent e{};
        bool fromDeferred = false;
        {
            CoreLock l;
            // In the idle state deferred events go before the queue, oldest first, because they
            // arrived earlier. One is taken per turn: if it starts a transaction, the rest wait
            // for the next idle state.
            if (pc.state == PS_IDLE && pc.deferredCount != 0) {
                e = pc.deferred[pc.deferredHead];
                pc.deferredHead = (pc.deferredHead + 1) % DPS_PC_DEFERRED;
                --pc.deferredCount;
                fromDeferred = true;
            }
        }
        if (!fromDeferred && dps_os_Receive(DPS_WORKER_CORE, &e, sizeof e) != int32_t(sizeof e)) {
            pc_fail(10, 0);
            continue;
        }
        // Posted by the terminate handler. What was queued behind it is left to core_release_left.
        if (e.kind == E_END) break;
        dispatch(e);
    }
    clear_caches();
    empty_deferred();
    CoreLock l;
    pc.state = PS_STOPPED;
}

// The record changes hands here in every case: the queue takes it, or it is freed when the post
// fails. The caller must not touch it afterwards.
int32_t request(uint32_t type, void* record) {
    if (pc_post(E_HOST_REQUEST, type, record) != 0) {
        dps_FreeRecord(record);
        return 9;
    }
    return 0;
}

}  // namespace dps_pc_file

using namespace dps_pc_file;

int32_t dps_pc_Init(const DpsPcCallbacks* cb) {
    {
        CoreLock l;
        // Both are tested because `running` is cleared at the start of dps_pc_Term, while the
        // state becomes PS_STOPPED only when the worker gets there.
        if (pc.state != PS_STOPPED || pc.running) return 2;
    }
    if (cb == nullptr || cb->discovered == nullptr || cb->response == nullptr || cb->request == nullptr ||
        cb->error == nullptr) {
        return 1;
    }
    if (pfw_alloc_default_init() == nullptr) return 9;
    dps_ptpif_Register([](uint32_t kind, uintptr_t parameter, void* data) {
        if (pc_post(kind, parameter, data) != 0) {
            pc_fail(11, kind);
            // The transport has given the text away, so it has to be freed here when the queue
            // does not take it. The other kinds are only logged.
            if (kind == E_PRINTER_REQUEST || kind == E_PRINTER_RESPONSE) dps_FreeRecord(data);
        }
    });
    if (dps_os_CreateWorker(DPS_WORKER_CORE, worker_loop) != 0) {
        dps_ptpif_Unregister();
        return 9;
    }
    {
        CoreLock l;
        // The worker already runs, but it stays in PS_STOPPED until E_INIT is handled. The
        // callbacks are stored before that event is posted, so they are in place when the first
        // printer is reported.
        pc.callbacks = *cb;
        pc.running = true;
    }
    return pc_post(E_INIT, 0, nullptr);
}

int32_t dps_pc_Term() {
    {
        CoreLock l;
        if (!pc.running) return 0;
        // Cleared under the lock before anything is posted, so a second call returns at once and
        // the worker is destroyed only once.
        pc.running = false;
    }
    if (pc_post(E_TERM, 0, nullptr) != 0) pc_fail(12, 0);
    // The second argument frees the records of events that were still queued when the worker
    // ended.
    dps_os_DestroyWorker(DPS_WORKER_CORE, core_release_left);
    return 0;
}

int32_t dps_pc_Start() { return pc_post(E_START, 0, nullptr); }

int32_t dps_pc_ConfigurePrintService(DpsConfigureRec* r) {
    // The first version, the vendor name and the product name must be present. A refused record is
    // freed here, so the caller gives it up in either case.
    if (r == nullptr || r->dpsVersions[0][0] == 0 || r->vendorName[0] == 0 || r->productName[0] == 0) {
        dps_FreeRecord(r);
        return 1;
    }
    return request(DPS_OP_CONFIGURE, r);
}

int32_t dps_pc_GetCapability(DpsCapabilityReq* r) {
    // Exactly one capability may be asked for at a time. For 8, 8 & 7 is 0 and it passes; for 12,
    // 12 & 11 is 8 and it is refused, as is 0.
    bool item = r != nullptr && r->item != 0 && (r->item & (r->item - 1)) == 0 && r->item <= DPS_CAP_CROPPINGS;
    if (!item) {
        dps_FreeRecord(r);
        return 1;
    }
    return request(DPS_OP_GET_CAPABILITY, r);
}

int32_t dps_pc_GetJobStatus() { return request(DPS_OP_GET_JOB_STATUS, nullptr); }
int32_t dps_pc_GetDeviceStatus() { return request(DPS_OP_GET_DEVICE_STATUS, nullptr); }

int32_t dps_pc_StartJob(DpsStartJobRec* r) {
    // A job needs at least one entry, and the first must be marked as carrying a file identifier.
    // Further entries are not checked here.
    if (r == nullptr || r->count == 0 || (r->info[0].flags & DPS_PI_FILE_ID) == 0) {
        dps_FreeRecord(r);
        return 1;
    }
    return request(DPS_OP_START_JOB, r);
}

// Asks the printer to abort its job. A null holder is allowed and means the default style.
int32_t dps_pc_AbortJob(DpsAbortStyle* holder) { return request(DPS_OP_ABORT_JOB, holder); }
int32_t dps_pc_ContinueJob() { return request(DPS_OP_CONTINUE_JOB, nullptr); }

// Works on the camera's side only and sends the printer nothing. Bit 2 drops the deferred events
// and bit 1 ends the transaction under way, so 3 does both.
int32_t dps_pc_Abort(uint32_t flags) {
    if (flags < 1 || flags > 3) return 1;
    // Done before E_ABORT is posted. In the other order the worker could reach the idle state
    // first and start a deferred request that was meant to be dropped.
    if ((flags & 2) != 0) empty_deferred();
    if ((flags & 1) != 0) return pc_post(E_ABORT, 0, nullptr);
    return 0;
}

int32_t dps_pc_GetStatus(DpsDeviceStatusRec* device, DpsJobStatusRec* job) {
    CoreLock l;
    if (device != nullptr) *device = pc.device;
    if (job != nullptr) *job = pc.job;
    // Both records are filled from the caches whatever the state is. The 2 says that no printer
    // has been found yet, so they hold no news from one.
    return pc.state < PS_IDLE ? 2 : 0;
}

// A snapshot: the worker may have moved on by the time the caller looks at it.
uint16_t dps_pc_State() {
    CoreLock l;
    return pc.state;
}
