// Pages, DMA-capable memory, DMA mappings and pinned user pages.
//
// Kernel memory that a device reaches by DMA lives in the simulated RAM (the kernel's DMA
// zone), so a device model resolves every bus address it is given: kmalloc with GFP_DMA,
// alloc_page and the pages of block requests come from there. A bus address is the
// physical address of the simulated RAM. Caches are coherent here: the maintenance calls
// do nothing.
//
// Pinned user pages: the caller's memory is ordinary host memory, so get_user_pages gives
// pages of the DMA zone holding a copy of each user page; releasing a page pinned for
// writing copies it back, so the user sees the device's writes once the driver unpins.
#pragma once

#include "platform/klib/kernel.h"
#include "platform/klib/wait.h"

#define GFP_DMA 0x01u
#define PAGE_SHIFT 12
#ifndef PAGE_SIZE
#define PAGE_SIZE 4096UL
#endif
#define PAGE_MASK (~(PAGE_SIZE - 1))

typedef u32 dma_addr_t;
#define DMA_MAPPING_ERROR ((dma_addr_t)0)

struct page {
    void* virtual_address;  // in the DMA zone
    void __user* user;      // pinned user page it shadows, else null
    int writable;           // pinned for writing: copied back at release
    int count;
    unsigned long flags;    // bit 0: dirty
    void* pristine;         // pinned for writing: the user page as pinned (its release gives
                            // back only the bytes changed here), else null
    unsigned written_begin; // pinned for writing: the bytes [begin, end) of the page a device
    unsigned written_end;   // wrote by DMA (empty when begin >= end); its changed bytes go
                            // back as one run
};

// The DMA zone's first physical address and size (simulated RAM).
#define KLIB_DMA_ZONE_PHYS 0x1A000000u
#define KLIB_DMA_ZONE_SIZE 0x02000000u

struct page* alloc_page(gfp_t flags);
void __free_page(struct page* page);
void* page_address(const struct page* page);
struct page* virt_to_page(const void* address);  // DMA zone addresses only, else null
static inline void* kmap(struct page* page) { return page_address(page); }
static inline void kunmap(struct page* page) { (void)page; }
static inline void* kmap_atomic(struct page* page, int type) { (void)type; return page_address(page); }
static inline void kunmap_atomic(void* address, int type) { (void)address; (void)type; }
#define KM_USER0 0
#define KM_IRQ0 1

// Physical (bus) address of kernel memory in the simulated RAM; 0 elsewhere.
u32 virt_to_phys(const volatile void* address);
void* phys_to_virt(u32 phys);
#define __pa(x) virt_to_phys(x)
#define __va(x) phys_to_virt(x)
#define virt_to_bus(x) virt_to_phys(x)

enum dma_data_direction { DMA_BIDIRECTIONAL = 0, DMA_TO_DEVICE = 1, DMA_FROM_DEVICE = 2, DMA_NONE = 3 };
struct device;
// DMA_MAPPING_ERROR for memory outside the simulated RAM.
dma_addr_t dma_map_single(struct device* dev, void* address, size_t size, enum dma_data_direction dir);
void dma_unmap_single(struct device* dev, dma_addr_t handle, size_t size, enum dma_data_direction dir);
static inline int dma_mapping_error(dma_addr_t handle) { return handle == DMA_MAPPING_ERROR; }
void* dma_alloc_coherent(struct device* dev, size_t size, dma_addr_t* handle, gfp_t flags);
void dma_free_coherent(struct device* dev, size_t size, void* address, dma_addr_t handle);
static inline void dma_cache_maint(const void* start, size_t size, int direction) {
    (void)start; (void)size; (void)direction;
}
static inline void flush_dcache_page(struct page* page) { (void)page; }
static inline void dmac_clean_range(const void* start, const void* end) { (void)start; (void)end; }
static inline void dmac_flush_range(const void* start, const void* end) { (void)start; (void)end; }

// ---- scatter lists -------------------------------------------------------------------------

struct scatterlist {
    struct page* page;
    unsigned int offset;
    dma_addr_t dma_address;
    unsigned int length;
};
#define sg_dma_address(sg) ((sg)->dma_address)
#define sg_dma_len(sg) ((sg)->length)
void sg_set_buf(struct scatterlist* sg, const void* buffer, unsigned int length);
// Fills each entry's bus address; returns the entries mapped (0: a page outside RAM).
int dma_map_sg(struct device* dev, struct scatterlist* sg, int nents, enum dma_data_direction dir);
static inline void dma_unmap_sg(struct device* dev, struct scatterlist* sg, int nents, enum dma_data_direction dir) {
    (void)dev; (void)sg; (void)nents; (void)dir;
}
static inline void dma_sync_sg_for_device(struct device* dev, struct scatterlist* sg, int nents,
                                          enum dma_data_direction dir) {
    (void)dev; (void)sg; (void)nents; (void)dir;
}

// ---- user pages ------------------------------------------------------------------------------

struct rw_semaphore {
    struct semaphore sem;
};
void init_rwsem(struct rw_semaphore* sem);
void down_read(struct rw_semaphore* sem);
void up_read(struct rw_semaphore* sem);
void down_write(struct rw_semaphore* sem);
void up_write(struct rw_semaphore* sem);

struct mm_struct {
    struct rw_semaphore mmap_sem;
};
struct task_struct;
struct file;

// ---- mappings of device files ------------------------------------------------------------------

typedef struct {
    u32 pgprot;
} pgprot_t;
#define L_PTE_CACHEABLE 0x008u
#define L_PTE_BUFFERABLE 0x004u
static inline pgprot_t pgprot_noncached(pgprot_t prot) {
    return pgprot_t{prot.pgprot & ~(L_PTE_CACHEABLE | L_PTE_BUFFERABLE)};
}

#define VM_IO 0x00004000UL
#define VM_PFNMAP 0x00000400UL
#define VM_RESERVED 0x00080000UL

struct vm_area_struct {
    unsigned long vm_start;  // user virtual range [vm_start, vm_end)
    unsigned long vm_end;
    unsigned long vm_pgoff;  // page offset in the file: for a memory node, the physical page
    unsigned long vm_flags;
    pgprot_t vm_page_prot;
    struct file* vm_file;
};

// The physical address of the end of the kernel's directly mapped memory (the end of the
// DMA zone here): memory above it is not the kernel's and is mapped uncached.
u32 klib_high_memory_phys(void);
// Maps [addr, addr + size) of the area onto the physical page frames from `pfn`: 0, or
// -EAGAIN when the physical range is neither RAM nor a device window. Marks the area VM_IO
// and VM_PFNMAP.
int remap_pfn_range(struct vm_area_struct* vma, unsigned long addr, unsigned long pfn, unsigned long size,
                    pgprot_t prot);
// The one address space of the machine's user processes.
struct mm_struct* klib_current_mm(void);

// Pins `nr_pages` user pages from the page holding `start`; returns the number pinned
// (fewer when the range leaves mapped memory) or a negative errno. mmap_sem held.
int get_user_pages(struct task_struct* tsk, struct mm_struct* mm, unsigned long start, int nr_pages, int write,
                   int force, struct page** pages, struct vm_area_struct** vmas);
void page_cache_release(struct page* page);
#define put_page(p) page_cache_release(p)
static inline void SetPageDirty(struct page* page) { page->flags |= 1UL; }
static inline int set_page_dirty_lock(struct page* page) { SetPageDirty(page); return 0; }
