// The play-list cache: the date window and the contents window of the medium's AV index,
// the conversions between the server's codec types and the index's type combinations, and
// the current content's store.
#include "mprsrv/src/play/mprsrv_playlist.h"

#include <atomic>
#include <cstring>
#include <new>

#include "app/core/cmn.h"
#include "mprsrv/src/cmn/mprsrv_log.h"
#include "mprsrv/src/cmn/mprsrv_mprctrl.h"
#include "mprsrv/src/mediadb/mprsrv_mediadb.h"
#include "mprsrv/src/play/mprsrv_playlist_lock.h"
#include "mprsrv/src/play/mprsrv_playparam.h"
#include "platform/sys/sys.h"

// Keeps two windows of the AV index in memory, a run of dates and a run of one date's contents,
// with g_mprsrvMediaInfo and g_mprsrvDateInfo telling which sequence numbers they hold. Look-ups
// test a number and the codec filter against a window and rebuild it from the index on a miss. The
// date window has to be built first, because the contents window takes its date and preceding
// counts from it. MprsrvPlayListLock guards the windows, while the current content has its own
// semaphore and is mirrored in the backup store. Index calls go through an exchangeable function
// table.
MprsrvMediaInfo g_mprsrvMediaInfo = {};
MprsrvDateList g_mprsrvDateList = {};
MprsrvDateInfo g_mprsrvDateInfo = {};
// One entry longer than the window; the builders ask the index for at most
// MPRSRV_CONTENTS_LIST_MAX ids.
uint32_t g_mprsrvContentsList[MPRSRV_CONTENTS_LIST_MAX + 1] = {};
MprsrvCurrentInfo g_mprsrvCurrentInfo = {};
// Its codecType is the filter the windows are built with and compared against, so changing it
// makes both windows miss without clearing them.
MprsrvIntData g_mprsrvIntData = {};

namespace {

constexpr int32_t kCurrentSem = 154;
constexpr uint32_t kUnset = 0xFFFFFFFF;
constexpr uint32_t kNoAvi = 3;  // the AV index's "not created"
// A full block plus the first date of the next one, which is where the following fetch starts. The
// date array therefore needs MPRSRV_DATE_LIST_MAX + 1 entries.
constexpr uint32_t kDateFetch = MPRSRV_DATE_LIST_MAX + 1;
constexpr uint32_t kGrpDate = 0;
constexpr uint32_t kGrpAvchdRecOrder = 5;
constexpr uint32_t kTypeCombiAvchd = 16;

uint32_t no_date_count(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t*) { return kNoAvi; }
uint32_t no_date_ids(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t*, uint32_t*) {
    return kNoAvi;
}
uint32_t no_count(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t*) { return kNoAvi; }
uint32_t no_ids(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t*, uint32_t*) {
    return kNoAvi;
}
uint32_t no_count_by_type(uint32_t, uint32_t, uint32_t*) { return kNoAvi; }
uint32_t no_attributes(uint32_t, uint32_t, const uint32_t*, DscContentAttrib*) { return kNoAvi; }
uint32_t no_entries(uint32_t, uint32_t, const uint32_t*, MPR::EntryId*) { return kNoAvi; }
uint32_t no_content_ids(uint32_t, uint32_t, const MPR::EntryId*, uint32_t*) { return kNoAvi; }
const MprsrvPlayListAvi kNoIndex = {no_date_count, no_date_ids,   no_count,   no_ids,
                                    no_count_by_type, no_attributes, no_entries, no_content_ids};
// Holds a pointer, not a copy: an installed table has to stay alive for as long as it may be
// called. It starts at kNoIndex and a null argument puts that back, so avi() can dereference
// without a test.
std::atomic<const MprsrvPlayListAvi*> s_avi{&kNoIndex};

using mprsrv_pl::avi_fail;
using mprsrv_pl::fail;
using mprsrv_pl::kPlayFile;
using mprsrv_pl::mmgr;
using mprsrv_pl::written;
const MprsrvPlayListAvi& avi() { return *s_avi.load(); }

// The content count of a date under a type combination; 0 on failure (result out).
uint32_t date_contents(uint32_t mmgrId, uint32_t date, uint32_t typeCombi, uint32_t* result) {
    uint32_t count = 0;
    *result = avi().getContentsCount(mmgrId, kGrpDate, date, typeCombi, 0, &count);
    // A date without contents gives 0 as well, so a caller has to look at result to tell the two
    // apart.
    return *result == 0 ? count : 0;
}

}  // namespace

// ---- the lock of the cache ---------------------------------------------------------------------

namespace {
sys::Mutex s_cache_mutex;
// Counts per task, which makes the lock re-entrant. mprsrv_GetDateFromDateSeqNo holds it and calls
// mprsrv_MakeDateListAndSetInfo, which takes it again: the depth goes 1, 2, 1, 0 and the mutex is
// locked and unlocked once.
thread_local uint32_t t_cache_depth = 0;  // how often this task holds the lock
}  // namespace

MprsrvPlayListLock::MprsrvPlayListLock() {
    if (t_cache_depth++ == 0) s_cache_mutex.lock();
}

// Has to run on the task that constructed the lock, since another task would count down its own
// depth.
MprsrvPlayListLock::~MprsrvPlayListLock() {
    if (--t_cache_depth == 0) s_cache_mutex.unlock();
}

// ---- the index ---------------------------------------------------------------------------------

void mprsrv_SetPlayListAvi(const MprsrvPlayListAvi* index) { s_avi.store(index != nullptr ? index : &kNoIndex); }
const MprsrvPlayListAvi& mprsrv_PlayListAvi() { return avi(); }

// Folds the index's results into the server's: 4 stays recognisable as MPRSRV_PL_INVALID, any
// other failure, kNoAvi included, becomes MPRSRV_PL_ERR.
int32_t mprsrv_ConvAviResult(uint32_t result) {
    if (result == 0) return MPRSRV_PL_OK;
    return result == 4 ? MPRSRV_PL_INVALID : MPRSRV_PL_ERR;
}

// ---- conversions -------------------------------------------------------------------------------

int32_t mprsrv_CodecType2typeCombi(uint32_t codecType, uint32_t* typeCombi) {
    // The combinations add up as bits: MIX is 24, that is AVCHD's 16 plus AVCMP4's 8, and does not
    // include MPEG4MP4's 4. An unknown codec type leaves typeCombi unwritten.
    switch (codecType) {
    case MPRSRV_CODEC_TYPE_AVCHD: *typeCombi = 16; return 0;
    case MPRSRV_CODEC_TYPE_AVCMP4: *typeCombi = 8; return 0;
    case MPRSRV_CODEC_TYPE_MIX: *typeCombi = 24; return 0;
    case MPRSRV_CODEC_TYPE_MPEG4MP4: *typeCombi = 4; return 0;
    default:
        mprsrv_Log(0, "  mprsrv_CodecType2typeCombi() Unknown param : 0x%X", codecType);
        return MPRSRV_PL_ERR;
    }
}

// The inverse of mprsrv_CodecType2typeCombi, exact values only: a sum such as 12 is refused.
// Unlike there, the output is set to 0 on failure.
int32_t mprsrv_ConvMprCodecTypeToSrv(uint32_t typeCombi, uint32_t* codecType) {
    switch (typeCombi) {
    case 4: *codecType = MPRSRV_CODEC_TYPE_MPEG4MP4; return 0;
    case 8: *codecType = MPRSRV_CODEC_TYPE_AVCMP4; return 0;
    case 16: *codecType = MPRSRV_CODEC_TYPE_AVCHD; return 0;
    case 24: *codecType = MPRSRV_CODEC_TYPE_MIX; return 0;
    default:
        *codecType = 0;
        mprsrv_Log(0, "  !!!mprsrv_ConvMprCodecTypeToSrv Unknown type : 0x%X!!!", typeCombi);
        return MPRSRV_PL_ERR;
    }
}

// The input here is a plain number from 0 to 2, not a bit combination, and has no value for MIX.
// An unknown number leaves codecType unwritten.
int32_t mprsrv_MprMovCodecType2codecType(uint32_t mprType, uint32_t* codecType) {
    switch (mprType) {
    case 0: *codecType = MPRSRV_CODEC_TYPE_AVCMP4; return 0;
    case 1: *codecType = MPRSRV_CODEC_TYPE_MPEG4MP4; return 0;
    case 2: *codecType = MPRSRV_CODEC_TYPE_AVCHD; return 0;
    default:
        mprsrv_Log(0, "  mprsrv_MprMovCodecType2codecType() Unknown param : 0x%X", mprType);
        return MPRSRV_PL_ERR;
    }
}

// Takes the same 0 to 2 numbering straight to the index's combination, with the same outcome as
// converting to the server's codec type first: 0 gives AVCMP4 and so 8. A failure is not logged
// here.
int32_t mprsrv_ConvMovCodec2AviType(uint32_t mprType, uint32_t* typeCombi) {
    switch (mprType) {
    case 0: *typeCombi = 8; return 0;
    case 1: *typeCombi = 4; return 0;
    case 2: *typeCombi = 16; return 0;
    default: return MPRSRV_PL_ERR;
    }
}

// Kinds 0 and 2 share flag 1, and just kind 1 gives 0. An unknown kind is reported as an error but
// still sets the flag to 1, so the output is defined in every case.
int32_t mprsrv_ConvFileSrvProtect2MprProtectInfo(uint32_t kind, uint32_t* flag) {
    switch (kind) {
    case 1: *flag = 0; return 0;
    case 0:
    case 2: *flag = 1; return 0;
    default:
        mprsrv_Log(0, "!!! mprsrv_ConvFileSrvProtect2MprProtectInfo ERROR  unknown type:0x%X !!!", kind);
        *flag = 1;
        return MPRSRV_PL_ERR;
    }
}

// Packs the date into decimal digits, so that comparing the numbers compares the dates: 7 March
// 2009 becomes 20090000 + 300 + 7 = 20090307.
int32_t mprsrv_AviTLtm2Uint32(const ContentTime* time, uint32_t* date) {
    *date = uint32_t(time->year) * 10000 + uint32_t(time->month) * 100 + time->day;
    return 0;
}

uint32_t mprsrv_SupportedCodecMask() {
    uint32_t set = mprsrv_GetSupportedCodecSet();
    // Rotates the three low bits into another order: bit 0 goes to bit 1, bit 1 to bit 2 and bit 2
    // to bit 0; higher bits are dropped. A set of 5 gives 2 | 1 = 3.
    return ((set & 1u) << 1) | ((set & 2u) << 1) | ((set & 4u) >> 2);
}

// ---- the current content's store and the clears ------------------------------------------------

int32_t mprsrv_SetCurrentInfo(uint32_t, const MprsrvCurrentInfo* info, uint32_t flags) {
    mprsrv_Log(2, "mprsrv_SetCurrentInfo");
    CMN_WaiSem(kCurrentSem);
    MprsrvCurrentInfo& cur = g_mprsrvCurrentInfo;
    // The flags govern the date, the content ID and the codec type; the sequence numbers further
    // down follow a rule of their own. Each chosen field is written to the backup store under the
    // same semaphore, so another call cannot slip between the two writes.
    if ((flags & MPRSRV_CURRENT_DATE) != 0) {
        cur.Date = info->Date;
        CMN_BkupWrite(MPRSRV_BKUP_CURRENT_DATE, info->Date);
    }
    if ((flags & MPRSRV_CURRENT_CONTENTID) != 0) {
        cur.ContentID = info->ContentID;
        CMN_BkupWrite(MPRSRV_BKUP_CURRENT_CONTENTID, info->ContentID);
    }
    if ((flags & MPRSRV_CURRENT_CODECTYPE) != 0) {
        cur.CodecType = info->CodecType;
        CMN_BkupWrite(MPRSRV_BKUP_CURRENT_CODECTYPE, info->CodecType);
    }
    // Three cases: a set valid flag copies the number, a clear flag with kUnset invalidates the
    // stored one, and a clear flag with any other number leaves it alone. So {0, 5} changes
    // nothing, while {0, kUnset} clears.
    if (info->isValidDateSeqNo != 0) {
        cur.isValidDateSeqNo = info->isValidDateSeqNo;
        cur.dateSeqNumInMedia = info->dateSeqNumInMedia;
    } else if (info->dateSeqNumInMedia == kUnset) {
        cur.isValidDateSeqNo = 0;
        cur.dateSeqNumInMedia = kUnset;
    }
    // Same rule, decided separately, so one sequence number can be kept while the other is
    // replaced.
    if (info->isValidContSeqNo != 0) {
        cur.isValidContSeqNo = info->isValidContSeqNo;
        cur.contSeqNoInDate = info->contSeqNoInDate;
    } else if (info->contSeqNoInDate == kUnset) {
        cur.isValidContSeqNo = 0;
        cur.contSeqNoInDate = kUnset;
    }
    CMN_SigSem(kCurrentSem);
    return 0;
}

// The semaphore covers just the copy; logging and the test work on the caller's own data.
int32_t mprsrv_GetCurrentInfo(uint32_t, MprsrvCurrentInfo* info) {
    CMN_WaiSem(kCurrentSem);
    *info = g_mprsrvCurrentInfo;
    CMN_SigSem(kCurrentSem);
    mprsrv_Log(2, "    Date = %u, ContentID = 0x%X, CodecType = 0x%X", info->Date, info->ContentID, info->CodecType);
    mprsrv_Log(2, "    isValidDateSeqNo = %u, dateSeqNumInMedia = %d", info->isValidDateSeqNo,
               static_cast<int32_t>(info->dateSeqNumInMedia));
    mprsrv_Log(2, "    isValidContSeqNo = %u, contSeqNoInDate = %d", info->isValidContSeqNo,
               static_cast<int32_t>(info->contSeqNoInDate));
    // Zero in any of the three means there is no current content. The caller's structure has been
    // filled all the same, so the result has to be checked before it is used.
    if (info->Date != 0 && info->ContentID != 0 && info->CodecType != 0) return 0;
    mprsrv_Log(2, "!!!Current_Data Invalid or No contents.!!!");
    return MPRSRV_PL_NO_CURRENT;
}

void mprsrv_ResetCurrentInfo() {
    const MprsrvCurrentInfo none = {0, 0, 0, 0, 0, 0, 0};
    mprsrv_SetCurrentInfo(mmgr(), &none, MPRSRV_CURRENT_ALL);
    // The call above passes clear flags with numbers of 0, which mprsrv_SetCurrentInfo takes as
    // "leave alone", so the sequence fields are zeroed here directly. The semaphore is taken after
    // that call because the call takes it itself.
    CMN_WaiSem(kCurrentSem);
    g_mprsrvCurrentInfo.isValidDateSeqNo = 0;
    g_mprsrvCurrentInfo.dateSeqNumInMedia = 0;
    g_mprsrvCurrentInfo.isValidContSeqNo = 0;
    g_mprsrvCurrentInfo.contSeqNoInDate = 0;
    CMN_SigSem(kCurrentSem);
}

// With no flags set the date, content ID and codec type stay, in memory and in the backup store;
// the kUnset numbers drop both sequence numbers. They are then worked out again when needed.
void mprsrv_InvalidateCurrentSeqNo() {
    const MprsrvCurrentInfo invalid = {0, 0, 0, 0, kUnset, 0, kUnset};
    mprsrv_SetCurrentInfo(mmgr(), &invalid, 0);
}

void mprsrv_ClearCacheContentsList() {
    MprsrvPlayListLock hold;
    std::memset(g_mprsrvContentsList, 0, sizeof g_mprsrvContentsList);
}
void mprsrv_ClearCacheDateInfo() {
    MprsrvPlayListLock hold;
    g_mprsrvDateInfo = MprsrvDateInfo{};
}
void mprsrv_ClearCacheDateList() {
    MprsrvPlayListLock hold;
    std::memset(&g_mprsrvDateList, 0, sizeof g_mprsrvDateList);
}
void mprsrv_ClearCacheMediaInfo() {
    MprsrvPlayListLock hold;
    g_mprsrvMediaInfo = MprsrvMediaInfo{};
}
void mprsrv_ClearCacheList() {
    // Holding the lock around the four calls, each of which takes it again, keeps other lock
    // holders from seeing a half-cleared cache.
    MprsrvPlayListLock hold;
    mprsrv_ClearCacheMediaInfo();
    mprsrv_ClearCacheDateList();
    mprsrv_ClearCacheDateInfo();
    mprsrv_ClearCacheContentsList();
}

void mprsrv_PlayInit() {
    MprsrvPlayListLock hold;
    g_mprsrvPlaySeqParam = MprsrvPlaySeqParam{};
    // This also drops the codec filter the windows are compared against.
    g_mprsrvIntData = MprsrvIntData{};
    mprsrv_ResetCurrentInfo();
    // The backup copies were just cleared: the current content read back is empty.
    MprsrvCurrentInfo stored = {static_cast<uint32_t>(CMN_BkupRead(MPRSRV_BKUP_CURRENT_DATE)),
                                static_cast<uint32_t>(CMN_BkupRead(MPRSRV_BKUP_CURRENT_CONTENTID)),
                                static_cast<uint32_t>(CMN_BkupRead(MPRSRV_BKUP_CURRENT_CODECTYPE)),
                                0,
                                kUnset,
                                0,
                                kUnset};
    // The kUnset numbers turn the sequence fields from the 0 left by the reset into kUnset, with
    // their valid flags still clear.
    mprsrv_SetCurrentInfo(mmgr(), &stored, MPRSRV_CURRENT_ALL);
    mprsrv_ClearCacheList();
}

// ---- cache access ------------------------------------------------------------------------------

void mprsrv_GetCacheMediaInfo(MprsrvMediaInfo* info) {
    // Copies under the lock, so the caller gets a consistent record that later rebuilds do not
    // change.
    MprsrvPlayListLock hold;
    *info = g_mprsrvMediaInfo;
}
void mprsrv_SetCacheMediaInfo(const MprsrvMediaInfo* info) {
    MprsrvPlayListLock hold;
    g_mprsrvMediaInfo = *info;
}
void mprsrv_GetCacheDateInfo(MprsrvDateInfo* info) {
    MprsrvPlayListLock hold;
    *info = g_mprsrvDateInfo;
}
void mprsrv_SetCacheDateInfo(const MprsrvDateInfo* info) {
    MprsrvPlayListLock hold;
    g_mprsrvDateInfo = *info;
}
// Gives the live window, not a copy, and takes no lock: the caller needs to hold
// MprsrvPlayListLock for as long as it uses the pointer. The same goes for the contents list.
MprsrvDateList* mprsrv_GetCacheDateList() { return &g_mprsrvDateList; }
uint32_t* mprsrv_GetCacheContentsList() { return g_mprsrvContentsList; }

int32_t mprsrv_CheckMediaInfoValid(const MprsrvMediaInfo* info) {
    if (info->isValid != 0) return 0;
    mprsrv_Log(2, "  MediaInfo is not valid.");
    return MPRSRV_PL_ERR;
}
int32_t mprsrv_CheckDateInfoValid(const MprsrvDateInfo* info) {
    if (info->isValid != 0) return 0;
    mprsrv_Log(2, "  DateInfo is not valid.");
    return MPRSRV_PL_ERR;
}
// Counts the contents of the dates ahead of the cached one. The valid flag is not consulted, and
// after a clear the count reads 0.
int32_t mprsrv_GetContNumPrevDate(uint32_t* count) {
    MprsrvPlayListLock hold;
    *count = g_mprsrvDateInfo.contNumPrevDate;
    return 0;
}

int32_t mprsrv_CheckCacheDateList(uint32_t dateSeqNo) {
    MprsrvPlayListLock hold;
    const MprsrvMediaInfo& m = g_mprsrvMediaInfo;
    // A window built under another codec filter counts as a miss, since sequence numbers depend on
    // which contents the filter lets through.
    if (m.isValid == 0 || m.codecType != g_mprsrvIntData.codecType) return 1;
    // Returns 1 for a miss and 0 for a hit, with both ends inclusive: a window from 1000 to 1999
    // holds 1999 but not 2000.
    return dateSeqNo < m.dateListingStartIndex || dateSeqNo > m.dateListingEndIndex ? 1 : 0;
}

int32_t mprsrv_CheckCacheContentsList(uint32_t seqNoInDate, uint32_t date) {
    MprsrvPlayListLock hold;
    const MprsrvDateInfo& d = g_mprsrvDateInfo;
    // The date is compared as well, because these sequence numbers start again at 0 for each date.
    if (d.isValid == 0 || d.targetDate != date || d.codecType != g_mprsrvIntData.codecType) return 1;
    return seqNoInDate < d.contentsListingStartIndex || seqNoInDate > d.contentsListingEndIndex ? 1 : 0;
}

// ---- the builders ------------------------------------------------------------------------------

int32_t mprsrv_MakeDateListAndSetInfo(uint32_t target) {
    static const char* const kFn = "mprsrv_MakeDateListAndSetInfo";
    MprsrvPlayListLock hold;
    // The window is marked invalid before anything else and filled in again by the last
    // assignment, so an early return on failure leaves no half-built window that a check would
    // accept.
    g_mprsrvMediaInfo = MprsrvMediaInfo{};
    std::memset(&g_mprsrvDateList, 0, sizeof g_mprsrvDateList);
    const uint32_t filter = g_mprsrvIntData.codecType;
    uint32_t typeCombi = 0;
    if (int32_t r = mprsrv_CodecType2typeCombi(filter, &typeCombi); r != 0) return fail(kFn, r, __LINE__);

    uint32_t dateCount = 0;
    uint32_t result = avi().getDateCount(mmgr(), typeCombi, 0, 0, 0, &dateCount);
    if (result != 0) return avi_fail(kFn, result, __LINE__);
    // A medium without a matching date is an error here, not an empty window.
    if (dateCount == 0) return fail(kFn, MPRSRV_PL_ERR, __LINE__);
    mprsrv_Log(2, "    dateCount = %d", static_cast<int32_t>(dateCount));

    uint32_t block = 0;
    uint32_t start = 0;
    int64_t getDateCount = dateCount;
    // With no more dates than fit, the window takes them all and target is ignored, even if it
    // lies past the end.
    if (dateCount > MPRSRV_DATE_LIST_MAX) {
        // kUnset asks for the last block. With 2500 dates and blocks of 1000, target 1500 gives
        // block 1, start 1000 and 1000 dates; target 2100 gives block 2, start 2000 and the
        // remaining 500.
        uint32_t t = target == kUnset ? dateCount - 1 : target;
        block = t / MPRSRV_DATE_LIST_MAX;
        start = block * MPRSRV_DATE_LIST_MAX;
        // Signed and 64 bits wide so that a target past the last block goes below zero rather than
        // wrapping: 2500 - 3000 is -500.
        getDateCount = int64_t(dateCount) - start;
        if (getDateCount > MPRSRV_DATE_LIST_MAX) getDateCount = MPRSRV_DATE_LIST_MAX;
    }
    // The earlier blocks are counted; each 1,001st date starts the next block.
    uint32_t startDate = 0;
    uint32_t contNumPrevList = 0;
    // A fetch starts at a date, not at a sequence number, so the earlier blocks have to be walked
    // to learn where the wanted one begins. The walk also adds up their contents. It uses the date
    // list as its buffer, which the lock and the cleared valid flag allow.
    for (uint32_t b = 0; b < block; ++b) {
        std::memset(&g_mprsrvDateList, 0, sizeof g_mprsrvDateList);
        uint32_t got = 0;
        result = avi().getDateCountAndId(mmgr(), typeCombi, 0, startDate, 0, kDateFetch, &got, g_mprsrvDateList.date);
        if (result != 0) {
            std::memset(&g_mprsrvDateList, 0, sizeof g_mprsrvDateList);
            return avi_fail(kFn, result, __LINE__);
        }
        // A later block is wanted, so the extra date must be there; a short answer would leave no
        // start for the next fetch.
        if (written(got, kDateFetch) < kDateFetch) return fail(kFn, MPRSRV_PL_ERR, __LINE__);
        for (uint32_t i = 0; i < MPRSRV_DATE_LIST_MAX; ++i) {
            contNumPrevList += date_contents(mmgr(), g_mprsrvDateList.date[i], typeCombi, &result);
            if (result != 0) return avi_fail(kFn, result, __LINE__);
        }
        startDate = g_mprsrvDateList.date[MPRSRV_DATE_LIST_MAX];
        mprsrv_Log(2, "    startDate      = %d", static_cast<int32_t>(startDate));
    }
    if (getDateCount <= 0 || getDateCount > MPRSRV_DATE_LIST_MAX) return fail(kFn, MPRSRV_PL_ERR, __LINE__);
    const uint32_t get = static_cast<uint32_t>(getDateCount);
    std::memset(&g_mprsrvDateList, 0, sizeof g_mprsrvDateList);
    uint32_t got = 0;
    result = avi().getDateCountAndId(mmgr(), typeCombi, 0, startDate, 0, get, &got, g_mprsrvDateList.date);
    if (result != 0) return avi_fail(kFn, result, __LINE__);
    if (written(got, get) != get) return fail(kFn, MPRSRV_PL_ERR, __LINE__);
    // The counts per date are kept because mprsrv_MakeContentsListAndSetInfo adds them up to place
    // a date within the medium.
    for (uint32_t i = 0; i < get; ++i) {
        g_mprsrvDateList.contentsCountList[i] = date_contents(mmgr(), g_mprsrvDateList.date[i], typeCombi, &result);
        if (result != 0) return avi_fail(kFn, result, __LINE__);
    }
    uint32_t total = 0;
    result = avi().getContentsCountByType(mmgr(), typeCombi, &total);
    if (result != 0) return avi_fail(kFn, result, __LINE__);
    // The total covers all dates of the type, not just the window. The end index is inclusive:
    // start 2000 with 500 dates ends at 2499.
    g_mprsrvMediaInfo = MprsrvMediaInfo{1, filter, dateCount, total, contNumPrevList, start, start + get - 1};
    return 0;
}

// Needs a date window that already holds dateSeqNo and does not build one itself. As with the
// dates, the old contents window is invalidated first, so a failure leaves none.
int32_t mprsrv_MakeContentsListAndSetInfo(uint32_t dateSeqNo, uint32_t target) {
    static const char* const kFn = "mprsrv_MakeContentsListAndSetInfo";
    MprsrvPlayListLock hold;
    const MprsrvMediaInfo media = g_mprsrvMediaInfo;
    g_mprsrvDateInfo = MprsrvDateInfo{};
    std::memset(g_mprsrvContentsList, 0, sizeof g_mprsrvContentsList);
    const uint32_t filter = g_mprsrvIntData.codecType;
    uint32_t typeCombi = 0;
    if (int32_t r = mprsrv_CodecType2typeCombi(filter, &typeCombi); r != 0) return fail(kFn, r, __LINE__);
    // For a number below the window this wraps to a large value; the test that follows refuses it
    // before entry is used as an index.
    uint32_t entry = dateSeqNo - media.dateListingStartIndex;
    if (media.isValid == 0 || dateSeqNo < media.dateListingStartIndex || entry >= MPRSRV_DATE_LIST_MAX) {
        return fail(kFn, MPRSRV_PL_ERR, __LINE__);  // the date window does not hold the date
    }
    const uint32_t date = g_mprsrvDateList.date[entry];
    uint32_t result = 0;
    uint32_t count = date_contents(mmgr(), date, typeCombi, &result);
    if (result != 0) return avi_fail(kFn, result, __LINE__);
    if (count == 0) return fail(kFn, MPRSRV_PL_ERR, __LINE__);

    uint32_t start = 0;
    uint32_t get = count;
    if (count > MPRSRV_CONTENTS_LIST_MAX) {
        // The window begins at a multiple of its size M, and kUnset picks the last one. With 2M +
        // 5 contents, target M + 3 gives start M and M entries, while kUnset gives start 2M and 5
        // entries.
        uint32_t t = target == kUnset ? count - 1 : target;
        start = (t / MPRSRV_CONTENTS_LIST_MAX) * MPRSRV_CONTENTS_LIST_MAX;
        if (start >= count) return fail(kFn, MPRSRV_PL_ERR, __LINE__);
        get = count - start < MPRSRV_CONTENTS_LIST_MAX ? count - start : MPRSRV_CONTENTS_LIST_MAX;
    }
    uint32_t got = 0;
    result = avi().getContentsCountAndId(mmgr(), kGrpDate, date, typeCombi, 0, start, get, &got, g_mprsrvContentsList);
    if (result != 0) return avi_fail(kFn, result, __LINE__);
    if (got == 0 || written(got, get) != get) {
        std::memset(g_mprsrvContentsList, 0, sizeof g_mprsrvContentsList);
        return fail(kFn, MPRSRV_PL_ERR, __LINE__);
    }
    // Adds up the contents ahead of this date in the whole medium: those before the date window,
    // then those of the window's earlier dates. With 40 before the window and 3 and 5 on the two
    // dates ahead, entry 2 gets 48.
    uint32_t prev = media.contNumPrevList;
    for (uint32_t i = 0; i < entry; ++i) prev += g_mprsrvDateList.contentsCountList[i];
    g_mprsrvDateInfo = MprsrvDateInfo{1, filter, date, prev, count, start, start + get - 1};
    return 0;
}

int32_t mprsrv_CheckAndMakeCacheList(MprsrvCurrentInfo* element) {
    static const char* const kFn = "mprsrv_CheckAndMakeCacheList";
    MprsrvPlayListLock hold;
    uint32_t makeStat = 0;
    // State 2 rebuilds both windows, 1 just the contents and 0 neither. A date miss takes the
    // contents along, because their window is derived from the date window.
    if (element->isValidDateSeqNo == 0 || mprsrv_CheckCacheDateList(element->dateSeqNumInMedia) != 0) {
        makeStat = 2;
    } else if (element->isValidContSeqNo == 0 ||
               mprsrv_CheckCacheContentsList(element->contSeqNoInDate, element->Date) != 0) {
        makeStat = 1;
    }
    mprsrv_Log(2, "    makeStat  = 0x%X", makeStat);
    if (makeStat == 0) return 0;

    uint32_t dateSeqNo = element->dateSeqNumInMedia;
    if (makeStat == 2) {
        if (element->isValidDateSeqNo == 0) {
            int32_t r = mprsrv_GetDateSeqNoFromDate(mmgr(), element->Date, g_mprsrvIntData.codecType, &dateSeqNo);
            if (r != 0) return fail(kFn, r, __LINE__);
        }
        if (int32_t r = mprsrv_MakeDateListAndSetInfo(dateSeqNo); r != 0) return fail(kFn, r, __LINE__);
    }
    uint32_t seqNoInDate = element->contSeqNoInDate;
    if (element->isValidContSeqNo == 0) {
        int32_t r = mprsrv_GetSeqNoFromContIdInAvi(mmgr(), element->Date, element->ContentID,
                                                   g_mprsrvIntData.codecType, &seqNoInDate);
        // A content that cannot be placed does not stop the build: kUnset makes the contents
        // builder take the date's last window.
        if (r != 0) {
            mprsrv_Log(0, "  !!!mprsrv_GetSeqNoFromContIdInAvi failed : 0x%X!!!", static_cast<uint32_t>(r));
            seqNoInDate = kUnset;
        }
    }
    if (int32_t r = mprsrv_MakeContentsListAndSetInfo(dateSeqNo, seqNoInDate); r != 0) return fail(kFn, r, __LINE__);
    // The caller's element is written after both builds have succeeded, so a failure leaves it as
    // it was passed in. Numbers that were already valid are kept.
    if (element->isValidDateSeqNo == 0) {
        element->isValidDateSeqNo = 1;
        element->dateSeqNumInMedia = dateSeqNo;
    }
    if (element->isValidContSeqNo == 0) {
        element->isValidContSeqNo = 1;
        element->contSeqNoInDate = seqNoInDate;
    }
    return 0;
}

// Presents the AVCHD contents in group kGrpAvchdRecOrder as one artificial date,
// MPRSRV_DATE_RECORDER, so that code reading the two windows needs no special case. It loads a
// single window from the first content on.
int32_t mprsrv_MakeCacheListRecOrder() {
    static const char* const kFn = "mprsrv_MakeCacheListRecOrder";
    MprsrvPlayListLock hold;
    mprsrv_ClearCacheList();
    uint32_t got = 0;
    uint32_t result = avi().getContentsCountAndId(mmgr(), kGrpAvchdRecOrder, 1, kTypeCombiAvchd, 0, 0,
                                                  MPRSRV_CONTENTS_LIST_MAX, &got, g_mprsrvContentsList);
    if (result != 0) return avi_fail(kFn, result, __LINE__);
    uint32_t count = written(got, MPRSRV_CONTENTS_LIST_MAX);
    mprsrv_Log(2, "    count  = %d", static_cast<int32_t>(count));
    if (count == 0) return fail(kFn, MPRSRV_PL_ERR, __LINE__);
    // The codec type is recorded as AVCHD whatever the filter is, so the cache checks accept these
    // windows just while g_mprsrvIntData.codecType is AVCHD too.
    g_mprsrvDateInfo = MprsrvDateInfo{1, MPRSRV_CODEC_TYPE_AVCHD, MPRSRV_DATE_RECORDER, 0, count, 0, count - 1};
    g_mprsrvDateList.date[0] = MPRSRV_DATE_RECORDER;
    g_mprsrvDateList.contentsCountList[0] = count;
    g_mprsrvMediaInfo = MprsrvMediaInfo{1, MPRSRV_CODEC_TYPE_AVCHD, 1, count, 0, 0, 0};
    return 0;
}

// ---- look-ups ----------------------------------------------------------------------------------

int32_t mprsrv_GetDateSeqNoFromDate(uint32_t mmgrId, uint32_t date, uint32_t codecType, uint32_t* dateSeqNo) {
    static const char* const kFn = "mprsrv_GetDateSeqNoFromDate";
    MprsrvPlayListLock hold;
    *dateSeqNo = kUnset;
    uint32_t typeCombi = 0;
    if (int32_t r = mprsrv_CodecType2typeCombi(codecType, &typeCombi); r != 0) return fail(kFn, r, __LINE__);
    uint32_t n = 0;
    // With a date as the last bound the index counts the dates up to and including it, so the
    // third date gives 3 and sequence number 2.
    uint32_t result = avi().getDateCount(mmgrId, typeCombi, 0, 0, date, &n);
    if (result != 0) return avi_fail(kFn, result, __LINE__);
    // Zero has to be refused, as n - 1 would wrap to kUnset.
    if (n == 0) return fail(kFn, MPRSRV_PL_ERR, __LINE__);
    *dateSeqNo = n - 1;
    return 0;
}

// Answers from the date window and moves it on a miss. The filter comes from
// g_mprsrvIntData.codecType; the mmgrId and codecType arguments play no part.
int32_t mprsrv_GetDateFromDateSeqNo(uint32_t mmgrId, uint32_t dateSeqNo, uint32_t codecType, uint32_t* date) {
    static const char* const kFn = "mprsrv_GetDateFromDateSeqNo";
    MprsrvPlayListLock hold;
    if (mprsrv_CheckCacheDateList(dateSeqNo) != 0) {
        if (int32_t r = mprsrv_MakeDateListAndSetInfo(dateSeqNo); r != 0) return fail(kFn, r, __LINE__);
        // Checked again because a successful build does not prove a hit: with 10 dates the builder
        // loads all of them even when asked for number 12.
        if (mprsrv_CheckCacheDateList(dateSeqNo) != 0) return fail(kFn, MPRSRV_PL_ERR, __LINE__);
    }
    (void)mmgrId;
    (void)codecType;
    *date = g_mprsrvDateList.date[dateSeqNo - g_mprsrvMediaInfo.dateListingStartIndex];
    return 0;
}

// Asks the index directly under the codecType given, and leaves the cached windows where they are.
// The price is one fetch per date up to the wanted one.
int32_t mprsrv_GetDateFromDateSeqNoInAvi(uint32_t mmgrId, uint32_t dateSeqNo, uint32_t codecType, uint32_t* date) {
    static const char* const kFn = "mprsrv_GetDateFromDateSeqNoInAvi";
    MprsrvPlayListLock hold;
    uint32_t typeCombi = 0;
    if (int32_t r = mprsrv_CodecType2typeCombi(codecType, &typeCombi); r != 0) return fail(kFn, r, __LINE__);
    uint32_t n = 0;
    uint32_t result = avi().getDateCount(mmgrId, typeCombi, 0, 0, 0, &n);
    if (result != 0) return avi_fail(kFn, result, __LINE__);
    // This bound also protects the walk below: past the last date pair[1] stays 0, and a start of
    // 0 would begin again at the first date.
    if (n == 0 || dateSeqNo >= n) return fail(kFn, MPRSRV_PL_ERR, __LINE__);
    // Two dates at a time from the first: each fetch starts at the previous one's second date.
    uint32_t pair[2] = {0, 0};
    uint32_t startDate = 0;
    // For number 2 among dates A, B, C and D the fetches give A B, B C and C D, and the answer is
    // the first of the last pair, C.
    for (uint32_t i = 0; i <= dateSeqNo; ++i) {
        uint32_t got = 0;
        pair[0] = pair[1] = 0;
        result = avi().getDateCountAndId(mmgrId, typeCombi, 0, startDate, 0, 2, &got, pair);
        if (result != 0) return avi_fail(kFn, result, __LINE__);
        if (got == 0) return fail(kFn, MPRSRV_PL_ERR, __LINE__);
        startDate = pair[1];
    }
    *date = pair[0];
    return 0;
}

int32_t mprsrv_GetSeqNoFromContIdInAvi(uint32_t mmgrId, uint32_t date, uint32_t contentId, uint32_t codecType,
                                      uint32_t* seqNoInDate) {
    static const char* const kFn = "mprsrv_GetSeqNoFromContIdInAvi";
    constexpr uint32_t kPage = 200;
    MprsrvPlayListLock hold;
    uint32_t typeCombi = 0;
    if (int32_t r = mprsrv_CodecType2typeCombi(codecType, &typeCombi); r != 0) return fail(kFn, r, __LINE__);
    uint32_t result = 0;
    uint32_t count = date_contents(mmgrId, date, typeCombi, &result);
    if (result != 0) return avi_fail(kFn, result, __LINE__);
    if (count == 0) return fail(kFn, MPRSRV_PL_ERR, __LINE__);
    // A page of its own keeps the search from overwriting the cached contents window.
    uint32_t* page = new (std::nothrow) uint32_t[kPage];
    if (page == nullptr) return fail(kFn, MPRSRV_PL_ERR, __LINE__);
    // Stays at the error unless a page holds the content. From here on the loop leaves by break
    // and not by return, so that the page is freed on every path.
    int32_t answer = MPRSRV_PL_ERR;
    for (uint32_t start = 0; start < count; start += kPage) {
        uint32_t got = 0;
        result = avi().getContentsCountAndId(mmgrId, kGrpDate, date, typeCombi, 0, start, kPage, &got, page);
        if (result != 0) {
            answer = avi_fail(kFn, result, __LINE__);
            break;
        }
        uint32_t n = written(got, kPage);
        bool found = false;
        for (uint32_t i = 0; i < n; ++i) {
            // The position is the page's start plus the index within it: entry 7 of the page
            // starting at 400 is number 407.
            if (page[i] != contentId) continue;
            *seqNoInDate = start + i;
            mprsrv_Log(2, "contentId = %d -> *pSeqNoInDate = %d", static_cast<int32_t>(contentId),
                       static_cast<int32_t>(*seqNoInDate));
            found = true;
            break;
        }
        if (found) {
            answer = 0;
            break;
        }
        // An empty page ends the search even if the count promised more.
        if (n == 0) break;
    }
    delete[] page;
    if (answer == MPRSRV_PL_ERR) mprsrv_ErrRecord(kPlayFile, kFn, MPRSRV_PL_ERR, __LINE__);
    return answer;
}

int32_t mprsrv_GetSeqNoFromContentId(uint32_t mmgrId, uint32_t date, uint32_t contentId, uint32_t codecType,
                                    uint32_t* seqNoInDate) {
    static const char* const kFn = "mprsrv_GetSeqNoFromContentId";
    MprsrvPlayListLock hold;
    const MprsrvDateInfo& d = g_mprsrvDateInfo;
    // The cached window is searched by contentId alone; the date comes into play after a miss.
    if (d.isValid != 0) {
        // The end index is inclusive, hence the 1: a window from 200 to 204 has 5 entries.
        uint32_t n = d.contentsListingEndIndex - d.contentsListingStartIndex + 1;
        for (uint32_t i = 0; i < n && i < MPRSRV_CONTENTS_LIST_MAX; ++i) {
            if (g_mprsrvContentsList[i] != contentId) continue;
            *seqNoInDate = d.contentsListingStartIndex + i;
            return 0;
        }
    }
    mprsrv_Log(2, "  Target not found In mprsrv_GetSeqNoFromContentId(). Need make CacheList.");
    // Both sequence numbers are marked unknown, which makes mprsrv_CheckAndMakeCacheList rebuild
    // both windows and fill in the numbers. A miss therefore moves the cache to the date passed
    // in.
    MprsrvCurrentInfo element = {date, contentId, codecType, 0, kUnset, 0, kUnset};
    (void)mmgrId;
    if (int32_t r = mprsrv_CheckAndMakeCacheList(&element); r != 0) return fail(kFn, r, __LINE__);
    *seqNoInDate = element.contSeqNoInDate;
    return 0;
}
