// EtcMcmd: the side-information managers' console command "ETC" (VIEW, DEBUG, SET, EEP), and
// the GPS sample-data tool that replaces the receiver's reading while a movie is recorded.
// The console runs on the monitor's thread and reaches the live managers through their
// instances; it only reads and changes state for diagnosis.
#pragma once

#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_types.h"

struct GPS_ST_RCV_ALL;

class EtcMcmd {
public:
    // Registers "ETC" and the "ETC" filter group, and loads the filter flags (at the media
    // core's start).
    static void Init();
    static int Etc(long argc, char** argv);
    static int View(long argc, char** argv);
    static int Debug(long argc, char** argv);
    static int Set(long argc, char** argv);
    static int Eep(long argc, char** argv);
    static const MonCmdTbl m_cmdSubTableEtc[];
    // The dump of one sub-manager (MPHMS, MPRSM, MPSEQ, MPOTHERS, MPARI, MRHMS), with the rows
    // of its table when asked; false for any other target.
    static bool ViewManager(const char* target, bool rows);

    // ---- the GPS sample-data tool -------------------------------------------------------------
    static constexpr UInt32 kSampleParams = 21;  // parameters 1-21 step; 22 is SET only
    // The receiver's fresh record, replaced by the sample while sample mode is on.
    static void OverwriteGpsInfo(GPS_ST_RCV_ALL* rcv);
    static bool IsSampleOn() { return mb_gpsInfoSampleData; }
    // GPS record interval in seconds for the next recording manager; 0: its default (10).
    static UInt32 GetGpsInfoRecordInterval() { return m_gpsInfoRecordInterval; }
    static void ClearSample();

    static bool mb_gpsInfoSampleData;
    static UInt32 m_gpsInfoRecordInterval;
    static UInt32 m_gpsInfoOverwriteInterval;
};
