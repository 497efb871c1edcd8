// The flash mark records: the in-memory forms of the values marks carry, their encodings
// (all integers big-endian; times 9 bytes; time codes with their bit fields turned
// most-significant first; user bits with their nibbles swapped) and a bounded builder and
// reader of records. Every record is its payload, the time triple {property file, backup
// property file, thumbnail picture file modification times} and the trailer {kind, length}.
#pragma once

#include <cstddef>
#include <cstdint>

struct T_LTM {
    int16_t timeZone;
    int16_t year;
    uint8_t month, day, hour, minute, second;
    uint8_t pad;
};
static_assert(sizeof(T_LTM) == 10, "T_LTM is 10 bytes");

struct AviFileModTimeInfo {
    T_LTM orgPropFileModTime;
    T_LTM bckPropFileModTime;
    T_LTM thumbPictFileModTime;
};

// The AV index accessor's file information: the modification times, then three words
// the flash-info accessor does not keep (it hands them back as 0).
struct AviFileInfo {
    AviFileModTimeInfo modTimeInfo;
    uint32_t unkept[3];
};

struct AviFileBaseInfoModTimeInfo {
    uint32_t orgPropFileModTime;
    uint32_t bckPropFileModTime;
};

// Fourteen bit fields from the least significant bit: widths 1, 1, 2, 4 (byte 0), 1, 3, 4
// (bytes 1 and 2), 1, 1, 2, 4 (byte 3).
typedef uint32_t TimeCode;
// Eight 4-bit groups, group 1 in bits 0-3.
typedef uint32_t UserBits;

struct TCUBInfo {
    uint8_t firstFrameTCValid;
    TimeCode firstFrameTC;
    uint8_t firstFrameUBValid;
    UserBits firstFrameUB;
    uint8_t lastFrameTCValid;
    TimeCode lastFrameTC;
    uint8_t lastFrameUBValid;
    UserBits lastFrameUB;
    uint8_t frameCountValid;
    uint32_t frameCount;
};
static_assert(sizeof(TCUBInfo) == 40, "TCUBInfo is 40 bytes in memory");

struct LastTCUBInfo {
    uint8_t lastFrameTCValid;
    TimeCode lastFrameTC;
    uint8_t lastFrameUBValid;
    UserBits lastFrameUB;
};
static_assert(sizeof(LastTCUBInfo) == 16, "LastTCUBInfo is 16 bytes in memory");

struct GRecInfo {
    int32_t avcHdContentCount, m2psContentCount, dcfContentCount, mp4Mpeg4ContentCount, mp4AvcContentCount,
        lmodeContentCount;
    int32_t avcHdDateCount, m2psDateCount, dcfDateCount, mp4Mpeg4DateCount, mp4AvcDateCount, lmodeDateCount;
    int32_t avcHdPlContentCount, m2psPlContentCount;
    uint32_t aviSizeInfo;
    uint8_t aviReadOnly;
};
static_assert(sizeof(GRecInfo) == 64, "GRecInfo is 64 bytes in memory");

struct DifferenceInfo {
    uint8_t executesDifferenceDubbing;
    uint32_t entryIndex;
    uint64_t RecOrder;
    T_LTM ContentCreateTime;
    uint32_t duration;
    uint8_t isDubbingDivided;
    uint8_t DubbingStartPoint[64];
};

struct DifferenceDubbingInfo {
    uint8_t AviFileId[16];
    DifferenceInfo avcHdDifferenceInfo;
    DifferenceInfo m2psDifferenceInfo;
};
static_assert(sizeof(DifferenceDubbingInfo) == 224, "DifferenceDubbingInfo is 224 bytes in memory");

struct EntryId {
    uint32_t w0, w1;
};

// The medium information an idle record carries (besides the difference-dubbing info).
struct MediaStates {
    uint32_t avcHdState, avcHdTvSystem, m2psTvSystem;
    uint32_t avcHdLoadState, m2psLoadState, stillLoadState, mp4Mpeg4LoadState, mp4AvcLoadState, lmodeLoadState;
};

struct IdleBlock {
    GRecInfo gRecInfo;
    MediaStates states;
    DifferenceDubbingInfo diff[2];
    LastTCUBInfo avcHdLast, m2psLast;
    uint8_t relayFileId[16];
    AviFileBaseInfoModTimeInfo baseInfoModTime;
};

namespace csmark {

constexpr uint32_t kTrailer = 8;
constexpr uint32_t kTimeTriple = 27;
constexpr uint32_t kPlainRecord = kTimeTriple + kTrailer;  // 35
constexpr uint32_t kMaxBaseRecord = 572;
constexpr uint32_t kMaxOperationRecord = 847;
constexpr uint32_t kIdleRecord = 572;
constexpr uint32_t kContentRecIdleRecord = 576;
constexpr uint32_t kUnmountRecord = 431;
constexpr uint32_t kBackupRecord = 435;
constexpr uint32_t kDiffDubbingBytes = 198;
// Paths are read back into 256-byte buffers: a longer one is refused when written.
constexpr uint32_t kMaxPathLength = 256;

uint8_t EncodeTcByte(uint8_t b, bool outer);
uint8_t DecodeTcByte(uint8_t b, bool outer);
uint32_t EncodeTimeCode(const void* in, uint32_t inLength, uint8_t* bytes);
uint32_t DecodeTimeCode(uint32_t length, const uint8_t* bytes, TimeCode* out);
uint32_t EncodeUserBits(const void* in, uint32_t inLength, uint8_t* bytes);
uint32_t DecodeUserBits(uint32_t length, const uint8_t* bytes, UserBits* out);
void EncodeTLtm(const T_LTM& t, uint8_t* bytes);
uint32_t DecodeTLtm(uint32_t length, const uint8_t* bytes, T_LTM* out);
bool IsSameTLtm(const T_LTM& a, const T_LTM& b);

uint32_t GetBE32(const uint8_t* p);
void PutBE32(uint8_t* p, uint32_t v);

// Builds one record into a bounded buffer; a write past the end marks it failed.
class Builder {
public:
    Builder(uint8_t* buffer, uint32_t capacity) : mp_buf(buffer), m_cap(capacity) {}
    Builder& U8(uint8_t v);
    Builder& U32(uint32_t v);
    Builder& U64(uint64_t v);
    Builder& Time(const T_LTM& t);
    Builder& Bytes(const void* p, uint32_t n);
    Builder& Path(const char* path);  // length with its NUL, then the bytes
    Builder& Tcub(const TCUBInfo& t);
    Builder& LastTcub(const LastTCUBInfo& t);
    Builder& Diff(const DifferenceDubbingInfo& d);
    Builder& GRec(const GRecInfo& g);
    Builder& Idle(const IdleBlock& b, bool withProc, uint32_t procType);
    // Appends the time triple and the trailer; the record's length, or 0 when it did not fit.
    uint32_t Finish(uint32_t kind, const AviFileModTimeInfo& times);
    uint32_t Size() const { return m_pos; }

private:
    bool Room(uint32_t n);
    uint8_t* mp_buf;
    uint32_t m_cap;
    uint32_t m_pos = 0;
    bool m_ok = true;
};

// Reads fields of one record; a read past the record marks it failed.
class Reader {
public:
    Reader(const uint8_t* record, uint32_t length) : mp_buf(record), m_len(length) {}
    uint8_t U8();
    uint32_t U32();
    uint64_t U64();
    T_LTM Time();
    void Bytes(void* out, uint32_t n);
    // A path into `out` of `capacity` bytes; one that does not fit with its NUL fails.
    void Path(char* out, uint32_t capacity);
    TCUBInfo Tcub();
    LastTCUBInfo LastTcub();
    DifferenceDubbingInfo Diff();
    GRecInfo GRec();
    IdleBlock Idle(bool withProc, uint32_t* procType);
    AviFileModTimeInfo Times();
    void Skip(uint32_t n);
    uint32_t Pos() const { return m_pos; }
    bool Ok() const { return m_ok; }

private:
    bool Room(uint32_t n);
    const uint8_t* mp_buf;
    uint32_t m_len;
    uint32_t m_pos = 0;
    bool m_ok = true;
};

}  // namespace csmark
