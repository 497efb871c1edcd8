// The frame of one front-end command (stopwatch, start record and line, end record and
// time line) and the printing helpers the command groups share.
#pragma once

#include <cstdint>

#include "ifo/hdavc/CMN/hdavc_log.h"
#include "ifo/hdavc/CMN/hdavc_mon.h"
#include "ifo/hdavc/CMN/hdavc_util.h"
#include "ifo/hdavc/hdavc_types.h"

// One command's frame: stopwatch, start record and line, then end record and time line.
class HdavcCmdFrame {
public:
    static constexpr UInt32 kNoParams = 255;

    HdavcCmdFrame(const char* name, UInt32 number) : mp_name(name), m_number(number) {
        hdAvcIfo_Util::StartTime(&m_watch);
    }
    void StartRecord(UInt16 v1, UInt16 v2, UInt16 v3) const { hdAvcIfo_Log::LogCommandStart(m_number, v1, v2, v3); }
    void StartRecordNoParams() const { hdAvcIfo_Log::LogCommandStart(kNoParams, static_cast<UInt16>(m_number), 0, 0); }
    // "Start NAME(" and the argument text, then ")".
    void StartLine(const char* arguments = "") const {
        MonCtrl& msg = hdAvcIfo_Mon::Msg();
        msg.PutStr("Start ");
        msg.PutStr(mp_name);
        msg.PutStr("(");
        msg.PutStr(arguments);
        msg.PutStrLn(")");
    }
    UInt32 End(UInt32 result) {
        hdAvcIfo_Log::LogCommandEnd(m_number, result);
        TimeLine();
        return result;
    }
    void TimeLine() {
        hdAvcIfo_Util::StopTime(&m_watch);
        MonCtrl& tim = hdAvcIfo_Mon::Tim();
        tim.PutStr("End ");
        tim.PutStr(mp_name);
        tim.PutStrLn(hdAvcIfo_Util::GetTimeString(" : ", &m_watch));
    }

private:
    const char* mp_name;
    UInt32 m_number;
    hdAvcIfo_Util::StopWatch m_watch;
};

inline UInt16 hdavc_high(const void* p) { return static_cast<UInt16>(reinterpret_cast<uintptr_t>(p) >> 16); }
inline UInt16 hdavc_low(const void* p) { return static_cast<UInt16>(reinterpret_cast<uintptr_t>(p)); }

inline void hdavc_hex8(char* out, const void* p) {
    static const char kDigits[] = "0123456789ABCDEF";
    UInt32 value = static_cast<UInt32>(reinterpret_cast<uintptr_t>(p));
    for (int i = 7; i >= 0; --i, value >>= 4) out[i] = kDigits[value & 0xf];
    out[8] = 0;
}

inline void hdavc_title_line(MonCtrl& msg, const char* label, UInt32 title) {
    msg.PutStr(label);
    if (title == 0xffff) msg.PutStrLn("TITLE SET");
    else msg.PutDecLn(title);
}

inline void hdavc_signed_line(MonCtrl& msg, const char* label, Int32 value) {
    msg.PutStr(label);
    if (value < 0) {
        msg.PutStr("-");
        msg.PutDecLn(static_cast<UInt32>(-static_cast<Int64>(value)));
    } else {
        msg.PutDecLn(static_cast<UInt32>(value));
    }
}

inline void hdavc_resume_lines(MonCtrl& msg, const hdAvcIfo_ResumeInfo& r) {
    msg.PutStr("   + category   : ");
    msg.PutStrLn(r.category == 0 ? "REAL" : r.category == 1 ? "VIRTUAL" : "HIGHLIGHT");
    msg.PutStr("   + playlistID : ");
    msg.PutDecLn(r.playListId);
    msg.PutStr("   + playitemID : ");
    msg.PutDecLn(r.playItemId);
    msg.PutStr("   + markID     : ");
    msg.PutDecLn(r.markId);
    msg.PutStr("   + titleNo    : ");
    msg.PutDecLn(r.titleNo);
    msg.PutStr("   + chapterNo  : ");
    msg.PutDecLn(r.chapterNo);
    hdavc_signed_line(msg, "   + epIndex    : ", r.epIndex);
    msg.PutStr("   + ptsEPStart : ");
    msg.PutHexLn(8, r.ptsEpStart);
    msg.PutStr("   + inTime     : ");
    msg.PutHexLn(8, r.inTime);
    msg.PutStr("   + outTime    : ");
    msg.PutHexLn(8, r.outTime);
}
