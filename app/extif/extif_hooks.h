// Entry points the EXTIF core calls in the parts of the layer that build on it: the
// operation families and the key-scan handler. Until those parts exist, extif_hooks.cpp
// holds stand-ins with the same signatures.
#pragma once

#include <cstdint>

// Initialises the operation families (drawing, mode, recording, settings, debug ring) and
// registers their responders; called by EXTIF_Init after the callback table is cleared.
void extif_family_Init();
// Initialises the key-scan state; called by EXTIF_Init after the traffic state is cleared.
void extif_haif_Init();
// Hands a settings completion's error code to the settings request pending in the
// settings family, which then is no longer pending; EXTIF result code.
int32_t extif_stg_Complete(uint8_t error_code);

// Diagnostic dumps of the key-scan state, for the EXTIF debug menu (standard output).
// Key history of one kind: 0 normal switches, 1 cursor keys, 2 switch keys, 3 capture
// keys, 4 remote control (the menu refuses other kinds).
void extif_haif_PrintKeyLog(int32_t kind);
void extif_haif_PrintScanMap();
void extif_haif_PrintFaceData();
void extif_haif_PrintThermalData();
void extif_haif_PrintCcAveBv();
