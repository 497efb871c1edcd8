// HdAvcReaderFilter: the reading end of the AVCHD movie playback graph. For each step of a
// playback it asks the medium's AVCHD database where the next EP unit lies (file, byte
// address, size of the whole unit and of its leading I-picture part), reads the unit into
// the stream cache and hands it on: the cache areas to the demultiplexer through the TS
// output plug, one HdAvcDmxInfo record per unit through the DMX-info plug and one PiReadData
// record per unit to the picture-information maker. The database decides the play position,
// the EP lookup and the order of clips; the reader adds the reading, the read-ahead bounds,
// the I-picture-only sizing of trick play, the return to full frames at the top of the
// stream in reverse trick play, the read-time levels and the error records.
//
// Threads: the attribute and entry-id operations run on the caller's thread (only while the
// reader is stopped or paused); the reading on the reader's own thread; the TS and DMX-info
// callbacks on the demultiplexer's. Each list has one writer (the reader, at the tail) and one
// reader (the demultiplexer, at the head).
#pragma once

#include <atomic>

#include "mpr/filter/base_list.h"
#include "mpr/filter/demux/hdavc/hdavc_dmx_info.h"
#include "mpr/filter/read/base/base_movie_reader_filter.h"
#include "mpr/filter/read/hdavc/hdavc_reader_mcmd.h"
#include "mpr/filter/typed_plugs.h"
#include "mpr/player/pi_make_filter.h"

class hdAvcIfo_If;
class MoviePlayEtc;
struct hdAvcIfo_ReadInfo;

struct HdAvcEntryId {
    UInt32 category;
    UInt32 groupId;
    UInt32 contentId;
};

struct HdAvcReaderInitParam {
    BaseMovieReaderFilter::BaseMovieReaderInitParam base;
    MoviePlayEtc* p_playEtc;  // may be null
    UInt32 streamBufferOverflowThreshold;   // bytes held in the cache that suspend the reading
    UInt32 streamBufferUnderflowThreshold;  // bytes held at or below which it resumes
    UInt32 streamAddressListSize;           // cache areas held at most
    UInt32 dmxInfoListSize;                 // HdAvcDmxInfo records held at most
    UInt32 dmxInfoListOverflowThreshold;
    UInt32 dmxInfoListUnderflowThreshold;
    hdAvcIfo_If* p_hdAvcIfo;  // the medium's AVCHD database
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
        ER_NO_ATTRIBUTE = 0x55000002,
        ER_CACHE_FULL = 0x55000003,
        ER_UNIT_TOO_LARGE = 0x55000004,
        ER_ALREADY_OPENED = 0x55000005,
        ER_ENTRY_NOT_FOUND = 0x55000006,
        ER_NOT_PLAYABLE = 0x55000007,
        ER_ENTRY_ID_REJECTED = 0x55000008,
        ER_NO_PLAY_ETC = 0x55000009,
        ER_SET_PB_ATTRIBUTE = 0x5500000A,
        ER_CHG_PB_ATTRIBUTE = 0x5500000B,
        ER_OPEN_PB_FILE = 0x5500000C,
        ER_UNREADABLE = 0x5500000E,
        ER_SET_RSM_ATTRIBUTE = 0x55000015,
        ER_GET_RESUME_INFO = 0x55000016,
        ER_GET_READ_INFO = 0x55000018,
        ER_RESUME_TO_POSITION = 0x55000019,
        ER_EDIT_DIVIDE = 0x5500001B,
        ER_PI_WRITE_SIZE = 0x5500001D,
        ER_TS_READ_SIZE = 0x5500001E,
        ER_DMX_INFO_READ_SIZE = 0x5500001F,
        ER_TS_COPY = 0x55000020,
        ER_TS_TRIM = 0x55000021,
        ER_TS_DELETE = 0x55000022,
        ER_TS_GET = 0x55000023,
        ER_LIST_CLEAR = 0x55000024,
        ER_ADD_STREAM = 0x55000025,
        ER_TS_COLLECT = 0x55000026,
        ER_DMX_INFO_COPY = 0x55000027,
        ER_DMX_INFO_DELETE = 0x55000028,
        ER_DMX_INFO_CLEAR = 0x55000029,
        ER_DMX_INFO_ADD = 0x5500002A,
        ER_PI_ENTRY = 0x5500002B,
        ER_REMAIN_SIZE = 0x5500002C,
        ER_REMAIN_SIZE_CHECK = 0x5500002D,
        ER_FREE = 0x5500002E,
        ER_FREE_CLEAR = 0x5500002F,
        ER_CACHE_READ = 0x55000030,
        ER_ALIGN_SIZE = 0x55000031
    };
    static constexpr UInt32 kLogModule = 106;
    // The wait between two resume checks while suspended (milliseconds).
    static constexpr Int32 kSuspendPollMs = 500;
    // Read-time items of the backup store (one byte each).
    static constexpr UInt32 kReadTimeCountItem = 0x1015300;
    static constexpr UInt32 kReadTimeInitialItem = 0x1015400;
    static constexpr UInt32 kReadPerformanceItems[3] = {0x1015500, 0x1015600, 0x1015700};

    HdAvcReaderFilter(const HdAvcReaderInitParam* p_initParam, ThreadInfo::Tid tid);
    ~HdAvcReaderFilter() override;

    // Only while stopped or paused with no attribute pending; else 0x55000001.
    UInt32 SetReadAttribute(const HdAvcReadAttributeEp* p_attribute);
    UInt32 SetReadAttribute(const HdAvcReadAttributeTime* p_attribute);
    UInt32 ChgReadAttribute(const HdAvcChgReadAttribute* p_attribute);
    // The entry being played (from the play side information's resume record); only while
    // stopped or paused (0x55000008), 0x55000009 without play side information.
    UInt32 GetCurrentEntryId(HdAvcEntryId* p_entryId);
    // The database's entry after (forward) or before one; only while stopped or paused.
    UInt32 GetNextEntryId(const HdAvcEntryId* p_entryId, bool b_forward, HdAvcEntryId* p_nextEntryId);

    HdAvcTsOutputPlug* GetHdAvcTsOutputPlug() { return &m_tsOutputPlug; }
    DMXInfoOutputPlug* GetDMXInfoOutputPlug() { return &m_dmxInfoOutputPlug; }
    PiReadDataOutputPlug* GetPiReadDataOutputPlug() { return &m_piReadDataOutputPlug; }
    UInt32 ConnectHdAvcTsOutputPlug(HdAvcTsInputPlug* input) { return m_tsOutputPlug.Connect(input); }
    UInt32 DisconnectHdAvcTsOutputPlug() { return m_tsOutputPlug.Disconnect(); }
    UInt32 ConnectDMXInfoOutputPlug(DMXInfoInputPlug* input) { return m_dmxInfoOutputPlug.Connect(input); }
    UInt32 DisconnectDMXInfoOutputPlug() { return m_dmxInfoOutputPlug.Disconnect(); }
    UInt32 ConnectPiReadDataOutputPlug(PiReadDataInputPlug* input) { return m_piReadDataOutputPlug.Connect(input); }
    UInt32 DisconnectPiReadDataOutputPlug() { return m_piReadDataOutputPlug.Disconnect(); }

    // For the console and the tests.
    const HdAvcReaderInitParam& InitParam() const { return m_initParam; }
    UInt32 ReadAttributeStatus() const { return m_readAttributeStatus; }  // 0 none, 1 set, 2 change, 3 set by time
    const HdAvcReadAttributeEp& EpAttribute() const { return m_epAttribute; }
    UInt32 NumOfEpuForReadTime() const { return m_numOfEpuForReadTime; }
    UInt32 TotalReadEpuTime() const { return m_totalReadEpuTime; }
    UInt32 TotalReadCount() const { return m_totalReadCnt.load(); }
    bool IsTopFullFrameMode() const { return mb_topFullFrame; }
    UInt32 HeldAreas() const { return mp_streamAddressList->GetNum(); }
    UInt32 AreaCapacity() const { return mp_streamAddressList->GetMaxNum(); }
    UInt32 HeldDmxInfo() const { return mp_dmxInfoList->GetNum(); }
    UInt32 DmxInfoCapacity() const { return mp_dmxInfoList->GetMaxNum(); }
    // "HdAvcReaderFilter Info" and the members, on the message channel.
    void Dump() const;
    UInt32 DmxReadSize() const { return m_streamAddressListDmxReadSize; }
    // The level a read of `ms` milliseconds gives (the read-time ring moved on by it).
    Int32 SetReadStreamTime(UInt32 ms);

protected:
    UInt32 Ready() override;
    UInt32 Run() override;
    UInt32 Stop() override;
    UInt32 PauseRelease() override;
    UInt32 Suspend() override;
    UInt32 Clear() override;
    UInt32 CheckNewReadAttribute(bool* pb_newReadAttribute) override;
    UInt32 CheckNeedToSuspend(bool* pb_needToSuspend) override;
    UInt32 CheckNeedToResume(bool* pb_needToResume) override;
    UInt32 ReadMovie(bool* pb_readEnd, Int32* p_readPerformance) override;
    UInt32 GetEditDivideInfo(bool* pb_protect) override;

private:
    static UInt32 GetTsReadPointer(BaseList* list, void* owner);
    static UInt32 SetTsReadSize(unsigned long n, void* owner);
    static UInt32 GetDmxInfoReadPointer(BaseList* list, void* owner);
    static UInt32 SetDmxInfoReadSize(unsigned long n, void* owner);

    bool Idle() const;
    void PrintAttribute() const;
    // The figures of a suspend or resume check, its answer under `label`.
    void PrintNeedCheck(const char* title, const char* label, bool need, UInt32 held, UInt32 errCd) const;
    // The description just read, and a record handed to the demultiplexer.
    void PrintReadInfo() const;
    static void PrintDmxInfo(const HdAvcDmxInfo& d);
    UInt32 Fail(const char* what, UInt32 code, UInt32 line);
    UInt32 ApplyAttribute(UInt32 setDefault);
    UInt32 CachedBytes(UInt32* p_held, UInt32 fallback);
    bool PiEntryOffered(bool* pb_askFailed);
    UInt32 ReadStream(BaseList* local);
    UInt32 ReadStreamRestAll(BaseList* local);
    UInt32 ReadBytes(UInt64 address, UInt32 size, BaseList* local, UInt32* p_read);
    UInt32 AddStreamAddressList(BaseList* local);
    UInt32 EnterTopFullFrame();
    UInt32 SetStreamInfo(bool error);
    UInt32 SetPiReadData(bool error);
    bool FullFrameUnit() const;
    void FreeAreas(BaseList* list);
    void WakeIfDrained();

    HdAvcReaderInitParam m_initParam;
    hdAvcIfo_If* mp_hdAvcIfo;
    MoviePlayEtc* mp_playEtc;
    HdAvcTsOutputPlug m_tsOutputPlug;
    DMXInfoOutputPlug m_dmxInfoOutputPlug;
    PiReadDataOutputPlug m_piReadDataOutputPlug;

    BaseList* mp_streamAddressList;
    UInt32 m_streamAddressListDmxReadSize = 0;  // the demultiplexer's thread only
    UInt32 m_streamAddressListOverflowThreshold;
    HdAvcDmxInfo* mp_dmxInfoTable;
    UInt32 m_dmxInfoTableWriteIndex = 0;
    BaseList* mp_dmxInfoList;
    BaseList* mp_piReadDataList;

    std::atomic<UInt32> m_readAttributeStatus{0};
    HdAvcReadAttributeEp m_epAttribute{};
    Int32 m_epOffset = 0;
    UInt64 m_startTimeOffset = 0;

    UInt32* mp_readEpuTimeTable = nullptr;
    UInt32 m_numOfEpuForReadTime = 32;
    UInt32 m_readEpuTimeTableWriteIndex = 0;
    UInt32 m_totalReadEpuTime = 0;
    UInt32 m_readPerformance[3] = {8000, 10000, 12000};

    hdAvcIfo_ReadInfo* mp_readInfo;
    UInt32 m_readMovieStatus = 0;  // 0 idle, 1 description taken, 2 unit read and described
    bool mb_cacheFullSuspend = false;
    bool mb_restRead = false;  // the rest of a last I-picture unit is in the cache
    UInt32 m_efficFileAccessAlignSize = 0;
    std::atomic<UInt32> m_totalReadCnt{0};
    bool mb_pbFileOpen = false;
    bool mb_topFullFrame = false;
    std::atomic<bool> mb_wakeWhenDrained{false};
};
