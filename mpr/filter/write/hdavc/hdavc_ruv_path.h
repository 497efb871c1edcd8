// HdAvcRuvPath: the recording-unit path of the AVCHD stream writer: the EP and RUV rings
// the multiplexer fills through the writer's plugs, the completion of recording units
// (a unit that ends a stream file is reported only once three EP entries of the next file
// exist, or the next unit arrives), the copy of a unit's EP entries into one linear run,
// the save rings that hold units back while a file division is pending, and the writing
// of the presentation-graphics packets into the room the multiplexer left after each
// intra picture.
//
// Threads: the multiplexer's thread advances the write indexes (the plug calls), the
// writer's thread the read indexes; the entry before a read index always stays free, so
// neither side locks.
#pragma once

#include <atomic>
#include <vector>

#include "ifo/hdavc/hdavc_types.h"
#include "mpr/filter/base_list.h"
#include "mpr/filter/mux/base/ruv_table.h"
#include "mpr/filter/mux/hdavc/hdavc_multiplex_filter.h"

class HdAvcRuvPath {
public:
    enum Result : UInt32 {
        ER_POST = 0x5a000005, ER_SAVE_FULL = 0x5a000007, ER_RUV_WRITE_NUM = 0x5a00000d
    };
    enum UnitStatus : UInt32 { UNIT_NONE = 0, UNIT_NORMAL = 1, UNIT_LAST = 2, UNIT_ERROR = 3 };
    static constexpr UInt32 kRuvCapacity = 30;
    static constexpr UInt32 kLogMain = 107;
    static constexpr UInt32 kLogGraphicsRoomOver = 518;
    static constexpr UInt32 kMinGraphicsBufSize = 28;
    static constexpr UInt32 kEpsToComplete = 2;  // a division completes after more than these

    // Posts the writer's unit-complete event; false when the post is refused.
    typedef bool (*PostFunc)(void* context);
    // Marks the stream buffer's next area for alignment (a unit that ends a file or the
    // recording arrived).
    typedef void (*AlignFunc)(void* context);

    // The recording time of an entry-point unit, for its date caption: time zone (minutes),
    // year, month, day, hour, minute, second and the daylight-saving flag; the database
    // takes it as the units' local time, so it is the database's own record.
    typedef hdAvcIfo_RecDateTime PgParam;

    HdAvcRuvPath(UInt32 epuNumInRuv, PostFunc post, AlignFunc align, void* context);
    HdAvcRuvPath(const HdAvcRuvPath&) = delete;
    HdAvcRuvPath& operator=(const HdAvcRuvPath&) = delete;

    // The writer's Run: every index, counter and flag back to 0.
    void Reset();

    // Plug calls (multiplexer's thread).
    UInt32 GetEpInfoWritePointer(BaseList* list);
    UInt32 GetRuvInfoWritePointer(BaseList* list);
    UInt32 SetEpInfoWriteSize(unsigned long n);
    UInt32 SetRuvInfoWriteSize(unsigned long n);

    // Writer's thread.
    UInt32 CheckRecordingUnitData(UInt32* p_status) const;
    const RuvTable::RuvInfo* CurrentRuv() const;
    // The current unit's EP entries copied in order into the linear buffer (the EP read
    // index advances by their count).
    UInt32 TakeEpEntries(const pub_MuxDmx::RecEpInfo** entries);
    UInt32 SetRecordingUnitReadSize(UInt32 n);
    // Holds the current unit (with its EP entries from the linear buffer and the recording
    // time of its first unit) back while a division is pending; ER_SAVE_FULL when the save
    // rings have no room for it.
    UInt32 HoldRuv(const RuvTable::RuvInfo& ruv, const pub_MuxDmx::RecEpInfo* entries, const PgParam& pgParam);
    UInt32 HeldRuvCount() const { return (m_saveWrite + kRuvCapacity - m_saveRead) % kRuvCapacity; }
    // The oldest held unit with its EP entries (copied into the linear buffer); false
    // when none is held. Takes it off the save rings.
    bool TakeHeldRuv(RuvTable::RuvInfo* ruv, const pub_MuxDmx::RecEpInfo** entries, PgParam* pgParam);
    void ResetDivideInfo();

    UInt32 EpCapacity() const { return m_epCapacity; }
    bool CompletionPending() const { return mb_completionPending; }

    // One PES data list of the database (id, version, 8 bytes, count, then {offset, size}
    // pairs from the buffer's start) cut into transport packets on `pgPid` and written over
    // the reserved source packets from `writeArea` on, wrapping at the ring's end; the
    // arrival stamp and the sync byte of each packet stay the multiplexer's. At most
    // `roomPackets` packets are written: a list that needs more stops at the room's end
    // (error record 518) and the recording goes on. Nothing is written when the buffer
    // size is below 28 bytes. `continuity` runs on across calls. Returns the packets
    // written.
    static UInt32 WriteGraphicsPackets(const UInt8* buffer, UInt32 bufferSize, UInt16 pgPid, UInt8* continuity,
                                       UInt8* ringTop, UInt32 ringSize, UInt8* writeArea, UInt32 roomPackets);

private:
    UInt32 GetTableWritePointer(BaseList* list, UInt32 read, UInt32 write, UInt32 capacity, UInt8* table,
                                UInt32 entrySize) const;
    bool Post(const char* text);

    UInt32 m_epCapacity;
    std::vector<pub_MuxDmx::RecEpInfo> m_epTable, m_linearEp, m_saveEp;
    std::vector<RuvTable::RuvInfo> m_ruvTable, m_saveRuv;
    std::vector<PgParam> m_savePg;
    std::atomic<UInt32> m_epRead, m_epWrite, m_ruvRead, m_ruvWrite;
    UInt32 m_saveRead, m_saveWrite, m_saveEpRead, m_saveEpWrite;
    bool mb_completionPending;
    UInt32 m_epSinceDivide;
    PostFunc mp_post;
    AlignFunc mp_align;
    void* mp_context;
};
