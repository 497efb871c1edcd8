// Parses a mutated scenario file as the engine loads it, then opens it as a resource file
// and fetches every entry: neither may crash, hang or read past the data.
#include <cstdint>
#include <cstring>
#include <vector>

#include "gui/engine/qv.h"
#include "drivers/corehub2/corehub2.h"
#include "platform/klib/host.h"
#include "sim/testkit/fuzz_seeds.h"
#include "sim/testkit/testkit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = [] {
        // A simulated machine with the flash module, whose "/dev/ldec" unpacks compressed files.
        fuzzkit::own_root("gui-fuzz");
        testkit::fresh_machine("gui-fuzz");
        klib::insmod(KLIB_MODULE(corehub2_drv), "debug_flag=0");
        qvHeap_setSize(32u << 20);
        return QvEngine_startup(640, 480) == 0;
    }();
    static QvEngine* engine = [] {
        auto* e = new QvEngine();
        QvEngine_init(e, 0, 1);
        return e;
    }();
    if (!started || size > (1u << 20)) return 0;
    // The reader keeps pointers into the image while it parses: a private aligned copy.
    std::vector<uint8_t> image(data, data + size);
    QvScenarioReader_check(engine, image.data(), static_cast<uint32_t>(image.size()));
    int32_t rc = 0;
    if (QvResourceSet* set = QvResourceSet_openMemory(image.data(), static_cast<uint32_t>(image.size()), &rc)) {
        uint32_t count = QvResourceSet_count(set);
        for (uint32_t i = 0; i < count && i < 64; ++i)
            for (uint32_t type = 0; type < 3; ++type) {
                const void* item = nullptr;
                uint32_t length = 0;
                if (QvResourceSet_get(set, i, type, &item, &length) == 0) QvResourceSet_release(set, i, item);
            }
        QvResourceSet_destroy(set);
    }
    return 0;
}
