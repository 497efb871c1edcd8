// The additional recording information's trace lines on the monitor console, shared by the
// table (ari.cpp) and the pack operations (ari_pack.cpp).
#pragma once

#include "mpr/utils/mpr_types.h"

namespace ari_table {

void Line(bool on, const char* text);
// text, the value in decimal, end.
void Value(bool on, const char* text, UInt32 value, const char* end);

}  // namespace ari_table
