// kshell's exception-monitor verbs: lines for the polled console, and a fault played in a
// program (and libraries) of the machine's root, at one of its functions, which the monitor
// reports and takes commands for (insmod exception, or corehub_drv, first).
#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/klib/exception_host.h"
#include "platform/sys/sys.h"
#include "tools/kshell/kshell.h"

namespace kshell {

namespace {

constexpr u32 kProgramBase = 0x8000;
constexpr u32 kLibraryBase = 0x40000000;
constexpr u32 kLibraryStep = 0x01000000;
constexpr u32 kStack = 0xBE000000;

struct EmState : Shell::Extension {
    std::vector<std::string> console;
};

EmState& em(Shell& shell) { return shell.extension<EmState>("em"); }

u32 le32(const std::string& f, size_t at) {
    return static_cast<u32>(static_cast<uint8_t>(f[at])) | static_cast<u32>(static_cast<uint8_t>(f[at + 1])) << 8 |
           static_cast<u32>(static_cast<uint8_t>(f[at + 2])) << 16 | static_cast<u32>(static_cast<uint8_t>(f[at + 3])) << 24;
}

// The value of function `name` in a 32-bit ARM ELF file's .symtab or .dynsym; false when
// the file is not one or has no such function. Every offset is checked against the file.
bool find_function(const std::string& f, const std::string& name, u32* value) {
    if (f.size() < 52 || f.compare(0, 4, "\x7f" "ELF") != 0 || f[4] != 1 || f[5] != 1) return false;
    u32 shoff = le32(f, 32);
    u32 shnum = static_cast<uint8_t>(f[48]) | static_cast<uint8_t>(f[49]) << 8;
    if (static_cast<uint8_t>(f[46]) != 40 || shoff > f.size() || uint64_t(shnum) * 40 > f.size() - shoff) return false;
    for (u32 i = 0; i < shnum; ++i) {
        size_t h = shoff + size_t(i) * 40;
        u32 type = le32(f, h + 4), off = le32(f, h + 16), size = le32(f, h + 20), link = le32(f, h + 24);
        if ((type != 2 && type != 11) || link >= shnum || off > f.size() || size > f.size() - off) continue;
        size_t sh = shoff + size_t(link) * 40;
        u32 str_off = le32(f, sh + 16), str_size = le32(f, sh + 20);
        if (str_off > f.size() || str_size > f.size() - str_off) continue;
        for (u32 s = 0; s + 16 <= size; s += 16) {
            u32 n = le32(f, off + s);
            if ((f[off + s + 12] & 0xF) != 2 || n >= str_size) continue;
            size_t end = f.find('\0', str_off + n);
            if (end == std::string::npos || end > size_t(str_off) + str_size) continue;
            if (f.compare(str_off + n, end - (str_off + n), name) == 0) {
                *value = le32(f, off + s + 4);
                return true;
            }
        }
    }
    return false;
}

// The file's loadable segments (program headers 1, checked against the file), copied into a
// region of the machine's memory at `base` + their addresses; the region's end, 0 when the
// file has none.
u32 load_segments(const std::string& f, u32 base) {
    if (f.size() < 52) return 0;
    u32 phoff = le32(f, 28);
    u32 phentsize = static_cast<uint8_t>(f[42]) | static_cast<uint8_t>(f[43]) << 8;
    u32 phnum = static_cast<uint8_t>(f[44]) | static_cast<uint8_t>(f[45]) << 8;
    if (phentsize != 32 || phoff > f.size() || uint64_t(phnum) * 32 > f.size() - phoff) return 0;
    uint64_t low = UINT64_MAX, high = 0;
    for (u32 i = 0; i < phnum; ++i) {
        size_t h = phoff + size_t(i) * 32;
        if (le32(f, h) != 1) continue;
        uint64_t vaddr = le32(f, h + 8), memsz = le32(f, h + 20);
        low = std::min<uint64_t>(low, vaddr & ~uint64_t(0xFFF));
        high = std::max<uint64_t>(high, (vaddr + memsz + 0xFFF) & ~uint64_t(0xFFF));
    }
    if (high == 0 || base + low < base || high - low > kLibraryStep || base + high > 0xBE000000ull) return 0;
    uint8_t* memory = klib::map_probe_region(base + static_cast<u32>(low), high - low);
    for (u32 i = 0; i < phnum; ++i) {
        size_t h = phoff + size_t(i) * 32;
        u32 off = le32(f, h + 4), vaddr = le32(f, h + 8), filesz = le32(f, h + 16), memsz = le32(f, h + 20);
        if (le32(f, h) != 1 || off > f.size() || filesz > f.size() - off || filesz > memsz) continue;
        std::memcpy(memory + (vaddr - low), f.data() + off, filesz);
    }
    return base + static_cast<u32>(high);
}

Outcome v_console(Shell& shell, const std::vector<std::string>& a) {
    std::string line;
    for (size_t i = 1; i < a.size(); ++i) line += (i > 1 ? " " : "") + a[i];
    em(shell).console.push_back(line);
    say("console: %zu lines", em(shell).console.size());
    return kDone;
}

Outcome v_fault(Shell& shell, const std::vector<std::string>& a) {
    // fault EXE [LIB...] at SYMBOL[+OFF] user|kernel
    if (a.size() < 5 || a[a.size() - 3] != "at" || (a.back() != "user" && a.back() != "kernel")) return kUsage;
    std::vector<std::string> objects(a.begin() + 1, a.end() - 3);
    std::string symbol = a[a.size() - 2];
    uint64_t offset = 0;
    size_t plus = symbol.find('+');
    if (plus != std::string::npos) {
        if (!parse_number(symbol.substr(plus + 1), &offset) || offset > 0xFFFF) return kUsage;
        symbol.resize(plus);
    }
    std::vector<klib_user_mapping> maps;
    u32 pc = 0;
    bool found = false;
    for (size_t i = 0; i < objects.size(); ++i) {
        if (objects[i].empty() || objects[i][0] != '/' || objects.size() > 9) return kUsage;
        std::ifstream in(sys::root() + objects[i], std::ios::binary);
        std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.good() && file.empty()) {
            std::fprintf(stderr, "kshell: fault: cannot read %s\n", objects[i].c_str());
            return kRefused;
        }
        // The program is linked at its address, a library at 0 and loaded at its own base.
        u32 base = i == 0 ? 0 : kLibraryBase + u32(i - 1) * kLibraryStep;
        u32 end = load_segments(file, base);
        if (end == 0) {
            klib::clear_probe_regions();
            std::fprintf(stderr, "kshell: fault: %s has no loadable segment in its range\n", objects[i].c_str());
            return kRefused;
        }
        maps.push_back({i == 0 ? kProgramBase : base, end, 0, VM_READ | VM_EXEC, objects[i].c_str()});
        u32 value = 0;
        if (!found && find_function(file, symbol, &value)) {
            pc = base + value + static_cast<u32>(offset);
            found = true;
        }
    }
    if (!found) {
        klib::clear_probe_regions();
        std::fprintf(stderr, "kshell: fault: no function %s\n", symbol.c_str());
        return kRefused;
    }
    klib::map_probe_region(kStack, 0x1000);
    maps.push_back({kStack, kStack + 0x1000, 0, VM_READ | VM_WRITE, nullptr});
    klib_fault_task task{};
    task.pid = 100;
    task.has_mm = 1;
    task.dumpable = 1;
    task.maps = maps.data();
    task.map_count = static_cast<int>(maps.size());
    std::string args = objects[0] + '\0';
    task.args = args.c_str();
    task.args_size = static_cast<u32>(args.size());
    task.trap_no = 14;
    task.error_code = 0x007;
    pt_regs regs{};
    regs.ARM_pc = pc;
    regs.ARM_sp = kStack + 0xF00;
    regs.ARM_cpsr = 0x60000010;
    if (a.back() == "kernel") {
        task.user_regs = regs;
        regs.ARM_pc = 0xBF000100;
        regs.ARM_cpsr = 0x600000D3;
    }
    klib::console_input(em(shell).console);
    em(shell).console.clear();
    klib::console_clear();
    bool taken = klib::raise_exception(2, regs, &task);
    std::string out = klib::console_output();
    klib::clear_probe_regions();
    std::fwrite(out.data(), 1, out.size(), stdout);
    say("fault at 0x%08x: %s", pc, taken ? "reported" : "no monitor");
    return taken ? kDone : kRefused;
}

const Verb kEm[] = {
    {"console", "LINE   (a line for the exception monitor's console, read at the next fault)", v_console},
    {"fault", "EXE [LIB...] at SYMBOL[+OFF] user|kernel   (paths below the root; insmod exception first)", v_fault},
};

}  // namespace

const VerbTable kEmVerbs = {kEm, sizeof kEm / sizeof kEm[0]};

}  // namespace kshell
