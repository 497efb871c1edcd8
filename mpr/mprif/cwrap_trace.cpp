/*
 * Traces the C wrapper's calls, returns, completions, events and errors in two independent forms:
 * compact binary records sent to the log, and text lines on a monitor channel. The record writers
 * squeeze the family and stage of a call into one 16-bit code and send it through a single put
 * helper, with no regard to the channels. The line writers check their channel, then build a line
 * from a tag, text and a line end, taking names from tables indexed by number. The same code also
 * keeps the wrapper's shared state: the display flags, and the core callback and manager slots,
 * which are reached under one lock.
 */
#include "mpr/mprif/cwrap_trace.h"

#include <cstddef>
#include <mutex>

#include "mpr/mprif/mpr_if_state.h"
#include "mpr/utils/mpr_log.h"
#include "platform/sys/sys.h"

CWrapMonCtrl::~CWrapMonCtrl() = default;

// Both channels must stay defined above the filter table: statics in one source file are
// initialised in order, and the table's rows call GetEnableFlag on them.
CWrapMonCtrl CWrapFlt::m_err(true, "CWrap");
CWrapMonCtrl CWrapFlt::m_dbg(false, "CWrap");
// AddFilter hands this table over without a count, so the row of nulls has to stay last.
MonFltTbl CWrapFlt::m_fltFlg[3] = {
    {"ERR", CWrapFlt::m_err.GetEnableFlag()},
    {"DBG", CWrapFlt::m_dbg.GetEnableFlag()},
    {nullptr, nullptr},
};

// Starts zeroed, so both display flags are off. Reset and SetDispList write it without taking the
// registry lock.
MprIfState g_mprIfState = {};

namespace {

// Guards the core callback and the slots together; the accessors below are the way to reach
// either, and none calls another while holding it.
sys::Mutex s_registryLock;
MprIfCoreCallback s_coreCallback = {};
MprIfMMgrSlot s_slots[kMprIfMMgrSlots] = {};

constexpr UInt32 kCWrapKind = 2;

// The position of a name is its API number, so a new name goes in at its number and not simply
// where it reads well.
const char* const kMovApiNames[] = {
    "SetCreateParam_WorkArea", "SetCreateParam_SupportContents", "SetCreateParam_GpsParam", "Create", "Init",
    "SetCallbackFunc", "PreFetch", "SetShareArea", "ClearShareArea", "SetTimeZone", "Salvage", "Restore", "Format",
    "Suspend", "CancelSuspend", "Resume", "EnterMovieRec", "ExitMovieRec", "GetRecLimitSize", "GetRecAverageRate",
    "SetRecQuality", "SetRecAudioType", "SetRecDefinition", "SetRecDateCode", "SetRecXvYccInfo",
    "SetRecAriMnfiHiData", "SetRecAccessPath", "SetRecDateInfo", "RecStart", "CancelRecStart", "RecStop",
    "EnterMoviePb", "ExitMoviePb", "PlayMp4Movie", "CancelPlayMp4Movie", "SeekPlayMp4Movie",
    "CancelSeekPlayMp4Movie", "PlayAvcHdMovie", "CancelPlayAvcHdMovie", "SeekPlayAvcHdMovie",
    "CancelSeekPlayAvcHdMovie", "PbStop", "ChangePbSpeed", "CancelChangePbSpeed", "Delete", "CancelDelete",
    "Protect", "CancelProtect", "BeginAviRepair", "EndAviRepair", "RepairAvi", "CancelRepairAvi", "ExecMprUtility",
    "NewDscAviMMgr", "DeleteMMgr", "SetCallbackFuncForMMgr", "SetContentsManageType", "ChangeDevice",
    "IsNeedSalvageReset", "Mount", "Unmount", "Load", "CancelLoad", "Unload", "NotifyPullOutMedia",
    "GetRestoreStatus", "DisposeRestoreStatus", "GetMp4ContentInfo", "GetFormatTime", "GetMovieRemain",
    "GetInhInfo", "GetMovieInhInfo", "GetMediaInfo", "GetMovieMediaInfo", "GetMovieAttributeInfo",
    "GetMp4ContentDetailInfo", "GetAvcHdContentDetailInfo", "SetPbCodecType", "SetRecCodecType", "GetRepairInfo",
    "CancelGetRepairInfo",
};
// Catches a missing or extra name at build time, but not two names that have changed places.
static_assert(sizeof kMovApiNames / sizeof kMovApiNames[0] == kMovApiCount, "movie API names");

const char* const kAviApiNames[] = {
    "AddBurstShotGrp", "BreakupBurstShotGrp", "RegisterDCFContent", "RegisterImportDCFContent",
    "RegisterMP4Content", "SetContentsAttributeList", "SetContentGpsRepresentativeInfo", "RegisterImportMP4Content",
    "RemoveRegisteredContents", "FlushAVIndexFile", "GetDateCount", "GetDateCountAndId", "GetGrpCategoryCount",
    "GetGrpCategoryCountAndId", "GetContentsCountByType", "GetFolderAttribute", "GetContentExistBitmap",
    "GetBurstShotGrpCount", "GetBurstShotGrpCountAndId", "GetContentsCount", "GetContentsCountAndId",
    "GetContentsAttributeList", "GetContentGpsRepresentativeInfo", "GetContentThumbnailData",
    "GetContentIdFromDcfNumber", "GetDcfNumberFromContentId", "GetContentIdFromEntryId", "GetEntryIdFromContentId",
    "GetBurstShotGrpContentsCount", "GetBurstShotGrpContentsCountAndId", "GetAVIndexStatus",
};
static_assert(sizeof kAviApiNames / sizeof kAviApiNames[0] == kAviApiCount, "AV index API names");

// Indexed by the result code itself. Entry 44 must keep its place: without it
// MPR_MOV_ER_DECODE_FAILED, at 45, and the names after it would each move down by one.
const char* const kMovErNames[] = {
    "MPR_MOV_ER_OK", "MPR_MOV_ER_KERNEL", "MPR_MOV_ER_DRIVER", "MPR_MOV_ER_MALLOC", "MPR_MOV_ER_AVCON",
    "MPR_MOV_ER_INVALID_PARAM", "MPR_MOV_ER_NOT_SUPPORT", "MPR_MOV_ER_ID_FULL", "MPR_MOV_ER_INTERNAL",
    "MPR_MOV_ER_CANNOT_ACCEPT", "MPR_MOV_ER_SEQUENCE", "MPR_MOV_ER_CANCELED", "MPR_MOV_ER_PLAY_FAILED",
    "MPR_MOV_ER_FAILED", "MPR_MOV_ER_DRIVE", "MPR_MOV_ER_MEDIUM", "MPR_MOV_ER_NO_MEDIUM", "MPR_MOV_ER_DISC_FULL",
    "MPR_MOV_ER_MEDIA_FULL", "MPR_MOV_ER_QUEUE_FULL", "MPR_MOV_ER_FILE_FULL", "MPR_MOV_ER_STREAM_END",
    "MPR_MOV_ER_STREAM_TOP", "MPR_MOV_ER_HWDEC_FAILED", "MPR_MOV_ER_SWDEC", "MPR_MOV_ER_TOO_SMALL_SIZE",
    "MPR_MOV_ER_UNRECOGNIZED", "MPR_MOV_ER_WRITE_PROTECTED", "MPR_MOV_ER_ENTRY_INDEX", "MPR_MOV_ER_NO_EXIST",
    "MPR_MOV_ER_DELETE_FAILED", "MPR_MOV_ER_DISABLED", "MPR_MOV_ER_LIST_NOT_FOUND", "MPR_MOV_ER_NEXT_NOT_FOUND",
    "MPR_MOV_ER_APP_FORMAT", "MPR_MOV_ER_BUSY", "MPR_MOV_ER_OVER_MAX", "MPR_MOV_ER_UNSUPPORTED_MEDIUM",
    "MPR_MOV_ER_UNIDENTIFIED_DATA_MEDIUM", "MPR_MOV_ER_SCRAMBLE", "MPR_MOV_ER_TIMEOUT", "MPR_MOV_ER_ACCESS",
    "MPR_MOV_ER_HARDWARE", "MPR_MOV_ER_TIME_MAX", "", "MPR_MOV_ER_DECODE_FAILED", "MPR_MOV_ER_NEED_STOP",
    "MPR_MOV_ER_DEVICE_NOT_ACCESSIBLE", "MPR_MOV_ER_OBSERVE_FORMAT", "MPR_MOV_ER_NOTSAME_MEDIA_ID",
    "MPR_MOV_ER_NEED_SALVAGE",
};

// A numbering separate from the movie results: 4 is MPR_AVI_ER_INVALID_PARAM here but
// MPR_MOV_ER_AVCON above, so a result has to be looked up in the table of the API that returned
// it.
const char* const kAviErNames[] = {
    "MPR_AVI_ER_OK", "MPR_AVI_ER_INTERNAL", "MPR_AVI_ER_CANNOT_ACCEPT", "MPR_AVI_ER_SEQUENCE",
    "MPR_AVI_ER_INVALID_PARAM", "MPR_AVI_ER_MALLOC", "MPR_AVI_ER_KERNEL", "MPR_AVI_ER_NOT_SUPPORT",
    "MPR_AVI_ER_FAILED", "MPR_AVI_ER_DRIVE", "MPR_AVI_ER_MEDIUM", "MPR_AVI_ER_ACCESS", "MPR_AVI_ER_UNRECOGNIZED",
    "MPR_AVI_ER_DISC_CORRUPT", "MPR_AVI_ER_WRITE_VERIFY_ERROR", "MPR_AVI_ER_NO_MEDIUM", "MPR_AVI_ER_AVI_FORMAT",
    "MPR_AVI_ER_AVI_MEDIUM_FULL", "MPR_AVI_ER_AVI_SAME_NAME_EXIST", "MPR_AVI_ER_CANNOT_CREATE",
};

// Indexed by the id's distance from kCmdNone. CWrapGetEventName checks the id range and not the
// table size, so there must be an entry for each id up to kCmdLast.
const char* const kCWrapMovEventNames[] = {
    "none", "Salvage", "Restore", "Format", "SusPend", "Resume", "EnterMovieRec", "ExitMovieRec", "RecStart",
    "RecStop", "EnterMoviePb", "ExitMoviePb", "PlayMp4Movie", "SeekPlayMp4Movie", "PlayAvcHdMovie",
    "SeekPlayAvcHdMovie", "PbStop", "ChangePbSpeed", "Delete", "Protect", "BeginAviRepair", "EndAviRepair",
    "RepairAvi", "ExecMprUtility",
};
// Same rule as the command names, counted from kEventNull up to kEvtLast.
const char* const kCWrapCoreEventNames[] = {
    "EventNull", "Evt_IssueSelfCheckCode", "Evt_ClearSelfCheckCode", "Evt_FormatProgress", "Evt_InternalRecStop",
    "Evt_RecTime", "Evt_MovieRecRemain", "Evt_RecCreateContent", "Evt_StreamWriteComplete",
    "Evt_PbPresentationStart", "Evt_PbTime", "Evt_ChgEntryId", "Evt_ChgStreamAttr", "Evt_InternalPbStop",
    "Evt_AriDataSet", "Evt_XvyccInfo", "Evt_GpsInfo", "Evt_ContentDeleted", "Evt_ContentProtected",
    "Evt_RepairAviProgress",
};
// Same rule again, counted from kMount up to kMMgrCmdLast.
const char* const kCWrapMMgrEventNames[] = {
    "Mount", "Unmount", "Load", "Unload", "NotifyPullOutMedia", "GetRestoreStatus", "DisposeRestoreStatus",
    "GetMp4ContentInfo", "GetFormatTime", "GetMovieRemain", "GetInhInfo", "GetMovieInhInfo", "GetMediaInfo",
    "GetMovieMediaInfo", "GetMovieAttributeInfo", "GetRepairInfo", "GetMp4ContentDetailInfo",
    "GetAvcHdContentDetailInfo",
};

// N is deduced from the table, so the bound follows when names are added. An index past the end
// yields the fallback literal and never a null pointer, so the result can go straight to PutStr.
template <size_t N>
const char* cwrap_name_at(const char* const (&table)[N], UInt32 index) {
    return index < N ? table[index] : "";
}

// Manager ids come in two groups, a short run at 0x20000001 and whatever has 0x41 as its top byte.
// Ids that match neither this test nor the next are logged as movie ids.
bool cwrap_is_mmgr_id(UInt32 id) { return (id >= 0x20000001 && id <= 0x2000000B) || (id >> 24) == 0x41; }
bool cwrap_is_avi_id(UInt32 id) { return id >= 0x30000001 && id <= 0x3000001F; }

// Each field is cut to 16 bits. Callers that need a full 32-bit value split it over d1 and d2; a
// result passed whole in d1 keeps only its low half.
void cwrap_put(UInt32 sub, UInt32 d1, UInt32 d2) {
    log::Put(kCWrapKind, kCWrapMain, sub & 0xFFFF, d1 & 0xFFFF, d2 & 0xFFFF, 0);
}

// A null channel counts as switched off, so the line writers need no null check of their own.
bool cwrap_on(const MonCtrl* ch) { return ch != nullptr && ch->GetEnable(); }

}  // namespace

// Returns a copy made under the lock, so the caller can use the callback afterwards without
// holding the lock.
MprIfCoreCallback mprif_get_core_callback() {
    std::lock_guard<sys::Mutex> hold(s_registryLock);
    return s_coreCallback;
}

void mprif_set_core_callback(const MprIfCoreCallback& callback) {
    std::lock_guard<sys::Mutex> hold(s_registryLock);
    s_coreCallback = callback;
}

// A slot number out of range gives an empty record, the same as a slot that has been cleared, so
// callers cannot tell the two apart.
MprIfMMgrSlot mprif_get_slot(UInt32 slot) {
    std::lock_guard<sys::Mutex> hold(s_registryLock);
    return slot < kMprIfMMgrSlots ? s_slots[slot] : MprIfMMgrSlot{};
}

// A slot number out of range is dropped without any report; a valid one overwrites whatever the
// slot held.
void mprif_set_slot(UInt32 slot, const MprIfMMgrSlot& value) {
    std::lock_guard<sys::Mutex> hold(s_registryLock);
    if (slot < kMprIfMMgrSlots) s_slots[slot] = value;
}

// One hold covers the callback and all slots, so no other accessor can run while only part has
// been cleared.
void mprif_clear_registry() {
    std::lock_guard<sys::Mutex> hold(s_registryLock);
    s_coreCallback = {};
    for (MprIfMMgrSlot& slot : s_slots) slot = {};
}

void CWrapFlt::AddFilter() { MonLib::AddFilterGroup("CWRAP", m_fltFlg); }

// Puts the channels and display flags back to their start values; the callback and slots are left
// alone.
void CWrapFlt::Reset() {
    m_err.SetEnable(true);
    m_dbg.SetEnable(false);
    g_mprIfState.dispListMov = g_mprIfState.dispListAvi = 0;
}

// The select arguments say which flag to touch and the on arguments give its new value. With
// (true, false, false, true) the movie flag is cleared and the AV index flag stays as it was,
// since aviSelect is false.
void CWrapFlt::SetDispList(bool movSelect, bool movOn, bool aviSelect, bool aviOn) {
    if (movSelect) g_mprIfState.dispListMov = movOn ? 1 : 0;
    if (aviSelect) g_mprIfState.dispListAvi = aviOn ? 1 : 0;
}

// ---- binary records -----------------------------------------------------------------------------

void CWrapLogSyncCall(UInt32 apiId, UInt32 argNo, UInt32 value) {
    // The top hex digit is the family, the next the argument number, the low byte the id. AV index
    // id 0x30000005, argument 2, value 0x12345678 gives 0xC205, 0x1234, 0x5678. The argument
    // number must stay below 0x10: 0x10 would turn 0xC000 into 0xD000, the mark of a return.
    UInt32 family = cwrap_is_avi_id(apiId) ? 0xC000 : (cwrap_is_mmgr_id(apiId) ? 0x6000 : 0);
    cwrap_put((apiId & 0xFF) + (argNo << 8) + family, value >> 16, value);
}

void CWrapLogSyncReturn(UInt32 apiId, UInt32 result) {
    // Each return family is one digit above its call family: 0xC000 to 0xD000, 0x6000 to 0x7000, 0
    // to 0x1000.
    UInt32 family = cwrap_is_avi_id(apiId) ? 0xD000 : (cwrap_is_mmgr_id(apiId) ? 0x7000 : 0x1000);
    cwrap_put((apiId & 0xFF) + family, result, 0);
}

void CWrapLogAsyncCall(UInt32 cmdId, UInt32 argNo, UInt32 value) {
    // The family bits are merged into the argument number before the shift: argument 1 of
    // 0x41000003 gives 0x81 and so the code 0x8103, while a movie command uses 0x21. Here too the
    // number must stay below 0x10 to leave the family digit intact.
    UInt32 high = cwrap_is_mmgr_id(cmdId) ? ((argNo & 0xFF) | 0x80) : ((argNo & 0xFF) | 0x20);
    cwrap_put((cmdId & 0xFF) + (high << 8), value >> 16, value);
}

void CWrapLogAsyncReturn(UInt32 cmdId, UInt32 result) {
    cwrap_put((cmdId & 0xFF) + (cwrap_is_mmgr_id(cmdId) ? 0x9000 : 0x3000), result, 0);
}

void CWrapLogCompletion(UInt32 eventId) { cwrap_put((eventId & 0xFF) + (cwrap_is_mmgr_id(eventId) ? 0xA000 : 0x4000), 0, 0); }
// Uses the same code as CWrapLogCompletion, so a value of 0 produces an identical record.
void CWrapLogCompletionData(UInt32 eventId, UInt32 value) {
    cwrap_put((eventId & 0xFF) + (cwrap_is_mmgr_id(eventId) ? 0xA000 : 0x4000), value, 0);
}
// Events end the run of stage digits: call, return, completion and event are 2, 3, 4, 5 for movie
// commands and 8, 9, A, B for the manager.
void CWrapLogEvent(UInt32 eventId) { cwrap_put((eventId & 0xFF) + (cwrap_is_mmgr_id(eventId) ? 0xB000 : 0x5000), 0, 0); }
void CWrapLogEventData(UInt32 eventId, UInt32 value) {
    cwrap_put((eventId & 0xFF) + (cwrap_is_mmgr_id(eventId) ? 0xB000 : 0x5000), value, 0);
}
// Code 0x12 with detail 3 becomes 0xF312, with both data fields zero.
void CWrapLogError(UInt32 code, UInt32 detail) { cwrap_put(0xF000 + ((detail & 0xFF) << 8) + (code & 0xFF), 0, 0); }
void CWrapLogErrorData(UInt32 code, UInt32 data1, UInt32 data2) { cwrap_put(0xF000 + (code & 0xFF), data1, data2); }
// No family is added here; the caller supplies the complete 16-bit code.
void CWrapLogConv(UInt32 sub, UInt32 argument, UInt32 result) { cwrap_put(sub, argument, result); }

void CWrapLogCall(UInt32 id) {
    // A top hex digit of 4 marks an asynchronous command. Manager ids occur on both sides:
    // 0x41000002 is logged as 0x8002, but 0x20000002 goes the synchronous way as 0x6002.
    if ((id >> 28) == 4) CWrapLogAsyncCall(id, 0);
    else CWrapLogSyncCall(id, 0);
}

void CWrapLogReturn(UInt32 id, UInt32 result) {
    // Must split ids exactly as CWrapLogCall does, or a return would carry a family that does not
    // match its call.
    if ((id >> 28) == 4) CWrapLogAsyncReturn(id, result);
    else CWrapLogSyncReturn(id, result);
}

// ---- console lines -------------------------------------------------------------------------------

void CWrapPutMovApi(const MonCtrl* ch, UInt32 apiNo) {
    if (!cwrap_on(ch)) return;
    ch->PutTag();
    ch->PutStr("MprMov_");
    ch->PutStr(CWrapGetMovApiName(apiNo));
    ch->PutStr("()");
    ch->PutCrLf();
}

void CWrapPutAviApi(const MonCtrl* ch, UInt32 apiNo) {
    // Checking before the first Put keeps a switched-off channel from showing half a line. Number
    // 2 prints MprAvi_RegisterDCFContent() after the tag.
    if (!cwrap_on(ch)) return;
    ch->PutTag();
    ch->PutStr("MprAvi_");
    ch->PutStr(CWrapGetAviApiName(apiNo));
    ch->PutStr("()");
    ch->PutCrLf();
}

// Leaves the line open; the caller adds the text and the line end.
void CWrapPutErrorHead(const MonCtrl* ch) {
    if (!cwrap_on(ch)) return;
    ch->PutTag();
    ch->PutStr("### Error ### ");
}

void CWrapPutMovErr(const MonCtrl* ch, UInt32 result) {
    // Zero is success and prints nothing, so callers can pass each result without testing it
    // first.
    if (result == 0 || !cwrap_on(ch)) return;
    CWrapPutErrorHead(ch);
    ch->PutStr("errCd = ");
    ch->PutStr(CWrapGetMovErName(result));
    ch->PutCrLf();
}

void CWrapPutAviErr(const MonCtrl* ch, UInt32 result) {
    if (result == 0 || !cwrap_on(ch)) return;
    CWrapPutErrorHead(ch);
    ch->PutStr("errCd = ");
    // Needs the AV index table: 16 is MPR_AVI_ER_AVI_FORMAT here, whereas the movie table has
    // MPR_MOV_ER_NO_MEDIUM at 16.
    ch->PutStr(CWrapGetAviErName(result));
    ch->PutCrLf();
}

void CWrapPutError(const MonCtrl* ch, const char* text, bool end) {
    if (!cwrap_on(ch)) return;
    CWrapPutErrorHead(ch);
    ch->PutStr(text);
    // With end false the line stays open, so that a value can follow through a helper that writes
    // no tag, such as CWrapPutHex.
    if (end) ch->PutCrLf();
}

void CWrapPutCallback(const MonCtrl* ch, UInt32 eventId) {
    if (!cwrap_on(ch)) return;
    ch->PutTag();
    ch->PutStr("Callback ");
    ch->PutStr(CWrapGetEventName(eventId));
    ch->PutCrLf();
}

void CWrapPutOutParam(const MonCtrl* ch) { CWrapPutText(ch, "OutParam", true); }

// Writes a tag on each call, so it starts a line and is not suited to continuing one.
void CWrapPutText(const MonCtrl* ch, const char* text, bool end) {
    if (!cwrap_on(ch)) return;
    ch->PutTag();
    ch->PutStr(text);
    if (end) ch->PutCrLf();
}

void CWrapPutHexParam(const MonCtrl* ch, const char* label, UInt32 value) {
    if (!cwrap_on(ch)) return;
    ch->PutTag();
    // The label is printed as given and has to bring its own spacing and equals sign, as " mmgrId
    // = " does.
    ch->PutStr(label);
    CWrapPutHex(ch, value);
    ch->PutCrLf();
}

void CWrapPutMmgrId(const MonCtrl* ch, UInt32 mmgrId) { CWrapPutHexParam(ch, " mmgrId = ", mmgrId); }

void CWrapPutDecParam(const MonCtrl* ch, const char* label, UInt32 value) {
    if (!cwrap_on(ch)) return;
    ch->PutTag();
    ch->PutStr(label);
    ch->PutDec(value);
    ch->PutCrLf();
}

void CWrapPutStrParam(const MonCtrl* ch, const char* label, const char* text) {
    if (!cwrap_on(ch)) return;
    ch->PutTag();
    ch->PutStr(label);
    ch->PutStr(text != nullptr ? text : "Null pointer");
    ch->PutCrLf();
}

// Shows the raw number beside the word because any nonzero value reads as true; a 2 would
// otherwise look the same as a 1.
void CWrapPutBoolParam(const MonCtrl* ch, const char* label, UInt32 value) {
    if (!cwrap_on(ch)) return;
    ch->PutTag();
    ch->PutStr(label);
    CWrapPutBool(ch, value);
    ch->PutStr(" (");
    CWrapPutHex(ch, value);
    ch->PutStr(")");
    ch->PutCrLf();
}

// Writes only the word, with no tag or line end, for use inside a line that is already open.
void CWrapPutBool(const MonCtrl* ch, UInt32 value) {
    if (cwrap_on(ch)) ch->PutStr(value != 0 ? "true" : "false");
}

void CWrapPutHex(const MonCtrl* ch, UInt32 value) {
    if (!cwrap_on(ch)) return;
    ch->PutStr("0x");
    ch->PutHex(8, value);
}

void CWrapPutDecRight(const MonCtrl* ch, UInt32 width, UInt32 value) {
    if (!cwrap_on(ch)) return;
    // Must be 64 bits wide: from width 11 on the loop compares with 10000000000, which does not
    // fit in 32 bits.
    UInt64 power = 10;
    for (UInt32 k = 1; k < width; ++k, power *= 10) {
        // One space for each digit the value lacks. Width 4 and value 42: 10 adds none, 100 and
        // 1000 add one each, so two spaces come before 42. Starting at 10 counts 0 as one digit,
        // and a value wider than the field is printed in full.
        if (value < power) ch->PutSpace();
    }
    ch->PutDec(value);
}

void CWrapPutBytesParam(const MonCtrl* ch, const char* label, const UInt8* bytes, UInt32 count) {
    if (!cwrap_on(ch)) return;
    ch->PutTag();
    ch->PutStr(label);
    // Null is reported whatever the count is; a valid pointer with count 0 prints the label alone.
    if (bytes == nullptr) {
        ch->PutStr("Null pointer");
    } else {
        for (UInt32 i = 0; i < count; ++i) {
            ch->PutHex(2, bytes[i]);
            ch->PutSpace();
        }
    }
    ch->PutCrLf();
}

// ---- names ------------------------------------------------------------------------------------

const char* CWrapGetMovApiName(UInt32 apiNo) { return cwrap_name_at(kMovApiNames, apiNo); }
const char* CWrapGetAviApiName(UInt32 apiNo) { return cwrap_name_at(kAviApiNames, apiNo); }
const char* CWrapGetMovErName(UInt32 result) { return cwrap_name_at(kMovErNames, result); }
const char* CWrapGetAviErName(UInt32 result) { return cwrap_name_at(kAviErNames, result); }

// Each range is tested before its first id is subtracted, which keeps the unsigned index from
// wrapping. For example, kCmdNone + 3 gives "Format".
const char* CWrapGetEventName(UInt32 eventId) {
    if (eventId >= MprId::kCmdNone && eventId <= MprId::kCmdLast) {
        return kCWrapMovEventNames[eventId - MprId::kCmdNone];
    }
    if (eventId >= MprId::kEventNull && eventId <= MprId::kEvtLast) {
        return kCWrapCoreEventNames[eventId - MprId::kEventNull];
    }
    if (eventId >= MprId::kMount && eventId <= MprId::kMMgrCmdLast) return kCWrapMMgrEventNames[eventId - MprId::kMount];
    // The two recovery events are compared singly, as none of the tables has a name for them.
    if (eventId == MprId::kEvtRecoveryStart) return "Evt_RecoveryStart";
    if (eventId == MprId::kEvtRecoveryComplete) return "Evt_RecoveryComplete";
    return "";
}
