// The exposure mode screen's state: the list it shows (0 the modes, 1 the scenes, 2 the
// picture effects) and the cursor of each list.
#pragma once

#include <cstdint>

int32_t appStg_ExpModeLevel();
int32_t appStg_ExpModeIndex(int32_t level);
// The display entry of the value under the cursor, as the drawing layer takes it.
uint32_t appStg_ExpModeDisplayEntry();
