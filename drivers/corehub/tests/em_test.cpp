// The exception monitor: the report of a fault, the console and its commands, its row.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "drivers/corehub/corehub.h"
#include "drivers/corehub/em.h"
#include "drivers/corehub/em_priv.h"
#include "platform/klib/exception_host.h"
#include "platform/klib/host.h"
#include "platform/klib/spinlock.h"
#include "platform/sys/sys.h"

namespace {

constexpr u32 kStack = 0xBE000000;
constexpr u32 kUserCpsr = 0x60000010;  // Z and C set, user mode

struct Symbol {
    const char* name;
    u32 value;
    u32 size;
    u8 type;  // 2: function
};

// A little-endian ARM ELF file with a symbol table and its strings, as a linker leaves it.
std::string elf_file(const std::vector<Symbol>& symbols) {
    std::string strtab(1, '\0');
    std::string symtab(16, '\0');
    auto put32 = [](std::string& s, size_t at, u32 v) {
        for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
    };
    for (const Symbol& sym : symbols) {
        std::string entry(16, '\0');
        put32(entry, 0, static_cast<u32>(strtab.size()));
        put32(entry, 4, sym.value);
        put32(entry, 8, sym.size);
        entry[12] = static_cast<char>(0x10 | sym.type);  // global
        entry[14] = 1;
        symtab += entry;
        strtab += sym.name;
        strtab += '\0';
    }
    const std::string names = std::string("\0.text\0.symtab\0.strtab\0.shstrtab\0", 33);
    std::string file(52, '\0');
    file[0] = 0x7F;
    file[1] = 'E';
    file[2] = 'L';
    file[3] = 'F';
    file[4] = 1;  // 32-bit
    file[5] = 1;  // little-endian
    file[6] = 1;
    file[16] = 2;   // executable
    file[18] = 40;  // ARM
    file[20] = 1;
    put32(file, 24, 0x8000);
    size_t symtab_at = file.size();
    file += symtab;
    size_t strtab_at = file.size();
    file += strtab;
    size_t names_at = file.size();
    file += names;
    while (file.size() % 4 != 0) file += '\0';
    size_t sections_at = file.size();
    put32(file, 32, static_cast<u32>(sections_at));
    file[40] = 52;  // header size
    file[46] = 40;  // section header size
    file[48] = 5;   // sections
    file[50] = 4;   // the name table's index
    struct Section {
        u32 name, type, offset, size, link, entsize;
    } sections[] = {
        {0, 0, 0, 0, 0, 0},
        {1, 1, 0x34, 0, 0, 0},
        {7, 2, static_cast<u32>(symtab_at), static_cast<u32>(symtab.size()), 3, 16},
        {15, 3, static_cast<u32>(strtab_at), static_cast<u32>(strtab.size()), 0, 0},
        {23, 3, static_cast<u32>(names_at), static_cast<u32>(names.size()), 0, 0},
    };
    for (const Section& s : sections) {
        std::string h(40, '\0');
        put32(h, 0, s.name);
        put32(h, 4, s.type);
        put32(h, 16, s.offset);
        put32(h, 20, s.size);
        put32(h, 24, s.link);
        put32(h, 36, s.entsize);
        file += h;
    }
    return file;
}

// What a shell command printed on its standard output.
std::string run(const std::string& command) {
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (p == nullptr) return out;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    ::pclose(p);
    return out;
}

// The function symbols `readelf -s` lists for a file: name -> value.
std::map<std::string, u32> readelf_functions(const std::filesystem::path& file) {
    std::map<std::string, u32> functions;
    std::istringstream lines(run("readelf -sW '" + file.string() + "'"));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string num, value, size, type, bind, vis, ndx, name;
        if (words >> num >> value >> size >> type >> bind >> vis >> ndx >> name && type == "FUNC") {
            functions[name] = static_cast<u32>(std::stoul(value, nullptr, 16));
        }
    }
    return functions;
}

// Assembles ARM source with llvm-mc and links it with ld.lld (`link`: the linker's options
// before the object); false when the tools are missing or fail.
bool build_arm(const std::filesystem::path& dir, const std::string& name, const std::string& source,
               const std::string& link, const std::filesystem::path& out) {
    std::ofstream(dir / (name + ".s")) << source;
    std::string s = (dir / (name + ".s")).string(), o = (dir / (name + ".o")).string();
    return std::system(("llvm-mc -triple=armv5te-none-linux-gnueabi -filetype=obj -o '" + o + "' '" + s +
                        "' 2>/dev/null && ld.lld " + link + " -o '" + out.string() + "' '" + o + "' 2>/dev/null")
                           .c_str()) == 0;
}

// An APCS function that calls through r3 (or `callee` by bl): its frame is pushed at +4, the
// call's return is at +16.
std::string apcs_function(const std::string& name, bool global, const std::string& call) {
    return (global ? "\t.globl " + name + "\n" : std::string()) + "\t.type " + name + ", %function\n" + name +
           ":\n\tmov ip, sp\n\tpush {fp, ip, lr, pc}\n\tsub fp, ip, #4\n\t" + call +
           "\n\tldmdb fp, {fp, sp, pc}\n\t.size " + name + ", .-" + name + "\n";
}

class ExceptionMonitor : public ::testing::Test {
protected:
    void SetUp() override {
        sys::set_time_mode(sys::TimeMode::Virtual);
        klib::set_console_loglevel(0);
        root_ = std::filesystem::temp_directory_path() / ("em-test-" + std::to_string(::getpid()));
        sys::set_root(root_.string());
        load("segv_exit=0 oom_exit=0");
        klib::console_clear();
        klib::clear_probe_regions();
        stack_ = klib::map_probe_region(kStack, 0x1000);
        std::filesystem::create_directories(root_ / "bin");
        std::ofstream(root_ / "bin/shoot", std::ios::binary)
            << elf_file({{"_start", 0x8000, 0x40, 2}, {"main", 0x8100, 0x40, 2}, {"helper", 0x8200, 0x20, 2},
                         {"$a", 0x8300, 0, 2}, {"crash", 0x8300, 0x30, 2}});
        task_.pid = 77;
        task_.task_address = 0xC1234000;
        task_.has_mm = 1;
        task_.dumpable = 1;
        task_.maps = maps_;
        task_.map_count = 3;
        task_.args = "shoot\0-n\0";
        task_.args_size = 9;
        task_.env = "HOME=/\0_=/bin/shoot\0";
        task_.env_size = 20;
        task_.address = 0x00000004;
        task_.trap_no = 14;
        task_.error_code = 0x007;
        // Three APCS frames: crash (faulting), helper, main.
        frame(0xF00, 0x830C, 0x8210, 0xBE000F10, 0xF40);
        frame(0xF40, 0x820C, 0x8120, 0xBE000F50, 0xF80);
        frame(0xF80, 0x810C, 0x8050, 0, 0);
        regs_.ARM_fp = kStack + 0xF00;
        regs_.ARM_sp = kStack + 0xEE0;
        regs_.ARM_lr = 0x8210;
        regs_.ARM_pc = 0x8310;
        regs_.ARM_cpsr = kUserCpsr;
        regs_.uregs[0] = 0x11;
    }
    void TearDown() override {
        EXPECT_EQ(klib::rmmod("corehub_drv"), 0);
        EXPECT_EQ(exception_check, nullptr);
        klib::clear_probe_regions();
        std::filesystem::remove_all(root_);
    }

    // The monitor's row alone, under corehub_drv's name so that its parameters apply.
    void load(const std::string& parameters) {
        ASSERT_EQ(klib::insmod(klib::ModuleRef{"corehub_drv", init_module_exception, cleanup_module_exception},
                               parameters),
                  0);
    }
    void reload(const std::string& parameters) {
        ASSERT_EQ(klib::rmmod("corehub_drv"), 0);
        load(parameters);
    }
    void put(u32 offset, u32 value) { std::memcpy(stack_ + offset, &value, 4); }
    // The frame at fp: stored pc, saved lr, saved sp, caller's fp (offsets in the stack page).
    void frame(u32 fp, u32 pc, u32 lr, u32 sp, u32 caller_fp) {
        put(fp, pc);
        put(fp - 4, lr);
        put(fp - 8, sp);
        put(fp - 12, caller_fp != 0 ? kStack + caller_fp : 0);
    }
    // Takes the fault with `lines` typed at the console; what the console showed.
    std::string fault(const std::vector<std::string>& lines, int mode = 2) {
        klib::console_input(lines);
        klib::console_clear();
        EXPECT_TRUE(klib::raise_exception(mode, regs_, &task_));
        EXPECT_EQ(exception_check, em_exception_monitor) << "installed again";
        return klib::console_output();
    }
    // What the console showed for the commands after the report.
    std::string commands(const std::vector<std::string>& lines) {
        std::vector<std::string> all = lines;
        all.push_back("exit");
        std::string out = fault(all);
        size_t at = out.find("Exception> ");
        EXPECT_NE(at, std::string::npos);
        return at == std::string::npos ? out : out.substr(at);
    }

    std::filesystem::path root_;
    uint8_t* stack_ = nullptr;
    klib_user_mapping maps_[3] = {
        {0x8000, 0x9000, 0, VM_READ | VM_EXEC, "/bin/shoot"},
        {0x10000, 0x11000, 1, VM_READ | VM_WRITE, "/bin/shoot"},
        {kStack, kStack + 0x1000, 0, VM_READ | VM_WRITE, nullptr},
    };
    klib_fault_task task_{};
    pt_regs regs_{};
};

TEST_F(ExceptionMonitor, AUserFaultReportsEverySectionInOrderAndNamesTheCallStack) {
    std::string out = fault({"exit"});
    size_t at = 0;
    for (const char* section : {"calling callbacks\n", "em_get_callstack: 4\n", "==========", "\n[register dump]\n",
                                "\n[stack dump]\n", "em_dump_till_end_of_page", "\n[call stack]\n", "\n[modules]\n",
                                "\n[system maps]\n", "\n[current task]\n", "\n\n[Exception Syndrome]\n",
                                "\n\nEntering exception monitor.\n", "Exception> ", "\nGood Bye.\n"}) {
        size_t found = out.find(section, at);
        ASSERT_NE(found, std::string::npos) << section << "\n" << out;
        at = found;
    }
    EXPECT_NE(out.find("r0: 0x00000011  r1: 0x00000000"), std::string::npos);
    EXPECT_NE(out.find("cpsr: 0x60000010: Flags: nZCv, IRQ: on, FIQ: on, Thumb: off, Mode: USR\n"), std::string::npos);
    EXPECT_EQ(out.find("--------------- user"), std::string::npos) << "a user fault has no second view";
    EXPECT_NE(out.find("########### FP callstack #################\n"
                       "    function entry : 0x00008300 [ factor : 0x00008310 ] -- crash @ /bin/shoot : 0x8310\n"
                       " <- function entry : 0x00008200 [ caller : 0x00008120 ] -- helper @ /bin/shoot : 0x8120\n"
                       " <- function entry : 0x00008100 [ caller : 0x00008050 ] -- main @ /bin/shoot : 0x8050\n"
                       "########### SP callstack #################\n"
                       // Without the code in memory: the caller's lr, then its return.
                       " <- function entry : 0x00008300 [ caller : 0x00008310 ] -- crash @ /bin/shoot : 0x8310\n"
                       " <- function entry : 0x00008200 [ caller : 0x0000820c ] -- helper @ /bin/shoot : 0x820c\n"
                       " <- function entry : 0x00008200 [ caller : 0x00008210 ] -- helper @ /bin/shoot : 0x8210\n"
                       "\n\n[modules]"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("start    end      flg offset     name\n00008000-00009000 r-x 0x00000000 shoot\n"
                       "00010000-00011000 rw- 0x00001000 shoot\nbe000000-be001000 rw- 0x00000000 \n"),
              std::string::npos);
    EXPECT_NE(out.find("program: /bin/shoot (pid: 77, stackpage: 0xc1234000)\n"
                       "address: 00000004, trap_no: 0000000e, error_code: 00000007\n"),
              std::string::npos);
    EXPECT_NE(out.find("page translation fault (0x007) at 0x00000004\n"), std::string::npos);
    // The stack from sp, a bar before each frame's saved sp.
    EXPECT_NE(out.find("\n0xbe000ee0:|0x00000000 0x00000000 0x00000000 0x00000000\n"
                       "0xbe000ef0: 0x00000000 0xbe000f40 0xbe000f10 0x00008210\n"
                       "0xbe000f00: 0x0000830c 0x00000000 0x00000000 0x00000000\n"
                       "0xbe000f10:|0x00000000"),
              std::string::npos)
        << out;
}

// The symbol table is read whole at the load up to 256 KiB and an entry at a time above:
// both ways name the same frames (the padding's functions all lie below the program's own).
TEST_F(ExceptionMonitor, ASymbolTableReadWholeOrAnEntryAtATimeNamesTheSameFrames) {
    const struct {
        const char* what;
        int padding;  // function symbols before the program's own
    } rows[] = {{"a table read whole", 100}, {"a table of 320 KiB, an entry at a time", 20000}};
    for (const auto& r : rows) {
        std::vector<Symbol> symbols;
        std::vector<std::string> names;
        names.reserve(size_t(r.padding));
        for (int i = 0; i < r.padding; ++i) names.push_back("pad_" + std::to_string(i));
        for (int i = 0; i < r.padding; ++i) symbols.push_back({names[size_t(i)].c_str(), 0x1000u + 4u * u32(i % 4096), 4, 2});
        for (const Symbol& own : std::vector<Symbol>{{"_start", 0x8000, 0x40, 2}, {"main", 0x8100, 0x40, 2},
                                                     {"helper", 0x8200, 0x20, 2}, {"$a", 0x8300, 0, 2},
                                                     {"crash", 0x8300, 0x30, 2}}) {
            symbols.push_back(own);
        }
        std::ofstream(root_ / "bin/shoot", std::ios::binary | std::ios::trunc) << elf_file(symbols);
        const std::string out = fault({"exit"});
        EXPECT_NE(out.find("########### FP callstack #################\n"
                           "    function entry : 0x00008300 [ factor : 0x00008310 ] -- crash @ /bin/shoot : 0x8310\n"
                           " <- function entry : 0x00008200 [ caller : 0x00008120 ] -- helper @ /bin/shoot : 0x8120\n"
                           " <- function entry : 0x00008100 [ caller : 0x00008050 ] -- main @ /bin/shoot : 0x8050\n"),
                  std::string::npos)
            << r.what << "\n" << out;
    }
}

TEST_F(ExceptionMonitor, ListingModeOneShowsAddressesOnlyAndKernelFaultsShowTheUserView) {
    regs_.ARM_cpsr = 0x600000D3;  // supervisor mode, interrupts masked
    task_.user_regs = pt_regs{};
    task_.user_regs.ARM_cpsr = kUserCpsr;
    task_.user_regs.ARM_pc = 0x8110;
    std::string out = fault({"exit"}, 1);
    EXPECT_NE(out.find("cpsr: 0x600000d3: Flags: nZCv, IRQ: off, FIQ: off, Thumb: off, Mode: SVC\n"), std::string::npos);
    EXPECT_NE(out.find("\n--------------- user register dump ----------------\n[register dump]\n"), std::string::npos);
    EXPECT_NE(out.find("    function entry : 0x00008300 [ factor : 0x00008310 ]\n"
                       " <- function entry : 0x00008200 [ caller : 0x00008120 ]\n"
                       " <- function entry : 0x00008100 [ caller : 0x00008050 ]\n"
                       " <- function entry : 0x00000000 [ caller : 0xfffffffd ]\n"
                       " <- function entry : 0x00008100 [ caller : 0x00008110 ]\n"
                       " <- function entry : 0x00000000 [ caller : 0xfffffffe ]\n"
                       " <- function entry : 0x00008300 [ caller : 0x00008310 ]\n"
                       " <- function entry : 0x00008200 [ caller : 0x0000820c ]\n"
                       " <- function entry : 0x00008200 [ caller : 0x00008210 ]\n"
                       " <- function entry : 0x00000000 [ caller : 0xffffffff ]\n"),
              std::string::npos)
        << out;
}

TEST_F(ExceptionMonitor, SegvExitQuitsAUserFaultWithoutPromptingButNotAKernelFault) {
    reload("segv_exit=1");
    std::string out = fault({"exit"});
    EXPECT_NE(out.find("Type `exit' to exit.\n\nSEGV disabled -  Quit!\n"), std::string::npos);
    EXPECT_EQ(out.find("Exception> "), std::string::npos);
    regs_.ARM_cpsr = 0x13;
    EXPECT_NE(fault({"exit"}).find("Exception> \nGood Bye.\n"), std::string::npos);
    reload("segv_exit=0");
}

TEST_F(ExceptionMonitor, TheConsoleMatchesTheWholeFirstWordOnly) {
    struct Case {
        const char* line;
        const char* shown;
    } cases[] = {
        {"exit ", "exit: Command not found.\n"},
        {"   ", ": Command not found.\n"},
        {" reg", ": Command not found.\n"},
        {"regs", "regs: Command not found.\n"},
        {"help", "\n[Exception monitor commands]\n show                       : show exception message\n"},
        {"shell", "shell is disabled!\nplease set EM_DEBUG to yes during compilation:\n   eg. EM_DEBUG=y make\n"},
        {"task", "\n[current task]\nprogram: /bin/shoot (pid: 77"},
    };
    // A line is read to 127 characters; words past the eighth are dropped.
    std::string long_line = std::string(127, 'x') + "yyy";
    std::string long_shown = std::string(127, 'x') + ": Command not found.\n";
    Case more[] = {{long_line.c_str(), long_shown.c_str()}, {"db 1 2 3 4 5 6 7 8 9 10 11", "Exception> "}};
    for (const Case& c : more) {
        std::string out = commands({c.line});
        EXPECT_EQ(out.find(std::string("Exception> ") + c.shown), 0u) << out;
    }
    for (const Case& c : cases) {
        std::string out = commands({c.line});
        EXPECT_NE(out.find(std::string("Exception> ") + c.shown), std::string::npos) << c.line << "\n" << out;
        EXPECT_NE(out.find("Exception> \nGood Bye.\n"), std::string::npos) << c.line;
    }
    // An empty line prompts again; the console ends when its input does.
    EXPECT_NE(commands({""}).find("Exception> Exception> \nGood Bye."), std::string::npos);
    EXPECT_NE(fault({}).rfind("Exception> "), std::string::npos);
}

TEST_F(ExceptionMonitor, DumpsContinueWhereTheLastEndedAndABadAddressKeepsTheState) {
    uint8_t* ram = klib::map_probe_region(0x10010000, 0x200);
    for (int i = 0; i < 0x200; ++i) ram[i] = static_cast<uint8_t>(i);
    uint8_t* low = klib::map_probe_region(0x1000, 0x14);
    std::memcpy(low, "AB\x01" "CDEFGHIJKLMNO", 16);
    std::string out = commands({"db", "db", "dw 1000 6", "dl 0x0FFFFFF8 16", "db", "wl 1004 41424344", "ww 20 1"});
    EXPECT_NE(out.find("Exception> 10010000 : 00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f : ................\n"),
              std::string::npos);
    EXPECT_NE(out.find("100100f0 : f0 f1"), std::string::npos);
    EXPECT_EQ(out.find("10010100 :"), out.rfind("Exception> 10010100 :") + 11) << "the second dump goes on";
    EXPECT_NE(out.find("Exception> 00001000 : 4241 4301 4544                : BAC.ED     \n"), std::string::npos)
        << out;
    EXPECT_NE(out.find("Exception> 00001006 : 46 47 48 49 4a 4b                               : FGHIJK          \n"),
              std::string::npos)
        << "a dump that fails keeps the state";
    EXPECT_NE(out.find("Exception> 0ffffff8 : (Bad data address)\n"), std::string::npos);
    EXPECT_NE(out.find("00001004:  41424344 4b4a4948 4f4e4d4c 00000000 : ABCDKJIHONML....\n"), std::string::npos)
        << out;
    EXPECT_NE(out.find("Exception>  (Bad data address)\n"), std::string::npos);
}

TEST_F(ExceptionMonitor, ANestedExceptionReturnsAtOnceAndCallbacksRunForTheirKind) {
    static int user_runs;
    static int atomic_runs;
    user_runs = atomic_runs = 0;
    void* user = em_register_usermode_callback([](pt_regs*, void* d) { *static_cast<int*>(d) += 1; }, &user_runs);
    void* atomic = em_register_atomic_callback(
        [](pt_regs* r, void* d) {
            *static_cast<int*>(d) += 1;
            EXPECT_FALSE(klib::raise_exception(2, *r, nullptr)) << "the hook is empty while the monitor runs";
        },
        &atomic_runs);
    ASSERT_NE(user, nullptr);
    fault({"exit"});
    regs_.ARM_cpsr = 0x13;
    fault({"exit"});
    EXPECT_EQ(user_runs, 1);
    EXPECT_EQ(atomic_runs, 2);
    em_unregister_usermode_callback(user);
    em_unregister_atomic_callback(atomic);
    em_unregister_atomic_callback(nullptr);
}

TEST_F(ExceptionMonitor, ADamagedProgramFileIsReportedOnceAndLeftUnnamed) {
    std::ofstream(root_ / "bin/shoot", std::ios::binary | std::ios::trunc) << std::string("\x7f" "ELF\x01\x01\x01", 7);
    std::string out = fault({"exit"});
    EXPECT_NE(out.find("\n\tWARNING: file not found: /bin/shoot\n"), std::string::npos);
    EXPECT_NE(out.find("-- ## Unknown @ NULL : 0x8310\n"), std::string::npos) << out;
}

TEST_F(ExceptionMonitor, TheStackScanUndoesAPrologueAndEndsOnARepeatedCaller) {
    uint8_t* text = klib::map_probe_region(0x8000, 0x1000);
    auto code = [&](u32 address, std::vector<u32> words) {
        std::memcpy(text + (address - 0x8000), words.data(), words.size() * 4);
    };
    // crash: mov ip, sp; push {r4, fp, ip, lr, pc}; sub fp, ip, #4; sub sp, sp, #16; faults at 0x8310.
    code(0x8300, {0xE1A0C00D, 0xE92DD810, 0xE24CB004, 0xE24DD010, 0xE5900000});
    // helper: four no-ops, then bx lr at 0x8210.
    code(0x8200, {0xE1A00000, 0xE1A00000, 0xE1A00000, 0xE1A00000, 0xE12FFF1E});
    regs_.ARM_sp = kStack + 0xE00;
    put(0xE10, 0x44);           // r4
    put(0xE14, kStack + 0xF00); // fp
    put(0xE18, kStack + 0xE24); // ip: sp before the push
    put(0xE1C, 0x8214);         // lr
    put(0xE20, 0x8310);         // pc
    std::string out = fault({"exit"});
    EXPECT_NE(out.find("########### SP callstack #################\n"
                       " <- function entry : 0x00008300 [ caller : 0x00008310 ] -- crash @ /bin/shoot : 0x8310\n"
                       " <- function entry : 0x00008200 [ caller : 0x00008210 ] -- helper @ /bin/shoot : 0x8210\n"
                       " <- function entry : 0x00008200 [ caller : 0x00008214 ] -- helper @ /bin/shoot : 0x8214\n"
                       "\n\n[modules]"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("em_get_callstack: 4\nem_get_callstack: 7\n"), std::string::npos);

    // The same prologue undone on its own: r4, fp, ip, lr and pc reloaded, sp up 16 + 20.
    pt_regs r = regs_;
    r.ARM_ip = 0x1234;
    em_set_direction(0);
    for (u32 insn : {0xE24DD010u, 0xE24CB004u, 0xE92DD810u, 0xE1A0C00Du}) EXPECT_EQ(em_eval(insn, &r), 0);
    em_set_direction(1);
    EXPECT_EQ(r.uregs[4], 0x44u);
    EXPECT_EQ(r.ARM_fp, kStack + 0xF00);
    EXPECT_EQ(r.ARM_ip, kStack + 0xE24);
    EXPECT_EQ(r.ARM_lr, 0x8214u);
    EXPECT_EQ(r.ARM_pc, 0x8310u);
    EXPECT_EQ(r.ARM_sp, kStack + 0xE24);
}

TEST_F(ExceptionMonitor, ALoopingFrameChainStopsAtTheTablesEndAndMasksLeaveNamesAndTheScanOut) {
    frame(0xF00, 0x830C, 0x8210, 0xBE000F10, 0xF00);  // its own caller
    regs_.ARM_cpsr = 0x13;  // a kernel fault: the user part follows, its own registers empty
    std::string out = fault({"exit"}, 1);
    EXPECT_NE(out.find("em_get_callstack: 102\nem_get_callstack: 102\n"), std::string::npos) << out;
    EXPECT_NE(out.find(" <- function entry : 0x00000000 [ caller : 0xfffffffd ]\n"
                       " <- function entry : 0x00000000 [ caller : 0xfffffffe ]\n"
                       " <- function entry : 0x00000000 [ caller : 0xffffffff ]\n\n"),
              std::string::npos);

    // Taken with interrupts masked: no file is opened, nothing named, no stack scan.
    frame(0xF00, 0x830C, 0x8210, 0xBE000F10, 0xF40);
    regs_.ARM_cpsr = kUserCpsr;
    std::filesystem::remove(root_ / "bin/shoot");
    unsigned long flags = klib_irq_save();
    out = fault({"exit"});
    klib_irq_restore(flags);
    EXPECT_EQ(out.find("WARNING"), std::string::npos);
    EXPECT_NE(out.find("em_get_callstack: 4\nem_get_callstack: 4\n"), std::string::npos) << out;
    EXPECT_NE(out.find("    function entry : 0x00008300 [ factor : 0x00008310 ] --  @ NULL : 0x8310\n"), std::string::npos);
    EXPECT_NE(out.find("########### SP callstack #################\n\n\n[modules]"), std::string::npos);
}

TEST_F(ExceptionMonitor, ACallStackThroughALinkedProgramAndLibraryIsNamedAsTheirSymbolTablesSay) {
    // main -> lib_step (in a shared library) -> helper -> crash, which faults in its body.
    const std::string head = "\t.syntax unified\n\t.arm\n\t.text\n";
    const std::string program = head + "\t.globl _start\n\t.type _start, %function\n_start:\n\tmov fp, #0\n\tbl main\n"
                                       "\tb .\n\t.size _start, .-_start\n" +
                                apcs_function("main", true, "blx r3") + apcs_function("helper", false, "bl crash") +
                                "\t.globl crash\n\t.type crash, %function\ncrash:\n\tmov ip, sp\n"
                                "\tpush {r4, fp, ip, lr, pc}\n\tsub fp, ip, #4\n\tsub sp, sp, #16\n\tldr r0, [r0]\n"
                                "\tldmdb fp, {r4, fp, sp, pc}\n\t.size crash, .-crash\n";
    const std::string library = head + apcs_function("lib_step", true, "blx r3");
    std::filesystem::create_directories(root_ / "lib");
    const std::filesystem::path exe = root_ / "bin/shoot", lib = root_ / "lib/libstep.so";
    if (!build_arm(root_, "shoot", program, "-static -e _start -Ttext=0x8000", exe) ||
        !build_arm(root_, "libstep", library, "-shared -z max-page-size=4096", lib)) {
        GTEST_SKIP() << "llvm-mc or ld.lld did not build the fixtures";
    }
    std::map<std::string, u32> in_exe = readelf_functions(exe), in_lib = readelf_functions(lib);
    ASSERT_EQ(in_exe.size(), 4u);
    ASSERT_EQ(in_lib.count("lib_step"), 1u);
    const u32 lib_base = 0x40000000;
    const u32 start = in_exe["_start"], main = in_exe["main"], helper = in_exe["helper"], crash = in_exe["crash"];
    const u32 step = lib_base + in_lib["lib_step"];

    // The program's code where it runs, for the stack scan.
    const std::filesystem::path text = root_ / "shoot.text";
    ASSERT_EQ(std::system(("llvm-objcopy -O binary --only-section=.text '" + exe.string() + "' '" + text.string() + "'").c_str()), 0);
    std::ifstream in(text, std::ios::binary);
    std::string image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(image.empty());
    std::memcpy(klib::map_probe_region(0x8000, 0x1000), image.data(), std::min<size_t>(image.size(), 0x1000));

    // The stack as the calls leave it.
    u32 sp = kStack + 0x1000, fp = 0;
    auto push = [&](std::vector<u32> words) {
        sp -= static_cast<u32>(words.size() * 4);
        for (size_t i = 0; i < words.size(); ++i) put(sp - kStack + static_cast<u32>(i * 4), words[i]);
    };
    auto enter = [&](u32 entry, u32 lr) {
        u32 ip = sp;
        push({fp, ip, lr, entry + 12});
        fp = ip - 4;
    };
    enter(main, start + 8);
    enter(step, main + 16);
    enter(helper, step + 16);
    u32 ip = sp;
    push({0x44, fp, ip, helper + 16, crash + 12});
    fp = ip - 4;
    sp -= 16;
    regs_ = pt_regs{};
    regs_.ARM_fp = fp;
    regs_.ARM_sp = sp;
    regs_.ARM_lr = helper + 16;
    regs_.ARM_pc = crash + 16;
    regs_.ARM_cpsr = kUserCpsr;
    maps_[0] = {0x8000, 0x9000, 0, VM_READ | VM_EXEC, "/bin/shoot"};
    maps_[1] = {lib_base, lib_base + 0x2000, 0, VM_READ | VM_EXEC, "/lib/libstep.so"};
    std::string out = fault({"exit"});

    // A frame whose entry and caller lie in different files is named by its caller's function.
    char expected[1024];
    std::snprintf(expected, sizeof expected,
                  "########### FP callstack #################\n"
                  "    function entry : 0x%08x [ factor : 0x%08x ] -- crash @ /bin/shoot : 0x%x\n"
                  " <- function entry : 0x%08x [ caller : 0x%08x ] -- lib_step @ /lib/libstep.so : 0x%x\n"
                  " <- function entry : 0x%08x [ caller : 0x%08x ] -- main @ /bin/shoot : 0x%x\n"
                  " <- function entry : 0x%08x [ caller : 0x%08x ] -- main @ /bin/shoot : 0x%x\n"
                  "########### SP callstack #################\n"
                  " <- function entry : 0x%08x [ caller : 0x%08x ] -- crash @ /bin/shoot : 0x%x\n"
                  " <- function entry : 0x%08x [ caller : 0x%08x ] -- helper @ /bin/shoot : 0x%x\n",
                  crash, crash + 16, crash + 16, step, step + 16, step + 16 - lib_base, main, main + 16, main + 16,
                  main, start + 8, start + 8, crash, crash + 16, crash + 16, helper, helper + 12, helper + 12);
    ASSERT_NE(out.find(expected), std::string::npos) << out;

    // Every named line, the stack scan's too, names the function llvm-addr2line finds at its
    // entry in the same file.
    size_t from = out.find("########### FP callstack"), to = out.find("\n\n[modules]");
    ASSERT_LT(from, to);
    std::map<std::string, std::vector<std::pair<u32, std::string>>> by_file;
    std::istringstream lines(out.substr(from, to - from));
    for (std::string line; std::getline(lines, line);) {
        size_t entry = line.find("entry : 0x"), dashes = line.find(" -- "), at = line.find(" @ "),
               colon = line.rfind(" : 0x");
        if (entry == std::string::npos || dashes == std::string::npos || at == std::string::npos || colon < at) continue;
        std::string path = line.substr(at + 3, colon - at - 3);
        u32 address = static_cast<u32>(std::stoul(line.substr(entry + 8, 10), nullptr, 16));
        by_file[path].emplace_back(path == "/bin/shoot" ? address : address - lib_base,
                                   line.substr(dashes + 4, at - dashes - 4));
    }
    ASSERT_EQ(by_file.size(), 2u) << out;
    int named = 0;
    for (const auto& [path, entries] : by_file) {
        std::string command = "llvm-addr2line -f -e '" + (root_ / path.substr(1)).string() + "'";
        for (const auto& e : entries) {
            char hex[16];
            std::snprintf(hex, sizeof hex, " 0x%x", e.first);
            command += hex;
        }
        std::istringstream answers(run(command));
        for (const auto& e : entries) {
            std::string function, place;
            std::getline(answers, function);
            std::getline(answers, place);
            EXPECT_EQ(function, e.second) << path << " at " << e.first;
            ++named;
        }
    }
    EXPECT_EQ(named, 8) << out;
}

TEST(ExceptionMonitorEval, InstructionsForwardAndBackward) {
    struct Case {
        const char* what;
        u32 insn;
        int forward;
        u32 reg;       // the register looked at
        u32 before;    // its value before (r1 = 5, r2 = 3 for the others)
        u32 after;
        int branch;
    } cases[] = {
        {"b .+0x10", 0xEA000002, 1, 15, 0x8000, 0x8010, 1},
        {"b backwards has no effect in reverse", 0xEA000002, 0, 15, 0x8000, 0x8000, 0},
        {"bl is not followed", 0xEB000002, 1, 15, 0x8000, 0x8000, 0},
        {"bx r1 in reverse too", 0xE12FFF11, 0, 15, 0x8000, 5, 1},
        {"add r0, r1, r2", 0xE0810002, 1, 0, 0, 8, 0},
        {"add r0, r1, r2 undone", 0xE0810002, 0, 0, 0, 2, 0},
        {"add r0, r1, r2, lsl #2", 0xE0810102, 1, 0, 0, 17, 0},
        {"rsc r0, r1, r2 undone", 0xE0E10002, 0, 0, 1, 2, 0},
        {"mov lr, r1 is kept in reverse", 0xE1A0E001, 0, 14, 9, 9, 0},
        {"addne r0, r1, r2 is skipped", 0x10810002, 1, 0, 0, 0, 0},
        {"add r1, r1, #0x100 undone", 0xE2811C01, 0, 1, 5, 5u - 0x100, 0},
        {"add r0, r1, #1 in reverse: Rd is not Rn", 0xE2810001, 0, 0, 7, 7, 0},
        {"mvn r0, #0", 0xE3E00000, 1, 0, 0, 0xFFFFFFFF, 0},
        {"ldr r0, [r1], #4 moves the base", 0xE4910004, 1, 1, 5, 9, 0},
        {"ldr r0, [r1, #4] without writeback", 0xE5910004, 1, 1, 5, 5, 0},
        {"stmdb r1!, {r0} takes sp as the base", 0xE9210001, 1, 13, 0x100, 0xFC, 0},
    };
    for (const Case& c : cases) {
        pt_regs r{};
        r.uregs[1] = 5;
        r.uregs[2] = 3;
        r.ARM_sp = 0x100;
        r.uregs[c.reg] = c.before;
        em_set_direction(c.forward);
        EXPECT_EQ(em_eval(c.insn, &r), c.branch) << c.what;
        EXPECT_EQ(r.uregs[c.reg], c.after) << c.what;
    }
    em_set_direction(1);
}

TEST(ExceptionMonitorLoad, RowZeroComesFirstAndAFailingRowOneRemovesIt) {
    sys::set_time_mode(sys::TimeMode::Virtual);
    klib::set_console_loglevel(0);
    klib::fail_driver_registration("pmd-qiru");
    EXPECT_EQ(klib::insmod(KLIB_MODULE(corehub_drv)), -1) << "row 1's own result";
    klib::fail_driver_registration("");
    EXPECT_EQ(exception_check, nullptr);
    EXPECT_FALSE(klib::module_loaded("corehub_drv"));
}

}  // namespace
