/*
 * Turns the cache's print requests into MonLib calls, handing over the channel's flag as the
 * on/off argument instead of branching around the output. Lines are built from small pieces, as
 * LineHex does with Tag, Str, Hex and CrLf. The flag is read anew for each piece, so a change made
 * halfway through a line cuts that line.
 */
#include "mpr/filter/read/cache/stream_cache_mon.h"

#include "mpr/filter/read/cache/cache_db.h"
#include "mpr/utils/mon_lib.h"

bool StreamCacheMon::mb_errFlg = false;
bool StreamCacheMon::mb_msgFlg = false;
bool StreamCacheMon::mb_debugFlg = false;

bool StreamCacheMon::On(UInt32 channel) {
    switch (channel) {
        case CH_ERR: return mb_errFlg;
        case CH_MSG: return mb_msgFlg;
        case CH_DEBUG: return mb_debugFlg;
        default: return false;
    }
}

// The tags are indexed by channel number, so their order must follow the Channel enum; a number
// beyond CH_DEBUG prints nothing.
void StreamCacheMon::Tag(UInt32 channel) {
    static const char* const kTags[] = {"[CACHE]", "[cache]", "[CACHE:DEBUG]"};
    if (channel <= CH_DEBUG) MonLib::PutStr(kTags[channel], On(channel));
}

void StreamCacheMon::Str(UInt32 channel, const char* text) { MonLib::PutStr(text, On(channel)); }

void StreamCacheMon::StrLn(UInt32 channel, const char* text) {
    MonLib::PutStr(text, On(channel));
    MonLib::PutCrLf(On(channel));
}

void StreamCacheMon::Dec(UInt32 channel, UInt32 value) { MonLib::PutDec(value, On(channel)); }

void StreamCacheMon::Hex(UInt32 channel, UInt32 digits, UInt32 value) {
    MonLib::PutHex(digits > 8 ? 8 : digits, value, On(channel));
}

// With 12 digits, 0x123456789A prints 0012 from the high word, then 3456789A. With 8 digits or
// fewer the high word is dropped.
void StreamCacheMon::Hex64(UInt32 channel, UInt32 digits, UInt64 value) {
    if (digits > 8) {
        Hex(channel, digits - 8, static_cast<UInt32>(value >> 32));
        Hex(channel, 8, static_cast<UInt32>(value));
    } else {
        Hex(channel, digits, static_cast<UInt32>(value));
    }
}

void StreamCacheMon::Ltm(UInt32 channel, const T_LTM& t) {
    bool on = On(channel);
    // Prints leading zeros by comparing with falling powers of ten: 7 at width 2 is below 10, so
    // one zero goes first. Stopping at 1 leaves the last digit to PutDec, even for 0.
    auto pad = [on](UInt32 value, UInt32 width) {
        UInt32 limit = 1;
        for (UInt32 i = 1; i < width; ++i) limit *= 10;
        for (UInt32 l = limit; l > 1 && value < l; l /= 10) MonLib::PutChar('0', on);
        MonLib::PutDec(value, on);
    };
    pad(static_cast<UInt32>(t.year < 0 ? 0 : t.year), 4);
    MonLib::PutChar('/', on);
    pad(t.month, 2);
    MonLib::PutChar('/', on);
    pad(t.day, 2);
    MonLib::PutChar(' ', on);
    pad(t.hour, 2);
    MonLib::PutChar(':', on);
    pad(t.minute, 2);
    MonLib::PutChar(':', on);
    pad(t.second, 2);
    // The zone is in minutes and its sign is printed apart from its size: -570 gives (-09:30).
    Int32 tz = t.tz;
    MonLib::PutChar('(', on);
    MonLib::PutChar(tz < 0 ? '-' : '+', on);
    UInt32 mag = static_cast<UInt32>(tz < 0 ? -tz : tz);
    pad(mag / 60, 2);
    MonLib::PutChar(':', on);
    pad(mag % 60, 2);
    MonLib::PutChar(')', on);
}

void StreamCacheMon::CrLf(UInt32 channel) { MonLib::PutCrLf(On(channel)); }

void StreamCacheMon::LineHex(UInt32 channel, const char* text, UInt32 digits, UInt32 value) {
    Tag(channel);
    Str(channel, text);
    Hex(channel, digits, value);
    CrLf(channel);
}

void StreamCacheMon::Pause(UInt32 channel) {
    if (On(channel)) MonLib::WaitOutput();
}

void StreamCacheMon::ErrorCode(UInt32 code) {
    if (code == 0) return;
    Str(CH_ERR, "[CACHE]ERROR(");
    Hex(CH_ERR, 8, code);
    StrLn(CH_ERR, "h)");
}
