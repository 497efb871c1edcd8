// The drive monitors: counts, sequence checks, shared physical monitors and closing.
#include <gtest/gtest.h>

#include <memory>

#include "mpr/core/drivemonitor/drive_monitor.h"

namespace drive_monitor_test {

// A logical monitor opened as a media manager opens it.
std::unique_ptr<LogicalDriveMonitor> opened(const char* name, UInt32 type) {
    auto m = std::make_unique<LogicalDriveMonitor>();
    EXPECT_EQ(m->Open(name, type), 0u) << name;
    return m;
}

TEST(DriveMonitors, CountsBalanceAndRefuseOutOfSequence) {
    auto m = opened("fla11", LogicalDriveMonitor::DRIVE_FLASH);
    EXPECT_EQ(m->StopMovieRec(), 0xD000002u);
    EXPECT_EQ(m->StartAccess(), 0u);
    EXPECT_EQ(m->GetPhysicalDriveMonitor()->GetAccessCount(), 1u);
    EXPECT_EQ(m->StopAccess(), 0u);
    EXPECT_EQ(m->GetAccessCount(), 0u);
    EXPECT_EQ(m->GetPhysicalDriveMonitor()->GetAccessCount(), 0u);
    EXPECT_EQ(m->DoDvdDriveEventsCheck(), 0xD000002u);
    EXPECT_EQ(m->StartDvdDriveEventsCheck(), 0u);
    EXPECT_EQ(m->DoDvdDriveEventsCheck(), 0u);
    EXPECT_EQ(m->SuspendDvdDriveEventsCheck(), 0u);
    EXPECT_EQ(m->StopDvdDriveEventsCheck(), 0u);
    EXPECT_EQ(m->ResumeDvdDriveEventsCheck(), 0xD000002u);
}

TEST(DriveMonitors, NumberedDevicesShareOnePhysicalMonitor) {
    auto a = opened("fla11", LogicalDriveMonitor::DRIVE_FLASH);
    auto b = opened("fla12", LogicalDriveMonitor::DRIVE_FLASH);
    auto c = opened("nand", LogicalDriveMonitor::DRIVE_OTHER);
    PhysicalDriveMonitor* p = a->GetPhysicalDriveMonitor();
    ASSERT_EQ(p, b->GetPhysicalDriveMonitor());
    EXPECT_STREQ(p->GetDeviceName(), "fla");
    EXPECT_STREQ(p->GetName(), "DMY");
    EXPECT_STREQ(c->GetPhysicalDriveMonitor()->GetDeviceName(), "nand");
    a->StartAccess();
    b->StartAccess();
    b->StartAccess();
    EXPECT_EQ(p->GetAccessCount(), 3u);
    EXPECT_EQ(LogicalDriveMonitor::m_physicalDriveMonitorPtrList.count, 2u);
    EXPECT_EQ(a->Close(1), 0u);
    EXPECT_EQ(p->GetAccessCount(), 2u);
    b.reset();  // closes with force: the physical monitor goes with its last logical one
    EXPECT_EQ(LogicalDriveMonitor::m_physicalDriveMonitorPtrList.count, 1u);
}

TEST(DriveMonitors, OpenRefusesAnUnknownDriveTypeForANewName) {
    LogicalDriveMonitor m;
    EXPECT_EQ(m.Open("usb1", 6), 0xD000000u);
    EXPECT_EQ(m.GetDeviceName(), nullptr);
    EXPECT_EQ(m.GetPhysicalDriveMonitor(), nullptr);
    EXPECT_EQ(m.StartAccess(), 0xD000002u) << "not attached";
    EXPECT_EQ(m.GetAccessCount(), 0u);
    auto known = opened("usb", LogicalDriveMonitor::DRIVE_OTHER);
    EXPECT_EQ(m.Open("usb", 6), 0u) << "an existing physical monitor whatever the type";
    EXPECT_EQ(m.GetPhysicalDriveMonitor(), known->GetPhysicalDriveMonitor());
}

TEST(DriveMonitors, CloseRefusesWhileCountingUnlessForced) {
    auto m = opened("vx", LogicalDriveMonitor::DRIVE_VX);
    m->StartAccess();
    m->StartAccess();
    m->Active();
    EXPECT_EQ(m->Close(0), 0xD000002u);
    EXPECT_EQ(m->GetAccessCount(), 2u);
    EXPECT_EQ(m->Close(1), 0u);
    EXPECT_EQ(m->GetAccessCount(), 0u);
    EXPECT_EQ(m->GetCount(DriveMonitor::ACTIVE), 0u);
    EXPECT_EQ(m->GetPhysicalDriveMonitor(), nullptr);
    EXPECT_EQ(m->Close(0), 0u) << "closing a closed monitor";
    EXPECT_EQ(m->Open("vx", LogicalDriveMonitor::DRIVE_VX), 0u) << "opened again";
}

TEST(DriveMonitors, AFailingDriveRestoresBothLevels) {
    auto m = opened("hdd", LogicalDriveMonitor::DRIVE_HDD);
    PhysicalDriveMonitor* p = m->GetPhysicalDriveMonitor();
    p->ScriptFailure(DriveMonitor::OP_START_MOVIE_REC, 0x1234, 1);
    EXPECT_EQ(m->StartMovieRec(), 0x1234u);
    EXPECT_EQ(m->GetMovieRecCount(), 0u);
    EXPECT_EQ(p->GetMovieRecCount(), 0u);
    EXPECT_EQ(m->StartMovieRec(), 0u);
    EXPECT_EQ(p->GetMovieRecCount(), 1u);
}

TEST(DriveMonitors, HandlersRunInAttachOrder) {
    static std::string calls;
    calls.clear();
    auto a = opened("cam1", LogicalDriveMonitor::DRIVE_VX);
    auto b = opened("cam2", LogicalDriveMonitor::DRIVE_VX);
    a->pf_movieRecReadyHandler = [](void* p) { calls += static_cast<const char*>(p); };
    a->mp_movieRecReadyPointer = const_cast<char*>("a");
    b->pf_movieRecReadyHandler = a->pf_movieRecReadyHandler;
    b->mp_movieRecReadyPointer = const_cast<char*>("b");
    b->pf_dvdDriveEventsHandler = [](void*, UInt32 event, void*) { calls += std::to_string(event); };
    a->GetPhysicalDriveMonitor()->CallMovieRecReadyHandlers();
    a->GetPhysicalDriveMonitor()->CallDvdDriveEventsHandlers(7, nullptr);
    EXPECT_EQ(calls, "ab7");
}

}  // namespace drive_monitor_test
