// Objects of the media core that exist from program start.
#include "mpr/core/feature/logical_drive_monitor.h"
#include "mpr/utils/mpr_util_lock.h"

PtrList<PhysicalDriveMonitor> LogicalDriveMonitor::m_physicalDriveMonitorPtrList;
MprUtil_Lock* LogicalDriveMonitor::m_plockOfPhysicalDriveMonitorList = new MprUtil_Lock(false);
