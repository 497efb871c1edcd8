// The shared debug-message area of the codec side: numbered entries of a value and a
// text. This machine has no such area, so setting does nothing and reading gives the
// defaults (0, "unknown").
#pragma once

#include "mpr/utils/mpr_types.h"

namespace dmsg {

inline void SetMessage(UInt32, UInt32, const char*) {}
inline UInt32 GetMessageValue(UInt32) { return 0; }
inline const char* GetMessageText(UInt32) { return "unknown"; }
inline void IncrementMessageValue(UInt32) {}

}  // namespace dmsg
