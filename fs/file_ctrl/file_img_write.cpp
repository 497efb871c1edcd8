// Still-image writes: the write record (the capture's spool header) checked against
// configuration area 3, the object's files written in the order MPO, JPEG, RAW through
// transfer descriptors of at most 1 MiB with 0xFF padding to 32 KiB, and the DCIM, DCF,
// MP_ROOT, movie and MISC folders made on demand before the first file, with the requests
// that make folders.
#include <cstdio>
#include <cstring>

#include "app/core/cmn.h"
#include "app/sys/sys_rtc.h"
#include "fs/dfm/dfm_dma.h"
#include "fs/file_ctrl/file_backup.h"
#include "fs/file_ctrl/file_ctrl_local.h"
#include "platform/bytes/byte_order.h"

namespace {

constexpr uint32_t kPadUnit = 0x8000;     // files end on a 32 KiB boundary
constexpr uint32_t kPieceMax = 0x100000;  // one descriptor, and the boundary a file never ends on
// Where a folder chain keeps its date and a write its retry mark in the node's record
// copy, past the request records that use them.
constexpr size_t kDateAt = 40;
constexpr size_t kRetryAt = 48;
static_assert(sizeof(FileCtrlWriteImageReq) <= kDateAt && sizeof(FileCtrlDriveReq) <= kDateAt,
              "the chain's date lies past the request record");
static_assert(kDateAt + sizeof(FmgrDateTime) <= kRetryAt && kRetryAt < FILE_CTRL_RECORD_SIZE, "node record layout");

FmgrDateTime* date_of(FileCtrlNode* node) { return reinterpret_cast<FmgrDateTime*>(node->record + kDateAt); }

FileCtrlNode* write_node_by_handle(const FileCtrlMsg* msg) {
    FileCtrlNode* node = nullptr;
    if (file_ctrl_FindReq(FILE_KEY_HANDLE, msg->id, &node) != FILE_CTRL_OK) return nullptr;
    return node;
}

FileCtrlNode* node_by_id(uint32_t id) {
    FileCtrlNode* node = nullptr;
    if (file_ctrl_FindReq(FILE_KEY_ID, id, &node) != FILE_CTRL_OK) return nullptr;
    return node;
}

uint32_t mapped_of(const FileCtrlMsg* msg, uint32_t site) {
    return file_ctrl_ConvResult(ByteOrder_ReadLE32(msg->record), site);
}

// ---- configuration area 3 ---------------------------------------------------------------------------

// An area the companion named: its physical address inside area 3, its logical twin the
// matching address, and all its bytes inside area 3.
bool area_fits(const SpoolArea& a) {
    CmnCnfData c{};
    CMN_GetConfData(CNF_AV_DATAFLOW, &c);
    if (c.logical == nullptr) return false;
    uint32_t phys = a.physical & ~CMN_PHYS_FLAG;
    if (phys < c.physical || phys - c.physical > c.size) return false;
    uint32_t at = phys - c.physical;
    if (a.size > c.size - at) return false;
    uint64_t twin = reinterpret_cast<uintptr_t>(c.logical) + at;
    return twin <= 0xFFFFFFFFu && a.logical == uint32_t(twin);
}

uint8_t* logical_of(uint32_t logical) { return reinterpret_cast<uint8_t*>(uintptr_t(logical)); }

bool part_fits(const SpoolArea* areas, uint64_t total, uint32_t offset) {
    if (total == 0) return true;
    uint64_t room = 0;
    for (int a = 0; a < 2; ++a) {
        const SpoolArea& area = areas[a];
        if (area.logical == 0) {
            if (a == 0) return false;
            break;
        }
        if (!area_fits(area)) return false;
        if (a == 0) {
            if (offset > area.size) return false;
            room += area.size - offset;
        } else {
            room += area.size;
        }
    }
    return total <= room;
}

uint32_t phys_of(const uint8_t* p) {
    return CMN_GetPhysicalAddr(CNF_AV_DATAFLOW, reinterpret_cast<uintptr_t>(p), "file_img") & ~CMN_PHYS_FLAG;
}

// 0xFF over [p, p + length): the odd bytes by the processor, the rest by the DMA fill. A
// fill that fails is done by the processor: it costs time, never the picture.
void fill_ff(uint8_t* p, uint32_t length) {
    uint32_t head = length % 4;
    std::memset(p, 0xFF, head);
    if (length - head == 0) return;
    uint32_t r = dfm_DmaFillInit();
    if (r == DFM_DMA_OK) {
        r = dfm_DmaFillAdd(phys_of(p + head), length - head);
        if (r == DFM_DMA_OK) r = dfm_DmaFillStart();
        dfm_DmaFillTerm();
    }
    if (r != DFM_DMA_OK) std::memset(p + head, 0xFF, length - head);
}

// The pad buffer's first `length` bytes 0xFF, by the processor when the fill fails; false
// when there is no pad buffer.
bool fill_pad_buffer(uint32_t length) {
    uint8_t* area = dfm_DmaWorkArea();
    if (area == nullptr) return false;
    uint32_t r = dfm_DmaFillInit();
    if (r == DFM_DMA_OK) {
        r = dfm_DmaFillWorkArea(length);
        if (r == DFM_DMA_OK) r = dfm_DmaFillStart();
        dfm_DmaFillTerm();
    }
    if (r != DFM_DMA_OK) std::memset(area, 0xFF, length);
    return true;
}

// ---- the write chain ------------------------------------------------------------------------------

void img_write_cb(uint8_t kind, uint32_t trace, const FmgrFileResult* r) {
    file_log_TraceFmgrDone(trace, uint32_t(r->result));
    uint32_t data[3] = {kind, r->total, uint32_t(r->result)};
    file_ctrl_SendComplete(FILE_RES_WRITE_DONE, data, sizeof data, r->id);
}
void jpeg_write_cb(const FmgrFileResult* r) { img_write_cb(FILE_KIND_JPG, 0x8F000026, r); }
void raw_write_cb(const FmgrFileResult* r) { img_write_cb(FILE_KIND_QRW, 0x8F000027, r); }
void mpo_write_cb(const FmgrFileResult* r) { img_write_cb(FILE_KIND_MPO, 0x8F00003F, r); }

void answer_write(FileCtrlNode* node, uint32_t result) {
    auto rec = file_ctrl_RecordOf<FileCtrlWriteImageReq>(node->record);
    uint32_t id = node->id;
    uint32_t object = node->value;
    file_ctrl_FinishReq(node);
    file_ctrl_AnswerObject(rec.callback, object, id, result);
}

bool has_raw(const SpoolHeader* h) { return uint64_t(h->rawFirstSize) + h->rawSecond.size != 0; }

uint32_t write_kind(FileCtrlNode* node, uint8_t kind) {
    auto rec = file_ctrl_RecordOf<FileCtrlWriteImageReq>(node->record);
    const SpoolHeader* h = rec.record;
    FileCtrlBlock* block = node->block;
    DfmObjectId o = file_img_DfmObject(node->value);
    std::memset(block->path, 0, sizeof block->path);
    std::memset(block->desc, 0, sizeof block->desc);
    uint32_t r = file_ctrl_ConvResult(DFM_ObjGetObjectPath(&o, kind, block->path), 13);
    if (r != FILE_CTRL_OK) return r;
    uint32_t count = 0;
    const SpoolArea* last = nullptr;
    FmgrFileCallback cb = nullptr;
    switch (kind) {
    case FILE_KIND_JPG:
        r = file_img_BuildWriteList(h->jpegArea, h->jpegTotal, h->jpegOffset, block->desc, &count);
        cb = jpeg_write_cb;
        break;
    case FILE_KIND_MPO:
        r = file_img_BuildWriteList(h->mpoArea, h->mpoTotal, h->mpoOffset, block->desc, &count);
        cb = mpo_write_cb;
        break;
    case FILE_KIND_QRW: {
        r = file_img_BuildWriteList(h->rawArea, h->rawFirstSize, h->rawOffset, block->desc, &count);
        cb = raw_write_cb;
        uint32_t left = h->rawSecond.size;
        uint64_t at = count > 0 ? block->desc[count - 1].offset + block->desc[count - 1].size : 0;
        uint8_t* p = logical_of(h->rawSecond.logical);
        while (r == FILE_CTRL_OK && left > 0) {
            if (count >= FMGR_MAX_BLOCKS) break;   // cut at the block list's limit
            uint32_t piece = left < kPieceMax ? left : kPieceMax;
            block->desc[count++] = FmgrBlock{p, piece, at};
            p += piece;
            at += piece;
            left -= piece;
        }
        break;
    }
    default:
        return FILE_CTRL_ERR_PARAM;
    }
    if (r != FILE_CTRL_OK) return r;
    if (count == 0) return FILE_CTRL_ERR_PARAM;
    uint64_t data_bytes = 0, wanted = kind == FILE_KIND_JPG   ? h->jpegTotal
                                    : kind == FILE_KIND_MPO ? h->mpoTotal
                                                            : uint64_t(h->rawFirstSize) + h->rawSecond.size;
    for (uint32_t i = 0; i < count; ++i) data_bytes += block->desc[i].size;
    if (data_bytes < wanted)
        std::printf("[FileSrv] file_img: %s cut at %u blocks: %llu of %llu bytes written\r\n", block->path,
                    unsigned(FMGR_MAX_BLOCKS), static_cast<unsigned long long>(data_bytes),
                    static_cast<unsigned long long>(wanted));
    // The area that holds the last descriptor: the RAW's second part, else the part's
    // second area when the data reached it, else its first.
    const SpoolArea* areas = kind == FILE_KIND_JPG ? h->jpegArea : kind == FILE_KIND_MPO ? h->mpoArea : h->rawArea;
    if (kind == FILE_KIND_QRW && h->rawSecond.size != 0) {
        last = &h->rawSecond;
    } else {
        const uint8_t* end = static_cast<const uint8_t*>(block->desc[count - 1].buffer);
        const uint8_t* second = logical_of(areas[1].logical);
        last = areas[1].logical != 0 && end >= second && end < second + areas[1].size ? &areas[1] : &areas[0];
    }
    r = file_img_Padding(block->desc, &count, last);
    if (r != FILE_CTRL_OK) return r;
    uint64_t bytes = 0;
    for (uint32_t i = 0; i < count; ++i) bytes += block->desc[i].size;
    node->status = uint32_t(bytes);
    node->bytes[1] = kind;
    FmgrFileReq req{block->path, block->desc, count, 1, 0, date_of(node), 6, cb};
    return file_ctrl_SendWriteReq(&req, node->id);
}

// The next file of the chain after `done` (0 at the start): MPO, JPEG, RAW.
uint8_t next_kind(const SpoolHeader* h, uint8_t done) {
    if (done == 0) return file_img_GetWriteKind(h);
    if (done == FILE_KIND_MPO && h->jpegTotal != 0) return FILE_KIND_JPG;
    if ((done == FILE_KIND_MPO || done == FILE_KIND_JPG) && has_raw(h)) return FILE_KIND_QRW;
    return 0;
}

void write_first(uint32_t result, uint32_t id) {
    FileCtrlNode* node = node_by_id(id);
    if (node == nullptr) return;
    if (result == FILE_CTRL_OK) {
        auto rec = file_ctrl_RecordOf<FileCtrlWriteImageReq>(node->record);
        result = write_kind(node, next_kind(rec.record, 0));
        if (result == FILE_CTRL_OK) return;
    }
    answer_write(node, result);
}

void after_misc(uint32_t result, uint32_t id) { write_first(result, id); }

void after_movie(uint32_t result, uint32_t id) {
    FileCtrlNode* node = node_by_id(id);
    if (node == nullptr) return;
    uint8_t drive = file_img_ObjectDriveCode(node->value);
    if (result == FILE_CTRL_OK && file_img_NeedMiscFolder(drive)) return file_img_PrepareMiscFolder(drive, id, after_misc);
    write_first(result, id);
}

void after_dcf(uint32_t result, uint32_t id) {
    FileCtrlNode* node = node_by_id(id);
    if (node == nullptr) return;
    if (result != FILE_CTRL_OK) return answer_write(node, result);
    file_img_PrepareMovieFolders(file_img_ObjectDriveCode(node->value), id, after_movie);
}

// ---- folders ---------------------------------------------------------------------------------------

void mk_cb(uint16_t response, uint32_t trace, const FmgrResult* r) {
    file_log_TraceFmgrDone(trace, uint32_t(r->result));
    uint32_t data[1] = {uint32_t(r->result)};
    file_ctrl_SendComplete(response, data, sizeof data, r->id);
}
void mk_dcim_cb(const FmgrResult* r) { mk_cb(FILE_RES_MK_DCIM, 0x8F00002E, r); }
void mk_dcf_cb(const FmgrResult* r) { mk_cb(FILE_RES_MK_DCF, 0x8F00002F, r); }
void mk_misc_cb(const FmgrResult* r) { mk_cb(FILE_RES_MK_MISC, 0x8F000030, r); }
void mk_movie_cb(const FmgrResult* r) { mk_cb(FILE_RES_MK_MOVIE, 0x8F000031, r); }
void mk_mp_root_cb(const FmgrResult* r) { mk_cb(FILE_RES_MK_MP_ROOT, 0x8F000032, r); }

// The drive serves files: mounted by the file server, and the file manager's drive in use.
bool drive_ready(uint8_t drive) {
    if (!file_img_IsMounted(drive)) return false;
    uint32_t state = 0;
    char letter = 0;
    return Fmgr_GetDriveState(0, &state, &letter) == FMGR_OK && state == 1 &&
           (Fmgr_GetCurrentDrive() == FMGR_DRIVE_SD ? 1 : 0) == drive;
}

uint32_t make_folder(uint8_t drive, const char* path, FmgrCallback cb, uint32_t id) {
    if (!drive_ready(drive)) return FILE_CTRL_ERR_FULL;
    FileCtrlNode* node = node_by_id(id);
    return file_ctrl_SendMkForlderReq(path, node != nullptr ? date_of(node) : nullptr, cb, id);
}

uint32_t make_dcim(uint8_t drive, uint32_t id) {
    char path[16] = {};
    uint32_t r = file_ctrl_ConvResult(DFM_GetDcimFolderPath(file_ctrl_ToDfmDrive(drive), path), 14);
    return r != FILE_CTRL_OK ? r : make_folder(drive, path, mk_dcim_cb, id);
}

uint32_t make_dcf(FileCtrlNode* node) {
    DfmFolderId f{file_img_ObjectFolder(node->value), file_img_ObjectDriveCode(node->value)};
    char path[FILE_CTRL_PATH_SIZE] = {};
    uint32_t r = file_ctrl_ConvResult(DFM_DirGetDirPath(&f, path), 41);
    return r != FILE_CTRL_OK ? r : make_folder(f.drive, path, mk_dcf_cb, node->id);
}

void run_cont(FileCtrlNode* node, uint32_t result) {
    FileCtrlCont cont = node->cont;
    uint32_t id = node->id;
    if (cont != nullptr) cont(result, id);
}

// The configuration file is gone (a new folder is being made): DCIM, then the DCF folder.
void config_removed(const void* completion) {
    const auto* done = static_cast<const FileCtrlConfigDone*>(completion);
    FileCtrlNode* node = node_by_id(done->id);
    if (node == nullptr) return;
    uint32_t r = done->result;
    if (r == FILE_CTRL_OK) {
        uint8_t drive = file_img_ObjectDriveCode(node->value);
        if (file_img_NeedDcimFolder(drive)) {
            r = make_dcim(drive, node->id);
        } else if (file_img_NeedDcfFolder(node->value)) {
            r = make_dcf(node);
        } else {
            return run_cont(node, FILE_CTRL_OK);
        }
    }
    if (r != FILE_CTRL_OK) run_cont(node, r);
}

void folder_made_chain_end(uint32_t result, uint32_t id) {
    FileCtrlNode* node = node_by_id(id);
    if (node == nullptr) return;
    auto rec = file_ctrl_RecordOf<FileCtrlDriveReq>(node->record);
    uint32_t object = result == FILE_CTRL_OK ? node->value : 0;
    uint16_t number = node->number;
    file_ctrl_FinishReq(node);
    if (number == FILE_REQ_MAKE_FOLDERS) file_ctrl_AnswerDone(rec.callback, id, result);
    else file_ctrl_AnswerObject(rec.callback, object, id, result);
}

void folder_made_chain_movie(uint32_t result, uint32_t id) {
    FileCtrlNode* node = node_by_id(id);
    if (node == nullptr) return;
    if (result != FILE_CTRL_OK) return folder_made_chain_end(result, id);
    file_img_SetRecFolder(file_img_ObjectDriveCode(node->value), file_img_ObjectFolder(node->value));
    file_img_PrepareMovieFolders(file_img_ObjectDriveCode(node->value), id, folder_made_chain_end);
}

// Shared start of requests 21 and 41: the node, the medium and the drive.
uint32_t folder_request_start(const FileCtrlMsg* msg, FileCtrlNode** node, uint8_t* drive) {
    auto rec = file_ctrl_RecordOf<FileCtrlDriveReq>(msg);
    *drive = uint8_t(rec.drive);
    if (file_ctrl_AcceptReq(msg, node) != FILE_CTRL_OK) return FILE_CTRL_ERR_NG;
    if (*drive > 1) return FILE_CTRL_ERR_PARAM;
    uint32_t check = file_img_CheckMedium(*drive);
    if ((check & 0xFFFF) != FILE_CTRL_OK) return check;
    if (!drive_ready(*drive)) return FILE_CTRL_ERR_FULL;
    file_ctrl_DateNow(date_of(*node));
    return FILE_CTRL_OK;
}

void folder_request_failed(const FileCtrlMsg* msg, FileCtrlNode* node, uint32_t result) {
    if (node != nullptr) file_ctrl_FinishReq(node);
    auto rec = file_ctrl_RecordOf<FileCtrlDriveReq>(msg);
    if (msg->number == FILE_REQ_MAKE_FOLDERS) file_ctrl_AnswerDone(rec.callback, msg->id, result);
    else file_ctrl_AnswerObject(rec.callback, 0, msg->id, result);
}

// A folder the DCF file manager makes in memory for the given date.
uint32_t new_folder(uint8_t drive, const FmgrDateTime* date, uint16_t* folder) {
    DfmDate d{date->year, date->month, date->day};
    char path[FILE_CTRL_PATH_SIZE] = {};
    return file_ctrl_ConvResult(DFM_DirGetDirNext(file_ctrl_ToDfmDrive(drive), &d, folder, path), 18);
}

}  // namespace

// ---- the write record --------------------------------------------------------------------------------

uint8_t file_img_GetWriteKind(const SpoolHeader* h) {
    if (h == nullptr || h->type != SPOOL_RECORD_TYPE_STILL) return 0;
    if (h->mpoTotal != 0) return FILE_KIND_MPO;
    if (h->jpegTotal != 0) return FILE_KIND_JPG;
    if (has_raw(h)) return FILE_KIND_QRW;
    return 0;
}

uint32_t file_img_CheckWriteRecord(const SpoolHeader* h) {
    if (h == nullptr || !CMN_ConfRangeValid(CNF_AV_DATAFLOW, reinterpret_cast<uintptr_t>(h), sizeof *h)) {
        return FILE_CTRL_ERR_PARAM;
    }
    if (h->type != SPOOL_RECORD_TYPE_STILL) return FILE_CTRL_OK;  // nothing will be written
    if (!part_fits(h->mpoArea, h->mpoTotal, h->mpoOffset)) return FILE_CTRL_ERR_PARAM;
    if (!part_fits(h->jpegArea, h->jpegTotal, h->jpegOffset)) return FILE_CTRL_ERR_PARAM;
    if (!part_fits(h->rawArea, h->rawFirstSize, h->rawOffset)) return FILE_CTRL_ERR_PARAM;
    if (h->rawSecond.size != 0 && (h->rawSecond.logical == 0 || !area_fits(h->rawSecond))) return FILE_CTRL_ERR_PARAM;
    return FILE_CTRL_OK;
}

uint32_t file_img_BuildWriteList(const SpoolArea* areas, uint32_t total, uint32_t offset, FmgrBlock* desc,
                                 uint32_t* count) {
    uint32_t n = 0;
    uint64_t at = 0;
    uint32_t left = total;
    bool cut = false;
    for (int a = 0; a < 2 && left > 0 && !cut; ++a) {
        const SpoolArea& area = areas[a];
        if (area.logical == 0) break;
        uint32_t skip = a == 0 ? offset : 0;
        if (skip > area.size) return FILE_CTRL_ERR_PARAM;
        uint32_t take = area.size - skip < left ? area.size - skip : left;
        uint8_t* p = logical_of(area.logical) + skip;
        uint32_t first = kPieceMax - (skip % kPieceMax);
        while (take > 0) {
            if (n >= FMGR_MAX_BLOCKS) {
                cut = true;   // the block list's limit: the file ends with the 32nd block
                break;
            }
            uint32_t limit = first != 0 ? first : kPieceMax;
            first = 0;
            uint32_t piece = take < limit ? take : limit;
            desc[n++] = FmgrBlock{p, piece, at};
            p += piece;
            at += piece;
            take -= piece;
            left -= piece;
        }
    }
    *count = n;
    return left == 0 || cut ? FILE_CTRL_OK : FILE_CTRL_ERR_PARAM;
}

uint32_t file_img_Padding(FmgrBlock* desc, uint32_t* count, const SpoolArea* last_area) {
    uint32_t n = *count;
    if (n == 0) return FILE_CTRL_ERR_PARAM;
    FmgrBlock& last = desc[n - 1];
    uint64_t end = last.offset + last.size;
    if (end % kPadUnit != 0) {
        uint32_t pad = uint32_t(kPadUnit - end % kPadUnit);
        uint8_t* tail = static_cast<uint8_t*>(last.buffer) + last.size;
        const uint8_t* area_end = last_area != nullptr ? logical_of(last_area->logical) + last_area->size : nullptr;
        if (area_end != nullptr && tail + pad <= area_end) {
            fill_ff(tail, pad);
            last.size += pad;
        } else {
            // No room after the data in its buffer: the padding comes from the pad buffer,
            // and nothing outside the companion's area is written. With no block left for
            // it, or no pad buffer, the file keeps its data unpadded.
            if (n >= FMGR_MAX_BLOCKS || !fill_pad_buffer(pad)) {
                *count = n;
                return FILE_CTRL_OK;
            }
            desc[n++] = FmgrBlock{dfm_DmaWorkArea(), pad, end};
        }
        end += pad;
    }
    if (n < FMGR_MAX_BLOCKS && end % kPieceMax == 0 && fill_pad_buffer(kPadUnit)) {
        desc[n++] = FmgrBlock{dfm_DmaWorkArea(), kPadUnit, end};
    }
    *count = n;
    return FILE_CTRL_OK;
}

// ---- request 7 --------------------------------------------------------------------------------------

void file_img_WriteImageReq(const FileCtrlMsg* msg) {
    auto rec = file_ctrl_RecordOf<FileCtrlWriteImageReq>(msg);
    FileCtrlNode* node = nullptr;
    if (file_ctrl_AcceptReq(msg, &node) != FILE_CTRL_OK) {
        return file_ctrl_AnswerObject(rec.callback, rec.object, msg->id, FILE_CTRL_ERR_NG);
    }
    node->value = rec.object;
    if ((rec.object & FILE_CTRL_OBJ_MEDIUM_MASK) == 0) {
        file_img_SetKeptStatus(rec.object, 2);
        return answer_write(node, FILE_CTRL_OK);
    }
    uint8_t drive = file_img_DriveIndex(rec.object);
    uint32_t r = drive <= 1 ? file_img_CheckMedium(drive) : FILE_CTRL_ERR_PARAM;
    if ((r & 0xFFFF) != FILE_CTRL_OK && (r & 0xFFFF) != FILE_CTRL_ERR_PROTECT) return answer_write(node, r);
    FileCtrlBlock* block = nullptr;
    if (file_ctrl_TakeBlock(&block) != FILE_CTRL_OK) return answer_write(node, FILE_CTRL_ERR_NG);
    file_ctrl_SetReqBlock(FILE_KEY_ID, msg->id, block);
    // The header is read only once it is known to lie in area 3.
    r = file_img_CheckWriteRecord(rec.record);
    if (r != FILE_CTRL_OK) return answer_write(node, r);
    uint8_t kind = file_img_GetWriteKind(rec.record);
    if (kind == 0) return answer_write(node, FILE_CTRL_OK);
    DfmObjectId o = file_img_DfmObject(rec.object);
    uint8_t state = 0;
    uint16_t type = 0;
    // An object the DCF file manager does not know was never handed out (or its
    // reservation went with a remount): the image is not taken silently.
    uint32_t known = file_ctrl_ConvResult(DFM_ObjGetObjectStatus(&o, &state), 11);
    if (known != FILE_CTRL_OK) return answer_write(node, known);
    DFM_ObjGetObjectType(&o, &type);
    bool go = state == 1 || (state == 2 && (type & kind) == 0);
    if (!go) return answer_write(node, FILE_CTRL_OK);
    const SpoolDateTime& d = rec.record->date;
    *date_of(node) = FmgrDateTime{d.year, d.month, d.day, d.hour, d.minute, d.second};
    if (file_img_NeedDcimFolder(drive) || file_img_NeedDcfFolder(rec.object)) {
        return file_img_PrepareFolders(drive, msg->id, after_dcf, date_of(node));
    }
    if (file_img_NeedMiscFolder(drive)) return file_img_PrepareMiscFolder(drive, msg->id, after_misc);
    write_first(FILE_CTRL_OK, msg->id);
}

void file_img_WriteImageMedia(const FileCtrlMsg* msg) {
    auto rec = file_ctrl_RecordOf<FileCtrlWriteImageReq>(msg);
    if ((rec.object & FILE_CTRL_OBJ_MEDIUM_MASK) == 0) {
        file_img_SetKeptStatus(rec.object, 2);
        return file_ctrl_AnswerObject(rec.callback, rec.object, msg->id, FILE_CTRL_OK);
    }
    // While the media are being processed a write waits for the sequence's end once; a
    // second time in this state it answers that the medium is not there.
    if (msg->record[kRetryAt] == 0) {
        FileCtrlMsg again = *msg;
        again.record[kRetryAt] = 1;
        if (file_ctrl_ParkReq(&again, nullptr) == FILE_CTRL_OK) return;
    }
    file_ctrl_AnswerObject(rec.callback, rec.object, msg->id, FILE_CTRL_ERR_NO_MEDIA);
}

void file_img_WriteImage_Error(const FileCtrlMsg* msg) {
    auto rec = file_ctrl_RecordOf<FileCtrlWriteImageReq>(msg);
    file_ctrl_AnswerObject(rec.callback, rec.object, msg->id, FILE_CTRL_ERR_STATE);
}

void file_img_WriteDone(const FileCtrlMsg* msg) {
    FileCtrlNode* node = write_node_by_handle(msg);
    if (node == nullptr) return;
    uint32_t data[3];
    std::memcpy(data, msg->record, sizeof data);
    uint8_t kind = uint8_t(data[0]);
    uint32_t r = file_ctrl_ConvResult(data[2], 80);
    if (r == FILE_CTRL_OK && data[1] != node->status) r = FILE_CTRL_ERR_NG;  // a short write is no success
    if (r == FILE_CTRL_OK) {
        DfmObjectId o = file_img_DfmObject(node->value);
        if (kind != FILE_KIND_JPG && kind != FILE_KIND_QRW && kind != FILE_KIND_MPO) r = FILE_CTRL_ERR_PARAM;
        else r = file_ctrl_ConvResult(DFM_ObjAddObject(&o, kind, data[1]), 27);
        if (r == FILE_CTRL_OK && kind == FILE_KIND_JPG) {
            const FmgrDateTime& d = *date_of(node);
            const uint16_t shot[6] = {d.year, d.month, d.day, d.hour, d.minute, d.second};
            file_img_RegisterStill(node->block->path, shot);
            // The index's files (the private file of the first still among them) are written
            // by the media core behind the file manager: the drive's free count is read again
            // before the write is answered, so the shots left counted after it see them.
            FmgrFreeSpace free{};
            file_ctrl_GetFreeInfoUpdated(file_img_DriveIndex(node->value), &free);
        }
    }
    if (r == FILE_CTRL_OK) {
        auto rec = file_ctrl_RecordOf<FileCtrlWriteImageReq>(node->record);
        uint8_t next = next_kind(rec.record, kind);
        if (next != 0) {
            r = write_kind(node, next);
            if (r == FILE_CTRL_OK) return;
        }
    }
    answer_write(node, r);
}

// ---- folder steps and chains --------------------------------------------------------------------------

bool file_img_NeedDcimFolder(uint8_t drive) {
    uint8_t status = 0;
    return DFM_GetDcimFolderStatus(file_ctrl_ToDfmDrive(drive), &status) != DFM_ERR_OK || status != 2;
}

bool file_img_NeedMiscFolder(uint8_t drive) {
    uint8_t status = 0;
    return DFM_GetMiscFolderStatus(file_ctrl_ToDfmDrive(drive), &status) != DFM_ERR_OK || status != 2;
}

bool file_img_NeedDcfFolder(uint32_t object) {
    DfmFolderId f{file_img_ObjectFolder(object), file_img_ObjectDriveCode(object)};
    uint16_t status = 0;
    return DFM_DirGetDirStatus(&f, &status) == DFM_ERR_OK && status <= 1;
}

void file_img_PrepareFolders(uint8_t drive, uint32_t id, FileCtrlCont cont, const FmgrDateTime* date) {
    file_ctrl_SetReqCont(FILE_KEY_ID, id, cont);
    FileCtrlNode* node = node_by_id(id);
    if (node != nullptr && date != nullptr && date != date_of(node)) *date_of(node) = *date;
    file_ctrl_RemoveConfig(drive, id, config_removed);
}

void file_img_MkDcimRes(const FileCtrlMsg* msg) {
    FileCtrlNode* node = write_node_by_handle(msg);
    if (node == nullptr) return;
    uint32_t r = mapped_of(msg, 81);
    if (r == FILE_CTRL_OK) {
        DFM_SetDcimFolderStatus(file_ctrl_ToDfmDrive(file_img_ObjectDriveCode(node->value)));
        r = make_dcf(node);
        if (r == FILE_CTRL_OK) return;
    }
    run_cont(node, r);
}

void file_img_MkDcfRes(const FileCtrlMsg* msg) {
    FileCtrlNode* node = write_node_by_handle(msg);
    if (node == nullptr) return;
    uint32_t r = mapped_of(msg, 82);
    if (r == FILE_CTRL_OK) {
        DfmFolderId f{file_img_ObjectFolder(node->value), file_img_ObjectDriveCode(node->value)};
        r = file_ctrl_ConvResult(DFM_DirAddDir(&f), 31);
    }
    run_cont(node, r);
}

void file_img_PrepareMovieFolders(uint8_t drive, uint32_t id, FileCtrlCont cont) {
    file_ctrl_SetReqCont(FILE_KEY_ID, id, cont);
    FileCtrlNode* node = node_by_id(id);
    if (node == nullptr) return;
    char path[16] = {};
    uint32_t r = file_ctrl_ConvResult(DFM_GetMpRootFolderPath(file_ctrl_ToDfmDrive(drive), path), 15);
    if (r == FILE_CTRL_OK) r = make_folder(drive, path, mk_mp_root_cb, id);
    if (r != FILE_CTRL_OK) run_cont(node, r);
}

void file_img_MkMpRootRes(const FileCtrlMsg* msg) {
    FileCtrlNode* node = write_node_by_handle(msg);
    if (node == nullptr) return;
    uint32_t r = mapped_of(msg, 83);
    if (r == FILE_CTRL_OK) {
        DfmFolderId f{file_img_ObjectFolder(node->value), file_img_ObjectDriveCode(node->value)};
        char path[FILE_CTRL_PATH_SIZE] = {};
        r = file_ctrl_ConvResult(DFM_DirGetMovieDirPath(&f, path), 41);
        if (r == FILE_CTRL_OK) r = make_folder(f.drive, path, mk_movie_cb, node->id);
        if (r == FILE_CTRL_OK) return;
    }
    run_cont(node, r);
}

void file_img_MkMovieRes(const FileCtrlMsg* msg) {
    FileCtrlNode* node = write_node_by_handle(msg);
    if (node == nullptr) return;
    uint32_t r = mapped_of(msg, 84);
    if (r == FILE_CTRL_OK) {
        r = file_ctrl_ConvResult(
            DFM_MovAddDir(file_img_ObjectDriveCode(node->value), file_img_ObjectFolder(node->value)), 31);
    }
    run_cont(node, r);
}

void file_img_PrepareMiscFolder(uint8_t drive, uint32_t id, FileCtrlCont cont) {
    file_ctrl_SetReqCont(FILE_KEY_ID, id, cont);
    FileCtrlNode* node = node_by_id(id);
    if (node == nullptr) return;
    char path[16] = {};
    uint32_t r = file_ctrl_ConvResult(DFM_GetMiscFolderPath(file_ctrl_ToDfmDrive(drive), path), 15);
    if (r == FILE_CTRL_OK) r = make_folder(drive, path, mk_misc_cb, id);
    if (r != FILE_CTRL_OK) run_cont(node, r);
}

void file_img_MkMiscRes(const FileCtrlMsg* msg) {
    FileCtrlNode* node = write_node_by_handle(msg);
    if (node == nullptr) return;
    uint32_t r = mapped_of(msg, 85);
    if (r == FILE_CTRL_OK) {
        r = file_ctrl_ConvResult(
            DFM_SetMiscFolderStatus(file_ctrl_ToDfmDrive(file_img_ObjectDriveCode(node->value))), 30);
    }
    run_cont(node, r);
}

// ---- requests 21 and 41 --------------------------------------------------------------------------------

void file_img_MakeImageFolderReq(const FileCtrlMsg* msg) {
    FileCtrlNode* node = nullptr;
    uint8_t drive = 0;
    uint32_t r = folder_request_start(msg, &node, &drive);
    uint16_t folder = 0;
    if (r == FILE_CTRL_OK) r = new_folder(drive, date_of(node), &folder);
    if (r != FILE_CTRL_OK) return folder_request_failed(msg, node, r);
    node->value = file_img_MakeObjectNo(drive, folder, 0);
    file_img_PrepareFolders(drive, msg->id, folder_made_chain_movie, nullptr);
}

void file_img_MakeImageFolder_Error(const FileCtrlMsg* msg) {
    file_ctrl_AnswerObject(file_ctrl_RecordOf<FileCtrlDriveReq>(msg).callback, 0, msg->id, FILE_CTRL_ERR_STATE);
}

void file_img_MkFoldersReq(const FileCtrlMsg* msg) {
    FileCtrlNode* node = nullptr;
    uint8_t drive = 0;
    uint32_t r = folder_request_start(msg, &node, &drive);
    if (r != FILE_CTRL_OK) return folder_request_failed(msg, node, r);
    uint16_t low = 0, high = 0;
    if (DFM_GetFolderMinMaxNumber(drive, &low, &high) != DFM_ERR_OK) high = 0;
    const FmgrDateTime* date = date_of(node);
    DfmDate today{date->year, date->month, date->day};
    uint32_t rec = file_img_GetRecFolder();
    DfmFolderId from{uint16_t((rec >> FILE_CTRL_OBJ_FOLDER_SHIFT) & FILE_CTRL_OBJ_FOLDER_MASK), drive};
    DfmObjectId next{};
    uint16_t dir = DFM_ObjPeekObjectNext(&from, &today, &next) == DFM_ERR_OK ? next.folder : 0;
    bool exec = high < dir;
    if (file_backup_GetDebugFlag() != 0) {
        std::printf("[FileSRV] file_img_MkFoldersReq() / dirMax = %d, dir = %d ==> %s !!\r\n", int(high), int(dir),
                    exec ? "Exec" : "Skip");
    }
    if (!exec) return folder_request_failed(msg, node, FILE_CTRL_OK);
    uint16_t folder = 0;
    r = new_folder(drive, date, &folder);
    if (r != FILE_CTRL_OK) return folder_request_failed(msg, node, r);
    node->value = file_img_MakeObjectNo(drive, folder, 0);
    file_img_PrepareFolders(drive, msg->id, folder_made_chain_movie, nullptr);
}

void file_img_MkFolders_Error(const FileCtrlMsg* msg) {
    file_ctrl_AnswerDone(file_ctrl_RecordOf<FileCtrlDriveReq>(msg).callback, msg->id, FILE_CTRL_ERR_STATE);
}
