#include "mpr/avimmgr/avi_fea_mmgr.h"

#include <cstring>

#include "mpr/avimmgr/avi_mmgr.h"
#include "mpr/dfs/dfs_if.h"
#include "mpr/mmgrcontrol/mmgr_ctrl.h"

using namespace MMgrGlobal;

AviFeaMMgr::~AviFeaMMgr() { FeaMediaAcsr::DetachMMgr(this); }

FeaMMgr* AviFeaMMgr::ConsoleLookup(UInt32 index) {
    if (index != 0) return nullptr;
    dfs_If* card = dfs_If::FindByDeviceName("/dev/vx");
    if (card == nullptr) return nullptr;
    for (UInt32 i = 0; i < MMgrCtrlState::kEntries; ++i) {
        MMgr* m = nullptr;
        if (MMgrCtrlState::GetMMgrInstanceByIndex(i, &m) != ER_OK || m == nullptr) continue;
        auto* avi = dynamic_cast<AviMMgr*>(m);
        if (avi == nullptr || avi->GetDfsIf() != card) continue;
        // The console records the camera's AVC MP4 movies.
        avi->SetMovieRec(3);
        return avi->GetFeaMMgr();
    }
    return nullptr;
}

MMgr* AviFeaMMgr::GetMMgr() { return mp_mmgr; }

ErrCd AviFeaMMgr::GetMMgrSubType(UInt32* out) {
    *out = 2;
    return ER_OK;
}

ErrCd AviFeaMMgr::GetCodecType(UInt32* out) {
    *out = mp_mmgr->GetRecAppType();
    return ER_OK;
}

ErrCd AviFeaMMgr::GetPbCodecType(UInt32* out) {
    *out = mp_mmgr->GetPbAppType();
    return ER_OK;
}

UInt32 AviFeaMMgr::GetDeviceType() { return mp_mmgr->GetDeviceType(); }

void AviFeaMMgr::PrintStatus() { mp_mmgr->PrintStatus(); }

void AviFeaMMgr::GetWriteAlignmentSize(UInt32* kib, bool* valid) { mp_mmgr->GetWriteAlignmentSize(kib, valid); }

ErrCd AviFeaMMgr::SetMp4RemcapMode(UInt32 recCodec, UInt32 definition, UInt32 quality, UInt32 audio) {
    return mp_mmgr->SetMp4RemcapMode(recCodec, definition, quality, audio);
}

dfs_If* AviFeaMMgr::GetDfsClient() { return static_cast<dfs_If*>(mp_mmgr->GetDfsIf()); }

hdAvcIfo_If** AviFeaMMgr::GetHdAvcIfoRef() { return mp_mmgr->GetAvcHdIfoRef(); }

ari* AviFeaMMgr::GetAri() { return mp_mmgr->GetAri(); }

MdvIf* AviFeaMMgr::GetMdv() { return mp_mmgr->GetMdvIf(); }

RemcapIfForWriter* AviFeaMMgr::GetRemcapIfForWriter() { return mp_mmgr->GetRemcapIfForWriter(); }

UInt32 AviFeaMMgr::FromManager(unsigned long, unsigned long eventId, void* msg, unsigned long msgLen, void* user) {
    auto* self = static_cast<AviFeaMMgr*>(user);
    if (self->mp_fn == nullptr) return 0;
    return self->mp_fn(self->m_value, static_cast<UInt32>(eventId), msg, static_cast<UInt32>(msgLen), self->mp_user);
}

ErrCd AviFeaMMgr::SetFeaCallbackFunc(MprCallbackFunc fn, UInt32 value, void* user) {
    if (fn == nullptr) return ER_INVALID_PARAM;
    mp_fn = fn;
    m_value = value;
    mp_user = user;
    return mp_mmgr->SetFeaCallbackFunc(&AviFeaMMgr::FromManager, 0, this);
}

ErrCd AviFeaMMgr::ClearFeaCallbackFunc() {
    ErrCd rc = mp_mmgr->ClearFeaCallbackFunc();
    mp_fn = nullptr;
    mp_user = nullptr;
    return rc;
}

ErrCd AviFeaMMgr::SetStreamArea() { return mp_mmgr->SetStreamArea(); }
ErrCd AviFeaMMgr::ClearStreamArea() { return mp_mmgr->ClearStreamArea(); }

ErrCd AviFeaMMgr::Format(const char* driveLetter, const UInt8* uniqueId) {
    return mp_mmgr->Format(driveLetter, uniqueId);
}

ErrCd AviFeaMMgr::Delete(const MPR::EntryId* ids, UInt32 count, void* work, UInt32 workSize) {
    return mp_mmgr->Delete(ids, count, work, workSize);
}

void AviFeaMMgr::CancelDelete() { mp_mmgr->CancelDelete(); }

ErrCd AviFeaMMgr::Protect(const MPR::EntryId* ids, UInt32 count, bool protect, void* work, UInt32 workSize) {
    return mp_mmgr->Protect(ids, count, protect, work, workSize);
}

void AviFeaMMgr::CancelProtect() { mp_mmgr->CancelProtect(); }
ErrCd AviFeaMMgr::Salvage() { return mp_mmgr->Salvage(); }
ErrCd AviFeaMMgr::Restore() { return mp_mmgr->Restore(); }
ErrCd AviFeaMMgr::MovieReadStart() { return mp_mmgr->MovieReadStart(); }
ErrCd AviFeaMMgr::MovieReadEnd() { return mp_mmgr->MovieReadEnd(); }
ErrCd AviFeaMMgr::MovieWriteStart() { return mp_mmgr->MovieWriteStart(); }
ErrCd AviFeaMMgr::MovieWriteEnd() { return mp_mmgr->MovieWriteEnd(); }
ErrCd AviFeaMMgr::GetAccessState(UInt32* state) { return mp_mmgr->GetState(state); }
bool AviFeaMMgr::GetPlayMovieStatus() { return mp_mmgr->GetPlayMovieStatus(); }
bool AviFeaMMgr::GetRecMovieStatus() { return mp_mmgr->GetRecMovieStatus(); }
ErrCd AviFeaMMgr::SetMovieRec(MPR::CodecType codec) { return mp_mmgr->SetMovieRec(static_cast<UInt32>(codec)); }
ErrCd AviFeaMMgr::SetPbMovie(MPR::CodecType codec) { return mp_mmgr->SetPbMovie(static_cast<UInt32>(codec)); }

ErrCd AviFeaMMgr::GetMediaKind(UInt32* out) {
    *out = mp_mmgr->GetMMgrType();
    return ER_OK;
}

void AviFeaMMgr::ClearCancelFlag() { mp_mmgr->ClearCancel(); }

ErrCd AviFeaMMgr::GetNextRepairContent(UInt32 contentType, MPR::EntryId* out) {
    return mp_mmgr->GetNextRepairContent(contentType, out);
}

ErrCd AviFeaMMgr::RegisterThumbnail(const MPR::EntryId& entry, const void* data, UInt32 size) {
    return mp_mmgr->RegisterRepairContent(entry, data, size);
}

ErrCd AviFeaMMgr::SetThumAppType(UInt32 contentType) { return mp_mmgr->SetThumAppType(contentType); }

ErrCd AviFeaMMgr::BeginRepair(UInt32 repairType, void* work, UInt32 workSize) {
    return mp_mmgr->BeginRepair(repairType, work, workSize);
}

ErrCd AviFeaMMgr::Repair(UInt32 repairType, UInt8* uniqueId) { return mp_mmgr->Repair(repairType, uniqueId); }

ErrCd AviFeaMMgr::EndRepair(UInt32 repairType) { return mp_mmgr->EndRepair(repairType); }

ErrCd AviFeaMMgr::Recovery(bool recover, RecoveredInfo* list, UInt32 max, UInt32* count) {
    if (list == nullptr || count == nullptr) return MMgrGlobal::ER_INVALID_PARAM;
    *count = 0;
    MMgr::RecoveredInfo found[8] = {};
    const UInt32 capacity = max < 8 ? max : 8;
    UInt32 filled = 0;
    const ErrCd rc = mp_mmgr->Recovery(recover, capacity, found, &filled, false);
    if (filled > capacity) filled = capacity;
    for (UInt32 i = 0; i < filled; ++i) list[i] = {found[i].contentsType, found[i].recoveryStatus};
    *count = filled;
    return rc;
}
ErrCd AviFeaMMgr::CancelRepair() { return mp_mmgr->CancelRepair(); }

ErrCd AviFeaMMgr::GetRepairTime(UInt32 repairType, UInt32* t1, UInt32* t2, UInt32* t3) {
    return mp_mmgr->GetRepairTime(repairType, t1, t2, t3);
}

ErrCd AviFeaMMgr::GetNeedRegisterCount(UInt32* count, UInt32 repairType) {
    return mp_mmgr->GetNeedRegisterCount(repairType, count);
}

ErrCd AviFeaMMgr::ReconstructionExec() { return mp_mmgr->ReconstructionExec(); }

ErrCd AviFeaMMgr::FormatForMprUtility(UInt32 mode, const UInt8* parameter) {
    return mp_mmgr->FormatForMprUtility(mode, parameter);
}

ErrCd AviFeaMMgr::SetSalvageResultInfo(UInt32 contentType, UInt32 flag) {
    return mp_mmgr->SetSalvageResultInfo(contentType, flag);
}

ErrCd AviFeaMMgr::SetForcedSalvageReset(bool on) {
    mp_mmgr->SetForcedSalvageReset(on ? 1 : 0);
    return ER_OK;
}
