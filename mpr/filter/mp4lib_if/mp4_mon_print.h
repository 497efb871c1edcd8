// The line shapes that the MP4 filters' consoles share: "[LOG](line)text", "[DEBUG](line)"
// with a decimal or hexadecimal value, and the "[ERROR] at file(line) ErrCd: 0x" line with
// its event record. Each console passes its own channel; a disabled channel prints nothing.
#pragma once

#include "mpr/utils/mon_ctrl.h"
#include "mpr/utils/mpr_types.h"

namespace mp4mon {

// withTag: the channel's tag in square brackets before the kind.
void PutLine(const MonCtrl& channel, bool withTag, const char* kind, int line, const char* text);
void PutDec(const MonCtrl& channel, bool withTag, int line, const char* label, UInt32 value);
void PutHex(const MonCtrl& channel, bool withTag, int line, const char* label, UInt32 value);
// Nothing for code 0; else the event record (kind 16, logMain, level, code halves, line)
// and the error line.
void PutErr(const MonCtrl& channel, bool withTag, UInt32 logMain, UInt32 level, UInt32 code, const char* file,
            int line);

}  // namespace mp4mon
