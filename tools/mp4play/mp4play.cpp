// mp4play: plays an MP4 movie from a card image through the camera's playback graph as the
// MP4 playback control builds it: the MP4 movie reader filter over the stream cache and a
// DFS client, and the MP4 demultiplexer, whose chained DMA transfers move the access units
// into the decoder's rings. In the decoder's place a sink takes what reaches the rings and
// the information tables, writes the video and audio elementary streams to OUTV and OUTA
// and prints each information record and each presentation unit (PI). No scenario drives
// this graph yet.
//   mp4play IMAGE PATH OUTV OUTA [--skip N] [--offset SECONDS] [--resume SAMPLE TIME]
//           [--annexb] [--adts] [--slow MS]
// Exit status 0 when the end PIs came without an error, 1 when the play is refused, ends with
// an error or plays without the movie's sound track (the reader refused it), 2 on a usage
// error.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/uio.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "fs/fsys/fsys.h"
#include "mpr/core/drivemonitor/drive_monitor.h"
#include "mpr/dfs/dfs_if.h"
#include "mpr/dfs/fs_exclusive.h"
#include "mpr/etc/movie_play_etc.h"
#include "mpr/etc/movie_play_rsm_mgr.h"
#include "mpr/filter/demux/mp4/mp4_demultiplex_filter.h"
#include "mpr/filter/mp4_local_cache/mp4_local_cache.h"
#include "mpr/filter/mp4lib_if/mp4lib_if.h"
#include "mpr/filter/read/cache/stream_cache.h"
#include "mpr/filter/read/mp4/mp4_movie_reader_filter.h"
#include "mpr/filter/write/base/plain_movie_writer_filter.h"
#include "mpr/utils/mpr_util_lock.h"
#include "platform/bytes/byte_order.h"
#include "platform/posix/posix.h"
#include "platform/sys/sys.h"
#include "sim/boot/boot.h"
#include "tools/cardhost/card_host.h"

namespace {

constexpr int kWaitMs = 60 * 1000;
// The playback memory the companion lends (the upper 32 MiB of the data-flow area): the
// stream cache, the decoder's two rings and the DMA link list, all reached by physical
// address.
constexpr UInt32 kPlayMemoryBytes = 32u << 20;
constexpr UInt32 kStreamBytes = 16u << 20;
constexpr UInt32 kVideoEsOffset = kStreamBytes, kVideoEsBytes = 8u << 20;
constexpr UInt32 kAudioEsOffset = kVideoEsOffset + kVideoEsBytes, kAudioEsBytes = 1u << 20;
constexpr UInt32 kLinkOffset = kAudioEsOffset + kAudioEsBytes, kLinkBytes = 256u << 10;
constexpr UInt32 kInfoSlots = 256;  // each information table of the decoder
constexpr UInt32 kPiSlots = 128;    // each PI table
constexpr UInt32 kVideoPiBytes = 44, kAudioPiBytes = 28;
// A PI's kind byte as the reader writes it: 17 the stream's end, 18 an error; an information
// record of type 3 ends a PI's records.
constexpr UInt8 kPiKindEnd = 17, kPiKindError = 18;
constexpr UInt8 kPiEndRecord = 3;

void usage(FILE* out) {
    std::fprintf(out,
                 "usage: mp4play IMAGE PATH OUTV OUTA [--skip N] [--offset SECONDS] [--resume SAMPLE TIME]\n"
                 "               [--annexb] [--adts] [--slow MS]\n"
                 "Plays the MP4 movie PATH (as \\MP_ROOT\\101ANV01\\MAH00001.MP4) of the FAT card image IMAGE\n"
                 "through the MP4 movie reader and demultiplexer; what reaches the decoder's rings goes to\n"
                 "OUTV (video) and OUTA (audio), each information record and PI is printed.\n"
                 "  --skip N          sync pictures only, N 90 kHz ticks apart (negative: backward)\n"
                 "  --offset SECONDS  start at the sync picture at or before SECONDS\n"
                 "  --resume S T      a resume play from sync sample S at media time T\n"
                 "  --annexb          each 4-byte NAL length of OUTV becomes a start code 00 00 00 01\n"
                 "  --adts            an ADTS header ahead of each AAC frame of OUTA\n"
                 "  --slow MS         the decoder takes one record of each stream every MS ms\n"
                 "Exit 0 when the end PIs come without an error, 1 when the play fails or the reader refuses\n"
                 "the movie's sound track (the pictures then play without it), 2 on a usage error.\n"
                 "CAMERA_TIME=virtual runs it on the machine's virtual time.\n");
}

bool parse_long(const char* text, long long* value) {
    char* end = nullptr;
    errno = 0;
    *value = std::strtoll(text, &end, 0);
    return errno == 0 && end != text && *end == '\0';
}

std::mutex s_print;

// What the sink waits for when it has taken everything: news from the demultiplexer (an
// information record or PI published) or from the filters (an event). A wait the machine's
// clock sees, so that the sink takes each record as soon as it is there, while the
// demultiplexer goes on, as the decoder would.
struct News {
    sys::Mutex mutex;
    sys::CondVar arrived;
    bool pending = false;

    void Tell() {
        std::lock_guard<sys::Mutex> g(mutex);
        pending = true;
        arrived.signal();
    }
    // Until news came or `ms` milliseconds of the machine's clock passed.
    void Wait(int ms) {
        std::lock_guard<sys::Mutex> g(mutex);
        const int64_t deadline = sys::monotonic_ns() + int64_t{ms} * 1000000;
        while (!pending && arrived.wait_until_monotonic(mutex, deadline)) {
        }
        pending = false;
    }
};
News s_news;

// The decoder's ring of one elementary stream: written by the demultiplexer's transfers,
// read by the sink. Positions count bytes from the start of the play: the sink takes a
// record's bytes (`taken`) and frees them (`read`) once they are written out.
struct EsRing {
    UInt8* base = nullptr;
    UInt32 capacity = 0;
    std::mutex mutex;
    UInt64 written = 0, taken = 0, read = 0;

    // The free room from the write position: one area, or two when it wraps.
    static UInt32 Get(BaseList* list, void* owner) {
        auto* self = static_cast<EsRing*>(owner);
        std::lock_guard<std::mutex> g(self->mutex);
        list->Clear();
        const UInt32 free = self->capacity - static_cast<UInt32>(self->written - self->read);
        const UInt32 start = static_cast<UInt32>(self->written % self->capacity);
        const UInt32 first = std::min(free, self->capacity - start);
        if (first > 0) list->Add(self->base + start, first);
        if (free > first) list->Add(self->base, free - first);
        return 0;
    }
    static UInt32 Set(unsigned long n, void* owner) {
        auto* self = static_cast<EsRing*>(owner);
        std::lock_guard<std::mutex> g(self->mutex);
        if (n > self->capacity - (self->written - self->read)) return 0x50000004;
        self->written += n;
        return 0;
    }
    // The bytes of the next `length` that are in the ring.
    UInt32 Available(UInt32 length) {
        std::lock_guard<std::mutex> g(mutex);
        return static_cast<UInt32>(std::min<UInt64>(length, written - taken));
    }
    // Takes the next `length` bytes (those in the ring) for `out`, in two pieces where they
    // wrap; with `annexb` each 4-byte NAL length becomes a start code in place first (the bytes
    // are the decoder's once their record is taken). They stay in the ring until `Free`. The
    // demultiplexer writes only where the read position has passed, so the bytes are changed
    // without the lock.
    template <typename Out>
    void Take(UInt32 length, bool annexb, Out* out) {
        UInt32 start = 0;
        {
            std::lock_guard<std::mutex> g(mutex);
            if (length > written - taken) length = static_cast<UInt32>(written - taken);
            start = static_cast<UInt32>(taken % capacity);
            taken += length;
        }
        if (annexb) {
            for (UInt32 at = 0; at + 4 <= length;) {
                UInt8* p[4];
                for (UInt32 k = 0; k < 4; ++k) p[k] = base + (start + at + k) % capacity;
                const UInt32 nal = static_cast<UInt32>(*p[0]) << 24 | static_cast<UInt32>(*p[1]) << 16 |
                                   static_cast<UInt32>(*p[2]) << 8 | *p[3];
                *p[0] = *p[1] = *p[2] = 0;
                *p[3] = 1;
                if (nal > length - at - 4) break;
                at += 4 + nal;
            }
        }
        const UInt32 first = std::min(length, capacity - start);
        if (first > 0) out->AddRing(base + start, first);
        if (first < length) out->AddRing(base, length - first);
    }
    // Frees `length` taken bytes: the demultiplexer may write there again.
    void Free(UInt64 length) {
        std::lock_guard<std::mutex> g(mutex);
        read += length;
    }
};

// The sink's writes of one output file: the pieces of the ring a record's bytes occupy (and the
// ADTS headers ahead of them) gathered and written by one writev a batch, straight from the
// ring, in writes that end on 64 KiB bounds of the file where the batch allows. One write a
// record was two or three system calls of a few KiB each (the C library's buffer), and the
// kernel's page cache takes large writes in large pages. A failed write drops what is
// pending (its bytes are freed, the play goes on) and is reported at the end.
struct OutFile {
    static constexpr size_t kAlign = 64u << 10;
    static constexpr size_t kMaxPieces = 512;  // of one writev (IOV_MAX is 1024)
    int fd = -1;
    EsRing* ring = nullptr;
    size_t batchBytes = 0;  // a write once this much is pending
    UInt64 position = 0;    // of the file
    bool failed = false;
    std::vector<iovec> pieces;
    std::vector<bool> inRing;  // of each piece: bytes of the ring, else a header
    std::deque<std::array<UInt8, 7>> headers;
    size_t pending = 0;

    void AddRing(UInt8* at, size_t length) {
        if (!pieces.empty() && inRing.back() &&
            static_cast<UInt8*>(pieces.back().iov_base) + pieces.back().iov_len == at) {
            pieces.back().iov_len += length;
        } else {
            pieces.push_back({at, length});
            inRing.push_back(true);
        }
        pending += length;
    }
    void AddHeader(const UInt8 (&header)[7]) {
        headers.emplace_back();
        std::memcpy(headers.back().data(), header, sizeof header);
        pieces.push_back({headers.back().data(), sizeof header});
        inRing.push_back(false);
        pending += sizeof header;
    }
    // A batch's worth pending: written up to its last 64 KiB bound.
    void Written() {
        if (pending >= batchBytes || pieces.size() >= kMaxPieces) Flush(false);
    }
    // Writes what is pending (`all`, else up to the last 64 KiB bound of the file, or all when
    // there is none) and frees its ring bytes; answers whether ring bytes were freed.
    bool Flush(bool all) {
        if (pending == 0) return false;
        size_t target = pending;
        if (!all) {
            const UInt64 end = (position + pending) / kAlign * kAlign;
            if (end > position) target = static_cast<size_t>(end - position);
        }
        size_t done = 0, first = 0;
        UInt64 freed = 0;
        while (done < target) {
            // The pieces of this call, the last cut at the target.
            size_t count = 0, bytes = 0;
            while (first + count < pieces.size() && count < kMaxPieces && bytes < target - done) {
                bytes += pieces[first + count].iov_len;
                ++count;
            }
            const size_t over = bytes > target - done ? bytes - (target - done) : 0;
            iovec& last = pieces[first + count - 1];
            last.iov_len -= over;
            ssize_t n = failed ? static_cast<ssize_t>(bytes - over) : ::writev(fd, &pieces[first], static_cast<int>(count));
            last.iov_len += over;
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                failed = true;
                continue;
            }
            done += static_cast<size_t>(n);
            position += static_cast<UInt64>(n);
            // Drop the pieces written, shorten the one written in part.
            for (size_t left = static_cast<size_t>(n); left > 0;) {
                iovec& p = pieces[first];
                const size_t part = std::min(left, p.iov_len);
                if (inRing[first]) freed += part;
                p.iov_base = static_cast<UInt8*>(p.iov_base) + part;
                p.iov_len -= part;
                left -= part;
                if (p.iov_len == 0) {
                    if (!inRing[first]) headers.pop_front();
                    ++first;
                }
            }
        }
        pieces.erase(pieces.begin(), pieces.begin() + static_cast<std::ptrdiff_t>(first));
        inRing.erase(inRing.begin(), inRing.begin() + static_cast<std::ptrdiff_t>(first));
        pending -= done;
        if (freed > 0) ring->Free(freed);
        return freed > 0;
    }
};

// The decoder's information table of one stream: the demultiplexer writes 24-byte records
// into free slots; the sink takes them in order.
struct InfoTable {
    UInt8 slots[kInfoSlots][24] = {};
    UInt32 write = 0;
    std::deque<std::array<UInt8, 24>> queued;
    std::mutex mutex;

    static UInt32 Get(BaseList* list, void* owner) {
        auto* self = static_cast<InfoTable*>(owner);
        std::lock_guard<std::mutex> g(self->mutex);
        list->Clear();
        const UInt32 free = kInfoSlots - static_cast<UInt32>(self->queued.size());
        for (UInt32 k = 0; k < free && list->GetNum() < list->GetMaxNum(); ++k)
            list->Add(self->slots[(self->write + k) % kInfoSlots], 24);
        return 0;
    }
    static UInt32 Set(unsigned long n, void* owner) {
        auto* self = static_cast<InfoTable*>(owner);
        std::lock_guard<std::mutex> g(self->mutex);
        for (unsigned long k = 0; k < n; ++k) {
            self->queued.emplace_back();
            std::memcpy(self->queued.back().data(), self->slots[self->write], 24);
            self->write = (self->write + 1) % kInfoSlots;
        }
        s_news.Tell();
        return 0;
    }
    bool Pop(std::array<UInt8, 24>* record) {
        std::lock_guard<std::mutex> g(mutex);
        if (queued.empty()) return false;
        *record = queued.front();
        queued.pop_front();
        return true;
    }
    bool Empty() {
        std::lock_guard<std::mutex> g(mutex);
        return queued.empty();
    }
};


// The decoder's PI tables: every PI is taken as soon as it is published, and printed.
struct PiTables {
    Mp4VideoPiSlot videoSlots[kPiSlots] = {};
    UInt8 videoPis[kPiSlots][kVideoPiBytes] = {};
    UInt8 audioPis[kPiSlots][kAudioPiBytes] = {};
    UInt32 videoWrite = 0, audioWrite = 0;
    std::mutex mutex;
    bool videoEnded = false, audioEnded = false;

    // The reader names each video PI entry by its physical address: here, a made-up one.
    static constexpr UInt32 kPhysBase = 0x10000;
    Int64 Offset() const { return reinterpret_cast<intptr_t>(&videoPis[0][0]) - kPhysBase; }

    static UInt32 GetVideo(BaseList* list, void* owner) {
        auto* self = static_cast<PiTables*>(owner);
        list->Clear();
        for (UInt32 k = 0; k + 1 < kPiSlots && list->GetNum() < list->GetMaxNum(); ++k) {
            const UInt32 i = (self->videoWrite + k) % kPiSlots;
            self->videoSlots[i].piEntry = kPhysBase + i * kVideoPiBytes;
            list->Add(&self->videoSlots[i], sizeof(Mp4VideoPiSlot));
        }
        return 0;
    }
    static UInt32 SetVideo(unsigned long n, void* owner) {
        auto* self = static_cast<PiTables*>(owner);
        std::lock_guard<std::mutex> g(self->mutex);
        for (unsigned long k = 0; k < n; ++k) {
            const UInt8* pi = self->videoPis[self->videoWrite];
            {
                std::lock_guard<std::mutex> p(s_print);
                std::printf("video PI: kind %u start %u end %u\n", pi[0], ByteOrder_ReadLE32(pi + 4), ByteOrder_ReadLE32(pi + 8));
            }
            if (pi[0] == kPiKindEnd) self->videoEnded = true;
            else if (pi[0] != kPiKindError) ++self->videoOpen;
            self->videoWrite = (self->videoWrite + 1) % kPiSlots;
        }
        s_news.Tell();
        return 0;
    }
    static UInt32 GetAudio(BaseList* list, void* owner) {
        auto* self = static_cast<PiTables*>(owner);
        list->Clear();
        for (UInt32 k = 0; k + 1 < kPiSlots && list->GetNum() < list->GetMaxNum(); ++k)
            list->Add(self->audioPis[(self->audioWrite + k) % kPiSlots], kAudioPiBytes);
        return 0;
    }
    static UInt32 SetAudio(unsigned long n, void* owner) {
        auto* self = static_cast<PiTables*>(owner);
        std::lock_guard<std::mutex> g(self->mutex);
        for (unsigned long k = 0; k < n; ++k) {
            const UInt8* pi = self->audioPis[self->audioWrite];
            {
                std::lock_guard<std::mutex> p(s_print);
                std::printf("audio PI: kind %u start %u end %u\n", pi[0], ByteOrder_ReadLE32(pi + 4), ByteOrder_ReadLE32(pi + 8));
            }
            if (pi[0] == kPiKindEnd) self->audioEnded = true;
            else if (pi[0] != kPiKindError) ++self->audioOpen;
            self->audioWrite = (self->audioWrite + 1) % kPiSlots;
        }
        s_news.Tell();
        return 0;
    }
    bool Ended() {
        std::lock_guard<std::mutex> g(mutex);
        return videoEnded && audioEnded;
    }
    // Whether the records of every PI published came through the demultiplexer: each PI but
    // the end and error ones is closed by a PI end record in its stream's table, after the
    // stream's records of that PI. The reader's lists may be empty while the demultiplexer
    // still moves their last records (into the rings first, then the tables).
    bool Closed(UInt64 videoPiEnds, UInt64 audioPiEnds) {
        std::lock_guard<std::mutex> g(mutex);
        return videoPiEnds >= videoOpen && audioPiEnds >= audioOpen;
    }
    UInt64 videoOpen = 0, audioOpen = 0;
};

// The reader's and demultiplexer's events, printed as they come.
struct Events {
    static Int32 Receive(unsigned long id, unsigned long event, void* param, unsigned long size, bool sync,
                         void* context) {
        auto* self = static_cast<Events*>(context);
        // The read parameters are taken while the reader is still in its run mode: once it runs
        // it may fill its buffer and suspend before the main thread asks.
        if (self->mp_reader != nullptr && event == BaseMovieReaderFilter::CMD_RUN && param != nullptr &&
            size >= sizeof(UInt32) && *static_cast<const UInt32*>(param) == 0)
            self->m_runParamValid = self->mp_reader->GetReadParam(&self->m_runParam) == 0;
        Int32 accepted = MovieWriterEvents::Receive(id, event, param, size, sync, &self->m_kept);
        std::vector<MovieWriterEvents::Record> all = self->m_kept.All();
        std::lock_guard<std::mutex> p(s_print);
        std::printf("%s event 0x%04lX: 0x%08X\n", self->mp_name, event, all.empty() ? 0u : all.back().word0);
        std::fflush(stdout);
        s_news.Tell();
        return accepted;
    }
    const char* mp_name;
    MovieWriterEvents m_kept;
    Mp4MovieReaderFilter* mp_reader = nullptr;
    Mp4ReadParam m_runParam{};
    bool m_runParamValid = false;
};

// The AAC configuration of the movie's first AAC track (object type, sampling-frequency
// index, channel configuration), for the ADTS headers; false when it has none.
bool read_aac_config(dfs_If* dfs, const char* path, UInt8 config[3]) {
    Mp4LocalCache cache(Mp4LocalCache::kDefaultSize);
    UInt32 file = 0;
    if (cache.Open(dfs, path, 1, &file) != 0) return false;
    qmf_Handle* movie = nullptr;
    bool found = false;
    UInt32 status = 0;
    UInt16 tracks = 0;
    if (Mp4libIf::NewMovieWithFileDes(&cache, &movie) == 0 && Mp4libIf::ReadMovieRes(movie, &status) == 0 &&
        Mp4libIf::GetTrackCount(movie, &tracks) == 0) {
        for (UInt32 n = 1; n <= tracks && !found; ++n) {
            qmf_Track* track = nullptr;
            qmf_SampleEntry* description = nullptr;
            UInt32 handler = 0;
            qmf_DecoderConfig decoder{};
            UInt8 bytes[64] = {};
            if (Mp4libIf::GetTrackHndl(movie, n, &track) != 0 || Mp4libIf::GetMediaHandlerType(track, &handler) != 0 ||
                handler != qmf_Fourcc("soun") || Mp4libIf::GetSampleDesHndl(track, 1, &description) != 0 ||
                Mp4libIf::GetDecoderConfigDes(description, &decoder) != 0 ||
                decoder.m_decoderSpecificInfoLength < 2 || decoder.m_decoderSpecificInfoLength > sizeof bytes ||
                Mp4libIf::GetDecoderSpecificInfo(description, decoder.m_decoderSpecificInfoLength, bytes) != 0) {
                continue;
            }
            config[0] = static_cast<UInt8>(bytes[0] >> 3);
            config[1] = static_cast<UInt8>(((bytes[0] & 7) << 1) | (bytes[1] >> 7));
            config[2] = static_cast<UInt8>((bytes[1] >> 3) & 15);
            found = true;
        }
    }
    if (movie != nullptr) Mp4libIf::DeleteMovie(movie);
    cache.Close();
    return found;
}

void put_adts(const UInt8 config[3], size_t frameBytes, OutFile* out) {
    const size_t length = frameBytes + 7;
    const UInt8 header[7] = {0xFF, 0xF1,
                             static_cast<UInt8>(((config[0] - 1) & 3) << 6 | (config[1] & 15) << 2 | (config[2] >> 2 & 1)),
                             static_cast<UInt8>((config[2] & 3) << 6 | (length >> 11 & 3)),
                             static_cast<UInt8>(length >> 3 & 0xFF),
                             static_cast<UInt8>((length & 7) << 5 | 0x1F), 0xFC};
    out->AddHeader(header);
}

struct Output {
    EsRing ring;
    InfoTable table;
    OutFile file;
    const char* name;
    UInt64 records = 0;
    UInt64 piEnds = 0;  // PI end records (type 3) taken: one closes each PI the stream's table got
};

// Takes one information record of a stream with its bytes; false when there is none.
bool take_one(Output* o, bool video, bool annexb, bool adts, const UInt8 aacConfig[3]) {
    std::array<UInt8, 24> record;
    if (!o->table.Pop(&record)) return false;
    const UInt8 type = record[0];
    const UInt32 length = ByteOrder_ReadLE32(record.data() + 4);
    const UInt32 pts = ByteOrder_ReadLE32(record.data() + 8);
    {
        std::lock_guard<std::mutex> p(s_print);
        if (video) {
            std::printf("video info: type %u length %u pts %u dts %u key %u\n", type, length, pts,
                        ByteOrder_ReadLE32(record.data() + 12), record[3] & 1);
        } else {
            std::printf("audio info: type %u length %u pts %u\n", type, length, pts);
        }
    }
    if (length > 0) {
        if (!video && adts && type == 0) put_adts(aacConfig, o->ring.Available(length), &o->file);
        o->ring.Take(length, video && annexb, &o->file);
        o->file.Written();
    }
    ++o->records;
    if (type == kPiEndRecord) ++o->piEnds;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        usage(stdout);
        return 0;
    }
    std::vector<const char*> plain;
    long long skip = 0, slowMs = 0, resumeSample = -1, resumeTime = 0;
    double offsetSeconds = 0;
    bool annexb = false, adts = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--annexb") {
            annexb = true;
        } else if (a == "--adts") {
            adts = true;
        } else if (a == "--skip" && i + 1 < argc) {
            if (!parse_long(argv[++i], &skip) || skip == 0 || skip < INT32_MIN || skip > INT32_MAX) {
                usage(stderr);
                return 2;
            }
        } else if (a == "--slow" && i + 1 < argc) {
            if (!parse_long(argv[++i], &slowMs) || slowMs <= 0 || slowMs > 10000) {
                usage(stderr);
                return 2;
            }
        } else if (a == "--offset" && i + 1 < argc) {
            char* end = nullptr;
            offsetSeconds = std::strtod(argv[++i], &end);
            if (end == argv[i] || *end != '\0' || !(offsetSeconds >= 0) || offsetSeconds > 40000) {
                usage(stderr);
                return 2;
            }
        } else if (a == "--resume" && i + 2 < argc) {
            if (!parse_long(argv[i + 1], &resumeSample) || !parse_long(argv[i + 2], &resumeTime) || resumeSample < 1 ||
                resumeSample > UINT32_MAX || resumeTime < 0 || resumeTime > UINT32_MAX) {
                usage(stderr);
                return 2;
            }
            i += 2;
        } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
            usage(stderr);
            return 2;
        } else {
            plain.push_back(argv[i]);
        }
    }
    if (plain.size() != 4) {
        usage(stderr);
        return 2;
    }
    std::error_code ec;
    std::string image = std::filesystem::absolute(plain[0], ec).string();
    if (ec || !std::filesystem::is_regular_file(image)) {
        std::fprintf(stderr, "mp4play: %s: no such card image\n", plain[0]);
        return 1;
    }
    const char* path = plain[1];
    if (std::strlen(path) >= Mp4MovieReaderFilter::kPathChars) {
        std::fprintf(stderr, "mp4play: %s: a path of at most %u characters\n", path, Mp4MovieReaderFilter::kPathChars - 1);
        return 1;
    }
    Output video, audio;
    video.name = plain[2];
    audio.name = plain[3];
    video.file.fd = ::open(video.name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    audio.file.fd = ::open(audio.name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (video.file.fd < 0 || audio.file.fd < 0) {
        std::fprintf(stderr, "mp4play: cannot write %s\n", video.file.fd < 0 ? video.name : audio.name);
        return 1;
    }

    dfs_If* dfs = cardhost::start("mp4play", image);
    if (dfs == nullptr) cardhost::finish(1);
    FsExclusive::SetDfsInstance(dfs);

    // The playback memory, by physical address.
    const sim::AreaLayout* area = sim::area_layout(3);
    const UInt32 phys = area->start + area->size - kPlayMemoryBytes;
    int fd = posix::open("/dev/mem", O_RDWR | O_SYNC);
    void* mapped = fd < 0 ? MAP_FAILED
                          : posix::mmap(nullptr, kPlayMemoryBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, phys);
    if (fd >= 0) posix::close(fd);
    if (mapped == MAP_FAILED) {
        std::fprintf(stderr, "mp4play: the playback memory cannot be mapped\n");
        cardhost::finish(1);
    }
    auto* memory = static_cast<UInt8*>(mapped);
    const Int64 memOffset = reinterpret_cast<intptr_t>(memory) - static_cast<intptr_t>(phys);
    video.ring.base = memory + kVideoEsOffset;
    video.ring.capacity = kVideoEsBytes;
    audio.ring.base = memory + kAudioEsOffset;
    audio.ring.capacity = kAudioEsBytes;
    // Batches of at most an eighth of each ring, so that the demultiplexer always has room.
    video.file.ring = &video.ring;
    video.file.batchBytes = std::min<size_t>(1u << 20, kVideoEsBytes / 8);
    audio.file.ring = &audio.ring;
    audio.file.batchBytes = std::min<size_t>(1u << 20, kAudioEsBytes / 8);

    UInt8 aacConfig[3] = {2, 3, 2};  // AAC LC, 48 kHz, stereo unless the file says otherwise
    if (adts) read_aac_config(dfs, path, aacConfig);

    // The cache area is a stream area, as the media core's are: the card reads into its cells
    // directly, without passing through the file engine's work buffer.
    Fsys_SetStreamArea(memory, kStreamBytes);
    StreamCache::Init();
    if (UInt32 rc = StreamCache::SetArea(memory, kStreamBytes); rc != 0) {
        std::fprintf(stderr, "mp4play: the cache area is refused (0x%08X)\n", rc);
        cardhost::finish(1);
    }
    DriveMonitor monitor;
    MoviePlayEtc etc(26);
    if (resumeSample > 0) {
        // The resume record names the folder and file of the path.
        RsmInfo record{};
        record.bytes[0] = mp4rsm::kFormatMp4;
        const UInt32 sync = static_cast<UInt32>(resumeSample), mediaTime = static_cast<UInt32>(resumeTime);
        std::memcpy(record.bytes + 4, &sync, 4);
        std::memcpy(record.bytes + 8, &mediaTime, 4);
        std::string p(path);
        for (char& c : p) c = c == '/' ? '\\' : c;
        const size_t fileAt = p.rfind('\\');
        const size_t folderAt = fileAt == std::string::npos || fileAt == 0 ? std::string::npos : p.rfind('\\', fileAt - 1);
        const std::string file = fileAt == std::string::npos ? p : p.substr(fileAt + 1);
        const std::string folder =
            folderAt == std::string::npos ? std::string() : p.substr(folderAt + 1, fileAt - folderAt - 1);
        std::memcpy(record.bytes + 12, folder.c_str(), std::min<size_t>(folder.size(), 8));
        std::memcpy(record.bytes + 20, file.c_str(), std::min<size_t>(file.size(), 12));
        etc.SetResumeInfo(&record);
    }
    PiTables pis;
    // The lists as the MP4 playback control sets them.
    Mp4MovieReaderInitParam param{{dfs, &monitor, 0}, &etc, kStreamBytes - 0x200000, 0x500000, 1280, 340, 300, 60,
                                  280, 230, 94, 256, 128, 50, 128, 50, pis.Offset()};
    Mp4DmxInitParam dmxParam{memory + kLinkOffset, kLinkBytes, memOffset, memOffset, memOffset, memOffset,
                             340, 280, 256, 300, 300, 1280, 2, 2};
    auto* reader = new Mp4MovieReaderFilter(&param, 44);
    auto* dmx = new Mp4DemultiplexFilter(&dmxParam, 42);
    Events readerEvents{"reader", {}}, dmxEvents{"demultiplexer", {}};
    readerEvents.mp_reader = reader;
    reader->SetCallback(0, &Events::Receive, &readerEvents);
    dmx->SetCallback(0, &Events::Receive, &dmxEvents);
    DecodeVideoPiInputPlug videoPiIn(&PiTables::GetVideo, &PiTables::SetVideo, &pis);
    DecodeAudioPiInputPlug audioPiIn(&PiTables::GetAudio, &PiTables::SetAudio, &pis);
    VideoEsInputPlug videoEsIn(&EsRing::Get, &EsRing::Set, &video.ring);
    AudioEsInputPlug audioEsIn(&EsRing::Get, &EsRing::Set, &audio.ring);
    DecodeVideoInfoInputPlug videoInfoIn(&InfoTable::Get, &InfoTable::Set, &video.table);
    DecodeAudioInfoInputPlug audioInfoIn(&InfoTable::Get, &InfoTable::Set, &audio.table);
    UInt32 rc = reader->ConnectDecodeVideoPiOutputPlug(&videoPiIn);
    if (rc == 0) rc = reader->ConnectDecodeAudioPiOutputPlug(&audioPiIn);
    if (rc == 0) rc = dmx->ConnectMp4VideoReadInfoInputPlug(reader->GetVideoReadInfoOutputPlug());
    if (rc == 0) rc = dmx->ConnectMp4AudioReadInfoInputPlug(reader->GetAudioReadInfoOutputPlug());
    if (rc == 0) rc = dmx->ConnectMp4MovieStreamInputPlug(reader->GetMovieStreamOutputPlug());
    if (rc == 0) rc = dmx->ConnectMp4OutBandParamInfoInputPlug(reader->GetOutBandParamInfoOutputPlug());
    if (rc == 0) rc = dmx->ConnectVideoEsOutputPlug(&videoEsIn);
    if (rc == 0) rc = dmx->ConnectAudioEsOutputPlug(&audioEsIn);
    if (rc == 0) rc = dmx->ConnectDecodeVideoInfoOutputPlug(&videoInfoIn);
    if (rc == 0) rc = dmx->ConnectDecodeAudioInfoOutputPlug(&audioInfoIn);

    const bool skipPlay = skip != 0;
    Mp4ReadAttribute attribute{0,
                               static_cast<Int32>(skip),
                               skipPlay ? 1u : 0u,
                               0,
                               static_cast<UInt64>(std::llround(offsetSeconds * 90000)),
                               resumeSample > 0 ? 1u : 0u,
                               path,
                               0};
    if (rc == 0) rc = reader->SetReadAttribute(&attribute);
    {
        std::lock_guard<std::mutex> p(s_print);
        std::printf("set-up: 0x%08X\n", rc);
    }
    const char* failure = rc != 0 ? "the graph refuses its set-up" : nullptr;
    UInt32 refusedSound = 0;  // the reader's refusal of the movie's sound track
    auto answer = [](Events& e, UInt32 command, UInt32* code) {
        if (!e.m_kept.WaitFor(command, 1, kWaitMs)) return false;
        *code = e.m_kept.Get(command, 0).word0;
        return true;
    };
    UInt32 code = 0;
    if (failure == nullptr) {
        reader->Control(BaseMovieReaderFilter::CMD_READY);
        if (!answer(readerEvents, BaseMovieReaderFilter::CMD_READY, &code) || code != 0)
            failure = "the reader does not get ready";
    }
    if (failure == nullptr) {
        dmx->Control(BaseDemultiplexFilter::CMD_DMX_RUN);
        if (!answer(dmxEvents, BaseDemultiplexFilter::CMD_DMX_RUN, &code) || code != 0)
            failure = "the demultiplexer does not start";
    }
    if (failure == nullptr) {
        reader->Control(BaseMovieReaderFilter::CMD_RUN);
        if (!answer(readerEvents, BaseMovieReaderFilter::CMD_RUN, &code)) failure = "the reader does not start";
        else if (code != 0) failure = "the reader refuses the movie";
    }
    if (failure == nullptr) {
        Mp4ReadParam rp = readerEvents.m_runParam;
        if (readerEvents.m_runParamValid || reader->GetReadParam(&rp) == 0) {
            std::lock_guard<std::mutex> p(s_print);
            std::printf("read param: video %u aspect %u audio %u channels %u\n", rp.videoObject, rp.aspectRatio,
                        rp.audioObject, rp.audioChCount);
        }
        // Until the end PIs, the reader's end and every record taken.
        for (int idle = 0; idle < kWaitMs;) {
            bool took = false;
            if (slowMs > 0) {
                took = take_one(&video, true, annexb, adts, aacConfig);
                took = take_one(&audio, false, annexb, adts, aacConfig) || took;
            } else {
                while (take_one(&video, true, annexb, adts, aacConfig)) took = true;
                while (take_one(&audio, false, annexb, adts, aacConfig)) took = true;
            }
            // Before a wait (and at each slow take) everything taken is written out and its room
            // freed. Room made in the rings and tables: the demultiplexer need not wait for its
            // next look.
            bool freed = false;
            if (slowMs > 0 || !took) {
                freed = video.file.Flush(true);
                freed = audio.file.Flush(true) || freed;
            }
            if (took || freed) videoEsIn.NotifyPeer();
            const bool readEnd = readerEvents.m_kept.Count(BaseMovieReaderFilter::EVT_READ_END) != 0 ||
                                 readerEvents.m_kept.Count(BaseMovieReaderFilter::EVT_ERROR) != 0;
            const bool failed = readerEvents.m_kept.Count(BaseMovieReaderFilter::EVT_ERROR) != 0;
            if (readEnd && pis.Ended() && reader->VideoReadInfoCount() == 0 && reader->AudioReadInfoCount() == 0 &&
                video.table.Empty() && audio.table.Empty() && (failed || pis.Closed(video.piEnds, audio.piEnds)))
                break;
            if (dmxEvents.m_kept.Count(BaseDemultiplexFilter::EVT_DMX_STOP_ERROR) != 0 ||
                dmxEvents.m_kept.Count(BaseDemultiplexFilter::EVT_DMX_STOP_INTERNAL_ERROR) != 0)
                break;
            const int nap = slowMs > 0 ? static_cast<int>(slowMs) : 100;
            const int64_t before = sys::monotonic_ns();
            if (slowMs > 0)
                MprUtil_SleepMs(nap);
            else if (!took)
                s_news.Wait(nap);
            idle = took ? 0 : idle + static_cast<int>((sys::monotonic_ns() - before) / 1000000);
        }
        if (readerEvents.m_kept.Count(BaseMovieReaderFilter::EVT_ERROR) != 0) failure = "the reader reported an error";
        else if (dmxEvents.m_kept.Count(BaseDemultiplexFilter::EVT_DMX_STOP_ERROR) != 0 ||
                 dmxEvents.m_kept.Count(BaseDemultiplexFilter::EVT_DMX_STOP_INTERNAL_ERROR) != 0)
            failure = "the demultiplexer reported an error";
        else if (!pis.Ended()) failure = "the end PIs did not come";
        else if (!pis.Closed(video.piEnds, audio.piEnds)) failure = "the records of the last PIs did not come";
        else if (reader->GetRefusedAudioTrack() != 0) refusedSound = reader->GetRefusedAudioTrack();
    }
    video.file.Flush(true);
    audio.file.Flush(true);
    reader->Control(BaseMovieReaderFilter::CMD_STOP);
    readerEvents.m_kept.WaitFor(BaseMovieReaderFilter::CMD_STOP, 1, kWaitMs);
    dmx->Control(BaseDemultiplexFilter::CMD_DMX_STOP);
    dmxEvents.m_kept.WaitFor(BaseDemultiplexFilter::CMD_DMX_STOP, 1, kWaitMs);
    {
        std::lock_guard<std::mutex> p(s_print);
        std::printf("suspends: %u, resumes: %u, last reason %u\n", reader->SuspendCount(), reader->ResumeCount(),
                    reader->LastSuspendReason());
        std::printf("records: video %llu audio %llu\n", static_cast<unsigned long long>(video.records),
                    static_cast<unsigned long long>(audio.records));
    }
    BaseThreadFilter::TerminateAll({reader, dmx});
    delete dmx;
    delete reader;
    StreamCache::UnsetArea();
    Fsys_ClearStreamArea(memory);
    posix::munmap(memory, kPlayMemoryBytes);
    const bool videoClosed = ::close(video.file.fd) == 0, audioClosed = ::close(audio.file.fd) == 0;
    const bool written = !video.file.failed && !audio.file.failed && videoClosed && audioClosed;
    if (failure == nullptr && !written) failure = "the outputs could not be written";
    FsExclusive::ClearDfsInstance(dfs);
    dfs->Unmount(0);
    delete dfs;
    if (failure == nullptr && refusedSound != 0) {
        // The pictures played; the sound did not: not the play that was asked for.
        std::fprintf(stderr, "mp4play: the reader refuses the movie's sound track (0x%08X): it played without sound\n",
                     refusedSound);
        failure = "";
    }
    if (failure != nullptr && failure[0] != '\0') std::fprintf(stderr, "mp4play: %s\n", failure);
    cardhost::finish(failure == nullptr ? 0 : 1);
}
