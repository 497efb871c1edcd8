// The system services' calls into the modules that build on them. The system services are the
// application's floor: the companion interface (app/extif) and the settings store (app/stg)
// sit above and use them, so what the services need of those two is handed down. The companion
// interface installs its requests at its start (EXTIF_Init), the settings store its value
// lookup at its start (STG_Init); a test installs what its cases use. A null member is a
// service that is not there, and each says what its callers do without it.
#pragma once

#include <cstdint>

struct ExtifReqHead;
struct ExtifSoundPlayReq;

struct SysCompanionOps {
    // The beep player's request (EXTIF_SOUND_Play): 0 when sent. Null: as a refused request,
    // the player is free again and the beep is not heard.
    int32_t (*sound_play)(ExtifSoundPlayReq* record);
    // The loudspeaker volume, the audio volume and the audio input selection
    // (EXTIF_SOUND_SetVolume, _AudioVolume, _AudioInsel). Null: not sent.
    int32_t (*sound_set_volume)(ExtifReqHead* record);
    int32_t (*sound_audio_volume)(ExtifReqHead* record);
    int32_t (*sound_audio_insel)(ExtifReqHead* record);
    // The clock record for the companion processor (EXTIF_SYS_SetTime): 0 when sent. Null:
    // the clock is not set there and SYS_RTC_SetTime fails.
    int32_t (*set_time)(const uint8_t* record, uint32_t length);
    // The key-scan map the companion processor left in the shared area (extif_haif_Scan), on
    // the HAIF task. Null: the map is dropped.
    int32_t (*haif_scan)(uint8_t* map);
    // The debug console's "rcvIpcm": a message as if it came from the companion processor
    // (ipcm_Inject). Null: nothing arrives.
    void (*inject)(uint32_t message_id, const uint8_t* message);
    // The debug console's "ipcmOn" / "ipcmOff": the message trace of the link. Null: no trace.
    void (*trace)(bool on);
};

void SYS_SetCompanionOps(const SysCompanionOps& ops);
// The installed requests; members may be null.
SysCompanionOps SYS_CompanionOps();

// A setting's value as the settings store reads it (STG_GetValue): STG_OK (0) and the value.
using SysSettingSource = int32_t (*)(int32_t page, int32_t id, uint8_t* value);
void SYS_SetSettingSource(SysSettingSource source);
// A setting of page 0 through the installed source; without one the value stays as it was and
// the result is nonzero, as for a setting the store cannot read.
int32_t SYS_GetSetting(int32_t id, uint8_t* value);
