// The repair procedure on a sandbox index: each repair kind's steps in their order over the
// reconstructor, the state word each leaves, the gates refusing a step out of its place or
// of another content type, a failed step ending the procedure, and the file state a repair
// begins with.
#include <functional>

#include "avindex/agent/tests/avi_repair_open_case.h"

namespace sdk_repair_procedure_test {

using namespace sdk_repair_case;

constexpr uint32_t kRefused = AVI_LIB_ERR_STATE;  // 4102, the gate's refusal
// These go in as the type argument of the steps; 3 and 5 in the tables below stand for a type that
// is none of the three.
constexpr uint32_t kDcf = 0, kM2ps = 1, kAvchd = 2;

// Drives one repairer through its steps and compares the state word after each call. The members
// here belong to the derived class, so a TearDown and SetUp in the middle of a test do not reset
// them; a new test starts with fresh ones.
class AviRepairProcedure : public AviRepairOpenCase {
protected:
    // The reconstructor of a repair kind made into the engine, as a rescue makes it, and
    // the repair's first state.
    void rescue(uint32_t reconstructorType, uint32_t firstState) {
        // A fatal assertion in a helper leaves only the helper: if this fails, the state below is
        // not set, but the calling test runs on and its later checks fail too.
        ASSERT_EQ(avi_sdk_NewReconstructor(static_cast<uint16_t>(setDef_.GetOwnerId()),
                                           setDef_.GetManagedContCateFlags(), '/', repairer_->prefix,
                                           reconstructorType, &acsr_),
                  0u);
        // The state word is written directly, so a test can enter a procedure at any point, as
        // with 22 in the refusal test, without running the steps before it.
        avi_repair_SetState(repairer_, firstState);
    }
    uint32_t state() { return avi_repair_GetStateValue(repairer_); }
    // One call with the result and the state word expected after it. The call is held as a
    // function because it must run only when its turn comes, in the state the step before it left.
    struct Step {
        const char* what;
        std::function<uint32_t()> call;
        uint32_t result, state;
    };
    // Runs the steps strictly in turn. The checks do not stop the loop, so one step that leaves a
    // wrong state usually makes the following ones fail as well; the first message is the one to
    // read.
    void run(const char* procedure, const std::vector<Step>& steps) {
        for (const Step& s : steps) {
            EXPECT_EQ(s.call(), s.result) << procedure << ": " << s.what;
            EXPECT_EQ(state(), s.state) << procedure << ": " << s.what;
        }
    }
    // The outputs start at 9, not 0, so that a zero written by a step can be told from an output
    // left alone; the check that count_ is 0 in the failed-step test relies on this.
    uint32_t list_ = 9, position_ = 9, count_ = 9, value_ = 9, a_ = 9, b_ = 9, c_ = 9;
    void* records_ = nullptr;
    char path_[64] = "x";
};

TEST_F(AviRepairProcedure, EachRepairKindRunsItsStepsInOrder) {
    index_files();
    // The DCF repair asks for a format: without an index made meanwhile its loads find
    // nothing and the transit into the consistency mode fails, leaving the state.
    struct Kind {
        const char* name;
        // The reconstructor kind for rescue(), the state before step 88, the content type and the
        // restore argument of step 88. Expected states are mostly counted from first: for MPEG-2
        // PS 19 gives 20 after step 88, 21 after 79 and 22 after 81.
        uint32_t reconstructor, first, type, restore;
        uint32_t fileState;
        bool formatted;
    } kinds[] = {
        {"MPEG-2 PS", 3, 19, kM2ps, 0, CS_AviFileState::NORMAL, false},
        {"DCF", 5, 32, kDcf, 0, CS_AviFileState::NEED_FORMAT, false},
        {"DCF, the index formatted", 5, 32, kDcf, 0, CS_AviFileState::NEED_FORMAT, true},
        {"AVCHD", 1, 4, kAvchd, 3, CS_AviFileState::NORMAL, false},
    };
    for (const Kind& k : kinds) {
        // The address tells the first row from the others, which works because k is a reference
        // into kinds. The framework has already set up the fixture for the first row and will tear
        // down the last one, so only the rows after the first do both by hand.
        if (&k != &kinds[0]) {  // a repairer of its own for each kind
            TearDown();
            SetUp();
            index_files();
        }
        rescue(k.reconstructor, k.first);
        // The lambdas capture t by reference; they are built and run inside this pass of the loop,
        // so it outlives them.
        const uint32_t t = k.type;
        ASSERT_EQ(avi_repair_SetRepairFileState(repairer_, t, k.restore), 0u) << k.name;
        EXPECT_EQ(state_.GetState(), k.fileState) << k.name;
        EXPECT_EQ(state(), k.first + 1) << k.name;
        // Stands in for the index being formatted between step 88 and the first load. It comes
        // after the check above, which still has to see NEED_FORMAT.
        if (k.formatted) state_.SetState(CS_AviFileState::NORMAL);
        // The pattern of a load: begin moves the state on by one, run leaves it and may be
        // repeated, end moves it on again. All kinds share these four steps, ending in first + 3.
        std::vector<Step> steps = {
            {"79", [&] { return avi_repair_BeginAviContentLoad(repairer_, t, &list_); }, 0, k.first + 2},
            {"80", [&] { return avi_repair_RunAviContentLoad(repairer_, 100, &position_); }, 0, k.first + 2},
            {"80 again", [&] { return avi_repair_RunAviContentLoad(repairer_, 100, &position_); }, 0, k.first + 2},
            {"81", [&] { return avi_repair_EndAviContentLoad(repairer_); }, 0, k.first + 3},
        };
        if (t == kAvchd) {
            // The AVCHD states are written out, since this branch serves one kind only: the shared
            // steps end in 4 + 3 = 7 and step 85 moves to 8. The word does not always rise by one,
            // as 27 takes it from 9 to 11 and 38 from 14 to 17. The last entry shows that
            // registration can begin again from 18, going back to 17.
            const std::vector<Step> avchd = {
                {"85", [&] { return avi_repair_BeginRealMplsLoad(repairer_, 0, &records_); }, 0, 8},
                {"86", [&] { return avi_repair_RunRealMplsLoad(repairer_, 10, &position_); }, 0, 8},
                {"87", [&] { return avi_repair_EndRealMplsLoad(repairer_); }, 0, 9},
                {"27", [&] { return avi_repair_BeginAviAvcHdCompare(repairer_, &count_); }, 0, 11},
                {"28", [&] { return avi_repair_RunAviAvcHdCompare(repairer_, 10, &position_); }, 0, 11},
                {"29", [&] { return avi_repair_EndAviAvcHdCompare(repairer_); }, 0, 12},
                {"30", [&] { return avi_repair_BeginRealAvcHdCompare(repairer_, &count_); }, 0, 13},
                {"32", [&] { return avi_repair_EndRealAvcHdCompare(repairer_); }, 0, 14},
                {"38", [&] { return avi_repair_BeginRegister(repairer_, t, &count_); }, 0, 17},
                {"44", [&] { return avi_repair_EndRegister(repairer_); }, 0, 18},
                {"38 again", [&] { return avi_repair_BeginRegister(repairer_, t, &count_); }, 0, 17},
            };
            steps.insert(steps.end(), avchd.begin(), avchd.end());
        } else if (t == kDcf && !k.formatted) {
            // Begin and end of the real load still succeed, 35 to 36 to 37. Step 89 then fails and
            // leaves 37, so step 91 is refused, because it needs the state a successful 89 leaves,
            // 39 for DCF.
            const std::vector<Step> dcf = {
                {"82", [&] { return avi_repair_BeginRealContentLoad(repairer_, t); }, 0, 36},
                {"83", [&] { return avi_repair_RunRealContentLoad(repairer_, 100, &count_); }, 0, 36},
                {"84", [&] { return avi_repair_EndRealContentLoad(repairer_); }, 0, 37},
                {"89", [&] { return avi_repair_BeginRealContentCompare(repairer_, t, &count_); }, 0x8006, 37},
                {"91", [&] { return avi_repair_EndRealContentCompare(repairer_); }, kRefused, 37},
            };
            steps.insert(steps.end(), dcf.begin(), dcf.end());
        } else {
            // MPEG-2 PS and the formatted DCF repair take the same steps at a fixed distance of
            // 13. From 22 the states are 23, 24, 26, 27, 30, 31; from 35 they are 36, 37, 39, 40,
            // 43, 44. Step 90 is left out here; the failed-step test shows it ending the procedure
            // when the count is 0.
            const uint32_t base = k.first + 3;  // 22 or 35
            const std::vector<Step> real = {
                {"82", [&] { return avi_repair_BeginRealContentLoad(repairer_, t); }, 0, base + 1},
                {"83", [&] { return avi_repair_RunRealContentLoad(repairer_, 100, &count_); }, 0, base + 1},
                {"84", [&] { return avi_repair_EndRealContentLoad(repairer_); }, 0, base + 2},
                {"89", [&] { return avi_repair_BeginRealContentCompare(repairer_, t, &count_); }, 0, base + 4},
                {"91", [&] { return avi_repair_EndRealContentCompare(repairer_); }, 0, base + 5},
                {"38", [&] { return avi_repair_BeginRegister(repairer_, t, &count_); }, 0, base + 8},
                {"44", [&] { return avi_repair_EndRegister(repairer_); }, 0, base + 9},
            };
            steps.insert(steps.end(), real.begin(), real.end());
        }
        run(k.name, steps);
    }
}

TEST_F(AviRepairProcedure, AStepOutOfItsPlaceOrOfAnotherTypeIsRefusedAndLeavesTheState) {
    index_files();
    // The reconstructor exists throughout the table, so its absence cannot be behind a refusal.
    // The state 22 given here is replaced before each case.
    rescue(3, 22);
    struct {
        const char* what;
        uint32_t state;
        // Deferred, because the loop has to set the state of the case before the call. Each state
        // is one the step does not accept for its type: 82 for DCF needs 35 and not 22, 27 needs 9
        // and not 8, 90 needs 26 and not 24.
        std::function<uint32_t()> call;
    } cases[] = {
        // AVCHD loads its files by the play-list steps, not by the real content load.
        {"82 for AVCHD after the MPEG-2 PS load", 22, [&] { return avi_repair_BeginRealContentLoad(repairer_, kAvchd); }},
        {"82 for AVCHD after the DCF load", 35, [&] { return avi_repair_BeginRealContentLoad(repairer_, kAvchd); }},
        {"82 for DCF in the MPEG-2 PS procedure", 22, [&] { return avi_repair_BeginRealContentLoad(repairer_, kDcf); }},
        {"82 of another type", 22, [&] { return avi_repair_BeginRealContentLoad(repairer_, 3); }},
        {"89 for DCF in state 24", 24, [&] { return avi_repair_BeginRealContentCompare(repairer_, kDcf, &count_); }},
        {"81 before 79", 20, [&] { return avi_repair_EndAviContentLoad(repairer_); }},
        {"85 in the MPEG-2 PS procedure", 22, [&] { return avi_repair_BeginRealMplsLoad(repairer_, 0, &records_); }},
        {"27 before the play lists are loaded", 8, [&] { return avi_repair_BeginAviAvcHdCompare(repairer_, &count_); }},
        {"90 before 89", 24, [&] {
             const avi_DateTime d{540, 2024, 3, 1, 9, 0, 0};
             return avi_repair_RunRealContentCompare(repairer_, 0, &d);
         }},
        {"44 before 38", 29, [&] { return avi_repair_EndRegister(repairer_); }},
        {"88 once the repair has begun", 20, [&] { return avi_repair_SetRepairFileState(repairer_, kM2ps, 0); }},
        {"a step after the procedure ended", 0, [&] { return avi_repair_RunAviContentLoad(repairer_, 1, &position_); }},
    };
    for (const auto& c : cases) {
        // Set anew for each case, so the cases do not depend on their order and a state changed by
        // one cannot reach the next.
        avi_repair_SetState(repairer_, c.state);
        EXPECT_EQ(c.call(), kRefused) << c.what;
        EXPECT_EQ(state(), c.state) << c.what;
    }
    // 89 for MPEG-2 PS in state 24 passes the gate; a transit that fails (here without a
    // reconstructor) leaves the state as it was.
    avi_repair_SetState(repairer_, 24);
    avi_sdk_DeleteReconstructor(&acsr_);
    // Any result but the refusal passes here, even 0; the state check below rules out success,
    // which would have moved 24 to 26.
    EXPECT_NE(avi_repair_BeginRealContentCompare(repairer_, kM2ps, &count_), kRefused);
    EXPECT_EQ(state(), 24u);
}

TEST_F(AviRepairProcedure, AFailedStepEndsTheProcedureAndTheNextStepIsRefused) {
    index_files();
    rescue(3, 19);
    ASSERT_EQ(avi_repair_SetRepairFileState(repairer_, kM2ps, 0), 0u);
    ASSERT_EQ(avi_repair_BeginAviContentLoad(repairer_, kM2ps, &list_), 0u);
    ASSERT_EQ(state(), 21u);
    // The original the file state selects is gone: the open fails and ends the procedure.
    ASSERT_EQ(avi_man_CloseAviFiles(manager()), 0u);
    // The files are closed first so that the load has to open the original again. On POSIX systems
    // a file removed while open stays readable through its handle, and the load could then still
    // succeed.
    std::filesystem::remove(orig_path());
    EXPECT_NE(avi_repair_RunAviContentLoad(repairer_, 100, &position_), 0u);
    // A failure while running clears the state to 0, whereas a refusal by the gate keeps it. Had
    // the load gone through, the word would still be 21 and step 81 would be accepted.
    EXPECT_EQ(state(), 0u);
    EXPECT_EQ(avi_repair_EndAviContentLoad(repairer_), kRefused);
    EXPECT_EQ(state(), 0u);
    // A reconstructor's failure does the same: a comparison run with nothing to compare.
    TearDown();
    // The first half removed the original, so the second needs a new sandbox, index and repairer.
    SetUp();
    index_files();
    rescue(3, 19);
    ASSERT_EQ(avi_repair_SetRepairFileState(repairer_, kM2ps, 0), 0u);
    ASSERT_EQ(avi_repair_BeginAviContentLoad(repairer_, kM2ps, &list_), 0u);
    // A load may be ended without a run between begin and end. The states go 21, 22, 23, 24 and
    // then 26 after step 89.
    ASSERT_EQ(avi_repair_EndAviContentLoad(repairer_), 0u);
    ASSERT_EQ(avi_repair_BeginRealContentLoad(repairer_, kM2ps), 0u);
    ASSERT_EQ(avi_repair_EndRealContentLoad(repairer_), 0u);
    ASSERT_EQ(avi_repair_BeginRealContentCompare(repairer_, kM2ps, &count_), 0u);
    ASSERT_EQ(state(), 26u);
    // count_ was still 9 before step 89, so this proves that the step wrote a zero.
    ASSERT_EQ(count_, 0u);
    const avi_DateTime d{540, 2024, 3, 1, 9, 0, 0};
    EXPECT_NE(avi_repair_RunRealContentCompare(repairer_, 0, &d), 0u);
    EXPECT_EQ(state(), 0u);
    EXPECT_EQ(avi_repair_EndRealContentCompare(repairer_), kRefused);
}

TEST_F(AviRepairProcedure, TheFileStateARepairBeginsWith) {
    struct {
        // Where result is 0, next is first + 1; where step 88 refuses the restore kind, next
        // equals first. The DCF row passes 7 as its restore kind and still succeeds, so that
        // argument matters only for AVCHD, where 1 to 3 are accepted and 0 and 4 are not.
        uint32_t first, type, restore, result, fileState, next;
    } cases[] = {
        {19, kM2ps, 0, 0, CS_AviFileState::NORMAL, 20},
        {32, kDcf, 7, 0, CS_AviFileState::NEED_FORMAT, 33},
        {4, kAvchd, 1, 0, CS_AviFileState::NEED_ORIGINAL_RESTORE, 5},
        {4, kAvchd, 2, 0, CS_AviFileState::NEED_BACKUP_RESTORE, 5},
        {4, kAvchd, 3, 0, CS_AviFileState::NORMAL, 5},
        // An AVCHD repair without a restore kind of its own: refused, nothing changed.
        {4, kAvchd, 0, AVI_ERR_INTERNAL, CS_AviFileState::UNKNOWN, 4},
        {4, kAvchd, 4, AVI_ERR_INTERNAL, CS_AviFileState::UNKNOWN, 4},
        // Another content type leaves the file state; the state moves on all the same.
        {19, 5, 0, 0, CS_AviFileState::UNKNOWN, 20},
    };
    for (const auto& c : cases) {
        // UNKNOWN is a value none of the successful known types leaves behind, so finding it
        // afterwards means the step did not touch the file state.
        state_.SetState(CS_AviFileState::UNKNOWN);
        avi_repair_SetState(repairer_, c.first);
        EXPECT_EQ(avi_repair_SetRepairFileState(repairer_, c.type, c.restore), c.result) << c.type << "/" << c.restore;
        EXPECT_EQ(state_.GetState(), c.fileState) << c.type << "/" << c.restore;
        EXPECT_EQ(state(), c.next) << c.type << "/" << c.restore;
    }
}

TEST_F(AviRepairProcedure, TheSmallMembersAndAMissingRepairer) {
    avi_repair_SetState(repairer_, 13);
    EXPECT_EQ(avi_repair_GetStateValue(repairer_), 13u);
    // A null repairer reads as 0, the same word an ended procedure has, so the value alone does
    // not tell the two apart.
    EXPECT_EQ(avi_repair_GetStateValue(nullptr), 0u);
    EXPECT_EQ(avi_repair_StoreValue(repairer_, 0x1234), 0u);
    EXPECT_EQ(repairer_->storedValue, 0x1234u);
    EXPECT_EQ(avi_repair_CheckEngineState(repairer_), 0u);
    uint32_t status = 9, kind = 9;
    EXPECT_EQ(avi_repair_GetStatus(repairer_, &status, &kind), 0u);
    uint32_t s = 0, k = 0;
    // Reads the same status object directly, to compare with what the repairer's own query passed
    // on.
    ASSERT_EQ(avi_status_GetAviStatus(repairer_->status, &s, &k), 0u);
    EXPECT_EQ(status, s);
    EXPECT_EQ(kind, k);
    EXPECT_EQ(avi_repair_SetMediumState(repairer_, 1), 0u);
    // The queries in any state: without a reconstructor their failure comes back; the MPLS
    // comparison's result leaves the state even then.
    avi_sdk_DeleteReconstructor(&acsr_);
    uint32_t indexDiff = 9, fileDiff = 9;
    // This query has to come before the content count: it keeps state 13, while the failing count
    // below clears the word to 0. The 0 in indexDiff, which started at 9, shows that the output is
    // written even on failure.
    EXPECT_NE(avi_repair_GetMplsFileInfo(repairer_, &indexDiff, &fileDiff), 0u);
    EXPECT_EQ(indexDiff, 0u);
    EXPECT_EQ(state(), 13u);
    EXPECT_NE(avi_repair_GetRealContentCount(repairer_, kM2ps, &value_, &count_), 0u);
    EXPECT_EQ(state(), 0u) << "a failed query ends the procedure";

    const avi_DateTime d{};
    struct {
        const char* what;
        // Holds a result, not a function: the calls are made while the table is being filled, and
        // the loop at the end only compares. The null check must come before the gate, since there
        // is no state to read, so the answer is AVI_ERR_NULL_HANDLE and not kRefused. Rows 31 and
        // consistency time pass null for further pointers too and must give the same answer.
        uint32_t result;
    } nulls[] = {
        {"88", avi_repair_SetRepairFileState(nullptr, 0, 0)},
        {"79", avi_repair_BeginAviContentLoad(nullptr, 0, &list_)},
        {"80", avi_repair_RunAviContentLoad(nullptr, 0, &position_)},
        {"81", avi_repair_EndAviContentLoad(nullptr)},
        {"85", avi_repair_BeginRealMplsLoad(nullptr, 0, &records_)},
        {"86", avi_repair_RunRealMplsLoad(nullptr, 0, &position_)},
        {"87", avi_repair_EndRealMplsLoad(nullptr)},
        {"82", avi_repair_BeginRealContentLoad(nullptr, 0)},
        {"83", avi_repair_RunRealContentLoad(nullptr, 0, &count_)},
        {"84", avi_repair_EndRealContentLoad(nullptr)},
        {"27", avi_repair_BeginAviAvcHdCompare(nullptr, &count_)},
        {"28", avi_repair_RunAviAvcHdCompare(nullptr, 0, &position_)},
        {"29", avi_repair_EndAviAvcHdCompare(nullptr)},
        {"30", avi_repair_BeginRealAvcHdCompare(nullptr, &count_)},
        {"31", avi_repair_RunRealAvcHdCompare(nullptr, nullptr, &d, &d, 0, nullptr)},
        {"32", avi_repair_EndRealAvcHdCompare(nullptr)},
        {"89", avi_repair_BeginRealContentCompare(nullptr, 0, &count_)},
        {"90", avi_repair_RunRealContentCompare(nullptr, 0, &d)},
        {"91", avi_repair_EndRealContentCompare(nullptr)},
        {"26", avi_repair_GetMplsFileInfo(nullptr, &a_, &b_)},
        {"33", avi_repair_GetRealContentCount(nullptr, 0, &value_, &count_)},
        {"34", avi_repair_GetContentInfo(nullptr, 0, &list_, &count_)},
        {"38", avi_repair_BeginRegister(nullptr, 0, &count_)},
        {"39", avi_repair_GetNextAvcHdContentId(nullptr, &a_, &b_, &c_)},
        {"40", avi_repair_GetNextRegFilePath(nullptr, sizeof path_, path_)},
        {"44", avi_repair_EndRegister(nullptr)},
        {"consistency time", avi_repair_GetConsistencyTime(nullptr, 0, 0, 0, 0, 0, nullptr, nullptr)},
        {"92", avi_repair_StoreValue(nullptr, 1)},
        {"101", avi_repair_CheckEngineState(nullptr)},
        {"medium state", avi_repair_SetMediumState(nullptr, 0)},
        {"status", avi_repair_GetStatus(nullptr, &a_, &b_)},
    };
    for (const auto& n : nulls) EXPECT_EQ(n.result, AVI_ERR_NULL_HANDLE) << n.what;
}

}  // namespace sdk_repair_procedure_test
