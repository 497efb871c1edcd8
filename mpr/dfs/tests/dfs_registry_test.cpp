// Clients, drive letters and the device's one-function-at-a-time arbitration.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

#include "mpr/dfs/dfs_debug.h"
#include "mpr/dfs/dfs_if.h"
#include "mpr/utils/mpr_util_thread.h"
#include "sim/testkit/testkit.h"

namespace {

class DfsRegistry : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::fresh_machine("dfs-registry");
        static char noFsysInit[] = "";
        dfs_If::InitPackage(noFsysInit);
    }
    // As a member it is constructed before SetUp runs and destroyed after TearDown, so the test
    // thread is attached for the whole test.
    sys::AttachThread m_attached;
};

// A client beyond the 26 letters has a null drive text, and a std::string must not be built from
// null.
std::string drive_of(const dfs_If& client) {
    return client.GetDriveText() != nullptr ? client.GetDriveText() : "";
}

}  // namespace

TEST_F(DfsRegistry, ASecondClientOfADeviceHasALetterButNoCore) {
    dfs_If first("/dev/vx", dfs::kVX, 100);
    // On the heap, so that it can be deleted in mid-test while the first client lives on.
    auto* second = new dfs_If("/dev/vx", dfs::kVX, 100);
    EXPECT_EQ(drive_of(first), "A:");
    EXPECT_EQ(drive_of(*second), "B:");
    // Without a core there is nothing to carry a call out, so each of the four calls below ends
    // with the same 0xE800005.
    EXPECT_EQ(second->GetCore(), nullptr);
    UInt32 handle = 7;
    char cwd[256];
    EXPECT_EQ(second->Open("\\A.TXT", 1, &handle), 0xE800005u);
    EXPECT_EQ(second->Mount(8, nullptr), 0xE800005u);
    EXPECT_EQ(second->Getwd(cwd), 0xE800005u);
    EXPECT_EQ(second->SetCancelFlag(), 0xE800005u);
    // Both clients carry this name; the lookup by name gives the first, and the lookup by letter
    // ignores case.
    EXPECT_EQ(dfs_If::FindByDeviceName("/dev/vx"), &first);
    EXPECT_EQ(dfs_If::FindByDriveLetter("b:"), second);
    EXPECT_EQ(dfs_If::IsValid(second), 1);
    delete second;
    // The destructor takes the client off the registry, so its old address is no longer known.
    EXPECT_EQ(dfs_If::IsValid(second), 0);
    EXPECT_EQ(first.Open("\\A.TXT", 1, &handle), 0xEF10001u) << "the first client still works: not mounted";
    EXPECT_STREQ(dfs_If::GetDriveLetter("/dev/vx"), "A:");
}

TEST_F(DfsRegistry, LettersRunOutAtTwentySixAndComeBackLowestFirst) {
    std::vector<std::unique_ptr<dfs_If>> clients;
    for (int i = 0; i < 27; ++i) {
        std::string name = "/dev/d" + std::to_string(i);
        clients.emplace_back(new dfs_If(name.c_str(), dfs::kUnknownKind, 100));
    }
    EXPECT_EQ(drive_of(*clients[25]), "Z:");
    EXPECT_EQ(drive_of(*clients[26]), "") << "the 27th has no letter";
    EXPECT_EQ(dfs_If::GetCurrent(), clients[0].get());
    clients[0].reset();
    EXPECT_EQ(dfs_If::GetCurrent(), clients[1].get()) << "the next after the head";
    // These free J: and then E:, with A: already free. The next two clients get A: and E:, the
    // lowest letters, not the ones freed last.
    clients[9].reset();
    clients[4].reset();
    dfs_If again("/dev/again", dfs::kUnknownKind, 100);
    EXPECT_EQ(drive_of(again), "A:");
    dfs_If more("/dev/more", dfs::kUnknownKind, 100);
    EXPECT_EQ(drive_of(more), "E:");
    EXPECT_EQ(dfs_If::SetCurrent(nullptr), 0);
    EXPECT_EQ(dfs_If::SetCurrent(&more), 1);
    EXPECT_EQ(dfs_If::GetCurrent(), &more);
}

TEST_F(DfsRegistry, ChangeDeviceKeepsTheLetterAndRefusesATakenName) {
    dfs_If a("/dev/vx", dfs::kVX, 100);
    dfs_If b("/dev/mmca", dfs::kVX, 100);
    // The name belongs to client a, so the change is refused; b can still move to another name
    // afterwards and keeps B:.
    EXPECT_EQ(b.ChangeDevice("/dev/vx", dfs::kVX, 100), 0xE100006u);
    EXPECT_EQ(b.ChangeDevice("/dev/nand", dfs::kFLASH, 100), 0u);
    EXPECT_STREQ(b.GetDeviceName(), "/dev/nand");
    EXPECT_EQ(drive_of(b), "B:");
    // Create accepts a device name that a already uses. RemoveDrive takes only a client made this
    // way and returns 0 for a and for null.
    dfs_If* console = dfs_If::Create("/dev/vx", dfs::kUnknownKind, 100);
    ASSERT_NE(console, nullptr);
    EXPECT_EQ(dfs_If::RemoveDrive(&a), 0) << "not made by the console";
    EXPECT_EQ(dfs_If::RemoveDrive(console), 1);
    EXPECT_EQ(dfs_If::RemoveDrive(nullptr), 0);
}

namespace {

struct Holder {
    dfs_Core* core;
    std::atomic<int> state{0};  // 1 inside, 2 may leave
};

int hold_device(void* argument) {
    auto* h = static_cast<Holder*>(argument);
    UInt32 rc = dfs_Core::Enter(h->core, dfs::kFormat);
    // Set only after Enter has returned, so the main thread starts its own call when the device is
    // already held.
    h->state = 1;
    while (h->state != 2) sys::sleep_ns(1000000);
    dfs_Core::Leave(h->core, dfs::kFormat, rc);
    return 0;
}

}  // namespace

TEST_F(DfsRegistry, ASecondThreadGetsFunctionBusyAfterTheTimeout) {
    dfs_If client("/dev/vx", dfs::kVX, 100);
    Holder holder{client.GetCore()};
    MprUtil_Thread thread(hold_device, &holder, 55);
    ASSERT_EQ(thread.Start(), 0);
    while (holder.state != 1) sys::sleep_ns(1000000);
    dfs_Debug::m_bError = true;
    int64_t start = sys::monotonic_ns();
    UInt32 times[3];
    EXPECT_EQ(client.GetFormatTime(1, 0, 0, times), 0xE800004u);
    // The client was built with a timeout of 100 ms; the bound is 99 ms to leave room for clock
    // rounding.
    EXPECT_GE(sys::monotonic_ns() - start, 99LL * 1000 * 1000);
    EXPECT_EQ(client.GetCore()->m_curFuncId, static_cast<UInt32>(dfs::kFormat)) << "the running call is undisturbed";
    holder.state = 2;
    // Joining first makes sure Leave has run; only then does m_curFuncId have to show its idle
    // value 0xFFFFFFFF.
    thread.Join();
    EXPECT_EQ(client.GetCore()->m_curFuncId, 0xFFFFFFFFu);
    // The history ring holds both calls; the busy one recorded its result.
    const dfs_Core& core = *client.GetCore();
    bool busyRecorded = false;
    // Every slot is searched, so the test does not depend on where in the ring the busy call
    // landed.
    for (const dfs_HistoryEntry& h : core.m_history) busyRecorded = busyRecorded || h.result == 0xE800004u;
    EXPECT_TRUE(busyRecorded);
    char cwd[256];
    // "Not mounted" instead of 0xE800004 shows that the call got past the arbitration.
    EXPECT_EQ(client.Getwd(cwd), 0xEF10001u) << "the lock is free again";
}
