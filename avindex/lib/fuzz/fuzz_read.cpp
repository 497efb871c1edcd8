// libFuzzer target: a property file from the fuzzer's bytes, read to state 18, walked,
// changed and flushed (avi_fuzz_walk.h). The file lives in a folder of this process below
// $TMPDIR, removed when the process has ended, however it ends (fuzzkit::own_root).
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "avindex/lib/avi_host_port.h"
#include "avindex/lib/fuzz/avi_fuzz_walk.h"
#include "platform/sys/sys.h"
#include "sim/testkit/fuzz_seeds.h"

namespace {

std::string& avi_fuzz_root() {
    static std::string root;
    return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (avi_fuzz_root().empty()) {
        avi_fuzz_root() = fuzzkit::own_root("avi");
        sys::set_root(avi_fuzz_root());
    }
    if (size > (1u << 22)) return 0;
    qmf_avi_HostHeap_Attach();
    qmf_AviFile file;
    const std::string path = "/AVIN0001.INP";
    sys::host_path(path, true);
    if (qmf_avi_FOpen(path.c_str(), &file, QMF_AVI_OPEN_CREATE) == 0) {
        if (size == 0 || qmf_avi_FWrite(data, static_cast<uint32_t>(size), &file) == size) avi_fuzz_walk(&file);
        qmf_avi_FClose(&file);
    }
    if (qmf_avi_HostHeap_LiveBlocks() != 0) std::abort();  // every block given back
    qmf_avi_HostHeap_Detach();
    return 0;
}
