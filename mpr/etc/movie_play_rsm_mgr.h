// The playback resume point: the resume record of the unit on screen, kept in step with the
// decoder's displayed and consumed events, read back by players and readers when playback
// stops and preset when it starts at a stored point.
#pragma once

#include "mpr/etc/movie_play_etc.h"
#include "mpr/etc/movie_play_unit_mgr.h"
#include "mpr/etc/rsm_info.h"
#include "mpr/utils/mpr_util_lock.h"
#include "mpr/utils/mpr_types.h"

namespace RsmFormat {
constexpr UInt8 kUnknown = 254;
// The console's text of a format type; null for a value that has none.
const char* Name(UInt8 type);
}  // namespace RsmFormat

// The stored resume record under its lock; all 0xFE until set.
class Rsm {
public:
    Rsm();
    void Set(const RsmInfo* info);
    void Get(RsmInfo* out);
    MprUtil_Lock& Lock() { return m_lock; }

private:
    void Print(const char* head, const RsmInfo& info);
    RsmInfo m_info;
    MprUtil_Lock m_lock;
};

struct RsmEntry {
    UInt32 state;
    UInt32 startField;
    RsmInfo info;  // copied for state 1 only
};

class MoviePlayRsmMgr : public MoviePlayUnitMgr<RsmEntry> {
public:
    explicit MoviePlayRsmMgr(MoviePlayEtc* owner);
    ~MoviePlayRsmMgr() override;

    void Get(RsmInfo* out);
    // Replaces the current record as well, under the record's lock, so the consuming
    // thread and the caller never write it at once.
    void Set(const RsmInfo* info);
    // The record of the unit on screen, without the traces of Get (for the console).
    void GetCurrent(RsmInfo* out);

protected:
    RsmEntry MakeEntry(const VpiSyncInfo& info) override;
    bool Accepts(const RsmEntry& entry) const override { return entry.startField != 0; }
    void TakeCurrent(const RsmEntry& entry) override;
    void Publish() override;

private:
    Rsm m_record;
    RsmInfo m_current;  // guarded by the record's lock
};
