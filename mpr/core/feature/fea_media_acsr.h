// The feature core's one door to the media managers. A medium is named by its manager id
// (0 and 0xFFFFFFFF are never valid); the accessor resolves the id to the manager and
// calls the manager's operation of the same name, returning its code unchanged. It also
// owns the one route of the managers' events back into the feature core: `CallbackPoint`
// renumbers them into the core's event space and hands them to the function registered
// last.
#pragma once

#include "mpr/mmgrif/mmgr_if.h"
#include "mpr/utils/mpr_types.h"

class dfs_If;
class MMgr;
class ari;
class hdAvcIfo_If;
class MdvIf;
class RemcapIfForWriter;

// The operations of a media manager that the feature core and its sequences call. The
// AV-index manager implements them; a manager is reached by the id it was attached under.
class FeaMMgr {
public:
    // The access state a manager answers while a movie is written or read.
    static constexpr UInt32 kAccessWriting = 0x8000;
    static constexpr UInt32 kAccessWritingAlt = 0x40;
    static constexpr UInt32 kAccessReading = 0x20;
    static constexpr UInt32 kAccessReadIdle = 4;

    virtual ~FeaMMgr() = default;
    // The manager object behind this door, for the managers' control (null: none).
    virtual MMgr* GetMMgr() { return nullptr; }
    // The manager's kind (the AV-index manager answers 2), its sub-kind (0x31000003 where
    // it has none) and the codec type set for the medium (0 AVCHD; 1, 3, 4 MP4 kinds).
    virtual UInt32 GetMMgrType() { return 0; }
    virtual MMgrGlobal::ErrCd GetMMgrSubType(UInt32* out) {
        (void)out;
        return 0x31000003;
    }
    virtual MMgrGlobal::ErrCd GetCodecType(UInt32* out) {
        *out = 0;
        return MMgrGlobal::ER_OK;
    }
    // The device the medium is on (1 DVD, 2 HDD, 3 memory card, 6 flash) and its write
    // alignment in KiB with its validity flag.
    virtual UInt32 GetDeviceType() { return 3; }
    // The manager's status on the console (the recorder console's information).
    virtual void PrintStatus() {}
    virtual void GetWriteAlignmentSize(UInt32* kib, bool* valid) {
        *kib = 1024;
        *valid = true;
    }
    // The MP4 remaining-capacity mode of a recording (definition, quality, audio).
    virtual MMgrGlobal::ErrCd SetMp4RemcapMode(UInt32 recCodec, UInt32 definition, UInt32 quality, UInt32 audio) {
        (void)recCodec, (void)definition, (void)quality, (void)audio;
        return MMgrGlobal::ER_OK;
    }
    // The path below the manager's root, with backslashes: 0x31000001 for null arguments
    // or a rest that does not fit.
    virtual MMgrGlobal::ErrCd MakeRelativePath(const char* path, UInt32 bufSize, char* out);
    // The file-system client the manager's medium is mounted through (null: none).
    virtual dfs_If* GetDfsClient() { return nullptr; }
    // What an AVCHD recording of the medium writes through (null: none): the reference to
    // the medium's database object (a database made later is still found through it), the
    // medium's additional recording information and its MD-pack builder.
    virtual hdAvcIfo_If** GetHdAvcIfoRef() { return nullptr; }
    virtual ari* GetAri() { return nullptr; }
    virtual MdvIf* GetMdv() { return nullptr; }
    // The writer facade of the medium's remaining-capacity calculator (none: the recording
    // makes its own).
    virtual RemcapIfForWriter* GetRemcapIfForWriter() { return nullptr; }
    virtual MMgrGlobal::ErrCd SetFeaCallbackFunc(MprCallbackFunc fn, UInt32 value, void* user) = 0;
    virtual MMgrGlobal::ErrCd ClearFeaCallbackFunc() = 0;
    virtual MMgrGlobal::ErrCd SetStreamArea() = 0;
    virtual MMgrGlobal::ErrCd ClearStreamArea() = 0;
    virtual MMgrGlobal::ErrCd Format(const char* driveLetter, const UInt8* uniqueId) = 0;
    virtual MMgrGlobal::ErrCd Delete(const MPR::EntryId* ids, UInt32 count, void* work, UInt32 workSize) = 0;
    virtual void CancelDelete() = 0;
    virtual MMgrGlobal::ErrCd Protect(const MPR::EntryId* ids, UInt32 count, bool protect, void* work,
                                      UInt32 workSize) = 0;
    virtual void CancelProtect() = 0;
    virtual MMgrGlobal::ErrCd Salvage() = 0;
    virtual MMgrGlobal::ErrCd Restore() = 0;
    virtual MMgrGlobal::ErrCd EnterMovieRead() = 0;
    virtual MMgrGlobal::ErrCd ExitMovieRead() = 0;
    virtual MMgrGlobal::ErrCd EnterMovieWrite() = 0;
    virtual MMgrGlobal::ErrCd ExitMovieWrite() = 0;
    virtual MMgrGlobal::ErrCd MovieReadStart() = 0;
    virtual MMgrGlobal::ErrCd MovieReadEnd() = 0;
    virtual MMgrGlobal::ErrCd MovieWriteStart() = 0;
    virtual MMgrGlobal::ErrCd MovieWriteEnd() = 0;
    virtual MMgrGlobal::ErrCd GetAccessState(UInt32* state) = 0;
    virtual bool GetPlayMovieStatus() = 0;
    virtual bool GetRecMovieStatus() = 0;
    virtual MMgrGlobal::ErrCd SetMovieRec(MPR::CodecType codec) = 0;
    virtual MMgrGlobal::ErrCd SetPbMovie(MPR::CodecType codec) = 0;
    virtual MMgrGlobal::ErrCd GetPbCodecType(UInt32* out) = 0;
    virtual MMgrGlobal::ErrCd GetRecCodecType(UInt32* out) = 0;
    virtual MMgrGlobal::ErrCd GetMediaKind(UInt32* out) = 0;
    virtual void ClearCancelFlag() = 0;
    // The next content of the type that still needs its thumbnail registered (after a
    // cut-off recording, a repair or a salvage); ER_NEXT_NOT_FOUND when none is left.
    virtual MMgrGlobal::ErrCd GetNextRepairContent(UInt32 contentType, MPR::EntryId* out) {
        (void)contentType, (void)out;
        return MMgrGlobal::ER_NEXT_NOT_FOUND;
    }
    // The content type the next thumbnail registrations are for.
    virtual MMgrGlobal::ErrCd SetThumAppType(UInt32 contentType) {
        (void)contentType;
        return MMgrGlobal::ER_OK;
    }
    // The AV-index repair: begin, the repair (its completion's result in `result`), end,
    // the cancel, the stage times, the contents still needing a thumbnail and the AVCHD
    // reconstruction. Each answers its completion as an event; the defaults refuse.
    virtual MMgrGlobal::ErrCd BeginRepair(UInt32 repairType, void* work, UInt32 workSize) {
        (void)repairType, (void)work, (void)workSize;
        return MMgrGlobal::ER_DISABLED;
    }
    virtual MMgrGlobal::ErrCd Repair(UInt32 repairType, UInt8* result) {
        (void)repairType, (void)result;
        return MMgrGlobal::ER_DISABLED;
    }
    virtual MMgrGlobal::ErrCd EndRepair(UInt32 repairType) {
        (void)repairType;
        return MMgrGlobal::ER_DISABLED;
    }
    virtual MMgrGlobal::ErrCd CancelRepair() { return MMgrGlobal::ER_DISABLED; }
    virtual MMgrGlobal::ErrCd GetRepairTime(UInt32 repairType, UInt32* t1, UInt32* t2, UInt32* t3) {
        (void)repairType;
        *t1 = *t2 = *t3 = 0;
        return MMgrGlobal::ER_DISABLED;
    }
    virtual MMgrGlobal::ErrCd GetNeedRegisterCount(UInt32* count, UInt32 repairType) {
        (void)repairType;
        *count = 0;
        return MMgrGlobal::ER_DISABLED;
    }
    virtual MMgrGlobal::ErrCd ReconstructionExec() { return MMgrGlobal::ER_DISABLED; }
    // The utility operations on every medium: a format (mode 1 the whole medium, 0 its
    // management data) and a flush.
    virtual MMgrGlobal::ErrCd FormatForMprUtility(UInt32 mode, const UInt8* parameter) {
        (void)mode, (void)parameter;
        return MMgrGlobal::ER_DISABLED;
    }
    virtual MMgrGlobal::ErrCd MediaFlushForMprUtility() { return MMgrGlobal::ER_DISABLED; }
    // The recovery of a medium after a cut-off recording or a failed edit: what it recovered
    // (up to `max` records {content type, status: 0 succeeded, 1 failed, 2 not needed, 3
    // needs a thumbnail}) and their count.
    struct RecoveredInfo {
        UInt32 contentType;
        UInt32 status;
    };
    virtual MMgrGlobal::ErrCd Recovery(bool recover, RecoveredInfo* list, UInt32 max, UInt32* count) {
        (void)recover, (void)list, (void)max;
        *count = 0;
        return MMgrGlobal::ER_DISABLED;
    }
    // The salvage's outcome for the medium (flag 1 succeeded).
    virtual MMgrGlobal::ErrCd SetSalvageResultInfo(UInt32 contentType, UInt32 flag) {
        (void)contentType, (void)flag;
        return MMgrGlobal::ER_OK;
    }
    // Asks the next mount to reset the medium by a salvage.
    virtual MMgrGlobal::ErrCd SetForcedSalvageReset(bool on) {
        (void)on;
        return MMgrGlobal::ER_OK;
    }
    // An event for the medium's side (its interface object): the recovery's start and end.
    virtual void NotifyMMgrIf(UInt32 eventId, const void* data, UInt32 size) { (void)eventId, (void)data, (void)size; }
    // Registers the content in the AV index with its thumbnail (size 0: without one).
    virtual MMgrGlobal::ErrCd RegisterThumbnail(const MPR::EntryId& entry, const void* data, UInt32 size) {
        (void)entry, (void)data, (void)size;
        return MMgrGlobal::ER_UNSUPPORTED_MEDIUM;
    }
};

// The managers' control over several managers at once. The accessor's own is the media
// managers' controller (MMgrCtrl), which reaches each manager through `FeaMMgr::GetMMgr`.
class FeaMMgrCtrl {
public:
    struct RemountInfo {
        UInt32 mmgrId;
        UInt32 result;
    };
    virtual ~FeaMMgrCtrl() = default;
    virtual MMgrGlobal::ErrCd Remount(UInt32 count, FeaMMgr** managers, RemountInfo* info) = 0;
    virtual void EnterRecovery(UInt32 count, FeaMMgr** managers) = 0;
    virtual void ExitRecovery(UInt32 count, FeaMMgr** managers) = 0;
};

class FeaMediaAcsr {
public:
    static constexpr UInt32 kMaxList = 5;           // managers one list operation takes
    static constexpr UInt32 kManagerValue = 0x1060;  // the value the accessor registers at a manager
    static constexpr UInt32 kCoreValue = 0x1070;     // the value the core registers here

    struct CallbackInfo {
        MprCallbackFunc fn;
        UInt32 value;
        void* user;
    };

    FeaMediaAcsr();
    ~FeaMediaAcsr();
    FeaMediaAcsr(const FeaMediaAcsr&) = delete;
    FeaMediaAcsr& operator=(const FeaMediaAcsr&) = delete;
    static FeaMediaAcsr* GetInstance() { return mp_mediaAcsr; }
    static FeaMediaAcsr* mp_mediaAcsr;
    static CallbackInfo m_callback;

    // A manager makes itself reachable under its id (and leaves again, with null). The
    // control of several managers is the managers' controller unless another is attached
    // (null: the controller again).
    static void AttachMMgr(UInt32 mmgrId, FeaMMgr* manager);
    static void AttachMMgrCtrl(FeaMMgrCtrl* control);
    // A manager that goes leaves every id it was attached under.
    static void DetachMMgr(FeaMMgr* manager);

    // 0x31000006 for id 0, 0xFFFFFFFF or an id that names no manager; *out null then.
    MMgrGlobal::ErrCd GetMMgr(UInt32 mmgrId, FeaMMgr** out) const;
    // The managers attached, in attach order (at most `max`); their count.
    UInt32 GetAttachedMMgrs(FeaMMgr** out, UInt32 max) const;
    // 0x31000006 for an index above 4 or an empty slot (then *out is untouched).
    MMgrGlobal::ErrCd GetMMgrIf(UInt32 index, MMgrIf** out) const;

    MMgrGlobal::ErrCd SetFeaCallbackFunc(UInt32 mmgrId, MprCallbackFunc fn, UInt32 value, void* user);
    MMgrGlobal::ErrCd ClearFeaCallbackFunc(UInt32 mmgrId);
    // The manager's events to `fn` from now on: the old route cleared, then the new one set;
    // the first refusal.
    MMgrGlobal::ErrCd RouteFeaCallbackFunc(UInt32 mmgrId, MprCallbackFunc fn, UInt32 value, void* user);
    MMgrGlobal::ErrCd SetStreamArea(UInt32 mmgrId);
    MMgrGlobal::ErrCd ClearStreamArea(UInt32 mmgrId);
    MMgrGlobal::ErrCd Format(UInt32 mmgrId, const char* driveLetter, const UInt8* uniqueId);
    MMgrGlobal::ErrCd Delete(UInt32 mmgrId, const MPR::EntryId* ids, UInt32 count, void* work, UInt32 workSize);
    void CancelDelete(UInt32 mmgrId);
    MMgrGlobal::ErrCd Protect(UInt32 mmgrId, const MPR::EntryId* ids, UInt32 count, bool protect, void* work,
                              UInt32 workSize);
    void CancelProtect(UInt32 mmgrId);
    MMgrGlobal::ErrCd Salvage(UInt32 mmgrId);
    MMgrGlobal::ErrCd Restore(UInt32 mmgrId);
    MMgrGlobal::ErrCd EnterMovieRead(UInt32 mmgrId);
    MMgrGlobal::ErrCd ExitMovieRead(UInt32 mmgrId);
    MMgrGlobal::ErrCd EnterMovieWrite(UInt32 mmgrId);
    MMgrGlobal::ErrCd ExitMovieWrite(UInt32 mmgrId);
    MMgrGlobal::ErrCd MovieReadStart(UInt32 mmgrId);
    MMgrGlobal::ErrCd MovieWriteStart(UInt32 mmgrId);
    // Ends a read unless the manager is idle in read mode (state 4).
    MMgrGlobal::ErrCd MovieReadEndIfOpen(UInt32 mmgrId);
    // Ends a write only while one is open (state 0x40 or 0x8000).
    MMgrGlobal::ErrCd MovieWriteEndIfOpen(UInt32 mmgrId);
    bool GetPlayMovieStatus(UInt32 mmgrId);  // false for an id that does not resolve
    bool GetRecMovieStatus(UInt32 mmgrId);
    MMgrGlobal::ErrCd SetMovieRec(UInt32 mmgrId, MPR::CodecType codec);
    MMgrGlobal::ErrCd SetPbMovie(UInt32 mmgrId, MPR::CodecType codec);
    MMgrGlobal::ErrCd GetPbCodecType(UInt32 mmgrId, UInt32* out);
    MMgrGlobal::ErrCd GetRecCodecType(UInt32 mmgrId, UInt32* out);
    MMgrGlobal::ErrCd GetMediaKind(UInt32 mmgrId, UInt32* out);
    void ClearCancelFlag(UInt32 mmgrId);
    MMgrGlobal::ErrCd GetNextRepairContent(UInt32 mmgrId, UInt32 contentType, MPR::EntryId* out);
    MMgrGlobal::ErrCd SetThumAppType(UInt32 mmgrId, UInt32 contentType);
    MMgrGlobal::ErrCd BeginRepair(UInt32 mmgrId, UInt32 repairType, void* work, UInt32 workSize);
    MMgrGlobal::ErrCd Repair(UInt32 mmgrId, UInt32 repairType, UInt8* result);
    MMgrGlobal::ErrCd EndRepair(UInt32 mmgrId, UInt32 repairType);
    MMgrGlobal::ErrCd CancelRepair(UInt32 mmgrId);
    MMgrGlobal::ErrCd GetRepairTime(UInt32 mmgrId, UInt32 repairType, UInt32* t1, UInt32* t2, UInt32* t3);
    MMgrGlobal::ErrCd GetNeedRegisterCount(UInt32 mmgrId, UInt32* count, UInt32 repairType);
    MMgrGlobal::ErrCd ReconstructionExec(UInt32 mmgrId);
    MMgrGlobal::ErrCd Recovery(UInt32 mmgrId, bool recover, FeaMMgr::RecoveredInfo* list, UInt32 max, UInt32* count);
    MMgrGlobal::ErrCd SetForcedSalvageReset(UInt32 mmgrId, bool on);
    MMgrGlobal::ErrCd SetSalvageResultInfo(UInt32 mmgrId, UInt32 contentType, UInt32 flag);
    // An event for the medium's client (the recovery's start and end): the manager hears it,
    // and the media core interface's entry hands it to the callback its client registered
    // for that manager interface.
    void NotifyMMgrIf(UInt32 mmgrId, UInt32 eventId, const void* data, UInt32 size);
    typedef UInt32 (*MMgrIfEntry)(unsigned long mmgrId, unsigned long eventId, void* data, unsigned long size,
                                  void* user);
    // Set by the media core interface while it exists (null entry: none).
    static void SetMMgrIfEntry(MMgrIfEntry entry, void* user);
    MMgrGlobal::ErrCd SetMp4RemcapMode(UInt32 mmgrId, UInt32 definition, UInt32 quality, UInt32 audio);
    MMgrGlobal::ErrCd MakeRelativePath(UInt32 mmgrId, const char* path, UInt32 bufSize, char* out);

    // The list operations: every id must resolve before any manager is touched; more
    // than five ids give 0x31000001.
    MMgrGlobal::ErrCd Remount(UInt32 count, const UInt32* mmgrIds, FeaMMgrCtrl::RemountInfo* info);
    MMgrGlobal::ErrCd EnterRecovery(UInt32 count, const UInt32* mmgrIds);
    MMgrGlobal::ErrCd ExitRecovery(UInt32 count, const UInt32* mmgrIds);

    // The manager's path conversion of a path the client gave (0x31000006 for a handle
    // that names no manager).
    UInt32 ConvertPath(UInt32 mmgrId, const char* path, UInt32 size, char* buffer);

    // The function registered at every manager: renumbers the event and forwards it.
    static UInt32 CallbackPoint(UInt32 value, UInt32 eventId, void* data, UInt32 size, void* user);

private:
    MMgrGlobal::ErrCd ResolveList(UInt32 count, const UInt32* mmgrIds, FeaMMgr** list) const;

    static FeaMMgrCtrl* mp_ctrl;
    static MMgrIfEntry mp_mmgrIfEntry;
    static void* mp_mmgrIfUser;
};
