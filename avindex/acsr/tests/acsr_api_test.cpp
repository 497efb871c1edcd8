// The accessor's helpers and queries before it has an index: none answers success, and a
// missing output is never written.
#include "avindex/acsr/avi_acsr.h"

#include <gtest/gtest.h>

TEST(AviAcsrApi, AFolderNameIsRefusedWithoutAnIndexOrAnOutput) {
    CS_AviAcsr acsr;
    // With every argument empty the outputs are null pointers, and the call still has to answer an
    // error.
    EXPECT_NE(acsr.GetFolderName({}, {}, {}, {}, {}, {}, {}), 0u) << "null outputs";
    uint32_t charset = 9, length = 9;
    uint8_t flag = 9;
    char name[128];
    EXPECT_NE(acsr.GetFolderName(0, 1, sizeof name, &charset, &flag, &length, name), 0u) << "no index";
}

TEST(AviAcsrApi, HelpersWithoutAnEngineAnswerNoneAndNeverTouchANullOutput) {
    CS_AviAcsr acsr;
    // The start values tell a written output from an untouched one: without an engine exists is
    // cleared from 1 to 0, while state keeps its 7.
    uint8_t exists = 1;
    uint32_t state = 7;
    EXPECT_EQ(acsr.GetEditorState(&exists, &state), 0u);
    EXPECT_EQ(exists, 0);
    EXPECT_EQ(state, 7u);
    EXPECT_EQ(acsr.GetAgentState(nullptr, nullptr), 0u);
    EXPECT_NE(acsr.GetLog(), nullptr);
    uint32_t mode = 9;
    // The return value repeats the mode asked for in both calls, and the normalised mode comes
    // back through the pointer: 2 stays 2, while 5 returns 5 but stores 0.
    EXPECT_EQ(acsr.NormalizeBlkAccessMode(2, &mode), 2u);
    EXPECT_EQ(mode, 2u);
    EXPECT_EQ(acsr.NormalizeBlkAccessMode(5, &mode), 5u);
    EXPECT_EQ(mode, 0u);
    EXPECT_EQ(acsr.ReturnError(INT_ERCD_INVALID_PARAM, 2, 1), INT_ERCD_INVALID_PARAM);
    CS_AviAcsr::ConsistencyChecker checker;
    EXPECT_EQ(checker.JudgeEntry(0, 0, 0, 0, 0, nullptr), 0u);
    EXPECT_EQ(acsr.Dump(), CS_AviMainState::NOT_INIT);
}
