// The hardware decompressor "/dev/ldec" of the simulated machine: ioctl
// LDEC_IOC_DECOMPRESS unpacks raw deflate data (zlib without header, window bits -15)
// from one buffer of the process into another, which the data must fill exactly. The
// storage driver module serves the same node with the same results once it is loaded;
// until then this model stands in for it.
#pragma once

#include <cstdint>

namespace sim {

// Registers "/dev/ldec" (again: starts afresh).
void ldec_install();
// Requests served since install, and how many failed.
uint32_t ldec_requests();
uint32_t ldec_failures();

}  // namespace sim
