// The menu's values over the generated menu scene: the label each value of the item table
// names for its text and icon is a frame of the menu's row objects.
#include <gtest/gtest.h>

#include <string>

#include "app/ui/draw_osd.h"
#include "app/ui/menu/menu.h"
#include "app/ui/tests/osd_fixture.h"

namespace {

const uint16_t* operator""_t(const char16_t* text, size_t) { return reinterpret_cast<const uint16_t*>(text); }

class MenuIconLabels : public osdtest::OsdScene {
protected:
    std::string label_at(const std::string& path) {
        QvEngineObject* o = QvEngineMovie_findObject(root("menu"), path.c_str());
        EXPECT_NE(o, nullptr) << path;
        return o != nullptr ? label_of(o) : "?";
    }
};

// Every value drawn on a first-layer row (normal and grayed) and on a second-layer row rests
// on its own label, and the engine refuses none of the moves (a refused label is the
// application's "qvt_Engine err" line).
TEST_F(MenuIconLabels, EveryValueOfTheItemTableRestsOnItsOwnLabelOnEachLayersRows) {
    QvEngineObject* menu = root("menu");
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(DRAW_OSD_DrawMenuLayer2(menu, u"Back"_t), 1);
    int values = 0;
    for (int32_t id = 0; id < MENU_STATIC_ITEM_COUNT; ++id) {
        const MenuItem* item = MENU_TMenuItem_GetMenuItem(id);
        ASSERT_NE(item, nullptr) << id;
        if (item->kind != MENU_KIND_VALUE) continue;
        char icon[64] = {};
        ASSERT_NE(MENU_TMenuItem_GetIconLabel(id, icon, sizeof icon), 0) << id;
        SCOPED_TRACE(std::string(item->name) + " " + icon);
        ++values;
        EXPECT_EQ(DRAW_OSD_DrawMenuLayer1Row(menu, 1, 0, 0, 0, u"Item"_t, u"Value"_t, icon), 1);
        EXPECT_EQ(label_at("_qvroot.new_menu.Layer1.Element1.ValueNormal"), icon);
        EXPECT_EQ(label_at("_qvroot.new_menu.Layer1.Element1.IconNormal"), icon);
        EXPECT_EQ(DRAW_OSD_DrawMenuLayer1Row(menu, 2, 0, 1, 1, u"Item"_t, u"Value"_t, icon), 1);
        EXPECT_EQ(label_at("_qvroot.new_menu.Layer1.Element2Focused.ValueDisabled"), icon);
        EXPECT_EQ(label_at("_qvroot.new_menu.Layer1.Element2Focused.IconDisabled"), icon);
        EXPECT_EQ(DRAW_OSD_DrawMenuLayer2Row(menu, 3, 1, 1, 0, 1, u"Value"_t, icon, 0), 1);
        EXPECT_EQ(label_at("_qvroot.new_menu.Layer2.Element3.Value"), icon);
        EXPECT_EQ(QvEngine_takeLastError(&engine_), 0);
    }
    EXPECT_GT(values, 200) << "the item table's values";
    // The general labels of the rows: a value that cannot be read, none, the folder's.
    for (const char* general : {"INVALID", "NONE", "HISTGRAM_ON"}) {
        EXPECT_EQ(DRAW_OSD_DrawMenuLayer1Row(menu, 0, 0, 0, 0, u"Item"_t, u"Value"_t, general), 1);
        EXPECT_EQ(label_at("_qvroot.new_menu.Layer1.Element0.ValueNormal"), general);
        EXPECT_EQ(QvEngine_takeLastError(&engine_), 0) << general;
    }
}

}  // namespace
