// The item tables, images and reset lists through the classes' interfaces.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "libs/vaultmap/vaultmap.h"

TEST(VaultTables, ItemsAreFoundByExactId) {
    DataTable data;
    const DataTableInterface& table = data;
    struct Case {
        uint32_t id;
        bool valid;
    };
    for (const Case& c : {Case{0x01100000, true}, Case{0x01100001, false}, Case{0x03000000, false}, Case{0x00000000, true},
                          Case{0x000EFC00, true}, Case{0x000EFD00, false}, Case{0x0212E000, true}, Case{0x021C9D00, true},
                          Case{0x021C9E00, false}, Case{0xFF100000, false}}) {
        EXPECT_EQ(table.isValidDataId(c.id), c.valid) << std::hex << c.id;
    }
    EXPECT_EQ(table.getOffset(0x01022200), 0x0222u);
    EXPECT_EQ(table.getBitMask(0x01022200), 0x80u);
    EXPECT_EQ(table.getBitSize(0x01022200), 1u);
    EXPECT_EQ(table.getSize(0x01022200), 0u);
    EXPECT_EQ(table.getCategoryId(0x01022200), 1u);
    EXPECT_EQ(table.getSize(0x00116000), 16u);
    EXPECT_EQ(table.getDataKind(0x00116000), 2u);
    EXPECT_EQ(table.getDataKind(0x01101300), 2u);
    EXPECT_EQ(table.getSize(0x00000000), 256u);
    EXPECT_EQ(table.getSize(0x03000000), 0u);  // refused ids answer 0
}

TEST(VaultTables, TablesAreSortedWithoutOverlapsAndTheDirectoryMatches) {
    const uint32_t counts[6] = {HOST_COM_REG_NUM, HOST_PROD_REG_NUM, HOST_COM_SYS_NUM, HOST_PROD_SYS_NUM, HOST_COM_USR_NUM, HOST_PROD_USR_NUM};
    const uint32_t expected[6] = {786, 433, 900, 461, 1052, 1186};
    const std::set<uint32_t> sizes = {0, 1, 2, 4, 5, 12, 16, 256};
    for (int t = 0; t < 6; ++t) {
        ASSERT_EQ(counts[t], expected[t]);
        const BkupItem* rows = BkupdataCtr[t].table;
        EXPECT_EQ(rows[0].id, BkupdataCtr[t].first);
        EXPECT_EQ(rows[counts[t] - 1].id, BkupdataCtr[t].last);
        for (uint32_t i = 0; i < counts[t]; ++i) {
            EXPECT_EQ(rows[i].id & 0xFF, 0u);
            EXPECT_EQ(rows[i].id >> 24, static_cast<uint32_t>(t / 2));
            const uint32_t offset = (rows[i].id >> 8) & 0xFFFF;
            EXPECT_EQ(offset >= 0x1000, t % 2 == 1) << std::hex << rows[i].id;
            EXPECT_TRUE(sizes.count(rows[i].size)) << std::hex << rows[i].id;
            if (i == 0) continue;
            const uint32_t previous_end = ((rows[i - 1].id >> 8) & 0xFFFF) + (rows[i - 1].size == 0 ? 1 : rows[i - 1].size);
            ASSERT_LE(previous_end, offset) << std::hex << rows[i].id;
        }
    }
    EXPECT_EQ(BkupdataCtr[2].table, HOST_COM_SYS);
    EXPECT_EQ(sizeof(BkupdataCtr), 6 * sizeof(BkupdataCtrRow));
}

TEST(VaultTables, ImagesPerVariation) {
    PackageTable package;
    const PackageTableInterface& table = package;
    EXPECT_EQ(table.getGroupNum(), 8u);
    EXPECT_EQ(table.getVariationNum(), 13u);
    for (uint32_t v = 0; v < 13; ++v) EXPECT_EQ(table.getData(4, v), table.getData(4, 0));
    EXPECT_EQ(table.getData(4, 0), TblUsrInit);
    EXPECT_EQ(table.getData(5, 3), TblUsrInit + 0x1000);
    EXPECT_EQ(table.getData(0, 2), TblRegInit + 2 * 0x2000);
    EXPECT_EQ(table.getData(3, 12), TblSysInit + 0x1000 + 12 * 0x2000);
    EXPECT_EQ(table.getCategoryId(3), 1u);
    EXPECT_EQ(table.getOffset(3), 0x1000u);
    EXPECT_EQ(table.getSize(3), 0x1000u);
    EXPECT_EQ(table.getData(6, 0), nullptr);
    EXPECT_EQ(table.getData(7, 0), nullptr);
    EXPECT_EQ(table.getData(0, 13), nullptr);
    // One product name per variation, each different.
    std::set<std::string> names;
    for (uint32_t v = 0; v < 13; ++v) {
        const auto* name = reinterpret_cast<const char*>(table.getData(1, v) + 0x160);
        names.insert(std::string(name, strnlen(name, 16)));
    }
    EXPECT_EQ(names.size(), 13u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(TblRegInit + 0x1160)), "QD-1");
    EXPECT_EQ(vaultmap_default_value(0x00115000), 1u);
    EXPECT_EQ(vaultmap_default_value(0x0110F000), 0x2000u);
    EXPECT_EQ(vaultmap_default_value(0x01100000), 0u);
}

TEST(VaultTables, ResetListsCoverTheUserArea) {
    ResetTable reset;
    const ResetTableInterface& table = reset;
    EXPECT_EQ(table.getResetNum(), 4u);
    for (uint32_t i = 0; i < 3; ++i) {
        ASSERT_NE(table.getResetDatas(i), nullptr);
        EXPECT_EQ(table.getResetDatas(i)->count, 0u);
        EXPECT_EQ(table.getResetComDatas(i)->count, 0u);
    }
    EXPECT_EQ(table.getResetDatas(3), nullptr);
    const BkupResetList* common = table.getAllResetComDatas();
    ASSERT_EQ(common->count, 1052u);
    for (uint32_t i = 0; i < common->count; ++i) {
        EXPECT_EQ(common->entries[i].id, HOST_COM_USR[i].id);
        if (i + 1 < common->count) {
            EXPECT_EQ(common->entries[i].value, 0u);
        }
    }
    EXPECT_EQ(common->entries[1051].id, 0x020EF000u);
    EXPECT_NE(common->entries[1051].value, 0u);
    const BkupResetList* product = table.getAllResetDatas();
    ASSERT_EQ(product->count, 1186u);
    uint32_t hdmi = 0, usb = 0;
    for (uint32_t i = 0; i < product->count; ++i) {
        EXPECT_EQ(product->entries[i].id, HOST_PROD_USR[i].id);
        if (product->entries[i].id == 0x0212E200) hdmi = product->entries[i].value;
        if (product->entries[i].id == 0x0212E000) usb = product->entries[i].value;
    }
    EXPECT_EQ(hdmi, 15u);
    EXPECT_EQ(usb, 0xFFFFu);
}
