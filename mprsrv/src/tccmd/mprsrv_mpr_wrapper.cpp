#include "mprsrv/src/tccmd/mprsrv_mpr_wrapper.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "app/core/cmn.h"
#include "app/stg/stg.h"
#include "app/sys/sys_info.h"
#include "app/sys/sys_rtc.h"
#include "fs/file_ctrl/file_ctrl.h"
#include "fs/file_ctrl/file_img.h"
#include "mprsrv/src/cmn/mprsrv_callback.h"
#include "mprsrv/src/cmn/mprsrv_log.h"
#include "mprsrv/src/mediadb/mprsrv_mediadb.h"
#include "mprsrv/src/tccmd/mprsrv_mpr_calls.h"
#include "mprsrv/src/tccmd/tccmd.h"
#include "platform/sys/sys.h"

namespace {

// The media core as the program start installed it (mprsrv_mpr_calls.h).
const MprsrvMprCalls& core() { return mprsrv_MprCalls(); }

// The AV-index semaphore: the queries other tasks make too wait while a pull-out of the
// medium is being notified.
constexpr int32_t kAviSem = 158;
struct AviLock {
    AviLock() { CMN_WaiSem(kAviSem); }
    ~AviLock() { CMN_SigSem(kAviSem); }
    AviLock(const AviLock&) = delete;
    AviLock& operator=(const AviLock&) = delete;
};

// A still the manager could not take yet: its access path and its times.
struct HeldStill {
    char access[96];
    MPR::Avi_ContentTimeInfo times;
};
constexpr uint32_t kHeldStillsMax = 64;  // more shots than a recording's burst can write
sys::Mutex s_held_mutex;
HeldStill s_held[kHeldStillsMax];
uint32_t s_held_count = 0;

}  // namespace

void mprsrv_DropHeldStills() {
    std::lock_guard<sys::Mutex> guard(s_held_mutex);
    if (s_held_count != 0) mprsrv_Log(0, "  %u held stills dropped with their medium", s_held_count);
    s_held_count = 0;
}

uint32_t g_mprsrvWrapperStub[MPRSRV_WRAPPER_COUNT] = {};

namespace {
// The device the card's manager works on, as the start made it or the last switch set it
// (empty: not known, every switch goes to the core). The server task alone uses it.
char s_manager_device[16] = {};
}  // namespace

uint32_t MPRWRAPPER_MprMov_ChangeDevice(uint32_t mmgrId, uint32_t deviceType, const char* device, const char* prefix) {
    if (mprsrv_WrapperStubbed(64)) return 0;
    // A manager already on the device needs no switch (the card's manager offers none).
    if (device != nullptr && s_manager_device[0] != '\0' && std::strcmp(device, s_manager_device) == 0) {
        mprsrv_Log(2, "  MprMov_ChangeDevice(%s): the manager is on it", device);
        return 0;
    }
    uint32_t result = core().MprMov_ChangeDevice(mmgrId, deviceType, device, prefix);
    if (result == 0 && device != nullptr) std::snprintf(s_manager_device, sizeof s_manager_device, "%s", device);
    mprsrv_Log(2, "  MprMov_ChangeDevice(%s, %s) = %u", device != nullptr ? device : "-",
               prefix != nullptr ? prefix : "-", result);
    return result;
}

uint32_t MPRWRAPPER_MprMov_Mount(uint32_t mmgrId, const char* driveLetter) {
    if (mprsrv_WrapperStubbed(41) || mprsrv_CoreScripted(41)) return 0;
    const MprMovMountParam param{driveLetter};
    uint32_t result = core().MprMov_Mount(mmgrId, &param);
    mprsrv_Log(2, "  MprMov_Mount(%s) = %u", driveLetter != nullptr ? driveLetter : "-", result);
    return result;
}

uint32_t MPRWRAPPER_MprMov_Unmount(uint32_t mmgrId) {
    mprsrv_DropHeldStills();
    if (mprsrv_WrapperStubbed(42) || mprsrv_CoreScripted(42)) return 0;
    return core().MprMov_Unmount(mmgrId);
}
uint32_t MPRWRAPPER_MprMov_Load(uint32_t mmgrId) {
    if (mprsrv_WrapperStubbed(43) || mprsrv_CoreScripted(43)) return 0;
    return core().MprMov_Load(mmgrId);
}
uint32_t MPRWRAPPER_MprMov_Unload(uint32_t mmgrId) {
    if (mprsrv_WrapperStubbed(45) || mprsrv_CoreScripted(45)) return 0;
    return core().MprMov_Unload(mmgrId);
}
uint32_t MPRWRAPPER_MprMov_GetMediaInfo(uint32_t mmgrId) {
    if (mprsrv_WrapperStubbed(54) || mprsrv_CoreScripted(54)) return 0;
    return core().MprMov_GetMediaInfo(mmgrId);
}
uint32_t MPRWRAPPER_MprMov_GetMovieMediaInfo(uint32_t mmgrId) {
    if (mprsrv_WrapperStubbed(55) || mprsrv_CoreScripted(55)) return 0;
    return core().MprMov_GetMovieMediaInfo(mmgrId);
}
uint32_t MPRWRAPPER_MprMov_GetInhInfo(uint32_t mmgrId) {
    if (mprsrv_WrapperStubbed(52) || mprsrv_CoreScripted(52)) return 0;
    return core().MprMov_GetInhInfo(mmgrId);
}
uint32_t MPRWRAPPER_MprMov_GetMovieInhInfo(uint32_t mmgrId) {
    if (mprsrv_WrapperStubbed(53) || mprsrv_CoreScripted(53)) return 0;
    return core().MprMov_GetMovieInhInfo(mmgrId);
}
uint32_t MPRWRAPPER_MprMov_GetMovieRemain(uint32_t mmgrId) {
    if (mprsrv_WrapperStubbed(51) || mprsrv_CoreScripted(51)) return 0;
    return core().MprMov_GetMovieRemain(mmgrId);
}


uint32_t MPRWRAPPER_MprMov_NotifyPullOutMedia(uint32_t mmgrId) {
    mprsrv_DropHeldStills();
    if (mprsrv_WrapperStubbed(46)) return 0;
    CMN_WaiSem(kAviSem);  // held until the completion, a scripted one too
    if (mprsrv_CoreScripted(46)) return 0;
    uint32_t result = core().MprMov_NotifyPullOutMedia(mmgrId);
    mprsrv_Log(2, "  MprMov_NotifyPullOutMedia() = %u", result);
    if (result != 0) CMN_SigSem(kAviSem);
    return result;
}

void MPRWRAPPER_ReleaseAviSem() { CMN_SigSem(kAviSem); }

namespace {
std::atomic<MprsrvMovieManagerAttach> s_movie_attach{nullptr};
void attach_movie_manager(uint32_t mmgrId) {
    if (MprsrvMovieManagerAttach attach = s_movie_attach.load(); attach != nullptr) attach(mmgrId);
}
}  // namespace

void mprsrv_SetMovieManagerAttach(MprsrvMovieManagerAttach attach) { s_movie_attach.store(attach); }

uint32_t MPRWRAPPER_MprMov_EnterMovieRec(uint32_t mmgrId) {
    if (mprsrv_WrapperStubbed(6) || mprsrv_CoreScripted(6)) return 0;
    attach_movie_manager(mmgrId);
    return core().MprMov_EnterMovieRec(mmgrId);
}
uint32_t MPRWRAPPER_MprMov_ExitMovieRec() {
    if (mprsrv_WrapperStubbed(7) || mprsrv_CoreScripted(7)) return 0;
    return core().MprMov_ExitMovieRec();
}
uint32_t MPRWRAPPER_MprMov_SetRecCodecType(uint32_t mmgrId, uint32_t codecType) {
    if (mprsrv_WrapperStubbed(58)) return 0;
    return core().MprMov_SetRecCodecType(mmgrId, codecType);
}
uint32_t MPRWRAPPER_MprMov_SetRecQuality(uint32_t quality) {
    if (mprsrv_WrapperStubbed(8)) return 0;
    return core().MprMov_SetRecQuality(quality);
}
uint32_t MPRWRAPPER_MprMov_SetRecAudioType(uint32_t audioType) {
    if (mprsrv_WrapperStubbed(9)) return 0;
    return core().MprMov_SetRecAudioType(audioType);
}
uint32_t MPRWRAPPER_MprMov_SetRecDefinition(uint32_t definition) {
    if (mprsrv_WrapperStubbed(10)) return 0;
    return core().MprMov_SetRecDefinition(definition);
}
uint32_t MPRWRAPPER_MprMov_SetRecDateCode(uint32_t dateCode) {
    if (mprsrv_WrapperStubbed(11)) return 0;
    return core().MprMov_SetRecDateCode(dateCode);
}
uint32_t MPRWRAPPER_MprMov_GetRecLimitSize(uint32_t codec, uint32_t definition, uint32_t quality, uint32_t audio,
                                           uint64_t* size) {
    if (mprsrv_WrapperStubbed(68)) return 0;
    UInt64 value = 0;
    uint32_t result = core().MprMov_GetRecLimitSize(codec, definition, quality, audio, &value);
    if (size != nullptr) *size = value;
    return result;
}
uint32_t MPRWRAPPER_MprMov_GetRecAverageRate(uint32_t codec, uint32_t definition, uint32_t quality,
                                             uint32_t audio, uint32_t* rate) {
    if (mprsrv_WrapperStubbed(69)) return 0;
    UInt32 value = 0;
    uint32_t result = core().MprMov_GetRecAverageRate(codec, definition, quality, audio, &value);
    if (rate != nullptr) *rate = value;
    return result;
}
uint32_t MPRWRAPPER_MprMov_SetRecAccessPath(const char* accessPath) {
    if (mprsrv_WrapperStubbed(14)) return 0;
    uint32_t result = core().MprMov_SetRecAccessPath(accessPath);
    mprsrv_Log(2, "  MprMov_SetRecAccessPath(%s) = %u", accessPath != nullptr ? accessPath : "-", result);
    return result;
}
uint32_t MPRWRAPPER_MprMov_SetRecDateInfo(uint32_t bIsRecDateValid, const MPR::ContentTime* recDate) {
    if (mprsrv_WrapperStubbed(15)) return 0;
    return core().MprMov_SetRecDateInfo(bIsRecDateValid, recDate);
}
uint32_t MPRWRAPPER_MprMov_RecStart() {
    if (mprsrv_WrapperStubbed(16) || mprsrv_CoreScripted(16)) return 0;
    return core().MprMov_RecStart();
}
uint32_t MPRWRAPPER_MprMov_CancelRecStart() {
    if (mprsrv_WrapperStubbed(17)) return 0;
    return core().MprMov_CancelRecStart();
}
uint32_t MPRWRAPPER_MprMov_RecStop() {
    if (mprsrv_WrapperStubbed(18) || mprsrv_CoreScripted(18)) return 0;
    return core().MprMov_RecStop();
}

uint32_t MPRWRAPPER_MprMov_EnterMoviePb(uint32_t mmgrId) {
    if (mprsrv_WrapperStubbed(19) || mprsrv_CoreScripted(19)) return 0;
    attach_movie_manager(mmgrId);
    return core().MprMov_EnterMoviePb(mmgrId);
}
uint32_t MPRWRAPPER_MprMov_ExitMoviePb() {
    if (mprsrv_WrapperStubbed(20) || mprsrv_CoreScripted(20)) return 0;
    return core().MprMov_ExitMoviePb();
}
uint32_t MPRWRAPPER_MprMov_PlayMp4Movie(const char* accessPath, uint32_t pbSpeed, uint32_t startOffset,
                                        uint32_t bIsEndStart) {
    if (mprsrv_WrapperStubbed(21) || mprsrv_CoreScripted(21)) return 0;
    uint32_t result = core().MprMov_PlayMp4Movie(accessPath, pbSpeed, startOffset, bIsEndStart);
    mprsrv_Log(2, "  MprMov_PlayMp4Movie(%s, %u) = %u", accessPath != nullptr ? accessPath : "-", pbSpeed, result);
    return result;
}
uint32_t MPRWRAPPER_MprMov_PlayAvcHdMovie(uint32_t entryType, uint32_t groupId, uint32_t contentId,
                                          const PlayCtrl* ctrl) {
    if (mprsrv_WrapperStubbed(25) || mprsrv_CoreScripted(25)) return 0;
    return core().MprMov_PlayAvcHdMovie(entryType, groupId, contentId, ctrl);
}
uint32_t MPRWRAPPER_MprMov_PbStop() {
    if (mprsrv_WrapperStubbed(29) || mprsrv_CoreScripted(29)) return 0;
    return core().MprMov_PbStop();
}
uint32_t MPRWRAPPER_MprMov_ChangePbSpeed(uint32_t pbSpeed) {
    if (mprsrv_WrapperStubbed(30) || mprsrv_CoreScripted(30)) return 0;
    return core().MprMov_ChangePbSpeed(pbSpeed);
}
uint32_t MPRWRAPPER_MprMov_SetPbCodecType(uint32_t mmgrId, uint32_t codecType) {
    if (mprsrv_WrapperStubbed(57)) return 0;
    return core().MprMov_SetPbCodecType(mmgrId, codecType);
}
uint32_t MPRWRAPPER_MprMov_GetMp4ContentInfo(uint32_t mmgrId, const char* accessPath) {
    if (mprsrv_WrapperStubbed(49) || mprsrv_CoreScripted(49)) return 0;
    return core().MprMov_GetMp4ContentInfo(mmgrId, accessPath);
}
uint32_t MPRWRAPPER_MprMov_GetAvcHdContentDetailInfo(uint32_t mmgrId, uint32_t entryType, uint32_t groupId,
                                                     uint32_t contentId) {
    if (mprsrv_WrapperStubbed(67) || mprsrv_CoreScripted(67)) return 0;
    return core().MprMov_GetAvcHdContentDetailInfo(mmgrId, entryType, groupId, contentId);
}
uint32_t MPRWRAPPER_MprAvi_GetDcfNumberFromContentId(uint32_t mmgrId, uint32_t count, const uint32_t* ids,
                                                     DcfNumberInfo* numbers) {
    if (mprsrv_WrapperStubbed(93)) return 0;
    return core().MprAvi_GetDcfNumberFromContentId(mmgrId, count, ids, numbers);
}

uint32_t MPRWRAPPER_MprAvi_GetContentIdFromDcfNumber(uint32_t mmgrId, uint32_t typeCombi, uint32_t dcfNumber,
                                                     uint32_t* contentId) {
    if (mprsrv_WrapperStubbed(92)) return 0;
    return core().MprAvi_GetContentIdFromDcfNumber(mmgrId, typeCombi, dcfNumber, contentId);
}
uint32_t MPRWRAPPER_MprAvi_GetContentIdFromEntryId(uint32_t mmgrId, uint32_t count, const MPR::EntryId* entries,
                                                   uint32_t* ids) {
    if (mprsrv_WrapperStubbed(94)) return 0;
    return core().MprAvi_GetContentIdFromEntryId(mmgrId, count, entries, ids);
}
uint32_t MPRWRAPPER_MprAvi_RemoveRegisteredContents(uint32_t mmgrId, uint32_t count, const uint32_t* ids,
                                                    uint32_t* burstShotGrpIds) {
    if (mprsrv_WrapperStubbed(77)) return 0;
    return core().MprAvi_RemoveRegisteredContents(mmgrId, count, ids, burstShotGrpIds);
}

uint32_t MPRWRAPPER_MprMov_Salvage(uint32_t mmgrId) {
    if (mprsrv_WrapperStubbed(0) || mprsrv_CoreScripted(0)) return 0;
    // The feature core works the medium's manager through its own accessor (the power-on's
    // salvage comes before any recording or playback attached it).
    attach_movie_manager(mmgrId);
    return core().MprMov_Salvage(mmgrId);
}
uint32_t MPRWRAPPER_MprMov_Restore(uint32_t mmgrId) {
    if (mprsrv_WrapperStubbed(1) || mprsrv_CoreScripted(1)) return 0;
    // The feature core works the medium's manager through its own accessor (the power-on's
    // salvage comes before any recording or playback attached it).
    attach_movie_manager(mmgrId);
    return core().MprMov_Restore(mmgrId);
}
uint32_t MPRWRAPPER_MprMov_IsNeedSalvageReset(uint32_t mmgrId, uint32_t* bReset) {
    if (mprsrv_WrapperStubbed(40)) return 0;
    return core().MprMov_IsNeedSalvageReset(mmgrId, bReset);
}
uint32_t MPRWRAPPER_MprMov_DisposeRestoreStatus(uint32_t mmgrId) {
    if (mprsrv_WrapperStubbed(48) || mprsrv_CoreScripted(48)) return 0;
    return core().MprMov_DisposeRestoreStatus(mmgrId);
}
uint32_t MPRWRAPPER_MprMov_Format(uint32_t mmgrId, const char* driveLetter) {
    mprsrv_DropHeldStills();
    if (mprsrv_WrapperStubbed(2) || mprsrv_CoreScripted(2)) return 0;
    // The core's format runs through the card's manager: it writes the medium's new AV index.
    attach_movie_manager(mmgrId);
    uint32_t result = core().MprMov_Format(mmgrId, driveLetter);
    mprsrv_Log(2, "  MprMov_Format(%s) = %u", driveLetter != nullptr ? driveLetter : "-", result);
    return result;
}
uint32_t MPRWRAPPER_MprMov_Suspend() {
    if (mprsrv_WrapperStubbed(3) || mprsrv_CoreScripted(3)) return 0;
    return core().MprMov_Suspend();
}
uint32_t MPRWRAPPER_MprMov_CancelSuspend() {
    if (mprsrv_WrapperStubbed(4)) return 0;
    return core().MprMov_CancelSuspend();
}
uint32_t MPRWRAPPER_MprMov_Resume() {
    if (mprsrv_WrapperStubbed(5) || mprsrv_CoreScripted(5)) return 0;
    return core().MprMov_Resume();
}
uint32_t MPRWRAPPER_MprMov_ExecMprUtility(uint32_t commandId, void* param) {
    if (mprsrv_WrapperStubbed(65) || mprsrv_CoreScripted(65)) return 0;
    return core().MprMov_ExecMprUtility(commandId, param);
}

uint32_t MPRWRAPPER_MprAvi_FlushAVIndexFile(uint32_t mmgrId, uint32_t* isDone) {
    if (mprsrv_WrapperStubbed(78)) {
        if (isDone != nullptr) *isDone = 1;  // a switched-off flush is done at once
        return 0;
    }
    return core().MprAvi_FlushAVIndexFile(mmgrId, isDone);
}

uint32_t MPRWRAPPER_MprMov_GetRestoreStatus(uint32_t mmgrId) {
    if (mprsrv_WrapperStubbed(47)) return 0;
    CMN_WaiSem(kAviSem);  // held until the completion, a scripted one too
    if (mprsrv_CoreScripted(47)) return 0;
    uint32_t result = core().MprMov_GetRestoreStatus(mmgrId);
    mprsrv_Log(2, "  MprMov_GetRestoreStatus() = %u", result);
    if (result != 0) CMN_SigSem(kAviSem);
    return result;
}

uint32_t MPRWRAPPER_MprMov_GetRepairInfo(uint32_t mmgrId, uint32_t repairType) {
    if (mprsrv_WrapperStubbed(59) || mprsrv_CoreScripted(59)) return 0;
    return core().MprMov_GetRepairInfo(mmgrId, repairType);
}
uint32_t MPRWRAPPER_MprMov_CancelGetRepairInfo(uint32_t mmgrId) {
    if (mprsrv_WrapperStubbed(66)) return 0;
    return core().MprMov_CancelGetRepairInfo(mmgrId);
}
uint32_t MPRWRAPPER_MprMov_BeginAviRepair(uint32_t mmgrId, uint32_t repairType) {
    if (mprsrv_WrapperStubbed(36) || mprsrv_CoreScripted(36)) return 0;
    attach_movie_manager(mmgrId);
    return core().MprMov_BeginAviRepair(mmgrId, repairType);
}
uint32_t MPRWRAPPER_MprMov_EndAviRepair() {
    if (mprsrv_WrapperStubbed(37) || mprsrv_CoreScripted(37)) return 0;
    return core().MprMov_EndAviRepair();
}
uint32_t MPRWRAPPER_MprMov_RepairAvi(uint32_t mmgrId, uint32_t repairType) {
    if (mprsrv_WrapperStubbed(38) || mprsrv_CoreScripted(38)) return 0;
    return core().MprMov_RepairAvi(mmgrId, repairType);
}
uint32_t MPRWRAPPER_MprMov_CancelRepairAvi() {
    if (mprsrv_WrapperStubbed(39)) return 0;
    return core().MprMov_CancelRepairAvi();
}
uint32_t MPRWRAPPER_MprMov_GetMp4ContentDetailInfo(uint32_t mmgrId, const char* accessPath) {
    if (mprsrv_WrapperStubbed(63) || mprsrv_CoreScripted(63)) return 0;
    return core().MprMov_GetMp4ContentDetailInfo(mmgrId, accessPath);
}
uint32_t MPRWRAPPER_MprAvi_RegisterMP4Content(uint32_t mmgrId, const MPR::MP4ContentRegistryInfo* info,
                                              const char* accessPath, const Avi_ContentTimeInfo* times,
                                              uint32_t* contentId) {
    if (mprsrv_WrapperStubbed(74)) return 0;
    return core().MprAvi_RegisterMP4Content(mmgrId, info, accessPath, times, contentId);
}
uint32_t MPRWRAPPER_MprAvi_GetContentExistBitmap(uint32_t mmgrId, uint32_t typeCombi, uint32_t folderId,
                                                 uint32_t words, uint32_t* bitmap) {
    if (mprsrv_WrapperStubbed(84)) return 0;
    // The AV index fills the table as bytes, its words in the order of the camera's memory.
    return core().MprAvi_GetContentExistBitmap(mmgrId, typeCombi, folderId, words, reinterpret_cast<uint8_t*>(bitmap));
}
uint32_t MPRWRAPPER_MprAvi_RegisterImportMP4Content(uint32_t mmgrId, const Mp4ContentInfo* info,
                                                    const char* accessPath, uint32_t* registered,
                                                    uint32_t* contentId) {
    if (mprsrv_WrapperStubbed(98)) return 0;
    return core().MprAvi_RegisterImportMP4Content(mmgrId, info, accessPath, registered, contentId);
}
uint32_t MPRWRAPPER_MprAvi_GetDateCount(uint32_t mmgrId, uint32_t typeCombi, uint32_t filtering, uint32_t startDate,
                                        uint32_t endDate, uint32_t* count) {
    if (mprsrv_WrapperStubbed(79)) return 0;
    AviLock hold;
    return core().MprAvi_GetDateCount(mmgrId, typeCombi, filtering, startDate, endDate, count);
}
uint32_t MPRWRAPPER_MprAvi_GetDateCountAndId(uint32_t mmgrId, uint32_t typeCombi, uint32_t filtering,
                                             uint32_t startDate, uint32_t endDate, uint32_t maxCount, uint32_t* count,
                                             uint32_t* dates) {
    if (mprsrv_WrapperStubbed(80)) return 0;
    AviLock hold;
    return core().MprAvi_GetDateCountAndId(mmgrId, typeCombi, filtering, startDate, endDate, maxCount, count, dates);
}
uint32_t MPRWRAPPER_MprAvi_GetContentsCountByType(uint32_t mmgrId, uint32_t typeCombi, uint32_t* count) {
    if (mprsrv_WrapperStubbed(100)) return 0;
    AviLock hold;
    return core().MprAvi_GetContentsCountByType(mmgrId, typeCombi, count);
}
uint32_t MPRWRAPPER_MprAvi_GetContentsAttributeList(uint32_t mmgrId, uint32_t maxCount, const uint32_t* ids,
                                                   DscContentAttrib* attributes) {
    if (mprsrv_WrapperStubbed(89)) return 0;
    AviLock hold;
    return core().MprAvi_GetContentsAttributeList(mmgrId, maxCount, ids, attributes);
}
uint32_t MPRWRAPPER_MprAvi_GetEntryIdFromContentId(uint32_t mmgrId, uint32_t count, const uint32_t* ids,
                                                   MPR::EntryId* entries) {
    if (mprsrv_WrapperStubbed(95)) {
        if (entries != nullptr && count > 0) entries[0] = MPR::EntryId{0, 1, 1};
        return 0;
    }
    AviLock hold;
    return core().MprAvi_GetEntryIdFromContentId(mmgrId, count, ids, entries);
}
uint32_t MPRWRAPPER_MprAvi_GetContentsCount(uint32_t mmgrId, uint32_t grpCategory, uint32_t folderId,
                                            uint32_t typeCombi, uint32_t filtering, uint32_t* count) {
    if (mprsrv_WrapperStubbed(87)) return 0;
    AviLock hold;
    return core().MprAvi_GetContentsCount(mmgrId, grpCategory, folderId, typeCombi, filtering, count);
}
uint32_t MPRWRAPPER_MprAvi_GetContentsCountAndId(uint32_t mmgrId, uint32_t grpCategory, uint32_t folderId,
                                                 uint32_t typeCombi, uint32_t filtering, uint32_t startPos,
                                                 uint32_t maxCount, uint32_t* count, uint32_t* ids) {
    if (mprsrv_WrapperStubbed(88)) return 0;
    AviLock hold;
    return core().MprAvi_GetContentsCountAndId(mmgrId, grpCategory, folderId, typeCombi, filtering, startPos, maxCount,
                                        count, ids);
}
uint32_t MPRWRAPPER_MprMov_Delete(uint32_t mmgrId, const MPR::EntryId* entries, uint32_t num) {
    if (mprsrv_WrapperStubbed(32) || mprsrv_CoreScripted(32)) return 0;
    return core().MprMov_Delete(mmgrId, entries, num);
}
uint32_t MPRWRAPPER_MprMov_Protect(uint32_t mmgrId, const MPR::EntryId* entries, uint32_t num, uint32_t bProtect) {
    if (mprsrv_WrapperStubbed(34) || mprsrv_CoreScripted(34)) return 0;
    return core().MprMov_Protect(mmgrId, entries, num, bProtect);
}
uint32_t MPRWRAPPER_MprMov_SetShareArea(uint32_t address, uint32_t size) {
    if (mprsrv_WrapperStubbed(60)) return 0;
    return core().MprMov_SetShareArea(address, size);
}
uint32_t MPRWRAPPER_MprMov_ClearShareArea() {
    if (mprsrv_WrapperStubbed(61)) return 0;
    return core().MprMov_ClearShareArea();
}

uint32_t MPRWRAPPER_MprMov_SetTimeZone(uint32_t td, uint32_t bSummerTime) {
    if (mprsrv_WrapperStubbed(62)) return 0;
    return core().MprMov_SetTimeZone(td, bSummerTime);
}

// ---- the media core's start ---------------------------------------------------------------------

namespace {

constexpr uint32_t kWorkAreaAddress = 0x10071000;
constexpr uint32_t kWorkAreaSize = 0x10000;
constexpr size_t kModelNameMax = 12;  // what the core takes of the model name
constexpr uint32_t kNoTarget = 0xFFFFFFFF;
constexpr uint32_t kMaxContents = 40000;
constexpr const char* kManagerPrefix = "vx:";  // the card manager's access prefix
constexpr uint8_t kSettingZone = 224;
constexpr uint8_t kSettingSummer = 225;
constexpr uint8_t kSummerOn = 16;

uint32_t server_callback(UInt32 tgtId, UInt32 eventId, void* data, UInt32 size, void*) {
    return MPRSRV_MprCallback(tgtId, eventId, data, size);
}

uint8_t zone_setting(int32_t id) {
    uint8_t value = 0;
    return STG_GetValue(0, id, &value) == 0 ? value : 0;
}

}  // namespace

uint32_t mprsrv_TimeZoneMinutes(uint8_t zoneCode) {
    int32_t seconds = 0;
    if (SYS_RTC_GetZoneOffset(zoneCode, &seconds) != 0) return 0;
    return static_cast<uint32_t>(seconds / 60);
}

uint32_t mprsrv_MprApplyTimeZone() {
    uint32_t td = mprsrv_TimeZoneMinutes(zone_setting(kSettingZone));
    uint32_t summer = zone_setting(kSettingSummer) == kSummerOn ? 1 : 0;
    uint32_t result = MPRWRAPPER_MprMov_SetTimeZone(td, summer);
    mprsrv_Log(2, "  MprMov_SetTimeZone(%d, %u) = %u", static_cast<int32_t>(td), summer, result);
    return result;
}

int32_t mprsrv_MprStart() {
    static const char* const kFn = "mprsrv_MprStart";
    const uint32_t codecs = mprsrv_GetSupportedCodecSet();
    // The media core's work area; where the program start already runs the core's runtime
    // (its console rings and logs lie there), the same area, so that the creation keeps them.
    uint32_t area = kWorkAreaAddress;
    uint32_t areaSize = kWorkAreaSize;
    uint32_t runningArea = 0;
    uint32_t runningSize = 0;
    if (core().RunningWorkArea(&runningArea, &runningSize)) {
        area = runningArea;
        areaSize = runningSize;
    }
    uint32_t result = core().MprMov_SetCreateParam_WorkArea(area, areaSize);
    if (result == 0) result = core().MprMov_SetCreateParam_SupportContents(codecs);
    if (result == 0) result = core().MprMov_SetCreateParam_GpsParam(0);
    char model[16] = {};
    SYS_GetModelName(model);
    if (std::strlen(model) > kModelNameMax) {
        mprsrv_Log(0, "  model name \"%s\" cut to %zu characters", model, kModelNameMax);
        model[kModelNameMax] = '\0';
    }
    char maker[5] = {};
    SYS_GetMakerName(maker);
    const MprMovCreateParam create = {model, maker, static_cast<UInt32>(SYS_IsConfFlag3() == 1 ? 1 : 0)};
    if (result == 0) result = core().MprMov_Create(&create);
    if (result == 0) result = core().MprMov_Init();
    if (result == 0) result = core().MprMov_SetCallbackFunc(server_callback, kNoTarget, nullptr);
    MprMovDscAviMMgrParam manager = {0, 0, "/dev/vx", kManagerPrefix, kMaxContents, 1};
    UInt32 mmgrId = 0;
    if (result == 0) result = core().MprMov_NewDscAviMMgr(&manager, &mmgrId);
    if (result == 0) {
        g_mprsrvMprCtrlParam.mmgrId = mmgrId;
        std::snprintf(s_manager_device, sizeof s_manager_device, "%s", manager.pDevice);
        result = core().MprMov_SetCallbackFuncForMMgr(mmgrId, server_callback, kNoTarget, nullptr);
    }
    if (result != 0) {
        mprsrv_ErrRecord("src/cmn/mprsrv_wrapper.c", kFn, result, __LINE__);
        return static_cast<int32_t>(result);
    }
    mprsrv_MprApplyTimeZone();
    // The file server names MP4 recordings by the codec the camera records.
    FILE_CTRL_SetMp4FormatType(codecs != 2 ? 1 : 0);
    return 0;
}

int32_t mprsrv_GetMmgrId(uint32_t* mmgrId) {
    if (mmgrId == nullptr || g_mprsrvMprCtrlParam.mmgrId == 0) return 1;
    *mmgrId = g_mprsrvMprCtrlParam.mmgrId;
    return 0;
}

namespace {

constexpr uint32_t kStillTypeCombi = 0x01;  // the index's DCF stills

// Handle 0 names the server's own manager (the play server's AVCHD thumbnails); no manager
// has that id.
uint32_t file_avi_manager(uint32_t handle) {
    uint32_t own = 0;
    return handle != 0 || mprsrv_GetMmgrId(&own) != 0 ? handle : own;
}

uint32_t file_avi_content_id(uint32_t mmgrId, uint16_t folder, uint16_t file, uint32_t* content) {
    mmgrId = file_avi_manager(mmgrId);
    pub_EntryId::EntryId entry{0, folder, file};
    return core().MprAvi_GetContentIdFromEntryId(mmgrId, 1, &entry, content);
}

uint32_t file_avi_thumbnail(uint32_t mmgrId, uint32_t content, uint32_t size, uint8_t* buffer, uint32_t* length) {
    mmgrId = file_avi_manager(mmgrId);
    UInt32 exists = 0, bytes = 0, width = 0, height = 0;
    uint32_t r = core().MprAvi_GetContentThumbnailData(mmgrId, content, size, buffer, &exists, &bytes, &width, &height);
    *length = r == 0 && exists != 0 ? bytes : 0;
    // A content without a thumbnail is one the file server cannot show (its "other" refusal).
    return r == 0 && exists == 0 ? 1 : r;
}

uint32_t file_avi_flush(uint32_t mmgrId, uint32_t* isDone) { return core().MprAvi_FlushAVIndexFile(mmgrId, isDone); }

// The manager's refusals that mean "not now": another command holds it, or a recording writes.
bool refused_for_now(uint32_t r) { return r == MPR_AVI_ER_CANNOT_ACCEPT || r == MPR_AVI_ER_SEQUENCE; }

uint32_t register_dcf(uint32_t mmgrId, const char* access, const MPR::Avi_ContentTimeInfo& times) {
    MPR::DCFContentRegistryInfo info{0, 0};
    MPR::Avi_ContentTimeInfo copy = times;
    uint32_t content = 0;
    return core().MprAvi_RegisterDCFContent(mmgrId, &info, access, &copy, &content);
}

bool hold_still(const char* access, const MPR::Avi_ContentTimeInfo& times) {
    std::lock_guard<sys::Mutex> guard(s_held_mutex);
    if (s_held_count == kHeldStillsMax) return false;
    HeldStill& held = s_held[s_held_count++];
    std::snprintf(held.access, sizeof held.access, "%s", access);
    held.times = times;
    return true;
}

// The file server's still registrations and removals, on the server's own manager. The
// file server holds the AV-index semaphore, so the media core is called directly. A still the
// manager refuses for now is held for the end of the recording (mprsrv_RegisterHeldStills).
uint32_t file_avi_register_still(const char* path, const uint16_t shot[6]) {
    uint32_t mmgrId = 0;
    if (mprsrv_GetMmgrId(&mmgrId) != 0) return 1;
    // The file server's drive letter gives way to the manager's access prefix.
    const char* from_root = path != nullptr ? std::strchr(path, '/') : nullptr;
    char access[96] = {};
    if (from_root == nullptr ||
        std::snprintf(access, sizeof access, "%s%s", kManagerPrefix, from_root) >= int(sizeof access))
        return 4;
    MPR::ContentTime t{0, shot[0], uint8_t(shot[1]), uint8_t(shot[2]), uint8_t(shot[3]), uint8_t(shot[4]), uint8_t(shot[5])};
    MPR::Avi_ContentTimeInfo times{t, t};
    uint32_t r = register_dcf(mmgrId, access, times);
    if (refused_for_now(r) && hold_still(access, times)) {
        mprsrv_Log(2, "  RegisterDCFContent(%s) = %u: held until the recording's end", access, r);
        return 0;
    }
    if (r == 0) r = mprsrv_FlushAvIndex(file_avi_flush, MPRSRV_AVI_FLUSH_LIMIT);
    return r;
}

uint32_t file_avi_remove_still(uint16_t folder, uint16_t file) {
    uint32_t mmgrId = 0;
    if (mprsrv_GetMmgrId(&mmgrId) != 0) return 1;
    uint32_t content = 0;
    uint32_t r = core().MprAvi_GetContentIdFromDcfNumber(mmgrId, kStillTypeCombi, uint32_t(folder) * 10000 + file, &content);
    if (r != 0) return r;
    uint32_t group = 0;
    r = core().MprAvi_RemoveRegisteredContents(mmgrId, 1, &content, &group);
    if (r == 0) r = mprsrv_FlushAvIndex(file_avi_flush, MPRSRV_AVI_FLUSH_LIMIT);
    return r;
}

const FileCtrlAviIndex kFileAviIndex = {file_avi_content_id, file_avi_thumbnail, file_avi_register_still,
                                        file_avi_remove_still};

}  // namespace

const FileCtrlAviIndex* mprsrv_FileAviIndex() { return &kFileAviIndex; }

void mprsrv_RegisterHeldStills() {
    uint32_t mmgrId = 0;
    if (mprsrv_GetMmgrId(&mmgrId) != 0) return;
    AviLock lock;
    std::lock_guard<sys::Mutex> guard(s_held_mutex);
    if (s_held_count == 0) return;
    uint32_t kept = 0, registered = 0;
    for (uint32_t i = 0; i < s_held_count; ++i) {
        uint32_t r = register_dcf(mmgrId, s_held[i].access, s_held[i].times);
        mprsrv_Log(2, "  RegisterDCFContent(%s) = %u, held since the recording", s_held[i].access, r);
        if (r == 0) ++registered;
        else if (refused_for_now(r)) s_held[kept++] = s_held[i];  // still not now: kept for the next end
    }
    s_held_count = kept;
    if (registered == 0) return;
    uint32_t flushed = mprsrv_FlushAvIndex(file_avi_flush, MPRSRV_AVI_FLUSH_LIMIT);
    if (flushed != 0) mprsrv_Log(0, "  !!!AV index flush after the held stills: %u!!!", flushed);
}

UInt32 MPRWRAPPER_MprMov_SetRecXvYccInfo(UInt32 bXvyccEnable, const UInt8* pXvyccColorInfo) {
    if (mprsrv_WrapperStubbed(12)) return 0;
    return core().MprMov_SetRecXvYccInfo(bXvyccEnable, pXvyccColorInfo);
}
UInt32 MPRWRAPPER_MprMov_SetRecAriMnfiHiData(const UInt8* mnfiInfo) {
    if (mprsrv_WrapperStubbed(13)) return 0;
    return core().MprMov_SetRecAriMnfiHiData(mnfiInfo);
}
UInt32 MPRWRAPPER_MprMov_CancelPlayMp4Movie() {
    if (mprsrv_WrapperStubbed(22)) return 0;
    return core().MprMov_CancelPlayMp4Movie();
}
UInt32 MPRWRAPPER_MprMov_SeekPlayMp4Movie(const char* pAccessPath, UInt32 pbSpeed, UInt32 seekOffset) {
    if (mprsrv_WrapperStubbed(23) || mprsrv_CoreScripted(23)) return 0;
    return core().MprMov_SeekPlayMp4Movie(pAccessPath, pbSpeed, seekOffset);
}
UInt32 MPRWRAPPER_MprMov_CancelSeekPlayMp4Movie() {
    if (mprsrv_WrapperStubbed(24)) return 0;
    return core().MprMov_CancelSeekPlayMp4Movie();
}
UInt32 MPRWRAPPER_MprMov_CancelPlayAvcHdMovie() {
    if (mprsrv_WrapperStubbed(26)) return 0;
    return core().MprMov_CancelPlayAvcHdMovie();
}
UInt32 MPRWRAPPER_MprMov_SeekPlayAvcHdMovie(UInt32 entryType, UInt32 groupId, UInt32 contentId, const PlayCtrl* pCtrl) {
    if (mprsrv_WrapperStubbed(27) || mprsrv_CoreScripted(27)) return 0;
    return core().MprMov_SeekPlayAvcHdMovie(entryType, groupId, contentId, pCtrl);
}
UInt32 MPRWRAPPER_MprMov_CancelSeekPlayAvcHdMovie() {
    if (mprsrv_WrapperStubbed(28)) return 0;
    return core().MprMov_CancelSeekPlayAvcHdMovie();
}
UInt32 MPRWRAPPER_MprMov_CancelChangePbSpeed() {
    if (mprsrv_WrapperStubbed(31)) return 0;
    return core().MprMov_CancelChangePbSpeed();
}
UInt32 MPRWRAPPER_MprMov_CancelDelete() {
    if (mprsrv_WrapperStubbed(33)) return 0;
    return core().MprMov_CancelDelete();
}
UInt32 MPRWRAPPER_MprMov_CancelProtect() {
    if (mprsrv_WrapperStubbed(35)) return 0;
    return core().MprMov_CancelProtect();
}
UInt32 MPRWRAPPER_MprMov_CancelLoad(UInt32 mmgrId) {
    if (mprsrv_WrapperStubbed(44)) return 0;
    return core().MprMov_CancelLoad(mmgrId);
}
UInt32 MPRWRAPPER_MprMov_GetFormatTime(UInt32 mmgrId) {
    if (mprsrv_WrapperStubbed(50) || mprsrv_CoreScripted(50)) return 0;
    return core().MprMov_GetFormatTime(mmgrId);
}
UInt32 MPRWRAPPER_MprMov_GetMovieAttributeInfo(UInt32 mmgrId, UInt32 entryType, UInt32 groupId, UInt32 contentId) {
    if (mprsrv_WrapperStubbed(56) || mprsrv_CoreScripted(56)) return 0;
    return core().MprMov_GetMovieAttributeInfo(mmgrId, entryType, groupId, contentId);
}
UInt32 MPRWRAPPER_MprAvi_AddBurstShotGrp(UInt32 mmgrId, const Avi_ContentTimeInfo* pContTimeInfo, UInt32* pBurstShotGrpId) {
    if (mprsrv_WrapperStubbed(70)) return 0;
    return core().MprAvi_AddBurstShotGrp(mmgrId, pContTimeInfo, pBurstShotGrpId);
}
UInt32 MPRWRAPPER_MprAvi_BreakupBurstShotGrp(UInt32 mmgrId, UInt32 burstShotGrpId) {
    if (mprsrv_WrapperStubbed(71)) return 0;
    return core().MprAvi_BreakupBurstShotGrp(mmgrId, burstShotGrpId);
}
UInt32 MPRWRAPPER_MprAvi_RegisterDCFContent(UInt32 mmgrId, const DCFContentRegistryInfo* pContRegInfo, const char* pFileAccessPath, const Avi_ContentTimeInfo* pContTimeInfo, UInt32* pContentId) {
    if (mprsrv_WrapperStubbed(72)) return 0;
    return core().MprAvi_RegisterDCFContent(mmgrId, pContRegInfo, pFileAccessPath, pContTimeInfo, pContentId);
}
UInt32 MPRWRAPPER_MprAvi_RegisterImportDCFContent(UInt32 mmgrId, const DCFContentRegistryInfo* pContRegInfo, const char* pFileAccessPath, const Avi_ContentTimeInfo* pContTimeInfo, UInt32* pContentId) {
    if (mprsrv_WrapperStubbed(73)) return 0;
    return core().MprAvi_RegisterImportDCFContent(mmgrId, pContRegInfo, pFileAccessPath, pContTimeInfo, pContentId);
}
UInt32 MPRWRAPPER_MprAvi_SetContentsAttributeList(UInt32 mmgrId, UInt32 contentsCount, const UInt32* pContentIdList, const DscContentAttrib* pDscContentAttribList) {
    if (mprsrv_WrapperStubbed(75)) return 0;
    return core().MprAvi_SetContentsAttributeList(mmgrId, contentsCount, pContentIdList, pDscContentAttribList);
}
UInt32 MPRWRAPPER_MprAvi_SetContentGpsRepresentativeInfo(UInt32 mmgrId, UInt32 contentId, const GpsCommonInfo* pGpsCommonInfo, const GpsInfoWithTime* pGpsInfo) {
    if (mprsrv_WrapperStubbed(76)) return 0;
    return core().MprAvi_SetContentGpsRepresentativeInfo(mmgrId, contentId, pGpsCommonInfo, pGpsInfo);
}
UInt32 MPRWRAPPER_MprAvi_GetGrpCategoryCount(UInt32 mmgrId, UInt32 grpCategory, UInt32 doRepresentativeFiltering, UInt32* pFolderCount) {
    if (mprsrv_WrapperStubbed(81)) return 0;
    return core().MprAvi_GetGrpCategoryCount(mmgrId, grpCategory, doRepresentativeFiltering, pFolderCount);
}
UInt32 MPRWRAPPER_MprAvi_GetGrpCategoryCountAndId(UInt32 mmgrId, UInt32 grpCategory, UInt32 doRepresentativeFiltering, UInt32 startPos, UInt32 maxCount, UInt32* pFolderCount, UInt32* pFolderIdList) {
    if (mprsrv_WrapperStubbed(82)) return 0;
    return core().MprAvi_GetGrpCategoryCountAndId(mmgrId, grpCategory, doRepresentativeFiltering, startPos, maxCount, pFolderCount, pFolderIdList);
}
UInt32 MPRWRAPPER_MprAvi_GetFolderAttribute(UInt32 mmgrId, UInt32 grpCategory, UInt32 folderId, DscFolderAttrib* pDscFolderAttrib) {
    if (mprsrv_WrapperStubbed(83)) return 0;
    return core().MprAvi_GetFolderAttribute(mmgrId, grpCategory, folderId, pDscFolderAttrib);
}
UInt32 MPRWRAPPER_MprAvi_GetBurstShotGrpCount(UInt32 mmgrId, UInt32* pFolderCount) {
    if (mprsrv_WrapperStubbed(85)) return 0;
    return core().MprAvi_GetBurstShotGrpCount(mmgrId, pFolderCount);
}
UInt32 MPRWRAPPER_MprAvi_GetBurstShotGrpCountAndId(UInt32 mmgrId, UInt32 startPos, UInt32 maxCount, UInt32* pFolderCount, UInt32* pFolderIdList) {
    if (mprsrv_WrapperStubbed(86)) return 0;
    return core().MprAvi_GetBurstShotGrpCountAndId(mmgrId, startPos, maxCount, pFolderCount, pFolderIdList);
}
UInt32 MPRWRAPPER_MprAvi_GetContentGpsRepresentativeInfo(UInt32 mmgrId, UInt32 contentId, UInt32* pbExist, GpsCommonInfo* pGpsCommonInfo, GpsInfoWithTime* pGpsInfo) {
    if (mprsrv_WrapperStubbed(90)) return 0;
    return core().MprAvi_GetContentGpsRepresentativeInfo(mmgrId, contentId, pbExist, pGpsCommonInfo, pGpsInfo);
}
UInt32 MPRWRAPPER_MprAvi_GetContentThumbnailData(UInt32 mmgrId, UInt32 contentId, UInt32 size, UInt8* pThumbnailData, UInt32* pbThumbnailExist, UInt32* pThumbnailPicSize, UInt32* pWidth, UInt32* pHeight) {
    if (mprsrv_WrapperStubbed(91)) return 0;
    return core().MprAvi_GetContentThumbnailData(mmgrId, contentId, size, pThumbnailData, pbThumbnailExist, pThumbnailPicSize, pWidth, pHeight);
}
UInt32 MPRWRAPPER_MprAvi_GetBurstShotGrpContentsCount(UInt32 mmgrId, UInt32 burstShotGrpId, UInt32* pContentsCount) {
    if (mprsrv_WrapperStubbed(96)) return 0;
    return core().MprAvi_GetBurstShotGrpContentsCount(mmgrId, burstShotGrpId, pContentsCount);
}
UInt32 MPRWRAPPER_MprAvi_GetBurstShotGrpContentsCountAndId(UInt32 mmgrId, UInt32 burstShotGrpId, UInt32 startPos, UInt32 maxCount, UInt32* pContentsCount, UInt32* pContentIdList) {
    if (mprsrv_WrapperStubbed(97)) return 0;
    return core().MprAvi_GetBurstShotGrpContentsCountAndId(mmgrId, burstShotGrpId, startPos, maxCount, pContentsCount, pContentIdList);
}
UInt32 MPRWRAPPER_MprAvi_GetAVIndexStatus(UInt32 mmgrId, UInt32* pAVIndexStatus) {
    if (mprsrv_WrapperStubbed(99)) return 0;
    return core().MprAvi_GetAVIndexStatus(mmgrId, pAVIndexStatus);
}
