// The image reads: a get-image request answered from the object's cache or by reading the
// missing parts of its file into the engine's blocks, the free-image-memory requests that
// give a client's hold back, and the read-ahead's own get-image. Two read machines: the
// classic one (header, then screennail, then primary, each with its own response) for
// every object but an MPO file, and the general sequence, a small job machine, for MPO
// files. A request node lives from the first read to the answer; every answer balances
// the reference the request took on the header, and a successful client answer leaves one
// hold (UseCount) that the client gives back with free image memory.
#include <cstdio>
#include <cstring>

#include "app/core/cmn.h"
#include "fs/file_ctrl/file_ctrl_local.h"
#include "fs/file_ctrl/file_img.h"
#include "fs/file_ctrl/file_img_engine.h"
#include "fs/file_ctrl/file_img_parse.h"
#include "fs/file_ctrl/stl_parse.h"

namespace {

constexpr uint32_t kObjMovieOther = 0x20000000;  // the other movie objects (with bit 30: MP4)

// What a read keeps in its node's record copy, past the request record.
struct ImgReadState {
    uint8_t ahead;      // 1: a read-ahead request (no hold, no further read-ahead)
    uint8_t held;       // 1: the request holds a reference on the header (ReadUseCnt)
    uint8_t fresh;      // 1: the header is new and not yet in the cache list
    uint8_t wanted;     // cache-type bits still to be read
    uint16_t type;      // object type
    uint8_t jobs;       // general sequence: jobs to do, done, running
    uint8_t done;
    uint8_t current;
    uint8_t generation;  // the engine's when the request began
    uint8_t movie_thm;   // 1: an MP4 movie's thumbnail file (its size is learnt at the header read)
    uint8_t reserved;
    uint32_t file_size;
    uint32_t temp;      // general sequence: the temporary block of a thumbnail read
};
constexpr size_t kStateAt = 24;
static_assert(sizeof(FileCtrlGetImageReq) <= kStateAt, "the state lies past the request record");
static_assert(kStateAt + sizeof(ImgReadState) <= FILE_CTRL_RECORD_SIZE, "node record layout");

ImgReadState read_state_of(const FileCtrlNode* n) {
    ImgReadState s{};
    std::memcpy(&s, n->record + kStateAt, sizeof s);
    return s;
}
void put_state(FileCtrlNode* n, const ImgReadState& s) { std::memcpy(n->record + kStateAt, &s, sizeof s); }

FileCtrlGetImageReq request_of(const FileCtrlNode* n) { return file_ctrl_RecordOf<FileCtrlGetImageReq>(n->record); }
CacheHeader* header_of(const FileCtrlNode* n) { return static_cast<CacheHeader*>(n->data); }

bool detail() { return gb_FsrvDbgDetailFlag != 0; }

// ---- answers ------------------------------------------------------------------------------------

void read_end(FileCtrlCallback callback, uint32_t result, uint32_t id, CacheHeader* header, const char* who) {
    if (detail()) {
        if (result == FILE_CTRL_OK) {
            std::printf("[FILE_IMG]%s() OK / objNo = 0x%08x, cache_type = 0x%02x\r\n", who,
                        header != nullptr ? unsigned(header->dcf_obj_no) : 0u,
                        header != nullptr ? unsigned(header->cache_type) : 0u);
        } else {
            std::printf("[FILE_IMG] %s() ERROR !! / ret = 0x%08x\r\n", who, unsigned(result));
        }
    }
    if (callback == nullptr) return;
    FileCtrlImageDone done{result == FILE_CTRL_OK ? header : nullptr, id, result};
    callback(&done);
}

// The answer of a request: the reference it holds goes, a successful client answer leaves
// the client's hold, and read-ahead follows a client's success.
void end_read(const FileCtrlGetImageReq& req, uint32_t id, uint32_t result, CacheHeader* header, const ImgReadState& s,
              const char* who) {
    if (s.held != 0) file_img_UnrefCacheHeader(req.object);
    if (result == FILE_CTRL_OK && header == nullptr) result = FILE_CTRL_ERR_NG;
    if (result == FILE_CTRL_OK && s.ahead == 0) file_img_UseCountUp(req.object);
    read_end(req.callback, result, id, header, who);
    if (result == FILE_CTRL_OK && s.ahead == 0 && (req.object & FILE_CTRL_OBJ_MOVIE) == 0) file_img_StartReadAhead();
}

// Ends the request of a node: the node goes back before the answer, so that a request the
// answer posts finds it free.
void finish(FileCtrlNode* node, uint32_t result) {
    FileCtrlGetImageReq req = request_of(node);
    ImgReadState s = read_state_of(node);
    CacheHeader* header = header_of(node);
    uint32_t id = node->id;
    file_ctrl_FinishReq(node);
    end_read(req, id, result, header, s, "file_img_ReadEnd");
}

// ---- the object's file --------------------------------------------------------------------------

uint32_t object_type(uint32_t object, uint16_t* type) {
    if ((object & FILE_CTRL_OBJ_MOVIE) != 0) {
        *type = FILE_IMG_TYPE_JPEG;
        return FILE_CTRL_OK;
    }
    DfmObjectId o = file_img_DfmObject(object);
    uint16_t kinds = 0;
    uint32_t r = file_ctrl_ConvResult(DFM_ObjGetObjectType(&o, &kinds), 45);
    if (r != FILE_CTRL_OK) return r;
    *type = file_img_TypeFromKinds(kinds);
    return FILE_CTRL_OK;
}

// The thumbnail file beside an MP4 movie, in the movie's folder.
uint32_t movie_thm_path(uint32_t object, char* path) {
    uint8_t code = FILE_DRV_CODE_NONE;
    uint16_t folder = 0, file = 0;
    std::memset(path, 0, FILE_CTRL_PATH_SIZE);
    if (!file_img_SplitObjectNo(object, &code, &folder, &file) || code > 1) return FILE_CTRL_ERR_PARAM;
    uint32_t r = file_ctrl_ConvResult(DFM_MovSetCurrentDir(code, DFM_MOV_KIND_PLAY, folder), 228);
    if (r != FILE_CTRL_OK) return r;
    return file_ctrl_ConvResult(DFM_MovGetPlayObjectPath(code, 2, folder, file, path), 230);
}

uint32_t object_path(uint32_t object, uint16_t type, char* path, bool movie_thm) {
    if (movie_thm) return movie_thm_path(object, path);
    // A movie's own thumbnail comes through its request; a movie is no picture to read.
    if ((object & FILE_CTRL_OBJ_MOVIE) != 0) return FILE_CTRL_ERR_UNSUPPORTED;
    DfmObjectId o = file_img_DfmObject(object);
    std::memset(path, 0, FILE_CTRL_PATH_SIZE);
    return file_ctrl_ConvResult(DFM_ObjGetObjectPath(&o, type, path), 13);
}

uint32_t file_size_of(uint32_t object, uint32_t* size) {
    DfmObjectId o = file_img_DfmObject(object);
    *size = 0;
    return file_ctrl_ConvResult(DFM_ObjGetFileSize(&o, size), 45);
}

// A failed read's result: cancelled and no medium pass, anything else names the part.
uint32_t read_result(uint32_t lower, uint8_t bit) {
    uint32_t r = file_ctrl_ConvResult(lower, 60);
    uint32_t code = r & 0xFFFF;
    if (code == FILE_CTRL_OK || code == FILE_CTRL_ERR_CANCEL || code == FILE_CTRL_ERR_NO_MEDIA) return r;
    if (bit == FILE_IMG_PRI || bit == FILE_IMG_PRI_R) return FILE_IMG_ERR_NO_PRI;
    if (bit == FILE_IMG_SCN || bit == FILE_IMG_SCN_R) return FILE_IMG_ERR_NO_SCN;
    return FILE_IMG_ERR_NO_THM;
}

uint32_t build_scatter(uint32_t size, uint32_t offset, uint32_t n, const uint32_t* slots, FmgrBlock* desc) {
    if (n == 0 || n > FMGR_MAX_BLOCKS) return FILE_CTRL_ERR_NG;
    uint32_t left = size;
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t piece = left < FILE_IMG_BLOCK_SIZE ? left : FILE_IMG_BLOCK_SIZE;
        desc[i] = FmgrBlock{file_img_HostPtr(slots[i]), piece, uint64_t(offset) + uint64_t(i) * FILE_IMG_BLOCK_SIZE};
        left -= piece;
    }
    return FILE_CTRL_OK;
}

// The file manager's completion of a read, posted to the file server's task as `response`.
void post_read_done(uint16_t response, uint32_t trace, const FmgrFileResult* r) {
    file_log_TraceFmgrDone(trace, uint32_t(r->result));
    uint32_t data[2] = {uint32_t(r->result), r->total};
    file_ctrl_SendComplete(response, data, sizeof data, r->id);
}
void header_read_cb(const FmgrFileResult* r) { post_read_done(FILE_RES_HEADER_READ, 0x8F000020, r); }
void scn_read_cb(const FmgrFileResult* r) { post_read_done(FILE_RES_SCN_READ, 0x8F000021, r); }
void pri_read_cb(const FmgrFileResult* r) { post_read_done(FILE_RES_PRI_READ, 0x8F000022, r); }
void general_read_cb(const FmgrFileResult* r) { post_read_done(FILE_RES_GENERAL_READ, 0x8F000023, r); }

// Takes `param.blocks` blocks into `slots`, builds the scatter list and sends the read;
// on failure the blocks go back.
uint32_t send_read(FileCtrlNode* node, const FileImgReadParam& param, uint32_t* slots, FmgrFileCallback cb) {
    ImgReadState s = read_state_of(node);
    uint32_t object = request_of(node).object;
    uint32_t r = file_img_TakeBlocksForRead(object, slots, param.blocks, s.ahead != 0);
    if (r != FILE_CTRL_OK) return r;
    FileCtrlBlock* block = node->block;
    std::memset(block->desc, 0, sizeof block->desc);
    r = build_scatter(param.size, param.offset, param.blocks, slots, block->desc);
    if (r == FILE_CTRL_OK) {
        FmgrFileReq req{block->path, block->desc, param.blocks, 1, 0, nullptr, 1, cb};
        r = file_ctrl_SendReadReq(&req, node->id);
    }
    if (r != FILE_CTRL_OK) file_img_GiveBackBlocks(slots, param.blocks);
    return r;
}

// A node for the request with its transfer block and the object's path.
uint32_t open_node(const FileCtrlMsg* msg, CacheHeader* header, const ImgReadState& s, FileCtrlNode** out) {
    FileCtrlNode* node = nullptr;
    if (file_ctrl_AcceptReq(msg, &node) != FILE_CTRL_OK) return FILE_CTRL_ERR_NG;
    node->data = header;
    put_state(node, s);
    FileCtrlBlock* block = nullptr;
    uint32_t r = file_ctrl_TakeBlock(&block);
    if (r == FILE_CTRL_OK) {
        file_ctrl_SetReqBlock(FILE_KEY_ID, msg->id, block);
        r = object_path(request_of(node).object, s.type, block->path, s.movie_thm != 0);
    }
    if (r != FILE_CTRL_OK) {
        file_ctrl_FinishReq(node);
        return r;
    }
    *out = node;
    return FILE_CTRL_OK;
}

// ---- the classic machine ------------------------------------------------------------------------

uint32_t read_header(FileCtrlNode* node) {
    CacheHeader* h = header_of(node);
    FileImgReadParam param{};
    uint32_t r = file_img_ReadParams(FILE_IMG_PART_HEADER, read_state_of(node).type, &h->parse_data, 0, &param);
    if (r != FILE_CTRL_OK) return r;
    return send_read(node, param, &h->header.addr_host, header_read_cb);
}

uint32_t read_area(FileCtrlNode* node, uint8_t part) {
    CacheHeader* h = header_of(node);
    ImgReadState s = read_state_of(node);
    FileImgReadParam param{};
    uint32_t r = file_img_ReadParams(part, s.type, &h->parse_data, s.file_size, &param);
    if (r != FILE_CTRL_OK) return r;
    if (part == FILE_IMG_PART_SCN) return send_read(node, param, h->screen.blk_list_host, scn_read_cb);
    return send_read(node, param, h->primary.blk_list_host, pri_read_cb);
}

uint32_t start_image_read(FileCtrlNode* node, uint8_t wanted) {
    const STL_ParseData& pd = header_of(node)->parse_data;
    if ((wanted & FILE_IMG_SCN) != 0) {
        if (pd.scn_img.offset == 0) return FILE_IMG_ERR_NO_SCN;
        return read_area(node, FILE_IMG_PART_SCN);
    }
    if ((wanted & FILE_IMG_PRI) == 0) return FILE_IMG_ERR_PARAM;
    if (pd.pri_img.size == 0) return FILE_IMG_ERR_NO_PRI;
    return read_area(node, FILE_IMG_PART_PRI);
}

// The parts a request still wants that a read can fill.
uint8_t missing(const CacheHeader* h, uint8_t wanted) { return static_cast<uint8_t>(wanted & ~h->cache_type); }

// A new header's object was cached by another request meanwhile: the new header goes and
// the request goes on with the cached one.
bool adopt_cached(FileCtrlNode* node, ImgReadState* s) {
    uint32_t object = request_of(node).object;
    CacheEntry* e = file_img_FindCache(object);
    if (e == nullptr || e->header == header_of(node)) return false;
    file_img_DiscardHeader(header_of(node));
    node->data = file_img_RefCacheHeader(object);
    s->held = 1;
    s->fresh = 0;
    put_state(node, *s);
    return true;
}

// Registers a new header and takes the request's reference on it.
void register_fresh(FileCtrlNode* node, ImgReadState* s) {
    if (s->fresh == 0) return;
    uint32_t object = request_of(node).object;
    file_img_RegisterCache(object, header_of(node));
    if (file_img_RefCacheHeader(object) == header_of(node)) s->held = 1;
    s->fresh = 0;
    put_state(node, *s);
}

// The node of a read's response. A read begun before the cache was ended (or restarted)
// went into memory the engine has forgotten and may have lent again: its header is not
// touched, and the request ends without one.
FileCtrlNode* img_node_of(const FileCtrlMsg* msg, uint32_t* lower, uint32_t* bytes) {
    FileCtrlNode* node = nullptr;
    if (file_ctrl_FindReq(FILE_KEY_HANDLE, msg->id, &node) != FILE_CTRL_OK) return nullptr;
    uint32_t data[2];
    std::memcpy(data, msg->record, sizeof data);
    *lower = data[0];
    *bytes = data[1];
    ImgReadState s = read_state_of(node);
    if (s.generation == file_img_EngineGeneration()) return node;
    s.held = 0;
    put_state(node, s);
    node->data = nullptr;
    finish(node, FILE_IMG_RES_NO_MEMORY);
    return nullptr;
}

// Frees `bits` of the node's header; a header that loses its last part is gone.
void free_part(FileCtrlNode* node, uint8_t bits) {
    CacheHeader* h = header_of(node);
    if (h == nullptr) return;
    file_img_FreeCache(h, bits);
    if (h->sblk_type == 0) node->data = nullptr;
}

// Goes on after a header or screennail: the next part, or the answer.
void continue_or_end(FileCtrlNode* node, uint8_t freed_on_failure) {
    ImgReadState s = read_state_of(node);
    uint8_t next = static_cast<uint8_t>(missing(header_of(node), s.wanted) & (FILE_IMG_PRI | FILE_IMG_SCN));
    if (next == 0) return finish(node, FILE_CTRL_OK);
    uint32_t r = start_image_read(node, next);
    if (r == FILE_CTRL_OK) return;
    free_part(node, freed_on_failure);
    finish(node, r);
}

// ---- the general sequence (MPO files) ---------------------------------------------------------

struct JobRow {
    uint8_t bit;
    uint8_t jobs;
};
constexpr JobRow kJobTable[6] = {
    {FILE_IMG_THM, 0x03}, {FILE_IMG_SCN, 0x07}, {FILE_IMG_PRI, 0x0B},
    {FILE_IMG_THM_R, 0x11}, {FILE_IMG_SCN_R, 0x31}, {FILE_IMG_PRI_R, 0x51},
};
struct JobBit {
    uint8_t job;
    uint8_t bit;
};
constexpr JobBit kJobBits[7] = {
    {FILE_IMG_JOB_HEADER, 0}, {FILE_IMG_JOB_THM, FILE_IMG_THM}, {FILE_IMG_JOB_SCN, FILE_IMG_SCN},
    {FILE_IMG_JOB_PRI, FILE_IMG_PRI}, {FILE_IMG_JOB_THM_R, FILE_IMG_THM_R}, {FILE_IMG_JOB_SCN_R, FILE_IMG_SCN_R},
    {FILE_IMG_JOB_PRI_R, FILE_IMG_PRI_R},
};

uint8_t bit_of_job(uint8_t job) {
    for (const JobBit& p : kJobBits)
        if (p.job == job) return p.bit;
    return 0;
}

// The part of the lowest job not yet done; the header job names none, so the next decides.
uint8_t lowest_pending_type(uint8_t jobs, uint8_t done) {
    uint8_t left = static_cast<uint8_t>(jobs & ~done);
    for (uint8_t job = 1; job != 0 && job <= FILE_IMG_JOB_PRI_R; job = static_cast<uint8_t>(job << 1)) {
        if ((left & job) != 0 && bit_of_job(job) != 0) return bit_of_job(job);
    }
    return 0;
}

uint8_t jobs_for(uint8_t requested, const CacheHeader* h) {
    uint8_t jobs = 0;
    for (const JobRow& row : kJobTable)
        if ((requested & row.bit) != 0) jobs = static_cast<uint8_t>(jobs | row.jobs);
    if (h->cache_type != 0) jobs = static_cast<uint8_t>(jobs & ~FILE_IMG_JOB_HEADER);
    for (const JobBit& p : kJobBits)
        if (p.bit != 0 && (h->cache_type & p.bit) != 0) jobs = static_cast<uint8_t>(jobs & ~p.job);
    return jobs;
}

// One finished job's read: what it leaves in the header.
uint32_t general_step(FileCtrlNode* node, ImgReadState* s, uint32_t bytes) {
    CacheHeader* h = header_of(node);
    uint32_t r = FILE_CTRL_OK;
    switch (s->current) {
    case FILE_IMG_JOB_HEADER: {
        file_img_SetHeaderSize(h, bytes);
        uint8_t thm_in_header = 0;
        r = file_img_ParseHeaderForReadGeneral(h, s->type, s->file_size, &thm_in_header);
        if (r != FILE_CTRL_OK) break;
        if (thm_in_header != 0) {
            file_img_MarkThm(h);
            s->done = static_cast<uint8_t>(s->done | FILE_IMG_JOB_THM);
        }
        if (adopt_cached(node, s)) {
            // The cached header decides what is left to do.
            s->done = static_cast<uint8_t>(s->done | FILE_IMG_JOB_HEADER);
            s->jobs = static_cast<uint8_t>(jobs_for(s->wanted, header_of(node)) | s->done);
            break;
        }
        register_fresh(node, s);
        if (s->held == 0) r = FILE_CTRL_ERR_NG;
        break;
    }
    case FILE_IMG_JOB_THM:
    case FILE_IMG_JOB_THM_R: {
        uint8_t bit = s->current == FILE_IMG_JOB_THM ? FILE_IMG_THM : FILE_IMG_THM_R;
        r = file_img_ParseThmForReadGeneral(h, bit, file_img_HostPtr(s->temp), bytes, s->file_size);
        if (r == FILE_CTRL_OK) {
            if (bit == FILE_IMG_THM) file_img_MarkThm(h);
            else file_img_MarkThmR(h);
        }
        file_img_GiveBackBlocks(&s->temp, 1);
        break;
    }
    case FILE_IMG_JOB_SCN:
        file_img_SetScn(h, bytes, s->type);
        r = file_img_ParseScnForReadGeneral(h, FILE_IMG_SCN);
        break;
    case FILE_IMG_JOB_PRI: file_img_SetPri(h, bytes, s->type); break;
    case FILE_IMG_JOB_SCN_R:
        file_img_SetScnR(h, bytes);
        r = file_img_ParseScnForReadGeneral(h, FILE_IMG_SCN_R);
        break;
    case FILE_IMG_JOB_PRI_R: file_img_SetPriR(h, bytes); break;
    default: r = FILE_CTRL_ERR_NG; break;
    }
    if (r == FILE_CTRL_OK) s->done = static_cast<uint8_t>(s->done | s->current);
    s->current = 0;
    return r;
}

// Sends the next job's read; `finished` when none is left.
uint32_t general_next(FileCtrlNode* node, ImgReadState* s, bool* finished) {
    uint8_t left = static_cast<uint8_t>(s->jobs & ~s->done & 0x7F);
    *finished = left == 0;
    if (left == 0) return FILE_CTRL_OK;
    uint8_t job = static_cast<uint8_t>(left & -left);
    CacheHeader* h = header_of(node);
    FileImgReadParam param{};
    uint32_t r = file_img_ReadGeneral_SetReadParam(h, s->type, job, s->file_size, &param);
    if (detail()) {
        std::printf("[FILE_IMG]file_img_ReadGeneral_SetReadParam() / ret = %08x\r\n", unsigned(r));
        std::printf("- readOffset    = %08x\r\n- readSize      = %08x\r\n- readCount     = %08x\r\n",
                    unsigned(param.offset), unsigned(param.size), unsigned(param.blocks));
    }
    if (r != FILE_CTRL_OK) return r;
    s->current = job;
    put_state(node, *s);
    if (param.slots != nullptr) return send_read(node, param, param.slots, general_read_cb);
    // A thumbnail's leading bytes go into one temporary block, kept in the node's state.
    if (param.blocks != 1) return FILE_CTRL_ERR_NG;
    uint32_t temp = 0;
    r = send_read(node, param, &temp, general_read_cb);
    s->temp = r == FILE_CTRL_OK ? temp : 0;
    put_state(node, *s);
    return r;
}

void general_fail(FileCtrlNode* node, ImgReadState* s, uint32_t result) {
    if (s->temp != 0) file_img_GiveBackBlocks(&s->temp, 1);
    uint8_t bit = lowest_pending_type(s->jobs, s->done);
    put_state(node, *s);
    if (bit != 0) free_part(node, bit);
    if (header_of(node) == nullptr) {
        s->held = 0;  // the header went with its last part
        put_state(node, *s);
    }
    finish(node, result);
}

// ---- the get-image handler --------------------------------------------------------------------

void answer_at_once(const FileCtrlMsg* msg, uint32_t result, CacheHeader* header, const ImgReadState& s,
                    const char* who) {
    end_read(file_ctrl_RecordOf<FileCtrlGetImageReq>(msg), msg->id, result, header, s, who);
}

void get_image(const FileCtrlMsg* msg, bool ahead, bool movie_thm = false) {
    auto req = file_ctrl_RecordOf<FileCtrlGetImageReq>(msg);
    ImgReadState s{};
    s.ahead = ahead ? 1 : 0;
    s.movie_thm = movie_thm ? 1 : 0;
    s.wanted = static_cast<uint8_t>(req.parts & FILE_IMG_ALL);
    s.generation = file_img_EngineGeneration();
    const char* who = "file_img_ReadEnd";
    if (s.wanted == 0) return answer_at_once(msg, FILE_CTRL_ERR_PARAM, nullptr, s, who);
    if (!file_img_IsActive()) return answer_at_once(msg, FILE_IMG_RES_NO_MEMORY, nullptr, s, who);
    // After a media change the old caches go; a held one or one a read works on stays
    // until it is idle.
    file_img_FlushCachesOfOldMedium();
    if ((req.object & FILE_CTRL_OBJ_MEDIUM_MASK) != 0) {
        uint8_t drive = file_img_DriveIndex(req.object);
        if (drive > 1) return answer_at_once(msg, FILE_CTRL_ERR_PARAM, nullptr, s, who);
        uint32_t check = file_img_CheckMedium(drive);
        uint32_t code = check & 0xFFFF;
        if (code != FILE_CTRL_OK && code != FILE_CTRL_ERR_PROTECT) return answer_at_once(msg, check, nullptr, s, who);
    }
    // A cache of the medium before a change, still held: the object of that number now is
    // another file's or none, and its cache cannot be made while the old one keeps the place.
    if (uint32_t refusal = file_img_OldMediumCacheRefusal(req.object); refusal != FILE_IMG_RES_OK) {
        return answer_at_once(msg, refusal, nullptr, s, who);
    }
    uint32_t r = object_type(req.object, &s.type);
    if (r == FILE_CTRL_OK && !movie_thm) r = file_size_of(req.object, &s.file_size);
    if (r != FILE_CTRL_OK) {
        // An object of no known file (a kept shot that no card holds) is a single image that
        // only a whole cache of it can give.
        CacheHeader* cached = file_img_RefCacheHeader(req.object);
        uint8_t single = static_cast<uint8_t>(s.wanted & (FILE_IMG_PRI | FILE_IMG_SCN | FILE_IMG_THM));
        s.held = cached != nullptr ? 1 : 0;
        if (cached != nullptr && single != 0 && missing(cached, single) == 0) {
            return answer_at_once(msg, FILE_CTRL_OK, cached, s, "file_img_ReadEndForCache");
        }
        return answer_at_once(msg, r, nullptr, s, who);  // the reference goes with the answer
    }
    bool mpo = s.type == FILE_IMG_TYPE_MPO;
    if (!mpo) {
        // A single image has no second one.
        s.wanted = static_cast<uint8_t>(s.wanted & (FILE_IMG_PRI | FILE_IMG_SCN | FILE_IMG_THM));
        if (s.wanted == 0) return answer_at_once(msg, FILE_CTRL_ERR_PARAM, nullptr, s, who);
    }

    CacheHeader* h = file_img_RefCacheHeader(req.object);
    s.held = h != nullptr ? 1 : 0;
    if (h != nullptr && missing(h, s.wanted) == 0) {
        return answer_at_once(msg, FILE_CTRL_OK, h, s, "file_img_ReadEndForCache");
    }
    if (h == nullptr) {
        r = file_img_NewCacheHeader(&h, req.object, ahead);
        if (r != FILE_CTRL_OK) return answer_at_once(msg, r, nullptr, s, who);
        s.fresh = 1;
    }
    FileCtrlNode* node = nullptr;
    r = open_node(msg, h, s, &node);
    if (r == FILE_CTRL_OK) {
        if (mpo) {
            s.jobs = jobs_for(s.wanted, h);
            put_state(node, s);
            bool finished = false;
            r = s.jobs == 0 ? FILE_CTRL_ERR_PARAM : general_next(node, &s, &finished);
            if (r == FILE_CTRL_OK && finished) return finish(node, FILE_CTRL_OK);
        } else {
            uint8_t left = missing(h, s.wanted);
            r = s.fresh == 0 && (left & (FILE_IMG_PRI | FILE_IMG_SCN)) != 0 ? start_image_read(node, left)
                                                                             : read_header(node);
        }
        if (r == FILE_CTRL_OK) return;
        file_ctrl_FinishReq(node);
    }
    if (s.fresh != 0) file_img_DiscardHeader(h);
    answer_at_once(msg, r, nullptr, s, who);
}

}  // namespace

// ---- requests ---------------------------------------------------------------------------------------

void file_img_GetImageReq(const FileCtrlMsg* msg) { get_image(msg, false); }

void file_img_GetImageAheadReq(const FileCtrlMsg* msg) { get_image(msg, true); }

// Request 42: a movie's thumbnail file is read as a picture of its own. A cached one that
// lacks a part asked for (its primary read failed before) reads that part, as for a picture.
void file_img_GetMp4ThmReq(const FileCtrlMsg* msg) {
    auto req = file_ctrl_RecordOf<FileCtrlGetImageReq>(msg);
    if ((req.object & FILE_CTRL_OBJ_MOVIE) == 0) {
        ImgReadState s{};
        return answer_at_once(msg, FILE_CTRL_ERR_PARAM, nullptr, s, "file_img_ReadEnd");
    }
    get_image(msg, false, true);
}

// ---- request 43: an AVCHD movie's thumbnail from the AV index ----------------------------------

namespace {

constexpr int32_t kAviIndexSem = 158;
const FileCtrlAviIndex* s_avi_index = nullptr;  // set at start, before the task serves requests

// The media core's refusals in the file server's terms.
uint32_t avi_result(uint32_t core) {
    switch (core) {
    case 0: return FILE_CTRL_OK;
    case 4: return FILE_CTRL_ERR_PARAM;
    case 9:
    case 10: return 10;
    case 12:
    case 13: return 9;
    case 15: return 5;
    default: return FILE_CTRL_ERR_NG;
    }
}

// The content's thumbnail into the header's block: its length, or the failure.
uint32_t fetch_avi_thumbnail(const FileCtrlAvcHdThmReq& req, CacheHeader* h, uint32_t* length) {
    uint8_t code = FILE_DRV_CODE_NONE;
    uint16_t folder = 0, file = 0;
    file_img_SplitObjectNo(req.object, &code, &folder, &file);
    const FileCtrlAviIndex* index = s_avi_index;
    if (index == nullptr || index->content_id == nullptr || index->thumbnail == nullptr) return FILE_CTRL_ERR_NG;
    CMN_WaiSem(kAviIndexSem);
    uint32_t content = 0;
    uint32_t core = index->content_id(req.handle, folder, file, &content);
    if (core == 0) core = index->thumbnail(req.handle, content, FILE_CTRL_AVI_THUMBNAIL_MAX,
                                           file_img_HostPtr(h->header.addr_host), length);
    CMN_SigSem(kAviIndexSem);
    uint32_t r = avi_result(core);
    // A length the buffer cannot have held is no thumbnail.
    if (r == FILE_CTRL_OK && (*length == 0 || *length > FILE_CTRL_AVI_THUMBNAIL_MAX)) r = FILE_IMG_ERR_PARSE;
    return r;
}

// Builds the new header of the object from the AV index: the JPEG is the header's block
// (the thumbnail) and a copy in one block is the primary. The header is registered.
uint32_t build_avi_thumbnail(const FileCtrlAvcHdThmReq& req, CacheHeader* h) {
    uint32_t r = file_img_TakeBlocksForRead(req.object, &h->header.addr_host, 1, false);
    if (r != FILE_CTRL_OK) return r;
    uint32_t length = 0;
    r = fetch_avi_thumbnail(req, h, &length);
    if (r != FILE_CTRL_OK) return r;
    file_img_SetHeaderSize(h, length);
    STL_HeaderBlock block{0, h->header.addr, file_img_HostPtr(h->header.addr_host), length};
    if (STL_IFDParser(&block, &h->parse_data, EXIF_PARSE_NORMAL) != STL_PARSE_OK) {
        if (detail())
            std::printf("## PARSE ERROR !! / func = %s, line = %d\r\n", "file_img_GetAvcHdThmReq", __LINE__);
        return FILE_IMG_ERR_PARSE;
    }
    h->parse_data.pri_img.size = length;
    file_img_SetThm(h, length);
    r = file_img_TakeBlocksForRead(req.object, &h->primary.blk_list_host[0], 1, false);
    if (r != FILE_CTRL_OK) return r;
    std::memcpy(file_img_HostPtr(h->primary.blk_list_host[0]), file_img_HostPtr(h->header.addr_host), length);
    r = file_img_RegisterCache(req.object, h);
    if (r != FILE_CTRL_OK) {
        file_img_GiveBackBlocks(&h->primary.blk_list_host[0], 1);
        return r;
    }
    file_img_SetPri(h, length, FILE_IMG_TYPE_JPEG);
    return FILE_CTRL_OK;
}

}  // namespace

void FILE_CTRL_SetAviIndex(const FileCtrlAviIndex* index) { s_avi_index = index; }

void file_img_RegisterStill(const char* path, const uint16_t shot[6]) {
    const FileCtrlAviIndex* index = s_avi_index;
    if (index == nullptr || index->register_still == nullptr || path == nullptr) return;
    CMN_WaiSem(kAviIndexSem);
    uint32_t core = index->register_still(path, shot);
    CMN_SigSem(kAviIndexSem);
    // The still is on the card whatever the index says. One the media core cannot take while a
    // recording writes, it registers once the recording has ended.
    if (core != 0) file_log_ErrHook(avi_result(core), FILE_REQ_WRITE_IMAGE, 0, 46);
}

void file_img_RemoveStill(uint16_t folder, uint16_t file) {
    const FileCtrlAviIndex* index = s_avi_index;
    if (index == nullptr || index->remove_still == nullptr) return;
    CMN_WaiSem(kAviIndexSem);
    uint32_t core = index->remove_still(folder, file);
    CMN_SigSem(kAviIndexSem);
    if (core != 0) file_log_ErrHook(avi_result(core), FILE_REQ_DELETE, 0, 47);
}

void file_img_GetAvcHdThmReq(const FileCtrlMsg* msg) {
    auto req = file_ctrl_RecordOf<FileCtrlAvcHdThmReq>(msg);
    const char* who = "file_img_ReadEnd";
    if (!file_img_IsActive()) return read_end(req.callback, FILE_IMG_RES_NO_MEMORY, msg->id, nullptr, who);
    file_img_FlushCachesOfOldMedium();
    if (uint32_t refusal = file_img_OldMediumCacheRefusal(req.object); refusal != FILE_IMG_RES_OK) {
        return read_end(req.callback, refusal, msg->id, nullptr, who);
    }
    // Asked again while the client holds it: the cached pictures serve.
    CacheHeader* cached = file_img_RefCacheHeader(req.object);
    if (cached != nullptr) {
        uint32_t r = missing(cached, FILE_IMG_PRI | FILE_IMG_THM) == 0 ? FILE_CTRL_OK : FILE_IMG_ERR_NO_PRI;
        file_img_UnrefCacheHeader(req.object);
        if (r == FILE_CTRL_OK) file_img_UseCountUp(req.object);
        return read_end(req.callback, r, msg->id, r == FILE_CTRL_OK ? cached : nullptr, "file_img_ReadEndForCache");
    }
    CacheHeader* h = nullptr;
    uint32_t r = file_img_NewCacheHeader(&h, req.object, false);
    if (r != FILE_CTRL_OK) return read_end(req.callback, r, msg->id, nullptr, who);
    r = build_avi_thumbnail(req, h);
    if (r != FILE_CTRL_OK) {
        // Everything the header took goes back with it, registered or not.
        if (file_img_FindCache(req.object) != nullptr) file_img_FreeCacheOfObject(req.object);
        else file_img_DiscardHeader(h);
        return read_end(req.callback, r, msg->id, nullptr, who);
    }
    file_img_UseCountUp(req.object);
    read_end(req.callback, FILE_CTRL_OK, msg->id, h, who);
}

void file_img_GetAvcHdThmMedia(const FileCtrlMsg* msg) {
    auto req = file_ctrl_RecordOf<FileCtrlAvcHdThmReq>(msg);
    CacheHeader* h = (req.object & FILE_CTRL_OBJ_MEDIUM_MASK) == 0 ? file_img_RefCacheHeader(req.object) : nullptr;
    if (h != nullptr) {
        file_img_UnrefCacheHeader(req.object);
        file_img_UseCountUp(req.object);
        return read_end(req.callback, FILE_CTRL_OK, msg->id, h, "file_img_ReadEndForCache");
    }
    read_end(req.callback, FILE_CTRL_ERR_UNSUPPORTED, msg->id, nullptr, "file_img_ReadEnd");
}

void file_img_GetAvcHdThm_Error(const FileCtrlMsg* msg) {
    read_end(file_ctrl_RecordOf<FileCtrlAvcHdThmReq>(msg).callback, FILE_CTRL_ERR_STATE, msg->id, nullptr,
             "file_img_ReadEnd");
}

void file_img_GetAvcHdThm_Cancel(const FileCtrlMsg* msg) {
    read_end(file_ctrl_RecordOf<FileCtrlAvcHdThmReq>(msg).callback, FILE_CTRL_ERR_CANCEL, msg->id, nullptr,
             "file_img_ReadEnd");
}

void file_img_GetImageMedia(const FileCtrlMsg* msg) {
    auto req = file_ctrl_RecordOf<FileCtrlGetImageReq>(msg);
    ImgReadState s{};
    uint8_t wanted = static_cast<uint8_t>(req.parts & FILE_IMG_ALL);
    CacheHeader* h = nullptr;
    // While the media are processed only what no medium holds is served, and only from the cache.
    if ((req.object & FILE_CTRL_OBJ_MEDIUM_MASK) == 0) h = file_img_RefCacheHeader(req.object);
    s.held = h != nullptr ? 1 : 0;
    if (h != nullptr && wanted != 0 && missing(h, wanted) == 0) {
        return answer_at_once(msg, FILE_CTRL_OK, h, s, "file_img_ReadEndForCache");
    }
    if (s.held != 0) file_img_UnrefCacheHeader(req.object);
    read_end(req.callback, FILE_CTRL_ERR_UNSUPPORTED, msg->id, nullptr, "file_img_ReadEnd");
}

void file_img_GetImage_Error(const FileCtrlMsg* msg) {
    read_end(file_ctrl_RecordOf<FileCtrlGetImageReq>(msg).callback, FILE_CTRL_ERR_STATE, msg->id, nullptr,
             "file_img_ReadEnd");
}

void file_img_GetImage_Cancel(const FileCtrlMsg* msg) {
    read_end(file_ctrl_RecordOf<FileCtrlGetImageReq>(msg).callback, FILE_CTRL_ERR_CANCEL, msg->id, nullptr,
             "file_img_ReadEnd");
}

namespace {

void free_holds(const FileCtrlMsg* msg, uint32_t object, uint32_t count, FileCtrlCallback callback) {
    uint32_t r = file_img_UseCountDown(object, count);
    // A movie's thumbnail is not kept once given back.
    if (r == FILE_CTRL_OK && (object & (kObjMovieOther | FILE_CTRL_OBJ_MOVIE)) != 0) {
        r = file_img_FreeCacheOfObject(object);
    }
    file_ctrl_AnswerDone(callback, msg->id, r);
}

}  // namespace

void file_img_FreeImageReq(const FileCtrlMsg* msg) {
    auto req = file_ctrl_RecordOf<FileCtrlFreeImageReq>(msg);
    free_holds(msg, req.object, 1, req.callback);
}

void file_img_FreeImageMultiReq(const FileCtrlMsg* msg) {
    auto req = file_ctrl_RecordOf<FileCtrlFreeImageMultiReq>(msg);
    free_holds(msg, req.object, req.count, req.callback);
}

void file_img_FreeImage_Error(const FileCtrlMsg* msg) {
    if (msg->number == FILE_REQ_FREE_IMAGE_MULTI) {
        file_ctrl_AnswerDone(file_ctrl_RecordOf<FileCtrlFreeImageMultiReq>(msg).callback, msg->id, FILE_CTRL_ERR_STATE);
    } else {
        file_ctrl_AnswerDone(file_ctrl_RecordOf<FileCtrlFreeImageReq>(msg).callback, msg->id, FILE_CTRL_ERR_STATE);
    }
}

// ---- responses --------------------------------------------------------------------------------------

namespace {

// What a read's response brings: its node and state, the header, the bytes read and the
// result (cancelled, or the failure named for the part `bit` was filling).
struct ReadDone {
    FileCtrlNode* node;
    ImgReadState s;
    CacheHeader* h;
    uint32_t bytes;
    uint32_t r;
};

bool read_done(const FileCtrlMsg* msg, uint8_t bit, ReadDone* d) {
    uint32_t lower = 0;
    d->node = img_node_of(msg, &lower, &d->bytes);
    if (d->node == nullptr) return false;
    d->s = read_state_of(d->node);
    d->h = header_of(d->node);
    d->r = d->node->cancel != 0 ? FILE_CTRL_ERR_CANCEL : read_result(lower, bit);
    return true;
}

}  // namespace

void file_img_HeaderReadDone(const FileCtrlMsg* msg) {
    ReadDone d{};
    if (!read_done(msg, FILE_IMG_THM, &d)) return;
    FileCtrlNode* node = d.node;
    ImgReadState s = d.s;
    CacheHeader* h = d.h;
    uint32_t bytes = d.bytes;
    uint32_t r = d.r;
    if (r == FILE_CTRL_OK && s.movie_thm != 0 && s.file_size == 0) {
        // A thumbnail file is smaller than the header read: what came is the whole file.
        if (bytes < FILE_IMG_HEADER_READ) {
            s.file_size = bytes;
            put_state(node, s);
        } else {
            r = FILE_IMG_ERR_PARSE;
        }
    }
    if (r == FILE_CTRL_OK) {
        file_img_SetHeaderSize(h, bytes);
        r = file_img_HeaderParse(h, s.type, s.file_size);
        if (r != FILE_CTRL_OK && detail()) {
            std::printf("## PARSE ERROR !! / func = %s, line = %d, objectType =0x%02x", "file_img_HeaderParse",
                        __LINE__,
                        unsigned(s.type));
            file_img_DumpHeader("CacheHeader", h);
        }
    }
    if (r != FILE_CTRL_OK) {
        if (s.fresh != 0) {
            file_img_DiscardHeader(h);
            node->data = nullptr;
        } else {
            free_part(node, FILE_IMG_THM);
        }
        return finish(node, r);
    }
    file_img_SetThm(h, bytes);
    if (s.fresh != 0 && adopt_cached(node, &s)) return continue_or_end(node, 0);
    register_fresh(node, &s);
    continue_or_end(node, FILE_IMG_THM);
}

void file_img_ScnReadDone(const FileCtrlMsg* msg) {
    ReadDone d{};
    if (!read_done(msg, FILE_IMG_SCN, &d)) return;
    if (d.r == FILE_CTRL_OK) {
        file_img_SetScn(d.h, d.bytes, d.s.type);
        d.r = file_img_ScnParse(d.h);
    }
    if (d.r != FILE_CTRL_OK) {
        // The screen area's blocks go back whether or not it was marked.
        free_part(d.node, FILE_IMG_SCN);
        return finish(d.node, d.r);
    }
    continue_or_end(d.node, FILE_IMG_SCN);
}

void file_img_PriReadDone(const FileCtrlMsg* msg) {
    ReadDone d{};
    if (!read_done(msg, FILE_IMG_PRI, &d)) return;
    if (d.r != FILE_CTRL_OK) {
        free_part(d.node, FILE_IMG_PRI);
        return finish(d.node, d.r);
    }
    file_img_SetPri(d.h, d.bytes, d.s.type);
    finish(d.node, FILE_CTRL_OK);
}

void file_img_GeneralSeqStepDone(const FileCtrlMsg* msg) {
    uint32_t lower = 0, bytes = 0;
    FileCtrlNode* node = img_node_of(msg, &lower, &bytes);
    if (node == nullptr) return;
    ImgReadState s = read_state_of(node);
    uint8_t bit = lowest_pending_type(s.jobs, s.done);
    uint32_t r = node->cancel != 0 ? FILE_CTRL_ERR_CANCEL : read_result(lower, bit);
    if (r == FILE_CTRL_OK) r = general_step(node, &s, bytes);
    bool finished = false;
    if (r == FILE_CTRL_OK) r = general_next(node, &s, &finished);
    if (r != FILE_CTRL_OK) {
        if (s.fresh != 0) {
            if (s.temp != 0) file_img_GiveBackBlocks(&s.temp, 1);
            file_img_DiscardHeader(header_of(node));
            node->data = nullptr;
            put_state(node, s);
            return finish(node, r);
        }
        return general_fail(node, &s, r);
    }
    put_state(node, s);
    if (finished) finish(node, FILE_CTRL_OK);
}
