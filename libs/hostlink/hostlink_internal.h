// What the library's own files share and the outside does not see.
#pragma once

#include <atomic>

#include "libs/hostlink/hostlink.h"

// The channel table of the "active" event; null while the host has not opened the channel.
extern std::atomic<const vsrif_channel_t*> g_varsel_active_channel;
extern vsrif_handle_t g_varsel_channel_handle;

// Reads a parameter record of `count` bytes from the current frame; false (nothing read)
// when the frame does not hold that many payload bytes still.
bool varsel_read_parameter(const VarselPacket* packet, void* record, unsigned count);
// True when [address, address + size) is wholly simulated RAM.
bool varsel_ram_range(uint32_t address, uint32_t size);

// Record 128 with errno, then "<text> [errno = %d]".
void varsel_errno(const char* function, const char* text);
