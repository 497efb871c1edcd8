// What the EXTIF core calls in the operation families, and their shared helpers.
#pragma once

#include <cstdint>

#include "app/extif/extif.h"
#include "app/extif/extif_conv.h"

constexpr int32_t EXTIF_MODULE = 73;  // the EXTIF module number in error reports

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
// The completion callback a client's record carries (in its head, for records that have
// one); null for a null record.
template <typename Record>
ExtifCallback extif_CallbackOf(const Record* record) {
    if (record == nullptr) return nullptr;
    if constexpr (requires { record->head.callback; }) {
        return record->head.callback;
    } else {
        return record->callback;
    }
}
// Sends a request out of a client's record with the callback the record carries: 10 for a
// null record (nothing is sent), else the core's result.
template <typename Record>
int32_t extif_family_Request(uint32_t layer, uint32_t cmd_id, Record* record) {
    if (record == nullptr) return EXTIF_ERR_NOT_SUPPORTED;
    return EXTIF_SendCommand(layer, cmd_id, record, extif_CallbackOf(record));
}
// The same for a request sent without a callback: the id's slot is emptied.
inline int32_t extif_family_RequestPlain(uint32_t layer, uint32_t cmd_id, void* record) {
    if (record == nullptr) return EXTIF_ERR_NOT_SUPPORTED;
    return EXTIF_SendCommand(layer, cmd_id, record, nullptr);
}
