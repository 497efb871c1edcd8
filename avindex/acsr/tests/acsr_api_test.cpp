// The names of the accessor that no part of it owns yet answer the internal failure, with
// null records and zero values as well, and never success.
#include "avindex/acsr/avi_acsr.h"

#include <gtest/gtest.h>

TEST(AviAcsrApi, NamesWithoutAnOwnerAnswerInternalFailure) {
    CS_AviAcsr acsr;
    EXPECT_EQ(acsr.GetFolderName({}, {}, {}, {}, {}, {}, {}), INT_ERCD_INTERNAL) << "GetFolderName";
}

TEST(AviAcsrApi, HelpersWithoutAnEngineAnswerNoneAndNeverTouchANullOutput) {
    CS_AviAcsr acsr;
    uint8_t exists = 1;
    uint32_t state = 7;
    EXPECT_EQ(acsr.GetEditorState(&exists, &state), 0u);
    EXPECT_EQ(exists, 0);
    EXPECT_EQ(state, 7u);
    EXPECT_EQ(acsr.GetAgentState(nullptr, nullptr), 0u);
    EXPECT_NE(acsr.GetLog(), nullptr);
    uint32_t mode = 9;
    EXPECT_EQ(acsr.NormalizeBlkAccessMode(2, &mode), 2u);
    EXPECT_EQ(mode, 2u);
    EXPECT_EQ(acsr.NormalizeBlkAccessMode(5, &mode), 5u);
    EXPECT_EQ(mode, 0u);
    EXPECT_EQ(acsr.ReturnError(INT_ERCD_INVALID_PARAM, 2, 1), INT_ERCD_INVALID_PARAM);
    CS_AviAcsr::ConsistencyChecker checker;
    EXPECT_EQ(checker.JudgeEntry(0, 0, 0, 0, 0, nullptr), 0u);
    EXPECT_EQ(acsr.Dump(), CS_AviMainState::NOT_INIT);
}
