// DscMp4Remcap: how many bytes an MP4 movie recording may still write on a still-camera
// medium: the free movie bytes less an additional size and the movie threshold, both in
// blocks of 32 KiB. Created by the media manager beside the FAT calculator
// (`new DscMp4Remcap()`), threshold set with SetMovieThresHold.
#pragma once

#include "mpr/core/remcap/base_dcf_remcap.h"

class MprUtil_Lock;

class DscMp4Remcap : public BaseDcfRemcap {
public:
    DscMp4Remcap();
    ~DscMp4Remcap() override;

    void InternalSetVolumeInfo(const VolumeInfo* volumeInfo, UInt32 additionalSize) override;
    void InternalSetDfsRemainCalcParameters(const UInt32 params[11]) override;
    void SetStillSize(const UInt32* sizes, UInt32 count) override;
    void InternalGetRemCap(RemainCapacityInfo* out, UInt32 calcType) override;
    RemcapIfForWriter* GetRemcapIfForWriterInstance() override;
    RemcapIfForSaveFile* GetRemcapIfForSaveFileInstance() override;
    void InitChkSaveFile() override;
    UInt32 ChkSaveFile(UInt32 operation, UInt32 fsKind, UInt32 size) override;
    void GetVolumeInfo(VolumeInfo* out) override;

    void SetMovieThresHold(UInt64 bytes);
    UInt64 GetMovieThresHold() const { return m_movieThreshold; }
    // The writer's form: volume information and additional size under the lock.
    void SetRecordingMovieParameter(const UInt32 params[11], const VolumeInfo* volumeInfo, UInt32 additionalSize);
    void GetDfsRemainCalcParameters(UInt32 out[11]) const;

private:
    UInt64 CalcRemain();

    MprUtil_Lock* mp_lock;
    VolumeInfo m_libVolumeInfo;
    UInt32 m_additionalSize;
    UInt32 m_params[11];
    UInt64 m_movieThreshold;
    UInt64 m_remainBytes;
};
