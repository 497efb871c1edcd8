// Memory-map device: any physical range mapped into user space page by page.
#include "drivers/corehub/smap.h"

#include "platform/klib/miscdevice.h"
#include "platform/klib/module.h"

// One value for every user: each successful mapping overwrites it.
static u32 smap_offset;

int mmap_mmap(struct file* file, struct vm_area_struct* area) {
    u64 phys;
    u64 start;

    if (file == NULL || area == NULL || area->vm_end <= area->vm_start) return -EINVAL;
    phys = (u64)area->vm_pgoff << PAGE_SHIFT;
    if (phys > 0xFFFFFFFFULL) return -EINVAL;
    if ((file->f_flags & O_SYNC) || phys >= klib_high_memory_phys()) {
        area->vm_page_prot = pgprot_noncached(area->vm_page_prot);
    }
    if (remap_pfn_range(area, area->vm_start, area->vm_pgoff, area->vm_end - area->vm_start, area->vm_page_prot)) {
        return -EINVAL;
    }
    // Ordinary memory again for page pinning and core dumps.
    area->vm_flags &= ~(VM_IO | VM_PFNMAP);
    start = area->vm_start;
    smap_offset = (u32)(start > phys ? start - phys : phys - start);
    file->private_data = &smap_offset;
    return 0;
}

static int mmap_ioctl(struct inode* inode, struct file* file, unsigned int cmd, unsigned long arg) {
    (void)inode;
    if (cmd != SMAP_IOC_OFFSET) return -EINVAL;
    // A file that has made no mapping has no offset to tell.
    if (file->private_data == NULL) return -EINVAL;
    if (copy_to_user((void __user*)arg, file->private_data, sizeof smap_offset)) return -EFAULT;
    return 0;
}

static int mmap_open(struct inode* inode, struct file* file) {
    (void)inode;
    (void)file;
    return 0;
}

static int mmap_release(struct inode* inode, struct file* file) {
    (void)inode;
    (void)file;
    return 0;
}

static const struct file_operations mmap_fops = {
    THIS_MODULE, NULL, NULL, NULL, NULL, mmap_ioctl, NULL, mmap_open, mmap_release, mmap_mmap,
};

static struct qirumisc_dev mmap_misc = {QIRUMISC_CHAR, SMAP_MINOR, "smap", &mmap_fops, NULL};

int mmap_init(void) { return qirumisc_register(&mmap_misc); }

void mmap_exit(void) { qirumisc_deregister(&mmap_misc); }
