#include "ifo/hdavc/CMN/hdavc_ifo_if.h"

UInt32 hdAvcIfo_If::s_initCount = 0;

UInt32 hdAvcIfo_If::Init() {
    ++s_initCount;
    return 0;
}
