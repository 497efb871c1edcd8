// libFuzzer target: the PTP responder and the printer's DPS texts. Byte 0 bit 0 chooses:
//   0  PTP transactions through the transport's host side into the running responder (the
//      session, the datasets, the object handles, the DPS files): each a 2-byte operation
//      code, a byte of 0-5 parameters, the parameters (4 bytes each), a 2-byte length and
//      that many bytes of the host's data phase (none for 0); the printer files the host
//      sends are parsed as the DPS stack parses them;
//   1  the rest is one printer text, parsed by the DPS reader (dps_ParseMessage).
// Every transaction must end with its response (the host waits 20 s of the machine's time). A
// data phase (of the input's bytes, possibly none) goes with every operation that takes the
// host's data and with no other, as a host keeps to the operation's phases.
//
// CAMERA_FUZZ_SEEDS=FOLDER ptp_dps_fuzz writes the seeds: transactions laid out with the
// PTP framework's own container writers (pfw_put*) as the simulated printer sends them, and
// every DPS text the camera and the simulated printer wrote in a print of the camera's test
// (given in CAMERA_FUZZ_DPS_TEXTS, a folder of the printer's kept files, when set).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "connect/dps/dps_records.h"
#include "connect/dps/dps_xml.h"
#include "connect/ptp/pfw_alloc.h"
#include "connect/ptp/ptp_api.h"
#include "connect/ptp/ptp_dps.h"
#include "connect/ptp/ptp_dsc.h"
#include "connect/ptp/ptp_local.h"
#include "platform/sys/sys.h"
#include "platform/usb/ptpt.h"
#include "platform/usb/ptpt_usb.h"
#include "sim/testkit/fuzz_seeds.h"
#include "sim/testkit/testkit.h"

namespace {

constexpr uint32_t kResponsePolls = 100;  // of 200 ms each

bool wait_state(uint32_t state) {
    for (int i = 0; i < 2000; ++i) {
        if (PTP_GetState() == state) return true;
        pfw_thread_sleep(1);
    }
    return false;
}

void parse_text(const uint8_t* bytes, uint32_t length) {
    if (length > 64 * 1024) return;
    auto* text = static_cast<char*>(pfw_malloc(nullptr, length + 1, __LINE__, "ptp_dps_fuzz"));
    if (text == nullptr) return;
    std::memcpy(text, bytes, length);
    text[length] = 0;
    DpsParsed parsed{};
    if (dps_ParseMessage(text, length, &parsed) == DPS_PARSE_OK) dps_FreeRecord(parsed.record);
}

uint32_t s_transaction = 0;

// After a transport error the host makes the responder ready again, as a host does after its
// reset; what the host had still queued for the camera (an operation's data phase) reaches the
// responder as a stray container first, which the responder refuses in its turn.
bool recover() {
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (!wait_state(7)) return false;
        ptpt_host_take_error();
        ptpt_host_notify(1);
        pfw_thread_sleep(20);
        if (wait_state(3)) {
            pfw_thread_sleep(20);
            if (PTP_GetState() == 3) return true;
        }
    }
    return false;
}

// One transaction; false when the responder never answered it.
bool transact(uint16_t code, const std::vector<uint32_t>& params, const std::vector<uint8_t>& send) {
    std::vector<uint8_t> c(12 + 4 * params.size());
    uint8_t* at = pfw_put32(c.data(), uint32_t(c.size()));
    at = pfw_put16(at, PTP_CONTAINER_COMMAND);
    at = pfw_put16(at, code);
    at = pfw_put32(at, ++s_transaction);
    for (uint32_t p : params) at = pfw_put32(at, p);
    ptpt_host_write(c.data(), uint32_t(c.size()));
    const ptp_operation* row = ptpa_row(code);
    if (row != nullptr && row->direction == PTP_DIR_IN) {  // a host sends the phase the operation needs
        std::vector<uint8_t> d(12 + send.size());
        pfw_data_header(d.data(), uint32_t(d.size()), code, s_transaction);
        if (!send.empty()) std::memcpy(d.data() + 12, send.data(), send.size());
        ptpt_host_write(d.data(), uint32_t(d.size()));
    }
    uint32_t in_data = 0;
    for (uint32_t polls = 0; polls < kResponsePolls;) {
        std::vector<uint8_t> p;
        if (!ptpt_host_read(p, 200)) {
            if (ptpt_host_take_error() != 0) return recover();
            ++polls;
            continue;
        }
        if (in_data != 0) {
            in_data -= p.size() < in_data ? uint32_t(p.size()) : in_data;
            continue;
        }
        if (p.size() < 12) continue;
        const uint8_t* r = p.data();
        const uint32_t stated = pfw_get32(&r);
        const uint16_t type = pfw_get16(&r);
        if (type == PTP_CONTAINER_DATA) in_data = stated > p.size() ? stated - uint32_t(p.size()) : 0;
        if (type == PTP_CONTAINER_RESPONSE) return wait_state(3);
    }
    return false;
}

// ---- seeds -----------------------------------------------------------------------------------------

struct Transaction {
    uint16_t code;
    std::vector<uint32_t> params;
    std::vector<uint8_t> data;
};

std::vector<uint8_t> encode(const std::vector<Transaction>& list) {
    std::vector<uint8_t> out{0};
    for (const Transaction& t : list) {
        out.push_back(uint8_t(t.code));
        out.push_back(uint8_t(t.code >> 8));
        out.push_back(uint8_t(t.params.size()));
        for (uint32_t p : t.params)
            for (int i = 0; i < 4; ++i) out.push_back(uint8_t(p >> (8 * i)));
        out.push_back(uint8_t(t.data.size()));
        out.push_back(uint8_t(t.data.size() >> 8));
        out.insert(out.end(), t.data.begin(), t.data.end());
    }
    return out;
}

// An ObjectInfo dataset of a printer's file, as the printer sends it before the file.
std::vector<uint8_t> object_info(const std::string& name, uint32_t size) {
    std::vector<uint8_t> d(52 + 1 + 2 * (name.size() + 1) + 3, 0);
    uint8_t* at = pfw_put32(d.data(), 0);
    at = pfw_put16(at, PTP_DPS_FORMAT);
    at = pfw_put16(at, 0);
    pfw_put32(at, size);
    pfw_put_string(d.data() + 52, name.c_str());
    return d;
}

void write_seeds(const std::string& folder) {
    pfw_alloc_default_init();
    const std::string discovery = "<?xml version=\"1.0\"?><dps xmlns=\"http://www.cipa.jp/dps/schema/\"></dps>";
    std::vector<Transaction> session = {{0x1001, {}, {}}, {0x1002, {1}, {}}, {0x1004, {}, {}}, {0x1005, {0x00010001}, {}},
                                        {0x1007, {0xFFFFFFFF, 0, 0}, {}}, {0x1008, {PTP_DPS_OFFERED}, {}},
                                        {0x1009, {PTP_DPS_DREQUEST}, {}}, {0x1014, {0x5001}, {}}, {0x1003, {}, {}}};
    fuzzkit::write_seed(folder, "session.bin", encode(session));
    std::vector<Transaction> printer = {{0x1002, {1}, {}}, {0x1007, {0xFFFFFFFF, 0, 0}, {}},
                                        {0x100C, {0, 0}, object_info("HDISCVRY.DPS", uint32_t(discovery.size()))},
                                        {0x100D, {}, std::vector<uint8_t>(discovery.begin(), discovery.end())}};
    const char* texts = std::getenv("CAMERA_FUZZ_DPS_TEXTS");
    int n = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(texts != nullptr ? texts : "/nonexistent", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() < 4 || name.substr(name.size() - 4) != ".DPS") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<uint8_t> bytes{1};
        bytes.insert(bytes.end(), text.begin(), text.end());
        fuzzkit::write_seed(folder, "text-" + name, bytes);
        // The printer's own files also as it sends them over PTP.
        const std::string file = name.substr(name.find('-') + 1);
        if (file[0] == 'H' && n++ < 6) {
            printer.push_back({0x100C, {0, 0}, object_info(file, uint32_t(text.size()))});
            printer.push_back({0x100D, {}, std::vector<uint8_t>(text.begin(), text.end())});
        }
    }
    printer.push_back({0x1003, {}, {}});
    fuzzkit::write_seed(folder, "printer.bin", encode(printer));
}

[[noreturn]] void start_failed(const char* what) {
    std::fprintf(stderr, "ptp_dps_fuzz: %s (state %u)\n", what, unsigned(PTP_GetState()));
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzkit::seeds_asked(write_seeds);
    fuzzkit::own_root("ptp-dps-fuzz");
    testkit::fresh_machine("ptp-dps-fuzz");
    // The target plays the PC itself, on the transport's loopback (the camera's transport,
    // the still-image function over the USB wire, has no host here).
    ptpt_select_usb(false);
    pfw_alloc_default_init();
    // The printer's files reach the DPS reader, as the DPS stack takes them.
    static const ptp_dps_callbacks pair{[](uint32_t, const uint8_t* data, uint32_t length) { parse_text(data, length); },
                                        [](int32_t, int32_t) {}};
    if (ptp_dps_Register(&pair) != 0) start_failed("the DPS callbacks were refused");
    static int context = 0;
    if (ptp_dsc_Start(&context) != 0 || !wait_state(7)) start_failed("the responder did not start");
    if (!ptpt_host_notify(1) || !wait_state(3)) start_failed("the responder did not take the host's connection");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzkit::keep_logs_small(sys::root());
    if (size == 0 || size > (1u << 20)) return 0;
    if ((data[0] & 1) != 0) {
        parse_text(data + 1, uint32_t(size - 1));
        return 0;
    }
    size_t at = 1;
    while (at + 3 <= size) {
        Transaction t;
        t.code = uint16_t(data[at] | data[at + 1] << 8);
        uint32_t count = data[at + 2] % 6;
        at += 3;
        for (uint32_t i = 0; i < count && at + 4 <= size; ++i, at += 4)
            t.params.push_back(uint32_t(data[at]) | uint32_t(data[at + 1]) << 8 | uint32_t(data[at + 2]) << 16 |
                               uint32_t(data[at + 3]) << 24);
        if (at + 2 <= size) {
            size_t n = size_t(data[at] | data[at + 1] << 8);
            at += 2;
            if (n > size - at) n = size - at;
            t.data.assign(data + at, data + at + n);
            at += n;
        }
        if (!transact(t.code, t.params, t.data)) {
            std::fprintf(stderr, "no response to operation 0x%04X\n", t.code);
            std::abort();
        }
    }
    return 0;
}
