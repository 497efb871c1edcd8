// SHA-1, HMAC-SHA1 over the process-wide key buffer, the firmware keystream (output
// feedback over SHA-1) and the debug-key check.
#include <fcntl.h>

#include <cstddef>
#include <cstring>

#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#endif

#include "libs/fwrenew/fwrenew.h"
#include "platform/bytes/byte_order.h"
#include "libs/fwrenew/updater.h"
#include "platform/posix/posix.h"

namespace {

// The key of the firmware keystream is provisioned with the device, never built in: the
// images a camera accepts are scrambled with the 64 bytes of this file, which the product
// ships.
constexpr const char* kStreamKeyPath = "/root/updater/streamkey";
constexpr uint32_t kStreamKeySize = 64;

// The access code of the debug commands is provisioned with the device, never built in: a
// machine without this file accepts no debug command.
constexpr const char* kDebugKeyPath = "/root/updater/debugkey";
constexpr uint32_t kDebugKeySize = 512;

// Reads a provisioned key file of exactly `size` bytes into `key` (capacity size + 1, so
// that a longer file shows); false for a missing file or a file of another size.
bool read_key_file(const char* path, uint8_t* key, uint32_t size);

uint8_t s_key_buffer[64];

inline uint32_t rol(uint32_t v, int n) { return (v << n) | (v >> (32 - n)); }

// One 64-byte block, the 80 rounds written out: each round names the five words in their
// turn instead of moving them, and the schedule lives in a ring of 16.
#define TALK_F1(b, c, d) (d ^ (b & (c ^ d)))
#define TALK_F2(b, c, d) (b ^ c ^ d)
#define TALK_F3(b, c, d) ((b & c) | (d & (b | c)))
#define TALK_W(i) (w[(i) & 15] = rol(w[((i) + 13) & 15] ^ w[((i) + 8) & 15] ^ w[((i) + 2) & 15] ^ w[(i) & 15], 1))
#define TALK_R(a, b, c, d, e, f, k, wi) \
    do {                                \
        e += rol(a, 5) + f(b, c, d) + k + (wi); \
        b = rol(b, 30);                 \
    } while (0)
#define TALK_R5(i, f, k, W)                        \
    TALK_R(a, b, c, d, e, f, k, W(i));             \
    TALK_R(e, a, b, c, d, f, k, W((i) + 1));       \
    TALK_R(d, e, a, b, c, f, k, W((i) + 2));       \
    TALK_R(c, d, e, a, b, f, k, W((i) + 3));       \
    TALK_R(b, c, d, e, a, f, k, W((i) + 4))
#define TALK_W0(i) w[i]

void sha1_block(uint32_t state[5], const uint8_t* block) {
    uint32_t w[16];
    for (int i = 0; i < 16; ++i) w[i] = ByteOrder_ReadBE32(block + 4 * i);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
    TALK_R5(0, TALK_F1, 0x5A827999u, TALK_W0);
    TALK_R5(5, TALK_F1, 0x5A827999u, TALK_W0);
    TALK_R5(10, TALK_F1, 0x5A827999u, TALK_W0);
    TALK_R(a, b, c, d, e, TALK_F1, 0x5A827999u, w[15]);
    TALK_R(e, a, b, c, d, TALK_F1, 0x5A827999u, TALK_W(16));
    TALK_R(d, e, a, b, c, TALK_F1, 0x5A827999u, TALK_W(17));
    TALK_R(c, d, e, a, b, TALK_F1, 0x5A827999u, TALK_W(18));
    TALK_R(b, c, d, e, a, TALK_F1, 0x5A827999u, TALK_W(19));
    TALK_R5(20, TALK_F2, 0x6ED9EBA1u, TALK_W);
    TALK_R5(25, TALK_F2, 0x6ED9EBA1u, TALK_W);
    TALK_R5(30, TALK_F2, 0x6ED9EBA1u, TALK_W);
    TALK_R5(35, TALK_F2, 0x6ED9EBA1u, TALK_W);
    TALK_R5(40, TALK_F3, 0x8F1BBCDCu, TALK_W);
    TALK_R5(45, TALK_F3, 0x8F1BBCDCu, TALK_W);
    TALK_R5(50, TALK_F3, 0x8F1BBCDCu, TALK_W);
    TALK_R5(55, TALK_F3, 0x8F1BBCDCu, TALK_W);
    TALK_R5(60, TALK_F2, 0xCA62C1D6u, TALK_W);
    TALK_R5(65, TALK_F2, 0xCA62C1D6u, TALK_W);
    TALK_R5(70, TALK_F2, 0xCA62C1D6u, TALK_W);
    TALK_R5(75, TALK_F2, 0xCA62C1D6u, TALK_W);
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
}
#undef TALK_F1
#undef TALK_F2
#undef TALK_F3
#undef TALK_R
#undef TALK_R5
#undef TALK_W0
#undef TALK_W

#if defined(__x86_64__)
// The host processor's SHA-1 instructions, when it has them: four rounds an instruction,
// the schedule by its message instructions. The same digest as sha1_block.
bool host_has_sha() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d) || (c & bit_SSE4_1) == 0 || (c & bit_SSSE3) == 0) return false;
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
    return (b & bit_SHA) != 0;
}

// Four rounds of function `f` with the message words `msg` (E added into `e` first).
#define TALK_NI4(abcd, e, next_e, msg, f)          \
    do {                                           \
        next_e = abcd;                             \
        abcd = _mm_sha1rnds4_epu32(abcd, e, f);    \
    } while (0)

__attribute__((target("sha,sse4.1,ssse3"))) void sha1_blocks_ni(uint32_t state[5], const uint8_t* data,
                                                                  size_t blocks) {
    const __m128i kSwap = _mm_set_epi64x(0x0001020304050607ULL, 0x08090a0b0c0d0e0fULL);
    __m128i abcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0x1B);
    __m128i e0 = _mm_set_epi32(static_cast<int>(state[4]), 0, 0, 0);
    for (; blocks > 0; --blocks, data += 64) {
        const __m128i abcd_in = abcd, e_in = e0;
        __m128i e1;
        __m128i m0 = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data)), kSwap);
        __m128i m1 = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16)), kSwap);
        __m128i m2 = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 32)), kSwap);
        __m128i m3 = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 48)), kSwap);
        // Rounds 0-15: the block's own words.
        e0 = _mm_add_epi32(e0, m0);
        TALK_NI4(abcd, e0, e1, m0, 0);
        e1 = _mm_sha1nexte_epu32(e1, m1);
        TALK_NI4(abcd, e1, e0, m1, 0);
        m0 = _mm_sha1msg1_epu32(m0, m1);
        e0 = _mm_sha1nexte_epu32(e0, m2);
        TALK_NI4(abcd, e0, e1, m2, 0);
        m1 = _mm_sha1msg1_epu32(m1, m2);
        m0 = _mm_xor_si128(m0, m2);
        e1 = _mm_sha1nexte_epu32(e1, m3);
        m0 = _mm_sha1msg2_epu32(m0, m3);
        TALK_NI4(abcd, e1, e0, m3, 0);
        m2 = _mm_sha1msg1_epu32(m2, m3);
        m1 = _mm_xor_si128(m1, m3);
        // Rounds 16-67: the schedule four words at a time, each group of four in turn.
#define TALK_NI_STEP(ea, eb, ma, mb, mc, md, f)    \
        ea = _mm_sha1nexte_epu32(ea, ma);          \
        mb = _mm_sha1msg2_epu32(mb, ma);           \
        TALK_NI4(abcd, ea, eb, ma, f);             \
        md = _mm_sha1msg1_epu32(md, ma);           \
        mc = _mm_xor_si128(mc, ma)
        TALK_NI_STEP(e0, e1, m0, m1, m2, m3, 0);  // 16-19
        TALK_NI_STEP(e1, e0, m1, m2, m3, m0, 1);  // 20-23
        TALK_NI_STEP(e0, e1, m2, m3, m0, m1, 1);  // 24-27
        TALK_NI_STEP(e1, e0, m3, m0, m1, m2, 1);  // 28-31
        TALK_NI_STEP(e0, e1, m0, m1, m2, m3, 1);  // 32-35
        TALK_NI_STEP(e1, e0, m1, m2, m3, m0, 1);  // 36-39
        TALK_NI_STEP(e0, e1, m2, m3, m0, m1, 2);  // 40-43
        TALK_NI_STEP(e1, e0, m3, m0, m1, m2, 2);  // 44-47
        TALK_NI_STEP(e0, e1, m0, m1, m2, m3, 2);  // 48-51
        TALK_NI_STEP(e1, e0, m1, m2, m3, m0, 2);  // 52-55
        TALK_NI_STEP(e0, e1, m2, m3, m0, m1, 2);  // 56-59
        TALK_NI_STEP(e1, e0, m3, m0, m1, m2, 3);  // 60-63
        TALK_NI_STEP(e0, e1, m0, m1, m2, m3, 3);  // 64-67
#undef TALK_NI_STEP
        // Rounds 68-79: the last words of the schedule.
        e1 = _mm_sha1nexte_epu32(e1, m1);
        m2 = _mm_sha1msg2_epu32(m2, m1);
        TALK_NI4(abcd, e1, e0, m1, 3);
        m3 = _mm_xor_si128(m3, m1);
        e0 = _mm_sha1nexte_epu32(e0, m2);
        m3 = _mm_sha1msg2_epu32(m3, m2);
        TALK_NI4(abcd, e0, e1, m2, 3);
        e1 = _mm_sha1nexte_epu32(e1, m3);
        TALK_NI4(abcd, e1, e0, m3, 3);
        e0 = _mm_sha1nexte_epu32(e0, e_in);
        abcd = _mm_add_epi32(abcd, abcd_in);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_shuffle_epi32(abcd, 0x1B));
    state[4] = static_cast<uint32_t>(_mm_extract_epi32(e0, 3));
}
#undef TALK_NI4

const bool kHostSha = host_has_sha();
#endif

// `blocks` whole blocks of 64 bytes.
void sha1_blocks(uint32_t state[5], const uint8_t* data, size_t blocks) {
#if defined(__x86_64__)
    if (kHostSha) return sha1_blocks_ni(state, data, blocks);
#endif
    for (; blocks > 0; --blocks, data += 64) sha1_block(state, data);
}

}  // namespace

extern "C" {

void TALK_create(TALK_CTX* context) {
    context->state[0] = 0x67452301u;
    context->state[1] = 0xEFCDAB89u;
    context->state[2] = 0x98BADCFEu;
    context->state[3] = 0x10325476u;
    context->state[4] = 0xC3D2E1F0u;
    context->count[0] = context->count[1] = 0;
}

void TALK_Update(TALK_CTX* context, const uint8_t* bytes, uint32_t length) {
    uint32_t used = (context->count[0] >> 3) & 63;
    uint32_t low = context->count[0] + (length << 3);
    if (low < context->count[0]) ++context->count[1];
    context->count[1] += length >> 29;
    context->count[0] = low;
    if (used != 0) {
        uint32_t take = 64 - used;
        if (take > length) take = length;
        std::memcpy(context->buffer + used, bytes, take);
        used += take;
        bytes += take;
        length -= take;
        if (used < 64) return;
        sha1_blocks(context->state, context->buffer, 1);
    }
    sha1_blocks(context->state, bytes, length / 64);
    bytes += length / 64 * 64;
    length %= 64;
    if (length > 0) std::memcpy(context->buffer, bytes, length);
}

void TALK_Final(TALK_CTX* context, uint8_t digest[20]) {
    uint8_t count[8];
    for (int i = 0; i < 4; ++i) {
        count[i] = static_cast<uint8_t>(context->count[1] >> (24 - 8 * i));
        count[4 + i] = static_cast<uint8_t>(context->count[0] >> (24 - 8 * i));
    }
    static const uint8_t kPad[64] = {0x80};
    uint32_t used = (context->count[0] >> 3) & 63;
    TALK_Update(context, kPad, used < 56 ? 56 - used : 120 - used);
    TALK_Update(context, count, 8);
    for (int i = 0; i < 20; ++i) digest[i] = static_cast<uint8_t>(context->state[i / 4] >> (24 - 8 * (i % 4)));
    std::memset(context, 0, sizeof *context);
}

void KeyedHashCreate(TALK_CTX* context) {
    uint8_t pad[64];
    for (int i = 0; i < 64; ++i) pad[i] = static_cast<uint8_t>(s_key_buffer[i] ^ 0x36);
    TALK_create(context);
    TALK_Update(context, pad, 64);
}

void KeyedHashUpdate(TALK_CTX* context, const uint8_t* bytes, uint32_t length) { TALK_Update(context, bytes, length); }

void KeyedHashFinal(TALK_CTX* context, uint8_t digest[20]) {
    uint8_t inner[20];
    TALK_Final(context, inner);
    uint8_t pad[64];
    for (int i = 0; i < 64; ++i) pad[i] = static_cast<uint8_t>(s_key_buffer[i] ^ 0x5C);
    TALK_create(context);
    TALK_Update(context, pad, 64);
    TALK_Update(context, inner, 20);
    TALK_Final(context, digest);
}

uint32_t store_key_data(const uint8_t key[64]) {
    std::memset(s_key_buffer, 0, sizeof s_key_buffer);
    std::memcpy(s_key_buffer, key, sizeof s_key_buffer);
    return 64;
}

void ScrambleInit(TALK_CTX* context) {
    uint8_t key[kStreamKeySize];
    if (!Updater::LoadStreamKey(key)) std::memset(key, 0, sizeof key);  // the descrambler refuses to start then
    store_key_data(key);
    TALK_create(context);
    TALK_Update(context, s_key_buffer, 40);
}

uint32_t Scramble20B(TALK_CTX* context, uint8_t block[20]) {
    uint8_t stream[20];
    TALK_Final(context, stream);
    TALK_create(context);
    TALK_Update(context, stream, 20);
    TALK_Update(context, s_key_buffer + 20, 20);
    for (int i = 0; i < 20; ++i) block[i] ^= stream[i];
    return 20;
}

uint32_t ScrambleFinal(TALK_CTX* context, uint8_t* bytes, uint32_t n) {
    uint8_t stream[20];
    TALK_Final(context, stream);
    if (n > 20) n = 20;
    for (uint32_t i = 0; i < n; ++i) bytes[i] ^= stream[i];
    return n;
}

uint32_t ScrambleTALK(uint8_t* bytes, uint32_t length) {
    TALK_CTX context;
    ScrambleInit(&context);
    uint32_t whole = length / 20 * 20;
    for (uint32_t offset = 0; offset < whole; offset += 20) Scramble20B(&context, bytes + offset);
    return ScrambleFinal(&context, bytes + whole, length % 20);
}

int hashcheck(const uint8_t* bytes, uint32_t length, const uint8_t expected[20]) {
    TALK_CTX context;
    uint8_t digest[20];
    KeyedHashCreate(&context);
    KeyedHashUpdate(&context, bytes, length);
    KeyedHashFinal(&context, digest);
    for (int i = 0; i < 20; ++i)
        if (digest[i] != expected[i]) return 0;
    return 1;
}

int DebugKeyIsValid(const uint8_t* block, uint32_t length) {
    if (block == nullptr || length != kDebugKeySize) return 0;
    uint8_t key[kDebugKeySize + 1];
    if (!read_key_file(kDebugKeyPath, key, kDebugKeySize)) return 0;  // a key file of another size is no key
    // Every byte is compared, so the time taken does not tell where a guess goes wrong.
    uint8_t difference = 0;
    for (uint32_t i = 0; i < kDebugKeySize; ++i) difference |= static_cast<uint8_t>(key[i] ^ block[i]);
    return difference == 0 ? 1 : 0;
}

}  // extern "C"

namespace {

bool read_key_file(const char* path, uint8_t* key, uint32_t size) {
    int fd = posix::open(path, O_RDONLY);
    if (fd < 0) return false;
    uint32_t got = 0;
    while (got < size + 1) {
        ssize_t n = posix::read(fd, key + got, size + 1 - got);
        if (n <= 0) break;
        got += static_cast<uint32_t>(n);
    }
    posix::close(fd);
    return got == size;
}

}  // namespace

namespace Updater {

bool LoadStreamKey(uint8_t key[64]) {
    uint8_t bytes[kStreamKeySize + 1];
    if (!read_key_file(kStreamKeyPath, bytes, kStreamKeySize)) return false;
    std::memcpy(key, bytes, kStreamKeySize);
    return true;
}

}  // namespace Updater
