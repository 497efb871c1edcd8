// Driver nodes in the product's device switch: misc devices, /proc entries, user copies,
// poll wake-ups from interrupt context, and module loading with parameters.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/klib/blkdev.h"
#include "platform/klib/fs.h"
#include "platform/klib/host.h"
#include "platform/klib/miscdevice.h"
#include "platform/klib/module.h"
#include "platform/klib/proc_fs.h"
#include "platform/klib/slab.h"
#include "platform/klib/spinlock.h"
#include "platform/klib/timer.h"
#include "platform/posix/posix.h"
#include "platform/sys/sys.h"

namespace {

constexpr int64_t kMs = 1000000;

// A one-byte mailbox device: a timer (soft-interrupt context) posts the byte.
struct Box {
    int full = 0;
    char byte = 0;
    wait_queue_head_t wq;
    timer_list timer;
};
Box g_box;
int g_opens = 0;
int g_fail_open = 0;

int box_open(inode*, file* filp) {
    if (g_fail_open) return -ENOMEM;
    g_opens++;
    filp->private_data = &g_box;
    return 0;
}

int box_release(inode*, file*) {
    g_opens--;
    return 0;
}

ssize_t box_read(file* filp, char __user* buf, size_t count, loff_t*) {
    auto* box = static_cast<Box*>(filp->private_data);
    if (count < 1) return -EINVAL;
    if ((filp->f_flags & O_NONBLOCK) && !box->full) return -EAGAIN;
    if (wait_event_interruptible(box->wq, box->full != 0)) return -ERESTARTSYS;
    if (copy_to_user(buf, &box->byte, 1)) return -EFAULT;
    unsigned long f;
    spin_lock_irqsave(nullptr, f);
    box->full = 0;
    spin_unlock_irqrestore(nullptr, f);
    return 1;
}

unsigned int box_poll(file* filp, poll_table* wait) {
    auto* box = static_cast<Box*>(filp->private_data);
    poll_wait(filp, &box->wq, wait);
    return box->full ? (POLLIN | POLLRDNORM) : 0;
}

constexpr unsigned int kBoxSet = KLIB_IOW('b', 1, int);
constexpr unsigned int kBoxGet = KLIB_IOR('b', 2, int);

long box_ioctl(file* filp, unsigned int cmd, unsigned long arg) {
    auto* box = static_cast<Box*>(filp->private_data);
    int v = 0;
    switch (cmd) {
    case kBoxSet:
        if (get_user(v, reinterpret_cast<int __user*>(arg))) return -EFAULT;
        box->byte = static_cast<char>(v);
        return 0;
    case kBoxGet:
        return put_user(int(box->byte), reinterpret_cast<int __user*>(arg));
    default:
        return -ENOIOCTLCMD;
    }
}

void box_post(unsigned long c) {
    g_box.byte = static_cast<char>(c);
    g_box.full = 1;
    wake_up_interruptible(&g_box.wq);
}

const file_operations box_fops = {
    nullptr, nullptr, box_read, nullptr, box_poll, nullptr, box_ioctl, box_open, box_release,
};
miscdevice box_misc = {MISC_DYNAMIC_MINOR, "kbox", &box_fops};

class DriverNodes : public ::testing::Test {
protected:
    void SetUp() override {
        sys::set_time_mode(sys::TimeMode::Virtual);
        init_waitqueue_head(&g_box.wq);
        setup_timer(&g_box.timer, box_post, 'x');
        g_box.full = 0;
        ASSERT_EQ(misc_register(&box_misc), 0);
    }
    void TearDown() override {
        del_timer_sync(&g_box.timer);
        misc_deregister(&box_misc);
        EXPECT_EQ(g_opens, 0);
    }
    sys::AttachThread attach;
};

TEST_F(DriverNodes, MiscNodeServesTheDriversOperationsAndPollWakesFromATimer) {
    EXPECT_EQ(misc_register(&box_misc), -EBUSY);
    int fd = posix::open("/dev/kbox", O_RDWR);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(g_opens, 1);
    EXPECT_GT(box_misc.minor, 0);

    pollfd p{fd, POLLIN, 0};
    EXPECT_EQ(posix::poll(&p, 1, 0), 0);
    mod_timer(&g_box.timer, jiffies + 3);
    int64_t t0 = sys::monotonic_ns();
    EXPECT_EQ(posix::poll(&p, 1, 1000), 1);
    EXPECT_EQ(p.revents, POLLIN);
    EXPECT_GE(sys::monotonic_ns() - t0, 20 * kMs);
    EXPECT_LE(sys::monotonic_ns() - t0, 30 * kMs);

    // Mixed with a host descriptor the device's eventfd carries the readiness.
    int pipefd[2];
    ASSERT_EQ(::pipe(pipefd), 0);
    pollfd two[2] = {{pipefd[0], POLLIN, 0}, {fd, POLLIN, 0}};
    EXPECT_EQ(posix::poll(two, 2, 0), 1);
    EXPECT_EQ(two[1].revents, POLLIN);

    char c = 0;
    EXPECT_EQ(posix::read(fd, &c, 1), 1);
    EXPECT_EQ(c, 'x');
    EXPECT_EQ(posix::poll(two, 2, 0), 0);  // the eventfd follows the device back
    ::close(pipefd[0]);
    ::close(pipefd[1]);

    // A blocking read sleeps until the timer posts.
    mod_timer(&g_box.timer, jiffies + 10);
    t0 = sys::monotonic_ns();
    EXPECT_EQ(posix::read(fd, &c, 1), 1);
    EXPECT_GE(sys::monotonic_ns() - t0, 90 * kMs);
    EXPECT_EQ(posix::close(fd), 0);
    EXPECT_EQ(g_opens, 0);

    g_fail_open = 1;
    EXPECT_EQ(posix::open("/dev/kbox", O_RDWR), -1);
    EXPECT_EQ(errno, ENOMEM);
    g_fail_open = 0;
}

TEST_F(DriverNodes, ACharacterNodeWaitsForItsMajorAndComesBackWhenMadeAgain) {
    constexpr unsigned int kMajor = 231;
    const char* path = "/dev/kbox-chr";
    int rc = klib::mknod(path, kMajor, 0);  // made once per process
    ASSERT_TRUE(rc == 0 || rc == -EEXIST) << rc;
    EXPECT_EQ(klib::mknod(path, kMajor, 0), -EEXIST);
    EXPECT_EQ(posix::open(path, O_RDWR), -1);
    EXPECT_EQ(errno, ENXIO) << "no driver has the major yet";
    ASSERT_EQ(register_chrdev(kMajor, "kbox", &box_fops), 0);
    int fd = posix::open(path, O_RDWR);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(g_opens, 1);
    EXPECT_EQ(posix::close(fd), 0);

    // Something else took the path over and gave it up: the same node is made again.
    posix::unregister_node(path);
    EXPECT_EQ(klib::mknod(path, kMajor, 1), -EEXIST) << "another minor is another node";
    EXPECT_FALSE(posix::has_node(path));
    ASSERT_EQ(klib::mknod(path, kMajor, 0), 0);
    fd = posix::open(path, O_RDWR);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(posix::close(fd), 0);
    unregister_chrdev(kMajor, "kbox");
}

TEST_F(DriverNodes, UserCopiesReportBadPointersAndUnknownIoctlsAreRefused) {
    int fd = posix::open("/dev/kbox", O_RDWR | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    void* guard = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(guard, MAP_FAILED);

    int v = 'q';
    EXPECT_EQ(posix::ioctl(fd, kBoxSet, &v), 0);
    int out = 0;
    EXPECT_EQ(posix::ioctl(fd, kBoxGet, &out), 0);
    EXPECT_EQ(out, 'q');

    struct Case {
        unsigned long request;
        void* argument;
        int error;
    } cases[] = {
        {kBoxSet, nullptr, EFAULT}, {kBoxSet, guard, EFAULT}, {kBoxGet, guard, EFAULT},
        {kBoxGet, reinterpret_cast<void*>(16), EFAULT}, {0x1234, &v, ENOTTY},
    };
    for (const Case& c : cases) {
        errno = 0;
        EXPECT_EQ(posix::ioctl(fd, c.request, c.argument), -1) << std::hex << c.request;
        EXPECT_EQ(errno, c.error) << std::hex << c.request;
    }

    char byte;
    EXPECT_EQ(posix::read(fd, &byte, 1), -1);
    EXPECT_EQ(errno, EAGAIN);
    box_post('z');
    EXPECT_EQ(posix::read(fd, guard, 1), -1);
    EXPECT_EQ(errno, EFAULT);
    ::munmap(guard, 4096);
    posix::close(fd);
}

struct Interrupted {
    int fd;
    std::atomic<task_struct*> task{nullptr};
    std::atomic<int> rc{0};
    std::atomic<int> error{0};
};

TEST_F(DriverNodes, ASignalDuringABlockingReadEndsItWithEintr) {
    Interrupted r;
    r.fd = posix::open("/dev/kbox", O_RDWR);
    ASSERT_GE(r.fd, 0);
    sys::ThreadHandle h;
    ASSERT_EQ(sys::thread_create(&h, {}, [](void* p) -> void* {
        auto* r = static_cast<Interrupted*>(p);
        r->task = get_current();
        char c;
        r->rc = static_cast<int>(posix::read(r->fd, &c, 1));
        r->error = errno;
        return nullptr;
    }, &r), 0);
    sys::sleep_ns(50 * kMs);
    klib::send_signal(r.task.load());
    sys::thread_join(h);
    EXPECT_EQ(r.rc.load(), -1);
    EXPECT_EQ(r.error.load(), EINTR);
    posix::close(r.fd);
}

// ---- /proc -------------------------------------------------------------------------------------

std::string g_proc_written;

int proc_read(char* page, char** start, off_t off, int count, int* eof, void* data) {
    (void)start;
    if (off != 0) {
        *eof = 1;
        return 0;
    }
    int n = snprintf(page, static_cast<size_t>(count), "%s count=%d\n", static_cast<const char*>(data), count);
    *eof = 1;
    return n < count ? n : count - 1;
}

int proc_write(file*, const char __user* buffer, unsigned long count, void*) {
    char text[64] = {};
    unsigned long n = count < sizeof text - 1 ? count : sizeof text - 1;
    if (copy_from_user(text, buffer, n)) return 0;
    g_proc_written = text;
    return static_cast<int>(count);
}

TEST(ProcEntries, ReadGivesTheHandlersTextOnceAndWriteReachesItsHandler) {
    sys::set_time_mode(sys::TimeMode::Virtual);
    proc_dir_entry* e = create_proc_entry("driver/ktest", 0644, nullptr);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(create_proc_entry("driver/ktest", 0644, nullptr), nullptr);
    e->read_proc = proc_read;
    e->write_proc = proc_write;
    e->data = const_cast<char*>("hello");

    int fd = posix::open("/proc/driver/ktest", O_RDONLY);
    ASSERT_GE(fd, 0);
    char buf[8192] = {};
    ssize_t n = posix::read(fd, buf, sizeof buf);
    EXPECT_EQ(std::string(buf, static_cast<size_t>(n)), "hello count=3072\n");  // one block at most
    EXPECT_EQ(posix::read(fd, buf, sizeof buf), 0);
    posix::close(fd);

    fd = posix::open("/proc/driver/ktest", O_RDONLY);
    n = posix::read(fd, buf, 100);
    EXPECT_EQ(std::string(buf, static_cast<size_t>(n)), "hello count=100\n");
    posix::close(fd);

    fd = posix::open("/proc/driver/ktest", O_WRONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(posix::write(fd, "init\n", 5), 5);
    EXPECT_EQ(g_proc_written, "init\n");
    posix::close(fd);

    remove_proc_entry("driver/ktest", nullptr);
    EXPECT_EQ(posix::open("/proc/driver/ktest", O_RDONLY), -1);
}

// ---- modules ----------------------------------------------------------------------------------------

}  // namespace

static int test_level = 3;
static char* test_name = nullptr;
static bool test_flag = false;
module_param(test_level, int, 0644);
module_param(test_name, charp, 0444);
module_param(test_flag, bool, 0444);
static int g_inits = 0;
static int g_exits = 0;
static int g_init_result = 0;

static int test_init(void) {
    g_inits++;
    return g_init_result;
}
static void test_exit(void) { g_exits++; }

module_init(test_init);
module_exit(test_exit);

KLIB_DECLARE_MODULE(klib_test_mod);

TEST(Modules, InsmodSetsParametersAndCallsInitRmmodCallsExit) {
    // The module's statics as a first load finds them, and its calls counted from nothing.
    test_level = 3;
    test_name = nullptr;
    test_flag = false;
    g_inits = g_exits = 0;
    g_init_result = 0;
    EXPECT_EQ(klib::insmod(KLIB_MODULE(klib_test_mod), "test_level=0x10 test_name=abc test_flag"), 0);
    EXPECT_TRUE(klib::module_loaded("klib_test_mod"));
    EXPECT_EQ(test_level, 16);
    EXPECT_STREQ(test_name, "abc");
    EXPECT_TRUE(test_flag);
    EXPECT_EQ(klib::insmod(KLIB_MODULE(klib_test_mod)), -EEXIST);
    auto proc_modules = [] {
        char text[4096] = {};
        int fd = posix::open("/proc/modules", O_RDONLY);
        if (fd < 0) return std::string("(no /proc/modules)");
        ssize_t n = posix::read(fd, text, sizeof text - 1);
        posix::close(fd);
        return std::string(text, n > 0 ? size_t(n) : 0);
    };
    EXPECT_NE(proc_modules().find("klib_test_mod 0 0 - Live 0x00000000\n"), std::string::npos) << proc_modules();
    EXPECT_EQ(klib::rmmod("klib_test_mod"), 0);
    EXPECT_EQ(proc_modules().find("klib_test_mod"), std::string::npos);
    EXPECT_EQ(klib::rmmod("klib_test_mod"), -ENOENT);
    EXPECT_EQ(g_inits, 1);
    EXPECT_EQ(g_exits, 1);

    EXPECT_EQ(klib::insmod(KLIB_MODULE(klib_test_mod), "no_such=1"), -EINVAL);
    EXPECT_EQ(klib::insmod(KLIB_MODULE(klib_test_mod), "test_level=abc"), -EINVAL);
    g_init_result = -ENODEV;
    EXPECT_EQ(klib::insmod(KLIB_MODULE(klib_test_mod)), -ENODEV);
    EXPECT_FALSE(klib::module_loaded("klib_test_mod"));
    g_init_result = 0;
    EXPECT_EQ(g_exits, 1);
}

namespace {
std::vector<std::string> g_module_calls;
int g_whole_result = 0;
}  // namespace

TEST(Modules, ASubModuleStandsInForItsWholeUntilTheWholeLoadsAndReturnsWhenItFails) {
    g_module_calls.clear();
    const klib::ModuleRef part{"ktest_part", [] { g_module_calls.push_back("part init"); return 0; },
                               [] { g_module_calls.push_back("part exit"); }};
    const klib::ModuleRef whole{"ktest_whole", [] { g_module_calls.push_back("whole init"); return g_whole_result; },
                                [] { g_module_calls.push_back("whole exit"); }};
    EXPECT_EQ(klib::insmod_part(part, "ktest_part"), -EINVAL);
    ASSERT_EQ(klib::insmod_part(part, "ktest_whole"), 0);
    EXPECT_EQ(klib::insmod_part(part, "ktest_whole"), -EEXIST);
    // A whole that fails: the part is back, and nothing of the whole stays.
    g_whole_result = -ENODEV;
    EXPECT_EQ(klib::insmod(whole), -ENODEV);
    EXPECT_TRUE(klib::module_loaded("ktest_part"));
    EXPECT_FALSE(klib::module_loaded("ktest_whole"));
    g_whole_result = 0;
    ASSERT_EQ(klib::insmod(whole), 0);
    EXPECT_FALSE(klib::module_loaded("ktest_part"));
    EXPECT_EQ(klib::insmod_part(part, "ktest_whole"), -EEXIST) << "no part beside its whole";
    ASSERT_EQ(klib::rmmod("ktest_whole"), 0);
    EXPECT_FALSE(klib::module_loaded("ktest_part")) << "unloading the whole brings no part back";
    const std::vector<std::string> expected = {"part init", "part exit", "whole init", "part init",
                                               "part exit", "whole init", "whole exit"};
    EXPECT_EQ(g_module_calls, expected);
}

namespace {
// Thirteen rows, as corehub_drv's table: each records its init and exit; `g_failing_row`
// answers its init with -1.
std::vector<std::string> g_row_calls;
int g_failing_row = -1;
template <int N>
int row_init() {
    g_row_calls.push_back("init " + std::to_string(N));
    return N == g_failing_row ? -1 : 0;
}
template <int N>
void row_exit() {
    g_row_calls.push_back("exit " + std::to_string(N));
}
template <int... N>
std::vector<module_driver> rows(std::integer_sequence<int, N...>) {
    return {module_driver{row_init<N>, row_exit<N>}...};
}
std::vector<std::string> calls(const char* what, std::initializer_list<int> order) {
    std::vector<std::string> out;
    for (int n : order) out.push_back(std::string(what) + " " + std::to_string(n));
    return out;
}
}  // namespace

TEST(Modules, ADriverTableLoadsInRowOrderUnwindsAFailureAndUnloadsFromTheLastRow) {
    const std::vector<module_driver> table = rows(std::make_integer_sequence<int, 13>{});
    g_row_calls.clear();
    g_failing_row = -1;
    ASSERT_EQ(module_drivers_init(table.data(), 13), 0);
    EXPECT_EQ(g_row_calls, calls("init", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    g_row_calls.clear();
    module_drivers_exit(table.data(), 13);
    EXPECT_EQ(g_row_calls, calls("exit", {12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));

    // Row 1 fails: only row 0 is undone, and the row's own result is the table's.
    g_row_calls.clear();
    g_failing_row = 1;
    EXPECT_EQ(module_drivers_init(table.data(), 13), -1);
    EXPECT_EQ(g_row_calls, (std::vector<std::string>{"init 0", "init 1", "exit 0"}));
    // Row 12 fails: rows 11 down to 0 are undone, not row 12 itself.
    g_row_calls.clear();
    g_failing_row = 12;
    EXPECT_EQ(module_drivers_init(table.data(), 13), -1);
    std::vector<std::string> expected = calls("init", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    for (const std::string& e : calls("exit", {11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0})) expected.push_back(e);
    EXPECT_EQ(g_row_calls, expected);
    g_failing_row = -1;
}

// ---- DMA memory and pinned user pages ---------------------------------------------------------

#include "platform/hw/hw.h"
#include "platform/klib/dma.h"

namespace {

class DmaMemory : public ::testing::Test {
protected:
    void SetUp() override {
        sys::set_time_mode(sys::TimeMode::Virtual);
        sys::set_root((std::filesystem::temp_directory_path() / ("klib-dma-" + std::to_string(::getpid()))).string());
        ASSERT_TRUE(hw::ram_init());
    }
    void TearDown() override { std::filesystem::remove_all(sys::root()); }
    sys::AttachThread attach;
};

// A RAM disk of 1 MiB: its requests copy to and from a static area in the request function.
constexpr unsigned kRamSectors = 2048;
uint8_t g_ram[kRamSectors * 512];
void ram_request(request_queue* q) {
    request* rq;
    while ((rq = elv_next_request(q)) != nullptr) {
        uint8_t* at = g_ram + rq->sector * 512;
        const size_t n = size_t(rq->current_nr_sectors) * 512;
        if (rq_data_dir(rq) == WRITE) std::memcpy(at, rq->buffer, n); else std::memcpy(rq->buffer, at, n);
        end_request(rq, 1);
    }
}
const block_device_operations ram_fops = {};

// The block node copies a request's pages to or from the caller's memory as one run: every
// byte lands where the file's offset says, across pages and from an offset inside a sector,
// and a run that reaches memory the caller cannot use fails with EFAULT.
TEST_F(DmaMemory, ABlockNodesReadsAndWritesCrossPagesAndRefuseMemoryTheCallerCannotUse) {
    spinlock_t lock = SPIN_LOCK_UNLOCKED;
    const int major = register_blkdev(0, "kram");
    ASSERT_GT(major, 0);
    gendisk* disk = alloc_disk(1);
    ASSERT_NE(disk, nullptr);
    disk->major = major;
    disk->first_minor = 0;
    disk->fops = &ram_fops;
    disk->queue = blk_init_queue(ram_request, &lock);
    std::snprintf(disk->disk_name, sizeof disk->disk_name, "kram");
    set_capacity(disk, kRamSectors);
    for (size_t i = 0; i < sizeof g_ram; ++i) g_ram[i] = uint8_t(i * 7 + i / 4096);
    add_disk(disk);
    int fd = posix::open("/dev/kram", O_RDWR);
    ASSERT_GE(fd, 0);
    struct Range {
        off_t at;
        size_t length;
    };
    for (const Range& r : {Range{0, 512}, Range{100, 70000}, Range{4096 * 3 + 1, 300000}, Range{0, sizeof g_ram}}) {
        SCOPED_TRACE(r.at);
        std::vector<uint8_t> got(r.length);
        ASSERT_EQ(posix::lseek(fd, r.at, SEEK_SET), r.at);
        errno = 0;
        ASSERT_EQ(posix::read(fd, got.data(), r.length), ssize_t(r.length)) << errno;
        EXPECT_TRUE(std::equal(got.begin(), got.end(), g_ram + r.at));
    }
    std::vector<uint8_t> sent(50000);
    for (size_t i = 0; i < sent.size(); ++i) sent[i] = uint8_t(i % 251);
    ASSERT_EQ(posix::lseek(fd, 9000, SEEK_SET), 9000);
    ASSERT_EQ(posix::write(fd, sent.data(), sent.size()), ssize_t(sent.size()));
    EXPECT_TRUE(std::equal(sent.begin(), sent.end(), g_ram + 9000));
    // Eight pages, the last of them not mapped: a read and a write across it are refused.
    auto* area = static_cast<uint8_t*>(::mmap(nullptr, 8 * 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(area, MAP_FAILED);
    ASSERT_EQ(::mprotect(area + 7 * 4096, 4096, PROT_NONE), 0);
    ASSERT_EQ(posix::lseek(fd, 0, SEEK_SET), 0);
    errno = 0;
    EXPECT_EQ(posix::read(fd, area, 8 * 4096), -1);
    EXPECT_EQ(errno, EFAULT);
    ASSERT_EQ(posix::lseek(fd, 0, SEEK_SET), 0);
    errno = 0;
    EXPECT_EQ(posix::write(fd, area, 8 * 4096), -1);
    EXPECT_EQ(errno, EFAULT);
    EXPECT_EQ(posix::read(fd, area, 7 * 4096), 7 * 4096);
    EXPECT_TRUE(std::equal(area, area + 7 * 4096, g_ram));
    ::munmap(area, 8 * 4096);
    posix::close(fd);
    del_gendisk(disk);
    blk_cleanup_queue(disk->queue);
    put_disk(disk);
    unregister_blkdev(major, "kram");
}

TEST_F(DmaMemory, DmaAllocationsLieInTheSimulatedRamAndMapToItsBusAddresses) {
    void* dma = kmalloc(3000, GFP_KERNEL | GFP_DMA);
    void* plain = kmalloc(3000, GFP_KERNEL);
    ASSERT_NE(dma, nullptr);
    u32 bus = dma_map_single(nullptr, dma, 3000, DMA_TO_DEVICE);
    EXPECT_GE(bus, KLIB_DMA_ZONE_PHYS);
    EXPECT_LT(bus, KLIB_DMA_ZONE_PHYS + KLIB_DMA_ZONE_SIZE);
    EXPECT_EQ(hw::ram_ptr(bus, 3000), dma);
    EXPECT_TRUE(dma_mapping_error(dma_map_single(nullptr, plain, 3000, DMA_TO_DEVICE)));
    page* pg = alloc_page(GFP_KERNEL);
    ASSERT_NE(pg, nullptr);
    EXPECT_EQ(virt_to_phys(page_address(pg)) % PAGE_SIZE, 0u);
    EXPECT_EQ(virt_to_page(page_address(pg)), pg);
    __free_page(pg);
    kfree(dma);
    kfree(plain);
}

TEST_F(DmaMemory, PinnedPagesShadowTheUserPagesAndWriteBackWhenReleased) {
    alignas(4096) static uint8_t user[2 * 4096];
    std::memset(user, 0x11, sizeof user);
    page* pages[2] = {};
    down_read(&get_current()->mm->mmap_sem);
    ASSERT_EQ(get_user_pages(get_current(), get_current()->mm, reinterpret_cast<unsigned long>(user) + 100, 2, 1, 0,
                             pages, nullptr),
              2);
    up_read(&get_current()->mm->mmap_sem);
    auto* k = static_cast<uint8_t*>(page_address(pages[1]));
    EXPECT_EQ(k[0], 0x11);
    EXPECT_NE(virt_to_phys(k), 0u);  // a device can reach it
    k[5] = 0x22;                     // as a DMA into the page would
    EXPECT_EQ(user[4096 + 5], 0x11);
    page_cache_release(pages[0]);
    page_cache_release(pages[1]);
    EXPECT_EQ(user[4096 + 5], 0x22);
    // An unmapped range pins nothing.
    void* hole = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    page* none = nullptr;
    EXPECT_EQ(get_user_pages(get_current(), get_current()->mm, reinterpret_cast<unsigned long>(hole), 1, 0, 0, &none,
                             nullptr),
              -EFAULT);
    ::munmap(hole, 4096);
}

// A page pinned for writing gives back only the bytes the device wrote: what the program
// changed elsewhere in the page meanwhile (its other variables, the heap's own records beside
// a buffer) stays as the program left it.
TEST_F(DmaMemory, AReleasedPageGivesBackOnlyWhatTheDeviceWrote) {
    alignas(4096) static uint8_t user[4096];
    std::memset(user, 0x11, sizeof user);
    page* pinned = nullptr;
    down_read(&get_current()->mm->mmap_sem);
    ASSERT_EQ(get_user_pages(get_current(), get_current()->mm, reinterpret_cast<unsigned long>(user) + 1000, 1, 1, 0,
                             &pinned, nullptr),
              1);
    up_read(&get_current()->mm->mmap_sem);
    auto* k = static_cast<uint8_t*>(page_address(pinned));
    k[1000] = 0x22;  // the device's transfer into the buffer
    k[1001] = 0x23;
    user[10] = 0x33;    // the program's own bytes before the buffer, changed during the transfer
    user[4000] = 0x44;  // and after it
    page_cache_release(pinned);
    EXPECT_EQ(user[1000], 0x22);
    EXPECT_EQ(user[1001], 0x23);
    EXPECT_EQ(user[10], 0x33);
    EXPECT_EQ(user[4000], 0x44);
    EXPECT_EQ(user[999], 0x11);
}

// A device's transfer into a page that held much of what it writes leaves its bytes in many
// short runs (a decompressed picture over a zeroed buffer): every run goes back, in any
// number, and what the program changed between them stays. errno is left as it was.
TEST_F(DmaMemory, EveryRunOfAReleasedPageGoesBackHoweverManyThereAre) {
    struct Pattern {
        const char* name;
        size_t every, length, first;  // the device writes `length` bytes at first, first + every, ...
    };
    const Pattern patterns[] = {
        {"the whole page", 4096, 4096, 0},
        {"every other byte", 2, 1, 0},
        {"every other byte from the second", 2, 1, 1},
        {"three bytes of every seven", 7, 3, 2},
        {"the last byte alone", 4096, 1, 4095},
    };
    alignas(4096) static uint8_t user[4096];
    for (const Pattern& p : patterns) {
        SCOPED_TRACE(p.name);
        std::memset(user, 0x11, sizeof user);
        page* pinned = nullptr;
        down_read(&get_current()->mm->mmap_sem);
        ASSERT_EQ(get_user_pages(get_current(), get_current()->mm, reinterpret_cast<unsigned long>(user), 1, 1, 0,
                                 &pinned, nullptr),
                  1);
        up_read(&get_current()->mm->mmap_sem);
        auto* k = static_cast<uint8_t*>(page_address(pinned));
        std::vector<uint8_t> expected(user, user + sizeof user);
        for (size_t at = p.first; at < 4096; at += p.every)
            for (size_t i = at; i < at + p.length && i < 4096; ++i) k[i] = expected[i] = uint8_t(0x20 + i % 7);
        // The program's own bytes the device did not write, changed during the transfer.
        for (size_t i = 0; i < 4096; i += 61)
            if (expected[i] == 0x11) user[i] = expected[i] = 0x33;
        errno = 1234;
        page_cache_release(pinned);
        EXPECT_EQ(errno, 1234);
        size_t wrong = 0, first_wrong = 0;
        for (size_t i = 0; i < 4096; ++i)
            if (user[i] != expected[i] && wrong++ == 0) first_wrong = i;
        EXPECT_EQ(wrong, 0u) << "first at " << first_wrong;
    }
}

// A device that writes a page by DMA says which bytes it wrote (the DMA models report their
// writes to RAM): the changed bytes of that span go back together, what the program changed
// outside it stays as the program has it, and bytes changed outside the span (the driver's
// own copy of a transfer's tail) still come back.
TEST_F(DmaMemory, AReleasedPageGivesBackTheSpanTheDeviceWroteAndOnlyChangedBytesBesideIt) {
    struct Row {
        const char* name;
        size_t offset, length;  // the span the device wrote, from the first pinned page
        size_t every;           // of it, every `every`-th byte differs from what the page held
        size_t kernel_byte;     // a byte the driver changed itself (outside the span), or 0
    };
    const Row rows[] = {
        {"a whole page, every other byte new", 0, 4096, 2, 0},
        {"a buffer inside the page", 1000, 200, 3, 0},
        {"a span over the page's end into the next", 3000, 2000, 5, 0},
        {"a span and the driver's tail after it", 100, 900, 2, 1500},
        {"a single byte", 4095, 1, 1, 0},
    };
    alignas(4096) static uint8_t user[2 * 4096];
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::memset(user, 0x11, sizeof user);
        page* pinned[2] = {};
        down_read(&get_current()->mm->mmap_sem);
        ASSERT_EQ(get_user_pages(get_current(), get_current()->mm, reinterpret_cast<unsigned long>(user), 2, 1, 0,
                                 pinned, nullptr),
                  2);
        up_read(&get_current()->mm->mmap_sem);
        std::vector<uint8_t> expected(user, user + sizeof user);
        auto at = [&](size_t i) { return static_cast<uint8_t*>(page_address(pinned[i / 4096])) + i % 4096; };
        for (size_t i = r.offset; i < r.offset + r.length; ++i) {
            const uint8_t value = (i - r.offset) % r.every == 0 ? uint8_t(0x20 + i % 7) : uint8_t(0x11);
            *at(i) = expected[i] = value;
        }
        // The device reports its span a page at a time, as its bus addresses are a page's.
        for (size_t i = r.offset; i < r.offset + r.length;) {
            const size_t n = std::min(r.offset + r.length - i, 4096 - i % 4096);
            hw::ram_written(virt_to_phys(at(i)), n);
            i += n;
        }
        if (r.kernel_byte != 0) *at(r.kernel_byte) = expected[r.kernel_byte] = 0x5A;
        // The program's own bytes outside the span, changed during the transfer.
        for (size_t i = 7; i < sizeof user; i += 61)
            if ((i < r.offset || i >= r.offset + r.length) && i != r.kernel_byte) user[i] = expected[i] = 0x33;
        errno = 1234;
        page_cache_release(pinned[0]);
        page_cache_release(pinned[1]);
        EXPECT_EQ(errno, 1234);
        size_t wrong = 0, first_wrong = 0;
        for (size_t i = 0; i < sizeof user; ++i)
            if (user[i] != expected[i] && wrong++ == 0) first_wrong = i;
        EXPECT_EQ(wrong, 0u) << "first at " << first_wrong;
    }
    // A write reported after the release, or to a page nobody pinned, changes nothing.
    page* plain = alloc_page(GFP_KERNEL);
    ASSERT_NE(plain, nullptr);
    hw::ram_written(virt_to_phys(page_address(plain)), PAGE_SIZE);
    hw::ram_written(KLIB_DMA_ZONE_PHYS + KLIB_DMA_ZONE_SIZE - 1, 100);
    __free_page(plain);
}

// A page the program made read-only while the device held it is not written at the release,
// and the release goes on (as the kernel's would: the program's own mapping refuses it).
TEST_F(DmaMemory, APageMadeReadOnlyBeforeItsReleaseIsLeftAsItIs) {
    void* area = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(area, MAP_FAILED);
    page* pinned = nullptr;
    down_read(&get_current()->mm->mmap_sem);
    ASSERT_EQ(get_user_pages(get_current(), get_current()->mm, reinterpret_cast<unsigned long>(area), 1, 1, 0, &pinned,
                             nullptr),
              1);
    up_read(&get_current()->mm->mmap_sem);
    auto* k = static_cast<uint8_t*>(page_address(pinned));
    for (size_t i = 0; i < 4096; i += 2) k[i] = 0x22;
    ASSERT_EQ(::mprotect(area, 4096, PROT_READ), 0);
    errno = 1234;
    page_cache_release(pinned);
    EXPECT_EQ(errno, 1234);
    const auto* bytes = static_cast<const uint8_t*>(area);
    size_t written = 0;
    for (size_t i = 0; i < 4096; ++i) written += bytes[i] != 0;
    EXPECT_EQ(written, 0u);
    ::munmap(area, 4096);
}

}  // namespace
