// The feature core's sequences' error line: " <where> err:0x<code>" on the media core
// interface's error channel.
#pragma once

#include "mpr/mprif/mprif_mcmd.h"
#include "mpr/utils/mpr_types.h"

inline void FeaPrintErr(const char* where, UInt32 code) {
    MprIfMcmd::m_err.PutStr(" ");
    MprIfMcmd::m_err.PutStr(where);
    MprIfMcmd::m_err.PutStr(" err:0x");
    MprIfMcmd::m_err.PutHexLn(8, code);
}
