// The encoder's and the writer's sides of the AVCHD multiplexer for the avchd tool and its
// cases: elementary streams read from host files with their frame lists (one line per
// access unit "pts,dts,size,flags", as ffprobe prints a stream's packets) and offered in
// the encoder's place through windows in the simulated RAM, where the multiplexer's DMA
// descriptors reach them; and a stand-in writer that offers the output ring and the record
// entries and hands every completed recording unit's bytes to a listener.
#pragma once

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "mpr/filter/mux/hdavc/hdavc_ipic_multiplex_filter.h"
#include "mpr/filter/mux/hdavc/hdavc_multiplex_filter.h"

namespace avchdmux {

struct Frame {
    UInt64 pts, dts;  // 90 kHz, 33 bits
    UInt32 size;
    bool key;
};

struct Input {
    std::string videoPath, audioPath;
    std::vector<Frame> video, audio;
    bool mpeg2 = false;
    UInt32 channels = 2;
};

// The streams and their lists; false with the reason (a list that disagrees with its
// stream, a frame of 0 or more than 3,750,000 bytes, a stream that is not H.264, MPEG-2 or
// AC-3).
bool open_input(const std::string& video, const std::string& audio, Input* in, std::string* error);

// The multiplexing parameter of a recording of `in`, its start stamps from the first lines.
MultiplexMuxParam mux_param(const Input& in, bool pal, UInt32 divideSize, bool pg);

// The simulated RAM the graph uses (physical), below the DMA zone.
constexpr UInt32 kLinkAreaPhys = 0x16000000;
constexpr UInt32 kLinkAreaSize = 0x100400;
constexpr UInt32 kTsRingPhys = 0x16200000;
constexpr UInt32 kTsRingSize = 0x1000000;
constexpr UInt32 kVideoWindowPhys = 0x17200000;
constexpr UInt32 kVideoWindowSize = 0xC00000;
constexpr UInt32 kAudioWindowPhys = 0x17E00000;
constexpr UInt32 kAudioWindowSize = 0x100000;

// The encoder's side: information records and stream bytes, released as the multiplexer
// reports what it took.
class Feeder {
public:
    Feeder();
    ~Feeder();
    Feeder(const Feeder&) = delete;
    Feeder& operator=(const Feeder&) = delete;
    bool Open(const Input& in, std::string* error);
    // For cases: the records as offered (a field pair's first fields marked, for example),
    // and a hold that offers no information records at all.
    std::vector<HdAvcMultiplexFilter::VideoInfoRecord>& VideoRecords() { return m_videoRecords; }
    void Hold(bool hold) { mb_hold = hold; }

    EncodeVideoInfoOutputPlug m_videoInfo;
    EncodeAudioInfoOutputPlug m_audioInfo;
    VideoEsOutputPlug m_videoEs;
    AudioEsOutputPlug m_audioEs;

private:
    struct Window {
        UInt8* base = nullptr;
        UInt32 capacity = 0;
        UInt64 start = 0;  // stream position of base[0]
        UInt32 fill = 0;
        UInt64 taken = 0;  // stream position released
        FILE* file = nullptr;
        void Append();
        void Slide();
        bool Holds(UInt64 end) const { return end <= start + fill; }
    };
    static UInt32 VideoInfo(BaseList* list, void* owner);
    static UInt32 AudioInfo(BaseList* list, void* owner);
    static UInt32 VideoEs(BaseList* list, void* owner);
    static UInt32 AudioEs(BaseList* list, void* owner);
    static UInt32 ReleaseVideo(unsigned long n, void* owner);
    static UInt32 ReleaseAudio(unsigned long n, void* owner);
    static UInt32 Ignore(unsigned long, void*) { return 0; }

    std::vector<HdAvcMultiplexFilter::VideoInfoRecord> m_videoRecords;
    std::vector<HdAvcMultiplexFilter::AudioInfoRecord> m_audioRecords;
    std::vector<UInt64> m_videoEnds, m_audioEnds;  // stream position of each frame's end
    size_t m_videoTaken = 0, m_audioTaken = 0;
    Window m_video, m_audio;
    std::atomic<bool> mb_hold{false};
};

// What becomes of the multiplexer's output.
class Listener {
public:
    virtual ~Listener() = default;
    virtual void OnEp(const pub_MuxDmx::RecEpInfo& info) = 0;
    virtual void OnRuv(const RuvTable::RuvInfo& info) = 0;
    // The bytes of each recording unit at its record (the multiplexer commits them first).
    virtual bool OnStream(const UInt8* bytes, UInt32 n) = 0;
};

// The writer's side: the output ring in RAM, one EP and one RUV entry offered at a time.
class Sink {
public:
    explicit Sink(Listener* listener);
    Sink(const Sink&) = delete;
    Sink& operator=(const Sink&) = delete;

    HdAvcTsInputPlug m_ts;
    EpInfoInputPlug m_ep;
    RuvInfoInputPlug m_ruv;
    bool Failed() const { return mb_failed; }

private:
    static UInt32 TsWritePointer(BaseList* list, void* owner);
    static UInt32 TsWriteSize(unsigned long n, void* owner);
    static UInt32 EpWritePointer(BaseList* list, void* owner);
    static UInt32 EpWriteSize(unsigned long n, void* owner);
    static UInt32 RuvWritePointer(BaseList* list, void* owner);
    static UInt32 RuvWriteSize(unsigned long n, void* owner);

    Listener* mp_listener;
    UInt8* mp_ring;
    UInt32 m_write = 0, m_read = 0, m_used = 0;
    pub_MuxDmx::RecEpInfo m_epSlot{};
    RuvTable::RuvInfo m_ruvSlot{};
    bool mb_failed = false;
};

// The multiplexer between the two; Run multiplexes one recording to its end.
class MuxGraph {
public:
    MuxGraph() = default;
    ~MuxGraph();
    MuxGraph(const MuxGraph&) = delete;
    MuxGraph& operator=(const MuxGraph&) = delete;
    // 0, or the first connection that failed. `sink` may be null when the plugs of
    // another writer are connected by the caller.
    UInt32 Build(Feeder* feeder, Sink* sink);
    // SetParam, run and stop; the multiplexer's result (0 when the recording ended).
    UInt32 Run(const MultiplexMuxParam& param, int timeoutMs);
    // Run's steps apart: the run command alone, and the wait for its end.
    void Start();
    UInt32 Wait(int timeoutMs);
    bool Done() const { return mb_done; }

    HdAvcMultiplexFilter* mp_mux = nullptr;

private:
    static Int32 Event(unsigned long id, unsigned long event, void* param, unsigned long size, bool sync,
                       void* context);
    std::atomic<UInt32> m_runResult{0}, m_errorResult{0}, m_stopResult{0};
    std::atomic<bool> mb_done{false};
};

// A disc-menu page of one I picture: the page multiplexer between the encoder's side (fed
// with the picture as its one frame) and an output of the page's packet count.
struct Page {
    std::vector<UInt8> bytes;
    pub_MuxDmx::RecEpInfo ep{};
    RuvTable::RuvInfo ruv{};
};
// The page's output in RAM and its one EP and one RUV slot; the bytes are taken as they are
// committed, the records counted.
class PageSink {
public:
    explicit PageSink(Page* page);
    PageSink(const PageSink&) = delete;
    PageSink& operator=(const PageSink&) = delete;
    HdAvcTsInputPlug ts;
    EpInfoInputPlug ep;
    RuvInfoInputPlug ruv;
    UInt32 eps = 0, ruvs = 0;

private:
    static UInt32 TsPointer(BaseList* list, void* owner);
    static UInt32 TsSize(unsigned long n, void* owner);
    static UInt32 EpPointer(BaseList* list, void* owner);
    static UInt32 EpSize(unsigned long n, void* owner);
    static UInt32 RuvPointer(BaseList* list, void* owner);
    static UInt32 RuvSize(unsigned long n, void* owner);
    UInt8* mp_ring;
    Page* mp_page;
};

// One page on a page multiplexer: the run and stop commands and the wait for the stop's
// answer; 0, or the run's refusal, the error event's code or a timeout's.
class PageRun {
public:
    explicit PageRun(HdAvcIpicMultiplexFilter* mux);
    ~PageRun();  // the multiplexer's callback goes back to the base's
    PageRun(const PageRun&) = delete;
    PageRun& operator=(const PageRun&) = delete;
    UInt32 Run(int timeoutMs);

private:
    static Int32 Event(unsigned long id, unsigned long event, void* param, unsigned long size, bool sync,
                       void* context);
    HdAvcIpicMultiplexFilter* mp_mux;
    std::atomic<UInt32> m_run{0}, m_error{0};
    std::atomic<bool> mb_done{false};
};

// The page's parameter: its picture at 1 s (PTS = DTS), the clock 0.1 s before it, room
// for `graphicsPackets` graphics packets, the page whole 1,024-packet blocks.
IpicMultiplexMuxParam page_param(UInt32 pictureSize, bool pal, bool mpeg2, UInt32 graphicsPackets);
// 0 with the page, else the multiplexer's code (or a timeout's).
UInt32 make_page(const Input& picture, const IpicMultiplexMuxParam& param, Page* page, int timeoutMs);
// The same page handed to other inputs (the menu-picture writer's): 0, or the code.
UInt32 make_page(const Input& picture, const IpicMultiplexMuxParam& param, HdAvcTsInputPlug* ts, EpInfoInputPlug* ep,
                 RuvInfoInputPlug* ruv, int timeoutMs);

}  // namespace avchdmux
