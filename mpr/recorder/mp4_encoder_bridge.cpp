#include "mpr/recorder/mp4_encoder_bridge.h"

#include <array>
#include <bit>
#include <cstring>

#include "mpr/codec/codec_tables.h"
#include "mpr/codec/movie_encoder_if.h"
#include "platform/bytes/byte_order.h"

namespace {

constexpr UInt32 kBridgeInfoCount = 64;
constexpr UInt8 kNalSps = 7, kNalPps = 8, kNalDelimiter = 9;


// Sixteen bytes as one generic vector (GCC's and Clang's: SSE2 on the host, NEON on the
// target); a comparison gives 0xFF in each byte where it holds.
using ByteLanes = UInt8 __attribute__((vector_size(16)));

ByteLanes lanes_at(const UInt8* p) {
    ByteLanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Byte j of the 16 at p and byte j + 1 are both zero: 0xFF in lane j, else 0.
ByteLanes zero_pairs(const UInt8* p) {
    const ByteLanes zero{};
    return std::bit_cast<ByteLanes>(lanes_at(p) == zero) & std::bit_cast<ByteLanes>(lanes_at(p + 1) == zero);
}

// The position of the next start code (00 00 01) at or after `at`, or size.
// Coded data has few pairs of zero bytes, and a start code begins with one: 32 bytes at a time
// are passed over while no pair begins in them, and only the pairs found are looked at.
UInt32 next_start(const UInt8* d, UInt32 size, UInt32 at) {
    constexpr UInt64 kLaneTop = 0x8080808080808080ull;  // one bit a lane
    UInt32 i = at;
    while (i + 34 <= size) {  // the second loads read up to i + 32, a pair's third byte up to i + 33
        const ByteLanes low = zero_pairs(d + i), high = zero_pairs(d + i + 16);
        const auto words = std::bit_cast<std::array<UInt64, 4>>(std::array<ByteLanes, 2>{low, high});
        if ((words[0] | words[1] | words[2] | words[3]) != 0) {
            for (UInt32 k = 0; k < 4; ++k) {
                for (UInt64 w = words[k] & kLaneTop; w != 0; w &= w - 1) {
                    // Lane order is byte order (a little-endian host and target).
                    const UInt32 pair = i + 8 * k + static_cast<UInt32>(__builtin_ctzll(w)) / 8;
                    if (d[pair + 2] == 1) return pair;
                }
            }
        }
        i += 32;
    }
    for (; i + 2 < size; ++i) {
        if (d[i] == 0 && d[i + 1] == 0 && d[i + 2] == 1) return i;
    }
    return size;
}

// Reads `length` bytes of the spans from (*span, *used) into out; false when they end first.
bool take(BaseList& spans, UInt32* span, UInt32* used, UInt32 length, std::vector<UInt8>* out) {
    while (length > 0) {
        void* p = nullptr;
        UInt32 size = 0;
        if (*span >= spans.GetNum() || spans.Get(*span, &p, &size) != 0) return false;
        UInt32 n = size - *used < length ? size - *used : length;
        if (out != nullptr) out->insert(out->end(), static_cast<UInt8*>(p) + *used, static_cast<UInt8*>(p) + *used + n);
        *used += n;
        length -= n;
        if (*used == size) {
            ++*span;
            *used = 0;
        }
    }
    return true;
}

}  // namespace

Mp4EncoderBridge::Mp4EncoderBridge()
    : m_videoInfoOut(&GetVideoInfo, &ReleaseVideoInfo, this), m_audioInfoOut(&GetAudioInfo, &ReleaseAudioInfo, this),
      m_videoEsOut(&GetVideoEs, &Ignore, this), m_audioEsOut(&GetAudioEs, &Ignore, this),
      m_entries(kBridgeInfoCount), m_spans(2 * kBridgeInfoCount + 2) {}

std::vector<UInt8> Mp4EncoderBridge::TakeBuffer() {
    if (m_buffers.empty()) return {};
    std::vector<UInt8> bytes = std::move(m_buffers.back());
    m_buffers.pop_back();
    bytes.clear();
    return bytes;
}

template <typename Info>
void Mp4EncoderBridge::Recycle(Unit<Info>* unit) {
    if (unit->bytes.capacity() != 0 && m_buffers.size() < 2 * kBridgeInfoCount) m_buffers.push_back(std::move(unit->bytes));
}

const UInt8* Mp4EncoderBridge::Piece(BaseList& spans, UInt32* span, UInt32* used, UInt32 length) {
    void* p = nullptr;
    UInt32 size = 0;
    if (*span < spans.GetNum() && spans.Get(*span, &p, &size) == 0 && size - *used >= length) {
        const UInt8* whole = static_cast<const UInt8*>(p) + *used;
        *used += length;
        if (*used == size) {
            ++*span;
            *used = 0;
        }
        return whole;
    }
    m_raw.clear();
    return take(spans, span, used, length, &m_raw) ? m_raw.data() : nullptr;
}

UInt32 Mp4EncoderBridge::Connect(MovieEncoderIf* encoder) {
    if (encoder == nullptr) return MovieEncoderIf::ER_MOVIE_ENCODE_FAILED;
    const UInt32 r[] = {m_videoInfoIn.Connect(encoder->GetVideoInfoOutputPlug()),
                        m_videoEsIn.Connect(encoder->GetVideoEsOutputPlug()),
                        m_audioInfoIn.Connect(encoder->GetAudioInfoOutputPlug()),
                        m_audioEsIn.Connect(encoder->GetAudioEsOutputPlug())};
    for (UInt32 code : r) {
        if (code != 0) return code;
    }
    return 0;
}

void Mp4EncoderBridge::Reset(UInt32 frameDuration, bool avc) {
    m_frameDuration = frameDuration;
    mb_avc = avc;
    m_video.clear();
    m_audio.clear();
    mb_paramsSent = mb_videoEnded = mb_audioEnded = false;
    mb_stopped = false;
}

void Mp4EncoderBridge::Rewrite(const UInt8* data, UInt32 size, std::vector<UInt8>* out, std::vector<UInt8>* sps,
                               std::vector<UInt8>* pps) {
    UInt32 at = next_start(data, size, 0);
    while (at < size) {
        UInt32 begin = at + 3;
        UInt32 end = next_start(data, size, begin);
        UInt32 last = end;
        // A zero before the next start code belongs to its four-byte form.
        while (last > begin && end < size && data[last - 1] == 0) --last;
        if (last > begin) {
            UInt8 type = data[begin] & 0x1F;
            std::vector<UInt8>* into = type == kNalSps ? sps : type == kNalPps ? pps : out;
            if (type != kNalDelimiter && into != nullptr && (into == out || into->empty())) {
                ByteOrder_AppendBE32(*into, last - begin);
                into->insert(into->end(), data + begin, data + last);
            }
        }
        at = end;
    }
}

void Mp4EncoderBridge::PumpVideo() {
    if (mb_videoEnded) return;
    bool stopped = mb_stopped;  // read first: then the tables hold every unit written before
    m_entries.Clear();
    m_spans.Clear();
    m_videoInfoIn.GetReadPointer(&m_entries);
    m_videoEsIn.GetReadPointer(&m_spans);
    UInt32 span = 0, used = 0, taken = 0;
    static const UInt8 kNothing = 0;
    for (; taken < m_entries.GetNum(); ++taken) {
        void* p = nullptr;
        UInt32 size = 0;
        m_entries.Get(taken, &p, &size);
        EncVideoInfoEntry e{};
        std::memcpy(&e, p, sizeof e);
        const UInt8* raw = &kNothing;
        UInt32 rawSize = 0;
        bool carries = e.type <= INFO_TYPE_AVC_SPS_PPS || e.type == INFO_TYPE_DSI;
        if (carries) {
            raw = Piece(m_spans, &span, &used, e.length);
            if (raw == nullptr) break;
            rawSize = e.length;
        }
        Unit<EncodeVideoInfo> unit{};
        unit.info.infoType = e.type;
        unit.info.flags = 0;
        unit.info.pts31_0 = e.word[0];
        unit.info.dts31_0 = e.word[1];
        if (!mb_avc) {
            if (e.type > INFO_TYPE_PICTURE_3 && e.type != INFO_TYPE_DSI) continue;
            unit.bytes = TakeBuffer();
            unit.bytes.assign(raw, raw + rawSize);
            unit.info.auDataLength = rawSize;
            m_video.push_back(std::move(unit));
            continue;
        }
        if (e.type > INFO_TYPE_PICTURE_3) continue;  // parameter sets come inside the pictures
        m_sps.clear();
        m_pps.clear();
        unit.bytes = TakeBuffer();
        // A three-byte start code becomes a four-byte length: room for one more byte a unit.
        unit.bytes.reserve(rawSize + rawSize / 3 + 16);
        Rewrite(raw, rawSize, &unit.bytes, &m_sps, &m_pps);
        if (!mb_paramsSent) {
            if (m_sps.empty() || m_pps.empty()) {  // nothing is playable before them
                Recycle(&unit);
                continue;
            }
            Unit<EncodeVideoInfo> params{};
            params.info.infoType = INFO_TYPE_AVC_SPS_PPS;
            params.info.spsCount = 1;
            params.info.ppsCount = 1;
            params.info.pts31_0 = unit.info.pts31_0;
            params.info.dts31_0 = unit.info.dts31_0;
            params.bytes = m_sps;
            params.bytes.insert(params.bytes.end(), m_pps.begin(), m_pps.end());
            params.info.auDataLength = static_cast<UInt32>(params.bytes.size());
            m_video.push_back(std::move(params));
            mb_paramsSent = true;
        }
        unit.info.auDataLength = static_cast<UInt32>(unit.bytes.size());
        m_video.push_back(std::move(unit));
    }
    if (taken > 0) m_videoInfoIn.SetReadNum(taken);
    if (stopped && m_entries.GetNum() == 0) {
        Unit<EncodeVideoInfo> end{};
        end.info.infoType = INFO_TERMINATION;
        end.info.dts31_0 = m_video.empty() ? 0 : m_video.back().info.dts31_0 + m_frameDuration;
        m_video.push_back(std::move(end));
        mb_videoEnded = true;
    }
}

void Mp4EncoderBridge::PumpAudio() {
    if (mb_audioEnded) return;
    bool stopped = mb_stopped;
    m_entries.Clear();
    m_spans.Clear();
    m_audioInfoIn.GetReadPointer(&m_entries);
    m_audioEsIn.GetReadPointer(&m_spans);
    UInt32 span = 0, used = 0, taken = 0;
    for (; taken < m_entries.GetNum(); ++taken) {
        void* p = nullptr;
        UInt32 size = 0;
        m_entries.Get(taken, &p, &size);
        EncAudioInfoEntry e{};
        std::memcpy(&e, p, sizeof e);
        if (e.type != kEncAudioData) continue;
        const UInt8* bytes = Piece(m_spans, &span, &used, e.length);
        if (bytes == nullptr) break;
        Unit<EncodeAudioInfo> unit{};
        unit.bytes = TakeBuffer();
        unit.bytes.assign(bytes, bytes + e.length);
        unit.info.infoType = INFO_TYPE_AUDIO_FRAME;
        unit.info.pts31_0 = e.word1;
        unit.info.auDataLength = e.length;
        m_audio.push_back(std::move(unit));
    }
    if (taken > 0) m_audioInfoIn.SetReadNum(taken);
    if (stopped && m_entries.GetNum() == 0) {
        Unit<EncodeAudioInfo> end{};
        end.info.infoType = INFO_TERMINATION;
        m_audio.push_back(std::move(end));
        mb_audioEnded = true;
    }
}

UInt32 Mp4EncoderBridge::GetVideoInfo(BaseList* list, void* owner) {
    auto* self = static_cast<Mp4EncoderBridge*>(owner);
    self->PumpVideo();
    list->Clear();
    for (auto& u : self->m_video) {
        if (list->IsFull()) break;
        list->Add(&u.info, sizeof u.info);
    }
    return 0;
}

UInt32 Mp4EncoderBridge::GetAudioInfo(BaseList* list, void* owner) {
    auto* self = static_cast<Mp4EncoderBridge*>(owner);
    self->PumpAudio();
    list->Clear();
    for (auto& u : self->m_audio) {
        if (list->IsFull()) break;
        list->Add(&u.info, sizeof u.info);
    }
    return 0;
}

// The stream bytes of the units offered, a span a unit; the multiplexer takes them in order.
UInt32 Mp4EncoderBridge::GetVideoEs(BaseList* list, void* owner) {
    auto* self = static_cast<Mp4EncoderBridge*>(owner);
    list->Clear();
    for (auto& u : self->m_video) {
        if (list->IsFull()) break;
        if (!u.bytes.empty()) list->Add(u.bytes.data(), static_cast<UInt32>(u.bytes.size()));
    }
    return 0;
}

UInt32 Mp4EncoderBridge::GetAudioEs(BaseList* list, void* owner) {
    auto* self = static_cast<Mp4EncoderBridge*>(owner);
    list->Clear();
    for (auto& u : self->m_audio) {
        if (list->IsFull()) break;
        if (!u.bytes.empty()) list->Add(u.bytes.data(), static_cast<UInt32>(u.bytes.size()));
    }
    return 0;
}

// Released entries take their bytes with them (the multiplexer copied them before).
UInt32 Mp4EncoderBridge::ReleaseVideoInfo(unsigned long n, void* owner) {
    auto* self = static_cast<Mp4EncoderBridge*>(owner);
    for (unsigned long i = 0; i < n && !self->m_video.empty(); ++i) {
        self->Recycle(&self->m_video.front());
        self->m_video.pop_front();
    }
    return 0;
}

UInt32 Mp4EncoderBridge::ReleaseAudioInfo(unsigned long n, void* owner) {
    auto* self = static_cast<Mp4EncoderBridge*>(owner);
    for (unsigned long i = 0; i < n && !self->m_audio.empty(); ++i) {
        self->Recycle(&self->m_audio.front());
        self->m_audio.pop_front();
    }
    return 0;
}
