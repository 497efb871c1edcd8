// Object types, read ranges and the header parses of the image file engine. Every offset
// and size that comes from a file is checked against the file (and against the bytes held)
// before anything is read or decoded from it.
#include "fs/file_ctrl/file_img_parse.h"

#include <cstdio>

#include "fs/file_ctrl/file_backup.h"
#include "fs/file_ctrl/file_ctrl_local.h"
#include "fs/file_ctrl/file_img_engine.h"

namespace {

constexpr uint32_t kScreenBlocks = 4;
constexpr uint32_t kPrimaryBlocks = 32;

uint32_t blocks_for(uint32_t size) { return (size + FILE_IMG_BLOCK_SIZE - 1) / FILE_IMG_BLOCK_SIZE; }

// [offset, offset + size) inside a file of file_size bytes, without wrapping.
bool in_file(uint32_t offset, uint32_t size, uint32_t file_size) {
    return uint64_t(offset) + size <= file_size;
}

uint32_t fill(uint32_t offset, uint32_t size, uint32_t* slots, uint32_t max_blocks, FileImgReadParam* out) {
    out->offset = offset;
    out->size = size;
    out->blocks = blocks_for(size);
    out->slots = slots;
    return file_img_CheckReadSize(size, out->blocks, max_blocks);
}

// A range of the file's own header that points outside the file reads as absent.
void drop_outside(STL_ImgInfo* img, uint32_t file_size) {
    if (img->size != 0 && !in_file(img->offset, img->size, file_size)) *img = STL_ImgInfo{};
}

// The thumbnail is decoded from the bytes held in the block: it must lie inside them.
void drop_thumbnail_outside(STL_ImgInfo* img, uint32_t held) {
    if (img->offset == 0 || img->size == 0 || !in_file(img->offset, img->size, held)) *img = STL_ImgInfo{};
}

STL_HeaderBlock header_block(const CacheHeader* h) {
    return STL_HeaderBlock{h->header.offset, h->header.addr, file_img_HostPtr(h->header.addr_host), h->header.size};
}

bool header_held(const CacheHeader* h) {
    return h->header.addr_host != 0 && h->header.size != 0 && h->header.offset < h->header.size &&
           h->header.size <= FILE_IMG_BLOCK_SIZE;
}

// What every successful header parse leaves: the ranges checked, and for a JPEG-like
// object the primary taken as the whole file.
void settle_ranges(CacheHeader* h, uint16_t type, uint32_t file_size) {
    STL_ParseData& pd = h->parse_data;
    if (type != FILE_IMG_TYPE_RAW && type != FILE_IMG_TYPE_MPO) {
        pd.pri_img.offset = 0;
        pd.pri_img.size = file_size;
    }
    drop_outside(&pd.pri_img, file_size);
    drop_outside(&pd.scn_img, file_size);
    drop_thumbnail_outside(&pd.thm_img, h->header.size - h->header.offset);
    for (STL_ImgInfo* img : {&pd.pri_img_mp[0], &pd.scn_img_mp[0]}) drop_outside(img, file_size);
}

}  // namespace

uint16_t file_img_TypeFromKinds(uint16_t kinds) {
    if ((kinds & 0x80) != 0) return FILE_IMG_TYPE_MPO;
    if ((kinds & 0x01) != 0) return FILE_IMG_TYPE_JPEG;
    if ((kinds & 0x04) != 0) return FILE_IMG_TYPE_RAW;
    if ((kinds & 0x08) != 0) return FILE_IMG_TYPE_OTHER;
    return FILE_IMG_TYPE_THM;
}

uint32_t file_img_MaxReadSize() {
    uint32_t setting = file_backup_GetReadMaxBytes();
    return setting < FILE_IMG_PRIMARY_LIMIT ? setting : FILE_IMG_PRIMARY_LIMIT;
}

uint32_t file_img_CheckReadSize(uint32_t size, uint32_t blocks, uint32_t max_blocks) {
    if (size > file_img_MaxReadSize()) return FILE_IMG_ERR_TOO_LARGE;
    if (blocks > max_blocks) return FILE_IMG_ERR_NG;
    return FILE_IMG_OK;
}

uint32_t file_img_ReadParams(uint8_t part, uint16_t type, const STL_ParseData* pd, uint32_t file_size,
                             FileImgReadParam* out) {
    if (pd == nullptr || out == nullptr) return FILE_IMG_ERR_PARAM;
    *out = FileImgReadParam{};
    if (part == FILE_IMG_PART_HEADER) return fill(0, FILE_IMG_HEADER_READ, nullptr, 1, out);
    if (part == FILE_IMG_PART_SCN) {
        const STL_ImgInfo& s = pd->scn_img;
        if (s.offset == 0 || s.size == 0) return FILE_IMG_ERR_NO_SCN;
        if (!in_file(s.offset, s.size, file_size)) return FILE_IMG_ERR_PARSE;
        if (type == FILE_IMG_TYPE_RAW) return fill(0, s.offset + s.size, nullptr, kScreenBlocks, out);
        return fill(s.offset, s.size, nullptr, kScreenBlocks, out);
    }
    const STL_ImgInfo& p = pd->pri_img;
    if (p.size == 0) return FILE_IMG_ERR_NO_PRI;
    if (!in_file(p.offset, p.size, file_size)) return FILE_IMG_ERR_PARSE;
    return fill(p.offset, p.size, nullptr, kPrimaryBlocks, out);
}

uint32_t file_img_ReadGeneral_SetReadParam(CacheHeader* h, uint16_t type, uint8_t job, uint32_t file_size,
                                           FileImgReadParam* out) {
    if (h == nullptr || out == nullptr) return FILE_IMG_ERR_PARAM;
    *out = FileImgReadParam{};
    const STL_ParseData& pd = h->parse_data;
    bool mpo = type == FILE_IMG_TYPE_MPO;
    bool single = type == FILE_IMG_TYPE_JPEG || type == FILE_IMG_TYPE_THM || type == FILE_IMG_TYPE_OTHER ||
                  type == FILE_IMG_TYPE_RAW;
    if (!mpo && !single) return FILE_IMG_ERR_PARAM;

    const STL_ImgInfo* img = nullptr;
    uint32_t* slots = nullptr;
    uint32_t max_blocks = 1;
    switch (job) {
    case FILE_IMG_JOB_HEADER: return fill(0, FILE_IMG_HEADER_READ, &h->header.addr_host, 1, out);
    case FILE_IMG_JOB_THM:
        // A single image's thumbnail comes with the header; so does an MPO's whose first
        // image starts the file.
        if (!mpo || pd.pri_img.offset == 0) return FILE_IMG_ERR_NO_THM;
        if (pd.pri_img.offset >= file_size) return FILE_IMG_ERR_PARSE;
        return fill(pd.pri_img.offset, FILE_IMG_HEADER_READ, nullptr, 1, out);
    case FILE_IMG_JOB_THM_R:
        if (!mpo) return FILE_IMG_ERR_PARAM;
        if (pd.pri_img_mp[0].offset == 0) return FILE_IMG_ERR_NO_THM;
        if (pd.pri_img_mp[0].offset >= file_size) return FILE_IMG_ERR_PARSE;
        return fill(pd.pri_img_mp[0].offset, FILE_IMG_HEADER_READ, nullptr, 1, out);
    case FILE_IMG_JOB_SCN: img = &pd.scn_img; slots = h->screen.blk_list_host; max_blocks = kScreenBlocks; break;
    case FILE_IMG_JOB_PRI: img = &pd.pri_img; slots = h->primary.blk_list_host; max_blocks = kPrimaryBlocks; break;
    case FILE_IMG_JOB_SCN_R:
        if (!mpo) return FILE_IMG_ERR_PARAM;
        img = &pd.scn_img_mp[0];
        slots = h->screen_r.blk_list_host;
        max_blocks = kScreenBlocks;
        break;
    case FILE_IMG_JOB_PRI_R:
        if (!mpo) return FILE_IMG_ERR_PARAM;
        img = &pd.pri_img_mp[0];
        slots = h->primary_r.blk_list_host;
        max_blocks = kPrimaryBlocks;
        break;
    default: return FILE_IMG_ERR_PARAM;
    }
    bool screen = job == FILE_IMG_JOB_SCN || job == FILE_IMG_JOB_SCN_R;
    if (screen && (img->offset == 0 || img->size == 0)) return FILE_IMG_ERR_NO_SCN;
    if (!screen && img->size == 0) return FILE_IMG_ERR_NO_PRI;
    if (!in_file(img->offset, img->size, file_size)) return FILE_IMG_ERR_PARSE;
    if (screen && type == FILE_IMG_TYPE_RAW) return fill(0, img->offset + img->size, slots, max_blocks, out);
    return fill(img->offset, img->size, slots, max_blocks, out);
}

uint32_t file_img_HeaderParse(CacheHeader* h, uint16_t type, uint32_t file_size) {
    if (h == nullptr) return FILE_IMG_ERR_PARAM;
    if (h->cache_type != 0) return FILE_IMG_OK;
    if (!header_held(h)) return FILE_IMG_ERR_PARSE;
    STL_HeaderBlock block = header_block(h);
    int32_t ret = type == FILE_IMG_TYPE_RAW ? STL_IFDParserRaw(&block, &h->parse_data, EXIF_PARSE_NORMAL)
                                            : STL_IFDParser(&block, &h->parse_data, EXIF_PARSE_NORMAL);
    if (ret != STL_PARSE_OK) return FILE_IMG_ERR_PARSE;
    settle_ranges(h, type, file_size);
    return FILE_IMG_OK;
}

uint32_t file_img_RAWHeaderParse(CacheHeader* h) {
    if (h == nullptr || !header_held(h)) return FILE_IMG_ERR_PARAM;
    STL_HeaderBlock block = header_block(h);
    int32_t ret = STL_IFDParserRaw(&block, &h->parse_data, EXIF_PARSE_NORMAL);
    if (ret == STL_PARSE_OK) return FILE_IMG_OK;
    if (gb_FsrvDbgDetailFlag == 1) {
        std::printf("## PARSE ERROR !! / func = %s, line = %d\r\n", "file_img_RAWHeaderParse", 657);
        std::printf("- ParseFunc = %s\r\n", "STL_IFDParserRaw(EXIF_PARSE_NORMAL)");
        std::printf("- ret_parse = 0x%08x\r\n", uint32_t(ret));
        file_img_DumpHeader("CacheHeader", h);
    }
    return FILE_IMG_ERR_NG;
}

uint32_t file_img_ScnParse(CacheHeader* h) {
    if (h == nullptr) return FILE_IMG_ERR_PARAM;
    const ScreenArea& a = h->screen;
    STL_ScreenBlock screen{};
    screen.mem_type = a.mem_type;
    screen.img_fmt = a.img_fmt;
    screen.offset = a.offset;
    screen.size = a.size;
    for (uint32_t i = 0; i < FILE_IMG_SCREEN_SLOTS; ++i) {
        screen.blk_list[i] = a.blk_list[i];
        screen.blk_list_host[i] = file_img_HostPtr(a.blk_list_host[i]);
    }
    return STL_GetScnSize(&screen, &h->parse_data) == STL_PARSE_OK ? FILE_IMG_OK : FILE_IMG_ERR_PARSE;
}

uint32_t file_img_ParseHeaderForReadGeneral(CacheHeader* h, uint16_t type, uint32_t file_size,
                                            uint8_t* thm_in_header) {
    if (h == nullptr || thm_in_header == nullptr) return FILE_IMG_ERR_PARAM;
    if (h->cache_type != 0) return FILE_IMG_OK;
    if (!header_held(h)) return FILE_IMG_ERR_PARSE;
    STL_HeaderBlock block = header_block(h);
    STL_ParseData& pd = h->parse_data;
    if (type == FILE_IMG_TYPE_MPO) {
        if (STL_MPidxIFDParser(&block, &pd, EXIF_PARSE_FILE_MPO) != STL_PARSE_OK) return FILE_IMG_ERR_PARSE;
        *thm_in_header = 0;
        if (pd.pri_img.size != 0 && pd.pri_img.offset == 0) {
            if (STL_IFDParser(&block, &pd, EXIF_PARSE_NORMAL) != STL_PARSE_OK) return FILE_IMG_ERR_PARSE;
            *thm_in_header = 1;
        }
        settle_ranges(h, type, file_size);
        return FILE_IMG_OK;
    }
    int32_t ret = type == FILE_IMG_TYPE_RAW ? STL_IFDParserRaw(&block, &pd, EXIF_PARSE_NORMAL)
                                            : STL_IFDParser(&block, &pd, EXIF_PARSE_NORMAL);
    if (ret != STL_PARSE_OK) return FILE_IMG_ERR_PARSE;
    *thm_in_header = 1;
    settle_ranges(h, type, file_size);
    return FILE_IMG_OK;
}

uint32_t file_img_ParseThmForReadGeneral(CacheHeader* h, uint8_t image_type, const uint8_t* block, uint32_t length,
                                         uint32_t file_size) {
    if (h == nullptr) return FILE_IMG_ERR_PARAM;
    if (image_type != FILE_IMG_THM && image_type != FILE_IMG_THM_R) return FILE_IMG_ERR_PARAM;
    if (block == nullptr || length == 0 || length > FILE_IMG_BLOCK_SIZE) return FILE_IMG_ERR_PARSE;
    STL_HeaderBlock header{0, 0, block, length};
    STL_ParseData& pd = h->parse_data;
    // The first image's parse keeps the MP index views the header parse found.
    STL_ImgInfo pri_mp = pd.pri_img_mp[0], scn_mp = pd.scn_img_mp[0], pri = pd.pri_img;
    uint32_t views = pd.mp_view_count;
    int32_t ret = image_type == FILE_IMG_THM ? STL_IFDParser(&header, &pd, EXIF_PARSE_NORMAL)
                                             : STL_IFDParserSub(&header, &pd, EXIF_PARSE_NORMAL);
    if (ret != STL_PARSE_OK) return FILE_IMG_ERR_PARSE;
    if (image_type == FILE_IMG_THM) {
        pd.pri_img_mp[0] = pri_mp;
        pd.scn_img_mp[0] = scn_mp;
        pd.mp_view_count = views;
        pd.pri_img.offset = pri.offset;
        pd.pri_img.size = pri.size;
        drop_thumbnail_outside(&pd.thm_img, length);
    } else {
        drop_thumbnail_outside(&pd.thm_img_mp[0], length);
    }
    drop_outside(&pd.pri_img, file_size);
    return FILE_IMG_OK;
}

uint32_t file_img_ParseScnForReadGeneral(CacheHeader* h, uint8_t image_type) {
    if (h == nullptr) return FILE_IMG_ERR_PARAM;
    const ScreenArea* area = nullptr;
    STL_ImgInfo* img = nullptr;
    if (image_type == FILE_IMG_SCN) {
        area = &h->screen;
        img = &h->parse_data.scn_img;
    } else if (image_type == FILE_IMG_SCN_R) {
        area = &h->screen_r;
        img = &h->parse_data.scn_img_mp[0];
    } else {
        return FILE_IMG_ERR_PARAM;
    }
    const uint8_t* blocks[2] = {file_img_HostPtr(area->blk_list_host[0]), file_img_HostPtr(area->blk_list_host[1])};
    if (blocks[0] == nullptr || area->offset >= FILE_IMG_BLOCK_SIZE) return FILE_IMG_ERR_PARSE;
    return STL_GetImgSize(MEM_TYPE_BLOCK, blocks, area->offset, img) == STL_PARSE_OK ? FILE_IMG_OK
                                                                                      : FILE_IMG_ERR_PARSE;
}
