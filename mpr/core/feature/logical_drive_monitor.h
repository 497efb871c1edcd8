// The drive monitors' shared list of physical drive monitors, created empty at program
// start with its lock (the runtime's static initialiser).
#pragma once

#include "mpr/utils/mpr_types.h"

class MprUtil_Lock;
class PhysicalDriveMonitor;

template <typename T>
struct PtrList {
    struct Node {
        Node* prev;
        Node* next;
        T* item;
    };
    Node* head = nullptr;
    Node* tail = nullptr;
    UInt32 count = 0;
};

class LogicalDriveMonitor {
public:
    static PtrList<PhysicalDriveMonitor> m_physicalDriveMonitorPtrList;
    static MprUtil_Lock* m_plockOfPhysicalDriveMonitorList;
};
