// The REC category's recording parameters and its chart-start hook.
#pragma once

#include <cstdint>

// Media-core movie codec types of the recording parameters.
constexpr uint32_t MPRSRV_REC_CODEC_AVCMP4 = 0;
constexpr uint32_t MPRSRV_REC_CODEC_MPEG4MP4 = 1;
constexpr uint32_t MPRSRV_REC_CODEC_AVCHD = 2;

struct MprsrvRecParam {
    uint32_t codecType;
    uint32_t definition;
    uint32_t quality;
    uint32_t audioType;
    uint32_t dateCode;  // AVCHD: the date form of the recording
};
extern MprsrvRecParam g_stRecParam;
extern uint32_t g_mprsrvRecWriteState;
extern uint32_t g_mprsrvRecErrorFlag;

// The recording defaults from the settings (200, 243, 244 of slot 1) and the codec set.
void mprsrv_SetRecDefaults();
// Called with the chart id when a REC chart starts: 1 entry, 2 start.
void mprsrv_RecTcStartHook(uint32_t svcTcNo);
// Where the recording settings are read (slot 1 of the settings store unless replaced;
// null restores it).
using MprsrvRecSettingReader = uint8_t (*)(int32_t id);
void mprsrv_SetRecSettingReader(MprsrvRecSettingReader reader);
