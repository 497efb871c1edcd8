/*
 * Keeps the in-memory picture of each card drive: which folders exist, which objects they hold,
 * and which folder and number the next shot gets. The card scans feed directory entries in, first
 * the folders and then the files of one folder at a time between a begin and an end call, and the
 * queries answer from the lists built that way. Numbering works in two steps: a plan that changes
 * nothing, then a reservation that adds a record in memory, which a written file later confirms or
 * a cancel takes back. The object lists of both drives draw nodes from one pool, so a full pool
 * makes a folder give up its list and be scanned again later. After a start from saved state,
 * lookups fall back on a saved play record and on reservations kept aside until the real lists are
 * made.
 */
#include "fs/dfm/dfm_table.h"

#include <cstring>

#include "app/stg/stg.h"
#include "app/sys/sys_rtc.h"
#include "fs/dfm/dfm_card.h"
#include "fs/dfm/dfm_dpof.h"
#include "fs/dfm/dfm_task.h"
#include "fs/file_ctrl/file_backup.h"
#include "fs/fmgr/fmgr.h"

DfmCtrlInfo dfm_CtrlInfo;
DfmMediaInfo dfm_mediaInfo[2];  // dirInfo set by dfm_InitTables
// The pool's header. Its `used` count is lowered by hand wherever a whole chain is released, so a
// release and its subtraction must stay together or the full-pool test drifts.
DfmListHeader dfm_objHeader;
// Holds reservations made in the saved recording folder while that folder has no list yet;
// merge_reserved moves them into the folder's own list.
DfmDirInfo dfm_recDirInfo;
// Folder numbers by DFM_LOCK_PLAY and DFM_LOCK_REC; evict_if_full passes over both folders, and 0
// locks nothing.
uint16_t dfm_lockFolderNo[2];
// Reservations without a file yet, as one count for both drives: up in DFM_ObjGetObjectNext, down
// at an object's first file or at its cancel.
uint16_t dfm_totalnextCnt;
// The time zone setting at the last reservation; when the current setting differs, plan_next opens
// a new folder.
uint8_t dfm_timeZone;
// One bit per folder number, bit 0 for folder 100, set when a folder is made in memory. Folder 109
// is bit 9, which is bit 1 of byte 1.
uint8_t dfm_movDirMemFlagTbl[DFM_MOV_DIR_TBL_SIZE];
uint8_t dfm_movRecType = DFM_MP4_FORMAT_TYPE_AVC;
uint8_t dfm_movRecFormat = DFM_MOV_MP4_FORMAT_HD;
namespace {
// Indexed by folder number minus 100, so 100 is entry 0 and 999 is entry 899; dfm_DirEntry does
// the range check.
DfmDirInfo s_dirInfo[2][DFM_FOLDER_COUNT];
DfmMovCurrentInfo s_movCurrentInfo[2];
}  // namespace
// Set before any task runs: the tables are static.
DfmMovCurrentInfo* dfm_MovCurrentInfo[2] = {&s_movCurrentInfo[0], &s_movCurrentInfo[1]};
// 0 while the saved current entry stands in for lists not made yet, nonzero once it is no longer
// needed. The saved play record and the reservations kept aside count only while this is 0.
uint8_t dfm_currentEntryInfo = 1;
DfmCurrentEntry dfm_CurrentInfo[2];
DfmObjInfo dfm_savedPlayInfo[2];
std::atomic<uint32_t> dfm_cancelOperationID{DFM_ERR_OK};
uint8_t gb_DfmDbgDetailFlag;

namespace {

DfmListNode dfm_objListInfo[DFM_OBJ_POOL_SIZE];
// The records that belong to the nodes above, one per node, so both arrays must keep the same
// length.
DfmObjInfo dfm_objInfo[DFM_OBJ_POOL_SIZE];
// The scan table: one record per object number of the folder being scanned.
DfmObjInfo s_scan[DFM_OBJECT_MAX];

DfmMediaInfo& media(uint8_t drive) { return dfm_mediaInfo[drive]; }
DfmMovCurrentInfo& stored_mov(uint8_t drive) { return s_movCurrentInfo[drive]; }

uint8_t time_zone_now() { return dfm_TimeZoneNow(); }

// In this mode the numbers run on from folder to folder, following the stored serial number;
// otherwise a new folder starts again at 1.
bool serial_mode() { return dfm_CtrlInfo.objNoMode == 1; }

uint32_t key_of(uint16_t folder, uint16_t object) { return dfm_MakeObjectId(folder, object); }

// The suffix a folder made now would get.
void today_suffix(const DfmDate* date, char* out) {
    // With a null date the date form is spelled from an all-zero date, so the call still yields a
    // suffix.
    DfmDate none{};
    dfm_MakeFolderSuffix(dfm_CtrlInfo.folderForm, date != nullptr ? date : &none, out);
}

// Compares exactly five characters, since the stored suffix has no NUL. The test is made in the
// standard form too, so a folder with a foreign suffix does not fit there either.
bool suffix_fits_today(const DfmDirInfo& d, const DfmDate* date) {
    char suffix[DFM_SUFFIX_LEN + 1] = {};
    today_suffix(date, suffix);
    return std::memcmp(d.suffix, suffix, DFM_SUFFIX_LEN) == 0;
}

// The folder must be 100..999: the subtraction would otherwise give a bit outside the table.
// Callers check the range first.
bool movie_marked(uint16_t folder) { return dfm_TestBit(dfm_movDirMemFlagTbl, folder - DFM_FOLDER_MIN); }

uint16_t movie_max(uint8_t drive) { return dfm_GetMaxMovieFolderNo(&stored_mov(drive).movDirInfo); }

// Objects of the movie recording folder that count against a still folder's room.
uint16_t movie_files_in(uint8_t drive, uint16_t folder) {
    // Only the current movie folder has its files counted. A folder marked as made in memory gives
    // 0, as does one that is not the current movie folder.
    const DfmMovCurrentInfo& m = stored_mov(drive);
    if (movie_marked(folder) || m.movRecCurrentDirNo != folder) return 0;
    return m.movFileInfo.movRecFielNo;
}

// The saved recording folder before its list is made keeps its reservations aside.
bool keeps_aside(uint8_t drive, uint16_t folder, const DfmDirInfo& d) {
    // All three conditions matter: once the folder's own list exists, or the saved entry is done
    // with, reservations belong in the normal list.
    return dfm_currentEntryInfo == 0 && folder == dfm_CurrentInfo[drive].recFolder &&
           (d.status & DFM_DIRSTATE_NO_INIT) != 0;
}

// Zero numbers are refused because a cleared saved entry holds zeros too and would otherwise match
// them.
bool saved_play(uint8_t drive, uint16_t folder, uint16_t object) {
    const DfmCurrentEntry& cur = dfm_CurrentInfo[drive];
    return dfm_currentEntryInfo == 0 && folder != 0 && object != 0 && folder == cur.playFolder &&
           object == cur.playObject && dfm_savedPlayInfo[drive].state != DFM_OBJSTATE_NONE;
}

// An object's node and record, and the entry that holds its list.
uint32_t find_object(uint8_t drive, uint16_t folder, uint16_t object, uint16_t* node, DfmObjInfo** info,
                     DfmDirInfo** owner = nullptr) {
    // The answer comes from one of three places: the folder's own list, the reservations kept
    // aside, or the saved play record. The last has no node, so `node` comes back as
    // DFM_LIST_INITDATA, and a caller that wants to unlink or count nodes must test for that.
    DfmDirInfo* d = dfm_DirEntry(drive, folder);
    if (d == nullptr || !dfm_CheckObjNo(object, 0)) return DFM_ERR_ARGUMENT;
    if (d->status == DFM_DIRSTATE_NONE) return DFM_ERR_NOT_DIR;
    DfmDirInfo* list = d;
    // Tested before the NO_INIT branch, because a folder with reservations kept aside also carries
    // NO_INIT and would be refused there.
    if (keeps_aside(drive, folder, *d)) {
        list = &dfm_recDirInfo;
    } else if ((d->status & DFM_DIRSTATE_NO_INIT) != 0) {
        // Before the lists are made the saved play object answers from its saved record.
        if (saved_play(drive, folder, object)) {
            if (node != nullptr) *node = DFM_LIST_INITDATA;
            if (info != nullptr) *info = &dfm_savedPlayInfo[drive];
            if (owner != nullptr) *owner = d;
            return DFM_ERR_OK;
        }
        return DFM_ERR_NOTINIT_DIR;
    }
    uint16_t n = DFM_LIST_INITDATA;
    void* data = nullptr;
    uint32_t r = dfm_KeyListFind(&dfm_objHeader, key_of(folder, object), list->totalObjCnt, list->objListHead,
                                 list->objListTail, &n, &data);
    // The saved play object may lie in the saved recording folder. The list kept aside holds new
    // reservations only, so a miss there still has to try the saved record.
    if (r == DFM_ERR_NOT_KEYWORD && list == &dfm_recDirInfo && saved_play(drive, folder, object)) {
        if (node != nullptr) *node = DFM_LIST_INITDATA;
        if (info != nullptr) *info = &dfm_savedPlayInfo[drive];
        if (owner != nullptr) *owner = d;
        return DFM_ERR_OK;
    }
    // The list's "no such key" becomes the caller's "no such object"; other list errors pass
    // through unchanged.
    if (r != DFM_ERR_OK) return r == DFM_ERR_NOT_KEYWORD ? DFM_ERR_NOT_OBJNO : r;
    if (node != nullptr) *node = n;
    if (info != nullptr) *info = static_cast<DfmObjInfo*>(data);
    if (owner != nullptr) *owner = list;
    return DFM_ERR_OK;
}

// Returns a folder's whole list to the pool and marks it for a new scan.
void release_list(DfmDirInfo& d) {
    // The folder's counts are left as they are. The card-wide index still adds them up, and the
    // next scan uses them to correct the drive's totals by the difference.
    if (d.objListHead != DFM_LIST_INITDATA) {
        dfm_KeyListReleaseChain(&dfm_objHeader, d.objListHead, d.objListTail);
        // Needs totalObjCnt to be the length of the chain just released. The head test above keeps
        // a list that is already gone from being subtracted a second time, since its count
        // outlives it.
        dfm_objHeader.used = static_cast<uint16_t>(dfm_objHeader.used - d.totalObjCnt);
    }
    d.objListHead = d.objListTail = DFM_LIST_INITDATA;
    d.status |= DFM_DIRSTATE_NO_INIT;
}

// Frees room in a full pool: the first folder below `folder` (wrapping from 100 to 999)
// that has a list, is on the card, is scanned and is no lock folder.
void evict_if_full(uint8_t drive, uint16_t folder) {
    // Gives up at most one folder's list, and only when no node is free. If no folder qualifies
    // the pool stays full and the add that follows has to cope.
    if (dfm_objHeader.used < dfm_objHeader.capacity) return;
    uint16_t f = folder;
    for (uint16_t i = 1; i < DFM_FOLDER_COUNT; ++i) {
        // Starting at 102 the order is 101, 100, 999, 998 and so on down to 103; the folder being
        // added to is not a candidate.
        f = f == DFM_FOLDER_MIN ? DFM_FOLDER_MAX : static_cast<uint16_t>(f - 1);
        if (f == folder) return;
        DfmDirInfo* d = dfm_DirEntry(drive, f);
        // A folder that exists only in memory is passed over since no scan could bring its list
        // back, and one with NO_INIT set has no finished list to give.
        if (d->totalObjCnt == 0 || (d->status & DFM_DIRSTATE_MEDIA) == 0 || (d->status & DFM_DIRSTATE_NO_INIT) != 0 ||
            f == dfm_lockFolderNo[DFM_LOCK_PLAY] || f == dfm_lockFolderNo[DFM_LOCK_REC]) {
            continue;
        }
        release_list(*d);
        return;
    }
}

// Adds an object to its folder's list, in key order (`mode` DFM_LIST_ADD_SORTED) or at its
// tail; a reservation (`reserved`) in the saved recording folder before its list is made
// goes to the reservations kept aside instead.
uint32_t add_object(uint8_t drive, uint16_t folder, uint16_t object, const DfmObjInfo& info, bool reserved,
                    uint8_t mode = DFM_LIST_ADD_SORTED) {
    // The folder number must be valid: the entry is used without a null test.
    DfmDirInfo* d = dfm_DirEntry(drive, folder);
    DfmDirInfo* list = reserved && keeps_aside(drive, folder, *d) ? &dfm_recDirInfo : d;
    // Must come before the add, so that the freed nodes are there for it. The eviction does not
    // touch `folder` itself, so the list chosen above stays good.
    evict_if_full(drive, folder);
    uint16_t node = 0;
    uint32_t r = dfm_KeyListAdd(&dfm_objHeader, key_of(folder, object), &info, list->totalObjCnt, &list->objListHead,
                                &list->objListTail, mode, &node);
    if (r != DFM_ERR_OK) return r;
    ++list->totalObjCnt;
    // The folder's own count includes the reservations kept aside, so its room and object count
    // are right before the merge. A folder saved with 40 objects and given two reservations shows
    // 42, while the list aside holds 2.
    if (list != d) ++d->totalObjCnt;
    return DFM_ERR_OK;
}

// Irregular folders raise exMaxFolderNo only: they can't be used, yet their numbers are taken.
// With regular 100 and 101 and irregular 105 the range is 100..101, and the next new folder is
// 106, not 102.
void recompute_folder_range(uint8_t drive) {
    DfmMediaInfo& mi = media(drive);
    mi.minFolderNo = mi.maxFolderNo = mi.exMaxFolderNo = 0;
    for (uint16_t i = 0; i < DFM_FOLDER_COUNT; ++i) {
        uint8_t s = s_dirInfo[drive][i].status;
        auto number = static_cast<uint16_t>(DFM_FOLDER_MIN + i);
        if (s != 0) mi.exMaxFolderNo = number;
        if (s != 0 && (s & DFM_DIRSTATE_IRREGULAR) == 0) {
            if (mi.minFolderNo == 0) mi.minFolderNo = number;
            mi.maxFolderNo = number;
        }
    }
}

// The number of the folder that DFM_DirGetDirNext would make; 0 when none is left.
uint16_t next_folder_number(uint8_t drive) {
    // Numbers go up only; gaps below the highest folder are not filled, and an existing 999 leaves
    // nothing. Movie folders count too: with highest still folder 104 and highest movie folder 107
    // the result is 108.
    const DfmMediaInfo& mi = media(drive);
    if (mi.exMaxFolderNo >= DFM_FOLDER_MAX) return 0;
    uint32_t n = (mi.dcimStatus != 0 && mi.exMaxFolderNo != 0) ? mi.exMaxFolderNo + 1u : DFM_FOLDER_MIN;
    uint16_t mm = movie_max(drive);
    if (mm >= n) n = mm + 1u;
    return n > DFM_FOLDER_MAX ? 0 : static_cast<uint16_t>(n);
}

// The candidate for a new folder in the reservation: above every folder and movie folder.
uint16_t fresh_candidate(uint8_t drive, bool movie_above_equal) {
    // The result serves to look up a folder's counts in plan_next and may be 1000, past the table.
    // With highest folder 104 and highest movie folder 105 it is 106 when `movie_above_equal` is
    // set and 105 otherwise.
    const DfmMediaInfo& mi = media(drive);
    uint32_t cand = mi.totalDirNum > 0 ? mi.exMaxFolderNo + 1u : DFM_FOLDER_MIN;
    uint16_t mm = movie_max(drive);
    if (movie_above_equal ? mm >= cand : mm > cand) cand = mm + 1u;
    return cand > 0xffff ? 0xffff : static_cast<uint16_t>(cand);
}

// When `new_folder` is set, `folder` is a number with no folder behind it yet: it has to be made
// before an object can be added.
struct NextPlan {
    uint16_t folder;
    uint16_t number;
    bool new_folder;
};

// Steps 1-9 of the reservation without changing anything. `still`: the plan is a still
// picture's, for which a still folder with no movie folder of its number at all (a card a
// computer or another camera filled) goes on taking pictures; a movie's plan leaves such a
// folder for the next one, where the movie folder and its still folder are made together.
uint32_t plan_next(const DfmFolderId* in, const DfmDate* date, bool still, NextPlan* plan) {
    // Folder 0 asks for a new folder. A nonzero one is a wish that is dropped when it is full, out
    // of numbers, of the wrong date, tied to movie folders that do not fit, or left behind by a
    // time zone change.
    if (in == nullptr || !dfm_CheckDrive(in->drive) || !dfm_CheckFolderNo(in->folder, 1)) return DFM_ERR_ARGUMENT;
    uint8_t drive = in->drive;
    const DfmMediaInfo& mi = media(drive);
    const DfmMovCurrentInfo& m = stored_mov(drive);
    // Stands in for a candidate past 999, so that the steps below read zero counts instead of
    // testing for null each time.
    const DfmDirInfo empty{};
    uint16_t cand;
    bool fresh = false;
    if (in->folder == 0) {
        cand = fresh_candidate(drive, true);
        fresh = true;
    } else {
        cand = in->folder;
    }
    auto entry = [&](uint16_t f) -> const DfmDirInfo& {
        const DfmDirInfo* d = dfm_DirEntry(drive, f);
        return d != nullptr ? *d : empty;
    };
    // True only for a folder that exists in memory and not on the card. It was just made for
    // recording, so the movie checks and the time zone check do not apply to it.
    bool mem_only = entry(cand).status == DFM_DIRSTATE_MEM;
    uint16_t mov_last = 0;
    if (in->folder != 0 && !mem_only) {
        uint32_t bit = cand - DFM_FOLDER_MIN;
        bool current = dfm_TestBit(m.movDirInfo.movRecDirNoTbl, bit);
        bool other = dfm_TestBit(m.movDirInfo.movRecBackDirNoTbl, bit);
        bool foreign = dfm_TestBit(m.movDirInfo.movReptDirNoTbl, bit);
        if (still && !current && !other && !foreign) {
            // No movie numbers to follow: the still folder's own count decides.
            mov_last = 0;
        } else if ((!current && !movie_marked(cand)) || other || foreign) {
            // The movie folder of this number is missing, of the other type or carries a foreign
            // suffix, so a shared run of numbers is not possible here.
            cand = fresh_candidate(drive, false);
            fresh = true;
        } else if (cand == m.movRecCurrentDirNo) {
            // Stills and movies of one folder number share one run of object numbers, so the
            // highest movie number counts as well. With stills up to 12 and movies up to 15 the
            // next number is 16.
            mov_last = dfm_GetMaxMovieFileNo(m.movFileInfo.movRecFielNoTbl);
        } else if (movie_marked(cand)) {
            mov_last = 0;
        } else {
            // File numbers are known only for the current movie folder. For another one the
            // highest movie number can't be told, so its folder is left alone.
            cand = fresh_candidate(drive, false);
            fresh = true;
        }
    }
    const DfmDirInfo& d = entry(cand);
    bool in_range = dfm_CheckFolderNo(cand, 0);
    // exObjNo also covers files that are left out of the list because their names conflict, so
    // their numbers are not given out again.
    uint32_t last = d.exObjNo;
    uint32_t objects = d.totalObjCnt + (in_range ? movie_files_in(drive, cand) : 0u);
    if (serial_mode()) {
        uint16_t serial = file_backup_GetSerialNo();
        // A full folder must not impose its own highest number on the run. With serial number 120
        // and a full folder that reaches 9999, `last` becomes 120 and the new folder starts at
        // 121; without this it would start at 1.
        if (objects > DFM_FOLDER_OBJ_MAX - 1u) {
            mov_last = serial;
            last = serial;
        }
        // The larger of the two wins: the run goes on, but never onto a number the folder already
        // uses.
        if (serial > last) last = serial;
    }
    bool new_folder = fresh;
    if (!new_folder && !mem_only && in_range && !movie_marked(cand) && mov_last > last) last = mov_last;
    // A movie recording in progress in this folder holds its number.
    const uint16_t taken = dfm_TakenRecNumber(drive, cand);
    // Without this a still shot during a movie recording could get the number the movie will be
    // stored under.
    if (!new_folder && taken > last) last = taken;
    uint32_t number = last + 1;
    // Past 9999 the count starts again at 1 in a new folder, in serial mode as well.
    if (number > DFM_OBJECT_MAX) {
        new_folder = true;
        number = 1;
    } else if (objects >= DFM_FOLDER_OBJ_MAX) {
        new_folder = true;
        // A full folder moves the shot on; in serial mode the number computed above is kept, in
        // the other mode the new folder starts at 1.
        if (!serial_mode()) number = 1;
    }
    // In the date form a folder belongs to one day, so the first shot of another day opens a new
    // one. The number is reset only when this step is what opens it, hence the test before the
    // flag is set.
    if (dfm_CtrlInfo.folderForm == DFM_FOLDER_FORM_DATE && !suffix_fits_today(d, date)) {
        if (!new_folder && !serial_mode()) number = 1;
        new_folder = true;
    }
    // The zone is stored at each reservation, so one change opens one folder and later shots stay
    // in it.
    if (time_zone_now() != dfm_timeZone && !new_folder && !mem_only) {
        new_folder = true;
        if (!serial_mode()) number = 1;
    }
    if (new_folder) {
        uint16_t mm = movie_max(drive);
        // Folder 999 in use, as a still or a movie folder, means no higher number exists.
        if (mi.exMaxFolderNo > DFM_FOLDER_MAX - 1 || (mi.exMaxFolderNo < DFM_FOLDER_MAX && mm > DFM_FOLDER_MAX - 1)) {
            return DFM_ERR_FILEMAX;
        }
        // Replaces the candidate with the number DFM_DirGetDirNext will pick, so that the plan and
        // the folder actually made agree.
        cand = next_folder_number(drive);
        if (cand == 0) return DFM_ERR_FILEMAX;
        // The new folder can be the one a recording holds its number in before its movie
        // folder is made (a still shot as a movie starts on a slow card): the still comes
        // after the recording's number there too, never on it.
        const uint16_t held = dfm_TakenRecNumber(drive, cand);
        // If a recording holds number 1 in the folder about to be made, the still gets 2. At 9999
        // there is no number above to move to, and the planned one stays.
        if (still && held >= number && held < DFM_OBJECT_MAX) number = held + 1u;
    }
    *plan = {cand, static_cast<uint16_t>(number), new_folder};
    return DFM_ERR_OK;
}

// Takes an object's node out of the list that holds it (`list`, the folder's entry `d` or
// the reservations kept aside) and lowers the counts.
void remove_from_folder(uint8_t drive, DfmDirInfo& d, DfmDirInfo& list, uint16_t folder, uint16_t object,
                        uint16_t node) {
    // The node must be one from `list`; the saved play object has none, so callers turn it away
    // first.
    uint32_t key = key_of(folder, object);
    dfm_KeyListDelete(&dfm_objHeader, key, list.totalObjCnt, &list.objListHead, &list.objListTail, &node);
    --list.totalObjCnt;
    // Counterpart of add_object: an object kept aside was counted twice, in its own list and in
    // the folder.
    if (&list != &d && d.totalObjCnt > 0) --d.totalObjCnt;
    DfmMediaInfo& mi = media(drive);
    if (mi.totalObjNum > 0) --mi.totalObjNum;
    // Only removing the highest number lowers exObjNo, so gaps below it are not filled. From 5, 6,
    // 7, removing 7 gives 6 and the number 7 can be used again; removing 5 leaves 7.
    if (d.totalObjCnt == 0) {
        d.exObjNo = 0;
    } else if (d.exObjNo == object && list.objListTail != DFM_LIST_INITDATA) {
        d.exObjNo = dfm_GetObjNo(dfm_objListInfo[list.objListTail].key);
    }
}

// Forgets a folder made in memory for recording.
void forget_folder(uint8_t drive, uint16_t folder) {
    // The folder's list must be empty by now: the entry is overwritten and nodes still linked to
    // it would be lost to the pool.
    DfmDirInfo& d = *dfm_DirEntry(drive, folder);
    d = DfmDirInfo{};
    d.objListHead = d.objListTail = DFM_LIST_INITDATA;
    dfm_ClearBit(dfm_movDirMemFlagTbl, folder - DFM_FOLDER_MIN);
    if (media(drive).totalDirNum > 0) --media(drive).totalDirNum;
    // Last, because the range is read from the status values and this folder's was cleared above.
    recompute_folder_range(drive);
}

}  // namespace

// The order of tests matters: an irregular folder also carries NO_INIT, and testing that first
// would suggest that a scan could make it usable.
uint32_t dfm_DirStateResult(uint8_t status) {
    if (status == DFM_DIRSTATE_NONE) return DFM_ERR_NOT_DIR;
    if ((status & DFM_DIRSTATE_IRREGULAR) != 0) return DFM_ERR_REGULAR;
    if ((status & DFM_DIRSTATE_NO_INIT) != 0) return DFM_ERR_NOTINIT_DIR;
    if ((status & (DFM_DIRSTATE_MEDIA | DFM_DIRSTATE_MEM)) != 0) return DFM_ERR_OK;
    return DFM_ERR_ARGUMENT;
}

// Null for a bad drive or a number outside 100..999. Otherwise it points into the static table, so
// the pointer stays valid while the contents can be reset by DFM_ClearEntryList.
DfmDirInfo* dfm_DirEntry(uint8_t drive, uint16_t folder) {
    if (!dfm_CheckDrive(drive) || !dfm_CheckFolderNo(folder, 0)) return nullptr;
    return &s_dirInfo[drive][folder - DFM_FOLDER_MIN];
}

// The modes in dfm_CtrlInfo are left alone; DFM_Initialize sets those.
void dfm_InitTables() {
    for (int drive = 0; drive < 2; ++drive) {
        dfm_mediaInfo[drive].dirInfo = s_dirInfo[drive];
        dfm_CtrlInfo.mediaInfo[drive] = &dfm_mediaInfo[drive];
        dfm_MovCurrentInfo[drive] = &s_movCurrentInfo[drive];
        std::memset(&s_movCurrentInfo[drive], 0, sizeof(DfmMovCurrentInfo));
        DFM_ClearEntryList(static_cast<uint8_t>(drive));
    }
    dfm_CtrlInfo.objHeader = &dfm_objHeader;
    dfm_lockFolderNo[0] = dfm_lockFolderNo[1] = 0;
    dfm_totalnextCnt = 0;
    dfm_currentEntryInfo = 1;
    std::memset(dfm_CurrentInfo, 0, sizeof(dfm_CurrentInfo));
    // Taken from the setting so that the first reservation does not look like a time zone change
    // and open a new folder.
    dfm_timeZone = time_zone_now();
}

uint8_t dfm_TimeZoneNow() {
    // Zero is what the caller gets if the read does not fill in a value.
    uint8_t tz = 0;
    STG_GetValue(0, STG_PARAM_ID_TIMEZONE, &tz);
    return tz;
}

// A clock that can't be read gives an all-zero date rather than an error.
DfmDate dfm_Today() {
    SysRtcDateTime now{};
    if (SYS_RTC_GetDateTime(&now) != 0) return DfmDate{};
    return DfmDate{now.year, now.month, now.day};
}

bool dfm_SuffixFitsToday(const DfmDirInfo* entry, const DfmDate* today) {
    return entry != nullptr && suffix_fits_today(*entry, today);
}

uint32_t DFM_InitializeFromSettings() {
    // Each mode by the setting that means it; a setting reading 2 picks the second choice.
    auto mode = [](int32_t setting, uint32_t first, uint32_t second) {
        // Starts at 0, so a setting that is not filled in counts as the first choice.
        uint8_t value = 0;
        STG_GetValue(0, setting, &value);
        return value == 2 ? second : first;
    };
    // These values are turned round once more in DFM_Initialize. A folder setting of 2 gives 0
    // here and folderForm 1 there, the date form; a number setting of 2 gives 0 and ends as
    // objNoMode 0, where each new folder starts at 1.
    DfmInitParam param{mode(DFM_SETTING_FOLDER_FORM, 1, 0), mode(DFM_SETTING_OBJECT_FORM, 1, 0),
                       mode(DFM_SETTING_FILE_NO_MODE, 1, 0)};
    return DFM_Initialize(&param);
}

uint32_t DFM_Initialize(const DfmInitParam* param) {
    if (param == nullptr) return DFM_ERR_ARGUMENT;
    // For both forms the parameter 1 selects form 0 and anything else form 1, while fileNoMode
    // keeps its sense: nonzero turns serial numbering on.
    dfm_CtrlInfo.folderForm = param->folderForm != 1 ? 1 : 0;
    dfm_CtrlInfo.objectForm = param->objectForm != 1 ? 1 : 0;
    dfm_CtrlInfo.objNoMode = param->fileNoMode != 0 ? 1 : 0;
    dfm_RegisterSnapshot();
    return DFM_ERR_OK;
}

// Same reversed sense as in DFM_Initialize. Objects already listed keep the prefix stored with
// them; only new reservations take the new form.
uint32_t DFM_SetObjectForm(uint32_t form) {
    dfm_CtrlInfo.objectForm = form != 1 ? 1 : 0;
    return DFM_ERR_OK;
}

uint32_t DFM_SetFileNoMode(uint32_t mode) {
    dfm_CtrlInfo.objNoMode = mode != 0 ? 1 : 0;
    // Leaving serial mode forgets the number, so turning the mode on again does not resume an old
    // run.
    if (mode == 0) file_backup_SetSerialNo(0);
    return DFM_ERR_OK;
}

// With serial number 0 the folder's own highest number decides. In a folder that reaches 57 the
// next shot is still 58; it is 1 only where no number is in use.
uint32_t DFM_ResetFileNo() {
    file_backup_SetSerialNo(0);
    return DFM_ERR_OK;
}

uint32_t DFM_ClearEntryList(uint8_t drive) {
    if (!dfm_CheckDrive(drive)) return DFM_ERR_ARGUMENT;
    std::memset(s_dirInfo[drive], 0, sizeof(s_dirInfo[drive]));
    // Needed after the clearing above: an empty list is marked by DFM_LIST_INITDATA, while a
    // zeroed head would name the first node of the pool.
    dfm_ResetDirEntries(s_dirInfo[drive], DFM_FOLDER_COUNT);
    dfm_recDirInfo = DfmDirInfo{};
    dfm_recDirInfo.objListHead = dfm_recDirInfo.objListTail = DFM_LIST_INITDATA;
    dfm_totalnextCnt = 0;
    DfmListParam param;
    // The pool is set up anew as a whole, so list heads and nodes read before this call must not
    // be followed afterwards.
    dfm_KeyListSetup(&dfm_objHeader, dfm_objListInfo, DFM_OBJ_POOL_SIZE, sizeof(DfmObjInfo), dfm_objInfo, &param);
    dfm_KeyListInit(&param);
    dfm_DpofInitDrive(drive);
    dfm_ResetMediaInfo(&dfm_mediaInfo[drive]);
    dfm_mediaInfo[drive].dirInfo = s_dirInfo[drive];
    return DFM_ERR_OK;
}

// ---- scans -------------------------------------------------------------------------------------

void dfm_ScanDcimEntry(uint8_t drive, const DfmDirEntry* entry) {
    // Expects a cleared table, then one call for each entry of the DCIM folder, and
    // dfm_ScanDcimEnd after the last. Entries that are not DCF folders are passed over.
    uint16_t folder = 0;
    if (!dfm_CheckDrive(drive) || !dfm_IsDcfFolderEntry(entry, &folder)) return;
    DfmMediaInfo& mi = media(drive);
    DfmDirInfo& d = *dfm_DirEntry(drive, folder);
    // With 101VXDCF and 101ABCDE on the card, the first raises the folder count to 1 and the
    // second lowers it to 0 and marks 101 irregular. A third 101 finds it irregular already and
    // changes no count.
    bool irregular = (d.status & DFM_DIRSTATE_IRREGULAR) != 0;
    if (!irregular && (d.status & DFM_DIRSTATE_MEDIA) != 0) {
        // A second folder of the number: neither is usable.
        --mi.totalDirNum;
        irregular = true;
    }
    // The suffix follows the three digits of the name and is stored without a NUL.
    std::memcpy(d.suffix, entry->name + 3, DFM_SUFFIX_LEN);
    d.year = entry->year;
    d.month = entry->month;
    d.day = entry->day;
    if (irregular) {
        d.status = DFM_DIRSTATE_IRREGULAR | DFM_DIRSTATE_NO_INIT;
    } else {
        // Only the folder's existence is known so far; NO_INIT stays until its files have been
        // read.
        d.status = DFM_DIRSTATE_MEDIA | DFM_DIRSTATE_NO_INIT;
        ++mi.totalDirNum;
    }
}

void dfm_ScanDcimEnd(uint8_t drive) {
    // Until this runs, the lowest and highest folder numbers still describe the state before the
    // scan.
    if (dfm_CheckDrive(drive)) recompute_folder_range(drive);
}

// Opens a scan that must be closed by dfm_FolderScanEnd or dfm_FolderScanAbort. The scan table is
// shared, so two folders can't be scanned at the same time.
uint32_t dfm_FolderScanBegin(uint8_t drive, uint16_t folder) {
    DfmDirInfo* d = dfm_DirEntry(drive, folder);
    if (d == nullptr) return DFM_ERR_ARGUMENT;
    if ((d->status & DFM_DIRSTATE_IRREGULAR) != 0) return DFM_ERR_REGULAR;
    if (d->objListHead != DFM_LIST_INITDATA) {
        dfm_KeyListReleaseChain(&dfm_objHeader, d->objListHead, d->objListTail);
        dfm_objHeader.used = static_cast<uint16_t>(dfm_objHeader.used - d->totalObjCnt);
    }
    d->objListHead = d->objListTail = DFM_LIST_INITDATA;
    // Only after the list went back, which needs the old count. A caller that wants to restore the
    // counts on a read error must save them before this call.
    d->totalObjCnt = d->extotalObjCnt = d->exObjNo = 0;
    d->status |= DFM_DIRSTATE_NO_INIT;
    std::memset(s_scan, 0, sizeof(s_scan));
    return DFM_ERR_OK;
}

// Merges the files of one number into one object. ABCD0012.JPG and ABCD0012.QRW give one object of
// type 0x05 and two files; a WXYZ0012.JPG after them makes three files and marks the number as a
// conflict, which the scan's end then drops.
uint32_t dfm_FolderScanEntry(uint8_t drive, uint16_t folder, const DfmDirEntry* entry) {
    DfmDirInfo* d = dfm_DirEntry(drive, folder);
    uint16_t number = 0;
    if (d == nullptr || entry == nullptr) return DFM_ERR_ARGUMENT;
    if (!dfm_IsDcfFileEntry(entry, &number)) return DFM_ERR_OK;
    // Done before any conflict check: each DCF file counts, and its number is taken even if its
    // object does not make it into the list.
    ++d->extotalObjCnt;
    if (number > d->exObjNo) d->exObjNo = number;
    uint16_t type = dfm_GetFileType(entry->name);
    uint8_t protect = dfm_IsReadOnlyEntry(entry) ? 1 : 0;
    DfmObjInfo& rec = s_scan[number - 1];
    if (rec.state == DFM_OBJSTATE_NONE) {
        // A file that can't be the main one leaves the size at 0 until a main file of the same
        // number turns up.
        rec = {type, DFM_OBJSTATE_MEDIA, protect, {}, dfm_CanBeMainFile(type, 0) ? entry->size : 0};
        std::memcpy(rec.prefix, entry->name, DFM_PREFIX_LEN);
        // Appended: a folder copied by a computer lists its files in no order, and a sorted
        // insert would walk half the list for each; the scan's end sorts the list once.
        uint32_t r = add_object(drive, folder, number, rec, false, 0);
        // Also stops later files of this number from being merged into an object that has no node.
        if (r != DFM_ERR_OK) rec.type |= DFM_OBJTYPE_CONFLICT;  // left out of the list
        return r;
    }
    // Once in conflict a number stays so, whatever the order in which its files are read.
    if ((rec.type & DFM_OBJTYPE_CONFLICT) != 0) return DFM_ERR_OK;
    if (std::memcmp(rec.prefix, entry->name, DFM_PREFIX_LEN) != 0) {
        rec.type |= DFM_OBJTYPE_CONFLICT;
        return DFM_ERR_OK;
    }
    // Must come before the type is merged: the question is whether this file outranks the ones
    // seen so far.
    if (dfm_CanBeMainFile(type, rec.type)) rec.size = entry->size;
    rec.type |= type;
    rec.protect |= protect;
    return DFM_ERR_OK;
}

uint32_t dfm_FolderScanEnd(uint8_t drive, uint16_t folder) {
    DfmDirInfo* d = dfm_DirEntry(drive, folder);
    if (d == nullptr) return DFM_ERR_ARGUMENT;
    // The entries were appended in card order; the lookups and the lowest and highest numbers rely
    // on key order.
    dfm_KeyListSort(dfm_objListInfo, d->totalObjCnt, &d->objListHead, &d->objListTail);
    uint16_t node = d->objListHead;
    // The count is fixed before the loop because dropping a conflict lowers totalObjCnt, which
    // would end the walk early.
    uint16_t count = d->totalObjCnt;
    for (uint16_t i = 0; i < count && node != DFM_LIST_INITDATA; ++i) {
        // Read before a possible delete, after which the node no longer belongs to this list.
        uint16_t next = dfm_objListInfo[node].next;
        uint16_t object = dfm_GetObjNo(dfm_objListInfo[node].key);
        DfmObjInfo& rec = s_scan[object - 1];
        auto* info = static_cast<DfmObjInfo*>(dfm_objListInfo[node].data);
        if ((rec.type & DFM_OBJTYPE_CONFLICT) != 0) {
            uint16_t n = node;
            dfm_KeyListDelete(&dfm_objHeader, dfm_objListInfo[node].key, d->totalObjCnt, &d->objListHead,
                              &d->objListTail, &n);
            --d->totalObjCnt;
        } else {
            // Prefix and state were right from the first file on. Type, protection and size may
            // have changed with later files, and until now only in the scan table.
            info->type = rec.type;
            info->protect = rec.protect;
            info->size = rec.size;
        }
        rec = DfmObjInfo{};
        node = next;
    }
    // Only from here on do lookups trust the list.
    d->status = static_cast<uint8_t>(d->status & ~DFM_DIRSTATE_NO_INIT);
    return DFM_ERR_OK;
}

// ---- numbering ------------------------------------------------------------------------------------

uint32_t DFM_ObjPeekObjectNext(const DfmFolderId* folder, const DfmDate* date, DfmObjectId* out) {
    if (out == nullptr) return DFM_ERR_ARGUMENT;
    NextPlan plan{};
    // Plans as for a movie and reserves nothing: asking again gives the same number until
    // something is recorded or a setting or the date changes.
    uint32_t r = plan_next(folder, date, false, &plan);
    if (r != DFM_ERR_OK) return r;
    *out = {plan.folder, plan.number, folder->drive};
    return DFM_ERR_OK;
}

uint32_t dfm_GetStillFoldersToMake(const DfmFolderId* folder, const DfmDate* date, uint32_t* folders) {
    if (folders == nullptr) return DFM_ERR_ARGUMENT;
    *folders = 0;
    NextPlan plan{};
    uint32_t r = plan_next(folder, date, true, &plan);
    if (r != DFM_ERR_OK) return r;
    const DfmMediaInfo& mi = media(folder->drive);
    const DfmDirInfo* d = dfm_DirEntry(folder->drive, plan.folder);
    // On a card with none of the folders the count is 5: DCIM, the still folder, the movie root,
    // the movie folder and MISC. With all of them present and a usable still folder it is 0.
    uint32_t count = mi.dcimStatus == 2 ? 0 : 1;
    // A folder made in memory for the still (status 1) is made on the card with its first file.
    if (plan.new_folder || d == nullptr || d->status <= DFM_DIRSTATE_MEM) {
        const DfmMovCurrentInfo& m = stored_mov(folder->drive);
        count += 1 + (m.mpRootStatus == DFM_DIRSTATE_MEDIA ? 0 : 1);
        // A folder number still to be made can't have a movie folder yet, so the table is asked
        // only for an existing one.
        bool movie_folder = !plan.new_folder && dfm_TestBit(m.movDirInfo.movRecDirNoTbl, plan.folder - DFM_FOLDER_MIN);
        if (!movie_folder) ++count;
    }
    if (mi.miscStatus != 2) ++count;
    *folders = count;
    return DFM_ERR_OK;
}

uint32_t DFM_ObjGetObjectNext(const DfmFolderId* folder, const DfmDate* date, DfmObjectId* out) {
    // Reserves a number in memory; nothing is written to the card here. DFM_ObjAddObject confirms
    // it once a file exists, and DFM_ObjCancelLastObject takes it back.
    if (out == nullptr) return DFM_ERR_ARGUMENT;
    NextPlan plan{};
    uint32_t r = plan_next(folder, date, true, &plan);
    if (r != DFM_ERR_OK) return r;
    uint8_t drive = folder->drive;
    if (plan.new_folder) {
        char path[32];
        r = DFM_DirGetDirNext(drive, date, &plan.folder, path);
        // A full set of folder numbers is reported as a full card, the same code the plan itself
        // uses.
        if (r != DFM_ERR_OK) return r == DFM_ERR_FOLDERMAX ? DFM_ERR_FILEMAX : r;
    }
    // Both zones are read before dfm_timeZone changes, since a cancel needs the old one to put
    // back.
    uint8_t old_tz = dfm_timeZone;
    uint8_t tz = time_zone_now();
    // Type 0 means that no file has been written yet; DFM_ObjAddObject recognises the first file
    // by it.
    DfmObjInfo info{0, DFM_OBJSTATE_MEM, 0, {}, 0};
    dfm_MakeObjPrefix(dfm_CtrlInfo.objectForm, info.prefix);
    r = add_object(drive, plan.folder, plan.number, info, true);
    if (r != DFM_ERR_OK) return r;
    dfm_timeZone = tz;
    DfmDirInfo& d = *dfm_DirEntry(drive, plan.folder);
    d.exObjNo = plan.number;
    ++media(drive).totalObjNum;
    ++dfm_totalnextCnt;
    // Read before it is overwritten below. With serial number 41 and new number 42, the record
    // keeps 41 so that a cancel can give 42 back.
    uint16_t serial_before = file_backup_GetSerialNo();
    dfm_SetLastObj(&media(drive).lastObjData, serial_before, old_tz, tz, key_of(plan.folder, plan.number));
    file_backup_SetSerialNo(plan.number);
    *out = {plan.folder, plan.number, drive};
    return DFM_ERR_OK;
}

// Makes the folder in memory only, and also makes it the locked recording folder. Its status
// changes once DFM_DirAddDir is told that it exists on the card.
uint32_t DFM_DirGetDirNext(uint8_t drive, const DfmDate* date, uint16_t* folder, char* path) {
    if (!dfm_CheckDrive(drive) || date == nullptr || folder == nullptr || path == nullptr) return DFM_ERR_ARGUMENT;
    uint16_t number = next_folder_number(drive);
    if (number == 0) return DFM_ERR_FOLDERMAX;
    DfmMediaInfo& mi = media(drive);
    mi.exMaxFolderNo = mi.maxFolderNo = number;
    if (mi.minFolderNo == 0) mi.minFolderNo = number;
    dfm_lockFolderNo[DFM_LOCK_REC] = number;
    DfmDirInfo& d = *dfm_DirEntry(drive, number);
    d = DfmDirInfo{};
    d.objListHead = d.objListTail = DFM_LIST_INITDATA;
    char suffix[DFM_SUFFIX_LEN + 1] = {};
    today_suffix(date, suffix);
    std::memcpy(d.suffix, suffix, DFM_SUFFIX_LEN);
    d.year = date->year;
    d.month = date->month;
    d.day = date->day;
    // Without NO_INIT: the empty list is complete as it stands, so objects can be added and found
    // at once without a scan.
    d.status = DFM_DIRSTATE_MEM;
    dfm_SetBit(dfm_movDirMemFlagTbl, number - DFM_FOLDER_MIN);
    ++mi.totalDirNum;
    *folder = number;
    dfm_MakeFolderPath(drive, number, d.suffix, 0, path);
    return DFM_ERR_OK;
}

uint32_t DFM_DirAddDir(const DfmFolderId* folder) {
    if (folder == nullptr) return DFM_ERR_ARGUMENT;
    DfmDirInfo* d = dfm_DirEntry(folder->drive, folder->folder);
    if (d == nullptr) return DFM_ERR_ARGUMENT;
    if (d->status == DFM_DIRSTATE_NONE) return DFM_ERR_NOT_DIR;
    // Replaces the whole status rather than adding a bit, so the folder counts as scanned; the
    // objects reserved in memory stay in its list.
    d->status = DFM_DIRSTATE_MEDIA;
    return DFM_ERR_OK;
}

uint32_t DFM_ObjAddObject(const DfmObjectId* object, uint16_t type, uint32_t size) {
    if (object == nullptr) return DFM_ERR_ARGUMENT;
    DfmObjInfo* info = nullptr;
    uint32_t r = find_object(object->drive, object->folder, object->object, nullptr, &info);
    if (r != DFM_ERR_OK) return r;
    // Size and counter are settled before the new type is merged, as both tests look at what the
    // object had before this file.
    if (dfm_CanBeMainFile(type, info->type)) info->size = size;
    if (info->type == 0 && dfm_totalnextCnt > 0) --dfm_totalnextCnt;
    info->type = static_cast<uint16_t>(info->type | type);
    info->state = DFM_OBJSTATE_MEDIA;
    // Counted per file, not per object: a JPG and a QRW of one shot raise the file counts by 2 and
    // end one reservation.
    ++dfm_DirEntry(object->drive, object->folder)->extotalObjCnt;
    ++media(object->drive).exTotalObjNum;
    return DFM_ERR_OK;
}

uint32_t DFM_ObjDeleteObject(const DfmObjectId* object) {
    if (object == nullptr) return DFM_ERR_ARGUMENT;
    uint16_t node = DFM_LIST_INITDATA;
    DfmDirInfo* list = nullptr;
    uint32_t r = find_object(object->drive, object->folder, object->object, &node, nullptr, &list);
    if (r != DFM_ERR_OK) return r;
    // The saved play object is in no list yet: its folder is to be read first.
    if (node == DFM_LIST_INITDATA) return DFM_ERR_NOTINIT_DIR;
    dfm_DpofRemoveJob(object->drive, key_of(object->folder, object->object));
    // Lowers the object counts only. The file counts are lowered separately through
    // DFM_DirDeleteExObjectCount.
    remove_from_folder(object->drive, *dfm_DirEntry(object->drive, object->folder), *list, object->folder,
                       object->object, node);
    return DFM_ERR_OK;
}

uint32_t DFM_ObjCancelLastObject(const DfmObjectId* object) {
    if (object == nullptr || !dfm_CheckDrive(object->drive)) return DFM_ERR_ARGUMENT;
    DfmMediaInfo& mi = media(object->drive);
    DfmLastObj& last = mi.lastObjData;
    uint32_t id = key_of(object->folder, object->object);
    if (dfm_totalnextCnt == 0) return DFM_ERR_SYSTEM;
    // Only the newest reservation has a stored serial number and time zone to return to; this
    // decides which of the two ways below applies.
    bool newest = dfm_IsLastObj(&last, id);
    uint16_t node = DFM_LIST_INITDATA;
    DfmObjInfo* info = nullptr;
    DfmDirInfo* list = nullptr;
    uint32_t r = find_object(object->drive, object->folder, object->object, &node, &info, &list);
    if (r == DFM_ERR_OK && node == DFM_LIST_INITDATA) return DFM_ERR_SYSTEM;  // the saved play object
    if (!newest) {
        // An earlier reservation of a burst: dropped, its number left as a gap; the newest
        // one stays the one that can give its number back.
        if (r != DFM_ERR_OK || info->state != DFM_OBJSTATE_MEM) return DFM_ERR_SYSTEM;
    } else if (r != DFM_ERR_OK) {
        // The newest reservation is gone from the lists, so its undo data would refer to nothing.
        dfm_ClearLastObj(&last);
        return r;
    } else if (info->state != DFM_OBJSTATE_MEM) {
        // A file has been written already; the object is no longer a reservation and stays.
        return DFM_ERR_SYSTEM;
    }
    DfmDirInfo& d = *dfm_DirEntry(object->drive, object->folder);
    remove_from_folder(object->drive, d, *list, object->folder, object->object, node);
    --dfm_totalnextCnt;
    // A folder made for these shots only goes with them.
    if (d.status == DFM_DIRSTATE_MEM && d.totalObjCnt == 0) forget_folder(object->drive, object->folder);
    // By now the folder's highest number has been lowered as well, so the next shot gets the same
    // number again.
    if (newest) dfm_RestoreLastObj(&last, id);
    return DFM_ERR_OK;
}

// Succeeds with folder 0 when the highest regular folder does not suit today's suffix or there is
// none; 0 then makes the plan open a new folder.
uint32_t DFM_DirGetRecCurrent(uint8_t drive, const DfmDate* today, uint16_t* folder) {
    if (!dfm_CheckDrive(drive) || folder == nullptr) return DFM_ERR_ARGUMENT;
    const DfmMediaInfo& mi = media(drive);
    *folder = 0;
    const DfmDirInfo* d = dfm_DirEntry(drive, mi.maxFolderNo);
    if (mi.dcimStatus != 0 && mi.totalDirNum > 0 && d != nullptr && suffix_fits_today(*d, today)) {
        *folder = mi.maxFolderNo;
    }
    return DFM_ERR_OK;
}

uint32_t DFM_MediaGetRecordableCount(const DfmFolderId* folder, const DfmDate* date, uint32_t* count) {
    if (folder == nullptr || count == nullptr || !dfm_CheckDrive(folder->drive)) return DFM_ERR_ARGUMENT;
    const DfmMediaInfo& mi = media(folder->drive);
    // `base` counts the room in folder numbers still unused, `here` what the given folder can
    // still take.
    uint32_t base, here = 0;
    if (folder->folder == 0) {
        base = mi.dcimStatus == 2 ? (DFM_FOLDER_MAX - mi.exMaxFolderNo) * uint32_t(DFM_FOLDER_OBJ_MAX)
                                  : DFM_FOLDER_COUNT * uint32_t(DFM_FOLDER_OBJ_MAX);
    } else {
        const DfmDirInfo* d = dfm_DirEntry(folder->drive, folder->folder);
        if (d == nullptr) return DFM_ERR_ARGUMENT;
        if (d->status == 0 || (d->status & DFM_DIRSTATE_IRREGULAR) != 0) return DFM_ERR_NOT_DIR;
        base = (DFM_FOLDER_MAX - mi.maxFolderNo) * uint32_t(DFM_FOLDER_OBJ_MAX);
        if (suffix_fits_today(*d, date)) {
            // Room is limited by objects and by numbers, whichever ends first. With 9990 as the
            // highest number only 9 numbers are left, however few objects the folder holds.
            uint32_t used = d->exObjNo;
            if (serial_mode()) {
                uint16_t serial = file_backup_GetSerialNo();
                if (serial > used) used = serial;
            }
            uint32_t room = d->totalObjCnt < DFM_FOLDER_OBJ_MAX ? DFM_FOLDER_OBJ_MAX - d->totalObjCnt : 0;
            uint32_t numbers = used < DFM_OBJECT_MAX ? DFM_OBJECT_MAX - used : 0;
            here = room < numbers ? room : numbers;
        }
    }
    // A movie count that cannot be had (no number left) is 0.
    uint32_t movie = 0;
    // The result can't exceed what the movie side allows, since each folder number is shared with
    // a movie folder.
    DFM_MovGetRecordableCount(folder->drive, date, &movie);
    uint32_t total = base + here;
    *count = movie < total ? movie : total;
    return DFM_ERR_OK;
}

// ---- queries ---------------------------------------------------------------------------------------

uint32_t DFM_GetDirCount(uint8_t drive, uint16_t* count) {
    if (!dfm_CheckDrive(drive) || count == nullptr) return DFM_ERR_ARGUMENT;
    *count = media(drive).totalDirNum;
    return DFM_ERR_OK;
}

uint32_t DFM_GetObjCount(uint8_t drive, uint32_t* count) {
    if (!dfm_CheckDrive(drive) || count == nullptr) return DFM_ERR_ARGUMENT;
    *count = media(drive).totalObjNum;
    return DFM_ERR_OK;
}

// Counts files, where DFM_GetObjCount counts objects: a shot stored as JPG and QRW is 2 here and 1
// there.
uint32_t DFM_GetExObjCount(uint8_t drive, uint32_t* count) {
    if (!dfm_CheckDrive(drive) || count == nullptr) return DFM_ERR_ARGUMENT;
    *count = media(drive).exTotalObjNum;
    return DFM_ERR_OK;
}

// Covers regular folders only; both values are 0 when there is none.
uint32_t DFM_GetFolderMinMaxNumber(uint8_t drive, uint16_t* min, uint16_t* max) {
    if (!dfm_CheckDrive(drive) || min == nullptr || max == nullptr) return DFM_ERR_ARGUMENT;
    *min = media(drive).minFolderNo;
    *max = media(drive).maxFolderNo;
    return DFM_ERR_OK;
}

// An absent folder is no error here but status 0. An irregular one also reads 0, as its status has
// neither the card nor the memory bit.
uint32_t DFM_DirGetDirStatus(const DfmFolderId* folder, uint16_t* status) {
    if (folder == nullptr || status == nullptr) return DFM_ERR_ARGUMENT;
    const DfmDirInfo* d = dfm_DirEntry(folder->drive, folder->folder);
    if (d == nullptr) return DFM_ERR_ARGUMENT;
    *status = (d->status & DFM_DIRSTATE_MEDIA) != 0 ? 2 : (d->status & DFM_DIRSTATE_MEM) != 0 ? 1 : 0;
    return DFM_ERR_OK;
}

// Works for a folder whose list was given up too, since the count is kept then.
uint32_t DFM_DirGetObjectCount(const DfmFolderId* folder, uint16_t* count) {
    if (folder == nullptr || count == nullptr) return DFM_ERR_ARGUMENT;
    const DfmDirInfo* d = dfm_DirEntry(folder->drive, folder->folder);
    if (d == nullptr) return DFM_ERR_ARGUMENT;
    *count = d->totalObjCnt;
    return DFM_ERR_OK;
}

uint32_t DFM_DirGetObjectMinMaxNumber(const DfmFolderId* folder, uint16_t* min, uint16_t* max) {
    if (folder == nullptr || min == nullptr || max == nullptr) return DFM_ERR_ARGUMENT;
    const DfmDirInfo* d = dfm_DirEntry(folder->drive, folder->folder);
    if (d == nullptr) return DFM_ERR_ARGUMENT;
    if (d->status == 0) return DFM_ERR_NOT_DIR;
    if ((d->status & DFM_DIRSTATE_NO_INIT) != 0) return DFM_ERR_NOTINIT_DIR;
    *min = *max = 0;
    // The list is in key order, so its ends are the lowest and highest numbers; an empty folder
    // gives 0 for both.
    if (d->objListHead != DFM_LIST_INITDATA) {
        *min = dfm_GetObjNo(dfm_objListInfo[d->objListHead].key);
        *max = dfm_GetObjNo(dfm_objListInfo[d->objListTail].key);
    }
    return DFM_ERR_OK;
}

uint32_t DFM_DirGetDirPath(const DfmFolderId* folder, char* path) {
    if (folder == nullptr || path == nullptr) return DFM_ERR_ARGUMENT;
    const DfmDirInfo* d = dfm_DirEntry(folder->drive, folder->folder);
    if (d == nullptr) return DFM_ERR_ARGUMENT;
    if (d->status == 0) return DFM_ERR_NOT_DIR;
    dfm_MakeFolderPath(folder->drive, folder->folder, d->suffix, 0, path);
    return DFM_ERR_OK;
}

namespace {
// Common body of the getters below. `out` is written only on success, and the saved play object is
// answered as well.
template <typename T, typename F>
uint32_t object_field(const DfmObjectId* object, T* out, F field) {
    if (object == nullptr || out == nullptr) return DFM_ERR_ARGUMENT;
    DfmObjInfo* info = nullptr;
    uint32_t r = find_object(object->drive, object->folder, object->object, nullptr, &info);
    if (r == DFM_ERR_OK) *out = field(*info);
    return r;
}
}  // namespace

uint32_t DFM_ObjGetObjectType(const DfmObjectId* o, uint16_t* type) {
    return object_field(o, type, [](const DfmObjInfo& i) { return i.type; });
}
uint32_t DFM_ObjGetObjectStatus(const DfmObjectId* o, uint8_t* state) {
    return object_field(o, state, [](const DfmObjInfo& i) { return i.state; });
}
uint32_t DFM_ObjGetObjectProtect(const DfmObjectId* o, uint8_t* protect) {
    return object_field(o, protect, [](const DfmObjInfo& i) { return i.protect; });
}
uint32_t DFM_ObjGetFileSize(const DfmObjectId* o, uint32_t* size) {
    return object_field(o, size, [](const DfmObjInfo& i) { return i.size; });
}

uint32_t DFM_ObjGetObjectIndex(const DfmObjectId* object, uint16_t* index) {
    if (object == nullptr || index == nullptr) return DFM_ERR_ARGUMENT;
    uint16_t node = DFM_LIST_INITDATA;
    DfmDirInfo* list = nullptr;
    uint32_t r = find_object(object->drive, object->folder, object->object, &node, nullptr, &list);
    if (r != DFM_ERR_OK) return r;
    if (node == DFM_LIST_INITDATA) {
        *index = dfm_CurrentInfo[object->drive].playIndex;  // the saved play object
        return DFM_ERR_OK;
    }
    // Reservations kept aside count after the objects the folder had when it was saved.
    uint16_t base = list == &dfm_recDirInfo ? dfm_CurrentInfo[object->drive].recBase : 0;
    uint16_t n = list->objListHead;
    for (uint16_t i = 1; i <= list->totalObjCnt; ++i, n = dfm_objListInfo[n].next) {
        if (n == node) {
            *index = static_cast<uint16_t>(base + i);
            return DFM_ERR_OK;
        }
    }
    return DFM_ERR_NOT_OBJNO;
}

uint32_t DFM_GetObjectIndex(const DfmObjectId* object, uint32_t* index) {
    if (object == nullptr || index == nullptr) return DFM_ERR_ARGUMENT;
    uint16_t within = 0;
    uint32_t r = DFM_ObjGetObjectIndex(object, &within);
    if (r != DFM_ERR_OK) return r;
    uint32_t before = 0;
    // Folders whose lists were given up still count, as their totals are kept. With 12 objects in
    // 100 and none in 101, the third object of 102 has index 15.
    for (uint16_t f = DFM_FOLDER_MIN; f < object->folder; ++f) before += dfm_DirEntry(object->drive, f)->totalObjCnt;
    *index = before + within;
    return DFM_ERR_OK;
}

uint32_t DFM_GetFolderIndex(const DfmFolderId* folder, uint16_t* index) {
    if (folder == nullptr || index == nullptr || dfm_DirEntry(folder->drive, folder->folder) == nullptr) {
        return DFM_ERR_ARGUMENT;
    }
    // Counts from 1 over regular folders on the card. A folder that is only in memory is not
    // counted, so it gets the position of the one before it.
    uint16_t n = 0;
    for (uint16_t f = DFM_FOLDER_MIN; f <= folder->folder; ++f) {
        uint8_t s = dfm_DirEntry(folder->drive, f)->status;
        if ((s & DFM_DIRSTATE_MEDIA) != 0 && (s & DFM_DIRSTATE_IRREGULAR) == 0) ++n;
    }
    *index = n;
    return DFM_ERR_OK;
}

uint32_t DFM_ObjGetObjectFileName(const DfmObjectId* object, uint16_t kind, char* name) {
    if (object == nullptr || name == nullptr) return DFM_ERR_ARGUMENT;
    DfmObjInfo* info = nullptr;
    uint32_t r = find_object(object->drive, object->folder, object->object, nullptr, &info);
    if (r != DFM_ERR_OK) return r;
    // `kind` picks the extension only; whether the object has such a file is not checked. The
    // prefix is the one stored with the object, so files named by another camera keep theirs.
    dfm_MakeObjName(object->object, dfm_CtrlInfo.objectForm, kind, info->prefix, name);
    return DFM_ERR_OK;
}

uint32_t DFM_ObjGetObjectPath(const DfmObjectId* object, uint16_t kind, char* path) {
    char name[16];
    uint32_t r = DFM_ObjGetObjectFileName(object, kind, name);
    // The lookup has checked object and folder by now, so the entry below can be used without a
    // null test.
    if (r != DFM_ERR_OK || path == nullptr) return r != DFM_ERR_OK ? r : DFM_ERR_ARGUMENT;
    const DfmDirInfo& d = *dfm_DirEntry(object->drive, object->folder);
    dfm_MakeFolderPath(object->drive, object->folder, d.suffix, 1, path);
    std::strcat(path, name);
    return DFM_ERR_OK;
}

// ---- media records ------------------------------------------------------------------------------

void dfm_ResetDirEntries(DfmDirInfo* entries, uint16_t count) {
    for (uint16_t i = 0; i < count; ++i) {
        DfmDirInfo& d = entries[i];
        // Nodes are not returned to the pool and the folder's date stays; the caller has to deal
        // with the pool itself.
        d.totalObjCnt = d.extotalObjCnt = d.exObjNo = 0;
        d.objListHead = d.objListTail = DFM_LIST_INITDATA;
        std::memset(d.suffix, 0, sizeof(d.suffix));
        d.status = 0;
    }
}

void dfm_ClearDirMarks(DfmDirInfo* entries, uint16_t count) {
    for (uint16_t i = 0; i < count; ++i) entries[i].status = static_cast<uint8_t>(entries[i].status & ~0x30);
}

void dfm_ResetMediaInfo(DfmMediaInfo* info) {
    // The pointer to the folder table is set up only once and has to outlive the reset.
    DfmDirInfo* dirs = info->dirInfo;
    *info = DfmMediaInfo{};
    info->dirInfo = dirs;
}

void dfm_ClearLastObj(DfmLastObj* last) { *last = DfmLastObj{}; }

// One level of undo: each new reservation overwrites the record of the one before.
void dfm_SetLastObj(DfmLastObj* last, uint32_t prev_serial, uint32_t prev_time_zone, uint32_t time_zone,
                    uint32_t object_id) {
    *last = {1, object_id, time_zone, prev_serial, prev_time_zone};
}

bool dfm_IsLastObj(const DfmLastObj* last, uint32_t object_id) {
    // A time zone changed since the reservation makes the record invalid, so a late cancel does
    // not bring back an old zone.
    return last->validFlag == 1 && last->lastTimeZone == time_zone_now() && last->lastObjectID == object_id;
}

void dfm_RestoreLastObj(DfmLastObj* last, uint32_t object_id) {
    if (!dfm_IsLastObj(last, object_id)) return;
    if (last->prevTimeZone != last->lastTimeZone) dfm_timeZone = static_cast<uint8_t>(last->prevTimeZone);
    file_backup_SetSerialNo(static_cast<uint16_t>(last->prevSerialNo));
    // Cleared after use, so the same reservation can't be undone twice.
    dfm_ClearLastObj(last);
}

// ---- folder operations ------------------------------------------------------------------------

namespace {

// The objects of a folder's list, in key order: f(key, record).
template <typename F>
void each_object(const DfmDirInfo& d, F f) {
    // Bounded by the count as well as by the end mark. `f` must not delete the node it is given,
    // because the next index is read from it afterwards.
    uint16_t n = d.objListHead;
    for (uint16_t i = 0; i < d.totalObjCnt && n != DFM_LIST_INITDATA; ++i, n = dfm_objListInfo[n].next) {
        f(dfm_objListInfo[n].key, *static_cast<DfmObjInfo*>(dfm_objListInfo[n].data));
    }
}

bool any_protected(const DfmDirInfo& d) {
    // A folder not yet scanned has no list to look through and answers false.
    if ((d.status & DFM_DIRSTATE_NO_INIT) != 0) return false;
    bool found = false;
    each_object(d, [&](uint32_t, const DfmObjInfo& info) { found = found || info.protect != 0; });
    return found;
}

// The print-order jobs of objects that are gone or unprotected go; the list (and the
// reservations kept aside for the folder) goes back to the pool; the folder is scanned
// again when next used.
void release_folder(uint8_t drive, uint16_t folder, DfmDirInfo& d) {
    dfm_DpofRemoveFolderJobs(drive, folder);
    if (keeps_aside(drive, folder, d) && dfm_recDirInfo.objListHead != DFM_LIST_INITDATA) {
        dfm_KeyListReleaseChain(&dfm_objHeader, dfm_recDirInfo.objListHead, dfm_recDirInfo.objListTail);
        // Subtracts the count of the list kept aside, not the folder's, which also includes
        // objects that hold no node. The folder's own head is empty in this case, so release_list
        // subtracts nothing more.
        dfm_objHeader.used = static_cast<uint16_t>(dfm_objHeader.used - dfm_recDirInfo.totalObjCnt);
        dfm_recDirInfo = DfmDirInfo{};
        dfm_recDirInfo.objListHead = dfm_recDirInfo.objListTail = DFM_LIST_INITDATA;
    }
    release_list(d);
}

// A folder that DFM_DirGetDirInfo walks over: in memory or on the card, and regular.
bool listed_folder(const DfmDirInfo* d) {
    return d != nullptr && (d->status & (DFM_DIRSTATE_MEM | DFM_DIRSTATE_MEDIA)) != 0 &&
           (d->status & DFM_DIRSTATE_IRREGULAR) == 0;
}

// The next such folder, wrapping between 999 and 100 (the start itself after a full turn).
uint16_t next_listed(uint8_t drive, uint16_t from, bool forward) {
    // The loop makes 900 steps, one full turn, so a single listed folder finds itself again. With
    // 100 and 103 listed, forward from 103 gives 100.
    uint16_t f = from;
    for (uint16_t i = 0; i < DFM_FOLDER_COUNT; ++i) {
        if (forward) f = f == DFM_FOLDER_MAX ? DFM_FOLDER_MIN : static_cast<uint16_t>(f + 1);
        else f = f == DFM_FOLDER_MIN ? DFM_FOLDER_MAX : static_cast<uint16_t>(f - 1);
        if (listed_folder(dfm_DirEntry(drive, f))) return f;
    }
    return from;
}

DfmDirInfo* known_folder(const DfmFolderId* folder) {
    return folder != nullptr ? dfm_DirEntry(folder->drive, folder->folder) : nullptr;
}

}  // namespace

uint32_t DFM_DirReleaseAllObject(const DfmFolderId* folder) {
    DfmDirInfo* d = known_folder(folder);
    if (d == nullptr) return DFM_ERR_ARGUMENT;
    if (d->status == DFM_DIRSTATE_NONE) return DFM_ERR_NOT_DIR;
    // Folder, status and counts remain known; only the list goes, and the next use builds it again
    // from the card.
    release_folder(folder->drive, folder->folder, *d);
    return DFM_ERR_OK;
}

uint32_t DFM_DirDeleteDir(const DfmFolderId* folder) {
    DfmDirInfo* d = known_folder(folder);
    if (d == nullptr) return DFM_ERR_ARGUMENT;
    if (d->status == DFM_DIRSTATE_NONE) return DFM_ERR_NOT_DIR;
    uint8_t drive = folder->drive;
    DfmMediaInfo& mi = media(drive);
    // Must be asked before the list goes: afterwards no record is left to show a protected file.
    bool kept = any_protected(*d);
    release_folder(drive, folder->folder, *d);
    // With a protected object the folder itself stays on the books, marked for a new scan that
    // will find what is left in it.
    if (!kept) {
        // An irregular folder was taken out of the folder count when its double was found, so it
        // must not be subtracted again.
        bool counted = (d->status & DFM_DIRSTATE_IRREGULAR) == 0;
        d->status = DFM_DIRSTATE_NONE;
        std::memset(d->suffix, 0, sizeof(d->suffix));
        dfm_ClearBit(dfm_movDirMemFlagTbl, folder->folder - DFM_FOLDER_MIN);
        if (counted && mi.totalDirNum > 0) --mi.totalDirNum;
    }
    recompute_folder_range(drive);
    // Uses the counts that release_folder left in place, so it has to run before they are zeroed.
    // The totals stop at 0 instead of wrapping.
    mi.totalObjNum = mi.totalObjNum >= d->totalObjCnt ? mi.totalObjNum - d->totalObjCnt : 0;
    mi.exTotalObjNum = mi.exTotalObjNum >= d->extotalObjCnt ? mi.exTotalObjNum - d->extotalObjCnt : 0;
    // Zero is also the right starting point for a folder that stays: its next scan adds only the
    // difference, which is then all that survived.
    d->totalObjCnt = d->extotalObjCnt = d->exObjNo = 0;
    d->objListHead = d->objListTail = DFM_LIST_INITDATA;
    return DFM_ERR_OK;
}

uint32_t DFM_DirGetDirInfo(const DfmDirInfoParam* param, DfmFolderId* out, uint16_t* delivered) {
    if (param == nullptr || out == nullptr || delivered == nullptr) return DFM_ERR_ARGUMENT;
    const DfmDirInfo* start = dfm_DirEntry(param->drive, param->folder);
    if (start == nullptr) return DFM_ERR_ARGUMENT;
    *delivered = 0;
    if (!listed_folder(start)) {
        // Even on this error the requested folder is handed back as the single entry, and callers
        // get both the code and a result.
        out[0] = {param->folder, param->drive};
        *delivered = 1;
        return DFM_ERR_NOT_DIR;
    }
    uint16_t f = param->folder;
    bool forward = param->step >= 0;
    uint32_t moves = forward ? uint32_t(param->step) : uint32_t(-int32_t(param->step));
    // With folders 100, 101 and 105 listed, a start at 101, step 1 and count 5 deliver 105, 100
    // and 101.
    for (uint32_t i = 0; i < moves; ++i) f = next_listed(param->drive, f, forward);
    uint16_t first = f;
    for (uint16_t n = 0; n < param->count; ++n) {
        if (n > 0) {
            f = next_listed(param->drive, f, true);
            // Stops after one full turn, so no folder is delivered twice and `delivered` may be
            // less than `count`.
            if (f == first) break;
        }
        out[n] = {f, param->drive};
        *delivered = static_cast<uint16_t>(n + 1);
    }
    return DFM_ERR_OK;
}

uint32_t DFM_DirGetDirName(const DfmFolderId* folder, char* name) {
    const DfmDirInfo* d = known_folder(folder);
    if (d == nullptr || name == nullptr) return DFM_ERR_ARGUMENT;
    if (d->status == DFM_DIRSTATE_NONE) return DFM_ERR_NOT_DIR;
    dfm_MakeFolderName(folder->folder, d->suffix, name);
    return DFM_ERR_OK;
}

uint32_t DFM_DirCreationDate(const DfmFolderId* folder, DfmDateTime* date) {
    const DfmDirInfo* d = known_folder(folder);
    if (d == nullptr || date == nullptr) return DFM_ERR_ARGUMENT;
    // Only a date is kept for a folder, so the time in the result is zero.
    if ((d->status & (DFM_DIRSTATE_MEM | DFM_DIRSTATE_MEDIA)) == 0) return DFM_ERR_NOT_DIR;
    *date = DfmDateTime{d->year, d->month, d->day, 0, 0, 0};
    return DFM_ERR_OK;
}

uint32_t DFM_DirGetDirRegular(const DfmFolderId* folder, uint32_t* irregular) {
    const DfmDirInfo* d = known_folder(folder);
    if (d == nullptr || irregular == nullptr) return DFM_ERR_ARGUMENT;
    *irregular = (d->status & DFM_DIRSTATE_IRREGULAR) != 0 ? 1 : 0;
    return DFM_ERR_OK;
}

uint32_t DFM_DirGetExObjectCount(const DfmFolderId* folder, uint16_t* count) {
    const DfmDirInfo* d = known_folder(folder);
    if (d == nullptr || count == nullptr) return DFM_ERR_ARGUMENT;
    *count = d->extotalObjCnt;
    return DFM_ERR_OK;
}

uint32_t DFM_DirDeleteExObjectCount(const DfmFolderId* folder, uint16_t count) {
    DfmDirInfo* d = known_folder(folder);
    if (d == nullptr) return DFM_ERR_ARGUMENT;
    DfmMediaInfo& mi = media(folder->drive);
    // Lowers the folder's and the drive's file counts together, each stopping at 0 on its own.
    d->extotalObjCnt = static_cast<uint16_t>(d->extotalObjCnt >= count ? d->extotalObjCnt - count : 0);
    mi.exTotalObjNum = mi.exTotalObjNum >= count ? mi.exTotalObjNum - count : 0;
    return DFM_ERR_OK;
}

uint32_t DFM_DirGetObjectMinMaxNumberForUSB(const DfmFolderId* folder, uint16_t* min, uint16_t* max) {
    if (folder == nullptr || min == nullptr || max == nullptr || !dfm_CheckDrive(folder->drive)) {
        return DFM_ERR_ARGUMENT;
    }
    // Makes the lists of the saved play and recording folders first, so that these two can answer;
    // another folder not yet scanned still reports NOTINIT.
    dfm_MakeCurrentEntry(folder->drive, dfm_NextOperationId());
    return DFM_DirGetObjectMinMaxNumber(folder, min, max);
}

uint32_t DFM_GetObjectNextCount(uint8_t drive, uint16_t* count) {
    if (!dfm_CheckDrive(drive) || count == nullptr) return DFM_ERR_ARGUMENT;
    *count = dfm_totalnextCnt;
    return DFM_ERR_OK;
}

uint32_t DFM_SetDcimFolderStatus(uint8_t drive) {
    if (!dfm_CheckDrive(drive)) return DFM_ERR_ARGUMENT;
    // 2 is the value the start scan stores when it finds the directory, so later code sees no
    // difference between a found and a newly made folder.
    media(drive).dcimStatus = 2;
    dfm_CardSetDriveInfo(drive, FMGR_DCF_DCIM, 2, 0, 0);
    return DFM_ERR_OK;
}

uint32_t DFM_SetMiscFolderStatus(uint8_t drive) {
    if (!dfm_CheckDrive(drive)) return DFM_ERR_ARGUMENT;
    media(drive).miscStatus = 2;
    dfm_CardSetDriveInfo(drive, FMGR_DCF_MISC, 0, 2, 0);
    return DFM_ERR_OK;
}

uint32_t DFM_GetDcimFolderStatus(uint8_t drive, uint8_t* status) {
    if (!dfm_CheckDrive(drive) || status == nullptr) return DFM_ERR_ARGUMENT;
    *status = media(drive).dcimStatus;
    return DFM_ERR_OK;
}

uint32_t DFM_GetMiscFolderStatus(uint8_t drive, uint8_t* status) {
    if (!dfm_CheckDrive(drive) || status == nullptr) return DFM_ERR_ARGUMENT;
    *status = media(drive).miscStatus;
    return DFM_ERR_OK;
}

uint32_t DFM_GetDcimFolderPath(uint8_t drive, char* path) {
    if (!dfm_CheckDrive(drive) || path == nullptr) return DFM_ERR_ARGUMENT;
    // The caller's buffer must hold at least these 8 bytes, which are cleared before the path is
    // written.
    std::memset(path, 0, 8);
    dfm_MakeDcimPath(drive, path);
    return DFM_ERR_OK;
}

uint32_t DFM_GetMiscFolderPath(uint8_t drive, char* path) {
    if (!dfm_CheckDrive(drive) || path == nullptr) return DFM_ERR_ARGUMENT;
    std::memset(path, 0, 8);
    dfm_MakeMiscPath(drive, path);
    return DFM_ERR_OK;
}

uint32_t DFM_GetMpRootFolderPath(uint8_t drive, char* path) {
    if (!dfm_CheckDrive(drive) || path == nullptr) return DFM_ERR_ARGUMENT;
    // The movie root needs 11 bytes in the caller's buffer.
    std::memset(path, 0, 11);
    dfm_MakeMovieRootPath(drive, path);
    return DFM_ERR_OK;
}

// ---- object operations -------------------------------------------------------------------------

uint32_t DFM_ObjSetObjectProtect(const DfmProtectParam* param) {
    if (param == nullptr) return DFM_ERR_ARGUMENT;
    DfmDirInfo* d = dfm_DirEntry(param->drive, param->folder);
    if (d == nullptr || param->mode > 1) return DFM_ERR_ARGUMENT;
    if (d->status == DFM_DIRSTATE_NONE) return DFM_ERR_NOT_DIR;
    // A folder still to be scanned reads its files' attributes from the card then.
    if ((d->status & DFM_DIRSTATE_NO_INIT) != 0) return DFM_ERR_OK;
    // Mode 1 sets every listed object of the folder, mode 0 a single one. Only the records change
    // here; the files' attributes on the card are not touched.
    if (param->mode == 1) {
        uint16_t n = d->objListHead;
        for (uint16_t i = 0; i < d->totalObjCnt && n != DFM_LIST_INITDATA; ++i, n = dfm_objListInfo[n].next) {
            static_cast<DfmObjInfo*>(dfm_objListInfo[n].data)->protect = param->protect;
        }
        return DFM_ERR_OK;
    }
    DfmObjInfo* info = nullptr;
    uint32_t r = find_object(param->drive, param->folder, param->object, nullptr, &info);
    if (r == DFM_ERR_OK) info->protect = param->protect;
    return r;
}

uint32_t DFM_ObjGetObjectCurrentNext(const DfmObjectId* object, uint8_t direction, DfmObjectId* out) {
    if (object == nullptr || out == nullptr) return DFM_ERR_ARGUMENT;
    const DfmDirInfo* d = dfm_DirEntry(object->drive, object->folder);
    if (d == nullptr) return DFM_ERR_ARGUMENT;
    if (d->status == DFM_DIRSTATE_NONE) return DFM_ERR_NOT_DIR;
    if ((d->status & DFM_DIRSTATE_NO_INIT) != 0) return DFM_ERR_NOTINIT_DIR;
    uint16_t found = 0;
    each_object(*d, [&](uint32_t key, const DfmObjInfo&) {
        uint16_t n = dfm_GetObjNo(key);
        // The given number itself counts as a match in both directions. From 3, 5 and 9, object 6
        // gives 9 for direction 1 and 5 otherwise; 10 with direction 1 gives 0, still with an OK
        // result.
        if (direction == 1) {
            if (n >= object->object && found == 0) found = n;
        } else if (n <= object->object) {
            found = n;
        }
    });
    *out = {object->folder, found, object->drive};
    return DFM_ERR_OK;
}

// ---- the internals the scans use ---------------------------------------------------------------------

const DfmListNode* dfm_ObjNodes() { return dfm_objListInfo; }

// The record is the live one, so it is good only until the folder's list is released or given up.
// `aside` is left unwritten when nothing is found.
const DfmObjInfo* dfm_FindObjectInfo(uint8_t drive, uint16_t folder, uint16_t object, bool* aside) {
    DfmObjInfo* info = nullptr;
    DfmDirInfo* list = nullptr;
    if (find_object(drive, folder, object, nullptr, &info, &list) != DFM_ERR_OK) return nullptr;
    if (aside != nullptr) *aside = list == &dfm_recDirInfo;
    return info;
}

// For code that walks a folder's list directly: while reservations are kept aside, the folder's
// own head is empty and the other entry has to be walked.
DfmDirInfo* dfm_ObjListOwner(uint8_t drive, uint16_t folder) {
    DfmDirInfo* d = dfm_DirEntry(drive, folder);
    if (d == nullptr) return nullptr;
    return keeps_aside(drive, folder, *d) ? &dfm_recDirInfo : d;
}

// Shared working memory: dfm_FolderScanBegin wipes it, so contents do not survive the next folder
// scan.
DfmObjInfo* dfm_ScanTable() { return s_scan; }

void dfm_ScanTableClear() { std::memset(s_scan, 0, sizeof(s_scan)); }

void dfm_FolderScanAbort(uint8_t drive, uint16_t folder, uint16_t objects, uint16_t files, uint16_t highest) {
    DfmDirInfo* d = dfm_DirEntry(drive, folder);
    if (d == nullptr) return;
    if (d->objListHead != DFM_LIST_INITDATA) {
        dfm_KeyListReleaseChain(&dfm_objHeader, d->objListHead, d->objListTail);
        // Takes off the length of the partly built list, so it must run before the saved count is
        // put back below.
        dfm_objHeader.used = static_cast<uint16_t>(dfm_objHeader.used - d->totalObjCnt);
    }
    d->objListHead = d->objListTail = DFM_LIST_INITDATA;
    d->totalObjCnt = objects;
    d->extotalObjCnt = files;
    d->exObjNo = highest;
    // The restored counts describe a list that no longer exists; this mark makes the next use scan
    // the folder again.
    d->status |= DFM_DIRSTATE_NO_INIT;
    dfm_ScanTableClear();
}
