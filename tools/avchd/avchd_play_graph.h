// The playing side of the AVCHD demultiplexer for the avchd tool and its cases: the least
// playback operation of the database (the read descriptions of a stream file's units from
// its entry points), the stream reader and the demultiplexer over a stream cache in the
// simulated RAM (ReaderGraph, what `avchd play` runs); for the demultiplexer's own cases a
// feeder that puts each stretch of a stream (from a card file or from memory) into the cache
// with its demultiplex information; and a decoder sink with elementary-stream rings in the
// simulated RAM, where the demultiplexer's DMA descriptors reach them, and information
// tables, which takes each record's bytes out of its ring as a decoder would and hands them on.
#pragma once

#include <atomic>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "ifo/hdavc/hdavc_sequence.h"
#include "mpr/filter/demux/hdavc/hdavc_demultiplex_filter.h"
#include "mpr/filter/demux/hdavc/hdavc_index_demultiplex_filter.h"
#include "mpr/filter/read/hdavc/hdavc_index_reader_filter.h"
#include "mpr/filter/read/hdavc/hdavc_reader_filter.h"
#include "platform/sys/sys.h"

namespace avchdplay {

// The simulated RAM the graph uses (physical), below the DMA zone.
constexpr UInt32 kLinkAreaPhys = 0x16000000;
constexpr UInt32 kLinkAreaSize = 0x100400;
constexpr UInt32 kCachePhys = 0x16200000;
constexpr UInt32 kCacheSize = 87381 * 192;  // whole source packets
constexpr UInt32 kVideoRingPhys = 0x17200000;
constexpr UInt32 kVideoRingSize = 0xC00000;
constexpr UInt32 kAudioRingPhys = 0x17E00000;
constexpr UInt32 kAudioRingSize = 0x100000;

// Where the stream bytes come from.
class Source {
public:
    virtual ~Source() = default;
    // false when the bytes cannot be read.
    virtual bool Read(UInt64 offset, void* buffer, UInt32 length) = 0;
};

class MemorySource : public Source {
public:
    explicit MemorySource(std::vector<UInt8> bytes) : m_bytes(std::move(bytes)) {}
    bool Read(UInt64 offset, void* buffer, UInt32 length) override;
    std::vector<UInt8>& Bytes() { return m_bytes; }

private:
    std::vector<UInt8> m_bytes;
};

// One stretch: its bytes at `offset` of the source (info.size of them) and its record.
struct Step {
    HdAvcDmxInfo info;
    UInt64 offset;
};

// The stretches from one entry point to the next of a stream of `length` bytes (SPNs in
// source packets), the last one marked as the stream's end, then the termination record.
std::vector<Step> steps_of(const std::vector<UInt32>& spns, UInt64 length, const HdAvcDmxInfo& model);

// The PIDs and coding types of the first program of a stream (its PAT and PMT among the first
// packets); false when there is none.
bool stream_types(Source* source, UInt64 length, HdAvcDmxInfo* info);

// The least playback operation of the database: the read descriptions of one stream file
// of the card, a unit from one entry point to the next (SPNs in source packets, the stream
// `length` bytes long), with the stream's PIDs and coding types, the frame duration and
// each unit's I-picture part (the whole unit, where none is known). An attribute starts at
// the top; a reverse one (a negative skip) at the last unit, going down.
class EpListSequence : public hdAvcIfo_dummySequence {
public:
    EpListSequence(const std::vector<UInt32>& spns, UInt64 length, const HdAvcDmxInfo& model, UInt32 handle,
                   const char* fileName);
    UInt32 FlushFileInfo() override { return 0; }
    UInt32 SetPBAttribute(UInt32 pbType, UInt32 codingType, Int32 skipFrame, UInt32 noSkipEp,
                          const pub_EntryId::EntryId* entry, Int32 startPoint, UInt32 flags,
                          const pub_EntryId::EntryId* endEntry, Int32 endPoint) override;
    UInt32 SetTimeOffsetPBAttribute(UInt32 codingType, Int32 skipFrame, UInt32 noSkipEp,
                                    const pub_EntryId::EntryId* entry, UInt64 startOffset, UInt8 playLastEp) override;
    UInt32 GetResumeInfo(hdAvcIfo_EntryResumeInfo* record) override;
    UInt32 ResumeInfoToPlayPosition(const hdAvcIfo_EntryResumeInfo* resume, pub_EntryId::EntryId* entry) override;
    UInt32 OpenPBFile() override;
    UInt32 ClosePBFile() override;
    UInt32 GetReadInfo(hdAvcIfo_ReadInfo* info) override;
    // Index playback: the one unit whose entry point is the last at or before the time offset
    // from the first entry point (90 kHz; the times given by SetTimes, else 3003 a unit); a
    // face attribute names the unit by the face number.
    UInt32 SetThumbnailPBAttribute(const pub_EntryId::EntryId* entry, UInt64 startTimeOffset) override;
    UInt32 SetFacePBAttribute(const pub_EntryId::EntryId* entry, UInt32 face) override;
    UInt32 GetDetectedFaceInfo(const pub_EntryId::EntryId* entry, UInt32 face, void* info) override;
    UInt32 GetChapterVideoResolution(const pub_EntryId::EntryId* entry, UInt16* width, UInt16* height) override;

    // For cases: the I-picture part of unit i (bytes); a code every read description fails with.
    void SetOnlyI(size_t i, UInt32 bytes) { if (i < m_units.size()) m_units[i].onlyI = bytes; }
    void SetFailure(UInt32 code) { m_failure = code; }
    size_t Units() const { return m_units.size(); }
    // The presentation times of the entry points, one a unit.
    void SetTimes(const std::vector<UInt64>& times) { m_times = times; }
    UInt32 Given() const { return m_given; }

private:
    struct Unit {
        UInt64 address;
        UInt32 size, onlyI;
    };
    std::vector<Unit> m_units;
    HdAvcDmxInfo m_model;
    UInt32 m_handle;
    char m_fileName[11];
    Int32 m_skip = 0;
    size_t m_next = 0;
    bool mb_open = false;
    UInt32 m_failure = 0;
    UInt32 m_given = 0;
    std::vector<UInt64> m_times;
    bool mb_single = false;  // index playback: one unit an attribute
};

// The demultiplexer cases' reader side: each step's bytes are read into the cache when the
// demultiplexer asks for the next record and the cache has room for them.
class Feeder {
public:
    Feeder(Source* source, std::vector<Step> steps);
    Feeder(const Feeder&) = delete;
    Feeder& operator=(const Feeder&) = delete;

    HdAvcTsOutputPlug m_ts;
    DMXInfoOutputPlug m_dmxInfo;
    bool Failed() const { return mb_failed; }
    // For cases: the first cache area offered is cut this many bytes into the stream (the
    // rest follows as a second area).
    void ShortFirstArea(UInt32 bytes) { m_shortArea = bytes; }

private:
    static UInt32 TsReadPointer(BaseList* list, void* owner);
    static UInt32 TsReadSize(unsigned long n, void* owner);
    static UInt32 InfoReadPointer(BaseList* list, void* owner);
    static UInt32 InfoReadSize(unsigned long n, void* owner);
    void Fill();

    Source* mp_source;
    std::vector<Step> m_steps;
    size_t m_next = 0;
    std::deque<HdAvcDmxInfo> m_offered;
    UInt8* mp_cache;
    UInt32 m_read = 0, m_used = 0;
    UInt32 m_shortArea = 0;
    bool mb_failed = false;
};

// What reached the decoder: the elementary-stream bytes as they are committed, in ring
// order, and the records.
class Listener {
public:
    virtual ~Listener() = default;
    virtual void OnVideoBytes(const UInt8* bytes, UInt32 n) = 0;
    virtual void OnAudioBytes(const UInt8* bytes, UInt32 n) = 0;
    virtual void OnVideo(const DecodeVideoInfo& info) = 0;
    virtual void OnAudio(const DecodeAudioInfo& info) = 0;
    virtual void OnPi(const PiDemuxData& data) = 0;
};

// The decoder's side.
class DecoderSink {
public:
    explicit DecoderSink(Listener* listener);
    DecoderSink(const DecoderSink&) = delete;
    DecoderSink& operator=(const DecoderSink&) = delete;

    VideoEsInputPlug m_videoEs;
    AudioEsInputPlug m_audioEs;
    DecodeVideoInfoInputPlug m_videoInfo;
    DecodeAudioInfoInputPlug m_audioInfo;
    PiDemuxDataInputPlug m_pi;
    PiReadDataInputPlug m_piRead;  // the reader's unit records, taken at once
    UInt32 PiUnits() const { return m_piUnits.load(); }
    UInt32 ReadUnits() const { return m_readUnits.load(); }
    UInt32 ReadErrors() const { return m_readErrors.load(); }
    // Every byte committed is described by the records.
    bool Settled() const { return m_video.described == m_video.committed && m_audio.described == m_audio.committed; }
    // A record that describes more bytes than were committed, or a commit past the room.
    bool Failed() const { return mb_failed; }
    // For cases: fewer information slots offered at a time.
    void SetSlots(UInt32 slots) { m_slots = slots; }
    // For cases: at most this many bytes of each ring offered at a time (0: all that is free).
    void SetEsLimit(UInt32 bytes) { m_esLimit = bytes; }

    static constexpr UInt32 kSlots = 64;

private:
    // A decoder's ring: the bytes are taken out as they are committed.
    struct Ring {
        UInt8* base = nullptr;
        UInt32 size = 0;
        UInt32 write = 0;
        UInt64 committed = 0;  // in all
        UInt64 described = 0;  // by the records
    };
    static UInt32 RingAreas(const Ring& ring, UInt32 limit, BaseList* list);
    // The commit of n bytes: handed to `put` in ring order; false past the ring.
    bool Commit(Ring& ring, unsigned long n, bool video);
    static UInt32 VideoEsPointer(BaseList* list, void* owner);
    static UInt32 VideoEsSize(unsigned long n, void* owner);
    static UInt32 AudioEsPointer(BaseList* list, void* owner);
    static UInt32 AudioEsSize(unsigned long n, void* owner);
    static UInt32 VideoInfoPointer(BaseList* list, void* owner);
    static UInt32 VideoInfoSize(unsigned long n, void* owner);
    static UInt32 AudioInfoPointer(BaseList* list, void* owner);
    static UInt32 AudioInfoSize(unsigned long n, void* owner);
    static UInt32 PiPointer(BaseList* list, void* owner);
    static UInt32 PiSize(unsigned long n, void* owner);
    static UInt32 PiReadPointer(BaseList* list, void* owner);
    static UInt32 PiReadSize(unsigned long n, void* owner);

    Listener* mp_listener;
    PiReadData m_piReadSlot;
    std::atomic<UInt32> m_piUnits{0}, m_readUnits{0}, m_readErrors{0};
    Ring m_video, m_audio;
    DecodeVideoInfo m_videoSlots[kSlots];
    DecodeAudioInfo m_audioSlots[kSlots];
    PiDemuxData m_piSlot;
    UInt32 m_slots = kSlots;
    UInt32 m_esLimit = 0;
    bool mb_failed = false;
};

// The stream reader, on a stream cache in the simulated RAM, and the demultiplexer from it
// to a decoder sink: Play runs one playback of the database's descriptions to its read end
// and until the demultiplexer has handed on every unit read.
class ReaderGraph {
public:
    ReaderGraph() = default;
    ~ReaderGraph();
    ReaderGraph(const ReaderGraph&) = delete;
    ReaderGraph& operator=(const ReaderGraph&) = delete;
    // 0, or the first step that failed. `cacheSize` 0: the whole cache area.
    UInt32 Build(dfs_If* dfs, hdAvcIfo_If* database, DecoderSink* sink, bool audio, UInt32 cacheSize = 0);
    // 0 at the read end with every unit handed on, else the code of the refusal or error.
    UInt32 Play(const HdAvcReadAttributeEp& attribute, int timeoutMs);

    HdAvcReaderFilter* mp_reader = nullptr;
    HdAvcDemultiplexFilter* mp_dmx = nullptr;
    DecoderSink* mp_sink = nullptr;
    std::vector<UInt32> m_readerEvents;  // the reader's events and completions, in order
    std::vector<UInt32> m_readerCodes;

private:
    static Int32 ReaderEvent(unsigned long id, unsigned long event, void* param, unsigned long size, bool sync,
                             void* context);
    static Int32 DmxEvent(unsigned long id, unsigned long event, void* param, unsigned long size, bool sync,
                          void* context);
    UInt32 Command(UInt32 command, int timeoutMs);
    sys::Mutex m_mutex;
    std::atomic<UInt32> m_dmxRun{0}, m_dmxEnd{0};
    std::atomic<bool> mb_dmxAnswered{false}, mb_dmxEnded{false};
};

// The index playback pair: the index reader on a stream cache in the simulated RAM, the
// index demultiplexer from it to a decoder sink. Show runs one attribute: the reader reads
// the database's entry points, the demultiplexer runs once per entry point.
class IndexGraph {
public:
    IndexGraph() = default;
    ~IndexGraph();
    IndexGraph(const IndexGraph&) = delete;
    IndexGraph& operator=(const IndexGraph&) = delete;
    // 0, or the first step that failed. `database` is where the medium's object is kept.
    UInt32 Build(dfs_If* dfs, hdAvcIfo_If* const* database, DecoderSink* sink, UInt32 cacheSize = 0);
    // The demultiplexer alone, fed by `feeder` (no reader); `pi` false leaves its
    // picture-information output open.
    UInt32 BuildFed(Feeder* feeder, DecoderSink* sink, bool pi = true);
    // The thumbnail at the time offset (or, with `face`, the face of that number): 0 when the
    // demultiplexer finished its unit, else the code of the refusal or of the error.
    UInt32 Show(const HdAvcIndexEntryId& entry, UInt64 startTimeOffset, bool face, UInt32 faceNo, int timeoutMs);
    // A reader command and its completion code (E_CMD_TIMEOUT without one).
    UInt32 Command(UInt32 command, int timeoutMs);
    // The demultiplexer's run of one unit: 0 at its end, else its error.
    UInt32 DemultiplexOne(int timeoutMs);

    HdAvcIndexReaderFilter* mp_reader = nullptr;
    HdAvcIndexDemultiplexFilter* mp_dmx = nullptr;
    std::vector<UInt32> m_readerEvents;
    std::vector<UInt32> m_readerCodes;

private:
    static Int32 ReaderEvent(unsigned long id, unsigned long event, void* param, unsigned long size, bool sync,
                             void* context);
    static Int32 DmxEvent(unsigned long id, unsigned long event, void* param, unsigned long size, bool sync,
                          void* context);
    void MakeDemultiplexer();
    sys::Mutex m_mutex;
    std::atomic<UInt32> m_dmxRun{0}, m_dmxEnd{0}, m_dmxEndEvent{0};
    std::atomic<bool> mb_dmxAnswered{false}, mb_dmxEnded{false};
};

// The demultiplexer between the two; Run demultiplexes to the termination record.
class PlayGraph {
public:
    PlayGraph() = default;
    ~PlayGraph();
    PlayGraph(const PlayGraph&) = delete;
    PlayGraph& operator=(const PlayGraph&) = delete;
    // 0, or the first connection that failed; the audio outputs stay open when `audio` is false.
    UInt32 Build(Feeder* feeder, DecoderSink* sink, bool audio = true);
    // The run command and the wait for its end: 0 at the complete event, else the code of
    // the refusal or of the error event.
    UInt32 Run(int timeoutMs);
    // The event that ended the last run (6, 7 or 8), 0 for none.
    UInt32 EndEvent() const { return m_endEvent; }

    HdAvcDemultiplexFilter* mp_dmx = nullptr;

private:
    static Int32 Event(unsigned long id, unsigned long event, void* param, unsigned long size, bool sync,
                       void* context);
    std::atomic<UInt32> m_runResult{0}, m_endResult{0}, m_endEvent{0};
    std::atomic<bool> mb_answered{false}, mb_done{false};
};

}  // namespace avchdplay
