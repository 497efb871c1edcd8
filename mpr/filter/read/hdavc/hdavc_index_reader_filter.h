// HdAvcIndexReaderFilter: the reader of the index (thumbnail) playback graph. For one content
// of an AVCHD medium (its entry id and a start time offset, or the number of a detected face)
// it asks the medium's AVCHD database where the entry points to show lie, reads only the
// I-picture part of each one from the stream file into the stream cache and offers it to the
// index demultiplexer: the cache areas through the TS output plug, one HdAvcDmxInfo record per
// entry point through the DMX-info plug and one PiReadData record per entry point to the
// picture-information maker. The database decides how many entry points an attribute gives
// (each description says whether another follows). Attributes are taken only while the
// reader is stopped or paused.
//
// Threads: the attribute and face-information calls on the player's thread; the reading on
// the reader's own thread; the TS and DMX-info callbacks on the demultiplexer's. Each list has
// one writer (the reader, at the tail) and one reader (the demultiplexer, at the head).
#pragma once

#include <atomic>

#include "mpr/filter/base_list.h"
#include "mpr/filter/demux/hdavc/hdavc_dmx_info.h"
#include "mpr/filter/read/base/base_movie_reader_filter.h"
#include "mpr/filter/typed_plugs.h"
#include "mpr/player/pi_make_filter.h"

class hdAvcIfo_If;
struct hdAvcIfo_ReadInfo;

struct HdAvcIndexEntryId {
    UInt32 category;
    UInt32 groupId;
    UInt32 contentId;
};

// The face information of a content (24 bytes): the detected face as the database keeps it
// (20 bytes) and the chapter's video resolution.
struct HdAvcIndexFaceInfo {
    UInt32 word0;
    UInt32 word1;
    UInt16 y, x, height, width;
    UInt32 word4;
    UInt16 resolutionH, resolutionV;
};
static_assert(sizeof(HdAvcIndexFaceInfo) == 24, "face information record");

class HdAvcIndexReaderFilter : public BaseMovieReaderFilter {
public:
    struct HdAvcReaderInitParam {
        BaseMovieReaderInitParam base;
        UInt32 streamAddressListSize;  // cache areas held at most (the index player: 0x500)
        UInt32 dmxInfoListSize;        // HdAvcDmxInfo records held at most (128)
        hdAvcIfo_If* const* pp_hdAvcIfo;  // where the medium's database object is kept
    };

    enum Result : UInt32 {
        ER_REJECTED = 0x6b000001,
        ER_NO_ATTRIBUTE = 0x6b000002,
        ER_CACHE_FULL = 0x6b000003,
        ER_UNIT_TOO_LARGE = 0x6b000004,
        ER_ALREADY_OPENED = 0x6b000005,
        ER_SEQUENCE = 0x6b000006,
        ER_OPEN_PB_FILE = 0x6b000009,
        ER_FLUSH_FILE_INFO = 0x6b00000b,
        ER_GET_READ_INFO = 0x6b000014,
        ER_SET_THUMBNAIL_ATTRIBUTE = 0x6b000015,
        ER_SET_FACE_ATTRIBUTE = 0x6b000016,
        ER_GET_FACE_INFO = 0x6b000017,
        ER_GET_RESOLUTION = 0x6b000018,
        ER_PI_WRITE_POINTER = 0x6b000019,
        ER_PI_WRITE_SIZE = 0x6b00001a,
        ER_TS_READ_SIZE = 0x6b00001b,
        ER_DMX_INFO_READ_SIZE = 0x6b00001c,
        ER_TS_COPY = 0x6b00001d,
        ER_TS_TRIM = 0x6b00001e,
        ER_TS_DELETE = 0x6b00001f,
        ER_TS_GET = 0x6b000020,
        ER_LIST_CLEAR = 0x6b000021,
        ER_ADD_STREAM = 0x6b000022,
        ER_TS_COLLECT = 0x6b000023,
        ER_DMX_INFO_COPY = 0x6b000024,
        ER_DMX_INFO_DELETE = 0x6b000025,
        ER_DMX_INFO_CLEAR = 0x6b000026,
        ER_DMX_INFO_ADD = 0x6b000027,
        ER_PI_ENTRY = 0x6b000028,
        ER_REMAIN_SIZE = 0x6b000029,
        ER_REMAIN_SIZE_CHECK = 0x6b00002a,
        ER_FREE = 0x6b00002b,
        ER_FREE_CLEAR = 0x6b00002c,
        ER_CACHE_READ = 0x6b00002d,
        ER_ALIGN_SIZE = 0x6b00002e
    };
    static constexpr UInt32 kLogModule = 112;

    HdAvcIndexReaderFilter(const HdAvcReaderInitParam* p_initParam, ThreadInfo::Tid tid);
    ~HdAvcIndexReaderFilter() override;

    // The content of the next CMD_READY or CMD_PAUSE_RELEASE: a thumbnail at a 90 kHz time
    // offset, or a detected face. Only while stopped or paused with none pending, else
    // "SetReadAttribute() is rejected" and 0x6b000001 (the pending one kept).
    UInt32 SetReadAttribute(const HdAvcIndexEntryId& entryId, UInt64 startTimeOffset);
    UInt32 SetReadAttribute(const HdAvcIndexEntryId& entryId, UInt32 faceNo);
    // The face information a face attribute's CMD_READY read; 0x6b000006 without one.
    UInt32 GetFaceInfo(HdAvcIndexFaceInfo* out);

    HdAvcTsOutputPlug* GetHdAvcTsOutputPlug() { return &m_tsOutputPlug; }
    DMXInfoOutputPlug* GetDMXInfoOutputPlug() { return &m_dmxInfoOutputPlug; }
    PiReadDataOutputPlug* GetPiReadDataOutputPlug() { return &m_piReadDataOutputPlug; }
    UInt32 ConnectHdAvcTsOutputPlug(HdAvcTsInputPlug* input) { return m_tsOutputPlug.Connect(input); }
    UInt32 DisconnectHdAvcTsOutputPlug() { return m_tsOutputPlug.Disconnect(); }
    UInt32 ConnectDMXInfoOutputPlug(DMXInfoInputPlug* input) { return m_dmxInfoOutputPlug.Connect(input); }
    UInt32 DisconnectDMXInfoOutputPlug() { return m_dmxInfoOutputPlug.Disconnect(); }
    UInt32 ConnectPiReadDataOutputPlug(PiReadDataInputPlug* input) { return m_piReadDataOutputPlug.Connect(input); }
    UInt32 DisconnectPiReadDataOutputPlug() { return m_piReadDataOutputPlug.Disconnect(); }

    // For the console and the cases.
    const HdAvcReaderInitParam& InitParam() const { return m_initParam; }
    UInt32 ReadAttributeStatus() const { return m_readAttributeStatus.load(); }  // 0 none, 1 set
    UInt32 HeldAreas() const { return mp_streamAddressList->GetNum(); }
    UInt32 HeldDmxInfo() const { return mp_dmxInfoList->GetNum(); }
    UInt32 TotalReadCount() const { return m_totalReadCnt.load(); }
    // The size of the last HdAvcDmxInfo written (bytes of stream of its entry point).
    UInt32 LastUnitSize() const { return m_lastUnitSize.load(); }

protected:
    UInt32 Ready() override;
    UInt32 Cancel() override;
    UInt32 Run() override;
    UInt32 Stop() override;
    UInt32 PauseRelease() override;
    UInt32 Suspend() override;
    UInt32 Clear() override;
    UInt32 CheckNewReadAttribute(bool* pb_newReadAttribute) override;
    UInt32 CheckNeedToSuspend(bool* pb_needToSuspend) override;
    UInt32 CheckNeedToResume(bool* pb_needToResume) override;
    UInt32 ReadMovie(bool* pb_readEnd, Int32* p_readPerformance) override;

private:
    static UInt32 GetTsReadPointer(BaseList* list, void* owner);
    static UInt32 SetTsReadSize(unsigned long n, void* owner);
    static UInt32 GetDmxInfoReadPointer(BaseList* list, void* owner);
    static UInt32 SetDmxInfoReadSize(unsigned long n, void* owner);

    hdAvcIfo_If* Database() const { return m_initParam.pp_hdAvcIfo != nullptr ? *m_initParam.pp_hdAvcIfo : nullptr; }
    bool Idle() const;
    UInt32 Fail(UInt32 sub, const char* what, UInt32 code, UInt32 line) const;
    UInt32 AcceptAttribute(const HdAvcIndexEntryId& entryId, bool face, UInt64 startTimeOffset, UInt32 faceNo);
    UInt32 ReadFaceInfo();
    UInt32 SetAttributeToDatabase();
    UInt32 ReadStream(BaseList* local);
    UInt32 AddStreamAddressList(BaseList* local);
    UInt32 SetStreamInfo(bool error);
    UInt32 SetDmxInfo(bool error);
    UInt32 SetPiReadData(bool error);
    bool PiEntryOffered(bool* pb_askFailed);
    void FreeAreas(BaseList* list);
    void ClearFaceInfo();
    void PrintReadInfo() const;

    HdAvcReaderInitParam m_initParam;
    HdAvcTsOutputPlug m_tsOutputPlug;
    DMXInfoOutputPlug m_dmxInfoOutputPlug;
    PiReadDataOutputPlug m_piReadDataOutputPlug;

    BaseList* mp_streamAddressList;
    UInt32 m_tsReadOffset = 0;  // the demultiplexer's thread only
    HdAvcDmxInfo* mp_dmxInfoTable;
    UInt32 m_dmxInfoTableWriteIndex = 0;
    BaseList* mp_dmxInfoList;
    BaseList* mp_piReadDataList;

    std::atomic<UInt32> m_readAttributeStatus{0};
    HdAvcIndexEntryId m_entryId{};
    UInt64 m_startTimeOffset = 0;
    UInt32 m_faceNo = 0;
    bool mb_faceAttribute = false;

    hdAvcIfo_ReadInfo* mp_readInfo;
    bool m_readInfoValid = false;
    bool m_cacheFull = false;
    bool mb_pbFileOpen = false;
    UInt32 m_efficFileAccessAlignSize = 0;
    std::atomic<UInt32> m_totalReadCnt{0};
    std::atomic<UInt32> m_lastUnitSize{0};

    UInt16 m_pictureWidth = 0, m_pictureHeight = 0;  // of the attribute's chapter
    HdAvcIndexFaceInfo m_faceInfo{};
    std::atomic<bool> mb_faceInfoValid{false};
};
