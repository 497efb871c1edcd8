// Shared helpers of the kit's tests: images made by the independent tools, a mounted kit
// over an image file, and whole-file reads and writes through the kit.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/prfile/pf_drivers.h"

namespace pftest {

// Runs a shell command; answers its exit status (-1 when it could not run).
int run(const std::string& cmd, std::string* output = nullptr);
bool tool_available(const char* name);
// Skips the calling test when one of the tools is missing.
#define PF_REQUIRE_TOOLS(...)                                                              \
    do {                                                                                   \
        for (const char* _t : {__VA_ARGS__})                                               \
            if (!pftest::tool_available(_t))                                               \
                GTEST_SKIP() << "tool '" << _t << "' is not installed (scripts/setup.sh)"; \
    } while (0)

// A fresh folder for one test's images.
std::string scratch_dir();
// A sparse image file of `mib` MiB.
std::string blank_image(const std::string& name, uint64_t mib);
// mkfs.fat -F fat [-s spc] [extra] on a new image; "" on failure.
std::string make_fat(const std::string& name, int fat, uint64_t mib, int spc = 0,
                     const std::string& extra = "");
std::string make_exfat(const std::string& name, uint64_t mib, const std::string& cluster = "",
                       const std::string& extra = "");
// Moves a file system image behind an MBR whose partition starts at `start` (type `type`).
std::string wrap_mbr(const std::string& fs_image, uint32_t start, uint8_t type);
// mtools configuration that names the image as drive X: (with an offset for partitions).
// `utf8_names`: host names are UTF-8 and short names are stored in code page 850, as a
// European computer writes them.
std::string mtools(const std::string& image, uint64_t offset = 0, bool utf8_names = false);
// fsck.fat -n / fsck.exfat -n: exit status, output in *out.
int fsck(const std::string& image, bool exfat, std::string* out = nullptr);
std::vector<uint8_t> pattern_bytes(size_t n, uint32_t seed);
void write_host_file(const std::string& path, const std::vector<uint8_t>& data);
std::vector<uint8_t> read_host_file(const std::string& path);

// The kit started over one image file as drive 'A'.
class Kit {
public:
    Kit();
    ~Kit();
    // Starts the kit and mounts the image; false when the mount fails.
    bool mount(const std::string& image, uint32_t volume_config = 0, const PF_PORT* port = nullptr);
    bool mount_ram(uint8_t* ram, uint64_t ram_bytes, uint64_t size, uint32_t volume_config = 0,
                   const PF_PORT* port = nullptr);
    // Erase-block geometry the medium reports (set before mount).
    uint32_t block_size = 0;
    uint32_t block_start = 0;
    // Image files: zero runs become holes (set before mount).
    bool punch_zeros = false;
    int32_t unmount();
    // Re-mounts the same medium (after an unmount).
    bool remount();
    PF_MEDIA& media() { return media_; }
    PF_HOST& host() { return *host_; }
    PF_VOLUME* vol() { return pf_volume('A'); }

private:
    std::unique_ptr<PF_HOST> host_;
    PF_MEDIA media_{};
    bool mounted_ = false;
};

// Whole-file helpers through the kit; they EXPECT success.
std::vector<uint8_t> kit_read(const std::string& path);
void kit_write(const std::string& path, const std::vector<uint8_t>& data, const char* mode = "w+");

// Geometry of a mounted volume, for patching its image afterwards.
struct Geometry {
    uint8_t fs_type;
    uint32_t fat_start, fat_size, num_fats, root_cluster;
};
Geometry geometry(const PF_VOLUME* v);
// Sets a FAT entry in every copy of the FAT (FAT16, FAT32, exFAT) of an image in memory.
void patch_fat(std::vector<uint8_t>& ram, const Geometry& g, uint32_t cluster, uint32_t value);
uint32_t end_of_chain(const Geometry& g);
// The chain from `first` on the mounted drive 'A' (at most 1,000 clusters).
std::vector<uint32_t> chain_of(uint32_t first);
// The first cluster of a path's entry on the mounted drive 'A'.
uint32_t first_cluster(const char* path);

}  // namespace pftest
