// The SDK layer's common routines that need nothing below them (date-time records, the list
// iterator, check modes, megabyte counts, the path separator); the editor queries are not
// built yet and answer the SDK's internal failure.
#include <cstring>

#include "avindex/sdk/avi_sdk.h"

namespace {

// Compares field by field, so padding bytes in the records play no part. The second record comes
// in as separate values, which lets either record type stand on that side.
bool avi_same_fields(const avi_WideDateTime& a, int16_t zone, uint16_t year, uint32_t month, uint32_t day,
                     uint32_t hour, uint32_t minute, uint32_t second) {
    return a.timeZone == zone && a.year == year && a.month == month && a.day == day && a.hour == hour &&
           a.minute == minute && a.second == second;
}

}  // namespace

uint32_t avi_lib_AddZoneOffset(uint32_t seconds, int16_t zone, uint32_t* out) {
    // The zone counts minutes. The sum is signed 64-bit so that it can leave the 32-bit range
    // before it is clamped: 3600 seconds with zone -120 gives -3600, stored as 0.
    int64_t t = static_cast<int64_t>(seconds) + static_cast<int64_t>(zone) * 60;
    if (out != nullptr) *out = t < 0 ? 0 : t > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<uint32_t>(t);
    return 0;
}

uint32_t avi_lib_IsEqualDateTime(const avi_DateTime* a, const avi_DateTime* b) {
    // A null record equals nothing, not even another null.
    if (a == nullptr || b == nullptr) return 0;
    return a->td == b->td && a->year == b->year && a->month == b->month && a->day == b->day && a->hour == b->hour &&
           a->minute == b->minute && a->second == b->second;
}

uint32_t avi_lib_IsEqualWideDateTime(const avi_WideDateTime* a, const avi_WideDateTime* b) {
    if (a == nullptr || b == nullptr) return 0;
    return avi_same_fields(*a, b->timeZone, b->year, b->month, b->day, b->hour, b->minute, b->second);
}

uint32_t avi_lib_IsEqualWideToDateTime(const avi_WideDateTime* a, const avi_DateTime* b) {
    if (a == nullptr || b == nullptr) return 0;
    return avi_same_fields(*a, b->td, b->year, b->month, b->day, b->hour, b->minute, b->second);
}

uint32_t avi_lib_IsEmptyDateTime(const avi_DateTime* dateTime) {
    // A null pointer is not an empty record: the answer is 0, the same as for a record with any
    // field set.
    if (dateTime == nullptr) return 0;
    avi_DateTime zero{};
    return avi_lib_IsEqualDateTime(dateTime, &zero);
}

void avi_lib_ClearDateTime(avi_DateTime* dateTime) {
    if (dateTime != nullptr) *dateTime = {};
}

uint32_t avi_lib_InitIterator(avi_ListIterator* iterator, CS_AviAcsr* owner, uint32_t listKey, uint32_t totalCount,
                              uint32_t chunkSize) {
    if (iterator == nullptr) return AVI_LIB_ERR_ARGUMENT;
    iterator->owner = owner;
    iterator->listKey = listKey;
    iterator->totalCount = totalCount;
    // A chunk holds at most 100 entries: 250 becomes 100, while 40 or 0 stays as given.
    iterator->chunkSize = chunkSize < 100 ? chunkSize : 100;
    // No range is cached yet, so both bounds start at the highest index and the valid mark at 0.
    iterator->firstCached = 0xFFFFFFFFu;
    iterator->lastCached = 0xFFFFFFFFu;
    iterator->cacheValid = 0;
    return 0;
}

// Mode 0 gives kind 0, mode 2 gives kind 2 with its source, and any other mode gives kind 1 with
// source 0.
uint32_t avi_lib_ConvCheckMode(uint32_t mode, uint32_t source, uint32_t* kind, uint32_t* outSource) {
    uint32_t k = 1, s = 0, r = 0;
    if (mode == 0) {
        k = 0;
    } else if (mode == 2) {
        k = 2;
        if (source >= 1 && source <= 3)
            s = source;
        else
            r = AVI_LIB_ERR_ARGUMENT;
    }
    // Written on failure too: mode 2 with source 5 stores kind 2 and source 0 beside the error.
    if (kind != nullptr) *kind = k;
    if (outSource != nullptr) *outSource = s;
    return r;
}

uint32_t avi_lib_BytesToMByte(uint64_t bytes, uint32_t* overflow) {
    // The shift drops a started megabyte. From 2^52 bytes on the count no longer fits 32 bits, so
    // it is capped and flagged.
    uint64_t q = bytes >> 20;
    bool over = q > 0xFFFFFFFFull;
    if (overflow != nullptr) *overflow = over ? 1 : 0;
    return over ? 0xFFFFFFFFu : static_cast<uint32_t>(q);
}

uint32_t avi_lib_BytesToMByteRoundUp(uint64_t bytes, uint32_t* overflow) {
    // Checked first because adding 0xFFFFF would wrap and give a tiny count. Otherwise 1 byte
    // becomes 0x100000 and counts as 1, while 0 stays 0.
    if (bytes > ~0ull - 0xFFFFF) {
        if (overflow != nullptr) *overflow = 1;
        return 0xFFFFFFFFu;
    }
    return avi_lib_BytesToMByte(bytes + 0xFFFFF, overflow);
}

int32_t avi_lib_ReplaceSlashToChar(int32_t length, char* text, char character) {
    // The length alone bounds the loop; a terminating zero does not stop it.
    for (int32_t i = 0; text != nullptr && i < length; ++i)
        if (text[i] == '/') text[i] = character;
    return length;
}
