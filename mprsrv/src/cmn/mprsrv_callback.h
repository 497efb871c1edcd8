// The media core's callback into the server: completions become kind-4 messages of mailbox
// 14, the core's notifications are handled here (some become asynchronous events, some go
// straight to the application). Runs in the media core's threads.
#pragma once

#include <cstdint>

// (target id, event id, data, size) -> 0. Each message carries its own copy of the event's
// data (at most 100 bytes; a larger record is logged and not posted).
uint32_t MPRSRV_MprCallback(uint32_t targetId, uint32_t eventId, void* data, uint32_t size);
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
