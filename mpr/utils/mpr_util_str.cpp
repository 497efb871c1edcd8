/*
 * Converts between characters, text and 32-bit numbers by plain ASCII arithmetic, independent of
 * the C library's locale. The hex parsers rest on MprUtil_HexDigitValue, whose -1 marks a bad
 * digit and also ends a number; the printers fill the caller's buffer and return it. A text
 * without digits parses to 0, just as "0" does, so a caller that must tell them apart has to look
 * at the text first. No state is kept between calls.
 */
#include "mpr/utils/mpr_util_str.h"

bool MprUtil_IsSpace(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool MprUtil_IsDigit(int c) { return c >= '0' && c <= '9'; }
bool MprUtil_IsPrint(int c) { return c >= 32 && c <= 126; }
int MprUtil_ToUpper(int c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

int MprUtil_HexDigitValue(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

char MprUtil_HexChar(UInt32 value) {
    value &= 0xF;
    return static_cast<char>(value < 10 ? '0' + value : 'A' + value - 10);
}

UInt8 MprUtil_HexPairToByte(const char* text) {
    // An empty text ends at its first character: the second is not read but counts as
    // the terminator would.
    int low = text[0] != '\0' ? MprUtil_HexDigitValue(text[1]) : -1;
    // Masking turns the -1 of a bad digit into 0xF: "4G" gives 0x4F and an empty text 0xFF.
    return static_cast<UInt8>(((MprUtil_HexDigitValue(text[0]) & 0xF) << 4) | (low & 0xF));
}

UInt8 MprUtil_HexPairToByteFast(const char* text) {
    auto nibble = [](char c) { return c <= '9' ? c - '0' : c - 'A' + 10; };
    return static_cast<UInt8>((nibble(text[0]) << 4) | (nibble(text[1]) & 0xF));
}

int MprUtil_StrCaseCmp(const char* a, const char* b) {
    for (;; ++a, ++b) {
        auto ca = static_cast<unsigned char>(*a);
        auto cb = static_cast<unsigned char>(*b);
        // Folded characters decide equality, but the raw ones are subtracted: "a" against "B"
        // gives 97 - 66 = 31, where MprUtil_StrNCaseCmp gives 65 - 66 = -1.
        if (MprUtil_ToUpper(ca) != MprUtil_ToUpper(cb)) return ca - cb;
        if (ca == 0) return 0;
    }
}

int MprUtil_StrNCaseCmp(const char* a, const char* b, UInt32 n) {
    for (UInt32 i = 0; i < n; ++i) {
        int ca = MprUtil_ToUpper(static_cast<unsigned char>(a[i]));
        int cb = MprUtil_ToUpper(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca - cb;
        if (ca == 0) return 0;
    }
    return 0;
}

UInt32 MprUtil_HexToInt(const char* text) {
    UInt32 value = 0;
    for (int digit; (digit = MprUtil_HexDigitValue(static_cast<unsigned char>(*text))) >= 0; ++text) {
        value = (value << 4) | static_cast<UInt32>(digit);
    }
    return value;
}

UInt32 MprUtil_DecToInt(const char* text) {
    UInt32 value = 0;
    for (; MprUtil_IsDigit(static_cast<unsigned char>(*text)); ++text) value = value * 10 + static_cast<UInt32>(*text - '0');
    return value;
}

char* MprUtil_UIntToHex(UInt32 digits, UInt32 value, char* buffer) {
    // Fills from the right, lowest nibble first: 2 digits of 0x1A5 give "A5". From the ninth digit
    // on a zero is passed, because shifting a 32-bit value by 32 or more is undefined.
    for (UInt32 i = 0; i < digits; ++i) buffer[digits - 1 - i] = MprUtil_HexChar(i < 8 ? value >> (4 * i) : 0);
    buffer[digits] = '\0';
    return buffer;
}

char* MprUtil_UIntToDec(UInt32 value, char* buffer) {
    char reversed[10];
    int n = 0;
    // The body runs once even for 0, which therefore prints as "0". Digits come out lowest first,
    // 120 as 0, 2, 1, hence the reversal below.
    do {
        reversed[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (int i = 0; i < n; ++i) buffer[i] = reversed[n - 1 - i];
    buffer[n] = '\0';
    return buffer;
}
