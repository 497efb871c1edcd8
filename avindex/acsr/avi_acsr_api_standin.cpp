// The accessor's names that no part of it owns yet: each answers the internal failure,
// whatever its arguments, and dereferences none of them.
#include "avindex/acsr/avi_acsr.h"

uint32_t CS_AviAcsr::GetFolderName(uint32_t, uint32_t, const void*, void*, uint8_t*, uint32_t*, const char*) { return INT_ERCD_INTERNAL; }
