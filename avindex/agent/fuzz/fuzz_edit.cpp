// libFuzzer target of the editor's play-list body records and file queries
// (avi_edit_fuzz.h). The sandbox lives in a folder of this process below $TMPDIR, removed when
// the process has ended, however it ends (fuzzkit::own_root).
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "avindex/agent/fuzz/avi_edit_fuzz.h"
#include "avindex/port/avi_dsc_mon.h"
#include "sim/testkit/fuzz_seeds.h"

namespace {

std::string& avi_edit_fuzz_root() {
    static std::string root;
    return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (avi_edit_fuzz_root().empty()) {
        avi_edit_fuzz_root() = fuzzkit::own_root("avi-edit");
        sys::set_root(avi_edit_fuzz_root());
        AviDscMon::SetMonLevel(0);  // the refusals' console prints
    }
    if (size > (1u << 14)) return 0;
    qmf_avi_HostHeap_Attach();
    avi_edit_fuzz(data, size, "/card");
    if (qmf_avi_HostHeap_LiveBlocks() != 0) std::abort();  // every block given back
    qmf_avi_HostHeap_Detach();
    return 0;
}
