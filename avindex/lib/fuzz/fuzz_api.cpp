// libFuzzer target of the API: a script of calls from the fuzzer's bytes on a new index,
// then a flush and a read-back (avi_fuzz_api.h). The files live in a folder of this
// process below $TMPDIR, removed when the process has ended, however it ends (fuzzkit::own_root).
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "avindex/lib/avi_host_port.h"
#include "avindex/lib/fuzz/avi_fuzz_api.h"
#include "platform/sys/sys.h"
#include "sim/testkit/fuzz_seeds.h"

namespace {

std::string& avi_fuzz_api_root() {
    static std::string root;
    return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (avi_fuzz_api_root().empty()) {
        avi_fuzz_api_root() = fuzzkit::own_root("avi-api");
        sys::set_root(avi_fuzz_api_root());
    }
    if (size > (1u << 16)) return 0;
    qmf_avi_HostHeap_Attach();
    avi_fuzz_api(data, size, "/AVIN0001");
    if (qmf_avi_HostHeap_LiveBlocks() != 0) std::abort();  // every block given back
    qmf_avi_HostHeap_Detach();
    return 0;
}
