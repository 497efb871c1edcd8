// The disc-menu operations of one database: the menu's model (its pages over the three
// chapter-menu steps, the thumbnails of each page, the fixed button layout and palettes),
// the restructure that takes a finalized medium back to the recording layout, its time
// estimate and the structure queries, the finalization state and the cancel flag. The
// menu's graphics stream, its stream file and navigation program are not here: those
// operations answer 0xa0100001.
#pragma once

#include <memory>
#include <vector>

#include "ifo/hdavc/CMN/hdavc_segment.h"
#include "ifo/hdavc/hdavc_types.h"

class hdAvcIfo_Common;
class hdAvcIfo_DB;
class hdAvcIfo_DBTools;

// Where a menu page stands: its step (0 ORIGINAL, 1 HIGHLIGHT, 2 VIRTUAL), its number in
// the step (from 1), its thumbnails and whether a still exists (never).
struct hdAvcIfo_MenuPageInformation {
    Int32 step;
    UInt32 pageInStep;
    UInt32 thumbnailCount;
    UInt8 b_existStill;
};

// What a finalization has done of its menu: made or not, its type, its pages.
struct hdAvcIfo_MenuProgressInformation {
    UInt8 b_makeMenu;
    UInt32 menuType;
    UInt32 completedPages;
    UInt32 totalPages;
};

// The writer's report of one finished menu page (32 bytes): its start, end and I-picture
// times, its size and the end of its I-picture in packets, its video offset.
struct hdAvcIfo_MenuPageReport {
    UInt32 startTime, endTime, iPictureTime, size, iPictureEnd, videoOffset;
    UInt32 unused[2];
};

// The graphics segments reused for every page and the page end table.
struct hdAvcIfo_MenuSegments {
    hdAvcIfo_MenuSegments();
    hdAvcIfo_SegICS ics;
    hdAvcIfo_SegPDS pds;
    hdAvcIfo_SegODS ods;
    hdAvcIfo_SegEND end;
    std::vector<UInt32> pageEnds;
};

// One palette entry of the menu's graphics.
struct hdAvcIfo_MenuPalette {
    UInt8 id, y, cr, cb, t;
};

class hdAvcIfo_Menu {
public:
    static constexpr UInt32 kStepCount = 3;
    static constexpr UInt32 kThumbnailsPerPage = 6;
    static constexpr UInt32 kButtonCount = 12;
    static constexpr UInt32 kPaletteEntries = 10;
    static constexpr UInt16 kNoObject = 0xffff;
    static constexpr UInt32 kSegmentSlots = 21;

    hdAvcIfo_Menu(hdAvcIfo_Common* common, hdAvcIfo_DB* db, hdAvcIfo_DBTools* tools);
    ~hdAvcIfo_Menu();
    hdAvcIfo_Menu(const hdAvcIfo_Menu&) = delete;
    hdAvcIfo_Menu& operator=(const hdAvcIfo_Menu&) = delete;

    UInt32 Restructure();
    UInt32 GetRestructureTime(UInt32* time);
    // A menu or left-over backup files are on the medium.
    UInt32 IsNeedRestructureMenu();
    UInt32 IsStructureChangeNeeded();
    UInt32 CanMakeMenu();
    // The recording attribute of the next menu and the pages it makes of the index's
    // chapters: ORIGINAL every chapter of the movie titles (at most 200 pages), HIGHLIGHT
    // the highlight playlist's (30), VIRTUAL the virtual playlist's (25), six a page.
    UInt32 SetMenuRecAttribute(const hdAvcIfo_MenuRecAttribute* attribute);
    const hdAvcIfo_MenuRecAttribute& GetMenuRecAttribute() const { return m_attribute; }
    UInt32 GetTotalPageCount(UInt32* original, UInt32* highlight, UInt32* virtualPages);
    // Page 1 to the total; a page beyond it is refused but still described.
    UInt32 GetMenuPageInformation(UInt32 page, hdAvcIfo_MenuPageInformation* info);
    void DumpMenuRecAttribute();
    // Button id 0 to 11 as the layout places it, with its default neighbours and objects.
    UInt32 GetMenuButtonInfo(UInt32 id, MenuButtonDesc* button) const;
    const hdAvcIfo_MenuPalette* GetPalette() const {
        return m_totalPages < 2 ? m_paletteForSinglePage : m_paletteForMultiPage;
    }
    UInt32 GetTotalPages() const { return m_totalPages; }
    UInt32 GetStepPages(UInt32 step) const { return step < kStepCount ? m_stepPages[step] : 0; }
    UInt32 GetStepChapters(UInt32 step) const { return step < kStepCount ? m_stepChapters[step] : 0; }
    Int32 GetLastPageThumbnails(UInt32 step) const { return step < kStepCount ? m_lastPageCount[step] : 0; }
    Int32 GetHighlightTitleNo() const { return m_highlightTitleNo; }
    Int32 GetVirtualTitleNo() const { return m_virtualTitleNo; }
    UInt8 IsMakeMenu() const { return m_makeMenu; }

    // Copies of the database files into the BACKUP folder through the caller's work
    // buffer: files read in batches, then written; a copied count given in is where a copy
    // resumes, and the cancel flag is looked at between files (0xa0f30001).
    UInt32 MakeBackupDirectories();
    UInt32 CopyIndexAndMovieObject(UInt8* buffer, UInt32 size);
    UInt32 CopyPlayListFiles(UInt8* buffer, UInt32 size, UInt32* copied);
    UInt32 CopyClipInfoFiles(UInt8* buffer, UInt32 size, UInt32* copied);
    UInt32 CopyMenuPlayListAndClip(UInt8* buffer, UInt32 size);
    // A file of the current folder into the buffer: 0xa010000a with its length when it
    // does not fit in `room`; any other failure is logged and gives size 0.
    UInt32 ReadFileToBuffer(UInt8* buffer, UInt32 room, const char* name, UInt32* size);
    // The bytes as a file of the current folder, an existing one overwritten; failures
    // are logged only.
    UInt32 WriteFileFromBuffer(const UInt8* buffer, UInt32 size, const char* name);
    // The finalization's progress (step 6 of the progress relay), in percent of the total.
    void SetProgress(UInt32 current, UInt32 total);
    void AddProgress(UInt32 amount);
    UInt32 GetProgressCurrent() const { return m_progressCurrent; }
    UInt32 GetProgressTotal() const { return m_progressTotal; }
    UInt32 GetCopyBatchFiles() const { return m_copyBatchFiles; }

    // The fixed layout: {x, y} of each button id, its {upper, lower, left, right}.
    static const UInt32 m_menuButtonInfo[kButtonCount][2];
    static const UInt32 m_menuNeighborInfo[kButtonCount][4];
    static const hdAvcIfo_MenuPalette m_paletteForSinglePage[kPaletteEntries];
    static const hdAvcIfo_MenuPalette m_paletteForMultiPage[kPaletteEntries];
    // The menu-stream writer's side: the stream's parameters, a page picture's stamps
    // (a page beyond the total is refused but still answered), the stream file, a page's
    // graphics stream into the caller's buffer, the finished pages' reports and the close
    // (keep-step 1 leaves the finalization's step).
    UInt32 GetMenuRecInformation(hdAvcIfo_MenuRecInformation* info);
    UInt32 GetMenuRecPictureTime(UInt32 page, hdAvcIfo_MenuPictureTime* time);
    UInt32 OpenMenuRecFile(UInt32* handle);
    UInt32 GetMenuGraphicsStream(UInt32 page, UInt8* buffer);
    UInt32 AddMenuPageInfo(const hdAvcIfo_MenuPageReport* reports, UInt32 count);
    UInt32 CloseMenuRecFile(UInt32 keepStep);
    Int32 GetSegmentSize(UInt32 slot) const { return slot < kSegmentSlots ? m_segmentSizes[slot] : 0; }
    // The composition of page `page` (from 1) as the page's graphics stream carries it.
    UInt32 MakePageComposition(UInt32 page, const hdAvcIfo_MenuPageInformation& info);
    hdAvcIfo_SegICS& GetComposition() { return mp_segments->ics; }
    // The menu stream of an unfinished finalization with a menu taken off the medium.
    UInt32 RemoveMenuStream();
    // The finalization, its status kept in the journal: begun (1), menu stream opened
    // (2), menu pages added (3), menu stream closed (4), database completed (5). Its end
    // writes the navigation and titles of a menu and copies the database files into
    // BACKUP through the work buffer; a cancelled or cut one resumes with its restart.
    UInt32 BeginFinalize();
    UInt32 EndFinalize(void* buffer, UInt32 size);
    UInt32 RestartFinalize();
    UInt32 CancelFinalize();
    // Step 0 and cancelled 1 when no finalization runs.
    UInt32 GetCurrentFinalizeStep(UInt32* step, UInt32* cancelled);
    UInt32 GetMenuProgressInformation(hdAvcIfo_MenuProgressInformation* info);
    UInt32 GetMakeMenuTime(UInt32* time);
    UInt32 GetFinalizeTime(UInt32* time);
    // The navigation program and titles of a menu, its playlist and its clip.
    UInt32 MakeMovieObjects();
    UInt32 MakeIndexTitles();
    UInt32 CreateMenuPlayList();
    UInt32 CreateMenuClipInfo();
    // The menu recording and finalization steps: not on this medium.
    UInt32 NotBuilt(UInt32 line) const;
    void SetCancelFlag() { m_cancel = 1; }
    void ClrCancelFlag() { m_cancel = 0; }
    UInt8 GetCancelFlag() const { return m_cancel; }

private:
    hdAvcIfo_Common* mp_common;
    hdAvcIfo_DB* mp_db;
    hdAvcIfo_DBTools* mp_tools;
    volatile UInt8 m_cancel = 0;
    hdAvcIfo_MenuRecAttribute m_attribute{};
    UInt8 m_streamOpened = 0;
    UInt32 m_streamHandle = 0;
    UInt32 m_videoType = 3;
    UInt32 m_pictureType = 0;
    UInt32 m_aspectRatio = 1;
    UInt16 m_resolutionH = 1440;
    UInt16 m_resolutionV = 1080;
    UInt8 m_makeMenu = 0;
    UInt32 m_menuType = 0;
    UInt32 m_totalPages = 0;
    UInt32 m_stepPages[kStepCount] = {};
    UInt32 m_stepChapters[kStepCount] = {};
    Int32 m_lastPageCount[kStepCount] = {};
    Int32 m_makeMenuTime = 0;
    Int32 m_highlightTitleNo = 0;
    UInt32 m_copyAlignment;
    UInt32 m_copyAlignmentMask;
    UInt32 m_copyBatchFiles;
    UInt32 m_progressCurrent = 0;
    UInt32 m_progressTotal = 0;
    Int32 m_segmentSizes[kSegmentSlots] = {};
    std::unique_ptr<hdAvcIfo_MenuSegments> mp_segments;
    // Each graphics slot's PTS and DTS offsets back from the page picture's time (90 kHz; -1:
    // no DTS) and, for an object slot, its image of the run-length table (-1 none).
    struct MenuPesSlot {
        Int32 pts, dts, image;
    };
    static const MenuPesSlot m_menuPesInfo[kSegmentSlots];

    UInt32 AddPageButton(UInt32 id, const MenuButtonDesc& button);
    // Show page index g (from 0 over the menu) with button b; play entry k of a step.
    UInt32 AddShowPage(UInt32 button, UInt32 pageIndex, UInt32 selected);
    UInt32 AddPlayEntry(UInt32 button, UInt32 step, UInt32 entry);
    UInt32 WriteSegmentPes(UInt32 slot, UInt32 base, UInt32 segmentSize, UInt8** at);
    // The menu stream's file name: the lowest free clip number.
    UInt32 MenuStreamName(char* name16);
    // The menu object: the page and button a menu button asked for, or after playback the
    // page of the chapter that played.
    UInt32 MakeMenuObject();
    // The menu clip and playlist cut back to the pages the menu stream holds.
    UInt32 TruncateMenuPages(UInt32 pages);
    // One batch of a folder's files: read into the buffer, then written to `to`.
    UInt32 CopyFileBatches(UInt8* buffer, UInt32 size, UInt32* copied, UInt32 count, const char* from, const char* to,
                           bool playLists);
    // The next file's place in the work buffer after one of `size` bytes.
    UInt32 NextCopyOffset(UInt32 size) const { return (size + m_copyAlignment) & m_copyAlignmentMask; }
    Int32 m_virtualTitleNo = 0;
};
