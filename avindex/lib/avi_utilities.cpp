// The index utilities: the time-zone correction and the 90 kHz time conversions, the wide
// numbers, the camera clock, the reconstructor's hash functions and name tests.
#include <cstring>

#include "avindex/port/avi_port_services.h"
#include "avindex/lib/avi_lib.h"

// The offset counts minutes. Two of its values are markers rather than offsets and are sorted out
// before any arithmetic; out is written only when the result is 0.
uint32_t qmf_AviApi_ApplyTimeZone(qmf_AviIndex* index, uint32_t seconds, int16_t offset, uint32_t* out) {
    if (index == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (out == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    if (offset == kQmfAviZoneNone) {
        *out = seconds;
        return 0;
    }
    // The lookup overwrites the by-value parameter, so the code below handles a default zone and
    // an explicit one alike. A failed lookup is passed on with out untouched.
    if (offset == kQmfAviZoneDefault) {
        uint32_t r = qmf_AviApi_GetDefaultTimeZone(index, &offset);
        if (r != 0) return r;
    }
    int64_t d = static_cast<int64_t>(offset) * 60;
    // The sum is signed and 64 bits wide so that both ends can be clamped instead of wrapping:
    // 1800 seconds with an offset of -60 gives -1800, which is stored as 0.
    int64_t t = static_cast<int64_t>(seconds) + d;
    *out = t < 0 ? 0 : t > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<uint32_t>(t);
    return 0;
}

uint32_t qmf_AviApi_RateToTicks(qmf_AviIndex* index, uint32_t rate, uint32_t* value) {
    if (index == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    // The division by 16 drops the low four bits of the rate, so 160 to 175 all give 368640000 /
    // 10 = 36864000. Rates below 16 would make the divisor zero and are answered with 0.
    if (value == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    *value = rate < 16 ? 0 : 368640000u / (rate / 16);
    return 0;
}

// One millisecond is 90 ticks, and the product is formed in 64 bits because it can exceed 32.
// Either half may be declined with a null pointer.
void qmf_AviApi_TimeToTicks(uint32_t mode, uint32_t framePeriod, uint32_t milliseconds, uint32_t* high,
                            uint32_t* low) {
    uint64_t t = static_cast<uint64_t>(milliseconds) * 90;
    if (mode == 1 && (framePeriod == kQmfAviFramePeriod30 || framePeriod == kQmfAviFramePeriod25)) {
        // Whole milliseconds have lost up to 89 ticks, so these are added back before the value is
        // cut down to a multiple of the frame period. For the 30 period, 33 ms gives 2970, then
        // 3059, then 3062 after the 1001/1000 stretch; without the 89 a time could fall into the
        // frame before.
        t += 89;
        if (framePeriod == kQmfAviFramePeriod30) t = t * 1001 / 1000;
        t = t / framePeriod * framePeriod;
    }
    if (high != nullptr) *high = static_cast<uint32_t>(t >> 32);
    if (low != nullptr) *low = static_cast<uint32_t>(t);
}

uint32_t qmf_AviApi_ConvertTimeToTicks(qmf_AviIndex* index, uint32_t mode, uint32_t framePeriod,
                                       uint32_t milliseconds, uint32_t* high, uint32_t* low) {
    if (index == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    qmf_AviApi_TimeToTicks(mode, framePeriod, milliseconds, high, low);
    return 0;
}

uint32_t qmf_AviApi_TicksToTime(qmf_AviIndex* index, uint32_t mode, uint32_t framePeriod, uint32_t high,
                                uint32_t low, uint32_t* milliseconds) {
    if (index == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    uint64_t t = (static_cast<uint64_t>(high) << 32) | low;
    // Dividing first drops any incomplete group of 1001 ticks, and the order keeps the product
    // small: 3003 ticks become 3000, which is 33 ms.
    if (mode == 1 && framePeriod == kQmfAviFramePeriod30) t = t / 1001 * 1000;
    if (milliseconds != nullptr) *milliseconds = static_cast<uint32_t>(t / 90);
    return 0;
}

// ---- wide numbers, the clock, the call trace ------------------------------------------------

uint32_t qmf_avi_Mul32x32(uint32_t a, uint32_t b, uint32_t* high, uint32_t* low) {
    uint64_t p = static_cast<uint64_t>(a) * b;
    if (high != nullptr) *high = static_cast<uint32_t>(p >> 32);
    if (low != nullptr) *low = static_cast<uint32_t>(p);
    return 0;
}

uint32_t qmf_avi_Div64By32(uint32_t high, uint32_t low, uint32_t divisor, uint32_t* outHigh, uint32_t* outLow) {
    // A zero divisor does not fail: both halves come back as all ones and the return value is
    // still 0.
    uint64_t q = divisor == 0 ? ~0ull : ((static_cast<uint64_t>(high) << 32) | low) / divisor;
    if (outHigh != nullptr) *outHigh = static_cast<uint32_t>(q >> 32);
    if (outLow != nullptr) *outLow = static_cast<uint32_t>(q);
    return 0;
}

uint32_t qmf_avi_Mul64By32(uint32_t high, uint32_t low, uint32_t m, uint32_t* outHigh, uint32_t* outLow) {
    // The high product must fit in 32 bits by itself, otherwise the result saturates to all ones
    // and 1 is returned.
    uint64_t h = static_cast<uint64_t>(high) * m;
    if (h > 0xFFFFFFFFull) {
        if (outHigh != nullptr) *outHigh = 0xFFFFFFFFu;
        if (outLow != nullptr) *outLow = 0xFFFFFFFFu;
        return 1;
    }
    uint64_t l = static_cast<uint64_t>(low) * m;
    uint32_t hi = 0, lo = 0;
    // The upper half of the low product is carried into the high word. For 1:80000000 hex times 2,
    // h is 2 and l is 1:00000000, giving 3:00000000.
    uint32_t r = qmf_avi_Add64(static_cast<uint32_t>(h), 0, static_cast<uint32_t>(l >> 32), static_cast<uint32_t>(l),
                               &hi, &lo);
    if (outHigh != nullptr) *outHigh = hi;
    if (outLow != nullptr) *outLow = lo;
    return r;
}

uint32_t qmf_avi_AddSigned64(uint32_t aHigh, uint32_t aLow, int32_t bHigh, uint32_t bLow, uint32_t* high,
                             uint32_t* low) {
    uint64_t a = (static_cast<uint64_t>(aHigh) << 32) | aLow;
    uint64_t b = (static_cast<uint64_t>(static_cast<uint32_t>(bHigh)) << 32) | bLow;
    // A negative b is added in two's complement, where a carry out is normal: 5 plus -2 wraps to
    // 3. Only for a positive b does a sum below a mean overflow, which stores the largest signed
    // value and returns 1.
    bool positive = bHigh > 0 || (bHigh == 0 && bLow != 0);
    uint64_t sum = a + b;
    uint32_t r = 0;
    if (positive && sum < a) {
        sum = 0x7FFFFFFFFFFFFFFFull;
        r = 1;
    }
    if (high != nullptr) *high = static_cast<uint32_t>(sum >> 32);
    if (low != nullptr) *low = static_cast<uint32_t>(sum);
    return r;
}

// Only the high words carry a sign; the low words compare unsigned and matter only when the high
// words are equal.
void qmf_avi_CompareSigned64(int32_t aHigh, uint32_t aLow, int32_t bHigh, uint32_t bLow, int32_t* out) {
    if (out == nullptr) return;
    *out = aHigh != bHigh ? (aHigh > bHigh ? 1 : -1) : aLow != bLow ? (aLow > bLow ? 1 : -1) : 0;
}

// The low word comes first here, unlike the high-then-low order of the functions above.
uint64_t qmf_avi_Make64(uint32_t low, uint32_t high) { return (static_cast<uint64_t>(high) << 32) | low; }

void qmf_avi_TraceCall(uint32_t functionNumber) { CS_AviLog::WriteValues(functionNumber, 204, 1, 0, nullptr); }

// ---- the camera clock, through the accessor's clock service -------------------------------

namespace {

// The clock's local date and time and its zone; false when the clock cannot be read.
bool avi_read_camera_clock(qmf_AviDateTime* local, int16_t* zone) {
    CS_AviTime::TimeRecord t{};
    // On failure neither output has been written.
    if (CS_AviTime::ReadClock(&t) != 0) return false;
    *local = qmf_AviDateTime{static_cast<uint16_t>(t.year),  static_cast<uint8_t>(t.month),
                             static_cast<uint8_t>(t.day),    static_cast<uint8_t>(t.hour),
                             static_cast<uint8_t>(t.minute), static_cast<uint8_t>(t.second)};
    *zone = static_cast<int16_t>(t.timeZone);
    return true;
}

}  // namespace

uint32_t qmf_avi_GetTimeZone(int16_t* offset) {
    if (offset == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    qmf_AviDateTime local{};
    if (!avi_read_camera_clock(&local, offset)) return QMF_AVI_ERR_INTERNAL;
    return 0;
}

uint32_t qmf_avi_GetLocalSeconds(uint32_t* seconds) {
    if (seconds == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    qmf_AviDateTime local{};
    int16_t zone = 0;
    if (!avi_read_camera_clock(&local, &zone)) return QMF_AVI_ERR_INTERNAL;
    return qmf_avi_DateToSecondsStrict(&local, seconds);
}

uint32_t qmf_avi_GetUtcSeconds(uint32_t* seconds) {
    if (seconds == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    qmf_AviDateTime local{};
    int16_t zone = 0;
    if (!avi_read_camera_clock(&local, &zone)) return QMF_AVI_ERR_INTERNAL;
    uint32_t r = qmf_avi_DateToSecondsStrict(&local, seconds);
    // Subtracting the zone's minutes as unsigned seconds also works for negative zones: -60
    // becomes -3600, and taking it away modulo 2^32 adds 3600.
    if (r != 0) return r;
    *seconds -= static_cast<uint32_t>(static_cast<int32_t>(zone) * 60);  // 32-bit arithmetic
    return 0;
}

// ---- hash functions of the reconstructor's tables --------------------------------------------

uint32_t qmf_AviHash_Key16(const qmf_AviHashTable*, const void* key) {
    // Bytes 7 to 10 are left out, so keys that differ only there hash alike and must be told apart
    // by comparison. The key needs at least 13 readable bytes.
    static const uint8_t kBytes[] = {0, 1, 2, 3, 4, 5, 6, 11, 12};
    const uint8_t* k = static_cast<const uint8_t*>(key);
    uint32_t h = 17;
    for (uint8_t i : kBytes) h = h * 37 + k[i];
    return h;
}

uint32_t qmf_AviHash_Key4(const qmf_AviHashTable*, const void* key) {
    const uint8_t* k = static_cast<const uint8_t*>(key);
    // Byte order matters, since each step multiplies the earlier bytes by 37; the arithmetic wraps
    // modulo 2^32.
    uint32_t h = 17;
    for (int i = 0; i < 4; ++i) h = h * 37 + k[i];
    return h;
}

// ---- the reconstructor's name tests ----------------------------------------------------------

namespace {

bool avi_name_digit(char c) { return c >= '0' && c <= '9'; }
bool avi_name_free(char c) { return avi_name_digit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool avi_name_length(const char* name, size_t n) {
    if (name == nullptr) return false;
    // The scan reads no further than name[n], so a longer or unterminated name ends with i at n +
    // 1 and is refused. The tests below index the name freely only after this has passed.
    size_t i = 0;
    while (i <= n && name[i] != 0) ++i;
    return i == n;
}
// Accepts 100 to 999; a leading zero is refused.
bool avi_folder_number(const char* name) {
    return name[0] >= '1' && name[0] <= '9' && avi_name_digit(name[1]) && avi_name_digit(name[2]);
}
char avi_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

uint32_t qmf_AviRcst_IsDcfFolderName(const char* name) {
    if (!avi_name_length(name, 8) || !avi_folder_number(name)) return 0;
    for (int i = 3; i < 8; ++i)
        if (!avi_name_free(name[i])) return 0;
    return 1;
}

// Four free characters, four digits and the extension in either case. A number of 0000 passes
// here, unlike in the MPEG test.
uint32_t qmf_AviRcst_IsDcfFileName(const char* name) {
    if (!avi_name_length(name, 12)) return 0;
    for (int i = 0; i < 4; ++i)
        if (!avi_name_free(name[i])) return 0;
    for (int i = 4; i < 8; ++i)
        if (!avi_name_digit(name[i])) return 0;
    return name[8] == '.' && avi_upper(name[9]) == 'J' && avi_upper(name[10]) == 'P' && avi_upper(name[11]) == 'G' ? 1 : 0;
}

// The suffix must match in exact case, so 101PNV01 passes and 101pnv01 does not.
uint32_t qmf_AviRcst_IsMpegFolderName(const char* name) {
    return avi_name_length(name, 8) && avi_folder_number(name) && std::memcmp(name + 3, "PNV01", 5) == 0 ? 1 : 0;
}

uint32_t qmf_AviRcst_IsMpegFileName(const char* name) {
    if (!avi_name_length(name, 12) || std::memcmp(name, "M2U0", 4) != 0 || std::memcmp(name + 8, ".MPG", 4) != 0) return 0;
    // At least one of the four digits must differ from zero: M2U00001.MPG passes, M2U00000.MPG
    // fails.
    bool nonZero = false;
    for (int i = 4; i < 8; ++i) {
        if (!avi_name_digit(name[i])) return 0;
        nonZero = nonZero || name[i] != '0';
    }
    return nonZero ? 1 : 0;
}

