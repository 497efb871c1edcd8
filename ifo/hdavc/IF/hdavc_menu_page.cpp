// One menu page's interactive composition: the twelve buttons of the layout with their
// neighbours and objects fitted to the page's thumbnails and steps, and the commands
// behind each: play a chapter, turn the page, switch to another step.
#include "ifo/hdavc/CMN/hdavc_common.h"
#include "ifo/hdavc/CMN/hdavc_config.h"
#include "ifo/hdavc/CMN/hdavc_log.h"
#include "ifo/hdavc/DB/hdavc_db.h"
#include "ifo/hdavc/DB/hdavc_db_codes.h"
#include "ifo/hdavc/IF/hdavc_menu.h"

namespace {
constexpr const char* kMenuPageSource = "./IF/hdAvcIfo_Menu";
constexpr UInt32 kMenuPageBadCount = 0xa0800001;
constexpr UInt16 kMenuPageNone = hdAvcIfo_Menu::kNoObject;
// The label objects {normal, selected, activated} of the three steps.
constexpr UInt16 kMenuPageLabel[hdAvcIfo_Menu::kStepCount][3] = {{1, 7, 13}, {2, 8, 14}, {3, 9, 15}};
using Nav = hdAvcIfo_NavCmd;

UInt16 menu_page_thumbnail(UInt32 t) { return static_cast<UInt16>(t == 0 ? 0 : t + 6); }
}  // namespace

UInt32 hdAvcIfo_Menu::AddPageButton(UInt32 id, const MenuButtonDesc& button) {
    UInt32 index = 0;
    UInt32 rc = HDAVC_DB_LOGGED(kMenuPageSource, mp_segments->ics.AddButton(0, &button, &index));
    if (rc == 0 && index != id) rc = HDAVC_DB_LOGGED(kMenuPageSource, kMenuPageBadCount);
    return rc;
}

UInt32 hdAvcIfo_Menu::AddShowPage(UInt32 button, UInt32 pageIndex, UInt32 selected) {
    const NavOperand zero{0, 0};
    const NavCommand commands[5] = {Nav::Make(Nav::kMove, {1, 0}, zero), Nav::Make(Nav::kMove, {1, 1}, zero),
                                    Nav::Make(Nav::kMove, {1, 2}, {0, pageIndex}),
                                    Nav::Make(Nav::kMove, {1, 3}, {0, selected}), Nav::Make(Nav::kJumpTitle, zero)};
    for (const NavCommand& c : commands) {
        const UInt32 rc = mp_segments->ics.AddCommand(0, button, c);
        if (rc != 0) return HDAVC_DB_LOGGED(kMenuPageSource, rc);
    }
    return 0;
}

UInt32 hdAvcIfo_Menu::AddPlayEntry(UInt32 button, UInt32 step, UInt32 entry) {
    UInt32 title = 0, mark = 0;
    hdAvcIfo_TableOfPLMark& marks = *mp_db->GetTableOfPLMark();
    if (step == 0) {
        if (!mp_db->HasIndex()) return HDAVC_DB_LOGGED(kMenuPageSource, 0xa0100006);
        UInt16 at = 0;
        UInt32 before = 0, rest = 0;
        const UInt32 rc = mp_db->GetIndex()->GetExtData()->FindTitleByEntryNumber(entry, &at, &before, &rest);
        if (rc != 0) return HDAVC_DB_LOGGED(kMenuPageSource, rc);
        title = before + 1;
    } else if (step == 1) {
        title = static_cast<UInt32>(m_highlightTitleNo);
    } else if (step == 2) {
        title = static_cast<UInt32>(m_virtualTitleNo);
    } else {
        return HDAVC_DB_LOGGED(kMenuPageSource, hdavc_db::kBadArgument);
    }
    mark = marks.Get(step, entry);
    const NavOperand zero{0, 0};
    const NavCommand commands[5] = {Nav::Make(Nav::kMove, {1, 0}, {0, title}), Nav::Make(Nav::kMove, {1, 1}, {0, mark}),
                                    Nav::Make(Nav::kMove, {1, 2}, zero), Nav::Make(Nav::kMove, {1, 3}, zero),
                                    Nav::Make(Nav::kJumpTitle, {0, title})};
    for (const NavCommand& c : commands) {
        const UInt32 rc = mp_segments->ics.AddCommand(0, button, c);
        if (rc != 0) return HDAVC_DB_LOGGED(kMenuPageSource, rc);
    }
    return 0;
}

UInt32 hdAvcIfo_Menu::MakePageComposition(UInt32 page, const hdAvcIfo_MenuPageInformation& info) {
    const UInt32 s = static_cast<UInt32>(info.step), p = info.pageInStep, n = info.thumbnailCount;
    if (s >= kStepCount) return HDAVC_DB_LOGGED(kMenuPageSource, hdavc_db::kBadArgument);
    if (n < 1 || n > kThumbnailsPerPage) return HDAVC_DB_LOGGED(kMenuPageSource, kMenuPageBadCount);
    const UInt32 o = m_stepPages[0], h = m_stepPages[1], v = m_stepPages[2];
    const UInt32 firstOf[kStepCount] = {1, o + 1, o + h + 1};
    const UInt32 pages = m_stepPages[s];
    const UInt32 first = firstOf[s], last = first + pages - 1;
    const UInt32 others = s == 0 ? (h != 0 ? 1u : 0u) + (v != 0 ? 1u : 0u) : s == 1 ? (v > 0 ? 2u : 1u) : (h > 0 ? 2u : 1u);
    const UInt16 lastThumbnail = menu_page_thumbnail(n - 1);
    const UInt32 previous = page == first ? last - 1 : page - 2, next = page == last ? first - 1 : page;
    const UInt32 entryBase = (p - 1) * kThumbnailsPerPage;

    mp_segments->ics.Reset();
    mp_segments->ics.SetComposition(0, 0x80, 0, 0, mp_common->mp_config->GetTvSystem() == 1 ? 0x30 : 0x40);
    UInt32 pageIndex = 0;
    UInt32 rc = HDAVC_DB_LOGGED(kMenuPageSource, mp_segments->ics.AddPage(0xffff, &pageIndex));
    MenuButtonDesc b{};
    // Thumbnail 1.
    if (rc == 0) rc = GetMenuButtonInfo(0, &b);
    if (rc == 0) {
        if (pages < 2) b.left = lastThumbnail;
        if (n < 2) b.right = pages < 2 ? 0 : 4;
        if (n < 4) b.lower = others == 1 || others == 2 ? 5 : 1;
        rc = AddPageButton(0, b);
    }
    if (rc == 0) rc = AddPlayEntry(0, s, entryBase);
    // Previous and next page.
    for (UInt32 id = 1; id <= 2 && rc == 0; ++id) {
        rc = GetMenuButtonInfo(id, &b);
        if (rc != 0) break;
        b.upper = lastThumbnail;
        if (id == 1) b.left = others == 1 ? 5 : others == 2 ? 6 : 1;
        rc = AddPageButton(id, b);
        if (rc == 0 && pages > 1) rc = AddShowPage(id, id == 1 ? previous : next, id);
    }
    // The invisible page turners at the edges.
    if (rc == 0) rc = GetMenuButtonInfo(3, &b);
    if (rc == 0) rc = AddPageButton(3, b);
    if (rc == 0)
        rc = AddShowPage(3, previous, page == first ? menu_page_thumbnail(static_cast<UInt32>(m_lastPageCount[s]) - 1) : 11);
    if (rc == 0) rc = GetMenuButtonInfo(4, &b);
    if (rc == 0) rc = AddPageButton(4, b);
    if (rc == 0) rc = AddShowPage(4, next, 0);
    // The step switches: A shows the first other step with pages, B the second.
    Int32 labelA = -1, labelB = -1;
    if (s == 0) {
        labelA = h > 0 ? 1 : v > 0 ? 2 : -1;
        labelB = h > 0 && v > 0 ? 2 : -1;
    } else {
        labelA = 0;
        labelB = s == 1 ? (v > 0 ? 2 : -1) : (h > 0 ? 1 : -1);
    }
    const UInt32 stepFirstIndex[kStepCount] = {0, o, o + h};
    for (UInt32 id = 5; id <= 6 && rc == 0; ++id) {
        rc = GetMenuButtonInfo(id, &b);
        if (rc != 0) break;
        const Int32 label = id == 5 ? labelA : labelB;
        if (label >= 0) {
            b.normalObject = kMenuPageLabel[label][0];
            b.selectedObject = kMenuPageLabel[label][1];
            b.activatedObject = kMenuPageLabel[label][2];
        } else {
            b.normalObject = b.selectedObject = b.activatedObject = kMenuPageNone;
        }
        if (id == 5) {
            b.upper = n >= 4 ? 9 : 0;
            b.right = others == 2 ? 6 : 1;
        } else {
            b.upper = n == 1 ? 0 : n <= 3 ? 7 : n == 4 ? 9 : 10;
        }
        rc = AddPageButton(id, b);
        if (rc == 0 && label >= 0) rc = AddShowPage(id, stepFirstIndex[label], 0);
    }
    // Thumbnails 2 to 6.
    const UInt16 edge = pages > 1 ? 4 : 0;
    const UInt16 towardSteps = others == 1 ? 5 : others == 2 ? 6 : 1;
    for (UInt32 t = 1; t < n && rc == 0; ++t) {
        const UInt32 id = t + 6;
        rc = GetMenuButtonInfo(id, &b);
        if (rc != 0) break;
        switch (id) {
        case 7:
            if (n < 3) b.right = edge;
            b.lower = n < 4 ? towardSteps : n == 4 ? 9 : 10;
            break;
        case 8:
            if (n < 4) {
                b.right = edge;
                b.lower = 1;
            } else {
                b.lower = n == 4 ? 9 : n == 5 ? 10 : 11;
            }
            break;
        case 9:
            if (n == 4) b.right = edge;
            b.lower = others == 1 || others == 2 ? 5 : 1;
            break;
        case 10:
            if (n == 5) b.right = edge;
            b.lower = towardSteps;
            break;
        default:
            if (n == 6) b.right = edge;
            break;
        }
        rc = AddPageButton(id, b);
        if (rc == 0) rc = AddPlayEntry(id, s, entryBase + t);
    }
    return rc;
}
