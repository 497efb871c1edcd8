// The flat API's movie functions: recording, playback, edit and repair.
#include <cstring>

#include "mpr/mprif/mpr_if.h"
#include "mpr/mprif/mpr_if_frame.h"
#include "mpr/mprif/mpr_if_object.h"
#include "mpr/mprif/mpr_if_records.h"

namespace {


// At most the first 4 characters of a text, zero bytes after a shorter one.
void mprif_copy4(const char* text, UInt8 out[4]) {
    // Clearing first covers both the padding of a short text and a null text, which gives four
    // zero bytes.
    std::memset(out, 0, 4);
    if (text != nullptr) std::memcpy(out, text, strnlen(text, 4));
}

// An asynchronous or synchronous function without arguments.
UInt32 mprif_plain(UInt32 apiNo, UInt32 traceId, MPR::ErrCd (MprIf::*op)()) {
    // The public function must have checked the instance already, as mprif_obj dereferences it.
    MprIfFrame frame(MprIfFrame::kMov, apiNo, traceId);
    return frame.Finish((mprif_obj().*op)());
}

// The id is printed after the frame's API name line and before the core runs, so the trace shows
// the argument even when the operation fails.
UInt32 mprif_with_mmgr(UInt32 apiNo, UInt32 traceId, UInt32 mmgrId, MPR::ErrCd (MprIf::*op)(UInt32)) {
    MprIfFrame frame(MprIfFrame::kMov, apiNo, traceId);
    CWrapPutMmgrId(mprif_dbg(), mmgrId);
    return frame.Finish((mprif_obj().*op)(mmgrId));
}

// A recording setter of one value passed unchanged.
UInt32 mprif_set_value(UInt32 apiNo, UInt32 traceId, const char* label, UInt32 value,
                       MPR::ErrCd (MprIf::*op)(UInt32)) {
    // No conversion or range check takes place here, so judging the value is left to the core. A
    // setting whose numbering differs between the two sides, such as the definition, needs its own
    // function.
    MprIfFrame frame(MprIfFrame::kMov, apiNo, traceId);
    CWrapPutHexParam(mprif_dbg(), label, value);
    return frame.Finish((mprif_obj().*op)(value));
}

// Prints the application's values before conversion, so the trace shows what the caller passed.
// With full false the two play-out fields are left out, matching the seek case in which
// mprif_play_avchd does not hand them over.
void mprif_put_play_ctrl(const PlayCtrl& ctrl, bool full) {
    CWrapPutText(mprif_dbg(), " pCtrl->", true);
    CWrapPutHexParam(mprif_dbg(), "  pbSpeed           = ", ctrl.pbSpeed);
    CWrapPutDecParam(mprif_dbg(), "  startOffset       = ", ctrl.startOffset);
    CWrapPutBoolParam(mprif_dbg(), "  bIsEndStart       = ", ctrl.bIsEndStart);
    CWrapPutBoolParam(mprif_dbg(), "  bContinuousFlag   = ", ctrl.bContinuousFlag);
    CWrapPutBoolParam(mprif_dbg(), "  bStopWhenAviUncfm = ", ctrl.bStopWhenAviUncfm);
    if (!full) return;
    CWrapPutBoolParam(mprif_dbg(), "  bIsPlayOutValid   = ", ctrl.bIsPlayOutValid);
    mprif_put_entry_id(mprif_dbg(), "  playOutEntryId.", ctrl.playOutEntryId);
}

// Plays or seeks an MP4 movie, with one offset parameter serving as start or seek position. The
// seek flag selects the labels, the handling of endStart and the mode given to the core.
UInt32 mprif_play_mp4(UInt32 apiNo, UInt32 traceId, const char* path, UInt32 pbSpeed, UInt32 offset,
                      UInt32 endStart, bool seek) {
    MprIfFrame frame(MprIfFrame::kMov, apiNo, traceId);
    // The path is the one pointer the caller supplies, so nothing else needs a null test.
    if (path == nullptr) return frame.Invalid();
    CWrapPutStrParam(mprif_dbg(), " *pAccessPath = ", path);
    CWrapPutHexParam(mprif_dbg(), " pbSpeed      = ", pbSpeed);
    CWrapPutDecParam(mprif_dbg(), seek ? " seekOffset   = " : " startOffset  = ", offset);
    if (!seek) CWrapPutBoolParam(mprif_dbg(), " bIsEndStart  = ", endStart);
    // Zeroing the record gives the continuous, stop and play-out fields, which this function does
    // not set, a defined value of 0.
    MPR::PlayCtrl ctrl = {};
    // Speeds above 4 are not passed through unchanged: 5 becomes 0x12 and 6 becomes 5. A speed of
    // 16 or more is given to the core as 255.
    ctrl.pbSpeed = ConvToMprPbSpeed(pbSpeed);
    ctrl.startOffset = offset;
    // A seek has no end-start choice, so the flag is forced to 0 whatever the argument holds.
    ctrl.bIsEndStart = seek ? 0 : ConvToMprBool(endStart);
    return frame.Finish(mprif_obj().PlayMp4Movie(path, &ctrl, seek));
}

// Plays or seeks an AVCHD movie from the application's control record, which is required in both
// modes.
UInt32 mprif_play_avchd(UInt32 apiNo, UInt32 traceId, const MPR::EntryId& entryId, const PlayCtrl* app, bool seek) {
    MprIfFrame frame(MprIfFrame::kMov, apiNo, traceId);
    if (app == nullptr) return frame.Invalid();
    mprif_put_entry_id(mprif_dbg(), " entryId.", entryId);
    mprif_put_play_ctrl(*app, !seek);
    // In a seek the play-out fields keep the zeros set here.
    MPR::PlayCtrl ctrl = {};
    ctrl.pbSpeed = ConvToMprPbSpeed(app->pbSpeed);
    ctrl.startOffset = app->startOffset;
    // Unlike the MP4 variant, a seek passes the caller's end-start flag on too.
    ctrl.bIsEndStart = ConvToMprBool(app->bIsEndStart);
    ctrl.bContinuousFlag = ConvToMprBool(app->bContinuousFlag);
    ctrl.bStopWhenAviUncfm = ConvToMprBool(app->bStopWhenAviUncfm);
    // This condition must agree with the full argument given to mprif_put_play_ctrl above;
    // otherwise the trace would show fields the core did not get, or omit ones it did.
    if (!seek) {
        ctrl.bIsPlayOutValid = ConvToMprBool(app->bIsPlayOutValid);
        ctrl.playOutEntryId = app->playOutEntryId;
    }
    return frame.Finish(mprif_obj().PlayAvcHdMovie(entryId, &ctrl, seek));
}

}  // namespace

UInt32 MprMov_Salvage(UInt32 mmgrId) {
    MPRIF_MOV_CREATED();
    return mprif_with_mmgr(kMovSalvage, MprId::kSalvage, mmgrId, &MprIf::Salvage);
}

UInt32 MprMov_Restore(UInt32 mmgrId) {
    MPRIF_MOV_CREATED();
    return mprif_with_mmgr(kMovRestore, MprId::kRestore, mmgrId, &MprIf::Restore);
}

// Passes the drive text as a fixed field of four bytes together with a four-byte id.
UInt32 MprMov_Format(UInt32 mmgrId, const char* driveletter) {
    MPRIF_MOV_CREATED();
    MprIfFrame frame(MprIfFrame::kMov, kMovFormat, MprId::kFormat);
    if (driveletter == nullptr) return frame.Invalid();
    CWrapPutMmgrId(mprif_dbg(), mmgrId);
    CWrapPutStrParam(mprif_dbg(), " *driveletter = ", driveletter);
    UInt8 drive[4];
    // "A:" becomes 'A', ':', 0, 0, and a text longer than four characters is cut. The trace line
    // above was given the whole text.
    mprif_copy4(driveletter, drive);
    // The application has no parameter for this id, so the core is given four zero bytes.
    UInt8 uniqueId[4] = {};
    return frame.Finish(mprif_obj().Format(mmgrId, drive, uniqueId));
}

UInt32 MprMov_Suspend() {
    MPRIF_MOV_CREATED();
    return mprif_plain(kMovSuspend, MprId::kSuspend, &MprIf::Suspend);
}

// Cancelling is a separate core operation with its own trace id, so its records can be told apart
// from those of the suspend itself.
UInt32 MprMov_CancelSuspend() {
    MPRIF_MOV_CREATED();
    return mprif_plain(kMovCancelSuspend, 0x1000000B, &MprIf::CancelSuspend);
}

UInt32 MprMov_Resume() {
    MPRIF_MOV_CREATED();
    return mprif_plain(kMovResume, MprId::kResume, &MprIf::Resume);
}

UInt32 MprMov_EnterMovieRec(UInt32 mmgrId) {
    MPRIF_MOV_CREATED();
    return mprif_with_mmgr(kMovEnterMovieRec, MprId::kEnterMovieRec, mmgrId, &MprIf::EnterMovieRec);
}

UInt32 MprMov_ExitMovieRec() {
    MPRIF_MOV_CREATED();
    return mprif_plain(kMovExitMovieRec, MprId::kExitMovieRec, &MprIf::ExitMovieRec);
}

// Asks the core for the size limit that goes with a combination of recording settings given as
// arguments, not taken from the recording setters.
UInt32 MprMov_GetRecLimitSize(UInt32 codecType, UInt32 definitionInfo, UInt32 recQuality, UInt32 audioType,
                              UInt64* pRecLimitSize) {
    MPRIF_MOV_CREATED();
    MprIfFrame frame(MprIfFrame::kMov, kMovGetRecLimitSize, 0x1000000C);
    if (pRecLimitSize == nullptr) return frame.Invalid();
    CWrapPutHexParam(mprif_dbg(), " codecType      = ", codecType);
    CWrapPutHexParam(mprif_dbg(), " definitionInfo = ", definitionInfo);
    CWrapPutHexParam(mprif_dbg(), " recQuality     = ", recQuality);
    CWrapPutHexParam(mprif_dbg(), " audioType      = ", audioType);
    // Codec type and definition are converted, for example 0 to 3 in both cases, while quality and
    // audio type pass unchanged. Convert is used instead of Finish so that the out-value can be
    // printed before the return record.
    UInt32 result = frame.Convert(mprif_obj().GetRecLimitSize(ConvToMprCodecType(codecType),
                                                          ConvToMprVResolution(definitionInfo), recQuality, audioType,
                                                          pRecLimitSize),
                                  true);
    // The trace line takes the low 32 bits, so a limit of 0x100000001 is printed as 1; the
    // caller's variable keeps the full 64 bits.
    if (result == 0) CWrapPutDecParam(mprif_dbg(), " *pRecLimitSize = ", static_cast<UInt32>(*pRecLimitSize));
    return frame.Return(result);
}

// Works like MprMov_GetRecLimitSize, but the rate has 32 bits and is printed whole.
UInt32 MprMov_GetRecAverageRate(UInt32 codecType, UInt32 definitionInfo, UInt32 recQuality, UInt32 audioType,
                                UInt32* pRecAverageRate) {
    MPRIF_MOV_CREATED();
    MprIfFrame frame(MprIfFrame::kMov, kMovGetRecAverageRate, 0x1000000D);
    if (pRecAverageRate == nullptr) return frame.Invalid();
    CWrapPutHexParam(mprif_dbg(), " codecType      = ", codecType);
    CWrapPutHexParam(mprif_dbg(), " definitionInfo = ", definitionInfo);
    CWrapPutHexParam(mprif_dbg(), " recQuality     = ", recQuality);
    CWrapPutHexParam(mprif_dbg(), " audioType      = ", audioType);
    UInt32 result = frame.Convert(mprif_obj().GetRecAverageRate(ConvToMprCodecType(codecType),
                                                            ConvToMprVResolution(definitionInfo), recQuality,
                                                            audioType, pRecAverageRate),
                                  true);
    // The caller's variable is read only after success, when the core has delivered the rate.
    if (result == 0) CWrapPutDecParam(mprif_dbg(), " *pRecAverageRate = ", *pRecAverageRate);
    return frame.Return(result);
}

// The label is part of the trace output and is passed along because the shared setter does not
// know which value it carries.
UInt32 MprMov_SetRecQuality(UInt32 recQuality) {
    MPRIF_MOV_CREATED();
    return mprif_set_value(kMovSetRecQuality, 0x1000000E, " recQuality = ", recQuality, &MprIf::SetRecQuality);
}

UInt32 MprMov_SetRecAudioType(UInt32 audioType) {
    MPRIF_MOV_CREATED();
    return mprif_set_value(kMovSetRecAudioType, 0x1000000F, " audioType = ", audioType, &MprIf::SetRecAudioType);
}

// Takes two core calls in sequence, the definition and then the flag derived from it, under a
// single call and return record.
UInt32 MprMov_SetRecDefinition(UInt32 definitionInfo) {
    MPRIF_MOV_CREATED();
    MprIfFrame frame(MprIfFrame::kMov, kMovSetRecDefinition, 0x10000010);
    CWrapPutHexParam(mprif_dbg(), " definitionInfo = ", definitionInfo);
    // Finish would write the return record too early here, as a second core call follows.
    UInt32 result = frame.Convert(mprif_obj().SetRecDefinition(ConvToMprVResolution(definitionInfo)), false);
    // After a refused definition the flag is left untouched. Convert has already written the error
    // lines, so only the return record remains.
    if (result != 0) return frame.Return(result);
    // The high-definition flag follows the definition: 0 for standard, 1 for the others.
    Int32 signedDefinition = static_cast<Int32>(definitionInfo);
    // Definition 0 gives 0, 1 to 5 give 1, and 6 gives 255. A number with the top bit set is
    // negative after the cast and falls to 255 as well.
    UInt32 hdFlag = signedDefinition == 0 ? 0 : (signedDefinition >= 1 && signedDefinition <= 5 ? 1 : 255);
    // A failure of this second call becomes the function's result, although the definition was
    // accepted before it.
    return frame.Finish(mprif_obj().SetRecHdFlag(hdFlag));
}

UInt32 MprMov_SetRecDateCode(UInt32 dateCode) {
    MPRIF_MOV_CREATED();
    return mprif_set_value(kMovSetRecDateCode, 0x10000011, " dateCode = ", dateCode, &MprIf::SetRecDateCode);
}

// The enable flag is reduced to 0 or 1, while the colour bytes go to the core through the caller's
// pointer.
UInt32 MprMov_SetRecXvYccInfo(UInt32 bXvyccEnable, const UInt8* pXvyccColorInfo) {
    MPRIF_MOV_CREATED();
    MprIfFrame frame(MprIfFrame::kMov, kMovSetRecXvYccInfo, 0x10000012);
    CWrapPutBoolParam(mprif_dbg(), " bXvyccEnable     = ", bXvyccEnable);
    CWrapPutBytesParam(mprif_dbg(), " *pXvyccColorInfo = ", pXvyccColorInfo, 10);
    return frame.Finish(mprif_obj().SetRecXvYccInfo(ConvToMprBool(bXvyccEnable), pXvyccColorInfo));
}

// The trace call is given a length of 16, so the pointer has to refer to at least that many
// readable bytes.
UInt32 MprMov_SetRecAriMnfiHiData(const UInt8* mnfiInfo) {
    MPRIF_MOV_CREATED();
    MprIfFrame frame(MprIfFrame::kMov, kMovSetRecAriMnfiHiData, 0x10000013);
    if (mnfiInfo == nullptr) return frame.Invalid();
    CWrapPutBytesParam(mprif_dbg(), " *mnfiInfo = ", mnfiInfo, 16);
    return frame.Finish(mprif_obj().SetRecAriMnfiHiData(mnfiInfo));
}

UInt32 MprMov_SetRecAccessPath(const char* pAccessPath) {
    MPRIF_MOV_CREATED();
    MprIfFrame frame(MprIfFrame::kMov, kMovSetRecAccessPath, 0x10000014);
    if (pAccessPath == nullptr) return frame.Invalid();
    CWrapPutStrParam(mprif_dbg(), " *pAccessPath = ", pAccessPath);
    return frame.Finish(mprif_obj().SetRecAccessPath(pAccessPath));
}

// The record is required even when bIsRecDateValid is 0, because it is printed and copied in both
// cases.
UInt32 MprMov_SetRecDateInfo(UInt32 bIsRecDateValid, const ContentTime* pRecDate) {
    MPRIF_MOV_CREATED();
    MprIfFrame frame(MprIfFrame::kMov, kMovSetRecDateInfo, 0x10000015);
    if (pRecDate == nullptr) return frame.Invalid();
    CWrapPutBoolParam(mprif_dbg(), " bIsRecDateValid = ", bIsRecDateValid);
    mprif_put_time(mprif_dbg(), " *pRecDate       = ", *pRecDate);
    // The core gets the address of a local copy, so the caller's const record cannot be changed;
    // the copy exists until this function returns.
    MPR::ContentTime time = *pRecDate;
    return frame.Finish(mprif_obj().SetRecDateInfo(ConvToMprBool(bIsRecDateValid), &time));
}

UInt32 MprMov_RecStart() {
    MPRIF_MOV_CREATED();
    return mprif_plain(kMovRecStart, MprId::kRecStart, &MprIf::RecStart);
}

UInt32 MprMov_CancelRecStart() {
    MPRIF_MOV_CREATED();
    return mprif_plain(kMovCancelRecStart, 0x10000016, &MprIf::CancelRecStart);
}

UInt32 MprMov_RecStop() {
    MPRIF_MOV_CREATED();
    return mprif_plain(kMovRecStop, MprId::kRecStop, &MprIf::RecStop);
}

// Enters playback on one manager.
UInt32 MprMov_EnterMoviePb(UInt32 mmgrId) {
    MPRIF_MOV_CREATED();
    MprIfFrame frame(MprIfFrame::kMov, kMovEnterMoviePb, MprId::kEnterMoviePb);
    CWrapPutMmgrId(mprif_dbg(), mmgrId);
    // The application has no parameter for these options, so three zero bytes are passed.
    UInt8 options[3] = {};
    return frame.Finish(mprif_obj().EnterMoviePb(mmgrId, options));
}

UInt32 MprMov_ExitMoviePb() {
    MPRIF_MOV_CREATED();
    return mprif_plain(kMovExitMoviePb, MprId::kExitMoviePb, &MprIf::ExitMoviePb);
}

// The final false selects normal play, in which the end-start flag is both traced and converted.
UInt32 MprMov_PlayMp4Movie(const char* pAccessPath, UInt32 pbSpeed, UInt32 startOffset, UInt32 bIsEndStart) {
    MPRIF_MOV_CREATED();
    return mprif_play_mp4(kMovPlayMp4Movie, MprId::kPlayMp4Movie, pAccessPath, pbSpeed, startOffset, bIsEndStart,
                          false);
}

// The flag given to the core mirrors the one used to start: false cancels a play and true a seek.
// Swapping it with the seek version would address the wrong operation.
UInt32 MprMov_CancelPlayMp4Movie() {
    MPRIF_MOV_CREATED();
    MprIfFrame frame(MprIfFrame::kMov, kMovCancelPlayMp4Movie, 0x10000017);
    return frame.Finish(mprif_obj().CancelPlayMp4Movie(false));
}

// The 0 fills the end-start parameter, which the shared body ignores when seeking.
UInt32 MprMov_SeekPlayMp4Movie(const char* pAccessPath, UInt32 pbSpeed, UInt32 seekOffset) {
    MPRIF_MOV_CREATED();
    return mprif_play_mp4(kMovSeekPlayMp4Movie, MprId::kSeekPlayMp4Movie, pAccessPath, pbSpeed, seekOffset, 0, true);
}

UInt32 MprMov_CancelSeekPlayMp4Movie() {
    MPRIF_MOV_CREATED();
    MprIfFrame frame(MprIfFrame::kMov, kMovCancelSeekPlayMp4Movie, 0x10000018);
    return frame.Finish(mprif_obj().CancelPlayMp4Movie(true));
}

// The entry id is a temporary that lasts until the shared body returns. A null pCtrl is rejected
// there, before the entry is printed.
UInt32 MprMov_PlayAvcHdMovie(UInt32 entryType, UInt32 groupId, UInt32 contentId, const PlayCtrl* pCtrl) {
    MPRIF_MOV_CREATED();
    return mprif_play_avchd(kMovPlayAvcHdMovie, MprId::kPlayAvcHdMovie, {entryType, groupId, contentId}, pCtrl, false);
}

// As with MP4, false stands for the play started by MprMov_PlayAvcHdMovie, and true is used for
// the seek.
UInt32 MprMov_CancelPlayAvcHdMovie() {
    MPRIF_MOV_CREATED();
    MprIfFrame frame(MprIfFrame::kMov, kMovCancelPlayAvcHdMovie, 0x10000019);
    return frame.Finish(mprif_obj().CancelPlayAvcHdMovie(false));
}

UInt32 MprMov_SeekPlayAvcHdMovie(UInt32 entryType, UInt32 groupId, UInt32 contentId, const PlayCtrl* pCtrl) {
    MPRIF_MOV_CREATED();
    return mprif_play_avchd(kMovSeekPlayAvcHdMovie, MprId::kSeekPlayAvcHdMovie, {entryType, groupId, contentId}, pCtrl,
                            true);
}

UInt32 MprMov_CancelSeekPlayAvcHdMovie() {
    MPRIF_MOV_CREATED();
    MprIfFrame frame(MprIfFrame::kMov, kMovCancelSeekPlayAvcHdMovie, 0x1000001A);
    return frame.Finish(mprif_obj().CancelPlayAvcHdMovie(true));
}

UInt32 MprMov_PbStop() {
    MPRIF_MOV_CREATED();
    return mprif_plain(kMovPbStop, MprId::kPbStop, &MprIf::PbStop);
}

// Uses the same speed conversion as the play functions, so a number means the same speed when
// starting and when changing. Speed 9 becomes 0x13, for example.
UInt32 MprMov_ChangePbSpeed(UInt32 pbSpeed) {
    MPRIF_MOV_CREATED();
    MprIfFrame frame(MprIfFrame::kMov, kMovChangePbSpeed, MprId::kChangePbSpeed);
    CWrapPutHexParam(mprif_dbg(), " pbSpeed = ", pbSpeed);
    return frame.Finish(mprif_obj().ChangePbSpeed(ConvToMprPbSpeed(pbSpeed)));
}

UInt32 MprMov_CancelChangePbSpeed() {
    MPRIF_MOV_CREATED();
    return mprif_plain(kMovCancelChangePbSpeed, 0x1000001B, &MprIf::CancelChangePbSpeed);
}

// Deletes the entries of a caller-supplied list.
UInt32 MprMov_Delete(UInt32 mmgrId, const pub_EntryId::EntryId* pEntryIdList, UInt32 num) {
    MPRIF_MOV_CREATED();
    MprIfFrame frame(MprIfFrame::kMov, kMovDelete, MprId::kDelete);
    // Only the pointer is tested; num is passed to the core as given and must match the length of
    // the list.
    if (pEntryIdList == nullptr) return frame.Invalid();
    CWrapPutMmgrId(mprif_dbg(), mmgrId);
    CWrapPutDecParam(mprif_dbg(), " num = ", num);
    // The flag in g_mprIfState is handed to the printing function along with the list; it has no
    // influence on what the core receives.
    mprif_put_entry_list(mprif_dbg(), " pEntryIdList", pEntryIdList, num, g_mprIfState.dispListMov != 0);
    return frame.Finish(mprif_obj().Delete(mmgrId, pEntryIdList, num));
}

UInt32 MprMov_CancelDelete() {
    MPRIF_MOV_CREATED();
    return mprif_plain(kMovCancelDelete, 0x1000001C, &MprIf::CancelDelete);
}

// One function serves both setting and removing protection: a non-zero bProtect reaches the core
// as 1 and zero as 0.
UInt32 MprMov_Protect(UInt32 mmgrId, const pub_EntryId::EntryId* pEntryIdList, UInt32 num, UInt32 bProtect) {
    MPRIF_MOV_CREATED();
    MprIfFrame frame(MprIfFrame::kMov, kMovProtect, MprId::kProtect);
    if (pEntryIdList == nullptr) return frame.Invalid();
    CWrapPutMmgrId(mprif_dbg(), mmgrId);
    CWrapPutBoolParam(mprif_dbg(), " bProtect = ", bProtect);
    CWrapPutDecParam(mprif_dbg(), " num      = ", num);
    mprif_put_entry_list(mprif_dbg(), " pEntryIdList", pEntryIdList, num, g_mprIfState.dispListMov != 0);
    return frame.Finish(mprif_obj().Protect(mmgrId, pEntryIdList, num, ConvToMprBool(bProtect)));
}

UInt32 MprMov_CancelProtect() {
    MPRIF_MOV_CREATED();
    return mprif_plain(kMovCancelProtect, 0x1000001D, &MprIf::CancelProtect);
}

// Repair types 0 to 4 have the same number on both sides, yet they go through the table so that
// another value reaches the core as 255 and the conversion is logged.
UInt32 MprMov_BeginAviRepair(UInt32 mmgrId, UInt32 repairType) {
    MPRIF_MOV_CREATED();
    MprIfFrame frame(MprIfFrame::kMov, kMovBeginAviRepair, MprId::kBeginAviRepair);
    CWrapPutMmgrId(mprif_dbg(), mmgrId);
    CWrapPutHexParam(mprif_dbg(), " repairType = ", repairType);
    return frame.Finish(mprif_obj().BeginAviRepair(mmgrId, ConvToMprRepairType(repairType)));
}

UInt32 MprMov_EndAviRepair() {
    MPRIF_MOV_CREATED();
    return mprif_plain(kMovEndAviRepair, MprId::kEndAviRepair, &MprIf::EndAviRepair);
}

// Unlike MprMov_BeginAviRepair, this operation also needs a four-byte id.
UInt32 MprMov_RepairAvi(UInt32 mmgrId, UInt32 repairType) {
    MPRIF_MOV_CREATED();
    MprIfFrame frame(MprIfFrame::kMov, kMovRepairAvi, MprId::kRepairAvi);
    CWrapPutMmgrId(mprif_dbg(), mmgrId);
    CWrapPutHexParam(mprif_dbg(), " repairType = ", repairType);
    // The id is filled with zero bytes, as in MprMov_Format, because the caller cannot supply one.
    UInt8 uniqueId[4] = {};
    return frame.Finish(mprif_obj().RepairAvi(mmgrId, ConvToMprRepairType(repairType), uniqueId));
}

UInt32 MprMov_CancelRepairAvi() {
    MPRIF_MOV_CREATED();
    return mprif_plain(kMovCancelRepairAvi, 0x1000001E, &MprIf::CancelRepairAvi);
}

// Forwards a utility command with a parameter whose type is unknown here. A null pointer is
// allowed and passed on, so whether a command needs data is left to the core.
UInt32 MprMov_ExecMprUtility(UInt32 commandId, void* pParam) {
    MPRIF_MOV_CREATED();
    MprIfFrame frame(MprIfFrame::kMov, kMovExecMprUtility, MprId::kExecMprUtility);
    CWrapPutHexParam(mprif_dbg(), " commandId = ", commandId);
    CWrapPutText(mprif_dbg(), " pParam->", true);
    // With an untyped pointer the contents cannot be printed, so the trace tells just whether one
    // was given.
    if (pParam != nullptr) CWrapPutError(mprif_dbg(), "pParam is Valid pointer", true);
    else CWrapPutText(mprif_dbg(), "  pParam is Null pointer", true);
    // Commands 0, 1 and 2 become 1, 2 and 4; command 3 would be sent as 255.
    return frame.Finish(mprif_obj().ExecMprUtility(ConvToMprUtilityCommand(commandId), pParam));
}
