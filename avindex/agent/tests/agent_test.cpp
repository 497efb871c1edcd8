// The agents' and files' interface: it compiles alone, and what is not built yet answers
// the internal failure, never success.
#include "avindex/agent/avi_agent.h"

#include <gtest/gtest.h>

TEST(AviAgentInterface, WhatIsNotBuiltAnswersInternalFailure) {
    EXPECT_NE(reinterpret_cast<const void*>(&avi_man_CheckAviFiles), nullptr);
    EXPECT_EQ(avi_man_CheckAviFiles(nullptr, nullptr), AVI_ERR_INTERNAL);
    EXPECT_EQ(avi_man_GetOrigPropHandle(nullptr), nullptr);
    EXPECT_EQ(avi_bkcache_NewBackupCache(nullptr, nullptr, 0, 0, 0), AVI_ERR_INTERNAL);
    EXPECT_EQ(avi_bkcache_DeleteBackupCache(nullptr), AVI_ERR_INTERNAL);
}
