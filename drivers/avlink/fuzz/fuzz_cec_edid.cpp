// libFuzzer target: what a TV sends the camera over HDMI. Byte 0 bit 0 chooses:
//   0  an EDID: the rest is the sink's blocks, fed to the parser block by block as the DDC
//      buffer delivers them (16 bytes at a time), then the monitor status and the whole record
//      read back;
//   1  CEC frames on the line from the TV into avlink_drv (its CEC controller, core, state
//      chart and message handling) with the camera powered and addressed: records of a
//      length byte (1-16) and the frame's bytes; the camera's notes on /dev/cec are read
//      after each.
//
// CAMERA_FUZZ_SEEDS=FOLDER avlink_fuzz writes its seeds (EDIDs of the simulated sinks' own
// writer, sim/hdmi/edid_gen, and the frames the simulated TV sends: keys, power, addresses,
// requests) and ends.
#include <fcntl.h>
#include <poll.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "drivers/avlink/avlink.h"
#include "drivers/avlink/cec.h"
#include "drivers/avlink/hdmi_edid.h"
#include "drivers/corehub/i2c_qiru.h"
#include "platform/klib/host.h"
#include "platform/posix/posix.h"
#include "platform/sys/sys.h"
#include "sim/hdmi/edid_gen.h"
#include "sim/hdmi/hdmi.h"
#include "sim/i2c/i2c.h"
#include "sim/testkit/fuzz_seeds.h"

namespace {

constexpr int64_t kMs = 1000000;
int s_cec = -1;

void parse_edid(const uint8_t* bytes, size_t size) {
    hdmi_core_edid_data_init();
    for (int n = 0; n < 260; ++n) {
        const uint32_t block = hdmi_core_edid_next_block();
        uint8_t bytes128[128] = {};
        if (uint64_t(block) * 128 < size) {
            const size_t have = size - size_t(block) * 128;
            std::memcpy(bytes128, bytes + size_t(block) * 128, have < 128 ? have : 128);
        }
        for (int i = 0; i < 128; i += 16) hdmi_core_copyFIFO(bytes128 + i, 16);
        if (hdmi_core_edid_parser() != -EAGAIN) break;
    }
    hdmi_monitor_status status{};
    hdmi_core_edid_get_status(&status);
    static hdmi_core_edid_info info;
    hdmi_core_edid_get_data(&info);
}

void drain() {
    int note[3];
    while (posix::read(s_cec, note, sizeof note) == sizeof note) {
    }
}

int value_ioctl(unsigned cmd, uint32_t value) { return posix::ioctl(s_cec, cmd, &value); }
int record_ioctl(unsigned cmd, const void* record) {
    const void* word = record;
    return posix::ioctl(s_cec, cmd, &word);
}

void write_seeds(const std::string& folder) {
    for (uint32_t n = 0; n < 6; ++n) {
        std::vector<uint8_t> edid = sim::hdmi::make_edid(sim::hdmi::varied_sink(n));
        edid.insert(edid.begin(), 0);
        fuzzkit::write_seed(folder, "edid-" + std::to_string(n) + ".bin", edid);
    }
    sim::hdmi::EdidLayout mapped = sim::hdmi::varied_sink(1);
    mapped.block_map = true;
    std::vector<uint8_t> edid = sim::hdmi::make_edid(mapped);
    edid.insert(edid.begin(), 0);
    fuzzkit::write_seed(folder, "edid-map.bin", edid);
    // The TV's frames: to the camera's playback address 4 or to all (0x0F).
    const std::vector<std::vector<uint8_t>> frames = {
        {0x04, 0x8F}, {0x04, 0x83}, {0x04, 0x46}, {0x04, 0x9F}, {0x04, 0x8C}, {0x04, 0x44, 0x41}, {0x04, 0x45},
        {0x04, 0x44, 0x00}, {0x04, 0x45}, {0x0F, 0x82, 0x00, 0x00}, {0x0F, 0x86, 0x10, 0x00}, {0x04, 0x8D, 0x01},
        {0x04, 0x90, 0x00}, {0x0F, 0x84, 0x00, 0x00, 0x00}, {0x04, 0x00, 0x44, 0x00}, {0x04, 0xAB}, {0x0F, 0x36}};
    std::vector<uint8_t> all{1};
    for (const auto& f : frames) {
        all.push_back(uint8_t(f.size()));
        all.insert(all.end(), f.begin(), f.end());
    }
    fuzzkit::write_seed(folder, "cec-frames.bin", all);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzkit::seeds_asked(write_seeds);
    sys::set_time_mode(sys::TimeMode::Virtual);
    static sys::AttachThread attach;
    klib::set_console_loglevel(0);
    sim::i2c::install();
    sim::hdmi::install();
    if (klib::insmod(klib::ModuleRef{"corehub_drv", i2c_qiru_init, i2c_qiru_exit}, "timeout=100") != 0) std::abort();
    if (klib::insmod(KLIB_MODULE(avlink_drv)) != 0) std::abort();
    s_cec = posix::open("/dev/cec", O_RDWR | O_NONBLOCK);
    if (s_cec < 0) std::abort();
    uint32_t all = 0xFFFFFFFFu;
    if (record_ioctl(CEC_IOC_CONNECT, &all) != 0) std::abort();
    // Powered, with the sink's status word {1, 0, 1.0.0.0}: the camera takes its address.
    value_ioctl(CEC_IOC_POWER, 1);
    sys::sleep_ns(200 * kMs);
    value_ioctl(CEC_IOC_STATUS, 1u | 0x1000u << 16);
    sys::sleep_ns(1000 * kMs);
    drain();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzkit::keep_logs_small(sys::root());
    // The simulated bus and line keep every frame for a test to look at: not over a long run.
    sim::i2c::clear_frames();
    sim::hdmi::cec_clear_frames();
    if (size == 0 || size > 4096) return 0;
    if ((data[0] & 1) == 0) {
        parse_edid(data + 1, size - 1);
        return 0;
    }
    size_t at = 1;
    while (at < size) {
        size_t n = data[at++] % 16 + 1;
        if (n > size - at) n = size - at;
        if (n == 0) break;
        sim::hdmi::tv_send(std::vector<uint8_t>(data + at, data + at + n));
        at += n;
        sys::sleep_ns(30 * kMs);
        drain();
    }
    return 0;
}
