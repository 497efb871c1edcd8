#include "flashbackup/flashinfo/cs_flash_mark.h"

#include <cstring>
#include <initializer_list>

#include "flashbackup/flashinfo/cs_result.h"
#include "mpr/utils/byte_order.h"

namespace csmark {

// Bytes 0 and 3 of a time code hold fields of 1, 1, 2 and 4 bits, bytes 1 and 2 fields of
// 1, 3 and 4 bits; stored, each byte's fields run from its most significant bit down.
uint8_t EncodeTcByte(uint8_t b, bool outer) {
    if (outer) {
        return static_cast<uint8_t>((b & 1) << 7 | (b >> 1 & 1) << 6 | (b >> 2 & 3) << 4 | (b >> 4 & 0xF));
    }
    return static_cast<uint8_t>((b & 1) << 7 | (b >> 1 & 7) << 4 | (b >> 4 & 0xF));
}
uint8_t DecodeTcByte(uint8_t b, bool outer) {
    if (outer) {
        return static_cast<uint8_t>((b >> 7 & 1) | (b >> 6 & 1) << 1 | (b >> 4 & 3) << 2 | (b & 0xF) << 4);
    }
    return static_cast<uint8_t>((b >> 7 & 1) | (b >> 4 & 7) << 1 | (b & 0xF) << 4);
}

uint32_t EncodeTimeCode(const void* in, uint32_t inLength, uint8_t* bytes) {
    if (in == nullptr || bytes == nullptr || inLength < 4) return INT_ERCD_INVALID_PARAM;
    uint32_t w = 0;
    std::memcpy(&w, in, 4);
    for (int k = 0; k < 4; ++k) bytes[k] = EncodeTcByte(static_cast<uint8_t>(w >> (8 * k)), k == 0 || k == 3);
    return INT_ERCD_OK;
}
uint32_t DecodeTimeCode(uint32_t length, const uint8_t* bytes, TimeCode* out) {
    if (bytes == nullptr || out == nullptr) return INT_ERCD_INVALID_PARAM;
    if (length != 4) return INT_ERCD_DATA_BROKEN;
    uint32_t w = 0;
    for (int k = 0; k < 4; ++k) w |= static_cast<uint32_t>(DecodeTcByte(bytes[k], k == 0 || k == 3)) << (8 * k);
    *out = w;
    return INT_ERCD_OK;
}
uint32_t EncodeUserBits(const void* in, uint32_t inLength, uint8_t* bytes) {
    if (in == nullptr || bytes == nullptr || inLength < 4) return INT_ERCD_INVALID_PARAM;
    uint32_t w = 0;
    std::memcpy(&w, in, 4);
    for (int k = 0; k < 4; ++k) {
        uint8_t b = static_cast<uint8_t>(w >> (8 * k));
        bytes[k] = static_cast<uint8_t>(b << 4 | b >> 4);
    }
    return INT_ERCD_OK;
}
uint32_t DecodeUserBits(uint32_t length, const uint8_t* bytes, UserBits* out) {
    if (bytes == nullptr || out == nullptr) return INT_ERCD_INVALID_PARAM;
    if (length != 4) return INT_ERCD_DATA_BROKEN;
    uint32_t w = 0;
    for (int k = 0; k < 4; ++k) w |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[k] << 4 | bytes[k] >> 4)) << (8 * k);
    *out = w;
    return INT_ERCD_OK;
}

void EncodeTLtm(const T_LTM& t, uint8_t* b) {
    b[0] = static_cast<uint8_t>(static_cast<uint16_t>(t.timeZone) >> 8);
    b[1] = static_cast<uint8_t>(t.timeZone);
    b[2] = static_cast<uint8_t>(static_cast<uint16_t>(t.year) >> 8);
    b[3] = static_cast<uint8_t>(t.year);
    b[4] = t.month;
    b[5] = t.day;
    b[6] = t.hour;
    b[7] = t.minute;
    b[8] = t.second;
}
uint32_t DecodeTLtm(uint32_t length, const uint8_t* b, T_LTM* out) {
    if (b == nullptr || out == nullptr) return INT_ERCD_INVALID_PARAM;
    if (length != 9) return INT_ERCD_DATA_BROKEN;
    out->timeZone = static_cast<int16_t>(b[0] << 8 | b[1]);
    out->year = static_cast<int16_t>(b[2] << 8 | b[3]);
    out->month = b[4];
    out->day = b[5];
    out->hour = b[6];
    out->minute = b[7];
    out->second = b[8];
    out->pad = 0;
    return INT_ERCD_OK;
}
bool IsSameTLtm(const T_LTM& a, const T_LTM& b) {
    return a.timeZone == b.timeZone && a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
           a.minute == b.minute && a.second == b.second;
}

uint32_t GetBE32(const uint8_t* p) { return ByteOrder_ReadBE32(p); }
void PutBE32(uint8_t* p, uint32_t v) { ByteOrder_WriteBE32(p, v); }

// ---- builder -------------------------------------------------------------------------------

bool Builder::Room(uint32_t n) {
    if (!m_ok || m_cap - m_pos < n) {
        m_ok = false;
        return false;
    }
    return true;
}
Builder& Builder::U8(uint8_t v) {
    if (Room(1)) mp_buf[m_pos++] = v;
    return *this;
}
Builder& Builder::U32(uint32_t v) {
    if (Room(4)) {
        PutBE32(mp_buf + m_pos, v);
        m_pos += 4;
    }
    return *this;
}
Builder& Builder::U64(uint64_t v) { return U32(static_cast<uint32_t>(v >> 32)).U32(static_cast<uint32_t>(v)); }
Builder& Builder::Time(const T_LTM& t) {
    if (Room(9)) {
        EncodeTLtm(t, mp_buf + m_pos);
        m_pos += 9;
    }
    return *this;
}
Builder& Builder::Bytes(const void* p, uint32_t n) {
    if (Room(n)) {
        if (n != 0) std::memcpy(mp_buf + m_pos, p, n);
        m_pos += n;
    }
    return *this;
}
Builder& Builder::Path(const char* path) {
    uint32_t n = static_cast<uint32_t>(strnlen(path, kMaxPathLength)) + 1;
    if (n > kMaxPathLength) {
        m_ok = false;
        return *this;
    }
    U32(n);
    return Bytes(path, n - 1).U8(0);
}
Builder& Builder::Tcub(const TCUBInfo& t) {
    uint8_t b[4];
    U8(t.firstFrameTCValid);
    EncodeTimeCode(&t.firstFrameTC, 4, b);
    Bytes(b, 4).U8(t.firstFrameUBValid);
    EncodeUserBits(&t.firstFrameUB, 4, b);
    Bytes(b, 4).U8(t.lastFrameTCValid);
    EncodeTimeCode(&t.lastFrameTC, 4, b);
    Bytes(b, 4).U8(t.lastFrameUBValid);
    EncodeUserBits(&t.lastFrameUB, 4, b);
    return Bytes(b, 4).U8(t.frameCountValid).U32(t.frameCount);
}
Builder& Builder::LastTcub(const LastTCUBInfo& t) {
    uint8_t b[4];
    U8(t.lastFrameTCValid);
    EncodeTimeCode(&t.lastFrameTC, 4, b);
    Bytes(b, 4).U8(t.lastFrameUBValid);
    EncodeUserBits(&t.lastFrameUB, 4, b);
    return Bytes(b, 4);
}
Builder& Builder::Diff(const DifferenceDubbingInfo& d) {
    Bytes(d.AviFileId, 16);
    for (const DifferenceInfo* i : {&d.avcHdDifferenceInfo, &d.m2psDifferenceInfo}) {
        U8(i->executesDifferenceDubbing).U32(i->entryIndex).U64(i->RecOrder).Time(i->ContentCreateTime);
        U32(i->duration).U8(i->isDubbingDivided).Bytes(i->DubbingStartPoint, 64);
    }
    return *this;
}
Builder& Builder::GRec(const GRecInfo& g) {
    const int32_t counts[14] = {g.avcHdContentCount, g.m2psContentCount,   g.dcfContentCount,    g.mp4Mpeg4ContentCount,
                                g.mp4AvcContentCount, g.lmodeContentCount, g.avcHdDateCount,     g.m2psDateCount,
                                g.dcfDateCount,       g.mp4Mpeg4DateCount, g.mp4AvcDateCount,    g.lmodeDateCount,
                                g.avcHdPlContentCount, g.m2psPlContentCount};
    for (int32_t c : counts) U32(static_cast<uint32_t>(c));
    return U32(g.aviSizeInfo).U8(g.aviReadOnly);
}
Builder& Builder::Idle(const IdleBlock& b, bool withProc, uint32_t procType) {
    GRec(b.gRecInfo);
    const MediaStates& s = b.states;
    U32(s.avcHdState).U32(s.avcHdTvSystem).U32(s.m2psTvSystem).U32(s.avcHdLoadState).U32(s.m2psLoadState);
    U32(s.stillLoadState).U32(s.mp4Mpeg4LoadState).U32(s.mp4AvcLoadState).U32(s.lmodeLoadState);
    if (withProc) U32(procType);
    Diff(b.diff[0]).Diff(b.diff[1]).LastTcub(b.avcHdLast).LastTcub(b.m2psLast);
    return Bytes(b.relayFileId, 16).U32(b.baseInfoModTime.orgPropFileModTime).U32(b.baseInfoModTime.bckPropFileModTime);
}
uint32_t Builder::Finish(uint32_t kind, const AviFileModTimeInfo& times) {
    Time(times.orgPropFileModTime).Time(times.bckPropFileModTime).Time(times.thumbPictFileModTime);
    U32(kind).U32(m_pos + 4);
    return m_ok ? m_pos : 0;
}

// ---- reader --------------------------------------------------------------------------------

bool Reader::Room(uint32_t n) {
    if (!m_ok || m_len - m_pos < n) {
        m_ok = false;
        return false;
    }
    return true;
}
uint8_t Reader::U8() { return Room(1) ? mp_buf[m_pos++] : 0; }
uint32_t Reader::U32() {
    if (!Room(4)) return 0;
    uint32_t v = GetBE32(mp_buf + m_pos);
    m_pos += 4;
    return v;
}
uint64_t Reader::U64() {
    uint64_t hi = U32();
    return hi << 32 | U32();
}
T_LTM Reader::Time() {
    T_LTM t{};
    if (Room(9)) {
        DecodeTLtm(9, mp_buf + m_pos, &t);
        m_pos += 9;
    }
    return t;
}
void Reader::Bytes(void* out, uint32_t n) {
    if (Room(n)) {
        std::memcpy(out, mp_buf + m_pos, n);
        m_pos += n;
    }
}
void Reader::Skip(uint32_t n) {
    if (Room(n)) m_pos += n;
}
void Reader::Path(char* out, uint32_t capacity) {
    uint32_t n = U32();
    if (!m_ok || n == 0 || n > capacity || !Room(n)) {
        m_ok = false;
        if (capacity != 0) out[0] = '\0';
        return;
    }
    std::memcpy(out, mp_buf + m_pos, n);
    out[n - 1] = '\0';
    m_pos += n;
}
TCUBInfo Reader::Tcub() {
    TCUBInfo t{};
    uint8_t b[4] = {};
    t.firstFrameTCValid = U8() != 0;
    Bytes(b, 4);
    DecodeTimeCode(4, b, &t.firstFrameTC);
    t.firstFrameUBValid = U8() != 0;
    Bytes(b, 4);
    DecodeUserBits(4, b, &t.firstFrameUB);
    t.lastFrameTCValid = U8() != 0;
    Bytes(b, 4);
    DecodeTimeCode(4, b, &t.lastFrameTC);
    t.lastFrameUBValid = U8() != 0;
    Bytes(b, 4);
    DecodeUserBits(4, b, &t.lastFrameUB);
    t.frameCountValid = U8() != 0;
    t.frameCount = U32();
    return t;
}
LastTCUBInfo Reader::LastTcub() {
    LastTCUBInfo t{};
    uint8_t b[4] = {};
    t.lastFrameTCValid = U8() != 0;
    Bytes(b, 4);
    DecodeTimeCode(4, b, &t.lastFrameTC);
    t.lastFrameUBValid = U8() != 0;
    Bytes(b, 4);
    DecodeUserBits(4, b, &t.lastFrameUB);
    return t;
}
DifferenceDubbingInfo Reader::Diff() {
    DifferenceDubbingInfo d{};
    Bytes(d.AviFileId, 16);
    for (DifferenceInfo* i : {&d.avcHdDifferenceInfo, &d.m2psDifferenceInfo}) {
        i->executesDifferenceDubbing = U8() != 0;
        i->entryIndex = U32();
        i->RecOrder = U64();
        i->ContentCreateTime = Time();
        i->duration = U32();
        i->isDubbingDivided = U8() != 0;
        Bytes(i->DubbingStartPoint, 64);
    }
    return d;
}
GRecInfo Reader::GRec() {
    GRecInfo g{};
    int32_t* counts[14] = {&g.avcHdContentCount, &g.m2psContentCount,   &g.dcfContentCount,    &g.mp4Mpeg4ContentCount,
                           &g.mp4AvcContentCount, &g.lmodeContentCount, &g.avcHdDateCount,     &g.m2psDateCount,
                           &g.dcfDateCount,       &g.mp4Mpeg4DateCount, &g.mp4AvcDateCount,    &g.lmodeDateCount,
                           &g.avcHdPlContentCount, &g.m2psPlContentCount};
    for (int32_t* c : counts) *c = static_cast<int32_t>(U32());
    g.aviSizeInfo = U32();
    g.aviReadOnly = U8() != 0;
    return g;
}
IdleBlock Reader::Idle(bool withProc, uint32_t* procType) {
    IdleBlock b{};
    b.gRecInfo = GRec();
    MediaStates& s = b.states;
    s.avcHdState = U32();
    s.avcHdTvSystem = U32();
    s.m2psTvSystem = U32();
    s.avcHdLoadState = U32();
    s.m2psLoadState = U32();
    s.stillLoadState = U32();
    s.mp4Mpeg4LoadState = U32();
    s.mp4AvcLoadState = U32();
    s.lmodeLoadState = U32();
    uint32_t p = withProc ? U32() : kProcNone;
    if (procType != nullptr) *procType = p;
    b.diff[0] = Diff();
    b.diff[1] = Diff();
    b.avcHdLast = LastTcub();
    b.m2psLast = LastTcub();
    Bytes(b.relayFileId, 16);
    b.baseInfoModTime.orgPropFileModTime = U32();
    b.baseInfoModTime.bckPropFileModTime = U32();
    return b;
}
AviFileModTimeInfo Reader::Times() {
    AviFileModTimeInfo t{};
    t.orgPropFileModTime = Time();
    t.bckPropFileModTime = Time();
    t.thumbPictFileModTime = Time();
    return t;
}

}  // namespace csmark
