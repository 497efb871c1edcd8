// Power cuts: a fixed script of engine operations (a file appended over a block boundary
// and made valid, a second file, a relocation, a file left READY, a deletion, a format, a
// new file and a full cycle of control records and two more) runs once with the flash
// journal on. Then, for every N, the flash is rebuilt as it stood when power was cut at
// the N-th program or erase (that one torn) and the engine starts from it: every file
// reads as it did before or after the step in flight, a READY file is gone, a cut
// relocation leaves the old copy readable, and every data block is in one file, free,
// erase-waiting or bad. For some N a second cut during that start ends the same way.
#include <functional>
#include <map>
#include <optional>

#include "flashbackup/engine/tests/flash_machine.h"

namespace fbtest {
namespace {

using Bytes = std::vector<uint8_t>;
using Files = std::map<UInt32, Bytes>;  // what an open of the type reads

struct Model {
    Files files;
    UInt32 reserve = 0;
};

struct Step {
    std::string what;
    std::function<void()> run;
    Model after;
    uint64_t before = 0, end = 0;
};

constexpr UInt32 kA = 0x50, kB2 = 0x70, kC = 0x80, kD = 0x60;
const UInt32 kTypes[] = {kA, kB2, kC, kD};

class PowerCut : public FlashMachine {
protected:
    int m_h = 0;

    void Append(UInt32 length, const Bytes& data, size_t from) {
        UInt32 r = 0;
        ASSERT_EQ(DvdFlashBackupLib::AddSectorData(m_h, length, data.data() + from, &r), 0);
    }
    void Reserve(UInt32 value) {
        UInt8 area[156] = {};
        std::memcpy(area, &value, sizeof value);
        ASSERT_EQ(DvdFlashBackupLib::SetAndUpdateReserveAreaData(area), 0);
    }

    std::vector<Step> Script() {
        std::vector<Step> steps;
        Model m;
        auto add = [&](const std::string& what, std::function<void()> run) {
            steps.push_back(Step{what, std::move(run), m});
        };
        static const Bytes a1 = pattern(360 * 512, 11);
        static const Bytes a2 = pattern(400 * 512, 12);
        static const Bytes b1 = pattern(10 * 512, 13);
        static const Bytes c1 = pattern(6 * 512, 14);
        static const Bytes d1 = pattern(2 * 512, 15);
        int id = 0;
        add("create A", [this, &id] { ASSERT_EQ(DvdFlashBackupLib::CreateSector(kA, FBS_ID_NO_CHECK, kB, 7 * kB, &m_h, &id), 0); });
        add("append A", [this] { Append(180 * 512, a1, 0); });
        add("append A over a block boundary", [this] { Append(180 * 512, a1, 180 * 512); });
        m.files[kA] = a1;
        add("A valid", [this] {
            ASSERT_EQ(DvdFlashBackupLib::ChangeSectorToValid(m_h), 0);
            ASSERT_EQ(DvdFlashBackupLib::CloseSector(m_h), 0);
        });
        add("create and fill B", [this, &id] {
            ASSERT_EQ(DvdFlashBackupLib::CreateSector(kB2, FBS_ID_NO_CHECK, kB, 7 * kB, &m_h, &id), 0);
            Append(10 * 512, b1, 0);
        });
        m.files[kB2] = b1;
        add("B valid", [this] {
            ASSERT_EQ(DvdFlashBackupLib::ChangeSectorToValid(m_h), 0);
            ASSERT_EQ(DvdFlashBackupLib::CloseSector(m_h), 0);
        });
        add("relocation of A starts", [this] {
            ASSERT_EQ(DvdFlashBackupLib::OpenSector(kA, 0, FBS_ID_NO_CHECK, &m_h), 0);
            ASSERT_EQ(DvdFlashBackupLib::SetWritePoint(m_h, static_cast<UInt32>(a1.size())), 0);
            ASSERT_EQ(DvdFlashBackupLib::ChangeSectorRelocateReady(m_h), 0);
        });
        add("relocation of A copies", [this] { Append(400 * 512, a2, 0); });
        m.files[kA] = a2;
        add("relocation of A ends", [this] {
            ASSERT_EQ(DvdFlashBackupLib::ChangeSectorRelocateComp(m_h), 0);
            ASSERT_EQ(DvdFlashBackupLib::CloseSector(m_h), 0);
            ASSERT_EQ(DvdFlashBackupLib::WaitDeleteSector(), 0);
        });
        add("C left READY", [this, &id] {
            ASSERT_EQ(DvdFlashBackupLib::CreateSector(kC, FBS_ID_NO_CHECK, kB, 7 * kB, &m_h, &id), 0);
            Append(6 * 512, c1, 0);
            ASSERT_EQ(DvdFlashBackupLib::CloseSector(m_h), 0);
        });
        m.files.erase(kB2);
        add("delete B", [] {
            ASSERT_EQ(DvdFlashBackupLib::DeleteSector(kB2, 0, FBS_ID_NO_CHECK), 0);
            ASSERT_EQ(DvdFlashBackupLib::WaitDeleteSector(), 0);
        });
        m.files.clear();
        add("format", [] { ASSERT_EQ(DvdFlashBackupLib::AllDeleteFileType(), 0); });
        m.files[kD] = d1;
        add("D", [this, &id] {
            ASSERT_EQ(DvdFlashBackupLib::CreateSector(kD, FBS_ID_NO_CHECK, kB, kB, &m_h, &id), 0);
            Append(2 * 512, d1, 0);
            ASSERT_EQ(DvdFlashBackupLib::ChangeSectorToValid(m_h), 0);
            ASSERT_EQ(DvdFlashBackupLib::CloseSector(m_h), 0);
        });
        for (UInt32 i = 1; i <= 2 * kS + 2; ++i) {
            m.reserve = i;
            add("control update " + std::to_string(i), [this, i] { Reserve(i); });
        }
        return steps;
    }

    // The engine started on the flash as it is; every file as one of the two models shows it.
    void Check(const Model& before, const Model& after, const std::string& when) {
        ASSERT_EQ(StartEngine(), 0) << when;
        for (UInt32 type : kTypes) {
            std::vector<const Bytes*> allowed;
            bool mayBeAbsent = false;
            for (const Model* m : {&before, &after}) {
                auto it = m->files.find(type);
                if (it == m->files.end()) mayBeAbsent = true;
                else allowed.push_back(&it->second);
            }
            int h = 0;
            int rc = DvdFlashBackupLib::OpenSector(type, 0, FBS_ID_NO_CHECK, &h);
            if (rc == 16) {
                EXPECT_TRUE(mayBeAbsent) << "type " << std::hex << type << " lost " << when;
                continue;
            }
            ASSERT_EQ(rc, 0) << when;
            bool matched = false;
            for (const Bytes* want : allowed) {
                if (DvdFlashBackupLib::SetWritePoint(h, static_cast<UInt32>(want->size())) != 0) continue;
                if (ReadAll(h, want->size()) == *want) matched = true;
                if (matched) break;
            }
            EXPECT_TRUE(matched) << "type " << std::hex << type << " reads neither old nor new " << when;
            DvdFlashBackupLib::CloseSector(h);
        }
        UInt8 area[156] = {};
        DvdFlashBackupLib::GetReserveAreaData(area);
        UInt32 reserve = 0;
        std::memcpy(&reserve, area, sizeof reserve);
        // A record that never had its reserve area set holds 0xFF there.
        auto same = [reserve](UInt32 model) { return reserve == model || (model == 0 && reserve == 0xFFFFFFFFu); };
        EXPECT_TRUE(same(before.reserve) || same(after.reserve))
            << "reserve " << reserve << " not " << before.reserve << "/" << after.reserve << " " << when;
        // No READY file is left, and every data block is in one file, free, erase-waiting or bad.
        DFCM cm(DFB::m_ctrlInfo);
        std::vector<int> owner(78, 0);
        for (int f = 0; f < 32; ++f) {
            if (cm.GetFileType(f / 2) == 0xFFFFFFFFu || cm.GetTopBlock(f) == 0xFF) continue;
            EXPECT_NE(cm.GetFileStatus(f), FBS_READY) << "file " << f << " " << when;
            UInt8 list[8];
            ASSERT_EQ(cm.GetFileConstBlockList(f, list), 0) << when;
            for (int k = 0; k < list[0]; ++k) owner[list[1 + k]]++;
        }
        for (int d = 0; d < 78; ++d) {
            UInt8 st = cm.GetBlockStatus(d);
            if (owner[d] != 0) {
                EXPECT_EQ(owner[d], 1) << "block " << d << " in two files " << when;
                EXPECT_EQ(st, kBlockUsed) << "block " << d << " " << when;
            } else {
                EXPECT_NE(st, kBlockUsed) << "block " << d << " used by no file " << when;
            }
        }
    }

    // A new file after the start goes into blocks that were really erased.
    void CheckNewFile(const std::string& when) {
        int h = 0, id = 0;
        ASSERT_EQ(DvdFlashBackupLib::CreateSector(0x40, FBS_ID_NO_CHECK, kB, 7 * kB, &h, &id), 0) << when;
        Bytes e = pattern(300 * 512, 21);
        UInt32 r = 0;
        ASSERT_EQ(DvdFlashBackupLib::AddSectorData(h, static_cast<UInt32>(e.size()), e.data(), &r), 0) << when;
        EXPECT_EQ(ReadAll(h, e.size()), e) << when;
    }

    void RebuildAt(const sim::onenand::Snapshot& base, const std::vector<sim::onenand::Op>& journal, uint64_t cut,
                   const std::vector<sim::onenand::Op>* second = nullptr, uint64_t secondCut = 0) {
        CutAt(base, journal, cut);
        if (second != nullptr) {
            for (uint64_t i = 0; i + 1 < secondCut; ++i) sim::onenand::apply((*second)[i], false);
            sim::onenand::apply((*second)[secondCut - 1], true);
        }
        Load();
    }
};

// The cuts are shared out among kShares runs (N mod kShares) that run as processes of their own.
constexpr uint64_t kShares = 8;

class PowerCutShare : public PowerCut, public ::testing::WithParamInterface<uint64_t> {};

TEST_P(PowerCutShare, EveryCommittedFileSurvivesACutAtAnyProgramOrErase) {
    const uint64_t share = GetParam();
    ASSERT_EQ(StartEngine(), 0);
    sim::onenand::Snapshot base = sim::onenand::snapshot();
    std::vector<Step> steps = Script();
    sim::onenand::journal_start();
    uint64_t first = sim::onenand::operations();
    for (Step& s : steps) {
        s.before = sim::onenand::operations() - first;
        s.run();
        ASSERT_FALSE(HasFailure()) << s.what;
        s.end = sim::onenand::operations() - first;
    }
    std::vector<sim::onenand::Op> journal = sim::onenand::journal_take();
    ASSERT_EQ(journal.size(), steps.back().end);
    ASSERT_GT(journal.size(), 2 * kS);

    Model empty;
    for (uint64_t cut = 1; cut <= journal.size() && !HasFailure(); ++cut) {
        if (cut % kShares != share) continue;
        size_t k = 0;
        while (steps[k].end < cut) ++k;
        const Model& before = k == 0 ? empty : steps[k - 1].after;
        std::string when = "after a cut at operation " + std::to_string(cut) + " of " + std::to_string(journal.size()) +
                           " (" + steps[k].what + ")";
        RebuildAt(base, journal, cut);
        if (cut % 23 == 0) sim::onenand::journal_start();
        Check(before, steps[k].after, when);
        if (cut % 23 == 0) {
            // A second cut while the engine starts again.
            std::vector<sim::onenand::Op> restart = sim::onenand::journal_take();
            for (uint64_t m = 1; m <= restart.size() && !HasFailure(); ++m) {
                RebuildAt(base, journal, cut, &restart, m);
                Check(before, steps[k].after, when + ", and again at operation " + std::to_string(m) + " of its start");
            }
        }
        if (cut % 7 == 0 && !HasFailure()) CheckNewFile(when);
    }
}

INSTANTIATE_TEST_SUITE_P(Cuts, PowerCutShare, ::testing::Range<uint64_t>(0, kShares));

}  // namespace
}  // namespace fbtest
