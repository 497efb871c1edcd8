/*
 * Builds a memory card from host files and runs the file manager's task against it. The boot step
 * lays out a host tree, copies it into a FAT image with mtools, inserts and mounts the image, and
 * only then initialises the manager and starts its thread. Requests are awaited through the static
 * counters of Done, and the image is changed only before insertion or between an unmount and a
 * mount.
 */
#include "fs/dfm/tests/dfm_card_fixture.h"

#include <filesystem>
#include <fstream>
#include <set>

#include "app/stg/stg.h"
#include "platform/sys/sys.h"
#include "sim/testkit/testkit.h"

using namespace fsystest;

namespace dfmtest {

bool wait_count(const std::atomic<int>& count, int at_least, int ms) {
    for (int waited = 0; waited < ms; waited += 10) {
        if (count.load() >= at_least) return true;
        sys::sleep_ns(10 * 1000000ll);
    }
    // The last look catches a completion that came during the final sleep: with ms = 25 the loop
    // looks at 0, 10 and 20, and this one at 30.
    return count.load() >= at_least;
}

void DfmCard::boot(const std::string& name, const std::vector<CardFile>& files, const std::vector<std::string>& dirs) {
    start(name);
    STG_SetValue(0, STG_PARAM_ID_TIMEZONE, 5);
    image_ = fat_image("card.img", 16, 64);
    std::string tree = testkit::root() + "/tree";
    std::filesystem::create_directories(tree);
    for (const std::string& d : dirs) std::filesystem::create_directories(tree + "/" + d);
    for (const CardFile& f : files) {
        std::filesystem::path p = tree + "/" + f.path;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream out(p, std::ios::binary);
        out << std::string(f.size, 'x');
    }
    std::string out;
    if (!files.empty() || !dirs.empty()) {
        ASSERT_EQ(run(mtools(image_) + "mcopy -s -Q " + tree + "/* x:/", &out), 0) << out;
    }
    for (const CardFile& f : files) {
        if (f.read_only) {
            ASSERT_EQ(run(mtools(image_) + "mattrib +r x:/" + f.path, &out), 0) << out;
        }
    }
    fmgrtest::insert_card(fmgrtest::CardKind::Vx, "card.img");
    ASSERT_EQ(fmgrtest::mount().result, FMGR_OK);
    DfmInitParam standard{1, 1, 0};
    DFM_Initialize(&standard);
    run_dfm_task();
}

void DfmCard::run_dfm_task() {
    sys::ThreadHandle h = nullptr;
    sys::ThreadAttr attr;
    attr.name = "tsk_file_dfm";
    ASSERT_EQ(sys::thread_create(&h, attr, [](void*) -> void* {
        tsk_file_dfm();
        return nullptr;
    }, nullptr), 0);
    // The task's start (its tables as a power-on leaves them) before the case goes on: the
    // tables of a case before it are not this machine's.
    sys::wait_instant_end();
}

DfmStartResult DfmCard::start_dfm(uint16_t folder, uint32_t mode) {
    // The counter outlives a test case, so the wait is relative to its present value. It is read
    // before the request because the completion may arrive before DFM_Start returns.
    int before = Done<DfmStartResult>::count.load();
    DfmStartParam p{folder, 0, mode, Done<DfmStartResult>::callback};
    uint32_t id = 0;
    EXPECT_EQ(DFM_Start(&p, &id), DFM_ERR_OK);
    EXPECT_TRUE(wait_count(Done<DfmStartResult>::count, before + 1));
    EXPECT_EQ(Done<DfmStartResult>::record.operationId, id);
    return Done<DfmStartResult>::record;
}

int DfmCard::on_card(const std::string& command, std::string* output) {
    // EXPECT, not ASSERT, because the function returns a value; the card is also mounted again
    // when the command fails.
    EXPECT_EQ(fmgrtest::unmount().result, FMGR_OK);
    int rc = run(mtools(image_) + command, output);
    EXPECT_EQ(fmgrtest::mount().result, FMGR_OK);
    return rc;
}

std::string DfmCard::listing() {
    std::string out;
    run(mtools(image_) + "mdir -/ -b x:/", &out);
    return out;
}

std::string DfmCard::card_text(const std::string& path) {
    std::string out;
    // An empty string stands for a failed mtype as well as for an empty file.
    if (run(mtools(image_) + "mtype x:/" + path, &out) != 0) return "";
    return out;
}

}  // namespace dfmtest
