// The least AV-index manager the feature core and the recorder record through on one medium:
// a file-system client, an MP4 recording codec (3 AVC, 4 MPEG-4 Visual), a memory card, the
// thumbnail sub type 2. It answers every operation and keeps the write state it was told.
// The recorder console's manager of index 0 is one of these over the card ("/dev/vx").
#pragma once
#include <atomic>

#include "mpr/core/feature/fea_media_acsr.h"

class dfs_If;

class DscFeaMMgr : public FeaMMgr {
public:
    explicit DscFeaMMgr(dfs_If* dfs, UInt32 codec = 3) : mp_dfs(dfs), m_codec(codec) {}
    DscFeaMMgr(const DscFeaMMgr&) = delete;
    DscFeaMMgr& operator=(const DscFeaMMgr&) = delete;

    // The recorder console's manager of `index`: index 0 is the card's, made with its own
    // mounted client at the first ask; null for another index or while no card mounts.
    static FeaMMgr* ConsoleLookup(UInt32 index);
    // Unmounts and deletes the console's manager (the machine's end).
    static void ReleaseConsole();

    dfs_If* GetDfsClient() override { return mp_dfs; }
    UInt32 GetMMgrType() override { return 2; }
    MMgrGlobal::ErrCd GetMMgrSubType(UInt32* out) override;
    MMgrGlobal::ErrCd GetCodecType(UInt32* out) override;
    MMgrGlobal::ErrCd SetFeaCallbackFunc(MprCallbackFunc, UInt32, void*) override { return MMgrGlobal::ER_OK; }
    MMgrGlobal::ErrCd ClearFeaCallbackFunc() override { return MMgrGlobal::ER_OK; }
    MMgrGlobal::ErrCd SetStreamArea() override { return MMgrGlobal::ER_OK; }
    MMgrGlobal::ErrCd ClearStreamArea() override { return MMgrGlobal::ER_OK; }
    MMgrGlobal::ErrCd Format(const char*, const UInt8*) override { return MMgrGlobal::ER_OK; }
    MMgrGlobal::ErrCd Delete(const MPR::EntryId*, UInt32, void*, UInt32) override { return MMgrGlobal::ER_OK; }
    void CancelDelete() override {}
    MMgrGlobal::ErrCd Protect(const MPR::EntryId*, UInt32, bool, void*, UInt32) override { return MMgrGlobal::ER_OK; }
    void CancelProtect() override {}
    MMgrGlobal::ErrCd Salvage() override { return MMgrGlobal::ER_OK; }
    MMgrGlobal::ErrCd Restore() override { return MMgrGlobal::ER_OK; }
    MMgrGlobal::ErrCd EnterMovieRead() override { return MMgrGlobal::ER_OK; }
    MMgrGlobal::ErrCd ExitMovieRead() override { return MMgrGlobal::ER_OK; }
    MMgrGlobal::ErrCd EnterMovieWrite() override { return MMgrGlobal::ER_OK; }
    MMgrGlobal::ErrCd ExitMovieWrite() override { return MMgrGlobal::ER_OK; }
    MMgrGlobal::ErrCd MovieReadStart() override { return MMgrGlobal::ER_OK; }
    MMgrGlobal::ErrCd MovieReadEnd() override { return MMgrGlobal::ER_OK; }
    MMgrGlobal::ErrCd MovieWriteStart() override;
    MMgrGlobal::ErrCd MovieWriteEnd() override;
    MMgrGlobal::ErrCd GetAccessState(UInt32* state) override;
    bool GetPlayMovieStatus() override { return true; }
    bool GetRecMovieStatus() override { return true; }
    MMgrGlobal::ErrCd SetMovieRec(MPR::CodecType) override { return MMgrGlobal::ER_OK; }
    MMgrGlobal::ErrCd SetPbMovie(MPR::CodecType) override { return MMgrGlobal::ER_OK; }
    MMgrGlobal::ErrCd GetPbCodecType(UInt32* out) override { return GetCodecType(out); }
    MMgrGlobal::ErrCd GetRecCodecType(UInt32* out) override { return GetCodecType(out); }
    MMgrGlobal::ErrCd GetMediaKind(UInt32* out) override;
    void ClearCancelFlag() override {}

private:
    dfs_If* mp_dfs;
    UInt32 m_codec;
    std::atomic<UInt32> m_state{0};
};
