// FeaIf: the still camera's adapter behind the MprIf object. It owns the feature core,
// turns every movie command into a command record for the feature core's thread, hands
// the synchronous settings to the feature core, the media-manager and AV index operations
// to the manager's interface, and routes the events of the feature core and of the
// managers back to the callbacks the interface registered.
//
// A manager handle that names no live manager (never given out, or deleted) is refused
// with 5 before anything is called.
#pragma once

#include "mpr/mprif/mpr_core_types.h"

class FeaCore;
class MMgrIf;
class MonCtrl;

class FeaIf {
public:
    static bool mb_available;
    // Makes the feature core a new FeaIf drives (null: the camera's own); a test puts in a
    // double of the core here.
    static FeaCore* (*mp_makeCore)();

    // 10 while the media core library is not initialised, or while a FeaIf exists.
    static MPR::ErrCd Create(FeaIf** out);
    MPR::ErrCd Init();
    // 5 for null, 10 without a FeaIf or while the feature core is not idle.
    static MPR::ErrCd DeleteInstance(FeaIf* object);
    // The library's end (MprCore::End): the object goes whatever its core is doing (its
    // core's thread is stopped and joined).
    static void End(FeaIf* object);
    FeaCore* GetFeaCore() const { return mp_feaCore; }

    MPR::ErrCd SetCallbackFunc(MprCallbackFunc callback, UInt32 tgtId, void* p_this);
    MPR::ErrCd SetCallbackFuncForMMgr(UInt32 mmgrId, MprCallbackFunc callback, UInt32 tgtId, void* p_this);

    // The callback points (called on the threads of the feature core, of the library and
    // of the managers).
    static UInt32 MprIfCallbackPoint(UInt32 tgtId, UInt32 eventId, void* data, UInt32 size, void* p_this);
    static UInt32 MMgrIfCallbackPoint(unsigned long mmgrId, unsigned long eventId, void* data, unsigned long size,
                                      void* p_this);
    static UInt32 StaticMMgrIfCallbackPoint(unsigned long tgtId, unsigned long eventId, void* data,
                                            unsigned long size, void* p_this);

    // ---- movie commands: 0 queued, 9 refused, 5 for a bad handle or list -------------------
    MPR::ErrCd Salvage(UInt32 mmgrId);
    MPR::ErrCd Restore(UInt32 mmgrId);
    MPR::ErrCd Format(UInt32 mmgrId, const UInt8 driveLetter[4], const UInt8* uniqueId);
    MPR::ErrCd EnterMovieRec(UInt32 mmgrId);
    MPR::ErrCd ExitMovieRec();
    MPR::ErrCd RecStart();
    MPR::ErrCd RecStop();
    MPR::ErrCd EnterMoviePb(UInt32 mmgrId, const UInt8* options);
    MPR::ErrCd ExitMoviePb();
    // 5 for a path of 32 characters or more (the record holds 32 bytes with its end).
    MPR::ErrCd PlayMp4Movie(const char* path, const MPR::PlayCtrl* ctrl, bool seek);
    MPR::ErrCd PlayAvcHdMovie(const MPR::EntryId& entryId, const MPR::PlayCtrl* ctrl, bool seek);
    MPR::ErrCd PbStop();
    MPR::ErrCd ChangePbSpeed(UInt32 pbSpeed);
    // More than 100 entries: 5 (a command record holds 100).
    MPR::ErrCd Delete(UInt32 mmgrId, const MPR::EntryId* list, UInt32 count);
    MPR::ErrCd Protect(UInt32 mmgrId, const MPR::EntryId* list, UInt32 count, UInt8 protect);
    MPR::ErrCd BeginAviRepair(UInt32 mmgrId, MPR::RepairType type);
    MPR::ErrCd EndAviRepair();
    MPR::ErrCd RepairAvi(UInt32 mmgrId, MPR::RepairType type, const UInt8* uniqueId);
    MPR::ErrCd ExecMprUtility(UInt32 commandId, const void* param);

    // ---- synchronous movie operations ------------------------------------------------------
    MPR::ErrCd SetShareArea(UInt32 address, UInt32 size);
    MPR::ErrCd ClearShareArea();
    MPR::ErrCd SetRecQuality(UInt32 quality);
    MPR::ErrCd SetRecAudioType(UInt32 type);
    MPR::ErrCd SetRecDefinitionFlag(UInt32 flag);  // 0 standard, 1 high definition
    MPR::ErrCd SetRecDefinition(MPR::VResolution definition);
    MPR::ErrCd SetRecDateCode(UInt32 code);
    MPR::ErrCd SetRecXvYccInfo(UInt8 flag, const UInt8* data);
    MPR::ErrCd SetRecAriMnfiHiData(const UInt8* data);
    MPR::ErrCd SetRecAccessPath(const char* path);
    MPR::ErrCd SetRecDateInfo(UInt8 flag, const MPR::ContentTime* time);
    MPR::ErrCd GetRecAverageRate(MPR::CodecType codec, MPR::VResolution definition, UInt32 quality, UInt32 audio,
                                 UInt32* out);
    MPR::ErrCd GetRecLimitSize(MPR::CodecType codec, MPR::VResolution definition, UInt32 quality, UInt32 audio,
                               UInt64* out);
    MPR::ErrCd CancelRecStart();
    MPR::ErrCd CancelPlayMp4Movie(bool seek);
    MPR::ErrCd CancelPlayAvcHdMovie(bool seek);
    MPR::ErrCd CancelChangePbSpeed();
    MPR::ErrCd CancelDelete();
    MPR::ErrCd CancelProtect();
    MPR::ErrCd CancelRepairAvi();
    MPR::ErrCd Suspend();
    MPR::ErrCd Resume();
    MPR::ErrCd CancelSuspend();

    // ---- media managers ----------------------------------------------------------------------
    MPR::ErrCd NewDscAviMMgr(const MPR::DscAviMMgrParam* param, UInt32* mmgrId);
    MPR::ErrCd DeleteMMgr(UInt32 mmgrId);
    MPR::ErrCd SetContentsManageType(UInt32 mmgrId, MPR::ManageType type);
    MPR::ErrCd ChangeDevice(UInt32 mmgrId, MPR::DeviceType type, const char* device, const char* prefix);
    MPR::ErrCd IsNeedSalvageReset(UInt32 mmgrId, UInt8* reset);
    MPR::ErrCd Mount(UInt32 mmgrId, const char driveLetter[4]);
    MPR::ErrCd Unmount(UInt32 mmgrId);
    MPR::ErrCd Load(UInt32 mmgrId);
    MPR::ErrCd CancelLoad(UInt32 mmgrId);
    MPR::ErrCd Unload(UInt32 mmgrId);
    MPR::ErrCd NotifyPullOutMedia(UInt32 mmgrId);
    MPR::ErrCd GetRestoreStatus(UInt32 mmgrId);
    MPR::ErrCd DisposeRestoreStatus(UInt32 mmgrId);
    MPR::ErrCd GetMp4ContentInfo(UInt32 mmgrId, const char* path);
    MPR::ErrCd GetMp4ContentDetailInfo(UInt32 mmgrId, const char* path);
    MPR::ErrCd GetFormatTime(UInt32 mmgrId);
    MPR::ErrCd GetMovieRemain(UInt32 mmgrId);
    MPR::ErrCd GetInhInfo(UInt32 mmgrId);
    MPR::ErrCd GetMovieInhInfo(UInt32 mmgrId);
    MPR::ErrCd GetMediaInfo(UInt32 mmgrId);
    MPR::ErrCd GetMovieMediaInfo(UInt32 mmgrId);
    MPR::ErrCd GetMovieAttributeInfo(UInt32 mmgrId, const MPR::EntryId& entryId);
    MPR::ErrCd GetAvcHdContentDetailInfo(UInt32 mmgrId, const MPR::EntryId& entryId);
    MPR::ErrCd GetRepairInfo(UInt32 mmgrId, MPR::RepairType type);
    MPR::ErrCd CancelGetRepairInfo(UInt32 mmgrId);
    MPR::ErrCd SetRecCodecType(UInt32 mmgrId, MPR::CodecType type);
    MPR::ErrCd SetPbCodecType(UInt32 mmgrId, MPR::CodecType type);

    // The manager interface of a handle, or null; for the AV index operations, which the
    // interface object calls on the manager directly through this.
    static MMgrIf* GetMMgr(UInt32 mmgrId);

private:
    FeaIf();
    ~FeaIf();
    FeaIf(const FeaIf&) = delete;
    FeaIf& operator=(const FeaIf&) = delete;
    // The protocol of a command: acceptance, record, pre-step, post. `logId` is the id a
    // refusal is logged under (a seek's own id).
    MPR::ErrCd PostCommand(UInt32 cmd, UInt32 logId, const void* record, UInt32 size);
    static void TraceEvent(UInt32 eventId, const void* data, UInt32 size);
    MPR::ErrCd Mp4Request(UInt32 mmgrId, const char* path, bool detail);

    FeaCore* mp_feaCore;
    const MonCtrl* mp_dbg = nullptr;
    const MonCtrl* mp_err = nullptr;
    const MonCtrl* mp_frq = nullptr;
};
