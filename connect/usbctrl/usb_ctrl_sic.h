// The still-image class of USB connection control, with its print function. It sits on the
// PTP camera functions, the DPS client and print control, which themselves use connection
// control, so it is a library of its own that gives connection control its tables.
#pragma once

// Hands the class's tables to connection control (before tsk_usb_ctrl starts).
void usb_sic_Register();
// Forgets the started flags and the remembered storage (tests).
void usb_sic_Reset();
