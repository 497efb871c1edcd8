/*
 * Puts a running file server before a simulated card and checks the result with outside tools.
 * boot() starts the tasks, fills a card image through mtools, inserts it, waits for its detection
 * and then posts the media notice; that order matters, as the notice names the slot that holds a
 * card. After that, make_jpeg_record() lays a record in configuration area 3 and write_new() has
 * the server write it. Completions arrive through the Done counters, read before a post and then
 * watched until they grow.
 */
#include "fs/file_ctrl/tests/file_srv_fixture.h"
#include "fs/file_ctrl/tests/file_srv_boot.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "app/core/cmn.h"
#include "app/evnt/evnt_mgr.h"
#include "app/extif/extif.h"
#include "app/extif/extif_defs.h"
#include "app/stg/stg.h"
#include "app/sys/sys_tasks.h"
#include "fs/dfm/dfm.h"
#include "fs/file_ctrl/file_ctrl_local.h"
#include "fs/file_ctrl/file_img.h"
#include "fs/fmgr/fmgr.h"
#include "mprsrv/src/cmn/mprsrv.h"
#include "platform/bkup/bkup.h"
#include "sim/testkit/testkit.h"

using namespace fsystest;

namespace filetest {

bool wait_until_ms(bool (*done)(), int ms) {
    for (int waited = 0; waited < ms; waited += 10) {
        if (done()) return true;
        sys::sleep_ns(10 * 1000000ll);
    }
    // One more look after the last sleep, so a condition that comes true in the final 10 ms still
    // counts; with ms 0 it is the only look.
    return done();
}

bool wait_count(const std::atomic<int>& count, int at_least, int ms) {
    for (int waited = 0; waited < ms; waited += 10) {
        if (count.load() >= at_least) return true;
        sys::sleep_ns(10 * 1000000ll);
    }
    return count.load() >= at_least;
}

namespace {
sys::Mutex g_gate_lock;
sys::CondVar g_gate_cond;
// Both flags are guarded by g_gate_lock: held is set by the callback once it is inside the answer,
// open lets it leave.
bool g_gate_held = false;
bool g_gate_open = false;
void gate_answer(const void*) {
    g_gate_lock.lock();
    g_gate_held = true;
    g_gate_cond.broadcast();
    while (!g_gate_open) g_gate_cond.wait(g_gate_lock);
    g_gate_lock.unlock();
}
}  // namespace

bool hold_task() {
    g_gate_lock.lock();
    // Cleared before the post: a gate left open by an earlier release would let the callback
    // straight through.
    g_gate_held = g_gate_open = false;
    g_gate_lock.unlock();
    // No picture of this object is cached: the task answers the free at once.
    FileCtrlFreeImageReq req{vx_object(999, 9999), gate_answer};
    uint32_t id = 0;
    if (FILE_CTRL_FreeImageMemory(&req, &id) != 0) return false;
    int64_t deadline = sys::monotonic_ns() + 30 * sys::kNsPerSec;
    g_gate_lock.lock();
    // A wakeup alone proves nothing, so the flag is tested again until it is set or the timed wait
    // gives up.
    while (!g_gate_held && g_gate_cond.wait_until_monotonic(g_gate_lock, deadline)) {
    }
    bool held = g_gate_held;
    g_gate_open = !held;  // a task that comes to the answer late goes on at once
    g_gate_lock.unlock();
    return held;
}

void release_task() {
    g_gate_lock.lock();
    g_gate_open = true;
    g_gate_cond.broadcast();
    g_gate_lock.unlock();
}

// Empties the mailbox without waiting, until a receive returns a negative value. The code lies in
// bytes 2 and 3, low byte first: 0x34, 0x12 gives 0x1234.
std::vector<std::pair<uint16_t, uint8_t>> events() {
    std::vector<std::pair<uint16_t, uint8_t>> out;
    uint8_t m[EVNT_MGR_MSG_SIZE];
    while (CMN_RcvMbfTmo(EVNT_MGR_MBF, m, 0) >= 0) out.push_back({uint16_t(m[2] | m[3] << 8), m[4]});
    return out;
}

void FileSrvRig::start_tasks(const std::string& name, CardKind kind) {
    machine(name);
    ASSERT_TRUE(start_file_server(kind == CardKind::Sd));
    CmnCnfData area{};
    CMN_GetConfData(CNF_AV_DATAFLOW, &area);
    ASSERT_NE(area.logical, nullptr);
    // The spool header keeps logical addresses in 32 bits, so an area that reached higher would
    // lose its upper address bits in make_jpeg_record().
    ASSERT_LE(reinterpret_cast<uintptr_t>(area.logical) + area.size, 0xFFFFFFFFu) << "area 3 lies below 4 GiB";
}

void FileSrvRig::boot(const std::string& name, CardKind kind, const std::vector<SeedFile>& files,
                      const std::vector<std::string>& dirs, bool with_card) {
    start_tasks(name, kind);
    // A failed ASSERT leaves only start_tasks(), so the caller has to stop by itself.
    if (HasFatalFailure()) return;
    kind_ = kind;
    uint8_t present[2] = {0, 0};
    if (with_card) {
        image_ = fat_image("card.img", 16, 64);
        std::string tree = testkit::root() + "/tree";
        std::filesystem::create_directories(tree);
        for (const std::string& d : dirs) std::filesystem::create_directories(tree + "/" + d);
        for (const SeedFile& f : files) {
            std::filesystem::path p = tree + "/" + f.path;
            std::filesystem::create_directories(p.parent_path());
            std::ofstream out(p, std::ios::binary);
            if (!f.bytes.empty()) out.write(reinterpret_cast<const char*>(f.bytes.data()), std::streamsize(f.bytes.size()));
            else out << std::string(f.size, 'x');
        }
        std::string out;
        // With nothing seeded the pattern below has no file to match, so the copy is skipped.
        if (!files.empty() || !dirs.empty()) {
            ASSERT_EQ(run(mtools(image_) + "mcopy -s -Q " + tree + "/* x:/", &out), 0) << out;
        }
        for (const SeedFile& f : files) {
            if (!f.readonly) continue;
            ASSERT_EQ(run(mtools(image_) + "mattrib +r x:/" + f.path, &out), 0) << out;
        }
        std::filesystem::remove_all(tree);
        // Read before the insertion, so that only a detection that comes after it ends the wait.
        int before = detections();
        ASSERT_EQ(sim::cardslot_insert(kind, "card.img"), "");
        for (int waited = 0; detections() <= before && waited < 20000; waited += 10) sys::sleep_ns(10 * 1000000ll);
        ASSERT_GT(detections(), before);
        present[kind == CardKind::Vx ? 0 : 1] = 1;
    }
    // The companion's start-up notice of the media present.
    FileCtrlNotifyMediaReq req{{present[0], present[1]}};
    uint32_t id = 0;
    ASSERT_EQ(FILE_CTRL_NotifyMedia(&req, &id), 0);
    ASSERT_TRUE(settled()) << "main " << int(file_ctrl_GetMainStatus()) << " sub " << int(file_ctrl_GetSubStatus());
}

void FileSrvRig::TearDown() { testkit::end_machine(); }

bool FileSrvRig::settled(int ms) {
    return wait_until_ms([] {
        return file_ctrl_GetMainStatus() == FILE_MAIN_NML && file_ctrl_GetSubStatus() == FILE_SUB_IDLE;
    }, ms);
}

std::string FileSrvRig::listing() {
    std::string out;
    run(mtools(image_) + "mdir -/ -b x:/", &out);
    return out;
}

std::vector<uint8_t> FileSrvRig::card_file(const std::string& path) {
    std::string host = testkit::root() + "/copied.bin";
    std::filesystem::remove(host);
    std::string out;
    if (run(mtools(image_) + "mcopy -n x:/" + path + " " + host, &out) != 0) return {};
    std::vector<uint8_t> bytes = host_file(host);
    std::filesystem::remove(host);
    return bytes;
}

std::string FileSrvRig::attributes(const std::string& path) {
    std::string out;
    if (run(mtools(image_) + "mattrib x:/" + path, &out) != 0) return "";
    // The colon follows the drive letter, so the cut one place before it keeps the attribute
    // columns and drops "X:/...".
    size_t colon = out.find(':');
    return colon == std::string::npos || colon < 1 ? out : out.substr(0, colon - 1);
}

int FileSrvRig::fsck(std::string* out) { return fsystest::fsck(image_, false, out); }

// Each record is built at the same place and overwrites the one before; the returned jpeg is a
// separate copy to compare with. size must be at least 4, or the start and end markers overlap.
WriteRecord make_jpeg_record(uint32_t size, uint32_t seed, uint32_t room) {
    CmnCnfData area{};
    CMN_GetConfData(CNF_AV_DATAFLOW, &area);
    WriteRecord w{reinterpret_cast<SpoolHeader*>(area.logical), pattern(size, seed)};
    w.jpeg[0] = 0xFF;
    w.jpeg[1] = 0xD8;
    w.jpeg[size - 2] = 0xFF;
    w.jpeg[size - 1] = 0xD9;
    constexpr uint32_t kAt = 0x10000;
    // For 5000 bytes this gives 0x100000 + 0x10000 = 0x110000.
    if (room == 0) room = ((size + 0xFFFFF) & ~0xFFFFFu) + 0x10000;
    std::memset(area.logical, 0, sizeof(SpoolHeader));
    // The room around the picture is neither 0 nor 0xFF, so 0xFF padding found in a file cannot be
    // left over from here.
    std::memset(area.logical + kAt, 0xA5, room);
    std::memcpy(area.logical + kAt, w.jpeg.data(), size);
    SpoolHeader* h = w.header;
    h->type = SPOOL_RECORD_TYPE_STILL;
    h->jpegArea[0].physical = (area.physical + kAt) | CMN_PHYS_FLAG;
    h->jpegArea[0].logical = uint32_t(reinterpret_cast<uintptr_t>(area.logical) + kAt);
    h->jpegArea[0].size = room;
    h->jpegOffset = 0;
    h->jpegTotal = size;
    h->date = SpoolDateTime{2026, 12, 15, 10, 20, 30, 0};
    return w;
}

WriteOutcome write_new(const SpoolHeader* header) {
    WriteOutcome o;
    FileCtrlDateTime date{};
    if (FILE_CTRL_GetNewObjectID(1, &date, &o.object) != 0) return o;
    const_cast<SpoolHeader*>(header)->object = o.object;
    // Taken before the post, since the completion may come before the wait starts.
    int before = Done<FileCtrlObjectDone>::count.load();
    FileCtrlWriteImageReq req{o.object, header, Done<FileCtrlObjectDone>::callback};
    uint32_t id = 0;
    o.posted = FILE_CTRL_WriteImage(&req, &id);
    if (o.posted == 0 && wait_count(Done<FileCtrlObjectDone>::count, before + 1)) o.done = Done<FileCtrlObjectDone>::record;
    else o.done.result = 0xDEAD;
    return o;
}

}  // namespace filetest
