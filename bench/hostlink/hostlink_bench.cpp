// A 64 MiB memory dump read through the service channel, timed by hand (not a test): the
// service in USB mode on the host's clock, the host's end of the channel reading the
// response frames as the service tool would. Run from a release build:
//   hostlink_bench [ROUNDS]   (a sandbox folder is made under $TMPDIR or /tmp and removed)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "libs/hostlink/functions.h"
#include "libs/hostlink/hostlink.h"
#include "platform/hw/hw.h"
#include "platform/usb/usbif.h"

namespace {

void* run_reactor(void* dispatcher) {
    static_cast<InitiationDispatcher*>(dispatcher)->handle_events();
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
    const char* tmp = std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "/tmp";
    std::string root = std::string(tmp) + "/hostlink-bench-XXXXXX";
    if (::mkdtemp(root.data()) == nullptr) return 1;
    ::setenv("CAMERA_ROOT", root.c_str(), 1);
    sys::init_from_env();
    if (!hw::ram_init()) return 1;
    constexpr uint32_t kAddress = 0x12000000;
    constexpr uint32_t kSize = 64u << 20;
    auto* ram = static_cast<uint8_t*>(hw::ram_ptr(kAddress, kSize));
    for (uint32_t i = 0; i < kSize; i += 4096) ram[i] = static_cast<uint8_t>(i >> 12);

    InitiationDispatcher dispatcher;
    if (varsel_usb_mode_start(dispatcher) != 1) return 1;
    sys::ThreadHandle reactor = nullptr;
    sys::ThreadAttr attr;
    sys::thread_create(&reactor, attr, run_reactor, &dispatcher);
    usb_host_plug(1);
    while (!usb_host_open_channel()) sys::sleep_ns(1000000);
    while (!WorkerThreadManager::instance().running(1)) sys::sleep_ns(1000000);

    std::vector<uint8_t> frame(kVarselFrameLimit);
    for (int round = 0; round < rounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        VarselPacket request{};
        request.length = sizeof(MemoryDumpType);
        request.function_code = 0xFF03;
        const MemoryDumpType dump{kAddress, kSize};
        usb_host_write(&request, sizeof request);
        usb_host_write(&dump, sizeof dump);
        uint64_t received = 0;
        bool same = true;
        for (;;) {
            VarselPacket answer{};
            if (!usb_host_read(&answer, sizeof answer, 60 * sys::kNsPerSec) || answer.status != VARSEL_OK) return 2;
            const uint32_t n = answer.length < kVarselFrameLimit ? answer.length : kVarselFrameLimit;
            if (!usb_host_read(frame.data(), n, 60 * sys::kNsPerSec)) return 2;
            same &= frame[0] == ram[received];
            received += n;
            if (answer.length <= kVarselFrameLimit) break;
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("round %d: %llu bytes in %.3f s, %.1f MiB/s%s\n", round + 1, static_cast<unsigned long long>(received), seconds,
                    static_cast<double>(received) / (1 << 20) / seconds, same ? "" : " (data differs!)");
    }
    dispatcher.stop_events();
    sys::thread_join(reactor);
    varsel_stop(dispatcher);
    std::filesystem::remove_all(root);
    return 0;
}
