// Media play/record server: its task.
#pragma once

#include <cstdint>

void tsk_mprsrv();

// The media play/record server's debug menu on the test FIFO: (argument count, arguments).
int32_t MPRSRV_DbgMenu(int32_t argc, const char* const* argv);

// The audio-input-ready flag, kept under the server's semaphore 155: the sound control clears it
// before it changes the audio input, and its selection's completion reports the input ready
// (posts {request 0x0E01, length 4, value 0x50000001} to the server and sets the flag).
void MPRSRV_SetAudioInReady(uint32_t value);
void MPRSRV_NotifyAudioInReady();
uint32_t MPRSRV_GetAudioInReady();

// ---- what the mode task asks of it -------------------------------------------------------------
// Until the server is built its steps answer at once, in the caller's thread.

using MprsrvFlagCallback = int32_t (*)(uint32_t flag);
struct MprsrvStartStopReq {
    uint32_t value;  // 1 start, 0 stop
    MprsrvFlagCallback completion;
};
int32_t MPRSRV_StartStop(const MprsrvStartStopReq* record);
using MprsrvModuleCallback = int32_t (*)(int32_t module);
int32_t MPRSRV_ReqResume(MprsrvModuleCallback completion);        // module 39
int32_t MPRSRV_ReqPreOff(MprsrvModuleCallback completion);
int32_t MPRSRV_ReqPreOffCancel(MprsrvModuleCallback completion);
// (39, 1) when the medium is busy, else (39, 0) once the server has stopped.
int32_t MPRSRV_ReqOff(int32_t (*completion)(int32_t module, uint32_t flag));
