#include "sim/boot/boot.h"

#include <cstring>

#include "app/core/cmn_conf_map.h"
#include "drivers/corehub/corehub_mem.h"
#include "platform/bkup/bkup.h"
#include "platform/hw/hw.h"
#include "platform/hw/memory_nodes.h"
#include "platform/klib/host.h"
#include "platform/klib/module.h"
#include "platform/osal/osal.h"
#include "platform/posix/blog.h"
#include "platform/posix/sched_clock.h"
#include "sim/boot/memory_plan.h"
#include "sim/devices/devices.h"
#include "sim/dmac/dmac.h"
#include "sim/timer/timer.h"

namespace sim {

namespace {

const AreaLayout s_layout[CNF_ID_NUM] = {
    {CNF_FRAME_BUFFER, 0x10400000, 0x00800000},
    {CNF_HOST_CACHE_HEADER, 0x10100000, 0x00001000},
    {CNF_CMN_APP_SETTING, 0x10110000, 0x00010000},
    // The captures' spool (16 MiB), then the memory lent for playback (32 MiB), in the upper
    // half of the RAM: below 0x20000000 the media server lends its share area (from
    // 0x12EA3000, up to 98 MB) to the media core, whose recording buffers would cover a
    // still the companion is still writing out of the spool.
    {CNF_AV_DATAFLOW, 0x20000000, 0x03000000},
    {CNF_SIC, 0x10120000, 0x00010000},
    {CNF_CMN_SYS_RL, 0x10130000, 0x00001000},
    {CNF_HOST_VARSEL_RAM, 0x10131000, 0x00001000},
    {CNF_HISTOGRAM_BUFFER, 0x10132000, 0x00001000},
    {CNF_DD_COMM_DATA, 0x10140000, 0x00010000},
};

// The media-mount log block: the file system's log areas (Fsys areas 1, 2 and the device
// error log area 19 among them), the previous run's copy and the file system's buffer.
const FixedBlock s_fixed_blocks[] = {
    {"mediamount log", 0x12C04000, 153600},
    // The media core's work area (its event log, console rings and FAT log), whose logs take
    // a valid header they find as their own: a power cycle leaves none. The RAM's mapping
    // outlasts a machine of the process (a test program's next case), so the boot clears it.
    {"media core work area", kMediaWorkAreaPhys, kMediaWorkAreaSize},
    {"resume image", onenand::kResumeImagePhys, onenand::kResumeImageSectors * 512},
    {"usb transfer memory", kUsbTransferPhys, kUsbTransferSize},
};

constexpr unsigned int kCopyEngineMajor = 29;

// Behind the configuration areas, one page each.
constexpr uint32_t kLogArea = 0x10160000;
constexpr uint32_t kLogAreaSize = 0x1000;
constexpr uint32_t log_area(uint32_t n) { return kLogArea + n * kLogAreaSize; }
constexpr uint32_t kBoardBackupWordPhys = 0x10000070;
constexpr uint32_t kBoardKindOffset = 784;
// Kind 2: the SD slot's power can be switched, the Vexa Card slot's cannot.
constexpr uint8_t kBoardKind = 2;

const MappedArea s_mapped[] = {
    {kHeartbeatAddrWordPhys, kHeartbeatAreaPhys, kHeartbeatAreaSize},
    // Error-log areas; those at 0x100000C8 and 0x10000328 are configuration areas 4 and 5.
    {0x100001C8, log_area(0), kLogAreaSize},
    {0x10000290, log_area(1), kLogAreaSize},
    {0x100002B0, log_area(2), kLogAreaSize},
    {0x100002B8, log_area(3), kLogAreaSize},
    {0x100001F0, log_area(4), kLogAreaSize},
    {0x10000200, log_area(5), kLogAreaSize},
    {0x100002C8, log_area(6), kLogAreaSize},
    {0x10000330, log_area(7), kLogAreaSize},
    {0x10000338, log_area(8), kLogAreaSize},
    {0x100003B0, log_area(9), kLogAreaSize},
    {0x100003B8, log_area(10), kLogAreaSize},
    {0x100003C0, log_area(11), kLogAreaSize},
    {kCaptureLogWordPhys, log_area(12), kLogAreaSize},
    // The board's backup area, found through the word pair at 0x10000070 (offsets 0x48 and
    // 0x4C of the board window at 0x10000028); its byte 784 is the board kind.
    {kBoardBackupWordPhys, log_area(13), kLogAreaSize},
};
// The scene engine's user region (its heap, which needs no clearing) and where the
// memory-map block keeps its start and size: 24 MiB, which the recording screen's
// indicators and the settings panel need with every scenario loaded (0x11000000-0x127FFFFF,
// below the media-mount log block).
constexpr uint32_t kGuiUserStart = 0x11000000;
constexpr uint32_t kGuiUserSize = 0x01800000;
constexpr uint32_t kGuiUserStartWord = 0x100002E0;
constexpr uint32_t kGuiUserSizeWord = 0x100002E4;

void copy_engine_node_install() {
    // The copy engine's completion device: served once corehub_drv registers major 29
    // (opening it before gives ENXIO, as a node without its driver does). Made once per process.
    klib::mknod("/dev/fb0", kCopyEngineMajor, 0);
}

// The boot order: the core's own steps (install set) and the models a program takes
// (add_device_model), each at its place.
struct BootStep {
    const char* name;
    DeviceInstall core;
};
const BootStep s_boot_order[] = {
    {"timer", timer_install},
    {"devices", devices_install},
    {"display", nullptr},
    {"scene", nullptr},  // the companion's own test pictures before the sensor, the tone at the microphone
    {"copy engine node", copy_engine_node_install},
    {"cardslot", nullptr},
    {"vxcard", nullptr},
    {"sdcard", nullptr},
    {"avcodec", nullptr},
    {"dmac", dmac::install},
    {"memory drivers", memory_drivers_install},
    {"onenand", nullptr},
    {"ldec", nullptr},
    {"updater", nullptr},
    {"i2c", nullptr},
    {"hdmi", nullptr},  // the HDMI transmitter on the I2C bus, no sink on its cable
};
constexpr size_t kBootSteps = sizeof s_boot_order / sizeof s_boot_order[0];

// The models the program took, by step; they live for the whole run.
DeviceInstall s_models[kBootSteps];

std::vector<std::string>& installed() {
    static auto* names = new std::vector<std::string>();
    return *names;
}

}  // namespace

const FixedBlock* fixed_block(const char* name) {
    for (const FixedBlock& b : s_fixed_blocks)
        if (std::strcmp(b.name, name) == 0) return &b;
    return nullptr;
}

const AreaLayout* area_layout(int32_t id) {
    return id >= 0 && id < CNF_ID_NUM ? &s_layout[id] : nullptr;
}

const MappedArea* mapped_area(uint32_t start_word) {
    for (const MappedArea& area : s_mapped) {
        if (area.start_word == start_word) return &area;
    }
    return nullptr;
}

const MappedArea* mapped_areas(size_t* count) {
    *count = sizeof s_mapped / sizeof s_mapped[0];
    return s_mapped;
}

bool boot_fill_memory_map() {
    if (!hw::ram_ready()) return false;
    for (const ExtifCnfDataRow& row : extif_cnfdatatable) {
        const AreaLayout* area = area_layout(row.id);
        if (area == nullptr) continue;
        hw::phys_wr32(row.start_word_phys, area->start);
        hw::phys_wr32(row.size_word_phys, area->size);
        hw::ram_zero(area->start, area->size);
    }
    for (const FixedBlock& b : s_fixed_blocks)
        hw::ram_zero(b.start, b.size);
    for (const MappedArea& area : s_mapped) {
        hw::phys_wr32(area.start_word, area.start);
        hw::phys_wr32(area.start_word + 4, area.size);
        hw::ram_zero(area.start, area.size);
    }
    hw::phys_wr32(kGuiUserStartWord, kGuiUserStart);
    hw::phys_wr32(kUsbTransferWordPhys, kUsbTransferPhys);
    hw::phys_wr32(kGuiUserSizeWord, kGuiUserSize);
    hw::phys_wr8(log_area(13) + kBoardKindOffset, kBoardKind);
    return true;
}

void memory_drivers_install() {
    klib::rmmod("corehub_mem");
    klib::insmod_part(KLIB_MODULE(corehub_mem), "corehub_drv");
}

bool add_device_model(const char* name, DeviceInstall install) {
    for (size_t i = 0; i < kBootSteps; ++i) {
        if (std::strcmp(s_boot_order[i].name, name) != 0) continue;
        if (s_boot_order[i].core != nullptr) return false;
        s_models[i] = install;
        return true;
    }
    return false;
}

std::vector<std::string> device_models() {
    std::vector<std::string> names;
    for (const BootStep& step : s_boot_order) names.push_back(step.name);
    return names;
}

std::vector<std::string> missing_device_models() {
    std::vector<std::string> names;
    for (size_t i = 0; i < kBootSteps; ++i)
        if (s_boot_order[i].core == nullptr && s_models[i] == nullptr) names.push_back(s_boot_order[i].name);
    return names;
}

const std::vector<std::string>& installed_devices() { return installed(); }

bool machine_install() {
    if (!hw::ram_init()) return false;
    hw::install_memory_nodes();
    posix::sched_clock_install();
    posix::blog_install();
    boot_fill_memory_map();
    installed().clear();
    for (size_t i = 0; i < kBootSteps; ++i) {
        DeviceInstall install = s_boot_order[i].core != nullptr ? s_boot_order[i].core : s_models[i];
        if (install == nullptr) continue;
        install();
        installed().push_back(s_boot_order[i].name);
    }
    osal_reset();
    bkup_host_reload();
    return true;
}

}  // namespace sim
