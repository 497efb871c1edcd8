// The edit command of avidx: the AV index editor on a card image (avidx_edit.cpp).
#pragma once

// The words after "edit"; ends the process when the machine started (its status as the
// command's), else returns the status of a usage error or a missing image.
int avidx_edit(int argc, char** argv);
