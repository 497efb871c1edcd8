// HdAvcReaderFilter: the AVCHD movie reader, so far as a stand-in that carries no transport
// stream. It takes the read attributes of both forms with their state checks, answers every
// command through the reader base, and reads an entry as a count of empty reads that ends in
// the read end. What a command answers, how many reads an entry takes and a read failure are
// set by the user (a test), so that the playback machine's AVCHD paths can be driven with
// the codes a real reader would give.
#pragma once

#include <atomic>

#include "mpr/filter/read/base/base_movie_reader_filter.h"
#include "platform/sys/sys.h"

class hdAvcIfo_If;

struct HdAvcEntryId {
    UInt32 category;
    UInt32 groupId;
    UInt32 contentId;
};

struct HdAvcReaderInitParam {
    BaseMovieReaderFilter::BaseMovieReaderInitParam base;
    void* p_sideInfoManager;
    UInt32 streamBufferSize;
    UInt32 readUnitSize;     // 0x900000
    UInt32 readInfoCount;    // 1280
    UInt32 dmxInfoCount;     // 128
    UInt32 piReadDataCount;  // 128
    UInt32 eventCount;       // 50
    hdAvcIfo_If* p_database;  // the medium's AVCHD database (may be null)
};

// The EP form: the read starts at an EP number of the entry.
struct HdAvcReadAttributeEp {
    HdAvcEntryId entryId;
    UInt8 b_resumePlay;
    UInt32 playType;  // 0 only play, 1 continuous play
    Int32 skipFrame;
    UInt8 b_no_skip_ep;
    UInt32 codingType;  // 0 full frame, 1 only I pictures
    UInt32 startEp;     // 0 the top EP, 0xFFFFFFFF the last
    UInt8 notifyReadPerformance;
    UInt8 b_lastFullFrame;
    UInt8 updateResume;
    UInt8 b_endPointValid;
    HdAvcEntryId endEntryId;
    UInt32 endEp;
};

// The time form: the read starts at a 90 kHz time offset of the entry.
struct HdAvcReadAttributeTime {
    HdAvcEntryId entryId;
    Int32 skipFrame;
    UInt8 b_no_skip_ep;
    UInt32 codingType;
    UInt64 startTimeOffset;
    UInt8 notifyReadPerformance;
    UInt8 b_lastFullFrame;
    UInt8 updateResume;
};

struct HdAvcChgReadAttribute {
    Int32 skipFrame;
    UInt8 b_no_skip_ep;
    UInt32 codingType;
    Int32 epOffset;
    UInt8 notifyReadPerformance;
    UInt8 b_lastFullFrame;
};

class HdAvcReaderFilter : public BaseMovieReaderFilter {
public:
    enum Result : UInt32 {
        ER_REJECTED = 0x55000001,
        ER_ENTRY_NOT_FOUND = 0x55000006,
        ER_NOT_PLAYABLE = 0x55000007,
        ER_ENTRY_ID_REJECTED = 0x55000008,
        ER_UNREADABLE = 0x5500000E
    };

    HdAvcReaderFilter(const HdAvcReaderInitParam* p_initParam, ThreadInfo::Tid tid);
    ~HdAvcReaderFilter() override;

    // 0, or 0x55000001 unless the reader is idle (stop or pause) with no attribute pending.
    UInt32 SetReadAttribute(const HdAvcReadAttributeEp* p_attribute);
    UInt32 SetReadAttribute(const HdAvcReadAttributeTime* p_attribute);
    // 0, or 0x55000001 unless the reader is ready, running or paused.
    UInt32 ChgReadAttribute(const HdAvcChgReadAttribute* p_attribute);
    // The entry being read (0x55000008 before the first READY).
    UInt32 GetCurrentEntryId(HdAvcEntryId* p_entryId);
    // The entry after (forward) or before one, within the entries the user set; 0x55000008
    // past either end.
    UInt32 GetNextEntryId(const HdAvcEntryId* p_entryId, bool b_forward, HdAvcEntryId* p_nextEntryId);

    // ---- what the stand-in answers (set by the user before the commands) -----------------
    // The completion code of a command 0x1001-0x1007 (READY to CLEAR); 0 by default.
    void SetAnswer(UInt32 command, UInt32 code);
    // The reads an entry takes before its read end (1 by default).
    void SetReadsBeforeEnd(UInt32 reads);
    // A nonzero code fails the next read with it (once).
    void SetReadError(UInt32 code);
    // The entries of group 1 the entry queries walk: 1..lastContent (1 by default).
    void SetLastContent(UInt32 lastContent);

    // For the console and the tests.
    const HdAvcReaderInitParam& InitParam() const { return m_initParam; }
    UInt32 ReadAttributeStatus() const { return m_readAttributeStatus; }  // 0 none, 1 EP form, 2 time form
    const HdAvcReadAttributeEp& EpAttribute() const { return m_epAttribute; }
    const HdAvcReadAttributeTime& TimeAttribute() const { return m_timeAttribute; }
    const HdAvcChgReadAttribute& ChangeAttribute() const { return m_changeAttribute; }
    UInt32 ReadyCount() const { return m_readyCount.load(); }

protected:
    UInt32 Ready() override;
    UInt32 Cancel() override;
    UInt32 Run() override;
    UInt32 Stop() override;
    UInt32 PauseRelease() override;
    UInt32 Clear() override;
    UInt32 CheckNewReadAttribute(bool* pb_newReadAttribute) override;
    UInt32 CheckNeedToSuspend(bool* pb_needToSuspend) override;
    UInt32 CheckNeedToResume(bool* pb_needToResume) override;
    UInt32 ReadMovie(bool* pb_readEnd, Int32* p_readPerformance) override;

private:
    UInt32 Answer(UInt32 command) const;
    bool Idle() const;

    HdAvcReaderInitParam m_initParam;
    mutable sys::Mutex m_mutex;
    UInt32 m_readAttributeStatus = 0;
    HdAvcReadAttributeEp m_epAttribute = {};
    HdAvcReadAttributeTime m_timeAttribute = {};
    HdAvcChgReadAttribute m_changeAttribute = {};
    HdAvcEntryId m_currentEntryId = {};
    bool mb_entryKnown = false;
    std::atomic<UInt32> m_answers[7] = {};
    std::atomic<UInt32> m_readsBeforeEnd{1};
    std::atomic<UInt32> m_readError{0};
    std::atomic<UInt32> m_lastContent{1};
    std::atomic<UInt32> m_readyCount{0};
    UInt32 m_reads = 0;
};
