// HddDcfRemcap: the remaining-capacity calculator of DCF media with a FAT file system on
// which AVCHD ("HD-AVC") or MPEG-2 program-stream ("M2PS") movies are recorded beside
// stills: seconds per recording mode, stills per size in the still and the movie area, and
// the byte figures. The media manager creates one per medium (`new HddDcfRemcap()`), sets
// the volume information, the DFS's calculation block and the application format, and asks
// GetRemCap; a movie writer sets its recording mode and audio first (SetWriterRecParam).
// The arithmetic is in HddDcfRemcapLib, which takes a snapshot of its inputs under its lock.
#pragma once

#include "mpr/core/remcap/base_dcf_remcap.h"

class MprUtil_Lock;

class HddDcfRemcapLib {
public:
    static constexpr UInt32 kModeNum = 16;
    static constexpr UInt8 APP_HD_AVC = 20;
    static constexpr UInt8 APP_M2PS = 30;

    HddDcfRemcapLib();
    virtual ~HddDcfRemcapLib();
    HddDcfRemcapLib(const HddDcfRemcapLib&) = delete;
    HddDcfRemcapLib& operator=(const HddDcfRemcapLib&) = delete;

    // Bytes a second of mode at unit bytes, rounded to whole units (0 without a rate).
    UInt32 GetCapBitPerSec(UInt32 mode, UInt32 unit) const;
    // The same in units a second.
    UInt32 GetCapPerSec(UInt32 mode, UInt32 unit) const;
    UInt64 GetMargin(UInt32 unit) const;
    void CalcRemain(UInt32 calcType);
    UInt32 StillAreaCount(UInt32 size) const;
    UInt32 MovieAreaCount(UInt32 size) const;

    MprUtil_Lock* mp_lock;
    bool mb_stillTablesMade;
    Int32 m_modeIndex;
    UInt32 m_playablePiece;
    UInt32 m_remainSectorsMovie;
    UInt32 m_remainSectorsStill;
    struct ModeEntry {
        UInt32 total, remain;
    } m_modes[kModeNum];
    struct StillEntry {
        UInt32 size, count;
    } m_still1[BaseDcfRemcap::kMaxStillSizes], m_still2[BaseDcfRemcap::kMaxStillSizes];
    UInt32 m_currentTotal, m_currentRemain;
    bool mb_fullFull, mb_mediaEmpty;
    BaseDcfRemcap::VolumeInfo m_volumeInfo;  // as set, unchanged
    UInt32 m_additionalSize;
    UInt32 m_params[11];
    UInt32 m_discType;
    UInt8 m_appFormat;
    UInt8 m_recMode;
    BaseDcfRemcap::DcfDirState m_dir;
    UInt32 m_stillSizes[BaseDcfRemcap::kMaxStillSizes];
    UInt32 m_stillSizeNum;
    UInt32 m_stillSizeForMovieRec;
    UInt32 m_stillCountInMovieRec;
    UInt32 m_thumbnailNum;    // for the DVD menu, stored only
    UInt64 m_extWriteUnits;   // units other files will still write, from InitChkSaveFile
    UInt32 m_capPerSecSd[kModeNum];
    UInt32 m_capPerSecHd[kModeNum];

private:
    // The snapshot CalcRemain works on.
    BaseDcfRemcap::VolumeInfo m_calcVolume;
    BaseDcfRemcap::DcfDirState m_calcDir;
    UInt32 m_calcEntryBytes;
    bool mb_calcFat;
};

class HddDcfRemcap : public BaseDcfRemcap {
public:
    HddDcfRemcap();
    ~HddDcfRemcap() override;

    void InternalSetVolumeInfo(const VolumeInfo* volumeInfo, UInt32 additionalSize) override;
    void InternalSetDfsRemainCalcParameters(const UInt32 params[11]) override;
    void SetIsRootDir(bool v) override;
    void SetIsRecDir(bool v) override;
    void SetRootDirEntryCnt(UInt32 v) override;
    void SetRecDirFileCnt(UInt32 v) override;
    void SetRecDirEntryCnt(UInt32 v) override;
    void SetStillSize(const UInt32* sizes, UInt32 count) override;
    void SetStillSizeForMovieRec(UInt32 size) override;
    void Recalcurate(UInt32 calcType) override;
    void InternalRecalcurate(UInt32 calcType) override;
    RemcapIfForWriter* GetRemcapIfForWriterInstance() override;
    RemcapIfForSaveFile* GetRemcapIfForSaveFileInstance() override;
    void InternalGetRemCap(RemainCapacityInfo* out, UInt32 calcType) override;
    void InternalInitChkSaveFile() override;
    // One more still of size bytes against the still area as the still counts see it: the
    // 5-unit or 10 MiB reserve, directory entries of the FAT block's size, the writer's
    // additional size and the extra writes announced by InitChkSaveFile.
    UInt32 ChkSaveFile(UInt32 operation, UInt32 fsKind, UInt32 size) override;
    using BaseDcfRemcap::InitChkSaveFile;
    // Clears the save-check state and announces files of these sizes still to be written.
    void InitChkSaveFile(const UInt32* p_extWriteSizeList, UInt32 count);
    void GetVolumeInfo(VolumeInfo* out) override;
    void GetStillSizeTable(const UInt32** outSizes, UInt32* outCount) override;

    void SetPlayablePiece(UInt32 n);
    void SetAppFormat(UInt8 format);
    UInt8 GetAppFormat() const;
    void SetRecMode(UInt8 mode);
    UInt8 GetRecMode() const;
    void SetDiscType(UInt32 type);
    void GetDfsRemainCalcParameters(UInt32 out[11]) const;
    // The writer's recording mode (0..7) and audio (1 first variant, 0 two channels).
    void SetWriterRecParam(Int32 recMode, Int32 audioCh);
    void SetRecordingMovieParameter(const UInt32 params[11], const VolumeInfo* volumeInfo, UInt32 additionalSize);
    // Bytes a dubbing may still write.
    void GetRemCapForDubbing(UInt64* out);
    bool IsMediaEmpty() const;
    bool IsMediaNoSpace() const;
    // The photo-movie still count into the cached record.
    void GetRemCapForSvob();
    void SetThumbnailNumForDvdMenu(UInt32 n);
    // The first word of the DFS block.
    void SetDataSectionStartLsn(UInt32 lsn);
    // Words two to four of the DFS block: free size for still in the data section, free size
    // in the video section, data section expand size.
    void SetPlusVRSpaceSize(const UInt32 sizes[3]);
    // The still path's form: volume counts of the DFS record (no additional size) and the
    // DCF folder state in one call.
    void SetRecordingStillParameter(const dfs_Global::VolumeInfo* record, bool isRootDir, bool isRecDir,
                                    UInt32 rootDirEntryCnt, UInt32 recDirFileCnt, UInt32 recDirEntryCnt);

    // The table index of a writer's mode and audio, 255 for none.
    static UInt32 GetRecMode(Int32 recMode, Int32 audioCh);
    const HddDcfRemcapLib& Lib() const { return *mp_lib; }

private:
    HddDcfRemcapLib* mp_lib;
    Int32 m_recModeParam;
    Int32 m_audioCh;
    RemainCapacityInfo m_cache;
};
