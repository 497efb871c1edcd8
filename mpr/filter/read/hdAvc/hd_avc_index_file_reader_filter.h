// HdAvcIndexFileReaderFilter: a stand-in for the AVCHD index reader (HdAvcIndexReaderFilter)
// that index playback still uses: it reads no clip information and no transport stream. Each
// content is an H.264 Annex B file that the content table names by entry id; for the
// content of its read attribute the reader takes the group of pictures at the wanted time (the face form: the
// first one) and hands it on as one unit: one PiReadData record to the play-index maker and
// the unit's intra picture (with the parameter sets ahead of it) with one DMXInfo record to
// the index demultiplexer. Commands 0x1001-0x1007 are answered by a callback of the same
// type whose data begins with the result word; a read ends with EVT_READ_END.
//
// Threads: the commands, the attributes and the table from any thread; the reading on the
// filter's own thread.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "mpr/filter/base_filter.h"
#include "mpr/filter/read/base/base_movie_reader_filter.h"
#include "mpr/filter/read/hdAvc/hd_avc_index_reader_filter.h"
#include "mpr/filter/typed_plugs.h"
#include "mpr/player/pi_make_filter.h"
#include "platform/sys/sys.h"

// One unit as the reader hands it to the demultiplexer (the DMXInfo record).
struct HdAvcIndexDmxInfo {
    UInt32 bytes;       // of the unit in the transport-stream area
    UInt32 pictureTime; // 90 kHz time of the unit's intra picture
    HdAvcIndexEntryId entryId;
};

class HdAvcIndexFileReaderFilter : public BaseThreadFilter {
public:
    enum Command : UInt32 {
        CMD_READY = 0x1001, CMD_CANCEL = 0x1002, CMD_RUN = 0x1003, CMD_STOP = 0x1004, CMD_PAUSE = 0x1005,
        CMD_PAUSE_RELEASE = 0x1006, CMD_CLEAR = 0x1007
    };
    enum Event : UInt32 { EVT_ERROR = 0x2001, EVT_READ_END = 0x2002, EVT_READ_PERFORMANCE = 0x2003 };
    enum Result : UInt32 {
        ER_REJECTED = 0x6B000001,
        ER_COMMAND = 0x6B000002,
        ER_NO_CONTENT = 0x6B000003,   // the entry is not in the table, or its file holds no picture
        ER_UNREADABLE = 0x6B000004,   // the file cannot be read
        ER_SEQUENCE = 0x6B000006,
        ER_PLUG = 0x6B000007,         // a plug is not connected or gives no room
    };
    enum Mode : UInt32 { MODE_STOP = 0, MODE_READY = 1, MODE_RUN = 2, MODE_READ_END = 3, MODE_PAUSE = 4 };

    HdAvcIndexFileReaderFilter(const BaseMovieReaderFilter::BaseMovieReaderInitParam& param, ThreadInfo::Tid tid);
    ~HdAvcIndexFileReaderFilter() override;
    void Terminate() override;

    // The command queued: 0; another command ER_COMMAND, a full queue ER_REJECTED.
    UInt32 Control(UInt32 command) override;
    UInt32 Main() override;

    // The content of the next CMD_READY or CMD_PAUSE_RELEASE, by face number or by time
    // offset (90 kHz); only while stopped or paused with none pending, else
    // "SetReadAttribute() is rejected" and ER_REJECTED.
    UInt32 SetReadAttribute(const HdAvcIndexEntryId& entryId, UInt32 faceNo);
    UInt32 SetReadAttribute(const HdAvcIndexEntryId& entryId, UInt64 startTimeOffset);
    // The face information of the content read last; ER_SEQUENCE with "GetFaceInfo()
    // ER_SEQUENCE" before one was read.
    UInt32 GetFaceInfo(HdAvcIndexFaceInfo* out);

    HdAvcTsOutputPlug* GetHdAvcTsOutputPlug() { return &m_tsPlug; }
    DMXInfoOutputPlug* GetDMXInfoOutputPlug() { return &m_dmxInfoPlug; }
    UInt32 ConnectPiReadDataOutputPlug(PiReadDataInputPlug* input) { return m_piReadPlug.Connect(input); }

    // ---- the content table (process-wide) and the errors asked for -------------------------
    static void SetContentFile(const HdAvcIndexEntryId& entryId, const std::string& path);
    static void ClearContentFiles();
    // The next answer of the command (0x1001-0x1007) carries the code, once.
    static void FailNextCommand(UInt32 command, UInt32 code);
    // The read of the entry ends with EVT_ERROR and the code instead of its read end.
    static void FailRead(const HdAvcIndexEntryId& entryId, UInt32 code);
    static void ClearFaults();

    UInt32 GetModeNow() const { return m_mode.load(); }
    const BaseMovieReaderFilter::BaseMovieReaderInitParam& InitParam() const { return m_initParam; }

private:
    struct Content {
        std::vector<UInt8> unit;  // parameter sets and the intra picture
        UInt32 width = 0, height = 0;
        bool progressive = true;
        UInt32 pictureTime = 0;  // 90 kHz
        UInt32 frameRateCode = 3;
    };
    struct Attribute {
        HdAvcIndexEntryId entryId;
        bool timeForm;
        UInt32 faceNo;
        UInt64 startTimeOffset;
    };

    void Answer(UInt32 command, UInt32 code);
    UInt32 TakeAttribute();
    UInt32 Load(const Attribute& a, Content* out);
    UInt32 Read();
    bool WaitRoom(BaseOutputPlug* plug, UInt32 bytes, BaseList* list);
    static UInt32 TakeFault(UInt32 command);

    BaseMovieReaderFilter::BaseMovieReaderInitParam m_initParam;
    HdAvcTsOutputPlug m_tsPlug;
    DMXInfoOutputPlug m_dmxInfoPlug;
    PiReadDataOutputPlug m_piReadPlug;
    std::atomic<UInt32> m_mode{MODE_STOP};
    sys::Mutex m_mutex;
    bool mb_attributePending = false;
    Attribute m_attribute{};
    Attribute m_current{};
    Content m_content;
    bool mb_faceKnown = false;
    HdAvcIndexFaceInfo m_face{};
    bool mb_ended = false;
};
