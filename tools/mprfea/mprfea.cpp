// mprfea: drives one feature of the media core's feature core on a fresh simulated machine.
// The media core is started, the feature core created through its interface object with the
// stream memory set, and the feature run on a least AV-index manager over a host folder
// (root "vx:", recording codec 3, kind 2, memory card) that the recording's file-system
// client mounts as its volume.
//   mprfea rec [-e] [-d DEF] [-q QUAL] [-a AUDIO] [-p PATH] [-c CODEC] [--fail-after S CODE]
//              ROOT IN SECONDS
// rec: enter movie recording, the setters, the access path, start, SECONDS of the machine's
// time, stop, exit. The simulated codec writes IN's coded samples (IN.mp4, read with the MP4
// library) at their times in place of encoding; with -e it encodes the pictures of IN (a y4m
// file or pipe) and a tone. --fail-after S CODE: S seconds into the recording the
// recording media meets a fault with CODE (as after a filter's error): it forces its graph down
// and reports the emergency. One line per report of the core: its id and
// each data word, as 0x and 8 hex digits. Exit 0 when every answer was 0 and the stream-write
// completion came, 1 otherwise, 2 on a usage error.
//   mprfea play [-s SPEED] [-o OFFSET] [-t SECONDS] [-w FILE] [-e] [-c] [-m] ROOT PATH
// play: enter movie playback, play the MP4 movie PATH (a seek to OFFSET milliseconds once
// playing), until the internal stop or SECONDS of the machine's time (default 600), stop,
// exit; -w writes every picture the decoder shows to FILE as I420; -e starts at the movie's
// end; -c also sends the requests the core must refuse (a seek before playing, an exit and
// an end-start seek while playing), whose answers are reported but not judged; -m begins
// each report line with the machine's time in microseconds (10 digits). The same report
// lines; exit 0 when every judged answer was 0. The simulated codec decodes the pictures
// only with -w (else only what a snapshot of the panel would show); the reports are the same.
//   mprfea repair [-n COUNT] [-f FRAME] [-s IMAGE [-d DEVICE]] ROOT TYPE
// repair: the AV-index repair of repair type TYPE (4 AVCHD) through the feature core, on a
// scripted AV-index manager: stage times 10, 30, 60; file check 1 of 1; execution 1 of 2;
// the repair needing thumbnails for COUNT contents (default 3: chapters 1 to COUNT of title 1
// of card IMAGE in the slot of DEVICE, VX by default, played by the index player over the
// card's AVCHD database, which the manager hands over), then none left; the reconstruction 0. Each content's picture is FRAME (160 x 120 packed YCbCr 4:2:2, Y0 Cb Y1
// Cr), or a grey ramp; the registered thumbnails are written as ROOT/THM/n.JPG. The report
// lines; exit 0 when the three steps answered 0.
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define MPRFEA_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MPRFEA_LEAK_CHECK 1
#endif
#endif
#ifdef MPRFEA_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

#include "mpr/codec/codec_drv.h"
#include "mpr/core/feature/fea_core.h"
#include "mpr/core/feature/fea_media_acsr.h"
#include "mpr/core/feature/tests/fea_script_mmgr.h"
#include "mpr/dfs/dfs_core.h"
#include "mpr/dfs/dfs_if.h"
#include "mpr/dfs/dfs_stdfs.h"
#include "mpr/dfs/fs_exclusive.h"
#include "mpr/filter/write/mp4/feeder/mp4_encoder_feeder.h"
#include "mpr/if/dsc/fea_if.h"
#include "mpr/memlib/mem_info.h"
#include "mpr/mprif/mpr_core.h"
#include "mpr/mprif/mpr_def.h"
#include "mpr/player/play_hs_index.h"
#include "mpr/recorder/rec_movie_dsc/rec_movie_dsc.h"
#include "mpr/recorder/recorder.h"
#include "mpr/utils/mpr_util_lock.h"
#include "platform/bkup/bkup.h"
#include "platform/hw/hw.h"
#include "platform/sys/process_end.h"
#include "platform/sys/sys.h"
#include "sim/avcodec/avcodec.h"
#include "sim/boot/all_devices.h"
#include "sim/monitor/monitor_link.h"
#include "tools/avchd/avchd_machine.h"
#include "ifo/hdavc/hdavc_ifo_if.h"

namespace {

// The tool's medium: a host folder through its own file-system client, no AV index behind it
// (the AV-index manager serves cards and flash). It records and plays in the codec it was
// made with and keeps the write state it was told.
class FolderMMgr : public featest::CountingMMgr {
public:
    FolderMMgr(dfs_If* dfs, UInt32 codec) : mp_dfs(dfs) { recCodec = pbCodec = codec; }
    dfs_If* GetDfsClient() override { return mp_dfs; }
    MMgrGlobal::ErrCd GetMMgrSubType(UInt32* out) override {
        *out = 2;
        return MMgrGlobal::ER_OK;
    }
    MMgrGlobal::ErrCd MovieWriteStart() override {
        m_state = kAccessWriting;
        return Count();
    }
    MMgrGlobal::ErrCd MovieWriteEnd() override {
        m_state = 0;
        return Count();
    }
    MMgrGlobal::ErrCd GetAccessState(UInt32* state) override {
        *state = m_state;
        return MMgrGlobal::ER_OK;
    }

private:
    dfs_If* mp_dfs;
    std::atomic<UInt32> m_state{0};
};

constexpr UInt32 kMMgrId = 0x00010001;  // the one manager's id
constexpr UInt32 kPayloadPhys = sim::kMediaWorkAreaPhys - 0x10000;  // the codec's parameter blocks
constexpr UInt32 kPayloadSize = 0x1000;
constexpr int kAnswerWaitMs = 60 * 1000;
constexpr const char* kDefaultPath = "vx:/MP_ROOT/101ANV01/MAH00001.MP4";
constexpr UInt32 kRecordingFrameTicks = 3003;  // 90 kHz: the NTSC recording's 29.97 frames a second

std::string s_machine;  // the machine's folder, removed at the end
bool s_timed = false;    // reports begin with the machine's time

void usage(FILE* out) {
    std::fprintf(out,
                 "usage: mprfea rec [-e] [-d DEF] [-q QUAL] [-a AUDIO] [-p PATH] [-c CODEC] [--fail-after S CODE]\n"
                 "                  ROOT IN SECONDS\n"
                 "Records SECONDS of the machine's time through the feature core onto the host folder ROOT\n"
                 "(the medium \"vx:\"), as PATH (default %s). The simulated codec\n"
                 "writes IN's coded samples in place of encoding, so IN must be coded as the recording is (AVC\n"
                 "at the definition's size, AAC at its rate: 48 kHz, 24 kHz for audio type 2). -e: IN is a y4m\n"
                 "file or pipe whose pictures the simulated codec encodes, with a tone. DEF, QUAL, AUDIO:\n"
                 "the recording's definition, quality and audio type (defaults 3, 0, 6); CODEC the medium's\n"
                 "recording codec (3 AVC; 4 MPEG-4 Visual, IN's video then MPEG-4 Visual, not with -e).\n"
                 "--fail-after S CODE: S seconds in, the recording fails with CODE as after a filter's error.\n"
                 "One line per report: the id and each data word. Exit 0 when every answer was 0 and the\n"
                 "stream-write completion came, 1 otherwise, 2 on a usage error. CAMERA_TIME=real runs it on\n"
                 "the host's clock.\n"
                 "usage: mprfea play [-s SPEED] [-o OFFSET] [-t SECONDS] [-w FILE] [-e] [-c] [-m] ROOT PATH\n"
                 "Plays the MP4 movie PATH (at most 31 characters, as /MP_ROOT/101ANV01/MAH00001.MP4) of the\n"
                 "host folder ROOT (the medium \"vx:\") through the"
                 " feature core at speed index SPEED (default 0), seeking to OFFSET milliseconds once it\n"
                 "plays, until the player stops by itself or SECONDS of the machine's time have passed\n"
                 "(default 600); -w FILE: each picture shown, as I420; -e: start at the end; -c: also send a seek\n"
                 "before playing, an exit and an end-start seek while playing (answers reported, not judged);\n"
                 "-m: each report line begins with the machine's time in microseconds.\n"
                 "Exit 0 when every other answer was 0.\n"
                 "usage: mprfea repair [-n COUNT] [-f FRAME] [-s IMAGE [-d DEVICE]] ROOT TYPE\n"
                 "Repairs the AV index (repair type TYPE, 4 AVCHD) on a scripted manager whose repair needs\n"
                 "thumbnails for COUNT contents (default 3); FRAME: each content's 160 x 120 picture in packed\n"
                 "YCbCr 4:2:2; IMAGE: the AVCHD card (in DEVICE's slot, VX or MMC, default VX) whose chapters\n"
                 "1 to COUNT of title 1 the contents play from, its database the manager's (without one the\n"
                 "contents cannot be played). The thumbnails registered go to ROOT/THM/n.JPG. Exit 0 when every\n"
                 "step answered 0.\n",
                 kDefaultPath);
}

void remove_machine() {
    if (s_machine.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(s_machine, ec);
    s_machine.clear();
}

// The end of a command, from the thread that holds the machine's time (its AttachThread
// still in scope): a return from main let go of that time first, and the machine's tasks
// then ran on, their clock jumping from deadline to deadline, beside the exit's static
// destructors and its leak check, which is made here while they all wait. As avchd ends,
// without the static destructors.
[[noreturn]] void end_command(int status) {
    std::fflush(stdout);
    remove_machine();
#ifdef MPRFEA_LEAK_CHECK
    if (__lsan_do_recoverable_leak_check() != 0) status = 23;  // the status the exit's own check gives
#endif
    sys::end_process(status);
}

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "mprfea: %s\n", why.c_str());
    remove_machine();
    std::exit(1);
}

bool parse_word(const char* text, UInt32* out) {
    char* end = nullptr;
    errno = 0;
    unsigned long long v = std::strtoull(text, &end, 0);
    if (errno != 0 || end == text || *end != '\0' || v > 0xFFFFFFFFull || text[0] == '-') return false;
    *out = static_cast<UInt32>(v);
    return true;
}

// The core's reports as they come: printed, and kept for the waits.
class Reports {
public:
    static UInt32 Callback(UInt32, UInt32 id, void* data, UInt32 size, void* self) {
        auto* r = static_cast<Reports*>(self);
        std::string line;
        char word[24];
        if (s_timed) {
            std::snprintf(word, sizeof word, "%010llu ", static_cast<unsigned long long>(sys::monotonic_ns() / 1000));
            line = word;
        }
        std::snprintf(word, sizeof word, "0x%08X", id);
        line += word;
        std::vector<UInt32> words;
        for (UInt32 at = 0; data != nullptr && at + 4 <= size; at += 4) {
            UInt32 w = 0;
            std::memcpy(&w, static_cast<const UInt8*>(data) + at, 4);
            words.push_back(w);
            std::snprintf(word, sizeof word, " 0x%08X", w);
            line += word;
        }
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
        r->m_lock.lock();
        r->m_heard.push_back({id, words.empty() ? 0u : words[0], false});
        r->m_heardMore.broadcast();
        r->m_lock.unlock();
        return 0;
    }
    // The first report of the id not yet taken, waiting up to `ms` of the machine's time
    // (woken by each report, not polling: the machine's clock steps only as far as it must);
    // its first word in *word.
    bool Wait(UInt32 id, UInt32* word, int ms = kAnswerWaitMs) {
        const int64_t deadline = sys::monotonic_ns() + int64_t{ms} * 1000000;
        m_lock.lock();
        bool got = TakeLocked(id, word);
        while (!got && m_heardMore.wait_until_monotonic(m_lock, deadline)) got = TakeLocked(id, word);
        if (!got) got = TakeLocked(id, word);
        m_lock.unlock();
        return got;
    }

private:
    bool TakeLocked(UInt32 id, UInt32* word) {
        for (Heard& h : m_heard) {
            if (h.id == id && !h.taken) {
                h.taken = true;
                if (word != nullptr) *word = h.word;
                return true;
            }
        }
        return false;
    }
    struct Heard {
        UInt32 id, word;
        bool taken;
    };
    sys::CondVar m_heardMore;
    sys::Mutex m_lock;
    std::vector<Heard> m_heard;
};

// The recording media the movie recorder makes, with its recorder kept so that a fault can
// be reported as the media reports one.
Recorder* s_recorder = nullptr;
RecMedia* make_media(UInt32 type, Recorder* owner, FeaMMgr* mmgr) {
    s_recorder = owner;
    return RecMovieDsc::Make(type, owner, mmgr);
}

// A picture's 90 kHz time on the recording's frame clock: the camera's encoder stamps its
// pictures with its own frame period, so a source of another rate (30 frames a second for the
// NTSC recording's 29.97) is stamped as the encoder would have stamped the same pictures.
// Without it the composition offsets stayed in the source's frame time while the pictures
// came one recording frame apart, and the file's edit list began at a time no camera
// writes (2000 of 30000 for two B pictures in a row), which the camera's player refuses.
UInt32 on_recording_clock(UInt32 t, UInt32 base, UInt32 sourceTicks) {
    if (sourceTicks == 0 || sourceTicks == kRecordingFrameTicks) return t;
    const Int64 since = static_cast<Int64>(t) - base;
    const Int64 half = since < 0 ? -Int64{sourceTicks} / 2 : Int64{sourceTicks} / 2;
    return static_cast<UInt32>(base + (since * kRecordingFrameTicks + half) / sourceTicks);
}

cpu_set_t s_allowed, s_one;  // the processors the tool may use; the machine's one (run_on_one_processor)
bool s_onOne = false;

// The pictures' bytes, each with the audio frames stored right after it, read ahead on a host
// thread off the machine's processor (virtual time does not follow it), up to kAhead pictures:
// the reads are then the host's, as a camera's encoder has its coded data at hand, and the
// machine's processor only copies them into the ring. The encoder waits for a picture not yet
// read as for a slow copy (it holds the machine's time meanwhile); the reader waits while
// kAhead are read, until half of them are taken (a wake for every few dozen pictures).
struct ReadAhead {
    static constexpr size_t kAhead = 32;
    std::mutex lock;
    std::condition_variable more, taken;
    std::deque<std::vector<UInt8>> ready;  // pictures next, next + 1, ...
    std::vector<std::vector<UInt8>> spare;
    size_t next = 0;
    bool ended = false;  // no picture after the ready ones (the last read, or a failed one)
};

// IN's samples as the codec's coded source, on the recording's frame clock; their bytes are
// read from IN straight into the encoder's ring as the codec writes each unit (a long movie is
// not held, nor copied on the way): an AVC picture's length-prefixed NAL units become
// byte-stream units in place (both prefixes are four bytes), with the parameter sets before
// each sync picture; MPEG-4 Visual VOPs (their decoder-specific information ahead of the
// first) and audio frames as they are.
struct CodedFile {
    int fd = -1;
    mp4feed::Movie movie;  // the samples' places in IN, without their bytes
    ~CodedFile() {
        if (fd >= 0) close(fd);
    }
    static constexpr UInt8 kStart[4] = {0, 0, 0, 1};
    // The parameter sets put before an AVC sync picture.
    bool WithParameterSets(bool video, const mp4feed::Sample& s) const { return video && s.sync && !movie.mpeg4; }
    // The most bytes a sample takes in the ring.
    UInt32 Length(bool video, const mp4feed::Sample& s) const {
        if (!WithParameterSets(video, s)) return s.size;
        return static_cast<UInt32>(s.size + 8 + movie.sps.size() + movie.pps.size());
    }
    // The audio frames stored right after a picture (a muxer interleaves them so) come with the
    // picture's own read, into the last few runs kept here: one read for both instead of one
    // for each of the minute's 2,800 frames. A frame not found in them is read by itself.
    std::vector<UInt32> audioAfter;  // by picture: the bytes of the audio frames right after it
    struct AudioRun {
        UInt64 offset = 0;
        std::vector<UInt8> bytes;
    };
    mutable std::array<AudioRun, 4> runs;
    mutable size_t nextRun = 0;
    static constexpr UInt32 kMostAudioAfter = 16 * 1024;
    std::shared_ptr<ReadAhead> ahead;  // null: every unit read as it is written

    // Reads the pictures in order into `ahead` until they end, one fails or the tool exits.
    static void ReadAheadLoop(std::shared_ptr<const CodedFile> file, std::shared_ptr<ReadAhead> ahead) {
        std::unique_lock<std::mutex> hold(ahead->lock);
        for (size_t v = 0; v < file->movie.video.size(); ++v) {
            if (ahead->ready.size() >= ReadAhead::kAhead) {
                ahead->taken.wait(hold, [&] { return ahead->ready.size() <= ReadAhead::kAhead / 2; });
            }
            std::vector<UInt8> bytes;
            if (!ahead->spare.empty()) {
                bytes.swap(ahead->spare.back());
                ahead->spare.pop_back();
            }
            hold.unlock();
            const mp4feed::Sample& s = file->movie.video[v];
            bytes.resize(size_t{s.size} + file->audioAfter[v]);
            const ssize_t got = pread(file->fd, bytes.data(), bytes.size(), static_cast<off_t>(s.fileOffset));
            hold.lock();
            if (got < static_cast<ssize_t>(s.size)) break;
            bytes.resize(static_cast<size_t>(got));  // the audio frames the file still had
            ahead->ready.push_back(std::move(bytes));
            ahead->more.notify_one();
        }
        ahead->ended = true;
        ahead->more.notify_one();
    }
    // Picture `index` from the read-ahead into the room at `at`, and kept as an audio run: 1 when
    // it was there, 0 when it is not coming (the source ends there), -1 when the read-ahead does
    // not have it (out of order).
    int FromReadAhead(size_t index, const sim::AvcodecRingRoom& room, UInt32 at) const {
        std::unique_lock<std::mutex> hold(ahead->lock);
        if (index != ahead->next) return -1;
        ahead->more.wait(hold, [&] { return !ahead->ready.empty() || ahead->ended; });
        if (ahead->ready.empty()) return 0;
        std::vector<UInt8> bytes = std::move(ahead->ready.front());
        ahead->ready.pop_front();
        ++ahead->next;
        if (ahead->ready.size() == ReadAhead::kAhead / 2) ahead->taken.notify_one();
        hold.unlock();
        const mp4feed::Sample& s = movie.video[index];
        room.put(at, bytes.data(), s.size);
        AudioRun& run = runs[nextRun];
        nextRun = (nextRun + 1) % runs.size();
        run.offset = s.fileOffset;  // the picture's bytes and the audio frames after them
        run.bytes.swap(bytes);
        hold.lock();
        if (bytes.capacity() != 0) ahead->spare.push_back(std::move(bytes));
        return 1;
    }

    void FindAudioAfterPictures() {
        std::vector<const mp4feed::Sample*> byPlace;
        for (const mp4feed::Sample& a : movie.audio) byPlace.push_back(&a);
        std::sort(byPlace.begin(), byPlace.end(),
                  [](const mp4feed::Sample* x, const mp4feed::Sample* y) { return x->fileOffset < y->fileOffset; });
        audioAfter.assign(movie.video.size(), 0);
        for (size_t v = 0; v < movie.video.size(); ++v) {
            UInt64 end = movie.video[v].fileOffset + movie.video[v].size;
            auto it = std::lower_bound(byPlace.begin(), byPlace.end(), end,
                                       [](const mp4feed::Sample* a, UInt64 at) { return a->fileOffset < at; });
            UInt32 bytes = 0;
            for (; it != byPlace.end() && (*it)->fileOffset == end && bytes + (*it)->size <= kMostAudioAfter; ++it) {
                bytes += (*it)->size;
                end += (*it)->size;
            }
            audioAfter[v] = bytes;
        }
    }
    // `n` bytes of IN from `offset` into the room at `at` (one read, two pieces where the ring
    // wraps), and the `after` bytes that follow into the next audio run.
    bool ReadInto(const sim::AvcodecRingRoom& room, UInt32 at, UInt32 n, UInt64 offset, UInt32 after = 0) const {
        iovec pieces[3];
        int count = 0;
        for (UInt32 left = n, to = at; left > 0; ++count) {
            const UInt32 piece = to < room.firstSize ? std::min(left, room.firstSize - to) : left;
            pieces[count] = {to < room.firstSize ? room.first + to : room.second + (to - room.firstSize), piece};
            to += piece;
            left -= piece;
        }
        AudioRun& run = runs[nextRun];
        if (after > 0) {
            run.bytes.resize(after);
            pieces[count++] = {run.bytes.data(), after};
        }
        const ssize_t got = preadv(fd, pieces, count, static_cast<off_t>(offset));
        if (got < static_cast<ssize_t>(n)) return false;
        if (after > 0) {
            run.offset = offset + n;
            run.bytes.resize(static_cast<size_t>(got) - n);  // what the file still had
            nextRun = (nextRun + 1) % runs.size();
        }
        return true;
    }
    // An audio frame from the runs read with the pictures, false when it is in none.
    bool FromRuns(const mp4feed::Sample& s, const sim::AvcodecRingRoom& room) const {
        for (const AudioRun& run : runs) {
            if (s.fileOffset >= run.offset && s.fileOffset - run.offset + s.size <= run.bytes.size()) {
                room.put(0, run.bytes.data() + (s.fileOffset - run.offset), s.size);
                return true;
            }
        }
        return false;
    }
    bool Read(bool video, size_t index, const sim::AvcodecRingRoom& room, UInt32* length) const {
        const std::vector<mp4feed::Sample>& list = video ? movie.video : movie.audio;
        if (index >= list.size() || room.size < Length(video, list[index])) return false;
        const mp4feed::Sample& s = list[index];
        UInt32 at = 0;
        if (WithParameterSets(video, s)) {
            room.put(at, kStart, 4);
            room.put(at + 4, movie.sps.data(), static_cast<UInt32>(movie.sps.size()));
            at += 4 + static_cast<UInt32>(movie.sps.size());
            room.put(at, kStart, 4);
            room.put(at + 4, movie.pps.data(), static_cast<UInt32>(movie.pps.size()));
            at += 4 + static_cast<UInt32>(movie.pps.size());
        }
        if (!video && FromRuns(s, room)) {
            *length = s.size;
            return true;
        }
        const int early = video && ahead != nullptr ? FromReadAhead(index, room, at) : -1;
        if (early == 0) return false;
        if (early < 0 &&
            !ReadInto(room, at, s.size, s.fileOffset, video && index < audioAfter.size() ? audioAfter[index] : 0))
            return false;
        *length = at + s.size;
        if (!video || movie.mpeg4) return true;  // audio frames and VOPs as they are
        // Length-prefixed NAL units to start codes; a length past the sample ends the picture.
        UInt32 keep = 0;
        for (UInt32 i = 0; i + 4 <= s.size;) {
            const UInt32 length = UInt32(room[at + i]) << 24 | UInt32(room[at + i + 1]) << 16 |
                                  UInt32(room[at + i + 2]) << 8 | room[at + i + 3];
            if (length > s.size - i - 4) break;
            room.put(at + i, kStart, 4);
            i += 4 + length;
            keep = i;
        }
        *length = at + keep;
        return true;
    }
};

void set_coded_source(const char* path, mp4feed::Movie&& movie) {
    auto file = std::make_shared<CodedFile>();
    file->fd = open(path, O_RDONLY | O_CLOEXEC);
    if (file->fd < 0) fail(std::string(path) + ": cannot be read");
    file->movie = std::move(movie);
    file->FindAudioAfterPictures();
    if (!file->movie.video.empty()) {
        file->ahead = std::make_shared<ReadAhead>();
        // The reader may use every processor the tool may (the machine's threads keep theirs).
        if (s_onOne) static_cast<void>(sched_setaffinity(0, sizeof s_allowed, &s_allowed));
        std::thread(&CodedFile::ReadAheadLoop, std::shared_ptr<const CodedFile>(file), file->ahead).detach();
        if (s_onOne) static_cast<void>(sched_setaffinity(0, sizeof s_one, &s_one));
    }
    const mp4feed::Movie& m = file->movie;
    std::vector<sim::AvcodecCodedUnit> video, audio;
    const UInt32 base = m.video.empty() ? 0 : m.video[0].dts;
    const UInt32 sourceTicks = m.video.size() < 2 ? 0 : m.video[1].dts - m.video[0].dts;
    video.reserve(m.video.size());
    for (const mp4feed::Sample& s : m.video)
        video.push_back({{}, on_recording_clock(s.pts, base, sourceTicks), on_recording_clock(s.dts, base, sourceTicks),
                         s.sync, file->Length(true, s)});
    audio.reserve(m.audio.size());
    for (const mp4feed::Sample& s : m.audio) audio.push_back({{}, s.pts, s.pts, true, file->Length(false, s)});
    std::vector<uint8_t> dsi;
    if (m.mpeg4) dsi.assign(m.dsi.begin(), m.dsi.end());
    sim::avcodec_source_coded(
        std::move(video), std::move(audio),
        [file](bool isVideo, size_t index, const sim::AvcodecRingRoom& room, uint32_t* length) {
            return file->Read(isVideo, index, room, length);
        },
        std::move(dsi));
}

// On virtual time the machine's threads take turns (its clock moves only once every one of
// them waits), as the camera's tasks take turns on its one processor: they run on one host
// processor, the one the tool started on. Spread over several, each hand-over of a unit woke
// an idle processor, which on this virtualised host costs as much as the work handed on: a
// recording took twice the processor time and wall time. Nothing when only one is allowed.

void run_on_one_processor() {
    CPU_ZERO(&s_allowed);
    if (sched_getaffinity(0, sizeof s_allowed, &s_allowed) != 0 || CPU_COUNT(&s_allowed) < 2) return;
    const int cpu = sched_getcpu();
    if (cpu < 0 || !CPU_ISSET(cpu, &s_allowed)) return;
    CPU_ZERO(&s_one);
    CPU_SET(cpu, &s_one);
    // The threads made later inherit it.
    s_onOne = sched_setaffinity(0, sizeof s_one, &s_one) == 0;
    // And the batch policy: a thread woken does not take the processor from the one that woke
    // it, which goes on to its own wait (with the default policy each hand-over was two
    // switches, 4,500 of the minute's 11,700 forced; the same order, the clock the same).
    if (s_onOne) {
        sched_param param{};
        static_cast<void>(sched_setscheduler(0, SCHED_BATCH, &param));
    }
}

// Host pages for the stream memory's first `bytes`, on a host thread that may use every
// processor the tool may (it takes no turns with the machine's threads: the clearing of fresh
// pages goes on beside the machine's start).
void prefault_stream_memory(UInt32 bytes) {
    if (s_onOne) static_cast<void>(sched_setaffinity(0, sizeof s_allowed, &s_allowed));
    hw::ram_prefault(sim::kMediaStreamAreaPhys, bytes);
    if (s_onOne) static_cast<void>(sched_setaffinity(0, sizeof s_one, &s_one));
}

// `oneProcessor`: on virtual time the machine's threads on one host processor (not for the
// simulated codec's encoding, whose source is read ahead on a thread of its own).
// `mappedRam`: the RAM's pages shared, for a card's file system, which maps its log areas
// through "/dev/mmap".
void start_machine(bool oneProcessor = true, bool mappedRam = false) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/mprfea-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) fail(std::string("cannot make a temporary folder: ") + std::strerror(errno));
    s_machine = buffer.data();
    std::atexit(remove_machine);
    const char* time = std::getenv("CAMERA_TIME");
    sys::set_time_mode(time != nullptr && std::strcmp(time, "real") == 0 ? sys::TimeMode::Real
                                                                         : sys::TimeMode::Virtual);
    if (oneProcessor && sys::time_mode() == sys::TimeMode::Virtual) run_on_one_processor();
    sys::set_root(s_machine);
    bkup_host_skip_sync();  // the backup store lives in the tool's temporary folder
    dfs_Stdfs::SkipHostSync();  // the folder's files are for the host's programs; its disk is the host's business
    // The machine's RAM in the tool's own memory: nobody reads it afterwards, and a RAM file
    // on the host's disk would be written back while the streams pass through its rings.
    // Its own pages unless a card's file system maps them through a device.
    if (!hw::ram_init_in_memory(mappedRam ? hw::RamPages::Shared : hw::RamPages::Private) || !sim::machine_install_all())
        fail("the simulated machine cannot be set up");
}

struct RecOptions {
    UInt32 definition = 3, quality = 0, audio = 6, codec = 3;
    const char* path = kDefaultPath;
    bool fail = false;
    bool encode = false;
    UInt32 failSeconds = 0, failCode = 0;
    const char* root = nullptr;
    const char* in = nullptr;
    UInt32 seconds = 0;
};

// A medium path below its medium's name ("vx:/A/B/F.MP4": "/A/B/F.MP4").
std::string below_medium(const char* path) {
    std::string rest(path);
    size_t colon = rest.find(':');
    return colon != std::string::npos ? rest.substr(colon + 1) : rest;
}

// Whether a medium path has a ".." step: the tool makes the path's folders below ROOT on the
// host, so such a path could reach past ROOT.
bool climbs_out(const char* path) {
    const std::string rest = below_medium(path);
    size_t begin = 0;
    while (begin <= rest.size()) {
        size_t end = rest.find('/', begin);
        if (end == std::string::npos) end = rest.size();
        if (rest.compare(begin, end - begin, "..") == 0) return true;
        begin = end + 1;
    }
    return false;
}

bool parse_rec(int argc, char** argv, RecOptions* o) {
    std::vector<const char*> plain;
    for (int i = 2; i < argc; ++i) {
        const char* a = argv[i];
        auto value = [&](UInt32* out) { return i + 1 < argc && parse_word(argv[++i], out); };
        if (std::strcmp(a, "-e") == 0) {
            o->encode = true;
        } else if (std::strcmp(a, "-d") == 0) {
            if (!value(&o->definition)) return false;
        } else if (std::strcmp(a, "-q") == 0) {
            if (!value(&o->quality)) return false;
        } else if (std::strcmp(a, "-a") == 0) {
            if (!value(&o->audio)) return false;
        } else if (std::strcmp(a, "-c") == 0) {
            if (!value(&o->codec) || (o->codec != 3 && o->codec != 4)) return false;
        } else if (std::strcmp(a, "-p") == 0) {
            if (i + 1 >= argc || climbs_out(argv[i + 1])) return false;
            o->path = argv[++i];
        } else if (std::strcmp(a, "--fail-after") == 0) {
            if (!value(&o->failSeconds) || !value(&o->failCode)) return false;
            o->fail = true;
        } else if (a[0] == '-' && a[1] != '\0') {
            return false;
        } else {
            plain.push_back(a);
        }
    }
    if (plain.size() != 3) return false;
    o->root = plain[0];
    o->in = plain[1];
    return parse_word(plain[2], &o->seconds) && o->seconds <= 86400;  // a day at most
}

// Makes the folders of the path below the medium's root ("vx:/A/B/F.MP4": A and A/B).
void make_folders(const std::string& root, const char* path) {
    const std::string rest = below_medium(path);
    for (size_t at = rest.find('/', 1); at != std::string::npos; at = rest.find('/', at + 1)) {
        std::error_code ec;
        std::filesystem::create_directory(root + rest.substr(0, at), ec);
    }
}

int record(const RecOptions& o) {
    std::error_code ec;
    std::string root = std::filesystem::absolute(o.root, ec).string();
    if (ec || !std::filesystem::is_directory(root)) fail(std::string(o.root) + ": no such folder");
    // The codec's stand-in writes the source's coded samples as they are: the recording's
    // coding must be the source's (AVC, or MPEG-4 Visual for codec 4, with AAC); it encodes
    // only AVC.
    const bool mpeg4 = o.codec == 4;
    if (mpeg4 && o.encode) fail("the simulated codec encodes AVC only: -e cannot record MPEG-4 Visual (-c 4)");
    mp4feed::Movie movie;
    if (access(o.in, R_OK) != 0) fail(std::string(o.in) + ": " + std::strerror(errno));
    if (!o.encode && (!mp4feed::read_movie(o.in, &movie, mpeg4, false) || movie.mpeg4 != mpeg4)) {
        fail(std::string(o.in) + (mpeg4 ? ": not a movie with MPEG-4 Visual video and audio"
                                        : ": not a movie with AVC video and audio"));
    }

    start_machine(!o.encode);
    // The recording's buffers (the stream ring, the encoder's rings) lie in the first 32 MiB
    // of the stream memory: their pages are had while the machine starts.
    prefault_stream_memory(std::min<UInt32>(sim::kMediaStreamAreaSize, 32u << 20));
    sys::AttachThread attach;
    // The medium's volume: the host folder, through the file-system's host back end.
    std::string volume = sys::host_path("/stdfs/x", true);
    volume.resize(volume.size() - 2);
    std::filesystem::remove(volume, ec);
    std::filesystem::create_directory_symlink(root, volume, ec);
    if (ec) fail("cannot reach " + root + ": " + ec.message());
    make_folders(root, o.path);

    MprCoreInitData data{};
    data.workAreaPhysical = sim::kMediaWorkAreaPhys;
    data.workAreaSize = sim::kMediaWorkAreaSize;
    data.streamAreaNum = 1;
    data.streamArea[0] = {sim::kMediaStreamAreaPhys, sim::kMediaStreamAreaSize, MemConfig::kStream};
    if (MprCore::Init(&data) != 0) fail("the media core does not start");
    MprCoreCreateParam create = {"DSC-CAMERA", "VENDOR", 0, '/'};
    if (MprCore::Init(&create, 0) != 0) fail("the media core's library does not start");
    if (o.encode) sim::avcodec_source(std::filesystem::absolute(o.in, ec).string());
    else set_coded_source(o.in, std::move(movie));

    auto* dfs = new dfs_If("/stdfs", dfs::kVFS, 100);
    if (dfs->Mount(dfs_Core::kSTDFS, nullptr) != 0) fail("the folder does not mount");
    FsExclusive::SetDfsInstance(dfs);
    FolderMMgr mmgr(dfs, o.codec);
    MovieRecorder::MediaFactory before = MovieRecorder::mp_makeMedia;
    MovieRecorder::mp_makeMedia = make_media;

    FeaIf* fea = nullptr;
    if (FeaIf::Create(&fea) != MPR::ER_OK) fail("the feature core cannot be created");
    Reports reports;
    bool good = true;
    auto answer = [&](const char* what, UInt32 code) {
        if (code != 0) {
            std::fprintf(stderr, "mprfea: %s answered 0x%08X\n", what, code);
            good = false;
        }
        return code == 0;
    };
    auto answered = [&](const char* what, UInt32 id) {
        UInt32 word = 0xFFFFFFFF;
        if (!reports.Wait(id, &word)) {
            std::fprintf(stderr, "mprfea: no answer to %s\n", what);
            good = false;
            return false;
        }
        return answer(what, word);
    };
    answer("SetCallbackFunc", fea->SetCallbackFunc(&Reports::Callback, 7, &reports));
    FeaMediaAcsr::AttachMMgr(kMMgrId, &mmgr);
    answer("SetShareArea", fea->SetShareArea(sim::kMediaStreamAreaPhys, sim::kMediaStreamAreaSize));
    // The codec's parameter blocks: the stream memory's own area, else one of the tool's.
    if (MemInfo::m_fixedArea[7].logical == nullptr) {
        auto* payload = static_cast<UInt8*>(hw::ram_ptr(kPayloadPhys, kPayloadSize));
        MemInfo::m_fixedArea[7] = MemAreaInfo{payload, kPayloadPhys, kPayloadSize, 0,
                                              static_cast<Int64>(reinterpret_cast<uintptr_t>(payload)) - kPayloadPhys};
    }
    CodecDrv::Open();

    bool entered = answer("EnterMovieRec", fea->EnterMovieRec(kMMgrId)) &&
                   answered("EnterMovieRec", MprId::kEnterMovieRec);
    bool started = false;
    if (entered) {
        answer("SetRecDefinition", fea->SetRecDefinition(static_cast<MPR::VResolution>(o.definition)));
        answer("SetRecQuality", fea->SetRecQuality(o.quality));
        answer("SetRecAudioType", fea->SetRecAudioType(o.audio));
        started = answer("SetRecAccessPath", fea->SetRecAccessPath(o.path)) &&
                  answer("RecStart", fea->RecStart()) && answered("RecStart", MprId::kRecStart);
    }
    if (started) {
        // The recording's time in one sleep (or two around the fault): the machine's clock
        // runs on while its tasks record.
        const UInt64 total = UInt64{o.seconds} * 1000;
        UInt64 slept = 0;
        if (o.fail && UInt64{o.failSeconds} * 1000 < total) {
            slept = UInt64{o.failSeconds} * 1000;
            if (slept != 0) MprUtil_SleepMilli(static_cast<int>(slept));
            if (s_recorder != nullptr) {
                UInt32 code = o.failCode;
                BaseCc::CallbackFromFilter(RecMovie::kTgtFault, 0, &code, sizeof code, false, s_recorder);
            }
        }
        if (total > slept) MprUtil_SleepMilli(static_cast<int>(total - slept));
        answer("RecStop", fea->RecStop());
        answered("RecStop", MprId::kRecStop);
    }
    if (started) {
        UInt32 word = 0xFFFFFFFF;
        if (!reports.Wait(MprId::kEvtStreamWriteComplete, &word)) {
            std::fprintf(stderr, "mprfea: no stream-write completion\n");
            good = false;
        } else {
            answer("the stream write", word);
        }
    }
    std::printf("state: %u\n", fea->GetFeaCore()->GetState());
    if (entered) {
        answer("ExitMovieRec", fea->ExitMovieRec());
        answered("ExitMovieRec", MprId::kExitMovieRec);
    }
    FeaMediaAcsr::AttachMMgr(kMMgrId, nullptr);
    FeaIf::DeleteInstance(fea);
    MovieRecorder::mp_makeMedia = before;
    FsExclusive::ClearDfsInstance(dfs);
    dfs->Unmount(0);
    delete dfs;
    CodecDrv::Close();
    end_command(good ? 0 : 1);
}

struct PlayOptions {
    UInt32 speed = 0, offset = 0, seconds = 600;
    bool seek = false, endStart = false, refusals = false;
    const char* dump = nullptr;
    const char* root = nullptr;
    const char* path = nullptr;
};

bool parse_play(int argc, char** argv, PlayOptions* o) {
    std::vector<const char*> plain;
    for (int i = 2; i < argc; ++i) {
        const char* a = argv[i];
        auto value = [&](UInt32* out) { return i + 1 < argc && parse_word(argv[++i], out); };
        if (std::strcmp(a, "-s") == 0) {
            if (!value(&o->speed) || o->speed >= 20) return false;
        } else if (std::strcmp(a, "-o") == 0) {
            if (!value(&o->offset) || o->offset > 0x7FFFFFFF) return false;
            o->seek = true;
        } else if (std::strcmp(a, "-t") == 0) {
            if (!value(&o->seconds) || o->seconds == 0 || o->seconds > 86400) return false;
        } else if (std::strcmp(a, "-e") == 0) {
            o->endStart = true;
        } else if (std::strcmp(a, "-c") == 0) {
            o->refusals = true;
        } else if (std::strcmp(a, "-m") == 0) {
            s_timed = true;
        } else if (std::strcmp(a, "-w") == 0) {
            if (i + 1 >= argc) return false;
            o->dump = argv[++i];
        } else if (a[0] == '-' && a[1] != '\0') {
            return false;
        } else {
            plain.push_back(a);
        }
    }
    if (plain.size() != 2) return false;
    o->root = plain[0];
    o->path = plain[1];
    return std::strlen(o->path) < 32;
}

int play(const PlayOptions& o) {
    std::error_code ec;
    std::string root = std::filesystem::absolute(o.root, ec).string();
    if (ec || !std::filesystem::is_directory(root)) fail(std::string(o.root) + ": no such folder");
    std::string dump;
    if (o.dump != nullptr) dump = std::filesystem::absolute(o.dump, ec).string();

    start_machine();
    sys::AttachThread attach;
    std::string volume = sys::host_path("/stdfs/x", true);
    volume.resize(volume.size() - 2);
    std::filesystem::remove(volume, ec);
    std::filesystem::create_directory_symlink(root, volume, ec);
    if (ec) fail("cannot reach " + root + ": " + ec.message());

    MprCoreInitData data{};
    data.workAreaPhysical = sim::kMediaWorkAreaPhys;
    data.workAreaSize = sim::kMediaWorkAreaSize;
    data.streamAreaNum = 1;
    data.streamArea[0] = {sim::kMediaStreamAreaPhys, sim::kMediaStreamAreaSize, MemConfig::kStream};
    if (MprCore::Init(&data) != 0) fail("the media core does not start");
    MprCoreCreateParam create = {"DSC-CAMERA", "VENDOR", 0, '/'};
    if (MprCore::Init(&create, 0) != 0) fail("the media core's library does not start");
    if (!dump.empty() && !sim::avcodec_dump(dump)) fail(dump + ": cannot be written");

    auto* dfs = new dfs_If("/stdfs", dfs::kVFS, 100);
    if (dfs->Mount(dfs_Core::kSTDFS, nullptr) != 0) fail("the folder does not mount");
    FsExclusive::SetDfsInstance(dfs);
    FolderMMgr mmgr(dfs, 3);

    FeaIf* fea = nullptr;
    if (FeaIf::Create(&fea) != MPR::ER_OK) fail("the feature core cannot be created");
    Reports reports;
    bool good = true;
    auto answer = [&](const char* what, UInt32 code) {
        if (code != 0) {
            std::fprintf(stderr, "mprfea: %s answered 0x%08X\n", what, code);
            good = false;
        }
        return code == 0;
    };
    auto answered = [&](const char* what, UInt32 id) {
        UInt32 word = 0xFFFFFFFF;
        if (!reports.Wait(id, &word)) {
            std::fprintf(stderr, "mprfea: no answer to %s\n", what);
            good = false;
            return false;
        }
        return answer(what, word);
    };
    answer("SetCallbackFunc", fea->SetCallbackFunc(&Reports::Callback, 7, &reports));
    FeaMediaAcsr::AttachMMgr(kMMgrId, &mmgr);
    answer("SetShareArea", fea->SetShareArea(sim::kMediaStreamAreaPhys, sim::kMediaStreamAreaSize));
    if (MemInfo::m_fixedArea[7].logical == nullptr) {
        auto* payload = static_cast<UInt8*>(hw::ram_ptr(kPayloadPhys, kPayloadSize));
        MemInfo::m_fixedArea[7] = MemAreaInfo{payload, kPayloadPhys, kPayloadSize, 0,
                                              static_cast<Int64>(reinterpret_cast<uintptr_t>(payload)) - kPayloadPhys};
    }
    CodecDrv::Open();

    const UInt8 options[3] = {0, 0, 0};
    const bool entered = answer("EnterMoviePb", fea->EnterMoviePb(kMMgrId, options)) &&
                         answered("EnterMoviePb", MprId::kEnterMoviePb);
    // A request the core must refuse: its answer is reported and taken, not judged.
    auto refused = [&](UInt32 posted, UInt32 id) {
        if (posted == 0) reports.Wait(id, nullptr);
    };
    bool playing = false;
    if (entered) {
        MPR::PlayCtrl ctrl{};
        ctrl.pbSpeed = o.speed;
        if (o.refusals) refused(fea->PlayMp4Movie(o.path, &ctrl, true), MprId::kSeekPlayMp4Movie);
        ctrl.bIsEndStart = o.endStart ? 1 : 0;
        playing = answer("PlayMp4Movie", fea->PlayMp4Movie(o.path, &ctrl, false)) &&
                  answered("PlayMp4Movie", MprId::kPlayMp4Movie);
        ctrl.bIsEndStart = 0;
        if (playing && o.refusals) {
            refused(fea->ExitMoviePb(), MprId::kExitMoviePb);
            ctrl.bIsEndStart = 1;
            refused(fea->PlayMp4Movie(o.path, &ctrl, true), MprId::kSeekPlayMp4Movie);
            ctrl.bIsEndStart = 0;
        }
        if (playing && o.seek) {
            ctrl.startOffset = o.offset;
            if (answer("SeekPlayMp4Movie", fea->PlayMp4Movie(o.path, &ctrl, true)))
                answered("SeekPlayMp4Movie", MprId::kSeekPlayMp4Movie);
        }
    }
    if (playing) reports.Wait(MprId::kEvtInternalPbStop, nullptr, static_cast<int>(o.seconds) * 1000);
    if (entered) {
        if (answer("PbStop", fea->PbStop())) answered("PbStop", MprId::kPbStop);
        if (answer("ExitMoviePb", fea->ExitMoviePb())) answered("ExitMoviePb", MprId::kExitMoviePb);
    }
    std::printf("state: %u\n", fea->GetFeaCore()->GetState());
    const sim::AvcodecShown shown = sim::avcodec_shown();
    std::printf("shown: %u pictures, %dx%d\n", shown.pictures, shown.width, shown.height);
    if (!dump.empty()) sim::avcodec_dump("");
    FeaMediaAcsr::AttachMMgr(kMMgrId, nullptr);
    FeaIf::DeleteInstance(fea);
    FsExclusive::ClearDfsInstance(dfs);
    dfs->Unmount(0);
    delete dfs;
    CodecDrv::Close();
    end_command(good ? 0 : 1);
}

struct RepairOptions {
    UInt32 count = 3, type = 4;
    const char* frame = nullptr;
    const char* image = nullptr;
    const AvchdDevice* device = &kAvchdDevices[0];
    const char* root = nullptr;
};

bool parse_repair(int argc, char** argv, RepairOptions* o) {
    std::vector<const char*> plain;
    for (int i = 2; i < argc; ++i) {
        const char* a = argv[i];
        if (std::strcmp(a, "-n") == 0) {
            if (i + 1 >= argc || !parse_word(argv[++i], &o->count) || o->count > 1000) return false;
        } else if (std::strcmp(a, "-f") == 0) {
            if (i + 1 >= argc) return false;
            o->frame = argv[++i];
        } else if (std::strcmp(a, "-s") == 0) {
            if (i + 1 >= argc) return false;
            o->image = argv[++i];
        } else if (std::strcmp(a, "-d") == 0) {
            if (i + 1 >= argc || (o->device = avchd_find_device(argv[++i])) == nullptr) return false;
        } else if (a[0] == '-' && a[1] != '\0') {
            return false;
        } else {
            plain.push_back(a);
        }
    }
    if (plain.size() != 2 || !parse_word(plain[1], &o->type) || o->type > 6) return false;
    o->root = plain[0];
    return true;
}

int repair(const RepairOptions& o) {
    std::error_code ec;
    const std::string root = std::filesystem::absolute(o.root, ec).string();
    if (ec || !std::filesystem::is_directory(root)) fail(std::string(o.root) + ": no such folder");
    std::vector<UInt8> frame;
    if (o.frame != nullptr) {
        FILE* in = std::fopen(o.frame, "rb");
        if (in == nullptr) fail(std::string(o.frame) + ": cannot be read");
        frame.resize(PlayHSIndex::kAreaBytes + 1);
        const size_t n = std::fread(frame.data(), 1, frame.size(), in);
        std::fclose(in);
        if (n != PlayHSIndex::kAreaBytes) fail(std::string(o.frame) + ": not one 160 x 120 picture of 4:2:2");
        frame.resize(n);
    }
    const std::string thumbs = root + "/THM";
    std::filesystem::create_directories(thumbs, ec);
    if (ec) fail(thumbs + ": " + ec.message());

    start_machine(true, o.image != nullptr);
    sys::AttachThread attach;
    MprCoreInitData data{};
    data.workAreaPhysical = sim::kMediaWorkAreaPhys;
    data.workAreaSize = sim::kMediaWorkAreaSize;
    data.streamAreaNum = 1;
    data.streamArea[0] = {sim::kMediaStreamAreaPhys, sim::kMediaStreamAreaSize, MemConfig::kStream};
    // With a card: the card in its slot and the media core started (avchd_start), the card's
    // file system and database the manager's.
    dfs_If* card = nullptr;
    hdAvcIfo_If* database = nullptr;
    if (o.image != nullptr) {
        const std::string image = std::filesystem::absolute(o.image, ec).string();
        if (!avchd_start(image, *o.device)) fail(image + ": the card does not start");
        if ((card = avchd_mount(image, *o.device)) == nullptr) fail(image + ": the card does not mount");
        database = new hdAvcIfo_If(nullptr, o.device->deviceType);
        const UInt32 loaded = database->Load(card, 1, 2);
        if (loaded != 0) {
            std::fprintf(stderr, "mprfea: %s: the card's database does not load (0x%08X)\n", image.c_str(), loaded);
            std::exit(1);
        }
    } else if (MprCore::Init(&data) != 0) {
        fail("the media core does not start");
    }
    MprCoreCreateParam create = {"DSC-CAMERA", "VENDOR", 0, '/'};
    if (MprCore::Init(&create, 0) != 0) fail("the media core's library does not start");
    if (!frame.empty()) PlayHSIndex::SetFrame(frame.data(), static_cast<UInt32>(frame.size()));

    featest::ScriptMMgr mmgr(o.count);
    mmgr.dfsClient = card;
    mmgr.hdAvcIfo = database;
    UInt32 written = 0;
    bool writeFailed = false;
    mmgr.onRegister = [&](const featest::ScriptMMgr::Registered& r) {
        if (r.bytes.empty()) return;
        const std::string path = thumbs + "/" + std::to_string(++written) + ".JPG";
        FILE* out = std::fopen(path.c_str(), "wb");
        if (out == nullptr || std::fwrite(r.bytes.data(), 1, r.bytes.size(), out) != r.bytes.size()) writeFailed = true;
        if (out != nullptr) std::fclose(out);
    };
    FeaIf* fea = nullptr;
    if (FeaIf::Create(&fea) != MPR::ER_OK) fail("the feature core cannot be created");
    Reports reports;
    bool good = true;
    auto step = [&](const char* what, UInt32 posted, UInt32 id) {
        UInt32 word = 0xFFFFFFFF;
        if (posted != 0) {
            std::fprintf(stderr, "mprfea: %s answered 0x%08X\n", what, posted);
            good = false;
            return false;
        }
        if (!reports.Wait(id, &word)) {
            std::fprintf(stderr, "mprfea: no answer to %s\n", what);
            good = false;
            return false;
        }
        if (word != 0) {
            std::fprintf(stderr, "mprfea: %s answered 0x%08X\n", what, word);
            good = false;
        }
        return word == 0;
    };
    if (fea->SetCallbackFunc(&Reports::Callback, 7, &reports) != 0) good = false;
    FeaMediaAcsr::AttachMMgr(kMMgrId, &mmgr);
    if (fea->SetShareArea(sim::kMediaStreamAreaPhys, sim::kMediaStreamAreaSize) != 0) good = false;
    if (MemInfo::m_fixedArea[7].logical == nullptr) {
        auto* payload = static_cast<UInt8*>(hw::ram_ptr(kPayloadPhys, kPayloadSize));
        MemInfo::m_fixedArea[7] = MemAreaInfo{payload, kPayloadPhys, kPayloadSize, 0,
                                              static_cast<Int64>(reinterpret_cast<uintptr_t>(payload)) - kPayloadPhys};
    }
    CodecDrv::Open();
    if (step("BeginAviRepair", fea->BeginAviRepair(kMMgrId, o.type), MprId::kBeginAviRepair)) {
        const UInt8 uniqueId[4] = {0, 0, 0, 0};
        step("RepairAvi", fea->RepairAvi(kMMgrId, o.type, uniqueId), MprId::kRepairAvi);
        step("EndAviRepair", fea->EndAviRepair(), MprId::kEndAviRepair);
    }
    std::printf("state: %u\n", fea->GetFeaCore()->GetState());
    std::printf("thumbnails: %u\n", written);
    if (writeFailed) {
        std::fprintf(stderr, "mprfea: a thumbnail could not be written below %s\n", thumbs.c_str());
        good = false;
    }
    FeaMediaAcsr::AttachMMgr(kMMgrId, nullptr);
    FeaIf::DeleteInstance(fea);
    PlayHSIndex::ClearFrame();
    if (database != nullptr) {
        database->Unload(0);
        delete database;
    }
    if (card != nullptr) {
        card->Unmount(0);
        delete card;
    }
    CodecDrv::Close();
    end_command(good ? 0 : 1);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        usage(stdout);
        return 0;
    }
    RecOptions options;
    if (argc >= 2 && std::strcmp(argv[1], "rec") == 0 && parse_rec(argc, argv, &options)) return record(options);
    PlayOptions playOptions;
    if (argc >= 2 && std::strcmp(argv[1], "play") == 0 && parse_play(argc, argv, &playOptions)) return play(playOptions);
    RepairOptions repairOptions;
    if (argc >= 2 && std::strcmp(argv[1], "repair") == 0 && parse_repair(argc, argv, &repairOptions))
        return repair(repairOptions);
    usage(stderr);
    return 2;
}
