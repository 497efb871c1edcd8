// movread: reads a file of a card image the way the camera's movie readers do, through
// the plain movie reader, the stream cache (pieces of 256 KiB into cells of the cache
// area), the DFS library and Fsys on the simulated VX slot. It reads the file PASSES times
// (default 2), writes the first pass's bytes to OUT and prints one line a pass:
//   pass N: BYTES bytes, HITS hits, MISSES misses
// With more than one pass the cache area holds the whole file (at least 16 MiB), so a second
// pass is served from memory. A single pass reads through an area of the camera's size, the
// movie playback layout's stream buffer of 20 MiB, which the reads refill as a ring.
//   movread IMAGE PATH OUT [PASSES]
// Exit status 0 on success, 1 when reading fails (the reason on standard error), 2 on a
// usage error.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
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
#include "mpr/dfs/dfs_debug.h"
#include "mpr/dfs/dfs_if.h"
#include "mpr/filter/read/base/plain_movie_reader_filter.h"
#include "mpr/filter/read/cache/stream_cache.h"
#include "mpr/filter/write/base/plain_movie_writer_filter.h"
#include "platform/bkup/bkup.h"
#include "platform/posix/posix.h"
#include "platform/sys/sys.h"
#include "sim/boot/boot.h"
#include "sim/cardslot/cardslot.h"
#include "tools/cardhost/card_host.h"

namespace {

constexpr UInt32 kPieceBytes = 256u << 10;
constexpr UInt64 kMinAreaBytes = 16u << 20;
// The stream buffer the camera's movie playback lays out and gives the stream cache.
constexpr UInt64 kCameraAreaBytes = 0x1400000;
constexpr UInt64 kMaxAreaBytes = 0xFFF00000u;
constexpr int kAnswerWaitMs = 10 * 60 * 1000;

void usage(FILE* out) {
    std::fprintf(out,
                 "usage: movread IMAGE PATH OUT [PASSES]\n"
                 "Reads PATH (for example \\\\MOVIE\\\\REC00001.MTS) on the FAT card image IMAGE through the\n"
                 "camera's movie reader and stream cache in pieces of 256 KiB, PASSES times (default 2),\n"
                 "writes the first pass's bytes to OUT and prints one line a pass:\n"
                 "  pass N: BYTES bytes, HITS hits, MISSES misses\n"
                 "Exit 0 on success, 1 when reading fails, 2 on a usage error. CAMERA_TIME=virtual runs\n"
                 "it on the machine's virtual time.\n");
}

bool parse_number(const char* text, UInt64* out) {
    char* end = nullptr;
    errno = 0;
    unsigned long long v = std::strtoull(text, &end, 0);
    if (errno != 0 || end == text || *end != '\0' || text[0] == '-') return false;
    *out = v;
    return true;
}

// OUT is written on a thread of its own, so that writing the first pass's bytes overlaps
// reading the next pieces (the way `dd` with two buffers works). A queued piece points into
// its cell of the cache area, which the cache keeps after the reader frees it and hands out
// again only when it is the least recently freed one. So at most half the area's pieces wait
// for OUT: a reader a piece further ahead waits in Put for the writer, and no cell is reused
// before OUT has its bytes. Without the thread every piece is written at once, on the
// reader's thread.
class Output {
public:
    explicit Output(FILE* file) : mp_file(file) {}

    // QUEUED pieces at most wait for OUT (0: every piece written at once).
    bool Start(size_t queued) {
        if (queued == 0) return true;
        m_most = queued;
        sys::ThreadAttr attr;
        attr.name = "movread_out";
        if (sys::thread_create(&m_thread, attr, &Output::Entry, this) != 0) return false;
        mb_queued = true;
        return true;
    }

    void Put(const UInt8* data, UInt32 size) {
        if (!mb_queued) {
            Write(data, size);
            return;
        }
        std::lock_guard<sys::Mutex> guard(m_mutex);
        while (m_pieces.size() + (mb_writing ? 1 : 0) >= m_most) m_done.wait(m_mutex);
        m_pieces.push_back(Piece{data, size});
        m_ready.signal();
    }

    // Waits until every queued piece is in OUT.
    void Drain() {
        if (!mb_queued) return;
        std::lock_guard<sys::Mutex> guard(m_mutex);
        while (!m_pieces.empty() || mb_writing) m_done.wait(m_mutex);
    }

    // Drains, ends the thread and closes OUT; false when any write failed.
    bool Close() {
        if (mb_queued) {
            {
                std::lock_guard<sys::Mutex> guard(m_mutex);
                mb_stop = true;
                m_ready.signal();
            }
            sys::thread_join(m_thread);
            mb_queued = false;
        }
        bool ok = std::fclose(mp_file) == 0;
        return ok && !mb_failed;
    }

    static void Sink(const UInt8* data, UInt32 size, void* user) { static_cast<Output*>(user)->Put(data, size); }

private:
    struct Piece {
        const UInt8* data;
        UInt32 size;
    };

    void Write(const UInt8* data, UInt32 size) {
        if (!mb_failed && std::fwrite(data, 1, size, mp_file) != size) mb_failed = true;
    }

    static void* Entry(void* self) {
        static_cast<Output*>(self)->Run();
        return nullptr;
    }

    void Run() {
        std::unique_lock<sys::Mutex> lock(m_mutex);
        for (;;) {
            while (m_pieces.empty() && !mb_stop) m_ready.wait(m_mutex);
            if (m_pieces.empty()) break;
            Piece piece = m_pieces.front();
            m_pieces.pop_front();
            mb_writing = true;
            lock.unlock();
            Write(piece.data, piece.size);
            lock.lock();
            mb_writing = false;
            m_done.broadcast();
        }
        m_done.broadcast();
    }

    FILE* mp_file;
    bool mb_failed = false;  // written by the one thread that writes, read after it ends
    bool mb_queued = false;
    bool mb_stop = false;
    bool mb_writing = false;
    size_t m_most = 0;
    std::deque<Piece> m_pieces;
    sys::Mutex m_mutex;
    sys::CondVar m_ready;
    sys::CondVar m_done;
    sys::ThreadHandle m_thread = nullptr;
};

// The cache area: host memory in huge pages where the host gives them. Each page of the
// area (of the whole file, when a later pass reads from it) is first touched by the card's
// read into it; in pages of 4 KiB that is one fault and one cleared page per 4 KiB read,
// which cost the first pass more than the reading itself. In 2 MiB pages it is one fault per
// eight pieces. The camera sets its area aside before it reads; here the host's fresh pages
// (cleared by the kernel, on a virtual machine at the speed its hypervisor hands them over)
// are made ready by a thread of their own, ahead of the reads, so the clearing overlaps the
// reading instead of stalling it.
class CacheArea {
public:
    static constexpr UInt64 kHugePage = 2u << 20;

    UInt8* Map(UInt64 bytes) {
        m_bytes = bytes + kHugePage;
        void* p = ::mmap(nullptr, m_bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) {
            m_bytes = 0;
            return nullptr;
        }
        mp_map = static_cast<UInt8*>(p);
        auto top = reinterpret_cast<uintptr_t>(mp_map);
        auto* area = reinterpret_cast<UInt8*>((top + kHugePage - 1) & ~uintptr_t{kHugePage - 1});
        // A hint only: without huge pages the area works in small ones.
        static_cast<void>(::madvise(area, bytes, MADV_HUGEPAGE));
        mp_area = area;
        m_areaBytes = bytes;
        sys::ThreadAttr attr;
        attr.name = "movread_area";
        // Without the thread the reads fault the pages in themselves.
        if (sys::thread_create(&m_thread, attr, &CacheArea::Populate, this) != 0) m_thread = nullptr;
        return area;
    }

    void Unmap() {
        if (m_thread != nullptr) sys::thread_join(m_thread);
        m_thread = nullptr;
        if (mp_map != nullptr) ::munmap(mp_map, m_bytes);
        mp_map = nullptr;
        m_bytes = 0;
    }

private:
    // Faults the area in from its start, a huge page at a time; a page the reads reached first
    // is passed over by the kernel. A kernel without MADV_POPULATE_WRITE refuses the first call.
    static void* Populate(void* self) {
        auto* area = static_cast<CacheArea*>(self);
        for (UInt64 at = 0; at < area->m_areaBytes; at += kHugePage) {
            UInt64 n = area->m_areaBytes - at < kHugePage ? area->m_areaBytes - at : kHugePage;
            if (::madvise(area->mp_area + at, n, MADV_POPULATE_WRITE) != 0) break;
        }
        return nullptr;
    }

    UInt8* mp_map = nullptr;
    UInt64 m_bytes = 0;
    UInt8* mp_area = nullptr;
    UInt64 m_areaBytes = 0;
    sys::ThreadHandle m_thread = nullptr;
};

// The path as the card holds it: backslashes, from the root.
std::string card_path(const char* text) {
    std::string p(text);
    for (char& c : p)
        if (c == '/') c = '\\';
    if (p.empty() || p[0] != '\\') p.insert(p.begin(), '\\');
    return p;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        usage(stdout);
        return 0;
    }
    UInt64 passes = 2;
    if (argc < 4 || argc > 5 || (argc == 5 && !parse_number(argv[4], &passes)) || passes == 0 || passes > 1000) {
        usage(stderr);
        return 2;
    }
    std::error_code ec;
    std::string image = std::filesystem::absolute(argv[1], ec).string();
    if (ec || !std::filesystem::is_regular_file(image)) {
        std::fprintf(stderr, "movread: %s: no such card image\n", argv[1]);
        return 1;
    }
    FILE* outFile = std::fopen(argv[3], "wb");
    if (outFile == nullptr) {
        std::fprintf(stderr, "movread: %s: %s\n", argv[3], std::strerror(errno));
        return 1;
    }

    dfs_If* dfs = cardhost::start("movread", image);
    if (dfs == nullptr) cardhost::finish(1);
    std::string path = card_path(argv[2]);
    dfs_Global::Status status{};
    UInt32 rc = dfs->Stat(path.c_str(), &status);
    if (rc != 0) {
        std::fprintf(stderr, "movread: %s: not on the card (DFS 0x%08X)\n", argv[2], rc);
        cardhost::finish(1);
    }

    // The cache area: for a later pass to read from memory, the whole file and two pieces
    // more, at least 16 MiB; a single pass reads through the camera's own size of area.
    UInt64 fileBytes = 0;
    UInt32 h = 0;
    if (dfs->Open(path.c_str(), 1, &h) == 0) {
        dfs->GetFileLength(h, &fileBytes);
        dfs->Close(h, 0);
    }
    UInt64 areaBytes = fileBytes + 2 * kPieceBytes;
    if (areaBytes < kMinAreaBytes) areaBytes = kMinAreaBytes;
    if (passes == 1 && areaBytes > kCameraAreaBytes) areaBytes = kCameraAreaBytes;
    if (areaBytes > kMaxAreaBytes) areaBytes = kMaxAreaBytes;
    areaBytes = (areaBytes + 0xFFFFF) & ~UInt64{0xFFFFF};
    CacheArea cacheArea;
    UInt8* area = cacheArea.Map(areaBytes);
    if (area == nullptr) {
        std::fprintf(stderr, "movread: no memory for a cache area of %llu bytes\n",
                     static_cast<unsigned long long>(areaBytes));
        cardhost::finish(1);
    }
    // The cache area is a stream area as the media core's are: the card reads into it
    // directly, without passing through the file engine's work buffer.
    Fsys_SetStreamArea(area, static_cast<UInt32>(areaBytes));
    StreamCache::Init();
    rc = StreamCache::SetArea(area, static_cast<UInt32>(areaBytes));
    if (rc != 0) {
        std::fprintf(stderr, "movread: the cache area is refused (0x%08X)\n", rc);
        cardhost::finish(1);
    }

    Output output(outFile);
    if (!output.Start(static_cast<size_t>(areaBytes / kPieceBytes / 2))) {
        std::fprintf(stderr, "movread: OUT's thread does not start\n");
        cardhost::finish(1);
    }

    DriveMonitor monitor;
    BaseMovieReaderFilter::BaseMovieReaderInitParam init{dfs, &monitor, 0};
    PlainMovieReaderFilter::Config config{path, kPieceBytes, 1};
    PlainMovieReaderFilter* reader = new PlainMovieReaderFilter(&init, config);
    MovieWriterEvents events;
    reader->SetCallback(0, &MovieWriterEvents::Receive, &events);

    const char* failure = nullptr;
    UInt32 code = 0;
    for (UInt64 pass = 1; pass <= passes && failure == nullptr; ++pass) {
        reader->SetSink(pass == 1 ? &Output::Sink : nullptr, &output);
        UInt32 hits = StreamCache::GetHitCount();
        UInt32 misses = StreamCache::GetMissCount();
        UInt32 n = static_cast<UInt32>(pass - 1);
        reader->Control(BaseMovieReaderFilter::CMD_READY);
        if (!events.WaitFor(BaseMovieReaderFilter::CMD_READY, n + 1, kAnswerWaitMs) ||
            (code = events.Get(BaseMovieReaderFilter::CMD_READY, n).word0) != 0) {
            failure = "the reader does not get ready";
            break;
        }
        reader->Control(BaseMovieReaderFilter::CMD_RUN);
        if (!events.WaitFor(BaseMovieReaderFilter::CMD_RUN, n + 1, kAnswerWaitMs) ||
            (code = events.Get(BaseMovieReaderFilter::CMD_RUN, n).word0) != 0) {
            failure = "the reader does not start";
            break;
        }
        if (!events.WaitFor(BaseMovieReaderFilter::EVT_READ_END, n + 1, kAnswerWaitMs) ||
            events.Count(BaseMovieReaderFilter::EVT_ERROR) != 0) {
            failure = "the read fails";
            code = events.Get(BaseMovieReaderFilter::EVT_ERROR, 0).word0;
            break;
        }
        reader->Control(BaseMovieReaderFilter::CMD_STOP);
        if (!events.WaitFor(BaseMovieReaderFilter::CMD_STOP, n + 1, kAnswerWaitMs) ||
            (code = events.Get(BaseMovieReaderFilter::CMD_STOP, n).word0) != 0) {
            failure = "the reader does not stop";
            break;
        }
        if (pass == 1) output.Drain();
        std::printf("pass %llu: %llu bytes, %u hits, %u misses\n", static_cast<unsigned long long>(pass),
                    static_cast<unsigned long long>(reader->GetBytesRead()), StreamCache::GetHitCount() - hits,
                    StreamCache::GetMissCount() - misses);
        std::fflush(stdout);
    }
    if (!output.Close()) {
        if (failure == nullptr) failure = "OUT cannot be written";
    }
    int exitStatus = 0;
    if (failure != nullptr) {
        std::fprintf(stderr, "movread: %s (0x%08X)\n", failure, code);
        exitStatus = 1;
    }
    delete reader;
    StreamCache::UnsetArea();
    Fsys_ClearStreamArea(area);
    dfs->Unmount(0);
    delete dfs;
    cacheArea.Unmap();
    cardhost::finish(exitStatus);
}
