// EXTIF entry points the system services call that the EXTIF layer does not offer yet.
// sys_extif_pending.cpp holds stand-ins with the same signatures until it does.
#pragma once

#include <atomic>
#include <cstdint>

// The key-scan handler: processes the system-information block (the key-scan map of
// SYS_SIC_MAP_SIZE bytes at the start of CNF_SIC) the companion processor posted.
// Runs in the notification task; 0 or the result of the event delivery.
int32_t extif_haif_Scan(uint8_t* map);

// Stand-in diagnostics: calls of the stand-in handler and the map it got last.
extern std::atomic<uint32_t> sys_extif_pending_scan_calls;
extern std::atomic<const uint8_t*> sys_extif_pending_scan_map;
