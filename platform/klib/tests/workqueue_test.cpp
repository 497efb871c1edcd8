// The shared work queue: items run in order on its own thread, an item queued twice runs
// once, flush waits for what was queued, cancel takes a queued item back; a machine that
// follows an ended one in the process is served too.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/klib/host.h"
#include "platform/klib/proc_fs.h"
#include "platform/klib/workqueue.h"
#include "platform/sys/sys.h"

namespace {

struct Item {
    struct work_struct work;
    int id;
    std::vector<int>* log;
    std::string* thread;
};

void run_item(struct work_struct* work) {
    Item* item = container_of(work, Item, work);
    item->log->push_back(item->id);
    *item->thread = get_current()->comm;
    msleep(10);  // process context: it may sleep
}

TEST(SharedWorkQueue, ItemsRunInOrderOnceEachAndFlushWaitsForThem) {
    sys::set_time_mode(sys::TimeMode::Virtual);
    sys::AttachThread attach;
    std::vector<int> log;
    std::string thread;
    Item items[3];
    for (int i = 0; i < 3; ++i) {
        items[i] = Item{{}, i, &log, &thread};
        INIT_WORK(&items[i].work, run_item);
    }
    EXPECT_EQ(schedule_work(&items[0].work), 1);
    EXPECT_EQ(schedule_work(&items[1].work), 1);
    EXPECT_EQ(schedule_work(&items[1].work), 0);  // queued already
    EXPECT_EQ(schedule_work(&items[2].work), 1);
    EXPECT_EQ(cancel_work_sync(&items[2].work), 1);
    flush_scheduled_work();
    EXPECT_EQ(log, (std::vector<int>{0, 1}));
    EXPECT_EQ(thread, "events/0");
    EXPECT_EQ(cancel_work_sync(&items[2].work), 0);
    EXPECT_EQ(schedule_work(&items[2].work), 1);  // done items may be queued again
    flush_scheduled_work();
    EXPECT_EQ(log, (std::vector<int>{0, 1, 2}));
}

// The queue's thread stops with its machine: the next machine's items still run, on a
// thread of its own, as after a power-on.
TEST(SharedWorkQueue, ServesTheNextMachineAfterItsMachineEnded) {
    sys::set_time_mode(sys::TimeMode::Virtual);
    std::vector<int> log;
    std::string thread;
    Item first{{}, 1, &log, &thread};
    Item second{{}, 2, &log, &thread};
    INIT_WORK(&first.work, run_item);
    INIT_WORK(&second.work, run_item);
    {
        sys::AttachThread attach;
        EXPECT_EQ(schedule_work(&first.work), 1);
        flush_scheduled_work();
        sys::machine_end();
    }
    sys::AttachThread attach;
    EXPECT_EQ(schedule_work(&second.work), 1);
    flush_scheduled_work();
    EXPECT_EQ(log, (std::vector<int>{1, 2}));
    EXPECT_EQ(thread, "events/0");
}

TEST(SharedWorkQueue, AProcEntryCanBeMadeToFail) {
    klib::fail_proc_creation("driver/wq-test");
    EXPECT_EQ(create_proc_entry("driver/wq-test", 0644, nullptr), nullptr);
    klib::fail_proc_creation("");
    ASSERT_NE(create_proc_entry("driver/wq-test", 0644, nullptr), nullptr);
    remove_proc_entry("driver/wq-test", nullptr);
}

}  // namespace
