// The encoder's side of an MP4 recording graph for tools and tests: a movie's samples read
// with the MP4 library and offered to the multiplexer as the encoder offers them (one
// parameter-set entry, pictures, audio frames, a termination entry at each end).
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "mpr/filter/mux/mp4/mp4_multiplex_filter.h"
#include "mpr/filter/write/mp4/mp4_movie_writer_filter.h"

namespace mp4feed {

// Stream bytes: grown without clearing, as every byte is read from the movie file before use
// (the clearing of a long movie's bytes cost more than reading them).
template <class T>
struct UninitializedAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UninitializedAllocator<U>;
    };
    UninitializedAllocator() = default;
    template <class U>
    UninitializedAllocator(const UninitializedAllocator<U>&) {}
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
using Bytes = std::vector<UInt8, UninitializedAllocator<UInt8>>;

struct Sample {
    UInt32 offset;  // into the stream bytes
    UInt32 size;
    UInt32 dts;  // 90 kHz
    UInt32 pts;
    bool sync;
    UInt64 fileOffset;  // in the movie file
};

class MovieSource;

// The encoder's side of the graph: information entries and stream bytes, released as the
// multiplexer reports what it took. The bytes are all held (fill_feeder), or are read from
// the movie file into a ring of each stream by a thread of the feeder's own, ahead of the
// multiplexer, as the encoder fills its buffer while the multiplexer copies (stream_feeder):
// an entry is offered once its bytes are in the ring, and ring bytes are read over only
// once the multiplexer has released their entries (it holds no pointer into them then).
class Feeder {
public:
    Feeder()
        : m_videoInfo(&VideoInfo, &ReleaseVideo, this), m_audioInfo(&AudioInfo, &ReleaseAudio, this),
          m_videoEs(&VideoEs, &Ignore, this), m_audioEs(&AudioEs, &Ignore, this) {}
    ~Feeder();
    Feeder(const Feeder&) = delete;
    Feeder& operator=(const Feeder&) = delete;

    static UInt32 VideoInfo(BaseList* list, void* owner) {
        auto* f = static_cast<Feeder*>(owner);
        list->Clear();
        const UInt64 filled = f->Filled(true);
        for (size_t i = f->m_videoTaken; i < f->m_video.size() && !list->IsFull() && f->VideoEnd(i) <= filled &&
                                         f->Offered(f->m_video[i].infoType);
             ++i)
            list->Add(&f->m_video[i], sizeof(EncodeVideoInfo));
        return 0;
    }
    static UInt32 AudioInfo(BaseList* list, void* owner) {
        auto* f = static_cast<Feeder*>(owner);
        list->Clear();
        const UInt64 filled = f->Filled(false);
        for (size_t i = f->m_audioTaken; i < f->m_audio.size() && !list->IsFull() && f->AudioEnd(i) <= filled &&
                                         f->Offered(f->m_audio[i].infoType);
             ++i)
            list->Add(&f->m_audio[i], sizeof(EncodeAudioInfo));
        return 0;
    }
    static UInt32 VideoEs(BaseList* list, void* owner) {
        static_cast<Feeder*>(owner)->Pieces(true, list);
        return 0;
    }
    static UInt32 AudioEs(BaseList* list, void* owner) {
        static_cast<Feeder*>(owner)->Pieces(false, list);
        return 0;
    }
    // Released entries give their stream bytes back.
    static UInt32 ReleaseVideo(unsigned long n, void* owner) {
        auto* f = static_cast<Feeder*>(owner);
        for (unsigned long i = 0; i < n && f->m_videoTaken < f->m_video.size(); ++i)
            f->m_videoEsAt += f->m_video[f->m_videoTaken++].auDataLength;
        f->m_videoTakenCount.store(f->m_videoTaken);
        f->Released(true);
        return 0;
    }
    static UInt32 ReleaseAudio(unsigned long n, void* owner) {
        auto* f = static_cast<Feeder*>(owner);
        for (unsigned long i = 0; i < n && f->m_audioTaken < f->m_audio.size(); ++i)
            f->m_audioEsAt += f->m_audio[f->m_audioTaken++].auDataLength;
        f->Released(false);
        return 0;
    }
    static UInt32 Ignore(unsigned long, void*) { return 0; }

    // While the end is held, the termination entries are not offered (the encoder has not
    // stopped yet): everything before them is.
    bool Offered(UInt8 infoType) const { return infoType != INFO_TERMINATION || !mb_holdEnd.load(); }
    void HoldEnd(bool hold) { mb_holdEnd.store(hold); }
    // Entries the multiplexer has released so far (any thread).
    size_t VideoTaken() const { return m_videoTakenCount.load(); }

    // The stream position up to which bytes are there.
    UInt64 Filled(bool video) const;
    // The stream's bytes from what the multiplexer has not taken yet, as pieces into `list`.
    void Pieces(bool video, BaseList* list);
    // Tells the reading thread that ring bytes are free.
    void Released(bool video);
    // Ends the reading thread, which tells the multiplexer of each read through the entry
    // plugs: before the multiplexer goes. Nothing without one.
    void StopReading();
    // Where an entry's bytes end in its stream (0 while every byte is held).
    UInt64 VideoEnd(size_t i) const { return m_videoEnds.empty() ? 0 : m_videoEnds[i]; }
    UInt64 AudioEnd(size_t i) const { return m_audioEnds.empty() ? 0 : m_audioEnds[i]; }

    std::vector<EncodeVideoInfo> m_video;
    std::vector<EncodeAudioInfo> m_audio;
    Bytes m_videoBytes, m_audioBytes;
    size_t m_videoTaken = 0, m_audioTaken = 0;
    UInt64 m_videoEsAt = 0, m_audioEsAt = 0;  // stream positions taken
    // Streaming: each entry's end in its stream, and the file with its rings and thread.
    std::vector<UInt64> m_videoEnds, m_audioEnds;
    MovieSource* mp_source = nullptr;
    std::atomic<bool> mb_holdEnd{false};
    std::atomic<size_t> m_videoTakenCount{0};
    EncodeVideoInfoOutputPlug m_videoInfo;
    EncodeAudioInfoOutputPlug m_audioInfo;
    VideoEsOutputPlug m_videoEs;
    AudioEsOutputPlug m_audioEs;
};

struct Movie {
    std::vector<Sample> video, audio;
    // videoBytes begin with the encoder's parameter entry (prefixBytes: the length-prefixed
    // AVC parameter sets, or the MPEG-4 decoder-specific information); the samples follow.
    Bytes videoBytes, audioBytes;
    std::vector<UInt8> sps, pps;
    UInt32 prefixBytes = 0;
    bool mpeg4 = false;       // MPEG-4 Visual video: its decoder-specific information in dsi
    std::vector<UInt8> dsi;
    UInt32 audioChannels = 2;
    UInt32 audioRate = 48000;  // Hz
    // The video's sample entry: its size in pixels and, for AVC, the profile, constraint
    // flags and level of its configuration (profile_idc, the compatibility byte, level_idc:
    // 77, 0x40 and 40 for Main at level 4.0).
    UInt32 width = 0, height = 0;
    UInt32 avcProfile = 0, avcCompatibility = 0, avcLevel = 0;
};

// The samples of a movie file with an AVC (or, with mpeg4Allowed, MPEG-4 Visual) video and
// an audio track, with their bytes and 90 kHz times; false when it cannot be read.
// withBytes false: only the samples' places in the file (and the parameter entry's bytes).
bool read_movie(const std::string& path, Movie* out, bool mpeg4Allowed = false, bool withBytes = true);
// The encoder's entries for a movie: AVC parameter sets or the MPEG-4 decoder-specific
// information first.
void fill_feeder(const Movie& m, Feeder* f);
// The same, the movie's bytes moved into the feeder (a long movie is not copied).
void fill_feeder(Movie&& m, Feeder* f);
// The entries of a movie read without its bytes; the bytes are read from `path` by the
// feeder's thread as the multiplexer takes them, through a ring of `ringBytes` for the
// pictures and of at most 2 MiB for the sound (each at least twice its largest sample).
// False when the file does not open, the rings cannot be had or the thread does not start.
bool stream_feeder(const std::string& path, const Movie& m, Feeder* f, UInt32 ringBytes = 16u << 20);

// The MP4 record graph as the camera builds it: the multiplexer (thread 17) feeding the MP4
// movie writer (thread 19) over a 16 MiB stream ring, the feeder in the encoder's place.
class RecordGraph {
public:
    RecordGraph() = default;
    ~RecordGraph();
    RecordGraph(const RecordGraph&) = delete;
    RecordGraph& operator=(const RecordGraph&) = delete;
    // 0, or the first connection that failed.
    UInt32 Build(dfs_If* dfs, DriveMonitor* monitor, RemcapIfForWriter* remcap, Feeder* feeder, void* recEtc,
                 Mp4MovieWriterFilter::UpdateRecTimeFunc updateRecTime);

    // Makes the writer (null: an Mp4MovieWriterFilter); a case puts a writer of its own in.
    typedef Mp4MovieWriterFilter* (*WriterMaker)(const Mp4MovieWriterFilter::InitParam* param, ThreadInfo::Tid tid);
    WriterMaker makeWriter = nullptr;

    static constexpr UInt32 kRingBytes = 16u << 20;

    Mp4MovieWriterFilter* mp_writer = nullptr;
    Mp4MultiplexFilter* mp_mux = nullptr;
    UInt8* mp_ring = nullptr;  // kRingBytes
    Feeder* mp_feeder = nullptr;  // its reading stops before the multiplexer is deleted
};

}  // namespace mp4feed
