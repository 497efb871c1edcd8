// The file server's event trace: per category a binary record in "/dev/blog_event" and a
// printed line, the names of its modules and codes, the printer of records read back from
// a log file, and the request stop watch with its time and speed texts. Diagnostic only.
#include <sys/time.h>

#include <cstdio>
#include <cstring>

#include "app/core/cmn.h"
#include "fs/file_ctrl/file_ctrl_local.h"
#include "platform/bytes/byte_order.h"
#include "platform/posix/posix.h"

// All on (binary record) at start; bit 1 prints.
uint8_t file_log_flags[FILE_LOG_CATEGORY_NUM] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
// The two setters store only 0 or 2 here. Bit 1 is the bit wants_print tests, so a value of 2
// turns on the printed line for every category at once and leaves the per-category flags and the
// binary records as they are.
uint8_t s_fForcePrint = 0;

namespace {

// The builders below fill at most the first 16 bytes, which is also as far as emit reads; the
// remainder stays zero.
constexpr size_t kRecordSize = 24;

// Indexed by category number, so the order must match FileLogCategory; file_log_PrintFlags pairs
// name i with flag i.
const char* const kFlagNames[FILE_LOG_CATEGORY_NUM] = {
    "s_fEvent_Fsrv2Mprsrv",    "s_fEvent_Fsrv2Extif",  "s_fEventRcv_Fsrv",     "s_fAsyncRcv_Fsrv",
    "s_fAsyncCmp_Fsrv",        "s_fAsyncAPI_FlagFsrv2Fsrv", "s_fAsyncAPI_Fsrv2Dfm", "s_fAsyncAPI_Fsrv2Fmgr",
    "s_fAsyncAPI_Dfm2Fmgr",    "s_fAsyncCB_Fsrv2Fsrv", "s_fAsyncCB_Dfm2Fsrv",  "s_fAsyncCB_Fmgr2Fsrv",
    "s_fAsyncCB_Fmgr2Dfm",     "s_fSyncAPI_Fsrv",      "s_fSyncAPI_Dfm",       "s_fSyncResult_Fsrv",
    "s_fSyncResult_Dfm",       "s_fParam_Fsrv",        "s_fParam_Dfm",         "s_fFsrvStatus",
};

// One row of the id lookup. Texts are padded to seven characters so that the module columns line
// up in the trace.
struct ModuleName {
    uint16_t id;
    const char* text;
};
// Searched from the front by exact id, so rows may stand in any order and the first match wins.
const ModuleName kModules[] = {
    {0x85, "EXTIF  "}, {0x8A, "REC CAM"}, {0x90, "MPR SRV"}, {0x8B, "REC STG"}, {0x91, "FileSRV"}, {0x8C, "STG    "},
    {0x92, "DFM    "}, {0x8D, "TIMER  "}, {0x93, "FMGR   "}, {0x8E, "HAIF   "}, {0x8F, "RL     "}, {0x81, "TSETCMD"},
    {0x94, "EF     "}, {0x82, "MEASURE"}, {0x95, "SOUND  "}, {0x83, "DROW   "}, {0x96, "SYSTEM "}, {0x84, "EVENT  "},
    {0xFD, "MW_MPR "}, {0x86, "INPUT  "}, {0xFE, "SW     "}, {0x87, "ICPM   "}, {0x88, "MODE   "}, {0x89, "PLYSTIL"},
};
// Indexed directly by ids 0x00 to 0x14, hence 21 entries; the bound in file_log_ModuleName has to
// change together with this size.
const char* const kAppModules[21] = {
    "AP     ", "AP CEC ", "AP CLN ", "AP CEB ", "AP DDS ", "AP DBG ", "AP DLG ", "AP HDMI", "AP MAIN", "AP MEAS", "AP MENU",
    "AP PLAY", "AP QNAV", "AP REC ", "AP STG ", "AP TOP ", "AP USB ", "AP MREC", "AP MPLY", "AP METC", "AP PPLY",
};

// 0x8F000001 onwards.
const char* const kStepNames[] = {
    "file_ctrl_SendForlderInitReq", "file_ctrl_SetFolderType",   "file_ctrl_DFMStart",
    "file_ctrl_DFMReStart",         "file_ctrl_GetDpofList",      "file_ctrl_UpdateDpofFile",
    "file_ctrl_ReleaseDpof",        "file_ctrl_ResStartDFM",      "file_ctrl_RestartDFMCB",
    "file_img_InitPlayFolderCB",    "file_setting_SetFolderFormCB", "file_media_InitDFMCB",
    "file_img_ResStartDFM",         "file_img_GetDpofCB",         "file_img_UpdateDpofCB",
    "file_img_ReleaseDpofCB",       "file_ctrl_SendReadReq",      "file_ctrl_SendWriteReq",
    "file_ctrl_SendRemoveAllReq",   "file_ctrl_SendRemoveOneReq", "file_ctrl_SendMkForlderReq",
    "file_ctrl_SendRmForlderReq",   "file_ctrl_SendChmodeReq",    "file_ctrl_SendChmodeAllReq",
    "file_ctrl_SendFormatReq",      "file_ctrl_SendMountReq",     "file_ctrl_SendUnmountReq",
    "file_ctrl_SendForceUnmountReq", "file_ctrl_CmpReadConfig",   "file_img_ReadHeaderDpofCB",
    "file_img_ReadHeaderReqCb",     "file_img_ReadImageReqCb",    "file_img_ReadImageScnReqCb",
    "file_img_CmpReadQRWHeader",    "file_ctrl_CmpWriteConfig",   "file_img_CmpJpegRotate",
    "file_img_CmpQrwRotate",        "file_img_CmpJpegWrite",      "file_img_CmpRawWrite",
    "file_img_CmpMp4ThmWrite",      "file_img_DeleteCB",          "file_img_DeleteMovieCB",
    "file_ctrl_CmpRemoveConfig",    "file_ctrl_MkPrvFolderCB",    "file_ctrl_MkQiruFolderCB",
    "file_img_MkDcimFolderCB",      "file_img_MkDcfFolderCB",     "file_img_MkMiscFolderCB",
    "file_img_MkMovFolderCB",       "file_img_MkMpRootFolderCB",  "file_img_RmFolderCB",
    "file_img_CmpJpegModeOn",       "file_img_CmpQrwModeOn",      "file_img_CmpJpegModeOff",
    "file_img_CmpQrwModeOff",       "file_img_ChmodeCB",          "file_img_ChmodeMovieCB",
    "file_ctrl_RecvDetectMedia",    "FILE_CTRL_NotifyMedia",      "FILE_CTRL_UnmountMedia",
    "FILE_CTRL_NotifyMSCMedia",     "FILE_CTRL_NotifyRemainLockOff", "file_img_CmpMpoWrite",
    "file_img_ReadGeneralSeqCb",    "file_ctrl_ImportGpsData",    "file_ctrl_ImportGpsDataCB",
};
// file_log_CodeName indexes with code - 0x8F000001, so the last code, 0x8F000042, reads entry
// 0x41. The assert stops the table from shrinking below that range, or growing past it, without
// the lookup being changed too.
static_assert(sizeof kStepNames / sizeof kStepNames[0] == 0x42, "step names 0x8F000001..0x8F000042");

// 0x8F100001 onwards.
const char* const kSendNames[] = {
    "file_ctrl_SendNotifyMount", "file_ctrl_SendNotifyUnmount", "file_ctrl_SendCompleteMount",
    "file_ctrl_SendStartMount",  "file_ctrl_SendInvalidMedia",  "file_media_NotifyExtif",
    "EXTIF_FILE_CacheObjectFlush", "EXTIF_FILE_SetMediaState",  "file_ctrl_SendCompleteFMGRUnmount",
};

// 0x1001 onwards (IN) and 0x3001 onwards (OUT); null: unused.
const char* const kSyncNames[] = {
    "FILE_CTRL_MediaCap",         "FILE_CTRL_GetDriveInfo",      "FILE_CTRL_GetCapacity",
    "FILE_CTRL_GetImageFolderInfo", "FILE_CTRL_GetImageObjectInfo", "FILE_CTRL_GetObjectStatus",
    "FILE_CTRL_GetNewObjectID",   "FILE_CTRL_GetRecFolderState", "FILE_CTRL_GetRemain",
    "FILE_CTRL_OperateDpofList",  nullptr,                        "FILE_CTRL_CompareDPOFList",
    "FILE_CTRL_InitList",         "FILE_CTRL_OperateList",        "FILE_CTRL_GetListCnt",
    "FILE_CTRL_GetListNum",       "FILE_CTRL_GetMinMaxListNum",   "FILE_CTRL_GetProgress",
    "FILE_CTRL_SetFileNoMode",    "FILE_CTRL_ResetFileNo",        "FILE_CTRL_SetRgbMode",
    "FILE_CTRL_ReadDat",          "FILE_CTRL_GetMovieFilePath",   "FILE_CTRL_GetMovieRemain",
    "FILE_CTRL_GetFolderNoInfo",  "FILE_CTRL_SetRecNumbers",      "FILE_CTRL_SetMp4FormatType",
    "FILE_CTRL_SetRecDefinition", "FILE_CTRL_RequestNotifyMountEvent", "FILE_CTRL_CancelLastObjectID",
    "FILE_CTRL_IsExistContentForNoMedia", "FILE_CTRL_GetCurrentObjectID", "FILE_CTRL_GetDriveInfoForResume",
    "FILE_CTRL_GetMountErrorInfo", "FILE_CTRL_RestartCache",
};
// One table serves both directions: 0x1001 and 0x3001 both read entry 0. The null at entry 10
// makes 0x100B and 0x300B come out as "Unknown", and it must stay, since removing it would shift
// each later name by one code.
static_assert(sizeof kSyncNames / sizeof kSyncNames[0] == 0x23, "synchronous names 0x1001..0x1023");

// 0x8001 onwards; null: unused.
const char* const kAsyncNames[] = {
    "FILE_CTRL_DetectMedia",        "FILE_CTRL_FormatMedia",        "FILE_CTRL_MakeImageFolder",
    "FILE_CTRL_DeleteOneImage",     "FILE_CTRL_DeleteMultiImage",   "FILE_CTRL_DeleteFolderImage",
    "FILE_CTRL_DeleteAllImage",     "FILE_CTRL_SetAttrMultiImage",  "FILE_CTRL_SetAttrAllImage",
    "FILE_CTRL_GetImage",           "FILE_CTRL_FreeImageMemory",    "FILE_CTRL_WriteImage",
    "FILE_CTRL_UpdateImageRotation", "FILE_CTRL_StartCache",        "FILE_CTRL_EndCache",
    "FILE_CTRL_AddCacheMemory",     "FILE_CTRL_SetCacheAhead",      "FILE_CTRL_SetCacheAheadType",
    "FILE_CTRL_GetObjectNo",        "FILE_CTRL_AssignRecFolder",    "FILE_CTRL_AssignPlayFolder",
    "FILE_CTRL_AssignPlayObject",   nullptr,                         "FILE_CTRL_GetDpofList",
    "FILE_CTRL_UpdateDpofFile",     "FILE_CTRL_ReleaseDpofFile",    "FILE_CTRL_GetDpofProtect",
    "FILE_CTRL_MassStorageMedia",   "FILE_CTRL_CancelOperate",      "FILE_CTRL_SetFolderForm",
    "FILE_CTRL_SetMedia",           "FILE_CTRL_NotifyMedia",        "FILE_CTRL_UnmountMedia",
    "FILE_CTRL_NotifyMSCMedia",     "FILE_CTRL_Off",                "FILE_CTRL_VarselCmd",
    "FILE_CTRL_GetUUDVersion",      "FILE_CTRL_ConfirmUUDFile",     "FILE_CTRL_NotifyRemainLockOff",
    "FILE_CTRL_BCLock",             "FILE_CTRL_NotifyBCLock",       "FILE_CTRL_GetMovieBitmap",
    "FILE_CTRL_MakeFolders",        "FILE_CTRL_GetMp4ThmImage",     "FILE_CTRL_GetAvcHdThmImage",
    "FILE_CTRL_RecMp4Thm",          "FILE_CTRL_DeleteFolderMultiImage", "FILE_CTRL_DeleteOneMovie",
    "FILE_CTRL_DeleteMultiMovie",   "FILE_CTRL_SetAttrMultiMovie",  "FILE_CTRL_GetFileDetail",
    "FILE_CTRL_ReqResume",          "FILE_CTRL_PrepareGetCapacity", "FILE_CTRLGetCapacityForMovie",
    "FILE_CTRL_FreeImageMemoryMulti",
};
// The null at entry 22 keeps the place of 0x8017, so that the names after it stay on their own
// codes.
static_assert(sizeof kAsyncNames / sizeof kAsyncNames[0] == 0x37, "asynchronous names 0x8001..0x8037");

// Codes 0x7001 to 0x7008, one entry each. The last text is a regular entry for 0x7008, for which
// the printer also shows the event data.
const char* const kEventNames[] = {
    "EVNT_MGR_EVNT_CARD_DETECT",        "EVNT_MGR_EVNT_CARD_CAP",          "EVNT_MGR_EVNT_NOTIFY_CARD",
    "EVNT_MGR_EVNT_MSTRG_MOUNT_COMP",   "EVNT_MGR_EVNT_MSTRG_MEDIA_WRITE", "EVNT_MGR_EVNT_CAPT_REMAIN_RELEASE_LOCK",
    "EVNT_MGR_EVNT_BC_LOCK",            "Unknown Event",
};

// Codes 0x9001 to 0x9007, one entry each: the outcomes that file_log_TraceQueue records.
const char* const kQueueNames[] = {
    "Reset Cur  Mount Queue", "Reset Next Mount Queue", "Free Used Msg Queue", "Free Revd Msg Queue",
    "Immediate",              "NULL Function",          "Error",
};

// Bit 0 controls the binary record only; a category can print without storing, or store without
// printing.
bool wants_out(FileLogCategory c) { return (file_log_flags[c] & 1) != 0; }
// Either the category's own bit 1 or the force switch is enough.
bool wants_print(FileLogCategory c) { return (file_log_flags[c] & 2) != 0 || (s_fForcePrint & 2) != 0; }

// Takes a packed record and sends it to the binary log, the console, both or neither. Byte 0
// selects the layout, and at least 16 bytes must be readable because both copies below run up to
// byte 15.
void emit(FileLogCategory c, const uint8_t* record) {
    if (wants_out(c)) {
        if (record[0] == 0) {
            CmnBlogEventParamArg arg{};
            arg.id = ByteOrder_ReadLE16(record + 1);
            arg.code = ByteOrder_ReadLE32(record + 3);
            arg.param = ByteOrder_ReadLE16(record + 7);
            // Seven bytes from offset 9: the four value bytes, then three that trace0 left zero.
            std::memcpy(arg.data, record + 9, 7);
            CMN_BlogEventParam(&arg);
        } else {
            // Kind 1 has no param field, so its data starts two bytes earlier, at offset 7, and is
            // nine bytes long: a, b and c.
            CmnBlogEventDataArg arg{};
            arg.id = ByteOrder_ReadLE16(record + 1);
            arg.code = ByteOrder_ReadLE32(record + 3);
            std::memcpy(arg.data, record + 7, 9);
            CMN_BlogEventData(&arg);
        }
    }
    // The line is printed from the same bytes that are logged, so live output and a record read
    // back later have the same form.
    if (wants_print(c)) file_log_PrintRecord(record);
}

// Kind 0: {id, code, param, data 1-4 = value}.
void trace0(FileLogCategory c, uint16_t id, uint32_t code, uint16_t param, uint32_t value) {
    // Skips building the record when nobody wants it. emit tests the flags again because it must
    // know which of the two outputs is on.
    if (!wants_out(c) && !wants_print(c)) return;
    // Zeroing matters: trace0 writes only bytes 0 to 12, yet emit copies up to byte 15 into the
    // log.
    uint8_t r[kRecordSize] = {};
    r[0] = 0;
    ByteOrder_WriteLE16(r + 1, id);
    ByteOrder_WriteLE32(r + 3, code);
    // The param slot carries the id of the receiving module; the printer uses it to choose the
    // arrow and the kind of line.
    ByteOrder_WriteLE16(r + 7, param);
    ByteOrder_WriteLE32(r + 9, value);
    emit(c, r);
}

// Kind 1: {id 0x91, code, data 1-4 = a, 5-8 = b, 9 = c}.
void trace1(FileLogCategory cat, uint32_t code, uint32_t a, uint32_t b, uint8_t c = 0) {
    if (!wants_out(cat) && !wants_print(cat)) return;
    uint8_t r[kRecordSize] = {};
    r[0] = 1;
    // The id is fixed to the file server, one of the two ids that the printer accepts for kind 1.
    ByteOrder_WriteLE16(r + 1, FILE_LOG_ID_FSRV);
    ByteOrder_WriteLE32(r + 3, code);
    ByteOrder_WriteLE32(r + 7, a);
    ByteOrder_WriteLE32(r + 11, b);
    r[15] = c;
    emit(cat, r);
}

// Step codes alone do not tell a request from its completion, so the printer decides by direction.
// A record from DFM to the file server is a completion and its value is shown as a result; the
// reverse direction is a request and its value is shown as a parameter.
bool callback_pair(uint16_t sender, uint16_t receiver) {
    return (sender == FILE_LOG_ID_DFM && receiver == FILE_LOG_ID_FSRV) ||
           (sender == FILE_LOG_ID_FMGR && receiver == FILE_LOG_ID_FSRV) ||
           (sender == FILE_LOG_ID_FMGR && receiver == FILE_LOG_ID_DFM) ||
           (sender == FILE_LOG_ID_FSRV && (receiver == FILE_LOG_ID_EXTIF || receiver == FILE_LOG_ID_MPRSRV));
}

// ---- the stop watch's texts -------------------------------------------------------------------------

char s_time_text[50];
// Time and speed have separate buffers, so one of each can be used in the same print call. A
// second time text overwrites the first, so a returned pointer must be used or copied before the
// next call of the same sort.
char s_speed_text[50];

// "12.005", "2.0": the whole part (its lowest 7 digits) and the thousandths.
void decimal_text(uint64_t thousandths, char* out, size_t size) {
    // 12005 gives whole 12 and part 5. The modulo limits the result to 7 + 1 + 3 = 11 characters,
    // which fits the callers' 24-byte buffers.
    uint64_t whole = (thousandths / 1000) % 10000000;
    uint64_t part = thousandths % 1000;
    // The fraction is padded to three digits, because 5 thousandths must read ".005" and not ".5";
    // an exact whole number gets the short form ".0".
    if (part == 0) std::snprintf(out, size, "%llu.0", static_cast<unsigned long long>(whole));
    else std::snprintf(out, size, "%llu.%03llu", static_cast<unsigned long long>(whole), static_cast<unsigned long long>(part));
}

// The shared 50-character text buffers keep what fits.
const char* keep(char (&buffer)[50], const char* text) {
    size_t n = std::strlen(text);
    // Text of 50 characters or more is cut to 49 to leave room for the terminator.
    if (n >= sizeof buffer) n = sizeof buffer - 1;
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
    return buffer;
}

// Stores the second within the day (0 to 86399), which fits 32 bits whatever the date;
// file_sw_Elapsed undoes the wrap at midnight.
void stamp(int32_t* sec, int32_t* usec) {
    timeval tv{};
    // A failed clock read sets both fields to -1. No valid second is negative, so file_sw_Elapsed
    // can recognise it later.
    if (posix::gettimeofday(&tv) != 0) {
        *sec = *usec = -1;
        return;
    }
    *sec = int32_t(tv.tv_sec % 86400);
    *usec = int32_t(tv.tv_usec);
}

}  // namespace

// ---- switches ------------------------------------------------------------------------------------

uint8_t file_log_SetTraceMode(uint8_t flag) {
    // Any nonzero flag becomes 2, so passing 1 also returns 2: the caller gets the stored value,
    // not its argument.
    s_fForcePrint = flag != 0 ? 2 : 0;
    return s_fForcePrint;
}

void file_log_SetForcePrint(bool on) { s_fForcePrint = on ? 2 : 0; }

// Prints directly, whatever the flags say, so the switches can be inspected even when tracing is
// off.
void file_log_PrintFlags() {
    std::printf("\n#### file_log_PrintFlags() ####\n");
    auto line = [](const char* name, uint8_t v) {
        // A value of 3 shows "OUT PRN ", 1 shows "OUT " and 2 shows "PRN "; only a plain 0 takes
        // this branch.
        if (v == 0) std::printf("- %-28s : DLASABLE\n", name);
        else std::printf("- %-28s : %s%s\n", name, (v & 1) ? "OUT " : "", (v & 2) ? "PRN " : "");
    };
    line("s_fForcePrint", s_fForcePrint);
    for (int i = 0; i < FILE_LOG_CATEGORY_NUM; ++i) line(kFlagNames[i], file_log_flags[i]);
}

// ---- trace entries ------------------------------------------------------------------------------------

void file_log_TraceReq(uint16_t code, uint32_t w1, uint32_t w2) { trace1(FILE_LOG_ASYNC_RCV, code, w1, w2); }
// The category decides whether the record is wanted, while the code range decides which line the
// printer picks. Codes for this entry belong in 0x1001 to 0x1023; a code outside the printer's
// ranges is still logged but prints nothing.
void file_log_TraceIn(uint16_t code, uint32_t w1, uint32_t w2) { trace1(FILE_LOG_SYNC_API_FSRV, code, w1, w2); }
// Uses the OUT codes from 0x3001, so a call and its return share a name but print as different
// lines.
void file_log_TraceOut(uint16_t code, uint32_t result, uint32_t w) { trace1(FILE_LOG_SYNC_RESULT_FSRV, code, result, w); }
// The data goes into the record for any event, but the printer shows it only for 0x7008.
void file_log_TraceEvent(uint16_t code, uint32_t data) { trace1(FILE_LOG_EVENT_RCV, code, data, 0); }
void file_log_TraceQueue(uint16_t code, uint32_t value, uint16_t number, uint16_t used, uint16_t parked) {
    // Packs three numbers into one word: number 0x1234, used 3 and parked 1 give 0x01031234. Each
    // count keeps its low 8 bits, so 259 would show as 3. The cast to 32 bits unsigned comes
    // before the shift, so a count of 128 or more does not run into a sign bit.
    trace1(FILE_LOG_ASYNC_CMP, code, value, uint32_t(number) | uint32_t(used & 0xFF) << 16 | uint32_t(parked & 0xFF) << 24);
}
// Old status first, new status second; the printer turns both into names around ">>>".
void file_log_TraceMainStatus(uint8_t o, uint8_t n) { trace1(FILE_LOG_FSRV_STATUS, 0xE001, o, n); }
void file_log_TraceSubStatus(uint8_t o, uint8_t n) { trace1(FILE_LOG_FSRV_STATUS, 0xE002, o, n); }

// In the three step entries the file server is the sender and w is the request's parameter.
void file_log_TraceDfmStep(uint32_t code, uint32_t w) { trace0(FILE_LOG_API_FSRV2DFM, FILE_LOG_ID_FSRV, code, FILE_LOG_ID_DFM, w); }
void file_log_TraceFmgrStep(uint32_t code, uint32_t w) { trace0(FILE_LOG_API_FSRV2FMGR, FILE_LOG_ID_FSRV, code, FILE_LOG_ID_FMGR, w); }
void file_log_TraceNotifyStep(uint32_t code, uint32_t w) { trace0(FILE_LOG_API_FSRV2FSRV, FILE_LOG_ID_FSRV, code, FILE_LOG_ID_FSRV, w); }
// Completions swap the roles: the module that finished is the sender, the file server the
// receiver, and the value is the result.
void file_log_TraceDfmDone(uint32_t code, uint32_t r) { trace0(FILE_LOG_CB_DFM2FSRV, FILE_LOG_ID_DFM, code, FILE_LOG_ID_FSRV, r); }
void file_log_TraceFmgrDone(uint32_t code, uint32_t r) { trace0(FILE_LOG_CB_FMGR2FSRV, FILE_LOG_ID_FMGR, code, FILE_LOG_ID_FSRV, r); }
void file_log_TraceSelfDone(uint32_t code, uint32_t r) { trace0(FILE_LOG_CB_FSRV2FSRV, FILE_LOG_ID_FSRV, code, FILE_LOG_ID_FSRV, r); }
// Carries no value, hence the 0. Codes from 0x8F100001 fall outside the printer's step range and
// so appear as "Event Snd" lines.
void file_log_TraceNotify(uint32_t code) { trace0(FILE_LOG_FSRV2MPRSRV, FILE_LOG_ID_FSRV, code, FILE_LOG_ID_MPRSRV, 0); }
void file_log_TraceMediaChange(uint32_t code) { trace0(FILE_LOG_FSRV2EXTIF, FILE_LOG_ID_FSRV, code, FILE_LOG_ID_EXTIF, 0); }

// Hands the category back unchanged, ignores the other arguments and writes no record.
uint32_t file_log_ErrHook(uint32_t category, uint32_t, uint32_t, uint32_t) { return category; }

// ---- names and the printer --------------------------------------------------------------------------------

const char* file_log_ModuleName(uint16_t id) {
    // The id is unsigned, so the upper bound alone keeps the index inside the table.
    if (id <= 0x14) return kAppModules[id];
    for (const ModuleName& m : kModules)
        if (m.id == id) return m.text;
    // The result is never null, so callers pass it straight to %s.
    return "Unknown";
}

// The ranges do not overlap, so the order of the tests is free. Each upper bound equals the start
// plus the table size minus one and must move when a table grows.
const char* file_log_CodeName(uint32_t code) {
    const char* name = nullptr;
    if (code >= 0x8F000001 && code <= 0x8F000042) name = kStepNames[code - 0x8F000001];
    else if (code >= 0x8F100001 && code <= 0x8F100009) name = kSendNames[code - 0x8F100001];
    else if (code >= 0x1001 && code <= 0x1023) name = kSyncNames[code - 0x1001];
    else if (code >= 0x3001 && code <= 0x3023) name = kSyncNames[code - 0x3001];
    else if (code >= 0x8001 && code <= 0x8037) name = kAsyncNames[code - 0x8001];
    else if (code >= 0x7001 && code <= 0x7008) name = kEventNames[code - 0x7001];
    else if (code >= 0x9001 && code <= 0x9007) name = kQueueNames[code - 0x9001];
    // Covers both a code outside all ranges and an unused slot inside one.
    return name != nullptr ? name : "Unknown";
}

// No length is passed: a kind 0 record is read up to byte 12 and a kind 1 record up to byte 14, so
// the caller must supply at least that much.
void file_log_PrintRecord(const uint8_t* r) {
    if (r == nullptr) return;
    uint16_t id = ByteOrder_ReadLE16(r + 1);
    uint32_t code = ByteOrder_ReadLE32(r + 3);
    if (r[0] == 0) {
        uint16_t param = ByteOrder_ReadLE16(r + 7);
        uint32_t value = ByteOrder_ReadLE32(r + 9);
        // Ignores the low byte, so 0x8F000001 to 0x8F000042 match while 0x8F100001 does not and
        // goes on to the event lines.
        if ((code & 0xFFFFFF00u) == 0x8F000000u) {
            if (callback_pair(id, param)) {
                std::printf("@ ASyncCB   / %s <-- %s / %s,\tresult = 0x%08x(%d)\n", file_log_ModuleName(param),
                            file_log_ModuleName(id), file_log_CodeName(code), unsigned(value), int32_t(value));
            } else {
                std::printf("@ AsyncAPI  / %s --> %s / %s,\tparam  = 0x%08x(%d)\n", file_log_ModuleName(id),
                            file_log_ModuleName(param), file_log_CodeName(code), unsigned(value), int32_t(value));
            }
        } else if (param < id) {
            // The module with the lower id always stands on the left and the arrow shows the
            // direction: id 0x91 with param 0x90 prints "MPR SRV <-- FileSRV".
            std::printf("@ Event Snd / %s <-- %s / %s\n", file_log_ModuleName(param), file_log_ModuleName(id),
                        file_log_CodeName(code));
        } else {
            std::printf("@ Event Snd / %s --> %s / %s\n", file_log_ModuleName(id), file_log_ModuleName(param),
                        file_log_CodeName(code));
        }
        return;
    }
    // Other kinds and other modules are dropped without a message, as are kind 1 codes that match
    // no range below.
    if (r[0] != 1 || (id != FILE_LOG_ID_FSRV && id != FILE_LOG_ID_DFM)) return;
    const char* module = file_log_ModuleName(id);
    uint32_t a = ByteOrder_ReadLE32(r + 7);
    uint32_t b = ByteOrder_ReadLE32(r + 11);
    if (code >= 0x7001 && code <= 0x7008) {
        // The data word is shown for this one code because its name tells nothing about which
        // event came in.
        if (code == 0x7008) std::printf("@ Event Rcv / --> %s / %s 0x%04x \n", module, file_log_CodeName(code), unsigned(a));
        else std::printf("@ Event Rcv / --> %s / %s \n", module, file_log_CodeName(code));
    } else if (code >= 0x8001 && code <= 0x8037) {
        std::printf("@ Async Rcv / --> %s / %s,\tparam1 = 0x%08x(%d), param2 = 0x%08x(%d)\n", module,
                    file_log_CodeName(code), unsigned(a), int32_t(a), unsigned(b), int32_t(b));
    } else if (code >= 0x9001 && code <= 0x9007) {
        // Undoes the packing of file_log_TraceQueue: 0x01031234 prints msgID 0x1234, used 3 and
        // rsvd 1.
        std::printf("@ Async Cmp / <-- %s / %s,\tresult = 0x%08x, msgID = 0x%04x, used = %d, rsvd= %d\n", module,
                    file_log_CodeName(code), unsigned(a), unsigned(b & 0xFFFF), int((b >> 16) & 0xFF), int(b >> 24));
    } else if (code >= 0x1001 && code <= 0x1023) {
        std::printf("@ SyncAPI   / --> %s / %s,\tparam1 = 0x%08x(%d), param2 = 0x%08x(%d)\n", module,
                    file_log_CodeName(code), unsigned(a), int32_t(a), unsigned(b), int32_t(b));
    } else if (code >= 0x3001 && code <= 0x3023) {
        std::printf("@ SyncResult/ <-- %s / %s,\tresult = 0x%08x(%d), retPrm = 0x%08x(%d)\n", module,
                    file_log_CodeName(code), unsigned(a), int32_t(a), unsigned(b), int32_t(b));
    } else if (code == 0xE001) {
        // The statuses were widened to 32 bits for the record, so they are narrowed again for the
        // name lookup.
        std::printf("@ MainState / %s    >>> %s \n", file_ctrl_MainStatusName(uint8_t(a)), file_ctrl_MainStatusName(uint8_t(b)));
    } else if (code == 0xE002) {
        std::printf("@ SabState  / %s  >>> %s \n", file_ctrl_SubStatusName(uint8_t(a)), file_ctrl_SubStatusName(uint8_t(b)));
    }
}

// ---- stop watch ---------------------------------------------------------------------------------------

void file_sw_Start(FileCtrlStopWatch* sw) {
    if (sw == nullptr) return;
    *sw = FileCtrlStopWatch{};
    // The struct is cleared first, so nothing from an earlier run survives a restart.
    stamp(&sw->startSec, &sw->startUsec);
    // With both stamps equal, a watch that was never stopped reads 0, or -1 if the clock could not
    // be read.
    sw->curSec = sw->startSec;
    sw->curUsec = sw->startUsec;
}

// Moves only the current stamp, so it can be called repeatedly to take interim times from the same
// start.
void file_sw_Stop(FileCtrlStopWatch* sw) {
    if (sw != nullptr) stamp(&sw->curSec, &sw->curUsec);
}

// Unit 0 gives seconds, 1 milliseconds and any other value microseconds.
int64_t file_sw_Elapsed(const FileCtrlStopWatch* sw, uint8_t unit) {
    // -1 means no measurement, as distinct from a true 0; the text functions turn it into question
    // marks.
    if (sw == nullptr || sw->startSec < 0 || sw->curSec < 0) return -1;
    int64_t sec = sw->curSec - sw->startSec;
    // Start at 86390 and stop at 5 gives -86385, and adding a day gives 15 seconds. Only the
    // second of the day is stored, so whole days in a longer run are not counted.
    if (sec < 0) sec += 86400;  // past midnight
    // The microsecond difference may be negative: from 10 s 900000 to 12 s 100000 is 2000000 -
    // 800000 = 1200000.
    int64_t us = sec * 1000000 + (sw->curUsec - sw->startUsec);
    // Reached when both stamps fall in the same second but the later one has fewer microseconds,
    // as after the clock was set back slightly.
    if (us < 0) us = 0;
    // Adding half a unit rounds to nearest: 1499999 us gives 1 second, 1500000 gives 2.
    if (unit == 0) return (us + 500000) / 1000000;
    if (unit == 1) return (us + 500) / 1000;
    return us;
}

const char* file_sw_TimeTextMs(const char* label, int64_t ms) {
    if (ms < 0) {
        std::snprintf(s_time_text, sizeof s_time_text, "time : ????????");
        return s_time_text;
    }
    // Milliseconds are thousandths of a second, which is the unit decimal_text expects: 1500
    // becomes "1.500".
    char number[24];
    decimal_text(uint64_t(ms), number, sizeof number);
    char text[96];
    // The label is cut to 30 characters, so the text has at most 30 + 1 + 11 + 3 = 45 and the
    // number and unit always fit the 50-byte buffer.
    std::snprintf(text, sizeof text, "%.30s %ssec", label != nullptr ? label : "time :", number);
    return keep(s_time_text, text);
}

const char* file_sw_SpeedTextMs(const char* label, uint64_t bytes, int64_t ms) {
    // Zero is refused as well as -1, because the time is the divisor below.
    if (ms <= 0) {
        std::snprintf(s_speed_text, sizeof s_speed_text, "speed : ????????");
        return s_speed_text;
    }
    // Bytes times 8 bits times 1000 ms: 10000000 bytes in 2000 ms give 40000000 bits per second.
    // The product stays within 64 bits up to roughly 2.3 * 10^15 bytes.
    uint64_t bits_per_second = bytes * 8000 / uint64_t(ms);
    // Rounds to the nearest kilobit; kilobits are thousandths of a megabit, so 40000 passed to
    // decimal_text reads "40.0".
    uint64_t kbps = (bits_per_second + 500) / 1000;
    char number[24];
    decimal_text(kbps, number, sizeof number);
    char text[96];
    std::snprintf(text, sizeof text, "%.30s %sMbps", label != nullptr ? label : "speed :", number);
    return keep(s_speed_text, text);
}

const char* file_sw_TimeText(const char* label, const FileCtrlStopWatch* sw) {
    // Works in milliseconds; a null watch or a failed clock arrives as -1 and yields the
    // question-mark text.
    return file_sw_TimeTextMs(label, file_sw_Elapsed(sw, 1));
}

const char* file_sw_SpeedText(const char* label, uint64_t bytes, const FileCtrlStopWatch* sw) {
    // A run shorter than half a millisecond rounds to 0 and therefore also gives the question-mark
    // text, not a speed.
    return file_sw_SpeedTextMs(label, bytes, file_sw_Elapsed(sw, 1));
}
