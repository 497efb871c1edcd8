// The agents and files, until they are built: every operation answers the internal
// failure.
#include "avindex/agent/avi_agent.h"

uint32_t avi_edit_DumpAVIndexEditor(avi_AVIndexEditor*) { return AVI_ERR_INTERNAL; }
