// The tabbed menu's model: the item table (static items 0-410 and the dynamic folder items),
// the three layers with their positions and drawing windows, the page rows the views draw,
// and the gray-out rules. Runs in the application task.
#pragma once

#include <cstdint>

// Item kinds.
constexpr int32_t MENU_KIND_SETTING = 0;
constexpr int32_t MENU_KIND_EXTENDED = 2;
constexpr int32_t MENU_KIND_EXECUTE = 3;
constexpr int32_t MENU_KIND_VALUE = 4;
constexpr int32_t MENU_KIND_DYNAMIC = 5;
constexpr int32_t MENU_KIND_HEADER = 6;
constexpr int32_t MENU_KIND_NULL = 7;

constexpr int32_t MENU_STATIC_ITEM_COUNT = 411;
constexpr int32_t MENU_DYNAMIC_ITEM_BASE = 0x640000;
constexpr int32_t MENU_NO_SETTING = 0x7FFF;
constexpr int32_t MENU_LAYER0_POSITIONS = 9;
constexpr int32_t MENU_WINDOW_ROWS = 6;
constexpr int32_t MENU_PAGE_ROWS = 7;
constexpr int32_t MENU_LAYER2_ARRAY_MAX = 1999;

// Item ids the model's rules name.
constexpr int32_t MENU_ITEM_ID_MOVIE_SIZE = 28;
constexpr int32_t MENU_ITEM_ID_AVCHD_MOVIE_SIZE = 31;
constexpr int32_t MENU_ITEM_ID_MP4MP4_MOVIE_SIZE = 33;
constexpr int32_t MENU_ITEM_ID_MOVIE_TYPE = 37;
constexpr int32_t MENU_ITEM_ID_PLAYDISP = 58;
constexpr int32_t MENU_ITEM_ID_IMGSIZE_A__3_2 = 70;
constexpr int32_t MENU_ITEM_ID_IMGSIZE_A_16_9 = 74;
constexpr int32_t MENU_ITEM_ID_FILE_NUMBER = 86;
constexpr int32_t MENU_ITEM_ID_FOLDER_NAME = 89;
constexpr int32_t MENU_ITEM_ID_SUPER_CALMFRAME = 98;
constexpr int32_t MENU_ITEM_ID_REDEYE_REDUC = 109;
constexpr int32_t MENU_ITEM_ID_LANGUAGE = 143;
constexpr int32_t MENU_ITEM_ID_EF = 169;
constexpr int32_t MENU_ITEM_ID_VOLUME = 172;
constexpr int32_t MENU_ITEM_ID_EX_MONITORBRIGHTNESS = 313;
constexpr int32_t MENU_ITEM_ID_NEW_FOLDER = 362;
constexpr int32_t MENU_ITEM_ID_REPAIR = 363;
constexpr int32_t MENU_ITEM_ID_RESET_DEFAULT = 366;
constexpr int32_t MENU_ITEM_ID_FORMAT = 367;
constexpr int32_t MENU_ITEM_ID_MEDIA_FREESPACE = 368;
constexpr int32_t MENU_ITEM_ID_SELECT_FOLDER = 370;
constexpr int32_t MENU_ITEM_ID_LAYER0_CAMERA = 395;
constexpr int32_t MENU_ITEM_ID_LAYER0_SIZE = 396;
constexpr int32_t MENU_ITEM_ID_LAYER0_COLOR = 397;
constexpr int32_t MENU_ITEM_ID_LAYER0_MODE = 398;
constexpr int32_t MENU_ITEM_ID_LAYER0_PLAY = 399;
constexpr int32_t MENU_ITEM_ID_LAYER0_SETUP = 400;
constexpr int32_t MENU_ITEM_ID_HEADER_EF = 407;

struct MenuItem {
    int32_t id;
    const char* name;         // "MENU_ITEM_ID_..."
    int32_t text;             // UI string id; 0: the label is made from the name
    int32_t next;             // next sibling; 0 ends the list
    int32_t child;            // first child; 0 none
    int32_t kind;             // MENU_KIND_*
    int32_t setting;          // settings-store id; MENU_NO_SETTING
    const char* settingName;  // "STG_PARAM_ID_..." (traces)
    int32_t value;            // of a value item: the setting value (compared as a signed byte)
    const char* valueName;    // "STG_VAL_..." (traces)
    int32_t help;             // function-guide id
    int32_t dynamicIndex;     // of a dynamic item: its folder index
};

// ---- item model ------------------------------------------------------------------------------------

const MenuItem* MENU_TMenuItem_GetMenuItem(int32_t id);
const MenuItem* MENU_TMenuItem_GetNextItem(const MenuItem* item);
int32_t MENU_TMenuItem_GetSettingValue(int32_t id, uint8_t* out);        // 1 read, 0 not
int32_t MENU_TMenuItem_SetSettingValue(int32_t id, uint8_t value);       // 1 written or equal, 0 not
const MenuItem* MENU_TMenuItem_GetCurrentSettingSubItem(int32_t id);
const MenuItem* MENU_TMenuItem_GetSubItemBySettingValue(int32_t id, uint8_t value);
int32_t MENU_TMenuItem_GetChildItemCount(int32_t id);                    // -1 without a child list
int32_t MENU_TMenuItem_GetSettingId(int32_t id);                         // MENU_NO_SETTING when missing
int32_t MENU_TMenuItem_GetHelpId(int32_t id);
// The label: the UI string of the item's text id in the display language (its English text
// when the language has none of its own; "[!STRID]" only for an id without a text in any
// table), "[!ITEMID]" for a missing item, "@" + name less its prefix without a text id.
// The display text is UTF-16 (units counts the terminator); the 8-bit form, for traces, shows
// units outside ASCII as '?'. 1 written, 0 no buffer.
int32_t MENU_TMenuItem_GetLabelText(int32_t id, uint16_t* out, uint32_t units);
int32_t MENU_TMenuItem_GetLabel(int32_t id, char* out, uint32_t size);
// The scene's icon label of an item (its name less the prefix, mapped).
int32_t MENU_TMenuItem_GetIconLabel(int32_t id, char* out, uint32_t size);
int32_t MENU_TMenuItem_AddDynamicItem(const MenuItem* item);             // its id; -1 when out of memory
void MENU_TMenuItem_DeleteAllDynamicItems();
int32_t MENU_TMenuItem_GetDynamicItemCount();

// ---- layer model -----------------------------------------------------------------------------------

void MENU_TMenu_Initialize();
int32_t MENU_TMenu_ChangeType(int32_t type);
int32_t MENU_TMenu_GetType();
int32_t MENU_TMenu_SetLocaleRestriction();
int32_t MENU_TMenu_SelectLayer0(int32_t position);   // 1 done; 0 for position 9 or more
int32_t MENU_TMenu_InitializeLayer1(const int32_t* list);
void MENU_TMenu_Layer1_ApplyReplaceRules();
int32_t MENU_TMenu_SelectLayer1(int32_t position);
int32_t MENU_TMenu_Layer2_InitializeSpecialItem(int32_t item);

int32_t MENU_TMenu_Layer0_GetItem(int32_t position);
int32_t MENU_TMenu_Layer0_GetItemCount();
int32_t MENU_TMenu_Layer0_GetPosition();
int32_t MENU_TMenu_Layer0_GetPrevPosition();
int32_t MENU_TMenu_Layer0_SetPosition(int32_t position);
// Moves the layer-0 cursor by a column step (±1) or a row step (±1) round the six cells.
int32_t MENU_TMenu_Layer0_Move(int32_t column_step, int32_t row_step);
// The pages of the current tab; word 0 (kind 1: the tab's layer-0 position) or word 1 (kind
// 2: the page header) of the page the layer-1 cursor is on, -1 without one or for another
// kind; the page that holds an item, -1 when no page does.
int32_t MENU_TMenu_Layer0_GetTabItemCount();
int32_t MENU_TMenu_Layer0_GetTabItem(int32_t kind);
int32_t MENU_TMenu_Layer0_FindParent(int32_t item);

int32_t MENU_TMenu_Layer1_GetItemCount();
int32_t MENU_TMenu_Layer1_GetItem(int32_t index);        // 0 past the count
int32_t MENU_TMenu_Layer1_GetItemFlag(int32_t index);    // 1 when grayed out
int32_t MENU_TMenu_Layer1_GetSelectedItem();
int32_t MENU_TMenu_Layer1_GetCursor();                    // the position in the list
int32_t MENU_TMenu_Layer1_SetPosition(int32_t index);    // 0 refused
void MENU_TMenu_Layer1_GetWindow(int32_t* start, int32_t* end);
void MENU_TMenu_Layer1_SetWindow(int32_t start, int32_t end);
int32_t MENU_TMenu_Layer1_AddItem(int32_t item, int32_t value_item, int32_t enabled);  // 0 for an eighth
int32_t MENU_TMenu_Layer1_Update();                       // the rows of the window
int32_t MENU_TMenu_Layer1_GetTabItemCount();
int32_t MENU_TMenu_Layer1_GetTabItem(int32_t row, int32_t field);  // 0 item, 1 value item, 2 enabled
int32_t MENU_TMenu_Layer1_GetSelectedTabItem(int32_t field);
int32_t MENU_TMenu_Layer1_GetCurrentSettingItemInternal(int32_t item);
// The page and the row on it of an item of the component data: 1 found, 0 not (either
// output may be null).
int32_t MENU_TMenu_Layer1_Find(int32_t item, int32_t* page, int32_t* row);
// The specific item: one item whose page and row the model keeps at hand, so that a handler
// can tell whether the page of the current tab shows it (the stabiliser's SUPER_CALMFRAME,
// whose gray-out changes by itself). The setters locate the item in the component data and
// keep it: 1, or 0 for an item without a record or not on any page. The getters answer the
// kept page or row for that item, -1 for any other item or before a setter found it.
int32_t MENU_TMenu_Layer1_SetPageOfSpesificItem(int32_t item);
int32_t MENU_TMenu_Layer1_GetPageOfSpesificItem(int32_t item);
int32_t MENU_TMenu_Layer1_SetSpesificItemIndex(int32_t item);
int32_t MENU_TMenu_Layer1_GetSpesificItemIndex(int32_t item);
// Moves by step (±1) skipping headers; with bounce the ends reverse the step instead of wrapping.
int32_t menu_Layer1_UpdatePosition(int32_t step, int32_t bounce);

int32_t MENU_TMenu_Layer2_GetItemCount();
int32_t MENU_TMenu_Layer2_GetItem(int32_t index);
int32_t MENU_TMenu_Layer2_GetItemFlag(int32_t index);    // 1 when the value is not enabled
int32_t MENU_TMenu_Layer2_GetCursor();                    // the position in the list
int32_t MENU_TMenu_Layer2_SetPosition(int32_t index);
int32_t MENU_TMenu_Layer2_GetParent();
void MENU_TMenu_Layer2_GetWindow(int32_t* start, int32_t* end);
void MENU_TMenu_Layer2_SetWindow(int32_t start, int32_t end);
int32_t MENU_TMenu_Layer2_GetScrollMode();
int32_t MENU_TMenu_Layer2_AddItem(int32_t item, int32_t mark);      // 0 for an eighth
int32_t MENU_TMenu_Layer2_TabUpdate();
int32_t MENU_TMenu_Layer2_GetTabItemCount();
int32_t MENU_TMenu_Layer2_GetTabItem(int32_t row, int32_t field);  // 0 item, 1 item, 2 mark
int32_t MENU_TMenu_Layer2_GetSelectedTabItem(int32_t field);       // the cursor's row
int32_t menu_Layer2_UpdatePosition(int32_t step);

void MENU_TMenu_SetLastExecuteMenuItemId(int32_t item);
int32_t MENU_TMenu_GetLastExecuteMenuItemId();
void MENU_TMenu_SetLastDialogId(int32_t id);
int32_t MENU_TMenu_GetLastDialogId();

// ---- component data --------------------------------------------------------------------------------

// The pages of the tabs: each tab's list (after the skip and replace rules) cut into pages at
// its tab headers and after every 7 items; a page is 9 words {the tab's layer-0 position, the
// header item heading it (0 none), up to 7 item ids (0 ends)}. Built for the six tabs when a
// tab is selected (the CEC list's pages under the play tab, position 4, in the CEC menu);
// cleared by MENU_TMenu_Initialize.
constexpr int32_t MENU_COMPONENT_PAGE_MAX = 40;
struct MenuComponentPage {
    int32_t tab;
    int32_t header;
    int32_t items[MENU_PAGE_ROWS];
};
static_assert(sizeof(MenuComponentPage) == 9 * sizeof(int32_t), "a page is 9 words");
// The component record's cursors: the page the layer-1 cursor is on (-1 none), the layer-1
// and the layer-2 positions.
struct MenuComponentInfo {
    int32_t page;
    int32_t layer1Cursor;
    int32_t layer2Cursor;
};
int32_t appTabMenu_CmnMdl_GetItemPageNo(int32_t item);                 // -1 on no page
int32_t appTabMenu_CmnMdl_GetItemIndex(int32_t item, int32_t* row);    // 0 found, 1 not
// Number of pages of tab 0..5; -1 above 5 or without component data.
int32_t appTabMenu_CmnMdl_GetTabPageMax(int32_t tab);
// Row 0..6 of a page becomes `item` (0 empties it): 0, or 1 for a page or row out of range or
// an item without a record.
int32_t appTabMenu_CmnMdl_ChangeComponentDataItem(int32_t page, int32_t row, int32_t item);
// The page the layer-1 cursor is on; null without one. A page by its number; null out of range.
const MenuComponentPage* appTabMenu_CmnMdl_GetCurrentPageComponentData();
const MenuComponentPage* appTabMenu_CmnMdl_GetComponentPage(int32_t page);
int32_t appTabMenu_CmnMdl_GetCurrentComponentInfo(MenuComponentInfo* out);  // 0, 1 null output
int32_t appTabMenu_CmnMdl_GetLayer1Cursor();
int32_t appTabMenu_CmnMdl_GetLayer2Cursor();
// The records under the cursors; null when the cursor is on none.
const MenuItem* appTabMenu_CmnMdl_GetLayer1CursorSelectItemInfo();
const MenuItem* appTabMenu_CmnMdl_GetLayer2CursorSelectItemInfo();

// 0 with *grayed 1 or 0; 1 when the item is missing.
int32_t appTabMenu_CmnMdl_CheckItemGrayOut(int32_t item, int32_t* grayed);
