// The update host's end of the camera's USB command channel: the scenario verb "usb plug
// update PORT" puts the cable of an update host in and bridges its packets to the camera's
// update channel (number 122) over a TCP stream on 127.0.0.1:PORT, one connection at a time.
// Each packet goes as a 4-byte little-endian length and the packet's bytes; each answer comes
// back the same way, with length 0 when the camera sent none within 10 seconds, or had not
// opened its update channel within kUpdateChannelWaitMs of the packet (said on standard
// error: the packet is not sent).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace sim {

constexpr int32_t kUpdateChannel = 122;
constexpr uint32_t kUpdatePacketMax = 65536;  // the updater's command buffer
// How long a packet waits, on the host's clock, for the camera to open its update channel.
constexpr int64_t kUpdateChannelWaitMs = 30000;

// "port P is not 1 to 65535", or empty.
std::string updater_usb_check(const std::string& port_text);
// Listens on the port (a plug on the port listened on already keeps its listener; one on
// another port moves it there), then the cable in (the bus and the USB jack); an error text,
// or empty.
std::string updater_usb_plug(const std::string& port_text);
// Sets that wait (a case that needs no half minute to see it end).
void updater_usb_set_channel_wait(int64_t milliseconds);
// The USB jack reports the cable out, when this cable was in ("usb unplug").
void updater_usb_unplug();

// All n bytes to or from a connected stream socket, as the host-side bridges and tools move
// them; false once the peer has gone (a send never raises SIGPIPE).
bool stream_send_all(int fd, const uint8_t* bytes, size_t n);
bool stream_recv_all(int fd, uint8_t* bytes, size_t n);

}  // namespace sim
