#include "mprsrv/src/tccmd/mprsrv_mpr_wrapper.h"

#include "app/core/cmn.h"
#include "mpr/mprif/mpr_if.h"
#include "mprsrv/src/cmn/mprsrv_log.h"


namespace {

// The AV-index semaphore: the queries other tasks make too wait while a pull-out of the
// medium is being notified.
constexpr int32_t kAviSem = 158;
struct AviLock {
    AviLock() { CMN_WaiSem(kAviSem); }
    ~AviLock() { CMN_SigSem(kAviSem); }
    AviLock(const AviLock&) = delete;
    AviLock& operator=(const AviLock&) = delete;
};

}  // namespace

uint32_t g_mprsrvWrapperStub[MPRSRV_WRAPPER_COUNT] = {};

uint32_t MPRWRAPPER_MprMov_ChangeDevice(uint32_t mmgrId, uint32_t deviceType, const char* device, const char* prefix) {
    if (mprsrv_WrapperStubbed(64)) return 0;
    uint32_t result = MprMov_ChangeDevice(mmgrId, deviceType, device, prefix);
    mprsrv_Log(2, "  MprMov_ChangeDevice(%s, %s) = %u", device != nullptr ? device : "-",
               prefix != nullptr ? prefix : "-", result);
    return result;
}

uint32_t MPRWRAPPER_MprMov_Mount(uint32_t mmgrId, const char* driveLetter) {
    if (mprsrv_WrapperStubbed(41)) return 0;
    const MprMovMountParam param{driveLetter};
    uint32_t result = MprMov_Mount(mmgrId, &param);
    mprsrv_Log(2, "  MprMov_Mount(%s) = %u", driveLetter != nullptr ? driveLetter : "-", result);
    return result;
}

uint32_t MPRWRAPPER_MprMov_Unmount(uint32_t mmgrId) {
    if (mprsrv_WrapperStubbed(42)) return 0;
    return MprMov_Unmount(mmgrId);
}
uint32_t MPRWRAPPER_MprMov_Load(uint32_t mmgrId) {
    if (mprsrv_WrapperStubbed(43)) return 0;
    return MprMov_Load(mmgrId);
}
uint32_t MPRWRAPPER_MprMov_Unload(uint32_t mmgrId) {
    if (mprsrv_WrapperStubbed(45)) return 0;
    return MprMov_Unload(mmgrId);
}
uint32_t MPRWRAPPER_MprMov_GetMediaInfo(uint32_t mmgrId) {
    if (mprsrv_WrapperStubbed(54)) return 0;
    return MprMov_GetMediaInfo(mmgrId);
}
uint32_t MPRWRAPPER_MprMov_GetMovieMediaInfo(uint32_t mmgrId) {
    if (mprsrv_WrapperStubbed(55)) return 0;
    return MprMov_GetMovieMediaInfo(mmgrId);
}
uint32_t MPRWRAPPER_MprMov_GetInhInfo(uint32_t mmgrId) {
    if (mprsrv_WrapperStubbed(52)) return 0;
    return MprMov_GetInhInfo(mmgrId);
}
uint32_t MPRWRAPPER_MprMov_GetMovieInhInfo(uint32_t mmgrId) {
    if (mprsrv_WrapperStubbed(53)) return 0;
    return MprMov_GetMovieInhInfo(mmgrId);
}
uint32_t MPRWRAPPER_MprMov_GetMovieRemain(uint32_t mmgrId) {
    if (mprsrv_WrapperStubbed(51)) return 0;
    return MprMov_GetMovieRemain(mmgrId);
}


uint32_t MPRWRAPPER_MprMov_NotifyPullOutMedia(uint32_t mmgrId) {
    if (mprsrv_WrapperStubbed(46)) return 0;
    CMN_WaiSem(kAviSem);
    uint32_t result = MprMov_NotifyPullOutMedia(mmgrId);
    mprsrv_Log(2, "  MprMov_NotifyPullOutMedia() = %u", result);
    if (result != 0) CMN_SigSem(kAviSem);
    return result;
}

void MPRWRAPPER_ReleaseAviSem() { CMN_SigSem(kAviSem); }

uint32_t MPRWRAPPER_MprMov_EnterMovieRec(uint32_t mmgrId) {
    if (mprsrv_WrapperStubbed(6)) return 0;
    return MprMov_EnterMovieRec(mmgrId);
}
uint32_t MPRWRAPPER_MprMov_ExitMovieRec() {
    if (mprsrv_WrapperStubbed(7)) return 0;
    return MprMov_ExitMovieRec();
}
uint32_t MPRWRAPPER_MprMov_SetRecCodecType(uint32_t mmgrId, uint32_t codecType) {
    if (mprsrv_WrapperStubbed(58)) return 0;
    return MprMov_SetRecCodecType(mmgrId, codecType);
}
uint32_t MPRWRAPPER_MprMov_SetRecQuality(uint32_t quality) {
    if (mprsrv_WrapperStubbed(8)) return 0;
    return MprMov_SetRecQuality(quality);
}
uint32_t MPRWRAPPER_MprMov_SetRecAudioType(uint32_t audioType) {
    if (mprsrv_WrapperStubbed(9)) return 0;
    return MprMov_SetRecAudioType(audioType);
}
uint32_t MPRWRAPPER_MprMov_SetRecDefinition(uint32_t definition) {
    if (mprsrv_WrapperStubbed(10)) return 0;
    return MprMov_SetRecDefinition(definition);
}
uint32_t MPRWRAPPER_MprMov_SetRecDateCode(uint32_t dateCode) {
    if (mprsrv_WrapperStubbed(11)) return 0;
    return MprMov_SetRecDateCode(dateCode);
}
uint32_t MPRWRAPPER_MprMov_GetRecLimitSize(uint32_t codec, uint32_t definition, uint32_t quality, uint32_t audio,
                                           uint64_t* size) {
    if (mprsrv_WrapperStubbed(68)) return 0;
    UInt64 value = 0;
    uint32_t result = MprMov_GetRecLimitSize(codec, definition, quality, audio, &value);
    if (size != nullptr) *size = value;
    return result;
}
uint32_t MPRWRAPPER_MprMov_GetRecAverageRate(uint32_t codec, uint32_t definition, uint32_t quality,
                                             uint32_t audio, uint32_t* rate) {
    if (mprsrv_WrapperStubbed(69)) return 0;
    UInt32 value = 0;
    uint32_t result = MprMov_GetRecAverageRate(codec, definition, quality, audio, &value);
    if (rate != nullptr) *rate = value;
    return result;
}
uint32_t MPRWRAPPER_MprMov_SetRecAccessPath(const char* accessPath) {
    if (mprsrv_WrapperStubbed(14)) return 0;
    uint32_t result = MprMov_SetRecAccessPath(accessPath);
    mprsrv_Log(2, "  MprMov_SetRecAccessPath(%s) = %u", accessPath != nullptr ? accessPath : "-", result);
    return result;
}
uint32_t MPRWRAPPER_MprMov_RecStart() {
    if (mprsrv_WrapperStubbed(16)) return 0;
    return MprMov_RecStart();
}
uint32_t MPRWRAPPER_MprMov_CancelRecStart() {
    if (mprsrv_WrapperStubbed(17)) return 0;
    return MprMov_CancelRecStart();
}
uint32_t MPRWRAPPER_MprMov_RecStop() {
    if (mprsrv_WrapperStubbed(18)) return 0;
    return MprMov_RecStop();
}

uint32_t MPRWRAPPER_MprMov_Format(uint32_t mmgrId, const char* driveLetter) {
    if (mprsrv_WrapperStubbed(2)) return 0;
    uint32_t result = MprMov_Format(mmgrId, driveLetter);
    mprsrv_Log(2, "  MprMov_Format(%s) = %u", driveLetter != nullptr ? driveLetter : "-", result);
    return result;
}
uint32_t MPRWRAPPER_MprMov_Suspend() {
    if (mprsrv_WrapperStubbed(3)) return 0;
    return MprMov_Suspend();
}
uint32_t MPRWRAPPER_MprMov_CancelSuspend() {
    if (mprsrv_WrapperStubbed(4)) return 0;
    return MprMov_CancelSuspend();
}
uint32_t MPRWRAPPER_MprMov_Resume() {
    if (mprsrv_WrapperStubbed(5)) return 0;
    return MprMov_Resume();
}
uint32_t MPRWRAPPER_MprMov_ExecMprUtility(uint32_t commandId, void* param) {
    if (mprsrv_WrapperStubbed(65)) return 0;
    return MprMov_ExecMprUtility(commandId, param);
}

uint32_t MPRWRAPPER_MprAvi_FlushAVIndexFile(uint32_t mmgrId, uint32_t* isDone) {
    if (mprsrv_WrapperStubbed(78)) return 0;
    return MprAvi_FlushAVIndexFile(mmgrId, isDone);
}
uint32_t MPRWRAPPER_MprAvi_GetDateCount(uint32_t mmgrId, uint32_t typeCombi, uint32_t filtering, uint32_t startDate,
                                        uint32_t endDate, uint32_t* count) {
    if (mprsrv_WrapperStubbed(79)) return 0;
    AviLock hold;
    return MprAvi_GetDateCount(mmgrId, typeCombi, filtering, startDate, endDate, count);
}
uint32_t MPRWRAPPER_MprAvi_GetDateCountAndId(uint32_t mmgrId, uint32_t typeCombi, uint32_t filtering,
                                             uint32_t startDate, uint32_t endDate, uint32_t maxCount, uint32_t* count,
                                             uint32_t* dates) {
    if (mprsrv_WrapperStubbed(80)) return 0;
    AviLock hold;
    return MprAvi_GetDateCountAndId(mmgrId, typeCombi, filtering, startDate, endDate, maxCount, count, dates);
}
uint32_t MPRWRAPPER_MprAvi_GetContentsCountByType(uint32_t mmgrId, uint32_t typeCombi, uint32_t* count) {
    if (mprsrv_WrapperStubbed(100)) return 0;
    AviLock hold;
    return MprAvi_GetContentsCountByType(mmgrId, typeCombi, count);
}
uint32_t MPRWRAPPER_MprAvi_GetContentsAttributeList(uint32_t mmgrId, uint32_t maxCount, const uint32_t* ids,
                                                   DscContentAttrib* attributes) {
    if (mprsrv_WrapperStubbed(89)) return 0;
    AviLock hold;
    return MprAvi_GetContentsAttributeList(mmgrId, maxCount, ids, attributes);
}
uint32_t MPRWRAPPER_MprAvi_GetEntryIdFromContentId(uint32_t mmgrId, uint32_t count, const uint32_t* ids,
                                                   MPR::EntryId* entries) {
    if (mprsrv_WrapperStubbed(95)) {
        if (entries != nullptr && count > 0) entries[0] = MPR::EntryId{0, 1, 1};
        return 0;
    }
    AviLock hold;
    return MprAvi_GetEntryIdFromContentId(mmgrId, count, ids, entries);
}
uint32_t MPRWRAPPER_MprAvi_GetContentsCount(uint32_t mmgrId, uint32_t grpCategory, uint32_t folderId,
                                            uint32_t typeCombi, uint32_t filtering, uint32_t* count) {
    if (mprsrv_WrapperStubbed(87)) return 0;
    AviLock hold;
    return MprAvi_GetContentsCount(mmgrId, grpCategory, folderId, typeCombi, filtering, count);
}
uint32_t MPRWRAPPER_MprAvi_GetContentsCountAndId(uint32_t mmgrId, uint32_t grpCategory, uint32_t folderId,
                                                 uint32_t typeCombi, uint32_t filtering, uint32_t startPos,
                                                 uint32_t maxCount, uint32_t* count, uint32_t* ids) {
    if (mprsrv_WrapperStubbed(88)) return 0;
    AviLock hold;
    return MprAvi_GetContentsCountAndId(mmgrId, grpCategory, folderId, typeCombi, filtering, startPos, maxCount,
                                        count, ids);
}
uint32_t MPRWRAPPER_MprMov_Delete(uint32_t mmgrId, const MPR::EntryId* entries, uint32_t num) {
    if (mprsrv_WrapperStubbed(32)) return 0;
    return MprMov_Delete(mmgrId, entries, num);
}
uint32_t MPRWRAPPER_MprMov_SetShareArea(uint32_t address, uint32_t size) {
    if (mprsrv_WrapperStubbed(60)) return 0;
    return MprMov_SetShareArea(address, size);
}
uint32_t MPRWRAPPER_MprMov_ClearShareArea() {
    if (mprsrv_WrapperStubbed(61)) return 0;
    return MprMov_ClearShareArea();
}
