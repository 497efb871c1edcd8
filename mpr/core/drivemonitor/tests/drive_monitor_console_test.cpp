// The "DM" console on a started media core.
#include <gtest/gtest.h>

#include "mpr/core/drivemonitor/drive_monitor_mcmd.h"
#include "mpr/core/drivemonitor/look_ahead_cache.h"
#include "mpr/utils/tests/console_fixture.h"

namespace drive_monitor_console_test {

class DmConsole : public mprtest::ConsoleTest {
protected:
    const char* MachineName() const override { return "dm-console"; }
    void TearDown() override {
        for (auto*& l : DriveMonitorMcmd::m_ldmTable) {
            delete l;
            l = nullptr;
        }
        DriveMonitorMcmd::m_ldmIndex = 0;
        ConsoleTest::TearDown();
    }
};

TEST_F(DmConsole, CreateOpenCountAndList) {
    std::string out = Run("DM ACCESS 1");
    EXPECT_NE(out.find("object is not exist."), std::string::npos) << out;
    Run("DM CREATE");
    out = Run("DM CREATE");
    EXPECT_NE(out.find("object allready exists."), std::string::npos) << out;
    out = Run("DM ACCESS 0");
    EXPECT_NE(out.find("failed. :SEQ"), std::string::npos) << out;
    out = Run("DM OPEN fla11 FLASH");
    EXPECT_NE(out.find("success."), std::string::npos) << out;
    EXPECT_NE(out.find("> 00 "), std::string::npos) << out;
    EXPECT_NE(out.find("L:fla11                P:fla                 "), std::string::npos) << out;
    out = Run("DM SELECT 7");
    EXPECT_NE(out.find("> 00 "), std::string::npos) << "the selection stays" << out;
    Run("DM SELECT 1");
    Run("DM CREATE");
    Run("DM OPEN fla12 flash");
    out = Run("DM ACCESS 1");
    EXPECT_NE(out.find("1\r\nsuccess."), std::string::npos) << out;
    Run("DM SELECT 0");
    Run("DM ACCESS 1");
    out = Run("DM INFO");
    EXPECT_NE(out.find(" Acs:2 DDEC:0 Type:DMY Device:fla\r\n"), std::string::npos) << out;
    EXPECT_NE(out.find(" Acs:1 DDEC:0 Type:LOG Device:fla11\r\n"), std::string::npos) << out;
    EXPECT_NE(out.find(" Acs:1 DDEC:0 Type:LOG Device:fla12\r\n"), std::string::npos) << out;
    out = Run("DM OPEN x DISK");
    EXPECT_NE(out.find("failed. :BADARG"), std::string::npos) << out;
    out = Run("DM CLOSE 0");
    EXPECT_NE(out.find("failed. :SEQ"), std::string::npos) << out;
    out = Run("DM CLOSE");
    EXPECT_NE(out.find(": Few argument(s)."), std::string::npos) << out;
    out = Run("DM DESTROY");
    EXPECT_NE(out.find("> 00 not exist"), std::string::npos) << out;
    out = Run("DM INFO");
    EXPECT_NE(out.find(" Acs:1 DDEC:0 Type:DMY Device:fla\r\n"), std::string::npos) << out;
}

TEST_F(DmConsole, StatusChannelShowsTheChange) {
    Run("DM CREATE");
    Run("DM OPEN vx1 VX");
    DriveMonitorMcmd::m_status.SetEnable(true);
    std::string out = Run("DM ACCESS 1");
    DriveMonitorMcmd::m_status.SetEnable(false);
    EXPECT_NE(out.find("[DM][LOG]Act:0 MRR:0 QRS:0 MR:0 MP:0 Acs:0->1 DDEC:0 \r\n"), std::string::npos) << out;
    DriveMonitorMcmd::m_debug.SetEnable(true);
    out = Run("DM MREC 0");
    DriveMonitorMcmd::m_debug.SetEnable(false);
    EXPECT_NE(out.find("StopMovieRec : Sequence error. countOfMovieRec is 0."), std::string::npos) << out;
    EXPECT_NE(out.find("failed. :SEQ"), std::string::npos) << out;
}

// A monitor whose counter lock a test can hold, as Open and Close hold it while they wait
// for the physical-list lock.
class CounterLockHolder : public LogicalDriveMonitor {
public:
    void Hold() { m_lock.lock(); }
    void Release() { m_lock.unlock(); }
};

struct HeldCounterLock {
    CounterLockHolder* monitor;
    sys::Mutex mutex;
    sys::CondVar held;
    bool isHeld = false;
    int64_t releasedAt = 0;  // machine time
};

void* hold_counter_lock_for_seconds(void* argument) {
    auto* h = static_cast<HeldCounterLock*>(argument);
    h->monitor->Hold();
    h->mutex.lock();
    h->isHeld = true;
    h->held.broadcast();
    h->mutex.unlock();
    sys::sleep_ns(5 * sys::kNsPerSec);
    h->releasedAt = sys::monotonic_ns();
    h->monitor->Release();
    return nullptr;
}

// INFO holds the physical-list lock while it lists; a monitor's counter lock comes before
// that lock in Open and Close, so INFO must list without waiting for a counter lock.
TEST_F(DmConsole, InfoListsWhileAMonitorHoldsItsCounterLock) {
    CounterLockHolder monitor;
    ASSERT_EQ(monitor.Open("vx1", 2), 0u);
    ASSERT_EQ(monitor.StartAccess(), 0u);
    HeldCounterLock h;
    h.monitor = &monitor;
    sys::ThreadHandle thread = nullptr;
    ASSERT_EQ(sys::thread_create(&thread, {}, hold_counter_lock_for_seconds, &h), 0);
    h.mutex.lock();
    while (!h.isHeld) h.held.wait(h.mutex);
    h.mutex.unlock();
    std::string out = Run("DM INFO");
    int64_t listedAt = sys::monotonic_ns();
    sys::thread_join(thread);
    EXPECT_LT(listedAt, h.releasedAt) << "INFO waited for the counter lock";
    EXPECT_NE(out.find(" Acs:1 DDEC:0 Type:DMY Device:vx\r\n"), std::string::npos) << out;
    EXPECT_NE(out.find(" Acs:1 DDEC:0 Type:LOG Device:vx1\r\n"), std::string::npos) << out;
    EXPECT_EQ(monitor.Close(1), 0u);
}

TEST_F(DmConsole, LookAheadCacheInfoWithoutAnArea) {
    std::string out = Run("LACACHE INFO");
    EXPECT_NE(out.find("LACACHE INFO : \r\n"), std::string::npos) << out;
    EXPECT_NE(out.find("   mp_lookAheadBuffer       : 0x00000000\r\n----"), std::string::npos) << out;
    EXPECT_NE(out.find("   mp_streamBuffer          : 0x00000000\r\n----"), std::string::npos) << out;
    EXPECT_EQ(out.find("Top Address"), std::string::npos) << out;
    EXPECT_NE(out.find("   m_readUnitSize           : 0x00100000"), std::string::npos) << out;
    std::vector<UInt8> area(1 << 20);
    LookAheadCache::SetArea(area.data(), static_cast<UInt32>(area.size()));
    out = Run("LACACHE INFO");
    LookAheadCache::UnsetArea();
    EXPECT_NE(out.find("     Buffer Size            : 0x00100000"), std::string::npos) << out;
}

}  // namespace drive_monitor_console_test
