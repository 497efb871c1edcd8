// The editor's accessors and operations on null handles and records: no object, or the null
// handle's code, never success.
#include "avindex/agent/avi_agent.h"

#include <gtest/gtest.h>

TEST(AviAgentOps, NullHandlesAnswerNoObjectOrTheNullHandlesCode) {
    EXPECT_EQ(avi_edit_GetFileManager({}), nullptr) << "avi_edit_GetFileManager";
    EXPECT_EQ(avi_edit_SetPlayListContent({}, {}, {}, {}, {}, {}), AVI_ERR_NULL_HANDLE) << "avi_edit_SetPlayListContent";
    EXPECT_EQ(avi_edit_GetAviHandle({}), nullptr) << "avi_edit_GetAviHandle";
    EXPECT_EQ(avi_edit_GetAviHandleAddr({}), nullptr) << "avi_edit_GetAviHandleAddr";
    EXPECT_EQ(avi_edit_GetRcstHandle({}), nullptr) << "avi_edit_GetRcstHandle";
    EXPECT_EQ(avi_edit_GetRcstHandleAddr({}), nullptr) << "avi_edit_GetRcstHandleAddr";
    EXPECT_EQ(avi_edit_GetStrictJudge({}), 0u) << "avi_edit_GetStrictJudge";
}
