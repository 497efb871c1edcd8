// One clip information file: its 40-byte header and one object per block in file order
// (ClipInfo, SequenceInfo, ProgramInfo, CPI with the EP map, ClipMark, the clip extension
// data), the file-level read and write, and the operations that combine blocks.
#pragma once

#include <memory>

#include "ifo/hdavc/DB/hdavc_clip_blocks.h"
#include "ifo/hdavc/DB/hdavc_clip_ext_data.h"
#include "ifo/hdavc/DB/hdavc_cpi.h"
#include "ifo/hdavc/DB/hdavc_status.h"

// The clip's creation parameters (64 bytes as laid out); zero capacities are growable.
struct ClpiParam {
    UInt32 stcCapacity;
    UInt32 streamMax[4];  // video, audio, PG, IG: their sum is the stream capacity
    UInt32 epCoarseCapacity;
    UInt32 epFineCapacity;
    UInt8 unused[16];
    UInt8 makerPrivate[20];  // the clip maker-private data's own parameters
};
static_assert(sizeof(ClpiParam) == 64, "the clip's parameter block is 64 bytes");

struct EntryPointInfo {
    UInt32 pts;  // 45 kHz
    UInt32 spn;
    UInt32 iEndBytes;
    UInt32 stcIndex;
    UInt32 stcStart;
    UInt32 stcEnd;
};

struct SeamlessInfo {
    UInt32 vInputBufValue, aInputBufValue, targetVbrBuffer, guarVbrBuffer, vEndPts31_0;
    UInt32 unused[2];
    UInt32 endScrBase31_0, endScrExtension;
    UInt8 flags;  // bit 0 v_end_pts_32, bit 3 endScrBase32
};

class hdAvcIfo_Clpi {
public:
    static constexpr UInt32 kHeaderSize = 40;
    static constexpr UInt32 kReservedAreaSize = 191;
    static constexpr UInt32 kMaxStcAfterDivide = 255;

    // The default block: every table growable, the maker-private EffectiveInfo 0x0A.
    static ClpiParam DefaultParam();
    // A clip being recorded on a medium: fixed tables of the library's limits.
    static ClpiParam RecordingParam(UInt32 deviceKind);

    hdAvcIfo_Clpi(hdAvcIfo_File* file, const char* name, hdAvcIfo_Ver* ver, UInt32 deviceKind,
                  const ClpiParam* param);
    ~hdAvcIfo_Clpi() = default;
    hdAvcIfo_Clpi(const hdAvcIfo_Clpi&) = delete;
    hdAvcIfo_Clpi& operator=(const hdAvcIfo_Clpi&) = delete;

    bool IsBuilt() const { return m_constructError == 0; }
    UInt32 GetConstructError() const { return m_constructError; }
    void Initialize(const char* name);
    UInt32 SetFile(hdAvcIfo_File* file);
    hdAvcIfo_Status* GetStatus() { return mp_status.get(); }
    const char* GetName() const { return m_name; }
    UInt32 SetName(const char* name);
    UInt32 Read();
    UInt32 Write();
    UInt32 Rw(UInt32 mode);
    void ComputeStartAddresses();
    UInt32 GetFileLength();
    void Compact();
    UInt32 GetReservedArea(UInt8* area) const;
    UInt32 SetReservedArea(const UInt8* area);
    UInt32 GetHeaderReserved(UInt8* bytes) const;
    UInt32 SetHeaderReserved(const UInt8* bytes);
    // Start addresses in file order (SequenceInfo, ProgramInfo, CPI, ClipMark, ExtensionData).
    UInt32 GetStartAddress(UInt32 which) const { return which < 5 ? m_startAddress[which] : 0; }

    // ClipInfo.
    UInt8 GetApplicationType() const { return mp_clipInfo->GetApplicationType(); }
    void SetApplicationType(UInt8 v) { mp_clipInfo->SetApplicationType(v); }
    UInt32 GetTsRecordingRate() const { return mp_clipInfo->GetTsRecordingRate(); }
    void SetTsRecordingRate(UInt32 v) { mp_clipInfo->SetTsRecordingRate(v); }
    UInt32 GetNumberOfSourcePackets() const { return mp_clipInfo->GetNumberOfSourcePackets(); }
    void SetNumberOfSourcePackets(UInt32 v) { mp_clipInfo->SetNumberOfSourcePackets(v); }
    UInt8 IsCC5() const { return mp_clipInfo->IsCC5(); }
    UInt32 SetCC5(const char* followingName) { return mp_clipInfo->SetCC5(followingName, m_deviceKind == 4); }
    void ClearCC5() { mp_clipInfo->ClearCC5(); }
    const char* GetFollowingClipName() const { return mp_clipInfo->GetFollowingClipName(); }
    UInt32 GetClipInfo(ClipInfoRecord* out) const { return mp_clipInfo->GetRecord(out); }
    UInt32 IsMakerMatched() const { return mp_extData->GetClipInfoExt()->CheckMaker(); }

    // SequenceInfo (ATC sequence 0).
    UInt32 GetStcCount() const;
    UInt32 GetStcInfo(UInt32 index, StcRecord* out) const;
    UInt32 GetLastStc(UInt32* index, UInt32* endTime) const;
    UInt32 AddSTCInfo(UInt32* index, const StcRecord& record) { return mp_sequenceInfo->AddSTCInfo(index, record); }
    UInt32 SetStcStartTime(UInt32 time, UInt32 index) { return mp_sequenceInfo->SetStcStartTime(0, index, time); }
    UInt32 SetStcEndTime(UInt32 time, UInt32 index) { return mp_sequenceInfo->SetStcEndTime(0, index, time); }
    UInt32 DivideStc(UInt32 index, UInt32 endFirst, UInt32 startSecond);

    // EP map.
    UInt32 GetEpCount(UInt32* coarse, UInt32* fine) const { return mp_cpi->GetEpNum(0, coarse, fine); }
    UInt32 GetEntryPointInfo(UInt32 n, EntryPointInfo* out);
    UInt32 GetEntryRecord(UInt32 n, EpEntryRecord* out);
    UInt32 AddEntryPoints(const EpEntryRecord* records, UInt32 count);
    UInt32 SearchEntryByStcTime(UInt32 stc, UInt32 time, UInt32* index);
    UInt32 SearchEntryBySpn(UInt32 spn, UInt32* index);
    UInt32 IsTimeInsideStc(UInt32 stc, UInt32 time, UInt8* inside);
    UInt32 TruncateAtEntry(UInt32 n, UInt32 endTime);
    UInt32 GetCpi(CpiRecord* out) const { return out == nullptr ? 0xa0810001 : mp_cpi->GetRecord(out); }

    // ProgramInfo and its extension.
    UInt32 AddStream(UInt32 kind, UInt32* index, const ProgramStream& stream) {
        return mp_programInfo->AddStream(kind, index, stream);
    }
    UInt32 GetStream(UInt32 kind, UInt32 index, ProgramStream* out) const {
        return mp_programInfo->GetStream(kind, index, out);
    }
    UInt32 GetStreamCount() const { return mp_programInfo->GetStreamCount(); }
    // stream_coding_type, video_format, hozirontalSize, frame_rate, aspect_ratio.
    UInt32 GetVideoSummary(UInt8 out[5]) const;
    // The same five and, last, the video stream's cc_flag.
    UInt32 GetVideoSummaryEx(UInt8 out[6]) const;
    UInt32 SetStreamCodingInfo(const ProgramStreamExt& video) { return mp_extData->SetStreamCodingInfo(video); }

    // Extension data.
    UInt32 IsOwnExtData() const { return m_deviceKind == 4 ? 1 : mp_extData->HasOwnEntry(); }
    UInt32 SetSeamlessInfo(const SeamlessInfo* input, UInt32 valid);
    UInt32 GetSeamlessInfo(SeamlessInfo* out) const;
    hdAvcIfo_ClipExtData* GetExtData() { return mp_extData.get(); }
    hdAvcIfo_CPI* GetCpiObject() { return mp_cpi.get(); }
    hdAvcIfo_SequenceInfo* GetSequenceInfo() { return mp_sequenceInfo.get(); }
    hdAvcIfo_ProgramInfo* GetProgramInfo() { return mp_programInfo.get(); }
    // For the debug dumps.
    const char* GetTypeIndicator() const { return m_typeIndicator; }
    const char* GetVersion() const { return m_version; }
    hdAvcIfo_ClipInfo* GetClipInfoObject() { return mp_clipInfo.get(); }
    hdAvcIfo_ClipMark* GetClipMark() { return mp_clipMark.get(); }

private:
    UInt32 StcRange(UInt32 stc, StcRecord* record, UInt32* lastSpn) const;

    UInt32 m_constructError;
    char m_typeIndicator[4];
    char m_version[4];
    UInt32 m_startAddress[5];
    UInt8 m_headerReserved[12];
    std::unique_ptr<hdAvcIfo_ClipInfo> mp_clipInfo;
    std::unique_ptr<hdAvcIfo_SequenceInfo> mp_sequenceInfo;
    std::unique_ptr<hdAvcIfo_ProgramInfo> mp_programInfo;
    std::unique_ptr<hdAvcIfo_CPI> mp_cpi;
    std::unique_ptr<hdAvcIfo_ClipMark> mp_clipMark;
    std::unique_ptr<hdAvcIfo_ClipExtData> mp_extData;
    std::unique_ptr<hdAvcIfo_Status> mp_status;
    hdAvcIfo_File* mp_file;  // the database set's, not owned
    hdAvcIfo_Ver* mp_ver;    // not owned
    char m_name[6];
    UInt32 m_deviceKind;
};
