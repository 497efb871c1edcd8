// Device files, misc and character devices, /proc entries, user copies and poll
// notifications: the kernel side of the product's device switch.
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/hw/hw.h"
#include "platform/klib/blkdev.h"
#include "platform/klib/dma.h"
#include "platform/klib/fs.h"
#include "platform/klib/host.h"
#include "platform/klib/internal.h"
#include "platform/klib/miscdevice.h"
#include "platform/klib/proc_fs.h"
#include "platform/klib/slab.h"
#include "platform/klib/spinlock.h"
#include "platform/posix/posix.h"
#include "platform/hw/hw.h"
#include "platform/sys/sys.h"

namespace {

class KFile;

// ---- poll notifications -----------------------------------------------------------------------
//
// poll_wait ties a file to a wait queue; a wake-up of that queue marks it, and the mark is
// turned into posix::File::changed() calls once the waker has interrupts enabled again.
// Lock order: g_notify_mutex, then the interrupt lock, then the kernel lock; g_poll_mutex
// is a leaf.

sys::RecursiveMutex g_notify_mutex;  // serialises notifications with file release
sys::Mutex g_poll_mutex;              // guards the maps below
std::map<wait_queue_head_t*, std::set<KFile*>>& poll_map() {
    static auto* m = new std::map<wait_queue_head_t*, std::set<KFile*>>();
    return *m;
}
std::set<wait_queue_head_t*>& pending_queues() {
    static auto* s = new std::set<wait_queue_head_t*>();
    return *s;
}
std::atomic<bool> g_pending{false};
thread_local bool t_flushing = false;

using klib::detail::to_user_result;

class KFile : public posix::File {
public:
    KFile(const file_operations* fops, inode* node, int flags) {
        file_.f_op = fops;
        file_.f_flags = static_cast<unsigned int>(flags);
        int acc = flags & O_ACCMODE;
        file_.f_mode = (acc == O_RDONLY || acc == O_RDWR ? FMODE_READ : 0) |
                       (acc == O_WRONLY || acc == O_RDWR ? FMODE_WRITE : 0);
        file_.f_inode = node;
        node_ = node;
    }

    // Calls the driver's open; on failure the file is dropped.
    int do_open() {
        int rc = file_.f_op->open != nullptr ? file_.f_op->open(node_, &file_) : 0;
        klib::detail::deliver_signals();
        opened_ = rc == 0;
        return static_cast<int>(to_user_result(rc));
    }

    ssize_t read(void* buffer, size_t length) override {
        if (file_.f_op->read == nullptr) return -EINVAL;
        long rc = file_.f_op->read(&file_, static_cast<char*>(buffer), length, &file_.f_pos);
        klib::detail::deliver_signals();
        return to_user_result(rc);
    }

    ssize_t write(const void* buffer, size_t length) override {
        if (file_.f_op->write == nullptr) return -EINVAL;
        long rc = file_.f_op->write(&file_, static_cast<const char*>(buffer), length, &file_.f_pos);
        klib::detail::deliver_signals();
        return to_user_result(rc);
    }

    int ioctl(unsigned long request, void* argument) override {
        long rc;
        auto cmd = static_cast<unsigned int>(request);
        auto arg = reinterpret_cast<unsigned long>(argument);
        if (file_.f_op->unlocked_ioctl != nullptr) {
            rc = file_.f_op->unlocked_ioctl(&file_, cmd, arg);
        } else if (file_.f_op->ioctl != nullptr) {
            rc = file_.f_op->ioctl(node_, &file_, cmd, arg);
        } else {
            rc = -ENOTTY;
        }
        klib::detail::deliver_signals();
        return static_cast<int>(to_user_result(rc));
    }

    // The area is a fresh range of host address space; the driver's remap_pfn_range puts
    // the RAM frames it names there, so the user sees the very bytes the kernel moves.
    void* mmap(size_t length, int prot, int flags, off_t offset, int* error) override {
        (void)prot;
        (void)flags;
        if (file_.f_op->mmap == nullptr || length == 0 || offset < 0 || (offset & (PAGE_SIZE - 1)) != 0) {
            *error = file_.f_op->mmap == nullptr ? ENODEV : EINVAL;
            return nullptr;
        }
        size_t span = (length + PAGE_SIZE - 1) & ~size_t(PAGE_SIZE - 1);
        // Below 4 GiB, as every user address of the machine: drivers report them in 32 bits.
        void* base = hw::reserve_below_4gib(span);
        if (base == MAP_FAILED) {
            *error = ENOMEM;
            return nullptr;
        }
        vm_area_struct area{};
        area.vm_start = reinterpret_cast<unsigned long>(base);
        area.vm_end = area.vm_start + length;
        area.vm_pgoff = static_cast<unsigned long>(offset) >> PAGE_SHIFT;
        area.vm_page_prot = pgprot_t{L_PTE_CACHEABLE | L_PTE_BUFFERABLE};
        area.vm_file = &file_;
        klib::detail::set_mapping_reservation(area.vm_start, area.vm_start + span);
        int rc = file_.f_op->mmap(&file_, &area);
        klib::detail::set_mapping_reservation(0, 0);
        klib::detail::deliver_signals();
        if (rc != 0) {
            ::munmap(base, span);
            *error = static_cast<int>(-to_user_result(rc));
            return nullptr;
        }
        posix::own_mapping(base, length);
        return base;
    }

    off_t lseek(off_t offset, int whence) override {
        if (file_.f_op->llseek == nullptr) return -ESPIPE;
        return static_cast<off_t>(to_user_result(file_.f_op->llseek(&file_, offset, whence)));
    }

    short poll_events() override {
        if (file_.f_op->poll == nullptr) return POLLIN | POLLOUT | POLLRDNORM | POLLWRNORM;
        return static_cast<short>(file_.f_op->poll(&file_, reinterpret_cast<poll_table*>(this)));
    }

    int release() override {
        {
            std::lock_guard<sys::RecursiveMutex> notify(g_notify_mutex);
            std::lock_guard<sys::Mutex> guard(g_poll_mutex);
            for (wait_queue_head_t* wq : queues_) {
                auto it = poll_map().find(wq);
                if (it == poll_map().end()) continue;
                it->second.erase(this);
                if (it->second.empty()) poll_map().erase(it);
            }
            queues_.clear();
            released_ = true;
        }
        int rc = 0;
        if (opened_ && file_.f_op->release != nullptr) rc = file_.f_op->release(node_, &file_);
        opened_ = false;
        klib::detail::deliver_signals();
        return static_cast<int>(to_user_result(rc));
    }

    // g_poll_mutex held.
    void tie(wait_queue_head_t* wq) {
        if (released_) return;
        queues_.insert(wq);
        poll_map()[wq].insert(this);
    }

    file* kfile() { return &file_; }

private:
    file file_{};
    inode* node_;
    bool opened_ = false;
    bool released_ = false;
    std::set<wait_queue_head_t*> queues_;  // under g_poll_mutex
};

// ---- nodes -----------------------------------------------------------------------------------------

// A node of the device switch served by a driver's file operations.
class NodeDevice : public posix::Device {
public:
    NodeDevice(const file_operations* fops, dev_t rdev) {
        fops_ = fops;
        inode_.i_rdev = rdev;
    }
    int open(int flags, std::unique_ptr<posix::File>* out) override {
        auto f = std::make_unique<KFile>(fops_, &inode_, flags);
        int rc = f->do_open();
        if (rc != 0) return rc;
        *out = std::move(f);
        return 0;
    }
    inode inode_{};

private:
    const file_operations* fops_;
};

// Misc nodes by registration record.
sys::Mutex g_nodes_mutex;
// The kernel's misc devices and the platform service's nodes number their minors apart:
// a minor in use in one space is free in the other.
struct MiscNode {
    std::string path;
    int minor;
    NodeDevice* device;
    bool kernel;  // misc_register, not the platform service
};
// Nodes and entries whose registration ended: open files may still use them, so they are
// kept (reachable) for the whole run.
std::vector<posix::Device*>& retired_nodes() {
    static auto* v = new std::vector<posix::Device*>();
    return *v;
}
std::vector<proc_dir_entry*>& retired_entries() {
    static auto* v = new std::vector<proc_dir_entry*>();
    return *v;
}

std::map<const void*, MiscNode>& misc_nodes() {
    static auto* m = new std::map<const void*, MiscNode>();
    return *m;
}

// The platform's device directory: misc devices whose node is not "/dev/<name>".
struct MiscNodeName {
    const char* name;
    const char* path;
    int minor = -1;  // -1: any minor of that name
};
const MiscNodeName kMiscNodeNames[] = {
    {"led-dev", "/dev/led"},
    {"hdmi-dev", "/dev/hdmi"},
    {"cec-dev", "/dev/cec"},
    {"hpd-dev", "/dev/hpd"},
    {"usb_extcmd", "/dev/usb/usb_extcmd"},
    // The DMA controller's kernel misc device and the memory-map device.
    {"DMAC driver", "/dev/dma"},
    {"smap", "/dev/mmap"},
    // The still-image function's three nodes share one name.
    {"usbg_stillimage", "/dev/usb/stillimage_core", 155},
    {"usbg_stillimage", "/dev/usb/stillimage_data", 156},
    {"usbg_stillimage", "/dev/usb/stillimage_event", 157},
    // The vendor function's two control nodes.
    {"USB SE", "/dev/usb/usb_se"},
    {"USB TE", "/dev/usb/usb_te"},
};

std::string misc_node_path(const char* name, int minor) {
    if (name[0] == '/') return name;  // a record that names its node path itself
    for (const MiscNodeName& entry : kMiscNodeNames) {
        if (std::strcmp(entry.name, name) == 0 && (entry.minor < 0 || entry.minor == minor)) return entry.path;
    }
    return std::string("/dev/") + name;
}

int add_misc(const void* key, int minor, const char* name, const file_operations* fops, bool kernel) {
    if (name == nullptr || *name == '\0' || fops == nullptr) return -EINVAL;
    std::lock_guard<sys::Mutex> guard(g_nodes_mutex);
    std::string path = misc_node_path(name, minor);
    std::set<int> used;
    for (const auto& [k, node] : misc_nodes()) {
        if (k == key || node.path == path) return -EBUSY;
        if (node.kernel == kernel) used.insert(node.minor);
    }
    if (minor == MISC_DYNAMIC_MINOR) {
        minor = 63;
        while (minor > 0 && used.count(minor) != 0) minor--;
        if (minor == 0) return -EBUSY;
    } else if (used.count(minor) != 0) {
        return -EBUSY;
    }
    auto* device = new NodeDevice(fops, MKDEV(MISC_MAJOR, minor));
    misc_nodes()[key] = MiscNode{path, minor, device, kernel};
    posix::register_node(path, device);
    return minor;
}

int remove_misc(const void* key) {
    std::lock_guard<sys::Mutex> guard(g_nodes_mutex);
    auto it = misc_nodes().find(key);
    if (it == misc_nodes().end()) return -EINVAL;
    posix::unregister_node(it->second.path);
    retired_nodes().push_back(it->second.device);
    misc_nodes().erase(it);
    return 0;
}

// ---- character devices ---------------------------------------------------------------------------

struct ChrDev {
    std::string name;
    const file_operations* fops;
};
std::map<unsigned int, ChrDev>& chrdevs() {
    static auto* m = new std::map<unsigned int, ChrDev>();
    return *m;
}

// A node made with klib::mknod: the driver of its major serves it.
class ChrNode : public posix::Device {
public:
    ChrNode(unsigned int major, unsigned int minor) { inode_.i_rdev = MKDEV(major, minor); }
    int open(int flags, std::unique_ptr<posix::File>* out) override;
    inode inode_{};
};

std::map<std::string, ChrNode*>& chr_nodes() {
    static auto* m = new std::map<std::string, ChrNode*>();
    return *m;
}

// ---- /proc ----------------------------------------------------------------------------------------

class ProcFile : public posix::File {
public:
    explicit ProcFile(proc_dir_entry* entry) : entry_(entry) {}

    // The 2.6 protocol: the handler fills one page from offset `pos` and says where the
    // data starts; a handler that leaves *start null wrote the whole text from offset 0.
    ssize_t read(void* buffer, size_t length) override {
        if (entry_->read_proc == nullptr) return -EIO;
        if (length == 0) return 0;
        std::unique_ptr<char[]> page(new char[PAGE_SIZE]());
        int count = static_cast<int>(min_t(size_t, PROC_BLOCK_SIZE, length));
        char* start = nullptr;
        int eof = 0;
        int n = entry_->read_proc(page.get(), &start, static_cast<off_t>(pos_), count, &eof, entry_->data);
        if (n <= 0) return n < 0 ? n : 0;
        if (n > static_cast<int>(PAGE_SIZE)) n = static_cast<int>(PAGE_SIZE);
        if (start == nullptr) {
            if (pos_ >= n) return 0;
            start = page.get() + pos_;
            n -= static_cast<int>(pos_);
        }
        if (n > count) n = count;
        if (copy_to_user(buffer, start, static_cast<unsigned long>(n)) != 0) return -EFAULT;
        pos_ += n;
        return n;
    }

    ssize_t write(const void* buffer, size_t length) override {
        if (entry_->write_proc == nullptr) return -EIO;
        file f{};
        return entry_->write_proc(&f, static_cast<const char*>(buffer), length, entry_->data);
    }

    short poll_events() override { return POLLIN | POLLOUT | POLLRDNORM | POLLWRNORM; }

private:
    proc_dir_entry* entry_;
    loff_t pos_ = 0;
};

class ProcNode : public posix::Device {
public:
    explicit ProcNode(proc_dir_entry* entry) : entry_(entry) {}
    int open(int flags, std::unique_ptr<posix::File>* out) override {
        int acc = flags & O_ACCMODE;
        if ((acc != O_RDONLY && (entry_->mode & 0222) == 0) || (acc != O_WRONLY && (entry_->mode & 0444) == 0)) {
            return -EACCES;
        }
        *out = std::make_unique<ProcFile>(entry_);
        return 0;
    }

private:
    proc_dir_entry* entry_;
};

struct ProcEntry {
    proc_dir_entry* entry;
    ProcNode* node;
};
std::map<std::string, ProcEntry>& proc_entries() {
    static auto* m = new std::map<std::string, ProcEntry>();
    return *m;
}

}  // namespace

// ---- driver files ------------------------------------------------------------------------------------

long klib::detail::to_user_result(long rc) {
    if (rc == -ERESTARTSYS) return -EINTR;
    if (rc == -ENOIOCTLCMD) return -ENOTTY;
    return rc;
}

int klib::detail::open_driver_file(const file_operations* fops, inode* node, int flags,
                                   std::unique_ptr<posix::File>* out) {
    auto f = std::make_unique<KFile>(fops, node, flags);
    int rc = f->do_open();
    if (rc != 0) return rc;
    *out = std::move(f);
    return 0;
}

// ---- notifications -----------------------------------------------------------------------------------

void klib::detail::notify_mark(wait_queue_head_t* wq) {
    std::lock_guard<sys::Mutex> guard(g_poll_mutex);
    if (poll_map().count(wq) == 0) return;
    pending_queues().insert(wq);
    g_pending.store(true);
}

void klib::detail::notify_flush() {
    if (!g_pending.load() || t_flushing || klib::detail::irq_depth() != 0) return;
    t_flushing = true;
    // What a file's change marks meanwhile (its readiness asked of the driver, whose poll
    // may take interrupts) is flushed in the next round, not left to another thread.
    for (int round = 0; round < 8 && g_pending.load(); ++round) {
        std::lock_guard<sys::RecursiveMutex> notify(g_notify_mutex);
        std::vector<KFile*> files;
        {
            std::lock_guard<sys::Mutex> guard(g_poll_mutex);
            std::set<KFile*> unique;
            for (wait_queue_head_t* wq : pending_queues()) {
                auto it = poll_map().find(wq);
                if (it != poll_map().end()) unique.insert(it->second.begin(), it->second.end());
            }
            pending_queues().clear();
            g_pending.store(false);
            files.assign(unique.begin(), unique.end());
        }
        for (KFile* f : files) f->changed();
    }
    t_flushing = false;
}

void poll_wait(file* filp, wait_queue_head_t* wq, poll_table* table) {
    (void)filp;
    if (table == nullptr || wq == nullptr) return;
    auto* kf = reinterpret_cast<KFile*>(table);
    std::lock_guard<sys::Mutex> guard(g_poll_mutex);
    kf->tie(wq);
}

// ---- misc devices ----------------------------------------------------------------------------------------

int misc_register(miscdevice* misc) {
    if (misc == nullptr) return -EINVAL;
    int minor = add_misc(misc, misc->minor, misc->name, misc->fops, true);
    if (minor < 0) return minor;
    misc->minor = minor;
    return 0;
}

int misc_deregister(miscdevice* misc) { return remove_misc(misc); }

int qirumisc_register(qirumisc_dev* record) {
    if (record == nullptr) return -EINVAL;
    if (record->kind == QIRUMISC_BLOCK) {
        // A block entry: the disk appears under the platform's node names (add_disk).
        if (record->disk == nullptr || record->disk->layer != nullptr) return -EINVAL;
        add_disk(record->disk);
        return 0;
    }
    if (record->kind != QIRUMISC_CHAR) return -ENODEV;
    int minor = add_misc(record, record->minor, record->name, record->fops, false);
    return minor < 0 ? minor : 0;
}

void qirumisc_deregister(qirumisc_dev* record) {
    if (record == nullptr) return;
    if (record->kind == QIRUMISC_BLOCK) {
        if (record->disk != nullptr) del_gendisk(record->disk);
        return;
    }
    (void)remove_misc(record);
}

// ---- character devices -------------------------------------------------------------------------------------

int register_chrdev(unsigned int major, const char* name, const file_operations* fops) {
    if (fops == nullptr || major > 511) return -EINVAL;
    std::lock_guard<sys::Mutex> guard(g_nodes_mutex);
    if (major == 0) {
        for (major = 254; major > 0 && chrdevs().count(major) != 0; --major) {
        }
        if (major == 0) return -EBUSY;
        chrdevs()[major] = ChrDev{name != nullptr ? name : "", fops};
        return static_cast<int>(major);
    }
    if (chrdevs().count(major) != 0) return -EBUSY;
    chrdevs()[major] = ChrDev{name != nullptr ? name : "", fops};
    return 0;
}

int ChrNode::open(int flags, std::unique_ptr<posix::File>* out) {
    const file_operations* fops = nullptr;
    {
        std::lock_guard<sys::Mutex> guard(g_nodes_mutex);
        auto it = chrdevs().find(imajor(&inode_));
        if (it != chrdevs().end()) fops = it->second.fops;
    }
    if (fops == nullptr) return -ENXIO;
    auto f = std::make_unique<KFile>(fops, &inode_, flags);
    int rc = f->do_open();
    if (rc != 0) return rc;
    *out = std::move(f);
    return 0;
}

int klib::mknod(const std::string& path, unsigned int major, unsigned int minor) {
    std::lock_guard<sys::Mutex> guard(g_nodes_mutex);
    if (posix::has_node(path)) return -EEXIST;
    if (auto it = chr_nodes().find(path); it != chr_nodes().end()) {
        // The same node again after something took its path away: put it back.
        if (it->second->inode_.i_rdev != MKDEV(major, minor)) return -EEXIST;
        posix::register_node(path, it->second);
        return 0;
    }
    auto* node = new ChrNode(major, minor);
    chr_nodes()[path] = node;
    posix::register_node(path, node);
    return 0;
}

void unregister_chrdev(unsigned int major, const char* name) {
    (void)name;
    std::lock_guard<sys::Mutex> guard(g_nodes_mutex);
    chrdevs().erase(major);
}

// ---- /proc ----------------------------------------------------------------------------------------------

static std::string& failing_proc_entry() {
    static auto* name = new std::string();
    return *name;
}

void klib::fail_proc_creation(const std::string& name) {
    std::lock_guard<sys::Mutex> guard(g_nodes_mutex);
    failing_proc_entry() = name;
}

proc_dir_entry* create_proc_entry(const char* name, mode_t mode, proc_dir_entry* parent) {
    if (name == nullptr || *name == '\0' || parent != nullptr) return nullptr;
    std::lock_guard<sys::Mutex> guard(g_nodes_mutex);
    if (!failing_proc_entry().empty() && failing_proc_entry() == name) return nullptr;
    std::string path = std::string("/proc/") + name;
    if (proc_entries().count(path) != 0) return nullptr;
    auto* entry = static_cast<proc_dir_entry*>(kzalloc(sizeof(proc_dir_entry), GFP_KERNEL));
    if (entry == nullptr) return nullptr;
    entry->name = name;
    entry->mode = (mode & 0777) != 0 ? mode : 0444;
    auto* node = new ProcNode(entry);
    proc_entries()[path] = ProcEntry{entry, node};
    posix::register_node(path, node);
    return entry;
}

void remove_proc_entry(const char* name, proc_dir_entry* parent) {
    if (name == nullptr || parent != nullptr) return;
    std::lock_guard<sys::Mutex> guard(g_nodes_mutex);
    std::string path = std::string("/proc/") + name;
    auto it = proc_entries().find(path);
    if (it == proc_entries().end()) return;
    posix::unregister_node(path);
    // Open readers may still hold the entry: it and its node stay allocated.
    it->second.entry->read_proc = nullptr;
    it->second.entry->write_proc = nullptr;
    retired_nodes().push_back(it->second.node);
    retired_entries().push_back(it->second.entry);
    proc_entries().erase(it);
}

// ---- user copies ----------------------------------------------------------------------------------------------

bool klib_access_ok(int type, const void __user* address, unsigned long size) {
    (void)type;
    auto a = reinterpret_cast<uintptr_t>(address);
    if (size == 0) return true;
    if (a < 4096) return false;  // the null page is never the caller's
    return a + size >= a;
}

unsigned long copy_to_user(void __user* to, const void* from, unsigned long n) {
    if (!klib_access_ok(VERIFY_WRITE, to, n)) return n;
    return klib::detail::copy_checked(to, from, n, true) ? 0 : n;
}

unsigned long copy_from_user(void* to, const void __user* from, unsigned long n) {
    if (!klib_access_ok(VERIFY_READ, from, n)) {
        std::memset(to, 0, n);
        return n;
    }
    if (klib::detail::copy_checked(to, from, n, false)) return 0;
    std::memset(to, 0, n);
    return n;
}
