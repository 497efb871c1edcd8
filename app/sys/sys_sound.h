// Sound control: beeps by sound bit, volumes, microphone selection and the beep table.
#pragma once

#include <cstdint>

int32_t SOUND_CTRL_ReqBeep(uint32_t bit);
int32_t SOUND_CTRL_GetMic(uint8_t* out);  // 2 bytes
int32_t SOUND_CTRL_SetMic(const uint8_t* selection);  // 2 bytes
int32_t SOUND_CTRL_SelectMic(const uint8_t* selection);  // 2 bytes
int32_t SOUND_CTRL_SetVolume(uint8_t value);
int32_t SOUND_CTRL_SetAudioVolume(uint8_t level);
int32_t SOUND_CTRL_Init();
void SOUND_CTRL_SetMasks(uint32_t mask);
int32_t SOUND_CTRL_LoadBeepData();
void SOUND_CTRL_AllowAll();
void SOUND_CTRL_Restrict();
void SOUND_CTRL_ResetQueue();
