// Power cuts under the journal: a fixed script of marks (a still chain, an AVCHD
// recording with its registration, a delete with its release, backup starts and ends,
// idle marks until a base write relocates the file) runs once with the flash journal on.
// Then for every N the flash is rebuilt as it stood when power was cut at the N-th
// program or erase (that one torn) and the accessor starts anew: the journal holds
// exactly the marks whose writer returned, the one in flight whole or not at all, with
// the matching kind and salvage information; one more mark and a restart read on. A
// second script runs a dubbing of many contents, whose step ends move the nearly full file.
#include <algorithm>
#include <functional>

#include "flashbackup/flashinfo/tests/flashinfo_machine.h"

namespace journal_power_cut_test {

using fitest::kT1;
using fitest::kT2;
using fitest::kTcub;
using fitest::Record;

struct Step {
    std::string what;
    std::function<uint32_t(CS_FlashAcsr&)> run;
    std::vector<Record> after;
    uint32_t kind = 0;
    uint64_t end = 0;
    bool moved = false;  // the step left the stream holding its transaction alone
};

constexpr uint64_t kShares = 4;

class JournalPowerCut : public fitest::FlashInfoMachine, public ::testing::WithParamInterface<uint64_t> {
protected:
    std::vector<Step> Script() {
        std::vector<Step> s;
        auto add = [&s](std::string what, std::function<uint32_t(CS_FlashAcsr&)> run) {
            s.push_back(Step{std::move(what), std::move(run), {}, 0, 0, false});
        };
        add("mount idle", [](CS_FlashAcsr& a) {
            GRecInfo g{};
            g.dcfContentCount = 1;
            a.UpdateGRecInfoCache(&g);
            return a.MarkFlashMountInfoUpdate();
        });
        add("still rec start", [](CS_FlashAcsr& a) { return a.MarkDcfContentRecStart(640, 480, &kT1, &kT2); });
        add("still register", [](CS_FlashAcsr& a) { return a.MarkDcfContentRegisterStart("/DCIM/100TEST/T1.JPG"); });
        add("still backup start", [](CS_FlashAcsr& a) { return a.MarkDcfContentRecBackupStart(); });
        add("still backup end", [](CS_FlashAcsr& a) { return a.MarkDcfContentRecBackupEnd(); });
        add("avchd rec start", [](CS_FlashAcsr& a) { return a.MarkAvcHdContentRecStart(0, 1, 2, 3, 4, 5, 6, 7, 8, 1); });
        add("avchd register", [](CS_FlashAcsr& a) {
            return a.MarkAvcHdContentRegisterStart(0, 1, 11, 1, &kT1, &kT2, 100, 200, 0, &kTcub);
        });
        add("avchd backup start", [](CS_FlashAcsr& a) { return a.MarkAvcHdContentRecBackupStart(0); });
        add("avchd backup end", [](CS_FlashAcsr& a) { return a.MarkAvcHdContentRecBackupEnd(0); });
        static const EntryId ids[120] = {};
        add("delete start (a list over two sectors)", [](CS_FlashAcsr& a) { return a.MarkDcfContentDeleteStart(80, ids); });
        add("delete release", [](CS_FlashAcsr& a) { return a.MarkDcfContentRegReleaseStart(); });
        add("backup start", [](CS_FlashAcsr& a) { return a.MarkBackupStart(); });
        add("backup end", [](CS_FlashAcsr& a) { return a.MarkBackupEnd(); });
        for (int i = 0; i < 30; ++i) add("idle " + std::to_string(i), [](CS_FlashAcsr& a) { return a.MarkFlashMountInfoUpdate(); });
        return s;
    }
    std::vector<Step> DubbingScript() {
        std::vector<Step> s;
        auto add = [&s](std::string what, std::function<uint32_t(CS_FlashAcsr&)> run) {
            s.push_back(Step{std::move(what), std::move(run), {}, 0, 0, false});
        };
        add("mount idle", [](CS_FlashAcsr& a) {
            GRecInfo g{};
            g.avcHdContentCount = 1;
            a.UpdateGRecInfoCache(&g);
            return a.MarkFlashMountInfoUpdate();
        });
        add("dubbing start", [](CS_FlashAcsr& a) { return a.MarkDubbingStart(0, 2); });
        add("dubbing register", [](CS_FlashAcsr& a) { return a.MarkDubbingContentRegisterStart(0, 2); });
        for (int i = 0; i < 14; ++i) {
            std::string n = std::to_string(i);
            add("dubbing backup start " + n, [](CS_FlashAcsr& a) { return a.MarkDubbingBackupStart(false, 0); });
            add("dubbing backup end " + n, [i](CS_FlashAcsr& a) {
                GRecInfo g{};
                g.avcHdContentCount = 2 + i;
                a.UpdateGRecInfoCache(&g);
                return a.MarkDubbingBackupEnd();
            });
            add("dubbing register " + n, [](CS_FlashAcsr& a) { return a.MarkDubbingContentRegisterStart(0, 2); });
        }
        add("dubbing last backup start", [](CS_FlashAcsr& a) { return a.MarkDubbingBackupStart(true, 0); });
        add("dubbing last backup end", [](CS_FlashAcsr& a) { return a.MarkDubbingBackupEnd(); });
        return s;
    }
    void RunCuts(std::vector<Step> steps);
};

TEST_P(JournalPowerCut, TheJournalHoldsExactlyTheMarksWhoseWriterReturned) { RunCuts(Script()); }

TEST_P(JournalPowerCut, ADubbingThatMovesTheFileKeepsItsStepsAcrossACut) { RunCuts(DubbingScript()); }

void JournalPowerCut::RunCuts(std::vector<Step> steps) {
    const uint64_t share = GetParam();
    ASSERT_EQ(Open(0), 0u);
    // The journal nearly at the size where a base write relocates it.
    GRecInfo g{};
    ASSERT_EQ(m_acsr->UpdateGRecInfoCache(&g), 0u);
    ASSERT_NO_FATAL_FAILURE(FillBelow(35840 + 40 * 512 + 1));
    ASSERT_EQ(Restart(0), 0u);
    sim::onenand::Snapshot base = sim::onenand::snapshot();
    std::vector<Record> initial = Transaction();
    const uint32_t initialKind = m_acsr->CurMarkType();
    sim::onenand::journal_start();
    uint64_t first = sim::onenand::operations();
    bool relocated = false;
    for (Step& s : steps) {
        ASSERT_EQ(s.run(*m_acsr), 0u) << s.what;
        s.after = Transaction();
        s.kind = m_acsr->CurMarkType();
        s.end = sim::onenand::operations() - first;
        // Moved: the stream holds the current transaction and nothing older.
        uint32_t total = m_acsr->DataAcsr()->TotalSize(), held = 0;
        for (const Record& r : s.after) held += r.length;
        s.moved = total == held && s.what != "mount idle";
        if (s.moved) relocated = true;
    }
    ASSERT_TRUE(relocated) << "a base write or a dubbing step's end relocates the file";
    std::vector<sim::onenand::Op> journal = sim::onenand::journal_take();
    ASSERT_EQ(journal.size(), steps.back().end);

    for (uint64_t cut = 1; cut <= journal.size() && !HasFailure(); ++cut) {
        if (cut % kShares != share) continue;
        size_t k = 0;
        while (steps[k].end < cut) ++k;
        const std::vector<Record>& before = k == 0 ? initial : steps[k - 1].after;
        uint32_t kindBefore = k == 0 ? initialKind : steps[k - 1].kind;
        SCOPED_TRACE("a cut at operation " + std::to_string(cut) + " of " + std::to_string(journal.size()) + " (" +
                     steps[k].what + ")");
        m_acsr.reset();
        CutAt(base, journal, cut);
        Load();
        ASSERT_EQ(FlashLib::Init(), 0u);
        ASSERT_EQ(Open(0), 0u);
        std::vector<Record> now = Transaction();
        const std::vector<Record>& after = steps[k].after;
        bool asBefore = now == before, asAfter = now == after;
        // A step that moves the file and then appends its own record may be cut between the
        // two: the moved journal, its newest record still the one before the step.
        bool asMoved = steps[k].moved && now.size() + 1 == after.size() &&
                       std::equal(now.begin(), now.end(), after.begin()) && now.back().kind == kindBefore;
        ASSERT_TRUE(asBefore || asAfter || asMoved) << now.size() << " records, " << before.size()
                                                    << " before and " << after.size() << " after the step";
        uint32_t kind = asAfter ? steps[k].kind : kindBefore;
        uint32_t salvage = 9, cur = 0;
        ASSERT_EQ(m_acsr->GetSalvageInfo(&salvage, &cur), 0u);
        EXPECT_EQ(cur, kind);
        EXPECT_EQ(salvage, IsBaseMark(kind) ? SLVG_NO_NEED : SLVG_NEED);
        if (cut % 5 != 0) continue;
        // One more mark and a restart read on from what the cut left.
        ASSERT_EQ(m_acsr->MarkAVIndexFileFormatStart(), 0u);
        std::vector<Record> more = Transaction();
        ASSERT_EQ(Restart(0), 0u);
        EXPECT_EQ(Transaction(), more);
        EXPECT_EQ(Salvage(), SLVG_NEED);
    }
}

INSTANTIATE_TEST_SUITE_P(Cuts, JournalPowerCut, ::testing::Range<uint64_t>(0, kShares));

}  // namespace journal_power_cut_test
