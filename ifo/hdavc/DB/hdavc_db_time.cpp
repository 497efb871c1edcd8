/*
 * Converts between packed bytes and plain records by moving four-bit digits and single bits,
 * without checking ranges. Encoding and decoding mirror each other, so a change to one side's
 * layout must be made on the other too.
 */
#include "ifo/hdavc/DB/hdavc_db_time.h"

namespace {
// Two digits into one byte: only the low four bits of each digit value reach its nibble.
void put_digits(UInt8* byte, UInt32 high, UInt32 low) {
    hdAvcIfo_Util::SetBits8(4, 4, high & 0xf, byte);
    hdAvcIfo_Util::SetBits8(0, 4, low & 0xf, byte);
}
// A nibble above 9 is not refused: 0x59 gives 59, but 0xff gives 165.
UInt32 two_digits(UInt8 byte) { return 10 * hdAvcIfo_Util::GetBits8(4, 4, byte) + hdAvcIfo_Util::GetBits8(0, 4, byte); }
}  // namespace

void hdAvcIfo_DbTimeUtil::EncodeDateTime(UInt8* p, const DateTimeRecord* r) {
    if (p == nullptr || r == nullptr) return;
    // The year takes two bytes, so 2024 becomes 0x20 0x24. It must stay within 0 to 9999 to
    // survive the way back.
    put_digits(&p[0], r->year / 1000, r->year % 1000 / 100);
    put_digits(&p[1], r->year % 100 / 10, r->year % 10);
    const UInt32 fields[5] = {r->month, r->day, r->hour, r->minute, r->second};
    for (UInt32 i = 0; i < 5; ++i) put_digits(&p[2 + i], fields[i] / 10, fields[i] % 10);
}

void hdAvcIfo_DbTimeUtil::DecodeDateTime(const UInt8* p, DateTimeRecord* r) {
    if (p == nullptr || r == nullptr) return;
    r->year = 100 * two_digits(p[0]) + two_digits(p[1]);
    r->month = two_digits(p[2]);
    r->day = two_digits(p[3]);
    r->hour = two_digits(p[4]);
    r->minute = two_digits(p[5]);
    r->second = two_digits(p[6]);
}

void hdAvcIfo_DbTimeUtil::EncodeTimeZone(UInt8* p, const TimeZoneRecord* r) {
    if (p == nullptr || r == nullptr) return;
    hdAvcIfo_Util::SetBits8(6, 1, r->dst, p);
    hdAvcIfo_Util::SetBits8(5, 1, r->negative, p);
    // Four bits hold 0 to 15 hours. Nine hours alone gives 0x12, and five and a half gives 0x0b.
    hdAvcIfo_Util::SetBits8(1, 4, r->hours, p);
    hdAvcIfo_Util::SetBits8(0, 1, r->halfHour, p);
}

void hdAvcIfo_DbTimeUtil::DecodeTimeZone(const UInt8* p, TimeZoneRecord* r) {
    if (p == nullptr || r == nullptr) return;
    r->dst = static_cast<UInt8>(hdAvcIfo_Util::GetBits8(6, 1, *p));
    r->negative = static_cast<UInt8>(hdAvcIfo_Util::GetBits8(5, 1, *p));
    r->hours = static_cast<UInt8>(hdAvcIfo_Util::GetBits8(1, 4, *p));
    r->halfHour = static_cast<UInt8>(hdAvcIfo_Util::GetBits8(0, 1, *p));
}
