// Writes a 256 MiB file in 1 MiB writes into a fresh 8 GiB FAT32 image with 32 KiB
// clusters through the kit, and puts the same file into a copy of the image with mcopy;
// then reads it back through the kit and with mtype. Prints both times and the ratios.
//   prfile_bench [WORK_DIR]     (default /tmp/prfile-bench)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/prfile/pf_drivers.h"

namespace {

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

int sh(const std::string& cmd) { return system(cmd.c_str()); }

bool mount(PF_HOST* host, PF_MEDIA* media, const std::string& img) {
    return pf_media_open_file(media, img.c_str(), false) && pf_host_start(host, nullptr, 0) == 0 &&
           pf_host_attach(host, 0, media) == 0 && pf_host_mount(host, 0) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir = argc > 1 ? argv[1] : "/tmp/prfile-bench";
    const uint32_t chunk = 1u << 20, chunks = 256;
    std::string kit_img = dir + "/kit.img", mt_img = dir + "/mtools.img", src = dir + "/file.bin";
    if (sh("mkdir -p '" + dir + "' && rm -f '" + kit_img + "' && truncate -s 8G '" + kit_img +
           "' && PATH=$PATH:/usr/sbin:/sbin mkfs.fat -F 32 -s 64 '" + kit_img + "' >/dev/null && cp --sparse=always '" +
           kit_img + "' '" + mt_img + "' && head -c 256M /dev/urandom > '" + src + "'") != 0) {
        fprintf(stderr, "prfile_bench: could not prepare the images (mkfs.fat, truncate)\n");
        return 1;
    }
    std::vector<uint8_t> data(size_t(chunk) * chunks);
    FILE* in = fopen(src.c_str(), "rb");
    if (!in || fread(data.data(), 1, data.size(), in) != data.size()) return 1;
    fclose(in);
    sh("sync");

    std::unique_ptr<PF_HOST> host(new PF_HOST);
    PF_MEDIA media;
    if (!mount(host.get(), &media, kit_img)) return 1;
    double t0 = now();
    PF_FILE* f = pf_fopen("A:\\BIG.MP4", "w+");
    for (uint32_t i = 0; f && i < chunks; ++i)
        if (pf_fwrite(data.data() + size_t(i) * chunk, 1, chunk, f) != chunk) return 1;
    if (!f || pf_fclose(f) != 0 || pf_host_unmount(host.get(), 0) != 0) return 1;
    pf_media_close(&media);
    double kit_write = now() - t0;

    std::string env = "MTOOLSRC='" + dir + "/mtoolsrc' ";
    FILE* rc = fopen((dir + "/mtoolsrc").c_str(), "w");
    fprintf(rc, "mtools_skip_check=1\ndrive x: file=\"%s\"\n", mt_img.c_str());
    fclose(rc);
    t0 = now();
    if (sh(env + "mcopy '" + src + "' x:/BIG.MP4") != 0) return 1;
    double mt_write = now() - t0;

    if (!mount(host.get(), &media, kit_img)) return 1;
    t0 = now();
    f = pf_fopen("A:\\BIG.MP4", "r");
    for (uint32_t i = 0; f && i < chunks; ++i)
        if (pf_fread(data.data() + size_t(i) * chunk, 1, chunk, f) != chunk) return 1;
    if (!f) return 1;
    pf_fclose(f);
    pf_host_unmount(host.get(), 0);
    pf_media_close(&media);
    double kit_read = now() - t0;
    t0 = now();
    if (sh(env + "mtype x:/BIG.MP4 > /dev/null") != 0) return 1;
    double mt_read = now() - t0;

    printf("write 256 MiB: kit %.3f s, mcopy %.3f s, mcopy/kit %.2f\n", kit_write, mt_write, mt_write / kit_write);
    printf("read  256 MiB: kit %.3f s, mtype %.3f s, mtype/kit %.2f\n", kit_read, mt_read, mt_read / kit_read);
    sh("rm -rf '" + dir + "'");
    return 0;
}
