// Media play/record server: its task, and what the application, the event manager and the
// file server call of it.
#pragma once

#include <cstdint>

#include "mprsrv/src/mediadb/mprsrv_mediadb.h"

void tsk_mprsrv();
// What creates the media core when the server task starts (installed by the program start;
// none: the server runs without one). Its result 0, or the failure it logs.
using MprsrvCoreStart = int32_t (*)();
void mprsrv_SetCoreStart(MprsrvCoreStart start);

// The media play/record server's debug menu on the test FIFO: (argument count, arguments),
// the command word first (src/debug).
int32_t MPRSRV_DbgMenu(int32_t argc, const char* const* argv);

// The audio-input-ready flag, kept under the server's semaphore 155: the sound control clears it
// before it changes the audio input, and its selection's completion reports the input ready
// (posts {request 0x0E01, length 4, value 0x50000001} to the server and sets the flag).
void MPRSRV_SetAudioInReady(uint32_t value);
void MPRSRV_NotifyAudioInReady();
uint32_t MPRSRV_GetAudioInReady();

constexpr int32_t MPRSRV_MBF = 14;
constexpr uint32_t MPRSRV_REQUEST_DATA_MAX = 100;

// How the server posts application events: {event id, length, payload}.
struct MprsrvAppMsg {
    uint16_t event_id;
    uint16_t length;
    const void* payload;
};
using MprsrvAppCallback = int32_t (*)(const MprsrvAppMsg* record);

void MPRSRV_AppInit();
void MPRSRV_SetCallbackFunc(MprsrvAppCallback callback);
// The callback set now (null when none).
MprsrvAppCallback MPRSRV_GetCallbackFunc();
// Its notification entry for the event manager's media events: 0x7001 (a medium detected,
// state in data byte 1) and 0x7003 (the media at start, state in data byte 0) post a PREPARE
// request, LOAD for state 1 and OPEN for state 0, carrying the 28-byte record: 0; 2 for a
// null record or a full mailbox, 3 for another code or state.
int32_t MPRSRV_SendEventNotifyCb(const uint8_t* event);
// The file server's notification entry, which the server hands the notifications 0x7001 and
// 0x7003 that come while the medium is the USB host's; set by the program start.
using MprsrvFileNotifyEntry = int32_t (*)(const uint8_t* event);
void MPRSRV_SetFileNotifyEntry(MprsrvFileNotifyEntry entry);
// The file server's events {0x0801, code, data} (28 bytes): 0x7004, 0x7005 and 0x7061 are
// posted as completions of the PREPARE charts, 0x7006 and 0x703C go on to the event manager;
// while the medium is the USB host's every event goes there (0x7004 also sets the media state). 3 for any other code, 2 for a null record or when the
// server's mailbox refuses it.
int32_t MPRSRV_RequestSendEvent(const uint8_t* event);
// A request of class 0x71, 0x72, 0x74 or 0x78 with up to 100 data bytes: 0 posted, 1 refused.
int32_t MPRSRV_SendRequest(uint32_t command, const void* data, uint32_t length);
// Sets (1) or clears (0) a release-lock factor when it differs from the shared status.
void MPRSRV_ChangeReleaseLock(uint32_t factor, uint8_t on);

// Media-database queries: 0 answered, nonzero when they cannot be (out then 0). The play
// inhibition, the media state and the repair's progress are the database's own
// (mprsrv_mediadb.h).
int32_t MPRSRV_GetContentsCountByCodecType(uint32_t type, uint32_t* out);
void MPRSRV_MEDIA_DB_SetRepairMedia(uint32_t value);
int32_t MPRSRV_MEDIA_DB_GetRepairTime(uint32_t* seconds);
// The repair screen's two capabilities of the medium, from its media information: A whether it
// needs a salvage, B whether it needs a restore (1; 2 for another card than the one the
// restore is for). Nonzero (out 0) when the information cannot be read.
int32_t MPRSRV_MEDIA_DB_GetCapabilityA(uint32_t* out);
int32_t MPRSRV_MEDIA_DB_GetCapabilityB(uint32_t* out);

// ---- what the mode task asks of it -------------------------------------------------------------
// Until the server is built its steps answer at once, in the caller's thread.

using MprsrvFlagCallback = int32_t (*)(uint32_t flag);
struct MprsrvStartStopReq {
    uint32_t value;  // 1 start, 0 stop
    MprsrvFlagCallback completion;
};
int32_t MPRSRV_StartStop(const MprsrvStartStopReq* record);
using MprsrvModuleCallback = int32_t (*)(int32_t module);
// The resume: (39) at the end of the server's resume from its suspend, at once when it was
// not suspended.
int32_t MPRSRV_ReqResume(MprsrvModuleCallback completion);        // module 39
int32_t MPRSRV_ReqPreOff(MprsrvModuleCallback completion);
int32_t MPRSRV_ReqPreOffCancel(MprsrvModuleCallback completion);
// The off: (39, 1) at once when the medium waits for its repair, restore or salvage (no
// suspend), else (39, 0) at the end of the server's suspend, after the work it had queued.
int32_t MPRSRV_ReqOff(int32_t (*completion)(int32_t module, uint32_t flag));

// Formatting the current medium. The request goes to the server's mailbox (0x07804003
// {mount type, callback}); the server answers through the callback, in its own task, with
// the result word. Start: 0 accepted, 1 refused.
using MprsrvFormatCallback = int32_t (*)(int32_t result);
struct MprsrvFormatReq {
    uint8_t mount_type;
    MprsrvFormatCallback callback;
};
int32_t MPRSRV_StartFormat(const MprsrvFormatReq* request);
// What formats the medium for the server: (mount type, completion with the result word);
// 0 started, other values refused. Installed by the program start; without one a format
// request is answered with result 1 at once.
using MprsrvFormatDone = void (*)(int32_t result);
using MprsrvFormatEntry = int32_t (*)(uint8_t mount_type, MprsrvFormatDone done);
void MPRSRV_SetFormatEntry(MprsrvFormatEntry entry);
void MPRSRV_EndFormat();  // 0x07804001
// The running format's progress 0..100 (0 until the format has ended, then 100): 0.
int32_t MPRSRV_GetFormatProgress(uint8_t* out);
// The other-information request {18} of the media-capacity dialog and the movie judge (request
// 0x780400D); its end comes back as callback 18: 0 posted, 1 refused.
int32_t mprsrv_SndOtherRequest0D();
// The remaining recording time of the current medium in seconds: 0, nonzero when it cannot
// be answered (out then 0).
int32_t MPRSRV_GetRemainRecTime(uint64_t* seconds);
// Where that answer is made: the chart commands' estimate (null: not answered).
using MprsrvRemainEstimate = int32_t (*)(uint64_t* seconds);
void mprsrv_SetRemainEstimate(MprsrvRemainEstimate estimate);
