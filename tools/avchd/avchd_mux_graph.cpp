/*
 * Multiplexes a video and an audio elementary stream, or one picture as a menu page, by connecting
 * pull callbacks to the recording multiplexers. Input is checked first, then read through sliding
 * windows in simulated RAM; output leaves through a ring in that RAM, to a listener or into a page
 * buffer. A full run goes from open_input and mux_param through Feeder::Open and MuxGraph::Build
 * to Run, or to SetParam, Start and Wait. The windows, the ring and the link area lie at fixed
 * physical addresses that every graph and page shares, so two runs must not overlap in time.
 */
#include "tools/avchd/avchd_mux_graph.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "mpr/utils/mpr_util_lock.h"
#include "platform/hw/hw.h"

namespace avchdmux {

namespace {

// MPEG time stamps are 33 bits wide and wrap after 2^33 ticks of 90 kHz, about 26.5 hours.
constexpr UInt64 kMask33 = (UInt64{1} << 33) - 1;

UInt8* ram(UInt32 phys, UInt32 size) { return static_cast<UInt8*>(hw::ram_ptr(phys, size)); }

// The number to add to a physical RAM address to get its host pointer. It is signed because the
// host may map the RAM below the physical base.
Int64 ram_offset() {
    return static_cast<Int64>(reinterpret_cast<intptr_t>(hw::ram_ptr(hw::kRamBase))) - Int64{hw::kRamBase};
}

// The whole word has to be a decimal number: "12a" stops at the 'a' and is refused, as are an
// empty word and one that overflows 64 bits. *value is written only on success.
bool parse_u64(const std::string& word, UInt64* value) {
    if (word.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(word.c_str(), &end, 10);
    if (errno != 0 || *end != '\0') return false;
    *value = v;
    return true;
}

// "pts,dts,size,flags" per line; a line without a DTS takes the PTS.
bool read_frames(const std::string& path, std::vector<Frame>* out, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        *error = path + ": cannot be read";
        return false;
    }
    std::string line;
    UInt32 number = 0;
    while (std::getline(in, line)) {
        // Blank lines are counted too, so the number in an error message is the line's real place
        // in the file.
        ++number;
        // A list with CRLF line ends would otherwise keep the '\r' in its last field, and a size
        // there would not parse.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        std::vector<std::string> words;
        std::stringstream ss(line);
        for (std::string w; std::getline(ss, w, ',');) words.push_back(w);
        Frame f{};
        UInt64 size = 0;
        // The flags may be missing but the size may not. An empty DTS still needs its comma:
        // "3000,,1200,K" splits into four words and passes, while "3000,1200" has only two and is
        // refused.
        if (words.size() < 3 || !parse_u64(words[0], &f.pts) || !parse_u64(words[2], &size)) {
            *error = path + ":" + std::to_string(number) + ": not \"pts,dts,size,flags\"";
            return false;
        }
        // Any DTS that does not parse, not just an empty one, falls back to the PTS.
        if (!parse_u64(words[1], &f.dts)) f.dts = f.pts;
        // Checked on the 64-bit value, before the size is narrowed to 32 bits below; a huge number
        // is thus refused and not cut to a plausible one.
        if (size == 0 || size > HdAvcMultiplexFilter::kMaxFrameSize) {
            *error = path + ":" + std::to_string(number) + ": a frame of " + std::to_string(size) +
                     " bytes (1 to 3750000 are recorded)";
            return false;
        }
        f.pts &= kMask33;
        f.dts &= kMask33;
        f.size = static_cast<UInt32>(size);
        f.key = words.size() >= 4 && !words[3].empty() && words[3][0] == 'K';
        out->push_back(f);
    }
    // An empty list has to fail here, because mux_param takes the front frame of both lists
    // without a check.
    if (out->empty()) {
        *error = path + ": no frames";
        return false;
    }
    return true;
}

// Opening at the end makes tellg the file's size. The head is zeroed before the read, so a file
// shorter than n bytes leaves zeros there and not what the caller's buffer held from the previous
// file.
bool file_head(const std::string& path, UInt8* head, size_t n, UInt64* size) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    *size = static_cast<UInt64>(in.tellg());
    in.seekg(0);
    std::memset(head, 0, n);
    in.read(reinterpret_cast<char*>(head), static_cast<std::streamsize>(n));
    return true;
}

}  // namespace

// Each stream has its frame list beside it, under the stream's path plus ".frames". On false, *in
// may be partly filled and is not to be used.
bool open_input(const std::string& video, const std::string& audio, Input* in, std::string* error) {
    *in = Input{};
    in->videoPath = video;
    in->audioPath = audio;
    if (!read_frames(video + ".frames", &in->video, error) || !read_frames(audio + ".frames", &in->audio, error))
        return false;
    UInt8 head[16];
    UInt64 size = 0;
    if (!file_head(video, head, sizeof head, &size)) {
        *error = video + ": cannot be read";
        return false;
    }
    UInt64 sum = 0;
    for (const Frame& f : in->video) sum += f.size;
    // The feeder finds frame borders by adding up these sizes alone, so a list that is off by one
    // byte would shift every later frame. Sizes of 100 and 50 need a stream of exactly 150 bytes.
    if (sum != size) {
        *error = video + ": its frame list counts " + std::to_string(sum) + " bytes, the stream has " +
                 std::to_string(size);
        return false;
    }
    // An Annex B or MPEG-2 stream opens with the start code 00 00 01, which may have one more zero
    // in front.
    const bool startCode = head[0] == 0 && head[1] == 0 && (head[2] == 1 || (head[2] == 0 && head[3] == 1));
    if (!startCode) {
        *error = video + ": not an H.264 (Annex B) or MPEG-2 elementary stream";
        return false;
    }
    // 00 00 01 B3 is the MPEG-2 sequence header. A stream that opens with the four-byte start code
    // is therefore taken as H.264.
    in->mpeg2 = head[2] == 1 && head[3] == 0xB3;
    if (!file_head(audio, head, sizeof head, &size)) {
        *error = audio + ": cannot be read";
        return false;
    }
    sum = 0;
    for (const Frame& f : in->audio) sum += f.size;
    if (sum != size) {
        *error = audio + ": its frame list counts " + std::to_string(sum) + " bytes, the stream has " +
                 std::to_string(size);
        return false;
    }
    // 0B 77 is the AC-3 sync word.
    if (head[0] != 0x0B || head[1] != 0x77) {
        *error = audio + ": not an AC-3 stream";
        return false;
    }
    // Indexed by acmod, the top three bits of byte 6 of the AC-3 frame. The low-frequency channel
    // is not counted: a byte of 0xE1 gives index 7 and 5 channels, also for 5.1 sound.
    static const UInt32 kChannels[8] = {2, 1, 2, 3, 3, 4, 4, 5};
    in->channels = kChannels[head[6] >> 5];
    return true;
}

// Both frame lists must have at least one frame, as open_input ensures. The start times come from
// the first frame of each, split into the low 32 bits and bit 32. A divideSize of 0 also leaves
// the division alignment at 0.
MultiplexMuxParam mux_param(const Input& in, bool pal, UInt32 divideSize, bool pg) {
    MultiplexMuxParam p{};
    p.tvSystem = pal ? 1 : 0;
    p.audioCodec = 0;
    p.pictureType = pal ? 1 : 0;  // 25p, 60i
    p.videoType = in.mpeg2 ? 1 : 4;
    p.audioChannelNum = in.channels;
    p.aspectRatio = 1;
    p.pmtPid = 0x0100;
    p.videoPid = 0x1011;
    p.audioPid = 0x1100;
    p.pgPid = 0x1200;
    p.b_isExistPGStream = pg ? 1 : 0;
    p.maxGraphicsPacketCnt = pg ? 50 : 0;
    p.alignmentByteNum = 0x18000;
    p.divideSize = divideSize;
    p.divideAlignmentSize = divideSize != 0 ? 0x18000 : 0;
    p.ruvLimitSize = 1;
    p.ruvLimitEpuNum = 1;
    const Frame& v = in.video.front();
    const Frame& a = in.audio.front();
    p.videoStartPts31_0 = static_cast<UInt32>(v.pts);
    p.videoStartPts32 = static_cast<UInt32>(v.pts >> 32);
    p.videoStartDts31_0 = static_cast<UInt32>(v.dts);
    p.videoStartDts32 = static_cast<UInt32>(v.dts >> 32);
    p.audioStartPts31_0 = static_cast<UInt32>(a.pts);
    p.audioStartPts32 = static_cast<UInt32>(a.pts >> 32);
    // The clock starts 300 ms before the first decoding or presentation time.
    const UInt64 first = v.dts < a.pts ? v.dts : a.pts;
    // A start too near zero is clamped, since the unsigned subtraction would wrap: 90000 gives
    // 63000, but 20000 gives 0.
    const UInt64 scr = first > 27000 ? first - 27000 : 0;
    p.startScrBase31_0 = static_cast<UInt32>(scr);
    p.startScrBase32 = static_cast<UInt32>(scr >> 32);
    p.startScrExtension = 0;
    p.videoInputBufferValue = HdAvcMultiplexFilter::kMaxFrameSize;
    return p;
}

// ---- the encoder's side ----

Feeder::Feeder()
    : m_videoInfo(&VideoInfo, &ReleaseVideo, this), m_audioInfo(&AudioInfo, &ReleaseAudio, this),
      m_videoEs(&VideoEs, &Ignore, this), m_audioEs(&AudioEs, &Ignore, this) {}

// Either file can be null here, when Open was not called or failed half way. The windows are
// places in the machine's RAM and are not freed.
Feeder::~Feeder() {
    if (m_video.file != nullptr) std::fclose(m_video.file);
    if (m_audio.file != nullptr) std::fclose(m_audio.file);
}

// Builds two parallel arrays for each stream: the records and, at the same index, the stream
// position where that record's frame ends. Sizes of 100 and 50 give the ends 100, 150 and, for the
// closing end record, 150 again. The callbacks hand out pointers into the record vectors, so these
// must not grow once a run has begun.
bool Feeder::Open(const Input& in, std::string* error) {
    m_video.file = std::fopen(in.videoPath.c_str(), "rb");
    m_audio.file = std::fopen(in.audioPath.c_str(), "rb");
    m_video.base = ram(kVideoWindowPhys, kVideoWindowSize);
    m_audio.base = ram(kAudioWindowPhys, kAudioWindowSize);
    // What was opened before a failure is closed by the destructor.
    if (m_video.file == nullptr || m_audio.file == nullptr || m_video.base == nullptr || m_audio.base == nullptr) {
        *error = "the streams cannot be opened";
        return false;
    }
    m_video.capacity = kVideoWindowSize;
    m_audio.capacity = kAudioWindowSize;
    UInt64 end = 0;
    for (const Frame& f : in.video) {
        HdAvcMultiplexFilter::VideoInfoRecord r{};
        r.infoType = f.key ? 0 : 2;
        r.flags1 = static_cast<UInt8>(((f.dts >> 32) & 1) << 1);
        r.size = f.size;
        r.pts = static_cast<UInt32>(f.pts);
        r.dts = static_cast<UInt32>(f.dts);
        r.inputBufferValue = HdAvcMultiplexFilter::kMaxFrameSize;
        m_videoRecords.push_back(r);
        end += f.size;
        m_videoEnds.push_back(end);
    }
    HdAvcMultiplexFilter::VideoInfoRecord videoEnd{};
    videoEnd.infoType = HdAvcMultiplexFilter::kInfoEnd;
    m_videoRecords.push_back(videoEnd);
    // The end record has no bytes of its own. With the last frame's end as its position, it is
    // offered only when the whole stream has passed into the window.
    m_videoEnds.push_back(end);
    end = 0;
    for (const Frame& f : in.audio) {
        HdAvcMultiplexFilter::AudioInfoRecord r{};
        r.flags1 = static_cast<UInt8>((f.pts >> 32) & 1);
        r.pts = static_cast<UInt32>(f.pts);
        r.size = f.size;
        m_audioRecords.push_back(r);
        end += f.size;
        m_audioEnds.push_back(end);
    }
    HdAvcMultiplexFilter::AudioInfoRecord audioEnd{};
    audioEnd.infoType = HdAvcMultiplexFilter::kInfoEnd;
    m_audioRecords.push_back(audioEnd);
    m_audioEnds.push_back(end);
    m_video.Append();
    m_audio.Append();
    return true;
}

// Fills the rest of the window and stops early only when fread gives nothing, as at the end of the
// file; calling it again then changes nothing. Bytes [0, fill) of the window are the stream's
// bytes from `start` on.
void Feeder::Window::Append() {
    while (fill < capacity) {
        const size_t n = std::fread(base + fill, 1, capacity - fill, file);
        if (n == 0) break;
        fill += static_cast<UInt32>(n);
    }
}

// Drops released bytes from the front of the window, but only once they exceed half of it, so that
// not every pull pays for a memmove. With a capacity of 100, start 0, taken 60 and fill 100, the
// last 40 bytes move to the front, start becomes 60 and up to 60 new bytes are read. A move
// changes the address of every byte still held, so area lists have to be built after it.
void Feeder::Window::Slide() {
    const UInt64 done = taken - start;
    if (done > capacity / 2) {
        std::memmove(base, base + done, fill - done);
        fill -= static_cast<UInt32>(done);
        start = taken;
    }
    Append();
}

// Offers the records from the first unreleased one on, without consuming them: the same records
// come again at the next pull until ReleaseVideo counts them off. A record is held back until its
// frame's bytes are in the window. Append is used and not Slide, because a pull for records must
// not move stream bytes.
UInt32 Feeder::VideoInfo(BaseList* list, void* owner) {
    auto* f = static_cast<Feeder*>(owner);
    list->Clear();
    // While held, the feeder looks like an encoder that has nothing ready yet; no end record is
    // offered either.
    if (f->mb_hold) return 0;
    f->m_video.Append();
    for (size_t i = f->m_videoTaken; i < f->m_videoRecords.size() && !list->IsFull() && f->m_video.Holds(f->m_videoEnds[i]);
         ++i)
        list->Add(&f->m_videoRecords[i], sizeof(HdAvcMultiplexFilter::VideoInfoRecord));
    return 0;
}

UInt32 Feeder::AudioInfo(BaseList* list, void* owner) {
    auto* f = static_cast<Feeder*>(owner);
    list->Clear();
    if (f->mb_hold) return 0;
    f->m_audio.Append();
    for (size_t i = f->m_audioTaken; i < f->m_audioRecords.size() && !list->IsFull() && f->m_audio.Holds(f->m_audioEnds[i]);
         ++i)
        list->Add(&f->m_audioRecords[i], sizeof(HdAvcMultiplexFilter::AudioInfoRecord));
    return 0;
}

// Hands out everything unreleased as one area, which may end in the middle of a frame whose record
// is not offered yet.
UInt32 Feeder::VideoEs(BaseList* list, void* owner) {
    auto* f = static_cast<Feeder*>(owner);
    list->Clear();
    f->m_video.Slide();
    // Computed after Slide, which may have changed `start`.
    const UInt64 at = f->m_video.taken - f->m_video.start;
    if (at < f->m_video.fill) list->Add(f->m_video.base + at, static_cast<UInt32>(f->m_video.fill - at));
    return 0;
}

// One area per pending frame, as the encoder hands its audio out.
UInt32 Feeder::AudioEs(BaseList* list, void* owner) {
    auto* f = static_cast<Feeder*>(owner);
    list->Clear();
    f->m_audio.Slide();
    UInt64 at = f->m_audio.taken;
    // The bound i + 1 leaves out the end record, which has no bytes to hand out.
    for (size_t i = f->m_audioTaken; i + 1 < f->m_audioRecords.size() && !list->IsFull() && f->m_audio.Holds(f->m_audioEnds[i]);
         ++i) {
        // `at` is a position in the stream, so the window's start is subtracted to get the place
        // in RAM. Each frame begins where the one before it ended.
        list->Add(f->m_audio.base + (at - f->m_audio.start), f->m_audioRecords[i].size);
        at = f->m_audioEnds[i];
    }
    return 0;
}

// Releasing n records also releases their stream bytes: `taken` jumps to the end of the last one.
// It moves nowhere else for video, so the window advances by whole frames. A count beyond the last
// record is cut short.
UInt32 Feeder::ReleaseVideo(unsigned long n, void* owner) {
    auto* f = static_cast<Feeder*>(owner);
    for (unsigned long i = 0; i < n && f->m_videoTaken < f->m_videoRecords.size(); ++i)
        f->m_video.taken = f->m_videoEnds[f->m_videoTaken++];
    return 0;
}

UInt32 Feeder::ReleaseAudio(unsigned long n, void* owner) {
    auto* f = static_cast<Feeder*>(owner);
    for (unsigned long i = 0; i < n && f->m_audioTaken < f->m_audioRecords.size(); ++i)
        f->m_audio.taken = f->m_audioEnds[f->m_audioTaken++];
    return 0;
}

// ---- the writer's side ----

Sink::Sink(Listener* listener)
    : m_ts(&TsWritePointer, &TsWriteSize, this), m_ep(&EpWritePointer, &EpWriteSize, this),
      m_ruv(&RuvWritePointer, &RuvWriteSize, this), mp_listener(listener), mp_ring(ram(kTsRingPhys, kTsRingSize)) {}

// Offers the free part of the ring, in two areas when it passes the ring's end. In a ring of 100
// with the write place at 80 and 30 bytes used, 70 are free: 20 at offset 80, then 50 at offset 0.
// A full ring gives an empty list.
UInt32 Sink::TsWritePointer(BaseList* list, void* owner) {
    auto* s = static_cast<Sink*>(owner);
    list->Clear();
    if (s->mp_ring == nullptr) return 0;
    const UInt32 free = kTsRingSize - s->m_used;
    const UInt32 first = free < kTsRingSize - s->m_write ? free : kTsRingSize - s->m_write;
    if (first != 0) list->Add(s->mp_ring + s->m_write, first);
    if (free > first && !list->IsFull()) list->Add(s->mp_ring, free - first);
    return 0;
}

// Only the counters move here; the bytes reach the listener when the recording unit that covers
// them is announced.
UInt32 Sink::TsWriteSize(unsigned long n, void* owner) {
    auto* s = static_cast<Sink*>(owner);
    s->m_write = static_cast<UInt32>((s->m_write + n) % kTsRingSize);
    s->m_used += static_cast<UInt32>(n);
    return 0;
}

UInt32 Sink::EpWritePointer(BaseList* list, void* owner) {
    auto* s = static_cast<Sink*>(owner);
    list->Clear();
    list->Add(&s->m_epSlot, sizeof s->m_epSlot);
    return 0;
}

UInt32 Sink::EpWriteSize(unsigned long n, void* owner) {
    auto* s = static_cast<Sink*>(owner);
    // There is one slot, offered anew at each pull, so the entry goes to the listener now, before
    // the next one can overwrite it.
    if (n == 1) s->mp_listener->OnEp(s->m_epSlot);
    return 0;
}

UInt32 Sink::RuvWritePointer(BaseList* list, void* owner) {
    auto* s = static_cast<Sink*>(owner);
    list->Clear();
    list->Add(&s->m_ruvSlot, sizeof s->m_ruvSlot);
    return 0;
}

// A recording unit is announced once its packets are committed, as a writer starts
// writing it at its record: a unit whose packets are not all in the ring yet fails the
// sink.
UInt32 Sink::RuvWriteSize(unsigned long n, void* owner) {
    auto* s = static_cast<Sink*>(owner);
    if (n != 1) return 0;
    const RuvTable::RuvInfo& ruv = s->m_ruvSlot;
    // The listener hears of the unit before its bytes, and also when the check below then fails
    // the sink.
    s->mp_listener->OnRuv(ruv);
    // The unit's address has 32 bits, so the ring's host address is cut to 32 bits as well; the
    // unsigned difference is then the offset in the ring.
    const UInt32 top = ruv.ruvTopAddress - static_cast<UInt32>(reinterpret_cast<uintptr_t>(s->mp_ring));
    // Units have to follow one another without a gap: each starts where the last one ended, and
    // its bytes are all committed.
    if (top != s->m_read || ruv.ruvSize > s->m_used) {
        std::fprintf(stderr,
                     "avchd: a recording unit of %u bytes at ring offset %u announced with %u bytes committed at %u\n",
                     ruv.ruvSize, top, s->m_used, s->m_read);
        s->mb_failed = true;
        return 0;
    }
    // A unit that passes the ring's end goes out in two pieces: with a ring of 100, the read place
    // at 90 and a size of 30, first 10 bytes, then 20 from offset 0.
    UInt32 left = ruv.ruvSize;
    while (left > 0) {
        const UInt32 piece = left < kTsRingSize - s->m_read ? left : kTsRingSize - s->m_read;
        // A refused piece marks the sink as failed, but the loop goes on, so the space is still
        // given back to the multiplexer.
        if (!s->mp_listener->OnStream(s->mp_ring + s->m_read, piece)) s->mb_failed = true;
        s->m_read = (s->m_read + piece) % kTsRingSize;
        s->m_used -= piece;
        left -= piece;
    }
    return 0;
}

// ---- the multiplexer ----

MuxGraph::~MuxGraph() { delete mp_mux; }

// Creates the multiplexer, which the graph owns until its destructor, and connects the plugs; the
// first refusal skips the rest and is returned. The plugs are passed by address, so the feeder and
// the sink must stay alive while a run goes on. With a null sink the three outputs stay
// unconnected here.
UInt32 MuxGraph::Build(Feeder* feeder, Sink* sink) {
    // One offset serves every area, because the link list, the streams and the ring all lie in the
    // same RAM.
    const Int64 offset = ram_offset();
    MultiplexInitParam init{};
    init.linkListAreaAdr = ram(kLinkAreaPhys, kLinkAreaSize);
    init.linkListAreaSize = kLinkAreaSize;
    init.linkListAreaAdrOffset = offset;
    init.memOffsetTs = offset;
    init.memOffsetVideoEs = offset;
    init.memOffsetAudioEs = offset;
    init.videoInfoListNum = 60;
    init.audioInfoListNum = 60;
    init.tsListNum = 2;
    init.videoEsListNum = 60;
    init.audioEsListNum = 60;
    mp_mux = new HdAvcMultiplexFilter(13, &init);
    mp_mux->SetCallback(1, &Event, this);
    UInt32 rc = mp_mux->ConnectEncodeVideoInfoInputPlug(&feeder->m_videoInfo);
    if (rc == 0) rc = mp_mux->ConnectEncodeAudioInfoInputPlug(&feeder->m_audioInfo);
    if (rc == 0) rc = mp_mux->ConnectVideoEsInputPlug(&feeder->m_videoEs);
    if (rc == 0) rc = mp_mux->ConnectAudioEsInputPlug(&feeder->m_audioEs);
    if (rc == 0 && sink != nullptr) rc = mp_mux->ConnectHdAvcTsOutputPlug(&sink->m_ts);
    if (rc == 0 && sink != nullptr) rc = mp_mux->ConnectEpInfoOutputPlug(&sink->m_ep);
    if (rc == 0 && sink != nullptr) rc = mp_mux->ConnectRuvInfoOutputPlug(&sink->m_ruv);
    return rc;
}

// Every run is answered twice: the run command's answer, then the stop command's (at the
// end of the input, after an error, or at once when the run was refused).
Int32 MuxGraph::Event(unsigned long, unsigned long event, void* param, unsigned long size, bool, void* context) {
    auto* g = static_cast<MuxGraph*>(context);
    UInt32 result = 0;
    // An event without a result, or with one too short, counts as 0, which is success.
    if (param != nullptr && size >= sizeof result) std::memcpy(&result, param, sizeof result);
    if (event == BaseMultiplexFilter::CMD_MUX_RUN) {
        g->m_runResult = result;
    } else if (event == BaseMultiplexFilter::EVT_MUX_ERROR) {
        // Only the first error is kept; later ones do not replace it.
        if (g->m_errorResult == 0) g->m_errorResult = result;
    } else if (event == BaseMultiplexFilter::CMD_MUX_STOP) {
        g->m_stopResult = result;
        // Set after the stop result, because Wait reads the results as soon as it sees this flag.
        g->mb_done = true;
    }
    return 1;
}

// When the parameters are refused no command is sent, so there is no answer to wait for.
UInt32 MuxGraph::Run(const MultiplexMuxParam& param, int timeoutMs) {
    UInt32 rc = mp_mux->SetParam(&param);
    if (rc != 0) return rc;
    Start();
    return Wait(timeoutMs);
}

// The results are cleared before the first command, as an answer that came in between would be
// wiped out. The stop is sent right behind the run and does not cut it short: its answer marks the
// end of the input.
void MuxGraph::Start() {
    mb_done = false;
    m_runResult = 0;
    m_errorResult = 0;
    m_stopResult = 0;
    mp_mux->Control(BaseMultiplexFilter::CMD_MUX_RUN);
    mp_mux->Control(BaseMultiplexFilter::CMD_MUX_STOP);
}

// Polls in steps of 10 ms, so a timeout of 25 sleeps up to three times, 30 ms in all. A refused
// run comes before a later error, and that before the stop's own result. After a timeout the
// forced stop is only requested; its answer is not awaited.
UInt32 MuxGraph::Wait(int timeoutMs) {
    for (int waited = 0; !mb_done && waited < timeoutMs; waited += 10) MprUtil_SleepMs(10);
    if (!mb_done) {
        mp_mux->Control(BaseMultiplexFilter::CMD_MUX_FORCE_STOP);
        return BaseFilter::E_CMD_TIMEOUT;
    }
    if (m_runResult != 0) return m_runResult;
    return m_errorResult != 0 ? m_errorResult : m_stopResult;
}


// ---- menu page ----

PageSink::PageSink(Page* page)
    : ts(&TsPointer, &TsSize, this), ep(&EpPointer, &EpSize, this), ruv(&RuvPointer, &RuvSize, this),
      mp_ring(ram(kTsRingPhys, kTsRingSize)), mp_page(page) {}

// The ring is used as a plain buffer here: the write place is the number of bytes already in the
// page, and it never wraps. Nothing else may add to the page's bytes during a run, or the two
// would no longer agree.
UInt32 PageSink::TsPointer(BaseList* list, void* owner) {
    auto* s = static_cast<PageSink*>(owner);
    list->Clear();
    const size_t used = s->mp_page->bytes.size();
    if (s->mp_ring != nullptr && used < kTsRingSize) list->Add(s->mp_ring + used, static_cast<UInt32>(kTsRingSize - used));
    return 0;
}

UInt32 PageSink::TsSize(unsigned long n, void* owner) {
    auto* s = static_cast<PageSink*>(owner);
    const size_t at = s->mp_page->bytes.size();
    // A commit past the ring's end is refused with a nonzero result, and nothing is copied.
    if (at + n > kTsRingSize) return 1;
    s->mp_page->bytes.insert(s->mp_page->bytes.end(), s->mp_ring + at, s->mp_ring + at + n);
    return 0;
}

UInt32 PageSink::EpPointer(BaseList* list, void* owner) {
    list->Clear();
    // The multiplexer writes straight into the page, so EpSize has nothing to copy and only
    // counts. After several commits the page holds the last entry.
    list->Add(&static_cast<PageSink*>(owner)->mp_page->ep, sizeof(pub_MuxDmx::RecEpInfo));
    return 0;
}

UInt32 PageSink::EpSize(unsigned long n, void* owner) {
    static_cast<PageSink*>(owner)->eps += static_cast<UInt32>(n);
    return 0;
}

UInt32 PageSink::RuvPointer(BaseList* list, void* owner) {
    list->Clear();
    list->Add(&static_cast<PageSink*>(owner)->mp_page->ruv, sizeof(RuvTable::RuvInfo));
    return 0;
}

UInt32 PageSink::RuvSize(unsigned long n, void* owner) {
    static_cast<PageSink*>(owner)->ruvs += static_cast<UInt32>(n);
    return 0;
}

PageRun::PageRun(HdAvcIpicMultiplexFilter* mux) : mp_mux(mux) { mux->SetCallback(1, &Event, this); }

// The multiplexer may live longer than this object, so its callback must stop pointing here.
PageRun::~PageRun() { mp_mux->SetCallback(1, &BaseFilter::DummyCallback, nullptr); }

// Unlike in MuxGraph::Event, the stop command's result is not kept; its answer only ends the wait.
Int32 PageRun::Event(unsigned long, unsigned long event, void* param, unsigned long size, bool, void* context) {
    auto* r = static_cast<PageRun*>(context);
    UInt32 result = 0;
    if (param != nullptr && size >= sizeof result) std::memcpy(&result, param, sizeof result);
    if (event == BaseMultiplexFilter::CMD_MUX_RUN) r->m_run = result;
    else if (event == BaseMultiplexFilter::EVT_MUX_ERROR && r->m_error == 0) r->m_error = result;
    else if (event == BaseMultiplexFilter::CMD_MUX_STOP) r->mb_done = true;
    return 1;
}

// The same order as in MuxGraph: clear the state, send run and stop together, then poll for the
// stop's answer.
UInt32 PageRun::Run(int timeoutMs) {
    mb_done = false;
    m_run = m_error = 0;
    mp_mux->Control(BaseMultiplexFilter::CMD_MUX_RUN);
    mp_mux->Control(BaseMultiplexFilter::CMD_MUX_STOP);
    for (int waited = 0; !mb_done && waited < timeoutMs; waited += 10) MprUtil_SleepMs(10);
    if (!mb_done) {
        mp_mux->Control(BaseMultiplexFilter::CMD_MUX_FORCE_STOP);
        return BaseFilter::E_CMD_TIMEOUT;
    }
    return m_run != 0 ? m_run.load() : m_error.load();
}

IpicMultiplexMuxParam page_param(UInt32 pictureSize, bool pal, bool mpeg2, UInt32 graphicsPackets) {
    IpicMultiplexMuxParam p{};
    p.tvSystem = pal ? 1 : 0;
    p.pictureType = pal ? 1 : 0;
    p.videoType = mpeg2 ? 1 : 3;
    p.aspectRatio = 1;
    p.videoPid = 0x1011;
    p.igPid = 0x1400;
    p.pmtPid = 0x0100;
    // The picture is due at 90000, one second in 90 kHz ticks, and the clock starts 9000 ticks or
    // 100 ms earlier. The arrival time counts at 27 MHz, hence the factor of 300.
    p.videoStartPts31_0 = p.videoStartDts31_0 = 90000;
    p.startScrBase31_0 = 81000;
    p.startArrivalTime = 81000 * 300;
    // The picture's packets, four PSI packets, the graphics room, and a PSI round per 1,077.
    const UInt64 picture = (UInt64{pictureSize} + 19 + 2 + 183) / 184;
    // Adding 183 rounds the division by a packet's 184 payload bytes up. A picture of 100000 bytes
    // takes 100204 / 184 = 544 packets; with 50 graphics packets, `used` is 598.
    const UInt64 used = picture + graphicsPackets + 4;
    // Three packets more for each full 1,077: 2200 used packets make 2200 + 2 * 3 + 1 = 2207.
    const UInt64 packets = used + (used / 1077) * 3 + 1;
    // Rounded up to a multiple of 1024: 599 packets give 1024, and 2207 give 3072.
    p.maxEpPacketCnt = static_cast<UInt32>((packets + 1023) / 1024 * 1024);
    p.maxGraphicsPacketCnt = graphicsPackets;
    return p;
}

UInt32 make_page(const Input& picture, const IpicMultiplexMuxParam& param, Page* page, int timeoutMs) {
    *page = Page{};
    // A packet takes 192 bytes in the ring, 188 of transport stream and 4 in front. PageSink does
    // not wrap, so the largest possible page has to fit; the product is formed in 64 bits so that
    // it cannot overflow.
    if (UInt64{param.maxEpPacketCnt} * 192 > kTsRingSize) return HdAvcIpicMultiplexFilter::ER_PARAM;
    PageSink sink(page);
    return make_page(picture, param, &sink.ts, &sink.ep, &sink.ruv, timeoutMs);
}

// Makes one page with a feeder and a multiplexer of its own, while the output plugs are the
// caller's and are only borrowed. Feeder::Open opens both streams, so `picture` needs a readable
// audio file too, although only the video plugs are connected.
UInt32 make_page(const Input& picture, const IpicMultiplexMuxParam& param, HdAvcTsInputPlug* ts, EpInfoInputPlug* ep,
                 RuvInfoInputPlug* ruv, int timeoutMs) {
    Feeder feeder;
    std::string error;
    if (!feeder.Open(picture, &error)) return HdAvcIpicMultiplexFilter::ER_FRAME;
    const Int64 offset = ram_offset();
    IpicMultiplexInitParam init{};
    init.linkListAreaAdr = ram(kLinkAreaPhys, kLinkAreaSize);
    init.linkListAreaSize = kLinkAreaSize;
    init.linkListAreaAdrOffset = init.memOffsetTs = init.memOffsetVideoEs = offset;
    init.videoInfoListNum = 8;
    init.tsListNum = 2;
    init.videoEsListNum = 8;
    // The order of declaration matters: destruction runs backwards, so the callback is reset
    // first, then the multiplexer goes, and last the feeder whose plugs and window it used.
    HdAvcIpicMultiplexFilter mux(13, &init);
    PageRun run(&mux);
    UInt32 rc = mux.ConnectEncodeVideoInfoInputPlug(&feeder.m_videoInfo);
    if (rc == 0) rc = mux.ConnectVideoEsInputPlug(&feeder.m_videoEs);
    if (rc == 0) rc = mux.ConnectHdAvcTsOutputPlug(ts);
    if (rc == 0) rc = mux.ConnectEpInfoOutputPlug(ep);
    if (rc == 0) rc = mux.ConnectRuvInfoOutputPlug(ruv);
    if (rc == 0) rc = mux.SetParam(&param);
    if (rc == 0) rc = run.Run(timeoutMs);
    // The inputs outlive the multiplexer (a writer takes page after page): none keeps a peer
    // that goes with it.
    mux.DisconnectHdAvcTsOutputPlug();
    // The disconnects also run after a failed step, and their results do not change the code that
    // is returned.
    mux.DisconnectEpInfoOutputPlug();
    mux.DisconnectRuvInfoOutputPlug();
    mux.DisconnectEncodeVideoInfoInputPlug();
    mux.DisconnectVideoEsInputPlug();
    return rc;
}

}  // namespace avchdmux
