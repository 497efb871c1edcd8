// This maker's data block in the MakersPrivateData area of a clip's extension data: the
// product name, the CAO information block, the seamless-connection record, the faces
// detected while recording and the GPS position of the recording.
#pragma once

#include <vector>

#include "ifo/hdavc/DB/hdavc_ext_data.h"
#include "mpr/utils/mpr_types.h"

struct ClipSeamlessRecord {
    UInt32 vInputBufValue, aInputBufValue, targetVbrBuffer, guarVbrBuffer;
    UInt32 endScrExtension, vEndPts31_0, endScrBase31_0;
    UInt32 numOfSpn;
    UInt8 topStcid;
    UInt32 topPst;
    UInt8 endStcid;
    UInt32 endPet;
    UInt8 flags;  // bit 0 v_end_pts_32, bit 1 endScrBase32
};

struct ClipGpsRecord {
    UInt8 validFlag;  // 0: the fields below are filled
    UInt8 versionId[4];
    char latitudeRef[2];
    UInt16 latitude[6];
    char longitudeRef[2];
    UInt16 longitude[6];
    UInt8 altitudeRef;
    UInt16 altitude[2];
    UInt16 timeStamp[6];
    char status[2];
    char measureMode[2];
    UInt16 dop[2];
    char speedRef[2];
    UInt16 speed[2];
    char trackRef[2];
    UInt16 track[2];
    char imgDirRef[2];
    UInt16 imgDir[2];
    UInt8 mapDatum[8];
};

struct FaceRecord {  // the recorder's form
    UInt16 x, y, width, height;
    UInt32 score;
    UInt32 pts;
};

struct FaceEntryBasic {
    UInt8 stcid;
    UInt32 pts;
};

struct FaceEntryOptional {
    UInt64 tOffset;  // 40 bits kept
    UInt16 x, y, width, height;
    UInt32 score;
    UInt8 expression[4];
    UInt16 thumbRef;
    UInt8 priority;
};

struct FaceTableInfo {
    UInt8 flags[16];  // 15 zero bytes, then EffectiveInfo & 0x3F
    UInt32 timescale;
    UInt16 numOfFaces;
    UInt8 engineInfo[16];
};

// The CAO, seamless, face-table header and GPS header fields as stored, for the
// information dumps.
struct CaoInfo {
    char caoDataId[8];
    UInt16 caoDataVersion;
    UInt8 caoReserved2[2];
    UInt8 caoReserved24[24];
    UInt32 finfoStartAddr, gpsStartAddr;
    UInt32 seamlessLength;
    UInt8 seamlessReserved[2 + 3 + 3 + 3];  // the four runs in block order
    UInt8 seamlessFlagReserved;             // bits 5-0 of the flag byte
    UInt32 numOfSpn;
    UInt8 topStcid;
    UInt32 topPst;
    UInt8 endStcid;
    UInt32 endPet;
    UInt16 fdHeaderSize, fdVersion;
    UInt8 fbStrFlags[16];
    UInt16 timeInfoSize, faceBlockSize;
    UInt8 fdReserved[2];
    UInt16 gpsInfoSize, gpsDataVersion;
};

class hdAvcIfo_ClpiMakerPriv : public hdAvcIfo_MakersPrivate {
public:
    static constexpr UInt32 kParamSize = 20;
    static constexpr UInt32 kTimeInfoSize = 5;
    static constexpr UInt32 kCaoSize = 44;
    static constexpr UInt32 kSeamlessSize = 56;
    static constexpr UInt32 kFaceHeaderSize = 48;
    static constexpr UInt32 kGpsSize = 88;
    static constexpr UInt32 kNotPresent = 1;
    static constexpr UInt16 kNoFace = 0xffff;

    // The creation parameters: bytes 0-3 the face-table capacity (0 a table made by
    // reading), byte 19 the EffectiveInfo byte; null for none.
    hdAvcIfo_ClpiMakerPriv(hdAvcIfo_File* file, hdAvcIfo_Ver* ver, const UInt8* params);

    UInt32 Reset();
    UInt32 CalcDataLength() const;
    UInt32 GetDataSize() const { return CalcDataLength() + 4; }
    UInt32 GetSize() const { return CalcDataLength() + 28; }
    // 0, kNotPresent (no data of this maker, model family or version) or an error.
    UInt32 Rw(UInt32 mode);

    UInt32 SetProductName(const char* name);
    UInt32 GetProductName(char* name) const;
    UInt32 SetSeamless(const ClipSeamlessRecord* record, UInt32 present);
    UInt32 GetSeamless(ClipSeamlessRecord* record) const;
    UInt32 SetGpsInfo(const ClipGpsRecord* record, UInt32 present);
    UInt32 GetGpsInfo(ClipGpsRecord* record) const;
    UInt32 GetFaceTableInfo(FaceTableInfo* info) const;
    UInt32 GetFaceEntries(UInt32 first, UInt32 count, FaceEntryBasic* basic, FaceEntryOptional* optional) const;
    UInt32 FindFaceEntry(UInt8 stcid, UInt32 pts, UInt16* index) const;
    UInt32 TruncateFaceTable(UInt8 stcid, UInt32 pts);
    UInt32 AddFaceRecords(UInt32 count, UInt32 timescale, const UInt8* engineInfo, const FaceRecord* records);
    UInt32 AddFaceEntries(UInt32 count, UInt32 timescale, const UInt8* engineInfo, const FaceEntryBasic* basic,
                          const FaceEntryOptional* optional);
    UInt32 ShrinkFaceTable();
    // The face-table fields only with a table header, the GPS fields only while GPS is
    // present; what is not filled keeps the caller's values.
    UInt32 GetCaoInfo(CaoInfo* info) const;

    static UInt32 CalcOptionalSize(UInt8 effectiveInfo);
    UInt32 GetFinfoStartAddr() const { return m_finfoStartAddr; }
    UInt32 GetGpsStartAddr() const { return m_gpsStartAddr; }
    UInt16 GetFaceCount() const { return m_hasFaceHeader ? m_numOfFaces : 0; }
    UInt32 GetFaceCapacity() const { return m_faceCapacity; }
    const char* GetVersion() const { return m_version; }

private:
    void PrepareAddresses();
    UInt32 Stride() const { return m_timeInfoSize + m_faceBlockSize; }
    bool HasFaces() const { return m_hasFaceHeader && m_numOfFaces > 0; }
    void ResetFaceHeader();
    void DropOnDemandTable();
    UInt32 RwCaoInfo(UInt32 mode);
    UInt32 RwSeamless(UInt32 mode);
    UInt32 RwFaceTable(UInt32 mode);
    UInt32 RwGps(UInt32 mode);
    UInt32 NormalizeFaceTable();
    UInt32 EntryRoom(UInt32 count) const;
    void WriteOptional(UInt8* at, const FaceEntryOptional& o) const;
    void ReadOptional(const UInt8* at, FaceEntryOptional* o) const;

    // Block head.
    UInt32 m_dataLength = 20;
    char m_version[4] = {};
    char m_productName[16] = {};
    // CAO information block.
    char m_caoDataId[8] = {};
    UInt16 m_caoDataVersion = 0;
    UInt8 m_caoReserved2[2] = {};
    UInt8 m_caoReserved24[24] = {};  // as read; written as zeros
    UInt32 m_finfoStartAddr = 0;
    UInt32 m_gpsStartAddr = 0;
    // Seamless block.
    ClipSeamlessRecord m_seamless = {};
    UInt16 m_seamlessLength = 54;
    UInt8 m_seamlessReserved[2 + 3 + 3 + 3] = {};
    UInt8 m_seamlessFlagReserved = 0;  // bits 5-0 of the flag byte
    // Face table.
    bool m_hasFaceHeader = false;
    UInt16 m_fdHeaderSize = 46;
    UInt16 m_fdVersion = 0;
    UInt8 m_fbStrFlags[16] = {};
    UInt32 m_timescale = 0;
    UInt16 m_numOfFaces = 0;
    UInt16 m_timeInfoSize = kTimeInfoSize;
    UInt16 m_faceBlockSize = 0;
    UInt8 m_engineInfo[16] = {};
    UInt8 m_fdReserved[2] = {};
    std::vector<UInt8> m_faceTable;
    UInt32 m_faceCapacity = 0;
    bool m_tableOnDemand = true;
    UInt8 m_flagArea[16] = {};  // the EffectiveInfo byte last
    // GPS block.
    UInt16 m_gpsInfoSize = 86;
    UInt16 m_gpsDataVersion = 0;
    ClipGpsRecord m_gps = {};
    UInt32 m_seamlessPresent = 0;
    UInt32 m_gpsPresent = 0;
};
