/*
 * Turns a recording media's events into binary log records. Each Put method builds a sub id from
 * its record type's base, a code and the bits of the log kind, and splits or masks its values into
 * 16-bit data words. Filter callbacks first pass through a table per filter that maps event
 * numbers to compact record codes. The object holds no state but its kind.
 */
#include "mpr/recorder/rec_log.h"

#include <cstddef>

#include "mpr/utils/mpr_log.h"

namespace rec_log {
struct EventCode {
    UInt32 event;
    UInt32 code;
};
constexpr UInt32 kOther = 14;
constexpr EventCode kEncoder[] = {{3, 1}, {5, 3}, {7, 6}, {8, 7}, {9, 5}};
constexpr EventCode kMux[] = {{4, 3}, {5, 6}, {6, 7}, {7, 4}};
constexpr EventCode kWriter[] = {{0x1001, 1}, {0x1002, 2}, {0x1003, 3}, {0x1004, 6},
                                 {0x1005, 7}, {0x2001, 4}, {0x2003, 5}, {0x2005, 8}};
constexpr EventCode kEtc[] = {{0, 8}, {1, 8}, {2, 9}};
constexpr EventCode kThumbnailWriter[] = {{4, 1}, {5, 3}, {6, 6}};

// An event missing from its table still leaves a record: encoder event 4 has no entry, so it is
// logged as 0x10 + 14 = 0x1E.
template <size_t N>
UInt32 look_up(const EventCode (&table)[N], UInt32 event) {
    for (const EventCode& e : table)
        if (e.event == event) return e.code;
    return kOther;
}
}  // namespace rec_log
using namespace rec_log;

UInt32 RecLog::Sub(UInt32 sub) const {
    if (m_kind == 1) return sub | 0x4000;
    if (m_kind == 2) return sub | 0x8000;
    return sub;
}

void RecLog::PutState(UInt32 from, UInt32 to) const {
    log::Put(kMaskTrace, kMain, Sub(0x200), from & 0xFFFF, to & 0xFFFF, 0);
}

// The mask keeps the id within 0x300-0x3FF, clear of the filter records at 0x400.
void RecLog::PutCallback(UInt32 id) const { log::Put(kMaskTrace, kMain, Sub(0x300 + (id & 0xFF)), 0, 0, 0); }

// The thumbnail recording has one filter, its writer: its records are of their own class.
void RecLog::PutFilterCallback(UInt32 target, UInt32 event, UInt32 code, UInt32 state) const {
    const UInt32 kindCode = m_kind == 2 ? ThumbnailWriterCode(event) : FilterCode(target, event);
    log::Put(kMaskTrace, kMain, Sub(0x400 + kindCode), code >> 16, code & 0xFFFF, state & 0xFFFF);
}

UInt32 RecLog::ThumbnailWriterCode(UInt32 event) { return 0x80 + look_up(kThumbnailWriter, event); }

void RecLog::PutInfo(UInt32 code, UInt32 a, UInt32 b, UInt32 c) const {
    log::Put(kMaskTrace, kMain, Sub(0x500 + (code & 0xFF)), a & 0xFFFF, b & 0xFFFF, c & 0xFFFF);
}

void RecLog::PutStep(UInt32 code, UInt32 value, UInt32 place) const {
    log::Put(kMaskStep, kMain, Sub(0x600 + (code & 0xFF)), value >> 16, value & 0xFFFF, place & 0xFFFF);
}

// Example for kind 0: writer event 0x2001 gives 0x30 + 4 = 0x34, which PutFilterCallback writes as
// sub id 0x434.
UInt32 RecLog::FilterCode(UInt32 target, UInt32 event) {
    switch (target) {
    case 1: return 0x10 + look_up(kEncoder, event);
    case 2: return 0x20 + look_up(kMux, event);
    case 3: return 0x30 + look_up(kWriter, event);
    case 4: return 0x40 + look_up(kEtc, event);
    default: return 0;
    }
}
