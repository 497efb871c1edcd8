// The event manager's tables: the receiver masks of the routing, and the scan orders and
// mappings of the key groups. Masks by slot: 0x002 capture control, 0x004 file server,
// 0x008 USB control, 0x010 print control, 0x020 measure task, 0x040 mode task, 0x080
// application, 0x400 media play/record server, 0x800 sound control.
#include <cstdint>
#include <cstdio>

#include "app/evnt/evnt_mgr.h"

extern const uint16_t CALL_FUNC_APP_EVNT_TBL_ERR[5] = {
    0x0C2, 0x002, 0x082, 0x086, 0x082,  // 0x0000
};
extern const uint16_t CALL_FUNC_APP_EVNT_TBL_MAIN[1] = {
    0x082,  // 0x1000
};
extern const uint16_t CALL_FUNC_APP_EVNT_TBL_SW_KEY[1] = {
    0x0C2,  // 0x2000
};
extern const uint16_t CALL_FUNC_APP_EVNT_TBL_JACK[2] = {
    0x0C2, 0x010,  // 0x3000
};
extern const uint16_t CALL_FUNC_APP_EVNT_TBL_PICT_KEY[1] = {
    0x002,  // 0x4000
};
extern const uint16_t CALL_FUNC_APP_EVNT_TBL_DIAL[1] = {
    0x002,  // 0x5000
};
extern const uint16_t CALL_FUNC_APP_EVNT_TBL_NORMAL_KEY[2] = {
    0x002, 0x0C0,  // 0x6000
};
extern const uint16_t CALL_FUNC_APP_EVNT_TBL_NORMAL[98] = {
    0x002, 0x402, 0x004, 0x400, 0x06A, 0x04A, 0x00A, 0x004,  // 0x7000
    0x004, 0x002, 0x040, 0x040, 0x002, 0x002, 0x002, 0x002,  // 0x7008
    0x002, 0x002, 0x002, 0x002, 0x002, 0x000, 0x000, 0x042,  // 0x7010
    0x000, 0x002, 0x040, 0x002, 0x002, 0x040, 0x040, 0x040,  // 0x7018
    0x042, 0x040, 0x040, 0x040, 0x002, 0x002, 0x040, 0x040,  // 0x7020
    0x0A2, 0x000, 0x040, 0x002, 0x002, 0x022, 0x002, 0x040,  // 0x7028
    0x040, 0x042, 0x040, 0x0C2, 0x082, 0x002, 0x040, 0x002,  // 0x7030
    0x002, 0x002, 0x042, 0x042, 0x042, 0x002, 0x004, 0x002,  // 0x7038
    0x002, 0x002, 0x002, 0x040, 0x002, 0x002, 0x002, 0x002,  // 0x7040
    0x002, 0x002, 0x002, 0x002, 0x000, 0x000, 0x842, 0x002,  // 0x7048
    0x004, 0x080, 0x040, 0x080, 0x080, 0x002, 0x080, 0x040,  // 0x7050
    0x020, 0x080, 0x080, 0x080, 0x080, 0x002, 0x080, 0x002,  // 0x7058
    0x040, 0x000,  // 0x7060
};
extern const uint16_t CALL_FUNC_APP_EVNT_TBL_PICTURE[44] = {
    0x062, 0x062, 0x002, 0x042, 0x002, 0x002, 0x002, 0x002,  // 0x8000
    0x020, 0x002, 0x002, 0x002, 0x002, 0x042, 0x042, 0x002,  // 0x8008
    0x002, 0x002, 0x002, 0x000, 0x000, 0x002, 0x002, 0x002,  // 0x8010
    0x002, 0x002, 0x002, 0x002, 0x000, 0x002, 0x002, 0x002,  // 0x8018
    0x002, 0x002, 0x040, 0x002, 0x002, 0x002, 0x042, 0x040,  // 0x8020
    0x042, 0x042, 0x002, 0x002,  // 0x8028
};
extern const uint16_t CALL_FUNC_APP_EVNT_TBL_CURSOR[1] = {
    0x002,  // 0x9000
};

// Scan orders and mappings of the key groups.
extern const uint8_t evnt_mgr_SCAN_PRIORITY_NORMAL_KEY[11] = {0, 5, 6, 7, 4, 9, 8, 1, 3, 2, 10};
extern const uint8_t evnt_mgr_SCAN_PRIORITY_CAPT_KEY[18] = {12, 17, 1, 0, 13, 2, 3, 14, 4, 5, 6, 7, 8, 9, 10, 11, 15, 16};
extern const uint8_t evnt_mgr_SCAN_PRIORITY_SW_KEY[6] = {0, 1, 2, 3, 4, 0};
extern const uint8_t evnt_mgr_SCAN_PRIORITY_CURSOR_KEY[4] = {1, 2, 8, 4};
extern const uint8_t evnt_mgr_KEY_EXTIF2EVNTMGR[11] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
extern const uint8_t evnt_mgr_CAPT_EXTIF2EVNTMGR[18] = {0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28,
                                                         0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F, 0x30, 0x31};
extern const uint8_t evnt_mgr_SW_EXTIF2EVNTMGR[6] = {16, 17, 18, 19, 20, 0};
extern const uint8_t evnt_mgr_MODE_DIAL_EXTIF2EVNTMGR[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
extern const uint8_t evnt_mgr_JACK_TYPE_EXTIF2EVNTMGR[3] = {0, 1, 2};
extern const uint8_t evnt_mgr_MEDIA_TYPE_EXTIF2EVNTMGR[2] = {0, 1};
extern const uint8_t evnt_mgr_CMD_DIAL_TYPE_EXTIF2EVNTMGR[4] = {0, 1, 0, 0};

namespace {

struct RouteTable {
    const uint16_t* masks;
    uint16_t size;
};

// The routing table of each event class (the high 4 bits of the code), indexed by the low 12.
const RouteTable s_route_by_class[EVNT_CLASS_NUM] = {
    {CALL_FUNC_APP_EVNT_TBL_ERR, 5},     {CALL_FUNC_APP_EVNT_TBL_MAIN, 1},
    {CALL_FUNC_APP_EVNT_TBL_SW_KEY, 1},  {CALL_FUNC_APP_EVNT_TBL_JACK, 2},
    {CALL_FUNC_APP_EVNT_TBL_PICT_KEY, 1}, {CALL_FUNC_APP_EVNT_TBL_DIAL, 1},
    {CALL_FUNC_APP_EVNT_TBL_NORMAL_KEY, 2}, {CALL_FUNC_APP_EVNT_TBL_NORMAL, 98},
    {CALL_FUNC_APP_EVNT_TBL_PICTURE, 44}, {CALL_FUNC_APP_EVNT_TBL_CURSOR, 1},
};

}  // namespace

uint16_t evnt_mgr_GetMask(uint16_t code) {
    uint16_t index = code & 0xFFF;
    uint16_t event_class = code >> 12;
    if (event_class >= EVNT_CLASS_NUM) return 0;
    const RouteTable& t = s_route_by_class[event_class];
    // An index past the class's table has no receivers (the table is the whole class).
    return index < t.size ? t.masks[index] : 0;
}

void EVNT_MGR_DumpRouteTable(int32_t flag) {
    for (uint16_t event_class = 0; event_class < EVNT_CLASS_NUM; ++event_class) {
        const RouteTable& t = s_route_by_class[event_class];
        for (uint16_t index = 0; index < t.size; ++index) {
            if (flag == 1 && t.masks[index] == 0) continue;
            std::printf("[EVNTSRV] event 0x%04X receivers 0x%04X\n", (event_class << 12) | index, t.masks[index]);
        }
    }
}
