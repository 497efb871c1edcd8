// The menu's folder models: a new folder (states 525-527), the folder choice (state 531 and
// layer 2 of SELECT_FOLDER) and the folder-name form (states 550-552). The file server's
// completion callbacks run in its task: they store the result and post an application event
// (and the folder assignment's also signals the one waiter of layer 2).
#include <atomic>
#include <cstring>
#include <mutex>

#include "app/core/app/app.h"
#include "app/core/app_log.h"
#include "app/evnt/evnt_mgr.h"
#include "app/stg/stg.h"
#include "app/ui/dlg.h"
#include "app/ui/menu/menu.h"
#include "app/ui/menu/menu_internal.h"
#include "app/ui/menu/menu_common.h"
#include "app/ui/menu/menu_listener.h"
#include "fs/file_ctrl/file_ctrl.h"
#include "platform/sys/sys.h"

namespace {

// Runs the three folder operations of the menu against the file server. A state entry or key
// handler sends a request and returns; the server's completion stores the result in `s_folders`
// and posts an application event, and a finish handler then reads that result and picks a dialog
// or the next menu event. The layer-2 folder choice differs: it blocks on a condition variable
// until the assignment is answered or a deadline passes. The spin handlers keep a window of three
// folders around the chosen position, which the text getters later turn into display strings.
constexpr uint16_t kEventFolderMade = 20;
// Posted from two places: by `assign_done` after a real assignment, and by
// `menu_FolderNameItem_FinishFolderForm` after a form change, where no assignment was requested.
constexpr uint16_t kEventFolderAssigned = 21;
constexpr uint16_t kEventFolderForm = 24;
// Item ids of the previous, current and next spin rows. `spin_update` hands them to the spin, and
// `menu_FolderNameItem_GetFolderSelectSpinItemTxt` maps an id back to its row.
constexpr int32_t kSpinIds[3] = {10001, 10002, 10003};

// One visible spin row; number 0 with an empty name is a row that has no folder.
struct SpinRow {
    uint16_t number;
    // May be filled to the last byte without a terminator, so readers have to add their own.
    char name[16];
};

// State shared by the folder models. `result` is atomic because the completions write it in the
// file server's task while the finish handlers read it; the three operations share it, so it holds
// just the latest answer.
struct Folders {
    std::atomic<uint32_t> result{0};
    int32_t available = 0;
    int32_t count = 0;
    int32_t position = 0;  // the chosen folder's index among 0..count-1
    uint16_t current = 0;  // the current folder's number
    SpinRow spin[3] = {};
    DlgFolder created{};
};
Folders s_folders;

// The completion of a folder assignment: set in the file server's task, waited on by layer 2.
sys::Mutex s_assign_lock;
sys::CondVar s_assign_cond;
// Guarded by `s_assign_lock`. It is lowered before an assignment is requested and raised by
// `assign_done`.
bool s_assign_done = false;

// An unreadable or unmounted drive counts as having 0 folders, which the callers treat as an empty
// list.
int32_t folder_count() {
    FileCtrlDriveInfo drive{};
    if (FILE_CTRL_GetDriveInfo(kMenuDrive, &drive) != FILE_CTRL_OK || drive.mount == 0) return 0;
    return drive.totalFolderNum;
}

// The folder at index i (0 the current recording folder); false when it cannot be read.
bool folder_at(int32_t i, FileCtrlFolderInfo* out) {
    return FILE_CTRL_GetImageFolderInfo(0, static_cast<int16_t>(i), out) == FILE_CTRL_OK;
}

// The result is stored before the event is posted, so the finish handler that the event triggers
// finds it in place. A null completion is recorded as `FILE_CTRL_ERR_NG`.
void make_folder_done(const void* completion) {
    const auto* done = static_cast<const FileCtrlObjectDone*>(completion);
    s_folders.result.store(done != nullptr ? done->result : FILE_CTRL_ERR_NG);
    if (done != nullptr && done->result == FILE_CTRL_OK) s_folders.available = 1;
    APP_PostEvent(kMenuSourceFile, kEventFolderMade, nullptr, 0);
}

// Serves both ways of assigning: the event drives the spin's state, and the flag with the
// broadcast wakes layer 2. The flag is raised under the lock, so a waiter cannot check it, miss
// the change and then sleep through the broadcast.
void assign_done(const void* completion) {
    const auto* done = static_cast<const FileCtrlObjectDone*>(completion);
    s_folders.result.store(done != nullptr ? done->result : FILE_CTRL_ERR_NG);
    APP_PostEvent(kMenuSourceFile, kEventFolderAssigned, nullptr, 0);
    std::lock_guard<sys::Mutex> hold(s_assign_lock);
    s_assign_done = true;
    s_assign_cond.broadcast();
}

void folder_form_done(const void* completion) {
    const auto* done = static_cast<const FileCtrlDone*>(completion);
    s_folders.result.store(done != nullptr ? done->result : FILE_CTRL_ERR_NG);
    APP_PostEvent(kMenuSourceFile, kEventFolderForm, nullptr, 0);
}

// Shared refusal for operations that may not run while recording is active.
int32_t recording_dialog() { return appTabMenu_CmnMdl_StartDlg(3586, MENU_EVENT_DLG_TIMEOUT); }

// The spin rows around the chosen position: previous, current, next (empty outside the list).
void spin_update() {
    // Rows are cleared first, so that a position outside the list or an unreadable folder leaves
    // an empty row rather than the previous folder's name.
    for (SpinRow& r : s_folders.spin) r = SpinRow{};
    appTabMenu_SpinMdl_InitItemStgData();
    // The ids must be set in the order 0, 1, 2, because the spin accepts a row only when it is the
    // next free one.
    for (int32_t row = 0; row < 3; ++row) appTabMenu_SpinMdl_SetItemStgData(row, kSpinIds[row]);
    int32_t p = s_folders.position;
    for (int32_t row = 0; row < 3; ++row) {
        // With 5 folders and position 0 the rows get indexes -1, 0 and 1, so the top row stays
        // empty. A single folder is put in the middle row, with -1 above and below it.
        int32_t i = s_folders.count == 1 ? (row == 1 ? 0 : -1) : p - 1 + row;
        FileCtrlFolderInfo folder{};
        if (i < 0 || i >= s_folders.count || !folder_at(i, &folder)) continue;
        s_folders.spin[row].number = folder.folderNo;
        std::memcpy(s_folders.spin[row].name, folder.name, sizeof folder.name);
    }
}

int32_t widen_jis(const char* name, uint16_t* out, uint32_t units) {
    return appTabMenu_CmnMdl_StringConvJisToUni(name, out, units);
}

}  // namespace

// Drops the results of earlier operations. The assignment flag is left out because both requesters
// lower it themselves before sending.
void menu_FolderModels_Clear() {
    s_folders.result.store(0);
    s_folders.available = 0;
    s_folders.count = 0;
    s_folders.position = 0;
    s_folders.current = 0;
    for (SpinRow& r : s_folders.spin) r = SpinRow{};
    s_folders.created = DlgFolder{};
}

const DlgFolder* menu_NewFolderItem_GetCreatedFolder() { return &s_folders.created; }

// Reduces the file server's folder state to 0 or 1, the form that
// `menu_SelectFolderItem_IsFolderAvailable` returns.
void menu_SelectFolderItem_RefreshFolderState() {
    s_folders.available = FILE_CTRL_GetRecFolderState() != 0 ? 1 : 0;
}
int32_t menu_SelectFolderItem_IsFolderAvailable() { return s_folders.available; }

// ---- new folder ------------------------------------------------------------------------------------

int32_t menu_NewFolderItem_ReadyStateEntry(const EvthContext*) {
    appTabMenu_CmnMdl_SetModel(525);
    if (appTabMenu_CmnMdl_IsRecActive() != 0) return recording_dialog();
    return appTabMenu_CmnMdl_Post(MENU_EVENT_CONFIRMED);
}

// Raises the server-operation status that `menu_NewFolderItem_FinishMakeImageFolder` lowers again,
// so the completion event must arrive in either case.
int32_t menu_NewFolderItem_RunningStateEntry(const EvthContext*) {
    EVNT_STAT_SetAppStatus(kMenuAppStatusServerOp, 1, "menu_NewFolderItem_StartMakeImageFolder", __LINE__);
    FileCtrlDriveReq request{kMenuDrive, make_folder_done};
    uint32_t id = 0;
    if (FILE_CTRL_MakeImageFolder(&request, &id) != FILE_CTRL_OK) {
        // A refused request gets no completion. Storing a media error and posting the same event
        // takes the normal finish path, which lowers the status and shows dialog 2819.
        s_folders.result.store(FILE_CTRL_ERR_MEDIA);
        APP_PostEvent(kMenuSourceFile, kEventFolderMade, nullptr, 0);
        return 1;
    }
    return 0;
}

// Lowers the status before looking at the result, so it is released on the error paths too. A full
// medium or exhausted numbers lead to dialog 1029, the media errors to 2819, and other results
// move on to the result state's event.
int32_t menu_NewFolderItem_FinishMakeImageFolder(const EvthContext*) {
    EVNT_STAT_SetAppStatus(kMenuAppStatusServerOp, 0, "menu_NewFolderItem_FinishMakeImageFolder", __LINE__);
    uint32_t result = s_folders.result.load();
    switch (result) {
        case FILE_CTRL_ERR_FULL:
        case FILE_CTRL_ERR_NUMBER_FULL: return appTabMenu_CmnMdl_StartDlg(1029, MENU_EVENT_DLG_TIMEOUT);
        case FILE_CTRL_ERR_MEDIA:
        case 0x1000000A:
        case 0x2000000A: return appTabMenu_CmnMdl_StartDlg(2819, MENU_EVENT_DLG_ERROR);
        default: return appTabMenu_CmnMdl_Post(MENU_EVENT_MODEL_DONE);
    }
}

int32_t menu_NewFolderItem_ResultStateEntry(const EvthContext*) {
    FileCtrlFolderInfo folder{};
    // Index 0 is the current recording folder, and that is where the new folder's number and name
    // are read from.
    if (!folder_at(0, &folder)) return 1;
    s_folders.created = DlgFolder{};
    s_folders.created.folder_number = folder.folderNo;
    // Copies no more than the smaller of the two arrays; the last byte is then forced to zero so
    // that the name is terminated even when it fills the destination.
    std::memcpy(s_folders.created.name, folder.name, sizeof folder.name < sizeof s_folders.created.name
                                                         ? sizeof folder.name
                                                         : sizeof s_folders.created.name);
    s_folders.created.name[sizeof s_folders.created.name - 1] = '\0';
    return appTabMenu_CmnMdl_StartDlg(1028, MENU_EVENT_DLG_ONE_BUTTON);
}

// ---- folder choice -------------------------------------------------------------------------------

int32_t menu_SelectFolderItem_RunningStateEntry(const EvthContext*) {
    // No model number is kept while the spin is open, unlike the ready states, which set 525 or
    // 550.
    appTabMenu_CmnMdl_SetModel(0);
    if (appTabMenu_CmnMdl_IsRecActive() != 0) return recording_dialog();
    appTabMenu_SpinMdl_Init();
    s_folders.count = folder_count();
    FileCtrlFolderInfo current{};
    // Without a readable folder there is nothing to choose from, so the menu goes back to the list
    // instead of drawing an empty spin.
    if (s_folders.count <= 0 || !folder_at(0, &current)) return appTabMenu_CmnMdl_Post(MENU_EVENT_LAYER1);
    s_folders.current = current.folderNo;
    // The current folder's place among the drive's folders.
    s_folders.position = 0;
    for (int32_t i = 0; i < s_folders.count; ++i) {
        FileCtrlFolderInfo f{};
        if (folder_at(i, &f) && f.folderNo == current.folderNo) {
            s_folders.position = i;
            break;
        }
    }
    spin_update();
    return appTabMenu_CmnMdl_DrawRequest();
}

// Moves the choice and stops at the ends: with 4 folders, position 3 and step 1 give 4, which is
// cut back to 3. The spin is rebuilt and redrawn even if the position did not change.
static int32_t select_step(int32_t step) {
    int32_t p = s_folders.position + step;
    if (p < 0) p = 0;
    if (p > s_folders.count - 1) p = s_folders.count - 1;
    // Needed for an empty list, where the upper limit is -1 and the line above would leave a
    // negative position.
    if (p < 0) p = 0;
    s_folders.position = p;
    spin_update();
    return appTabMenu_CmnMdl_DrawRequest();
}
int32_t menu_SelectFolderItem_KeyUp(const EvthContext*) { return select_step(-1); }
int32_t menu_SelectFolderItem_KeyDown(const EvthContext*) { return select_step(1); }

// Sends the assignment and returns at once; the rest follows from the event that `assign_done`
// posts. The flag is lowered before the request because the completion runs in another task and
// may come before the call returns.
int32_t menu_SelectFolderItem_RunningStateKeySet(const EvthContext*) {
    {
        std::lock_guard<sys::Mutex> hold(s_assign_lock);
        s_assign_done = false;
    }
    FileCtrlStepReq request{s_folders.position, assign_done};
    uint32_t id = 0;
    return FILE_CTRL_AssignRecFolder(&request, &id) == FILE_CTRL_OK ? 0 : 1;
}

int32_t menu_SelectFolderItem_RunningStateRecFolderAssignFinish(const EvthContext*) {
    s_folders.available = 1;
    return appTabMenu_CmnMdl_Post(MENU_EVENT_LAYER1);
}

// Answers 1 once the file server has replied in time, and 0 when recording is active, the item is
// not a dynamic one, the request is refused or the wait runs out. The server's own result stays in
// `s_folders.result`.
int32_t menu_Layer2_SelectFolder(int32_t dynamic_item) {
    if (appTabMenu_CmnMdl_IsRecActive() != 0) {
        recording_dialog();
        return 0;
    }
    const MenuItem* item = MENU_TMenuItem_GetMenuItem(dynamic_item);
    if (item == nullptr || item->kind != MENU_KIND_DYNAMIC) return 0;
    {
        std::lock_guard<sys::Mutex> hold(s_assign_lock);
        // Has to precede the request: lowered afterwards, it could wipe out an answer that had
        // already come, and the wait would run to its deadline.
        s_assign_done = false;
    }
    FileCtrlStepReq request{item->dynamicIndex, assign_done};
    uint32_t id = 0;
    if (FILE_CTRL_AssignRecFolder(&request, &id) != FILE_CTRL_OK) {
        MENU_TRACE("FILE_CTRL_AssignRecFolder Failed");
        return 0;
    }
    // The file server answers in its own task; a server that never answers must not hang
    // the application task.
    int64_t deadline = sys::monotonic_ns() + MENU_FOLDER_ASSIGN_TIMEOUT_MS * 1000000LL;
    std::lock_guard<sys::Mutex> hold(s_assign_lock);
    // If the answer came before the lock was taken, the flag is already up and there is no wait.
    // Otherwise the loop absorbs wakeups without an answer, and the second look at the flag
    // accepts an answer that lands right at the deadline.
    while (!s_assign_done) {
        if (!s_assign_cond.wait_until_monotonic(s_assign_lock, deadline) && !s_assign_done) {
            MENU_TRACE("FILE_CTRL_AssignRecFolder Failed");
            return 0;
        }
    }
    MENU_TRACE("menu_Layer2_SelectFolder Finished");
    return 1;
}

// ---- folder-name form ----------------------------------------------------------------------------

int32_t menu_FolderNameItem_ReadyStateEntry(const EvthContext*) {
    appTabMenu_CmnMdl_SetModel(550);
    if (appTabMenu_CmnMdl_IsRecActive() != 0) return recording_dialog();
    return appTabMenu_CmnMdl_Post(MENU_EVENT_CONFIRMED);
}

// Answers 0 when the form was requested, 1 on failure and 3 when the setting already has this
// value; in that last case `MENU_EVENT_MODEL_DONE` is already posted and no completion will
// follow.
int32_t menu_FolderNameItem_SetFolderForm(uint8_t value) {
    uint8_t now = 0;
    if (STG_GetValue(0, STG_PARAM_ID_FOLDER_NAME, &now) != 0) return 1;
    if (now == value) {
        appTabMenu_CmnMdl_Post(MENU_EVENT_MODEL_DONE);
        return 3;
    }
    if (value != 1 && value != 2) return 1;
    int32_t r = STG_SetValue(STG_MODE_USER, STG_PARAM_ID_FOLDER_NAME, value);
    if (r != 0 && r != 1) return 1;
    // The setting's values and the server's forms are numbered differently: value 1 becomes form
    // 1, value 2 becomes form 0.
    return menu_FolderNameItem_RequestFolderForm(value == 1 ? 1u : 0u);
}

// Also called by the reset to defaults, which requests form 1 without going through the setting.
int32_t menu_FolderNameItem_RequestFolderForm(uint32_t form) {
    FileCtrlFolderFormReq request{form, folder_form_done};
    uint32_t id = 0;
    return FILE_CTRL_SetFolderForm(&request, &id) == FILE_CTRL_OK ? 0 : 1;
}

int32_t menu_FolderNameItem_RunningStateEntry(const EvthContext*) {
    // The value to apply is the layer-2 row under the cursor; a row that is not a value item is
    // refused.
    const MenuItem* value = MENU_TMenuItem_GetMenuItem(MENU_TMenu_Layer2_GetItem(MENU_TMenu_Layer2_GetCursor()));
    if (value == nullptr || value->kind != MENU_KIND_VALUE) return 1;
    int32_t r = menu_FolderNameItem_SetFolderForm(static_cast<uint8_t>(value->value));
    // 3 counts as handled, since the event that ends the model has been posted.
    return r == 0 || r == 3 ? 0 : 1;
}

// On success the availability is read again and the assignment event is posted from here, so the
// flow continues with the same step that follows a real assignment.
int32_t menu_FolderNameItem_FinishFolderForm(const EvthContext*) {
    if (s_folders.result.load() != 0) return appTabMenu_CmnMdl_StartDlg(2819, MENU_EVENT_DLG_ERROR);
    menu_SelectFolderItem_RefreshFolderState();
    return APP_PostEvent(kMenuSourceFile, kEventFolderAssigned, nullptr, 0) == 0 ? 0 : 1;
}

int32_t menu_FolderNameItem_RecFolderAssignFinish(const EvthContext*) {
    return appTabMenu_CmnMdl_Post(MENU_EVENT_MODEL_DONE);
}

int32_t menu_FolderNameItem_ResultStateEntry(const EvthContext*) {
    appTabMenu_CmnMdl_SetModel(0);
    return appTabMenu_CmnMdl_Post(MENU_EVENT_LAYER1);
}

// If the folder cannot be read, the text becomes empty and the answer is that of the conversion.
int32_t menu_FolderNameItem_GetCurrentRecFolderNameTxt(uint16_t* out, uint32_t units) {
    FileCtrlFolderInfo folder{};
    if (!folder_at(0, &folder)) return widen_jis("", out, units);
    return widen_jis(folder.name, out, units);
}

// Id 10002, for example, finds row 1 and gives the chosen folder's name; an unknown id gives an
// empty text.
int32_t menu_FolderNameItem_GetFolderSelectSpinItemTxt(int32_t spin_id, uint16_t* out, uint32_t units) {
    for (int32_t row = 0; row < 3; ++row) {
        if (kSpinIds[row] != spin_id) continue;
        // One byte longer than the row's name and zero-filled, so a name of 16 bytes still ends in
        // a terminator.
        char name[17] = {};
        std::memcpy(name, s_folders.spin[row].name, sizeof s_folders.spin[row].name);
        return widen_jis(name, out, units);
    }
    return widen_jis("", out, units);
}
