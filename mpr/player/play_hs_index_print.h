// The index playback's console lines: "[PlayHSIndex] : " ahead of each, on the players'
// information and error channels.
#pragma once

#include "mpr/player/player_mcmd.h"
#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_types.h"

namespace play_hs_index {

constexpr const char* kHead = "[PlayHSIndex] : ";

inline void Inf(const char* text) {
    MonLib::PutStr(kHead, PlayerMcmd::InfMsgFlag);
    MonLib::PutStr(text, PlayerMcmd::InfMsgFlag);
}

inline void Err(const char* text) {
    MonLib::PutStr(kHead, PlayerMcmd::ErrMsgFlag);
    MonLib::PutStr(text, PlayerMcmd::ErrMsgFlag);
}

// A value and "]" with the line's end.
inline void ErrValue(UInt32 value, bool close = true) {
    MonLib::PutDec(value, PlayerMcmd::ErrMsgFlag);
    if (close) MonLib::PutStr("]\r\n", PlayerMcmd::ErrMsgFlag);
}

inline void ErrHexValue(UInt32 value) {
    MonLib::PutHex(8, value, PlayerMcmd::ErrMsgFlag);
    MonLib::PutStr(")\r\n", PlayerMcmd::ErrMsgFlag);
}

// A line of 38 of the character (52 for '#'), on the information channel or the error one.
inline void Rule(char c, bool error = false) {
    char line[56];
    const int n = c == '#' ? 52 : 38;
    for (int i = 0; i < n; ++i) line[i] = c;
    line[n] = '\r';
    line[n + 1] = '\n';
    line[n + 2] = '\0';
    MonLib::PutStr(line, error ? PlayerMcmd::ErrMsgFlag : PlayerMcmd::InfMsgFlag);
}

// "check OK ( what )" or "check NG ( what ) : <label>event] : ret[0xcode]".
inline void Check(bool ok, const char* what, UInt32 event, UInt32 code, const char* label) {
    if (ok) {
        MonLib::PutStr(kHead, PlayerMcmd::InfMsgFlag);
        MonLib::PutStr("check OK ( ", PlayerMcmd::InfMsgFlag);
        MonLib::PutStr(what, PlayerMcmd::InfMsgFlag);
        MonLib::PutStr(" )\r\n", PlayerMcmd::InfMsgFlag);
        return;
    }
    const bool on = PlayerMcmd::ErrMsgFlag;
    MonLib::PutStr(kHead, on);
    MonLib::PutStr("check NG ( ", on);
    MonLib::PutStr(what, on);
    MonLib::PutStr(" ) : ", on);
    MonLib::PutStr(label, on);
    MonLib::PutDec(event, on);
    MonLib::PutStr("] : ret[0x", on);
    MonLib::PutHex(8, code, on);
    MonLib::PutStr("]\r\n", on);
}

// "<text>event] : m_errCode[0xcode]".
inline void ErrCode(const char* text, UInt32 event, UInt32 code) {
    const bool on = PlayerMcmd::ErrMsgFlag;
    MonLib::PutStr(kHead, on);
    MonLib::PutStr(text, on);
    MonLib::PutDec(event, on);
    MonLib::PutStr("] : m_errCode[0x", on);
    MonLib::PutHex(8, code, on);
    MonLib::PutStr("]\r\n", on);
}

}  // namespace play_hs_index
