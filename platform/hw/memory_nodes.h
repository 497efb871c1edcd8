// "/dev/mem" and "/dev/stream": mappings of physical memory by offset. "/dev/mem" maps RAM
// and register pages (register pages as windows for hw::rd32/wr32); "/dev/stream" (the media
// core's shared stream memory) maps RAM only. Reads and writes at the file offset reach RAM
// too. ("/dev/mmap", the memory-map device, is corehub_drv's.)
#pragma once

namespace hw {

void install_memory_nodes();

}  // namespace hw
