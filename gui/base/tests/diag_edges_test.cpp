#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "gui/base/qv_diag.h"

namespace {

std::string logged(void (*write)()) {
    testing::internal::CaptureStdout();
    write();
    return testing::internal::GetCapturedStdout();
}

TEST(DiagEdges, DebugLogTakesStarWidthsAndSizeArguments) {
    EXPECT_EQ(logged([] { qvDebugLog("[%*d|%-*s|%.*s]", 5, 42, 4, "ab", 2, "xyz"); }), "[   42|ab  |xy]");
    // A size past 32 bits where size_t has them (on a 32-bit processor the value the cast keeps).
    EXPECT_EQ(logged([] { qvDebugLog("%zu %d", static_cast<size_t>(5000000000u), 7); }),
              std::to_string(static_cast<size_t>(5000000000u)) + " 7");
}

TEST(DiagEdges, DebugLogKeepsOverlongConversionsInItsBuffers) {
    // Length modifiers without end: the conversion text stays as it is.
    std::string format = "<%" + std::string(200, 'l') + "d>";
    testing::internal::CaptureStdout();
    qvDebugLog(format.c_str(), 1L);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.front(), '<');
    EXPECT_EQ(out.back(), '>');
}

TEST(DiagEdges, StrChangeWithAnOversizedReserveStaysInTheBuffer) {
    char text[2048];
    std::strcpy(text, "a %d b");
    ASSERT_NE(qvStrChange(text, "%d", "12345", 4000), nullptr);
    EXPECT_STREQ(text, "");  // nothing of the result fits in what the reserve leaves
    std::strcpy(text, "a %d b");
    ASSERT_NE(qvStrChange(text, "%d", "12345", 2), nullptr);
    EXPECT_STREQ(text, "a 12345 b");
}

}  // namespace
