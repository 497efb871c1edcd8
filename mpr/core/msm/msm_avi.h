// MsmAvi: the state manager of a medium whose content an AV index keeps (memory card,
// internal flash, HDD). The owning media manager creates it when it initialises the medium
// (`new MsmAvi()`), sets DeviceType and TvSystemPAL once, the other inputs as it mounts,
// loads and repairs the medium, and deletes it with the medium. Setters and queries run
// under the state lock in the caller's thread; getters read one field without it.
#pragma once

#include "mpr/core/msm/msm_if.h"

class MsmAvi : public MsmIf {
public:
    static constexpr UInt32 kLogMain = 0x4D;

    // Registers the instance in the console's registry (first free of three entries).
    MsmAvi();
    ~MsmAvi() override;

    UInt32 Initialize() override;
    UInt32 GetMsmType(UInt32* type) override;

    void SetDeviceType(UInt32 v) override;
    void SetMediaType(UInt32 v) override;
    void SetFsType(UInt32 v) override;
    void SetHDTvSystem(UInt32 v) override;
    void SetSDTvSystem(UInt32 v) override;
    void SetTvSystemPAL(UInt32 v) override;
    void SetWriteProtect(UInt32 v) override;
    void SetFsMount(UInt32 v) override;
    void SetAvcHdLoad(UInt32 v) override;
    void SetM2psLoad(UInt32 v) override;
    void SetDcfLoad(UInt32 v) override;
    void SetAviLoad(UInt32 v) override;
    void SetSalvage(UInt32 v) override;
    void SetAviRestore(UInt32 v) override;
    void SetHdAviRepair(UInt32 v) override;
    void SetAviStillManage(UInt32 v) override;
    void SetAviMovieManage(UInt32 v) override;
    void SetReconstruct(UInt32 v) override;
    void SetRestartReconstruct(UInt32 v) override;
    void SetDubbingState(UInt32 v) override;
    void SetSalvageReset(UInt32 v) override;
    // Stored for a memory card (DeviceType 3) only.
    void SetVxFlag(UInt32 v) override;
    void SetMediaAgreement(UInt32 v) override;
    void SetAvcHdDirMove(UInt32 v) override;

    UInt32 GetDeviceType() override { return m_deviceType; }
    UInt32 GetMediaType() override { return m_mediaType; }
    UInt32 GetFsType() override { return static_cast<UInt32>(m_fsType); }
    UInt32 GetHDTvSystem() override { return m_hdTvSystem; }
    UInt32 GetSDTvSystem() override { return m_sdTvSystem; }
    UInt32 GetTvSystemPAL() override { return m_tvSystemPal; }
    UInt32 GetWriteProtect() override { return m_writeProtect; }
    UInt32 GetFsMount() override { return m_fsMount; }
    UInt32 GetAvcHdLoad() override { return m_avcHdLoad; }
    UInt32 GetM2psLoad() override { return m_m2psLoad; }
    UInt32 GetDcfLoad() override { return m_dcfLoad; }
    UInt32 GetAviLoad() override { return m_aviLoad; }
    UInt32 GetSalvage() override { return m_salvage; }
    UInt32 GetAviRestore() override { return m_aviRestore; }
    UInt32 GetHdAviRepair() override { return m_hdAviRepair; }
    UInt32 GetAviStillManage() override { return m_aviStillManage; }
    UInt32 GetAviMovieManage() override { return m_aviMovieManage; }
    UInt32 GetReconstruct() override { return m_reconstruct; }
    UInt32 GetRestartReconstruct() override { return m_restartReconstruct; }
    UInt32 GetDubbingState() override { return m_dubbingState; }
    UInt32 GetSalvageReset() override { return m_salvageReset; }
    UInt32 GetVxFlag() override { return m_deviceType == MPR::DEVICE_VX ? m_vxFlag : 0; }
    UInt32 GetMediaAgreement() override { return m_deviceType == MPR::DEVICE_VX ? m_mediaAgreement : 1; }
    UInt32 GetAvcHdDirMove() override { return m_deviceType == MPR::DEVICE_VX ? m_avcHdDirMove : 0; }

    UInt32 GetInhInfo(MsmInhInfo* out) override;
    UInt32 GetRecMovieInh(UInt32 format) override;
    UInt32 GetPlayMovieInh(UInt32 format) override;
    UInt32 GetDeleteMovieInh(UInt32 format) override;
    UInt32 GetDivideMovieInh(UInt32 format) override;
    UInt32 GetAddMovieInh(UInt32 format) override;
    UInt32 GetEraseMovieInh(UInt32 format) override;
    UInt32 GetMoveMovieInh(UInt32 format) override;
    UInt32 GetProtectMovieInh(UInt32 format) override;
    UInt32 GetStillRecInh() override;
    UInt32 GetStillPlayInh() override;
    UInt32 GetStillDeleteInh() override;
    UInt32 GetStillProtectInh() override;
    UInt32 GetFormatInh() override;

private:
    struct Tests;  // the elementary tests of one consistent state
    void Evaluate(Tests* t) const;
    void StoreFlag(UInt8* field, UInt32 value, UInt32 subId);
    UInt32 EditQuery(UInt32 format, const char* invalidText);
    UInt32 StillQuery(bool withWriteProtect);

    UInt8 m_tvSystemPal;
    UInt8 m_fsMount;
    UInt8 m_avcHdLoad;
    UInt8 m_m2psLoad;
    UInt8 m_dcfLoad;
    UInt8 m_aviLoad;
    UInt8 m_salvage;
    UInt8 m_aviRestore;
    UInt8 m_hdAviRepair;
    UInt8 m_aviStillManage;
    UInt8 m_aviMovieManage;
    UInt8 m_reconstruct;
    UInt8 m_restartReconstruct;
    UInt8 m_salvageReset;
    UInt32 m_deviceType;
    UInt32 m_mediaType;
    Int32 m_fsType;
    UInt32 m_hdTvSystem;
    UInt32 m_sdTvSystem;
    UInt32 m_writeProtect;
    UInt32 m_dubbingState;
    UInt8 m_vxFlag;
    UInt8 m_mediaAgreement;
    UInt8 m_avcHdDirMove;
};
