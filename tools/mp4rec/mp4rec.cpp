// mp4rec: records an MP4 movie's samples onto a card image through the camera's recording
// graph as the MP4 record graph builds it: the multiplexer (thread 17) and the MP4 movie
// writer (thread 19) over a DFS client, the samples offered in the encoder's place at their
// 90 kHz times. One line per event; no scenario drives this graph yet.
//   mp4rec IMAGE IN.mp4 [PATH] [--pal] [--mpeg4] [--fail-write-after BYTES]
// Exit status 0 when every answer was 0 and the last recording unit was written (a recording
// that ends at the file's size limit, as the camera's stops, too), 1 when the input is not a
// movie the camera records as it is or the recording fails (the writer is force-stopped, so
// its file is closed), 2 on a usage error.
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
#include "mpr/filter/mux/mp4/mp4_multiplex_filter.h"
#include "mpr/filter/write/base/plain_movie_writer_filter.h"
#include "mpr/filter/write/mp4/feeder/mp4_encoder_feeder.h"
#include "mpr/filter/write/mp4/mp4_movie_writer_filter.h"
#include "platform/bkup/bkup.h"
#include "platform/posix/posix.h"
#include "platform/sys/sys.h"
#include "sim/boot/boot.h"
#include "sim/cardslot/cardslot.h"
#include "tools/cardhost/card_host.h"
#include "tools/cli/tool_cli.h"

namespace {

constexpr int kWaitMs = 60 * 1000;
constexpr const char* kDefaultPath = "\\MP_ROOT\\101ANV01\\MAH00001.MP4";
// The sizes the camera's MP4 writer records (and labels): AVC Main profile 1440x1080 (shown
// 16:9, as 1920x1080), 1280x720 and 640x480, each at most at the level the writer gives it;
// MPEG-4 Visual 640x480. Another input would be labelled as what it is not: it is refused.
struct RecordedSize {
    UInt32 width, height;
    UInt32 aspect;    // the writer's aspect ratio: 1 wide (16:9), 0 4:3
    UInt32 maxLevel;  // AVC level_idc the writer labels the stream with
};
constexpr RecordedSize kAvcSizes[] = {{1440, 1080, 1, 40}, {1280, 720, 1, 40}, {640, 480, 0, 30}};
constexpr RecordedSize kMpeg4Size = {640, 480, 0, 0};
constexpr UInt32 kAvcMainProfile = 77;

const char* avc_profile_name(UInt32 profile) {
    switch (profile) {
    case 66: return "Baseline";
    case 77: return "Main";
    case 88: return "Extended";
    case 100: return "High";
    case 110: return "High 10";
    case 122: return "High 4:2:2";
    case 244: return "High 4:4:4";
    default: return "other";
    }
}

void usage(FILE* out) {
    std::fprintf(out,
                 "usage: mp4rec IMAGE IN.mp4 [PATH] [--pal] [--mpeg4] [--fail-write-after BYTES]\n"
                 "Records IN's AVC video and 48 kHz AAC onto the FAT card image IMAGE through the MP4\n"
                 "multiplexer and the MP4 movie writer, as PATH (default \\MP_ROOT\\101ANV01\\MAH00001.MP4),\n"
                 "NTSC or with --pal PAL; with --mpeg4 IN's MPEG-4 Visual video (NTSC) and 24 kHz AAC.\n"
                 "--fail-write-after BYTES: the card refuses every write at or past byte BYTES of the card.\n"
                 "The video must be one the camera records, as it is labelled: AVC Main profile 1440x1080\n"
                 "or 1280x720 (level 4.0 at most) or 640x480 (level 3.0 at most), MPEG-4 Visual 640x480;\n"
                 "another is refused before anything is written. A movie longer than the file's\n"
                 "size limit (2 GiB less 2 MiB of stream, or 2,096,352 bytes of sample tables) is recorded\n"
                 "up to it, as the camera stops a recording there. One line per event. Exit 0 when the\n"
                 "recording ends well, at the size limit too, 1 when it fails or the input is refused, 2 on\n"
                 "a usage error. CAMERA_TIME=virtual runs it on the machine's virtual time.\n");
}

// Prints each event as it comes and keeps it for the waits.
struct Events {
    static Int32 Receive(unsigned long id, unsigned long event, void* param, unsigned long size, bool sync,
                         void* context) {
        auto* self = static_cast<Events*>(context);
        Int32 accepted = MovieWriterEvents::Receive(id, event, param, size, sync, &self->m_kept);
        std::vector<MovieWriterEvents::Record> all = self->m_kept.All();
        std::printf("%s event 0x%08lX: 0x%08X\n", self->mp_name, event, all.empty() ? 0u : all.back().word0);
        std::fflush(stdout);
        return accepted;
    }
    const char* mp_name;
    MovieWriterEvents m_kept;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        usage(stdout);
        return 0;
    }
    std::vector<const char*> plain;
    bool pal = false, mpeg4 = false;
    long long failAfter = -1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--pal") == 0) {
            pal = true;
        } else if (std::strcmp(argv[i], "--mpeg4") == 0) {
            mpeg4 = true;
        } else if (std::strcmp(argv[i], "--fail-write-after") == 0 && i + 1 < argc) {
            char* end = nullptr;
            errno = 0;
            failAfter = std::strtoll(argv[++i], &end, 0);
            if (errno != 0 || end == argv[i] || *end != '\0' || failAfter < 0) {
                usage(stderr);
                return 2;
            }
        } else if (argv[i][0] == '-' && argv[i][1] == '-') {
            usage(stderr);
            return 2;
        } else plain.push_back(argv[i]);
    }
    if (plain.size() < 2 || plain.size() > 3 || (pal && mpeg4)) {
        usage(stderr);
        return 2;
    }
    const char* path = plain.size() == 3 ? plain[2] : kDefaultPath;
    std::error_code ec;
    std::string image = std::filesystem::absolute(plain[0], ec).string();
    if (ec || !std::filesystem::is_regular_file(image)) {
        std::fprintf(stderr, "mp4rec: %s: no such card image\n", plain[0]);
        return 1;
    }
    if (tool::need_input("mp4rec", plain[1]) != tool::kDone) return tool::kRefused;
    mp4feed::Movie movie;
    // The samples' places only: their bytes are read as the multiplexer takes them.
    if (!mp4feed::read_movie(plain[1], &movie, mpeg4, false) || movie.mpeg4 != mpeg4) {
        std::fprintf(stderr, "mp4rec: %s: not a movie with %s video and audio the library reads\n", plain[1],
                     mpeg4 ? "MPEG-4 Visual" : "AVC");
        return 1;
    }
    const RecordedSize* size = nullptr;
    if (mpeg4) {
        if (movie.width == kMpeg4Size.width && movie.height == kMpeg4Size.height) size = &kMpeg4Size;
    } else {
        for (const RecordedSize& s : kAvcSizes)
            if (movie.width == s.width && movie.height == s.height) size = &s;
        if (size != nullptr && (movie.avcProfile != kAvcMainProfile || movie.avcLevel > size->maxLevel)) size = nullptr;
    }
    if (size == nullptr) {
        if (mpeg4) {
            std::fprintf(stderr, "mp4rec: %s: the video is %ux%u; the camera records MPEG-4 Visual at 640x480 only\n",
                         plain[1], movie.width, movie.height);
        } else {
            std::fprintf(stderr, "mp4rec: %s: the video is %ux%u, %s profile (%u) level %u.%u; the camera records AVC "
                         "Main profile at 1440x1080 or 1280x720 (level 4.0 at most) or 640x480 (level 3.0 at most)\n",
                         plain[1], movie.width, movie.height, avc_profile_name(movie.avcProfile), movie.avcProfile,
                         movie.avcLevel / 10, movie.avcLevel % 10);
        }
        return 1;
    }
    const UInt32 rate = mpeg4 ? 24000 : 48000;
    if (movie.audioRate != rate || movie.audioChannels < 1 || movie.audioChannels > 2) {
        std::fprintf(stderr, "mp4rec: %s: the sound must be %u Hz, one or two channels\n", plain[1], rate);
        return 1;
    }
    const UInt32 channels = movie.audioChannels;

    auto arm = [&] {
        if (failAfter < 0) return;
        const uint32_t first = static_cast<uint32_t>(std::min<long long>(failAfter / 512, 0xFFFFFFFELL));
        sim::cardslot_fail(sim::CardKind::Vx, true, first, 0xFFFFFFFFu - first, false, false);
    };
    dfs_If* dfs = cardhost::start("mp4rec", image, arm);
    if (dfs == nullptr) cardhost::finish(1);
    FsExclusive::SetDfsInstance(dfs);
    // The feeder's reading thread is made once the machine runs, on its time: made before,
    // it would go on reading beside the machine's turns until its first wait (on a short
    // movie, to its end), and how far the multiplexer found the file read would follow the
    // host's speed.
    mp4feed::Feeder feeder;
    if (!mp4feed::stream_feeder(plain[1], movie, &feeder)) {
        std::fprintf(stderr, "mp4rec: %s: cannot be read\n", plain[1]);
        cardhost::finish(1);
    }
    // The folders of the path.
    std::string folders(path);
    for (size_t at = folders.find('\\', 1); at != std::string::npos; at = folders.find('\\', at + 1))
        dfs->Mkdir(folders.substr(0, at).c_str());

    DriveMonitor monitor;
    DscMp4Remcap remcap;
    mp4feed::RecordGraph graph;
    UInt32 rc = graph.Build(dfs, &monitor, remcap.GetRemcapIfForWriterInstance(), &feeder, nullptr, nullptr);
    // The stream ring is a stream area, as the media core's are: the card is written straight
    // from it, not through the file engine's work buffer a piece at a time.
    if (graph.mp_ring != nullptr) Fsys_SetStreamArea(graph.mp_ring, mp4feed::RecordGraph::kRingBytes);
    Mp4MovieWriterFilter* writer = graph.mp_writer;
    Mp4MultiplexFilter* mux = graph.mp_mux;
    Events writerEvents{"writer", {}}, muxEvents{"multiplexer", {}};
    writer->SetCallback(3, &Events::Receive, &writerEvents);
    mux->SetCallback(2, &Events::Receive, &muxEvents);

    const UInt32 tvSystem = pal ? 1 : 0;
    Mp4LocalTime now{0, 2026, 1, 1, 12, 0, 0};
    // AVC: progressive at the input's size (16:9 but for VGA) in recording mode 16, AAC at
    // 48 kHz; MPEG-4 Visual: 640x480 4:3 (mode 19), AAC at 24 kHz.
    const UInt32 recMode = mpeg4 ? 19 : 16, videoType = mpeg4 ? 2 : 3, audioType = mpeg4 ? 2 : 3;
    const UInt16 width = static_cast<UInt16>(size->width), height = static_cast<UInt16>(size->height);
    Mp4MovieWriterFilter::WriteAttribute attribute{recMode, tvSystem, videoType, 0, 1, size->aspect, width, height,
                                                   audioType, channels, rate, path, nullptr, 256, &now};
    if (rc == 0) rc = writer->SetWriteAttribute(&attribute);
    Mp4MultiplexFilter::MuxParam param{tvSystem, videoType, recMode, rate};
    if (rc == 0) rc = mux->SetParam(&param);
    std::printf("set-up: 0x%08X\n", rc);
    if (mpeg4) std::printf("recording: MPEG-4 Visual %ux%u\n", size->width, size->height);
    else std::printf("recording: AVC Main profile %ux%u\n", size->width, size->height);
    const char* failure = rc != 0 ? "the graph refuses its set-up" : nullptr;
    auto answered = [&](UInt32 command) {
        return writerEvents.m_kept.WaitFor(command, 1, kWaitMs) && writerEvents.m_kept.Get(command, 0).word0 == 0;
    };
    if (failure == nullptr) {
        writer->Control(BaseMovieWriterFilter::CMD_READY);
        if (!answered(BaseMovieWriterFilter::CMD_READY)) failure = "the writer does not get ready";
    }
    if (failure == nullptr) {
        writer->Control(BaseMovieWriterFilter::CMD_RUN);
        if (!answered(BaseMovieWriterFilter::CMD_RUN)) failure = "the writer does not start";
    }
    if (failure == nullptr) {
        mux->Control(BaseMultiplexFilter::CMD_MUX_RUN);
        const UInt32 last = BaseMovieWriterFilter::EVT_WRITE_END_LAST_RECORDING_UNIT;
        for (int waited = 0; waited < kWaitMs; waited += 10) {
            if (writerEvents.m_kept.Count(last) != 0 || writerEvents.m_kept.Count(BaseMovieWriterFilter::EVT_ERROR) != 0 ||
                muxEvents.m_kept.Count(BaseMultiplexFilter::EVT_MUX_ERROR) != 0)
                break;
            MprUtil_SleepMs(10);
        }
        // The file's size limit: the multiplexer hands its last write unit over and reports the
        // limit; the recording ends as the camera's does, once the writer has that unit.
        const bool limit = muxEvents.m_kept.Count(BaseMultiplexFilter::EVT_MUX_ERROR) != 0 &&
                           muxEvents.m_kept.Get(BaseMultiplexFilter::EVT_MUX_ERROR, 0).word0 ==
                               Mp4MultiplexFilter::ER_SIZE_LIMIT;
        if (limit) writerEvents.m_kept.WaitFor(last, 1, kWaitMs);
        if (writerEvents.m_kept.Count(BaseMovieWriterFilter::EVT_ERROR) != 0) failure = "the writer reported an error";
        else if (!limit && muxEvents.m_kept.Count(BaseMultiplexFilter::EVT_MUX_ERROR) != 0)
            failure = "the multiplexer reported an error";
        else if (writerEvents.m_kept.Count(last) == 0) failure = "the last recording unit was not written";
        else if (limit)
            std::printf("size limit: the file is full; the recording ends there, short of the movie's %.3f s\n",
                        movie.video.empty() ? 0.0 : movie.video.back().dts / 90000.0);
    }
    int status = 0;
    if (failure != nullptr) {
        std::fprintf(stderr, "mp4rec: %s\n", failure);
        mux->Control(BaseMultiplexFilter::CMD_MUX_FORCE_STOP);
        writer->Control(BaseMovieWriterFilter::CMD_FORCE_STOP);
        writerEvents.m_kept.WaitFor(BaseMovieWriterFilter::CMD_FORCE_STOP, 1, kWaitMs);
        status = 1;
    } else {
        for (int i = 0; i < 2000 && writer->GetState() != BaseMovieWriterFilter::MODE_STOP; ++i) MprUtil_SleepMs(10);
    }
    std::printf("open files: %u\n", writer->GetMovieHndlInfoTable().GetCount());
    feeder.StopReading();
    BaseThreadFilter::TerminateAll({graph.mp_mux, graph.mp_writer});
    delete graph.mp_mux;
    graph.mp_mux = nullptr;
    delete graph.mp_writer;
    graph.mp_writer = nullptr;
    if (graph.mp_ring != nullptr) Fsys_ClearStreamArea(graph.mp_ring);
    FsExclusive::ClearDfsInstance(dfs);
    dfs->Unmount(0);
    delete dfs;
    cardhost::finish(status);
}
