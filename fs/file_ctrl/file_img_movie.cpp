// Requests 46 and 47, MP4 movies by list: deleting every file of each listed movie, and
// setting or clearing the read-only bit of each movie's file. The list is sorted first;
// each movie is one remove-all or change-attributes request of the file manager, and the
// completion lists the movies whose file stayed as it was. One runs at a time, in the sub
// status DELETE or ATTRIB; requests arriving meanwhile are parked.
#include <cstdio>
#include <cstring>
#include <new>

#include "fs/dfm/dfm_name.h"
#include "fs/file_ctrl/file_ctrl_local.h"
#include "fs/file_ctrl/file_img_engine.h"
#include "fs/file_ctrl/stl_parse.h"
#include "platform/sys/sys.h"

namespace {

constexpr uint32_t kMovieNothingLeft = 24;
constexpr size_t kFolderPrefix = 20;  // "A:/MP_ROOT/100ANV01/"
constexpr size_t kMovieName = 12;     // "MAH00001.MP4"

struct MovieOp {
    uint16_t number;  // 46 or 47; 0 when idle
    FileCtrlMovieListReq record;
    uint32_t id;
    uint32_t position;
    uint32_t left;
    uint16_t folder;
    uint16_t file;
    // Set by the file manager's task during the step: the movie's file went (46) or changed (47).
    bool touched;
    char name[kMovieName + 1];
};
MovieOp s_mov;
char s_mov_path[FILE_CTRL_PATH_SIZE];
char s_mov_wild[FILE_CTRL_PATH_SIZE];

bool movie_busy() { return s_mov.number != 0; }

void movie_answer(FileCtrlCallback callback, uint32_t left, uint32_t* out, uint32_t id, uint32_t result) {
    if (callback == nullptr) return;
    FileCtrlMovieDone done{left, out, id, result};
    callback(&done);
}

void movie_complete(uint32_t result) {
    if (s_mov.record.count > 0 && s_mov.record.list != nullptr) {
        // The movie folder's tables follow the card again (site 224), the mounted card's.
        uint8_t code = FILE_DRV_CODE_NONE;
        if (file_img_SplitObjectNo(s_mov.record.list[0], &code, nullptr, nullptr) && code <= 1) {
            uint32_t first = s_mov.record.list[0];
            uint32_t r = DFM_MovRefreshDir(&first, file_img_RecDfmDrive());
            if (r != DFM_ERR_OK) file_log_ErrHook(file_ctrl_ConvResult(r, 224), s_mov.number, 0, 224);
        }
    }
    FileCtrlNode* node = nullptr;
    if (file_ctrl_FindReq(FILE_KEY_ID, s_mov.id, &node) == FILE_CTRL_OK && node != nullptr) file_ctrl_FinishReq(node);
    file_ctrl_SetSubStatus(FILE_SUB_IDLE);
    MovieOp op = s_mov;
    s_mov = MovieOp{};
    movie_answer(op.record.callback, op.left, op.record.out, op.id, result);
    file_ctrl_ReplayParked();
}

void movie_progress() {
    uint32_t done = 0, total = 0;
    file_ctrl_GetProgressCounts(&done, &total);
    file_ctrl_SetProgress(done + 1, total);
}

// Runs in the file manager's task while the file server waits for the step's answer.
int32_t movie_filter(const char* name, uint8_t attr, void*) {
    if ((attr & (0x01 | 0x08 | 0x10)) != 0) return 0;
    if (name != nullptr && std::strncmp(name, s_mov.name, kMovieName + 1) == 0) s_mov.touched = true;
    return 1;
}

int32_t movie_decision(const char*, uint8_t attr, void*) {
    if ((attr & (0x08 | 0x10)) != 0) return attr;
    s_mov.touched = true;
    return s_mov.record.setting == 1 ? (attr | 0x01) : (attr & ~0x01);
}

void movie_remove_cb(const FmgrResult* r) {
    uint32_t data[1] = {uint32_t(r->result)};
    file_ctrl_SendComplete(FILE_RES_DELETE_MOVIE, data, sizeof data, r->id);
}
void movie_chmod_cb(const FmgrResult* r) {
    uint32_t data[1] = {uint32_t(r->result)};
    file_ctrl_SendComplete(FILE_RES_ATTR_MOVIE, data, sizeof data, r->id);
}

// The movie's file in its folder (selected as the play folder): false when it has none.
// The folder is the mounted card's, as for the other movie calls: the media server names
// drive 0 in either slot, and an SD card's movie looked for on drive 0 was never found, so
// its deletion dropped it from the AV index and left its files (the MP4 repair then asked
// at once, over playback).
bool movie_file_path(uint32_t object, uint32_t* result) {
    *result = FILE_CTRL_OK;
    uint8_t code = FILE_DRV_CODE_NONE;
    if (!file_img_SplitObjectNo(object, &code, &s_mov.folder, &s_mov.file) || code > 1 ||
        (object & FILE_CTRL_OBJ_MOVIE) == 0) {
        *result = FILE_CTRL_ERR_PARAM;
        return false;
    }
    const uint8_t on = file_img_RecDfmDrive();
    std::memset(s_mov_path, 0, sizeof s_mov_path);
    uint32_t lower = DFM_MovSetCurrentDir(on, DFM_MOV_KIND_PLAY, s_mov.folder);
    if (lower != DFM_ERR_OK) {
        // A folder that is not on the card holds no movie; anything else stops the request.
        uint32_t r = file_ctrl_ConvResult(lower, 228);
        if (lower != DFM_ERR_NOT_DIR && lower != DFM_ERR_ARGUMENT) *result = r;
        return false;
    }
    return DFM_MovGetPlayObjectPath(on, 64, s_mov.folder, s_mov.file, s_mov_path) == DFM_ERR_OK &&
           std::strlen(s_mov_path) == kFolderPrefix + kMovieName;
}

uint32_t movie_delete_step();
uint32_t movie_attr_step();

// One movie is over: lists it when its file stayed, then the next one or the end.
void movie_done(uint32_t result) {
    if (!s_mov.touched && s_mov.left < s_mov.record.count) {
        s_mov.record.out[s_mov.left++] = s_mov.record.list[s_mov.position];
    }
    s_mov.touched = false;
    movie_progress();
    ++s_mov.position;
    while (result == FILE_CTRL_OK && s_mov.position < s_mov.record.count) {
        result = s_mov.number == FILE_REQ_DELETE_MOVIE ? movie_delete_step() : movie_attr_step();
        if (result != kMovieNothingLeft) {
            if (result == FILE_CTRL_OK) return;  // a step runs
            break;
        }
        result = FILE_CTRL_OK;  // a movie without a file: done at once
        if (s_mov.number == FILE_REQ_SET_ATTR_MOVIE && s_mov.left < s_mov.record.count) {
            s_mov.record.out[s_mov.left++] = s_mov.record.list[s_mov.position];
        }
        movie_progress();
        ++s_mov.position;
    }
    movie_complete(result);
}

// Starts the remove-all of the movie at the position: 0 started, 24 nothing to remove,
// else the failure.
uint32_t movie_delete_step() {
    uint32_t object = s_mov.record.list[s_mov.position];
    std::memset(s_mov.name, 0, sizeof s_mov.name);
    s_mov.touched = false;
    uint32_t r = FILE_CTRL_OK;
    if (!movie_file_path(object, &r)) return r != FILE_CTRL_OK ? r : kMovieNothingLeft;
    std::memcpy(s_mov.name, s_mov_path + kFolderPrefix, kMovieName);
    // All files of the movie: "????0001.*" in its folder (site 225).
    std::memcpy(s_mov_wild, s_mov_path, kFolderPrefix);
    char name[16] = {};
    dfm_MakeObjName(s_mov.file, 0, DFM_FILE_TYPE_NO_ALL, nullptr, name);
    size_t n = strnlen(name, sizeof name);
    if (kFolderPrefix + n >= sizeof s_mov_wild) return FILE_CTRL_ERR_PARAM;
    std::memcpy(s_mov_wild + kFolderPrefix, name, n);
    s_mov_wild[kFolderPrefix + n] = '\0';
    file_ctrl_SetReqValue(FILE_KEY_ID, s_mov.id, object);
    FmgrRemoveAllParam p{s_mov_wild, movie_filter, movie_remove_cb};
    uint32_t count = 0, handle = 0;
    int32_t lower = Fmgr_RemoveAll(&p, &count, &handle);
    if (lower != FMGR_OK) return file_ctrl_ConvResult(uint32_t(lower), 225);
    file_ctrl_SetReqHandle(FILE_KEY_ID, s_mov.id, handle);
    return FILE_CTRL_OK;
}

uint32_t movie_attr_step() {
    uint32_t object = s_mov.record.list[s_mov.position];
    s_mov.touched = false;
    uint32_t r = FILE_CTRL_OK;
    if (!movie_file_path(object, &r)) return r != FILE_CTRL_OK ? r : kMovieNothingLeft;
    file_ctrl_SetReqValue(FILE_KEY_ID, s_mov.id, object);
    FmgrChmodAllParam p{s_mov_path, movie_decision, nullptr, movie_chmod_cb};
    uint32_t count = 0, handle = 0;
    int32_t lower = Fmgr_ChmodAll(&p, &count, &handle);
    if (lower != FMGR_OK) return file_ctrl_ConvResult(uint32_t(lower), 66);
    file_ctrl_SetReqHandle(FILE_KEY_ID, s_mov.id, handle);
    return FILE_CTRL_OK;
}

void movie_start(const FileCtrlMsg* msg, uint8_t sub) {
    auto rec = file_ctrl_RecordOf<FileCtrlMovieListReq>(msg);
    if (movie_busy()) return movie_answer(rec.callback, rec.count, rec.list, msg->id, FILE_CTRL_ERR_STATE);
    s_mov = MovieOp{};
    s_mov.number = msg->number;
    s_mov.record = rec;
    s_mov.id = msg->id;
    file_ctrl_SetSubStatus(sub);
    FileCtrlNode* node = nullptr;
    if (file_ctrl_AcceptReq(msg, &node) != FILE_CTRL_OK) return movie_complete(FILE_CTRL_ERR_NG);
    if (rec.count == 0 || rec.list == nullptr || rec.out == nullptr || rec.callback == nullptr ||
        (msg->number == FILE_REQ_SET_ATTR_MOVIE && rec.setting > 1)) {
        s_mov.record.count = 0;
        return movie_complete(FILE_CTRL_ERR_PARAM);
    }
    file_img_SortObjectNos(rec.list, rec.count);
    file_ctrl_SetProgressOwner(msg->id);
    file_ctrl_SetProgress(0, rec.count);
    uint32_t r = msg->number == FILE_REQ_DELETE_MOVIE ? movie_delete_step() : movie_attr_step();
    if (r == kMovieNothingLeft) {
        // A movie without a file: gone for a deletion, unchanged for the protection.
        s_mov.touched = msg->number == FILE_REQ_DELETE_MOVIE;
        return movie_done(FILE_CTRL_OK);
    }
    if (r != FILE_CTRL_OK) movie_complete(r);
}

void movie_step_answer(const FileCtrlMsg* msg, uint16_t number, uint32_t site) {
    FileCtrlNode* node = nullptr;
    if (s_mov.number != number || file_ctrl_FindReq(FILE_KEY_HANDLE, msg->id, &node) != FILE_CTRL_OK ||
        node == nullptr) {
        return;
    }
    uint32_t lower = 0;
    std::memcpy(&lower, msg->record, sizeof lower);
    uint32_t r = file_ctrl_ConvResult(lower, site);
    if (r == kMovieNothingLeft) r = FILE_CTRL_OK;
    if (r == FILE_CTRL_OK && node->cancel != 0) r = FILE_CTRL_ERR_CANCEL;
    if (number == FILE_REQ_DELETE_MOVIE) {
        file_img_FreeCacheOfObject(s_mov.record.list[s_mov.position]);
    }
    movie_done(r);
}

}  // namespace

void file_img_SortObjectNos(uint32_t* list, uint32_t count) {
    if (list == nullptr) return;
    for (uint32_t i = 0; i + 1 < count; ++i) {
        for (uint32_t j = i + 1; j < count; ++j) {
            if (list[j] < list[i]) {
                uint32_t t = list[i];
                list[i] = list[j];
                list[j] = t;
            }
        }
    }
}

void file_img_DeleteMovieReq(const FileCtrlMsg* msg) { movie_start(msg, FILE_SUB_DELETE); }
void file_img_SetAttrMovieReq(const FileCtrlMsg* msg) { movie_start(msg, FILE_SUB_ATTRIB); }

void file_img_MovieRefusal(const FileCtrlMsg* msg) {
    auto rec = file_ctrl_RecordOf<FileCtrlMovieListReq>(msg);
    movie_answer(rec.callback, rec.count, rec.list, msg->id, FILE_CTRL_ERR_STATE);
    if (!movie_busy()) file_ctrl_ReplayParked();
}

// Response 0x8024 (site 231): the movie's remove-all is over.
void file_img_DeleteMovieDone(const FileCtrlMsg* msg) { movie_step_answer(msg, FILE_REQ_DELETE_MOVIE, 231); }
// Response 0x8025: the movie's attribute change is over.
void file_img_SetAttrMovieDone(const FileCtrlMsg* msg) { movie_step_answer(msg, FILE_REQ_SET_ATTR_MOVIE, 140); }

void file_img_MovieNothing(const FileCtrlMsg*) {}

namespace {
constexpr uint32_t kMovieMax = 9999;

void bitmap_answer(const FileCtrlMovieBitmapReq& rec, uint32_t id, uint32_t result) {
    if (rec.callback == nullptr) return;
    FileCtrlMovieBitmapDone done{rec.drive, 0, rec.folder, rec.words, rec.out, id, result};
    rec.callback(&done);
}
}  // namespace

// Request 50: the movie folder is selected as the play folder and its table read.
void file_img_MovieBitmapReq(const FileCtrlMsg* msg) {
    auto rec = file_ctrl_RecordOf<FileCtrlMovieBitmapReq>(msg);
    if (rec.out == nullptr || rec.words == 0 || rec.drive > 1) return bitmap_answer(rec, msg->id, FILE_CTRL_ERR_PARAM);
    std::memset(rec.out, 0, size_t(rec.words) * sizeof *rec.out);
    const uint8_t on = file_img_RecDfmDrive();
    // A folder that cannot be selected has no movies: the words stay clear.
    if (DFM_MovSetCurrentDir(on, DFM_MOV_KIND_PLAY, rec.folder) == DFM_ERR_OK) {
        for (uint32_t j = 0; j < rec.words && 32 * j <= kMovieMax; ++j) {
            for (uint32_t k = 0; k < 32; ++k) {
                uint32_t number = 32 * j + k;
                if (number == 0 || number > kMovieMax) continue;
                if (DFM_MovIsObjectExist(on, rec.folder, uint16_t(number)) != 0) rec.out[j] |= 1u << k;
            }
        }
    }
    bitmap_answer(rec, msg->id, FILE_CTRL_OK);
}

void file_img_MovieBitmapRefusal(const FileCtrlMsg* msg) {
    bitmap_answer(file_ctrl_RecordOf<FileCtrlMovieBitmapReq>(msg), msg->id, FILE_CTRL_ERR_NG);
}

int32_t FILE_CTRL_GetMovieBitmap(const FileCtrlMovieBitmapReq* req, uint32_t* id) {
    if (req == nullptr || req->drive > 1) return FILE_CTRL_ERR_PARAM;
    return file_ctrl_PostTraced(0x802A, req->drive, req->folder, FILE_REQ_MOVIE_BITMAP, req, sizeof *req, id);
}

namespace {
constexpr uint32_t kDetailUnknown = 2;

void detail_answer(FileCtrlCallback callback, uint32_t protect, uint32_t id, uint32_t result) {
    if (callback == nullptr) return;
    FileCtrlFileDetailDone done{protect, id, result};
    callback(&done);
}
}  // namespace

// Request 51: the movie's folder is selected as the play folder, whose table holds which of
// its files are read-only (sites 228 and 229).
void file_img_GetFileDetailReq(const FileCtrlMsg* msg) {
    auto rec = file_ctrl_RecordOf<FileCtrlFileDetailReq>(msg);
    uint8_t code = FILE_DRV_CODE_NONE;
    uint16_t folder = 0, file = 0;
    if (!file_img_SplitObjectNo(rec.object, &code, &folder, &file) || code > 1 || file == 0)
        return detail_answer(rec.callback, kDetailUnknown, msg->id, FILE_CTRL_ERR_PARAM);
    uint32_t r = file_ctrl_ConvResult(DFM_MovSetCurrentDir(code, DFM_MOV_KIND_PLAY, folder), 228);
    uint32_t protect = 0;
    if (r == FILE_CTRL_OK) r = file_ctrl_ConvResult(DFM_MovGetObjectProtect(code, folder, file, &protect), 229);
    if (r == FILE_CTRL_OK && DFM_MovIsObjectExist(code, folder, file) == 0) r = FILE_CTRL_ERR_NG;
    if (r != FILE_CTRL_OK) return detail_answer(rec.callback, kDetailUnknown, msg->id, r);
    detail_answer(rec.callback, protect == 1 ? 1 : 0, msg->id, FILE_CTRL_OK);
}

void file_img_GetFileDetailRefusal(const FileCtrlMsg* msg) {
    auto rec = file_ctrl_RecordOf<FileCtrlFileDetailReq>(msg);
    detail_answer(rec.callback, kDetailUnknown, msg->id, FILE_CTRL_ERR_NG);
}

int32_t FILE_CTRL_GetFileDetail(const FileCtrlFileDetailReq* req, uint32_t* id) {
    if (req == nullptr) return FILE_CTRL_ERR_PARAM;
    return file_ctrl_PostTraced(0x8033, req->object, 0, FILE_REQ_GET_FILE_DETAIL, req, sizeof *req, id);
}

int32_t FILE_CTRL_GetMovieFilePath(uint8_t drive, uint16_t folder, uint16_t file, char* path) {
    if (drive > 1 || path == nullptr) return FILE_CTRL_ERR_PARAM;
    std::memset(path, 0, FILE_CTRL_PATH_SIZE);
    const uint8_t on = file_img_RecDfmDrive();
    uint32_t r = file_ctrl_ConvResult(DFM_MovSetCurrentDir(on, DFM_MOV_KIND_PLAY, folder), 228);
    if (r != FILE_CTRL_OK) return int32_t(r);
    return int32_t(file_ctrl_ConvResult(DFM_MovGetPlayObjectPath(on, 64, folder, file, path), 230));
}

int32_t FILE_CTRL_DeleteMultiMovie(const FileCtrlMovieListReq* req, uint32_t* id) {
    static_assert(sizeof(FileCtrlMovieListReq) <= FILE_CTRL_RECORD_SIZE, "the movie record fits the message");
    if (req == nullptr) return FILE_CTRL_ERR_PARAM;
    return file_ctrl_PostTraced(0x8031, req->count, 0, FILE_REQ_DELETE_MOVIE, req, sizeof *req, id);
}

int32_t FILE_CTRL_SetAttrMultiMovie(const FileCtrlMovieListReq* req, uint32_t* id) {
    if (req == nullptr) return FILE_CTRL_ERR_PARAM;
    return file_ctrl_PostTraced(0x8032, req->count, req->setting, FILE_REQ_SET_ATTR_MOVIE, req, sizeof *req, id);
}

// ---- request 48: an MP4 movie's thumbnail file ---------------------------------------------------

namespace {

constexpr uint32_t kThmWriteSite = 233;
constexpr uint32_t kFmgrCreate = 6;  // a new file, or the old one's content replaced

// The message carries the API's copy of the caller's record (it is larger than the message's
// record on this host); whoever ends the request frees the copy.
struct Mp4ThmRecord {
    FileCtrlMp4ThmReq* copy;
};
struct Mp4ThmCopy {
    FileCtrlMp4ThmReq req;
    FmgrDateTime created;  // the file's creation date, read by the file manager's task
};

void thm_answer(FileCtrlMp4ThmReq* copy, uint32_t id, uint32_t result) {
    FileCtrlCallback callback = copy != nullptr ? copy->callback : nullptr;
    delete reinterpret_cast<Mp4ThmCopy*>(copy);
    file_ctrl_AnswerDone(callback, id, result);
}

void thm_write_cb(const FmgrFileResult* r) {
    uint32_t data[2] = {uint32_t(r->result), r->total};
    file_ctrl_SendComplete(FILE_RES_MP4_THM_WRITTEN, data, sizeof data, r->id);
}

// The recording date in each of the Exif date values the parse found inside the data.
void stamp_dates(FileCtrlMp4ThmReq* req) {
    STL_HeaderBlock header{0, 0, req->data, req->size < STL_HEADER_LIMIT ? req->size : STL_HEADER_LIMIT};
    STL_ParseData parse{};
    int32_t ret = STL_IFDParser(&header, &parse, EXIF_PARSE_NORMAL);
    if (ret != STL_PARSE_OK) {
        if (gb_FsrvDbgDetailFlag == 1)
            std::printf("## PARSE ERROR !! / func = %s, line = %d\r\n", "file_img_WriteMp4ThmReq", __LINE__);
        return;
    }
    char text[STL_EXIF_DATE_SIZE];
    const FileCtrlRecDate& d = req->date;
    STL_FormatExifDate(d.year, d.month, d.day, d.hour, d.minute, d.second, text);
    for (uint32_t offset :
         {parse.date_time_offset, parse.date_time_original_offset, parse.date_time_digitized_offset}) {
        if (offset == 0 || uint64_t(offset) + STL_EXIF_DATE_SIZE > req->size) continue;
        std::memcpy(req->data + offset, text, STL_EXIF_DATE_SIZE);
    }
}

}  // namespace

void file_img_WriteMp4ThmReq(const FileCtrlMsg* msg) {
    FileCtrlMp4ThmReq* copy = file_ctrl_RecordOf<Mp4ThmRecord>(msg).copy;
    FileCtrlNode* node = nullptr;
    if (file_ctrl_AcceptReq(msg, &node) != FILE_CTRL_OK || node == nullptr)
        return thm_answer(copy, msg->id, FILE_CTRL_ERR_STATE);
    auto fail = [&](uint32_t result) {
        file_ctrl_FinishReq(node);
        thm_answer(copy, msg->id, result);
    };
    FileCtrlBlock* block = nullptr;
    if (file_ctrl_TakeBlock(&block) != FILE_CTRL_OK || block == nullptr) return fail(FILE_CTRL_ERR_NG);
    file_ctrl_SetReqBlock(FILE_KEY_ID, msg->id, block);
    file_ctrl_SetReqData(FILE_KEY_ID, msg->id, copy);
    stamp_dates(copy);
    std::memset(block->path, 0, sizeof block->path);
    std::memcpy(block->path, copy->path, sizeof block->path);
    std::memset(block->desc, 0, sizeof block->desc);
    block->desc[0] = FmgrBlock{copy->data, copy->size, 0};
    auto* own = reinterpret_cast<Mp4ThmCopy*>(copy);
    const FileCtrlRecDate& d = copy->date;
    own->created = FmgrDateTime{d.year, d.month, d.day, d.hour, d.minute, d.second};
    FmgrFileReq req{block->path, block->desc, 1, 1, 0, &own->created, kFmgrCreate, thm_write_cb};
    uint32_t r = file_ctrl_SendWriteReq(&req, msg->id);
    if (r != FILE_CTRL_OK) fail(r);
}

void file_img_WriteMp4ThmMedia(const FileCtrlMsg* msg) {
    thm_answer(file_ctrl_RecordOf<Mp4ThmRecord>(msg).copy, msg->id, FILE_CTRL_ERR_NO_MEDIA);
}

void file_img_WriteMp4ThmRefusal(const FileCtrlMsg* msg) {
    thm_answer(file_ctrl_RecordOf<Mp4ThmRecord>(msg).copy, msg->id, FILE_CTRL_ERR_STATE);
}

// Response 0x8026: the thumbnail file is written.
void file_img_CmpMp4ThmWrite(const FileCtrlMsg* msg) {
    FileCtrlNode* node = nullptr;
    if (file_ctrl_FindReq(FILE_KEY_HANDLE, msg->id, &node) != FILE_CTRL_OK || node == nullptr ||
        node->number != FILE_REQ_REC_MP4_THM) {
        return;
    }
    uint32_t lower = 0;
    std::memcpy(&lower, msg->record, sizeof lower);
    auto* copy = static_cast<FileCtrlMp4ThmReq*>(node->data);
    uint32_t id = node->id;
    file_ctrl_FinishReq(node);
    thm_answer(copy, id, file_ctrl_ConvResult(lower, kThmWriteSite));
}

int32_t FILE_CTRL_RecMp4Thm(const FileCtrlMp4ThmReq* req, uint32_t* id) {
    static_assert(sizeof(Mp4ThmRecord) <= FILE_CTRL_RECORD_SIZE, "the record's copy rides in the message");
    if (req == nullptr || req->data == nullptr || req->size == 0 ||
        std::memchr(req->path, '\0', sizeof req->path) == nullptr) {
        file_log_TraceReq(0x802E, 0, 0);
        return FILE_CTRL_ERR_PARAM;
    }
    auto* copy = new (std::nothrow) Mp4ThmCopy{*req, FmgrDateTime{}};
    if (copy == nullptr) return FILE_CTRL_ERR_NG;
    Mp4ThmRecord record{&copy->req};
    int32_t r = file_ctrl_PostTraced(0x802E, sys::address_word(req->data), req->size,
                                     FILE_REQ_REC_MP4_THM, &record, sizeof record, id);
    if (r != 0) delete copy;  // not posted: nobody else holds it
    return r;
}
