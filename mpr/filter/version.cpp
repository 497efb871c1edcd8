/*
 * Serves version and build-day numbers as BCD bytes, one at a time by type number or as a six-byte
 * record. The values are parsed from separate short constants and not from the banner string, so
 * both must be changed together. Malformed text yields 0, which cannot be told from a real zero.
 */
#include "mpr/filter/version.h"

#include <cstring>

const char* const Version::ver = "ver.1.01/4.00 for FLASH/VX,AVCHD/MP4,AVI  Mar 11 2010, 16:37:24";
const UInt8 Version::pdb_varsel_ver[4] = {0x0D, 0x02, 0x00, 0xF2};

namespace {

const char kVersionMonths[12][4] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

UInt8 version_digit(char c) {
    // A character that is not a digit counts as 0, so "1x" gives 0x10.
    int v = c - '0';
    return v >= 0 && v <= 9 ? static_cast<UInt8>(v) : 0;
}

// One or two digits as two BCD nibbles; 0 for none or more than two.
UInt8 version_digits(const char* text, size_t n) {
    if (n == 0 || n > 2) return 0;
    return n == 1 ? version_digit(text[0]) : static_cast<UInt8>(version_digit(text[0]) << 4 | version_digit(text[1]));
}

// The parts of the banner: "ver.1.01/4.00 for ...  Mar 11 2010, ...".
const char kVersionCore[] = "1.01";
const char kVersionFormat[] = "4.00";
const char kVersionDay[] = "11";
const char kVersionMonth[] = "Mar";
const char kVersionYear[] = "10";

}  // namespace

UInt8 Version::MajorPart(const char* text) {
    if (text == nullptr) return 0;
    const char* dot = std::strchr(text, '.');
    size_t n = dot != nullptr ? static_cast<size_t>(dot - text) : std::strlen(text);
    return version_digits(text, n);
}

UInt8 Version::MinorPart(const char* text) {
    if (text == nullptr) return 0;
    const char* dot = std::strchr(text, '.');
    if (dot == nullptr) return 0;
    // Takes everything after the first dot: "1.01" gives 0x01, but "1.2.3" leaves three characters
    // and gives 0.
    return version_digits(dot + 1, std::strlen(dot + 1));
}

// Tens go to the high nibble and units to the low one: 12 becomes 1 * 16 + 2, which is 0x12.
UInt8 Version::Bcd(UInt32 n) { return n >= 1 && n <= 99 ? static_cast<UInt8>(n / 10 * 16 + n % 10) : 0; }

UInt8 Version::MonthBcd(const char* name) {
    if (name == nullptr || std::strlen(name) != 3) return 0;
    for (UInt32 i = 0; i < 12; ++i)
        if (std::strcmp(name, kVersionMonths[i]) == 0) return Bcd(i + 1);
    return 0;
}

UInt8 Version::GetVersion(UInt32 type) {
    switch (type) {
    case 0: return MajorPart(kVersionCore);
    case 1: return MinorPart(kVersionCore);
    case 2: return MajorPart(kVersionFormat);
    case 3: return MinorPart(kVersionFormat);
    // The fixed length needs a two-character constant; "5" would take its terminator as the second
    // digit and give 0x50.
    case 9: return version_digits(kVersionDay, 2);
    case 10: return MonthBcd(kVersionMonth);
    case 11: return version_digits(kVersionYear, 2);
    case 12:
    case 13:
    case 14:
    // Types 12 to 15 map to bytes 0 to 3 of the array.
    case 15: return pdb_varsel_ver[type - 12];
    default: return 0;
    }
}

// The caller provides room for six bytes; each is written on every call.
void Version::GetVersionRecord(UInt8 out[6]) {
    out[0] = MajorPart("6");
    out[1] = 0;
    out[2] = MajorPart(kVersionCore);
    out[3] = MinorPart(kVersionCore);
    out[4] = MajorPart(kVersionFormat);
    out[5] = MinorPart(kVersionFormat);
}
