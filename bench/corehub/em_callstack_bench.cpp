// A user fault 20 frames deep in a linked ARM program (assembled with llvm-mc, linked with
// ld.lld: 20 chained APCS functions among 1,000 others), taken by the exception monitor:
// the frame walk, the stack scan over the program's code and the naming of every frame
// from the program's symbol table, with the whole report written to the console. Against
// it, `llvm-addr2line -f` naming the same 20 return addresses, process start included.
// One iteration is one fault or one addr2line run.
//   em_callstack_bench [benchmark options]     (its fixture below $TMPDIR, removed at the end)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "drivers/corehub/em.h"
#include "platform/klib/exception_host.h"
#include "platform/klib/host.h"
#include "platform/sys/sys.h"
#include "../bench_main.h"

namespace {

constexpr u32 kStack = 0xBE000000;
constexpr int kFrames = 20;
constexpr int kOthers = 1000;

std::filesystem::path s_dir;
std::string s_addresses;  // the 20 return addresses, as addr2line takes them
klib_user_mapping s_maps[2] = {
    {0x8000, 0x8000 + 0x10000, 0, VM_READ | VM_EXEC, "/bin/deep"},
    {kStack, kStack + 0x1000, 0, VM_READ | VM_WRITE, nullptr},
};
klib_fault_task s_task{};
pt_regs s_regs{};

std::string function(const std::string& name, const std::string& call) {
    return "\t.globl " + name + "\n\t.type " + name + ", %function\n" + name +
           ":\n\tmov ip, sp\n\tpush {fp, ip, lr, pc}\n\tsub fp, ip, #4\n\t" + call +
           "\n\tldmdb fp, {fp, sp, pc}\n\t.size " + name + ", .-" + name + "\n";
}

bool set_up(const std::filesystem::path& dir) {
    s_dir = dir;
    std::filesystem::create_directories(dir / "root/bin");
    // f00 calls f01 ... f19 faults in its body; others_N between them never run.
    std::string source = "\t.syntax unified\n\t.arm\n\t.text\n";
    for (int i = 0; i < kFrames; ++i) {
        char name[16], next[16];
        std::snprintf(name, sizeof name, "f%02d", i);
        std::snprintf(next, sizeof next, "f%02d", i + 1);
        source += function(name, i + 1 < kFrames ? std::string("bl ") + next : std::string("ldr r0, [r0]"));
        for (int k = 0; k < kOthers / kFrames; ++k) {
            source += function("other_" + std::to_string(i) + "_" + std::to_string(k), "blx r3");
        }
    }
    std::ofstream(dir / "deep.s") << source;
    const std::string d = dir.string();
    std::string build = "llvm-mc -triple=armv5te-none-linux-gnueabi -filetype=obj -o '" + d + "/deep.o' '" + d +
                        "/deep.s' 2>/dev/null && ld.lld -static -e f00 -Ttext=0x8000 -o '" + d +
                        "/root/bin/deep' '" + d + "/deep.o' 2>/dev/null && llvm-objcopy -O binary --only-section=.text '" +
                        d + "/root/bin/deep' '" + d + "/deep.text'";
    if (std::system(build.c_str()) != 0) return false;
    std::ifstream in(dir / "deep.text", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.empty() || text.size() > 0x10000) return false;

    sys::set_time_mode(sys::TimeMode::Virtual);
    klib::set_console_loglevel(0);
    sys::set_root((dir / "root").string());
    if (klib::insmod(klib::ModuleRef{"corehub_drv", init_module_exception, cleanup_module_exception},
                     "segv_exit=0 oom_exit=0") != 0) {
        return false;
    }
    std::memcpy(klib::map_probe_region(0x8000, 0x10000), text.data(), text.size());
    uint8_t* stack = klib::map_probe_region(kStack, 0x1000);

    // Each function is 20 bytes and followed by its others: f_i at 0x8000 + i * 20 * 51.
    const u32 stride = 20 * (1 + kOthers / kFrames);
    u32 sp = kStack + 0x1000, fp = 0, lr = 0;
    auto put = [&](u32 at, u32 v) { std::memcpy(stack + (at - kStack), &v, 4); };
    for (int i = 0; i < kFrames; ++i) {
        u32 entry = 0x8000 + static_cast<u32>(i) * stride;
        u32 ip = sp;
        sp -= 16;
        put(sp, fp);
        put(sp + 4, ip);
        put(sp + 8, lr);
        put(sp + 12, entry + 12);
        fp = ip - 4;
        char hex[16];
        std::snprintf(hex, sizeof hex, " 0x%x", i + 1 < kFrames ? entry + 16 : entry + 12);
        s_addresses += hex;
        if (i + 1 < kFrames) lr = entry + 16;
    }
    s_regs.ARM_fp = fp;
    s_regs.ARM_sp = sp;
    s_regs.ARM_lr = lr;
    s_regs.ARM_pc = 0x8000 + (kFrames - 1) * stride + 12;
    s_regs.ARM_cpsr = 0x60000010;
    s_task.pid = 9;
    s_task.has_mm = 1;
    s_task.dumpable = 1;
    s_task.maps = s_maps;
    s_task.map_count = 2;
    s_task.args = "/bin/deep";
    s_task.args_size = 10;
    s_task.address = 0;
    s_task.trap_no = 14;
    s_task.error_code = 5;
    return true;
}

// True when the report names all 20 functions in the frame walk, innermost first.
bool named_in_order(const std::string& out) {
    size_t at = out.find("########### FP callstack");
    for (int i = kFrames - 1; i >= 0 && at != std::string::npos; --i) {
        char name[32];
        std::snprintf(name, sizeof name, "-- f%02d @ /bin/deep", i);
        at = out.find(name, at);
    }
    return at != std::string::npos;
}

void BM_ExceptionMonitor(benchmark::State& state) {
    klib::console_input({"exit"});
    klib::console_clear();
    if (!klib::raise_exception(2, s_regs, &s_task) || !named_in_order(klib::console_output())) {
        state.SkipWithError("the report does not name the 20 frames");
        return;
    }
    for (auto _ : state) {
        klib::console_input({"exit"});
        klib::console_clear();
        if (!klib::raise_exception(2, s_regs, &s_task)) state.SkipWithError("no monitor");
        std::string out = klib::console_output();
        if (out.find("-- f00 @ /bin/deep") == std::string::npos) state.SkipWithError("f00 not named");
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_ExceptionMonitor)->UseRealTime();

void BM_Addr2line(benchmark::State& state) {
    std::string cmd = "llvm-addr2line -f -e '" + (s_dir / "root/bin/deep").string() + "'" + s_addresses + " > /dev/null";
    for (auto _ : state) {
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("llvm-addr2line failed");
    }
}
BENCHMARK(BM_Addr2line)->UseRealTime();

void finish() { klib::rmmod("corehub_drv"); }

}  // namespace

int main(int argc, char** argv) {
    if (!bench::options(&argc, argv)) return 2;
    const std::filesystem::path dir = bench::work_dir("em-callstack-bench");
    if (!set_up(dir)) {
        std::fprintf(stderr, "em_callstack_bench: could not build or load the fixture in %s\n", dir.c_str());
        klib::clear_probe_regions();
        return 1;
    }
    int rc = bench::run(&finish);
    klib::clear_probe_regions();
    return rc;
}
