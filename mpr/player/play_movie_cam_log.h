// The movie playback's lines on the monitor console: "[PlayMovieCam] : " and the text on the
// player's debug or error channel, for the camcorder's machine and the still camera's alike.
#pragma once

#include <cstddef>

#include "mpr/utils/mpr_types.h"

namespace play_movie_log {

void Dbg(const char* text);
void Err(const char* text);
// Err(text), then the code in 8 hex digits and end.
void ErrHex(const char* text, UInt32 code, const char* end = "]\r\n");
// "check NG ( what ) : first[0x a] : second[0x b]" on the error channel.
void Ng(const char* what, const char* first, UInt32 a, const char* second, UInt32 b);
// "check OK ( what )" on the debug channel for a code of 0, else
// Ng(what, "m_eventId", eventId, second, errCode).
void Check(const char* what, UInt32 eventId, UInt32 errCode, const char* second = "m_errCode");
// The lines of a banner, as they are, on the error channel.
void Frame(const char* const* lines, size_t count);

}  // namespace play_movie_log
