// The PTP camera functions: the responder's operation and event tables, the session, the
// storages of the two card slots and the datasets the host reads about them.
#pragma once

#include <cstdint>

#include "connect/ptp/ptp_api.h"

constexpr uint32_t PTP_DSC_STORAGES = 8;

// Storage number n is PTP storage 0x00010001 + 0x10000 * n.
constexpr uint32_t ptp_dsc_StorageId(uint32_t number) { return 0x00010001u + 0x10000u * number; }

struct ptp_dsc_handle {
    uint16_t format;  // 0x3801 for an image handle, else 0
    uint32_t storage;
    uint32_t folder;
    uint32_t file;
};
ptp_dsc_handle ptp_dsc_DecodeHandle(uint32_t handle);
uint32_t ptp_dsc_EncodeHandle(uint32_t storage, uint32_t folder, uint32_t file);

int32_t ptp_dsc_Start(void* context);  // 0; 2 for a null pointer; 13 when the responder fails
int32_t ptp_dsc_Stop();
void ptp_dsc_SetTopFolder(uint16_t folder);
void ptp_dsc_SelectDrive(uint32_t slot);
void ptp_dsc_ClearStorages();
bool ptp_dsc_Running();

extern const ptp_operation ptp_dsc_operations[];
extern const ptp_event_row ptp_dsc_events[];
