// AviMMgr: the media manager of one AV-indexed medium of the movie side (the memory card,
// the internal flash or a hard disk). Init creates its DFS client and parts in a fixed
// order, registers it with the controller and starts its command thread; the requests
// take the busy mark and post one command; Main runs the command under the execution
// lock and delivers its completion.
//
// The medium's flags (mounted, AV index loaded, salvage, write protection, media type) live
// in its media state manager (MsmAvi, created by Init), which also creates the medium's drive
// monitor and its two capacity calculators. The AVCHD database and its glue exist while
// the database is loaded. Not yet here, each at a marked seam: the manager's AV index
// control object and the recording-information builders.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "mpr/core/drivemonitor/drive_monitor.h"
#include "mpr/dfs/dfs_global.h"
#include "mpr/mmgr/mmgr.h"
#include "mpr/mprif/mpr_core_types.h"

namespace pub_EntryId {
typedef MPR::EntryId EntryId;
}  // namespace pub_EntryId

class avi_DscApi;
class AviCtrl;
class AviFeaMMgr;
class dfs_If;
class BaseDcfRemcap;
class DscMp4Remcap;
class HddDcfRemcap;
class LogicalDriveMonitor;
class RemcapIfForWriter;
class MMgrAviAcsr;
class MMgrCommonAvcHd;
class MsmIf;
class hdAvcIfo_If;
class ari;
class MdvIf;

class AviMMgr : public MMgrBaseThread {
public:
    static constexpr UInt32 kThreadId = 49;
    static constexpr UInt32 kDriveMax = 3;  // "A:" and the like, with room for one more

    struct InitParam {
        Int32 uniqueId;
        UInt32 DeviceType;
        char prefix[kNameSize];
        char device[kNameSize];
        UInt32 MaxDcfFileCountForPb;
        UInt32 MaxDcfFileCountForRec;
        UInt8 DcfFileLap;
        UInt8 DPOFUseFlag;
        UInt8 spare;
        UInt8 queueThread;
        UInt32 maxContentCount;
        UInt32 spareWords[2];
        UInt8 createIndex;
    };

    AviMMgr();
    ~AviMMgr() override;

    void Init(InitParam* param);

    // ---- callbacks -------------------------------------------------------------------
    MMgrGlobal::ErrCd SetCallbackFunc(MMgrCallbackFunc func, unsigned long targetId, void* user) override;
    MMgrGlobal::ErrCd ClearCallbackFunc() override;
    MMgrGlobal::ErrCd SetFeaCallbackFunc(MMgrCallbackFunc func, unsigned long targetId, void* user) override;
    MMgrGlobal::ErrCd ClearFeaCallbackFunc() override;
    MMgrGlobal::ErrCd SetCtrlCallbackFunc(MMgrCallbackFunc func, unsigned long targetId, void* user) override;
    MMgrGlobal::ErrCd ClearCtrlCallbackFunc() override;
    static UInt32 DummyCallBackFunc(unsigned long targetId, unsigned long eventId, void* msg, unsigned long msgLen,
                                    void* user);

    // ---- requests ----------------------------------------------------------------------
    UInt32 GetMMgrType() override { return 2; }
    void* GetDfsIf() override { return mp_dfsIf; }
    void* GetAvcHdIfo() override { return mp_avcHdIfo; }
    // The index object the AV-index control holds; null without a control.
    avi_DscApi* GetAviIndex() const;
    // The AVCHD glue, while the AVCHD database is loaded (else null).
    MMgrCommonAvcHd* GetCommonAvcHd() const { return mp_mmgrCommonAvcHd; }
    // Where a recording finds the medium's database object, while the glue is there: the
    // manager's own pointer, which the load sets and the unload clears (null without glue).
    hdAvcIfo_If** GetAvcHdIfoRef() { return mp_mmgrCommonAvcHd != nullptr ? &mp_avcHdIfo : nullptr; }
    // The medium's additional recording information and MDV record builder (owned; made by
    // Init, the builder only when the media core supports AVCHD contents; else null).
    ari* GetAri() const { return mp_ari; }
    MdvIf* GetMdvIf() const { return mp_mdvIf; }
    // The drive path ("A:"), at most three characters; longer ones are refused, never cut.
    MMgrGlobal::ErrCd Mount(const char* drive);
    MMgrGlobal::ErrCd Unmount();
    // Content types: 1 M2PS, 2 AVCHD, 4 STILL; the command loads or unloads AVCHD only.
    MMgrGlobal::ErrCd Load(UInt32 contentType);
    // Cancels a load that is posted or running (it ends with ER_CANCELED where it looks).
    MMgrGlobal::ErrCd CancelLoad();
    MMgrGlobal::ErrCd Unload(UInt32 contentType);
    MMgrGlobal::ErrCd NotifyPullOutMedia();
    // Moves the manager of a card or the internal flash (3 or 6) onto another such device
    // (names of at most 15 characters) while nothing is mounted: the drive monitor and the
    // file system follow; a failure puts the old device back and answers the first error.
    MMgrGlobal::ErrCd ChangeDevice(UInt32 type, const char* device, const char* prefix);
    // Formats the medium mounted at the drive path (at most three characters); the unique
    // id (4 bytes) is handed on, not read. Completion 0x2400F001, progress 0x2400F00D.
    MMgrGlobal::ErrCd Format(const char* drive, const UInt8* uniqueId);
    // The drive of the last mount ("" when unmounted).
    const char* GetMountedDrive() const { return m_mountedDrive; }
    // The three format-time stages of a mode (0 full, 1 quick); completion 0x24000008.
    MMgrGlobal::ErrCd GetFormatTime(UInt32 mode);
    // The controller's remount, on its own thread.
    MMgrGlobal::ErrCd Remount() override;
    // Which movie operations are inhibited, which the medium allows, how long each AVCHD
    // recording quality can still record (completions 0x2400000B, 0x2400000A, 0x24000009).
    MMgrGlobal::ErrCd GetMovieInhInfo();
    MMgrGlobal::ErrCd GetInhInfo();
    MMgrGlobal::ErrCd GetMovieRemain();
    static constexpr UInt32 kMovieInhWords = 39;
    static constexpr UInt32 kMovieRemainWords = 22;
    struct MovieInhInfo {
        UInt32 word[kMovieInhWords];
    };
    MMgrGlobal::ErrCd GetMovieInhInfoWithRem(MovieInhInfo* info);
    // Posted by the controller; their completions go to the control callback.
    MMgrGlobal::ErrCd Suspend(const UInt32* types, UInt32 count) override;
    MMgrGlobal::ErrCd Resume(bool bDrivePowerOff) override;
    MMgrGlobal::ErrCd CancelSuspend() override;
    MMgrGlobal::ErrCd ClearCancel() override;
    MMgrGlobal::ErrCd SetCancel(UInt32 flags) override;
    // Called by the controller on its own thread for a medium in state Mount: load (unload)
    // each listed content type that is not (is) loaded yet.
    MMgrGlobal::ErrCd LoadForMMgrControl(UInt32 count, const UInt32* types) override;
    MMgrGlobal::ErrCd UnloadForMMgrControl(UInt32 count, const UInt32* types) override;

    void Main(UInt32 commandId, void* data) override;
    static Int32 GetEventSize(UInt32 eventId);

    // ---- media and MP4 information (completions 0x2400000D, 0x2400000E, 0x24000010,
    // 0x24000011); MP4 paths of at most 256 characters, a longer one refused ---------------
    static constexpr UInt32 kPathRecordSize = 257;
    MMgrGlobal::ErrCd GetMediaInfo();
    MMgrGlobal::ErrCd GetMovieMediaInfo();
    MMgrGlobal::ErrCd GetMp4ContentInfo(const char* path);
    MMgrGlobal::ErrCd GetMp4ContentDetailInfo(const char* path);
    // One AVCHD content, asked of the AVCHD database by its entry id (completions 0x24000012
    // {errStat, protectInfo: 0 read only, else read/write} and 0x24000013).
    struct MovieAttributeInfoRec {
        MMgrGlobal::ErrCd result;
        UInt32 protectInfo;
    };
    MMgrGlobal::ErrCd GetMovieAttributeInfo(const pub_EntryId::EntryId* entryId);
    MMgrGlobal::ErrCd GetAvcHdContentDetailInfo(const pub_EntryId::EntryId* entryId);
    // The console's trace of a delivered event (with the callback trace switched on).
    void PrintCallbackEvent(UInt32 eventId, const void* record, UInt32 length);

    // ---- salvage, restore and recovery ----------------------------------------------------
    // Salvage completes with 0x2400F002, Restore (the same work) with 0x2400F004, each with
    // {errStat, the salvaged kind}; the card's pending restore 0x24000006 and 0x24000007.
    MMgrGlobal::ErrCd Salvage();
    MMgrGlobal::ErrCd Restore();
    MMgrGlobal::ErrCd GetVexaCardRestoreStatus();
    MMgrGlobal::ErrCd DisposeVexaCardRestoreStatus();
    bool IsNeedSalvageReset();
    // The AVCHD database rebuilt from its files when the media state asks for it (a cancel
    // is refused meanwhile); completion 0x2400F003.
    MMgrGlobal::ErrCd ReconstructionExec();
    // The media core utility's format: ER_SEQUENCE while the AVCHD database is loaded.
    MMgrGlobal::ErrCd FormatForMprUtility(UInt32 mode, const UInt8* uniqueId);
    // Cancels a format that is posted or running (the file system's cancel flag).
    MMgrGlobal::ErrCd CancelFormat();
    // Recovery after a power loss: at most `capacity` (more than 2) records, the number
    // filled; with bEventFlg the start and end notifications.
    MMgrGlobal::ErrCd Recovery(bool unused, UInt32 capacity, MMgr::RecoveredInfo* info, UInt32* filled,
                               bool bEventFlg);
    MMgrGlobal::ErrCd RecoveryMovie(UInt32 contentType, MMgr::RecoveredInfo* info);

    // ---- protect and delete of AVCHD movies (completions 0x2400F009, 0x2400F006; the list
    // and the work buffer stay the caller's until then) -------------------------------------
    MMgrGlobal::ErrCd Protect(const pub_EntryId::EntryId* ids, UInt32 count, bool protect, void* work,
                              UInt32 workSize);
    MMgrGlobal::ErrCd Delete(const pub_EntryId::EntryId* ids, UInt32 count, void* work, UInt32 workSize);
    MMgrGlobal::ErrCd CancelProtect();
    MMgrGlobal::ErrCd CancelDelete();
    static void ProtectProgress(unsigned long, unsigned long, void* progress, unsigned long, void* manager);
    static void DeleteProgress(unsigned long, unsigned long, void* progress, unsigned long, void* manager);
    static void RenameDirectoryProgress(unsigned long, unsigned long, void* progress, unsigned long, void* manager);
    // ---- repair of the AV index and the AVCHD database (types 0 AV index, 1 its update, 2
    // AVCHD new, 3 AVCHD backup, 4 AVCHD); completions 0x2400F00A, 0x2400F00B {errStat, 2},
    // 0x2400F00C and 0x2400000F {errStat, repair time}; progress 0x2400F012, 0x2400F013 ----
    MMgrGlobal::ErrCd BeginRepair(UInt32 repairType, void* work, UInt32 workSize);
    MMgrGlobal::ErrCd Repair(UInt32 repairType, const UInt8* uniqueId);
    MMgrGlobal::ErrCd EndRepair(UInt32 repairType);
    MMgrGlobal::ErrCd GetRepairInfo(UInt32 repairType);
    MMgrGlobal::ErrCd CancelRepair();
    MMgrGlobal::ErrCd CancelGetRepairInfo();
    // The estimate in the caller's thread: check, delete and register times.
    MMgrGlobal::ErrCd GetRepairTime(UInt32 repairType, UInt32* checkTime, UInt32* deleteTime, UInt32* registerTime);
    MMgrGlobal::ErrCd GetRepairTimeExec(UInt32 repairType, UInt32* checkTime, UInt32* deleteTime,
                                        UInt32* registerTime);
    MMgrGlobal::ErrCd CheckRepairExec(UInt32 repairType);
    MMgrGlobal::ErrCd GetNeedRegisterCount(UInt32 repairType, UInt32* count);
    // The AVCHD database's format time in t1 (a temporary glue when none is loaded); t2 and
    // t3 stay 0; always ER_OK.
    MMgrGlobal::ErrCd GetIfoFormatTime(UInt32* t1, UInt32* t2, UInt32* t3);
    MMgrGlobal::ErrCd GetNextRepairContent(UInt32 contentType, pub_EntryId::EntryId* entryId);
    // The content GetNextRepairContent named registered in the AV index with the thumbnail
    // made for it (`size` bytes at `data`; size 0: without one), through the AVCHD database,
    // which knows the content it handed out. Admitted as GetNextRepairContent is.
    MMgrGlobal::ErrCd RegisterRepairContent(const pub_EntryId::EntryId& entryId, const void* data, UInt32 size);
    static void RepairProgress(unsigned long, unsigned long event, void* progress, unsigned long, void* manager);
    // The AVCHD root renamed (re-formatted) on the medium for a repair, the database
    // unloaded first; ER_INTERNAL without the AVCHD glue.
    MMgrGlobal::ErrCd OnlyAvcHdFormat();

    // ---- content services (the caller's thread; media core codes; refused with
    // ER_CANNOT_ACCEPT while any command or service runs, ER_SEQUENCE without the AV index
    // control object) -------------------------------------------------------------------------
    MPR::ErrCd BreakupBurstShotGrp(UInt32 groupId);
    MPR::ErrCd AddBurstShotGrp(const MPR::Avi_ContentTimeInfo* time, UInt32* groupId);
    MPR::ErrCd GetAVIndexStatus(UInt32* status);
    // Which contents the medium's AV index manages (0 or 2 all, 1 movies, others none).
    MPR::ErrCd SetContentsManageType(UInt32 type);
    MPR::ErrCd GetBurstShotGrpContentsCountAndId(UInt32 groupId, UInt32 start, UInt32 max, UInt32* count,
                                                 UInt32* ids);
    MPR::ErrCd GetBurstShotGrpContentsCount(UInt32 groupId, UInt32* count);
    MPR::ErrCd GetEntryIdFromContentId(UInt32 count, const UInt32* ids, MPR::EntryId* entryIds);
    MPR::ErrCd GetContentIdFromEntryId(UInt32 count, const MPR::EntryId* entryIds, UInt32* ids);
    MPR::ErrCd GetDcfNumberFromContentId(UInt32 count, const UInt32* ids, MPR::DcfNumberInfo* numbers);
    MPR::ErrCd GetContentIdFromDcfNumber(UInt32 typeCombi, UInt32 dcfNumber, UInt32* contentId);
    MPR::ErrCd GetContentThumbnailData(UInt32 contentId, UInt32 size, UInt8* data, UInt8* exists, UInt32* picSize,
                                       UInt32* width, UInt32* height);
    MPR::ErrCd GetContentGpsRepresentativeInfo(UInt32 contentId, UInt8* exists, MPR::GpsCommonInfo* common,
                                               MPR::GpsInfoWithTime* gps);
    MPR::ErrCd SetContentGpsRepresentativeInfo(UInt32 contentId, const MPR::GpsCommonInfo* common,
                                               const MPR::GpsInfoWithTime* gps);
    MPR::ErrCd GetContentsAttributeList(UInt32 count, const UInt32* ids, MPR::DscContentAttrib* attribs);
    MPR::ErrCd SetContentsAttributeList(UInt32 count, const UInt32* ids, const MPR::DscContentAttrib* attribs);
    MPR::ErrCd RemoveRegisteredContents(UInt32 count, const UInt32* ids, UInt32* burstShotGrpIds);
    MPR::ErrCd GetContentsCountAndId(UInt32 category, UInt32 folderId, UInt32 typeCombi, UInt8 filtering,
                                     UInt32 start, UInt32 max, UInt32* count, UInt32* ids);
    MPR::ErrCd GetContentsCount(UInt32 category, UInt32 folderId, UInt32 typeCombi, UInt8 filtering, UInt32* count);
    MPR::ErrCd GetBurstShotGrpCountAndId(UInt32 start, UInt32 max, UInt32* count, UInt32* ids);
    MPR::ErrCd GetBurstShotGrpCount(UInt32* count);
    MPR::ErrCd GetContentExistBitmap(UInt32 typeCombi, UInt32 folderId, UInt32 tableSize, UInt8* table);
    MPR::ErrCd GetContentsCountByType(UInt32 typeCombi, UInt32* count);
    MPR::ErrCd GetGrpCategoryCountAndId(UInt32 category, UInt8 filtering, UInt32 start, UInt32 max, UInt32* count,
                                        UInt32* ids);
    MPR::ErrCd GetGrpCategoryCount(UInt32 category, UInt8 filtering, UInt32* count);
    MPR::ErrCd GetFolderAttribute(UInt32 category, UInt32 folderId, MPR::DscFolderAttrib* attrib);
    MPR::ErrCd GetDateCountAndId(UInt32 typeCombi, UInt8 filtering, UInt32 startDate, UInt32 endDate, UInt32 max,
                                 UInt32* count, UInt32* dates);
    MPR::ErrCd GetDateCount(UInt32 typeCombi, UInt8 filtering, UInt32 startDate, UInt32 endDate, UInt32* count);
    MPR::ErrCd FlushAVIndexFile(UInt8* done);
    MPR::ErrCd RegisterImportMP4Content(const MPR::Mp4ContentInfo* info, const char* path, UInt8* registered,
                                        UInt32* contentId);
    MPR::ErrCd RegisterMP4Content(const MPR::MP4ContentRegistryInfo* info, const char* path,
                                  const MPR::Avi_ContentTimeInfo* time, UInt32* contentId);
    MPR::ErrCd RegisterImportDCFContent(const MPR::DCFContentRegistryInfo* info, const char* path,
                                        const MPR::Avi_ContentTimeInfo* time, UInt32* contentId);
    MPR::ErrCd RegisterDCFContent(const MPR::DCFContentRegistryInfo* info, const char* path,
                                  const MPR::Avi_ContentTimeInfo* time, UInt32* contentId);
    // A path under the current prefix onto the prefix the AV index was made with.
    MMgrGlobal::ErrCd ChangePrefix(char* out, const char* path, int size);
    // The feature core's door to this manager (owned).
    AviFeaMMgr* GetFeaMMgr() const { return mp_feaMMgr; }
    // The AV index part (owned; null before Init).
    MMgrAviAcsr* GetAviAcsr() const { return mp_aviAcsr; }

    // ---- medium ----------------------------------------------------------------------------
    MMgrGlobal::ErrCd GetDeviceInfo(UInt32* mediaType, UInt32* accessType);
    Int32 GetMMgrId() const { return m_mmgrId; }
    // The medium's state manager (owned; null before Init).
    MsmIf* GetMsm() const { return mp_msm; }
    // Recording application types (the MP4 ones select the MP4 calculator).
    enum AppType : UInt32 { APP_AVCHD = 0, APP_AVC_MP4 = 3, APP_MPEG4_MP4 = 4 };
    // The medium's drive monitor and capacity calculators (owned; null before Init).
    LogicalDriveMonitor* GetDriveMonitor() const override { return mp_driveMonitor; }
    // The calculator of the recording application type: the MP4 one for the MP4 types.
    BaseDcfRemcap* GetRemcap() const;
    RemcapIfForWriter* GetRemcapIfForWriter() const;
    HddDcfRemcap* GetDcfRemcap() const { return mp_remcap; }
    DscMp4Remcap* GetMp4Remcap() const { return mp_mp4Remcap; }
    void SetStillSizeForMovieRec(UInt32 size);
    // Registered with the drive monitor: the DFS client's movie-record-ready call.
    static void DriveMonitorCallBackFunc(void* manager);
    // Registered with the manager's DFS client: the device core calls it (in the thread of the
    // function that ran into it) when the medium's bad blocks have run past the reserve, so
    // that the medium is taken as write inhibited from then on.
    static void AlmostWriteInhCallBackFunc(void* manager, UInt32 funcId, UInt32 result);
    // Marks the medium write protected by bad blocks (bit 0x20000 of the state manager's
    // write protection); ER_OK.
    MMgrGlobal::ErrCd SetAlmostWriteInh();
    bool IsPullOutMediaCalled() const { return m_bPullOutMediaCalled != 0; }
    void PrintStatus() override;

    // ---- file access (the media core's file layer) --------------------------------------
    MMgrGlobal::ErrCd Open(const char* path, MPR::OpenMode mode, UInt32* handle) override;
    MMgrGlobal::ErrCd Read(UInt32 handle, void* buffer, UInt32 size, UInt32* done) override;
    MMgrGlobal::ErrCd Seek(UInt32 handle, Int64 offset, MPR::FileSeek origin, UInt64* position) override;
    MMgrGlobal::ErrCd Close(UInt32 handle, bool force) override;
    MMgrGlobal::ErrCd FindFirst(const char* path, MPR::_FindInfo* info) override;
    MMgrGlobal::ErrCd FindNext(MPR::_FindInfo* info) override;
    MMgrGlobal::ErrCd GetFileSize(UInt32 handle, UInt64* size) override;
    MMgrGlobal::ErrCd Access(const char* path, MPR::AccessMode mode) override;
    MMgrGlobal::ErrCd Chmod(const char* path, UInt8 attributes) override;
    MMgrGlobal::ErrCd Fstat(UInt32 handle, MPR::Stat* stat) override;
    MMgrGlobal::ErrCd Mkdir(const char* path) override;
    MMgrGlobal::ErrCd Remove(const char* path) override;
    MMgrGlobal::ErrCd Stat(const char* path, MPR::Stat* stat) override;
    MMgrGlobal::ErrCd Write(UInt32 handle, const void* data, UInt32 size, UInt32* done) override;
    MMgrGlobal::ErrCd WriteAndFlush(UInt32 handle, const void* data, UInt32 size, UInt32* done) override;
    MMgrGlobal::ErrCd GetMediaRemainInfo(UInt32* mediaSize, UInt32* remainWhole, UInt32* remainMovie,
                                         UInt32* remainStill) override;

    // ---- salvage order, backup data and load support ---------------------------------------
    // Content types of the salvage order (255: none).
    enum ContentType : UInt32 { CONTENT_M2PS = 1, CONTENT_AVCHD = 2, CONTENT_STILL = 4, CONTENT_NONE = 255 };
    struct SalvageOrderInfo {
        UInt8 validFlag;
        UInt32 salvageContentsCount;
        UInt32 contentType[3];
    };
    // The dubbing media parameters an AVCHD load hands on.
    struct DubMediaParam {
        UInt32 value1, value2, value3, reserved;
        UInt32 limit;
        UInt8 enable;
    };
    static constexpr UInt32 kDubParamItem = 0x101FF00;
    static constexpr UInt32 kDubDefaultLimit = 0x2800000;
    MMgrGlobal::ErrCd SetSalvageOrderInfo(UInt32 contentType);
    MMgrGlobal::ErrCd ClearSalvageOrderInfo(UInt32 contentType);
    const SalvageOrderInfo& GetSalvageOrder() const { return m_SalvageOrderInfo; }
    // The end of one kind's salvage: the kind leaves the order; the last one ends the salvage.
    MMgrGlobal::ErrCd SetSalvageResultInfo(UInt32 contentType, UInt32 result);
    void SetForcedSalvageReset(UInt8 flag);
    // ER_NEED_SALVAGE while the medium's salvage is pending and no finalize or reconstruct is.
    MMgrGlobal::ErrCd IsNeedSalvage();
    // The flash backup service's media id of the medium (0: none, every backup operation off).
    UInt32 GetBackupMediaId();
    void IssueSelfCheck();
    void ClearSelfCheck();
    void GetDubMediaParam(UInt32 kind, DubMediaParam* out);
    // The end of a repair: a loaded AV index is unloaded and loaded again from the medium.
    MMgrGlobal::ErrCd ReloadAVIndex();
    // The kinds the AV index wants salvaged, in its order (room for 3).
    MMgrGlobal::ErrCd GetSalvageOrderInfo(UInt32* list, UInt32* count);
    // The AVCHD database's three salvage flags (content type AVCHD only).
    MMgrGlobal::ErrCd CheckSalvageStatus(UInt32 contentType, bool* needSalvage, bool* needSecondSalvage,
                                         bool* needThird);
    // 0 no repair, 1 repair needed, 2 contents fine, 3 cannot tell, 4 AV index not loaded,
    // 255 not for this kind.
    UInt32 GetRepairContentStatus(UInt32 contentType);
    // The movie media information's repair status when only the MP4 movies need their repair
    // (they differ from the medium's index file).
    static constexpr UInt32 kRepairContentMp4 = 5;
    MMgrGlobal::ErrCd GetPowerOffInfo(bool* flag);
    // The flash backup's journals of the medium.
    bool IsBackupBaseOver(UInt32 contentType);
    MMgrGlobal::ErrCd DestroyAllBackupData();
    MMgrGlobal::ErrCd DestroyBackupData(UInt32 contentType);
    MMgrGlobal::ErrCd InitBackupData(UInt32 contentType);
    bool FlashBackupCheckAndDestroy();
    // A new AVCHD glue over the medium (null when out of memory); the caller keeps it.
    MMgrCommonAvcHd* CreateCommonInstance();
    // The AVCHD root to the card's own family's place, when the load asked for it.
    MMgrGlobal::ErrCd MoveAvcHdDirectory();

    // ---- movie recording and playback support (the recorders' and players' threads) ------
    MMgrGlobal::ErrCd MovieReadStart() override;
    MMgrGlobal::ErrCd MovieReadEnd() override;
    MMgrGlobal::ErrCd MovieWriteStart() override;
    MMgrGlobal::ErrCd MovieWriteEnd() override;
    MMgrGlobal::ErrCd SetMovieRecMode();
    MMgrGlobal::ErrCd ClearMovieRecMode();
    // Codec types: 1 AVCHD, 3 AVC_MP4, any other MPEG4_MP4.
    MMgrGlobal::ErrCd SetMovieRec(UInt32 codecType);
    MMgrGlobal::ErrCd SetPbMovie(UInt32 codecType);
    MMgrGlobal::ErrCd SetThumAppType(UInt32 type);
    UInt32 GetRecAppType() const { return m_recAppType; }
    UInt32 GetPbAppType() const { return m_pbAppType; }
    // The playback mode (no playback mode other than 0 is set on a card) and the thumbnail
    // application type SetThumAppType stored (255 until then).
    UInt32 GetPbMode() const { return m_pbMode; }
    UInt32 GetThumAppType() const { return m_thumAppType; }
    bool GetRecMovieStatus();
    bool GetPlayMovieStatus();
    MMgrGlobal::ErrCd GetRecAverageRate(UInt32 codec, UInt32 resolution, UInt32 quality, UInt32 audio, UInt32* rate);
    MMgrGlobal::ErrCd GetRecLimitSize(UInt32 codec, UInt32 resolution, UInt32 quality, UInt32 audio, UInt64* size);
    MMgrGlobal::ErrCd SetMp4RemcapMode(UInt32 appType, UInt32 resolution, UInt32 quality, UInt32 audio);
    void SetMovieThresHold(UInt64 bytes);
    void GetWriteAlignmentSize(UInt32* sizeKiB, bool* valid);
    MMgrGlobal::ErrCd GetDfsSecterInfo(UInt32* sectorsPerBlock, UInt32* bytesPerSector);
    MMgrGlobal::ErrCd SetStreamArea();
    MMgrGlobal::ErrCd ClearStreamArea();
    MMgrGlobal::ErrCd SetFsDubbingMode(bool mode);
    // A file operation's result on the memory card: ER_NO_MEDIUM when the card is gone.
    MMgrGlobal::ErrCd ErrorConvByCheckVxExist(UInt32 logNumber, MMgrGlobal::ErrCd err);

private:
    // The frame of a file operation: the path into the file system's form (into dfsPath,
    // 257 bytes, when a path is given), the call under the medium's write lock, the error.
    MMgrGlobal::ErrCd FileCall(UInt32 opId, const char* name, const char* path, char* dfsPath,
                               const std::function<UInt32()>& call);
    MMgrGlobal::ErrCd ChangeDeviceExec(UInt32 type, const char* device);
    void MountCmd(const char* path);
    void UnmountCmd();
    void LoadCmd(UInt32 type);
    void UnloadCmd(UInt32 type);
    MMgrGlobal::ErrCd LoadExec(UInt32 type, UInt32 loadType, void* preset);
    MMgrGlobal::ErrCd UnloadExec(UInt32 type, UInt32 unloadType, bool dubbingError);
    MMgrGlobal::ErrCd LoadAviBody(bool disc);
    // A medium without a usable AV index: its index made anew and the pictures and movies
    // its DCF and movie folders hold registered in it, oldest first, then flushed.
    MMgrGlobal::ErrCd MakeAvIndexFromMedium();
    // The media state's write-protect bits under which no index can be written: bad blocks
    // over, protected, root full.
    static constexpr UInt32 kNoIndexWrite = 0x20000 | 0x40000 | 0x80000;
    // The width and height a still's JPEG file declares in its frame header; a file whose
    // header cannot be read is taken as a picture of kStillSizeUnknown (the index takes no
    // still without a size).
    static constexpr UInt32 kStillSizeUnknown[2] = {640, 480};
    void ReadStillSize(const char* path, UInt32* width, UInt32* height);
    // The video codec ("avc1" or "mp4v" as a word) of an MP4 file (a path of the file system)
    // from its first sample description that names one; 0 for none.
    UInt32 ReadMovieCodec(const char* dfsPath);
    // Whether the MP4 files of the medium's movie folders and the MP4 movies of its AV index
    // files disagree (a computer added or deleted some): the MP4 repair is due.
    bool Mp4FilesDifferFromIndex();
    // An AVCHD root (below the medium's top, "AVCHD" or "PRIVATE/AVCHD") that a recording's
    // start left before the database's first write: one empty stream or more and nothing else
    // but folders. It is removed (a medium that takes writes, no salvage pending) and the answer
    // is true; a root with anything else in it, or with folders alone, stays and the answer is
    // false. With `givenUp` the root is that of a recording whose recovery the person gave up:
    // streams of any size and no database file beside them (the recording was the root's
    // first, its database never written but to the journal), removed with its folders.
    // `unremoved`, where given, tells a root that was to go but that the medium kept (a
    // removal refused: the medium pulled out or failing).
    bool ClearUnstartedAvcHdRoot(const char* root, bool givenUp = false, bool* unremoved = nullptr);
    // The streams of an AVCHD root with its database ("NNNNN.MTS" of its STREAM folder) that have
    // no clip information beside them ("NNNNN.CPI" of its CLIPINF folder) removed, on a medium
    // that takes writes with no salvage pending: those of a recording whose recovery the person
    // gave up, which the database never lists. How many went.
    UInt32 ClearAvcHdStreamsWithoutClipInfo(const char* root);
    // The thumbnail files of the medium's movie folders that hold no bytes (a thumbnail whose
    // write the card refused after its file was made: the card then takes no change until its
    // next mount, so the file stays) removed, on a medium that takes writes: an empty file is
    // no picture, and the movie beside it plays as one without its thumbnail. How many went.
    UInt32 ClearEmptyMp4Thumbnails();
    // A path below the medium's top ("MP_ROOT/100ANV01/MAH00001.THM") in the file system's
    // form, into out (kRebuildPathSize bytes); false when it cannot be made.
    bool MediumDfsPath(const std::string& path, char* out);
    // Files below the medium's top removed, under the file-system write lock; how many went.
    UInt32 RemoveMediumFiles(const std::vector<std::string>& files);
    // A file of the medium's DCF folders (stills) or movie folders (MP4): its access path, DCF
    // number, file time (its creation time, else its modification time) and size.
    struct MediumFile {
        std::string path;
        UInt32 dcfNumber;
        bool movie;
        dfs_Global::DateTime time;
        UInt64 size;
    };
    // A folder's entry as the file system lists it: its name and status.
    using MediumEntry = std::pair<std::string, dfs_Global::Status>;
    // The entries of a folder below the medium's top (`record` the search's own), appended;
    // false when the folder's path cannot be made.
    bool ListMediumFolder(dfs_Global::FindRecord* record, const std::string& folder, std::vector<MediumEntry>* entries);
    // A file of a DCF-named folder: the folder's name and the file's entry.
    using DcfFolderFile = std::pair<std::string, MediumEntry>;
    // The DCF-named files of extension `ext` (any case) in the DCF-named folders right below
    // `top` (a folder below the medium's top), appended as the file system lists them.
    void ListDcfFolderFiles(const std::string& top, const char* ext, std::vector<DcfFolderFile>* files);
    // The DCF-named stills or MP4 files of the medium's DCF or movie folders,
    // one level each, as the file system lists them.
    void ListMediumFiles(bool movies, std::vector<MediumFile>* files);
    // A still of the medium registered in the AV index as an imported one, by its file's
    // size and time: the index's result.
    UInt32 RegisterMediumStill(AviCtrl* ctrl, const MediumFile& file, UInt32* id);
    // An MP4 file of the medium registered in the AV index as an imported movie, by what the
    // file holds and its time (`head` names the caller in a failed query's report): the
    // index's result, and in `registered` whether the index took it (a file that holds no
    // movie the camera reads is not offered: 0 and not registered).
    UInt32 RegisterMediumMovie(AviCtrl* ctrl, const MediumFile& file, const char* head, UInt8* registered, UInt32* id);
    // The stills of the medium's DCF folders, or the MP4 movies of its movie folders, that the
    // AV index in use lacks (a registration the salvage rolled back after a cut, a still
    // another device wrote; registrations an index rescued to its copy lost) registered and
    // flushed, and for the stills first those the index lists beyond the medium's files
    // removed (RemoveStillsMissingFromMedium); how many were registered.
    UInt32 RegisterMissingFromIndex(bool movies);
    // The stills the AV index lists whose DCF numbers none of the medium's files (`files`, as
    // ListMediumFiles gives them) has, removed from the index (not flushed): how many went.
    UInt32 RemoveStillsMissingFromMedium(AviCtrl* ctrl, const std::vector<MediumFile>& files);
    // The AV index brought in step with the loaded AVCHD database that it disagrees with (a
    // registration the card refused after the database's files were written, an index rescued
    // to a copy from before a recording): the database's repair, its chapters the index lacks
    // registered and the contents the database lacks removed, on a medium that takes writes
    // with no salvage or restructure pending; how many were registered.
    UInt32 RegisterAvcHdMissingFromIndex();
    // The content information of an MP4 file, as the detail query answers it.
    MMgrGlobal::ErrCd ReadMp4ContentInfo(UInt32 opId, const char* head, const char* path, MPR::Mp4ContentInfo* info);
    MMgrGlobal::ErrCd FlashLoadAvi() { return LoadAviBody(false); }
    MMgrGlobal::ErrCd DiscLoadAvi() { return LoadAviBody(true); }
    MMgrGlobal::ErrCd LoadAvcHd(bool disc, UInt32 loadType, void* preset);
    MMgrGlobal::ErrCd FlashLoadAvcHd(UInt32 loadType, void* preset) { return LoadAvcHd(false, loadType, preset); }
    MMgrGlobal::ErrCd DiscLoadAvcHd(UInt32 loadType, void* preset) { return LoadAvcHd(true, loadType, preset); }
    MMgrGlobal::ErrCd DestroyUnloadAvcHd(UInt32 unloadType, bool dubbingError);
    // Drops the glue and the database (after their unload, or when they are given up).
    void ReleaseAvcHd(bool destroyDatabase);
    void SalvageDecision();
    void OweAvcHdSalvage();
    void FormatCmd(const UInt8* data);
    void GetFormatTimeCmd(UInt32 mode);
    MMgrGlobal::ErrCd FormatExec(const char* drive, const UInt8* uniqueId);
    void NotifyFormatProgress(const UInt32 percent[3]);
    static UInt32 ProgressCallBackFunc(UInt32 eventType, const UInt32* data, UInt32 count, void* user);
    struct Mp4Facts;
    MPR::ErrCd ContentCall(UInt32 opId, const char* name, bool update, UInt32 count, bool endCounts,
                           const std::function<UInt32(AviCtrl*, MMgrGlobal::ErrCd*)>& call);
    MPR::ErrCd RegisterDcf(UInt32 opId, const char* name, bool import, const MPR::DCFContentRegistryInfo* info,
                           const char* path, const MPR::Avi_ContentTimeInfo* time, UInt32* contentId);
    MMgrGlobal::ErrCd PostPathRequest(UInt32 opId, const char* name, UInt32 commandId, const char* path);
    MMgrGlobal::ErrCd ReadMp4Facts(UInt32 opId, const char* head, const char* path, Mp4Facts* facts);
    void GetMediaInfoCmd();
    void GetMovieMediaInfoCmd();
    void GetMp4ContentInfoCmd(const char* path);
    void GetMp4ContentDetailInfoCmd(const char* path);
    MMgrGlobal::ErrCd AskPlayThumbnail(UInt32 opId, const char* text, const pub_EntryId::EntryId* entryId,
                                       UInt8* thumbnail, void* contentInfo, UInt32* dbCode);
    MMgrGlobal::ErrCd EndAvcHdBracket(UInt32 opId, const char* text, MMgrGlobal::ErrCd errStat);
    void GetMovieAttributeInfoCmd(const pub_EntryId::EntryId* entryId);
    void GetAvcHdContentDetailInfoCmd(const pub_EntryId::EntryId* entryId);
    void PrintMediaInfo(const void* record);
    void PrintMovieMediaInfo(const void* record);
    bool IsMediumGone();
    void SalvageCmd();
    MMgrGlobal::ErrCd SalvageExec(UInt32 contentType);
    void GetVexaCardRestoreStatusCmd();
    void DisposeVexaCardRestoreStatusCmd();
    void NotifyRecoveryStart();
    void NotifyRecoveryComplete(bool failed);
    MMgrGlobal::ErrCd CancelCommand(UInt32 opId, const char* name, UInt32 commandId, UInt32 flags);
    void ReconstructionExecCmd();
    MMgrGlobal::ErrCd ReconstructionSub();
    MMgrGlobal::ErrCd ChapterPrecheck(UInt32 opId, const char* text);
    MMgrGlobal::ErrCd ChapterCall(UInt32 opId, const char* text, const char* errorLine,
                                  void (*progress)(unsigned long, unsigned long, void*, unsigned long, void*),
                                  const std::function<UInt32()>& call);
    static void ChapterProgress(UInt32 eventId, const void* progress, void* manager);
    void ProtectCmd(const void* data);
    void BeginRepairCmd(const void* data);
    void RepairCmd(const void* data);
    void EndRepairCmd(UInt32 repairType);
    void GetRepairInfoCmd(UInt32 repairType);
    MMgrGlobal::ErrCd MakeRepairAvcHd(UInt32 opId, const char* text);
    void DropRepairAvcHd();
    void DeleteCmd(const void* data);
    void GetMovieInhInfoCmd();
    void GetInhInfoCmd();
    void GetMovieRemainCmd();
    // The AVCHD calculator's volume and calculation parameters from the file system (not
    // while a movie writer works with them).
    void RefreshAvcHdRemcap();
    bool MovieStartAllowed(UInt32 mask, int reads, int writes);
    void SignalMovieEnd();
    bool IsContentLoaded(UInt32 type);
    MMgrGlobal::ErrCd ForMMgrControl(bool load, UInt32 count, const UInt32* types);
    void NotifyPullOutMediaCmd();
    void SuspendCmd(const UInt8* data);
    MMgrGlobal::ErrCd SuspendExec(const UInt32* types, UInt32 count);
    void ResumeCmd(const UInt8* data);
    MMgrGlobal::ErrCd MountBody(const char* path, bool disc);
    MMgrGlobal::ErrCd FlashMount(const char* path);
    MMgrGlobal::ErrCd DiscMount(const char* path);
    MMgrGlobal::ErrCd UnmountNormal();
    MMgrGlobal::ErrCd UnmountCompulsive(bool destroyBackup = false);
    // The movie readers' cached data of this medium: once its file system goes (an
    // unmount, a format, a resume after the drive may have lost power), the same client
    // and file names could name other bytes.
    void DropCachedStreamData();
    void GetMediaId(UInt8* id);
    bool CheckVxId();
    // Whether the card's media id is the one recorded at the last mount (the card the flash's
    // journals describe).
    bool IsRecordedMediaId(const UInt8* id);
    MMgrGlobal::ErrCd SetMediaId(const UInt8* id);
    void InitSalvageOrderInfo();
    void SetResult(UInt32 eventId, MMgrGlobal::ErrCd errStat);
    // A two-word completion record {errStat, its second word}.
    void SetResult(UInt32 eventId, MMgrGlobal::ErrCd errStat, UInt32 second);
    UInt32 ReadLoadCancel();
    MMgrGlobal::ErrCd Fail(UInt32 opId, MMgrGlobal::ErrCd code, const char* text, UInt32 line);
    // A posted request with no checks of its own: traced, printed and posted.
    MMgrGlobal::ErrCd TracedRequest(UInt32 opId, const char* name, UInt32 commandId, const void* data, UInt32 length,
                                    const char* text, bool clearCancel);

    MprUtil_Lock m_recoveryLock;
    MprUtil_Lock m_repairTimeLock;
    UInt32 m_repairTimeRunning = 0;
    dfs_If* mp_dfsIf;
    Int32 m_mmgrId;
    char m_mountedDrive[4];
    UInt8 m_dcfFileLap;
    UInt8 m_dpofUseFlag;
    MprUtil_Lock m_loadCancelLock;
    UInt32 m_loadCancel;
    MprUtil_Lock m_pullOutLock;
    UInt32 m_pullOutNotifyPending;
    MprUtil_SignalLock m_movieEndSignal;
    UInt32 m_thumAppType;
    UInt32 m_recAppType;  // set by the movie recording set-up
    UInt32 m_pbAppType;
    UInt32 m_pbMode;
    UInt8 m_bAvcHdLoadFailed;
    UInt8 m_bPullOutMediaCalled;
    UInt8 m_bSalvageFound;
    UInt8 m_bRestoreNeedOtherCard;
    // The mount's quick mount found another card than the journals' (MountBody): the AV index
    // is read from the card's files, not from the journal.
    UInt8 m_bJournalOfOtherCard = 0;
    // The full mount found the card the journals describe (MountBody): a salvage pending for
    // it keeps them (DiscMount).
    UInt8 m_bDiscMountOfJournalCard = 0;
    // The mount's salvage found the medium taking no writes (its switch, its worn blocks):
    // nothing was salvaged, and the journals stay on the flash through the unmount, so that
    // the medium's next mount that takes writes salvages it (SalvageExec, UnmountNormal).
    UInt8 m_bSalvageKeptForWrites = 0;
    // The unmount command found the medium waiting for its salvage (UnmountCmd): its
    // journals stay on the flash through the unmount (UnmountNormal).
    UInt8 m_bSalvagePendingAtUnmount = 0;
    // A salvage failed on a medium still seen (its reads failing as it went): the first such
    // failure keeps the journals for the medium's next mount (m_bSalvageKeptForWrites); a
    // second in a row drops them, so that a medium whose salvage always fails is not salvaged
    // at every mount. A salvage that goes well clears it.
    UInt8 m_salvageFailures = 0;
    SalvageOrderInfo m_SalvageOrderInfo;
    dfs_Global::VolumeInfo* mp_volumeInfo;
    dfs_Global::DeviceInfo* mp_deviceInfo;
    MsmIf* mp_msm;
    HddDcfRemcap* mp_remcap;
    DscMp4Remcap* mp_mp4Remcap;
    LogicalDriveMonitor* mp_driveMonitor;
    MMgrAviAcsr* mp_aviAcsr;
    hdAvcIfo_If* mp_avcHdIfo;
    MMgrCommonAvcHd* mp_mmgrCommonAvcHd;
    ari* mp_ari = nullptr;
    MdvIf* mp_mdvIf = nullptr;
    UInt8 m_bDubbingError;
    UInt32 m_resumeState;
    AviFeaMMgr* mp_feaMMgr = nullptr;
};
