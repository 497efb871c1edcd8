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
    // The size probes look at a fixed window: give them one, the data at its start.
    std::vector<uint8_t> window(STL_PROBE_WINDOW, 0);
    std::memcpy(window.data(), data, size < window.size() ? size : window.size());
    STL_ImgInfo img{};
    STL_GetImgSize(MEM_TYPE_FLAT, window.data(), 0, &img);
    STL_ScreenBlock screen{};
    std::vector<uint8_t> block(STL_BLOCK_SIZE, 0);
    std::memcpy(block.data(), data, size);
    screen.blk_list_host[0] = block.data();
    screen.size = static_cast<uint32_t>(size);
    STL_GetScnSize(&screen, &pd);
    return 0;
}
