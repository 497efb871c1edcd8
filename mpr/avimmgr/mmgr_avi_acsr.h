// MMgrAviAcsr: the AV index part of an AV-index media manager. It owns the medium's AV
// index control object and turns the manager's needs (load, unload, detach, notify) into
// calls of it, keeping the state manager's AV-index-loaded flag in step. Without a control
// object that holds the still-camera AV-index API (none made, or one a test plugs in) a load
// answers ER_DISABLED and the others do nothing.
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

    // Makes the control object of the medium on `device`, whose access paths begin with
    // `prefix` (the manager's device type: 3 the
    // card, 6 the internal flash; others have no AV index) with its API; the AV index's
    // result code (ER_NOT_SUPPORTED for a device without one). A failed API is kept: its
    // operations refuse.
    UInt32 CreateAviCtrl(const char* device, const char* prefix, UInt32 deviceType, UInt32 maxContents,
                         UInt32 tvSystem);
    // The medium's AV index control object for the content services (owned; null until one
    // is made or given).
    AviCtrl* GetAviCtrl() const { return mp_aviCtrl; }
    // A control object given from outside (a test's) is taken as it is: the manager makes no
    // index of its own over it.
    void SetAviCtrl(AviCtrl* ctrl);
    // Whether the control object is the one CreateAviCtrl made over the medium's AV index
    // files (not the register a scan of the medium's folders builds).
    bool UsesIndexFiles() const { return m_indexFiles; }
    // A medium without an index that takes no writes (write-protected) is shown from its
    // folders: the control object is made anew over the register a scan of them builds, not
    // loaded. RestoreIndexFiles makes the one over the index files again (at the next mount).
    MMgrGlobal::ErrCd UseScannedRegister();
    void RestoreIndexFiles();
    // Which contents the AV index manages (0 or 2 all, 1 movies only, others none), told to
    // the state manager; without an API none.
    void SetContentsManageType(UInt32 type);

    // Whether a control object with its API (and so an AV index) is held.
    bool HasAvIndex() const;
    // Tells the control object whether the medium may be written: read-only while the state
    // manager marks it write-protected by bad blocks over the limit (0x20000), by the medium
    // (0x40000) or by a full root directory (0x80000). Nothing without a control object.
    void UpdateReadOnlyFlag();
    // Loads from the medium (disk) or from the flash-backed copy; sets the loaded flag.
    MMgrGlobal::ErrCd LoadAvi(bool disk);
    // A new, empty AV index on a formatted medium (its AV index code).
    MMgrGlobal::ErrCd FormatAvi();
    // Kind 0: for an unmount; 1: for a format. Clears the loaded flag in every case.
    MMgrGlobal::ErrCd UnloadAvi(UInt32 kind);
    // Kind 0 unmounted, 1 pulled out, 2 clear the flash information, 3 update it.
    MMgrGlobal::ErrCd Notify(UInt32 kind);
    // The content types the AV index wants salvaged, in its order (at most max); no journal
    // of interrupted operations is kept yet, so there are none.
    MMgrGlobal::ErrCd GetSalvageOrderInfo(UInt32* list, UInt32 max, UInt32* count);
    // For a salvage (1) the AV index lets go of the medium's files first.
    MMgrGlobal::ErrCd Detach(int forSalvage);
    // The AV index's own salvage: ER_DISABLED (not kept yet).
    MMgrGlobal::ErrCd SalvageAvi();
    // The repair of the index (types 0 to 3 of a manager's repair; others ER_INTERNAL), its
    // rescue format and that format's time (0 without a control object).
    MMgrGlobal::ErrCd BeginRepair(UInt32 repairType);
    MMgrGlobal::ErrCd EndRepair();
    MMgrGlobal::ErrCd FormatRescue();
    MMgrGlobal::ErrCd GetFormatRescueTime(UInt32* time);
    // What a format of the index takes (0 without a control object).
    MMgrGlobal::ErrCd GetFormatTime(UInt32* time);
    // Whether the index is in a state a repair of types 0 and 1 mends (0, 3 to 6).
    bool IsAviRepairState();
    // Whether the index is in a state its content services answer in (1, 7 or 8).
    bool IsAviUsableState();
    // Whether the index's salvage order holds movie contents the media core records: AVCHD
    // (type 2), or type 3 while the media core supports the contents of bit 4. False without
    // a control object.
    bool HasSalvageMovieContent();
    // Destroys the control object (0 also when there is none).
    MMgrGlobal::ErrCd DestroyAvIndex();
    // 0 no repair needed (also while the index is not loaded), 1 the AV index needs repair,
    // 4 its special state (6), 255 invalid (an unknown state, or a salvage pending).
    UInt8 GetRepairAviStatus();

private:
    MsmIf* mp_msm;  // the manager's, not owned
    UInt32 MakeAviCtrl(bool scanned);
    AviCtrl* mp_aviCtrl;
    bool m_indexFiles = false;
    bool m_scannedFallback = false;
    // The creation record of the control objects (CreateAviCtrl's arguments).
    char m_device[16] = {}, m_prefix[16] = {};  // as long as the API's own (DscInitParam)
    UInt32 m_deviceType = 0, m_maxContents = 0, m_tvSystem = 0;
};
