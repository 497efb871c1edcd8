// Kernel threads, completions and kernel opens of nodes by path.
#include <cstdarg>
#include <cstdio>

#include "platform/klib/completion.h"
#include "platform/klib/blkdev.h"
#include "platform/klib/internal.h"
#include "platform/klib/slab.h"
#include "platform/klib/spinlock.h"
#include "platform/posix/posix.h"

namespace {

// Lives on the heap because kernel_thread may return before the new thread has read it;
// kthread_entry deletes it.
struct KThreadStart {
    int (*fn)(void*);
    void* arg;
};

// Thrown by complete_and_exit through the thread function's frames.
struct KThreadExit {
    // May be null, in which case the thread ends without signalling anyone.
    struct completion* comp;
};

void* kthread_entry(void* raw) {
    // Copied and freed before the function runs, so neither a return nor a thrown exit leaks it.
    KThreadStart start = *static_cast<KThreadStart*>(raw);
    delete static_cast<KThreadStart*>(raw);
    try {
        (void)start.fn(start.arg);
    } catch (const KThreadExit& exit) {
        // By now the thread function's frames are unwound, so a waiter wakes after its locals are
        // destroyed.
        if (exit.comp != nullptr) complete(exit.comp);
    }
    return nullptr;
}

// A node opened from the kernel: the file's operations forward to the descriptor.
struct KernelOpenFile {
    // Callers hold only the address of this member, and kfile_fd steps back from it to the whole
    // record.
    struct file filp;
    struct inode node;
    int fd;
};

int kfile_fd(struct file* f) { return container_of(f, KernelOpenFile, filp)->fd; }

// Turns the -1 and errno style into a negative code: -1 with errno 2 gives -2. If errno is 0, -EIO
// keeps the failure from looking like success.
long kfile_result(long rc) { return rc < 0 ? -(errno != 0 ? errno : EIO) : rc; }

// The position argument is ignored: the descriptor keeps its own, which kfile_llseek moves.
ssize_t kfile_read(struct file* f, char __user* buf, size_t n, loff_t* pos) {
    (void)pos;
    return kfile_result(posix::read(kfile_fd(f), buf, n));
}

ssize_t kfile_write(struct file* f, const char __user* buf, size_t n, loff_t* pos) {
    (void)pos;
    return kfile_result(posix::write(kfile_fd(f), buf, n));
}

loff_t kfile_llseek(struct file* f, loff_t offset, int whence) {
    return kfile_result(posix::lseek(kfile_fd(f), static_cast<off_t>(offset), whence));
}

int kfile_ioctl(struct inode*, struct file* f, unsigned int cmd, unsigned long arg) {
    return static_cast<int>(kfile_result(posix::ioctl(kfile_fd(f), cmd, reinterpret_cast<void*>(arg))));
}

const file_operations kKernelOpenOps = {nullptr, kfile_llseek, kfile_read, kfile_write, nullptr, kfile_ioctl,
                                        nullptr, nullptr,      nullptr};

}  // namespace

// The number returned comes from a counter starting at 1000 and is not a thread id of the host.
int kernel_thread(int (*fn)(void*), void* arg, unsigned long flags) {
    (void)flags;
    if (fn == nullptr) return -EINVAL;
    static std::atomic<int> next_pid{1000};
    auto* start = new KThreadStart{fn, arg};
    sys::ThreadAttr attr;
    attr.name = "kthread";
    sys::ThreadHandle handle;
    if (sys::thread_create(&handle, attr, kthread_entry, start) != 0) {
        // No thread took over the record, so it is still owned here.
        delete start;
        return -EAGAIN;
    }
    return next_pid++;
}

// Must run on a thread made by kernel_thread, where kthread_entry catches the throw. A catch-all
// or noexcept function in between would stop it. The code is discarded.
void complete_and_exit(struct completion* comp, long code) {
    (void)code;
    throw KThreadExit{comp};
}

void daemonize(const char* name, ...) {
    va_list args;
    va_start(args, name);
    std::vsnprintf(get_current()->comm, sizeof get_current()->comm, name, args);
    va_end(args);
}

void init_completion(struct completion* x) {
    x->done = 0;
    init_waitqueue_head(&x->wait);
}

// Completions are counted, so one signalled before the wait is not lost: after two calls of
// complete, two waits in turn pass and done goes 2, 1, 0.
void wait_for_completion(struct completion* x) {
    wait_event(x->wait, x->done > 0);
    unsigned long flags;
    local_irq_save(flags);
    x->done--;
    local_irq_restore(flags);
}

void complete(struct completion* x) {
    unsigned long flags;
    local_irq_save(flags);
    // Raised before the wake-up, since the waiter tests done > 0.
    x->done++;
    wake_up(&x->wait);
    local_irq_restore(flags);
}

struct file* filp_open(const char* path, int flags, int mode) {
    int fd = posix::open(path, flags, static_cast<mode_t>(mode));
    // Failures come back as encoded errors, so callers must test with IS_ERR, not against null.
    if (fd < 0) return static_cast<struct file*>(ERR_PTR(-(errno != 0 ? errno : ENOENT)));
    auto* k = static_cast<KernelOpenFile*>(kzalloc(sizeof(KernelOpenFile), GFP_KERNEL));
    if (k == nullptr) {
        posix::close(fd);
        return static_cast<struct file*>(ERR_PTR(-ENOMEM));
    }
    k->fd = fd;
    k->filp.f_op = &kKernelOpenOps;
    k->filp.f_flags = static_cast<unsigned int>(flags);
    int acc = flags & O_ACCMODE;
    // O_RDONLY is 0 on Linux and has no bit to test, hence the comparisons of the masked value;
    // O_RDWR sets both modes.
    k->filp.f_mode = (acc == O_RDONLY || acc == O_RDWR ? FMODE_READ : 0) | (acc == O_WRONLY || acc == O_RDWR ? FMODE_WRITE : 0);
    k->filp.f_inode = &k->node;
    posix::File* device = posix::device_file(fd);
    k->node.i_bdev = device != nullptr ? klib::detail::file_bdev(device) : nullptr;
    return &k->filp;
}

// Takes only files from filp_open. The record is freed even if the close fails, so the pointer is
// dead either way.
int filp_close(struct file* filp, void* owner) {
    (void)owner;
    if (filp == nullptr || IS_ERR(filp)) return -EBADF;
    auto* k = container_of(filp, KernelOpenFile, filp);
    int rc = posix::close(k->fd);
    kfree(k);
    return rc < 0 ? -EBADF : 0;
}

// Gives 0 for a node without a block device; 2048 sectors give 1048576 bytes.
loff_t i_size_read(const struct inode* inode) {
    if (inode == nullptr || inode->i_bdev == nullptr) return 0;
    return static_cast<loff_t>(inode->i_bdev->bd_sectors * 512);
}
