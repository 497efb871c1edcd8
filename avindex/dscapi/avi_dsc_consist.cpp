// avi_DscAcsr: the AVCHD side of the medium's AV index. The AVCHD state the flash
// information caches; the play-list check and the loads with which the AVCHD database and
// the index compare what they hold; the removal and the registration of what they disagree
// on. Those two change the index: Begin opens a start mark in the journal and status 1 in
// the status file, Run changes the index in memory, End writes the original property file,
// then the backup, each announced in the journal and the status file, so that a power cut
// at any write leaves a mark and a status that the next load salvages or rescues.
#include <cstdio>
#include <cstring>

#include "avindex/dscapi/avi_dsc_acsr.h"
#include "avindex/sdk/avi_sdk.h"
#include "flashbackup/flashinfo/cs_flash_acsr.h"

namespace {

using Api = avi_DscApi;

// Error records of the operations (their input code + 1).
constexpr uint32_t kCsRecGetState = 21070, kCsRecSetState = 21067, kCsRecMplsCheck = 21039, kCsRecEndCheck = 21063,
                   kCsRecAviCheck = 21042, kCsRecRealCheck = 21053, kCsRecAviLoad = 20937, kCsRecRealLoad = 20948,
                   kCsRecTime = 20958, kCsRecMplsInfo = 20981, kCsRecContentInfo = 21010, kCsRecAviAvcHd = 20985,
                   kCsRecRealAvcHd = 20996, kCsRecNextId = 21000, kCsRecRunReal = 21004, kCsRecBeginRemove = 21014,
                   kCsRecRunRemove = 21018, kCsRecEndRemove = 21022, kCsRecBeginRegister = 21025,
                   kCsRecRunRegister = 21033, kCsRecEndRegister = 21036, kCsRecLoadMode = 21131, kCsRecSize = 21132,
                   kCsRecNotifyDelete = 20965, kCsRecCancelDelete = 20968, kCsRecBeginDelete = 20971,
                   kCsRecExecDelete = 20974, kCsRecEndDelete = 20978;
constexpr uint32_t kCsRecSalvageType = 20890, kCsRecRecoveryType = 20909, kCsRecSalvageOrder = 20746,
                   kCsRecSalvageRescue = 20906, kCsRecRestore = 21135, kCsRecFormatRescue = 20962,
                   kCsRecRescueFile = 21137, kCsRecRescueCopy = 21138;
// The journal's format mode of the AVCHD database's re-creation.
constexpr uint32_t kCsFormatModeAvcHd = 2;
constexpr uint32_t kCsAvcHdConsistent = 0;  // the flash information's cache word

// The size information of the index's G-rec record.
constexpr uint32_t kCsSizeNotFull = 0, kCsSizeNeedRescue = 1, kCsSizeCannotIncrease = 2;
constexpr uint32_t kCsAvcHdInvalid = 2;
constexpr uint32_t kCsTypeAvcHd = 2, kCsTypeNone = 3;

// The frame rates the database describes (integer part in the high half, ten-thousandths
// in the low one) in the repair profile's rate codes 0 to 5; any other rate is 6.
uint32_t cs_rate_code(uint32_t rate) {
    static constexpr uint32_t kRates[6] = {1517088, 1572864, 1638400, 1910244, 3276800, 3876024};
    for (uint32_t i = 0; i < 6; ++i) {
        if (kRates[i] == rate) return i;
    }
    return 6;
}

}  // namespace

// ---- conversions ------------------------------------------------------------------------------------

uint32_t AviDscConv::CheckContentKind(uint32_t contentType) {
    return contentType <= kCsTypeAvcHd ? INT_ERCD_OK : INT_ERCD_INTERNAL;
}

uint32_t AviDscConv::ConvContentTypeToMarkType(uint32_t contentType, uint32_t* markType) {
    static constexpr uint32_t kMarkTypes[4] = {2, 1, 0, 3};
    if (markType == nullptr || contentType > 3) return INT_ERCD_INTERNAL;
    *markType = kMarkTypes[contentType];
    return INT_ERCD_OK;
}

uint32_t AviDscConv::ConvMarkTypeToContentType(uint32_t markType, uint32_t* contentType) {
    return ConvContentTypeToMarkType(markType, contentType);  // the mapping is its own inverse
}

uint32_t AviDscConv::ConvAvcHdStateToCache(uint32_t state, uint32_t* cache) {
    static constexpr uint32_t kCache[3] = {0, 1, 3};
    if (cache == nullptr || state > 2) return INT_ERCD_INTERNAL;
    *cache = kCache[state];
    return INT_ERCD_OK;
}

uint32_t AviDscConv::ConvCacheToAvcHdState(uint32_t cache, uint32_t* state) {
    static constexpr uint32_t kStates[4] = {0, 1, 2, 2};
    if (state == nullptr || cache > 3) return INT_ERCD_INTERNAL;
    *state = kStates[cache];
    return INT_ERCD_OK;
}

uint32_t AviDscConv::ConvertPtsToMsec(uint64_t ticks) {
    const uint64_t ms = ticks / 90;
    return ms > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(ms);
}

uint32_t AviDscConv::ConvAvcHdDetailToProfile(const AviAvcHdContentDetail& detail, avi_RepairProfileInfo* profile) {
    if (profile == nullptr) return INT_ERCD_INTERNAL;
    *profile = avi_RepairProfileInfo{};
    // The database's areas may lie at any alignment: read whole.
    AviAvcHdVideoAttr video{};
    AviAvcHdAudioAttr audio{};
    std::memcpy(&video, detail.video, sizeof video);
    std::memcpy(&audio, detail.audio, sizeof audio);
    if (video.present != 0) {
        profile->averageFrameRate = {video.frameRateValid, cs_rate_code(video.frameRate)};
        profile->maximumFrameRate = {video.frameRateValid2, cs_rate_code(video.frameRate2)};
        profile->visualSize = {video.sizeValid, video.pictureSize};
        // 4:3 and 16:9 as they are; another aspect is "other" (3).
        profile->aspectValid = video.aspectValid;
        profile->aspect = video.aspect <= 1 ? video.aspect : 3;
    }
    if (audio.present != 0 && audio.formatValid != 0) {
        // Formats 0 to 2 as they are, 3 is 2; anything else is not a format the index knows.
        if (audio.format > 3) return INT_ERCD_INTERNAL;
        profile->audioCodec = {1, audio.format == 3 ? 2 : audio.format};
        profile->channels = {1, audio.channelLayout};
    }
    return INT_ERCD_OK;
}

// ---- the AVCHD state ------------------------------------------------------------------------------

uint32_t avi_DscAcsr::GetAvcHdState(uint32_t* state) {
    uint32_t result = 0;
    if (!Ready(kCsRecGetState, __LINE__, &result)) return result;
    m_pIdCache->ResetKey();
    uint8_t hasCache = 0;
    uint32_t cached = 0;
    const uint32_t r = m_pFlashAcsr->GetAvcHdStateCache(&hasCache, &cached);
    if (r != 0) result = Err(kCsRecGetState, __LINE__, ConvertErrCd(1, r));
    // Nothing has vouched for the medium's AVCHD database yet: invalid, so that a load checks it.
    if (hasCache == 0) {
        *state = kCsAvcHdInvalid;
        return result;
    }
    const uint32_t c = AviDscConv::ConvCacheToAvcHdState(cached, state);
    if (c != 0) {
        *state = kCsAvcHdInvalid;
        return Err(kCsRecGetState, __LINE__, ConvertErrCd(0, c));
    }
    return result;
}

uint32_t avi_DscAcsr::SetAvcHdState(uint32_t state) {
    uint32_t result = 0;
    if (!Ready(kCsRecSetState, __LINE__, &result)) return result;
    m_pIdCache->ResetKey();
    uint32_t cache = 0;
    uint32_t r = AviDscConv::ConvAvcHdStateToCache(state, &cache);
    if (r != 0) return Err(kCsRecSetState, __LINE__, ConvertErrCd(0, r));
    uint8_t had = 0;
    uint32_t held = 0;
    r = m_pFlashAcsr->GetAvcHdStateCache(&had, &held);
    if (r == 0) r = m_pFlashAcsr->UpdateAvcHdStateCache(cache);
    if (r != 0) return Err(kCsRecSetState, __LINE__, ConvertErrCd(1, r));
    // The journal's marks carry the word: with no operation open a changed word is written at
    // once (an idle mark), so that a power loss does not give the next start the word before.
    // An open operation's next mark carries it.
    if ((had == 0 || held != cache) && m_pFlashAcsr->CurMarkType() == static_cast<uint32_t>(MARK_NORMAL_IDLE)) {
        r = m_pFlashAcsr->MarkFlashMountInfoUpdate();
        if (r != 0) return Err(kCsRecSetState, __LINE__, ConvertErrCd(1, r));
    }
    return Api::ER_OK;
}

uint32_t avi_DscAcsr::GetLoadMode(uint32_t* mode, uint32_t* subMode) {
    switch (m_pAviStatus->GetAviState()) {
    case 0: *mode = 0, *subMode = 0; return Api::ER_OK;
    case 1: case 2: case 6: case 7: case 8: *mode = 1, *subMode = 0; return Api::ER_OK;
    case 3: *mode = 2, *subMode = AVIRESCUE_TYPE_ORIGINAL_RESCUE; return Api::ER_OK;
    case 4: *mode = 2, *subMode = AVIRESCUE_TYPE_BACKUP_RESCUE; return Api::ER_OK;
    case 5: *mode = 2, *subMode = AVIRESCUE_TYPE_SIZE_FULL_RESCUE; return Api::ER_OK;
    default: return Err(kCsRecLoadMode, __LINE__, Api::ER_INTERNAL);
    }
}

// ---- the play-list check and the loads: one accessor call each -------------------------------------

// The common steps: ready, the id cache dropped, the accessor's code converted.
#define CS_INDEX_CALL(RECORD, CALL)                                              \
    do {                                                                         \
        uint32_t result_ = 0;                                                    \
        if (!Ready(RECORD, __LINE__, &result_)) return result_;                  \
        m_pIdCache->ResetKey();                                                  \
        const uint32_t r_ = (CALL);                                              \
        return r_ != 0 ? Err(RECORD, __LINE__, ConvertErrCd(0, r_)) : Api::ER_OK; \
    } while (0)

uint32_t avi_DscAcsr::BeginMplsFileInfoCheck() {
    uint32_t result = 0;
    if (!Ready(kCsRecMplsCheck, __LINE__, &result)) return result;
    m_pIdCache->ResetKey();
    uint32_t mode = 0, subMode = 0;
    if ((result = GetLoadMode(&mode, &subMode)) != Api::ER_OK) return result;
    const uint32_t r = m_pAviAcsr->BeginMplsFileInfoCheck(mode, subMode);
    return r != 0 ? Err(kCsRecMplsCheck, __LINE__, ConvertErrCd(0, r)) : Api::ER_OK;
}

uint32_t avi_DscAcsr::EndMplsFileInfoCheck(uint8_t* consistent) {
    CS_INDEX_CALL(kCsRecEndCheck, m_pAviAcsr->EndMplsFileInfoCheck(consistent));
}
uint32_t avi_DscAcsr::BeginAviMplsFileInfoLoadForCheck(uint32_t* count) {
    CS_INDEX_CALL(kCsRecAviCheck, m_pAviAcsr->BeginAviMplsFileInfoLoadForCheck(count));
}
uint32_t avi_DscAcsr::RunAviMplsFileInfoLoadForCheck(uint32_t count, uint32_t* done) {
    CS_INDEX_CALL(kCsRecAviCheck + 4, m_pAviAcsr->RunAviMplsFileInfoLoadForCheck(count, done));
}
uint32_t avi_DscAcsr::EndAviMplsFileInfoLoadForCheck() {
    CS_INDEX_CALL(kCsRecAviCheck + 8, m_pAviAcsr->EndAviMplsFileInfoLoadForCheck());
}
uint32_t avi_DscAcsr::BeginRealMplsFileInfoLoadForCheck(uint32_t titles, void** records) {
    CS_INDEX_CALL(kCsRecRealCheck, m_pAviAcsr->BeginRealMplsFileInfoLoadForCheck(titles, records));
}
uint32_t avi_DscAcsr::RunRealMplsFileInfoLoadForCheck(uint32_t count, uint32_t* done) {
    CS_INDEX_CALL(kCsRecRealCheck + 3, m_pAviAcsr->RunRealMplsFileInfoLoadForCheck(count, done));
}
uint32_t avi_DscAcsr::EndRealMplsFileInfoLoadForCheck() {
    CS_INDEX_CALL(kCsRecRealCheck + 7, m_pAviAcsr->EndRealMplsFileInfoLoadForCheck());
}

uint32_t avi_DscAcsr::BeginAviContentInfoLoad(uint32_t contentType, uint32_t* count) {
    uint32_t result = 0;
    if (!Ready(kCsRecAviLoad, __LINE__, &result)) return result;
    m_pIdCache->ResetKey();
    uint32_t r = AviDscConv::CheckContentKind(contentType);
    if (r != 0) return Err(kCsRecAviLoad, __LINE__, ConvertErrCd(0, r));
    // The repairer opens the index files the AV state trusts: none (to format), the
    // original, or the copy a rescue restores from.
    uint32_t mode = 0, subMode = 0;
    if ((result = GetLoadMode(&mode, &subMode)) != Api::ER_OK) return result;
    r = m_pAviAcsr->SetRepairFileState(mode, subMode);
    if (r != 0) return Err(kCsRecAviLoad, __LINE__, ConvertErrCd(0, r));
    r = m_pAviAcsr->BeginAviContentInfoLoad(contentType, count);
    return r != 0 ? Err(kCsRecAviLoad, __LINE__, ConvertErrCd(0, r)) : Api::ER_OK;
}
uint32_t avi_DscAcsr::RunAviContentInfoLoad(uint32_t count, uint32_t* done) {
    CS_INDEX_CALL(kCsRecAviLoad + 4, m_pAviAcsr->RunAviContentInfoLoad(count, done));
}
uint32_t avi_DscAcsr::EndAviContentInfoLoad() { CS_INDEX_CALL(kCsRecAviLoad + 8, m_pAviAcsr->EndAviContentInfoLoad()); }
uint32_t avi_DscAcsr::BeginRealMplsFileInfoLoad(uint32_t titles, void** records) {
    CS_INDEX_CALL(kCsRecRealLoad, m_pAviAcsr->BeginRealMplsFileInfoLoad(titles, records));
}
uint32_t avi_DscAcsr::RunRealMplsFileInfoLoad(uint32_t count, uint32_t* done) {
    CS_INDEX_CALL(kCsRecRealLoad + 3, m_pAviAcsr->RunRealMplsFileInfoLoad(count, done));
}
uint32_t avi_DscAcsr::EndRealMplsFileInfoLoad() { CS_INDEX_CALL(kCsRecRealLoad + 7, m_pAviAcsr->EndRealMplsFileInfoLoad()); }

uint32_t avi_DscAcsr::GetInconsistencyMplsFileInfo(uint32_t* indexDiff, uint32_t* fileDiff) {
    CS_INDEX_CALL(kCsRecMplsInfo, m_pAviAcsr->GetInconsistencyMplsFileInfo(indexDiff, fileDiff));
}
uint32_t avi_DscAcsr::BeginInconsistencyAviAvcHdContentInfoLoad(uint32_t* count) {
    CS_INDEX_CALL(kCsRecAviAvcHd, m_pAviAcsr->BeginInconsistencyAviAvcHdContentInfoLoad(count));
}
uint32_t avi_DscAcsr::RunInconsistencyAviAvcHdContentInfoLoad(uint32_t count, uint32_t* done) {
    CS_INDEX_CALL(kCsRecAviAvcHd + 4, m_pAviAcsr->RunInconsistencyAviAvcHdContentInfoLoad(count, done));
}
uint32_t avi_DscAcsr::EndInconsistencyAviAvcHdContentInfoLoad() {
    CS_INDEX_CALL(kCsRecAviAvcHd + 8, m_pAviAcsr->EndInconsistencyAviAvcHdContentInfoLoad());
}
uint32_t avi_DscAcsr::BeginInconsistencyRealAvcHdContentInfoLoad(uint32_t* count) {
    CS_INDEX_CALL(kCsRecRealAvcHd, m_pAviAcsr->BeginInconsistencyRealAvcHdContentInfoLoad(count));
}
uint32_t avi_DscAcsr::GetNextInconsistencyRegAvcHdContentId(uint32_t* first, uint32_t* second, uint32_t* third) {
    CS_INDEX_CALL(kCsRecNextId, m_pAviAcsr->GetNextInconsistencyRegAvcHdContentId(first, second, third));
}
uint32_t avi_DscAcsr::EndInconsistencyRealAvcHdContentInfoLoad() {
    CS_INDEX_CALL(kCsRecRunReal + 3, m_pAviAcsr->EndInconsistencyRealAvcHdContentInfoLoad());
}

uint32_t avi_DscAcsr::RunInconsistencyRealAvcHdContentInfoLoad(uint32_t infoFlag, const MPR::ContentTime times[2],
                                                               uint64_t durationTicks, const void* profile) {
    uint32_t result = 0;
    if (!Ready(kCsRecRunReal, __LINE__, &result)) return result;
    m_pIdCache->ResetKey();
    CS_AviDateTime copied[2] = {};
    AviDscConv::CopyLtmFields(times[0], &copied[0]);
    AviDscConv::CopyLtmFields(times[1], &copied[1]);
    // The accessor takes the flag in its file argument's place.
    const void* flag = reinterpret_cast<const void*>(static_cast<uintptr_t>(infoFlag));
    const uint32_t r = m_pAviAcsr->RunInconsistencyRealAvcHdContentInfoLoad(
        flag, copied, AviDscConv::ConvertPtsToMsec(durationTicks), profile);
    return r != 0 ? Err(kCsRecRunReal, __LINE__, ConvertErrCd(0, r)) : Api::ER_OK;
}

uint32_t avi_DscAcsr::GetInconsistencyContentInfo(uint32_t contentType, uint32_t* removeCount,
                                                  uint32_t* registerCount) {
    uint32_t result = 0;
    if (!Ready(kCsRecContentInfo, __LINE__, &result)) return result;
    m_pIdCache->ResetKey();
    uint32_t r = AviDscConv::CheckContentKind(contentType);
    if (r == 0) r = m_pAviAcsr->GetInconsistencyContentInfo(contentType, removeCount, registerCount);
    return r != 0 ? Err(kCsRecContentInfo, __LINE__, ConvertErrCd(0, r)) : Api::ER_OK;
}
#undef CS_INDEX_CALL

uint32_t avi_DscAcsr::GetAviConsistencyTime(uint32_t contentType, uint32_t* time) {
    uint32_t result = 0;
    if (!Ready(kCsRecTime, __LINE__, &result)) return result;
    m_pIdCache->ResetKey();
    uint32_t r = AviDscConv::CheckContentKind(contentType);
    if (r != 0) return Err(kCsRecTime, __LINE__, ConvertErrCd(0, r));
    const uint32_t device = m_pAviStatus->GetDeviceType();
    uint8_t available = 0;
    r = m_pAviAcsr->GetAviConsistencyTime(contentType, m_pNormalBackup->GetConsistParam4(device),
                                          m_pNormalBackup->GetConsistParam1(device),
                                          m_pNormalBackup->GetConsistParam2(device),
                                          m_pNormalBackup->GetAvcHdRemoveTime(device), &available, time);
    if (r != 0) return Err(kCsRecTime, __LINE__, ConvertErrCd(0, r));
    if (available == 0) *time = 0;
    return Api::ER_OK;
}

// ---- the removal and the registration ------------------------------------------------------------

uint32_t avi_DscAcsr::UpdateAviStateBySize() {
    uint32_t size = 0;
    const uint32_t r = m_pAviAcsr->GetAVCHDState(&size);
    if (r != 0) return Err(kCsRecSize, __LINE__, ConvertErrCd(0, r));
    if (size == kCsSizeNotFull) m_pAviStatus->SetAviState(1);
    else if (size == kCsSizeNeedRescue) m_pAviStatus->SetAviState(5);
    else if (size == kCsSizeCannotIncrease) m_pAviStatus->SetAviState(7);
    return Api::ER_OK;
}

// A failed change of the index: the journal notes the failure and the AV state says which
// copy is to be trusted; a medium that went away is left to its removal.
uint32_t avi_DscAcsr::HandleUpdateError(uint32_t code, uint32_t state) {
    const uint32_t target = m_emRunErrCd != 0 ? 3 : state;
    if (code == 0x2005) return Api::ER_OK;  // INT_ERCD_NO_MEDIUM
    const uint32_t r = m_pFlashAcsr->MarkUpdateFailure();
    if (r != 0) return ConvertErrCd(1, r);
    if (code == 0x604 || code == 0x605) m_pAviStatus->SetAviState(0);  // the index's format: to format
    else if (target == 3 || target == 4) m_pAviStatus->SetAviState(target);
    return Api::ER_OK;
}

uint32_t avi_DscAcsr::CheckRunResult(uint8_t* canceled) {
    *canceled = 0;
    if (m_bRunFlag != 0) return m_emRunErrCd;
    // Nothing ran since the Begin: the start mark is closed and the index was never changed.
    uint32_t r = m_pFlashAcsr->MarkCancel();
    if (r != 0) return ConvertErrCd(1, r);
    *canceled = 1;
    r = WriteStatus(0);
    return r != 0 ? ConvertErrCd(0, r) : Api::ER_OK;
}

uint32_t avi_DscAcsr::BeginRepairProc(RepairProc proc, uint32_t recordCode, uint32_t contentType, uint32_t* count) {
    m_bRunFlag = 0;
    m_emRunErrCd = 0;
    m_bEndFlag = 0;
    m_EndErrCd = 0;
    uint32_t result = 0;
    if (!Ready(recordCode, __LINE__, &result)) return result;
    m_pIdCache->ResetKey();
    uint32_t markType = 0;
    uint32_t r = AviDscConv::CheckContentKind(contentType);
    if (r == 0) r = AviDscConv::ConvContentTypeToMarkType(contentType, &markType);
    if (r != 0) return Err(recordCode, __LINE__, ConvertErrCd(0, r));
    if ((r = UpdateModTimeInfo(1)) != 0) return Err(recordCode, __LINE__, ConvertErrCd(0, r));
    r = proc == RepairProc::Register ? m_pFlashAcsr->MarkInconsistencyRegisterStart(markType)
                                     : m_pFlashAcsr->MarkInconsistencyRegRemoveStart(markType);
    if (r != 0) return Err(recordCode, __LINE__, ConvertErrCd(1, r));
    if ((r = WriteStatus(1)) != 0) return Err(recordCode, __LINE__, ConvertErrCd(0, r));
    r = proc == RepairProc::Register ? m_pAviAcsr->BeginInconsistencyRegister(contentType, count)
                                     : m_pAviAcsr->BeginInconsistencyRegRemove(contentType, count);
    if (r != 0) return Err(recordCode, __LINE__, ConvertErrCd(0, r));
    m_emTypeForRepair = contentType;
    return Api::ER_OK;
}

// The journalled commit of a change the accessor made in memory: the original, then the
// backup, each announced in the journal and the status file. A failing step ends it with
// its error record and converted code; where the plan says so the update error is handled
// with the raw code first (its own failure then the result): the original suspect (3) when
// it was not written, the backup (4) when it was not, else the AV state at entry.
// A ready private file written with the identity of the index just written. One that cannot
// be is closed: the file on the medium keeps the identity of the index before, so its next
// reader rebuilds it from the index. The operation goes on either way.
void avi_DscAcsr::StampDcfPrvFile(uint32_t recordCode) {
    uint32_t state = 0;
    uint32_t r = m_pDcfPrvFileAcsr->GetState(&state);
    if (r == 0 && state != 2) return;
    PrvIdentity identity{};
    if (r == 0) r = GetIndexIdentity(&identity);
    if (r == 0) r = m_pDcfPrvFileAcsr->Flush(&identity);
    if (r == 0) return;
    Err(recordCode, __LINE__, ConvertErrCd(0, r));
    const uint32_t closed = ClearDcfPrvFile();
    if (closed != 0) Err(recordCode, __LINE__, ConvertErrCd(0, closed));
}

uint32_t avi_DscAcsr::JournalledCommit(uint32_t recordCode, const CommitPlan& plan, uint32_t entryState) {
    auto fail = [&](uint32_t site, uint32_t kind, uint32_t raw, CommitFailure failure) {
        uint32_t code = Err(recordCode, site, ConvertErrCd(kind, raw));
        if (failure != CommitFailure::Noted) {
            const uint32_t state = failure == CommitFailure::Original ? 3 : failure == CommitFailure::Backup ? 4 : entryState;
            const uint32_t h = HandleUpdateError(raw, state);
            if (h != Api::ER_OK) code = h;
        }
        return code;
    };
    uint32_t r = 0;
    if ((r = m_pAviAcsr->FlushAVIndexFile()) != 0) return fail(__LINE__, 0, r, CommitFailure::Original);
    if (plan.privateFileStamped) StampDcfPrvFile(recordCode);
    if ((r = UpdateModTimeInfo(3)) != 0) return fail(__LINE__, 0, r, plan.originalTime);
    if ((r = (m_pFlashAcsr->*plan.backupStart)()) != 0) return fail(__LINE__, 1, r, CommitFailure::Noted);
    if ((r = WriteStatus(3)) != 0) return fail(__LINE__, 0, r, plan.originalTime);
    if ((r = m_pAviAcsr->BackupAVIndexFile(m_allCopyFlag)) != 0) return fail(__LINE__, 0, r, CommitFailure::Backup);
    m_allCopyFlag = 0;
    if (plan.avcHdConsistent && (r = m_pFlashAcsr->UpdateAvcHdStateCache(kCsAvcHdConsistent)) != 0)
        return fail(__LINE__, 1, r, CommitFailure::Noted);
    if ((r = UpdateModTimeInfo(0)) != 0) return fail(__LINE__, 0, r, plan.bothTimes);
    if ((r = WriteStatus(0)) != 0) return fail(__LINE__, 0, r, plan.bothTimes);
    if ((r = (m_pFlashAcsr->*plan.end)()) != 0) return fail(__LINE__, 1, r, CommitFailure::Noted);
    return Api::ER_OK;
}

uint32_t avi_DscAcsr::EndRepairProc(RepairProc proc, uint32_t recordCode) {
    const bool remove = proc == RepairProc::RegRemove;
    auto finish = [&](uint32_t result) {
        m_emTypeForRepair = kCsTypeNone;
        m_bEndFlag = 1;
        m_EndErrCd = result;
        return result;
    };
    uint32_t result = 0;
    if (!Ready(recordCode, __LINE__, &result)) return finish(result);
    m_pIdCache->ResetKey();
    const uint32_t s0 = m_pAviStatus->GetAviState();
    uint8_t canceled = 0;
    uint32_t r = CheckRunResult(&canceled);
    if (r != Api::ER_OK) return finish(Err(recordCode, __LINE__, r));
    if (canceled != 0) return finish(Api::ER_OK);
    r = remove ? m_pAviAcsr->EndInconsistencyRegRemove() : m_pAviAcsr->EndInconsistencyRegister();
    if (r != 0) {
        uint32_t code = Err(recordCode, __LINE__, ConvertErrCd(0, r));
        const uint32_t h = HandleUpdateError(r, s0);
        return finish(h != Api::ER_OK ? h : code);
    }
    // A registration's failures after the original is written only note themselves; a
    // removal's leave the AV state at entry.
    const CommitFailure after = remove ? CommitFailure::Entry : CommitFailure::Noted;
    const CommitPlan plan{&CS_FlashAcsr::MarkInconsistencyRepairBackupStart, &CS_FlashAcsr::MarkInconsistencyRepairEnd,
                          after, after, false};
    if ((r = JournalledCommit(recordCode, plan, s0)) != Api::ER_OK) return finish(r);
    const uint32_t state = m_pAviStatus->GetAviState();
    if (state == 1 || state == 7) return finish(UpdateAviStateBySize());
    return finish(Api::ER_OK);
}

uint32_t avi_DscAcsr::BeginInconsistencyRegRemove(uint32_t contentType, uint32_t* count) {
    return BeginRepairProc(RepairProc::RegRemove, kCsRecBeginRemove, contentType, count);
}

uint32_t avi_DscAcsr::RunInconsistencyRegRemove(uint32_t count, uint32_t* done) {
    uint32_t result = 0;
    if (!Ready(kCsRecRunRemove, __LINE__, &result)) return RunDone(result);
    m_pIdCache->ResetKey();
    const uint32_t r = m_pAviAcsr->RunInconsistencyRegRemove(count, done);
    return RunDone(r != 0 ? Err(kCsRecRunRemove, __LINE__, ConvertErrCd(0, r)) : Api::ER_OK);
}

uint32_t avi_DscAcsr::EndInconsistencyRegRemove() { return EndRepairProc(RepairProc::RegRemove, kCsRecEndRemove); }

uint32_t avi_DscAcsr::BeginInconsistencyRegister(uint32_t contentType, uint32_t* count) {
    return BeginRepairProc(RepairProc::Register, kCsRecBeginRegister, contentType, count);
}

namespace {

// The representative information as the repairer takes a registration's GPS information:
// the header's time scale, base time, map datum, references and count, and the
// representative record with its altitude (and its reference) in the pair at 72 and the
// DOP, speed, track and image direction in the pairs at 64, 76, 80 and 84.
void dsc_repair_gps(const AviDscGpsRepInfo& in, avi_RepairGpsInfo* out) {
    *out = avi_RepairGpsInfo{};
    out->identifier = in.timeScale;
    out->value = in.baseTime & 0xFFFFFFFFFFull;
    std::memcpy(out->text, in.mapDatum, sizeof out->text);
    out->speedUnit = in.speedRef;
    out->trackRef = in.trackRef;
    out->directionRef = in.imgDirectionRef;
    out->value16 = static_cast<uint16_t>(in.count);
    const AviDscGpsRecord& r = in.representative;
    avi_GpsInfo& p = out->position;
    p.stamp = r.time & 0xFFFFFFFFFFull;
    p.status = static_cast<uint8_t>(r.status);
    p.latitudePresent = r.bLatitudeValid;
    p.latitudeRef = static_cast<uint8_t>(r.latitudeRef);
    std::memcpy(p.latitude, r.latitude, sizeof p.latitude);
    p.longitudePresent = r.bLongitudeValid;
    p.longitudeRef = static_cast<uint8_t>(r.longitudeRef);
    std::memcpy(p.longitude, r.longitude, sizeof p.longitude);
    p.thirdPresent = r.bTimeStampValid;
    std::memcpy(p.third, r.timeStamp, sizeof p.third);
    p.datePresent = r.bDateStampValid;
    p.year = r.year;
    p.month = r.month;
    p.day = r.day;
    p.measurePresent = r.bMeasureModeValid;
    p.measureMode = static_cast<uint8_t>(r.measureMode);
    const uint8_t present[5] = {r.bDopValid, r.bAltitudeValid, r.bSpeedValid, r.bTrackValid, r.bImgDirectionValid};
    const uint16_t* pairs[5] = {r.dop, r.altitude, r.speed, r.track, r.imgDirection};
    for (uint32_t i = 0; i < 5; ++i) {
        p.pairPresent[i] = present[i];
        p.pair[i][0] = pairs[i][0];
        p.pair[i][1] = pairs[i][1];
    }
    p.flag68 = static_cast<uint8_t>(r.altitudeRef);
}

}  // namespace

uint32_t avi_DscAcsr::RunInconsistencyAvcHdRegister(uint32_t infoFlag, const MPR::ContentTime times[2],
                                                    uint64_t durationTicks, const void* profile, uint8_t markIdFlag,
                                                    const uint32_t* pMarkId, uint8_t gpsFlag, uint8_t gpsRepFlag,
                                                    const DscAvcHdGpsComInfo* gpsComInfo,
                                                    const MPR::GpsInfoWithTime* gps) {
    uint32_t result = 0;
    if (!Ready(kCsRecRunRegister, __LINE__, &result)) return RunDone(result);
    m_pIdCache->ResetKey();
    CS_AviDateTime copied[2] = {};
    // The records of the accessor's interface the registration passes through, empty (two of
    // one kind, one of another): the clip's own come from its files.
    uint8_t extension[2][64] = {};
    uint8_t items[64] = {};
    uint32_t markId = 0;
    avi_RepairGpsInfo representative{};
    if (infoFlag != 0) {
        if (times == nullptr) return RunDone(Err(kCsRecRunRegister, __LINE__, ConvertErrCd(0, 0x202)));
        AviDscConv::CopyLtmFields(times[0], &copied[0]);
        AviDscConv::CopyLtmFields(times[1], &copied[1]);
        if (markIdFlag != 0) {
            if (pMarkId == nullptr) return RunDone(Err(kCsRecRunRegister, __LINE__, ConvertErrCd(0, 0x202)));
            markId = *pMarkId;
        }
        if (gpsRepFlag != 0) {
            AviDscGpsRepInfo info{};
            bool hasGps = false;
            const uint32_t r =
                gpsComInfo == nullptr
                    ? static_cast<uint32_t>(INT_ERCD_INTERNAL)
                    : AviDscConv::MakeGpsRepresentativeInfo(MPR::GpsCommonInfo{gpsComInfo->timeScale},
                                                            gpsComInfo->nInfoCount, gps, &info, &hasGps);
            if (r != 0) return RunDone(Err(kCsRecRunRegister, __LINE__, ConvertErrCd(0, r)));
            if (hasGps) dsc_repair_gps(info, &representative);
            else gpsRepFlag = 0;
        }
    }
    const void* flag = reinterpret_cast<const void*>(static_cast<uintptr_t>(infoFlag));
    const uint32_t r = m_pAviAcsr->RunInconsistencyAvcHdRegister(
        flag, &copied[0], &copied[1], AviDscConv::ConvertPtsToMsec(durationTicks), profile, markIdFlag, markId,
        const_cast<uint32_t*>(pMarkId), gpsFlag, extension[0], items, gpsRepFlag, &representative, 0, extension[1]);
    return RunDone(r != 0 ? Err(kCsRecRunRegister, __LINE__, ConvertErrCd(0, r)) : Api::ER_OK);
}

uint32_t avi_DscAcsr::EndInconsistencyRegister() { return EndRepairProc(RepairProc::Register, kCsRecEndRegister); }

// ---- the removal of every AVCHD content for a re-created AVCHD database ---------------------------

uint32_t avi_DscAcsr::NotifyDeleteAvcHdContentForRepair() {
    uint32_t result = 0;
    if (!Ready(kCsRecNotifyDelete, __LINE__, &result)) return result;
    m_pIdCache->ResetKey();
    const uint32_t r = m_pFlashAcsr->MarkFormatStart(kCsFormatModeAvcHd);
    return r != 0 ? Err(kCsRecNotifyDelete, __LINE__, ConvertErrCd(1, r)) : Api::ER_OK;
}

uint32_t avi_DscAcsr::CancelNotifyDeleteAvcHdContentForRepair() {
    uint32_t result = 0;
    if (!Ready(kCsRecCancelDelete, __LINE__, &result)) return result;
    m_pIdCache->ResetKey();
    const uint32_t r = m_pFlashAcsr->MarkCancel();
    return r != 0 ? Err(kCsRecCancelDelete, __LINE__, ConvertErrCd(1, r)) : Api::ER_OK;
}

uint32_t avi_DscAcsr::BeginDeleteAvcHdContentForRepair() {
    uint32_t result = 0;
    if (!Ready(kCsRecBeginDelete, __LINE__, &result)) return result;
    m_pIdCache->ResetKey();
    m_bRunFlag = 0;
    m_emRunErrCd = 0;
    m_bEndFlag = 0;
    m_EndErrCd = 0;
    // The journal takes the index's part of the format only while the database's is open.
    uint32_t r = m_pFlashAcsr->MarkAVIndexFileAvcHdFormatStart();
    if (r != 0) return Err(kCsRecBeginDelete, __LINE__, ConvertErrCd(1, r));
    if ((r = WriteStatus(1)) != 0) return Err(kCsRecBeginDelete, __LINE__, ConvertErrCd(0, r));
    uint32_t scratch = 0;
    r = m_pAviAcsr->DeleteAVCHDContentForRepair(0, 0, &scratch);
    return r != 0 ? Err(kCsRecBeginDelete, __LINE__, ConvertErrCd(0, r)) : Api::ER_OK;
}

uint32_t avi_DscAcsr::ExecDeleteAvcHdContentForRepair(uint32_t count, uint32_t* removed) {
    uint32_t result = 0;
    if (!Ready(kCsRecExecDelete, __LINE__, &result)) return RunDone(result);
    m_pIdCache->ResetKey();
    const uint32_t r = m_pAviAcsr->DeleteAVCHDContentForRepair(0, count, removed);
    return RunDone(r != 0 ? Err(kCsRecExecDelete, __LINE__, ConvertErrCd(0, r)) : Api::ER_OK);
}

// The removal's commit: the original, then the backup, closed by the format's end mark; the
// database, re-created, is consistent with the emptied index.
uint32_t avi_DscAcsr::EndDeleteAvcHdContentForRepair() {
    auto finish = [&](uint32_t result) {
        m_bEndFlag = 1;
        m_EndErrCd = result;
        return result;
    };
    uint32_t result = 0;
    if (!Ready(kCsRecEndDelete, __LINE__, &result)) return finish(result);
    m_pIdCache->ResetKey();
    const uint32_t s0 = m_pAviStatus->GetAviState();
    uint8_t canceled = 0;
    uint32_t r = CheckRunResult(&canceled);
    if (r != Api::ER_OK) return finish(Err(kCsRecEndDelete, __LINE__, r));
    if (canceled != 0) return finish(Api::ER_OK);
    const CommitPlan plan{&CS_FlashAcsr::MarkAVIndexFileFormatBackupStart, &CS_FlashAcsr::MarkFormatEnd,
                          CommitFailure::Original, CommitFailure::Entry, true};
    return finish(JournalledCommit(kCsRecEndDelete, plan, s0));
}

// ---- the salvage's diagnosis --------------------------------------------------------------------

namespace {

// The salvage an open operation's mark asks for: {type, thumbnail, rescue}.
struct CsSalvage {
    uint32_t type;
    uint8_t thumbnail;
    uint8_t rescue;
};

CsSalvage cs_salvage_of_mark(uint32_t markType) {
    if (markType >= 0x1100 && markType <= 0x1104) return {0, 0, 0};  // the unmount kinds
    switch (markType) {
    case MARK_AVCHD_CONTENT_REC_START: return {1, 1, 0};
    case MARK_AVCHD_CONTENT_REGISTER_START: return {1, 1, 1};
    case 0x2300: return {2, 0, 0};  // an AVCHD content's deletion
    case 0x2400: return {2, 0, 1};  // an AVCHD content's registration release
    case MARK_BACKUP_START: return {5, 0, 1};
    default: break;
    }
    // The formats, the index's format, its rescues, the AVCHD inconsistency repair and the
    // index's content registration, each with its backup phase: only the index files.
    static constexpr uint32_t kIndexFileKinds[] = {0x3100, 0x3101, 0x3102, 0x3103, 0x3200, 0x3201, 0x3202, 0x4100,
                                                   0x4101, 0x4102, 0x4201, 0x5100, 0x5200, 0x7400, 0x7401};
    for (uint32_t kind : kIndexFileKinds) {
        if (kind == markType) return {5, 0, 1};
    }
    return {0, 0, 0};
}

}  // namespace

uint32_t avi_DscAcsr::GetSalvageType(uint32_t contentType, uint32_t* type, uint8_t* needThumbnail,
                                     uint8_t* needRescue) {
    uint32_t result = 0;
    if (!Ready(kCsRecSalvageType, __LINE__, &result)) return result;
    m_pIdCache->ResetKey();
    uint32_t markType = 0;
    uint32_t r = AviDscConv::ConvContentTypeToMarkType(contentType, &markType);
    if (r != 0) return Err(kCsRecSalvageType, __LINE__, ConvertErrCd(0, r));
    uint32_t info = 0, count = 0;
    MarkTypeInfo list[2] = {};
    *type = 0;
    *needThumbnail = 0;
    *needRescue = 0;
    r = m_pFlashAcsr->GetSalvageInfoList(2, &info, &count, list);
    if (r != 0) return Err(kCsRecSalvageType, __LINE__, ConvertErrCd(1, r));
    // The open operation of the content type: the first, or the only one of no type, or the
    // second of the type when the first is of another.
    const MarkTypeInfo* entry = nullptr;
    if (count >= 1 && list[0].contentType == markType) entry = &list[0];
    else if (count == 1 && list[0].contentType == CONTENT_TYPE_UNKNOWN) entry = &list[0];
    else if (count >= 2 && list[1].contentType == markType && list[1].contentType != list[0].contentType)
        entry = &list[1];
    if (entry == nullptr) return Api::ER_OK;
    CsSalvage salvage = cs_salvage_of_mark(entry->markType);
    // A backup cut off behind an AVCHD recording it was part of: the recording's salvage.
    if (entry->markType == MARK_BACKUP_START && count == 2 && contentType == kCsTypeAvcHd &&
        (list[1].markType == MARK_AVCHD_CONTENT_REC_START || list[1].markType == MARK_AVCHD_CONTENT_REGISTER_START))
        salvage = {1, 1, 1};
    *type = salvage.type;
    *needThumbnail = salvage.thumbnail;
    *needRescue = salvage.rescue;
    if (m_bIsSalvage == 0 || salvage.type == 0) return Api::ER_OK;
    // In the salvage: the index closed for it, and asked whether its files need the salvage.
    m_pAviAcsr->UnloadAVIndex();
    const uint32_t cleared = ClearDcfPrvFile();
    if (cleared != 0) Err(kCsRecSalvageType, __LINE__, cleared);
    uint8_t need = 0;
    r = m_pAviAcsr->GetSalvageType(&need);
    if (r != 0) return Err(kCsRecSalvageType, __LINE__, ConvertErrCd(1, r));
    // Index files that need no salvage: only the journal's information is cleared. An AVCHD
    // recording or registration cut off stays the recording's salvage all the same (its
    // rescue rolls a registration's original back, see SalvageRescue): the chapters it
    // recorded may be missing from the index, which the database's registration then finds
    // out chapter by chapter from the journal's marks. An AVCHD content's deletion cut off
    // stays the deletion's salvage too: its start phase touches no index file, yet the
    // database may already have lost the chapter, so that the deletion is finished (or
    // cancelled when the database still has every chapter), never dropped.
    if (need == 0 && salvage.type != 1 && salvage.type != 2) {
        *type = 5;
        *needThumbnail = 0;
        *needRescue = 1;
    }
    return Api::ER_OK;
}

uint32_t avi_DscAcsr::GetRecoveryType(uint32_t contentType, uint32_t* type, uint8_t* needThumbnail,
                                      uint8_t* needRescue) {
    const uint32_t r = GetSalvageType(contentType, type, needThumbnail, needRescue);
    if (r != Api::ER_OK) return Err(kCsRecRecoveryType, __LINE__, r);
    if (m_pAviStatus->GetAviState() == 2) *needRescue = 1;
    return Api::ER_OK;
}

uint32_t avi_DscAcsr::GetSalvageOrderInfo(uint32_t maxCount, uint32_t* count, uint32_t* contentTypes) {
    uint32_t result = 0;
    if (!Ready(kCsRecSalvageOrder, __LINE__, &result)) return result;
    m_pIdCache->ResetKey();
    if (maxCount < 2) return Err(kCsRecSalvageOrder, __LINE__, Api::ER_BADARG);
    uint32_t info = 0;
    MarkTypeInfo list[2] = {};
    uint32_t r = m_pFlashAcsr->GetSalvageInfoList(2, &info, count, list);
    if (r != 0) return Err(kCsRecSalvageOrder, __LINE__, ConvertErrCd(1, r));
    for (uint32_t i = 0; i < *count && i < 2; ++i) {
        if (AviDscConv::ConvMarkTypeToContentType(list[i].contentType, &contentTypes[i]) != 0)
            return Err(kCsRecSalvageOrder, __LINE__, Api::ER_INTERNAL);
    }
    return Api::ER_OK;
}

void avi_DscAcsr::SetSalvage(bool on) {
    SetSalvageMode(on);
    ClearSalvageRecInfo();
}

// ---- the salvage of the index files ----------------------------------------------------------------

// The original rolled back to the backup (an operation cut off while the original was being
// written); the private file goes with the original it described.
uint32_t avi_DscAcsr::RestoreOriginalFromBackup() {
    uint32_t r = m_pAviAcsr->CloseAVIndexFile();
    if (r == 0) r = m_pAviAcsr->OriginalRescue();
    if (r != 0) return Err(kCsRecRestore, __LINE__, ConvertErrCd(0, r));
    uint32_t kept = m_pDcfPrvFileAcsr->DeleteFile();
    if (kept != 0) kept = Err(kCsRecRestore, __LINE__, ConvertErrCd(0, kept));
    uint32_t word = 0;
    if ((r = UpdateModTimeInfo(0)) == 0 && (r = WriteStatus(0)) == 0 && (r = m_pAviAcsr->ReadAVIndexFile(1, &word)) == 0)
        r = PrepareDcfPrvFile();
    if (r != 0) return Err(kCsRecRestore, __LINE__, ConvertErrCd(0, r));
    return kept;
}

// The backup brought up to the original (an operation cut off while the backup was being
// written); the private file describes the original and stays.
uint32_t avi_DscAcsr::RestoreBackupFromOriginal() {
    uint32_t r = m_pAviAcsr->CloseAVIndexFile();
    if (r == 0) r = m_pAviAcsr->BackupRescue();
    uint32_t word = 0;
    if (r == 0 && (r = UpdateModTimeInfo(0)) == 0 && (r = WriteStatus(0)) == 0 &&
        (r = m_pAviAcsr->ReadAVIndexFile(1, &word)) == 0)
        r = PrepareDcfPrvFile();
    return r != 0 ? Err(kCsRecRestore, __LINE__, ConvertErrCd(0, r)) : Api::ER_OK;
}

uint32_t avi_DscAcsr::SalvageRescue() {
    uint32_t result = 0;
    if (!Ready(kCsRecSalvageRescue, __LINE__, &result)) return result;
    m_pIdCache->ResetKey();
    uint32_t info = 0, count = 0;
    MarkTypeInfo list[2] = {};
    uint32_t r = m_pFlashAcsr->GetSalvageInfoList(2, &info, &count, list);
    if (r != 0) return Err(kCsRecSalvageRescue, __LINE__, ConvertErrCd(1, r));
    if (count == 0) return Api::ER_OK;
    m_pAviAcsr->UnloadAVIndex();
    const uint32_t cleared = ClearDcfPrvFile();
    if (cleared != 0) Err(kCsRecSalvageRescue, __LINE__, cleared);
    uint8_t need = 0;
    if ((r = m_pAviAcsr->GetSalvageType(&need)) != 0) return Err(kCsRecSalvageRescue, __LINE__, ConvertErrCd(0, r));
    auto flash = [&](uint32_t code) { return code != 0 ? Err(kCsRecSalvageRescue, __LINE__, ConvertErrCd(1, code)) : 0u; };
    // Files that need no salvage: the journal's information cleared, unless it names an AVCHD
    // recording cut off, whose chapters the database registers by its marks. The original
    // of a registration still open is rolled back all the same (the backup is written only
    // after the journal's backup mark, so it is the index before the registration), so that
    // the clip goes in once.
    // The same for the backup phase of such a registration: the backup it was writing is
    // brought up to the sound original and the recording closed.
    bool recording = list[0].markType == MARK_AVCHD_CONTENT_REC_START ||
                     list[0].markType == MARK_AVCHD_CONTENT_REGISTER_START ||
                     (list[0].markType == MARK_BACKUP_START && count == 2 &&
                      (list[1].markType == MARK_AVCHD_CONTENT_REC_START ||
                       list[1].markType == MARK_AVCHD_CONTENT_REGISTER_START));
    if (need == 0 && !recording && list[0].markType == MARK_BACKUP_START) {
        uint8_t recFlag = 0;
        uint32_t contType = 0, recProcType = 0;
        recording = m_pFlashAcsr->GetBackupStartMarkInfo(&recFlag, &contType, &recProcType) == 0 && recFlag != 0 &&
                    contType == CONTENT_TYPE_HD;
    }
    // The index's part of an AVCHD database's format goes by its phase whatever the files say:
    // in its start phase the commit may have written the original in part (the backup is the
    // index before it), in its backup phase the backup in part (the original is complete).
    const bool avcHdFormat = list[0].markType == 0x3201 || list[0].markType == 0x3202;
    // An AVCHD content's deletion keeps its mark for the database, which finishes or
    // cancels it: cleared here, a chapter the database already lost would stay in the index.
    const bool deletion = list[0].markType == MARK_AVCHD_CONTENT_DELETE_START || list[0].markType == 0x2400;
    if (need == 0 && !recording && !avcHdFormat && !deletion) return flash(m_pFlashAcsr->MarkClearFlashInfo());
    // By the first open operation: cut off in its start phase the original is rolled back,
    // in its backup phase the backup is brought up to the original and the operation closed.
    switch (list[0].markType) {
    case MARK_AVCHD_CONTENT_REGISTER_START:
    case 0x2400:  // an AVCHD content's registration release: its mark stays for the database
        return RestoreOriginalFromBackup();
    case 0x7400:  // the index's content registration
    case 0x4102:  // the size-full rescue
    case MARK_AVCHD_INCONSISTENCY_REPAIR_START:
        if ((r = RestoreOriginalFromBackup()) != 0) return r;
        if (list[0].markType == 0x7400) {
            m_pFlashAcsr->MarkCancel();
            return Api::ER_OK;
        }
        return flash(m_pFlashAcsr->MarkCancel());
    case 0x7401:
        if ((r = RestoreBackupFromOriginal()) != 0) return r;
        return flash(m_pFlashAcsr->MarkAVIndexFileContentRegBackupEnd());
    case MARK_BACKUP_START: {
        if ((r = RestoreBackupFromOriginal()) != 0) return r;
        uint8_t recFlag = 0;
        uint32_t contType = 0, recProcType = 0;
        if ((r = flash(m_pFlashAcsr->GetBackupStartMarkInfo(&recFlag, &contType, &recProcType))) != 0) return r;
        if (recFlag == 0) return flash(m_pFlashAcsr->MarkBackupEnd());
        if (contType == CONTENT_TYPE_HD) return flash(m_pFlashAcsr->MarkAvcHdContentRecBackupEnd(recProcType));
        return Api::ER_OK;
    }
    case 0x3200: {  // the index's format: what it left goes, the medium is formatted again
        uint32_t gone = m_pDcfPrvFileAcsr->DeleteFile();
        if (gone != 0) Err(kCsRecSalvageRescue, __LINE__, gone);
        gone = DeleteStatusFile();
        if (gone != 0) Err(kCsRecSalvageRescue, __LINE__, gone);
        return Err(kCsRecSalvageRescue, __LINE__, Api::ER_FAILED);
    }
    case 0x3100: case 0x3101: case 0x3102: case 0x3103:
        return Err(kCsRecSalvageRescue, __LINE__, Api::ER_FAILED);
    case 0x3201:  // the index's part of an AVCHD database's format
        if ((r = RestoreOriginalFromBackup()) != 0) return r;
        if ((r = flash(m_pFlashAcsr->MarkCancel())) != 0) return r;
        return Err(kCsRecSalvageRescue, __LINE__, Api::ER_FAILED);
    case 0x3202:
        if ((r = RestoreBackupFromOriginal()) != 0) return r;
        return flash(m_pFlashAcsr->MarkFormatEnd());
    case 0x4100:
    case 0x4101:
        r = m_pAviAcsr->Rescue(list[0].markType == 0x4100 ? AVIRESCUE_TYPE_ORIGINAL_RESCUE : AVIRESCUE_TYPE_BACKUP_RESCUE);
        if (r != 0) return Err(kCsRecSalvageRescue, __LINE__, ConvertErrCd(0, r));
        if ((r = UpdateModTimeInfo(0)) != 0 || (r = WriteStatus(0)) != 0)
            return Err(kCsRecSalvageRescue, __LINE__, ConvertErrCd(0, r));
        return flash(m_pFlashAcsr->MarkAVIndexFileRescueEnd());
    case 0x4201:
        if ((r = RestoreBackupFromOriginal()) != 0) return r;
        return flash(m_pFlashAcsr->MarkAVIndexFileRescueEnd());
    case 0x5200:  // the inconsistency repair's backup phase
        if ((r = RestoreBackupFromOriginal()) != 0) return r;
        return flash(m_pFlashAcsr->MarkInconsistencyRepairEnd());
    default:
        return Api::ER_OK;
    }
}

// ---- the rescue of a damaged index by its AV state ----------------------------------------------

namespace {

constexpr uint32_t kCsNoMedium = 0x2005;  // INT_ERCD_NO_MEDIUM
constexpr uint32_t kCsInvalidFormat = 0x604, kCsUnsupportedFormat = 0x605;

}  // namespace

// The rescue the AV state asks for: a new index for an unusable one (0), the original rescued
// from the backup (3), the backup from the original (4), the copy cut off finished (6), and a
// size-full rescue where the index (or the rescue just run) asks for one (5).
uint32_t avi_DscAcsr::IndexFormatRescue() {
    uint32_t result = 0;
    if (!Ready(kCsRecFormatRescue, __LINE__, &result)) return result;
    m_pIdCache->ResetKey();
    const uint32_t cleared = ClearDcfPrvFile();
    if (cleared != 0) Err(kCsRecFormatRescue, __LINE__, cleared);
    const uint32_t state = m_pAviStatus->GetAviState();
    switch (state) {
    case 0:
        // New, empty index files as a format makes them, in which the media manager then
        // registers the medium's own pictures and movies.
        return FormatIndexFiles(kCsRecFormatRescue);
    case 3: result = RescueAVIndexFile(AVIRESCUE_TYPE_ORIGINAL_RESCUE); break;
    case 4: result = RescueAVIndexFile(AVIRESCUE_TYPE_BACKUP_RESCUE); break;
    case 6: result = RescueInterruptedBackup(); break;
    default: break;
    }
    if (result != Api::ER_OK) return Err(kCsRecFormatRescue, __LINE__, result);
    if (m_pAviStatus->GetAviState() == 5) result = RescueAVIndexFile(AVIRESCUE_TYPE_SIZE_FULL_RESCUE);
    if (result != Api::ER_OK) return result;
    // The next content's id follows the rescued index's contents.
    TakeNextContentId();
    // The rescued copy may hold AVCHD contents other than those the database holds (a
    // recording registered after the copy was written, or one whose registration failed):
    // nothing vouches for their agreement any more, so that the database's next load checks it.
    // An index that needed no rescue keeps the state it had.
    if (state < 3 || state > 6) return Api::ER_OK;
    return SetAvcHdState(kCsAvcHdInvalid);
}

uint32_t avi_DscAcsr::RescueAVIndexFile(uint32_t rescueType) {
    const bool sizeFull = rescueType == AVIRESCUE_TYPE_SIZE_FULL_RESCUE;
    // A failed write of the index files: the journal notes it and the AV state says which
    // copy the next rescue trusts; a medium that went is left to its removal.
    auto failed = [&](uint32_t site, uint32_t raw, uint32_t state) {
        uint32_t code = Err(kCsRecRescueFile, site, ConvertErrCd(0, raw));
        if (raw == kCsNoMedium) return code;
        const uint32_t m = m_pFlashAcsr->MarkUpdateFailure();
        if (m != 0) return Err(kCsRecRescueFile, __LINE__, ConvertErrCd(1, m));
        if (raw == kCsInvalidFormat || raw == kCsUnsupportedFormat) m_pAviStatus->SetAviState(0);
        else if (sizeFull) m_pAviStatus->SetAviState(state);
        return code;
    };
    uint32_t remembered = Api::ER_OK;
    uint32_t r = m_pFlashAcsr->MarkAVIndexFileRescueStart(rescueType);
    if (r != 0) remembered = Err(kCsRecRescueFile, __LINE__, ConvertErrCd(1, r));
    if (remembered == Api::ER_OK && sizeFull && (r = WriteStatus(1)) != 0)
        remembered = Err(kCsRecRescueFile, __LINE__, ConvertErrCd(0, r));
    if (remembered == Api::ER_OK) {
        // The files are rescued closed; the index in memory is the replaced one's.
        m_pAviAcsr->UnloadAVIndex();
        if ((r = m_pAviAcsr->Rescue(rescueType)) != 0) return failed(__LINE__, r, 3);
        // The private file described the original that was replaced.
        if (rescueType == AVIRESCUE_TYPE_ORIGINAL_RESCUE && (r = m_pDcfPrvFileAcsr->DeleteFile()) != 0)
            return failed(__LINE__, r, 3);
        if (sizeFull) {
            if ((r = UpdateModTimeInfo(3)) != 0) remembered = Err(kCsRecRescueFile, __LINE__, ConvertErrCd(0, r));
            else if ((r = m_pFlashAcsr->MarkAVIndexFileRescueBackupStart()) != 0)
                remembered = Err(kCsRecRescueFile, __LINE__, ConvertErrCd(1, r));
            else if ((r = WriteStatus(3)) != 0) remembered = Err(kCsRecRescueFile, __LINE__, ConvertErrCd(0, r));
            else if ((r = m_pAviAcsr->BackupAVIndexFile(m_allCopyFlag)) != 0) return failed(__LINE__, r, 4);
            if (r == 0) m_allCopyFlag = 0;
        }
    }
    // The closing, also after a refused start: both copies agree again.
    if ((r = UpdateModTimeInfo(0)) != 0) return Err(kCsRecRescueFile, __LINE__, ConvertErrCd(0, r));
    if ((r = WriteStatus(0)) != 0) remembered = Err(kCsRecRescueFile, __LINE__, ConvertErrCd(0, r));
    if ((r = m_pFlashAcsr->MarkAVIndexFileRescueEnd()) != 0) return Err(kCsRecRescueFile, __LINE__, ConvertErrCd(1, r));
    if (sizeFull) {
        m_pAviStatus->SetAviState(1);
        return remembered;
    }
    // The rescued index read, so that its size information (and the next reader) has it.
    uint32_t word = 0;
    if (remembered == Api::ER_OK && (r = m_pAviAcsr->ReadAVIndexFile(1, &word)) != 0)
        return Err(kCsRecRescueFile, __LINE__, ConvertErrCd(0, r));
    if (remembered != Api::ER_OK) return remembered;
    return UpdateAviStateBySize();
}

uint32_t avi_DscAcsr::RescueInterruptedBackup() {
    uint32_t status = 0;
    uint32_t r = m_pStatusFile->GetStatus(&status);
    if (r != 0) return Err(kCsRecRescueCopy, __LINE__, ConvertErrCd(0, r));
    if (status != 2) return Api::ER_OK;
    bool room = false;
    if ((r = HasSpaceForBackup(&room)) != 0) return Err(kCsRecRescueCopy, __LINE__, ConvertErrCd(0, r));
    if (!room) return Err(kCsRecRescueCopy, __LINE__, Api::ER_FAILED);
    auto failed = [&](uint32_t code) {
        m_allCopyFlag = 0;
        const uint32_t m = m_pFlashAcsr->MarkUpdateFailure();
        if (m != 0) {
            code = Err(kCsRecRescueCopy, __LINE__, ConvertErrCd(1, m));
            m_pAviStatus->SetAviState(m == kCsInvalidFormat || m == kCsUnsupportedFormat ? 0 : 4);
            return code;
        }
        m_pAviStatus->SetAviState(4);
        return code;
    };
    if ((r = m_pFlashAcsr->MarkAVIndexFileRescueStart(AVIRESCUE_TYPE_BACKUP_RESCUE)) != 0)
        return failed(Err(kCsRecRescueCopy, __LINE__, ConvertErrCd(1, r)));
    if ((r = WriteStatus(3)) != 0) return failed(Err(kCsRecRescueCopy, __LINE__, ConvertErrCd(0, r)));
    m_pAviAcsr->UnloadAVIndex();
    if ((r = m_pAviAcsr->Rescue(AVIRESCUE_TYPE_BACKUP_RESCUE)) != 0)
        return failed(Err(kCsRecRescueCopy, __LINE__, ConvertErrCd(0, r)));
    if ((r = UpdateModTimeInfo(0)) != 0) return failed(Err(kCsRecRescueCopy, __LINE__, ConvertErrCd(0, r)));
    if ((r = WriteStatus(0)) != 0) return failed(Err(kCsRecRescueCopy, __LINE__, ConvertErrCd(0, r)));
    m_allCopyFlag = 0;
    if ((r = m_pFlashAcsr->MarkAVIndexFileRescueEnd()) != 0) {
        const uint32_t code = Err(kCsRecRescueCopy, __LINE__, ConvertErrCd(1, r));
        m_pAviStatus->SetAviState(r == kCsInvalidFormat || r == kCsUnsupportedFormat ? 0 : 4);
        return code;
    }
    uint32_t word = 0;
    if ((r = m_pAviAcsr->ReadAVIndexFile(1, &word)) != 0) return Err(kCsRecRescueCopy, __LINE__, ConvertErrCd(0, r));
    return UpdateAviStateBySize();
}

// ---- the salvage's other rows ------------------------------------------------------------------

namespace {

constexpr uint32_t kCsRecRecoveryRescue = 20913, kCsRecDetachSalvage = 20765, kCsRecSalvageCounts = 20894,
                   kCsRecPrepareDelete = 20898, kCsRecDeleteStart = 20875, kCsRecCancelDeleteStart = 20881,
                   kCsRecDelete = 20878;

}  // namespace

uint32_t avi_DscAcsr::RecoveryRescue() {
    uint32_t result = 0;
    if (!Ready(kCsRecRecoveryRescue, __LINE__, &result)) return result;
    m_pIdCache->ResetKey();
    if (m_pAviStatus->GetAviState() != 2) return Api::ER_OK;
    const uint32_t r = m_pRecController->NotifyClearProc();
    if (r != 0) Err(kCsRecRecoveryRescue, __LINE__, ConvertErrCd(2, r));
    m_pAviStatus->ClearRecCount();
    return Err(kCsRecRecoveryRescue, __LINE__, Api::ER_FAILED);
}

uint32_t avi_DscAcsr::DetachForSalvage() {
    uint32_t ignored = 0;
    Ready(kCsRecDetachSalvage, __LINE__, &ignored);  // the medium goes all the same
    m_pIdCache->ResetKey();
    if (m_pAviAcsr != nullptr && m_pDcfPrvFileAcsr != nullptr) ReleaseIndexMedium();
    m_flushStatus = 0;
    return Api::ER_OK;
}

uint32_t avi_DscAcsr::GetAvcHdContentCountForSalvage(uint32_t* contents, uint32_t* playlistContents) {
    uint32_t result = 0;
    if (!Ready(kCsRecSalvageCounts, __LINE__, &result)) return result;
    m_pIdCache->ResetKey();
    uint8_t has = 0;
    GRecInfo info{};
    const uint32_t r = m_pFlashAcsr->GetLastGRecInfo(&has, &info);
    if (r != 0 || has == 0) {
        *contents = 0;
        *playlistContents = 0;
        return r != 0 ? Err(kCsRecSalvageCounts, __LINE__, ConvertErrCd(1, r)) : Api::ER_INTERNAL;
    }
    *contents = static_cast<uint32_t>(info.avcHdContentCount);
    *playlistContents = static_cast<uint32_t>(info.avcHdPlContentCount);
    return Api::ER_OK;
}

uint32_t avi_DscAcsr::DeleteStartAvcHdContent(uint32_t groupId, uint32_t contentId) {
    uint32_t result = 0;
    if (!Ready(kCsRecDeleteStart, __LINE__, &result)) return result;
    m_pIdCache->ResetKey();
    m_deleteEntryId[0] = groupId;
    m_deleteEntryId[1] = contentId;
    const uint32_t r = m_pFlashAcsr->MarkAvcHdContentDeleteStart(EntryId{groupId, contentId});
    return r != 0 ? Err(kCsRecDeleteStart, __LINE__, ConvertErrCd(1, r)) : Api::ER_OK;
}

uint32_t avi_DscAcsr::CancelDeleteStartAvcHdContent() {
    uint32_t result = 0;
    if (!Ready(kCsRecCancelDeleteStart, __LINE__, &result)) return result;
    m_pIdCache->ResetKey();
    const uint32_t r = m_pFlashAcsr->MarkCancel();
    return r != 0 ? Err(kCsRecCancelDeleteStart, __LINE__, ConvertErrCd(1, r)) : Api::ER_OK;
}

uint32_t avi_DscAcsr::PrepareDeleteAvcHdContent(MPR::EntryId* entry, uint32_t* avcHdEntryId, uint8_t* isLastEntry,
                                                uint32_t* playListNo, uint8_t* isNeedDelete) {
    uint32_t result = 0;
    if (!Ready(kCsRecPrepareDelete, __LINE__, &result)) return result;
    m_pIdCache->ResetKey();
    *isNeedDelete = 1;
    uint32_t word = 0;
    uint32_t r = m_pAviAcsr->ReadAVIndexFile(0, &word);
    if (r != 0) return Err(kCsRecPrepareDelete, __LINE__, ConvertErrCd(0, r));
    uint32_t info = 0, count = 0;
    MarkTypeInfo list[2] = {};
    if ((r = m_pFlashAcsr->GetSalvageInfoList(2, &info, &count, list)) != 0)
        return Err(kCsRecPrepareDelete, __LINE__, ConvertErrCd(1, r));
    if (count == 0 || (list[0].markType != MARK_AVCHD_CONTENT_DELETE_START &&
                       list[0].markType != MARK_AVCHD_CONTENT_REG_RELEASE_START)) {
        *isNeedDelete = 0;
        return Api::ER_OK;
    }
    // Cut off before the release mark: the deletion writes it itself.
    if (m_bIsSalvage != 0)
        m_bIsNeedMarkAvchdContentRegReleaseStart = list[0].markType == MARK_AVCHD_CONTENT_DELETE_START ? 1 : 0;
    EntryId marked{};
    if ((r = m_pFlashAcsr->GetAvcHdContentDeleteStartMarkInfo(&marked)) != 0)
        return Err(kCsRecPrepareDelete, __LINE__, ConvertErrCd(1, r));
    m_deleteEntryId[0] = marked.w0;
    m_deleteEntryId[1] = marked.w1;
    const CS_AviEntryPos position{marked.w0, marked.w1};
    uint32_t markCount = 0;
    if ((r = m_pAviAcsr->GetMplsPosition(&position, avcHdEntryId, playListNo, &markCount)) != 0)
        return Err(kCsRecPrepareDelete, __LINE__, ConvertErrCd(0, r));
    *isLastEntry = markCount == 1 ? 1 : 0;
    *entry = MPR::EntryId{0, marked.w0, marked.w1};
    return Api::ER_OK;
}

// The content goes from the index in memory inside the journal's release mark and status 1,
// then the commit: the original, the backup's mark and status 3, the backup, status 0 and the
// idle mark. The private file keeps the medium's other contents: the chapter's rows go (its
// content id from its place in the file's AVCHD list, whose later places then move up as
// the index's do), the newest AVCHD content left becomes the last one, and the file is
// written with the identity of the original the commit writes. A private file that cannot
// be brought up to date is closed and rebuilt from the index by its next reader. A failure
// outside the salvage asks the next load for the salvage (AV state 2); what was written
// stays, the open mark with it.
uint32_t avi_DscAcsr::DeleteAvcHdContent(uint64_t playListDurationTicks) {
    auto fail = [&](uint32_t site, uint32_t code) {
        Err(kCsRecDelete, site, code);
        if (m_bIsSalvage == 0) m_pAviStatus->SetAviState(2);
        return code;
    };
    uint32_t result = 0;
    if (!Ready(kCsRecDelete, __LINE__, &result)) {
        if (m_bIsSalvage == 0 && m_pAviStatus != nullptr) m_pAviStatus->SetAviState(2);
        return result;
    }
    m_pIdCache->ResetKey();
    uint32_t word = 0;
    uint32_t r = m_pAviAcsr->ReadAVIndexFile(0, &word);
    if (r == 0) r = PrepareDcfPrvFile();
    if (r != 0) return fail(__LINE__, ConvertErrCd(0, r));
    const CS_AviEntryPos position{m_deleteEntryId[0], m_deleteEntryId[1]};
    uint32_t markNumber = 0, playListNo = 0, markCount = 0;
    if ((r = m_pAviAcsr->GetMplsPosition(&position, &markNumber, &playListNo, &markCount)) != 0)
        return fail(__LINE__, ConvertErrCd(0, r));
    if ((r = UpdateModTimeInfo(1)) != 0) return fail(__LINE__, ConvertErrCd(0, r));
    const uint32_t durationMs = AviDscConv::ConvertPtsToMsec(playListDurationTicks);
    if (m_bIsSalvage == 0 || m_bIsNeedMarkAvchdContentRegReleaseStart != 0) {
        if ((r = m_pFlashAcsr->MarkAvcHdContentRegReleaseStart(playListNo, durationMs, markCount)) != 0)
            return fail(__LINE__, ConvertErrCd(1, r));
    }
    if ((r = WriteStatus(1)) != 0) return fail(__LINE__, ConvertErrCd(0, r));
    if ((r = AviDscConv::CheckContentKind(kCsTypeAvcHd)) == 0) r = m_pAviAcsr->RemoveRegisteredContents(kCsTypeAvcHd, 1, &position);
    if (r != 0) return fail(__LINE__, ConvertErrCd(0, r));
    if (durationMs != 0 && (r = m_pAviAcsr->UpdateAVCHDItemLength(playListNo, durationMs)) != 0)
        return fail(__LINE__, ConvertErrCd(0, r));
    uint32_t prvState = 0;
    if ((r = m_pDcfPrvFileAcsr->GetState(&prvState)) != 0) return fail(__LINE__, ConvertErrCd(0, r));
    if (prvState == 2) {
        uint32_t contentId = 0;
        r = m_pDcfPrvFileAcsr->GetContentIdFromEntryId(m_deleteEntryId[0], m_deleteEntryId[1], &contentId);
        if (r == 0) r = m_pDcfPrvFileAcsr->RemoveContents(1, &contentId);
        if (r == 0) r = m_pDcfPrvFileAcsr->RemoveEntry(contentId);
        if (r == 0) r = StoreLastContentInfo(2, 0x10);
        if (r != 0) {
            Err(kCsRecDelete, __LINE__, ConvertErrCd(0, r));
            const uint32_t closed = ClearDcfPrvFile();
            if (closed != 0) Err(kCsRecDelete, __LINE__, ConvertErrCd(0, closed));
        }
    }
    CommitPlan plan{&CS_FlashAcsr::MarkBackupStart, &CS_FlashAcsr::MarkBackupEnd, CommitFailure::Noted,
                    CommitFailure::Noted, false};
    plan.privateFileStamped = true;
    const uint32_t committed = JournalledCommit(kCsRecDelete, plan, m_pAviStatus->GetAviState());
    if (committed != Api::ER_OK) {
        if (m_bIsSalvage == 0) m_pAviStatus->SetAviState(2);
        return committed;
    }
    m_bIsNeedMarkAvchdContentRegReleaseStart = 0;
    const uint32_t state = m_pAviStatus->GetAviState();
    if (m_bIsSalvage == 0 && (state == 1 || state == 7)) return UpdateAviStateBySize();
    return Api::ER_OK;
}

// ---- the salvage of a recording cut off ---------------------------------------------------------

namespace {

constexpr uint32_t kCsRecPrepareRegister = 20902;

}  // namespace

// Whether the index holds the chapter: the clip of its mark in its playlist with its duration
// and creation time.
uint32_t avi_DscAcsr::FindChapter(const DscAvcHdCreatedContent& chapter, bool* registered) {
    *registered = false;
    uint32_t word = 0;
    uint32_t r = m_pAviAcsr->ReadAVIndexFile(0, &word);
    if (r != 0) return Err(kCsRecPrepareRegister, __LINE__, ConvertErrCd(0, r));
    CS_AviDateTime created{};
    AviDscConv::CopyLtmFields(chapter.created, &created);
    uint8_t found = 0;
    CS_AviEntryPos position{};
    r = m_pAviAcsr->FindAVCHDContentByReference(chapter.nPlayListNo, chapter.nMarkId,
                                                AviDscConv::ConvertPtsToMsec(chapter.nDurationTimePTS), &created,
                                                &found, &position);
    if (r != 0) return Err(kCsRecPrepareRegister, __LINE__, ConvertErrCd(0, r));
    *registered = found != 0;
    return Api::ER_OK;
}

uint32_t avi_DscAcsr::RestoreRecStartInfo(uint32_t recProcType) {
    uint32_t tvSystem = 0;
    MovieRecData data{};
    data.codecType = 1;
    uint8_t xvYcc = 0;
    uint32_t r = m_pFlashAcsr->GetAvcHdContentRecStartMarkInfo(recProcType, &tvSystem, &data.definitionInfo,
                                                               &data.recQuality, &data.audioType, &data.audioChannel,
                                                               &data.aspectInfo, &data.interlaceType, &data.frameRate,
                                                               &xvYcc);
    if (r != 0) return Err(kCsRecPrepareRegister, __LINE__, ConvertErrCd(1, r));
    data.bXvyccEnable = xvYcc != 0;
    r = m_pRecController->StartPreProc(&data, tvSystem);
    return r != 0 ? Err(kCsRecPrepareRegister, __LINE__, ConvertErrCd(2, r)) : Api::ER_OK;
}

uint32_t avi_DscAcsr::PrepareRecStartSalvage(uint32_t recProcType, uint32_t slot, const DscAvcHdCreatedContent* chapter,
                                             bool* registered) {
    *registered = true;
    uint32_t r = 0;
    // A chapter the database does not have counts as registered: nothing to register again.
    if (chapter != nullptr) {
        if ((r = FindChapter(*chapter, registered)) != Api::ER_OK) return r;
        if (!*registered) (slot == 1 ? m_emRecProcessType1 : m_emRecProcessType2) = recProcType;
    }
    if (m_bIsSalvage != 0) {
        (slot == 1 ? m_bIsNeedMarkAvcHdContentRegisterStart1 : m_bIsNeedMarkAvcHdContentRegisterStart2) = 1;
        if ((r = m_pRecController->NotifyClearProc()) != 0)
            return Err(kCsRecPrepareRegister, __LINE__, ConvertErrCd(2, r));
    }
    if (*registered) {
        if ((r = m_pFlashAcsr->MarkCancelAvcHdContentRecStart(recProcType)) != 0)
            return Err(kCsRecPrepareRegister, __LINE__, ConvertErrCd(1, r));
        if (m_bIsSalvage == 0 && (r = m_pRecController->CancelStartPreProc()) != 0)
            return Err(kCsRecPrepareRegister, __LINE__, ConvertErrCd(2, r));
        return Api::ER_OK;
    }
    return m_bIsSalvage != 0 ? RestoreRecStartInfo(recProcType) : Api::ER_OK;
}

uint32_t avi_DscAcsr::PrepareRegisterStartSalvage(uint32_t recProcType) {
    m_emRecProcessType1 = recProcType;
    if (m_bIsSalvage == 0) return Api::ER_OK;
    m_bIsNeedMarkAvcHdContentRegisterStart1 = 0;
    const uint32_t r = m_pRecController->NotifyClearProc();
    if (r != 0) return Err(kCsRecPrepareRegister, __LINE__, ConvertErrCd(2, r));
    return RestoreRecStartInfo(recProcType);
}

uint32_t avi_DscAcsr::PrepareRegisterAvcHdContent(const DscAvcHdCreatedContent* preLast,
                                                  const DscAvcHdCreatedContent* last, uint8_t* needPreLast,
                                                  uint8_t* needLast) {
    uint32_t result = 0;
    if (!Ready(kCsRecPrepareRegister, __LINE__, &result)) return result;
    m_pIdCache->ResetKey();
    uint32_t info = 0, count = 0;
    MarkTypeInfo list[2] = {};
    uint32_t r = m_pFlashAcsr->GetSalvageInfoList(2, &info, &count, list);
    if (r != 0) return Err(kCsRecPrepareRegister, __LINE__, ConvertErrCd(1, r));
    *needPreLast = 0;
    *needLast = 0;
    const bool hd0 = count >= 1 && list[0].contentType == CONTENT_TYPE_HD;
    const bool hd1 = count >= 2 && list[1].contentType == CONTENT_TYPE_HD;
    const MarkTypeInfo* single = nullptr;
    if (count == 1 && hd0) single = &list[0];
    else if (count == 2 && hd0 != hd1) single = hd0 ? &list[0] : &list[1];
    if (single != nullptr) {
        bool registered = true;
        if (single->markType == MARK_AVCHD_CONTENT_REC_START) {
            if ((r = PrepareRecStartSalvage(single->recProcType, 1, last, &registered)) != Api::ER_OK) return r;
            if (!registered) *needLast = 1;
        } else if (single->markType == MARK_AVCHD_CONTENT_REGISTER_START) {
            if ((r = PrepareRegisterStartSalvage(single->recProcType)) != Api::ER_OK) return r;
            *needLast = 1;
        }
        return Api::ER_OK;
    }
    if (count != 2 || !hd0 || !hd1) return Api::ER_OK;
    const MarkTypeInfo& e0 = list[0];
    const MarkTypeInfo& e1 = list[1];
    if ((e0.markType != MARK_AVCHD_CONTENT_REC_START && e0.markType != MARK_AVCHD_CONTENT_REGISTER_START) ||
        e1.markType != MARK_AVCHD_CONTENT_REC_START)
        return Api::ER_OK;
    bool preLastIn = true, lastIn = true;
    if (preLast != nullptr && (r = FindChapter(*preLast, &preLastIn)) != Api::ER_OK) return r;
    if (!preLastIn) {
        lastIn = false;
        m_emRecProcessType1 = e0.recProcType;
        m_emRecProcessType2 = e1.recProcType;
    } else {
        if (last != nullptr && (r = FindChapter(*last, &lastIn)) != Api::ER_OK) return r;
        if (!lastIn) m_emRecProcessType1 = e0.recProcType;
    }
    if (m_bIsSalvage != 0) {
        m_bIsNeedMarkAvcHdContentRegisterStart1 = 1;
        m_bIsNeedMarkAvcHdContentRegisterStart2 = 1;
        if ((r = m_pRecController->NotifyClearProc()) != 0)
            return Err(kCsRecPrepareRegister, __LINE__, ConvertErrCd(2, r));
    }
    auto cancel = [&](uint32_t recProcType) {
        uint32_t c = m_pFlashAcsr->MarkCancelAvcHdContentRecStart(recProcType);
        if (c != 0) return Err(kCsRecPrepareRegister, __LINE__, ConvertErrCd(1, c));
        if (m_bIsSalvage == 0 && (c = m_pRecController->CancelStartPreProc()) != 0)
            return Err(kCsRecPrepareRegister, __LINE__, ConvertErrCd(2, c));
        return static_cast<uint32_t>(Api::ER_OK);
    };
    if (!preLastIn) {
        *needPreLast = 1;
        *needLast = 1;
        if (m_bIsSalvage != 0) {
            if (e0.markType == MARK_AVCHD_CONTENT_REGISTER_START) m_bIsNeedMarkAvcHdContentRegisterStart1 = 0;
            if ((r = RestoreRecStartInfo(e0.recProcType)) != Api::ER_OK) return r;
            if ((r = RestoreRecStartInfo(e1.recProcType)) != Api::ER_OK) return r;
        }
        return Api::ER_OK;
    }
    if (lastIn) {
        if ((r = cancel(e0.recProcType)) != Api::ER_OK) return r;
        return cancel(e1.recProcType);
    }
    *needLast = 1;
    if (m_bIsSalvage != 0) {
        if (e0.markType == MARK_AVCHD_CONTENT_REGISTER_START) m_bIsNeedMarkAvcHdContentRegisterStart1 = 0;
        if ((r = RestoreRecStartInfo(e0.recProcType)) != Api::ER_OK) return r;
    }
    return cancel(e1.recProcType);
}
