// The screen states the scenario verbs read are the camera's own: each is a state of the
// table its screen dispatches on, so that a renumbering of the camera's tables fails here
// instead of leaving the verbs waiting for a state that never comes.
#include <gtest/gtest.h>

#include <set>

#include "app/core/app/app_evth.h"
#include "app/ui/rec/rec.h"
#include "sim/companion/screens.h"

namespace {

std::set<int> states_of(const EvthStateRow* table) {
    std::set<int> states;
    for (const EvthStateRow* row = table; row != nullptr && row->state != 0; ++row) states.insert(int(row->state));
    return states;
}

template <int N>
void expect_all_in(const int (&wanted)[N], const std::set<int>& table, const char* what) {
    for (int state : wanted) EXPECT_TRUE(table.count(state) != 0) << what << " has no state " << state;
}

TEST(ScreenStates, EveryStateTheVerbsReadIsOneOfTheCamerasTables) {
    EXPECT_EQ(sim::screens::kTop, APP_TYPE_TOP);
    EXPECT_EQ(sim::screens::kRec, APP_TYPE_REC);
    EXPECT_EQ(sim::screens::kRepair, APP_TYPE_REPAIR);

    const std::set<int> top = states_of(evth_TopStates());
    expect_all_in({sim::screens::kTopRecording, sim::screens::kTopRepair, sim::screens::kTopChanging}, top,
                  "the top screen");

    // The recording screen's states come from its live view's table and its movie's.
    std::set<int> rec = states_of(evth_RecStates());
    const std::set<int> movie = states_of(evth_MovieRecStates());
    expect_all_in({sim::screens::kRecReady}, rec, "the live view");
    expect_all_in({392}, rec, "the live view");
    for (const auto& pair : sim::screens::kRecDrawIdle) expect_all_in({pair[0], pair[1]}, rec, "the recording screen");
    expect_all_in(sim::screens::kMovieRecording, movie, "the movie screen");
    expect_all_in(sim::screens::kMovieStates, movie, "the movie screen");
    rec.insert(movie.begin(), movie.end());
    expect_all_in(sim::screens::kMovieStarting, rec, "the recording screen");

    const std::set<int> repair = states_of(evth_RepairStates());
    expect_all_in(sim::screens::kRepairQuestions, repair, "the repair screen");
    expect_all_in(sim::screens::kRepairTimed, repair, "the repair screen");
}

// A state both waits for SET and times out on its own is read one way only.
TEST(ScreenStates, ARepairStateIsAQuestionOrATimedDialogNotBoth) {
    for (int state : sim::screens::kRepairTimed) EXPECT_FALSE(sim::screens::one_of(state, sim::screens::kRepairQuestions)) << state;
}

}  // namespace
