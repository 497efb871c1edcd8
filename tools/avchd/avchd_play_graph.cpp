/*
 * Drives the demultiplexer filters over recorded streams in the simulated RAM and hands what they
 * produce to a listener. Input comes either from Feeder, which loads stretches cut by steps_of
 * into a cache ring, or from a reader filter that asks a database such as EpListSequence for one
 * unit after another. DecoderSink stands at the output: it offers ring space and record slots,
 * passes on what is committed, and notes records that describe bytes not yet committed. The graphs
 * connect these parts through plugs, send commands and poll the flags and event lists their
 * callbacks fill. A graph has to be built before it is run, and the connected feeder and sink must
 * stay alive while it works.
 */
#include "tools/avchd/avchd_play_graph.h"

#include <cstring>

#include <mutex>

#include "mpr/filter/read/cache/stream_cache.h"
#include "mpr/utils/mpr_util_lock.h"
#include "platform/hw/hw.h"

namespace avchdplay {

namespace {

UInt8* ram(UInt32 phys, UInt32 size) { return static_cast<UInt8*>(hw::ram_ptr(phys, size)); }

// Host address minus physical address, the same for the whole simulated RAM. Adding it to a
// physical address gives the host pointer, so one value serves the link list, the stream cache and
// the output rings alike.
Int64 ram_offset() {
    return static_cast<Int64>(reinterpret_cast<intptr_t>(hw::ram_ptr(hw::kRamBase))) - Int64{hw::kRamBase};
}

// A source packet: 4 bytes in front of a 188-byte transport packet. Entry point positions count in
// these, so position 100 is byte 19,200.
constexpr UInt32 kPacket = 192;

// The payload of a packet with its start flag; null when it has none.
const UInt8* packet_payload(const UInt8* packet, UInt32* pid, bool* start, UInt32* length) {
    const UInt8* ts = packet + 4;
    if (ts[0] != 0x47) return nullptr;
    *start = (ts[1] & 0x40) != 0;
    *pid = (static_cast<UInt32>(ts[1] & 0x1F) << 8) | ts[2];
    // Bit 0 says a payload is present, bit 1 that an adaptation field stands before it.
    const UInt32 control = (ts[3] >> 4) & 3;
    if ((control & 1) == 0) return nullptr;
    UInt32 offset = 4;
    // The length byte does not count itself, hence the extra 1: a field of length 7 puts the
    // payload at 4 + 8 = 12 and leaves 176 bytes.
    if ((control & 2) != 0) offset += ts[4] + 1u;
    // A field of 183 bytes or more reaches the packet's end; without this test the length below
    // would be 0 or wrap around.
    if (offset >= 188) return nullptr;
    *length = 188 - offset;
    return ts + offset;
}

// The section after a start packet's pointer field: its bytes up to the section's end.
const UInt8* section_of(const UInt8* payload, UInt32 length, UInt32* sectionLength) {
    // The pointer field says how many bytes to skip before the section. At least the section's 3
    // leading bytes must still lie in the payload, because its length is read from them.
    if (length < 1 || payload[0] + 1u + 3u > length) return nullptr;
    const UInt8* s = payload + 1 + payload[0];
    const UInt32 left = length - 1 - payload[0];
    // The 12-bit length counts what follows the first 3 bytes: a program association section with
    // one program says 13 and is 16 bytes whole.
    const UInt32 n = 3u + (((s[1] & 0x0Fu) << 8) | s[2]);
    // A section that runs on into a further packet is refused, not collected. The minimum of 12 is
    // an 8-byte header and a 4-byte checksum; it lets callers subtract the checksum without
    // wrapping and read up to s[11].
    if (n > left || n < 12) return nullptr;
    *sectionLength = n;
    return s;
}

}  // namespace

// All or nothing: a range that passes the end copies no bytes. The offset is tested first so that
// the subtraction after it cannot wrap.
bool MemorySource::Read(UInt64 offset, void* buffer, UInt32 length) {
    if (offset > m_bytes.size() || length > m_bytes.size() - offset) return false;
    std::memcpy(buffer, m_bytes.data() + offset, length);
    return true;
}

// Cuts the stream at the entry points: a stretch runs from one packet number to the next, the last
// one to the end of the stream. With entry points 0 and 100 and a length of 38,500 bytes, the end
// is 38,400 and the stretches are 0 to 19,200 and 19,200 to 38,400.
std::vector<Step> steps_of(const std::vector<UInt32>& spns, UInt64 length, const HdAvcDmxInfo& model) {
    std::vector<Step> steps;
    // A packet cut off at the end of the stream is left out.
    const UInt64 end = length / kPacket * kPacket;
    for (size_t i = 0; i < spns.size(); ++i) {
        const UInt64 from = UInt64{spns[i]} * kPacket;
        UInt64 to = i + 1 < spns.size() ? UInt64{spns[i + 1]} * kPacket : end;
        if (to > end) to = end;
        // The list ends at an entry point that lies past the end or is not below its successor, so
        // no stretch is empty or negative.
        if (from >= to) break;
        Step step{model, from};
        step.info.InfoType = HdAvcDmxInfo::NORMAL;
        step.info.size = static_cast<UInt32>(to - from);
        // Marks the final stretch, which is either that of the last entry point or one clipped at
        // the stream's end.
        step.info.b_demuxEnd = i + 1 == spns.size() || to == end;
        steps.push_back(step);
        if (to == end) break;
    }
    // The terminating record is appended even when no stretch was made, so the result is never
    // empty. It carries no stream bytes and keeps only the model's audio setting.
    Step last{HdAvcDmxInfo(), 0};
    last.info.InfoType = HdAvcDmxInfo::TERMINATE;
    last.info.b_audioEnable = model.b_audioEnable;
    steps.push_back(last);
    return steps;
}

// Finds the program association section, then the program map it names, and takes the first video
// and the first audio stream listed there. True only when a video stream was found; the audio
// fields stay as the caller set them when there is no audio.
bool stream_types(Source* source, UInt64 length, HdAvcDmxInfo* info) {
    UInt8 packet[kPacket];
    UInt32 pmtPid = 0xFFFFFFFF;
    bool video = false, audio = false;
    // The search gives up after 4,000 packets, which is 768,000 bytes, so a stream without tables
    // is not read to its end.
    for (UInt64 at = 0; at + kPacket <= length && at < 4000 * kPacket; at += kPacket) {
        if (!source->Read(at, packet, kPacket)) return false;
        UInt32 pid = 0, n = 0, sectionLength = 0;
        bool start = false;
        const UInt8* payload = packet_payload(packet, &pid, &start, &n);
        // Sections are looked for only in packets with the start flag, since the pointer field
        // exists only there.
        if (payload == nullptr || !start) continue;
        const UInt8* s = section_of(payload, n, &sectionLength);
        if (s == nullptr) continue;
        if (pid == 0 && s[0] == 0x00 && pmtPid == 0xFFFFFFFF) {
            // Program entries are 4 bytes each, from byte 8 up to the checksum. A 16-byte section
            // holds exactly one, at i = 8.
            for (UInt32 i = 8; i + 4 <= sectionLength - 4; i += 4) {
                const UInt32 program = (UInt32{s[i]} << 8) | s[i + 1];
                // Program number 0 names the network table's PID, not a program map.
                if (program == 0) continue;
                pmtPid = (static_cast<UInt32>(s[i + 2] & 0x1F) << 8) | s[i + 3];
                break;
            }
        } else if (pid == pmtPid && s[0] == 0x02) {
            // The stream entries begin behind the 12 fixed bytes and the program's own
            // descriptors, whose length is in bytes 10 and 11.
            UInt32 i = 12 + ((static_cast<UInt32>(s[10] & 0x0F) << 8) | s[11]);
            while (i + 5 <= sectionLength - 4) {
                const UInt8 type = s[i];
                const UInt32 esPid = (static_cast<UInt32>(s[i + 1] & 0x1F) << 8) | s[i + 2];
                const UInt32 esInfo = (static_cast<UInt32>(s[i + 3] & 0x0F) << 8) | s[i + 4];
                if (!video && (type == 0x1B || type == 0x02 || type == 0x01)) {
                    video = true;
                    info->VideoPid = esPid;
                    info->m_typeOfVideo = type == 0x1B ? VIDEO_CODEC_AVC
                                          : type == 0x02 ? VIDEO_CODEC_MPEG_2
                                                         : VIDEO_CODEC_MPEG_1;
                } else if (!audio && (type == 0x81 || type == 0x80 || type == 0x0F)) {
                    audio = true;
                    info->AudioPid = esPid;
                    info->m_typeOfAudio = type == 0x81   ? AUDIO_CODEC_DOLBY_AC3
                                          : type == 0x80 ? AUDIO_CODEC_LPCM
                                                         : AUDIO_CODEC_AAC_48KHZ;
                }
                // An entry is 5 bytes and its descriptors; a stream with 6 bytes of descriptors
                // moves i on by 11.
                i += 5 + esInfo;
            }
            // The first program map decides, even if it lists no video.
            return video;
        }
    }
    return false;
}

// ---- the reader's side -----------------------------------------------------------------------

Feeder::Feeder(Source* source, std::vector<Step> steps)
    : m_ts(&TsReadPointer, &TsReadSize, this),
      m_dmxInfo(&InfoReadPointer, &InfoReadSize, this),
      mp_source(source),
      m_steps(std::move(steps)),
      mp_cache(ram(kCachePhys, kCacheSize)) {}

// Each stretch goes into the cache whole, then its record is offered (up to four ahead).
void Feeder::Fill() {
    // At most four records wait at a time, and a stretch's bytes are in the cache before its
    // record joins them, so a record on offer never announces bytes that are still to be read.
    while (m_next < m_steps.size() && m_offered.size() < 4) {
        const Step& step = m_steps[m_next];
        HdAvcDmxInfo info = step.info;
        const UInt32 size = info.size / kPacket * kPacket;
        // A stretch larger than the whole cache could never find room. It skips the wait below and
        // becomes an error record instead of blocking the queue for good.
        const bool fits = size <= kCacheSize;
        // m_next stays where it is, so the next request for a record tries the same stretch again
        // once TsReadSize has made room.
        if (fits && size > kCacheSize - m_used) return;  // when the demultiplexer has taken more
        const UInt32 write = (m_read + m_used) % kCacheSize;
        // The part up to the ring's end; the rest goes to its start. In a ring of 1,920 bytes with
        // m_read 1,152 and m_used 576, a stretch of 384 starts at 1,728 and puts 192 bytes there
        // and 192 at the base.
        const UInt32 first = size < kCacheSize - write ? size : kCacheSize - write;
        // Records without stream bytes, such as the terminating one, need no read and pass
        // straight on.
        bool read = size == 0 || info.InfoType != HdAvcDmxInfo::NORMAL;
        if (!read && fits) {
            read = mp_source->Read(step.offset, mp_cache + write, first) &&
                   (first == size || mp_source->Read(step.offset + first, mp_cache, size - first));
        }
        if (read) {
            // Only now do the bytes become visible to TsReadPointer.
            if (info.InfoType == HdAvcDmxInfo::NORMAL) m_used += size;
        } else {
            // A stretch that cannot be read goes on as an error record, as the reader's does.
            mb_failed = true;
            // Bytes of a half-finished read were never added to m_used, so the next stretch writes
            // over them.
            info = HdAvcDmxInfo();
            info.InfoType = HdAvcDmxInfo::ERROR;
            info.b_audioEnable = step.info.b_audioEnable;
        }
        m_offered.push_back(info);
        ++m_next;
    }
}

// Lists all unread cache bytes in stream order: one area, or a second from the ring's base when
// they wrap. The list is empty when nothing is waiting.
UInt32 Feeder::TsReadPointer(BaseList* list, void* owner) {
    auto* f = static_cast<Feeder*>(owner);
    list->Clear();
    if (f->m_used == 0) return 0;
    const UInt32 first = f->m_used < kCacheSize - f->m_read ? f->m_used : kCacheSize - f->m_read;
    // Splits the first area to exercise a hand-over in more pieces; the bytes and their order do
    // not change. With m_shortArea 192 and 1,920 bytes the areas are 192 and 1,728.
    if (f->m_shortArea != 0 && f->m_shortArea < first) {
        list->Add(f->mp_cache + f->m_read, f->m_shortArea);
        list->Add(f->mp_cache + f->m_read + f->m_shortArea, first - f->m_shortArea);
    } else {
        list->Add(f->mp_cache + f->m_read, first);
    }
    if (f->m_used > first) list->Add(f->mp_cache, f->m_used - first);
    return 0;
}

UInt32 Feeder::TsReadSize(unsigned long n, void* owner) {
    auto* f = static_cast<Feeder*>(owner);
    // Taking more than was offered is recorded as a failure and cut back, because m_used is
    // unsigned and would wrap.
    if (n > f->m_used) {
        f->mb_failed = true;
        n = f->m_used;
    }
    f->m_read = static_cast<UInt32>((f->m_read + n) % kCacheSize);
    f->m_used -= static_cast<UInt32>(n);
    return 0;
}

UInt32 Feeder::InfoReadPointer(BaseList* list, void* owner) {
    auto* f = static_cast<Feeder*>(owner);
    // The demultiplexer's request for a record is what drives the loading of the cache.
    f->Fill();
    list->Clear();
    // Only the oldest record is shown, and the list points into the queue itself. It must stay in
    // place until InfoReadSize removes it.
    if (!f->m_offered.empty()) list->Add(&f->m_offered.front(), sizeof(HdAvcDmxInfo));
    return 0;
}

UInt32 Feeder::InfoReadSize(unsigned long n, void* owner) {
    auto* f = static_cast<Feeder*>(owner);
    for (unsigned long i = 0; i < n && !f->m_offered.empty(); ++i) f->m_offered.pop_front();
    return 0;
}

// ---- the decoder's side ----------------------------------------------------------------------

DecoderSink::DecoderSink(Listener* listener)
    : m_videoEs(&VideoEsPointer, &VideoEsSize, this),
      m_audioEs(&AudioEsPointer, &AudioEsSize, this),
      m_videoInfo(&VideoInfoPointer, &VideoInfoSize, this),
      m_audioInfo(&AudioInfoPointer, &AudioInfoSize, this),
      m_pi(&PiPointer, &PiSize, this),
      m_piRead(&PiReadPointer, &PiReadSize, this),
      mp_listener(listener),
      m_piReadSlot(),
      m_videoSlots(),
      m_audioSlots(),
      m_piSlot() {
    // Both rings lie in the simulated RAM, where the addresses given to the demultiplexer can be
    // translated with ram_offset.
    m_video.base = ram(kVideoRingPhys, kVideoRingSize);
    m_video.size = kVideoRingSize;
    m_audio.base = ram(kAudioRingPhys, kAudioRingSize);
    m_audio.size = kAudioRingSize;
}

// Offers room from the write position on, wrapping to the base if needed. The whole ring counts as
// free because Commit hands bytes to the listener at once and keeps none back. A nonzero limit
// narrows the offer: with a ring of 1,000, write at 900 and a limit of 300, the areas are 100 and
// 200 bytes.
UInt32 DecoderSink::RingAreas(const Ring& ring, UInt32 limit, BaseList* list) {
    list->Clear();
    const UInt32 free = limit != 0 && limit < ring.size ? limit : ring.size;
    const UInt32 first = free < ring.size - ring.write ? free : ring.size - ring.write;
    list->Add(ring.base + ring.write, first);
    if (free > first) list->Add(ring.base, free - first);
    return 0;
}

// Passes n newly written bytes to the listener, in two calls when they wrap, and then moves the
// write position. The split must match RingAreas, or the listener would get bytes from the wrong
// place. More than a ring's worth is refused and changes nothing.
bool DecoderSink::Commit(Ring& ring, unsigned long n, bool video) {
    if (n > ring.size) return false;
    const auto count = static_cast<UInt32>(n);
    const UInt32 first = count < ring.size - ring.write ? count : ring.size - ring.write;
    if (video) {
        mp_listener->OnVideoBytes(ring.base + ring.write, first);
        if (count > first) mp_listener->OnVideoBytes(ring.base, count - first);
    } else {
        mp_listener->OnAudioBytes(ring.base + ring.write, first);
        if (count > first) mp_listener->OnAudioBytes(ring.base, count - first);
    }
    ring.write = (ring.write + count) % ring.size;
    // A running total that does not wrap with the ring; the information records are measured
    // against it.
    ring.committed += count;
    return true;
}

UInt32 DecoderSink::VideoEsPointer(BaseList* list, void* owner) {
    auto* s = static_cast<DecoderSink*>(owner);
    return RingAreas(s->m_video, s->m_esLimit, list);
}

UInt32 DecoderSink::AudioEsPointer(BaseList* list, void* owner) {
    auto* s = static_cast<DecoderSink*>(owner);
    return RingAreas(s->m_audio, s->m_esLimit, list);
}

UInt32 DecoderSink::VideoEsSize(unsigned long n, void* owner) {
    auto* s = static_cast<DecoderSink*>(owner);
    // A refused commit shows only in mb_failed; the filter still gets 0.
    if (!s->Commit(s->m_video, n, true)) s->mb_failed = true;
    return 0;
}

UInt32 DecoderSink::AudioEsSize(unsigned long n, void* owner) {
    auto* s = static_cast<DecoderSink*>(owner);
    if (!s->Commit(s->m_audio, n, false)) s->mb_failed = true;
    return 0;
}

UInt32 DecoderSink::VideoInfoPointer(BaseList* list, void* owner) {
    auto* s = static_cast<DecoderSink*>(owner);
    list->Clear();
    // m_slots sets how many slots are on offer, capped by the array's size; 0 offers none, which
    // holds the demultiplexer's records back.
    for (UInt32 i = 0; i < s->m_slots && i < kSlots; ++i) list->Add(&s->m_videoSlots[i], sizeof(DecodeVideoInfo));
    return 0;
}

UInt32 DecoderSink::AudioInfoPointer(BaseList* list, void* owner) {
    auto* s = static_cast<DecoderSink*>(owner);
    list->Clear();
    for (UInt32 i = 0; i < s->m_slots && i < kSlots; ++i) list->Add(&s->m_audioSlots[i], sizeof(DecodeAudioInfo));
    return 0;
}

UInt32 DecoderSink::VideoInfoSize(unsigned long n, void* owner) {
    auto* s = static_cast<DecoderSink*>(owner);
    // Slots are offered from index 0 each time, so the n finished records are the first n.
    for (unsigned long i = 0; i < n && i < kSlots; ++i) {
        const DecodeVideoInfo& info = s->m_videoSlots[i];
        // Only records of type 0 add to the described length.
        if (info.infoType == 0) s->m_video.described += info.auDataLength;
        // Stream bytes have to be committed before the record that describes them. With 5,000
        // bytes committed and 4,000 described, a record of 1,500 makes 5,500 and marks a failure,
        // though the listener still receives it.
        if (s->m_video.described > s->m_video.committed) s->mb_failed = true;
        s->mp_listener->OnVideo(info);
    }
    return 0;
}

UInt32 DecoderSink::AudioInfoSize(unsigned long n, void* owner) {
    auto* s = static_cast<DecoderSink*>(owner);
    for (unsigned long i = 0; i < n && i < kSlots; ++i) {
        const DecodeAudioInfo& info = s->m_audioSlots[i];
        // The same rule as for video, kept with the audio ring's own totals.
        if (info.infoType == 0) s->m_audio.described += info.auDataLength;
        if (s->m_audio.described > s->m_audio.committed) s->mb_failed = true;
        s->mp_listener->OnAudio(info);
    }
    return 0;
}

// One slot is offered again and again, so the listener must take what it needs from it during
// OnPi.
UInt32 DecoderSink::PiPointer(BaseList* list, void* owner) {
    auto* s = static_cast<DecoderSink*>(owner);
    list->Clear();
    return list->Add(&s->m_piSlot, sizeof s->m_piSlot);
}

UInt32 DecoderSink::PiSize(unsigned long n, void* owner) {
    auto* s = static_cast<DecoderSink*>(owner);
    if (n == 1) {
        s->mp_listener->OnPi(s->m_piSlot);
        ++s->m_piUnits;
    }
    return 0;
}

// The reader's counterpart of PiPointer: its read results land in a separate slot and are only
// counted, together with those that report an error.
UInt32 DecoderSink::PiReadPointer(BaseList* list, void* owner) {
    auto* s = static_cast<DecoderSink*>(owner);
    list->Clear();
    return list->Add(&s->m_piReadSlot, sizeof s->m_piReadSlot);
}

UInt32 DecoderSink::PiReadSize(unsigned long n, void* owner) {
    auto* s = static_cast<DecoderSink*>(owner);
    if (n == 1) {
        ++s->m_readUnits;
        if (s->m_piReadSlot.readError != 0) ++s->m_readErrors;
    }
    return 0;
}

// ---- the demultiplexer -----------------------------------------------------------------------

PlayGraph::~PlayGraph() { delete mp_dmx; }

// Creates the demultiplexer and connects it, returning 0 or the code of the first connection that
// failed; later ones are then not tried. Without audio the two audio plugs stay unconnected.
UInt32 PlayGraph::Build(Feeder* feeder, DecoderSink* sink, bool audio) {
    const Int64 offset = ram_offset();
    HdAvcDemultiplexFilter::DmxInitParam init{};
    init.linkListAreaAdr = ram(kLinkAreaPhys, kLinkAreaSize);
    init.linkListAreaSize = kLinkAreaSize;
    init.linkListAreaAdrOffset = offset;
    init.memOffsetTs = offset;
    init.memOffsetVideoEs = offset;
    init.memOffsetAudioEs = offset;
    init.videoInfoListNum = 300;
    init.audioInfoListNum = 300;
    init.tsListNum = 64;
    init.videoEsListNum = 2;
    init.audioEsListNum = 2;
    mp_dmx = new HdAvcDemultiplexFilter(42, &init);
    mp_dmx->SetCallback(1, &Event, this);
    UInt32 rc = mp_dmx->ConnectDMXInfoInputPlug(&feeder->m_dmxInfo);
    if (rc == 0) rc = mp_dmx->ConnectHdAvcTsInputPlug(&feeder->m_ts);
    if (rc == 0) rc = mp_dmx->ConnectVideoEsOutputPlug(&sink->m_videoEs);
    if (rc == 0) rc = mp_dmx->ConnectDecodeVideoInfoOutputPlug(&sink->m_videoInfo);
    if (rc == 0) rc = mp_dmx->ConnectPiDemuxDataOutputPlug(&sink->m_pi);
    if (rc == 0 && audio) rc = mp_dmx->ConnectAudioEsOutputPlug(&sink->m_audioEs);
    if (rc == 0 && audio) rc = mp_dmx->ConnectDecodeAudioInfoOutputPlug(&sink->m_audioInfo);
    return rc;
}

Int32 PlayGraph::Event(unsigned long, unsigned long event, void* param, unsigned long size, bool, void* context) {
    auto* g = static_cast<PlayGraph*>(context);
    UInt32 result = 0;
    // The result is copied out only when the event brings enough bytes; otherwise it counts as 0.
    if (param != nullptr && size >= sizeof result) std::memcpy(&result, param, sizeof result);
    switch (event) {
    case BaseDemultiplexFilter::CMD_DMX_RUN:
        // Stored before the flag, because Run reads the result as soon as it sees the flag.
        g->m_runResult = result;
        g->mb_answered = true;
        break;
    case BaseDemultiplexFilter::EVT_DMX_COMPLETE:
    case BaseDemultiplexFilter::EVT_DMX_STOP_ERROR:
    case BaseDemultiplexFilter::EVT_DMX_STOP_INTERNAL_ERROR:
        // The first end wins: a completion that follows an error stop does not replace the error's
        // code.
        if (!g->mb_done) {
            g->m_endResult = result;
            g->m_endEvent = static_cast<UInt32>(event);
            g->mb_done = true;
        }
        break;
    default: break;
    }
    return 1;
}

UInt32 PlayGraph::Run(int timeoutMs) {
    // Cleared before the command is sent, since the answer may arrive before Control returns.
    mb_answered = false;
    mb_done = false;
    m_runResult = m_endResult = m_endEvent = 0;
    mp_dmx->Control(BaseDemultiplexFilter::CMD_DMX_RUN);
    int waited = 0;
    // The same counter runs on through both waits, so timeoutMs bounds the answer and the end
    // together, in steps of 10 ms.
    for (; !mb_answered && waited < timeoutMs; waited += 10) MprUtil_SleepMs(10);
    if (!mb_answered) return BaseFilter::E_CMD_TIMEOUT;
    // A refused run has no end to wait for.
    if (m_runResult != 0) return m_runResult;
    for (; !mb_done && waited < timeoutMs; waited += 10) MprUtil_SleepMs(10);
    if (!mb_done) {
        // The stop is only requested here; its completion is not awaited.
        mp_dmx->Control(BaseDemultiplexFilter::CMD_DMX_STOP);
        return BaseFilter::E_CMD_TIMEOUT;
    }
    return m_endResult;
}


// ---- the least playback operation of the database ----------------------------------------------

EpListSequence::EpListSequence(const std::vector<UInt32>& spns, UInt64 length, const HdAvcDmxInfo& model,
                               UInt32 handle, const char* fileName)
    : m_model(model), m_handle(handle), m_fileName() {
    // Cuts units by the same rules as steps_of, so both ways of playing see the same stretches.
    const UInt64 end = length / kPacket * kPacket;
    for (size_t i = 0; i < spns.size(); ++i) {
        const UInt64 from = UInt64{spns[i]} * kPacket;
        UInt64 to = i + 1 < spns.size() ? UInt64{spns[i + 1]} * kPacket : end;
        if (to > end) to = end;
        if (from >= to) break;
        const auto size = static_cast<UInt32>(to - from);
        // The size for intra pictures alone is set to the full size as well.
        m_units.push_back(Unit{from, size, size});
        if (to == end) break;
    }
    const size_t n = std::strlen(fileName);
    // The field was zeroed above, so a short name is padded with zeros; one that fills the field
    // has no terminator.
    std::memcpy(m_fileName, fileName, n < sizeof m_fileName ? n : sizeof m_fileName);
}

UInt32 EpListSequence::SetPBAttribute(UInt32, UInt32, Int32 skipFrame, UInt32, const pub_EntryId::EntryId*,
                                      Int32 startPoint, UInt32, const pub_EntryId::EntryId*, Int32) {
    m_skip = skipFrame;
    mb_single = false;
    // Playback begins at the last unit when asked for with -1, or when going backwards from 0. Any
    // other start outside the list falls back to the first unit: with five units, 3 gives 3, 7
    // gives 0 and -1 gives 4.
    if (startPoint == -1 || (skipFrame < 0 && startPoint == 0)) m_next = m_units.empty() ? 0 : m_units.size() - 1;
    else m_next = static_cast<size_t>(startPoint) < m_units.size() ? static_cast<size_t>(startPoint) : 0;
    return 0;
}

// Starts at the first unit whatever the time offset is.
UInt32 EpListSequence::SetTimeOffsetPBAttribute(UInt32, Int32 skipFrame, UInt32, const pub_EntryId::EntryId*,
                                                UInt64, UInt8) {
    m_skip = skipFrame;
    mb_single = false;
    m_next = 0;
    return 0;
}

// Selects a single unit, the last one that begins no later than the offset, and the first if none
// after it does.
UInt32 EpListSequence::SetThumbnailPBAttribute(const pub_EntryId::EntryId*, UInt64 startTimeOffset) {
    m_skip = 1;
    mb_single = true;
    m_next = 0;
    for (size_t i = 1; i < m_units.size(); ++i) {
        // Times count from the first unit's. Where none is set, units are taken as 3,003 apart: an
        // offset of 7,000 passes 3,003 and 6,006, stops at 9,009 and selects unit 2. The search
        // stops at the first later time, so times must not fall.
        const UInt64 offset = i < m_times.size() && !m_times.empty() ? m_times[i] - m_times[0] : UInt64{i} * 3003;
        if (offset > startTimeOffset) break;
        m_next = i;
    }
    return 0;
}

// Face numbers map straight to unit numbers; one out of range selects the first unit.
UInt32 EpListSequence::SetFacePBAttribute(const pub_EntryId::EntryId*, UInt32 face) {
    m_skip = 1;
    mb_single = true;
    m_next = face < m_units.size() ? face : 0;
    return 0;
}

// The face of number n: a box of n + 1 sixteenths of a 1920 x 1080 picture.
UInt32 EpListSequence::GetDetectedFaceInfo(const pub_EntryId::EntryId*, UInt32 face, void* info) {
    if (face >= m_units.size()) return hdavc::kNotFound;
    UInt8 record[20] = {};
    // Face 7 gives 70, 140, 540 and 960. The four values go to bytes 8 to 15 of the record, and
    // the other bytes stay zero.
    const UInt16 box[4] = {static_cast<UInt16>(10 * face), static_cast<UInt16>(20 * face),
                           static_cast<UInt16>(1080 * (face + 1) / 16), static_cast<UInt16>(1920 * (face + 1) / 16)};
    std::memcpy(record + 8, box, sizeof box);
    std::memcpy(info, record, sizeof record);
    return 0;
}

UInt32 EpListSequence::GetChapterVideoResolution(const pub_EntryId::EntryId*, UInt16* width, UInt16* height) {
    *width = 1920;
    *height = 1080;
    return 0;
}

// The resume record names the unit to be read next.
UInt32 EpListSequence::GetResumeInfo(hdAvcIfo_EntryResumeInfo* record) {
    *record = hdAvcIfo_EntryResumeInfo{};
    record->entry = pub_EntryId::EntryId{0, 1, 1};
    // After the last unit has been given out this equals the number of units, which names no unit.
    record->resume.epIndex = static_cast<Int32>(m_next);
    return 0;
}

UInt32 EpListSequence::ResumeInfoToPlayPosition(const hdAvcIfo_EntryResumeInfo* resume, pub_EntryId::EntryId* entry) {
    *entry = resume->entry;
    return 0;
}

UInt32 EpListSequence::OpenPBFile() {
    // A second open without a close is refused, while closing succeeds even when nothing is open.
    if (mb_open) return hdavc::kNotPossible;
    mb_open = true;
    return 0;
}

UInt32 EpListSequence::ClosePBFile() {
    mb_open = false;
    return 0;
}

// Gives out the unit at m_next and moves on in the playing direction. A set failure is reported
// first, then a file that is not open, then the end of the list; none of these moves the position.
UInt32 EpListSequence::GetReadInfo(hdAvcIfo_ReadInfo* info) {
    if (m_failure != 0) return m_failure;
    if (!mb_open) return hdavc::kNotPossible;
    if (m_next >= m_units.size()) return hdavc::kNoEntry;
    const Unit& unit = m_units[m_next];
    std::memset(info, 0, sizeof *info);
    std::memcpy(info->fileName, m_fileName, sizeof info->fileName);
    std::memcpy(info->dirName, "STREAM", 6);
    info->fileHandle = m_handle;
    // The byte address is split, low half first. Packet 30,000,000 lies at 5,760,000,000, which
    // gives 1,465,032,704 and 1.
    info->epAddress[0] = static_cast<UInt32>(unit.address);
    info->epAddress[1] = static_cast<UInt32>(unit.address >> 32);
    info->sizeOfFullFrame = unit.size;
    info->sizeOfOnlyI = unit.onlyI;
    info->videoPid = static_cast<UInt16>(m_model.VideoPid);
    info->audioPid = static_cast<UInt16>(m_model.AudioPid);
    std::memcpy(info->video, &m_model.m_typeOfVideo, 4);
    std::memcpy(info->audio, &m_model.m_typeOfAudio, 4);
    std::memcpy(info->ptm + 12, &m_model.videoFrameDuration, 4);
    const bool reverse = m_skip < 0;
    // Tells the reader whether another unit follows this one, so it has to be worked out before
    // m_next moves.
    const bool next = !mb_single && (reverse ? m_next > 0 : m_next + 1 < m_units.size());
    info->ep[51] = next ? 1 : 0;
    // The list's size serves as the end mark. Going backwards it is set after unit 0, since an
    // unsigned index cannot drop below zero.
    if (mb_single) m_next = m_units.size();
    else if (reverse) m_next = m_next > 0 ? m_next - 1 : m_units.size();
    else ++m_next;
    ++m_given;
    return 0;
}

// ---- the reader and the demultiplexer ----------------------------------------------------------

ReaderGraph::~ReaderGraph() {
    // Both threads have to end before either filter is deleted, because the demultiplexer is
    // connected to plugs the reader owns.
    BaseThreadFilter::TerminateAll({mp_reader, mp_dmx});
    delete mp_reader;
    delete mp_dmx;
    // The cache gives up its memory only after the filters that use it are gone.
    StreamCache::UnsetArea();
}

// Sets up the stream cache, then both filters, then the connections. The reader feeds the
// demultiplexer directly, and the sink takes the results of both. A cacheSize of 0 means the full
// area; a larger value than kCacheSize must not be given, as only that much is mapped.
UInt32 ReaderGraph::Build(dfs_If* dfs, hdAvcIfo_If* database, DecoderSink* sink, bool audio, UInt32 cacheSize) {
    mp_sink = sink;
    UInt32 rc = StreamCache::Init();
    if (rc == 0) rc = StreamCache::SetArea(ram(kCachePhys, kCacheSize), cacheSize != 0 ? cacheSize : kCacheSize);
    // A cache failure returns before either filter is created.
    if (rc != 0) return rc;
    const Int64 offset = ram_offset();
    HdAvcDemultiplexFilter::DmxInitParam init{};
    init.linkListAreaAdr = ram(kLinkAreaPhys, kLinkAreaSize);
    init.linkListAreaSize = kLinkAreaSize;
    init.linkListAreaAdrOffset = offset;
    init.memOffsetTs = offset;
    init.memOffsetVideoEs = offset;
    init.memOffsetAudioEs = offset;
    init.videoInfoListNum = 300;
    init.audioInfoListNum = 300;
    init.tsListNum = 64;
    init.videoEsListNum = 2;
    init.audioEsListNum = 2;
    mp_dmx = new HdAvcDemultiplexFilter(42, &init);
    mp_dmx->SetCallback(1, &DmxEvent, this);
    const UInt32 cache = cacheSize != 0 ? cacheSize : kCacheSize;
    // Both limits shrink with the cache, the second staying below the first. A cache of 0x1000000
    // gives 0xE00000 and 0x900000, one of 0x300000 gives 0x100000 and 0x80000, and one of 0x100000
    // gives 0x80000 and 0x40000.
    const UInt32 over = cache > 0x200000 ? cache - 0x200000 : cache / 2;
    HdAvcReaderInitParam reader{{dfs, nullptr, 0}, nullptr, over, 0x900000 < over ? 0x900000 : over / 2, 0x500, 128,
                                128, 50, database};
    mp_reader = new HdAvcReaderFilter(&reader, 38);
    mp_reader->SetCallback(2, &ReaderEvent, this);
    rc = mp_dmx->ConnectDMXInfoInputPlug(mp_reader->GetDMXInfoOutputPlug());
    if (rc == 0) rc = mp_dmx->ConnectHdAvcTsInputPlug(mp_reader->GetHdAvcTsOutputPlug());
    if (rc == 0) rc = mp_reader->ConnectPiReadDataOutputPlug(&sink->m_piRead);
    if (rc == 0) rc = mp_dmx->ConnectVideoEsOutputPlug(&sink->m_videoEs);
    if (rc == 0) rc = mp_dmx->ConnectDecodeVideoInfoOutputPlug(&sink->m_videoInfo);
    if (rc == 0) rc = mp_dmx->ConnectPiDemuxDataOutputPlug(&sink->m_pi);
    if (rc == 0 && audio) rc = mp_dmx->ConnectAudioEsOutputPlug(&sink->m_audioEs);
    if (rc == 0 && audio) rc = mp_dmx->ConnectDecodeAudioInfoOutputPlug(&sink->m_audioInfo);
    return rc;
}

Int32 ReaderGraph::ReaderEvent(unsigned long, unsigned long event, void* param, unsigned long size, bool,
                               void* context) {
    auto* g = static_cast<ReaderGraph*>(context);
    UInt32 result = 0;
    if (param != nullptr && size >= sizeof result) std::memcpy(&result, param, sizeof result);
    std::lock_guard<sys::Mutex> guard(g->m_mutex);
    // Events and codes are appended together under the lock, so the same index in both lists
    // belongs to one event.
    g->m_readerEvents.push_back(static_cast<UInt32>(event));
    g->m_readerCodes.push_back(result);
    return 1;
}

Int32 ReaderGraph::DmxEvent(unsigned long, unsigned long event, void* param, unsigned long size, bool, void* context) {
    auto* g = static_cast<ReaderGraph*>(context);
    UInt32 result = 0;
    if (param != nullptr && size >= sizeof result) std::memcpy(&result, param, sizeof result);
    // A plain completion is not noted here: Play judges the end from the reader and the sink.
    if (event == BaseDemultiplexFilter::CMD_DMX_RUN) {
        g->m_dmxRun = result;
        g->mb_dmxAnswered = true;
    } else if (event == BaseDemultiplexFilter::EVT_DMX_STOP_ERROR ||
               event == BaseDemultiplexFilter::EVT_DMX_STOP_INTERNAL_ERROR) {
        // An error stop without a code still has to be told from success, so 0 becomes 0xFFFFFFFF.
        g->m_dmxEnd = result != 0 ? result : 0xFFFFFFFF;
        g->mb_dmxEnded = true;
    }
    return 1;
}

// The command's completion code, or E_CMD_TIMEOUT.
UInt32 ReaderGraph::Command(UInt32 command, int timeoutMs) {
    size_t seen = 0;
    {
        std::lock_guard<sys::Mutex> guard(m_mutex);
        // Counted before the command is sent, so an earlier completion of the same command is not
        // taken for this one, and a very quick answer is not missed.
        seen = m_readerEvents.size();
    }
    UInt32 rc = mp_reader->Control(command);
    if (rc != 0) return rc;
    for (int waited = 0; waited <= timeoutMs; waited += 1) {
        {
            // The lock is dropped before each sleep; ReaderEvent needs it to deliver the answer.
            std::lock_guard<sys::Mutex> guard(m_mutex);
            for (size_t i = seen; i < m_readerEvents.size(); ++i)
                if (m_readerEvents[i] == command) return m_readerCodes[i];
        }
        MprUtil_SleepMs(1);
    }
    return BaseFilter::E_CMD_TIMEOUT;
}

// The order matters: the reader is made ready, the demultiplexer is started and has accepted, and
// only then does the reader run, so its output meets a running consumer. The return value is 0,
// the first refusal, an error code or a timeout.
UInt32 ReaderGraph::Play(const HdAvcReadAttributeEp& attribute, int timeoutMs) {
    UInt32 rc = mp_reader->SetReadAttribute(&attribute);
    if (rc == 0) rc = Command(BaseMovieReaderFilter::CMD_READY, timeoutMs);
    if (rc != 0) return rc;
    mb_dmxAnswered = false;
    mb_dmxEnded = false;
    mp_dmx->Control(BaseDemultiplexFilter::CMD_DMX_RUN);
    int waited = 0;
    for (; !mb_dmxAnswered && waited < timeoutMs; ++waited) MprUtil_SleepMs(1);
    if (!mb_dmxAnswered) return BaseFilter::E_CMD_TIMEOUT;
    if (m_dmxRun != 0) return m_dmxRun;
    rc = Command(BaseMovieReaderFilter::CMD_RUN, timeoutMs);
    if (rc != 0) return rc;
    // To the read end (or the reader's error), then until the demultiplexer has taken every
    // unit and handed on what it found.
    UInt32 result = BaseFilter::E_CMD_TIMEOUT;
    // The timeout code also stands for no result yet, so running out of time needs no separate
    // assignment.
    for (; waited < timeoutMs; waited += 2) {
        bool end = false;
        {
            std::lock_guard<sys::Mutex> guard(m_mutex);
            for (size_t i = 0; i < m_readerEvents.size(); ++i) {
                if (m_readerEvents[i] == BaseMovieReaderFilter::EVT_ERROR && result == BaseFilter::E_CMD_TIMEOUT)
                    result = m_readerCodes[i];
                if (m_readerEvents[i] == BaseMovieReaderFilter::EVT_READ_END) end = true;
            }
        }
        // A demultiplexer that stopped on an error will take nothing more, so this ends the wait
        // at once and outranks a reader error.
        if (mb_dmxEnded) {
            result = m_dmxEnd;
            break;
        }
        // After a reader error, what it had already handed over is still let through before
        // stopping.
        if (result != BaseFilter::E_CMD_TIMEOUT && mp_reader->HeldAreas() == 0) break;
        // The read end alone is too early: units may still be in the cache or the demultiplexer.
        // All areas must be given back, as many units reported as were read, and the sink settled.
        if (end && mp_reader->HeldAreas() == 0 && mp_sink->PiUnits() >= mp_reader->TotalReadCount() &&
            mp_sink->Settled()) {
            result = 0;
            break;
        }
        MprUtil_SleepMs(2);
    }
    mp_dmx->Control(BaseDemultiplexFilter::CMD_DMX_STOP);
    // The stop has its own limit of 5 seconds, and its outcome does not change the result.
    Command(BaseMovieReaderFilter::CMD_STOP, 5000);
    return result;
}

// ---- the index pair ----------------------------------------------------------------------------

IndexGraph::~IndexGraph() {
    BaseThreadFilter::TerminateAll({mp_reader, mp_dmx});
    delete mp_dmx;
    delete mp_reader;
    StreamCache::UnsetArea();
}

// Shared by both ways of building; this demultiplexer has no audio side, so no audio offsets or
// lists are set.
void IndexGraph::MakeDemultiplexer() {
    const Int64 offset = ram_offset();
    HdAvcIndexDemultiplexFilter::DmxInitParam init{};
    init.linkListAreaAdr = ram(kLinkAreaPhys, kLinkAreaSize);
    init.linkListAreaSize = kLinkAreaSize;
    init.linkListAreaAdrOffset = offset;
    init.memOffsetTs = offset;
    init.memOffsetVideoEs = offset;
    init.videoInfoListNum = 24;
    init.tsListNum = 64;  // the cache may hand an entry point over in more than one area
    init.videoEsListNum = 2;
    mp_dmx = new HdAvcIndexDemultiplexFilter(43, &init);
    mp_dmx->SetCallback(3, &DmxEvent, this);
}

// Takes the input from a Feeder, with no cache and no reader. Runs are then made through
// DemultiplexOne, since Show needs the reader.
UInt32 IndexGraph::BuildFed(Feeder* feeder, DecoderSink* sink, bool pi) {
    MakeDemultiplexer();
    UInt32 rc = mp_dmx->ConnectDMXInfoInputPlug(&feeder->m_dmxInfo);
    if (rc == 0) rc = mp_dmx->ConnectHdAvcTsInputPlug(&feeder->m_ts);
    if (rc == 0) rc = mp_dmx->ConnectVideoEsOutputPlug(&sink->m_videoEs);
    if (rc == 0) rc = mp_dmx->ConnectDecodeVideoInfoOutputPlug(&sink->m_videoInfo);
    if (rc == 0 && pi) rc = mp_dmx->ConnectPiDemuxDataOutputPlug(&sink->m_pi);
    return rc;
}

// The counterpart with a cache and a reader, which makes Show usable. As in ReaderGraph, the cache
// area must be set before the filters are made.
UInt32 IndexGraph::Build(dfs_If* dfs, hdAvcIfo_If* const* database, DecoderSink* sink, UInt32 cacheSize) {
    UInt32 rc = StreamCache::Init();
    if (rc == 0) rc = StreamCache::SetArea(ram(kCachePhys, kCacheSize), cacheSize != 0 ? cacheSize : kCacheSize);
    if (rc != 0) return rc;
    MakeDemultiplexer();
    const HdAvcIndexReaderFilter::HdAvcReaderInitParam reader{{dfs, nullptr, 0}, 0x500, 128, database};
    mp_reader = new HdAvcIndexReaderFilter(&reader, 39);
    mp_reader->SetCallback(1, &ReaderEvent, this);
    rc = mp_dmx->ConnectDMXInfoInputPlug(mp_reader->GetDMXInfoOutputPlug());
    if (rc == 0) rc = mp_dmx->ConnectHdAvcTsInputPlug(mp_reader->GetHdAvcTsOutputPlug());
    if (rc == 0) rc = mp_reader->ConnectPiReadDataOutputPlug(&sink->m_piRead);
    if (rc == 0) rc = mp_dmx->ConnectVideoEsOutputPlug(&sink->m_videoEs);
    if (rc == 0) rc = mp_dmx->ConnectDecodeVideoInfoOutputPlug(&sink->m_videoInfo);
    if (rc == 0) rc = mp_dmx->ConnectPiDemuxDataOutputPlug(&sink->m_pi);
    return rc;
}

Int32 IndexGraph::ReaderEvent(unsigned long, unsigned long event, void* param, unsigned long size, bool,
                              void* context) {
    auto* g = static_cast<IndexGraph*>(context);
    UInt32 result = 0;
    if (param != nullptr && size >= sizeof result) std::memcpy(&result, param, sizeof result);
    std::lock_guard<sys::Mutex> guard(g->m_mutex);
    g->m_readerEvents.push_back(static_cast<UInt32>(event));
    g->m_readerCodes.push_back(result);
    return 1;
}

Int32 IndexGraph::DmxEvent(unsigned long, unsigned long event, void* param, unsigned long size, bool, void* context) {
    auto* g = static_cast<IndexGraph*>(context);
    UInt32 result = 0;
    if (param != nullptr && size >= sizeof result) std::memcpy(&result, param, sizeof result);
    if (event == BaseDemultiplexFilter::CMD_DMX_RUN) {
        g->m_dmxRun = result;
        g->mb_dmxAnswered = true;
    } else if (event == BaseDemultiplexFilter::EVT_DMX_COMPLETE || event == BaseDemultiplexFilter::EVT_DMX_STOP_ERROR ||
               event == BaseDemultiplexFilter::EVT_DMX_STOP_INTERNAL_ERROR) {
        // An error stop comes first; the end after it keeps its code.
        if (!g->mb_dmxEnded) {
            // A completion counts as 0 whatever it carries, while an error never does.
            g->m_dmxEnd = event == BaseDemultiplexFilter::EVT_DMX_COMPLETE ? 0 : (result != 0 ? result : 0xFFFFFFFF);
            g->m_dmxEndEvent = static_cast<UInt32>(event);
            g->mb_dmxEnded = true;
        }
    }
    return 1;
}

// Keeps the same contract as ReaderGraph's: a refusal at once, else the completion's code or the
// timeout's.
UInt32 IndexGraph::Command(UInt32 command, int timeoutMs) {
    size_t seen = 0;
    {
        std::lock_guard<sys::Mutex> guard(m_mutex);
        seen = m_readerEvents.size();
    }
    const UInt32 rc = mp_reader->Control(command);
    if (rc != 0) return rc;
    for (int waited = 0; waited <= timeoutMs; ++waited) {
        {
            std::lock_guard<sys::Mutex> guard(m_mutex);
            for (size_t i = seen; i < m_readerEvents.size(); ++i)
                if (m_readerEvents[i] == command) return m_readerCodes[i];
        }
        MprUtil_SleepMs(1);
    }
    return BaseFilter::E_CMD_TIMEOUT;
}

// Runs the demultiplexer once, from the run command to its first end event. The three waits share
// one time budget.
UInt32 IndexGraph::DemultiplexOne(int timeoutMs) {
    mb_dmxAnswered = false;
    mb_dmxEnded = false;
    const UInt32 rc = mp_dmx->Control(BaseDemultiplexFilter::CMD_DMX_RUN);
    if (rc != 0) return rc;
    int waited = 0;
    for (; !mb_dmxAnswered && waited < timeoutMs; ++waited) MprUtil_SleepMs(1);
    if (!mb_dmxAnswered) return BaseFilter::E_CMD_TIMEOUT;
    if (m_dmxRun != 0) return m_dmxRun;
    for (; !mb_dmxEnded && waited < timeoutMs; ++waited) MprUtil_SleepMs(1);
    if (!mb_dmxEnded) {
        mp_dmx->Control(BaseDemultiplexFilter::CMD_DMX_STOP);
        return BaseFilter::E_CMD_TIMEOUT;
    }
    // The base stops itself after the end (the demux end's completion); give it its moment.
    for (; mp_dmx->GetState() != BaseDemultiplexFilter::ST_STOP && waited < timeoutMs; ++waited) MprUtil_SleepMs(1);
    return m_dmxEnd;
}

// Shows one index entry, chosen by face number or by time offset, and returns 0 or the first error
// met.
UInt32 IndexGraph::Show(const HdAvcIndexEntryId& entry, UInt64 startTimeOffset, bool face, UInt32 faceNo,
                        int timeoutMs) {
    // Only this attribute's events and reads count: the graph may have shown others before.
    size_t seen = 0;
    {
        std::lock_guard<sys::Mutex> guard(m_mutex);
        seen = m_readerEvents.size();
    }
    // The reader's count runs on over its lifetime, so the reads of this call are the difference
    // from here.
    const UInt32 readsBefore = mp_reader->TotalReadCount();
    UInt32 rc = face ? mp_reader->SetReadAttribute(entry, faceNo) : mp_reader->SetReadAttribute(entry, startTimeOffset);
    if (rc == 0) rc = Command(BaseMovieReaderFilter::CMD_READY, timeoutMs);
    if (rc == 0) rc = Command(BaseMovieReaderFilter::CMD_RUN, timeoutMs);
    // One demultiplexer run a described entry point, to the reader's end. The reader reports
    // its end (or error) only after it has handed the last entry point on, so the
    // demultiplexer may have finished that one first: whether another follows is known once
    // the reader has said its end, failed, or read one more.
    UInt32 result = rc;
    // If the reader reads two entry points, the first pass sees 2 reads against 1 run and goes
    // round again; the second sees 2 against 2 and waits for the reader's end. A failed ready or
    // run skips the loop.
    for (UInt32 done = 0; result == 0;) {
        result = DemultiplexOne(timeoutMs);
        ++done;
        bool end = false;
        for (int waited = 0;; ++waited) {
            {
                std::lock_guard<sys::Mutex> guard(m_mutex);
                for (size_t i = seen; i < m_readerEvents.size(); ++i) {
                    // A demultiplexer error already in result is not overwritten by the reader's.
                    if (m_readerEvents[i] == BaseMovieReaderFilter::EVT_ERROR && result == 0)
                        result = m_readerCodes[i];
                    if (m_readerEvents[i] == BaseMovieReaderFilter::EVT_READ_END) end = true;
                }
            }
            if (result != 0 || end || mp_reader->TotalReadCount() - readsBefore > done) break;
            // Each such wait is counted from 0, so timeoutMs applies to every step rather than to
            // the whole call.
            if (waited >= timeoutMs) {
                result = BaseFilter::E_CMD_TIMEOUT;
                break;
            }
            MprUtil_SleepMs(1);
        }
        // The read end may be seen while an entry point is still unprocessed; the loop leaves only
        // when there were as many runs as reads.
        if (end && done >= mp_reader->TotalReadCount() - readsBefore) break;
    }
    // Only a reader that accepted its run command is stopped.
    if (rc == 0) Command(BaseMovieReaderFilter::CMD_STOP, 5000);
    return result;
}

}  // namespace avchdplay
