// Block I/O of the mass-storage function: its transfer buffers go to the unit's block
// device as the pages of one reused bio, past any cache. Only the drive controller thread
// transfers, one transfer at a time.
#include <algorithm>

#include "drivers/usbg/storage.h"
#include "platform/klib/blkdev.h"
#include "platform/klib/completion.h"
#include "platform/klib/slab.h"

namespace {

constexpr int kBdioPages = 16;
struct bio* s_bdio = nullptr;

int bdio_end_io(struct bio* bio, unsigned int bytes_done, int error) {
    (void)bytes_done;
    (void)error;
    if (bio->bi_size != 0) return 1;  // a partial completion: more follows
    complete(static_cast<struct completion*>(bio->bi_private));
    return 0;
}

int bdio_transfer(struct file* file, u8* buffer, u32 bytes, u64 offset, bool write) {
    if (bytes > STORAGE_CHUNK || bytes % 512 != 0 || reinterpret_cast<uintptr_t>(buffer) % 512 != 0) return -EINVAL;
    if (s_bdio == nullptr || file == nullptr || file->f_inode == nullptr || file->f_inode->i_bdev == nullptr) {
        STORAGE_FAIL(STF_BDIO);
        return -EIO;
    }
    struct bio* bio = s_bdio;
    struct completion done;
    init_completion(&done);
    bio->bi_next = nullptr;
    bio->bi_vcnt = 0;
    bio->bi_idx = 0;
    bio->bi_size = 0;
    bio->bi_flags = 1UL << BIO_UPTODATE;
    bio->bi_sector = offset / 512;
    bio->bi_bdev = file->f_inode->i_bdev;
    bio->bi_end_io = bdio_end_io;
    bio->bi_private = &done;
    u32 left = bytes;
    u8* at = buffer;
    while (left > 0) {
        unsigned in_page = static_cast<unsigned>(reinterpret_cast<uintptr_t>(at) % PAGE_SIZE);
        unsigned piece = std::min<unsigned>(left, unsigned(PAGE_SIZE) - in_page);
        struct page* pg = virt_to_page(at);
        if (pg == nullptr || bio_add_page(bio, pg, piece, in_page) < int(piece)) {
            STORAGE_FAIL(STF_BDIO);
            return -EFAULT;
        }
        if (write) pg->flags |= 1;  // dirty
        at += piece;
        left -= piece;
    }
    if (bytes == 0) return 0;
    submit_bio((write ? WRITE : READ) | (1 << BIO_RW_SYNC), bio);
    wait_for_completion(&done);
    if (!bio_flagged(bio, BIO_UPTODATE)) {
        STORAGE_FAIL(STF_BDIO);
        return -EIO;
    }
    return static_cast<int>(bytes);
}

}  // namespace

int bdio_init(void) {
    if (s_bdio != nullptr) return 0;
    s_bdio = bio_alloc(GFP_KERNEL, kBdioPages);
    return s_bdio != nullptr ? 0 : -ENOMEM;
}

void bdio_fin(void) {
    bio_put(s_bdio);
    s_bdio = nullptr;
}

int bdio_read(struct file* file, void* buffer, u32 bytes, u64 offset) {
    return bdio_transfer(file, static_cast<u8*>(buffer), bytes, offset, false);
}

int bdio_write(struct file* file, const void* buffer, u32 bytes, u64 offset) {
    return bdio_transfer(file, const_cast<u8*>(static_cast<const u8*>(buffer)), bytes, offset, true);
}
