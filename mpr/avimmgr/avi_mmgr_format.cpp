// Format of an AV-indexed medium (its file system mounted anew, its AVCHD database and AV
// index written empty, the progress told on the way) and the controller's remount.
#include <cstring>

#include "ifo/hdavc/hdavc_ifo_if.h"
#include "mpr/avimmgr/avi_mmgr.h"
#include "mpr/avimmgr/mmgr_avi_acsr.h"
#include "mpr/core/drivemonitor/drive_monitor.h"
#include "mpr/core/msm/msm_if.h"
#include "mpr/core/remcap/hdd_dcf_remcap.h"
#include "mpr/dfs/dfs_if.h"
#include "mpr/mmgr/mmgr_err.h"
#include "mpr/mmgr/mmgr_log.h"
#include "mpr/mmgr/mmgr_mcmd.h"
#include "mpr/mmgrcommon/mmgr_common_avchd.h"
#include "mpr/mprif/mpr_core.h"
#include "mpr/playback/progress.h"

using namespace MMgrGlobal;

namespace {

const char* const kFormatFile = "avimmgr/AviMMgrFormat";
constexpr UInt32 kFuncFormat = 72, kFuncRemount = 109, kFuncFormatTime = 125, kFuncFormatForUtility = 88;
constexpr UInt32 kFormatMountBackEnd = 1, kFormatUnmountMode = 2;
constexpr UInt32 kRootFullEntries = 3, kRootFullProtect = 0x80000;

}  // namespace

ErrCd AviMMgr::Format(const char* drive, const UInt8* uniqueId) {
    const char* text = "MMgrGlobal::ErrCd AviMMgr::Format(Char*, UInt8*)";
    if (mp_log != nullptr) mp_log->PutEntry(kFuncFormat, __LINE__);
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "Format : \\n");
    ErrCd rc;
    // The drive letter (at most three characters, never cut) and the unique id.
    UInt8 data[8] = {};
    if (drive == nullptr || std::strlen(drive) > kDriveMax) {
        rc = MMgrErr::ReportError(MMgrErr::kKindAvi, kFuncFormat, ER_INVALID_PARAM, kFormatFile, text, __LINE__, this,
                                  true);
    } else {
        std::memcpy(data, drive, std::strlen(drive));
        if (uniqueId != nullptr) std::memcpy(data + 4, uniqueId, 4);
        rc = PostRequest(MMgrErr::kKindAvi, kFuncFormat, MMgrId::CMD_FORMAT, data, sizeof data, kFormatFile, text,
                         __LINE__, true);
    }
    if (mp_log != nullptr) mp_log->PutExit(kFuncFormat, rc, __LINE__);
    return rc;
}

void AviMMgr::NotifyFormatProgress(const UInt32 percent[3]) {
    m_notification.eventId = MMgrId::EVT_FORMAT_PROGRESS;
    std::memcpy(m_notification.data, percent, 3 * sizeof(UInt32));
    PrintCallbackEvent(MMgrId::EVT_FORMAT_PROGRESS, m_notification.data, 3 * sizeof(UInt32));
    CallCallback(m_feaCallback, MMgrId::EVT_FORMAT_PROGRESS, m_notification.data, 3 * sizeof(UInt32));
}

UInt32 AviMMgr::ProgressCallBackFunc(UInt32 eventType, const UInt32* data, UInt32 count, void* user) {
    AviMMgr* self = static_cast<AviMMgr*>(user);
    if (eventType != Progress::kFormat || data == nullptr || count < 3 || self == nullptr) {
        MMgr_Mcmd::Printf(nullptr, MMgr_Mcmd::m_bErr, "[AVIMMGR]ProgressCallBackFunc : Unkown event from Progress\\n");
        MMgr_Mcmd::Printf(nullptr, MMgr_Mcmd::m_bErr,
                          "[AVIMMGR]                       eventType[%x] MsgAddr[%x] dataNum[%d] this[%x]\\n", eventType,
                          0u, count, 0u);
        return 0;
    }
    self->NotifyFormatProgress(data);
    return 0;
}

void AviMMgr::FormatCmd(const UInt8* data) {
    const char* text = "void AviMMgr::FormatCmd(void*)";
    mp_log->PutCmdStart(kFuncFormat, __LINE__);
    SetResult(MMgrId::CB_FORMAT, ER_OK);
    char drive[kDriveMax + 1] = {};
    UInt8 uniqueId[4] = {};
    if (data != nullptr) {
        std::memcpy(drive, data, kDriveMax);
        std::memcpy(uniqueId, data + 4, sizeof uniqueId);
    }
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "FormatCmd : \\n");
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "driveletter = %s \\n", drive);
    ErrCd rc = ER_OK;
    if (drive[0] == '\0') {
        rc = MMgrErr::ReportError(MMgrErr::kKindAvi, kFuncFormat, ER_INVALID_PARAM, kFormatFile, text, __LINE__, this,
                                  true);
    } else if (!CheckState(MMgrState::Mount | MMgrState::Unmount)) {
        rc = MMgrErr::ReportError(MMgrErr::kKindAvi, kFuncFormat, ER_SEQUENCE, kFormatFile, text, __LINE__, this, true);
    } else {
        MsmInhInfo inh = {};
        mp_msm->GetInhInfo(&inh);
        if (inh.formatInh != 0) {
            MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "FormatCmd : MSM Format Inh Error. formatInh = [%x]\\n",
                              inh.formatInh);
            rc = MMgrErr::ReportError(MMgrErr::kKindAvi, kFuncFormat, ER_SEQUENCE, kFormatFile, text, __LINE__, this,
                                      true);
        }
    }
    if (rc == ER_OK) {
        // Seam: inside the drive monitor's access bracket with activation.
        Progress::SetCallBackFunc(Progress::kFormat, &AviMMgr::ProgressCallBackFunc, this);
        const UInt32 start[3] = {0, 0, 0};
        NotifyFormatProgress(start);
        m_bAvcHdLoadFailed = 0;
        rc = FormatExec(drive, uniqueId);
        ChangeState(kFuncFormat, mp_msm->GetFsMount() != 0 ? MMgrState::Mount : MMgrState::Unmount);
        if (rc == ER_OK) {
            ClearSelfCheck();
            mp_dfsIf->GetVolumeInfo(mp_volumeInfo);
            mp_remcap->SetVolumeInfo(mp_volumeInfo, 0);
            UInt32 params[11] = {};
            mp_dfsIf->GetRemainCalcParameters(params);
            mp_remcap->SetDfsRemainCalcParameters(params);
        } else if (rc == ER_MEDIUM) {
            IssueSelfCheck();
        }
        Progress::ClearCallBackFunc(Progress::kFormat);
    }
    SetResult(MMgrId::CB_FORMAT, rc);
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "FormatCmd : Completed\\n");
    mp_log->PutCmdEnd(kFuncFormat, rc, __LINE__);
}

ErrCd AviMMgr::FormatExec(const char* drive, const UInt8* uniqueId) {
    (void)uniqueId;  // handed on by the request, not read
    const char* text = "MMgrGlobal::ErrCd AviMMgr::FormatExec(const Char*, UInt8*)";
    ErrCd rc = mp_aviAcsr->UnloadAvi(1);
    if (rc != ER_OK) return MMgrErr::ReportConvError(MMgrErr::kKindAvi, kFuncFormat, rc, kFormatFile, text, __LINE__, this, true);
    DestroyAllBackupData();
    if (CheckState(MMgrState::Mount)) {
        DropCachedStreamData();
        if (mp_msm->GetAvcHdLoad() != 0) DestroyUnloadAvcHd(1, false);
        UInt32 code = mp_dfsIf->Chdir("\\");
        if (code != 0) {
            MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "FormatExec : DCF Chdir Error[%x]\\n", code);
            MMgrErr::ReportConvError(MMgrErr::kKindAvi, kFuncFormat, code, kFormatFile, text, __LINE__, this, true);
        }
        mp_dfsIf->Unmount(kFormatUnmountMode);
        mp_msm->SetFsMount(0);
        ChangeState(kFuncFormat, MMgrState::Unmount);
    }
    mp_msm->Initialize();
    char path[kDriveMax + 1] = {};
    std::memcpy(path, drive, std::strlen(drive) < kDriveMax ? std::strlen(drive) : kDriveMax);
    UInt32 code = mp_dfsIf->Mount(kFormatMountBackEnd, path[0] != '\0' ? path : nullptr);
    if (code != 0) {
        GetDeviceInfo(nullptr, nullptr);
        mp_aviAcsr->Notify(0);
        return MMgrErr::ReportConvError(MMgrErr::kKindAvi, kFuncFormat, code, kFormatFile, text, __LINE__, this, true);
    }
    mp_msm->SetFsMount(1);
    ChangeState(kFuncFormat, MMgrState::Mount);
    GetDeviceInfo(nullptr, nullptr);
    mp_msm->SetFsType(1);
    if (mp_msm->GetDeviceType() == 3) SetMediaId(mp_deviceInfo->id);
    const UInt32 mounted[3] = {100, 100, 10};
    NotifyFormatProgress(mounted);
    ErrCd result = ER_OK;
    if ((MprCore::m_supportContents & 0x4) != 0 && mp_aviAcsr->HasAvIndex()) {
        ReleaseAvcHd(true);
        mp_mmgrCommonAvcHd = CreateCommonInstance();
        if (mp_mmgrCommonAvcHd == nullptr) {
            result = ER_INTERNAL;
        } else if ((result = mp_mmgrCommonAvcHd->CreateAvcHd(&mp_avcHdIfo)) == ER_OK) {
            UInt32 formatted = mp_avcHdIfo->Format(mp_dfsIf);
            if (formatted != 0) {
                MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "FormatExec : AVCHD Format Error[%x]\\n", formatted);
                result = MMgrErr::ReportConvError(MMgrErr::kKindAvi, kFuncFormat, formatted, kFormatFile, text, __LINE__,
                                                  this, true);
            } else if ((result = mp_mmgrCommonAvcHd->LoadAvcHd(0, false, false, nullptr)) == ER_OK) {
                InitBackupData(CONTENT_AVCHD);
                mp_mmgrCommonAvcHd->UnloadAvcHd(1, false, false);
            }
            mp_mmgrCommonAvcHd->DestroyAvcHd();
        }
        ReleaseAvcHd(false);
    }
    const UInt32 database[3] = {100, 100, 80};
    NotifyFormatProgress(database);
    if (mp_msm->GetAviMovieManage() != 0 || mp_msm->GetAviStillManage() != 0) {
        // A new, empty AV index on the formatted medium, then in use.
        if (mp_aviAcsr->HasAvIndex()) {
            ErrCd made = mp_aviAcsr->FormatAvi();
            if (made != ER_OK) {
                result = MMgrErr::ReportConvError(MMgrErr::kKindAvi, kFuncFormat, made, kFormatFile, text, __LINE__,
                                                  this, true);
            } else {
                // As at a mount: a journal that cannot bring the new index into use (a medium
                // whose journal is not kept) leaves it to the index files.
                result = FlashLoadAvi();
                if (result != ER_OK) result = DiscLoadAvi();
            }
        }
    }
    const UInt32 done[3] = {100, 100, 100};
    NotifyFormatProgress(done);
    return result;
}

// ---- format time ------------------------------------------------------------------------------

ErrCd AviMMgr::GetFormatTime(UInt32 mode) {
    return PostRequest(MMgrErr::kKindAvi, kFuncFormatTime, MMgrId::CMD_GET_FORMAT_TIME, &mode, sizeof mode,
                       kFormatFile, "MMgrGlobal::ErrCd AviMMgr::GetFormatTime(MPR::FmtMode)", __LINE__, false);
}

void AviMMgr::GetFormatTimeCmd(UInt32 mode) {
    const char* text = "void AviMMgr::GetFormatTimeCmd(void*)";
    mp_log->PutCmdStart(kFuncFormatTime, __LINE__);
    UInt32 record[4] = {ER_OK, 0, 0, 0};
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "GetFormatTimeCmd : formatMode = [0x%x]\n", mode);
    ErrCd rc = ER_OK;
    UInt32 times[3] = {0, 0, 0};
    UInt32 device = mp_msm->GetDeviceType();
    if (mode > 1) {
        rc = MMgrErr::ReportError(MMgrErr::kKindAvi, kFuncFormatTime, ER_INVALID_PARAM, kFormatFile, text, __LINE__,
                                  this, true);
    } else if (device == 6 || device == 2) {
        UInt32 code = mp_dfsIf->GetFormatTime(1, 256, 1, times);
        if (code != 0) {
            MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "GetFormatTimeCmd : DISC GetFormatTime Error[%x]\n", code);
            rc = MMgrErr::ReportConvError(MMgrErr::kKindAvi, kFuncFormatTime, code, kFormatFile, text, __LINE__, this,
                                          true);
        }
    } else if (device == 3) {
        times[1] = 1;
        times[2] = 1;
    }
    if (rc == ER_OK) {
        // The AVCHD database's own estimate (a temporary one when none is loaded) and the
        // AV index's, which a format re-creates as well.
        UInt32 avcHd = 0, unused1 = 0, unused2 = 0, avIndex = 0;
        GetIfoFormatTime(&avcHd, &unused1, &unused2);
        mp_aviAcsr->GetFormatTime(&avIndex);
        record[1] = mode == 1 ? 0 : times[0];
        record[2] = times[1];
        record[3] = times[2] + avcHd + avIndex;
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "GetFormatTimeCmd : Completed\n");
    }
    record[0] = rc;
    m_cmdResult.eventId = MMgrId::CB_GET_FORMAT_TIME;
    std::memcpy(m_cmdResult.data, record, sizeof record);
    mp_log->PutCmdEnd(kFuncFormatTime, rc, __LINE__);
}

ErrCd AviMMgr::GetIfoFormatTime(UInt32* t1, UInt32* t2, UInt32* t3) {
    *t1 = *t2 = *t3 = 0;
    if ((MprCore::m_supportContents & 0x4) == 0) return ER_OK;
    bool loaded = mp_mmgrCommonAvcHd != nullptr && mp_msm->GetAvcHdLoad() != 0;
    MMgrCommonAvcHd* glue = loaded ? mp_mmgrCommonAvcHd : CreateCommonInstance();
    if (glue == nullptr) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "GetIfoFormatTime : CreateCommonInstance Error\n");
        return ER_OK;
    }
    if (glue->GetAvcHdFormatTime(t1) != ER_OK) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "GetIfoFormatTime : GetAvcHdFormatTime Error\n");
        *t1 = 0;
    }
    if (!loaded) delete glue;
    return ER_OK;
}

// ---- remount ---------------------------------------------------------------------------------

ErrCd AviMMgr::Remount() {
    const char* text = "virtual MMgrGlobal::ErrCd AviMMgr::Remount()";
    mp_log->PutEntry(kFuncRemount, __LINE__);
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "Remount : \\n");
    if (!CheckState(MMgrState::Mount)) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "Remount : ER_SEQUENCE\\n");
        mp_log->PutExit(kFuncRemount, ER_SEQUENCE, __LINE__);
        return ER_SEQUENCE;
    }
    if (mp_msm->GetSalvageReset() != 0) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "Remount : ER_NEED_SALVAGE\\n");
        mp_log->PutExit(kFuncRemount, ER_NEED_SALVAGE, __LINE__);
        return ER_NEED_SALVAGE;
    }
    if ((MprCore::m_supportContents & 0x4) != 0 && mp_msm->GetAvcHdLoad() == 0) FlashLoadAvcHd(0, nullptr);
    ErrCd rc = UnmountNormal();
    if (rc != ER_OK) {
        MMgrErr::ReportError(MMgrErr::kKindAvi, kFuncRemount, rc, kFormatFile, text, __LINE__, this, true);
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "Remount : Unmount Failed\\n");
    } else {
        m_bSalvageFound = 0;
        m_bAvcHdLoadFailed = 0;
        InitSalvageOrderInfo();
        char drive[kDriveMax + 1] = {};
        std::memcpy(drive, m_mountedDrive, kDriveMax);
        rc = DiscMount(drive);
        if (rc != ER_OK) {
            MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "Remount : DiscMount Error .\\n");
            if (rc == ER_MEDIUM) IssueSelfCheck();
        } else {
            ClearSelfCheck();
            if (DiscLoadAvi() == ER_OK) {
                ChangeState(kFuncRemount, MMgrState::Mount);
            } else {
                if (UnmountNormal() != ER_OK) rc = UnmountCompulsive(true);
                mp_aviAcsr->Notify(0);
                ChangeState(kFuncRemount, MMgrState::Unmount);
            }
            if (rc == ER_OK) {
                UInt32 empty = 0;
                if (mp_msm->GetFsMount() != 0 && mp_dfsIf->GetEmptyEntries(&empty) == 0 && empty <= kRootFullEntries)
                    mp_msm->SetWriteProtect(mp_msm->GetWriteProtect() | kRootFullProtect);
                MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "Remount : Completed\\n");
                mp_log->PutExit(kFuncRemount, ER_OK, __LINE__);
                return ER_OK;
            }
        }
    }
    // A remount that failed half-way leaves the medium for a salvage.
    mp_msm->SetSalvage(1);
    mp_msm->SetSalvageReset(1);
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "Remount : Completed\\n");
    mp_log->PutExit(kFuncRemount, rc, __LINE__);
    return rc;
}

// The media core utility's format of an internal medium (hard disk or flash): nothing of
// its own to format here, only the failed AVCHD load forgotten; a card is left alone.
ErrCd AviMMgr::FormatForMprUtility(UInt32 mode, const UInt8* uniqueId) {
    if (mp_log != nullptr) mp_log->PutEntry(kFuncFormatForUtility, __LINE__);
    ErrCd rc = ER_OK;
    if (mp_msm->GetAvcHdLoad() != 0) {
        rc = ER_SEQUENCE;
    } else if (m_deviceType == 2 || m_deviceType == 6) {
        const UInt8 none[4] = {};
        const UInt8* id = uniqueId != nullptr ? uniqueId : none;
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg,
                          "FormatForMprUtility : formatMode = [0x%x], setUniqueId = [0x%x0x%x0x%x0x%x]\\n", mode,
                          static_cast<UInt32>(id[0]), static_cast<UInt32>(id[1]), static_cast<UInt32>(id[2]),
                          static_cast<UInt32>(id[3]));
        if (!CheckState(MMgrState::Mount | MMgrState::Unmount)) {
            rc = ER_SEQUENCE;
        } else {
            m_bAvcHdLoadFailed = 0;
            MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "FormatForMprUtility : Complete mmgrErr = [%x]\\n", rc);
        }
    }
    if (mp_log != nullptr) mp_log->PutExit(kFuncFormatForUtility, rc, __LINE__);
    return rc;
}
