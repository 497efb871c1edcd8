// The still camera's playback lines on the monitor console ("[PlayMovieCam] : " on the
// player's debug and error channels).
#pragma once

#include "mpr/utils/mpr_types.h"

namespace play_movie_dsc {

void DscDbg(const char* text);
void DscErr(const char* text);
void FactoryInf(const char* text);
// "check NG ( what ) : first[0x a] : second[0x b]" on the error channel.
void DscNg(const char* what, const char* first, UInt32 a, const char* second, UInt32 b);

}  // namespace play_movie_dsc
