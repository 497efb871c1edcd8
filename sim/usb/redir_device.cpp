/*
 * Serves the gadget's USB device to one remote host at a time over a loopback TCP socket, in the
 * usbredir protocol. A server thread accepts the host and feeds its bytes to the parser, whose
 * callbacks copy each request into the queue of one of three lanes; the lanes' threads carry the
 * requests out on the gadget core and send the answers, while one more thread forwards interrupt
 * events. All of them share the one Bridge, where the parser mutex covers every use of the parser
 * and a connection number tells a request of the present host from one of a host that has left.
 * redir_listen starts the threads and redir_close joins them.
 */
#include "sim/usb/redir_device.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <usbredirparser.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>
#include <set>

#include "platform/bytes/byte_order.h"
#include "platform/klib/usb_port.h"
#include "platform/sys/sys.h"

namespace sim::usb {

// The bridge's own names, apart from the other files of the library's unity batches.
namespace {
namespace redir {

// The endpoints' addresses as the configuration descriptor gives them.
constexpr uint8_t kBulkInAddress = 0x81;
constexpr uint8_t kBulkOutAddress = 0x02;
constexpr uint8_t kInterruptInAddress = 0x83;
constexpr uint8_t kConfigurationValue = 1;
constexpr uint16_t kDeviceRelease = 0x0100;
// A worker's wait for the function's request, between looks at a cancel or the cable's end.
constexpr long kSliceMs = 100;
// The largest transfer a host may ask for in one packet (usb-storage asks 120 KiB at most,
// gphoto2 a megabyte); a larger one is refused as invalid rather than allocated.
constexpr uint32_t kMaxTransfer = 16u * 1024 * 1024;

enum : uint8_t {
    kGetStatus = 0x00, kClearFeature = 0x01, kSetFeature = 0x03, kGetDescriptor = 0x06,
};
enum : uint8_t { kDescDevice = 1, kDescConfiguration = 2, kDescString = 3, kDescQualifier = 6 };

// The length byte counts the two header bytes as well, so 126 characters are the most that fit: 2
// + 2 * 126 = 254. Each byte of the text becomes the low byte of a UTF-16LE unit and the high byte
// stays 0, which is right for ASCII text only.
std::vector<uint8_t> usb_string(const std::string& text) {
    std::vector<uint8_t> d(2 + 2 * std::min<size_t>(text.size(), 126));
    d[0] = uint8_t(d.size());
    d[1] = kDescString;
    for (size_t i = 0; 2 + 2 * i < d.size(); ++i) d[2 + 2 * i] = uint8_t(text[i]);
    return d;
}

// One transfer the host sent: a control request, a bulk transfer, or a configuration
// request, kept until a worker answers it.
enum class Kind { Control, Bulk, SetConfiguration, GetConfiguration, SetAlt, GetAlt, Reset };
// Only the header that belongs to `kind` is filled in; the others stay zero. The packet owns its
// data, so it outlives the parser's callback.
struct Packet {
    Kind kind = Kind::Control;
    uint64_t id = 0;
    // The connection the packet came on, stamped by post; a mismatch with the bridge's number
    // later means the host has gone.
    uint64_t connection = 0;
    usb_redir_control_packet_header control{};
    usb_redir_bulk_packet_header bulk{};
    usb_redir_set_alt_setting_header alt{};
    uint8_t configuration = 0;
    std::vector<uint8_t> data;
};

class Guard {
public:
    explicit Guard(sys::Mutex& m) : m_(m) { m_.lock(); }
    ~Guard() { m_.unlock(); }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

private:
    sys::Mutex& m_;
};

// A queue and the one thread that empties it. Requests of a lane are answered in order, while a
// bulk-in transfer that waits for data holds up neither bulk-out nor control requests.
struct Lane {
    sys::Mutex mutex;
    sys::CondVar ready;
    std::deque<Packet> packets;
    sys::ThreadHandle thread{};
    bool started = false;
};

enum LaneIndex { kLaneControl, kLaneBulkIn, kLaneBulkOut, kLanes };

struct Bridge {
    // The atomics are read by several threads without a lock; function, product and on_configured
    // are plain because they are set before the threads start and not changed while they run.
    std::atomic<int> listener{-1};
    std::atomic<int> peer{-1};
    std::atomic<bool> stop{false};
    std::atomic<bool> host_configured{false};
    std::atomic<bool> interrupt_on{false};
    std::atomic<uint64_t> connection{0};
    sys::Mutex parser_mutex;  // every call into the parser, and `parser` itself
    usbredirparser* parser = nullptr;
    sys::Mutex cancel_mutex;
    // Ids the host has cancelled and no worker has picked up yet; guarded by cancel_mutex.
    std::set<uint64_t> cancelled;
    Lane lanes[kLanes];
    sys::ThreadHandle server{};
    bool server_started = false;
    sys::ThreadHandle interrupts{};
    bool interrupts_started = false;
    RedirFunction function = RedirFunction::MassStorage;
    std::string product;
    void (*on_configured)() = nullptr;
    bool running = false;
};
Bridge g;

// Consumes the mark: a second call for the same id returns false unless the host cancels it again.
bool take_cancel(uint64_t id) {
    Guard lock(g.cancel_mutex);
    return g.cancelled.erase(id) != 0;
}

// ---- the parser's ends ----------------------------------------------------------------------

void log_line(void*, int level, const char* msg) {
    if (level <= usbredirparser_warning) std::fprintf(stderr, "usb vm: %s\n", msg);
}

// The parser takes 0 as "nothing now" and a negative value as the end. recv's own 0 means that the
// host closed the connection, so it has to become -1 here.
int read_peer(void*, uint8_t* data, int count) {
    ssize_t got = ::recv(g.peer.load(), data, size_t(count), MSG_DONTWAIT);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
    return got <= 0 ? -1 : int(got);
}

// With MSG_NOSIGNAL a host that has gone gives an error instead of a SIGPIPE that would end the
// process. A short count is fine: the parser keeps the rest for its next write.
int write_peer(void*, uint8_t* data, int count) {
    sys::OutsideWait outside;
    ssize_t sent = ::send(g.peer.load(), data, size_t(count), MSG_NOSIGNAL);
    return sent < 0 ? -1 : int(sent);
}

// Parser lock held.
void flush() {
    // The parser's send functions only queue; nothing reaches the socket until this loop writes
    // it. A write error just ends the loop, and the server thread finds the broken connection at
    // its next read.
    if (g.parser == nullptr) return;
    while (usbredirparser_has_data_to_write(g.parser) > 0)
        if (usbredirparser_do_write(g.parser) != 0) break;
}

// A line of the bridge's on the camera's output, where a scenario's `wait out` sees it.
void say(const char* text) {
    std::printf("usb: %s\n", text);
    std::fflush(stdout);
}

// Called from the parser's callbacks, so the parser mutex is already held and the lane's mutex is
// taken inside it. A worker must therefore let go of its lane's mutex before it answers, or the
// two could deadlock.
void post(LaneIndex lane, Packet p) {
    p.connection = g.connection.load();
    Lane& l = g.lanes[lane];
    Guard lock(l.mutex);
    l.packets.push_back(std::move(p));
    l.ready.signal();
}

// Bit 7 of an endpoint address is the direction: 0x81 goes to the bulk-in lane, 0x02 to the
// bulk-out lane.
LaneIndex lane_of(uint8_t endpoint) { return (endpoint & 0x80) != 0 ? kLaneBulkIn : kLaneBulkOut; }

void on_hello(void*, usb_redir_hello_header*);
void say(const char* text);

void on_control(void*, uint64_t id, usb_redir_control_packet_header* h, uint8_t* data, int length) {
    Packet p;
    p.kind = Kind::Control;
    p.id = id;
    p.control = *h;
    if (data != nullptr) {
        p.data.assign(data, data + length);
        // The callback owns the buffer the parser allocated: it is copied first and then given
        // back through the parser's own function.
        usbredirparser_free_packet_data(g.parser, data);
    }
    post(kLaneControl, std::move(p));
}

void on_bulk(void*, uint64_t id, usb_redir_bulk_packet_header* h, uint8_t* data, int length) {
    Packet p;
    p.kind = Kind::Bulk;
    p.id = id;
    p.bulk = *h;
    if (data != nullptr) {
        p.data.assign(data, data + length);
        usbredirparser_free_packet_data(g.parser, data);
    }
    post(lane_of(h->endpoint), std::move(p));
}

// Configuration, interface and reset requests share the control lane, so they take effect in the
// order in which the host sent them among its control requests.
void on_set_configuration(void*, uint64_t id, usb_redir_set_configuration_header* h) {
    Packet p;
    p.kind = Kind::SetConfiguration;
    p.id = id;
    p.configuration = h->configuration;
    post(kLaneControl, std::move(p));
}

void on_get_configuration(void*, uint64_t id) {
    Packet p;
    p.kind = Kind::GetConfiguration;
    p.id = id;
    post(kLaneControl, std::move(p));
}

void on_set_alt(void*, uint64_t id, usb_redir_set_alt_setting_header* h) {
    Packet p;
    p.kind = Kind::SetAlt;
    p.id = id;
    p.alt = *h;
    post(kLaneControl, std::move(p));
}

void on_get_alt(void*, uint64_t id, usb_redir_get_alt_setting_header* h) {
    Packet p;
    p.kind = Kind::GetAlt;
    p.id = id;
    p.alt.interface = h->interface;
    post(kLaneControl, std::move(p));
}

void on_reset(void*) {
    Packet p;
    p.kind = Kind::Reset;
    // A reset carries no id and gets no answer.
    post(kLaneControl, std::move(p));
}

void on_cancel(void*, uint64_t id) {
    // Runs on the server thread and only leaves a mark. The worker sees it when it takes the
    // packet, or between two slices of a bulk transfer already under way.
    Guard lock(g.cancel_mutex);
    g.cancelled.insert(id);
}

// Parser lock held: the interrupt endpoint's status answer.
void interrupt_status(uint64_t id, uint8_t endpoint, bool on) {
    usb_redir_interrupt_receiving_status_header s{};
    s.status = endpoint == kInterruptInAddress && g.function == RedirFunction::StillImage ? usb_redir_success
                                                                                           : usb_redir_inval;
    s.endpoint = endpoint;
    // This flag is what makes interrupt_loop start or stop forwarding events; a refused request
    // leaves it alone.
    if (s.status == usb_redir_success) g.interrupt_on = on;
    usbredirparser_send_interrupt_receiving_status(g.parser, id, &s);
    if (s.status == usb_redir_success) say(on ? "the host listens for events" : "the host stopped listening for events");
}

void on_start_interrupt(void*, uint64_t id, usb_redir_start_interrupt_receiving_header* h) {
    interrupt_status(id, h->endpoint, true);
}
void on_stop_interrupt(void*, uint64_t id, usb_redir_stop_interrupt_receiving_header* h) {
    interrupt_status(id, h->endpoint, false);
}

// ---- answers --------------------------------------------------------------------------------

// Sends an answer of the connection `p` came on; an answer for a host that has gone is dropped.
template <typename Send>
void answer(const Packet& p, Send send) {
    // The connection number changes only under this same mutex, so the host cannot be replaced
    // between the check and the send.
    Guard lock(g.parser_mutex);
    if (g.parser == nullptr || p.connection != g.connection.load()) return;
    send(g.parser);
    flush();
}

// Sets the length the host sees. A read is cut to what was asked: a 32-byte configuration
// descriptor asked for with length 9 gives 9 bytes, and an 18-byte device descriptor asked for
// with 255 gives 18. A successful write reports the bytes that came with the request, and a
// failure reports 0 and carries no data.
void answer_control(const Packet& p, uint8_t status, const std::vector<uint8_t>& in) {
    usb_redir_control_packet_header h = p.control;
    h.status = status;
    const bool to_host = (h.requesttype & 0x80) != 0;
    std::vector<uint8_t> data = to_host && status == usb_redir_success ? in : std::vector<uint8_t>();
    if (to_host) data.resize(std::min<size_t>(data.size(), h.length));
    if (status == usb_redir_success && !to_host) h.length = uint16_t(p.data.size());
    if (to_host) h.length = uint16_t(data.size());
    if (status != usb_redir_success) h.length = 0;
    answer(p, [&](usbredirparser* parser) {
        usbredirparser_send_control_packet(parser, p.id, &h, data.empty() ? nullptr : data.data(), int(data.size()));
    });
}

// The length travels in two halves: 120 KiB is 0x1E000, so length is 0xE000 and length_high is 1.
// For bulk-out only the count goes back, without data.
void answer_bulk(const Packet& p, uint8_t status, const uint8_t* in, uint32_t length) {
    usb_redir_bulk_packet_header h = p.bulk;
    h.status = status;
    h.length = uint16_t(length);
    h.length_high = uint16_t(length >> 16);
    const bool to_host = (h.endpoint & 0x80) != 0;
    answer(p, [&](usbredirparser* parser) {
        usbredirparser_send_bulk_packet(parser, p.id, &h, to_host && length > 0 ? const_cast<uint8_t*>(in) : nullptr,
                                        to_host ? int(length) : 0);
    });
}

// A stall must stay distinct from other errors, because the host's class driver recovers from it
// by clearing the endpoint's halt.
uint8_t status_of(int rc) {
    switch (rc) {
    case 0: return usb_redir_success;
    case -EPIPE: return usb_redir_stall;
    case -ETIMEDOUT: return usb_redir_timeout;
    default: return usb_redir_ioerror;
    }
}

// Returns false for an address the present function does not have; the interrupt endpoint exists
// for the still-image function only.
bool endpoint_of(uint16_t address, klib::usb::Endpoint* out) {
    switch (address) {
    case kBulkInAddress: *out = klib::usb::kBulkIn; return true;
    case kBulkOutAddress: *out = klib::usb::kBulkOut; return true;
    case kInterruptInAddress: *out = klib::usb::kIntIn; return g.function == RedirFunction::StillImage;
    default: return false;
    }
}

// A standard request: the descriptors, the status words and the endpoint halts. Address,
// configuration and interface requests the host controller turned into packets of their own.
void standard_request(const Packet& p) {
    const usb_redir_control_packet_header& h = p.control;
    const uint8_t recipient = h.requesttype & 0x1F;
    std::vector<uint8_t> reply;
    bool ok = false;
    klib::usb::Endpoint ep{};
    switch (h.request) {
    case kGetDescriptor: {
        // The high byte of the value is the descriptor type and the low byte its index: 0x0302
        // asks for string 2, the product.
        const uint8_t type = uint8_t(h.value >> 8);
        const uint8_t index = uint8_t(h.value);
        if (type == kDescDevice) {
            reply = redir_device_descriptor(g.function);
        } else if (type == kDescConfiguration && index == 0) {
            reply = redir_configuration_descriptor(g.function);
        } else if (type == kDescString) {
            reply = redir_string_descriptor(index, g.product);
        } else if (type == kDescQualifier) {
            std::vector<uint8_t> device = redir_device_descriptor(g.function);
            // The same device at full speed: the fields of the device descriptor but the ids.
            reply = {10, kDescQualifier, device[2], device[3], device[4], device[5], device[6], device[7], 1, 0};
        }
        // An empty reply stands for a descriptor that does not exist, such as string 4 or a second
        // configuration, and ends as a stall.
        ok = !reply.empty();
        break;
    }
    case kGetStatus:
        if (recipient == 0) {
            reply = {0x01, 0x00}; // self-powered, from the camera's battery
            ok = true;
            // The kernel never asks after enumeration; a person's `lsusb -v` does: a scenario
            // can follow a guest's steps by these lines.
            say("the host asked for the device's status");
        } else if (recipient == 1) {
            reply = {0x00, 0x00};
            // The device has one interface, number 0; any other index stalls.
            ok = h.index == 0;
        } else if (recipient == 2 && endpoint_of(h.index, &ep)) {
            reply = {uint8_t(klib::usb::halted(ep) ? 1 : 0), 0x00};
            ok = true;
        }
        break;
    case kClearFeature:
    case kSetFeature:
        // Feature 0 of an endpoint is its halt. The bulk-only mass-storage protocol relies on
        // clearing it after a stall.
        if (recipient == 2 && h.value == 0 && endpoint_of(h.index, &ep)) {
            ok = (h.request == kClearFeature ? klib::usb::clear_halt(ep) : klib::usb::set_halt(ep)) == 0;
        } else if (recipient == 0 && h.value == 1) {
            ok = true;  // remote wake-up: the camera never wakes the host, nothing to keep
        }
        break;
    default: break;
    }
    // Whatever no branch accepted is answered with a stall, the USB way of refusing a control
    // request.
    answer_control(p, ok ? usb_redir_success : usb_redir_stall, reply);
}

void control_request(const Packet& p) {
    const usb_redir_control_packet_header& h = p.control;
    // Bits 5 and 6 of the request type tell standard (0) from class and vendor requests: 0x80 is
    // standard, 0xA1 is a class request to an interface.
    if ((h.requesttype & 0x60) == 0) {
        standard_request(p);
        return;
    }
    // Class and vendor requests are the function's, through the gadget core.
    const uint8_t setup[8] = {h.requesttype, h.request, uint8_t(h.value), uint8_t(h.value >> 8),
                              uint8_t(h.index), uint8_t(h.index >> 8), uint8_t(h.length), uint8_t(h.length >> 8)};
    // The buffer has the length named in the setup packet, whichever way the data goes. For a
    // write, missing bytes stay 0 and surplus ones are dropped.
    std::vector<uint8_t> data(h.length);
    if ((h.requesttype & 0x80) == 0) std::copy_n(p.data.begin(), std::min<size_t>(p.data.size(), data.size()), data.begin());
    unsigned actual = 0;
    int rc = klib::usb::control(setup, data.data(), unsigned(data.size()), &actual, 1000);
    // A function may return less than was asked; only the bytes it really gave go to the host.
    data.resize(actual);
    answer_control(p, rc == 0 ? usb_redir_success : usb_redir_stall, data);
}

// Set and get share one answer, the configuration in force afterwards, so a failed set also tells
// the host where it stands.
void configuration_request(const Packet& p) {
    usb_redir_configuration_status_header s{};
    s.status = usb_redir_success;
    if (p.kind == Kind::SetConfiguration) {
        if (p.configuration == kConfigurationValue) {
            int rc = klib::usb::configure(2);
            // Runs on the control lane before the answer goes out: the host's request, and the
            // control requests behind it, wait until the callback returns. It is not called when
            // the gadget was already configured.
            if (rc == 0 && g.on_configured != nullptr) g.on_configured();
            // -EALREADY counts as success: the configuration the host wants is in place.
            if (rc != 0 && rc != -EALREADY) s.status = usb_redir_ioerror;
            g.host_configured = s.status == usb_redir_success;
            if (g.host_configured) say("the host set configuration 1");
        } else if (p.configuration == 0) {
            klib::usb::disconnect();
        } else {
            s.status = usb_redir_inval;
        }
    }
    s.configuration = klib::usb::configured() ? kConfigurationValue : 0;
    answer(p, [&](usbredirparser* parser) { usbredirparser_send_configuration_status(parser, p.id, &s); });
}

void alt_request(const Packet& p) {
    usb_redir_alt_setting_status_header s{};
    s.interface = p.alt.interface;
    s.alt = 0;
    // There is one interface with one setting, so only interface 0 exists and the only alternate
    // setting that can be chosen is 0.
    s.status = p.alt.interface == 0 && (p.kind == Kind::GetAlt || p.alt.alt == 0) ? usb_redir_success : usb_redir_inval;
    answer(p, [&](usbredirparser* parser) { usbredirparser_send_alt_setting_status(parser, p.id, &s); });
}

// A bulk transfer, carried out in slices so that a cancel or the cable's end is seen.
void bulk_transfer(Packet& p) {
    const bool to_host = (p.bulk.endpoint & 0x80) != 0;
    const uint32_t length = uint32_t(p.bulk.length) | uint32_t(p.bulk.length_high) << 16;
    klib::usb::Endpoint ep{};
    // Refused before the buffer below is allocated, since the length comes straight from the host.
    // The interrupt endpoint has its own thread and takes no bulk transfers.
    if (!endpoint_of(p.bulk.endpoint, &ep) || ep == klib::usb::kIntIn || length > kMaxTransfer) {
        answer_bulk(p, usb_redir_inval, nullptr, 0);
        return;
    }
    std::vector<uint8_t> in(to_host ? length : 0);
    // For bulk-out the amount is the data that arrived, not the length named in the header.
    const uint32_t wanted = to_host ? length : uint32_t(p.data.size());
    uint32_t done = 0;
    int rc = 0;
    for (;;) {
        unsigned moved = 0;
        // Each slice goes on where the last one stopped. With 4096 bytes wanted and 1024 moved
        // when the slice times out, the next one asks for 3072 at offset 1024.
        rc = to_host ? klib::usb::bulk_in_on(ep, in.data() + done, wanted - done, &moved, kSliceMs)
                     : klib::usb::bulk_out_on(ep, p.data.data() + done, wanted - done, &moved, kSliceMs);
        done += moved;
        // Only a time-out goes round again; success, a stall or any other error ends the transfer
        // here.
        if (rc != -ETIMEDOUT) break;
        // A bulk-in transfer ends with a short packet: one that moved part of a packet has ended.
        if (to_host && moved % klib::usb::kBulkPacket != 0) {
            rc = 0;
            break;
        }
        if (take_cancel(p.id)) {
            // A cancelled transfer reports length 0, even if earlier slices moved bytes.
            answer_bulk(p, usb_redir_cancelled, in.data(), 0);
            return;
        }
        // Leaving here keeps -ETIMEDOUT in rc. If the connection has changed, the answer built
        // from it is dropped.
        if (g.stop.load() || p.connection != g.connection.load() || done >= wanted) break;
    }
    // The last slice can time out although every byte has been moved; that is a complete transfer,
    // not a time-out.
    if (rc == -ETIMEDOUT && done >= wanted) rc = 0;
    answer_bulk(p, status_of(rc), in.data(), done);
}

struct LaneArg {
    LaneIndex lane;
};
// Static storage, because each lane's thread gets a pointer to its entry and reads it after
// redir_listen has moved on.
LaneArg kLaneArgs[kLanes] = {{kLaneControl}, {kLaneBulkIn}, {kLaneBulkOut}};

void* lane_loop(void* arg) {
    Lane& l = g.lanes[static_cast<LaneArg*>(arg)->lane];
    for (;;) {
        Packet p;
        {
            // The mutex covers only the taking of a packet. Held during the request, it would
            // block post, and with it the server thread, for as long as a transfer waits.
            Guard lock(l.mutex);
            // The wait is bounded because redir_close sets stop without signalling the lanes: an
            // idle worker notices it within 100 ms.
            while (l.packets.empty() && !g.stop.load())
                (void)l.ready.wait_until_monotonic(l.mutex, sys::monotonic_ns() + kSliceMs * 1000000);
            // An empty queue at this point means stop is set. Packets still queued are taken
            // first, so a worker leaves only once its queue is drained.
            if (l.packets.empty()) return nullptr;
            p = std::move(l.packets.front());
            l.packets.pop_front();
        }
        // Left over from a host that has gone: carrying it out would act on the device in the next
        // host's session.
        if (p.connection != g.connection.load()) continue;
        // A reset has id 0 because none was given, so it must not be matched against the cancelled
        // ids.
        if (p.kind != Kind::Reset && take_cancel(p.id)) {
            if (p.kind == Kind::Bulk) answer_bulk(p, usb_redir_cancelled, nullptr, 0);
            if (p.kind == Kind::Control) answer_control(p, usb_redir_cancelled, {});
            continue;
        }
        switch (p.kind) {
        case Kind::Control: control_request(p); break;
        case Kind::Bulk: bulk_transfer(p); break;
        case Kind::SetConfiguration:
        case Kind::GetConfiguration: configuration_request(p); break;
        case Kind::SetAlt:
        case Kind::GetAlt: alt_request(p); break;
        case Kind::Reset:
            // A port reset puts the device back in its default state: unconfigured.
            klib::usb::disconnect();
            g.host_configured = false;
            break;
        }
    }
}

// The interrupt endpoint's events, to the host while it receives them.
void* interrupt_loop(void*) {
    // One full packet of the interrupt endpoint, whose descriptor gives the same maximum size.
    std::vector<uint8_t> event(klib::usb::kEp0Packet);
    while (!g.stop.load()) {
        if (!g.interrupt_on.load() || !klib::usb::configured()) {
            sys::sleep_ns(kSliceMs * 1000000);
            continue;
        }
        unsigned actual = 0;
        // The parser mutex is not held during this wait, so the lanes can go on answering. A
        // time-out or an error just starts the next round.
        if (klib::usb::interrupt_in(event.data(), unsigned(event.size()), &actual, kSliceMs) != 0) continue;
        usb_redir_interrupt_packet_header h{};
        h.endpoint = kInterruptInAddress;
        h.status = usb_redir_success;
        h.length = uint16_t(actual);
        Guard lock(g.parser_mutex);
        // The host may have left while the event was being fetched; the event is then dropped.
        if (g.parser == nullptr) continue;
        usbredirparser_send_interrupt_packet(g.parser, 0, &h, event.data(), int(actual));
        flush();
    }
    return nullptr;
}

// ---- the connection -------------------------------------------------------------------------

// Parser lock held: what the device is, once the host has said hello.
void on_hello(void*, usb_redir_hello_header*) {
    const bool still = g.function == RedirFunction::StillImage;
    usb_redir_interface_info_header interfaces{};
    interfaces.interface_count = 1;
    interfaces.interface[0] = 0;
    interfaces.interface_class[0] = still ? 0x06 : 0x08;
    interfaces.interface_subclass[0] = still ? 0x01 : 0x06;
    interfaces.interface_protocol[0] = still ? 0x01 : 0x50;
    usbredirparser_send_interface_info(g.parser, &interfaces);

    usb_redir_ep_info_header eps{};
    // The table has 32 slots, and each one the device does not use must say so.
    std::fill(std::begin(eps.type), std::end(eps.type), uint8_t(usb_redir_type_invalid));
    // Slots 0 to 15 are the OUT endpoints and 16 to 31 the IN ones. 0x81 gives 0x10 | 1 = 17, 0x02
    // gives 2 and 0x83 gives 19.
    auto slot = [](uint8_t address) { return ((address & 0x80) >> 3) | (address & 0x0F); };
    eps.type[0] = eps.type[16] = usb_redir_type_control;
    eps.max_packet_size[0] = eps.max_packet_size[16] = klib::usb::kEp0Packet;
    for (uint8_t address : {kBulkInAddress, kBulkOutAddress}) {
        eps.type[slot(address)] = usb_redir_type_bulk;
        eps.max_packet_size[slot(address)] = klib::usb::kBulkPacket;
    }
    if (still) {
        eps.type[slot(kInterruptInAddress)] = usb_redir_type_interrupt;
        eps.interval[slot(kInterruptInAddress)] = 4;
        eps.max_packet_size[slot(kInterruptInAddress)] = klib::usb::kEp0Packet;
    }
    usbredirparser_send_ep_info(g.parser, &eps);

    // Sent last: the protocol wants the interfaces and endpoints known before the device is
    // announced, because the host may begin to use it at once.
    usb_redir_device_connect_header device{};
    device.speed = usb_redir_speed_high;
    device.vendor_id = kRedirVendorId;
    device.product_id = still ? kRedirStillImageProduct : kRedirMassStorageProduct;
    device.device_version_bcd = kDeviceRelease;
    usbredirparser_send_device_connect(g.parser, &device);
}

usbredirparser* make_parser() {
    usbredirparser* p = usbredirparser_create();
    if (p == nullptr) return nullptr;
    // The callbacks must be in place before usbredirparser_init, which reads the structure and
    // queues this side's hello.
    p->log_func = log_line;
    p->read_func = read_peer;
    p->write_func = write_peer;
    p->hello_func = on_hello;
    p->control_packet_func = on_control;
    p->bulk_packet_func = on_bulk;
    p->set_configuration_func = on_set_configuration;
    p->get_configuration_func = on_get_configuration;
    p->set_alt_setting_func = on_set_alt;
    p->get_alt_setting_func = on_get_alt;
    p->reset_func = on_reset;
    p->cancel_data_packet_func = on_cancel;
    p->start_interrupt_receiving_func = on_start_interrupt;
    p->stop_interrupt_receiving_func = on_stop_interrupt;
    uint32_t caps[USB_REDIR_CAPS_SIZE] = {};
    usbredirparser_caps_set_cap(caps, usb_redir_cap_connect_device_version);
    // Capabilities decide the shape of the packets. This one lets the endpoint table carry packet
    // sizes, the next widens ids to 64 bits, and the last puts length_high to use, without which a
    // bulk transfer could not exceed 65535 bytes. Each takes effect only if the host announces it
    // too.
    usbredirparser_caps_set_cap(caps, usb_redir_cap_ep_info_max_packet_size);
    usbredirparser_caps_set_cap(caps, usb_redir_cap_64bits_ids);
    usbredirparser_caps_set_cap(caps, usb_redir_cap_32bits_bulk_length);
    // The usb_host flag marks this as the side that has the device; the peer is the guest that
    // uses it.
    usbredirparser_init(p, "camera 1.0", caps, USB_REDIR_CAPS_SIZE, usbredirparser_fl_usb_host);
    return p;
}

// Serves one host until it goes or the cable comes out.
void serve(int fd) {
    // Sends small answers at once instead of letting TCP hold them back to join them with later
    // ones.
    int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // Set before the parser is made, because the flush below already writes the hello to this
    // socket.
    g.peer = fd;
    {
        Guard lock(g.parser_mutex);
        // The number goes up when a host comes and again when it leaves: the first host runs as 1,
        // leaves 2 behind, and the next one runs as 3. A packet stamped 1 can match neither.
        g.connection.fetch_add(1);
        g.parser = make_parser();
        flush();
    }
    bool alive = g.parser != nullptr;
    say("a host connected to the camera's USB device");
    while (alive && !g.stop.load()) {
        pollfd watched{fd, POLLIN, 0};
        int ready = 0;
        {
            sys::OutsideWait outside;
            ready = ::poll(&watched, 1, int(kSliceMs));
        }
        if (ready <= 0) continue;
        // Taken only after the poll, so that workers can answer while the server waits. The
        // parser's callbacks run inside the read below with this mutex held, which is why they
        // queue work or send directly and do not go through answer.
        Guard lock(g.parser_mutex);
        // Only a failed or closed socket ends the session; after a packet it cannot parse, the
        // loop goes on reading.
        alive = usbredirparser_do_read(g.parser) != usbredirparser_read_io_error;
        flush();
    }
    {
        Guard lock(g.parser_mutex);
        // Reached with alive still true when stop ended the loop, that is when the cable comes
        // out: the host is told before the socket closes.
        if (g.parser != nullptr && alive) {
            usbredirparser_send_device_disconnect(g.parser);
            flush();
        }
        if (g.parser != nullptr) usbredirparser_destroy(g.parser);
        g.parser = nullptr;
        g.connection.fetch_add(1);  // answers still on their way are for a host that has gone
    }
    g.interrupt_on = false;
    g.host_configured = false;
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
    g.peer = -1;
    klib::usb::disconnect();
    {
        Guard lock(g.cancel_mutex);
        // The next host may number its requests from the start again, and a mark left here would
        // cancel one of them.
        g.cancelled.clear();
    }
    if (!g.stop.load()) say("the host went away");
}

void* server_loop(void*) {
    while (!g.stop.load()) {
        pollfd watched{g.listener.load(), POLLIN, 0};
        int ready = 0;
        {
            sys::OutsideWait outside;
            ready = ::poll(&watched, 1, int(kSliceMs));
        }
        if (ready <= 0) continue;
        int fd = ::accept4(g.listener.load(), nullptr, nullptr, SOCK_CLOEXEC);
        // Serves on this same thread, so a second host is not accepted until the first has gone.
        if (fd >= 0) serve(fd);
    }
    return nullptr;
}

}  // namespace redir
}  // namespace

// The standard 18-byte device descriptor. Its multi-byte fields are little-endian, 0x0200 stands
// for USB 2.0, and the three string numbers at bytes 14 to 16 must match the cases of
// redir_string_descriptor.
std::vector<uint8_t> redir_device_descriptor(RedirFunction function) {
    using namespace redir;
    std::vector<uint8_t> d(18, 0);
    d[0] = 18;
    d[1] = kDescDevice;
    ByteOrder_WriteLE16(&d[2], 0x0200);
    // Class, subclass and protocol 0: the interface says what the device is.
    d[7] = uint8_t(klib::usb::kEp0Packet);
    ByteOrder_WriteLE16(&d[8], kRedirVendorId);
    ByteOrder_WriteLE16(&d[10], function == RedirFunction::StillImage ? kRedirStillImageProduct : kRedirMassStorageProduct);
    ByteOrder_WriteLE16(&d[12], kDeviceRelease);
    d[14] = 1;  // manufacturer
    d[15] = 2;  // product
    d[16] = 3;  // serial number
    d[17] = 1;  // one configuration
    return d;
}

// Configuration, interface and endpoint descriptors in one block, as a host reads them. Bytes 2
// and 3 hold the total length and are filled in last, once the endpoints are known: 9 + 9 + 2 * 7
// = 32 for mass storage, and 39 with the still-image interrupt endpoint.
std::vector<uint8_t> redir_configuration_descriptor(RedirFunction function) {
    using namespace redir;
    const bool still = function == RedirFunction::StillImage;
    std::vector<uint8_t> d = {9, kDescConfiguration, 0, 0, 1, kConfigurationValue, 0,
                              0xC0,  // self-powered
                              1};    // 2 mA from the bus: the camera runs on its battery
    const std::vector<uint8_t> interface = {9, 4, 0, 0, uint8_t(still ? 3 : 2), uint8_t(still ? 0x06 : 0x08),
                                            uint8_t(still ? 0x01 : 0x06), uint8_t(still ? 0x01 : 0x50), 0};
    d.insert(d.end(), interface.begin(), interface.end());
    auto endpoint = [&](uint8_t address, uint8_t type, uint16_t packet, uint8_t interval) {
        const std::vector<uint8_t> e = {7, 5, address, type, uint8_t(packet), uint8_t(packet >> 8), interval};
        d.insert(d.end(), e.begin(), e.end());
    };
    endpoint(kBulkInAddress, 2, klib::usb::kBulkPacket, 0);
    endpoint(kBulkOutAddress, 2, klib::usb::kBulkPacket, 0);
    // At high speed interval 4 means 2^(4-1) = 8 microframes, one poll each millisecond. on_hello
    // announces the same interval, so the two have to change together.
    if (still) endpoint(kInterruptInAddress, 3, klib::usb::kEp0Packet, 4);
    ByteOrder_WriteLE16(&d[2], uint32_t(d.size()));
    return d;
}

// Index 0 is the table of languages rather than a text. An unknown index gives an empty vector,
// which standard_request turns into a stall.
std::vector<uint8_t> redir_string_descriptor(uint8_t index, const std::string& product) {
    using namespace redir;
    switch (index) {
    case 0: return {4, kDescString, 0x09, 0x04};  // English (United States)
    case 1: return usb_string(kRedirManufacturer);
    case 2: return usb_string(product);
    case 3: return usb_string(kRedirSerial);
    default: return {};
    }
}

int redir_listen(uint16_t port, RedirFunction function, const std::string& product, void (*on_configured)(),
                 uint16_t* bound) {
    using namespace redir;
    // There is one bridge in the process, so a second listen is refused until redir_close has run.
    if (g.running) return -EBUSY;
    int fd = sys::listen_loopback(port, 1, bound);
    if (fd < 0) return fd;
    g.function = function;
    g.product = product;
    g.on_configured = on_configured;
    // Stop, the function and the listener are set before any thread starts, since the threads read
    // them from their first step.
    g.stop = false;
    g.listener = fd;
    sys::ThreadAttr attr;
    attr.name = "usbvm_server";
    bool ok = g.server_started = sys::thread_create(&g.server, attr, server_loop, nullptr) == 0;
    // The first thread that fails to start clears ok, and no further one is created.
    for (int i = 0; i < kLanes && ok; ++i) {
        attr.name = "usbvm_lane" + std::to_string(i);
        g.lanes[i].started = ok = sys::thread_create(&g.lanes[i].thread, attr, lane_loop, &kLaneArgs[i]) == 0;
    }
    attr.name = "usbvm_events";
    g.interrupts_started = ok && sys::thread_create(&g.interrupts, attr, interrupt_loop, nullptr) == 0;
    // Set even after a partial start: redir_close returns at once when it is false, and the
    // threads that did start would be left running.
    g.running = true;
    if (!g.interrupts_started) {
        redir_close();
        return -EAGAIN;
    }
    return 0;
}

// Joins every thread of the bridge, so it must not be called from one of them, which includes the
// on_configured callback. Calling it when nothing runs does nothing.
void redir_close() {
    using namespace redir;
    if (!g.running) return;
    g.stop = true;
    // The server goes first: its way out tells the host, destroys the parser and changes the
    // connection number, so answers the lanes still produce are dropped.
    if (g.server_started) sys::thread_join(g.server);
    g.server_started = false;
    for (Lane& l : g.lanes) {
        if (l.started) sys::thread_join(l.thread);
        l.started = false;
        // No lock is needed, as the lane's thread and the server that filled the queue have both
        // ended.
        l.packets.clear();
    }
    if (g.interrupts_started) sys::thread_join(g.interrupts);
    g.interrupts_started = false;
    ::close(g.listener.exchange(-1));
    // Repeats the disconnect at the end of serve, for a lane may have configured the gadget after
    // it.
    klib::usb::disconnect();
    g.running = false;
}

bool redir_listening() { return redir::g.running; }
bool redir_host_configured() { return redir::g.host_configured.load(); }

}  // namespace sim::usb
