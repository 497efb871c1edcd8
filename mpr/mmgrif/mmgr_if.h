// The media managers, the least the media core interface needs of them: a scriptable
// manager per medium. A test (or the console) seeds its AV index in memory and sets the
// result of each request and the record of each completion (by default result 0 and a
// completion record of that result alone); every request is remembered with its
// arguments, and the completion goes through the manager's callback point at once, on the
// requesting thread, before the request returns (as a real manager's command thread may).
//
// A manager is named by its handle (the flat API's mmgrId): a 32-bit number that indexes
// the table of live managers and carries a serial number, so a handle that was never given
// out, or whose manager was deleted, finds nothing and is refused with 5, never followed.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "mpr/mprif/mpr_core_types.h"

#include "mpr/mmgr/mmgr.h"
#include "mpr/mmgr/mmgr_err.h"
#include "mpr/mmgr/mmgr_global.h"
#include "mpr/mmgrcontrol/mmgr_ctrl.h"

class MMgrIf {
public:
    static constexpr int kMaxMMgr = 5;
    static constexpr UInt32 kPathMax = 32;

    // One content of the AV index in memory.
    struct Content {
        UInt32 contentId;
        MPR::EntryId entryId;
        UInt32 typeCombi;    // the content's type bit (16 AVCHD, 8 AVC MP4, 4 MPEG-4 MP4, 1 still)
        UInt32 grpCategory;
        UInt32 folderId;
        UInt32 date;         // YYYYMMDD
        MPR::DscContentAttrib attrib;
        std::string path;    // the manager's internal path
    };

    // One remembered request: its id (a command id, or the number of a synchronous
    // operation below), its arguments and, for the path requests, the converted path.
    struct Request {
        UInt32 id;
        UInt32 args[4];
        std::string text;
    };

    // Ids of the synchronous operations in the request list (their own numbering).
    enum Op : UInt32 {
        kOpSetContentsManageType = 0x31010001,
        kOpChangeDevice,
        kOpCancelLoad,
        kOpIsNeedSalvageReset,
        kOpSetRecCodecType,
        kOpSetPbCodecType,
        kOpCancelGetRepairInfo,
        kOpSetCallbackFunc,
    };

    // ---- the managers' table ------------------------------------------------------------
    static MPR::ErrCd NewDscAviMMgr(const MPR::DscAviMMgrParam* param, UInt32* handle);
    static MPR::ErrCd DeleteMMgr(UInt32 handle);
    static MMgrIf* FromHandle(UInt32 handle);  // null for a handle that names no live manager
    // 0, 1 or 2 when the handle is that of table entry 0, 1 or 2, else 0xFFFF.
    static UInt32 GetIndex(UInt32 handle);
    static void DeleteAll();  // every manager (a test's clean start)
    // The manager's path conversion: the manager's prefix removed when the path starts
    // with it, then every separator of the library's creation record turned into a
    // backslash, into a buffer of 32 bytes; 0x31000001 for a null path or buffer or a
    // remainder that does not fit.
    static MMgrGlobal::ErrCd ConvertPath(const MMgrIf* mmgr, const char* path, char* buffer, UInt32 size);

    // The static callback point and application callback for events of all managers
    // (suspend and resume completion).
    static MPR::ErrCd SetMMgrIfCallbackFunc(MprCallbackFunc callback, UInt32 tgtId, void* p_this);
    static MPR::ErrCd SetMMgrIfCallbackFuncParam(MprCallbackFunc callback, UInt32 tgtId, void* p_this);
    struct Triple {
        MprCallbackFunc callback;
        UInt32 tgtId;
        void* p_this;
    };
    static MPR::ErrCd GetMMgrIfCallbackFuncParam(Triple* out);
    static MPR::ErrCd Suspend();
    static MPR::ErrCd Resume();
    static MPR::ErrCd CancelSuspend();
    static UInt32 GetSuspendCount() { return s_suspendCount; }

    // ---- one manager --------------------------------------------------------------------
    UInt32 GetHandle() const { return m_handle; }
    const MPR::DscAviMMgrParam& GetParam() const { return m_param; }

    MPR::ErrCd SetCallbackFunc(MprCallbackFunc callback, UInt32 tgtId, void* p_this);
    MPR::ErrCd SetCallbackFuncParam(MprCallbackFunc callback, UInt32 tgtId, void* p_this);
    MPR::ErrCd GetCallbackFuncParam(Triple* out) const;

    MPR::ErrCd SetContentsManageType(MPR::ManageType type);
    MPR::ErrCd ChangeDevice(MPR::DeviceType type, const char* device, const char* prefix);
    MPR::ErrCd Mount(const char driveLetter[4]);
    MPR::ErrCd Unmount();
    MPR::ErrCd Load();
    MPR::ErrCd CancelLoad();
    MPR::ErrCd Unload();
    MPR::ErrCd NotifyPullOutMedia();
    MPR::ErrCd GetRestoreStatus();
    MPR::ErrCd DisposeRestoreStatus();
    MPR::ErrCd GetFormatTime();
    MPR::ErrCd GetMovieRemain();
    MPR::ErrCd GetInhInfo();
    MPR::ErrCd GetMovieInhInfo();
    MPR::ErrCd GetMediaInfo();
    MPR::ErrCd GetMovieMediaInfo();
    MPR::ErrCd GetRepairInfo(MPR::RepairType type);
    MPR::ErrCd CancelGetRepairInfo();
    UInt8 IsNeedSalvageReset();
    MPR::ErrCd GetMp4ContentInfo(const char* internalPath);
    MPR::ErrCd GetMp4ContentDetailInfo(const char* internalPath);
    MPR::ErrCd GetMovieAttributeInfo(const MPR::EntryId& entryId);
    MPR::ErrCd GetAvcHdContentDetailInfo(const MPR::EntryId& entryId);
    MPR::ErrCd SetRecCodecType(MPR::CodecType type);
    MPR::ErrCd SetPbCodecType(MPR::CodecType type);

    // The AV index.
    MPR::ErrCd AddBurstShotGrp(const MPR::Avi_ContentTimeInfo* time, UInt32* groupId);
    MPR::ErrCd BreakupBurstShotGrp(UInt32 groupId);
    MPR::ErrCd RegisterDCFContent(const MPR::DCFContentRegistryInfo* info, const char* path,
                                  const MPR::Avi_ContentTimeInfo* time, UInt32* contentId);
    MPR::ErrCd RegisterImportDCFContent(const MPR::DCFContentRegistryInfo* info, const char* path,
                                        const MPR::Avi_ContentTimeInfo* time, UInt32* contentId);
    MPR::ErrCd RegisterMP4Content(const MPR::MP4ContentRegistryInfo* info, const char* path,
                                  const MPR::Avi_ContentTimeInfo* time, UInt32* contentId);
    MPR::ErrCd RegisterImportMP4Content(const MPR::Mp4ContentInfo* info, const char* path, UInt8* registered,
                                        UInt32* contentId);
    MPR::ErrCd SetContentsAttributeList(UInt32 count, const UInt32* ids, const MPR::DscContentAttrib* attribs);
    MPR::ErrCd SetContentGpsRepresentativeInfo(UInt32 contentId, const MPR::GpsCommonInfo* common,
                                               const MPR::GpsInfoWithTime* gps);
    MPR::ErrCd RemoveRegisteredContents(UInt32 count, const UInt32* ids, UInt32* burstShotGrpIds);
    MPR::ErrCd FlushAVIndexFile(UInt8* done);
    MPR::ErrCd GetDateCount(UInt32 typeCombi, UInt8 filtering, UInt32 startDate, UInt32 endDate, UInt32* count);
    MPR::ErrCd GetDateCountAndId(UInt32 typeCombi, UInt8 filtering, UInt32 startDate, UInt32 endDate,
                                 UInt32 maxCount, UInt32* count, UInt32* dates);
    MPR::ErrCd GetGrpCategoryCount(UInt32 grpCategory, UInt8 filtering, UInt32* count);
    MPR::ErrCd GetGrpCategoryCountAndId(UInt32 grpCategory, UInt8 filtering, UInt32 startPos, UInt32 maxCount,
                                        UInt32* count, UInt32* folderIds);
    MPR::ErrCd GetContentsCountByType(UInt32 typeCombi, UInt32* count);
    MPR::ErrCd GetFolderAttribute(UInt32 grpCategory, UInt32 folderId, MPR::DscFolderAttrib* attrib);
    MPR::ErrCd GetContentExistBitmap(UInt32 typeCombi, UInt32 folderId, UInt32 tableSize, UInt8* table);
    MPR::ErrCd GetBurstShotGrpCount(UInt32* count);
    MPR::ErrCd GetBurstShotGrpCountAndId(UInt32 startPos, UInt32 maxCount, UInt32* count, UInt32* ids);
    MPR::ErrCd GetContentsCount(UInt32 grpCategory, UInt32 folderId, UInt32 typeCombi, UInt8 filtering,
                                UInt32* count);
    MPR::ErrCd GetContentsCountAndId(UInt32 grpCategory, UInt32 folderId, UInt32 typeCombi, UInt8 filtering,
                                     UInt32 startPos, UInt32 maxCount, UInt32* count, UInt32* ids);
    MPR::ErrCd GetContentsAttributeList(UInt32 count, const UInt32* ids, MPR::DscContentAttrib* attribs);
    MPR::ErrCd GetContentGpsRepresentativeInfo(UInt32 contentId, UInt8* exists, MPR::GpsCommonInfo* common,
                                               MPR::GpsInfoWithTime* gps);
    MPR::ErrCd GetContentThumbnailData(UInt32 contentId, UInt32 size, UInt8* data, UInt8* exists, UInt32* picSize,
                                       UInt32* width, UInt32* height);
    MPR::ErrCd GetContentIdFromDcfNumber(UInt32 typeCombi, UInt32 dcfNumber, UInt32* contentId);
    MPR::ErrCd GetDcfNumberFromContentId(UInt32 count, const UInt32* ids, MPR::DcfNumberInfo* numbers);
    MPR::ErrCd GetContentIdFromEntryId(UInt32 count, const MPR::EntryId* entryIds, UInt32* ids);
    MPR::ErrCd GetEntryIdFromContentId(UInt32 count, const UInt32* ids, MPR::EntryId* entryIds);
    MPR::ErrCd GetBurstShotGrpContentsCount(UInt32 groupId, UInt32* count);
    MPR::ErrCd GetBurstShotGrpContentsCountAndId(UInt32 groupId, UInt32 startPos, UInt32 maxCount, UInt32* count,
                                                 UInt32* ids);
    MPR::ErrCd GetAVIndexStatus(UInt32* status);

    // ---- the script ---------------------------------------------------------------------
    // The result the request (command id or Op) answers with; 0 unless set.
    void SetResult(UInt32 id, MPR::ErrCd result);
    // The completion record of a command (in the core's layout); by default its result
    // word alone, and nothing for NotifyPullOutMedia.
    void SetCompletion(UInt32 eventId, const void* record, UInt32 size);
    // Sends an event (a notification) through the callback point now.
    void RaiseEvent(UInt32 eventId, const void* record, UInt32 size);
    void AddContent(const Content& content);
    std::vector<Content>& Contents() { return m_contents; }
    const std::vector<Request>& Requests() const { return m_requests; }
    void SetAVIndexStatus(UInt32 status) { m_aviStatus = status; }
    void SetNeedSalvageReset(UInt8 value) { m_needSalvageReset = value; }

private:
    MMgrIf(UInt32 handle, const MPR::DscAviMMgrParam& param);
    MPR::ErrCd Result(UInt32 id) const;
    MPR::ErrCd Command(UInt32 id, UInt32 arg0 = 0, const char* text = nullptr);
    void Remember(UInt32 id, UInt32 a0 = 0, UInt32 a1 = 0, UInt32 a2 = 0, UInt32 a3 = 0, const char* text = nullptr);
    const Content* FindContent(UInt32 contentId) const;
    MPR::ErrCd Register(UInt32 id, UInt32 typeCombi, const char* path, const MPR::Avi_ContentTimeInfo* time,
                        UInt32* contentId);
    std::vector<const Content*> Select(UInt32 grpCategory, UInt32 folderId, UInt32 typeCombi) const;

    UInt32 m_handle;
    MPR::DscAviMMgrParam m_param;
    std::string m_device;
    std::string m_prefix;
    Triple m_point = {};  // the callback point (FeaIf's)
    Triple m_app = {};    // the application's triple handed over with it
    std::map<UInt32, MPR::ErrCd> m_results;
    std::map<UInt32, std::vector<UInt8>> m_completions;
    std::vector<Content> m_contents;
    std::vector<Request> m_requests;
    UInt32 m_nextContentId = 1;
    UInt32 m_nextGroupId = 1;
    UInt32 m_aviStatus = 0;
    UInt8 m_needSalvageReset = 0;

    static UInt32 s_serial;
    static Triple s_staticPoint;
    static Triple s_staticApp;
    static UInt32 s_suspendCount;
};
