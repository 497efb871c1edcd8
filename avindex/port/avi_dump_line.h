// One line of a status dump on the AV-index monitor, for the dumps of the accessor, its
// manager, the agent and the repairer: formatted into a line of 64 bytes (a longer line is
// cut) and printed as it stands.
#pragma once

void avi_mon_DumpLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
