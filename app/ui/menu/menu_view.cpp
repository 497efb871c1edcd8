// The menu's view (view kind 20): draws the page of the current menu state into the menu
// scenario through the drawing layer's menu family: the 3 x 3 top page (state 556), the
// selected tab's list (502, 504) and the value list of the selected item (503). Runs in the
// application task, inside the view layer's executor.
#include <cstdio>
#include <cstring>

#include "app/core/app/app_evth.h"
#include "app/core/app/app_status.h"
#include "app/core/app/app_view.h"
#include "app/core/app_log.h"
#include "app/stg/stg.h"
#include "app/ui/dlg.h"
#include "app/ui/draw_osd.h"
#include "app/ui/menu/menu.h"
#include "app/ui/menu/menu_internal.h"
#include "app/ui/menu/menu_listener.h"
#include "fs/file_ctrl/file_ctrl.h"

namespace {

constexpr int32_t kScenarioMenu = 20;
constexpr uint32_t kObjectOldMenu = 520;
constexpr uint32_t kTextUnits = 128;  // UTF-16 units of a row text, terminator included

// UI strings of the pages.
constexpr uint16_t kStrTopTitle = 717;
constexpr uint16_t kStrBack = 702;
constexpr uint16_t kStrCancel = 712;
constexpr uint16_t kStrCecTitle = 947;

// One-shot request: menu_View_SetLayer2Redraw sets it, and the next layer-2 draw clears it and
// repaints the list underneath first.
bool s_layer2_redraw = false;

struct Text {
    uint16_t unit[kTextUnits];
};

// Each byte becomes one UTF-16 unit, with no decoding of multi-byte characters. The cast to
// uint8_t keeps bytes from 0x80 up from being sign-extended, so 0xE9 gives 0x00E9 and not 0xFFE9.
// At most 127 units are copied, which leaves room for the terminator; a null source gives an empty
// text.
void widen_text(Text* t, const char* s) {
    size_t i = 0;
    for (; s != nullptr && s[i] != 0 && i < kTextUnits - 1; ++i) t->unit[i] = static_cast<uint8_t>(s[i]);
    t->unit[i] = 0;
}

const uint16_t* string_of(uint16_t id) {
    const uint16_t* s = DRAW_OSD_GetString(id, 1);
    return s != nullptr ? s : DRAW_OSD_NO_STRING;
}

// The item's label as a display text: 0 when the item has none.
int32_t label_of(int32_t item, Text* out) { return MENU_TMenuItem_GetLabelText(item, out->unit, kTextUnits); }

// ---- layer 0 ------------------------------------------------------------------------------------

int32_t menu_Layer0View_Draw(QvEngineObject* root) {
    DrawOsdObjectReq old{root, kObjectOldMenu};
    DRAW_OSD_UpdateObject(&old);
    // The drawing layer answers 0 for failure, while the draw functions of this view answer 0 for
    // success, hence the inverted tests throughout.
    if (DRAW_OSD_DrawMenuTop(root, string_of(kStrTopTitle), string_of(kStrBack)) == 0) return 1;
    int32_t current = MENU_TMenu_Layer0_GetPosition();
    int32_t previous = MENU_TMenu_Layer0_GetPrevPosition();
    for (int32_t p = 0; p < MENU_LAYER0_POSITIONS; ++p) {
        int32_t item = MENU_TMenu_Layer0_GetItem(p);
        Text label{};
        // 2 marks a cell without an item, 1 the cell under the cursor, 0 any other. An empty cell
        // stays 2 even when the cursor is on it, and it skips the label lookup, which would
        // otherwise fail the whole page.
        uint32_t state = item == 0 ? 2 : p == current ? 1 : 0;
        if (item != 0 && label_of(item, &label) == 0) return 1;
        // Set for the cell the cursor has just left: after a move from 4 to 5, cell 4 gets 1. When
        // both positions are equal, no cell gets it.
        uint32_t fall_off = p == previous && p != current ? 1 : 0;
        if (DRAW_OSD_DrawMenuTopItem(root, static_cast<uint32_t>(p), state, label.unit, fall_off) == 0) return 1;
    }
    return 0;
}

// ---- layer 1 ------------------------------------------------------------------------------------

uint16_t layer1_title() {
    // Tested before the top-page position, because a menu of type 1 has a fixed title whatever
    // that position holds.
    if (MENU_TMenu_GetType() == 1) return kStrCecTitle;
    switch (MENU_TMenu_Layer0_GetItem(MENU_TMenu_Layer0_GetPosition())) {
        case MENU_ITEM_ID_LAYER0_CAMERA: return 724;
        case MENU_ITEM_ID_LAYER0_SIZE: return 725;
        case MENU_ITEM_ID_LAYER0_COLOR: return 726;
        case MENU_ITEM_ID_LAYER0_PLAY: return 728;
        case MENU_ITEM_ID_LAYER0_SETUP: return 729;
        // 0 means no title string; menu_Layer1View_Draw then shows its placeholder text instead.
        default: return 0;
    }
}

// Whether a grayed row shows no value: the value would mislead while the mode or another
// setting overrides it.
bool no_value(int32_t item) {
    // The answer matters only for a grayed row, as draw_layer1_row asks after testing that. The
    // switch holds the items that depend on other settings; a case whose condition fails breaks
    // out to the fixed list below it.
    auto is = [](int32_t setting, int32_t value) { return menu_setting_value(setting) == value; };
    int32_t recmode = menu_setting_value(180);
    switch (item) {
        case 273:
        case MENU_ITEM_ID_REDEYE_REDUC:
            if (is(190, 1)) return true;
            break;
        case 228:
        case 232:
            if (is(19, 32)) return true;
            break;
        case 1:
            if (is(19, 32) || is(192, 1)) return true;
            break;
        case 255:
            if (recmode == 4) return true;
            break;
        case 279:
            if (recmode == 56 || recmode == 80 || is(190, 1)) return true;
            break;
        case 135: {
            int32_t v = menu_setting_value(108);
            if ((v >= 1 && v <= 4) || recmode == 80 || recmode == 57) return true;
            break;
        }
        case 243:
            if (recmode < 1 || recmode > 4) return true;
            break;
        case MENU_ITEM_ID_SUPER_CALMFRAME:
            if (is(252, 1) || is(255, 1)) return true;
            break;
        case 16:
            if (is(252, 1)) return true;
            break;
        case MENU_ITEM_ID_IMGSIZE_A__3_2:
        case MENU_ITEM_ID_IMGSIZE_A_16_9: {
            int32_t v = menu_setting_value(108);
            // The value stays visible only while setting 108 is 3 or 4; with 2, for example, the
            // grayed row shows none.
            if (v != 3 && v != 4) return true;
            break;
        }
        case MENU_ITEM_ID_FILE_NUMBER:
        case MENU_ITEM_ID_FOLDER_NAME:
            if (APP_GetMountType() == 3) return true;
            break;
        default: break;
    }
    // These items hide their value whenever they are grayed, whatever the mode.
    static constexpr int32_t kAlways[] = {4, 40, 45, 58, 78, 81, 172, 184, 187, 191, 202, 205, 214, 215, 243, 247, 313, 320};
    for (int32_t a : kAlways)
        if (a == item) return true;
    return false;
}

// The current folder's name for SELECT_FOLDER's row: 0 when no medium with folders is there.
int32_t current_folder(Text* out) {
    FileCtrlDriveInfo drive{};
    if (FILE_CTRL_GetDriveInfo(0, &drive) != FILE_CTRL_OK || drive.mount == 0 || drive.totalFolderNum == 0) return 0;
    FileCtrlFolderInfo folder{};
    // Folder index 0 is taken as the current one; the layer-2 list puts its check mark on the same
    // index.
    if (FILE_CTRL_GetImageFolderInfo(0, 0, &folder) != FILE_CTRL_OK) return 0;
    // One byte longer than the name field and zeroed, so the copy is terminated even when the name
    // fills the field completely.
    char name[sizeof folder.name + 1] = {};
    std::memcpy(name, folder.name, sizeof folder.name);
    widen_text(out, name);
    return 1;
}

int32_t draw_layer1_row(QvEngineObject* root, int32_t row, int32_t focused) {
    // The second argument selects what is read for the row: 0 the item id, 1 the item of its
    // current value, 2 the enabled flag, where 0 means grayed.
    int32_t id = MENU_TMenu_Layer1_GetTabItem(row, 0);
    const MenuItem* item = MENU_TMenuItem_GetMenuItem(id);
    if (item == nullptr) return 1;
    int32_t grayed = MENU_TMenu_Layer1_GetTabItem(row, 2) == 0 ? 1 : 0;
    uint32_t header = item->kind == MENU_KIND_HEADER ? 1 : 0;
    Text name{}, value{};
    char icon[64] = {};
    // A row without a value shows an empty value text (the drawer would show the missing-text
    // mark for none).
    const uint16_t* value_text = header == 0 ? value.unit : nullptr;
    const char* icon_label = nullptr;
    if (label_of(id, &name) == 0) return 1;
    if (id == MENU_ITEM_ID_SELECT_FOLDER) {
        if (current_folder(&value) != 0) {
            icon_label = "HISTGRAM_ON";
        } else {
            icon_label = "NONE";
        }
        value_text = value.unit;
    } else if (item->child != 0 && header == 0) {
        int32_t current = MENU_TMenu_Layer1_GetTabItem(row, 1);
        // Tested before the current value is looked up, so a suppressed value leaves the text
        // empty and does not turn into the unknown-value placeholder.
        if (grayed != 0 && no_value(id)) {
            icon_label = "NONE";
        } else if (current == 0 || label_of(current, &value) == 0) {
            widen_text(&value, "[Unknown Value]");
            icon_label = "INVALID";
        } else {
            MENU_TMenuItem_GetIconLabel(current, icon, sizeof icon);
            icon_label = icon;
        }
        value_text = value.unit;
    }
    int32_t done = DRAW_OSD_DrawMenuLayer1Row(root, static_cast<uint32_t>(row), header, static_cast<uint32_t>(focused),
                                              static_cast<uint32_t>(grayed), name.unit, value_text, icon_label);
    return done != 0 ? 0 : 1;
}

int32_t menu_Layer1View_Draw(QvEngineObject* root) {
    // Must come first: the window, the count and the rows read below have to describe the
    // refreshed list.
    if (MENU_TMenu_Layer1_Update() == 0) return 1;
    // The start values describe an empty window, so the test below rejects the page if no range is
    // filled in.
    int32_t start = 0, end = -1;
    MENU_TMenu_Layer1_GetWindow(&start, &end);
    int32_t count = MENU_TMenu_Layer1_GetItemCount();
    if (count <= 0 || end < start) return 1;
    uint16_t title_id = layer1_title();
    Text unassigned{};
    // The text lives in this function's frame because layer.title may point into it until the draw
    // call returns.
    widen_text(&unassigned, "[!!Unassigned]");
    DrawOsdMenuLayer layer{};
    layer.root = root;
    layer.parent = MENU_TMenu_GetType() == 1 ? -1 : MENU_TMenu_Layer0_GetPosition();
    layer.title = title_id != 0 ? string_of(title_id) : unassigned.unit;
    layer.return_text = string_of(kStrBack);
    layer.total = static_cast<uint32_t>(count);
    layer.first = static_cast<uint32_t>(start);
    layer.last = static_cast<uint32_t>(end);
    // The cursor is passed relative to the window: with a window of 6 to 11 and the cursor on
    // entry 8, it is 2. The row loop compares its screen row with this number, not with the list
    // index.
    layer.cursor = static_cast<uint32_t>(MENU_TMenu_Layer1_GetCursor() - start);
    if (DRAW_OSD_DrawMenuLayer1(&layer) == 0) return 1;
    int32_t rows = MENU_TMenu_Layer1_GetTabItemCount();
    for (int32_t row = 0; row < rows; ++row) {
        if (draw_layer1_row(root, row, row == static_cast<int32_t>(layer.cursor) ? 1 : 0) != 0) return 1;
    }
    return 0;
}

// ---- layer 2 ------------------------------------------------------------------------------------

int32_t folder_name(int32_t index, Text* out) {
    FileCtrlFolderInfo folder{};
    if (FILE_CTRL_GetImageFolderInfo(0, static_cast<int16_t>(index), &folder) != FILE_CTRL_OK) return 0;
    char name[sizeof folder.name + 1] = {};
    std::memcpy(name, folder.name, sizeof folder.name);
    widen_text(out, name);
    return 1;
}

int32_t menu_Layer2View_DrawElement(QvEngineObject* root, uint32_t row, int32_t index, int32_t current,
                                    int32_t parent) {
    const MenuItem* value = MENU_TMenuItem_GetMenuItem(MENU_TMenu_Layer2_GetItem(index));
    // An index without an item is drawn as a hidden row and does not count as a failure.
    if (value == nullptr) return DRAW_OSD_DrawMenuLayer2Row(root, row, 0, 0, 0, 0, nullptr, nullptr, 0) != 0 ? 0 : 1;
    Text text{};
    char icon[64] = {};
    const char* icon_label = nullptr;
    uint32_t checked = 0;
    if (value->kind == MENU_KIND_DYNAMIC) {
        if (value->setting == kMenuFolderItemSetting) {
            if (folder_name(value->dynamicIndex, &text) == 0) widen_text(&text, "[Folder Error]");
            // A folder entry is compared by index, not by value: index 0 is checked, and only if
            // current_folder found a folder.
            checked = value->dynamicIndex == 0 && current != 0 ? 1 : 0;
        } else {
            widen_text(&text, "[UNDC Error]");
        }
    } else {
        if (label_of(value->id, &text) == 0) return 1;
        // Both sides are cut to a signed byte, because the setting is read as an unsigned one: a
        // table value of -1 matches a stored 255.
        checked = static_cast<int8_t>(value->value) == static_cast<int8_t>(current) ? 1 : 0;
        if (MENU_TMenuItem_GetIconLabel(value->id, icon, sizeof icon) != 0) icon_label = icon;
    }
    uint32_t focused = index == MENU_TMenu_Layer2_GetCursor() ? 1 : 0;
    uint32_t grayed = static_cast<uint32_t>(MENU_TMenu_Layer2_GetItemFlag(index));
    uint32_t language = parent == MENU_ITEM_ID_LANGUAGE ? 1 : 0;
    return DRAW_OSD_DrawMenuLayer2Row(root, row, 1, focused, grayed, checked, text.unit, icon_label, language) != 0 ? 0
                                                                                                                  : 1;
}

// The first screen row of a short value list: beside its parent row when the rows below the
// parent in the layer-1 window hold every value, else ending on the window's last row.
int32_t layer2_first_row(int32_t count) {
    int32_t start = 0, end = -1;
    MENU_TMenu_Layer1_GetWindow(&start, &end);
    int32_t parent = MENU_TMenu_Layer1_GetCursor();
    // With the window at 10 to 15 and the parent at 12, four rows remain from the parent down.
    // Three values fit, so the list starts at row 2, beside the parent; five do not, so it starts
    // at 15 - 10 - 5 + 1 = 1 and ends on row 5.
    int32_t first = end - parent + 1 >= count ? parent - start : end - start - count + 1;
    // A window shorter than the list gives a negative start: window 0 to 2, parent 1 and five
    // values make -2, which becomes 0.
    if (first < 0) first = 0;
    if (first + count > MENU_WINDOW_ROWS) first = MENU_WINDOW_ROWS - count;
    return first < 0 ? 0 : first;
}

int32_t menu_Layer2View_Draw(QvEngineObject* root) {
    if (s_layer2_redraw) {
        // Cleared before drawing, so a failed repaint is not repeated by the next call.
        s_layer2_redraw = false;
        if (menu_Layer1View_Draw(root) != 0) return 1;
    }
    int32_t parent = MENU_TMenu_Layer2_GetParent();
    int32_t count = MENU_TMenu_Layer2_GetItemCount();
    if (MENU_TMenuItem_GetMenuItem(parent) == nullptr || count <= 0) return 1;
    if (DRAW_OSD_DrawMenuLayer2(root, string_of(kStrCancel)) == 0) return 1;
    int32_t current = 0;
    if (parent == MENU_ITEM_ID_SELECT_FOLDER) {
        Text unused{};
        // For this item current is only a yes or no, whether a current folder exists; the name is
        // not needed here.
        current = current_folder(&unused);
    } else {
        uint8_t v = 0;
        // A setting fills 0 to 255, so -1 can stand for a failed read.
        current = MENU_TMenuItem_GetSettingValue(parent, &v) != 0 ? v : -1;
    }
    int32_t start = 0, end = -1;
    MENU_TMenu_Layer2_GetWindow(&start, &end);
    if (MENU_TMenu_Layer2_GetScrollMode() != 0) {
        if (DRAW_OSD_DrawMenuLayer2Range(root, 0, MENU_WINDOW_ROWS - 1) == 0) return 1;
        // With nine values and a window of 2 to 7, both arrows show: 2 is above 0, and 7 + 1 is
        // below 9.
        DRAW_OSD_DrawMenuLayer2Arrows(root, start > 0 ? 1 : 0, end + 1 < count ? 1 : 0);
        for (int32_t row = 0; row < MENU_WINDOW_ROWS; ++row) {
            if (menu_Layer2View_DrawElement(root, static_cast<uint32_t>(row), start + row, current, parent) != 0) return 1;
        }
        return 0;
    }
    int32_t first = layer2_first_row(count);
    if (DRAW_OSD_DrawMenuLayer2Range(root, static_cast<uint32_t>(first), static_cast<uint32_t>(first + count - 1)) == 0)
        return 1;
    DRAW_OSD_DrawMenuLayer2Arrows(root, 0, 0);
    // Every screen row is visited, and those outside the list are drawn as hidden. With first 2
    // and three values, rows 2 to 4 show indexes 0 to 2, while row 0 gives index -2 and is hidden.
    for (int32_t row = 0; row < MENU_WINDOW_ROWS; ++row) {
        int32_t index = row - first;
        bool shown = index >= start && index <= end && index < count;
        if (!shown) {
            DRAW_OSD_DrawMenuLayer2Row(root, static_cast<uint32_t>(row), 0, 0, 0, 0, nullptr, nullptr, 0);
            continue;
        }
        if (menu_Layer2View_DrawElement(root, static_cast<uint32_t>(row), index, current, parent) != 0) return 1;
    }
    return 0;
}

}  // namespace

void menu_View_SetLayer2Redraw() { s_layer2_redraw = true; }

int32_t menu_View_SetMenu(QvEngineObject* root) {
    int32_t state = evth_GetNowState(APP_TYPE_MENU);
    switch (state) {
        case 502:
        case 504: return menu_Layer1View_Draw(root);
        case 503: return menu_Layer2View_Draw(root);
        case 556: return menu_Layer0View_Draw(root);
        // A state without a page draws nothing and counts as success.
        default: return 0;
    }
}

int32_t view_Menu(void* data) {
    APP_LogIn(kMenuLog, 0, 0, nullptr, "view_Menu");
    // Missing data is treated as a display update; otherwise the first 32-bit word is the event.
    uint32_t event = data != nullptr ? *static_cast<const uint32_t*>(data) : VIEW_EVENT_DISPUPDATE;
    if (event != VIEW_EVENT_DISPUPDATE) {
        APP_LogOut(kMenuLog, 0, 0, 2, "view_Menu");
        // 2 reports an event this view does not handle; it returns before a scenario is pushed, so
        // there is nothing to pop.
        return 2;
    }
    QvEngineObject* root = view_PushScenario(kScenarioMenu);
    int32_t failed = menu_View_SetMenu(root);
    // Popped and resumed before the result is examined, so a failed draw also leaves the scenario
    // stack balanced.
    view_PopScenario();
    view_ResumeDraw(false);
    if (failed != 0) {
        APP_LogErr(kMenuLog, 0, 1, static_cast<uint32_t>(evth_GetNowState(APP_TYPE_MENU)));
        MENU_TRACE("view_Menu: drawing failed");
    }
    APP_LogOut(kMenuLog, 0, 0, failed != 0 ? 1 : 0, "view_Menu");
    return failed != 0 ? 1 : 0;
}
