#include "mpr/utils/monitor.h"

#include <fcntl.h>
#include <sys/mman.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "mpr/utils/mpr_log.h"
#include "mpr/utils/mpr_upcalls.h"
#include "mpr/utils/mpr_util_lock.h"
#include "mpr/utils/mpr_util_str.h"
#include "platform/bkup/bkup.h"
#include "platform/hw/hw.h"
#include "platform/posix/posix.h"

char HOME_DIR_STR[256] = "/usr/bin/app";

namespace {

constexpr UInt32 kEchoItem = 0x1016F00;       // backup item: bit 0 turns echo on
constexpr UInt32 kThrottleOff = 0xFFFFFFFFu;  // GIRI OFF
constexpr UInt32 kThrottleHalf = 2048;
constexpr UInt32 kEmcPagePhys = 0x70100000;
constexpr UInt32 kEmcControlOffset = 0x160;
constexpr UInt32 kEmcControlValue = 0x83EF1480;
constexpr UInt32 kEmcCounterOffset = 0x100;
constexpr int kEmcWords = 24;
const char kOverflowMarker[] = "\r\n\r\n##############\r\n###OVERFLOW###\r\n##############\r\n\r\n";

// ---- console state (written by the console's own threads) ---------------------------------

MonCmdTbl a_cmdTable[MonLib::kMaxCmd + 1];
char a_CmdBuf[Monitor::kLineSize];
UInt32 cmdBufPtr = 0;
char a_Prefix[8];
char a_prompt[12] = "MON>";
std::atomic<int> isEchoBackOn{0};
std::atomic<int> cmdLineMode{0};
MonUserFunc fpUserFunc = nullptr;
long argUserFunc = 0;
std::atomic<int> mb_ioMode{Monitor::kSlow};
std::atomic<UInt32> mb_giriGiriParam{kThrottleOff};
std::atomic<int> mb_emcLoop{0};
volatile UInt32* mp_emcData = nullptr;
UInt32 m_filWidth = 8, m_filRepeat = 0;
Int32 m_filStep = 1;

// The MMAP command's one window.
int m_mmapFd = -1;
UInt32 m_mmapPhys = 0, m_mmapSize = 0;
void* mp_mmapAddr = nullptr;

// ---- the rings ------------------------------------------------------------------------------

UInt8* mp_area = nullptr;  // the work area "Monitor", null until Init
sys::Mutex& out_mutex() {
    static auto* m = new sys::Mutex();  // printers of every thread, until the process ends
    return *m;
}
std::atomic<UInt32> s_outCounter{0};

std::atomic_ref<UInt32> index_word(int n) { return std::atomic_ref<UInt32>(reinterpret_cast<UInt32*>(mp_area)[n]); }
enum { kInRead = 0, kInWrite = 1, kOutRead = 2, kOutWrite = 3 };

UInt32 out_free() {
    UInt32 r = index_word(kOutRead).load(std::memory_order_acquire) % Monitor::kOutputSize;
    UInt32 w = index_word(kOutWrite).load(std::memory_order_relaxed) % Monitor::kOutputSize;
    return (r + Monitor::kOutputSize - w - 1) % Monitor::kOutputSize;
}

void out_store(int c) {
    UInt32 w = index_word(kOutWrite).load(std::memory_order_relaxed) % Monitor::kOutputSize;
    mp_area[Monitor::kOutputOffset + w] = static_cast<UInt8>(c);
    index_word(kOutWrite).store((w + 1) % Monitor::kOutputSize, std::memory_order_release);
}

// One character into the ring, under the output lock: near the ring's end an overflow
// marker goes in its place once, and past it the character is dropped. Whether it went in.
bool out_put_locked(int c) {
    const UInt32 free = out_free();
    if (free >= 60 && free <= 64) {
        for (const char* m = kOverflowMarker; *m != '\0'; ++m) out_store(*m);
        return false;
    }
    if (free <= 64) return false;
    out_store(c);
    return true;
}

bool out_empty() {
    return index_word(kOutRead).load(std::memory_order_acquire) == index_word(kOutWrite).load(std::memory_order_acquire);
}

// The throttle: after every `limit` characters, wait until the other side has read all.
void throttle() {
    UInt32 limit = mb_giriGiriParam.load();
    if (s_outCounter.fetch_add(1) + 1 <= limit) return;
    for (int test = 1; !out_empty(); ++test) {
        MprUtil_SleepMilli(100);
        if (test == 600) log::Put(16, 253, 4096, 0, 0, 0);
    }
    s_outCounter.store(0);
}

// ---- words and numbers ------------------------------------------------------------------------

bool is_word(const char* text, const char* word) { return MprUtil_StrCaseCmp(text, word) == 0; }

// Whether the text is a hex number of 32 bits (the memory commands' arguments); a wider
// one is refused rather than cut to its low digits, which would name another address.
bool parse_hex(const char* text, UInt32* out) {
    if (text == nullptr || *text == '\0') return false;
    const char* digits = text;
    if (digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) digits += 2;
    if (*digits == '\0') return false;
    int significant = 0;
    for (const char* p = digits; *p != '\0'; ++p) {
        if (MprUtil_HexDigitValue(static_cast<unsigned char>(*p)) < 0) return false;
        if (significant > 0 || *p != '0') ++significant;
    }
    if (significant > 8) return false;
    *out = MprUtil_HexToInt(digits);
    return true;
}

// Whether the text is a decimal number of 32 bits.
bool parse_dec(const char* text, UInt32* out) {
    if (text == nullptr || *text == '\0') return false;
    UInt64 value = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (!MprUtil_IsDigit(static_cast<unsigned char>(*p))) return false;
        value = value * 10 + static_cast<UInt64>(*p - '0');
        if (value > 0xFFFFFFFFu) return false;
    }
    *out = static_cast<UInt32>(value);
    return true;
}

void put_hex_line(UInt32 digits, UInt32 value) {
    MonLib::PutHex(digits, value);
    MonLib::PutCrLf();
}

// ---- memory access: aligned words through the platform, so register windows work ----------------

void* logical(UInt32 address) { return reinterpret_cast<void*>(static_cast<uintptr_t>(address)); }

UInt32 read_unit(UInt32 address, UInt32 size) {
    UInt32 word = hw::rd32(logical(address & ~3u));
    UInt32 shift = (address & 3u) * 8;
    if (size == 1) return (word >> shift) & 0xFF;
    if (size == 2) return (word >> shift) & 0xFFFF;
    return word;
}

void write_unit(UInt32 address, UInt32 size, UInt32 value) {
    if (size == 4) {
        hw::wr32(logical(address), value);
        return;
    }
    UInt32 shift = (address & 3u) * 8;
    UInt32 mask = (size == 1 ? 0xFFu : 0xFFFFu) << shift;
    UInt32 word = hw::rd32(logical(address & ~3u));
    hw::wr32(logical(address & ~3u), (word & ~mask) | ((value << shift) & mask));
}

// Checks alignment and that every byte lies in mapped memory; prints ": Illegal Address."
bool check_address(UInt32 address, UInt64 length, UInt32 unit) {
    if ((address % unit) != 0 || length == 0 || !Monitor::IsAccessible(address, length)) {
        MonLib::PutIllegalAddress();
        MonLib::PutCrLf();
        return false;
    }
    return true;
}

// ---- memory commands ----------------------------------------------------------------------------

int dump(long argc, char** argv, UInt32 unit) {
    if (argc < 2) {
        MonLib::PutFewArgs();
        MonLib::PutCrLf();
        return 0;
    }
    UInt32 address = 0, count = 1;
    if (!parse_hex(argv[1], &address) || (argc > 2 && !parse_hex(argv[2], &count))) {
        MonLib::PutIllegalAddress();
        MonLib::PutCrLf();
        return 0;
    }
    if (count == 0) count = 1;
    MonLib::PutChar(' ');
    MonLib::PutStr(argv[0]);
    MonLib::PutChar(' ');
    put_hex_line(8, address);
    if (!check_address(address, UInt64{count} * unit, unit)) return 0;
    UInt32 perLine = unit == 1 ? 16 : 8;
    const char* header = unit == 1 ? " +0 +1 +2 +3 +4 +5 +6 +7 +8 +9 +A +B +C +D +E +F"
                         : unit == 2 ? "   +0   +2   +4   +6   +8   +A   +C   +E"
                                     : "       +0       +4       +8       +C      +10      +14      +18      +1C";
    UInt32 lines = 0;
    for (UInt32 done = 0; done < count; done += perLine) {
        if (lines % 16 == 0) {
            MonLib::PutStr("         ");
            MonLib::PutStr(header);
            MonLib::PutCrLf();
        }
        UInt32 at = address + done * unit;
        MonLib::PutHex(8, at);
        MonLib::PutChar(':');
        UInt32 n = count - done < perLine ? count - done : perLine;
        char text[17] = {};
        for (UInt32 i = 0; i < n; ++i) {
            UInt32 value = read_unit(at + i * unit, unit);
            MonLib::PutChar(' ');
            MonLib::PutHex(unit * 2, value);
            if (unit == 1) text[i] = MprUtil_IsPrint(static_cast<int>(value)) ? static_cast<char>(value) : '.';
        }
        if (unit == 1) {
            for (UInt32 i = n; i < perLine; ++i) MonLib::PutStr("   ");
            MonLib::PutStr("  ");
            MonLib::PutStr(text);
        }
        MonLib::PutCrLf();
        if (++lines % 16 == 0) MonLib::WaitOutput();
    }
    return 0;
}

int set(long argc, char** argv, UInt32 unit) {
    if (argc < 3) {
        MonLib::PutFewArgs();
        MonLib::PutCrLf();
        return 0;
    }
    UInt32 address = 0;
    if (!parse_hex(argv[1], &address)) {
        MonLib::PutIllegalAddress();
        MonLib::PutCrLf();
        return 0;
    }
    UInt32 values[Monitor::kMaxWords];
    long count = 0;
    for (long i = 2; i < argc; ++i) {
        if (!parse_hex(argv[i], &values[count])) {
            MonLib::PutStr(argv[i]);
            MonLib::PutStr(" : Illegal argument\r\n");
            return 0;
        }
        ++count;
    }
    if (!check_address(address, UInt64(count) * unit, unit)) return 0;
    for (long i = 0; i < count; ++i) {
        write_unit(address + static_cast<UInt32>(i) * unit, unit, values[i]);
        MonLib::PutHex(8, address + static_cast<UInt32>(i) * unit);
        MonLib::PutStr(" <- ");
        put_hex_line(unit * 2, values[i] & (unit == 4 ? 0xFFFFFFFFu : (1u << (unit * 8)) - 1));
    }
    MonLib::PutStr("OK");
    MonLib::PutCrLf();
    return 0;
}

int cmd_d(long argc, char** argv) { return dump(argc, argv, 1); }
int cmd_dh(long argc, char** argv) { return dump(argc, argv, 2); }
int cmd_dw(long argc, char** argv) { return dump(argc, argv, 4); }
int cmd_s(long argc, char** argv) { return set(argc, argv, 1); }
int cmd_sh(long argc, char** argv) { return set(argc, argv, 2); }
int cmd_sw(long argc, char** argv) { return set(argc, argv, 4); }

int cmd_chbps(long argc, char** argv) {
    // This console's transport (the shared rings) has no bit rate: it reports 0 and
    // accepts no change.
    MonLib::PutStr("CHBPS ");
    if (argc > 1) {
        MonLib::PutStr(argv[1]);
        MonLib::PutStr(" : illegal value\r\n");
        return 0;
    }
    MonLib::PutStr(" : BPS = ");
    MonLib::PutDec(0);
    MonLib::PutCrLf();
    return 0;
}

const MonCmdTbl* find_registered(const char* name) {
    for (const MonCmdTbl* row = a_cmdTable; row->name != nullptr; ++row) {
        if (is_word(row->name, name)) return row;
    }
    return nullptr;
}

int cmd_prefix(long argc, char** argv) {
    if (argc < 2) {
        a_Prefix[0] = '\0';
        MonLib::SetPrompt("MON>");
        return 0;
    }
    const MonCmdTbl* row = find_registered(argv[1]);
    if (row == nullptr) {
        MonLib::PutStr("?");
        MonLib::PutStr(argv[1]);
        MonLib::PutCrLf();
        return 0;
    }
    if (std::strlen(row->name) > 7) {
        MonLib::PutStr("!");
        MonLib::PutStr(argv[1]);
        MonLib::PutCrLf();
        return 0;
    }
    std::snprintf(a_Prefix, sizeof a_Prefix, "%s", row->name);
    char prompt[12];
    std::snprintf(prompt, sizeof prompt, "%s>", row->name);
    MonLib::SetPrompt(prompt);
    return 0;
}

MonFltGrp* find_group(const char* name) {
    for (MonFltGrp* g = MonFlt::a_FlgGrp; g->name != nullptr; ++g) {
        if (is_word(g->name, name)) return g;
    }
    return nullptr;
}

void set_group(MonFltGrp* group, bool on) {
    for (MonFltTbl* f = group->table; f != nullptr && f->name != nullptr; ++f) {
        if (f->flag != nullptr) *f->flag = on;
    }
}

void put_quoted(const char* name) {
    MonLib::PutChar('"');
    MonLib::PutStr(name);
    MonLib::PutStr("\" ");
}

int cmd_flt(long argc, char** argv) {
    if (argc < 2) {
        MonLib::PutStr("Illegal Paramter\r\n");
        return 0;
    }
    if (is_word(argv[1], "LIST")) {
        MonLib::PutStr("LIST\r\n");
        for (MonFltGrp* g = MonFlt::a_FlgGrp; g->name != nullptr; ++g) {
            MonLib::PutStr(g->name);
            MonLib::PutCrLf();
        }
        return 0;
    }
    if (is_word(argv[1], "ALLON") || is_word(argv[1], "ALLOFF")) {
        bool on = is_word(argv[1], "ALLON");
        MonLib::PutStr(on ? "ALLON\r\n" : "ALLOFF\r\n");
        for (MonFltGrp* g = MonFlt::a_FlgGrp; g->name != nullptr; ++g) {
            MonLib::PutStr("  ");
            MonLib::PutStr(g->name);
            MonLib::PutStr(" ");
            set_group(g, on);
        }
        MonLib::PutCrLf();
        return 0;
    }
    MonFltGrp* group = find_group(argv[1]);
    if (group == nullptr) {
        MonLib::PutStr(argv[1]);
        MonLib::PutStr(" : Unknown Group\r\n");
        return 0;
    }
    put_quoted(group->name);
    if (argc < 3 || is_word(argv[2], "LIST")) {
        for (MonFltTbl* f = group->table; f != nullptr && f->name != nullptr; ++f) {
            MonLib::PutStr("\r\n  ");
            MonLib::PutStr(f->name);
            MonLib::PutStr(" ");
            MonLib::PutStr(f->flag != nullptr && *f->flag ? "ON" : "OFF");
        }
        MonLib::PutCrLf();
        return 0;
    }
    if (is_word(argv[2], "ALLON") || is_word(argv[2], "ALLOFF")) {
        bool on = is_word(argv[2], "ALLON");
        set_group(group, on);
        MonLib::PutStr(on ? "ALLON\r\n" : "ALLOFF\r\n");
        return 0;
    }
    MonFltTbl* flag = nullptr;
    for (MonFltTbl* f = group->table; f != nullptr && f->name != nullptr; ++f) {
        if (is_word(f->name, argv[2])) {
            flag = f;
            break;
        }
    }
    if (flag == nullptr || flag->flag == nullptr) {
        MonLib::PutStr(argv[2]);
        MonLib::PutStr(" : Unknown Flag\r\n");
        return 0;
    }
    put_quoted(flag->name);
    if (argc > 3) {
        if (is_word(argv[3], "ON")) *flag->flag = true;
        else if (is_word(argv[3], "OFF")) *flag->flag = false;
        else {
            MonLib::PutStr(" ???.\r\n");
            return 0;
        }
    }
    MonLib::PutStr(*flag->flag ? "ON" : "OFF");
    MonLib::PutCrLf();
    return 0;
}

// The fill pattern: starts with the low byte of data and adds step after every
// repeat + 1 bytes; a unit's bytes are packed first byte most significant.
struct FillPattern {
    UInt32 value;
    UInt32 sinceStep = 0;
    UInt32 NextUnit(UInt32 unit) {
        UInt32 packed = 0;
        for (UInt32 i = 0; i < unit; ++i) {
            packed = (packed << 8) | (value & 0xFF);
            if (++sinceStep > m_filRepeat) {
                value = static_cast<UInt32>(static_cast<Int32>(value) + m_filStep);
                sinceStep = 0;
            }
        }
        return packed;
    }
};

int cmd_fil(long argc, char** argv) {
    if (argc > 1 && is_word(argv[1], "SET")) {
        if (argc < 5) {
            MonLib::PutFewArgs();
            MonLib::PutCrLf();
            return 0;
        }
        // The width is given in bits, in decimal as the help shows it; 10 and 20 are its
        // hexadecimal spellings of 16 and 32, which the memory commands' users type by habit.
        UInt32 width = 0;
        if (!parse_dec(argv[2], &width)) width = 0;
        if (width == 10) width = 16;
        if (width == 20) width = 32;
        if (width != 8 && width != 16 && width != 32) {
            MonLib::PutStr(" : Illegal argument\r\n");
            return 0;
        }
        const bool down = argv[4][0] == '-';
        UInt32 repeat = 0, step = 0;
        if (!parse_hex(argv[3], &repeat) || !parse_hex(argv[4] + (down ? 1 : 0), &step)) {
            MonLib::PutStr(" : Illegal argument\r\n");
            return 0;
        }
        m_filWidth = width;
        m_filRepeat = repeat;
        m_filStep = down ? static_cast<Int32>(0u - step) : static_cast<Int32>(step);
        MonLib::PutStr("  FIL SET ");
        MonLib::PutStr(width == 8 ? "8BIT " : width == 16 ? "16BIT " : "32BIT ");
        MonLib::PutHex(8, m_filRepeat);
        MonLib::PutChar(' ');
        put_hex_line(8, static_cast<UInt32>(m_filStep));
        return 0;
    }
    bool compare = argc > 1 && is_word(argv[1], "CMP");
    long first = compare ? 2 : 1;
    if (argc < first + 3) {
        MonLib::PutFewArgs();
        MonLib::PutCrLf();
        return 0;
    }
    UInt32 data = 0, start = 0, length = 0;
    if (!parse_hex(argv[first], &data) || !parse_hex(argv[first + 1], &start) || !parse_hex(argv[first + 2], &length)) {
        MonLib::PutStr(" : Illegal argument\r\n");
        return 0;
    }
    UInt32 unit = m_filWidth / 8;
    start &= ~(unit - 1);
    UInt32 units = (length + unit - 1) / unit;
    if (!check_address(start, UInt64{units} * unit, unit)) return 0;
    FillPattern pattern{data & 0xFF};
    UInt32 mismatches = 0;
    for (UInt32 i = 0; i < units; ++i) {
        UInt32 at = start + i * unit;
        UInt32 expected = pattern.NextUnit(unit);
        if (!compare) {
            write_unit(at, unit, expected);
            continue;
        }
        UInt32 found = read_unit(at, unit);
        if (found != expected) {
            if (mismatches < 19) {
                MonLib::PutStr("    ");
                MonLib::PutHex(unit * 2, expected);
                MonLib::PutStr(" >> ");
                MonLib::PutHex(unit * 2, found);
                MonLib::PutStr(" at ");
                put_hex_line(8, at);
            }
            ++mismatches;
        }
    }
    if (compare) {
        MonLib::PutStr("Total : ");
        put_hex_line(8, mismatches);
    }
    MonLib::WaitOutput();
    return 0;
}

int cmd_gethome(long, char**) {
    MonLib::PutStr("[HOME DIR] ");
    MonLib::PutStr(HOME_DIR_STR);
    MonLib::PutCrLf();
    return 0;
}

int cmd_cls(long, char**) {
    MonLib::PutStr("\x1b[2J\r\n");
    return 0;
}

int cmd_tg(long argc, char** argv) {
    UInt32 lap = 0, loops = 0;
    if (argc < 3) {
        MonLib::PutFewArgs();
        MonLib::PutCrLf();
        return 0;
    }
    if (!parse_dec(argv[1], &lap) || !parse_dec(argv[2], &loops)) {
        MonLib::PutStr(" : Illegal argument\r\n");
        return 0;
    }
    for (UInt32 n = 1; n <= loops; ++n) {
        MprUtil_SleepMilli(static_cast<int>(lap));
        MonLib::PutStr("TG:[");
        MonLib::PutDec(n);
        MonLib::PutChar('/');
        MonLib::PutDec(loops);
        MonLib::PutStr("] ... ");
        MonLib::PutDec(lap);
        MonLib::PutStr(" msec has passed\r\n");
    }
    return 0;
}

int cmd_sys(long argc, char** argv) {
    if (argc < 2) {
        MonLib::PutFewArgs();
        MonLib::PutCrLf();
        return 0;
    }
    char line[511] = {};
    size_t used = 0;
    for (long i = 1; i < argc; ++i) {
        size_t n = std::strlen(argv[i]) + (i > 1 ? 1 : 0);
        if (used + n > 510) {
            MonLib::PutStr("TOO LONG STR\r\n");
            return 0;
        }
        if (i > 1) line[used++] = ' ';
        std::memcpy(line + used, argv[i], n - (i > 1 ? 1 : 0));
        used += n - (i > 1 ? 1 : 0);
    }
    MonLib::PutStr(line);
    MonLib::PutCrLf();
    int status = posix::system(line);
    if (status != 0) {
        MonLib::PutStr("status ");
        MonLib::PutDec(static_cast<UInt32>(status));
        MonLib::PutCrLf();
    }
    return 0;
}

// ON shows the whole window; INFO its logical side, with the labels one blank narrower.
void mmap_info(bool full) {
    MonLib::PutStr("MMAP INFO\r\n");
    if (full) {
        MonLib::PutStr("PHYSICAL ADDR : ");
        put_hex_line(8, m_mmapPhys);
        MonLib::PutStr("PHYSICAL SIZE : ");
        put_hex_line(8, m_mmapSize);
    }
    const char* pad = full ? " " : "";
    MonLib::PutStr("LOGICAL ADDR ");
    MonLib::PutStr(pad);
    MonLib::PutStr(": ");
    put_hex_line(8, static_cast<UInt32>(reinterpret_cast<uintptr_t>(mp_mmapAddr)));
    MonLib::PutStr("LOGICAL SIZE ");
    MonLib::PutStr(pad);
    MonLib::PutStr(": ");
    put_hex_line(8, m_mmapSize);
    MonLib::PutStr(full ? "FD            : " : "FD           : ");
    MonLib::PutDec(static_cast<UInt32>(m_mmapFd));
    MonLib::PutCrLf();
}

int cmd_mmap(long argc, char** argv) {
    if (argc < 2) {
        MonLib::PutFewArgs();
        MonLib::PutCrLf();
        return 0;
    }
    if (is_word(argv[1], "ON")) {
        UInt32 phys = 0, size = 0;
        if (argc < 4 || !parse_hex(argv[2], &phys) || !parse_hex(argv[3], &size) || size == 0) {
            MonLib::PutStr("MMAP ON [P.ADDR] [SIZE]\r\n");
            return 0;
        }
        if ((phys & 0xFFF) != 0) {
            MonLib::PutStr("PHYSICAL ADDR MUST BE ALIGNED WITH 4KB.\r\n");
            return 0;
        }
        if (mp_mmapAddr != nullptr) {
            MonLib::PutStr("[Already Mapped] MMAP INFO to show...\r\n");
            return 0;
        }
        int fd = posix::open("/dev/mem", O_RDWR | O_SYNC);
        if (fd < 0) {
            MonLib::PutStr("ERROR : Failed to open stream driver\r\n");
            return 0;
        }
        void* p = posix::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, phys);
        if (p == MAP_FAILED || p == nullptr) {
            posix::close(fd);
            MonLib::PutStr("MAP FAILED\r\n");
            return 0;
        }
        m_mmapFd = fd;
        m_mmapPhys = phys;
        m_mmapSize = size;
        mp_mmapAddr = p;
        mmap_info(true);
        return 0;
    }
    if (is_word(argv[1], "OFF")) {
        if (mp_mmapAddr == nullptr) {
            MonLib::PutStr("NOT ALLOCATED\r\n");
            return 0;
        }
        posix::munmap(mp_mmapAddr, m_mmapSize);
        posix::close(m_mmapFd);
        mp_mmapAddr = nullptr;
        m_mmapFd = -1;
        m_mmapPhys = m_mmapSize = 0;
        return 0;
    }
    if (is_word(argv[1], "INFO")) {
        if (mp_mmapAddr == nullptr) {
            MonLib::PutStr("NOT ALLOCATED\r\n");
            return 0;
        }
        mmap_info(false);
        return 0;
    }
    MonLib::PutStr("mmap operation: MMAP [ON/OFF/INFO]\r\n");
    return 0;
}

int cmd_giri(long argc, char** argv) {
    if (argc > 1 && is_word(argv[1], "ON")) {
        mb_giriGiriParam = 0;
        MonLib::PutStr("GIRI ON\r\n");
    } else if (argc > 1 && is_word(argv[1], "OFF")) {
        mb_giriGiriParam = kThrottleOff;
        MonLib::PutStr("GIRI OFF\r\n");
    } else if (argc > 1 && is_word(argv[1], "HALF")) {
        mb_giriGiriParam = kThrottleHalf;
        MonLib::PutStr("GIRI HALF\r\n");
    } else {
        MonLib::PutStr("GIRI GIRI Monitor: GIRI [ON/OFF/HALF]\r\n");
    }
    return 0;
}

int cmd_echo(long argc, char** argv) {
    if (argc > 1 && is_word(argv[1], "ON")) MonLib::EchoOn();
    else if (argc > 1 && is_word(argv[1], "OFF")) MonLib::EchoOff();
    else MonLib::PutStr("ECHO BACK: ECHO [ON/OFF]\r\n");
    return 0;
}

int cmd_emc(long argc, char** argv) {
    if (argc < 2) {
        MonLib::PutStr("EMC [INIT/ON/OFF]\r\n");
        return 0;
    }
    if (is_word(argv[1], "INIT")) {
        static int fd = -1;
        if (fd < 0) fd = posix::open("/dev/mem", O_RDWR | O_SYNC);
        void* page = fd < 0 ? MAP_FAILED : posix::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, kEmcPagePhys);
        if (page == MAP_FAILED || page == nullptr) {
            MonLib::PutStr("MAP FAILED\r\n");
            return 0;
        }
        hw::wr32(static_cast<UInt8*>(page) + kEmcControlOffset, kEmcControlValue);
        mp_emcData = reinterpret_cast<volatile UInt32*>(static_cast<UInt8*>(page) + kEmcCounterOffset);
        MonLib::PutStr("EMC INIT\r\n");
        return 0;
    }
    if (is_word(argv[1], "OFF")) {
        mb_emcLoop = 0;
        MonLib::PutStr("EMC OFF\r\n");
        return 0;
    }
    if (!is_word(argv[1], "ON")) {
        MonLib::PutStr("EMC [INIT/ON/OFF]\r\n");
        return 0;
    }
    MonLib::PutStr("EMC ON\r\n");
    if (mp_emcData == nullptr) {
        MonLib::PutStr("EMC INIT first\r\n");
        return 0;
    }
    UInt32 last[kEmcWords] = {};
    mb_emcLoop = 1;
    while (mb_emcLoop != 0) {
        if (hw::rd32(mp_emcData) != last[0] || hw::rd32(mp_emcData + 1) != last[1]) {
            for (int i = 0; i < kEmcWords; ++i) {
                last[i] = hw::rd32(mp_emcData + i);
                MonLib::PutHex(8, last[i]);
                MonLib::PutChar(' ');
            }
            MonLib::PutCrLf();
        }
        MprUtil_SleepMilli(300);
    }
    return 0;
}

int cmd_slow(long, char**) {
    mb_ioMode = Monitor::kSlow;
    MonLib::PutStr("CHMOD SLOW\r\n");
    return 0;
}

int cmd_fast(long, char**) {
    mb_ioMode = Monitor::kFast;
    MonLib::PutStr("CHMOD FAST\r\n");
    return 0;
}

// Names of the rows of several tables, tab-separated, eight to a line.
void list_names(const MonCmdTbl* const* tables, int tableCount) {
    int n = 0;
    for (int t = 0; t < tableCount; ++t) {
        for (const MonCmdTbl* row = tables[t]; row->name != nullptr; ++row) {
            MonLib::PutStr(row->name);
            MonLib::PutStr(++n % 8 == 0 ? "\r\n" : "\t");
        }
    }
    if (n % 8 != 0) MonLib::PutCrLf();
}

void list_helps(const MonCmdTbl* const* tables, int tableCount) {
    size_t width = 0;
    for (int t = 0; t < tableCount; ++t) {
        for (const MonCmdTbl* row = tables[t]; row->name != nullptr; ++row) width = std::max(width, std::strlen(row->name));
    }
    for (int t = 0; t < tableCount; ++t) {
        for (const MonCmdTbl* row = tables[t]; row->name != nullptr; ++row) {
            MonLib::PutStr(row->name);
            for (size_t i = std::strlen(row->name); i < width; ++i) MonLib::PutChar(' ');
            MonLib::PutStr(" : ");
            MonLib::PutStr(row->help != nullptr ? row->help : "");
            MonLib::PutCrLf();
        }
    }
}

bool put_help_of(const MonCmdTbl* const* tables, int tableCount, const char* name) {
    for (int t = 0; t < tableCount; ++t) {
        for (const MonCmdTbl* row = tables[t]; row->name != nullptr; ++row) {
            if (is_word(row->name, name)) {
                MonLib::PutStr(row->help != nullptr ? row->help : "");
                MonLib::PutCrLf();
                return true;
            }
        }
    }
    return false;
}

int cmd_help(long argc, char** argv) {
    const MonCmdTbl* tables[] = {Monitor::a_stdCmdTable, a_cmdTable};
    if (argc < 2) list_names(tables, 2);
    else if (!put_help_of(tables, 2, argv[1])) MonLib::PutStr("???\r\n");
    return 0;
}

int cmd_help_all(long, char**) {
    const MonCmdTbl* tables[] = {Monitor::a_stdCmdTable, a_cmdTable};
    list_helps(tables, 2);
    return 0;
}

// ---- execution ------------------------------------------------------------------------------

// A command's own copy of its handler and words, owned by its thread.
struct CmdJob {
    MonCmdFunc func;
    long argc;
    char* argv[Monitor::kMaxWords + 1];
    char words[Monitor::kLineSize + Monitor::kMaxWords + 8];
};

void* run_job(void* arg) {
    auto* job = static_cast<CmdJob*>(arg);
    job->func(job->argc, job->argv);
    delete job;
    return nullptr;
}

void execute_line(char* line) {
    char* words[Monitor::kMaxWords];
    int count = 0;
    for (char* p = line; *p != '\0' && count < Monitor::kMaxWords;) {
        while (*p != '\0' && MprUtil_IsSpace(static_cast<unsigned char>(*p))) *p++ = '\0';
        if (*p == '\0') break;
        words[count++] = p;
        while (*p != '\0' && !MprUtil_IsSpace(static_cast<unsigned char>(*p))) ++p;
    }
    if (count == 0) return;
    bool detached = false;
    int first = 0;
    if (is_word(words[0], "cproc")) {
        detached = true;
        first = 1;
        if (count == 1) return;
    }

    const MonCmdTbl* row = nullptr;
    bool withPrefix = false;
    for (const MonCmdTbl* r = Monitor::a_stdCmdTable; r->name != nullptr; ++r) {
        if (is_word(r->name, words[first])) {
            row = r;
            break;
        }
    }
    if (row == nullptr && a_Prefix[0] != '\0') {
        if (const MonCmdTbl* r = find_registered(a_Prefix)) {
            row = r;
            withPrefix = !is_word(words[first], a_Prefix);
        }
    }
    if (row == nullptr) row = find_registered(words[first]);
    if (row == nullptr || row->func == nullptr) {
        MonLib::PutStr(" ??? ");
        MonLib::PutStr(words[first]);
        MonLib::PutCrLf();
        return;
    }
    if (row->func == cmd_emc) detached = true;  // EMC runs its loop detached

    auto* job = new CmdJob();
    job->func = row->func;
    job->argc = 0;
    size_t used = 0;
    auto add_word = [&](const char* w) {
        size_t n = std::strlen(w) + 1;
        std::memcpy(job->words + used, w, n);
        job->argv[job->argc++] = job->words + used;
        used += n;
    };
    if (withPrefix) add_word(a_Prefix);
    for (int i = first; i < count && job->argc < Monitor::kMaxWords; ++i) add_word(words[i]);
    job->argv[job->argc] = nullptr;

    sys::ThreadAttr attr;
    attr.name = "monio(cmd)";
    sys::ThreadHandle thread = nullptr;
    int rc = sys::thread_create(&thread, attr, run_job, job);
    if (rc != 0) {
        delete job;
        MonLib::PutStr("pthread_create : ");
        MonLib::PutStr(std::strerror(rc));
        MonLib::PutCrLf();
        return;
    }
    if (!detached) sys::thread_join(thread);
}

void process_input() {
    for (int c; (c = MonLib::GetChar()) >= 0;) {
        if (c == 8) {
            if (cmdBufPtr > 0) {
                char removed = a_CmdBuf[--cmdBufPtr];
                a_CmdBuf[cmdBufPtr] = '\0';
                if (isEchoBackOn && MprUtil_IsPrint(static_cast<unsigned char>(removed))) MonLib::PutStr("\b \b");
            }
        } else if (c == 3) {
            cmdBufPtr = 0;
            a_CmdBuf[0] = '\0';
            MonLib::PutStr("^C");
            MonLib::PutCrLf();
            MonLib::PutPrompt();
            cmdLineMode = 0;
            MonLib::PutCrLf();
            MonLib::PutPrompt();
        } else if (c == 10 || c == 13) {
            if (isEchoBackOn) MonLib::PutCrLf();
            if (cmdLineMode == 0) {
                a_CmdBuf[cmdBufPtr] = '\0';
                char line[Monitor::kLineSize];
                std::memcpy(line, a_CmdBuf, cmdBufPtr + 1);
                cmdBufPtr = 0;
                a_CmdBuf[0] = '\0';
                execute_line(line);
                MonLib::PutPrompt();
            } else {
                cmdBufPtr = 0;
                a_CmdBuf[0] = '\0';
            }
        } else if (c != 0) {
            if (cmdBufPtr < Monitor::kLineSize - 1) {
                a_CmdBuf[cmdBufPtr++] = static_cast<char>(c);
                if (isEchoBackOn && MprUtil_IsPrint(c)) MonLib::PutChar(c);
            }
        }
    }
}

}  // namespace

// ---- tables -----------------------------------------------------------------------------------

const MonCmdTbl Monitor::a_stdCmdTable[] = {
    {"D", cmd_d, "Dump byte(8bits) data:       D  <addr> <data>"},
    {"DH", cmd_dh, "Dump half-word(16bits) data: DH <addr> <data>"},
    {"DW", cmd_dw, "Dump word(32bits) data:      DW <addr> <data>"},
    {"S", cmd_s, "Set byte(8bits) data:        S  <addr> <data>"},
    {"SH", cmd_sh, "Set half-word(16bits) data:  SH <addr> <data>"},
    {"SW", cmd_sw, "Set word(32bits) data:       SW <addr> <data>"},
    {"CHBPS", cmd_chbps, "Change Comm Bitrate:   CHBPS <bps>\r\n [ 9600, 19200, 38400, 57600, 76800, 115200 ]"},
    {"PREFIX", cmd_prefix, "Set Command Prefix String: PREFIX <str>"},
    {"FLT", cmd_flt,
     "Flt : FLT LIST\r\n    : FLT ALLOFF\r\n    : FLT ALLON\r\n    : FLT <Grp.name> LIST\r\n    : FLT <Grp.name> ALLOFF\r\n"
     "    : FLT <Grp.name> ALLON\r\n    : FLT <Grp.name> <Flag.name> ON|OFF"},
    {"FIL", cmd_fil,
     "Fill : FIL <data> <start> <len>\r\n       FIL CMP <data> <start> <len>\r\n       FIL SET <8|16|32> <repeat> <step>"},
    {"GETHOME", cmd_gethome, "Get Home Dir: GETHOME"},
    {"CLS", cmd_cls, "Clear Screen: CLS"},
    {"TG", cmd_tg, "Timing Generator: TG <lap[msec]> <loops>"},
    {"SYS", cmd_sys, "Linux System Command: SYS <cmd string>"},
    {"MMAP", cmd_mmap, "mmap operation: MMAP [ON/OFF/INFO]"},
    {"GIRI", cmd_giri, "GIRI GIRI Monitor: GIRI [ON/OFF/HALF]"},
    {"ECHO", cmd_echo, "ECHO BACK: ECHO [ON/OFF]"},
    {"EMC", cmd_emc, "EMC [INIT/ON/OFF]"},
    {"SLOW", cmd_slow, "Change Monitor I/O mode: SLOW"},
    {"FAST", cmd_fast, "Change Monitor I/O mode: FAST"},
    {"?", cmd_help, "HELP"},
    {"??", cmd_help_all, "HELP with Msg"},
    {nullptr, nullptr, nullptr},
};

MonFltGrp MonFlt::a_FlgGrp[MonLib::kMaxFilterGroup + 1];

// ---- Monitor ------------------------------------------------------------------------------------

void Monitor::Init() {
    fpUserFunc = nullptr;
    argUserFunc = 0;
    isEchoBackOn = 0;
    cmdLineMode = 0;
    void* area = nullptr;
    UInt32 physical = 0;
    UInt32 size = 0;
    MprUtil_GetWorkArea(1, &physical, &area, &size);
    if (area != nullptr && size >= kAreaSize) {
        std::memset(area, 0, kOutputOffset);
        mp_area = static_cast<UInt8*>(area);
        s_outCounter = 0;  // the throttle counts from the empty ring
    } else {
        mp_area = nullptr;  // no shared area: the console writes to standard output
    }
    std::memset(MonFlt::a_FlgGrp, 0, sizeof MonFlt::a_FlgGrp);
    m_filWidth = 8;
    m_filRepeat = 0;
    m_filStep = 1;
    a_Prefix[0] = '\0';
    mb_giriGiriParam = kThrottleOff;
    mb_ioMode = kSlow;
    cmdBufPtr = 0;
    a_CmdBuf[0] = '\0';
    MonLib::SetPrompt("MON>");
    MonLib::PutStr("\r\n**** RA-ZO Monitor Program ****\r\n");
    UInt8 echo = 0;
    if (Bkup_pread(kEchoItem, &echo, 1) >= 0 && (echo & 1) != 0) MonLib::EchoOn();
    else MonLib::EchoOff();
}

namespace {
// Set by RequestStop, cleared by AllowRun: the loop ends at its next pass.
std::atomic<bool> s_stopRequested{false};
}  // namespace

void Monitor::RequestStop() { s_stopRequested.store(true); }
void Monitor::AllowRun() { s_stopRequested.store(false); }

void Monitor::Release() {
    out_mutex().lock();
    mp_area = nullptr;
    out_mutex().unlock();
}

void Monitor::Run() {
    MonLib::PutCrLf();
    MonLib::PutPrompt();
    for (UInt32 pass = 1; !s_stopRequested.load(); ++pass) {
        if (fpUserFunc != nullptr) argUserFunc = fpUserFunc(argUserFunc);
        if (mp_area != nullptr) process_input();
        if (pass % 128 == 0) MprUtil_SleepMilli(mb_ioMode == kSlow ? 300 : 10);
    }
}

void Monitor::PutOutChar(int c) {
    if (mb_ioMode == kFast || mp_area == nullptr) {
        std::putc(c, stdout);
        std::fflush(stdout);
        return;
    }
    out_mutex().lock();
    bool stored = out_put_locked(c);
    out_mutex().unlock();
    if (stored) throttle();
}

void Monitor::PutOutText(const char* text) {
    if (mb_ioMode == kFast || mp_area == nullptr) {
        std::fputs(text, stdout);
        std::fflush(stdout);
        return;
    }
    // Other threads write too (a callback's line, the console's prompt): a line that goes in
    // whole keeps theirs out of its middle.
    constexpr size_t kWholeTextLimit = 256;
    if (std::strlen(text) > kWholeTextLimit) {
        for (; *text != '\0'; ++text) PutOutChar(static_cast<unsigned char>(*text));
        return;
    }
    UInt32 stored = 0;
    out_mutex().lock();
    for (; *text != '\0'; ++text) stored += out_put_locked(static_cast<unsigned char>(*text)) ? 1 : 0;
    out_mutex().unlock();
    for (; stored > 0; --stored) throttle();
}

bool Monitor::IsAccessible(UInt64 address, UInt64 length) {
    if (length == 0 || address + length < address || address + length > 0x100000000ull) return false;
    auto* p = reinterpret_cast<void*>(static_cast<uintptr_t>(address));
    if (MprUtil_IsSharedMemory(p, static_cast<UInt32>(length))) return true;
    auto window = reinterpret_cast<uintptr_t>(mp_mmapAddr);
    return window != 0 && address >= window && address + length <= window + m_mmapSize;
}

// ---- MonLib ----------------------------------------------------------------------------------------

int MonLib::PutStr(const char* text, int enable) {
    if (enable == 0 || text == nullptr) return 0;
    if (mb_ioMode == Monitor::kFast || mp_area == nullptr) {
        std::fputs(text, stdout);
        std::fflush(stdout);
        return 0;
    }
    Monitor::PutOutText(text);
    return 0;
}

int MonLib::PutCrLf(int enable) { return PutStr("\r\n", enable); }

int MonLib::PutDec(UInt32 value, int enable) {
    char digits[11];
    return PutStr(MprUtil_UIntToDec(value, digits), enable);
}

int MonLib::PutHex(UInt32 digits, UInt32 value, int enable) {
    char text[9];
    return PutStr(MprUtil_UIntToHex(digits > 8 ? 8 : digits, value, text), enable);
}

int MonLib::PutChar(int c, int enable) {
    if (enable != 0) Monitor::PutOutChar(c);
    return 0;
}

int MonLib::PutSpace(int enable) { return PutChar(' ', enable); }
int MonLib::PutFewArgs(int enable) { return PutStr(": Few argument(s).", enable); }
int MonLib::PutIllegalAddress(int enable) { return PutStr(": Illegal Address.", enable); }
int MonLib::PutPrompt(int enable) { return PutStr(a_prompt, enable); }

int MonLib::WaitOutput() {
    MprUtil_SleepMilli(100);
    return 1;
}

// A command is registered once: the table outlives a start of the media core, whose
// modules register their commands at every start, so a name already in the table (as the
// console finds it, ignoring case) keeps its row and takes no other.
int MonLib::AddCmd(const char* name, MonCmdFunc func, const char* help) {
    if (name != nullptr && find_registered(name) != nullptr) return 1;
    for (int i = 0; i < kMaxCmd; ++i) {
        if (a_cmdTable[i].name == nullptr) {
            a_cmdTable[i] = MonCmdTbl{name, func, help};
            return 1;
        }
    }
    PutStr("\r\nOver Flow Monitor Command Buffer\r\n");
    return 0;
}

// A group is registered once a start: a name already in the list keeps its row (the list
// is cleared at every start, so the modules register their groups at every start).
int MonLib::AddFilterGroup(const char* name, MonFltTbl* table) {
    if (name != nullptr && find_group(name) != nullptr) return 0;
    for (int i = 0; i < kMaxFilterGroup; ++i) {
        if (MonFlt::a_FlgGrp[i].name == nullptr) {
            MonFlt::a_FlgGrp[i] = MonFltGrp{name, table};
            return 0;
        }
    }
    return -1;
}

int MonLib::SetFilterFlag(const char* group, const char* flag, int mode) {
    MonFltGrp* g = group != nullptr ? find_group(group) : nullptr;
    if (g == nullptr) return -1;
    if (mode == 2 || mode == 3) {
        set_group(g, mode == 3);
        return 0;
    }
    for (MonFltTbl* f = g->table; f != nullptr && f->name != nullptr; ++f) {
        if (flag != nullptr && is_word(f->name, flag) && f->flag != nullptr) {
            *f->flag = mode != 0;
            return 0;
        }
    }
    return -1;
}

int MonLib::ExecSubCmd(const MonCmdTbl* table, long argc, char** argv) {
    if (argc <= 0) {
        PutFewArgs();
        PutCrLf();
        return 0;
    }
    const MonCmdTbl* tables[] = {table};
    if (std::strcmp(argv[0], "?") == 0) {
        if (argc < 2) list_names(tables, 1);
        else if (!put_help_of(tables, 1, argv[1])) PutStr("???\r\n");
        return 1;
    }
    if (std::strcmp(argv[0], "??") == 0) {
        list_helps(tables, 1);
        return 1;
    }
    for (int i = 0; i < kMaxCmd && table[i].name != nullptr; ++i) {
        if (is_word(table[i].name, argv[0]) && table[i].func != nullptr) return table[i].func(argc, argv);
    }
    PutStr("???\r\n");
    return 0;
}

int MonLib::SetUserFunc(MonUserFunc func, long argument) {
    if (func == nullptr) {
        fpUserFunc = nullptr;
        return 1;
    }
    if (fpUserFunc != nullptr) return 0;
    argUserFunc = argument;
    fpUserFunc = func;
    return 1;
}

void MonLib::SetCmdLineMode(int on) { cmdLineMode = on != 0 ? 1 : 0; }
int MonLib::GetCmdLineMode() { return cmdLineMode; }
void MonLib::EchoOn() { isEchoBackOn = 1; }
void MonLib::EchoOff() { isEchoBackOn = 0; }
int MonLib::IsEchoOn() { return isEchoBackOn; }

void MonLib::SetPrompt(const char* text) { std::snprintf(a_prompt, sizeof a_prompt, "%s", text != nullptr ? text : ""); }

int MonLib::GetChar() {
    if (mp_area == nullptr) return -1;
    UInt32 r = index_word(kInRead).load(std::memory_order_relaxed) % Monitor::kInputSize;
    if (r == index_word(kInWrite).load(std::memory_order_acquire) % Monitor::kInputSize) return -1;
    int c = mp_area[Monitor::kInputOffset + r];
    index_word(kInRead).store((r + 1) % Monitor::kInputSize, std::memory_order_release);
    return c;
}

int MonLib::InjectChar(int c) {
    if (mp_area == nullptr) return -1;
    static sys::Mutex* injectors = new sys::Mutex();  // callers of several threads
    injectors->lock();
    UInt32 w = index_word(kInWrite).load(std::memory_order_relaxed) % Monitor::kInputSize;
    UInt32 next = (w + 1) % Monitor::kInputSize;
    int result = -1;
    if (next != index_word(kInRead).load(std::memory_order_acquire) % Monitor::kInputSize) {
        mp_area[Monitor::kInputOffset + w] = static_cast<UInt8>(c);
        index_word(kInWrite).store(next, std::memory_order_release);
        result = 0;
    }
    injectors->unlock();
    return result;
}
