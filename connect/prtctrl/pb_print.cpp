#include "connect/prtctrl/pb_print.h"

#include <cstring>

namespace {

// The held job; the print control's callers all run on the application task.
struct Job {
    bool held = false;
    uint32_t count = 0;
    PbPrintJobEntry entries[PB_PRINT_MAX_JOB] = {};
};
Job s_job;

}  // namespace

int32_t PB_PRINT_Start(const PbPrintStartReq* req) {
    if (req == nullptr || req->next == nullptr || req->date == nullptr || req->count == 0) return 1;
    if (s_job.held) return 1;
    s_job = Job{};
    s_job.held = true;
    // The provider is asked from position 0 until it has no more or the count is reached; a
    // list longer than a job holds is cut.
    uint32_t position = 0;
    uint32_t wanted = req->count < PB_PRINT_MAX_JOB ? req->count : PB_PRINT_MAX_JOB;
    for (uint32_t i = 0; i < wanted; ++i) {
        PbPrintJobEntry& e = s_job.entries[s_job.count];
        uint32_t next = req->next(position, &e.entry);
        if (next == 0) break;
        req->date(e.date, sizeof e.date - 1);
        e.date[sizeof e.date - 1] = 0;
        ++s_job.count;
        position = next;
    }
    return 0;
}

uint32_t PB_PRINT_JobCount() {
    return s_job.held ? s_job.count : 0;
}

bool PB_PRINT_JobEntry(uint32_t index, PbPrintJobEntry* out) {
    if (out == nullptr || !s_job.held || index >= s_job.count) return false;
    *out = s_job.entries[index];
    return true;
}

void PB_PRINT_EndJob() {
    s_job = Job{};
}
