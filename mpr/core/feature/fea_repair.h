// The AV-index repair in the feature core: the application's three steps (begin, repair,
// end) handed to the medium's manager, the thumbnails the repair leaves missing made one
// by one by the thumbnail maker, the AVCHD reconstruction, and the progress over three
// stages (the manager's file check, its repair, the thumbnails) reported as a percentage.
// A cancel stops the repair after the manager's current step or the current thumbnail.
// Everything runs on the feature core's thread; each step's result goes to the application
// through the feature core.
#pragma once

#include "mpr/utils/mpr_types.h"

class FeaCore;
class FeaMediaAcsr;

class FeaRepair {
public:
    // The manager's events and the requests the repair takes.
    static constexpr UInt32 kCmdCancel = 1;
    static constexpr UInt32 kEvtReconstructed = 0x20600003;
    static constexpr UInt32 kEvtBegun = 0x20600007;
    static constexpr UInt32 kEvtRepaired = 0x20600008;
    static constexpr UInt32 kEvtEnded = 0x20600009;
    static constexpr UInt32 kEvtCheckProgress = 0x20608004;
    static constexpr UInt32 kEvtRepairProgress = 0x20608005;
    static constexpr UInt32 kEvtCheckProgress2 = 0x20608006;
    static constexpr UInt32 kEvtThumbnails = 0x20700000;
    enum RepairType : UInt32 { kAvIndex = 0, kAvIndexUpdate, kAvchdNew, kAvchdBackup, kAvchd, kM2ps, kStill };
    // The request of the repair step: the medium, the type and the thumbnails' work area.
    struct Request {
        UInt32 mmgrId;
        UInt32 repairType;
        UInt32 physAddr;
        UInt32 workAreaSize;
        UInt8 result[4];
    };
    struct CtrlParam {
        UInt32 mmgrId;
        bool cancelFlg;
        UInt32 mmgrResult;
        UInt32 repairType;
        UInt32 contentType;
        UInt32 physAddrForMakeThumb;
        UInt32 workAreaSizeForMakeThumb;
        UInt32 reserved;
        UInt32 needRegisterCount;
        UInt32 completeRegisterCount;
        UInt32 stillImageBgColor;
    };

    static void Init();
    static void SetRepairCtrl(UInt32 mmgrId, UInt32 repairType);
    static void RepairStateControl(UInt32 cmdId, const void* param);
    static UInt32 CallbackPointForMakeThumb(UInt32 value, UInt32 eventId, void* data, UInt32 size, void* user);
    static void CallbackPointForProgress(unsigned long progress, void* user);
    static void PrintDebugInfo();
    static const CtrlParam& GetCtrlParam() { return m_repairCtrlParam; }
    // Whether the repair types needs the thumbnails' work area (taken at the begin, freed
    // at the end): every type whose repair makes thumbnails.
    static bool NeedsWorkArea(UInt32 repairType) {
        return repairType == kAvchd || repairType == kM2ps || repairType == kStill;
    }

private:
    static void SendApiCmd(UInt32 cmdId, const void* param);
    static UInt32 SendCancelApiCmd();
    static UInt32 ProgressInit();
    static void ReceiveCbOfRepairAvi(UInt32 cmdId, const void* param);
    static void CallMakeThumb();
    static void CallReconstructionExec();
    static void ReceiveEvtOfUpdateProgress(UInt32 cmdId, UInt32 current, UInt32 total);
    static void PostProcess(UInt32 cmdId, UInt32 result);
    // The medium's events routed to the core: 0, or the manager's refusal (then no request
    // may follow: its completion would never reach the core).
    static UInt32 RouteEvents();
    static void Report(UInt32 id, UInt32 code);

    static FeaCore* mp_core;
    static FeaMediaAcsr* mp_mediaAcsr;
    static CtrlParam m_repairCtrlParam;
};
