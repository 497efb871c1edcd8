// The PTP transport library of the still-image class: the camera's side (PTPT_*) and the
// host's side (ptpt_host_*), through which the simulated PC (the PTP/IP bridge, a printer)
// or a test plays the host. They run over the still-image function and the USB wire, or
// over an in-process loopback that the responder's unit tests select (ptpt_usb.h). Containers travel whole: one host write is one received packet, one
// camera send is one packet the host reads.
#pragma once

#include <cstdint>
#include <vector>

// Notifications to the camera's event callback: 1 the host is ready (a new session),
// 2 the host went away, 3 a receive was cut short, 4 a send was cut short, 5 a transport
// error, 6 the transport is ready again after an error, 7 the host cancelled the
// transaction, 8 a device reset request.
using PTPT_event_cb = void (*)(uint32_t notification);
using PTPT_buffer_cb = void (*)(uint8_t* address, uint32_t size);
using PTPT_recv_cb = void (*)(void* unused, uint32_t length, uint32_t flag);
using PTPT_send_cb = void (*)(void* unused, uint32_t length);

// The transport buffer the responder halves: a data phase leaves (and arrives) in parts of
// half of it. Over the still-image function, whose mapped window is smaller, a part crosses
// the window in transfers of half the window each (ptpt_usb.cpp); a part of 2 MiB holds a
// partial read of 1 MiB, as a PC asks for a large file, with its container header.
constexpr uint32_t PTPT_BUFFER_SIZE = 4 * 1024 * 1024;

int32_t PTPT_open(PTPT_event_cb callback);  // -16 when already open
void PTPT_get_buffer(PTPT_buffer_cb callback);
int32_t PTPT_recv_data(uint8_t* address, uint32_t size, PTPT_recv_cb completion);
int32_t PTPT_send_data(const uint8_t* address, uint32_t length, PTPT_send_cb completion);
int32_t PTPT_send_event(const uint8_t* address, uint32_t length);
int32_t PTPT_set_status(uint16_t code);
// `direction`: 1 the refused operation's data goes to the host, 2 it comes from the host, 0 none.
int32_t PTPT_set_error(uint16_t code, uint32_t direction);
void PTPT_free_buffer(uint8_t* address);
void PTPT_close();

// ---- the host's side ----------------------------------------------------------------------

bool ptpt_host_is_open();
// Passes a notification to the camera; false when the transport is closed.
bool ptpt_host_notify(uint32_t notification);
// Queues one packet for the camera (flag 1: the host asked for a quiet reset first).
bool ptpt_host_write(const uint8_t* data, uint32_t length, uint32_t flag = 0);
// The host's session has ended (its connection went): what it queued for the camera and the
// camera has not taken yet goes with it, as the packets on their way to a camera's bulk-out
// go when its host does. The number dropped; none over the USB wire, where each write
// waits until the camera has taken it.
uint32_t ptpt_host_drop_queued();
// The next packet the camera sent, waiting up to timeout_ms; false on time-out.
bool ptpt_host_read(std::vector<uint8_t>& out, uint32_t timeout_ms);
// The same into the caller's memory: `at` holds `capacity` bytes, at least half the buffer
// (PTPT_BUFFER_SIZE / 2: the largest camera send); the packet's length goes to *length.
bool ptpt_host_read_into(uint8_t* at, uint32_t capacity, uint32_t* length, uint32_t timeout_ms);
bool ptpt_host_read_event(std::vector<uint8_t>& out, uint32_t timeout_ms);
// The last status and error the camera set (0 when none since the last call).
uint16_t ptpt_host_take_status();
uint16_t ptpt_host_take_error(uint32_t* direction = nullptr);
