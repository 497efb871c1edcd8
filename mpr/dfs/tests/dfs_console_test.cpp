// The "DFS" console command on a started media core: drives, the FAT access log, the
// simulated errors and the busy report as the console shows them.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>

#include "mpr/dfs/dfs_debug.h"
#include "mpr/dfs/dfs_fat_log.h"
#include "mpr/dfs/dfs_if.h"
#include "mpr/dfs/dfs_mcmd.h"
#include "mpr/dfs/dfs_mem.h"
#include "mpr/utils/mpr_util_thread.h"
#include "mpr/utils/tests/console_fixture.h"

namespace {

// Drives the DFS console in one process with the code it reports on, so a case can mix typed
// commands with direct calls on a dfs_If client. Run returns a command's text for matching;
// m_link.read_until collects what the core prints when a direct call, not a command, causes the
// output. Log switches, simulated errors and the hold state are static, so the order of setup,
// call and reset matters. Two cases end the core and start it on a second machine to show what is
// gone.
class DfsConsole : public mprtest::ConsoleTest {
    const char* MachineName() const override { return "dfs-console"; }
};

}  // namespace

TEST_F(DfsConsole, DrivesAreMadeListedAndRemoved) {
    std::string made = Run("DFS MKDRV /dev/vx 4 60000");
    EXPECT_NE(made.find("       FSM    P DevType DeviceName       CurDir\r\n>>> A: ------ o VX      /dev/vx"),
              std::string::npos)
        << made;
    // Without the two numbers after the device name the drive still gets letter B:, but the list
    // shows x and UNKNOWN where A: shows o and VX.
    std::string second = Run("DFS MKDRV /dev/vx");
    EXPECT_NE(second.find(">>> B: ------ x UNKNOWN \r\n"), std::string::npos) << "no core, no device: " << second;
    EXPECT_NE(Run("DFS CHDRV a:").find(">>> A: "), std::string::npos);
    EXPECT_NE(Run("DFS CHDRV Q:").find("### Not exist drive letter ###"), std::string::npos);
    // This client is built directly, not by MKDRV, and stays alive while the console is asked to
    // remove C:, which must be refused. B: came from MKDRV and can go.
    dfs_If manager("/dev/mmca", 4, 60000);
    EXPECT_NE(Run("DFS RMDRV C:").find("### can not remove the drive letter ###"), std::string::npos);
    std::string removed = Run("DFS RMDRV B:");
    EXPECT_EQ(removed.find("B: "), std::string::npos) << removed;
    EXPECT_NE(Run("DFS RMDRV").find(": Few argument(s)."), std::string::npos);
}

// The console's drives end with the media core: the next machine's console starts with none
// of them and gives the first letter again.
TEST_F(DfsConsole, TheNextMachinesConsoleFindsNoDriveOfTheOneBefore) {
    ASSERT_NE(Run("DFS MKDRV /dev/vx 4 60000").find(">>> A: "), std::string::npos);
    ASSERT_NE(Run("DFS MKDRV /dev/mmca 4 60000").find("B: "), std::string::npos);
    // The core has to end before the machine is replaced; the client count is read in between, so
    // it shows that End itself released both drives.
    MprCore::End();
    EXPECT_EQ(dfs_ClientCount(), 0u);
    testkit::fresh_machine("dfs-console-next");
    MprCoreInitData data = mprtest::machine_init_data();
    ASSERT_EQ(MprCore::Init(&data), 0u);
    // Consumes the new core's start output up to its prompt, so that the next Run does not take
    // that prompt for its own answer.
    m_link.read_until("MON>", kTimeout);
    std::string made = Run("DFS MKDRV /dev/vx 4 60000");
    EXPECT_NE(made.find(">>> A: ------ o VX      /dev/vx"), std::string::npos) << made;
    EXPECT_EQ(made.find("B: "), std::string::npos) << made;
}

TEST_F(DfsConsole, TheFatLogShowsItsAreaAndRecords) {
    std::string all = Run("DFS DEBUG FAT");
    EXPECT_NE(all.find("- entryCount   : 0x000002A7"), std::string::npos) << all;
    EXPECT_NE(all.find("dfs_Fat::Init() Called !!"), std::string::npos) << all;
    std::string raw = Run("DFS DEBUG FAT 0 OFF");
    EXPECT_NE(raw.find("ID  SUM DATA\r\n---+---+--------------------\r\n00 00 00000000000000000000"), std::string::npos)
        << raw;
    EXPECT_NE(Run("DFS DEBUG FAT DfsIf ON").find("dfs_If Log : ON"), std::string::npos);
    // The dfs_If log is switched on before this client is called, so the call and its return each
    // leave a record. The first argument, 8, is what gets the Invalid Parameter answer decoded
    // below.
    dfs_If client("/dev/vx", 4, 100);
    UInt32 times[3];
    client.GetFormatTime(8, 0, 0, times);
    std::string decoded = Run("DFS DEBUG FAT 2");
    EXPECT_NE(decoded.find("-->GetFormatTime(other)"), std::string::npos) << decoded;
    EXPECT_NE(decoded.find("<--GetFormatTime(other) , ret = Invalid Parameter"), std::string::npos) << decoded;
    Run("DFS DEBUG FAT DfsIf OFF");
    EXPECT_NE(Run("DFS DEBUG FAT Clear").find("FAT LOG Cleared !!"), std::string::npos);
    EXPECT_NE(Run("DFS DEBUG FAT 0 OFF").find("count = 0x00000000"), std::string::npos);
    EXPECT_NE(Run("DFS DEBUG FAT SetArea 0x1000 10").find(": Illegal Address."), std::string::npos)
        << "only the media core's own memory";
    const auto area = reinterpret_cast<uintptr_t>(dfs_FatLog::m_pLogAreaBufLogical);
    ASSERT_NE(dfs_FatLog::m_pinfo, nullptr);
    // Keeps area + 1 within 32 bits, because the command line is built from a cast to unsigned.
    // The added 1 takes a word-aligned start off its boundary: 0x2000 would become 0x2001.
    ASSERT_LE(area, uintptr_t{0xFFFFFF00}) << "the log area lies where the console can name it";
    char odd[64];
    std::snprintf(odd, sizeof odd, "DFS DEBUG FAT SetArea %x 100", static_cast<unsigned>(area + 1));
    EXPECT_NE(Run(odd).find(": Illegal Address."), std::string::npos) << "off a word boundary";
    EXPECT_NE(dfs_FatLog::m_pinfo, nullptr) << "the running log stays";
    EXPECT_NE(Run("DFS DEBUG FSYS a b").find("Fsys_SetDebug = 0x00000001"), std::string::npos);
}

// The FAT log lives in RAM, which a power cycle clears: the next machine's log starts with
// its own start's mark alone, not after the records of the machine before.
TEST_F(DfsConsole, TheNextMachinesFatLogStartsWithItsOwnRecords) {
    // Cuts the offset and wrap fields out of the report: each label is 17 characters and its 0x
    // value 10, hence 27. If a label is missing the whole text comes back, which keeps substr from
    // throwing on npos.
    auto header = [&] {
        const std::string all = Run("DFS DEBUG FAT");
        const size_t at = all.find("- entryOffset  : ");
        const size_t wrap = all.find("- wrapFlag     : ");
        EXPECT_NE(at, std::string::npos) << all;
        EXPECT_NE(wrap, std::string::npos) << all;
        return at == std::string::npos || wrap == std::string::npos ? all
                                                                     : all.substr(at, 27) + all.substr(wrap, 27);
    };
    const std::string fresh = header();
    EXPECT_NE(fresh.find("- entryOffset  : 0x00000001"), std::string::npos) << "the start's mark alone: " << fresh;
    EXPECT_NE(fresh.find("- wrapFlag     : 0x00000000"), std::string::npos) << fresh;
    Run("DFS DEBUG FAT DfsIf ON");
    {
        // The inner scope destroys the client before MprCore::End is called. Its four failing
        // calls are enough to move the log header away from the fresh state.
        dfs_If client("/dev/vx", 4, 100);
        UInt32 times[3];
        for (int i = 0; i < 4; ++i) client.GetFormatTime(8, 0, 0, times);
    }
    Run("DFS DEBUG FAT DfsIf OFF");
    EXPECT_NE(header(), fresh) << "the calls left records";
    MprCore::End();
    testkit::fresh_machine("dfs-console-fat-next");
    MprCoreInitData data = mprtest::machine_init_data();
    ASSERT_EQ(MprCore::Init(&data), 0u);
    m_link.read_until("MON>", kTimeout);
    EXPECT_EQ(header(), fresh);
    EXPECT_NE(Run("DFS DEBUG FAT 0 OFF").find("ID  SUM DATA\r\n---+---+--------------------\r\n00 00 00000000000000000000"),
              std::string::npos);
}

TEST_F(DfsConsole, ASimulatedErrorCountsDownAndFiresOnce) {
    dfs_If client("/dev/vx", 4, 100);
    // Clears static settings left by earlier cases, then names the device and fills entry 0 before
    // the simulation is enabled. The reset at the end keeps the entry from reaching later cases.
    dfs_Debug::ResetSimulateError();
    dfs_Debug::SetSimulateDevice("/dev/vx");
    dfs_Debug::SimulateError entry{};
    entry.active = 1;
    entry.funcId = dfs::kFormat;
    entry.result = 0xE900001;
    entry.delay = 3;
    ASSERT_EQ(dfs_Debug::SetSimulateError(0, entry), 0u);
    dfs_Debug::EnableSimulateError(true);
    EXPECT_EQ(client.Format(1, 0, "", true, 0), 0xE900001u);
    // The countdown lines read "Timeout... 3" and so on, without a colon, so waiting for the form
    // with the colon collects all three of them first.
    std::string out = m_link.read_until(" Timeout... : ", kTimeout);
    EXPECT_NE(out.find(" Timeout... 3\r\n Timeout... 2\r\n Timeout... 1\r\n"), std::string::npos) << out;
    EXPECT_NE(client.Format(1, 0, "", true, 0), 0xE900001u) << "fired once";
    dfs_Debug::ResetSimulateError();
}

namespace {
// Handshake between the two threads: 0 at the start, 1 once the helper has entered the core, 2
// when the case lets it leave.
std::atomic<int> s_holdState{0};
// Occupies the core as a running Format would, without formatting anything. The result of Enter is
// handed on to Leave, which ends the occupation.
int dfs_hold(void* core) {
    UInt32 rc = dfs_Core::Enter(static_cast<dfs_Core*>(core), dfs::kFormat);
    s_holdState = 1;
    while (s_holdState != 2) sys::sleep_ns(1000000);
    dfs_Core::Leave(static_cast<dfs_Core*>(core), dfs::kFormat, rc);
    return 0;
}
}  // namespace

TEST_F(DfsConsole, ACollisionIsReported) {
    dfs_If client("/dev/vx", 4, 100);
    s_holdState = 0;
    MprUtil_Thread thread(dfs_hold, client.GetCore(), 55);
    ASSERT_EQ(thread.Start(), 0);
    while (s_holdState != 1) sys::sleep_ns(1000000);
    UInt32 times[3];
    // The busy code must come back at once. The helper is released further down by this same
    // thread, so a call that waited for the core would never return.
    EXPECT_EQ(client.GetFormatTime(1, 0, 0, times), 0xE800004u);
    std::string out = m_link.read_until("- Collision TaskID", kTimeout);
    EXPECT_NE(out.find("[DFS] FUNCTION_BUSY!!"), std::string::npos) << out;
    // 16 is the function the helper entered with, dfs::kFormat, and 27 is the GetFormatTime call
    // that ran into it.
    EXPECT_NE(out.find("- Under execution FuncID = 00000010(16)"), std::string::npos) << out;
    EXPECT_NE(out.find("- Collision FuncID       = 0000001B(27)"), std::string::npos) << out;
    // The helper works on the client's core, so it is released and joined before the client is
    // destroyed.
    s_holdState = 2;
    thread.Join();
}

namespace {

// DEBUG MEMORY shows the DFS instances, then the mapped non-cached areas and the DFS's share of
// them; "ncoff" leaves the non-cached part out.
TEST_F(DfsConsole, TheMemoryReportShowsTheNonCachedAreas) {
    std::string all = Run("DFS DEBUG MEMORY");
    size_t header = all.find("-----------  dfs_MemNonCacache -----------------\r\n");
    ASSERT_NE(header, std::string::npos) << all;
    // Searching onward from the previous match checks the order of the sections as well as their
    // presence.
    size_t areas = all.find("[MEM] Display NonCache Area \r\n", header);
    EXPECT_NE(areas, std::string::npos) << all;
    EXPECT_NE(all.find(" * mmapArea Adr Logical      ", areas), std::string::npos) << all;
    EXPECT_NE(all.find(" * Memrory Allocation Size of DFS = ", areas), std::string::npos) << all;

    std::string cached = Run("DFS DEBUG MEMORY ncoff");
    EXPECT_NE(cached.find("ncoff\r\n"), std::string::npos) << cached;
    EXPECT_EQ(cached.find("[MEM] Display NonCache Area"), std::string::npos) << cached;
}

}  // namespace
