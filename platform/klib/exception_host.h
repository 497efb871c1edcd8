// The host side of the exception hook: what tests and tools use to play a processor
// exception and to drive the polled console. Not for driver code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/klib/exception.h"

namespace klib {

// A region of the machine's memory at a 32-bit address for the guarded probes, zeroed;
// its bytes (valid until clear_probe_regions). Regions must not overlap.
uint8_t* map_probe_region(u32 address, size_t size);
void clear_probe_regions();
void set_cp15(klib_cp15_reg reg, u32 value);
void set_module_records(const std::vector<klib_module_record>& records);
// The console's input lines, read one per console_read; what was written to it.
void console_input(const std::vector<std::string>& lines);
std::string console_output();
void console_clear();
// Takes an exception in `task` (null: a kernel thread without user space): calls the hook
// with (mode, regs). False when the hook is empty.
bool raise_exception(int mode, const pt_regs& regs, const klib_fault_task* task);

}  // namespace klib
