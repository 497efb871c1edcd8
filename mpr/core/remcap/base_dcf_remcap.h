// BaseDcfRemcap: the common base of the remaining-capacity calculators. For one mounted
// medium it turns the free-space counts of the volume, the DCF folder state and the still
// target sizes into a remaining-capacity record. A media manager creates one calculator of
// each concrete kind per medium when it initialises the medium (`new DscMp4Remcap()`),
// feeds it volume information and folder state, and deletes it with the medium. The base
// creates the save-file facade the still path checks through. Callers serialise access.
#pragma once

#include "mpr/dfs/dfs_global.h"
#include "mpr/utils/mpr_types.h"
#include "platform/sys/sys.h"

class BaseDcfRemcap;
class RemcapIfForWriter;

// Remaining-capacity record, filled by GetRemCap.
struct RemainCapacityInfo {
    UInt32 movieRecRemain[8];  // seconds, modes FX FH FS XP HQ+ HQ SP LP
    UInt32 movieRecTotal[8];
    UInt32 movieRecRemain2ch[8];
    UInt32 movieRecTotal2ch[8];
    UInt32 stillNumForPhotoMovie;
    UInt32 remainSectorsMovieWithPhoto;
    UInt32 remainSectorsMovieWithoutPhoto;
    UInt32 remainSectorsStill;
    bool fullFull;
    bool mediaEmpty;
    bool mediaNoSpace;
    bool mediaNoSpaceForFin;
    UInt32* stillRemain;  // owned by the calculator, valid until the next SetStillSize
    UInt32 stillSizeNum;
    UInt32* stillRemainSecPerBlk;
    UInt32 stillRemainSecPerBlkNum;
    UInt32 stillRecRemainInMRec;
    UInt64 remainCapacityAll;
    UInt64 remainCapacityHighBitrate;
    UInt64 totalRemainCapacity;
    UInt64 realRemainCapacityAll;
    UInt64 realRemainCapacityHighBitrate;
    UInt32 clusterSize;
};

// The save-file facade of a calculator (the still path's view).
class RemcapIfForSaveFile {
public:
    RemcapIfForSaveFile(UInt32 type, BaseDcfRemcap* calculator);
    virtual ~RemcapIfForSaveFile();
    RemcapIfForSaveFile(const RemcapIfForSaveFile&) = delete;
    RemcapIfForSaveFile& operator=(const RemcapIfForSaveFile&) = delete;

    void InitChkSaveFile();
    // 1 fits, 0 does not (types above 3 answer 0).
    UInt32 ChkSaveFile(UInt32 operation, UInt32 fsKind, UInt32 size);

private:
    BaseDcfRemcap* mp_calculator;
    UInt32 m_type;
};

class BaseDcfRemcap {
public:
    // The volume counts the calculators read, in units of bytesPerSector.
    struct VolumeInfo {
        UInt32 sectorsPerBlock;
        UInt32 bytesPerSector;
        UInt32 partitionSize;
        UInt32 freeSpaceSize;
        UInt32 freeSpaceSizeForMovie;
        UInt32 freeSpaceSizeForStill;
    };
    // The six counts of the DFS volume record (from its sectors-per-block word).
    static VolumeInfo FromDfs(const dfs_Global::VolumeInfo& record);
    // The same six counts as words, in that order (the excerpt a writer copies).
    static VolumeInfo FromWords(const UInt32 words[6]);

    struct DcfDirState {
        bool isRootDir;
        bool isRecDir;
        UInt32 rootDirEntryCnt;
        UInt32 recDirFileCnt;
        UInt32 recDirEntryCnt;
    };

    static constexpr UInt32 kMaxStillSizes = 20;
    static constexpr UInt32 kSafeAllSize = 0x400000;  // both calculators
    enum CalcType : UInt32 { CALC_ALL = 0, CALC_MOVIE_REC = 1, CALC_NONE = 2 };
    // Calculator types.
    enum Type : UInt32 { DVD_DCF = 0, DCF = 1, MSV_DCF = 2, HDD_DCF = 3, DSC_MP4 = 5 };

    BaseDcfRemcap(UInt32 type, UInt32 safeAllSize, UInt32 reserveSize);
    virtual ~BaseDcfRemcap();
    BaseDcfRemcap(const BaseDcfRemcap&) = delete;
    BaseDcfRemcap& operator=(const BaseDcfRemcap&) = delete;

    UInt32 GetType() const { return m_type; }

    virtual RemcapIfForWriter* GetRemcapIfForWriterInstance();
    virtual RemcapIfForSaveFile* GetRemcapIfForSaveFileInstance();
    // The medium-record form: the counts embedded in the DFS volume record.
    virtual void SetVolumeInfo(const dfs_Global::VolumeInfo* record, UInt32 additionalSize);
    virtual void SetVolumeInfo(const VolumeInfo* volumeInfo, UInt32 additionalSize);
    virtual void InternalSetVolumeInfo(const VolumeInfo* volumeInfo, UInt32 additionalSize);
    // The DFS's 11-word remaining-calculation block.
    virtual void SetDfsRemainCalcParameters(const UInt32 params[11]);
    virtual void InternalSetDfsRemainCalcParameters(const UInt32 params[11]);
    virtual void SetIsRootDir(bool v);
    virtual void SetIsRecDir(bool v);
    virtual void SetRootDirEntryCnt(UInt32 v);
    virtual void SetRecDirFileCnt(UInt32 v);
    virtual void SetRecDirEntryCnt(UInt32 v);
    virtual void SetStillSize(const UInt32* sizes, UInt32 count);
    virtual void SetStillSizeForMovieRec(UInt32 size);
    virtual void Recalcurate(UInt32 calcType);
    virtual void InternalRecalcurate(UInt32 calcType);
    virtual void GetRemCap(RemainCapacityInfo* out, UInt32 calcType);
    virtual void InternalGetRemCap(RemainCapacityInfo* out, UInt32 calcType);
    virtual void InitChkSaveFile();
    virtual void InternalInitChkSaveFile();
    virtual UInt32 ChkSaveFile(UInt32 operation, UInt32 fsKind, UInt32 size);
    virtual bool ChkSaveDpofFile(UInt32 currentSize, UInt32 newSize, bool folderExists);
    virtual void GetVolumeInfo(VolumeInfo* out);
    virtual void GetStillSizeTable(const UInt32** outSizes, UInt32* outCount);

    // Remaining shots of one still of `size` bytes with the stored state (before the one
    // held back).
    UInt32 CountStills(UInt32 size) const;
    // The stills of k units each that fit in A free units: the current folder, full folders
    // of 9999, the last folder, with directory entries of entryBytes.
    static UInt64 CountInFolders(UInt64 A, UInt64 k, UInt32 entryBytes, UInt32 unit, const DcfDirState& st);
    static constexpr UInt32 kFolderFiles = 9999;

protected:
    void Trace(UInt32 method) const;

    UInt32 m_type;
    RemcapIfForWriter* mp_writerIf;
    RemcapIfForSaveFile* mp_saveFileIf;
    UInt32* mp_stillRemain;
    UInt32* mp_stillRemainSecPerBlk;
    UInt32 m_stillSizeNum;
    bool mb_tableMade;
    VolumeInfo m_volumeInfo;
    DcfDirState m_dcfDirState;
    UInt8 m_remStillCount;
    UInt32 m_remStillSize[kMaxStillSizes];
    UInt32 m_saveCheckFiles;
    UInt32 m_saveCheckUnits;
    UInt32* mp_stillSizeList;
    UInt32 m_safeAllSize;
    UInt32 m_reserveSize;
    UInt64 m_freeBytes;
    UInt64 m_freeMovieBytes;
};

// The writer facade of a calculator: what a movie writer filter sees. Each call goes only to
// the calculator kinds that implement it (3 and 5) and is traced under the API filter.
class RemcapIfForWriter {
public:
    RemcapIfForWriter(UInt32 type, BaseDcfRemcap* calculator);
    ~RemcapIfForWriter();
    RemcapIfForWriter(const RemcapIfForWriter&) = delete;
    RemcapIfForWriter& operator=(const RemcapIfForWriter&) = delete;

    // Recording-mode index (0..7, -1 none) and audio setting (-1 none); GetRemCap of the
    // hard-disk calculator hands them over.
    void SetRecParam(Int32 recMode, Int32 audioCh);
    // Counts of the volume (the six words from the DFS record's sectors-per-block field) less
    // additionalSize bytes still to be written. A null volume applies the last one handed in
    // again with the new additional size, so the pending bytes never count twice.
    void SetVolumeInfo(const BaseDcfRemcap::VolumeInfo* volumeInfo, UInt32 additionalSize);
    void SetDfsRemainCalcParameters(const UInt32 params[11]);
    void Recalcurate(UInt32 calcType);
    // Kinds other than 3 and 5 leave out untouched.
    void GetRemCap(RemainCapacityInfo* out, UInt32 calcType);
    // The DFS block and the volume (null: the last one) in one call, untraced.
    void SetRecordingMovieParameter(const UInt32 params[11], const BaseDcfRemcap::VolumeInfo* volumeInfo,
                                    UInt32 additionalSize);
    void SetThumbnailNumForDvdMenu();
    void SetAvcHdIfoInfo();

    UInt32 GetType() const { return m_type; }
    Int32 GetRecMode() const { return m_recMode; }
    Int32 GetAudioCh() const { return m_audioCh; }

private:
    const BaseDcfRemcap::VolumeInfo* Remember(const BaseDcfRemcap::VolumeInfo* volumeInfo);

    BaseDcfRemcap* mp_calculator;
    UInt32 m_type;
    Int32 m_recMode;
    Int32 m_audioCh;
    sys::Mutex m_mutex;
    BaseDcfRemcap::VolumeInfo m_lastVolume;
    bool mb_lastVolume;
};
