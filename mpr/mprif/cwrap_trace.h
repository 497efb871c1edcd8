// The call trace of the flat API: binary records in the event log under main id 246
// (always on, cheap), and console lines on two channels of the "CWRAP" filter group, the
// error channel (on) that reports every failed call and the debug channel (off) that
// prints every call with its arguments and every event with its data.
#pragma once

#include "mpr/mprif/mpr_def.h"
#include "mpr/utils/mon_ctrl.h"
#include "mpr/utils/mon_lib.h"

class CWrapMonCtrl : public MonCtrl {
public:
    CWrapMonCtrl(bool enable, const char* tag) : MonCtrl(tag, enable) {}
    ~CWrapMonCtrl() override;
};

class CWrapFlt {
public:
    static CWrapMonCtrl m_err;  // "CWrap", on
    static CWrapMonCtrl m_dbg;  // "CWrap", off
    static MonFltTbl m_fltFlg[3];
    static CWrapMonCtrl* GetErrCtrl() { return &m_err; }
    static CWrapMonCtrl* GetDbgCtrl() { return &m_dbg; }
    // Registers the group "CWRAP" with the flags "ERR" and "DBG".
    static void AddFilter();
    // The full-list switches of the trace, each set only when its selector is true.
    static void SetDispList(bool movSelect, bool movOn, bool aviSelect, bool aviOn);
    // The channels and list switches as the library starts them (the library's end).
    static void Reset();
};

constexpr UInt32 kCWrapMain = 246;

// ---- binary records -------------------------------------------------------------------------
// A record of a 32-bit argument carries its high and low halves.
void CWrapLogSyncCall(UInt32 apiId, UInt32 argNo, UInt32 value = 0);
void CWrapLogSyncReturn(UInt32 apiId, UInt32 result);
void CWrapLogAsyncCall(UInt32 cmdId, UInt32 argNo, UInt32 value = 0);
void CWrapLogAsyncReturn(UInt32 cmdId, UInt32 result);
void CWrapLogCompletion(UInt32 eventId);
void CWrapLogCompletionData(UInt32 eventId, UInt32 value);
void CWrapLogEvent(UInt32 eventId);
void CWrapLogEventData(UInt32 eventId, UInt32 value);
void CWrapLogError(UInt32 code, UInt32 detail);
// An error record of the dispatchers, with two data words.
void CWrapLogErrorData(UInt32 code, UInt32 data1, UInt32 data2);
// A conversion record: sub id 0xE000 / 0xE100 / 0xE200 plus the conversion's number.
void CWrapLogConv(UInt32 sub, UInt32 argument, UInt32 result);
// The call record of an API id, synchronous or asynchronous by its range, argument 0.
void CWrapLogCall(UInt32 id);
void CWrapLogReturn(UInt32 id, UInt32 result);

// ---- console lines (nothing while the channel is off) -----------------------------------------
void CWrapPutMovApi(const MonCtrl* ch, UInt32 apiNo);
void CWrapPutAviApi(const MonCtrl* ch, UInt32 apiNo);
void CWrapPutErrorHead(const MonCtrl* ch);
void CWrapPutMovErr(const MonCtrl* ch, UInt32 result);
void CWrapPutAviErr(const MonCtrl* ch, UInt32 result);
void CWrapPutError(const MonCtrl* ch, const char* text, bool end);
void CWrapPutCallback(const MonCtrl* ch, UInt32 eventId);
void CWrapPutOutParam(const MonCtrl* ch);
void CWrapPutText(const MonCtrl* ch, const char* text, bool end);
void CWrapPutHexParam(const MonCtrl* ch, const char* label, UInt32 value);
void CWrapPutMmgrId(const MonCtrl* ch, UInt32 mmgrId);
void CWrapPutDecParam(const MonCtrl* ch, const char* label, UInt32 value);
void CWrapPutStrParam(const MonCtrl* ch, const char* label, const char* text);
void CWrapPutBoolParam(const MonCtrl* ch, const char* label, UInt32 value);
void CWrapPutBool(const MonCtrl* ch, UInt32 value);
void CWrapPutHex(const MonCtrl* ch, UInt32 value);
void CWrapPutDecRight(const MonCtrl* ch, UInt32 width, UInt32 value);
// A line of bytes in two hexadecimal digits, each followed by a blank.
void CWrapPutBytesParam(const MonCtrl* ch, const char* label, const UInt8* bytes, UInt32 count);

// ---- name tables ("" outside them) --------------------------------------------------------
const char* CWrapGetMovApiName(UInt32 apiNo);
const char* CWrapGetAviApiName(UInt32 apiNo);
const char* CWrapGetMovErName(UInt32 result);
const char* CWrapGetAviErName(UInt32 result);
const char* CWrapGetEventName(UInt32 eventId);

// Movie API numbers (positions in the movie name table).
enum CWrapMovApi : UInt32 {
    kMovSetCreateParam_WorkArea, kMovSetCreateParam_SupportContents, kMovSetCreateParam_GpsParam, kMovCreate,
    kMovInit, kMovSetCallbackFunc, kMovPreFetch, kMovSetShareArea, kMovClearShareArea, kMovSetTimeZone,
    kMovSalvage, kMovRestore, kMovFormat, kMovSuspend, kMovCancelSuspend, kMovResume, kMovEnterMovieRec,
    kMovExitMovieRec, kMovGetRecLimitSize, kMovGetRecAverageRate, kMovSetRecQuality, kMovSetRecAudioType,
    kMovSetRecDefinition, kMovSetRecDateCode, kMovSetRecXvYccInfo, kMovSetRecAriMnfiHiData, kMovSetRecAccessPath,
    kMovSetRecDateInfo, kMovRecStart, kMovCancelRecStart, kMovRecStop, kMovEnterMoviePb, kMovExitMoviePb,
    kMovPlayMp4Movie, kMovCancelPlayMp4Movie, kMovSeekPlayMp4Movie, kMovCancelSeekPlayMp4Movie,
    kMovPlayAvcHdMovie, kMovCancelPlayAvcHdMovie, kMovSeekPlayAvcHdMovie, kMovCancelSeekPlayAvcHdMovie,
    kMovPbStop, kMovChangePbSpeed, kMovCancelChangePbSpeed, kMovDelete, kMovCancelDelete, kMovProtect,
    kMovCancelProtect, kMovBeginAviRepair, kMovEndAviRepair, kMovRepairAvi, kMovCancelRepairAvi,
    kMovExecMprUtility, kMovNewDscAviMMgr, kMovDeleteMMgr, kMovSetCallbackFuncForMMgr, kMovSetContentsManageType,
    kMovChangeDevice, kMovIsNeedSalvageReset, kMovMount, kMovUnmount, kMovLoad, kMovCancelLoad, kMovUnload,
    kMovNotifyPullOutMedia, kMovGetRestoreStatus, kMovDisposeRestoreStatus, kMovGetMp4ContentInfo,
    kMovGetFormatTime, kMovGetMovieRemain, kMovGetInhInfo, kMovGetMovieInhInfo, kMovGetMediaInfo,
    kMovGetMovieMediaInfo, kMovGetMovieAttributeInfo, kMovGetMp4ContentDetailInfo, kMovGetAvcHdContentDetailInfo,
    kMovSetPbCodecType, kMovSetRecCodecType, kMovGetRepairInfo, kMovCancelGetRepairInfo, kMovApiCount
};

// AV index API numbers (positions in the AV index name table).
enum CWrapAviApi : UInt32 {
    kAviAddBurstShotGrp, kAviBreakupBurstShotGrp, kAviRegisterDCFContent, kAviRegisterImportDCFContent,
    kAviRegisterMP4Content, kAviSetContentsAttributeList, kAviSetContentGpsRepresentativeInfo,
    kAviRegisterImportMP4Content, kAviRemoveRegisteredContents, kAviFlushAVIndexFile, kAviGetDateCount,
    kAviGetDateCountAndId, kAviGetGrpCategoryCount, kAviGetGrpCategoryCountAndId, kAviGetContentsCountByType,
    kAviGetFolderAttribute, kAviGetContentExistBitmap, kAviGetBurstShotGrpCount, kAviGetBurstShotGrpCountAndId,
    kAviGetContentsCount, kAviGetContentsCountAndId, kAviGetContentsAttributeList,
    kAviGetContentGpsRepresentativeInfo, kAviGetContentThumbnailData, kAviGetContentIdFromDcfNumber,
    kAviGetDcfNumberFromContentId, kAviGetContentIdFromEntryId, kAviGetEntryIdFromContentId,
    kAviGetBurstShotGrpContentsCount, kAviGetBurstShotGrpContentsCountAndId, kAviGetAVIndexStatus, kAviApiCount
};
