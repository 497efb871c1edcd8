// avi_DscApi: the still-camera AV-index API of one medium (the memory card or the internal
// flash), as its media manager reaches it through its control object: loading, formatting,
// flushing and giving up the medium's index, registering and removing stills and movies,
// and the counts, lists and look-ups the playback side asks. Every public operation passes
// one call frame: the START line, the input record, the argument check, the implementation
// (avi_DscAcsr), the output record, the closing step FinishCall and the END line.
//
// The records are the media core's (MPR::), which carry the fields of the AV index's own in
// the same order. Results are the ER_* codes below.
#pragma once

#include <cstdint>
#include <functional>

#include "avindex/dscapi/avi_dsc_avchd.h"
#include "mpr/mprif/mpr_core_types.h"

class avi_DscAcsr;
class CS_AviAcsr;

// The creation parameters of one medium's API.
struct DscInitParam {
    char prefix[16];        // the access paths' prefix of the medium ("vx:")
    char separator;         // the path separator
    uint32_t deviceType;    // 3 memory card, 5 internal flash
    uint32_t maxContCount;  // contents at most (and the id cache's capacity)
    uint32_t maxFavCount;   // favourite groups, at most 6
    uint32_t maxShareCount; // share-mark groups, at most 6
    uint32_t mainTvSystem;  // 0 NTSC, 1 PAL
    uint8_t contentFlags[5];  // AVCHD, M2PS, DCF, MP4 MPEG-4, MP4 AVC managed (1, 0, 1, 1, 1)
    // The host's way to the medium's files: the device whose drive the file system mounts
    // ("/dev/vx"); empty when the prefix names the drive or the device itself. Access paths
    // that begin with the prefix are the medium's paths behind it.
    char device[16];
    // 1: the medium's register of contents is built from its DCF ("DCIM") and movie
    // ("MP_ROOT") folders at each disk load, and neither the AV index files nor the
    // flash-info journal are used (the media manager's control object, while registrations
    // do not reach the index); 0: the medium's life cycle on the AV index files, the status
    // file and the journal of the flash-info accessor.
    uint8_t scanMedium;
};

// An AVCHD content's attributes (GetAvcHdContentAttribute): its creation time, its second
// time, its duration in milliseconds, whether its video attributes are known, the picture
// size, the pixel aspect ratio (0 4:3, 1 16:9, 3 unknown) and a flag with the value it
// validates (the frame duration).
struct DscAvcHdContentAttrib {
    MPR::ContentTime firstTime;
    MPR::ContentTime secondTime;
    uint32_t duration;
    uint8_t bVideoAttrValid;
    uint32_t width;
    uint32_t height;
    uint32_t pixelAspectRatio;
    uint8_t bValueValid;
    uint32_t value;
};

// A group folder's attributes as the API reads them: the folder's attribute word, its name
// (128 bytes, zero-filled, not terminated when all are used) and its creation time. The media
// manager hands on the time alone (MPR::DscFolderAttrib).
struct AviDscFolderAttrib {
    uint16_t attribute;
    char name[128];
    MPR::ContentTime folderTime;
};

// What a player shows of a content before it plays it (GetPlayThumbnailInfo's record, the
// caller clears it first): whether the index found it, its video size (0 without video
// attributes), the pixel aspect ratio (0 4:3, 1 16:9, 3 unknown; a still always 3), the
// second flag, its creation and second times, its GPS information (when present), its
// duration in milliseconds (0 for a still), the audio code (1 or 3, else 0), the channel
// code (0, 1, 2 or 6) and the recording quality when it is known (the recording start's
// codes 16 to 23, another value 0xFF00).
struct DscPlayThumbnailInfo {
    uint8_t bInfoRead;
    uint32_t videoWidth;
    uint32_t videoHeight;
    uint32_t pixelAspectRatio;
    uint32_t secondFlag;
    uint32_t reserved;
    uint8_t reserved2[48];
    MPR::ContentTime createdTime;
    MPR::ContentTime secondTime;
    uint8_t bGpsPresent;
    uint8_t gpsInfo[124];
    uint32_t duration;
    uint32_t audioCode;
    uint32_t channelCode;
    uint8_t bQualityValid;
    uint32_t recQuality;
};

// A chapter the AVCHD database recorded, as it hands the last two to the salvage of a
// recording cut off: its playlist number (the title less one), its mark, two words of 0, its
// creation time, its duration and its playlist's (90 kHz), and whether it joins the previous
// chapter seamlessly.
struct DscAvcHdCreatedContent {
    uint32_t nPlayListNo;
    uint32_t nMarkId;
    uint32_t reserved[2];
    MPR::ContentTime created;
    uint64_t nDurationTimePTS;
    uint64_t nMplsDurationPTS;
    uint8_t bIsSeamlessFlag;
};

// The GPS common record of an AVCHD registration: the time scale of the entries' time stamps
// (90000) and their count, which the registration cuts to the entries inside the clip.
struct DscAvcHdGpsComInfo {
    uint32_t timeScale;
    uint32_t nInfoCount;
};

class avi_DscApi {
public:
    static constexpr uint32_t ER_OK = 0;
    static constexpr uint32_t ER_BADARG = 1;
    static constexpr uint32_t ER_INTERNAL = 0x32000002;
    static constexpr uint32_t ER_ILLEGAL_SEQUENCE = 0x32000003;
    static constexpr uint32_t ER_KERNEL_CALL = 0x32000004;
    static constexpr uint32_t ER_MALLOC = 0x32000005;
    static constexpr uint32_t ER_NOT_SUPPORTED = 0x32000006;
    static constexpr uint32_t ER_CANCELED = 0x32100001;
    static constexpr uint32_t ER_AVI_FORMAT = 0x32200001;
    static constexpr uint32_t ER_AVI_MEDIUM_FULL = 0x32200002;
    static constexpr uint32_t ER_AVI_TVSYSTEM_NONE = 0x32200003;
    static constexpr uint32_t ER_AVI_SAME_NAME_EXIST = 0x32200004;
    static constexpr uint32_t ER_CANNOT_CREATE = 0x32200005;
    static constexpr uint32_t ER_FAILED = 0x32400001;
    static constexpr uint32_t ER_DRIVE = 0x32400002;
    static constexpr uint32_t ER_MEDIUM = 0x32400003;
    static constexpr uint32_t ER_ACCESS = 0x32400004;
    static constexpr uint32_t ER_UNRECOGNIZED = 0x32400005;
    static constexpr uint32_t ER_DISC_CORRUPT = 0x32400006;
    static constexpr uint32_t ER_WRITE_VERIFY_ERROR = 0x32400007;
    static constexpr uint32_t ER_NO_MEDIUM = 0x32400008;
    // The interface version: the fifth value of every END record.
    static constexpr uint32_t kIfVersion = 910230100;
    // The binary log's module of this API.
    static constexpr uint32_t kLogModule = 205;

    avi_DscApi() = default;
    ~avi_DscApi();
    avi_DscApi(const avi_DscApi&) = delete;
    avi_DscApi& operator=(const avi_DscApi&) = delete;

    // The name of a result code ("ER_AVI_FORMAT"); "UNKNOWN" for another value.
    static const char* ResultName(uint32_t code);

    uint32_t Init(const DscInitParam* param);
    // Once per process (the media core's start).
    static uint32_t InitAviAcsrMgr();

    // ---- the medium ----
    uint32_t DiskLoad();
    uint32_t FlashLoad();
    uint32_t UnloadForFormat(uint32_t formatMode);
    uint32_t Format();
    uint32_t NotifyUnmount();
    uint32_t UnloadForUnmount();
    uint32_t NotifyPullOutMedia();
    uint32_t Detach();
    uint32_t NotifyClearFlashInfo();
    uint32_t NotifyFlashMountInfoUpdate();
    uint32_t SetAvcHdTvSystem(uint32_t tvSystem);
    void SetAviReadOnlyFlag(bool readOnly);
    uint32_t FlushAVIndexFile(uint8_t* done);
    uint32_t GetAviState();
    uint32_t GetInhInfo(uint32_t type, uint32_t inh[10]);
    uint32_t GetFormatTime();
    CS_AviAcsr* GetAviAcsrInstance();

    // ---- registration and removal ----
    uint32_t RegisterDCFContent(const MPR::DCFContentRegistryInfo* info, const char* path,
                                const MPR::Avi_ContentTimeInfo* times, uint32_t* contentId);
    uint32_t RegisterImportDCFContent(const MPR::DCFContentRegistryInfo* info, const char* path,
                                      const MPR::Avi_ContentTimeInfo* times, uint32_t* contentId);
    uint32_t RegisterMP4Content(const MPR::MP4ContentRegistryInfo* info, const char* path,
                                const MPR::Avi_ContentTimeInfo* times, uint32_t* contentId);
    // Whether RegisterImportMP4Content takes a file of these details: a profile read, the
    // camera's own brand among the file's compatible brands, and video in AVC or MPEG-4
    // Visual. Another file is left out of the index (registered 0, ER_OK).
    static bool TakesImportMP4Content(const MPR::Mp4ContentInfo& info);
    uint32_t RegisterImportMP4Content(const MPR::Mp4ContentInfo* info, const char* path, uint8_t* registered,
                                      uint32_t* contentId);
    uint32_t RemoveRegisteredContents(uint32_t count, const uint32_t* ids, uint32_t* results);

    // ---- counts and lists ----
    uint32_t GetContentsCountByType(uint32_t typeCombi, uint32_t* count);
    uint32_t GetContentsCount(uint32_t grpCategory, uint32_t folderId, uint32_t typeCombi, uint32_t sysGroupBit,
                              uint8_t filtering, uint32_t* count);
    uint32_t GetContentsCountAndId(uint32_t grpCategory, uint32_t folderId, uint32_t typeCombi, uint32_t sysGroupBit,
                                   uint8_t filtering, uint32_t startPos, uint32_t maxCount, uint32_t* count,
                                   uint32_t* ids);
    uint32_t GetDateCount(uint32_t typeCombi, uint32_t sysGroupBit, uint8_t filtering, uint32_t startDate,
                          uint32_t endDate, uint32_t* count);
    uint32_t GetDateCountAndId(uint32_t typeCombi, uint32_t sysGroupBit, uint8_t filtering, uint32_t startDate,
                               uint32_t endDate, uint32_t maxCount, uint32_t* count, uint32_t* dates);

    // ---- attributes and look-ups ----
    uint32_t GetContentsAttributeList(uint32_t count, const uint32_t* ids, MPR::DscContentAttrib* attribs);
    uint32_t GetDcfNumberFromContentId(uint32_t count, const uint32_t* ids, MPR::DcfNumberInfo* numbers);
    uint32_t GetContentIdFromDcfNumber(uint32_t typeCombi, uint32_t dcfNumber, uint32_t* contentId);
    uint32_t GetContentExistBitmap(uint32_t typeCombi, uint32_t folderId, uint32_t words, uint32_t* bitmap);
    uint32_t GetFolderAttribute(uint32_t grpCategory, uint32_t folderId, AviDscFolderAttrib* attrib);
    uint32_t GetEntryIdFromContentId(uint32_t count, const uint32_t* ids, MPR::EntryId* entryIds);
    uint32_t GetContentIdFromEntryId(uint32_t count, const MPR::EntryId* entryIds, uint32_t* ids);

    // ---- burst-shot groups and GPS information ----
    // An empty burst-shot group made at the times (their zone the clock's); its id.
    uint32_t AddBurstShotGrp(const MPR::Avi_ContentTimeInfo* times, uint32_t* burstShotGrpId);
    // The representative of the count entries (the first valid fix, else the first void
    // one) kept with the content; entries of which none carries a status keep nothing.
    uint32_t SetContentGpsRepresentativeInfo(uint32_t contentId, const MPR::GpsCommonInfo* common, uint32_t count,
                                             const MPR::GpsInfoWithTime* entries);
    // exists 0 (the other outputs untouched) when the content keeps none.
    uint32_t GetContentGpsRepresentativeInfo(uint32_t contentId, uint8_t* exists, MPR::GpsCommonInfo* common,
                                             MPR::GpsInfoWithTime* entry);
    // The groups of a category (1 DCF folders, 2 favourites, 3 share marks, 4 burst-shot
    // events, 5 the AVCHD contents as one group), paged from the id cache.
    uint32_t GetGrpCategoryCountAndId(uint32_t grpCategory, uint32_t sysGroupBit, uint8_t filtering, uint32_t start,
                                      uint32_t maxCount, uint32_t* count, uint32_t* ids);
    uint32_t GetGrpCategoryCount(uint32_t grpCategory, uint32_t sysGroupBit, uint8_t filtering, uint32_t* count);
    // A burst-shot group dissolved, its contents kept; the members of a group and the groups.
    uint32_t BreakupBurstShotGrp(uint32_t burstShotGrpId);
    uint32_t GetBurstShotGrpContentsCountAndId(uint32_t burstShotGrpId, uint32_t start, uint32_t maxCount,
                                               uint32_t* count, uint32_t* ids);
    uint32_t GetBurstShotGrpContentsCount(uint32_t burstShotGrpId, uint32_t* count);
    uint32_t GetBurstShotGrpCountAndId(uint32_t start, uint32_t maxCount, uint32_t* count, uint32_t* ids);
    uint32_t GetBurstShotGrpCount(uint32_t* count);

    // ---- the AVCHD side (avi_dsc_avchd.cpp) ----
    uint32_t GetAvcHdState(uint32_t* state);
    uint32_t SetAvcHdState(uint32_t state);
    uint32_t BeginMplsFileInfoCheck();
    uint32_t EndMplsFileInfoCheck(uint8_t* consistent);
    uint32_t BeginAviMplsFileInfoLoadForCheck(uint32_t* total);
    uint32_t RunAviMplsFileInfoLoadForCheck(uint32_t count, uint32_t* done);
    uint32_t EndAviMplsFileInfoLoadForCheck();
    uint32_t BeginRealMplsFileInfoLoadForCheck(uint32_t titles, AviAvcHdMplsInfo** records);
    uint32_t RunRealMplsFileInfoLoadForCheck(uint32_t count, uint32_t* done);
    uint32_t EndRealMplsFileInfoLoadForCheck();
    uint32_t BeginAviContentInfoLoad(uint32_t kind, uint32_t* total);
    uint32_t RunAviContentInfoLoad(uint32_t count, uint32_t* done);
    uint32_t EndAviContentInfoLoad();
    uint32_t BeginRealMplsFileInfoLoad(uint32_t titles, AviAvcHdMplsInfo** records);
    uint32_t RunRealMplsFileInfoLoad(uint32_t count, uint32_t* done);
    uint32_t EndRealMplsFileInfoLoad();
    uint32_t GetAviConsistencyTime(uint32_t kind, uint32_t* ms);
    // The repair's bracket (types 0 to 3), on an initialised API around the register's rescue
    // (an API without an implementation answers from the AVCHD record).
    uint32_t BeginRepair(uint32_t kind);
    uint32_t EndRepair();
    // The rescue the AV state asks for (0, 3 to 6: the register built anew from the medium's
    // files, the AV state 1) and its time estimate (the format's in state 0, the rescue's in
    // states 3 to 6, else 0).
    uint32_t FormatRescue();
    uint32_t GetFormatRescueTime(uint32_t* time);
    uint32_t GetInconsistencyMplsFileInfo();
    uint32_t BeginInconsistencyAviAvcHdContentInfoLoad(uint32_t* count);
    uint32_t RunInconsistencyAviAvcHdContentInfoLoad(uint32_t count, uint32_t* done);
    uint32_t EndInconsistencyAviAvcHdContentInfoLoad();
    uint32_t BeginInconsistencyRealAvcHdContentInfoLoad(uint32_t* count);
    uint32_t GetNextInconsistencyRegAvcHdContentId(uint32_t* chapter);
    uint32_t RunInconsistencyRealAvcHdContentInfoLoad(const AviAvcHdContentDetail* detail);
    uint32_t EndInconsistencyRealAvcHdContentInfoLoad();
    uint32_t GetInconsistencyContentInfo(uint32_t kind, uint32_t* removeCount, uint32_t* registerCount);
    uint32_t BeginInconsistencyRegRemove(uint32_t kind, uint32_t* total);
    uint32_t RunInconsistencyRegRemove(uint32_t count, uint32_t* done);
    uint32_t EndInconsistencyRegRemove();
    uint32_t BeginInconsistencyRegister(uint32_t kind, const uint32_t* count);
    uint32_t IsContinueInconsistencyRegister(uint8_t* canContinue);
    // One content the index lacks: infoFlag (0 registers it bare), its creation and
    // modification time (two records), a word not used, its duration in 90 kHz ticks (low
    // word, high word), its content record, the mark id (*pMarkId, taken when markIdFlag is
    // set), gpsFlag handed on, a record and a GPS table not used, and the GPS representative
    // information made from the common record and its entries when gpsRepFlag is set (the
    // flag cleared when no entry carries a fix).
    uint32_t RunInconsistencyAvcHdRegister(uint32_t infoFlag, const MPR::ContentTime* pTimes, uint32_t unused,
                                           uint32_t durationLow, uint32_t durationHigh,
                                           const AviAvcHdContentDetail* pContentInfo, uint8_t markIdFlag,
                                           const uint32_t* pMarkId, uint8_t gpsFlag, const void* record,
                                           const void* gpsTable, uint8_t gpsRepFlag,
                                           const DscAvcHdGpsComInfo* gpsComInfo, const MPR::GpsInfoWithTime* gps);
    uint32_t EndInconsistencyRegister();
    uint32_t GetAvcHdContentCountForRepair(uint32_t* contents, uint32_t* playlistContents);
    uint32_t GetAvcHdRemoveTime(uint32_t* ms);
    uint32_t NotifyDeleteAvcHdContentForRepair();
    uint32_t CancelNotifyDeleteAvcHdContentForRepair();
    uint32_t BeginDeleteAvcHdContentForRepair();
    uint32_t ExecDeleteAvcHdContentForRepair(uint32_t count, uint32_t* done);
    uint32_t EndDeleteAvcHdContentForRepair();
    uint32_t EndSalvage();
    uint32_t BeginSalvage();
    uint32_t GetSalvageType(uint32_t kind, uint32_t* type, uint8_t* needThumbnail, uint8_t* needRescue);
    uint32_t SalvageRescue();
    // The kind of operation the journal's recovery found unfinished (the salvage's numbers)
    // and the rescue it asks for.
    uint32_t GetRecoveryType(uint32_t kind, uint32_t* type, uint8_t* needThumbnail, uint8_t* needRescue);
    uint32_t RecoveryRescue();
    // The two last recorded contents (records of `size` bytes, null when absent); the
    // answers whether each must be registered.
    uint32_t PrepareRegisterAvcHdContent(const void* secondToLast, const void* last, uint32_t size,
                                         uint8_t* needPreLast, uint8_t* needLast);
    uint32_t GetAvcHdContentCountForSalvage(uint32_t* count);
    uint32_t CancelDeleteStartAvcHdContent();
    // The entry an interrupted delete left marked: its entry id, whether it was the last of
    // its playlist and that playlist's number (valid false: the index kept no mark).
    uint32_t PrepareDeleteAvcHdContent(uint32_t entry[3], uint8_t* isLast, uint32_t* playlist, uint8_t* valid);
    // The clip a finished recording created (a DscAvcHdCreatedContent of `size` bytes), with
    // its extension block (its first word its length in bytes, at least 4), the face
    // information (not kept), the GPS common record and its entries in time order (those at
    // or after the clip's end are dropped and the record's count cut to the rest), and the
    // marking records (not kept): registered in the index, which is written with its backup
    // before the call returns.
    uint32_t RegisterAvcHdContent(const void* created, uint32_t size, const void* extension,
                                  const void* faceInfo = nullptr, const void* faces = nullptr,
                                  DscAvcHdGpsComInfo* gpsComInfo = nullptr, const MPR::GpsInfoWithTime* gps = nullptr,
                                  const void* markingComInfo = nullptr, const void* markings = nullptr);
    // A recording begins with the profile it records in (a DscAvcHdRecInfo of `size` bytes):
    // on an initialised API the profile is checked and converted, the recording controller
    // takes it into its next slot, the journal notes the start and the recording is counted
    // in progress; an API without an implementation answers ER_INTERNAL.
    uint32_t RecStartAvcHdContent(const void* profile, uint32_t size);
    // The database chapter of an index content; 1 for a content the index does not hold.
    uint32_t GetAvcHdContentAttribute(uint32_t category, uint32_t groupId, uint32_t contentId, uint32_t* chapter);
    uint32_t DeleteStartAvcHdContent(uint32_t category, uint32_t groupId, uint32_t contentId);
    // The content marked by DeleteStartAvcHdContent goes; the duration left in its playlist.
    uint32_t DeleteAvcHdContent(uint64_t remainingDuration);
    // The index's copy (0), move (1) and playlist delete (2) of a batch of entries: begin,
    // rounds of at most `count`, end.
    uint32_t BeginAvcHdChapterOperation(uint32_t kind, uint32_t first, uint32_t entries);
    uint32_t ExecAvcHdChapterOperation(uint32_t kind, uint32_t count, uint32_t* done);
    uint32_t EndAvcHdChapterOperation(uint32_t kind);
    // The placeholders of the dub salvage and the divide salvage.
    uint32_t GetDubSalvageInfo(uint8_t* need);
    uint32_t GetDivideSalvageInfo(uint8_t* divided);
    // The placeholders of a dubbing: a content's copy information (its record parts and the
    // caller's argument), the build begin and end on a destination's index, and the marks
    // of the contents a difference dubbing copied (with the point it restarts from).
    uint32_t GetAvcHdContentCopyInfo(uint32_t category, uint32_t groupId, uint32_t contentId, void* copyInfo,
                                     void* arg);
    uint32_t BeginAvcHdBuild();
    uint32_t EndAvcHdBuild();
    uint32_t SetAvcHdDubbedContent(uint32_t category, uint32_t groupId, uint32_t contentId, uint32_t count,
                                   const void* restart);
    // The difference dubbing's placeholders: the contents not yet dubbed (the first entry id
    // {category, group, content}, their count, the restart point and whether it is valid),
    // the next of them, and the rest marked as dubbed up to the medium's end.
    uint32_t GetAvcHdDiffDubbingInfo(uint32_t first[3], uint32_t* count, void* restart, uint8_t* restartValid);
    uint32_t GetNextAvcHdDiffDubbingEntry(uint32_t entry[3]);
    uint32_t SetAvcHdDiffDubbedToMediaEnd();
    // Contents of a category (0 all movies, 1 the playlist category) and of one date group.
    uint32_t GetContentCount(uint32_t kind, uint32_t category, uint32_t* count);
    uint32_t GetDateContentCount(uint32_t kind, uint32_t group, uint32_t* count);
    // The cancel hooks of the database's repair: the database stops between the index's
    // batches itself, and the index's steps are not interrupted inside one; they change nothing.
    void SetAvcHdCancel();
    void ClearAvcHdCancel();

    // ---- thumbnails, the movie side's counts and durations, the AVCHD contents' playback
    // information (on the medium's index files; a register of the medium's folders answers
    // ER_INTERNAL), the attribute change, the salvage's detach and order and the play
    // thumbnail (on the index; without it the call frame, then ER_INTERNAL) ----
    uint32_t GetContentThumbnailData(uint32_t contentId, uint32_t size, uint8_t* thumbnail, uint8_t* exists,
                                     uint32_t* pictureSize, uint32_t* width, uint32_t* height);
    uint32_t SetContentsAttributeList(uint32_t count, const uint32_t* ids, const MPR::DscContentAttrib* attribs);
    uint32_t DetachForSalvage();
    uint32_t GetSalvageOrderInfo(uint32_t maxCount, uint32_t* count, uint32_t* contentTypes);
    uint32_t GetBasicThumbnailData(uint32_t kind, const MPR::EntryId* entryId, uint32_t size, uint8_t* exists,
                                   uint32_t* pictureSize, uint8_t* complete, uint8_t* thumbnail, uint32_t* width,
                                   uint32_t* height);
    uint32_t GetPlayThumbnailInfo(uint32_t kind, const MPR::EntryId* entryId, uint32_t size, uint32_t ignored,
                                  uint32_t* state, uint32_t* playlist, void* ignoredOut, uint8_t* thumbnail,
                                  uint32_t* pictureSize, uint32_t* width, uint32_t* height, void* playRecord);
    uint32_t GetFolderCount(uint32_t kind, uint32_t category, uint32_t* count);
    uint32_t GetRemainContentCount(uint32_t kind, uint32_t category, uint32_t* count);
    uint32_t GetDateContentsCountList(uint32_t kind, uint32_t startDate, uint32_t maxCount, uint32_t* counts,
                                      uint32_t* returned);
    uint32_t GetContentDurationList(uint32_t kind, const MPR::EntryId* entryId, uint32_t maxCount, uint32_t* durations,
                                    uint32_t* returned);
    uint32_t GetDateFirstCreationTime(uint32_t kind, uint32_t datePosition, MPR::ContentTime* created);
    uint32_t GetDurationTime(uint32_t kind, const MPR::EntryId* entryId, uint8_t withKind, uint32_t* durationKind,
                             uint64_t* playbackTime);
    uint32_t GetDateDurationTime(uint32_t kind, uint32_t datePosition, uint32_t start, uint32_t count,
                                 uint32_t* duration, uint32_t* counted);
    uint32_t GetContentDuration(uint32_t kind, const MPR::EntryId* entryId, uint8_t withKind, uint32_t* durationKind,
                                uint32_t* duration);
    uint32_t GetPrevAvcHdPbInfo(const MPR::EntryId* entryId, uint8_t* exists, uint32_t* playlist,
                                MPR::EntryId* previous, uint32_t* duration);
    uint32_t GetNextAvcHdPbInfo(const MPR::EntryId* entryId, uint8_t* exists, uint32_t* playlist, MPR::EntryId* next,
                                uint32_t* duration);
    uint32_t GetAvcHdPbInfo(const MPR::EntryId* entryId, uint32_t* playlist, uint32_t* duration);
    // An AVCHD content's playlist number and attributes on the medium's index files.
    uint32_t GetAvcHdContentAttribute(const MPR::EntryId* entryId, uint32_t* playlist, DscAvcHdContentAttrib* attribute);

    // ---- the camcorder's operations: nothing on a still camera's medium (ER_NOT_SUPPORTED,
    // no record, no state touched; the last two answer nothing) ----
    uint32_t GetFaceCount(uint32_t type, uint32_t content, uint32_t value);
    uint32_t GetContentRecInfo(uint32_t type, uint32_t content);
    uint32_t GetContentMarkingInfo(uint32_t type, uint32_t entry, uint32_t value);
    uint32_t IsExistContentGpsInfo();
    uint32_t GetContentGpsInfo();
    uint32_t GetContentMarkingCount();
    uint32_t GetContentMarkingList();
    uint32_t BeginDeletePlayListChapter(uint32_t type);
    uint32_t ExecDeletePlayListChapter(uint32_t count, uint32_t* done, uint32_t* left);
    uint32_t EndDeletePlayListChapter();
    uint32_t BeginCopyChapter(uint32_t type);
    uint32_t ExecCopyChapter(uint32_t count, uint32_t* done, uint32_t* left);
    uint32_t EndCopyChapter();
    uint32_t BeginMoveChapter(uint32_t type);
    uint32_t ExecMoveChapter(uint32_t count);
    uint32_t EndMoveChapter();
    uint32_t GetChapterProtect();
    uint32_t IsDubbingTarget();
    uint32_t RegisterContentForDivide(uint32_t first, uint32_t second);
    uint32_t EndRegisterContentForDivide();
    uint32_t BeginSalvageDivideOriginalChapter();
    uint32_t EndSalvageDivideOriginalChapter();
    uint32_t GetDubbingContentCount(uint32_t value);
    uint32_t GetDubbingContentInfo(uint32_t value);
    uint32_t GetDubbingInterruptPoint(uint32_t value);
    uint32_t SetDubbingContentResult(uint32_t value);
    uint32_t GetDubbingTargetCount(uint32_t value);
    uint32_t EndDubbing(uint32_t value);
    uint32_t GetDubbingMode(uint32_t value);
    uint32_t GetDubbingTotalWriteTime(uint32_t value);
    uint32_t GetDubbingWriteTime(uint32_t value);
    uint32_t GetCamRescueInfo(uint32_t* type);
    void EnterDubbingMode();
    void ExitDubbingMode();
    // The content-copy writers' operations of a camcorder's medium.
    uint32_t DubbingContentRegisterStart(uint32_t mode, uint32_t value);
    uint32_t RegisterGpsInfoListDubbing(uint32_t mode, const void* registration, const void* header,
                                        const void* common, const void* entries);
    uint32_t RegisterMarkingInfoListDubbing(uint32_t mode, const void* registration, const void* header,
                                            const void* marks);
    uint32_t SetDubbingBasicThumbnailData(uint32_t mode, const void* registration, uint32_t value,
                                          const void* thumbnail);
    uint32_t RegisterAvcHdDubbingContent(uint32_t playList, uint32_t mark, uint64_t playListDuration,
                                         const void* copyInfo2, const void* copyInfo, const void* copyInfo3,
                                         const void* items, uint32_t value);

    // The closing step of every operation: the END record (with escalation of a failed
    // changing call into a format error when the status file says an update was open).
    static uint32_t FinishCall(avi_DscAcsr* impl, uint32_t result, bool escalate, uint32_t endCode);

    avi_DscAcsr* GetImpl() const { return mp_impl; }
    // Whether the medium's register is built from its folders (DscInitParam::scanMedium): it
    // keeps no burst-shot groups, GPS information, thumbnails or attribute changes.
    bool ScansMedium() const;
    // Whether the medium's movies differ from its index file since the last load (files added
    // or removed by another device), so that its MP4 repair is due; false without a medium.
    bool MoviesDifferFromIndexFile() const;

private:
    uint32_t RecStartOnIndex(const void* profile, uint32_t size);
    // An AVCHD operation on the medium's index files: the frame (START, input record, the
    // argument check, the implementation's work, END) around `work`.
    bool AvcHdOnIndex() const;
    uint32_t IndexCall(const char* name, uint32_t inCode, uint32_t endCode, bool argumentsGiven,
                       const std::function<uint32_t(avi_DscAcsr&)>& work);

    avi_DscAcsr* mp_impl = nullptr;
};
