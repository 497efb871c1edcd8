#include <mutex>
#include <cstring>

#include "flashbackup/store/flash_lib.h"
#include "mpr/avimmgr/avi_ctrl.h"
#include "mpr/avimmgr/avi_mmgr.h"
#include "ifo/hdavc/hdavc_ifo_if.h"
#include "mpr/avimmgr/mmgr_avi_acsr.h"
#include "mpr/mmgrcommon/mmgr_common_avchd.h"
#include "mpr/core/msm/msm_avi.h"
#include "mpr/dfs/dfs_if.h"
#include "mpr/filter/read/cache/stream_cache.h"
#include "mpr/mmgr/mmgr_err.h"
#include "mpr/mmgr/mmgr_log.h"
#include "mpr/mmgr/mmgr_mcmd.h"
#include "mpr/mprif/mpr_core.h"
#include "platform/bytes/byte_order.h"

using namespace MMgrGlobal;

namespace {

constexpr const char* kCmdFile = "avimmgr/AviMMgrCmd";
constexpr UInt32 kFuncMountCmd = 64, kFuncUnmountCmd = 66, kFuncLoadCmd = 67, kFuncUnloadCmd = 69, kFuncLoadExec = 320,
                 kFuncUnloadExec = 321, kFuncLoadForCtrl = 322,
                 kFuncUnloadForCtrl = 323, kFuncLoadAvi = 336, kFuncPullOutCmd = 79, kFuncFlashMount = 343,
                 kFuncDiscMount = 344, kFuncUnmountNormal = 345, kFuncUnmountCompulsive = 346,
                 kFuncDeviceInfo = 350, kFuncMoveAvcHdDir = 185, kFuncDestroyUnloadAvcHd = 319,
                 kFuncFlashLoadAvcHd = 330, kFuncDiscLoadAvcHd = 331;
constexpr UInt32 kRootCard = 2, kRootMmc = 5;  // the AVCHD root's two layouts
constexpr UInt32 kMediaIdItem = 4;
constexpr UInt32 kMountBackEnd = 1;  // the FAT back end
constexpr UInt32 kUnmountMode = 2;
constexpr UInt32 kContentM2ps = 1, kContentAvcHd = 2, kContentStill = 4;
constexpr UInt32 kAvcHdSupport = 4;  // the media core's supported-content bit for AVCHD

bool avi_known_content(UInt32 type) { return type == kContentM2ps || type == kContentAvcHd || type == kContentStill; }

UInt32 avi_word(const void* data) {
    UInt32 word = 0;
    if (data != nullptr) word = ByteOrder_ReadLE32(static_cast<const UInt8*>(data));
    return word;
}

}  // namespace

Int32 AviMMgr::GetEventSize(UInt32 eventId) {
    switch (eventId) {
    case MMgrId::CB_MOUNT:
    case MMgrId::CB_UNMOUNT:
    case MMgrId::CB_LOAD:
    case MMgrId::CB_UNLOAD:
    case MMgrId::CB_SUSPEND_DONE:
    case MMgrId::CB_RESUME_DONE: return 4;
    case MMgrId::CB_GET_MOVIE_REMAIN: return 4 * (1 + kMovieRemainWords);
    case MMgrId::CB_GET_INH_INFO: return 12;
    case MMgrId::CB_FORMAT: return 4;
    case MMgrId::CB_GET_FORMAT_TIME: return 16;
    case MMgrId::CB_GET_MOVIE_INH_INFO: return 4 * (1 + kMovieInhWords);
    case MMgrId::CB_GET_MEDIA_INFO: return sizeof(MPR::MediaInfoRec);
    case MMgrId::CB_GET_MOVIE_MEDIA_INFO: return sizeof(MPR::MovieMediaInfoRec);
    case MMgrId::CB_GET_MP4_CONTENT_INFO: return sizeof(MPR::Mp4ContentInfoRec);
    case MMgrId::CB_GET_MP4_CONTENT_DETAIL_INFO: return sizeof(MPR::Mp4ContentDetailInfoRec);
    case MMgrId::CB_GET_MOVIE_ATTRIBUTE_INFO: return sizeof(MovieAttributeInfoRec);
    case MMgrId::CB_GET_AVCHD_CONTENT_DETAIL_INFO: return sizeof(MPR::AvcHdContentDetailInfoRec);
    case MMgrId::CB_SALVAGE:
    case MMgrId::CB_RESTORE: return 8;
    case MMgrId::CB_GET_RESTORE_STATUS: return 7;
    case MMgrId::CB_DISPOSE_RESTORE_STATUS:
    case MMgrId::CB_RECONSTRUCTION:
    case MMgrId::CB_PROTECT:
    case MMgrId::CB_DELETE:
    case MMgrId::CB_BEGIN_REPAIR:
    case MMgrId::CB_END_REPAIR: return 4;
    case MMgrId::CB_REPAIR:
    case MMgrId::CB_GET_REPAIR_INFO: return 8;
    case MMgrId::CBID_NOTIFY_PULLOUT_MEDIA:
    case MMgrId::EVT_RECOVERY_START: return 0;
    case MMgrId::EVT_RECOVERY_COMPLETE: return 4;
    // The notifications: the format's three percentages, the progress records {errStat,
    // done, total} and the pre-load events without a record.
    case MMgrId::EVT_FORMAT_PROGRESS:
    case 0x2400f00e:
    case MMgrId::EVT_DELETE_PROGRESS:
    case 0x2400f010:
    case MMgrId::EVT_PROTECT_PROGRESS:
    case MMgrId::EVT_REPAIR_CHECK_PROGRESS:
    case MMgrId::EVT_REPAIR_PROGRESS:
    case MMgrId::EVT_RENAME_PROGRESS: return 12;
    case MMgrId::EVT_PRE_LOAD_STILL_END:
    case MMgrId::EVT_PRE_LOAD_STILL_RESTART_ENABLE:
    case MMgrId::EVT_PRE_LOAD_STILL_RESTART_DISABLE: return 0;
    default: return -1;
    }
}

void AviMMgr::SetResult(UInt32 eventId, ErrCd errStat) {
    m_cmdResult.eventId = eventId;
    std::memcpy(m_cmdResult.data, &errStat, 4);
}

void AviMMgr::SetResult(UInt32 eventId, ErrCd errStat, UInt32 second) {
    const UInt32 words[2] = {errStat, second};
    m_cmdResult.eventId = eventId;
    std::memcpy(m_cmdResult.data, words, sizeof words);
}

void AviMMgr::Main(UInt32 commandId, void* data) {
    m_execLock.m_mutex.lock();
    // A still pre-load yields to the command: told to end, it clears its mark; the mark is
    // tested again every 50 ms in case the wake-up is missed.
    bool preLoadBroken = false;
    m_preLoadSignal.m_mutex.lock();
    if (m_preLoadRunning != 0) {
        m_preLoadBreakCommandId = commandId;
        m_preLoadSignal.m_mutex.unlock();
        CallCallback(m_feaCallback, MMgrId::EVT_PRE_LOAD_STILL_END, nullptr, 0);
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "EVT_PRE_LOAD_STILL_END!!\\n");
        m_preLoadSignal.m_mutex.lock();
        while (m_preLoadRunning != 0) {
            m_preLoadSignal.m_cond.wait_until_monotonic(m_preLoadSignal.m_mutex, sys::monotonic_ns() + 50000000);
        }
        preLoadBroken = true;
    } else {
        m_preLoadBreakCommandId = 0;
    }
    m_preLoadSignal.m_mutex.unlock();
    switch (commandId) {
    case MMgrId::CMD_DESTRUCT:
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, " ACCEPT : CMD_DESTRUCT\\n");
        m_execLock.m_mutex.unlock();
        return;
    case MMgrId::CMD_MOUNT: {
        char path[kDriveMax + 1];
        std::memcpy(path, data, kDriveMax);
        path[kDriveMax] = '\0';
        MountCmd(path);
        break;
    }
    case MMgrId::CMD_UNMOUNT: UnmountCmd(); break;
    case MMgrId::CMD_LOAD: LoadCmd(avi_word(data)); break;
    case MMgrId::CMD_UNLOAD: UnloadCmd(avi_word(data)); break;
    case MMgrId::CMD_NOTIFY_PULLOUT_MEDIA: NotifyPullOutMediaCmd(); break;
    case MMgrId::CMD_GET_MOVIE_REMAIN: GetMovieRemainCmd(); break;
    case MMgrId::CMD_FORMAT: FormatCmd(static_cast<const UInt8*>(data)); break;
    case MMgrId::CMD_GET_FORMAT_TIME: GetFormatTimeCmd(avi_word(data)); break;
    case MMgrId::CMD_GET_INH_INFO: GetInhInfoCmd(); break;
    case MMgrId::CMD_GET_MOVIE_INH_INFO: GetMovieInhInfoCmd(); break;
    case MMgrId::CMD_SUSPEND: SuspendCmd(static_cast<const UInt8*>(data)); break;
    case MMgrId::CMD_RESUME: ResumeCmd(static_cast<const UInt8*>(data)); break;
    case MMgrId::CMD_GET_MEDIA_INFO: GetMediaInfoCmd(); break;
    case MMgrId::CMD_GET_MOVIE_MEDIA_INFO: GetMovieMediaInfoCmd(); break;
    case MMgrId::CMD_GET_MP4_CONTENT_INFO:
    case MMgrId::CMD_GET_MP4_CONTENT_DETAIL_INFO: {
        char path[kPathRecordSize];
        std::memcpy(path, data, kPathRecordSize);
        path[kPathRecordSize - 1] = '\0';
        if (commandId == MMgrId::CMD_GET_MP4_CONTENT_INFO) {
            GetMp4ContentInfoCmd(path);
        } else {
            GetMp4ContentDetailInfoCmd(path);
        }
        break;
    }
    case MMgrId::CMD_GET_MOVIE_ATTRIBUTE_INFO:
    case MMgrId::CMD_GET_AVCHD_CONTENT_DETAIL_INFO: {
        pub_EntryId::EntryId entry;
        std::memcpy(&entry, data, sizeof entry);
        if (commandId == MMgrId::CMD_GET_MOVIE_ATTRIBUTE_INFO) {
            GetMovieAttributeInfoCmd(&entry);
        } else {
            GetAvcHdContentDetailInfoCmd(&entry);
        }
        break;
    }
    case MMgrId::CMD_SALVAGE: SalvageCmd(); break;
    case MMgrId::CMD_RECONSTRUCTION: ReconstructionExecCmd(); break;
    case MMgrId::CMD_RESTORE:
        // The salvage's work; the completion tells the caller it was a restore.
        SalvageCmd();
        m_cmdResult.eventId = MMgrId::CB_RESTORE;
        break;
    case MMgrId::CMD_GET_RESTORE_STATUS: GetVexaCardRestoreStatusCmd(); break;
    case MMgrId::CMD_DISPOSE_RESTORE_STATUS: DisposeVexaCardRestoreStatusCmd(); break;
    case MMgrId::CMD_PROTECT: ProtectCmd(data); break;
    case MMgrId::CMD_DELETE: DeleteCmd(data); break;
    case MMgrId::CMD_BEGIN_REPAIR: BeginRepairCmd(data); break;
    case MMgrId::CMD_REPAIR: RepairCmd(data); break;
    case MMgrId::CMD_END_REPAIR: EndRepairCmd(avi_word(data)); break;
    case MMgrId::CMD_GET_REPAIR_INFO: GetRepairInfoCmd(avi_word(data)); break;
    default:
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, " Main : EventId = 0x%x", commandId);
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "Main : eventId Error\\n");
        m_execLock.m_mutex.unlock();
        return;
    }
    if (ChangeNotBusy() != ER_OK) MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "Main : ChangeNotBusy Error\\n");
    SetCurrentCommandId(0);
    Int32 size = GetEventSize(m_cmdResult.eventId);
    if (size < 0) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, " Main : ER_INTERNAL EventId = 0x%x", m_cmdResult.eventId);
    } else {
        UInt32 id = m_cmdResult.eventId;
        const MMgrCallbackSlot& slot = (id == MMgrId::CB_SUSPEND_DONE || id == MMgrId::CB_RESUME_DONE) ? m_ctrlCallback
                                       : (id >= 0x2400f001 && id <= 0x2400f00c)                      ? m_feaCallback
                                                                                                     : m_clientCallback;
        PrintCallbackEvent(id, m_cmdResult.data, static_cast<UInt32>(size));
        CallCallback(slot, id, m_cmdResult.data, static_cast<UInt32>(size));
    }
    if (preLoadBroken) {
        // The pre-load may start again on a mounted medium that is idle or only read, with
        // no pull-out pending, the DCF loaded and the stills not waiting for the AV index.
        bool restart = CheckState(MMgrState::Mount | MMgrState::ReadRun) && m_pullOutNotifyPending != 1 &&
                       mp_msm->GetDcfLoad() == 1 && (mp_msm->GetAviStillManage() == 0 || mp_msm->GetAviLoad() != 0);
        if (restart) {
            CallCallback(m_feaCallback, MMgrId::EVT_PRE_LOAD_STILL_RESTART_ENABLE, nullptr, 0);
            MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "EVT_PRE_LOAD_STILL_RESTART_ENABLE!!\\n");
        } else {
            CallCallback(m_feaCallback, MMgrId::EVT_PRE_LOAD_STILL_RESTART_DISABLE, nullptr, 0);
            MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "EVT_PRE_LOAD_STILL_RESTART_DISABLE!!\\n");
        }
    }
    m_preLoadSignal.m_mutex.lock();
    m_preLoadBreakCommandId = 0;
    m_preLoadSignal.m_mutex.unlock();
    m_execLock.m_mutex.unlock();
}

// ---- mount ------------------------------------------------------------------------------------

void AviMMgr::MountCmd(const char* path) {
    const char* text = "void AviMMgr::MountCmd(void*)";
    mp_log->PutCmdStart(kFuncMountCmd, __LINE__);
    SetResult(MMgrId::CB_MOUNT, ER_OK);
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "driveletter = %s \\n", path);
    ErrCd rc = ER_OK;
    if (path[0] == '\0') {
        rc = MMgrErr::ReportError(MMgrErr::kKindAvi, kFuncMountCmd, ER_INVALID_PARAM, kCmdFile, text, __LINE__, this,
                                  true);
    } else if (!CheckState(MMgrState::Init | MMgrState::Unmount)) {
        rc = MMgrErr::ReportError(MMgrErr::kKindAvi, kFuncMountCmd, ER_SEQUENCE, kCmdFile, text, __LINE__, this, true);
    } else {
        ChangeState(kFuncMountCmd, MMgrState::Unmount);
        mp_msm->Initialize();
        m_bSalvageFound = 0;
        m_bRestoreNeedOtherCard = 0;
        m_bJournalOfOtherCard = 0;
        m_bSalvageKeptForWrites = 0;
        InitSalvageOrderInfo();
        m_bAvcHdLoadFailed = 0;
        std::memset(m_mountedDrive, 0, sizeof m_mountedDrive);
        SalvageDecision();
        // Seam: the drive monitor's access bracket opens here.
        if (mp_msm->GetSalvage() == 0 && m_bPullOutMediaCalled != 0) {
            MMgrErr::ReportError(MMgrErr::kKindAvi, kFuncMountCmd, ER_FAILED, kCmdFile, text, __LINE__, this, true);
        } else {
            rc = FlashMount(path);
        }
        if (mp_msm->GetFsMount() != 0 && mp_msm->GetSalvage() != 0) {
            m_bSalvageFound = 1;
            if (!CheckVxId()) {
                m_bRestoreNeedOtherCard = 1;
                MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "MountCmd : RestoreNeed.DifferentVX \\n");
                GetDeviceInfo(nullptr, nullptr);
                // Nothing of this card was loaded: the AV index and its journal are the pulled
                // card's, whose recording they keep open for its restore, and stay as they are
                // (an unload closed the recording, and the restore's chapter was missing from
                // the index when that card came back).
                DropCachedStreamData();
                if (mp_dfsIf->Unmount(kUnmountMode) != 0) {
                    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "MountCmd : DFS:Unmount Error\\n");
                }
                mp_msm->SetFsMount(0);
                ChangeState(kFuncMountCmd, MMgrState::Unmount);
                SetResult(MMgrId::CB_MOUNT, ER_NOTSAME_MEDIA_ID);
                mp_log->PutCmdEnd(kFuncMountCmd, ER_NOTSAME_MEDIA_ID, __LINE__);
                return;
            }
            // A salvage the medium cannot take (its switch, its worn blocks) stays on the
            // flash through this mount's unmount too, whether or not it is asked for again (a
            // card lent to a computer is unmounted first): the medium, which takes no writes,
            // is the one the journals describe at its next writable mount.
            if ((mp_msm->GetWriteProtect() & kNoIndexWrite) != 0) m_bSalvageKeptForWrites = 1;
        }
        if (mp_msm->GetFsMount() == 0) rc = DiscMount(path);
        if (mp_msm->GetFsMount() == 0) {
            mp_aviAcsr->Notify(0);
        } else if (mp_aviAcsr->HasAvIndex()) {
            // Each medium on its own index files first (the last one may have been shown from
            // its folders); a write-protected card's index is loaded for reading only.
            mp_aviAcsr->RestoreIndexFiles();
            mp_aviAcsr->UpdateReadOnlyFlag();
            rc = m_bJournalOfOtherCard != 0 ? ER_FAILED : FlashLoadAvi();
            if (rc != ER_OK) rc = DiscLoadAvi();
        }
        if (mp_msm->GetFsMount() == 0) {
            ChangeState(kFuncMountCmd, MMgrState::Unmount);
        } else if (rc != ER_OK) {
            if (UnmountNormal() != ER_OK) UnmountCompulsive(true);
            rc = MMgrErr::ReportError(MMgrErr::kKindAvi, kFuncMountCmd, rc, kCmdFile, text, __LINE__, this, true);
            ChangeState(kFuncMountCmd, MMgrState::Unmount);
        } else {
            std::memcpy(m_mountedDrive, path, sizeof m_mountedDrive);
            ChangeState(kFuncMountCmd, MMgrState::Mount);
        }
    }
    SetResult(MMgrId::CB_MOUNT, rc);
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "MountCmd : Completed\\n");
    mp_log->PutCmdEnd(kFuncMountCmd, rc, __LINE__);
}

void AviMMgr::SalvageDecision() {
    bool aviAvcHd = false, aviUnknown = false;
    if (mp_aviAcsr->HasAvIndex()) {
        UInt32 order[3] = {MMgrAviAcsr::kContUnknown, MMgrAviAcsr::kContUnknown, MMgrAviAcsr::kContUnknown};
        UInt32 count = 0;
        mp_aviAcsr->GetSalvageOrderInfo(order, 3, &count);
        for (UInt32 i = 0; i < count && i < 3; ++i) {
            if (order[i] == MMgrAviAcsr::kContAvcHd) {
                aviAvcHd = true;
                MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, " [%d] AVI_CONT_TYPE_AVCHD\n", i);
            } else if (order[i] == MMgrAviAcsr::kContUnknown) {
                aviUnknown = true;
                MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, " [%d] AVI_CONT_TYPE_UNKNOWN\n", i);
            }
        }
    }
    bool first = false, second = false, third = false;
    CheckSalvageStatus(CONTENT_AVCHD, &first, &second, &third);
    if (second && !aviAvcHd) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg,
                          "MountCmd : AVI says 'I No need salvage' And AVCHD says 'I need 2nd Salvage'\n");
        DestroyBackupData(CONTENT_AVCHD);
    } else if (second) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg,
                          "MountCmd : AVI says 'I need salvage' And AVCHD says 'I need 2nd Salvage'\n");
        mp_msm->SetSalvage(1);
        SetSalvageOrderInfo(CONTENT_AVCHD);
    } else if (first || third || aviAvcHd) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "MountCmd : AVCHD or AVI says 'I need salvage'\n");
        mp_msm->SetSalvage(1);
        SetSalvageOrderInfo(CONTENT_AVCHD);
    }
    if (aviUnknown && mp_msm->GetSalvage() == 0) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "MountCmd : AVI says 'I need salvage'\n");
        mp_msm->SetSalvage(1);
        SetSalvageOrderInfo(3);
    }
}

ErrCd AviMMgr::MountBody(const char* path, bool disc) {
    UInt32 opId = disc ? kFuncDiscMount : kFuncFlashMount;
    const char* text = disc ? "MMgrGlobal::ErrCd AviMMgr::DiscMount(const Char*)"
                            : "MMgrGlobal::ErrCd AviMMgr::FlashMount(const Char*)";
    if (disc || mp_msm->GetSalvage() == 0) mp_msm->Initialize();
    if (disc && ReadLoadCancel() == 1) {
        GetDeviceInfo(nullptr, nullptr);
        return ER_CANCELED;
    }
    char drive[kDriveMax + 1];
    std::memcpy(drive, path, kDriveMax + 1);
    UInt32 code = mp_dfsIf->Mount(kMountBackEnd, path[0] != '\0' ? drive : nullptr);
    ErrCd rc = ER_OK;
    if (code != 0) {
        rc = MMgrErr::ReportConvError(MMgrErr::kKindAvi, opId, code, kCmdFile, text, __LINE__, this, true);
    } else {
        mp_msm->SetFsMount(1);
        mp_msm->SetFsType(1);
    }
    if (mp_msm->GetFsMount() != 0) {
        mp_dfsIf->GetVolumeInfo(mp_volumeInfo);
        // Seam: the volume information and the remaining-capacity parameters go to the
        // capacity calculators.
    }
    GetDeviceInfo(nullptr, nullptr);
    // The card whose journal starts with this mount is the one a later salvage must find: the
    // quick mount of a card without a pending salvage records it too (a card only ever mounted
    // that way was otherwise never recorded, and its salvage refused as another card's).
    // With a salvage pending the recorded card is what the mount compares against.
    if (code == 0 && m_deviceType == 3 && (disc || mp_msm->GetSalvage() == 0)) {
        // A quick mount of another card than the recorded one (a card changed while the camera
        // had no power, after another card's mount in the slot): the flash's journals describe
        // that card, and replayed here they would pass for this card's index. They go, and the
        // load reads this card's own files.
        if (disc) m_bDiscMountOfJournalCard = IsRecordedMediaId(mp_deviceInfo->id) ? 1 : 0;
        if (!disc && !IsRecordedMediaId(mp_deviceInfo->id)) {
            MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "FlashMount : another card than the journal's\n");
            DestroyAllBackupData();
            m_bJournalOfOtherCard = 1;
        }
        SetMediaId(mp_deviceInfo->id);
    }
    return rc;
}

ErrCd AviMMgr::FlashMount(const char* path) {
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "FlashMount : Started\\n");
    ErrCd rc = MountBody(path, false);
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "FlashMount : Mount Completed\\n");
    return rc;
}

ErrCd AviMMgr::DiscMount(const char* path) {
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "DiscMount : \\n");
    // Seam: the AV index is detached here.
    // A medium waiting for its salvage whose quick mount failed (going as it was read) keeps
    // the journals the salvage replays until this mount has the medium: a failed one leaves
    // them for the medium's return. The card they describe keeps them through this mount too
    // (its quick mount refused by a write it failed under the salvage before): dropped, its
    // recording would stay a stream without its database.
    const bool salvagePending = mp_msm->GetSalvage() != 0;
    if (!salvagePending) DestroyAllBackupData();
    m_bDiscMountOfJournalCard = 0;
    ErrCd rc = MountBody(path, true);
    if (salvagePending && mp_msm->GetFsMount() != 0 && m_bDiscMountOfJournalCard == 0) DestroyAllBackupData();
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "DiscMount : Mount Completed\\n");
    return rc;
}

ErrCd AviMMgr::GetDeviceInfo(UInt32* mediaType, UInt32* accessType) {
    UInt32 media = 255, access = 1;
    ErrCd rc = ER_OK;
    if (mp_msm->GetFsMount() == 0) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "GetDeviceInfo : ER_SEQUENCE  DEVICE Unmounted\\n");
        rc = MMgrErr::ReportError(MMgrErr::kKindAvi, kFuncDeviceInfo, ER_SEQUENCE, kCmdFile,
                                  "MMgrGlobal::ErrCd AviMMgr::GetDeviceInfo(MPR::MediaType*, MPR::AccessType*)",
                                  __LINE__, this, true);
    } else {
        std::memset(mp_deviceInfo, 0, sizeof *mp_deviceInfo);
        mp_deviceInfo->deviceName = m_deviceName;
        mp_deviceInfo->deviceKind = m_deviceType == 3 ? dfs::kVX : m_deviceType == 6 ? dfs::kFLASH : dfs::kHDD;
        UInt32 code = mp_dfsIf->GetDeviceInfo(mp_deviceInfo);
        if (code != 0) {
            mp_msm->SetWriteProtect(0x80000);
            mp_msm->SetMediaType(MPR::MEDIA_UNSUPPORTED);
            MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "GetDeviceInfo dfs error  [%x] \\n", code);
            rc = MMgrErr::ReportConvError(MMgrErr::kKindAvi, kFuncDeviceInfo, code, kCmdFile,
                                          "MMgrGlobal::ErrCd AviMMgr::GetDeviceInfo(MPR::MediaType*, MPR::AccessType*)",
                                          __LINE__, this, true);
        } else if (mp_deviceInfo->deviceKind == dfs::kVX) {
            const dfs_Global::DeviceInfo& d = *mp_deviceInfo;
            if (d.valid == 0) {
                media = 15;
                mp_msm->SetMediaType(MPR::MEDIA_UNSUPPORTED);
                mp_msm->SetWriteProtect(0x80000);
                rc = ER_UNRECOGNIZED;
            } else {
                UInt32 kind = d.mediumType;
                media = kind <= 1 ? 13 : (kind <= 5 || kind == 7) ? 14 : 15;
                if (d.flag80 != 0) media = 16;
                access = d.flag02 != 0 ? 1 : 0;
                UInt32 protect = mp_msm->GetWriteProtect();
                if (d.flag02 != 0 || d.writeProtected != 0) protect |= 0x40000;
                if (d.badBlock != 0) protect |= 0x20000;
                mp_msm->SetWriteProtect(protect);
                mp_msm->SetVxFlag(kind == 7 ? 1 : 0);
                mp_msm->SetMediaType(media);
                // Once the card is classified its records go on the card's channel.
                mp_log->SetChannel(kind == 7 ? 0xA0 : 0x30, 0);
            }
        } else if (mp_deviceInfo->deviceKind == dfs::kFLASH) {
            media = 18;
            mp_msm->SetMediaType(MPR::MEDIA_FLASH);
            if (mp_deviceInfo->valid != 0 && mp_deviceInfo->badBlock != 0) {
                mp_msm->SetWriteProtect(mp_msm->GetWriteProtect() | 0x20000);
            }
        } else {
            media = 12;
            mp_msm->SetMediaType(MPR::MEDIA_HDD);
        }
    }
    if (mediaType != nullptr) *mediaType = media;
    if (accessType != nullptr && (mp_msm->GetFsMount() == 0 || mp_deviceInfo->deviceKind == dfs::kVX)) *accessType = access;
    return rc;
}

// ---- media id ----------------------------------------------------------------------------------

void AviMMgr::GetMediaId(UInt8* id) {
    if (FlashLib::GetCustomData(kMediaIdItem, id) != 0) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "GetMediaId : FlashLib::GetCustomData Error!!\\n");
    }
}

bool AviMMgr::IsRecordedMediaId(const UInt8* id) {
    UInt8 backup[16] = {};
    GetMediaId(backup);
    return std::memcmp(backup, id, 16) == 0;
}

bool AviMMgr::CheckVxId() {
    UInt8 backup[16] = {};
    GetMediaId(backup);
    if (mp_msm->GetFsMount() == 0 || GetDeviceInfo(nullptr, nullptr) != ER_OK) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "CheckVxId : DFS:GetDeviceInfo Error\\n");
        return false;
    }
    bool same = std::memcmp(backup, mp_deviceInfo->id, 16) == 0;
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr,
                      same ? "CheckVxId : VX IDs are same. \\n" : "CheckVxId : VX IDs are not same! \\n");
    return same;
}

ErrCd AviMMgr::SetMediaId(const UInt8* id) {
    UInt8 backup[16] = {};
    if (FlashLib::GetCustomData(kMediaIdItem, backup) != 0) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "SetMediaId : FlashLib::GetCustomData Error!!\\n");
    }
    if (std::memcmp(backup, id, 16) == 0) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "SetMediaId : VX IDs are same. \\n");
        return ER_OK;
    }
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "SetMediaId : VX IDs are not same! \\n");
    if (FlashLib::SetCustomData(kMediaIdItem, id) != 0) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "SetMediaId : FlashLib::SetCustomData Error!!\\n");
    } else if (FlashLib::CustomDataFlush() != 0) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "SetMediaId : FlashLib::CustomDataFlush Error!!\\n");
    }
    return ER_OK;
}

// ---- unmount -------------------------------------------------------------------------------------

ErrCd AviMMgr::UnmountNormal() {
    UInt32 code = mp_dfsIf->Chdir("\\");
    ErrCd rc = MMgrErr::ConvComponentCode(code);
    if (rc != ER_OK) {
        return MMgrErr::ReportConvError(MMgrErr::kKindAvi, kFuncUnmountNormal, code, kCmdFile,
                                        "MMgrGlobal::ErrCd AviMMgr::UnmountNormal(bool, bool, MPR::ModelConfigFileData*)",
                                        __LINE__, this, true);
    }
    // A salvage the medium's protection held back, or one the medium still waits for at the
    // unmount command, keeps its journals for the next mount: the database is unloaded as at
    // a pull, and nothing is dropped.
    const bool keepJournals = m_bSalvageKeptForWrites != 0 || m_bSalvagePendingAtUnmount != 0;
    if (mp_msm->GetAvcHdLoad() != 0 && mp_mmgrCommonAvcHd != nullptr) {
        rc = mp_mmgrCommonAvcHd->DestroyAndUnloadAvcHd(keepJournals ? 1 : 0, false, m_bDubbingError != 0);
        if (rc != ER_OK) {
            return MMgrErr::ReportConvError(MMgrErr::kKindAvi, kFuncUnmountNormal, rc, kCmdFile,
                                            "MMgrGlobal::ErrCd AviMMgr::UnmountNormal(bool, bool, MPR::ModelConfigFileData*)",
                                            __LINE__, this, true);
        }
        m_bDubbingError = 0;
        ReleaseAvcHd(false);
    }
    // The index leaves as at a pull then: its journal keeps the salvage order.
    if (keepJournals) mp_aviAcsr->Notify(1);
    else mp_aviAcsr->UnloadAvi(0);
    DropCachedStreamData();
    code = mp_dfsIf->Unmount(kUnmountMode);
    if (code != 0) {
        return MMgrErr::ReportConvError(MMgrErr::kKindAvi, kFuncUnmountNormal, code, kCmdFile,
                                        "MMgrGlobal::ErrCd AviMMgr::UnmountNormal(bool, bool, MPR::ModelConfigFileData*)",
                                        __LINE__, this, true);
    }
    mp_msm->SetFsMount(0);
    // Everything is on the medium now: journals kept past this would be replayed onto
    // whatever the medium holds at the next quick mount (another card, or this one after
    // a computer wrote to it).
    if (!keepJournals) DestroyAllBackupData();
    ChangeState(kFuncUnmountNormal, MMgrState::Unmount);
    return ER_OK;
}

ErrCd AviMMgr::UnmountCompulsive(bool destroyBackup) {
    // Goes on past every failure: the medium may be gone. A pulled card keeps its journals
    // for the salvage; an unmount that gave up on the normal way drops them.
    ErrCd rc = ER_OK;
    if (mp_msm->GetAvcHdLoad() != 0 && mp_mmgrCommonAvcHd != nullptr) {
        rc = mp_mmgrCommonAvcHd->DestroyAndUnloadAvcHd(1, false, m_bDubbingError != 0);
        if (rc == ER_OK) {
            m_bDubbingError = 0;
            ReleaseAvcHd(false);
        }
    }
    DropCachedStreamData();
    UInt32 code = mp_dfsIf->Unmount(kUnmountMode);
    if (code != 0) {
        MMgrErr::ReportConvError(MMgrErr::kKindAvi, kFuncUnmountCompulsive, code, kCmdFile,
                                 "MMgrGlobal::ErrCd AviMMgr::UnmountCompulsive(bool, bool, bool, bool, "
                                 "MPR::ModelConfigFileData*)",
                                 __LINE__, this, true);
    }
    mp_aviAcsr->UnloadAvi(0);
    mp_msm->SetFsMount(0);
    if (destroyBackup) DestroyAllBackupData();
    ChangeState(kFuncUnmountCompulsive, MMgrState::Unmount);
    return rc;
}

void AviMMgr::DropCachedStreamData() {
    // Frees only released (REUSE) cells of this client; data a reader still holds stays
    // until it is released.
    if (StreamCache::IsSetArea()) StreamCache::FreeDfs(mp_dfsIf);
}

void AviMMgr::UnmountCmd() {
    mp_log->PutCmdStart(kFuncUnmountCmd, __LINE__);
    SetResult(MMgrId::CB_UNMOUNT, ER_OK);
    ErrCd rc = ER_OK;
    if (!CheckState(MMgrState::Mount)) {
        rc = MMgrErr::ReportError(MMgrErr::kKindAvi, kFuncUnmountCmd, ER_SEQUENCE, kCmdFile, "void AviMMgr::UnmountCmd()",
                                  __LINE__, this, true);
    } else {
        // A medium left to be salvaged (a recording's recovery failed, or the mount's salvage
        // has not run) keeps the journals the salvage replays: dropped here, the card lent to a
        // computer or the next power-on would find a recording's stream without its database,
        // the movie lost for good. Its next mount salvages it, as a pulled card's return does.
        m_bSalvagePendingAtUnmount = mp_msm->GetSalvage() != 0 ? 1 : 0;
        InitSalvageOrderInfo();
        m_bAvcHdLoadFailed = 0;
        // A database that is not loaded is loaded the flash way, so that the unmount closes it.
        if ((MprCore::m_supportContents & kAvcHdSupport) != 0 && mp_msm->GetAvcHdLoad() == 0)
            FlashLoadAvcHd(0, nullptr);
        rc = UnmountNormal();
        if (rc != ER_OK) rc = UnmountCompulsive(m_bSalvageKeptForWrites == 0 && m_bSalvagePendingAtUnmount == 0);
        m_bSalvagePendingAtUnmount = 0;
        mp_msm->SetSalvageReset(0);
        std::memset(m_mountedDrive, 0, sizeof m_mountedDrive);
        ClearSelfCheck();
    }
    SetResult(MMgrId::CB_UNMOUNT, rc);
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "UnmountCmd : Completed\\n");
    mp_log->PutCmdEnd(kFuncUnmountCmd, rc, __LINE__);
}

void AviMMgr::NotifyPullOutMediaCmd() {
    mp_log->PutCmdStart(kFuncPullOutCmd, __LINE__);
    m_cmdResult.eventId = MMgrId::CBID_NOTIFY_PULLOUT_MEDIA;
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "NotifyPullOutMediaCmd : \\n");
    // Movie reads and writes end first; each round waits at most 50 ms for their signal.
    // The run counts are read themselves: the state word reports this very command's busy
    // mark, and the reader or writer would lose the medium under its hands.
    for (;;) {
        bool running = m_preLoadRunning != 0;
        {
            std::lock_guard<sys::Mutex> guard(m_stateLock.m_mutex);
            running = running || m_readRuns != 0 || m_writeRuns != 0;
        }
        if (!running) break;
        m_movieEndSignal.m_mutex.lock();
        m_movieEndSignal.m_cond.wait_until_monotonic(m_movieEndSignal.m_mutex, sys::monotonic_ns() + 50000000LL);
        m_movieEndSignal.m_mutex.unlock();
    }
    bool mountOrUnmount = CheckState(MMgrState::Mount | MMgrState::Unmount);
    // Powered off or suspended, the manager still holds the pulled card's file system: it
    // is let go as well, or the card put back could never be mounted again; the state the
    // resume returns to is no longer Mount.
    bool asleep = CheckState(MMgrState::PowerOff | MMgrState::Suspend);
    UInt32 asleepState = 0;
    {
        std::lock_guard<sys::Mutex> guard(m_stateLock.m_mutex);
        asleepState = m_state;
    }
    if ((mountOrUnmount || asleep) && mp_msm->GetFsMount() != 0) {
        mp_aviAcsr->Notify(1);
        UnmountCompulsive();
    }
    if (asleep) {
        ChangeState(kFuncPullOutCmd, asleepState);
        std::lock_guard<sys::Mutex> guard(m_stateLock.m_mutex);
        if (m_resumeState == MMgrState::Mount) {
            m_resumeState = MMgrState::Unmount;
            MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "NotifyPullOutMediaCmd : MMgrState PowerOff->Unmount\\n");
        }
    }
    mp_msm->Initialize();
    m_bAvcHdLoadFailed = 0;
    m_bSalvageFound = 0;
    if (CheckState(MMgrState::Init | MMgrState::Mount)) {
        ChangeState(kFuncPullOutCmd, MMgrState::Unmount);
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "NotifyPullOutMediaCmd : MMgrState Init->Unmount\\n");
    }
    // The medium the self-check was offered for is gone.
    ClearSelfCheck();
    m_bPullOutMediaCalled = 1;
    {
        std::lock_guard<sys::Mutex> guard(m_pullOutLock.m_mutex);
        m_pullOutNotifyPending = 0;
    }
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "NotifyPullOutMediaCmd : Completed\\n");
    mp_log->PutCmdEnd(kFuncPullOutCmd, ER_OK, __LINE__);
}

// ---- load and unload ---------------------------------------------------------------------------

void AviMMgr::LoadCmd(UInt32 type) {
    const char* text = "void AviMMgr::LoadCmd(void*)";
    mp_log->PutCmdStart(kFuncLoadCmd, __LINE__);
    SetResult(MMgrId::CB_LOAD, ER_OK);
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "LoadCmd : contentType = [0x%x]\\n", type);
    m_bAvcHdLoadFailed = 0;
    ErrCd rc = ER_OK;
    if (type != kContentAvcHd) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "LoadCmd : ER_INVALID_PARAM\\n");
        rc = MMgrErr::ReportError(MMgrErr::kKindAvi, kFuncLoadCmd, ER_INVALID_PARAM, kCmdFile, text, __LINE__, this,
                                  true);
    } else if (!CheckState(MMgrState::Mount)) {
        rc = MMgrErr::ReportError(MMgrErr::kKindAvi, kFuncLoadCmd, ER_SEQUENCE, kCmdFile, text, __LINE__, this, true);
    } else {
        // Seam: inside the drive monitor's access bracket.
        rc = LoadExec(type, 0, nullptr);
        // A medium that failed to read is offered for a check; any other outcome withdraws
        // the offer.
        if (rc == ER_MEDIUM) {
            IssueSelfCheck();
        } else {
            ClearSelfCheck();
        }
    }
    SetResult(MMgrId::CB_LOAD, rc);
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "LoadCmd : Completed\\n");
    mp_log->PutCmdEnd(kFuncLoadCmd, rc, __LINE__);
}

ErrCd AviMMgr::LoadExec(UInt32 type, UInt32 loadType, void* preset) {
    m_bAvcHdLoadFailed = 0;
    if (!avi_known_content(type)) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "LoadExec : ER_INVALID_PARAM\\n");
        return MMgrErr::ReportError(MMgrErr::kKindAvi, kFuncLoadExec, ER_INVALID_PARAM, kCmdFile,
                                    "MMgrGlobal::ErrCd AviMMgr::LoadExec(MPR::ContentType, MMgr::LoadType, void*)",
                                    __LINE__, this, true);
    }
    bool avcHd = type == kContentAvcHd;
    // The flash way first: the AV index, then the AVCHD database when asked for.
    if (FlashLoadAvi() == ER_OK &&
        (!avcHd || mp_msm->GetAvcHdLoad() != 0 || FlashLoadAvcHd(loadType, preset) == ER_OK)) {
        return ER_OK;
    }
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "LoadExec : Flash Load Error \\n");
    if (ReadLoadCancel() == 1) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "LoadExec : Cancel\\n");
        return ER_CANCELED;
    }
    ErrCd rc = DiscLoadAvi();
    if (rc == ER_OK && avcHd && mp_msm->GetAvcHdLoad() == 0) {
        rc = DiscLoadAvcHd(loadType, preset);
    } else if (rc == ER_OK && avcHd && mp_avcHdIfo != nullptr) {
        // Loaded already: its repair state decides the repair flag.
        UInt32 state = 0;
        bool repair = false;
        mp_avcHdIfo->GetRepairState(&state);
        if (state == 0) {
            MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "LoadExec : AVCHD Repair Stutas INVALID\n");
            mp_avcHdIfo->CheckRepairState(&repair);
        } else if (state == 2) {
            MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "LoadExec : AVCHD Repair Stutas INCONSISTENCY\n");
            repair = true;
        } else if (state == 1) {
            MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "LoadExec : AVCHD Repair Stutas CONSISTENCY\n");
        } else {
            MMgrErr::ReportError(MMgrErr::kKindAvi, kFuncLoadExec, ER_FAILED, kCmdFile,
                                 "MMgrGlobal::ErrCd AviMMgr::LoadExec(MPR::ContentType, MMgr::LoadType, void*)",
                                 __LINE__, this, true);
        }
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg,
                          repair ? "LoadExec : AVCHD Need Repair\n" : "LoadExec : AVCHD No Need Repair\n");
        mp_msm->SetHdAviRepair(repair ? 1 : 0);
    }
    mp_aviAcsr->Notify(3);
    return rc;
}

ErrCd AviMMgr::LoadAviBody(bool disc) {
    const char* way = disc ? "DiscLoadAvi" : "FlashLoadAvi";
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "%s : Started\\n", way);
    if (mp_msm->GetAviMovieManage() == 0 && mp_msm->GetAviStillManage() == 0) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "FlashLoadAvi : Not Managed\\n");
        return ER_OK;
    }
    if (mp_msm->GetAviLoad() != 0) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "%s : AVI Loaded...\\n", way);
        return ER_OK;
    }
    ErrCd code = mp_aviAcsr->LoadAvi(disc);
    if (code != ER_OK) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "%s : AVI(AVCHD) Load NG\\n", way);
        mp_msm->SetAviLoad(0);
        return MMgrErr::ReportConvError(MMgrErr::kKindAvi, kFuncLoadAvi, code, kCmdFile,
                                        disc ? "MMgrGlobal::ErrCd AviMMgr::DiscLoadAvi()"
                                             : "MMgrGlobal::ErrCd AviMMgr::FlashLoadAvi()",
                                        __LINE__, this, true);
    }
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "%s : AVI(AVCHD) Load OK\\n", way);
    AviCtrl* ctrl = mp_aviAcsr->GetAviCtrl();
    const UInt32 aviState = ctrl != nullptr ? ctrl->GetAviState() : 0;
    if (ctrl != nullptr && mp_aviAcsr->UsesIndexFiles()) {
        if (!disc && aviState == 0) {
            // The journal's caches answered, but no index came into use (a medium the journal
            // let go, as a drive change does): the index is read from the medium's files.
            MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "FlashLoadAvi : No AV index in use from the journal\n");
            mp_msm->SetAviLoad(0);
            return ER_FAILED;
        }
        if (aviState == 1 || aviState == 7 || aviState == 8) {
            MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, disc ? "DiscLoadAvi : AV index loaded from the medium's index files\n"
                                                               : "FlashLoadAvi : AV index in use from the journal\n");
        } else if (disc && aviState == 0 && (mp_msm->GetWriteProtect() & kNoIndexWrite) == 0) {
            // No index the medium can use: made from what the medium holds (a failure leaves
            // the AV state asking for the repair).
            MakeAvIndexFromMedium();
        } else if (disc && (aviState == 3 || aviState == 4 || aviState == 5) &&
                   (mp_msm->GetWriteProtect() & kNoIndexWrite) == 0) {
            // An index a failed change left to be rescued (a write the card refused as a still
            // or a movie was registered): nothing else rescues it, and the camera would show
            // neither that content nor any recorded after it. Its files are rescued to their
            // copy, which lacks what was registered since, then the stills and the MP4 movies
            // of the medium it lacks registered.
            const UInt32 rescued = ctrl->FormatRescue();
            MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "DiscLoadAvi : AV index rescued (state %d) [%x]\n",
                              static_cast<int>(aviState), rescued);
            if (rescued == 0) {
                RegisterMissingFromIndex(false);
                RegisterMissingFromIndex(true);
            }
        } else if (disc && aviState == 0 && mp_aviAcsr->UseScannedRegister() == ER_OK) {
            // None, and none can be written: what the medium holds is shown from its folders.
            mp_aviAcsr->UpdateReadOnlyFlag();
            code = mp_aviAcsr->LoadAvi(true);
            MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg,
                              "DiscLoadAvi : No AV index on a medium that takes none: its folders' register [%x]\n", code);
            if (code != ER_OK) {
                mp_msm->SetAviLoad(0);
                return MMgrErr::ReportConvError(MMgrErr::kKindAvi, kFuncLoadAvi, code, kCmdFile,
                                                "MMgrGlobal::ErrCd AviMMgr::DiscLoadAvi()", __LINE__, this, true);
            }
        }
    }
    // The medium may hold stills its index lacks, read from the medium's index files or from
    // the journal's copy: a registration a salvage or restore rolled back (the battery taken
    // out as the still was registered) leaves its picture on the card. They are registered
    // now, so that the camera shows them.
    if (aviState == 1) RegisterMissingFromIndex(false);
    // An MP4 movie's thumbnail file the card refused to fill stays on it with no bytes until
    // a mount that takes writes: it goes now.
    if (mp_msm->GetAviMovieManage() != 0) ClearEmptyMp4Thumbnails();
    mp_msm->SetAviLoad(1);
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "%s : AVI Load Completed\\n", way);
    return ER_OK;
}

ErrCd AviMMgr::ReloadAVIndex() {
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "ReloadAVIndex: Started\n");
    ErrCd result = ER_OK;
    if (mp_msm->GetAviLoad() == 1) {
        bool avcHdLoaded = mp_msm->GetAvcHdLoad() != 0 && mp_mmgrCommonAvcHd != nullptr;
        if (avcHdLoaded) {
            MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "ReloadAVIndex : AVCHD Unload\n");
            mp_mmgrCommonAvcHd->UnloadAvcHd(1, false, false);
        }
        mp_aviAcsr->UnloadAvi(0);
        ErrCd code = mp_aviAcsr->LoadAvi(true);
        if (code != ER_OK) {
            MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "ReloadAVIndex : AVIndex DiskLoad Error %x\n", code);
            result = MMgrErr::ReportConvError(MMgrErr::kKindAvi, kFuncLoadAvi, code, kCmdFile,
                                              "MMgrGlobal::ErrCd AviMMgr::ReloadAVIndex()", __LINE__, this, true);
            if (mp_mmgrCommonAvcHd != nullptr && mp_mmgrCommonAvcHd->GetAvcHd() != nullptr)
                mp_mmgrCommonAvcHd->DestroyAvcHd();
            ReleaseAvcHd(false);
        } else if (avcHdLoaded) {
            DestroyBackupData(CONTENT_AVCHD);
            MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "ReloadAVIndex : AVCHD Discload\n");
            code = mp_mmgrCommonAvcHd->LoadAvcHd(0, false, false, nullptr);
            if (code != ER_OK) {
                MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "ReloadAVIndex : AVCHD Discload Error %x\n", code);
                result = MMgrErr::ReportConvError(MMgrErr::kKindAvi, kFuncLoadAvi, code, kCmdFile,
                                                  "MMgrGlobal::ErrCd AviMMgr::ReloadAVIndex()", __LINE__, this, true);
                mp_mmgrCommonAvcHd->DestroyAvcHd();
                ReleaseAvcHd(false);
            } else {
                if (mp_msm->GetReconstruct() != 0) {
                    bool restructure = false;
                    mp_avcHdIfo->IsNeedRestructure(&restructure);
                    if (!restructure) {
                        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "EndRepairCmd : AVCHD Restructure End\n");
                        mp_msm->SetReconstruct(0);
                    }
                }
                InitBackupData(CONTENT_AVCHD);
            }
        }
    }
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "ReloadAVIndex: Complete\n");
    return result;
}

ErrCd AviMMgr::LoadAvcHd(bool disc, UInt32 loadType, void* preset) {
    const char* way = disc ? "DiscLoadAvcHd" : "FlashLoadAvcHd";
    const char* text = disc ? "MMgrGlobal::ErrCd AviMMgr::DiscLoadAvcHd(MMgr::LoadType, hdAvcIfo_If*)"
                            : "MMgrGlobal::ErrCd AviMMgr::FlashLoadAvcHd(MMgr::LoadType, hdAvcIfo_If*)";
    UInt32 opId = disc ? kFuncDiscLoadAvcHd : kFuncFlashLoadAvcHd;
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, disc ? "DiscLoadAvcHd : \n" : "FlashLoadAvcHd : Started\n");
    if ((MprCore::m_supportContents & kAvcHdSupport) == 0 || !CheckState(MMgrState::Mount)) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "%s : ER_SEQUENCE\n", way);
        return ER_SEQUENCE;
    }
    if (disc) {
        if (ReadLoadCancel() == 1) {
            MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "DiscLoadAvcHd : Cancel\n");
            return ER_CANCELED;
        }
        DestroyBackupData(CONTENT_AVCHD);
    }
    mp_msm->SetAvcHdLoad(0);
    // A glue left from an earlier failure goes first.
    ReleaseAvcHd(true);
    mp_mmgrCommonAvcHd = CreateCommonInstance();
    if (mp_mmgrCommonAvcHd == nullptr) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "%s : CreateCommonInstance Error\n", way);
        return MMgrErr::ReportError(MMgrErr::kKindAvi, opId, ER_INTERNAL, kCmdFile, text, __LINE__, this, true);
    }
    m_bDubbingError = 0;
    UInt32 param[5] = {0, 0, 0, 0, 0};
    if (loadType == 2) {
        DubMediaParam dub = {};
        GetDubMediaParam(6, &dub);
        param[0] = dub.value1;
        param[1] = dub.value2;
        param[2] = dub.value3;
        param[3] = dub.reserved;
        param[4] = dub.limit;
    }
    bool needMove = false;
    if (disc) {
        bool cardRoot = false, mmcRoot = false, isDirectory = false;
        hdAvcIfo_If::IsExistRootDirectory(mp_dfsIf, kRootCard, &cardRoot, &isDirectory);
        hdAvcIfo_If::IsExistRootDirectory(mp_dfsIf, kRootMmc, &mmcRoot, &isDirectory);
        // A root a recording's start left before the database's first write (the card pulled or
        // the power cut at once, the journal that knew of it gone with another card's mount):
        // only folders and empty streams. It goes, so that the medium is the empty one it was,
        // its next recording makes the structure, and no empty stream stays listed.
        if (cardRoot && ClearUnstartedAvcHdRoot("AVCHD")) cardRoot = false;
        if (mmcRoot && ClearUnstartedAvcHdRoot("PRIVATE/AVCHD")) mmcRoot = false;
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "bIsVXStructExist  = [%x]\n", static_cast<UInt32>(cardRoot));
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "bIsMMCStructExist = [%x]\n", static_cast<UInt32>(mmcRoot));
        mp_log->PutValues(opId, cardRoot ? 1 : 0, mmcRoot ? 1 : 0, 0, __LINE__);
        // The root of the card's own family, and the other family's.
        bool mmcCard = mp_msm->GetVxFlag() != 0;
        bool own = mmcCard ? mmcRoot : cardRoot;
        bool other = mmcCard ? cardRoot : mmcRoot;
        mp_msm->SetMediaAgreement(other ? 0 : 1);
        needMove = other && !own;
    }
    ErrCd rc = mp_mmgrCommonAvcHd->CreateAndLoadAvcHd(loadType, !disc, false, static_cast<hdAvcIfo_If*>(preset), param,
                                                      &mp_avcHdIfo);
    if (rc != ER_OK) {
        mp_avcHdIfo = nullptr;
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "%s : CreateAndLoadAvcHd Error\n", way);
        ReleaseAvcHd(false);
        if (disc) m_bAvcHdLoadFailed = 1;
    } else {
        mp_mmgrCommonAvcHd->SetAvcHdLoadInfo();
        if (needMove) mp_msm->SetAvcHdDirMove(1);
        // An index that disagrees with the database is brought in step at once, so that the
        // camera lists the movies the medium holds.
        RegisterAvcHdMissingFromIndex();
        if (!disc) {
            if (mp_msm->GetRestartReconstruct() != 0) mp_msm->SetSalvage(1);
            MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "FlashLoadAvcHd : AVCHD Load Completed\n");
        } else {
            InitBackupData(CONTENT_AVCHD);
        }
    }
    if (disc) MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "DiscLoadAvcHd : load movie Completed\n");
    if (rc != ER_OK) return MMgrErr::ReportConvError(MMgrErr::kKindAvi, opId, rc, kCmdFile, text, __LINE__, this, true);
    return ER_OK;
}

void AviMMgr::ReleaseAvcHd(bool destroyDatabase) {
    if (mp_mmgrCommonAvcHd != nullptr && destroyDatabase && mp_mmgrCommonAvcHd->GetAvcHd() != nullptr) {
        // Given up without an unload: the database object goes, the media state forgets it.
        if (mp_msm->GetDubbingState() != 1) delete mp_mmgrCommonAvcHd->GetAvcHd();
        mp_msm->SetAvcHdLoad(0);
    }
    delete mp_mmgrCommonAvcHd;
    mp_mmgrCommonAvcHd = nullptr;
    mp_avcHdIfo = nullptr;
}

ErrCd AviMMgr::DestroyUnloadAvcHd(UInt32 unloadType, bool dubbingError) {
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "DestroyUnloadAvcHd : Started\n");
    ErrCd rc = ER_OK;
    if ((MprCore::m_supportContents & kAvcHdSupport) != 0 && mp_msm->GetAvcHdLoad() != 0 &&
        mp_mmgrCommonAvcHd != nullptr) {
        rc = mp_mmgrCommonAvcHd->DestroyAndUnloadAvcHd(1, unloadType != 1, dubbingError);
        if (rc != ER_OK) {
            MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "DestroyUnloadAvcHd : DestroyAndUnloadAvcHd Error\n");
            rc = MMgrErr::ReportConvError(MMgrErr::kKindAvi, kFuncDestroyUnloadAvcHd, rc, kCmdFile,
                                          "MMgrGlobal::ErrCd AviMMgr::DestroyUnloadAvcHd(MMgr::UnloadType, bool)",
                                          __LINE__, this, true);
        } else {
            m_bDubbingError = 0;
            ReleaseAvcHd(false);
        }
    }
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "DestroyUnloadAvcHd : AVCHD Unload Completed\n");
    return rc;
}

ErrCd AviMMgr::MoveAvcHdDirectory() {
    if (mp_msm->GetAvcHdDirMove() == 0) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "MoveAvcHdDirectory : No Need Move Dir\n");
        return ER_OK;
    }
    mp_log->PutEntry(kFuncMoveAvcHdDir, __LINE__);
    if (mp_msm->GetAvcHdLoad() != 0) DestroyUnloadAvcHd(1, false);
    if (mp_avcHdIfo != nullptr) ReleaseAvcHd(true);
    DestroyBackupData(CONTENT_AVCHD);
    UInt32 code;
    if (mp_msm->GetVxFlag() != 0) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "MoveAvcHdDirectory : Move VX -> MMC\n");
        code = hdAvcIfo_If::MoveRootDirectory(mp_dfsIf, kRootCard, kRootMmc);
    } else {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "MoveAvcHdDirectory : Move MMC -> VX\n");
        code = hdAvcIfo_If::MoveRootDirectory(mp_dfsIf, kRootMmc, kRootCard);
    }
    ErrCd rc = ER_OK;
    if (code != 0) {
        rc = MMgrErr::ReportConvError(MMgrErr::kKindAvi, kFuncMoveAvcHdDir, code, kCmdFile,
                                      "MMgrGlobal::ErrCd AviMMgr::MoveAvcHdDirectory()", __LINE__, this, true);
    } else {
        // Moved: the card's root agrees with its family now.
        mp_msm->SetAvcHdDirMove(0);
        mp_msm->SetMediaAgreement(1);
    }
    mp_log->PutExit(kFuncMoveAvcHdDir, rc, __LINE__);
    return rc;
}

void AviMMgr::UnloadCmd(UInt32 type) {
    const char* text = "void AviMMgr::UnloadCmd(void*)";
    mp_log->PutCmdStart(kFuncUnloadCmd, __LINE__);
    SetResult(MMgrId::CB_UNLOAD, ER_OK);
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "UnloadCmd : contentType = %d\\n", type);
    ErrCd rc = ER_OK;
    if (type != kContentAvcHd) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "UnloadCmd : ER_INVALID_PARAM\\n");
        rc = MMgrErr::ReportError(MMgrErr::kKindAvi, kFuncUnloadCmd, ER_INVALID_PARAM, kCmdFile, text, __LINE__, this,
                                  true);
    } else if (!CheckState(MMgrState::Mount)) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "UnloadCmd : ER_SEQUENCE\\n");
        rc = MMgrErr::ReportError(MMgrErr::kKindAvi, kFuncUnloadCmd, ER_SEQUENCE, kCmdFile, text, __LINE__, this,
                                  true);
    } else {
        // Seam: inside the drive monitor's access bracket.
        rc = UnloadExec(type, IsBackupBaseOver(type) ? 0 : 1, false);
    }
    SetResult(MMgrId::CB_UNLOAD, rc);
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "UnloadCmd : Completed\\n");
    mp_log->PutCmdEnd(kFuncUnloadCmd, rc, __LINE__);
}

ErrCd AviMMgr::UnloadExec(UInt32 type, UInt32 unloadType, bool dubbingError) {
    if (!avi_known_content(type)) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "UnloadExec : ER_INVALID_PARAM\\n");
        return MMgrErr::ReportError(MMgrErr::kKindAvi, kFuncUnloadExec, ER_INVALID_PARAM, kCmdFile,
                                    "MMgrGlobal::ErrCd AviMMgr::UnloadExec(MPR::ContentType, MMgr::UnloadType, bool)",
                                    __LINE__, this, true);
    }
    if (type == kContentAvcHd && mp_msm->GetAvcHdLoad() != 0) return DestroyUnloadAvcHd(unloadType, dubbingError);
    return ER_OK;
}

bool AviMMgr::IsContentLoaded(UInt32 type) {
    switch (type) {
    case kContentAvcHd: return mp_msm->GetAvcHdLoad() != 0;
    case kContentStill: return mp_msm->GetDcfLoad() != 0;
    case kContentM2ps: return mp_msm->GetM2psLoad() != 0;
    default: return false;
    }
}

ErrCd AviMMgr::LoadForMMgrControl(UInt32 count, const UInt32* types) { return ForMMgrControl(true, count, types); }

ErrCd AviMMgr::UnloadForMMgrControl(UInt32 count, const UInt32* types) { return ForMMgrControl(false, count, types); }

ErrCd AviMMgr::ForMMgrControl(bool load, UInt32 count, const UInt32* types) {
    const char* name = load ? "LoadForMMgrControl" : "UnloadForMMgrControl";
    const char* text = load ? "virtual MMgrGlobal::ErrCd AviMMgr::LoadForMMgrControl(UInt32, MPR::ContentType*)"
                            : "virtual MMgrGlobal::ErrCd AviMMgr::UnloadForMMgrControl(UInt32, MPR::ContentType*)";
    UInt32 opId = load ? kFuncLoadForCtrl : kFuncUnloadForCtrl;
    mp_log->PutCmdStart(opId, __LINE__);
    if (count != 0 && types == nullptr) {
        ErrCd rc = MMgrErr::ReportError(MMgrErr::kKindAvi, opId, ER_INVALID_PARAM, kCmdFile, text, __LINE__, this, true);
        mp_log->PutCmdEnd(opId, rc, __LINE__);
        return rc;
    }
    if (!CheckState(MMgrState::Mount)) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "%s : ER_SEQUENCE\\n", name);
        ErrCd rc = MMgrErr::ReportError(MMgrErr::kKindAvi, opId, ER_SEQUENCE, kCmdFile, text, __LINE__, this, true);
        mp_log->PutCmdEnd(opId, rc, __LINE__);
        return rc;
    }
    // Seam: inside the drive monitor's access bracket.
    if (load) {
        ClearSelfCheck();
        ClearCancel();
    }
    ErrCd rc = ER_OK;
    for (UInt32 i = 0; i < count; ++i) {
        UInt32 type = types[i];
        if (!avi_known_content(type) || IsContentLoaded(type) == load) continue;
        // An unload keeps the flash backup (type 1) unless its base is over.
        ErrCd one = load ? LoadExec(type, 0, nullptr) : UnloadExec(type, IsBackupBaseOver(type) ? 0 : 1, false);
        if (one == ER_OK) continue;
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, load ? "LoadForMMgrControl : LoadExec Failed\\n"
                                                           : "UnloadForMMgrControl : UnloadExec Failed\\n");
        // For a load the medium's fault outranks an earlier error; otherwise the first stays.
        if (rc == ER_OK || (load && one == ER_MEDIUM)) rc = one;
        if (load && one == ER_MEDIUM) IssueSelfCheck();
    }
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg,
                      load ? "LoadForMMgrControl : Completed\\n" : "UnLoadForMMgrControl : Completed\\n");
    mp_log->PutCmdEnd(opId, rc, __LINE__);
    return rc;
}

// ---- suspend and resume -------------------------------------------------------------------------

void AviMMgr::SuspendCmd(const UInt8* data) {
    const char* text = "void AviMMgr::SuspendCmd(void*)";
    SetResult(MMgrId::CB_SUSPEND_DONE, ER_OK);
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "SuspendCmd : ");
    UInt32 record[4] = {};
    if (data != nullptr) std::memcpy(record, data, sizeof record);
    UInt32 count = record[3] > 3 ? 3 : record[3];
    ErrCd rc = ER_OK;
    for (UInt32 i = 0; i < count; ++i) {
        if (record[i] != 1 && record[i] != 2 && record[i] != 4) rc = ER_INVALID_PARAM;
    }
    if (rc != ER_OK) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "SuspendCmd : ER_INVALID_PARAM");
    } else if (!CheckState(MMgrState::Init | MMgrState::Mount | MMgrState::Unmount)) {
        rc = MMgrErr::ReportError(MMgrErr::kKindAvi, 0, ER_SEQUENCE, kCmdFile, text, __LINE__, this, true);
    } else if (ReadLoadCancel() == 1) {
        rc = ER_CANCELED;
    }
    // Seam: inside the drive monitor's access bracket.
    if (rc == ER_OK && m_state == MMgrState::Mount) rc = SuspendExec(record, count);
    if (FlashBackupCheckAndDestroy()) {
        if (rc == ER_OK) rc = ER_FAILED;
        if (mp_msm->GetAvcHdLoad() != 0) DestroyUnloadAvcHd(1, false);
    }
    if (rc == ER_OK) {
        m_resumeState = m_state;
        ChangeState(0, MMgrState::Suspend);
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "SuspendCmd : Completed");
    }
    SetResult(MMgrId::CB_SUSPEND_DONE, rc);
}

ErrCd AviMMgr::SuspendExec(const UInt32* types, UInt32 count) {
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "SuspendExec : listCount   = [%x]\n", count);
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "SuspendExec : contentType = ");
    bool keepAvcHd = false;
    for (UInt32 i = 0; i < count; ++i) {
        bool avcHd = types[i] == kContentAvcHd;
        keepAvcHd = keepAvcHd || avcHd;
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, avcHd ? "[AVCHD]" : "[?????]");
    }
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "\n");
    if (mp_msm->GetFsMount() == 0) return ER_OK;
    ErrCd rc = ER_OK;
    bool loaded = (MprCore::m_supportContents & kAvcHdSupport) != 0 &&
                  (mp_msm->GetAvcHdLoad() != 0 || FlashLoadAvcHd(0, nullptr) == ER_OK);
    if (loaded) {
        bool powerOff = false;
        GetPowerOffInfo(&powerOff);
        UInt32 device = mp_msm->GetDeviceType();
        UInt32 mediaType = 255, accessType = 0;
        GetDeviceInfo(&mediaType, &accessType);
        if (powerOff && mediaType != 0 && mp_msm->GetSalvage() == 0 && mp_msm->GetSalvageReset() == 0 && device != 3 &&
            mp_avcHdIfo != nullptr) {
            UInt32 code = mp_avcHdIfo->PowerOff();
            if (code != 0) {
                MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "SuspendExec : AVCHD PowerOff() Error : pErr [%x]\n", code);
                rc = MMgrErr::ReportConvError(MMgrErr::kKindAvi, 0, code, kCmdFile,
                                              "MMgrGlobal::ErrCd AviMMgr::SuspendExec(MPR::ContentType*, UInt32)",
                                              __LINE__, this, true);
                // Seam: the manager's recovery of the AVCHD database runs here.
            }
        } else {
            MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "SuspendExec :Do not HdAvcIfo::PowerOff()\n");
        }
    }
    if (rc == ER_OK) {
        if (keepAvcHd && mp_msm->GetAvcHdLoad() == 0 && (MprCore::m_supportContents & kAvcHdSupport) != 0) {
            rc = DiscLoadAvcHd(0, nullptr);
        } else if (!keepAvcHd && mp_msm->GetAvcHdLoad() != 0) {
            rc = DestroyUnloadAvcHd(1, false);
            if (rc != ER_OK) MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "SuspendExec : DestroyUnloadAvcHd Error!!\n");
        }
    }
    if (rc != ER_OK && mp_msm->GetAvcHdLoad() != 0) DestroyUnloadAvcHd(1, false);
    return rc;
}

void AviMMgr::ResumeCmd(const UInt8* data) {
    SetResult(MMgrId::CB_RESUME_DONE, ER_OK);
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "ResumeCmd : ");
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "ResumeCmd : bDrivePowerOff = [%d]\\n", data != nullptr ? data[0] : 0);
    // The drive may have been powered off while suspended: what the cache holds of this
    // medium is dropped; the area itself stays for the players that set it.
    DropCachedStreamData();
    if (m_state == MMgrState::Suspend) {
        ChangeState(0, m_resumeState);
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "ResumeCmd : Completed");
    } else {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "ResumeCmd : Nothing Exec\\n");
    }
}
