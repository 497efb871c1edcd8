// The media core's callback into the server: completions become kind-4 messages of mailbox
// 14, the core's notifications are handled here (some become asynchronous events, some go
// straight to the application). Runs in the media core's threads.
#pragma once

#include <cstdint>

// The longest record of the media core the server takes whole.
constexpr uint32_t MPRSRV_MPR_RECORD_MAX = 256;

// (target id, event id, data, size) -> 0. Each message carries its own copy of the event's
// data and its size; of a record longer than a message (a content's detail, up to 256
// bytes) it carries the front, and the whole record waits for mprsrv_TakeLongCompletion.
uint32_t MPRSRV_MprCallback(uint32_t targetId, uint32_t eventId, void* data, uint32_t size);
// The server task's side: copies up to max bytes of the held long record of completion id
// into out, forgets it and returns the bytes copied (0: none held for that id).
uint32_t mprsrv_TakeLongCompletion(uint32_t id, void* out, uint32_t max);
// The internal-stop flag, set by the core's report of a recording it stopped by itself.
uint32_t mprsrv_GetInternalStopFlag();
void mprsrv_ClearInternalStopFlag();

// The companion's movie-to-still notification (kind 88): the application hears callback 15
// with {0, 1 when the notification's first byte is 1, else 0}. Registered at the server's start.
void mprsrv_RegisterCompanionNotify();

// Where the media core's AVCHD delete and protect progress (current, total) goes: the edit
// progress, which the chart commands install (null: nowhere).
using MprsrvAvchdProgressSink = int32_t (*)(uint32_t current, uint32_t total);
void mprsrv_SetAvchdProgressSink(MprsrvAvchdProgressSink sink);

// The remaining-time query a recording's time report starts: it sends the file server's
// drive-information request for movies (0 sent) and, on its completion, calls
// mprsrv_RemainQueryDone. Installed by the chart commands (null: no query).
using MprsrvRemainQuery = int32_t (*)();
void mprsrv_SetRemainQuery(MprsrvRemainQuery query);
// The query's completion: clears the latch; when the file server answered (ok), the
// application hears callback 0x8004 with the estimate of the remaining recording time (0
// when it cannot be made) if it differs from the last one reported.
void mprsrv_RemainQueryDone(bool ok, uint64_t seconds);
// At the server's start: no query out, nothing reported yet.
void mprsrv_RemainQueryInit();
// Whether a remaining-time query is out (semaphore 157); cleared when the stream is written.
bool mprsrv_RemainQueryPending();
