// MMgrIf: the interface object of one media manager, made together with its manager by the
// factory and deleted with it. Clients never call a manager directly: they call the
// interface's operations, which answer media-core codes (MPR::ErrCd); an operation the
// manager kind does not offer answers MPR::ER_DISABLED (the defaults below). The
// interface's statics hold the client callback for the controller's suspend and resume
// results, the response area shared by all interfaces and the lock that serialises every
// event delivery.
//
// Every interface enters the managers' table (MMgr::AddMMgrIf) when it is made; the media
// core names it by a handle (its mmgrId): a 32-bit number that indexes the table and
// carries a serial number, so that a handle never given out, or whose manager was deleted,
// finds nothing and is refused with 5, never followed.
#pragma once

#include <string>

#include "mpr/mprif/mpr_core_types.h"
#include "mpr/mprif/mpr_def.h"

#include "mpr/mmgr/mmgr.h"
#include "mpr/mmgr/mmgr_err.h"
#include "mpr/mmgr/mmgr_global.h"
#include "mpr/mmgrcontrol/mmgr_ctrl.h"

class MMgrIf {
public:
    static constexpr int kMaxMMgr = 5;
    static constexpr UInt32 kPathMax = 32;

    // The creation parameters of a manager of the AV index.
    struct DscAviCreateParam {
        UInt32 uniqueId;
        UInt32 deviceType;  // 2 hard disk, 3 memory card, 6 internal flash
        const char* pDevice;
        const char* pPrefix;
        UInt32 maxContentCount;
        UInt8 createIndex;
    };
    // The client callback record: the function is called as function(target id, event id,
    // record, record length, user pointer).
    struct CallbackRecord {
        MMgrCallbackFunc func;
        unsigned long targetId;
        void* user;
    };
    // The record kept for the client beside it (the interface never calls it): the media
    // core keeps its application's callback there.
    struct Triple {
        MprCallbackFunc callback;
        UInt32 tgtId;
        void* p_this;
    };
    // The shared response area: an event id and a record of 512 bytes, the command part
    // for completions and the notification part for notifications.
    struct Response {
        UInt32 eventId;
        UInt8 record[512];
    };

    // ---- factory and table ----------------------------------------------------------------
    // Makes interface and manager; 5 for null arguments or names that do not fit, 8 when
    // the manager's set-up failed (nothing is left behind then).
    static MPR::ErrCd NewDscAviMMgr(const DscAviCreateParam* param, MMgrIf** out);
    static MPR::ErrCd DeleteMMgr(MMgrIf* mmgrIf);
    // The media core's forms: the same, naming the manager by its handle; a full table
    // answers MPR::ER_ID_FULL.
    static MPR::ErrCd NewDscAviMMgr(const MPR::DscAviMMgrParam* param, UInt32* handle);
    static MPR::ErrCd DeleteMMgr(UInt32 handle);
    // What the media core's form makes its managers with (NewDscAviMMgr above when null);
    // a test puts a scripted manager there.
    static MPR::ErrCd (*mp_makeAviMMgr)(const DscAviCreateParam* param, MMgrIf** out);
    static MMgrIf* FromHandle(UInt32 handle);  // null for a handle that names no live manager
    // 0, 1 or 2 when the handle is that of table entry 0, 1 or 2, else 0xFFFF.
    static UInt32 GetIndex(UInt32 handle);
    static void DeleteAll();  // every manager (a test's clean start)
    // The manager's path conversion: the manager's prefix removed when the path starts
    // with it, then every separator of the library's creation record turned into a
    // backslash, into a buffer of 32 bytes; 0x31000001 for a null path or buffer or a
    // remainder that does not fit.
    static MMgrGlobal::ErrCd ConvertPath(const MMgrIf* mmgr, const char* path, char* buffer, UInt32 size);

    // ---- statics: the controller's events -------------------------------------------------
    static MPR::ErrCd SetMMgrIfCallbackFunc(MMgrCallbackFunc func, unsigned long tgtId, void* user);
    static MPR::ErrCd ClearMMgrIfCallbackFunc();
    static MPR::ErrCd SetMMgrIfCallbackFuncParam(MprCallbackFunc callback, UInt32 tgtId, void* p_this);
    static MPR::ErrCd ClearMMgrIfCallbackFuncParam();
    static MPR::ErrCd GetMMgrIfCallbackFuncParam(Triple* out);
    // The controller's suspend, resume (drive power-off true) and cancel; their results
    // arrive as 0x40000004 and 0x40000005.
    static MPR::ErrCd SuspendMMgr();
    static MPR::ErrCd ResumeMMgr();
    static MPR::ErrCd CancelSuspendMMgr();
    static UInt32 CallbackPointFromMMgrCtrl(unsigned long targetId, unsigned long eventId, void* msg,
                                            unsigned long msgLen, void* user);
    static UInt32 DummyCallBackFunc(unsigned long targetId, unsigned long eventId, void* msg, unsigned long msgLen,
                                    void* user);
    static Response m_responseQueue[2];
    static MprUtil_Lock& DeliveryLock();  // every event delivery of every interface
    // Puts another record in place of the static client callback and answers the one it
    // replaced (the console's hooks; nothing else changes).
    static CallbackRecord ExchangeMMgrIfCallbackFunc(const CallbackRecord& record);

    // ---- one interface ----------------------------------------------------------------------
    virtual ~MMgrIf();
    MMgrIf(const MMgrIf&) = delete;
    MMgrIf& operator=(const MMgrIf&) = delete;

    UInt32 GetHandle() const { return m_handle; }
    UInt32 GetUniqueId() const { return m_uniqueId; }
    const MPR::DscAviMMgrParam& GetParam() const { return m_param; }
    virtual MMgr* GetMMgr();
    virtual UInt32 GetMMgrType();

    virtual MPR::ErrCd SetCallbackFunc(MMgrCallbackFunc func, unsigned long targetId, void* user);
    MPR::ErrCd ClearCallbackFunc();
    // The same for this interface's client callback record.
    CallbackRecord ExchangeCallbackFunc(const CallbackRecord& record);
    MPR::ErrCd SetCallbackFuncParam(MprCallbackFunc callback, UInt32 tgtId, void* p_this);
    MPR::ErrCd ClearCallbackFuncParam();
    MPR::ErrCd GetCallbackFuncParam(Triple* out) const;

    virtual MPR::ErrCd SetContentsManageType(MPR::ManageType type);
    virtual MPR::ErrCd ChangeDevice(MPR::DeviceType type, const char* device, const char* prefix);
    virtual MPR::ErrCd Mount(const char* driveLetter);
    virtual MPR::ErrCd Unmount();
    virtual MPR::ErrCd Load();
    virtual MPR::ErrCd CancelLoad();
    virtual MPR::ErrCd Unload();
    virtual MPR::ErrCd NotifyPullOutMedia();
    virtual MPR::ErrCd GetRestoreStatus();
    virtual MPR::ErrCd DisposeRestoreStatus();
    virtual MPR::ErrCd GetFormatTime();
    virtual MPR::ErrCd GetMovieRemain();
    virtual MPR::ErrCd GetInhInfo();
    virtual MPR::ErrCd GetMovieInhInfo();
    virtual MPR::ErrCd GetMediaInfo();
    virtual MPR::ErrCd GetMovieMediaInfo();
    virtual MPR::ErrCd GetRepairInfo(MPR::RepairType type);
    virtual MPR::ErrCd CancelGetRepairInfo();
    virtual UInt8 IsNeedSalvageReset();
    virtual MPR::ErrCd GetMp4ContentInfo(const char* internalPath);
    virtual MPR::ErrCd GetMp4ContentDetailInfo(const char* internalPath);
    virtual MPR::ErrCd GetMovieAttributeInfo(const MPR::EntryId& entryId);
    virtual MPR::ErrCd GetAvcHdContentDetailInfo(const MPR::EntryId& entryId);
    virtual MPR::ErrCd GetRecLimitSize(UInt32 codec, UInt32 resolution, UInt32 quality, UInt32 audio, UInt64* size);
    virtual MPR::ErrCd GetRecAverageRate(UInt32 codec, UInt32 resolution, UInt32 quality, UInt32 audio,
                                         UInt32* rate);
    virtual MPR::ErrCd SetRecCodecType(MPR::CodecType type);
    virtual MPR::ErrCd SetPbCodecType(MPR::CodecType type);

    // The AV index.
    virtual MPR::ErrCd AddBurstShotGrp(const MPR::Avi_ContentTimeInfo* time, UInt32* groupId);
    virtual MPR::ErrCd BreakupBurstShotGrp(UInt32 groupId);
    virtual MPR::ErrCd RegisterDCFContent(const MPR::DCFContentRegistryInfo* info, const char* path,
                                          const MPR::Avi_ContentTimeInfo* time, UInt32* contentId);
    virtual MPR::ErrCd RegisterImportDCFContent(const MPR::DCFContentRegistryInfo* info, const char* path,
                                                const MPR::Avi_ContentTimeInfo* time, UInt32* contentId);
    virtual MPR::ErrCd RegisterMP4Content(const MPR::MP4ContentRegistryInfo* info, const char* path,
                                          const MPR::Avi_ContentTimeInfo* time, UInt32* contentId);
    virtual MPR::ErrCd RegisterImportMP4Content(const MPR::Mp4ContentInfo* info, const char* path,
                                                UInt8* registered, UInt32* contentId);
    virtual MPR::ErrCd SetContentsAttributeList(UInt32 count, const UInt32* ids,
                                                const MPR::DscContentAttrib* attribs);
    virtual MPR::ErrCd SetContentGpsRepresentativeInfo(UInt32 contentId, const MPR::GpsCommonInfo* common,
                                                       const MPR::GpsInfoWithTime* gps);
    virtual MPR::ErrCd RemoveRegisteredContents(UInt32 count, const UInt32* ids, UInt32* burstShotGrpIds);
    virtual MPR::ErrCd FlushAVIndexFile(UInt8* done);
    virtual MPR::ErrCd GetDateCount(UInt32 typeCombi, UInt8 filtering, UInt32 startDate, UInt32 endDate,
                                    UInt32* count);
    virtual MPR::ErrCd GetDateCountAndId(UInt32 typeCombi, UInt8 filtering, UInt32 startDate, UInt32 endDate,
                                         UInt32 maxCount, UInt32* count, UInt32* dates);
    virtual MPR::ErrCd GetGrpCategoryCount(UInt32 grpCategory, UInt8 filtering, UInt32* count);
    virtual MPR::ErrCd GetGrpCategoryCountAndId(UInt32 grpCategory, UInt8 filtering, UInt32 startPos,
                                                UInt32 maxCount, UInt32* count, UInt32* folderIds);
    virtual MPR::ErrCd GetContentsCountByType(UInt32 typeCombi, UInt32* count);
    virtual MPR::ErrCd GetFolderAttribute(UInt32 grpCategory, UInt32 folderId, MPR::DscFolderAttrib* attrib);
    virtual MPR::ErrCd GetContentExistBitmap(UInt32 typeCombi, UInt32 folderId, UInt32 tableSize, UInt8* table);
    virtual MPR::ErrCd GetBurstShotGrpCount(UInt32* count);
    virtual MPR::ErrCd GetBurstShotGrpCountAndId(UInt32 startPos, UInt32 maxCount, UInt32* count, UInt32* ids);
    virtual MPR::ErrCd GetContentsCount(UInt32 grpCategory, UInt32 folderId, UInt32 typeCombi, UInt8 filtering,
                                        UInt32* count);
    virtual MPR::ErrCd GetContentsCountAndId(UInt32 grpCategory, UInt32 folderId, UInt32 typeCombi,
                                             UInt8 filtering, UInt32 startPos, UInt32 maxCount, UInt32* count,
                                             UInt32* ids);
    virtual MPR::ErrCd GetContentsAttributeList(UInt32 count, const UInt32* ids, MPR::DscContentAttrib* attribs);
    virtual MPR::ErrCd GetContentGpsRepresentativeInfo(UInt32 contentId, UInt8* exists,
                                                       MPR::GpsCommonInfo* common, MPR::GpsInfoWithTime* gps);
    virtual MPR::ErrCd GetContentThumbnailData(UInt32 contentId, UInt32 size, UInt8* data, UInt8* exists,
                                               UInt32* picSize, UInt32* width, UInt32* height);
    virtual MPR::ErrCd GetContentIdFromDcfNumber(UInt32 typeCombi, UInt32 dcfNumber, UInt32* contentId);
    virtual MPR::ErrCd GetDcfNumberFromContentId(UInt32 count, const UInt32* ids, MPR::DcfNumberInfo* numbers);
    virtual MPR::ErrCd GetContentIdFromEntryId(UInt32 count, const MPR::EntryId* entryIds, UInt32* ids);
    virtual MPR::ErrCd GetEntryIdFromContentId(UInt32 count, const UInt32* ids, MPR::EntryId* entryIds);
    virtual MPR::ErrCd GetBurstShotGrpContentsCount(UInt32 groupId, UInt32* count);
    virtual MPR::ErrCd GetBurstShotGrpContentsCountAndId(UInt32 groupId, UInt32 startPos, UInt32 maxCount,
                                                         UInt32* count, UInt32* ids);
    virtual MPR::ErrCd GetAVIndexStatus(UInt32* status);

protected:
    // Clears the two event ids of the response area and enters the managers' table (a
    // full table leaves the handle 0: the interface names no entry).
    MMgrIf();
    // The device and prefix the manager works on (creation, ChangeDevice).
    void SetDevice(UInt32 uniqueId, MPR::DeviceType type, const char* device, const char* prefix);
    // Calls the client callback (DummyCallBackFunc when none is set).
    void CallClient(UInt32 eventId, void* record, UInt32 length);

    CallbackRecord m_clientCallback;
    Triple m_paramCallback;
    UInt32 m_uniqueId;
    MMgr* mp_mmgr;

private:
    UInt32 m_handle;
    MPR::DscAviMMgrParam m_param;
    std::string m_device;
    std::string m_prefix;

    static UInt32 s_serial;
    static CallbackRecord ms_staticFeaCallback;
    static Triple ms_staticPsCallback;
};
