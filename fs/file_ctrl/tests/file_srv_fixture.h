// A rig for the file server on a card: the file manager's, the DCF file manager's, the
// media server's and the file server's tasks on threads of their own, a FAT card image laid
// out with mtools, the companion's answers to the media detection, the media sequence run
// by the start-up notice, and write records built in configuration area 3.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/core/drawsrv/drawsrv.h"
#include "app/extif/extif.h"
#include "fs/file_ctrl/file_ctrl.h"
#include "fs/fsys/tests/fsys_fixture.h"
#include "platform/sys/sys.h"
#include "sim/cardslot/cardslot.h"

namespace filetest {

using sim::CardKind;

bool wait_until_ms(bool (*done)(), int ms = 20000);

// The last completion of each kind and how many came.
template <typename R>
struct Done {
    static inline R record{};
    static inline std::atomic<int> count{0};
    static void callback(const void* r) {
        record = *static_cast<const R*>(r);
        count.fetch_add(1);
    }
};
bool wait_count(const std::atomic<int>& count, int at_least, int ms = 30000);

// Holds the file server's task inside the answer of a request it answers at once, until
// release_task(): the requests posted meanwhile wait in its mailbox and are taken in their
// order, each ahead of any answer that a lower layer posts back for them. False when the
// task did not come to the answer.
bool hold_task();
void release_task();

// Starts the test FIFO's task ("/tmp/test_fifo") with the file server's menu ("filesrv") as its
// one module, as the camera's task runs it among the others'. The task has registered it when
// this returns, and the modules it was given are none again for a later task.
inline void start_test_fifo_task() {
    static const DrawsrvTestCommand kFileServer[] = {{"filesrv", FILE_CTRL_DbgMenu, "FileSrv Test Call"}};
    DRAWSRV_SetTestCommands(kFileServer, 1);
    sys::ThreadHandle h = nullptr;
    ASSERT_EQ(sys::thread_create(&h, {}, [](void*) -> void* {
        drawsrv();
        return nullptr;
    }, nullptr), 0);
    sys::sleep_ns(10 * 1000000ll);
    DRAWSRV_SetTestCommands(nullptr, 0);
}

// Takes the events that reached the event manager's mailbox (nothing else reads it in these
// rigs): {code, first data byte} each.
std::vector<std::pair<uint16_t, uint8_t>> events();

// A file to seed on the card ("DCIM/100VXDCF/DSC09999.JPG").
struct SeedFile {
    SeedFile(std::string p, uint32_t s = 16) : path(std::move(p)), size(s) {}
    SeedFile(std::string p, std::vector<uint8_t> content) : path(std::move(p)), bytes(std::move(content)) {}
    std::string path;
    uint32_t size = 16;
    std::vector<uint8_t> bytes;  // the file's content when given (else `size` bytes 'x')
    bool readonly = false;       // seeded with the read-only attribute
};
inline SeedFile read_only(SeedFile f) {
    f.readonly = true;
    return f;
}

// The object number of a file of a folder on drive 0.
inline uint32_t vx_object(uint16_t folder, uint16_t file) {
    return FILE_CTRL_OBJ_DRIVE0 | uint32_t(folder) << FILE_CTRL_OBJ_FOLDER_SHIFT | file;
}

class FileSrvRig : public ::testing::Test {
protected:
    // The case's machine ends with it (its tasks parked as a power cut leaves them), so the
    // next case's tasks are the only ones that serve.
    void TearDown() override;
    // The machine and the tasks; a FAT16 card with `files` and `dirs` in `kind`'s slot
    // (none when `with_card` is false), and the start-up notice's media sequence run.
    void boot(const std::string& name, CardKind kind, const std::vector<SeedFile>& files = {},
              const std::vector<std::string>& dirs = {}, bool with_card = true);
    // The machine and the tasks only (no card, no notice).
    void start_tasks(const std::string& name, CardKind kind = CardKind::Vx);
    // Waits until the server's media sequence is over (sub status IDLE, main status NML).
    bool settled(int ms = 30000);

    // The card as mtools sees it, with the card out of the slot's use: "mdir -/ -b".
    std::string listing();
    std::vector<uint8_t> card_file(const std::string& path);
    int fsck(std::string* out);
    // The attribute letters mtools shows for a card file ("A  R" ...), empty when absent.
    std::string attributes(const std::string& path);

    std::string image_;
    CardKind kind_ = CardKind::Vx;
    sys::AttachThread attach_;
};

// A write record in configuration area 3: the spool header at the area's start, the
// encoded JPEG (`size` bytes from FFD8 to FFD9, a pattern between) in area 1 at 0x10000,
// the area `room` bytes long (0: the size rounded up to 1 MiB plus 64 KiB).
struct WriteRecord {
    SpoolHeader* header;
    std::vector<uint8_t> jpeg;
};
WriteRecord make_jpeg_record(uint32_t size, uint32_t seed = 1, uint32_t room = 0);

// GetNewObjectID kind 1 then WriteImage, waiting for the completion.
struct WriteOutcome {
    uint32_t object = 0;
    int32_t posted = -1;
    FileCtrlObjectDone done{};
};
WriteOutcome write_new(const SpoolHeader* header);

}  // namespace filetest

#define FILE_REQUIRE_MTOOLS() FSYS_REQUIRE_TOOLS("mkfs.fat", "mcopy", "mmd", "mdir", "fsck.fat")
