// Stand-ins for the EXTIF entry points of sys_extif_pending.h: they succeed and change
// nothing.
#include "app/sys/sys_extif_pending.h"

std::atomic<uint32_t> sys_extif_pending_scan_calls{0};
std::atomic<const uint8_t*> sys_extif_pending_scan_map{nullptr};

int32_t extif_haif_Scan(uint8_t* map) {
    sys_extif_pending_scan_map.store(map);
    sys_extif_pending_scan_calls.fetch_add(1);
    return 0;
}
