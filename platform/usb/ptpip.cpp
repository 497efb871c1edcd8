#include "platform/usb/ptpip.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/klib/usb_port.h"
#include "platform/bytes/byte_order.h"
#include "platform/sys/sys.h"
#include "platform/usb/ptpt.h"
#include "platform/usb/ptpt_usb.h"

namespace ptpip_file {

enum : uint32_t {
    kInitCommandRequest = 1, kInitCommandAck = 2, kInitEventRequest = 3, kInitEventAck = 4, kInitFail = 5,
    kOperationRequest = 6, kOperationResponse = 7, kEvent = 8, kStartData = 9, kData = 10, kCancel = 11,
    kEndData = 12, kProbeRequest = 13, kProbeResponse = 14,
};
constexpr uint32_t kMaxPacket = 16 * 1024 * 1024;
constexpr uint32_t kHalf = PTPT_BUFFER_SIZE / 2;
const uint8_t kGuid[16] = {0x51, 0x69, 0x72, 0x75, 0x44, 0x53, 0x43, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01};

struct Bridge {
    std::atomic<int> listener{-1};
    std::atomic<int> command{-1};
    std::atomic<int> event{-1};
    std::atomic<int> serving{-1};  // the command connection being served, from its accept
    std::atomic<bool> stop{false};
    std::atomic<bool> closing{false};  // ptpip_close has begun
    std::atomic<uint32_t> transaction{0};
    sys::ThreadHandle acceptor{};
    bool running = false;
};
Bridge g;

// Packets leave at once: a response or a data header must not wait for the PC's
// acknowledgement of the packet before it (the PC waits for it before it sends more).
void no_delay(int fd) {
    int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// A signal that comes to the thread in a socket call ends the call early when its handler
// does not restart calls (a fuzzer's alarm): the call is made again, the peer has not gone.
bool send_all(int fd, const uint8_t* bytes, size_t n) {
    sys::OutsideWait outside;
    while (n > 0) {
        ssize_t sent = ::send(fd, bytes, n, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        bytes += sent;
        n -= size_t(sent);
    }
    return true;
}
bool recv_all(int fd, uint8_t* bytes, size_t n) {
    sys::OutsideWait outside;
    while (n > 0) {
        ssize_t got = ::recv(fd, bytes, n, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        bytes += got;
        n -= size_t(got);
    }
    return true;
}

bool send_packet(int fd, uint32_t type, const uint8_t* payload, size_t n) {
    std::vector<uint8_t> p;
    ByteOrder_AppendLE32(p, uint32_t(8 + n));
    ByteOrder_AppendLE32(p, type);
    p.insert(p.end(), payload, payload + n);
    return fd >= 0 && send_all(fd, p.data(), p.size());
}
bool send_packet(int fd, uint32_t type, const std::vector<uint8_t>& payload) {
    return send_packet(fd, type, payload.data(), payload.size());
}
// One packet: its type and payload; false when the peer went or the length is out of range.
bool read_packet(int fd, uint32_t* type, std::vector<uint8_t>& payload) {
    uint8_t head[8];
    if (!recv_all(fd, head, 8)) return false;
    uint32_t length = ByteOrder_ReadLE32(head);
    if (length < 8 || length > kMaxPacket) return false;
    *type = ByteOrder_ReadLE32(head + 4);
    payload.resize(length - 8);
    return payload.empty() || recv_all(fd, payload.data(), payload.size());
}

// One read of the camera's bulk-in or interrupt-in data. A read that fails at once (the
// function not configured yet, or gone) waits out its time, so that a pump never spins
// and holds the machine's clock.
constexpr uint32_t kReadMs = 50;
void wait_out(int64_t until) {
    int64_t left = until - sys::monotonic_ns();
    if (left > 0) sys::sleep_ns(left);
}
bool read_or_wait(std::vector<uint8_t>& p, bool event) {
    int64_t until = sys::monotonic_ns() + int64_t(kReadMs) * 1000000;
    bool got = event ? ptpt_host_read_event(p, kReadMs) : ptpt_host_read(p, kReadMs);
    if (!got) wait_out(until);
    return got;
}
// The same for bulk-in data read straight into `at` (room for a half buffer). A read that
// fails after it took some bytes (a halt in the middle of a send) gives them in *length.
bool read_into_or_wait(uint8_t* at, uint32_t* length) {
    int64_t until = sys::monotonic_ns() + int64_t(kReadMs) * 1000000;
    bool got = ptpt_host_read_into(at, kHalf, length, kReadMs);
    if (!got && *length == 0) wait_out(until);
    return got;
}

// A data phase's parts are gathered into Data packets of up to this many bytes: a PC reads
// each packet apart (and looks for events between packets), so a few large packets cost it
// far less than one for each half buffer.
constexpr uint32_t kDataPacket = 1024 * 1024;

// The Data or End Data packet being gathered: its 12-byte head (length, type, transaction)
// in front of the bytes so far. Every read from the camera goes straight into it: a phase's
// first part at its start, where the container's own 12-byte head becomes the packet's, and
// the parts after it onto its end, so a part's bytes are copied once on their way to the
// socket.
struct Outgoing {
    // A packet is sent once it holds kDataPacket bytes: one more part always fits.
    static constexpr size_t kCapacity = 12 + kDataPacket + kHalf;
    std::unique_ptr<uint8_t[]> packet{new uint8_t[kCapacity]};
    size_t used = 0;  // bytes of the packet, its head included; 0 when none is begun
    uint32_t tid = 0;
    uint32_t remaining = 0;  // bytes of the data phase not yet taken from the camera
    bool inData = false;

    void begin(uint32_t transaction) {
        tid = transaction;
        used = 12;
    }
    size_t held() const { return used > 12 ? used - 12 : 0; }
    // Where the next part goes: room for a half buffer.
    uint8_t* tail() { return packet.get() + used; }
    // Sends what is held: End Data once the camera has given the whole phase.
    bool send(int fd) {
        if (used < 12) return true;
        const uint32_t type = remaining == 0 ? kEndData : kData;
        ByteOrder_WriteLE32(packet.get(), uint32_t(used));
        ByteOrder_WriteLE32(packet.get() + 4, type);
        ByteOrder_WriteLE32(packet.get() + 8, tid);
        bool ok = fd >= 0 && send_all(fd, packet.get(), used);
        used = 0;
        if (remaining != 0) begin(tid);
        return ok;
    }
    // Keeps up to `remaining` of the `n` bytes put at tail(); sends when the phase ends or
    // the packet is full.
    void taken(int fd, size_t n) {
        if (!inData) return;
        const uint32_t kept = uint32_t(n) < remaining ? uint32_t(n) : remaining;
        remaining -= kept;
        used += kept;
        if (remaining == 0 || held() >= kDataPacket) send(fd);
        if (remaining == 0) {
            used = 0;
            inData = false;
        }
    }
    void drop() {
        used = 0;
        remaining = 0;
        inData = false;
    }
};

// Camera to host: containers and parts of a data phase become PTP/IP packets.
void* pump_out(void*) {
    Outgoing out;
    while (!g.stop.load()) {
        uint16_t error = ptpt_host_take_error();
        if (error != 0) {
            // What the camera gave of the phase goes first, as it would have part by part.
            if (out.inData && out.held() > 0) out.send(g.command.load());
            out.drop();
            // The halts are cleared before the PC hears the response: its next command
            // must find the camera's bulk-out open.
            ptpt_host_notify(1);
            std::vector<uint8_t> r;
            ByteOrder_AppendLE16(r, error);
            ByteOrder_AppendLE32(r, g.transaction.load());
            send_packet(g.command.load(), kOperationResponse, r);
            continue;
        }
        if (out.inData && out.remaining > 0) {
            uint32_t n = 0;
            const bool got = read_into_or_wait(out.tail(), &n);
            out.taken(g.command.load(), n);
            // The camera pauses inside a phase: the PC gets what there is so far.
            if (!got && out.held() > 0) out.send(g.command.load());
            continue;
        }
        out.drop();
        uint8_t* p = out.packet.get();
        uint32_t size = 0;
        if (!read_into_or_wait(p, &size)) continue;
        int fd = g.command.load();
        if (size < 12) continue;  // the empty part after a full last part, or no container
        uint16_t kind = ByteOrder_ReadLE16(p + 4);
        uint16_t code = ByteOrder_ReadLE16(p + 6);
        uint32_t tid = ByteOrder_ReadLE32(p + 8);
        if (kind == 3) {
            std::vector<uint8_t> r;
            ByteOrder_AppendLE16(r, code);
            ByteOrder_AppendLE32(r, tid);
            r.insert(r.end(), p + 12, p + size);
            send_packet(fd, kOperationResponse, r);
        } else if (kind == 2) {
            uint32_t total = ByteOrder_ReadLE32(p);
            total = total >= 12 ? total - 12 : 0;
            std::vector<uint8_t> s;
            ByteOrder_AppendLE32(s, tid);
            ByteOrder_AppendLE32(s, total);
            ByteOrder_AppendLE32(s, 0);
            send_packet(fd, kStartData, s);
            // The container's head is where the packet's goes: the part's bytes stay put.
            out.begin(tid);
            out.inData = true;
            out.remaining = total;
            if (total == 0) {
                out.send(fd);  // an empty phase still ends with its End Data
                out.drop();
            } else {
                out.taken(fd, size - 12);
            }
        }
    }
    return nullptr;
}

void* pump_events(void*) {
    while (!g.stop.load()) {
        std::vector<uint8_t> p;
        if (!read_or_wait(p, true) || p.size() < 12) continue;
        std::vector<uint8_t> e;
        ByteOrder_AppendLE16(e, ByteOrder_ReadLE16(p.data() + 6));
        ByteOrder_AppendLE32(e, ByteOrder_ReadLE32(p.data() + 8));
        e.insert(e.end(), p.begin() + 12, p.end());
        send_packet(g.event.load(), kEvent, e);
    }
    return nullptr;
}

// Host data of a SendObject-like operation, cut into parts of at most a half buffer.
struct DataIn {
    std::vector<uint8_t> pending;
    uint32_t tid = 0;
    uint16_t code = 0;
    bool first = true;
};
void flush(DataIn& in, bool last) {
    size_t at = 0;
    while (in.pending.size() - at >= kHalf) {
        ptpt_host_write(in.pending.data() + at, kHalf);
        at += kHalf;
    }
    if (last) ptpt_host_write(in.pending.data() + at, uint32_t(in.pending.size() - at));
    in.pending.erase(in.pending.begin(), in.pending.begin() + long(last ? in.pending.size() : at));
}

// Waits up to `ms` of the machine's time for the camera to report its OK status.
bool wait_ready(int ms) {
    for (int waited = 0; waited < ms && !g.closing.load(); waited += 2) {
        if (ptpt_host_take_status() == 0x2001) return true;
        sys::sleep_ns(2 * 1000000);
    }
    return false;
}

// The bytes the camera's still-image endpoints have moved, as its USB controller counts.
struct WireCounts {
    uint64_t in = 0, out = 0, events = 0;
};
WireCounts wire_counts() {
    return {klib::usb::bytes_moved(klib::usb::kBulkIn), klib::usb::bytes_moved(klib::usb::kBulkOut),
            klib::usb::bytes_moved(klib::usb::kIntIn)};
}

// Over the USB wire, a closed connection tells what it moved through the endpoints.
void tell_wire_counts(const WireCounts& before) {
    const WireCounts after = wire_counts();
    std::printf("ptpip: connection closed; the camera's bulk-in moved %llu bytes, its bulk-out %llu, its "
                "interrupt-in %llu\n",
                static_cast<unsigned long long>(after.in - before.in), static_cast<unsigned long long>(after.out - before.out),
                static_cast<unsigned long long>(after.events - before.events));
    std::fflush(stdout);
}

// The PC's event connection, which it opens once its command connection is acknowledged:
// -1 when the command connection ends or carries anything first (a PC sends nothing before
// both are open), or when none comes within kEventConnectionMs of the PC's clock. The next
// PC then finds the bridge accepting again (the bridge waited for ever, and took the next
// PC's command connection for the event connection of a PC that had gone).
constexpr int kEventConnectionMs = 10000;
int accept_connection() {
    for (;;) {
        const int fd = ::accept(g.listener.load(), nullptr, nullptr);
        // A connection its PC reset before it was taken is no reason to stop listening.
        if (fd < 0 && (errno == EINTR || errno == ECONNABORTED) && !g.closing.load()) continue;
        return fd;
    }
}
int accept_event_connection(int cmd) {
    sys::OutsideWait outside;
    pollfd watched[2] = {{g.listener.load(), POLLIN, 0}, {cmd, POLLIN, 0}};
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kEventConnectionMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        const int ready = ::poll(watched, 2, left.count() > 0 ? int(left.count()) : 0);
        if (ready < 0 && errno == EINTR && !g.closing.load()) continue;
        if (ready <= 0) return -1;
        break;
    }
    if (watched[1].revents != 0 || (watched[0].revents & POLLIN) == 0) return -1;
    return accept_connection();
}

void serve(int cmd) {
    const bool usb = ptpt_usb_selected();
    const WireCounts before = usb ? wire_counts() : WireCounts{};
    struct Tell {
        bool usb;
        const WireCounts& before;
        ~Tell() {
            if (usb) tell_wire_counts(before);
        }
    } tell{usb, before};
    std::vector<uint8_t> payload;
    uint32_t type = 0;
    if (!read_packet(cmd, &type, payload) || type != kInitCommandRequest) return;
    std::vector<uint8_t> ack;
    ByteOrder_AppendLE32(ack, 1);
    ack.insert(ack.end(), kGuid, kGuid + 16);
    for (const char* c = "Qiru Digital Still Camera"; *c != 0; ++c) ByteOrder_AppendLE16(ack, uint16_t(*c));
    ByteOrder_AppendLE16(ack, 0);
    ByteOrder_AppendLE32(ack, 0x00010000);
    if (!send_packet(cmd, kInitCommandAck, ack)) return;
    int ev = accept_event_connection(cmd);
    if (ev < 0) return;
    no_delay(ev);
    if (!read_packet(ev, &type, payload) || type != kInitEventRequest || !send_packet(ev, kInitEventAck, nullptr, 0)) {
        ::close(ev);
        return;
    }
    g.command = cmd;
    g.event = ev;
    g.stop = false;
    ptpt_host_take_error();
    std::vector<uint8_t> stale;
    while (ptpt_host_read(stale, 0)) {
    }
    sys::ThreadHandle out{}, events{};
    sys::ThreadAttr attr;
    attr.handle_outlives_join = false;  // two for each session, for as long as PCs come
    attr.name = "ptpip_out";
    bool outStarted = sys::thread_create(&out, attr, pump_out, nullptr) == 0;
    attr.name = "ptpip_event";
    bool eventsStarted = sys::thread_create(&events, attr, pump_events, nullptr) == 0;
    // The responder opens the transport once its upper layer has started.
    for (int i = 0; i < 500 && !ptpt_host_is_open() && !g.closing.load(); ++i) sys::sleep_ns(10 * 1000000);
    // A new connection resets a session an earlier one left; a camera that has not heard
    // from a host since its transport opened takes no reset: it is told the host is ready
    // first. Each step waits for the camera's OK status, so the PC's first command meets a
    // responder that has finished them.
    ptpt_host_take_status();
    ptpt_host_notify(8);
    if (!wait_ready(200)) {
        ptpt_host_notify(1);
        wait_ready(5000);
        ptpt_host_take_status();
        ptpt_host_notify(8);
        wait_ready(5000);
    }
    DataIn in;
    while (outStarted && eventsStarted && read_packet(cmd, &type, payload)) {
        if (type == kOperationRequest && payload.size() >= 10) {
            uint32_t count = uint32_t(payload.size() - 10) / 4;
            if (count > 5) count = 5;
            std::vector<uint8_t> c;
            ByteOrder_AppendLE32(c, 12 + 4 * count);
            ByteOrder_AppendLE16(c, 1);
            ByteOrder_AppendLE16(c, ByteOrder_ReadLE16(payload.data() + 4));
            ByteOrder_AppendLE32(c, ByteOrder_ReadLE32(payload.data() + 6));
            c.insert(c.end(), payload.begin() + 10, payload.begin() + 10 + 4 * count);
            g.transaction = ByteOrder_ReadLE32(payload.data() + 6);
            in = DataIn{{}, ByteOrder_ReadLE32(payload.data() + 6), static_cast<uint16_t>(ByteOrder_ReadLE16(payload.data() + 4)), true};
            ptpt_host_write(c.data(), uint32_t(c.size()));
        } else if (type == kStartData && payload.size() >= 8) {
            std::vector<uint8_t> h;
            ByteOrder_AppendLE32(h, 12 + ByteOrder_ReadLE32(payload.data() + 4));
            ByteOrder_AppendLE16(h, 2);
            ByteOrder_AppendLE16(h, in.code);
            ByteOrder_AppendLE32(h, in.tid);
            in.pending = h;
        } else if ((type == kData || type == kEndData) && payload.size() >= 4) {
            in.pending.insert(in.pending.end(), payload.begin() + 4, payload.end());
            flush(in, type == kEndData);
        } else if (type == kCancel) {
            ptpt_host_notify(7);
        } else if (type == kProbeRequest) {
            send_packet(cmd, kProbeResponse, nullptr, 0);
        }
    }
    // The PC has gone: what it sent that the camera has not taken yet goes with its session,
    // or the next PC's session would begin with the camera answering this one's operations.
    ptpt_host_drop_queued();
    g.stop = true;
    if (outStarted) sys::thread_join(out);
    if (eventsStarted) sys::thread_join(events);
    g.command = -1;
    g.event = -1;
    ::close(ev);
}

void* accept_loop(void*) {
    for (;;) {
        int fd = -1;
        {
            sys::OutsideWait outside;
            fd = accept_connection();
        }
        if (fd < 0) return nullptr;
        g.serving = fd;
        no_delay(fd);
        if (!g.closing.load()) serve(fd);
        g.serving = -1;
        ::close(fd);
    }
}

}  // namespace ptpip_file

using namespace ptpip_file;

int32_t ptpip_listen(uint16_t port, uint16_t* bound) {
    if (g.running) return -16;
    int fd = sys::listen_loopback(port, 2, bound);
    if (fd < 0) return fd;
    g.listener = fd;
    g.closing = false;
    sys::ThreadAttr attr;
    attr.name = "ptpip_accept";
    if (sys::thread_create(&g.acceptor, attr, accept_loop, nullptr) != 0) {
        ::close(fd);
        g.listener = -1;
        return -11;
    }
    g.running = true;
    return 0;
}

bool ptpip_idle() { return g.serving.load() < 0; }

void ptpip_close() {
    if (!g.running) return;
    g.closing = true;
    int fd = g.listener.exchange(-1);
    ::shutdown(fd, SHUT_RDWR);
    int cmd = g.serving.load();
    if (cmd >= 0) ::shutdown(cmd, SHUT_RDWR);
    int ev = g.event.load();
    if (ev >= 0) ::shutdown(ev, SHUT_RDWR);
    sys::thread_join(g.acceptor);
    ::close(fd);
    g.running = false;
}
