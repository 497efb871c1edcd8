// The server's entries for the movie recording screen, which sit between the screen and the
// recording charts: the movie format the companion is told, the movie flag, the camera mode
// switch before the recording (capture control's S1 inhibit, then the companion's camera mode
// switch, answered as callback 19 {0}), the movie word of the service status area, and the
// movie-recording inhibit query of the media database. The recording itself goes through the
// requests of mprsrv_api.h (MPRSRV_REC_Start, MPRSRV_REC_Stop, MPRSRV_REC_Exit) and the check
// before it through mprsrv_SndOtherRequest0D (mprsrv.h). This library asks capture control and
// the file server, which link the server's common part themselves.
#pragma once

#include <cstdint>

// The movie format to the companion (EXTIF_CMD_ID_SET_MOVIE_FORMAT with mprsrv_MovieFormatMode);
// its result is only logged.
void mprsrv_PrepareMovieRec();
// The movie flag of the server (1 while the movie recording screen records); any task.
void mprsrv_SetMovieFlag(uint32_t value);
uint32_t mprsrv_GetMovieFlag();
// The camera mode switch before a recording: movie flag 1, S1-inhibit flag 1, event-log record
// {144, 0x8E0000AD}, capture control's request 130; its completion (record 0x8E0000B2) asks the
// companion to report its camera mode switch, whose end (record 0x8E0000AE) is reported to the
// application as callback 19 {0}. A refused step is logged and ends the switch there.
void mprsrv_EnterMovieRec();
// The word at byte 148 of the second service status area: 1 for value 1, else 0.
void mprsrv_SetSharedMovieWord(uint32_t value);
