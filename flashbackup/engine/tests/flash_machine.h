// A machine for the flash backup service's tests: the internal flash (a small chip) with
// the storage driver loaded and partition 9 in its table, on virtual time; the engine or
// the store are started by the tests, dropped as at a power loss and started again.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>

#include <cstring>
#include <string>
#include <vector>

#include "drivers/corehub2/corehub2.h"
#include "flashbackup/engine/dfa.h"
#include "flashbackup/engine/dfb.h"
#include "flashbackup/engine/dvd_flash_backup_lib.h"
#include "flashbackup/store/flash_lib.h"
#include "platform/klib/host.h"
#include "platform/posix/posix.h"
#include "platform/sys/sys.h"
#include "sim/dmac/dmac.h"
#include "sim/flashparts/flashparts.h"
#include "sim/ldec/ldec.h"
#include "sim/onenand/onenand.h"
#include "sim/testkit/testkit.h"

namespace fbtest {

constexpr UInt32 kB = 129024;  // usable bytes of a block
constexpr UInt32 kS = 252;     // record slots per control block

inline std::vector<uint8_t> pattern(size_t bytes, uint32_t seed) {
    std::vector<uint8_t> v(bytes);
    for (size_t i = 0; i < bytes; ++i) v[i] = static_cast<uint8_t>((i * 7 + seed * 131 + (i >> 9) * 3) ^ (seed >> 3));
    return v;
}

// The internal flash chip (a small one) with its controllers, on the current machine.
inline void install_flash_chip(const std::vector<uint32_t>& factoryBad = {}) {
    klib::set_console_loglevel(0);
    sim::dmac::install();
    sim::onenand::Config c;
    c.density = 2;  // 512 blocks of 128 KiB
    c.user_area = 8;
    c.factory_bad = factoryBad;
    sim::onenand::install(c);
    sim::ldec::install();
}

// The storage driver loaded as the camera's start loads it: the boot loader has looked at the
// chip and left the tables the driver's scan would build (sim::onenand::write_boot_data), so
// that the driver reads them instead of every block's marks; a chip the scan would change (a
// move or an erase a power cut left half done, a fault armed) gets no tables, and the driver
// scans and mends it. The driver's own cases load it without tables, to scan.
inline int load_flash_driver() {
    sim::onenand::write_boot_data();
    return klib::insmod(KLIB_MODULE(corehub2_drv), "debug_flag=0");
}

// The flash backup service on a machine another fixture made: the chip, the storage
// driver with partition 9 and the sector store started. `remove` drops it again.
struct BackupFlash {
    void add() {
        install_flash_chip();
        ASSERT_EQ(load_flash_driver(), 0);
        loaded = true;
        ASSERT_TRUE(sim::flashparts::write_table_if_missing(80));
        ASSERT_EQ(klib::rmmod("corehub2_drv"), 0);
        ASSERT_EQ(load_flash_driver(), 0);
        ASSERT_EQ(FlashLib::Init(), 0u);
    }
    void remove() {
        FlashLib::Abandon();
        if (loaded) klib::rmmod("corehub2_drv");
        loaded = false;
        sim::onenand::clear_faults();
    }
    bool loaded = false;
};

class FlashMachine : public ::testing::Test {
protected:
    void SetUp() override { Start(); }
    void TearDown() override {
        FlashLib::Abandon();
        if (m_loaded) klib::rmmod("corehub2_drv");
        m_loaded = false;
        sim::onenand::clear_faults();
    }

    // A fresh machine whose partition 9 has `blocks` blocks.
    void Start(uint32_t blocks = 80, const std::vector<uint32_t>& factoryBad = {}) {
        FlashLib::Abandon();
        if (m_loaded) klib::rmmod("corehub2_drv");
        m_loaded = false;
        testkit::fresh_machine("flashbackup");
        install_flash_chip(factoryBad);
        Load();
        ASSERT_TRUE(sim::flashparts::write_table_if_missing(blocks));
        Reload();
        ASSERT_TRUE(posix::has_node("/dev/cnflasha9"));
    }

    void Load() {
        ASSERT_EQ(load_flash_driver(), 0);
        m_loaded = true;
    }
    void Reload() {
        if (m_loaded) {
            ASSERT_EQ(klib::rmmod("corehub2_drv"), 0);
        }
        m_loaded = false;
        Load();
    }

    // The flash as it stood when power was cut at operation `cut` (1 = the first) of a
    // journal taken from `base`: the ones before it whole, that one torn. The engine and
    // the driver are gone; Load() brings the driver back.
    void CutAt(const sim::onenand::Snapshot& base, const std::vector<sim::onenand::Op>& journal, uint64_t cut) {
        FlashLib::Abandon();
        if (m_loaded) klib::rmmod("corehub2_drv");
        m_loaded = false;
        sim::onenand::restore(base);
        for (uint64_t i = 0; i + 1 < cut; ++i) sim::onenand::apply(journal[i], false);
        sim::onenand::apply(journal[cut - 1], true);
    }

    int StartEngine() {
        Int32 b = 0, s = 0, z = 0;
        return DvdFlashBackupLib::Init(&b, &s, &z);
    }
    // Power lost and back: the engine forgets everything, the driver reloads from the flash.
    int RestartEngine() {
        FlashLib::Abandon();
        Reload();
        return StartEngine();
    }

    // The partition's physical block behind its logical block `block`.
    uint32_t Physical(uint32_t block) {
        int fd = posix::open("/dev/cnflasha9", O_RDWR);
        int value = static_cast<int>(block * 256);
        posix::ioctl(fd, SDM_IOC_GETPBLKID, &value);
        posix::close(fd);
        return static_cast<uint32_t>(value) & 0xFFFF;
    }
    // Control slot i: block i % 2, sector i / 2 behind the block's head of 4 sectors.
    // (The driver hands out data whose main area does not correct; a spare area that does
    // not correct fails the read.)
    void FailSlotReads(int slot, int count = -1) {
        sim::onenand::ecc_error(Physical(static_cast<uint32_t>(slot % 2)), 4 + static_cast<uint32_t>(slot / 2), 0x2, count);
    }

    std::vector<uint8_t> ReadAll(int handle, size_t length) {
        std::vector<uint8_t> out(length);
        EXPECT_EQ(DvdFlashBackupLib::ChangeSeekPoint(handle, 0, 0), 0);
        UInt32 got = 0;
        EXPECT_EQ(DvdFlashBackupLib::ReadSector(handle, static_cast<UInt32>(length), out.data(), &got), 0);
        return out;
    }

    sys::AttachThread m_attach;
    bool m_loaded = false;
};

}  // namespace fbtest
