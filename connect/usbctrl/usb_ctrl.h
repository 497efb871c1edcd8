// USB connection control: its task `tsk_usb_ctrl` (task 14, mailbox 15), which brings the
// camera's USB device side up and down with the class that "USB_CONNECTION" selects.
#pragma once

#include <cstdint>

void tsk_usb_ctrl();

// ---- what the mode task asks of it ----------------------------------------------------------------

// A completion, called from tsk_usb_ctrl with a pointer to the result (0 done, 5 failed or
// refused); it returns 0 when it could pass the outcome on, else non-zero (the state then
// stays).
using UsbCtrlCompletion = int32_t (*)(const uint32_t* result);
// Connect (event 1) and disconnect (event 18): 0 posted, 1 for a null completion.
int32_t USB_CTRL_ReqConnect(UsbCtrlCompletion completion);
int32_t USB_CTRL_ReqDisconnect(UsbCtrlCompletion completion);
// The mode task's names of the same two requests.
inline int32_t USB_CTRL_ReqStart(UsbCtrlCompletion completion) { return USB_CTRL_ReqConnect(completion); }
inline int32_t USB_CTRL_ReqStop(UsbCtrlCompletion completion) { return USB_CTRL_ReqDisconnect(completion); }
// The USB interface library: 0, or 2 when it cannot be initialised or opened. Init does
// nothing while the library is open; Term closes it (event 36: the card state is forgotten
// until the next 0x7006 notice). Both run in the mode task while no connection exists.
int32_t USB_CTRL_Init();
int32_t USB_CTRL_Term();

// The event manager's notification entry: 0x7004, 0x7005 and 0x7006 become events 8, 9
// and 7 or 32; 0, or 2 for a null record or another code.
int32_t USB_CTRL_SendEventNotifyCb(const uint8_t* notice);

// ---- what the application sides of the classes call ----------------------------------------------

// The class start record (event 2's data): whole host pointers, as the records never
// leave the process.
struct UsbCtrlClassStart {
    const void* deviceRecord;
    const void* functionRecord;
    uint16_t deviceLength;
    uint16_t functionLength;
};
int32_t USB_CTRL_ClassReady(uint8_t class_index, const UsbCtrlClassStart* record);  // 1 for null
int32_t USB_CTRL_ClassStopAck(uint8_t class_index);
int32_t USB_CTRL_ClassMediaReq(uint8_t class_index, uint32_t word);
// The medium the connection offers, from the "MEMORY_CARD" setting: 0 the memory card of the
// maker's format, 1 the SD card.
uint8_t usb_ctrl_MediaType();

// The USB service link of the service host communication: starts and stops the outside
// service process; 0 on success.
int32_t USB_CTRL_LinkStart();
int32_t USB_CTRL_LinkStop();
