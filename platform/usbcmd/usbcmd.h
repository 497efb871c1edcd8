// The USB command module: numbered command channels between the camera and the USB host.
// The camera posts one receive and one send at a time on a channel; the module completes
// them on its own thread, with the channel's status last (0 done, USBCMD_CANCELLED after
// usbcmd_cancel, another negative value when the transfer failed).
//
// The host side (the simulated USB host, tests) writes packets to a channel and reads the
// answers.
#pragma once

#include <cstdint>
#include <vector>

constexpr int32_t USBCMD_OK = 0;
constexpr int32_t USBCMD_CANCELLED = -8;
constexpr int32_t USBCMD_ERR_PARAM = -1;
constexpr int32_t USBCMD_ERR_BUSY = -2;   // a receive or send is already posted
constexpr int32_t USBCMD_ERR_EXISTS = -3;  // the channel number is in use
constexpr int32_t USBCMD_ERR_IO = -5;

struct UsbcmdChannel;

// The data parameter record of a transfer: {buffer, size, three words unused here}.
struct UsbcmdDataParam {
    void* buffer;
    uint32_t size;
    uint32_t reserved[3];
};

// Receive completion: the received {data, length} in the posted buffer, then the status.
using UsbcmdReceiveCallback = void (*)(UsbcmdChannel* channel, void* data, uint32_t length, int32_t status);
using UsbcmdSendCallback = void (*)(UsbcmdChannel* channel, int32_t status);

// Opens channel `number`; *result 0, or the error. Null when it could not be opened.
UsbcmdChannel* usbcmd_create(int32_t number, int32_t a, int32_t b, int32_t c, int32_t* result);
// A data parameter record owned by the channel; null for a null channel.
UsbcmdDataParam* usbcmd_allocDataParam(UsbcmdChannel* channel, int32_t flags);
int32_t usbcmd_receive(UsbcmdChannel* channel, const UsbcmdDataParam* param, UsbcmdReceiveCallback callback);
// Sends `size` bytes of the buffer.
int32_t usbcmd_send(UsbcmdChannel* channel, const UsbcmdDataParam* param, UsbcmdSendCallback callback);
// Completes a posted receive with USBCMD_CANCELLED.
int32_t usbcmd_cancel(UsbcmdChannel* channel);
// Closes the channel; pending transfers are dropped without completion.
int32_t usbcmd_destroy(UsbcmdChannel* channel);

// ---- the host's end ----------------------------------------------------------------------------

bool usbcmd_host_open(int32_t number);  // a channel of that number is open
// Queues a packet for the camera's next receive; false when the channel is not open.
bool usbcmd_host_send(int32_t number, const std::vector<uint8_t>& packet);
// The next answer the camera sent, waited for on the machine's time; false when none came.
bool usbcmd_host_receive(int32_t number, std::vector<uint8_t>* answer, int64_t timeout_ns);
// The next posted receive (or, with `send` set, send) fails with `status` (a transfer error).
bool usbcmd_host_fail(int32_t number, bool send, int32_t status);
// Receives the camera has posted on the channel since it was opened.
uint32_t usbcmd_host_receives(int32_t number);
