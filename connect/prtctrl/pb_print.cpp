#include "connect/prtctrl/pb_print.h"

#include <cstring>
#include <memory>
#include <new>

#include "connect/prtctrl/prt_ctrl.h"
#include "platform/sys/sys.h"

namespace {

// The held job: filled on the application task, read by print control's task while it fills
// the printer's jobs, ended by either.
sys::Mutex s_lock;
struct Job {
    bool held = false;
    uint32_t count = 0;
    std::unique_ptr<PbPrintJobEntry[]> entries;  // the request's count of them
};
Job s_job;
uint32_t s_next = 0;     // the entry print control takes next
uint32_t s_current = 0;  // the entry it took last

// Print control's image and date functions over the held job.
int32_t held_next(uint32_t, uint32_t later, PrtCtrlImage* out) {
    s_lock.lock();
    if (later == 0) s_next = 0;
    bool ok = s_job.held && s_next < s_job.count;
    if (ok) {
        *out = PrtCtrlImage{s_job.entries[s_next].entry.folder, s_job.entries[s_next].entry.file};
        s_current = s_next++;
    }
    s_lock.unlock();
    return ok ? 0 : 1;
}
int32_t held_date(uint32_t, char* out) {
    s_lock.lock();
    std::memset(out, 0, 25);
    if (s_job.held && s_current < s_job.count) std::memcpy(out, s_job.entries[s_current].date, 20);
    s_lock.unlock();
    return 0;
}

}  // namespace

int32_t PB_PRINT_Start(const PbPrintStartReq* req) {
    if (req == nullptr || req->next == nullptr || req->date == nullptr || req->count == 0) return 1;
    s_lock.lock();
    if (s_job.held) {
        s_lock.unlock();
        return 1;
    }
    s_job = Job{};
    s_job.entries.reset(new (std::nothrow) PbPrintJobEntry[req->count]());
    if (!s_job.entries) {
        s_lock.unlock();
        return 1;
    }
    s_job.held = true;
    // The provider is asked from position 0 until it has no more or the count is reached.
    uint32_t position = 0;
    for (uint32_t i = 0; i < req->count; ++i) {
        PbPrintJobEntry& e = s_job.entries[s_job.count];
        uint32_t next = req->next(position, &e.entry);
        if (next == 0) break;
        req->date(e.date, sizeof e.date - 1);
        e.date[sizeof e.date - 1] = 0;
        ++s_job.count;
        position = next;
    }
    const uint32_t count = s_job.count;
    s_lock.unlock();
    // Print control takes the job from here, and ends it with the print (without a print
    // connection its task drops it and ends it). A provider that gave nothing, or a request
    // print control refuses at once (no settings object free, its mailbox full), starts
    // nothing: the job is not held, or no later print could start.
    if (count != 0) {
        const PrtCtrlPrintReq print{held_next, held_date, count, {0, 0}};
        if (PRT_CTRL_Print(&print) == 0) return 0;
    }
    PB_PRINT_EndJob();
    return 1;
}

uint32_t PB_PRINT_JobCount() {
    s_lock.lock();
    uint32_t n = s_job.held ? s_job.count : 0;
    s_lock.unlock();
    return n;
}

bool PB_PRINT_JobEntry(uint32_t index, PbPrintJobEntry* out) {
    if (out == nullptr) return false;
    s_lock.lock();
    bool ok = s_job.held && index < s_job.count;
    if (ok) *out = s_job.entries[index];
    s_lock.unlock();
    return ok;
}

void PB_PRINT_EndJob() {
    s_lock.lock();
    s_job = Job{};
    s_lock.unlock();
}
