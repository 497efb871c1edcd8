// The settings screens' screen-status model and backups on the settings store: windows of rows
// over a list, the levels that follow the current values, and backups collected once per
// setting, at most 100, written back in the order they were collected.
#include <gtest/gtest.h>

#include <vector>

#include "app/ui/stg/stg_cmn.h"
#include "app/ui/stg/stg_wb.h"
#include "app/ui/stg/tests/stg_fixture.h"

namespace {

using stgtest::StgMachine;

class StgModel : public StgMachine {};

constexpr uint8_t kWindows[3] = {5, 2, 75};

// A ten-row list in a window of five (the white-balance modes): the initial top follows the
// cursor the settings give, previous from the first row wraps to the last with the last window,
// next from the last wraps to the first with the first window.
TEST_F(StgModel, CursorsWrapAndWindowsFollowThem) {
    const StgItem* items = appStg_WbMdl_GetstItemData();
    ASSERT_EQ(mdl_stgcmn_ItemCount(items), 10);
    struct Initial {
        uint8_t mode;
        int32_t cursor, top;
    } initial[] = {{240, 7, 5}, {64, 3, 0}, {16, 0, 0}, {160, 8, 5}};
    for (const Initial& c : initial) {
        set(STG_PARAM_ID_WB_MODE, c.mode);
        StgScreenSts sts{1, 0, 0, 0, 0, 0, 0, 0};
        mdl_stgcmn_InitScreenSts(items, kWindows, &sts);
        EXPECT_EQ(sts.cursor1, c.cursor) << int(c.mode);
        EXPECT_EQ(sts.top1, c.top) << int(c.mode);
    }
    set(STG_PARAM_ID_WB_MODE, 16);
    StgScreenSts sts{1, 0, 0, 0, 0, 0, 0, 0};
    mdl_stgcmn_InitScreenSts(items, kWindows, &sts);
    mdl_stgcmn_CursorPrevScreenStsLevel1(items, kWindows, &sts);
    EXPECT_EQ(sts.cursor1, 9);
    EXPECT_EQ(sts.top1, 5);
    mdl_stgcmn_CursorNextScreenStsLevel1(items, kWindows, &sts);
    EXPECT_EQ(sts.cursor1, 0);
    EXPECT_EQ(sts.top1, 0);
    // Walking down the window scrolls one row at a time once the cursor leaves it.
    std::vector<int32_t> tops;
    for (int i = 0; i < 9; ++i) {
        mdl_stgcmn_CursorNextScreenStsLevel1(items, kWindows, &sts);
        tops.push_back(sts.top1);
    }
    EXPECT_EQ(tops, (std::vector<int32_t>{0, 0, 0, 0, 1, 2, 3, 4, 5}));
}

// The levels below follow the current setting values, and applying writes every selected row.
TEST_F(StgModel, LowerLevelsFollowTheSettingsAndApplyWritesThem) {
    const StgItem* items = appStg_WbMdl_GetstItemData();
    set(STG_PARAM_ID_WB_MODE, 32);
    set(STG_PARAM_ID_WB_DAYLIGHT, 254);  // -2: the sixth row of +3 ... -3
    StgScreenSts sts{3, 1, 0, 0, 0, 0, 0, 0};
    mdl_stgcmn_InitScreenSts(items, kWindows, &sts);
    EXPECT_EQ(sts.cursor1, 1);
    EXPECT_EQ(sts.cursor2, 5);
    EXPECT_EQ(sts.top2, 5);
    mdl_stgcmn_CursorPrevScreenStsLevel2(items, kWindows, &sts);
    mdl_stgcmn_ApplyScreenSts(items, &sts);
    EXPECT_EQ(value(STG_PARAM_ID_WB_DAYLIGHT), 255);
    EXPECT_EQ(value(STG_PARAM_ID_WB_MODE), 32);
    // A value the list does not hold starts on the first row.
    set(STG_PARAM_ID_WB_COLOR_TEMP, 52);
    set(STG_PARAM_ID_WB_MODE, 240);
    mdl_stgcmn_InitScreenSts(items, kWindows, &sts);
    EXPECT_EQ(sts.cursor1, 7);
    EXPECT_EQ(sts.cursor2, 0);
    EXPECT_EQ(sts.cursor3, 52 - 25);
    uint8_t no_list = 0, last = 0;
    sts.mode = 2;
    EXPECT_NE(mdl_stgcmn_GetLevel3List(items, &sts, &no_list, &last), nullptr);
    EXPECT_EQ(no_list, 0);
    EXPECT_EQ(last, 0);
}

// A tree naming a setting from several rows backs it up once; the values come back in the
// order of collection, depth first; a second restore without a backup writes nothing.
TEST_F(StgModel, BackupsCollectEachSettingOnceAndRestoreInOrder) {
    const StgItem review[] = {{0, STG_PARAM_ID_AUTO_REVIEW, 5, 0, nullptr}, {1, STG_PARAM_ID_AUTO_REVIEW, 30, 0, nullptr},
                              STG_ITEM_LIST_END};
    const StgItem tree[] = {{0, STG_PARAM_ID_WB_MODE, 16, 0, nullptr},
                            {1, STG_PARAM_ID_WB_MODE, 48, 0, review},
                            {2, STG_PARAM_ID_GRIN_TRIGGER, 16, 0, nullptr},
                            {3, STG_NO_SETTING, STG_NO_VALUE, 0, review},
                            STG_ITEM_LIST_END};
    set(STG_PARAM_ID_WB_MODE, 48);
    set(STG_PARAM_ID_AUTO_REVIEW, 5);
    uint8_t grin = value(STG_PARAM_ID_GRIN_TRIGGER);
    mdl_stgcmn_BackupSetting(tree);
    EXPECT_EQ(main_setting_store_using, 1);
    const StgBackupEntry* store = mdl_stgcmn_MainStore();
    std::vector<uint32_t> order;
    for (uint32_t i = 0; i < STG_BACKUP_ENTRIES && store[i].setting != 0; ++i) order.push_back(store[i].setting);
    EXPECT_EQ(order, (std::vector<uint32_t>{STG_PARAM_ID_WB_MODE, STG_PARAM_ID_AUTO_REVIEW, STG_PARAM_ID_GRIN_TRIGGER}));
    set(STG_PARAM_ID_WB_MODE, 16);
    set(STG_PARAM_ID_AUTO_REVIEW, 30);
    mdl_stgcmn_RestoreSetting();
    EXPECT_EQ(value(STG_PARAM_ID_WB_MODE), 48);
    EXPECT_EQ(value(STG_PARAM_ID_AUTO_REVIEW), 5);
    EXPECT_EQ(value(STG_PARAM_ID_GRIN_TRIGGER), grin);
    EXPECT_EQ(main_setting_store_using, 0);
    set(STG_PARAM_ID_WB_MODE, 16);
    mdl_stgcmn_RestoreSetting();
    EXPECT_EQ(value(STG_PARAM_ID_WB_MODE), 16) << "no backup: nothing is written";
}

// More than 100 settings: the first 100 that read are kept, in tree order.
TEST_F(StgModel, ABackupKeepsAtMostOneHundredSettings) {
    std::vector<StgItem> tree;
    for (uint32_t id = 1; id < 200; ++id) {
        uint8_t v = 0;
        if (STG_GetValue(0, static_cast<int32_t>(id), &v) == STG_OK) tree.push_back({id, id, v, 0, nullptr});
    }
    ASSERT_GT(tree.size(), 100u);
    tree.push_back(STG_ITEM_LIST_END);
    StgBackupEntry store[STG_BACKUP_ENTRIES] = {};
    EXPECT_EQ(mdl_stgcmn_CollectSettings(tree.data(), store), 100);
    EXPECT_EQ(store[0].setting, tree[0].setting);
    EXPECT_EQ(store[99].setting, tree[99].setting);
    EXPECT_EQ(mdl_stgcmn_CollectSettings(tree.data(), store), 0) << "a full store takes no more";
}

}  // namespace
