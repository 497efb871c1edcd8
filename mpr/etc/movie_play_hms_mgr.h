// The playback time code: the time of the picture on screen, from the V.PI sync record of
// the unit shown and, between units, from the decoder's count of displayed frames, so the
// time code moves on every time-out. Each change goes to the player as
// MPETC_CB_CHANGE_HMS with a PlayHmsInfo in pictures and its frame rate.
#pragma once

#include <vector>

#include "mpr/core/feature/hms.h"
#include "mpr/etc/movie_play_etc.h"
#include "mpr/utils/mpr_types.h"

struct PlayHmsInfo {
    UInt32 reserved;
    UInt32 total;        // pictures
    UInt32 entry;        // pictures since the entry's start
    UInt32 entryLength;  // pictures
    UInt32 rateDenominator;
    UInt32 rateNumerator;
};
static_assert(sizeof(PlayHmsInfo) == 24, "time-code report");

struct HmsEntry {
    UInt32 state;
    UInt32 frameRateDenominator;
    UInt32 frameRateNumerator;
    UInt32 picturePeriod;
    UInt64 entryLength;
    UInt64 entryStart;
    UInt64 presentationTime;
    UInt32 fieldCount;
    UInt16 startField;
    UInt16 endField;
    UInt32 position;
};

class MoviePlayHmsMgr : public BaseMoviePlayEtcMgr {
public:
    explicit MoviePlayHmsMgr(MoviePlayEtc* owner);
    ~MoviePlayHmsMgr() override;

    void SetParam(UInt32 count) override;
    void InitVpiSyncInfoTable(bool endUpdate);
    void InitVpiSyncInfoTable() override { InitVpiSyncInfoTable(true); }
    void SetVpiSyncInfo(const VpiSyncInfo* info) override;
    void Notify(UInt32 event) override;

    // For the console.
    const PlayHmsInfo& GetReport() const { return m_report; }
    Hms::Value GetLastReport() { return m_last.Get(); }
    const std::vector<HmsEntry>& GetTable() const { return m_table; }
    UInt32 GetCurrentIndex() const { return m_currentIndex; }
    const EtcRingIndex& GetRing() const { return m_ring; }
    bool IsUnderflow() const { return mb_underflow; }
    bool IsActive() const { return mb_active; }

private:
    UInt32 FrameCounter() const;
    UInt64 FrameTime() const;
    bool UpdateSourceInfo();
    void ConsumeStep();
    void WindowCheck(UInt64 t);
    void DisplayedStep();
    void TimeOutStep();
    void StreamEndStep();
    void Report(UInt64 t);
    void Line(const char* text) const;

    std::vector<HmsEntry> m_table;
    EtcRingIndex m_ring;
    Hms m_last;
    bool mb_waitingForFirst = true;
    bool mb_active = false;
    bool mb_displayedOnce = false;
    bool mb_shown = false;
    UInt32 m_frameCounterBase = 0;
    UInt32 m_sourceValid = 0;
    bool mb_timeValid = false;
    UInt32 m_rateDenominator = 0;
    UInt32 m_rateNumerator = 0;
    UInt32 m_period = 0;
    UInt64 m_base = 0;
    UInt64 m_windowStart = 0;
    UInt64 m_windowEnd = 0;
    UInt64 m_entryLength = 0;
    UInt64 m_entryStart = 0;
    Int64 m_offset = 0;
    bool mb_firstOfEntry = false;
    bool mb_lastOfEntry = false;
    bool mb_underflow = false;
    bool mb_endUpdate = true;
    PlayHmsInfo m_report{};
    UInt32 m_currentIndex = 0;
    UInt32 m_playDirection = 0;
    UInt32 m_decodeType = 0;
    UInt32 m_setCount = 0;
};
