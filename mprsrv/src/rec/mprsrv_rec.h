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

// The recording status words, each under its own semaphore (the media core's callback writes
// them in its thread): the write state (147: 0 idle, 1 stop asked, 2 stream written), the
// error flag (149), the S1-inhibit flag (148) and the content registration data (146, 24 bytes).
constexpr uint32_t MPRSRV_REC_WRITE_IDLE = 0;
constexpr uint32_t MPRSRV_REC_WRITE_STOP_ASKED = 1;
constexpr uint32_t MPRSRV_REC_WRITE_DONE = 2;
constexpr uint32_t MPRSRV_REC_REGIST_SIZE = 24;
uint32_t mprsrv_GetRecWriteState();
void mprsrv_SetRecWriteState(uint32_t state);
// Sets the write state to `to` only while it is `from`: true when it did.
bool mprsrv_ChangeRecWriteState(uint32_t from, uint32_t to);
uint32_t mprsrv_GetRecErrorFlag();
void mprsrv_SetRecErrorFlag(uint32_t flag);
// The error flag of a written stream's result: 0 for results 0, 18, 20 and 43, else 1.
void mprsrv_SetRecErrorFlagFromResult(uint32_t result);
uint32_t mprsrv_GetS1InhFlag();
void mprsrv_SetS1InhFlag(uint32_t flag);
// Capture control's question (through the pointer the program start installs): the S1-inhibit
// flag into *word, 0; 1 for a null word. While it is not 0 capture control sends no status
// records.
int32_t MPRSRV_GetCamParamInhibit(uint32_t* word);
void mprsrv_SetRecRegistData(const uint8_t* data);
void mprsrv_GetRecRegistData(uint8_t* data);
// Their start: registration data all 0xFF, write state 2, error and S1-inhibit flags 0.
void mprsrv_RecInfoInit();

// The recording defaults from the settings (200, 243, 244 of slot 1) and the codec set.
void mprsrv_SetRecDefaults();
// The movie format the companion is told before a recording: on an MPEG-4 camera 80 for
// setting 244 = 3, else 97; otherwise 145 for AVCHD (setting 200 = 1), 80 for setting 243 = 3,
// else 129.
uint8_t mprsrv_MovieFormatMode();
// Whether the recording settings choose AVCHD (setting 200 is 1 on a camera that records it).
bool mprsrv_RecIsAvchd();
// The MP4 recording parameters the remaining-time estimate asks the core about: on an MPEG-4
// camera from setting 244 (codec 1), else from setting 243 (codec 0); audio type 6.
struct MprsrvRemainParam {
    uint32_t codec, definition, quality, audio;
};
MprsrvRemainParam mprsrv_RemainRecParam();
// Called with the chart id when a REC chart starts: 1 entry, 2 start.
void mprsrv_RecTcStartHook(uint32_t svcTcNo);
// Where the recording settings are read (slot 1 of the settings store unless replaced;
// null restores it).
using MprsrvRecSettingReader = uint8_t (*)(int32_t id);
void mprsrv_SetRecSettingReader(MprsrvRecSettingReader reader);
