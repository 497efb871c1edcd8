// movwrite: records a finished stream onto a card image the way the camera's movie writer
// does, through the plain writer, its write unit, the DFS library and Fsys on the simulated
// VX slot, as \MOVIE\REC00001.MTS, REC00002.MTS, ... (a new file every DIVIDE_BYTES of
// stream), printing one line per registered content. No scenario reaches the movie writer
// yet; this tool is the way to drive it by hand.
//   movwrite IMAGE STREAM [UNIT_BYTES [DIVIDE_BYTES]]
// Exit status 0 on success, 1 when the recording fails (the reason on standard error; the
// writer is force-stopped, so every file it opened is closed), 2 on a usage error.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fs/fsys/fsys.h"
#include "mpr/core/drivemonitor/drive_monitor.h"
#include "mpr/core/remcap/dsc_mp4_remcap.h"
#include "mpr/dfs/dfs_debug.h"
#include "mpr/dfs/dfs_if.h"
#include "mpr/dfs/fs_exclusive.h"
#include "mpr/filter/write/base/plain_movie_writer_filter.h"
#include "platform/bkup/bkup.h"
#include "platform/posix/posix.h"
#include "platform/sys/sys.h"
#include "sim/boot/boot.h"
#include "sim/cardslot/cardslot.h"
#include "tools/cardhost/card_host.h"

namespace {

constexpr UInt32 kBlockBytes = 512u << 10;
constexpr UInt32 kAlignBytes = 32u << 10;
constexpr UInt32 kFlushInterval = 4;
constexpr UInt32 kMinRingBytes = 8u << 20;
constexpr UInt32 kReadChunk = 1u << 20;
constexpr int kAnswerWaitMs = 60 * 1000;
constexpr int kFeederPriority = 87;

void usage(FILE* out) {
    std::fprintf(out,
                 "usage: movwrite IMAGE STREAM [UNIT_BYTES [DIVIDE_BYTES]]\n"
                 "Records STREAM onto the FAT card image IMAGE through the camera's movie writer, as\n"
                 "\\MOVIE\\REC00001.MTS, REC00002.MTS, ... (a new file every DIVIDE_BYTES of stream; none\n"
                 "when 0 or absent), in recording units of UNIT_BYTES (default 1048576), written in\n"
                 "blocks of 512 KiB on a 32 KiB alignment with a write-and-flush every 4 units.\n"
                 "Prints one line per registered content. Exit 0 on success, 1 when the recording\n"
                 "fails, 2 on a usage error. CAMERA_TIME=virtual runs it on the machine's virtual time.\n");
}

bool parse_number(const char* text, UInt64* out) {
    char* end = nullptr;
    errno = 0;
    unsigned long long v = std::strtoull(text, &end, 0);
    if (errno != 0 || end == text || *end != '\0' || text[0] == '-') return false;
    *out = v;
    return true;
}

void report(UInt32 type, const char* path, void* user) {
    UInt32* n = static_cast<UInt32*>(user);
    ++*n;
    std::printf("content %u: type %u %s\n", *n, type, path);
    std::fflush(stdout);
}

// The stream's reader: fills the writer's ring from the file until its end.
struct Feed {
    PlainMovieWriterFilter* writer;
    FILE* stream;
    UInt32 rc;
    static void* Run(void* self) {
        Feed* f = static_cast<Feed*>(self);
        f->rc = f->writer->FeedFrom([f](void* to, UInt32 room) -> UInt32 {
            return static_cast<UInt32>(std::fread(to, 1, room < kReadChunk ? room : kReadChunk, f->stream));
        });
        return nullptr;
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        usage(stdout);
        return 0;
    }
    UInt64 unit = 1u << 20, divide = 0;
    if (argc < 3 || argc > 5 || (argc >= 4 && !parse_number(argv[3], &unit)) ||
        (argc == 5 && !parse_number(argv[4], &divide)) || unit == 0 || unit > (64u << 20)) {
        usage(stderr);
        return 2;
    }
    std::error_code ec;
    std::string image = std::filesystem::absolute(argv[1], ec).string();
    if (ec || !std::filesystem::is_regular_file(image)) {
        std::fprintf(stderr, "movwrite: %s: no such card image\n", argv[1]);
        return 1;
    }
    FILE* stream = std::fopen(argv[2], "rb");
    if (stream == nullptr) {
        std::fprintf(stderr, "movwrite: %s: %s\n", argv[2], std::strerror(errno));
        return 1;
    }

    // A machine of our own below a temporary root, the card image linked into its media.
    dfs_If* dfs = cardhost::start("movwrite", image);
    if (dfs == nullptr) cardhost::finish(1);
    FsExclusive::SetDfsInstance(dfs);

    DriveMonitor monitor;
    DscMp4Remcap remcap;
    // The stream ring holds four units at least.
    const UInt32 ringBytes = std::max<UInt32>(kMinRingBytes, static_cast<UInt32>(unit) * 4 / kAlignBytes * kAlignBytes + kAlignBytes);
    UInt8* ring = static_cast<UInt8*>(std::aligned_alloc(kAlignBytes, ringBytes));
    // The ring is a stream area, as the media core's are: the card is written straight from
    // it, not through the file engine's work buffer a piece at a time.
    Fsys_SetStreamArea(ring, ringBytes);
    BaseMovieWriterFilter::BaseMovieWriterInitParam init{};
    init.streamBufferTopAddress = ring;
    init.streamBufferSize = ringBytes;
    init.streamBufferAlignmentSize = kAlignBytes;
    init.blockSizeOfWriting = kBlockBytes;
    init.alignmentSizeOfWriting = kAlignBytes;
    init.b_enableUnderAlignmentSize = true;
    init.intervalWriteAndFlush = kFlushInterval;
    init.p_dfs = dfs;
    init.p_driveMonitor = &monitor;
    init.p_remcap = remcap.GetRemcapIfForWriterInstance();
    init.b_openFileForHddRec = true;
    init.inhibitWriteStillBufSize = ringBytes / 4 * 3;
    PlainMovieWriterFilter::Config config{static_cast<UInt32>(unit), divide, 1};
    PlainMovieWriterFilter* writer = new PlainMovieWriterFilter(&init, config);
    MovieWriterEvents events;
    writer->SetCallback(0, &MovieWriterEvents::Receive, &events);
    UInt32 contents = 0;
    writer->SetRegisterReport(&report, &contents);

    const char* failure = nullptr;
    writer->Control(BaseMovieWriterFilter::CMD_READY);
    if (!events.WaitFor(BaseMovieWriterFilter::CMD_READY, 1, kAnswerWaitMs) ||
        events.Get(BaseMovieWriterFilter::CMD_READY, 0).word0 != 0) {
        failure = "the writer does not get ready";
    }
    if (failure == nullptr) {
        writer->Control(BaseMovieWriterFilter::CMD_RUN);
        if (!events.WaitFor(BaseMovieWriterFilter::CMD_RUN, 1, kAnswerWaitMs) ||
            events.Get(BaseMovieWriterFilter::CMD_RUN, 0).word0 != 0) {
            failure = "the writer does not start";
        }
    }
    // The stream is read straight into the writer's ring, as an encoder fills it, by a thread
    // above the writer's (86), as the encoder is. Read by a thread of the host's default
    // policy, the reading stopped whenever the writer's threads, woken on its core, took it,
    // and the host left it waiting behind them instead of moving it to the other core:
    // reading and writing took turns. Above them it keeps its core and they take the other.
    if (failure == nullptr) {
        Feed feed{writer, stream, 0};
        sys::ThreadAttr attr;
        attr.name = "movwrite feeder";
        attr.policy = sys::Policy::Fifo;
        attr.priority = kFeederPriority;
        attr.explicit_sched = true;
        sys::ThreadHandle feeder = nullptr;
        if (sys::thread_create(&feeder, attr, &Feed::Run, &feed) != 0) {
            failure = "no thread to read the stream";
        } else {
            sys::thread_join(feeder);
            if (feed.rc != 0) failure = "the writer stopped recording";
        }
    }
    std::fclose(stream);
    if (failure == nullptr && writer->EndStream() != 0) failure = "the writer stopped recording";
    if (failure == nullptr) {
        writer->Control(BaseMovieWriterFilter::CMD_STOP);
        if (!events.WaitFor(BaseMovieWriterFilter::EVT_REGIST_END_CONTENT_INFO, 1, kAnswerWaitMs))
            failure = "the recording does not end";
    }
    if (failure == nullptr && events.Count(BaseMovieWriterFilter::EVT_ERROR) != 0) failure = "the writer reported an error";
    int status = 0;
    if (failure != nullptr) {
        UInt32 code = events.Get(BaseMovieWriterFilter::EVT_ERROR, 0).word0;
        std::fprintf(stderr, "movwrite: %s (writer 0x%08X)\n", failure, code);
        writer->Control(BaseMovieWriterFilter::CMD_FORCE_STOP);
        events.WaitFor(BaseMovieWriterFilter::CMD_FORCE_STOP, 1, kAnswerWaitMs);
        status = 1;
    }
    delete writer;
    Fsys_ClearStreamArea(ring);
    FsExclusive::ClearDfsInstance(dfs);
    dfs->Unmount(0);
    delete dfs;
    std::free(ring);
    cardhost::finish(status);
}
