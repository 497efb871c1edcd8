// The common course of the playback sub-managers that follow the picture on screen: each
// V.PI sync record is written into a ring of 2 x count entries as it goes to the decoder,
// and each consumed unit reads the next one back, so the read side stays in step with
// what the decoder shows. An empty ring at a consumed unit is an underflow, retried at
// the next time-out; a full ring drops the record (with a trace) rather than overwrite
// the oldest unread one, which would make the ring read as empty.
#pragma once

#include <vector>

#include "mpr/etc/etc_mon_lib.h"
#include "mpr/etc/movie_play_etc.h"
#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_types.h"

template <typename Entry>
class MoviePlayUnitMgr : public BaseMoviePlayEtcMgr {
public:
    MoviePlayUnitMgr(MoviePlayEtc* owner, const char* name, int traceId)
        : BaseMoviePlayEtcMgr(owner), mp_name(name), m_traceId(traceId) {}

    void SetParam(UInt32 count) override {
        Trace("SetParam()");
        m_table.assign(2 * static_cast<size_t>(count), Entry{});
        m_ring.Init(2 * count);
        m_currentIndex = 0;
    }

    void InitVpiSyncInfoTable() override {
        Trace("InitVpiSyncInfoTable()");
        m_ring.Reset();
        m_underflow = false;
        m_waitingForFirst = true;
        m_active = false;
        OnInit();
    }

    void SetVpiSyncInfo(const VpiSyncInfo* info) override {
        Trace("SetVpiSyncInfo()");
        if (info == nullptr || m_table.empty()) return;
        const UInt32 slot = m_ring.NextWrite();
        if (slot == m_ring.GetRead()) {
            Line(" - Table Full");
            return;
        }
        m_table[slot] = MakeEntry(*info);
        m_ring.AdvanceWrite(1);
        if (m_waitingForFirst) {
            UpdateSourceInfo();
            m_waitingForFirst = false;
        }
    }

    void Notify(UInt32 event) override {
        if (EtcMonLib::IsDebugOn(m_traceId)) {
            EtcMonLib::DebugHead(m_traceId, 1);
            MonLib::PutStr("[PlayEvent] ");
            MonLib::PutDec(event);
            MonLib::PutCrLf();
        }
        switch (event) {
        case MoviePlayEtc::EVENT_FACTOR_TIME_OUT:
            if (m_underflow) {
                ConsumeStep();
                if (!m_underflow) Line("Recovery Underflow");
            }
            break;
        case MoviePlayEtc::EVENT_FACTOR_DECODER_DISPLAYED:
            OnDisplayed();
            break;
        case MoviePlayEtc::EVENT_FACTOR_DECODER_UNDISPLAYED:
            m_active = false;
            break;
        case MoviePlayEtc::EVENT_FACTOR_DECODER_VIDEO_PI_CONSUMED:
            if (m_underflow) {
                Line("V.PI Consumed although Underflow");
                ConsumeStep();
            }
            ConsumeStep();
            break;
        default:
            break;
        }
    }

    bool IsUnderflow() const { return m_underflow; }
    bool IsActive() const { return m_active; }
    // The console's view of the table.
    const std::vector<Entry>& GetTable() const { return m_table; }
    UInt32 GetCurrentIndex() const { return m_currentIndex; }

protected:
    // The table entry of one record.
    virtual Entry MakeEntry(const VpiSyncInfo& info) = 0;
    // A valid entry (state 1) that the rule of the manager accepts becomes current.
    virtual bool Accepts(const Entry& entry) const = 0;
    virtual void TakeCurrent(const Entry& entry) = 0;
    // What the manager does for the unit on screen: on display, and per consumed unit
    // while displayed.
    virtual void Publish() = 0;
    virtual void OnDisplayed() {
        m_active = true;
        Publish();
    }
    virtual void OnInit() {}

    void Line(const char* text) const {
        if (!EtcMonLib::IsDebugOn(m_traceId)) return;
        EtcMonLib::DebugHead(m_traceId, 1);
        MonLib::PutStr(text);
        MonLib::PutCrLf();
    }
    void Trace(const char* operation) const {
        if (!EtcMonLib::IsDebugOn(m_traceId)) return;
        EtcMonLib::DebugHead(m_traceId, 1);
        MonLib::PutStr(mp_name);
        MonLib::PutStr("::");
        MonLib::PutStr(operation);
        MonLib::PutCrLf();
    }

    bool m_active = false;

private:
    void UpdateSourceInfo() {
        Trace("UpdateSourceInfo()");
        UInt32 next = 0;
        if (!m_ring.HasData(&next)) {
            Line(" - Underflow");
            m_underflow = true;
            return;
        }
        m_currentIndex = next;
        m_underflow = false;
        const Entry& entry = m_table[next];
        if (entry.state == 1 && Accepts(entry)) {
            TakeCurrent(entry);
        } else if (entry.state == 2) {
            Line(" - Stream End");
            m_active = false;
        } else {
            Line(" - Cancel");
        }
        m_ring.AdvanceRead(1);
    }

    void ConsumeStep() {
        UpdateSourceInfo();
        if (m_underflow) return;
        if (m_active) Publish();
    }

    const char* mp_name;
    int m_traceId;
    EtcRingIndex m_ring;
    std::vector<Entry> m_table;
    bool m_waitingForFirst = true;
    bool m_underflow = false;
    UInt32 m_currentIndex = 0;
};
