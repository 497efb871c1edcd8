/*
 * Collects what the file manager reports through its callbacks and turns its asynchronous requests
 * into blocking calls for the tests. The callbacks append to record lists under one mutex, and the
 * test's thread polls copies of those lists until enough records or a wanted tag appear. start()
 * has to run first in a case: it drops the old records and tags, registers the notice callbacks
 * and then starts the task. The request helpers clear the completions, post with a tagged callback
 * and wait for that tag.
 */
#include "fs/fmgr/tests/fmgr_fixture.h"

#include <cstdlib>
#include <map>
#include <mutex>

#include "app/extif/extif.h"
#include "app/extif/extif_defs.h"
#include "platform/bkup/bkup.h"
#include "sim/testkit/testkit.h"

namespace fmgrtest {

namespace {

// Guards the record lists and the tag table, which the callbacks and the test's thread both reach.
// It is not recursive, so code that holds it must not call dones(), detects() or tag_index().
std::mutex s_mutex;
std::vector<std::vector<uint8_t>> s_detects;
uint32_t s_mount_media = 0;
std::vector<std::vector<uint8_t>> s_init_media;
std::vector<Done> s_dones;

int32_t on_detect(void* data, uint32_t, ExtifCmdDesc*) {
    std::lock_guard<std::mutex> guard(s_mutex);
    const uint8_t* b = static_cast<const uint8_t*>(data);
    // Null data is kept as an empty record, so it still counts for wait_detects().
    s_detects.push_back(b ? std::vector<uint8_t>{b[0], b[1]} : std::vector<uint8_t>{});
    return 0;
}

int32_t on_init_media(void* data, uint32_t, ExtifCmdDesc*) {
    std::lock_guard<std::mutex> guard(s_mutex);
    const uint8_t* b = static_cast<const uint8_t*>(data);
    s_init_media.push_back(b ? std::vector<uint8_t>{b[0], b[1], b[2], b[3]} : std::vector<uint8_t>{});
    return 0;
}

int32_t on_mount_media(void*, uint32_t, ExtifCmdDesc*) {
    std::lock_guard<std::mutex> guard(s_mutex);
    ++s_mount_media;
    return 0;
}

// One callback function per tag: the callbacks carry no user argument.
template <int N>
struct Tag {
    static const char* name;
    static void common(const FmgrResult* r) {
        std::lock_guard<std::mutex> guard(s_mutex);
        // Done::tag is a std::string, so the record holds its own copy of the name and does not
        // depend on the memory that forget_records() frees.
        s_dones.push_back({name, *r, {}});
    }
    static void file(const FmgrFileResult* r) {
        std::lock_guard<std::mutex> guard(s_mutex);
        s_dones.push_back({name, {}, *r});
    }
};
template <int N>
const char* Tag<N>::name = "";

// Links a slot number known at run time to the name and callbacks of one Tag<n>, whose argument is
// fixed at compile time.
struct TagSlot {
    const char** name;
    FmgrCallback common;
    FmgrFileCallback file;
};
#define FMGR_TAG(n) {&Tag<n>::name, Tag<n>::common, Tag<n>::file}
// The sixteen entries bound the number of different tags in one case; more tags need further
// FMGR_TAG entries.
TagSlot s_tags[] = {FMGR_TAG(0),  FMGR_TAG(1),  FMGR_TAG(2),  FMGR_TAG(3),  FMGR_TAG(4),  FMGR_TAG(5),
                    FMGR_TAG(6),  FMGR_TAG(7),  FMGR_TAG(8),  FMGR_TAG(9),  FMGR_TAG(10), FMGR_TAG(11),
                    FMGR_TAG(12), FMGR_TAG(13), FMGR_TAG(14), FMGR_TAG(15)};
std::map<std::string, int> s_tag_index;

// A known tag gets its old slot back, so repeated mount() calls use one. A new tag takes the next
// number: with "mount" in 0 and "unmount" in 1, "stat" gets 2.
int tag_index(const char* tag) {
    std::lock_guard<std::mutex> guard(s_mutex);
    auto it = s_tag_index.find(tag);
    if (it != s_tag_index.end()) return it->second;
    int n = int(s_tag_index.size());
    if (n >= int(sizeof s_tags / sizeof s_tags[0])) std::abort();
    s_tag_index[tag] = n;
    *s_tags[n].name = strdup(tag);
    return n;
}

// A case starts with no records and no tags of the case before it.
void forget_records() {
    std::lock_guard<std::mutex> guard(s_mutex);
    s_detects.clear();
    s_mount_media = 0;
    s_init_media.clear();
    s_dones.clear();
    // The slots in the index are those whose name came from strdup(); the rest point at a literal
    // that must not be freed. The index is therefore cleared after this loop, not before it.
    for (const auto& kept : s_tag_index) {
        std::free(const_cast<char*>(*s_tags[kept.second].name));
        *s_tags[kept.second].name = "";
    }
    s_tag_index.clear();
}

// Polls every 10 ms and checks once more after the last sleep. With ms = 25 the checks fall at 0,
// 10, 20 and 30; with ms = 0 there is one. done runs without s_mutex held, because the readers it
// calls lock it themselves.
bool wait_until(const std::function<bool()>& done, int ms) {
    for (int waited = 0; waited < ms; waited += 10) {
        if (done()) return true;
        sys::sleep_ns(10 * 1000000ll);
    }
    return done();
}

FmgrResult wait_tag(const char* tag) {
    // This value is what a wait that ran out returns: id 0 and result -1.
    FmgrResult out{0, -1, 0, 0, 0, 0};
    wait_until(
        [&] {
            for (const Done& d : dones())
                if (d.tag == tag) {
                    out = d.result;
                    return true;
                }
            return false;
        },
        20000);
    return out;
}

}  // namespace

void FmgrRig::start(const std::string& name, int32_t fake_mode) {
    forget_records();
    fsystest::machine(name);
    // Stored before the task starts and Fmgr_Init runs, so that both find the mode in place.
    ASSERT_EQ(Bkup_write(0x01031000, uint32_t(fake_mode)), 0);
    // The callbacks are registered ahead of the task, or notices sent while it starts would go
    // unrecorded.
    extif_SetCallback(EXTIF_CMD_ID_DETECT_MEDIA, on_detect);
    extif_SetCallback(EXTIF_CMD_ID_MOUNT_MEDIA, on_mount_media);
    extif_SetCallback(EXTIF_CMD_ID_DETECT_INIT_MEDIA, on_init_media);
    sys::ThreadHandle h = nullptr;
    sys::ThreadAttr attr;
    attr.name = "tsk_file_mgr";
    // The lambda captures nothing, which lets it convert to a plain function pointer.
    ASSERT_EQ(sys::thread_create(&h, attr, [](void*) -> void* {
        tsk_file_mgr();
        return nullptr;
    }, nullptr), 0);
    // Starting from -1 shows whether Fmgr_Init really writes both values.
    int32_t f1 = -1, f2 = -1;
    ASSERT_EQ(Fmgr_Init(&f1, &f2), FMGR_OK);
    EXPECT_EQ(f1, 0);
    EXPECT_EQ(f2, 0);
}

void FmgrRig::TearDown() { testkit::end_machine(); }

// Returns a copy, so the caller can walk it while callbacks go on adding records.
std::vector<std::vector<uint8_t>> detects() {
    std::lock_guard<std::mutex> guard(s_mutex);
    return s_detects;
}

// n counts the records since start(), not new ones, so callers add to a count they took earlier.
bool wait_detects(size_t n, int ms) {
    return wait_until([n] { return detects().size() >= n; }, ms);
}

std::vector<std::vector<uint8_t>> init_media_notices() {
    std::lock_guard<std::mutex> guard(s_mutex);
    return s_init_media;
}

uint32_t mount_media_notices() {
    std::lock_guard<std::mutex> guard(s_mutex);
    return s_mount_media;
}

std::vector<Done> dones() {
    std::lock_guard<std::mutex> guard(s_mutex);
    return s_dones;
}

// n counts from the last clear_dones(), which mount(), unmount(), eject() and format() also call.
// False means that the time ran out.
bool wait_dones(size_t n, int ms) {
    return wait_until([n] { return dones().size() >= n; }, ms);
}

void clear_dones() {
    std::lock_guard<std::mutex> guard(s_mutex);
    s_dones.clear();
}

// The pointer stays bound to its tag until the next start() hands out the slots afresh.
FmgrCallback tagged(const char* tag) { return s_tags[tag_index(tag)].common; }
FmgrFileCallback tagged_file(const char* tag) { return s_tags[tag_index(tag)].file; }

void record_tag(const char* tag) {
    std::lock_guard<std::mutex> guard(s_mutex);
    s_dones.push_back({tag, {}, {}});
}

namespace {

template <typename P>
FmgrResult run_async(int32_t (*entry)(const P*, uint32_t*), P param, const char* tag) {
    // Has to come before the request: an old record with the same tag would end wait_tag() at
    // once.
    clear_dones();
    param.callback = tagged(tag);
    uint32_t id = 0;
    int32_t r = entry(&param, &id);
    // A request refused on posting is answered from its return code, without waiting for a
    // completion.
    if (r != FMGR_OK) return FmgrResult{0, r, 0, 0, 0, 0};
    FmgrResult out = wait_tag(tag);
    EXPECT_EQ(out.id, id);
    return out;
}

}  // namespace

FmgrResult mount(uint32_t type) { return run_async(Fmgr_Mount, FmgrMountParam{type, 1, nullptr}, "mount"); }
FmgrResult unmount(uint32_t type) { return run_async(Fmgr_Unmount, FmgrUnmountParam{type, 1, nullptr}, "unmount"); }
FmgrResult eject() { return run_async(Fmgr_Eject, FmgrEjectParam{1, nullptr}, "eject"); }
FmgrResult format(uint8_t mode) { return run_async(Fmgr_Format, FmgrFormatParam{1, mode, nullptr}, "format"); }

uint32_t open_file(const char* path, uint32_t mode, int32_t* result) {
    FmgrOpenParam p{path, mode, nullptr, nullptr};
    uint32_t handle = 0;
    int32_t r = Fmgr_Open(&p, &handle, nullptr);
    if (result) *result = r;
    // 0 is the failure value for callers, so the handle is passed on just when the open succeeded.
    return r == FMGR_OK ? handle : 0;
}

int32_t write_all(uint32_t handle, const std::vector<uint8_t>& data) {
    FmgrWriteParam w{uint32_t(data.size()), handle, data.data(), nullptr};
    uint32_t bytes = 0;
    int32_t r = Fmgr_Write(&w, &bytes, nullptr);
    // A short write counts as a failure even when the call itself reports success.
    if (r == FMGR_OK && bytes != data.size()) return -1;
    return r;
}

int32_t close_file(uint32_t handle) {
    FmgrCloseParam c{handle, nullptr};
    return Fmgr_Close(&c, nullptr);
}

std::vector<uint8_t> read_back(const char* path) {
    std::vector<uint8_t> out;
    uint32_t h = open_file(path, 1);
    if (h == 0) return out;
    uint8_t buf[8192];
    for (;;) {
        FmgrReadParam r{sizeof buf, h, buf, nullptr};
        uint32_t n = 0;
        // A file of 4000 bytes takes two reads, one of 4000 and one of 0 that ends the loop. A
        // failed read also ends it, and the bytes gathered so far are returned.
        if (Fmgr_Read(&r, &n, nullptr) != FMGR_OK || n == 0) break;
        out.insert(out.end(), buf, buf + n);
    }
    close_file(h);
    return out;
}

int32_t put_file(const char* path, const std::vector<uint8_t>& data) {
    int32_t r = FMGR_OK;
    uint32_t h = open_file(path, 6, &r);
    if (h == 0) return r;
    r = write_all(h, data);
    // The handle is closed even after a failed write; the write's error takes precedence over the
    // close's.
    int32_t c = close_file(h);
    return r != FMGR_OK ? r : c;
}

void insert_card(CardKind kind, const std::string& image, const sim::CardProfile* profile) {
    // Counted before the insert, since the notice may arrive at any moment after it.
    size_t before = detects().size();
    std::string e = profile ? sim::cardslot_insert(kind, image, *profile) : sim::cardslot_insert(kind, image);
    ASSERT_EQ(e, "");
    ASSERT_TRUE(wait_detects(before + 1));
    EXPECT_EQ(detects().back(), (std::vector<uint8_t>{0, 1}));
}

void remove_card(CardKind kind) {
    size_t before = detects().size();
    sim::cardslot_remove(kind);
    ASSERT_TRUE(wait_detects(before + 1));
    EXPECT_EQ(detects().back(), (std::vector<uint8_t>{0, 0}));
}

}  // namespace fmgrtest
