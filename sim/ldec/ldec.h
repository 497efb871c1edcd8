// The hardware decompression engine at physical 0x78090000 (interrupt 225): raw deflate
// data (as zlib writes it with window bits -15) goes in through the shared data window
// (DMA channel 2), the inflated bytes come out of it (channel 3) in whole output units of
// the mode (32 bytes for 0x20200F, 16 for 0x10100F, 4 for the kernel mode 0x20041B); the
// last bytes short of a unit stay in the engine's buffer, where the processor reads them
// through the window and RDCTRL counts them.
//
// The engine raises its interrupt only for errors (a broken stream); completion is the
// output channel's terminal count. Tests silence it: it then takes input and answers
// nothing.
#pragma once

#include <cstdint>

namespace sim::ldec {

constexpr uint32_t kPhys = 0x78090000;
constexpr unsigned kIrq = 225;
constexpr uint8_t kRevision = 0x21;

// Places the engine (the DMA controller must be installed); stopped. Called again, it
// starts afresh.
void install();
// The next `transfers` starts take no part (0 ends it).
void silence(int transfers);
uint32_t starts();  // CTRL start writes since install

}  // namespace sim::ldec
