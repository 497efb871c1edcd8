// api_dpsc, job_dpsc, sub_dpsc and sub_dpsc_cap: the client's calls, its job loop on worker slot 1
// with its state table, and the capability acquisition inside it.
#include "connect/dps/dps_client.h"

#include <cstring>

#include "connect/dps/dps_pc.h"
#include "connect/dps/dps_platform.h"
#include "connect/dps/dps_xml.h"
#include "connect/ptp/pfw_alloc.h"
#include "connect/usbctrl/usb_blog.h"

namespace dps_client_file {

// Runs a print service as a state machine on one worker: the public calls and the core's
// indications post messages, and job_loop finds the message's row in the current state's table and
// runs its job. A job returning 0 commits the row's next state, which the job may have replaced
// through pending. Records travel as pointers inside messages, and whoever takes a message frees
// its record or passes it on. Between configuring and ready, the acquisition asks one capability
// question at a time, an answer triggering the next. A service exists while gsp_DPSC_Hdl is set;
// the mutex guards its state for DPSC_State.
constexpr uint8_t kClientModule = 14;

enum : uint16_t {
    M_START_JOB = 0xA00, M_ABORT_JOB = 0xA01, M_CONTINUE_JOB = 0xA02, M_DISCOVERED = 0xA04, M_IDLE = 0xA05,
    M_PRINTING = 0xA06, M_PAUSED = 0xA07, M_JOB_STATUS = 0xA08, M_ERROR = 0xA09, M_CONFIGURE_RSP = 0xA0A,
    M_CAPABILITY_RSP = 0xA0B, M_DEVICE_STATUS_RSP = 0xA0C, M_JOB_STATUS_RSP = 0xA0D, M_START_JOB_RSP = 0xA0E,
    M_ABORT_JOB_RSP = 0xA0F, M_CONTINUE_JOB_RSP = 0xA10, M_FIRST_STATUS_TIMEOUT = 0xA11, M_START = 0xA12,
    M_STOP = 0xA13, M_TERM = 0xA15, M_END = 0xA16,
};

struct DpscMessage {
    uint16_t id;
    uint8_t cls;  // 128 ordinary, 129 timer
    int32_t transaction;
    int32_t length;
    void* data;
};

enum Job : uint16_t {
    J_START_JOB, J_ABORT_JOB, J_CONTINUE_JOB, J_CONFIGURE, J_FIRST_STATUS, J_DEVICE_STATUS, J_JOB_STATUS, J_ERROR,
    J_CONFIGURE_RSP, J_CAPABILITY_RSP, J_DEVICE_STATUS_RSP, J_FREE, J_START_JOB_RSP, J_ABORT_JOB_RSP,
    J_CONTINUE_JOB_RSP, J_FIRST_STATUS_TIMEOUT, J_START_SERVICE, J_STOP_SERVICE, J_NOTHING, J_END_LOOP,
};
struct Row {
    uint16_t id;
    uint16_t next;
    Job job;
};
constexpr uint16_t kRowEnd = 0xFFFF;

// State 0 waits for a printer. The rows of a table are searched in order up to kRowEnd, and a
// message without a row is dropped with its record, so a second discovery in a later state changes
// nothing.
const Row kState0[] = {{M_DISCOVERED, 1, J_CONFIGURE}, {M_STOP, 0, J_STOP_SERVICE}, {kRowEnd, 0, J_NOTHING}};
const Row kState1[] = {{M_ERROR, 1, J_ERROR},
                       {M_IDLE, 2, J_FIRST_STATUS},
                       {M_PRINTING, 2, J_FIRST_STATUS},
                       {M_PAUSED, 2, J_FIRST_STATUS},
                       {M_CONFIGURE_RSP, 1, J_CONFIGURE_RSP},
                       {M_FIRST_STATUS_TIMEOUT, 2, J_FIRST_STATUS_TIMEOUT},
                       {M_STOP, 0, J_STOP_SERVICE},
                       {kRowEnd, 0, J_NOTHING}};
// There is no M_FIRST_STATUS_TIMEOUT row here, so a timeout queued just before the timer was
// stopped cannot start the acquisition twice. The M_CAPABILITY_RSP row names state 3, but its job
// returns 1 until the last answer and the state stays 2.
const Row kState2[] = {{M_ERROR, 2, J_ERROR},          {M_IDLE, 2, J_DEVICE_STATUS},
                       {M_PRINTING, 2, J_DEVICE_STATUS}, {M_PAUSED, 2, J_DEVICE_STATUS},
                       {M_CAPABILITY_RSP, 3, J_CAPABILITY_RSP}, {M_STOP, 0, J_STOP_SERVICE},
                       {kRowEnd, 0, J_NOTHING}};
// The arguments are next states; the jobs are the same in states 3, 4 and 5. With a status message
// the printer's own status picks the state: M_IDLE leads to 3, M_PRINTING to 4 and M_PAUSED to 5
// from each of them.
#define DPSC_READY_ROWS(start, abort, cont, error, idle, printing, paused, jobStatus, startRsp, abortRsp, contRsp, \
                        deviceRsp)                                                                                \
    {M_START_JOB, start, J_START_JOB}, {M_ABORT_JOB, abort, J_ABORT_JOB}, {M_CONTINUE_JOB, cont, J_CONTINUE_JOB},   \
        {M_ERROR, error, J_ERROR}, {M_IDLE, idle, J_DEVICE_STATUS}, {M_PRINTING, printing, J_DEVICE_STATUS},         \
        {M_PAUSED, paused, J_DEVICE_STATUS}, {M_JOB_STATUS, jobStatus, J_JOB_STATUS},                                \
        {M_START_JOB_RSP, startRsp, J_START_JOB_RSP}, {M_ABORT_JOB_RSP, abortRsp, J_ABORT_JOB_RSP},                 \
        {M_CONTINUE_JOB_RSP, contRsp, J_CONTINUE_JOB_RSP}, {M_DEVICE_STATUS_RSP, deviceRsp, J_DEVICE_STATUS_RSP},   \
        {M_STOP, 0, J_STOP_SERVICE}, {kRowEnd, 0, J_NOTHING }
const Row kState3[] = {DPSC_READY_ROWS(3, 3, 3, 3, 3, 4, 5, 3, 3, 3, 3, 3)};
const Row kState4[] = {DPSC_READY_ROWS(4, 4, 4, 3, 3, 4, 5, 4, 4, 4, 4, 3)};
const Row kState5[] = {DPSC_READY_ROWS(5, 5, 5, 5, 3, 4, 5, 5, 5, 5, 5, 3)};
#undef DPSC_READY_ROWS
const Row* const cgt_DPSC_StateTbl[6] = {kState0, kState1, kState2, kState3, kState4, kState5};

struct Callbacks {
    DpsServiceReadyFn serviceReady;
    DpsDisconnectEnableFn disconnectEnable;
    DpsErrorFn error;
    DpsDeviceStatusFn deviceStatus;
    DpsJobStatusFn jobStatus;
    DpsFirstStatusFn firstStatus;
    DpscDoneFn abortDone;
    DpscDoneFn continueDone;
};
struct JobContext {
    DpsConfigureRec host;
    DpsConfigureRsp printer;
    bool answered;
};
struct Handle {
    uint16_t state;
    uint16_t pending;
};

uint32_t gul_DSPC_InitFlg = 0;
Handle* gsp_DPSC_Hdl = nullptr;
Callbacks* callbacks = nullptr;
JobContext* context = nullptr;
int32_t lastTransaction = 0;

struct AbortRequest {
    DpscDoneFn completion;
    uint32_t style;
};

void client_fail(uint16_t site, uint32_t value) {
    pb_dbg_put(kClientModule, 1, 1, site, 0);
    pb_dbg_put(kClientModule, 1, 6, site, value);
}

// Ids run from 1 to 0x8000: the first call gives 1, 0x7FFF is followed by 0x8000, and then the
// count restarts at 2. The mutex keeps callers on different threads from getting the same id.
int32_t next_transaction() {
    dps_os_Lock(DPS_MUTEX_CLIENT);
    lastTransaction = lastTransaction > 0x7FFF || lastTransaction < 1 ? (lastTransaction > 0x7FFF ? 2 : 1)
                                                                      : lastTransaction + 1;
    int32_t id = lastTransaction;
    dps_os_Unlock(DPS_MUTEX_CLIENT);
    return id;
}

// On success the job loop owns data; on failure it stays with the caller, which must free it if it
// is a record. Indications pass transaction -1, since they answer no particular call here.
int32_t client_post(uint16_t id, int32_t transaction, void* data, int32_t length = 0, uint8_t cls = 128) {
    const DpscMessage m{id, cls, transaction, length, data};
    return dps_os_Post(DPS_WORKER_CLIENT, &m, int32_t(sizeof m));
}

uint32_t map_error(uint32_t code) {
    switch (code) {
    case 0: return 0;
    case DPS_PC_NO_PRINTER: return DPSC_ERR_NO_PRINTER;
    case DPS_PC_TRANSFER: return DPSC_ERR_TRANSFER;
    case DPS_PC_TEXT: return DPSC_ERR_TRANSFER;
    case DPS_PC_TIMEOUT: return DPSC_ERR_TIMEOUT;
    case 8: return DPSC_ERR_CONNECTION;
    case DPS_PC_PTP: return DPSC_ERR_PTP;
    default: return DPSC_ERR_OTHER;
    }
}
uint32_t map_result(uint32_t major) {
    return major == 1 ? DPSC_JOB_NOT_EXECUTED : major == 2 ? DPSC_JOB_REFUSED : DPSC_JOB_UNSUPPORTED;
}

void tell_error(uint32_t code) {
    if (callbacks != nullptr && callbacks->error != nullptr && code != 0) callbacks->error(code);
}

// ---- capability acquisition ----------------------------------------------------------------------------

struct CapObject {
    uint32_t wishes;
    DpsPaperSet wished;
    DpsCapabilitySummary summary;
    // A single bit that walks upwards through the wish mask. The field paper is the size bit to
    // ask about next, from 1 to limit, and common holds the sizes both sides have.
    uint32_t item;
    uint32_t paper;
    DpsPaperSet common;
    uint32_t limit;
    // Cleared when the summary is delivered, so after a successful start a set done means that a
    // question is still open.
    DpscCapDoneFn done;
};
CapObject* sp_CapObj = nullptr;

// Posts the next getCapability; false when there is none left (or it cannot be posted).
bool cap_next() {
    CapObject& c = *sp_CapObj;
    // The item moves on here only when it is not wished or when a per-size item has used up its
    // sizes. A posted question leaves it alone, as dpsc_cap_Response needs it to tell what the
    // answer is about.
    for (; c.item != 0 && c.item <= DPS_CAP_CROPPINGS; c.item <<= 1) {
        if ((c.wishes & c.item) == 0) continue;
        auto* req = dps_NewRecord<DpsCapabilityReq>(__LINE__, "sub_dpsc_cap");
        if (req == nullptr) return false;
        req->item = c.item;
        if (c.item == DPS_CAP_PAPER_TYPES || c.item == DPS_CAP_LAYOUTS) {
            uint32_t b = c.paper;
            while (b <= c.limit && !dps_TestBit(c.common.bits, b)) ++b;
            // No common size is left. With sizes 1 and 5 and limit 34, questions go out for 1 and
            // 5, then the search from 6 reaches 35: the unused request is freed, paper returns to
            // 1 and continue shifts to the next item.
            if (b > c.limit) {
                dps_FreeRecord(req);
                c.paper = 1;
                continue;
            }
            c.paper = b;
            dps_SetBit(req->paperSize.bits, b);
        }
        if (dps_pc_GetCapability(req) != 0) {
            client_fail(20, c.item);
            return false;
        }
        return true;
    }
    return false;
}

void cap_finish_with_summary() {
    if (sp_CapObj == nullptr) return;
    // The copy shares the entries array with the object, so the callback has to run before
    // dpsc_cap_Finish frees it. Clearing done first makes a second call find nothing to deliver.
    DpsCapabilitySummary copy = sp_CapObj->summary;
    DpscCapDoneFn done = sp_CapObj->done;
    sp_CapObj->done = nullptr;
    if (done != nullptr) done(&copy);
}

// After an answer: the next item, or the next paper size of a per-size item.
void cap_advance(bool perSize) {
    CapObject& c = *sp_CapObj;
    if (perSize) {
        ++c.paper;
    } else {
        c.item <<= 1;
        c.paper = 1;
    }
}

}  // namespace dps_client_file

using namespace dps_client_file;

int32_t dpsc_cap_Init(uint32_t wishes, const DpsPaperSet& wished) {
    if (sp_CapObj != nullptr) return 3;
    sp_CapObj = dps_NewRecord<CapObject>(__LINE__, "sub_dpsc_cap");
    if (sp_CapObj == nullptr) return 4;
    sp_CapObj->wishes = wishes;
    sp_CapObj->wished = wished;
    sp_CapObj->item = 1;
    sp_CapObj->paper = 1;
    // Size bit 1 is preset so that per-size items have one size to ask about when paper sizes are
    // not wished; a paper size answer replaces the set.
    dps_SetBit(sp_CapObj->common.bits, 1);
    sp_CapObj->limit = 34;
    return 0;
}

// Returns 0 when a question is under way or when nothing was wished, in which case done has
// already run. 1 means that something was wished but no question went out, and done has not run.
int32_t dpsc_cap_Start(DpscCapDoneFn done, const char* printerVersion) {
    if (sp_CapObj == nullptr) return 3;
    sp_CapObj->done = done;
    // Just three characters are compared, so "1.1" and "1.10" both give 66 as the highest size
    // bit; a null or other version gives 34.
    sp_CapObj->limit = printerVersion != nullptr && std::strncmp(printerVersion, "1.1", 3) == 0 ? 66 : 34;
    if (cap_next()) return 0;
    bool nothing = true;
    for (uint32_t item = 1; item <= DPS_CAP_CROPPINGS; item <<= 1) nothing = nothing && (sp_CapObj->wishes & item) == 0;
    if (nothing) {
        cap_finish_with_summary();
        return 0;
    }
    return 1;
}

// Returns 1 while another question is out, so that the caller keeps its state, and 0 when there is
// nothing more to wait for. The answer is filed under the current item, which works because just
// one question is open at a time.
int32_t dpsc_cap_Response(const DpsCapabilityRsp* r) {
    if (sp_CapObj == nullptr || r == nullptr) return 0;
    CapObject& c = *sp_CapObj;
    if (r->result.major != 0) {
        cap_finish_with_summary();
        return 0;
    }
    bool perSize = false;
    switch (c.item) {
    case DPS_CAP_QUALITIES: c.summary.qualities = r->values.set; break;
    case DPS_CAP_FILE_TYPES: c.summary.fileTypes = r->values.set; break;
    case DPS_CAP_DATE_PRINTS: c.summary.datePrints = r->values.set; break;
    case DPS_CAP_FILE_NAME_PRINTS: c.summary.fileNamePrints = r->values.set; break;
    case DPS_CAP_IMAGE_OPTIMIZES: c.summary.imageOptimizes = r->values.set; break;
    case DPS_CAP_FIXED_SIZES: c.summary.fixedSizes = r->values.set; break;
    case DPS_CAP_CROPPINGS: c.summary.croppings = r->values.set; break;
    case DPS_CAP_PAPER_SIZES: {
        // Bit 0 may stay in common but is neither counted nor given an entry, and cap_next starts
        // at 1. A printer with bits 0, 1 and 5 and wishes for 0, 1, 5 and 9 gives a count of 2,
        // with entries for 1 and 5.
        c.common = DpsPaperSet{};
        uint32_t count = 0;
        for (uint32_t b = 0; b <= c.limit; ++b) {
            if (dps_TestBit(r->values.paperSizes.bits, b) && dps_TestBit(c.wished.bits, b)) {
                dps_SetBit(c.common.bits, b);
                if (b != 0) ++count;
            }
        }
        if (count == 0) {
            client_fail(21, 2);
            cap_finish_with_summary();
            return 0;
        }
        pfw_free(nullptr, c.summary.entries);
        c.summary.entries =
            static_cast<DpsPaperEntry*>(pfw_calloc(nullptr, sizeof(DpsPaperEntry) * count, __LINE__, "sub_dpsc_cap"));
        c.summary.count = c.summary.entries != nullptr ? count : 0;
        uint32_t n = 0;
        for (uint32_t b = 1; b <= c.limit && c.summary.entries != nullptr; ++b) {
            if (dps_TestBit(c.common.bits, b)) dps_SetBit(c.summary.entries[n++].size.bits, b);
        }
        break;
    }
    case DPS_CAP_PAPER_TYPES: perSize = true; break;
    case DPS_CAP_LAYOUTS: {
        perSize = true;
        bool found = false;
        for (uint32_t i = 0; i < c.summary.count; ++i) {
            DpsPaperEntry& e = c.summary.entries[i];
            if (std::memcmp(e.size.bits, r->paperSize.bits, sizeof e.size.bits) == 0) {
                e.layout.flags = r->values.layouts.flags;
                e.layout.set = r->values.layouts.set;
                found = true;
            }
        }
        if (!found) client_fail(22, c.paper);
        break;
    }
    default: break;
    }
    cap_advance(perSize);
    if (cap_next()) return 1;
    cap_finish_with_summary();
    return 0;
}

// Runs after the last answer, on a timeout and on stop, so it must accept being called with no
// acquisition left. The entries go first, as the object holds the only lasting pointer to them.
void dpsc_cap_Finish() {
    if (sp_CapObj == nullptr) return;
    pfw_free(nullptr, sp_CapObj->summary.entries);
    dps_FreeRecord(sp_CapObj);
    sp_CapObj = nullptr;
}

namespace dps_client_file {

// ---- job functions ---------------------------------------------------------------------------------------

void free_context() {
    dps_FreeRecord(context);
    context = nullptr;
}

void on_capabilities(const DpsCapabilitySummary* summary) {
    if (callbacks != nullptr && callbacks->serviceReady != nullptr) callbacks->serviceReady(summary);
}

// Capability acquisition from the first status on.
int32_t start_acquisition() {
    // A status can arrive before the configure answer; then version stays null and the lower limit
    // applies. Otherwise the second version string is preferred, and the first is used when that
    // is empty.
    const char* version = nullptr;
    if (context != nullptr && context->answered) {
        version = context->printer.dpsVersions[1][0] != 0 ? context->printer.dpsVersions[1]
                                                          : context->printer.dpsVersions[0];
    }
    if (dpsc_cap_Start(on_capabilities, version) == 0) {
        if (sp_CapObj != nullptr && sp_CapObj->done != nullptr) return 0;
        // Nothing to ask: the service is ready at once.
        dpsc_cap_Finish();
        free_context();
        // Overrides the row's next state 2, because no answer will come to lead from 2 to 3.
        if (gsp_DPSC_Hdl != nullptr) gsp_DPSC_Hdl->pending = 3;
        return 0;
    }
    DpsCapabilitySummary empty{};
    on_capabilities(&empty);
    dpsc_cap_Finish();
    free_context();
    if (gsp_DPSC_Hdl != nullptr) gsp_DPSC_Hdl->pending = 3;
    return 0;
}

bool status_snapshot(DpsDeviceStatusRec* device) { return dps_pc_GetStatus(device, nullptr) == 0; }

// Returning 0 lets job_loop commit pending; another value keeps the current state. The loop does
// not free m.data after a job, so a job that is given a record has to free it or pass it on.
int32_t run_job(Job job, const DpscMessage& m) {
    switch (job) {
    case J_START_JOB: {
        auto* record = static_cast<DpsStartJobRec*>(m.data);
        DpsDeviceStatusRec device{};
        if (!status_snapshot(&device)) {
            dps_FreeRecord(record);
            tell_error(DPSC_ERR_NO_PRINTER);
            return 0;
        }
        if (device.newJobOK != DPS_TRUE) {
            dps_FreeRecord(record);
            tell_error(DPSC_JOB_NOT_EXECUTED);
            return 1;
        }
        int32_t r = dps_pc_StartJob(record);
        if (r != 0) tell_error(map_error(r == 1 ? 0xFF : r));
        return 0;
    }
    case J_ABORT_JOB: {
        auto* a = static_cast<AbortRequest*>(m.data);
        // The completion is parked until M_ABORT_JOB_RSP arrives. There is one slot, so a further
        // abort before the answer replaces it.
        if (callbacks != nullptr) callbacks->abortDone = a->completion;
        uint32_t style = a->style;
        dps_FreeRecord(a);
        DpsDeviceStatusRec device{};
        if (!status_snapshot(&device)) {
            tell_error(DPSC_ERR_NO_PRINTER);
            return 0;
        }
        if (device.dpsPrintServiceStatus != DPS_STATUS_PRINTING && device.dpsPrintServiceStatus != DPS_STATUS_PAUSED) {
            // There is nothing to abort, so the completion gets status 1 at once. The slot is
            // emptied before the call, so a later answer cannot call it again.
            DpscDoneFn done = callbacks != nullptr ? callbacks->abortDone : nullptr;
            if (callbacks != nullptr) callbacks->abortDone = nullptr;
            if (done != nullptr) done(1, 0);
            return 0;
        }
        auto* holder = dps_NewRecord<DpsAbortStyle>(__LINE__, "job_dpsc");
        if (holder != nullptr) holder->style = style;
        if (dps_pc_AbortJob(holder) != 0) tell_error(DPSC_ERR_OTHER);
        return 0;
    }
    case J_CONTINUE_JOB: {
        if (callbacks != nullptr) callbacks->continueDone = reinterpret_cast<DpscDoneFn>(m.data);
        DpsDeviceStatusRec device{};
        if (!status_snapshot(&device)) {
            tell_error(DPSC_ERR_NO_PRINTER);
            return 0;
        }
        if (device.dpsPrintServiceStatus != DPS_STATUS_PAUSED) {
            DpscDoneFn done = callbacks != nullptr ? callbacks->continueDone : nullptr;
            if (callbacks != nullptr) callbacks->continueDone = nullptr;
            if (done != nullptr) done(0, 0);
        }
        if (dps_pc_ContinueJob() != 0) tell_error(DPSC_ERR_OTHER);
        return 0;
    }
    // Each failure returns 1 and so keeps state 0, in which a later discovery can try again. The
    // core gets a copy, since context->host must survive for such a retry.
    case J_CONFIGURE: {
        if (context == nullptr) {
            tell_error(DPSC_ERR_NO_PRINTER);
            return 1;
        }
        auto* copy = dps_NewRecord<DpsConfigureRec>(__LINE__, "job_dpsc");
        if (copy == nullptr) {
            tell_error(DPSC_ERR_CONNECTION);
            return 1;
        }
        *copy = context->host;
        if (dps_pc_ConfigurePrintService(copy) != 0) {
            tell_error(DPSC_ERR_TRANSFER);
            return 1;
        }
        return 0;
    }
    case J_CONFIGURE_RSP: {
        auto* r = static_cast<DpsConfigureRsp*>(m.data);
        if (r->result.major != 0 || r->printServiceAvailable != DPS_TRUE || context == nullptr) {
            dps_FreeRecord(r);
            tell_error(DPSC_ERR_TRANSFER);
            return 0;
        }
        context->printer = *r;
        context->answered = true;
        dps_FreeRecord(r);
        if (callbacks != nullptr && callbacks->firstStatus != nullptr) callbacks->firstStatus(&context->printer);
        // A status normally starts the acquisition; when none comes within DPSC_FIRST_STATUS_MS,
        // the timeout message starts it instead. The timer function only posts, so the work itself
        // stays on this worker.
        if (dps_os_StartTimer(DPS_TIMER_CLIENT, DPSC_FIRST_STATUS_MS, fn_DPSC_1stNotifyDeviceStatusTOInd) != 0) {
            client_fail(23, 0);
        }
        return 0;
    }
    case J_FIRST_STATUS:
        dps_os_StopTimer(DPS_TIMER_CLIENT);
        dps_FreeRecord(m.data);
        return start_acquisition();
    case J_FIRST_STATUS_TIMEOUT:
        return start_acquisition();
    case J_CAPABILITY_RSP: {
        auto* r = static_cast<DpsCapabilityRsp*>(m.data);
        int32_t more = dpsc_cap_Response(r);
        dps_FreeRecord(r);
        if (more != 0) return 1;  // the ready state comes with the last answer
        dpsc_cap_Finish();
        free_context();
        return 0;
    }
    case J_DEVICE_STATUS: {
        auto* status = static_cast<DpsDeviceStatusRec*>(m.data);
        if (callbacks != nullptr) {
            if (status->disconnectEnable == DPS_TRUE && callbacks->disconnectEnable != nullptr) {
                callbacks->disconnectEnable(status->newJobOK);
            }
            if (callbacks->deviceStatus != nullptr) callbacks->deviceStatus(status);
        }
        dps_FreeRecord(status);
        return 0;
    }
    case J_JOB_STATUS:
        if (callbacks != nullptr && callbacks->jobStatus != nullptr) {
            callbacks->jobStatus(static_cast<const DpsJobStatusRec*>(m.data));
        }
        dps_FreeRecord(m.data);
        return 0;
    case J_ERROR: {
        const uint32_t code = uint32_t(reinterpret_cast<uintptr_t>(m.data));
        tell_error(map_error(code));
        // A capability question whose answer never came (lost, or unreadable and dropped) has
        // ended in the core: no answer will move the acquisition on, so the service becomes
        // ready with what was gathered, as after a refused answer.
        if (code == DPS_PC_TIMEOUT && sp_CapObj != nullptr && gsp_DPSC_Hdl != nullptr && gsp_DPSC_Hdl->state == 2) {
            cap_finish_with_summary();
            dpsc_cap_Finish();
            free_context();
            gsp_DPSC_Hdl->pending = 3;
        }
        return 0;
    }
    case J_DEVICE_STATUS_RSP:
    case J_FREE:
        dps_FreeRecord(m.data);
        return 0;
    case J_START_JOB_RSP: {
        auto* r = static_cast<DpsResultRec*>(m.data);
        if (r->major != 0) tell_error(map_result(r->major));
        dps_FreeRecord(r);
        return 0;
    }
    case J_ABORT_JOB_RSP: {
        auto* r = static_cast<DpsResultRec*>(m.data);
        uint32_t status = r->major;
        uint32_t minor = r->minor;
        dps_FreeRecord(r);
        // Status 1 is looked at again after a pause: if the printer is idle by then, the
        // completion hears 0. The pause blocks the job loop, so later messages wait in the queue.
        if (status == 1) {
            dps_os_Sleep(1000);
            DpsDeviceStatusRec device{};
            if (status_snapshot(&device) && device.dpsPrintServiceStatus == DPS_STATUS_IDLE) status = 0;
        }
        DpscDoneFn done = callbacks != nullptr ? callbacks->abortDone : nullptr;
        if (callbacks != nullptr) callbacks->abortDone = nullptr;
        if (done != nullptr) done(status, minor);
        return 0;
    }
    case J_CONTINUE_JOB_RSP: {
        auto* r = static_cast<DpsResultRec*>(m.data);
        uint32_t status = r->major;
        uint32_t minor = r->minor;
        dps_FreeRecord(r);
        if (status == 1) {
            DpsDeviceStatusRec device{};
            if (status_snapshot(&device) && device.dpsPrintServiceStatus != DPS_STATUS_PRINTING) status = 0;
        }
        DpscDoneFn done = callbacks != nullptr ? callbacks->continueDone : nullptr;
        if (callbacks != nullptr) callbacks->continueDone = nullptr;
        if (done != nullptr) done(status, minor);
        return 0;
    }
    case J_START_SERVICE: {
        auto* record = static_cast<DpsStartRec*>(m.data);
        // The loop runs this job only without a service, and M_START has no row in the tables, so
        // a second start is dropped with its record until the service is stopped.
        if (gsp_DPSC_Hdl == nullptr) {
            gsp_DPSC_Hdl = dps_NewRecord<Handle>(__LINE__, "sub_dpsc");
            callbacks = dps_NewRecord<Callbacks>(__LINE__, "sub_dpsc");
            context = dps_NewRecord<JobContext>(__LINE__, "sub_dpsc");
            // After a partial failure the handle may exist while callbacks or context is null,
            // which is why the jobs test these before use.
            if (gsp_DPSC_Hdl == nullptr || callbacks == nullptr || context == nullptr) {
                client_fail(24, 0);
            } else {
                *callbacks = Callbacks{record->serviceReady, record->disconnectEnable, record->error,
                                       record->deviceStatus, record->jobStatus,        record->firstStatus,
                                       nullptr,              nullptr};
                context->host = record->configure;
                if (dpsc_cap_Init(record->capabilityWishes, record->wishedPaperSizes) != 0) client_fail(25, 0);
            }
        }
        dps_FreeRecord(record);
        return 0;
    }
    case J_STOP_SERVICE:
        dps_os_StopTimer(DPS_TIMER_CLIENT);
        dpsc_cap_Finish();
        free_context();
        dps_FreeRecord(callbacks);
        callbacks = nullptr;
        // DPSC_State reads the handle under this mutex from other threads, so freeing and clearing
        // it must be one step.
        dps_os_Lock(DPS_MUTEX_CLIENT);
        dps_FreeRecord(gsp_DPSC_Hdl);
        gsp_DPSC_Hdl = nullptr;
        dps_os_Unlock(DPS_MUTEX_CLIENT);
        return 0;
    case J_NOTHING: return 0;
    case J_END_LOOP: client_post(M_END, -1, nullptr); return 0;
    }
    return 0;
}

// For these ids data is not a record: an M_ERROR with code 8 holds the pointer value 8,
// M_CONTINUE_JOB holds a function address and the timeout carries null. Freeing the first two
// would damage the heap.
void free_message(const DpscMessage& m) {
    if (m.id == M_ERROR || m.id == M_CONTINUE_JOB || m.id == M_FIRST_STATUS_TIMEOUT) return;
    dps_FreeRecord(m.data);
}

// A message the job loop never took: what it carries is freed with it.
void client_release_left(const void* bytes, uint32_t length) {
    if (length != sizeof(DpscMessage)) return;
    DpscMessage m{};
    std::memcpy(&m, bytes, sizeof m);
    free_message(m);
}

void job_loop() {
    for (;;) {
        DpscMessage m{};
        if (dps_os_Receive(DPS_WORKER_CLIENT, &m, sizeof m) != int32_t(sizeof m)) {
            client_fail(26, 0);
            continue;
        }
        // Without a service there is no state to look up. M_END ends the loop here alone, so the
        // service has to be gone before it arrives; with one running it has no row and is dropped.
        if (gsp_DPSC_Hdl == nullptr) {
            if (m.id == M_START) {
                run_job(J_START_SERVICE, m);
            } else if (m.id == M_TERM) {
                client_post(M_END, -1, nullptr);
            } else if (m.id == M_END) {
                return;
            } else {
                free_message(m);
            }
            continue;
        }
        if (m.id == M_TERM) {
            run_job(J_STOP_SERVICE, m);
            client_post(M_END, -1, nullptr);
            continue;
        }
        const Row* row = cgt_DPSC_StateTbl[gsp_DPSC_Hdl->state < 6 ? gsp_DPSC_Hdl->state : 0];
        while (row->id != kRowEnd && row->id != m.id) ++row;
        if (row->id == kRowEnd) {
            free_message(m);
            continue;
        }
        dps_os_Lock(DPS_MUTEX_CLIENT);
        // Set before the job so that the job can change it. In state 1 an M_IDLE sets pending to
        // 2; with nothing wished, start_acquisition makes it 3, and 3 is what gets committed.
        gsp_DPSC_Hdl->pending = row->next;
        dps_os_Unlock(DPS_MUTEX_CLIENT);
        int32_t r = run_job(row->job, m);
        dps_os_Lock(DPS_MUTEX_CLIENT);
        if (r == 0 && gsp_DPSC_Hdl != nullptr) gsp_DPSC_Hdl->state = gsp_DPSC_Hdl->pending;
        dps_os_Unlock(DPS_MUTEX_CLIENT);
    }
}

// The service core's callbacks.
const DpsPcCallbacks kCoreCallbacks = {fn_DPSC_DiscoverInd, fn_DPSC_PrtClntRspInd, fn_DPSC_PrtClntEvtInd,
                                       fn_DPSC_DPSErrNotifyInd};

}  // namespace dps_client_file

int32_t DPSC_Init() {
    if (gul_DSPC_InitFlg == 1) return 3;
    if (pfw_alloc_default_init() == nullptr) return 3;
    if (dps_os_CreateWorker(DPS_WORKER_CLIENT, job_loop) != 0) return 3;
    if (dps_pc_Init(&kCoreCallbacks) != 0) {
        // The worker already exists and has no service, so M_END is enough to make job_loop
        // return.
        client_post(M_END, -1, nullptr);
        dps_os_DestroyWorker(DPS_WORKER_CLIENT, client_release_left);
        return 3;
    }
    gul_DSPC_InitFlg = 1;
    return 0;
}

int32_t DPSC_Term() {
    if (gul_DSPC_InitFlg == 0) return 0;
    gul_DSPC_InitFlg = 0;
    dps_pc_Term();
    // M_TERM is sent and not M_END, as a running service must be torn down first and would drop
    // M_END. What the loop never took goes to client_release_left.
    client_post(M_TERM, -1, nullptr);
    dps_os_DestroyWorker(DPS_WORKER_CLIENT, client_release_left);
    return 0;
}

int32_t DPSC_Start(const DpsStartRec* record) {
    if (record == nullptr || record->serviceReady == nullptr || record->error == nullptr ||
        record->jobStatus == nullptr || record->configure.vendorName[0] == 0 || record->configure.productName[0] == 0) {
        return 2;
    }
    auto* copy = dps_NewRecord<DpsStartRec>(__LINE__, "api_dpsc");
    if (copy == nullptr) return 4;
    *copy = *record;
    // M_START goes out before the core is started, so the handle exists by the time a discovery
    // message is taken; job_loop drops M_DISCOVERED without one.
    if (client_post(M_START, next_transaction(), copy, int32_t(sizeof *copy)) != 0) {
        dps_FreeRecord(copy);
        return 4;
    }
    return dps_pc_Start() == 0 ? 0 : 4;
}

// 0 means that the stop is queued, not that it has happened; DPSC_State gives 0xFFFF once the
// service is gone.
int32_t DPSC_Stop() { return client_post(M_STOP, next_transaction(), nullptr) == 0 ? 0 : 4; }

DpsStartJobRec* DPSC_NewJob() { return dps_NewStartJob(); }
void DPSC_FreeJob(DpsStartJobRec* job) { dps_FreeRecord(job); }

int32_t DPSC_StartJob(int32_t* transaction, DpsStartJobRec* job) {
    if (job == nullptr) return 2;
    int32_t id = next_transaction();
    if (client_post(M_START_JOB, id, job, int32_t(sizeof *job)) != 0) {
        dps_FreeRecord(job);
        return 4;
    }
    if (transaction != nullptr) *transaction = id;
    return 0;
}

// The style is copied, so the caller's variable need not outlive the call. The completion runs
// later on the worker and is not given the transaction id.
int32_t DPSC_AbortJob(int32_t* transaction, DpscDoneFn completion, const uint32_t* style) {
    if (completion == nullptr || style == nullptr || *style >= 3) return 2;
    auto* a = dps_NewRecord<AbortRequest>(__LINE__, "api_dpsc");
    if (a == nullptr) return 4;
    *a = AbortRequest{completion, *style};
    int32_t id = next_transaction();
    if (client_post(M_ABORT_JOB, id, a) != 0) {
        dps_FreeRecord(a);
        return 4;
    }
    if (transaction != nullptr) *transaction = id;
    return 0;
}

int32_t DPSC_ContinueJob(int32_t* transaction, DpscDoneFn completion) {
    if (completion == nullptr) return 2;
    int32_t id = next_transaction();
    if (client_post(M_CONTINUE_JOB, id, reinterpret_cast<void*>(completion)) != 0) return 4;
    if (transaction != nullptr) *transaction = id;
    return 0;
}

void DPSC_Cancel() {
    if (dps_pc_Abort(3) != 0) client_fail(27, 0);
}

// The value can lag behind: state changes only after a job has returned, so a callback called from
// within a job still sees the old one.
uint16_t DPSC_State() {
    dps_os_Lock(DPS_MUTEX_CLIENT);
    uint16_t s = gsp_DPSC_Hdl != nullptr ? gsp_DPSC_Hdl->state : 0xFFFF;
    dps_os_Unlock(DPS_MUTEX_CLIENT);
    return s;
}

void fn_DPSC_DiscoverInd() { client_post(M_DISCOVERED, -1, nullptr); }
void fn_DPSC_1stNotifyDeviceStatusTOInd(uint16_t) { client_post(M_FIRST_STATUS_TIMEOUT, -1, nullptr, 0, 129); }

// The operation indexes kIds, so 2 becomes M_CAPABILITY_RSP. The record is owned from here on: an
// operation outside 1 to 7 or a failed post frees it.
void fn_DPSC_PrtClntRspInd(uint32_t operation, void* record) {
    static const uint16_t kIds[8] = {0, M_CONFIGURE_RSP, M_CAPABILITY_RSP, M_JOB_STATUS_RSP, M_DEVICE_STATUS_RSP,
                                     M_START_JOB_RSP, M_ABORT_JOB_RSP, M_CONTINUE_JOB_RSP};
    if (operation == 0 || operation > 7 || client_post(kIds[operation], -1, record) != 0) dps_FreeRecord(record);
}

void fn_DPSC_PrtClntEvtInd(uint32_t operation, void* record) {
    uint16_t id = 0;
    if (operation == DPS_OP_NOTIFY_JOB_STATUS) {
        id = M_JOB_STATUS;
    } else if (operation == DPS_OP_NOTIFY_DEVICE_STATUS && record != nullptr) {
        // The status is turned into the message id, so the state tables can choose the next state
        // without reading the record. An unlisted status leaves id at 0, and the record is freed
        // below.
        switch (static_cast<const DpsDeviceStatusRec*>(record)->dpsPrintServiceStatus) {
        case DPS_STATUS_PRINTING: id = M_PRINTING; break;
        case DPS_STATUS_IDLE: id = M_IDLE; break;
        case DPS_STATUS_PAUSED: id = M_PAUSED; break;
        default: break;
        }
    }
    if (id == 0 || client_post(id, -1, record) != 0) dps_FreeRecord(record);
}

void fn_DPSC_DPSErrNotifyInd(uint32_t code) {
    if (code == 0) {
        client_fail(28, 0);
        return;
    }
    client_post(M_ERROR, -1, reinterpret_cast<void*>(uintptr_t(code)));
}
