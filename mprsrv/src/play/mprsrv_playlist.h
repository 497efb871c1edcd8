// The play lists of the media server: the current movie, and the cache of the medium's
// dates and content ids that the play screens move through.
//
// The AV index in the media core is the authority; the server keeps a window of up to 1,000
// dates (with each date's content count) and a window of up to 4,008 content ids of one
// date, each rebuilt block by block around a target when it cannot answer. The current
// content is one record under semaphore 154, mirrored into the backup store. The screens'
// tasks and the server task both build and read the cache: one lock of its own serialises
// every operation of this file (taken again by the same task without harm).
#pragma once

#include <cstdint>

#include "mpr/mprif/mpr_if_types.h"

// ---- codec types ------------------------------------------------------------------------------
// The server's codec types, used as a mask (3 is AVCHD with AVC MP4).
constexpr uint32_t MPRSRV_CODEC_TYPE_AVCHD = 1;
constexpr uint32_t MPRSRV_CODEC_TYPE_AVCMP4 = 2;
constexpr uint32_t MPRSRV_CODEC_TYPE_MIX = 3;
constexpr uint32_t MPRSRV_CODEC_TYPE_MPEG4MP4 = 4;

// The pseudo-date of the recording-order list.
constexpr uint32_t MPRSRV_DATE_RECORDER = 0xFFFFFFFF;
constexpr uint32_t MPRSRV_DATE_LIST_MAX = 1000;
constexpr uint32_t MPRSRV_CONTENTS_LIST_MAX = 4008;

// Results of this file: 0, 1 failure, 2 not found (the by-codec-type searches), 5 the index
// refused an argument, 6 no current content.
constexpr int32_t MPRSRV_PL_OK = 0;
constexpr int32_t MPRSRV_PL_ERR = 1;
constexpr int32_t MPRSRV_PL_NOT_FOUND = 2;
constexpr int32_t MPRSRV_PL_INVALID = 5;
constexpr int32_t MPRSRV_PL_NO_CURRENT = 6;

// ---- records ----------------------------------------------------------------------------------
struct MprsrvMediaInfo {
    uint32_t isValid;
    uint32_t codecType;
    uint32_t dateNum;
    uint32_t totalContentsCount;
    uint32_t contNumPrevList;
    uint32_t dateListingStartIndex;
    uint32_t dateListingEndIndex;
};
struct MprsrvDateList {
    uint32_t date[MPRSRV_DATE_LIST_MAX + 1];
    uint32_t contentsCountList[MPRSRV_DATE_LIST_MAX + 1];
};
struct MprsrvDateInfo {
    uint32_t isValid;
    uint32_t codecType;
    uint32_t targetDate;
    uint32_t contNumPrevDate;
    uint32_t contNumInDate;
    uint32_t contentsListingStartIndex;
    uint32_t contentsListingEndIndex;
};
// The current content and every element the cache completes.
struct MprsrvCurrentInfo {
    uint32_t Date;
    uint32_t ContentID;
    uint32_t CodecType;
    uint32_t isValidDateSeqNo;
    uint32_t dateSeqNumInMedia;  // 0xFFFFFFFF unset
    uint32_t isValidContSeqNo;
    uint32_t contSeqNoInDate;    // 0xFFFFFFFF unset
};
struct MprsrvContentKey {
    uint32_t date;
    uint32_t contentId;
    uint32_t codecType;
};

extern MprsrvMediaInfo g_mprsrvMediaInfo;
extern MprsrvDateList g_mprsrvDateList;
extern MprsrvDateInfo g_mprsrvDateInfo;
extern uint32_t g_mprsrvContentsList[MPRSRV_CONTENTS_LIST_MAX + 1];
extern MprsrvCurrentInfo g_mprsrvCurrentInfo;
// The play lists' codec filter (a server codec mask; 0 at start).
struct MprsrvIntData {
    uint32_t codecType;
};
extern MprsrvIntData g_mprsrvIntData;

// ---- what the cache asks of the AV index --------------------------------------------------------
// The media core's AV-index queries as the server's wrappers make them; the program start
// installs the wrappers (tests their own index). Until then every query answers 3, the AV
// index's "not created".
struct MprsrvPlayListAvi {
    uint32_t (*getDateCount)(uint32_t mmgrId, uint32_t typeCombi, uint32_t filtering, uint32_t startDate,
                             uint32_t endDate, uint32_t* count);
    uint32_t (*getDateCountAndId)(uint32_t mmgrId, uint32_t typeCombi, uint32_t filtering, uint32_t startDate,
                                  uint32_t endDate, uint32_t maxCount, uint32_t* count, uint32_t* dates);
    uint32_t (*getContentsCount)(uint32_t mmgrId, uint32_t grpCategory, uint32_t folderId, uint32_t typeCombi,
                                 uint32_t filtering, uint32_t* count);
    uint32_t (*getContentsCountAndId)(uint32_t mmgrId, uint32_t grpCategory, uint32_t folderId, uint32_t typeCombi,
                                      uint32_t filtering, uint32_t startPos, uint32_t maxCount, uint32_t* count,
                                      uint32_t* ids);
    uint32_t (*getContentsCountByType)(uint32_t mmgrId, uint32_t typeCombi, uint32_t* count);
    uint32_t (*getContentsAttributeList)(uint32_t mmgrId, uint32_t maxCount, const uint32_t* ids,
                                         DscContentAttrib* attributes);
    uint32_t (*getEntryIdFromContentId)(uint32_t mmgrId, uint32_t count, const uint32_t* ids, MPR::EntryId* entries);
    uint32_t (*getContentIdFromEntryId)(uint32_t mmgrId, uint32_t count, const MPR::EntryId* entries, uint32_t* ids);
};
void mprsrv_SetPlayListAvi(const MprsrvPlayListAvi* avi);  // null: none (answers 3)
const MprsrvPlayListAvi& mprsrv_PlayListAvi();
// The AV index's result as a result of this file: 0 stays 0, 4 becomes 5, any other 1.
int32_t mprsrv_ConvAviResult(uint32_t result);

// ---- conversions --------------------------------------------------------------------------------
int32_t mprsrv_CodecType2typeCombi(uint32_t codecType, uint32_t* typeCombi);
int32_t mprsrv_ConvMprCodecTypeToSrv(uint32_t typeCombi, uint32_t* codecType);
int32_t mprsrv_MprMovCodecType2codecType(uint32_t mprType, uint32_t* codecType);
int32_t mprsrv_ConvMovCodec2AviType(uint32_t mprType, uint32_t* typeCombi);
int32_t mprsrv_ConvFileSrvProtect2MprProtectInfo(uint32_t kind, uint32_t* flag);
int32_t mprsrv_AviTLtm2Uint32(const ContentTime* time, uint32_t* date);
// The supported-codec set as a server codec mask (its bit 0 to bit 1, bit 1 to bit 2, bit 2
// to bit 0).
uint32_t mprsrv_SupportedCodecMask();

// ---- the current content's store and the cache clears -----------------------------------------
constexpr uint32_t MPRSRV_CURRENT_DATE = 1;
constexpr uint32_t MPRSRV_CURRENT_CONTENTID = 2;
constexpr uint32_t MPRSRV_CURRENT_CODECTYPE = 4;
constexpr uint32_t MPRSRV_CURRENT_ALL = 7;
// Backup items of the current content's date, content id and codec type.
constexpr uint32_t MPRSRV_BKUP_CURRENT_DATE = 0x2123400;
constexpr uint32_t MPRSRV_BKUP_CURRENT_CONTENTID = 0x2123000;
constexpr uint32_t MPRSRV_BKUP_CURRENT_CODECTYPE = 0x2123800;
// Flags say which of date, content id and codec type are stored (and mirrored into the backup
// store); the sequence numbers are always processed: a set valid flag stores the number, a
// cleared one with number -1 invalidates it. Always 0.
int32_t mprsrv_SetCurrentInfo(uint32_t mmgrId, const MprsrvCurrentInfo* info, uint32_t flags);
// The copy under the lock; 0 when date, content id and codec type are all set, else 6.
int32_t mprsrv_GetCurrentInfo(uint32_t mmgrId, MprsrvCurrentInfo* info);
// No current content (and its backup copies 0), all sequence words 0.
void mprsrv_ResetCurrentInfo();
// Invalidates both sequence numbers of the current content, nothing else.
void mprsrv_InvalidateCurrentSeqNo();
void mprsrv_ClearCacheContentsList();
void mprsrv_ClearCacheDateInfo();
void mprsrv_ClearCacheDateList();
void mprsrv_ClearCacheMediaInfo();
void mprsrv_ClearCacheList();  // all four
// The play category's start: no current content, empty cache, filter 0.
void mprsrv_PlayInit();

// ---- the cache ----------------------------------------------------------------------------------
void mprsrv_GetCacheMediaInfo(MprsrvMediaInfo* info);
void mprsrv_SetCacheMediaInfo(const MprsrvMediaInfo* info);
void mprsrv_GetCacheDateInfo(MprsrvDateInfo* info);
void mprsrv_SetCacheDateInfo(const MprsrvDateInfo* info);
MprsrvDateList* mprsrv_GetCacheDateList();
uint32_t* mprsrv_GetCacheContentsList();
int32_t mprsrv_CheckMediaInfoValid(const MprsrvMediaInfo* info);
int32_t mprsrv_CheckDateInfoValid(const MprsrvDateInfo* info);
int32_t mprsrv_GetContNumPrevDate(uint32_t* count);
// 1 when the window cannot answer for the position (not built, another filter, outside).
int32_t mprsrv_CheckCacheDateList(uint32_t dateSeqNo);
int32_t mprsrv_CheckCacheContentsList(uint32_t seqNoInDate, uint32_t date);

// Target -1 (0xFFFFFFFF): the newest date, the newest content.
int32_t mprsrv_MakeDateListAndSetInfo(uint32_t targetDateSeqNo);
int32_t mprsrv_MakeContentsListAndSetInfo(uint32_t dateSeqNo, uint32_t targetSeqNoInDate);
int32_t mprsrv_CheckAndMakeCacheList(MprsrvCurrentInfo* element);
int32_t mprsrv_MakeCacheListRecOrder();

int32_t mprsrv_GetDateSeqNoFromDate(uint32_t mmgrId, uint32_t date, uint32_t codecType, uint32_t* dateSeqNo);
int32_t mprsrv_GetDateFromDateSeqNo(uint32_t mmgrId, uint32_t dateSeqNo, uint32_t codecType, uint32_t* date);
int32_t mprsrv_GetDateFromDateSeqNoInAvi(uint32_t mmgrId, uint32_t dateSeqNo, uint32_t codecType, uint32_t* date);
int32_t mprsrv_GetSeqNoFromContIdInAvi(uint32_t mmgrId, uint32_t date, uint32_t contentId, uint32_t codecType,
                                      uint32_t* seqNoInDate);
int32_t mprsrv_GetSeqNoFromContentId(uint32_t mmgrId, uint32_t date, uint32_t contentId, uint32_t codecType,
                                    uint32_t* seqNoInDate);

// ---- current content and navigation ---------------------------------------------------------------
int32_t mprsrv_InitializeCurrent(uint32_t mmgrId);
int32_t mprsrv_SetCurrent(uint32_t contentId);
int32_t mprsrv_GetContInfoForCurrent(uint32_t contentId, MprsrvContentKey* key);
// Edge 0 the last, 1 the first content of the date counted over codecMask.
int32_t mprsrv_GetContentEdgeOfDate(uint32_t edge, uint32_t date, uint32_t codecMask, MprsrvContentKey* key);
int32_t mprsrv_SearchForwardContent(uint32_t dateSeqNo, uint32_t seqNoInDate, int32_t offset, MprsrvContentKey* key);
int32_t mprsrv_SearchRearContent(uint32_t dateSeqNo, uint32_t seqNoInDate, int32_t offset, MprsrvContentKey* key);
int32_t mprsrv_GetTargetContentId(int32_t offset, uint32_t* contentId);
int32_t mprsrv_SearchForwardContentByCodecType(uint32_t date, int32_t seqNoInDate, uint32_t codecType,
                                              MprsrvContentKey* key);
int32_t mprsrv_SearchRearContentByCodecType(uint32_t date, uint32_t seqNoInDate, uint32_t codecType,
                                           MprsrvContentKey* key);
int32_t mprsrv_ResetCurrentByCodecType(uint32_t codecType);
int32_t mprsrv_GetRecOrderSeqNo(uint32_t contentId, uint32_t* seqNo);
int32_t mprsrv_SetCurrentRecOrder(uint32_t contentId);
int32_t mprsrv_GetTargetContentIdRecOrder(int32_t offset, uint32_t* contentId);
int32_t mprsrv_GetLastRecAvchd(uint32_t* contentId);
