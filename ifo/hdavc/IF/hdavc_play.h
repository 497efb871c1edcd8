// The playback operation object of a medium's front end: what it refers to and its display
// switches, nine flags that choose the sections of its diagnostic printout (kinds 1 STREAM,
// 2 VIDEO, 3 AUDIO, 4 EP, 5 PTM, 6 DUR, 7 NEXTEP, 8 PREBOUND, 9 EFFECT; kind 0 all of them).
#pragma once

#include "mpr/utils/mpr_types.h"

class hdAvcIfo_Common;
class hdAvcIfo_DB;
class hdAvcIfo_DBTools;

class hdAvcIfo_Play {
public:
    static constexpr UInt32 kAllSwitches = 0x1ff;
    static constexpr UInt32 kKinds = 10;

    hdAvcIfo_Play(hdAvcIfo_Common* holder, hdAvcIfo_DB* db, hdAvcIfo_DBTools* tools)
        : mp_holder(holder), mp_db(db), mp_tools(tools) {}
    // Kind 0: any switch on; 1-9: that switch; others 0.
    UInt32 GetDispEpInfo(UInt32 kind) const {
        if (kind == 0) return (m_switches & kAllSwitches) != 0 ? 1 : 0;
        return kind < kKinds && (m_switches >> (kind - 1) & 1) != 0 ? 1 : 0;
    }
    // Kind 0: every switch; 1-9: that switch; other kinds change nothing.
    void SetDispEpInfo(UInt32 kind, UInt32 flag) {
        const UInt32 bits = kind == 0 ? kAllSwitches : kind < kKinds ? 1u << (kind - 1) : 0;
        m_switches = (flag != 0 ? m_switches | bits : m_switches & ~bits) & kAllSwitches;
    }
    UInt32 GetSwitches() const { return m_switches; }
    hdAvcIfo_DB* GetDB() const { return mp_db; }
    hdAvcIfo_DBTools* GetTools() const { return mp_tools; }
    hdAvcIfo_Common* GetHolder() const { return mp_holder; }

    UInt8 m_protectedDivide = 0;
    UInt8 m_streamFileOpen = 0;
    UInt8 m_cancelStartEffect = 0;
    UInt8 m_stateFlags[2] = {};

private:
    hdAvcIfo_Common* mp_holder;
    hdAvcIfo_DB* mp_db;
    hdAvcIfo_DBTools* mp_tools;
    UInt32 m_switches = 0;
};
