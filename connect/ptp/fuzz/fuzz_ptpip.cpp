// libFuzzer target: what a PC sends the camera's PTP/IP bridge (platform/usb/ptpip.cpp) on
// its two connections, the command connection (the init request, operation requests, the
// host's data phases as Start Data, Data and End Data, Cancel, Probe) and the event
// connection (its init request), with the PTP responder running behind the bridge on the
// transport's loopback. The input is records of
//   a byte: bit 0 the connection (0 command, 1 event; the event connection is opened at its
//           first record), bit 1 wait for the camera's answer before the next record;
//   a 2-byte length and that many bytes, sent as they are (lengths and types of the
//           packets inside are the fuzzer's, so the bridge's framing is reached too).
// After the records both connections close. Then a PC's plain session must still get
// through on a new pair of connections (the init handshakes, OpenSession, CloseSession),
// within 10 s: whatever a PC sent, the bridge serves the next one; and the bridge ends that
// session within 10 s once the PC has closed it.
//
// CAMERA_FUZZ_SEEDS=FOLDER ptpip_fuzz writes the seeds: sessions laid out as a PC sends them
// (the packets' writers below, the PTP framework's own pfw_put*), and ends.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "connect/ptp/pfw_alloc.h"
#include "connect/ptp/ptp_api.h"
#include "connect/ptp/ptp_dsc.h"
#include "platform/sys/sys.h"
#include "platform/usb/ptpip.h"
#include "platform/usb/ptpt_usb.h"
#include "sim/testkit/fuzz_seeds.h"
#include "sim/testkit/testkit.h"

namespace {

// PTP/IP packet types.
enum : uint32_t {
    kInitCommandRequest = 1, kInitCommandAck = 2, kInitEventRequest = 3, kInitEventAck = 4,
    kOperationRequest = 6, kOperationResponse = 7, kStartData = 9, kData = 10, kCancel = 11,
    kEndData = 12, kProbeRequest = 13,
};

uint16_t s_port = 0;

// The PC's clock: the host's (the camera runs on the machine's virtual time).
constexpr int64_t kNsPerSecond = 1000000000;
int64_t pc_clock_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "ptpip_fuzz: %s\n", what);
    std::abort();
}

[[noreturn]] void fail_at(const char* what, const char* step) {
    std::fprintf(stderr, "ptpip_fuzz: %s: %s\n", what, step);
    std::abort();
}

// libFuzzer's alarm (-timeout) comes to this thread with a handler that does not restart
// calls: a blocking call it ends early is made again (or, a connect, waited for), it is no
// answer missing. A poll ended so says "nothing yet".
int poll_on(pollfd* fds, nfds_t n, int ms) {
    const int64_t until = pc_clock_ns() + int64_t(ms) * 1000000;
    for (;;) {
        const int ready = ::poll(fds, n, ms);
        if (ready >= 0 || errno != EINTR) return ready;
        const int64_t left = until - pc_clock_ns();
        if (left <= 0) return 0;
        ms = int(left / 1000000);
    }
}

// A connect the alarm cut short goes on by itself: true once it is made.
bool connected(int fd) {
    pollfd p{fd, POLLOUT, 0};
    if (poll_on(&p, 1, 10000) <= 0) return false;
    int error = 0;
    socklen_t length = sizeof error;
    return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
}

int connect_bridge() {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(s_port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 && (errno != EINTR || !connected(fd))) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void send_bytes(int fd, const uint8_t* bytes, size_t n) {
    while (n > 0) {
        ssize_t sent = ::send(fd, bytes, n, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return;  // the bridge closed the connection: what is left goes nowhere
        bytes += sent;
        n -= size_t(sent);
    }
}

// Reads what the camera sent on either connection until it has been quiet for `quiet_ms`
// of the PC's clock, at most `limit_ms`, or, with
// `first`, until the first bytes come. False when nothing came.
bool drain(const int fds[2], int quiet_ms, int limit_ms, bool first = false) {
    bool got = false;
    const int64_t until = pc_clock_ns() + int64_t(limit_ms) * 1000000;
    while (pc_clock_ns() < until) {
        pollfd p[2] = {{fds[0], POLLIN, 0}, {fds[1], POLLIN, 0}};
        if (poll_on(p, 2, quiet_ms) <= 0) {
            if (!first || got) return got;
            continue;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i] < 0 || (p[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
            uint8_t buffer[65536];
            if (::recv(fds[i], buffer, sizeof buffer, MSG_DONTWAIT) > 0) got = true;
        }
        if (first && got) return true;
    }
    return got;
}

// ---- a PC's packets -----------------------------------------------------------------------------------

std::vector<uint8_t> packet(uint32_t type, const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> p(8);
    uint8_t* at = pfw_put32(p.data(), uint32_t(8 + payload.size()));
    pfw_put32(at, type);
    p.insert(p.end(), payload.begin(), payload.end());
    return p;
}

std::vector<uint8_t> words(std::initializer_list<uint32_t> values) {
    std::vector<uint8_t> v(4 * values.size());
    uint8_t* at = v.data();
    for (uint32_t x : values) at = pfw_put32(at, x);
    return v;
}

std::vector<uint8_t> init_command() {
    std::vector<uint8_t> p(16, 0xA5);  // the PC's GUID
    for (char c : std::string("fuzz pc")) {
        p.push_back(uint8_t(c));
        p.push_back(0);
    }
    p.insert(p.end(), {0, 0, 0, 0, 1, 0});  // the name's terminator, version 1.0
    return packet(kInitCommandRequest, p);
}

// An operation request: data phase 1 (none or to the PC) or 2 (from the PC).
std::vector<uint8_t> operation(uint16_t code, uint32_t transaction, std::initializer_list<uint32_t> params,
                               uint32_t phase = 1) {
    std::vector<uint8_t> p = words({phase});
    p.push_back(uint8_t(code));
    p.push_back(uint8_t(code >> 8));
    std::vector<uint8_t> rest = words({transaction});
    p.insert(p.end(), rest.begin(), rest.end());
    rest = words(params);
    p.insert(p.end(), rest.begin(), rest.end());
    return packet(kOperationRequest, p);
}

// A host data phase: Start Data with the total, the bytes in Data packets of `part`, End Data.
std::vector<uint8_t> data_phase(uint32_t transaction, const std::vector<uint8_t>& bytes, size_t part) {
    std::vector<uint8_t> out = packet(kStartData, words({transaction, uint32_t(bytes.size()), 0}));
    size_t at = 0;
    do {
        const size_t n = bytes.size() - at < part ? bytes.size() - at : part;
        const bool last = at + n == bytes.size();
        std::vector<uint8_t> p = words({transaction});
        p.insert(p.end(), bytes.begin() + long(at), bytes.begin() + long(at + n));
        const std::vector<uint8_t> framed = packet(last ? kEndData : kData, p);
        out.insert(out.end(), framed.begin(), framed.end());
        at += n;
    } while (at < bytes.size());
    return out;
}

struct Record {
    uint8_t flags;  // bit 0 the event connection, bit 1 wait for the answer
    std::vector<uint8_t> bytes;
};

std::vector<uint8_t> encode(const std::vector<Record>& records) {
    std::vector<uint8_t> out;
    for (const Record& r : records) {
        out.push_back(r.flags);
        out.push_back(uint8_t(r.bytes.size()));
        out.push_back(uint8_t(r.bytes.size() >> 8));
        out.insert(out.end(), r.bytes.begin(), r.bytes.end());
    }
    return out;
}

// An ObjectInfo dataset of a small JPEG file.
std::vector<uint8_t> object_info(const char* name, uint32_t size) {
    std::vector<uint8_t> d(52 + 1 + 2 * (std::strlen(name) + 1) + 3, 0);
    uint8_t* at = pfw_put32(d.data(), 0x00010001);
    at = pfw_put16(at, 0x3801);
    at = pfw_put16(at, 0);
    pfw_put32(at, size);
    pfw_put_string(d.data() + 52, name);
    return d;
}

void write_seeds(const std::string& folder) {
    pfw_alloc_default_init();
    const Record init{2, init_command()}, event{3, packet(kInitEventRequest, words({1}))};
    fuzzkit::write_seed(folder, "session.bin",
                        encode({init, event, {2, operation(0x1002, 1, {1})}, {2, operation(0x1001, 2, {})},
                                {2, operation(0x1004, 3, {})}, {2, operation(0x1007, 4, {0xFFFFFFFF, 0, 0})},
                                {2, operation(0x1005, 5, {0x00010001})}, {2, operation(0x1014, 6, {0x5001})},
                                {2, operation(0x1003, 7, {})}}));
    std::vector<uint8_t> info = object_info("DSC00001.JPG", 64);
    std::vector<uint8_t> send = operation(0x100C, 2, {0x00010001, 0}, 2);
    std::vector<uint8_t> phase = data_phase(2, info, 40);
    send.insert(send.end(), phase.begin(), phase.end());
    std::vector<uint8_t> object = operation(0x100D, 3, {}, 2);
    phase = data_phase(3, std::vector<uint8_t>(64, 0xD8), 64);
    object.insert(object.end(), phase.begin(), phase.end());
    fuzzkit::write_seed(folder, "send-object.bin",
                        encode({init, event, {2, operation(0x1002, 1, {1})}, {2, send}, {2, object},
                                {2, operation(0x1003, 4, {})}}));
    // A data phase the PC cancels half way, then a probe.
    std::vector<uint8_t> cut = operation(0x100C, 2, {0, 0}, 2);
    phase = packet(kStartData, words({2, 200, 0}));
    cut.insert(cut.end(), phase.begin(), phase.end());
    phase = packet(kData, words({2, 1, 2, 3}));
    cut.insert(cut.end(), phase.begin(), phase.end());
    fuzzkit::write_seed(folder, "cancel.bin",
                        encode({init, event, {2, operation(0x1002, 1, {1})}, {0, cut}, {2, packet(kCancel, words({2}))},
                                {2, packet(kProbeRequest, {})}, {2, operation(0x1003, 3, {})}}));
    // The event connection first, a second init on the command connection, a PC that
    // never opens its event connection.
    fuzzkit::write_seed(folder, "event-first.bin", encode({event, init, {2, operation(0x1002, 1, {1})}}));
    fuzzkit::write_seed(folder, "init-twice.bin", encode({init, init, event}));
    fuzzkit::write_seed(folder, "no-event.bin", encode({init, {2, operation(0x1002, 1, {1})}}));
}

// A PC's plain session on new connections: nullptr, or the step that went unanswered (or
// was answered with another code than OK).
const char* plain_session() {
    int fds[2] = {connect_bridge(), -1};
    if (fds[0] < 0) return "the command connection";
    auto expect = [](int fd, uint32_t type, uint16_t* code) {
        pollfd p{fd, POLLIN, 0};
        uint8_t head[8];
        size_t got = 0;
        std::vector<uint8_t> payload;
        const int64_t until = pc_clock_ns() + 10 * kNsPerSecond;
        for (;;) {
            while (got < 8) {
                if (pc_clock_ns() > until || poll_on(&p, 1, 100) < 0) return false;
                ssize_t n = ::recv(fd, head + got, 8 - got, MSG_DONTWAIT);
                if (n == 0) return false;
                if (n > 0) got += size_t(n);
            }
            const uint8_t* at = head;
            const uint32_t length = pfw_get32(&at), kind = pfw_get32(&at);
            if (length < 8 || length > (1u << 24)) return false;
            payload.assign(length - 8, 0);
            for (size_t have = 0; have < payload.size();) {
                if (pc_clock_ns() > until || poll_on(&p, 1, 100) < 0) return false;
                ssize_t n = ::recv(fd, payload.data() + have, payload.size() - have, MSG_DONTWAIT);
                if (n == 0) return false;
                if (n > 0) have += size_t(n);
            }
            got = 0;
            if (kind != type) continue;  // data of a phase before its response
            if (code != nullptr) *code = payload.size() >= 2 ? uint16_t(payload[0] | payload[1] << 8) : 0;
            return true;
        }
    };
    const char* failed = nullptr;
    uint16_t opened = 0, closed = 0;
    std::vector<uint8_t> p = init_command();
    send_bytes(fds[0], p.data(), p.size());
    if (!expect(fds[0], kInitCommandAck, nullptr)) {
        failed = "the command connection's init";
    } else if ((fds[1] = connect_bridge()) < 0) {
        failed = "the event connection";
    } else {
        p = packet(kInitEventRequest, words({1}));
        send_bytes(fds[1], p.data(), p.size());
        if (!expect(fds[1], kInitEventAck, nullptr)) {
            failed = "the event connection's init";
        } else {
            p = operation(0x1002, 1, {1});
            send_bytes(fds[0], p.data(), p.size());
            if (!expect(fds[0], kOperationResponse, &opened)) {
                failed = "OpenSession (no response)";
            } else if (opened != 0x2001) {
                failed = "OpenSession (not OK)";
            } else {
                p = operation(0x1003, 2, {});
                send_bytes(fds[0], p.data(), p.size());
                if (!expect(fds[0], kOperationResponse, &closed)) failed = "CloseSession (no response)";
                else if (closed != 0x2001) failed = "CloseSession (not OK)";
            }
        }
    }
    if (failed != nullptr) std::fprintf(stderr, "ptpip_fuzz: OpenSession 0x%04X, CloseSession 0x%04X\n", opened, closed);
    for (int fd : fds)
        if (fd >= 0) ::close(fd);
    return failed;
}

// Waits until the bridge has ended the plain session (its pumps joined, the accept waiting
// again), within 10 s. An input's allocations are then freed within it: libFuzzer's leak
// check, which runs when an input ends with more allocated than freed, otherwise met the
// bridge's session thread still holding the pumps' packet buffer and the responder's queued
// containers, which a check at the program's end reported as leaked.
void wait_idle() {
    const int64_t until = pc_clock_ns() + 10 * kNsPerSecond;
    while (!ptpip_idle()) {
        if (pc_clock_ns() > until) fail("the bridge does not end a closed session");
        ::poll(nullptr, 0, 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzkit::seeds_asked(write_seeds);
    fuzzkit::own_root("ptpip-fuzz");
    testkit::fresh_machine("ptpip-fuzz");
    // The responder on the transport's loopback, the bridge its host side.
    ptpt_select_usb(false);
    pfw_alloc_default_init();
    static int context = 0;
    if (ptp_dsc_Start(&context) != 0) fail("the responder did not start");
    if (ptpip_listen(0, &s_port) != 0) fail("the bridge does not listen");
    if (const char* step = plain_session()) fail_at("a plain session does not get through", step);
    wait_idle();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzkit::keep_logs_small(sys::root());
    if (size > 65536) return 0;
    int fds[2] = {connect_bridge(), -1};
    if (fds[0] < 0) fail("the bridge does not take a connection");
    for (size_t at = 0; at + 3 <= size;) {
        const uint8_t flags = data[at];
        size_t n = size_t(data[at + 1] | data[at + 2] << 8);
        at += 3;
        if (n > size - at) n = size - at;
        const int channel = flags & 1;
        if (fds[channel] < 0) fds[channel] = connect_bridge();
        if (fds[channel] >= 0) send_bytes(fds[channel], data + at, n);
        at += n;
        if ((flags & 2) != 0) drain(fds, 5, 100, true);
        drain(fds, 1, 50);
    }
    for (int fd : fds)
        if (fd >= 0) ::close(fd);
    if (const char* step = plain_session()) fail_at("after the input a plain session does not get through", step);
    wait_idle();
    return 0;
}
