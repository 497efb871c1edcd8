// Block devices (disks, request queues, the platform's partition table, block nodes) and
// character device regions.
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/klib/blkdev.h"
#include "platform/klib/cdev.h"
#include "platform/klib/internal.h"
#include "platform/klib/slab.h"
#include "platform/klib/wait.h"
#include "platform/posix/posix.h"
#include "platform/sys/sys.h"

namespace {

constexpr unsigned kSector = 512;
constexpr int kMaxPartitions = 32;
// A node read or write becomes requests as large as the queue takes, at most this many
// sectors each.
constexpr unsigned kChunkSectors = 1024;

sys::Mutex g_block_mutex;  // the registries below; never held while a driver runs

std::map<unsigned int, std::string>& blkdev_majors() {
    static auto* m = new std::map<unsigned int, std::string>();
    return *m;
}

// ---- the platform's device directory -----------------------------------------------------------

// Disks by base name: "<base><index>" appears as "<prefix><letter of index><partition>".
struct DiskNodeName {
    const char* base;
    const char* prefix;
};
const DiskNodeName kDiskNodeNames[] = {
    {"nflash", "/dev/nflash"},
};

// Character majors whose minors the platform names: "<prefix><minor>".
struct CharNodeName {
    unsigned int major;
    const char* prefix;
};
const CharNodeName kCharNodeNames[] = {
    {241, "/dev/cnflasha"},
};

// Disks the platform's misc service names outright: "<node>" for the whole disk,
// "<node><N>" for partition N.
struct NamedDisk {
    const char* disk_name;
    const char* node;
};
const NamedDisk kNamedDisks[] = {
    {"vx-driver", "/dev/vx"},
};

std::string disk_node_path(const gendisk* disk, int partition) {
    std::string name = disk->disk_name;
    for (const NamedDisk& entry : kNamedDisks)
        if (name == entry.disk_name) return std::string(entry.node) + (partition != 0 ? std::to_string(partition) : "");
    for (const DiskNodeName& entry : kDiskNodeNames) {
        std::string base = entry.base;
        if (name.size() != base.size() + 1 || name.compare(0, base.size(), base) != 0) continue;
        char index = name.back();
        if (index < '0' || index > '9') continue;
        return std::string(entry.prefix) + char('a' + (index - '0')) + std::to_string(partition);
    }
    return std::string("/dev/") + name + (partition != 0 ? std::to_string(partition) : "");
}

// ---- disks ------------------------------------------------------------------------------------------

struct Partition {
    bool present = false;
    sector_t start = 0;
    sector_t sectors = 0;
};

class BlockNode;

// The layer's record of an added disk; kept after del_gendisk while files may hold it.
struct DiskRec {
    gendisk* disk = nullptr;
    bool live = false;
    Partition parts[kMaxPartitions];
    block_device bdevs[kMaxPartitions];
    std::vector<std::string> paths;
    std::vector<BlockNode*> nodes;
};

std::vector<DiskRec*>& retired_disks() {
    static auto* v = new std::vector<DiskRec*>();
    return *v;
}

struct Completion {
    bool done = false;
    wait_queue_head_t wq;
};

// Pages for `count` sectors of a request, in the DMA zone.
bool alloc_pages_for(unsigned count, std::vector<page*>* pages) {
    for (unsigned off = 0; off < count * kSector; off += PAGE_SIZE) {
        page* pg = alloc_page(GFP_KERNEL);
        if (pg == nullptr) {
            for (page* p : *pages) __free_page(p);
            pages->clear();
            return false;
        }
        pages->push_back(pg);
    }
    return true;
}

void free_pages(std::vector<page*>* pages) {
    for (page* p : *pages) __free_page(p);
    pages->clear();
}

// One file-system request over `count` sectors at `sector` with the data in `pages`;
// waits until the driver has completed it. 0 or -EIO.
int run_request(gendisk* disk, bool write, sector_t sector, unsigned count, const std::vector<page*>& pages) {
    request_queue* q = disk->queue;
    if (q == nullptr || q->request_fn == nullptr) return -ENXIO;
    unsigned bytes = count * kSector;
    std::vector<bio_vec> vecs;
    for (size_t i = 0; i < pages.size(); ++i) {
        vecs.push_back(bio_vec{pages[i], std::min<unsigned>(PAGE_SIZE, bytes - unsigned(i) * PAGE_SIZE), 0});
    }
    bio b{};
    b.bi_sector = sector;
    b.bi_vcnt = static_cast<unsigned short>(vecs.size());
    b.bi_size = bytes;
    b.bi_io_vec = vecs.data();
    Completion done;
    init_waitqueue_head(&done.wq);
    request rq{};
    INIT_LIST_HEAD(&rq.queuelist);
    rq.cmd_flags = REQ_CMD | (write ? REQ_RW : 0u);
    rq.q = q;
    rq.rq_disk = disk;
    rq.sector = sector;
    rq.nr_sectors = count;
    rq.bio = &b;
    rq.current_nr_sectors = vecs[0].bv_len / kSector;
    rq.buffer = static_cast<char*>(page_address(vecs[0].bv_page));
    rq.end_io_data = &done;
    spin_lock_irq(q->queue_lock);
    list_add_tail(&rq.queuelist, &q->queue_head);
    q->request_fn(q);
    spin_unlock_irq(q->queue_lock);
    wait_event(done.wq, done.done);
    return rq.errors != 0 ? -EIO : 0;
}

// Reads the platform's partition table from sector 0 (the same layout the storage
// manager keeps): signature "8246", version "1.00", at most 30 entries of 16 bytes from
// byte 32; entry j (valid bit set) is partition j + 1.
void scan_partitions(DiskRec* rec) {
    gendisk* disk = rec->disk;
    for (int p = 1; p < kMaxPartitions; ++p) rec->parts[p] = Partition{};
    rec->parts[0] = Partition{true, 0, disk->capacity};
    if (disk->minors <= 1 || disk->capacity == 0) return;
    std::vector<page*> pages;
    if (!alloc_pages_for(1, &pages)) return;
    if (run_request(disk, false, 0, 1, pages) == 0) {
        const u8* s = static_cast<const u8*>(page_address(pages[0]));
        auto word = [s](unsigned at) {
            return u32(s[at]) | u32(s[at + 1]) << 8 | u32(s[at + 2]) << 16 | u32(s[at + 3]) << 24;
        };
        u32 n = word(8);
        if (word(0) == 0x36343238u && word(4) == 0x30302E31u && n <= 30) {
            for (u32 j = 0; j < n && int(j + 1) < std::min(disk->minors, kMaxPartitions); ++j) {
                unsigned at = 32 + 16 * j;
                u32 start = word(at);
                u32 length = word(at + 4);
                if ((s[at + 12] & 1) == 0 || length == 0 || start % kSector != 0 || length % kSector != 0) continue;
                sector_t first = start / kSector;
                sector_t count = length / kSector;
                if (first >= disk->capacity || count > disk->capacity || first + count > disk->capacity) continue;
                rec->parts[j + 1] = Partition{true, first, count};
            }
        }
    }
    free_pages(&pages);
}

void fill_bdev(DiskRec* rec, int p) {
    block_device& b = rec->bdevs[p];
    b.bd_disk = rec->disk;
    b.bd_part_no = static_cast<unsigned int>(p);
    b.bd_start = rec->parts[p].start;
    b.bd_sectors = rec->parts[p].sectors;
}

// ---- block node files --------------------------------------------------------------------------------

class BlockFile : public posix::File {
public:
    BlockFile(DiskRec* rec, int part, int flags) : rec_(rec), part_(part) {
        inode_.i_rdev = MKDEV(rec->disk->major, rec->disk->first_minor + part);
        inode_.i_bdev = &rec->bdevs[part];
        file_.f_flags = static_cast<unsigned int>(flags);
        int acc = flags & O_ACCMODE;
        file_.f_mode = (acc == O_RDONLY || acc == O_RDWR ? FMODE_READ : 0) |
                       (acc == O_WRONLY || acc == O_RDWR ? FMODE_WRITE : 0);
        file_.f_inode = &inode_;
    }

    int do_open() {
        gendisk* disk = rec_->disk;
        int rc = disk->fops->open != nullptr ? disk->fops->open(&inode_, &file_) : 0;
        klib::detail::deliver_signals();
        if (rc != 0) return static_cast<int>(klib::detail::to_user_result(rc));
        opened_ = true;
        (void)check_disk_change(&rec_->bdevs[0]);
        if (!rec_->parts[part_].present) {
            (void)release();
            return -ENXIO;
        }
        return 0;
    }

    off_t lseek(off_t offset, int whence) override {
        off_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<off_t>(pos_) : whence == SEEK_END ? size() : -1;
        if (base < 0 || base + offset < 0) return -EINVAL;
        pos_ = base + offset;
        return static_cast<off_t>(pos_);
    }

    ssize_t read(void* buffer, size_t length) override { return transfer(static_cast<u8*>(buffer), length, false); }
    ssize_t write(const void* buffer, size_t length) override {
        return transfer(const_cast<u8*>(static_cast<const u8*>(buffer)), length, true);
    }

    int ioctl(unsigned long request, void* argument) override {
        if (!rec_->live) return -ENXIO;
        gendisk* disk = rec_->disk;
        block_device* bdev = &rec_->bdevs[part_];
        auto cmd = static_cast<unsigned int>(request);
        auto arg = reinterpret_cast<unsigned long>(argument);
        long rc;
        switch (cmd) {
        case HDIO_GETGEO: {
            if (disk->fops->getgeo == nullptr) return -ENOTTY;
            hd_geometry geo{};
            geo.start = static_cast<u32>(bdev->bd_start);
            rc = disk->fops->getgeo(bdev, &geo);
            if (rc == 0 && copy_to_user(argument, &geo, sizeof geo) != 0) rc = -EFAULT;
            break;
        }
        case BLKGETSIZE: {
            u32 sectors = static_cast<u32>(bdev->bd_sectors);
            rc = copy_to_user(argument, &sectors, sizeof sectors) != 0 ? -EFAULT : 0;
            break;
        }
        case BLKSSZGET: {
            int size = disk->queue != nullptr ? disk->queue->hardsect_size : kSector;
            rc = copy_to_user(argument, &size, sizeof size) != 0 ? -EFAULT : 0;
            break;
        }
        case BLKFLSBUF:
            // The driver first; one that does not know the request leaves the flush to the
            // layer, which keeps no cache: nothing to write back.
            rc = disk->fops->ioctl != nullptr ? disk->fops->ioctl(&inode_, &file_, cmd, arg) : -ENOTTY;
            if (rc == -EINVAL || rc == -ENOTTY || rc == -ENOIOCTLCMD) rc = 0;
            break;
        default:
            rc = disk->fops->ioctl != nullptr ? disk->fops->ioctl(&inode_, &file_, cmd, arg) : -ENOTTY;
            break;
        }
        klib::detail::deliver_signals();
        return static_cast<int>(klib::detail::to_user_result(rc));
    }

    block_device* bdev() { return &rec_->bdevs[part_]; }

    int release() override {
        int rc = 0;
        if (opened_ && rec_->live && rec_->disk->fops->release != nullptr) rc = rec_->disk->fops->release(&inode_, &file_);
        opened_ = false;
        klib::detail::deliver_signals();
        return static_cast<int>(klib::detail::to_user_result(rc));
    }

private:
    off_t size() const { return static_cast<off_t>(rec_->bdevs[part_].bd_sectors * kSector); }

    // Whole sectors through requests; a partial first or last sector is read first and
    // written back merged.
    ssize_t transfer(u8* user, size_t length, bool write) {
        if (!rec_->live) return -ENXIO;
        if (write && (file_.f_mode & FMODE_WRITE) == 0) return -EBADF;
        if (!write && (file_.f_mode & FMODE_READ) == 0) return -EBADF;
        off_t end = size();
        if (pos_ >= end) return write && length > 0 ? -ENOSPC : 0;
        if (static_cast<off_t>(length) > end - pos_) length = static_cast<size_t>(end - pos_);
        size_t done = 0;
        while (done < length) {
            u64 at = static_cast<u64>(pos_) + done;
            sector_t first = at / kSector;
            unsigned skip = static_cast<unsigned>(at % kSector);
            unsigned chunk = std::min<unsigned>(kChunkSectors, std::max<unsigned>(rec_->disk->queue->max_sectors, 1));
            size_t want = std::min<size_t>(length - done, size_t(chunk) * kSector - skip);
            unsigned count = static_cast<unsigned>((skip + want + kSector - 1) / kSector);
            std::vector<page*> pages;
            if (!alloc_pages_for(count, &pages)) return done > 0 ? static_cast<ssize_t>(done) : -ENOMEM;
            sector_t disk_sector = rec_->bdevs[part_].bd_start + first;
            int rc = 0;
            bool partial = skip != 0 || (skip + want) % kSector != 0;
            if (!write || partial) rc = run_request(rec_->disk, false, disk_sector, count, pages);
            if (rc == 0) {
                rc = copy_pages(pages, skip, user + done, want, write);
                if (rc == 0 && write) rc = run_request(rec_->disk, true, disk_sector, count, pages);
            }
            free_pages(&pages);
            if (rc != 0) return done > 0 ? static_cast<ssize_t>(done) : rc;
            done += want;
        }
        pos_ += static_cast<off_t>(done);
        return static_cast<ssize_t>(done);
    }

    // The pages' bytes and the caller's run of user memory: one checked copy for the run,
    // not one for each page (a read of a megabyte is 256 pages).
    static int copy_pages(const std::vector<page*>& pages, unsigned skip, u8* user, size_t length, bool to_pages) {
        if (!klib_access_ok(to_pages ? VERIFY_READ : VERIFY_WRITE, user, length)) return -EFAULT;
        std::vector<void*> pieces;
        std::vector<size_t> lengths;
        for (size_t off = skip, left = length; left > 0;) {
            size_t in_page = off % PAGE_SIZE;
            size_t n = std::min<size_t>(left, PAGE_SIZE - in_page);
            pieces.push_back(static_cast<u8*>(page_address(pages[off / PAGE_SIZE])) + in_page);
            lengths.push_back(n);
            off += n;
            left -= n;
        }
        return klib::detail::copy_pieces_checked(user, pieces.data(), lengths.data(), pieces.size(), !to_pages) ? 0
                                                                                                               : -EFAULT;
    }

    DiskRec* rec_;
    int part_;
    inode inode_{};
    file file_{};
    loff_t pos_ = 0;
    bool opened_ = false;
};

class BlockNode : public posix::Device {
public:
    BlockNode(DiskRec* rec, int part) : rec_(rec), part_(part) {}
    int open(int flags, std::unique_ptr<posix::File>* out) override {
        if (!rec_->live || (part_ != 0 && !rec_->parts[part_].present)) return -ENXIO;
        auto f = std::make_unique<BlockFile>(rec_, part_, flags);
        int rc = f->do_open();
        if (rc != 0) return rc;
        *out = std::move(f);
        return 0;
    }

private:
    DiskRec* rec_;
    int part_;
};

// ---- character regions -------------------------------------------------------------------------------

struct ChrdevRegion {
    dev_t from;
    unsigned int count;
    std::string name;
};
std::vector<ChrdevRegion>& chrdev_regions() {
    static auto* v = new std::vector<ChrdevRegion>();
    return *v;
}
std::vector<cdev*>& cdevs() {
    static auto* v = new std::vector<cdev*>();
    return *v;
}

class CdevNode : public posix::Device {
public:
    explicit CdevNode(dev_t dev) { inode_.i_rdev = dev; }
    int open(int flags, std::unique_ptr<posix::File>* out) override {
        const file_operations* fops = nullptr;
        {
            std::lock_guard<sys::Mutex> guard(g_block_mutex);
            for (cdev* c : cdevs()) {
                if (inode_.i_rdev >= c->dev && inode_.i_rdev < c->dev + c->count) fops = c->ops;
            }
        }
        if (fops == nullptr) return -ENXIO;
        return klib::detail::open_driver_file(fops, &inode_, flags, out);
    }

private:
    inode inode_{};
};

// Nodes stay allocated once made: a static device directory.
std::map<dev_t, std::string>& cdev_paths() {
    static auto* m = new std::map<dev_t, std::string>();
    return *m;
}
std::map<dev_t, CdevNode*>& cdev_nodes() {
    static auto* m = new std::map<dev_t, CdevNode*>();
    return *m;
}

}  // namespace

// ---- disks ----------------------------------------------------------------------------------------

int register_blkdev(unsigned int major, const char* name) {
    std::lock_guard<sys::Mutex> guard(g_block_mutex);
    if (major == 0) {
        for (major = 254; major > 0 && blkdev_majors().count(major) != 0; --major) {
        }
        if (major == 0) return -EBUSY;
        blkdev_majors()[major] = name != nullptr ? name : "";
        return static_cast<int>(major);
    }
    if (major > 511) return -EINVAL;
    if (blkdev_majors().count(major) != 0) return -EBUSY;
    blkdev_majors()[major] = name != nullptr ? name : "";
    return 0;
}

int unregister_blkdev(unsigned int major, const char* name) {
    (void)name;
    std::lock_guard<sys::Mutex> guard(g_block_mutex);
    return blkdev_majors().erase(major) != 0 ? 0 : -EINVAL;
}

struct gendisk* alloc_disk(int minors) {
    auto* disk = static_cast<gendisk*>(kzalloc(sizeof(gendisk), GFP_KERNEL));
    if (disk == nullptr) return nullptr;
    disk->minors = minors;
    return disk;
}

void add_disk(struct gendisk* disk) {
    auto* rec = new DiskRec();
    rec->disk = disk;
    disk->layer = rec;
    rec->live = true;
    scan_partitions(rec);
    int minors = std::min(disk->minors, kMaxPartitions);
    for (int p = 0; p < minors; ++p) {
        fill_bdev(rec, p);
        std::string path = disk_node_path(disk, p);
        auto* node = new BlockNode(rec, p);
        rec->paths.push_back(path);
        rec->nodes.push_back(node);
        posix::register_node(path, node);
    }
}

void del_gendisk(struct gendisk* disk) {
    auto* rec = static_cast<DiskRec*>(disk->layer);
    if (rec == nullptr) return;
    for (const std::string& path : rec->paths) posix::unregister_node(path);
    rec->live = false;
    disk->layer = nullptr;
    std::lock_guard<sys::Mutex> guard(g_block_mutex);
    retired_disks().push_back(rec);  // open files may still name it
}

void put_disk(struct gendisk* disk) { kfree(disk); }

int check_disk_change(struct block_device* bdev) {
    if (bdev == nullptr || bdev->bd_disk == nullptr) return 0;
    gendisk* disk = bdev->bd_disk;
    auto* rec = static_cast<DiskRec*>(disk->layer);
    if (rec == nullptr || disk->fops->media_changed == nullptr || disk->fops->media_changed(disk) == 0) return 0;
    if (disk->fops->revalidate_disk != nullptr) (void)disk->fops->revalidate_disk(disk);
    scan_partitions(rec);
    for (int p = 0; p < std::min(disk->minors, kMaxPartitions); ++p) fill_bdev(rec, p);
    return 1;
}

// ---- queues --------------------------------------------------------------------------------------------

struct request_queue* blk_init_queue(request_fn_proc* fn, spinlock_t* lock) {
    auto* q = static_cast<request_queue*>(kzalloc(sizeof(request_queue), GFP_KERNEL));
    if (q == nullptr) return nullptr;
    INIT_LIST_HEAD(&q->queue_head);
    q->request_fn = fn;
    q->queue_lock = lock;
    q->hardsect_size = kSector;
    q->max_sectors = 255;
    q->max_phys_segments = 128;
    q->max_hw_segments = 128;
    return q;
}

void blk_cleanup_queue(struct request_queue* q) { kfree(q); }
void blk_queue_hardsect_size(struct request_queue* q, unsigned short size) { q->hardsect_size = size; }
void blk_queue_max_sectors(struct request_queue* q, unsigned int sectors) { q->max_sectors = sectors; }
void blk_queue_max_phys_segments(struct request_queue* q, unsigned short n) { q->max_phys_segments = n; }
void blk_queue_max_hw_segments(struct request_queue* q, unsigned short n) { q->max_hw_segments = n; }
void blk_queue_issue_flush_fn(struct request_queue* q, issue_flush_fn_t* fn) { q->issue_flush_fn = fn; }

struct request* elv_next_request(struct request_queue* q) {
    if (list_empty(&q->queue_head)) return nullptr;
    return list_entry(q->queue_head.next, request, queuelist);
}

void blkdev_dequeue_request(struct request* rq) { list_del_init(&rq->queuelist); }

int end_that_request_first(struct request* rq, int uptodate, int nr_sectors) {
    if (!uptodate) rq->errors++;
    unsigned long n = std::min<unsigned long>(static_cast<unsigned long>(std::max(nr_sectors, 0)), rq->nr_sectors);
    unsigned bytes = static_cast<unsigned>(n * kSector);
    while (bytes > 0 && rq->bio != nullptr) {
        bio* b = rq->bio;
        bio_vec* v = &b->bi_io_vec[b->bi_idx];
        unsigned take = std::min(bytes, v->bv_len);
        v->bv_offset += take;
        v->bv_len -= take;
        b->bi_size -= take;
        bytes -= take;
        if (v->bv_len == 0) b->bi_idx++;
        if (b->bi_idx >= b->bi_vcnt) rq->bio = b->bi_next;
    }
    rq->sector += n;
    rq->nr_sectors -= n;
    if (rq->bio != nullptr && rq->nr_sectors > 0) {
        bio_vec* v = &rq->bio->bi_io_vec[rq->bio->bi_idx];
        rq->current_nr_sectors = v->bv_len / kSector;
        rq->buffer = static_cast<char*>(page_address(v->bv_page)) + v->bv_offset;
        return 1;
    }
    rq->current_nr_sectors = 0;
    return 0;
}

void end_that_request_last(struct request* rq, int uptodate) {
    if (!uptodate) rq->errors++;
    auto* done = static_cast<Completion*>(rq->end_io_data);
    if (done == nullptr) return;
    unsigned long f;
    local_irq_save(f);
    done->done = true;
    wake_up(&done->wq);
    local_irq_restore(f);
}

void end_request(struct request* rq, int uptodate) {
    if (!end_that_request_first(rq, uptodate, static_cast<int>(rq->current_nr_sectors))) {
        blkdev_dequeue_request(rq);
        end_that_request_last(rq, uptodate);
    }
}

int blk_rq_map_sg(struct request_queue* q, struct request* rq, struct scatterlist* sg) {
    (void)q;
    int n = 0;
    for (bio* b = rq->bio; b != nullptr; b = b->bi_next) {
        for (unsigned i = b->bi_idx; i < b->bi_vcnt; ++i) {
            bio_vec* v = &b->bi_io_vec[i];
            if (v->bv_len == 0) continue;
            sg[n].page = v->bv_page;
            sg[n].offset = v->bv_offset;
            sg[n].length = v->bv_len;
            sg[n].dma_address = 0;
            n++;
        }
    }
    return n;
}

// ---- character regions ----------------------------------------------------------------------------------

int register_chrdev_region(dev_t from, unsigned int count, const char* name) {
    std::lock_guard<sys::Mutex> guard(g_block_mutex);
    for (const ChrdevRegion& r : chrdev_regions()) {
        if (from < r.from + r.count && r.from < from + count) return -EBUSY;
    }
    chrdev_regions().push_back(ChrdevRegion{from, count, name != nullptr ? name : ""});
    return 0;
}

void unregister_chrdev_region(dev_t from, unsigned int count) {
    std::lock_guard<sys::Mutex> guard(g_block_mutex);
    auto& v = chrdev_regions();
    v.erase(std::remove_if(v.begin(), v.end(),
                           [&](const ChrdevRegion& r) { return r.from == from && r.count == count; }),
            v.end());
}

void cdev_init(struct cdev* cdev, const struct file_operations* fops) {
    std::memset(cdev, 0, sizeof *cdev);
    cdev->ops = fops;
}

int cdev_add(struct cdev* cdev, dev_t dev, unsigned int count) {
    std::vector<std::pair<std::string, CdevNode*>> made;
    {
        std::lock_guard<sys::Mutex> guard(g_block_mutex);
        if (std::find(cdevs().begin(), cdevs().end(), cdev) != cdevs().end()) return -EBUSY;
        cdev->dev = dev;
        cdev->count = count;
        cdevs().push_back(cdev);
        for (const CharNodeName& entry : kCharNodeNames) {
            if (MAJOR(dev) != entry.major) continue;
            for (unsigned i = 0; i < count; ++i) {
                dev_t d = dev + i;
                if (cdev_nodes().count(d) == 0) {
                    cdev_nodes()[d] = new CdevNode(d);
                    cdev_paths()[d] = std::string(entry.prefix) + std::to_string(MINOR(d));
                }
                made.emplace_back(cdev_paths()[d], cdev_nodes()[d]);
            }
        }
    }
    for (auto& [path, node] : made) posix::register_node(path, node);
    return 0;
}

void cdev_del(struct cdev* cdev) {
    std::vector<std::string> gone;
    {
        std::lock_guard<sys::Mutex> guard(g_block_mutex);
        auto& v = cdevs();
        auto it = std::find(v.begin(), v.end(), cdev);
        if (it == v.end()) return;
        v.erase(it);
        for (unsigned i = 0; i < cdev->count; ++i) {
            auto p = cdev_paths().find(cdev->dev + i);
            if (p != cdev_paths().end()) gone.push_back(p->second);
        }
    }
    for (const std::string& path : gone) posix::unregister_node(path);
}

// ---- kernel users of block nodes -----------------------------------------------------------------

namespace {

struct KernelOpen {
    int fd;
    void* holder;
};

// Under g_block_mutex.
std::map<block_device*, KernelOpen>& kernel_opens() {
    static auto* m = new std::map<block_device*, KernelOpen>();
    return *m;
}

}  // namespace

struct block_device* open_bdev_excl(const char* path, int flags, void* holder) {
    int fd = posix::open(path, (flags & O_ACCMODE) == O_RDONLY ? O_RDONLY : O_RDWR);
    if (fd < 0) return static_cast<block_device*>(ERR_PTR(-(errno != 0 ? errno : ENODEV)));
    auto* file = dynamic_cast<BlockFile*>(posix::device_file(fd));
    if (file == nullptr) {
        posix::close(fd);
        return static_cast<block_device*>(ERR_PTR(-ENOTBLK));
    }
    block_device* bdev = file->bdev();
    std::lock_guard<sys::Mutex> guard(g_block_mutex);
    if (kernel_opens().count(bdev) != 0) {
        posix::close(fd);
        return static_cast<block_device*>(ERR_PTR(-EBUSY));
    }
    kernel_opens()[bdev] = KernelOpen{fd, holder};
    return bdev;
}

void close_bdev_excl(struct block_device* bdev) {
    int fd = -1;
    {
        std::lock_guard<sys::Mutex> guard(g_block_mutex);
        auto it = kernel_opens().find(bdev);
        if (it == kernel_opens().end()) return;
        fd = it->second.fd;
        kernel_opens().erase(it);
    }
    posix::close(fd);
}

int ioctl_by_bdev(struct block_device* bdev, unsigned int cmd, unsigned long arg) {
    int fd = -1;
    {
        std::lock_guard<sys::Mutex> guard(g_block_mutex);
        auto it = kernel_opens().find(bdev);
        if (it == kernel_opens().end()) return -EINVAL;
        fd = it->second.fd;
    }
    int rc = posix::ioctl(fd, cmd, reinterpret_cast<void*>(arg));
    return rc < 0 ? -errno : rc;
}

block_device* klib::detail::file_bdev(posix::File* file) {
    auto* block = dynamic_cast<BlockFile*>(file);
    return block != nullptr ? block->bdev() : nullptr;
}

// ---- bios of kernel users ------------------------------------------------------------------------

struct bio* bio_alloc(gfp_t flags, int nr_vecs) {
    if (nr_vecs <= 0 || nr_vecs > 256) return nullptr;
    auto* b = static_cast<bio*>(kzalloc(sizeof(bio), flags));
    if (b == nullptr) return nullptr;
    b->bi_io_vec = static_cast<bio_vec*>(kcalloc(size_t(nr_vecs), sizeof(bio_vec), flags));
    if (b->bi_io_vec == nullptr) {
        kfree(b);
        return nullptr;
    }
    b->bi_max_vecs = static_cast<unsigned short>(nr_vecs);
    b->bi_flags = 1UL << BIO_UPTODATE;
    return b;
}

void bio_put(struct bio* bio) {
    if (bio == nullptr) return;
    kfree(bio->bi_io_vec);
    kfree(bio);
}

int bio_add_page(struct bio* bio, struct page* page, unsigned int len, unsigned int offset) {
    if (bio == nullptr || page == nullptr || bio->bi_vcnt >= bio->bi_max_vecs || offset + len > PAGE_SIZE) return 0;
    bio->bi_io_vec[bio->bi_vcnt] = bio_vec{page, len, offset};
    bio->bi_vcnt++;
    bio->bi_size += len;
    return static_cast<int>(len);
}

void submit_bio(int rw, struct bio* bio) {
    unsigned int bytes = bio->bi_size;
    int error = 0;
    block_device* bdev = bio->bi_bdev;
    gendisk* disk = bdev != nullptr ? bdev->bd_disk : nullptr;
    request_queue* q = disk != nullptr ? disk->queue : nullptr;
    sector_t count = bytes / kSector;
    if (q == nullptr || q->request_fn == nullptr || bytes == 0 || bytes % kSector != 0 || bio->bi_vcnt == 0 ||
        bio->bi_sector > bdev->bd_sectors || count > bdev->bd_sectors - bio->bi_sector) {
        error = -EIO;
    } else {
        Completion done;
        init_waitqueue_head(&done.wq);
        bio->bi_rw = static_cast<unsigned long>(rw);
        bio->bi_idx = 0;
        request rq{};
        INIT_LIST_HEAD(&rq.queuelist);
        rq.cmd_flags = REQ_CMD | ((rw & WRITE) != 0 ? REQ_RW : 0u);
        rq.q = q;
        rq.rq_disk = disk;
        rq.sector = bdev->bd_start + bio->bi_sector;
        rq.nr_sectors = static_cast<unsigned long>(count);
        rq.bio = bio;
        rq.current_nr_sectors = bio->bi_io_vec[0].bv_len / kSector;
        rq.buffer = static_cast<char*>(page_address(bio->bi_io_vec[0].bv_page)) + bio->bi_io_vec[0].bv_offset;
        rq.end_io_data = &done;
        spin_lock_irq(q->queue_lock);
        list_add_tail(&rq.queuelist, &q->queue_head);
        q->request_fn(q);
        spin_unlock_irq(q->queue_lock);
        wait_event(done.wq, done.done);
        if (rq.errors != 0) error = -EIO;
        bytes -= bio->bi_size;
    }
    if (error != 0) bio->bi_flags &= ~(1UL << BIO_UPTODATE);
    if (bio->bi_end_io != nullptr) {
        if (error != 0) bio->bi_size = 0;  // what failed will not complete later
        (void)bio->bi_end_io(bio, bytes, error);
    }
}
