// libFuzzer target: USB mass-storage commands from the fuzzer's bytes into usbdisk_gadget
// over the gadget core's wire side, through the scripted Bulk-Only host: CBWs with their SCSI
// command blocks and data phases, malformed CBWs, and the class requests, on two units (a
// block disk and a read-only one). Input: records of a kind byte, then
//   kind 0  a command: LUN, direction (0 none, 1 in, 2 out), 2-byte transfer length, CDB
//           length (1-16) and the CDB, then the out data (the transfer length of it, zero
//           where the input ends);
//   kind 1  raw CBW bytes: a length byte and that many bytes;
//   kind 2  a class request: 0 Get Max LUN, 1 reset, 2 and 3 clear-halt in and out.
// A CBW that the function refused (both endpoints halted) is followed by the reset recovery
// a host does. Each input starts from a reset recovery.
//
// CAMERA_FUZZ_SEEDS=FOLDER usbg_bot_fuzz writes its seeds: command sequences of the
// scripted host's own common commands (INQUIRY, TEST UNIT READY, REQUEST SENSE, READ
// CAPACITY, READ and WRITE (10), MODE SENSE, the CBW writer's layout) and ends.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "drivers/usbg/usb_extcmd.h"
#include "drivers/usbg/usbdisk_gadget.h"
#include "platform/klib/host.h"
#include "platform/klib/usb_port.h"
#include "platform/sys/sys.h"
#include "sim/testkit/fuzz_seeds.h"
#include "sim/testkit/testkit.h"
#include "sim/usb/bot_host.h"
#include "sim/usb/drives.h"
#include "sim/usb/msc_client.h"

namespace {

using sim::usb::BotHost;
using sim::usb::Dir;

constexpr uint32_t kTransferCap = 65536;
constexpr long kCommandTimeoutMs = 5000;

BotHost* s_host = nullptr;

struct Command {
    uint8_t lun;
    uint8_t dir;
    uint16_t length;
    std::vector<uint8_t> cdb;
    std::vector<uint8_t> out;
};

std::vector<uint8_t> encode(const std::vector<Command>& list) {
    std::vector<uint8_t> bytes;
    for (const Command& c : list) {
        bytes.insert(bytes.end(), {0, c.lun, c.dir, uint8_t(c.length), uint8_t(c.length >> 8), uint8_t(c.cdb.size())});
        bytes.insert(bytes.end(), c.cdb.begin(), c.cdb.end());
        bytes.insert(bytes.end(), c.out.begin(), c.out.end());
    }
    return bytes;
}

void write_seeds(const std::string& folder) {
    std::vector<uint8_t> cap10 = {0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::vector<uint8_t> read10 = {0x28, 0, 0, 0, 0, 8, 0, 0, 2, 0};
    std::vector<uint8_t> write10 = {0x2A, 0, 0, 0, 0, 9, 0, 0, 1, 0};
    std::vector<uint8_t> sector(512, 0xA5);
    fuzzkit::write_seed(folder, "start.bin",
                        encode({{0, 1, 36, {0x12, 0, 0, 0, 36, 0}, {}},
                                {0, 0, 0, {0x00, 0, 0, 0, 0, 0}, {}},
                                {0, 1, 18, {0x03, 0, 0, 0, 18, 0}, {}},
                                {0, 1, 8, cap10, {}},
                                {0, 1, 12, {0x23, 0, 0, 0, 0, 0, 0, 0, 12, 0}, {}},
                                {0, 1, 192, {0x1A, 0, 0x3F, 0, 192, 0}, {}},
                                {0, 0, 0, {0x1E, 0, 0, 0, 1, 0}, {}}}));
    fuzzkit::write_seed(folder, "read-write.bin", encode({{0, 1, 1024, read10, {}}, {0, 2, 512, write10, sector},
                                                          {1, 2, 512, write10, sector}, {1, 1, 512, read10, {}},
                                                          {0, 0, 0, {0x2F, 0, 0, 0, 0, 0, 0, 0, 1, 0}, {}},
                                                          {0, 0, 0, {0x1B, 0, 0, 0, 2, 0}, {}}}));
    std::vector<uint8_t> raw = BotHost::make_cbw(7, 512, true, 0, read10);
    std::vector<uint8_t> odd = {1, uint8_t(raw.size())};
    odd.insert(odd.end(), raw.begin(), raw.end());
    odd.insert(odd.end(), {2, 0, 2, 1, 2, 2, 2, 3});
    fuzzkit::write_seed(folder, "raw-and-class.bin", odd);
}

std::string image(const std::string& name, uint64_t bytes) {
    std::string path = testkit::root() + "/" + name + ".img";
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || ::ftruncate(fd, off_t(bytes)) != 0) std::abort();
    ::close(fd);
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzkit::seeds_asked(write_seeds);
    fuzzkit::own_root("usbg-bot-fuzz");
    testkit::fresh_machine("usbg-bot-fuzz");
    static sys::AttachThread attach;
    klib::set_console_loglevel(0);
    klib::usb::clear_events();
    if (init_usb_extcmd() != 0 || klib::insmod(KLIB_MODULE(usbdisk_gadget)) != 0) std::abort();
    if (!sim::usb::add_block_disk("usbd0", image("disk0", 2048 * 512)) || !sim::usb::add_block_disk("usbd1", image("disk1", 64 * 512)))
        std::abort();
    sim::usb::UnitSpec plain, locked;
    plain.path = sim::usb::drive_path("usbd0");
    locked.path = sim::usb::drive_path("usbd1");
    locked.read_only = true;
    locked.prevent_allowed = true;
    static sim::usb::MscClient client;
    s_host = new BotHost;
    if (client.setup({plain, locked}, s_host) != 0) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzkit::keep_logs_small(sys::root());
    if (size > (1u << 20)) return 0;
    s_host->reset_recovery();
    size_t at = 0;
    auto byte = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    while (at < size) {
        const uint8_t kind = byte() % 3;
        if (kind == 0) {
            const uint8_t lun = byte() % 3;
            const uint8_t d = byte() % 3;
            uint32_t length = byte();
            length |= uint32_t(byte()) << 8;
            length %= kTransferCap + 1;
            uint8_t cdb_length = byte() % 16 + 1;
            std::vector<uint8_t> cdb(cdb_length);
            for (uint8_t& b : cdb) b = byte();
            std::vector<uint8_t> out;
            if (d == 2) {
                out.assign(length, 0);
                const size_t n = size - at < length ? size - at : length;
                if (n != 0) std::copy(data + at, data + at + n, out.begin());
                at += n;
            }
            const Dir dir = d == 0 ? Dir::None : d == 1 ? Dir::In : Dir::Out;
            sim::usb::CommandResult r = s_host->command(lun, dir, d == 0 ? 0 : length, cdb, out, kCommandTimeoutMs);
            if (r.cbw_refused || r.transport != 0) s_host->reset_recovery();
        } else if (kind == 1) {
            const uint8_t n = byte();
            std::vector<uint8_t> raw;
            for (uint8_t i = 0; i < n && at < size; ++i) raw.push_back(byte());
            s_host->send_raw_cbw(raw);
            s_host->reset_recovery();
        } else {
            switch (byte() % 4) {
            case 0: s_host->get_max_lun(); break;
            case 1: s_host->reset(); break;
            case 2: s_host->clear_halt_in(); break;
            default: s_host->clear_halt_out(); break;
            }
        }
    }
    return 0;
}
