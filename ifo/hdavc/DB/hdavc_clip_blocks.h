// The standard blocks of a clip information file below its header: ClipInfo (with the
// CC_5 connection to the following clip), SequenceInfo (one ATC sequence and its STC
// sequences), ProgramInfo (one program sequence and its streams), the ClipMark block, and
// the two extension blocks of the clip extension data, ClipInfoExt and ProgramInfoExt.
// Each has one transfer routine, mode 0 writing and 1 reading, through the file layer.
#pragma once

#include <vector>

#include "mpr/utils/mpr_types.h"

class hdAvcIfo_File;
class hdAvcIfo_Ver;

// ---- ClipInfo ----

struct ClipInfoRecord {
    UInt32 length;
    UInt8 clipStreamType;
    UInt8 applicationType;
    UInt8 isCC5;
    UInt32 tsRecordingRate;
    UInt32 numberOfSourcePackets;
    UInt16 tsTypeInfoLength;
    UInt8 tsTypeInfo[30];  // Validity_flags, format identifier, network information, Stream_format_name
    UInt8 cc5Reserved;
    UInt8 followingClipStreamType;
    UInt32 atcDelta;
    char followingClipName[5];
    char clipCodecIdentifier[4];
    UInt8 cc5EntryReserved;
};

class hdAvcIfo_ClipInfo {
public:
    static constexpr UInt32 kNewClipRate = 2250000;
    static constexpr UInt32 kAtcClock = 27000000;
    static constexpr UInt32 kTransportPacket = 188;

    explicit hdAvcIfo_ClipInfo(hdAvcIfo_File* file);
    UInt32 SetFile(hdAvcIfo_File* file);
    UInt32 Initialize(UInt8 applicationType);
    UInt32 Rw(UInt32 mode);
    UInt32 CalcLength();
    UInt32 GetSize(UInt32* size);
    // The compute flag sets ATC_delta from the recording rate (0xa0810001 for a rate of 0,
    // the entry then unchanged).
    UInt32 SetCC5(const char* followingName, bool computeDelta);
    void ClearCC5() { m_reservedCC5[3] &= 0xfe; }
    UInt32 GetRecord(ClipInfoRecord* out) const;

    UInt8 GetApplicationType() const { return m_applicationType; }
    void SetApplicationType(UInt8 v) { m_applicationType = v; }
    UInt32 GetTsRecordingRate() const { return m_tsRecordingRate; }
    void SetTsRecordingRate(UInt32 v) { m_tsRecordingRate = v; }
    UInt32 GetNumberOfSourcePackets() const { return m_numberOfSourcePackets; }
    void SetNumberOfSourcePackets(UInt32 v) { m_numberOfSourcePackets = v; }
    UInt8 IsCC5() const { return m_reservedCC5[3] & 1; }
    const char* GetFollowingClipName() const { return m_followingClipName; }
    UInt32 GetAtcDelta() const { return m_atcDelta; }

    // Reserved pieces (the clip's reserved-area record): 2 bytes at 4, the is_CC_5 word
    // with the flag masked, 128 bytes at 20, the CC_5 part's two reserved bytes.
    UInt32 GetReserved(UInt8* r2, UInt8* r4, UInt8* r128, UInt8* cc5, UInt8* cc5Entry) const;
    UInt32 SetReserved(const UInt8* r2, const UInt8* r4, const UInt8* r128, const UInt8* cc5, const UInt8* cc5Entry);

private:
    hdAvcIfo_File* mp_file;
    UInt32 m_length;
    UInt8 m_reserved2[2];
    UInt8 m_clipStreamType;
    UInt8 m_applicationType;
    UInt8 m_reservedCC5[4];  // 31 reserved bits and is_CC_5 in bit 0 of the last byte, file order
    UInt32 m_tsRecordingRate;
    UInt32 m_numberOfSourcePackets;
    UInt8 m_reserved128[128];
    UInt16 m_tsTypeInfoLength;
    UInt8 m_tsTypeInfo[30];
    UInt8 m_cc5Reserved;
    UInt8 m_followingClipStreamType;
    UInt32 m_atcDelta;
    char m_followingClipName[6];
    char m_clipCodecIdentifier[4];
    UInt8 m_cc5EntryReserved;
};

class hdAvcIfo_ClipInfoExt {
public:
    // Model families of this maker beside the configured model.
    static constexpr UInt16 kFamilyModelCodes[2] = {0x0400, 0x0430};

    hdAvcIfo_ClipInfoExt(hdAvcIfo_File* file, hdAvcIfo_Ver* ver) : mp_file(file), mp_ver(ver) {}
    UInt32 Initialize();
    UInt32 Rw(UInt32 mode);
    UInt32 CalcLength() const { return 4; }
    UInt32 GetSize() const { return 8; }
    UInt32 GetMaker(UInt16* makerId, UInt16* modelCode) const;
    void SetMaker(UInt16 makerId, UInt16 modelCode) {
        m_makerId = makerId;
        m_modelCode = modelCode;
    }
    UInt32 SetFile(hdAvcIfo_File* file);
    // 0 a model of this family, 1 the related family, 2 this maker's other model, 3 another maker.
    UInt32 CheckMaker() const;

private:
    hdAvcIfo_File* mp_file;
    hdAvcIfo_Ver* mp_ver;
    UInt32 m_length = 4;
    UInt16 m_makerId = 0;
    UInt16 m_modelCode = 0;
};

// ---- SequenceInfo ----

struct StcRecord {
    UInt16 pcrPid;
    UInt32 spnStcStart;
    UInt32 presentationStartTime;  // 45 kHz
    UInt32 presentationEndTime;
};

class hdAvcIfo_SequenceInfo {
public:
    static constexpr UInt32 kMaxStc = 255;
    static constexpr UInt16 kDefaultPcrPid = 0x1001;

    hdAvcIfo_SequenceInfo(hdAvcIfo_File* file, UInt32 capacity);
    bool IsBuilt() const { return m_built; }
    UInt32 SetFile(hdAvcIfo_File* file);
    UInt32 Initialize();
    UInt32 Rw(UInt32 mode);
    UInt32 CalcLength();
    UInt32 GetSize(UInt32* size);
    UInt32 GetStcCount(UInt32 atc, UInt32* count) const;
    UInt32 GetStc(UInt32 atc, UInt32 index, StcRecord* out) const;
    UInt32 AddSTCInfo(UInt32* index, const StcRecord& record);
    UInt32 InsertStc(UInt32 position, const StcRecord& record);
    UInt32 SetStcStartTime(UInt32 atc, UInt32 index, UInt32 time);
    UInt32 SetStcEndTime(UInt32 atc, UInt32 index, UInt32 time);
    UInt32 TruncateAt(UInt32 spn, UInt32 endTime);
    UInt32 Compact();
    UInt32 GetReserved(UInt8* bytes) const;
    UInt32 SetReserved(const UInt8* bytes);
    UInt32 GetCapacity() const { return m_capacity; }
    UInt8 HasAtc() const { return m_numberOfAtc & 1; }
    UInt32 GetSpnAtcStart() const { return m_spnAtcStart; }
    UInt8 GetOffsetStcId() const { return m_offsetStcId; }

private:
    UInt32 SetStcTime(UInt32 atc, UInt32 index, UInt32 time, bool end);

    hdAvcIfo_File* mp_file;
    bool m_built;
    UInt32 m_length = 0;
    UInt8 m_reserved = 0;
    UInt8 m_numberOfAtc = 1;  // bit 0 the count; bits 7-1 kept
    UInt32 m_spnAtcStart = 0;
    UInt8 m_offsetStcId = 0;
    UInt32 m_count = 0;
    std::vector<StcRecord> m_table;  // size = capacity
    UInt32 m_capacity;
    bool m_growable;
};

// ---- ProgramInfo ----

// A stream of either table, by kind: 1 video 0x1B, 2 audio 0x80/0x81, 3 PG 0x90, 4 IG 0x91.
struct ProgramStream {
    UInt8 codingType;
    UInt16 pid;
    UInt8 videoFormat, frameRate, aspectRatio, ccFlag;  // video
    UInt8 audioPresentationType, samplingFreq;          // audio
    char language[3];                                   // audio, PG, IG
};

class hdAvcIfo_ProgramInfo {
public:
    static constexpr UInt16 kDefaultPmtPid = 0x0100;
    static constexpr UInt8 kCodingInfoLength = 21;

    hdAvcIfo_ProgramInfo(hdAvcIfo_File* file, UInt32 capacity);
    UInt32 SetFile(hdAvcIfo_File* file);
    UInt32 Initialize();
    UInt32 Rw(UInt32 mode);
    UInt32 CalcLength(UInt32* length);
    UInt32 GetSize(UInt32* size);
    UInt32 GetStreamCount() const { return HasProgram() ? m_count : 0; }
    UInt32 GetStreamCountsByKind(UInt32 counts[4]) const;
    UInt32 GetStream(UInt32 kind, UInt32 index, ProgramStream* out) const;
    // Kind 0: the index-th stream of the table; kinds 1-4: the index-th of that kind.
    UInt32 GetStreamAt(UInt32 kind, UInt32 index, ProgramStream* out) const;
    UInt32 GetVideoStream(UInt32 index, ProgramStream* out) const { return GetStream(1, index, out); }
    UInt32 GetAudioStream(UInt32 index, ProgramStream* out) const { return GetStream(2, index, out); }
    UInt32 GetPgStream(UInt32 index, ProgramStream* out) const { return GetStream(3, index, out); }
    UInt32 GetIgStream(UInt32 index, ProgramStream* out) const { return GetStream(4, index, out); }
    // One count of GetStreamCountsByKind, 0 on its error.
    UInt32 GetVideoCount() const { return CountOf(1); }
    UInt32 GetAudioCount() const { return CountOf(2); }
    UInt32 GetPgCount() const { return CountOf(3); }
    UInt32 GetIgCount() const { return CountOf(4); }
    UInt32 AddStream(UInt32 kind, UInt32* index, const ProgramStream& stream);
    UInt32 AddVideoStream(UInt32* index, const ProgramStream& s) { return AddStream(1, index, s); }
    UInt32 AddAudioStream(UInt32* index, const ProgramStream& s) { return AddStream(2, index, s); }
    UInt32 AddPgStream(UInt32* index, const ProgramStream& s) { return AddStream(3, index, s); }
    UInt32 AddIgStream(UInt32* index, const ProgramStream& s) { return AddStream(4, index, s); }
    UInt32 GetProgramSummary(UInt32* pmtPid, UInt32* count) const;
    UInt32 Compact();
    UInt32 GetReserved(UInt8* bytes) const;
    UInt32 SetReserved(const UInt8* bytes);
    UInt32 GetStreamsReserved(UInt8* byte) const;
    UInt32 SetStreamsReserved(const UInt8* byte);
    UInt8 HasProgram() const { return m_numberOfPrograms & 1; }
    UInt32 GetCapacity() const { return m_capacity; }
    UInt32 GetSpnProgramStart() const { return m_spnProgramStart; }
    // The length byte of entry i as stored, 0 beyond the count.
    UInt8 GetEntryLength(UInt32 i) const { return i < GetStreamCount() ? m_table[i].length : 0; }
    // 1-4, 0 for an unknown coding type.
    static UInt32 KindOf(UInt8 codingType);

private:
    UInt32 CountOf(UInt32 kind) const {
        UInt32 counts[4];
        return GetStreamCountsByKind(counts) == 0 ? counts[kind - 1] : 0;
    }
    struct Entry {
        UInt16 pid;
        UInt8 length;
        UInt8 codingType;
        UInt8 info[20];
    };
    hdAvcIfo_File* mp_file;
    UInt32 m_length = 0;
    UInt8 m_reserved = 0;
    UInt8 m_numberOfPrograms = 1;
    UInt32 m_spnProgramStart = 0;
    UInt16 m_pmtPid = kDefaultPmtPid;
    UInt8 m_count = 0;
    UInt8 m_streamsReserved = 0;
    std::vector<Entry> m_table;
    UInt32 m_capacity;
    bool m_growable;
};

struct ProgramStreamExt {
    UInt16 pid;
    UInt8 codingType;
    UInt8 horizontalSize;  // the file's hozirontalSize
    UInt8 profileIdc;
    UInt8 flags;  // the four constraint flags in bits 7-4, reserved bits 3-0
    UInt8 levelIdc;
    UInt8 reserved[6];
};

class hdAvcIfo_ProgramInfoExt {
public:
    hdAvcIfo_ProgramInfoExt(hdAvcIfo_File* file, UInt32 capacity);
    UInt32 SetFile(hdAvcIfo_File* file);
    UInt32 Initialize();
    UInt32 Rw(UInt32 mode);
    UInt32 Write() { return Rw(0); }
    UInt32 Read() { return Rw(1); }
    // The flag counts an empty table as holding the default video entry (18).
    UInt32 CalcLength(UInt32 flag);
    UInt32 GetSize(UInt32 flag) { return CalcLength(flag) + 4; }
    UInt32 GetStreamCount() const { return m_numberOfPrograms != 0 ? m_count : 0; }
    UInt32 GetStream(UInt32 index, ProgramStreamExt* out) const;
    // Kind 0: the index-th entry of the table; kinds 1-4: the index-th of that kind.
    UInt32 GetStreamAt(UInt32 kind, UInt32 index, ProgramStreamExt* out) const;
    // The length byte entry i is written with: 11 for video, 1 otherwise.
    UInt32 GetEntryLength(UInt32 index, UInt8* length) const;
    UInt32 AddEntry(UInt32 kind, UInt32* index, const ProgramStreamExt& entry);
    UInt32 AddVideoEntry(UInt32* index, const ProgramStreamExt& e) { return AddEntry(1, index, e); }
    UInt32 AddAudioEntry(UInt32* index, const ProgramStreamExt& e) { return AddEntry(2, index, e); }
    UInt32 AddPgEntry(UInt32* index, const ProgramStreamExt& e) { return AddEntry(3, index, e); }
    UInt32 AddIgEntry(UInt32* index, const ProgramStreamExt& e) { return AddEntry(4, index, e); }
    UInt32 GetHozirontalSize(UInt8* size) const;
    UInt32 Compact();
    UInt8 GetReserved() const { return m_reserved; }
    void SetReserved(UInt8 byte) { m_reserved = byte; }
    UInt8 GetStreamsReserved() const { return m_streamsReserved; }
    void SetStreamsReserved(UInt8 byte) {
        if (m_numberOfPrograms != 0) m_streamsReserved = byte;
    }
    UInt8 HasProgram() const { return m_numberOfPrograms != 0 ? 1 : 0; }

private:
    hdAvcIfo_File* mp_file;
    UInt32 m_length = 4;
    UInt8 m_reserved = 0;
    UInt8 m_numberOfPrograms = 1;
    UInt8 m_count = 0;
    UInt8 m_streamsReserved = 0;
    std::vector<ProgramStreamExt> m_table;
    UInt32 m_capacity;
    bool m_growable;
};

// ---- ClipMark ----

class hdAvcIfo_ClipMark {
public:
    explicit hdAvcIfo_ClipMark(hdAvcIfo_File* file) : mp_file(file) {}
    void SetFile(hdAvcIfo_File* file) { mp_file = file; }
    void Initialize() { m_length = 0; }
    UInt32 GetLength() const { return m_length; }
    // Written as four zero bytes; reading takes the length alone.
    UInt32 Rw(UInt32 mode);
    UInt32 GetSize() {
        m_length = 0;  // what the write will hold
        return 4;
    }

private:
    hdAvcIfo_File* mp_file;
    UInt32 m_length = 0;
};
