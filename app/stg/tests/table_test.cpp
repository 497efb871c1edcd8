// The parameter table and its companion tables against the counts and ranges they are
// defined with.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "app/stg/stg_local.h"

namespace {

TEST(ParamTable, RowsAreTheIdsInOrderAndPassTheSelfCheck) {
    ASSERT_EQ(stg_ParamTable.size(), 292u);
    std::set<std::string> names;
    for (int32_t n = 0; n < STG_PARAM_ID_NUM; ++n) {
        const StgParamRow& row = stg_ParamTable[static_cast<size_t>(n)];
        EXPECT_EQ(row.id, n);
        ASSERT_NE(row.name, nullptr);
        EXPECT_TRUE(row.name[0] >= 'A' && row.name[0] <= 'Z') << n;
        EXPECT_TRUE(names.insert(row.name).second) << "name used twice: " << row.name;
        EXPECT_NE(row.item[0], 0u) << n;
    }
    EXPECT_EQ(stg_SelfCheck(), 0);
    EXPECT_STREQ(STG_GetParamName(STG_PARAM_ID_PLAYMODE), "PLAYMODE");
    EXPECT_EQ(STG_PARAM_ID_PLAYMODE, 207);
}

TEST(ParamTable, AvPageIndicesAreUniqueAndLeave53And55Unused) {
    std::map<int, int> used;
    for (const StgParamRow& row : stg_ParamTable) {
        if (row.avPageIndex == STG_NO_AV_INDEX) continue;
        ASSERT_LT(row.avPageIndex, STG_AV_PAGE_ENTRIES) << row.id;
        EXPECT_EQ(used.count(row.avPageIndex), 0u) << "index " << int(row.avPageIndex) << " twice";
        used[row.avPageIndex] = row.id;
    }
    EXPECT_EQ(used.size(), 71u);
    std::set<int> unused;
    for (int i = 0; i < STG_AV_PAGE_ENTRIES; ++i) {
        if (used.count(i) == 0) unused.insert(i);
    }
    EXPECT_EQ(unused, (std::set<int>{53, 55}));
    EXPECT_EQ(used[0], STG_PARAM_ID_USER_SHUTTER_SPEED);
    EXPECT_EQ(used[72], STG_PARAM_ID_PIC_EFFECT_MOVIE);
}

TEST(ParamTable, OnlySummertimeSharesAStorageItem) {
    std::map<uint32_t, int> uses;
    for (const StgParamRow& row : stg_ParamTable) {
        for (uint32_t item : row.item) {
            if (item != 0) uses[item]++;
        }
    }
    std::set<uint32_t> shared;
    for (const auto& [item, count] : uses) {
        if (count > 1) shared.insert(item);
    }
    EXPECT_EQ(shared, (std::set<uint32_t>{0x0210F500}));
    const StgParamRow& summer = stg_ParamTable[STG_PARAM_ID_SUMMERTIME];
    EXPECT_EQ(summer.item[0], 0x0210F500u);
    EXPECT_EQ(summer.item[1], 0x0210F500u);
    const StgParamRow& ca = stg_ParamTable[STG_PARAM_ID_DRIVE_MODE_CA];
    EXPECT_EQ(ca.item[0], 0x0210D600u);
    EXPECT_EQ(ca.item[1], 0x0211D500u);
    EXPECT_EQ(stg_ParamTable[STG_PARAM_ID_AF_ADJUST_NUM].item[1], 0x021A1400u);
}

TEST(ParamTable, ItemsKindsAndDefaults) {
    int ram_rows = 0;
    int single_rows = 0;
    std::set<int> lists;
    for (const StgParamRow& row : stg_ParamTable) {
        if (stg_IsRamItem(row.item[0])) {
            ram_rows++;
            EXPECT_EQ(row.item[1], 0u) << row.id;
            bool mapped = false;
            for (const StgRamItem& r : stg_RamItemMap) mapped = mapped || r.item == row.item[0];
            EXPECT_TRUE(mapped) << row.id;
        } else if (row.item[1] == 0) {
            single_rows++;
        }
        if (row.kind == STG_KIND_LIST) lists.insert(row.id);
        if (row.kind == STG_KIND_RANGE) {
            EXPECT_NE(row.rangeStep, 0) << row.id;
            int32_t d = row.rangeMin < 0 ? static_cast<int8_t>(row.defaultValue) : row.defaultValue;
            EXPECT_GE(d, row.rangeMin) << row.id;
            EXPECT_LE(d, row.rangeMax) << row.id;
        }
        EXPECT_EQ((row.resetMask & ~0xF3), 0) << row.id;
    }
    EXPECT_EQ(ram_rows, 35);  // 0x0A000001 and 0x0A000024 hold no setting
    EXPECT_EQ(single_rows, 6);
    EXPECT_EQ(lists, (std::set<int>{152, 154, 164}));
    EXPECT_EQ(stg_ParamTable[STG_PARAM_ID_WB_COLOR_TEMP].rangeMax, 99);
    EXPECT_EQ(stg_ParamTable[STG_PARAM_ID_WB_FLUORESCENT].rangeMin, -1);
    EXPECT_EQ(stg_ParamTable[STG_PARAM_ID_LANGUAGE].defaultValue, 0xBB);
    EXPECT_EQ(stg_ParamTable[STG_PARAM_ID_POWER_SAVE_LV].defaultValue, 0x65);
    EXPECT_EQ(stg_ParamTable[STG_PARAM_ID_DPOF_DATE_IMPRINT].resetMask, 0x80);
}

TEST(ParamTable, RamItemsMapToTheirBytes) {
    ASSERT_EQ(stg_RamItemMap.size(), 37u);
    std::map<uint32_t, uint8_t> map;
    for (const StgRamItem& r : stg_RamItemMap) map[r.item] = r.offset;
    EXPECT_EQ(map[0x0A000000], 0xE0);
    EXPECT_EQ(map[0x0A00000E], 0xEE);
    EXPECT_EQ(map[0x0A00000F], 0xF0);
    EXPECT_EQ(map[0x0A00001C], 0xFD);
    EXPECT_EQ(map[0x0A00001D], 0xD0);
    EXPECT_EQ(map[0x0A00001E], 0xD4);
    EXPECT_EQ(map[0x0A00001F], 0xD9);
    EXPECT_EQ(map[0x0A000023], 0xDD);
    EXPECT_EQ(map[0x0A000024], 0xFF);
    for (const StgRamItem& r : stg_RamItemMap) EXPECT_NE(r.offset, STG_VARSEL_OVERRIDE_OFFSET);
}

TEST(ParamTable, ChainsEndAndEveryLinkRecomputes) {
    for (const StgParamRow& row : stg_ParamTable) {
        int32_t next = row.nextInChain;
        int steps = 0;
        while (next != STG_PARAM_ID_EVERYTHING) {
            ASSERT_LT(++steps, 10) << "chain of " << row.id << " does not end";
            const StgParamRow* linked = stg_GetRow(next);
            ASSERT_NE(linked, nullptr) << row.id;
            EXPECT_NE(linked->refresh, nullptr) << row.id << " -> " << next;
            next = linked->nextInChain;
        }
    }
    EXPECT_EQ(stg_ParamTable[STG_PARAM_ID_HUEFORM_4_ZONE].nextInChain, STG_PARAM_ID_HUEFORM_ZONE);
    EXPECT_EQ(stg_ParamTable[STG_PARAM_ID_WB_SHADE].nextInChain, STG_PARAM_ID_WB_VALUE);
}

TEST(HostCodes, CategoriesAndCodesFollowTheItems) {
    std::map<int, int> per_category;
    std::set<int> with_code;
    int entries = 0;
    for (const StgHostCode& h : stg_HostCodeMap) {
        if (h.id == STG_PARAM_ID_EVERYTHING) break;
        entries++;
        per_category[h.category]++;
        EXPECT_TRUE(with_code.insert(h.id).second) << h.id;
        if (h.category != 34 || h.id == STG_PARAM_ID_LANGUAGE || h.id == STG_PARAM_ID_TIMEZONE ||
            h.id == STG_PARAM_ID_SUMMERTIME || h.id == STG_PARAM_ID_DRIVE_MODE_CA) {
            continue;
        }
        const StgParamRow& row = stg_ParamTable[static_cast<size_t>(h.id)];
        uint32_t group = row.item[0] >> 16;
        uint32_t offset = (row.item[0] >> 8) & 0xFF;
        EXPECT_EQ(h.code[0], (group == 0x0210 ? 0x8000u : 0x8900u) | offset) << h.id;
    }
    EXPECT_EQ(entries, 255);
    EXPECT_EQ(per_category[34], 249);
    EXPECT_EQ(per_category[32], 2);
    EXPECT_EQ(per_category[33], 2);
    EXPECT_EQ(per_category[38], 2);
    EXPECT_EQ(stg_HostCodeMap[STG_HOST_MAP_ENTRIES].id, STG_PARAM_ID_EVERYTHING);
    for (int id : {171, 179, 181, 183, 187, 189, 197, 208, 210, 213, 222, 223, 231, 242, 252, 254, 255, 256, 257, 258,
                   259, 281, 289, 290, 291}) {
        EXPECT_EQ(with_code.count(id), 0u) << id;
    }
    EXPECT_EQ(292 - entries, 37);
}

TEST(NotifyTable, ReceiversByIdEndWithTheTerminator) {
    int entries = 0;
    for (const StgNotifyEntry& e : stg_NotifyTable) {
        if (e.id == STG_PARAM_ID_EVERYTHING) break;
        entries++;
        EXPECT_EQ(e.callback_count, 1);
    }
    EXPECT_EQ(entries, 34);
    EXPECT_EQ(stg_NotifyTable[STG_NOTIFY_ENTRIES - 1].id, STG_PARAM_ID_EVERYTHING);
}

TEST(Names, SettingsModulesResultsAndBooleans) {
    EXPECT_STREQ(STG_GetParamName(292), "(no name)");
    EXPECT_STREQ(STG_GetParamName(-1), "(no name)");
    EXPECT_STREQ(STG_GetParamName(STG_PARAM_ID_EVERYTHING), "EVERYTHING");
    EXPECT_STREQ(STG_GetParamName(291), "AF_ADJUST_REGIST_ENABLE");
    EXPECT_STREQ(STG_GetModuleName(0x1901), "MID_EXTIF");
    EXPECT_STREQ(STG_GetModuleName(0x601), "SRV_STG_PARAM");
    EXPECT_STREQ(STG_GetModuleName(0x1A01), "");
    EXPECT_STREQ(STG_GetResultName(-96), "STG_ERR_INVALID_RANGE");
    EXPECT_STREQ(STG_GetResultName(10), "STG_OK_SYNC");
    EXPECT_STREQ(STG_GetResultName(5), "Unknown STG_Result");
    EXPECT_STREQ(STG_GetBoolName(1), "TRUE");
    EXPECT_STREQ(STG_GetBoolName(2), "Unknown STG_Bool");
    EXPECT_EQ(stg_cursor_position_list[1], STG_PARAM_ID_MENU_LAYER2_1_CURSOR);
    EXPECT_EQ(stg_item_count_list[5], STG_PARAM_ID_MENU_LAYER2_5_NUM);
}

}  // namespace
