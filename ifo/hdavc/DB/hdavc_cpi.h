// The characteristic point information of one clip information file: the EP map that
// ties the presentation times of the clip's entry points to source packet numbers, with
// exactly one stream PID entry (the video stream). Entries stay in their file packing in
// memory; a coarse entry's SPN is the one native word.
#pragma once

#include "mpr/utils/mpr_types.h"

class hdAvcIfo_File;

// One entry point as recording hands it over (least significant byte first): bytes 0-2
// PTS >> 9, bytes 3-5 bits 19-0 the packets to the next entry, byte 5 bit 4 angle change,
// byte 5 bits 7-5 and bytes 6-7 the packets to the end of the I picture (× 8 + bits).
struct EpEntryRecord {
    UInt8 bytes[8];
    static EpEntryRecord Make(UInt32 pts24, UInt32 size, UInt32 iEndPackets, bool angle = false);
    UInt32 Pts24() const { return bytes[0] | bytes[1] << 8 | static_cast<UInt32>(bytes[2]) << 16; }
    UInt32 Size() const { return bytes[3] | bytes[4] << 8 | static_cast<UInt32>(bytes[5] & 0xf) << 16; }
    bool Angle() const { return (bytes[5] >> 4 & 1) != 0; }
    UInt32 IEndPackets() const { return (static_cast<UInt32>(bytes[6] | bytes[7] << 8) << 3) | bytes[5] >> 5; }
};
static_assert(sizeof(EpEntryRecord) == 8, "an entry point record is 8 bytes");

struct EpEntryInfo {
    UInt32 time;       // 45 kHz
    UInt32 spn;
    UInt32 iEndBytes;  // the largest of the entry's class
};

struct CpiCoarseEntry {
    UInt8 head[4];  // ref_to_EP_fine_id (18 bits), PTS_EP_coarse (14 bits), as in the file
    UInt32 spn;     // SPN_EP_coarse, native
};

struct CpiRecord {
    UInt32 length;
    UInt8 header[2];  // 12 reserved bits, CPI_type in the low nibble, as in the file
    UInt8 epMapReserved;
    UInt8 numberOfStreamPidEntries;
    UInt16 streamPid;
    UInt16 reserved;      // low 10 bits
    UInt16 epStreamType;  // low 4 bits
    UInt32 numberOfCoarse;
    UInt32 numberOfFine;
    UInt32 streamMapStartAddress;
    UInt32 fineTableStartAddress;
    CpiCoarseEntry* coarse;
    UInt8 (*fine)[4];
};

class hdAvcIfo_CPI {
public:
    static constexpr UInt32 kMaxCoarseCapacity = 24576;
    static constexpr UInt32 kMaxFineCapacity = 180000;
    static constexpr UInt32 kFloor = 0;
    static constexpr UInt32 kCeiling = 1;
    static constexpr UInt32 kIEndZero = 0xa0510022;
    static constexpr UInt32 kIEndBeyond = 0xa0510023;

    hdAvcIfo_CPI(hdAvcIfo_File* file, UInt32 coarseCapacity, UInt32 fineCapacity, UInt32* result);
    ~hdAvcIfo_CPI();
    hdAvcIfo_CPI(const hdAvcIfo_CPI&) = delete;
    hdAvcIfo_CPI& operator=(const hdAvcIfo_CPI&) = delete;

    UInt32 Init(UInt32 coarseCapacity, UInt32 fineCapacity);
    void Release();
    UInt32 SetFile(hdAvcIfo_File* file);
    UInt32 InitDefault();

    UInt32 Rw(UInt32 mode);
    UInt32 Read() { return Rw(1); }
    UInt32 CalcLength();
    UInt32 GetSize(UInt32* bytes);

    UInt32 AddEntryPoints(const EpEntryRecord* records, UInt32 count, UInt32 startSpn, UInt32* nextSpn);

    UInt32 GetEpNum(UInt32 streamIndex, UInt32* coarseCount, UInt32* fineCount) const;
    UInt32 GetEntryInfo(UInt32 n, EpEntryInfo* info);
    UInt32 GetEntrySpn(UInt32 n, UInt32* spn);
    UInt32 GetEntryRecord(UInt32 n, UInt32 record[3]);
    UInt32 SearchEntryByTime(UInt32 firstSpn, UInt32 lastSpn, UInt32 time, UInt32* index);
    UInt32 SearchEntryBySpn(UInt32 spn, UInt32* index);
    UInt32 EstimateCoarseNum(UInt32 a, UInt32 b, UInt32* count);
    // The EP_coarse entry that EP_fine entry `fine` belongs to.
    UInt32 GetCoarseIndex(UInt32 fine, UInt32* coarse) { return CoarseOf(fine, coarse); }
    UInt32 SearchEntry(UInt32 kind, UInt32 key, UInt32 extra, UInt32 mode, UInt32 first, UInt32 last, UInt32* index);
    // -1 key below the entry's value, 0 equal, 1 above; a failing inner search's code.
    Int32 CompareEntry(UInt32 i, UInt32 kind, UInt32 key, UInt32 extra);

    UInt32 TruncateEntries(UInt32 n, UInt32* spn);
    UInt32 SetEntryNum(UInt32 n);
    UInt32 ShrinkTables();

    UInt32 SetCpiReserved(const UInt8* bytes);
    UInt32 GetCpiReserved(UInt8* bytes) const;
    UInt32 SetEpMapReserved(const UInt8* byte);
    UInt32 GetEpMapReserved(UInt8* byte) const;
    UInt32 SetStreamReserved(const UInt8* bytes);
    UInt32 GetStreamReserved(UInt8* bytes) const;
    UInt32 SetRecord(const CpiRecord* record);
    UInt32 GetRecord(CpiRecord* record) const;

    struct Coarse {
        UInt32 refToFineId, ptsCoarse, spnCoarse;
    };
    struct Fine {
        UInt32 angle, iEndOffset, ptsFine, spnFine;
    };
    static void UnpackCoarse(const CpiCoarseEntry& entry, Coarse* out);
    static void UnpackFine(const UInt8 entry[4], Fine* out);
    static void PackCoarse(const Coarse& in, CpiCoarseEntry* entry);
    static void PackFine(const Fine& in, UInt8 entry[4]);

    // I_end_position_offset classes of a byte length, and each class's largest length.
    static UInt32 GetIEndOffset(UInt32 bytes);
    static UInt32 GetIEndMaxBytes(UInt32 iEndClass, UInt32* bytes);
    static UInt32 GetIEndMaxPackets(UInt32 iEndClass, UInt32* packets);

    UInt32 GetCoarseCapacity() const { return m_coarseCapacity; }
    UInt32 GetFineCapacity() const { return m_fineCapacity; }

private:
    UInt32 ComposePts(UInt32 coarse, UInt32 fine) const;
    UInt32 ComposePts24(UInt32 coarse, UInt32 fine) const;
    UInt32 ComposeSpn(UInt32 coarse, UInt32 fine) const;
    UInt32 CoarseOf(UInt32 fine, UInt32* coarse);
    bool CoarseRefsInOrder() const;
    UInt32 AllocTables(UInt32 coarse, UInt32 fine);
    void FreeTables();
    void PackStreamPidEntry(UInt8 out[6]) const;
    void UnpackStreamPidEntry(const UInt8 in[6]);

    CpiRecord* mp_record;
    UInt32 m_epMapPos;
    UInt32 m_streamMapPos;
    UInt32 m_coarseCapacity;
    UInt32 m_fineCapacity;
    hdAvcIfo_File* mp_file;  // not owned
    UInt32 m_sizeByFile;
};
