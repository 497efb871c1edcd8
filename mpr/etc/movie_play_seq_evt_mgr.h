// The content number of the picture on screen: notes when playback crosses into another
// content.
#pragma once

#include "mpr/etc/movie_play_unit_mgr.h"

struct SeqEvtEntry {
    UInt32 state;
    UInt32 contentNumber;
};

// {content number now noted, 0, difference new - old}
struct ContentChange {
    UInt32 contentNumber;
    UInt32 reserved;
    UInt32 difference;
};

class MoviePlaySeqEvtMgr : public MoviePlayUnitMgr<SeqEvtEntry> {
public:
    explicit MoviePlaySeqEvtMgr(MoviePlayEtc* owner);

    UInt32 GetLastContentNumber() const { return m_lastContentNumber; }
    const ContentChange& GetContentChange() const { return m_change; }

protected:
    SeqEvtEntry MakeEntry(const VpiSyncInfo& info) override { return SeqEvtEntry{info.state, info.contentNumber}; }
    bool Accepts(const SeqEvtEntry&) const override { return true; }
    void TakeCurrent(const SeqEvtEntry& entry) override { m_currentContentNumber = entry.contentNumber; }
    // The content check.
    void Publish() override;
    // A second display while displayed checks nothing.
    void OnDisplayed() override;
    void OnInit() override { m_lastContentNumber = 0; }

private:
    UInt32 m_currentContentNumber = 0;
    UInt32 m_lastContentNumber = 0;
    ContentChange m_change = {0, 0, 0};
};
