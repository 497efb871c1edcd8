// PTP over IP on the loopback: a PC's picture-transfer program connects to 127.0.0.1:PORT
// and talks to the camera's PTP responder through the transport's host side. Operation
// requests become command containers; data containers leave as Start Data, Data and End
// Data; responses and events leave as Operation Response and Event. A new connection tells
// the camera the host is ready, a Cancel that the host cancelled the transaction. Over the
// USB wire, each closed connection prints what the camera's still-image endpoints moved
// ("ptpip: connection closed; the camera's bulk-in moved N bytes, ...").
#pragma once

#include <cstdint>

// Listens on 127.0.0.1:port (0: any free port); the port taken goes to *bound. 0 or -errno.
int32_t ptpip_listen(uint16_t port, uint16_t* bound);
// True while the bridge serves no connection: the last PC's session has ended, its pumps
// are joined and what they held is freed, and the bridge waits for the next PC.
bool ptpip_idle();
// Closes the listener and the connection and ends the bridge's threads.
void ptpip_close();
