// Device memory: mappings of physical ranges and register access.
//
// ioremap of a register range gives the simulated machine's register window (every access
// calls the device model); of RAM, the logical RAM address. readl/writel go through
// hw::rd32/wr32. Byte and halfword accesses read-modify-write the aligned word.
#pragma once

#include "platform/klib/kernel.h"

void __iomem* ioremap(unsigned long phys, size_t size);
#define ioremap_nocache(phys, size) ioremap(phys, size)
void iounmap(volatile void __iomem* address);

// The platform's fixed I/O mapping of a physical register address (virtual = phys +
// 0x80000000 on the target); null when no device model is there.
void __iomem* klib_io_address(unsigned long phys);
#define IO_ADDRESS(phys) klib_io_address(phys)

u32 readl(const volatile void __iomem* address);
void writel(u32 value, volatile void __iomem* address);
u16 readw(const volatile void __iomem* address);
void writew(u16 value, volatile void __iomem* address);
u8 readb(const volatile void __iomem* address);
void writeb(u8 value, volatile void __iomem* address);
void memcpy_fromio(void* to, const volatile void __iomem* from, size_t count);
void memcpy_toio(volatile void __iomem* to, const void* from, size_t count);
void memset_io(volatile void __iomem* to, int value, size_t count);
