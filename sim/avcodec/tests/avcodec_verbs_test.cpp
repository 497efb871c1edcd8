// The "codec" scenario verb's checks: what a scenario may say, and what it may not.
#include <gtest/gtest.h>

#include <string>

#include "sim/avcodec/avcodec.h"
#include "sim/scenario/scenario.h"

namespace avcodec_verbs_test {

TEST(AvcodecVerbs, LinesAreCheckedBeforeTheyRun) {
    // Has to come before the checks, since the lines marked true can pass only once "codec" is a
    // registered verb.
    sim::avcodec_register_verbs();
    struct Case {
        const char* line;
        bool ok;
    };
    // Rows sit on the edges of codec_verb's rules: 256 is one past the request limit of 255, and
    // -1 is turned away by its sign because strtoull would wrap it to a huge value. "fault damage
    // 3" misses the two-word form, parses 3 as a request, then fails as an unknown kind.
    const Case cases[] = {
        {"codec fault status 9 0xF1000002", true}, {"codec fault drop 55", true},      {"codec fault refuse 10", true},
        {"codec raise 58", true},                   {"codec raise 11 0xF0000000", true}, {"codec fault status 9", false},
        {"codec fault drop 256", false},            {"codec fault melt 9", false},       {"codec raise", false},
        {"codec raise -1", false},                  {"codec fault drop 9 10", false},    {"codec", false},
        {"codec fault damage", true},               {"codec fault damage 3", false},     {"codec source in.y4m", true},
        {"codec source pattern", true},             {"codec source in.yuv", false},      {"codec source", false},
        {"codec dump out.yuv", true},               {"codec dump a b", false},
    };
    for (const Case& c : cases) {
        sim::ScenarioResult r = sim::scenario_check_text(std::string(c.line) + "\n");
        // EXPECT rather than ASSERT, so one wrong row doesn't hide the rows after it.
        EXPECT_EQ(r.status == 0, c.ok) << c.line << ": " << r.message;
    }
}

}  // namespace avcodec_verbs_test
