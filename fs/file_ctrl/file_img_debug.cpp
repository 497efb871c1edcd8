// The image cache's dumps for the debug console: list counts, list keys, the blocks the
// caches hold, the cache table and one cache header field by field. They read the engine's
// state from the console's task while the file server may be working; a dump is a snapshot
// for a person, not a consistent view.
#include <cstdio>

#include "fs/file_ctrl/file_ctrl.h"
#include "fs/file_ctrl/file_ctrl_local.h"
#include "fs/file_ctrl/file_img_engine.h"

namespace {

constexpr uint32_t kChunk = 16;  // keys fetched per step

uint32_t drive_of(uint32_t object) { return file_img_DriveIndex(object); }

// The list a selector names and its heading.
uint8_t list_of(uint32_t selector, const char** heading) {
    switch (selector) {
    case 1: *heading = "--cache list--"; return FILE_IMG_LIST_CACHE;
    case 2: *heading = "--memory list--"; return FILE_IMG_LIST_MEMORY;
    case 3: *heading = "--small memory list--"; return FILE_IMG_LIST_SMALL;
    default: *heading = "--serch list--"; return FILE_IMG_LIST_SEARCH;
    }
}

// Calls `each` with every key of a list, first to last.
template <typename F>
void for_each_key(uint8_t kind, F each) {
    uint32_t keys[kChunk];
    for (uint32_t at = 0;;) {
        uint32_t got = 0;
        if (file_img_GetKeysAt(kind, kChunk, at, keys, &got) != FILE_IMG_RES_OK || got == 0) return;
        for (uint32_t i = 0; i < got; ++i) each(keys[i]);
        at += got;
    }
}

void type_names(uint8_t bits) {
    static const struct {
        uint8_t bit;
        const char* name;
    } kNames[] = {{FILE_IMG_PRI, " PRI"},     {FILE_IMG_SCN, " SCN"},     {FILE_IMG_THM, " THM"},
                  {FILE_IMG_PRI_R, " PRI_R"}, {FILE_IMG_SCN_R, " SCN_R"}, {FILE_IMG_THM_R, " THM_R"}};
    if (bits == 0) std::printf(" NONE");
    for (const auto& n : kNames)
        if ((bits & n.bit) != 0) std::printf("%s", n.name);
}

uint32_t print_slots(const uint32_t* slots, uint32_t n) {
    uint32_t printed = 0;
    for (uint32_t i = 0; i < n && slots[i] != 0; ++i, ++printed) std::printf("0x%08X\n", unsigned(slots[i]));
    return printed;
}

const char* mem_type_name(uint16_t v) {
    return v == FILE_IMG_MEM_BLOCK ? "BLOCK" : v == FILE_IMG_MEM_FLAT ? "FLAT" : "Unknown";
}
const char* img_fmt_name(uint16_t v) {
    switch (v) {
    case FILE_IMG_FMT_JPEG: return "JPEG";
    case FILE_IMG_FMT_YCC: return "YCC";
    case FILE_IMG_FMT_ADRC_RAW: return "ADRC RAW";
    case FILE_IMG_FMT_PACKED_RAW: return "Packed RAW";
    default: return "Unknown";
    }
}

void open_block(const char* name) { std::printf("- %s {\n", name); }
void close_block() { std::printf("  }\n"); }
void field(const char* name, uint32_t v) { std::printf("  %-14s = 0x%08x ( %u )\n", name, unsigned(v), unsigned(v)); }

void list_field(const char* name, const uint32_t* slots, uint32_t n) {
    std::printf("  %-14s =", name);
    for (uint32_t i = 0; i < n; ++i) std::printf(" 0x%08x", unsigned(slots[i]));
    std::printf("\n");
}

template <typename Area>
void area_head(const Area& a) {
    std::printf("  %-14s = %u ( %s )\n", "mem_type", unsigned(a.mem_type), mem_type_name(a.mem_type));
    std::printf("  %-14s = %u ( %s )\n", "img_fmt", unsigned(a.img_fmt), img_fmt_name(a.img_fmt));
}

void screen_area(const char* name, const ScreenArea& a) {
    open_block(name);
    area_head(a);
    field("offset", a.offset);
    list_field("blk_list", a.blk_list, FILE_IMG_SCREEN_SLOTS);
    list_field("blk_list_host", a.blk_list_host, FILE_IMG_SCREEN_SLOTS);
    field("size", a.size);
    close_block();
}

void primary_area(const char* name, const PrimaryArea& a) {
    open_block(name);
    area_head(a);
    field("raw", a.raw);
    field("offset", a.offset);
    list_field("blk_list", a.blk_list, FILE_IMG_PRIMARY_SLOTS);
    list_field("blk_list_host", a.blk_list_host, FILE_IMG_PRIMARY_SLOTS);
    field("size", a.size);
    close_block();
}

void image_info(const char* name, const STL_ImgInfo& i) {
    open_block(name);
    field("offset", i.offset);
    field("size", i.size);
    field("width", i.width);
    field("height", i.height);
    field("orien_offset", i.orien_offset);
    field("orien", i.orien);
    close_block();
}

}  // namespace

void file_img_DumpCounts() {
    std::printf("memory block       = %u\n", unsigned(file_img_CountEntries(FILE_IMG_LIST_MEMORY)));
    std::printf("small memory block = %u\n", unsigned(file_img_CountEntries(FILE_IMG_LIST_SMALL)));
    std::printf("cache memory block = %u\n", unsigned(file_img_CountEntries(FILE_IMG_LIST_CACHE)));
}

void file_img_DumpList(uint32_t selector) {
    const char* heading = nullptr;
    uint8_t kind = list_of(selector, &heading);
    std::printf("%s\n", heading);
    uint32_t n = 0;
    for_each_key(kind, [&](uint32_t key) {
        ++n;
        if (kind == FILE_IMG_LIST_MEMORY || kind == FILE_IMG_LIST_SMALL) {
            std::printf("0x%08X\n", unsigned(key));
            return;
        }
        std::printf("0x%08X / %u %03u %04u \n", unsigned(key), unsigned(drive_of(key)),
                    unsigned(file_img_ObjectFolder(key)), unsigned(file_img_ObjectFile(key)));
    });
    std::printf("( ALL )\n%u\n", unsigned(n));
}

void file_img_DumpCacheBlocks(uint32_t selector) {
    const char* heading = nullptr;
    list_of(selector, &heading);
    std::printf("%s\n", heading);
    uint32_t printed = 0;
    for_each_key(FILE_IMG_LIST_CACHE, [&](uint32_t object) {
        if (selector != 2 && selector != 3) return;
        const CacheHeader* h = file_img_RefCacheHeader(object);
        if (h == nullptr) return;
        if (selector == 2) {
            std::printf("( HEADER )\n");
            printed += print_slots(&h->header.addr_host, 1);
            std::printf("( SCN )\n");
            printed += print_slots(h->screen.blk_list_host, FILE_IMG_SCREEN_SLOTS);
            std::printf("( PRI )\n");
            printed += print_slots(h->primary.blk_list_host, FILE_IMG_PRIMARY_SLOTS);
        } else {
            std::printf("0x%08X\n", unsigned(file_img_HostWord(h)));
        }
        file_img_UnrefCacheHeader(object);
    });
    std::printf("( ALL )\n%u\n", unsigned(printed));
}

void file_img_DumpCaches(int32_t n) {
    if (n == -1) {
        std::printf("No. Address     ObjectNo.   UseCount    ReadUseCnt  Cache Types\r\n");
        uint32_t no = 0;
        for_each_key(FILE_IMG_LIST_CACHE, [&](uint32_t object) {
            const CacheEntry* e = file_img_FindCache(object);
            if (e == nullptr) return;
            std::printf("%3u 0x%08X  %03u-%04u    %-11u %-11u", unsigned(no++), unsigned(file_img_HostWord(e->header)),
                        unsigned(file_img_ObjectFolder(object)), unsigned(file_img_ObjectFile(object)),
                        unsigned(e->UseCount), unsigned(e->ReadUseCnt));
            type_names(e->header != nullptr ? e->header->cache_type : 0);
            std::printf("\r\n");
        });
        return;
    }
    uint32_t object = 0;
    uint32_t got = 0;
    if (n < 0 || file_img_GetKeysAt(FILE_IMG_LIST_CACHE, 1, uint32_t(n), &object, &got) != FILE_IMG_RES_OK ||
        got == 0) {
        std::printf("no cache %d\r\n", int(n));
        return;
    }
    const CacheHeader* h = file_img_RefCacheHeader(object);
    if (h == nullptr) return;
    file_img_DumpHeader("Cache Header", h);
    file_img_UnrefCacheHeader(object);
}

void file_img_DumpHeader(const char* title, const CacheHeader* h) {
    if (h == nullptr) return;
    open_block(title);
    field("sblk_type", h->sblk_type);
    field("command", h->command);
    field("ret_val", h->ret_val);
    std::printf("  %-14s = 0x%02x (", "cache_type", unsigned(h->cache_type));
    type_names(h->cache_type);
    std::printf(" )\n");
    std::printf("  %-14s = 0x%08x ( %03u-%04u )\n", "dcf_obj_no", unsigned(h->dcf_obj_no),
                unsigned(file_img_ObjectFolder(h->dcf_obj_no)), unsigned(file_img_ObjectFile(h->dcf_obj_no)));
    open_block("header");
    field("offset", h->header.offset);
    field("addr", h->header.addr);
    field("addr_host", h->header.addr_host);
    field("size", h->header.size);
    close_block();
    screen_area("screen", h->screen);
    primary_area("primary", h->primary);
    screen_area("screen_r", h->screen_r);
    primary_area("primary_r", h->primary_r);
    const STL_ParseData& p = h->parse_data;
    open_block("parse_data");
    field("ok_flg", p.ok_flg);
    image_info("pri_img", p.pri_img);
    image_info("thm_img", p.thm_img);
    image_info("scn_img", p.scn_img);
    open_block("raw_data");
    field("totalWidth", p.raw_data.totalWidth);
    field("totalHeight", p.raw_data.totalHeight);
    field("pixelWidth", p.raw_data.pixelWidth);
    field("pixelHeight", p.raw_data.pixelHeight);
    field("bytePerPixel", p.raw_data.bytePerPixel);
    field("packType", p.raw_data.packType);
    field("compressType", p.raw_data.compressType);
    field("rawType", p.raw_data.rawType);
    close_block();
    image_info("pri_img_mp[0]", p.pri_img_mp[0]);
    image_info("thm_img_mp[0]", p.thm_img_mp[0]);
    image_info("scn_img_mp[0]", p.scn_img_mp[0]);
    close_block();
    close_block();
}
