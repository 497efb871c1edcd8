// The PTP transport over the still-image function's nodes (corehub_drv's row 11), and its
// host side over the USB wire: the camera's transport. ptpt_select_usb(false) selects the
// in-process loopback instead, for both sides, where the responder's own unit tests play
// the PC; the transport answers through either exactly alike.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/usb/ptpt.h"

// True (from the start): PTPT_* and ptpt_host_* go through the still-image function and
// the USB wire; false: through the loopback.
void ptpt_select_usb(bool usb);
bool ptpt_usb_selected();

int32_t ptpt_usb_open(PTPT_event_cb callback);
void ptpt_usb_get_buffer(PTPT_buffer_cb callback);
int32_t ptpt_usb_recv_data(uint8_t* address, uint32_t size, PTPT_recv_cb completion);
int32_t ptpt_usb_send_data(const uint8_t* address, uint32_t length, PTPT_send_cb completion);
int32_t ptpt_usb_send_event(const uint8_t* address, uint32_t length);
int32_t ptpt_usb_set_status(uint16_t code);
int32_t ptpt_usb_set_error(uint16_t code, uint32_t direction);
void ptpt_usb_close();

bool ptpt_usb_host_is_open();
bool ptpt_usb_host_notify(uint32_t notification);
bool ptpt_usb_host_write(const uint8_t* data, uint32_t length, uint32_t flag);
bool ptpt_usb_host_read(std::vector<uint8_t>& out, uint32_t timeout_ms);
bool ptpt_usb_host_read_into(uint8_t* at, uint32_t capacity, uint32_t* length, uint32_t timeout_ms);
bool ptpt_usb_host_read_event(std::vector<uint8_t>& out, uint32_t timeout_ms);
uint16_t ptpt_usb_host_take_status();
uint16_t ptpt_usb_host_take_error(uint32_t* direction);
