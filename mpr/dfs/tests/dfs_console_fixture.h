// A started media core on a fresh machine with a FAT card from mkfs in the VX slot and
// Fsys started, for the "DFS" console's cases that reach a real card.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "fs/fsys/tests/fsys_fixture.h"
#include "mpr/utils/tests/console_fixture.h"
#include "sim/cardslot/cardslot.h"

namespace dfstest {

class ConsoleCardTest : public ::testing::Test {
protected:
    void SetUp() override {
        FSYS_REQUIRE_TOOLS("mkfs.fat", "fsck.fat", "mdir");
        fsystest::machine(MachineName());
        m_image = fsystest::fat_image("vx.img", 32, CardMiB());
        fsystest::insert(sim::CardKind::Vx, "vx.img", Profile());
        fsystest::init_fsys();
        MprCoreInitData init = mprtest::machine_init_data();
        ASSERT_EQ(MprCore::Init(&init), 0u);
        m_link.read_until("MON>", kTimeout);
    }
    // The media core started for the case ends with it (its console thread, which would
    // otherwise write the next case's output into this machine's rings).
    void TearDown() override { MprCore::End(); }
    virtual const char* MachineName() const = 0;
    virtual uint64_t CardMiB() const { return 64; }
    // The card's profile, or null for the slot's default card.
    virtual const sim::CardProfile* Profile() const { return nullptr; }

    std::string Run(const std::string& line) { return m_link.command(line, "MON>", kTimeout); }

    static constexpr int64_t kTimeout = 60LL * 1000 * 1000 * 1000;  // machine time
    sys::AttachThread m_attached;
    sim::MonitorLink m_link;
    std::string m_image;
};

}  // namespace dfstest
