#include "app/core/drawsrv/varsel_cmd.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "app/core/app/app.h"
#include "app/core/cmn.h"
#include "app/evnt/evnt_mgr.h"
#include "app/extif/extif_ops.h"
#include "app/evnt/measure/measure.h"
#include "app/mode/mode_ctrl.h"
#include "app/stg/stg.h"
#include "app/sys/sys_level.h"
#include "app/sys/sys_rtc.h"
#include "connect/hdmibrg/hdmi_brg.h"

namespace {

constexpr uint32_t kHostItemBase = 0x7000;  // physical address of categories 0, 1 and 2
constexpr uint32_t kCategoryHostItemLast = 2;
constexpr uint32_t kCategoryVarselRam = 8;
constexpr uint8_t kItemCodePageFirst = 0x21;   // the settings pages whose items the host
constexpr uint8_t kItemCodePageSecond = 0x22;  // names by their item codes
constexpr int32_t kAllStgBlockSize = 128;

// The capture storage server and the media server take their rows but act on none of their
// commands: the request is taken and answered like every other (the bridge task always
// replies 0) and changes nothing.
int32_t no_command_served(uint8_t, uint8_t, uint16_t, uint32_t, uint8_t, uint8_t*) { return 0; }

// The host commands of the HDMI bridge and of EXTIF's panel output take the page as their
// category, the address as their code and the request's data byte as their argument, as the
// mode task's do.
int32_t hdmi_bridge_command(uint8_t, uint8_t page, uint16_t addr, uint32_t size, uint8_t data, uint8_t*) {
    HDMI_BRG_HostCmd(nullptr, page, addr, data, size);
    return 0;
}
int32_t extif_panel_out(uint8_t, uint8_t page, uint16_t addr, uint32_t size, uint8_t data, uint8_t*) {
    EXTIF_MODE_PanelOutEvent(nullptr, page, addr, size, data);
    return 0;
}

constexpr CmnVarselCallback kRecStorage = no_command_served;
constexpr CmnVarselCallback kMediaServer = no_command_served;
constexpr CmnVarselCallback kExtif = extif_panel_out;
constexpr CmnVarselCallback kExtifSecond = no_command_served;
constexpr CmnVarselCallback kHdmiBridge = hdmi_bridge_command;

// First match wins.
const CmnVarselRow s_varsel_table[CMN_VARSEL_ROWS] = {
    {0, 0x21, 0x8200, 0x820f, STG_VarselItemWrite},
    {0, 0x21, 0x82f0, 0x82ff, STG_VarselItemWrite},
    {0, 0x21, 0x8400, 0x841f, LEVEL_VarselSet},
    {0, 0x21, 0x8420, 0x845f, LEVEL_VarselCalib},
    {0, 0x22, 0x8000, 0x80ff, STG_VarselItemWrite},
    {0, 0x22, 0x8100, 0x81ff, STG_VarselItemWrite},
    {0, 0x22, 0x8300, 0x83ff, APP_VarselWriteFlashCB},
    {0, 0x26, 0x8000, 0x801f, APP_VarselCommandCB},
    {0, 0x26, 0x8030, 0x803f, kRecStorage},
    {0, 0x26, 0x8040, 0x805f, MODE_CTRL_VarselCb},
    {0, 0x26, 0x8060, 0x807f, evnt_mgr_VarselKeyCommand},
    {0, 0x26, 0x8090, 0x809f, kMediaServer},
    {0, 0x26, 0x80b0, 0x80bf, kExtif},
    {0, 0x26, 0x80c0, 0x80cf, CMN_SRV_VarselGetAllStgLog},
    {0, 0x26, 0x80d0, 0x80df, MEASURE_VarselCommandCB},
    {0, 0x26, 0x80f0, 0x80ff, STG_VarselReset},  // the settings store's second service
    {0, 0x26, 0x8100, 0x811f, APP_VarselWriteRamCB},
    {0, 0x26, 0x8200, 0x821f, APP_VarselWriteRamCB},
    {0, 0x26, 0x8140, 0x815f, MODE_CTRL_VarselAccyCb},
    {0, 0x26, 0x81a0, 0x81af, kHdmiBridge},
    {0, 0x26, 0x81b0, 0x81bf, kExtifSecond},    // its second service
    {0, 0x26, 0x81d0, 0x81ff, STG_VarselItemWrite},  // the settings store's third service
};

bool is_item_code_page(uint8_t page) { return page == kItemCodePageFirst || page == kItemCodePageSecond; }

// The host names its memory by category and offset: categories 0 to 2 the address 0x7000 +
// offset, category 8 an offset into the Varsel RAM area. On the settings pages 0x21 and 0x22
// the address of categories 0 to 2 is the item code itself: it is handed on as it is and never
// read through. Everywhere else the bytes [address, address + size) must lie inside one
// configuration area, whose mapping gives the memory the callback gets; null when they do not.
uint8_t* host_memory(uint8_t page, uint32_t category_id, uint32_t offset, uint32_t size) {
    int32_t id = CNF_ID_NUM;
    uint32_t physical = 0;
    if (category_id <= kCategoryHostItemLast) {
        if (offset > UINT32_MAX - kHostItemBase) return nullptr;
        physical = kHostItemBase + offset;
        if (is_item_code_page(page)) return reinterpret_cast<uint8_t*>(uintptr_t{physical});
        id = CMN_GetConfIdByPhysical(physical);
        if (id >= CNF_ID_NUM) return nullptr;
    } else if (category_id == kCategoryVarselRam) {
        id = CNF_HOST_VARSEL_RAM;
        CmnCnfData area{};
        CMN_GetConfData(id, &area);
        if (area.logical == nullptr || offset >= area.size) return nullptr;
        physical = area.physical + offset;
    } else {
        return nullptr;
    }
    uintptr_t logical = CMN_GetLogicalAddr(id, physical, "CMN_VarselCommand");
    if (!CMN_ConfRangeValid(id, logical, size)) return nullptr;
    return reinterpret_cast<uint8_t*>(logical);
}

}  // namespace

const CmnVarselRow* CMN_VarselTable() { return s_varsel_table; }

void CMN_VarselCommand(uint8_t sect, uint8_t page, uint16_t addr, uint32_t category_id, uint32_t offset,
                       uint32_t size, uint8_t data) {
    std::printf("uc_sect = %d, uc_page = 0x%x, us_addr = 0x%04x, ul_categoryId = %d, \n", sect, page, addr,
                static_cast<int>(category_id));
    std::printf("ul_offset = 0x%04x, ul_size = 0x%lx, uc_data = %d, \n", offset, static_cast<unsigned long>(size),
                data);
    const CmnVarselRow* row = nullptr;
    for (const CmnVarselRow& r : s_varsel_table) {
        if (r.sect == sect && r.page == page && r.first <= addr && addr <= r.last && r.callback != nullptr) {
            row = &r;
            break;
        }
    }
    if (row == nullptr) return;
    uint8_t* memory = host_memory(page, category_id, offset, size);
    if (memory == nullptr) return;
    std::printf("ram_addr = %p\n", static_cast<void*>(memory));
    row->callback(sect, page, addr, size, data, memory);
}

int32_t CMN_SRV_VarselGetAllStgLog(uint8_t, uint8_t, uint16_t, uint32_t, uint8_t, uint8_t*) {
    std::printf("\33[31m    %s IN\n\33[0m", "CMN_SRV_VarselGetAllStgLog");
    CMN_BlogAllStg();
    return 0;
}

// Block 1 starts with the clock (year high and low, month, day, hour, minute, second, set
// state; 0xff bytes when it cannot be read); every block then carries the next setting
// values after its number byte.
void CMN_BlogAllStg() {
    static uint8_t block[kAllStgBlockSize];
    std::memset(block, 0, sizeof block);
    uint8_t number = 1;
    block[0] = number;
    SysRtcDateTime now{};
    if (SYS_RTC_GetDateTime(&now) == 0) {
        block[1] = static_cast<uint8_t>(now.year >> 8);
        block[2] = static_cast<uint8_t>(now.year);
        block[3] = now.month;
        block[4] = now.day;
        block[5] = now.hour;
        block[6] = now.minute;
        block[7] = now.second;
        block[8] = now.set_state;
    } else {
        std::memset(block + 1, 0xff, 8);
    }
    int32_t position = 9;
    for (int32_t id = 0; id < STG_PARAM_ID_NUM; ++id) {
        uint8_t value = 0;
        if (STG_GetValue(0, id, &value) != 0) value = 0;
        block[position++] = value;
        if (position == kAllStgBlockSize || id == STG_PARAM_ID_NUM - 1) {
            CMN_BlogWrite(CMN_BLOG_ALLSTG, kAllStgBlockSize, block);
            number++;
            std::memset(block, 0, sizeof block);
            block[0] = number;
            position = 1;
        }
    }
}
