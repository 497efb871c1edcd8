// libFuzzer target: update packets from the fuzzer's bytes through one updater instance, the
// way the camera hands the host's packets in (GetCommandBuffer, SetData), in normal or
// updater mode, with the module chain's workers running on what the data packets carry.
// Input: byte 0 bit 0 the mode; then packets, each a 2-byte little-endian length and its
// bytes. The guard callback passes every image, so a write can reach the firmware body.
//
// CAMERA_FUZZ_SEEDS=FOLDER fwrenew_fuzz writes the seed inputs (made with the update host's
// own packet and stream writers, libs/fwrenew/host) into FOLDER and ends.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "libs/fwrenew/fwrenew.h"
#include "libs/fwrenew/host/fw_image.h"
#include "platform/sys/sys.h"
#include "sim/testkit/testkit.h"
#include "sim/updater/updater_sim.h"
#include "sim/testkit/fuzz_seeds.h"

namespace {

constexpr uint16_t kComplete = 0x0100;  // ends the updater's process: never sent

// The callbacks are counted here and answered between packets, as the camera answers them
// (a callback may come under the updater's lock).
std::atomic<int> s_guard_calls{0};
std::atomic<int> s_switch_calls{0};
void on_callback(UpdaterAPI::CALLBACK_ID id, void*) {
    if (id == UpdaterAPI::CALLBACK_CHK_GUARD) ++s_guard_calls;
    if (id == UpdaterAPI::CALLBACK_SWITCH_MODE) ++s_switch_calls;
}
void answer_callbacks() {
    if (s_guard_calls.exchange(0) != 0) {
        UpdaterAPI::GUARD_STATUS_ID ok = UpdaterAPI::GUARD_STATUS_OK;
        SetChkGuardResult(&ok, 1);
    }
    if (s_switch_calls.exchange(0) != 0 && ReadyToSwitchMode() == 0) SwitchMode(UpdaterAPI::MODE_OPTION_UPDATER);
}

void send(const uint8_t* packet, uint32_t size) {
    uint8_t* buffer = nullptr;
    uint32_t capacity = 0;
    if (GetCommandBuffer(&buffer, &capacity) != 0) return;
    if (size > capacity) size = capacity;
    std::memcpy(buffer, packet, size);
    const uint8_t* reply = nullptr;
    uint32_t reply_size = 0;
    SetData(buffer, size, &reply, &reply_size);
    sys::sleep_ns(200000);  // the workers' turn
    answer_callbacks();
}

// Input of a mode and packets.
std::vector<uint8_t> input(bool updater_mode, const std::vector<std::vector<uint8_t>>& packets) {
    std::vector<uint8_t> out{static_cast<uint8_t>(updater_mode ? 1 : 0)};
    for (const auto& p : packets) {
        out.push_back(static_cast<uint8_t>(p.size()));
        out.push_back(static_cast<uint8_t>(p.size() >> 8));
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

// A whole exchange of each mode over a small image: Init, QueryVersion, the guard check's
// data packets and polls, the switch or the write, and a debug request.
// A body image as an image carries it: mkfs.cramfs of a folder with the test body library
// (when mkfs.cramfs is installed; else bytes that do not mount).
std::vector<uint8_t> body_image(const std::string& folder) {
    const std::string stage = folder + "/../fwrenew-body-stage";
    std::filesystem::create_directories(stage + "/bodylib");
    std::error_code ec;
    std::filesystem::copy_file(FWRENEW_FUZZ_BODY, stage + "/bodylib/libupdaterbody.so",
                               std::filesystem::copy_options::overwrite_existing, ec);
    const std::string image = stage + ".cramfs";
    std::vector<uint8_t> bytes(3000, 'b');
    if (!ec && std::system(("mkfs.cramfs '" + stage + "' '" + image + "' >/dev/null 2>&1").c_str()) == 0) {
        std::ifstream in(image, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::filesystem::remove_all(stage, ec);
    std::filesystem::remove(image, ec);
    return bytes;
}

void write_seeds(const std::string& folder) {
    fwimage::Header h;
    std::vector<uint8_t> plain;
    std::vector<uint8_t> body = body_image(folder), firmware(5000, 'f');
    h.entries = {{'U', 512, static_cast<uint32_t>(body.size())}};
    h.firmware_offset = 512 + static_cast<uint32_t>(body.size());
    plain = fwimage::firmware_header(h);
    plain.insert(plain.end(), body.begin(), body.end());
    plain.insert(plain.end(), firmware.begin(), firmware.end());
    const std::vector<uint8_t> stream = fwimage::scrambled_stream(plain);
    auto data = [&stream](uint16_t command, uint32_t number, size_t from, size_t n) {
        const uint32_t remain = static_cast<uint32_t>(stream.size() - from - n);
        return fwimage::data_packet(command, number, remain, stream.data() + from, static_cast<uint32_t>(n), 1);
    };
    std::vector<std::vector<uint8_t>> guard = {fwimage::packet(0x0001), fwimage::packet(0x0020), data(0x0010, 1, 0, 2000),
                                               data(0x0010, 2, 2000, 0), data(0x0010, 3, 2000, 0)};
    std::vector<std::vector<uint8_t>> normal = guard;
    normal.push_back(fwimage::packet(0x0030));
    normal.push_back(fwimage::packet(0x0030));
    normal.push_back(fwimage::packet(0x0200));
    fuzzkit::write_seed(folder, "camera-switch.bin", input(false, normal));
    std::vector<std::vector<uint8_t>> write = guard;
    for (size_t at = 0, number = 1; at < stream.size(); at += 4000, ++number)
        write.push_back(data(0x0040, static_cast<uint32_t>(number), at, stream.size() - at < 4000 ? stream.size() - at : 4000));
    write.push_back(fwimage::packet(0x0200));
    fuzzkit::write_seed(folder, "updater-write.bin", input(true, write));
    std::vector<uint8_t> debug(512, 'k');
    const char* action = "DEBUG_EXTRACT_LOG";
    debug.insert(debug.end(), action, action + std::strlen(action) + 1);
    fuzzkit::write_seed(folder, "debug.bin", input(false, {fwimage::packet(0x0001), fwimage::packet(0xDEB0, debug)}));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzkit::seeds_asked(write_seeds);
    fuzzkit::own_root("fwrenew-fuzz");
    testkit::fresh_machine("fwrenew-fuzz");
    sim::updater::set_reset_ends_run(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzkit::keep_logs_small(sys::root());
    if (size == 0 || size > (1u << 20)) return 0;
    static sys::AttachThread attach;  // the fuzzer's thread holds the machine's time while it sends
    const bool updater_mode = (data[0] & 1) != 0;
    if (OpenUpdater(updater_mode ? data : nullptr) != 0) return 0;
    if (Initialize(on_callback, nullptr) == 0) {
        size_t at = 1;
        while (at + 2 <= size) {
            uint32_t n = uint32_t{data[at]} | uint32_t{data[at + 1]} << 8;
            at += 2;
            if (n > size - at) n = static_cast<uint32_t>(size - at);
            // Complete ends the process of the updater; the frame's version must be the
            // protocol's for the command code to matter.
            const bool complete = n >= 8 && (uint16_t(data[at + 6] | data[at + 7] << 8) == kComplete);
            if (!complete) send(data + at, n);
            at += n;
        }
        Finalize();
    }
    CloseUpdater();
    return 0;
}
