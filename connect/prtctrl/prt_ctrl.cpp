/*
 * Runs direct printing as a state machine fed by small messages from the application, the USB
 * connection side, the abort timer and the DPS client's callbacks. The task takes a message, looks
 * up its row in the table of the current state, runs the handler and moves to the row's next state
 * when the handler returns 0. Messages that come too early wait in a small ring and are replayed
 * after later transitions. A print request travels as a pointer to a settings object that its
 * message hands over to the task. Its images then go out job by job, each job's end posting the
 * message that starts the next.
 */
#include "connect/prtctrl/prt_ctrl.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "app/core/cmn.h"
#include "app/evnt/evnt_mgr.h"
#include "app/stg/stg.h"
#include "app/sys/sys_timer.h"
#include "connect/prtctrl/pb_print.h"
#include "connect/ptp/ptp_dps.h"
#include "connect/usbctrl/usb_blog.h"
#include "connect/usbctrl/usb_ctrl.h"

namespace prt_ctrl_file {

constexpr uint8_t kLevel = 1;
constexpr uint16_t kSender = PRT_CTRL_MODULE;

// Messages on mailbox 16.
enum : uint16_t {
    M_OPENED = 1, M_READY = 2, M_CLOSED = 3, M_PRINT = 4, M_NEXT_JOB = 5, M_CANCEL = 6, M_JOB_DONE = 8,
    M_CONTINUE = 9, M_IDLE = 10, M_PRINTING = 11, M_PAUSED = 12, M_ERROR_STATUS = 13, M_DPS_ERROR = 14,
    M_PROGRESS = 15, M_ABORT_TIMEOUT = 16, M_LOST = 17, M_POWER_OFF = 18, M_RESUME = 19, M_CABLE = 20,
};
// One mailbox message. Event 0 is no real message: the ring uses it to mark a free slot. The
// payload must hold a pointer followed by a 4-byte count, the largest content sent.
struct PrtMsg {
    uint16_t event;
    uint16_t length;
    uint8_t payload[12];
};
static_assert(sizeof(PrtMsg) == 16, "the print-control message is 16 bytes");

enum : uint8_t { S_NONE = 0, S_OPENING, S_CONNECTED, S_REQUESTED, S_PRINTING, S_PAUSED, S_ABORTING };
// Marks a row that leaves the state alone. It must stay outside the state numbers 0 to 6, since
// apply() stores any other value as the new state.
constexpr uint16_t kSame = 8;
// Handler result for a message put in the ring: dispatch() still moves to the row's next state but
// does not replay, as the message just stored would otherwise be looked at again at once.
constexpr int32_t kDeferred = 0xF0;

// What one print request asks for, read from the print settings when the request is made, so later
// changes of those settings do not touch a print under way.
struct Settings {
    PrtCtrlNextFn next;
    PrtCtrlDateFn date;
    uint32_t user[2];
    uint32_t dateKind;
    struct {
        uint32_t kind;
        DpsLayoutSet set;
    } layout;
    DpsPaperSet paper;
    uint8_t passes;
};
// Counters of the print in hand. A pass is the whole image list printed once; the quantity setting
// gives the number of passes. imagesSent and pagesBefore start again with each pass, jobPages with
// each job.
struct Progress {
    uint16_t imagesPerPass, imagesSent, pagesPerPass, imagesPerJob, pagesBefore, passes, passesDone, jobPages;
};
// What the printer offered and the record given to the USB side. The record lives here and not on
// a handler's stack because its address is handed over in h_open().
struct Store {
    DpsPaperEntry slots[13];
    uint8_t filled;
    uint8_t datePrint;
    PrtCtrlStartRecord start;
};

// The task's working state. read, write and count run the ring of deferred messages, and an
// abortTimer of 0 means that no timer is running.
struct Ctx {
    uint8_t state = S_NONE;
    PrtMsg ring[5]{};
    uint8_t read = 0, write = 0, count = 0;
    Settings* settings = nullptr;
    Progress progress{};
    bool hasProgress = false;
    uint8_t abortTimer = 0;
    uint32_t keptError = 0;
    bool first = true;  // the next image is the request's first
};
Ctx ctx;
Store store;
// Set by the application's cancel (from its own task) and read while a job is filled.
std::atomic<uint8_t> g_cancel{0};

// The settings objects of print requests: one in print, one on its way.
Settings g_settings[2];
// One flag per settings object, atomic because a request claims an object on the caller's thread
// while the task gives another back.
std::atomic<bool> g_settingsUsed[2];
// Claims a free object by exchange, so two callers cannot get the same one, and resets it to
// defaults. Returns null when both are in use.
Settings* take_settings() {
    for (int i = 0; i < 2; ++i) {
        bool expected = false;
        if (g_settingsUsed[i].compare_exchange_strong(expected, true)) {
            g_settings[i] = Settings{};
            return &g_settings[i];
        }
    }
    return nullptr;
}
// Finds the object by its address, so a null pointer matches nothing and is harmless; handlers
// rely on this when no print is held.
void release_settings(Settings* s) {
    for (int i = 0; i < 2; ++i) {
        if (s == &g_settings[i]) g_settingsUsed[i] = false;
    }
}

void prt_fail(uint16_t area, uint32_t site) { usb_blog_put(PRT_CTRL_MODULE, kLevel, 1, area, site); }
void prt_note(uint8_t kind, uint16_t code, uint32_t value) { usb_blog_put(PRT_CTRL_MODULE, kLevel, kind, code, value); }

// Posts without waiting, so a callback or an application call is not held up by a full mailbox;
// the result is then 2 and the message is lost. At most 12 payload bytes are copied.
int32_t send(uint16_t event, const void* payload = nullptr, uint16_t length = 0) {
    PrtMsg m{event, length, {}};
    if (payload != nullptr && length > 0) std::memcpy(m.payload, payload, length > 12 ? 12 : length);
    return CMN_SndMbfNoWait(PRT_CTRL_MBF, &m, sizeof m) == 0 ? 0 : 2;
}

// The data is copied with the length given, so it must fit the event's parameter field; the
// callers here pass 1 or 4 bytes.
void app_event(uint16_t code, const void* data = nullptr, uint32_t length = 0) {
    EvntMsg m{kSender, code, {}};
    if (data != nullptr) std::memcpy(m.param, data, length);
    if (EVNT_MGR_SendMsg(&m) != 0) prt_fail(1, code);
    prt_note(8, code, 0);
}
void app_status(uint8_t code) { app_event(PRT_CTRL_EV_STATUS, &code, 1); }
void app_ended() {
    uint8_t zero = 0;
    app_event(PRT_CTRL_EV_ENDED, &zero, 1);
}

// ---- the DPS client's callbacks (on its thread: they only copy and post) ----------------------------

void on_error(uint32_t code) {
    if (code != 0) send(M_DPS_ERROR, &code, 4);
}
// Turns one device status into two messages. The service state goes first so that the machine has
// already moved, for instance to printing, when the error status is judged against the current
// state.
void on_device_status(const DpsDeviceStatusRec* s) {
    uint16_t event = s->dpsPrintServiceStatus == DPS_STATUS_PRINTING ? M_PRINTING
                     : s->dpsPrintServiceStatus == DPS_STATUS_PAUSED ? M_PAUSED
                                                                     : M_IDLE;
    // The end reason goes along with all three events, but only h_job_ended() reads it.
    send(event, &s->jobEndReason, 4);
    uint8_t status[4] = {uint8_t(s->errorStatus), uint8_t(s->errorReason.major), uint8_t(s->errorReason.minor),
                         uint8_t(s->dpsPrintServiceStatus)};
    send(M_ERROR_STATUS, status, 4);
}
void on_job_status(const DpsJobStatusRec* s) {
    uint16_t v[2] = {s->pagesDone, s->pagesTotal};
    send(M_PROGRESS, v, 4);
}
void on_disconnect_enable(uint32_t newJobOK) { prt_note(2, 1, newJobOK); }

// The 13 paper sizes print control knows, by their bits, and the setting 152 value of each.
const uint8_t kPaperBits[13] = {0, 1, 2, 3, 4, 6, 7, 9, 14, 15, 17, 48, 49};
// Runs parallel to kPaperBits: the same index gives a size's bit and its setting value. For
// example index 3 pairs bit 3 with value 7.
const uint8_t kPaperValues[13] = {0, 1, 2, 7, 3, 4, 5, 8, 10, 9, 6, 12, 11};

// Fills the store before posting M_READY, since h_ready() reads it on the task. A null summary
// gives no papers and no date printing. The taken function travels in the message and is called
// there.
int32_t on_service_ready(const DpsCapabilitySummary* summary, PrtCtrlTakenFn taken) {
    store.datePrint = summary != nullptr && (summary->datePrints & 2) != 0 ? 1 : 0;
    store.filled = 0;
    for (uint32_t i = 0; summary != nullptr && i < summary->count; ++i) {
        const DpsPaperEntry& e = summary->entries[i];
        for (uint32_t k = 0; k < 13; ++k) {
            if (dps_TestBit(e.size.bits, kPaperBits[k])) {
                store.slots[k] = e;
                // An entry with several known bits fills several slots, and a repeated size counts
                // again, so this is only good for telling whether any paper was found.
                ++store.filled;
            }
        }
    }
    return send(M_READY, &taken, sizeof taken);
}

// ---- handlers ----------------------------------------------------------------------------------------

void end_print_context() {
    // The playback screens' held list ends with the print.
    if (ctx.settings != nullptr) PB_PRINT_EndJob();
    // The timer is stopped so that an abort timeout of this print cannot arrive during a later
    // one.
    if (ctx.abortTimer != 0) {
        SYS_TIMER_Stop(ctx.abortTimer);
        ctx.abortTimer = 0;
    }
    release_settings(ctx.settings);
    ctx.settings = nullptr;
    ctx.hasProgress = false;
    ctx.progress = Progress{};
}

// Tells the application about a DPS error according to the state. Codes in the job range give
// status 14 and end the print for the application; other codes give 6 from printing on and 4
// before.
void error_report(uint32_t code) {
    if (code == 0) return;
    // While the connection is still opening the error is only kept; h_ready() reports it once
    // connected.
    if (ctx.state == S_OPENING) {
        ctx.keptError = code;
        return;
    }
    if (code >= DPSC_JOB_NOT_EXECUTED && code <= DPSC_JOB_UNSUPPORTED) {
        app_status(14);
        app_ended();
        return;
    }
    app_status(ctx.state >= S_PRINTING ? 6 : 4);
}

// Builds the start record afresh for each connection and forgets the last printer's papers, so
// that slots the new printer does not fill stay empty. When the class cannot be made ready the
// result is 255 and the state stays S_NONE.
int32_t h_open(const PrtMsg&) {
    DpsStartRec& r = store.start.record;
    r = DpsStartRec{};
    std::strcpy(r.configure.dpsVersions[0], "1.0");
    std::strcpy(r.configure.dpsVersions[1], "1.1");
    std::strcpy(r.configure.vendorName, "Qiru Corporation");
    std::strcpy(r.configure.productName, "Qiru DSC");
    r.capabilityWishes = DPS_CAP_PAPER_SIZES | DPS_CAP_DATE_PRINTS | DPS_CAP_LAYOUTS;
    for (uint32_t b : {1, 2, 3, 4, 6, 7, 9, 14, 15, 17, 40, 41}) dps_SetBit(r.wishedPaperSizes.bits, b);
    r.error = on_error;
    r.deviceStatus = on_device_status;
    r.jobStatus = on_job_status;
    r.disconnectEnable = on_disconnect_enable;
    store.start.serviceReady = on_service_ready;
    std::memset(store.slots, 0, sizeof store.slots);
    store.filled = 0;
    store.datePrint = 0;
    // The length covers the DPS record alone, while the pointer leads to the whole start record
    // with the service-ready function behind it.
    const UsbCtrlClassStart start{nullptr, &store.start, 0, uint16_t(sizeof(DpsStartRec))};
    return USB_CTRL_ClassReady(1, &start) == 0 ? 0 : 255;
}

// Rebuilds the lists of selectable papers and date imprints from the printer's offer. Both are
// cleared first, so nothing of an earlier printer remains even when this one offers nothing.
int32_t h_ready(const PrtMsg& m) {
    PrtCtrlTakenFn taken = nullptr;
    std::memcpy(&taken, m.payload, sizeof taken);
    STG_ClearValueList(STG_PARAM_ID_PRINT_PAPER_SIZE);
    STG_ClearValueList(STG_PARAM_ID_PRINT_DATE_IMPRINT);
    if (store.datePrint != 0) STG_AddValueToList(STG_PARAM_ID_PRINT_DATE_IMPRINT, 16);
    for (uint32_t k = 0; store.filled != 0 && k < 13; ++k) {
        // Setting value 1 is not added here, and a slot left zero by h_open() fails the bit test.
        if (kPaperValues[k] == 1 || !dps_TestBit(store.slots[k].size.bits, kPaperBits[k])) continue;
        STG_AddValueToList(STG_PARAM_ID_PRINT_PAPER_SIZE, kPaperValues[k]);
    }
    // The argument is a number carried in a pointer, 13 with papers found and 0 without; it must
    // not be dereferenced.
    if (taken != nullptr) taken(reinterpret_cast<void*>(uintptr_t(store.filled != 0 ? 13 : 0)));
    uint32_t kept = ctx.keptError;
    ctx.keptError = 0;
    // Set ahead of the table's own transition, because error_report() would only keep the error
    // again while the state is S_OPENING.
    ctx.state = S_CONNECTED;  // the report below speaks for the connected state
    error_report(kept);
    return 0;
}

int32_t h_close(const PrtMsg&) {
    end_print_context();
    if (USB_CTRL_ClassStopAck(1) != 0) prt_fail(2, 0);
    return 0;
}
// A close in the middle of a job is announced to the application first; a close outside one goes
// through h_close() without this event.
int32_t h_close_during_job(const PrtMsg& m) {
    app_event(PRT_CTRL_EV_CLOSED);
    return h_close(m);
}
int32_t h_end_class(const PrtMsg&) {
    if (USB_CTRL_ClassStopAck(1) != 0) prt_fail(3, 0);
    return 0;
}
int32_t h_answer14(const PrtMsg& m) {
    PrtCtrlDoneCallback done = nullptr;
    std::memcpy(&done, m.payload, sizeof done);
    if (done != nullptr) done(14);
    return 0;
}
int32_t h_nothing(const PrtMsg&) { return 0; }
// A later error replaces an earlier one, so only the last before readiness is reported.
int32_t h_keep_error(const PrtMsg& m) {
    uint32_t code = 0;
    std::memcpy(&code, m.payload, 4);
    ctx.keptError = code;
    return 0;
}
// Stores the message at the write position for replay(). A slot with a non-zero event there means
// all five are taken; the message is then logged and lost, and the state does not change.
int32_t h_defer(const PrtMsg& m) {
    if (ctx.ring[ctx.write].event != 0) {
        prt_fail(4, m.event);
        return 2;
    }
    ctx.ring[ctx.write] = m;
    ctx.write = uint8_t((ctx.write + 1) % 5);
    ++ctx.count;
    return kDeferred;
}

// Asks the request for the date of the image it gave last, so it must follow that image's next
// call. The extra zero byte ends the text even if all 25 bytes were written.
void format_date(uint32_t kind, char* out) {
    char exif[26] = {};
    if (ctx.settings->date != nullptr) ctx.settings->date(ctx.settings->user[1], exif);
    exif[25] = 0;
    prt_ctrl_DateText(kind, exif, out);
}

// Fills the job's slice; false when the cancel flag stopped it.
bool fill(DpsStartJobRec* job, uint32_t slice) {
    // The settings must be held by the context here; h_print() and h_next_job() see to that before
    // a job starts.
    Settings& s = *ctx.settings;
    job->state = 2;
    job->datePrint = s.dateKind != 0 ? 2 : 4;
    job->paperSize = s.paper;
    job->layoutKind = s.layout.kind;
    job->layout = s.layout.set;
    job->count = slice;
    const uint32_t storage = usb_ctrl_MediaType();
    for (uint32_t i = 0; i < slice; ++i) {
        // Looked at before each image because the task is busy in this loop and cannot receive the
        // cancel message until the job is filled.
        if (g_cancel.load() != 0) return false;
        DpsPrintInfo& p = job->info[i];
        p.flags = DPS_PI_FILE_ID;
        PrtCtrlImage image{};
        // The second argument is 0 only for the first image of a pass, which makes the provider
        // start its list again; later jobs of the same pass go on where the last one stopped.
        if (s.next(s.user[0], ctx.first ? 0 : 1, &image) != 0) prt_fail(5, i);
        ctx.first = false;
        p.fileID = ptp_dps_FileId(ptp_dps_file_ref{storage, image.folder, image.file});
        if (job->datePrint == 2) {
            format_date(s.dateKind, p.date);
            p.flags |= DPS_PI_DATE;
        }
        // Quantity is not printed through this field: further copies come from sending the whole
        // list again, pass by pass.
        p.copies = 1;
    }
    return true;
}

// Sends the next slice of the pass. With 1200 images and 500 per job the slices are 500, 500 and
// 200.
int32_t start_job() {
    Progress& p = ctx.progress;
    uint32_t left = p.imagesPerPass - p.imagesSent;
    uint32_t slice = left < p.imagesPerJob ? left : p.imagesPerJob;
    DpsStartJobRec* job = DPSC_NewJob();
    if (job == nullptr) {
        error_report(DPSC_JOB_NOT_EXECUTED);
        send(M_JOB_DONE);
        return 1;
    }
    // A fill stopped by a cancel frees the job, which the client never received. Returning 0 still
    // moves to S_REQUESTED, the state in which the M_JOB_DONE posted here leads to h_finish().
    if (!fill(job, slice)) {
        DPSC_FreeJob(job);
        send(M_JOB_DONE);
        return 0;
    }
    p.imagesSent = uint16_t(p.imagesSent + slice);
    // Zero makes h_progress() work out the page totals again from the first report of this job.
    p.jobPages = 0;
    if (DPSC_StartJob(nullptr, job) != 0) {
        error_report(DPSC_JOB_NOT_EXECUTED);
        send(M_JOB_DONE);
        return 1;
    }
    return 0;
}

// Takes over the settings object from the message; from here end_print_context() gives it back.
int32_t h_print(const PrtMsg& m) {
    Settings* s = nullptr;
    uint32_t count = 0;
    std::memcpy(&s, m.payload, sizeof s);
    std::memcpy(&count, m.payload + sizeof s, 4);
    release_settings(ctx.settings);
    ctx.settings = s;
    ctx.first = true;
    // Cleared so that a cancel left over from an earlier print does not stop the filling of this
    // one.
    g_cancel = 0;
    Progress& p = ctx.progress;
    p = Progress{};
    p.imagesPerPass = uint16_t(count);
    p.imagesPerJob = uint16_t(prt_ctrl_ImagesPerJob(s->layout.kind, s->layout.set));
    p.passes = s->passes == 0 ? 1 : s->passes;
    ctx.hasProgress = true;
    return start_job();
}

int32_t h_next_job(const PrtMsg&) {
    // A next-job message may find its print already ended; returning non-zero keeps the state from
    // moving to S_REQUESTED with nothing to print.
    if (ctx.settings == nullptr) return 1;
    return start_job();
}

// The application hears of the end last, when the settings and the playback job are already free
// for a new request. The wait holds up the whole task.
int32_t h_finish(const PrtMsg&) {
    end_print_context();
    CMN_DlyTsk(500);
    app_ended();
    return 0;
}

// Runs when the printer goes idle after printing. End reasons 3, 4 and 5 finish the whole print;
// any other leads to the next job, the next pass or the done event. With 1200 images, 500 per job
// and 2 passes, the third idle starts the second pass and the sixth reports done.
int32_t h_job_ended(const PrtMsg& m) {
    uint32_t reason = 0;
    std::memcpy(&reason, m.payload, 4);
    if (reason == 3 || reason == 4 || reason == 5) {
        app_ended();
        end_print_context();
        return 0;
    }
    Progress& p = ctx.progress;
    if (p.imagesSent >= p.imagesPerPass) {
        ++p.passesDone;
        if (p.passesDone >= p.passes) {
            uint8_t zero = 0;
            app_event(PRT_CTRL_EV_DONE, &zero, 1);
            end_print_context();
            return 0;
        }
        // The finished pass is now counted through passesDone, so its pages must not stay in
        // pagesBefore as well.
        p.imagesSent = 0;
        p.pagesBefore = 0;
        ctx.first = true;
    } else {
        // Adds the pages of the job just ended, so that progress in the next job of this pass
        // continues from there.
        p.pagesBefore = uint16_t(p.pagesBefore + p.jobPages);
    }
    send(M_NEXT_JOB);
    return 0;
}

// Turns the printer's pages of one job into pages of the whole print, and sends pages done and
// pages in all.
int32_t h_progress(const PrtMsg& m) {
    uint16_t v[2] = {};
    std::memcpy(v, m.payload, 4);
    // Reports may still arrive after the print has ended, and are then ignored.
    if (!ctx.hasProgress) return 0;
    Progress& p = ctx.progress;
    const uint32_t done = v[0], total = v[1];
    if (total != p.jobPages && total != 0) {
        // Before the last job the pass is estimated from this one. For 1200 images, 500 per job
        // and 125 pages reported: 3 jobs, 4 images per page, 200 images in the last job making 50
        // pages, so 125 * 2 + 50 = 300 pages per pass.
        if (p.imagesSent < p.imagesPerPass) {
            uint32_t jobs = (p.imagesPerPass + p.imagesPerJob - 1) / p.imagesPerJob;
            uint32_t perPage = (p.imagesPerJob + total - 1) / total;
            uint32_t lastImages = p.imagesPerPass - (jobs - 1) * p.imagesPerJob;
            uint32_t lastPages = (lastImages + perPage - 1) / perPage;
            p.pagesPerPass = uint16_t(total * (jobs - 1) + lastPages);
        } else {
            // In the last job the length is known exactly: 250 pages before plus 50 reported give
            // the same 300.
            p.pagesPerPass = uint16_t(p.pagesBefore + total);
        }
        p.jobPages = uint16_t(total);
    }
    // With 300 pages per pass, 2 passes and page 10 of the second pass's first job, 310 of 600 is
    // shown. Both numbers are capped at 0xFFFF because the event carries 16 bits for each.
    uint32_t shown = p.pagesBefore + uint32_t(p.pagesPerPass) * p.passesDone + done;
    uint32_t all = uint32_t(p.pagesPerPass) * p.passes;
    uint16_t out[2] = {uint16_t(shown > 0xFFFF ? 0xFFFF : shown), uint16_t(all > 0xFFFF ? 0xFFFF : all)};
    app_event(PRT_CTRL_EV_PROGRESS, out, 4);
    return 0;
}

int32_t h_error_status(const PrtMsg& m) {
    uint8_t code = prt_ctrl_StatusCode(m.payload[0], m.payload[1], m.payload[2], m.payload[3], ctx.state);
    app_status(code);
    // An error before printing has begun ends the request: the message leads to h_finish(). Error
    // status 1 is the value that counts as no error.
    if (ctx.state == S_REQUESTED && m.payload[0] > 1) send(M_JOB_DONE);
    return 0;
}
int32_t h_dps_error(const PrtMsg& m) {
    uint32_t code = 0;
    std::memcpy(&code, m.payload, 4);
    error_report(code);
    return 0;
}
// Used while a job is only requested. The report comes first, and the print is then given up.
int32_t h_dps_error_end(const PrtMsg& m) {
    h_dps_error(m);
    end_print_context();
    return 0;
}

int32_t on_abort_timer(uint8_t) {
    send(M_ABORT_TIMEOUT);
    return 0;
}
void abort_done(uint32_t status, uint32_t) { prt_note(2, 2, status); }

// Asks the printer to stop and starts the time limit for it. The print is not ended here: that
// happens when the printer goes idle, or in h_cancel() when the timer runs out first. A refused
// abort returns 1 and leaves the state as it was.
int32_t h_abort(const PrtMsg&) {
    if (ctx.abortTimer != 0) SYS_TIMER_Stop(ctx.abortTimer);
    ctx.abortTimer = 0;
    SysTimerSetting t{1, PRT_CTRL_ABORT_MS};
    if (SYS_TIMER_Start(&t, on_abort_timer, &ctx.abortTimer) != 0) prt_fail(6, 0);
    const uint32_t style = 0;
    if (DPSC_AbortJob(nullptr, abort_done, &style) != 0) {
        error_report(DPSC_JOB_NOT_EXECUTED);
        return 1;
    }
    return 0;
}
// For a lost connection or power-off during a job: the job is aborted now and the message waits.
// Once the state is S_CONNECTED again, replay() finds the row that stops the class or answers the
// completion.
int32_t h_abort_and_defer(const PrtMsg& m) {
    int32_t r = h_abort(m);
    if (r != 0) return r;
    return h_defer(m);
}
int32_t h_cancel(const PrtMsg&) {
    // Forgotten first, so that end_print_context() does not stop a timer that is no longer
    // running.
    ctx.abortTimer = 0;  // it has fired
    DPSC_Cancel();
    app_ended();
    end_print_context();
    return 0;
}
void continue_done(uint32_t status, uint32_t) { prt_note(2, 3, status); }
int32_t h_continue(const PrtMsg&) {
    if (DPSC_ContinueJob(nullptr, continue_done) != 0) {
        error_report(DPSC_JOB_NOT_EXECUTED);
        return 1;
    }
    return 0;
}

using HandlerFn = int32_t (*)(const PrtMsg&);
// One line of a state's table: the event, the state to take when the handler succeeds, and the
// handler. A row with event 0 ends each table.
struct Row {
    uint16_t event;
    uint16_t next;
    HandlerFn handler;
};

// The rows that printing and paused have in common. The two arguments are the next states for a
// pause and for printing, so that each table can pass kSame for its own state.
#define PRT_JOB_ROWS(pausedNext, printingNext)                                                                   \
    {M_CLOSED, S_NONE, h_close_during_job}, {M_CANCEL, S_ABORTING, h_abort}, {M_IDLE, S_CONNECTED, h_job_ended},   \
        {M_PRINTING, printingNext, h_nothing}, {M_PAUSED, pausedNext, h_nothing},                                 \
        {M_ERROR_STATUS, kSame, h_error_status}, {M_DPS_ERROR, kSame, h_dps_error},                               \
        {M_PROGRESS, kSame, h_progress}, {M_LOST, S_ABORTING, h_abort_and_defer},                                 \
        {M_POWER_OFF, S_ABORTING, h_abort_and_defer}, {M_RESUME, kSame, h_defer}, {M_CABLE, S_CONNECTED, h_finish}

const Row kState0[] = {{M_OPENED, S_OPENING, h_open},  {M_NEXT_JOB, kSame, h_nothing}, {M_CANCEL, kSame, h_nothing},
                       {M_JOB_DONE, kSame, h_nothing}, {M_CONTINUE, kSame, h_nothing}, {M_ERROR_STATUS, kSame, h_nothing},
                       {M_DPS_ERROR, kSame, h_nothing}, {M_LOST, kSame, h_nothing},   {M_CABLE, kSame, h_nothing},
                       {M_POWER_OFF, kSame, h_answer14}, {M_RESUME, kSame, h_answer14}, {0, 0, nullptr}};
// While opening, DPS errors are kept and power requests answered directly, as no job can be
// running yet.
const Row kState1[] = {{M_READY, S_CONNECTED, h_ready},  {M_CLOSED, S_NONE, h_close},
                       {M_DPS_ERROR, kSame, h_keep_error}, {M_LOST, kSame, h_end_class},
                       {M_POWER_OFF, kSame, h_answer14},  {M_RESUME, kSame, h_answer14},
                       {M_CABLE, kSame, h_nothing},       {0, 0, nullptr}};
// The only table with a row for M_PRINT; in every other state drop() releases the request.
const Row kState2[] = {{M_CLOSED, S_NONE, h_close},         {M_PRINT, S_REQUESTED, h_print},
                       {M_NEXT_JOB, S_REQUESTED, h_next_job}, {M_CANCEL, kSame, h_nothing},
                       {M_IDLE, kSame, h_nothing},           {M_ERROR_STATUS, kSame, h_error_status},
                       {M_DPS_ERROR, kSame, h_dps_error},    {M_PROGRESS, kSame, h_progress},
                       {M_LOST, kSame, h_end_class},         {M_POWER_OFF, kSame, h_answer14},
                       {M_RESUME, kSame, h_answer14},        {M_CABLE, kSame, h_nothing},
                       {0, 0, nullptr}};
// A job was sent but the printer has not reported printing. Cancel, loss and power requests wait
// until it does or the request ends, and an idle report here is not taken as the job's end.
const Row kState3[] = {{M_CLOSED, S_NONE, h_close_during_job}, {M_CANCEL, kSame, h_defer},
                       {M_JOB_DONE, S_CONNECTED, h_finish},     {M_IDLE, kSame, h_nothing},
                       {M_PRINTING, S_PRINTING, h_nothing},     {M_PAUSED, S_PAUSED, h_nothing},
                       {M_ERROR_STATUS, kSame, h_error_status}, {M_DPS_ERROR, S_CONNECTED, h_dps_error_end},
                       {M_PROGRESS, kSame, h_progress},         {M_LOST, kSame, h_defer},
                       {M_POWER_OFF, kSame, h_defer},           {M_RESUME, kSame, h_defer},
                       {M_CABLE, S_CONNECTED, h_finish},        {0, 0, nullptr}};
const Row kState4[] = {PRT_JOB_ROWS(S_PAUSED, kSame), {0, 0, nullptr}};
// Continuing goes back to S_REQUESTED, and the printer's next printing report then leads on to
// S_PRINTING.
const Row kState5[] = {PRT_JOB_ROWS(kSame, S_PRINTING), {M_CONTINUE, S_REQUESTED, h_continue}, {0, 0, nullptr}};
#undef PRT_JOB_ROWS
// Waits for the aborted job to end by idle, timeout, close or cable removal. A further cancel does
// nothing.
const Row kState6[] = {{M_CLOSED, S_NONE, h_close},          {M_CANCEL, kSame, h_nothing},
                       {M_IDLE, S_CONNECTED, h_finish},       {M_PRINTING, kSame, h_nothing},
                       {M_ERROR_STATUS, kSame, h_error_status}, {M_DPS_ERROR, kSame, h_dps_error},
                       {M_PROGRESS, kSame, h_progress},       {M_ABORT_TIMEOUT, S_CONNECTED, h_cancel},
                       {M_LOST, kSame, h_defer},              {M_POWER_OFF, kSame, h_defer},
                       {M_RESUME, kSame, h_defer},            {M_CABLE, S_CONNECTED, h_finish},
                       {0, 0, nullptr}};
// Indexed by the state, so the order must follow the S_ constants.
const Row* const kTable[7] = {kState0, kState1, kState2, kState3, kState4, kState5, kState6};

const Row* find_row(uint16_t event) {
    for (const Row* r = kTable[ctx.state < 7 ? ctx.state : 0]; r->event != 0; ++r) {
        if (r->event == event) return r;
    }
    return nullptr;
}
void apply(const Row& row) {
    if (row.next != kSame) ctx.state = uint8_t(row.next);
}

// A print request that no state takes frees its settings object.
void drop(const PrtMsg& m) {
    prt_note(9, m.event, ctx.state);
    // The message owned its settings object, which would stay taken for good if it were just
    // thrown away; with both gone, no further print could be accepted.
    if (m.event != M_PRINT) return;
    Settings* s = nullptr;
    std::memcpy(&s, m.payload, sizeof s);
    release_settings(s);
    PB_PRINT_EndJob();  // the playback screens may print again
}

// Tries the deferred messages again, oldest first, after a state change. The number of rounds is
// fixed at the start, because a handler may put its message back into the ring.
void replay() {
    for (uint8_t n = ctx.count; n > 0 && ctx.count > 0; --n) {
        PrtMsg m = ctx.ring[ctx.read];
        const Row* row = find_row(m.event);
        // The oldest must wait longer, so those behind it wait too and their order is kept.
        if (row != nullptr && row->handler == h_defer) return;
        // The slot is emptied before the handler runs, so a handler that defers again finds room
        // even if the ring was full.
        ctx.ring[ctx.read] = PrtMsg{};
        ctx.read = uint8_t((ctx.read + 1) % 5);
        --ctx.count;
        if (row == nullptr) {
            drop(m);
            continue;
        }
        if (row->handler(m) == 0) apply(*row);
    }
}

// Runs one message. Result 0 changes the state and replays what was waiting, kDeferred only
// changes the state, and any other result leaves the state and the ring alone.
void dispatch(const PrtMsg& m) {
    prt_note(3, m.event, ctx.state);
    const Row* row = find_row(m.event);
    if (row == nullptr) {
        drop(m);
        return;
    }
    int32_t r = row->handler(m);
    if (r == 0) {
        apply(*row);
        replay();
    } else if (r == kDeferred) {
        apply(*row);
    }
}

const char* const kMonths[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// Reads exactly two digits and checks the range, both ends included; a blank or a sign fails.
bool two_digits(const char* at, int low, int high, int* out) {
    if (at[0] < '0' || at[0] > '9' || at[1] < '0' || at[1] > '9') return false;
    *out = (at[0] - '0') * 10 + (at[1] - '0');
    return *out >= low && *out <= high;
}

}  // namespace prt_ctrl_file

using namespace prt_ctrl_file;

void tsk_prt_ctrl() {
    CMN_SchedClockMark("tsk_prt_ctrl");
    usb_blog_init();
    ctx = Ctx{};
    prt_note(11, 0, 0);
    for (;;) {
        PrtMsg m{};
        if (CMN_RcvMbf(PRT_CTRL_MBF, &m) <= 0) {
            prt_fail(7, 0);
            continue;
        }
        dispatch(m);
    }
}

uint8_t prt_ctrl_State() { return ctx.state; }

// Also takes the messages that handlers post while it runs, such as the next job's, so it returns
// only when the mailbox is empty.
int32_t prt_ctrl_RunPending() {
    int32_t count = 0;
    PrtMsg m{};
    while (CMN_RcvMbfTmo(PRT_CTRL_MBF, &m, 0) > 0) {
        dispatch(m);
        ++count;
    }
    return count;
}

// Checks the request and copies it with the current print settings into a settings object on the
// caller's thread, then posts it. The result is also 2 when both settings objects are in use.
int32_t PRT_CTRL_Print(const PrtCtrlPrintReq* request) {
    if (request == nullptr || request->next == nullptr || request->date == nullptr || request->count == 0) {
        prt_fail(8, 0);
        return 255;
    }
    Settings* s = take_settings();
    if (s == nullptr) {
        prt_fail(18, 0);
        return 2;
    }
    s->next = request->next;
    s->date = request->date;
    s->user[0] = request->user[0];
    s->user[1] = request->user[1];
    uint8_t v = 0;
    STG_GetValue(0, STG_PARAM_ID_PRINT_PAPER_SIZE, &v);
    // The reverse of kPaperValues from value 1 on, so the two must be changed together: value 7
    // gives bit 3 here. Values outside 1 to 12 are logged and fall back to bit 1.
    static const uint8_t kBitOfValue[13] = {1, 1, 2, 4, 6, 7, 17, 3, 9, 15, 14, 49, 48};
    uint32_t bit = v >= 1 && v <= 12 ? kBitOfValue[v] : 1;
    if (v < 1 || v > 12) prt_fail(9, v);
    dps_SetBit(s->paper.bits, bit);
    s->layout.kind = 1;
    uint8_t passes = 1;
    STG_GetValue(0, STG_PARAM_ID_PRINT_QUANTITY, &passes);
    s->passes = passes == 0 ? 1 : passes;
    uint8_t date = 1, form = 1;
    STG_GetValue(0, STG_PARAM_ID_PRINT_DATE_IMPRINT, &date);
    STG_GetValue(0, STG_PARAM_ID_DATETIME_FORMAT, &form);
    // 17 prints the day with the time (12-hour for the year- and month-first orders, 24-hour
    // for the day-first one), 18 the date in the order of setting 163.
    if (date == 17) {
        // An unknown date order is logged and printed as kind 4 here, and as kind 1 in the
        // date-only case below.
        s->dateKind = form == 3 ? 5 : 4;
        if (form < 1 || form > 3) prt_fail(11, form);
    } else if (date == 18) {
        s->dateKind = form >= 1 && form <= 3 ? form : 1;
        if (form < 1 || form > 3) prt_fail(10, form);
    } else {
        if (date != 1) prt_fail(12, date);
        s->dateKind = 0;
    }
    uint8_t payload[12] = {};
    // The pointer comes first and the count right behind it, the order in which h_print() takes
    // them out.
    std::memcpy(payload, &s, sizeof s);
    std::memcpy(payload + sizeof s, &request->count, 4);
    // Once posted, the object belongs to the task and must not be touched here; if the mailbox
    // refuses it, it is given back at once.
    if (send(M_PRINT, payload, 12) != 0) {
        release_settings(s);
        return 2;
    }
    return 0;
}

// Works two ways: the flag stops a job being filled, while the message aborts one that is printing
// or waits until it is.
int32_t PRT_CTRL_Cancel() {
    g_cancel = 1;
    return send(M_CANCEL);
}
int32_t PRT_CTRL_Continue() { return send(M_CONTINUE); }

namespace prt_ctrl_file {
// Without a job the answer is 14 at once (what the task would answer in those states); during
// a job the request goes through the task, which aborts or defers it.
int32_t power_request(uint16_t event, PrtCtrlDoneCallback completion) {
    if (completion == nullptr) {
        prt_fail(13, event);
        return 0;
    }
    uint8_t state = ctx.state;
    if (state <= S_CONNECTED) {
        completion(14);
        return 0;
    }
    return send(event, &completion, sizeof completion);
}
}  // namespace prt_ctrl_file

int32_t PRT_CTRL_PowerOff(PrtCtrlDoneCallback completion) { return power_request(M_POWER_OFF, completion); }
int32_t PRT_CTRL_Resume(PrtCtrlDoneCallback completion) { return power_request(M_RESUME, completion); }
// Answers at once in any state and posts nothing, unlike the two requests above.
int32_t PRT_CTRL_Off(PrtCtrlDoneCallback completion) {
    if (completion == nullptr) {
        prt_fail(15, 0);
        return 0;
    }
    completion(14);
    return 0;
}

int32_t PRT_CTRL_ConnectionEntry(uint32_t event, const void*, uint32_t) {
    switch (event) {
    case 0: return send(M_OPENED);
    case 1: return send(M_CLOSED);
    // The flag stops a job still being filled, so that the task soon gets to the message.
    case 2:
        g_cancel = 1;
        return send(M_LOST);
    case 3:
    case 4:
    case 6: return int32_t(event);
    default: prt_fail(16, event); return 0;
    }
}

// The notification must have at least 5 bytes: the code lies in bytes 2 and 3, low byte first, so
// 01 30 reads as 0x3001, and the data in byte 4. Any jack value but 1 counts as the cable being
// out.
int32_t PRT_CTRL_SendEventNotifyCb(const uint8_t* notification) {
    if (notification == nullptr) return 2;
    uint16_t code = uint16_t(notification[2] | notification[3] << 8);
    uint8_t data = notification[4];
    if (code == EVNT_CODE_JACK) return 0;
    if (code == EVNT_CODE_USB_JACK_RAW) {
        if (data != 1) send(M_CABLE);
        return 0;
    }
    prt_fail(17, code);
    return 0;
}

// Picks the parts by their fixed places in the Exif text. "2026:12:16 10:30:00" gives "2026/12/16"
// for kind 1, "DEC/16/2026" for 2, "16/12/2026" for 3, "16 10:30 AM" for 4 and "16 10:30" for 5.
// The output needs 25 bytes; an unknown kind gives an empty text.
void prt_ctrl_DateText(uint32_t kind, const char* exif, char* out) {
    char src[20];
    std::memset(src, 0, sizeof src);
    if (exif != nullptr) std::strncpy(src, exif, 19);
    int month = 0, day = 0, hour = 0;
    // The text must reach through the minutes, begin with 19 or 20 and have month, day and hour in
    // range; this also keeps the month index within kMonths.
    bool ok = std::strlen(src) >= 16 && (std::strncmp(src, "19", 2) == 0 || std::strncmp(src, "20", 2) == 0) &&
              two_digits(src + 5, 1, 12, &month) && two_digits(src + 8, 1, 31, &day) &&
              two_digits(src + 11, 0, 23, &hour);
    // The dashes stand in the same places as the digits, so the formats below work unchanged and
    // print, for example, "----/--/--".
    if (!ok) std::strcpy(src, "----:--:-- --:--:--");
    const char* year = src;
    const char* mon = src + 5;
    const char* dd = src + 8;
    const char* hh = src + 11;
    const char* mm = src + 14;
    switch (kind) {
    case 1: std::snprintf(out, 25, "%.4s/%.2s/%.2s", year, mon, dd); return;
    case 2: std::snprintf(out, 25, "%s/%.2s/%.4s", ok ? kMonths[month - 1] : "---", dd, year); return;
    case 3: std::snprintf(out, 25, "%.2s/%.2s/%.4s", dd, mon, year); return;
    case 4:
        if (!ok) {
            std::snprintf(out, 25, "%.2s %.2s:%.2s", dd, hh, mm);
            return;
        }
        std::snprintf(out, 25, "%.2s %02d:%.2s %s", dd, hour < 12 ? hour : hour - 12, mm, hour < 12 ? "AM" : "PM");
        return;
    case 5: std::snprintf(out, 25, "%.2s %.2s:%.2s", dd, hh, mm); return;
    default: out[0] = 0; return;
    }
}

// Looks the code up by reason (row) and by state and severity (column), then refines two of the
// codes by the minor reason. Error status 2 with major 3 and minor 3 gives 2 from the table
// outside S_CONNECTED, and then 12 while the service is printing or 11 otherwise.
uint8_t prt_ctrl_StatusCode(uint32_t errorStatus, uint32_t major, uint32_t minor, uint32_t service, uint8_t state) {
    if (errorStatus == 1) return 0;
    const uint32_t column = state == S_CONNECTED ? 2 : errorStatus == 2 ? 0 : 1;
    static const uint8_t kTableOfCodes[3][3] = {{8, 9, 7}, {2, 3, 1}, {5, 6, 4}};
    const uint32_t rowOf = major == 2 ? 0 : major == 3 ? 1 : 2;
    uint8_t code = kTableOfCodes[rowOf][column];
    if (code == 8 && minor == 2) code = 10;
    if (code == 2 && minor == 2) code = 13;
    if (code == 2 && minor == 3) code = service == DPS_STATUS_PRINTING ? 12 : 11;
    return code;
}

uint32_t prt_ctrl_ImagesPerJob(uint32_t layoutKind, const DpsLayoutSet& layouts) {
    if (layoutKind != 8) return PRT_CTRL_IMAGES_PER_JOB;
    for (uint32_t n = 1; n <= 8; ++n) {
        // Rounds down to full groups of n, so that a job does not end within a group: for n = 3,
        // 500 / 3 * 3 = 498. Without a bit from 1 to 8 the plain limit applies.
        if (dps_TestBit(layouts.bits, n)) return PRT_CTRL_IMAGES_PER_JOB / n * n;
    }
    return PRT_CTRL_IMAGES_PER_JOB;
}
