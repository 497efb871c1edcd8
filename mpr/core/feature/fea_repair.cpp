#include "mpr/core/feature/fea_repair.h"

#include <cstring>

#include "mpr/core/feature/fea_core.h"
#include "mpr/core/feature/fea_make_thumb.h"
#include "mpr/core/feature/fea_media_acsr.h"
#include "mpr/core/feature/fea_print.h"
#include "mpr/filter/repair_progress.h"
#include "mpr/mmgr/mmgr_global.h"
#include "mpr/mprif/mpr_def.h"
#include "mpr/mprif/mpr_if_object.h"
#include "mpr/mprif/mprif_mcmd.h"
#include "platform/bytes/byte_order.h"

namespace fea_repair {

constexpr UInt32 kInvalidContent = 255;
constexpr UInt32 kIdle = 0xFFFFFFFF;
constexpr UInt32 kCancelled = 0x30000004;

const char* RepairTypeName(UInt32 type) {
    switch (type) {
    case 0: return "AVINDEX";
    case 2: return "AVCHD_NEW";
    case 4: return "AVCHD";
    case 5: return "M2PS";
    case 6: return "STILL";
    default: return "UNKNOWN";
    }
}

const char* ContentTypeName(UInt32 type) {
    switch (type) {
    case 0: return "DVD";
    case 1: return "M2PS";
    case 2: return "AVCHD";
    case 3: return "MP4";
    case 4: return "STILL";
    case kInvalidContent: return "INVALID";
    default: return "UNKNOWN";
    }
}

UInt32 Word(const void* param) {
    UInt32 word = 0;
    if (param != nullptr) word = ByteOrder_ReadLE32(static_cast<const UInt8*>(param));
    return word;
}

}  // namespace fea_repair

namespace frp = fea_repair;

FeaCore* FeaRepair::mp_core = nullptr;
FeaMediaAcsr* FeaRepair::mp_mediaAcsr = nullptr;
FeaRepair::CtrlParam FeaRepair::m_repairCtrlParam = {frp::kIdle, false, 0, 0, frp::kInvalidContent, 0, 0, 0, 0, 0, 0};

void FeaRepair::Init() {
    mp_core = FeaCore::GetInstance();
    mp_mediaAcsr = FeaMediaAcsr::GetInstance();
    MprIfMcmd::m_dbg.PutStrLn(" FeaRepair Init...");
    m_repairCtrlParam = {frp::kIdle, false, 0, 0, frp::kInvalidContent, 0, 0, 0, 0, 0, 0};
}

void FeaRepair::SetRepairCtrl(UInt32 mmgrId, UInt32 repairType) {
    Init();
    m_repairCtrlParam.mmgrId = mmgrId;
    m_repairCtrlParam.repairType = repairType;
    MprIfMcmd::m_dbg.PutStrLn(" Call SetRepairCtrl()");
    MprIfMcmd::m_dbg.PutStr(" mmgrId : 0x");
    MprIfMcmd::m_dbg.PutHex(8, mmgrId);
    MprIfMcmd::m_dbg.PutStr(", repairType : ");
    MprIfMcmd::m_dbg.PutStrLn(frp::RepairTypeName(repairType));
}

void FeaRepair::PrintDebugInfo() {
    const MprMonCtrl& d = MprIfMcmd::m_dbg;
    const CtrlParam& p = m_repairCtrlParam;
    d.PutStrLn(" ### PrintDebugInfo ###");
    d.PutStr("    + mmgrId : 0x");
    d.PutHexLn(8, p.mmgrId);
    d.PutStr("    + cancelFlg : ");
    d.PutDecLn(p.cancelFlg ? 1 : 0);
    d.PutStr("    + mmgrResult : 0x");
    d.PutHexLn(8, p.mmgrResult);
    d.PutStr("    + contentType :");
    d.PutStrLn(frp::ContentTypeName(p.contentType));
    d.PutStr("    + repairType : ");
    d.PutStrLn(p.repairType == 1 || p.repairType == 3 ? "UNKNOWN" : frp::RepairTypeName(p.repairType));
    d.PutStr("    + physAddrForMakeThumb : 0x");
    d.PutHexLn(8, p.physAddrForMakeThumb);
    d.PutStr("    + workAreaSizeForMakeThumb(byte) : ");
    d.PutDecLn(p.workAreaSizeForMakeThumb);
    d.PutStr("    + needRegisterCount : ");
    d.PutDecLn(p.needRegisterCount);
    d.PutStr("    + completeRegisterCount : ");
    d.PutDecLn(p.completeRegisterCount);
    d.PutStr("    + stillImageBgColor : ");
    d.PutDecLn(p.stillImageBgColor);
}

void FeaRepair::RepairStateControl(UInt32 cmdId, const void* param) {
    MprIfMcmd::m_dbg.PutStrLn(" Call RepairStateControl()");
    MprIfMcmd::m_dbg.PutStr("   cmdID : 0x");
    MprIfMcmd::m_dbg.PutHexLn(8, cmdId);
    switch (cmdId) {
    case kCmdCancel: SendCancelApiCmd(); break;
    case kEvtReconstructed:
    case kEvtBegun:
    case kEvtEnded: PostProcess(cmdId, frp::Word(param)); break;
    case kEvtRepaired: ReceiveCbOfRepairAvi(cmdId, param); break;
    case kEvtCheckProgress:
    case kEvtRepairProgress:
    case kEvtCheckProgress2: {
        UInt32 words[3] = {};
        if (param != nullptr) std::memcpy(words, param, sizeof words);
        ReceiveEvtOfUpdateProgress(cmdId, words[1], words[2]);
        break;
    }
    case MprId::kBeginAviRepair:
    case MprId::kEndAviRepair:
    case MprId::kRepairAvi: SendApiCmd(cmdId, param); break;
    default: MprIfMcmd::m_err.PutStrLn(" Nothing to do in RepairStateControl()"); break;
    }
}

UInt32 FeaRepair::RouteEvents() {
    const UInt32 id = m_repairCtrlParam.mmgrId;
    return mp_mediaAcsr->RouteFeaCallbackFunc(id, FeaCoreBase::CallbackPoint, FeaMediaAcsr::kCoreValue, mp_core);
}

void FeaRepair::Report(UInt32 id, UInt32 code) {
    MPR::ErrCd converted = MprIf::ConvertErrCd(code);
    if (mp_core != nullptr) mp_core->CallbackFromSeq(id, &converted, sizeof converted);
}

void FeaRepair::SendApiCmd(UInt32 cmdId, const void* param) {
    MprIfMcmd::m_dbg.PutStrLn(" Call SendApiCmd()");
    CtrlParam& p = m_repairCtrlParam;
    // Without the route the request's completion would never reach the core: a refused
    // route answers the request at once.
    UInt32 code = RouteEvents();
    const UInt32 request = code == 0 ? cmdId : 0;
    switch (request) {
    case 0: break;
    case MprId::kBeginAviRepair: code = mp_mediaAcsr->BeginRepair(p.mmgrId, p.repairType, nullptr, 0); break;
    case MprId::kRepairAvi: {
        Request asked{};
        if (param != nullptr) std::memcpy(&asked, param, sizeof asked);
        if (asked.mmgrId != p.mmgrId) {
            code = FeaThumbErr::kParam;
            break;
        }
        p.repairType = asked.repairType;
        p.physAddrForMakeThumb = asked.physAddr;
        p.workAreaSizeForMakeThumb = asked.workAreaSize;
        code = ProgressInit();
        // The client's unique id goes with the request (the manager copies it at once).
        if (code == 0) code = mp_mediaAcsr->Repair(p.mmgrId, p.repairType, asked.result);
        break;
    }
    case MprId::kEndAviRepair: code = mp_mediaAcsr->EndRepair(p.mmgrId, p.repairType); break;
    default:
        MprIfMcmd::m_err.PutStrLn(" Nothing to do in SendApiCmd()");
        code = FeaThumbErr::kFailed;
        break;
    }
    if (code == 0) return;  // the manager's completion follows
    FeaPrintErr("SendApiCmd()", code);
    PostProcess(cmdId, code);
}

UInt32 FeaRepair::ProgressInit() {
    MprIfMcmd::m_dbg.PutStrLn(" Call ProgressInit()");
    RepairProgress::Init();
    RepairProgress::ClearCallBack();
    RepairProgress::SetCallBack(&FeaRepair::CallbackPointForProgress, nullptr);
    const CtrlParam& p = m_repairCtrlParam;
    if (p.repairType == kAvIndex) return 0;
    UInt32 t1 = 0, t2 = 0, t3 = 0;
    const UInt32 r = mp_mediaAcsr->GetRepairTime(p.mmgrId, p.repairType, &t1, &t2, &t3);
    if (r != 0) {
        FeaPrintErr("ProgressInit()", r);
        return r;
    }
    RepairProgress::SetRate(t1, t2, t3);
    return 0;
}

void FeaRepair::ReceiveCbOfRepairAvi(UInt32 cmdId, const void* param) {
    MprIfMcmd::m_dbg.PutStrLn(" Call ReceiveCbOfRepairAvi()");
    CtrlParam& p = m_repairCtrlParam;
    const UInt32 n = frp::Word(param);
    if (n == MMgrGlobal::ER_NEED_THUMBNAIL) {
        const UInt32 r = mp_mediaAcsr->GetNeedRegisterCount(p.mmgrId, &p.needRegisterCount, p.repairType);
        if (r != 0) {
            FeaPrintErr("ReceiveCbOfRepairAvi()", r);
            PostProcess(cmdId, r);
            return;
        }
        switch (p.repairType) {
        case kM2ps: p.contentType = FeaMakeThumbCtrl::kM2ps; break;
        case kStill: p.contentType = FeaMakeThumbCtrl::kStill; break;
        case kAvchd: p.contentType = FeaMakeThumbCtrl::kAvcHd; break;
        default: MprIfMcmd::m_err.PutStrLn(" contentType is Invalid"); break;
        }
        RepairProgress::StartStage3();
        CallMakeThumb();
        return;
    }
    if (n == 0 && p.repairType == kAvchd) {
        CallReconstructionExec();
        return;
    }
    PostProcess(cmdId, n);
}

void FeaRepair::CallMakeThumb() {
    MprIfMcmd::m_dbg.PutStrLn(" Call CallMakeThumb()");
    CtrlParam& p = m_repairCtrlParam;
    if (p.cancelFlg) {
        p.cancelFlg = false;
        FeaPrintErr("CallMakeThumb()", frp::kCancelled);
        PostProcess(kEvtThumbnails, frp::kCancelled);
        return;
    }
    FeaMakeThumbCtrl::StartParam start{};
    start.mmgrIdForMpb = p.mmgrId;
    start.mmgrIdForThumRec = p.mmgrId;
    start.contentType = p.contentType;
    start.contNum = 1;
    start.factorOfMakeThum = 3;
    start.bForceAviRegist = true;
    start.workAreaPhysAddr = p.physAddrForMakeThumb;
    start.workAreaSize = p.workAreaSizeForMakeThumb;
    start.bMemMapChange = true;
    const UInt32 r = FeaMakeThumb::Start(start);
    if (r != 0) {
        FeaPrintErr("CallMakeThumb()", r);
        PostProcess(kEvtThumbnails, r);
        return;
    }
    FeaMakeThumb::SetCallback(&FeaRepair::CallbackPointForMakeThumb, 0, nullptr);
    FeaMakeThumb::StateControl(0, 0, nullptr, 0);
}

UInt32 FeaRepair::CallbackPointForMakeThumb(UInt32, UInt32 eventId, void* data, UInt32 size, void*) {
    UInt32 words[2] = {};
    if (data != nullptr) std::memcpy(words, data, size < sizeof words ? size : sizeof words);
    const UInt32 errStat = words[1];
    MprIfMcmd::m_dbg.PutStrLn(" Call CallbackPointForMakeThumb()");
    MprIfMcmd::m_dbg.PutStr("   cmdID   :0x");
    MprIfMcmd::m_dbg.PutHexLn(8, words[0]);
    MprIfMcmd::m_dbg.PutStr("   errStat :");
    MprIfMcmd::m_dbg.PutHexLn(8, errStat);
    CtrlParam& p = m_repairCtrlParam;
    if (errStat == 0) {
        ++p.completeRegisterCount;
        ReceiveEvtOfUpdateProgress(kEvtThumbnails, p.completeRegisterCount, p.needRegisterCount);
        if (!p.cancelFlg) {
            CallMakeThumb();
        } else {
            p.cancelFlg = false;
            PostProcess(eventId, frp::kCancelled);
        }
    } else if (errStat == MMgrGlobal::ER_NEXT_NOT_FOUND) {
        FeaMakeThumb::Clear();
        if (p.repairType == kAvchd) {
            CallReconstructionExec();
        } else {
            PostProcess(eventId, errStat);
        }
    } else {
        PostProcess(eventId, errStat);
    }
    return 0;
}

void FeaRepair::CallReconstructionExec() {
    MprIfMcmd::m_dbg.PutStrLn(" Call CallReconstructionExec()");
    UInt32 r = RouteEvents();
    if (r == 0) r = mp_mediaAcsr->ReconstructionExec(m_repairCtrlParam.mmgrId);
    if (r == 0) return;
    FeaPrintErr("CallReconstructionExec()", r);
    PostProcess(kEvtReconstructed, r);
}

UInt32 FeaRepair::SendCancelApiCmd() {
    MprIfMcmd::m_dbg.PutStrLn(" Call SendCancelApiCmd()");
    m_repairCtrlParam.cancelFlg = true;
    return mp_mediaAcsr != nullptr ? mp_mediaAcsr->CancelRepair(m_repairCtrlParam.mmgrId) : 0;
}

void FeaRepair::ReceiveEvtOfUpdateProgress(UInt32 cmdId, UInt32 current, UInt32 total) {
    const MprMonCtrl& d = MprIfMcmd::m_dbg;
    d.PutStrLn(" Call ReceiveEvtOfUpdateProgress()");
    d.PutStr(" cmdID : 0x");
    d.PutHexLn(8, cmdId);
    d.PutStr(" current/total : ");
    d.PutDec(current);
    d.PutStr("/");
    d.PutDec(total);
    d.PutStr(", ProgressStage : ");
    UInt32 stage = 0;
    switch (cmdId) {
    case kEvtCheckProgress:
    case kEvtCheckProgress2: stage = 1; break;
    case kEvtRepairProgress: stage = 2; break;
    case kEvtThumbnails: stage = 3; break;
    default: break;
    }
    static const char* const kNames[] = {"UNKNOWN", "STAGE1", "STAGE2", "STAGE3"};
    d.PutStrLn(kNames[stage]);
    if (stage != 0) RepairProgress::Update(stage, total, current);
}

void FeaRepair::CallbackPointForProgress(unsigned long progress, void*) {
    MprIfMcmd::m_dbg.PutStrLn(" Call CallbackPointForProgress()");
    MprIfMcmd::m_dbg.PutStr("   progress : ");
    MprIfMcmd::m_dbg.PutDec(static_cast<UInt32>(progress));
    MprIfMcmd::m_dbg.PutStrLn("%");
    UInt32 block[2] = {static_cast<UInt32>(progress), m_repairCtrlParam.repairType};
    if (mp_core != nullptr) mp_core->CallbackFromSeq(MprId::kEvtRepairAviProgress, block, sizeof block);
}

void FeaRepair::PostProcess(UInt32 cmdId, UInt32 result) {
    MprIfMcmd::m_dbg.PutStrLn(" Call PostProcess()");
    switch (cmdId) {
    case kEvtReconstructed:
    case kEvtRepaired:
    case kEvtThumbnails:
    case MprId::kRepairAvi:
        RepairProgress::Complete();
        Report(MprId::kRepairAvi, result);
        return;
    case kEvtBegun:
    case MprId::kBeginAviRepair: Report(MprId::kBeginAviRepair, result); return;
    case kEvtEnded:
    case MprId::kEndAviRepair:
        // The thumbnails' work area taken at the begin goes back with the core's answer.
        Report(MprId::kEndAviRepair, result);
        return;
    default: MprIfMcmd::m_err.PutStrLn(" Nothing to do in PostProcess()"); return;
    }
}
