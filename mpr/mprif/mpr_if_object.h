// MprIf: the media core's client object, the one instance the flat API holds. Its static
// set-up operations fill the library's creation parameters; Create starts the library and
// makes the object, Init makes its FeaIf. Every movie, media-manager and AV index
// operation is a traced forwarder: a call record in the event log (main id 243 movie, 244
// media manager, 245 AV index), the FeaIf operation (or, for the AV index, the manager's),
// and for a synchronous operation a return record with its result. The file operations go
// to the file layer unchanged. Results are MPR::ErrCd values.
#pragma once

#include "mpr/mprif/mpr_core.h"
#include "mpr/mprif/mpr_core_types.h"
#include "mpr/mprif/mpr_file_if.h"

class FeaIf;
class MMgrIf;

class MprIf {
public:
    static bool mb_available;

    // ---- set-up ---------------------------------------------------------------------------
    static MPR::ErrCd SetCreateParam_GpsParam(UInt8 flag);
    static MPR::ErrCd SetCreateParam_SupportContents(UInt32 contents);
    static MPR::ErrCd SetCreateParam_WorkArea(UInt32 address, UInt32 size);
    // 10 without the work area or the supported contents set before; 5 for a null record,
    // text or out pointer; the library start's refusal; else the object in *out and 0.
    static MPR::ErrCd Create(const MprCoreCreateParam* param, MprIf** out, UInt8 option);
    MPR::ErrCd Init();
    static MPR::ErrCd DeleteInstance(MprIf* object);
    // The library's end (MprMov_End): the object and its feature core go whatever the core
    // is doing, and the creation parameters are to be set again.
    static void End(MprIf* object);
    FeaIf* GetFeaIf() const { return mp_feaIf; }

    // ---- the library's services -------------------------------------------------------------
    // A lower component's error code as an MPR::ErrCd (by its top byte's table; 8 when not listed).
    static MPR::ErrCd ConvertErrCd(UInt32 code);
    // For a non-zero code prints the error line on the console; the converted code.
    static MPR::ErrCd CheckError(UInt32 code, const char* file, const char* message, UInt32 line);
    // 0, 1 or 2 for the managers of table entries 0 to 2, else 0xFFFF.
    static UInt32 GetMMgrNumber(UInt32 mmgrId);
    // The records of the interface object's trace.
    static void TraceCall(UInt32 id, UInt32 d1 = 0, UInt32 d2 = 0, UInt32 d3 = 0);
    static void TraceReturn(UInt32 id, UInt32 result);
    static void TraceEvent(UInt32 id, UInt32 value);
    static void TracePlayControl(UInt32 cmdId, const MPR::PlayCtrl* ctrl);

    // ---- file operations ------------------------------------------------------------------
    static MPR::ErrCd FileRegisterMMgrIf(const UInt32* mmgrIds, UInt32 count);
    static MPR::ErrCd FileClearRegisteredMMgrIf(const UInt32* mmgrIds, UInt32 count);
    static MPR::ErrCd FileInit(const UInt32* mmgrIds, UInt32 count);
    static MPR::ErrCd FileOpen(const char* path, MPR::OpenMode mode, UInt32* handle);
    static MPR::ErrCd FileClose(UInt32 handle, UInt32 force = 0);
    static MPR::ErrCd FileRead(UInt32 handle, void* buffer, UInt32 length, UInt32* done);
    static MPR::ErrCd FileWrite(UInt32 handle, const void* buffer, UInt32 length, UInt32* done);
    static MPR::ErrCd FileWriteAndFlush(UInt32 handle, const void* buffer, UInt32 length, UInt32* done);
    static MPR::ErrCd FileSeek(UInt32 handle, Int64 offset, MPR::FileSeek origin, UInt64* position);
    static MPR::ErrCd FileGetFileSize(UInt32 handle, UInt64* size);
    static MPR::ErrCd FileFstat(UInt32 handle, MPR::Stat* stat);
    static MPR::ErrCd FileStat(const char* path, MPR::Stat* stat);
    static MPR::ErrCd FileRemove(const char* path);
    static MPR::ErrCd FileMkdir(const char* path);
    static MPR::ErrCd FileChmod(const char* path, UInt8 attribute);
    static MPR::ErrCd FileAccess(const char* path, MPR::AccessMode mode);
    static MPR::ErrCd FileFindFirst(const char* pattern, MPR::_FindInfo* info);
    static MPR::ErrCd FileFindNext(MPR::_FindInfo* info);
    static MPR::ErrCd FileGetMediaRemainInfo(const char* path, UInt64* mediaSize, UInt64* remainWhole,
                                             UInt64* remainMovie, UInt64* remainStill);

    // ---- traced forwarders: the system ----------------------------------------------------
    MPR::ErrCd PreFetch();
    MPR::ErrCd SetCallbackFunc(MprCallbackFunc callback, UInt32 tgtId, void* p_this);
    MPR::ErrCd SetTimeZone(UInt32 timeDifference, UInt8 summerTime);
    MPR::ErrCd SetShareArea(UInt32 address, UInt32 size);
    MPR::ErrCd ClearShareArea();

    // ---- movie commands (asynchronous) ----------------------------------------------------
    MPR::ErrCd Salvage(UInt32 mmgrId);
    MPR::ErrCd Restore(UInt32 mmgrId);
    MPR::ErrCd Format(UInt32 mmgrId, const UInt8 driveLetter[4], const UInt8* uniqueId);
    MPR::ErrCd Suspend();
    MPR::ErrCd Resume();
    MPR::ErrCd EnterMovieRec(UInt32 mmgrId);
    MPR::ErrCd ExitMovieRec();
    MPR::ErrCd RecStart();
    MPR::ErrCd RecStop();
    MPR::ErrCd EnterMoviePb(UInt32 mmgrId, const UInt8* options);
    MPR::ErrCd ExitMoviePb();
    MPR::ErrCd PlayMp4Movie(const char* path, const MPR::PlayCtrl* ctrl, bool seek);
    MPR::ErrCd PlayAvcHdMovie(const MPR::EntryId& entryId, const MPR::PlayCtrl* ctrl, bool seek);
    MPR::ErrCd PbStop();
    MPR::ErrCd ChangePbSpeed(UInt32 pbSpeed);
    MPR::ErrCd Delete(UInt32 mmgrId, const MPR::EntryId* list, UInt32 count);
    MPR::ErrCd Protect(UInt32 mmgrId, const MPR::EntryId* list, UInt32 count, UInt8 protect);
    MPR::ErrCd BeginAviRepair(UInt32 mmgrId, MPR::RepairType type);
    MPR::ErrCd EndAviRepair();
    MPR::ErrCd RepairAvi(UInt32 mmgrId, MPR::RepairType type, const UInt8* uniqueId);
    MPR::ErrCd ExecMprUtility(UInt32 commandId, const void* param);

    // ---- movie settings, queries and cancels (synchronous) --------------------------------
    MPR::ErrCd CancelSuspend();
    MPR::ErrCd SetRecQuality(UInt32 quality);
    MPR::ErrCd SetRecAudioType(UInt32 type);
    MPR::ErrCd SetRecHdFlag(UInt32 flag);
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

    // ---- media managers -------------------------------------------------------------------
    MPR::ErrCd NewDscAviMMgr(const MPR::DscAviMMgrParam* param, UInt32* mmgrId);
    MPR::ErrCd DeleteMMgr(UInt32 mmgrId);
    MPR::ErrCd SetCallbackFuncForMMgr(UInt32 mmgrId, MprCallbackFunc callback, UInt32 tgtId, void* p_this);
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

    // ---- AV index: the manager of the handle, or 5 when there is none ----------------------
    // Runs `op` on the manager between the call record (data: the manager's number) and
    // the return record of the AV index id.
    template <typename Op>
    MPR::ErrCd Avi(UInt32 aviId, UInt32 mmgrId, Op op);

private:
    MprIf() = default;
    ~MprIf() = default;
    MPR::ErrCd Sync(UInt32 id, MPR::ErrCd result);
    static MMgrIf* FindMMgr(UInt32 mmgrId);

    FeaIf* mp_feaIf = nullptr;
    UInt8 m_option = 0;

    static bool s_workAreaSet;
    static bool s_supportContentsSet;
};

template <typename Op>
MPR::ErrCd MprIf::Avi(UInt32 aviId, UInt32 mmgrId, Op op) {
    TraceCall(aviId, GetMMgrNumber(mmgrId));
    MMgrIf* mmgr = FindMMgr(mmgrId);
    MPR::ErrCd result = mmgr == nullptr ? MPR::ER_INVALID_PARAM : op(*mmgr);
    TraceReturn(aviId, result);
    return result;
}
