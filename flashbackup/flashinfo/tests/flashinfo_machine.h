// A machine for the flash-info accessor's tests: the simulated internal flash with the
// sector store started, and accessors made and started again as after a power loss.
#pragma once

#include <memory>

#include "flashbackup/engine/tests/flash_machine.h"
#include "flashbackup/flashinfo/cs_flash_acsr.h"
#include "flashbackup/flashinfo/cs_flash_mon.h"
#include "platform/bkup/bkup.h"

namespace fitest {

struct Record {
    uint32_t kind, length;
    std::vector<uint8_t> bytes;
    bool operator==(const Record& o) const { return kind == o.kind && bytes == o.bytes; }
};

class FlashInfoMachine : public fbtest::FlashMachine {
protected:
    void SetUp() override {
        FlashMachine::SetUp();
        ASSERT_EQ(Bkup_init(), 0);
        ASSERT_EQ(Bkup_start(), 0);
        ASSERT_EQ(FlashLib::Init(), 0u);
    }
    void TearDown() override {
        m_acsr.reset();
        FlashMachine::TearDown();
    }
    // A new accessor for backup type `type`, initialised; returns Init's result.
    uint32_t Open(uint32_t type = 0) {
        m_acsr.reset();
        m_acsr = std::make_unique<CS_FlashAcsr>();
        return m_acsr->Init(type);
    }
    // Power lost and back.
    uint32_t Restart(uint32_t type = 0) {
        m_acsr.reset();
        FlashLib::Abandon();
        Reload();
        EXPECT_EQ(FlashLib::Init(), 0u);
        return Open(type);
    }
    static void Collect(void* context, uint32_t kind, uint32_t length, const uint8_t* r) {
        static_cast<std::vector<Record>*>(context)->push_back(Record{kind, length, std::vector<uint8_t>(r, r + length)});
    }
    // Every record of the stream, oldest first.
    std::vector<Record> Marks() {
        std::vector<Record> out;
        EXPECT_EQ(m_acsr->ReadAllMarks(756, Collect, &out), 0u);
        return out;
    }
    // The current transaction, base record first.
    std::vector<Record> Transaction() {
        std::vector<Record> out;
        EXPECT_EQ(m_acsr->ReadTransaction(Collect, &out), 0u);
        return out;
    }
    std::vector<uint32_t> Kinds() {
        std::vector<uint32_t> k;
        for (const Record& r : Marks()) k.push_back(r.kind);
        return k;
    }
    uint32_t Salvage() {
        uint32_t s = 9, k = 0;
        EXPECT_EQ(m_acsr->GetSalvageInfo(&s, &k), 0u);
        return s;
    }
    // Idle marks until the journal's file has fewer than `free` bytes free (below 35,840 the
    // next base write moves it).
    void FillBelow(uint32_t free) {
        FlashSectorInfo info{};
        do {
            ASSERT_EQ(m_acsr->MarkFlashMountInfoUpdate(), 0u);
            ASSERT_EQ(FlashLib::GetSectorInfo(m_acsr->DataAcsr()->FileHandle(), &info), 0u);
        } while (info.freeDataSize >= free);
    }
    void FillGRec() {
        GRecInfo g{};
        g.dcfContentCount = 3;
        ASSERT_EQ(m_acsr->UpdateGRecInfoCache(&g), 0u);
    }

    std::unique_ptr<CS_FlashAcsr> m_acsr;
};

inline const T_LTM kT1 = {0, 2009, 3, 14, 10, 20, 30, 0};
inline const T_LTM kT2 = {0, 2009, 3, 14, 10, 21, 0, 0};
inline const TCUBInfo kTcub = {1, 0x25252525, 1, 0x1F, 0, 0, 0, 0, 1, 42};

}  // namespace fitest
