// Shared helpers of the Fsys tests: a fresh machine with the backup store started, card
// images made by the independent tools and put into the simulated slots, and readers of
// the media-mount log areas.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "fs/fsys/fsys.h"
#include "sim/cardslot/cardslot.h"

namespace fsystest {

int run(const std::string& cmd, std::string* output = nullptr);
bool tool_available(const char* name);
#define FSYS_REQUIRE_TOOLS(...)                                                              \
    do {                                                                                     \
        for (const char* _t : {__VA_ARGS__})                                                 \
            if (!fsystest::tool_available(_t))                                               \
                GTEST_SKIP() << "tool '" << _t << "' is not installed (scripts/setup.sh)";   \
    } while (0)

// A fresh machine with the backup store running.
void machine(const std::string& name);
// Host path of a card image under $CAMERA_ROOT/media/.
std::string media(const std::string& name);
// Sparse image files.
std::string blank_image(const std::string& name, uint64_t sectors);
std::string fat_image(const std::string& name, int fat, uint64_t mib, const std::string& extra = "");
std::string exfat_image(const std::string& name, uint64_t mib);
// Inserts the image and mounts it in the driver (the slot mount layer's part).
void insert(sim::CardKind kind, const std::string& name, const sim::CardProfile* profile = nullptr);
// Fsys_Init (once per machine) and a mount; answers the letter.
void init_fsys();
char mount(const char* device, uint32_t value = 0);
// A case's own memory card, mounted as an Fsys drive: a fresh machine named `machineName`
// (none when empty: the caller's machine), a FAT32 image "vx.img" of 40 MiB (its host path
// in *image), `fill` run on the image before the slot takes it (the card's files put in by
// the outside tools), then insert, init_fsys and mount of "/dev/vx". Answers the drive
// letter; 0 when a step failed (its failure recorded).
char mount_card(const std::string& machineName, std::string* image, const std::function<void()>& fill = {});

std::vector<uint8_t> pattern(size_t n, uint32_t seed);
int32_t write_file(const std::string& path, const std::vector<uint8_t>& data);
std::vector<uint8_t> read_file(const std::string& path);
std::vector<uint8_t> host_file(const std::string& path);
int fsck(const std::string& image, bool exfat, std::string* out = nullptr);
// What fsck.fat may say after a power cut (its status and output): lost clusters, differing
// FATs, a wrong free count; never a shared, crossed or bad chain.
bool only_lost_clusters(int status, const std::string& out);
// The card unmounted in the driver, its faults cleared and taken out of the slot.
void eject(sim::CardKind kind);
// mtools configuration naming the image as drive X: (offset in bytes).
std::string mtools(const std::string& image, uint64_t offset = 0);

// Records of a media-mount log area, oldest first, read from head to tail (marker records
// left out); a slot inside that range that holds no record, or one written outside it,
// fails the test.
std::vector<std::vector<uint8_t>> area_records(int32_t area);
// The mirror records of "/dev/blog_fs": {area id, data} per record.
struct Mirror {
    uint16_t area;
    std::vector<uint8_t> data;
};
std::vector<Mirror> mirror_records();

// Captures the standard output of `fn`.
std::string capture(void (*fn)(void*), void* arg);

}  // namespace fsystest
