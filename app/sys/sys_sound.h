// Sound control: the camera's beeps and the sound, volume and microphone settings of the
// companion processor, which owns the loudspeaker and the audio path. A beep is asked for by
// its bit (1 << sound number); one plays at a time and one more may wait. There is no task:
// the calls run in their callers and in the EXTIF callbacks, serialised by lock semaphore 22.
#pragma once

#include <cstdint>

#include "app/stg/stg_defs.h"

constexpr int32_t SOUND_CTRL_SOUNDS = 17;
constexpr uint32_t SOUND_CTRL_RESTRICTED = 0x3004;  // sounds 2, 12 and 13
constexpr uint32_t SOUND_CTRL_SAMPLE_BASE = 0x12C91E00;  // physical start of the beep samples
constexpr uint32_t SOUND_CTRL_SAMPLE_MAX = 1048576;      // bytes of the sample area

// A row of the beep table (20 bytes).
struct SoundBeepEntry {
    uint32_t bit;
    uint32_t first_address;   // physical
    uint32_t second_address;  // physical; 0: none
    uint16_t first_length;    // bytes
    uint8_t second_length[3];  // bytes, most significant first
    uint8_t parameter;         // handed to the player
};
static_assert(sizeof(SoundBeepEntry) == 20, "a beep row is 20 bytes");

// Results of SOUND_CTRL_ReqBeep.
constexpr int32_t SOUND_CTRL_PLAYED = 1;  // played now, or dropped
constexpr int32_t SOUND_CTRL_QUEUED = 3;
constexpr int32_t SOUND_CTRL_QUEUE_FULL = 4;

int32_t SOUND_CTRL_ReqBeep(uint32_t bit);
void SOUND_CTRL_ResetQueue();
void SOUND_CTRL_SetMasks(uint32_t mask);       // play, full and saved masks
void SOUND_CTRL_SetQueueMask(uint32_t mask);   // the sounds that may wait

// Setting AUDIO_SIGNALS (16 on, 17 on, 18 restricted, else off) and VOLUME (levels 0..7).
int32_t SOUND_CTRL_SetVolume(uint8_t value);
int32_t SOUND_CTRL_SetAudioVolume(uint8_t level);
// The settings store's change entry for AUDIO_SIGNALS and VOLUME.
int32_t SOUND_CTRL_OnSettingChanged(const StgNotifyView* record);
void SOUND_CTRL_Restrict();  // output kind 4: only the restricted sounds
void SOUND_CTRL_AllowAll();

// Chooses the built-in table (backup item 0x1103300) and applies the two settings; Restart
// keeps the table and allows every sound again. Both empty the queue.
int32_t SOUND_CTRL_Init();
int32_t SOUND_CTRL_Restart();

// Microphone: the event manager's notification entry takes the MIC_INFO event (0x704E).
int32_t SOUND_CTRL_SendEventNotifyCb(const uint8_t* event);
int32_t SOUND_CTRL_GetMic(uint8_t* out);              // 2 bytes
int32_t SOUND_CTRL_SetMic(const uint8_t* selection);  // 2 bytes
int32_t SOUND_CTRL_SelectMic(const uint8_t* selection);  // 2 bytes; sends the audio input selection
// Bit 0..6 of the sound status byte the service host reads (Varsel RAM window 1, byte 0x20).
void SOUND_CTRL_SetHostBit(uint32_t bit, uint8_t on);

// Loads "/dev/vx/BEEPDATA.BIN" into the sample area and the table from "/dev/vx/BEEPDATA.csv"
// (its first 4,000 bytes; fields may be padded with blanks). 0 when loaded; a table file
// that is missing or unreadable loads a table of zeros. 255 when the sample file cannot be
// read whole or does not fit the area, and then nothing is copied and the current table stays.
int32_t SOUND_CTRL_LoadBeepData();

// The file system API the card files are read through (Fsys_Open with mode 1, Fsys_Read,
// Fsys_Close), installed by the program start; without it the card cannot be read.
struct SoundFileOps {
    int32_t (*open)(const char* path, int32_t* handle, int32_t mode);
    int32_t (*read)(int32_t handle, void* buffer, uint32_t length);  // the count, 0 at the end
    int32_t (*close)(int32_t handle);
};
void SOUND_CTRL_SetFileOps(const SoundFileOps& ops);

// The media server's audio-input-ready flag (MPRSRV_SetAudioInReady, MPRSRV_NotifyAudioInReady),
// installed by the program start: the sound control clears it before it changes the audio
// input (SOUND_CTRL_SelectMic), and the selection's completion reports the input ready. A
// null member is not called: without the media server nobody waits for the input.
struct SoundAudioInOps {
    void (*set_ready)(uint32_t value);
    void (*notify_ready)();
};
void SOUND_CTRL_SetAudioInOps(const SoundAudioInOps& ops);

// The table in use (17 rows), for diagnosis.
const SoundBeepEntry* SOUND_CTRL_GetTable();
// Whether the player is free; the queued count.
bool SOUND_CTRL_PlayerFree();
uint8_t SOUND_CTRL_QueuedCount();
