// The scenario page's examples (docs/scenarios.md), run as written: the example scenario, and
// the examples the verb list gives for keys and dials, after a fresh camera has booted.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cmake/test_main.h"
#include "main/tests/camera_run.h"

namespace {

std::string scenario_page() {
    std::ifstream in(camera_test_built(CAMERA_SCENARIOS_DOC_PATH));
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// The indented block that begins with the line "    # example:...".
std::string example_scenario(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    std::string block;
    bool inside = false;
    while (std::getline(in, line)) {
        if (!inside && line.rfind("    # example:", 0) == 0) inside = true;
        if (!inside) continue;
        if (line.rfind("    ", 0) != 0) break;
        block += line.substr(4) + "\n";
    }
    return block;
}

// The quoted examples of the verb list's line that starts with `verb`.
std::vector<std::string> examples_of(const std::string& text, const std::string& verb) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("    " + verb + " ", 0) != 0) continue;
        std::vector<std::string> found;
        const CameraTestRegex quoted("\"([^\"]+)\"");
        for (const std::vector<std::string>& m : quoted.search_all(line)) found.push_back(m[1]);
        return found;
    }
    return {};
}

using ScenarioPage = CameraRun;

TEST_F(ScenarioPage, TheExampleScenarioRunsAsWritten) {
    std::string text = scenario_page();
    ASSERT_FALSE(text.empty()) << "docs/scenarios.md not found";
    std::string scenario = example_scenario(text);
    ASSERT_NE(scenario.find("dial mode 3"), std::string::npos) << scenario;
    EXPECT_EQ(run(scenario), 0) << err();
    EXPECT_NE(read_file(root_ / "stdout.txt").find("threadId = 0x"), std::string::npos);
    // The camera read the dial where the companion put it: switch-key record 50 (the mode
    // dial) with mode 3, so both took the same key layout.
    bool mode_three = false;
    for (const posix::BlogRecord& r : blog("key")) {
        if (r.bytes.size() >= 4 && (r.bytes[0] | r.bytes[1] << 8) == 50 && (r.bytes[2] | r.bytes[3] << 8) == 3) {
            mode_three = true;
        }
    }
    EXPECT_TRUE(mode_three);
}

TEST_F(ScenarioPage, TheKeyAndDialExamplesRunAfterBoot) {
    std::string text = scenario_page();
    std::vector<std::string> keys = examples_of(text, "press KEY");
    std::vector<std::string> dials = examples_of(text, "dial NAME");
    ASSERT_GE(keys.size(), 4u);
    ASSERT_GE(dials.size(), 4u);
    std::string scenario = "wait mark \"drawsrv\" 10\n";
    for (const std::string& name : keys) scenario += key(name, "", "");
    for (const std::string& dial : dials) scenario += "dial " + dial + "\n";
    scenario += "wait 1\nend\n";
    EXPECT_EQ(run(scenario), 0) << scenario << err();
}

}  // namespace
