// The menu's layers: layer 0 (the six top entries), layer 1 (the selected tab's items after the
// skip and replace rules, with the drawing window and the page rows) and layer 2 (the selected
// item's values, or the special arrays of the language and folder lists).
#include <cstdlib>
#include <cstring>

#include "app/core/app/app_status.h"
#include "app/core/app_log.h"
#include "app/stg/stg.h"
#include "app/ui/menu/menu.h"
#include "app/ui/menu/menu_internal.h"
#include "fs/efsrv/efsrv.h"
#include "fs/file_ctrl/file_ctrl.h"
#include "mprsrv/src/mediadb/mprsrv_mediadb.h"

namespace {

// The setting word the folder list's dynamic items carry (no setting of the store).

void in(const char* name, int32_t line) {
    menu_TraceIn(name, line);
    APP_LogIn(kMenuLog, 0, 0, nullptr, name);
}
void out(const char* name, int32_t line, int32_t result) {
    menu_TraceOut(name, line);
    APP_LogOut(kMenuLog, 0, 0, static_cast<uint32_t>(result), name);
}

// The tab lists by layer-0 position; tab 1 has two sets chosen by the AF method.
constexpr int32_t kTabCameraContrast[] = {247, 273, 16, 228, 1, 371, 8, 13, 4, 184, 40, 372, 48, 0};
// Differs from the contrast list in the fourth entry only, 232 in place of 228. A change to one of
// the two lists normally has to be made in the other as well.
constexpr int32_t kTabCameraPhase[] = {247, 273, 16, 232, 1, 371, 8, 13, 4, 184, 40, 372, 48, 0};
constexpr int32_t kTabSize[] = {401, 70, 78, 81, 408, 187, 402, 45, 403, 37, 28, 0};
constexpr int32_t kTabColor[] = {255, 293, 302, 269, 279, 243, 236, 0};
constexpr int32_t kTabPlay[] = {373, 382, 381, 374, 385, 384, 379, 375, 393, 376, 172, 377, 58, 0};
constexpr int32_t kTabSetup[] = {405, 95,  109, 101, 106, 219, 224, 20,  23,  92,  98,  112, 132, 135,
                                 55,  410, 317, 320, 369, 409, 191, 202, 205, 214, 215, 406, 216, 138,
                                 143, 383, 380, 120, 115, 313, 62,  67,  123, 129, 126, 365, 364, 181,
                                 366, 404, 367, 86,  89,  370, 362, 363, 368, 407, 169, 0};
constexpr int32_t kTabCec[] = {388, 386, 387, 391, 390, 389, 392, 394, 0};
// Tab 0 (the mode entry) is not opened by the menu: its set key opens the mode screen.
constexpr int32_t kTabMode[] = {0};

// Indexed by layer-0 position, in step with kLayer0Items. Positions 0 and 6 to 8 point at the
// empty list, so selecting them gives a layer 1 with no items and still reports success.
const int32_t* const kTabsContrast[MENU_LAYER0_POSITIONS] = {kTabMode, kTabCameraContrast, kTabSize, kTabColor,
                                                             kTabPlay, kTabSetup,          kTabMode, kTabMode,
                                                             kTabMode};
const int32_t* const kTabsPhase[MENU_LAYER0_POSITIONS] = {kTabMode, kTabCameraPhase, kTabSize, kTabColor, kTabPlay,
                                                          kTabSetup, kTabMode,        kTabMode, kTabMode};

// A 0 marks a position without an entry. Positions 6 to 8 keep the array at its full length,
// though MENU_TMenu_Layer0_Move only lands on 0 to 5.
constexpr int32_t kLayer0Items[MENU_LAYER0_POSITIONS] = {398, 395, 396, 397, 399, 400, 0, 0, 0};

// One drawn row of either layer, filled by the update functions and read back by field number
// through row_field. Layer 2 puts the same id in item and value.
struct Row {
    int32_t item;
    int32_t value;
    int32_t flag;  // layer 1: enabled; layer 2: mark (2 on the current value)
};

// The state all functions here share. It is cleared with memset, so its members have to stay plain
// data. Both windows are inclusive ranges of list indexes, and an empty one is 0 to -1.
struct MenuState {
    int32_t type;
    int32_t l0Position;
    int32_t l0Previous;
    // Heap array owned by this state and replaced on each tab change. Whoever frees it must store
    // a new pointer or null, because the next change frees it again.
    int32_t* l1Items;
    int32_t l1Tab;  // the tab the list is of (the play tab's position for the CEC list)
    int32_t l1Count;
    int32_t l1Position;
    int32_t l1Start;
    int32_t l1End;
    Row l1Rows[MENU_PAGE_ROWS];
    // Rows filled by the last update, not the length of the list. The rows are a snapshot: moving
    // the cursor or the window does not refresh them.
    int32_t l1RowCount;
    int32_t l2Items[MENU_LAYER2_ARRAY_MAX];
    int32_t l2Count;
    int32_t l2Position;
    int32_t l2Start;
    int32_t l2End;
    int32_t l2Scroll;
    // The layer-1 item whose values are listed. The gray flag and the mark of the current value
    // are worked out from it, so it has to be set together with l2Items.
    int32_t l2Parent;
    Row l2Rows[MENU_PAGE_ROWS];
    int32_t l2RowCount;
    int32_t lastExecute;
    int32_t lastDialog;
    // The component data: the pages of the six tabs.
    MenuComponentPage pages[MENU_COMPONENT_PAGE_MAX];
    int32_t pageCount;
    // The specific item with its page and its row there (-1 not located).
    int32_t specificItem;
    int32_t specificPage;
    int32_t specificIndex;
};

// Static storage starts out zeroed, so l1Items is null before the first MENU_TMenu_Initialize and
// the free there is harmless.
MenuState s_menu;

// The window of a list of count rows that shows position: at most 6 rows, never past the list.
void follow_window(int32_t position, int32_t count, int32_t* start, int32_t* end) {
    // An end of -1 makes loops from start to end run zero times, and it keeps count - rows out of
    // play for an empty list.
    if (count <= 0) {
        *start = 0;
        *end = -1;
        return;
    }
    int32_t rows = count < MENU_WINDOW_ROWS ? count : MENU_WINDOW_ROWS;
    // Keeps one more row visible beyond the cursor in the direction of travel. With 10 items and
    // window 0 to 5, moving to 5 gives start 5 - 4 = 1, so the window is 1 to 6 and the cursor is
    // on its last row but one.
    if (position < *start + 1) {
        *start = position - 1;
    } else if (position > *end - 1) {
        *start = position - (MENU_WINDOW_ROWS - 2);
    }
    // At the ends of the list there is no further row to show, so the margin is dropped. With 10
    // items, position 9 first gives start 5, which would end past the list, and is set back to 10
    // - 6 = 4.
    if (position == 0) *start = 0;
    if (position == count - 1) *start = count - rows;
    // These two clamps hold for whatever window came in, such as one left from a longer list. The
    // upper limit goes first and the lower one last, so start cannot end up negative.
    if (*start > count - rows) *start = count - rows;
    if (*start < 0) *start = 0;
    *end = *start + rows - 1;
}

}  // namespace

namespace {

// The item that stands for `id` now: the tab's items that stand for one setting of two kinds
// (the image size of the aspect, the movie size of the movie type) take the kind the store
// reads now.
int32_t replaced(int32_t id, int32_t aspect, int32_t movie) {
    // Either id of a pair is accepted, so the rule can run again on a list it has already changed
    // and can switch it back. A setting value outside the two known ones leaves the id as it
    // stands.
    if (id == MENU_ITEM_ID_IMGSIZE_A__3_2 || id == MENU_ITEM_ID_IMGSIZE_A_16_9) {
        if (aspect == 4) return MENU_ITEM_ID_IMGSIZE_A__3_2;
        if (aspect == 8) return MENU_ITEM_ID_IMGSIZE_A_16_9;
    } else if (id == MENU_ITEM_ID_MOVIE_SIZE || id == MENU_ITEM_ID_AVCHD_MOVIE_SIZE) {
        if (movie == 1) return MENU_ITEM_ID_AVCHD_MOVIE_SIZE;
        if (movie == 2) return MENU_ITEM_ID_MOVIE_SIZE;
    }
    return id;
}

// Whether a tab list's item is left out of the menu now: the wireless card's items without an
// active card, the language list where the area has no choice of language.
bool skipped(int32_t id) {
    // Asked only while a list or its pages are being built. A card that becomes active later shows
    // up in the menu with the next MENU_TMenu_SelectLayer0.
    if (id == MENU_ITEM_ID_EF || id == MENU_ITEM_ID_HEADER_EF) return EFSrv_IsCardActive() == 0;
    if (id == MENU_ITEM_ID_LANGUAGE) return STG_IsEnabled(STG_PARAM_ID_LANGUAGE) == 0;
    return false;
}

// Cuts a tab's list into pages: a tab header opens a page it heads, a page that holds 7 items
// goes on in the next one under the same header.
void add_pages(int32_t tab, const int32_t* list) {
    // Stays 0 until the first header, so items in front of any header get a page with header 0.
    int32_t header = 0;
    MenuComponentPage* page = nullptr;
    int32_t rows = 0;
    for (int32_t i = 0; list != nullptr && list[i] != 0; ++i) {
        int32_t id = list[i];
        if (skipped(id)) continue;
        const MenuItem* item = MENU_TMenuItem_GetMenuItem(id);
        bool opens = item != nullptr && item->kind == MENU_KIND_HEADER;
        if (opens) header = id;
        // A header starts a page even if the last one has room. Nine items under one header make
        // two pages, of 7 and of 2 rows, both carrying that header.
        if (page == nullptr || opens || rows == MENU_PAGE_ROWS) {
            // With the page array full the rest of the list gets no page. Those items remain in
            // the layer-1 list, but locate does not find them.
            if (s_menu.pageCount >= MENU_COMPONENT_PAGE_MAX) return;
            page = &s_menu.pages[s_menu.pageCount++];
            *page = MenuComponentPage{tab, header, {}};
            rows = 0;
        }
        // A header is kept in the page's header member and takes no row, so locate fails for a
        // header id. Rows left over stay 0.
        if (!opens) page->items[rows++] = id;
    }
}

// The page of the tab `tab` that holds `item`, and the row there; false when none does (any
// tab for a negative `tab`).
bool locate(int32_t item, int32_t tab, int32_t* page, int32_t* row) {
    // Unused rows hold 0, so a search for 0 would match the first page that is not full.
    if (item == 0) return false;
    for (int32_t p = 0; p < s_menu.pageCount; ++p) {
        // The first match in page order wins, and a page number counts across all tabs, not within
        // one tab.
        if (tab >= 0 && s_menu.pages[p].tab != tab) continue;
        for (int32_t r = 0; r < MENU_PAGE_ROWS; ++r) {
            if (s_menu.pages[p].items[r] != item) continue;
            if (page != nullptr) *page = p;
            if (row != nullptr) *row = r;
            return true;
        }
    }
    return false;
}

// The tab the current list belongs to: the play tab's position for the CEC list.
constexpr int32_t kCecTab = 4;
int32_t current_tab() { return s_menu.l1Tab; }

// Gives -1 for an empty list and also while the cursor stands on a header, since headers have no
// row in the pages. Callers have to expect this right after a tab is selected, when the cursor is
// simply at 0.
int32_t current_page() {
    int32_t page = -1;
    int32_t item = s_menu.l1Position >= 0 && s_menu.l1Position < s_menu.l1Count ? s_menu.l1Items[s_menu.l1Position] : 0;
    return locate(item, current_tab(), &page, nullptr) ? page : -1;
}

}  // namespace

// The selected list and its pages take the items the replace rules give now.
void MENU_TMenu_Layer1_ApplyReplaceRules() {
    // Rewrites ids in place, so counts, cursor and windows stay valid. It has to run again after
    // the aspect ratio or the movie type changes, because nothing else updates a list that is
    // already open.
    int32_t aspect = menu_setting_value(STG_PARAM_ID_ASPECT_RATIO);
    int32_t movie = menu_setting_value(STG_PARAM_ID_MOVIE_TYPE);
    for (int32_t i = 0; i < s_menu.l1Count; ++i) s_menu.l1Items[i] = replaced(s_menu.l1Items[i], aspect, movie);
    for (int32_t p = 0; p < s_menu.pageCount; ++p)
        for (int32_t r = 0; r < MENU_PAGE_ROWS; ++r) {
            int32_t id = s_menu.pages[p].items[r];
            int32_t now = replaced(id, aspect, movie);
            // Goes through the checked setter, which refuses an id without a record in the item
            // table.
            if (now != id) appTabMenu_CmnMdl_ChangeComponentDataItem(p, r, now);
        }
}

namespace {

// Field 0 the item, 1 the value item, 2 the flag of a page row; 0 outside the rows.
int32_t row_field(const Row* rows, int32_t count, int32_t row, int32_t field) {
    // The 0 for a missing row looks the same as a flag of 0, so a caller that must tell them apart
    // compares the row with the row count first.
    if (row < 0 || row >= count) return 0;
    const Row& r = rows[row];
    return field == 0 ? r.item : field == 1 ? r.value : field == 2 ? r.flag : 0;
}

// Leaves l2Items and l2Parent alone: with the count at 0 the old ids can't be reached through the
// getters, and the callers set the parent themselves.
void clear_layer2() {
    s_menu.l2Count = 0;
    s_menu.l2Position = 0;
    s_menu.l2Start = 0;
    s_menu.l2End = -1;
    s_menu.l2Scroll = 0;
    s_menu.l2RowCount = 0;
}

// Has to run after the list is filled and l2Position is set. With 10 values and position 8 the
// first window 0 to 5 misses the cursor, so it becomes 3 to 8. Unlike layer 1, the cursor may rest
// on the window's edge with more rows beyond it.
void layer2_window() {
    s_menu.l2Scroll = s_menu.l2Count > MENU_WINDOW_ROWS ? 1 : 0;
    s_menu.l2Start = 0;
    s_menu.l2End = (s_menu.l2Count < MENU_WINDOW_ROWS ? s_menu.l2Count : MENU_WINDOW_ROWS) - 1;
    if (s_menu.l2Scroll != 0 && s_menu.l2Position > s_menu.l2End) {
        s_menu.l2End = s_menu.l2Position;
        s_menu.l2Start = s_menu.l2Position - (MENU_WINDOW_ROWS - 1);
    }
}

// Tells -1, no mounted drive or a failed query, from 0, a mounted drive without folders.
int32_t mounted_folder_count() {
    FileCtrlDriveInfo drive{};
    if (FILE_CTRL_GetDriveInfo(kMenuDrive, &drive) != FILE_CTRL_OK || drive.mount == 0) return -1;
    return drive.totalFolderNum;
}

// Medium and status rule of the card items; 1 grayed.
int32_t medium_rule(int32_t item) {
    // Mount type 3 and a status that is non-zero without bit 0x2 gray every item sent here. Type 0
    // grays only the items whose case asks for it, so the file number and the folder name, which
    // reach the default, stay selectable without a medium.
    uint8_t type = APP_GetMountType();
    uint16_t state = APP_GetMountState();
    if (type == 3) return 1;
    if (type != 0 && state != 0 && (state & 0x2) == 0) return 1;
    switch (item) {
        case MENU_ITEM_ID_REPAIR: {
            // A medium the media core inhibits is grayed; one it says nothing of is not.
            if (type == 0) return 1;
            uint32_t factors = 0;
            return MPRSRV_MEDIA_DB_GetInhInfo(&factors) == 0 && factors != 0 ? 1 : 0;
        }
        case MENU_ITEM_ID_MEDIA_FREESPACE:
        case MENU_ITEM_ID_NEW_FOLDER: return type == 0 ? 1 : 0;
        case MENU_ITEM_ID_SELECT_FOLDER:
            // Covers both -1 and 0 from the count: with no folder to list there is nothing to
            // select.
            if (type == 0 || mounted_folder_count() <= 0) return 1;
            return menu_setting_value(STG_PARAM_ID_FOLDER_NAME) == 2 ? 1 : 0;
        default: return 0;
    }
}

// The play items: grayed without a medium (but the play display), by the medium's status and
// by the play mode.
int32_t play_rule(int32_t item) {
    MENU_TRACE("ENTER");
    // Turns the ids of the CEC list into their counterparts on the play tab, so one set of rules
    // serves both. Item 394, for instance, is judged as 376. Item 393 is also on the play tab and
    // is mapped there too.
    switch (item) {
        case 386:
        case 388: item = 382; break;
        case 387: item = 381; break;
        case 389: item = 384; break;
        case 390: item = 385; break;
        case 391: item = 374; break;
        case 392: item = 373; break;
        case 393:
        case 394: item = 376; break;
        default: break;
    }
    int32_t mode = menu_setting_value(STG_PARAM_ID_PLAYMODE);
    uint8_t type = APP_GetMountType();
    if (type == 0 || type == 3) {
        // Without a medium only the play display of the contents the camera holds itself.
        MENU_TRACE("MOUNTING or NO MOUNT");
        // The tests run from left to right, so the file control is asked only for the play
        // display, with mount type 0 and play mode 1.
        bool shown = item == MENU_ITEM_ID_PLAYDISP && type != 3 && mode == 1 && FILE_CTRL_IsExistContentForNoMedia() != 0;
        return shown ? 0 : 1;
    }
    MENU_TRACE("MOUNTED");
    uint16_t state = APP_GetMountState();
    // A status of 0 or one with bit 0x2 set skips this block, and the play display is exempt from
    // it. Items that get through are still subject to the play mode rules below: with status 0x8,
    // item 384 passes here but is grayed later if the mode is 1.
    if (state != 0 && (state & 0x2) == 0 && item != MENU_ITEM_ID_PLAYDISP) {
        MENU_TRACE("MEDIA STATUS ERROR");
        if ((state & 0x10) != 0 && item == MENU_ITEM_ID_FORMAT) {
            // The order of the tests matters when several bits are set. Status 0xC has both 0x8
            // and 0x4 and is handled here, so 382, 384 and 385 stay available, while 0x4 alone
            // would gray them.
            MENU_TRACE("MEDIA NTFS & FORMAT");
        } else if ((state & 0x208) != 0) {
            if (item != 382 && item != MENU_ITEM_ID_VOLUME && item != 376 && item != 384 && item != 385 &&
                item != 381 && item != 374)
                return 1;
        } else if ((state & 0x4) != 0) {
            MENU_TRACE("MEDIA OVER BAD BLOCK");
            if (item != MENU_ITEM_ID_VOLUME && item != 376 && item != 381 && item != 374) return 1;
        } else {
            return 1;
        }
    }
    // Play mode 1 rules out 384 and the volume, mode 2 rules out 385, 376, 379 and 377. These hold
    // even with a faultless medium.
    if ((item == 384 && mode == 1) || (item == 385 && mode == 2)) return 1;
    if ((item == 376 || item == 379 || item == 377) && mode == 2) return 1;
    if (item == MENU_ITEM_ID_VOLUME && mode == 1) return 1;
    // An HDMI output plays the sound itself.
    if (item == MENU_ITEM_ID_VOLUME && APP_GetOutputSignalType() != 0) {
        MENU_TRACE("volume control disabled / hdmi");
        return 1;
    }
    return 0;
}

}  // namespace

// ---- set-up ---------------------------------------------------------------------------------------

void MENU_TMenu_Initialize() {
    in("MENU_TMenu_Initialize", __LINE__);
    menu_BuildItemTable();
    // Must come before the memset, which wipes the only pointer to the array.
    std::free(s_menu.l1Items);
    std::memset(&s_menu, 0, sizeof s_menu);
    // After the memset both windows would read 0 to 0, which is one row; -1 makes them empty. The
    // specific page and index need -1 for the same reason, as 0 is a valid page and row.
    s_menu.l1End = -1;
    s_menu.l2End = -1;
    s_menu.specificItem = 0;
    s_menu.specificPage = s_menu.specificIndex = -1;
    out("MENU_TMenu_Initialize", __LINE__, 0);
}

namespace {

// The component data of the menu type: the five tabs of the normal menu (the camera tab by the
// AF method), or the CEC list.
void build_component_data(int32_t type) {
    // Page numbers change with every build, so the remembered specific item is dropped first and
    // located again at the end.
    s_menu.pageCount = 0;
    s_menu.specificItem = 0;
    s_menu.specificPage = s_menu.specificIndex = -1;
    if (type == 1) {
        add_pages(kCecTab, kTabCec);
    } else {
        // The same test as in MENU_TMenu_SelectLayer0. The two have to agree, or the cursor's item
        // may be missing from the pages and current_page would give -1.
        const int32_t* const* tabs = menu_setting_value(STG_PARAM_ID_AF_METHOD) == 2 ? kTabsContrast : kTabsPhase;
        for (int32_t tab = 1; tab <= 5; ++tab) add_pages(tab, tabs[tab]);
    }
    int32_t aspect = menu_setting_value(STG_PARAM_ID_ASPECT_RATIO);
    int32_t movie = menu_setting_value(STG_PARAM_ID_MOVIE_TYPE);
    for (int32_t p = 0; p < s_menu.pageCount; ++p)
        for (int32_t& id : s_menu.pages[p].items) id = replaced(id, aspect, movie);
    // The stabiliser's item changes its gray-out by itself: its page is kept at hand.
    MENU_TMenu_Layer1_SetPageOfSpesificItem(MENU_ITEM_ID_SUPER_CALMFRAME);
    // The page was stored first under the same item, so this call keeps it and adds the row. If no
    // page holds the item, both calls change nothing and page and row stay -1.
    MENU_TMenu_Layer1_SetSpesificItemIndex(MENU_ITEM_ID_SUPER_CALMFRAME);
}

}  // namespace

// Type 1 builds the CEC list and its pages at once. For other types only the number is stored, and
// the list of the earlier menu stays until MENU_TMenu_SelectLayer0 is called.
int32_t MENU_TMenu_ChangeType(int32_t type) {
    if (type == 1) {
        MENU_TRACE("CEC Menu Initialized\n");
        MENU_TMenu_InitializeLayer1(kTabCec);
        // MENU_TMenu_InitializeLayer1 does not know which tab its list is from, so each caller
        // sets l1Tab. Without it the page lookup would search the wrong tab.
        s_menu.l1Tab = kCecTab;
        build_component_data(1);
    }
    s_menu.type = type;
    return 1;
}

int32_t MENU_TMenu_GetType() { return s_menu.type; }

int32_t MENU_TMenu_SetLocaleRestriction() {
    in("MENU_TMenu_SetLocaleRestriction", __LINE__);
    out("MENU_TMenu_SetLocaleRestriction", __LINE__, 1);
    return 1;
}

// Loads the list of a tab but does not move the layer-0 cursor, which is the job of
// MENU_TMenu_Layer0_SetPosition. A position out of range empties layer 1 and returns 0.
int32_t MENU_TMenu_SelectLayer0(int32_t position) {
    if (position < 0 || position >= MENU_LAYER0_POSITIONS) {
        std::free(s_menu.l1Items);
        // Without this the next selection would free the same block twice.
        s_menu.l1Items = nullptr;
        s_menu.l1Count = 0;
        s_menu.l1Position = 0;
        return 0;
    }
    const int32_t* const* tabs = menu_setting_value(STG_PARAM_ID_AF_METHOD) == 2 ? kTabsContrast : kTabsPhase;
    MENU_TMenu_InitializeLayer1(tabs[position]);
    s_menu.l1Tab = position;
    build_component_data(s_menu.type);
    // The pages were already brought up to date while being built, so this is what changes the ids
    // in the freshly copied list.
    MENU_TMenu_Layer1_ApplyReplaceRules();
    return 1;
}

// Copies the list without the skipped items and puts the cursor at 0, header or not. A null list
// counts as an empty one and succeeds; 0 is returned only when the memory can't be had.
int32_t MENU_TMenu_InitializeLayer1(const int32_t* list) {
    int32_t count = 0;
    while (list != nullptr && list[count] != 0) ++count;
    MENU_TRACE("initial menu count = %d\n", static_cast<uint32_t>(count));
    std::free(s_menu.l1Items);
    // Sized for the unfiltered list, so the copy needs no bounds check. The extra slot keeps the
    // request above zero bytes for an empty list, where malloc may return null and look like a
    // failure.
    s_menu.l1Items = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * static_cast<size_t>(count + 1)));
    // Cleared before the null check, so a failed allocation leaves a consistent empty list.
    s_menu.l1Count = 0;
    s_menu.l1Position = 0;
    s_menu.l1Start = 0;
    s_menu.l1End = -1;
    if (s_menu.l1Items == nullptr) return 0;
    for (int32_t i = 0; i < count; ++i) {
        int32_t id = list[i];
        if (skipped(id)) {
            MENU_TRACE("\tskip menu(%d)\n", static_cast<uint32_t>(id));
            continue;
        }
        s_menu.l1Items[s_menu.l1Count++] = id;
    }
    MENU_TRACE("final menu count = %d\n", static_cast<uint32_t>(s_menu.l1Count));
    follow_window(0, s_menu.l1Count, &s_menu.l1Start, &s_menu.l1End);
    return 1;
}

// Opens the values of the item at position and puts the layer-2 cursor on the value in force. The
// layer-1 cursor is not moved. An item without children gives an empty layer 2 and still returns
// 1.
int32_t MENU_TMenu_SelectLayer1(int32_t position) {
    if (position < 0 || position >= s_menu.l1Count) return 0;
    int32_t parent = s_menu.l1Items[position];
    clear_layer2();
    s_menu.l2Parent = parent;
    if (parent == MENU_ITEM_ID_LANGUAGE || parent == MENU_ITEM_ID_SELECT_FOLDER)
        return MENU_TMenu_Layer2_InitializeSpecialItem(parent);
    const MenuItem* item = MENU_TMenuItem_GetMenuItem(parent);
    if (item == nullptr) return 0;
    // The children form a chain: the first comes from the item's child id, the others from
    // MENU_TMenuItem_GetNextItem. Values beyond the array's size are left out.
    for (const MenuItem* c = item->child != 0 ? MENU_TMenuItem_GetMenuItem(item->child) : nullptr;
         c != nullptr && s_menu.l2Count < MENU_LAYER2_ARRAY_MAX; c = MENU_TMenuItem_GetNextItem(c))
        s_menu.l2Items[s_menu.l2Count++] = c->id;
    if (item->setting != MENU_NO_SETTING && s_menu.l2Count > 0) {
        MENU_TRACE("item_setting_param_id is %d", static_cast<uint32_t>(item->setting));
        int32_t user = menu_setting_value(item->setting, 1);
        int32_t system = menu_setting_value(item->setting, 0);
        MENU_TRACE("param_value: user: %d, system: %d", static_cast<uint32_t>(user));
        int32_t target = system;
        // The sign is tested before the cast, since -1 would turn into 255 and be asked about as
        // if it were a value.
        if (user >= 0 && STG_IsValueEnabled(item->setting, static_cast<uint8_t>(user)) != 0) {
            MENU_TRACE("TARGET = user value");
            target = user;
        } else {
            MENU_TRACE("TARGET = system value");
        }
        // The user's value may be accepted by the store and still have no entry in this menu; then
        // the cursor goes to the system value.
        if (MENU_TMenuItem_GetSubItemBySettingValue(parent, static_cast<uint8_t>(target)) == nullptr) target = system;
        for (int32_t i = 0; i < s_menu.l2Count; ++i) {
            const MenuItem* c = MENU_TMenuItem_GetMenuItem(s_menu.l2Items[i]);
            MENU_TRACE("[NOW]%d <> [ITEM]%d", static_cast<uint32_t>(target));
            // Both sides are cut to 8 signed bits, so a value stored as 255 matches one read as
            // -1. If nothing matches, the cursor stays at 0, where clear_layer2 put it.
            if (c != nullptr && static_cast<int8_t>(c->value) == static_cast<int8_t>(target)) {
                s_menu.l2Position = i;
                break;
            }
        }
    }
    layer2_window();
    return 1;
}

// Clears layer 2 itself because it can be called without MENU_TMenu_SelectLayer1. For an item that
// is not special it returns 0 with layer 2 already emptied and the parent set.
int32_t MENU_TMenu_Layer2_InitializeSpecialItem(int32_t item) {
    clear_layer2();
    s_menu.l2Parent = item;
    if (item == MENU_ITEM_ID_LANGUAGE) {
        const MenuItem* parent = MENU_TMenuItem_GetMenuItem(item);
        int32_t current = menu_setting_value(STG_PARAM_ID_LANGUAGE);
        for (const MenuItem* c = MENU_TMenuItem_GetMenuItem(parent->child);
             c != nullptr && s_menu.l2Count < MENU_LAYER2_ARRAY_MAX; c = MENU_TMenuItem_GetNextItem(c)) {
            // A language that is not enabled is left out of the list altogether, whereas ordinary
            // values stay listed and are flagged by MENU_TMenu_Layer2_GetItemFlag.
            if (STG_IsValueEnabled(STG_PARAM_ID_LANGUAGE, static_cast<uint8_t>(c->value)) == 0) continue;
            // Runs before the append, when l2Count is still the index this item is about to get.
            if (static_cast<int8_t>(c->value) == static_cast<int8_t>(current)) s_menu.l2Position = s_menu.l2Count;
            s_menu.l2Items[s_menu.l2Count++] = c->id;
        }
        layer2_window();
        return 1;
    }
    if (item == MENU_ITEM_ID_SELECT_FOLDER) {
        int32_t folders = mounted_folder_count();
        if (folders < 0) folders = 0;
        MENU_TRACE("folder count = %d\n", static_cast<uint32_t>(folders));
        // Drops the items of the previous folder list, so that reopening it does not pile up
        // records. Ids from before this call must not be used again.
        MENU_TMenuItem_DeleteAllDynamicItems();
        for (int32_t i = 0; i < folders && s_menu.l2Count < MENU_LAYER2_ARRAY_MAX; ++i) {
            FileCtrlFolderInfo folder{};
            // An unreadable folder is passed over, so a row number is not a folder number: if
            // folder 1 fails, rows 0 and 1 stand for folders 0 and 2. The item therefore carries
            // the folder's index i as its last member.
            if (FILE_CTRL_GetImageFolderInfo(0, static_cast<int16_t>(i), &folder) != FILE_CTRL_OK) continue;
            MenuItem dynamic{0, "MENU_ITEM_ID_SELECT_FOLDER", 0, 0, 0, MENU_KIND_DYNAMIC, kMenuFolderItemSetting,
                             "", 0, "", 0, i};
            int32_t id = MENU_TMenuItem_AddDynamicItem(&dynamic);
            // When no further item can be added, the list ends with the folders gathered so far.
            if (id < 0) break;
            s_menu.l2Items[s_menu.l2Count++] = id;
        }
        layer2_window();
        return 1;
    }
    MENU_TRACE("MENU_TMenu_Layer2_InitializeSpecialItem: not a special item", static_cast<uint32_t>(item));
    return 0;
}

// ---- layer 0 ---------------------------------------------------------------------------------------

int32_t MENU_TMenu_Layer0_GetItem(int32_t position) {
    if (position < 0 || position >= MENU_LAYER0_POSITIONS) {
        MENU_TRACE("MENU_TMenu_Layer0_GetItem: position out of range", static_cast<uint32_t>(position));
        return 0;
    }
    return kLayer0Items[position];
}

// Counts the empty positions too, so a loop over it has to expect 0 from
// MENU_TMenu_Layer0_GetItem.
int32_t MENU_TMenu_Layer0_GetItemCount() { return MENU_LAYER0_POSITIONS; }
int32_t MENU_TMenu_Layer0_GetPosition() { return s_menu.l0Position; }
int32_t MENU_TMenu_Layer0_GetPrevPosition() { return s_menu.l0Previous; }

int32_t MENU_TMenu_Layer0_SetPosition(int32_t position) {
    if (position < 0 || position >= MENU_LAYER0_POSITIONS) return 0;
    // Setting the same position twice makes the previous position equal to the current one.
    s_menu.l0Previous = s_menu.l0Position;
    s_menu.l0Position = position;
    return 1;
}

int32_t MENU_TMenu_Layer0_GetTabItemCount() { return appTabMenu_CmnMdl_GetTabPageMax(current_tab()); }

// Kind 1 gives the tab and kind 2 the header of the page under the cursor; -1 stands for another
// kind or for a cursor without a page.
int32_t MENU_TMenu_Layer0_GetTabItem(int32_t kind) {
    const MenuComponentPage* page = appTabMenu_CmnMdl_GetCurrentPageComponentData();
    if (page == nullptr || (kind != 1 && kind != 2)) return -1;
    return kind == 1 ? page->tab : page->header;
}

// The result is a page number of the component data, not a layer-0 position.
int32_t MENU_TMenu_Layer0_FindParent(int32_t item) {
    int32_t page = -1;
    return locate(item, -1, &page, nullptr) ? page : -1;
}

// Moves on a grid of 3 columns and 2 rows, meant for steps of one. Leaving a row sideways goes on
// in the other row: from 2 a step right gives 3, from 5 it gives 0, and from 0 a step left gives
// 5.
int32_t MENU_TMenu_Layer0_Move(int32_t column_step, int32_t row_step) {
    int32_t c = s_menu.l0Position % 3 + column_step;
    int32_t r = s_menu.l0Position / 3 + row_step;
    if (c > 2) {
        c = 0;
        r = r == 1 ? 0 : r + 1;
    } else if (c < 0) {
        c = 2;
        r = r == 0 ? 1 : r - 1;
    }
    // Leaving a column up or down moves to the neighbouring column: from 3 a step down gives 1,
    // from 5 it gives 0, and from 0 a step up gives 5.
    if (r >= 2) {
        r = 0;
        c = c == 2 ? 0 : c + 1;
    } else if (r < 0) {
        r = 1;
        c = c == 0 ? 2 : c - 1;
    }
    return MENU_TMenu_Layer0_SetPosition(r * 3 + c);
}

// ---- layer 1 ---------------------------------------------------------------------------------------

int32_t MENU_TMenu_Layer1_GetItemCount() { return s_menu.l1Count; }

int32_t MENU_TMenu_Layer1_GetItem(int32_t index) {
    return index >= 0 && index < s_menu.l1Count ? s_menu.l1Items[index] : 0;
}

// Here 1 means grayed, the reverse of the flag in the page rows, where 1 means enabled. An item
// that can't be checked counts as grayed.
int32_t MENU_TMenu_Layer1_GetItemFlag(int32_t index) {
    int32_t grayed = 0;
    if (appTabMenu_CmnMdl_CheckItemGrayOut(MENU_TMenu_Layer1_GetItem(index), &grayed) != 0) return 1;
    return grayed;
}

int32_t MENU_TMenu_Layer1_GetSelectedItem() { return MENU_TMenu_Layer1_GetItem(s_menu.l1Position); }
int32_t MENU_TMenu_Layer1_GetCursor() { return s_menu.l1Position; }

int32_t MENU_TMenu_Layer1_Find(int32_t item, int32_t* page, int32_t* row) {
    return locate(item, -1, page, row) ? 1 : 0;
}

// Only one item is remembered, with page and row set by separate calls. Naming a different item
// resets the other half to -1, so a page and a row of two items are not mixed. On failure the old
// record stays.
int32_t MENU_TMenu_Layer1_SetPageOfSpesificItem(int32_t item) {
    int32_t page = -1;
    if (MENU_TMenuItem_GetMenuItem(item) == nullptr || !locate(item, -1, &page, nullptr)) return 0;
    if (s_menu.specificItem != item) s_menu.specificIndex = -1;
    s_menu.specificItem = item;
    s_menu.specificPage = page;
    return 1;
}

int32_t MENU_TMenu_Layer1_GetPageOfSpesificItem(int32_t item) {
    return item != 0 && item == s_menu.specificItem ? s_menu.specificPage : -1;
}

int32_t MENU_TMenu_Layer1_SetSpesificItemIndex(int32_t item) {
    int32_t row = -1;
    if (MENU_TMenuItem_GetMenuItem(item) == nullptr || !locate(item, -1, nullptr, &row)) return 0;
    if (s_menu.specificItem != item) s_menu.specificPage = -1;
    s_menu.specificItem = item;
    s_menu.specificIndex = row;
    return 1;
}

int32_t MENU_TMenu_Layer1_GetSpesificItemIndex(int32_t item) {
    return item != 0 && item == s_menu.specificItem ? s_menu.specificIndex : -1;
}

// Accepts any index in the list, headers included; only menu_Layer1_UpdatePosition steps over
// them.
int32_t MENU_TMenu_Layer1_SetPosition(int32_t index) {
    if (index < 0 || index >= s_menu.l1Count) return 0;
    s_menu.l1Position = index;
    follow_window(index, s_menu.l1Count, &s_menu.l1Start, &s_menu.l1End);
    return 1;
}

void MENU_TMenu_Layer1_GetWindow(int32_t* start, int32_t* end) {
    if (start != nullptr) *start = s_menu.l1Start;
    if (end != nullptr) *end = s_menu.l1End;
}

// Stored as given. The next cursor change starts from these bounds and corrects them with
// follow_window.
void MENU_TMenu_Layer1_SetWindow(int32_t start, int32_t end) {
    s_menu.l1Start = start;
    s_menu.l1End = end;
}

int32_t MENU_TMenu_Layer1_AddItem(int32_t item, int32_t value_item, int32_t enabled) {
    if (s_menu.l1RowCount >= MENU_PAGE_ROWS) return 0;
    s_menu.l1Rows[s_menu.l1RowCount++] = Row{item, value_item, enabled};
    return 1;
}

// Rebuilds the rows of the window and has to follow every change of list, cursor window or setting
// that should be seen. It can write to the settings store, because the gray-out check does so for
// the stabiliser's item.
int32_t MENU_TMenu_Layer1_Update() {
    s_menu.l1RowCount = 0;
    for (int32_t i = s_menu.l1Start; i <= s_menu.l1End && i < s_menu.l1Count; ++i) {
        int32_t id = s_menu.l1Items[i];
        int32_t grayed = 0;
        // Stops at the first item without a record and returns 0; the rows added before it remain
        // and are counted.
        if (MENU_TMenuItem_GetMenuItem(id) == nullptr || appTabMenu_CmnMdl_CheckItemGrayOut(id, &grayed) != 0) return 0;
        MENU_TMenu_Layer1_AddItem(id, MENU_TMenu_Layer1_GetCurrentSettingItemInternal(id), grayed == 0 ? 1 : 0);
    }
    return 1;
}

int32_t MENU_TMenu_Layer1_GetTabItemCount() { return s_menu.l1RowCount; }

int32_t MENU_TMenu_Layer1_GetTabItem(int32_t row, int32_t field) {
    return row_field(s_menu.l1Rows, s_menu.l1RowCount, row, field);
}

int32_t MENU_TMenu_Layer1_GetSelectedTabItem(int32_t field) {
    // Turns the list index into a row of the window: position 7 with the window starting at 3 is
    // row 4. The answer is only as fresh as the last update.
    return MENU_TMenu_Layer1_GetTabItem(s_menu.l1Position - s_menu.l1Start, field);
}

int32_t MENU_TMenu_Layer1_GetCurrentSettingItemInternal(int32_t item) {
    if (item == MENU_ITEM_ID_SELECT_FOLDER) return 0;  // shown by the folder model
    const MenuItem* current = MENU_TMenuItem_GetCurrentSettingSubItem(item);
    return current == nullptr ? 0 : current->id;
}

// Moves to the next item that is not a header. With bounce the cursor turns back at the ends,
// otherwise it wraps round. If item 0 is a header and the cursor is on 1, a step of -1 comes back
// to 1 with bounce and goes to the last item without it.
int32_t menu_Layer1_UpdatePosition(int32_t step, int32_t bounce) {
    int32_t count = s_menu.l1Count;
    if (count <= 0 || (step != 1 && step != -1)) return 0;
    int32_t p = s_menu.l1Position;
    // At most two passes over the list: a list of headers only leaves the cursor where it was.
    for (int32_t tries = 0; tries < 2 * count + 2; ++tries) {
        p += step;
        if (p < 0) {
            if (bounce != 0) {
                // Sets p to the end row itself, so that row is tested next: a cursor already on a
                // selectable first item stays there, and the call still returns 1.
                p = 0;
                step = -step;
            } else {
                p = count - 1;
            }
        } else if (p >= count) {
            if (bounce != 0) {
                p = count - 1;
                step = -step;
            } else {
                p = 0;
            }
        }
        const MenuItem* item = MENU_TMenuItem_GetMenuItem(s_menu.l1Items[p]);
        if (item != nullptr && item->kind != MENU_KIND_HEADER) {
            s_menu.l1Position = p;
            follow_window(p, count, &s_menu.l1Start, &s_menu.l1End);
            return 1;
        }
    }
    return 0;
}

// ---- layer 2 ---------------------------------------------------------------------------------------

int32_t MENU_TMenu_Layer2_GetItemCount() { return s_menu.l2Count; }

int32_t MENU_TMenu_Layer2_GetItem(int32_t index) {
    return index >= 0 && index < s_menu.l2Count ? s_menu.l2Items[index] : 0;
}

// Here 1 means the store does not accept the value now. Folder items are not of the value kind and
// give 0.
int32_t MENU_TMenu_Layer2_GetItemFlag(int32_t index) {
    const MenuItem* value = MENU_TMenuItem_GetMenuItem(MENU_TMenu_Layer2_GetItem(index));
    int32_t setting = MENU_TMenuItem_GetSettingId(s_menu.l2Parent);
    if (value == nullptr || value->kind != MENU_KIND_VALUE || setting == MENU_NO_SETTING) return 0;
    return STG_IsValueEnabled(setting, static_cast<uint8_t>(value->value)) == 0 ? 1 : 0;
}

int32_t MENU_TMenu_Layer2_GetCursor() { return s_menu.l2Position; }

// Unlike layer 1, the window does not follow. If the index lies outside it,
// MENU_TMenu_Layer2_GetSelectedTabItem finds no row until the window is set as well.
int32_t MENU_TMenu_Layer2_SetPosition(int32_t index) {
    if (index < 0 || index >= s_menu.l2Count) return 0;
    s_menu.l2Position = index;
    return 1;
}

int32_t MENU_TMenu_Layer2_GetParent() { return s_menu.l2Parent; }

void MENU_TMenu_Layer2_GetWindow(int32_t* start, int32_t* end) {
    if (start != nullptr) *start = s_menu.l2Start;
    if (end != nullptr) *end = s_menu.l2End;
}

void MENU_TMenu_Layer2_SetWindow(int32_t start, int32_t end) {
    s_menu.l2Start = start;
    s_menu.l2End = end;
}

int32_t MENU_TMenu_Layer2_GetScrollMode() { return s_menu.l2Scroll; }

int32_t MENU_TMenu_Layer2_AddItem(int32_t item, int32_t mark) {
    if (s_menu.l2RowCount >= MENU_PAGE_ROWS) return 0;
    s_menu.l2Rows[s_menu.l2RowCount++] = Row{item, item, mark};
    return 1;
}

int32_t MENU_TMenu_Layer2_TabUpdate() {
    s_menu.l2RowCount = 0;
    // Comes out as 0 for the folder list and for a parent without a current value.
    int32_t current = MENU_TMenu_Layer1_GetCurrentSettingItemInternal(s_menu.l2Parent);
    for (int32_t i = s_menu.l2Start; i <= s_menu.l2End && i < s_menu.l2Count; ++i)
        MENU_TMenu_Layer2_AddItem(s_menu.l2Items[i], s_menu.l2Items[i] == current ? 2 : 0);
    return 1;
}

int32_t MENU_TMenu_Layer2_GetTabItemCount() { return s_menu.l2RowCount; }

int32_t MENU_TMenu_Layer2_GetSelectedTabItem(int32_t field) {
    return MENU_TMenu_Layer2_GetTabItem(s_menu.l2Position - s_menu.l2Start, field);
}

int32_t MENU_TMenu_Layer2_GetTabItem(int32_t row, int32_t field) {
    return row_field(s_menu.l2Rows, s_menu.l2RowCount, row, field);
}

// Takes a step of any size and stops at the ends, with no wrapping. The window shifts just far
// enough: from 0 to 5, moving to 6 makes it 1 to 6. A list that fits the window keeps it
// unchanged.
int32_t menu_Layer2_UpdatePosition(int32_t step) {
    if (s_menu.l2Count <= 0) return 0;
    int32_t p = s_menu.l2Position + step;
    if (p < 0) p = 0;
    if (p > s_menu.l2Count - 1) p = s_menu.l2Count - 1;
    s_menu.l2Position = p;
    if (s_menu.l2Scroll != 0) {
        if (p < s_menu.l2Start) {
            s_menu.l2Start = p;
            s_menu.l2End = p + MENU_WINDOW_ROWS - 1;
        } else if (p > s_menu.l2End) {
            s_menu.l2End = p;
            s_menu.l2Start = p - (MENU_WINDOW_ROWS - 1);
        }
    }
    return 1;
}

void MENU_TMenu_SetLastExecuteMenuItemId(int32_t item) { s_menu.lastExecute = item; }
int32_t MENU_TMenu_GetLastExecuteMenuItemId() { return s_menu.lastExecute; }
void MENU_TMenu_SetLastDialogId(int32_t id) { s_menu.lastDialog = id; }
int32_t MENU_TMenu_GetLastDialogId() { return s_menu.lastDialog; }

// ---- component data --------------------------------------------------------------------------------

int32_t appTabMenu_CmnMdl_GetItemPageNo(int32_t item) { return MENU_TMenu_Layer0_FindParent(item); }

// The result is a status, 0 for found and 1 for not found, the reverse of MENU_TMenu_Layer1_Find.
// The row is written only on success.
int32_t appTabMenu_CmnMdl_GetItemIndex(int32_t item, int32_t* row) {
    if (row == nullptr) return 1;
    return MENU_TMenu_Layer1_Find(item, nullptr, row) != 0 ? 0 : 1;
}

int32_t appTabMenu_CmnMdl_GetTabPageMax(int32_t tab) {
    if (tab < 0 || tab > 5) return -1;
    int32_t pages = 0;
    for (int32_t p = 0; p < s_menu.pageCount; ++p)
        if (s_menu.pages[p].tab == tab) ++pages;
    // A tab without pages gives -1 rather than 0, the same answer as a tab number out of range.
    return pages != 0 ? pages : -1;
}

// Returns 0 when done and 1 when refused. Item 0 is allowed and empties the row. Only the page
// changes, so the layer-1 list has to be kept in step by the caller.
int32_t appTabMenu_CmnMdl_ChangeComponentDataItem(int32_t page, int32_t row, int32_t item) {
    if (page < 0 || page >= s_menu.pageCount || row < 0 || row >= MENU_PAGE_ROWS) return 1;
    if (item != 0 && MENU_TMenuItem_GetMenuItem(item) == nullptr) return 1;
    s_menu.pages[page].items[row] = item;
    return 0;
}

// Points into the shared page array, so what it shows changes with the next build or replacement.
const MenuComponentPage* appTabMenu_CmnMdl_GetCurrentPageComponentData() {
    int32_t page = current_page();
    return page >= 0 ? &s_menu.pages[page] : nullptr;
}

const MenuComponentPage* appTabMenu_CmnMdl_GetComponentPage(int32_t page) {
    return page >= 0 && page < s_menu.pageCount ? &s_menu.pages[page] : nullptr;
}

// Returns 0 even when the cursor has no page; the page number in the result is then -1.
int32_t appTabMenu_CmnMdl_GetCurrentComponentInfo(MenuComponentInfo* out) {
    if (out == nullptr) return 1;
    *out = MenuComponentInfo{current_page(), s_menu.l1Position, s_menu.l2Position};
    return 0;
}

int32_t appTabMenu_CmnMdl_GetLayer1Cursor() { return MENU_TMenu_Layer1_GetCursor(); }
int32_t appTabMenu_CmnMdl_GetLayer2Cursor() { return MENU_TMenu_Layer2_GetCursor(); }

const MenuItem* appTabMenu_CmnMdl_GetLayer1CursorSelectItemInfo() {
    int32_t item = MENU_TMenu_Layer1_GetSelectedItem();
    return item != 0 ? MENU_TMenuItem_GetMenuItem(item) : nullptr;
}

const MenuItem* appTabMenu_CmnMdl_GetLayer2CursorSelectItemInfo() {
    int32_t item = MENU_TMenu_Layer2_GetItem(s_menu.l2Position);
    return item != 0 ? MENU_TMenuItem_GetMenuItem(item) : nullptr;
}

// ---- gray-out --------------------------------------------------------------------------------------

int32_t appTabMenu_CmnMdl_CheckItemGrayOut(int32_t item, int32_t* grayed) {
    // The return value tells whether the check could be made, 0 for yes, and the answer itself
    // goes to grayed, which is left untouched on failure.
    const MenuItem* record = MENU_TMenuItem_GetMenuItem(item);
    if (record == nullptr || grayed == nullptr) return 1;
    int32_t g = 0;
    switch (item) {
        // Grayed without any further test. The replace rules put this item in while the movie type
        // reads 1, so the size is shown then but can't be changed.
        case MENU_ITEM_ID_AVCHD_MOVIE_SIZE: g = 1; break;
        case MENU_ITEM_ID_PLAYDISP:
        case MENU_ITEM_ID_VOLUME:
        case MENU_ITEM_ID_FORMAT:
        case 373: case 374: case 375: case 376: case 377: case 379: case 381: case 382:
        case 384: case 385: case 386: case 387: case 388: case 389: case 390: case 391:
        case 392: case 393: case 394: g = play_rule(item); break;
        case MENU_ITEM_ID_SUPER_CALMFRAME:
            // While the application's status word 200 reads 1 the setting is written to 1
            // instead, and the item is grayed once that write is taken.
            if (APP_GetStat200() == 1) {
                int32_t written = STG_SetValue(STG_MODE_USER, record->setting, 1);
                g = written == 0 || written == 1 ? 1 : 0;
            } else {
                g = STG_IsEnabled(record->setting) == 0 ? 1 : 0;
            }
            break;
        case MENU_ITEM_ID_REDEYE_REDUC: g = STG_IsEnabled(record->setting) == 0 ? 1 : 0; break;
        // Grayed while an HDMI output is active (a non-zero output signal type).
        case MENU_ITEM_ID_EX_MONITORBRIGHTNESS: g = APP_GetOutputSignalType() != 0 ? 1 : 0; break;
        case MENU_ITEM_ID_NEW_FOLDER:
        case MENU_ITEM_ID_REPAIR:
        case MENU_ITEM_ID_MEDIA_FREESPACE:
        case MENU_ITEM_ID_SELECT_FOLDER:
        case MENU_ITEM_ID_FILE_NUMBER:
        case MENU_ITEM_ID_FOLDER_NAME: g = medium_rule(item); break;
        case MENU_ITEM_ID_RESET_DEFAULT: g = APP_GetMountType() == 3 ? 1 : 0; break;
        // These stay selectable even if the store reports their setting as disabled, which the
        // default case would turn into gray.
        case 364: case 365: case 369: case 371: case 372: case 380: case 383: g = 0; break;
        default:
            // An item without a setting has nothing to ask the store about and is left selectable.
            g = record->setting == MENU_NO_SETTING ? 0 : (STG_IsEnabled(record->setting) == 0 ? 1 : 0);
            break;
    }
    *grayed = g;
    return 0;
}
