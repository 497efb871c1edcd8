// The backup cache of the property file on two sandbox streams, an original and its backup:
// the block's layout, the writes registered as the stdio port registers them (before the
// bytes go to the original), the rows' order, the flush and the copy, and the backup read
// back whole against the original each time.
#include <cstring>
#include <string>
#include <vector>

#include "avindex/acsr/avi_acsr.h"
#include "avindex/agent/avi_agent.h"
#include "avindex/port/avi_dsc_mon.h"
#include "avindex/lib/tests/avi_test_files.h"
#include "avindex/sdk/avi_sdk.h"

namespace bkcache_test {

// The test owns the block through block_, and the stream's cache pointer points straight into it,
// so block_ must not be resized between lay and the last use of the cache.
class AviBackupCache : public AviHeapCase {
protected:
    void SetUp() override {
        AviHeapCase::SetUp();
        orig_ = open_new("orig.INP");
        bkup_ = open_new("bkup.BNP");
        // the two copies alike before the edit
        std::vector<uint8_t> start(4096);
        // Seven is odd, so the low byte takes 256 different values before it repeats: bytes 0, 1
        // and 37 are 0, 7 and 3. A copy that lands a few bytes off therefore shows as a
        // difference.
        for (size_t i = 0; i < start.size(); ++i) start[i] = static_cast<uint8_t>(i * 7);
        put(orig_, 0, start);
        put(bkup_, 0, start);
    }
    // Lays a cache of rows and slot size over a block of the size and switches it on.
    void lay(uint32_t rows, uint32_t slotSize, uint32_t blockSize) {
        block_.assign(blockSize, 0xEE);
        ASSERT_EQ(avi_bkcache_NewBackupCache(orig_, block_.data(), blockSize, rows, slotSize), 0u);
        ASSERT_EQ(avi_bkcache_BkupCacheOn(orig_), 0u);
    }
    static void put(qmf_AviFile* f, uint32_t offset, const std::vector<uint8_t>& data) {
        ASSERT_EQ(avi_io_FSeekUInt32(f, offset, QMF_AVI_SEEK_SET), 0u);
        ASSERT_EQ(avi_io_FWrite(data.data(), static_cast<uint32_t>(data.size()), f), 0u);
    }
    // A write to the original through the stdio port: registered first while the switch
    // is on, and not made when the registration fails.
    uint32_t edit(uint32_t offset, uint32_t size, uint8_t fill) {
        std::vector<uint8_t> data(size, fill);
        EXPECT_EQ(avi_io_FSeekUInt32(orig_, offset, QMF_AVI_SEEK_SET), 0u);
        return avi_io_FWrite(data.data(), size, orig_);
    }
    static std::vector<uint8_t> contents(qmf_AviFile* f) {
        uint32_t size = 0;
        EXPECT_EQ(avi_io_FGetFileSize(f, &size), 0u);
        std::vector<uint8_t> data(size);
        EXPECT_EQ(avi_io_FSeekUInt32(f, 0, QMF_AVI_SEEK_SET), 0u);
        if (size != 0) { EXPECT_EQ(avi_io_FRead(data.data(), size, f), 0u); }
        return data;
    }
    bool alike() { return contents(orig_) == contents(bkup_); }
    avi_BackupCache* cache() { return avi_bkcache_GetBackupCache(orig_); }
    const avi_DataPos* rows() {
        return reinterpret_cast<const avi_DataPos*>(block_.data() + cache()->indexTblOffset);
    }
    // The index has to be below bufferLen; a row with a larger bufferIndex has no bytes here to
    // look at.
    const uint8_t* slot(uint32_t index) {
        return block_.data() + cache()->bufferTblOffset + static_cast<size_t>(index) * cache()->bufferSize;
    }
    qmf_AviFile* orig_ = nullptr;
    qmf_AviFile* bkup_ = nullptr;
    std::vector<uint8_t> block_;
};

TEST_F(AviBackupCache, TheBlockHoldsTheHeaderTheRowsAsManySlotsAsFitAndTheForwardBuffer) {
    // The slot count is the space behind the header and the rows divided by the slot size, less
    // one for the forward buffer. In the third case 819 - 24 - 96 leaves 699 bytes, six units of
    // 100, hence five slots and 99 spare bytes. In the fourth 69999 slots would fit and 65535 are
    // kept.
    struct {
        uint32_t blockSize, rows, slotSize;
        uint32_t result, slots;
    } cases[] = {
        {24 + 12 * 8 + 2 * 100, 8, 100, 0, 1},          // one slot and the forward buffer exactly
        {24 + 12 * 8 + 2 * 100 - 1, 8, 100, 4114, 0},   // a byte short
        {24 + 12 * 8 + 6 * 100 + 99, 8, 100, 0, 5},
        {24 + 12 + 70000, 1, 1, 0, 65535},              // the slot count kept in 16 bits
        {4096, 0, 100, 4114, 0},
        {4096, 8, 0, 4114, 0},
        {1u << 20, 70000, 4, 4114, 0},                   // more rows than the header counts
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> block(c.blockSize, 0xEE);
        avi_BackupCache* before = reinterpret_cast<avi_BackupCache*>(this);
        avi_bkcache_SetBackupCache(orig_, before);
        EXPECT_EQ(avi_bkcache_NewBackupCache(orig_, block.data(), c.blockSize, c.rows, c.slotSize), c.result)
            << c.blockSize;
        if (c.result != 0) {
            EXPECT_NE(avi_bkcache_GetBackupCache(orig_), reinterpret_cast<avi_BackupCache*>(block.data()));
            continue;
        }
        avi_BackupCache* laid = avi_bkcache_GetBackupCache(orig_);
        ASSERT_EQ(laid, reinterpret_cast<avi_BackupCache*>(block.data())) << "at the block's start";
        EXPECT_EQ(laid->indexTblLen, c.rows);
        EXPECT_EQ(laid->bufferLen, c.slots) << c.blockSize;
        EXPECT_EQ(laid->bufferSize, c.slotSize);
        EXPECT_EQ(laid->nextRegIndex, 0u);
        EXPECT_EQ(laid->overflowIndexTblLen, 0u);
        EXPECT_EQ(laid->indexTblOffset, 24u);
        EXPECT_EQ(laid->bufferTblOffset, 24u + 12u * c.rows);
        EXPECT_EQ(laid->forwardBufferOffset, laid->bufferTblOffset + c.slots * c.slotSize);
        EXPECT_LE(laid->forwardBufferOffset + c.slotSize, c.blockSize) << "the forward buffer inside the block";
        // In the third case the forward buffer ends at byte 720 of 819, so a zero in the last byte
        // shows that the spare tail is cleared as well as the parts in use.
        EXPECT_EQ(block[c.blockSize - 1], 0u) << "the block cleared";
        EXPECT_EQ(avi_bkcache_DeleteBackupCache(orig_), 0u);
        EXPECT_EQ(avi_bkcache_GetBackupCache(orig_), nullptr);
    }
    uint8_t small[512];
    EXPECT_EQ(avi_bkcache_NewBackupCache(nullptr, small, sizeof small, 4, 16), 4114u);
    EXPECT_EQ(avi_bkcache_NewBackupCache(orig_, nullptr, sizeof small, 4, 16), 4114u);
    EXPECT_EQ(avi_bkcache_DeleteBackupCache(nullptr), 4114u);
    EXPECT_EQ(avi_bkcache_GetBackupCache(nullptr), nullptr);
}

TEST_F(AviBackupCache, RowsKeepTwoRunsInOffsetOrderAndTheFlushWritesThemIntoTheBackup) {
    lay(8, 64, 4096);
    // Registered in this order, the offsets end up as rows 0x100, 0x200, 0, 0x900: one ascending
    // run of two, then another. Offset 0 sorts into the second run, ahead of 0x900, and not before
    // 0x100.
    for (uint32_t offset : {0x100u, 0x900u, 0u, 0x200u}) ASSERT_EQ(edit(offset, 32, 0xA0), 0u) << offset;
    ASSERT_EQ(cache()->nextRegIndex, 4u);
    const uint32_t order[] = {0x100, 0x200, 0, 0x900};
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(rows()[i].offset, order[i]) << i;
        uint32_t found = 0;
        EXPECT_EQ(avi_bkcache_SearchIndex(orig_, order[i], &found), i);
        EXPECT_EQ(found, 1u);
    }
    // For an offset without a row the search returns the place where its row would go within its
    // run. 0x7FF goes behind 0x200 at place 2, while 0x800 belongs to the second run and goes
    // between 0 and 0x900 at place 3.
    struct {
        uint32_t offset, place;
    } absent[] = {{0x80, 0}, {0x180, 1}, {0x7FF, 2}, {0x800, 3}, {0xA00, 4}};
    for (const auto& a : absent) {
        uint32_t found = 9;
        EXPECT_EQ(avi_bkcache_SearchIndex(orig_, a.offset, &found), a.place) << a.offset;
        EXPECT_EQ(found, 0u);
    }
    // the slots in the order of first registration
    EXPECT_EQ(rows()[0].bufferIndex, 0u);
    // Inserting a row shifts the rows behind it, but the bytes stay in the slot first given to
    // them. 0x200 came last and sits in row 1, yet its bytes are in slot 3.
    EXPECT_EQ(rows()[3].bufferIndex, 1u);
    EXPECT_EQ(rows()[2].bufferIndex, 2u);
    EXPECT_EQ(rows()[1].bufferIndex, 3u);
    EXPECT_FALSE(alike());
    EXPECT_FALSE(avi_bkcache_NeedsSourceRead(orig_));
    ASSERT_EQ(avi_bkCache_FlushBackupCache(bkup_, orig_), 0u);
    EXPECT_TRUE(alike());
    EXPECT_EQ(cache()->nextRegIndex, 0u) << "the rows cleared";
    EXPECT_EQ(orig_->backupSwitch, 1u) << "on again";
    EXPECT_EQ(avi_bkCache_FlushBackupCache(bkup_, orig_), 4114u) << "nothing registered";
}

TEST_F(AviBackupCache, WritesAtOneOffsetShareARowAndOverlappingRangesComeFromTheOriginal) {
    lay(8, 64, 4096);
    ASSERT_EQ(edit(0x300, 16, 0x11), 0u);
    ASSERT_EQ(edit(0x300, 16, 0x22), 0u);
    ASSERT_EQ(cache()->nextRegIndex, 1u);
    EXPECT_EQ(rows()[0].size, 16u);
    EXPECT_EQ(slot(rows()[0].bufferIndex)[15], 0x22) << "the second write's bytes";
    // a shorter write at the same offset: the rest of the first stays changed and is kept
    ASSERT_EQ(edit(0x400, 48, 0x33), 0u);
    // The row keeps the larger size. Were it cut to 8 bytes, bytes 8 to 47 of the first write,
    // still 0x33 in the original, would be missing from the backup after the flush.
    ASSERT_EQ(edit(0x400, 8, 0x44), 0u);
    EXPECT_EQ(rows()[1].size, 48u);
    ASSERT_EQ(avi_bkCache_FlushBackupCache(bkup_, orig_), 0u);
    EXPECT_TRUE(alike()) << "the shorter write's row still covers the first one's bytes";
    // ranges that share bytes, the newer one registered second at a lower offset
    ASSERT_EQ(edit(0x510, 16, 0x55), 0u);
    ASSERT_EQ(edit(0x500, 64, 0x66), 0u);
    ASSERT_EQ(avi_bkCache_FlushBackupCache(bkup_, orig_), 0u);
    EXPECT_TRUE(alike()) << "the older row's slot does not overwrite the newer bytes";
}

TEST_F(AviBackupCache, WhenTheRowsRunOutTheFlushCopiesTheWholeOriginal) {
    lay(2, 64, 4096);
    ASSERT_EQ(edit(0x100, 16, 0x11), 0u);
    ASSERT_EQ(edit(0x200, 16, 0x22), 0u);
    ASSERT_EQ(avi_bkcache_BkupCacheOff(orig_), 0u);
    // This range gets no row, so the final comparison can succeed only if the flush copies the
    // whole file and not just the two rows it knows.
    ASSERT_EQ(edit(0xF00, 16, 0x99), 0u) << "not registered while the switch is off";
    ASSERT_EQ(avi_bkcache_BkupCacheOn(orig_), 0u);
    EXPECT_EQ(edit(0x300, 16, 0x33), 0u) << "no row left: no failure";
    EXPECT_EQ(cache()->overflowIndexTblLen, 1u);
    EXPECT_TRUE(avi_bkcache_NeedsSourceRead(orig_));
    EXPECT_EQ(edit(0x100, 16, 0x44), 0u) << "nothing more is recorded";
    EXPECT_EQ(edit(0x1000, 64, 0x55), 0u) << "the file grows";
    // The size check still applies after the table has overflowed, and the refused write leaves
    // the original at its length although the seek went past the end.
    EXPECT_EQ(edit(0x1100, 65, 0x56), 4126u) << "a write larger than a slot is refused still";
    ASSERT_EQ(avi_bkCache_FlushBackupCache(bkup_, orig_), 0u);
    EXPECT_TRUE(alike()) << "the unregistered write came over too";
    EXPECT_EQ(cache()->overflowIndexTblLen, 0u);
    EXPECT_EQ(cache()->nextRegIndex, 0u);
}

TEST_F(AviBackupCache, RowsPastTheSlotsAreReadBackFromTheOriginal) {
    lay(6, 32, 24 + 12 * 6 + 3 * 32);  // two slots
    ASSERT_EQ(cache()->bufferLen, 2u);
    // Five rows fit the table of six, so nothing overflows, but rows 2 to 4 have no slot to keep
    // their bytes in. Their offset and size are enough to fetch the range from the original at the
    // flush.
    for (uint32_t i = 0; i < 5; ++i) ASSERT_EQ(edit(0x100 * (i + 1), 32, static_cast<uint8_t>(0x10 + i)), 0u);
    EXPECT_TRUE(avi_bkcache_NeedsSourceRead(orig_));
    EXPECT_FALSE(avi_bkcache_IsOverRegistered(orig_));
    EXPECT_EQ(rows()[4].bufferIndex, 4u) << "not below the slot count: not kept";
    ASSERT_EQ(avi_bkCache_FlushBackupCache(bkup_, orig_), 0u);
    EXPECT_TRUE(alike());
}

TEST_F(AviBackupCache, RefusalsLeaveTheRowsAndTheSwitchAsTheyWere) {
    EXPECT_EQ(avi_bkcache_RegisterWrite(orig_, 0, 8, "12345678"), 0u) << "no cache: nothing to register";
    EXPECT_EQ(avi_bkCache_FlushBackupCache(bkup_, orig_), 4102u) << "no cache";
    EXPECT_EQ(avi_bkCache_CopyOrgPropFile(bkup_, orig_, 1, 0), 4102u);
    lay(4, 32, 1024);
    EXPECT_EQ(edit(0x100, 33, 0x77), 4126u) << "larger than a slot";
    EXPECT_EQ(cache()->nextRegIndex, 0u);
    ASSERT_EQ(avi_bkcache_BkupCacheOff(orig_), 0u);
    EXPECT_EQ(avi_bkCache_FlushBackupCache(bkup_, orig_), 4114u) << "no rows";
    EXPECT_EQ(orig_->backupSwitch, 0u) << "left as it was";
    ASSERT_EQ(avi_bkcache_BkupCacheOn(orig_), 0u);
    ASSERT_EQ(edit(0x100, 32, 0x77), 0u);
    // The file ends at 4096, so this write leaves a gap up to 0x2000. The flush has to reproduce
    // the length and the gap in the backup for the comparison to hold.
    ASSERT_EQ(edit(0x2000, 32, 0x78), 0u);
    // a backup that cannot be written: the error comes back, the rows stay for the next flush
    qmf_AviFile closed;
    EXPECT_NE(avi_bkCache_FlushBackupCache(&closed, orig_), 0u);
    // Clearing the rows after a failed flush would lose track of the two changes; the retry below
    // succeeds because they are still registered.
    EXPECT_EQ(cache()->nextRegIndex, 2u);
    EXPECT_EQ(orig_->backupSwitch, 1u) << "on again";
    ASSERT_EQ(avi_bkCache_FlushBackupCache(bkup_, orig_), 0u);
    EXPECT_TRUE(alike());

    qmf_AviFile* none = nullptr;
    for (auto op : {avi_bkcache_BkupCacheOn, avi_bkcache_BkupCacheOff, avi_bkcache_SaveSwitch,
                    avi_bkcache_RestoreSwitch})
        EXPECT_EQ(op(none), 4114u);
    EXPECT_EQ(avi_bkCache_FlushBackupCache(nullptr, orig_), 4114u);
    EXPECT_FALSE(avi_bkcache_IsOverRegistered(nullptr));
    EXPECT_FALSE(avi_bkcache_NeedsSourceRead(nullptr));
    avi_bkcache_SetSwitch(nullptr, 1);
    avi_bkcache_ClearIndex(nullptr);
}

TEST_F(AviBackupCache, TheCopyTakesTheWholeOriginalOrItsFirstBytesInChunksAndClearsTheRows) {
    lay(4, 64, 24 + 12 * 4 + 3 * 64);  // chunks of 192 bytes
    ASSERT_EQ(edit(0x100, 16, 0x11), 0u);
    ASSERT_EQ(avi_bkcache_BkupCacheOff(orig_), 0u);
    // The writes start at 0, 600, 1200 and so on up to 3600, unregistered. Those at 0 and 600 lie
    // within the first 1000 bytes; the later ones keep the files different after the partial copy.
    for (uint32_t at = 0; at < 4096; at += 600) ASSERT_EQ(edit(at, 20, 0x5A), 0u);
    // A zero third argument makes the fourth the number of bytes to copy; with a one the whole
    // file is taken. In chunks of 192 bytes, 1000 bytes are five full chunks and one of 40, so a
    // short last chunk is covered.
    ASSERT_EQ(avi_bkCache_CopyOrgPropFile(bkup_, orig_, 0, 1000), 0u);
    std::vector<uint8_t> o = contents(orig_), b = contents(bkup_);
    EXPECT_TRUE(std::equal(o.begin(), o.begin() + 1000, b.begin())) << "the first 1000 bytes";
    EXPECT_NE(o, b) << "not the rest";
    EXPECT_EQ(cache()->nextRegIndex, 0u);
    EXPECT_EQ(orig_->backupSwitch, 1u) << "on after the copy";
    ASSERT_EQ(avi_bkCache_CopyOrgPropFile(bkup_, orig_, 1, 0), 0u);
    EXPECT_TRUE(alike());
    EXPECT_EQ(avi_bkCache_CopyOrgPropFile(bkup_, orig_, 0, 0), 0u) << "nothing to copy";
}

TEST_F(AviBackupCache, RefusalsArePrintedWhenTheMonitorShowsErrors) {
    const uint32_t level = AviDscMon::GetMonLevel();
    AviDscMon::SetMonLevel(AviDscMon::kLevelError);
    uint8_t block[64];
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(avi_bkcache_NewBackupCache(orig_, block, sizeof block, 0, 16), 4114u);
    // Two rows of 12 bytes, a 16-byte slot and the forward buffer need 80 bytes with the header,
    // and the block has 64. The code is the same 4114 as for zero rows, so the printed text is
    // what tells the two refusals apart.
    EXPECT_EQ(avi_bkcache_NewBackupCache(orig_, block, sizeof block, 2, 16), 4114u);
    EXPECT_EQ(avi_bkCache_FlushBackupCache(bkup_, orig_), 4102u);
    std::string out = ::testing::internal::GetCapturedStdout();
    AviDscMon::SetMonLevel(level);
    EXPECT_NE(out.find("[avi_edhit_bkcache][avi_bkcache_NewBackupCache]:Error:invalid param.\r\n"), std::string::npos)
        << out;
    EXPECT_NE(out.find("[avi_edhit_bkcache][avi_bkcache_NewBackupCache]:Error:internal.\r\n"), std::string::npos)
        << out;
    EXPECT_NE(out.find("[avi_edhit_bkcache][avi_bkCache_FlushBackupCache]:Error:no bkupCache\r\n"), std::string::npos)
        << out;
}

TEST_F(AviBackupCache, TheSwitchIsSavedAndRestored) {
    struct {
        uint8_t before, after;
    } cases[] = {{0, 1}, {1, 0}, {1, 1}, {0, 0}};
    for (const auto& c : cases) {
        // No cache is laid here, so saving and restoring work on the stream alone. The pairs with
        // equal values show that restoring puts back the saved value and does not simply flip the
        // switch.
        avi_bkcache_SetSwitch(orig_, c.before);
        ASSERT_EQ(avi_bkcache_SaveSwitch(orig_), 0u);
        avi_bkcache_SetSwitch(orig_, c.after);
        EXPECT_EQ(orig_->backupSwitch, c.after);
        ASSERT_EQ(avi_bkcache_RestoreSwitch(orig_), 0u);
        EXPECT_EQ(orig_->backupSwitch, c.before);
    }
}

}  // namespace bkcache_test
