// The playback selection: SET marks the picture shown (or under the index's cursor) for
// deleting, protecting, a print order or printing, the delete key confirms the marks, and the
// confirmation's SET runs the operation on the marked set with its progress bar. The marks
// live in a list of the file server's keyed lists (the print orders in the drive's own print
// order list, read when the selection starts). Everything here runs in tsk_app but the
// completions, which only post (the print order's read also keeps its count of copies).
#include <atomic>
#include <cstring>

#include "app/core/app/app.h"
#include "app/core/app/app_status.h"
#include "app/evnt/evnt_mgr.h"
#include "app/ui/dlg.h"
#include "app/ui/play/play.h"
#include "app/ui/play/play_family.h"
#include "app/ui/play/play_idx.h"
#include "app/ui/play/play_local.h"
#include "app/ui/play/play_sel.h"
#include "connect/prtctrl/pb_print.h"
#include "mprsrv/src/cmn/mprsrv_api.h"
#include "mprsrv/src/pbinfo/mprsrv_pbinfo.h"

namespace {

constexpr uint16_t kListMax = 100;         // marks of a delete, protect or print list
constexpr uint16_t kDpofMax = 997;         // images of a print order
constexpr uint8_t kCopiesMax = 9;
constexpr uint32_t kPrintQuantity = 151;   // setting: copies of each print
constexpr uint16_t kFileEventDpofList = 32;  // QVT_GET_DPOFLIST_FIN

struct SelList {
    DfmListHeader header;
    DfmListNode nodes[kListMax];
    uint8_t records[kListMax * 26];
};
SelList s_selList;
FileCtrlDpofList s_selDpof;
uint8_t s_selDpofLoad = 0;
std::atomic<uint16_t> s_selDpofCount{0};  // set by the print order's read (its completion)
std::atomic<uint32_t> s_selReqId{0};
uint32_t s_selCheck = 0;
uint16_t s_selDlgId = PLAY_SEL_DLG_NONE;
bool s_selRunning = false;  // an execution's progress is up
char s_selPrintDate[21] = "----:--:-- --:--:--";
struct PrintRecord {
    uint32_t flags;
    uint16_t folder, file;
};
PrintRecord s_selPrintRec{};

// The 26-byte entry of the print list.
struct PrintEntry {
    uint16_t flags;
    uint16_t folder;
    uint16_t file;
    char date[20];
};
static_assert(sizeof(PrintEntry) == 26, "print entry layout");

int32_t post_sel(const EvthContext* ctx, uint32_t event) { return ctx == nullptr ? 1 : evth_Post(ctx, event); }

bool recording() { return (EVNT_STAT_GetAppActForRec() & 1u) != 0; }

uint16_t list_count() {
    uint16_t count = 0, total = 0;
    return FILE_CTRL_GetListCnt(&s_selList.header, &count, &total) == 0 ? count : 0;
}

int32_t init_list(uint16_t kind) {
    FileCtrlInitListReq req{&s_selList.header, s_selList.nodes, s_selList.records, kListMax, kind};
    return FILE_CTRL_InitList(&req);
}

// The file server's completion of an execution (its task): only posts, with the result at
// word 2 as the progress state reads it.
void exec_done(const void* completion) {
    const auto* done = static_cast<const FileCtrlDone*>(completion);
    uint32_t result = done != nullptr ? done->result : 1;
    s_selReqId.store(0);
    const uint32_t payload[3] = {0, 0, result};
    if (APP_PostEvent(APP_SRC_FILE, kPlayFileEventImageCtrl, payload, sizeof payload) != 0) play_log_err(1, result);
}

void dpof_list_done(const void* completion) {
    const auto* done = static_cast<const FileCtrlDpofListDone*>(completion);
    uint32_t result = done != nullptr ? done->result : 1;
    if (result != 0) play_log_err(15, result);
    else if (done->list != nullptr) s_selDpofCount = static_cast<uint16_t>(done->list->count);
    const uint32_t payload[3] = {0, 0, result};
    if (APP_PostEvent(APP_SRC_FILE, kFileEventDpofList, payload, sizeof payload) != 0) play_log_err(1, result);
}

bool object_info(uint32_t object, FileCtrlObjectInfo* info) {
    const FileCtrlObjectInfo* cached = play_GetObjectInfo(object);
    if (cached != nullptr) {
        *info = *cached;
        return true;
    }
    return FILE_CTRL_GetImageObjectInfo(object, info) == 0;
}

// Whether the object can take a print order or be printed: a JPEG still.
bool printable(const FileCtrlObjectInfo& info) { return (info.kinds & 0x01u) != 0; }

uint32_t drive() { return APP_IsMountType2() ? 1u : 0u; }

bool movies_shown() {
    uint32_t kind = app_PlayMng_GetMcrState();
    return kind == PLAY_MCR_MOVIE_ONE || kind == PLAY_MCR_MOVIE_IDX;
}

// The marked movies: those in the media server's content list.
uint32_t marked_movies() {
    uint32_t total = 0, used = 0;
    return MPRSRV_GetCListItemNum(&total, &used) == 0 ? used : 0;
}

}  // namespace

// ---- error kinds and their dialogs -------------------------------------------------------------

uint32_t evth_play_select_ResultToKind(uint32_t result) {
    switch (result) {
        case 0: case 19: return 0;
        case 12: return 7;
        case 13: return 15;
        case 14: case 0x10000006: case 0x1000000a: case 0x20000006: case 0x2000000a: return 4;
        case 17: return 11;
        case 18: return 13;
        case 0x10000005: case 0x10000009: case 0x20000005: case 0x20000009: return 5;
        case 0x10000007: case 0x10000008: case 0x20000007: case 0x20000008: return 6;
        default: return 2;
    }
}

uint16_t evth_play_select_GetErrDlgId(uint32_t kind) {
    switch (kind) {
        case 3: return 261;
        case 4: return 2819;
        case 5: return 256;
        case 6: return 279;
        case 7: return 1292;
        case 8: return 3586;
        case 9: return 1283;
        case 10: return 1293;
        case 12: return 1286;
        case 13: return 1290;
        case 14: return 1024;
        case 15: return 1287;
        case 16: case 18: return 1291;
        case 17: case 19: return 2304;
        default: return PLAY_SEL_DLG_NONE;
    }
}

// ---- the mode and its lists ---------------------------------------------------------------------

int32_t evth_play_select_InitList() {
    s_selReqId.store(0);
    switch (evth_play_select_GetMode()) {
        case PLAY_SEL_DELETE: return static_cast<int32_t>(evth_play_select_ResultToKind(init_list(FILE_CTRL_LIST_DELETE)));
        case PLAY_SEL_PROTECT: return static_cast<int32_t>(evth_play_select_ResultToKind(init_list(FILE_CTRL_LIST_PROTECT)));
        case PLAY_SEL_DPOF: {
            // An empty list until the drive's print orders are read in.
            s_selDpof.header = DfmListHeader{};
            s_selDpof.count = 0;
            DfmListParam p{&s_selDpof.header, s_selDpof.nodes, FILE_CTRL_DPOF_JOBS, sizeof(DfmDpofClientJob), s_selDpof.jobs};
            s_selDpofLoad = 1;
            s_selDpofCount = 0;
            return DFM_ListCreate(&p) == DFM_ERR_OK ? 0 : 2;
        }
        case PLAY_SEL_PRINT: return static_cast<int32_t>(evth_play_select_ResultToKind(init_list(FILE_CTRL_LIST_PRINT)));
        default: return 0;
    }
}

int32_t evth_play_select_Start(uint32_t entry) {
    uint32_t mode = 0;
    switch (entry) {
        case 3: mode = PLAY_SEL_DELETE; break;
        case 4: mode = PLAY_SEL_DPOF; break;
        case 5: mode = PLAY_SEL_PROTECT; break;
        case 23: mode = PLAY_SEL_PRINT; break;
        default: return 1;
    }
    evth_play_select_SetMode(mode);
    s_selDlgId = PLAY_SEL_DLG_NONE;
    s_selRunning = false;
    if (evth_play_select_InitList() != 0) return 11;
    // The movies' marks: the media server's content list, emptied too.
    if (MPRSRV_InitCList() != 0) return 11;
    return 0;
}

uint32_t evth_play_select_GetCount(uint32_t mode) {
    switch (mode) {
        case PLAY_SEL_DELETE: case PLAY_SEL_PROTECT: case PLAY_SEL_PRINT: return list_count();
        case PLAY_SEL_DPOF: return s_selDpof.header.used;
        default: return 0;
    }
}

uint32_t evth_play_select_GetSelectedCount() {
    uint32_t kind = app_PlayMng_GetMcrState();
    if (kind >= PLAY_MCR_ONE && kind <= PLAY_MCR_ZOOM) return evth_play_select_GetCount(evth_play_select_GetMode());
    if (movies_shown()) return marked_movies();
    return 0;
}

uint8_t evth_play_select_GetDpofLoad() { return s_selDpofLoad; }
void evth_play_select_SetDpofCount(uint16_t value) { s_selDpofCount = value; }
uint16_t evth_play_select_GetDlgId() { return s_selDlgId; }
void evth_play_select_SetDlgId(uint16_t id) { s_selDlgId = id; }
uint32_t evth_play_select_GetPrintCheck() { return s_selCheck; }
uint32_t evth_play_select_GetReqId() { return s_selReqId.load(); }
bool evth_play_select_IsRunning() { return s_selRunning; }
const char* evth_play_select_GetPrintDate() { return s_selPrintDate; }
DfmListHeader* evth_play_select_GetListContext() { return &s_selList.header; }
DfmListHeader* evth_play_select_GetDpofListContext() { return &s_selDpof.header; }

int32_t selList_DpofListInit() {
    s_selDpofLoad = 0;
    FileCtrlGetDpofReq req{&s_selDpof, dpof_list_done, static_cast<uint8_t>(drive())};
    uint32_t id = 0;
    int32_t r = FILE_CTRL_GetDpofList(&req, &id);
    if (r != 0) play_log_err(1, static_cast<uint32_t>(r));
    return r;
}

// ---- marking ------------------------------------------------------------------------------------

int32_t evth_play_select_CheckPrintable(uint32_t object) {
    FileCtrlObjectInfo info{};
    if (!object_info(object, &info) || !printable(info)) s_selCheck = 17;
    else if (play_GetSlotDrawCode(object) != 0) s_selCheck = 19;
    else s_selCheck = 0;
    return static_cast<int32_t>(s_selCheck);
}

uint32_t evth_play_select_ToggleObject(uint32_t object) {
    FileCtrlObjectInfo info{};
    if (!object_info(object, &info)) return 4;
    uint32_t mode = evth_play_select_GetMode();
    switch (mode) {
        case PLAY_SEL_DELETE: {
            if (info.attr == 1) return 12;
            int32_t q = FILE_CTRL_OperateList(4, object, &s_selList.header, nullptr);
            if (q == 0) return evth_play_select_ResultToKind(FILE_CTRL_OperateList(2, object, &s_selList.header, nullptr));
            if (q != 19) return evth_play_select_ResultToKind(static_cast<uint32_t>(q));
            if (list_count() >= kListMax) return 13;
            uint32_t zero = 0;
            return evth_play_select_ResultToKind(FILE_CTRL_OperateList(1, object, &s_selList.header, &zero));
        }
        case PLAY_SEL_PROTECT: {
            int32_t q = FILE_CTRL_OperateList(4, object, &s_selList.header, nullptr);
            if (q == 0) return evth_play_select_ResultToKind(FILE_CTRL_OperateList(2, object, &s_selList.header, nullptr));
            if (q != 19) return evth_play_select_ResultToKind(static_cast<uint32_t>(q));
            if (list_count() >= kListMax) return 13;
            uint8_t value = info.attr == 1 ? 0 : 1;  // the protection the execution sets
            return evth_play_select_ResultToKind(FILE_CTRL_OperateList(1, object, &s_selList.header, &value));
        }
        case PLAY_SEL_DPOF: {
            if (recording()) return 0;
            if (!printable(info)) return 16;
            if (play_GetSlotDrawCode(object) != 0) return 18;
            DfmDpofClientJob job{};
            int32_t q = FILE_CTRL_OperateDpofList(4, &s_selDpof.header, object, &job);
            if (q == 0) {
                if (job.quantity >= kCopiesMax) {
                    return evth_play_select_ResultToKind(FILE_CTRL_OperateDpofList(2, &s_selDpof.header, object, nullptr));
                }
                ++job.quantity;
                return evth_play_select_ResultToKind(FILE_CTRL_OperateDpofList(3, &s_selDpof.header, object, &job));
            }
            if (q != 19) return evth_play_select_ResultToKind(static_cast<uint32_t>(q));
            if (s_selDpof.header.used > kDpofMax) return 13;
            // The capture date is not known here: the entry goes in without one.
            DfmDpofClientJob fresh{};
            fresh.quantity = 1;
            return evth_play_select_ResultToKind(FILE_CTRL_OperateDpofList(1, &s_selDpof.header, object, &fresh));
        }
        case PLAY_SEL_PRINT: {
            uint32_t check = static_cast<uint32_t>(evth_play_select_CheckPrintable(object));
            if (check != 0) return check;
            int32_t q = FILE_CTRL_OperateList(4, object, &s_selList.header, nullptr);
            if (q == 0) return evth_play_select_ResultToKind(FILE_CTRL_OperateList(2, object, &s_selList.header, nullptr));
            if (q != 19) return evth_play_select_ResultToKind(static_cast<uint32_t>(q));
            if (list_count() >= kListMax) return 13;
            PrintEntry entry{static_cast<uint16_t>(info.kinds), info.folderNo, info.fileNo, {}};
            std::memcpy(entry.date, s_selPrintDate, sizeof entry.date);
            uint8_t record[26];
            std::memcpy(record, &entry, sizeof record);
            return evth_play_select_ResultToKind(FILE_CTRL_OperateList(1, object, &s_selList.header, record));
        }
        default: return 2;
    }
}

int32_t evth_play_select_ToggleStill(const EvthContext* ctx) {
    play_log_in(70, "evth_play_select_ToggleStill");
    uint32_t object = 0;
    uint32_t kind = FILE_CTRL_GetCurrentObjectID(1, &object) != 0 ? 4 : evth_play_select_ToggleObject(object);
    if (kind != 0) {
        s_selDlgId = evth_play_select_GetErrDlgId(kind);
        play_SetDlgOpenKey(QVT_KEY_SET);
        return post_sel(ctx, QVT_ERROR_DIALOG_START);
    }
    app_PlayModelIdx_SetDrawKind(1);
    return post_sel(ctx, QVT_FILE_PROC_START);
}

// A movie marked in the media server's content list, or taken out of it; a movie to delete must
// not be protected, a movie to protect carries the protection it gets.
uint32_t evth_play_select_ToggleContent(uint32_t content, uint32_t permit) {
    uint32_t mode = evth_play_select_GetMode();
    if (mode != PLAY_SEL_DELETE && mode != PLAY_SEL_PROTECT) {
        play_log_err(19, mode);
        return 3;
    }
    if (mode == PLAY_SEL_DELETE && permit == 0) return 1286;
    uint32_t exists = 0;
    if (MPRSRV_SearchCList(content, &exists) != 0) return 1;
    if (exists != 0) return MPRSRV_RemoveCList(content) != 0 ? 1 : 0;
    int32_t r = MPRSRV_AddCList(content, mode == PLAY_SEL_PROTECT && permit != 0 ? 1 : 0);
    if (r == 3) return 1290;  // the list is full
    return r != 0 ? 1 : 0;
}

// SET on the movie under the movie index's cursor.
int32_t evth_play_select_ToggleMovie(const EvthContext* ctx) {
    play_log_in(73, "evth_play_select_ToggleMovie");
    uint32_t content = 0, protect = 1;
    if (app_PlayModelIdx_GetCurMovie(&content, &protect) != 0) {
        play_log_err(19, evth_play_select_GetMode());
        return 1;
    }
    uint32_t result = evth_play_select_ToggleContent(content, protect);
    if (result == 1286 || result == 1290) {
        s_selDlgId = static_cast<uint16_t>(result);
        play_SetDlgOpenKey(QVT_KEY_SET);
        return post_sel(ctx, QVT_ERROR_DIALOG_START);
    }
    if (result != 0) return static_cast<int32_t>(result);
    app_PlayModelIdx_SetDrawKind(1);
    return post_sel(ctx, QVT_FILE_PROC_START);
}

int32_t evth_play_select_IsMovieMarked(uint32_t* out, uint32_t content) {
    if (out == nullptr) return 1;
    uint32_t exists = 0;
    *out = MPRSRV_SearchCList(content, &exists) == 0 && exists != 0 ? 1 : 0;
    return 0;
}

// ---- queries of the marks -----------------------------------------------------------------------

int32_t evth_play_select_IsDeleteMarked(uint32_t* out, uint32_t object) {
    if (out == nullptr) return 1;
    *out = evth_play_select_GetMode() == PLAY_SEL_DELETE && FILE_CTRL_OperateList(4, object, &s_selList.header, nullptr) == 0;
    return 0;
}

int32_t evth_play_select_GetProtectState(uint32_t* current, uint32_t* marked, uint32_t object) {
    if (current == nullptr || marked == nullptr) return 1;
    FileCtrlObjectInfo info{};
    *current = object_info(object, &info) && info.attr == 1 ? 1 : 0;
    *marked = *current;
    uint8_t value = 0;
    if (evth_play_select_GetMode() == PLAY_SEL_PROTECT && FILE_CTRL_OperateList(4, object, &s_selList.header, &value) == 0) {
        *marked = value;
    }
    return 0;
}

int32_t evth_play_select_GetDpofState(uint32_t* current, uint32_t* marked, uint32_t object) {
    if (current == nullptr || marked == nullptr) return 1;
    *current = 0;
    *marked = 0;
    if (evth_play_select_GetMode() != PLAY_SEL_DPOF) return 0;
    DfmDpofClientJob job{};
    if (FILE_CTRL_OperateDpofList(4, &s_selDpof.header, object, &job) == 0) *marked = job.quantity;
    // The copies the card's print order holds now: the file manager's jobs, which the marks
    // replace only when the selection is carried out.
    *current = evth_play_select_GetCardDpofCount(object);
    return 0;
}

uint32_t evth_play_select_GetCardDpofCount(uint32_t object) {
    FileCtrlObjectInfo info{};
    uint8_t copies = 0;
    DfmObjectId id{0, 0, static_cast<uint8_t>(drive())};
    if (!object_info(object, &info)) return 0;
    id.folder = info.folderNo;
    id.object = info.fileNo;
    return DFM_DpofGetDpofCount(&id, &copies) == DFM_ERR_OK ? copies : 0;
}

int32_t evth_play_select_IsPrintMarked(uint32_t* out, uint32_t object) {
    if (out == nullptr) return 1;
    *out = evth_play_select_GetMode() == PLAY_SEL_PRINT && FILE_CTRL_OperateList(4, object, &s_selList.header, nullptr) == 0;
    return 0;
}

// ---- confirming and running -------------------------------------------------------------------

int32_t evth_play_select_SetPrintRecord() {
    uint32_t object = 0;
    if (FILE_CTRL_GetCurrentObjectID(1, &object) != 0) return 4;
    uint32_t check = static_cast<uint32_t>(evth_play_select_CheckPrintable(object));
    if (check != 0) return static_cast<int32_t>(check);
    FileCtrlObjectInfo info{};
    if (!object_info(object, &info)) return 4;
    s_selPrintRec = PrintRecord{info.kinds, info.folderNo, info.fileNo};
    return 0;
}

// ---- direct printing -------------------------------------------------------------------------------

namespace {

uint32_t s_selPrintIdx = 0;  // the print list's next position

// The one image chosen in the single image (position 0 only).
uint32_t print_single(uint32_t position, PbPrintEntry* out) {
    if (out == nullptr || position != 0) return 0;
    *out = PbPrintEntry{s_selPrintRec.flags, s_selPrintRec.folder, s_selPrintRec.file};
    return 1;
}

// The print list entry after entry, from its lowest number; 0 past its end.
uint32_t print_list_next(uint32_t position, PbPrintEntry* out) {
    if (out == nullptr) return 0;
    if (position == 0) s_selPrintIdx = 0;
    uint32_t min = 0, max = 0;
    if (FILE_CTRL_GetMinMaxListNum(&s_selList.header, &min, &max) != 0) return 0;
    uint32_t object = min;
    uint16_t got = 0;
    if (s_selPrintIdx > 0x7FFF) return 0;
    if (s_selPrintIdx > 0 &&
        (FILE_CTRL_GetListNum(&s_selList.header, min, static_cast<int16_t>(s_selPrintIdx), 1, &object, &got) != 0 || got != 1)) {
        return 0;
    }
    uint8_t record[sizeof(PrintEntry)] = {};
    if (FILE_CTRL_OperateList(4, object, &s_selList.header, record) != 0) return 0;
    PrintEntry entry{};
    std::memcpy(&entry, record, sizeof entry);
    *out = PbPrintEntry{entry.flags, entry.folder, entry.file};
    std::memcpy(s_selPrintDate, entry.date, sizeof entry.date);
    s_selPrintDate[sizeof s_selPrintDate - 1] = 0;
    ++s_selPrintIdx;
    return s_selPrintIdx;
}

void print_date(char* out, uint32_t length) {
    if (out == nullptr || length == 0) return;
    std::memset(out, 0, length);
    std::memcpy(out, s_selPrintDate, length < sizeof s_selPrintDate - 1 ? length : sizeof s_selPrintDate - 1);
}

}  // namespace

int32_t evth_play_select_StartPrint() {
    play_log_in(73, "evth_play_select_StartPrint");
    uint16_t count = evth_play_select_GetMode() == PLAY_SEL_PRINT ? list_count() : 0;
    PbPrintStartReq req = count > 0 ? PbPrintStartReq{print_list_next, print_date, count}
                                    : PbPrintStartReq{print_single, print_date, 1};
    if (PB_PRINT_Start(&req) != 0) {
        play_log_err(1, count);
        return 2;
    }
    return 0;
}

int32_t evth_play_select_ConfirmStill(const EvthContext* ctx) {
    play_log_in(71, "evth_play_select_ConfirmStill");
    uint32_t mode = evth_play_select_GetMode();
    uint32_t kind = 0;
    switch (mode) {
        case PLAY_SEL_DELETE: kind = evth_play_select_GetCount(mode) == 0 ? 9 : recording() ? 8 : 0; break;
        case PLAY_SEL_PROTECT: kind = recording() ? 8 : 0; break;
        case PLAY_SEL_DPOF:
            if (s_selDpofCount == 0) {
                int32_t same = 0;
                if (FILE_CTRL_CompareDPOFList(static_cast<uint8_t>(drive()), &s_selDpof.header, &same) != 0) kind = 2;
                else if (same == 1) kind = 10;
            }
            if (kind == 0 && recording()) kind = 8;
            break;
        case PLAY_SEL_PRINT:
            kind = static_cast<uint32_t>(evth_play_select_SetPrintRecord());
            if (kind == 0 && recording()) kind = 8;
            break;
        default: s_selDlgId = PLAY_SEL_DLG_NONE; return 1;
    }
    if (kind != 0) {
        s_selDlgId = evth_play_select_GetErrDlgId(kind);
        play_SetDlgOpenKey(mode == PLAY_SEL_PRINT || kind == 8 ? QVT_KEY_SET : QVT_KEY_MENU);
        return post_sel(ctx, QVT_ERROR_DIALOG_START);
    }
    s_selDlgId = mode == PLAY_SEL_DELETE ? 1282 : mode == PLAY_SEL_PROTECT ? 1285 : mode == PLAY_SEL_DPOF ? 1288 : 2305;
    return post_sel(ctx, QVT_SELECT_DIALOG_START);
}

int32_t evth_play_select_ConfirmMovie(const EvthContext* ctx) {
    play_log_in(74, "evth_play_select_ConfirmMovie");
    uint32_t mode = evth_play_select_GetMode();
    if (mode != PLAY_SEL_DELETE && mode != PLAY_SEL_PROTECT) {
        s_selDlgId = PLAY_SEL_DLG_NONE;
        return 2;
    }
    uint32_t kind = mode == PLAY_SEL_DELETE && marked_movies() == 0 ? 9 : recording() ? 8 : 0;
    if (kind != 0) {
        s_selDlgId = evth_play_select_GetErrDlgId(kind);
        play_SetDlgOpenKey(kind == 8 ? QVT_KEY_SET : QVT_KEY_MENU);
        return post_sel(ctx, QVT_ERROR_DIALOG_START);
    }
    s_selDlgId = mode == PLAY_SEL_DELETE ? 1282 : 1285;
    return post_sel(ctx, QVT_SELECT_DIALOG_START);
}

int32_t evth_play_select_ExecMovie() {
    uint32_t date = 0;
    int32_t failed = MPRSRV_GetCurrentDate(&date);
    if (evth_play_select_GetMode() == PLAY_SEL_DELETE) {
        MprsrvEditDeleteParam param{MPRSRV_EDIT_UNIT_SELECT, date};
        failed |= MPRSRV_EDIT_Delete(&param);
    } else {
        MprsrvEditProtectParam param{MPRSRV_EDIT_UNIT_SELECT, date, 1};
        failed |= MPRSRV_EDIT_Protect(&param);
    }
    return failed != 0 ? 1 : 0;
}

int32_t evth_play_select_ExecList() {
    s_selReqId.store(0);
    uint32_t id = 0;
    int32_t r = 0;
    switch (evth_play_select_GetMode()) {
        case PLAY_SEL_DELETE: {
            FileCtrlDeleteMultiReq req{&s_selList.header, exec_done};
            r = FILE_CTRL_DeleteMultiImage(&req, &id);
            break;
        }
        case PLAY_SEL_PROTECT: {
            if (list_count() == 0) {
                // Nothing to change: done at once.
                const FileCtrlDone done{0, 0};
                exec_done(&done);
                return 0;
            }
            FileCtrlSetAttrMultiReq req{&s_selList.header, exec_done};
            r = FILE_CTRL_SetAttrMultiImage(&req, &id);
            break;
        }
        case PLAY_SEL_DPOF: {
            FileCtrlUpdateDpofReq req{&s_selDpof, static_cast<uint8_t>(drive()), exec_done};
            r = FILE_CTRL_UpdateDpofFile(&req, &id);
            break;
        }
        default: return 1;
    }
    if (r == 0) s_selReqId.store(id);
    return r == 0 ? 0 : 1;
}

int32_t evth_play_select_Exec(const EvthContext* ctx) {
    play_log_in(72, "evth_play_select_Exec");
    if (evth_play_select_GetMode() == PLAY_SEL_PRINT) {
        if (view_ResetPictBridgePrintBefore_Off() != 0) play_log_err(5, PLAY_SEL_PRINT);
        return evth_play_cmn_GoChgStateProc(ctx, 20);
    }
    uint16_t progress = s_selDlgId == 1282 ? 1536 : 1540;
    if (app_PlayMng_GetMcrState() == PLAY_MCR_MOVIE_IDX) {
        // The media server's play mode first; the marked movies go on its answer.
        if (MPRSRV_PLAY_Enter() != 0) {
            play_log_err(1, s_selDlgId);
            return 1;
        }
        s_selDlgId = progress;
        s_selRunning = true;
        return post_sel(ctx, QVT_PROGRESS_START);
    }
    if (evth_play_select_ExecList() != 0) {
        play_log_err(1, s_selDlgId);
        return 1;
    }
    s_selDlgId = progress;
    s_selRunning = true;
    return post_sel(ctx, QVT_PROGRESS_START);
}

int32_t evth_play_select_ProgressUpdate() {
    uint32_t id = s_selReqId.load();
    uint8_t percent = 255;
    if (movies_shown()) {
        uint32_t value = 255;
        if (MPRSRV_PB_INFO_GetProgress(&value) == 0 && value < 255) percent = static_cast<uint8_t>(value);
    } else if (id != 0) {
        FILE_CTRL_GetProgress(id, &percent);
    }
    if (percent > 99) return 0;
    return dlg_DrawReq_ProgBar(s_selDlgId, percent);
}

uint32_t evth_play_select_ProgressFin(uint32_t result) {
    s_selRunning = false;
    uint32_t kind = evth_play_select_ResultToKind(result);
    if (kind == 15 || kind == 7) {
        s_selDlgId = kind == 15 ? 1287 : 1292;
        return kind;
    }
    if (dlg_DrawReq_ProgBar(s_selDlgId, 100) != 0) play_log_err(5, s_selDlgId);
    s_selDlgId = PLAY_SEL_DLG_NONE;
    return kind;
}

int32_t evth_play_select_dispDialog() {
    switch (s_selDlgId) {
        case 1287: case 1292: {
            uint16_t id = s_selDlgId;
            evth_play_select_Reset();
            return dlg_DrawRequest(id, 0);
        }
        // The error kinds' dialogs (no card, medium and file errors, no images) are drawn too.
        case 256: case 261: case 264: case 279: case 516: case 1024: case 1283: case 1285: case 1286: case 1289:
        case 1290: case 1291: case 1293: case 2304: case 2819: case 3586:
            return dlg_DrawRequest(s_selDlgId, 0);
        case 1282: case 1288: return dlg_DrawReq_SelectVal(s_selDlgId, evth_play_select_GetSelectedCount());
        case 2305: {
            uint8_t copies = 1;
            if (evth_Stg_GetValue(kPrintQuantity, &copies) != 0) play_log_err(12, kPrintQuantity);
            return dlg_DrawReq_SelectVal(s_selDlgId, evth_play_select_GetSelectedCount() * copies);
        }
        default: return 1;
    }
}

void play_SelectionForget() {
    s_selDlgId = PLAY_SEL_DLG_NONE;
    s_selRunning = false;
}

bool evth_play_select_OwnsDialog(uint16_t id) {
    return s_selDlgId != PLAY_SEL_DLG_NONE && id == s_selDlgId;
}
