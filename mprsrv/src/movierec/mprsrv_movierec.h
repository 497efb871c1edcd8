// The movie recording road as the recording screen calls it, on a camera that has no recording
// media manager yet: this file stands in for it with the least the screen needs. The check is
// answered at once (callback 18) with no movie-recording inhibit; a start is answered with the
// recording entry's completion (callback 15, {0, 1}) and the recording's start (callback 1),
// after which a time notice (0x8003, the recorded seconds) comes every second; a stop ends the
// notices and answers with callback 3 and callback 15 {0, 0}. No movie file is written. The
// answers go to the application through the server's application callback, as the server's own
// would; the requests themselves go to the server's mailbox by their public names as well.
#pragma once

#include <cstdint>

// The recording check: the server's other-information request, answered as callback 18.
int32_t mprsrv_SndOtherRequest0DMovie();
// The recording requests: 0x7204001 stop (parameter 3), 0x7204004 start (1), 0x7204007 error
// stop (2). 0 posted, 1 refused.
int32_t mprsrv_SndRecRequest01();
int32_t mprsrv_SndRecRequest04();
int32_t mprsrv_SndRecRequest07();
// The movie-recording inhibit flags of the media in use: 0 and the flags (none here).
int32_t MPRSRV_MEDIA_DB_GetMovieRecInhInfo(uint32_t* out);
// The repair-need word of the media database: 0 and the word (no repair here).
int32_t MPRSRV_MEDIA_DB_GetRepairInfo(uint32_t* out);
// The movie format to the companion (its result is not relied on), the movie flag, and the
// recording entry: movie flag 1, capture control's S1 inhibit, event-log record {144,
// 0x8E0000AD}; then the entry's completion (callback 15 {0, 1}).
void mprsrv_PrepareMovieRec();
void mprsrv_SetMovieFlag(uint32_t value);
uint32_t mprsrv_GetMovieFlag();
void mprsrv_EnterMovieRec();
// The word at byte 148 of the second service status area: 1 for value 1, else 0.
void mprsrv_SetSharedMovieWord(uint32_t value);
// The seconds recorded so far (0 when no recording runs).
uint32_t mprsrv_MovieRecSeconds();
