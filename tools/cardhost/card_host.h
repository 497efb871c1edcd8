// The machine of a host tool that works on a card image: a simulated machine of the tool's
// own below a temporary root (virtual time with CAMERA_TIME=virtual), the image in its VX
// slot, Fsys started and a mounted DFS client of the card.
#pragma once

#include <functional>
#include <string>

#include "mpr/dfs/dfs_if.h"

namespace cardhost {

// Sets the machine up for `tool` (the prefix of its messages) with the card image `image`
// (absolute) in its slot and Fsys and the DFS package started; `inserted` runs once the card
// is in its slot (to arm a card fault, say). False after a message on standard error (the
// caller then ends with finish(1)).
bool machine(const char* tool, const std::string& image, const std::function<void()>& inserted = {});
// The same with the internal flash kept in the host file `flashImage` (absolute; made when
// it is not there, or not the chip's size) in place of a fresh one of the temporary root.
bool machine(const char* tool, const std::string& image, const std::string& flashImage,
             const std::function<void()>& inserted = {});

// The machine with a mounted DFS client of the card; the client, or null after a message on
// standard error.
dfs_If* start(const char* tool, const std::string& image, const std::function<void()>& inserted = {});

// The internal flash's storage driver (corehub2_drv) with the flash backup service's
// partition, as the camera's start loads it: the boot loader's tables left for it, the table
// written on a fresh chip and the driver loaded again to read it. False when the driver does
// not load.
bool flash_driver();

// Flushes the output, removes the temporary root and ends the process (the machine's threads
// are still running: no static destructors).
[[noreturn]] void finish(int status);

}  // namespace cardhost
