// The movie writers' write parameters per format and medium, and their start-up override
// from the backup store.
#include <gtest/gtest.h>

#include <string>

#include "flashbackup/backuplib/backup_lib.h"
#include "mpr/filter/write/base/flt_config.h"
#include "platform/bkup/bkup.h"
#include "platform/sys/sys.h"
#include "sim/testkit/testkit.h"

namespace flt_config_test {

TEST(FltConfigParams, EveryMediumKindGetsItsRowAndItsRules) {
    struct Case {
        UInt32 format, mode, size, cluster;
        FltConfig::WriteParam expected;
    };
    const Case cases[] = {
        // interval, still, ruvLimit, streamAlign, block, align, under, nextRuv, nextSize, hdd, extra
        {0, FltConfig::kModeCard, 0x1000000, 0x8000, {4, 0x680000, 0x400000, 0x8000, 0x1000000, 0x8000, 1, 0, 0, 1, 1}},
        {0, FltConfig::kModeDvd, 0x1000000, 0x8000, {1, 1, 0xB00000, 0x18000, 0x18000, 0x18000, 0, 0, 0, 0, 0}},
        {1, FltConfig::kModeHdd, 0x800000, 0x8000, {1, 0x600000, 0x800000, 0x800000, 0x800000, 0x400000, 1, 0, 0, 1, 1}},
        {2, FltConfig::kModeFlash, 0x400000, 0x100000,
         {6, 0x680000, 0x400000, 0x100000, 0x400000, 0x100000, 1, 0, 0, 1, 1}},
        {1, FltConfig::kModeDvd, 0x600000, 0, {1, 1, 0x100000, 0x8000, 0x8000, 0x8000, 0, 0, 0, 0, 0}},
        // A medium of no row, and a format past the table: the memory card's answer.
        {2, FltConfig::kModeOther, 0x400000, 0x10000, {6, 0x680000, 0x400000, 0x10000, 0x400000, 0x10000, 1, 0, 0, 1, 1}},
        {7, FltConfig::kModeCard, 0x400000, 0x10000, {4, 0x680000, 0x400000, 0x10000, 0x400000, 0x10000, 1, 0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " mode " << c.mode);
        const FltConfig::WriteParam* p = FltConfig::GetWriteParam(c.format, c.mode, c.size, c.cluster);
        const FltConfig::WriteParam& e = c.expected;
        EXPECT_EQ(p->intervalWriteAndFlush, e.intervalWriteAndFlush);
        EXPECT_EQ(p->inhibitWriteStillBufSize, e.inhibitWriteStillBufSize);
        EXPECT_EQ(p->ruvLimitSize, e.ruvLimitSize);
        EXPECT_EQ(p->streamBufferAlignmentSize, e.streamBufferAlignmentSize);
        EXPECT_EQ(p->blockSizeOfWriting, e.blockSizeOfWriting);
        EXPECT_EQ(p->alignmentSizeOfWriting, e.alignmentSizeOfWriting);
        EXPECT_EQ(p->b_enableUnderAlignmentSize, e.b_enableUnderAlignmentSize);
        EXPECT_EQ(p->b_nextRuvWriteAlignment, 0);
        EXPECT_EQ(p->nextRuvWriteAlignmentSize, 0u);
        EXPECT_EQ(p->b_openFileForHddRec, e.b_openFileForHddRec);
        EXPECT_EQ(p->b_extraFlag, e.b_extraFlag);
    }
}

// The table's own intervals, per format and mode.
const UInt32 kDefaults[3][4] = {{1, 4, 4, 4}, {1, 1, 1, 1}, {1, 6, 6, 6}};

// Each case loads the intervals on a machine of its own; the table is its own again after it.
class FltConfigDefaults : public ::testing::Test {
protected:
    // A start on a store that is not started since its init: nothing can be read.
    static void load_from_unreadable_store(const std::string& name) {
        testkit::fresh_machine(name);
        ASSERT_EQ(Bkup_init(), 0);
        FltConfig::LoadDefaults();
    }
    void TearDown() override {
        load_from_unreadable_store("flt-config-end");
        testkit::end_machine();
    }
    sys::AttachThread attached_;
};

// A stored byte replaces the row's interval; a store that cannot be read keeps every
// default (the buffer's 0 from before is no value).
TEST_F(FltConfigDefaults, TheBackupStoreOverridesTheIntervalAndAFailedReadKeepsTheDefault) {
    ASSERT_NO_FATAL_FAILURE(load_from_unreadable_store("flt-config"));
    for (UInt32 f = 0; f < 3; ++f)
        for (UInt32 m = 0; m < 4; ++m) EXPECT_EQ(FltConfig::GetDefault(f, m)[0], kDefaults[f][m]) << f << " " << m;

    ASSERT_EQ(Bkup_start(), 0);
    const UInt8 card0 = 9, flash1 = 3, shared = 2;
    ASSERT_EQ(BackupLib::SetEepData(0x1016B00, 1, &card0), 0u);
    ASSERT_EQ(BackupLib::SetEepData(0x1016800, 1, &flash1), 0u);
    ASSERT_EQ(BackupLib::SetEepData(0x101FF00, 1, &shared), 0u);  // every DVD and HDD row
    FltConfig::LoadDefaults();
    EXPECT_EQ(FltConfig::GetWriteParam(0, FltConfig::kModeCard, 0x400000, 0x8000)->intervalWriteAndFlush, 9u);
    EXPECT_EQ(FltConfig::GetDefault(1, FltConfig::kModeFlash)[0], 3u);
    for (UInt32 f = 0; f < 3; ++f) {
        EXPECT_EQ(FltConfig::GetDefault(f, FltConfig::kModeDvd)[0], 2u);
        EXPECT_EQ(FltConfig::GetDefault(f, FltConfig::kModeHdd)[0], 2u);
    }
}

// A start after one whose store changed the intervals, on a store that cannot be read: the
// table's own intervals, not the earlier start's.
TEST_F(FltConfigDefaults, ALoadOnAStoreThatCannotBeReadGivesTheTablesOwnIntervalsAgain) {
    testkit::fresh_machine("flt-config-stored");
    ASSERT_EQ(Bkup_init(), 0);
    ASSERT_EQ(Bkup_start(), 0);
    const UInt8 card0 = 9;
    ASSERT_EQ(BackupLib::SetEepData(0x1016B00, 1, &card0), 0u);
    FltConfig::LoadDefaults();
    ASSERT_EQ(FltConfig::GetDefault(0, FltConfig::kModeCard)[0], 9u);
    ASSERT_NO_FATAL_FAILURE(load_from_unreadable_store("flt-config-unread"));
    for (UInt32 f = 0; f < 3; ++f)
        for (UInt32 m = 0; m < 4; ++m) EXPECT_EQ(FltConfig::GetDefault(f, m)[0], kDefaults[f][m]) << f << " " << m;
}

}  // namespace flt_config_test
