// The repairer's removal steps on a sandbox index: begun after the comparison of each repair
// kind, run and ended in their order with the state word each leaves and the registration
// after them; a step out of its place or of another type refused; the watched contents
// that name another index or are not watched left out; the content questions the removal
// asks of the open index.
#include <functional>

#include "avindex/agent/tests/avi_repair_open_case.h"

namespace sdk_repair_removal_test {

using namespace sdk_repair_case;

// Takes the repairer through load, comparison and removal for three content types and checks the
// state number after each removal step. The fixture's compared() does everything up to the end of
// the comparison, and the tests go on with begin, run, end and the start of registration. The
// steps are tied together by the repairer's state word: a call is accepted only in its own state,
// so the order of calls matters. In the sandbox index the contents have their files, so removal
// finds nothing to do, and the tests watch states, cleared outputs and refusals.
constexpr uint32_t kRefused = AVI_LIB_ERR_STATE;  // 4102, the gate's refusal
constexpr uint32_t kDcf = 0, kM2ps = 1, kAvchd = 2;

// Brings the repairer to the point where removal may begin. value_ and records_ only receive
// outputs that the preparing calls ask for; the tests do not look at them.
class AviRepairRemoval : public AviRepairOpenCase {
protected:
    // Makes the reconstructor for one procedure and then sets that procedure's first state
    // directly, so the steps that would normally lead there need not be run.
    void rescue(uint32_t reconstructorType, uint32_t firstState) {
        ASSERT_EQ(avi_sdk_NewReconstructor(static_cast<uint16_t>(setDef_.GetOwnerId()),
                                           setDef_.GetManagedContCateFlags(), '/', repairer_->prefix,
                                           reconstructorType, &acsr_),
                  0u);
        avi_repair_SetState(repairer_, firstState);
    }
    uint32_t state() { return avi_repair_GetStateValue(repairer_); }
    // The procedure of a content type run up to its comparison's end.
    void compared(uint32_t type) {
        index_files();
        // Content types and reconstructor types are numbered differently. For kM2ps, content type
        // 1, this gives reconstructor 3 and first state 19; AVCHD gets 1 and 4, and DCF 5 and 32.
        const uint32_t reconstructor = type == kAvchd ? 1 : type == kM2ps ? 3 : 5;
        const uint32_t first = type == kAvchd ? 4 : type == kM2ps ? 19 : 32;
        rescue(reconstructor, first);
        ASSERT_EQ(avi_repair_SetRepairFileState(repairer_, type, type == kAvchd ? 3 : 0), 0u);
        if (type == kDcf) state_.SetState(CS_AviFileState::NORMAL);  // an index there all the same
        ASSERT_EQ(avi_repair_BeginAviContentLoad(repairer_, type, &value_), 0u);
        ASSERT_EQ(avi_repair_RunAviContentLoad(repairer_, 100, &value_), 0u);
        ASSERT_EQ(avi_repair_EndAviContentLoad(repairer_), 0u);
        // AVCHD takes its own path after the content load, with three begin and end pairs where
        // the other types have two. The pairs must stay in this order, since each step relies on
        // the state left by the one before.
        if (type == kAvchd) {
            ASSERT_EQ(avi_repair_BeginRealMplsLoad(repairer_, 0, &records_), 0u);
            ASSERT_EQ(avi_repair_EndRealMplsLoad(repairer_), 0u);
            ASSERT_EQ(avi_repair_BeginAviAvcHdCompare(repairer_, &value_), 0u);
            ASSERT_EQ(avi_repair_EndAviAvcHdCompare(repairer_), 0u);
            ASSERT_EQ(avi_repair_BeginRealAvcHdCompare(repairer_, &value_), 0u);
            ASSERT_EQ(avi_repair_EndRealAvcHdCompare(repairer_), 0u);
        } else {
            ASSERT_EQ(avi_repair_BeginRealContentLoad(repairer_, type), 0u);
            ASSERT_EQ(avi_repair_EndRealContentLoad(repairer_), 0u);
            ASSERT_EQ(avi_repair_BeginRealContentCompare(repairer_, type, &value_), 0u);
            ASSERT_EQ(avi_repair_EndRealContentCompare(repairer_), 0u);
        }
    }
    uint32_t value_ = 9;
    void* records_ = nullptr;
};

TEST_F(AviRepairRemoval, EachRepairKindRemovesBetweenItsComparisonAndItsRegistration) {
    const struct {
        const char* name;
        // The four states of a kind follow one another. For MPEG-2 PS the comparison ends in 27,
        // begin moves to 28, end to 29 and the start of registration to 30.
        uint32_t type, compared, begun, ended, registering;
    } kinds[] = {
        {"MPEG-2 PS", kM2ps, 27, 28, 29, 30},
        {"DCF", kDcf, 40, 41, 42, 43},
        {"AVCHD", kAvchd, 14, 15, 16, 17},
    };
    for (const auto& k : kinds) {
        // The first kind uses the fixture as the framework set it up. Each later one gets a fresh
        // index and repairer, so that nothing from the previous procedure carries over.
        if (&k != &kinds[0]) {
            TearDown();
            SetUp();
        }
        compared(k.type);
        // A failed ASSERT inside compared() leaves only that helper, so this check is what stops
        // the test when the preparation did not reach its end.
        ASSERT_EQ(state(), k.compared) << k.name;
        uint32_t done = 9, type = 9;
        EXPECT_EQ(avi_repair_RunRemove(repairer_, 10, &done), kRefused) << k.name << ": not begun";
        // Even a refused run writes its output: done was 9 before the call.
        EXPECT_EQ(done, 0u);
        uint32_t listed = 9;
        // Two slots for watched contents, both empty, so this test removes without watching any.
        const void* none[2] = {nullptr, nullptr};
        ASSERT_EQ(avi_repair_BeginRemove(repairer_, k.type, none, &listed), 0u) << k.name;
        EXPECT_EQ(listed, 0u) << k.name << ": every indexed content has its file";
        EXPECT_EQ(state(), k.begun) << k.name;
        // The first begin has moved the state on, from 27 to 28 for MPEG-2 PS, so the same call no
        // longer fits its place.
        EXPECT_EQ(avi_repair_BeginRemove(repairer_, k.type, none, &listed), kRefused) << k.name << ": begun once";
        ASSERT_EQ(avi_repair_RunRemove(repairer_, 10, &done), 0u) << k.name;
        EXPECT_EQ(done, 0u);
        // Run does not advance the state; only the end step does.
        EXPECT_EQ(state(), k.begun) << k.name;
        EXPECT_EQ(repairer_->modificationState, 0u) << k.name << ": nothing removed, nothing to flush";
        avi_RemovalReport reports[2];
        // The fill makes sure that the zeros checked below were written by the end step, which has
        // to clear both reports when no content was watched.
        std::memset(reports, 0xAB, sizeof reports);
        void* out[2] = {&reports[0], &reports[1]};
        ASSERT_EQ(avi_repair_EndRemove(repairer_, &type, out), 0u) << k.name;
        // The end step takes no type as input; it hands back the one that begin was given.
        EXPECT_EQ(type, k.type) << k.name;
        EXPECT_EQ(state(), k.ended) << k.name;
        for (const avi_RemovalReport& r : reports) {
            EXPECT_EQ(r.found, 0u) << k.name;
            EXPECT_EQ(r.entry, 0u) << k.name;
        }
        uint32_t count = 9;
        EXPECT_EQ(avi_repair_BeginRegister(repairer_, k.type, &count), 0u) << k.name;
        EXPECT_EQ(state(), k.registering) << k.name;
    }
}

TEST_F(AviRepairRemoval, AStepOutOfItsPlaceOrOfAnotherTypeIsRefusedAndLeavesTheState) {
    index_files();
    rescue(3, 19);
    uint32_t n = 9, type = 9;
    const void* none[2] = {nullptr, nullptr};
    const struct {
        const char* what;
        uint32_t state;
        // The lambdas capture by reference and run only when called, after the loop has set the
        // state for their case.
        std::function<uint32_t()> call;
    } cases[] = {
        {"35 before the comparison", 23, [&] { return avi_repair_BeginRemove(repairer_, kM2ps, none, &n); }},
        {"35 for AVCHD in the MPEG-2 PS procedure", 27, [&] { return avi_repair_BeginRemove(repairer_, kAvchd, none, &n); }},
        {"35 of another type", 27, [&] { return avi_repair_BeginRemove(repairer_, 3, none, &n); }},
        {"36 after the end", 29, [&] { return avi_repair_RunRemove(repairer_, 1, &n); }},
        {"37 before 35", 27, [&] { return avi_repair_EndRemove(repairer_, &type, nullptr); }},
    };
    for (const auto& c : cases) {
        avi_repair_SetState(repairer_, c.state);
        // State 27 is where MPEG-2 PS removal may begin, so the two begin cases with that state
        // are refused for their type alone, and the case with 23 for its state alone.
        EXPECT_EQ(c.call(), kRefused) << c.what;
        EXPECT_EQ(state(), c.state) << c.what;
    }
    // A null repairer is told apart from a wrong state by its own code.
    EXPECT_EQ(avi_repair_BeginRemove(nullptr, kM2ps, none, &n), AVI_ERR_NULL_HANDLE);
    EXPECT_EQ(avi_repair_RunRemove(nullptr, 1, &n), AVI_ERR_NULL_HANDLE);
    EXPECT_EQ(avi_repair_EndRemove(nullptr, &type, nullptr), AVI_ERR_NULL_HANDLE);
}

TEST_F(AviRepairRemoval, TheLastMovieQuestionsCompareTheIndexsNameAndAreNotAskedWithoutTheFlag) {
    compared(kM2ps);
    uint8_t last[16] = {};
    ASSERT_EQ(avi_sdk_GetLastMovieFileName(&acsr_, last), 0u);
    uint8_t result = 9;
    EXPECT_EQ(avi_repair_IsLastMovieFileName(repairer_, last, 1, &result), 0u);
    EXPECT_EQ(result, 1);
    uint8_t other[16];
    std::memcpy(other, last, sizeof other);
    // XOR with a nonzero value is certain to change the byte. As it is the last of the 16, a
    // comparison that stopped short would take the two names for equal.
    other[15] ^= 0x5A;
    EXPECT_EQ(avi_repair_IsLastMovieFileName(repairer_, other, 1, &result), 0u);
    EXPECT_EQ(result, 0);
    result = 9;
    EXPECT_EQ(avi_repair_IsLastMovieFileName(repairer_, nullptr, 0, &result), 0u) << "not watched: nothing read";
    EXPECT_EQ(result, 0);
    const avi_DateTime when{540, 2024, 3, 1, 9, 0, 0};
    result = 9;
    // The three calls each spoil one condition and keep the others: first the name, then the entry
    // with 6 against 5, then the watched flag with 0.
    EXPECT_EQ(avi_repair_IsLastMovieContent(repairer_, 5, other, 1, 5, 0, 0, 0, &when, 0, &result), 0u);
    EXPECT_EQ(result, 0) << "another index's name";
    EXPECT_EQ(avi_repair_IsLastMovieContent(repairer_, 5, last, 1, 6, 0, 0, 0, &when, 0, &result), 0u);
    EXPECT_EQ(result, 0) << "another entry";
    EXPECT_EQ(avi_repair_IsLastMovieContent(repairer_, 5, last, 0, 5, 0, 0, 0, &when, 0, &result), 0u);
    EXPECT_EQ(result, 0) << "not watched";
    // A watched content of another index is not looked for in the deletion list.
    avi_WatchedContent watched{other, 1, 5, 0, 0, &when, 0};
    const void* slots[2] = {&watched, nullptr};
    uint32_t listed = 9;
    // The questions above have not moved the state, so removal can still begin here. The call
    // succeeds although the watched name is foreign; the slot is just left empty.
    ASSERT_EQ(avi_repair_BeginRemove(repairer_, kM2ps, slots, &listed), 0u);
    EXPECT_EQ(repairer_->watchedSlotEntry[0], 0u);
    EXPECT_EQ(repairer_->watchedSlotFlag[0], 0);
    // The index's root folder has no zone of its own: the repairer's default.
    int16_t zone = 1;
    qmf_AviEntryId root = 0;
    ASSERT_EQ(avi_sdk_GetRootEntry(&acsr_, &root), 0u);
    EXPECT_EQ(avi_repair_GetEntryTimeZone(repairer_, root, &zone), 0u);
    // The default is read from the repairer, so the test does not depend on which zone the fixture
    // configures.
    EXPECT_EQ(zone, repairer_->defaultTimeZone);
}

}  // namespace sdk_repair_removal_test
