// A scripted media manager for the media core's tests: it stands behind the real
// interface base, keeps an AV index in memory that a test seeds, and answers each request
// with the result a test set (by default 0) and the completion record a test set (by
// default the result word alone); every request is remembered with its arguments, and the
// completion goes through the client callback at once, on the requesting thread, before
// the request returns (as a real manager's command thread may).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "mpr/mmgr/mmgr.h"
#include "mpr/mmgrif/mmgr_if.h"

class ScriptMMgrIf : public MMgrIf {
public:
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

    // The manager behind a handle, null when it names none or another kind.
    static ScriptMMgrIf* Of(UInt32 handle) { return dynamic_cast<ScriptMMgrIf*>(MMgrIf::FromHandle(handle)); }
    // The media core's maker (MMgrIf::mp_makeAviMMgr).
    static MPR::ErrCd Make(const DscAviCreateParam* param, MMgrIf** out);

    MPR::ErrCd SetCallbackFunc(MMgrCallbackFunc func, unsigned long targetId, void* user) override;

    MPR::ErrCd SetContentsManageType(MPR::ManageType type) override;
    MPR::ErrCd ChangeDevice(MPR::DeviceType type, const char* device, const char* prefix) override;
    MPR::ErrCd Mount(const char driveLetter[4]) override;
    MPR::ErrCd Unmount() override;
    MPR::ErrCd Load() override;
    MPR::ErrCd CancelLoad() override;
    MPR::ErrCd Unload() override;
    MPR::ErrCd NotifyPullOutMedia() override;
    MPR::ErrCd GetRestoreStatus() override;
    MPR::ErrCd DisposeRestoreStatus() override;
    MPR::ErrCd GetFormatTime() override;
    MPR::ErrCd GetMovieRemain() override;
    MPR::ErrCd GetInhInfo() override;
    MPR::ErrCd GetMovieInhInfo() override;
    MPR::ErrCd GetMediaInfo() override;
    MPR::ErrCd GetMovieMediaInfo() override;
    MPR::ErrCd GetRepairInfo(MPR::RepairType type) override;
    MPR::ErrCd CancelGetRepairInfo() override;
    UInt8 IsNeedSalvageReset() override;
    MPR::ErrCd GetMp4ContentInfo(const char* internalPath) override;
    MPR::ErrCd GetMp4ContentDetailInfo(const char* internalPath) override;
    MPR::ErrCd GetMovieAttributeInfo(const MPR::EntryId& entryId) override;
    MPR::ErrCd GetAvcHdContentDetailInfo(const MPR::EntryId& entryId) override;
    MPR::ErrCd SetRecCodecType(MPR::CodecType type) override;
    MPR::ErrCd SetPbCodecType(MPR::CodecType type) override;

    // The AV index.
    MPR::ErrCd AddBurstShotGrp(const MPR::Avi_ContentTimeInfo* time, UInt32* groupId) override;
    MPR::ErrCd BreakupBurstShotGrp(UInt32 groupId) override;
    MPR::ErrCd RegisterDCFContent(const MPR::DCFContentRegistryInfo* info, const char* path,
                                  const MPR::Avi_ContentTimeInfo* time, UInt32* contentId) override;
    MPR::ErrCd RegisterImportDCFContent(const MPR::DCFContentRegistryInfo* info, const char* path,
                                        const MPR::Avi_ContentTimeInfo* time, UInt32* contentId) override;
    MPR::ErrCd RegisterMP4Content(const MPR::MP4ContentRegistryInfo* info, const char* path,
                                  const MPR::Avi_ContentTimeInfo* time, UInt32* contentId) override;
    MPR::ErrCd RegisterImportMP4Content(const MPR::Mp4ContentInfo* info, const char* path, UInt8* registered,
                                        UInt32* contentId) override;
    MPR::ErrCd SetContentsAttributeList(UInt32 count, const UInt32* ids, const MPR::DscContentAttrib* attribs) override;
    MPR::ErrCd SetContentGpsRepresentativeInfo(UInt32 contentId, const MPR::GpsCommonInfo* common,
                                               const MPR::GpsInfoWithTime* gps) override;
    MPR::ErrCd RemoveRegisteredContents(UInt32 count, const UInt32* ids, UInt32* burstShotGrpIds) override;
    MPR::ErrCd FlushAVIndexFile(UInt8* done) override;
    MPR::ErrCd GetDateCount(UInt32 typeCombi, UInt8 filtering, UInt32 startDate, UInt32 endDate, UInt32* count) override;
    MPR::ErrCd GetDateCountAndId(UInt32 typeCombi, UInt8 filtering, UInt32 startDate, UInt32 endDate,
                                 UInt32 maxCount, UInt32* count, UInt32* dates) override;
    MPR::ErrCd GetGrpCategoryCount(UInt32 grpCategory, UInt8 filtering, UInt32* count) override;
    MPR::ErrCd GetGrpCategoryCountAndId(UInt32 grpCategory, UInt8 filtering, UInt32 startPos, UInt32 maxCount,
                                        UInt32* count, UInt32* folderIds) override;
    MPR::ErrCd GetContentsCountByType(UInt32 typeCombi, UInt32* count) override;
    MPR::ErrCd GetFolderAttribute(UInt32 grpCategory, UInt32 folderId, MPR::DscFolderAttrib* attrib) override;
    MPR::ErrCd GetContentExistBitmap(UInt32 typeCombi, UInt32 folderId, UInt32 tableSize, UInt8* table) override;
    MPR::ErrCd GetBurstShotGrpCount(UInt32* count) override;
    MPR::ErrCd GetBurstShotGrpCountAndId(UInt32 startPos, UInt32 maxCount, UInt32* count, UInt32* ids) override;
    MPR::ErrCd GetContentsCount(UInt32 grpCategory, UInt32 folderId, UInt32 typeCombi, UInt8 filtering,
                                UInt32* count) override;
    MPR::ErrCd GetContentsCountAndId(UInt32 grpCategory, UInt32 folderId, UInt32 typeCombi, UInt8 filtering,
                                     UInt32 startPos, UInt32 maxCount, UInt32* count, UInt32* ids) override;
    MPR::ErrCd GetContentsAttributeList(UInt32 count, const UInt32* ids, MPR::DscContentAttrib* attribs) override;
    MPR::ErrCd GetContentGpsRepresentativeInfo(UInt32 contentId, UInt8* exists, MPR::GpsCommonInfo* common,
                                               MPR::GpsInfoWithTime* gps) override;
    MPR::ErrCd GetContentThumbnailData(UInt32 contentId, UInt32 size, UInt8* data, UInt8* exists, UInt32* picSize,
                                       UInt32* width, UInt32* height) override;
    MPR::ErrCd GetContentIdFromDcfNumber(UInt32 typeCombi, UInt32 dcfNumber, UInt32* contentId) override;
    MPR::ErrCd GetDcfNumberFromContentId(UInt32 count, const UInt32* ids, MPR::DcfNumberInfo* numbers) override;
    MPR::ErrCd GetContentIdFromEntryId(UInt32 count, const MPR::EntryId* entryIds, UInt32* ids) override;
    MPR::ErrCd GetEntryIdFromContentId(UInt32 count, const UInt32* ids, MPR::EntryId* entryIds) override;
    MPR::ErrCd GetBurstShotGrpContentsCount(UInt32 groupId, UInt32* count) override;
    MPR::ErrCd GetBurstShotGrpContentsCountAndId(UInt32 groupId, UInt32 startPos, UInt32 maxCount, UInt32* count,
                                                 UInt32* ids) override;
    MPR::ErrCd GetAVIndexStatus(UInt32* status) override;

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
    // The manager behind the interface: its path prefix, and no file access of its own.
    MMgr* GetMMgr() override { return &m_mmgr; }

private:
    class Manager : public MMgr {
    public:
        void SetPrefix(const char* prefix);
        MMgrGlobal::ErrCd SetCallbackFunc(MMgrCallbackFunc, unsigned long, void*) override { return MMgrGlobal::ER_OK; }
        MMgrGlobal::ErrCd ClearCallbackFunc() override { return MMgrGlobal::ER_OK; }
        MMgrGlobal::ErrCd SetFeaCallbackFunc(MMgrCallbackFunc, unsigned long, void*) override { return MMgrGlobal::ER_OK; }
        MMgrGlobal::ErrCd ClearFeaCallbackFunc() override { return MMgrGlobal::ER_OK; }
    };

    ScriptMMgrIf() = default;
    MPR::ErrCd Result(UInt32 id) const;
    MPR::ErrCd Command(UInt32 id, UInt32 arg0 = 0, const char* text = nullptr);
    void Remember(UInt32 id, UInt32 a0 = 0, UInt32 a1 = 0, UInt32 a2 = 0, UInt32 a3 = 0, const char* text = nullptr);
    const Content* FindContent(UInt32 contentId) const;
    MPR::ErrCd Register(UInt32 id, UInt32 typeCombi, const char* path, const MPR::Avi_ContentTimeInfo* time,
                        UInt32* contentId);
    std::vector<const Content*> Select(UInt32 grpCategory, UInt32 folderId, UInt32 typeCombi) const;

    std::map<UInt32, MPR::ErrCd> m_results;
    std::map<UInt32, std::vector<UInt8>> m_completions;
    std::vector<Content> m_contents;
    std::vector<Request> m_requests;
    UInt32 m_nextContentId = 1;
    UInt32 m_nextGroupId = 1;
    UInt32 m_aviStatus = 0;
    UInt8 m_needSalvageReset = 0;
    Manager m_mmgr;

};
