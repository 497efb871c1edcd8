// Stand-ins for the operation families: nothing to initialise and no settings request
// can be pending.
#include "app/extif/extif_hooks.h"

#include <cstdio>

#include "app/extif/extif.h"

void extif_family_Init() {}
int32_t extif_stg_Complete(uint8_t) { return EXTIF_ERR_NOT_SUPPORTED; }
