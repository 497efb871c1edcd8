// ari: the additional recording information of one medium. A ring table holds, for each
// recorded unit, the recording date and time, the camera's exposure values and the GPS
// record of that moment: the recording side adds one entry at the encoder's start and at
// each camera-information update, the stream writer reads the recording times back in the
// same order, and the playback side turns entries into camera-data records. A unit's
// information also travels in the stream as a 1024-byte "ARI_DATA" pack: the object builds
// packs from an entry or from its conversion inputs and parses packs back into entries and
// records (ari_pack.cpp, with the table's smaller operations). Each medium's manager makes
// one; the console reaches it through the instance registry (list 5). The tables are
// cleared when they are made, so that a read finds no entry valid before one was filled.
// No lock: each operation touches one entry and one index.
#pragma once

#include <vector>

#include "mpr/etc/pub_gps.h"
#include "mpr/utils/mpr_types.h"

// The camera information the recording update reads.
struct AriCamInfo {
    struct Ratio {
        UInt32 valid, numerator, denominator;
    };
    struct Value {
        UInt32 valid, value;
    };
    Ratio fNumber, exposureTime, exposureBias, subjectDistance;
    Value exposureProgram, gain, whiteBalance, focusMode, imageStabilizer;
    UInt8 debugDataValid;
    UInt8 debugData[480];
};

// The camera-data record the playback read fills.
struct AriCamData {
    struct Ratio {
        UInt8 valid;
        UInt32 numerator, denominator;
    };
    struct SignedRatio {
        UInt8 valid;
        Int32 numerator;
        UInt32 denominator;
    };
    struct Code {
        UInt8 valid;
        UInt16 value;
    };
    struct Byte {
        UInt8 valid;
        UInt8 value;
    };
    UInt8 valid;
    Int16 timeZone;
    UInt16 year;
    UInt8 month, day, hour, minute, second;
    UInt8 mnfiData[16];
    Ratio fNumber, exposureTime;
    Code exposureProgram;
    SignedRatio exposureBias;
    Ratio maxAperture, focalLength;
    Code flash, customRendered, whiteBalance, sceneCapture;
    Ratio subjectDistance, digitalZoomRatio;
    Byte focusMode, imageStabilizer, gain;
    UInt8 gpsRecorded;
    PubGps::GpsInfo gps;
};

// A recording date and time with its time-zone offset in minutes.
struct AriRecTime {
    Int16 timeZone;
    UInt16 year;
    UInt8 month, day, hour, minute, second;
};

// The camera values of a unit as a pack holds them (none values in the comments).
struct AriCamValues {
    UInt16 fNumber;                           // x 100, 0xFFFF none
    UInt16 exposureTimeNum, exposureTimeDen;  // 0xFFFF and 0 none
    UInt8 exposureProgram;                    // 0 none
    UInt8 gain;                               // 128 none
    Int16 exposureBias;                       // x 100, -32768 none
    UInt16 maxAperture, focalLength;          // x 100, 0xFFFF none
    UInt8 flash, customRendered;              // 255 none
    UInt8 whiteBalance;                       // 255 none
    UInt8 sceneCapture;                       // 255 none
    UInt8 focusMode, imageStabilizer;         // 255 none
    UInt32 subjectDistanceNum, subjectDistanceDen;  // 0xFFFFFFFF and 0 none
    UInt16 digitalZoomRatio;                  // x 100, 0xFFFF none
    UInt8 gopAttribute;                       // 255 none
};

// The extended camera record of a pack: 36 items in the pack's order, each of its packed
// width; a refused item reads as all ones.
struct AriExtCamData {
    UInt8 item1, item2, item3, item4, item5, item6, item7, item8, item9, item10, item11, item12, item13;
    UInt16 item14;
    UInt8 item15;
    UInt32 item16, item17;
    UInt16 item18, item19, item20, item21;
    UInt8 item22, item23, item24, item25, item26, item27;
    UInt16 item28;
    UInt8 item29;  // the flag of item 30
    UInt16 item30;
    UInt8 item31, item32;
    UInt16 item33;
    UInt8 item34;  // the flag of item 35
    UInt32 item35;
    UInt8 item36;
};

// A pack's identification: bytes 0 to 157 but the two reserved ones.
struct AriPackHeader {
    char packId[8];
    UInt8 version[2];
    char vendorName[5];
    char productName[12];
    UInt8 applicationId;
    UInt8 mnfiInfo[128];  // "USRTYPE1" and the item list
};

// What a parsed pack says besides its extended record and GPS block.
struct AriDataInfo {
    UInt8 valid, recTimeValid;
    AriRecTime recTime;
    AriPackHeader header;
    AriCamValues camera;
};

// The process-wide recording time of the additional recording information.
class Ari_time {
public:
    static AriRecTime rec_time;
    static UInt32 Clear();
    // 1, and nothing changed, for an hour over 23 or a minute or second over 59.
    static UInt32 SetTime(UInt8 hour, UInt8 minute, UInt8 second);
    static void GetTime(UInt8* hour, UInt8* minute, UInt8* second);
    static UInt32 SetDate(UInt16 year, UInt8 month, UInt8 day);
    static void GetDate(UInt16* year, UInt8* month, UInt8* day);
    static UInt32 SetTimeZone(Int16 offset);
    static void GetTimeZone(Int16* offset);
};

class ari {
public:
    static constexpr UInt32 kListKind = 5;
    static constexpr UInt32 kInstanceKindBase = 0x50001;
    static constexpr UInt32 kDebugBytes = 480;
    static constexpr UInt16 kNone16 = 0xFFFF;
    static constexpr Int16 kNoBias = -32768;
    static constexpr UInt8 kNoGain = 128;
    static constexpr UInt8 kNone8 = 255;
    static constexpr UInt32 kPackBytes = 1024;
    static constexpr UInt32 ER_ILLEGAL_PACK = 0x18000FF;  // ChangeStreamData's refusal
    static const char ARI_DAT_ID[8];     // "ARI_DATA"
    static const char VND_NAME[5];       // "QIRU" and a zero
    static const char MNFI_USR_ID[8];    // "USRTYPE1"
    static const char MNFI_USR_DATA_ID_HI[2], MNFI_USR_DATA_ID_CA[2], MNFI_USR_DATA_ID_OA[2],
        MNFI_USR_DATA_ID_PA[2], MNFI_USR_DATA_ID_OT[2], MNFI_USR_DATA_ID_PT[2], MNFI_USR_DATA_ID_ST[2];
    // The backup-store items of the product name's twelve characters, one byte each, from
    // kProductNameItem in steps of 0x100; when one cannot be read the name is kProductNameFallback.
    static constexpr UInt32 kProductNameItem = 0x1014000;
    static const char kProductNameFallback[12];

    // One recorded unit: the camera values, and what a parsed pack brought besides.
    struct Entry : AriCamValues {
        UInt8 status;        // 0 free, 1 the stop mark
        UInt8 mnfiValid;     // the manufacturer data counts
        UInt8 stValid;       // the ST value came from a pack
        UInt8 playValid;     // the entry holds a parsed pack: the playback read takes it
        UInt8 recTimeValid;  // the recording time of a parsed pack is sound
        Int16 timeZone;
        UInt16 year;
        UInt8 month, day, hour, minute, second;
        AriPackHeader header;
        UInt8 mnfiData[16];
        UInt8 stValue;
        AriExtCamData ext;
        UInt8 gpsRecorded, gpsPeriodic;
        PubGps::GpsInfo gps;
        UInt8 displayFound;  // the console's display item was in the pack
        char displayId[3];
        UInt8 displayData[33];
    };

    // The conversion inputs of ConvAriData: each a value and a valid flag.
    struct ConvRatio {
        UInt32 numerator, denominator;
        UInt8 valid;
    };
    struct ConvSignedRatio {
        Int32 numerator, denominator;
        UInt8 valid;
    };
    struct ConvCode {
        UInt16 code;
        UInt8 valid;
    };
    struct ConvInputs {
        AriRecTime recTime;
        UInt8 recTimeValid;
        ConvRatio exposureTime;
        ConvSignedRatio exposureBias;
        ConvRatio maxAperture, subjectDistance;
        ConvCode lightSource, flash;
        ConvRatio focalLength, fNumber;
        ConvCode exposureProgram, customRendered, whiteBalance;
        ConvRatio digitalZoomRatio;
        ConvCode sceneCaptureType;
    };
    struct DebugEntry {
        UInt8 flag;
        UInt8 data[kDebugBytes];
    };

    // type: 0 DVD, 1 HDD, 2 memory card, 3 internal flash.
    explicit ari(UInt32 type);
    ~ari();
    ari(const ari&) = delete;
    ari& operator=(const ari&) = delete;

    // (Re)makes both tables with count x 3 / 2 entries each, cleared; clears the conversion
    // inputs' flags and reads the product name from the backup store.
    void Init(UInt32 count, Int32 owner);
    void ReleaseTables();
    void Start();
    void Stop();
    // The recording update: the entry at the write index from the camera information, the
    // clock and the GPS record (none: both GPS flags 0); the index advances.
    void GetCamData(const AriCamInfo& info, bool gpsRecorded, const PubGps::GpsInfo* gps, bool periodic);
    void GetCamDebData(const AriCamInfo& info);
    void AdvanceReadIndex();
    // The recording time of the entry before the read index.
    void GetMakeRecTime(Int16* timeZone, UInt16* year, UInt8* month, UInt8* day, UInt8* hour, UInt8* minute,
                        UInt8* second) const;
    void PlayCamData(UInt32 position, AriCamData* out);
    void PlayNextCamData(AriCamData* out);
    void SetAriCommDatMode(bool on, AriCamData* out);

    // Packs (1024-byte caller buffers; ari_pack.cpp).
    // The pack of the entry at the read index (copied from its parsed pack when the owner
    // word is 1); the read and debug read indexes advance.
    void MakeAriData(UInt8 applicationId, UInt8 st, AriExtCamData ext, UInt8* pack);
    // A pack from the conversion inputs; no GPS block, no debug data, no index moves.
    void ConvAriData(UInt8 applicationId, UInt8 st, AriExtCamData ext, UInt8* pack);
    // Rewrites the extended camera record of a pack: 0, or ER_ILLEGAL_PACK.
    UInt32 ChangeStreamData(const AriExtCamData* ext, UInt8* pack);
    void GetAriDataInfo(const UInt8* pack, UInt8* ok, AriDataInfo* info, AriExtCamData* ext);
    // Parses a pack into the entry at the write index (a refused one only clears the entry's
    // valid flag); the write index advances.
    void SetCamData(const UInt8* pack);
    void ChkAriMnfiUsrData(const UInt8* mnfiInfo, const char id[2], UInt16 length, UInt8* found, UInt8* data);
    // In a 120-byte item area: 0 and the item's data and length, or -1.
    static Int32 FindMnfiUsrData(const UInt8* items, const char id[2], const UInt8** data, UInt16* length);
    // An item of at most 32 bytes, followed by a zero.
    void CopyMnfiUsrData(const UInt8* mnfiInfo, const char id[2], UInt8* found, UInt8 data[33]);
    static void PutExtCamData(const AriExtCamData& ext, UInt8* pack);
    static void PutGpsData(UInt8 recorded, UInt8 periodic, const PubGps::GpsInfo& gps, UInt8* pack);
    static void GetGpsData(const UInt8* pack, UInt8* recorded, PubGps::GpsInfo* gps);

    // The conversion inputs.
    void SetConvRecTime(Int16 timeZone, UInt16 year, UInt8 month, UInt8 day, UInt8 hour, UInt8 minute, UInt8 second,
                        UInt8 valid);
    void GetConvRecTime(AriRecTime* out);
    void SetConvExposureTime(UInt32 numerator, UInt32 denominator, UInt8 valid);
    void SetConvExposureBias(Int32 numerator, Int32 denominator, UInt8 valid);
    void SetConvMaxAperture(UInt32 numerator, UInt32 denominator, UInt8 valid);
    void SetConvSubjectDistance(UInt32 numerator, UInt32 denominator, UInt8 valid);
    void SetConvLightSource(UInt16 code, UInt8 valid);
    void SetConvFlash(UInt16 code, UInt8 valid);
    void SetConvFocalLength(UInt32 numerator, UInt32 denominator, UInt8 valid);
    void SetConvFNumber(UInt32 numerator, UInt32 denominator, UInt8 valid);
    void SetConvExposureProgram(UInt16 code, UInt8 valid);
    void SetConvCustomRendered(UInt16 code, UInt8 valid);
    void SetConvWhiteBalance(UInt16 code, UInt8 valid);
    void SetConvDigitalZoomRatio(UInt32 numerator, UInt32 denominator, UInt8 valid);
    void SetConvSceneCaptureType(UInt16 code, UInt8 valid);
    const ConvInputs& GetConvInputs() const { return m_conv; }

    // The latest parsed entry (the one before the write index).
    void GetAnaStData(UInt8* found, UInt8* st);
    UInt8 GetGopAttribute();
    void GetAnaStream(UInt8* found, AriExtCamData* ext);
    void GetAnaVendor(UInt8* found, UInt8 name[17]);
    void GetAnaRecTime(UInt8* valid, AriRecTime* time);
    // Index steps, the stop mark and a recording whose last units were destroyed.
    void IndexClear();
    void GetCamDataStop();
    void SkipToStopMark();
    void DudorazerVobuDestruction();
    void VobuDestruction();
    static void GetDefaultGpsInfo(PubGps::GpsInfo* out);

    UInt32 GetEntryCount() const { return static_cast<UInt32>(m_table.size()); }
    UInt32 GetWriteIndex() const { return m_writeIndex; }
    UInt32 GetReadIndex() const { return m_readIndex; }
    UInt32 GetDebugIndex() const { return m_debugIndex; }
    UInt32 GetDebugReadIndex() const { return m_debugReadIndex; }
    Entry* GetEntry(UInt32 i) { return i < m_table.size() ? &m_table[i] : nullptr; }
    DebugEntry* GetDebugEntry(UInt32 i) { return i < m_debugTable.size() ? &m_debugTable[i] : nullptr; }
    const char* GetProductName() const { return m_productName; }
    // Null changes nothing.
    void SetHiMnfiData(const UInt8 data[16]);
    // The trace flags: [0] the main flag, [1 + n] sub-flag n (0 to 9).
    UInt8* TraceFlags() { return m_traceFlags; }
    // The console's manufacturer-data override and display selection.
    struct MnfiOverride {
        bool active;
        char id[2];
        UInt8 data[32];
    };
    struct MnfiDisplay {
        bool on;
        char id[2];
        UInt32 counter;
    };
    MnfiOverride& Override() { return m_override; }
    MnfiDisplay& Display() { return m_display; }
    static ari* mp_dvdAri;

private:
    bool Trace() const { return m_traceFlags[0] != 0; }
    bool SubTrace(UInt32 n) const { return m_traceFlags[0] != 0 && m_traceFlags[1 + n] != 0; }
    Entry* Latest();
    void ReadProductName();
    void PutHeader(UInt8 applicationId, UInt8 st, const char productName[12], const UInt8 lk[16], UInt8* pack) const;
    void PutOverride(UInt8* pack) const;
    UInt8 ReadGopAttribute(const UInt8* pack) const;

    Int32 m_owner = 0;
    UInt32 m_writeIndex = 0;
    UInt32 m_readIndex = 0;
    std::vector<Entry> m_table;
    UInt16 m_debugIndex = 0;
    UInt16 m_debugReadIndex = 0;
    std::vector<DebugEntry> m_debugTable;
    UInt8 m_ariSetFlg = 0;
    UInt8 m_ariCommFlg = 0;
    UInt8 m_traceFlags[11] = {};  // the main flag, then sub-flags 0 to 9
    UInt8 m_mnfiData[16] = {};
    char m_productName[12] = {};
    ConvInputs m_conv = {};
    MnfiOverride m_override = {};
    MnfiDisplay m_display = {};
};

// The "ARI" command of the media core's monitor console: lists and selects the instances,
// starts and stops the current one's table, switches its traces and playback hand-over
// mode and keeps a manufacturer-data setting.
class AriMcmd {
public:
    // Registers "ARI" and makes the instance list (once, at the media core's start).
    static void Init();
    static int Ari(long argc, char** argv);
};
