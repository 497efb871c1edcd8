// The Varsel command handler: a memory-access request of the service host process, run
// by the camera module that owns the requested section, page and address range.
#pragma once

#include <cstdint>

// Callback of a table row: (section, page, address, size, data, memory address).
using CmnVarselCallback = int32_t (*)(uint8_t sect, uint8_t page, uint16_t addr, uint32_t size, uint8_t data,
                                      uint8_t* memory);

struct CmnVarselRow {
    uint8_t sect;
    uint8_t page;
    uint16_t first;
    uint16_t last;
    CmnVarselCallback callback;
};

// The owners' table: 22 rows, first match wins.
constexpr uint32_t CMN_VARSEL_ROWS = 22;
const CmnVarselRow* CMN_VarselTable();

// Runs the callback of the first row that covers (section, page, address) with the memory
// the host names: categories 0 to 2 the physical address 0x7000 + offset, category 8 the
// offset into the Varsel RAM area; the memory of [address, address + size) must lie in one
// configuration area, else (and for any other category) nothing runs. On the settings pages
// 0x21 and 0x22, categories 0 to 2 name an item code (0x7000 + offset), which the callback
// gets as its memory address unchanged.
void CMN_VarselCommand(uint8_t sect, uint8_t page, uint16_t addr, uint32_t category_id, uint32_t offset,
                       uint32_t size, uint8_t data);
int32_t CMN_SRV_VarselGetAllStgLog(uint8_t sect, uint8_t page, uint16_t addr, uint32_t size, uint8_t data,
                                   uint8_t* memory);

// The all-settings log: three records of 128 bytes on "/dev/blog_allstg" holding the clock
// and the 292 setting values. Its one writer is the Varsel service command above.
void CMN_BlogAllStg();
