// codecrun: drives the media core's codec door by hand, on a simulated machine of its own.
//   codecrun decode [-r SCALE/DURATION] IN.264 OUT.yuv
//     An H.264 Annex B stream through MovieDecoderIf: the tool makes the PI and info
//     entries (one unit for the whole stream, then a terminate PI) and writes the stream's
//     access units into the decoder's rings; every picture the codec shows goes to OUT.yuv
//     as I420 in display order. Prints "frames N WxH". The frame rate (default 30000/1001)
//     is that of the PI entry.
//   codecrun encode IN.y4m OUT.264 OUT.aac
//     A recording through MovieEncoderIf at the size of IN.y4m (25 pictures a second: the
//     PAL system, else NTSC), H.264 and AAC at 48 kHz in two channels, until the source ends;
//     writes what the encoder's plugs hand out (the audio with ADTS headers). Prints
//     "frames N WxH".
//   codecrun index OUTDIR IMAGE DEVICE ENTRY...
//     Index (thumbnail) playback of chapters of the AVCHD card image in the slot of DEVICE
//     (VX or MMC) as one list through the index player, the card's database loaded as the
//     medium's: each ENTRY is TITLE.CHAPTER (from 1), whose first entry point's picture is
//     decoded in the codec's skip-frame mode at its title's picture size. Prints "thumbnail I
//     entry E result R WxH" for each content's report (I and E from 1, R 0 or the code in
//     hex), "index end R" at the end and "decoder entered N left M" (the decoder is left and
//     entered again for another picture size); each shown picture goes to
//     OUTDIR/thumbI.yuv (I420). The database's console lines go to standard error.
// Exit status 0 on success, 1 on a failure (the reason on standard error), 2 on a usage
// error. The machine runs on virtual time unless CAMERA_TIME=real.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "mpr/codec/codec_drv.h"
#include "mpr/codec/movie_decoder_if.h"
#include "mpr/codec/movie_encoder_if.h"
#include "ifo/hdavc/hdavc_ifo_if.h"
#include "mpr/filter/read/cache/stream_cache.h"
#include "mpr/memlib/mem_info.h"
#include "mpr/player/index_player.h"
#include "mpr/player/play_hs_index.h"
#include "mpr/player/player_mcmd.h"
#include "platform/hw/hw.h"
#include "platform/sys/sys.h"
#include "sim/avcodec/avcodec.h"
#include "sim/boot/all_devices.h"
#include "tools/avchd/avchd_machine.h"
#include "tools/codecrun/annexb.h"

namespace {

// One page for the codec's parameter blocks, apart from the area at kAreaPhys that Areas deals
// out.
constexpr UInt32 kPayloadPhys = 0x16000000;
constexpr UInt32 kPayloadSize = 4096;
constexpr UInt32 kAreaPhys = 0x18000000;
constexpr UInt32 kAreaSize = 0x02000000;  // 32 MiB for the tables and rings
// The rings take most of kAreaSize; Areas::Take ends the tool if the rings and tables together
// outgrow it.
constexpr UInt32 kVideoEsSize = 16u << 20;
constexpr UInt32 kAudioEsSize = 1u << 20;
// Also sizes the lists in DrainOne, so one read can take as many entries as the table holds.
constexpr UInt32 kInfoCount = 512;
constexpr UInt32 kPiCount = 16;
// One millisecond between two looks at a plug that has nothing to offer.
constexpr int64_t kPollNs = 1000000;
// Ten seconds on the machine's clock, the usual limit for an answer from the codec.
constexpr int64_t kAnswerNs = 10 * sys::kNsPerSec;

void usage(FILE* out) {
    std::fprintf(out,
                 "usage: codecrun decode [-r SCALE/DURATION] IN.264 OUT.yuv\n"
                 "       codecrun encode IN.y4m OUT.264 OUT.aac\n"
                 "       codecrun index OUTDIR IMAGE DEVICE ENTRY...\n"
                 "decode: an H.264 Annex B stream through the movie decoder interface; every shown\n"
                 "picture goes to OUT.yuv (I420, display order); prints \"frames N WxH\".\n"
                 "encode: a recording of IN.y4m through the movie encoder interface until the source\n"
                 "ends; H.264 to OUT.264, AAC (48 kHz, 2 channels, ADTS) to OUT.aac; prints \"frames N WxH\".\n"
                 "index: index playback of chapters (at most 32, each TITLE.CHAPTER from 1) of the AVCHD\n"
                 "card IMAGE in DEVICE's slot (VX or MMC) as a list; prints \"thumbnail I entry E result R\n"
                 "WxH\" per content and \"index end R\"; the pictures to OUTDIR/thumbI.yuv (I420). The\n"
                 "database's console lines go to standard error.\n"
                 "Exit 0 on success, 1 on a failure, 2 on a usage error. CAMERA_TIME=real runs it on the\n"
                 "host's clock (default: virtual time).\n");
}

// Empty until start_machine has made the folder, so an exit before that removes nothing.
std::string s_root;
void remove_root() {
    if (!s_root.empty()) {
        // The error_code form keeps remove_all from throwing while the process is exiting.
        std::error_code ec;
        std::filesystem::remove_all(s_root, ec);
    }
}

// std::exit runs remove_root and closes open files, but it does not unwind: the callers' locals,
// such as a running decoder, are not destroyed.
[[noreturn]] void fail(const std::string& text) {
    std::fprintf(stderr, "codecrun: %s\n", text.c_str());
    std::fflush(stdout);
    std::exit(1);
}

// Appends to *out, so the caller passes an empty vector to get the file alone. On a read error the
// bytes that came before it stay there.
bool read_file(const char* path, std::vector<UInt8>* out) {
    FILE* f = std::fopen(path, "rb");
    if (f == nullptr) return false;
    UInt8 chunk[65536];
    size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) out->insert(out->end(), chunk, chunk + n);
    // ferror must be asked before fclose ends the stream.
    bool ok = std::ferror(f) == 0;
    std::fclose(f);
    return ok;
}

// The events of a filter, waited for on the machine's clock.
class Owner {
public:
    struct Seen {
        UInt32 event, result, next;
    };
    // The context is the Owner given to SetCallback. The event is copied under the mutex and the
    // waiters are woken, so Take on another thread sees it whole.
    static Int32 Callback(unsigned long, unsigned long event, void* param, unsigned long size, bool, void* context) {
        auto* self = static_cast<Owner*>(context);
        // Words the event does not bring stay 0, so an event without a result reads as result 0.
        UInt32 words[2] = {0, 0};
        std::memcpy(words, param, size < sizeof words ? size : sizeof words);
        self->m_mutex.lock();
        self->m_events.push_back({static_cast<UInt32>(event), words[0], words[1]});
        self->m_cond.broadcast();
        self->m_mutex.unlock();
        return 0;
    }
    // The first event of the kind not yet taken; false after `ns` without one.
    bool Take(UInt32 event, Seen* out, int64_t ns = kAnswerNs) {
        // One deadline for the whole wait: events of other kinds wake the loop but do not extend
        // it.
        int64_t deadline = sys::monotonic_ns() + ns;
        m_mutex.lock();
        bool found = false;
        for (;;) {
            // The oldest event of the kind is taken; the others stay for a later Take or Has.
            for (size_t i = 0; i < m_events.size() && !found; ++i) {
                if (m_events[i].event == event) {
                    *out = m_events[i];
                    m_events.erase(m_events.begin() + static_cast<std::ptrdiff_t>(i));
                    found = true;
                }
            }
            if (found || !m_cond.wait_until_monotonic(m_mutex, deadline)) break;
        }
        m_mutex.unlock();
        return found;
    }
    // Looks without removing, so the event is still there for Take. The encode loop polls with
    // this and collects the stop's result afterwards.
    bool Has(UInt32 event) {
        m_mutex.lock();
        bool has = false;
        for (const Seen& s : m_events) has = has || s.event == event;
        m_mutex.unlock();
        return has;
    }

private:
    // Guards m_events, which Callback fills while Take and Has search it.
    sys::Mutex m_mutex;
    sys::CondVar m_cond;
    std::vector<Seen> m_events;
};

// Hands out the tables and rings below one area of simulated RAM.
class Areas {
public:
    Areas() : m_base(static_cast<UInt8*>(hw::ram_ptr(kAreaPhys, kAreaSize))) {
        // Host address less physical address. It is the same for every area, since they all lie in
        // one block. ok() has to be asked before the first Take.
        m_offset = static_cast<Int64>(reinterpret_cast<uintptr_t>(m_base)) - kAreaPhys;
    }
    bool ok() const { return m_base != nullptr; }
    // `bytes` of memory; `size` the descriptor's size (entries or bytes).
    CodecAreaInfo Take(UInt32 bytes, UInt32 size) {
        CodecAreaInfo a{reinterpret_cast<uintptr_t>(m_base + m_used), size, m_offset};
        // Each area starts on a 4096-byte boundary: 5000 bytes use up 8192, and 0 bytes use none.
        // Nothing is given back, so an Areas serves one run.
        m_used += (bytes + 4095u) & ~4095u;
        if (m_used > kAreaSize) fail("the tables do not fit the tool's area");
        return a;
    }

private:
    UInt8* m_base;
    Int64 m_offset = 0;
    UInt32 m_used = 0;
};

// The codec's parameter blocks in the tool's own area of simulated RAM (the memory map's area
// 7). A media core's start lays the map out anew, so a mode that starts the core lays it again.
void lay_payload_area() {
    auto* payload = static_cast<UInt8*>(hw::ram_ptr(kPayloadPhys, kPayloadSize));
    // The last field is again host address less physical address, as in Areas.
    MemInfo::m_fixedArea[7] = MemAreaInfo{payload, kPayloadPhys, kPayloadSize, 0,
                                          static_cast<Int64>(reinterpret_cast<uintptr_t>(payload)) - kPayloadPhys};
}

// The machine below a temporary root, with the payload area; the codec door opened unless
// `openCodec` is false (the media core's start opens it).
void start_machine(bool openCodec = true) {
    // An unset or empty TMPDIR falls back to /tmp.
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/codecrun-XXXXXX";
    // mkdtemp writes the folder's name over the X's, so it needs a writable buffer with its own
    // terminator.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) fail(std::string("cannot make a temporary folder: ") + std::strerror(errno));
    s_root = buffer.data();
    // Registered once the folder exists; from here on every normal exit, through fail too, removes
    // it.
    std::atexit(remove_root);
    const char* time = std::getenv("CAMERA_TIME");
    // Any other value than "real", or none, gives virtual time. The clock and the root are chosen
    // before the devices are installed, so both are in place when those are set up.
    sys::set_time_mode(time != nullptr && std::strcmp(time, "real") == 0 ? sys::TimeMode::Real
                                                                         : sys::TimeMode::Virtual);
    sys::set_root(s_root);
    if (!sim::machine_install_all()) fail("the simulated machine cannot be set up");
    lay_payload_area();
    // The parameter blocks' area is laid before this, since the codec works with it from its
    // opening.
    if (openCodec) CodecDrv::Open();
}

// Room in a plug's pieces: the pieces' total size.
UInt32 room(const BaseList& list) {
    UInt32 total = 0;
    // A ring's free room can come in two pieces where it wraps, so a single piece may look too
    // small for a unit that fits.
    for (UInt32 i = 0; i < list.GetNum(); ++i) {
        void* p = nullptr;
        UInt32 size = 0;
        list.Get(i, &p, &size);
        total += size;
    }
    return total;
}

// ---- decode -------------------------------------------------------------------------------

class DecodeRun {
public:
    // The rate is scale / duration, 30000 / 1001 being 29.97 pictures a second. The scale must not
    // be 0, as Run divides by it; parse_rate refuses a 0.
    DecodeRun(UInt32 scale, UInt32 duration) : m_scale(scale), m_duration(duration) {}

    // Checks the stream, sets up the tables and plugs, then drives the decoder in a fixed order:
    // first PI, enter if asked for, run, the units, the terminate PI, stream end, stop, exit. Each
    // failure ends the process through fail, so a return means success.
    int Run(const std::vector<UInt8>& stream, const char* outPath) {
        std::vector<annexb::AccessUnit> units = annexb::SplitAccessUnits(stream);
        if (units.empty()) fail("no access unit in the stream");
        annexb::PictureSize size{};
        if (!annexb::FindPictureSize(stream, &size)) fail("no sequence parameter set in the stream");
        if (!sim::avcodec_dump(outPath)) fail(std::string("cannot write ") + outPath);
        // Taken before decoding, so that the difference printed at the end counts this run's
        // pictures only.
        UInt32 shownBefore = sim::avcodec_shown().pictures;

        Areas areas;
        if (!areas.ok()) fail("no simulated RAM for the tables");
        MovieDecoderIf decoder;
        decoder.SetCallback(1, &Owner::Callback, &m_owner);
        MovieDecoderMemInfo info{};
        // The first argument is the room in bytes, the second what the descriptor states: entries
        // for a table, bytes for a ring or status block.
        info.videoPi = areas.Take(kPiCount * sizeof(VideoPiEntry), kPiCount);
        info.videoInfo = areas.Take(kInfoCount * sizeof(CodecInfoEntry), kInfoCount);
        info.videoEs = areas.Take(kVideoEsSize + MovieDecoderIf::kBifSize, kVideoEsSize + MovieDecoderIf::kBifSize);
        info.audioPi = areas.Take(kPiCount * sizeof(AudioPiEntry), kPiCount);
        info.audioInfo = areas.Take(kInfoCount * sizeof(CodecInfoEntry), kInfoCount);
        // The tool sends no sound, so the audio ring has size 0 and takes no room.
        info.audioEs = areas.Take(0, 0);
        info.hostStatus = areas.Take(sizeof(MovieDecoderHostStatus), sizeof(MovieDecoderHostStatus));
        info.decStatus = areas.Take(sizeof(MovieDecoderStatus), sizeof(MovieDecoderStatus));
        info.videoCtrl = areas.Take(kPiCount * sizeof(VideoCtrlEntry), kPiCount);
        decoder.InitMemory(info);
        decoder.SetEnterParameters(16, 128, 128);
        decoder.InitTable();
        // The plugs come from the decoder once its tables are set, and have to be connected before
        // WritePi uses m_pi.
        m_pi.Connect(decoder.GetVideoPiInputPlug());
        m_info.Connect(decoder.GetVideoInfoInputPlug());
        m_es.Connect(decoder.GetVideoEsInputPlug());

        // The first PI goes in before the decoder is entered: IND_READY answers it, and its second
        // word says whether CMD_ENTER has to follow.
        WritePi(&decoder, kPiVideoAvc, size);
        Owner::Seen seen{};
        if (!m_owner.Take(MovieDecoderIf::IND_READY, &seen)) fail("the decoder is not ready after the first PI");
        if (seen.result != 0) fail("the first PI is refused: " + hex(seen.result));
        if (seen.next == MovieDecoderIf::CMD_ENTER) {
            UInt32 r = decoder.Control(MovieDecoderIf::CMD_ENTER);
            if (r != 0) fail("enter: " + hex(r));
            if (!m_owner.Take(MovieDecoderIf::CB_ENTER, &seen) || seen.result != 0) fail("enter does not complete");
        }
        MovieDecoderRunParam run{0, 0, 0, 0, 0, 1, 0};
        decoder.SetRunParam(run, 0);
        UInt32 r = decoder.Control(MovieDecoderIf::CMD_RUN);
        if (r != 0) fail("run: " + hex(r));

        // WriteUnit waits for room, so a stream larger than the ring goes through in step with the
        // codec.
        for (const annexb::AccessUnit& unit : units) {
            if (!WriteUnit(stream.data() + unit.offset, unit.length, kInfoStream)) fail("the decoder takes no more units");
        }
        // An entry without bytes follows the last unit, and then the terminate PI; IND_STREAM_END
        // is awaited after both.
        WriteUnit(nullptr, 0, kInfoPiMarker);
        WritePi(&decoder, kPiTerminate, size);
        // The stream's playing time with 30 pictures to spare, plus ten seconds: 300 units at
        // 30000/1001 give 330 * 1001 / 30000, about 11 s, so 21 s in all. The cast makes the
        // product 64 bits wide; in 32 bits it would overflow.
        int64_t patience = (static_cast<int64_t>(units.size()) + 30) * m_duration * sys::kNsPerSec / m_scale + kAnswerNs;
        if (!m_owner.Take(MovieDecoderIf::IND_STREAM_END, &seen, patience)) fail("the stream does not end");
        // A decode error is only reported; the run goes on and the exit status stays 0.
        if (m_owner.Has(MovieDecoderIf::IND_DECODE_ERROR)) std::fprintf(stderr, "codecrun: the codec reported a decode error\n");
        decoder.Control(MovieDecoderIf::CMD_STOP);
        if (!m_owner.Take(MovieDecoderIf::CB_STOP, &seen)) fail("stop does not complete");
        decoder.Control(MovieDecoderIf::CMD_EXIT);
        if (!m_owner.Take(MovieDecoderIf::CB_EXIT, &seen)) fail("exit does not complete");
        sim::avcodec_dump("");
        sim::AvcodecShown shown = sim::avcodec_shown();
        std::printf("frames %u %dx%d\n", shown.pictures - shownBefore, shown.width, shown.height);
        return 0;
    }

private:
    static std::string hex(UInt32 v) {
        char text[16];
        std::snprintf(text, sizeof text, "0x%08X", v);
        return text;
    }

    // Waits as long as it takes for a free slot. The slot is a control entry, and the decoder
    // finds the PI entry that belongs to it; both are filled before SetWriteNum hands them over.
    void WritePi(MovieDecoderIf* decoder, UInt8 type, const annexb::PictureSize& size) {
        BaseList list(4);
        for (;;) {
            m_pi.GetWritePointer(&list);
            if (list.GetNum() > 0) break;
            sys::sleep_ns(kPollNs);
        }
        void* pointer = nullptr;
        UInt32 bytes = 0;
        list.Get(0, &pointer, &bytes);
        auto* slot = static_cast<VideoCtrlEntry*>(pointer);
        VideoPiEntry* entry = decoder->GetVideoPiEntry(slot);
        if (entry == nullptr) fail("the decoder hands out a PI slot outside its table");
        // Slots are used again as the table goes round, so the fields not set below are cleared of
        // an earlier PI.
        std::memset(entry, 0, sizeof *entry);
        entry->type = type;
        entry->unitFlag = type == kPiTerminate ? 0 : 1;
        entry->flags24 = size.height > 576 ? 2 : 0;
        entry->timeScale = m_scale;
        entry->frameDuration = m_duration;
        slot->hSize = size.width;
        slot->vSize = size.height;
        // 1 when the sequence parameter set allows field coding.
        slot->flags = size.progressive ? 0 : 1;
        // From here the slot belongs to the decoder and must not be written any more.
        m_pi.SetWriteNum(1);
    }

    // One info entry, and its bytes into the ring first; waits while the codec catches up.
    bool WriteUnit(const UInt8* data, UInt32 length, UInt8 type) {
        BaseList infoList(2), esList(2);
        // The limit is for this unit alone; false means that no room came in ten seconds.
        int64_t deadline = sys::monotonic_ns() + kAnswerNs;
        for (;;) {
            m_info.GetWritePointer(&infoList);
            if (length > 0) m_es.GetWritePointer(&esList);
            // Both the info entry and room for all the bytes must be there before anything is
            // written, so a unit never lies half in the ring.
            if (infoList.GetNum() > 0 && (length == 0 || room(esList) >= length)) break;
            if (sys::monotonic_ns() > deadline) return false;
            sys::sleep_ns(kPollNs);
        }
        UInt32 done = 0;
        // Fills the pieces in order: 1000 bytes into pieces of 600 and 5000 go as 600 and 400.
        // With length 0 nothing is copied.
        for (UInt32 i = 0; i < esList.GetNum() && done < length; ++i) {
            void* p = nullptr;
            UInt32 size = 0;
            esList.Get(i, &p, &size);
            UInt32 n = length - done < size ? length - done : size;
            std::memcpy(p, data + done, n);
            done += n;
        }
        // The bytes are handed over before the entry that announces them; the other way round the
        // codec could find an entry whose data is not there yet.
        if (length > 0) m_es.SetWriteNum(length);
        void* p = nullptr;
        UInt32 size = 0;
        infoList.Get(0, &p, &size);
        auto* entry = static_cast<CodecInfoEntry*>(p);
        std::memset(entry, 0, sizeof *entry);
        entry->type = type;
        entry->length = length;
        m_info.SetWriteNum(1);
        return true;
    }

    UInt32 m_scale, m_duration;
    // A member, so it outlives the decoder in Run, whose callback points at it.
    Owner m_owner;
    DecodeVideoPiOutputPlug m_pi;
    DecodeVideoInfoOutputPlug m_info;
    VideoEsOutputPlug m_es;
};

// ---- encode -------------------------------------------------------------------------------

struct Y4mHeader {
    // A header without a rate leaves 0/1, which Run takes as NTSC.
    int width = 0, height = 0, rateNum = 0, rateDen = 1;
};

bool read_y4m_header(const char* path, Y4mHeader* out) {
    FILE* f = std::fopen(path, "rb");
    if (f == nullptr) return false;
    char line[512];
    // Only the first line is needed, and it has to begin with the format's magic word.
    bool ok = std::fgets(line, sizeof line, f) != nullptr && std::strncmp(line, "YUV4MPEG2 ", 10) == 0;
    std::fclose(f);
    if (!ok) return false;
    // Each tag is a letter with its value right behind it, as in W1920 H1080 F25:1; tags not
    // tested here are passed over.
    for (char* t = std::strtok(line + 10, " \n"); t != nullptr; t = std::strtok(nullptr, " \n")) {
        if (t[0] == 'W') out->width = std::atoi(t + 1);
        if (t[0] == 'H') out->height = std::atoi(t + 1);
        if (t[0] == 'F') std::sscanf(t + 1, "%d:%d", &out->rateNum, &out->rateDen);
        // C420jpeg passes and C422 does not; a header without a C tag counts as 4:2:0.
        if (t[0] == 'C' && std::strncmp(t + 1, "420", 3) != 0) return false;
    }
    // The upper limit also keeps both sizes within the 16-bit fields Run copies them to.
    return out->width > 0 && out->height > 0 && out->width <= 4096 && out->height <= 4096;
}

// An ADTS header for one raw AAC-LC frame.
void adts_header(UInt32 frameLength, UInt32 rateIndex, UInt32 channels, UInt8 out[7]) {
    // The header's length field covers its own 7 bytes. It has 13 bits, so a raw frame may have at
    // most 8184 bytes.
    UInt32 full = frameLength + 7;
    out[0] = 0xFF;
    out[1] = 0xF1;  // MPEG-4, layer 0, no CRC
    out[2] = static_cast<UInt8>((1u << 6) | (rateIndex << 2) | ((channels >> 2) & 1));  // AAC LC
    out[3] = static_cast<UInt8>(((channels & 3) << 6) | ((full >> 11) & 3));
    // The length is split over three bytes, 2, 8 and 3 bits: a frame of 400 gives 407, which is 0
    // here, then 0x32, then 7 in the top bits of the sixth byte.
    out[4] = static_cast<UInt8>((full >> 3) & 0xFF);
    // The five ones here and the six in the next byte are a buffer fullness of 0x7FF, variable
    // rate; the last two bits, 0, mean one raw block in the frame.
    out[5] = static_cast<UInt8>(((full & 7) << 5) | 0x1F);
    out[6] = 0xFC;
}

class EncodeRun {
public:
    // Sets the encoder up, enters and runs it, then empties its plugs into the two files until the
    // source has ended and the stop is answered. The plugs are connected before CMD_ENTER, so they
    // are ready when the first data comes.
    int Run(const char* inPath, const char* videoPath, const char* audioPath) {
        Y4mHeader y4m;
        // Asked first for the host's own reason; a failure of read_y4m_header can then be put down
        // to the format.
        if (::access(inPath, R_OK) != 0) fail(std::string(inPath) + ": " + std::strerror(errno));
        if (!read_y4m_header(inPath, &y4m)) fail(std::string(inPath) + ": not a 4:2:0 y4m file");
        m_video = std::fopen(videoPath, "wb");
        m_audio = std::fopen(audioPath, "wb");
        if (m_video == nullptr || m_audio == nullptr) fail("cannot write the output files");
        sim::avcodec_source(inPath);

        Areas areas;
        if (!areas.ok()) fail("no simulated RAM for the tables");
        MovieEncoderIf encoder;
        encoder.SetCallback(1, &Owner::Callback, &m_owner);
        MovieEncoderEnterParam enter{};
        enter.videoInfo = areas.Take(kInfoCount * sizeof(EncVideoInfoEntry), kInfoCount);
        enter.videoEs = areas.Take(kVideoEsSize, kVideoEsSize);
        enter.audioInfo = areas.Take(kInfoCount * sizeof(EncAudioInfoEntry), kInfoCount);
        enter.audioEs = areas.Take(kAudioEsSize, kAudioEsSize);
        enter.hostStatus = areas.Take(1024, 1024);
        enter.encStatus = areas.Take(sizeof(MovieEncoderStatus), sizeof(MovieEncoderStatus));
        encoder.SetEnterParameters(enter);
        encoder.InitTable();
        m_videoInfo.Connect(encoder.GetVideoInfoOutputPlug());
        m_audioInfo.Connect(encoder.GetAudioInfoOutputPlug());
        m_videoEs.Connect(encoder.GetVideoEsOutputPlug());
        m_audioEs.Connect(encoder.GetAudioEsOutputPlug());

        Owner::Seen seen{};
        UInt32 r = encoder.Control(MovieEncoderIf::CMD_ENTER);
        if (r != 0 || !m_owner.Take(MovieEncoderIf::CB_ENTER, &seen) || seen.result != 0) fail("enter fails");
        MovieEncoderRunParam run{};
        run.videoCodec = 3;
        run.hSize = static_cast<UInt16>(y4m.width);
        run.vSize = static_cast<UInt16>(y4m.height);
        run.displayHSize = static_cast<UInt16>(y4m.width);
        run.aspectRatio = 1;
        run.aspectRatioInfo = 1;
        run.pictureType = 1;
        // The division drops the fraction: 25:1 and 50:2 give 25 and are PAL, 30000:1001 gives 29
        // and is NTSC. A rate with denominator 0 is NTSC too.
        bool pal = y4m.rateDen != 0 && y4m.rateNum / y4m.rateDen == 25;
        run.tvSystem = pal ? 1 : 0;
        run.audioCodec = 3;
        run.audioChannels = 2;
        run.pictureQuality = 18;
        encoder.SetRunParam(run);
        r = encoder.Control(MovieEncoderIf::CMD_RUN);
        if (r != 0 || !m_owner.Take(MovieEncoderIf::CB_RUN, &seen) || seen.result != 0) fail("run fails");

        bool stopping = false;
        for (;;) {
            // The plugs are emptied on every round, also after the stop is sent, so that full
            // rings do not hold up the encoder.
            bool moved = Drain();
            if (m_owner.Has(MovieEncoderIf::IND_ENCODE_ERROR)) fail("the codec reported an encode error");
            // The flag makes sure CMD_STOP is sent once.
            if (!stopping && sim::avcodec_source_ended()) {
                encoder.Control(MovieEncoderIf::CMD_STOP);
                stopping = true;
            }
            if (stopping && m_owner.Has(MovieEncoderIf::CB_STOP)) {
                // Units may have come between the drain above and the stop's answer; this last
                // round fetches them.
                Drain();
                break;
            }
            // Sleeps only when nothing came.
            if (!moved) sys::sleep_ns(kPollNs);
        }
        // Has left the event in the list, so this returns at once with the stop's result.
        m_owner.Take(MovieEncoderIf::CB_STOP, &seen);
        if (seen.result != 0) fail("stop ends with an error");
        // Read while the encoder is still entered, before CMD_EXIT.
        UInt32 frames = encoder.GetVideoFrameCounter();
        encoder.Control(MovieEncoderIf::CMD_EXIT);
        if (!m_owner.Take(MovieEncoderIf::CB_EXIT, &seen)) fail("exit does not complete");
        // fclose writes out what is still buffered, so a full disk may show only here. In the next
        // line it stands left of the &&, so the second file is closed even if the first failed.
        bool written = std::fclose(m_video) == 0;
        written = std::fclose(m_audio) == 0 && written;
        if (!written) fail("cannot write the output files");
        std::printf("frames %u %dx%d\n", frames, y4m.width, y4m.height);
        return 0;
    }

private:
    // Everything the plugs offer now, to the files; true when something came.
    bool Drain() {
        // Both calls are made in any case: the second stands left of the ||, so video that came
        // does not keep the audio from being drained.
        bool moved = DrainOne(true);
        return DrainOne(false) || moved;
    }
    bool DrainOne(bool video) {
        BaseList infos(kInfoCount);
        // Two pieces for each entry, as a unit can wrap round the ring's end, and two to spare.
        BaseList pieces(2 * kInfoCount + 2);
        if (video) m_videoInfo.GetReadPointer(&infos);
        else m_audioInfo.GetReadPointer(&infos);
        if (infos.GetNum() == 0) return false;
        if (video) m_videoEs.GetReadPointer(&pieces);
        else m_audioEs.GetReadPointer(&pieces);
        // A cursor through the pieces that is kept from entry to entry: the units lie one after
        // another, so each begins where the last one ended.
        UInt32 piece = 0, used = 0;
        for (UInt32 i = 0; i < infos.GetNum(); ++i) {
            void* p = nullptr;
            UInt32 size = 0;
            infos.Get(i, &p, &size);
            UInt32 length = 0;
            if (video) {
                const auto* e = static_cast<const EncVideoInfoEntry*>(p);
                // Types 0 to 4 and 6 carry stream bytes; other entries are passed over without
                // moving the cursor.
                if (e->type > 4 && e->type != 6) continue;
                length = e->length;
            } else {
                const auto* e = static_cast<const EncAudioInfoEntry*>(p);
                if (e->type != kEncAudioData) continue;
                length = e->length;
                UInt8 header[7];
                // Rate index 3 is 48 kHz, and 2 is the channel count set in the run parameters; a
                // change there has to be made here too, or players misread the file.
                adts_header(length, 3, 2, header);
                std::fwrite(header, 1, sizeof header, m_audio);
            }
            // The unit's bytes: the next one or two pieces.
            while (length > 0 && piece < pieces.GetNum()) {
                void* q = nullptr;
                UInt32 qsize = 0;
                pieces.Get(piece, &q, &qsize);
                // With 600 bytes left in a piece and a unit of 1000, this writes 600, moves on to
                // the next piece and writes 400, leaving used at 400.
                UInt32 n = qsize - used < length ? qsize - used : length;
                std::fwrite(static_cast<const UInt8*>(q) + used, 1, n, video ? m_video : m_audio);
                used += n;
                length -= n;
                if (used == qsize) {
                    ++piece;
                    used = 0;
                }
            }
            // Writing a shorter unit would shift all that follow it in the file, so the run ends
            // instead.
            if (length > 0) fail("an access unit is longer than the ring pieces offered");
        }
        // All entries of the list are given back at once, the skipped ones too, and only after
        // their bytes are in the file.
        if (video) m_videoInfo.SetReadNum(infos.GetNum());
        else m_audioInfo.SetReadNum(infos.GetNum());
        return true;
    }

    // Outlives the encoder in Run, whose callback points at it.
    Owner m_owner;
    FILE* m_video = nullptr;
    FILE* m_audio = nullptr;
    EncodeVideoInfoInputPlug m_videoInfo;
    EncodeAudioInfoInputPlug m_audioInfo;
    VideoEsInputPlug m_videoEs;
    AudioEsInputPlug m_audioEs;
};

// ---- index ------------------------------------------------------------------------------------

class IndexRun {
public:
    // The tool's lines go to `out`.
    int Run(const char* outDir, const std::string& image, const AvchdDevice& device,
            const std::vector<MPR::EntryId>& entries, FILE* out) {
        // The card in its slot, the media core started and the card's database loaded as a
        // media manager hands it the index player.
        if (!avchd_start(image, device)) return 1;
        lay_payload_area();
        dfs_If* dfs = avchd_mount(image, device);
        if (dfs == nullptr) return 1;
        // The player gets a plain pointer to this object and to dfs; Run owns both and deletes
        // them after the player has left standby.
        auto* database = new hdAvcIfo_If(nullptr, device.deviceType);
        const UInt32 loaded = database->Load(dfs, 1, 2);
        if (loaded != 0) fail(image + ": the card's database does not load: " + hex(loaded));
        // The tool's own lines only: the players' console channels stay quiet.
        PlayerMcmd::ErrMsgFlag = false;
        PlayerMcmd::InfMsgFlag = false;
        // The codec writes all shown pictures into this one file; it is cut into the thumbnail
        // files at the end and removed.
        const std::string shownPath = std::string(outDir) + "/.shown.i420";
        if (!sim::avcodec_dump(shownPath)) fail(std::string("cannot write into ") + outDir);
        // The index player's areas below the tool's area of simulated RAM.
        Areas areas;
        if (!areas.ok()) fail("no simulated RAM for the tables");
        // Entries that are not filled below stay zero. The table is declared before the player, so
        // it is still there when the player is destroyed.
        MemAreaInfo table[IndexPlayer::kMemoryTableNum] = {};
        // Takes the room from the tool's area and fills one table entry with both its host and its
        // physical address.
        auto area = [&](UInt32 entry, UInt32 bytes) {
            CodecAreaInfo a = areas.Take(bytes, bytes);
            table[entry] = MemAreaInfo{reinterpret_cast<void*>(a.topAddress), a.PhysicalTop(), bytes, 0,
                                       a.virtualPhysicalOffset};
        };
        area(0, kVideoEsSize + MovieDecoderIf::kBifSize);  // VideoES
        area(1, 24 * sizeof(VideoPiEntry));                 // dec_VideoPI
        area(2, 24 * sizeof(CodecInfoEntry));               // dec_VideoInfo
        area(4, 128 * sizeof(AudioPiEntry));                // dec_AudioPI
        area(5, 128 * sizeof(CodecInfoEntry));              // dec_AudioInfo
        area(6, 24 * sizeof(VideoCtrlEntry));               // dec_VideoCtrlInfo
        area(11, 1u << 20);                                 // PS/TS stream buffer
        area(15, 1u << 16);                                 // DMA link list (a 1080 I picture: 600 packets)
        area(22, sizeof(MovieDecoderHostStatus));           // MdecHostStatusArea
        area(23, sizeof(MovieDecoderStatus));               // MdecDecoderStatusArea

        // The stream cache in the table's stream buffer, as the feature core gives it.
        if (StreamCache::SetArea(table[11].logical, table[11].size) != 0) fail("the stream cache takes no area");
        // Offsets and pictures run parallel to the entries; the player gets one count for all
        // three, so their sizes must agree.
        std::vector<UInt64> offsets(entries.size(), 0);
        std::vector<IndexPlayer::AreaInfo> pictures(entries.size(), IndexPlayer::AreaInfo{0, 0, 0});

        IndexPlayerIf player;
        player.SetCallback(IndexPlayerIf::kUserValue, &IndexRun::Callback, this);
        player.SetMMgrInfo(IndexPlayer::kTypeMovieStreamThm, nullptr, 0);
        player.SetMediaInstance(dfs, nullptr);
        player.SetHdAvcIfo(database);
        player.SetMemoryTable(table);
        // A return of 0 only says that the command was taken; its result comes later through
        // Callback and is fetched with Wait.
        if (player.EnterPbStandby() != 0) fail("the index player takes no command");
        Report r{};
        // After a timeout r.code is still 0, so the message then ends in 0x00000000.
        if (!Wait(IndexPlayer::kCbEnterPbStandby, &r) || r.code != 0) fail("the decoder cannot be entered: " + hex(r.code));
        UInt32 set = player.SetIndexPbStartParamListForTimeOffsetOnMemory(
            entries.data(), offsets.data(), pictures.data(), static_cast<UInt32>(entries.size()), nullptr);
        if (set != 0) fail("the list is refused: " + hex(set));
        if (player.IndexPbStart() != 0) fail("the index player takes no command");
        // Up to ten minutes, as this one answer covers the whole list.
        if (!Wait(IndexPlayer::kCbIndexPbStart, &r, 600 * sys::kNsPerSec)) fail("the index playback does not end");
        // A code other than 0 does not end the run; it is printed after the thumbnails, each of
        // which has its own result.
        const UInt32 end = r.code;
        // The counters belong to the player's sequence, so they are read before standby is left;
        // without a sequence both are 0.
        const PlayHSIndex* seq = player.Player().GetIndexSequence();
        const UInt32 entered = seq != nullptr ? seq->GetDecoderEnterCount() : 0;
        const UInt32 left = seq != nullptr ? seq->GetDecoderExitCount() : 0;
        player.ExitPbStandby();
        Wait(IndexPlayer::kCbExitPbStandby, &r);
        sim::avcodec_dump("");
        StreamCache::UnsetArea();
        // Taken down in the reverse order of setting up: the database first, then the file system
        // it was loaded from.
        database->Unload(0);
        delete database;
        dfs->Unmount(0);
        delete dfs;

        // The shown pictures in list order: one for each good thumbnail.
        std::vector<UInt8> shown;
        // When this reads nothing, shown stays empty and the first good thumbnail fails at the
        // size check below.
        read_file(shownPath.c_str(), &shown);
        std::remove(shownPath.c_str());
        // Where the next picture begins in shown.
        size_t at = 0;
        UInt32 i = 0;
        for (const Report& t : m_thumbs) {
            ++i;
            std::fprintf(out, "thumbnail %u entry %u result %s %dx%d\n", i, i, code_text(t.code).c_str(), t.width,
                         t.height);
            // A failed content put no picture into the file, so the position stays where it is for
            // the next good one.
            if (t.code != 0) continue;
            // I420 is a full luma plane and two quarter-size chroma planes: 1920x1080 takes
            // 2073600 * 3 / 2 = 3110400 bytes.
            const size_t bytes = static_cast<size_t>(t.width) * static_cast<size_t>(t.height) * 3 / 2;
            // No size in the report, or fewer bytes left than the picture needs, means that
            // reports and pictures no longer match.
            if (bytes == 0 || at + bytes > shown.size()) fail("no shown picture for thumbnail " + std::to_string(i));
            const std::string path = std::string(outDir) + "/thumb" + std::to_string(i) + ".yuv";
            FILE* picture = std::fopen(path.c_str(), "wb");
            // The file is closed only after a full write, and the close counts too, since buffered
            // bytes may fail there.
            if (picture == nullptr || std::fwrite(shown.data() + at, 1, bytes, picture) != bytes ||
                std::fclose(picture) != 0) {
                fail("cannot write " + path);
            }
            at += bytes;
        }
        std::fprintf(out, "index end %s\n", code_text(end).c_str());
        std::fprintf(out, "decoder entered %u left %u\n", entered, left);
        return 0;
    }

private:
    // One event of the player; width and height stay 0 unless it is a decoded thumbnail that
    // brought its size.
    struct Report {
        UInt32 id, code;
        int width, height;
    };

    static std::string hex(UInt32 v) {
        char text[16];
        std::snprintf(text, sizeof text, "0x%08X", v);
        return text;
    }
    static std::string code_text(UInt32 v) { return v == 0 ? "0" : hex(v); }

    // The last argument is the IndexRun given to SetCallback. An event without at least 4 bytes of
    // data gets code 0.
    static UInt32 Callback(UInt32, UInt32 event, void* data, UInt32 size, void* self) {
        auto* run = static_cast<IndexRun*>(self);
        Report r{event, 0, 0, 0};
        if (data != nullptr && size >= 4) std::memcpy(&r.code, data, 4);
        if (event == IndexPlayer::kCbMovieThumbnailDecoded && size >= sizeof(PlayHSIndex::MovieThumbnailDecodedInfo)) {
            PlayHSIndex::MovieThumbnailDecodedInfo info{};
            std::memcpy(&info, data, sizeof info);
            r.width = info.xSize;
            r.height = info.ySize;
        }
        run->m_mutex.lock();
        // Thumbnail reports go into a list of their own in the order they arrive, which later
        // gives their numbers; the others wait for Wait.
        if (event == IndexPlayer::kCbMovieThumbnailDecoded) run->m_thumbs.push_back(r);
        else run->m_reports.push_back(r);
        run->m_cond.broadcast();
        run->m_mutex.unlock();
        return 0;
    }

    // Takes the oldest report with this id and leaves the rest. After the time limit it returns
    // false and *out is unchanged.
    bool Wait(UInt32 id, Report* out, int64_t ns = kAnswerNs) {
        const int64_t deadline = sys::monotonic_ns() + ns;
        m_mutex.lock();
        bool found = false;
        for (;;) {
            for (size_t i = 0; i < m_reports.size() && !found; ++i) {
                if (m_reports[i].id != id) continue;
                *out = m_reports[i];
                m_reports.erase(m_reports.begin() + static_cast<std::ptrdiff_t>(i));
                found = true;
            }
            if (found || !m_cond.wait_until_monotonic(m_mutex, deadline)) break;
        }
        m_mutex.unlock();
        return found;
    }

    // Guards both lists, as Callback adds to them while Wait searches.
    sys::Mutex m_mutex;
    sys::CondVar m_cond;
    std::vector<Report> m_reports;
    std::vector<Report> m_thumbs;
};

// An entry TITLE.CHAPTER (each from 1): the index list's group and content.
bool parse_entry(const char* text, MPR::EntryId* entry) {
    unsigned title = 0, chapter = 0;
    // Catches text after the numbers: "1.2" fills two fields and passes, "1.2x" fills three and is
    // refused.
    char tail = 0;
    if (std::sscanf(text, "%u.%u%c", &title, &chapter, &tail) != 2 || title == 0 || chapter == 0) return false;
    entry->entryType = 0;
    entry->groupId = title;
    entry->contentId = chapter;
    return true;
}

// Takes SCALE/DURATION with nothing behind it, "30000/1001" for example. On false both outputs
// keep their values.
bool parse_rate(const char* text, UInt32* scale, UInt32* duration) {
    unsigned s = 0, d = 0;
    char tail = 0;
    if (std::sscanf(text, "%u/%u%c", &s, &d, &tail) != 2 || s == 0 || d == 0) return false;
    *scale = s;
    *duration = d;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        usage(stdout);
        return 0;
    }
    // Four arguments make sure that argv[3], the value of -r, is there to be read.
    if (argc >= 4 && std::strcmp(argv[1], "decode") == 0) {
        UInt32 scale = 30000, duration = 1001;
        int at = 2;
        if (std::strcmp(argv[at], "-r") == 0) {
            if (!parse_rate(argv[at + 1], &scale, &duration)) {
                usage(stderr);
                return 2;
            }
            at += 2;
        }
        // Exactly two names must be left: with -r 25/1 IN OUT there are 6 arguments and at is 4.
        if (argc != at + 2) {
            usage(stderr);
            return 2;
        }
        std::vector<UInt8> stream;
        // The input is read before the machine starts, so a missing file is reported without a
        // temporary folder being made.
        if (!read_file(argv[at], &stream)) fail(std::string(argv[at]) + ": " + std::strerror(errno));
        start_machine();
        // Made after the machine is up and kept to the end of the block, so this thread stays
        // attached for the run and for CodecDrv::Close.
        sys::AttachThread attach;
        int status = DecodeRun(scale, duration).Run(stream, argv[at + 1]);
        CodecDrv::Close();
        std::fflush(stdout);
        return status;
    }
    if (argc == 5 && std::strcmp(argv[1], "encode") == 0) {
        start_machine();
        sys::AttachThread attach;
        int status = EncodeRun().Run(argv[2], argv[3], argv[4]);
        CodecDrv::Close();
        std::fflush(stdout);
        return status;
    }
    if (argc >= 6 && std::strcmp(argv[1], "index") == 0) {
        const AvchdDevice* device = avchd_find_device(argv[4]);
        std::vector<MPR::EntryId> entries;
        for (int i = 5; i < argc; ++i) {
            MPR::EntryId e{};
            // A bad entry also clears device, so the one test below covers an unknown device and a
            // malformed entry alike.
            if (!parse_entry(argv[i], &e)) device = nullptr;
            entries.push_back(e);
        }
        if (device == nullptr || entries.size() > IndexPlayer::kListMax) {
            usage(stderr);
            return 2;
        }
        // Opened only to get the host's reason for an unreadable image before anything is set up.
        FILE* probe = std::fopen(argv[3], "rb");
        if (probe == nullptr) fail(std::string(argv[3]) + ": " + std::strerror(errno));
        std::fclose(probe);
        // The tool's lines on the standard output it was given; everything else the machine,
        // the media core and the database print goes to standard error.
        std::fflush(stdout);
        // The copy has to be made before dup2 turns descriptor 1 to standard error, or the tool's
        // own lines would go there as well.
        FILE* out = fdopen(dup(STDOUT_FILENO), "w");
        if (out == nullptr || dup2(STDERR_FILENO, STDOUT_FILENO) < 0) fail("no standard output");
        // The codec is left closed here, as avchd_start in IndexRun::Run starts the media core,
        // which opens it.
        start_machine(false);
        sys::AttachThread attach;
        std::error_code ec;
        const std::string image = std::filesystem::absolute(argv[3], ec).string();
        int status = IndexRun().Run(argv[2], image, *device, entries, out);
        CodecDrv::Close();
        std::fflush(stdout);
        // Closing writes the last buffered lines, so a failure here turns success into status 1.
        if (std::fclose(out) != 0) status = 1;
        return status;
    }
    usage(stderr);
    return 2;
}
