// What the EXTIF core calls in the operation families, and their shared helpers.
#pragma once

#include <cstdint>

#include "app/extif/extif.h"
#include "app/extif/extif_conv.h"

// Initialises the operation families (drawing, mode, recording, settings, system, debug
// ring) and registers their responders; called by EXTIF_Init after the callback table is
// cleared.
void extif_family_Init();
void extif_draw_Init();
void extif_mode_Init();
void extif_rec_Init();
void extif_sys_Init();
// Hands a settings completion's error code to the settings request pending in the
// settings family, which then is no longer pending; EXTIF result code.
int32_t extif_stg_Complete(uint8_t error_code);

// Reports a failed send to the error-report hook (module 73).
void extif_family_Report(int32_t result, int32_t line);
// The callback of a record's head; null for a null record.
inline ExtifCallback extif_HeadCallback(const ExtifReqHead* record) {
    return record != nullptr ? record->callback : nullptr;
}
// Sends a request whose callback is kept outside the callback table (one-shot responders):
// the layer's and the IPCM check (results ignored), then the IPCM dispatch.
int32_t extif_family_SendOneShot(uint32_t layer, uint32_t cmd_id, void* data);
