// A 64 MiB memory dump read through the service channel (Google Benchmark; not a test): the
// service in USB mode on the host's clock, the host's end of the channel reading the response
// frames as the service tool would. One iteration is one dump. The machine's folder is made
// below $TMPDIR and removed at the end.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../bench_main.h"
#include "libs/hostlink/functions.h"
#include "libs/hostlink/hostlink.h"
#include "platform/hw/hw.h"
#include "platform/usb/usbif.h"

namespace {

void* run_reactor(void* dispatcher) {
    static_cast<InitiationDispatcher*>(dispatcher)->handle_events();
    return nullptr;
}

constexpr uint32_t kAddress = 0x12000000;
constexpr uint32_t kSize = 64u << 20;

struct Service {
    InitiationDispatcher dispatcher;
    sys::ThreadHandle reactor = nullptr;
    uint8_t* ram = nullptr;
    bool up = false;
};
Service* s_service = nullptr;

// The service started in USB mode with its channel open, at the first benchmark.
Service* service() {
    if (s_service != nullptr) return s_service->up ? s_service : nullptr;
    s_service = new Service;
    ::setenv("CAMERA_ROOT", bench::work_dir("hostlink-bench").c_str(), 1);
    sys::init_from_env();
    if (!hw::ram_init()) return nullptr;
    s_service->ram = static_cast<uint8_t*>(hw::ram_ptr(kAddress, kSize));
    for (uint32_t i = 0; i < kSize; i += 4096) s_service->ram[i] = static_cast<uint8_t>(i >> 12);
    if (varsel_usb_mode_start(s_service->dispatcher) != 1) return nullptr;
    sys::ThreadAttr attr;
    sys::thread_create(&s_service->reactor, attr, run_reactor, &s_service->dispatcher);
    usb_host_plug(1);
    while (!usb_host_open_channel()) sys::sleep_ns(1000000);
    while (!WorkerThreadManager::instance().running(1)) sys::sleep_ns(1000000);
    s_service->up = true;
    return s_service;
}

void stop_service() {
    if (s_service == nullptr || !s_service->up) return;
    s_service->dispatcher.stop_events();
    sys::thread_join(s_service->reactor);
    varsel_stop(s_service->dispatcher);
    s_service->up = false;
}

void BM_MemoryDump64MiB(benchmark::State& state) {
    Service* svc = service();
    if (svc == nullptr) return state.SkipWithError("the service did not start");
    std::vector<uint8_t> frame(kVarselFrameLimit);
    for (auto _ : state) {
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
            if (!usb_host_read(&answer, sizeof answer, 60 * sys::kNsPerSec) || answer.status != VARSEL_OK)
                return state.SkipWithError("no answer");
            const uint32_t n = answer.length < kVarselFrameLimit ? answer.length : kVarselFrameLimit;
            if (!usb_host_read(frame.data(), n, 60 * sys::kNsPerSec)) return state.SkipWithError("no frame");
            same &= frame[0] == svc->ram[received];
            received += n;
            if (answer.length <= kVarselFrameLimit) break;
        }
        if (!same || received != kSize) return state.SkipWithError("the dump differs from the memory");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kSize);
}
BENCHMARK(BM_MemoryDump64MiB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return bench::main(argc, argv, &stop_service); }
