// AviFeaMMgr: the feature core's door to one AV-index manager. The feature core and the
// recorder call a medium's manager through FeaMMgr; each AviMMgr has one of these (made at
// its first ask, gone with the manager) that passes the calls to the manager's own
// operations and its completions, renumbered by nothing, to the callback the feature core
// registers. The recorder console's manager of index 0 is the card's.
#pragma once

#include "mpr/core/feature/fea_media_acsr.h"

class AviMMgr;

class AviFeaMMgr : public FeaMMgr {
public:
    explicit AviFeaMMgr(AviMMgr* manager) : mp_mmgr(manager) {}
    ~AviFeaMMgr() override;
    AviFeaMMgr(const AviFeaMMgr&) = delete;
    AviFeaMMgr& operator=(const AviFeaMMgr&) = delete;

    // The recorder console's manager of `index`: index 0 is the card's AV-index manager
    // ("/dev/vx"), set to record AVC MP4 movies; null for another index or while the card
    // has no manager.
    static FeaMMgr* ConsoleLookup(UInt32 index);

    AviMMgr* GetAviMMgr() const { return mp_mmgr; }
    MMgr* GetMMgr() override;

    UInt32 GetMMgrType() override { return 2; }
    MMgrGlobal::ErrCd GetMMgrSubType(UInt32* out) override;
    MMgrGlobal::ErrCd GetCodecType(UInt32* out) override;
    UInt32 GetDeviceType() override;
    void PrintStatus() override;
    void GetWriteAlignmentSize(UInt32* kib, bool* valid) override;
    MMgrGlobal::ErrCd SetMp4RemcapMode(UInt32 recCodec, UInt32 definition, UInt32 quality, UInt32 audio) override;
    dfs_If* GetDfsClient() override;
    // What an AVCHD recording of the medium writes through: the manager's reference to its
    // database object (while the AVCHD glue is there), its additional recording information,
    // its MDV record builder (null without AVCHD support) and the writer facade of the
    // calculator its recording type selects.
    hdAvcIfo_If** GetHdAvcIfoRef() override;
    ari* GetAri() override;
    MdvIf* GetMdv() override;
    RemcapIfForWriter* GetRemcapIfForWriter() override;
    MMgrGlobal::ErrCd SetFeaCallbackFunc(MprCallbackFunc fn, UInt32 value, void* user) override;
    MMgrGlobal::ErrCd ClearFeaCallbackFunc() override;
    MMgrGlobal::ErrCd SetStreamArea() override;
    MMgrGlobal::ErrCd ClearStreamArea() override;
    MMgrGlobal::ErrCd Format(const char* driveLetter, const UInt8* uniqueId) override;
    MMgrGlobal::ErrCd Delete(const MPR::EntryId* ids, UInt32 count, void* work, UInt32 workSize) override;
    void CancelDelete() override;
    MMgrGlobal::ErrCd Protect(const MPR::EntryId* ids, UInt32 count, bool protect, void* work,
                              UInt32 workSize) override;
    void CancelProtect() override;
    MMgrGlobal::ErrCd Salvage() override;
    MMgrGlobal::ErrCd Restore() override;
    // The manager counts its readers and writers at their start and end: entering and
    // leaving a movie mode has nothing of its own to do there.
    MMgrGlobal::ErrCd EnterMovieRead() override { return MMgrGlobal::ER_OK; }
    MMgrGlobal::ErrCd ExitMovieRead() override { return MMgrGlobal::ER_OK; }
    MMgrGlobal::ErrCd EnterMovieWrite() override { return MMgrGlobal::ER_OK; }
    MMgrGlobal::ErrCd ExitMovieWrite() override { return MMgrGlobal::ER_OK; }
    MMgrGlobal::ErrCd MovieReadStart() override;
    MMgrGlobal::ErrCd MovieReadEnd() override;
    MMgrGlobal::ErrCd MovieWriteStart() override;
    MMgrGlobal::ErrCd MovieWriteEnd() override;
    // The manager's state word (Busy 0x8000, WriteRun 0x40, ReadRun 0x20, Mount 4, ...).
    MMgrGlobal::ErrCd GetAccessState(UInt32* state) override;
    bool GetPlayMovieStatus() override;
    bool GetRecMovieStatus() override;
    MMgrGlobal::ErrCd SetMovieRec(MPR::CodecType codec) override;
    MMgrGlobal::ErrCd SetPbMovie(MPR::CodecType codec) override;
    MMgrGlobal::ErrCd GetPbCodecType(UInt32* out) override;
    MMgrGlobal::ErrCd GetRecCodecType(UInt32* out) override { return GetCodecType(out); }
    MMgrGlobal::ErrCd GetMediaKind(UInt32* out) override;
    void ClearCancelFlag() override;
    MMgrGlobal::ErrCd GetNextRepairContent(UInt32 contentType, MPR::EntryId* out) override;
    MMgrGlobal::ErrCd RegisterThumbnail(const MPR::EntryId& entry, const void* data, UInt32 size) override;
    MMgrGlobal::ErrCd SetThumAppType(UInt32 contentType) override;
    MMgrGlobal::ErrCd BeginRepair(UInt32 repairType, void* work, UInt32 workSize) override;
    // The repair request with the client's unique id (4 bytes, copied at once; null: zeros).
    MMgrGlobal::ErrCd Repair(UInt32 repairType, UInt8* uniqueId) override;
    MMgrGlobal::ErrCd EndRepair(UInt32 repairType) override;
    // The manager's recovery of its medium, without its own start and end events (the
    // feature core's recovery sends them): at most `max` contents with their outcome.
    MMgrGlobal::ErrCd Recovery(bool recover, RecoveredInfo* list, UInt32 max, UInt32* count) override;
    MMgrGlobal::ErrCd CancelRepair() override;
    MMgrGlobal::ErrCd GetRepairTime(UInt32 repairType, UInt32* t1, UInt32* t2, UInt32* t3) override;
    MMgrGlobal::ErrCd GetNeedRegisterCount(UInt32* count, UInt32 repairType) override;
    MMgrGlobal::ErrCd ReconstructionExec() override;
    MMgrGlobal::ErrCd FormatForMprUtility(UInt32 mode, const UInt8* parameter) override;
    MMgrGlobal::ErrCd SetSalvageResultInfo(UInt32 contentType, UInt32 flag) override;
    MMgrGlobal::ErrCd SetForcedSalvageReset(bool on) override;

private:
    static UInt32 FromManager(unsigned long targetId, unsigned long eventId, void* msg, unsigned long msgLen,
                              void* user);

    AviMMgr* mp_mmgr;
    MprCallbackFunc mp_fn = nullptr;
    UInt32 m_value = 0;
    void* mp_user = nullptr;
};
