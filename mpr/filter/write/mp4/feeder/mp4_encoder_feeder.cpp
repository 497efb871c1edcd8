#include "mpr/filter/write/mp4/feeder/mp4_encoder_feeder.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "mp4lib/mp4lib.h"
#include "mp4lib/testfile/mp4_test_file.h"
#include "platform/bytes/byte_order.h"
#include "platform/sys/sys.h"

namespace mp4feed {

namespace {

UInt32 to90k(UInt64 t, UInt32 scale) { return static_cast<UInt32>(t * 90000 / scale); }

// Where a track's presentation begins, as a 90 kHz lead to take off its media times: its
// first edit's media time less a leading empty edit (each in its own time scale). A track
// without edits (or with ones the library cannot give) starts at media time 0.
Int64 presentation_shift(qmf_Track* track, UInt32 mediaScale, UInt32 movieScale) {
    UInt32 edits = 0;
    if (mp4_ApPs_GetEditCount(track, &edits) != 0) return 0;
    Int64 empty = 0;
    for (UInt32 n = 1; n <= edits; ++n) {
        UInt32 duration = 0, rate = 0;
        Int32 media = 0;
        if (mp4_ApPs_GetEdit(track, n, &duration, &media, &rate) != 0) return 0;
        if (media == -1) {
            if (movieScale != 0) empty += Int64{duration} * 90000 / movieScale;
            continue;
        }
        return (mediaScale != 0 ? Int64{media} * 90000 / mediaScale : 0) - empty;
    }
    return -empty;
}

template <class Vector>
void put_be32(Vector* v, UInt32 x) {
    UInt8 field[4];
    ByteOrder_WriteBE32(field, x);
    v->insert(v->end(), field, field + sizeof field);
}

// A ring's memory in 2 MiB pages where the host gives them: its first filling then takes a
// fault for each 2 MiB rather than for each 4 KiB page (on a virtual machine's host each
// fault costs tens of microseconds: three 16 MiB rings in 4 KiB pages took as long as the
// rest of a minute's recording). Released with std::free.
constexpr size_t kHugePage = size_t{2} << 20;
UInt8* ring_alloc(size_t bytes) {
    const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* p = std::aligned_alloc(kHugePage, rounded);
    if (p != nullptr) static_cast<void>(::madvise(p, rounded, MADV_HUGEPAGE));
    return static_cast<UInt8*>(p);
}

struct FreeRing {
    void operator()(UInt8* p) const { std::free(p); }
};

}  // namespace

// The samples of an ffmpeg movie (the library reads it), with their bytes.
bool read_movie(const std::string& path, Movie* out, bool mpeg4Allowed, bool withBytes) {
    Mp4HostFile file;
    if (!file.Open(path, "r")) return false;
    qmf_Handle* h = nullptr;
    UInt32 status = 0;
    UInt32 r = mp4_ApCm_NewMovie(&h);
    if (r == 0) r = mp4_ApCm_SetFileDes(h, &file);
    if (r == 0) r = mp4_ApPs_ReadMovieResForEdit(h, &status, 1);
    UInt16 tracks = 0;
    UInt32 movieScale = 0;
    if (r == 0) r = mp4_ApPs_GetTrackCount(h, &tracks);
    if (r == 0) r = mp4_ApPs_GetMovieTimeScale(h, &movieScale);
    Int64 videoShift = 0, audioShift = 0;
    for (UInt32 t = 1; r == 0 && t <= tracks; ++t) {
        qmf_Track* track = nullptr;
        UInt32 handler = 0, scale = 0;
        r = mp4_ApPs_GetTrack(h, t, &track);
        if (r == 0) r = mp4_ApPs_GetHandlerType(track, &handler);
        if (r == 0) r = mp4_ApPs_GetMediaTimeScale(track, &scale);
        if (r != 0) break;
        bool video = handler == qmf_Fourcc("vide");
        if (video) {
            qmf_SampleEntry* entry = nullptr;
            UInt8 config[4];
            UInt32 spsCount = 0, ppsCount = 0;
            UInt16 length = 0;
            qmf_VideoSampleDesParam visual{};
            r = mp4_ApPs_GetSampleDes(track, 1, &entry);
            if (r == 0) r = mp4_ApPs_GetVideoSampleDes(entry, &visual);
            out->width = visual.m_width;
            out->height = visual.m_height;
            if (r == 0 && visual.m_entryType == qmf_Fourcc("mp4v")) {
                if (!mpeg4Allowed) break;
                qmf_DecoderConfig decoder{};
                out->mpeg4 = true;
                r = mp4_ApPs_GetDecoderConfig(entry, &decoder);
                if (r == 0 && (decoder.m_decoderSpecificInfoLength == 0 || decoder.m_decoderSpecificInfoLength > 4096))
                    r = QMF_ERCD_FORMAT;
                if (r == 0) out->dsi.resize(decoder.m_decoderSpecificInfoLength);
                if (r == 0) r = mp4_ApPs_GetDecoderSpecificInfo(entry, 1, decoder.m_decoderSpecificInfoLength, out->dsi.data());
            }
            if (r == 0 && !out->mpeg4) r = mp4_ApPs_GetAVCConfig(entry, config, &spsCount, &ppsCount);
            if (r == 0 && !out->mpeg4) {
                out->avcProfile = config[0];
                out->avcCompatibility = config[1];
                out->avcLevel = config[2];
            }
            if (r == 0 && !out->mpeg4) {
                r = mp4_ApPs_GetSeqParamSetLength(entry, 1, &length);
                out->sps.resize(length);
                if (r == 0) r = mp4_ApPs_GetSeqParamSet(entry, 1, 1, length, out->sps.data());
                if (r == 0) r = mp4_ApPs_GetPicParamSetLength(entry, 1, &length);
                out->pps.resize(length);
                if (r == 0) r = mp4_ApPs_GetPicParamSet(entry, 1, 1, length, out->pps.data());
            }
        } else if (handler == qmf_Fourcc("soun")) {
            qmf_SampleEntry* entry = nullptr;
            qmf_AudioSampleDesParam sound{};
            if (mp4_ApPs_GetSampleDes(track, 1, &entry) == 0 && mp4_ApPs_GetAudioSampleDes(entry, &sound) == 0) {
                out->audioChannels = sound.m_channelCount;
                out->audioRate = sound.m_sampleRate >> 16;
                // An MP4 sample entry may say two channels whatever the stream holds (the
                // box's template value): the AAC configuration's channel field is the count.
                qmf_DecoderConfig decoder{};
                UInt8 asc[64] = {};
                if (mp4_ApPs_GetDecoderConfig(entry, &decoder) == 0 && decoder.m_decoderSpecificInfoLength >= 2 &&
                    decoder.m_decoderSpecificInfoLength <= sizeof asc &&
                    mp4_ApPs_GetDecoderSpecificInfo(entry, 1, sizeof asc, asc) == 0) {
                    const UInt32 channels = (asc[1] >> 3) & 0xF;
                    if (channels == 1 || channels == 2) out->audioChannels = channels;
                }
            }
        }
        (video ? videoShift : audioShift) = presentation_shift(track, scale, movieScale);
        Bytes& bytes = video ? out->videoBytes : out->audioBytes;
        if (video && r == 0) {
            if (out->mpeg4) {
                bytes.assign(out->dsi.begin(), out->dsi.end());
            } else {
                put_be32(&bytes, static_cast<UInt32>(out->sps.size()));
                bytes.insert(bytes.end(), out->sps.begin(), out->sps.end());
                put_be32(&bytes, static_cast<UInt32>(out->pps.size()));
                bytes.insert(bytes.end(), out->pps.begin(), out->pps.end());
            }
            out->prefixBytes = static_cast<UInt32>(bytes.size());
        }
        const std::vector<Mp4Sample> samples = Mp4ExpandSamples(track);
        // The stream's bytes in one piece, each sample read in its place.
        size_t total = bytes.size();
        for (const Mp4Sample& s : samples) total += s.m_size;
        size_t at = bytes.size();
        if (withBytes) bytes.resize(total);
        std::vector<Sample>& list = video ? out->video : out->audio;
        list.reserve(list.size() + samples.size());
        for (const Mp4Sample& s : samples) {
            Sample one{static_cast<UInt32>(at), s.m_size, to90k(s.m_decodeTime, scale),
                       to90k(static_cast<UInt64>(static_cast<Int64>(s.m_decodeTime) + s.m_compositionOffset), scale),
                       s.m_sync, s.m_offset};
            UInt32 got = 0;
            if (withBytes && (file.Seek(0, static_cast<Int32>(s.m_offset), &got) != 0 ||
                              file.Fread(bytes.data() + at, s.m_size, &got) != 0))
                r = 2;
            at += s.m_size;
            list.push_back(one);
        }
    }
    if (h != nullptr) mp4_ApCm_DeleteMovie(h);
    // The two tracks on one presentation clock, as an encoder stamps them: the track whose
    // presentation begins earlier in its own media has its times moved on by the difference,
    // so that times that are equal present together (an AAC track's priming frame then comes
    // ahead of the first picture, as the source's edits show it).
    const Int64 lead = audioShift - videoShift;
    for (Sample& sample : lead > 0 ? out->video : out->audio) {
        const UInt32 by = static_cast<UInt32>(lead > 0 ? lead : -lead);
        sample.dts += by;
        sample.pts += by;
    }
    return r == 0 && !out->video.empty() && !out->audio.empty() && (out->mpeg4 || !out->sps.empty());
}


// The encoder's entries for a movie: one parameter-set entry, the pictures (sync 0, for
// MPEG-4 Visual 1, others 2), the audio frames (5) and a termination entry at each end.
namespace {
// The entries; the stream bytes are the movie's, placed by the caller.
void fill_entries(const Movie& m, Feeder* f) {
    EncodeVideoInfo ps{};
    ps.dts31_0 = m.video[0].dts;
    ps.pts31_0 = m.video[0].pts;
    ps.infoType = m.mpeg4 ? INFO_TYPE_DSI : INFO_TYPE_AVC_SPS_PPS;
    if (!m.mpeg4) {
        ps.spsCount = 1;
        ps.ppsCount = 1;
    }
    ps.auDataLength = m.prefixBytes;
    f->m_video.reserve(m.video.size() + 2);
    f->m_video.push_back(ps);
    for (const Sample& s : m.video) {
        EncodeVideoInfo e{};
        // The encoder marks AVC sync pictures type 0 and MPEG-4 Visual ones (I-VOPs) type 1,
        // the sync information types the writer's track parameters name.
        e.infoType = !s.sync ? INFO_TYPE_PICTURE_2 : m.mpeg4 ? INFO_TYPE_PICTURE_1 : INFO_TYPE_PICTURE_0;
        e.auDataLength = s.size;
        e.dts31_0 = s.dts;
        e.pts31_0 = s.pts;
        f->m_video.push_back(e);
    }
    EncodeVideoInfo end{};
    end.infoType = INFO_TERMINATION;
    end.dts31_0 = m.video.back().dts + 3003;
    f->m_video.push_back(end);
    f->m_audio.reserve(m.audio.size() + 1);
    for (const Sample& s : m.audio) {
        EncodeAudioInfo e{};
        e.infoType = INFO_TYPE_AUDIO_FRAME;
        e.pts31_0 = s.pts;
        e.auDataLength = s.size;
        f->m_audio.push_back(e);
    }
    EncodeAudioInfo aend{};
    aend.infoType = INFO_TERMINATION;
    f->m_audio.push_back(aend);
}
}  // namespace

void fill_feeder(const Movie& m, Feeder* f) {
    fill_entries(m, f);
    f->m_videoBytes = m.videoBytes;
    f->m_audioBytes = m.audioBytes;
}

void fill_feeder(Movie&& m, Feeder* f) {
    fill_entries(m, f);
    f->m_videoBytes = std::move(m.videoBytes);
    f->m_audioBytes = std::move(m.audioBytes);
}


// The movie file, a ring for each stream's bytes and the thread that reads them into the
// rings ahead of the multiplexer. Stream positions count from the stream's first byte: the
// ring holds [released, filled), at position % size.
class MovieSource {
public:
    struct Stream {
        std::vector<UInt64> offsets;
        std::vector<UInt32> sizes;
        size_t next = 0;     // the next sample to read (the thread's)
        UInt64 planned = 0;  // bytes past `filled` being read (the thread's)
        std::unique_ptr<UInt8, FreeRing> ring;
        UInt64 size = 0;
        std::atomic<UInt64> filled{0};
        std::atomic<UInt64> released{0};
    };
    MovieSource() = default;
    MovieSource(const MovieSource&) = delete;
    MovieSource& operator=(const MovieSource&) = delete;
    ~MovieSource() {
        StopThread();
        if (fd >= 0) ::close(fd);
    }
    // Ends the reading thread (its last notice included); the thread's owner only.
    void StopThread() {
        if (!started) return;
        mutex.lock();
        stop = true;
        wake.broadcast();
        mutex.unlock();
        sys::thread_join(thread);
        started = false;
    }
    static void* Run(void* self) {
        static_cast<MovieSource*>(self)->Loop();
        return nullptr;
    }
    // Reads into the rings while there is room, and waits for room when there is none.
    void Loop() {
        for (;;) {
            mutex.lock();
            const UInt32 seen = generation;
            const bool stopped = stop;
            mutex.unlock();
            if (stopped) return;
            // The file's runs of each stream in turn while any fits, up to a step or a group
            // of pictures: the multiplexer hears of them once. Told of every run (a chunk of
            // the file, a picture or two), it woke, found the unit it waits for still short
            // and slept again, at every run; on virtual time each of those woke and stopped
            // two threads. Told of no more than a group at once, it hands the writer a unit
            // or two, as the encoder's pace lets it, not the many units of small pictures a
            // step holds, more than the writer's queue of recording units takes.
            bool readVideo = false, readAudio = false;
            const size_t firstPicture = video.next;
            reads.clear();
            for (UInt64 batch = 0; batch < kStep && video.next - firstPicture < kPicturesAtOnce;) {
                const UInt64 v = Plan(&video);
                const UInt64 a = Plan(&audio);
                if (v == 0 && a == 0) break;
                readVideo = readVideo || v != 0;
                readAudio = readAudio || a != 0;
                batch += v + a;
            }
            if (!reads.empty()) {
                // Work on the host that ends by itself: the machine goes on meanwhile (the
                // writer's card writes of what the multiplexer took before), and on virtual
                // time this thread is back at the first moment nothing else is ready, however
                // long the host took. The bytes lie past what the rings offer: nobody looks
                // at them before they are published, back in the machine.
                sys::OutsideWork outside;
                for (const Read& r : reads) ReadAt(r.to, r.length, r.offset);
            }
            Publish(&video);
            Publish(&audio);
            // The multiplexer waiting for entries looks again at once, as after the
            // encoder's news of a picture.
            if (readVideo) owner->m_videoInfo.NotifyPeer();
            if (readAudio) owner->m_audioInfo.NotifyPeer();
            if (video.next == video.sizes.size() && audio.next == audio.sizes.size()) return;
            if (readVideo || readAudio) continue;
            mutex.lock();
            while (!stop && generation == seen) wake.wait(mutex);
            const bool end = stop;
            mutex.unlock();
            if (end) return;
        }
    }
    // At most this much of a stream is read at once, so that the other is not kept waiting.
    static constexpr UInt64 kStep = 4u << 20;
    // The pictures of a group (half a second): a step's reads end once they hold as many.
    static constexpr size_t kPicturesAtOnce = 15;
    // A read of the file into a ring.
    struct Read {
        UInt8* to;
        UInt64 length;
        UInt64 offset;
    };
    // The next samples that follow each other in the file and fit the ring's room past what
    // is planned already, at most a step: their reads added to `reads` (at most two: up to
    // the ring's end, and on from its start). The bytes planned; 0 when nothing fit.
    UInt64 Plan(Stream* s) {
        const size_t count = s->sizes.size();
        const UInt64 filled = s->filled.load(std::memory_order_relaxed) + s->planned;
        const UInt64 room = s->released.load(std::memory_order_acquire) + s->size - filled;
        if (s->next >= count || s->sizes[s->next] > room) return 0;
        size_t last = s->next;
        UInt64 run = s->sizes[last];
        while (last + 1 < count && s->offsets[last + 1] == s->offsets[last] + s->sizes[last] &&
               run + s->sizes[last + 1] <= room && run < kStep) {
            run += s->sizes[++last];
        }
        const UInt64 at = filled % s->size;
        const UInt64 first = std::min(run, s->size - at);
        reads.push_back({s->ring.get() + at, first, s->offsets[s->next]});
        if (run > first) reads.push_back({s->ring.get(), run - first, s->offsets[s->next] + first});
        s->next = last + 1;
        s->planned += run;
        return run;
    }
    // The planned bytes, read, are offered.
    static void Publish(Stream* s) {
        if (s->planned == 0) return;
        s->filled.store(s->filled.load(std::memory_order_relaxed) + s->planned, std::memory_order_release);
        s->planned = 0;
    }
    // A read the file refuses leaves the bytes as they are: the recording's packets show it.
    void ReadAt(UInt8* to, UInt64 length, UInt64 offset) const {
        for (UInt64 done = 0; done < length;) {
            const ssize_t n = ::pread(fd, to + done, length - done, static_cast<off_t>(offset + done));
            if (n <= 0) break;
            done += static_cast<UInt64>(n);
        }
    }

    Feeder* owner = nullptr;
    int fd = -1;
    Stream video, audio;
    std::vector<Read> reads;  // the thread's, of one step
    sys::Mutex mutex;
    sys::CondVar wake;
    UInt32 generation = 0;  // counts releases (under the mutex)
    bool stop = false;
    bool started = false;
    sys::ThreadHandle thread = nullptr;
};

Feeder::~Feeder() { delete mp_source; }

void Feeder::StopReading() {
    if (mp_source != nullptr) mp_source->StopThread();
}

UInt64 Feeder::Filled(bool video) const {
    if (mp_source == nullptr) return (video ? m_videoBytes : m_audioBytes).size();
    return (video ? mp_source->video : mp_source->audio).filled.load(std::memory_order_acquire);
}

void Feeder::Pieces(bool video, BaseList* list) {
    list->Clear();
    const UInt64 at = video ? m_videoEsAt : m_audioEsAt;
    if (mp_source == nullptr) {
        Bytes& bytes = video ? m_videoBytes : m_audioBytes;
        if (at < bytes.size()) list->Add(bytes.data() + at, static_cast<UInt32>(bytes.size() - at));
        return;
    }
    MovieSource::Stream& s = video ? mp_source->video : mp_source->audio;
    const UInt64 filled = s.filled.load(std::memory_order_acquire);
    if (at >= filled) return;
    const UInt64 start = at % s.size;
    const UInt64 first = std::min(filled - at, s.size - start);
    list->Add(s.ring.get() + start, static_cast<UInt32>(first));
    if (filled - at > first) list->Add(s.ring.get(), static_cast<UInt32>(filled - at - first));
}

void Feeder::Released(bool video) {
    if (mp_source == nullptr) return;
    (video ? mp_source->video : mp_source->audio).released.store(video ? m_videoEsAt : m_audioEsAt,
                                                                  std::memory_order_release);
    mp_source->mutex.lock();
    ++mp_source->generation;
    mp_source->wake.signal();
    mp_source->mutex.unlock();
}

bool stream_feeder(const std::string& path, const Movie& m, Feeder* f, UInt32 ringBytes) {
    auto* source = new MovieSource;
    source->owner = f;
    source->fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (source->fd < 0) {
        delete source;
        return false;
    }
    fill_entries(m, f);
    UInt64 end = 0;
    for (const EncodeVideoInfo& e : f->m_video) f->m_videoEnds.push_back(end += e.auDataLength);
    end = 0;
    for (const EncodeAudioInfo& e : f->m_audio) f->m_audioEnds.push_back(end += e.auDataLength);
    UInt32 largestVideo = m.prefixBytes, largestAudio = 0;
    for (const Sample& s : m.video) {
        source->video.offsets.push_back(s.fileOffset);
        source->video.sizes.push_back(s.size);
        largestVideo = std::max(largestVideo, s.size);
    }
    for (const Sample& s : m.audio) {
        source->audio.offsets.push_back(s.fileOffset);
        source->audio.sizes.push_back(s.size);
        largestAudio = std::max(largestAudio, s.size);
    }
    // Sound needs far less room than pictures (a multiplex unit takes about a second of
    // each): its ring is at most 2 MiB, at least twice its largest frame.
    source->video.size = std::max<UInt64>(ringBytes, UInt64{largestVideo} * 2);
    source->audio.size = std::max<UInt64>(std::min<UInt64>(ringBytes, kHugePage), UInt64{largestAudio} * 2);
    for (MovieSource::Stream* s : {&source->video, &source->audio}) {
        s->ring.reset(ring_alloc(s->size));
        if (s->ring == nullptr) {
            delete source;
            return false;
        }
    }
    // The parameter entry's bytes come first; every sample's from the file.
    std::memcpy(source->video.ring.get(), m.videoBytes.data(), m.prefixBytes);
    source->video.filled.store(m.prefixBytes);
    f->m_videoBytes.clear();
    f->m_audioBytes.clear();
    f->mp_source = source;
    sys::ThreadAttr attr;
    attr.name = "mp4 feeder";
    // Above the multiplexer (80) and the writer (86), as the encoder is: room released wakes
    // it at once, and its read of the file runs on the host beside their work instead of
    // after it, when nothing else was ready.
    attr.policy = sys::Policy::Fifo;
    attr.priority = 87;
    if (sys::thread_create(&source->thread, attr, &MovieSource::Run, source) != 0) {
        f->mp_source = nullptr;
        delete source;
        return false;
    }
    source->started = true;
    return true;
}

RecordGraph::~RecordGraph() {
    // The feeder's reading thread tells the multiplexer of its reads: it ends first.
    if (mp_feeder != nullptr) mp_feeder->StopReading();
    BaseThreadFilter::TerminateAll({mp_mux, mp_writer});
    delete mp_mux;
    delete mp_writer;
    std::free(mp_ring);
}

UInt32 RecordGraph::Build(dfs_If* dfs, DriveMonitor* monitor, RemcapIfForWriter* remcap, Feeder* feeder, void* recEtc,
                          Mp4MovieWriterFilter::UpdateRecTimeFunc updateRecTime) {
    constexpr UInt32 kRing = kRingBytes;
    mp_feeder = feeder;
    mp_ring = ring_alloc(kRing);
    Mp4MovieWriterFilter::InitParam w{};
    BaseMovieWriterFilter::BaseMovieWriterInitParam& b = w.baseMovieWriterInitParam;
    b.streamBufferTopAddress = mp_ring;
    b.streamBufferSize = kRing;
    b.streamBufferAlignmentSize = 4096;
    b.blockSizeOfWriting = 256u << 10;
    b.alignmentSizeOfWriting = 4096;
    b.b_enableUnderAlignmentSize = true;
    b.intervalWriteAndFlush = 4;
    b.p_dfs = dfs;
    b.p_driveMonitor = monitor;
    b.p_remcap = remcap;
    b.b_openFileForHddRec = true;
    b.inhibitWriteStillBufSize = kRing;
    w.p_recEtc = recEtc;
    w.updateRecTime = updateRecTime;
    w.streamAddressListMaxCount = 2;
    w.videoWriteInfoMaxCount = 2250;
    w.audioWriteInfoMaxCount = 1800;
    w.outBandParamMaxCount = 96;
    w.writeUnitInfoMaxCount = 2;
    mp_writer = makeWriter != nullptr ? makeWriter(&w, 19) : new Mp4MovieWriterFilter(&w, 19);
    Mp4MultiplexFilter::InitParam m{nullptr, 0, 0, 0, 0, 0, 2250, 1800, 96, 2, 240, 80, 64, 256, 96, 0x200000};
    mp_mux = new Mp4MultiplexFilter(&m, 17);
    UInt32 rc = mp_mux->ConnectVideoWriteInfoOutputPlug(mp_writer->GetVideoWriteInfoInputPlug());
    if (rc == 0) rc = mp_mux->ConnectAudioWriteInfoOutputPlug(mp_writer->GetAudioWriteInfoInputPlug());
    if (rc == 0) rc = mp_mux->ConnectMovieStreamOutputPlug(mp_writer->GetMovieStreamInputPlug());
    if (rc == 0) rc = mp_mux->ConnectOutBandParamListOutputPlug(mp_writer->GetOutBandParamListInputPlug());
    if (rc == 0) rc = mp_mux->ConnectWriteUnitInfoOutputPlug(mp_writer->GetWriteUnitInfoInputPlug());
    if (rc == 0) rc = mp_mux->ConnectOutBandParamDataOutputPlug(mp_writer->GetOutBandParamDataInputPlug());
    if (rc == 0) rc = mp_mux->ConnectVideoEsInputPlug(&feeder->m_videoEs);
    if (rc == 0) rc = mp_mux->ConnectAudioEsInputPlug(&feeder->m_audioEs);
    if (rc == 0) rc = mp_mux->ConnectEncodeVideoInfoInputPlug(&feeder->m_videoInfo);
    if (rc == 0) rc = mp_mux->ConnectEncodeAudioInfoInputPlug(&feeder->m_audioInfo);
    return rc;
}

}  // namespace mp4feed
