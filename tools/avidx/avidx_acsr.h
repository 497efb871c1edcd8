// The acsr command of avidx: the AV index accessor on a card image (avidx_acsr.cpp).
#pragma once

// The words after "acsr"; ends the process when the machine started (its status as the
// command's), else returns the status of a usage error or a missing image.
int avidx_acsr(int argc, char** argv);
