// libFuzzer target: service-link requests from the fuzzer's bytes through the host's end of
// the USB channel into a running libhostlink (its two workers, the command table, the
// functions, plug-ins absent), each answered before the next. Input: requests, each a
// 12-byte header (its length field capped at 65536) followed by that many payload bytes
// (what the input lacks is zero), so that the channel stays in step as a host keeps it.
// Memory writes are kept to a RAM area nothing else in this process uses (the updater's
// reserved area): the rest of the RAM holds the simulated machine's own state.
//
// CAMERA_FUZZ_SEEDS=FOLDER hostlink_fuzz writes its seeds (requests as the service tool's
// own writers lay them out: the parameter records of libs/hostlink/functions.h) and ends.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "libs/hostlink/functions.h"
#include "libs/hostlink/hostlink.h"
#include "platform/sys/sys.h"
#include "platform/usb/usbif.h"
#include "sim/testkit/fuzz_seeds.h"
#include "sim/testkit/testkit.h"
#include "sim/updater/updater_sim.h"

namespace {

constexpr uint32_t kPayloadCap = 65536;
constexpr int64_t kReplyWait = 120 * sys::kNsPerSec;  // virtual: a forwarded command's peer time-out is 30 s

InitiationDispatcher* s_dispatcher = nullptr;

void* run_reactor(void* dispatcher) {
    static_cast<InitiationDispatcher*>(dispatcher)->handle_events();
    return nullptr;
}

template <typename T>
void append(std::vector<uint8_t>* bytes, const T& value) {
    const auto* p = reinterpret_cast<const uint8_t*>(&value);
    bytes->insert(bytes->end(), p, p + sizeof value);
}

std::vector<uint8_t> request(uint16_t function, const std::vector<uint8_t>& payload, uint8_t subfunction = 0) {
    VarselPacket h{};
    h.length = static_cast<uint32_t>(payload.size());
    h.function_code = function;
    h.subfunction = subfunction;
    std::vector<uint8_t> out;
    append(&out, h);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

void write_seeds(const std::string& folder) {
    std::vector<uint8_t> all;
    auto seed = [&](const char* name, const std::vector<uint8_t>& bytes) {
        fuzzkit::write_seed(folder, name, bytes);
        all.insert(all.end(), bytes.begin(), bytes.end());
    };
    std::vector<uint8_t> p;
    append(&p, CommandCodeType{0, 0, 0x1201});
    seed("product-info.bin", request(0x0010, p));
    p.clear();
    append(&p, CommandCodeType{0x37, 0, 0x0005});
    seed("adjust.bin", request(0x0040, p));
    p.clear();
    append(&p, MiconAccessType{1, 4, 0x12, 0x26, 0x3456});
    p.insert(p.end(), {1, 2, 3, 4});
    seed("backup-access.bin", request(0x0030, p));
    p.clear();
    append(&p, MiconAccessType{2, 0, 0, 0x40, 0x0001});
    seed("micon.bin", request(0x0030, p));
    const std::string name = "/tmp/service.bin";
    p.clear();
    append(&p, FileControlType{1, static_cast<uint16_t>(name.size())});
    p.insert(p.end(), name.begin(), name.end());
    p.insert(p.end(), 300, 0x5A);
    seed("file-write.bin", request(0xFF01, p));
    for (uint16_t operation : {uint16_t{2}, uint16_t{3}}) {
        p.clear();
        append(&p, FileControlType{operation, 0});
        p.insert(p.end(), name.begin(), name.end());
        p.push_back(0);
        seed(operation == 2 ? "file-read.bin" : "file-delete.bin", request(0xFF01, p));
    }
    p.clear();
    append(&p, MemoryDumpType{0x1E000000, 64});
    seed("memory-read.bin", request(0xFF03, p));
    p.clear();
    append(&p, MemoryDumpType{0x1E000000, 8});
    p.insert(p.end(), 8, 0x11);
    seed("memory-write.bin", request(0xFF03, p));
    p.clear();
    append(&p, MemoryDumpType{0x1E000000, 16});
    seed("memory-av.bin", request(0xFF03, p, 0x10));
    p.clear();
    append(&p, CommandCodeType{0, 0, 0x0001});
    seed("test-mode.bin", request(0xFF00, p));
    seed("sonar.bin", request(0xFF02, {1, 2, 3}));
    seed("all.bin", all);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzkit::seeds_asked(write_seeds);
    fuzzkit::own_root("hostlink-fuzz");
    testkit::fresh_machine("hostlink-fuzz");
    static sys::AttachThread attach;  // the fuzzer's thread holds the machine's time, as the host's does
    s_dispatcher = new InitiationDispatcher;
    if (varsel_usb_mode_start(*s_dispatcher) != 1) std::abort();
    sys::ThreadAttr attr;
    attr.name = "service process";
    sys::ThreadHandle reactor = nullptr;
    if (sys::thread_create(&reactor, attr, run_reactor, s_dispatcher) != 0) std::abort();
    usb_host_plug(1);
    for (int i = 0; i < 5000 && !(usb_host_open_channel() && WorkerThreadManager::instance().running(1)); ++i) sys::sleep_ns(1000000);
    if (!WorkerThreadManager::instance().running(1)) std::abort();
    return 0;
}

// A request that gets no answer is a hang of the service: said, then the fuzzer's crash.
[[noreturn]] static void unanswered(const VarselPacket& h) {
    std::fprintf(stderr, "no answer to function 0x%04X (length %u, subfunction 0x%02X)\n", h.function_code, h.length,
                 h.subfunction);
    std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzkit::keep_logs_small(sys::root());
    // Each input starts from the same files: the folders the channel may write are emptied.
    for (const char* folder : {"/tmp", "/boot/dsc"}) {
        std::error_code ec;
        std::filesystem::remove_all(sys::host_path(folder), ec);
    }
    size_t at = 0;
    std::vector<uint8_t> payload;
    while (at + sizeof(VarselPacket) <= size) {
        VarselPacket h;
        std::memcpy(&h, data + at, sizeof h);
        at += sizeof h;
        h.length %= kPayloadCap + 1;
        h.handler_id = 0;  // one frame a request: a transfer of several frames needs a second header
        payload.assign(h.length, 0);
        const size_t n = size - at < h.length ? size - at : h.length;
        if (n != 0) std::memcpy(payload.data(), data + at, n);
        at += n;
        if (h.function_code == 0xFF03 && (h.subfunction >> 4) == 0 && h.length > sizeof(MemoryDumpType)) {
            MemoryDumpType dump;
            std::memcpy(&dump, payload.data(), sizeof dump);
            dump.address = sim::updater::kAreaPhys + (dump.address & 0x1FFFFFu);
            std::memcpy(payload.data(), &dump, sizeof dump);
        }
        usb_host_write(&h, sizeof h);
        if (!payload.empty()) usb_host_write(payload.data(), payload.size());
        // The answer: frames of at most 1 MiB, each headed by the length still to come.
        for (;;) {
            VarselPacket reply{};
            if (!usb_host_read(&reply, sizeof reply, kReplyWait)) unanswered(h);
            uint32_t left = reply.length < kVarselFrameLimit ? reply.length : kVarselFrameLimit;
            while (left > 0) {
                static uint8_t chunk[65536];
                const uint32_t take = left < sizeof chunk ? left : sizeof chunk;
                if (!usb_host_read(chunk, take, kReplyWait)) unanswered(h);
                left -= take;
            }
            if (reply.length <= kVarselFrameLimit) break;
        }
    }
    return 0;
}
