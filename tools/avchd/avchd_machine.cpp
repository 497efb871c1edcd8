// The tools' AVCHD card machine (avchd_machine.h).
#include "tools/avchd/avchd_machine.h"

#include <errno.h>
#include <fcntl.h>
#include <strings.h>

#include <cstdio>
#include <cstring>

#include "fs/fsys/fsys.h"
#include "ifo/hdavc/hdavc_ifo_if.h"
#include "mpr/memlib/mem_config.h"
#include "mpr/memlib/mem_info.h"
#include "mpr/memlib/mem_noncache.h"
#include "mpr/mprif/mpr_core.h"
#include "platform/bkup/bkup.h"
#include "platform/hw/hw.h"
#include "platform/hw/memory_nodes.h"
#include "platform/osal/osal.h"
#include "platform/posix/blog.h"
#include "platform/posix/posix.h"
#include "platform/posix/sched_clock.h"
#include "sim/boot/boot.h"
#include "sim/devices/devices.h"
#include "sim/dmac/dmac.h"
#include "sim/sdcard/sdcard.h"
#include "sim/monitor/monitor_link.h"
#include "sim/timer/timer.h"
#include "sim/vxcard/vxcard.h"

const AvchdDevice* avchd_find_device(const char* word) {
    for (const AvchdDevice& d : kAvchdDevices)
        if (strcasecmp(word, d.word) == 0) return &d;
    return nullptr;
}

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

// The machine of the database commands (clip, record, load, edit): the RAM with its memory
// map, the clocks and logs, the timer, the device nodes, the card slots with their cards,
// the memory-map device with the DMA controller that the same module drives (without its
// registers the controller's probe finds no window to map and fails with -ENOMEM, said on
// standard error at every command) and the backup store. The camera's other models (panel,
// codec, internal flash, decompressor, updater, I2C, HDMI) and the application's message queues and
// semaphores stay out: the database set and its file layer never reach them, and their start
// is most of a short command's time. The RAM stays in the process's memory: nobody reads it
// after the command, and a RAM file on the host's disk is emptied at every start and written
// back behind it.
bool avchd_machine_install_for_database() {
    if (!hw::ram_init_in_memory()) return false;
    hw::install_memory_nodes();
    posix::sched_clock_install();
    posix::blog_install();
    sim::boot_fill_memory_map();
    sim::timer_install();
    sim::devices_install();
    sim::cardslot_install();
    sim::vxcard::install();
    sim::sdcard::install();
    sim::dmac::install();
    sim::memory_drivers_install();  // "/dev/mmap" for the file system's log areas
    osal_reset();
    bkup_host_reload();
    return true;
}

// What the database set needs of the media core: the memory areas (the work area and the
// stream area) and the file-system package. The core's services, consoles and threads,
// which a whole start brings up (about half of a short command's time), stay down.
static void avchd_start_database_core(const MprCoreInitData& data) {
    MemConfig::ClearAreas();
    MemConfig::SetArea(MemConfig::kWork, data.workAreaPhysical, data.workAreaSize);
    for (UInt32 i = 0; i < data.streamAreaNum; ++i)
        MemConfig::SetArea(data.streamArea[i].type, data.streamArea[i].physical, data.streamArea[i].size);
    Mem_NonCache::Init();
    MemInfo::InitWorkArea();
    static const char kNoFsysInit[] = "";  // Fsys_Init is done: the back end sets up its log only
    dfs_If::InitPackage(const_cast<char*>(kNoFsysInit));
}

// The card in its slot and the media core started (only its database part when
// `databaseOnly`); false (said why) on a failure.
bool avchd_start(const std::string& image, const AvchdDevice& device, bool databaseOnly) {
    if (Bkup_init() != 0 || Bkup_start() != 0) {
        std::fprintf(stderr, "%s: the backup store does not start\n", program_invocation_short_name);
        return false;
    }
    std::string refused = sim::cardslot_insert(device.slot, image);
    if (!refused.empty()) {
        std::fprintf(stderr, "%s: %s cannot go into the %s slot: %s\n", program_invocation_short_name, image.c_str(), device.word, refused.c_str());
        return false;
    }
    // A database command serves no adjustment tool: no channel for them (queues and thread).
    if (databaseOnly) Fsys_SetAdjustChannel(false);
    if (avchd_mount_slot(device) != 0 || Fsys_Init() != 0) {
        std::fprintf(stderr, "%s: the card in the %s slot does not mount\n", program_invocation_short_name, device.word);
        return false;
    }
    MprCoreInitData data{};
    data.workAreaPhysical = sim::kMediaWorkAreaPhys;
    data.workAreaSize = sim::kMediaWorkAreaSize;
    data.streamAreaNum = 1;
    data.streamArea[0] = {sim::kMediaStreamAreaPhys, sim::kMediaStreamAreaSize, MemConfig::kStream};
    if (databaseOnly) {
        avchd_start_database_core(data);
    } else if (MprCore::Init(&data) != 0) {
        std::fprintf(stderr, "%s: the media core does not start\n", program_invocation_short_name);
        return false;
    }
    return true;
}

// The library started and the card's file system mounted through a client of its own.
dfs_If* avchd_mount(const std::string& image, const AvchdDevice& device) {
    hdAvcIfo_If::Init();
    auto* dfs = new dfs_If(device.dfsDevice, dfs::kVX, 100);
    UInt32 mounted = dfs->Mount(dfs_If::kAnyBackEnd, nullptr);
    if (mounted != 0) {
        std::fprintf(stderr, "%s: the file system of %s does not mount (0x%08X)\n", program_invocation_short_name, image.c_str(), mounted);
        delete dfs;
        return nullptr;
    }
    return dfs;
}

