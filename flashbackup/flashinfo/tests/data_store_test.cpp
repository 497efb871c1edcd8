// The mark data store over the sector store on the simulated flash: records and their
// headers, reads counted from the stream's end, the moving write, the move decision, a
// full file, and recovery after an unfinished write or a power cut.
#include <memory>

#include "flashbackup/engine/tests/flash_machine.h"
#include "flashbackup/flashinfo/cs_flash_data_acsr.h"
#include "flashbackup/flashinfo/cs_result.h"
#include "platform/bkup/bkup.h"

namespace data_store_test {

using Bytes = std::vector<uint8_t>;
using fbtest::pattern;

// Writes byte streams through the mark data store and checks both the stream read back and the raw
// sectors underneath. Each 512-byte sector holds one record: an 8-byte header, up to 502 payload
// bytes and a 2-byte checksum. Opening a store finds the end of the stream from these records, so
// the restart tests drop the store, reload the flash and open again. If the end is damaged or
// unfinished, the store asks for a rewrite; the tests then read the stream, write it back with a
// moving write and only then append.
struct Header {
    // The count is one byte and wraps from 255 to 0. The end value is the first argument given to
    // the write.
    uint8_t id, end, cnt;
    // Payload bytes in the stream up to and including this record.
    uint32_t total;
    uint32_t length;
    // Set when further records of the same write follow; the last record of a write has it clear.
    bool cont;
};

class DataStore : public fbtest::FlashMachine {
protected:
    void SetUp() override {
        FlashMachine::SetUp();
        ASSERT_EQ(Bkup_init(), 0);
        ASSERT_EQ(Bkup_start(), 0);
        // The library is initialised after the backup layer has been started, and a store is
        // opened last.
        ASSERT_EQ(FlashLib::Init(), 0u);
        Open();
    }
    void TearDown() override {
        // The store goes first, while the flash it works on still exists.
        m_store.reset();
        FlashMachine::TearDown();
    }
    void Open(uint32_t type = 128) {
        // Assignment builds the new store before it destroys an old one, so callers that reopen
        // reset the pointer first.
        m_store = std::make_unique<CS_FlashDataAcsr>();
        ASSERT_EQ(m_store->Init(type), 0u);
        uint32_t n = 0;
        m_length = m_store->GetTotalDataSize(&n);
        m_total = n;
    }
    // Power lost and back: the store and the engine start again from the flash.
    void Restart() {
        m_store.reset();
        FlashLib::Abandon();
        Reload();
        ASSERT_EQ(FlashLib::Init(), 0u);
        Open();
    }
    Header SectorHeader(uint32_t sector) {
        uint8_t b[512];
        uint32_t got = 0;
        EXPECT_EQ(m_store->ChangeSeekPoint(m_store->FileHandle(), 0, static_cast<int32_t>(sector * 512)), 0u);
        EXPECT_EQ(m_store->ReadSector(m_store->FileHandle(), 512, b, &got), 0u);
        // Multi-byte fields are big-endian. The top bit of byte 6 is the continuation flag and the
        // other 15 bits are the length: 0x81 0xF6 means 502 bytes with more to follow.
        Header h{b[0], b[1], b[2], static_cast<uint32_t>(b[3] << 16 | b[4] << 8 | b[5]),
                 static_cast<uint32_t>((b[6] & 0x7F) << 8 | b[7]), (b[6] & 0x80) != 0};
        uint16_t sum = 0;
        // The sum covers header and payload and is stored right behind them. With a full record
        // that is 8 + 502 + 2 = 512, which is where the 502-byte limit comes from.
        CS_FlashDataAcsr::CheckSumCalc(8 + h.length, b, &sum);
        EXPECT_EQ(sum, b[8 + h.length] << 8 | b[9 + h.length]) << "sector " << sector;
        return h;
    }
    Bytes Stream() {
        Bytes all(m_store->TotalSize());
        // The first argument counts back from the end of the stream and the second is the length,
        // so passing the total twice reads everything.
        EXPECT_EQ(m_store->ReadData(m_store->TotalSize(), m_store->TotalSize(), all.data()), 0u);
        return all;
    }
    uint32_t FreeBytes() {
        FlashSectorInfo info{};
        EXPECT_EQ(m_store->GetSectorInfo(m_store->FileHandle(), &info), 0u);
        return info.freeDataSize;
    }

    std::unique_ptr<CS_FlashDataAcsr> m_store;
    // Holds the return code of the size query made by the last open, so 0 means success.
    uint32_t m_length = 0;
    // Stream size found by the last open; later writes do not change it, so live checks ask the
    // store.
    uint32_t m_total = 0;
};

TEST_F(DataStore, WritesAreCutIntoRecordsOfAtMost502BytesWithRunningTotals) {
    EXPECT_EQ(m_length, 0u);
    EXPECT_EQ(m_total, 0u);
    // Chosen around the limit: 502 fits one record exactly, 503 spills one byte into a second, and
    // 1005 needs two full records and one byte. That makes six records in all.
    Bytes a = pattern(502, 1), b = pattern(503, 2), c = pattern(1005, 3);
    ASSERT_EQ(m_store->WriteData(1, 502, a.data()), 0u);
    ASSERT_EQ(m_store->WriteData(0, 503, b.data()), 0u);
    ASSERT_EQ(m_store->WriteData(0, 1005, c.data()), 0u);
    EXPECT_EQ(m_store->LastSectorNum(), 6u);
    struct Row {
        uint32_t total, length;
        bool cont;
        uint8_t end;
    };
    // The total runs on across writes: 502, then 502 + 502 = 1004, then one more byte gives 1005,
    // and so on up to 2010.
    const Row rows[] = {{502, 502, false, 1}, {1004, 502, true, 0}, {1005, 1, false, 0},
                        {1507, 502, true, 0}, {2009, 502, true, 0}, {2010, 1, false, 0}};
    for (uint32_t i = 0; i < 6; ++i) {
        Header h = SectorHeader(i);
        EXPECT_EQ(h.id, 2);
        EXPECT_EQ(h.cnt, i + 1);
        EXPECT_EQ(h.total, rows[i].total) << i;
        EXPECT_EQ(h.length, rows[i].length) << i;
        EXPECT_EQ(h.cont, rows[i].cont) << i;
        EXPECT_EQ(h.end, rows[i].end) << i;
    }
    Bytes all = a;
    all.insert(all.end(), b.begin(), b.end());
    all.insert(all.end(), c.begin(), c.end());
    EXPECT_EQ(Stream(), all);
    Bytes last8(8), part(600);
    EXPECT_EQ(m_store->ReadData(8, 8, last8.data()), 0u);
    EXPECT_EQ(last8, Bytes(all.end() - 8, all.end()));
    EXPECT_EQ(m_store->ReadData(1100, 600, part.data()), 0u) << "a range over three records";
    // The range starts 1100 bytes before the end of 2010, at byte 910, and stops before byte 1510.
    EXPECT_EQ(part, Bytes(all.end() - 1100, all.end() - 500));
    // Starting 8 bytes before the end, 9 bytes would run past it. The next call starts one byte
    // before the beginning of the stream.
    EXPECT_EQ(m_store->ReadData(8, 9, last8.data()), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(m_store->ReadData(2011, 1, last8.data()), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(m_store->ReadData(8, 8, nullptr), INT_ERCD_INVALID_PARAM);

    Restart();
    EXPECT_EQ(m_length, 0u);
    EXPECT_EQ(m_total, 2010u);
    // Every write was complete, so the restart finds nothing to repair.
    EXPECT_EQ(m_store->IsRewriteNeeded(), 0);
    EXPECT_EQ(Stream(), all);
}

TEST_F(DataStore, TheCountWrapsAndAMovingWriteRestartsTheTotals) {
    m_store->SetSectorCountNum(255);
    Bytes a = pattern(600, 4);
    ASSERT_EQ(m_store->WriteData(0, 600, a.data()), 0u);
    // The count goes up before it is used: 255 becomes 0, and the second record gets 1.
    EXPECT_EQ(SectorHeader(0).cnt, 0);
    EXPECT_EQ(SectorHeader(1).cnt, 1);
    Bytes m = pattern(1200, 5);
    ASSERT_EQ(m_store->MovingWriteData(1, 1200, m.data()), 0u);
    EXPECT_EQ(m_store->TotalSize(), 1200u);
    EXPECT_EQ(m_store->LastSectorNum(), 3u);
    EXPECT_EQ(m_store->TotalSizeSectorNum(), 0u);
    // The 1200 bytes are cut into 502, 502 and 196, and the totals start again from zero, while
    // the counts go on with 2, 3 and 4.
    EXPECT_EQ(SectorHeader(0).total, 502u);
    EXPECT_EQ(SectorHeader(1).total, 1004u);
    EXPECT_EQ(SectorHeader(2).total, 1200u);
    EXPECT_EQ(SectorHeader(2).cnt, 4) << "a moving write goes on counting";
    EXPECT_EQ(Stream(), m);
    Restart();
    EXPECT_EQ(m_total, 1200u);
    EXPECT_EQ(Stream(), m);
}

TEST_F(DataStore, BadArgumentsAndAStoreThatWasNeverOpened) {
    CS_FlashDataAcsr fresh;
    uint8_t b[8] = {};
    uint32_t n = 0;
    EXPECT_EQ(fresh.Init(127), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(fresh.Init(131), INT_ERCD_INVALID_PARAM);
    // Neither refused Init opened the store, so these calls find no file behind it.
    EXPECT_EQ(fresh.WriteData(0, 4, b), INT_ERCD_DATA_BROKEN);
    EXPECT_EQ(fresh.ReadData(0, 0, b), INT_ERCD_DATA_BROKEN);
    EXPECT_EQ(fresh.GetTotalDataSize(&n), INT_ERCD_DATA_BROKEN);
    EXPECT_EQ(m_store->WriteData(0, 4, nullptr), INT_ERCD_INVALID_PARAM);
    // A length of zero is accepted and returns success, unlike a null buffer.
    EXPECT_EQ(m_store->WriteData(0, 0, b), 0u);
    // One byte more than a single record can hold; this call writes one record and does not split.
    EXPECT_EQ(m_store->WriteDataContinue(503, b), INT_ERCD_INVALID_PARAM);
    uint8_t id = 0, cnt = 0, cont = 0;
    bool end = false;
    uint32_t all = 0;
    uint16_t len = 0;
    EXPECT_EQ(m_store->GetReadAllData(b, 7, &id, &end, &cnt, &all, &len, &cont), INT_ERCD_INVALID_PARAM);
    // Just a header with no payload or checksum, which the parser accepts: total 0x000102 is 258,
    // the continuation bit is set and the length is 5.
    const uint8_t rec[] = {2, 1, 9, 0, 1, 2, 0x80, 5};
    EXPECT_EQ(m_store->GetReadAllData(rec, 8, &id, &end, &cnt, &all, &len, &cont), 0u);
    EXPECT_EQ(cnt, 9);
    EXPECT_EQ(all, 0x102u);
    EXPECT_EQ(len, 5);
    EXPECT_EQ(cont, 1);
    EXPECT_TRUE(end);
}

TEST_F(DataStore, TheFileMovesBelowSeventyFreeSectorsAndAFullFileRefusesWrites) {
    uint8_t move = 9;
    Bytes r = pattern(100, 6);
    ASSERT_EQ(m_store->GetFileMoveInfo(&move), 0u);
    EXPECT_EQ(move, 0);
    while (FreeBytes() > 35840) ASSERT_EQ(m_store->WriteData(0, 100, r.data()), 0u);
    // Every 100-byte write uses up a whole sector, so free space falls in steps of 512 and hits
    // 35,840, or 70 sectors, exactly.
    ASSERT_EQ(FreeBytes(), 35840u);
    ASSERT_EQ(m_store->GetFileMoveInfo(&move), 0u);
    EXPECT_EQ(move, 0) << "35,840 free bytes do not move";
    ASSERT_EQ(m_store->WriteData(0, 100, r.data()), 0u);
    ASSERT_EQ(m_store->GetFileMoveInfo(&move), 0u);
    EXPECT_EQ(move, 1) << "35,328 free bytes move";
    while (FreeBytes() > 1536) ASSERT_EQ(m_store->WriteData(0, 100, r.data()), 0u);
    Bytes three = pattern(1005, 7);
    ASSERT_EQ(m_store->WriteData(0, 100, r.data()), 0u);
    // Two sectors are left and 1005 bytes need three.
    ASSERT_EQ(FreeBytes(), 1024u);
    uint32_t before = m_store->TotalSize();
    EXPECT_EQ(m_store->WriteData(0, 1005, three.data()), INT_ERCD_EMPTY_SECTOR);
    // Room for all records is checked before the first is written; otherwise the refused write
    // would leave continued records and the stream would need a rewrite.
    EXPECT_EQ(m_store->TotalSize(), before) << "nothing written";
    EXPECT_EQ(m_store->IsRewriteNeeded(), 0);
    // The refusal does not block the file: two writes of one sector each still fit and use the
    // space up completely.
    ASSERT_EQ(m_store->WriteData(0, 100, r.data()), 0u);
    ASSERT_EQ(m_store->WriteData(0, 100, r.data()), 0u);
    EXPECT_EQ(FreeBytes(), 0u);
    EXPECT_EQ(m_store->WriteData(0, 100, r.data()), INT_ERCD_EMPTY_SECTOR);
    Restart();
    // The file holds 756 sectors with 100 bytes in each; 756 * 512 gives the 387,072 bytes
    // expected below.
    EXPECT_EQ(m_total, 756u * 100);
    FlashSectorInfo info{};
    ASSERT_EQ(m_store->GetSectorInfo(m_store->FileHandle(), &info), 0u);
    EXPECT_EQ(info.validDataSize, 387072u) << "the write point of a full file";
    Bytes last(100);
    EXPECT_EQ(m_store->ReadData(100, 100, last.data()), 0u);
    EXPECT_EQ(last, r);
}

// A write cut after its first records leaves them with the continuation bit: the next
// start ends the stream before them and asks for a rewrite; rewritten and appended to,
// the stream reads back whole after the start after that.
TEST_F(DataStore, AnUnfinishedWriteIsDroppedAndTheStreamRewrittenBeforeTheNextAppend) {
    Bytes a = pattern(300, 8), part = pattern(502, 9), b = pattern(700, 10);
    ASSERT_EQ(m_store->WriteData(1, 300, a.data()), 0u);
    // Both records carry the continuation bit and no final record follows, just as if the write
    // had been interrupted.
    ASSERT_EQ(m_store->WriteDataContinue(502, part.data()), 0u);
    ASSERT_EQ(m_store->WriteDataContinue(502, part.data()), 0u);
    Restart();
    EXPECT_EQ(m_total, 300u);
    // Sector 0 holds the complete write; sectors 1 and 2 hold the unfinished one and are left out
    // of the stream.
    EXPECT_TRUE(m_store->IsSkipped(1));
    EXPECT_TRUE(m_store->IsSkipped(2));
    EXPECT_EQ(m_store->IsRewriteNeeded(), 1);
    EXPECT_EQ(Stream(), a);
    // Read before the moving write, which replaces the stream with the buffer it is given.
    Bytes kept = Stream();
    ASSERT_EQ(m_store->MovingWriteData(1, static_cast<uint32_t>(kept.size()), kept.data()), 0u);
    EXPECT_EQ(m_store->IsRewriteNeeded(), 0);
    ASSERT_EQ(m_store->WriteData(0, 700, b.data()), 0u);
    Restart();
    Bytes all = a;
    all.insert(all.end(), b.begin(), b.end());
    EXPECT_EQ(m_total, 1000u);
    EXPECT_EQ(Stream(), all);
}

// A power cut while a record is programmed leaves a sector that does not read. The next
// start neither takes it for free space nor gives the journal up: it appends after it.
TEST_F(DataStore, ASectorTornByAPowerCutIsSteppedOverNotTakenForFree) {
    Bytes a = pattern(400, 11), b = pattern(200, 12), c = pattern(300, 13);
    ASSERT_EQ(m_store->WriteData(1, 400, a.data()), 0u);
    // Taken after the first write, so the recorded operations belong to the second one alone and
    // each cut can be tried from the same state.
    sim::onenand::Snapshot base = sim::onenand::snapshot();
    sim::onenand::journal_start();
    ASSERT_EQ(m_store->WriteData(0, 200, b.data()), 0u);
    std::vector<sim::onenand::Op> journal = sim::onenand::journal_take();
    ASSERT_FALSE(journal.empty());
    for (size_t cut = 1; cut <= journal.size(); ++cut) {
        SCOPED_TRACE("cut at operation " + std::to_string(cut) + " of " + std::to_string(journal.size()));
        // The store is dropped before the flash contents are exchanged under it.
        m_store.reset();
        CutAt(base, journal, cut);
        Load();
        ASSERT_EQ(FlashLib::Init(), 0u);
        Open();
        ASSERT_EQ(m_length, 0u);
        // The second write counts as a whole or not at all: 400 without it, 600 with it.
        ASSERT_TRUE(m_total == 400u || m_total == 600u) << m_total;
        const bool kept200 = m_total == 600u;
        EXPECT_EQ(m_store->FatalStatus(), 0u);
        // Whether a rewrite is asked for depends on where the cut fell, so both paths are taken as
        // they come.
        if (m_store->IsRewriteNeeded()) {
            Bytes kept = Stream();
            ASSERT_EQ(m_store->MovingWriteData(1, static_cast<uint32_t>(kept.size()), kept.data()), 0u);
        }
        ASSERT_EQ(m_store->WriteData(0, 300, c.data()), 0u);
        Restart();
        Bytes all = a;
        if (kept200) all.insert(all.end(), b.begin(), b.end());
        // The append must survive another restart, whichever of the two streams it was added to.
        all.insert(all.end(), c.begin(), c.end());
        EXPECT_EQ(Stream(), all);
    }
}

// A sector whose spare area does not correct reads as erased. The search used to take
// it for the write point, which the sector store refuses (the sector is not erased), and
// the journal was lost for the run; now the write point steps over it.
TEST_F(DataStore, ASectorThatReadsAsErasedBeforeTheEndIsNoWritePoint) {
    Bytes a = pattern(400, 14), b = pattern(200, 15), c = pattern(300, 16);
    ASSERT_EQ(m_store->WriteData(1, 400, a.data()), 0u);
    ASSERT_EQ(m_store->WriteData(0, 200, b.data()), 0u);
    // Header of the second write's record: id 2, count 2, total 0x258 = 600, not continued, length
    // 0xC8 = 200. It identifies the sector, since the first record differs in count and total.
    const uint8_t head[8] = {2, 0, 2, 0, 0x02, 0x58, 0x00, 0xC8};
    uint32_t at = 0, sector = 0;
    bool found = false;
    for (uint32_t blk = 0; blk < 80 && !found; ++blk) {
        // The search goes through physical blocks because the error is injected at a physical
        // position, which the store does not reveal.
        uint32_t phys = Physical(blk);
        for (uint32_t s = 0; s < sim::onenand::geometry().sectors_per_block() && !found; ++s) {
            uint8_t data[512], spare[16];
            sim::onenand::peek(phys, s, data, spare);
            if (std::memcmp(data, head, 8) == 0) {
                at = phys;
                sector = s;
                found = true;
            }
        }
    }
    ASSERT_TRUE(found);
    Restart();
    sim::onenand::ecc_error(at, sector, 0x2, -1);
    // The store alone is reopened, so its search for the end of the stream runs again with the
    // error in place.
    m_store.reset();
    Open();
    ASSERT_EQ(m_length, 0u);
    // The second write can no longer be read, so the stream ends after the first 400 bytes.
    EXPECT_EQ(m_total, 400u);
    EXPECT_EQ(m_store->FatalStatus(), 0u);
    EXPECT_EQ(m_store->IsRewriteNeeded(), 1);
    Bytes kept = Stream();
    ASSERT_EQ(m_store->MovingWriteData(1, static_cast<uint32_t>(kept.size()), kept.data()), 0u);
    ASSERT_EQ(m_store->WriteData(0, 300, c.data()), 0u);
    Restart();
    Bytes all = a;
    // The damaged 200 bytes are left out: after rewrite and append the stream is the first write
    // followed by the third.
    all.insert(all.end(), c.begin(), c.end());
    EXPECT_EQ(Stream(), all);
}

}  // namespace data_store_test
