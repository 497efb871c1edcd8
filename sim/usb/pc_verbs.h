// The PC's forms of the scenario's `usb` verb: `usb plug` plugs a PC into the camera's USB
// jack and takes the configuration the camera offers (mass storage or the still-image
// class, as "USB_CONNECTION" chose); `usb plug ptpip PORT` also listens on 127.0.0.1:PORT,
// where a picture-transfer program (gphoto2) reaches the camera's PTP responder over
// PTP/IP; `usb plug vm PORT` puts the camera's USB device, with the function it started, on
// 127.0.0.1:PORT (0: a port the system picks, printed) for a virtual machine's usb-redir
// device (sim/usb/redir_device.h); `usb unplug` pulls the cable. The verb's other forms stay with the device that
// registered it first.
#pragma once

namespace sim {
// Call after the other devices' verbs are registered.
void usb_pc_register_verbs();
}
