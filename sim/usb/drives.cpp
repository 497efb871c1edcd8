#include "sim/usb/drives.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

#include "drivers/usbg/platform_disk.h"
#include "platform/klib/blkdev.h"
#include "platform/klib/cdrom.h"
#include "platform/klib/miscdevice.h"
#include "platform/klib/slab.h"
#include "platform/sys/sys.h"

namespace sim::usb {

namespace {

constexpr uint32_t kSector = 512;
constexpr uint32_t kDvdBlock = 2048;

enum class Kind { Block, Platform, Dvd };

struct Drive {
    std::string name;
    Kind kind = Kind::Block;
    int fd = -1;
    uint64_t bytes = 0;
    DriveOptions options;
    // Block disk.
    int major = 0;
    gendisk* disk = nullptr;
    request_queue* queue = nullptr;
    spinlock_t lock = SPIN_LOCK_UNLOCKED;
    // Character drives.
    miscdevice misc{};
    file_operations fops{};
    std::string misc_name;
    // Records: the drivers' tasks add to them while a case reads them, under records_mutex.
    sys::Mutex records_mutex;
    std::vector<uint8_t> ata;
    std::vector<uint32_t> platform;
    std::vector<std::vector<uint8_t>> packets;
    std::vector<BlockRequest> requests;
};

sys::Mutex g_drives_mutex;
std::map<std::string, std::unique_ptr<Drive>>& drives() {
    static auto* m = new std::map<std::string, std::unique_ptr<Drive>>();
    return *m;
}

Drive* find_drive(const std::string& name) {
    std::lock_guard<sys::Mutex> guard(g_drives_mutex);
    auto it = drives().find(name);
    return it == drives().end() ? nullptr : it->second.get();
}

bool faulty(const Drive* d, uint64_t sector, uint64_t count) {
    const DriveOptions& o = d->options;
    return o.fail_count != 0 && sector < o.fail_first + o.fail_count && sector + count > o.fail_first;
}

// Moves bytes between the image and memory; false on a host error or past the end.
bool image_io(Drive* d, void* memory, uint64_t offset, size_t length, bool write) {
    if (offset > d->bytes || length > d->bytes - offset) return false;
    auto* p = static_cast<uint8_t*>(memory);
    while (length > 0) {
        ssize_t n = write ? ::pwrite(d->fd, p, length, off_t(offset)) : ::pread(d->fd, p, length, off_t(offset));
        if (n <= 0) return false;
        p += n;
        offset += uint64_t(n);
        length -= size_t(n);
    }
    return true;
}

// ---- block disk ------------------------------------------------------------------------------------

void block_request_fn(request_queue* q) {
    auto* d = static_cast<Drive*>(q->queuedata);
    request* rq;
    while ((rq = elv_next_request(q)) != nullptr) {
        blkdev_dequeue_request(rq);
        bool write = rq_data_dir(rq) == WRITE;
        {
            std::lock_guard<sys::Mutex> guard(d->records_mutex);
            d->requests.push_back(BlockRequest{rq->sector, uint32_t(rq->nr_sectors), write});
        }
        bool ok = !faulty(d, rq->sector, rq->nr_sectors);
        while (ok && rq->nr_sectors > 0) {
            bio_vec* v = &rq->bio->bi_io_vec[rq->bio->bi_idx];
            uint32_t sectors = v->bv_len / kSector;
            if (sectors == 0) break;
            void* at = static_cast<uint8_t*>(page_address(v->bv_page)) + v->bv_offset;
            ok = image_io(d, at, rq->sector * kSector, size_t(sectors) * kSector, write);
            if (ok && end_that_request_first(rq, 1, int(sectors)) == 0) break;
        }
        if (!ok) (void)end_that_request_first(rq, 0, int(rq->nr_sectors));
        end_that_request_last(rq, ok ? 1 : 0);
    }
}

int block_ioctl(inode* node, file* f, unsigned int cmd, unsigned long arg) {
    (void)f;
    gendisk* disk = node->i_bdev != nullptr ? node->i_bdev->bd_disk : nullptr;
    if (disk == nullptr) return -ENOTTY;
    auto* d = static_cast<Drive*>(disk->private_data);
    auto* p = reinterpret_cast<uint8_t*>(arg);
    if (cmd == HDIO_DRIVE_CMD && d->options.ata) {
        u8 args[4];
        if (copy_from_user(args, p, 4) != 0) return -EFAULT;
        {
            std::lock_guard<sys::Mutex> guard(d->records_mutex);
            d->ata.push_back(args[0]);
        }
        return 0;
    }
    uint32_t sectors = uint32_t(d->bytes / kSector);
    if (cmd == CARD_IOC_INFO && d->options.card_info == 0) {
        uint8_t rec[CARD_INFO_SIZE] = {};
        uint32_t words[6] = {0, d->options.card_flags, sectors, sectors, 64, d->options.card_write_protect ? 1u : 0u};
        std::memcpy(rec, words, sizeof words);
        std::copy_n(d->options.system_info.begin(), std::min<size_t>(d->options.system_info.size(), 96), rec + CARD_INFO_SYSTEM);
        return copy_to_user(p, rec, sizeof rec) != 0 ? -EFAULT : 0;
    }
    if (cmd == SD_IOC_CARD_INFO && d->options.card_info == 7) {
        uint8_t rec[SD_CARD_INFO_SIZE] = {};
        uint32_t last = sectors - 1;
        std::memcpy(rec + 36, &last, 4);
        rec[59] = d->options.card_write_protect ? 1 : 0;
        rec[60] = 3;
        return copy_to_user(p, rec, sizeof rec) != 0 ? -EFAULT : 0;
    }
    return -ENOTTY;
}

const block_device_operations kBlockOps = {nullptr, nullptr, block_ioctl, nullptr, nullptr, nullptr, nullptr};

// ---- platform disk ---------------------------------------------------------------------------------------

Drive* misc_drive(file* f) {
    std::lock_guard<sys::Mutex> guard(g_drives_mutex);
    for (auto& [name, d] : drives())
        if (&d->fops == f->f_op) return d.get();
    return nullptr;
}

int platform_ioctl(inode*, file* f, unsigned int cmd, unsigned long arg) {
    Drive* d = misc_drive(f);
    if (d == nullptr) return -ENODEV;
    {
        std::lock_guard<sys::Mutex> guard(d->records_mutex);
        d->platform.push_back(cmd);
    }
    switch (cmd) {
    case HARD_IOC_OPEN_CHECK:
    case HARD_IOC_IDLE:
    case HARD_IOC_STANDBY:
        return 0;
    case HARD_IOC_FLUSH:
    case HARD_IOC_CAPACITY: {
        auto* r = reinterpret_cast<storage_hard_result*>(arg);
        if (r == nullptr || r->result == nullptr) return -EFAULT;
        *r->result = cmd == HARD_IOC_FLUSH ? 0 : uint32_t(d->bytes / kSector) - 1;
        return 0;
    }
    case HARD_IOC_READ:
    case HARD_IOC_WRITE: {
        auto* x = reinterpret_cast<storage_hard_xfer*>(arg);
        if (x == nullptr) return -EFAULT;
        uint64_t sector = uint64_t(x->sector_high) << 32 | x->sector_low;
        if (faulty(d, sector, x->sectors)) return -EIO;
        return image_io(d, x->buffer, sector * kSector, size_t(x->sectors) * kSector, cmd == HARD_IOC_WRITE) ? 0 : -EIO;
    }
    default:
        return -ENOTTY;
    }
}

// ---- DVD drive ---------------------------------------------------------------------------------------------

int dvd_ioctl(inode*, file* f, unsigned int cmd, unsigned long arg) {
    Drive* d = misc_drive(f);
    if (d == nullptr) return -ENODEV;
    if (cmd == HDIO_DRIVE_RESET || cmd == HDIO_SET_DMA) return 0;
    if (cmd != CDROM_SEND_PACKET) return -ENOTTY;
    auto* cgc = reinterpret_cast<cdrom_generic_command*>(arg);
    if (cgc == nullptr) return -EFAULT;
    {
        std::lock_guard<sys::Mutex> guard(d->records_mutex);
        d->packets.emplace_back(cgc->cmd, cgc->cmd + 12);
    }
    const uint8_t* c = cgc->cmd;
    cgc->stat = 0;
    uint64_t lba = 0;
    uint64_t blocks = 0;
    bool rw = false;
    if (c[0] == 0x28 || c[0] == 0x2A) {
        lba = uint32_t(c[2]) << 24 | uint32_t(c[3]) << 16 | uint32_t(c[4]) << 8 | c[5];
        blocks = uint32_t(c[7]) << 8 | c[8];
        rw = true;
    } else if (c[0] == 0xA8 || c[0] == 0xAA) {
        lba = uint32_t(c[2]) << 24 | uint32_t(c[3]) << 16 | uint32_t(c[4]) << 8 | c[5];
        blocks = uint32_t(c[6]) << 24 | uint32_t(c[7]) << 16 | uint32_t(c[8]) << 8 | c[9];
        rw = true;
    }
    if (!rw) {
        if (cgc->buffer != nullptr && cgc->buflen > 0 && cgc->data_direction == CGC_DATA_READ)
            std::memset(cgc->buffer, 0, cgc->buflen);
        cgc->buflen = 0;
        return 0;
    }
    uint64_t bytes = blocks * kDvdBlock;
    if (bytes > cgc->buflen || faulty(d, lba, blocks) ||
        !image_io(d, cgc->buffer, lba * kDvdBlock, size_t(bytes), c[0] == 0x2A || c[0] == 0xAA)) {
        cgc->stat = 2;
        if (cgc->sense != nullptr) {
            cgc->sense[2] = 3;
            cgc->sense[12] = 0x11;
        }
        return -EIO;
    }
    cgc->buflen -= uint32_t(bytes);
    return 0;
}

bool open_image(Drive* d, const std::string& image) {
    d->fd = ::open(image.c_str(), O_RDWR | O_CLOEXEC);
    if (d->fd < 0) return false;
    struct stat st{};
    if (::fstat(d->fd, &st) != 0) return false;
    d->bytes = uint64_t(st.st_size);
    return true;
}

bool add_misc_drive(const std::string& name, const std::string& image, Kind kind,
                    int (*ioctl)(inode*, file*, unsigned int, unsigned long)) {
    if (find_drive(name) != nullptr) return false;
    auto d = std::make_unique<Drive>();
    d->name = name;
    d->kind = kind;
    if (!open_image(d.get(), image)) {
        if (d->fd >= 0) ::close(d->fd);
        return false;
    }
    d->fops.ioctl = ioctl;
    d->misc_name = name;
    d->misc = miscdevice{MISC_DYNAMIC_MINOR, d->misc_name.c_str(), &d->fops};
    Drive* raw = d.get();
    {
        std::lock_guard<sys::Mutex> guard(g_drives_mutex);
        drives()[name] = std::move(d);
    }
    if (misc_register(&raw->misc) < 0) {
        remove_drive(name);
        return false;
    }
    return true;
}

}  // namespace

bool add_block_disk(const std::string& name, const std::string& image, const DriveOptions& options) {
    if (find_drive(name) != nullptr || name.size() >= 31) return false;
    auto d = std::make_unique<Drive>();
    d->name = name;
    d->options = options;
    if (!open_image(d.get(), image)) {
        if (d->fd >= 0) ::close(d->fd);
        return false;
    }
    d->major = register_blkdev(0, name.c_str());
    d->queue = blk_init_queue(block_request_fn, &d->lock);
    d->disk = alloc_disk(1);
    if (d->major <= 0 || d->queue == nullptr || d->disk == nullptr) {
        ::close(d->fd);
        return false;
    }
    d->queue->queuedata = d.get();
    blk_queue_hardsect_size(d->queue, kSector);
    blk_queue_max_sectors(d->queue, 1024);
    d->disk->major = d->major;
    d->disk->first_minor = 0;
    d->disk->fops = &kBlockOps;
    d->disk->queue = d->queue;
    d->disk->private_data = d.get();
    std::snprintf(d->disk->disk_name, sizeof d->disk->disk_name, "%s", name.c_str());
    set_capacity(d->disk, d->bytes / kSector);
    Drive* raw = d.get();
    {
        std::lock_guard<sys::Mutex> guard(g_drives_mutex);
        drives()[name] = std::move(d);
    }
    add_disk(raw->disk);
    return true;
}

bool add_platform_disk(const std::string& name, const std::string& image) {
    return add_misc_drive(name, image, Kind::Platform, platform_ioctl);
}

bool add_dvd(const std::string& name, const std::string& image) { return add_misc_drive(name, image, Kind::Dvd, dvd_ioctl); }

void remove_drive(const std::string& name) {
    std::unique_ptr<Drive> d;
    {
        std::lock_guard<sys::Mutex> guard(g_drives_mutex);
        auto it = drives().find(name);
        if (it == drives().end()) return;
        d = std::move(it->second);
        drives().erase(it);
    }
    if (d->disk != nullptr) {
        del_gendisk(d->disk);
        put_disk(d->disk);
        blk_cleanup_queue(d->queue);
        unregister_blkdev(unsigned(d->major), d->name.c_str());
    } else if (d->misc.fops != nullptr) {
        misc_deregister(&d->misc);
    }
    if (d->fd >= 0) ::close(d->fd);
    // Open files may still name the record: it stays reachable for the run.
    static auto* retired = new std::vector<std::unique_ptr<Drive>>();
    std::lock_guard<sys::Mutex> guard(g_drives_mutex);
    retired->push_back(std::move(d));
}

void remove_all_drives() {
    std::vector<std::string> names;
    {
        std::lock_guard<sys::Mutex> guard(g_drives_mutex);
        for (auto& [name, d] : drives()) names.push_back(name);
    }
    for (const std::string& name : names) remove_drive(name);
}

std::string drive_path(const std::string& name) { return "/dev/" + name; }

// A copy of one of a drive's records, taken under its lock; empty for a drive not there.
template <typename T>
T record_copy(const std::string& name, T Drive::*record) {
    Drive* d = find_drive(name);
    if (d == nullptr) return T{};
    std::lock_guard<sys::Mutex> guard(d->records_mutex);
    return d->*record;
}

std::vector<uint8_t> ata_commands(const std::string& name) { return record_copy(name, &Drive::ata); }
std::vector<uint32_t> platform_commands(const std::string& name) { return record_copy(name, &Drive::platform); }
std::vector<std::vector<uint8_t>> dvd_packets(const std::string& name) { return record_copy(name, &Drive::packets); }
std::vector<BlockRequest> block_requests(const std::string& name) { return record_copy(name, &Drive::requests); }
void clear_records(const std::string& name) {
    if (Drive* d = find_drive(name)) {
        std::lock_guard<sys::Mutex> guard(d->records_mutex);
        d->ata.clear();
        d->platform.clear();
        d->packets.clear();
        d->requests.clear();
    }
}
void set_fault(const std::string& name, uint64_t first, uint64_t count) {
    if (Drive* d = find_drive(name)) {
        d->options.fail_first = first;
        d->options.fail_count = count;
    }
}

}  // namespace sim::usb
