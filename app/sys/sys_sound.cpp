// Stand-in: sound control comes with the sound service. Until then nothing sounds.
#include "app/sys/sys_sound.h"

int32_t SOUND_CTRL_ReqBeep(uint32_t) { return 0; }
int32_t SOUND_CTRL_GetMic(uint8_t*) { return 0; }
int32_t SOUND_CTRL_SetMic(const uint8_t*) { return 0; }
int32_t SOUND_CTRL_SelectMic(const uint8_t*) { return 0; }
int32_t SOUND_CTRL_SetVolume(uint8_t) { return 0; }
int32_t SOUND_CTRL_SetAudioVolume(uint8_t) { return 0; }
int32_t SOUND_CTRL_Init() { return 0; }
void SOUND_CTRL_SetMasks(uint32_t) {}
int32_t SOUND_CTRL_LoadBeepData() { return 0; }
void SOUND_CTRL_AllowAll() {}
void SOUND_CTRL_Restrict() {}
void SOUND_CTRL_ResetQueue() {}
