// AviMMgrIf: the interface object of one AV-index manager (AviMMgr), made together with
// its manager by MMgrIf::NewDscAviMMgr and deleted with it. Requests are forwarded to the
// manager and its codes converted into the media core's; the manager's completions arrive
// on CallbackPointFromAviMMgr, become the interface's events with their own ids and
// records in the shared response area, and reach the client's callback, one delivery at
// a time for all interfaces.
#pragma once

#include "mpr/mmgr/mmgr.h"
#include "mpr/mmgrif/mmgr_if.h"
#include "mpr/mprif/mpr_core_types.h"
#include "mpr/mprif/mpr_def.h"

class AviMMgr;

class AviMMgrIf : public MMgrIf {
public:

    MPR::ErrCd SetCallbackFunc(MMgrCallbackFunc func, unsigned long targetId, void* user) override;
    // Which contents the medium's AV index manages.
    MPR::ErrCd SetContentsManageType(MPR::ManageType type) override;

    // The manager onto another device (3 card, 6 internal flash) while nothing is mounted;
    // the interface then names the new device and prefix.
    MPR::ErrCd ChangeDevice(MPR::DeviceType type, const char* device, const char* prefix) override;
    MPR::ErrCd Mount(const char* driveLetter) override;
    MPR::ErrCd Unmount() override;
    // The AVCHD database of the medium (content type 2).
    MPR::ErrCd Load() override;
    MPR::ErrCd CancelLoad() override;
    MPR::ErrCd Unload() override;
    MPR::ErrCd NotifyPullOutMedia() override;
    MPR::ErrCd GetMovieRemain() override;
    MPR::ErrCd GetFormatTime() override;
    MPR::ErrCd GetInhInfo() override;
    MPR::ErrCd GetMovieInhInfo() override;
    MPR::ErrCd GetMediaInfo() override;
    MPR::ErrCd GetMovieMediaInfo() override;
    MPR::ErrCd GetMp4ContentInfo(const char* internalPath) override;
    MPR::ErrCd GetMp4ContentDetailInfo(const char* internalPath) override;
    MPR::ErrCd GetMovieAttributeInfo(const MPR::EntryId& entryId) override;
    // The manager's recording and playback codec (1 AVCHD, 3 AVC MP4, 4 MPEG-4 MP4).
    MPR::ErrCd SetRecCodecType(MPR::CodecType type) override;
    MPR::ErrCd SetPbCodecType(MPR::CodecType type) override;
    MPR::ErrCd GetAvcHdContentDetailInfo(const MPR::EntryId& entryId) override;
    MPR::ErrCd GetRestoreStatus() override;
    MPR::ErrCd DisposeRestoreStatus() override;
    UInt8 IsNeedSalvageReset() override;
    // A repair's time, from a trial begin and end (event 0x41000010 with the sum).
    MPR::ErrCd GetRepairInfo(MPR::RepairType type) override;
    MPR::ErrCd CancelGetRepairInfo() override;
    // The AV index content services, on the caller's thread.
    MPR::ErrCd AddBurstShotGrp(const MPR::Avi_ContentTimeInfo* time, UInt32* groupId) override;
    MPR::ErrCd BreakupBurstShotGrp(UInt32 groupId) override;
    MPR::ErrCd RegisterDCFContent(const MPR::DCFContentRegistryInfo* info, const char* path, const MPR::Avi_ContentTimeInfo* time, UInt32* contentId) override;
    MPR::ErrCd RegisterImportDCFContent(const MPR::DCFContentRegistryInfo* info, const char* path, const MPR::Avi_ContentTimeInfo* time, UInt32* contentId) override;
    MPR::ErrCd RegisterMP4Content(const MPR::MP4ContentRegistryInfo* info, const char* path, const MPR::Avi_ContentTimeInfo* time, UInt32* contentId) override;
    MPR::ErrCd RegisterImportMP4Content(const MPR::Mp4ContentInfo* info, const char* path, UInt8* registered, UInt32* contentId) override;
    MPR::ErrCd SetContentsAttributeList(UInt32 count, const UInt32* ids, const MPR::DscContentAttrib* attribs) override;
    MPR::ErrCd SetContentGpsRepresentativeInfo(UInt32 contentId, const MPR::GpsCommonInfo* common, const MPR::GpsInfoWithTime* gps) override;
    MPR::ErrCd RemoveRegisteredContents(UInt32 count, const UInt32* ids, UInt32* burstShotGrpIds) override;
    MPR::ErrCd FlushAVIndexFile(UInt8* done) override;
    MPR::ErrCd GetDateCount(UInt32 typeCombi, UInt8 filtering, UInt32 startDate, UInt32 endDate, UInt32* count) override;
    MPR::ErrCd GetDateCountAndId(UInt32 typeCombi, UInt8 filtering, UInt32 startDate, UInt32 endDate, UInt32 maxCount, UInt32* count, UInt32* dates) override;
    MPR::ErrCd GetGrpCategoryCount(UInt32 grpCategory, UInt8 filtering, UInt32* count) override;
    MPR::ErrCd GetGrpCategoryCountAndId(UInt32 grpCategory, UInt8 filtering, UInt32 startPos, UInt32 maxCount, UInt32* count, UInt32* folderIds) override;
    MPR::ErrCd GetContentsCountByType(UInt32 typeCombi, UInt32* count) override;
    MPR::ErrCd GetFolderAttribute(UInt32 grpCategory, UInt32 folderId, MPR::DscFolderAttrib* attrib) override;
    MPR::ErrCd GetContentExistBitmap(UInt32 typeCombi, UInt32 folderId, UInt32 tableSize, UInt8* table) override;
    MPR::ErrCd GetBurstShotGrpCount(UInt32* count) override;
    MPR::ErrCd GetBurstShotGrpCountAndId(UInt32 startPos, UInt32 maxCount, UInt32* count, UInt32* ids) override;
    MPR::ErrCd GetContentsCount(UInt32 grpCategory, UInt32 folderId, UInt32 typeCombi, UInt8 filtering, UInt32* count) override;
    MPR::ErrCd GetContentsCountAndId(UInt32 grpCategory, UInt32 folderId, UInt32 typeCombi, UInt8 filtering, UInt32 startPos, UInt32 maxCount, UInt32* count, UInt32* ids) override;
    MPR::ErrCd GetContentsAttributeList(UInt32 count, const UInt32* ids, MPR::DscContentAttrib* attribs) override;
    MPR::ErrCd GetContentGpsRepresentativeInfo(UInt32 contentId, UInt8* exists, MPR::GpsCommonInfo* common, MPR::GpsInfoWithTime* gps) override;
    MPR::ErrCd GetContentThumbnailData(UInt32 contentId, UInt32 size, UInt8* data, UInt8* exists, UInt32* picSize, UInt32* width, UInt32* height) override;
    MPR::ErrCd GetContentIdFromDcfNumber(UInt32 typeCombi, UInt32 dcfNumber, UInt32* contentId) override;
    MPR::ErrCd GetDcfNumberFromContentId(UInt32 count, const UInt32* ids, MPR::DcfNumberInfo* numbers) override;
    MPR::ErrCd GetContentIdFromEntryId(UInt32 count, const MPR::EntryId* entryIds, UInt32* ids) override;
    MPR::ErrCd GetEntryIdFromContentId(UInt32 count, const UInt32* ids, MPR::EntryId* entryIds) override;
    MPR::ErrCd GetBurstShotGrpContentsCount(UInt32 groupId, UInt32* count) override;
    MPR::ErrCd GetBurstShotGrpContentsCountAndId(UInt32 groupId, UInt32 startPos, UInt32 maxCount, UInt32* count, UInt32* ids) override;
    MPR::ErrCd GetAVIndexStatus(UInt32* status) override;
    // The manager's own figures for the MP4 recorder.
    MPR::ErrCd GetRecLimitSize(UInt32 codec, UInt32 resolution, UInt32 quality, UInt32 audio, UInt64* size) override;
    MPR::ErrCd GetRecAverageRate(UInt32 codec, UInt32 resolution, UInt32 quality, UInt32 audio,
                                 UInt32* rate) override;

    static UInt32 CallbackPointFromAviMMgr(unsigned long targetId, unsigned long eventId, void* msg,
                                           unsigned long msgLen, void* user);

private:
    friend class MMgrIf;  // the factory
    AviMMgrIf();
    ~AviMMgrIf() override;

    AviMMgr* mp_aviMMgr;
};
