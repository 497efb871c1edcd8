// The faults the simulated hardware injects: the fault lists a run takes, the streams each
// kind draws from its seed, and what a struck fault does to the card slots' transfers.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/sys/sys.h"
#include "sim/cardslot/cardslot.h"
#include "sim/faults/faults.h"
#include "sim/scenario/scenario.h"
#include "sim/testkit/testkit.h"

namespace {

using sim::FaultKind;

// Every case starts and ends with every kind off and the default seed.
class Faults : public ::testing::Test {
protected:
    // The kinds' rates and streams belong to the process, not to the fixture, so they would pass
    // from one case to the next.
    void SetUp() override { sim::faults_reset(); }
    void TearDown() override {
        // The two variables go as well: setenv changes the whole process, and a later case that
        // reads the environment would take this one's list.
        sim::faults_reset();
        ::unsetenv("CAMERA_FAULTS");
        ::unsetenv("CAMERA_SEED");
    }
    // The outcomes of `n` events of `kind`, as a string of 0 and 1.
    static std::string draws(FaultKind kind, int n) {
        // Each draw is a real event that moves the kind's stream on, so a second call continues
        // where the first stopped. To compare two runs, give the seed again between them.
        std::string out;
        for (int i = 0; i < n; ++i) out += sim::fault_strikes(kind) ? '1' : '0';
        return out;
    }
};

TEST_F(Faults, AFaultListIsTakenWholeOrRefusedWithItsReason) {
    // The reason is matched as a substring, so the wording around it may change without touching
    // the table.
    struct Row {
        const char* spec;
        const char* refusal;  // a part of the reason; null: taken
    } rows[] = {
        {"", nullptr},
        {"none", nullptr},
        {"all", nullptr},
        {"all=0.5", nullptr},
        {"card-write-fail=0.02,slow-card=0.1", nullptr},
        {"slow-card=0.1:40", nullptr},
        {"companion-late=1:5000", nullptr},
        {"usb-disconnect=0,flash-program-fail=1", nullptr},
        {"card-write-fail", "needs a rate"},
        {"card-write-fail=1.5", "is not 0 to 1"},
        {"card-write-fail=-0.1", "is not 0 to 1"},
        {"card-write-fail=x", "is not 0 to 1"},
        {"card-write-fail=0.1:30", "takes no MAX"},
        {"slow-card=0.1:0", "is not 1 to 60000"},
        {"cosmic-ray=0.1", "unknown fault kind \"cosmic-ray\""},
        {"slow-card=0.1,,card-read-error=0.1", "an empty item"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.spec);
        // Needed for each row: a taken row such as "all" leaves SlowCard on, and the fifty zeros
        // expected after a refusal hold only from the off state.
        sim::faults_reset();
        const std::string why = sim::faults_configure(row.spec);
        if (row.refusal == nullptr) {
            EXPECT_EQ(why, "");
        } else {
            // In the last row the item before the empty one is valid, so the draws below also
            // catch a list applied item by item. At a rate of 0.1 fifty events all miss with a
            // chance of only about 0.5% (0.9 to the 50th).
            EXPECT_NE(why.find(row.refusal), std::string::npos) << why;
            // A refused list changes nothing: every kind stays off.
            EXPECT_EQ(draws(FaultKind::SlowCard, 50), std::string(50, '0'));
        }
    }
}

// The same seed gives the same strikes, another seed others; a kind's strikes do not depend
// on whether another kind is on, nor on how often the other kind drew.
TEST_F(Faults, EachKindDrawsItsOwnStreamFromTheSeed) {
    sim::faults_seed(1234);
    ASSERT_EQ(sim::faults_configure("card-write-fail=0.3"), "");
    // 200 events at 0.3 give about 60 strikes. Both outcomes must occur, or the comparisons that
    // follow could hold for a constant stream.
    const std::string first = draws(FaultKind::CardWriteFail, 200);
    EXPECT_NE(first.find('1'), std::string::npos);
    EXPECT_NE(first.find('0'), std::string::npos);

    // The seed is given again so that this run starts where the first did and not at event 201.
    sim::faults_seed(1234);
    ASSERT_EQ(sim::faults_configure("card-write-fail=0.3,card-read-error=0.5"), "");
    std::string again;
    // With one stream shared by both kinds, the two read events in each turn would leave the write
    // kind draws 1, 4, 7 and so on, and the strings would differ.
    for (int i = 0; i < 200; ++i) {
        again += sim::fault_strikes(FaultKind::CardWriteFail) ? '1' : '0';
        sim::fault_strikes(FaultKind::CardReadError);
        sim::fault_strikes(FaultKind::CardReadError);
    }
    EXPECT_EQ(again, first);

    // The neighbouring seed: a step of one must already change the strikes.
    sim::faults_seed(1235);
    ASSERT_EQ(sim::faults_configure("card-write-fail=0.3"), "");
    EXPECT_NE(draws(FaultKind::CardWriteFail, 200), first);
}

TEST_F(Faults, RatesOfNoneAndAllAndTheDurationsLimits) {
    sim::faults_seed(7);
    // slow-card brings its own longest delay, 40 ms; companion-late names none and falls back to
    // kCompanionLateMs, the limit checked at the end.
    ASSERT_EQ(sim::faults_configure("card-read-error=0,flash-program-fail=1,slow-card=1:40,companion-late=1"), "");
    EXPECT_EQ(draws(FaultKind::CardReadError, 100), std::string(100, '0'));
    EXPECT_EQ(draws(FaultKind::FlashProgramFail, 100), std::string(100, '1'));
    // The count is of strikes, not of events: both kinds had 100 events.
    EXPECT_EQ(sim::fault_count(FaultKind::FlashProgramFail), 100u);
    EXPECT_EQ(sim::fault_count(FaultKind::CardReadError), 0u);
    uint32_t longest = 0, late = 0;
    // Many draws, because the lower bounds below need long delays to turn up: were delays spread
    // evenly over 1 to 40, all 500 would stay at 30 or less with a chance of 0.75 to the 500th.
    for (int i = 0; i < 500; ++i) {
        const uint32_t ms = sim::fault_delay_ms(FaultKind::SlowCard);
        EXPECT_GE(ms, 1u);
        longest = std::max(longest, ms);
        late = std::max(late, sim::fault_delay_ms(FaultKind::CompanionLate));
    }
    EXPECT_LE(longest, 40u);
    EXPECT_GT(longest, 30u);
    EXPECT_LE(late, sim::kCompanionLateMs);
    EXPECT_GT(late, sim::kCompanionLateMs / 2);
}

TEST_F(Faults, TheEnvironmentGivesTheListAndTheSeed) {
    // The refused seeds are a prefix without digits, a number above the 18446744073709551615 that
    // 64 bits hold, a word and a negative number. The last row pairs a good seed with a rate above
    // 1.
    struct Row {
        const char* faults;  // null: unset
        const char* seed;
        bool taken;
    } rows[] = {
        {nullptr, nullptr, true},
        {"slow-card=0.5", "42", true},
        {"slow-card=0.5", "0x2A", true},
        {"slow-card=0.5", "explore:42", true},
        {"slow-card=0.5", "0x", false},
        {"slow-card=0.5", "99999999999999999999", false},
        {"slow-card=0.5", "forty-two", false},
        {"slow-card=0.5", "-1", false},
        {"slow-card=2", "42", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.faults ? row.faults : "(unset)") + " " + (row.seed ? row.seed : "(unset)"));
        sim::faults_reset();
        // Both variables are set or cleared on each row, since a value left by the row before
        // would otherwise still be read.
        if (row.faults) ::setenv("CAMERA_FAULTS", row.faults, 1);
        else ::unsetenv("CAMERA_FAULTS");
        if (row.seed) ::setenv("CAMERA_SEED", row.seed, 1);
        else ::unsetenv("CAMERA_SEED");
        std::string error;
        EXPECT_EQ(sim::faults_from_env(&error), row.taken) << error;
        // The result and the text must agree: a reason exactly when the environment is refused.
        EXPECT_EQ(error.empty(), row.taken);
    }
    // 42, 0x2A and explore:42 are one seed (the turns' order aside).
    ::setenv("CAMERA_FAULTS", "slow-card=0.5", 1);
    ::setenv("CAMERA_SEED", "42", 1);
    std::string error;
    ASSERT_TRUE(sim::faults_from_env(&error));
    // At a rate of 0.5 two unrelated streams agree on 64 events with a chance of 1 in 2 to the
    // 64th, so equal strings mean equal seeds.
    const std::string decimal = draws(FaultKind::SlowCard, 64);
    for (const char* same : {"0x2A", "explore:42"}) {
        ::setenv("CAMERA_SEED", same, 1);
        // No reset stands between the turns: faults_from_env itself has to put the stream back to
        // its start, or the draws would go on from event 65.
        ASSERT_TRUE(sim::faults_from_env(&error));
        EXPECT_EQ(draws(FaultKind::SlowCard, 64), decimal) << same;
    }
}

TEST_F(Faults, TheFaultVerbSwitchesAKindFromAScenario) {
    // The verb must be registered before a text that uses it is checked or run.
    sim::faults_register_verbs();
    struct Row {
        const char* text;
        int status;
    } rows[] = {
        {"fault card-write-fail 0.02\nfault slow-card 0.1:40\nfault slow-card off\nfault none\nfault all\nfault all off\nend\n", 0},
        {"fault card-write-fail\nend\n", sim::kScenarioBadLine},
        {"fault cosmic-ray 0.1\nend\n", sim::kScenarioBadLine},
        {"fault card-write-fail 2\nend\n", sim::kScenarioBadLine},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        sim::ScenarioResult checked = sim::scenario_check_text(row.text);
        // The status counts only when the check has ended the scenario; otherwise the row is taken
        // as 0.
        EXPECT_EQ(checked.ended ? checked.status : 0, row.status) << checked.message;
    }
    // The rate set by the verb outlasts the scenario's end, which the draw after it relies on. At
    // rate 1 a single event decides.
    sim::ScenarioResult r = sim::scenario_run_text("fault flash-program-fail 1\nend\n");
    EXPECT_EQ(r.status, 0) << r.message;
    EXPECT_TRUE(sim::fault_strikes(FaultKind::FlashProgramFail));
    r = sim::scenario_run_text("fault flash-program-fail off\nend\n");
    EXPECT_FALSE(sim::fault_strikes(FaultKind::FlashProgramFail));
}

// A struck write is the card's error and stores nothing; a struck read fails that read only;
// neither touches the card otherwise.
TEST_F(Faults, AStruckCardTransferFailsWithTheCardsErrorAndStoresNothing) {
    testkit::fresh_machine("faults-card");
    // The image is made as a host file under the machine's /media; the slot is then given only its
    // name there.
    const std::string path = sys::host_path("/media/f.img", true);
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    // Growing an empty file this way fills it with zeros, and the check that a failed write stored
    // nothing rests on them.
    ASSERT_EQ(::ftruncate(fd, 1 << 20), 0);
    ::close(fd);
    ASSERT_EQ(sim::cardslot_insert(sim::CardKind::Sd, "f.img"), "");
    uint8_t data[512], back[512];
    // Any pattern other than zero will do: it must differ from the blank image.
    std::memset(data, 0xA5, sizeof data);

    ASSERT_EQ(sim::faults_configure("card-write-fail=1"), "");
    EXPECT_EQ(sim::cardslot_card_io(sim::CardKind::Sd, true, data, sizeof data, 4096), -EIO);
    ASSERT_EQ(sim::faults_configure("card-read-error=1"), "");
    EXPECT_EQ(sim::cardslot_card_io(sim::CardKind::Sd, false, back, sizeof back, 4096), -EIO);
    // Faults go off before reading back, so that the read shows what the card holds and not
    // another injected error.
    ASSERT_EQ(sim::faults_configure("none"), "");
    // An ASSERT, because back holds nothing defined until a read has filled it.
    ASSERT_EQ(sim::cardslot_card_io(sim::CardKind::Sd, false, back, sizeof back, 4096), 512);
    EXPECT_EQ(back[0], 0) << "the failed write stored nothing";
    ASSERT_EQ(sim::cardslot_card_io(sim::CardKind::Sd, true, data, sizeof data, 4096), 512);
    ASSERT_EQ(sim::cardslot_card_io(sim::CardKind::Sd, false, back, sizeof back, 4096), 512);
    EXPECT_EQ(std::memcmp(back, data, sizeof data), 0);

    // A slow write takes its time on the machine's clock.
    ASSERT_EQ(sim::faults_configure("slow-card=1:30"), "");
    const int64_t before = sys::monotonic_ns();
    EXPECT_EQ(sim::cardslot_card_io(sim::CardKind::Sd, true, data, sizeof data, 8192), 512);
    const int64_t took = sys::monotonic_ns() - before;
    // A struck delay is at least 1 ms and here at most 30 ms; the upper bound leaves 1 ms for the
    // transfer itself.
    EXPECT_GE(took, 1000000);
    EXPECT_LE(took, 31000000);

    // A copy of the card as it is now, beside it.
    EXPECT_EQ(sim::cardslot_copy_card(sim::CardKind::Sd, "kept.img"), "");
    EXPECT_EQ(sim::cardslot_copy_card(sim::CardKind::Sd, "f.img"), "a card cannot be copied onto itself");
    // The copy is read as a plain host file, not through the slot, so its bytes and its full 1 MiB
    // length are checked independently of the card.
    int kept = ::open(sys::host_path("/media/kept.img", true).c_str(), O_RDONLY);
    ASSERT_GE(kept, 0);
    EXPECT_EQ(::pread(kept, back, sizeof back, 4096), 512);
    EXPECT_EQ(std::memcmp(back, data, sizeof data), 0);
    EXPECT_EQ(::lseek(kept, 0, SEEK_END), 1 << 20);
    ::close(kept);
    sim::cardslot_remove(sim::CardKind::Sd);
    // The name that was accepted before is refused now, so the reason can only be the empty slot.
    EXPECT_EQ(sim::cardslot_copy_card(sim::CardKind::Sd, "kept.img"), "no card in the slot to copy");
}

}  // namespace
