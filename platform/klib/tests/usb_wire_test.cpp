// The host side of the simulated USB wire against a cable that goes while the host reads:
// a read that found a request waiting must not take it once the disconnect has given it
// back (the function then frees it).
#include <gtest/gtest.h>

#include <atomic>

#include "platform/klib/host.h"
#include "platform/klib/slab.h"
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

void function_stop(usb_gadgetcore_driver*) {
    usb_ep_free_request(function.interrupt_ep, function.request);
    kfree(function.buffer);
    function.request = nullptr;
    function.buffer = nullptr;
}

struct Reader {
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
};

TEST(UsbWire, AReadRacingTheCablesEndTakesNoRequestTheDisconnectGaveBack) {
    sys::set_time_mode(sys::TimeMode::Virtual);
    sys::AttachThread attach;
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

}  // namespace
