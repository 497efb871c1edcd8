// AviCtrl: the AV index control object of one medium, as the AV-index manager holds it.
// Create makes the medium's still-camera AV-index API (avi_DscApi), which the control
// object owns and to which every operation is forwarded unchanged; without one (a control
// object a test derives, or a failed Create) an operation answers ER_NOT_SUPPORTED and the
// AV state is 0. A register built from the medium's folders keeps no burst-shot groups, GPS
// information, thumbnails or attribute changes: those answer ER_NOT_SUPPORTED there. Every operation answers 0 or an AV index result code. The records are the
// media core's (the AV index's carry the same fields); the manager converts the values
// that differ.
#pragma once

#include "mpr/mprif/mpr_core_types.h"
#include "mpr/utils/mpr_types.h"

class avi_DscApi;
struct DscInitParam;

class AviCtrl {
public:
    // AV index result codes.
    static constexpr UInt32 ER_OK = 0, ER_BADARG = 1, ER_INTERNAL = 0x32000002, ER_NOT_SUPPORTED = 0x32000006;

    AviCtrl() = default;
    virtual ~AviCtrl();
    AviCtrl(const AviCtrl&) = delete;
    AviCtrl& operator=(const AviCtrl&) = delete;

    // Makes and initialises the API; the control object keeps it, and enters the AV-index
    // monitor's instance list (which it leaves when destroyed), whatever the result.
    UInt32 Create(const DscInitParam* param);
    // Once per process: the AV index accessor's manager.
    static UInt32 InitAviAcsrMgr();
    // The "AVI" console's test commands and dumps handed to the AV-index monitor (Create and
    // InitAviAcsrMgr do it; avi_ctrl_mon.cpp).
    static void InstallMonitor();
    // Whether the index's import of an MP4 file (RegisterImportMP4Content) takes a file of
    // these details; another is left out without a failure.
    static bool TakesImportMP4Content(const MPR::Mp4ContentInfo& info);
    // Copying between media is not offered here.
    static UInt32 CheckMediaCopySupport() { return ER_NOT_SUPPORTED; }
    avi_DscApi* GetApi() const { return mp_aviDscApi; }

    // ---- the medium (forwarded; ER_NOT_SUPPORTED without an API) ----
    virtual UInt32 DiskLoad();
    virtual UInt32 FlashLoad();
    virtual UInt32 UnloadForFormat(UInt32 formatMode);
    virtual UInt32 Format();
    virtual UInt32 NotifyUnmount();
    virtual UInt32 UnloadForUnmount();
    virtual UInt32 NotifyPullOutMedia();
    virtual UInt32 Detach();
    virtual UInt32 NotifyClearFlashInfo();
    virtual UInt32 NotifyFlashMountInfoUpdate();
    virtual UInt32 SetAviReadOnlyFlag(bool readOnly);
    virtual UInt32 GetInhInfo(UInt32 type, UInt32 inh[10]);
    virtual UInt32 GetFormatTime();
    // The index's repair: its bracket (the manager's repair types 0 to 3), the rescue of a
    // damaged index by its AV state and the rescue's time (forwarded).
    virtual UInt32 BeginRepair(UInt32 mode);
    virtual UInt32 EndRepair();
    virtual UInt32 FormatRescue();
    virtual UInt32 GetFormatRescueTime(UInt32* time);
    // The salvage of an operation the journal found unfinished (forwarded).
    virtual UInt32 BeginSalvage();
    virtual UInt32 EndSalvage();
    virtual UInt32 GetSalvageType(UInt32 kind, UInt32* type, UInt8* needThumbnail, UInt8* needRescue);
    virtual UInt32 SalvageRescue();
    virtual UInt32 DetachForSalvage();
    virtual UInt32 GetSalvageOrderInfo(UInt32 maxCount, UInt32* count, UInt32* contentTypes);
    virtual UInt32 SetAvcHdTvSystem(UInt32 tvSystem);

    // 0 to 8; 1 usable, 7 and 8 usable with reservations.
    virtual UInt32 GetAviState();
    // The medium's movies differ from its index file since the load: its MP4 repair is due.
    virtual bool MoviesDifferFromIndexFile();
    virtual UInt32 FlushAVIndexFile(UInt8*);
    virtual UInt32 BreakupBurstShotGrp(UInt32);
    virtual UInt32 AddBurstShotGrp(const MPR::Avi_ContentTimeInfo*, UInt32*);
    virtual UInt32 GetBurstShotGrpContentsCountAndId(UInt32, UInt32, UInt32, UInt32*, UInt32*);
    virtual UInt32 GetBurstShotGrpContentsCount(UInt32, UInt32*);
    virtual UInt32 GetEntryIdFromContentId(UInt32, const UInt32*, MPR::EntryId*);
    virtual UInt32 GetContentIdFromEntryId(UInt32, const MPR::EntryId*, UInt32*);
    virtual UInt32 GetDcfNumberFromContentId(UInt32, const UInt32*, MPR::DcfNumberInfo*);
    virtual UInt32 GetContentIdFromDcfNumber(UInt32, UInt32, UInt32*);
    virtual UInt32 GetContentThumbnailData(UInt32, UInt32, UInt8*, UInt8*, UInt32*, UInt32*, UInt32*);
    virtual UInt32 GetContentGpsRepresentativeInfo(UInt32, UInt8*, MPR::GpsCommonInfo*, MPR::GpsInfoWithTime*);
    virtual UInt32 GetContentsAttributeList(UInt32, const UInt32*, MPR::DscContentAttrib*);
    // The zero between the type combination and the filtering flag is the AV index's own.
    virtual UInt32 GetContentsCountAndId(UInt32, UInt32, UInt32, UInt32, UInt8, UInt32, UInt32, UInt32*, UInt32*);
    virtual UInt32 GetContentsCount(UInt32, UInt32, UInt32, UInt32, UInt8, UInt32*);
    virtual UInt32 GetBurstShotGrpCountAndId(UInt32, UInt32, UInt32*, UInt32*);
    virtual UInt32 GetBurstShotGrpCount(UInt32*);
    virtual UInt32 GetContentExistBitmap(UInt32, UInt32, UInt32, UInt8*);
    virtual UInt32 GetContentsCountByType(UInt32, UInt32*);
    virtual UInt32 GetGrpCategoryCountAndId(UInt32, void*, UInt8, UInt32, UInt32, UInt32*, UInt32*);
    virtual UInt32 GetGrpCategoryCount(UInt32, void*, UInt8, UInt32*);
    virtual UInt32 GetFolderAttribute(UInt32, UInt32, MPR::DscFolderAttrib*);
    virtual UInt32 GetDateCountAndId(UInt32, UInt32, UInt8, UInt32, UInt32, UInt32, UInt32*, UInt32*);
    virtual UInt32 GetDateCount(UInt32, UInt32, UInt8, UInt32, UInt32, UInt32*);
    virtual UInt32 RemoveRegisteredContents(UInt32, const UInt32*, UInt32*);
    virtual UInt32 SetContentGpsRepresentativeInfo(UInt32, const MPR::GpsCommonInfo*, UInt32 count,
                                                   const MPR::GpsInfoWithTime*);
    virtual UInt32 SetContentsAttributeList(UInt32, const UInt32*, const MPR::DscContentAttrib*);
    virtual UInt32 RegisterImportMP4Content(const MPR::Mp4ContentInfo*, const char*, UInt8*, UInt32*);
    virtual UInt32 RegisterMP4Content(const MPR::MP4ContentRegistryInfo*, const char*, const MPR::Avi_ContentTimeInfo*,
                                      UInt32*);
    virtual UInt32 RegisterImportDCFContent(const MPR::DCFContentRegistryInfo*, const char*,
                                            const MPR::Avi_ContentTimeInfo*, UInt32*);
    virtual UInt32 RegisterDCFContent(const MPR::DCFContentRegistryInfo*, const char*, const MPR::Avi_ContentTimeInfo*,
                                      UInt32*);

    // ---- dubbing onto this medium: the index takes no dubbed contents here (ER_NOT_SUPPORTED) ----
    // A bracket of contents registered together (mode: how the copy registers; value: the
    // first content's); Complete closes it, end set for the copy's last bracket.
    virtual UInt32 DubbingContentRegisterStart(UInt32 mode, UInt32 value);
    // The destination playlist, mark and playlist duration, the copy information blocks and
    // the items of one AVCHD content, and the copy's value.
    virtual UInt32 RegisterAvcHdDubbingContent(UInt32 playList, UInt32 mark, UInt64 playListDuration,
                                               const void* copyInfo2, const void* copyInfo, const void* copyInfo3,
                                               const void* items, UInt32 value);
    // The lists of the content registered last (registration: what its registration gave).
    virtual UInt32 RegisterGpsInfoListDubbing(UInt32 mode, const void* registration, const void* header,
                                              const void* common, const void* entries);
    virtual UInt32 RegisterMarkingInfoListDubbing(UInt32 mode, const void* registration, const void* header,
                                                  const void* marks);
    virtual UInt32 SetDubbingBasicThumbnailData(UInt32 mode, const void* registration, UInt32 value,
                                                const void* thumbnail);
    virtual UInt32 DubbingContentComplete(UInt8 end, UInt32 mode);

private:
    avi_DscApi* mp_aviDscApi = nullptr;
};
