// Result names, counted allocation, the bounded copy, 64-bit sum checks, MP4 dates and the
// paged array.
#include <atomic>
#include <cstring>

#include <initializer_list>

#include "mp4lib/qmf.h"

// Small helpers for the rest of the library: allocation wrappers that count blocks, overflow
// checks for sums of file positions, conversion between calendar dates and seconds from the start
// of 1904, and an array built from pages. The array keeps fixed-size elements in a doubly linked
// list of equal pages, packed without gaps, so index / m_perPage names the page and index %
// m_perPage the slot. Append and Insert add a page when the count has reached the capacity and
// then raise the count; Remove closes the hole and gives spare pages back. The array takes its
// memory straight from the qmf_port_ calls, so its pages do not show in the two counters.
UInt32 mallocCounter = 0;
UInt32 freeCounter = 0;

namespace {

struct ResultName {
    UInt32 m_code;
    const char* mp_name;
};

// The names the MP4 debug console prints; codes without a row print as "error...".
const ResultName s_resultNames[] = {
    {0, "QMF_ERCD_SUCCESS"},
    {QMF_ERCD_MALLOC, "QMF_ERCD_MALLOC"},
    {QMF_ERCD_FILE, "QMF_ERCD_FILE"},
    {QMF_ERCD_NOTSUPPORT, "QMF_ERCD_NOTSUPPORT"},
    {QMF_ERCD_HANDLE, "QMF_ERCD_HANDLE"},
    {QMF_ERCD_RESOURCE, "QMF_ERCD_RESOURCE"},
    {QMF_ERCD_INVALID_PARAM, "QMF_ERCD_INVALID_PARAM"},
    {QMF_ERCD_INIT, "QMF_ERCD_INIT"},
    {QMF_ERCD_OVER_RANGE, "QMF_ERCD_OVER_RANGE"},
    {QMF_ERCD_NODATA, "QMF_ERCD_NODATA"},
    {QMF_ERCD_INTERNAL, "QMF_ERCD_INTERNAL"},
    {QMF_ERCD_MODE, "QMF_ERCD_MODE"},
    {QMF_ERCD_NOMOVIE, "QMF_ERCD_NOMOVIE"},
    {QMF_ERCD_TRACKNUM, "QMF_ERCD_TRACKNUM"},
    {QMF_ERCD_NOTRACK, "QMF_ERCD_NOTRACK"},
    {QMF_ERCD_TRACKREFNUM, "QMF_ERCD_TRACKREFNUM"},
    {QMF_ERCD_DATAREFNUM, "QMF_ERCD_DATAREFNUM"},
    {QMF_ERCD_NODATAREF, "QMF_ERCD_NODATAREF"},
    {QMF_ERCD_SAMPLEDESNUM, "QMF_ERCD_SAMPLEDESNUM"},
    {QMF_ERCD_NOSAMPLEDES, "QMF_ERCD_NOSAMPLEDES"},
    {QMF_ERCD_MOOVPOS, "QMF_ERCD_MOOVPOS"},
    {QMF_ERCD_MDATPOS, "QMF_ERCD_MDATPOS"},
    {QMF_ERCD_MOOFPOS, "QMF_ERCD_MOOFPOS"},
    {QMF_ERCD_NOSAMPLE, "QMF_ERCD_NOSAMPLE"},
    {QMF_ERCD_CHUNKNO, "QMF_ERCD_CHUNKNO"},
    {QMF_ERCD_MEDIATYPE, "QMF_ERCD_MEDIATYPE"},
    {QMF_ERCD_CODECTYPE, "QMF_ERCD_CODECTYPE"},
    {QMF_ERCD_DATASIZE, "QMF_ERCD_DATASIZE"},
    {QMF_ERCD_INVALID_TIMING, "QMF_ERCD_INVALID_TIMING"},
    {QMF_ERCD_FREESIZE, "QMF_ERCD_FREESIZE"},
    {QMF_ERCD_ALREADY_INIT, "QMF_ERCD_ALREADY_INIT"},
    {QMF_ERCD_FRAGMENTINDEX_NUM, "QMF_ERCD_FRAGMENTINDEX_NUM"},
    {QMF_ERCD_NO_FRAGMENTINDEX, "QMF_ERCD_NO_FRAGMENTINDEX"},
    {QMF_ERCD_SAMPLEDES_HANDLE, "QMF_ERCD_SAMPLEDES_HANDLE"},
    {QMF_ERCD_OVER_DATAOFFSET, "QMF_ERCD_OVER_DATAOFFSET"},
    {QMF_ERCD_OVER_DURATION, "QMF_ERCD_OVER_DURATION"},
    {QMF_ERCD_STBL, "QMF_ERCD_STBL"},
    {QMF_ERCD_OVER_SAMPLENUM, "QMF_ERCD_OVER_SAMPLENUM"},
    {QMF_ERCD_FORMATTYPE, "QMF_ERCD_FORMATTYPE"},
    {QMF_ERCD_PRFL_FEATURENUM, "QMF_ERCD_PRFL_FEATURENUM"},
    {QMF_ERCD_NOTFOUND, "QMF_ERCD_NOTFOUND"},
    {QMF_ERCD_FORMAT, "QMF_ERCD_FORMAT"},
    {QMF_ERCD_MOVIE_TIME, "QMF_ERCD_MOVIE_TIME"},
    {QMF_ERCD_NONPLAY_TRACK, "QMF_ERCD_NONPLAY_TRACK"},
    {QMF_ERCD_MUTE_TRACK, "QMF_ERCD_MUTE_TRACK"},
    {QMF_ERCD_MOVIE_NOSAMPLE, "QMF_ERCD_MOVIE_NOSAMPLE"},
    {QMF_ERCD_SAMPLENO, "QMF_ERCD_SAMPLENO"},
    {QMF_ERCD_SAMPLE_READINFO, "QMF_ERCD_SAMPLE_READINFO"},
    {QMF_ERCD_TRACKNO, "QMF_ERCD_TRACKNO"},
    {QMF_ERCD_SAMPLEDESNO, "QMF_ERCD_SAMPLEDESNO"},
    {QMF_ERCD_UNKNOWNATOM, "QMF_ERCD_UNKNOWNATOM"},
    {QMF_ERCD_INDEXNO, "QMF_ERCD_INDEXNO"},
    {QMF_ERCD_NOMOOV, "QMF_ERCD_NOMOOV"},
    {QMF_ERCD_FRAGMENTNO, "QMF_ERCD_FRAGMENTNO"},
};

// The atomic_ref makes the increment of a plain UInt32 indivisible, so two threads that allocate
// at once lose no count. Relaxed order is enough because the counter guards no other data.
void count_up(UInt32* counter) {
    std::atomic_ref<UInt32>(*counter).fetch_add(1, std::memory_order_relaxed);
}

// Of the years divisible by 4, the centuries count as leap only when divisible by 400. For 1900
// the remainder is 300, so it is a common year; for 2000 it is 0, so it is a leap year.
bool is_leap(UInt32 year) {
    UInt32 century = year % 400;
    return year % 4 == 0 && century != 100 && century != 200 && century != 300;
}

const UInt8 s_monthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// The month must be 1 to 12, since month - 1 indexes the table without a check. The callers test
// it first or cannot get past December.
UInt32 month_days(UInt32 month, UInt32 year) {
    return month == 2 && is_leap(year) ? 29 : s_monthDays[month - 1];
}

}  // namespace

// A linear search. The result points to static text, so the caller must not free it.
const char* qmf_ResultName(UInt32 result) {
    for (const ResultName& row : s_resultNames) {
        if (row.m_code == result) return row.mp_name;
    }
    return "error...";
}

// Successes alone are counted, so mallocCounter minus freeCounter is the number of live blocks,
// provided that blocks from here and from qmf_Calloc go back through qmf_Free.
void* qmf_Malloc(size_t size) {
    void* memory = qmf_port_Malloc(size);
    if (memory != nullptr) count_up(&mallocCounter);
    return memory;
}

void* qmf_Calloc(size_t size) {
    void* memory = qmf_port_Calloc(size);
    if (memory != nullptr) count_up(&mallocCounter);
    return memory;
}

// Null is turned away before the count, so callers can pass a pointer that may be null and ignore
// the result without upsetting the balance.
UInt32 qmf_Free(void* memory) {
    if (memory == nullptr) return QMF_ICD_FAIL;
    count_up(&freeCounter);
    qmf_port_Free(memory);
    return 0;
}

// Source and destination may overlap. A source that does not fit is refused whole, not cut short,
// and null pointers are refused even when count is 0 because that test comes first.
UInt32 qmf_MemMove(void* destination, UInt32 destinationSize, const void* source, UInt32 count) {
    if (destination == nullptr || source == nullptr || destinationSize < count) return QMF_ERCD_INVALID_PARAM;
    if (count == 0 || destination == source) return 0;
    std::memmove(destination, source, count);
    return 0;
}

// Adds the terms one by one and stops at the first carry out of 64 bits. With a = 2^64 - 1 and b =
// 1 the first step wraps to 0 and reports the error. Pass 0 for terms not needed.
UInt32 qmf_CheckAdd64(UInt64 a, UInt64 b, UInt64 c, UInt64 d, UInt64 e) {
    UInt64 sum = a;
    for (UInt64 value : {b, c, d, e}) {
        if (__builtin_add_overflow(sum, value, &sum)) return QMF_ERCD_OVER_DATAOFFSET;
    }
    return 0;
}

// The sum itself can wrap to a small number, so the test of its upper half is not enough. With a =
// 2^64 - 1 and b = 2 the sum is 1 and passes that test; qmf_CheckAdd64 then catches the carry.
UInt32 qmf_CheckAdd32(UInt64 a, UInt64 b, UInt64 c, UInt64 d, UInt64 e) {
    UInt64 sum = a + b + c + d + e;
    if ((sum >> 32) != 0) return QMF_ERCD_OVER_DATAOFFSET;
    return qmf_CheckAdd64(a, b, c, d, e);
}

// Adds whole years, then whole days, then the time of day in 64 bits. A failure after the first
// test still writes *seconds: the sum reached so far for a bad field, 0xFFFFFFFF for a date out of
// range. Callers must therefore look at the result before they use the value.
UInt32 qmf_DateTimeToSeconds(const qmf_DateTime* dateTime, UInt32* seconds) {
    if (dateTime == nullptr || seconds == nullptr || dateTime->m_year < 1904) return QMF_ICD_FAIL;
    UInt64 total = 0;
    *seconds = 0;
    for (UInt32 year = 1904; year < dateTime->m_year; ++year) {
        // 0xFE1D7AFF is 0xFFFFFFFF less the 31622400 seconds of a leap year, so a total above it
        // might not have room for one more year. The year 2040 is the last to get through this
        // loop; 2041 and later stop here.
        if (total > 0xFE1D7AFFull) {
            *seconds = 0xFFFFFFFF;
            return QMF_ICD_FAIL;
        }
        total += is_leap(year) ? 31622400u : 31536000u;
    }
    *seconds = static_cast<UInt32>(total);
    UInt32 month = dateTime->m_month;
    if (month < 1 || month > 12) return QMF_ICD_FAIL;
    // The month has to be checked before this line, because month_days would index outside its
    // table otherwise.
    if (dateTime->m_day == 0 || dateTime->m_day > month_days(month, dateTime->m_year)) return QMF_ICD_FAIL;
    // Counts the days before the given one. For 1 March 1904 this is 0 + 31 + 29 = 60.
    UInt32 days = dateTime->m_day - 1;
    for (UInt32 m = 1; m < month; ++m) days += month_days(m, dateTime->m_year);
    total += UInt64{days} * 86400;
    if (dateTime->m_hour > 23 || dateTime->m_minute > 59 || dateTime->m_second > 59) {
        *seconds = static_cast<UInt32>(total);
        return QMF_ICD_FAIL;
    }
    total += UInt64{dateTime->m_hour} * 3600 + UInt64{dateTime->m_minute} * 60 + dateTime->m_second;
    // The year 2040 passes the loop above but does not fit whole: 6 February 2040, 06:28:15, gives
    // 0xFFFFFFFF, and one second more is refused here.
    if (total > 0xFFFFFFFFull) {
        *seconds = 0xFFFFFFFF;
        return QMF_ICD_FAIL;
    }
    *seconds = static_cast<UInt32>(total);
    return 0;
}

// The reverse of qmf_DateTimeToSeconds; it accepts any 32-bit value but needs a non-null dateTime.
// For 5184000 there are 60 days and no rest: January takes 31, February 1904 takes 29, and 0 days
// are left, which is 1 March.
UInt32 qmf_SecondsToDateTime(UInt32 seconds, qmf_DateTime* dateTime) {
    UInt32 days = seconds / 86400;
    UInt32 rest = seconds % 86400;
    UInt32 year = 1904;
    for (;;) {
        UInt32 length = is_leap(year) ? 366 : 365;
        if (days < length) break;
        days -= length;
        ++year;
    }
    UInt32 month = 1;
    // The days left are fewer than the year has, so the loop ends by month 12 and the table index
    // stays in range.
    while (days >= month_days(month, year)) {
        days -= month_days(month, year);
        ++month;
    }
    dateTime->m_year = static_cast<UInt16>(year);
    dateTime->m_month = static_cast<UInt16>(month);
    dateTime->m_day = static_cast<UInt16>(days + 1);
    dateTime->m_hour = static_cast<UInt16>(rest / 3600);
    dateTime->m_minute = static_cast<UInt16>(rest % 3600 / 60);
    dateTime->m_second = static_cast<UInt16>(rest % 60);
    return 0;
}

// ---- paged array --------------------------------------------------------------------------------------

namespace {

// Walks from the nearer end: with 4 pages, pages 0 and 1 are reached from the front, 2 and 3 from
// the back. An empty array gives null, but in any other a page number past the end gives the last
// page, so callers check the index first.
qmf_Page* find_page(const qmf_PagedArray* array, UInt32 p) {
    if (p < (array->m_pageCount + 1) / 2) {
        qmf_Page* page = array->mp_first;
        for (UInt32 i = 0; i < p && page != nullptr; ++i) page = page->mp_next;
        return page;
    }
    qmf_Page* page = array->mp_last;
    for (UInt32 i = array->m_pageCount - 1; i > p && page != nullptr; --i) page = page->mp_prev;
    return page;
}

// With 4 elements of 12 bytes to a page, index 6 is page 1, offset 24. The pointer leads into the
// page itself and dies when that page is freed.
UInt8* element_at(const qmf_PagedArray* array, UInt32 index) {
    qmf_Page* page = find_page(array, index / array->m_perPage);
    UInt32 offset = (index % array->m_perPage) * array->m_elementSize;
    if (page == nullptr || offset + array->m_elementSize > page->m_byteSize) return nullptr;
    return page->mp_bytes + offset;
}

// Both blocks are obtained before a link or total changes, so a failure leaves the array as it
// was. The new bytes are not cleared; they hold no elements until the count covers them.
UInt32 add_page(qmf_PagedArray* array) {
    auto* page = static_cast<qmf_Page*>(qmf_port_Calloc(sizeof(qmf_Page)));
    if (page == nullptr) return QMF_ERCD_MALLOC;
    page->m_byteSize = array->m_elementSize * array->m_perPage;
    page->mp_bytes = static_cast<UInt8*>(qmf_port_Malloc(page->m_byteSize));
    if (page->mp_bytes == nullptr) {
        qmf_port_Free(page);
        return QMF_ERCD_MALLOC;
    }
    page->mp_prev = array->mp_last;
    if (array->mp_last != nullptr) array->mp_last->mp_next = page;
    else array->mp_first = page;
    array->mp_last = page;
    ++array->m_pageCount;
    array->m_capacity += array->m_perPage;
    return 0;
}

}  // namespace

// Makes the header alone; count and capacity are both 0, so the first Append or Insert brings the
// first page. A zero perPage would later be a divisor.
UInt32 qmf_PagedArray_Create(UInt32 elementSize, UInt32 perPage, qmf_PagedArray** array) {
    if (elementSize == 0 || perPage == 0) return QMF_ERCD_INVALID_PARAM;
    auto* created = static_cast<qmf_PagedArray*>(qmf_port_Calloc(sizeof(qmf_PagedArray)));
    if (created == nullptr) return QMF_ERCD_MALLOC;
    created->m_elementSize = elementSize;
    created->m_perPage = perPage;
    *array = created;
    return 0;
}

UInt32 qmf_PagedArray_GetCount(const qmf_PagedArray* array, UInt32* count) {
    *count = array->m_count;
    return 0;
}

UInt32 qmf_PagedArray_Get(const qmf_PagedArray* array, UInt32 index, void* element) {
    if (index >= array->m_count) return QMF_ICD_ARRAY_INDEX;
    UInt8* at = element_at(array, index);
    if (at == nullptr) return QMF_ICD_ARRAY_INDEX;
    std::memcpy(element, at, array->m_elementSize);
    return 0;
}

// Replaces an existing element; an index equal to the count is refused, not taken as an append.
UInt32 qmf_PagedArray_Set(qmf_PagedArray* array, UInt32 index, const void* element) {
    if (index >= array->m_count) return QMF_ICD_ARRAY_INDEX;
    UInt8* at = element_at(array, index);
    if (at == nullptr) return QMF_ICD_ARRAY_INDEX;
    std::memcpy(at, element, array->m_elementSize);
    return 0;
}

// The count goes up before the store because qmf_PagedArray_Set refuses an index at or past it.
UInt32 qmf_PagedArray_Append(qmf_PagedArray* array, const void* element) {
    if (array->m_count == array->m_capacity && add_page(array) != 0) return QMF_ERCD_MALLOC;
    ++array->m_count;
    return qmf_PagedArray_Set(array, array->m_count - 1, element);
}

// Opens a slot by moving the later elements up by one; an index equal to the count appends. With 4
// to a page and 6 elements, an insert at 1 first shifts page 1, then brings the last element of
// page 0 to its front, then shifts page 0 from slot 1.
UInt32 qmf_PagedArray_Insert(qmf_PagedArray* array, UInt32 index, const void* element) {
    if (index > array->m_count) return QMF_ICD_ARRAY_INDEX;
    if (array->m_count == array->m_capacity && add_page(array) != 0) return QMF_ERCD_MALLOC;
    ++array->m_count;
    const UInt32 size = array->m_elementSize;
    const UInt32 pageBytes = size * array->m_perPage;
    UInt32 target = index / array->m_perPage;
    qmf_Page* page = array->mp_last;
    // Runs from the last page back, so that a page's last element is saved in the next page before
    // its own shift overwrites it.
    for (UInt32 p = array->m_pageCount - 1; p > target; --p, page = page->mp_prev) {
        std::memmove(page->mp_bytes + size, page->mp_bytes, pageBytes - size);
        std::memcpy(page->mp_bytes, page->mp_prev->mp_bytes + pageBytes - size, size);
    }
    UInt32 offset = (index % array->m_perPage) * size;
    std::memmove(page->mp_bytes + offset + size, page->mp_bytes + offset, pageBytes - offset - size);
    std::memcpy(page->mp_bytes + offset, element, size);
    return 0;
}

// Runs forward, unlike Insert: a page takes the first element of the next one before that page
// shifts down and overwrites it. Slots past the count are moved too, but they hold no elements.
UInt32 qmf_PagedArray_Remove(qmf_PagedArray* array, UInt32 index) {
    if (index >= array->m_count) return QMF_ICD_ARRAY_INDEX;
    --array->m_count;
    const UInt32 size = array->m_elementSize;
    const UInt32 pageBytes = size * array->m_perPage;
    qmf_Page* page = find_page(array, index / array->m_perPage);
    UInt32 offset = (index % array->m_perPage) * size;
    std::memmove(page->mp_bytes + offset, page->mp_bytes + offset + size, pageBytes - offset - size);
    for (; page->mp_next != nullptr; page = page->mp_next) {
        qmf_Page* next = page->mp_next;
        std::memcpy(page->mp_bytes + pageBytes - size, next->mp_bytes, size);
        std::memmove(next->mp_bytes, next->mp_bytes + size, pageBytes - size);
    }
    // Frees the tail once a whole page is spare: with 4 to a page and 2 pages, going from 5
    // elements to 4 leaves 8 - 4 = 4 spare slots. One page is kept even at count 0, so
    // last->mp_prev is not null in the loop.
    while (array->m_pageCount > 1 && array->m_capacity - array->m_count >= array->m_perPage) {
        qmf_Page* last = array->mp_last;
        array->mp_last = last->mp_prev;
        array->mp_last->mp_next = nullptr;
        qmf_port_Free(last->mp_bytes);
        qmf_port_Free(last);
        --array->m_pageCount;
        array->m_capacity -= array->m_perPage;
    }
    return 0;
}

// Frees pages and header but does not look into the elements; memory they point to must be
// released beforehand.
void qmf_PagedArray_Destroy(qmf_PagedArray* array) {
    if (array == nullptr) return;
    qmf_Page* page = array->mp_first;
    while (page != nullptr) {
        qmf_Page* next = page->mp_next;
        qmf_port_Free(page->mp_bytes);
        qmf_port_Free(page);
        page = next;
    }
    qmf_port_Free(array);
}
