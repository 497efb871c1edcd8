// avchd: the AVCHD database library on a simulated machine of its own, driven from the
// "HDAVC" console. `avchd mon IMAGE DEVICE` puts the FAT card image into the slot of the
// device (VX or MMC), starts the media core's runtime and the library, creates the
// database of the card as a media manager does (Create, TV system, product name, Load of
// a rewritable flash-type medium) and then types every line of standard input into the
// "MON>" console, printing what the console answers. At the end of the input the
// database is unloaded and destroyed.
#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <unistd.h>

#include "fs/fsys/fsys.h"
#include "ifo/hdavc/hdavc_ifo_if.h"
#include "mpr/dfs/dfs_if.h"
#include "mpr/mprif/mpr_core.h"
#include "platform/bkup/bkup.h"
#include "platform/posix/posix.h"
#include "platform/sys/sys.h"
#include "sim/boot/boot.h"
#include "sim/cardslot/cardslot.h"
#include "sim/monitor/monitor_link.h"

namespace {

constexpr int64_t kConsoleTimeout = 60LL * 1000 * 1000 * 1000;  // machine time

void avchd_usage(FILE* out) {
    std::fprintf(out,
                 "usage: avchd mon IMAGE DEVICE\n"
                 "  IMAGE   a FAT card image (made by mkfs.fat, for example)\n"
                 "  DEVICE  VX (the memory card slot, /dev/vx) or MMC (the SD slot, /dev/mmca)\n"
                 "Every line of standard input goes to the media core's console (\"HDAVC ...\" for the\n"
                 "database); the console's answers are printed. The machine lives below $CAMERA_ROOT.\n");
}

struct AvchdDevice {
    const char* word;
    sim::CardKind slot;
    const char* charNode;
    unsigned long mountRequest;
    const char* dfsDevice;
    UInt32 deviceType;  // of the database
};
constexpr AvchdDevice kAvchdDevices[] = {
    {"VX", sim::CardKind::Vx, "/dev/vx-char", sim::kVxMount, "/dev/vx", 2},
    {"MMC", sim::CardKind::Sd, "/dev/mmca-char", sim::kSdMount, "/dev/mmca", 5},
};

// The slot driver's mount of the inserted card; 0 when the card is ready.
int avchd_mount_slot(const AvchdDevice& device) {
    int fd = posix::open(device.charNode, O_RDWR);
    if (fd < 0) return -1;
    UInt8 record[72] = {};
    int rc = posix::ioctl(fd, device.mountRequest, record);
    Int32 status = -1;
    std::memcpy(&status, record, sizeof status);
    posix::close(fd);
    return rc == 0 ? status : -1;
}

int avchd_monitor(const std::string& image, const AvchdDevice& device) {
    if (Bkup_init() != 0 || Bkup_start() != 0) {
        std::fprintf(stderr, "avchd: the backup store does not start\n");
        return 1;
    }
    std::string refused = sim::cardslot_insert(device.slot, image);
    if (!refused.empty()) {
        std::fprintf(stderr, "avchd: %s cannot go into the %s slot: %s\n", image.c_str(), device.word, refused.c_str());
        return 1;
    }
    if (avchd_mount_slot(device) != 0 || Fsys_Init() != 0) {
        std::fprintf(stderr, "avchd: the card in the %s slot does not mount\n", device.word);
        return 1;
    }
    MprCoreInitData data{};
    data.workAreaPhysical = sim::kMediaWorkAreaPhys;
    data.workAreaSize = sim::kMediaWorkAreaSize;
    data.streamAreaNum = 1;
    data.streamArea[0] = {sim::kMediaStreamAreaPhys, sim::kMediaStreamAreaSize, MemConfig::kStream};
    if (MprCore::Init(&data) != 0) {
        std::fprintf(stderr, "avchd: the media core does not start\n");
        return 1;
    }
    sim::MonitorLink link;
    link.read_until("MON>", kConsoleTimeout);
    hdAvcIfo_If::Init();
    auto* dfs = new dfs_If(device.dfsDevice, dfs::kVX, 100);
    UInt32 mounted = dfs->Mount(dfs_If::kAnyBackEnd, nullptr);
    if (mounted != 0) {
        std::fprintf(stderr, "avchd: the file system of %s does not mount (0x%08X)\n", image.c_str(), mounted);
        return 1;
    }
    auto* api = new hdAvcIfo_If(nullptr, device.deviceType);
    api->SetTvSystemOfDevice(0);
    api->SetProductName("AVCHD-HOST");
    UInt32 loaded = api->Load(dfs, 0, 2);
    if (loaded != 0) std::fprintf(stderr, "avchd: the database did not load (0x%08X)\n", loaded);
    std::string line;
    while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string answer = link.command(line, "MON>", kConsoleTimeout);
        std::fwrite(answer.data(), 1, answer.size(), stdout);
        std::fflush(stdout);
    }
    api->Unload(0);
    delete api;
    dfs->Unmount(0);
    delete dfs;
    return loaded == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        avchd_usage(stdout);
        return 0;
    }
    const AvchdDevice* device = nullptr;
    if (argc == 4 && std::strcmp(argv[1], "mon") == 0)
        for (const AvchdDevice& d : kAvchdDevices)
            if (strcasecmp(argv[3], d.word) == 0) device = &d;
    if (device == nullptr) {
        avchd_usage(stderr);
        return 2;
    }
    if (::access(argv[2], R_OK | W_OK) != 0) {
        std::fprintf(stderr, "avchd: cannot use %s: %s\n", argv[2], std::strerror(errno));
        return 2;
    }
    char* absolute = ::realpath(argv[2], nullptr);
    std::string image = absolute != nullptr ? absolute : argv[2];
    std::free(absolute);
    sys::init_from_env();
    if (!sim::machine_install()) {
        std::fprintf(stderr, "avchd: the simulated machine cannot be set up below %s\n", sys::root().c_str());
        return 1;
    }
    int status;
    {
        sys::AttachThread attach;
        status = avchd_monitor(image, *device);
    }
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(status);  // the machine's threads are still running: no static destructors
}
