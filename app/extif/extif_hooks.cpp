// Stand-ins for the operation families and the key-scan handler: nothing to initialise,
// no settings request can be pending, and the key-scan state is empty.
#include "app/extif/extif_hooks.h"

#include <cstdio>

#include "app/extif/extif.h"

void extif_family_Init() {}
void extif_haif_Init() {}
int32_t extif_stg_Complete(uint8_t) { return EXTIF_ERR_NOT_SUPPORTED; }

void extif_haif_PrintKeyLog(int32_t) {}
void extif_haif_PrintScanMap() {}
void extif_haif_PrintFaceData() {}
void extif_haif_PrintThermalData() {}
void extif_haif_PrintCcAveBv() {}
