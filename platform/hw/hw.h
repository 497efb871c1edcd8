// The simulated machine's physical address space, as the product and the drivers see it.
//
// RAM: one sparse file under $CAMERA_ROOT covering the physical RAM range, mapped below
// 4 GiB (kMapBelow4G) so that logical addresses fit the 32-bit words of shared records;
// physical <-> logical is base arithmetic.
// Registers: pages owned by device models. A mapping of a register page yields a window
// address that faults when touched directly; rd32/wr32 on a window address call the model
// synchronously.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>

namespace hw {

// The mmap flag that asks for an address below 4 GiB, for mappings whose addresses shared
// records keep in 32 bits: x86-64's MAP_32BIT; in a 32-bit process every address is.
#if defined(MAP_32BIT)
inline constexpr int kMapBelow4G = MAP_32BIT;
#elif UINTPTR_MAX <= 0xFFFFFFFFu
inline constexpr int kMapBelow4G = 0;
#else
#error "this host has no way to map below 4 GiB"
#endif

// Physical RAM of the simulated machine: [kRamBase, kRamBase + kRamSize).
constexpr uint32_t kRamBase = 0x10000000;
constexpr uint32_t kRamSize = 0x20000000;  // 512 MiB, sparse

// Maps the RAM file ($CAMERA_ROOT/sim/ram.bin, emptied) once; later calls return the
// same mapping. Returns false when the host refuses the mapping.
bool ram_init();
// The same RAM in memory of this process alone (no file below the root: nothing else can
// read it, and a start neither empties nor writes back a file on the host's disk), for a
// short-lived tool whose RAM nobody looks at afterwards. Once per process, like ram_init;
// whichever comes first holds.
// Shared: pages of the host's shared memory, which a driver's mmap can show at a second
// address (the memory-map device's user mappings). Private: the process's own pages, in
// 4 KiB pages (nothing can map them a second time, so only a tool whose machine never maps
// RAM through a device takes it); a machine's buffers of tens of MiB get theirs at once
// through ram_prefault. Not 2 MiB pages: on a virtualised host that gives free memory
// back, a 2 MiB page is often memory given back, and its first touch a round of faults
// below the guest (32 MiB had in 2 MiB pages took 4-5 ms, or 95-200 ms in about one run of
// three; in 4 KiB pages 11-14 ms every time).
enum class RamPages { Shared, Private };
bool ram_init_in_memory(RamPages pages = RamPages::Shared);
bool ram_ready();
// Logical address of a physical RAM range, or null when [phys, phys+length) is not
// wholly RAM.
void* ram_ptr(uint32_t phys, size_t length = 1);
// Device models that write RAM by DMA report the bytes they wrote here; the kernel layer
// watches them to know which bytes of a page a device wrote (a page pinned for a device to
// write gives back only those). One watcher; null stops the watch; gives the one before.
using RamWriteWatcher = void (*)(uint32_t phys, size_t length);
RamWriteWatcher set_ram_write_watcher(RamWriteWatcher watcher);
void ram_written(uint32_t phys, size_t length);
// Maps the pages of a physical RAM range a second time, at `at` (page-aligned, a range of
// the process's own that it replaces), so both addresses show the same bytes; false when the
// range is not wholly RAM, not on a page, or the RAM is not shared (ram_init_in_memory's
// Private pages).
bool ram_map_at(void* at, uint32_t phys, size_t length);
// A page-aligned range of inaccessible host address space below 4 GiB, for a device's user
// mapping that a driver then fills (MAP_FIXED inside it is the caller's): taken from a
// reserve made beside the RAM at its start, so that there is room below 4 GiB even where the
// host's window for it is small (valgrind's), else from the host. MAP_FAILED when none.
void* reserve_below_4gib(size_t span);
// Physical address of a logical RAM address; 0 when it is not in RAM.
uint32_t ram_phys(const void* logical);
// Sets a physical RAM range to zero; false when it is not wholly RAM. Whole pages go back
// to the host as holes of the RAM file (a range that was never written costs nothing and
// stays unresident); only the partial pages at its ends are written.
bool ram_zero(uint32_t phys, size_t length);
// Gives a physical RAM range its host pages now, on a host thread of its own that virtual
// time does not follow, while the machine goes on (nothing waits for it, and the contents
// stay as they are): the machine's first writes there then find their pages. On a
// virtualised host a first write into fresh memory costs a fault and the clearing of the
// page, and the multiplexer's first pass through a recording's buffers was a third of the
// recording's processor time. Nothing when the range is not wholly RAM or the host cannot.
void ram_prefault(uint32_t phys, size_t length);

// A device model behind a register range. Called in the accessing thread.
class RegisterModel {
public:
    virtual ~RegisterModel();
    virtual uint32_t read32(uint32_t offset) = 0;
    virtual void write32(uint32_t offset, uint32_t value) = 0;
    // Narrow accesses at their own offset. The defaults read-modify-write the aligned
    // word; a model whose registers are narrower than a word overrides them, so an access
    // touches only its own register.
    virtual uint16_t read16(uint32_t offset);
    virtual void write16(uint32_t offset, uint16_t value);
    virtual uint8_t read8(uint32_t offset);
    virtual void write8(uint32_t offset, uint8_t value);
};

// Places a model at [phys, phys + size); size a multiple of 4 KiB.
void map_registers(uint32_t phys, uint32_t size, RegisterModel* model);
void unmap_registers(uint32_t phys);
bool is_register(uint32_t phys);

// A logical window over a physical register range (what mmap of /dev/mem and ioremap
// return); null when no model covers the range.
volatile void* register_window(uint32_t phys, size_t length);

// Register access by window address or by physical address. Reads of unmapped
// registers give 0; writes to them are dropped (said once on standard error).
uint32_t rd32(const volatile void* address);
void wr32(volatile void* address, uint32_t value);
uint32_t phys_rd32(uint32_t phys);
void phys_wr32(uint32_t phys, uint32_t value);
// 16-bit (halfword-aligned) and 8-bit accesses.
uint16_t rd16(const volatile void* address);
void wr16(volatile void* address, uint16_t value);
uint8_t rd8(const volatile void* address);
void wr8(volatile void* address, uint8_t value);
uint16_t phys_rd16(uint32_t phys);
void phys_wr16(uint32_t phys, uint16_t value);
uint8_t phys_rd8(uint32_t phys);
void phys_wr8(uint32_t phys, uint8_t value);

}  // namespace hw
