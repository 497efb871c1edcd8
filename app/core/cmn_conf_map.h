// The configuration areas by id, and where the memory-map block keeps each area's start and
// size words: the companion fills the block at boot (the simulated one from this table too)
// and the runtime maps each area from its words (cmn_conf.cpp).
#pragma once

#include <cstdint>

constexpr int32_t CNF_FRAME_BUFFER = 0;
constexpr int32_t CNF_HOST_CACHE_HEADER = 1;
constexpr int32_t CNF_CMN_APP_SETTING = 2;
constexpr int32_t CNF_AV_DATAFLOW = 3;
constexpr int32_t CNF_SIC = 4;
constexpr int32_t CNF_CMN_SYS_RL = 5;
constexpr int32_t CNF_HOST_VARSEL_RAM = 6;
constexpr int32_t CNF_HISTOGRAM_BUFFER = 7;
constexpr int32_t CNF_DD_COMM_DATA = 8;
constexpr int32_t CNF_ID_NUM = 9;

struct ExtifCnfDataRow {
    int32_t id;
    uint32_t start_word_phys;
    uint32_t size_word_phys;
};
inline constexpr ExtifCnfDataRow extif_cnfdatatable[CNF_ID_NUM] = {
    {CNF_FRAME_BUFFER, 0x100000e0, 0x100000e4},
    {CNF_HOST_CACHE_HEADER, 0x10000300, 0x10000304},
    {CNF_CMN_APP_SETTING, 0x10000310, 0x10000314},
    {CNF_AV_DATAFLOW, 0x100000d0, 0x100000d4},
    {CNF_SIC, 0x100000c8, 0x100000cc},
    {CNF_CMN_SYS_RL, 0x10000328, 0x1000032c},
    {CNF_HOST_VARSEL_RAM, 0x100002f0, 0x100002f4},
    {CNF_HISTOGRAM_BUFFER, 0x10000128, 0x1000012c},
    {CNF_DD_COMM_DATA, 0x10000250, 0x10000254},
};

// Bit 31 of a physical address exchanged with the companion (an area's start in a message).
constexpr uint32_t CMN_PHYS_FLAG = 0x80000000u;
