#include <gtest/gtest.h>

#include <string>

#include "app/ui/draw_osd.h"

namespace {

TEST(DrawOsd, InitReturnsItsArgumentAndTextModeGoesUpTo24) {
    for (int32_t v : {0, 1, -5, 0x7fffffff}) EXPECT_EQ(DRAW_OSD_Init(v), v);
    EXPECT_EQ(DRAW_OSD_SetTextMode(24), 0);
    EXPECT_EQ(DRAW_OSD_GetTextMode(), 24u);
    EXPECT_EQ(DRAW_OSD_SetTextMode(25), 1);
    EXPECT_EQ(DRAW_OSD_GetTextMode(), 24u);
    EXPECT_EQ(DRAW_OSD_SetTextMode(0), 0);
    EXPECT_EQ(DRAW_OSD_GetTextMode(), 0u);
}

TEST(DrawOsd, WithoutSceneResourcesNothingIsFound) {
    EXPECT_EQ(DRAW_OSD_GetString(1684, 1), nullptr);
    EXPECT_EQ(DRAW_OSD_GetString(0x8001, 1), nullptr);
    EXPECT_EQ(DRAW_OSD_GetString(1684, 0), nullptr);
    EXPECT_EQ(DRAW_OSD_GetString(1684, 4), nullptr);
    EXPECT_EQ(DRAW_OSD_GetLabelName(3842), nullptr);
    EXPECT_EQ(DRAW_OSD_GetObjectPath(24613), nullptr);

    QvEngineContext context;
    ASSERT_EQ(QvEngineContext_Init(&context, 0, 1), QV_OK);
    const DrawOsdObjectCommand command{24613, 1, 2};
    const DrawOsdDrawObject draw{24613, 3842, 2, 1};
    const DrawOsdDrawObject hide{24613, DRAW_OSD_TEXT_HIDE, 0, 0};
    const DrawOsdSetTextReq text{&context, 24624, "Updating the lens...", 18, 2, 0};
    const DrawOsdSetTextReq no_text{&context, 24624, nullptr, 18, 2, 0};
    const DrawOsdUpdateReq update{&context, 24624};
    const DrawOsdUpdateReq above{&context, 24625};
    EXPECT_EQ(DRAW_OSD_ObjectCommand(&command), 1);
    EXPECT_EQ(DRAW_OSD_ObjectCommand(nullptr), 1);
    EXPECT_NE(DRAW_OSD_DrawObject(&draw), 0);
    EXPECT_NE(DRAW_OSD_DrawObject(&hide), 0);
    EXPECT_NE(DRAW_OSD_DrawObject(nullptr), 0);
    EXPECT_EQ(DRAW_OSD_SetObjectText(&context, 24613, 3842), 1);
    EXPECT_EQ(DRAW_OSD_SetObjectText(nullptr, 24613, 3842), 1);
    EXPECT_NE(DRAW_OSD_SetText(&text), 0);
    EXPECT_NE(DRAW_OSD_SetText(&no_text), 0);
    EXPECT_NE(DRAW_OSD_SetText(nullptr), 0);
    EXPECT_NE(DRAW_OSD_UpdateObject(&update), 0);
    EXPECT_NE(DRAW_OSD_UpdateObject(&above), 0);
    EXPECT_NE(DRAW_OSD_UpdateObject(nullptr), 0);
    QvEngineContext_Term(&context);
}

TEST(DrawOsd, PrintRegisteredShowsEmptyTables) {
    ::testing::internal::CaptureStdout();
    DRAW_OSD_PrintRegistered();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Registered Path = 0:\nRegistered Label = 0:\n");
}

TEST(DrawOsd, DdsStateKeepsTheValidTypes) {
    for (uint32_t type = 0; type <= 52; ++type) {
        bool valid = (type >= 1 && type <= 14) || (type >= 47 && type <= 50);
        uint32_t before = DRAW_OSD_GetDdsState();
        EXPECT_EQ(DRAW_OSD_SetDdsState(type, 1), valid ? 0 : 1) << type;
        EXPECT_EQ(DRAW_OSD_GetDdsState(), valid ? type : before) << type;
        if (valid) {
            EXPECT_EQ(DRAW_OSD_DdsCheck(0, 0, type), 1) << type;
            EXPECT_EQ(DRAW_OSD_DdsCheck(0, 0, type + 1), 0) << type;
        }
    }
    const DrawOsdDdsDrawReq draw{50, 1};
    EXPECT_NE(DRAW_OSD_DdsDraw(&draw), 0);  // the status block has no scene object yet
    EXPECT_NE(DRAW_OSD_DdsDraw(nullptr), 0);
    // A null callback clears the state.
    EXPECT_EQ(DRAW_OSD_SetDdsCallback(nullptr), 0);
    EXPECT_EQ(DRAW_OSD_GetDdsState(), 0u);
    EXPECT_EQ(DRAW_OSD_DdsCheck(0, 0, 0), 0);
}

}  // namespace
