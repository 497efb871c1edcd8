// The implementation behind avi_DscApi and its components: the medium status (AviStatus),
// the backup-store parameters (AviNormalBackup), the status file "STAT0000.BIN"
// (AviStatusFileAcsr), the id cache of the last list query (AviDscIdCache), the shared
// conversions, and avi_DscAcsr, which owns them with the private DCF index of the medium and
// the recording content controller of the AVCHD recordings.
//
// On the medium's AV index files (avi_dsc_medium.cpp, avi_dsc_register.cpp) a registration
// or removal changes the index through the accessor and the private DCF index beside it; the
// counts, lists and look-ups read the private DCF index; FlushAVIndexFile writes both inside
// the status file's update cycle. For the media manager's control object
// (DscInitParam::scanMedium) the medium's register of contents is the private DCF index
// alone: a disk load builds it from the medium's DCF folders ("DCIM") and movie folders
// ("MP_ROOT"), so that what is on the card is what the index holds; a rescue the AV state
// asks for builds it so again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "avindex/acsr/avi_acsr.h"
#include "avindex/dscapi/avi_dsc_api.h"
#include "flashbackup/content/cs_rec_controller.h"
#include "flashbackup/content/dcf_prv_file_acsr.h"
#include "mpr/utils/mpr_util_lock.h"

class CS_FlashAcsr;
struct avi_GroupFilter;
struct avi_RepairProfileInfo;

// ---- shared conversions ---------------------------------------------------------------------

namespace AviDscConv {
// Seconds since 1972-01-01 00:00 of a local date-time; INT_ERCD_INVALID_PARAM for a date
// outside 1972-01-01 .. 2108-02-07 or a field out of range.
uint32_t LtmToSeconds(const MPR::ContentTime& t, uint32_t* seconds);
// The date-time of the seconds, time-zone difference 0.
void SecondsToLtm(uint32_t seconds, MPR::ContentTime* t);
// Folder x 10000 + file of an access path ("vx:/DCIM/101VXDCF/DSC00001.JPG": 1010001); 0
// when the path does not end in a DCF folder and file name.
uint32_t DcfNumberFromPath(const char* path);
// The five defined bits of a type combination (0 when none is set).
inline uint32_t TypeMask(uint32_t typeCombi) { return typeCombi & 0x1Fu; }
}  // namespace AviDscConv

// ---- the records handed to the AV index accessor (avi_dsc_conv.cpp) ---------------------------

// An MP4 movie's attributes as the accessor registers them.
struct AviDscAcsrMp4Info {
    uint32_t tvSystem;       // 0 NTSC, 1 PAL
    uint32_t definition;     // 3 VGA, 4 720p, 5 and 6 1080p
    uint32_t quality;
    uint32_t audioCoding;
    uint32_t audioVariant;
    uint32_t aspect;
    uint32_t word;           // 2
    uint32_t tvSystemClass;  // 3 NTSC, 2 PAL
    uint8_t byte1;
    uint32_t codec;
    uint32_t duration;
    uint8_t byte2;
};

// A last-content record of the private DCF index (24 bytes) and the accessor's record of it.
struct AviDscPrvLastContent {
    uint32_t typeBit;
    MPR::ContentTime time;
    uint8_t unused[2];
    uint32_t entryId[2];
};
static_assert(sizeof(AviDscPrvLastContent) == 24, "last-content record");
struct AviDscAcsrLastContent {
    uint32_t kind;  // 0 DCF, 2 AVCHD, 3 L-mode, 4 MP4 MPEG-4, 5 MP4 AVC
    CS_AviDateTime time;
    uint32_t entryId[2];
};

// A date key year x 10000 + month x 100 + day split and joined.
struct AviDscDate {
    uint32_t year;
    uint32_t month;
    uint32_t day;
};

namespace AviDscConv {
// Seconds since 1972-01-01 of a local date-time, td ignored. Never fails: a year before 1972
// gives 0, a moment after 2108-02-07 06:28:15 0xFFFFFFFF, an impossible month or day keeps
// only the year's part and an impossible time of day only the date's part.
uint32_t ConvDateTimeToSecs(const MPR::ContentTime& t, uint32_t* seconds);
// The camera clock's date-time with its zone; ER_OK, or ER_INTERNAL when the clock gives none.
uint32_t GetCurrentDateTime(MPR::ContentTime* t);
// Field-by-field copies into the accessor's records; never fail.
uint32_t CopyDcfContentInfo(const MPR::DCFContentRegistryInfo& in, MPR::DCFContentRegistryInfo* out);
uint32_t CopyLtmFields(const MPR::ContentTime& in, CS_AviDateTime* out);
// The accessor's date-time record into the API's, field by field, its zone as it is.
void CopyDateTimeRecord(const CS_AviDateTime& in, MPR::ContentTime* out);
// Creation, then modification.
uint32_t CopyContentTimeInfo(const MPR::Avi_ContentTimeInfo& in, CS_AviDateTime out[2]);
// Every field is converted; a value outside the accepted set gives INT_ERCD_INVALID_PARAM
// with the other fields filled all the same.
uint32_t ConvMp4ContentInfo(const MPR::MP4ContentRegistryInfo& in, AviDscAcsrMp4Info* out);
// The private index's last-content records in order into the accessor's; a filter with any of
// its four lowest bits set takes only the DCF records. An unknown type bit: INT_ERCD_INTERNAL,
// the records converted so far counted.
uint32_t ConvLastContentInfoList(const AviDscPrvLastContent* in, uint32_t count, uint32_t filter,
                                 AviDscAcsrLastContent* out, uint32_t* outCount);
// The AV index's group kind of a user group: 3 x category (0 favourites, 1 share marks) + type.
uint32_t ConvUsrGrpKind(uint32_t category, uint32_t type, uint32_t* kind);
// 0 and 1 pass; another value INT_ERCD_INVALID_PARAM; no output INT_ERCD_INTERNAL.
uint32_t ConvTvSystem(uint32_t tvSystem, uint32_t* out);
// The medium status's TV system of the main one: 0 NTSC gives 1, 1 PAL gives 2.
uint32_t ConvMainTvSystem(uint32_t mainTvSystem, uint32_t* out);
// 0 full and 1 quick format; another mode INT_ERCD_INTERNAL.
uint32_t ConvFormatMode(uint32_t formatMode, uint32_t* out);
// The accessor's Init record: the prefix, separator, the content flags (AVCHD, M2PS, DCF, 1,
// MP4 MPEG-4, MP4 AVC), the device type (3 or 5, else INT_ERCD_INVALID_PARAM with the rest
// filled), the calling thread and an edit-entry list of 999; the flash-info accessor and the
// owner id are the caller's to add.
uint32_t ConvInitParamToAcsrInit(const DscInitParam& in, CS_AviAcsrInitParam* out);
// Date keys split into their three fields and joined again; no field is checked.
uint32_t ConvDateKeyToDate(uint32_t key, AviDscDate* out);
uint32_t ConvDateToDateKey(const AviDscDate& in, uint32_t* key);
// The AV-index content types 0 DCF, 1 M2PS, 2 AVCHD; another INT_ERCD_INTERNAL.
uint32_t CheckContentKind(uint32_t contentType);
// The flash marks' content type of an API one and back (0 and 2 swap, 1 and 3 stay);
// another value or no output INT_ERCD_INTERNAL.
uint32_t ConvContentTypeToMarkType(uint32_t contentType, uint32_t* markType);
uint32_t ConvMarkTypeToContentType(uint32_t markType, uint32_t* contentType);
// The API's AVCHD state (0, 1, 2) and the flash information's cache word (0 consistent,
// 1 not consistent, 2 not formatted, 3 invalid) both ways; another value INT_ERCD_INTERNAL.
uint32_t ConvAvcHdStateToCache(uint32_t state, uint32_t* cache);
uint32_t ConvCacheToAvcHdState(uint32_t cache, uint32_t* state);
// 90 kHz ticks in milliseconds; a duration past 0xFFFFFFFF ms (a damaged one) saturates.
uint32_t ConvertPtsToMsec(uint64_t ticks);
// A clip's video and audio as the AVCHD database describes them, in the repair profile the
// accessor registers: the frame rates as rate codes (0 23.976, 1 24, 2 25, 3 29.97, 4 50,
// 5 59.94, 6 any other), the picture size, the aspect (4:3, 16:9, 3 other), the audio
// format (0 to 2, 3 read as 2; another INT_ERCD_INTERNAL) and channels. The database's
// record is only read.
uint32_t ConvAvcHdDetailToProfile(const AviAvcHdContentDetail& detail, avi_RepairProfileInfo* profile);
// The type bit of a content kind (0 0x01, 3 0x02, 4 0x04, 5 0x08, 2 0x10); another kind
// INT_ERCD_INVALID_PARAM.
uint32_t ConvKindToTypeBitChecked(uint32_t kind, uint32_t* typeBit);
// The code of a type and kind: type 0 with kind 2 gives 3, with kind 6 4; type 1 gives 1,
// types 2 and 3 give 2; anything else INT_ERCD_INVALID_PARAM.
uint32_t ConvTypeKindToCode(uint32_t type, uint32_t kind, uint32_t* code);
}  // namespace AviDscConv

// ---- GPS records (avi_dsc_gps.cpp) ------------------------------------------------------------

// One stored fix without the per-entry references and map datum (120 bytes).
struct AviDscGpsRecord {
    uint64_t time;
    uint32_t status;  // 0 A, 1 V
    uint8_t bLatitudeValid;
    uint32_t latitudeRef;
    uint16_t latitude[6];
    uint8_t bLongitudeValid;
    uint32_t longitudeRef;
    uint16_t longitude[6];
    uint8_t bAltitudeValid;
    uint32_t altitudeRef;
    uint16_t altitude[2];
    uint8_t bDateStampValid;
    uint16_t year;
    uint8_t month;
    uint8_t day;
    uint8_t bTimeStampValid;
    uint16_t timeStamp[6];
    uint8_t bMeasureModeValid;
    uint32_t measureMode;
    uint8_t bDopValid;
    uint16_t dop[2];
    uint8_t bSpeedValid;
    uint16_t speed[2];
    uint8_t bTrackValid;
    uint16_t track[2];
    uint8_t bImgDirectionValid;
    uint16_t imgDirection[2];
    uint32_t pad;
};
static_assert(sizeof(AviDscGpsRecord) == 120 && offsetof(AviDscGpsRecord, latitude) == 20 &&
                  offsetof(AviDscGpsRecord, altitude) == 60 && offsetof(AviDscGpsRecord, year) == 66 &&
                  offsetof(AviDscGpsRecord, timeStamp) == 72 && offsetof(AviDscGpsRecord, measureMode) == 88 &&
                  offsetof(AviDscGpsRecord, dop) == 94 && offsetof(AviDscGpsRecord, imgDirection) == 112,
              "GPS record");

// A content's GPS representative information as the index keeps it (176 bytes).
struct AviDscGpsRepInfo {
    uint32_t timeScale;
    uint32_t zero0;
    uint64_t baseTime;
    uint32_t count;
    char mapDatum[16];
    uint32_t speedRef;
    uint32_t trackRef;
    uint32_t imgDirectionRef;
    uint32_t zero1;
    uint32_t zero2;
    AviDscGpsRecord representative;
};
static_assert(sizeof(AviDscGpsRepInfo) == 176 && offsetof(AviDscGpsRepInfo, mapDatum) == 20 &&
                  offsetof(AviDscGpsRepInfo, speedRef) == 36 && offsetof(AviDscGpsRepInfo, representative) == 56,
              "GPS representative information");

// What the accessor is handed to store: the information and the converted records.
struct AviDscGpsData {
    AviDscGpsRepInfo info;
    const AviDscGpsRecord* records;
};

// The last representative selection (shared by all media: selections must not overlap).
struct avi_DscAviIf {
    static constexpr uint32_t kFixStatusA = 0x01, kFixSpeed = 0x02, kFixTrack = 0x04, kFixImgDirection = 0x08,
                              kFixMapDatum = 0x10, kFixAll = 0x1F;
    static uint32_t s_nGpsValidFixFlag;
    // representative, speed, track, image direction, map datum
    static uint32_t s_stTrueElCntGps[5];
};

namespace AviDscConv {
constexpr uint32_t kGpsTableCapacity = 100;
// The representative of the entries: the first with status A, else the first with status V;
// hasGps false when no entry carries a status.
uint32_t SelectGpsRepresentative(const MPR::GpsInfoWithTime* entries, uint32_t count, bool* hasGps);
// The information of the entries (count of them); not written when hasGps comes back false.
uint32_t MakeGpsRepresentativeInfo(const MPR::GpsCommonInfo& common, uint32_t count,
                                   const MPR::GpsInfoWithTime* entries, AviDscGpsRepInfo* info, bool* hasGps);
// The entries that carry a status into records; converted is their number.
uint32_t ConvGpsInfoList(const MPR::GpsInfoWithTime* entries, uint32_t count, AviDscGpsRecord* records,
                         uint32_t* converted);
// Records back into entries with the information's common part; a stored reference, status
// or measure mode out of range gives INT_ERCD_INTERNAL.
uint32_t ConvGpsRecordList(const AviDscGpsRepInfo& info, uint32_t count, const AviDscGpsRecord* records,
                           MPR::GpsInfoWithTime* entries, uint32_t* converted);
uint32_t ConvGpsRepresentativeInfo(const AviDscGpsRepInfo& info, MPR::GpsCommonInfo* common,
                                   MPR::GpsInfoWithTime* entry);
}  // namespace AviDscConv

// ---- medium status ----------------------------------------------------------------------------

class AviStatus {
public:
    AviStatus() = default;
    ~AviStatus();
    AviStatus(const AviStatus&) = delete;
    AviStatus& operator=(const AviStatus&) = delete;

    uint32_t Init();
    uint32_t SetDeviceType(uint32_t deviceType);
    uint32_t GetDeviceType();
    void SetManagedFlags(uint8_t avcHd, uint8_t m2ps, uint8_t dcf, uint8_t mp4Mpeg4, uint8_t mp4Avc);
    uint8_t IsManaged(uint32_t type);
    void SetTvSystem(uint32_t tvSystem);
    uint32_t GetTvSystem();
    void SetAviState(uint32_t state);
    uint32_t GetAviState();
    void SetAviStateByKind(uint32_t kind, uint32_t rescueType);
    void ClearAviState();
    // The AV state's sub-state beside it; ClearAviState clears both.
    void SetSubState(uint32_t subState);
    uint32_t GetSubState();
    void IncRecCount(uint32_t type);
    void DecRecCount(uint32_t type);
    uint32_t GetRecCount(uint32_t type);
    void ClearRecCount();
    // The inhibit flags of a content type (0 DCF, 1 M2PS, 2 AVCHD) with the query record's
    // eight counts (AVCHD, M2PS, DCF, three others, AVCHD and M2PS play-list contents).
    uint32_t GetRecInh(uint32_t type, const uint32_t query[8]);
    uint32_t GetPlayInh(uint32_t type, const uint32_t query[8]);
    uint32_t GetDeleteInh(uint32_t type, const uint32_t query[8]);

private:
    uint32_t Inhibit(uint32_t type, const uint32_t query[8], int which);
    uint32_t m_deviceType = 0;
    uint8_t m_managed[5] = {};  // DCF, M2PS, AVCHD, MP4 MPEG-4, MP4 AVC
    uint8_t m_bManagedSet = 0;
    uint32_t m_tvSystem = 0;
    uint32_t m_AviState = 0;
    uint32_t m_subState = 0;
    uint32_t m_recCount[3] = {};  // DCF, M2PS, AVCHD
    MprUtil_Lock* m_pLock = nullptr;
};

class AviNormalBackup {
public:
    uint32_t Load();
    uint32_t GetOwnerId() const { return m_words[0]; }
    uint32_t GetFormatTime(uint32_t deviceType) const { return Triple(0, deviceType); }
    uint32_t GetReserveTime(uint32_t deviceType) const { return Triple(1, deviceType); }
    uint32_t GetFormatRescueTime(uint32_t deviceType) const { return Triple(2, deviceType); }
    uint32_t GetConsistParam1(uint32_t deviceType) const { return Triple(3, deviceType); }
    uint32_t GetConsistParam2(uint32_t deviceType) const { return Triple(4, deviceType); }
    uint32_t GetAvcHdRemoveTime(uint32_t deviceType) const { return Triple(5, deviceType); }
    uint32_t GetConsistParam4(uint32_t deviceType) const { return Triple(6, deviceType); }
    uint32_t GetReserveParam1(uint32_t deviceType) const { return Triple(7, deviceType); }
    uint32_t GetReserveParam2(uint32_t deviceType) const { return Triple(8, deviceType); }
    uint32_t GetRefDate(uint32_t* year, uint32_t* month, uint32_t* day) const;
    uint32_t SetRefDate(uint32_t year, uint32_t month, uint32_t day);

private:
    uint32_t Triple(int index, uint32_t deviceType) const;
    uint32_t m_words[31] = {};  // owner id, nine triples (other, card, flash), reference date
};

// ---- the status file ---------------------------------------------------------------------------

class AviStatusFileAcsr {
public:
    static constexpr uint32_t kVersion = 0x00010000;
    static constexpr uint32_t kFileSize = 20;

    uint32_t SetFilePath(const char* prefix, const char* dirName, char separator);
    void SetReadOnlyFlag(bool readOnly) { m_bReadOnly = readOnly; }
    uint32_t GetStatus(uint32_t* status) const;
    uint32_t GetModificationTime(uint32_t* org, uint32_t* back) const;
    uint32_t IsValidCheckSum(bool* valid) const;
    uint32_t ReadStatusFile(bool* hasData);
    uint32_t IsExistStatusFile(bool* exists);
    uint32_t DeleteStatusFile();
    // The free space is the remaining-space record's second figure (bytes free).
    uint32_t CreateStatusFile(uint32_t status, uint64_t freeBytes, uint32_t org, uint32_t back);
    uint32_t SetStatus(uint32_t status, uint64_t freeBytes, uint32_t org, uint32_t back);
    const char* GetFilePath() const { return m_filePath; }
    // The status file's copy and its path, on the AV-index monitor's message channel.
    void Dump() const;

private:
    uint32_t WriteWords(uint32_t mode);
    uint32_t m_statusFile[5] = {};  // version, status, original time, backup time, sum
    char m_prefix[16] = {};
    char m_dirName[16] = {};
    char m_separator = 0;
    char m_filePath[64] = {};
    bool m_bReadOnly = false;
    CS_AviFindInfo m_findData{};
};

// ---- the id cache ------------------------------------------------------------------------------

// The key of a cached list: the query it answers.
struct AviDscApiInfo {
    uint32_t apiCode;  // 0 other, 1 date list, 2 group categories, 3 contents list, 4 burst groups
    uint32_t typeCombi;
    uint32_t grpCategory;
    uint32_t sysGroupBit;
    uint32_t bRepresentativeFiltering;
    uint32_t startDate;
    uint32_t endDate;
    uint32_t folderId;
};

class AviDscIdCache {
public:
    ~AviDscIdCache();
    // The array for `capacity` ids, made once: INT_ERCD_SEQUENCE the second time (the first
    // kept), INT_ERCD_MALLOC when it cannot be had.
    uint32_t Init(uint32_t capacity);
    uint32_t GetMaxCount() const { return m_maxCount; }
    // A key other than the stored one drops the list.
    void SetApiInfo(const AviDscApiInfo& key);
    void ResetKey() { SetApiInfo(AviDscApiInfo{}); }
    bool IsValid() const { return m_valid; }
    void SetValid() { m_valid = m_ids != nullptr; }
    uint32_t* Ids() { return m_ids; }
    uint32_t* CountRef() { return &m_count; }
    uint32_t Count() const { return m_count; }
    // The ids from position start on: min(max, held - start) of them copied into out, or
    // with no out their number; an invalid list gives 0 ids. INT_ERCD_INVALID_PARAM without
    // a count, INT_ERCD_SEQUENCE before Init.
    uint32_t GetIdList(uint32_t start, uint32_t max, uint32_t* count, uint32_t* out) const;
    // The cache's members on the AV-index monitor's message channel.
    void Dump() const;
    // The list for `key`: kept when the key is the stored one and the list valid, else made
    // by `make(maxCount, &count, ids)`, valid once it answers 0. Its answer (0 when kept).
    template <class Make>
    uint32_t Load(const AviDscApiInfo& key, Make make) {
        SetApiInfo(key);
        if (IsValid()) return 0;
        const uint32_t r = make(m_maxCount, &m_count, m_ids);
        if (r == 0) SetValid();
        return r;
    }

private:
    AviDscApiInfo m_apiInfo{};
    uint32_t* m_ids = nullptr;
    uint32_t m_maxCount = 0;
    uint32_t m_count = 0;
    bool m_valid = false;
};

// ---- the user group table (avi_dsc_usrgrp.cpp) -------------------------------------------------

// A content's membership of a group, as the accessor lists a content's groups and as the
// change lists carry them.
struct AviDscGrpRecord {
    uint32_t kind;        // 0 to 5 user groups (3 x category + type), 6 to 8 a burst-shot group
    uint8_t userGroup;    // 1 a user group, 0 a burst-shot group
    uint32_t number;      // the user group's number, from 1
    uint32_t entryIndex;  // the group entry's index, or the burst-shot group's id
};

// The group attributes asked for a content by a change of its groups.
struct AviDscGrpRequest {
    uint32_t typeBit;       // the content's type bit
    uint32_t favoriteBits;  // bit n: favourite group n + 1
    uint32_t sharemarkBits; // bit n: share-mark group n + 1
    uint32_t burstGroupId;  // 0: none
};

// The AV index's entry indexes of the user groups, per category (0 favourites, 1 share marks)
// and type (0 any content, 1 MP4 MPEG-4, 2 MP4 AVC) in group-number order, with the number of
// groups of each kind the index holds. Position i of a category's three lists holds the
// entries of group i + 1. Every refused operation answers INT_ERCD_INTERNAL and changes
// nothing; errors are logged under 21142.
class AviDscUsrGrpTblMgr {
public:
    AviDscUsrGrpTblMgr() = default;
    ~AviDscUsrGrpTblMgr();
    AviDscUsrGrpTblMgr(const AviDscUsrGrpTblMgr&) = delete;
    AviDscUsrGrpTblMgr& operator=(const AviDscUsrGrpTblMgr&) = delete;

    // The lists' capacity is the larger maximum (at most 6); INT_ERCD_MALLOC when a list
    // cannot be had (state 2 then, as for a maximum above 6).
    uint32_t Init(uint32_t maxFavorites, uint32_t maxSharemarks);
    uint32_t GetState() const { return m_state; }
    uint32_t GetMaxEntryIndex() const { return m_state == 1 ? m_maxEntryIndex : 0; }
    uint32_t Clear();
    uint32_t SetAviCount(uint32_t category, uint32_t type, uint32_t count);
    uint32_t AddAviCount(uint32_t category, uint32_t type, int32_t delta);
    // The smallest of the category's three: the groups the index holds of every type.
    uint32_t GetAviCount(uint32_t category, uint32_t* count);
    uint32_t GetGroupCount(uint32_t category, uint32_t* count);
    uint32_t AppendEntryIndex(uint32_t category, uint32_t type, uint32_t count, const uint32_t* entries);
    uint32_t GetEntryIndex(uint32_t category, uint32_t type, uint32_t position, uint8_t* held, uint32_t* entry);
    uint32_t GetEntryIndexList(uint32_t category, uint32_t start, uint32_t count, uint32_t* entries, uint32_t* got);
    // The entry of the same group as a type-0 entry, in another type.
    uint32_t FindEntryIndex(uint32_t category, uint32_t type, uint32_t type0Entry, uint32_t* entry);
    // The group of a type-0 entry out of all three lists; the later groups move up.
    uint32_t RemoveEntryIndex(uint32_t category, uint32_t type0Entry);
    // The table's members on the AV-index monitor's message channel.
    void Dump() const;

private:
    struct List {
        uint32_t* entryIndex;
        uint32_t aviCount;
        uint32_t cacheCount;
    };
    uint32_t Fail(uint32_t site, uint32_t code);
    bool Usable(uint32_t category, uint32_t type, uint32_t site, uint32_t* result);
    bool Find(uint32_t category, uint32_t type0Entry, uint32_t* position);
    void Release();

    uint32_t m_state = 0;  // 0 not initialised, 1 ready, 2 initialisation failed
    uint32_t m_maxEntryIndex = 0;
    List m_cache[2][3] = {};
};

// ---- the implementation ------------------------------------------------------------------------

class avi_DscAcsr {
public:
    avi_DscAcsr();
    ~avi_DscAcsr();
    avi_DscAcsr(const avi_DscAcsr&) = delete;
    avi_DscAcsr& operator=(const avi_DscAcsr&) = delete;

    // Table kind 0 (the AV index components), 1 (the flash-info accessor), 2 (the recording
    // content controller); a code not in the table, or another kind, gives ER_INTERNAL.
    static uint32_t ConvertErrCd(uint32_t kind, uint32_t code);

    uint32_t GetObjState() const { return m_state; }
    uint32_t Init(const DscInitParam* param);
    uint32_t GetStatus(uint32_t* status, uint32_t* flushStatus);
    // The status file's name of number n ("<prefix><sep>AVF_INFO<sep>STAT000<n>.BIN") in a
    // buffer of `length` bytes, cleared first: each piece goes in as far as the room allows,
    // the last byte kept for the end. The index's folder name failing is its answer.
    uint32_t MakeStatusFileName(uint32_t length, uint32_t number, char* buffer);
    // A failed change while an update was open (status file 1 or 3): the rescue state.
    void EscalateAviState(uint32_t status) { m_pAviStatus->SetAviState(status == 1 ? 3 : 4); }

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
    uint32_t GetAviState() { return m_pAviStatus != nullptr ? m_pAviStatus->GetAviState() : 0; }
    // Whether the register of the last disk load holds movies that differ from the medium's
    // index file (a file added or removed by another device): the MP4 repair is due. It stays
    // true until the repair has imported each added movie and removed each gone one.
    bool MoviesDifferFromIndexFile() const { return !m_notIndexedMovies.empty() || !m_goneMovies.empty(); }
    uint32_t GetInhInfo(uint32_t type, uint32_t inh[10]);
    uint32_t GetFormatTime();
    CS_AviAcsr* GetAviAcsrInstance() { return m_pAviAcsr; }

    uint32_t RegisterDCFContent(const MPR::DCFContentRegistryInfo* info, const char* path,
                                const MPR::Avi_ContentTimeInfo* times, uint32_t* contentId, bool import);
    uint32_t RegisterMP4Content(const MPR::MP4ContentRegistryInfo* info, const char* path,
                                const MPR::Avi_ContentTimeInfo* times, uint32_t* contentId);
    uint32_t RegisterImportMP4Content(const MPR::Mp4ContentInfo* info, const char* path, uint8_t* registered,
                                      uint32_t* contentId);
    uint32_t RemoveRegisteredContents(uint32_t count, const uint32_t* ids, uint32_t* results);
    // The start of an AVCHD recording: the profile checked and converted into the recording
    // controller's next slot and the journal's recording start, the recording counted in
    // progress.
    uint32_t RecStartAvcHdContent(const DscAvcHdRecInfo& info);
    // The clip of a finished recording registered and committed (the index written with its
    // backup); the GPS entries' count is cut to those inside the clip.
    uint32_t RegisterAvcHdContent(const DscAvcHdCreatedContent& created, const void* extension,
                                  DscAvcHdGpsComInfo* gpsComInfo, const MPR::GpsInfoWithTime* gps);
    // A registration refused before it ran: outside the salvage the AV state asks for the
    // salvage and the recording counted at its start is taken back.
    void EndAvcHdRecording(uint32_t result);
    // The repair of the index: its bracket (the repair types 0 to 3), the rescue by the AV
    // state and the rescue's time estimate; the AVCHD contents' removal time.
    uint32_t BeginRepair(uint32_t repairType);
    uint32_t EndRepair();
    uint32_t FormatRescue();
    uint32_t GetFormatRescueTime(uint32_t* time);
    uint32_t GetAvcHdRemoveTime(uint32_t* time);
    // The accessor's answers without an open index: the AVCHD contents and play-list contents
    // of the medium information, and whether the index can take more contents (its size
    // information not full).
    uint32_t GetAvcHdContentCountForRepair(uint32_t* contents, uint32_t* playlistContents);
    uint32_t IsContinueInconsistencyRegister(uint8_t* canContinue);
    // ---- the AVCHD side on the medium's index (avi_dsc_consist.cpp) ----
    // The medium's AVCHD state (0 consistent, 1 not consistent, 2 invalid) in the flash
    // information's cache; nothing cached, or a medium never formatted for AVCHD, is 2.
    uint32_t GetAvcHdState(uint32_t* state);
    uint32_t SetAvcHdState(uint32_t state);
    // The accessor's (mode, sub-mode) of the AV state for the play-list check and the loads:
    // no index (0, 0), a usable one (1, 0), one to rescue (2, the rescue type).
    uint32_t GetLoadMode(uint32_t* mode, uint32_t* subMode);
    // The play-list check and the loads of the repair, each one accessor call.
    uint32_t BeginMplsFileInfoCheck();
    uint32_t EndMplsFileInfoCheck(uint8_t* consistent);
    uint32_t BeginAviMplsFileInfoLoadForCheck(uint32_t* count);
    uint32_t RunAviMplsFileInfoLoadForCheck(uint32_t count, uint32_t* done);
    uint32_t EndAviMplsFileInfoLoadForCheck();
    uint32_t BeginRealMplsFileInfoLoadForCheck(uint32_t titles, void** records);
    uint32_t RunRealMplsFileInfoLoadForCheck(uint32_t count, uint32_t* done);
    uint32_t EndRealMplsFileInfoLoadForCheck();
    uint32_t BeginAviContentInfoLoad(uint32_t contentType, uint32_t* count);
    uint32_t RunAviContentInfoLoad(uint32_t count, uint32_t* done);
    uint32_t EndAviContentInfoLoad();
    uint32_t BeginRealMplsFileInfoLoad(uint32_t titles, void** records);
    uint32_t RunRealMplsFileInfoLoad(uint32_t count, uint32_t* done);
    uint32_t EndRealMplsFileInfoLoad();
    // The estimate of a consistency check in ms (0 when the accessor has none).
    uint32_t GetAviConsistencyTime(uint32_t contentType, uint32_t* time);
    uint32_t GetInconsistencyMplsFileInfo(uint32_t* indexDiff, uint32_t* fileDiff);
    uint32_t GetInconsistencyContentInfo(uint32_t contentType, uint32_t* removeCount, uint32_t* registerCount);
    uint32_t BeginInconsistencyAviAvcHdContentInfoLoad(uint32_t* count);
    uint32_t RunInconsistencyAviAvcHdContentInfoLoad(uint32_t count, uint32_t* done);
    uint32_t EndInconsistencyAviAvcHdContentInfoLoad();
    uint32_t BeginInconsistencyRealAvcHdContentInfoLoad(uint32_t* count);
    uint32_t GetNextInconsistencyRegAvcHdContentId(uint32_t* first, uint32_t* second, uint32_t* third);
    uint32_t RunInconsistencyRealAvcHdContentInfoLoad(uint32_t infoFlag, const MPR::ContentTime times[2],
                                                      uint64_t durationTicks, const void* profile);
    uint32_t EndInconsistencyRealAvcHdContentInfoLoad();
    // The removal and the registration of what the index and the AVCHD database disagree
    // on: Begin writes the start mark and status 1, Run changes the index in memory, End
    // commits it through the journalled commit (or cancels a procedure without a Run).
    uint32_t BeginInconsistencyRegRemove(uint32_t contentType, uint32_t* count);
    uint32_t RunInconsistencyRegRemove(uint32_t count, uint32_t* done);
    uint32_t EndInconsistencyRegRemove();
    uint32_t BeginInconsistencyRegister(uint32_t contentType, uint32_t* count);
    // One clip the index lacks, with its times, its duration in 90 kHz ticks and its
    // profile (the accessor's repair profile record); infoFlag 0 registers it bare. The
    // mark id is *pMarkId when markIdFlag is set; with gpsRepFlag the entries' representative
    // goes with the registration, and the flag is cleared when none carries a fix.
    uint32_t RunInconsistencyAvcHdRegister(uint32_t infoFlag, const MPR::ContentTime times[2], uint64_t durationTicks,
                                           const void* profile, uint8_t markIdFlag = 0,
                                           const uint32_t* pMarkId = nullptr, uint8_t gpsFlag = 0,
                                           uint8_t gpsRepFlag = 0, const DscAvcHdGpsComInfo* gpsComInfo = nullptr,
                                           const MPR::GpsInfoWithTime* gps = nullptr);
    uint32_t EndInconsistencyRegister();
    // The removal of every AVCHD content of the index after the AVCHD database was made
    // anew: the database's format mark, then Begin (the index's format mark, status 1), the
    // batches, End (the journalled commit, the AVCHD state consistent).
    uint32_t NotifyDeleteAvcHdContentForRepair();
    uint32_t CancelNotifyDeleteAvcHdContentForRepair();
    uint32_t BeginDeleteAvcHdContentForRepair();
    uint32_t ExecDeleteAvcHdContentForRepair(uint32_t count, uint32_t* removed);
    uint32_t EndDeleteAvcHdContentForRepair();
    // The salvage of operations a power cut left open in the journal: the kind of salvage a
    // content type needs ({0 none, 1 register the recording's chapters again, 2 finish or
    // cancel a deletion, 5 only the index files}, a thumbnail, a rescue), the content types
    // in the order to salvage them, and the salvage mode with its reset.
    uint32_t GetSalvageType(uint32_t contentType, uint32_t* type, uint8_t* needThumbnail, uint8_t* needRescue);
    uint32_t GetRecoveryType(uint32_t contentType, uint32_t* type, uint8_t* needThumbnail, uint8_t* needRescue);
    uint32_t GetSalvageOrderInfo(uint32_t maxCount, uint32_t* count, uint32_t* contentTypes);
    void SetSalvage(bool on);
    // The index files put right after the first open operation of the journal.
    uint32_t SalvageRescue();
    // The recovery's fallback: a salvage the load asked for (AV state 2) is given up, the
    // recordings in progress forgotten (ER_FAILED); in any other state nothing.
    uint32_t RecoveryRescue();
    // The medium given up for its salvage (the index closed, the private file cleared);
    // always ER_OK.
    uint32_t DetachForSalvage();
    // The journal's last G-rec record's AVCHD content counts (ER_INTERNAL without one).
    uint32_t GetAvcHdContentCountForSalvage(uint32_t* contents, uint32_t* playlistContents);
    // The deletion of one AVCHD content: its start mark (the entry {group, content} kept),
    // its cancel, the salvage's look at a deletion cut off (whether it is to be finished, the
    // content's entry, whether it was its playlist's last chapter and the playlist) and the
    // deletion itself (the playlist's duration left, 90 kHz; 0 when the playlist went too),
    // committed to both property files.
    uint32_t DeleteStartAvcHdContent(uint32_t groupId, uint32_t contentId);
    uint32_t CancelDeleteStartAvcHdContent();
    uint32_t PrepareDeleteAvcHdContent(MPR::EntryId* entry, uint32_t* avcHdEntryId, uint8_t* isLastEntry,
                                       uint32_t* playListNo, uint8_t* isNeedDelete);
    uint32_t DeleteAvcHdContent(uint64_t playListDurationTicks);
    // Which of the last two chapters of a recording cut off the database registers again
    // (null: the database has no such chapter); the marks of chapters the index holds are
    // cancelled, and in the salvage the recording controller is set up for the others.
    uint32_t PrepareRegisterAvcHdContent(const DscAvcHdCreatedContent* preLast, const DscAvcHdCreatedContent* last,
                                         uint8_t* needPreLast, uint8_t* needLast);
    // The repair procedures' link members, for the tests and the monitor.
    uint32_t GetTypeForRepair() const { return m_emTypeForRepair; }
    uint8_t GetEndFlag() const { return m_bEndFlag; }
    uint32_t GetEndErrCd() const { return m_EndErrCd; }
    // Whether the medium's life cycle is on its index files (not the register of the scan).
    bool OnIndex() const { return !m_scanMedium; }

    // AVCHD recordings started and not yet registered.
    uint32_t GetAvcHdRecCount() { return m_pAviStatus != nullptr ? m_pAviStatus->GetRecCount(2) : 0; }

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

    uint32_t GetContentsAttributeList(uint32_t count, const uint32_t* ids, MPR::DscContentAttrib* attribs);
    uint32_t GetDcfNumberFromContentId(uint32_t count, const uint32_t* ids, MPR::DcfNumberInfo* numbers);
    uint32_t GetContentIdFromDcfNumber(uint32_t typeCombi, uint32_t dcfNumber, uint32_t* contentId);
    uint32_t GetContentExistBitmap(uint32_t typeCombi, uint32_t folderId, uint32_t words, uint32_t* bitmap);
    uint32_t GetFolderAttribute(uint32_t grpCategory, uint32_t folderId, AviDscFolderAttrib* attrib);
    uint32_t GetEntryIdFromContentId(uint32_t count, const uint32_t* ids, MPR::EntryId* entryIds);
    uint32_t GetContentIdFromEntryId(uint32_t count, const MPR::EntryId* entryIds, uint32_t* ids);

    // ---- the movie side's counts, durations and playback information, and the thumbnails, on
    // the medium's AV index files (avi_dsc_lists.cpp, avi_dsc_thumbnails.cpp). Kinds 0 DCF,
    // 1 M2PS, 2 AVCHD; an entry id is {0, date-group position, position in it}, both from 1.
    // A register built from the medium's folders keeps none of it: ER_INTERNAL. ----
    // The medium information's AVCHD figures (kind 2, category 0 only): the contents with
    // the recordings in progress, the room for more of them (3,999 at most), the date groups.
    uint32_t GetContentCount(uint32_t kind, uint32_t category, uint32_t* count);
    uint32_t GetRemainContentCount(uint32_t kind, uint32_t category, uint32_t* count);
    uint32_t GetFolderCount(uint32_t kind, uint32_t category, uint32_t* count);
    uint32_t GetDateContentCount(uint32_t kind, uint32_t datePosition, uint32_t* count);
    uint32_t GetDateContentsCountList(uint32_t kind, uint32_t startDate, uint32_t maxCount, uint32_t* counts,
                                      uint32_t* returned);
    uint32_t GetDateFirstCreationTime(uint32_t kind, uint32_t datePosition, MPR::ContentTime* created);
    // Milliseconds summed over contents start .. start + count - 1 of the date group.
    uint32_t GetDateDurationTime(uint32_t kind, uint32_t datePosition, uint32_t start, uint32_t count,
                                 uint32_t* duration, uint32_t* counted);
    // Milliseconds; with withKind also the duration kind (0 to 2), else durationKind unread.
    uint32_t GetContentDuration(uint32_t kind, const MPR::EntryId* entryId, uint8_t withKind, uint32_t* durationKind,
                                uint32_t* duration);
    uint32_t GetContentDurationList(uint32_t kind, const MPR::EntryId* entryId, uint32_t maxCount, uint32_t* durations,
                                    uint32_t* returned);
    // 90 kHz ticks of one content, or of a whole date group (contentId 0xFFFFFFFF), saturating
    // at the largest 64-bit value; groupId 0xFFFFFFFF (the whole medium) is the caller's sum.
    uint32_t GetDurationTime(uint32_t kind, const MPR::EntryId* entryId, uint8_t withKind, uint32_t* durationKind,
                             uint64_t* playbackTime);
    uint32_t GetBasicThumbnailData(uint32_t kind, const MPR::EntryId* entryId, uint32_t size, uint8_t* exists,
                                   uint32_t* pictureSize, uint8_t* complete, uint8_t* thumbnail, uint32_t* width,
                                   uint32_t* height);
    uint32_t GetContentThumbnailData(uint32_t contentId, uint32_t size, uint8_t* thumbnail, uint8_t* exists,
                                     uint32_t* pictureSize, uint32_t* width, uint32_t* height);
    // A content's thumbnail state (0 normal, 1 from the content itself, 2 inconsistent, 3
    // nothing), playlist number, picture (up to size bytes) with the index's thumbnail size,
    // and its play record, filled field by field up to the first value it cannot convert
    // (ER_INTERNAL: a content without stream attributes, a still among them).
    uint32_t GetPlayThumbnailInfo(uint32_t kind, const MPR::EntryId* entryId, uint32_t size, uint32_t* state,
                                  uint32_t* playlist, uint8_t* thumbnail, uint32_t* pictureSize, uint32_t* width,
                                  uint32_t* height, DscPlayThumbnailInfo* record);
    // The AVCHD content before or after an entry in date-group order: exists 0 (the others 0,
    // the out entry untouched) at either end.
    uint32_t GetPrevAvcHdPbInfo(const MPR::EntryId* entryId, uint8_t* exists, uint32_t* playlist,
                                MPR::EntryId* previous, uint32_t* duration);
    uint32_t GetNextAvcHdPbInfo(const MPR::EntryId* entryId, uint8_t* exists, uint32_t* playlist, MPR::EntryId* next,
                                uint32_t* duration);
    uint32_t GetAvcHdPbInfo(const MPR::EntryId* entryId, uint32_t* playlist, uint32_t* duration);
    uint32_t GetAvcHdContentAttribute(const MPR::EntryId* entryId, uint32_t* playlist, DscAvcHdContentAttrib* attribute);

    // ---- burst-shot groups, group categories and GPS information (avi_dsc_gps.cpp) ----
    uint32_t AddBurstShotGrp(const MPR::Avi_ContentTimeInfo* times, uint32_t* burstShotGrpId);
    uint32_t SetContentGpsRepresentativeInfo(uint32_t contentId, const MPR::GpsCommonInfo* common, uint32_t count,
                                             const MPR::GpsInfoWithTime* entries);
    uint32_t GetContentGpsRepresentativeInfo(uint32_t contentId, uint8_t* exists, MPR::GpsCommonInfo* common,
                                             MPR::GpsInfoWithTime* entry);
    // The groups of a category: 1 the DCF folders, 2 and 3 the favourite and share-mark
    // groups (their type-0 entry indexes), 4 the burst-shot events, 5 the AVCHD contents (one
    // group, id 1); 0 and another value ER_BADARG.
    uint32_t GetGrpCategoryCountAndId(uint32_t grpCategory, uint32_t sysGroupBit, uint8_t filtering, uint32_t start,
                                      uint32_t maxCount, uint32_t* count, uint32_t* ids);
    uint32_t GetGrpCategoryCount(uint32_t grpCategory, uint32_t sysGroupBit, uint8_t filtering, uint32_t* count);
    // A burst-shot group dissolved (its members' flags cleared first; they stay registered),
    // and the members of one group and the groups, paged from the id cache (ids null: the
    // number held).
    uint32_t BreakupBurstShotGrp(uint32_t burstShotGrpId);
    uint32_t GetBurstShotGrpContentsCountAndId(uint32_t burstShotGrpId, uint32_t start, uint32_t maxCount,
                                               uint32_t* count, uint32_t* ids);
    uint32_t GetBurstShotGrpCountAndId(uint32_t start, uint32_t maxCount, uint32_t* count, uint32_t* ids);
    // Each content's burst-shot group and representative flag as its record asks (avi_dsc_groups.cpp).
    uint32_t SetContentsAttributeList(uint32_t count, const uint32_t* ids, const MPR::DscContentAttrib* attribs);

    // ---- the medium's AV index files (avi_dsc_medium.cpp, avi_dsc_prv.cpp) ----
    // The flash-info accessor with the medium's journal (none while the register is built
    // from the medium's folders).
    CS_FlashAcsr* GetFlashAcsr() { return m_pFlashAcsr; }
    bool ScansMedium() const { return m_scanMedium; }
    uint8_t GetAllCopyFlagForTests() const { return m_allCopyFlag; }
    // The private DCF file rebuilt from the AV index (its state 3: missing, or another
    // index's); the burst-flag walk's error, else the AVCHD part's, else the clear's.
    uint32_t RebuildDcfPrvFile();
    // The event record of a burst-shot group {creation time, the entry indexes of its event
    // folders of kinds 6, 8 and 7}: from the last one found in the AV index, the private
    // file, or (the private file not ready, or holding the first 5,000 event folders only)
    // the AV index. Found false with 0 when there is none.
    uint32_t GetEventRecord(uint32_t burstShotGrpId, uint32_t slots, uint32_t* creationTime, uint32_t* entries,
                            uint8_t* found, uint8_t* fromPrivateFile);
    uint32_t GetEventRecordFromAvi(uint32_t burstShotGrpId, uint32_t slots, uint32_t* creationTime,
                                   uint32_t* entries, uint8_t* found);
    // The private file loaded and checked against the index when it is in state 1.
    uint32_t PrepareDcfPrvFile();
    DcfPrvFileAcsr* GetDcfPrvFileAcsr() { return m_pDcfPrvFileAcsr; }

    // For the monitor and the tests: the drive root the medium was last loaded from ("A:").
    const char* GetRoot() const { return m_root; }

    // ---- the user group table and the group look-ups around it (avi_dsc_usrgrp.cpp) ----
    AviDscUsrGrpTblMgr* GetUsrGrpTbl() { return m_pUsrGrpTbl; }
    // The six kinds' groups from the index; missing: a category holds fewer than its maximum.
    uint32_t LoadUsrGrpTbl(uint8_t* missing);
    // A new user group (category 2 favourites, 3 share marks) as its three kinds' entries, or
    // the next one's entries brought up to the times; its type-0 entry index.
    uint32_t AddUsrGrp(uint32_t grpCategory, const MPR::Avi_ContentTimeInfo* times, uint32_t* type0Entry);
    // The memberships a content leaves and joins for the groups asked (13 records each at most).
    uint32_t MakeGrpChangeList(const AviDscGrpRequest& request, uint32_t currentCount, const AviDscGrpRecord* current,
                               uint32_t* leaveCount, AviDscGrpRecord leave[13], uint32_t* joinCount,
                               AviDscGrpRecord join[13]);
    // A content's groups as the index lists them, the ones of the table's groups kept.
    // One of the accessor's 44-byte group records of a content in the table's form.
    AviDscGrpRecord ConvContentGroup(const uint8_t* record);
    uint32_t GetContentGrpList(uint32_t contentId, uint32_t* count, AviDscGrpRecord records[13], uint32_t* burstGroupId);
    // A burst-shot group's event record in the private index: its creation time and entries.
    uint32_t FindEventRecord(uint32_t burstGroupId, uint32_t capacity, uint32_t* creationTime, uint32_t* entries,
                             uint8_t* found);
    // A pseudo-random number, never 0.
    uint32_t MakeRandomNumber(uint32_t* number);
    uint8_t GetAllCopyFlag() const { return m_allCopyFlag; }

    // ---- for the console's test commands and dump (avi_dsc_console.cpp) ----
    // Every member and component, on the AV-index monitor's message channel.
    void Dump() const;
    // The status file set to a status directly, with the two property files' times as
    // recorded and the medium's free space; those times. A status file without its path
    // (no medium prepared) or a failed write answers its code.
    uint32_t SetStatusFileNo(uint32_t status, uint32_t* orgModTime, uint32_t* backModTime);
    // The status of the status file's copy in memory.
    uint32_t GetStatusFileNo(uint32_t* status) const;

private:
    // An error record {site, code} of the operation's error code; gives the code back.
    uint32_t Err(uint32_t recordCode, uint32_t site, uint32_t code);
    bool Ready(uint32_t recordCode, uint32_t site, uint32_t* result);
    void ReleaseComponents();
    // The drive of the prefix ("A:" as it is, a device path through its mount) and the
    // private file and status file set up on it.
    uint32_t PrepareMedium();
    uint32_t RebuildFromMedium();
    // The movies of the index file the medium holds (before the register is rebuilt), and
    // the repair's view of them once it is (IndexedAsBefore).
    bool ReadIndexedMovies(std::vector<PrvContentAttribute>* movies);
    uint32_t IndexedAsBefore(const std::vector<PrvContentAttribute>& before);
    uint32_t ScanFolder(const char* top, bool movies, uint32_t* nextId);
    uint32_t RegisterRow(uint32_t dcfNumber, uint32_t typeBit, const MPR::ContentTime& created,
                         uint32_t* contentId);
    uint32_t RemoveSameDcfNumberContents(uint32_t dcfNumber);
    uint32_t CountContents(uint32_t mask, uint32_t* count);
    // The index's contents of the type combination's kinds, by the index's own counters; the
    // sum of the kinds read before a failure, whose code comes back unconverted.
    uint32_t GetContentsCountByTypeCombi(uint32_t typeCombi, uint32_t* count);
    // Whether a contents query of a group is answered by the index at once rather than from
    // the id cache: the index holds no more than the API counts, a user or burst-shot group
    // (categories 2 to 4), stills and their second type asked together or not at all, no
    // system group and no representative filtering.
    uint32_t IsDirectListQuery(uint32_t grpCategory, uint32_t typeCombi, uint32_t sysGroupBit, uint8_t filtering,
                               bool* direct);
    // The contents of the type combination's kinds in the group folders of a user group
    // (its number folderId) or a burst-shot group (its id), counted by the index.
    uint32_t GetGrpContentsCountDirect(uint32_t grpCategory, uint32_t folderId, uint32_t typeCombi, uint32_t* count);
    // The contents of those kinds in a group's folders as the index lists them, oldest first,
    // from the 0-based startPos on, at most maxCount (0: the count alone, ids may be null):
    // over the content limit only those inside the private file's window (up to each type's
    // last content), with a system group only its members, with the filtering only the
    // representatives and the contents of no group.
    uint32_t GetGrpContentsCountAndId(uint32_t grpCategory, uint32_t folderId, uint32_t typeCombi,
                                      uint32_t sysGroupBit, uint8_t filtering, uint32_t startPos, uint32_t maxCount,
                                      uint32_t* count, uint32_t* ids);
    // The folder kinds and folder entries of a user group (categories 2, 3: its number) or a
    // burst-shot event (4: its id), those without a folder left out: ER_BADARG for an event
    // that is not there, ER_INTERNAL when no folder is left. The result is the API's.
    // Whether a contents query of a group is answered by the index at once
    // (IsDirectListQuery); when it is, the id cache's key is set anew. The result is the
    // API's, recorded under recordCode.
    uint32_t DirectContentsQuery(uint32_t recordCode, uint32_t grpCategory, uint32_t folderId, uint32_t typeCombi,
                                 uint32_t sysGroupBit, uint8_t filtering, bool* direct);
    // The contents list of a query into the id cache, unless the cache holds it already: a
    // group's from the index, a date's, a folder's and the AVCHD list from the register.
    // The result is the API's, recorded under recordCode.
    uint32_t LoadContentsList(uint32_t recordCode, uint32_t grpCategory, uint32_t folderId, uint32_t typeCombi,
                              uint32_t sysGroupBit, uint8_t filtering);
    uint32_t GetGrpFolders(uint32_t recordCode, uint32_t grpCategory, uint32_t folderId, uint32_t kinds[3],
                           uint32_t entries[3], uint32_t* folders);
    uint32_t IndexGetContentsCountByType(uint32_t typeCombi, uint32_t* count);
    // A content's burst-shot group and whether it represents it, from the private file's
    // flags and the index's group records of the content.
    uint32_t IndexBurstShotInfo(uint32_t contentId, MPR::DscContentAttrib* attrib);
    // The creation time of a group's folder (category 2 or 3: the user group's type-0
    // folder, 4: the burst-shot group's event folder, another: the index's folder entry 0 of
    // kind 0, whatever the index answers for it); API codes.
    uint32_t IndexGroupFolderAttribute(uint32_t grpCategory, uint32_t folderId, AviDscFolderAttrib* attrib);
    // The common start of a movie-side query: the state, the cached list dropped, the index in
    // memory (unless readIndex is false), the kind (0 to 2) and the entry id's positions (its
    // category 0). False with the API result (its error record written) on a failure.
    bool MovieQueryStart(uint32_t recordCode, uint32_t site, bool readIndex, uint32_t kind,
                         const MPR::EntryId* entryId, CS_AviEntryPos* at, uint32_t* result);
    // The three queries on the medium information's AVCHD figures (GRecInfo): which 0 the
    // contents with the recordings in progress, 1 the room left, 2 the date groups.
    uint32_t GRecQuery(uint32_t recordCode, uint32_t which, uint32_t kind, uint32_t category, uint32_t* count);
    // The AVCHD content before (next false) or after an entry.
    uint32_t AvcHdNeighbour(uint32_t recordCode, bool next, const MPR::EntryId* entryId, uint8_t* exists,
                            uint32_t* playlist, MPR::EntryId* neighbour, uint32_t* duration);
    uint32_t OpenUpdate();  // the update bracket: status 1
    // ---- the medium's life cycle on the AV index files ----
    uint32_t IndexDiskLoad();
    uint32_t IndexFlashLoad();
    uint32_t IndexUnloadForFormat(uint32_t formatMode);
    uint32_t IndexFormat();
    uint32_t IndexNotifyUnmount();
    uint32_t IndexUnloadForUnmount();
    uint32_t IndexNotifyPullOutMedia();
    uint32_t IndexDetach();
    uint32_t IndexNotifyClearFlashInfo();
    uint32_t IndexNotifyFlashMountInfoUpdate();
    uint32_t IndexSetAvcHdTvSystem(uint32_t tvSystem);
    uint32_t IndexFlushAVIndexFile(uint8_t* done);
    uint32_t IndexGetInhInfo(uint32_t type, uint32_t inh[10]);
    uint32_t IndexFormatRescue();
    // The index files' rescue of a kind (AVIRESCUE_TYPE_*) in the journal's rescue bracket,
    // and the rescue of a copy between the two property files that was cut off (status 2).
    uint32_t RescueAVIndexFile(uint32_t rescueType);
    uint32_t RescueInterruptedBackup();
    // The salvage's steps of a recording cut off (avi_dsc_consist.cpp).
    uint32_t FindChapter(const DscAvcHdCreatedContent& chapter, bool* registered);
    uint32_t PrepareRecStartSalvage(uint32_t recProcType, uint32_t slot, const DscAvcHdCreatedContent* chapter,
                                    bool* registered);
    uint32_t PrepareRegisterStartSalvage(uint32_t recProcType);
    uint32_t RestoreRecStartInfo(uint32_t recProcType);
    // The repair procedures' shared steps (avi_dsc_consist.cpp).
    enum class RepairProc { Register, RegRemove };
    uint32_t BeginRepairProc(RepairProc proc, uint32_t recordCode, uint32_t contentType, uint32_t* count);
    uint32_t EndRepairProc(RepairProc proc, uint32_t recordCode);
    // How a failing step of a journalled commit is handled: only noted in the error record,
    // or the update error with the original (3), the backup (4) or the AV state at entry.
    enum class CommitFailure { Noted, Original, Backup, Entry };
    struct CommitPlan {
        uint32_t (CS_FlashAcsr::*backupStart)();  // the backup phase's start mark
        uint32_t (CS_FlashAcsr::*end)();          // the operation's end mark
        CommitFailure originalTime;  // the original's time cached or status 3 written
        CommitFailure bothTimes;     // both times cached or status 0 written
        bool avcHdConsistent;        // the AVCHD state cached consistent after the backup
        // A ready private file written with the index's identity once the original is: it
        // describes the index the operation leaves.
        bool privateFileStamped = false;
    };
    uint32_t JournalledCommit(uint32_t recordCode, const CommitPlan& plan, uint32_t entryState);
    void StampDcfPrvFile(uint32_t recordCode);
    uint32_t CheckRunResult(uint8_t* canceled);
    uint32_t HandleUpdateError(uint32_t code, uint32_t state);
    uint32_t UpdateAviStateBySize();
    uint32_t RestoreOriginalFromBackup();
    uint32_t RestoreBackupFromOriginal();
    uint32_t RunDone(uint32_t result) {
        m_bRunFlag = 1;
        m_emRunErrCd = result;
        return result;
    }
    uint32_t InitIndexComponents(const DscInitParam& param);
    uint32_t LoadAVIndex();
    uint32_t CreateNewAVIndex();
    uint32_t FormatIndexFiles(uint32_t recordCode);
    uint32_t FormatAVIndexFile();
    void ReleaseIndexMedium();
    void MediumCleared();
    // The unmount mark of a medium that goes, unless it was pulled out with an operation open.
    uint32_t MarkMediumUnmounted();
    uint32_t HasSpaceForBackup(bool* room);
    uint32_t GetMediumRemainInfo(uint64_t info[4]);
    uint32_t RecreateStatusFile(bool* usable);
    uint32_t GetInhQueryRecord(uint32_t query[8]);
    uint32_t CheckLoadCache(uint32_t family);
    uint32_t UpdateModTimeInfo(uint32_t kind);
    uint32_t CreateStatusFile(uint32_t status);
    uint32_t DeleteStatusFile();
    // The private file emptied when it is loaded (state 2 or 3); `onMedium` also marks the
    // file read-only again, which a medium pulled out cannot take.
    uint32_t ClearDcfPrvFile(bool onMedium = true);
    uint32_t MakeUniqueId(uint8_t id[4]);
    uint32_t GetIndexIdentity(PrvIdentity* identity);
    void SetSalvageMode(bool on) { m_bIsSalvage = on ? 1 : 0; }
    void ClearSalvageRecInfo();
    void IndexUpdateFailure(uint32_t recordCode, uint32_t site);
    uint32_t IndexUpdateBracket(uint32_t recordCode);
    // The bracket's first two steps (the modification times, the journal's start mark).
    uint32_t IndexUpdateMark(uint32_t recordCode);
    // ---- registration and removal on the AV index (avi_dsc_register.cpp) ----
    bool IndexChangeStart(uint32_t recordCode, uint32_t* result);
    void IndexChangeFailed(uint32_t recordCode, uint32_t site);
    uint32_t IndexChangeFail(uint32_t recordCode, uint32_t site, uint32_t code);
    uint32_t StoreLastContentInfo(uint32_t kind, uint32_t typeBit);
    uint32_t IndexRemoveSameDcfNumberContents(uint32_t dcfNumber);
    uint32_t PrepareRegistration(uint32_t recordCode, const char* path, bool withStatus, uint32_t* state,
                                 uint32_t* number);
    uint32_t AddPrivateRow(uint32_t state, uint32_t number, uint32_t kind, uint32_t typeBit,
                           const MPR::ContentTime* created, uint32_t contentId);
    // The contents out of the index and the private file, a chunk of fewer than 100
    // burst-shot groups at a time; results[i] is the id of a group content i's removal
    // emptied, else 0. Internal codes.
    uint32_t RemoveContents(uint32_t count, const uint32_t* ids, uint32_t* results);
    uint32_t IndexRegisterDCFContent(uint32_t recordCode, const MPR::DCFContentRegistryInfo* info, const char* path,
                                     const MPR::Avi_ContentTimeInfo* times, uint32_t* contentId, bool import);
    uint32_t IndexRegisterMP4Content(uint32_t recordCode, const MPR::MP4ContentRegistryInfo* info, const char* path,
                                     const MPR::Avi_ContentTimeInfo* times, uint32_t* contentId);
    uint32_t IndexRegisterImportMP4Content(uint32_t recordCode, const MPR::Mp4ContentInfo* info, const char* path,
                                           uint8_t* registered, uint32_t* contentId);
    uint32_t IndexRemoveRegisteredContents(uint32_t recordCode, uint32_t count, const uint32_t* ids,
                                           uint32_t* results);
    // The private file's entries of the index's contents of the kinds, each from its start.
    uint32_t BuildDcfPrvFileFromAvi(const uint32_t* kinds, const uint32_t* starts, uint32_t kindCount,
                                    uint32_t limit);
    uint32_t UpdateLastContentInfo(uint32_t typeBit, const CS_AviDateTime& created, const uint32_t entryId[2]);
    uint32_t RebuildDcfPrvAvcHdInfo();
    uint32_t RenewDcfPrvAvcHdPart();
    uint32_t RemoveDuplicateDcfNumbers(bool* removed);
    // The private file ready for a reader (state 2): loaded, rebuilt when it must be.
    uint32_t IndexPrivateReady();
    // The next content id of the register's stand-in registrations: past the private
    // file's largest.
    void TakeNextContentId();
    void UpdateFailure(uint32_t recordCode, uint32_t site);
    uint32_t WriteStatus(uint32_t status);
    uint32_t FreeBytes(uint64_t* freeBytes);
    // The medium's free bytes the status file records: the drive's over a register, the
    // index's remaining-space figures otherwise.
    uint32_t StatusFreeBytes(uint64_t* freeBytes);
    void ReleaseMedium();
    uint32_t GiveUpMedium(uint32_t recordCode, uint32_t site);
    uint32_t PrivateReady();  // the register in use (state 2)
    uint32_t GetBurstShotGrpContentList(uint32_t burstShotGrpId, uint32_t start, uint32_t maxCount, uint32_t* count,
                                        uint32_t* ids);
    uint32_t GetBurstShotGrpList(uint32_t start, uint32_t maxCount, uint32_t* count, uint32_t* ids);
    uint32_t GetGrpCategoryList(uint32_t grpCategory, uint32_t sysGroupBit, uint8_t filtering, uint32_t start,
                                uint32_t maxCount, uint32_t* count, uint32_t* ids);
    // The group categories' listings of the user groups of a table row (0 favourites, 1 share
    // marks), of the events chosen by their contents' system groups, and of the events that
    // pass the representative filtering (all events past the private file's first 5,000).
    uint32_t UsrGrpCategoryList(uint32_t row, uint32_t sysGroupBit, uint8_t filtering, uint32_t start,
                                uint32_t maxCount, uint32_t* count, uint32_t* ids);
    uint32_t PickedEventList(uint32_t sysGroupBit, uint8_t filtering, uint32_t start, uint32_t maxCount,
                             uint32_t* count, uint32_t* ids);
    uint32_t FilteredEventList(uint8_t filtering, uint32_t start, uint32_t maxCount, uint32_t* count, uint32_t* ids);
    // ---- burst-shot groups on the AV index files (avi_dsc_groups.cpp) ----
    uint32_t IndexStillCameraCount(uint64_t* total);
    uint32_t IndexBurstShotLimits(avi_GroupFilter* filters, uint32_t* filterCount, bool* over);
    uint32_t IndexBurstShotGrpContentList(uint32_t burstShotGrpId, uint32_t start, uint32_t maxCount, uint32_t* count,
                                          uint32_t* ids);
    uint32_t IndexBurstShotGrpList(uint32_t start, uint32_t maxCount, uint32_t* count, uint32_t* ids);
    uint32_t IndexSetBurstShotMembership(uint32_t state, uint32_t contentId, const MPR::DscContentAttrib& attrib);

    AviStatus* m_pAviStatus = nullptr;
    uint32_t m_state = 0;  // 0 constructed, 1 ready, 2 failed
    CS_AviAcsr* m_pAviAcsr = nullptr;
    DcfPrvFileAcsr* m_pDcfPrvFileAcsr = nullptr;
    AviDscIdCache* m_pIdCache = nullptr;
    AviDscUsrGrpTblMgr* m_pUsrGrpTbl = nullptr;
    AviStatusFileAcsr* m_pStatusFile = nullptr;
    AviNormalBackup* m_pNormalBackup = nullptr;
    CS_RecController* m_pRecController = nullptr;
    AviDscGpsRecord* m_pGpsTable = nullptr;  // kGpsTableCapacity records, the accessor's work area
    uint8_t m_readOnlyFlag = 0;
    bool m_mediumReadOnly = false;  // the medium takes no writes (SetAviReadOnlyFlag)
    // The load found the status file unusable and the medium took no new one: the status is
    // held in memory alone, and the journal's caches must not stand for the medium.
    bool m_statusInMemoryOnly = false;
    uint32_t m_maxContentCount = 0;
    uint32_t m_maxFavoriteCount = 0;
    uint32_t m_maxSharemarkCount = 0;
    uint8_t m_allCopyFlag = 0;
    uint32_t m_flushStatus = 0;
    uint32_t m_orgModTime = 0;
    uint32_t m_backModTime = 0;
    uint32_t m_nextContentId = 1;
    bool m_registerHeld = false;  // the register of the medium in use is held (a flash load may use it)
    bool m_repairBegun = false;   // between BeginRepair and EndRepair
    // The medium was pulled out (NotifyPullOutMedia) and not loaded since: its unmount keeps
    // the operation the journal holds open, for the salvage at its next mount.
    bool m_pulledOut = false;
    char m_prefix[16] = {};
    char m_device[16] = {};
    char m_separator = '\\';
    char m_root[4] = {};  // the drive the private file and status file are set up on
    // Where the private file and the status file are reached through the file interface: the
    // medium's prefix where the installed file layer serves it, else the drive.
    char m_fileRoot[16] = {};
    PrvIdentity m_identity{};
    // The medium's life cycle on the AV index files.
    CS_FlashAcsr* m_pFlashAcsr = nullptr;
    bool m_scanMedium = false;
    struct EventRecordCache {
        uint32_t creTimeLocalUI32;
        uint32_t entryIndexList[3];  // the event folders of kinds 6, 8 and 7
    } m_eventRecordCache{};
    uint8_t m_bIsSalvage = 0;
    uint8_t m_bRunFlag = 0;
    uint32_t m_emRunErrCd = 0;
    uint32_t m_emTypeForRepair = 3;  // 3: none
    uint8_t m_bEndFlag = 0;
    uint32_t m_EndErrCd = 0;
    uint8_t m_bIsNeedMarkAvchdContentRegReleaseStart = 0;
    uint8_t m_bIsNeedMarkAvcHdContentRegisterStart1 = 0;
    uint8_t m_bIsNeedMarkAvcHdContentRegisterStart2 = 0;
    uint32_t m_nSalvageRecCnt = 1;
    uint32_t m_emRecProcessType1 = 0xffff;
    uint32_t m_emRecProcessType2 = 0xffff;
    uint32_t m_deleteEntryId[2] = {};  // {date group, position} of the AVCHD content being deleted
    // The two file searches of the room check (the original's and the backup's size).
    CS_AviFindInfo m_findOrg{};
    CS_AviFindInfo m_findBack{};
    // DCF numbers of the movies the load's register holds that the medium's index file did
    // not: the MP4 repair's bitmap leaves them out until they are registered (imported).
    std::vector<uint32_t> m_notIndexedMovies;
    // DCF numbers of the movies the medium's index file held whose files are gone: the load
    // registers them again so that the MP4 repair removes them.
    std::vector<uint32_t> m_goneMovies;
};
