// ari: the additional recording information of one medium. A ring table holds, for each
// recorded unit, the recording date and time, the camera's exposure values and the GPS
// record of that moment: the recording side adds one entry at the encoder's start and at
// each camera-information update, the stream writer reads the recording times back in the
// same order, and the playback side turns entries into camera-data records. Each medium's
// manager makes one; the console reaches it through the instance registry (list 5). The
// tables are cleared when they are made, so that a read finds no entry valid before one
// was filled. No lock: each operation touches one entry and one index.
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

class ari {
public:
    static constexpr UInt32 kListKind = 5;
    static constexpr UInt32 kInstanceKindBase = 0x50001;
    static constexpr UInt32 kDebugBytes = 480;
    static constexpr UInt16 kNone16 = 0xFFFF;
    static constexpr Int16 kNoBias = -32768;
    static constexpr UInt8 kNoGain = 128;
    static constexpr UInt8 kNone8 = 255;

    // One recorded unit.
    struct Entry {
        UInt8 status;        // 0 free, 1 the stop mark
        UInt8 mnfiValid;     // the manufacturer data counts
        UInt8 playValid;     // the playback read takes the entry
        Int16 timeZone;
        UInt16 year;
        UInt8 month, day, hour, minute, second;
        UInt8 mnfiData[16];
        UInt16 fNumber;                        // x 100, kNone16 none
        UInt16 exposureTimeNum, exposureTimeDen;  // kNone16 and 0 none
        UInt8 exposureProgram;                 // 0 none
        UInt8 gain;                            // kNoGain none
        Int16 exposureBias;                    // x 100, kNoBias none
        UInt16 maxAperture, focalLength;       // x 100, kNone16
        UInt8 flash, customRendered;           // kNone8
        UInt8 whiteBalance;                    // kNone8 none
        UInt8 sceneCapture;                    // kNone8
        UInt8 focusMode, imageStabilizer;      // kNone8 none
        UInt32 subjectDistanceNum, subjectDistanceDen;
        UInt16 digitalZoomRatio;               // x 100, kNone16
        UInt8 gopAttribute;
        UInt8 gpsRecorded, gpsPeriodic;
        PubGps::GpsInfo gps;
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

    // (Re)makes both tables with count x 3 / 2 entries each, cleared.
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

    UInt32 GetEntryCount() const { return static_cast<UInt32>(m_table.size()); }
    UInt32 GetWriteIndex() const { return m_writeIndex; }
    UInt32 GetReadIndex() const { return m_readIndex; }
    Entry* GetEntry(UInt32 i) { return i < m_table.size() ? &m_table[i] : nullptr; }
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
