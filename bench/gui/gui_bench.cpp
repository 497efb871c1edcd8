// QvScenarioReader_parse over a generated scenario of 200 clips, stored plain and
// compressed (raw deflate through the decompressor device), and QvEngineMovie_findObject
// of a 5-segment path among 5,000 objects.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gui/engine/qv.h"
#include "drivers/corehub2/corehub2.h"
#include "platform/klib/host.h"
#include "sim/testkit/testkit.h"
#include "tools/scenegen/scenegen.h"
#include "../bench_main.h"

namespace {

QvEngine* engine() {
    static QvEngine* e = [] {
        // A simulated machine with the flash module, whose "/dev/ldec" unpacks compressed files.
        testkit::fresh_machine("gui-bench");
        klib::insmod(KLIB_MODULE(corehub2_drv), "debug_flag=0");
        qvHeap_setSize(64u << 20);
        QvEngine_startup(640, 480);
        auto* x = new QvEngine();
        QvEngine_init(x, 0, 1);
        return x;
    }();
    return e;
}

std::vector<uint8_t> scene(bool compressed, int clips) {
    std::string text = compressed ? "scenario b.qvf compressed\n" : "scenario b.qvf\n";
    text.append("root frames 1\n");
    for (int i = 0; i < clips; ++i) {
        text.append(" clip c");
        text.append(std::to_string(i));
        text.append(" frames 2\n  clip inner frames 1\n  end\n end\n");
    }
    text.append("end\n");
    scenegen::Scene s;
    std::string error;
    scenegen::parse_scene(text, &s, &error);
    return scenegen::write_qvf(s, &error);
}

void parse(benchmark::State& state, bool compressed) {
    std::vector<uint8_t> image = scene(compressed, 200);
    for (auto _ : state) benchmark::DoNotOptimize(QvScenarioReader_check(engine(), image.data(), static_cast<uint32_t>(image.size())));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(image.size()));
}
void BM_ParsePlain(benchmark::State& state) { parse(state, false); }
void BM_ParseMethod2(benchmark::State& state) { parse(state, true); }

// 5,000 objects: 4 levels of 10 named clips under a root, and 1,000 siblings at the top.
void BM_FindObject(benchmark::State& state) {
    engine();
    QvEngineObject* root = QvEngineObject_create(QV_KIND_CLIP, nullptr);
    // Length-prefixed names, kept for the objects' lifetime.
    static uint8_t names[6000][16];
    static int used = 0;
    auto name = [](const char* prefix, int i) {
        uint8_t* slot = names[used++ % 6000];
        slot[0] = static_cast<uint8_t>(std::snprintf(reinterpret_cast<char*>(slot + 1), 15, "%s%d", prefix, i));
        return slot;
    };
    int count = 0;
    for (int i = 0; i < 1000; ++i, ++count) QvEngineObject_appendChild(root, QvEngineObject_create(QV_KIND_CLIP, name("top", i)));
    std::vector<QvEngineObject*> level{root};
    for (int depth = 0; depth < 4 && count < 5000; ++depth) {
        std::vector<QvEngineObject*> next;
        for (QvEngineObject* parent : level)
            for (int i = 0; i < 10 && count < 5000; ++i, ++count) {
                QvEngineObject* o = QvEngineObject_create(QV_KIND_CLIP, name("n", i));
                QvEngineObject_appendChild(parent, o);
                next.push_back(o);
            }
        level = next;
    }
    for (auto _ : state) benchmark::DoNotOptimize(QvEngineMovie_findObject(root, "_qvroot.n9.n9.n9.n9"));
    QvEngineObject_delete(root);
}

}  // namespace

BENCHMARK(BM_ParsePlain);
BENCHMARK(BM_ParseMethod2);
BENCHMARK(BM_FindObject);
int main(int argc, char** argv) { return bench::main(argc, argv); }
