#include "mpr/core/feature/fea_salvage.h"

#include <cstring>

#include "mpr/core/feature/fea_core.h"
#include "mpr/core/feature/fea_make_thumb.h"
#include "mpr/core/feature/fea_media_acsr.h"
#include "mpr/core/feature/fea_print.h"
#include "mpr/core/feature/fea_mem_info.h"
#include "mpr/mmgr/mmgr_global.h"
#include "mpr/mprif/mpr_def.h"
#include "mpr/mprif/mpr_if_object.h"
#include "mpr/mprif/mprif_mcmd.h"

namespace fea_salvage {

constexpr UInt32 kIdle = 0xFFFFFFFF;
constexpr UInt32 kInvalidContent = 255;

}  // namespace fea_salvage

namespace fsv = fea_salvage;

FeaCore* FeaSalvage::mp_core = nullptr;
FeaMediaAcsr* FeaSalvage::mp_mediaAcsr = nullptr;
FeaSalvage::CtrlParam FeaSalvage::m_salvageCtrlParam = {fsv::kIdle, 0, fsv::kInvalidContent, 0, false, 0, 0, false,
                                                        0, 0, 0};

const char* FeaSalvage::StateName(UInt32 state) {
    static const char* const kNames[] = {"STATE_STANDBY",         "STATE_WAIT_SALVAGE_CB",     "STATE_WAIT_MAKE_THUMB_CB",
                                         "STATE_WAIT_BEGIN_REPAIR_CB", "STATE_WAIT_REPAIR_CB", "STATE_WAIT_END_REPAIR_CB",
                                         "STATE_POST_PROCESS",    "STATE_ERROR"};
    return state < sizeof kNames / sizeof kNames[0] ? kNames[state] : "STATE_UNKNOWN";
}

void FeaSalvage::Init() {
    mp_core = FeaCore::GetInstance();
    mp_mediaAcsr = FeaMediaAcsr::GetInstance();
    MprIfMcmd::m_dbg.PutStrLn(" FeaSalvage Init...");
    m_salvageCtrlParam = {fsv::kIdle, 0, fsv::kInvalidContent, 0, false, 0, 0, false, 0, 0, 0};
}

void FeaSalvage::SetSalvageCtrl(UInt32 mmgrId, bool execMode, UInt32 physAddr, UInt32 workAreaSize) {
    Init();
    m_salvageCtrlParam.mmgrId = mmgrId;
    m_salvageCtrlParam.execMode = execMode;
    m_salvageCtrlParam.physAddrForMakeThumb = physAddr;
    m_salvageCtrlParam.workAreaSizeForMakeThumb = workAreaSize;
}

void FeaSalvage::ChangeSalvageState(UInt32 state) {
    m_salvageCtrlParam.state = state;
    MprIfMcmd::m_dbg.PutStr(" ChangeSalvageState() to ");
    MprIfMcmd::m_dbg.PutStrLn(StateName(state));
}

UInt32 FeaSalvage::RouteEvents() {
    if (mp_core == nullptr || mp_mediaAcsr == nullptr) return FeaThumbErr::kFailed;
    const UInt32 id = m_salvageCtrlParam.mmgrId;
    return mp_mediaAcsr->RouteFeaCallbackFunc(id, FeaCoreBase::CallbackPoint, FeaMediaAcsr::kCoreValue, mp_core);
}

void FeaSalvage::GoError(const char* where, UInt32 eventId, UInt32 code) {
    ChangeSalvageState(STATE_ERROR);
    FeaPrintErr(where, code);
    SalvageStateControl(eventId, &code);
}

void FeaSalvage::SalvageStateControl(UInt32 eventId, const UInt32* data) {
    CtrlParam& p = m_salvageCtrlParam;
    const UInt32 result = data != nullptr ? data[0] : 0;
    MprIfMcmd::m_dbg.PutStrLn(" Call SalvageStateControl()");
    MprIfMcmd::m_dbg.PutStr(" SalvageState : ");
    MprIfMcmd::m_dbg.PutStrLn(StateName(p.state));
    switch (p.state) {
    case STATE_STANDBY: {
        if (eventId != MprId::kSalvage && eventId != MprId::kRestore) {
            GoError("ProcInSalvageStandby()", eventId, FeaThumbErr::kFailed);
            return;
        }
        if (const UInt32 routed = RouteEvents(); routed != 0) {
            GoError("ProcInSalvageStandby()", eventId, routed);
            return;
        }
        ChangeSalvageState(STATE_WAIT_SALVAGE_CB);
        const UInt32 r = mp_mediaAcsr->Salvage(p.mmgrId);
        if (r != 0) GoError("ProcInSalvageStandby()", eventId, r);
        return;
    }
    case STATE_WAIT_SALVAGE_CB:
        if (eventId != kEvtSalvaged && eventId != kEvtRestored) {
            GoError("ProcInSalvageWaitSalvageCb()", eventId, FeaThumbErr::kFailed);
            return;
        }
        p.mmgrResult = result;
        p.contentType = data != nullptr ? data[1] : 0;
        if (result == MMgrGlobal::ER_NEED_REPAIR) {
            switch (p.contentType) {
            case 2: p.repairType = 4; break;
            case 4: p.repairType = 6; break;
            case 1: p.repairType = 5; break;
            default: MprIfMcmd::m_err.PutStrLn(" contentType is Invalid"); break;
            }
            CallBeginRepair();
        } else if (result == MMgrGlobal::ER_NEED_THUMBNAIL) {
            CallMakeThumb();
        } else {
            ChangeSalvageState(STATE_POST_PROCESS);
            PostProcess(result);
        }
        return;
    case STATE_WAIT_BEGIN_REPAIR_CB: {
        if (eventId != kEvtBegun) {
            GoError("ProcInSalvageWaitBeginRepairCb()", eventId, FeaThumbErr::kFailed);
            return;
        }
        if (result != 0) {
            GoError("ProcInSalvageWaitBeginRepairCb()", eventId, result);
            return;
        }
        UInt32 t1 = 0, t2 = 0, t3 = 0;  // asked for, not kept
        UInt32 r = mp_mediaAcsr->GetRepairTime(p.mmgrId, p.repairType, &t1, &t2, &t3);
        if (r == 0) r = RouteEvents();
        if (r == 0) {
            ChangeSalvageState(STATE_WAIT_REPAIR_CB);
            UInt8 resultByte[4] = {};
            r = mp_mediaAcsr->Repair(p.mmgrId, p.repairType, resultByte);
        }
        if (r != 0) {
            p.isNeedEndRepair = true;
            GoError("ProcInSalvageWaitBeginRepairCb()", eventId, r);
        }
        return;
    }
    case STATE_WAIT_REPAIR_CB:
        if (eventId != kEvtRepaired) {
            GoError("ProcInSalvageWaitRepairCb()", eventId, FeaThumbErr::kFailed);
        } else if (result == 0) {
            CallEndRepair();
        } else if (result == MMgrGlobal::ER_NEED_THUMBNAIL) {
            CallMakeThumb();
        } else {
            p.isNeedEndRepair = true;
            GoError("ProcInSalvageWaitRepairCb()", eventId, result);
        }
        return;
    case STATE_WAIT_MAKE_THUMB_CB: {
        if (eventId != kEvtThumbnails) {
            GoError("ProcInSalvageWaitMakeThumbCb()", eventId, FeaThumbErr::kFailed);
            return;
        }
        const UInt32 errStat = result == MMgrGlobal::ER_NEXT_NOT_FOUND ? 0 : result;
        if (errStat != 0) {
            p.isNeedEndRepair = true;
            GoError("ProcInSalvageWaitMakeThumbCb()", eventId, errStat);
        } else if (p.mmgrResult == MMgrGlobal::ER_NEED_REPAIR) {
            CallEndRepair();
        } else {
            ChangeSalvageState(STATE_POST_PROCESS);
            PostProcess(0);
        }
        return;
    }
    case STATE_WAIT_END_REPAIR_CB:
        if (eventId == kEvtEnded && result == 0) {
            ChangeSalvageState(STATE_POST_PROCESS);
            PostProcess(0);
        } else {
            GoError("ProcInSalvageWaitEndRepairCb()", eventId, eventId == kEvtEnded ? result : FeaThumbErr::kFailed);
        }
        return;
    case STATE_ERROR:
        MprIfMcmd::m_dbg.PutStrLn(" Call ProcInSalvageError()");
        if (p.mmgrResult == MMgrGlobal::ER_NEED_REPAIR && p.isNeedEndRepair) {
            p.isNeedEndRepair = false;
            p.firstAccident = result;
            CallEndRepair();
            return;
        }
        ChangeSalvageState(STATE_POST_PROCESS);
        PostProcess(result);
        return;
    default:
        // The report is given; nothing more until the next salvage.
        return;
    }
}

void FeaSalvage::CallBeginRepair() {
    CtrlParam& p = m_salvageCtrlParam;
    if (const UInt32 routed = RouteEvents(); routed != 0) {
        GoError("CallBeginRepair()", MprId::kBeginAviRepair, routed);
        return;
    }
    ChangeSalvageState(STATE_WAIT_BEGIN_REPAIR_CB);
    const UInt32 r = mp_mediaAcsr->BeginRepair(p.mmgrId, p.repairType, nullptr, 0);
    if (r != 0) GoError("CallBeginRepair()", MprId::kBeginAviRepair, r);
}

void FeaSalvage::CallEndRepair() {
    CtrlParam& p = m_salvageCtrlParam;
    if (const UInt32 routed = RouteEvents(); routed != 0) {
        GoError("CallEndRepair()", MprId::kEndAviRepair, routed);
        return;
    }
    ChangeSalvageState(STATE_WAIT_END_REPAIR_CB);
    const UInt32 r = mp_mediaAcsr->EndRepair(p.mmgrId, p.repairType);
    if (r != 0) GoError("CallEndRepair()", MprId::kEndAviRepair, r);
}

void FeaSalvage::CallMakeThumb() {
    CtrlParam& p = m_salvageCtrlParam;
    FeaMakeThumbCtrl::StartParam start{};
    start.mmgrIdForMpb = p.mmgrId;
    start.mmgrIdForThumRec = p.mmgrId;
    start.contentType = p.contentType;
    start.factorOfMakeThum = 2;
    start.bForceAviRegist = true;
    start.workAreaPhysAddr = p.physAddrForMakeThumb;
    start.workAreaSize = p.workAreaSizeForMakeThumb;
    start.bMemMapChange = true;
    const UInt32 r = FeaMakeThumb::Start(start);
    if (r != 0) {
        p.isNeedEndRepair = true;
        GoError("CallMakeThumb()", kEvtThumbnails, r);
        return;
    }
    FeaMakeThumb::SetCallback(&FeaSalvage::CallbackPointForMakeThumb, 0, nullptr);
    ChangeSalvageState(STATE_WAIT_MAKE_THUMB_CB);
    FeaMakeThumb::StateControl(0, 0, nullptr, 0);
}

UInt32 FeaSalvage::CallbackPointForMakeThumb(UInt32, UInt32 eventId, void* data, UInt32 size, void*) {
    UInt32 words[2] = {};
    if (data != nullptr) std::memcpy(words, data, size < sizeof words ? size : sizeof words);
    MprIfMcmd::m_dbg.PutStrLn(" Call CallbackPointForMakeThumb()");
    FeaMakeThumb::Clear();
    const UInt32 errStat = words[1];
    SalvageStateControl(eventId, &errStat);
    return 0;
}

void FeaSalvage::PostProcess(UInt32 result) {
    CtrlParam& p = m_salvageCtrlParam;
    const UInt32 flag = p.firstAccident == 0 && result == 0 ? 1 : 0;
    mp_mediaAcsr->SetSalvageResultInfo(p.mmgrId, p.contentType, flag);
    mp_mediaAcsr->ClearStreamArea(p.mmgrId);
    FeaMemInfo::FreeStreamArea();
    MPR::ErrCd code = MprIf::ConvertErrCd(p.firstAccident != 0 ? p.firstAccident : result);
    if (mp_core != nullptr) mp_core->CallbackFromSeq(p.execMode ? MprId::kSalvage : MprId::kRestore, &code, sizeof code);
}
