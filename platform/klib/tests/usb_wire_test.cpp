// The host side of the simulated USB wire against a cable that goes while the host reads:
// a read that found a request waiting must not take it once the disconnect has given it
// back (the function then frees it).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "platform/klib/host.h"
#include "platform/klib/slab.h"
#include "platform/klib/spinlock.h"
#include "platform/klib/usb_gadget.h"
#include "platform/klib/usb_port.h"
#include "platform/sys/sys.h"

namespace {

// A still-image-class function that queues one interrupt-in request at each start and
// frees it at the stop, as the real functions do.
struct Function {
    usb_gadgetcore_driver driver{};
    usb_ep* interrupt_ep = nullptr;
    usb_request* request = nullptr;
    uint8_t* buffer = nullptr;
    int completed = 0;   // under the interrupt lock
    int read = 0;
    int shut_down = 0;
};
Function function;

void function_complete(usb_ep*, usb_request* req) {
    function.completed++;
    if (req->status == 0) function.read++;
    if (req->status == -ESHUTDOWN) function.shut_down++;
}

void function_start(usb_gadgetcore_driver*, u8, u8 count, usb_ep** eps) {
    ASSERT_EQ(count, 3);
    function.interrupt_ep = eps[2];
    function.request = usb_ep_alloc_request(eps[2], GFP_ATOMIC);
    function.buffer = static_cast<uint8_t*>(kzalloc(16, GFP_ATOMIC));
    function.request->buf = function.buffer;
    function.request->length = 16;
    function.request->complete = function_complete;
    EXPECT_EQ(usb_ep_queue(eps[2], function.request, GFP_ATOMIC), 0);
}

// A function's stop: its one request and its buffer freed.
void free_request(usb_ep* ep, usb_request*& request, uint8_t*& buffer) {
    usb_ep_free_request(ep, request);
    kfree(buffer);
    request = nullptr;
    buffer = nullptr;
}

void function_stop(usb_gadgetcore_driver*) { free_request(function.interrupt_ep, function.request, function.buffer); }

struct Reader {
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
};

TEST(UsbWire, AReadRacingTheCablesEndTakesNoRequestTheDisconnectGaveBack) {
    sys::set_time_mode(sys::TimeMode::Virtual);
    sys::AttachThread attach;
    function = Function{};  // its completions counted from nothing
    function.driver.name = "wire-test";
    function.driver.id[0] = 6;  // still image: bulk-out, bulk-in, interrupt-in
    function.driver.start = function_start;
    function.driver.stop = function_stop;
    ASSERT_EQ(usb_gadgetcore_register_driver(&function.driver), 0);
    Reader reader;
    sys::ThreadHandle h;
    ASSERT_EQ(sys::thread_create(&h, {}, [](void* p) -> void* {
        auto* r = static_cast<Reader*>(p);
        while (!r->stop.load()) {
            uint8_t data[64];
            unsigned actual = 0;
            if (klib::usb::interrupt_in(data, sizeof data, &actual, 1) == 0) r->reads++;
        }
        return nullptr;
    }, &reader), 0);
    // The cable goes a little later each round (no wait: a spin of growing length), so that
    // some ends fall between the reader's wake-up and its taking of the request.
    constexpr int kRounds = 4000;
    for (int round = 0; round < kRounds; ++round) {
        ASSERT_EQ(klib::usb::configure(), 0);
        volatile int spin = 0;
        while (spin < (round % 128) * 64) spin = spin + 1;
        klib::usb::disconnect();
    }
    reader.stop = true;
    ASSERT_EQ(sys::thread_join(h), 0);
    usb_gadgetcore_unregister_driver(&function.driver);
    // Each round's request was completed once: read by the host or given back by the end.
    EXPECT_EQ(function.completed, kRounds);
    EXPECT_EQ(function.read + function.shut_down, kRounds);
    EXPECT_EQ(function.read, reader.reads.load());
}

// Registers a bulk-only function (a mass-storage interface: bulk-in, bulk-out) and
// configures it.
void plug_bulk_function(usb_gadgetcore_driver* driver, const char* name,
                        void (*start)(usb_gadgetcore_driver*, u8, u8, usb_ep**), void (*stop)(usb_gadgetcore_driver*)) {
    driver->name = name;
    driver->id[0] = 8;
    driver->start = start;
    driver->stop = stop;
    ASSERT_EQ(usb_gadgetcore_register_driver(driver), 0);
    ASSERT_EQ(klib::usb::configure(), 0);
}

// A bulk-only function that queues one bulk-in request of kSent patterned bytes at its start.
constexpr unsigned kSent = 32 * 1024;
struct Sender {
    usb_gadgetcore_driver driver{};
    usb_ep* in_ep = nullptr;
    usb_request* request = nullptr;
    uint8_t* buffer = nullptr;
    int completed = 0;  // under the interrupt lock
    unsigned actual = 0;
};
Sender sender;

void sender_start(usb_gadgetcore_driver*, u8, u8 count, usb_ep** eps) {
    ASSERT_EQ(count, 2);
    sender.in_ep = eps[0];
    sender.request = usb_ep_alloc_request(eps[0], GFP_ATOMIC);
    sender.buffer = static_cast<uint8_t*>(kzalloc(kSent, GFP_ATOMIC));
    for (unsigned i = 0; i < kSent; ++i) sender.buffer[i] = uint8_t(i * 7 + i / 512);
    sender.request->buf = sender.buffer;
    sender.request->length = kSent;
    sender.request->complete = [](usb_ep*, usb_request* req) {
        sender.completed++;
        sender.actual = req->actual;
    };
    EXPECT_EQ(usb_ep_queue(eps[0], sender.request, GFP_ATOMIC), 0);
}

void sender_stop(usb_gadgetcore_driver*) { free_request(sender.in_ep, sender.request, sender.buffer); }

// A host reads a request in transfers shorter than it (a picture-transfer program reads a
// data phase's first packets apart): each transfer goes on where the last one ended, and
// the request completes once, when the host has taken all of it.
TEST(UsbWire, BulkInTransfersShorterThanTheRequestTakeItInOrder) {
    sys::set_time_mode(sys::TimeMode::Virtual);
    sys::AttachThread attach;
    sender = Sender{};
    plug_bulk_function(&sender.driver, "wire-test-bulk", sender_start, sender_stop);
    if (HasFatalFailure()) return;
    std::vector<uint8_t> got;
    for (unsigned piece : {1024u, 512u, kSent - 1536u}) {
        std::vector<uint8_t> part(piece);
        unsigned actual = 0;
        EXPECT_EQ(klib::usb::bulk_in(part.data(), piece, &actual, 100), 0);
        EXPECT_EQ(actual, piece);
        got.insert(got.end(), part.begin(), part.begin() + actual);
        EXPECT_EQ(sender.completed, got.size() == kSent ? 1 : 0) << got.size();
    }
    EXPECT_EQ(sender.actual, kSent);
    ASSERT_EQ(got.size(), size_t(kSent));
    EXPECT_TRUE(std::equal(got.begin(), got.end(), sender.buffer));
    klib::usb::disconnect();
    usb_gadgetcore_unregister_driver(&sender.driver);
}

// A function that sends a stream in requests of 32 KiB, queuing the next one from its own
// thread once the last has completed, as a transport chains its transfers; a short last
// request ends the host's transfer.
constexpr unsigned kPiece = 32 * 1024, kPieces = 6, kTail = 1000;
constexpr unsigned kStream = kPieces * kPiece + kTail;
struct Streamer {
    usb_gadgetcore_driver driver{};
    usb_ep* in_ep = nullptr;
    usb_request* request = nullptr;
    uint8_t* buffer = nullptr;
    std::atomic<int> completed{0};
    std::atomic<bool> queuing{false};     // the function is inside usb_ep_queue
    std::atomic<int> completed_inside{0};  // completions that came inside it
};
Streamer streamer;

uint8_t stream_byte(unsigned i) { return uint8_t(i * 5 + i / 4096); }

void streamer_start(usb_gadgetcore_driver*, u8, u8 count, usb_ep** eps) {
    ASSERT_EQ(count, 2);
    streamer.in_ep = eps[0];
    streamer.request = usb_ep_alloc_request(eps[0], GFP_ATOMIC);
    streamer.buffer = static_cast<uint8_t*>(kzalloc(kPiece, GFP_ATOMIC));
    streamer.request->buf = streamer.buffer;
    streamer.request->complete = [](usb_ep*, usb_request* req) {
        if (streamer.queuing.load()) streamer.completed_inside++;
        if (req->status == 0 && req->actual == req->length) streamer.completed++;
    };
}

void streamer_stop(usb_gadgetcore_driver*) { free_request(streamer.in_ep, streamer.request, streamer.buffer); }

struct StreamReader {
    std::vector<uint8_t> got = std::vector<uint8_t>(kStream + kPiece);
    unsigned actual = 0;
    int rc = -1;
};

// A host's transfer waiting for the function's requests takes each as it is queued; each
// completes once, after usb_ep_queue has returned, and the host's one transfer ends at the
// short last request with every byte in order.
TEST(UsbWire, ABulkInTransferWaitingForRequestsTakesEachAsItIsQueued) {
    sys::set_time_mode(sys::TimeMode::Virtual);
    sys::AttachThread attach;
    streamer.completed = 0;
    streamer.completed_inside = 0;
    plug_bulk_function(&streamer.driver, "wire-test-stream", streamer_start, streamer_stop);
    if (HasFatalFailure()) return;
    StreamReader reader;
    sys::ThreadHandle h;
    ASSERT_EQ(sys::thread_create(&h, {}, [](void* p) -> void* {
        auto* r = static_cast<StreamReader*>(p);
        r->rc = klib::usb::bulk_in(r->got.data(), unsigned(r->got.size()), &r->actual, 5000);
        return nullptr;
    }, &reader), 0);
    sys::sleep_ns(10 * 1000000);  // the host's transfer waits first
    for (unsigned piece = 0; piece <= kPieces; ++piece) {
        const unsigned n = piece < kPieces ? kPiece : kTail;
        for (unsigned i = 0; i < n; ++i) streamer.buffer[i] = stream_byte(piece * kPiece + i);
        unsigned long flags;
        local_irq_save(flags);
        streamer.request->length = n;
        streamer.request->zero = 0;
        streamer.queuing = true;
        EXPECT_EQ(usb_ep_queue(streamer.in_ep, streamer.request, GFP_ATOMIC), 0);
        streamer.queuing = false;
        local_irq_restore(flags);
        for (int waited = 0; waited < 1000 && streamer.completed.load() <= int(piece); ++waited) sys::sleep_ns(1000000);
        ASSERT_EQ(streamer.completed.load(), int(piece) + 1);
    }
    ASSERT_EQ(sys::thread_join(h), 0);
    EXPECT_EQ(reader.rc, 0);
    EXPECT_EQ(streamer.completed_inside.load(), 0);
    ASSERT_EQ(reader.actual, kStream);
    bool same = true;
    for (unsigned i = 0; i < kStream && same; ++i) same = reader.got[i] == stream_byte(i);
    EXPECT_TRUE(same);
    klib::usb::disconnect();
    usb_gadgetcore_unregister_driver(&streamer.driver);
}

// Two host threads reading the same endpoint at once: the second waits for the first's
// transfer to end and then takes the next request, as a host controller serves its transfers
// of one pipe in turn.
TEST(UsbWire, ASecondHostTransferOnAnEndpointWaitsItsTurn) {
    sys::set_time_mode(sys::TimeMode::Virtual);
    sys::AttachThread attach;
    streamer.completed = 0;
    plug_bulk_function(&streamer.driver, "wire-test-turns", streamer_start, streamer_stop);
    if (HasFatalFailure()) return;
    StreamReader readers[2];
    sys::ThreadHandle h[2];
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(sys::thread_create(&h[i], {}, [](void* p) -> void* {
            auto* r = static_cast<StreamReader*>(p);
            r->rc = klib::usb::bulk_in(r->got.data(), kPiece, &r->actual, 5000);
            return nullptr;
        }, &readers[i]), 0);
    }
    sys::sleep_ns(10 * 1000000);  // both wait
    for (int piece = 0; piece < 2; ++piece) {
        std::memset(streamer.buffer, 'a' + piece, kTail);
        unsigned long flags;
        local_irq_save(flags);
        streamer.request->length = kTail;
        EXPECT_EQ(usb_ep_queue(streamer.in_ep, streamer.request, GFP_ATOMIC), 0);
        local_irq_restore(flags);
        for (int waited = 0; waited < 1000 && streamer.completed.load() <= piece; ++waited) sys::sleep_ns(1000000);
        ASSERT_EQ(streamer.completed.load(), piece + 1);
    }
    for (auto& t : h) ASSERT_EQ(sys::thread_join(t), 0);
    std::string firsts;
    for (const StreamReader& r : readers) {
        EXPECT_EQ(r.rc, 0);
        EXPECT_EQ(r.actual, kTail);
        firsts.push_back(char(r.got[0]));
    }
    std::sort(firsts.begin(), firsts.end());
    EXPECT_EQ(firsts, "ab");
    klib::usb::disconnect();
    usb_gadgetcore_unregister_driver(&streamer.driver);
}

}  // namespace
