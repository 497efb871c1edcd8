// The mass-storage interface library: the logical units the USB mass-storage function
// offers the host, their read-only switches and their media status. A result whose upper
// 16 bits are not zero is a failure.
//
// Here the function's readiness follows the simulated host (usbif.h): the initialisation
// callback hears 1 when the host configures the mass-storage function and 2 when the cable
// goes; a media-status change is done at once and completed with result 17 on the caller's
// thread.
#pragma once

#include <cstdint>

constexpr uint32_t USBGMSCIF_UNITS = 8;
constexpr uint32_t USBGMSCIF_DONE = 17;
constexpr uint32_t USBGMSCIF_MEDIA_PRESENT = 1;
constexpr uint32_t USBGMSCIF_MEDIA_ABSENT = 2;

struct usbgmscif_completion_t {
    uint32_t result;
    uint32_t unit;
};
static_assert(sizeof(usbgmscif_completion_t) == 8, "the library's completion record");
using usbgmscif_init_callback_t = void (*)(const uint32_t* code);  // 1 ready, 2 not ready
using usbgmscif_status_callback_t = void (*)(const usbgmscif_completion_t* completion);

uint32_t usbgmscif_init(uint32_t highest_unit, const char* const* device_names, usbgmscif_init_callback_t callback);
uint32_t usbgmscif_setReadOnly(const uint8_t* read_only);
uint32_t usbgmscif_setMediaStatus(uint32_t unit, uint32_t status, usbgmscif_status_callback_t callback);

// ---- the host's end ----------------------------------------------------------------------------
// The device name and media status the host sees on `unit` ("" and 0 before any init).
const char* usbgmscif_host_device(uint32_t unit);
uint32_t usbgmscif_host_media_status(uint32_t unit);
// Makes the next `count` media-status changes fail (result 0x10000) or complete with
// `result` instead of 17 (`refuse` false).
void usbgmscif_host_fault(uint32_t count, bool refuse, uint32_t result);
// The function became ready (1) or went (2): the initialisation callback hears it.
void usbgmscif_host_ready(uint32_t code);
