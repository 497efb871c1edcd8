// A rig for the file manager's tests: a fresh machine with the backup store, the fake mode
// of media detection in adjustment item 195, tsk_file_mgr on a thread of its own, the
// companion-bound media notices captured, and helpers that wait for completions.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fs/fmgr/fmgr.h"
#include "fs/fsys/tests/fsys_fixture.h"
#include "platform/sys/sys.h"
#include "sim/cardslot/cardslot.h"

namespace fmgrtest {

using sim::CardKind;

class FmgrRig : public ::testing::Test {
protected:
    // The machine, item 195, the task and Fmgr_Init.
    void start(const std::string& name, int32_t fake_mode = 0);
    // The machine's tasks (the file manager's, media detection's) end with the case.
    void TearDown() override;
    sys::AttachThread attach_;
};

// EXTIF_CMD_ID_DETECT_MEDIA records {slot, present} as the file manager sent them.
std::vector<std::vector<uint8_t>> detects();
bool wait_detects(size_t n, int ms = 3000);
uint32_t mount_media_notices();
// EXTIF_CMD_ID_DETECT_INIT_MEDIA records {0, Vexa Card present, 0, SD present}, in order.
std::vector<std::vector<uint8_t>> init_media_notices();

// Asynchronous completions, in the order they came, with a tag.
struct Done {
    std::string tag;
    FmgrResult result;
    FmgrFileResult file;
};
std::vector<Done> dones();
bool wait_dones(size_t n, int ms = 10000);
void clear_dones();
// Callbacks that record with their tag.
FmgrCallback tagged(const char* tag);
FmgrFileCallback tagged_file(const char* tag);
void record_tag(const char* tag);

// Posts an asynchronous request through `post` with the callback `cb` and waits for it.
FmgrResult mount(uint32_t type = 1);
FmgrResult unmount(uint32_t type = 1);
FmgrResult eject();
FmgrResult format(uint8_t mode = 0);

// Synchronous helpers on the current drive ("A:" paths).
uint32_t open_file(const char* path, uint32_t mode, int32_t* result = nullptr);
int32_t write_all(uint32_t handle, const std::vector<uint8_t>& data);
int32_t close_file(uint32_t handle);
std::vector<uint8_t> read_back(const char* path);
int32_t put_file(const char* path, const std::vector<uint8_t>& data);

// Inserts a card and waits for the file manager's notice.
void insert_card(CardKind kind, const std::string& image, const sim::CardProfile* profile = nullptr);
void remove_card(CardKind kind);

}  // namespace fmgrtest
