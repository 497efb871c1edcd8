#include "mpr/avimmgr/avi_mmgr.h"

#include "mpr/avimmgr/avi_ctrl.h"
#include "mpr/avimmgr/avi_fea_mmgr.h"
#include "mpr/avimmgr/mmgr_avi_acsr.h"

#include <mutex>
#include <cstdio>
#include <cstring>
#include <new>

#include "ifo/hdavc/hdavc_ifo_if.h"
#include "mpr/core/drivemonitor/drive_monitor.h"
#include "mpr/core/msm/msm_avi.h"
#include "mpr/core/remcap/dsc_mp4_remcap.h"
#include "mpr/core/remcap/hdd_dcf_remcap.h"
#include "mpr/dfs/dfs_if.h"
#include "mpr/dfs/fs_exclusive.h"
#include "mpr/filter/mux/hdavc/mdv_if.h"
#include "mpr/mmgr/mmgr_err.h"
#include "mpr/mmgr/mmgr_log.h"
#include "mpr/mmgr/mmgr_mcmd.h"
#include "mpr/mmgrcontrol/mmgr_ctrl.h"
#include "mpr/mprif/mpr_core.h"
#include "mpr/recorder/ari.h"

using namespace MMgrGlobal;

namespace {

constexpr const char* kAviFile = "avimmgr/AviMMgr";
constexpr UInt32 kFuncGetMovieRemain = 113, kFuncGetInhInfo = 116, kFuncGetMovieInhInfo = 117;
constexpr UInt32 kFuncInit = 2, kFuncDestroy = 5, kFuncMount = 10, kFuncUnmount = 13, kFuncLoad = 67, kFuncUnload = 69, kFuncPullOut = 20, kFuncSuspend = 104,
                 kFuncResume = 105, kFuncCancelSuspend = 107, kFuncCancelLoad = 68, kFuncChangeDevice = 3624;
constexpr UInt32 kDfsBusyTimeout = 60000;

// The DFS device kind of a device type; -1 for the types without a file system.
Int32 avi_dfs_kind(UInt32 deviceType) {
    switch (deviceType) {
    case 1: return dfs::kDVD;
    case 2: return dfs::kHDD;
    case 3: return dfs::kVX;
    case 5: return dfs::kVFS;
    case 6: return dfs::kFLASH;
    default: return dfs::kUnknownKind;
    }
}

// The drive monitor kind of a device type.
UInt32 avi_drive_monitor_kind(UInt32 deviceType) {
    switch (deviceType) {
    case 1: return LogicalDriveMonitor::DRIVE_DVD;
    case 2: return LogicalDriveMonitor::DRIVE_HDD;
    case 3: return LogicalDriveMonitor::DRIVE_VX;
    case 6: return LogicalDriveMonitor::DRIVE_FLASH;
    default: return LogicalDriveMonitor::DRIVE_OTHER;
    }
}

// The recording-information type of a device type; 0 where the manager cannot record.
UInt32 avi_rec_info_type(UInt32 deviceType) {
    switch (deviceType) {
    case 2: return 1;
    case 3: return 2;
    case 6: return 3;
    default: return 0;
    }
}

void avi_copy_name(char* out, const char* in) {
    std::memcpy(out, in, MMgr::kNameSize);
    out[MMgr::kNameSize - 1] = '\0';
}

UInt32 avi_addr(const void* p) { return static_cast<UInt32>(reinterpret_cast<uintptr_t>(p)); }

// Teardown: deletes an owned part when present, clears its pointer and prints its line.
template <class T>
void avi_delete(T*& part, const MMgr_Mcmd* mcmd, const char* what) {
    if (part == nullptr) return;
    delete part;
    part = nullptr;
    MMgr_Mcmd::Printf(mcmd, MMgr_Mcmd::m_bDbg, "~AviMMgr : delete %s\\n", what);
}

}  // namespace

AviMMgr::AviMMgr()
    : mp_dfsIf(nullptr), m_mmgrId(-1), m_mountedDrive{}, m_dcfFileLap(0), m_dpofUseFlag(0), m_loadCancel(0),
      m_pullOutNotifyPending(0), m_thumAppType(255), m_recAppType(APP_AVCHD), m_pbAppType(APP_AVCHD), m_pbMode(0), m_bAvcHdLoadFailed(0), m_bPullOutMediaCalled(0),
      m_bSalvageFound(0), m_bRestoreNeedOtherCard(0), m_SalvageOrderInfo{}, mp_volumeInfo(nullptr),
      mp_deviceInfo(nullptr), mp_msm(nullptr), mp_remcap(nullptr), mp_mp4Remcap(nullptr), mp_driveMonitor(nullptr),
      mp_aviAcsr(nullptr), mp_avcHdIfo(nullptr), mp_mmgrCommonAvcHd(nullptr), m_bDubbingError(0),
      m_resumeState(MMgrState::Init) {
    m_state = MMgrState::Init;
    m_dcfCountLimitPlay = 9999;
    m_dcfCountLimitRec = 9999;
    m_feaCallback = {&AviMMgr::DummyCallBackFunc, 0, nullptr};
    m_clientCallback = {&AviMMgr::DummyCallBackFunc, 0, nullptr};
    for (UInt32& type : m_SalvageOrderInfo.contentType) type = CONTENT_NONE;
    mp_feaMMgr = new AviFeaMMgr(this);
}

ErrCd AviMMgr::Fail(UInt32 opId, ErrCd code, const char* text, UInt32 line) {
    return MMgrErr::ReportConvError(MMgrErr::kKindAvi, opId, code, kAviFile, text, line, this, true);
}

void AviMMgr::Init(InitParam* param) {
    const char* text = "void AviMMgr::Init(AviMMgr::InitParam*)";
    if (param == nullptr) {
        Fail(kFuncInit, ER_INVALID_PARAM, text, __LINE__);
        MMgr_Log::PutExit(kFuncInit, MMgr_Log::kModuleAvi, MMgr_Log::kChannelOther, ER_INVALID_PARAM, __LINE__);
        return;
    }
    try {
        if (mp_mcmd == nullptr) mp_mcmd = new MMgr_Mcmd(2, param->DeviceType);
        MMgr_Mcmd::TakeSwitchesIfUnread();
        if (mp_log == nullptr) mp_log = new MMgr_Log(2, param->DeviceType, param->DeviceType == 3 ? 1 : 0);
    } catch (const std::bad_alloc&) {
        Fail(kFuncInit, ER_INTERNAL, text, __LINE__);
        MMgr_Log::PutExit(kFuncInit, MMgr_Log::kModuleAvi, MMgr_Log::kChannelOther, ER_INTERNAL, __LINE__);
        return;
    }
    mp_log->PutEntry(kFuncInit, __LINE__);
    auto leave = [&](ErrCd code, UInt32 line) {
        if (code != ER_OK) Fail(kFuncInit, code, text, line);
        mp_log->PutExit(kFuncInit, code, line);
    };
    ErrCd rc = MMgrBaseThread::Init(param->queueThread != 0, kThreadId);
    if (rc != ER_OK) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "Init : MMgrBaseThread::Init Error\\n");
        leave(rc, __LINE__);
        return;
    }
    m_deviceType = param->DeviceType;
    avi_copy_name(m_deviceName, param->device);
    avi_copy_name(m_pathPrefix, param->prefix);
    avi_copy_name(m_currentPrefix, param->prefix);
    m_dcfCountLimitPlay = param->MaxDcfFileCountForPb;
    m_dcfCountLimitRec = param->MaxDcfFileCountForRec;
    m_dcfFileLap = param->DcfFileLap;
    m_dpofUseFlag = param->DPOFUseFlag;
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg,
                      "DeviceType[%d],MaxDcfFileCountForPb[%d],MaxDcfFileCountForRec[%d] \\nDcfFileLap[%d],"
                      "DPOFUseFlag[%d]\\n",
                      m_deviceType, m_dcfCountLimitPlay, m_dcfCountLimitRec, m_dcfFileLap, m_dpofUseFlag);
    try {
        if (mp_msm == nullptr) mp_msm = new MsmAvi();
    } catch (const std::bad_alloc&) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "Init : new MsmAvi Error\\n");
        leave(ER_INTERNAL, __LINE__);
        return;
    }
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "AviMMgr : create MSM          instance : [%x]\\n",
                      avi_addr(mp_msm));
    mp_msm->SetDeviceType((m_deviceType == 2 || m_deviceType == 3 || m_deviceType == 6) ? m_deviceType : 0);
    try {
        mp_dfsIf = new dfs_If(m_deviceName, avi_dfs_kind(m_deviceType), kDfsBusyTimeout);
    } catch (const std::bad_alloc&) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "Init : new dfs_If Error\\n");
        leave(ER_INTERNAL, __LINE__);
        return;
    }
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "AviMMgr : create DFS          instance : [%x]\\n",
                      avi_addr(mp_dfsIf));
    mp_dfsIf->SetCallback(&AviMMgr::AlmostWriteInhCallBackFunc, this);
    FsExclusive::SetDfsInstance(mp_dfsIf);
    try {
        if (mp_driveMonitor == nullptr) mp_driveMonitor = new LogicalDriveMonitor();
        if (mp_remcap == nullptr) mp_remcap = new HddDcfRemcap();
        if (mp_mp4Remcap == nullptr) mp_mp4Remcap = new DscMp4Remcap();
    } catch (const std::bad_alloc&) {
        leave(ER_INTERNAL, __LINE__);
        return;
    }
    // A failed open leaves a monitor that refuses its brackets; the manager goes on, as the
    // open's result is only the monitor's own.
    mp_driveMonitor->Open(m_deviceName, avi_drive_monitor_kind(m_deviceType));
    mp_driveMonitor->pf_movieRecReadyHandler = &AviMMgr::DriveMonitorCallBackFunc;
    mp_driveMonitor->mp_movieRecReadyPointer = this;
    mp_driveMonitor->m_owner = 0;
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "AviMMgr : create DriveMonitor instance : [%x]\n",
                      avi_addr(mp_driveMonitor));
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "AviMMgr : create Remcap       instance : [%x]\n",
                      avi_addr(mp_remcap));
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "AviMMgr : create Mp4 Remcap   instance : [%x]\n",
                      avi_addr(mp_mp4Remcap));
    try {
        mp_aviAcsr = new MMgrAviAcsr(mp_msm);
    } catch (const std::bad_alloc&) {
        leave(ER_INTERNAL, __LINE__);
        return;
    }
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "AviMMgr : create AviAcsr      instance : [%x]\\n",
                      avi_addr(mp_aviAcsr));
    // With the create-index flag set, the medium's AV index control object with its
    // still-camera API; the index then manages all contents until told otherwise.
    if (param->createIndex != 0) {
        UInt32 made = mp_aviAcsr->CreateAviCtrl(m_deviceName, m_pathPrefix, m_deviceType, param->maxContentCount,
                                                MprCore::m_initData.tvSystem == 1 ? 1 : 0);
        if (made != 0 && made != AviCtrl::ER_NOT_SUPPORTED)
            MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "Init : AviCtrl Create Error %x\n", made);
        mp_aviAcsr->SetContentsManageType(0);
    }
    UInt32 recInfoType = avi_rec_info_type(m_deviceType);
    if (recInfoType == 0) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "Init : Device type is illegal.\\n");
        leave(ER_FAILED, __LINE__);
        return;
    }
    // The recording-information builders: the additional information, and the MDV record
    // when the media core supports AVCHD contents.
    try {
        if (mp_ari == nullptr) mp_ari = new ari(recInfoType);
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "AviMMgr : create Ari          instance : [%x]\\n",
                          avi_addr(mp_ari));
        if ((MprCore::m_supportContents & 0x4) != 0 && mp_mdvIf == nullptr) {
            mp_mdvIf = new MdvIf(recInfoType);
            MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "AviMMgr : create MdvIf        instance : [%x]\\n",
                              avi_addr(mp_mdvIf));
        }
    } catch (const std::bad_alloc&) {
        leave(ER_INTERNAL, __LINE__);
        return;
    }
    m_state = MMgrState::Init;
    m_busy = 0;
    m_readRuns = 0;
    m_writeRuns = 0;
    m_preLoadRunning = 0;
    {
        std::lock_guard<sys::Mutex> guard(m_pullOutLock.m_mutex);
        m_pullOutNotifyPending = 0;
    }
    m_thumAppType = 255;
    m_recAppType = APP_AVCHD;
    m_pbAppType = APP_AVCHD;
    m_pbMode = 0;
    m_movieRecModeCount = 0;
    m_bAvcHdLoadFailed = 0;
    m_bPullOutMediaCalled = 0;
    m_bSalvageFound = 0;
    m_bRestoreNeedOtherCard = 0;
    InitSalvageOrderInfo();
    m_feaCallback = {&AviMMgr::DummyCallBackFunc, 0, nullptr};
    m_clientCallback = {&AviMMgr::DummyCallBackFunc, 0, nullptr};
    m_ctrlCallback = {&AviMMgr::DummyCallBackFunc, 0, nullptr};
    SetCurrentCommandId(0);
    {
        std::lock_guard<sys::Mutex> guard(m_loadCancelLock.m_mutex);
        m_loadCancel = 0;
    }
    mp_volumeInfo = new dfs_Global::VolumeInfo{};
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "AviMMgr : create VolumeInfo   instance : [%x]\\n",
                      avi_addr(mp_volumeInfo));
    mp_deviceInfo = new dfs_Global::DeviceInfo{};
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "AviMMgr : create DeviceInfo   instance : [%x]\\n",
                      avi_addr(mp_deviceInfo));
    mp_msm->SetTvSystemPAL(MprCore::m_initData.tvSystem == 1 ? 1 : 0);
    m_mmgrId = param->uniqueId;
    if (MMgrCtrlState::SetMMgrInstance(static_cast<UInt32>(m_mmgrId), this) != ER_OK) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "Init : MMgrState::SetMMgrInstance Error\\n");
        leave(ER_INTERNAL, __LINE__);
        return;
    }
    if (param->queueThread != 0) {
        StartThread();
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "AviMMgr : Que thread start!\\n");
    } else {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "AviMMgr : Que thread disable.\\n");
    }
    leave(ER_OK, __LINE__);
}

BaseDcfRemcap* AviMMgr::GetRemcap() const {
    if (m_recAppType == APP_AVC_MP4 || m_recAppType == APP_MPEG4_MP4) return mp_mp4Remcap;
    return mp_remcap;
}

RemcapIfForWriter* AviMMgr::GetRemcapIfForWriter() const {
    BaseDcfRemcap* remcap = GetRemcap();
    return remcap != nullptr ? remcap->GetRemcapIfForWriterInstance() : nullptr;
}

void AviMMgr::SetStillSizeForMovieRec(UInt32 size) {
    if (mp_remcap != nullptr) mp_remcap->SetStillSizeForMovieRec(size);
}

void AviMMgr::DriveMonitorCallBackFunc(void* manager) {
    auto* self = static_cast<AviMMgr*>(manager);
    if (self != nullptr && self->mp_dfsIf != nullptr) self->mp_dfsIf->MovieRecReady();
}

void AviMMgr::AlmostWriteInhCallBackFunc(void* manager, UInt32, UInt32) {
    auto* self = static_cast<AviMMgr*>(manager);
    if (self != nullptr) self->SetAlmostWriteInh();
}

MMgrGlobal::ErrCd AviMMgr::SetAlmostWriteInh() {
    constexpr UInt32 kBadBlockProtect = 0x20000;
    if (mp_msm != nullptr) mp_msm->SetWriteProtect(mp_msm->GetWriteProtect() | kBadBlockProtect);
    return ER_OK;
}

AviMMgr::~AviMMgr() {
    if (mp_log != nullptr) mp_log->PutEntry(kFuncDestroy, __LINE__);
    // The feature core reaches the manager no more.
    delete mp_feaMMgr;
    mp_feaMMgr = nullptr;
    StopThread();
    avi_delete(mp_remcap, mp_mcmd, "Remcap instance");
    avi_delete(mp_mp4Remcap, mp_mcmd, "Mp4 Remcap instance");
    // A database still open (a manager deleted without its unmount) goes before the file
    // system it reads.
    ReleaseAvcHd(true);
    if (mp_dfsIf != nullptr) {
        FsExclusive::ClearDfsInstance(mp_dfsIf);
        delete mp_dfsIf;
        mp_dfsIf = nullptr;
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "~AviMMgr : delete DFS instance\\n");
    }
    avi_delete(mp_aviAcsr, mp_mcmd, "AviAcsr instance");
    avi_delete(mp_ari, mp_mcmd, "Ari instance");
    avi_delete(mp_mdvIf, mp_mcmd, "Mdv instance");
    if (mp_driveMonitor != nullptr) {
        UInt32 closed = mp_driveMonitor->Close(0);
        if (closed != 0)
            MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "~AviMMgr : DriveMonitor Close Error : [%x]\n", closed);
        avi_delete(mp_driveMonitor, mp_mcmd, "DriveMonitor instance");
    }
    avi_delete(mp_msm, mp_mcmd, "MSM          instance");
    avi_delete(mp_volumeInfo, mp_mcmd, "VolumeInfo instance");
    avi_delete(mp_deviceInfo, mp_mcmd, "DeviceInfo  instance");
    if (MMgrCtrlState::ClearMMgrInstance(static_cast<UInt32>(m_mmgrId), this) != ER_OK) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "Destroy : MMgrCtrlState::ClearMMgrInstance Error\\n");
        Fail(kFuncDestroy, ER_INTERNAL, "virtual AviMMgr::~AviMMgr()", __LINE__);
    }
    if (mp_log != nullptr) mp_log->PutExit(kFuncDestroy, ER_OK, __LINE__);
}

// ---- callbacks -------------------------------------------------------------------------------

ErrCd AviMMgr::SetCallbackFunc(MMgrCallbackFunc func, unsigned long targetId, void* user) {
    m_clientCallback = {func != nullptr ? func : &AviMMgr::DummyCallBackFunc, targetId, user};
    return ER_OK;
}
ErrCd AviMMgr::ClearCallbackFunc() {
    m_clientCallback = {&AviMMgr::DummyCallBackFunc, 0, nullptr};
    return ER_OK;
}
ErrCd AviMMgr::SetFeaCallbackFunc(MMgrCallbackFunc func, unsigned long targetId, void* user) {
    m_feaCallback = {func != nullptr ? func : &AviMMgr::DummyCallBackFunc, targetId, user};
    return ER_OK;
}
ErrCd AviMMgr::ClearFeaCallbackFunc() {
    m_feaCallback = {&AviMMgr::DummyCallBackFunc, 0, nullptr};
    return ER_OK;
}
ErrCd AviMMgr::SetCtrlCallbackFunc(MMgrCallbackFunc func, unsigned long targetId, void* user) {
    m_ctrlCallback = {func != nullptr ? func : &AviMMgr::DummyCallBackFunc, targetId, user};
    return ER_OK;
}
ErrCd AviMMgr::ClearCtrlCallbackFunc() {
    m_ctrlCallback = {&AviMMgr::DummyCallBackFunc, 0, nullptr};
    return ER_OK;
}

UInt32 AviMMgr::DummyCallBackFunc(unsigned long targetId, unsigned long eventId, void* msg, unsigned long msgLen,
                                  void* user) {
    int on = MMgr_Mcmd::m_bErr;
    MMgr_Mcmd::ConsolePrintf(on, "[AVIMMGR]DummyCallBackFunc : TargetID[%x] this   [%x]\\n",
                             static_cast<UInt32>(targetId), avi_addr(user));
    MMgr_Mcmd::ConsolePrintf(on, "[AVIMMGR]                    MsgAddr [%x] MsgLen [%x]\\n", avi_addr(msg),
                             static_cast<UInt32>(msgLen));
    if (msg != nullptr) {
        UInt32 word = 0;
        if (msgLen >= 4) std::memcpy(&word, msg, 4);
        MMgr_Mcmd::ConsolePrintf(on, "[AVIMMGR]                    EventID [%x] Msg    [%x]\\n",
                                 static_cast<UInt32>(eventId), word);
    } else {
        MMgr_Mcmd::ConsolePrintf(on, "[AVIMMGR]                    EventID [%x] \\n", static_cast<UInt32>(eventId));
    }
    return 0;
}

// ---- requests ------------------------------------------------------------------------------

ErrCd AviMMgr::Mount(const char* drive) {
    const char* text = "MMgrGlobal::ErrCd AviMMgr::Mount(MprIf::MountParam*)";
    if (mp_log != nullptr) mp_log->PutEntry(kFuncMount, __LINE__);
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "Mount : \\n");
    ErrCd rc = ER_OK;
    char data[kDriveMax + 1] = {};
    if (drive == nullptr || std::strlen(drive) > kDriveMax) {
        // A longer drive path would name another drive once cut: refused.
        rc = MMgrErr::ReportError(MMgrErr::kKindAvi, kFuncMount, ER_INVALID_PARAM, kAviFile, text, __LINE__, this,
                                  true);
    } else {
        std::memcpy(data, drive, std::strlen(drive));
        rc = PostRequest(MMgrErr::kKindAvi, kFuncMount, MMgrId::CMD_MOUNT, data, sizeof data, kAviFile, text, __LINE__,
                         true);
    }
    if (mp_log != nullptr) mp_log->PutExit(kFuncMount, rc, __LINE__);
    return rc;
}

ErrCd AviMMgr::Unmount() {
    return TracedRequest(kFuncUnmount, "Unmount", MMgrId::CMD_UNMOUNT, nullptr, 0,
                         "MMgrGlobal::ErrCd AviMMgr::Unmount()", false);
}

ErrCd AviMMgr::Load(UInt32 contentType) {
    return TracedRequest(kFuncLoad, "Load", MMgrId::CMD_LOAD, &contentType, sizeof contentType,
                         "MMgrGlobal::ErrCd AviMMgr::Load(MPR::ContentType)", true);
}

ErrCd AviMMgr::CancelLoad() { return CancelCommand(kFuncCancelLoad, "CancelLoad", MMgrId::CMD_LOAD, 0x1B01); }

ErrCd AviMMgr::GetMovieRemain() {
    return TracedRequest(kFuncGetMovieRemain, "GetMovieRemain", MMgrId::CMD_GET_MOVIE_REMAIN, nullptr, 0,
                         "MMgrGlobal::ErrCd AviMMgr::GetMovieRemain()", false);
}

ErrCd AviMMgr::GetInhInfo() {
    return TracedRequest(kFuncGetInhInfo, "GetInhInfo", MMgrId::CMD_GET_INH_INFO, nullptr, 0,
                         "MMgrGlobal::ErrCd AviMMgr::GetInhInfo()", false);
}

ErrCd AviMMgr::GetMovieInhInfo() {
    return TracedRequest(kFuncGetMovieInhInfo, "GetMovieInhInfo", MMgrId::CMD_GET_MOVIE_INH_INFO, nullptr, 0,
                         "MMgrGlobal::ErrCd AviMMgr::GetMovieInhInfo()", false);
}

ErrCd AviMMgr::Unload(UInt32 contentType) {
    return TracedRequest(kFuncUnload, "Unload", MMgrId::CMD_UNLOAD, &contentType, sizeof contentType,
                         "MMgrGlobal::ErrCd AviMMgr::Unload(MPR::ContentType)", false);
}

ErrCd AviMMgr::TracedRequest(UInt32 opId, const char* name, UInt32 commandId, const void* data, UInt32 length,
                             const char* text, bool clearCancel) {
    if (mp_log != nullptr) mp_log->PutEntry(opId, __LINE__);
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "%s : \\n", name);
    ErrCd rc = PostRequest(MMgrErr::kKindAvi, opId, commandId, data, length, kAviFile, text, __LINE__, clearCancel);
    if (mp_log != nullptr) mp_log->PutExit(opId, rc, __LINE__);
    return rc;
}

ErrCd AviMMgr::NotifyPullOutMedia() {
    if (mp_log != nullptr) mp_log->PutEntry(kFuncPullOut, __LINE__);
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "NotifyPullOutMedia : \\n");
    {
        std::lock_guard<sys::Mutex> guard(m_pullOutLock.m_mutex);
        m_pullOutNotifyPending = 1;
    }
    ErrCd rc = PostRequest(MMgrErr::kKindAvi, kFuncPullOut, MMgrId::CMD_NOTIFY_PULLOUT_MEDIA, nullptr, 0, kAviFile,
                           "MMgrGlobal::ErrCd AviMMgr::NotifyPullOutMedia()", __LINE__, false);
    if (rc != ER_OK) {
        std::lock_guard<sys::Mutex> guard(m_pullOutLock.m_mutex);
        m_pullOutNotifyPending = 0;
    }
    if (mp_log != nullptr) mp_log->PutExit(kFuncPullOut, rc, __LINE__);
    return rc;
}

ErrCd AviMMgr::ChangeDevice(UInt32 type, const char* device, const char* prefix) {
    const char* text = "MMgrGlobal::ErrCd AviMMgr::ChangeDevice(MPR::DeviceType, const Char*, const Char*)";
    if (mp_log != nullptr) mp_log->PutEntry(kFuncChangeDevice, __LINE__);
    auto leave = [&](ErrCd code, UInt32 line) {
        if (code != ER_OK) MMgrErr::ReportError(MMgrErr::kKindAvi, kFuncChangeDevice, code, kAviFile, text, line, this, true);
        if (mp_log != nullptr) mp_log->PutExit(kFuncChangeDevice, code, line);
        return code;
    };
    if (device == nullptr || prefix == nullptr) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "ChangeDevice : pDevice or pPrefix NULL\\n");
        return leave(ER_INVALID_PARAM, __LINE__);
    }
    if (!CheckState(MMgrState::Init | MMgrState::Unmount)) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "ChangeDevice : ER_SEQUENCE\\n");
        return leave(ER_SEQUENCE, __LINE__);
    }
    UInt32 current = mp_msm != nullptr ? mp_msm->GetDeviceType() : 0;
    if (current != 3 && current != 6) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "ChangeDevice : UnSupportedMMgr DeviceType [%x]\\n", current);
        return leave(ER_DISABLED, __LINE__);
    }
    if (type != 3 && type != 6) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "ChangeDevice : UnSupportedDeviceType [%x]\\n", type);
        return leave(ER_INVALID_PARAM, __LINE__);
    }
    // The names go into fields of 16 characters: a cut one would name another device.
    if (std::strlen(device) >= kNameSize || std::strlen(prefix) >= kNameSize) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "ChangeDevice : pDevice or pPrefix too long\\n");
        return leave(ER_INVALID_PARAM, __LINE__);
    }
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "ChangeDevice : deviceType = [%x]\\n", type);
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "ChangeDevice : pDevice    = [%s]\\n", device);
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "ChangeDevice : pPrefix    = [%s]\\n", prefix);
    if (ChangeBusy() != ER_OK) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "ChangeDevice : ER_CMD_CONFLICT\\n");
        return leave(ER_CMD_CONFLICT, __LINE__);
    }
    ErrCd rc = ER_OK;
    if (std::strcmp(device, m_deviceName) == 0) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "ChangeDevice : Same DeviceName\\n");
    } else {
        rc = ChangeDeviceExec(type, device);
        if (rc == ER_OK) {
            m_deviceType = type;
            mp_msm->SetDeviceType(type);
            std::snprintf(m_deviceName, sizeof m_deviceName, "%s", device);
            std::snprintf(m_currentPrefix, sizeof m_currentPrefix, "%s", prefix);
        } else {
            MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "ChangeDevice : Start Rescue\\n");
            ChangeDeviceExec(m_deviceType, m_deviceName);  // the first error is the answer
        }
    }
    if (ChangeNotBusy() != ER_OK) return leave(rc != ER_OK ? rc : ER_INTERNAL, __LINE__);
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "ChangeDevice : End\\n");
    if (mp_log != nullptr) mp_log->PutExit(kFuncChangeDevice, rc, __LINE__);
    return rc;
}

// The drive monitor and the file system onto a device: the monitor closed (forcibly when
// it still counts something) and opened on the device, then the file system's client.
ErrCd AviMMgr::ChangeDeviceExec(UInt32 type, const char* device) {
    const char* text = "MMgrGlobal::ErrCd AviMMgr::ChangeDeviceExec(MPR::DeviceType, const Char*)";
    UInt32 code = mp_driveMonitor->Close(0);
    if (code != 0) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "ChangeDevice Faild: DriveMonitor Close [%x]\\n", code);
        MMgrErr::ReportConvError(MMgrErr::kKindAvi, kFuncChangeDevice, code, kAviFile, text, __LINE__, this, true);
        if (mp_log != nullptr) mp_log->PutValues(kFuncChangeDevice, code >> 16, code & 0xFFFF, 0, __LINE__);
        mp_driveMonitor->Close(1);
    }
    code = mp_driveMonitor->Open(device, avi_drive_monitor_kind(type));
    if (code != 0) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "ChangeDevice Faild: DriveMonitor Open [%x]\\n", code);
        ErrCd rc = MMgrErr::ReportConvError(MMgrErr::kKindAvi, kFuncChangeDevice, code, kAviFile, text, __LINE__, this,
                                            true);
        if (rc != ER_OK) return rc;
    }
    code = mp_dfsIf->ChangeDevice(device, avi_dfs_kind(type), kDfsBusyTimeout);
    if (code != 0) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "ChangeDevice Faild: DFS [%x]\\n", code);
        return MMgrErr::ReportConvError(MMgrErr::kKindAvi, kFuncChangeDevice, code, kAviFile, text, __LINE__, this,
                                        true);
    }
    return ER_OK;
}

ErrCd AviMMgr::ClearCancel() {
    if (mp_dfsIf != nullptr) mp_dfsIf->ClearCancelFlag();
    if (mp_avcHdIfo != nullptr && mp_msm != nullptr && mp_msm->GetAvcHdLoad() != 0) mp_avcHdIfo->ClrCancelFlag();
    std::lock_guard<sys::Mutex> guard(m_loadCancelLock.m_mutex);
    m_loadCancel = 0;
    return ER_OK;
}

// Flag 0x1 the manager's own cancel word, 0x2 the file system's, 0x800 the AVCHD database's.
ErrCd AviMMgr::SetCancel(UInt32 flags) {
    std::lock_guard<sys::Mutex> cancel(m_cancelLock.m_mutex);
    {
        std::lock_guard<sys::Mutex> recovery(m_recoveryFlagLock.m_mutex);
        if (m_recoveryFlag != 0) {
            MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "SetCancel : Failed (locked)\n");
            return ER_OK;
        }
    }
    if ((flags & 0x1) != 0) {
        std::lock_guard<sys::Mutex> guard(m_loadCancelLock.m_mutex);
        m_loadCancel = 1;
    }
    if ((flags & 0x800) != 0 && mp_avcHdIfo != nullptr && mp_msm != nullptr && mp_msm->GetAvcHdLoad() != 0) {
        mp_avcHdIfo->SetCancelFlag();
    }
    if ((flags & 0x2) != 0 && mp_dfsIf != nullptr) mp_dfsIf->SetCancelFlag();
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "SetCancel : Success\n");
    return ER_OK;
}

UInt32 AviMMgr::ReadLoadCancel() {
    std::lock_guard<sys::Mutex> guard(m_loadCancelLock.m_mutex);
    return m_loadCancel;
}

void AviMMgr::PrintStatus() {
    static const char* const kTypes[] = {"UNKNOWN", "DVD", "HDD", "VX", "SSD", "VFS", "FLASH", "USB Ext DVD", "ROM"};
    auto app = [](UInt32 type) {
        switch (type) {
        case APP_AVCHD: return "AVCHD";
        case APP_AVC_MP4: return "AVC_MP4";
        case APP_MPEG4_MP4: return "MPEG4_MP4";
        default: return "UNKNOWN";
        }
    };
    auto flag = [](UInt32 value) { return value != 0 ? "TRUE" : "FALSE"; };
    MMgr_Mcmd::ConsolePrintf(1, "        - MMgrId              = [%x]\\n", static_cast<UInt32>(m_mmgrId));
    MMgr_Mcmd::ConsolePrintf(1, "        - DriveMonitor        = [%x]\\n", avi_addr(mp_driveMonitor));
    MMgr_Mcmd::ConsolePrintf(1, "        - DFS                 = [%x]\\n", avi_addr(mp_dfsIf));
    MMgr_Mcmd::ConsolePrintf(1, "        - AVCHD               = [%x]\\n", avi_addr(mp_avcHdIfo));
    MMgr_Mcmd::ConsolePrintf(1, "        - AVI                 = [%x]\\n", avi_addr(mp_aviAcsr));
    MMgr_Mcmd::ConsolePrintf(1, "        - ARI                 = [%x]\\n", avi_addr(mp_ari));
    MMgr_Mcmd::ConsolePrintf(1, "        - MDV                 = [%x]\\n", avi_addr(mp_mdvIf));
    // This manager keeps no CAO or DPOF object of its own.
    MMgr_Mcmd::ConsolePrintf(1, "        - CAO                 = [%x]\\n", 0u);
    MMgr_Mcmd::ConsolePrintf(1, "        - DPOF                = [%x]\\n", 0u);
    MMgr_Mcmd::ConsolePrintf(1, "        - REM                 = [%x]\\n", avi_addr(mp_remcap));
    MMgr_Mcmd::ConsolePrintf(1, "        - REM(MP4)            = [%x]\\n", avi_addr(mp_mp4Remcap));
    UInt32 state, busy, reads, writes;
    {
        std::lock_guard<sys::Mutex> guard(m_stateLock.m_mutex);
        state = m_state;
        busy = m_busy;
        reads = m_readRuns;
        writes = m_writeRuns;
    }
    MMgr_Mcmd::ConsolePrintf(1, "        - STATUS              = [%x]\\n", state);
    MMgr_Mcmd::ConsolePrintf(1, "        - STATUS busy         = [%x]\\n", busy);
    MMgr_Mcmd::ConsolePrintf(1, "        - STATUS read run     = [%x]\\n", reads);
    MMgr_Mcmd::ConsolePrintf(1, "        - STATUS write run    = [%x]\\n", writes);
    UInt32 recovery;
    {
        std::lock_guard<sys::Mutex> guard(m_recoveryFlagLock.m_mutex);
        recovery = m_recoveryFlag;
    }
    MMgr_Mcmd::ConsolePrintf(1, "        - LOCK STATUS         = %s\\n", recovery != 0 ? "Locked" : "UnLocked");
    if (m_deviceType <= 8) MMgr_Mcmd::ConsolePrintf(1, "        - Device Type         = %s\\n", kTypes[m_deviceType]);
    MMgr_Mcmd::ConsolePrintf(1, "        - Device Name         = %s\\n", m_deviceName);
    MMgr_Mcmd::ConsolePrintf(1, "        - Path Prefix         = %s\\n", m_pathPrefix);
    MMgr_Mcmd::ConsolePrintf(1, "        - DCF PB  Max File    = %d\\n", m_dcfCountLimitPlay);
    MMgr_Mcmd::ConsolePrintf(1, "        - DCF Rec Max File    = %d\\n", m_dcfCountLimitRec);
    MMgr_Mcmd::ConsolePrintf(1, "        - DCF FILE LAP        = %s\\n", flag(m_dcfFileLap));
    MMgr_Mcmd::ConsolePrintf(1, "        - DPOF USED FLAG      = %s\\n", flag(m_dpofUseFlag));
    // The stills' folders, numbering and remaining count belong to the DCF side, which this
    // manager leaves to the AV index: its own settings are the defaults.
    MMgr_Mcmd::ConsolePrintf(1, "        - MAKE MISC DIR FLAG  = %s\\n", flag(0));
    MMgr_Mcmd::ConsolePrintf(1, "        - DCF Rem Calc Mode   = STILL_REMAIN_CALC_NORMAL_MODE\\n");
    MMgr_Mcmd::ConsolePrintf(1, "        - DirID(PB)           = %d\\n", 0u);
    MMgr_Mcmd::ConsolePrintf(1, "        - DirID(REC)          = %d\\n", 0u);
    MMgr_Mcmd::ConsolePrintf(1, "        - M2PS Numbering Mode = SERIES\\n");
    MMgr_Mcmd::ConsolePrintf(1, "        - DCF Numbering Mode  = SERIES\\n");
    MMgr_Mcmd::ConsolePrintf(1, "        - PullOutMediaCalled  = %s\\n", flag(m_bPullOutMediaCalled));
    MMgr_Mcmd::ConsolePrintf(1, "        - PB  App Type        = %s\\n", app(m_pbAppType));
    MMgr_Mcmd::ConsolePrintf(1, "        - REC App Type        = %s\\n", app(m_recAppType));
}

ErrCd AviMMgr::Suspend(const UInt32* types, UInt32 count) {
    if (mp_log != nullptr) mp_log->PutEntry(kFuncSuspend, __LINE__);
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "Suspend : \\n");
    // The record holds three types: a longer list is refused, never cut.
    if (count > 3 || (count > 0 && types == nullptr)) {
        ErrCd rc = MMgrErr::ReportError(MMgrErr::kKindAvi, kFuncSuspend, ER_INVALID_PARAM, kAviFile,
                                        "MMgrGlobal::ErrCd AviMMgr::Suspend(MPR::ContentType*, UInt32)", __LINE__,
                                        this, true);
        if (mp_log != nullptr) mp_log->PutExit(kFuncSuspend, rc, __LINE__);
        return rc;
    }
    UInt32 record[4] = {};
    if (count > 0) std::memcpy(record, types, count * sizeof(UInt32));
    record[3] = count;
    ErrCd rc = PostRequest(MMgrErr::kKindAvi, kFuncSuspend, MMgrId::CMD_SUSPEND, record, sizeof record, kAviFile,
                           "MMgrGlobal::ErrCd AviMMgr::Suspend(MPR::ContentType*, UInt32)", __LINE__, true);
    if (mp_log != nullptr) mp_log->PutExit(kFuncSuspend, rc, __LINE__);
    return rc;
}

ErrCd AviMMgr::Resume(bool bDrivePowerOff) {
    if (mp_log != nullptr) mp_log->PutEntry(kFuncResume, __LINE__);
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "Resume : \\n");
    UInt8 flag = bDrivePowerOff ? 1 : 0;
    ErrCd rc = PostRequest(MMgrErr::kKindAvi, kFuncResume, MMgrId::CMD_RESUME, &flag, 1, kAviFile,
                           "MMgrGlobal::ErrCd AviMMgr::Resume(bool)", __LINE__, false);
    if (mp_log != nullptr) mp_log->PutExit(kFuncResume, rc, __LINE__);
    return rc;
}

ErrCd AviMMgr::CancelSuspend() {
    if (mp_log != nullptr) mp_log->PutEntry(kFuncCancelSuspend, __LINE__);
    if (GetCurrentCommandId() == MMgrId::CMD_SUSPEND) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "CancelSuspend : SetCancelFlag");
        SetCancel(0x1);
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "CancelSuspend : ER_OK SetCancel");
    } else {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "CancelSuspend : ER_OK");
    }
    if (mp_log != nullptr) mp_log->PutExit(kFuncCancelSuspend, ER_OK, __LINE__);
    return ER_OK;
}
