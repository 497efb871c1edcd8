// Mounts a mutated image from RAM, walks and reads the whole tree, then changes it. The image
// may end before the medium its boot sector states; the rest reads as zeros.
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/prfile/fuzz/fuzz_media.h"
#include "platform/prfile/pf_drivers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static PF_HOST* host = new PF_HOST;
    if (size < 512 || size > (8u << 20)) return 0;
    std::vector<uint8_t> ram(data, data + size);
    ram.resize((size + 511) / 512 * 512);
    PF_MEDIA media;
    pf_media_open_partial_ram(&media, ram.data(), ram.size(),
                              fuzz_medium_bytes(data, size, 64ull << 20));
    if (pf_host_start(host, nullptr, 0) != 0 || pf_host_attach(host, 0, &media) != 0) return 0;
    if (pf_host_mount(host, 0) == 0) {
        pf_host_walk('A', 500);
        PF_FILE* f = pf_fopen("A:\\FUZZ.TXT", "w+");
        if (f) {
            static const char text[] = "written by the fuzzer";
            pf_fwrite(text, 1, sizeof text, f);
            pf_fclose(f);
        }
        pf_mkdir("A:\\FUZZDIR");
        pf_remove("A:\\FUZZ.TXT");
        pf_host_unmount(host, 0);
    }
    return 0;
}
