/*
 * Console output is formatted here for one tagged channel and handed to MonLib, with the channel's
 * flag deciding whether anything appears. Simple prints pass the flag along, while those that
 * build output from several raw MonLib calls test it once at the top. The Ln and Sp forms add a
 * line end or a space to the base print, and the tagged and error lines are put together from the
 * same small prints. Dump also pauses through WaitOutput as it goes.
 */
#include "mpr/utils/mon_ctrl.h"

#include <cstring>

#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_util_str.h"

MonCtrl::MonCtrl(const char* tag, bool enable) : mp_tag(tag), m_enable(enable) {}
MonCtrl::~MonCtrl() = default;

void MonCtrl::PutStr(const char* text) const { MonLib::PutStr(text, m_enable); }
void MonCtrl::PutStrLn(const char* text) const {
    PutStr(text);
    PutCrLf();
}
void MonCtrl::PutStrSp(const char* text) const {
    PutStr(text);
    PutSpace();
}

void MonCtrl::PutStrWidth(const char* text, UInt32 n) const {
    // The calls below do not pass the flag, so this test is what keeps a disabled channel silent.
    if (!m_enable) return;
    UInt32 i = 0;
    // A null text counts as empty and gives n blanks.
    for (; text != nullptr && i < n && text[i] != '\0'; ++i) MonLib::PutChar(text[i]);
    for (; i < n; ++i) MonLib::PutChar(' ');
}

void MonCtrl::PutDec(UInt32 value) const { MonLib::PutDec(value, m_enable); }
void MonCtrl::PutDecLn(UInt32 value) const {
    PutDec(value);
    PutCrLf();
}
void MonCtrl::PutDecSp(UInt32 value) const {
    PutDec(value);
    PutSpace();
}

void MonCtrl::PutDecWidth(UInt32 n, UInt32 value) const {
    if (!m_enable) return;
    // Room for the ten digits of 4,294,967,295 and the closing zero. With n = 4, 37 prints as
    // 0037, while 12345 prints whole.
    char digits[11];
    MprUtil_UIntToDec(value, digits);
    for (UInt32 i = static_cast<UInt32>(std::strlen(digits)); i < n; ++i) MonLib::PutChar('0');
    MonLib::PutStr(digits);
}
void MonCtrl::PutDecWidthLn(UInt32 n, UInt32 value) const {
    PutDecWidth(n, value);
    PutCrLf();
}
void MonCtrl::PutDecWidthSp(UInt32 n, UInt32 value) const {
    PutDecWidth(n, value);
    PutSpace();
}

void MonCtrl::PutHex(UInt32 n, UInt32 value) const { MonLib::PutHex(n, value, m_enable); }
void MonCtrl::PutHexLn(UInt32 n, UInt32 value) const {
    PutHex(n, value);
    PutCrLf();
}
void MonCtrl::PutHexSp(UInt32 n, UInt32 value) const {
    PutHex(n, value);
    PutSpace();
}

void MonCtrl::PutChar(int c) const { MonLib::PutChar(c, m_enable); }
void MonCtrl::PutSpace() const { MonLib::PutSpace(m_enable); }
void MonCtrl::PutCrLf() const { MonLib::PutCrLf(m_enable); }
void MonCtrl::PutFewArgs() const { MonLib::PutFewArgs(m_enable); }

void MonCtrl::PutBool(bool flag) const { PutStr(flag ? "true" : "false"); }

void MonCtrl::PutHex0x(UInt32 value) const {
    PutStr("0x");
    PutHex(8, value);
}

void MonCtrl::PutDecRight(UInt32 width, UInt32 value) const {
    if (!m_enable) return;
    // Each power of ten above the value stands for one missing digit. Width 5 and value 42: 100,
    // 1000 and 10000 give three blanks, then the two digits. 64 bits are needed because width 11
    // compares with 10^10, beyond 32 bits.
    UInt64 power = 10;
    for (UInt32 i = 1; i < width; ++i, power *= 10) {
        if (value < power) PutChar(' ');
    }
    PutDec(value);
}

void MonCtrl::PutTaggedLine(const char* text, bool lineEnd) const {
    PutTag();
    PutStr(text);
    if (lineEnd) PutCrLf();
}

void MonCtrl::PutErrorPrefix() const {
    PutTag();
    PutStr("### Error ### ");
}

void MonCtrl::PutErrorMsg(const char* text, bool lineEnd) const {
    PutErrorPrefix();
    PutStr(text);
    if (lineEnd) PutCrLf();
}

void MonCtrl::PutTaggedError(const char* text, UInt32 code) const {
    PutErrorPrefix();
    PutStr(text);
    PutStr(", ErrorCode = ");
    PutHex0x(code);
    PutCrLf();
}

void MonCtrl::PutTag() const {
    if (!m_enable) return;
    MonLib::PutChar('[');
    MonLib::PutStr(mp_tag);
    MonLib::PutChar(']');
}

// No blank is put between the tag and the text, so a text that wants one must begin with it.
void MonCtrl::Log(const char* text) const {
    PutTag();
    PutStr(text);
    PutCrLf();
}

void MonCtrl::LogDec(const char* text, UInt32 value) const {
    PutTag();
    PutStr(text);
    PutDec(value);
    PutCrLf();
}

void MonCtrl::LogHex(const char* text, UInt32 n, UInt32 value) const {
    PutTag();
    PutStr(text);
    PutHex(n, value);
    PutCrLf();
}

int MonCtrl::WaitOutput() const {
    if (!m_enable) return 0;
    MonLib::WaitOutput();
    return 100;
}

// Only data is read; address serves for the display and the alignment. Address 0x1005 with 20
// bytes gives a line at 0x1000 with 11 bytes from column +5, then one at 0x1010 with 9.
void MonCtrl::Dump(UInt32 address, const void* data, UInt32 length, bool withHeader) const {
    if (!m_enable || length == 0) return;
    const auto* bytes = static_cast<const UInt8*>(data);
    UInt32 lead = address & 0xF;  // uncovered positions before the first byte
    UInt32 line = 0;
    UInt32 done = 0;
    UInt32 lineAddress = address & ~0xFu;
    while (done < length) {
        // The heading comes back every 16 lines, in step with the wait at the end of the loop.
        if (withHeader && line % 16 == 0) {
            MonLib::PutStr(" Address  | +0 +1 +2 +3 +4 +5 +6 +7 +8 +9 +A +B +C +D +E +F | 0123456789ABCDEF\r\n");
            MonLib::PutStr("----------+-------------------------------------------------+-----------------\r\n");
        }
        // Only the first line can start part-way; later ones begin at column 0.
        UInt32 first = line == 0 ? lead : 0;
        UInt32 count = 16 - first;
        if (count > length - done) count = length - done;
        MonLib::PutChar(' ');
        MonLib::PutHex(8, lineAddress);
        MonLib::PutStr(" | ");
        for (UInt32 i = 0; i < 16; ++i) {
            if (i >= first && i < first + count) {
                // Column i holds byte i - first of this line, and done counts the bytes of the
                // lines before.
                MonLib::PutHex(2, bytes[done + i - first]);
                MonLib::PutChar(' ');
            } else {
                MonLib::PutStr("   ");
            }
        }
        MonLib::PutStr("| ");
        for (UInt32 i = 0; i < 16; ++i) {
            if (i >= first && i < first + count) {
                UInt8 c = bytes[done + i - first];
                MonLib::PutChar(MprUtil_IsPrint(c) ? c : '.');
            } else {
                MonLib::PutChar(' ');
            }
        }
        MonLib::PutCrLf();
        done += count;
        lineAddress += 16;
        ++line;
        if (line % 16 == 0) WaitOutput();
    }
    WaitOutput();
}
