// The dsc command of avidx: the still-camera AV-index API on a card image (avidx_dsc.cpp).
#pragma once

// The words after "dsc"; ends the process when the machine started (its status as the
// command's), else returns the status of a usage error or a missing image.
int avidx_dsc(int argc, char** argv);
