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
