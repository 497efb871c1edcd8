// Every entry point of the Exif parser on arbitrary bytes, in a buffer of exactly their
// size so that a read past the data is caught.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "fs/file_ctrl/stl_parse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > STL_HEADER_LIMIT) return 0;
    std::unique_ptr<uint8_t[]> copy(new uint8_t[size]);
    std::memcpy(copy.get(), data, size);
    STL_HeaderBlock header{0, 0, copy.get(), static_cast<uint32_t>(size)};
    STL_ParseData pd;
    STL_IFDParser(&header, &pd, EXIF_PARSE_NORMAL);
    STL_MPidxIFDParser(&header, &pd, EXIF_PARSE_FILE_MPO);
    STL_IFDParser(&header, &pd, EXIF_PARSE_FILE_MPO);  // after the MP index: the keep profile
    STL_IFDParserSub(&header, &pd, EXIF_PARSE_NORMAL);
    STL_IFDParserRaw(&header, &pd, EXIF_PARSE_NORMAL);
    // The size probes look at a fixed window, the screennail probe at a whole block: each is
    // zeroed once and gets the data at its start, which is zeroed again afterwards, so an
    // input costs its own size, not the block's (1 MiB).
    static std::vector<uint8_t> s_window(STL_PROBE_WINDOW, 0);
    static std::vector<uint8_t> s_block(STL_BLOCK_SIZE, 0);
    size_t inWindow = size < s_window.size() ? size : s_window.size();
    std::memcpy(s_window.data(), data, inWindow);
    STL_ImgInfo img{};
    STL_GetImgSize(MEM_TYPE_FLAT, s_window.data(), 0, &img);
    std::memset(s_window.data(), 0, inWindow);
    STL_ScreenBlock screen{};
    std::memcpy(s_block.data(), data, size);
    screen.blk_list_host[0] = s_block.data();
    screen.size = static_cast<uint32_t>(size);
    STL_GetScnSize(&screen, &pd);
    std::memset(s_block.data(), 0, size);
    return 0;
}
