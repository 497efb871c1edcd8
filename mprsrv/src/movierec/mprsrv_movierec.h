// The movie recording road as the recording screen calls it, on a camera that has no recording
// media manager yet: this file stands in for it with the least the screen needs. The check is
// answered at once (callback 18) with no movie-recording inhibit. The recording entry switches
// the camera mode as the server does: capture control's S1 inhibit (its request 130), then the
// companion's report of its camera mode switch, answered as callback 19 {0}; the movie/still
// transitions that follow (callback 15) are the companion's own notices, which the server's
// callbacks pass on. A start is answered with the recording's start (callback 1), after which
// a time notice (0x8003, the recorded seconds) comes every second; a stop ends the notices and
// answers with callback 3. No movie file is written. The answers go to the application
// through the server's application callback, as the server's own would. The recording
// requests stay here: the server's own recording charts would ask a media core that this
// camera's server has no connection to yet, and report a failed start and a stop.
#pragma once

#include <cstdint>

// The recording check: the server's other-information request, answered as callback 18.
int32_t mprsrv_SndOtherRequest0DMovie();
// The recording requests: 0x7204001 stop (parameter 3), 0x7204004 start (1), 0x7204007 error
// stop (2), answered here; 0.
int32_t mprsrv_SndRecRequest01();
int32_t mprsrv_SndRecRequest04();
int32_t mprsrv_SndRecRequest07();
// The movie-recording inhibit flags the recording screen checks: 0 and none. The media
// database's own query (MPRSRV_MEDIA_DB_GetMovieRecInhInfo) asks the media core, which
// inhibits the camera's default AVCHD recording on a card without an AVCHD database; the
// screen takes it once its recording runs through the server's charts.
int32_t mprsrv_MovieRecInhInfo(uint32_t* out);
// The repair-need word of the media database: 0 and the word (no repair here).
int32_t MPRSRV_MEDIA_DB_GetRepairInfo(uint32_t* out);
// The movie format to the companion (mprsrv_MovieFormatMode; its result is not relied on),
// the movie flag, and the
// recording entry: movie flag 1, event-log record {144, 0x8E0000AD}, capture control's S1
// inhibit (record 0x8E0000B2 on its completion), the companion's camera mode switch (record
// 0x8E0000AE on its end), callback 19 {0}.
void mprsrv_PrepareMovieRec();
void mprsrv_SetMovieFlag(uint32_t value);
uint32_t mprsrv_GetMovieFlag();
void mprsrv_EnterMovieRec();
// The word at byte 148 of the second service status area: 1 for value 1, else 0.
void mprsrv_SetSharedMovieWord(uint32_t value);
// The seconds recorded so far (0 when no recording runs).
uint32_t mprsrv_MovieRecSeconds();
