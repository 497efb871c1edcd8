// The "PLOT" console command on a started media core.
#include <gtest/gtest.h>

#include "mpr/utils/tests/console_fixture.h"
#include "mpr/utils/thread_info.h"

class PlotConsole : public mprtest::ConsoleTest {
    const char* MachineName() const override { return "plot-console"; }
};

TEST_F(PlotConsole, ListsTheThreadsAndReportsTheMissingDriver) {
    ThreadProtMcmd::Init();
    std::string list = Run("PLOT list");
    EXPECT_NE(list.find("[ThreadInfo] +++++ Thread List +++++\r\n\r\nNo   PID     TID      pthread_t    Poli  Pri   Name"),
              std::string::npos)
        << list;
    EXPECT_NE(list.find("0601001Fh"), std::string::npos) << "the console's own thread is listed: " << list;
    EXPECT_NE(Run("PLOT Start").find("[ThreadProt] ThreadProt Driver Open Error"), std::string::npos);
    EXPECT_NE(Run("PLOT VIEW").find("[ThreadProt] ThreadProt Driver Open Error"), std::string::npos);
}
