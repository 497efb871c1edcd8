// HdAvcDemultiplexStandIn: a stand-in for the AVCHD demultiplexer (HdAvcDemultiplexFilter)
// in the playback machine's graph, whose reader carries no transport stream yet; it carries
// none either. On its own thread it answers CMD_DMX_RUN and CMD_DMX_STOP through its
// callback with the codes the user (a test) set, and reports the events the user asks for
// (a completion or a stop error), so that the playback machine's AVCHD paths can be driven
// with the codes a real demultiplexer would give.
#pragma once

#include <atomic>

#include "mpr/filter/base_filter.h"

struct HdAvcDmxInitParam {
    void* p_linkListArea;  // the DMA link-list area
    UInt32 linkListSize;
    Int64 linkListOffset;
    Int64 tsBufferOffset;
    Int64 videoEsOffset;
    Int64 audioEsOffset;
    UInt32 tsInfoCount;     // 300
    UInt32 esInfoCount;     // 300
    UInt32 pesCount;        // 64
    UInt32 videoInfoCount;  // 2
    UInt32 audioInfoCount;  // 2
};

class HdAvcDemultiplexStandIn : public BaseThreadFilter {
public:
    enum Command : UInt32 {
        CMD_DMX_RUN = 4, CMD_DMX_STOP = 5, EVT_DMX_COMPLETE = 6, EVT_DMX_STOP_ERROR = 7,
        EVT_DMX_STOP_INTERNAL_ERROR = 8, LOCAL_EVT_DMX_TERMINATE = 10, LOCAL_EVT_DMX_REPORT = 11
    };
    enum Result : UInt32 { ER_CONTROL = 0x5b000001, ER_CONTROL_CODE = 0x5b000002 };

    HdAvcDemultiplexStandIn(ThreadInfo::Tid tid, const HdAvcDmxInitParam* p_initParam);
    ~HdAvcDemultiplexStandIn() override;

    // CMD_DMX_RUN or CMD_DMX_STOP queued: 0; another command 0x5b000002, a full queue 0x5b000001.
    UInt32 Control(UInt32 command) override;
    UInt32 Main() override;

    // ---- what the stand-in answers ----------------------------------------------------------
    // The completion code of CMD_DMX_RUN or CMD_DMX_STOP (0 by default).
    void SetAnswer(UInt32 command, UInt32 code);
    // Reports an event (6, 7 or 8) with a code from the filter's thread: 0, or 0x5b000002.
    UInt32 ReportEvent(UInt32 event, UInt32 code);

    const HdAvcDmxInitParam& InitParam() const { return m_initParam; }
    bool IsRunning() const { return mb_running.load(); }

private:
    void Report(UInt32 event, UInt32 code);

    HdAvcDmxInitParam m_initParam;
    std::atomic<UInt32> m_runAnswer{0};
    std::atomic<UInt32> m_stopAnswer{0};
    std::atomic<UInt32> m_reportEvent{0};
    std::atomic<UInt32> m_reportCode{0};
    std::atomic<bool> mb_running{false};
    bool mb_ended = false;
};
