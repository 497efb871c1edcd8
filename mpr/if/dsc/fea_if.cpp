#include "mpr/if/dsc/fea_if.h"

#include <cstring>

#include "mpr/core/feature/fea_core.h"
#include "mpr/core/feature/fea_media_acsr.h"
#include "mpr/mmgrif/mmgr_if.h"
#include "mpr/mprif/mpr_core.h"
#include "mpr/mprif/mpr_if_object.h"
#include "mpr/mprif/mpr_log_rec.h"
#include "mpr/mprif/mpr_mon_ctrl.h"
#include "mpr/mprif/mprif_mcmd.h"
#include "platform/bytes/byte_order.h"

bool FeaIf::mb_available = false;

namespace {

constexpr const char kFeaIfSource[] = "if/dsc/FeaIfMedia";

// The first word of an event's record (0 without one).
UInt32 feaif_first_word(const void* data, UInt32 size) {
    UInt32 word = 0;
    if (data != nullptr && size >= sizeof word) word = ByteOrder_ReadLE32(static_cast<const UInt8*>(data));
    return word;
}

}  // namespace

FeaCore* (*FeaIf::mp_makeCore)() = nullptr;

// The feature core's events for a manager's client (the recovery's start and end) come in
// through this interface's manager entry while it exists.
FeaIf::FeaIf() : mp_feaCore(mp_makeCore != nullptr ? mp_makeCore() : new FeaCore()) {
    FeaMediaAcsr::SetMMgrIfEntry(&FeaIf::MMgrIfCallbackPoint, this);
}

FeaIf::~FeaIf() {
    FeaMediaAcsr::SetMMgrIfEntry(nullptr, nullptr);
    delete mp_feaCore;
}

MPR::ErrCd FeaIf::Create(FeaIf** out) {
    if (!MprCore::mb_isInit || mb_available) return MPR::ER_SEQUENCE;
    if (out == nullptr) return MPR::ER_INVALID_PARAM;
    FeaIf* made = new FeaIf();
    MPR::ErrCd result = made->Init();
    if (result != MPR::ER_OK) {
        delete made;
        return result;
    }
    *out = made;
    mb_available = true;
    return MPR::ER_OK;
}

MPR::ErrCd FeaIf::Init() {
    UInt32 result = mp_feaCore->Init();
    if (result != 0) return result;
    mp_dbg = &MprIfMcmd::m_dbg;
    mp_err = &MprIfMcmd::m_err;
    mp_frq = &MprIfMcmd::m_frq;
    mp_dbg->Log("FeaIf Init...");
    return MPR::ER_OK;
}

MPR::ErrCd FeaIf::DeleteInstance(FeaIf* object) {
    if (object == nullptr) return MPR::ER_INVALID_PARAM;
    if (!mb_available || object->mp_feaCore->GetState() != MprFeaStat::kIdle) return MPR::ER_SEQUENCE;
    delete object;
    mb_available = false;
    return MPR::ER_OK;
}

void FeaIf::End(FeaIf* object) {
    delete object;
    mb_available = false;
    // The application's callback went with the interface that set it.
    FeaCoreBase::m_mprIfCallback = {};
}

MMgrIf* FeaIf::GetMMgr(UInt32 mmgrId) { return MMgrIf::FromHandle(mmgrId); }

// ---- callbacks --------------------------------------------------------------------------------

MPR::ErrCd FeaIf::SetCallbackFunc(MprCallbackFunc callback, UInt32 tgtId, void* p_this) {
    MPR::ErrCd result = mp_feaCore->SetCallback(MprIfCallbackPoint, 0, this);
    if (result != MPR::ER_OK) return result;
    mp_feaCore->SetMprIfCallback(callback, tgtId, p_this);
    result = MprCore::RegisterCallback(MprIfCallbackPoint, 0, this);
    if (result != MPR::ER_OK) return result;
    result = MMgrIf::SetMMgrIfCallbackFunc(StaticMMgrIfCallbackPoint, 0, this);
    if (result != MPR::ER_OK) return result;
    return MMgrIf::SetMMgrIfCallbackFuncParam(callback, tgtId, p_this);
}

MPR::ErrCd FeaIf::SetCallbackFuncForMMgr(UInt32 mmgrId, MprCallbackFunc callback, UInt32 tgtId, void* p_this) {
    MMgrIf* mmgr = GetMMgr(mmgrId);
    if (mmgr == nullptr) return MPR::ER_INVALID_PARAM;
    MPR::ErrCd result = mmgr->SetCallbackFunc(MMgrIfCallbackPoint, mmgrId, this);
    if (result != MPR::ER_OK) return result;
    return mmgr->SetCallbackFuncParam(callback, tgtId, p_this);
}

UInt32 FeaIf::MprIfCallbackPoint(UInt32, UInt32 eventId, void* data, UInt32 size, void*) {
    FeaCoreBase::CallbackTriple triple = FeaCoreBase::GetMprIfCallback();
    if (triple.fn == nullptr) return 0;
    return triple.fn(triple.user, eventId, data, size, triple.value);
}

void FeaIf::TraceEvent(UInt32 eventId, const void* data, UInt32 size) {
    const MonCtrl& ch = eventId < MprId::kEvtIssueSelfCheckCode ? static_cast<const MonCtrl&>(MprIfMcmd::m_err)
                                                                : static_cast<const MonCtrl&>(MprIfMcmd::m_frq);
    ch.PutTag();
    ch.PutStr(" Callback ");
    ch.PutStr(MprMonCtrl::GetCommandName(eventId));
    UInt32 value = feaif_first_word(data, size);
    if (eventId > 0x41007FFF) {
        if (eventId == MprId::kEvtRecoveryComplete && value != 0) {
            MprIfMcmd::m_err.PutStr(" err = ");
            MprIfMcmd::m_err.PutStr(MprMonCtrl::GetErrCdName(value));
        }
        mprlog::FeaEvent(eventId, value);
    } else {
        if (value != 0) {
            MprIfMcmd::m_err.PutStr(" err = ");
            MprIfMcmd::m_err.PutStr(MprMonCtrl::GetErrCdName(value));
        }
        mpr_LogApiError(eventId, value);
    }
    ch.PutCrLf();
}

UInt32 FeaIf::MMgrIfCallbackPoint(unsigned long mmgrWord, unsigned long eventWord, void* data, unsigned long length,
                                  void* p_this) {
    UInt32 mmgrId = static_cast<UInt32>(mmgrWord), eventId = static_cast<UInt32>(eventWord);
    UInt32 size = static_cast<UInt32>(length);
    if (eventId == MprId::kSuspend || eventId == MprId::kResume) {
        return StaticMMgrIfCallbackPoint(0, eventId, data, size, p_this);
    }
    TraceEvent(eventId, data, size);
    MMgrIf* mmgr = GetMMgr(mmgrId);
    if (mmgr == nullptr) return 0;
    // The recording quality of an MP4 content is the feature core's judgement of its
    // video type and size; the record is corrected in a copy, the manager's stays.
    MPR::Mp4ContentInfoRec corrected;
    if (eventId == MprId::kGetMp4ContentInfo && data != nullptr && size >= sizeof corrected) {
        std::memcpy(&corrected, data, sizeof corrected);
        corrected.recQuality =
            FeaCore::CheckMp4RecQuality(corrected.videoType, corrected.xSize, corrected.ySize, corrected.recQuality, 1);
        data = &corrected;
        size = sizeof corrected;
    }
    MMgrIf::Triple triple = {};
    if (mmgr->GetCallbackFuncParam(&triple) != MPR::ER_OK || triple.callback == nullptr) return 0;
    return triple.callback(triple.tgtId, eventId, data, size, triple.p_this);
}

UInt32 FeaIf::StaticMMgrIfCallbackPoint(unsigned long, unsigned long eventWord, void* data, unsigned long length,
                                        void*) {
    UInt32 eventId = static_cast<UInt32>(eventWord);
    UInt32 size = static_cast<UInt32>(length);
    if (eventId != MprId::kSuspend && eventId != MprId::kResume) return 0;
    TraceEvent(eventId, data, size);
    MMgrIf::Triple triple = {};
    if (MMgrIf::GetMMgrIfCallbackFuncParam(&triple) != MPR::ER_OK || triple.callback == nullptr) return 0;
    return triple.callback(triple.tgtId, eventId, data, size, triple.p_this);
}

// ---- movie commands ------------------------------------------------------------------------------

MPR::ErrCd FeaIf::PostCommand(UInt32 cmd, UInt32 logId, const void* record, UInt32 size) {
    // The core's acceptance test records its refusal; the entry records its own too.
    if (!mp_feaCore->CanAcceptCommand(logId)) {
        mpr_LogApiError(logId, MPR::ER_CANNOT_ACCEPT);
        return MPR::ER_CANNOT_ACCEPT;
    }
    if (cmd == MprId::kPlayMp4Movie || cmd == MprId::kPlayAvcHdMovie || cmd == MprId::kPbStop ||
        cmd == MprId::kChangePbSpeed) {
        mp_feaCore->ClearPlayerCancelFlag();
    }
    if (cmd == MprId::kRecStart) mp_feaCore->ClearRecorderCancelFlag(9);
    if (cmd == MprId::kRepairAvi && record != nullptr && size >= sizeof(UInt32)) {
        UInt32 mmgrId = 0;
        std::memcpy(&mmgrId, record, sizeof mmgrId);
        mp_feaCore->ClearMMgrCancelFlag(mmgrId);
    }
    UInt32 posted = 0;
    if (record == nullptr) {
        posted = mp_feaCore->PostApiCommand(cmd, nullptr, 0);
    } else {
        UInt32 resultWord = 0xFFFFFFFF;
        mp_feaCore->SetApiParam(record, size, &resultWord);
        if (cmd == MprId::kEnterMovieRec) mp_feaCore->SetEnterRecParam(cmd, record, size);
        if (cmd == MprId::kEnterMoviePb) posted = mp_feaCore->PostApiCommand(cmd, record, size);
        else posted = mp_feaCore->PostApiCommand(cmd, &resultWord, sizeof resultWord);
    }
    // A command the core's queue refused would never be answered: the caller hears so.
    if (posted == 0) {
        mpr_LogApiError(logId, MPR::ER_CANNOT_ACCEPT);
        return MPR::ER_CANNOT_ACCEPT;
    }
    return MPR::ER_OK;
}

MPR::ErrCd FeaIf::Salvage(UInt32 mmgrId) {
    MPR::FeaCmdMMgr record = {mmgrId};
    return PostCommand(MprId::kSalvage, MprId::kSalvage, &record, sizeof record);
}

MPR::ErrCd FeaIf::Restore(UInt32 mmgrId) {
    MPR::FeaCmdMMgr record = {mmgrId};
    return PostCommand(MprId::kRestore, MprId::kRestore, &record, sizeof record);
}

MPR::ErrCd FeaIf::Format(UInt32 mmgrId, const UInt8 driveLetter[4], const UInt8* uniqueId) {
    MPR::FeaCmdFormat record = {};
    record.mmgrId = mmgrId;
    if (driveLetter != nullptr) std::memcpy(record.driveLetter, driveLetter, sizeof record.driveLetter);
    if (uniqueId != nullptr) std::memcpy(record.uniqueId, uniqueId, sizeof record.uniqueId);
    return PostCommand(MprId::kFormat, MprId::kFormat, &record, sizeof record);
}

MPR::ErrCd FeaIf::EnterMovieRec(UInt32 mmgrId) {
    MPR::FeaCmdMMgr record = {mmgrId};
    return PostCommand(MprId::kEnterMovieRec, MprId::kEnterMovieRec, &record, sizeof record);
}

MPR::ErrCd FeaIf::ExitMovieRec() { return PostCommand(MprId::kExitMovieRec, MprId::kExitMovieRec, nullptr, 0); }
MPR::ErrCd FeaIf::RecStart() { return PostCommand(MprId::kRecStart, MprId::kRecStart, nullptr, 0); }
MPR::ErrCd FeaIf::RecStop() { return PostCommand(MprId::kRecStop, MprId::kRecStop, nullptr, 0); }

MPR::ErrCd FeaIf::EnterMoviePb(UInt32 mmgrId, const UInt8* options) {
    MPR::FeaCmdEnterMoviePb record = {};
    record.mmgrId = mmgrId;
    record.optionValid = options != nullptr ? 1 : 0;
    if (options != nullptr) std::memcpy(record.option, options, sizeof record.option);
    return PostCommand(MprId::kEnterMoviePb, MprId::kEnterMoviePb, &record, sizeof record);
}

MPR::ErrCd FeaIf::ExitMoviePb() { return PostCommand(MprId::kExitMoviePb, MprId::kExitMoviePb, nullptr, 0); }

MPR::ErrCd FeaIf::PlayMp4Movie(const char* path, const MPR::PlayCtrl* ctrl, bool seek) {
    MPR::FeaCmdPlayMp4Movie record = {};
    // The record holds 32 bytes: a longer path would reach the core cut and unterminated.
    if (path != nullptr && strnlen(path, sizeof record.path) >= sizeof record.path) return MPR::ER_INVALID_PARAM;
    record.pathValid = path != nullptr ? 1 : 0;
    if (path != nullptr) std::memcpy(record.path, path, strnlen(path, sizeof record.path));
    record.ctrlValid = ctrl != nullptr ? 1 : 0;
    if (ctrl != nullptr) record.ctrl = *ctrl;
    record.seek = seek ? 1 : 0;
    return PostCommand(MprId::kPlayMp4Movie, seek ? MprId::kSeekPlayMp4Movie : MprId::kPlayMp4Movie, &record,
                       sizeof record);
}

MPR::ErrCd FeaIf::PlayAvcHdMovie(const MPR::EntryId& entryId, const MPR::PlayCtrl* ctrl, bool seek) {
    MPR::FeaCmdPlayAvcHdMovie record = {};
    record.entryId = entryId;
    record.ctrlValid = ctrl != nullptr ? 1 : 0;
    if (ctrl != nullptr) record.ctrl = *ctrl;
    record.seek = seek ? 1 : 0;
    return PostCommand(MprId::kPlayAvcHdMovie, seek ? MprId::kSeekPlayAvcHdMovie : MprId::kPlayAvcHdMovie, &record,
                       sizeof record);
}

MPR::ErrCd FeaIf::PbStop() { return PostCommand(MprId::kPbStop, MprId::kPbStop, nullptr, 0); }

MPR::ErrCd FeaIf::ChangePbSpeed(UInt32 pbSpeed) {
    MPR::FeaCmdChangePbSpeed record = {pbSpeed};
    return PostCommand(MprId::kChangePbSpeed, MprId::kChangePbSpeed, &record, sizeof record);
}

MPR::ErrCd FeaIf::Delete(UInt32 mmgrId, const MPR::EntryId* list, UInt32 count) {
    if (count > MPR::kFeaCmdListMax) return MPR::ER_INVALID_PARAM;
    MPR::FeaCmdDelete record = {};
    record.mmgrId = mmgrId;
    if (list != nullptr && count >= 1) {
        record.listValid = 1;
        std::memcpy(record.list, list, count * sizeof *list);
        record.count = count;
    }
    return PostCommand(MprId::kDelete, MprId::kDelete, &record, sizeof record);
}

MPR::ErrCd FeaIf::Protect(UInt32 mmgrId, const MPR::EntryId* list, UInt32 count, UInt8 protect) {
    if (count > MPR::kFeaCmdListMax) return MPR::ER_INVALID_PARAM;
    MPR::FeaCmdProtect record = {};
    record.mmgrId = mmgrId;
    if (list != nullptr && count >= 1) {
        record.listValid = 1;
        std::memcpy(record.list, list, count * sizeof *list);
        record.count = count;
    }
    record.protect = protect;
    return PostCommand(MprId::kProtect, MprId::kProtect, &record, sizeof record);
}

MPR::ErrCd FeaIf::BeginAviRepair(UInt32 mmgrId, MPR::RepairType type) {
    MPR::FeaCmdBeginAviRepair record = {mmgrId, type};
    return PostCommand(MprId::kBeginAviRepair, MprId::kBeginAviRepair, &record, sizeof record);
}

MPR::ErrCd FeaIf::EndAviRepair() { return PostCommand(MprId::kEndAviRepair, MprId::kEndAviRepair, nullptr, 0); }

MPR::ErrCd FeaIf::RepairAvi(UInt32 mmgrId, MPR::RepairType type, const UInt8* uniqueId) {
    MPR::FeaCmdRepairAvi record = {};
    record.mmgrId = mmgrId;
    record.repairType = type;
    if (uniqueId != nullptr) std::memcpy(record.uniqueId, uniqueId, sizeof record.uniqueId);
    return PostCommand(MprId::kRepairAvi, MprId::kRepairAvi, &record, sizeof record);
}

MPR::ErrCd FeaIf::ExecMprUtility(UInt32 commandId, const void* param) {
    MPR::FeaCmdExecMprUtility record = {};
    record.commandId = commandId;
    record.paramValid = param != nullptr ? 1 : 0;
    if (param != nullptr) std::memcpy(record.param, param, sizeof record.param);
    return PostCommand(MprId::kExecMprUtility, MprId::kExecMprUtility, &record, sizeof record);
}

// ---- synchronous movie operations --------------------------------------------------------------

MPR::ErrCd FeaIf::SetShareArea(UInt32 address, UInt32 size) { return mp_feaCore->SetStreamMemory(address, size); }
MPR::ErrCd FeaIf::ClearShareArea() { return mp_feaCore->ClearStreamMemory(); }
MPR::ErrCd FeaIf::SetRecQuality(UInt32 quality) { return mp_feaCore->SetRecQuality(quality); }
MPR::ErrCd FeaIf::SetRecAudioType(UInt32 type) { return mp_feaCore->SetRecAudioType(type); }
MPR::ErrCd FeaIf::SetRecDefinitionFlag(UInt32 flag) { return mp_feaCore->SetRecDefinitionFlag(flag); }
MPR::ErrCd FeaIf::SetRecDefinition(MPR::VResolution definition) { return mp_feaCore->SetRecDefinition(definition); }
MPR::ErrCd FeaIf::SetRecDateCode(UInt32 code) { return mp_feaCore->SetRecDateCode(code); }
MPR::ErrCd FeaIf::SetRecXvYccInfo(UInt8 flag, const UInt8* data) { return mp_feaCore->SetRecXvYccInfo(flag, data); }
MPR::ErrCd FeaIf::SetRecAriMnfiHiData(const UInt8* data) { return mp_feaCore->SetRecAriMnfiHiData(data); }
MPR::ErrCd FeaIf::SetRecAccessPath(const char* path) { return mp_feaCore->SetRecAccessPath(path); }
MPR::ErrCd FeaIf::SetRecDateInfo(UInt8 flag, const MPR::ContentTime* time) {
    return mp_feaCore->SetRecDateInfo(flag, time);
}
MPR::ErrCd FeaIf::GetRecAverageRate(MPR::CodecType codec, MPR::VResolution definition, UInt32 quality, UInt32 audio,
                                    UInt32* out) {
    return mp_feaCore->GetRecAverageRate(codec, definition, quality, audio, out);
}
MPR::ErrCd FeaIf::GetRecLimitSize(MPR::CodecType codec, MPR::VResolution definition, UInt32 quality, UInt32 audio,
                                  UInt64* out) {
    return mp_feaCore->GetRecLimitSize(codec, definition, quality, audio, out);
}
MPR::ErrCd FeaIf::CancelRecStart() { return mp_feaCore->CancelRecStart(); }
MPR::ErrCd FeaIf::CancelPlayMp4Movie(bool seek) { return mp_feaCore->CancelPlayMp4Movie(seek); }
MPR::ErrCd FeaIf::CancelPlayAvcHdMovie(bool seek) { return mp_feaCore->CancelPlayAvcHdMovie(seek); }
MPR::ErrCd FeaIf::CancelChangePbSpeed() { return mp_feaCore->CancelChangePbSpeed(); }
MPR::ErrCd FeaIf::CancelDelete() {
    mp_feaCore->CancelDelete();
    return MPR::ER_OK;
}
MPR::ErrCd FeaIf::CancelProtect() {
    mp_feaCore->CancelProtect();
    return MPR::ER_OK;
}
MPR::ErrCd FeaIf::CancelRepairAvi() {
    mp_feaCore->CancelRepairAvi();
    return MPR::ER_OK;
}
MPR::ErrCd FeaIf::Suspend() { return MMgrIf::SuspendMMgr(); }
MPR::ErrCd FeaIf::Resume() { return MMgrIf::ResumeMMgr(); }
MPR::ErrCd FeaIf::CancelSuspend() { return MMgrIf::CancelSuspendMMgr(); }

// ---- media managers ------------------------------------------------------------------------------

MPR::ErrCd FeaIf::NewDscAviMMgr(const MPR::DscAviMMgrParam* param, UInt32* mmgrId) {
    MPR::ErrCd result = MMgrIf::NewDscAviMMgr(param, mmgrId);
    if (result != MPR::ER_OK) return result;
    return MprIf::FileRegisterMMgrIf(mmgrId, 1);
}

MPR::ErrCd FeaIf::DeleteMMgr(UInt32 mmgrId) {
    MprIf::FileClearRegisteredMMgrIf(&mmgrId, 1);
    return MMgrIf::DeleteMMgr(mmgrId);
}

#define FEAIF_WITH_MMGR(call)                                 \
    do {                                                      \
        MMgrIf* mmgr = GetMMgr(mmgrId);                       \
        return mmgr == nullptr ? MPR::ER_INVALID_PARAM : mmgr->call; \
    } while (0)

MPR::ErrCd FeaIf::SetContentsManageType(UInt32 mmgrId, MPR::ManageType type) {
    FEAIF_WITH_MMGR(SetContentsManageType(type));
}
MPR::ErrCd FeaIf::ChangeDevice(UInt32 mmgrId, MPR::DeviceType type, const char* device, const char* prefix) {
    FEAIF_WITH_MMGR(ChangeDevice(type, device, prefix));
}
MPR::ErrCd FeaIf::IsNeedSalvageReset(UInt32 mmgrId, UInt8* reset) {
    MMgrIf* mmgr = GetMMgr(mmgrId);
    if (mmgr == nullptr || reset == nullptr) return MPR::ER_INVALID_PARAM;
    *reset = mmgr->IsNeedSalvageReset();
    return MPR::ER_OK;
}
MPR::ErrCd FeaIf::Mount(UInt32 mmgrId, const char driveLetter[4]) { FEAIF_WITH_MMGR(Mount(driveLetter)); }
MPR::ErrCd FeaIf::Unmount(UInt32 mmgrId) { FEAIF_WITH_MMGR(Unmount()); }
MPR::ErrCd FeaIf::Load(UInt32 mmgrId) { FEAIF_WITH_MMGR(Load()); }
MPR::ErrCd FeaIf::CancelLoad(UInt32 mmgrId) { FEAIF_WITH_MMGR(CancelLoad()); }
MPR::ErrCd FeaIf::Unload(UInt32 mmgrId) { FEAIF_WITH_MMGR(Unload()); }
MPR::ErrCd FeaIf::NotifyPullOutMedia(UInt32 mmgrId) { FEAIF_WITH_MMGR(NotifyPullOutMedia()); }
MPR::ErrCd FeaIf::GetRestoreStatus(UInt32 mmgrId) { FEAIF_WITH_MMGR(GetRestoreStatus()); }
MPR::ErrCd FeaIf::DisposeRestoreStatus(UInt32 mmgrId) { FEAIF_WITH_MMGR(DisposeRestoreStatus()); }
MPR::ErrCd FeaIf::GetFormatTime(UInt32 mmgrId) { FEAIF_WITH_MMGR(GetFormatTime()); }
MPR::ErrCd FeaIf::GetMovieRemain(UInt32 mmgrId) { FEAIF_WITH_MMGR(GetMovieRemain()); }
MPR::ErrCd FeaIf::GetInhInfo(UInt32 mmgrId) { FEAIF_WITH_MMGR(GetInhInfo()); }
MPR::ErrCd FeaIf::GetMovieInhInfo(UInt32 mmgrId) { FEAIF_WITH_MMGR(GetMovieInhInfo()); }
MPR::ErrCd FeaIf::GetMediaInfo(UInt32 mmgrId) { FEAIF_WITH_MMGR(GetMediaInfo()); }
MPR::ErrCd FeaIf::GetMovieMediaInfo(UInt32 mmgrId) { FEAIF_WITH_MMGR(GetMovieMediaInfo()); }
MPR::ErrCd FeaIf::GetMovieAttributeInfo(UInt32 mmgrId, const MPR::EntryId& entryId) {
    FEAIF_WITH_MMGR(GetMovieAttributeInfo(entryId));
}
MPR::ErrCd FeaIf::GetAvcHdContentDetailInfo(UInt32 mmgrId, const MPR::EntryId& entryId) {
    FEAIF_WITH_MMGR(GetAvcHdContentDetailInfo(entryId));
}
MPR::ErrCd FeaIf::GetRepairInfo(UInt32 mmgrId, MPR::RepairType type) { FEAIF_WITH_MMGR(GetRepairInfo(type)); }
MPR::ErrCd FeaIf::CancelGetRepairInfo(UInt32 mmgrId) { FEAIF_WITH_MMGR(CancelGetRepairInfo()); }
MPR::ErrCd FeaIf::SetRecCodecType(UInt32 mmgrId, MPR::CodecType type) { FEAIF_WITH_MMGR(SetRecCodecType(type)); }
MPR::ErrCd FeaIf::SetPbCodecType(UInt32 mmgrId, MPR::CodecType type) { FEAIF_WITH_MMGR(SetPbCodecType(type)); }

#undef FEAIF_WITH_MMGR

// The path of an MP4 request goes to the manager in its internal form; a path that does
// not convert is reported under the request's own function text.
MPR::ErrCd FeaIf::Mp4Request(UInt32 mmgrId, const char* path, bool detail) {
    MMgrIf* mmgr = GetMMgr(mmgrId);
    if (mmgr == nullptr || path == nullptr) return MPR::ER_INVALID_PARAM;
    if (FeaMediaAcsr::mp_mediaAcsr == nullptr) return MPR::ER_INTERNAL;
    char internal[MMgrIf::kPathMax] = {};
    UInt32 code = FeaMediaAcsr::mp_mediaAcsr->ConvertPath(mmgrId, path, sizeof internal, internal);
    if (code != 0) {
        return MprIf::CheckError(code, kFeaIfSource,
                                 detail ? "MPR::ErrCd FeaIf::GetMp4ContentDetailInfo(long unsigned int, const char*)"
                                        : "MPR::ErrCd FeaIf::GetMp4ContentInfo(long unsigned int, const char*)",
                                 __LINE__);
    }
    return detail ? mmgr->GetMp4ContentDetailInfo(internal) : mmgr->GetMp4ContentInfo(internal);
}

MPR::ErrCd FeaIf::GetMp4ContentInfo(UInt32 mmgrId, const char* path) { return Mp4Request(mmgrId, path, false); }

MPR::ErrCd FeaIf::GetMp4ContentDetailInfo(UInt32 mmgrId, const char* path) { return Mp4Request(mmgrId, path, true); }
