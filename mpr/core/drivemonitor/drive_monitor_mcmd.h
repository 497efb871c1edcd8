// DriveMonitorMcmd: the "DM" command of the "MON>" console, which creates, opens and drives
// logical drive monitors by hand in four slots and lists every monitor, and the four "DM"
// print channels the monitors print on. The media core's start-up calls Init.
#pragma once

#include "mpr/core/drivemonitor/drive_monitor.h"
#include "mpr/utils/mon_ctrl.h"
#include "mpr/utils/mon_lib.h"

class DriveMonitorMonCtrl : public MonCtrl {
public:
    DriveMonitorMonCtrl(const char* tag, bool enable) : MonCtrl(tag, enable) {}
    ~DriveMonitorMonCtrl() override;
};

class DriveMonitorMcmd {
public:
    static constexpr UInt32 kSlotNum = 4;

    static void Init();
    static int Dm(long argc, char** argv);

    static DriveMonitorMonCtrl m_debug;
    static DriveMonitorMonCtrl m_mcmd;
    static DriveMonitorMonCtrl m_status;
    static DriveMonitorMonCtrl m_time;
    static MonFltTbl m_fltSubTabDm[4];
    static const MonCmdTbl m_cmdSubTabDm[18];
    static LogicalDriveMonitor* m_ldmTable[kSlotNum];
    static UInt32 m_ldmIndex;
};
