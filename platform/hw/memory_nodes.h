// "/dev/mem" and "/dev/mmap": mappings of physical memory by offset. "/dev/mem" maps RAM
// and register pages (register pages as windows for hw::rd32/wr32); "/dev/mmap" maps RAM
// only. Reads and writes at the file offset reach RAM too.
#pragma once

namespace hw {

void install_memory_nodes();

}  // namespace hw
