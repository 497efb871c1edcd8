// The USB interface library of the service channel: the function's connection events, its
// start and stop, and the service-channel implementation `usb_vsrif_pub` whose channel
// moves the bulk bytes. Here the cable, the host's selection of the service function and
// its bulk pipes are the host's end below (tests, tools).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// ---- the service-channel interface ----------------------------------------------------------

struct vsrif_handle_t {
    uint32_t words[5];  // words[1]: the implementation index
};
struct vsrif_channel_t;
// Moves up to `count` bytes; for the physical entries `buffer` is the host address of the
// RAM range. Returns the count moved, or -4 once the channel or the function has stopped.
using vsrif_io_t = int (*)(vsrif_handle_t* handle, unsigned char* buffer, unsigned count, const vsrif_channel_t* table);
struct vsrif_channel_t {
    vsrif_io_t receive;
    vsrif_io_t send;
    vsrif_io_t receive_phys;
    vsrif_io_t send_phys;
};
enum __VSRIF_EVENT_T : int { VSRIF_EVENT_ACTIVE = 1, VSRIF_EVENT_INACTIVE = 2 };
using vsrif_event_handler_t = void (*)(__VSRIF_EVENT_T id, void* data, unsigned length, int status);
struct vsrif_impl_t {
    int (*init)(int index, vsrif_handle_t* handle, const vsrif_event_handler_t* handlers);
    int (*destroy)(vsrif_handle_t* handle);
};
extern const vsrif_impl_t usb_vsrif_pub;

// ---- the USB interface ------------------------------------------------------------------------

struct usbif_event_param {
    int type;  // 1 connected, 0 disconnected
    int port;
};
using usbif_event_handler_t = void (*)(int id, usbif_event_param* param, int status);
using usbif_completion_t = void (*)(int status);
struct usbif_t;
// A string-descriptor object (the product string); its first word is its set entry.
struct usbif_string_t {
    int (*set)(usbif_string_t* self, const char* text, int length);
    char text[64];
    int length;
};
struct usbif_ops {
    int (*open)(usbif_t* self);
    int (*close)(usbif_t* self);
    int (*start_function)(usbif_t* self, int function_class, usbif_completion_t done);
    int (*stop_function)(usbif_t* self, int function_class, usbif_completion_t done);
    void* unused[5];
    int (*select_port)(usbif_t* self, int port);  // entry 9, the option call: (self, 0)
    int (*current_port)(usbif_t* self);
    void* unused_11;
    usbif_string_t* (*create_string)(usbif_t* self);
    int (*release_string)(usbif_t* self, usbif_string_t* string);
    int (*apply_string)(usbif_t* self, usbif_string_t* string);
};
struct usbif_t {
    const usbif_ops* ops;
};
constexpr int kUsbifServiceClass = 13;
// The functions of the camera's own USB classes: mass storage, and the still-image class
// with its print function.
constexpr int kUsbifMassStorageFunction = 0;
constexpr int kUsbifStillImageFunction = 11;
// Event types of the handler table: 0 the bus (value 1 connected, 0 disconnected), 4 and 5
// the host's configuration choice (value 0 mass storage; 9 or 10 the still-image class).
constexpr int kUsbifEventBus = 0;
constexpr int kUsbifEventConfiguration = 4;
constexpr int kUsbifEventConfigurationAlt = 5;
constexpr int kUsbifEventCount = 15;

int usbif_initialize(usbif_t** out, const usbif_event_handler_t* handlers);
int usbif_destroy(usbif_t* object);
// The line discipline of the service's serial console; kept as a call, does nothing here.
int Ldisc_Change(int mode);

// ---- the host's end ----------------------------------------------------------------------------------

// The cable on `port`: a connection event to the camera.
void usb_host_plug(int port);
void usb_host_unplug();
// A connection event of `type` (1 connected, 0 disconnected) for `port`, whatever the cable.
void usb_host_connection_event(int type, int port);
// The host selects the service function and opens its channel (false: the function is not
// started); closing makes calls in progress return.
bool usb_host_open_channel();
void usb_host_close_channel();
bool usb_host_channel_open();
// Bytes to the camera's receive, and bytes the camera sent (waits up to `timeout_ns` on the
// machine's clock for `count` of them; false when they did not all come).
void usb_host_write(const void* data, size_t count);
bool usb_host_read(void* data, size_t count, int64_t timeout_ns);
size_t usb_host_pending();
// Up to `count` of the bytes the camera sent, waiting up to `timeout_ns` for the first:
// the count taken, 0 when none came in time, -1 when the channel is not open.
long usb_host_read_some(void* data, size_t count, int64_t timeout_ns);
// The host chooses a configuration: an event of type 4 with `value` (0 mass storage, 9 the
// still-image class) to the table's handler of that type.
void usb_host_configure(int value);
// The product string last applied, and the function started (-1 none).
const char* usb_host_product_string();
int usb_host_started_function();
// The port the function reports as current.
void usb_host_set_current_port(int port);

// The USB jack's detection: the camera's side names where a plug (1) or an unplug (0) of a
// host's cable is reported, and the host's end reports it (nothing happens while none is
// named).
using usb_jack_listener_t = void (*)(int present);
void usb_set_jack_listener(usb_jack_listener_t listener);
void usb_host_jack(int present);
