/*
 * Keeps the state shared around a recording and derives the recording parameters from the user's
 * settings. The write state, error flag, S1 inhibit word and registration data each sit behind a
 * semaphore of their own and are reached only through the accessors. mprsrv_RecInfoInit gives them
 * their starting values; later mprsrv_RecTcStartHook refills g_stRecParam when chart 1 starts and
 * adds the date code when chart 2 starts. Settings are read through one replaceable reader, which
 * the parameter, format and remaining-capacity functions share.
 */
#include "mprsrv/src/rec/mprsrv_rec.h"

#include <cstring>

#include "app/core/cmn.h"
#include "app/stg/stg.h"
#include "mprsrv/src/mediadb/mprsrv_mediadb.h"

MprsrvRecParam g_stRecParam = {};

namespace {

// One semaphore per item; no function here holds two at once, so no locking order is needed.
constexpr int32_t kSemRegist = 146;
constexpr int32_t kSemWriteState = 147;
constexpr int32_t kSemS1Inh = 148;
constexpr int32_t kSemErrorFlag = 149;

uint32_t s_write_state = MPRSRV_REC_WRITE_DONE;
uint32_t s_error_flag = 0;
uint32_t s_s1_inh = 0;
uint8_t s_regist[MPRSRV_REC_REGIST_SIZE];

// The result is a snapshot that another task may outdate at once; a decision that depends on the
// write state belongs in mprsrv_ChangeRecWriteState.
uint32_t locked_get(int32_t sem, const uint32_t& word) {
    CMN_WaiSem(sem);
    uint32_t value = word;
    CMN_SigSem(sem);
    return value;
}

void locked_set(int32_t sem, uint32_t& word, uint32_t value) {
    CMN_WaiSem(sem);
    word = value;
    CMN_SigSem(sem);
}

}  // namespace

uint32_t mprsrv_GetRecWriteState() { return locked_get(kSemWriteState, s_write_state); }
void mprsrv_SetRecWriteState(uint32_t state) { locked_set(kSemWriteState, s_write_state, state); }
// Compares and sets under a single lock, so when two tasks both try to move the state from IDLE to
// the same new state, only one gets true. On a mismatch the state stays as it was.
bool mprsrv_ChangeRecWriteState(uint32_t from, uint32_t to) {
    CMN_WaiSem(kSemWriteState);
    bool change = s_write_state == from;
    if (change) s_write_state = to;
    CMN_SigSem(kSemWriteState);
    return change;
}
uint32_t mprsrv_GetRecErrorFlag() { return locked_get(kSemErrorFlag, s_error_flag); }
void mprsrv_SetRecErrorFlag(uint32_t flag) { locked_set(kSemErrorFlag, s_error_flag, flag); }
// Results 0, 18, 20 and 43 count as no error and also clear a flag set earlier; any other, such as
// 19, sets it to 1.
void mprsrv_SetRecErrorFlagFromResult(uint32_t result) {
    mprsrv_SetRecErrorFlag(result == 0 || result == 18 || result == 20 || result == 43 ? 0 : 1);
}
uint32_t mprsrv_GetS1InhFlag() { return locked_get(kSemS1Inh, s_s1_inh); }
void mprsrv_SetS1InhFlag(uint32_t flag) { locked_set(kSemS1Inh, s_s1_inh, flag); }
int32_t MPRSRV_GetCamParamInhibit(uint32_t* word) {
    if (word == nullptr) return 1;
    *word = mprsrv_GetS1InhFlag();
    return 0;
}
// The source must hold MPRSRV_REC_REGIST_SIZE bytes; null leaves the stored data as it is.
void mprsrv_SetRecRegistData(const uint8_t* data) {
    if (data == nullptr) return;
    CMN_WaiSem(kSemRegist);
    std::memcpy(s_regist, data, sizeof s_regist);
    CMN_SigSem(kSemRegist);
}
void mprsrv_GetRecRegistData(uint8_t* data) {
    if (data == nullptr) return;
    CMN_WaiSem(kSemRegist);
    std::memcpy(data, s_regist, sizeof s_regist);
    CMN_SigSem(kSemRegist);
}
// Registration data starts as all 0xFF, not zero. The four items are reset one after another, each
// under its own lock, not as one atomic step.
void mprsrv_RecInfoInit() {
    uint8_t empty[MPRSRV_REC_REGIST_SIZE];
    std::memset(empty, 0xFF, sizeof empty);
    mprsrv_SetRecRegistData(empty);
    mprsrv_SetRecWriteState(MPRSRV_REC_WRITE_DONE);
    mprsrv_SetRecErrorFlag(0);
    mprsrv_SetS1InhFlag(0);
}

namespace {

constexpr int32_t kSlot = 1;
constexpr int32_t kSettingAvchd = 200;
constexpr int32_t kSettingMp4Size = 243;
constexpr int32_t kSettingMp4Only = 244;
constexpr int32_t kSettingDateForm = 163;

// A failed read counts as 0, which matches none of the values tested below, so callers fall
// through to their default branch.
uint8_t rec_setting_store(int32_t id) {
    uint8_t value = 0;
    if (STG_GetValue(kSlot, id, &value) != 0) return 0;
    return value;
}

MprsrvRecSettingReader s_rec_reader = rec_setting_store;

uint8_t rec_setting(int32_t id) { return s_rec_reader(id); }

}  // namespace

// With codec set 2 one setting decides both values: 3 gives definition 0 and quality 0, 5 gives 1
// and 0, anything else 1 and 1. This branch leaves dateCode alone, while the others replace the
// whole structure.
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
    // AVCHD is tested first, so it wins whatever the MP4 size setting says.
    if (b == 1) {
        p = MprsrvRecParam{MPRSRV_REC_CODEC_AVCHD, 5, 6, 1, 0};
    } else if (a == 3) {
        p = MprsrvRecParam{MPRSRV_REC_CODEC_AVCMP4, 0, 0, 6, 0};
    } else {
        p = MprsrvRecParam{MPRSRV_REC_CODEC_AVCMP4, 2, 1, 6, 0};
    }
}

// Follows the same order of choice as mprsrv_SetRecDefaults, so the two must change together:
// AVCHD on with size 3 gives 145, not 80.
uint8_t mprsrv_MovieFormatMode() {
    if (mprsrv_GetSupportedCodecSet() == 2) return rec_setting(kSettingMp4Only) == 3 ? 80 : 97;
    if (rec_setting(kSettingAvchd) == 1) return 145;
    return rec_setting(kSettingMp4Size) == 3 ? 80 : 129;
}

bool mprsrv_RecIsAvchd() { return mprsrv_GetSupportedCodecSet() != 2 && rec_setting(kSettingAvchd) == 1; }

// The AVCHD setting is not read here: the answer describes the MP4 size even while AVCHD is
// selected, which mprsrv_RecIsAvchd tells.
MprsrvRemainParam mprsrv_RemainRecParam() {
    if (mprsrv_GetSupportedCodecSet() == 2) {
        uint8_t q = rec_setting(kSettingMp4Only);
        return MprsrvRemainParam{1, q != 3 ? 1u : 0u, (q != 3 && q != 5) ? 1u : 0u, 6};
    }
    uint8_t q = rec_setting(kSettingMp4Size);
    return q == 3 ? MprsrvRemainParam{0, 0, 0, 6} : MprsrvRemainParam{0, 2, 1, 6};
}

// Chart 2 relies on the codecType that chart 1 stored, not on the current setting.
void mprsrv_RecTcStartHook(uint32_t svcTcNo) {
    if (svcTcNo == 1) {
        g_stRecParam = MprsrvRecParam{};
        mprsrv_SetRecDefaults();
        mprsrv_SetRecWriteState(MPRSRV_REC_WRITE_IDLE);
        mprsrv_SetRecErrorFlag(0);
    } else if (svcTcNo == 2 && g_stRecParam.codecType == MPRSRV_REC_CODEC_AVCHD) {
        uint8_t form = rec_setting(kSettingDateForm);
        // Form 2 becomes code 4, form 3 becomes 2, and any other value, including the 0 of a
        // failed read, becomes 1.
        g_stRecParam.dateCode = form == 2 ? 4 : form == 3 ? 2 : 1;
    }
}

// Null brings back the settings store, so s_rec_reader can be called without a check.
void mprsrv_SetRecSettingReader(MprsrvRecSettingReader reader) {
    s_rec_reader = reader != nullptr ? reader : rec_setting_store;
}
