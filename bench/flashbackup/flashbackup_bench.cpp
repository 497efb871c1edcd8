// The flash sector store against the partition node: an 882 KiB file appended and read
// back through FlashLib, and the same bytes written and read through /dev/cnflasha9 at
// the same place directly (not a test; run by hand, see README.md). Prints the medians of
// the rounds and their ratio.
#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "drivers/corehub2/corehub2.h"
#include "flashbackup/engine/dvd_flash_backup_lib.h"
#include "flashbackup/store/flash_lib.h"
#include "mpr/mprif/mpr_core.h"
#include "mpr/utils/tests/console_fixture.h"
#include "platform/klib/host.h"
#include "platform/posix/posix.h"
#include "sim/dmac/dmac.h"
#include "sim/flashparts/flashparts.h"
#include "sim/ldec/ldec.h"
#include "sim/onenand/onenand.h"
#include "sim/testkit/testkit.h"

namespace {

constexpr UInt32 kFile = 0xDC800;  // 882 KiB, seven blocks' data
constexpr UInt32 kBlock = 129024;

double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double through_store(const std::vector<uint8_t>& data, std::vector<uint8_t>& back) {
    FlashLib::DeleteSector(0x50);
    FlashLib::WaitDeleteSector();
    auto t0 = std::chrono::steady_clock::now();
    UInt32 h = 0, done = 0;
    if (FlashLib::CreateSector(0x50, FBS_REMOVAL, &h) != 0) return -1;
    if (FlashLib::AddSectorData(h, kFile, data.data(), &done, static_cast<UInt8>(0)) != 0) return -1;
    FlashLib::ChangeSectorToValid(h);
    FlashLib::ChangeSeekPoint(h, 0, 0);
    UInt32 got = 0;
    FlashLib::ReadSector(h, kFile, back.data(), &got);
    FlashLib::CloseSector(h);
    double s = seconds_since(t0);
    return back == data ? s : -1;
}

double through_node(const std::vector<uint8_t>& data, std::vector<uint8_t>& back) {
    int fd = posix::open("/dev/cnflasha9", O_RDWR);
    int fdErase = fd;
    // The same seven data blocks, erased first as the store's blocks are.
    for (int b = 40; b < 47; ++b) {
        int first = b * 256;
        posix::ioctl(fdErase, 0xC0045320, &first);
    }
    auto t0 = std::chrono::steady_clock::now();
    for (int k = 0; k < 7; ++k) {
        posix::lseek(fd, off_t(40 + k) * 131072 + 2048, SEEK_SET);
        posix::write(fd, data.data() + size_t(k) * kBlock, kBlock);
    }
    for (int k = 0; k < 7; ++k) {
        posix::lseek(fd, off_t(40 + k) * 131072 + 2048, SEEK_SET);
        posix::read(fd, back.data() + size_t(k) * kBlock, kBlock);
    }
    double s = seconds_since(t0);
    // The blocks are the store's too: they go back erased, as its record says they are.
    for (int b = 40; b < 47; ++b) {
        int first = b * 256;
        posix::ioctl(fdErase, 0xC0045320, &first);
    }
    posix::close(fd);
    return back == data ? s : -1;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = argc > 1 ? std::atoi(argv[1]) : 11;
    sys::AttachThread attach;
    testkit::fresh_machine("flashbackup-bench");
    klib::set_console_loglevel(0);
    sim::dmac::install();
    sim::onenand::Config c;
    c.density = 2;
    c.user_area = 8;
    sim::onenand::install(c);
    sim::ldec::install();
    klib::insmod(KLIB_MODULE(corehub2_drv), "debug_flag=0");
    sim::flashparts::write_table_if_missing();
    klib::rmmod("corehub2_drv");
    klib::insmod(KLIB_MODULE(corehub2_drv), "debug_flag=0");
    MprCoreInitData init = mprtest::machine_init_data();
    MprCore::Init(&init);  // starts the store
    DvdFlashBackupLib::GetReadBuffer();
    std::vector<uint8_t> data(kFile), back(kFile);
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 13 + (i >> 9));
    std::vector<double> store, node;
    for (int r = 0; r < rounds; ++r) {
        store.push_back(through_store(data, back));
        node.push_back(through_node(data, back));
        if (store.back() < 0 || node.back() < 0) {
            std::fprintf(stderr, "round %d: the bytes did not read back through %s\n", r, store.back() < 0 ? "the store" : "the node");
            return 1;
        }
    }
    double s = median(store), n = median(node);
    std::printf("882 KiB written and read: FlashLib %.1f ms, /dev/cnflasha9 %.1f ms, ratio %.2f (target at most 1.5)\n",
                s * 1000, n * 1000, s / n);
    return 0;
}
