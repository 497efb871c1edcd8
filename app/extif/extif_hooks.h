// Entry points the EXTIF core calls in the operation families. Until the families exist,
// extif_hooks.cpp holds stand-ins with the same signatures. The key-scan handler's are in
// app/extif/extif_haif.h.
#pragma once

#include <cstdint>

// Initialises the operation families (drawing, mode, recording, settings, debug ring) and
// registers their responders; called by EXTIF_Init after the callback table is cleared.
void extif_family_Init();
// Hands a settings completion's error code to the settings request pending in the
// settings family, which then is no longer pending; EXTIF result code.
int32_t extif_stg_Complete(uint8_t error_code);

