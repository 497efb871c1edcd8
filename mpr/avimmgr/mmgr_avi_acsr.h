// MMgrAviAcsr: the AV index part of an AV-index media manager. It will own the medium's AV
// index control object and turn the manager's needs (load, unload, detach, notify) into
// calls of it, keeping the state manager's AV-index-loaded flag in step. Until the control
// object can be created it holds none: a load answers ER_DISABLED, the others do nothing.
#pragma once

#include "mpr/mmgr/mmgr_global.h"

class AviCtrl;
class MsmIf;

class MMgrAviAcsr {
public:
    // The AV index's content types.
    static constexpr UInt32 kContDcf = 0, kContM2ps = 1, kContAvcHd = 2, kContUnknown = 3;

    explicit MMgrAviAcsr(MsmIf* msm) : mp_msm(msm), mp_aviCtrl(nullptr) {}
    ~MMgrAviAcsr();
    MMgrAviAcsr(const MMgrAviAcsr&) = delete;
    MMgrAviAcsr& operator=(const MMgrAviAcsr&) = delete;

    // The medium's AV index control object for the content services (owned; null until
    // one is given: the still-camera AV index API that makes it is not on this camera yet).
    AviCtrl* GetAviCtrl() const { return mp_aviCtrl; }
    void SetAviCtrl(AviCtrl* ctrl);

    // Whether a control object (and so an AV index) is held.
    bool HasAvIndex() const { return false; }
    // Loads from the medium (disk) or from the flash-backed copy; sets the loaded flag.
    MMgrGlobal::ErrCd LoadAvi(bool disk);
    // Kind 0: for an unmount; 1: for a format. Clears the loaded flag in every case.
    MMgrGlobal::ErrCd UnloadAvi(UInt32 kind);
    // Kind 0 unmounted, 1 pulled out, 2 clear the flash information, 3 update it.
    MMgrGlobal::ErrCd Notify(UInt32 kind);
    // The content types the AV index wants salvaged, in its order (at most max); without a
    // control object there are none.
    MMgrGlobal::ErrCd GetSalvageOrderInfo(UInt32* list, UInt32 max, UInt32* count);
    // For a salvage (1) the AV index lets go of the medium's files first; without a control
    // object there is nothing to let go.
    MMgrGlobal::ErrCd Detach(int forSalvage);
    // The AV index's own salvage: ER_DISABLED without a control object.
    MMgrGlobal::ErrCd SalvageAvi();
    // 0 no repair needed, 1 the AV index needs repair, 4 its special state, 255 invalid.
    UInt8 GetRepairAviStatus();

private:
    MsmIf* mp_msm;  // the manager's, not owned
    AviCtrl* mp_aviCtrl;
};
