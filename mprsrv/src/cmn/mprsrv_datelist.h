// The media server's date list as the delete and protect screens read it: the date the date
// view stands on.
#pragma once

#include <cstdint>

// The current date of the date list as YYYYMMDD: 0, or 1 while the server keeps no date list
// (out then 0).
int32_t MPRSRV_GetCurrentDate(uint32_t* date);
// The date view's playback sets it as it moves between dates (0 clears it).
void MPRSRV_SetCurrentDate(uint32_t date);
