// The dying-message store: boot records that move on with each start of the same
// version and survive a restart of the machine on the same root.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "mpr/codec/dmsg.h"
#include "mpr/filter/version.h"
#include "mpr/memlib/mem_info.h"
#include "platform/hw/hw.h"
#include "sim/testkit/testkit.h"

namespace dmsg_test {

constexpr UInt32 kAreaPhys = 0x16000000;

class DmsgTest : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::fresh_machine("dmsg");
        Attach(dmsg::kAreaSize);
    }
    // The store lets go of the area before the record that describes it is emptied.
    void TearDown() override {
        dmsg::Detach();
        MemInfo::m_workArea[3] = MemAreaInfo{};
    }
    // This only fills in the area's record; dmsg::Init() is what looks at it, so a changed size
    // takes effect at the next Init().
    void Attach(UInt32 size) {
        void* logical = hw::ram_ptr(kAreaPhys, 1024);
        MemInfo::m_workArea[3] = MemAreaInfo{logical, kAreaPhys, size, 0, 0};
    }
    // The RAM is left as it is between the two calls, so the new start finds the bytes of the run
    // before, as after a restart of the machine.
    void Restart() {
        dmsg::Detach();
        dmsg::Init();
    }
};

TEST_F(DmsgTest, EntriesKeepValuesAndNames) {
    dmsg::Init();
    ASSERT_TRUE(dmsg::IsAttached());
    EXPECT_EQ(dmsg::SetMessage(3, 1, "PabeCount"), 112u);
    // A null name replaces the value and keeps the name given before.
    EXPECT_EQ(dmsg::SetMessage(3, 7, nullptr), 112u);
    EXPECT_EQ(dmsg::GetValue(3), 7u);
    EXPECT_STREQ(dmsg::GetName(3), "PabeCount");
    dmsg::Increment(3);
    dmsg::Add(3, 10);
    dmsg::Subtract(3, 2);
    dmsg::Decrement(3);
    // 7 + 1 + 10 - 2 - 1 = 15.
    EXPECT_EQ(dmsg::GetValue(3), 15u);
    EXPECT_STREQ(dmsg::GetName(4), "unknown");
    dmsg::SetMessage(7, 1, "x");  // past the last entry: nothing
    EXPECT_EQ(dmsg::GetValue(7), 0u);
    auto* area = static_cast<const UInt8*>(hw::ram_ptr(kAreaPhys, dmsg::kAreaSize));
    EXPECT_STREQ(reinterpret_cast<const char*>(area), Version::ver);
    UInt32 word = 0;
    // 92 + 8 * 3 = 116: entries are 8 bytes apart.
    std::memcpy(&word, area + 92 + 8 * 3, 4);  // the value word of entry 3
    EXPECT_EQ(word, 15u);
}

TEST_F(DmsgTest, ASmallAreaIsNotUsed) {
    Attach(dmsg::kAreaSize - 1);
    dmsg::Init();
    EXPECT_FALSE(dmsg::IsAttached());
    // Without an area a write is dropped, and the getters answer 0 and "unknown" instead of
    // touching memory.
    dmsg::SetMessage(0, 5);
    EXPECT_EQ(dmsg::GetValue(0), 0u);
    EXPECT_STREQ(dmsg::GetName(0), "unknown");
}

TEST_F(DmsgTest, BootRecordsMoveOnAndTheSixthBootDropsTheFirst) {
    dmsg::Init();
    dmsg::SetMessage(2, 0xB001, "dfs function id");
    dmsg::SetMessage(5, 0xB002, "a name of this run only");
    Restart();
    UInt32 value = 0, name = 0;
    // The first argument counts starts backwards: 0 is the present run, 1 the one before it.
    ASSERT_TRUE(dmsg::GetBootEntry(1, 2, &value, &name));
    EXPECT_EQ(value, 0xB001u);
    EXPECT_NE(name, 0u);  // a name of the fixed table survives
    ASSERT_TRUE(dmsg::GetBootEntry(1, 5, &value, &name));
    EXPECT_EQ(value, 0xB002u);
    EXPECT_EQ(name, 0u);  // a name numbered by the earlier run means nothing now
    EXPECT_EQ(dmsg::GetValue(2), 0u);
    // Three more starts move the record from place 1 to place 4.
    for (int boot = 0; boot < 3; ++boot) Restart();
    ASSERT_TRUE(dmsg::GetBootEntry(4, 2, &value, &name));
    EXPECT_EQ(value, 0xB001u);
    // This is the sixth Init() of the test. The record would move to place 5, which does not
    // exist, so none of the kept records holds its value any more.
    Restart();
    for (UInt32 boot = 0; boot < dmsg::kBootRecordNum; ++boot) {
        ASSERT_TRUE(dmsg::GetBootEntry(boot, 2, &value, &name));
        EXPECT_EQ(value, 0u) << boot;
    }
}

TEST_F(DmsgTest, AnotherVersionClearsTheArea) {
    dmsg::Init();
    dmsg::SetMessage(1, 9);
    auto* area = static_cast<char*>(hw::ram_ptr(kAreaPhys, dmsg::kAreaSize));
    // Six bytes, the terminator included, so the stored version reads as "older" and no longer
    // matches at the next start.
    std::memcpy(area, "older", 6);
    Restart();
    // Both start at 1, so the zero checked below must have been written by GetBootEntry().
    UInt32 value = 1, name = 1;
    ASSERT_TRUE(dmsg::GetBootEntry(1, 1, &value, &name));
    EXPECT_EQ(value, 0u);
    EXPECT_STREQ(area, Version::ver);
}

}  // namespace dmsg_test
