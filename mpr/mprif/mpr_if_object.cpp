/*
 * Carries client calls to the feature core through one object and logs them. The static set-up
 * calls must come before Create, which starts MprCore and makes the object; Init then makes the
 * FeaIf that movie and media-manager calls go to, and until then those calls return ER_SEQUENCE.
 * Synchronous operations, apart from the two GetRec queries, write a call record, run, and write a
 * return record through Sync, while asynchronous ones write just the call record here. File
 * operations pass straight to MprFileIf. The tables at the top turn lower components' error codes
 * into MPR::ErrCd values.
 */
#include "mpr/mprif/mpr_if_object.h"

#include <cstddef>

#include "mpr/if/dsc/fea_if.h"
#include "mpr/mmgrif/mmgr_if.h"
#include "mpr/mprif/mpr_log_rec.h"
#include "mpr/mprif/mprif_mcmd.h"
#include "mpr/utils/clock_lib.h"
#include "mpr/utils/mon_lib.h"

// True from a successful Create until DeleteInstance or End; DeleteInstance refuses to work while
// it is false.
bool MprIf::mb_available = false;
// This flag and the next one are the gate that Create checks. DeleteInstance leaves them set, so a
// later Create passes the gate without new set-up calls; End clears both.
bool MprIf::s_workAreaSet = false;
bool MprIf::s_supportContentsSet = false;

namespace {

// One translation: a component's full 32-bit code and the MPR::ErrCd it becomes.
struct ErrRow {
    UInt32 code;
    MPR::ErrCd mpr;
};

// Codes whose top byte is 0x1C. Several may share one result, for example 0x1C000016, 0x1C000017,
// 0x1C00001F and 0x1C000030 all give 42, so a converted value can't be turned back. The rows are
// not in ascending order (0x1C000030 stands before 0x1C00001A), so the table suits a linear search
// and not a binary one.
const ErrRow kErr1C[] = {
    {0x1C000001, 5}, {0x1C000002, 9}, {0x1C000003, 8}, {0x1C000004, 11}, {0x1C000007, 55}, {0x1C000008, 31},
    {0x1C00000A, 28}, {0x1C00000B, 27}, {0x1C00000C, 49}, {0x1C00000D, 38}, {0x1C00000E, 56}, {0x1C00000F, 39},
    {0x1C000010, 10}, {0x1C000012, 35}, {0x1C000013, 34}, {0x1C000016, 42}, {0x1C000017, 42}, {0x1C00001F, 42},
    {0x1C000030, 42}, {0x1C00001A, 26}, {0x1C000020, 29}, {0x1C000021, 40}, {0x1C000022, 41}, {0x1C000023, 43},
    {0x1C000024, 44}, {0x1C000025, 47}, {0x1C000026, 48}, {0x1C000027, 49}, {0x1C000028, 50}, {0x1C00002A, 53},
    {0x1C00002B, 54}, {0x1C00002D, 13}, {0x1C000035, 33},
};

// Codes whose top byte is 0x31. The rows for 0x31000017 and 0x31000018 give 0, so these two
// non-zero codes come out as success. Codes 0x31002000 to 0x31002013 have no rows because
// ConvertErrCd computes them.
const ErrRow kErr31[] = {
    {0x31000001, 5}, {0x31000002, 26}, {0x31000003, 44}, {0x31000005, 9}, {0x31000006, 8}, {0x31000007, 10},
    {0x31000008, 11}, {0x31000009, 42}, {0x3100000A, 28}, {0x3100000B, 29}, {0x3100000C, 31}, {0x3100000D, 50},
    {0x3100000E, 49}, {0x3100000F, 54}, {0x31000010, 55}, {0x31000011, 53}, {0x31000012, 39}, {0x31000013, 40},
    {0x31000014, 27}, {0x31000015, 60}, {0x31000016, 63}, {0x31000017, 0}, {0x31000018, 0}, {0x31000019, 260},
    {0x3100001B, 258}, {0x31001001, 70},
};

const ErrRow kErr30[] = {
    {0x30000001, 5}, {0x30000002, 3}, {0x30000003, 8}, {0x30000004, 11}, {0x30000005, 26}, {0x30000006, 10},
};

// Codes with any other top byte. The whole code is compared, so 1 (top byte 0x00) and 0x1400001
// (top byte 0x01) can share the table.
const ErrRow kErrOther[] = {
    {1, 5}, {0x1400001, 28}, {0x1900002, 27}, {0x1900003, 25}, {0x1620004, 40}, {0x1600005, 4115},
    {0x1500006, 10}, {0x18000FF, 8},
};

// Takes the table by reference so that N is deduced and the loop covers exactly its rows; a new
// row needs no count changed. The first matching row wins, so a duplicate code placed later would
// have no effect.
template <size_t N>
MPR::ErrCd err_lookup(const ErrRow (&table)[N], UInt32 code) {
    for (const ErrRow& row : table) {
        if (row.code == code) return row.mpr;
    }
    // An unlisted code still comes back as an error, never as success.
    return MPR::ER_INTERNAL;
}

// The synchronous ids of the interface object.
namespace MprIfId {
// The call and return records of one operation carry the same id, so the values must stay
// distinct. Their top hex digit is 1 here and 2 in the media-manager group below; neither is 4, so
// TraceCall sends them to CmdTrace.
constexpr UInt32 kDeleteInstance = 0x10000002;
constexpr UInt32 kSetCallbackFunc = 0x10000003;
constexpr UInt32 kPreFetch = 0x10000004;
constexpr UInt32 kSetShareArea = 0x10000005;
constexpr UInt32 kClearShareArea = 0x10000006;
constexpr UInt32 kSetTimeZone = 0x10000007;
constexpr UInt32 kCancelSuspend = 0x10000008;
constexpr UInt32 kSetRecQuality = 0x1000000B;
constexpr UInt32 kSetRecAudioType = 0x1000000C;
constexpr UInt32 kSetRecHdFlag = 0x1000000D;
constexpr UInt32 kSetRecDefinition = 0x1000000E;
constexpr UInt32 kSetRecDateCode = 0x1000000F;
constexpr UInt32 kSetRecXvYccInfo = 0x10000010;
constexpr UInt32 kSetRecAriMnfiHiData = 0x10000011;
constexpr UInt32 kSetRecAccessPath = 0x10000012;
constexpr UInt32 kSetRecDateInfo = 0x10000013;
constexpr UInt32 kCancelRecStart = 0x10000014;
constexpr UInt32 kCancelPlayMp4Movie = 0x10000015;
constexpr UInt32 kCancelSeekPlayMp4Movie = 0x10000016;
constexpr UInt32 kCancelPlayAvcHdMovie = 0x10000017;
constexpr UInt32 kCancelSeekPlayAvcHdMovie = 0x10000018;
constexpr UInt32 kCancelChangePbSpeed = 0x10000019;
constexpr UInt32 kCancelDelete = 0x1000001A;
constexpr UInt32 kCancelProtect = 0x1000001B;
constexpr UInt32 kCancelRepairAvi = 0x1000001C;
// From here on the ids belong to the media-manager operations. Those that receive a manager handle
// log its number from GetMMgrNumber instead of the handle itself.
constexpr UInt32 kNewDscAviMMgr = 0x20000001;
constexpr UInt32 kDeleteMMgr = 0x20000002;
constexpr UInt32 kSetCallbackFuncForMMgr = 0x20000003;
constexpr UInt32 kSetContentsManageType = 0x20000004;
constexpr UInt32 kChangeDevice = 0x20000005;
constexpr UInt32 kIsNeedSalvageReset = 0x20000006;
constexpr UInt32 kCancelLoad = 0x20000007;
constexpr UInt32 kSetPbCodecType = 0x20000008;
constexpr UInt32 kSetRecCodecType = 0x20000009;
constexpr UInt32 kCancelGetRepairInfo = 0x2000000A;
}  // namespace MprIfId

}  // namespace

// ---- the library's services --------------------------------------------------------------------

MPR::ErrCd MprIf::ConvertErrCd(UInt32 code) {
    // Zero is settled first, since no table lists it and a lookup would turn it into ER_INTERNAL.
    if (code == 0) return MPR::ER_OK;
    // The top byte picks the table: 0x30000005 shifts down to 0x30, is looked up in kErr30 and
    // gives 26.
    switch (code >> 24) {
    case 0x1C: return err_lookup(kErr1C, code);
    case 0x31:
        // This run of 20 codes maps by offset, both ends included: 0x31002005 gives 0x1005 and
        // 0x31002013 gives 0x1013. The next code, 0x31002014, falls through to the table, is not
        // listed there and gives ER_INTERNAL.
        if (code >= 0x31002000 && code <= 0x31002013) return 0x1000 + (code - 0x31002000);
        return err_lookup(kErr31, code);
    case 0x30: return err_lookup(kErr30, code);
    default: return err_lookup(kErrOther, code);
    }
}

// Prints nothing for code 0. The print depends on the raw code and the result on the converted
// one, so 0x31000017 prints an error line and still returns 0. A null file or message is printed
// as empty text.
MPR::ErrCd MprIf::CheckError(UInt32 code, const char* file, const char* message, UInt32 line) {
    if (code != 0) {
        MonLib::PutStr("[MprIf]");
        MonLib::PutStr(" ## ERROR ## [");
        MonLib::PutHex(8, code);
        MonLib::PutStr("] ");
        MonLib::PutStr(file != nullptr ? file : "");
        MonLib::PutStr("(");
        MonLib::PutDec(line);
        MonLib::PutStr(") ");
        MonLib::PutStr(message != nullptr ? message : "");
        MonLib::PutCrLf();
    }
    return ConvertErrCd(code);
}

UInt32 MprIf::GetMMgrNumber(UInt32 mmgrId) { return MMgrIf::GetIndex(mmgrId); }

// The top hex digit of the id selects the kind of record: 0x4 goes to ApiTrace, anything else to
// CmdTrace. For example, 0x10000004 >> 28 is 1, so PreFetch is logged by CmdTrace. Data words that
// are not given are logged as 0.
void MprIf::TraceCall(UInt32 id, UInt32 d1, UInt32 d2, UInt32 d3) {
    if ((id >> 28) == 4) mprlog::ApiTrace(id, 0, d1, d2, d3);
    else mprlog::CmdTrace(id, 0, d1, d2, d3);
}

void MprIf::TraceReturn(UInt32 id, UInt32 result) { mprlog::CmdCall(id, result); }
void MprIf::TraceEvent(UInt32 id, UInt32 value) { mprlog::FeaEvent(id, value); }

void MprIf::TracePlayControl(UInt32 cmdId, const MPR::PlayCtrl* ctrl) {
    // The log reads the structure as raw words through the cast below, so a change in the size of
    // PlayCtrl must stop the build until the trace is adapted.
    static_assert(sizeof(MPR::PlayCtrl) == 6 * sizeof(UInt32), "the play control is a block of six words");
    mprlog::ApiParamBlock(cmdId, reinterpret_cast<const UInt32*>(ctrl));
}

// Defined here and not in the header because the Avi template there sees FeaIf and MMgrIf just as
// forward declarations. Avi turns a null result into ER_INVALID_PARAM.
MMgrIf* MprIf::FindMMgr(UInt32 mmgrId) { return FeaIf::GetMMgr(mmgrId); }

// ---- set-up ------------------------------------------------------------------------------------------

MPR::ErrCd MprIf::SetCreateParam_GpsParam(UInt8 flag) { return MprCore::SetGpsModuleExist(flag != 0); }

MPR::ErrCd MprIf::SetCreateParam_SupportContents(UInt32 contents) {
    // Notes that the call was made, whatever MprCore answers; the caller learns of a refusal from
    // the return value.
    s_supportContentsSet = true;
    return MprCore::SetSupportContents(contents);
}

MPR::ErrCd MprIf::SetCreateParam_WorkArea(UInt32 address, UInt32 size) {
    s_workAreaSet = true;
    return MprCore::SetWorkArea(address, size);
}

// Allocates the object and hands it to the caller through out; the constructor and destructor are
// private, so it must be given back through DeleteInstance or End. The object has no FeaIf until
// Init is called.
MPR::ErrCd MprIf::Create(const MprCoreCreateParam* param, MprIf** out, UInt8 option) {
    // The order of set-up is checked before the arguments, so a call that is both too early and
    // has null arguments gets ER_SEQUENCE.
    if (!s_workAreaSet || !s_supportContentsSet) return MPR::ER_SEQUENCE;
    // The test for a null param has to stay ahead of the reads of its two text fields; the
    // short-circuit keeps them from being reached.
    if (out == nullptr || param == nullptr || param->productName == nullptr || param->vendorId == nullptr) {
        return MPR::ER_INVALID_PARAM;
    }
    // The library must start before the object is made. If it refuses, nothing has been allocated
    // or registered and *out is untouched.
    MPR::ErrCd result = MprCore::Init(param, 0);
    if (result != MPR::ER_OK) return result;
    MprIf* made = new MprIf();
    made->m_option = option;
    MprIfMcmd::RegisterMprIf(made);
    *out = made;
    mb_available = true;
    return MPR::ER_OK;
}

// Stores the FeaIf only on success, so after a failure mp_feaIf is still null and Init may be
// called again. After a success, a second call is refused.
MPR::ErrCd MprIf::Init() {
    if (mp_feaIf != nullptr) return MPR::ER_SEQUENCE;  // one FeaIf, one feature-core thread
    FeaIf* made = nullptr;
    MPR::ErrCd result = FeaIf::Create(&made);
    if (result != MPR::ER_OK) return result;
    mp_feaIf = made;
    return MPR::ER_OK;
}

// Undoes Create and Init in reverse: first the FeaIf, then the registration with MprIfMcmd, then
// the object itself.
MPR::ErrCd MprIf::DeleteInstance(MprIf* object) {
    TraceCall(MprIfId::kDeleteInstance);
    MPR::ErrCd result = MPR::ER_OK;
    if (object == nullptr) {
        result = MPR::ER_INVALID_PARAM;
    } else if (!mb_available) {
        // The object is not touched before this test, so a second call with the same, already
        // deleted pointer ends here with ER_SEQUENCE instead of freeing it twice.
        result = MPR::ER_SEQUENCE;
    } else {
        // The FeaIf exists only if Init succeeded. Its pointer lives in the object, so this must
        // come before the delete.
        if (object->mp_feaIf != nullptr) FeaIf::DeleteInstance(object->mp_feaIf);
        MprIfMcmd::UnregisterMprIf(object);
        delete object;
        mb_available = false;
    }
    // Still valid after the delete, because TraceReturn is static and uses nothing of the object.
    TraceReturn(MprIfId::kDeleteInstance, result);
    return result;
}

// Differs from DeleteInstance in that it ends the feature core through FeaIf::End, doesn't look at
// mb_available and writes no trace record.
void MprIf::End(MprIf* object) {
    if (object != nullptr) {
        if (object->mp_feaIf != nullptr) FeaIf::End(object->mp_feaIf);
        MprIfMcmd::UnregisterMprIf(object);
        delete object;
    }
    // Done for a null object too, so after End both SetCreateParam_SupportContents and
    // SetCreateParam_WorkArea must be called again before Create, even if no object was ever made.
    mb_available = false;
    s_workAreaSet = s_supportContentsSet = false;
}

// ---- file operations ---------------------------------------------------------------------------------

MPR::ErrCd MprIf::FileRegisterMMgrIf(const UInt32* mmgrIds, UInt32 count) {
    // This and the file operations below are static and don't use mp_feaIf, so they don't depend
    // on Init. They write no trace record here and return the file layer's result as it is.
    return MprFileIf::RegisterMMgrIf(mmgrIds, count);
}
MPR::ErrCd MprIf::FileClearRegisteredMMgrIf(const UInt32* mmgrIds, UInt32 count) {
    return MprFileIf::ClearRegisteredMMgrIf(mmgrIds, count);
}
MPR::ErrCd MprIf::FileInit(const UInt32* mmgrIds, UInt32 count) { return MprFileIf::Init(mmgrIds, count); }
MPR::ErrCd MprIf::FileOpen(const char* path, MPR::OpenMode mode, UInt32* handle) {
    return MprFileIf::Open(path, mode, handle);
}
MPR::ErrCd MprIf::FileClose(UInt32 handle, UInt32 force) { return MprFileIf::Close(handle, force); }
MPR::ErrCd MprIf::FileRead(UInt32 handle, void* buffer, UInt32 length, UInt32* done) {
    return MprFileIf::Read(handle, buffer, length, done);
}
MPR::ErrCd MprIf::FileWrite(UInt32 handle, const void* buffer, UInt32 length, UInt32* done) {
    return MprFileIf::Write(handle, buffer, length, done);
}
MPR::ErrCd MprIf::FileWriteAndFlush(UInt32 handle, const void* buffer, UInt32 length, UInt32* done) {
    return MprFileIf::WriteAndFlush(handle, buffer, length, done);
}
MPR::ErrCd MprIf::FileSeek(UInt32 handle, Int64 offset, MPR::FileSeek origin, UInt64* position) {
    return MprFileIf::Seek(handle, offset, origin, position);
}
MPR::ErrCd MprIf::FileGetFileSize(UInt32 handle, UInt64* size) { return MprFileIf::GetFileSize(handle, size); }
MPR::ErrCd MprIf::FileFstat(UInt32 handle, MPR::Stat* stat) { return MprFileIf::Fstat(handle, stat); }
MPR::ErrCd MprIf::FileStat(const char* path, MPR::Stat* stat) { return MprFileIf::Stat(path, stat); }
MPR::ErrCd MprIf::FileRemove(const char* path) { return MprFileIf::Remove(path); }
MPR::ErrCd MprIf::FileMkdir(const char* path) { return MprFileIf::Mkdir(path); }
MPR::ErrCd MprIf::FileChmod(const char* path, UInt8 attribute) { return MprFileIf::Chmod(path, attribute); }
MPR::ErrCd MprIf::FileAccess(const char* path, MPR::AccessMode mode) { return MprFileIf::Access(path, mode); }
MPR::ErrCd MprIf::FileFindFirst(const char* pattern, MPR::_FindInfo* info) {
    return MprFileIf::FindFirst(pattern, info);
}
MPR::ErrCd MprIf::FileFindNext(MPR::_FindInfo* info) { return MprFileIf::FindNext(info); }
MPR::ErrCd MprIf::FileGetMediaRemainInfo(const char* path, UInt64* mediaSize, UInt64* remainWhole,
                                         UInt64* remainMovie, UInt64* remainStill) {
    return MprFileIf::GetMediaRemainInfo(path, mediaSize, remainWhole, remainMovie, remainStill);
}

// ---- traced forwarders ---------------------------------------------------------------------------

MPR::ErrCd MprIf::Sync(UInt32 id, MPR::ErrCd result) {
    // The result arrives as an argument, so the operation has already run when this record is
    // written; that keeps the log in the order call, work, return. The result is passed on
    // unchanged, which lets callers write return Sync(...).
    TraceReturn(id, result);
    return result;
}

// Goes to MprCore and not to the FeaIf, so there is no check for Init here.
MPR::ErrCd MprIf::PreFetch() {
    TraceCall(MprIfId::kPreFetch);
    return Sync(MprIfId::kPreFetch, MprCore::PrefetchLibrary());
}

MPR::ErrCd MprIf::SetCallbackFunc(MprCallbackFunc callback, UInt32 tgtId, void* p_this) {
    TraceCall(MprIfId::kSetCallbackFunc);
    // Handed over before the check for the FeaIf, so a call made before Init returns ER_SEQUENCE
    // although MprIfMcmd has already been given the callback.
    MprIfMcmd::SetCallback(p_this, callback);
    // Before Init there is no feature-core adapter to give it to (the console can get here).
    if (mp_feaIf == nullptr) return Sync(MprIfId::kSetCallbackFunc, MPR::ER_SEQUENCE);
    return Sync(MprIfId::kSetCallbackFunc, mp_feaIf->SetCallbackFunc(callback, tgtId, p_this));
}

MPR::ErrCd MprIf::SetTimeZone(UInt32 timeDifference, UInt8 summerTime) {
    TraceCall(MprIfId::kSetTimeZone, timeDifference, summerTime);
    // ClockLib answers with a code of its own, so it is converted before it is logged and
    // returned; the FeaIf calls return an MPR::ErrCd directly.
    return Sync(MprIfId::kSetTimeZone, ConvertErrCd(static_cast<UInt32>(ClockLib::SetTimeZone(timeDifference,
                                                                                             summerTime != 0))));
}

MPR::ErrCd MprIf::SetShareArea(UInt32 address, UInt32 size) {
    // Logs the upper half of the address, the whole address and the size in whole units of 1024
    // bytes. For address 0x12340000 and size 1536 the words are 0x1234, 0x12340000 and 1; the
    // FeaIf still gets the exact size.
    TraceCall(MprIfId::kSetShareArea, address >> 16, address, size / 1024);
    if (mp_feaIf == nullptr) return Sync(MprIfId::kSetShareArea, MPR::ER_SEQUENCE);
    return Sync(MprIfId::kSetShareArea, mp_feaIf->SetShareArea(address, size));
}

MPR::ErrCd MprIf::ClearShareArea() {
    TraceCall(MprIfId::kClearShareArea);
    if (mp_feaIf == nullptr) return Sync(MprIfId::kClearShareArea, MPR::ER_SEQUENCE);
    return Sync(MprIfId::kClearShareArea, mp_feaIf->ClearShareArea());
}

// The movie commands from here to ExecMprUtility are asynchronous: they log the call, check for
// Init and hand over to the FeaIf. No return record is written here, even when the answer is
// ER_SEQUENCE.
MPR::ErrCd MprIf::Salvage(UInt32 mmgrId) {
    TraceCall(MprId::kSalvage, GetMMgrNumber(mmgrId));
    if (mp_feaIf == nullptr) return MPR::ER_SEQUENCE;  // before Init (the flat API reaches here)
    return mp_feaIf->Salvage(mmgrId);
}
MPR::ErrCd MprIf::Restore(UInt32 mmgrId) {
    TraceCall(MprId::kRestore, GetMMgrNumber(mmgrId));
    if (mp_feaIf == nullptr) return MPR::ER_SEQUENCE;  // before Init (the flat API reaches here)
    return mp_feaIf->Restore(mmgrId);
}
MPR::ErrCd MprIf::Format(UInt32 mmgrId, const UInt8 driveLetter[4], const UInt8* uniqueId) {
    // The log shows just whether a unique id was given, 1 or 0, and neither its bytes nor the
    // drive letter.
    TraceCall(MprId::kFormat, GetMMgrNumber(mmgrId), uniqueId != nullptr ? 1 : 0);
    if (mp_feaIf == nullptr) return MPR::ER_SEQUENCE;  // before Init (the flat API reaches here)
    return mp_feaIf->Format(mmgrId, driveLetter, uniqueId);
}
MPR::ErrCd MprIf::Suspend() {
    TraceCall(MprId::kSuspend);
    if (mp_feaIf == nullptr) return MPR::ER_SEQUENCE;  // before Init (the flat API reaches here)
    return mp_feaIf->Suspend();
}
MPR::ErrCd MprIf::Resume() {
    TraceCall(MprId::kResume);
    if (mp_feaIf == nullptr) return MPR::ER_SEQUENCE;  // before Init (the flat API reaches here)
    return mp_feaIf->Resume();
}
MPR::ErrCd MprIf::EnterMovieRec(UInt32 mmgrId) {
    TraceCall(MprId::kEnterMovieRec, GetMMgrNumber(mmgrId));
    if (mp_feaIf == nullptr) return MPR::ER_SEQUENCE;  // before Init (the flat API reaches here)
    return mp_feaIf->EnterMovieRec(mmgrId);
}
MPR::ErrCd MprIf::ExitMovieRec() {
    TraceCall(MprId::kExitMovieRec);
    if (mp_feaIf == nullptr) return MPR::ER_SEQUENCE;  // before Init (the flat API reaches here)
    return mp_feaIf->ExitMovieRec();
}
MPR::ErrCd MprIf::RecStart() {
    TraceCall(MprId::kRecStart);
    if (mp_feaIf == nullptr) return MPR::ER_SEQUENCE;  // before Init (the flat API reaches here)
    return mp_feaIf->RecStart();
}
MPR::ErrCd MprIf::RecStop() {
    TraceCall(MprId::kRecStop);
    if (mp_feaIf == nullptr) return MPR::ER_SEQUENCE;  // before Init (the flat API reaches here)
    return mp_feaIf->RecStop();
}
MPR::ErrCd MprIf::EnterMoviePb(UInt32 mmgrId, const UInt8* options) {
    TraceCall(MprId::kEnterMoviePb, GetMMgrNumber(mmgrId));
    if (mp_feaIf == nullptr) return MPR::ER_SEQUENCE;  // before Init (the flat API reaches here)
    return mp_feaIf->EnterMoviePb(mmgrId, options);
}
MPR::ErrCd MprIf::ExitMoviePb() {
    TraceCall(MprId::kExitMoviePb);
    if (mp_feaIf == nullptr) return MPR::ER_SEQUENCE;  // before Init (the flat API reaches here)
    return mp_feaIf->ExitMoviePb();
}
MPR::ErrCd MprIf::PlayMp4Movie(const char* path, const MPR::PlayCtrl* ctrl, bool seek) {
    // The seek flag chooses the id in the log and is also passed on, so both variants share one
    // FeaIf operation. The path is not logged.
    TracePlayControl(seek ? MprId::kSeekPlayMp4Movie : MprId::kPlayMp4Movie, ctrl);
    if (mp_feaIf == nullptr) return MPR::ER_SEQUENCE;  // before Init (the flat API reaches here)
    return mp_feaIf->PlayMp4Movie(path, ctrl, seek);
}
MPR::ErrCd MprIf::PlayAvcHdMovie(const MPR::EntryId& entryId, const MPR::PlayCtrl* ctrl, bool seek) {
    UInt32 id = seek ? MprId::kSeekPlayAvcHdMovie : MprId::kPlayAvcHdMovie;
    // Two records go out under the same id, first the three parts of the entry and then the six
    // words of the play control.
    TraceCall(id, entryId.entryType, entryId.groupId, entryId.contentId);
    TracePlayControl(id, ctrl);
    if (mp_feaIf == nullptr) return MPR::ER_SEQUENCE;  // before Init (the flat API reaches here)
    return mp_feaIf->PlayAvcHdMovie(entryId, ctrl, seek);
}
MPR::ErrCd MprIf::PbStop() {
    TraceCall(MprId::kPbStop);
    if (mp_feaIf == nullptr) return MPR::ER_SEQUENCE;  // before Init (the flat API reaches here)
    return mp_feaIf->PbStop();
}
MPR::ErrCd MprIf::ChangePbSpeed(UInt32 pbSpeed) {
    TraceCall(MprId::kChangePbSpeed, pbSpeed);
    if (mp_feaIf == nullptr) return MPR::ER_SEQUENCE;  // before Init (the flat API reaches here)
    return mp_feaIf->ChangePbSpeed(pbSpeed);
}
MPR::ErrCd MprIf::Delete(UInt32 mmgrId, const MPR::EntryId* list, UInt32 count) {
    TraceCall(MprId::kDelete, GetMMgrNumber(mmgrId), count);
    if (mp_feaIf == nullptr) return MPR::ER_SEQUENCE;  // before Init (the flat API reaches here)
    return mp_feaIf->Delete(mmgrId, list, count);
}
MPR::ErrCd MprIf::Protect(UInt32 mmgrId, const MPR::EntryId* list, UInt32 count, UInt8 protect) {
    TraceCall(MprId::kProtect, GetMMgrNumber(mmgrId), count);
    // A second record for the protect value. It calls ApiTrace directly because TraceCall fixes
    // the second argument at 0, and here it is 1.
    mprlog::ApiTrace(MprId::kProtect, 1, protect);
    if (mp_feaIf == nullptr) return MPR::ER_SEQUENCE;  // before Init (the flat API reaches here)
    return mp_feaIf->Protect(mmgrId, list, count, protect);
}
MPR::ErrCd MprIf::BeginAviRepair(UInt32 mmgrId, MPR::RepairType type) {
    TraceCall(MprId::kBeginAviRepair, GetMMgrNumber(mmgrId), type);
    if (mp_feaIf == nullptr) return MPR::ER_SEQUENCE;  // before Init (the flat API reaches here)
    return mp_feaIf->BeginAviRepair(mmgrId, type);
}
MPR::ErrCd MprIf::EndAviRepair() {
    TraceCall(MprId::kEndAviRepair);
    if (mp_feaIf == nullptr) return MPR::ER_SEQUENCE;  // before Init (the flat API reaches here)
    return mp_feaIf->EndAviRepair();
}
MPR::ErrCd MprIf::RepairAvi(UInt32 mmgrId, MPR::RepairType type, const UInt8* uniqueId) {
    TraceCall(MprId::kRepairAvi, GetMMgrNumber(mmgrId), type);
    if (mp_feaIf == nullptr) return MPR::ER_SEQUENCE;  // before Init (the flat API reaches here)
    return mp_feaIf->RepairAvi(mmgrId, type, uniqueId);
}
MPR::ErrCd MprIf::ExecMprUtility(UInt32 commandId, const void* param) {
    TraceCall(MprId::kExecMprUtility, commandId);
    if (mp_feaIf == nullptr) return MPR::ER_SEQUENCE;  // before Init (the flat API reaches here)
    return mp_feaIf->ExecMprUtility(commandId, param);
}

// Body of a synchronous forwarder; SetRecQuality(2) logs the id with 2, then returns Sync(id,
// mp_feaIf->SetRecQuality(2)). It expands to several statements ending in a return, so it must be
// the last thing in a function and never the branch of an if without braces. The id is evaluated
// more than once and must have no side effects. Up to three extra arguments become the logged data
// words; __VA_OPT__ drops the comma when there are none. The call is not evaluated when there is
// no FeaIf.
#define MPRIF_SYNC(id, call, ...)                                  \
    TraceCall(id __VA_OPT__(,) __VA_ARGS__);                         \
    if (mp_feaIf == nullptr) return Sync(id, MPR::ER_SEQUENCE);      \
    return Sync(id, mp_feaIf->call)

MPR::ErrCd MprIf::CancelSuspend() { MPRIF_SYNC(MprIfId::kCancelSuspend, CancelSuspend()); }
MPR::ErrCd MprIf::SetRecQuality(UInt32 quality) { MPRIF_SYNC(MprIfId::kSetRecQuality, SetRecQuality(quality), quality); }
MPR::ErrCd MprIf::SetRecAudioType(UInt32 type) { MPRIF_SYNC(MprIfId::kSetRecAudioType, SetRecAudioType(type), type); }
// The FeaIf operation has a different name here, SetRecDefinitionFlag; SetRecDefinition is a
// separate setting with its own id.
MPR::ErrCd MprIf::SetRecHdFlag(UInt32 flag) { MPRIF_SYNC(MprIfId::kSetRecHdFlag, SetRecDefinitionFlag(flag), flag); }
MPR::ErrCd MprIf::SetRecDefinition(MPR::VResolution definition) {
    MPRIF_SYNC(MprIfId::kSetRecDefinition, SetRecDefinition(definition), definition);
}
MPR::ErrCd MprIf::SetRecDateCode(UInt32 code) { MPRIF_SYNC(MprIfId::kSetRecDateCode, SetRecDateCode(code), code); }
// Logs the flag alone; the data reaches the FeaIf but not the log.
MPR::ErrCd MprIf::SetRecXvYccInfo(UInt8 flag, const UInt8* data) {
    MPRIF_SYNC(MprIfId::kSetRecXvYccInfo, SetRecXvYccInfo(flag, data), flag);
}
MPR::ErrCd MprIf::SetRecAriMnfiHiData(const UInt8* data) {
    MPRIF_SYNC(MprIfId::kSetRecAriMnfiHiData, SetRecAriMnfiHiData(data));
}
MPR::ErrCd MprIf::SetRecAccessPath(const char* path) { MPRIF_SYNC(MprIfId::kSetRecAccessPath, SetRecAccessPath(path)); }
MPR::ErrCd MprIf::SetRecDateInfo(UInt8 flag, const MPR::ContentTime* time) {
    MPRIF_SYNC(MprIfId::kSetRecDateInfo, SetRecDateInfo(flag, time), flag);
}
// This query and GetRecLimitSize write no trace record at all. Before Init they return without
// writing to out.
MPR::ErrCd MprIf::GetRecAverageRate(MPR::CodecType codec, MPR::VResolution definition, UInt32 quality, UInt32 audio,
                                    UInt32* out) {
    if (mp_feaIf == nullptr) return MPR::ER_SEQUENCE;  // before Init (the flat API reaches here)
    return mp_feaIf->GetRecAverageRate(codec, definition, quality, audio, out);
}
MPR::ErrCd MprIf::GetRecLimitSize(MPR::CodecType codec, MPR::VResolution definition, UInt32 quality, UInt32 audio,
                                  UInt64* out) {
    if (mp_feaIf == nullptr) return MPR::ER_SEQUENCE;  // before Init (the flat API reaches here)
    return mp_feaIf->GetRecLimitSize(codec, definition, quality, audio, out);
}
MPR::ErrCd MprIf::CancelRecStart() { MPRIF_SYNC(MprIfId::kCancelRecStart, CancelRecStart()); }
MPR::ErrCd MprIf::CancelPlayMp4Movie(bool seek) {
    // The id is worked out first because the macro uses it several times. The flag also goes to
    // the FeaIf, which has one operation for both cases.
    UInt32 id = seek ? MprIfId::kCancelSeekPlayMp4Movie : MprIfId::kCancelPlayMp4Movie;
    MPRIF_SYNC(id, CancelPlayMp4Movie(seek));
}
MPR::ErrCd MprIf::CancelPlayAvcHdMovie(bool seek) {
    UInt32 id = seek ? MprIfId::kCancelSeekPlayAvcHdMovie : MprIfId::kCancelPlayAvcHdMovie;
    MPRIF_SYNC(id, CancelPlayAvcHdMovie(seek));
}
MPR::ErrCd MprIf::CancelChangePbSpeed() { MPRIF_SYNC(MprIfId::kCancelChangePbSpeed, CancelChangePbSpeed()); }
MPR::ErrCd MprIf::CancelDelete() { MPRIF_SYNC(MprIfId::kCancelDelete, CancelDelete()); }
MPR::ErrCd MprIf::CancelProtect() { MPRIF_SYNC(MprIfId::kCancelProtect, CancelProtect()); }
MPR::ErrCd MprIf::CancelRepairAvi() { MPRIF_SYNC(MprIfId::kCancelRepairAvi, CancelRepairAvi()); }

// The handle is an output and doesn't exist yet when the call is logged, so this record carries no
// manager number. Before Init *mmgrId is left as it was.
MPR::ErrCd MprIf::NewDscAviMMgr(const MPR::DscAviMMgrParam* param, UInt32* mmgrId) {
    MPRIF_SYNC(MprIfId::kNewDscAviMMgr, NewDscAviMMgr(param, mmgrId));
}
// The manager's number is looked up for the call record before the FeaIf deletes the manager; the
// return record needs just the id and the result.
MPR::ErrCd MprIf::DeleteMMgr(UInt32 mmgrId) {
    MPRIF_SYNC(MprIfId::kDeleteMMgr, DeleteMMgr(mmgrId), GetMMgrNumber(mmgrId));
}
// Unlike SetCallbackFunc, this gives the callback to the FeaIf alone and not to MprIfMcmd, so
// before Init it has no effect beyond the log.
MPR::ErrCd MprIf::SetCallbackFuncForMMgr(UInt32 mmgrId, MprCallbackFunc callback, UInt32 tgtId, void* p_this) {
    MPRIF_SYNC(MprIfId::kSetCallbackFuncForMMgr, SetCallbackFuncForMMgr(mmgrId, callback, tgtId, p_this),
               GetMMgrNumber(mmgrId));
}
MPR::ErrCd MprIf::SetContentsManageType(UInt32 mmgrId, MPR::ManageType type) {
    MPRIF_SYNC(MprIfId::kSetContentsManageType, SetContentsManageType(mmgrId, type), GetMMgrNumber(mmgrId), type);
}
// The manager's number and the device type are logged; the device and prefix texts are not.
MPR::ErrCd MprIf::ChangeDevice(UInt32 mmgrId, MPR::DeviceType type, const char* device, const char* prefix) {
    MPRIF_SYNC(MprIfId::kChangeDevice, ChangeDevice(mmgrId, type, device, prefix), GetMMgrNumber(mmgrId), type);
}
MPR::ErrCd MprIf::IsNeedSalvageReset(UInt32 mmgrId, UInt8* reset) {
    MPRIF_SYNC(MprIfId::kIsNeedSalvageReset, IsNeedSalvageReset(mmgrId, reset), GetMMgrNumber(mmgrId));
}
MPR::ErrCd MprIf::CancelLoad(UInt32 mmgrId) {
    MPRIF_SYNC(MprIfId::kCancelLoad, CancelLoad(mmgrId), GetMMgrNumber(mmgrId));
}
MPR::ErrCd MprIf::CancelGetRepairInfo(UInt32 mmgrId) {
    MPRIF_SYNC(MprIfId::kCancelGetRepairInfo, CancelGetRepairInfo(mmgrId), GetMMgrNumber(mmgrId));
}
MPR::ErrCd MprIf::SetRecCodecType(UInt32 mmgrId, MPR::CodecType type) {
    MPRIF_SYNC(MprIfId::kSetRecCodecType, SetRecCodecType(mmgrId, type), GetMMgrNumber(mmgrId), type);
}
MPR::ErrCd MprIf::SetPbCodecType(UInt32 mmgrId, MPR::CodecType type) {
    MPRIF_SYNC(MprIfId::kSetPbCodecType, SetPbCodecType(mmgrId, type), GetMMgrNumber(mmgrId), type);
}

#undef MPRIF_SYNC

// Body of an asynchronous media-manager forwarder. It uses mmgrId by name, so the enclosing
// function must have a parameter called exactly that. The manager's number is always the first
// data word, which leaves room for two more. Unlike MPRIF_SYNC it does not go through Sync, so no
// return record is written here. It too ends in a return and must close the function.
#define MPRIF_ASYNC(id, call, ...)                                    \
    TraceCall(id, GetMMgrNumber(mmgrId) __VA_OPT__(,) __VA_ARGS__); \
    if (mp_feaIf == nullptr) return MPR::ER_SEQUENCE;                  \
    return mp_feaIf->call

MPR::ErrCd MprIf::Mount(UInt32 mmgrId, const char driveLetter[4]) { MPRIF_ASYNC(MprId::kMount, Mount(mmgrId, driveLetter)); }
MPR::ErrCd MprIf::Unmount(UInt32 mmgrId) { MPRIF_ASYNC(MprId::kUnmount, Unmount(mmgrId)); }
MPR::ErrCd MprIf::Load(UInt32 mmgrId) { MPRIF_ASYNC(MprId::kLoad, Load(mmgrId)); }
MPR::ErrCd MprIf::Unload(UInt32 mmgrId) { MPRIF_ASYNC(MprId::kUnload, Unload(mmgrId)); }
MPR::ErrCd MprIf::NotifyPullOutMedia(UInt32 mmgrId) { MPRIF_ASYNC(MprId::kNotifyPullOutMedia, NotifyPullOutMedia(mmgrId)); }
MPR::ErrCd MprIf::GetRestoreStatus(UInt32 mmgrId) { MPRIF_ASYNC(MprId::kGetRestoreStatus, GetRestoreStatus(mmgrId)); }
MPR::ErrCd MprIf::DisposeRestoreStatus(UInt32 mmgrId) {
    MPRIF_ASYNC(MprId::kDisposeRestoreStatus, DisposeRestoreStatus(mmgrId));
}
MPR::ErrCd MprIf::GetMp4ContentInfo(UInt32 mmgrId, const char* path) {
    MPRIF_ASYNC(MprId::kGetMp4ContentInfo, GetMp4ContentInfo(mmgrId, path));
}
MPR::ErrCd MprIf::GetMp4ContentDetailInfo(UInt32 mmgrId, const char* path) {
    MPRIF_ASYNC(MprId::kGetMp4ContentDetailInfo, GetMp4ContentDetailInfo(mmgrId, path));
}
MPR::ErrCd MprIf::GetFormatTime(UInt32 mmgrId) { MPRIF_ASYNC(MprId::kGetFormatTime, GetFormatTime(mmgrId)); }
MPR::ErrCd MprIf::GetMovieRemain(UInt32 mmgrId) { MPRIF_ASYNC(MprId::kGetMovieRemain, GetMovieRemain(mmgrId)); }
MPR::ErrCd MprIf::GetInhInfo(UInt32 mmgrId) { MPRIF_ASYNC(MprId::kGetInhInfo, GetInhInfo(mmgrId)); }
MPR::ErrCd MprIf::GetMovieInhInfo(UInt32 mmgrId) { MPRIF_ASYNC(MprId::kGetMovieInhInfo, GetMovieInhInfo(mmgrId)); }
MPR::ErrCd MprIf::GetMediaInfo(UInt32 mmgrId) { MPRIF_ASYNC(MprId::kGetMediaInfo, GetMediaInfo(mmgrId)); }
MPR::ErrCd MprIf::GetMovieMediaInfo(UInt32 mmgrId) {
    MPRIF_ASYNC(MprId::kGetMovieMediaInfo, GetMovieMediaInfo(mmgrId));
}
// The type follows the manager's number as the second data word; the other users of this macro log
// the number alone.
MPR::ErrCd MprIf::GetRepairInfo(UInt32 mmgrId, MPR::RepairType type) {
    MPRIF_ASYNC(MprId::kGetRepairInfo, GetRepairInfo(mmgrId, type), type);
}

#undef MPRIF_ASYNC

// Written out by hand because the manager's number and the three parts of the entry make four
// words, one more than TraceCall takes. They go out as two records with the same id, the number
// first.
MPR::ErrCd MprIf::GetMovieAttributeInfo(UInt32 mmgrId, const MPR::EntryId& entryId) {
    TraceCall(MprId::kGetMovieAttributeInfo, GetMMgrNumber(mmgrId));
    TraceCall(MprId::kGetMovieAttributeInfo, entryId.entryType, entryId.groupId, entryId.contentId);
    if (mp_feaIf == nullptr) return MPR::ER_SEQUENCE;  // before Init (the flat API reaches here)
    return mp_feaIf->GetMovieAttributeInfo(mmgrId, entryId);
}

// Logs in two records for the same reason as GetMovieAttributeInfo; keep their order, since both
// carry the same id.
MPR::ErrCd MprIf::GetAvcHdContentDetailInfo(UInt32 mmgrId, const MPR::EntryId& entryId) {
    TraceCall(MprId::kGetAvcHdContentDetailInfo, GetMMgrNumber(mmgrId));
    TraceCall(MprId::kGetAvcHdContentDetailInfo, entryId.entryType, entryId.groupId, entryId.contentId);
    if (mp_feaIf == nullptr) return MPR::ER_SEQUENCE;  // before Init (the flat API reaches here)
    return mp_feaIf->GetAvcHdContentDetailInfo(mmgrId, entryId);
}
