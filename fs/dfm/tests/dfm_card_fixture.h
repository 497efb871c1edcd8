// A rig for the DCF file manager on a card: the file manager's rig (its task, a card in
// the Vexa slot, mounted), tsk_file_dfm on a thread of its own, card images laid out with
// mtools from a host folder tree, and the completions of the asynchronous requests.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "fs/dfm/dfm.h"
#include "fs/fmgr/tests/fmgr_fixture.h"

namespace dfmtest {

// One completion kind: the last record and how many came.
template <typename R>
struct Done {
    static inline R record{};
    static inline std::atomic<int> count{0};
    static void callback(void* r) {
        record = *static_cast<R*>(r);
        count.fetch_add(1);
    }
};

bool wait_count(const std::atomic<int>& count, int at_least, int ms = 20000);

// A file of a card image: its path under the card root ("DCIM/100VXDCF/DSC00001.JPG"),
// its size, and the read-only attribute.
struct CardFile {
    std::string path;
    uint32_t size = 16;
    bool read_only = false;
};

inline std::vector<CardFile> operator+(std::vector<CardFile> a, const std::vector<CardFile>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class DfmCard : public fmgrtest::FmgrRig {
protected:
    // The machine, the file manager, a FAT16 card holding `files` and `dirs` (empty
    // folders) mounted in the Vexa slot, and tsk_file_dfm started.
    void boot(const std::string& name, const std::vector<CardFile>& files, const std::vector<std::string>& dirs = {});
    void run_dfm_task();
    // DFM_Start on drive 0 and its result.
    DfmStartResult start_dfm(uint16_t folder = 0, uint32_t mode = 0);
    // Changes the card with an mtools command ("mcopy ... x:/MISC") while the file
    // manager has it unmounted, as a computer would; 0 when it ran.
    int on_card(const std::string& command, std::string* output = nullptr);
    // The card's files as mtools lists them ("mdir -/ -b").
    std::string listing();
    // A file of the card as mtools reads it ("mtype").
    std::string card_text(const std::string& path);
    std::string image_;
};

}  // namespace dfmtest

#define DFM_REQUIRE_MTOOLS() FSYS_REQUIRE_TOOLS("mkfs.fat", "mcopy", "mmd", "mattrib", "mdir", "mtype")
