// Device memory: mappings of physical ranges and register access.
//
// ioremap of a register range gives the simulated machine's register window (every access
// calls the device model); of RAM, the logical RAM address. readl/writel go through
// hw::rd32/wr32; byte and halfword accesses reach the model as such (hw::rd8/rd16).
#pragma once

#include "platform/klib/kernel.h"

void __iomem* ioremap(unsigned long phys, size_t size);
#define ioremap_nocache(phys, size) ioremap(phys, size)
#define ioremap_cached(phys, size) ioremap(phys, size)
void iounmap(volatile void __iomem* address);

// Claims of physical ranges (the kernel's I/O memory tree): null when the range overlaps
// one claimed already.
struct resource;
struct resource* request_mem_region(unsigned long start, unsigned long n, const char* name);
void release_mem_region(unsigned long start, unsigned long n);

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
