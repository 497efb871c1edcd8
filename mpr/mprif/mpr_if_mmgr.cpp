// The flat API's media-manager functions.
#include <cstring>

#include "mpr/mprif/mpr_if.h"
#include "mpr/mprif/mpr_if_frame.h"
#include "mpr/mprif/mpr_if_object.h"
#include "mpr/mprif/mpr_if_records.h"

namespace {


// Shared body for functions whose sole argument is the manager id. The frame comes first because
// its constructor writes the call record and the API name, which must precede the parameter line;
// Finish converts the core's code and writes the return record. The public function has to run
// MPRIF_MOV_CREATED beforehand, since mprif_obj dereferences the instance without a check.
UInt32 mmgr_call(UInt32 apiNo, UInt32 traceId, UInt32 mmgrId, MPR::ErrCd (MprIf::*op)(UInt32)) {
    MprIfFrame frame(MprIfFrame::kMov, apiNo, traceId);
    CWrapPutMmgrId(mprif_dbg(), mmgrId);
    // The operation is a pointer to a member function, so it needs the object and the inner
    // parentheses to be called.
    return frame.Finish((mprif_obj().*op)(mmgrId));
}

// Variant for operations that take a path.
UInt32 mmgr_path_call(UInt32 apiNo, UInt32 traceId, UInt32 mmgrId, const char* path,
                      MPR::ErrCd (MprIf::*op)(UInt32, const char*)) {
    MprIfFrame frame(MprIfFrame::kMov, apiNo, traceId);
    // Leaving through Invalid still writes the error lines and the return record, so the call
    // record already made has its counterpart. The path is tested before it reaches the printing
    // function or the core.
    if (path == nullptr) return frame.Invalid();
    CWrapPutMmgrId(mprif_dbg(), mmgrId);
    CWrapPutStrParam(mprif_dbg(), " *pAccessPath = ", path);
    return frame.Finish((mprif_obj().*op)(mmgrId, path));
}

// The entry id is taken by reference, and callers build it in the argument list, so it lives until
// this call returns.
UInt32 mmgr_entry_call(UInt32 apiNo, UInt32 traceId, UInt32 mmgrId, const MPR::EntryId& entryId,
                       MPR::ErrCd (MprIf::*op)(UInt32, const MPR::EntryId&)) {
    MprIfFrame frame(MprIfFrame::kMov, apiNo, traceId);
    CWrapPutMmgrId(mprif_dbg(), mmgrId);
    mprif_put_entry_id(mprif_dbg(), " entryId.", entryId);
    return frame.Finish((mprif_obj().*op)(mmgrId, entryId));
}

// The trace line shows the application's codec number, while the core receives the converted one:
// 0 becomes 3, 1 becomes 4 and 2 becomes 1. Another number reaches the core as 255, and its answer
// decides the result.
UInt32 mmgr_codec_call(UInt32 apiNo, UInt32 traceId, UInt32 mmgrId, UInt32 codecType,
                       MPR::ErrCd (MprIf::*op)(UInt32, MPR::CodecType)) {
    MprIfFrame frame(MprIfFrame::kMov, apiNo, traceId);
    CWrapPutMmgrId(mprif_dbg(), mmgrId);
    CWrapPutHexParam(mprif_dbg(), " codecType = ", codecType);
    return frame.Finish((mprif_obj().*op)(mmgrId, ConvToMprCodecType(codecType)));
}

}  // namespace

// Creates a media manager from the application's parameter record and returns its id through
// pMmgrId.
UInt32 MprMov_NewDscAviMMgr(const MprMovDscAviMMgrParam* pParam, UInt32* pMmgrId) {
    // This check returns before a frame exists, so a call made too early gives the sequence error
    // without a call or return record. It also takes precedence over the invalid-argument result.
    MPRIF_MOV_CREATED();
    MprIfFrame frame(MprIfFrame::kMov, kMovNewDscAviMMgr, 0x20000001);
    // The order of the tests matters: pParam is compared with null before its members are read.
    if (pParam == nullptr || pMmgrId == nullptr || pParam->pDevice == nullptr || pParam->pPrefix == nullptr) {
        return frame.Invalid();
    }
    CWrapPutText(mprif_dbg(), " pParam->", true);
    CWrapPutHexParam(mprif_dbg(), "  uniqueId        = ", pParam->uniqueId);
    CWrapPutHexParam(mprif_dbg(), "  deviceType      = ", pParam->deviceType);
    CWrapPutStrParam(mprif_dbg(), "  *pDevice        = ", pParam->pDevice);
    CWrapPutStrParam(mprif_dbg(), "  *pPrefix        = ", pParam->pPrefix);
    CWrapPutDecParam(mprif_dbg(), "  maxContentCount = ", pParam->maxContentCount);
    CWrapPutBoolParam(mprif_dbg(), "  bAVIndexSupport = ", pParam->bAVIndexSupport);
    // The initialiser is positional, so its values must stay in the member order of
    // MPR::DscAviMMgrParam. The device type goes from 0 to 3 or from 1 to 6, and the index flag is
    // reduced to 0 or 1.
    MPR::DscAviMMgrParam core = {pParam->uniqueId,         ConvToMprDeviceType(pParam->deviceType),
                                 pParam->pDevice,          pParam->pPrefix,
                                 pParam->maxContentCount,  ConvToMprBool(pParam->bAVIndexSupport)};
    // Convert and Return are called separately here because the new id has to be printed between
    // the "OutParam" line and the return record.
    UInt32 result = frame.Convert(mprif_obj().NewDscAviMMgr(&core, pMmgrId), true);
    // The id is read back only after success; on failure this function does not rely on the core
    // having written it.
    if (result == 0) CWrapPutHexParam(mprif_dbg(), " *pMmgrId = ", *pMmgrId);
    return frame.Return(result);
}

// Deletes the manager in the core and then releases the interface's own slots for it.
UInt32 MprMov_DeleteMMgr(UInt32 mmgrId) {
    MPRIF_MOV_CREATED();
    MprIfFrame frame(MprIfFrame::kMov, kMovDeleteMMgr, 0x20000002);
    CWrapPutMmgrId(mprif_dbg(), mmgrId);
    MPR::ErrCd core = mprif_obj().DeleteMMgr(mmgrId);
    // This tests the core's code before conversion. If the deletion fails, the slots stay as they
    // are.
    if (core == MPR::ER_OK) {
        // Events the deleted manager would still send find its slot free and are dropped.
        for (UInt32 slot = 0; slot < kMprIfMMgrSlots; ++slot) {
            // The loop goes on after a match, so every slot holding this id is reset.
            if (mprif_get_slot(slot).mmgrId == mmgrId) mprif_set_slot(slot, {});
        }
    }
    return frame.Finish(core);
}

// Manage types 0, 1 and 2 reach the core as 0, 2 and 3; another value is passed as 255 without
// being refused here.
UInt32 MprMov_SetContentsManageType(UInt32 mmgrId, UInt32 manageType) {
    MPRIF_MOV_CREATED();
    MprIfFrame frame(MprIfFrame::kMov, kMovSetContentsManageType, 0x20000004);
    CWrapPutMmgrId(mprif_dbg(), mmgrId);
    CWrapPutHexParam(mprif_dbg(), " manageType = ", manageType);
    return frame.Finish(mprif_obj().SetContentsManageType(mmgrId, ConvToMprManageType(manageType)));
}

// Both texts are required, and a null one ends the call before the core is asked to change
// anything. The device type uses the same conversion as in MprMov_NewDscAviMMgr.
UInt32 MprMov_ChangeDevice(UInt32 mmgrId, UInt32 deviceType, const char* pDevice, const char* pPrefix) {
    MPRIF_MOV_CREATED();
    MprIfFrame frame(MprIfFrame::kMov, kMovChangeDevice, 0x20000005);
    if (pDevice == nullptr || pPrefix == nullptr) return frame.Invalid();
    CWrapPutMmgrId(mprif_dbg(), mmgrId);
    CWrapPutHexParam(mprif_dbg(), " deviceType = ", deviceType);
    CWrapPutStrParam(mprif_dbg(), " *pDevice   = ", pDevice);
    CWrapPutStrParam(mprif_dbg(), " *pPrefix   = ", pPrefix);
    return frame.Finish(mprif_obj().ChangeDevice(mmgrId, ConvToMprDeviceType(deviceType), pDevice, pPrefix));
}

// Asks the core for a flag and hands it to the caller as a 32-bit 0 or 1.
UInt32 MprMov_IsNeedSalvageReset(UInt32 mmgrId, UInt32* bReset) {
    MPRIF_MOV_CREATED();
    MprIfFrame frame(MprIfFrame::kMov, kMovIsNeedSalvageReset, 0x20000006);
    if (bReset == nullptr) return frame.Invalid();
    CWrapPutMmgrId(mprif_dbg(), mmgrId);
    // The core writes a one-byte flag, so it gets a local instead of the caller's 32-bit variable.
    // Starting from 0 keeps the value stored in *bReset defined even if the core fails without
    // writing it.
    UInt8 reset = 0;
    MPR::ErrCd core = mprif_obj().IsNeedSalvageReset(mmgrId, &reset);
    *bReset = ConvFromMprBool(reset);
    UInt32 result = frame.Convert(core, true);
    // *bReset has been stored on failure as well, but it is printed as an out-value only when the
    // converted result is 0.
    if (result == 0) CWrapPutBoolParam(mprif_dbg(), " *bReset = ", *bReset);
    return frame.Return(result);
}

// Passes the drive text to the core in a local four-byte buffer.
UInt32 MprMov_Mount(UInt32 mmgrId, const MprMovMountParam* pParam) {
    MPRIF_MOV_CREATED();
    MprIfFrame frame(MprIfFrame::kMov, kMovMount, MprId::kMount);
    if (pParam == nullptr || pParam->driveletter == nullptr) return frame.Invalid();
    CWrapPutMmgrId(mprif_dbg(), mmgrId);
    CWrapPutText(mprif_dbg(), " pParam->", true);
    CWrapPutStrParam(mprif_dbg(), "  *driveletter = ", pParam->driveletter);
    // The buffer starts zeroed, so a shorter text is followed by zero bytes: "A:" becomes 'A',
    // ':', 0, 0.
    char drive[4] = {};
    // strnlen stops after four characters, which keeps both the read and the copy within the
    // buffer size; further characters are dropped.
    std::memcpy(drive, pParam->driveletter, strnlen(pParam->driveletter, sizeof drive));
    return frame.Finish(mprif_obj().Mount(mmgrId, drive));
}

UInt32 MprMov_Unmount(UInt32 mmgrId) {
    MPRIF_MOV_CREATED();
    return mmgr_call(kMovUnmount, MprId::kUnmount, mmgrId, &MprIf::Unmount);
}
UInt32 MprMov_Load(UInt32 mmgrId) {
    MPRIF_MOV_CREATED();
    return mmgr_call(kMovLoad, MprId::kLoad, mmgrId, &MprIf::Load);
}
UInt32 MprMov_CancelLoad(UInt32 mmgrId) {
    MPRIF_MOV_CREATED();
    return mmgr_call(kMovCancelLoad, 0x20000007, mmgrId, &MprIf::CancelLoad);
}
UInt32 MprMov_Unload(UInt32 mmgrId) {
    MPRIF_MOV_CREATED();
    return mmgr_call(kMovUnload, MprId::kUnload, mmgrId, &MprIf::Unload);
}
UInt32 MprMov_NotifyPullOutMedia(UInt32 mmgrId) {
    MPRIF_MOV_CREATED();
    return mmgr_call(kMovNotifyPullOutMedia, MprId::kNotifyPullOutMedia, mmgrId, &MprIf::NotifyPullOutMedia);
}
// There is no out-pointer, so the caller gets just the converted result code from this call.
UInt32 MprMov_GetRestoreStatus(UInt32 mmgrId) {
    MPRIF_MOV_CREATED();
    return mmgr_call(kMovGetRestoreStatus, MprId::kGetRestoreStatus, mmgrId, &MprIf::GetRestoreStatus);
}
UInt32 MprMov_DisposeRestoreStatus(UInt32 mmgrId) {
    MPRIF_MOV_CREATED();
    return mmgr_call(kMovDisposeRestoreStatus, MprId::kDisposeRestoreStatus, mmgrId, &MprIf::DisposeRestoreStatus);
}
// A null path is turned away in mmgr_path_call, after the call record but before the core is
// reached.
UInt32 MprMov_GetMp4ContentInfo(UInt32 mmgrId, const char* pAccessPath) {
    MPRIF_MOV_CREATED();
    return mmgr_path_call(kMovGetMp4ContentInfo, MprId::kGetMp4ContentInfo, mmgrId, pAccessPath,
                          &MprIf::GetMp4ContentInfo);
}
UInt32 MprMov_GetFormatTime(UInt32 mmgrId) {
    MPRIF_MOV_CREATED();
    return mmgr_call(kMovGetFormatTime, MprId::kGetFormatTime, mmgrId, &MprIf::GetFormatTime);
}
UInt32 MprMov_GetMovieRemain(UInt32 mmgrId) {
    MPRIF_MOV_CREATED();
    return mmgr_call(kMovGetMovieRemain, MprId::kGetMovieRemain, mmgrId, &MprIf::GetMovieRemain);
}
UInt32 MprMov_GetInhInfo(UInt32 mmgrId) {
    MPRIF_MOV_CREATED();
    return mmgr_call(kMovGetInhInfo, MprId::kGetInhInfo, mmgrId, &MprIf::GetInhInfo);
}
UInt32 MprMov_GetMovieInhInfo(UInt32 mmgrId) {
    MPRIF_MOV_CREATED();
    return mmgr_call(kMovGetMovieInhInfo, MprId::kGetMovieInhInfo, mmgrId, &MprIf::GetMovieInhInfo);
}
UInt32 MprMov_GetMediaInfo(UInt32 mmgrId) {
    MPRIF_MOV_CREATED();
    return mmgr_call(kMovGetMediaInfo, MprId::kGetMediaInfo, mmgrId, &MprIf::GetMediaInfo);
}
UInt32 MprMov_GetMovieMediaInfo(UInt32 mmgrId) {
    MPRIF_MOV_CREATED();
    return mmgr_call(kMovGetMovieMediaInfo, MprId::kGetMovieMediaInfo, mmgrId, &MprIf::GetMovieMediaInfo);
}
// The three numbers are packed in the order type, group, content, which must match the members of
// MPR::EntryId.
UInt32 MprMov_GetMovieAttributeInfo(UInt32 mmgrId, UInt32 entryType, UInt32 groupId, UInt32 contentId) {
    MPRIF_MOV_CREATED();
    return mmgr_entry_call(kMovGetMovieAttributeInfo, MprId::kGetMovieAttributeInfo, mmgrId,
                           {entryType, groupId, contentId}, &MprIf::GetMovieAttributeInfo);
}
UInt32 MprMov_GetMp4ContentDetailInfo(UInt32 mmgrId, const char* pAccessPath) {
    MPRIF_MOV_CREATED();
    return mmgr_path_call(kMovGetMp4ContentDetailInfo, MprId::kGetMp4ContentDetailInfo, mmgrId, pAccessPath,
                          &MprIf::GetMp4ContentDetailInfo);
}
UInt32 MprMov_GetAvcHdContentDetailInfo(UInt32 mmgrId, UInt32 entryType, UInt32 groupId, UInt32 contentId) {
    MPRIF_MOV_CREATED();
    return mmgr_entry_call(kMovGetAvcHdContentDetailInfo, MprId::kGetAvcHdContentDetailInfo, mmgrId,
                           {entryType, groupId, contentId}, &MprIf::GetAvcHdContentDetailInfo);
}
// The playback and recording setters share one body and differ in API number, trace id and core
// operation.
UInt32 MprMov_SetPbCodecType(UInt32 mmgrId, UInt32 codecType) {
    MPRIF_MOV_CREATED();
    return mmgr_codec_call(kMovSetPbCodecType, 0x20000008, mmgrId, codecType, &MprIf::SetPbCodecType);
}
UInt32 MprMov_SetRecCodecType(UInt32 mmgrId, UInt32 codecType) {
    MPRIF_MOV_CREATED();
    return mmgr_codec_call(kMovSetRecCodecType, 0x20000009, mmgrId, codecType, &MprIf::SetRecCodecType);
}
// The conversion is traced and runs while the core call's arguments are built, so its log record
// falls between the call record and the core's work. Types 0 to 4 keep their number; 5 would be
// passed as 255.
UInt32 MprMov_GetRepairInfo(UInt32 mmgrId, UInt32 repairType) {
    MPRIF_MOV_CREATED();
    MprIfFrame frame(MprIfFrame::kMov, kMovGetRepairInfo, MprId::kGetRepairInfo);
    CWrapPutMmgrId(mprif_dbg(), mmgrId);
    CWrapPutHexParam(mprif_dbg(), " repairType = ", repairType);
    return frame.Finish(mprif_obj().GetRepairInfo(mmgrId, ConvToMprRepairType(repairType)));
}
UInt32 MprMov_CancelGetRepairInfo(UInt32 mmgrId) {
    MPRIF_MOV_CREATED();
    return mmgr_call(kMovCancelGetRepairInfo, 0x2000000A, mmgrId, &MprIf::CancelGetRepairInfo);
}
