#include "mpr/core/drivemonitor/drive_monitor_mcmd.h"

#include <cstdint>

#include "mpr/utils/mpr_util_lock.h"
#include "mpr/utils/mpr_util_str.h"

DriveMonitorMonCtrl::~DriveMonitorMonCtrl() = default;

DriveMonitorMonCtrl DriveMonitorMcmd::m_debug("DM", false);
DriveMonitorMonCtrl DriveMonitorMcmd::m_mcmd("DM", true);
DriveMonitorMonCtrl DriveMonitorMcmd::m_status("DM", false);
DriveMonitorMonCtrl DriveMonitorMcmd::m_time("DM", false);
MonFltTbl DriveMonitorMcmd::m_fltSubTabDm[4] = {
    {"DEBUG", DriveMonitorMcmd::m_debug.GetEnableFlag()},
    {"STATUS", DriveMonitorMcmd::m_status.GetEnableFlag()},
    {"TIME", DriveMonitorMcmd::m_time.GetEnableFlag()},
    {nullptr, nullptr},
};
LogicalDriveMonitor* DriveMonitorMcmd::m_ldmTable[kSlotNum] = {};
UInt32 DriveMonitorMcmd::m_ldmIndex = 0;

namespace {

const MonCtrl& dm_out() { return DriveMonitorMcmd::m_mcmd; }

UInt32 dm_address(const void* p) { return static_cast<UInt32>(reinterpret_cast<uintptr_t>(p)); }

void dm_result(UInt32 rc) {
    if (rc == 0) {
        dm_out().PutStrLn("success.");
    } else {
        dm_out().PutStr("failed. :");
        dm_out().PutStrLn(DriveMonitorErrName(rc));
    }
}

void dm_name_field(const char* name) {
    if (name == nullptr) dm_out().PutStr("--------------------");
    else dm_out().PutStrWidth(name, 20);
}

void dm_slot_list() {
    for (UInt32 i = 0; i < DriveMonitorMcmd::kSlotNum; ++i) {
        dm_out().PutStr(i == DriveMonitorMcmd::m_ldmIndex ? ">" : " ");
        dm_out().PutSpace();
        dm_out().PutDecWidthSp(2, i);
        LogicalDriveMonitor* l = DriveMonitorMcmd::m_ldmTable[i];
        if (l == nullptr) {
            dm_out().PutStrLn("not exist");
            continue;
        }
        dm_out().PutHexSp(8, dm_address(l));
        dm_out().PutStr("L:");
        dm_name_field(l->GetDeviceName());
        dm_out().PutSpace();
        dm_out().PutStr("P:");
        dm_name_field(l->GetPhysicalDriveMonitor() != nullptr ? l->GetPhysicalDriveMonitor()->GetDeviceName() : nullptr);
        dm_out().PutCrLf();
    }
}

void dm_info_line(DriveMonitor* m) {
    static const DriveMonitor::Counter kOrder[] = {DriveMonitor::ACTIVE,     DriveMonitor::MOVIE_REC_READY,
                                                   DriveMonitor::QUICK_REC_STANDBY, DriveMonitor::MOVIE_REC,
                                                   DriveMonitor::MOVIE_PLAY, DriveMonitor::ACCESS,
                                                   DriveMonitor::DVD_CHECK};
    static const char* const kLabels[] = {" Act:", " MRR:", " QRS:", " MR:", " MP:", " Acs:", " DDEC:"};
    dm_out().PutHex(8, dm_address(m));
    for (UInt32 i = 0; i < 7; ++i) {
        dm_out().PutStr(kLabels[i]);
        dm_out().PutDec(m->PeekCount(kOrder[i]));
    }
    dm_out().PutStr(" Type:");
    dm_out().PutStr(m->GetName());
    dm_out().PutStr(" Device:");
    dm_out().PutStrLn(m->GetDeviceName() != nullptr ? m->GetDeviceName() : "");
}

// The frame of every sub-command on the selected slot: null when it is empty.
LogicalDriveMonitor* dm_selected(bool withArgument, long argc) {
    LogicalDriveMonitor* l = DriveMonitorMcmd::m_ldmTable[DriveMonitorMcmd::m_ldmIndex];
    if (l == nullptr) {
        dm_out().PutCrLf();
        dm_out().PutStrSp("object is not exist.");
        return nullptr;
    }
    if (withArgument && argc < 2) {
        dm_out().PutFewArgs();
        dm_out().PutCrLf();
        return nullptr;
    }
    return l;
}

typedef UInt32 (DriveMonitor::*DmOperation)();

int dm_switch(long argc, char** argv, DmOperation on, DmOperation off) {
    LogicalDriveMonitor* l = dm_selected(true, argc);
    if (l == nullptr) return 1;
    bool set = MprUtil_DecToInt(argv[1]) != 0;
    dm_out().PutStrLn(set ? "1" : "0");
    dm_result((l->*(set ? on : off))());
    return 1;
}

int dm_plain(long argc, DmOperation op) {
    LogicalDriveMonitor* l = dm_selected(false, argc);
    if (l == nullptr) return 1;
    dm_result((l->*op)());
    return 1;
}

void dm_test_movie_rec_ready(void* pointer) {
    dm_out().PutStr("Call MovieRecReadyHandler:");
    dm_out().PutHexLn(8, dm_address(pointer));
}

void dm_test_dvd_events(void* pointer, UInt32 event, void* data) {
    dm_out().PutStr("ID:");
    dm_out().PutDecSp(static_cast<UInt32>(reinterpret_cast<uintptr_t>(pointer)));
    dm_out().PutStr("TID:");
    dm_out().PutHexSp(8, dm_address(sys::thread_self()));
    dm_out().PutStr("Event:DVDDRIVEEVENTS");
    if (event == 1 && data != nullptr) {
        const UInt8* b = static_cast<const UInt8*>(data);
        dm_out().PutCrLf();
        const char* const labels[] = {" CloseTray:", " Eject:", " Play:", " Dubbing:"};
        for (int i = 0; i < 4; ++i) {
            dm_out().PutStr(labels[i]);
            dm_out().PutDec(b[i]);
        }
    } else {
        dm_out().PutHex(8, event);
    }
    dm_out().PutCrLf();
}

int DmAccess(long c, char** v) { return dm_switch(c, v, &DriveMonitor::StartAccess, &DriveMonitor::StopAccess); }
int DmActive(long c, char** v) { return dm_switch(c, v, &DriveMonitor::Active, &DriveMonitor::Inactive); }
int DmMplay(long c, char** v) { return dm_switch(c, v, &DriveMonitor::StartMoviePlay, &DriveMonitor::StopMoviePlay); }
int DmMrec(long c, char** v) { return dm_switch(c, v, &DriveMonitor::StartMovieRec, &DriveMonitor::StopMovieRec); }
int DmMrecRdy(long c, char** v) {
    return dm_switch(c, v, &DriveMonitor::EnterMovieRecReady, &DriveMonitor::ExitMovieRecReady);
}
int DmQrecStby(long c, char** v) {
    return dm_switch(c, v, &DriveMonitor::EnterQuickRecStandBy, &DriveMonitor::ExitQuickRecStandBy);
}
int DmDdec(long c, char** v) {
    return dm_switch(c, v, &DriveMonitor::StartDvdDriveEventsCheck, &DriveMonitor::StopDvdDriveEventsCheck);
}
int DmDoDdec(long c, char**) {
    dm_out().PutCrLf();
    return dm_plain(c, &DriveMonitor::DoDvdDriveEventsCheck);
}
int DmSuspendDdec(long c, char**) {
    dm_out().PutCrLf();
    return dm_plain(c, &DriveMonitor::SuspendDvdDriveEventsCheck);
}
int DmResumeDdec(long c, char**) {
    dm_out().PutCrLf();
    return dm_plain(c, &DriveMonitor::ResumeDvdDriveEventsCheck);
}

int DmClose(long argc, char** argv) {
    LogicalDriveMonitor* l = dm_selected(true, argc);
    if (l == nullptr) return 1;
    bool force = MprUtil_DecToInt(argv[1]) != 0;
    dm_out().PutStrLn(force ? "1" : "0");
    dm_result(l->Close(force ? 1 : 0));
    dm_slot_list();
    return 1;
}

int DmCreate(long, char**) {
    dm_out().PutCrLf();
    UInt32 slot = DriveMonitorMcmd::m_ldmIndex;
    if (DriveMonitorMcmd::m_ldmTable[slot] != nullptr) {
        dm_out().PutCrLf();
        dm_out().PutStrLn("object allready exists.");
        return 1;
    }
    LogicalDriveMonitor* l = new LogicalDriveMonitor();
    void* pointer = reinterpret_cast<void*>(static_cast<uintptr_t>(slot));
    l->pf_movieRecReadyHandler = &dm_test_movie_rec_ready;
    l->mp_movieRecReadyPointer = pointer;
    l->m_owner = slot * 1000;
    l->pf_dvdDriveEventsHandler = &dm_test_dvd_events;
    l->mp_dvdDriveEventsPointer = pointer;
    DriveMonitorMcmd::m_ldmTable[slot] = l;
    dm_slot_list();
    return 1;
}

int DmDestroy(long argc, char**) {
    dm_out().PutCrLf();
    LogicalDriveMonitor* l = dm_selected(false, argc);
    if (l != nullptr) {
        delete l;  // closes with force
        DriveMonitorMcmd::m_ldmTable[DriveMonitorMcmd::m_ldmIndex] = nullptr;
    }
    dm_slot_list();
    return 1;
}

// Lists under the physical-list lock and each physical monitor's list lock, in the order
// Open and Close take them; the counters are peeked, since a counter lock comes first.
int DmInfo(long, char**) {
    dm_out().PutCrLf();
    MprUtil_Lock* lock = LogicalDriveMonitor::m_plockOfPhysicalDriveMonitorList;
    lock->m_mutex.lock();
    for (auto* n = LogicalDriveMonitor::m_physicalDriveMonitorPtrList.first; n != nullptr; n = n->next) {
        PhysicalDriveMonitor* p = n->element;
        dm_info_line(p);
        p->mp_listLock->m_mutex.lock();
        for (auto* ln = p->m_logicalList.first; ln != nullptr; ln = ln->next) {
            dm_out().PutStr("+ ");
            dm_info_line(ln->element);
        }
        p->mp_listLock->m_mutex.unlock();
        dm_out().PutCrLf();
    }
    lock->m_mutex.unlock();
    return 1;
}

int DmOpen(long argc, char** argv) {
    LogicalDriveMonitor* l = dm_selected(false, argc);
    if (l == nullptr) return 1;
    if (argc < 3) {
        dm_out().PutFewArgs();
        dm_out().PutCrLf();
        return 1;
    }
    dm_out().PutStrSp(argv[1]);
    static const char* const kTypes[] = {"DVD", "HDD", "VX", "FLASH", "ROM"};
    for (UInt32 t = 0; t < 5; ++t) {
        if (MprUtil_StrCaseCmp(argv[2], kTypes[t]) != 0) continue;
        dm_out().PutStrLn(argv[2]);
        dm_result(l->Open(argv[1], t));
        dm_slot_list();
        return 1;
    }
    dm_out().PutCrLf();
    dm_result(DriveMonitor::ER_BADARG);
    dm_slot_list();
    return 1;
}

int DmSelect(long argc, char** argv) {
    if (argc < 2) {
        dm_out().PutFewArgs();
        dm_out().PutCrLf();
    } else {
        UInt32 n = MprUtil_DecToInt(argv[1]);
        if (n < DriveMonitorMcmd::kSlotNum) DriveMonitorMcmd::m_ldmIndex = n;
        dm_out().PutDecLn(DriveMonitorMcmd::m_ldmIndex);
    }
    dm_slot_list();
    return 1;
}

int DmTest(long argc, char** argv) {
    if (dm_selected(true, argc) == nullptr) return 1;
    dm_out().PutHexLn(8, MprUtil_HexToInt(argv[1]));
    return 1;
}

}  // namespace

const MonCmdTbl DriveMonitorMcmd::m_cmdSubTabDm[18] = {
    {"ACCESS", DmAccess, "Start/StopAccess : ACCESS <1/0>"},
    {"ACTIVE", DmActive, "Active/Inactive : ACTIVE <1/0>"},
    {"CLOSE", DmClose, "Close DriveMonitor :: Close <1:force/0:normal>"},
    {"CREATE", DmCreate, "Create Logical Drive Monitor : Create"},
    {"DDEC", DmDdec, "Start/Stop DvdDriveEventsCheck : Ddec <1/0>"},
    {"DESTROY", DmDestroy, "Destroy Logical Drive Monitor : Destory"},
    {"DODDEC", DmDoDdec, "Do DvdDriveEventsCheck : Doddec"},
    {"INFO", DmInfo, "Drive Monitor Information : Info"},
    {"MPLAY", DmMplay, "Start/StopMoviePlay : MPLAY <1/0>"},
    {"MREC", DmMrec, "Start/StopMovieRec : MREC <1/0>"},
    {"MRECRDY", DmMrecRdy, "Enter/ExitMovieRecReady : MRECRDY <1/0>"},
    {"OPEN", DmOpen, "Open DriveMonitor: Open  [name] [type]"},
    {"QRECSTBY", DmQrecStby, "Enter/ExitQuickRecStandBy : QRECSTBY <1/0>"},
    {"RESUMEDDEC", DmResumeDdec, "ResumeDvdDriveEventsCheck : RESUMEDDEC"},
    {"SUSPENDDDEC", DmSuspendDdec, "SuspendDvdDriveEventsCheck : SUSPENDDDEC"},
    {"SELECT", DmSelect, "Select Logical Drive Monitor : Select [no]"},
    {"Test", DmTest, "Test : Test ????"},
    {nullptr, nullptr, nullptr},
};

void DriveMonitorMcmd::Init() {
    MonLib::AddFilterGroup("DM", m_fltSubTabDm);
    MonLib::AddCmd("DM", &DriveMonitorMcmd::Dm, "DriveMonitor Monitor Command");
}

int DriveMonitorMcmd::Dm(long argc, char** argv) {
    m_mcmd.PutStrSp(argv[0]);
    if (argc > 1) m_mcmd.PutStrSp(argv[1]);
    return MonLib::ExecSubCmd(m_cmdSubTabDm, argc - 1, argv + 1);
}
