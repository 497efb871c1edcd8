/*
 * Hands run, stop and report requests to the filter's own thread, which answers them through the
 * callback with codes kept in atomics. Control and ReportEvent return once the request is queued,
 * so the callback may come later than the return. An event to report passes through a single slot,
 * m_reportEvent with m_reportCode, that the thread empties before it calls back.
 */
#include "mpr/filter/demux/hdAvc/hd_avc_demultiplex_stand_in.h"

namespace {
constexpr int kQueueWaitMs = 1000;
}

HdAvcDemultiplexStandIn::HdAvcDemultiplexStandIn(ThreadInfo::Tid tid, const HdAvcDmxInitParam* p)
    : BaseThreadFilter(tid, 8, 4), m_initParam() {
    // With a null pointer the parameters keep the zeros of the initialiser.
    if (p != nullptr) m_initParam = *p;
    StartThread();
}

HdAvcDemultiplexStandIn::~HdAvcDemultiplexStandIn() {
    // The thread ends at the terminate command; a queue that stays full is waited on.
    bool posted = false;
    for (int i = 0; i < 100 && !posted && !mb_ended; ++i) posted = SetCommand(LOCAL_EVT_DMX_TERMINATE, kQueueWaitMs);
    JoinThread();
}

UInt32 HdAvcDemultiplexStandIn::Control(UInt32 command) {
    if (command != CMD_DMX_RUN && command != CMD_DMX_STOP) return ER_CONTROL_CODE;
    return SetCommand(command, kQueueWaitMs) ? 0u : static_cast<UInt32>(ER_CONTROL);
}

void HdAvcDemultiplexStandIn::SetAnswer(UInt32 command, UInt32 code) {
    if (command == CMD_DMX_RUN) m_runAnswer.store(code);
    if (command == CMD_DMX_STOP) m_stopAnswer.store(code);
}

UInt32 HdAvcDemultiplexStandIn::ReportEvent(UInt32 event, UInt32 code) {
    if (event != EVT_DMX_COMPLETE && event != EVT_DMX_STOP_ERROR && event != EVT_DMX_STOP_INTERNAL_ERROR)
        return ER_CONTROL_CODE;
    UInt32 idle = 0;
    if (!m_reportEvent.compare_exchange_strong(idle, event)) return ER_CONTROL;  // one at a time
    // The code is stored before the command is queued, so the thread finds it in place when it
    // takes the command.
    m_reportCode.store(code);
    if (SetCommand(LOCAL_EVT_DMX_REPORT, kQueueWaitMs)) return 0;
    // No command was queued, so the thread would not empty the slot; left taken, it would refuse
    // later reports.
    m_reportEvent.store(0);
    return ER_CONTROL;
}

void HdAvcDemultiplexStandIn::Report(UInt32 event, UInt32 code) {
    UInt32 param = code;
    Callback(event, &param, sizeof param, false);
}

UInt32 HdAvcDemultiplexStandIn::Main() {
    for (;;) {
        UInt32 command = 0;
        if (GetCommand(kWaitForever, &command) != 0) continue;
        switch (command) {
        case CMD_DMX_RUN: {
            const UInt32 code = m_runAnswer.load();
            mb_running.store(code == 0);
            Report(CMD_DMX_RUN, code);
            break;
        }
        case CMD_DMX_STOP: {
            mb_running.store(false);
            Report(CMD_DMX_STOP, m_stopAnswer.load());
            break;
        }
        case LOCAL_EVT_DMX_REPORT: {
            const UInt32 event = m_reportEvent.load();
            const UInt32 code = m_reportCode.load();
            // A completion leaves the running flag as it is; the two stop errors clear it.
            if (event != EVT_DMX_COMPLETE) mb_running.store(false);
            // Event and code are copied by now, so a new report may take the slot even while this
            // callback runs.
            m_reportEvent.store(0);
            Report(event, code);
            break;
        }
        case LOCAL_EVT_DMX_TERMINATE:
            mb_ended = true;
            return 0;
        default: break;
        }
    }
}
