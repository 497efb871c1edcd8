// HdAvcIndexFileDemultiplexFilter: a stand-in for the AVCHD index demultiplexer
// (HdAvcIndexDemultiplexFilter) that index playback still uses, without a transport stream.
// Its two inputs take the index reader's units (bytes and one DMXInfo record each); one CMD_DMX_RUN demultiplexes one unit: its bytes into the
// movie decoder's video ring, one stream info entry and a PI marker into its info table,
// and one PiDemuxData record to the play-index maker, then the demux end (callback 6). A
// content may be given a stream error on demand (callback 7, 8 or 9 in place of the end).
//
// Threads: commands from any thread; the inputs on the reader's thread; the work on the
// filter's own thread.
#pragma once

#include <atomic>
#include <deque>
#include <vector>

#include "mpr/filter/base_filter.h"
#include "mpr/filter/read/hdAvc/hd_avc_index_file_reader_filter.h"
#include "mpr/filter/typed_plugs.h"
#include "mpr/player/pi_make_filter.h"
#include "platform/sys/sys.h"

class HdAvcIndexFileDemultiplexFilter : public BaseThreadFilter {
public:
    enum Command : UInt32 { CMD_DMX_RUN = 4, CMD_DMX_STOP = 5 };
    enum Event : UInt32 {
        CB_RUN = 4, CB_STOP = 5, EVT_DEMUX_END = 6, EVT_ERROR = 7, EVT_INTERNAL_ERROR = 8, EVT_SCRAMBLE = 9
    };
    enum Result : UInt32 { ER_CONTROL = 0x5b000001, ER_CONTROL_CODE = 0x5b000002, ER_PLUG = 0x5b000003 };
    static constexpr UInt32 kConfigWords = 11;
    static constexpr UInt32 kBufferBytes = 8u << 20;  // what the reader may have handed and not yet taken
    static constexpr UInt32 kInfoSlots = 40;

    HdAvcIndexFileDemultiplexFilter(ThreadInfo::Tid tid, const UInt32 config[kConfigWords]);
    ~HdAvcIndexFileDemultiplexFilter() override;
    void Terminate() override;

    UInt32 Control(UInt32 command) override;
    UInt32 Main() override;

    UInt32 ConnectHdAvcTsInputPlug(HdAvcTsOutputPlug* output) { return mp_tsPlug->Connect(output); }
    UInt32 ConnectDMXInfoInputPlug(DMXInfoOutputPlug* output) { return mp_dmxInfoPlug->Connect(output); }
    UInt32 ConnectVideoEsOutputPlug(VideoEsInputPlug* input) { return m_videoEsPlug.Connect(input); }
    UInt32 ConnectDecodeVideoInfoOutputPlug(DecodeVideoInfoInputPlug* input) { return m_videoInfoPlug.Connect(input); }
    UInt32 ConnectPiDemuxDataOutputPlug(PiDemuxDataInputPlug* input) { return m_piDemuxPlug.Connect(input); }

    // The demultiplexing of the entry ends with the event (7, 8 or 9) and the code.
    static void FailContent(const HdAvcIndexEntryId& entryId, UInt32 event, UInt32 code);
    static void ClearFaults();

    const UInt32* Config() const { return m_config; }
    UInt32 GetUnitsWaiting();

private:
    struct Unit {
        HdAvcIndexDmxInfo info;
        std::vector<UInt8> bytes;
    };
    static UInt32 GetTsWritePointer(BaseList* list, void* owner);
    static UInt32 SetTsWriteSize(unsigned long n, void* owner);
    static UInt32 GetDmxInfoWritePointer(BaseList* list, void* owner);
    static UInt32 SetDmxInfoWriteNum(unsigned long n, void* owner);
    void Answer(UInt32 event, UInt32 code);
    // One unit through the outputs: 0, ER_PLUG, or a fault's event (high word) and code.
    UInt32 Demux(const Unit& unit, UInt32* event);
    bool WriteBytes(const std::vector<UInt8>& bytes);
    bool WriteInfo(UInt8 type, UInt32 length);

    UInt32 m_config[kConfigWords] = {};
    HdAvcTsInputPlug* mp_tsPlug;
    DMXInfoInputPlug* mp_dmxInfoPlug;
    VideoEsOutputPlug m_videoEsPlug;
    DecodeVideoInfoOutputPlug m_videoInfoPlug;
    PiDemuxDataOutputPlug m_piDemuxPlug;
    sys::Mutex m_mutex;
    std::vector<UInt8> m_tsArea;       // the reader writes a unit's bytes here
    UInt32 m_tsWritten = 0;
    HdAvcIndexDmxInfo m_infoSlot{};    // and then its record here
    std::deque<Unit> m_units;          // handed over, not yet demultiplexed
    UInt32 m_queuedBytes = 0;
    bool mb_ended = false;
    UInt32 m_runsWaiting = 0;
};
