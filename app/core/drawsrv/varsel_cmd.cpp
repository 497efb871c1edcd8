#include "app/core/drawsrv/varsel_cmd.h"

#include <cstdio>
#include <cstring>

#include "app/core/app/app.h"
#include "app/core/cmn.h"
#include "app/evnt/measure/measure.h"
#include "app/evnt/evnt_mgr.h"
#include "app/stg/stg.h"
#include "app/sys/sys_level.h"
#include "app/sys/sys_rtc.h"

namespace {

constexpr uintptr_t kHostItemBase = 0x7000;  // memory address of categories 0, 1 and 2
constexpr uint32_t kCategoryVarselRam = 8;
constexpr int32_t kAllStgBlockSize = 128;

// First match wins. Rows of services not yet built have no callback, so a request for
// them is dropped as for an unknown range.
const CmnVarselRow s_varsel_table[] = {
    {0, 0x21, 0x8200, 0x820f, STG_VarselItemWrite},
    {0, 0x21, 0x82f0, 0x82ff, STG_VarselItemWrite},
    {0, 0x21, 0x8400, 0x841f, LEVEL_VarselSet},
    {0, 0x21, 0x8420, 0x845f, LEVEL_VarselCalib},
    {0, 0x22, 0x8000, 0x80ff, STG_VarselItemWrite},
    {0, 0x22, 0x8100, 0x81ff, STG_VarselItemWrite},
    {0, 0x22, 0x8300, 0x83ff, APP_VarselWriteFlashCB},
    {0, 0x26, 0x8000, 0x801f, APP_VarselCommandCB},
    {0, 0x26, 0x8030, 0x803f, nullptr},  // capture storage server
    {0, 0x26, 0x8040, 0x805f, nullptr},  // mode task
    {0, 0x26, 0x8060, 0x807f, evnt_mgr_VarselKeyCommand},
    {0, 0x26, 0x8090, 0x809f, nullptr},  // media play/record server
    {0, 0x26, 0x80b0, 0x80bf, nullptr},  // EXTIF
    {0, 0x26, 0x80c0, 0x80cf, CMN_SRV_VarselGetAllStgLog},
    {0, 0x26, 0x80d0, 0x80df, MEASURE_VarselCommandCB},
    {0, 0x26, 0x80f0, 0x80ff, STG_VarselReset},
    {0, 0x26, 0x8100, 0x811f, APP_VarselWriteRamCB},
    {0, 0x26, 0x8200, 0x821f, APP_VarselWriteRamCB},
    {0, 0x26, 0x8140, 0x815f, nullptr},  // mode task, accessory firmware check
    {0, 0x26, 0x81a0, 0x81af, nullptr},  // HDMI bridge host command
    {0, 0x26, 0x81b0, 0x81bf, nullptr},  // EXTIF, second service
    {0, 0x26, 0x81d0, 0x81ff, STG_VarselItemWrite},
};

}  // namespace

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
    uint8_t* memory = nullptr;
    if (category_id <= 2) {
        memory = reinterpret_cast<uint8_t*>(kHostItemBase + offset);
    } else if (category_id == kCategoryVarselRam) {
        CmnCnfData area{};
        CMN_GetConfData(CNF_HOST_VARSEL_RAM, &area);
        // The host names an offset; refuse one that leaves the Varsel RAM area.
        if (!CMN_ConfRangeValid(CNF_HOST_VARSEL_RAM, reinterpret_cast<uintptr_t>(area.logical) + offset, size)) return;
        memory = area.logical + offset;
    } else {
        return;
    }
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
