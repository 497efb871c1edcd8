// The wire side of the USB gadget core, for the simulated host: configuration, control
// transfers, bulk transfers in whole host transfers, halts, disconnect, and the
// notifications the core queued for user space. Not for driver code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace klib::usb {

constexpr unsigned kEp0Packet = 64;
constexpr unsigned kBulkPacket = 512;
// The serial pair exists in the four-endpoint configuration only.
enum Endpoint { kBulkIn = 0, kBulkOut = 1, kIntIn = 2, kSerialIn = 3, kSerialOut = 4 };

// A notification of usb_event_add_queue.
struct Event {
    uint32_t code;
    uint32_t owner;
    uint32_t number;
    std::vector<uint8_t> data;
};

bool driver_registered();
// The host configures the function: its start callback runs. -ENODEV without a function.
// A function that is not still-image gets its two bulk endpoints, or with `endpoints` 4
// those and the serial pair (bulk-in, bulk-out).
int configure(int endpoints = 2);
// Cable pulled or configuration ended: queued requests complete with -ESHUTDOWN, then the
// stop callback runs. Nothing when not configured.
void disconnect();
bool configured();

// One control transfer. `data` holds the data stage (host to device: sent; device to
// host: filled, at most `length`). 0, -EPIPE (stalled) or -ETIMEDOUT.
int control(const uint8_t setup[8], void* data, unsigned length, unsigned* actual, long timeout_ms = 1000);
// One bulk-out transfer of `length` bytes into the function's queued requests.
// 0, -EPIPE (the endpoint is or becomes halted; `*accepted` bytes were taken) or -ETIMEDOUT.
int bulk_out(const void* data, unsigned length, unsigned* accepted, long timeout_ms = 1000);
// One bulk-in transfer of at most `length` bytes: ends with a short packet, at `length`
// or at a halt (-EPIPE, the bytes before it in `*actual`). 0, -EPIPE or -ETIMEDOUT.
int bulk_in(void* data, unsigned length, unsigned* actual, long timeout_ms = 1000);
// The same on another bulk endpoint (the serial pair).
int bulk_out_on(Endpoint ep, const void* data, unsigned length, unsigned* accepted, long timeout_ms = 1000);
int bulk_in_on(Endpoint ep, void* data, unsigned length, unsigned* actual, long timeout_ms = 1000);
// CLEAR_FEATURE(ENDPOINT_HALT) from the host: the function's clear-halt callback decides.
int clear_halt(Endpoint ep);
// SET_FEATURE(ENDPOINT_HALT) from the host: the function's set-halt callback decides.
int set_halt(Endpoint ep);
bool halted(Endpoint ep);
// One interrupt-in transfer: the function's queued request, at most `length` bytes.
// 0, -EPIPE or -ETIMEDOUT.
int interrupt_in(void* data, unsigned length, unsigned* actual, long timeout_ms = 1000);
// Whether the request waiting on the endpoint asks for a zero-length packet after its data.
bool zero_length_follows(Endpoint ep);
// The bytes the endpoint's requests have moved since the start, as the controller counts
// them (what the host transfers took or gave).
uint64_t bytes_moved(Endpoint ep);

// The oldest notification not yet taken; false when none arrives within the time.
bool take_event(Event* out, long timeout_ms = 0);
void clear_events();

}  // namespace klib::usb
