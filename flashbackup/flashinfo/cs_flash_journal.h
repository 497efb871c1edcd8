// The flash-info accessor's calls that the AV index accessor makes on the journal of its
// medium, as a table of pointers. The AV index sits below the flash backup and never links it:
// whoever makes a flash-info accessor and attaches it to an AV index accessor hands over this
// table with it (CS_FlashAcsr::JournalOps() in cs_flash_acsr.h). Each member takes the
// attached accessor first and answers as the CS_FlashAcsr method of the same name.
#pragma once

#include <cstdint>

#include "flashbackup/flashinfo/cs_flash_records.h"

struct CsFlashJournalOps {
    uint32_t (*clear_difference_dubbing_info_cache)(void* acsr, uint32_t slot, uint32_t type);
    uint32_t (*get_difference_dubbing_info_cache)(void* acsr, uint32_t slot, DifferenceDubbingInfo* info);
    uint32_t (*update_difference_dubbing_info_cache)(void* acsr, uint32_t slot, const DifferenceDubbingInfo* info);
    uint32_t (*get_av_index_file_info)(void* acsr, AviFileInfo* info);
    uint32_t (*get_av_index_file_update_info)(void* acsr, uint8_t* updatingOrg, uint8_t* updatingBck);
    uint32_t (*get_salvage_info)(void* acsr, uint32_t* salvageInfo, uint32_t* markType);
    uint32_t (*update_av_index_file_mod_time_info_cache)(void* acsr, const AviFileModTimeInfo* info);
    uint32_t (*get_unmount_restore_info)(void* acsr, uint8_t* initialised, AviFileModTimeInfo* times,
                                         uint32_t* value1, uint32_t* value2);
    uint32_t (*get_grec_info_cache)(void* acsr, uint8_t* hasInfo, GRecInfo* info);
    uint32_t (*get_grec_info)(void* acsr, uint8_t* hasInfo, GRecInfo* info);
    uint32_t (*update_grec_info_cache)(void* acsr, const GRecInfo* info);
};
