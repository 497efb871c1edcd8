#include "mprsrv/src/rec/mprsrv_rec.h"

#include "app/stg/stg.h"
#include "mprsrv/src/mediadb/mprsrv_mediadb.h"

MprsrvRecParam g_stRecParam = {};
uint32_t g_mprsrvRecWriteState = 0;
uint32_t g_mprsrvRecErrorFlag = 0;

namespace {

constexpr int32_t kSlot = 1;
constexpr int32_t kSettingAvchd = 200;
constexpr int32_t kSettingMp4Size = 243;
constexpr int32_t kSettingMp4Only = 244;
constexpr int32_t kSettingDateForm = 163;

uint8_t rec_setting_store(int32_t id) {
    uint8_t value = 0;
    if (STG_GetValue(kSlot, id, &value) != 0) return 0;
    return value;
}

MprsrvRecSettingReader s_rec_reader = rec_setting_store;

uint8_t rec_setting(int32_t id) { return s_rec_reader(id); }

}  // namespace

void mprsrv_SetRecDefaults() {
    MprsrvRecParam& p = g_stRecParam;
    if (mprsrv_GetSupportedCodecSet() == 2) {
        uint8_t v = rec_setting(kSettingMp4Only);
        p.codecType = MPRSRV_REC_CODEC_MPEG4MP4;
        p.definition = v == 3 ? 0 : 1;
        p.quality = (v == 3 || v == 5) ? 0 : 1;
        p.audioType = 6;
        return;
    }
    uint8_t a = rec_setting(kSettingMp4Size);
    uint8_t b = rec_setting(kSettingAvchd);
    if (b == 1) {
        p = MprsrvRecParam{MPRSRV_REC_CODEC_AVCHD, 5, 6, 1, 0};
    } else if (a == 3) {
        p = MprsrvRecParam{MPRSRV_REC_CODEC_AVCMP4, 0, 0, 6, 0};
    } else {
        p = MprsrvRecParam{MPRSRV_REC_CODEC_AVCMP4, 2, 1, 6, 0};
    }
}

void mprsrv_RecTcStartHook(uint32_t svcTcNo) {
    if (svcTcNo == 1) {
        g_stRecParam = MprsrvRecParam{};
        mprsrv_SetRecDefaults();
        g_mprsrvRecWriteState = 0;
        g_mprsrvRecErrorFlag = 0;
    } else if (svcTcNo == 2 && g_stRecParam.codecType == MPRSRV_REC_CODEC_AVCHD) {
        uint8_t form = rec_setting(kSettingDateForm);
        g_stRecParam.dateCode = form == 2 ? 4 : form == 3 ? 2 : 1;
    }
}

void mprsrv_SetRecSettingReader(MprsrvRecSettingReader reader) {
    s_rec_reader = reader != nullptr ? reader : rec_setting_store;
}
