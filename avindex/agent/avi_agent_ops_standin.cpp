// The operations of the agents and files that are not built yet: each answers the
// internal failure and touches none of its arguments.
#include "avindex/agent/avi_agent.h"

uint32_t avi_edit_SetPlayListContent(avi_AVIndexEditor*, const avi_DateTime*, uint32_t, const avi_ContentPosition*, const void*, uint32_t*) { return AVI_ERR_INTERNAL; }
