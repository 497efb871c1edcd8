// The flash mark records: the encodings of the values marks carry (their in-memory forms are
// in cs_flash_records.h; all integers big-endian; times 9 bytes; time codes with their bit fields turned
// most-significant first; user bits with their nibbles swapped) and a bounded builder and
// reader of records. Every record is its payload, the time triple {property file, backup
// property file, thumbnail picture file modification times} and the trailer {kind, length}.
#pragma once

#include <cstddef>
#include <cstdint>

#include "flashbackup/flashinfo/cs_flash_records.h"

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
