// libFuzzer target: every read of the MP4 library on the input (mp4_read_everything.h).
// Built with -DCAMERA_FUZZ=ON and clang.
#include <cstddef>
#include <cstdint>

#include "mp4lib/testfile/mp4_read_everything.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Mp4ReadEverything(data, size);
    return 0;
}
