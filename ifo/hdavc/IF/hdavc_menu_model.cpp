// The disc menu's model: how many pages each chapter-menu step takes, where a page stands
// and how many thumbnails it shows, the fixed button layout of every page and the two
// palettes.
#include "ifo/hdavc/IF/hdavc_menu.h"

#include "ifo/hdavc/CMN/hdavc_log.h"
#include "ifo/hdavc/CMN/hdavc_mon.h"
#include "ifo/hdavc/DB/hdavc_db.h"
#include "ifo/hdavc/DB/hdavc_db_codes.h"
#include "ifo/hdavc/DB/hdavc_db_tools.h"

namespace {
constexpr const char* kMenuModelSource = "./IF/hdAvcIfo_Menu";
constexpr UInt32 kMenuModelBadButton = 0xa0800001;
constexpr UInt16 kMenuModelNoTitle = 0xffff;
// Page limits of the ORIGINAL, HIGHLIGHT and VIRTUAL steps.
constexpr UInt32 kMenuModelPageLimit[hdAvcIfo_Menu::kStepCount] = {200, 30, 25};
const char* const kMenuModelStepNames[hdAvcIfo_Menu::kStepCount] = {"ORIGINAL", "HIGHLIGHT", "VIRTUAL"};

// Objects {normal, selected, activated} of each button id; the step-switch buttons get
// their label per page.
constexpr UInt16 kMenuModelNone = hdAvcIfo_Menu::kNoObject;
constexpr UInt16 kMenuModelObjects[hdAvcIfo_Menu::kButtonCount][3] = {
    {0, 6, 12}, {4, 10, 16}, {5, 11, 17}, {kMenuModelNone, kMenuModelNone, kMenuModelNone},
    {kMenuModelNone, kMenuModelNone, kMenuModelNone}, {kMenuModelNone, kMenuModelNone, kMenuModelNone},
    {kMenuModelNone, kMenuModelNone, kMenuModelNone}, {0, 6, 12}, {0, 6, 12}, {0, 6, 12}, {0, 6, 12}, {0, 6, 12}};
constexpr UInt32 kMenuModelAutoActionFirst = 3, kMenuModelAutoActionLast = 4;

// Pages of `chapters` six a page, at most `limit`; a full last page past the limit.
void menu_model_pages(UInt32 chapters, UInt32 limit, UInt32* pages, Int32* last) {
    const UInt32 per = hdAvcIfo_Menu::kThumbnailsPerPage;
    *pages = (chapters + per - 1) / per;
    if (*pages > limit) {
        *pages = limit;
        *last = static_cast<Int32>(per);
    } else if (*pages == 0) {
        *last = 0;
    } else {
        *last = chapters % per == 0 ? static_cast<Int32>(per) : static_cast<Int32>(chapters % per);
    }
}

void menu_model_count(MonCtrl& out, const char* label, UInt32 pages, UInt32 chapters, Int32 last) {
    out.PutStr(label);
    out.PutDec(pages);
    out.PutStr(" page / ");
    out.PutDec(chapters);
    out.PutStr(" chap / ");
    out.PutDec(static_cast<UInt32>(last));
    out.PutStrLn(" cnt");
}
}  // namespace

const UInt32 hdAvcIfo_Menu::m_menuButtonInfo[kButtonCount][2] = {
    {288, 272}, {1520, 922}, {1674, 922}, {262, 549}, {1660, 549}, {122, 924},
    {549, 924}, {768, 272},  {1248, 272}, {288, 578}, {768, 578},  {1248, 578}};
const UInt32 hdAvcIfo_Menu::m_menuNeighborInfo[kButtonCount][4] = {
    {0, 9, 3, 7},  {11, 1, 1, 2}, {11, 2, 1, 2}, {3, 3, 3, 3},  {4, 4, 4, 4},  {9, 5, 5, 1},
    {10, 6, 5, 1}, {7, 10, 0, 8}, {8, 11, 7, 9}, {0, 1, 8, 10}, {7, 1, 9, 11}, {8, 1, 10, 4}};
const hdAvcIfo_MenuPalette hdAvcIfo_Menu::m_paletteForSinglePage[kPaletteEntries] = {
    {0, 0xEB, 0x80, 0x80, 0x00}, {1, 0xEB, 0x80, 0x80, 0x00}, {2, 0xD5, 0x8C, 0x14, 0x99},
    {3, 0x73, 0x86, 0x49, 0x99}, {4, 0xEB, 0x80, 0x80, 0x00}, {5, 0x38, 0x82, 0x69, 0x7F},
    {6, 0x38, 0x82, 0x69, 0x7F}, {7, 0xEB, 0x80, 0x80, 0x00}, {8, 0xD5, 0x8C, 0x14, 0x99},
    {9, 0x73, 0x86, 0x49, 0x99}};
const hdAvcIfo_MenuPalette hdAvcIfo_Menu::m_paletteForMultiPage[kPaletteEntries] = {
    {0, 0xEB, 0x80, 0x80, 0x00}, {1, 0xEB, 0x80, 0x80, 0x00}, {2, 0xD5, 0x8C, 0x14, 0x99},
    {3, 0x73, 0x86, 0x49, 0x99}, {4, 0xEB, 0x80, 0x80, 0x00}, {5, 0xD5, 0x8C, 0x14, 0x99},
    {6, 0x73, 0x86, 0x49, 0x99}, {7, 0xEB, 0x80, 0x80, 0x00}, {8, 0xD5, 0x8C, 0x14, 0x99},
    {9, 0x73, 0x86, 0x49, 0x99}};

UInt32 hdAvcIfo_Menu::SetMenuRecAttribute(const hdAvcIfo_MenuRecAttribute* attribute) {
    if (attribute == nullptr) return HDAVC_DB_LOGGED(kMenuModelSource, hdavc_db::kBadArgument);
    m_attribute = *attribute;
    m_makeMenu = attribute->menuMake != 0 ? 1 : 0;
    m_pictureType = attribute->pictureType;
    m_aspectRatio = attribute->aspect;
    m_menuType = attribute->menuType;
    m_videoType = 3;
    m_resolutionH = 1440;
    m_resolutionV = 1080;
    for (UInt32 s = 0; s < kStepCount; ++s) {
        m_stepPages[s] = 0;
        m_stepChapters[s] = 0;
        m_lastPageCount[s] = 0;
    }
    UInt32 rc = 0;
    UInt32 movieTitles = 0;
    if (mp_db->HasIndex()) {
        hdAvcIfo_IndexExtData& ext = *mp_db->GetIndex()->GetExtData();
        movieTitles = ext.GetTable()->CountType1();
        if (m_makeMenu != 0) {
            m_stepChapters[0] = ext.SumTitleEntryCounts();
            // The highlight and the virtual playlist: one title each, or none.
            const UInt16 titles[2] = {mp_tools->GetTitleNoByType(1), mp_tools->GetTitleNoByMakerKey(1)};
            for (UInt32 s = 1; s < kStepCount && rc == 0; ++s) {
                if (titles[s - 1] == kMenuModelNoTitle) continue;
                UInt32 item = 0, mark = 0;
                rc = HDAVC_DB_LOGGED(kMenuModelSource,
                                     ext.GetMakerPriv()->GetEntryInfo(titles[s - 1], &item, &mark, nullptr, nullptr, nullptr));
                if (rc == 0) m_stepChapters[s] = mark;
            }
            for (UInt32 s = 0; s < kStepCount; ++s)
                menu_model_pages(m_stepChapters[s], kMenuModelPageLimit[s], &m_stepPages[s], &m_lastPageCount[s]);
        }
    }
    m_totalPages = m_stepPages[0] + m_stepPages[1] + m_stepPages[2];
    // The numbers the finished index gives the two playlists: after the movie titles.
    m_highlightTitleNo = static_cast<Int32>(movieTitles + 1);
    m_virtualTitleNo = static_cast<Int32>(movieTitles + (m_stepPages[1] != 0 ? 1 : 0) + 1);
    if (m_pictureType != 0 || m_aspectRatio != 1) rc = HDAVC_DB_LOGGED(kMenuModelSource, hdavc_db::kBadArgument);
    return rc;
}

UInt32 hdAvcIfo_Menu::GetTotalPageCount(UInt32* original, UInt32* highlight, UInt32* virtualPages) {
    if (original == nullptr || highlight == nullptr || virtualPages == nullptr)
        return HDAVC_DB_LOGGED(kMenuModelSource, hdavc_db::kBadArgument);
    *original = m_stepPages[0];
    *highlight = m_stepPages[1];
    *virtualPages = m_stepPages[2];
    MonCtrl& out = hdAvcIfo_Mon::Dbg();
    out.PutStrLn("***** Get Total Page Count *****");
    out.PutStr("  Original      : ");
    out.PutDecLn(*original);
    out.PutStr("  Highlight        : ");
    out.PutDecLn(*highlight);
    out.PutStr("  Virtual       : ");
    out.PutDecLn(*virtualPages);
    return 0;
}

UInt32 hdAvcIfo_Menu::GetMenuPageInformation(UInt32 page, hdAvcIfo_MenuPageInformation* info) {
    if (info == nullptr) return HDAVC_DB_LOGGED(kMenuModelSource, hdavc_db::kBadArgument);
    UInt32 rc = 0;
    if (page == 0 || page > m_totalPages) rc = HDAVC_DB_LOGGED(kMenuModelSource, hdavc_db::kBadArgument);
    const UInt32 o = m_stepPages[0], h = m_stepPages[1];
    UInt32 step = 2, first = o + h;
    if (page <= o) {
        step = 0;
        first = 0;
    } else if (page <= o + h) {
        step = 1;
        first = o;
    }
    info->step = static_cast<Int32>(step);
    info->pageInStep = page - first;
    info->thumbnailCount = info->pageInStep == m_stepPages[step] ? static_cast<UInt32>(m_lastPageCount[step])
                                                                 : kThumbnailsPerPage;
    info->b_existStill = 0;
    MonCtrl& out = hdAvcIfo_Mon::Dbg();
    out.PutStrLn("***** Get Menu Page Information *****");
    out.PutStr("  Page No (total) : ");
    out.PutDecLn(page);
    out.PutStr("  Chap Menu Step  : ");
    out.PutStrLn(step < kStepCount ? kMenuModelStepNames[step] : "UNKNOWN");
    out.PutStr("  Page No (step)  : ");
    out.PutDecLn(info->pageInStep);
    out.PutStr("  Thumbnail Count : ");
    out.PutDecLn(info->thumbnailCount);
    out.PutStr("  Exist Still     : ");
    out.PutDecLn(info->b_existStill);
    return rc;
}

void hdAvcIfo_Menu::DumpMenuRecAttribute() {
    MonCtrl& out = hdAvcIfo_Mon::Err();
    out.PutStrLn("<Menu Rec Attribute>");
    out.PutStr("  Stream Handle : ");
    out.PutStr(m_streamOpened != 0 ? "OPENED " : "CLOSED ");
    out.PutHexLn(8, m_streamHandle);
    out.PutStr("  Video Type    : ");
    out.PutStrLn(m_videoType == 1 ? "MPEG-2" : m_videoType == 3 ? "AVC" : "UNKNOWN");
    out.PutStr("  Picture Type  : ");
    out.PutStrLn(m_pictureType == 0 ? "INTERLACE" : "PROGRESSIVE");
    out.PutStr("  Aspect Ratio  : ");
    out.PutStrLn(m_aspectRatio == 0 ? "4:3" : m_aspectRatio == 1 ? "16:9" : "UNKNOWN");
    out.PutStr("  Resolution    : ");
    out.PutDec(m_resolutionH);
    out.PutStr("x");
    out.PutDecLn(m_resolutionV);
    out.PutStr("  Make Menu     : ");
    out.PutDecLn(m_makeMenu);
    out.PutStr("  Menu Type     : ");
    out.PutDecLn(m_menuType);
    out.PutStrLn("<Menu Internal Parameter>");
    out.PutStr("  Total Page    : ");
    out.PutDecLn(m_totalPages);
    const char* const labels[kStepCount] = {"  Original      : ", "  Highlight        : ", "  Virtual       : "};
    for (UInt32 s = 0; s < kStepCount; ++s)
        menu_model_count(out, labels[s], m_stepPages[s], m_stepChapters[s], m_lastPageCount[s]);
    out.PutStr("  HighlightTitleNo : ");
    out.PutDecLn(static_cast<UInt32>(m_highlightTitleNo));
    out.PutStr("  VirtualTitleNo: ");
    out.PutDecLn(static_cast<UInt32>(m_virtualTitleNo));
}

UInt32 hdAvcIfo_Menu::GetMenuButtonInfo(UInt32 id, MenuButtonDesc* button) const {
    if (button == nullptr) return HDAVC_DB_LOGGED(kMenuModelSource, hdavc_db::kBadArgument);
    if (id >= kButtonCount) return HDAVC_DB_LOGGED(kMenuModelSource, kMenuModelBadButton);
    button->autoAction = id >= kMenuModelAutoActionFirst && id <= kMenuModelAutoActionLast ? 0x80 : 0;
    button->x = static_cast<UInt16>(m_menuButtonInfo[id][0]);
    button->y = static_cast<UInt16>(m_menuButtonInfo[id][1]);
    button->upper = static_cast<UInt16>(m_menuNeighborInfo[id][0]);
    button->lower = static_cast<UInt16>(m_menuNeighborInfo[id][1]);
    button->left = static_cast<UInt16>(m_menuNeighborInfo[id][2]);
    button->right = static_cast<UInt16>(m_menuNeighborInfo[id][3]);
    button->normalObject = kMenuModelObjects[id][0];
    button->selectedObject = kMenuModelObjects[id][1];
    button->activatedObject = kMenuModelObjects[id][2];
    return 0;
}
