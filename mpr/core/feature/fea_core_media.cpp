// The feature core's operations on whole media and on sets of contents: format, protect and
// delete carried out by the medium's manager (answered at its completion, with progress
// events on the way), and the utility operations on every medium.
#include <cstring>

#include "mpr/core/feature/fea_core.h"
#include "mpr/core/feature/fea_media_acsr.h"
#include "mpr/core/feature/fea_mem_info.h"
#include "mpr/core/feature/fea_recovery.h"
#include "mpr/core/feature/fea_salvage.h"
#include "mpr/filter/read/cache/stream_cache.h"
#include "mpr/mmgr/mmgr_global.h"
#include "mpr/mprif/mpr_if_object.h"
#include "mpr/mprif/mpr_lib.h"
#include "mpr/mprif/mprif_mcmd.h"

namespace fea_core_media {

constexpr UInt32 kEditEntry = 35;  // the content-edit layout's work area
constexpr UInt32 kUtilityMax = 4;

}  // namespace fea_core_media

namespace fcm = fea_core_media;

bool FeaCore::RouteMMgrEvents(UInt32 mmgrId) {
    return mp_mediaAcsr->RouteFeaCallbackFunc(mmgrId, FeaCoreBase::CallbackPoint, FeaMediaAcsr::kCoreValue, this) == 0;
}

void FeaCore::Format(const MPR::FeaCmdFormat& arg) {
    MPR::ErrCd code = MPR::ER_OK;
    if (m_state != MprFeaStat::kIdle) {
        code = MPR::ER_SEQUENCE;
    } else if (arg.mmgrId == 0) {
        code = MPR::ER_INVALID_PARAM;
    } else if (!RouteMMgrEvents(arg.mmgrId)) {
        code = MPR::ER_INTERNAL;
    } else {
        DropStreamCache();
        ChangeState(MprFeaStat::kFormat);
        char drive[5] = {};
        std::memcpy(drive, arg.driveLetter, 4);
        const UInt32 r = mp_mediaAcsr->Format(arg.mmgrId, drive, arg.uniqueId);
        if (r == MMgrGlobal::ER_CMD_CONFLICT) {
            ChangeState(MprFeaStat::kIdle);
            code = MPR::ER_SEQUENCE;
        } else if (r != 0) {
            ChangeState(MprFeaStat::kIdle);
            code = MprIf::ConvertErrCd(r);
        } else {
            m_editMMgrId = arg.mmgrId;
            return;  // answered at the completion
        }
    }
    MprIfMcmd::m_err.PutTaggedError("Format()", code);
    Answer(MprId::kFormat, code);
}

void FeaCore::EditContents(UInt32 cmd, UInt32 mmgrId, bool listValid, const MPR::EntryId* list, UInt32 count,
                           bool protect) {
    const char* where = cmd == MprId::kProtect ? "Protect()" : "Delete()";
    MPR::ErrCd code = MPR::ER_OK;
    if (m_state != MprFeaStat::kIdle || FeaMemInfo::m_stream.valid == 0) {
        code = MPR::ER_SEQUENCE;
    } else if (mmgrId == 0 || !listValid || count == 0 || count > MPR::kFeaCmdListMax) {
        code = MPR::ER_INVALID_PARAM;
    } else {
        for (UInt32 i = 0; i < count; ++i) {
            if (list[i].entryType != 0) code = MPR::ER_INVALID_PARAM;
        }
    }
    if (code != MPR::ER_OK) {
        MprIfMcmd::m_err.PutTaggedError(where, code);
        Answer(cmd, code);
        return;
    }
    code = FeaMemInfo::AllocStreamForUse(13);
    if (code == MPR::ER_OK && mp_mediaAcsr->SetStreamArea(mmgrId) != 0) code = MPR::ER_SEQUENCE;
    if (code == MPR::ER_OK) {
        m_pendingSub = cmd;
        m_editMMgrId = mmgrId;
        mb_mmgrCancel = false;
        // A refused route answers the manager's own code (the format's answers 8).
        const UInt32 r = mp_mediaAcsr->RouteFeaCallbackFunc(mmgrId, FeaCoreBase::CallbackPoint, FeaMediaAcsr::kCoreValue, this);
        if (r != 0) code = MprIf::ConvertErrCd(r);
    }
    MemAreaInfo* table = nullptr;
    if (code == MPR::ER_OK) {
        DropStreamCache();
        table = FeaMemInfo::GetMemoryInformation(mmgrId, 13, false);
        if (table == nullptr) code = MPR::ER_INTERNAL;
    }
    if (code == MPR::ER_OK) {
        ChangeState(MprFeaStat::kEdit);
        void* work = table[fcm::kEditEntry].logical;
        const UInt32 workSize = table[fcm::kEditEntry].size;
        std::memcpy(m_editList, list, count * sizeof m_editList[0]);
        const UInt32 r = cmd == MprId::kProtect
                             ? mp_mediaAcsr->Protect(mmgrId, m_editList, count, protect, work, workSize)
                             : mp_mediaAcsr->Delete(mmgrId, m_editList, count, work, workSize);
        if (r == 0) return;  // answered at the completion
        code = MprIf::ConvertErrCd(r);
        ChangeState(MprFeaStat::kIdle);
    }
    mp_mediaAcsr->ClearStreamArea(mmgrId);
    FeaMemInfo::FreeStreamArea();
    m_editMMgrId = 0;
    m_pendingSub = 0;
    MprIfMcmd::m_err.PutTaggedError(where, code);
    Answer(cmd, code);
}

bool FeaCore::ProcMediaOpEvent(UInt32 id, const UInt32 words[3]) {
    switch (id) {
    case 0x20600001:  // the format's completion
        if (m_state != MprFeaStat::kFormat) return true;
        ChangeState(MprFeaStat::kIdle);
        m_editMMgrId = 0;
        Answer(MprId::kFormat, MprIf::ConvertErrCd(words[0]));
        return true;
    case 0x20608001: {  // format progress
        UInt32 block[2] = {MprIf::ConvertErrCd(words[0]), words[1]};
        Callback(MprId::kEvtFormatProgress, block, sizeof block);
        return true;
    }
    case 0x20600005:  // delete completed
    case 0x20600006: {  // protect completed
        const UInt32 cmd = id == 0x20600005 ? MprId::kDelete : MprId::kProtect;
        if (m_state != MprFeaStat::kEdit || m_pendingSub != cmd) return true;
        const MPR::ErrCd code = MprIf::ConvertErrCd(words[0]);
        // An edit that broke off half-way leaves the medium to be recovered first.
        if (code != MPR::ER_OK && code != MPR::ER_CANCELED) FeaRecovery::ExecInstantRecovery(1, &m_editMMgrId);
        mp_mediaAcsr->ClearStreamArea(m_editMMgrId);
        FeaMemInfo::FreeStreamArea();
        ChangeState(MprFeaStat::kIdle);
        m_editMMgrId = 0;
        m_pendingSub = 0;
        if (code != MPR::ER_OK && code != MPR::ER_CANCELED)
            MprIfMcmd::m_err.PutTaggedError(cmd == MprId::kProtect ? "Protect()" : "Delete()", code);
        Answer(cmd, code);
        return true;
    }
    case 0x20608002: {  // delete progress
        const MPR::ErrCd code = MprIf::ConvertErrCd(words[0]);
        MprIfMcmd::m_dbg.PutStrLn("--- ProcEvtMediaContentDelete ---");
        if (code != MPR::ER_OK && code != MPR::ER_CANCELED) MprIfMcmd::m_err.PutTaggedError("ProcEvtMediaContentDelete()", code);
        UInt32 block[3] = {code, words[1], words[2]};
        Callback(MprId::kEvtContentDeleted, block, sizeof block);
        return true;
    }
    case 0x20608003: {  // protect progress
        MprIfMcmd::m_dbg.PutStrLn("--- ProcEvtMediaContentProtected ---");
        UInt32 block[2] = {words[1], words[2]};
        Callback(MprId::kEvtContentProtected, block, sizeof block);
        return true;
    }
    default: return false;
    }
}

void FeaCore::ExecMprUtility(const MPR::FeaCmdExecMprUtility& arg) {
    MPR::ErrCd result = MPR::ER_OK;
    const bool withParam = arg.paramValid != 0;
    if (m_state != MprFeaStat::kIdle) {
        result = MPR::ER_SEQUENCE;
    } else if (arg.commandId > fcm::kUtilityMax) {
        result = MPR::ER_INVALID_PARAM;
    } else if ((arg.commandId == 0 || arg.commandId == 3) != withParam) {
        result = MPR::ER_INVALID_PARAM;
    } else if (arg.commandId == 4) {
        result = MprLib_CheckPartitionAllBlockErased();
        if (result != MPR::ER_OK) result = MprLib_CheckFlashBackupStatus();
    } else {
        FeaMMgr* media[FeaMediaAcsr::kMaxList] = {};
        const UInt32 n = mp_mediaAcsr->GetAttachedMMgrs(media, FeaMediaAcsr::kMaxList);
        if (n == 0) result = MPR::ER_SEQUENCE;
        for (UInt32 i = 0; i < n && result == MPR::ER_OK; ++i) {
            const UInt32 r = media[i]->ClearFeaCallbackFunc();
            if (r != 0) result = MprIf::ConvertErrCd(r);
        }
        if (result == MPR::ER_OK) DropStreamCache();
        for (UInt32 i = 0; i < n && result == MPR::ER_OK; ++i) {
            UInt32 r = 0;
            if (arg.commandId == 0) r = media[i]->FormatForMprUtility(1, arg.param);
            if (arg.commandId == 2) r = media[i]->MediaFlushForMprUtility();
            if (arg.commandId == 3) r = media[i]->FormatForMprUtility(0, arg.param);
            if (r != 0) result = MprIf::ConvertErrCd(r);
        }
        if (result == MPR::ER_OK) {
            MprLib_PartitionAllBlockErase();
            result = MprLib_CheckPartitionAllBlockErased();
        }
    }
    if (result != MPR::ER_OK) MprIfMcmd::m_err.PutTaggedError("ExecMprUtility()", result);
    Answer(MprId::kExecMprUtility, result);
}

void FeaCore::SalvageOrRestore(UInt32 cmd, UInt32 mmgrId) {
    const bool salvage = cmd == MprId::kSalvage;
    MPR::ErrCd code = MPR::ER_OK;
    if (m_state != MprFeaStat::kIdle || FeaMemInfo::m_stream.valid == 0) {
        code = MPR::ER_SEQUENCE;
    } else if (mmgrId == 0) {
        code = MPR::ER_INVALID_PARAM;
    } else {
        // A block for the largest use the salvage's thumbnails need (the index playback),
        // laid out for the thumbnail recording.
        code = FeaMemInfo::AllocStreamForUse(13);
        if (code == MPR::ER_OK && mp_mediaAcsr->SetStreamArea(mmgrId) != 0) code = MPR::ER_SEQUENCE;
        DropStreamCache();
        MemAreaInfo* table = nullptr;
        if (code == MPR::ER_OK && FeaMemInfo::GetMemoryInformation(mmgrId, 4, false) == nullptr) code = MPR::ER_INTERNAL;
        if (code == MPR::ER_OK) {
            table = FeaMemInfo::GetMemoryInformation(mmgrId, 12, true);
            if (table == nullptr) code = MPR::ER_INTERNAL;
        }
        if (code == MPR::ER_OK) {
            ChangeState(MprFeaStat::kSalvage);
            FeaSalvage::SetSalvageCtrl(mmgrId, salvage, table[kRepairWorkEntry].physical, table[kRepairWorkEntry].size);
            FeaSalvage::SalvageStateControl(cmd, nullptr);
            return;
        }
        mp_mediaAcsr->ClearStreamArea(mmgrId);
        FeaMemInfo::FreeStreamArea();
    }
    MprIfMcmd::m_err.PutTaggedError(salvage ? "Salvage()" : "Restore()", code);
    Answer(cmd, code);
}
