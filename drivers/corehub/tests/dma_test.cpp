// The DMA controller driver: channels handed out and freed, chains run to their end
// through /dev/dma, completion from the tasklet, /proc/driver/dma, suspend.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "drivers/corehub/kbp2610_dma.h"
#include "drivers/corehub/tests/corehub_fixture.h"
#include "platform/hw/hw.h"
#include "platform/klib/interrupt.h"
#include "platform/sys/sys.h"

namespace corehub_test {
namespace dma_test {

using DmaController = Machine;

constexpr const char* kNode = "/dev/dma";
constexpr uint32_t kWords = (2u << 18) | (2u << 21);  // 32-bit source and destination beats
constexpr uint32_t kIncrement = (1u << 26) | (1u << 27);
constexpr uint32_t kLastItem = 1u << 31;  // terminal-count interrupt at its end
constexpr uint32_t kSrc = 0x11000000, kDst = 0x11100000, kItems = 0x11200000;

void* arg(unsigned long value) { return reinterpret_cast<void*>(value); }

// The ioctl's result as the driver gave it: 0 or -errno.
int ioc(int fd, unsigned long cmd, void* argument) {
    int rc = posix::ioctl(fd, cmd, argument);
    return rc < 0 ? -errno : rc;
}

std::string read_proc() {
    int fd = posix::open("/proc/driver/dma", O_RDONLY);
    EXPECT_GE(fd, 0);
    std::string text;
    char buf[512];
    ssize_t n;
    while ((n = posix::read(fd, buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
    posix::close(fd);
    return text;
}

std::string proc_text(const char* state, int channel_with_one = -1) {
    std::string text = " version: 01.00.023\n";
    for (int i = 0; i < 8; ++i) {
        text += " " + std::to_string(i) + ":\t" + (i == channel_with_one ? "1" : "0") + "\t " + state + "\n";
    }
    return text;
}

kbp2610_dma_record record(uint32_t channel, uint32_t src = kSrc, uint32_t dst = kDst, uint32_t words = 4) {
    kbp2610_dma_record r{};
    r.item = {src, dst, 0, kWords | kIncrement | kLastItem | words};
    r.channel = channel;
    return r;
}

uint8_t* ram(uint32_t phys, size_t n) { return static_cast<uint8_t*>(hw::ram_ptr(phys, n)); }

TEST_F(DmaController, ProcListsEveryChannelBusyBeforeProbeAndFreeAfter) {
    EXPECT_EQ(read_proc(), proc_text("free"));
    ASSERT_EQ(klib::rmmod("corehub_drv"), 0);
    klib::fail_driver_registration("kbp2610_dmac");
    ASSERT_EQ(klib::insmod(KLIB_MODULE(corehub_drv)), 0) << "the row's failures are only printed";
    klib::fail_driver_registration("");
    EXPECT_TRUE(printk_has("<7>dmac> driver error\n"));
    EXPECT_EQ(read_proc(), proc_text("busy"));
    EXPECT_EQ(kbp2610_request_dma(0, nullptr, 0), -EBUSY) << "nothing is handed out before probe";
}

TEST_F(DmaController, AChainCopiesAsMemcpyDoesAndCountsOneInterrupt) {
    // Three items of 4095, 1000 and 5 words; only the last interrupts.
    const uint32_t counts[3] = {4095, 1000, 5};
    uint32_t total = 0;
    for (uint32_t c : counts) total += c * 4;
    uint8_t* src = ram(kSrc, total);
    uint8_t* dst = ram(kDst, total);
    ASSERT_NE(src, nullptr);
    ASSERT_NE(dst, nullptr);
    for (uint32_t i = 0; i < total; ++i) src[i] = static_cast<uint8_t>(i * 7 + 3);
    std::memset(dst, 0, total);
    uint32_t offset = 0;
    kbp2610_dma_item items[3];
    for (int i = 0; i < 3; ++i) {
        items[i] = {kSrc + offset, kDst + offset, i < 2 ? kItems + 16u * (i + 1) : 0u,
                    kWords | kIncrement | counts[i] | (i == 2 ? kLastItem : 0u)};
        offset += counts[i] * 4;
    }
    std::memcpy(ram(kItems, sizeof items), items, sizeof items);

    int fd = posix::open(kNode, O_RDWR);
    ASSERT_GE(fd, 0);
    kbp2610_dma_record r{};
    r.item = items[0];
    r.channel = 4;
    ASSERT_EQ(ioc(fd, KBP2610_DMA_IOC_REQUEST, &r), 0);
    EXPECT_EQ(ioc(fd, KBP2610_DMA_IOC_REQUEST, &r), -EBUSY) << "held";
    ASSERT_EQ(ioc(fd, KBP2610_DMA_IOC_ENABLE_SYNC, arg(4)), 0);
    EXPECT_EQ(std::memcmp(src, dst, total), 0);
    EXPECT_EQ(ioc(fd, KBP2610_DMA_IOC_ACTIVE, arg(4)), 0);
    ASSERT_EQ(ioc(fd, KBP2610_DMA_IOC_FREE, arg(4)), 0);
    EXPECT_EQ(ioc(fd, KBP2610_DMA_IOC_FREE, arg(4)), -EINVAL) << "not held any more";
    settle();
    EXPECT_EQ(read_proc(), proc_text("free", 4));
    posix::close(fd);
}

// The controller reports every byte it writes to RAM, and only those (what the kernel layer
// gives back of a pinned page rests on it): a chain's destination, item by item.
std::mutex g_written_mutex;
std::vector<std::pair<uint32_t, size_t>> g_written;
void note_written(uint32_t phys, size_t length) {
    std::lock_guard<std::mutex> guard(g_written_mutex);
    g_written.emplace_back(phys, length);
}

TEST_F(DmaController, AChainReportsTheBytesItWroteToRamAndNoOthers) {
    const uint32_t counts[3] = {4095, 1000, 5};
    const uint32_t gap = 64;  // the second item's destination lies past a gap it leaves alone
    uint32_t total = 0;
    for (uint32_t c : counts) total += c * 4;
    std::memset(ram(kDst, total + gap), 0, total + gap);
    kbp2610_dma_item items[3];
    uint32_t offset = 0;
    for (int i = 0; i < 3; ++i) {
        const uint32_t to = kDst + offset + (i > 0 ? gap : 0u);
        items[i] = {kSrc + offset, to, i < 2 ? kItems + 16u * (i + 1) : 0u,
                    kWords | kIncrement | counts[i] | (i == 2 ? kLastItem : 0u)};
        offset += counts[i] * 4;
    }
    std::memcpy(ram(kItems, sizeof items), items, sizeof items);
    g_written.clear();
    const hw::RamWriteWatcher before = hw::set_ram_write_watcher(note_written);
    int fd = posix::open(kNode, O_RDWR);
    ASSERT_GE(fd, 0);
    kbp2610_dma_record r{};
    r.item = items[0];
    r.channel = 4;
    EXPECT_EQ(ioc(fd, KBP2610_DMA_IOC_REQUEST, &r), 0);
    EXPECT_EQ(ioc(fd, KBP2610_DMA_IOC_ENABLE_SYNC, arg(4)), 0);
    EXPECT_EQ(ioc(fd, KBP2610_DMA_IOC_FREE, arg(4)), 0);
    posix::close(fd);
    settle();
    EXPECT_EQ(hw::set_ram_write_watcher(before), note_written);
    std::vector<uint8_t> reported(total + gap);
    {
        std::lock_guard<std::mutex> guard(g_written_mutex);
        for (const auto& [phys, length] : g_written) {
            ASSERT_GE(phys, kDst);
            ASSERT_LE(phys - kDst + length, reported.size());
            std::fill_n(reported.begin() + (phys - kDst), length, uint8_t{1});
        }
    }
    for (uint32_t i = 0; i < total + gap; ++i) {
        const bool written = i < counts[0] * 4 || i >= counts[0] * 4 + gap;
        ASSERT_EQ(reported[i], written ? 1 : 0) << "at " << i;
    }
}

TEST_F(DmaController, AChannelTheHardwareReportsRunningCanBeNeitherRequestedNorFreed) {
    int fd = posix::open(kNode, O_RDWR);
    ASSERT_GE(fd, 0);
    sim::dmac::stick_channel(2, true);
    kbp2610_dma_record r = record(2);
    EXPECT_EQ(ioc(fd, KBP2610_DMA_IOC_REQUEST, &r), -EBUSY) << "nobody holds it, yet it runs";
    EXPECT_EQ(ioc(fd, KBP2610_DMA_IOC_ACTIVE, arg(2)), -EBUSY);
    sim::dmac::stick_channel(2, false);
    kbp2610_disable_dma(2);

    r = record(5);
    ASSERT_EQ(ioc(fd, KBP2610_DMA_IOC_REQUEST, &r), 0);
    sim::dmac::stick_channel(5, true);
    EXPECT_EQ(ioc(fd, KBP2610_DMA_IOC_FREE, arg(5)), -EBUSY);
    EXPECT_EQ(ioc(fd, KBP2610_DMA_IOC_ENABLE, arg(5)), -EBUSY);
    EXPECT_NE(read_proc().find(" 5:\t0\t busy\n"), std::string::npos) << "still held";
    sim::dmac::stick_channel(5, false);
    EXPECT_EQ(ioc(fd, KBP2610_DMA_IOC_DISABLE, arg(5)), 0);
    EXPECT_EQ(ioc(fd, KBP2610_DMA_IOC_FREE, arg(5)), 0);
    posix::close(fd);
}

TEST_F(DmaController, ARecordNamingNoChannelIsRefusedBeforeAnythingIsTouched) {
    int fd = posix::open(kNode, O_RDWR);
    ASSERT_GE(fd, 0);
    for (unsigned long cmd : {KBP2610_DMA_IOC_REQUEST, KBP2610_DMA_IOC_WAIT4REQUEST}) {
        kbp2610_dma_record r = record(8);
        EXPECT_EQ(ioc(fd, cmd, &r), -EINVAL) << std::hex << cmd;
        r.channel = 0xFFFFFFFF;
        EXPECT_EQ(ioc(fd, cmd, &r), -EINVAL) << std::hex << cmd;
        EXPECT_EQ(ioc(fd, cmd, nullptr), -EFAULT) << std::hex << cmd;
    }
    for (unsigned long cmd : {KBP2610_DMA_IOC_ENABLE, KBP2610_DMA_IOC_FREE, KBP2610_DMA_IOC_ENABLE_SYNC}) {
        EXPECT_EQ(ioc(fd, cmd, arg(8)), -EINVAL) << std::hex << cmd;
    }
    EXPECT_EQ(ioc(fd, 0x40046728, arg(0)), -EINVAL);
    EXPECT_EQ(kbp2610_wait4request_dma(8, nullptr, 0), -EINVAL);
    EXPECT_EQ(read_proc(), proc_text("free")) << "no channel was taken";
    posix::close(fd);
}

TEST_F(DmaController, EnableSyncWithTheCompletionAlreadySeenReturnsAtOnce) {
    int fd = posix::open(kNode, O_RDWR);
    ASSERT_GE(fd, 0);
    kbp2610_dma_record r = record(5);
    ASSERT_EQ(ioc(fd, KBP2610_DMA_IOC_REQUEST, &r), 0);
    ASSERT_EQ(ioc(fd, KBP2610_DMA_IOC_ENABLE, arg(5)), 0);
    settle();  // the completion arrives before anyone waits
    // An item that never interrupts: only the flag already set can end the wait.
    r.item.control = kWords | kIncrement | 4;
    ASSERT_EQ(ioc(fd, KBP2610_DMA_IOC_SET_SG, &r), 0);
    EXPECT_EQ(ioc(fd, KBP2610_DMA_IOC_ENABLE_SYNC, arg(5)), 0);
    EXPECT_EQ(ioc(fd, KBP2610_DMA_IOC_FREE, arg(5)), 0);
    posix::close(fd);
}

struct Seen {
    int calls = 0;
    kbp2610_dma_status status{};
};

void record_status(int channel, kbp2610_dma_status* status, unsigned long data) {
    auto* seen = reinterpret_cast<Seen*>(data);
    (void)channel;
    seen->calls++;
    seen->status = *status;
}

TEST_F(DmaController, AnErrorReachesTheCallbackOnceAndLowersTheLine) {
    Seen seen;
    ASSERT_EQ(kbp2610_request_dma(1, record_status, reinterpret_cast<unsigned long>(&seen)), 0);
    kbp2610_dma_item item = record(1).item;
    kbp2610_set_dma_sg(1, &item);
    sim::dmac::fail_channel(1);
    unsigned long before = klib::irq_count(169);
    ASSERT_EQ(kbp2610_enable_dma(1), 0);
    settle();
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.status.error, 1);
    EXPECT_EQ(seen.status.tc, 0);
    // The error status is cleared with the terminal count, so the level line goes down.
    EXPECT_EQ(hw::phys_rd32(sim::dmac::kPhys + 0x018), 0u);
    unsigned long runs = klib::irq_count(169) - before;
    EXPECT_LE(runs, 2u);
    settle();
    EXPECT_EQ(klib::irq_count(169) - before, runs);

    // The next run on the channel completes normally and reports where it stopped.
    ASSERT_EQ(kbp2610_enable_dma(1), 0);
    settle();
    EXPECT_EQ(seen.calls, 2);
    EXPECT_EQ(seen.status.error, 0);
    EXPECT_EQ(seen.status.tc, 1);
    EXPECT_EQ(seen.status.src, kSrc + 16);
    EXPECT_EQ(seen.status.dst, kDst + 16);
    EXPECT_EQ(kbp2610_free_dma(1), 0);
}

TEST_F(DmaController, ATransferTheBusRefusesEndsTheSyncedEnableWithEioAndFreesTheChannel) {
    // Channel 1: the decompressor holds lines 170 and 171 (channels 2 and 3).
    int fd = posix::open(kNode, O_RDWR);
    ASSERT_GE(fd, 0);
    uint32_t* looping = reinterpret_cast<uint32_t*>(ram(kItems, 16));
    struct Case {
        const char* what;
        kbp2610_dma_item item;
        uint64_t items;  // finished before the error
    };
    const Case cases[] = {
        {"a source where nothing answers", {0xF0000000, kDst, 0, kWords | kIncrement | kLastItem | 2}, 0},
        {"a destination where nothing answers", {kSrc, 0x40000000, 0, kWords | kIncrement | kLastItem | 2}, 0},
        // An item that names itself as the next one: the controller gives up after 30000.
        {"a chain that loops", {kSrc, kDst, kItems, kWords | kIncrement | 2}, 30000},
    };
    for (const Case& c : cases) {
        std::memcpy(looping, &c.item, sizeof c.item);
        kbp2610_dma_record r{};
        r.item = c.item;
        r.channel = 1;
        uint64_t items = sim::dmac::channel_items(1);
        ASSERT_EQ(ioc(fd, KBP2610_DMA_IOC_REQUEST, &r), 0) << c.what;
        EXPECT_EQ(ioc(fd, KBP2610_DMA_IOC_ENABLE_SYNC, arg(1)), -EIO) << c.what;
        EXPECT_EQ(sim::dmac::channel_items(1) - items, c.items) << c.what;
        EXPECT_EQ(ioc(fd, KBP2610_DMA_IOC_ACTIVE, arg(1)), 0) << c.what << ": stopped";
        EXPECT_EQ(ioc(fd, KBP2610_DMA_IOC_FREE, arg(1)), 0) << c.what;
    }
    // The next transfer on the channel copies.
    std::memset(ram(kSrc, 16), 0x5A, 16);
    std::memset(ram(kDst, 16), 0, 16);
    kbp2610_dma_record r = record(1);
    ASSERT_EQ(ioc(fd, KBP2610_DMA_IOC_REQUEST, &r), 0);
    EXPECT_EQ(ioc(fd, KBP2610_DMA_IOC_ENABLE_SYNC, arg(1)), 0);
    EXPECT_EQ(std::memcmp(ram(kSrc, 16), ram(kDst, 16), 16), 0);
    EXPECT_EQ(ioc(fd, KBP2610_DMA_IOC_FREE, arg(1)), 0);
    posix::close(fd);
}

TEST_F(DmaController, AWaitingRequestGetsTheChannelWhenItsHolderFreesIt) {
    ASSERT_EQ(kbp2610_request_dma(7, nullptr, 0), 0);
    struct Waiter {
        std::atomic<int> result{1};
        int64_t at = 0;
    } w;
    sys::ThreadHandle h;
    ASSERT_EQ(sys::thread_create(&h, {}, [](void* p) -> void* {
        auto* w = static_cast<Waiter*>(p);
        w->result = kbp2610_wait4request_dma(7, nullptr, 0);
        w->at = sys::monotonic_ns();
        return nullptr;
    }, &w), 0);
    sys::sleep_ns(20 * kMs);
    EXPECT_EQ(w.result.load(), 1) << "still waiting";
    int64_t freed = sys::monotonic_ns();
    ASSERT_EQ(kbp2610_free_dma(7), 0);
    sys::thread_join(h);
    EXPECT_EQ(w.result.load(), 0);
    EXPECT_EQ(w.at, freed);
    EXPECT_EQ(kbp2610_request_dma(7, nullptr, 0), -EBUSY) << "the waiter holds it now";
    EXPECT_EQ(kbp2610_free_dma(7), 0);
}

TEST_F(DmaController, AChannelLeftHeldAtUnloadCanBeRequestedAfterTheNextLoad) {
    int fd = posix::open(kNode, O_RDWR);
    ASSERT_GE(fd, 0);
    kbp2610_dma_record r = record(4);
    ASSERT_EQ(ioc(fd, KBP2610_DMA_IOC_REQUEST, &r), 0);
    posix::close(fd);  // never freed
    ASSERT_EQ(kbp2610_request_dma(5, nullptr, 0), 0);  // nor this one

    ASSERT_EQ(klib::rmmod("corehub_drv"), 0);
    ASSERT_EQ(klib::insmod(KLIB_MODULE(corehub_drv)), 0);
    EXPECT_EQ(read_proc(), proc_text("free"));
    fd = posix::open(kNode, O_RDWR);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ioc(fd, KBP2610_DMA_IOC_REQUEST, &r), 0) << "its interrupt line was given back";
    EXPECT_EQ(ioc(fd, KBP2610_DMA_IOC_ENABLE_SYNC, arg(4)), 0);
    EXPECT_EQ(ioc(fd, KBP2610_DMA_IOC_FREE, arg(4)), 0);
    posix::close(fd);
    EXPECT_EQ(kbp2610_request_dma(5, nullptr, 0), 0);
    EXPECT_EQ(kbp2610_free_dma(5), 0);
}

TEST_F(DmaController, SuspendDoesNotWaitForChannelSix) {
    // Channel 6 belongs to the flash driver, which would refuse a suspend with it running;
    // without it the power-management device refuses the suspend after this driver's hook.
    ASSERT_EQ(klib::rmmod("corehub2_drv"), 0);
    Seen seen;
    ASSERT_EQ(kbp2610_request_dma(0, record_status, reinterpret_cast<unsigned long>(&seen)), 0);
    sim::dmac::stick_channel(6, true);
    int64_t before = sys::monotonic_ns();
    EXPECT_EQ(klib::suspend_devices(), -EBUSY);
    EXPECT_EQ(sys::monotonic_ns(), before) << "no wait for channel 6";
    sim::dmac::stick_channel(6, false);
    kbp2610_disable_dma(6);
    // Channel 0's line works again after the resume.
    kbp2610_dma_item item = record(0).item;
    kbp2610_set_dma_sg(0, &item);
    ASSERT_EQ(kbp2610_enable_dma(0), 0);
    settle();
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(kbp2610_free_dma(0), 0);
    ASSERT_EQ(klib::insmod(KLIB_MODULE(corehub2_drv)), 0);
}

TEST_F(DmaController, SuspendWaitsForAnotherRunningChannel) {
    ASSERT_EQ(klib::rmmod("corehub2_drv"), 0);
    sim::dmac::stick_channel(2, true);
    struct Suspender {
        std::atomic<int> result{1};
        int64_t at = 0;
    } s;
    sys::ThreadHandle h;
    ASSERT_EQ(sys::thread_create(&h, {}, [](void* p) -> void* {
        auto* s = static_cast<Suspender*>(p);
        s->result = klib::suspend_devices();
        s->at = sys::monotonic_ns();
        return nullptr;
    }, &s), 0);
    sys::sleep_ns(10 * kMs);
    EXPECT_EQ(s.result.load(), 1) << "still polling";
    sim::dmac::stick_channel(2, false);
    kbp2610_disable_dma(2);
    int64_t stopped = sys::monotonic_ns();
    sys::thread_join(h);
    EXPECT_EQ(s.result.load(), -EBUSY);
    EXPECT_GE(s.at, stopped);
    EXPECT_LE(s.at, stopped + 100000) << "polled every 100 microseconds";
    ASSERT_EQ(klib::insmod(KLIB_MODULE(corehub2_drv)), 0);
}

// Two callers free channels at the same moment, round after round. Whatever the order their
// steps take, a channel's line is freed once, one free of a channel succeeds and a second
// finds it not held, and every channel can be requested again afterwards.
TEST_F(DmaController, TwoCallersFreeingAtOnceFreeEachLineOnce) {
    struct Row {
        unsigned first, second;
    };
    const Row rows[] = {{1, 1}, {1, 5}};
    for (const Row& row : rows) {
        SCOPED_TRACE("channels " + std::to_string(row.first) + " and " + std::to_string(row.second));
        struct Freer {
            unsigned channel = 0;
            std::atomic<bool>* go = nullptr;
            int result = 1;
        };
        int once = 0, refused = 0;
        for (int round = 0; round < 300; ++round) {
            ASSERT_EQ(kbp2610_request_dma(row.first, nullptr, 0), 0) << "round " << round;
            if (row.second != row.first) { ASSERT_EQ(kbp2610_request_dma(row.second, nullptr, 0), 0); }
            std::atomic<bool> go{false};
            Freer freers[2];
            freers[0].channel = row.first;
            freers[1].channel = row.second;
            sys::ThreadHandle handles[2];
            for (int i = 0; i < 2; ++i) {
                freers[i].go = &go;
                ASSERT_EQ(sys::thread_create(&handles[i], {}, [](void* p) -> void* {
                    auto* f = static_cast<Freer*>(p);
                    while (!f->go->load()) sys::yield();
                    f->result = kbp2610_free_dma(f->channel);
                    return nullptr;
                }, &freers[i]), 0);
            }
            go = true;
            for (sys::ThreadHandle h : handles) sys::thread_join(h);
            if (row.first == row.second) {
                EXPECT_EQ(std::min(freers[0].result, freers[1].result), -EINVAL);
                EXPECT_EQ(std::max(freers[0].result, freers[1].result), 0);
                once += (freers[0].result == 0) + (freers[1].result == 0);
                refused += (freers[0].result == -EINVAL) + (freers[1].result == -EINVAL);
            } else {
                EXPECT_EQ(freers[0].result, 0);
                EXPECT_EQ(freers[1].result, 0);
            }
            ASSERT_FALSE(printk_has("already-free IRQ")) << "round " << round;
        }
        if (row.first == row.second) {
            EXPECT_EQ(once, 300);
            EXPECT_EQ(refused, 300);
        }
        // The table and the lines agree: each channel is handed out and freed as before.
        for (unsigned ch : {row.first, row.second}) {
            EXPECT_EQ(kbp2610_request_dma(ch, nullptr, 0), 0);
            EXPECT_EQ(kbp2610_free_dma(ch), 0);
        }
    }
    EXPECT_EQ(read_proc(), proc_text("free"));
}

// The unload while other callers request and free channels, round after round: the unload
// gives back the lines of the channels still held and no other, so no line is freed twice
// and none is left requested once the driver has gone; the next load hands every channel
// out again.
TEST_F(DmaController, AnUnloadWhileChannelsAreRequestedAndFreedLeavesEveryLineFree) {
    // The flash module takes the lines of channels 3 and 6 itself (decompressor, flash).
    static constexpr unsigned kMoved[3] = {1, 2, 4};
    static constexpr unsigned kDriversLines[5] = {0, 1, 2, 4, 5};
    struct Mover {
        unsigned channel = 0;
        std::atomic<bool>* stop = nullptr;
        int held = 0;
    };
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::atomic<bool> stop{false};
        Mover movers[3];
        sys::ThreadHandle handles[3];
        for (unsigned i = 0; i < 3; ++i) {
            movers[i].channel = kMoved[i];
            movers[i].stop = &stop;
            ASSERT_EQ(sys::thread_create(&handles[i], {}, [](void* p) -> void* {
                auto* m = static_cast<Mover*>(p);
                while (!m->stop->load()) {
                    if (kbp2610_request_dma(m->channel, nullptr, 0) == 0) {
                        ++m->held;
                        sys::yield();
                        kbp2610_free_dma(m->channel);
                    }
                    sys::yield();
                }
                return nullptr;
            }, &movers[i]), 0);
        }
        // Let them run, then unload under their feet.
        while (movers[0].held + movers[1].held + movers[2].held < 3 * (1 + round % 5)) sys::yield();
        ASSERT_EQ(klib::rmmod("corehub_drv"), 0);
        stop = true;
        for (sys::ThreadHandle h : handles) sys::thread_join(h);
        EXPECT_FALSE(printk_has("already-free IRQ"));
        // Every line of the driver's is free: it can be requested here, once.
        for (unsigned ch : kDriversLines) {
            EXPECT_EQ(request_irq(168 + ch, [](int, void*) { return IRQ_HANDLED; }, 0, "test", nullptr), 0)
                << "line of channel " << ch << " left requested";
            free_irq(168 + ch, nullptr);
        }
        ASSERT_EQ(klib::insmod(KLIB_MODULE(corehub_drv)), 0);
        for (unsigned ch : kMoved) {
            EXPECT_EQ(kbp2610_request_dma(ch, nullptr, 0), 0) << ch;
            EXPECT_EQ(kbp2610_free_dma(ch), 0) << ch;
        }
        if (HasFailure()) break;
    }
    EXPECT_EQ(read_proc(), proc_text("free"));
}

}  // namespace dma_test
}  // namespace corehub_test
